// gzip decompression of 50 MB beside zlib's own one-call decompression of the same bytes in zlib form.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "foundation/data.h"
#include "foundation/filter.h"

namespace
{
constexpr size_t kInputSize = 50u << 20;

// Script-like text with numbers in it: compresses about five to one, as stack scripts and exported fields do.
const std::string &Text()
{
    static const std::string s_text = [] {
        const char *t_words[] = {"on mouseUp\n", "  put ", "into field ", "card ", "button ", "the result ",
                                 "end mouseUp\n", "if ", "then\n", "repeat with i = 1 to "};
        std::string t_text;
        t_text.reserve(kInputSize + 64);
        std::mt19937 t_random(1127);
        while (t_text.size() < kInputSize)
        {
            uint32_t t_pick = t_random();
            t_text += t_words[t_pick % 10];
            if ((t_pick >> 8) % 3 == 0)
                t_text += std::to_string((t_pick >> 12) % 100000) + " ";
        }
        t_text.resize(kInputSize);
        return t_text;
    }();
    return s_text;
}

// Made once and kept for the whole run (released by the process's end, after the foundation's).
ZVDataRef GzipMember()
{
    static ZVDataRef s_member = [] {
        ZVDataRef t_input, t_member;
        if (!ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>(Text().data()), uint32_t(Text().size()), t_input) ||
            !ZVFiltersCompress(t_input, t_member))
            std::abort();
        ZVValueRelease(t_input);
        return t_member;
    }();
    return s_member;
}

const std::vector<Bytef> &ZlibStream()
{
    static const std::vector<Bytef> s_stream = [] {
        uLongf t_length = compressBound(uLong(Text().size()));
        std::vector<Bytef> t_stream(t_length);
        if (compress2(t_stream.data(), &t_length, reinterpret_cast<const Bytef *>(Text().data()), uLong(Text().size()),
                      Z_DEFAULT_COMPRESSION) != Z_OK)
            std::abort();
        t_stream.resize(t_length);
        return t_stream;
    }();
    return s_stream;
}

void GzipDecompress_Ours(benchmark::State &state)
{
    ZVDataRef t_member = GzipMember();
    for (auto _ : state)
    {
        ZVDataRef t_output;
        if (!ZVFiltersDecompress(t_member, t_output) || ZVDataGetLength(t_output) != kInputSize)
            state.SkipWithError("decompression failed");
        ZVValueRelease(t_output);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kInputSize));
}
BENCHMARK(GzipDecompress_Ours)->Name("gzip decompress 50 MB/ours")->Unit(benchmark::kMillisecond);

// The output block is allocated per run, as ours is.
void GzipDecompress_Baseline(benchmark::State &state)
{
    const std::vector<Bytef> &t_stream = ZlibStream();
    for (auto _ : state)
    {
        std::unique_ptr<Bytef[]> t_output(new Bytef[kInputSize]);
        uLongf t_length = kInputSize;
        if (uncompress(t_output.get(), &t_length, t_stream.data(), uLong(t_stream.size())) != Z_OK ||
            t_length != kInputSize)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(t_output.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kInputSize));
}
BENCHMARK(GzipDecompress_Baseline)->Name("gzip decompress 50 MB/baseline")->Unit(benchmark::kMillisecond);
} // namespace
