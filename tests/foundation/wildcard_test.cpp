// Wildcard matching of strings under the comparison options, and its time bound.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/unicode.h"
#include "foundation/wildcard.h"

namespace
{
typedef std::u16string U16;

bool Match(const U16 &p_text, const U16 &p_pattern, ZVStringOptions p_options, bool p_native_text)
{
    ZVAutoRelease<ZVStringRef> t_text, t_pattern;
    if (p_native_text)
        EXPECT_TRUE(ZVStringCreateWithChars(p_text.data(), uint32_t(p_text.size()), t_text.Out()));
    else
        EXPECT_TRUE(ZVStringCreateUnicodeWithChars(p_text.data(), uint32_t(p_text.size()), t_text.Out()));
    EXPECT_TRUE(ZVStringCreateWithChars(p_pattern.data(), uint32_t(p_pattern.size()), t_pattern.Out()));
    return ZVStringWildcardMatch(t_text, ZVRangeMake(0, UINT32_MAX), t_pattern, p_options);
}
} // namespace

TEST(WildcardTest, PatternSyntax)
{
    struct Case
    {
        U16 text, pattern;
        bool exact, caseless;
    };
    const Case t_cases[] = {
        {u"dx", u"[!a-c]x", true, true},
        {u"bx", u"[!a-c]x", false, false},
        {u"", u"*", true, true},
        {u"", u"", true, true},
        {u"a", u"", false, false},
        {u"", u"?", false, false},
        {u"", u"**", true, true},
        {u"abc", u"a*", true, true},
        {u"abc", u"*c", true, true},
        {u"abc", u"a*b*c", true, true},
        {u"abc", u"a**c", true, true},
        {u"abc", u"a?c", true, true},
        {u"abc", u"a?", false, false},
        {u"abc", u"ABC", false, true},
        {u"ABC", u"[a-c]*", false, true},
        {u"-", u"[a-]", true, true},
        {u"]", u"[]a]", true, true},
        {u"a", u"[]a]", true, true},
        {u"[", u"[", true, true},
        {u"[a", u"[a", true, true},
        {u"!", u"[!]", false, false},
        {u"[!]", u"[!]", true, true},
        {u"mississippi", u"m*iss*ppi", true, true},
        {u"mississippi", u"m*iss*pi*x", false, false},
        {u"\U0001F600", u"?", true, true},
        {u"\U0001F600x", u"?x", true, true},
        {u"e\u0301", u"?", false, false},
        {u"caf\u00E9", u"CAF?", false, true},
    };
    for (const Case &t_case : t_cases)
        for (int t_native = 0; t_native < 2; t_native++)
        {
            EXPECT_EQ(Match(t_case.text, t_case.pattern, kZVStringOptionExact, t_native), t_case.exact)
                << std::string(t_case.text.begin(), t_case.text.end()) << " ~ "
                << std::string(t_case.pattern.begin(), t_case.pattern.end());
            EXPECT_EQ(Match(t_case.text, t_case.pattern, kZVStringOptionCaseless, t_native), t_case.caseless)
                << std::string(t_case.text.begin(), t_case.text.end()) << " ~ "
                << std::string(t_case.pattern.begin(), t_case.pattern.end());
        }
}

TEST(WildcardTest, NormalisedOptionsMatchOneCharacterForACombiningSequence)
{
    EXPECT_TRUE(Match(u"e\u0301", u"?", kZVStringOptionNormalised, false));
    EXPECT_TRUE(Match(u"e\u0301t\u00E9", u"\u00C9t?", kZVStringOptionCaselessNormalised, false));
    EXPECT_FALSE(Match(u"e\u0301t\u00E9", u"\u00C9t?", kZVStringOptionNormalised, false));
}

TEST(WildcardTest, RangeOfTheStringIsMatched)
{
    ZVAutoRelease<ZVStringRef> t_text, t_pattern;
    ASSERT_TRUE(ZVStringCreateWithCString("xxabcxx", t_text.Out()));
    ASSERT_TRUE(ZVStringCreateWithCString("a?c", t_pattern.Out()));
    EXPECT_TRUE(ZVStringWildcardMatch(t_text, ZVRangeMake(2, 3), t_pattern, kZVStringOptionExact));
    EXPECT_FALSE(ZVStringWildcardMatch(t_text, ZVRangeMake(1, 4), t_pattern, kZVStringOptionExact));
}

// Agrees with a plain recursive matcher on every text and pattern over a small alphabet.
static bool ReferenceMatch(const codepoint_t *t, size_t n, const codepoint_t *p, size_t m)
{
    if (m == 0)
        return n == 0;
    if (p[0] == '*')
    {
        for (size_t i = 0; i <= n; i++)
            if (ReferenceMatch(t + i, n - i, p + 1, m - 1))
                return true;
        return false;
    }
    return n > 0 && (p[0] == '?' || p[0] == t[0]) && ReferenceMatch(t + 1, n - 1, p + 1, m - 1);
}

TEST(WildcardTest, AgreesWithBacktrackingOnAllShortInputs)
{
    const codepoint_t t_alphabet[] = {'a', 'b', '*', '?'};
    std::vector<codepoint_t> t_text, t_pattern;
    uint32_t t_checked = 0;
    for (uint32_t t_pattern_code = 0; t_pattern_code < 4 * 4 * 4 * 4 * 4; t_pattern_code++)
        for (uint32_t t_text_code = 0; t_text_code < 2 * 2 * 2 * 2 * 2; t_text_code++)
            for (size_t t_pattern_length = 0; t_pattern_length <= 5; t_pattern_length += 1)
            {
                t_pattern.clear();
                t_text.clear();
                uint32_t c = t_pattern_code;
                for (size_t i = 0; i < t_pattern_length; i++, c /= 4)
                    t_pattern.push_back(t_alphabet[c % 4]);
                for (uint32_t i = 0, d = t_text_code; i < 5; i++, d /= 2)
                    if (i < t_pattern_length + 1)
                        t_text.push_back(t_alphabet[d % 2]);
                ASSERT_EQ(ZVWildcardMatchCodepoints(t_text.data(), t_text.size(), t_pattern.data(), t_pattern.size()),
                          ReferenceMatch(t_text.data(), t_text.size(), t_pattern.data(), t_pattern.size()));
                t_checked++;
            }
    EXPECT_GT(t_checked, 0u);
}

TEST(WildcardTest, ManyStarsAgainstALongTextStayFast)
{
    // Backtracking over every star would take exponential time here; the matcher is bounded by n x m.
    std::string t_text(20000, 'a');
    std::string t_pattern;
    for (int i = 0; i < 30; i++)
        t_pattern += "*a";
    t_pattern += "*b";
    ZVAutoRelease<ZVStringRef> t_text_string, t_pattern_string;
    ASSERT_TRUE(ZVStringCreateWithCString(t_text.c_str(), t_text_string.Out()));
    ASSERT_TRUE(ZVStringCreateWithCString(t_pattern.c_str(), t_pattern_string.Out()));
    auto t_start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ZVStringWildcardMatch(t_text_string, ZVRangeMake(0, UINT32_MAX), t_pattern_string,
                                       kZVStringOptionCaseless));
    t_text.back() = 'b';
    ZVAutoRelease<ZVStringRef> t_matching;
    ASSERT_TRUE(ZVStringCreateWithCString(t_text.c_str(), t_matching.Out()));
    EXPECT_TRUE(ZVStringWildcardMatch(t_matching, ZVRangeMake(0, UINT32_MAX), t_pattern_string,
                                      kZVStringOptionExact));
    double t_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t_start).count();
    // A generous bound even under the sanitizers; the exponential form would not finish at all.
    EXPECT_LT(t_seconds, 5.0);
}
