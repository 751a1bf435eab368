// What arrives from the network or from a peer's files: "host:port" socket names, cipher text with or
// without its "Salted__" header, PEM key text, and the certificate names a host is checked against. The
// first byte chooses the reader; none may crash, read out of bounds or leak.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/exec/ciphers.h"
#include "engine/exec/network_names.h"
#include "engine/exec/tls_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size)
{
    if (p_size == 0)
        return 0;
    std::string t_input(reinterpret_cast<const char *>(p_data + 1), p_size - 1);
    switch (p_data[0] % 4)
    {
    case 0:
    {
        std::string t_host;
        bool t_has_port;
        uint16_t t_port;
        const char *t_error;
        ZVNetworkParseHostPort(t_input, t_host, t_has_port, t_port, t_error);
        break;
    }
    case 1:
    {
        ZVCipherRequest t_request{false, true, "aes-128-cbc", "password", "", "", 0};
        std::string t_output;
        ZVSecurityCipher(t_request, t_input, t_output);
        break;
    }
    case 2:
    {
        std::string t_output, t_error;
        ZVSecurityRsa(true, (p_data[0] & 4) != 0, "abc", t_input, "", t_output, t_error);
        break;
    }
    case 3:
    {
        // Pattern and host split at the first newline; further lines are more alternative names.
        std::vector<std::string> t_names;
        size_t t_start = 0;
        while (t_start <= t_input.size())
        {
            size_t t_end = t_input.find('\n', t_start);
            t_names.push_back(t_input.substr(t_start, t_end == std::string::npos ? std::string::npos : t_end - t_start));
            if (t_end == std::string::npos)
                break;
            t_start = t_end + 1;
        }
        std::string t_host = t_names.back();
        t_names.pop_back();
        std::string t_common = t_names.empty() ? std::string() : t_names.front();
        ZVSecurityCheckHostNames(t_names, &t_common, t_host);
        std::vector<std::string> t_none;
        ZVSecurityCheckHostNames(t_none, &t_common, t_host);
        break;
    }
    }
    return 0;
}
