/*
 * Checks that chunk expressions such as "item 2 of x" are parsed, read, written, deleted and
 * counted as they should be, by running script text against script locals instead of real stacks.
 * The fixture declares x, y and n as locals 0, 1 and 2; a test fills them, then Eval() reads
 * through the expression parser, while Put() and Delete() parse a destination node and report the
 * new text of y. Failures come back as strings such as "exec error 71", so one comparison covers
 * values and errors alike. The error lists and the chunk cache live outside the fixture and are
 * emptied around each test. The last test installs fake navigation and chunk services to reach
 * objects.
 */
#include "engine/script/chunk.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/objects/seam.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/handler_list.h"
#include "engine/script/script_point.h"
#include "engine/script/var_ref.h"
#include "engine/script/variable.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"

namespace
{

// The bytes are copied by count before the converted buffer is given back with ZVMemoryDeallocate.
// A failed conversion yields a marker that no expected value uses, so it shows up as a mismatch
// and not as an empty text.
std::string Utf8(ZVStringRef p_string)
{
    char *t_bytes = nullptr;
    uint32_t t_count = 0;
    if (!ZVStringConvertToUTF8(p_string, t_bytes, t_count))
        return "<no text>";
    std::string t_text(t_bytes, t_count);
    ZVMemoryDeallocate(t_bytes);
    return t_text;
}

// The caller owns the returned reference and releases it. A failure is recorded with EXPECT
// because gtest's ASSERT macros return without a value and cannot be used in a function that
// returns one.
ZVStringRef NewString(const std::string &p_utf8)
{
    ZVStringRef t_string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(p_utf8.data()), uint32_t(p_utf8.size()),
                                        kZVStringEncodingUTF8, false, t_string));
    return t_string;
}

// Cuts the list's text at its first comma, which leaves the number of the first error: a text
// starting "71,4,2" gives "71". A text without a comma, such as that of an empty list, is returned
// whole.
std::string FirstError(ZVErrorList &p_list)
{
    ZVStringRef t_text = nullptr;
    p_list.CopyAsString(t_text);
    std::string t_result = ZVStringGetCString(t_text);
    ZVValueRelease(t_text);
    size_t t_comma = t_result.find(',');
    return t_comma == std::string::npos ? t_result : t_result.substr(0, t_comma);
}

// Chunk expressions parsed from script text in the scope of a handler list whose script locals x and y
// hold the texts, and evaluated or put into in a context of that list.
class ChunkTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_parse_errors.Clear();
        g_exec_errors.Clear();
        // A place remembered for the text of an earlier test must not be used for this one's.
        ZVExecChunkCacheReset();
        // The order of the names fixes the indexes the tests use: SetX() writes local 0, SetY()
        // local 1, and n is reached as SetLocal(2, ...). A new local belongs at the end of this
        // list.
        for (const char *t_name : {"x", "y", "n"})
        {
            ZVVarRef *t_reference = nullptr;
            ASSERT_EQ(m_list.AddScriptLocal(ZVNAME(t_name), nullptr, t_reference, true), kZVParseStatusNormal);
            // The reference handed back is not needed, because the tests reach the locals by
            // index; it is owned here and has to be deleted.
            delete t_reference;
        }
    }
    void TearDown() override
    {
        g_parse_errors.Clear();
        g_exec_errors.Clear();
        ZVExecChunkCacheReset();
    }

    ZVVariable *Local(uint32_t p_index) { return m_list.GetScriptLocal(p_index); }
    void SetX(const std::string &p_text) { SetLocal(0, p_text); }
    void SetY(const std::string &p_text) { SetLocal(1, p_text); }
    // The ASSERT ends this helper only. If the store fails, the calling test records the failure
    // and still carries on with the old value in the local.
    void SetLocal(uint32_t p_index, const std::string &p_text)
    {
        ZVStringRef t_value = NewString(p_text);
        ASSERT_TRUE(Local(p_index)->SetValue(t_value));
        ZVValueRelease(t_value);
    }
    std::string Y()
    {
        ZVStringRef t_text = nullptr;
        // The conversion goes through the context, so y can be compared as text whatever type of
        // value the last store left in it.
        EXPECT_TRUE(m_context.ConvertToString(Local(1)->GetValueRef(), t_text));
        std::string t_result = Utf8(t_text);
        ZVValueRelease(t_text);
        return t_result;
    }

    // Parses the text as an expression (the expression parser makes the chunk node) and evaluates it to
    // text; "error N" for a parse error N or "exec error N" for an execution error.
    std::string Eval(const std::string &p_text)
    {
        g_parse_errors.Clear();
        g_exec_errors.Clear();
        // The context is shared by the calls of one test. Without this, the error status of an
        // earlier failing expression could still be set when HasError() is asked below, and a good
        // expression would be reported as failing.
        m_context.SetStatus(kZVExecStatusNormal);
        ZVStringRef t_text = NewString(p_text);
        // Passing the handler list is what lets the parser resolve x, y and n to the fixture's
        // locals.
        ZVScriptPoint t_point = ZVScriptPoint::ZVScriptPointFromString(nullptr, &m_list, t_text);
        ZVValueRelease(t_text);
        ZVExpression *t_root = nullptr;
        if (ZVScriptPointParseExpression(t_point, false, false, t_root) != kZVParseStatusNormal)
            return "error " + FirstError(g_parse_errors);
        // The parser makes the literal-name mark while it reads the text, so the mark has to be
        // cleared here, after the parse and before the evaluation. Clearing it when the local is
        // filled would be too early.
        ForgetLiteralNames();
        ZVExecValue t_value;
        t_root->Eval(m_context, t_value);
        delete t_root;
        if (m_context.HasError())
            return "exec error " + FirstError(g_exec_errors);
        ZVStringRef t_string = nullptr;
        // The conversion makes a separate string, so the evaluated value and the string are each
        // released on their own.
        EXPECT_TRUE(ZVExecValueConvertCopy(m_context, t_value, kZVExecValueTypeStringRef, &t_string));
        ZVExecValueRelease(t_value);
        std::string t_result = Utf8(t_string);
        ZVValueRelease(t_string);
        return t_result;
    }

    // Outside a handler the parser takes a bare word for a script local holding its own name; the locals
    // here hold the values the test gave them.
    void ForgetLiteralNames()
    {
        for (uint32_t i = 0; i < m_list.GetScriptLocalCount(); i++)
            Local(i)->SetIsLiteralName(false);
    }

    // A chunk node parsed on its own from the text (as a destination when asked); null on a parse error.
    ZVChunk *ParseChunk(const std::string &p_text, bool p_destination)
    {
        // Emptied first so that, when null is returned, the first entry of the list belongs to
        // this parse and not to an earlier one.
        g_parse_errors.Clear();
        ZVStringRef t_text = NewString(p_text);
        ZVScriptPoint t_point = ZVScriptPoint::ZVScriptPointFromString(nullptr, &m_list, t_text);
        ZVValueRelease(t_text);
        // On success the node passes to the caller, who deletes it; on a parse error it is deleted
        // here.
        ZVChunk *t_chunk = new ZVChunk(p_destination);
        if (t_chunk->Parse(t_point, false) != kZVParseStatusNormal)
        {
            delete t_chunk;
            return nullptr;
        }
        ForgetLiteralNames();
        return t_chunk;
    }

    // put p_value <preposition> <p_target>; the new text of y, or "exec error N".
    std::string Put(const std::string &p_value, uint32_t p_preposition, const std::string &p_target)
    {
        ZVChunk *t_chunk = ParseChunk(p_target, true);
        if (t_chunk == nullptr)
            return "error " + FirstError(g_parse_errors);
        m_context.SetStatus(kZVExecStatusNormal);
        ZVStringRef t_value = NewString(p_value);
        // The value is released and the node deleted before the result is tested, so neither leaks
        // when the store fails.
        bool t_ok = t_chunk->Set(m_context, p_preposition, t_value, false);
        ZVValueRelease(t_value);
        delete t_chunk;
        if (!t_ok)
            return "exec error " + FirstError(g_exec_errors);
        // The answer is the whole of y, whatever the target was: a target in another variable
        // would seem to change nothing.
        return Y();
    }

    // Takes the same course as Put(), without a value. Deleting a chunk that does not exist is no
    // error: "item 7 of y" on "a,b,c" gives back "a,b,c".
    std::string Delete(const std::string &p_target)
    {
        ZVChunk *t_chunk = ParseChunk(p_target, true);
        if (t_chunk == nullptr)
            return "error " + FirstError(g_parse_errors);
        m_context.SetStatus(kZVExecStatusNormal);
        bool t_ok = t_chunk->Delete(m_context);
        delete t_chunk;
        if (!t_ok)
            return "exec error " + FirstError(g_exec_errors);
        return Y();
    }

    // Declared before the context, which is built with its address; members are destroyed in
    // reverse order, so the list also outlives the context.
    ZVScriptHandlerList m_list;
    ZVExecContext m_context{nullptr, &m_list, nullptr};
};

// One row of the read table: x is stored in the local of that name, then the expression is
// evaluated and its text compared with expected.
struct ReadCase
{
    const char *x;
    const char *expression;
    const char *expected;
};

TEST_F(ChunkTest, ChunkReadsOfVariablesGiveTheChunkText)
{
    const ReadCase kCases[] = {
        {"a,b,c", "item 2 of x", "b"},

        {"a,b,c", "item 5 of x", ""},
        {"a,b,c", "item 2 to 3 of x", "b,c"},
        {"a,b,c", "item 3 to 2 of x", ""},
        {"a,b,c,d", "the middle item of x", "c"},
        {"a,b,c", "the middle item of x", "b"},
        {"a,b,c", "the last item of x", "c"},
        {"a,b,c", "the first item of x", "a"},
        {"a,b,c", "the third item of x", "c"},
        {"", "the last line of x", ""},
        {"l1\nl2\nl3", "line 2 to 3 of x", "l2\nl3"},
        {"one two\nthree four five", "word 2 of line 2 of x", "four"},
        {"a\nx,y,one two three\nb", "word 2 of item 3 of line 2 of x", "two"},
        {"a\nb\nzero one alphabet", "char 2 to 4 of word 3 of line 3 of x", "lph"},
        {"  one   two  ", "word 2 of x", "two"},
        {"say \"two three\" four", "word 2 of x", "\"two three\""},
        {"one two", "word 3 of x", ""},
        {"abc", "char 2 to 10 of x", "bc"},
        {"One. Two.", "sentence 2 of x", "Two."},
        {"Hello, world!", "trueword 2 of x", "world"},
        {"put 1\ninto y", "token 3 of x", "into"},
        {"a\nb", "paragraph 2 of x", "b"},
        {"abc", "byte 2 of x", "b"},
        {"abcd", "codeunit 2 to 3 of x", "bc"},
        {"a,b,c", "item 2 of \"p,q,r\"", "q"},
    };
    for (const ReadCase &t_case : kCases)
    {
        SetX(t_case.x);
        EXPECT_EQ(Eval(t_case.expression), t_case.expected) << t_case.expression << " of \"" << t_case.x << "\"";
    }
}

// Negative numbers come through a variable (n), which holds the first number and, where there is one, the
// last (m).
TEST_F(ChunkTest, NegativeChunkNumbersCountFromTheEnd)
{
    // A negative number stands for count + 1 + number: with three items, -1 is item 3, -3 is item
    // 1, and -4 comes to 0, which reads as empty. At the start of a range the number is held to
    // the first chunk instead, so "item -5 to 2" gives "a,b".
    const struct
    {
        const char *x;
        const char *n;
        const char *expression;
        const char *expected;
    } kCases[] = {
        {"a,b,c", "-1", "item n of x", "c"},
        {"a,b,c", "-3", "item n of x", "a"},
        {"a,b,c", "-4", "item n of x", ""},
        {"a,b,c", "-2", "item n to 3 of x", "b,c"},
        {"a,b,c", "-5", "item n to 2 of x", "a,b"},
        {"l1\nl2\nl3", "-1", "line n of x", "l3"},
        {"l1\nl2\nl3", "-2", "line 1 to n of x", "l1\nl2"},
        {"abc", "-1", "char n of x", "c"},
        {"one two three", "-2", "word n of x", "two"},
        {"abc", "-1", "byte n of x", "c"},
    };
    for (const auto &t_case : kCases)
    {
        SetX(t_case.x);
        SetLocal(2, t_case.n);
        EXPECT_EQ(Eval(t_case.expression), t_case.expected) << t_case.expression << " with n = " << t_case.n;
    }
    // Writing and deleting resolve negative numbers as reading does: -1 is item 3 here. y is
    // filled again before the deletion because Put() has changed it, and deleting the last item
    // takes the comma before it.
    SetY("a,b,c");
    SetLocal(2, "-1");
    EXPECT_EQ(Put("q", kZVChunkPrepositionInto, "item n of y"), "a,b,q");
    SetY("a,b,c");
    EXPECT_EQ(Delete("item n of y"), "a,b");
}

TEST_F(ChunkTest, UTF16TextIsCountedInCharactersCodepointsAndCodeUnits)
{
    // a, U+1F600 (a surrogate pair), e with a combining acute accent, b.
    SetX("a\xF0\x9F\x98\x80" "e\xCC\x81" "b");
    // The same text counts differently by unit. There are four characters, since the accent
    // belongs to its e; five codepoints, with e third and the accent fourth; and six code units,
    // because the surrogate pair takes units 2 and 3 and moves e to unit 4. The literal is split
    // after \x80 and \x81 because a hex escape would otherwise take the following e or b as
    // another hex digit.
    EXPECT_EQ(Eval("char 2 of x"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Eval("char 3 of x"), "e\xCC\x81");
    SetLocal(2, "-1");
    EXPECT_EQ(Eval("char n of x"), "b");
    EXPECT_EQ(Eval("codepoint 3 of x"), "e");
    EXPECT_EQ(Eval("codepoint 4 of x"), "\xCC\x81");
    EXPECT_EQ(Eval("codeunit 4 of x"), "e");
    // Lines and items of non-native text.
    SetX("\xCE\xB1,\xCE\xB2\n\xCE\xB3,\xF0\x9F\x98\x80");
    // The text is alpha and beta on the first line, gamma and U+1F600 on the second. An item made
    // of a surrogate pair must come back whole.
    EXPECT_EQ(Eval("item 2 of line 2 of x"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Eval("the last char of line 1 of x"), "\xCE\xB2");
}

TEST_F(ChunkTest, DelimitersComeFromTheRunningContext)
{
    ZVStringRef t_items = NewString("::");
    m_context.SetItemDelimiter(t_items);
    ZVValueRelease(t_items);
    // With "::" in force the comma is ordinary text, so the items are "a", "b,c" and "d", and -1
    // reaches "d".
    SetX("a::b,c::d");
    EXPECT_EQ(Eval("item 2 of x"), "b,c");
    SetLocal(2, "-1");
    EXPECT_EQ(Eval("item n of x"), "d");

    ZVStringRef t_lines = NewString("|");
    m_context.SetLineDelimiter(t_lines);
    ZVValueRelease(t_lines);
    // The newline no longer ends a line once the delimiter is "|": the text has two lines, the
    // second being "two\nthree".
    SetX("one|two\nthree");
    EXPECT_EQ(Eval("line 2 of x"), "two\nthree");
    EXPECT_EQ(Eval("the number of lines of x"), "2");

    // Comparisons follow the context's options: a cased delimiter matches caselessly by default.
    ZVStringRef t_cased = NewString("X");
    m_context.SetItemDelimiter(t_cased);
    ZVValueRelease(t_cased);
    SetX("axbXc");
    // Matched caselessly, "X" splits "axbXc" into a, b and c. With case sensitivity on, only the
    // capital separates, which leaves "axb" and "c", so the same "c" is now item 2.
    EXPECT_EQ(Eval("item 3 of x"), "c");
    m_context.SetCaseSensitive(true);
    EXPECT_EQ(Eval("item 2 of x"), "c");
}

// One row of the write table: y is filled, value is put into, before or after target, and expected
// is the whole of y afterwards.
struct WriteCase
{
    const char *y;
    const char *value;
    uint32_t preposition;
    const char *target;
    const char *expected;
};

TEST_F(ChunkTest, PuttingIntoChunksReplacesOrPadsTheText)
{
    const uint32_t kInto = kZVChunkPrepositionInto, kAfter = kZVChunkPrepositionAfter,
                   kBefore = kZVChunkPrepositionBefore;
    const WriteCase kCases[] = {
        {"a,b,c", "x", kInto, "item 5 of y", "a,b,c,,x"},
        {"", "x", kAfter, "line 3 of y", "\n\nx"},
        {"", "x", kInto, "line 3 of y", "\n\nx"},
        {"a,b,c", "q", kInto, "item 2 of y", "a,q,c"},
        {"a,b,c", "q", kBefore, "item 2 of y", "a,qb,c"},
        {"a,b,c", "q", kAfter, "item 2 of y", "a,bq,c"},
        {"one two three", "X", kInto, "word 2 of y", "one X three"},
        {"one two", "X", kInto, "word 5 of y", "one twoX"},
        {"abc", "Z", kBefore, "char 1 of y", "Zabc"},
        {"abc", "Z", kInto, "char 9 of y", "abcZ"},
        {"a", "z", kInto, "item 2 of line 3 of y", "a\n\n,z"},
        {"a\u2029b", "z", kInto, "paragraph 3 of y", "a\u2029bz"},
        {"abc", "whole", kInto, "y", "whole"},
        {"abc", "!", kAfter, "y", "abc!"},
    };
    for (const WriteCase &t_case : kCases)
    {
        SetY(t_case.y);
        EXPECT_EQ(Put(t_case.value, t_case.preposition, t_case.target), t_case.expected)
            << t_case.target << " of \"" << t_case.y << "\"";
    }
}

TEST_F(ChunkTest, DeletingAChunkTakesItsDelimiterWithIt)
{
    const struct
    {
        const char *y;
        const char *target;
        const char *expected;
    } kCases[] = {
        {"a\nb\nc", "line 2 of y", "a\nc"},
        {"a\nb\nc", "line 3 of y", "a\nb"},
        {"a\nb\nc", "line 1 of y", "b\nc"},
        {"a\nb\nc\n", "line 3 of y", "a\nb\n"},
        {"one two three", "word 2 of y", "one three"},
        {"one two three", "word 3 of y", "one two"},
        {"a,b,c", "item 7 of y", "a,b,c"},
        {"abc", "char 2 of y", "ac"},
        {"a,b c,d", "word 1 of item 2 of y", "a,c,d"},
    };
    for (const auto &t_case : kCases)
    {
        SetY(t_case.y);
        EXPECT_EQ(Delete(t_case.target), t_case.expected) << t_case.target << " of \"" << t_case.y << "\"";
    }
}

TEST_F(ChunkTest, MultiUnitItemDelimitersAreHonouredWhenDeleting)
{
    ZVStringRef t_items = NewString("--");
    m_context.SetItemDelimiter(t_items);
    ZVValueRelease(t_items);
    // Both dashes must go with the item; taking one unit would leave "a---c" or the like. Padding
    // repeats the whole delimiter too: item 4 of "a--b" needs two more, hence the four dashes
    // before x.
    SetY("a--b--c");
    EXPECT_EQ(Delete("item 2 of y"), "a--c");
    SetY("a--b--c");
    EXPECT_EQ(Delete("item 3 of y"), "a--b");
    SetY("a--b");
    EXPECT_EQ(Put("x", kZVChunkPrepositionInto, "item 4 of y"), "a--b----x");
}

TEST_F(ChunkTest, ParseErrorsNameTheFault)
{
    SetX("a");
    // An item is a larger chunk than a word, so it cannot be looked for inside one, and the parser
    // refuses the text before anything is evaluated.
    EXPECT_EQ(Eval("item 2 of word 3 of x"), "error 37");
    ZVChunk *t_chunk = ParseChunk("line 2", false);
    EXPECT_EQ(t_chunk, nullptr);
    // The number has to be read before the next ParseChunk(), which empties the list.
    EXPECT_EQ(FirstError(g_parse_errors), "41");
    EXPECT_EQ(ParseChunk("line 1 of into", false), nullptr);
    EXPECT_EQ(FirstError(g_parse_errors), "38");
    EXPECT_EQ(ParseChunk("the first line to 3 of x", false), nullptr);
    EXPECT_EQ(FirstError(g_parse_errors), "39");
}

TEST_F(ChunkTest, ParsedNodesRecordTheirParts)
{
    // The noun is the kind of object looked for and the qualifier the layer it is looked for on,
    // so "card field 1" records a field with the card as its qualifier.
    ZVChunk *t_chunk = ParseChunk("card field 1", false);
    ASSERT_NE(t_chunk, nullptr);
    ASSERT_NE(t_chunk->GetObjectParts(), nullptr);
    EXPECT_EQ(t_chunk->GetObjectParts()->noun, kZVChunkTypeField);
    EXPECT_EQ(t_chunk->GetObjectParts()->qualifier, kZVChunkTypeCard);
    delete t_chunk;

    t_chunk = ParseChunk("background button id 7", false);
    ASSERT_NE(t_chunk, nullptr);
    EXPECT_EQ(t_chunk->GetObjectParts()->noun, kZVChunkTypeButton);
    EXPECT_EQ(t_chunk->GetObjectParts()->qualifier, kZVChunkTypeBackground);
    EXPECT_EQ(t_chunk->GetObjectParts()->kind, uint32_t(kZVChunkPartById));
    delete t_chunk;

    // A stack of a stack and a group of a group parse; the outermost comes first.
    t_chunk = ParseChunk("group 1 of group 2 of stack \"a\" of stack \"b\"", false);
    // The chain is checked link by link with ASSERT because the next line follows the pointer; an
    // EXPECT would go on and dereference null.
    ASSERT_NE(t_chunk, nullptr);
    ASSERT_NE(t_chunk->GetStackParts(), nullptr);
    ASSERT_NE(t_chunk->GetStackParts()->next, nullptr);
    ASSERT_NE(t_chunk->GetGroupParts(), nullptr);
    EXPECT_NE(t_chunk->GetGroupParts()->next, nullptr);
    delete t_chunk;

    // A "to" after a card part ends the reference.
    std::string t_rest;
    t_chunk = ParseChunk("card 2 to x", false);
    ASSERT_NE(t_chunk, nullptr);
    EXPECT_NE(t_chunk->GetCardPart(), nullptr);
    delete t_chunk;

    // The range belongs to the line part, yet the node as a whole counts as a word chunk, since
    // its innermost part decides. That is why IsLineChunk() is false although a line part exists.
    t_chunk = ParseChunk("word 2 of line 3 to 4 of y", true);
    ASSERT_NE(t_chunk, nullptr);
    EXPECT_EQ(t_chunk->GetDestKind(), kZVChunkDestVariable);
    EXPECT_EQ(t_chunk->GetTextPart(kZVChunkTypeLine)->kind, uint32_t(kZVChunkPartByRange));
    EXPECT_EQ(t_chunk->GetInnermostTextChunkType(), kZVChunkTypeWord);
    EXPECT_TRUE(t_chunk->IsVariableTextChunk());
    EXPECT_FALSE(t_chunk->IsLineChunk());
    delete t_chunk;

    t_chunk = ParseChunk("this me", false);
    ASSERT_NE(t_chunk, nullptr);
    EXPECT_EQ(t_chunk->GetDestKind(), kZVChunkDestThisMe);
    delete t_chunk;
}

TEST_F(ChunkTest, CountsAreThirtyTwoBitAndFollowTheChunk)
{
    // "0" followed by 69,999 times ",1" makes 70,000 items. That is more than 16 bits can hold:
    // such a counter would wrap to 4,464.
    std::string t_items = "0";
    for (int i = 1; i < 70000; i++)
        t_items += ",1";
    SetX(t_items);
    EXPECT_EQ(Eval("the number of items of x"), "70000");
    SetX("one two\nthree four five");
    ZVChunk *t_chunk = ParseChunk("line 2 of x", false);
    ASSERT_NE(t_chunk, nullptr);
    uint32_t t_count = 0;
    EXPECT_TRUE(t_chunk->Count(m_context, kZVChunkTypeWord, t_count));
    EXPECT_EQ(t_count, 3u);
    delete t_chunk;
}

TEST_F(ChunkTest, WalkingTheItemsOfATextInOrderGivesEachItem)
{
    // The walk remembers its place in the text; reading backwards and after a change must still be right.
    SetX("i1,i2,i3,i4,i5");
    for (int i = 1; i <= 5; i++)
    {
        SetLocal(2, std::to_string(i));
        EXPECT_EQ(Eval("item n of x"), "i" + std::to_string(i));
    }
    for (int i = 5; i >= 1; i--)
    {
        SetLocal(2, std::to_string(i));
        EXPECT_EQ(Eval("item n of x"), "i" + std::to_string(i));
    }
    // The new text has the same length and layout as the old one, so a remembered place would fit
    // it by position. The answer must still come from the new text.
    SetX("j1,j2,j3,j4,j5");
    SetLocal(2, "4");
    EXPECT_EQ(Eval("item n of x"), "j4");
}

TEST_F(ChunkTest, BadChunkNumbersAreExecutionErrors)
{
    SetX("a,b");
    // "two" is not a number. The error differs by where it stands: 71 for a single chunk number,
    // 70 for the end of a range.
    SetLocal(2, "two");
    EXPECT_EQ(Eval("item n of x"), "exec error 71");
    EXPECT_EQ(Eval("item 1 to n of x"), "exec error 70");
    EXPECT_EQ(Eval("element 1 of x"), "exec error 94");
    // No object model yet: a field reference finds no stack.
    EXPECT_EQ(Eval("field 1"), "exec error 91");
}

// Object references reach the stacks, controls and fields above the script layer only through the
// navigation and chunk seams: fakes installed there answer "field 1" as the real layers would.
class FakeObject : public ZVObject
{
  public:
    // The object carries nothing but its type; the fakes below tell the objects apart by their
    // addresses.
    explicit FakeObject(ZVChunkType p_type) : m_type(p_type) {}
    ZVChunkType GetType() const override { return m_type; }

  private:
    ZVChunkType m_type;
};

// The fakes are plain functions that cannot capture anything, so they reach the test's objects
// through these. They point at locals of the test, which sets them back to null at its end.
ZVObject *s_fake_stack = nullptr;
ZVObject *s_fake_card = nullptr;
ZVObject *s_fake_field = nullptr;

bool FakeDefaultStack(ZVExecContext &, ZVObject *&r_stack)
{
    r_stack = s_fake_stack;
    return true;
}

ZVObject *FakeStackContext(ZVObject *p_object)
{
    return p_object;
}

bool FakeCard(ZVExecContext &, ZVObject *p_stack, ZVObject *, const ZVChunkObjectQuery *p_query, ZVObject *&r_card)
{
    // Only the current card of the fake stack is asked for.
    r_card = p_stack == s_fake_stack && p_query == nullptr ? s_fake_card : nullptr;
    return r_card != nullptr;
}

bool FakeControl(ZVExecContext &x_context, ZVObject *p_parent, const ZVChunkObjectQuery &p_query,
                 ZVObject *&r_control)
{
    // "field 1" asks for the field named "1", which the real lookup takes for the first one.
    bool t_first = p_query.kind == kZVChunkPartByExpression && p_query.name != nullptr &&
                   std::string(ZVStringGetCString(ZVNameGetString(p_query.name))) == "1";
    r_control = p_parent == s_fake_card && p_query.noun == kZVChunkTypeField && t_first ? s_fake_field : nullptr;
    // Error 89 is thrown here and travels through the chunk evaluation to Eval(), which is how
    // "field 2" comes to give "exec error 89".
    if (r_control == nullptr)
        x_context.Throw(89);
    return r_control != nullptr;
}

bool FakeObjectText(ZVExecContext &, ZVObject *p_object, uint32_t, uint32_t, ZVMarkedText &r_mark)
{
    // Retained first, so that the mark has a reference of its own to let go and the shared
    // constant keeps its count.
    r_mark.Reset(ZVValueRetain(p_object == s_fake_field ? ZVSTR("one,two") : kZVEmptyString));
    return true;
}

TEST_F(ChunkTest, ObjectReferencesGoThroughTheSeamsOfTheLayersAbove)
{
    const ZVNavigationServices &t_navigation_defaults = g_zv_navigation_services.GetDefaults();
    const ZVChunkServices &t_chunk_defaults = g_zv_chunk_services.GetDefaults();
    // The tables start as copies of the defaults, so an entry that gets no fake keeps its default
    // behaviour.
    ZVNavigationServices t_navigation = t_navigation_defaults;
    t_navigation.eval_default_stack = FakeDefaultStack;
    t_navigation.eval_stack_context = FakeStackContext;
    t_navigation.eval_card = FakeCard;
    ZVChunkServices t_chunk = t_chunk_defaults;
    t_chunk.eval_control = FakeControl;
    t_chunk.get_object_text = FakeObjectText;

    FakeObject t_stack(kZVChunkTypeStack), t_card(kZVChunkTypeCard), t_field(kZVChunkTypeField);
    s_fake_stack = &t_stack;
    s_fake_card = &t_card;
    s_fake_field = &t_field;
    {
        // Nothing above the script layer: no default stack.
        ZVSeamScope t_no_stacks(g_zv_navigation_services, t_navigation_defaults);
        ZVSeamScope t_no_fields(g_zv_chunk_services, t_chunk_defaults);
        EXPECT_EQ(Eval("field 1"), "exec error 91");
    }
    {
        // Stacks but no controls: the field is not found.
        ZVSeamScope t_stacks(g_zv_navigation_services, t_navigation);
        ZVSeamScope t_no_fields(g_zv_chunk_services, t_chunk_defaults);
        EXPECT_EQ(Eval("field 1"), "exec error 89");
    }
    {
        ZVSeamScope t_stacks(g_zv_navigation_services, t_navigation);
        ZVSeamScope t_fields(g_zv_chunk_services, t_chunk);
        // The lookup passes through the fakes in turn: the default stack, its current card, the
        // field on that card, then the field's text "one,two", from which the item is cut.
        EXPECT_EQ(Eval("field 1"), "one,two");
        EXPECT_EQ(Eval("item 2 of field 1"), "two");
        EXPECT_EQ(Eval("field 2"), "exec error 89");
    }
    // The objects are locals that are about to be destroyed, so no pointer to them may stay
    // behind.
    s_fake_stack = s_fake_card = s_fake_field = nullptr;
}

} // namespace
