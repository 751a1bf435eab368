/*
 * Converts between a text/uri-list and plain paths separated by newlines. Reading drops each line
 * that does not give a usable path, while writing escapes the paths byte by byte.
 */
#include "engine/exec/uri_list.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace
{

int HexValue(char p_char)
{
    return p_char >= '0' && p_char <= '9'   ? p_char - '0'
           : p_char >= 'a' && p_char <= 'f' ? p_char - 'a' + 10
           : p_char >= 'A' && p_char <= 'F' ? p_char - 'A' + 10
                                            : -1;
}

// The path of one file URI; false for anything else. Not the script's form decoding (ZVFiltersUrlDecode):
// in a URI "+" is a plus, not a space, and a broken escape makes the whole path unusable.
bool PathOfURI(const std::string &p_line, std::string &r_path)
{
    if (p_line.empty() || p_line[0] == '#' || p_line.compare(0, 7, "file://") != 0)
        return false;
    size_t t_start = p_line.find('/', 7);
    if (t_start == std::string::npos)
        return false;
    r_path.clear();
    for (size_t i = t_start; i < p_line.size(); i++)
    {
        char t_char = p_line[i];
        if (t_char == '%')
        {
            // Both digits must lie inside the line; an escape cut short gives -1 and the URI is
            // refused. "%41" gives 4 * 16 + 1 = 65, the letter A.
            int t_high = i + 2 < p_line.size() ? HexValue(p_line[i + 1]) : -1;
            int t_low = i + 2 < p_line.size() ? HexValue(p_line[i + 2]) : -1;
            if (t_high < 0 || t_low < 0)
                return false;
            t_char = char(t_high * 16 + t_low);
            i += 2;
        }
        // Tested after decoding, so that "%0A" cannot put a line break into the newline-separated
        // result. The unsigned cast lets UTF-8 bytes above 127 through.
        if ((unsigned char)t_char < 32)
            return false;
        r_path += t_char;
    }
    return !r_path.empty();
}

} // namespace

std::string ZVPathsOfURIList(const std::string &p_list)
{
    std::string t_paths, t_path;
    size_t t_start = 0;
    while (t_start < p_list.size())
    {
        // Either character ends a line, so CR LF leaves an empty line in between, which PathOfURI
        // refuses.
        size_t t_end = p_list.find_first_of("\r\n", t_start);
        if (t_end == std::string::npos)
            t_end = p_list.size();
        if (PathOfURI(p_list.substr(t_start, t_end - t_start), t_path))
            t_paths += (t_paths.empty() ? "" : "\n") + t_path;
        t_start = t_end + 1;
    }
    return t_paths;
}

std::string ZVURIListOfPaths(const std::string &p_paths)
{
    std::string t_uris;
    size_t t_start = 0;
    while (t_start < p_paths.size())
    {
        size_t t_end = p_paths.find('\n', t_start);
        if (t_end == std::string::npos)
            t_end = p_paths.size();
        std::string t_path = p_paths.substr(t_start, t_end - t_start);
        t_start = t_end + 1;
        if (t_path.empty())
            continue;
        t_uris += "file://";
        for (unsigned char t_char : t_path)
        {
            if (isalnum(t_char) || strchr("/-_.~", t_char) != nullptr)
                t_uris += char(t_char);
            else
            {
                // Room for the percent sign, two digits and the terminating zero.
                char t_escape[4];
                snprintf(t_escape, sizeof t_escape, "%%%02X", t_char);
                t_uris += t_escape;
            }
        }
        t_uris += "\r\n";
    }
    return t_uris;
}
