// The host-name check of a TLS client, as TLS clients do it: the names come from the certificate's subject
// alternative names when it has any (its common name is then not looked at), and a wildcard counts only as
// the whole leftmost label, standing for exactly one label of the host.
#pragma once

#include <string>
#include <vector>

// Labels compare without regard to ASCII case; a trailing dot on either side is ignored.
bool ZVSecurityMatchHostName(const std::string &p_pattern, const std::string &p_host);
// p_common_name is used only when p_dns_names is empty (null when the certificate has none).
bool ZVSecurityCheckHostNames(const std::vector<std::string> &p_dns_names, const std::string *p_common_name,
                              const std::string &p_host);
