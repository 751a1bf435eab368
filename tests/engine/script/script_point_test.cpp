// The scanner: tokens, spaces and comments, lines and columns, keyword and constant lookup, name scopes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/script/error_list.h"
#include "engine/script/script_point.h"
#include "engine/script/token_ids.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"

namespace
{

// Returns a reference the caller owns and must release, which the tests do by handing it to a
// ZVAutoRelease. The length comes from strlen, so the text ends at the first zero byte.
ZVStringRef MakeString(const char *p_utf8)
{
    ZVStringRef t_string;
    EXPECT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(p_utf8), uint32_t(strlen(p_utf8)),
                                        kZVStringEncodingUTF8, false, t_string));
    return t_string;
}

// The converted bytes are a buffer this function has to free. The string is built from the byte
// count and not from a terminator, so a zero inside the text would be kept.
std::string Utf8(ZVStringRef p_string)
{
    char *t_bytes;
    uint32_t t_count;
    EXPECT_TRUE(ZVStringConvertToUTF8(p_string, t_bytes, t_count));
    std::string t_text(t_bytes, t_count);
    ZVMemoryDeallocate(t_bytes);
    return t_text;
}

// Flattens the shared error list to text such as "268,1,1,abc": the error number, two position
// fields and, where the error has one, a hint. The copy is owned here and released once it is
// converted.
std::string ErrorText()
{
    ZVStringRef t_text;
    EXPECT_TRUE(g_parse_errors.CopyAsString(t_text));
    std::string t_result = Utf8(t_text);
    ZVValueRelease(t_text);
    return t_result;
}

// A point over the text as an object's script (line 1, column 1).
ZVScriptPoint MakePoint(const char *p_utf8)
{
    // Takes over the reference from MakeString and drops it on return; the point goes on reading
    // after that.
    ZVAutoRelease<ZVStringRef> t_string(MakeString(p_utf8));
    return ZVScriptPoint::ZVScriptPointFromString(nullptr, nullptr, t_string);
}

// Every token as "text/type", "EOL" for a line end (after which the scan moves to the next statement),
// "EOS" at the end and "ERR" for a scanning error.
std::string ScanAll(ZVScriptPoint &x_point)
{
    std::string t_out;
    // The bound turns a scanner that stops advancing into a failed comparison ending in " ..."
    // instead of a test that hangs.
    for (int i = 0; i < 100; i++)
    {
        ZVTokenType t_type;
        ZVParseStatus t_status = x_point.Next(t_type);
        // The separator goes in before the status is known, so the endings below add no space of
        // their own. An empty script therefore gives exactly "EOS".
        if (!t_out.empty())
            t_out += ' ';
        if (t_status == kZVParseStatusNormal)
            t_out += Utf8(x_point.GetTokenString()) + "/" + std::to_string(t_type);
        else if (t_status == kZVParseStatusEndOfLine)
        {
            t_out += "EOL";
            // Next stops at a line end without passing it, so the scan has to be moved on here.
            // For "a;" nothing follows the semicolon, which gives "a/15 EOL EOS".
            if (x_point.SkipToNextLine() == kZVParseStatusEndOfScript)
                return t_out + " EOS";
        }
        else if (t_status == kZVParseStatusEndOfScript)
            return t_out + "EOS";
        else
            return t_out + "ERR";
    }
    return t_out + " ...";
}

// The error list and the installed scope are global state, so each test starts with an empty list
// and leaves neither errors nor a scope behind for the next one.
class ScriptPointTest : public ::testing::Test
{
  protected:
    void SetUp() override { g_parse_errors.Clear(); }
    void TearDown() override
    {
        g_parse_errors.Clear();
        // A scope installed by a test points into that test's fixture, so it has to be taken out
        // before the fixture goes.
        ZVScriptPointSetScope(nullptr);
    }
};

// The number after each slash is the token type: here words give 15, numbers 8, quoted literals
// 17, operators 6 and a minus 7. Each script must also scan to its end without adding to the error
// list.
TEST_F(ScriptPointTest, TrickyScriptsScanIntoTheirTokens)
{
    struct Case
    {
        const char *script;
        const char *tokens;
    };
    // Rows worth knowing before the scanner is changed: "1.2.3" stays one number token, and
    // "12abc" is one too, while "12g" splits into 12 and g. A # starts a comment, but directly
    // after $ it belongs to the token "$#". "=<" is read as one operator token although it is not
    // a known operator. A line break inside a block comment gives no EOL, and \r\n counts as one
    // line end.
    static const Case s_cases[] = {
        {"put 1 into x; put 2 into y", "put/15 1/8 into/15 x/15 EOL put/15 2/8 into/15 y/15 EOS"},
        {"x--y\nz", "x/15 EOL z/15 EOS"},
        {"a-b", "a/15 -/7 b/15 EOS"},
        {"- -", "-/7 -/7 EOS"},
        {"a // c\nb # d\nc", "a/15 EOL b/15 EOL c/15 EOS"},
        {"a /* one\r\ntwo */ b", "a/15 b/15 EOS"},
        {"a/b /c", "a/15 //6 b/15 //6 c/15 EOS"},
        {"put \\ the rest\n  x", "put/15 x/15 EOS"},
        {"a \\", "a/15 EOS"},
        {"\"\" \"a b\" \"x--y\"", "/17 a b/17 x--y/17 EOS"},
        {"1e+5 0x1F .5 1.2.3 12g 3E-2", "1e+5/8 0x1F/8 .5/8 1.2.3/8 12/8 g/15 3E-2/8 EOS"},
        {"12abc 7e", "12abc/8 7e/8 EOS"},
        {"$# $#a $abc a.b?c x2", "$#/15 $#/15 a/15 $abc/15 a.b?c/15 x2/15 EOS"},
        {"<= <> =< && a<b", "<=/6 <>/6 =</6 &&/6 a/15 </6 b/15 EOS"},
        {"a(b)[c]{d},e", "a/15 (/9 b/15 )/10 [/11 c/15 ]/12 {/18 d/15 }/19 ,/13 e/15 EOS"},
        {"?x ?", "?x/15 ?/15 EOS"},
        {"x\r\ny\rz", "x/15 EOL y/15 EOL z/15 EOS"},
        {"a;", "a/15 EOL EOS"},
        {"put \"a;b\" c\nd", "put/15 a;b/17 c/15 EOL d/15 EOS"},
        // Code points above 255: the table's identifier and operator characters, Unicode identifiers.
        {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xe2\x89\xa0 \xce\xbbx",
         "\xc3\xa9t\xc3\xa9/15 \xe2\x82\xac/15 \xe2\x89\xa0/6 \xce\xbbx/15 EOS"},
        {"\xf0\x9d\x90\x80z", "\xf0\x9d\x90\x80z/15 EOS"},
        // A character of no class that is no identifier is a token of its own (type 0).
        {"a\xc2\x80" "b", "a/15 \xc2\x80/0 b/15 EOS"},
        {"", "EOS"},
        {"   \t  ", "EOS"},
    };
    for (const Case &t_case : s_cases)
    {
        ZVScriptPoint t_point = MakePoint(t_case.script);
        EXPECT_EQ(ScanAll(t_point), t_case.tokens) << t_case.script;
        // Checked apart from the tokens, because an error could be recorded without changing what
        // the scan returns.
        EXPECT_TRUE(g_parse_errors.IsEmpty()) << t_case.script;
    }
}

// The scanner meets the end of the text while looking for the closing mark. It reports the error
// and goes back to where the comment opened, undoing the line it had counted on the way.
TEST_F(ScriptPointTest, UnterminatedBlockCommentIsError267AtTheComment)
{
    ZVScriptPoint t_point = MakePoint("a /* never\nclosed");
    EXPECT_EQ(ScanAll(t_point), "a/15 ERR");
    EXPECT_EQ(ErrorText(), "267,1,1");
    // The point is back at the "/*", on the line where it began.
    EXPECT_EQ(t_point.GetLine(), 1);
    EXPECT_EQ(t_point.GetColumn(), 3);
    EXPECT_EQ(t_point.GetCurrentChar(), codepoint_t('/'));
}

// The literal may not run over a line end. The hint is its text without the opening quote, and the
// scan stops in front of the line break, so a caller can go on with the next statement after the
// error.
TEST_F(ScriptPointTest, UnterminatedQuoteIsError268WithTheLiteralAsHint)
{
    ZVScriptPoint t_point = MakePoint("put \"abc\nnext");
    ZVTokenType t_type;
    ASSERT_EQ(t_point.Next(t_type), kZVParseStatusNormal);
    EXPECT_EQ(t_point.Next(t_type), kZVParseStatusError);
    EXPECT_EQ(ErrorText(), "268,1,1,abc");
    // The line break is left for the caller.
    EXPECT_EQ(t_point.Next(t_type), kZVParseStatusEndOfLine);

    g_parse_errors.Clear();
    // The end of the text leaves a quote open in the same way as a line break does, with the same
    // error and hint.
    ZVScriptPoint t_at_end = MakePoint("\"open");
    EXPECT_EQ(t_at_end.Next(t_type), kZVParseStatusError);
    EXPECT_EQ(ErrorText(), "268,1,1,open");
}

TEST_F(ScriptPointTest, LinesAndColumnsFollowTheText)
{
    ZVScriptPoint t_point = MakePoint("put x\n  get  y /* a\nb */ z \\\nw");
    ZVTokenType t_type;
    struct Step
    {
        const char *token;
        uint16_t line, column, token_column;
    };
    // The token column is the column less what was read since the previous token began: so "y" reports
    // the column of "get", and a token after a comment or a continuation reports 1.
    static const Step s_steps[] = {
        {"put", 1, 4, 1}, {"x", 1, 6, 1}, {"get", 2, 6, 1}, {"y", 2, 9, 3}, {"z", 3, 7, 1}, {"w", 4, 2, 1},
    };
    for (const Step &t_step : s_steps)
    {
        ZVParseStatus t_status = t_point.Next(t_type);
        // Line ends are passed here so that the steps list tokens only. Of the breaks in this
        // script only the one after x comes back as a line end.
        if (t_status == kZVParseStatusEndOfLine)
        {
            EXPECT_EQ(t_point.SkipToNextLine(), kZVParseStatusNormal);
            EXPECT_EQ(t_point.GetColumn(), 1);
            t_status = t_point.Next(t_type);
        }
        ASSERT_EQ(t_status, kZVParseStatusNormal) << t_step.token;
        EXPECT_EQ(Utf8(t_point.GetTokenString()), t_step.token);
        EXPECT_EQ(t_point.GetLine(), t_step.line) << t_step.token;
        EXPECT_EQ(t_point.GetColumn(), t_step.column) << t_step.token;
        EXPECT_EQ(t_point.GetTokenColumn(), t_step.token_column) << t_step.token;
    }

    // A point over run-time text counts from 0.
    ZVAutoRelease<ZVStringRef> t_text(MakeString("ab"));
    // This constructor takes the text alone, with no object or handler list. Reading the two
    // letters moves the column from 0 to 2.
    ZVScriptPoint t_runtime(t_text);
    EXPECT_EQ(t_runtime.GetLine(), 0);
    EXPECT_EQ(t_runtime.GetColumn(), 0);
    ASSERT_EQ(t_runtime.Next(t_type), kZVParseStatusNormal);
    EXPECT_EQ(t_runtime.GetColumn(), 2);
}

// The point remembers two token starts, which limits how far a parser can look ahead and still
// return by Backup alone. A longer try needs a saved copy of the point.
TEST_F(ScriptPointTest, BackupStepsBackOneTokenThenTheOneBeforeAndNoFurther)
{
    ZVScriptPoint t_point = MakePoint("alpha  beta gamma");
    ZVTokenType t_type;
    ASSERT_EQ(t_point.Next(t_type), kZVParseStatusNormal);
    ASSERT_EQ(t_point.Next(t_type), kZVParseStatusNormal);
    // "alpha" and two spaces fill columns 1 to 7 and "beta" 8 to 11, so the point now stands at
    // 12.
    ASSERT_EQ(t_point.GetColumn(), 12);

    // Goes to the first letter of "beta" and not to the spaces before it. The current token is
    // cleared as well, so its length and name are empty until Next runs again.
    EXPECT_EQ(t_point.Backup(), kZVParseStatusNormal);
    EXPECT_EQ(t_point.GetColumn(), 8);
    EXPECT_EQ(t_point.GetTokenLength(), 0u);
    EXPECT_TRUE(ZVNameIsEmpty(t_point.GetToken()));
    EXPECT_EQ(t_point.GetCurrentChar(), codepoint_t('b'));

    t_point.Backup();
    EXPECT_EQ(t_point.GetColumn(), 1);
    EXPECT_EQ(t_point.GetCurrentChar(), codepoint_t('a'));
    // With both remembered starts used up, a further call leaves the point where it is.
    t_point.Backup();
    EXPECT_EQ(t_point.GetColumn(), 1);
    EXPECT_EQ(t_point.GetCurrentChar(), codepoint_t('a'));

    // A scan after the backups reads the three tokens once each, so going back neither loses nor
    // repeats one.
    EXPECT_EQ(ScanAll(t_point), "alpha/15 beta/15 gamma/15 EOS");
}

TEST_F(ScriptPointTest, CopyAndAssignUndoATry)
{
    ZVScriptPoint t_point = MakePoint("one two three");
    ZVTokenType t_type;
    t_point.Next(t_type);
    ASSERT_EQ(Utf8(t_point.GetTokenString()), "one");

    // The copy is taken after "one" and is not touched while the original reads on, which makes it
    // the place to return to.
    ZVScriptPoint t_saved(t_point);
    // The copy starts without a token name but reads on from the same place.
    EXPECT_EQ(t_saved.GetTokenLength(), 3u);
    t_point.Next(t_type);
    t_point.Next(t_type);
    EXPECT_EQ(Utf8(t_point.GetTokenString()), "three");

    // Assign brings back the token together with the position. The name "three", already made for
    // the original, must not survive it, or GetTokenString would answer with the text of the
    // abandoned try.
    t_point.Assign(t_saved);
    EXPECT_EQ(t_point.GetColumn(), 4);
    EXPECT_EQ(Utf8(t_point.GetTokenString()), "one");
    EXPECT_EQ(ScanAll(t_point), "two/15 three/15 EOS");
}

TEST_F(ScriptPointTest, NextSkippingLineEndsReadsOnAcrossLines)
{
    ZVScriptPoint t_point = MakePoint("a\n\n  -- note\n;b");
    ZVTokenType t_type;
    ASSERT_EQ(t_point.NextSkippingLineEnds(t_type), kZVParseStatusNormal);
    ASSERT_EQ(t_point.NextSkippingLineEnds(t_type), kZVParseStatusNormal);
    EXPECT_EQ(Utf8(t_point.GetTokenString()), "b");
    EXPECT_EQ(t_point.GetLine(), 4);
    EXPECT_EQ(t_point.NextSkippingLineEnds(t_type), kZVParseStatusEndOfScript);
}

// Lookup works on the token last read by Next and searches only the table it is given. The whole
// word has to match, so "pu" does not find "put", and the type of the token matters, because a
// quoted "put" has the same text but is no keyword.
TEST_F(ScriptPointTest, LookupFindsKeywordsInAnyCaseButNeverQuotedOnes)
{
    struct Case
    {
        const char *script;
        uint32_t table;
        bool found;
        ZVTokenClass token_class;
        uint32_t id;
    };
    // Two spellings may share an id: "<>" and the single character U+00AD both give operator 19.
    // "=<" comes through the scanner as one token and then finds no row.
    static const Case s_cases[] = {
        {"PuT", kZVTokenTableCommands, true, kZVTokenClassCommand, kZVCommandIdPut},
        {"\"put\"", kZVTokenTableCommands, false, kZVTokenClassNone, 0},
        {"pu", kZVTokenTableCommands, false, kZVTokenClassNone, 0},
        {"End", kZVTokenTableCommands, true, kZVTokenClassEnd, 0},
        {"<>", kZVTokenTableFactors, true, kZVTokenClassBinaryOperator, 19},
        {"=<", kZVTokenTableFactors, false, kZVTokenClassNone, 0},
        {"\xc2\xad", kZVTokenTableFactors, true, kZVTokenClassBinaryOperator, 19},
        // U+2260 has no native form, so it matches nothing.
        {"\xe2\x89\xa0", kZVTokenTableFactors, false, kZVTokenClassNone, 0},
        {"(", kZVTokenTableFactors, true, kZVTokenClassLeftParen, 1},
        {"-", kZVTokenTableFactors, true, kZVTokenClassSign, 11},
        {"CursorMovement", kZVTokenTableFactors, true, kZVTokenClassProperty, 644},
    };
    for (const Case &t_case : s_cases)
    {
        ZVScriptPoint t_point = MakePoint(t_case.script);
        ZVTokenType t_type;
        ASSERT_EQ(t_point.Next(t_type), kZVParseStatusNormal) << t_case.script;
        const ZVTokenEntry *t_row = nullptr;
        ZVParseStatus t_status = t_point.Lookup(t_case.table, t_row);
        EXPECT_EQ(t_status, t_case.found ? kZVParseStatusNormal : kZVParseStatusNoMatch) << t_case.script;
        // The row is looked at only where a match is expected. The null check keeps a failed
        // lookup from ending the whole run before the other cases are tried.
        if (t_case.found && t_row != nullptr)
        {
            EXPECT_EQ(t_row->token_class, t_case.token_class) << t_case.script;
            EXPECT_EQ(t_row->id, t_case.id) << t_case.script;
        }
    }
}

// Skip reads one token and compares its class and id. On a match the token stays read; otherwise
// the point backs up, so a parser can try one optional keyword after another without losing its
// place.
TEST_F(ScriptPointTest, SkipKeepsAMatchingKeywordAndBacksUpOtherwise)
{
    ZVScriptPoint t_point = MakePoint("TO x of \"of\" (");
    EXPECT_EQ(t_point.Skip(kZVTokenTableFactors, kZVTokenClassTo, 11), kZVParseStatusNormal);
    // Reads x, finds it is not the keyword and steps back. The cleared token shows the step back,
    // and the Next below reads x again.
    EXPECT_EQ(t_point.Skip(kZVTokenTableFactors, kZVTokenClassOf, 0), kZVParseStatusNoMatch);
    EXPECT_EQ(Utf8(ZVNameGetString(t_point.GetToken())), "");
    ZVTokenType t_type;
    ASSERT_EQ(t_point.Next(t_type), kZVParseStatusNormal);
    EXPECT_EQ(Utf8(t_point.GetTokenString()), "x");
    // Any id when the id asked for is 0; the wrong id backs up.
    EXPECT_EQ(t_point.Skip(kZVTokenTableFactors, kZVTokenClassOf, 9), kZVParseStatusNoMatch);
    EXPECT_EQ(t_point.Skip(kZVTokenTableFactors, kZVTokenClassOf, 0), kZVParseStatusNormal);
    // A quoted keyword is never the keyword.
    EXPECT_EQ(t_point.Skip(kZVTokenTableFactors, kZVTokenClassOf, 0), kZVParseStatusNoMatch);
    // The refused literal is still there to be read, now as an ordinary quoted token.
    ASSERT_EQ(t_point.Next(t_type), kZVParseStatusNormal);
    EXPECT_EQ(t_type, kZVTokenTypeQuote);
    EXPECT_EQ(t_point.Skip(kZVTokenTableFactors, kZVTokenClassLeftParen, 1), kZVParseStatusNormal);
    // With nothing left to read the answer is the end of the script and not a mismatch, so a
    // caller has to tell three results apart.
    EXPECT_EQ(t_point.Skip(kZVTokenTableFactors, kZVTokenClassLeftParen, 1), kZVParseStatusEndOfScript);
}

// GetToken answers with the same name reference until the point moves on, and after the next token
// it must give the new text. TokenIs ignores case but compares the whole word, so "hell" does not
// match "Hello".
TEST_F(ScriptPointTest, TokenNameIsMadeOnceAndComparedCaselessly)
{
    ZVScriptPoint t_point = MakePoint("Hello \"World\"");
    ZVTokenType t_type;
    t_point.Next(t_type);
    ZVNameRef t_name = t_point.GetToken();
    EXPECT_EQ(t_point.GetToken(), t_name);
    EXPECT_TRUE(t_point.TokenIs("hello"));
    EXPECT_TRUE(t_point.TokenIs("HELLO"));
    EXPECT_FALSE(t_point.TokenIs("hell"));
    t_point.Next(t_type);
    EXPECT_EQ(Utf8(t_point.GetTokenString()), "World");
}

TEST_F(ScriptPointTest, BuiltInConstantsHaveTheirValues)
{
    // A negative result for every neighbouring pair means the table is in strictly ascending byte
    // order, which also rules out a name listed twice. A new constant has to go in at its sorted
    // place.
    for (uint32_t i = 1; i < kZVConstantCount; i++)
        EXPECT_LT(strcmp(kZVConstants[i - 1].name, kZVConstants[i].name), 0) << kZVConstants[i].name;

    // Gives the value of a word with a reference the caller owns, or null when the word is no
    // built-in constant. FindConstant looks at the current token, so Next has to run first.
    auto t_value_of = [](const char *p_word) -> ZVValueRef {
        ZVScriptPoint t_point = MakePoint(p_word);
        ZVTokenType t_type;
        t_point.Next(t_type);
        uint32_t t_index;
        if (!t_point.FindConstant(t_index))
            return nullptr;
        ZVValueRef t_value = nullptr;
        EXPECT_TRUE(ZVScriptPoint::CopyConstantValue(t_index, t_value));
        return t_value;
    };
    // Text constants are held as names, not as plain strings. Another kind of value gives a marker
    // text, so the cast below is not reached with a wrong type.
    auto t_text_of = [&](const char *p_word) {
        ZVAutoRelease<ZVValueRef> t_value(t_value_of(p_word));
        if (t_value.Get() == nullptr || ZVValueGetTypeCode(t_value) != kZVValueTypeCodeName)
            return std::string("<not a name>");
        ZVStringRef t_string = ZVNameGetString(static_cast<ZVNameRef>(t_value.Get()));
        // Copies unit by unit up to the counted length, because the value of "null" is a single
        // zero unit that C string handling would drop. The expected text for it is built with an
        // explicit length for the same reason.
        std::string t_units;
        for (uint32_t i = 0; i < ZVStringGetLength(t_string); i++)
            t_units += char(ZVStringGetCharAtIndex(t_string, i));
        return t_units;
    };
    EXPECT_EQ(t_text_of("cr"), "\n");
    EXPECT_EQ(t_text_of("RETURN"), "\n");
    EXPECT_EQ(t_text_of("lf"), "\n");
    EXPECT_EQ(t_text_of("linefeed"), "\n");
    EXPECT_EQ(t_text_of("crlf"), "\r\n");
    EXPECT_EQ(t_text_of("null"), std::string(1, '\0'));
    EXPECT_EQ(t_text_of("eof"), "\x04");
    EXPECT_EQ(t_text_of("quote"), "\"");
    EXPECT_EQ(t_text_of("backslash"), "\\");

    ZVAutoRelease<ZVValueRef> t_pi(t_value_of("pi"));
    // The type is asserted before the value is cast, since a static_cast does not check what it is
    // given.
    ASSERT_EQ(ZVValueGetTypeCode(t_pi), kZVValueTypeCodeNumber);
    EXPECT_EQ(ZVNumberFetchAsReal(static_cast<ZVNumberRef>(t_pi.Get())), 3.141592653589793);
    ZVAutoRelease<ZVValueRef> t_infinity(t_value_of("infinity"));
    ASSERT_EQ(ZVValueGetTypeCode(t_infinity), kZVValueTypeCodeNumber);
    EXPECT_TRUE(std::isinf(ZVNumberFetchAsReal(static_cast<ZVNumberRef>(t_infinity.Get()))));
    // isinf accepts both infinities, so the sign needs its own check.
    EXPECT_GT(ZVNumberFetchAsReal(static_cast<ZVNumberRef>(t_infinity.Get())), 0);
    ZVAutoRelease<ZVValueRef> t_factor(t_value_of("scrollbarfactor"));
    EXPECT_EQ(ZVNumberFetchAsInteger(static_cast<ZVNumberRef>(t_factor.Get())), 65535);
    ZVAutoRelease<ZVValueRef> t_true(t_value_of("true"));
    // Compares references: the constant has to be the shared true value itself and not an equal
    // one.
    EXPECT_EQ(t_true.Get(), static_cast<ZVValueRef>(kZVTrue));
    ZVAutoRelease<ZVValueRef> t_empty(t_value_of("empty"));
    // "empty" is a string and not a name like the other text constants, which is why it does not
    // go through t_text_of.
    ASSERT_EQ(ZVValueGetTypeCode(t_empty), kZVValueTypeCodeString);
    EXPECT_EQ(ZVStringGetLength(static_cast<ZVStringRef>(t_empty.Get())), 0u);

    // Constants are interned: two look-ups give one value.
    ZVAutoRelease<ZVValueRef> t_again(t_value_of("pi"));
    // The first value is still held at this point, so equal references mean the same live value
    // and not an address used again.
    EXPECT_EQ(t_again.Get(), t_pi.Get());

    EXPECT_EQ(t_value_of("pie"), nullptr);
    EXPECT_EQ(t_value_of("\"cr\""), nullptr);
}

// The comparison is with the word exactly as written, so case counts here although constants are
// otherwise found in any case: "done" stands for its own text but "Done" does not. "cr" is a
// constant whose value is a line feed, and an unknown word is refused as well.
TEST_F(ScriptPointTest, SelfConstantsAreThoseWhoseTextIsTheirValue)
{
    struct Case
    {
        const char *word;
        bool self;
    };
    static const Case s_cases[] = {{"done", true},  {"Done", false},    {"up", true},     {"cr", false},
                                   {"true", true},  {"TRUE", false},    {"false", true},  {"infinity", true},
                                   {"pi", false},   {"empty", false},   {"zero", false},  {"notaconstant", false}};
    for (const Case &t_case : s_cases)
    {
        ZVScriptPoint t_point = MakePoint(t_case.word);
        ZVTokenType t_type;
        t_point.Next(t_type);
        EXPECT_EQ(t_point.TokenIsSelfConstant(), t_case.self) << t_case.word;
    }
}

// CharClass judges a code point by itself, without its neighbours. None does not mean that a
// character cannot start a word: U+03BB has no class here, yet the scanner reads it as an
// identifier, so it has to apply a further test to characters without a class. Zero is classed as
// the end of the script.
TEST_F(ScriptPointTest, CharactersAreClassedByTheTwoTables)
{
    struct Case
    {
        codepoint_t codepoint;
        ZVTokenType char_class;
    };
    static const Case s_cases[] = {
        {0x00, kZVTokenTypeEndOfScript}, {0x01, kZVTokenTypeIdentifier}, {0x0A, kZVTokenTypeLineBreak},
        {0x0D, kZVTokenTypeLineBreak},   {0x09, kZVTokenTypeSpace},      {0xA0, kZVTokenTypeSpace},
        {'#', kZVTokenTypeComment},      {'|', kZVTokenTypeOperator},    {'~', kZVTokenTypeOperator},
        {'-', kZVTokenTypeMinus},        {'.', kZVTokenTypeNumber},      {';', kZVTokenTypeSemicolon},
        {'`', kZVTokenTypeIdentifier},   {'\'', kZVTokenTypeIdentifier}, {0x7F, kZVTokenTypeIdentifier},
        {'\\', kZVTokenTypeContinuation}, {0xA8, kZVTokenTypeContinuation}, {0xAC, kZVTokenTypeContinuation},
        {'"', kZVTokenTypeQuote},        {'?', kZVTokenTypeQuestion},    {0x80, kZVTokenTypeNone},
        {0x9F, kZVTokenTypeNone},        {0xA4, kZVTokenTypeNone},       {0xD7, kZVTokenTypeNone},
        {0xFE, kZVTokenTypeNone},        {0xFF, kZVTokenTypeIdentifier}, {0xDF, kZVTokenTypeIdentifier},
        {0x2260, kZVTokenTypeOperator},  {0x2265, kZVTokenTypeOperator}, {0x0131, kZVTokenTypeIdentifier},
        {0x02DB, kZVTokenTypeIdentifier}, {0x20AC, kZVTokenTypeIdentifier}, {0xFB02, kZVTokenTypeIdentifier},
        {0x2261, kZVTokenTypeNone},      {0x03BB, kZVTokenTypeNone},     {0x1D400, kZVTokenTypeNone},
    };
    // The code point is printed in hexadecimal so that a failure can be matched with its row.
    for (const Case &t_case : s_cases)
        EXPECT_EQ(ZVScriptPoint::CharClass(t_case.codepoint), t_case.char_class) << std::hex << t_case.codepoint;
}

// The index moves by the number of units used, two for a pair and one for anything else. The pair
// D835 DC00 gives 10000 + (35 << 10) + 0 = 1D400, all in hexadecimal. A surrogate without its
// partner comes back as its own value, so a loop over broken text still moves forward.
TEST_F(ScriptPointTest, SurrogatePairsDecodeAsOneCodePoint)
{
    const unichar_t t_units[] = {0xD835, 0xDC00, 0xDC00, 'a', 0xD835};
    uint32_t t_index = 0;
    EXPECT_EQ(ZVUTF16DecodeCodepoint(t_units, 5, t_index), 0x1D400u);
    EXPECT_EQ(t_index, 2u);
    EXPECT_EQ(ZVUTF16DecodeCodepoint(t_units, 5, t_index), 0xDC00u); // a lone low surrogate
    EXPECT_EQ(t_index, 3u);
    t_index = 4;
    EXPECT_EQ(ZVUTF16DecodeCodepoint(t_units, 5, t_index), 0xD835u); // a high one at the end of the count
    EXPECT_EQ(t_index, 5u);
    t_index = 0;
    // The partner is in the array but outside the count of 1, so it must not be read.
    EXPECT_EQ(ZVUTF16DecodeCodepoint(t_units, 1, t_index), 0xD835u);
}

// Peek and Advance count characters, while positions count 16-bit units. The text has four
// characters in five units, because the second one is a surrogate pair.
TEST_F(ScriptPointTest, CharacterStepsCountSurrogatePairsAsOne)
{
    ZVScriptPoint t_point = MakePoint("a\xf0\x9d\x90\x80" "bc");
    EXPECT_EQ(t_point.GetCurrentChar(), codepoint_t('a'));
    EXPECT_EQ(t_point.PeekNextChar(), 0x1D400u);
    EXPECT_EQ(t_point.PeekChar(2), codepoint_t('b'));
    EXPECT_EQ(t_point.PeekChar(9), 0u);
    t_point.Advance(2);
    EXPECT_EQ(t_point.GetCurrentChar(), codepoint_t('b'));
    // Two characters take three of the five units, which leaves two before the end.
    EXPECT_EQ(t_point.GetPosition() - t_point.GetEnd(), -2);
    // Stepping past the end stops at the end, where the current character reads as 0, the same
    // answer PeekChar gives for a place beyond the text.
    t_point.Advance(10);
    EXPECT_EQ(t_point.GetPosition(), t_point.GetEnd());
    EXPECT_EQ(t_point.GetCurrentChar(), 0u);
    // A position is a unit pointer, so one back from the end is the letter c. Inside a pair such a
    // step would land on half a character.
    t_point.SetPosition(t_point.GetEnd() - 1);
    EXPECT_EQ(t_point.GetCurrentChar(), codepoint_t('c'));
}

// The scanner ends on a zero unit, but script data may come without one. The three made here hold
// four units with the zero, three units without it, and two units plus a stray byte; the fourth is
// the empty data.
TEST_F(ScriptPointTest, DataWithoutAZeroUnitIsScannedSafely)
{
    const unichar_t t_terminated[] = {'a', ' ', 'b', 0};
    const unichar_t t_open[] = {'a', ' ', 'b'};
    ZVAutoRelease<ZVDataRef> t_good, t_bad, t_odd;
    ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>(t_terminated), 8, t_good.Out()));
    ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>(t_open), 6, t_bad.Out()));
    ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>(t_open), 5, t_odd.Out()));
    // The loop only borrows these references: three belong to the auto-release variables above and
    // kZVEmptyData is a shared constant.
    for (ZVDataRef t_data : {t_good.Get(), t_bad.Get(), t_odd.Get(), kZVEmptyData})
    {
        ZVScriptPoint t_point = ZVScriptPoint::ZVScriptPointFromData(nullptr, nullptr, t_data);
        // Five bytes hold the units for "a" and the space and half of the next one. The half unit
        // is dropped, so "b" does not appear.
        std::string t_expected = t_data == kZVEmptyData ? "EOS" : t_data == t_odd.Get() ? "a/15 EOS" : "a/15 b/15 EOS";
        EXPECT_EQ(ScanAll(t_point), t_expected);
    }
}

// In tagged mode the text outside the tags comes back whole as one token of type 20, and only what
// is inside the tags is scanned as script. A closing "?>" ends the statement like a line break
// does.
TEST_F(ScriptPointTest, ServerScriptsHandOutTheTextBetweenTagsAsOneToken)
{
    struct Case
    {
        const char *script;
        const char *tokens;
    };
    // Text of no length gives no token, so a script that starts with a tag starts with code. "?>"
    // closes the tag even inside a line comment but not inside a quoted literal. The word after
    // "<?" has to match in full: "<?sovx" opens nothing and stays part of the text.
    static const Case s_cases[] = {
        {"<p>\n<?sov put x ?>tail", "<p>\n/20 put/15 x/15 EOL tail/20 EOS"},
        {"<?QV a?>", "a/15 EOL EOS"},
        {"<?quorvane\nb -- note ?>c<?sov d", "EOL b/15 EOL c/20 d/15 EOS"},
        {"<?xml?><?sovx?>", "<?xml?><?sovx?>/20 EOS"},
        {"<?sov put \"?>\" ?>", "put/15 ?>/17 EOL EOS"},
        {"", "EOS"},
    };
    for (const Case &t_case : s_cases)
    {
        ZVScriptPoint t_point = MakePoint(t_case.script);
        // Has to come before the first Next, because a new point reads its text as plain script.
        t_point.SetTagged(true);
        EXPECT_EQ(ScanAll(t_point), t_case.tokens) << t_case.script;
    }

    // Backing up over tag text reads it again from its first line, outside the tags.
    ZVScriptPoint t_point = MakePoint("a\nb<?sov c");
    t_point.SetTagged(true);
    ZVTokenType t_type;
    ASSERT_EQ(t_point.Next(t_type), kZVParseStatusNormal);
    EXPECT_EQ(t_point.GetLine(), 2);
    t_point.Backup();
    EXPECT_EQ(t_point.GetLine(), 1);
    EXPECT_EQ(ScanAll(t_point), "a\nb/20 c/15 EOS");

    // Without tagged mode the tags are ordinary tokens.
    ZVScriptPoint t_plain = MakePoint("<?sov x ?>");
    // The marks fall apart into operators and words: "<" stands alone, "?sov" is one word, and the
    // closing mark gives "?" and ">".
    EXPECT_EQ(ScanAll(t_plain), "</6 ?sov/15 x/15 ?/15 >/6 EOS");
}

// ---- Name scopes, through fake entry points that record how they were asked.

struct ScopeLog
{
    std::vector<std::string> calls;
    // Holds a reference of its own, taken by new_literal and released in TearDown, so the value
    // can still be read after the point has let go of it.
    ZVValueRef literal_value = nullptr;
};
// The fake entry points are lambdas without captures, so what they record has to live outside
// them.
ScopeLog s_log;
int s_node_storage[4];

// The nodes are bare addresses that tell the entry points apart: 0 is a variable that was found, 1
// one added to the handler, 2 one added to the list. The pointers are compared and must not be
// followed.
ZVVarRef *FakeNode(int p_index)
{
    return reinterpret_cast<ZVVarRef *>(&s_node_storage[p_index]);
}

// Builds a scope whose answers are fixed: the handler knows only the variable "known" and the
// constant "mine", the list finds nothing, and both adders succeed. Each miss therefore leads on
// to a creation, and the log shows in which order the point asked.
ZVScriptPointScope MakeFakeScope()
{
    ZVScriptPointScope t_scope = {};
    t_scope.handler_find_variable = [](ZVScriptHandler *, ZVNameRef p_name, ZVVarRef *&r_node) {
        s_log.calls.push_back("handler find " + std::string(ZVStringGetCString(ZVNameGetString(p_name))));
        if (ZVNameIsEqualToCaseless(p_name, ZVNAME("known")))
        {
            r_node = FakeNode(0);
            return kZVParseStatusNormal;
        }
        return kZVParseStatusNoMatch;
    };
    t_scope.list_find_script_variable = [](ZVScriptHandlerList *, ZVNameRef p_name, bool p_skip, ZVVarRef *&) {
        s_log.calls.push_back("list find " + std::string(ZVStringGetCString(ZVNameGetString(p_name))) +
                              (p_skip ? " skip" : ""));
        return kZVParseStatusNoMatch;
    };
    t_scope.handler_add_local = [](ZVScriptHandler *, ZVNameRef, ZVValueRef p_initial, ZVVarRef *&r_node) {
        // A null initial value is logged as "own name" and any other as "value", which lets a test
        // see which of the two the point passed on.
        s_log.calls.push_back(p_initial == nullptr ? "handler add own name" : "handler add value");
        r_node = FakeNode(1);
        return kZVParseStatusNormal;
    };
    t_scope.list_add_script_local = [](ZVScriptHandlerList *, ZVNameRef, ZVValueRef p_initial, ZVVarRef *&r_node,
                                       bool p_initialise) {
        s_log.calls.push_back(std::string("list add") + (p_initial == nullptr ? " own name" : " value") +
                              (p_initialise ? " initialise" : ""));
        r_node = FakeNode(2);
        return kZVParseStatusNormal;
    };
    // Leaves no entry in the log, so the expected call lists cover variables only.
    t_scope.handler_find_constant = [](ZVScriptHandler *, ZVNameRef p_name, ZVExpression *&r_node) {
        if (!ZVNameIsEqualToCaseless(p_name, ZVNAME("mine")))
            return false;
        r_node = reinterpret_cast<ZVExpression *>(&s_node_storage[3]);
        return true;
    };
    t_scope.new_literal = [](ZVValueRef p_value) {
        s_log.literal_value = ZVValueRetain(p_value);
        return reinterpret_cast<ZVExpression *>(&s_node_storage[0]);
    };
    return t_scope;
}

// SetUp prepares the scope but does not install it, so that a test can check the behaviour without
// one first. The scope is installed by address and has to outlive its use; the base TearDown
// removes it while this fixture still exists.
class ScriptPointScopeTest : public ScriptPointTest
{
  protected:
    void SetUp() override
    {
        ScriptPointTest::SetUp();
        s_log = ScopeLog();
        m_scope = MakeFakeScope();
    }
    void TearDown() override
    {
        // Gives back the reference taken by new_literal, and has to come before the log is reset,
        // which forgets the pointer.
        ZVValueRelease(s_log.literal_value);
        s_log = ScopeLog();
        ScriptPointTest::TearDown();
    }
    ZVScriptPointScope m_scope;
    // Only the addresses of these two members are used, as a handler and a handler list that are
    // not null. The fake entry points ignore them.
    int m_handler_storage = 0;
    int m_list_storage = 0;
    ZVScriptHandler *Handler() { return reinterpret_cast<ZVScriptHandler *>(&m_handler_storage); }
    ZVScriptHandlerList *List() { return reinterpret_cast<ZVScriptHandlerList *>(&m_list_storage); }
};

// Having nowhere to look is an error and not a mere miss, and the caller's node stays null. Both
// halves are needed: with the scope installed, a point without handler and list still fails, and
// it fails before any entry point is called.
TEST_F(ScriptPointScopeTest, WithoutScopesNothingIsFoundOrDeclared)
{
    ZVScriptPoint t_point = MakePoint("x");
    ZVVarRef *t_node = nullptr;
    EXPECT_EQ(t_point.FindVariable(ZVNAME("x"), t_node), kZVParseStatusError);
    EXPECT_EQ(t_point.FindOrCreateLiteralVariable(ZVNAME("x"), t_node), kZVParseStatusError);
    EXPECT_EQ(t_node, nullptr);
    ZVScriptPointSetScope(&m_scope);
    EXPECT_EQ(t_point.FindVariable(ZVNAME("x"), t_node), kZVParseStatusError);
    EXPECT_TRUE(s_log.calls.empty());
}

TEST_F(ScriptPointScopeTest, NamesResolveInTheHandlerFirstThenInTheHandlerList)
{
    ZVScriptPointSetScope(&m_scope);
    ZVAutoRelease<ZVStringRef> t_text(MakeString("x"));
    ZVScriptPoint t_point = ZVScriptPoint::ZVScriptPointFromString(nullptr, List(), t_text);
    ZVVarRef *t_node = nullptr;

    // With only a list set, the name is looked up there, missed and then added there. The literal
    // form passes no initial value, so the variable starts with its own name as its value.
    EXPECT_EQ(t_point.FindOrCreateLiteralVariable(ZVNAME("a"), t_node), kZVParseStatusNormal);
    EXPECT_EQ(t_node, FakeNode(2));

    // Once a handler is set it answers alone: "known" is found without an add, and "b" is missed
    // and added to the handler. The list is not asked again, as the log below shows.
    t_point.SetHandler(Handler());
    EXPECT_EQ(t_point.FindOrCreateVariable(ZVNAME("known"), nullptr, t_node), kZVParseStatusNormal);
    EXPECT_EQ(t_node, FakeNode(0));
    EXPECT_EQ(t_point.FindOrCreateVariable(ZVNAME("b"), kZVEmptyString, t_node), kZVParseStatusNormal);
    EXPECT_EQ(t_node, FakeNode(1));

    std::vector<std::string> t_expected = {"list find a",  "list add own name initialise", "handler find known",
                                           "handler find b", "handler add value"};
    EXPECT_EQ(s_log.calls, t_expected);
}

TEST_F(ScriptPointScopeTest, ConstantsComeFromTheHandlerThenTheBuiltInTable)
{
    ZVScriptPoint t_point = MakePoint("mine pi \"pi\" other");
    ZVTokenType t_type;
    ZVExpression *t_node = nullptr;

    // Without a literal maker a built-in constant cannot become a node.
    t_point.Next(t_type);
    // Moves on to "pi", a built-in constant, so the miss below comes from the absent scope and not
    // from the word.
    t_point.Next(t_type);
    EXPECT_EQ(t_point.LookupConstant(t_node), kZVParseStatusNoMatch);

    ZVScriptPointSetScope(&m_scope);
    // The same token is looked up a second time without another Next, so the failed look-up did
    // not use it up.
    EXPECT_EQ(t_point.LookupConstant(t_node), kZVParseStatusNormal);
    ASSERT_NE(s_log.literal_value, nullptr);
    EXPECT_EQ(ZVNumberFetchAsReal(static_cast<ZVNumberRef>(s_log.literal_value)), 3.141592653589793);

    t_point.Next(t_type);
    EXPECT_EQ(t_point.LookupConstant(t_node), kZVParseStatusNoMatch); // quoted
    t_point.Next(t_type);
    EXPECT_EQ(t_point.LookupConstant(t_node), kZVParseStatusNoMatch);

    // A handler's own constant, only while a handler is being parsed.
    ZVScriptPoint t_mine = MakePoint("mine");
    t_mine.Next(t_type);
    // The scope is installed and would accept "mine", but the point has no handler yet, so the
    // handler's constants are not searched and the built-in table has no such word.
    EXPECT_EQ(t_mine.LookupConstant(t_node), kZVParseStatusNoMatch);
    t_mine.SetHandler(Handler());
    EXPECT_EQ(t_mine.LookupConstant(t_node), kZVParseStatusNormal);
    EXPECT_EQ(t_node, reinterpret_cast<ZVExpression *>(&s_node_storage[3]));
}

} // namespace
