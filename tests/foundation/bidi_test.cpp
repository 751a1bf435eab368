// Embedding levels of the simplified bidirectional algorithm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/bidi.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/memory_private.h"
#include "foundation/string.h"

namespace
{
// The size passed is the number of UTF-16 code units, so a character outside the basic plane
// counts as two. The returned string belongs to the caller, and the tests hand it straight to a
// ZVAutoRelease. A failed creation is recorded with EXPECT_TRUE because the ASSERT macros cannot
// be used in a function that returns a value.
ZVStringRef Make(const std::u16string &p_text)
{
    ZVStringRef t_string;
    EXPECT_TRUE(ZVStringCreateWithChars(p_text.data(), uint32_t(p_text.size()), t_string));
    return t_string;
}

// Resolves the text and copies the levels into a vector of int, so that comparisons are simple and
// gtest prints numbers instead of raw bytes. The array from ZVBidiResolveLevels belongs to the
// caller, so it is deleted here once copied. There is one level per code unit, direction controls
// included.
std::vector<int> Levels(const std::u16string &p_text, int32_t p_direction)
{
    ZVAutoRelease<ZVStringRef> t_string(Make(p_text));
    uint8_t *t_levels = nullptr;
    uint32_t t_length = 0;
    EXPECT_TRUE(ZVBidiResolveLevels(t_string, p_direction, t_levels, t_length));
    EXPECT_EQ(t_length, p_text.size());
    std::vector<int> t_result(t_levels, t_levels + t_length);
    ZVMemoryDelete(t_levels);
    return t_result;
}

const char16_t kAlef = 0x05D0, kBet = 0x05D1;           // Hebrew letters (R)
const char16_t kArabicAlef = 0x0627, kArabicBeh = 0x0628;  // Arabic letters (AL)
const char16_t kLRE = 0x202A, kRLE = 0x202B, kPDF = 0x202C, kLRO = 0x202D, kRLO = 0x202E;
const char16_t kLRI = 0x2066, kRLI = 0x2067, kFSI = 0x2068, kPDI = 0x2069;
} // namespace

TEST(BidiTest, AnEmptyStringHasNoLevels)
{
    ZVAutoRelease<ZVStringRef> t_empty(Make(u""));
    // Both outputs start with values that cannot be right, so the checks below prove that the call
    // overwrites them even when there is nothing to resolve.
    uint8_t *t_levels = reinterpret_cast<uint8_t *>(1);
    uint32_t t_length = 9;
    ASSERT_TRUE(ZVBidiResolveLevels(t_empty, kZVBidiDirectionFind, t_levels, t_length));
    EXPECT_EQ(t_levels, nullptr);
    EXPECT_EQ(t_length, 0u);
}

TEST(BidiTest, LevelsFollowTheRulesOnTheExamples)
{
    // Even levels run left to right and odd ones right to left. An embedding or override control
    // takes the level it opens, and its PDF the level returned to: RLE, a, PDF in a level 0
    // paragraph gives 1, 2, 0. An isolate's controls keep the level outside it: in RLI, a, PDI,
    // PDI, b the RLI stays at 0, the letter sits in level 1 and rises to 2 as Latin, and the rest
    // is back at 0.
    struct Case
    {
        const char *what;
        std::u16string text;
        int32_t direction;
        std::vector<int> levels;
    } t_cases[] = {
        {"latin stays at 0", u"ab c", kZVBidiDirectionFind, {0, 0, 0, 0}},
        {"hebrew paragraph: letters 1, latin inside 2", {kAlef, u' ', u'a', u'b', u' ', kBet},
         kZVBidiDirectionFind, {1, 1, 2, 2, 1, 1}},
        {"hebrew at a left-to-right paragraph", {u'a', u' ', kAlef, kBet, u' ', u'c'},
         kZVBidiDirectionLeftToRight, {0, 0, 1, 1, 0, 0}},
        {"digits after arabic letters are arabic numbers", {kArabicAlef, kArabicBeh, u'1', u'2'},
         kZVBidiDirectionLeftToRight, {1, 1, 2, 2}},
        {"digits after latin turn left-to-right", u"a 12", kZVBidiDirectionRightToLeft, {2, 2, 2, 2}},
        {"digits after hebrew at a left-to-right paragraph", {kAlef, u'1', u'2'}, kZVBidiDirectionLeftToRight,
         {1, 2, 2}},
        {"a separator between digits joins them", {kAlef, u' ', u'1', u',', u'2'}, kZVBidiDirectionLeftToRight,
         {1, 1, 2, 2, 2}},
        {"a terminator next to digits joins them", {kAlef, u' ', u'$', u'5'}, kZVBidiDirectionLeftToRight,
         {1, 1, 2, 2}},
        {"neutrals between opposite sides take the embedding direction", {u'a', u' ', kAlef},
         kZVBidiDirectionLeftToRight, {0, 0, 1}},
        {"a mark takes its base's class", {kAlef, 0x05B4, u'a'}, kZVBidiDirectionLeftToRight, {1, 1, 0}},
        {"right-to-left override turns letters", {kRLO, u'a', u'b', kPDF, u'c'}, kZVBidiDirectionLeftToRight,
         {1, 1, 1, 0, 0}},
        {"left-to-right override inside a right-to-left paragraph", {kLRO, kAlef, kPDF, kBet},
         kZVBidiDirectionRightToLeft, {2, 2, 1, 1}},
        {"embedding raises the level", {kRLE, u'a', kPDF}, kZVBidiDirectionLeftToRight, {1, 2, 0}},
        {"left-to-right embedding in a right-to-left paragraph", {kLRE, kAlef, kPDF}, kZVBidiDirectionRightToLeft,
         {2, 3, 1}},
        {"a stray PDI changes nothing", {u'a', kPDI, u'b'}, kZVBidiDirectionFind, {0, 0, 0}},
        {"a second PDI after one isolate changes nothing", {kRLI, u'a', kPDI, kPDI, u'b'},
         kZVBidiDirectionLeftToRight, {0, 2, 0, 0, 0}},
        {"an isolate does not join the text around it", {kAlef, kRLI, u'x', kPDI, kBet},
         kZVBidiDirectionLeftToRight, {1, 0, 2, 0, 1}},
        {"an isolated right-to-left run", {u'a', kLRI, kAlef, kPDI, u'b'}, kZVBidiDirectionLeftToRight,
         {0, 0, 3, 0, 0}},
        {"the paragraph direction passes over isolates", {kRLI, kAlef, kPDI, u'a'}, kZVBidiDirectionFind,
         {0, 1, 0, 0}},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the row's description tells
    // which one failed.
    for (const Case &t_case : t_cases)
        EXPECT_EQ(Levels(t_case.text, t_case.direction), t_case.levels) << t_case.what;
}

TEST(BidiTest, AnFSIFollowedByArabicBehavesAsRLI)
{
    std::u16string t_fsi = {u'a', kFSI, kArabicAlef, u'b', kPDI};
    std::u16string t_rli = {u'a', kRLI, kArabicAlef, u'b', kPDI};
    // The LRI variant is the counter-check. Under RLI the Arabic letter sits at level 1, under LRI
    // the inner level is 2 and the letter rises to 3, so the two results must differ.
    std::u16string t_lri = {u'a', kLRI, kArabicAlef, u'b', kPDI};
    EXPECT_EQ(Levels(t_fsi, kZVBidiDirectionLeftToRight), Levels(t_rli, kZVBidiDirectionLeftToRight));
    EXPECT_NE(Levels(t_fsi, kZVBidiDirectionLeftToRight), Levels(t_lri, kZVBidiDirectionLeftToRight));
    // Its direction comes from the rest of the text, even beyond its own PDI.
    std::u16string t_late = {kFSI, u'1', kPDI, kAlef};
    std::u16string t_late_rli = {kRLI, u'1', kPDI, kAlef};
    EXPECT_EQ(Levels(t_late, kZVBidiDirectionLeftToRight), Levels(t_late_rli, kZVBidiDirectionLeftToRight));
}

TEST(BidiTest, EmbeddingsPastTheStackLimitOverflowAndPopOnlyWhatWasPushed)
{
    // 126 nested RLEs: 125 push levels 1, 3, ... 249; the last one only counts as overflow.
    std::u16string t_text(126, kRLE);
    t_text += u'a';
    t_text += kPDF;  // matches the overflow
    t_text += u'b';
    t_text += kPDF;  // pops the 125th
    t_text += u'c';
    // 125 embeddings were pushed and one was popped, so exactly 124 PDFs lead back to the
    // paragraph level 0.
    t_text += std::u16string(124, kPDF);  // pops the rest
    t_text += u'd';
    t_text += kPDF;  // nothing left to pop
    t_text += u'e';
    std::vector<int> t_levels = Levels(t_text, kZVBidiDirectionLeftToRight);
    // This has to be an ASSERT: the lines below index the vector up to 257 without a bounds check.
    ASSERT_EQ(t_levels.size(), t_text.size());
    EXPECT_EQ(t_levels[124], 249);  // the 125th RLE takes its own level
    EXPECT_EQ(t_levels[125], 249);  // the overflowing one stays there
    EXPECT_EQ(t_levels[126], 250);  // 'a': a left-to-right letter at an odd level goes up one
    EXPECT_EQ(t_levels[128], 250);  // 'b': the overflow PDF popped nothing
    // With the 125th embedding gone the level is 247, and the Latin letter goes up one to 248.
    EXPECT_EQ(t_levels[130], 248);  // 'c'
    // The 124 PDFs fill positions 131 to 254, which puts 'd' at 255, the surplus PDF at 256 and
    // 'e' at 257.
    EXPECT_EQ(t_levels[255], 0);    // 'd'
    EXPECT_EQ(t_levels[257], 0);    // 'e'
}

// The scan begins at the given index and skips what lies inside isolates, so RLI, alef, PDI, a is
// decided by the Latin letter. Digits and spaces decide nothing, and a text with no strong
// character gives false. The surrogate pair D802 DD00 has to be read as the one character U+10900
// to count as right-to-left.
TEST(BidiTest, TheFirstStrongCharacterSkipsIsolates)
{
    struct Case
    {
        std::u16string text;
        uint32_t start;
        bool right_to_left;
    } t_cases[] = {
        {{kAlef, u'a'}, 0, true},
        {{u'a', kAlef}, 0, false},
        {{u'a', kAlef}, 1, true},
        {{u'1', u' ', kArabicAlef}, 0, true},
        {{kRLI, kAlef, kPDI, u'a'}, 0, false},
        {{kLRI, kLRI, kPDI, kAlef, kPDI, kBet}, 0, true},
        {{kFSI, kAlef}, 0, true},  // FSI opens no isolate for this scan
        {{kPDI, kAlef}, 0, true},
        {u"plain", 0, false},
        {u"", 0, false},
        {{0xD802, 0xDD00, u'a'}, 0, true},  // Phoenician, outside the basic plane
    };
    for (const Case &t_case : t_cases)
    {
        ZVAutoRelease<ZVStringRef> t_string(Make(t_case.text));
        EXPECT_EQ(ZVBidiIsFirstStrongRightToLeft(t_string, t_case.start), t_case.right_to_left)
            << "case of length " << t_case.text.size() << " from " << t_case.start;
    }
}

namespace
{
// Lives outside the test because the hook is a plain function and cannot capture a local.
int s_allocations_left = 0;

// True makes the allocation fail, whatever its size. With a budget of 2, two requests pass and the
// third sees 0 and fails; the counter then goes negative, so later requests fail too.
bool FailAfterBudget(size_t)
{
    return s_allocations_left-- <= 0;
}
} // namespace

TEST(BidiTest, RunningOutOfMemoryAtAnyStepFailsCleanly)
{
    ZVAutoRelease<ZVStringRef> t_text(Make({kAlef, u' ', u'a', kRLI, u'1', kPDI}));
    // Each budget lets one more working array be made before the next one fails; whatever was made is
    // freed again (the leak checker watches).
    for (int t_budget = 0; t_budget < 4; t_budget++)
    {
        s_allocations_left = t_budget;
        // Installed after the text has been made, so that the budget is spent on the resolver's
        // own requests.
        ZVMemorySetFailureHook(FailAfterBudget);
        uint8_t *t_levels = nullptr;
        uint32_t t_length = 0;
        bool t_ok = ZVBidiResolveLevels(t_text, kZVBidiDirectionFind, t_levels, t_length);
        // The hook is removed before anything is checked, so the checks do not run under failing
        // allocations.
        ZVMemorySetFailureHook(nullptr);
        EXPECT_FALSE(t_ok) << "budget " << t_budget;
        EXPECT_EQ(t_levels, nullptr);
        EXPECT_TRUE(ZVErrorIsPending());
        // Clears the error so that the next budget's check sees its own error and not this one.
        ZVErrorReset();
    }
    // The same text resolves once memory is available again. The paragraph is at level 1, the RLI
    // opens level 3, and the digit inside goes up one to 4.
    EXPECT_EQ(Levels({kAlef, u' ', u'a', kRLI, u'1', kPDI}, kZVBidiDirectionFind),
              (std::vector<int>{1, 1, 2, 1, 4, 1}));
}
