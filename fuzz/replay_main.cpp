// The plain program a fuzz target becomes in the test build: it replays every input file named, or found
// in a folder named, through the target's entry point, as libFuzzer runs a corpus once. Flags (words that
// start with '-') are libFuzzer's and are ignored. Each input is handed over in a buffer of exactly its
// size, so that a read past its end is the sanitizers' to find. Replaying nothing fails: a target whose
// seeds went missing tests nothing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_bytes, size_t p_size);
#if QV_FUZZ_HAS_INITIALIZE
extern "C" int LLVMFuzzerInitialize(int *x_argc, char ***x_argv);
#endif

static bool Replay(const std::filesystem::path &p_file)
{
    std::ifstream t_stream(p_file, std::ios::binary);
    if (!t_stream)
        return false;
    std::vector<char> t_bytes((std::istreambuf_iterator<char>(t_stream)), std::istreambuf_iterator<char>());
    std::unique_ptr<uint8_t[]> t_input(new uint8_t[t_bytes.size()]);
    std::copy(t_bytes.begin(), t_bytes.end(), t_input.get());
    LLVMFuzzerTestOneInput(t_input.get(), t_bytes.size());
    return true;
}

int main(int argc, char **argv)
{
#if QV_FUZZ_HAS_INITIALIZE
    LLVMFuzzerInitialize(&argc, &argv);
#endif
    std::vector<std::filesystem::path> t_inputs;
    for (int i = 1; i < argc; i++)
    {
        if (argv[i][0] == '-')
            continue;
        std::error_code t_error;
        if (std::filesystem::is_directory(argv[i], t_error))
        {
            for (const auto &t_entry : std::filesystem::directory_iterator(argv[i], t_error))
                if (t_entry.is_regular_file())
                    t_inputs.push_back(t_entry.path());
        }
        else
            t_inputs.push_back(argv[i]);
    }
    // In name order, so that a failure repeats run after run.
    std::sort(t_inputs.begin(), t_inputs.end());
    for (const std::filesystem::path &t_input : t_inputs)
        if (!Replay(t_input))
        {
            std::fprintf(stderr, "cannot read %s\n", t_input.c_str());
            return 1;
        }
    if (t_inputs.empty())
    {
        std::fprintf(stderr, "no input to replay\n");
        return 1;
    }
    std::printf("replayed %zu inputs\n", t_inputs.size());
    return 0;
}
