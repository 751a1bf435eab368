// What the tests that talk to local peers (openssl, python) share: a free loopback port and a quiet
// shell command run in a folder of the test's own.
#pragma once

#include <arpa/inet.h>
#include <cstdint>
#include <cstdlib>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace local_peers
{

// A port nobody listens on at the moment of asking (0 if none could be had).
inline uint16_t FreePort()
{
    int t_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in t_in{};
    t_in.sin_family = AF_INET;
    t_in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t t_length = sizeof(t_in);
    uint16_t t_port = 0;
    if (bind(t_fd, reinterpret_cast<sockaddr *>(&t_in), sizeof(t_in)) == 0 &&
        getsockname(t_fd, reinterpret_cast<sockaddr *>(&t_in), &t_length) == 0)
        t_port = ntohs(t_in.sin_port);
    close(t_fd);
    return t_port;
}

// The command's exit status, run by the shell in p_dir with its output discarded.
inline int Shell(const std::string &p_dir, const std::string &p_command)
{
    return system(("cd '" + p_dir + "' && (" + p_command + ") >/dev/null 2>&1").c_str());
}

} // namespace local_peers
