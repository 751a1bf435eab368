// The parse forms of the built-in function nodes: which texts parse into which nodes, and the error lines of
// the texts that do not.
#include <gtest/gtest.h>

#include <string>

#include "engine/objects/engine_globals.h"
#include "engine/script/error_list.h"
#include "engine/script/expression.h"
#include "engine/script/factories.h"
#include "engine/script/functions/function.h"
#include "engine/exec/functions/function_table.h"
#include "engine/script/handler_list.h"
#include "engine/script/script_point.h"
#include "foundation/string.h"

namespace
{

class FunctionParseTest : public ::testing::Test
{
  protected:
    void TearDown() override { g_parse_errors.Clear(); }

    // The printed tree, or "error" and the error numbers in order ("error 124 141 110").
    std::string Parse(const char *p_text)
    {
        g_parse_errors.Clear();
        ZVAutoRelease<ZVStringRef> t_text;
        EXPECT_TRUE(ZVStringCreateWithCString(p_text, t_text.Out()));
        ZVScriptPoint t_point = ZVScriptPoint::ZVScriptPointFromString(nullptr, &m_list, t_text.Get());
        ZVExpression *t_root = nullptr;
        if (ZVScriptPointParseExpression(t_point, false, false, t_root) != kZVParseStatusNormal)
        {
            ZVAutoRelease<ZVStringRef> t_errors;
            g_parse_errors.CopyAsString(t_errors.Out());
            std::string t_lines = t_errors.Get() != nullptr ? ZVStringGetCString(t_errors.Get()) : "";
            std::string t_result = "error";
            size_t t_start = 0;
            while (t_start < t_lines.size())
            {
                t_result += " " + std::to_string(strtoul(t_lines.c_str() + t_start, nullptr, 10));
                size_t t_end = t_lines.find('\n', t_start);
                if (t_end == std::string::npos)
                    break;
                t_start = t_end + 1;
            }
            return t_result;
        }
        ZVAutoRelease<ZVStringRef> t_printed;
        EXPECT_TRUE(ZVExpressionCopyDescription(t_root, t_printed.Out()));
        delete t_root;
        return ZVStringGetCString(t_printed.Get());
    }

    ZVScriptHandlerList m_list;
};

// Each form's accepted texts and the error lines of the others, the node's own code before the parser's 110.
TEST_F(FunctionParseTest, FormsAcceptTheirTextsAndReportTheirCodes)
{
    struct Case
    {
        const char *text;
        const char *expected;
    };
    const Case kCases[] = {
        // None: "the" alone or empty parentheses.
        {"the date", "date()"},
        {"date()", "date()"},
        {"date", "error 124 141 110"},
        {"date(1)", "error 141 110"},
        // One: "of" and a single factor after "the", else exactly one argument.
        {"the abs of -3 + 1", "(abs((-3))+1)"},
        {"abs(-3 + 1)", "abs(((-3)+1))"},
        {"abs()", "error 3 110"},
        {"abs(1, 2)", "error 3 110"},
        {"abs(1", "error 125 3 110"},
        {"the abs", "error 123 110"},
        // One or two, two bodies: round.
        {"round(1.5, 2)", "round(1.5,2)"},
        {"round(1, 2, 3)", "error 354 110"},
        // "the" refused.
        {"the mcisendstring of x", "error 240 110"},
        {"mcisendstring(x)", "mcisendstring(x)"},
        // Fixed counts.
        {"baseconvert(x, 10)", "error 27 110"},
        {"baseconvert(x, 10, 2)", "baseconvert(x,10,2)"},
        {"setresource(a, b, c, d, e)", "error 350 110"},
        {"matrixmultiply(a)", "error 238 110"},
        // Ids without a node.
        {"templatebutton()", "error 110"},
        // Parameter lists.
        {"format()", "error 140 110"},
        {"matchtext(x)", "error 237 110"},
        {"the sum of x", "error 124 408 110"},
        {"sum()", "sum()"},
        {"average(1,,3)", "arithmeticmean(1,,3)"},
        // Their own forms.
        {"messagedigest(x)", "error 578 110"},
        {"uuid(a, b)", "error 524 110"},
        {"uuid()", "uuid()"},
        {"the files", "files()"},
        {"files(a, b, c)", "error 575 110"},
        {"lineoffset(a, b, 1)", "lineoffset(a,b,1)"},
        {"lineoffset(a)", "error 258 110"},
        {"the me", "error 242 110"},
        {"selectedtext", "error 124 110"},
        {"the keys of x", "keys(x)"},
        // A "the" that no clipboard word follows begins the array; a clipboard word names the board.
        {"the keys of the commandarguments", "keys(cmdargs())"},
        {"keys(the commandarguments)", "keys(cmdargs())"},
        {"the keys of the clipboarddata", "keys()"},
        {"the keys of the", "error 114 209 110"},
        {"textencode(a, b, c)", "error 543 110"},
    };
    for (const Case &t_case : kCases)
        EXPECT_EQ(Parse(t_case.text), t_case.expected) << t_case.text;
}

// The table of the common forms: every row is found by its id, and its bodies take no more arguments than
// its form reads (the short body one fewer, since it serves when the last optional one is missing).
TEST(FunctionTableTest, RowsAgreeWithTheirForms)
{
    uint32_t t_rows = 0;
    for (uint32_t t_id = 1; t_id <= kZVFunctionIdCount; t_id++)
    {
        const ZVFunctionRow *t_row = ZVFunctionFindRow(t_id);
        if (t_row == nullptr)
            continue;
        t_rows++;
        EXPECT_EQ(t_row->id, t_id);
        EXPECT_LE(t_row->body.arity, t_row->slot_count) << t_id;
        const ZVFunctionThunks &t_thunks = ZVFunctionGetThunks(*t_row);
        EXPECT_NE(t_thunks.body, nullptr) << t_id;
        EXPECT_EQ((t_row->flags & kZVFunctionHasShortBody) != 0, t_thunks.short_body != nullptr) << t_id;
        if (t_thunks.short_body != nullptr)
        {
            EXPECT_LT(t_row->short_body.arity, t_row->slot_count) << t_id;
            EXPECT_NE(t_row->slot_flags[t_row->slot_count - 1] & kZVFunctionSlotOptional, 0) << t_id;
        }
        if (t_row->form == kZVFunctionFormNone)
        {
            EXPECT_EQ(t_row->body.arity, 0u) << t_id;
        }
    }
    // The special classes (offsets, encodings, parameter lists, objects, files, digests) are not rows.
    EXPECT_EQ(t_rows, 264u - 11 - 4 - 17 - 16 - 5);
}

// The word operators read their own words.
TEST_F(FunctionParseTest, WordOperatorsReadTheirForms)
{
    struct Case
    {
        const char *text;
        const char *expected;
    };
    const Case kCases[] = {
        {"x is an ascii string", "(is a x)"},
        {"x is an ascii", "error 204"},
        {"x is a thing", "error 204"},
        {"x is strictly a binary", "error 563"},
        {"x is strictly a thing", "error 564"},
        {"x is strictly nothing", "(is strictly x)"},
        {"x is among the keys of y", "(x is among y)"},
        {"x is not among the elements of y", "error 203"},
        {"x begins y", "error 473"},
        {"x begins with y", "(x begins with y)"},
        {"there x", "error 417"},
        {"there is", "error 418"},
        {"there is a file x", "(there is x)"},
    };
    for (const Case &t_case : kCases)
        EXPECT_EQ(Parse(t_case.text).substr(0, std::string(t_case.expected).size()), t_case.expected) << t_case.text;
}

} // namespace
