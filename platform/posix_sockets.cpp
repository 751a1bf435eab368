#include "platform/posix_sockets.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

namespace
{

sockaddr_in ToSystem(const ZVSocketAddress &p_address)
{
    sockaddr_in t_in{};
    t_in.sin_family = AF_INET;
    t_in.sin_port = htons(p_address.port);
    t_in.sin_addr.s_addr = htonl(p_address.address);
    return t_in;
}

ZVSocketAddress FromSystem(const sockaddr_in &p_in)
{
    return ZVSocketAddress{ntohl(p_in.sin_addr.s_addr), ntohs(p_in.sin_port)};
}

bool MakeNonBlocking(int p_fd)
{
    int t_flags = fcntl(p_fd, F_GETFL, 0);
    return t_flags >= 0 && fcntl(p_fd, F_SETFL, t_flags | O_NONBLOCK) == 0 &&
           fcntl(p_fd, F_SETFD, FD_CLOEXEC) == 0;
}

} // namespace

bool ZVSocketCreateStream(int &r_fd)
{
    r_fd = socket(AF_INET, SOCK_STREAM, 0);
    if (r_fd < 0)
        return false;
    int t_one = 1;
    // Request-reply traffic must not wait for the peer's delayed acknowledgement.
    setsockopt(r_fd, IPPROTO_TCP, TCP_NODELAY, &t_one, sizeof(t_one));
    if (!MakeNonBlocking(r_fd))
    {
        close(r_fd);
        r_fd = -1;
        return false;
    }
    return true;
}

bool ZVSocketListenOn(uint32_t p_address, uint16_t p_port, int &r_fd, uint16_t &r_port, int &r_error)
{
    r_error = 0;
    r_port = 0;
    if (!ZVSocketCreateStream(r_fd))
    {
        r_error = errno;
        return false;
    }
    int t_one = 1;
    setsockopt(r_fd, SOL_SOCKET, SO_REUSEADDR, &t_one, sizeof(t_one));
    sockaddr_in t_in = ToSystem(ZVSocketAddress{p_address, p_port});
    sockaddr_in t_bound{};
    socklen_t t_length = sizeof(t_bound);
    if (bind(r_fd, reinterpret_cast<sockaddr *>(&t_in), sizeof(t_in)) != 0 || listen(r_fd, SOMAXCONN) != 0 ||
        getsockname(r_fd, reinterpret_cast<sockaddr *>(&t_bound), &t_length) != 0)
    {
        r_error = errno;
        close(r_fd);
        r_fd = -1;
        return false;
    }
    r_port = ntohs(t_bound.sin_port);
    return true;
}

bool ZVSocketConnectTo(int p_fd, const ZVSocketAddress &p_to, bool &r_in_progress, int &r_error)
{
    sockaddr_in t_in = ToSystem(p_to);
    r_error = 0;
    r_in_progress = false;
    if (connect(p_fd, reinterpret_cast<sockaddr *>(&t_in), sizeof(t_in)) == 0)
        return true;
    if (errno == EINPROGRESS || errno == EINTR)
    {
        r_in_progress = true;
        return true;
    }
    r_error = errno;
    return false;
}

bool ZVSocketBindTo(int p_fd, const ZVSocketAddress &p_at, int &r_error)
{
    int t_one = 1;
    setsockopt(p_fd, SOL_SOCKET, SO_REUSEADDR, &t_one, sizeof(t_one));
    sockaddr_in t_in = ToSystem(p_at);
    r_error = bind(p_fd, reinterpret_cast<sockaddr *>(&t_in), sizeof(t_in)) == 0 ? 0 : errno;
    return r_error == 0;
}

int ZVSocketPendingError(int p_fd)
{
    int t_error = 0;
    socklen_t t_length = sizeof(t_error);
    if (getsockopt(p_fd, SOL_SOCKET, SO_ERROR, &t_error, &t_length) != 0)
        return errno;
    return t_error;
}

namespace
{
uint64_t s_accept_attempts = 0;
}

uint64_t ZVSocketAcceptAttempts()
{
    return s_accept_attempts;
}

bool ZVSocketAcceptFrom(int p_listener, int &r_fd, ZVSocketAddress &r_peer, bool &r_exhausted, int &r_error)
{
    sockaddr_in t_in{};
    socklen_t t_length = sizeof(t_in);
    r_exhausted = false;
    r_error = 0;
    do
    {
        s_accept_attempts++;
        r_fd = accept(p_listener, reinterpret_cast<sockaddr *>(&t_in), &t_length);
    } while (r_fd < 0 && errno == EINTR);
    if (r_fd < 0)
    {
        r_error = errno;
        r_exhausted = errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM;
        return false;
    }
    int t_one = 1;
    setsockopt(r_fd, IPPROTO_TCP, TCP_NODELAY, &t_one, sizeof(t_one));
    if (!MakeNonBlocking(r_fd))
    {
        close(r_fd);
        r_fd = -1;
        return false;
    }
    r_peer = FromSystem(t_in);
    return true;
}

long ZVSocketReceive(int p_fd, void *r_buffer, size_t p_size, bool &r_would_block, int &r_error)
{
    r_would_block = false;
    r_error = 0;
    ssize_t t_count;
    do
        t_count = recv(p_fd, r_buffer, p_size, 0);
    while (t_count < 0 && errno == EINTR);
    if (t_count >= 0)
        return long(t_count);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOTCONN)
    {
        r_would_block = true;
        return 0;
    }
    r_error = errno;
    return -1;
}

long ZVSocketSend(int p_fd, const void *p_bytes, size_t p_size, bool &r_would_block, int &r_error)
{
    r_would_block = false;
    r_error = 0;
    ssize_t t_count;
    // A peer that went away must be an error of this write, not a signal that ends the program.
    do
        t_count = send(p_fd, p_bytes, p_size, MSG_NOSIGNAL);
    while (t_count < 0 && errno == EINTR);
    if (t_count >= 0)
        return long(t_count);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOTCONN)
    {
        r_would_block = true;
        return 0;
    }
    r_error = errno;
    return -1;
}

bool ZVSocketCreateDatagram(bool p_broadcast, int &r_fd)
{
    r_fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (r_fd < 0)
        return false;
    int t_flag = p_broadcast ? 1 : 0;
    setsockopt(r_fd, SOL_SOCKET, SO_BROADCAST, &t_flag, sizeof(t_flag));
    if (!MakeNonBlocking(r_fd))
    {
        close(r_fd);
        r_fd = -1;
        return false;
    }
    return true;
}

bool ZVSocketBindDatagram(uint32_t p_address, uint16_t p_port, int &r_fd, uint16_t &r_port, int &r_error)
{
    r_error = 0;
    if (!ZVSocketCreateDatagram(false, r_fd))
    {
        r_error = errno;
        return false;
    }
    int t_one = 1;
    setsockopt(r_fd, SOL_SOCKET, SO_REUSEADDR, &t_one, sizeof(t_one));
    sockaddr_in t_in = ToSystem(ZVSocketAddress{p_address, p_port});
    sockaddr_in t_bound{};
    socklen_t t_length = sizeof(t_bound);
    if (bind(r_fd, reinterpret_cast<sockaddr *>(&t_in), sizeof(t_in)) != 0 ||
        getsockname(r_fd, reinterpret_cast<sockaddr *>(&t_bound), &t_length) != 0)
    {
        r_error = errno;
        close(r_fd);
        r_fd = -1;
        return false;
    }
    r_port = ntohs(t_bound.sin_port);
    return true;
}

long ZVSocketReceiveFrom(int p_fd, void *r_buffer, size_t p_size, ZVSocketAddress &r_from, bool &r_would_block,
                         int &r_error)
{
    r_would_block = false;
    r_error = 0;
    sockaddr_in t_in{};
    socklen_t t_length = sizeof(t_in);
    ssize_t t_count;
    do
        t_count = recvfrom(p_fd, r_buffer, p_size, 0, reinterpret_cast<sockaddr *>(&t_in), &t_length);
    while (t_count < 0 && errno == EINTR);
    if (t_count >= 0)
    {
        r_from = FromSystem(t_in);
        return long(t_count);
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK)
    {
        r_would_block = true;
        return 0;
    }
    r_error = errno;
    return -1;
}

bool ZVSocketSendTo(int p_fd, const void *p_bytes, size_t p_size, const ZVSocketAddress *p_to, int &r_error)
{
    sockaddr_in t_in{};
    if (p_to != nullptr)
        t_in = ToSystem(*p_to);
    ssize_t t_count;
    do
        t_count = p_to != nullptr ? sendto(p_fd, p_bytes, p_size, MSG_NOSIGNAL, reinterpret_cast<sockaddr *>(&t_in),
                                           sizeof(t_in))
                                  : send(p_fd, p_bytes, p_size, MSG_NOSIGNAL);
    while (t_count < 0 && errno == EINTR);
    r_error = t_count < 0 ? errno : 0;
    return t_count == ssize_t(p_size);
}

void ZVSocketCloseDescriptor(int p_fd)
{
    if (p_fd >= 0)
        close(p_fd);
}

bool ZVSocketGetLocal(int p_fd, ZVSocketAddress &r_address)
{
    sockaddr_in t_in{};
    socklen_t t_length = sizeof(t_in);
    if (getsockname(p_fd, reinterpret_cast<sockaddr *>(&t_in), &t_length) != 0)
        return false;
    r_address = FromSystem(t_in);
    return true;
}

bool ZVSocketGetPeer(int p_fd, ZVSocketAddress &r_address)
{
    sockaddr_in t_in{};
    socklen_t t_length = sizeof(t_in);
    if (getpeername(p_fd, reinterpret_cast<sockaddr *>(&t_in), &t_length) != 0)
        return false;
    r_address = FromSystem(t_in);
    return true;
}

void ZVSocketFormatAddress(uint32_t p_address, char *r_text)
{
    snprintf(r_text, 16, "%u.%u.%u.%u", (p_address >> 24) & 255, (p_address >> 16) & 255, (p_address >> 8) & 255,
             p_address & 255);
}

bool ZVSocketListAdapterAddresses(char *r_text, size_t p_size)
{
    if (p_size == 0)
        return false;
    r_text[0] = '\0';
    ifaddrs *t_list = nullptr;
    if (getifaddrs(&t_list) != 0)
        return false;
    size_t t_used = 0;
    for (ifaddrs *t_entry = t_list; t_entry != nullptr; t_entry = t_entry->ifa_next)
    {
        if (t_entry->ifa_addr == nullptr || t_entry->ifa_addr->sa_family != AF_INET ||
            (t_entry->ifa_flags & IFF_UP) == 0)
            continue;
        char t_dotted[16];
        ZVSocketFormatAddress(ntohl(reinterpret_cast<sockaddr_in *>(t_entry->ifa_addr)->sin_addr.s_addr), t_dotted);
        int t_wrote = snprintf(r_text + t_used, p_size - t_used, "%s%s", t_used == 0 ? "" : "\n", t_dotted);
        if (t_wrote < 0 || size_t(t_wrote) >= p_size - t_used)
            break;
        t_used += size_t(t_wrote);
    }
    freeifaddrs(t_list);
    return true;
}

bool ZVSocketFindExternalAddress(uint32_t &r_address)
{
    ifaddrs *t_list = nullptr;
    if (getifaddrs(&t_list) != 0)
        return false;
    bool t_found = false;
    for (ifaddrs *t_entry = t_list; t_entry != nullptr && !t_found; t_entry = t_entry->ifa_next)
    {
        if (t_entry->ifa_addr == nullptr || t_entry->ifa_addr->sa_family != AF_INET ||
            (t_entry->ifa_flags & IFF_UP) == 0 || (t_entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        r_address = ntohl(reinterpret_cast<sockaddr_in *>(t_entry->ifa_addr)->sin_addr.s_addr);
        t_found = true;
    }
    freeifaddrs(t_list);
    return t_found;
}
