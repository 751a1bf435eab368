#include "engine/script/exec_context.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/objects/engine_globals.h"
#include "engine/script/error_list.h"
#include "engine/script/expression.h"
#include "engine/script/property_type.h"
#include "engine/script/variable.h"
#include "foundation/array.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"

namespace
{
// A null C string becomes an empty text, because building a std::string from a null pointer is
// undefined.
std::string Text(ZVStringRef p_string)
{
    const char *t_chars = ZVStringGetCString(p_string);
    return t_chars != nullptr ? t_chars : "";
}

std::string ErrorText()
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!g_exec_errors.CopyAsString(t_text.Out()))
        return "<none>";
    return Text(t_text);
}

// An expression that evaluates to a fixed value, or fails with a fixed status.
class FixedExpression : public ZVExpression
{
  public:
    // Keeps its own copy of p_value, so the caller stays responsible for releasing the one it
    // passed in. With a status other than normal the value is not delivered, and tests pass an
    // empty one.
    explicit FixedExpression(const ZVExecValue &p_value, ZVExecStatus p_status = kZVExecStatusNormal)
        : m_status(p_status)
    {
        ZVExecValueCopy(p_value, m_value);
    }
    ~FixedExpression() override { ZVExecValueRelease(m_value); }

    // Reports failure purely through the context's status and leaves r_value unwritten, so a
    // caller has to look at the status before it uses the value.
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override
    {
        // Counted ahead of the status check, so that failing evaluations count as well.
        m_evaluations++;
        if (m_status != kZVExecStatusNormal)
        {
            x_context.SetStatus(m_status);
            return;
        }
        // Hands out a copy and keeps the original, which lets one expression be evaluated several
        // times, as t_real is in the conversion tests.
        ZVExecValueCopy(m_value, r_value);
    }

    int m_evaluations = 0;

  private:
    ZVExecValue m_value;
    ZVExecStatus m_status;
};

// A text expression, owned by the test.
struct TextExpression
{
    // Ownership moves in steps: the value is made from the string, the expression copies the
    // value, and each temporary is released once the next holder has been built. What remains
    // afterwards is the expression's own copy.
    explicit TextExpression(const char *p_text)
    {
        ZVStringRef t_string;
        EXPECT_TRUE(ZVStringCreateWithCString(p_text, t_string));
        ZVExecValue t_value = ZVExecValueMakeString(t_string);
        ZVValueRelease(t_string);
        expression = new FixedExpression(t_value);
        ZVExecValueRelease(t_value);
    }
    // The tests pass the bare pointer to the context, so it stays valid just as long as this
    // object and must not be deleted elsewhere.
    ~TextExpression() { delete expression; }
    FixedExpression *expression;
};

class ExecContextTest : public ::testing::Test
{
  protected:
    // The error list is global, so it is emptied before the test as well as after it. The position
    // set here is the one that thrown lines are expected to carry.
    void SetUp() override
    {
        g_exec_errors.Clear();
        m_context.SetLineAndColumn(12, 5);
    }
    void TearDown() override
    {
        g_exec_errors.Clear();
        // The security categories are global too; left set, they would make access checks in later
        // tests fail.
        g_engine.security = 0;
        ZVExecFinalizeGlobals();
    }

    // Reads the global result variable through the context's own conversion, so a boolean or a
    // real can be compared as text, for instance 0.5 as "0.5".
    std::string ResultText()
    {
        ZVAutoRelease<ZVStringRef> t_string;
        EXPECT_TRUE(m_context.ConvertToString(ZVExecGetResultVariable()->GetValueRef(), t_string.Out()));
        return Text(t_string);
    }

    ZVExecContext m_context{nullptr, nullptr, nullptr};
};

TEST_F(ExecContextTest, ANewContextHasTheDefaultSettings)
{
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    EXPECT_EQ(t_context.GetStatus(), kZVExecStatusNormal);
    EXPECT_EQ(Text(t_context.GetItemDelimiter()), ",");
    EXPECT_EQ(Text(t_context.GetColumnDelimiter()), "\t");
    EXPECT_EQ(Text(t_context.GetLineDelimiter()), "\n");
    EXPECT_EQ(Text(t_context.GetRowDelimiter()), "\n");
    EXPECT_EQ(t_context.GetNumberFormatWidth(), 8);
    EXPECT_EQ(t_context.GetNumberFormatTrailing(), 6);
    EXPECT_EQ(t_context.GetNumberFormatForced(), 0);
    EXPECT_EQ(t_context.GetCutOff(), 35);
    EXPECT_EQ(t_context.GetStringComparisonOptions(), kZVStringOptionCaselessNormalised);
    EXPECT_FALSE(t_context.GetCaseSensitive());
    EXPECT_FALSE(t_context.GetFormSensitive());
    EXPECT_EQ(t_context.GetFlags(), 0);
    EXPECT_EQ(t_context.GetLine(), 0);
    EXPECT_EQ(t_context.GetPart(), 0u);

    // The comparison options follow from the two flags: both off gives caseless and normalised,
    // case alone gives normalised, and case with form gives exact.
    t_context.SetCaseSensitive(true);
    EXPECT_EQ(t_context.GetStringComparisonOptions(), kZVStringOptionNormalised);
    t_context.SetFormSensitive(true);
    EXPECT_EQ(t_context.GetStringComparisonOptions(), kZVStringOptionExact);
}

TEST_F(ExecContextTest, CopyFromGivesTheCopyItsOwnDelimiters)
{
    ZVAutoRelease<ZVStringRef> t_semicolon;
    ASSERT_TRUE(ZVStringCreateWithCString(";", t_semicolon.Out()));
    m_context.SetItemDelimiter(t_semicolon);
    m_context.SetNumberFormat(3, 2, 1);
    m_context.SetConvertOctals(true);
    // Taken after SetItemDelimiter, so the count already includes the reference held by m_context.
    uint32_t t_count = ZVValueGetRetainCount(t_semicolon);
    {
        ZVExecContext t_copy(nullptr, nullptr, nullptr);
        // Copied again and again, onto itself too: each copy holds one reference, and the defaults the
        // copy started with are let go (the leak check sees any that are not).
        for (int i = 0; i < 100; i++)
        {
            t_copy.CopyFrom(m_context);
            // Copying onto itself must not let go of a delimiter before taking it again, as that
            // could destroy the string while it is still in use.
            t_copy.CopyFrom(t_copy);
        }
        // After 200 copies the count is up by exactly one. A reference leaked in each pass would
        // leave it about a hundred higher, and one released too often would leave it lower.
        EXPECT_EQ(ZVValueGetRetainCount(t_semicolon), t_count + 1);
        EXPECT_EQ(t_copy.GetItemDelimiter(), t_semicolon.Get());
        EXPECT_EQ(t_copy.GetNumberFormatForced(), 1);
        EXPECT_TRUE(t_copy.GetConvertOctals());
        EXPECT_EQ(t_copy.GetLine(), 12);

        // The copy's own settings no longer reach the original.
        ZVAutoRelease<ZVStringRef> t_colon;
        ASSERT_TRUE(ZVStringCreateWithCString(":", t_colon.Out()));
        // Replacing the delimiter in the copy drops the copy's reference, so the count returns to
        // t_count while the original still has its semicolon.
        t_copy.SetItemDelimiter(t_colon);
        EXPECT_EQ(m_context.GetItemDelimiter(), t_semicolon.Get());
        EXPECT_EQ(ZVValueGetRetainCount(t_semicolon), t_count);
        // Takes the semicolon again so that the copy is destroyed while holding a reference, which
        // the check after the block needs in order to test the destructor.
        t_copy.CopyFrom(m_context);
    }
    EXPECT_EQ(ZVValueGetRetainCount(t_semicolon), t_count);

    // A delimiter only the copy still holds outlives the original's change.
    {
        ZVExecContext t_copy(nullptr, nullptr, nullptr);
        {
            // The inner block ends the test's own reference to "|", leaving the contexts as its
            // holders. Once m_context switches to the semicolon, the copy alone keeps the string
            // alive.
            ZVAutoRelease<ZVStringRef> t_bar;
            ASSERT_TRUE(ZVStringCreateWithCString("|", t_bar.Out()));
            m_context.SetLineDelimiter(t_bar);
        }
        t_copy.CopyFrom(m_context);
        m_context.SetLineDelimiter(t_semicolon);
        EXPECT_EQ(Text(t_copy.GetLineDelimiter()), "|");
    }
}

TEST_F(ExecContextTest, SharedDefaultDelimitersAreHeldWithoutAReferenceWhicheverWayTheyArrive)
{
    // The counts of the shared strings are taken before the two contexts exist, so a stray retain
    // or release by the constructors, setters, copies or destructors would show as a difference.
    uint32_t t_comma = ZVValueGetRetainCount(kZVCommaString);
    uint32_t t_tab = ZVValueGetRetainCount(kZVTabString);
    uint32_t t_line_end = ZVValueGetRetainCount(kZVLineEndString);
    ZVAutoRelease<ZVStringRef> t_semicolon;
    ASSERT_TRUE(ZVStringCreateWithCString(";", t_semicolon.Out()));
    uint32_t t_own = ZVValueGetRetainCount(t_semicolon);
    {
        ZVExecContext t_first(nullptr, nullptr, nullptr);
        ZVExecContext t_second(nullptr, nullptr, nullptr);
        // The shared strings go in and out of the slots by every route, between the slots too (a tab as the
        // item delimiter); the other string is retained and let go in step.
        for (int i = 0; i < 50; i++)
        {
            // One pass leaves both contexts with a semicolon for items and rows and a comma for
            // lines. The tab put into t_first's item slot is overwritten when t_first copies
            // t_second, whose item is still the semicolon.
            t_first.SetItemDelimiter(t_semicolon);
            t_first.SetLineDelimiter(kZVCommaString);
            t_second.CopyFrom(t_first);
            t_first.SetItemDelimiter(kZVTabString);
            t_second.SetRowDelimiter(t_semicolon);
            t_first.CopyFrom(t_second);
            // Null is accepted as a delimiter and reads back as empty text below.
            t_second.SetColumnDelimiter(nullptr);
        }
        EXPECT_EQ(Text(t_first.GetItemDelimiter()), ";");
        EXPECT_EQ(Text(t_first.GetLineDelimiter()), ",");
        EXPECT_EQ(Text(t_second.GetColumnDelimiter()), "");
        // t_first: item and row; t_second: item and row.
        EXPECT_EQ(ZVValueGetRetainCount(t_semicolon), t_own + 4);
        EXPECT_EQ(ZVValueGetRetainCount(kZVCommaString), t_comma);
        EXPECT_EQ(ZVValueGetRetainCount(kZVTabString), t_tab);
    }
    // The destructors give back the four semicolon references but must leave the shared strings
    // alone; a release too many would put their counts below the starting values.
    EXPECT_EQ(ZVValueGetRetainCount(t_semicolon), t_own);
    EXPECT_EQ(ZVValueGetRetainCount(kZVCommaString), t_comma);
    EXPECT_EQ(ZVValueGetRetainCount(kZVTabString), t_tab);
    EXPECT_EQ(ZVValueGetRetainCount(kZVLineEndString), t_line_end);
}

TEST_F(ExecContextTest, ThrowsRecordTheContextPosition)
{
    m_context.Throw(219, ZVNAME("hint"));
    EXPECT_EQ(m_context.GetStatus(), kZVExecStatusError);
    EXPECT_TRUE(m_context.HasError());
    // Moving the position between the two throws shows that it is read at the moment of the throw:
    // the first line keeps 12,5 and the second gets 13,1.
    m_context.SetLineAndColumn(13, 1);
    // 4000000000 is above the signed 32-bit maximum of 2147483647, so a signed conversion on the
    // way would print a negative number.
    m_context.ThrowWithNumber(300, 4000000000u);
    EXPECT_EQ(ErrorText(), "219,12,5,hint\n300,13,1,4000000000");

    ZVAutoRelease<ZVStringRef> t_own;
    ASSERT_TRUE(ZVStringCreateWithCString("my error", t_own.Out()));
    // The message replaces both earlier lines instead of joining them, and the throw after it adds
    // nothing, just as with a frozen list.
    m_context.UserThrow(t_own);
    EXPECT_EQ(ErrorText(), "my error");
    m_context.Throw(1);
    EXPECT_EQ(ErrorText(), "my error");
}

TEST_F(ExecContextTest, HasErrorCoversNotHandledAndNotFound)
{
    // All three statuses count as errors for callers, whereas passing a message on or leaving a
    // loop is ordinary control flow.
    const ZVExecStatus t_errors[] = {kZVExecStatusError, kZVExecStatusNotHandled, kZVExecStatusNotFound};
    for (ZVExecStatus t_status : t_errors)
    {
        m_context.SetStatus(t_status);
        EXPECT_TRUE(m_context.HasError());
    }
    const ZVExecStatus t_others[] = {kZVExecStatusNormal, kZVExecStatusPass, kZVExecStatusExitRepeat};
    for (ZVExecStatus t_status : t_others)
    {
        m_context.SetStatus(t_status);
        EXPECT_FALSE(m_context.HasError());
    }
}

TEST_F(ExecContextTest, TypedEvaluationsConvertOrAddTheCallersLine)
{
    TextExpression t_real("2.7");
    int32_t t_int = 0;
    // Conversion to an integer rounds to the nearest value instead of cutting off, so 2.7 gives 3
    // for both signed and unsigned.
    ASSERT_TRUE(m_context.EvalExprAsInt(t_real.expression, 77, t_int));
    EXPECT_EQ(t_int, 3);
    uint32_t t_uint = 0;
    ASSERT_TRUE(m_context.EvalExprAsUInt(t_real.expression, 77, t_uint));
    EXPECT_EQ(t_uint, 3u);
    double t_double = 0;
    ASSERT_TRUE(m_context.EvalExprAsDouble(t_real.expression, 77, t_double));
    EXPECT_DOUBLE_EQ(t_double, 2.7);
    EXPECT_TRUE(g_exec_errors.IsEmpty());

    TextExpression t_word("abc");
    // The code 77 is the caller's, so the line names the failing use of the value, at the
    // context's position.
    EXPECT_FALSE(m_context.EvalExprAsInt(t_word.expression, 77, t_int));
    EXPECT_EQ(m_context.GetStatus(), kZVExecStatusError);
    EXPECT_EQ(ErrorText(), "77,12,5");

    g_exec_errors.Clear();
    // Clearing the list does not touch the status, so it is set back separately before the next
    // evaluation.
    m_context.SetStatus(kZVExecStatusNormal);
    ZVBooleanRef t_boolean;
    EXPECT_FALSE(m_context.EvalExprAsBoolean(t_word.expression, 78, t_boolean));
    EXPECT_EQ(ErrorText(), "78,12,5");

    // A failing evaluation is reported the same way, whatever status it left.
    g_exec_errors.Clear();
    m_context.SetStatus(kZVExecStatusNormal);
    // Leaves the status "not handled", which the evaluation turns into a plain error before it
    // adds the caller's line.
    FixedExpression t_unhandled(ZVExecValueMakeNone(), kZVExecStatusNotHandled);
    ZVStringRef t_string;
    EXPECT_FALSE(m_context.EvalExprAsString(&t_unhandled, 79, t_string));
    EXPECT_EQ(m_context.GetStatus(), kZVExecStatusError);
    EXPECT_EQ(ErrorText(), "79,12,5");
}

TEST_F(ExecContextTest, TypedEvaluationsDeliverEveryKind)
{
    TextExpression t_point("3,4");
    ZVPoint t_point_value;
    ASSERT_TRUE(m_context.EvalExprAsPoint(t_point.expression, 1, t_point_value));
    EXPECT_EQ(t_point_value.y, 4);

    // The four numbers are left, top, right and bottom, so the width is 11 - 1 = 10 and the height
    // is 22 - 2 = 20.
    TextExpression t_rect("1,2,11,22");
    ZVRectangle t_rect_value;
    ASSERT_TRUE(m_context.EvalExprAsRectangle(t_rect.expression, 1, t_rect_value));
    EXPECT_EQ(t_rect_value.width, 10);
    EXPECT_EQ(t_rect_value.height, 20);

    TextExpression t_char("q");
    char_t t_char_value;
    ASSERT_TRUE(m_context.EvalExprAsChar(t_char.expression, 1, t_char_value));
    EXPECT_EQ(t_char_value, 'q');

    TextExpression t_name("Name");
    ZVNameRef t_name_value;
    // The reference delivered belongs to the caller, as do the mutable string, number and data
    // further down, and each is released after its check.
    ASSERT_TRUE(m_context.EvalExprAsName(t_name.expression, 1, t_name_value));
    EXPECT_TRUE(ZVNameIsEqualToCaseless(t_name_value, ZVNAME("name")));
    ZVValueRelease(t_name_value);

    ZVStringRef t_mutable;
    ASSERT_TRUE(m_context.EvalExprAsMutableString(t_name.expression, 1, t_mutable));
    EXPECT_TRUE(ZVStringIsMutable(t_mutable));
    EXPECT_EQ(Text(t_mutable), "Name");
    ZVValueRelease(t_mutable);

    // Starts from an integer rather than a text, so the number and data conversions are tried from
    // another kind of value.
    FixedExpression t_int(ZVExecValueMakeInt(9));
    ZVNumberRef t_number;
    ASSERT_TRUE(m_context.EvalExprAsNumber(&t_int, 1, t_number));
    EXPECT_EQ(ZVNumberFetchAsInteger(t_number), 9);
    ZVValueRelease(t_number);
    ZVDataRef t_data;
    ASSERT_TRUE(m_context.EvalExprAsData(&t_int, 1, t_data));
    ZVValueRelease(t_data);
    EXPECT_TRUE(g_exec_errors.IsEmpty());
}

TEST_F(ExecContextTest, StrictIntegersRefuseEmptyValues)
{
    TextExpression t_empty("");
    FixedExpression t_nothing(ZVExecValueMakeNone());
    // Starting at 5 makes the 0 below prove that the lenient form wrote a result for the empty
    // text instead of skipping it.
    int32_t t_int = 5;
    ASSERT_TRUE(m_context.EvalExprAsInt(t_empty.expression, 10, t_int));
    EXPECT_EQ(t_int, 0);
    EXPECT_FALSE(m_context.EvalExprAsStrictInt(t_empty.expression, 10, t_int));
    // Resets the status but keeps the list, so the final comparison sees both refusals in order:
    // code 10 for the empty text and code 11 for no value at all.
    m_context.SetStatus(kZVExecStatusNormal);
    uint32_t t_uint;
    EXPECT_FALSE(m_context.EvalExprAsStrictUInt(&t_nothing, 11, t_uint));
    EXPECT_EQ(ErrorText(), "10,12,5\n11,12,5");

    g_exec_errors.Clear();
    m_context.SetStatus(kZVExecStatusNormal);
    TextExpression t_seven("7");
    ASSERT_TRUE(m_context.EvalExprAsStrictUInt(t_seven.expression, 11, t_uint));
    EXPECT_EQ(t_uint, 7u);
}

TEST_F(ExecContextTest, MissingOptionalExpressionsTakeTheirDefaults)
{
    int32_t t_int = 0;
    // A null expression stands for an argument the script left out; it succeeds with the default
    // and evaluates nothing.
    ASSERT_TRUE(m_context.EvalOptionalExprAsIntWithDefault(nullptr, -4, 1, t_int));
    EXPECT_EQ(t_int, -4);
    // Starts as a string so that the null below shows the output was really written. Without a
    // default, a missing string is null and not empty.
    ZVStringRef t_string = kZVTrueString;
    ASSERT_TRUE(m_context.EvalOptionalExprAsString(nullptr, 1, t_string));
    EXPECT_EQ(t_string, nullptr);
    ASSERT_TRUE(m_context.EvalOptionalExprAsStringWithDefault(nullptr, kZVFalseString, 1, t_string));
    EXPECT_EQ(t_string, kZVFalseString);
    // A default comes back with a reference for the caller, so it is released in the same way as
    // an evaluated string.
    ZVValueRelease(t_string);

    ZVPoint t_default = {1, 1};
    ZVPoint t_storage = {0, 0};
    // The pointer works in both directions: it goes in aimed at storage for a converted value and
    // comes out aimed at the result, at the caller's default, or at nothing.
    ZVPoint *t_point = &t_storage;
    ASSERT_TRUE(m_context.EvalOptionalExprAsPoint(nullptr, &t_default, 1, t_point));
    // The default's own address is returned and nothing is copied, so it has to outlive the use of
    // t_point.
    EXPECT_EQ(t_point, &t_default);
    TextExpression t_text("5,6");
    t_point = &t_storage;
    // With an expression present the null default plays no part; "5,6" is converted into the
    // storage and the pointer stays where it was.
    ASSERT_TRUE(m_context.EvalOptionalExprAsPoint(t_text.expression, nullptr, 1, t_point));
    EXPECT_EQ(t_point, &t_storage);
    EXPECT_EQ(t_storage.x, 5);
}

TEST_F(ExecContextTest, LenientFormsSwallowWhatIsNoArrayOrNoTrue)
{
    FixedExpression t_failing(ZVExecValueMakeNone(), kZVExecStatusError);
    ZVArrayRef t_array;
    // Has no return value to test: a failed evaluation gives an empty array that the caller still
    // owns, and the status goes back to normal.
    m_context.EvalExprAsArrayOrEmpty(&t_failing, t_array);
    EXPECT_TRUE(ZVArrayIsEmpty(t_array));
    ZVValueRelease(t_array);
    EXPECT_EQ(m_context.GetStatus(), kZVExecStatusNormal);

    TextExpression t_yes("yes");
    TextExpression t_true("TRUE");
    // Starts as true so that the false from "yes" is seen to be written. In this form a text other
    // than "true", in whatever case, counts as false and not as a failure.
    bool t_flag = true;
    ASSERT_TRUE(m_context.EvalExprAsNonStrictBool(t_yes.expression, 1, t_flag));
    EXPECT_FALSE(t_flag);
    ASSERT_TRUE(m_context.EvalExprAsNonStrictBool(t_true.expression, 1, t_flag));
    EXPECT_TRUE(t_flag);
    // The strict form refuses the same "yes" and adds the caller's line.
    EXPECT_FALSE(m_context.EvalExprAsBool(t_yes.expression, 2, t_flag));
    EXPECT_EQ(ErrorText(), "2,12,5");

    // A value that is no colour leaves a line but no failure.
    g_exec_errors.Clear();
    m_context.SetStatus(kZVExecStatusNormal);
    TextExpression t_bad("no colour here");
    ZVColor t_storage;
    // Aimed at storage on the way in; the null on the way out is how the caller learns that there
    // is no colour, since the call itself succeeds.
    ZVColor *t_color = &t_storage;
    ASSERT_TRUE(m_context.EvalOptionalExprAsColorOrNone(t_bad.expression, 415, t_color));
    EXPECT_EQ(t_color, nullptr);
    EXPECT_EQ(m_context.GetStatus(), kZVExecStatusNormal);
    EXPECT_EQ(ErrorText(), "415,12,5");
}

TEST_F(ExecContextTest, RetryFormsFailOnceWithoutADebugger)
{
    TextExpression t_real("4.5");
    double t_double = 0;
    // Three codes go in, and success adds none of them. The text "4.5" and the integer 6 both
    // arrive as doubles.
    ASSERT_TRUE(m_context.EvalExprAsDoubleWithRetry(t_real.expression, 3, 4, 5, t_double));
    EXPECT_EQ(t_double, 4.5);
    FixedExpression t_int(ZVExecValueMakeInt(6));
    ASSERT_TRUE(m_context.EvalExprAsDoubleWithRetry(&t_int, 3, 4, 5, t_double));
    EXPECT_EQ(t_double, 6.0);

    TextExpression t_true("True");
    TextExpression t_other("1");
    bool t_flag = false;
    ASSERT_TRUE(m_context.EvalExprAsTrueWithRetry(t_true.expression, 3, 4, 5, t_flag));
    EXPECT_TRUE(t_flag);
    // "1" is a valid answer that is not true, so the call succeeds with false and has nothing to
    // retry.
    ASSERT_TRUE(m_context.EvalExprAsTrueWithRetry(t_other.expression, 3, 4, 5, t_flag));
    EXPECT_FALSE(t_flag);

    TextExpression t_word("abc");
    EXPECT_FALSE(m_context.EvalExprAsDoubleWithRetry(t_word.expression, 3, 4, 5, t_double));
    // One evaluation shows that there was no second attempt. Of the codes 3, 4 and 5, just the
    // last appears in the list.
    EXPECT_EQ(t_word.expression->m_evaluations, 1);
    EXPECT_EQ(ErrorText(), "5,12,5");
    EXPECT_EQ(m_context.GetStatus(), kZVExecStatusError);
}

TEST_F(ExecContextTest, ResultSettersSetTheReturnMode)
{
    ZVAutoRelease<ZVStringRef> t_five;
    ASSERT_TRUE(ZVStringCreateWithCString("5", t_five.Out()));
    m_context.SetResultForValue(t_five);
    EXPECT_EQ(ZVExecGetReturnMode(), kZVExecReturnModeValue);
    EXPECT_EQ(ResultText(), "5");
    m_context.SetResultForError(t_five);
    EXPECT_EQ(ZVExecGetReturnMode(), kZVExecReturnModeError);
    // The typed setters put the mode back to plain, so the error mode from the call before does
    // not stick to a later result.
    m_context.SetResultBoolean(false);
    EXPECT_EQ(ZVExecGetReturnMode(), kZVExecReturnModePlain);
    EXPECT_EQ(ResultText(), "false");
    m_context.SetResultReal(0.5);
    EXPECT_EQ(ResultText(), "0.5");
    m_context.SetResultNativeString("text");
    EXPECT_EQ(ResultText(), "text");
    // Sets the value mode again first; otherwise the mode would already be plain and the check
    // would not show that ClearResult resets it.
    m_context.SetResultForValue(t_five);
    m_context.ClearResult();
    EXPECT_EQ(ZVExecGetReturnMode(), kZVExecReturnModePlain);
    EXPECT_EQ(ResultText(), "");
}

TEST_F(ExecContextTest, ArrayElementsAreReadByKindOrByDefault)
{
    ZVAutoRelease<ZVArrayRef> t_array;
    ASSERT_TRUE(ZVArrayCreateMutable(t_array.Out()));
    // The entries are stored as texts, so each typed read below has to convert and not merely
    // fetch.
    const char *const t_entries[][2] = {
        {"flag", "TRUE"}, {"count", "2.5"}, {"lines", "a\nb"}, {"path", "/tmp/x"}, {"align", "Right"}};
    for (const auto &t_entry : t_entries)
    {
        ZVAutoRelease<ZVStringRef> t_value;
        ASSERT_TRUE(ZVStringCreateWithCString(t_entry[1], t_value.Out()));
        // The array needs its own hold on the value, because t_value is released at the end of
        // each pass and the entries are read after the loop.
        ASSERT_TRUE(ZVArrayStoreValue(t_array, false, ZVNAME(t_entry[0]), t_value));
    }

    ZVBooleanRef t_boolean;
    // The false argument makes the key lookup ignore case, so "FLAG" finds "flag", and its text
    // "TRUE" converts to the boolean.
    ASSERT_TRUE(m_context.CopyElementAsBoolean(t_array, ZVNAME("FLAG"), false, t_boolean));
    EXPECT_EQ(t_boolean, kZVTrue);
    ZVValueRelease(t_boolean);
    int32_t t_int = 0;
    // The text "2.5" rounds up to 3 as an integer, while the read as a real below keeps 2.5.
    ASSERT_TRUE(m_context.CopyElementAsInteger(t_array, ZVNAME("count"), false, t_int));
    EXPECT_EQ(t_int, 3);
    double t_real = 0;
    ASSERT_TRUE(m_context.CopyElementAsReal(t_array, ZVNAME("count"), false, t_real));
    EXPECT_EQ(t_real, 2.5);

    ZVArrayRef t_lines;
    ASSERT_TRUE(m_context.CopyElementAsLineList(t_array, ZVNAME("lines"), false, t_lines));
    ASSERT_EQ(ZVArrayGetCount(t_lines), 2u);
    ZVValueRef t_second;
    // Indexes start at 1, so index 2 is the last of the two lines. The fetched value is not
    // released here; it is read while t_lines still holds it.
    ASSERT_TRUE(ZVArrayFetchValueAtIndex(t_lines, 2, t_second));
    EXPECT_EQ(Text(ZVStringRef(t_second)), "b");
    ZVValueRelease(t_lines);

    ZVStringRef t_path;
    ASSERT_TRUE(m_context.CopyElementAsFilePath(t_array, ZVNAME("path"), false, t_path));
    EXPECT_EQ(Text(t_path), "/tmp/x");
    ZVValueRelease(t_path);

    // An enumeration row pairs a text with its value, and the info carries the number of rows.
    // "Right" matches "right" despite its case and gives the row's value 2, not its index 1.
    static const ZVExecEnumTypeElement t_rows[] = {{"left", 0, false}, {"right", 2, false}};
    static const ZVExecEnumTypeInfo t_align = {"test.align", 2, t_rows};
    ASSERT_TRUE(m_context.CopyElementAsEnum(t_array, ZVNAME("align"), false, &t_align, t_int));
    EXPECT_EQ(t_int, 2);

    // The exact-case lookup misses "FLAG"; a missing key fails without a line, or gives the default.
    EXPECT_FALSE(m_context.CopyElementAsBoolean(t_array, ZVNAME("FLAG"), true, t_boolean));
    EXPECT_EQ(m_context.GetStatus(), kZVExecStatusError);
    // The failed lookup left an error status; it is reset so that the optional reads start from
    // normal.
    m_context.SetStatus(kZVExecStatusNormal);
    // The optional forms turn a missing key into false, an empty string or an empty array, and
    // these are references that the caller releases like real elements.
    ASSERT_TRUE(m_context.CopyOptElementAsBoolean(t_array, ZVNAME("missing"), false, t_boolean));
    EXPECT_EQ(t_boolean, kZVFalse);
    ZVValueRelease(t_boolean);
    ZVStringRef t_string;
    ASSERT_TRUE(m_context.CopyOptElementAsString(t_array, ZVNAME("missing"), false, t_string));
    EXPECT_TRUE(ZVStringIsEmpty(t_string));
    ZVValueRelease(t_string);
    ZVArrayRef t_empty;
    ASSERT_TRUE(m_context.CopyOptElementAsFilePathList(t_array, ZVNAME("missing"), false, t_empty));
    EXPECT_TRUE(ZVArrayIsEmpty(t_empty));
    ZVValueRelease(t_empty);
    EXPECT_TRUE(g_exec_errors.IsEmpty());
}

TEST_F(ExecContextTest, SecureModeRefusesForbiddenCategoriesAtTheStatementsPosition)
{
    // A set bit forbids its category. With disk and privacy set, those two checks fail, while
    // network, process and printing still pass.
    g_engine.security = kZVSecurityCategoryDisk | kZVSecurityCategoryPrivacy;
    EXPECT_FALSE(m_context.CheckDiskAccess());
    EXPECT_EQ(m_context.GetStatus(), kZVExecStatusError);
    EXPECT_EQ(ErrorText(), "679,12,5");
    // Back to normal first, so that the check after the three permitted categories shows they
    // leave the status alone.
    m_context.SetStatus(kZVExecStatusNormal);
    EXPECT_TRUE(m_context.CheckNetworkAccess());
    EXPECT_TRUE(m_context.CheckProcessAccess());
    EXPECT_TRUE(m_context.CheckPrintingAccess());
    EXPECT_EQ(m_context.GetStatus(), kZVExecStatusNormal);
    // The second refusal is expected at 20,3, which ties it to the position at the time of the
    // check and not to that of the first refusal.
    m_context.SetLineAndColumn(20, 3);
    EXPECT_FALSE(m_context.CheckPrivacyAccess());
    EXPECT_EQ(ErrorText(), "679,12,5\n685,20,3");
}

TEST_F(ExecContextTest, SettingItOutsideAHandlerChangesNothing)
{
    // The context was built from null pointers, so there is no variable for "it". Setting it is
    // then ignored without an error, and no calling object can be named either.
    EXPECT_EQ(m_context.GetItReference(), nullptr);
    m_context.SetIt(kZVTrueString);
    m_context.SetItToEmpty();
    EXPECT_EQ(m_context.GetStatus(), kZVExecStatusNormal);
    ZVObjectHandle t_handle;
    EXPECT_FALSE(m_context.GetCallingObjectHandle(t_handle));
}

TEST_F(ExecContextTest, TextsEvaluateAsOneWholeExpression)
{
    ZVAutoRelease<ZVStringRef> t_number, t_trailing, t_quoted;
    ASSERT_TRUE(ZVStringCreateWithCString("42", t_number.Out()));
    ASSERT_TRUE(ZVStringCreateWithCString("42 43", t_trailing.Out()));
    ASSERT_TRUE(ZVStringCreateWithCString("\"some text\"", t_quoted.Out()));
    ZVValueRef t_value;
    ASSERT_TRUE(ZVExecContext::EvalTextAsExpression(m_context, t_number, t_value));
    double t_real = 0;
    ASSERT_TRUE(m_context.ConvertToReal(t_value, t_real));
    EXPECT_EQ(t_real, 42.0);
    ZVValueRelease(t_value);

    ZVExecValue t_exec;
    ASSERT_TRUE(ZVExecContext::EvalTextAsExecValue(m_context, t_quoted, t_exec));
    ZVStringRef t_string;
    // Converting to a string reference shows that the quotes mark the literal and are not part of
    // its value.
    ASSERT_TRUE(ZVExecTypeConvert(m_context, t_exec.type, &t_exec, kZVExecValueTypeStringRef, &t_string));
    EXPECT_EQ(Text(t_string), "some text");
    ZVValueRelease(t_string);

    // Text after the expression refuses the whole text, without an execution error line.
    EXPECT_FALSE(ZVExecContext::EvalTextAsExpression(m_context, t_trailing, t_value));
    EXPECT_EQ(m_context.GetStatus(), kZVExecStatusError);
    EXPECT_TRUE(g_exec_errors.IsEmpty());
    // TearDown empties g_exec_errors but not the parse errors, so a test that parses bad text
    // clears them itself.
    g_parse_errors.Clear();
}

TEST_F(ExecContextTest, DoRunsNothingWhenALineIsNoCommand)
{
    // An empty text is a valid script with nothing to do, so the status stays normal.
    ZVExecContext::DoScript(m_context, kZVEmptyString, 20, 3);
    EXPECT_EQ(m_context.GetStatus(), kZVExecStatusNormal);
    EXPECT_TRUE(g_exec_errors.IsEmpty());

    ZVAutoRelease<ZVStringRef> t_text;
    // The first line names a handler that does not exist and would fail if it ran. The single line
    // about "then" shows that the whole text is checked before any of it is executed.
    ASSERT_TRUE(ZVStringCreateWithCString("zvUnknownHandler\nthen", t_text.Out()));
    ZVExecContext::DoScript(m_context, t_text, 20, 3);
    EXPECT_EQ(m_context.GetStatus(), kZVExecStatusError);
    // The position 20,3 comes from the arguments of the call and not from the context, which is
    // still at 12,5. The hint is the word that is no command.
    EXPECT_EQ(ErrorText(), "167,20,3,then");

    g_exec_errors.Clear();
    m_context.SetStatus(kZVExecStatusNormal);
    ZVAutoRelease<ZVStringRef> t_number;
    // A line that begins with a number is refused under a different code, 166, with its first
    // token "12" as the hint.
    ASSERT_TRUE(ZVStringCreateWithCString("12 + 1", t_number.Out()));
    ZVExecContext::DoScript(m_context, t_number, 21, 1);
    EXPECT_EQ(m_context.GetStatus(), kZVExecStatusError);
    EXPECT_EQ(ErrorText(), "166,21,1,12");
    g_parse_errors.Clear();
}
} // namespace

// Stands outside the unnamed namespace but can still use the fixture, as names declared there are
// visible in the rest of the same source file.
TEST_F(ExecContextTest, WholeNumbersFormatAsTheirDecimalDigits)
{
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    // A 64-bit value holds both ranges in one table, from -2147483648 up to 4294967295. The lowest
    // value is written as a subtraction because 2147483648 does not fit a 32-bit int, so negating
    // it would not give an int constant.
    const struct
    {
        int64_t value;
        bool is_unsigned;
        const char *expected;
    } kCases[] = {{0, false, "0"},           {7, false, "7"},           {-7, false, "-7"},
                  {10, false, "10"},         {-2147483647 - 1, false, "-2147483648"},
                  {2147483647, false, "2147483647"}, {4294967295, true, "4294967295"}, {0, true, "0"}};
    for (const auto &t_case : kCases)
    {
        ZVStringRef t_text = nullptr;
        // The flag picks the formatter, and the cast narrows to the type it takes. 4294967295
        // needs the unsigned one, as it is out of range for int32_t.
        bool t_ok = t_case.is_unsigned ? t_context.FormatUnsignedInteger(uint32_t(t_case.value), t_text)
                                       : t_context.FormatInteger(int32_t(t_case.value), t_text);
        ASSERT_TRUE(t_ok) << t_case.expected;
        EXPECT_STREQ(ZVStringGetCString(t_text), t_case.expected);
        // Each successful call delivers a new reference, so it is released in every pass.
        ZVValueRelease(t_text);
    }
}
