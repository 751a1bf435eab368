/*
 * Decides whether a certificate's names cover a host. ZVSecurityCheckHostNames picks which names
 * count, and ZVSecurityMatchHostName cuts a name and the host into labels and compares them pair
 * by pair.
 */
#include "engine/exec/tls_names.h"

#include <cctype>

namespace
{

// Empty labels are kept so that the matcher can refuse them: "a..b" gives "a", "" and "b". One
// trailing dot is dropped, so "example.com." gives two labels.
std::vector<std::string> Labels(std::string p_name)
{
    if (!p_name.empty() && p_name.back() == '.')
        p_name.pop_back();
    std::vector<std::string> t_labels;
    size_t t_start = 0;
    for (;;)
    {
        size_t t_dot = p_name.find('.', t_start);
        t_labels.push_back(p_name.substr(t_start, t_dot == std::string::npos ? std::string::npos : t_dot - t_start));
        if (t_dot == std::string::npos)
            break;
        t_start = t_dot + 1;
    }
    return t_labels;
}

bool SameLabel(const std::string &p_left, const std::string &p_right)
{
    if (p_left.size() != p_right.size())
        return false;
    // tolower is undefined for negative values, hence the casts for bytes above 127.
    for (size_t i = 0; i < p_left.size(); i++)
        if (tolower(static_cast<unsigned char>(p_left[i])) != tolower(static_cast<unsigned char>(p_right[i])))
            return false;
    return true;
}

} // namespace

bool ZVSecurityMatchHostName(const std::string &p_pattern, const std::string &p_host)
{
    if (p_pattern.empty() || p_host.empty() || p_pattern.find('\0') != std::string::npos)
        return false;
    std::vector<std::string> t_pattern = Labels(p_pattern), t_host = Labels(p_host);
    if (t_pattern.size() != t_host.size())
        return false;
    for (size_t i = 0; i < t_pattern.size(); i++)
    {
        const std::string &t_label = t_pattern[i];
        if (t_label.empty() || t_host[i].empty())
            return false;
        // A wildcard stands for one whole label, and only the first, and never in a name of two labels or
        // fewer (that would match a whole registered domain).
        if (t_label == "*" && i == 0 && t_pattern.size() > 2)
            continue;
        // Any star that reaches this line is refused: a partial one such as "w*", one in a later
        // label, or the one in "*.com".
        if (t_label.find('*') != std::string::npos || !SameLabel(t_label, t_host[i]))
            return false;
    }
    return true;
}

bool ZVSecurityCheckHostNames(const std::vector<std::string> &p_dns_names, const std::string *p_common_name,
                              const std::string &p_host)
{
    if (!p_dns_names.empty())
    {
        for (const std::string &t_name : p_dns_names)
            if (ZVSecurityMatchHostName(t_name, p_host))
                return true;
        // No match among these names is final; the common name is not tried.
        return false;
    }
    return p_common_name != nullptr && ZVSecurityMatchHostName(*p_common_name, p_host);
}
