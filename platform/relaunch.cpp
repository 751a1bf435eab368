// Single-instance relaunch over an advisory file lock and a Unix socket.
#include "platform/relaunch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/notify.h"

namespace
{

constexpr const char *kZVRelaunchSubfolder = "._QuorVane_.";
// What the listener allows a connection for each of its reads: a start that stalls is dropped.
constexpr int kZVRelaunchReadTimeoutMs = 1000;
// The most argument bytes a forward may carry.
constexpr uint32_t kZVRelaunchMaxLength = 1u << 20;

struct Registration
{
    int lock_fd = -1;
    int listen_fd = -1;
    std::string socket_path;
    ZVRelaunchReceiver receiver = nullptr;
    std::atomic<bool> stopping{false};
    std::thread listener;
};

Registration *s_registration = nullptr;

// 64-bit FNV-1a, seeded: two seeds give the 128 bits of an identity.
uint64_t Hash(uint64_t p_seed, const void *p_bytes, size_t p_length)
{
    const unsigned char *t_bytes = static_cast<const unsigned char *>(p_bytes);
    uint64_t t_hash = p_seed;
    for (size_t i = 0; i < p_length; i++)
    {
        t_hash ^= t_bytes[i];
        t_hash *= 1099511628211ull;
    }
    return t_hash;
}

// The executable (its device and inode, so that a copy elsewhere is another identity; its path when it
// cannot be asked) and the project name, as 32 hexadecimal digits.
bool MakeIdentity(const char *p_name, uint32_t p_name_length, char r_identity[33])
{
    std::string t_key;
    struct stat t_info;
    if (stat("/proc/self/exe", &t_info) == 0)
    {
        t_key.append(reinterpret_cast<const char *>(&t_info.st_dev), sizeof(t_info.st_dev));
        t_key.append(reinterpret_cast<const char *>(&t_info.st_ino), sizeof(t_info.st_ino));
    }
    else
    {
        char t_path[4096];
        ssize_t t_length = readlink("/proc/self/exe", t_path, sizeof(t_path));
        if (t_length <= 0 || size_t(t_length) >= sizeof(t_path))
            return false;
        t_key.append(t_path, size_t(t_length));
    }
    // The name's length first, so that no executable key and name run into another pair's.
    t_key.append(reinterpret_cast<const char *>(&p_name_length), sizeof(p_name_length));
    t_key.append(p_name, p_name_length);
    uint64_t t_first = Hash(14695981039346656037ull, t_key.data(), t_key.size());
    uint64_t t_second = Hash(0x9e3779b97f4a7c15ull, t_key.data(), t_key.size());
    snprintf(r_identity, 33, "%016llx%016llx", (unsigned long long)t_first, (unsigned long long)t_second);
    return true;
}

// Creates the folder when missing; an existing one must be a folder of this user that nobody else may
// write to, since the sockets in it are trusted with command lines.
bool EnsurePrivateFolder(const std::string &p_path)
{
    if (mkdir(p_path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat t_info;
    if (lstat(p_path.c_str(), &t_info) != 0 || !S_ISDIR(t_info.st_mode) || t_info.st_uid != getuid() ||
        (t_info.st_mode & 022) != 0)
        return false;
    return true;
}

// Full reads and writes within the time left; false on an error, the end of the stream or the time-out.
bool WaitFor(int p_fd, short p_events, int p_timeout_ms)
{
    pollfd t_set{p_fd, p_events, 0};
    for (;;)
    {
        int t_ready = poll(&t_set, 1, p_timeout_ms);
        if (t_ready < 0 && errno == EINTR)
            continue;
        return t_ready > 0 && (t_set.revents & (p_events | POLLHUP | POLLERR)) != 0;
    }
}

bool ReadAll(int p_fd, void *r_bytes, size_t p_length, int p_timeout_ms)
{
    char *t_at = static_cast<char *>(r_bytes);
    while (p_length > 0)
    {
        if (!WaitFor(p_fd, POLLIN, p_timeout_ms))
            return false;
        ssize_t t_read = recv(p_fd, t_at, p_length, 0);
        if (t_read < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (t_read <= 0)
            return false;
        t_at += t_read;
        p_length -= size_t(t_read);
    }
    return true;
}

bool WriteAll(int p_fd, const void *p_bytes, size_t p_length, int p_timeout_ms)
{
    const char *t_at = static_cast<const char *>(p_bytes);
    while (p_length > 0)
    {
        if (!WaitFor(p_fd, POLLOUT, p_timeout_ms))
            return false;
        ssize_t t_written = send(p_fd, t_at, p_length, MSG_NOSIGNAL);
        if (t_written < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (t_written <= 0)
            return false;
        t_at += t_written;
        p_length -= size_t(t_written);
    }
    return true;
}

bool MakeAddress(const std::string &p_path, sockaddr_un &r_address)
{
    memset(&r_address, 0, sizeof(r_address));
    r_address.sun_family = AF_UNIX;
    if (p_path.size() >= sizeof(r_address.sun_path))
        return false;
    memcpy(r_address.sun_path, p_path.c_str(), p_path.size() + 1);
    return true;
}

// One forwarded start, handed to the main thread with its connection, which the main thread answers and
// closes: the listener never waits for the main thread, so stopping it can never wait on itself.
struct Request
{
    int connection;
    ZVRelaunchReceiver receiver;
    std::string arguments;
    uint32_t count;
};

void RunRequest(void *p_context, bool p_cancelled)
{
    Request *t_request = static_cast<Request *>(p_context);
    // Shut-down cancels a request: the forwarding start sees the connection end unanswered and runs.
    if (!p_cancelled)
    {
        uint8_t t_answer =
            t_request->receiver(t_request->arguments.data(), uint32_t(t_request->arguments.size()), t_request->count);
        WriteAll(t_request->connection, &t_answer, 1, kZVRelaunchReadTimeoutMs);
    }
    close(t_request->connection);
    delete t_request;
}

// A connection's message: its length, then the arguments, each ending in a NUL. Answers whether the
// connection went to the main thread (else the caller closes it).
bool Serve(Registration *p_registration, int p_connection)
{
    uint8_t t_header[4];
    if (!ReadAll(p_connection, t_header, sizeof(t_header), kZVRelaunchReadTimeoutMs))
        return false;
    uint32_t t_length = uint32_t(t_header[0]) | uint32_t(t_header[1]) << 8 | uint32_t(t_header[2]) << 16 |
                        uint32_t(t_header[3]) << 24;
    if (t_length > kZVRelaunchMaxLength)
        return false;
    Request *t_request = new Request{p_connection, p_registration->receiver, std::string(t_length, '\0'), 0};
    bool t_queued = t_length == 0 || ReadAll(p_connection, t_request->arguments.data(), t_length,
                                             kZVRelaunchReadTimeoutMs);
    // Every argument ends in a NUL: a message that does not is refused rather than read past its end.
    t_queued = t_queued && (t_length == 0 || t_request->arguments.back() == '\0');
    for (char t_char : t_request->arguments)
        if (t_char == '\0')
            t_request->count += 1;
    // The main thread runs the receiver at its next safe point.
    t_queued = t_queued && ZVNotifyPush(reinterpret_cast<void (*)()>(RunRequest), t_request, false, true, true);
    if (!t_queued)
        delete t_request;
    return t_queued;
}

void Listen(Registration *p_registration)
{
    int t_fd = p_registration->listen_fd;
    while (!p_registration->stopping.load())
    {
        pollfd t_set{t_fd, POLLIN, 0};
        int t_ready = poll(&t_set, 1, -1);
        if (t_ready < 0 && errno == EINTR)
            continue;
        if (t_ready <= 0 || p_registration->stopping.load())
            break;
        int t_connection = accept4(t_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (t_connection < 0)
        {
            if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED)
                continue;
            break;
        }
        if (!Serve(p_registration, t_connection))
            close(t_connection);
    }
}

// The check of a start that found the lock taken: the running instance's answer, or false when it
// cannot be reached in time.
bool Forward(const std::string &p_socket_path, const char *p_arguments, uint32_t p_length, int p_timeout_ms)
{
    sockaddr_un t_address;
    if (!MakeAddress(p_socket_path, t_address))
        return false;
    int t_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (t_fd < 0)
        return false;
    bool t_taken = false;
    int t_connected = connect(t_fd, reinterpret_cast<sockaddr *>(&t_address), sizeof(t_address));
    if (t_connected != 0 && (errno == EINPROGRESS || errno == EAGAIN))
    {
        int t_error = 0;
        socklen_t t_size = sizeof(t_error);
        if (WaitFor(t_fd, POLLOUT, p_timeout_ms) && getsockopt(t_fd, SOL_SOCKET, SO_ERROR, &t_error, &t_size) == 0 &&
            t_error == 0)
            t_connected = 0;
    }
    if (t_connected == 0)
    {
        uint8_t t_header[4] = {uint8_t(p_length), uint8_t(p_length >> 8), uint8_t(p_length >> 16),
                               uint8_t(p_length >> 24)};
        uint8_t t_answer = 0;
        t_taken = WriteAll(t_fd, t_header, sizeof(t_header), p_timeout_ms) &&
                  WriteAll(t_fd, p_arguments, p_length, p_timeout_ms) &&
                  ReadAll(t_fd, &t_answer, 1, p_timeout_ms) && t_answer != 0;
    }
    close(t_fd);
    return t_taken;
}

// Binds and listens at the path (a socket left by an instance that is gone is replaced: the lock proves
// it gone) and starts the listener.
bool Register(int p_lock_fd, const std::string &p_socket_path, ZVRelaunchReceiver p_receiver)
{
    sockaddr_un t_address;
    if (!MakeAddress(p_socket_path, t_address))
        return false;
    int t_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (t_fd < 0)
        return false;
    unlink(p_socket_path.c_str());
    if (bind(t_fd, reinterpret_cast<sockaddr *>(&t_address), sizeof(t_address)) != 0 || listen(t_fd, 8) != 0)
    {
        close(t_fd);
        return false;
    }
    Registration *t_registration = new Registration;
    t_registration->lock_fd = p_lock_fd;
    t_registration->listen_fd = t_fd;
    t_registration->socket_path = p_socket_path;
    t_registration->receiver = p_receiver;
    s_registration = t_registration;
    t_registration->listener = std::thread(Listen, t_registration);
    atexit(ZVRelaunchUnregister);
    return true;
}

} // namespace

bool ZVRelaunchGetFolder(char *&r_folder)
{
    r_folder = nullptr;
    std::string t_base;
    const char *t_runtime = getenv("XDG_RUNTIME_DIR");
    if (t_runtime != nullptr && t_runtime[0] == '/')
        t_base = t_runtime;
    else
    {
        const char *t_temporary = getenv("TMPDIR");
        t_base = std::string(t_temporary != nullptr && t_temporary[0] == '/' ? t_temporary : "/tmp") +
                 "/quorvane-" + std::to_string(getuid());
        if (!EnsurePrivateFolder(t_base))
            return false;
    }
    std::string t_folder = t_base + "/" + kZVRelaunchSubfolder;
    if (!EnsurePrivateFolder(t_folder))
        return false;
    r_folder = strdup(t_folder.c_str());
    return r_folder != nullptr;
}

bool ZVRelaunchForward(const char *p_name, uint32_t p_name_length, const char *p_arguments, uint32_t p_length,
                       uint32_t p_count, uint32_t p_timeout_ms, ZVRelaunchReceiver p_receiver, bool &r_forwarded)
{
    (void)p_count;
    r_forwarded = false;
    if (s_registration != nullptr || p_length > kZVRelaunchMaxLength)
        return false;
    char *t_folder_text = nullptr;
    char t_identity[33];
    if (!MakeIdentity(p_name, p_name_length, t_identity) || !ZVRelaunchGetFolder(t_folder_text))
        return false;
    std::string t_folder = t_folder_text;
    free(t_folder_text);
    std::string t_stem = t_folder + "/._" + t_identity;
    std::string t_socket_path = t_stem + ".sock";
    if (t_socket_path.size() >= sizeof(sockaddr_un::sun_path))
        return false;

    int t_lock_fd = open((t_stem + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (t_lock_fd < 0)
        return false;
    if (flock(t_lock_fd, LOCK_EX | LOCK_NB) == 0)
    {
        // The first of this identity: it holds the lock for its life and listens for later starts.
        if (!Register(t_lock_fd, t_socket_path, p_receiver))
        {
            close(t_lock_fd);
            return false;
        }
        return true;
    }
    close(t_lock_fd);
    // Another instance holds the lock. When it cannot be reached or does not take the arguments, this one
    // runs beside it, unregistered: the lock stays the running one's.
    r_forwarded = Forward(t_socket_path, p_arguments, p_length, int(p_timeout_ms));
    return true;
}

bool ZVRelaunchIsRegistered()
{
    return s_registration != nullptr;
}

void ZVRelaunchUnregister()
{
    Registration *t_registration = s_registration;
    if (t_registration == nullptr)
        return;
    s_registration = nullptr;
    unlink(t_registration->socket_path.c_str());
    // Shutting the socket down wakes the listener; the lock is released with its descriptor.
    t_registration->stopping.store(true);
    shutdown(t_registration->listen_fd, SHUT_RDWR);
    if (t_registration->listener.joinable())
        t_registration->listener.join();
    close(t_registration->listen_fd);
    close(t_registration->lock_fd);
    delete t_registration;
}
