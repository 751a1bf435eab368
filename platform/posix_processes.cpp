#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>

#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "platform/elevated_worker.h"
#include "platform/open_processes.h"
#include "platform/posix_private.h"
#include "platform/posix_system.h"
#include "platform/system_file_handle.h"

extern char **environ;

static constexpr size_t kZVShellChunk = 16384;

static int32_t s_exit_code_of(int p_status)
{
    if (WIFEXITED(p_status))
        return WEXITSTATUS(p_status);
    if (WIFSIGNALED(p_status))
        return 128 + WTERMSIG(p_status);
    return 0;
}

// Reaps the record's process when it has ended (or, with p_block, once it ends).
static bool s_reap(ZVOpenProcess &x_record, bool p_block)
{
    if (x_record.reaped)
        return true;
    if (x_record.pid <= 0)
        return false;
    int t_status = 0;
    pid_t t_pid;
    do
        t_pid = waitpid(x_record.pid, &t_status, p_block ? 0 : WNOHANG);
    while (t_pid < 0 && errno == EINTR);
    if (t_pid == 0)
        return false;
    // A pid that is not our child any more (reaped elsewhere) has ended all the same.
    x_record.exit_code = t_pid > 0 ? s_exit_code_of(t_status) : 0;
    x_record.reaped = true;
    return true;
}

static void s_close_pair(int p_fds[2])
{
    for (int i = 0; i < 2; i++)
        if (p_fds[i] >= 0)
        {
            close(p_fds[i]);
            p_fds[i] = -1;
        }
}

// Starts the child with its standard input on r_to_child's pipe and its output and error on
// r_from_child's. The argument vector goes to the child as it is: no text is split or re-quoted.
bool ZVPosixSystem::SpawnChild(char *const *p_argv, int &r_to_child, int &r_from_child, int32_t &r_pid)
{
    int t_input[2] = {-1, -1};
    int t_output[2] = {-1, -1};
    if (pipe2(t_input, O_CLOEXEC) != 0 || pipe2(t_output, O_CLOEXEC) != 0)
    {
        SetErrno(errno);
        s_close_pair(t_input);
        s_close_pair(t_output);
        return false;
    }

    posix_spawn_file_actions_t t_actions;
    posix_spawnattr_t t_attributes;
    posix_spawn_file_actions_init(&t_actions);
    posix_spawnattr_init(&t_attributes);
    posix_spawn_file_actions_adddup2(&t_actions, t_input[0], 0);
    posix_spawn_file_actions_adddup2(&t_actions, t_output[1], 1);
    posix_spawn_file_actions_adddup2(&t_actions, t_output[1], 2);
    ZVPosixSpawnResetSignals(t_attributes, true);

    pid_t t_pid = 0;
    int t_error = posix_spawnp(&t_pid, p_argv[0], &t_actions, &t_attributes, p_argv, environ);
    posix_spawn_file_actions_destroy(&t_actions);
    posix_spawnattr_destroy(&t_attributes);

    // The child's ends are the child's alone now.
    close(t_input[0]);
    close(t_output[1]);
    if (t_error != 0)
    {
        SetErrno(t_error);
        close(t_input[1]);
        close(t_output[0]);
        return false;
    }
    r_to_child = t_input[1];
    r_from_child = t_output[0];
    r_pid = int32_t(t_pid);
    return true;
}

bool ZVPosixSystem::StartProcess(ZVNameRef p_name, ZVStringRef p_arguments, uint32_t p_mode, bool p_elevated,
                                 const char *&r_result)
{
    bool t_reading = p_mode == kZVOpenProcessModeRead || p_mode == kZVOpenProcessModeUpdate;
    bool t_writing = p_mode == kZVOpenProcessModeAppend || p_mode == kZVOpenProcessModeWrite ||
                     p_mode == kZVOpenProcessModeUpdate;

    ZVPosixCString t_name(ZVNameGetString(p_name));
    bool t_has_arguments = p_arguments != nullptr && !ZVStringIsEmpty(p_arguments);
    ZVPosixCString t_arguments(t_has_arguments ? p_arguments : nullptr);
    if (!t_name.IsValid() || (t_has_arguments && !t_arguments.IsValid()))
    {
        r_result = "not opened";
        return false;
    }
    char *t_argv[3] = {const_cast<char *>(t_name.Get()),
                       t_has_arguments ? const_cast<char *>(t_arguments.Get()) : nullptr, nullptr};

    // A process with raised rights is started by a worker copy of this program (platform/elevated_worker.h).
    int t_to_child, t_from_child;
    int32_t t_pid;
    bool t_denied = false;
    if (!(p_elevated ? ZVElevatedRequestStart(t_argv, t_to_child, t_from_child, t_pid, t_denied)
                     : SpawnChild(t_argv, t_to_child, t_from_child, t_pid)))
    {
        r_result = t_denied ? "access denied" : "not opened";
        return false;
    }

    ZVSystemFileHandle *t_input = nullptr;
    ZVSystemFileHandle *t_output = nullptr;
    if (t_writing)
        t_input = new (std::nothrow) ZVPosixFileHandle(t_to_child, true);
    else
        close(t_to_child);
    if (t_reading)
        t_output = new (std::nothrow) ZVPosixFileHandle(t_from_child, true);
    else
        close(t_from_child);

    uint32_t t_index;
    if ((t_writing && t_input == nullptr) || (t_reading && t_output == nullptr) ||
        !ZVOpenProcessesAppend(p_name, p_mode, t_index))
    {
        if (t_input != nullptr)
            t_input->Close();
        else if (t_writing)
            close(t_to_child);
        if (t_output != nullptr)
            t_output->Close();
        else if (t_reading)
            close(t_from_child);
        kill(t_pid, SIGKILL);
        waitpid(t_pid, nullptr, 0);
        r_result = "not opened";
        return false;
    }
    ZVOpenProcess &t_record = ZVOpenProcessesGet(t_index);
    t_record.input = t_input;
    t_record.output = t_output;
    t_record.pid = t_pid;
    r_result = "";
    return true;
}

void ZVPosixSystem::CheckProcesses()
{
    for (uint32_t i = 0; i < ZVOpenProcessesGetCount(); i++)
    {
        ZVOpenProcess &t_record = ZVOpenProcessesGet(i);
        if (t_record.pid == 0 || !s_reap(t_record, false))
            continue;
        // An ended process with output still unread counts as running until it is read; the others in the
        // table are looked at all the same.
        size_t t_available = 0;
        ZVPosixFileHandle *t_output = static_cast<ZVPosixFileHandle *>(t_record.output);
        if (t_output != nullptr && t_output->GetAvailable(t_available) && t_available != 0)
            continue;
        t_record.pid = 0;
    }
}

void ZVPosixSystem::CloseProcess(uint32_t p_index)
{
    if (p_index >= ZVOpenProcessesGetCount())
        return;
    ZVOpenProcess &t_record = ZVOpenProcessesGet(p_index);
    if (t_record.output != nullptr)
        t_record.output->Close();
    if (t_record.input != nullptr)
        t_record.input->Close();
    t_record.output = nullptr;
    t_record.input = nullptr;
    t_record.mode = kZVOpenProcessModeNeither;
}

void ZVPosixSystem::KillProcess(int32_t p_pid, int32_t p_signal)
{
    uint32_t t_index;
    if (p_pid <= 0 || !ZVOpenProcessesFindByPid(p_pid, t_index))
        return;
    ZVOpenProcess &t_record = ZVOpenProcessesGet(t_index);
    if (t_record.reaped)
    {
        t_record.pid = 0;
        return;
    }
    // A signal of 0 or SIGKILL ends the process outright; another signal is delivered and the process is
    // left to end (or not) on its own, to be reaped by a later check.
    int t_signal = p_signal == 0 ? SIGKILL : p_signal;
    kill(t_record.pid, t_signal);
    if (s_reap(t_record, t_signal == SIGKILL))
        t_record.pid = 0;
}

void ZVPosixSystem::KillAllProcesses()
{
    for (uint32_t i = 0; i < ZVOpenProcessesGetCount(); i++)
    {
        ZVOpenProcess &t_record = ZVOpenProcessesGet(i);
        if (t_record.pid <= 0 || t_record.reaped)
            continue;
        if (t_record.output != nullptr || t_record.input != nullptr)
        {
            kill(t_record.pid, SIGKILL);
            s_reap(t_record, true);
        }
        else
            s_reap(t_record, false);
    }
}

// Moves what the pipe holds into the collector. False at the end of the stream or on a failure.
static bool s_collect(ZVPosixFileHandle *p_pipe, ZVSystemFileHandle *p_collector, byte_t *p_buffer)
{
    size_t t_available;
    if (!p_pipe->GetAvailable(t_available))
        return false;
    if (t_available == 0)
    {
        size_t t_count;
        // An empty read tells a hang-up (false, exhausted) from a writer that is only quiet (true).
        return p_pipe->Read(p_buffer, 0, t_count);
    }
    while (t_available != 0)
    {
        size_t t_count;
        if (!p_pipe->Read(p_buffer, t_available < kZVShellChunk ? t_available : kZVShellChunk, t_count))
            return false;
        if (t_count == 0 || !p_collector->Write(p_buffer, t_count))
            return false;
        if (!p_pipe->GetAvailable(t_available))
            return false;
    }
    return true;
}

bool ZVPosixSystem::RunShell(const ZVSystemShellOptions &p_options, ZVStringRef p_command, ZVDataRef &r_output,
                             int32_t &r_exit_code, ZVSystemShellFailure &r_failure)
{
    r_failure = kZVSystemShellNoFailure;
    ZVPosixCString t_interpreter(p_options.interpreter != nullptr && !ZVStringIsEmpty(p_options.interpreter)
                                     ? p_options.interpreter
                                     : nullptr);
    ZVPosixCString t_command(p_command);
    char t_default_shell[] = "/bin/sh";
    char t_option[] = "-c";
    char *t_argv[4] = {t_interpreter.IsValid() ? const_cast<char *>(t_interpreter.Get()) : t_default_shell,
                       t_option, const_cast<char *>(t_command.Get()), nullptr};

    ZVNameRef t_shell_name;
    if (!t_command.IsValid() || !ZVNameCreateWithNativeChars("shell", 5, t_shell_name))
    {
        r_failure = kZVSystemShellCannotStart;
        return false;
    }

    int t_to_child = -1, t_from_child = -1;
    int32_t t_pid = 0;
    uint32_t t_index = 0;
    ZVSystemFileHandle *t_collector = nullptr;
    ZVPosixFileHandle *t_pipe = nullptr;
    bool t_started = SpawnChild(t_argv, t_to_child, t_from_child, t_pid);
    if (t_started)
    {
        // The command reads an empty standard input.
        close(t_to_child);
        t_collector = ZVSystemOpenMemoryForWrite();
        t_pipe = new (std::nothrow) ZVPosixFileHandle(t_from_child, true);
        if (t_collector == nullptr || t_pipe == nullptr ||
            !ZVOpenProcessesAppend(t_shell_name, kZVOpenProcessModeNeither, t_index))
        {
            if (t_collector != nullptr)
                t_collector->Close();
            if (t_pipe != nullptr)
                t_pipe->Close();
            else
                close(t_from_child);
            kill(t_pid, SIGKILL);
            waitpid(t_pid, nullptr, 0);
            t_started = false;
        }
    }
    ZVValueRelease(t_shell_name);
    if (!t_started)
    {
        r_failure = kZVSystemShellCannotStart;
        return false;
    }
    {
        ZVOpenProcess &t_record = ZVOpenProcessesGet(t_index);
        t_record.input = t_collector;
        t_record.output = t_pipe;
        t_record.pid = t_pid;
    }

    byte_t *t_buffer;
    bool t_ok = ZVMemoryAllocate(kZVShellChunk, t_buffer);
    bool t_aborted = false;
    while (t_ok)
    {
        pollfd t_poll = {t_pipe->GetDescriptor(), POLLIN, 0};
        poll(&t_poll, 1, 250);
        if (!s_collect(t_pipe, t_collector, t_buffer))
            break;
        // Once the command has ended everything it wrote is in the pipe: take it all, then stop, so that a
        // background process that keeps the pipe open does not hold the shell function.
        ZVOpenProcess &t_record = ZVOpenProcessesGet(t_index);
        if (s_reap(t_record, false))
        {
            s_collect(t_pipe, t_collector, t_buffer);
            break;
        }
        if (p_options.should_interrupt != nullptr && p_options.should_interrupt(p_options.context))
        {
            t_aborted = true;
            break;
        }
    }
    ZVMemoryDeallocate(t_buffer);

    ZVOpenProcess &t_record = ZVOpenProcessesGet(t_index);
    if (!t_ok || t_aborted)
    {
        r_failure = kZVSystemShellInterrupted;
        if (!t_record.reaped)
        {
            kill(t_record.pid, SIGKILL);
            s_reap(t_record, true);
        }
        t_record.pid = 0;
        t_record.output->Close();
        t_record.output = nullptr;
        ZVOpenProcessesPurgeFinished();
        return false;
    }

    s_reap(t_record, true);
    r_exit_code = t_record.exit_code;
    t_record.pid = 0;
    t_record.output->Close();
    t_record.output = nullptr;

    void *t_bytes = nullptr;
    size_t t_length = 0;
    ZVSystemFileHandle *t_input = t_record.input;
    t_record.input = nullptr;
    bool t_taken = t_input->TakeBuffer(t_bytes, t_length);
    t_input->Close();
    ZVOpenProcessesPurgeFinished();
    if (!t_taken)
    {
        r_output = ZVValueRetain(kZVEmptyData);
        return true;
    }
    if (t_length > UINT32_MAX)
    {
        ZVMemoryDeallocate(t_bytes);
        return false;
    }
    return ZVDataCreateWithBytesAndRelease(static_cast<byte_t *>(t_bytes), uint32_t(t_length), r_output);
}

void ZVPosixSystem::Alarm(double)
{
    // The alarm lets a user interface notice the abort key during long statements; this host runs without
    // one.
}

bool ZVPosixSystem::Poll(double p_seconds, int p_fd)
{
    // Rounded up: a wait for less than a millisecond must not come back early and spin.
    int t_timeout = p_seconds <= 0 ? 0 : p_seconds >= 2147483.0 ? INT32_MAX : int(std::ceil(p_seconds * 1000.0));
    if (p_fd < 0)
    {
        Sleep(p_seconds);
        return false;
    }
    pollfd t_poll = {p_fd, POLLIN, 0};
    int t_ready;
    do
        t_ready = poll(&t_poll, 1, t_timeout);
    while (t_ready < 0 && errno == EINTR);
    return t_ready > 0;
}

bool ZVPosixSystem::PollSet(double p_seconds, pollfd *x_set, uint32_t p_count)
{
    int t_timeout = p_seconds <= 0 ? 0 : p_seconds >= 2147483.0 ? INT32_MAX : int(std::ceil(p_seconds * 1000.0));
    int t_ready;
    do
        t_ready = poll(x_set, nfds_t(p_count), t_timeout);
    while (t_ready < 0 && errno == EINTR);
    return t_ready > 0;
}

void ZVPosixSystem::LaunchDocument(ZVStringRef p_document, const char *&r_result)
{
    ZVPosixCString t_document(p_document);
    if (!t_document.IsValid())
    {
        r_result = "no memory";
        return;
    }
    char t_opener[] = "xdg-open";
    char *t_argv[3] = {t_opener, const_cast<char *>(t_document.Get()), nullptr};
    pid_t t_pid;
    if (posix_spawnp(&t_pid, t_opener, nullptr, nullptr, t_argv, environ) != 0)
    {
        r_result = "no association";
        return;
    }
    int t_status = 0;
    waitpid(t_pid, &t_status, 0);
    if (!WIFEXITED(t_status))
        r_result = "request failed";
    else
        switch (WEXITSTATUS(t_status))
        {
            case 0: r_result = ""; break;
            case 2: r_result = "can't open file"; break;
            case 3: r_result = "no association"; break;
            default: r_result = "request failed"; break;
        }
}

void ZVPosixSystem::LaunchUrl(ZVStringRef p_url, const char *&r_result)
{
    LaunchDocument(p_url, r_result);
}

void ZVPosixSpawnResetSignals(posix_spawnattr_t &x_attributes, bool p_new_group)
{
    sigset_t t_defaults, t_mask;
    sigemptyset(&t_defaults);
    sigaddset(&t_defaults, SIGPIPE);
    sigaddset(&t_defaults, SIGFPE);
    sigaddset(&t_defaults, SIGXFSZ);
    sigemptyset(&t_mask);
    posix_spawnattr_setsigdefault(&x_attributes, &t_defaults);
    posix_spawnattr_setsigmask(&x_attributes, &t_mask);
    short t_flags = 0;
    posix_spawnattr_getflags(&x_attributes, &t_flags);
    t_flags |= POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (p_new_group)
    {
        posix_spawnattr_setpgroup(&x_attributes, 0);
        t_flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&x_attributes, t_flags);
}
