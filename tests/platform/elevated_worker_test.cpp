// The elevated start: the engine and a worker copy of the program speaking over pipes. The launcher is set
// empty, so the worker runs with the test's own rights; whether a launcher really raises them is the
// host's matter.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/script/exec_context.h"
#include "engine/script/variable.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "platform/elevated_worker.h"
#include "platform/open_processes.h"
#include "platform/system_file_handle.h"
#include "engine/runtime/system_front_end.h"

namespace
{

std::string ReadToEnd(int p_fd)
{
    std::string t_text;
    char t_buffer[4096];
    ssize_t t_read;
    while ((t_read = read(p_fd, t_buffer, sizeof(t_buffer))) != 0)
    {
        if (t_read < 0 && errno == EINTR)
            continue;
        if (t_read < 0)
            break;
        t_text.append(t_buffer, size_t(t_read));
    }
    return t_text;
}

int WaitForExit(pid_t p_pid)
{
    int t_status = 0;
    while (waitpid(p_pid, &t_status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(t_status) ? WEXITSTATUS(t_status) : -1;
}

// Gone, or a zombie that nobody reaps (as under a container's first process).
bool ProcessHasEnded(pid_t p_pid)
{
    if (kill(p_pid, 0) != 0)
        return true;
    char t_path[64];
    snprintf(t_path, sizeof(t_path), "/proc/%d/stat", int(p_pid));
    FILE *t_file = fopen(t_path, "r");
    if (t_file == nullptr)
        return true;
    char t_text[512] = {0};
    size_t t_length = fread(t_text, 1, sizeof(t_text) - 1, t_file);
    fclose(t_file);
    t_text[t_length] = '\0';
    const char *t_fields = strrchr(t_text, ')');
    return t_fields != nullptr && (t_fields[2] == 'Z' || t_fields[2] == 'X');
}

std::string ResultText()
{
    ZVValueRef t_value = nullptr;
    ZVVariable *t_result = ZVExecGetResultVariable();
    if (t_result == nullptr || !t_result->CopyValueRef(t_value))
        return "?";
    std::string t_text =
        ZVValueGetTypeCode(t_value) == kZVValueTypeCodeString ? ZVStringGetCString(ZVStringRef(t_value)) : "";
    ZVValueRelease(t_value);
    return t_text;
}

class ElevatedWorkerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ZVElevatedSetWorkerProgram(QV_PROGRAM_PATH);
        ZVElevatedSetLauncher("");
    }
    void TearDown() override
    {
        ZVElevatedSetLauncher(nullptr);
        ZVElevatedSetWorkerProgram(nullptr);
    }
};

TEST_F(ElevatedWorkerTest, TheWorkerStartsTheProcessWithTheArgumentsEnvironmentAndPipesGiven)
{
    setenv("ZV_ELEVATED_MARK", "from the engine", 1);
    char t_shell[] = "/bin/sh", t_option[] = "-c";
    char t_script[] = "read line; echo \"got $line, $ZV_ELEVATED_MARK, $1\"; echo oops >&2; exit 3";
    char t_zero[] = "sh", t_argument[] = "one \"quoted\" arg";
    char *t_argv[] = {t_shell, t_option, t_script, t_zero, t_argument, nullptr};
    int t_input = -1, t_output = -1;
    int32_t t_pid = 0;
    bool t_denied = true;
    ASSERT_TRUE(ZVElevatedRequestStart(t_argv, t_input, t_output, t_pid, t_denied));
    EXPECT_FALSE(t_denied);
    ASSERT_GT(t_pid, 0);
    ASSERT_EQ(write(t_input, "hello\n", 6), 6);
    close(t_input);
    // Everything after the handshake is the process's own output, its error output included.
    EXPECT_EQ(ReadToEnd(t_output), "got hello, from the engine, one \"quoted\" arg\noops\n");
    close(t_output);
    // The pid is the engine's own child, which ends with the process's exit code.
    EXPECT_EQ(WaitForExit(pid_t(t_pid)), 3);
    unsetenv("ZV_ELEVATED_MARK");
}

TEST_F(ElevatedWorkerTest, EndingTheWorkerEndsTheProcess)
{
    char t_shell[] = "/bin/sh", t_option[] = "-c", t_script[] = "echo $$; exec sleep 60";
    char *t_argv[] = {t_shell, t_option, t_script, nullptr};
    int t_input = -1, t_output = -1;
    int32_t t_pid = 0;
    bool t_denied = false;
    ASSERT_TRUE(ZVElevatedRequestStart(t_argv, t_input, t_output, t_pid, t_denied));
    std::string t_line;
    char t_char;
    while (read(t_output, &t_char, 1) == 1 && t_char != '\n')
        t_line.push_back(t_char);
    pid_t t_process = pid_t(atoi(t_line.c_str()));
    ASSERT_GT(t_process, 0);
    EXPECT_NE(t_process, pid_t(t_pid));

    kill(pid_t(t_pid), SIGKILL);
    WaitForExit(pid_t(t_pid));
    bool t_ended = false;
    for (int i = 0; i < 500 && !t_ended; i++)
    {
        t_ended = ProcessHasEnded(t_process);
        if (!t_ended)
            usleep(10000);
    }
    EXPECT_TRUE(t_ended);
    close(t_input);
    close(t_output);
}

TEST_F(ElevatedWorkerTest, ALauncherThatRefusesIsAccessDeniedAndOneThatCannotStartIsNot)
{
    char t_true[] = "true";
    char *t_argv[] = {t_true, nullptr};
    int t_input = -1, t_output = -1;
    int32_t t_pid = 0;
    bool t_denied = false;
    // "false" ends with a failure without running the worker, as a launcher does when the user says no.
    ZVElevatedSetLauncher("false");
    EXPECT_FALSE(ZVElevatedRequestStart(t_argv, t_input, t_output, t_pid, t_denied));
    EXPECT_TRUE(t_denied);

    ZVElevatedSetLauncher("/nonexistent/launcher --flag");
    EXPECT_FALSE(ZVElevatedRequestStart(t_argv, t_input, t_output, t_pid, t_denied));
    EXPECT_FALSE(t_denied);

    // The worker itself runs, but the program it is asked for does not exist.
    ZVElevatedSetLauncher("");
    char t_missing[] = "/nonexistent/program";
    char *t_missing_argv[] = {t_missing, nullptr};
    EXPECT_FALSE(ZVElevatedRequestStart(t_missing_argv, t_input, t_output, t_pid, t_denied));
    EXPECT_FALSE(t_denied);
}

TEST_F(ElevatedWorkerTest, AWorkerWhoseRequesterDidNotStartItSaysNothing)
{
    // Started by hand with an id that is not one of its ancestors' (or no id at all), the worker fails at
    // once and writes nothing.
    for (const char *t_argument : {"-elevated-slave00000001", "-elevated-slave7ffffffe"})
    {
        std::string t_command = std::string("'") + QV_PROGRAM_PATH + "' " + t_argument + " </dev/null";
        FILE *t_pipe = popen(t_command.c_str(), "r");
        ASSERT_NE(t_pipe, nullptr);
        char t_buffer[64];
        EXPECT_EQ(fread(t_buffer, 1, sizeof(t_buffer), t_pipe), 0u) << t_argument;
        int t_status = pclose(t_pipe);
        EXPECT_EQ(WIFEXITED(t_status) ? WEXITSTATUS(t_status) : -1, 255) << t_argument;
    }
}

TEST_F(ElevatedWorkerTest, AnElevatedProcessOpensForUpdateThroughTheSystemInterface)
{
    ASSERT_TRUE(ZVSystemInitialize());
    ZVNameRef t_name;
    ASSERT_TRUE(ZVNameCreateWithNativeChars("cat", 3, t_name));
    ASSERT_TRUE(ZVSystemStartProcess(t_name, nullptr, kZVOpenProcessModeUpdate, true));
    EXPECT_EQ(ResultText(), "");
    ASSERT_EQ(ZVOpenProcessesGetCount(), 1u);
    ZVOpenProcess &t_record = ZVOpenProcessesGet(0);
    ASSERT_NE(t_record.input, nullptr);
    ASSERT_NE(t_record.output, nullptr);
    ASSERT_TRUE(t_record.input->Write("echoed\n", 7));
    t_record.input->Close();
    t_record.input = nullptr;
    // Process pipes read what is there: poll until the end.
    std::string t_text;
    for (int i = 0; i < 500; i++)
    {
        char t_buffer[64];
        size_t t_count = 0;
        bool t_ok = t_record.output->Read(t_buffer, sizeof(t_buffer), t_count);
        t_text.append(t_buffer, t_count);
        if (!t_ok && t_record.output->IsExhausted())
            break;
        if (t_count == 0)
            usleep(10000);
    }
    EXPECT_EQ(t_text, "echoed\n");
    for (int i = 0; i < 500 && t_record.pid != 0; i++)
    {
        ZVSystemCheckProcesses();
        if (t_record.pid != 0)
            usleep(10000);
    }
    EXPECT_EQ(t_record.pid, 0);
    EXPECT_EQ(t_record.exit_code, 0);

    // Refused rights reach the script as "access denied".
    ZVElevatedSetLauncher("false");
    EXPECT_FALSE(ZVSystemStartProcess(t_name, nullptr, kZVOpenProcessModeRead, true));
    EXPECT_EQ(ResultText(), "access denied");
    ZVValueRelease(t_name);
    ZVOpenProcessesClear();
    ZVSystemFinalize();
}

TEST_F(ElevatedWorkerTest, TheLaunchersRightsAreTheProcesssRights)
{
    // A launcher that changes the user (here to a lesser one, which needs the superuser) hands its rights
    // on to the worker and so to the process.
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "needs the superuser and setpriv";
    ZVElevatedSetLauncher("/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups");
    char t_id[] = "id", t_option[] = "-u";
    char *t_argv[] = {t_id, t_option, nullptr};
    int t_input = -1, t_output = -1;
    int32_t t_pid = 0;
    bool t_denied = false;
    ASSERT_TRUE(ZVElevatedRequestStart(t_argv, t_input, t_output, t_pid, t_denied));
    close(t_input);
    EXPECT_EQ(ReadToEnd(t_output), "65534\n");
    close(t_output);
    EXPECT_EQ(WaitForExit(pid_t(t_pid)), 0);
}

} // namespace

namespace
{

TEST_F(ElevatedWorkerTest, TheProcessGetsNoneOfTheEnginesOtherDescriptors)
{
    // A descriptor the engine has open without close-on-exec must not reach a process with raised rights.
    int t_stray = open("/dev/null", O_RDONLY);
    ASSERT_GE(t_stray, 0);
    char t_shell[] = "/bin/sh", t_option[] = "-c";
    std::string t_script = "if [ -e /proc/$$/fd/" + std::to_string(t_stray) + " ]; then echo open; else echo closed; fi";
    char *t_argv[] = {t_shell, t_option, t_script.data(), nullptr};
    int t_input = -1, t_output = -1;
    int32_t t_pid = 0;
    bool t_denied = false;
    ASSERT_TRUE(ZVElevatedRequestStart(t_argv, t_input, t_output, t_pid, t_denied));
    close(t_input);
    EXPECT_EQ(ReadToEnd(t_output), "closed\n");
    close(t_output);
    EXPECT_EQ(WaitForExit(pid_t(t_pid)), 0);
    close(t_stray);
}

} // namespace
