// The whole job: the builder makes the example installer with a generated payload of a few hundred files
// (one of 50 MB, some in nested folders), the installer runs as a process without a user interface, and the folder it extracts
// into must hold the payload byte for byte.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "capsule_fixture.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace
{

// The command with both output streams, appended to r_output; its exit code.
int RunCommand(const std::string &p_command, std::string &r_output)
{
    ProcessResult t_result = ::RunCommand(p_command + " 2>&1");
    r_output += t_result.output;
    return t_result.exit_code;
}

void WriteFile(const fs::path &p_path, const Bytes &p_bytes)
{
    std::ofstream t_file(p_path, std::ios::binary | std::ios::trunc);
    t_file.write(reinterpret_cast<const char *>(p_bytes.data()), std::streamsize(p_bytes.size()));
}

Bytes ReadFile(const fs::path &p_path)
{
    std::ifstream t_file(p_path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(t_file)), std::istreambuf_iterator<char>());
}

// Every regular file below the folder, by relative path.
std::map<std::string, Bytes> Tree(const fs::path &p_folder)
{
    std::map<std::string, Bytes> t_tree;
    for (const fs::directory_entry &t_entry : fs::recursive_directory_iterator(p_folder))
        if (t_entry.is_regular_file())
            t_tree[fs::relative(t_entry.path(), p_folder).generic_string()] = ReadFile(t_entry.path());
    return t_tree;
}

// 50 MB of text-like lines with noise between: it deflates, but not to nothing.
Bytes LargeFile()
{
    Bytes t_bytes;
    t_bytes.reserve(50u * 1000u * 1000u);
    Bytes t_noise = NoiseBytes(1 << 20, 99);
    size_t t_line = 0;
    while (t_bytes.size() < 50u * 1000u * 1000u)
    {
        std::string t_text = "line " + std::to_string(t_line) + " of the large payload entry\n";
        t_bytes.insert(t_bytes.end(), t_text.begin(), t_text.end());
        t_bytes.insert(t_bytes.end(), t_noise.begin() + long(t_line % 4096 * 200),
                       t_noise.begin() + long(t_line % 4096 * 200 + 17));
        t_line++;
    }
    t_bytes.resize(50u * 1000u * 1000u);
    return t_bytes;
}

} // namespace

TEST(EndToEndTest, TheExampleInstallerExtractsItsPayloadByteForByte)
{
    fs::path t_root = fs::path(testing::TempDir()) / ("installer_end_to_end_" + std::to_string(getpid()));
    fs::remove_all(t_root);
    fs::path t_payload = t_root / "payload";
    fs::path t_target = t_root / "target";
    fs::create_directories(t_payload);
    fs::create_directories(t_target);

    // 300 small files of every kind of content (empty, compressible, incompressible, odd sizes around the
    // 64 KiB chunk) and the large one.
    for (int i = 0; i < 300; i++)
    {
        char t_name[32];
        snprintf(t_name, sizeof(t_name), "file-%03d.%s", i, i % 3 == 0 ? "bin" : "txt");
        Bytes t_bytes;
        switch (i % 5)
        {
            case 0: t_bytes = NoiseBytes(size_t(i) * 37, uint32_t(i)); break;
            case 1: t_bytes = TextBytes(std::string(size_t(i) * 11, char('a' + i % 26))); break;
            case 2: t_bytes = NoiseBytes(65536 + size_t(i) - 150, uint32_t(i)); break;
            case 3: t_bytes = TextBytes("entry " + std::to_string(i) + "\n"); break;
            default: break;
        }
        WriteFile(t_payload / t_name, t_bytes);
    }
    WriteFile(t_payload / "large.dat", LargeFile());
    // A payload is a tree: entries in folders, one several levels down, and names beyond ASCII.
    fs::create_directories(t_payload / "docs" / "guide");
    fs::create_directories(t_payload / "data" / "a" / "b" / "c");
    fs::create_directories(t_payload / "caf\xC3\xA9");
    WriteFile(t_payload / "docs" / "guide" / "notes.txt", TextBytes("notes\n"));
    WriteFile(t_payload / "data" / "a" / "b" / "c" / "deep.bin", NoiseBytes(70000, 7));
    WriteFile(t_payload / "caf\xC3\xA9" / "r\xC3\xA9sum\xC3\xA9.txt", TextBytes("r\xC3\xA9sum\xC3\xA9\n"));

    fs::path t_installer = t_root / "installer";
    std::string t_example = std::string(QV_EXAMPLES_DIR) + "/payload_installer";
    std::string t_output;
    ASSERT_EQ(RunCommand(std::string("'") + QV_BUILDER_PATH + "' --engine '" + QV_PROGRAM_PATH + "' --project '" +
                             t_example + "/project.sov' --startup '" + t_example + "/startup.txt' --payload '" +
                             t_payload.string() + "' --level 6 --output '" + t_installer.string() + "'",
                         t_output),
              0)
        << t_output;

    t_output.clear();
    int t_status = RunCommand("'" + t_installer.string() + "' -ui '" + t_target.string() + "'", t_output);
    EXPECT_EQ(t_status, 0) << t_output.substr(0, 4000);
    // The summary, and the last progress line of the large entry.
    EXPECT_NE(t_output.find("payload installer: 304 entries"), std::string::npos) << t_output.substr(0, 4000);
    EXPECT_NE(t_output.find("large.dat: 50000000 / 50000000"), std::string::npos);
    EXPECT_NE(t_output.find("payload installer: extracted 304 files,"), std::string::npos);

    std::map<std::string, Bytes> t_expected = Tree(t_payload);
    std::map<std::string, Bytes> t_extracted = Tree(t_target);
    EXPECT_EQ(t_extracted.size(), t_expected.size());
    size_t t_differing = 0;
    for (const auto &[t_name, t_bytes] : t_expected)
    {
        auto t_found = t_extracted.find(t_name);
        if (t_found == t_extracted.end() || t_found->second != t_bytes)
        {
            ADD_FAILURE() << "differs or missing: " << t_name;
            if (++t_differing > 10)
                break;
        }
    }
    fs::remove_all(t_root);
}
