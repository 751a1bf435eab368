// The pattern cache, the compile error messages, captures and the match limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/exec/regex.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "foundation/string.h"

namespace
{

// Exercises the compiled-pattern cache and the two match evaluators, reading failures back through
// the last-error text. Patterns are string values made by Text, whose caller must release them,
// and the cache tests compare those values by pointer and not by content. The evaluators report in
// two ways: the return value says whether the match could run, and a separate flag says whether it
// matched.
ZVStringRef Text(const char *p_text)
{
    ZVStringRef t_string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithCString(p_text, t_string));
    return t_string;
}

// The cache and g_exec_errors outlive a single test, so the fixture clears the cache on both sides
// and the errors afterwards. The slot numbers checked below count on starting from an empty cache.
class RegexTest : public ::testing::Test
{
  protected:
    void SetUp() override { ZVRegexCacheClear(); }
    void TearDown() override
    {
        ZVRegexCacheClear();
        g_exec_errors.Clear();
    }
};

TEST_F(RegexTest, TheNewestPatternSitsInSlotZeroAndTheTwentyFirstDisplacesOne)
{
    // The vector keeps all 21 strings alive to the end of the test, so a slot's pointer can't
    // equal a new string that reuses a freed address.
    std::vector<ZVAutoRelease<ZVStringRef>> t_patterns(21);
    for (uint32_t i = 0; i < 21; i++)
    {
        t_patterns[i].Out() = Text(("p" + std::to_string(i)).c_str());
        ZVRegexMatchRecord *t_record = ZVRegexCacheLookup(t_patterns[i].Get(), 0);
        ASSERT_NE(t_record, nullptr);
        // The match record belongs to the caller and is freed at once; the pattern must still be
        // in slot 0 afterwards.
        ZVRegexFree(t_record);
        EXPECT_EQ(ZVRegexCacheSlotPattern(0), t_patterns[i].Get()) << i;
    }
    uint32_t t_cached = 0;
    // Counts the hits over all slots without saying which pattern was displaced, so the choice of
    // victim is left open.
    for (uint32_t i = 0; i < 21; i++)
        for (uint32_t t_slot = 0; t_slot < kZVRegexCacheSize; t_slot++)
            if (ZVRegexCacheSlotPattern(t_slot) == t_patterns[i].Get())
                t_cached++;
    EXPECT_EQ(t_cached, 20u) << "twenty slots, each pattern at most once";

    // The same value object hits: nothing moves.
    ZVStringRef t_before = ZVRegexCacheSlotPattern(5);
    // Pattern 20 is already in slot 0 from the loop. A miss would insert again and shift or
    // replace entries, which slots 0 and 5 are watched for.
    ZVRegexMatchRecord *t_record = ZVRegexCacheLookup(t_patterns[20].Get(), 0);
    ASSERT_NE(t_record, nullptr);
    ZVRegexFree(t_record);
    EXPECT_EQ(ZVRegexCacheSlotPattern(5), t_before);
    EXPECT_EQ(ZVRegexCacheSlotPattern(0), t_patterns[20].Get());
}

TEST_F(RegexTest, CompileErrorsGiveTheEnginesMessages)
{
    struct Case
    {
        const char *pattern;
        const char *message;
    };
    // Each pattern breaks a different syntax rule, so the lookup gives null and leaves the
    // matching text as the last error.
    const Case kCases[] = {
        {"(a", "unbalanced ()"},
        {"a\\", "bad escape sequence"},
        {"[a", "unbalanced []"},
        {"a{3,1}", "invalid repeat counts in {}"},
        {"*a", "? * + invalid"},
    };
    for (const Case &t_case : kCases)
    {
        ZVAutoRelease<ZVStringRef> t_pattern;
        t_pattern.Out() = Text(t_case.pattern);
        EXPECT_EQ(ZVRegexCacheLookup(t_pattern.Get(), 0), nullptr) << t_case.pattern;
        EXPECT_STREQ(ZVStringGetCString(ZVRegexGetLastError()), t_case.message) << t_case.pattern;
    }
    // A code with no message of its own gets the fallback text, not null.
    EXPECT_STREQ(ZVRegexErrorMessage(18), "unknown error code");
}

TEST_F(RegexTest, MatchTextEmptiesTheVariablesOfGroupsThatDidNotMatch)
{
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    ZVAutoRelease<ZVStringRef> t_text, t_pattern, t_none;
    t_text.Out() = Text("abc");
    // On "abc" group 1 captures "b" and the optional group 2 takes no part. The third variable has
    // no group at all, yet it too must become an empty string.
    t_pattern.Out() = Text("(b)(x)?");
    ZVStringRef t_captures[3] = {nullptr, nullptr, nullptr};
    bool t_matched = false;
    ASSERT_TRUE(ZVStringsEvalMatchText(t_context, t_text.Get(), t_pattern.Get(), 3, t_captures, t_matched));
    EXPECT_TRUE(t_matched);
    EXPECT_STREQ(ZVStringGetCString(t_captures[0]), "b");
    EXPECT_STREQ(ZVStringGetCString(t_captures[1]), "");
    EXPECT_STREQ(ZVStringGetCString(t_captures[2]), "");
    // The evaluator hands over plain references, which the test has to release itself.
    for (ZVStringRef t_capture : t_captures)
        ZVValueRelease(t_capture);

    t_none.Out() = Text("(z)");
    ZVStringRef t_empty[1] = {nullptr};
    // Finding no match is still a successful evaluation: the call returns true, the flag turns
    // false and the variable gets an empty string in place of null.
    ASSERT_TRUE(ZVStringsEvalMatchText(t_context, t_text.Get(), t_none.Get(), 1, t_empty, t_matched));
    EXPECT_FALSE(t_matched);
    EXPECT_STREQ(ZVStringGetCString(t_empty[0]), "");
    ZVValueRelease(t_empty[0]);
}

TEST_F(RegexTest, MatchChunkGivesCharacterPositionsAndEmptiesAnOddLastVariable)
{
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    ZVAutoRelease<ZVStringRef> t_text, t_pattern;
    t_text.Out() = Text("hello");
    t_pattern.Out() = Text("(l+)");
    ZVStringRef t_positions[3] = {nullptr, nullptr, nullptr};
    bool t_matched = false;
    // Positions come in start and end pairs, counted from 1 with the end included: the "ll" of
    // "hello" is 3 to 4. The third variable has no partner to form a pair, so it is emptied.
    ASSERT_TRUE(ZVStringsEvalMatchChunk(t_context, t_text.Get(), t_pattern.Get(), 3, t_positions, t_matched));
    EXPECT_TRUE(t_matched);
    EXPECT_STREQ(ZVStringGetCString(t_positions[0]), "3");
    EXPECT_STREQ(ZVStringGetCString(t_positions[1]), "4");
    EXPECT_STREQ(ZVStringGetCString(t_positions[2]), "");
    for (ZVStringRef t_position : t_positions)
        ZVValueRelease(t_position);
}

TEST_F(RegexTest, ARunawayPatternStopsAtTheMatchLimitWithAClearError)
{
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    ZVAutoRelease<ZVStringRef> t_text, t_pattern;
    // Each "a" can match through either alternative, so the number of paths doubles with every
    // letter, and the final "b" makes all of them fail at "$". Thirty letters alone give over a
    // billion paths.
    t_text.Out() = Text("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab");
    t_pattern.Out() = Text("^(a|a)+$");
    bool t_matched = true;
    // With no captures wanted, a count of 0 and a null array are accepted. False here means that
    // the match was abandoned, unlike a plain mismatch, which returns true.
    EXPECT_FALSE(ZVStringsEvalMatchText(t_context, t_text.Get(), t_pattern.Get(), 0, nullptr, t_matched));
    EXPECT_EQ(t_context.GetStatus(), kZVExecStatusError);
    EXPECT_TRUE(ZVRegexHitMatchLimit());
    EXPECT_STREQ(ZVStringGetCString(ZVRegexGetLastError()), "match limit exceeded");
}

} // namespace
