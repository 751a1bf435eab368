// The host-name check: alternative names win over the common name, and a wildcard is one whole leftmost
// label.
#include <gtest/gtest.h>

#include "engine/exec/tls_names.h"

namespace
{

// Checks which certificate names are accepted for a host, first one pattern at a time and then as
// a list with a common name to fall back on. Letter case and a final dot in the pattern make no
// difference, while an empty label or an empty name never matches, even against itself.
TEST(TlsNamesTest, WildcardsStandForOneWholeLeftmostLabel)
{
    struct Case
    {
        const char *pattern;
        const char *host;
        bool match;
    };
    const Case t_cases[] = {
        {"www.example.com", "www.example.com", true},
        {"WWW.Example.COM", "www.example.com", true},
        {"www.example.com.", "www.example.com", true},
        {"*.example.com", "www.example.com", true},
        {"*.example.com", "example.com", false},
        {"*.example.com", "a.b.example.com", false},
        {"w*.example.com", "www.example.com", false},
        {"*w.example.com", "www.example.com", false},
        {"www.*.com", "www.example.com", false},
        {"*.com", "example.com", false},
        {"*", "localhost", false},
        {"", "localhost", false},
        {"example.com", "", false},
        {"a..b", "a..b", false},
    };
    for (const Case &t_case : t_cases)
        EXPECT_EQ(ZVSecurityMatchHostName(t_case.pattern, t_case.host), t_case.match)
            << t_case.pattern << " against " << t_case.host;
}

TEST(TlsNamesTest, AlternativeNamesHideTheCommonName)
{
    const std::string t_common = "localhost";
    EXPECT_FALSE(ZVSecurityCheckHostNames({"other.example"}, &t_common, "localhost"));
    // One matching entry is enough, wherever it stands in the list.
    EXPECT_TRUE(ZVSecurityCheckHostNames({"other.example", "localhost"}, &t_common, "localhost"));
    EXPECT_TRUE(ZVSecurityCheckHostNames({}, &t_common, "localhost"));
    // With no names and a null common name there is nothing to match, so the host is refused.
    EXPECT_FALSE(ZVSecurityCheckHostNames({}, nullptr, "localhost"));
}

} // namespace
