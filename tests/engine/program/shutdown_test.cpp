// The engine's teardown, seen from outside: an installer whose project leaves a child process running and
// quits with a code of its own.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>

#include "foundation/memory.h"
#include "installer/elf_sections.h"
#include "tests/installer/capsule_fixture.h"
#include "tests/support/run_program.h"

namespace
{

// Builds installers in a folder of its own and removes the folder with everything in it
// afterwards.
class ShutdownTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        m_folder = testing::TempDir() + "shutdown_" + std::to_string(getpid());
        mkdir(m_folder.c_str(), 0700);
    }
    void TearDown() override { std::system(("rm -rf '" + m_folder + "'").c_str()); }

    // A copy of the program carrying the script-only stack as its project.
    std::string MakeInstaller(const std::string &p_project)
    {
        // Opened at its end, the file gives its size through tellg; the position must go back to 0
        // before the read.
        std::ifstream t_engine_file(QV_PROGRAM_PATH, std::ios::binary | std::ios::ate);
        Bytes t_engine(size_t(t_engine_file.tellg()));
        t_engine_file.seekg(0);
        t_engine_file.read(reinterpret_cast<char *>(t_engine.data()), std::streamsize(t_engine.size()));
        Bytes t_capsule = MakeCapsule({{kZVCapsuleSectionProjectScriptStack, TextBytes(p_project)},
                                       {kZVCapsuleSectionChecksum, {}},
                                       {kZVCapsuleSectionEnd, {}}});
        // The section starts with its own size, the word included.
        uint32_t t_size = uint32_t(t_capsule.size() + 4);
        // The size is stored with its lowest byte first: 300 (0x12C) becomes 2C 01 00 00.
        Bytes t_section = {uint8_t(t_size), uint8_t(t_size >> 8), uint8_t(t_size >> 16), uint8_t(t_size >> 24)};
        t_section.insert(t_section.end(), t_capsule.begin(), t_capsule.end());
        // This only points into t_section, so the vector must stay unchanged until the sections
        // have been added.
        ZVElfNewSection t_new = {".project", t_section.data(), t_section.size()};
        uint8_t *t_output = nullptr;
        size_t t_length = 0;
        // The call allocates t_output, which is freed below once written. EXPECT is used because
        // ASSERT cannot return from a function that has a result.
        EXPECT_TRUE(ZVElfAddSections(t_engine.data(), t_engine.size(), &t_new, 1, t_output, t_length));
        std::string t_path = m_folder + "/installer";
        // The temporary stream closes at the end of this statement. That matters because Linux
        // refuses to execute a file that is still open for writing.
        std::ofstream(t_path, std::ios::binary).write(reinterpret_cast<const char *>(t_output),
                                                      std::streamsize(t_length));
        ZVMemoryDeallocate(t_output);
        chmod(t_path.c_str(), 0755);
        return t_path;
    }

    std::string m_folder;
};

TEST_F(ShutdownTest, AChildProcessLeftOpenEndsWithTheEngineAndTheQuitCodeIsTheExitCode)
{
    // The child tells its process id, then would run for a minute.
    std::string t_child = m_folder + "/child.sh";
    // exec replaces the shell but keeps its process id, so the id printed by echo is also that of
    // the sleep.
    std::ofstream(t_child) << "#!/bin/sh\necho $$\nexec sleep 60\n";
    chmod(t_child.c_str(), 0755);
    // Reading the line before quitting makes sure that the child is running when the engine shuts
    // down; "put it" passes the id on to this test.
    std::string t_installer = MakeInstaller("script \"Leaver\"\n"
                                            "on startUp\n"
                                            "  open process \"" + t_child + "\" for read\n"
                                            "  read from process \"" + t_child + "\" until return in 10 seconds\n"
                                            "  put it\n"
                                            "  quit 4\n"
                                            "end startUp\n");
    ProcessResult t_result = RunProgram(t_installer, "-ui");
    EXPECT_EQ(t_result.exit_code, 4) << t_result.output;
    pid_t t_pid = pid_t(atoi(t_result.output.c_str()));
    // atoi gives 0 for text that is not a number, and kill with 0 would address the test's own
    // process group.
    ASSERT_GT(t_pid, 0) << t_result.output;
    // Killed and reaped by the engine, the child no longer exists.
    EXPECT_NE(kill(t_pid, 0), 0);
    // After a failure the sleep is ended here, so it does not outlive the test.
    if (kill(t_pid, 0) == 0)
        kill(t_pid, SIGKILL);
}

TEST_F(ShutdownTest, ASavePastTheFileSizeLimitFailsAsAFullDiskAndLeavesNoPartialFile)
{
    std::string t_target = m_folder + "/big.sov";
    // Sixteen characters doubled 16 times make 16 * 65536 = 1048576 characters.
    std::string t_installer = MakeInstaller("script \"Filler\"\n"
                                            "on startUp\n"
                                            "  create stack \"Big\"\n"
                                            "  put \"0123456789abcdef\" into tChunk\n"
                                            "  repeat 16 times\n"
                                            "    put tChunk after tChunk\n"
                                            "  end repeat\n"
                                            "  set the cBig of stack \"Big\" to tChunk\n"
                                            "  save stack \"Big\" as \"" + t_target + "\"\n"
                                            "  put \"result: \" & the result\n"
                                            "  quit 3\n"
                                            "end startUp\n");
    // A megabyte of stack against a limit of at most 64 KiB (the shell counts blocks of 512 or 1024).
    ProcessResult t_result = RunCommand("ulimit -f 64 && exec '" + t_installer + "' -ui 2>&1");
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Code 3 shows that
    // the script went on to its own quit.
    EXPECT_EQ(t_result.exit_code, 3) << t_result.output;
    EXPECT_NE(t_result.output.find("result: Error writing stack (disk full?)"), std::string::npos) << t_result.output;
    EXPECT_NE(access(t_target.c_str(), F_OK), 0);
    // Neither the target nor its "~tmp" companion may remain after the failed save.
    EXPECT_NE(access((t_target + "~tmp").c_str(), F_OK), 0);
}

} // namespace
