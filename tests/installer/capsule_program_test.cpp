// The installer start-up as a process: copies of the program with a ".project" section added (or a capsule
// beside them), run without a user interface; what they print and their exit codes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "capsule_fixture.h"
#include "foundation/memory.h"
#include "installer/elf_sections.h"
#include "tests/support/run_program.h"

namespace
{

Bytes ReadFile(const std::string &p_path)
{
    std::ifstream t_file(p_path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(t_file)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string &p_path, const Bytes &p_bytes)
{
    std::ofstream t_file(p_path, std::ios::binary | std::ios::trunc);
    t_file.write(reinterpret_cast<const char *>(p_bytes.data()), std::streamsize(p_bytes.size()));
}

Bytes SizeWord(uint32_t p_word)
{
    return Bytes({uint8_t(p_word), uint8_t(p_word >> 8), uint8_t(p_word >> 16), uint8_t(p_word >> 24)});
}

Bytes WithSizeWord(const Bytes &p_capsule)
{
    Bytes t_section = SizeWord(uint32_t(p_capsule.size() + 4));
    t_section.insert(t_section.end(), p_capsule.begin(), p_capsule.end());
    return t_section;
}

class CapsuleProgramTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_folder = testing::TempDir() + "capsule_program_" + std::to_string(getpid()) + "_" +
                   testing::UnitTest::GetInstance()->current_test_info()->name();
        mkdir(m_folder.c_str(), 0700);
    }
    void TearDown() override { std::system(("rm -rf '" + m_folder + "'").c_str()); }

    // A copy of the program whose ".project" section holds p_section.
    std::string MakeProgram(const std::string &p_name, const Bytes &p_section)
    {
        static const Bytes s_engine = ReadFile(QV_PROGRAM_PATH);
        ZVElfNewSection t_section = {".project", p_section.data(), p_section.size()};
        uint8_t *t_output = nullptr;
        size_t t_size = 0;
        EXPECT_TRUE(ZVElfAddSections(s_engine.data(), s_engine.size(), &t_section, 1, t_output, t_size));
        std::string t_path = m_folder + "/" + p_name;
        WriteFile(t_path, Bytes(t_output, t_output + t_size));
        ZVMemoryDeallocate(t_output);
        chmod(t_path.c_str(), 0755);
        return t_path;
    }

    std::string m_folder;
};

const Bytes kProject = TextBytes("script \"Probe\"\n"
                                 "on startUp\n"
                                 "  put \"started with\" && $1\n"
                                 "  quit 3\n"
                                 "end startUp\n");

Bytes ProbeCapsule()
{
    Bytes t_startup = TextBytes("put \"startup script ran\"");
    t_startup.push_back(0);
    return MakeCapsule({{kZVCapsuleSectionProjectScriptStack, kProject},
                        {kZVCapsuleSectionStartupScript, t_startup},
                        {kZVCapsuleSectionChecksum, {}},
                        {kZVCapsuleSectionEnd, {}}});
}

} // namespace

TEST_F(CapsuleProgramTest, TheEngineWithoutAProjectIsACorruptedInstaller)
{
    ProcessResult t_result = RunProgram(QV_PROGRAM_PATH, "-ui");
    EXPECT_EQ(t_result.exit_code, 255);
    EXPECT_EQ(t_result.output, "ERROR: Initialization Error: installer corrupted\n");
}

TEST_F(CapsuleProgramTest, AnInstallerRunsItsStartupScriptThenSendsStartUp)
{
    std::string t_program = MakeProgram("probe", WithSizeWord(ProbeCapsule()));
    ProcessResult t_result = RunProgram(t_program, "-ui first");
    EXPECT_EQ(t_result.output, "startup script ran\nstarted with first\n");
    EXPECT_EQ(t_result.exit_code, 3);
}

TEST_F(CapsuleProgramTest, TheSizeWordMustBeAboveSixteenAndWithinTheSection)
{
    struct Case
    {
        const char *what;
        Bytes section;
        const char *output;
    };
    Bytes t_capsule = ProbeCapsule();
    Bytes t_claims_more = WithSizeWord(t_capsule);
    t_claims_more[0] += 4;
    const Case kCases[] = {
        {"sixteen", [] { Bytes t = SizeWord(16); t.resize(16, 0); return t; }(),
         "ERROR: Initialization Error: installer corrupted\n"},
        // Seventeen passes as a size; the 13 bytes after the word are no capsule.
        {"seventeen", [] { Bytes t = SizeWord(17); t.resize(17, 0); return t; }(),
         "ERROR: Initialization Error: unknown reason\n"},
        {"more than the section holds", t_claims_more, "ERROR: Initialization Error: installer corrupted\n"},
        {"a word and nothing else", SizeWord(0), "ERROR: Initialization Error: installer corrupted\n"},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.what);
        ProcessResult t_result = RunProgram(MakeProgram("sized", t_case.section), "-ui");
        EXPECT_EQ(t_result.output, t_case.output);
        EXPECT_EQ(t_result.exit_code, 255);
    }
}

TEST_F(CapsuleProgramTest, ANegativeSizeWordReadsTheCapsuleBesideTheProgram)
{
    std::string t_program = MakeProgram("beside", SizeWord(0xFFFFFFFFu));
    ProcessResult t_missing = RunProgram(t_program, "-ui");
    EXPECT_EQ(t_missing.output, "ERROR: Initialization Error: unknown reason\n");
    EXPECT_EQ(t_missing.exit_code, 255);

    WriteFile(t_program + ".dat", ProbeCapsule());
    ProcessResult t_present = RunProgram(t_program, "-ui beside");
    EXPECT_EQ(t_present.output, "startup script ran\nstarted with beside\n");
    EXPECT_EQ(t_present.exit_code, 3);
}

TEST_F(CapsuleProgramTest, ACapsuleThatFailsStopsTheStartUpWithItsMessage)
{
    const Bytes kWrongDigest(16, 0x5a);
    Bytes t_startup = TextBytes("put \"never\"");
    t_startup.push_back(0);
    struct Case
    {
        const char *what;
        std::vector<CapsuleSection> sections;
        const char *output;
    };
    const Case kCases[] = {
        {"checksum mismatch",
         {{kZVCapsuleSectionProjectScriptStack, kProject}, {kZVCapsuleSectionChecksum, kWrongDigest}},
         "ERROR: Initialization Error: project checksum mismatch\n"},
        {"start-up script first",
         {{kZVCapsuleSectionStartupScript, t_startup}, {kZVCapsuleSectionProjectScriptStack, kProject}},
         "ERROR: Initialization Error: startup script before project stack\n"},
        {"no project stack", {{kZVCapsuleSectionBannerStack, NoiseBytes(100, 1)}, {kZVCapsuleSectionEnd, {}}},
         "ERROR: Initialization Error: unknown reason\n"},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.what);
        ProcessResult t_result = RunProgram(MakeProgram("failing", WithSizeWord(MakeCapsule(t_case.sections))), "-ui");
        EXPECT_EQ(t_result.output, t_case.output);
        EXPECT_EQ(t_result.exit_code, 255);
    }
}
