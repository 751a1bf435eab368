// The formatter: C directives through the runtime, "%@" values between them, and the argument walk that
// keeps the two in step.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/error.h"
#include "foundation/memory_private.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "foundation/value.h"

namespace
{
// The caller owns the returned reference and must release it. A failed creation is recorded as a
// test failure and hands back null, since ASSERT cannot be used in a function that returns a
// value.
ZVStringRef MakeString(const char *p_text)
{
    ZVStringRef t_string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithCString(p_text, t_string));
    return t_string;
}

// The string's text as native bytes.
std::string TextOf(ZVStringRef p_string)
{
    std::string t_text(ZVStringGetLength(p_string), '\0');
    ZVStringGetNativeChars(p_string, ZVRangeMake(0, uint32_t(t_text.size())), t_text.data());
    return t_text;
}

// Strings that live for the whole test program.
ZVStringRef s_x = nullptr;
ZVStringRef s_a = nullptr;
ZVStringRef s_xyzw = nullptr;

// Creates the shared strings once before the first test of the suite and releases them after the
// last. Tests only borrow them: one that released s_x would break the tests that run after it.
class StringFormatTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        s_x = MakeString("x");
        s_a = MakeString("a");
        s_xyzw = MakeString("xyzw");
    }
    static void TearDownTestSuite()
    {
        ZVValueRelease(s_x);
        ZVValueRelease(s_a);
        ZVValueRelease(s_xyzw);
    }
};

// Each case carries its own call, because the types of variadic arguments are fixed where the call
// is written and a table could not hold them as data.
struct FormatCase
{
    const char *expected;
    std::function<bool(ZVStringRef &)> format;
};
} // namespace

TEST_F(StringFormatTest, DirectivesFormatAndKeepTheArgumentsInStep)
{
    // "%*@" takes a pointer to a range before its value. Offset 1 and length 2 of "xyzw" select
    // "yz"; offset 2 and length 100 run past the end and are cut to "zw". Being static, the ranges
    // can be named by lambdas that capture nothing.
    static const ZVRange s_range = {1, 2};
    static const ZVRange s_past_end = {2, 100};
    // Most rows end in "%@" after a C directive, so a directive that took its argument at the
    // wrong size would make the "%@" read the wrong value. Length modifiers also narrow: "%hhd"
    // turns 257 into 1, and "%hd" turns 65535 into -1. A null reference prints "(null)", while the
    // null value kZVNull prints "<null>".
    const FormatCase t_cases[] = {
        {"3 items", [](ZVStringRef &r) { return ZVStringFormat(r, "%d items", 3); }},
        {"x", [](ZVStringRef &r) { return ZVStringFormat(r, "%@", s_x); }},
        {"(null)", [](ZVStringRef &r) { return ZVStringFormat(r, "%@", static_cast<ZVValueRef>(nullptr)); }},
        {"<null>", [](ZVStringRef &r) { return ZVStringFormat(r, "%@", kZVNull); }},
        {"true/false", [](ZVStringRef &r) { return ZVStringFormat(r, "%@/%@", kZVTrue, kZVFalse); }},
        {"a/yz", [](ZVStringRef &r) { return ZVStringFormat(r, "%@/%*@", s_a, &s_range, s_xyzw); }},
        {"[zw]", [](ZVStringRef &r) { return ZVStringFormat(r, "[%*@]", &s_past_end, s_xyzw); }},
        {",5", [](ZVStringRef &r) { return ZVStringFormat(r, "%s%d", ",", 5); }},
        {" 3.14x", [](ZVStringRef &r) { return ZVStringFormat(r, "%5.2f%@", 3.14159, s_x); }},
        {"7-x", [](ZVStringRef &r) { return ZVStringFormat(r, "%lld-%@", 7LL, s_x); }},
        {"7-x", [](ZVStringRef &r) { return ZVStringFormat(r, "%I64d-%@", int64_t(7), s_x); }},
        {"-1-x", [](ZVStringRef &r) { return ZVStringFormat(r, "%I32d-%@", int32_t(-1), s_x); }},
        {"ffffffffffffffff-x",
         [](ZVStringRef &r) { return ZVStringFormat(r, "%Ix-%@", SIZE_MAX, s_x); }},
        {"9223372036854775807 x", [](ZVStringRef &r) { return ZVStringFormat(r, "%ld %@", LONG_MAX, s_x); }},
        {"18446744073709551615 x", [](ZVStringRef &r) { return ZVStringFormat(r, "%zu %@", SIZE_MAX, s_x); }},
        {"1 -1 x", [](ZVStringRef &r) { return ZVStringFormat(r, "%hhd %hd %@", 257, 65535, s_x); }},
        {"-5 x", [](ZVStringRef &r) { return ZVStringFormat(r, "%td %@", ptrdiff_t(-5), s_x); }},
        {"12 x", [](ZVStringRef &r) { return ZVStringFormat(r, "%jd %@", intmax_t(12), s_x); }},
        {"2.50 x", [](ZVStringRef &r) { return ZVStringFormat(r, "%.2Lf %@", 2.5L, s_x); }},
        {"1.5 3 2.25 x",
         [](ZVStringRef &r) { return ZVStringFormat(r, "%Lg %d %g %@", 1.5L, 3, 2.25, s_x); }},
        // Enough arguments that the later ones are passed in memory, where a long double takes 16 bytes.
        {"1.5 1 2 3 4 5 6 x", [](ZVStringRef &r) {
             // The long double goes first, so misjudging its size or alignment would shift what is
             // read for the later values on the stack.
             return ZVStringFormat(r, "%Lg %d %ld %lld %I64d %zd %I32d %@", 1.5L, 1, 2L, 3LL, int64_t(4),
                                   size_t(5), 6, s_x);
         }},
        {"   42|ab x", [](ZVStringRef &r) { return ZVStringFormat(r, "%*d|%.*s %@", 5, 42, 2, "abc", s_x); }},
        {"Z ff 0X1F 17 x", [](ZVStringRef &r) { return ZVStringFormat(r, "%c %x %#X %o %@", 'Z', 255, 31, 15, s_x); }},
        {"+1.000000e+00 x", [](ZVStringRef &r) { return ZVStringFormat(r, "%+e %@", 1.0, s_x); }},
        {"100%", [](ZVStringRef &r) { return ZVStringFormat(r, "100%%"); }},
        {"50% x", [](ZVStringRef &r) { return ZVStringFormat(r, "%d%% %@", 50, s_x); }},
        // Flags, width and precision on "%@" are read and do nothing; a "*" precision takes no argument.
        {"x|x", [](ZVStringRef &r) { return ZVStringFormat(r, "%-8.3@|%.*@", s_x, s_x); }},
        {"plain text", [](ZVStringRef &r) { return ZVStringFormat(r, "plain text"); }},
        {"", [](ZVStringRef &r) { return ZVStringFormat(r, ""); }},
    };
    for (const FormatCase &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.expected);
        ZVStringRef t_result = nullptr;
        // ASSERT ends the test here on failure, because the lines below need a string to read and
        // release.
        ASSERT_TRUE(t_case.format(t_result));
        EXPECT_EQ(TextOf(t_result), t_case.expected);
        EXPECT_FALSE(ZVStringIsMutable(t_result));
        ZVValueRelease(t_result);
    }
}

TEST_F(StringFormatTest, PointerDirectiveMatchesTheRuntime)
{
    int t_local = 0;
    char t_expected[64];
    // The text of "%p" depends on the runtime and the address on the run, so the expected string
    // is made by snprintf from the same pointer.
    snprintf(t_expected, sizeof(t_expected), "%p-x", static_cast<void *>(&t_local));
    ZVStringRef t_result = nullptr;
    ASSERT_TRUE(ZVStringFormat(t_result, "%p-%@", static_cast<void *>(&t_local), s_x));
    EXPECT_EQ(TextOf(t_result), t_expected);
    ZVValueRelease(t_result);
}

TEST_F(StringFormatTest, ValuesPrintAsTheirTextsOrDescriptions)
{
    ZVNameRef t_name = nullptr;
    ASSERT_TRUE(ZVNameCreateWithNativeChars("HandlerName", 11, t_name));
    ZVStringRef t_quoted = MakeString("q");
    ZVStringRef t_result = nullptr;

    // A string inserts its text unquoted; a name its text.
    ASSERT_TRUE(ZVStringFormat(t_result, "<%@> <%@>", t_quoted, t_name));
    EXPECT_EQ(TextOf(t_result), "<q> <HandlerName>");
    ZVValueRelease(t_result);

    ZVValueRelease(t_quoted);
    ZVValueRelease(t_name);
}

TEST_F(StringFormatTest, LongPrintfOutputIsKeptWhole)
{
    ZVStringRef t_result = nullptr;
    ASSERT_TRUE(ZVStringFormat(t_result, "%700d%@", 1, s_x));
    // The number is padded to 700 characters and the "x" makes 701. The length is asserted first
    // because substr throws when its start lies past the end; offset 697 leaves two spaces, the
    // digit and the "x".
    ASSERT_EQ(ZVStringGetLength(t_result), 701u);
    std::string t_text = TextOf(t_result);
    EXPECT_EQ(t_text.substr(697), "  1x");
    ZVValueRelease(t_result);

    // Literal text longer than the formatter's stack buffer, between values.
    std::string t_format = std::string(1000, 'a') + "%@" + std::string(600, 'b') + "%d";
    ASSERT_TRUE(ZVStringFormat(t_result, t_format.c_str(), s_x, 9));
    EXPECT_EQ(TextOf(t_result), std::string(1000, 'a') + "x" + std::string(600, 'b') + "9");
    ZVValueRelease(t_result);
}

TEST_F(StringFormatTest, StorageIsNativeUnlessAValueNeedsUnicode)
{
    ZVStringRef t_unicode = nullptr;
    ASSERT_TRUE(ZVStringCreateWithChars(u"\u65E5\u672C", 2, t_unicode));
    ZVStringRef t_result = nullptr;

    // The "%s" bytes are read in the native code page, so 0xE9 becomes U+00E9 once the result
    // holds Unicode. Four characters, a dash and two more make 7, which puts the first character
    // of the value at index 5.
    ASSERT_TRUE(ZVStringFormat(t_result, "%s-%@", "caf\xE9", t_unicode));
    EXPECT_FALSE(ZVStringIsNative(t_result));
    ASSERT_EQ(ZVStringGetLength(t_result), 7u);
    EXPECT_EQ(ZVStringGetCharAtIndex(t_result, 3), u'\u00E9');
    EXPECT_EQ(ZVStringGetCharAtIndex(t_result, 5), u'\u65E5');
    ZVValueRelease(t_result);

    // The same "%s" text with a native value stays native, so the byte 0xE9 alone does not force
    // Unicode storage.
    ASSERT_TRUE(ZVStringFormat(t_result, "%s-%@", "caf\xE9", s_x));
    EXPECT_TRUE(ZVStringIsNative(t_result));
    EXPECT_EQ(TextOf(t_result), "caf\xE9-x");
    ZVValueRelease(t_result);
    ZVValueRelease(t_unicode);
}

TEST_F(StringFormatTest, BadDirectivesFailWithNoErrorPending)
{
    // The formats either use a conversion that is refused, such as "%q" and "%n", or end before
    // the conversion letter, such as "%5" and "%I6". The last two fail after a valid "%@", so text
    // already formatted must not reach the result.
    const char *const t_formats[] = {"%q", "100%", "%", "%5", "%.3", "%-", "%l", "%ll", "%I6", "a%@%n", "%@ %y"};
    for (const char *t_format : t_formats)
    {
        SCOPED_TRACE(t_format);
        ZVStringRef t_result = nullptr;
        EXPECT_FALSE(ZVStringFormat(t_result, t_format, s_x, 1));
        EXPECT_EQ(t_result, nullptr);
        // A bad format is reported by the false return alone; a pending error is what tells
        // running out of memory apart from it.
        EXPECT_FALSE(ZVErrorIsPending());
    }
}

TEST_F(StringFormatTest, AppendFormatAddsToTheTargetOrLeavesItAlone)
{
    ZVStringRef t_target = nullptr;
    ASSERT_TRUE(ZVStringCreateMutable(0, t_target));
    ASSERT_TRUE(ZVStringAppendNativeChars(t_target, "n=", 2));

    ASSERT_TRUE(ZVStringAppendFormat(t_target, "%d, %@", 5, s_xyzw));
    EXPECT_EQ(TextOf(t_target), "n=5, xyzw");

    // "%d" is valid and comes before the bad directive, so the append must be all or nothing: the
    // 6 must not show up in the target.
    EXPECT_FALSE(ZVStringAppendFormat(t_target, "%d%q", 6));
    EXPECT_EQ(TextOf(t_target), "n=5, xyzw");
    EXPECT_FALSE(ZVErrorIsPending());
    ZVValueRelease(t_target);
}

TEST_F(StringFormatTest, OutOfMemoryFailsWithTheErrorPending)
{
    // The hook answers true for any size, so allocations fail while it is set. The outcome is kept
    // in a variable and the hook removed before any check, so that neither the checks nor later
    // tests run under it.
    ZVMemorySetFailureHook([](size_t) { return true; });
    ZVStringRef t_result = nullptr;
    bool t_made = ZVStringFormat(t_result, "%d-%@", 1, s_x);
    ZVMemorySetFailureHook(nullptr);
    EXPECT_FALSE(t_made);
    EXPECT_EQ(t_result, nullptr);
    EXPECT_TRUE(ZVErrorIsPending());
    // The error stays pending until it is reset, and would otherwise reach later tests that expect
    // none.
    ZVErrorReset();
}
