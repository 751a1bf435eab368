/*
 * Checks how property references in scripts are parsed, read and set, from single keywords up to
 * names held in variables. The fixture builds a real stack with a card, a group and a button. Its
 * helpers parse a text into one node, run that node in one shared execution context, and turn the
 * result into a plain string or a success flag. Failures are judged by the numbers left in the
 * global parse and execution error lists. The helpers clear the parse list themselves but never
 * the execution list, so a test that expects several execution failures must clear it between
 * them.
 */
#include "engine/script/property_ref.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/controls/group.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/property_table.h"
#include "engine/script/chunk.h"
#include "engine/script/script_tables.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/global_properties.h"
#include "engine/script/handler_list.h"
#include "engine/script/script_point.h"
#include "engine/script/token_ids.h"
#include "engine/script/var_ref.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "tests/engine/objects/test_object.h"

// A control of the button kind with only the control's own properties: the chunk expressions find it
// inside a real group on the card of a real stack.
class TestButton : public ZVControl
{
  public:
    ZVChunkType GetType() const override { return kZVChunkTypeButton; }
    const char *GetTypeString() const override { return "button"; }
};

namespace
{

// A null reference and a null character pointer both come out as an empty string, so callers can
// compare without a null check, but cannot tell null from empty text.
std::string Text(ZVStringRef p_string)
{
    const char *t_chars = p_string != nullptr ? ZVStringGetCString(p_string) : nullptr;
    return t_chars != nullptr ? t_chars : "";
}

std::string ErrorText(ZVErrorList &p_list)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!p_list.CopyAsString(t_text.Out()))
        return "<none>";
    return Text(t_text);
}

// The error numbers of a list's lines, as "n,n,...".
std::string ErrorNumbers(ZVErrorList &p_list)
{
    // Keeps what stands before the first comma of each line. A list reading "361,1,1" and then
    // "449,1,1" becomes "361,449", and a line without a comma is kept whole.
    std::string t_text = ErrorText(p_list), t_numbers;
    size_t t_start = 0;
    while (t_start < t_text.size())
    {
        size_t t_end = t_text.find('\n', t_start);
        // The last line has no newline after it, so its end is the end of the text; t_start then
        // lands one past the size and the loop stops.
        if (t_end == std::string::npos)
            t_end = t_text.size();
        std::string t_line = t_text.substr(t_start, t_end - t_start);
        if (!t_numbers.empty())
            t_numbers += ",";
        t_numbers += t_line.substr(0, t_line.find(','));
        t_start = t_end + 1;
    }
    return t_numbers;
}

// Gives each test its own stack, card, group and button, together with the list, context and node
// that the helpers share. ZVEngineSetDefaultStack, the deleted object pool and the error lists are
// global state, so TearDown has to undo what SetUp did or it would leak into the next test.
class PropertyRefTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ZVEngineSetGlobalDefaults();
        ZVScriptParserEnsureScope();
        TestObject::s_live = 0;
        // The pool is set up before the first object is made, and TearDown finalizes it only after
        // the stack is gone.
        ASSERT_TRUE(ZVDeletedObjectsInitialize());
        // The default stack, made by the stack factory, with its first card as the current card.
        m_stack = MakeRealStack("stack");
        // A failed ASSERT in SetUp makes the framework skip the test body but still run TearDown,
        // which is why the pointers start out null and can be deleted either way.
        ASSERT_NE(m_stack, nullptr);
        ASSERT_TRUE(m_stack->EnsureCard());
        m_card = m_stack->GetCurrentCard();
        ASSERT_NE(m_card, nullptr);
        ZVEngineSetDefaultStack(m_stack);
        // The button sits in a group on the card, so that its effective visibility is the group's too.
        m_group = ZVGroupCreate();
        m_group->SetId(m_stack->NewObjectId());
        // The group is handed to the stack first and then placed on the card by reference, so one
        // group belongs to the stack while the card merely refers to it.
        m_stack->AppendControl(m_group);
        m_card->AddObjectRef(m_group);
        m_object = new TestButton();
        m_object->SetId(m_stack->NewObjectId());
        ASSERT_TRUE(m_object->SetNameFromCString("Go"));
        m_group->AppendControl(m_object);
        g_parse_errors.Clear();
        g_exec_errors.Clear();
    }
    void TearDown() override
    {
        // The node goes first, while the objects and the script list it was parsed against still
        // exist.
        delete m_node;
        // Cleared before the stack is deleted, so that the engine's default never points to a
        // destroyed stack.
        ZVEngineSetDefaultStack(nullptr);
        // The stack deletes its cards.
        delete m_stack;
        ZVDeletedObjectsFinalize();
        g_parse_errors.Clear();
        g_exec_errors.Clear();
        ZVEngineSetGlobalDefaults();
        ZVExecFinalizeGlobals();
    }

    // Parses a property reference (what follows "the" when p_the) into m_node; the status of the parse.
    ZVParseStatus Parse(const char *p_text, bool p_the = true)
    {
        // Each parse replaces the node, so anything borrowed from the earlier node must not be
        // used after another call to Parse, Eval or Set.
        delete m_node;
        m_node = new ZVProperty();
        // Leaves the list holding the errors of this parse alone, which lets callers compare it
        // directly.
        g_parse_errors.Clear();
        ZVAutoRelease<ZVStringRef> t_text;
        EXPECT_TRUE(ZVStringCreateWithCString(p_text, t_text.Out()));
        // The script point is given m_list, through which names added by AddScriptLocal are
        // recognised as variables while parsing.
        ZVScriptPoint t_point = ZVScriptPoint::ZVScriptPointFromString(nullptr, &m_list, t_text);
        ZVParseStatus t_status = m_node->Parse(t_point, p_the);
        ZVTokenType t_type;
        // One token is read after a successful parse to show where the node stopped:
        // "itemDelimiter & x" leaves "&", not "& x". It is empty when the text was used up or the
        // parse failed, so an empty m_rest proves nothing without the status.
        m_rest = t_status == kZVParseStatusNormal && t_point.Next(t_type) == kZVParseStatusNormal
                     ? Text(t_point.GetTokenString())
                     : "";
        return t_status;
    }

    // Parses, asserting success, then evaluates; the value as text, or "<error>".
    std::string Eval(const char *p_text)
    {
        // EXPECT is used because ASSERT can only stand in a function returning void; a failed
        // parse is recorded and the function carries on.
        EXPECT_EQ(Parse(p_text), kZVParseStatusNormal) << p_text << ": " << ErrorText(g_parse_errors);
        ZVExecValue t_value = ZVExecValueMakeNone();
        m_node->Eval(m_context, t_value);
        if (m_context.HasError())
        {
            ZVExecValueRelease(t_value);
            // The context is shared by all calls in a test, so its status is put back to normal or
            // the next evaluation would look failed too. The error list is left as it is for the
            // test to read.
            m_context.SetStatus(kZVExecStatusNormal);
            return "<error>";
        }
        EXPECT_TRUE(ZVExecValueConvertInPlace(m_context, t_value, kZVExecValueTypeStringRef));
        // The converted string passes to the auto release holder here, so the value itself is not
        // released again on this path.
        ZVAutoRelease<ZVStringRef> t_string(t_value.stringref_value);
        return Text(t_string);
    }

    // Parses, then assigns the text; false (status back to normal) when the assignment failed.
    bool Set(const char *p_text, const char *p_value)
    {
        EXPECT_EQ(Parse(p_text), kZVParseStatusNormal) << p_text << ": " << ErrorText(g_parse_errors);
        ZVAutoRelease<ZVStringRef> t_string;
        EXPECT_TRUE(ZVStringCreateWithCString(p_value, t_string.Out()));
        ZVExecValue t_value = ZVExecValueMakeString(t_string);
        m_node->Set(m_context, t_value);
        ZVExecValueRelease(t_value);
        // Has to be read before the next line resets the status, otherwise each assignment would
        // count as a success.
        bool t_ok = !m_context.HasError();
        m_context.SetStatus(kZVExecStatusNormal);
        return t_ok;
    }

    // Must be called before the text that uses the name is parsed, because the parser decides then
    // whether a word is a variable. Without the variable, "foo of button 1" is parsed as a custom
    // property instead.
    void AddScriptLocal(const char *p_name, const char *p_value)
    {
        ZVAutoRelease<ZVStringRef> t_value;
        ASSERT_TRUE(ZVStringCreateWithCString(p_value, t_value.Out()));
        ZVVarRef *t_reference = nullptr;
        ASSERT_EQ(m_list.AddScriptLocal(ZVNAME(p_name), t_value, t_reference, true), kZVParseStatusNormal);
        // The reference is a by-product that the caller has to delete; the variable stays in
        // m_list.
        delete t_reference;
    }

    // Holds the script locals for the whole test, so a node that refers to one of them depends on
    // this list.
    ZVScriptHandlerList m_list;
    // Carries settings from one call to the next within a test: an item delimiter set by one node
    // is what the next node reads.
    ZVExecContext m_context{nullptr, nullptr, nullptr};
    // Owned by the fixture and replaced by each Parse.
    ZVProperty *m_node = nullptr;
    // Owned by the stack.
    TestButton *m_object = nullptr;
    // Hiding it changes the button's effective visibility without touching the button's own flag.
    ZVGroup *m_group = nullptr;
    ZVCard *m_card = nullptr;
    // Owned by the fixture, which deletes it in TearDown; the raw card, group and button pointers
    // are dead from then on.
    ZVStack *m_stack = nullptr;
    // The first token after the last parsed reference, or empty.
    std::string m_rest;
};

// A text and all that the parsed node should answer about itself. Zero in function, counted or
// qualifier means that the form has no such part.
struct ParseCase
{
    const char *text;
    // Passed on as p_the, that is, whether the word "the" came before the text.
    bool the;
    // For the modifier forms of functions this holds the code of the modifier, not a property:
    // "long date" expects 3 here and 50 in function.
    uint32_t property;
    bool effective;
    uint32_t function;
    uint32_t counted;
    uint32_t qualifier;
    // Whether the node must hold an object expression; which object it names is not compared.
    bool object;
    bool key;
};

TEST_F(PropertyRefTest, EachFormParsesToItsPropertyIdAndModifiers)
{
    // Modifier codes combine by addition where both words count: long is 3 and "long english"
    // 1003, short is 1 and "short system" 2001. "long internet date" gives the same 4 as "internet
    // date". Id 226 serves both counts and an object's number: "number of buttons of card 1" has
    // counted type 50, while "number of button 1" has 0. "number of card buttons" names no
    // container, yet the node still holds an object.
    const ParseCase kCases[] = {
        // Global properties end the reference.
        {"itemDelimiter", true, 13, false, 0, 0, 0, false, false},
        {"itemdel", true, 13, false, 0, 0, 0, false, false},
        {"secureMode", true, 145, false, 0, 0, 0, false, false},
        {"effective stackLimit", true, 623, true, 0, 0, 0, false, false},
        {"engine folder", true, 625, false, 0, 0, 0, false, false},
        {"home directory", true, 629, false, 0, 0, 0, false, false},
        // Global unless "of" follows.
        {"textFont", true, 298, false, 0, 0, 0, false, false},
        {"textFont of field 1", true, 298, false, 0, 0, 0, true, false},
        {"effective textFont of button 1", true, 298, true, 0, 0, 0, true, false},
        {"numberFormat", true, 17, false, 0, 0, 0, false, false},
        {"numberFormat of scrollbar 1", true, 17, false, 0, 0, 0, true, false},
        {"textStyle", true, 661, false, 0, 0, 0, false, false},
        {"textStyle[\"bold\"] of field 1", true, 661, false, 0, 0, 0, true, true},
        {"tool", true, 147, false, 0, 0, 0, false, false},
        {"tool()", true, 147, false, 0, 0, 0, false, false},
        // A bracketed key on a global.
        {"dragData[\"text\"]", true, 118, false, 0, 0, 0, false, true},
        {"clipboardData", true, 123, false, 0, 0, 0, false, false},
        // Object properties.
        {"name of button 1", true, 217, false, 0, 0, 0, true, false},
        {"rect of button 1", false, 264, false, 0, 0, 0, true, false},
        {"rect(button 1)", true, 264, false, 0, 0, 0, true, false},
        {"short name of button 1", true, 218, false, 0, 0, 0, true, false},
        {"abbr name of button 1", true, 219, false, 0, 0, 0, true, false},
        {"long name of button 1", true, 220, false, 0, 0, 0, true, false},
        {"short id of this card", true, 222, false, 0, 0, 0, true, false},
        {"long id of button 1", true, 224, false, 0, 0, 0, true, false},
        {"abbreviated owner of button 1", true, 359, false, 0, 0, 0, true, false},
        {"effective visible of button 1", true, 273, true, 0, 0, 0, true, false},
        {"customProperties[\"set\"] of button 1", true, 652, false, 0, 0, 0, true, true},
        {"marked of card 1", true, 403, false, 0, 0, 0, true, false},
        // Custom properties.
        {"foo of button 1", true, 361, false, 0, 0, 0, true, false},
        {"foo[\"k\"] of button 1", true, 361, false, 0, 0, 0, true, true},
        // The modifier forms of functions.
        {"long date", true, 3, false, 50, 0, 0, false, false},
        {"short time", true, 1, false, 238, 0, 0, false, false},
        {"english date", true, 1006, false, 50, 0, 0, false, false},
        {"long english date", true, 1003, false, 50, 0, 0, false, false},
        {"short system date", true, 2001, false, 50, 0, 0, false, false},
        {"internet date", true, 4, false, 50, 0, 0, false, false},
        {"long internet date", true, 4, false, 50, 0, 0, false, false},
        {"long seconds", true, 3, false, 192, 0, 0, false, false},
        {"long files", true, 3, false, 70, 0, 0, false, false},
        {"working screenRect", true, 1008, false, 187, 0, 0, false, false},
        {"working screenRects", true, 1003, false, 187, 0, 0, false, false},
        // Counts.
        {"number of buttons of card 1", true, 226, false, 0, 50, 0, true, false},
        {"number of card buttons", true, 226, false, 0, 50, 46, true, false},
        {"number of bg fields", true, 226, false, 0, 60, 45, true, false},
        {"number of marked cards", true, 226, false, 0, 47, 0, true, false},
        {"number of words of field 1", true, 226, false, 0, 65, 0, true, false},
        {"number of words in the field 1", true, 226, false, 0, 65, 0, true, false},
        {"number of button 1", true, 226, false, 0, 0, 0, true, false},
    };
    for (const ParseCase &t_case : kCases)
    {
        // Stops the test at the first text that does not parse, since the getters below would then
        // describe an unfinished node.
        ASSERT_EQ(Parse(t_case.text, t_case.the), kZVParseStatusNormal)
            << t_case.text << ": " << ErrorText(g_parse_errors);
        // Proves that the whole text was consumed, so a form cannot pass by matching just its
        // first words.
        EXPECT_EQ(m_rest, "") << t_case.text;
        EXPECT_EQ(m_node->GetPropertyId(), t_case.property) << t_case.text;
        EXPECT_EQ(m_node->IsEffective(), t_case.effective) << t_case.text;
        EXPECT_EQ(m_node->GetFunctionId(), t_case.function) << t_case.text;
        EXPECT_EQ(m_node->GetCountedType(), t_case.counted) << t_case.text;
        EXPECT_EQ(m_node->GetQualifier(), t_case.qualifier) << t_case.text;
        EXPECT_EQ(m_node->GetObject() != nullptr, t_case.object) << t_case.text;
        EXPECT_EQ(m_node->GetKey() != nullptr, t_case.key) << t_case.text;
        // Each text here has "the" or "of", so none may fall back to being a plain variable.
        EXPECT_EQ(m_node->GetVarRef(), nullptr) << t_case.text;
    }
}

TEST_F(PropertyRefTest, ParseKeepsTheCustomNameAndTheWordsThatFollow)
{
    ASSERT_EQ(Parse("Colour[\"k\"] of button 1"), kZVParseStatusNormal);
    // The name keeps the capital letter it was written with.
    EXPECT_EQ(Text(ZVNameGetString(m_node->GetCustomName())), "Colour");
    // A global reference stops before whatever comes next.
    ASSERT_EQ(Parse("itemDelimiter & x"), kZVParseStatusNormal);
    EXPECT_EQ(m_rest, "&");
    ASSERT_EQ(Parse("textFont + 1"), kZVParseStatusNormal);
    // The word after textFont decides its reading: "+" is not "of", so the reference stays global
    // and has no object.
    EXPECT_EQ(m_node->GetObject(), nullptr);
    EXPECT_EQ(m_rest, "+");
}

TEST_F(PropertyRefTest, PropertyNamedByAVariableKeepsTheReference)
{
    AddScriptLocal("tProp", "name");
    ASSERT_EQ(Parse("tProp of button 1"), kZVParseStatusNormal) << ErrorText(g_parse_errors);
    // A marker that stands in for the real id, which is only known once the variable is read;
    // ResolveName then supplies it.
    EXPECT_EQ(m_node->GetPropertyId(), kZVPropertyIdByVariable);
    EXPECT_NE(m_node->GetVarRef(), nullptr);
    EXPECT_NE(m_node->GetObject(), nullptr);
}

TEST_F(PropertyRefTest, PropertyWordAloneIsAVariable)
{
    // With neither "the" nor "of", a property keyword is read as a variable name. The same word
    // with "the" is a parse error, 294.
    ASSERT_EQ(Parse("rect", false), kZVParseStatusNormal) << ErrorText(g_parse_errors);
    ASSERT_NE(m_node->GetVarRef(), nullptr);
    EXPECT_EQ(m_node->GetObject(), nullptr);
    ZVAutoRelease<ZVStringRef> t_text;
    ASSERT_TRUE(ZVStringCreateWithCString("10,10,20,20", t_text.Out()));
    ZVExecValue t_stored = ZVExecValueMakeString(t_text);
    // Goes to the variable and not to any object's property, since the node holds a variable
    // reference and no object.
    m_node->Set(m_context, t_stored);
    ZVExecValueRelease(t_stored);
    ASSERT_FALSE(m_context.HasError());
    // The same node reads the variable it stored into.
    ZVExecValue t_value = ZVExecValueMakeNone();
    m_node->Eval(m_context, t_value);
    ASSERT_TRUE(ZVExecValueConvertInPlace(m_context, t_value, kZVExecValueTypeStringRef));
    EXPECT_EQ(Text(t_value.stringref_value), "10,10,20,20");
    // The text has already been copied for the comparison, so the converted value can be released
    // here.
    ZVExecValueRelease(t_value);
}

TEST_F(PropertyRefTest, WordsOfTheScriptNeedTheFullForm)
{
    // Without "the", or without "of", a word that is no keyword is left for another reading: no error.
    for (const char *t_text : {"foo of button 1", "foo"})
    {
        // Pairs each text with the form it lacks: "foo of button 1" is tried without "the", and
        // "foo" with it but without "of".
        bool t_the = std::strcmp(t_text, "foo") == 0;
        // The status is an error although the list stays empty, so code that calls Parse cannot
        // take a failed status to mean that an error has been reported.
        EXPECT_EQ(Parse(t_text, t_the), kZVParseStatusError) << t_text;
        EXPECT_TRUE(g_parse_errors.IsEmpty()) << t_text << ": " << ErrorText(g_parse_errors);
    }
}

// A malformed text, whether "the" came before it, and the number expected on the last line of the
// parse error list.
struct ErrorCase
{
    const char *text;
    bool the;
    const char *error;
};

TEST_F(PropertyRefTest, MalformedReferencesReportTheirParseErrors)
{
    // Neighbouring cases separate text that ends too soon from a wrong word: "long" alone gives
    // 146, "long pizza" 145. A known property that takes no such modifier has its own number, so
    // "long rect" gives 292. For keys of dragData, "dragData[" gives 442 and "dragData[1", where
    // only the closing bracket is absent, 443.
    const ErrorCase kCases[] = {
        {"", true, "295"},
        {"effective", true, "295"},
        {"abs", true, "296"},
        {"engine", true, "146"},
        {"engine name", true, "145"},
        {"long", true, "146"},
        {"long pizza", true, "145"},
        {"long abs", true, "144"},
        {"long rect", true, "292"},
        {"english name", true, "292"},
        {"internet time", true, "122"},
        {"short screenRect", true, "122"},
        {"rect", true, "294"},
        {"rect of", true, "294"},
        {"rect of +", true, "290"},
        {"rect[\"a\" of button 1", true, "291"},
        {"foo[", true, "291"},
        {"tool(", true, "125"},
        {"dragData[", true, "442"},
        {"dragData[1", true, "443"},
        {"number of words", true, "293"},
        {"number of words +", true, "298"},
    };
    for (const ErrorCase &t_case : kCases)
    {
        EXPECT_EQ(Parse(t_case.text, t_case.the), kZVParseStatusError) << t_case.text;
        // The last line is the reference's own; inner parsers may have added theirs before it.
        std::string t_numbers = ErrorNumbers(g_parse_errors);
        // Takes what follows the last comma, or the whole text when there is a single error: "290"
        // stays "290", while "145,290" would give "290".
        size_t t_comma = t_numbers.rfind(',');
        std::string t_last = t_comma == std::string::npos ? t_numbers : t_numbers.substr(t_comma + 1);
        EXPECT_EQ(t_last, t_case.error) << t_case.text << ": " << ErrorText(g_parse_errors);
    }
}

TEST_F(PropertyRefTest, IdTablesAreSortedAndMatchTheTokenTables)
{
    // The parser and these tables must agree on ids, so each row is looked up again by its keyword
    // in the factor token table.
    for (ZVPropertyIdTable t_table :
         {kZVPropertyIdTableGlobal, kZVPropertyIdTableKeyedGlobal, kZVPropertyIdTableGlobalUnlessOf})
    {
        const ZVPropertyIdRow *t_rows;
        uint32_t t_count;
        ZVPropertyIdTableGet(t_table, t_rows, t_count);
        // An empty table would let the loop below pass without checking anything.
        ASSERT_GT(t_count, 0u);
        for (uint32_t i = 0; i < t_count; i++)
        {
            if (i > 0)
            {
                // The comparison is strict, so it rules out a repeated id as well as a wrong
                // order.
                EXPECT_LT(t_rows[i - 1].id, t_rows[i].id) << t_rows[i].keyword;
            }
            const ZVTokenEntry *t_entry =
                ZVTokenTableFind(kZVTokenTableFactors, t_rows[i].keyword, uint32_t(std::strlen(t_rows[i].keyword)));
            // Must hold before the entry is read in the next two checks.
            ASSERT_NE(t_entry, nullptr) << t_rows[i].keyword;
            EXPECT_EQ(t_entry->token_class, kZVTokenClassProperty) << t_rows[i].keyword;
            EXPECT_EQ(t_entry->id, t_rows[i].id) << t_rows[i].keyword;
        }
    }
    // Ids from the parse cases above: 13 is itemDelimiter, 298 textFont and 118 dragData. 298 must
    // not count as plainly global, or "textFont of field 1" would end before its "of".
    EXPECT_TRUE(ZVPropertyIsGlobal(13));
    EXPECT_FALSE(ZVPropertyIsGlobal(298));
    EXPECT_TRUE(ZVPropertyIsGlobalUnlessOf(298));
    EXPECT_TRUE(ZVPropertyIsKeyedGlobal(118));
}

// ---- Evaluation.

TEST_F(PropertyRefTest, GlobalPropertiesReadAndSetThroughTheTable)
{
    EXPECT_EQ(Eval("itemDelimiter"), ",");
    // The short spelling has the same id, 13, so what it sets is read back through the long one.
    EXPECT_TRUE(Set("itemDel", "|"));
    // The setting lives in the context itself, not in the node, which Eval replaces on the next
    // line.
    EXPECT_EQ(Text(m_context.GetItemDelimiter()), "|");
    EXPECT_EQ(Eval("itemDelimiter"), "|");
    EXPECT_TRUE(Set("numberFormat", "0.00"));
    EXPECT_EQ(Eval("numberFormat"), "0.00");
    EXPECT_TRUE(Set("caseSensitive", "true"));
    EXPECT_EQ(Eval("caseSensitive"), "true");
    EXPECT_TRUE(Set("stackLimit", "1048576"));
    EXPECT_EQ(Eval("stackLimit"), "1048576");
    // The effective form still answers 8388608 after stackLimit was set to 1048576, so the two
    // forms do not read the same value.
    EXPECT_EQ(Eval("effective stackLimit"), "8388608");
    // Neither Eval nor Set clears this list, so one check at the end covers all the calls above.
    EXPECT_EQ(ErrorText(g_exec_errors), "");
}

// The global rows less those of lockColormap and dragData: every global property has its rows, so a
// property without one is made by hiding them.
const ZVScriptTablesServices *s_full_tables = nullptr;

// Stands in for the lookup in the services table. Ids 28 and 118 find no row; all other ids go on
// to the full table, so s_full_tables must be set before this can be called.
const ZVPropertyInfo *FindWithoutTwoRows(uint32_t p_property, bool p_effective, bool p_array)
{
    if (p_property == 28 || p_property == 118)
        return nullptr;
    return s_full_tables->find_global_property(p_property, p_effective, p_array);
}

TEST_F(PropertyRefTest, GlobalsWithoutARowOrSetterFailAtTheNode)
{
    s_full_tables = &g_zv_script_tables_services.Get();
    // A copy with one entry replaced, so the other services work as before. It is declared before
    // the scope object and therefore outlives it.
    ZVScriptTablesServices t_tables = *s_full_tables;
    t_tables.find_global_property = FindWithoutTwoRows;
    ZVSeamScope<ZVScriptTablesServices> t_scope(g_zv_script_tables_services, t_tables);
    // The lockColormap is a global property whose row is not among those served here.
    EXPECT_EQ(Eval("lockColormap"), "<error>");
    EXPECT_EQ(ErrorNumbers(g_exec_errors), "456");
    g_exec_errors.Clear();
    EXPECT_FALSE(Set("securityCategories", "disk"));
    EXPECT_EQ(ErrorText(g_exec_errors), "448,1,1");
    g_exec_errors.Clear();
    // The effective form can be read, as the test above shows, but it has no setter.
    EXPECT_FALSE(Set("effective stackLimit", "1"));
    EXPECT_EQ(ErrorNumbers(g_exec_errors), "448");
    g_exec_errors.Clear();
    // An element form that no row serves.
    EXPECT_EQ(Eval("dragData[\"text\"]"), "<error>");
    EXPECT_EQ(ErrorNumbers(g_exec_errors), "456");
    g_exec_errors.Clear();
    // A conversion failure stops before the setter and leaves the setting alone.
    EXPECT_FALSE(Set("caseSensitive", "maybe"));
    // False is the value from before the failed assignment, as nothing else in this test sets it.
    EXPECT_EQ(Eval("caseSensitive"), "false");
}

TEST_F(PropertyRefTest, ObjectPropertiesGoThroughTheObjectsTable)
{
    EXPECT_EQ(Eval("short name of button 1"), "Go");
    EXPECT_TRUE(Set("name of button 1", "Stop"));
    EXPECT_EQ(Eval("short name of button 1"), "Stop");
    // Looks at the object directly, so the new name is known to have reached it and not merely the
    // node.
    EXPECT_EQ(Text(ZVNameGetString(m_object->GetName())), "Stop");

    // Only the effective form sees the hidden group the button is in.
    m_group->SetFlag(kZVObjectFlagVisible, false);
    EXPECT_EQ(Eval("visible of button 1"), "true");
    EXPECT_EQ(Eval("effective visible of button 1"), "false");
    m_group->SetFlag(kZVObjectFlagVisible, true);
    EXPECT_EQ(Eval("effective visible of button 1"), "true");
    // Now the button is hidden and the group is visible: the effective form needs both to be
    // visible.
    EXPECT_TRUE(Set("visible of button 1", "false"));
    EXPECT_EQ(Eval("effective visible of button 1"), "false");
    EXPECT_EQ(ErrorText(g_exec_errors), "");
}

TEST_F(PropertyRefTest, ObjectPropertyFailuresAddTheNodesError)
{
    // The number of an object is read-only: the dispatch says 361, the node adds 449 at its position.
    EXPECT_FALSE(Set("number of button 1", "3"));
    // The inner error comes first and the node's own error after it. Failed assignments end in
    // 449, failed reads in 456.
    EXPECT_EQ(ErrorNumbers(g_exec_errors), "361,449");
    g_exec_errors.Clear();
    // A property no row of the object's table lists.
    EXPECT_EQ(Eval("hilite of button 1"), "<error>");
    EXPECT_EQ(ErrorNumbers(g_exec_errors), "348,456");
}

TEST_F(PropertyRefTest, CustomPropertiesAreStoredOnTheObject)
{
    // A custom property that was never set reads as empty and is not an error.
    EXPECT_EQ(Eval("foo of button 1"), "");
    EXPECT_TRUE(Set("foo of button 1", "bar"));
    EXPECT_EQ(Eval("foo of button 1"), "bar");
    // A key makes the name a property set and the key its entry.
    EXPECT_TRUE(Set("palette[\"fore\"] of button 1", "red"));
    EXPECT_EQ(Eval("palette[\"fore\"] of button 1"), "red");
    EXPECT_EQ(Eval("palette[\"back\"] of button 1"), "");
    // Storing into the palette set leaves the plain custom property as it was.
    EXPECT_EQ(Eval("foo of button 1"), "bar");
    EXPECT_EQ(ErrorText(g_exec_errors), "");
}

TEST_F(PropertyRefTest, PropertyNamedByAVariableResolvesAtRunTime)
{
    AddScriptLocal("tKeyword", "visible");
    // The variable's text holds a name together with a bracketed key, which is taken apart when
    // the node runs, not when it is parsed.
    AddScriptLocal("tCustom", "palette[\"fore\"]");
    AddScriptLocal("tPlain", "foo");
    ASSERT_TRUE(Set("palette[\"fore\"] of button 1", "red"));
    ASSERT_TRUE(Set("foo of button 1", "bar"));

    // The content is a built-in keyword, so it reaches the button's real visible property, as the
    // change two lines below confirms.
    EXPECT_EQ(Eval("tKeyword of button 1"), "true");
    ASSERT_TRUE(Set("visible of button 1", "false"));
    EXPECT_EQ(Eval("tKeyword of button 1"), "false");
    EXPECT_EQ(Eval("tCustom of button 1"), "red");
    EXPECT_EQ(Eval("tPlain of button 1"), "bar");
    // Assignment resolves the name in the same way, so the value lands in foo and not in the
    // variable tPlain.
    EXPECT_TRUE(Set("tPlain of button 1", "baz"));
    EXPECT_EQ(Eval("foo of button 1"), "baz");

    uint32_t t_property;
    ZVNameRef t_custom = nullptr, t_key = nullptr;
    ASSERT_EQ(Parse("tKeyword of button 1"), kZVParseStatusNormal);
    ASSERT_TRUE(m_node->ResolveName(m_context, t_property, t_custom, t_key));
    EXPECT_EQ(t_property, 273u);
    // A built-in keyword leaves both names null, so there is nothing to release before they are
    // filled again below.
    EXPECT_EQ(t_custom, nullptr);
    EXPECT_EQ(t_key, nullptr);

    ASSERT_EQ(Parse("tCustom of button 1"), kZVParseStatusNormal);
    ASSERT_TRUE(m_node->ResolveName(m_context, t_property, t_custom, t_key));
    // A text that is no keyword resolves to 361, the id that custom properties also get from the
    // parser.
    EXPECT_EQ(t_property, 361u);
    EXPECT_EQ(Text(ZVNameGetString(t_custom)), "palette");
    EXPECT_EQ(Text(ZVNameGetString(t_key)), "fore");
    // For a custom name both results belong to the caller and have to be released.
    ZVValueRelease(t_custom);
    ZVValueRelease(t_key);
}

TEST_F(PropertyRefTest, CountsComeFromTheChunkAsUnsignedIntegers)
{
    // Parsed once and evaluated twice, which shows that the count is taken anew at each
    // evaluation.
    ASSERT_EQ(Parse("number of card buttons"), kZVParseStatusNormal);
    ZVExecValue t_value = ZVExecValueMakeNone();
    m_node->Eval(m_context, t_value);
    EXPECT_EQ(t_value.type, kZVExecValueTypeUInt);
    // With no container named, the current stack's card counts: the fixture's button in its card group.
    EXPECT_EQ(t_value.uint_value, 1u);
    // Two buttons placed on the card (the stack owns and deletes them) count in the card layer.
    for (const char *t_name : {"One", "Two"})
    {
        // The two new buttons join the one in the group, so the expected count goes from 1 to 1 +
        // 2 = 3.
        TestObject *t_button = new TestObject(kZVChunkTypeButton, "button");
        ASSERT_TRUE(t_button->SetNameFromCString(t_name));
        t_button->SetIdForTest(m_stack->NewObjectId());
        m_card->AddControl(t_button);
    }
    t_value = ZVExecValueMakeNone();
    m_node->Eval(m_context, t_value);
    EXPECT_EQ(t_value.type, kZVExecValueTypeUInt);
    EXPECT_EQ(t_value.uint_value, 3u);
    EXPECT_FALSE(Set("number of card buttons", "4"));
    // Just the node's error, without the 361 seen for "number of button 1": a count is refused
    // before any object's property table is asked.
    EXPECT_EQ(ErrorNumbers(g_exec_errors), "449");
}

TEST_F(PropertyRefTest, ClockFormsRoundDownExceptTheLongForm)
{
    // Each form's answer lies between the clock read just before and just after, in its unit.
    struct ClockCase
    {
        const char *text;
        // Units per second, by which the clock's seconds are multiplied: 1000 for milliseconds and
        // 60 for ticks.
        double scale;
        // True where the answer is rounded down to a whole unit, false for the long forms, which
        // keep the fraction.
        bool whole;
    };
    const ClockCase kCases[] = {
        {"short milliseconds", 1000.0, true}, {"long milliseconds", 1000.0, false}, {"english seconds", 1.0, true},
        {"abbr ticks", 60.0, true},           {"long seconds", 1.0, false},
        // A long form stays long when english or system follows the modifier.
        {"long english milliseconds", 1000.0, false}, {"long system ticks", 60.0, false},
    };
    for (const ClockCase &t_case : kCases)
    {
        ASSERT_EQ(Parse(t_case.text), kZVParseStatusNormal) << t_case.text;
        // A long form that lands on a whole unit is read again: twice in a row is not to be expected.
        double t_answer = 0.0;
        for (int t_try = 0; t_try < 3; t_try++)
        {
            // Read just before the evaluation to give the lower bound, as t_after gives the upper
            // one.
            double t_before = ZVSystemGetCurrentTime() * t_case.scale;
            ZVExecValue t_value = ZVExecValueMakeNone();
            m_node->Eval(m_context, t_value);
            double t_after = ZVSystemGetCurrentTime() * t_case.scale;
            ASSERT_FALSE(m_context.HasError()) << t_case.text;
            ASSERT_EQ(t_value.type, kZVExecValueTypeDouble) << t_case.text;
            t_answer = t_value.double_value;
            // A rounded answer may lie below the earlier reading: with 1234.5 milliseconds before,
            // an answer of 1234 is right, so the bound is rounded down to 1234 as well.
            EXPECT_GE(t_answer, t_case.whole ? std::floor(t_before) : t_before) << t_case.text;
            EXPECT_LE(t_answer, t_after) << t_case.text;
            // Whole forms need a single try; a long form is tried again just when its answer
            // happens to have no fraction.
            if (t_case.whole || t_answer != std::floor(t_answer))
                break;
        }
        EXPECT_EQ(t_answer == std::floor(t_answer), t_case.whole) << t_case.text << ": " << t_answer;
    }
}

TEST_F(PropertyRefTest, TheExpressionParserBuildsPropertyNodes)
{
    // The caller owns the returned tree. EXPECT is used because the lambda returns a value, so
    // each caller checks for null itself.
    auto ParseTree = [&](const char *p_text) {
        ZVAutoRelease<ZVStringRef> t_text;
        EXPECT_TRUE(ZVStringCreateWithCString(p_text, t_text.Out()));
        ZVScriptPoint t_point = ZVScriptPoint::ZVScriptPointFromString(nullptr, &m_list, t_text);
        ZVExpression *t_root = nullptr;
        EXPECT_EQ(ZVScriptPointParseExpression(t_point, false, false, t_root), kZVParseStatusNormal)
            << p_text << ": " << ErrorText(g_parse_errors);
        return std::unique_ptr<ZVExpression>(t_root);
    };
    std::unique_ptr<ZVExpression> t_tree = ParseTree("the itemDelimiter & the short name of button 1");
    ASSERT_NE(t_tree, nullptr);
    ZVAutoRelease<ZVStringRef> t_description;
    ASSERT_TRUE(ZVExpressionCopyDescription(t_tree.get(), t_description.Out()));
    // Shows the ids chosen by the whole path through the expression parser: 13 for itemDelimiter
    // and 218 for the short name. The "&" became the operator between the two nodes and was not
    // taken into the first one.
    EXPECT_EQ(Text(t_description), "(the property13&the property218 of chunk50 1)");

    t_tree = ParseTree("the lineDel");
    ASSERT_NE(t_tree, nullptr);
    ZVExecValue t_value = ZVExecValueMakeNone();
    // Evaluates through the base expression pointer, so the node works without the caller knowing
    // that it is a property.
    t_tree->Eval(m_context, t_value);
    ASSERT_FALSE(m_context.HasError()) << ErrorText(g_exec_errors);
    ASSERT_TRUE(ZVExecValueConvertInPlace(m_context, t_value, kZVExecValueTypeStringRef));
    EXPECT_EQ(Text(t_value.stringref_value), "\n");
    ZVExecValueRelease(t_value);
}

} // namespace
