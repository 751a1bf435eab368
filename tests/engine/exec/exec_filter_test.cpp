// The native wildcard matcher of filter.
#include <gtest/gtest.h>

#include <string>

#include "engine/exec/exec_filter.h"

namespace
{

bool Match(const char *p_pattern, const char *p_text, bool p_caseless = false)
{
    // Each char widens to one UTF-16 unit, which fits the plain ASCII used in the table.
    std::u16string t_pattern(p_pattern, p_pattern + std::char_traits<char>::length(p_pattern));
    std::u16string t_text(p_text, p_text + std::char_traits<char>::length(p_text));
    // Lengths are passed explicitly, so the empty text in the table is a real case with length 0.
    return ZVU_wildcard_match(t_pattern.data(), uint32_t(t_pattern.size()), t_text.data(), uint32_t(t_text.size()),
                              p_caseless);
}

TEST(WildcardMatchTest, PatternsConsumeTheWholeText)
{
    struct Case
    {
        const char *pattern;
        const char *text;
        bool caseless;
        bool match;
    };
    // A match has to reach the end of the text: "*an*a" takes "bandana" but fails on the final s
    // of "bandanas". A ] straight after the opening bracket is a member of the set, and a bracket
    // that is never closed, as in "[ab", stands for itself.
    const Case kCases[] = {
        {"a*", "apple", false, true},          {"a*", "Apple", false, false},
        {"a*", "Apple", true, true},           {"*", "", false, true},
        {"**b", "ab", false, true},            {"a?c", "abc", false, true},
        {"a?c", "ac", false, false},           {"[abc]x", "bx", false, true},
        {"[a-c]x", "dx", false, false},        {"[!a]*", "banana", false, true},
        {"[!a]*", "apple", false, false},      {"[]]", "]", false, true},
        {"*an*a", "bandana", false, true},     {"*an*a", "bandanas", false, false},
        {"abc", "abcd", false, false},         {"[ab", "[ab", false, true},
    };
    for (const Case &t_case : kCases)
        EXPECT_EQ(Match(t_case.pattern, t_case.text, t_case.caseless), t_case.match)
            << t_case.pattern << " on " << t_case.text;
}

} // namespace
