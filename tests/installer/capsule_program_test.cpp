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

TEST_F(CapsuleProgramTest, AModuleBindsTheFoundationsTypeInfoAccessorsByTheirCNames)
{
    // The module names every type-info accessor as a foreign type; the program resolves each in itself.
    const std::string t_module = std::string(QV_MODULE_FIXTURES_DIR) + "/type_bindings.qvm";
    Bytes t_project = TextBytes("script \"Bindings\"\n"
                                "on startUp\n"
                                "  load extension from file \"" + t_module + "\"\n"
                                "  put \"load: [\" & the result & \"]\"\n"
                                "  put \"loaded: \" & the loadedExtensions\n"
                                "  put \"echo: \" & echo(\"through\")\n"
                                "  quit 0\n"
                                "end startUp\n");
    std::string t_program = MakeProgram(
        "bindings", WithSizeWord(MakeCapsule({{kZVCapsuleSectionProjectScriptStack, t_project},
                                              {kZVCapsuleSectionChecksum, {}},
                                              {kZVCapsuleSectionEnd, {}}})));
    ProcessResult t_result = RunProgram(t_program, "-ui");
    EXPECT_EQ(t_result.output, "load: []\nloaded: bindings\necho: through\n");
    EXPECT_EQ(t_result.exit_code, 0);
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

namespace
{

// Without a user interface a start-up that fails must end the process: a program that would wait
// forever is stopped after a minute and shows as exit code 124.
ProcessResult RunWithoutUserInterface(const std::string &p_program)
{
    return RunCommand("timeout 60 '" + p_program + "' -ui 2>&1");
}

Bytes Terminated(const char *p_text)
{
    Bytes t_bytes = TextBytes(p_text);
    t_bytes.push_back(0);
    return t_bytes;
}

} // namespace

TEST_F(CapsuleProgramTest, NoStartUpScriptRunsBeforeTheWholeCapsuleIsChecked)
{
    const Bytes kWrongDigest(16, 0x5a);
    Bytes t_startup = Terminated("put \"startup script ran\"");
    Bytes t_wrong = MakeCapsule({{kZVCapsuleSectionProjectScriptStack, kProject},
                                 {kZVCapsuleSectionStartupScript, t_startup},
                                 {kZVCapsuleSectionChecksum, kWrongDigest},
                                 {kZVCapsuleSectionEnd, {}}});
    ProcessResult t_result = RunProgram(MakeProgram("wrong_digest", WithSizeWord(t_wrong)), "-ui");
    EXPECT_EQ(t_result.output, "ERROR: Initialization Error: project checksum mismatch\n");
    EXPECT_EQ(t_result.exit_code, 255);

    // One flipped byte in the stored tail: whatever the reader then finds, the script must not have run.
    Bytes t_capsule = ProbeCapsule();
    for (size_t t_back : {5u, 9u, 13u})
    {
        SCOPED_TRACE(t_back);
        Bytes t_flipped = t_capsule;
        t_flipped[t_flipped.size() - t_back] ^= 0x10;
        ProcessResult t_run = RunProgram(MakeProgram("flipped", WithSizeWord(t_flipped)), "-ui");
        EXPECT_EQ(t_run.output.find("startup script ran"), std::string::npos) << t_run.output;
        EXPECT_EQ(t_run.exit_code, 255) << t_run.output;
    }
}

TEST_F(CapsuleProgramTest, AnUncaughtStartUpErrorWithoutAUserInterfaceIsReportedAndExits)
{
    const Bytes kWaits = TextBytes("script \"Probe\"\n"
                                   "on startUp\n"
                                   "  put \"startUp ran\"\n"
                                   "end startUp\n");
    const Bytes kFailing = TextBytes("script \"Probe\"\n"
                                     "on startUp\n"
                                     "  put \"startUp ran\"\n"
                                     "  put 1 + \"x\" into tSum\n"
                                     "  quit 0\n"
                                     "end startUp\n");
    const Bytes kUnhandled = TextBytes("script \"Probe\"\n"
                                       "on startUp\n"
                                       "  installEverything\n"
                                       "  quit 0\n"
                                       "end startUp\n");
    const Bytes kUnparsed = TextBytes("script \"Probe\"\n"
                                      "on startUp\n"
                                      "  if then\n"
                                      "  quit 0\n"
                                      "end startUp\n");
    struct Case
    {
        const char *what;
        Bytes project;
        const char *startup;
        // Expected on standard error, in order.
        std::vector<std::string> lines;
    };
    const Case kCases[] = {
        // Nothing of a script that does not parse runs.
        {"parse error in the start-up script", kWaits, "put \"one\"\nif then\n",
         {"startup script: Script parsing error\n", ",end\n", "ERROR: Initialization Error: startup script failed\n"}},
        {"runtime error in the start-up script", kWaits, "put \"one\"\nput 1 + \"x\" into tSum\n",
         {"one\n", "startup script: Script execution error\n", ",2,",
          "ERROR: Initialization Error: startup script failed\n"}},
        {"runtime error in startUp", kFailing, "put \"script\"",
         {"script\n", "startUp ran\n", "startUp: Script execution error\n", ",3,1\n",
          "ERROR: Initialization Error: startUp failed\n"}},
        {"a command nobody handles in startUp", kUnhandled, "put \"script\"",
         {"startUp: Script execution error\n", "installEverything", "ERROR: Initialization Error: startUp failed\n"}},
        {"a startUp in a script that does not parse", kUnparsed, "put \"script\"",
         {"script\n", "startUp: not handled: the script of ", " does not parse\n", "Script parsing error\n",
          "ERROR: Initialization Error: startUp failed\n"}},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.what);
        Bytes t_capsule = MakeCapsule({{kZVCapsuleSectionProjectScriptStack, t_case.project},
                                       {kZVCapsuleSectionStartupScript, Terminated(t_case.startup)},
                                       {kZVCapsuleSectionChecksum, {}},
                                       {kZVCapsuleSectionEnd, {}}});
        ProcessResult t_result = RunWithoutUserInterface(MakeProgram("uncaught", WithSizeWord(t_capsule)));
        EXPECT_EQ(t_result.exit_code, 255) << t_result.output;
        EXPECT_EQ(t_result.output.find("one\n") == std::string::npos, t_case.lines[0] != "one\n") << t_result.output;
        size_t t_at = 0;
        for (const std::string &t_line : t_case.lines)
        {
            size_t t_found = t_result.output.find(t_line, t_at);
            EXPECT_NE(t_found, std::string::npos) << "missing " << t_line << " in:\n" << t_result.output;
            if (t_found != std::string::npos)
                t_at = t_found + t_line.size();
        }
    }
}

// The environment becomes "$" globals at start-up: a plain word of letters, digits and "_" is settled
// without the scanner, any other name by it, and a global takes its entry's value. The expected lines are
// what the engine printed before that shortcut (and before the value stopped being read twice).
TEST_F(CapsuleProgramTest, EnvironmentEntriesWhoseNamesAreOneTokenBecomeDollarGlobals)
{
    const Bytes t_project = TextBytes("script \"Environment\"\n"
                                      "on startUp\n"
                                      "  repeat for each item tName in "
                                      "\"$Z9_x,$V1.2,$ASK?,$_QV_OK,$C+D,$A-B,$9LIVES,$QV_BARE\"\n"
                                      "    if tName is among the items of the globalNames then\n"
                                      "      put tName & \"=\" & value(tName)\n"
                                      "    else\n"
                                      "      put tName && \"none\"\n"
                                      "    end if\n"
                                      "  end repeat\n"
                                      "  quit\n"
                                      "end startUp\n");
    Bytes t_capsule = MakeCapsule({{kZVCapsuleSectionProjectScriptStack, t_project},
                                   {kZVCapsuleSectionChecksum, {}},
                                   {kZVCapsuleSectionEnd, {}}});
    std::string t_program = MakeProgram("environment", WithSizeWord(t_capsule));
    ProcessResult t_result = RunCommand("env 'Z9_x=6' 'V1.2=7' 'ASK?=8' 'C+D=9' 'A-B=2' '_QV_OK=1' '9LIVES=x' "
                                        "'QV_BARE=' '" +
                                        t_program + "' -ui 2>&1");
    EXPECT_EQ(t_result.output, "$Z9_x=6\n$V1.2=7\n$ASK?=8\n$_QV_OK=1\n$C+D none\n$A-B none\n$9LIVES none\n"
                               "$QV_BARE=\n");
    EXPECT_EQ(t_result.exit_code, 0);
}

// After quit the program ends without releasing its remaining values one by one; what a script left behind
// still reaches the system: files left open hold everything written, the output through a pipe is whole and
// the exit code is quit's. The expected bytes are those of the engine that released everything at exit.
TEST_F(CapsuleProgramTest, FilesLeftOpenAtQuitKeepWhatWasWrittenAndTheExitCodeIsQuits)
{
    const Bytes t_project = TextBytes("script \"Leftover\"\n"
                                      "on startUp\n"
                                      "  open file ($1 & \"/left.txt\") for write\n"
                                      "  write \"written, never closed\" & return to file ($1 & \"/left.txt\")\n"
                                      "  open file ($1 & \"/appended.txt\") for append\n"
                                      "  write \"one\" to file ($1 & \"/appended.txt\")\n"
                                      "  write \"two\" & return to file ($1 & \"/appended.txt\")\n"
                                      "  put \"quitting with 5\"\n"
                                      "  quit 5\n"
                                      "end startUp\n");
    Bytes t_capsule = MakeCapsule({{kZVCapsuleSectionProjectScriptStack, t_project},
                                   {kZVCapsuleSectionChecksum, {}},
                                   {kZVCapsuleSectionEnd, {}}});
    std::string t_program = MakeProgram("leftover", WithSizeWord(t_capsule));
    ProcessResult t_result = RunProgram(t_program, "-ui '" + m_folder + "'");
    EXPECT_EQ(t_result.output, "quitting with 5\n");
    EXPECT_EQ(t_result.exit_code, 5);
    EXPECT_EQ(ReadFile(m_folder + "/left.txt"), TextBytes("written, never closed\n"));
    EXPECT_EQ(ReadFile(m_folder + "/appended.txt"), TextBytes("onetwo\n"));
}
