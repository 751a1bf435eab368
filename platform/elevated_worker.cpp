#include "platform/elevated_worker.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/memory.h"
#include "foundation/string.h"
#include "platform/posix_private.h"

extern char **environ;

namespace
{

constexpr size_t kZVMessageSize = 12;
// No argument vector or environment is this large; a bigger count is a broken exchange.
constexpr uint32_t kZVMaxBlock = 64u * 1024u * 1024u;
constexpr int kZVWorkerFailed = 255;

bool s_launcher_set = false;
std::string s_launcher;
std::string s_worker_program;

struct Message
{
    uint32_t number;
    uint32_t first;
    uint32_t second;
};

void PutWord(byte_t *r_bytes, uint32_t p_word)
{
    for (int i = 0; i < 4; i++)
        r_bytes[i] = byte_t(p_word >> (8 * i));
}

uint32_t GetWord(const byte_t *p_bytes)
{
    return uint32_t(p_bytes[0]) | uint32_t(p_bytes[1]) << 8 | uint32_t(p_bytes[2]) << 16 |
           uint32_t(p_bytes[3]) << 24;
}

bool WriteAll(int p_fd, const void *p_bytes, size_t p_count)
{
    const byte_t *t_bytes = static_cast<const byte_t *>(p_bytes);
    while (p_count != 0)
    {
        ssize_t t_written = write(p_fd, t_bytes, p_count);
        if (t_written < 0 && errno == EINTR)
            continue;
        if (t_written <= 0)
            return false;
        t_bytes += t_written;
        p_count -= size_t(t_written);
    }
    return true;
}

// Exactly the count, or false (the other side ended or failed first).
bool ReadAll(int p_fd, void *r_bytes, size_t p_count)
{
    byte_t *t_bytes = static_cast<byte_t *>(r_bytes);
    while (p_count != 0)
    {
        ssize_t t_read = read(p_fd, t_bytes, p_count);
        if (t_read < 0 && errno == EINTR)
            continue;
        if (t_read <= 0)
            return false;
        t_bytes += t_read;
        p_count -= size_t(t_read);
    }
    return true;
}

bool SendMessage(int p_fd, uint32_t p_number, uint32_t p_first, uint32_t p_second)
{
    byte_t t_bytes[kZVMessageSize];
    PutWord(t_bytes, p_number);
    PutWord(t_bytes + 4, p_first);
    PutWord(t_bytes + 8, p_second);
    return WriteAll(p_fd, t_bytes, kZVMessageSize);
}

bool ReceiveMessage(int p_fd, Message &r_message)
{
    byte_t t_bytes[kZVMessageSize];
    if (!ReadAll(p_fd, t_bytes, kZVMessageSize))
        return false;
    r_message = Message{GetWord(t_bytes), GetWord(t_bytes + 4), GetWord(t_bytes + 8)};
    return true;
}

bool SendBlock(int p_fd, const std::string &p_block)
{
    byte_t t_count[4];
    PutWord(t_count, uint32_t(p_block.size()));
    return p_block.size() <= kZVMaxBlock && WriteAll(p_fd, t_count, 4) && WriteAll(p_fd, p_block.data(), p_block.size());
}

bool ReceiveBlock(int p_fd, std::string &r_block)
{
    byte_t t_count[4];
    if (!ReadAll(p_fd, t_count, 4))
        return false;
    uint32_t t_size = GetWord(t_count);
    if (t_size > kZVMaxBlock)
        return false;
    r_block.resize(t_size);
    return ReadAll(p_fd, r_block.data(), t_size);
}

// NUL-ended strings of a block; a block whose last string is not ended is broken.
bool SplitBlock(const std::string &p_block, std::vector<std::string> &r_strings)
{
    r_strings.clear();
    size_t t_start = 0;
    while (t_start < p_block.size())
    {
        size_t t_end = p_block.find('\0', t_start);
        if (t_end == std::string::npos)
            return false;
        r_strings.push_back(p_block.substr(t_start, t_end - t_start));
        t_start = t_end + 1;
    }
    return true;
}

// The parent of a process from /proc, or -1.
pid_t ParentOf(pid_t p_pid)
{
    char t_path[64];
    snprintf(t_path, sizeof(t_path), "/proc/%d/stat", int(p_pid));
    FILE *t_file = fopen(t_path, "r");
    if (t_file == nullptr)
        return -1;
    char t_text[1024];
    size_t t_length = fread(t_text, 1, sizeof(t_text) - 1, t_file);
    fclose(t_file);
    t_text[t_length] = '\0';
    // "pid (name) state ppid ...": the name may hold anything, so the fields start after the last ')'.
    const char *t_fields = strrchr(t_text, ')');
    int t_parent;
    char t_state;
    if (t_fields == nullptr || sscanf(t_fields + 1, " %c %d", &t_state, &t_parent) != 2)
        return -1;
    return pid_t(t_parent);
}

// The process a thread belongs to (the thread itself when it is its process's first), or -1.
pid_t ProcessOfThread(pid_t p_thread)
{
    char t_path[64];
    snprintf(t_path, sizeof(t_path), "/proc/%d/status", int(p_thread));
    FILE *t_file = fopen(t_path, "r");
    if (t_file == nullptr)
        return -1;
    char t_line[256];
    int t_process = -1;
    while (fgets(t_line, sizeof(t_line), t_file) != nullptr)
        if (sscanf(t_line, "Tgid: %d", &t_process) == 1)
            break;
    fclose(t_file);
    return pid_t(t_process);
}

// A launcher may put a process or two of its own in between.
bool DescendsFrom(pid_t p_pid, pid_t p_ancestor)
{
    pid_t t_pid = p_pid;
    for (int i = 0; i < 16 && t_pid > 1; i++)
    {
        if (t_pid == p_ancestor)
            return true;
        t_pid = ParentOf(t_pid);
    }
    return false;
}

std::vector<std::string> Words(const std::string &p_text)
{
    std::vector<std::string> t_words;
    size_t t_start = 0;
    while ((t_start = p_text.find_first_not_of(" \t", t_start)) != std::string::npos)
    {
        size_t t_end = p_text.find_first_of(" \t", t_start);
        t_words.push_back(p_text.substr(t_start, t_end == std::string::npos ? std::string::npos : t_end - t_start));
        t_start = t_end;
    }
    return t_words;
}

// The executable file a program name stands for: a name with a slash as it is, else the first match on
// the worker's own search path (the launcher's safe one, not the requester's).
bool FindProgram(const std::string &p_name, std::string &r_path)
{
    auto t_executable = [](const std::string &p_path) {
        struct stat t_stat;
        return stat(p_path.c_str(), &t_stat) == 0 && S_ISREG(t_stat.st_mode) && access(p_path.c_str(), X_OK) == 0;
    };
    if (p_name.empty())
        return false;
    if (p_name.find('/') != std::string::npos)
    {
        r_path = p_name;
        return t_executable(r_path);
    }
    const char *t_search = getenv("PATH");
    std::string t_folders = t_search != nullptr ? t_search : "/usr/local/bin:/usr/bin:/bin";
    size_t t_start = 0;
    for (;;)
    {
        size_t t_end = t_folders.find(':', t_start);
        std::string t_folder = t_folders.substr(t_start, t_end == std::string::npos ? std::string::npos : t_end - t_start);
        r_path = (t_folder.empty() ? std::string(".") : t_folder) + "/" + p_name;
        if (t_executable(r_path))
            return true;
        if (t_end == std::string::npos)
            return false;
        t_start = t_end + 1;
    }
}

bool ProgramOnPath(const char *p_name)
{
    std::string t_path;
    return FindProgram(p_name, t_path);
}

std::string DefaultLauncher()
{
    if (const char *t_setting = getenv("ZVELEVATE"))
        return t_setting;
    if (geteuid() == 0)
        return "";
    // A graphical session can ask for a password in a window; otherwise only rights that need none.
    bool t_graphical = getenv("DISPLAY") != nullptr || getenv("WAYLAND_DISPLAY") != nullptr;
    if (t_graphical && ProgramOnPath("pkexec"))
        return "pkexec";
    return "sudo -n";
}

std::string WorkerProgram()
{
    if (!s_worker_program.empty())
        return s_worker_program;
    char t_path[PATH_MAX + 1];
    ssize_t t_length = readlink("/proc/self/exe", t_path, PATH_MAX);
    return t_length > 0 ? std::string(t_path, size_t(t_length)) : std::string();
}

void CloseIfOpen(int &x_fd)
{
    if (x_fd >= 0)
        close(x_fd);
    x_fd = -1;
}

int ExitCodeOf(int p_status)
{
    if (WIFEXITED(p_status))
        return WEXITSTATUS(p_status);
    if (WIFSIGNALED(p_status))
        return 128 + WTERMSIG(p_status);
    return 0;
}

volatile sig_atomic_t s_worker_child = 0;

void ForwardSignal(int p_signal)
{
    if (s_worker_child > 0)
        kill(pid_t(s_worker_child), p_signal);
}

} // namespace

void ZVElevatedSetLauncher(const char *p_launcher)
{
    s_launcher_set = p_launcher != nullptr;
    s_launcher = p_launcher != nullptr ? p_launcher : "";
}

void ZVElevatedSetWorkerProgram(const char *p_path)
{
    s_worker_program = p_path != nullptr ? p_path : "";
}

// ---- The engine's side.

bool ZVElevatedRequestStart(char *const *p_argv, int &r_input, int &r_output, int32_t &r_pid,
                            bool &r_access_denied)
{
    r_access_denied = false;
    std::string t_program = WorkerProgram();
    if (p_argv == nullptr || p_argv[0] == nullptr || t_program.empty())
    {
        ZVPosixSetErrno(EINVAL);
        return false;
    }

    char t_argument[32];
    snprintf(t_argument, sizeof(t_argument), "-elevated-slave%08x", unsigned(gettid()));
    std::vector<std::string> t_words = Words(s_launcher_set ? s_launcher : DefaultLauncher());
    t_words.push_back(t_program);
    t_words.push_back(t_argument);
    std::vector<char *> t_worker_argv;
    for (std::string &t_word : t_words)
        t_worker_argv.push_back(t_word.data());
    t_worker_argv.push_back(nullptr);

    int t_to_worker[2] = {-1, -1};
    int t_from_worker[2] = {-1, -1};
    if (pipe2(t_to_worker, O_CLOEXEC) != 0 || pipe2(t_from_worker, O_CLOEXEC) != 0)
    {
        ZVPosixSetErrno(errno);
        CloseIfOpen(t_to_worker[0]);
        CloseIfOpen(t_to_worker[1]);
        return false;
    }

    posix_spawn_file_actions_t t_actions;
    posix_spawnattr_t t_attributes;
    posix_spawn_file_actions_init(&t_actions);
    posix_spawnattr_init(&t_attributes);
    posix_spawn_file_actions_adddup2(&t_actions, t_to_worker[0], 0);
    posix_spawn_file_actions_adddup2(&t_actions, t_from_worker[1], 1);
    ZVPosixSpawnResetSignals(t_attributes, false);
    pid_t t_pid = 0;
    int t_error = posix_spawnp(&t_pid, t_worker_argv[0], &t_actions, &t_attributes, t_worker_argv.data(), environ);
    posix_spawn_file_actions_destroy(&t_actions);
    posix_spawnattr_destroy(&t_attributes);
    CloseIfOpen(t_to_worker[0]);
    CloseIfOpen(t_from_worker[1]);
    if (t_error != 0)
    {
        ZVPosixSetErrno(t_error);
        CloseIfOpen(t_to_worker[1]);
        CloseIfOpen(t_from_worker[0]);
        return false;
    }

    int t_input = t_to_worker[1];
    int t_output = t_from_worker[0];
    bool t_spoke = false;
    bool t_ok = false;
    Message t_message;
    do
    {
        // The worker's first word, from a process of the launcher's own tree; a launcher that ends first
        // refused (or could not get) the rights.
        if (!ReceiveMessage(t_output, t_message))
            break;
        t_spoke = true;
        if (t_message.number != kZVElevatedMessageReady || !DescendsFrom(pid_t(t_message.first), t_pid))
        {
            SendMessage(t_input, kZVElevatedMessageAnswer, 1, 0);
            break;
        }
        if (!SendMessage(t_input, kZVElevatedMessageAnswer, 0, 0))
            break;

        if (!ReceiveMessage(t_output, t_message) || t_message.number != kZVElevatedMessageReady)
            break;
        std::string t_arguments, t_environment;
        for (char *const *t_arg = p_argv; *t_arg != nullptr; t_arg++)
            t_arguments.append(*t_arg).push_back('\0');
        for (char **t_entry = environ; *t_entry != nullptr; t_entry++)
            t_environment.append(*t_entry).push_back('\0');
        t_environment.push_back('\0');
        if (!SendBlock(t_input, t_arguments) || !SendBlock(t_input, t_environment))
            break;

        if (!ReceiveMessage(t_output, t_message) || t_message.number != kZVElevatedMessageReady ||
            t_message.first == 0)
            break;
        t_ok = true;
    } while (false);

    if (!t_ok)
    {
        int t_saved = errno;
        CloseIfOpen(t_input);
        CloseIfOpen(t_output);
        // With its pipes gone a worker still waiting ends by itself; one that misbehaves is ended.
        int t_status = 0;
        pid_t t_reaped;
        do
            t_reaped = waitpid(t_pid, &t_status, t_spoke ? WNOHANG : 0);
        while (t_reaped < 0 && errno == EINTR);
        if (t_reaped == 0)
        {
            kill(t_pid, SIGKILL);
            while (waitpid(t_pid, &t_status, 0) < 0 && errno == EINTR)
            {
            }
        }
        else if (!t_spoke && t_reaped == t_pid && ExitCodeOf(t_status) != 0)
            r_access_denied = true;
        ZVPosixSetErrno(r_access_denied ? EACCES : t_saved != 0 ? t_saved : EPIPE);
        return false;
    }
    r_input = t_input;
    r_output = t_output;
    r_pid = int32_t(t_pid);
    return true;
}

// ---- The worker.

int ZVElevatedWorkerMain(ZVStringRef p_argument_text)
{
    // "-elevated-slave" and exactly eight hexadecimal digits: the requester's thread.
    char t_text[32];
    if (p_argument_text == nullptr || ZVStringGetLength(p_argument_text) != 23)
        return kZVWorkerFailed;
    for (uint32_t i = 0; i < 23; i++)
    {
        unichar_t t_char = ZVStringGetCharAtIndex(p_argument_text, i);
        if (t_char > 127)
            return kZVWorkerFailed;
        t_text[i] = char(t_char);
    }
    t_text[23] = '\0';
    if (strncmp(t_text, "-elevated-slave", 15) != 0 || strspn(t_text + 15, "0123456789abcdefABCDEF") != 8)
        return kZVWorkerFailed;
    pid_t t_requester = ProcessOfThread(pid_t(strtoul(t_text + 15, nullptr, 16)));
    // Only a program that started this one can be its requester.
    if (t_requester <= 1 || !DescendsFrom(getppid(), t_requester))
        return kZVWorkerFailed;
    // A launcher that is ended takes the worker with it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);

    Message t_message;
    if (!SendMessage(1, kZVElevatedMessageReady, uint32_t(getpid()), 0) || !ReceiveMessage(0, t_message) ||
        t_message.number != kZVElevatedMessageAnswer || t_message.first == 1)
        return kZVWorkerFailed;

    // The process is to have this standard input and output.
    std::string t_arguments_block, t_environment_block;
    std::vector<std::string> t_arguments, t_environment;
    if (!SendMessage(1, kZVElevatedMessageReady, 0, 0) || !ReceiveBlock(0, t_arguments_block) ||
        !ReceiveBlock(0, t_environment_block) || !SplitBlock(t_arguments_block, t_arguments) ||
        !SplitBlock(t_environment_block, t_environment) || t_arguments.empty())
        return kZVWorkerFailed;
    // The environment ends at its empty string.
    for (size_t i = 0; i < t_environment.size(); i++)
        if (t_environment[i].empty())
        {
            t_environment.resize(i);
            break;
        }
    std::string t_program;
    if (!FindProgram(t_arguments[0], t_program))
        return kZVWorkerFailed;
    std::vector<char *> t_argv, t_envp;
    for (std::string &t_argument : t_arguments)
        t_argv.push_back(t_argument.data());
    t_argv.push_back(nullptr);
    for (std::string &t_entry : t_environment)
        t_envp.push_back(t_entry.data());
    t_envp.push_back(nullptr);

    // The process waits until the engine has its id, so that nothing it writes comes before that message.
    int t_go[2];
    if (pipe2(t_go, O_CLOEXEC) != 0)
        return kZVWorkerFailed;
    pid_t t_worker = getpid();
    pid_t t_child = fork();
    if (t_child < 0)
        return kZVWorkerFailed;
    if (t_child == 0)
    {
        close(t_go[1]);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        char t_byte;
        if (getppid() != t_worker || read(t_go[0], &t_byte, 1) != 1)
            _exit(127);
        dup2(1, 2);
        // Whatever else the requester or the launcher left open is not the process's to have.
        closefrom(3);
        signal(SIGPIPE, SIG_DFL);
        signal(SIGXFSZ, SIG_DFL);
        execve(t_program.c_str(), t_argv.data(), t_envp.data());
        _exit(127);
    }
    close(t_go[0]);
    s_worker_child = t_child;
    struct sigaction t_forward = {};
    t_forward.sa_handler = ForwardSignal;
    sigemptyset(&t_forward.sa_mask);
    for (int t_signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(t_signal, &t_forward, nullptr);

    bool t_told = SendMessage(1, kZVElevatedMessageReady, uint32_t(t_child), 0);
    if (!t_told || write(t_go[1], "g", 1) != 1)
        kill(t_child, SIGKILL);
    close(t_go[1]);
    // Only the process holds the pipes now: the engine sees their end when it ends.
    int t_null = open("/dev/null", O_RDWR);
    if (t_null >= 0)
    {
        dup2(t_null, 0);
        dup2(t_null, 1);
        close(t_null);
    }

    int t_status = 0;
    while (waitpid(t_child, &t_status, 0) < 0)
        if (errno != EINTR)
            return kZVWorkerFailed;
    return t_told ? ExitCodeOf(t_status) : kZVWorkerFailed;
}
