// The installer start-up as a process: copies of the program with a ".project" section added (mapped with
// the program as the builder makes it, or a section only, or a capsule beside them), run without a user
// interface; what they print and their exit codes.
#include <gtest/gtest.h>

#include <elf.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

    // A copy of the program (or of p_base) whose ".project" section holds p_section, mapped with the program
    // as the builder makes it, or only a section that the start reads through the file.
    std::string MakeProgram(const std::string &p_name, const Bytes &p_section, bool p_mapped = true,
                            const Bytes *p_base = nullptr)
    {
        static const Bytes s_engine = ReadFile(QV_PROGRAM_PATH);
        const Bytes &t_base = p_base != nullptr ? *p_base : s_engine;
        ZVElfNewSection t_section = {".project", p_section.data(), p_section.size(), p_mapped};
        uint8_t *t_output = nullptr;
        size_t t_size = 0;
        EXPECT_TRUE(ZVElfAddSections(t_base.data(), t_base.size(), &t_section, 1, t_output, t_size));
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

namespace
{

Elf64_Ehdr HeaderOf(const Bytes &p_image)
{
    Elf64_Ehdr t_header;
    memcpy(&t_header, p_image.data(), sizeof(t_header));
    return t_header;
}

// The loaded segment with the highest address.
Elf64_Phdr LastLoadedSegment(const Bytes &p_image)
{
    Elf64_Ehdr t_header = HeaderOf(p_image);
    Elf64_Phdr t_last = {};
    for (uint16_t i = 0; i < t_header.e_phnum; i++)
    {
        Elf64_Phdr t_segment;
        memcpy(&t_segment, p_image.data() + t_header.e_phoff + i * sizeof(Elf64_Phdr), sizeof(t_segment));
        if (t_segment.p_type == PT_LOAD && t_segment.p_vaddr >= t_last.p_vaddr)
            t_last = t_segment;
    }
    return t_last;
}

// A checked capsule of one script-only project stack.
Bytes ScriptCapsule(const char *p_script)
{
    return MakeCapsule({{kZVCapsuleSectionProjectScriptStack, TextBytes(p_script)},
                        {kZVCapsuleSectionChecksum, {}},
                        {kZVCapsuleSectionEnd, {}}});
}

// The image with no section table: the kernel needs none to run it, a reader of sections finds nothing.
Bytes WithoutSectionTable(Bytes p_image)
{
    Elf64_Ehdr t_header = HeaderOf(p_image);
    t_header.e_shoff = 0;
    t_header.e_shnum = 0;
    t_header.e_shstrndx = 0;
    memcpy(p_image.data(), &t_header, sizeof(t_header));
    return p_image;
}

} // namespace

TEST_F(CapsuleProgramTest, TheCapsuleIsMappedWithTheProgramAndReadWithoutItsFile)
{
    Bytes t_section = WithSizeWord(ProbeCapsule());
    std::string t_program = MakeProgram("mapped", t_section);
    Bytes t_image = ReadFile(t_program);

    // The last segment, read-only, after every other in memory, runs from the capsule's header to the end of
    // the file at an offset the kernel can map at its address.
    Elf64_Phdr t_capsule = LastLoadedSegment(t_image);
    EXPECT_EQ(t_capsule.p_flags, uint32_t(PF_R));
    EXPECT_EQ(t_capsule.p_offset % 4096, t_capsule.p_vaddr % 4096);
    EXPECT_EQ(t_capsule.p_offset + t_capsule.p_filesz, t_image.size());
    EXPECT_EQ(t_capsule.p_memsz, t_capsule.p_filesz);
    Elf64_Ehdr t_header = HeaderOf(t_image);
    for (uint16_t i = 0; i < t_header.e_phnum; i++)
    {
        Elf64_Phdr t_segment;
        memcpy(&t_segment, t_image.data() + t_header.e_phoff + i * sizeof(Elf64_Phdr), sizeof(t_segment));
        if (t_segment.p_type == PT_LOAD && t_segment.p_vaddr != t_capsule.p_vaddr)
        {
            EXPECT_LE(t_segment.p_vaddr + t_segment.p_memsz, t_capsule.p_vaddr);
        }
    }
    // The ".project" section is still there for tools, inside the segment.
    ZVElfSectionRange t_range;
    ASSERT_TRUE(ZVElfFindSection(t_image.data(), t_image.size(), ".project", t_range));
    EXPECT_EQ(Bytes(t_image.begin() + long(t_range.offset), t_image.begin() + long(t_range.offset + t_range.size)),
              t_section);
    EXPECT_GT(t_range.offset, t_capsule.p_offset);

    // The start does not read the file's sections: without a section table it still runs. A capsule that is
    // only a section is read through the file, and lost with the table.
    struct Case
    {
        const char *what;
        Bytes image;
        const char *output;
        int exit_code;
    };
    Bytes t_unmapped = ReadFile(MakeProgram("unmapped", t_section, false));
    const Case kCases[] = {
        {"mapped", t_image, "startup script ran\nstarted with probe\n", 3},
        {"mapped, no section table", WithoutSectionTable(t_image), "startup script ran\nstarted with probe\n", 3},
        {"a section only", t_unmapped, "startup script ran\nstarted with probe\n", 3},
        {"a section only, no section table", WithoutSectionTable(t_unmapped),
         "ERROR: Initialization Error: installer corrupted\n", 255},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.what);
        std::string t_path = m_folder + "/variant";
        WriteFile(t_path, t_case.image);
        chmod(t_path.c_str(), 0755);
        ProcessResult t_result = RunProgram(t_path, "-ui probe");
        EXPECT_EQ(t_result.output, t_case.output);
        EXPECT_EQ(t_result.exit_code, t_case.exit_code);
    }
}

TEST_F(CapsuleProgramTest, AnInstallerCutShortIsACorruptedInstaller)
{
    Bytes t_image = ReadFile(MakeProgram("whole", WithSizeWord(ProbeCapsule())));
    Bytes t_unmapped = ReadFile(MakeProgram("unmapped", WithSizeWord(ProbeCapsule()), false));
    uint64_t t_header = LastLoadedSegment(t_image).p_offset;
    struct Case
    {
        const char *what;
        const Bytes &image;
        size_t length;
    };
    // Past the end of a file the kernel's pages raise SIGBUS; within its last page they read as zeros.
    const Case kCases[] = {
        {"before the capsule's header", t_image, size_t(t_header - 100)},
        {"inside the header", t_image, size_t(t_header + 8)},
        {"inside the capsule", t_image, size_t(t_header + 60)},
        {"its last byte", t_image, t_image.size() - 1},
        {"a section only, its last byte", t_unmapped, t_unmapped.size() - 1},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.what);
        std::string t_path = m_folder + "/cut";
        WriteFile(t_path, Bytes(t_case.image.begin(), t_case.image.begin() + long(t_case.length)));
        chmod(t_path.c_str(), 0755);
        ProcessResult t_result = RunProgram(t_path, "-ui");
        EXPECT_EQ(t_result.output, "ERROR: Initialization Error: installer corrupted\n");
        EXPECT_EQ(t_result.exit_code, 255);
    }
}

TEST_F(CapsuleProgramTest, AnInstallerStartsThroughALinkFromAnotherFolderAndAsTheBaseOfAnother)
{
    std::string t_program = MakeProgram("first", WithSizeWord(ProbeCapsule()));
    ASSERT_EQ(symlink(t_program.c_str(), (m_folder + "/link").c_str()), 0);
    mkdir((m_folder + "/below").c_str(), 0700);
    // A second installer made from the first: its capsule is the one the start reads.
    Bytes t_first = ReadFile(t_program);
    MakeProgram("second",
                WithSizeWord(ScriptCapsule("script \"Second\"\non startUp\n  put \"second\" && $1\n  quit 4\n"
                                           "end startUp\n")),
                true, &t_first);
    struct Case
    {
        const char *command;
        const char *output;
        int exit_code;
    };
    const Case kCases[] = {
        {"./link -ui linked", "startup script ran\nstarted with linked\n", 3},
        {"cd below && ../first -ui relative", "startup script ran\nstarted with relative\n", 3},
        {"./second -ui again", "second again\n", 4},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.command);
        ProcessResult t_result = RunCommand("cd '" + m_folder + "' && " + t_case.command + " 2>&1");
        EXPECT_EQ(t_result.output, t_case.output);
        EXPECT_EQ(t_result.exit_code, t_case.exit_code);
    }
}

// The path a script sees is the file itself, as the kernel's link to it names it, however the program was
// started: through a relative link from another folder, by a search of PATH, or through a descriptor.
TEST_F(CapsuleProgramTest, TheProgramPathIsTheFileItselfHoweverItWasStarted)
{
    mkdir((m_folder + "/real").c_str(), 0700);
    mkdir((m_folder + "/below").c_str(), 0700);
    std::string t_program = MakeProgram(
        "real/path",
        WithSizeWord(ScriptCapsule("script \"Path\"\non startUp\n  put $0\n  put the filename of me\n  quit\n"
                                   "end startUp\n")));
    ASSERT_EQ(symlink("real/path", (m_folder + "/link").c_str()), 0);
    char t_real[PATH_MAX];
    ASSERT_NE(realpath(t_program.c_str(), t_real), nullptr);
    std::string t_expected = std::string(t_real) + "\n" + t_real + "\n";
    for (const char *t_command : {"cd below && ../link -ui", "PATH=\"$PWD/real:$PATH\" path -ui",
                                  "exec 3<real/path && /dev/fd/3 -ui"})
    {
        SCOPED_TRACE(t_command);
        ProcessResult t_result = RunCommand("cd '" + m_folder + "' && " + t_command + " 2>&1");
        EXPECT_EQ(t_result.output, t_expected);
        EXPECT_EQ(t_result.exit_code, 0);
    }
}

namespace
{
// The program run without a user interface under the locale given, in UTC: its output and errors together.
ProcessResult RunInLocale(const std::string &p_program, const char *p_locale)
{
    return RunCommand(std::string("LC_ALL=") + p_locale + " TZ=UTC '" + p_program + "' -ui 2>&1");
}
} // namespace

// The program's system dates are the user's locale's, read through the system's shared ICU when a script
// first asks for them.
TEST_F(CapsuleProgramTest, TheSystemDatesAreTheUsersLocales)
{
    std::string t_program =
        MakeProgram("dates", WithSizeWord(ScriptCapsule(
                                 "script \"Dates\"\non startUp\n  set the useSystemDate to true\n"
                                 "  put 1041523506 into tDate\n  convert tDate to long date\n  put tDate\n"
                                 "  put 1041523506 into tTime\n  convert tTime to short time\n  put tTime\n"
                                 "  quit\nend startUp\n")));
    struct Case
    {
        const char *locale;
        const char *output;
    };
    const Case kCases[] = {
        {"en_US.UTF-8", "Thursday, January 2, 2003\n4:05 PM\n"},
        {"de_DE.UTF-8", "Donnerstag, 2. Januar 2003\n16:05\n"},
        {"ja_JP.UTF-8", "2003\xE5\xB9\xB4"
                        "1\xE6\x9C\x88"
                        "2\xE6\x97\xA5\xE6\x9C\xA8\xE6\x9B\x9C\xE6\x97\xA5\n16:05\n"},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.locale);
        ProcessResult t_result = RunInLocale(t_program, t_case.locale);
        EXPECT_EQ(t_result.output, t_case.output);
        EXPECT_EQ(t_result.exit_code, 0);
    }
}

// What the program writes in the console's character set (the name of a stack whose script does not parse,
// in the script-only file's native text) follows the user's locale, which is taken only when that text is
// written.
TEST_F(CapsuleProgramTest, TextForTheConsoleIsInTheUsersCharacterSet)
{
    std::string t_program = MakeProgram("console", WithSizeWord(ScriptCapsule("script \"Caf\xE9\"\n"
                                                                             "on startUp\n  if then\nend startUp\n")));
    struct Case
    {
        const char *locale;
        const char *line;
    };
    const Case kCases[] = {
        {"C.UTF-8", "the script of stack \"Caf\xC3\xA9\" does not parse\n"},
        {"C", "the script of stack \"Caf?\" does not parse\n"},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.locale);
        ProcessResult t_result = RunInLocale(t_program, t_case.locale);
        EXPECT_NE(t_result.output.find(t_case.line), std::string::npos) << t_result.output;
        EXPECT_EQ(t_result.exit_code, 255);
    }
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
