// The parse and execution error lists: the line format, the first position, the cap, suppression and
// freezing.
#include <gtest/gtest.h>

#include <string>

#include "engine/script/error_list.h"
#include "engine/script/script_point.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "tests/engine/objects/test_object.h"

namespace
{

// Copies the list's text out as a std::string, so a test can compare it after the list has moved
// on. CopyAsString hands over a reference that has to be released here, and the characters must be
// copied before that release because the C string belongs to t_text.
std::string Text(const ZVErrorList &p_list)
{
    ZVStringRef t_text;
    EXPECT_TRUE(p_list.CopyAsString(t_text));
    std::string t_result = ZVStringGetCString(t_text);
    ZVValueRelease(t_text);
    return t_result;
}

// Gives each test its own list, while g_parse_errors is one global that script points report to
// and that would carry lines over into the next test.
class ErrorListTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        m_list.Clear();
        g_parse_errors.Clear();
    }
    ZVErrorList m_list;
};

TEST_F(ErrorListTest, LinesCarryNumberLineColumnAndAOneLineHint)
{
    // The table below holds bare references taken with Get(), so these owners have to live until
    // the loop over it has ended.
    ZVAutoRelease<ZVNumberRef> t_half, t_three;
    ASSERT_TRUE(ZVNumberCreateWithReal(2.5, t_half.Out()));
    ASSERT_TRUE(ZVNumberCreateWithReal(3.0, t_three.Out()));
    ZVAutoRelease<ZVDataRef> t_data;
    ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>("d\xe9"), 2, t_data.Out()));
    ZVAutoRelease<ZVArrayRef> t_array;
    ASSERT_TRUE(ZVArrayCreateMutable(t_array.Out()));
    ZVAutoRelease<ZVStringRef> t_two_lines;
    ASSERT_TRUE(ZVStringCreateWithCString("first\nsecond", t_two_lines.Out()));

    // The adders are plain function pointers, which a lambda converts to only if it captures
    // nothing. That is why the value travels as a second argument instead of being picked up from
    // the locals above.
    struct Case
    {
        const char *what;
        void (*add)(ZVErrorList &, ZVValueRef);
        ZVValueRef value;
        const char *expected;
    };
    // A line reads code, line, column and then the hint, so 5, 3, 7 with "abc" gives "5,3,7,abc".
    // The hint ends at its first line feed; if nothing is left of it, the comma goes too, as
    // "\nabc" gives "5,3,7". An array, null or a null pointer still adds its line, just without a
    // hint.
    const Case t_cases[] = {
        {"no hint", [](ZVErrorList &l, ZVValueRef) { l.Add(5, 3, 7); }, nullptr, "5,3,7"},
        {"c string", [](ZVErrorList &l, ZVValueRef) { l.AddWithCString(5, 3, 7, "abc"); }, nullptr, "5,3,7,abc"},
        {"two lines", [](ZVErrorList &l, ZVValueRef) { l.AddWithCString(5, 3, 7, "abc\ndef"); }, nullptr,
         "5,3,7,abc"},
        {"hint that starts with a line feed",
         [](ZVErrorList &l, ZVValueRef) { l.AddWithCString(5, 3, 7, "\nabc"); }, nullptr, "5,3,7"},
        {"empty c string", [](ZVErrorList &l, ZVValueRef) { l.AddWithCString(5, 3, 7, ""); }, nullptr, "5,3,7"},
        {"number", [](ZVErrorList &l, ZVValueRef) { l.AddWithNumber(5, 3, 7, 4000000000u); }, nullptr,
         "5,3,7,4000000000"},
        {"wide fields", [](ZVErrorList &l, ZVValueRef) { l.Add(65535, 65535, 65535); }, nullptr,
         "65535,65535,65535"},
        {"real 2.5", [](ZVErrorList &l, ZVValueRef v) { l.AddWithValue(5, 3, 7, v); }, t_half.Get(), "5,3,7,2.5"},
        {"real 3.0", [](ZVErrorList &l, ZVValueRef v) { l.AddWithValue(5, 3, 7, v); }, t_three.Get(), "5,3,7,3"},
        {"true", [](ZVErrorList &l, ZVValueRef v) { l.AddWithValue(5, 3, 7, v); }, kZVTrue, "5,3,7,true"},
        {"name", [](ZVErrorList &l, ZVValueRef v) { l.AddWithValue(5, 3, 7, v); }, ZVNAME("Handler"),
         "5,3,7,Handler"},
        {"string of two lines", [](ZVErrorList &l, ZVValueRef v) { l.AddWithValue(5, 3, 7, v); },
         t_two_lines.Get(), "5,3,7,first"},
        {"data as native text", [](ZVErrorList &l, ZVValueRef v) { l.AddWithValue(5, 3, 7, v); }, t_data.Get(),
         "5,3,7,d\xc3\xa9"},
        {"array", [](ZVErrorList &l, ZVValueRef v) { l.AddWithValue(5, 3, 7, v); }, t_array.Get(), "5,3,7"},
        {"null", [](ZVErrorList &l, ZVValueRef v) { l.AddWithValue(5, 3, 7, v); }, kZVNull, "5,3,7"},
        {"nothing", [](ZVErrorList &l, ZVValueRef v) { l.AddWithValue(5, 3, 7, v); }, nullptr, "5,3,7"},
    };
    for (const Case &t_case : t_cases)
    {
        // Starting each row from an empty list makes the count of 1 below meaningful: a hint with
        // a line feed must not turn into a second line.
        m_list.Clear();
        t_case.add(m_list, t_case.value);
        // The C string of the copy is UTF-8 for the data case's e-acute.
        ZVStringRef t_text;
        ASSERT_TRUE(m_list.CopyAsString(t_text));
        char *t_utf8;
        // The UTF-8 buffer is a separate allocation from the string, so it is freed by
        // ZVMemoryDeallocate while the string itself is released.
        ASSERT_TRUE(ZVStringConvertToUTF8String(t_text, t_utf8));
        EXPECT_EQ(std::string(t_utf8), t_case.expected) << t_case.what;
        ZVMemoryDeallocate(t_utf8);
        ZVValueRelease(t_text);
        EXPECT_EQ(m_list.GetCount(), 1) << t_case.what;
    }
}

TEST_F(ErrorListTest, LinesJoinWithLineFeedsAndTheFirstPositionIsTheFirstWithALine)
{
    EXPECT_TRUE(m_list.IsEmpty());
    EXPECT_EQ(Text(m_list), "");
    m_list.Add(1, 0, 0);
    m_list.Add(2, 4, 5);
    m_list.Add(3, 6, 7);
    EXPECT_EQ(Text(m_list), "1,0,0\n2,4,5\n3,6,7");
    EXPECT_EQ(m_list.GetCount(), 3);
    uint32_t t_line, t_column;
    // The entry 1,0,0 has no line and is passed over, 2,4,5 supplies the position, and the later
    // 6,7 does not replace it.
    m_list.GetFirstPosition(t_line, t_column);
    EXPECT_EQ(t_line, 4);
    EXPECT_EQ(t_column, 5);
    EXPECT_FALSE(m_list.IsEmpty());

    m_list.Clear();
    EXPECT_TRUE(m_list.IsEmpty());
    EXPECT_EQ(m_list.GetCount(), 0);
    // Both outputs still hold 4 and 5 from the call above, so reading 0 shows that an empty list
    // writes them rather than leaving them alone.
    m_list.GetFirstPosition(t_line, t_column);
    EXPECT_EQ(t_line, 0);
    EXPECT_EQ(t_column, 0);
}

TEST_F(ErrorListTest, AListHoldsAtMost1025LinesButStillRecordsTheFirstPosition)
{
    for (int i = 0; i < 1025; i++)
        m_list.Add(7, 0, 0);
    std::string t_full = Text(m_list);
    EXPECT_EQ(m_list.GetCount(), 1025);
    // Neither add changes the text or the count, yet the position 9,10 is taken from the first of
    // them.
    m_list.Add(8, 9, 10);
    m_list.AddWithCString(8, 9, 10, "more");
    EXPECT_EQ(Text(m_list), t_full);
    EXPECT_EQ(m_list.GetCount(), 1025);
    uint32_t t_line, t_column;
    m_list.GetFirstPosition(t_line, t_column);
    EXPECT_EQ(t_line, 9);
    EXPECT_EQ(t_column, 10);
}

TEST_F(ErrorListTest, SuppressionSilencesEveryAdd)
{
    {
        // The guard raises g_error_suppression for the life of this block, and its destructor
        // brings it back to 0. The checks after the block depend on that scope ending first.
        ZVErrorSuppression t_quiet;
        EXPECT_EQ(g_error_suppression, 1);
        m_list.Add(1, 2, 3);
        m_list.AddWithCString(1, 2, 3, "x");
        m_list.AddWithNumber(1, 2, 3, 4);
        m_list.AddWithValue(1, 2, 3, kZVTrue);
        ZVAutoRelease<ZVStringRef> t_script;
        // A quote that is not closed makes Next fail, which brings the parser's own list under the
        // same test: the status is still an error, but g_parse_errors stays empty.
        ASSERT_TRUE(ZVStringCreateWithCString("\"open", t_script.Out()));
        ZVScriptPoint t_point(t_script);
        ZVTokenType t_type;
        EXPECT_EQ(t_point.Next(t_type), kZVParseStatusError);
    }
    EXPECT_EQ(g_error_suppression, 0);
    EXPECT_TRUE(m_list.IsEmpty());
    EXPECT_TRUE(g_parse_errors.IsEmpty());
    uint32_t t_line, t_column;
    // A suppressed add leaves no position behind, unlike an add beyond the cap.
    m_list.GetFirstPosition(t_line, t_column);
    EXPECT_EQ(t_line, 0);
}

TEST_F(ErrorListTest, AFrozenMessageIgnoresAddsUntilCleared)
{
    ZVAutoRelease<ZVStringRef> t_message;
    ASSERT_TRUE(ZVStringCreateWithCString("thrown value", t_message.Out()));
    // The second argument freezes the list, so the add that follows is dropped.
    ASSERT_TRUE(m_list.SetMessage(t_message, true));
    m_list.Add(1, 2, 3);
    EXPECT_EQ(Text(m_list), "thrown value");
    EXPECT_TRUE(m_list.IsFrozen());

    // Without freezing, the message is re-raised and lines are added after it.
    ASSERT_TRUE(m_list.SetMessage(t_message, false));
    m_list.Add(603, 4, 5);
    EXPECT_EQ(Text(m_list), "thrown value\n603,4,5");
    // The list's text is its own copy.
    EXPECT_EQ(std::string(ZVStringGetCString(t_message)), "thrown value");

    ASSERT_TRUE(m_list.SetMessage(t_message, true));
    // Clear drops the freeze along with the text, so the next add starts a list with a single
    // line.
    m_list.Clear();
    EXPECT_FALSE(m_list.IsFrozen());
    m_list.Add(1, 2, 3);
    EXPECT_EQ(Text(m_list), "1,2,3");
}

TEST_F(ErrorListTest, ACopyOfTheTextDoesNotChangeWithTheList)
{
    m_list.Add(1, 2, 3);
    ZVStringRef t_copy;
    ASSERT_TRUE(m_list.CopyAsString(t_copy));
    // Adding and then clearing after the copy was taken covers both ways in which the list could
    // alter a shared buffer.
    m_list.Add(4, 5, 6);
    EXPECT_EQ(std::string(ZVStringGetCString(t_copy)), "1,2,3");
    m_list.Clear();
    EXPECT_EQ(std::string(ZVStringGetCString(t_copy)), "1,2,3");
    ZVValueRelease(t_copy);
}

TEST_F(ErrorListTest, AddAtPointTakesThePointsLineColumnAndToken)
{
    ZVAutoRelease<ZVStringRef> t_script;
    ASSERT_TRUE(ZVStringCreateWithCString("put x\n  into  y", t_script.Out()));
    // The four calls below step over "put", "x", "into" and "y", crossing the line end, so the
    // point finishes on the last token.
    ZVScriptPoint t_point = ZVScriptPoint::ZVScriptPointFromString(nullptr, nullptr, t_script);
    ZVTokenType t_type;
    ASSERT_EQ(t_point.NextSkippingLineEnds(t_type), kZVParseStatusNormal);
    ASSERT_EQ(t_point.NextSkippingLineEnds(t_type), kZVParseStatusNormal);
    ASSERT_EQ(t_point.NextSkippingLineEnds(t_type), kZVParseStatusNormal);
    ASSERT_EQ(t_point.NextSkippingLineEnds(t_type), kZVParseStatusNormal);
    // At "y", line 2: the column is that of the token before, "into", at column 3.
    m_list.AddAtPoint(117, t_point);
    // After Backup the point gives the same line and column but no token, so the second line ends
    // without a hint.
    t_point.Backup();
    m_list.AddAtPoint(118, t_point);
    EXPECT_EQ(Text(m_list), "117,2,3,y\n118,2,3");
}

TEST_F(ErrorListTest, ClearingForgetsTheObjectOfTheError)
{
    TestObject t_object;
    // The list is given the address of a local that dies before TearDown runs, so the pointer has
    // to be gone by the end of the test.
    m_list.SetErrorObject(&t_object);
    EXPECT_EQ(m_list.GetErrorObject(), &t_object);
    m_list.Clear();
    EXPECT_EQ(m_list.GetErrorObject(), nullptr);
}

} // namespace
