/*
 * Tests the common object properties the way a script meets them: a value goes in as text through
 * ZVObjectSetProp and comes back as text through ZVObjectGetProp. The fixture builds a stack, its
 * card and a button on the card, so that effective reads have owners to inherit from, and its Get
 * and Set helpers run on one shared execution context. Failures are seen in two places, the
 * context's status and the global error list, and both have to be reset between checks. Later
 * parts test the value types, the properties array, child lists, theme state and redraws directly.
 */
#include "engine/objects/object_properties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/engine_globals.h"
#include "engine/objects/theme_services.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/token.h"
#include "engine/script/variable.h"
#include "foundation/array.h"
#include "foundation/memory.h"
#include "engine/runtime/event_queue.h"
#include "tests/engine/objects/test_object.h"

namespace
{
// Gives a null string a text of its own, so that it cannot be mistaken for an empty one. The
// string stays the caller's to release.
std::string Text(ZVStringRef p_string)
{
    return p_string != nullptr ? ZVStringGetCString(p_string) : std::string("<null>");
}

// Stack S, card 1002 on it, and a button 7 on the card; a context to run the accessors in.
class PropertiesFixture : public PoolFixture
{
  protected:
    void SetUp() override
    {
        PoolFixture::SetUp();
        // The error lists are global, so whatever an earlier test left in them has to go before
        // this one reads them.
        g_exec_errors.Clear();
        g_parse_errors.Clear();
        stack = MakeRealStack("S");
        ASSERT_NE(stack, nullptr);
        // The stack needs a card before its current card can be taken as the button's owner.
        ASSERT_TRUE(stack->EnsureCard());
        card = stack->GetCurrentCard();
        button = new TestObject();
        button->SetIdForTest(7);
        button->SetOwner(card);
        context = new ZVExecContext(button, nullptr, nullptr);
    }
    void TearDown() override
    {
        // Taken down from the inside out: the context refers to the button, and the button refers
        // to the card that goes with the stack.
        delete context;
        delete button;
        // The stack deletes its card.
        delete stack;
        g_exec_errors.Clear();
        g_parse_errors.Clear();
        ZVExecFinalizeGlobals();
        PoolFixture::TearDown();
    }

    // The property as a script reads it; "<failed>" when the read fails.
    std::string Get(ZVObject *p_object, uint32_t p_id, bool p_effective = false, ZVNameRef p_index = nullptr)
    {
        // A failure left in the status by an earlier call would otherwise be taken for a failure
        // of this read.
        context->SetStatus(kZVExecStatusNormal);
        ZVExecValue t_value = ZVExecValueMakeNone();
        if (!ZVObjectGetProp(p_object, *context, 0, p_id, p_index, p_effective, t_value))
        {
            ZVExecValueRelease(t_value);
            context->SetStatus(kZVExecStatusNormal);
            return "<failed>";
        }
        // Everything is compared as text, whatever type the property has, so numbers, booleans and
        // enumerations go through the same conversion.
        ZVStringRef t_string;
        if (!ZVExecTypeConvert(*context, t_value.type, &t_value, kZVExecValueTypeStringRef, &t_string))
            return "<no text>";
        std::string t_text = Text(t_string);
        ZVValueRelease(t_string);
        return t_text;
    }
    std::string Get(uint32_t p_id, bool p_effective = false) { return Get(button, p_id, p_effective); }

    // Sets the property from a text, as a script does; false when the set fails.
    bool Set(ZVObject *p_object, uint32_t p_id, const char *p_text, ZVNameRef p_index = nullptr)
    {
        context->SetStatus(kZVExecStatusNormal);
        // The value is always handed over as a string, so the conversion to the property's own
        // type is tested along with the setter.
        ZVExecValue t_value = ZVExecValueMakeString(ZVSTR(p_text));
        bool t_done = ZVObjectSetProp(p_object, *context, 0, p_id, p_index, false, t_value);
        ZVExecValueRelease(t_value);
        // Clears the failure from the shared context but leaves the error list alone, so that
        // Errors can still tell why the set failed.
        context->SetStatus(kZVExecStatusNormal);
        return t_done;
    }
    bool Set(uint32_t p_id, const char *p_text) { return Set(button, p_id, p_text); }

    // Reading also empties the list, so the next call reports only what was added since.
    std::string Errors()
    {
        ZVAutoRelease<ZVStringRef> t_text;
        g_exec_errors.CopyAsString(t_text.Out());
        std::string t_result = Text(t_text.Get());
        g_exec_errors.Clear();
        return t_result;
    }

    ZVStack *stack = nullptr;
    ZVCard *card = nullptr;
    TestObject *button = nullptr;
    ZVExecContext *context = nullptr;
};

using CommonPropertiesTest = PropertiesFixture;
using ColorPropertiesTest = PropertiesFixture;
using FontPropertiesTest = PropertiesFixture;
using GeometryPropertiesTest = PropertiesFixture;
using IdentityPropertiesTest = PropertiesFixture;
using PropertiesArrayTest = PropertiesFixture;
} // namespace

// ---- Appearance flags and plain values: a set followed by a read of the same or a related property.

TEST_F(CommonPropertiesTest, PlainPropertiesReadBackWhatWasSet)
{
    // Setting and reading may use different ids, which shows that two properties share one state:
    // filled reads back through opaque, and invisible is the opposite of visible.
    struct Case
    {
        // The rows run in order on the same button, so each starts from what the earlier ones
        // left. Some values are changed on the way in: a blend level of 150 is held to 100,
        // "CENTER" comes back in lower case, and the pen background accepts any text but reads as
        // empty.
        uint32_t set_id;
        const char *value;
        uint32_t get_id;
        // 70000 - 65536 = 4464.
        const char *expected;
    } const t_cases[] = {
        {kZVPropertyIdAltId, "70000", kZVPropertyIdAltId, "4464"}, // the low 16 bits
        {kZVPropertyIdLockLocation, "true", kZVPropertyIdLockLocation, "true"},
        {kZVPropertyIdShowBorder, "false", kZVPropertyIdShowBorder, "false"},
        {kZVPropertyIdFilled, "false", kZVPropertyIdOpaque, "false"},
        {kZVPropertyIdThreeD, "false", kZVPropertyIdThreeD, "false"},
        {kZVPropertyIdInvisible, "true", kZVPropertyIdVisible, "false"},
        {kZVPropertyIdVisible, "true", kZVPropertyIdInvisible, "false"},
        {kZVPropertyIdEnabled, "false", kZVPropertyIdDisabled, "true"},
        {kZVPropertyIdDisabled, "false", kZVPropertyIdEnabled, "true"},
        {kZVPropertyIdTraversalOn, "true", kZVPropertyIdTraversalOn, "true"},
        {kZVPropertyIdLineSize, "5", kZVPropertyIdBorderWidth, "5"},
        {kZVPropertyIdShadowOffset, "-3", kZVPropertyIdShadowOffset, "-3"},
        {kZVPropertyIdShadow, "true", kZVPropertyIdShadow, "true"},
        {kZVPropertyIdShadow, "6", kZVPropertyIdShadowOffset, "6"},
        {kZVPropertyIdBlendLevel, "150", kZVPropertyIdBlendLevel, "100"},
        {kZVPropertyIdBlendLevel, "25", kZVPropertyIdBlendLevel, "25"},
        {kZVPropertyIdInk, "blendMultiply", kZVPropertyIdInk, "blendMultiply"},
        {kZVPropertyIdTextAlign, "CENTER", kZVPropertyIdTextAlign, "center"},
        {kZVPropertyIdTheme, "legacy", kZVPropertyIdTheme, "legacy"},
        {kZVPropertyIdThemeClass, "checkbox", kZVPropertyIdThemeClass, "checkbox"},
        {kZVPropertyIdCantSelect, "true", kZVPropertyIdCantSelect, "true"},
        {kZVPropertyIdShowFocusBorder, "false", kZVPropertyIdShowFocusBorder, "false"},
        {kZVPropertyIdPenBack, "anything", kZVPropertyIdPenBack, ""},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(testing::Message() << "set " << t_case.set_id << " to " << t_case.value);
        EXPECT_TRUE(Set(t_case.set_id, t_case.value));
        EXPECT_EQ(Get(t_case.get_id), t_case.expected);
    }
}

// Nothing has been set on the button here. For the theme, the object's own value is empty, while
// the effective one goes on to the default, "native".
TEST_F(CommonPropertiesTest, DefaultsOfANewObject)
{
    EXPECT_EQ(Get(kZVPropertyIdInk), "srcCopy");
    EXPECT_EQ(Get(kZVPropertyIdBlendLevel), "0");
    EXPECT_EQ(Get(kZVPropertyIdVisible), "true");
    EXPECT_EQ(Get(kZVPropertyIdShadow), "false");
    EXPECT_EQ(Get(kZVPropertyIdTextAlign), "left");
    EXPECT_EQ(Get(kZVPropertyIdTheme), "");
    EXPECT_EQ(Get(kZVPropertyIdTheme, true), "native");
    EXPECT_EQ(Get(kZVPropertyIdEncoding), "native");
    EXPECT_EQ(Get(kZVPropertyIdScriptStatus), "compiled");
    EXPECT_EQ(Get(kZVPropertyIdBehavior), "");
    EXPECT_EQ(Get(kZVPropertyIdSelected), "false");
}

TEST_F(CommonPropertiesTest, BadValuesFailWithTheTypesErrorAndChangeNothing)
{
    // Each row pairs a value its property cannot take with the number of the error expected for
    // it. The border width refuses 70000, although the alternate id takes the same number and
    // keeps its low bits.
    struct Case
    {
        uint32_t id;
        const char *value;
        const char *error;
    } const t_cases[] = {
        {kZVPropertyIdShadow, "deep", "352"},
        {kZVPropertyIdTextStyle, "bold,wavy", "346"},
        {kZVPropertyIdInk, "sparkle", "855"},
        {kZVPropertyIdLayer, "middle", "349"},
        {kZVPropertyIdForeColor, "red,green", "415"},
        {kZVPropertyIdBorderWidth, "70000", "453"},
    };
    // Gives the style a value other than the default. If "bold,wavy" were applied up to its bad
    // word, the style would no longer read "italic".
    Set(kZVPropertyIdTextStyle, "italic");
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.value);
        EXPECT_FALSE(Set(t_case.id, t_case.value));
        // An entry begins with its error number, as in "360,0,0", so the first three characters
        // are enough. Reading also clears the list for the next row.
        EXPECT_EQ(Errors().substr(0, 3), t_case.error);
    }
    EXPECT_EQ(Get(kZVPropertyIdShadow), "false");
    EXPECT_EQ(Get(kZVPropertyIdTextStyle), "italic");
    EXPECT_EQ(Get(kZVPropertyIdInk), "srcCopy");
    EXPECT_EQ(Get(kZVPropertyIdForeColor), "");
    EXPECT_EQ(Get(kZVPropertyIdBorderWidth), "2");
}

// ---- Identity.

TEST_F(IdentityPropertiesTest, NamesTurnLineFeedsIntoUnderscoresAndAnnounceRealChanges)
{
    // The replacement is made before the name is stored, so the forms that quote the name show the
    // underscore as well.
    ASSERT_TRUE(Set(kZVPropertyIdName, "two\nlines"));
    EXPECT_EQ(Get(kZVPropertyIdShortName), "two_lines");
    EXPECT_EQ(Get(kZVPropertyIdName), "button \"two_lines\"");
    EXPECT_EQ(Get(kZVPropertyIdAbbreviatedId), "button id 7");
    EXPECT_EQ(Get(kZVPropertyIdLongId), "button id 7 of card id 1002 of stack \"S\"");
    // The test object keeps the messages it receives in order, and one real change must give
    // exactly one.
    ASSERT_EQ(button->received, std::vector<std::string>{"nameChanged"});
    // The given text differs from the stored name, "two_lines", until its line feed is replaced.
    // The comparison that decides on the message therefore has to use the replaced form.
    ASSERT_TRUE(Set(kZVPropertyIdName, "two\nlines"));
    EXPECT_EQ(button->received.size(), 1u) << "the same name again is no change";
    EXPECT_FALSE(Set(kZVPropertyIdShortName, "x")) << "read-only";
}

TEST_F(IdentityPropertiesTest, IdsAboveTheStacksRaiseItAndZeroIsIgnored)
{
    ASSERT_TRUE(Set(kZVPropertyIdId, "5000"));
    EXPECT_EQ(button->GetId(), 5000u);
    EXPECT_EQ(stack->GetId(), 5000u) << "the stack's id is the highest handed out";
    EXPECT_EQ(button->received, std::vector<std::string>{"idChanged"});

    // The set reports success although the id stays as it was: zero is ignored, not refused.
    ASSERT_TRUE(Set(kZVPropertyIdShortId, "0"));
    EXPECT_EQ(button->GetId(), 5000u);

    // An object without an owner keeps its id.
    TestObject t_loose;
    // Here too the set succeeds without effect, and the object stays at id 0.
    ASSERT_TRUE(Set(&t_loose, kZVPropertyIdId, "12"));
    EXPECT_EQ(t_loose.GetId(), 0u);
}

TEST_F(IdentityPropertiesTest, OwnerFormsNameTheOwner)
{
    // With a name, the card is described by it. Without one, the long id above falls back to "card
    // id 1002".
    card->SetNameFromCString("Home");
    EXPECT_EQ(Get(kZVPropertyIdOwner), "card \"Home\"");
    EXPECT_EQ(Get(kZVPropertyIdShortOwner), "Home");
    EXPECT_EQ(Get(kZVPropertyIdLongOwner), "card \"Home\" of stack \"S\"");
    // The stack at the top of the chain has no owner to describe, and the read gives empty text
    // instead of failing.
    EXPECT_EQ(Get(stack, kZVPropertyIdOwner), "");
}

TEST_F(IdentityPropertiesTest, ScriptsEndWithALineFeedAndCannotChangeWhileRunning)
{
    // The script is given without a final line feed, and one is added when it is stored.
    ASSERT_TRUE(Set(kZVPropertyIdScript, "on mouseUp\nend mouseUp"));
    EXPECT_EQ(Text(button->GetScript()), "on mouseUp\nend mouseUp\n");
    EXPECT_EQ(Get(kZVPropertyIdScript), "on mouseUp\nend mouseUp\n");

    // A raised busy count stands for a running script. It is lowered again so that the later set
    // can succeed.
    button->RaiseBusyCount();
    EXPECT_FALSE(Set(kZVPropertyIdScript, "on other\nend other"));
    EXPECT_EQ(Errors(), "360,0,0");
    button->LowerBusyCount();
    EXPECT_EQ(Text(button->GetScript()), "on mouseUp\nend mouseUp\n");

    // An empty script stays empty, with no line feed added.
    ASSERT_TRUE(Set(kZVPropertyIdScript, ""));
    EXPECT_EQ(Text(button->GetScript()), "");
}

// ---- Colours, pixels and patterns.

TEST_F(ColorPropertiesTest, AColourAndAPatternOfOneIndexReplaceEachOther)
{
    ASSERT_TRUE(Set(kZVPropertyIdForeColor, "255,0,0"));
    EXPECT_EQ(Get(kZVPropertyIdForeColor), "255,0,0");
    // The pixel packs the three components into one number, with red on top: 255 * 65536 =
    // 16711680.
    EXPECT_EQ(Get(kZVPropertyIdForePixel), "16711680");

    // Built-in pattern 1 is stored as 137 and reads back as 1; it removes the colour.
    ASSERT_TRUE(Set(kZVPropertyIdForePattern, "1"));
    ASSERT_EQ(button->GetPatternCount(), 1u);
    EXPECT_EQ(button->GetPatterns()[0].image_id, 137u);
    EXPECT_EQ(Get(kZVPropertyIdForePattern), "1");
    EXPECT_EQ(Get(kZVPropertyIdForeColor), "");
    EXPECT_EQ(button->GetColorCount(), 0u);

    // A colour removes the pattern again.
    ASSERT_TRUE(Set(kZVPropertyIdPenColor, "0,0,255"));
    EXPECT_EQ(button->GetPatternCount(), 0u);
    EXPECT_EQ(Get(kZVPropertyIdForePattern), "0");

    // Image ids beyond the built-in patterns are stored as they are.
    ASSERT_TRUE(Set(kZVPropertyIdBackPattern, "2001"));
    // The list holds just the patterns that are set. With the foreground's gone, the background's
    // pattern is the first entry, so a position in this list is not a colour index.
    EXPECT_EQ(button->GetPatterns()[0].image_id, 2001u);
    EXPECT_EQ(Get(kZVPropertyIdBackPattern), "2001");
}

TEST_F(ColorPropertiesTest, EffectiveColoursComeFromTheOwnersWhenTheObjectHasNone)
{
    // The colour is set on the card, the button's direct owner. The button's own value stays
    // empty, and only the effective read looks upwards.
    ASSERT_TRUE(Set(card, kZVPropertyIdForeColor, "0,128,0"));
    EXPECT_EQ(Get(kZVPropertyIdForePixel), "") << "no own colour";
    EXPECT_EQ(Get(kZVPropertyIdForePixel, true), std::to_string(0x008000));
    EXPECT_EQ(Get(kZVPropertyIdForeColor, true), "0,128,0");

    ASSERT_TRUE(Set(kZVPropertyIdForeColor, "1,2,3"));
    EXPECT_EQ(Get(kZVPropertyIdForeColor, true), "1,2,3");
    // Empty text removes the button's own colour, which lets the card's show through again.
    ASSERT_TRUE(Set(kZVPropertyIdForeColor, ""));
    EXPECT_EQ(Get(kZVPropertyIdForeColor), "");
    EXPECT_EQ(Get(kZVPropertyIdForeColor, true), "0,128,0");

    // Set two levels up, on the stack, to show that the search does not end at the card.
    ASSERT_TRUE(Set(stack, kZVPropertyIdHilitePattern, "20"));
    EXPECT_EQ(Get(kZVPropertyIdHilitePattern, true), "20");
    // An effective read that finds no pattern gives empty text, whereas the object's own missing
    // pattern read as "0" in the test above.
    EXPECT_EQ(Get(kZVPropertyIdBorderPattern, true), "") << "nobody up the chain has one";
}

TEST_F(ColorPropertiesTest, PixelsAreWidenedToSixteenBitsAndCarryNoName)
{
    // Each 8-bit component is repeated in both bytes of its 16-bit value, which is a
    // multiplication by 257: 0x10 becomes 0x1010 and 0xFF becomes 0xFFFF. Full intensity thus
    // stays full.
    ASSERT_TRUE(Set(kZVPropertyIdBackPixel, std::to_string(0x10FF80).c_str()));
    ASSERT_EQ(button->GetColorCount(), 1u);
    EXPECT_EQ(button->GetColors()[0].red, 0x1010);
    EXPECT_EQ(button->GetColors()[0].green, 0xFFFF);
    EXPECT_EQ(button->GetColors()[0].blue, 0x8080);
    EXPECT_EQ(button->GetColorNames()[0], nullptr);
    // With no name stored, the text is built from the top byte of each component, which gives back
    // 16, 255 and 128.
    EXPECT_EQ(Get(kZVPropertyIdBackColor), "16,255,128");
}

TEST_F(ColorPropertiesTest, ColorsLinesSetEachIndexAndStopAtABadLine)
{
    ASSERT_TRUE(Set(kZVPropertyIdColors, "1,1,1\n2,2,2\n3,3,3"));
    EXPECT_EQ(Get(kZVPropertyIdColors), "1,1,1\n2,2,2\n3,3,3\n\n\n\n\n");
    EXPECT_EQ(Get(kZVPropertyIdBackColor), "2,2,2");

    // An empty line removes its colour; after the bad second line the third colour no longer takes effect.
    EXPECT_FALSE(Set(kZVPropertyIdColors, "\nnot a colour\n9,9,9"));
    EXPECT_EQ(Get(kZVPropertyIdForeColor), "");
    EXPECT_EQ(Get(kZVPropertyIdBackColor), "2,2,2");
    EXPECT_EQ(Get(kZVPropertyIdHiliteColor), "3,3,3");
}

TEST_F(ColorPropertiesTest, PatternsLinesSkipEmptyLinesAndFailOnATrailingBadLine)
{
    // The empty second line leaves the background alone, so 2001 lands on the third index, the
    // hilite pattern. This differs from the colours, where an empty line removes the entry.
    ASSERT_TRUE(Set(kZVPropertyIdPatterns, "1\n\n2001"));
    EXPECT_EQ(Get(kZVPropertyIdPatterns), "1\n\n2001\n\n\n\n\n");
    EXPECT_EQ(Get(kZVPropertyIdHilitePattern), "2001");

    EXPECT_FALSE(Set(kZVPropertyIdPatterns, "\n5\nx"));
    EXPECT_EQ(Get(kZVPropertyIdForePattern), "1") << "an empty line keeps its index";
    EXPECT_EQ(Get(kZVPropertyIdBackPattern), "5");
}

// ---- Font attributes.

TEST_F(FontPropertiesTest, TextStyleWordsRoundTrip)
{
    // Each set replaces the whole style, so the rows do not depend on each other. "plain" drops
    // the words before it, which leaves just "oblique" in the fourth row, and a later box kind
    // replaces an earlier one. Words come back in a fixed order, not in the order given, and
    // "group" reads as "link". An empty style means none of its own and is distinct from "plain".
    struct Case
    {
        const char *set;
        const char *read;
    } const t_cases[] = {
        {"bold,italic", "bold,italic"},
        {"plain", "plain"},
        {"italic, underline", "italic,underline"},
        {"bold,plain,oblique", "oblique"},
        {"box,threedbox", "threedbox"},
        {"condensed,link", "link,condensed"},
        {"group", "link"},
        {"", ""},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.set);
        ASSERT_TRUE(Set(kZVPropertyIdTextStyle, t_case.set));
        EXPECT_EQ(Get(kZVPropertyIdTextStyle), t_case.read);
    }
}

TEST_F(FontPropertiesTest, TextStyleElementsReadAndSetOneKind)
{
    // A button without a style of its own answers "false" for a single kind, not empty text.
    EXPECT_EQ(Get(button, kZVPropertyIdTextStyle, false, ZVNAME("bold")), "false");
    ASSERT_TRUE(Set(button, kZVPropertyIdTextStyle, "true", ZVNAME("bold")));
    // The element's name is matched without regard to case, and the bold set just before must
    // survive.
    ASSERT_TRUE(Set(button, kZVPropertyIdTextStyle, "true", ZVNAME("Underline")));
    EXPECT_EQ(Get(kZVPropertyIdTextStyle), "bold,underline");
    ASSERT_TRUE(Set(button, kZVPropertyIdTextStyle, "false", ZVNAME("bold")));
    EXPECT_EQ(Get(kZVPropertyIdTextStyle), "underline");
    EXPECT_EQ(Get(button, kZVPropertyIdTextStyle, true, ZVNAME("underline")), "true");
}

TEST_F(FontPropertiesTest, FontAttributesInheritAndFallBackToTheDefaults)
{
    // An attribute the object does not have reads as empty. The effective read goes up through the
    // owners and ends at a default.
    EXPECT_EQ(Get(kZVPropertyIdTextFont), "");
    EXPECT_EQ(Get(kZVPropertyIdTextFont, true), "Helvetica");
    EXPECT_EQ(Get(kZVPropertyIdTextSize, true), "14");
    EXPECT_EQ(Get(kZVPropertyIdTextHeight), "");
    // The default height follows from the size. The heights seen in this test, 18 for 14, 16 for
    // 12 and 12 for 9, all fit size * 4 / 3 rounded down.
    EXPECT_EQ(Get(kZVPropertyIdTextHeight, true), "18");
    EXPECT_EQ(Get(kZVPropertyIdTextStyle, true), "plain");

    ASSERT_TRUE(Set(card, kZVPropertyIdTextFont, "Courier,Cyrillic"));
    EXPECT_EQ(Get(card, kZVPropertyIdTextFont), "Courier") << "the script name is cut off";
    ASSERT_TRUE(Set(card, kZVPropertyIdTextStyle, "bold"));
    // Each attribute is looked up on its own: from here the font and style come from the card, the
    // size from the button, and the height from that size.
    ASSERT_TRUE(Set(kZVPropertyIdTextSize, "12"));
    EXPECT_EQ(Get(kZVPropertyIdTextFont, true), "Courier");
    EXPECT_EQ(Get(kZVPropertyIdTextStyle, true), "bold");
    EXPECT_EQ(Get(kZVPropertyIdTextHeight, true), "16");

    // A height set by hand is kept as the button's own and wins over the one worked out from the
    // size.
    ASSERT_TRUE(Set(kZVPropertyIdTextHeight, "20"));
    EXPECT_EQ(Get(kZVPropertyIdTextHeight), "20");
    // A new size lets the height follow it again.
    ASSERT_TRUE(Set(kZVPropertyIdTextSize, "9"));
    EXPECT_EQ(Get(kZVPropertyIdTextHeight), "");
    EXPECT_EQ(Get(kZVPropertyIdTextHeight, true), "12");

    // Empty clears the own attribute; with none left the record goes.
    ASSERT_TRUE(Set(kZVPropertyIdTextSize, ""));
    EXPECT_EQ(Get(kZVPropertyIdTextSize), "");
    // The height was dropped by the last size change, so the size was the only attribute left, and
    // clearing it leaves nothing to keep a record for.
    EXPECT_EQ(button->GetFontAttributes(), nullptr);
}

// A theme with fonts of its own fills in what the object and its owners leave open, by the query's control
// type and state; the theme without fonts leaves the defaults.
TEST_F(FontPropertiesTest, AThemeWithFontsGivesWhatTheOwnersLeaveOpen)
{
    // Static, because a lambda without captures can still reach it. A capturing lambda could not
    // be stored as a plain function pointer.
    static uint32_t s_asked_state;
    static ZVThemeServices s_theme;
    // Starting from the defaults keeps the other services working, and only the font query is
    // replaced.
    s_theme = g_zv_theme_services.GetDefaults();
    s_theme.get_control_font = [](uint32_t, uint32_t, uint32_t p_state, ZVNameRef &r_name, uint16_t &r_size) {
        s_asked_state = p_state;
        r_name = ZVNAME("Chicago");
        r_size = 12;
        return true;
    };
    {
        // Swaps the theme for this block alone. The last two reads of the test show that the
        // defaults are back afterwards.
        ZVSeamScope<ZVThemeServices> t_scope(g_zv_theme_services, s_theme);
        // The static would otherwise keep a value from an earlier run of this test in the same
        // process.
        s_asked_state = 0;
        button->SetFlag(kZVObjectFlagDisabled, true);
        EXPECT_EQ(Get(kZVPropertyIdTextFont, true), "Chicago");
        EXPECT_EQ(Get(kZVPropertyIdTextSize, true), "12");
        // Bit 0 of the state stands for disabled, the same bit the theme state test further down
        // checks.
        EXPECT_NE(s_asked_state & 1u, 0u) << "the query carries the disabled state";
        button->SetFlag(kZVObjectFlagDisabled, false);
        // An owner's font goes before the theme's. The size is still the theme's, since the card
        // leaves that open.
        ASSERT_TRUE(Set(card, kZVPropertyIdTextFont, "Courier"));
        EXPECT_EQ(Get(kZVPropertyIdTextFont, true), "Courier");
        EXPECT_EQ(Get(kZVPropertyIdTextSize, true), "12");
        // The card's font is removed again so that the reads after the block can reach the
        // default.
        ASSERT_TRUE(Set(card, kZVPropertyIdTextFont, ""));
    }
    EXPECT_EQ(Get(kZVPropertyIdTextFont, true), "Helvetica");
    EXPECT_EQ(Get(kZVPropertyIdTextSize, true), "14");
}

// ---- Geometry.

TEST_F(GeometryPropertiesTest, EdgesCornersAndTheLocationMoveWithoutResizing)
{
    // A rectangle is written as left, top, right, bottom. The width is 110 - 10 = 100, and the
    // location is the centre: (10 + 110) / 2 = 60 and (20 + 70) / 2 = 45.
    ASSERT_TRUE(Set(kZVPropertyIdRectangle, "10,20,110,70"));
    EXPECT_EQ(Get(kZVPropertyIdWidth), "100");
    EXPECT_EQ(Get(kZVPropertyIdLocation), "60,45");
    // Each row starts from the rectangle the previous one left, so their order matters. The size
    // stays 100 by 50 throughout: setting the right edge to 300 moves the left one to 200, and a
    // location of 50,50 puts the edges at 0,25 and 100,75.
    struct Case
    {
        uint32_t id;
        const char *value;
        const char *rect;
    } const t_cases[] = {
        {kZVPropertyIdLeft, "0", "0,20,100,70"},
        {kZVPropertyIdRight, "300", "200,20,300,70"},
        {kZVPropertyIdTop, "5", "200,5,300,55"},
        {kZVPropertyIdBottom, "100", "200,50,300,100"},
        {kZVPropertyIdTopLeft, "1,2", "1,2,101,52"},
        {kZVPropertyIdBottomRight, "400,400", "300,350,400,400"},
        {kZVPropertyIdTopRight, "100,0", "0,0,100,50"},
        {kZVPropertyIdBottomLeft, "0,100", "0,50,100,100"},
        {kZVPropertyIdLocation, "50,50", "0,25,100,75"},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.value);
        ASSERT_TRUE(Set(t_case.id, t_case.value));
        EXPECT_EQ(Get(kZVPropertyIdRectangle), t_case.rect);
    }
}

TEST_F(GeometryPropertiesTest, WidthKeepsTheCentreUnlessTheLocationIsLocked)
{
    ASSERT_TRUE(Set(kZVPropertyIdRectangle, "100,100,200,150"));
    // The centre stays at x = 150, so a width of 50 runs from 125 to 175.
    ASSERT_TRUE(Set(kZVPropertyIdWidth, "50"));
    EXPECT_EQ(Get(kZVPropertyIdRectangle), "125,100,175,150");
    // A height of 0 is raised to 1. The top moves down by half the difference in whole numbers,
    // (50 - 1) / 2 = 24, which gives 124.
    ASSERT_TRUE(Set(kZVPropertyIdHeight, "0"));
    EXPECT_EQ(Get(kZVPropertyIdRectangle), "125,124,175,125") << "below 1 is 1";

    ASSERT_TRUE(Set(kZVPropertyIdLockLocation, "true"));
    // With the location locked the left edge stays at 125 and the right one moves, to 125 + 10 =
    // 135.
    ASSERT_TRUE(Set(kZVPropertyIdWidth, "10"));
    EXPECT_EQ(Get(kZVPropertyIdRectangle), "125,124,135,125");
}

TEST_F(GeometryPropertiesTest, EffectiveFormsUseTheEffectiveRectangle)
{
    ASSERT_TRUE(Set(kZVPropertyIdRectangle, "0,0,10,10"));
    // A plain object has no focus border: both rectangles agree.
    EXPECT_EQ(Get(kZVPropertyIdRectangle, true), "0,0,10,10");
    // Written out by hand because the Set helper does not ask for the effective form, which is the
    // true passed here.
    context->SetStatus(kZVExecStatusNormal);
    ZVExecValue t_value = ZVExecValueMakeString(ZVSTR("5,5,25,25"));
    ASSERT_TRUE(ZVObjectSetProp(button, *context, 0, kZVPropertyIdRectangle, nullptr, true, t_value));
    ZVExecValueRelease(t_value);
    EXPECT_EQ(Get(kZVPropertyIdRectangle), "5,5,25,25");
    EXPECT_EQ(Get(kZVPropertyIdBottomRight, true), "25,25");
}

// ---- Value types.

TEST(ObjectValueTypesTest, LayerShadowAndTriStateTexts)
{
    // There is no fixture here: the value types are called directly, with a context that has no
    // object behind it.
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    struct Case
    {
        // The type is reached through its table of functions, with the native value passed as an
        // untyped pointer, just as for a property that uses it.
        const ZVExecCustomTypeInfo *type;
        const char *text;
        const char *formatted; // null: parsing fails
    } const t_cases[] = {
        {&kZVInterfaceLayerTypeInfo, "TOP", "32767"},
        {&kZVInterfaceLayerTypeInfo, "bottom", "1"},
        {&kZVInterfaceLayerTypeInfo, "12", "12"},
        {&kZVInterfaceLayerTypeInfo, "upper", nullptr},
        {&kZVInterfaceShadowTypeInfo, "true", "true"},
        {&kZVInterfaceShadowTypeInfo, "-4", "-4"},
        {&kZVInterfaceShadowTypeInfo, "deep", nullptr},
        {&kZVInterfaceTriStateTypeInfo, "Mixed", "mixed"},
        {&kZVInterfaceTriStateTypeInfo, "false", "false"},
        {&kZVInterfaceTriStateTypeInfo, "maybe", nullptr},
        {&kZVInterfaceTextStyleTypeInfo, "", ""},
        {&kZVInterfaceTextStyleTypeInfo, "extrabold,expanded,strikeout", "extrabold,strikeout,expanded"},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(testing::Message() << t_case.type->name << " " << t_case.text);
        // The context is shared by all rows, and a row that fails to parse leaves it in the error
        // state.
        t_context.SetStatus(kZVExecStatusNormal);
        // Room for the native form of whichever type the row names. A type with a larger or more
        // strictly aligned native form would need this buffer to grow.
        alignas(8) unsigned char t_native[16] = {};
        t_case.type->parse(t_context, ZVSTR(t_case.text), t_native);
        if (t_case.formatted == nullptr)
        {
            // After a failed parse there is no value to format or free, so the row ends here.
            EXPECT_EQ(t_context.GetStatus(), kZVExecStatusError);
            continue;
        }
        ASSERT_EQ(t_context.GetStatus(), kZVExecStatusNormal);
        ZVAutoRelease<ZVStringRef> t_text;
        t_case.type->format(t_context, t_native, t_text.Out());
        EXPECT_EQ(Text(t_text.Get()), t_case.formatted);
        // The parsed value may hold memory of its own, so it is freed once it has been formatted.
        t_case.type->free(t_context, t_native);
    }
    // The failed rows may have added to the global error list, and no TearDown clears it for this
    // test.
    g_exec_errors.Clear();
}

// Ids 1 to 164 are stored 136 higher, as 137 to 300, and other ids are stored unchanged. The
// checks sit on both sides of each limit: 164 becomes 300 but 165 stays, and 137 goes back to 1
// but 136 stays.
TEST(ObjectValueTypesTest, PatternIdsOfBuiltInPatternsAreOffsetInStorage)
{
    EXPECT_EQ(ZVPatternIdToStored(1), 137u);
    EXPECT_EQ(ZVPatternIdToStored(164), 300u);
    EXPECT_EQ(ZVPatternIdToStored(165), 165u);
    EXPECT_EQ(ZVPatternIdFromStored(137), 1u);
    EXPECT_EQ(ZVPatternIdFromStored(300), 164u);
    EXPECT_EQ(ZVPatternIdFromStored(136), 136u);
    EXPECT_EQ(ZVPatternIdFromStored(301), 301u);
}

// ---- The properties array.

namespace
{
// A clip with the one property of its own that the clip list names; its setters record the order.
std::vector<std::string> s_calls;
uint32_t s_loudness = 0;

void GetLoudness(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = s_loudness;
}

// The call is recorded as well as the value, so a test can tell a setter that ran from one that
// was stopped by a failed conversion.
void SetLoudness(ZVExecContext &, void *, uint32_t p_value)
{
    s_loudness = p_value;
    s_calls.push_back("playLoudness");
}

// Records the width the object has at this moment, which shows whether the rectangle was applied
// before the style.
void SetStyle(ZVExecContext &, void *p_target, ZVStringRef)
{
    ZVObject *t_object = static_cast<ZVObjectPropertyTarget *>(p_target)->object;
    s_calls.push_back("style at width " + std::to_string(t_object->GetRect().width));
}

void GetStyle(ZVExecContext &, void *, ZVStringRef &r_value)
{
    // Retained because the caller receives a reference of its own to release.
    r_value = ZVValueRetain(ZVSTR("plain"));
}

// Row 41 is the loudness and row 460 the style, as their accessors show. The loudness is a number,
// so text that is not one is refused before the setter is called.
const ZVPropertyInfo kClipRows[] = {
    {41, false, kZVPropertyTypeUInt16, nullptr, ZVPropertyAccessorOf(GetLoudness), ZVPropertyAccessorOf(SetLoudness),
     false, false, kZVPropertyChunkKindObject},
    {460, false, kZVPropertyTypeString, nullptr, ZVPropertyAccessorOf(GetStyle), ZVPropertyAccessorOf(SetStyle), false,
     false, kZVPropertyChunkKindObject},
};
// Properties without a row here are looked up in the common object table it points to. The count
// has to match the number of rows.
const ZVPropertyTable kClipTable = {&kZVObjectPropertyTable, 2, kClipRows};

// Carries the audio clip type, so that the short list of that type's names applies, and answers
// the table above for the property the common rows do not have.
class ClipObject : public TestObject
{
  public:
    ClipObject() : TestObject(kZVChunkTypeAudioClip, "audioclip") {}
    const ZVPropertyTable *GetPropertyTable() const override { return &kClipTable; }
};

// Looks the key up without regard to case. A missing element and one that has no text form give
// different answers, so a failed check shows which it was.
std::string Element(ZVArrayRef p_array, const char *p_key)
{
    ZVValueRef t_value;
    if (!ZVArrayFetchValue(p_array, false, ZVNAME(p_key), t_value))
        return "<missing>";
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    ZVStringRef t_string;
    if (!t_context.ConvertToString(t_value, t_string))
        return "<no text>";
    std::string t_text = Text(t_string);
    ZVValueRelease(t_string);
    return t_text;
}
} // namespace

TEST(PropertyNameListsTest, EveryKeyScansAsThePropertyItReads)
{
    const uint32_t t_types[] = {kZVChunkTypeStack,   kZVChunkTypeAudioClip, kZVChunkTypeVideoClip,
                                kZVChunkTypeCard,    kZVChunkTypeGroup,     kZVChunkTypeButton,
                                kZVChunkTypeScrollbar, kZVChunkTypePlayer,  kZVChunkTypeImage,
                                kZVChunkTypeGraphic, kZVChunkTypeEPS,       kZVChunkTypeColorPalette,
                                kZVChunkTypeField};
    // Runs parallel to the types above: entry i is the number of names expected for type i. A type
    // added to one has to be added to the other, and to the loop's limit.
    const uint32_t t_counts[] = {66, 4, 7, 34, 65, 83, 54, 56, 56, 75, 50, 4, 76};
    for (uint32_t i = 0; i < 13; i++)
    {
        uint32_t t_count;
        const ZVPropertyName *t_names = ZVObjectGetPropertyNames(t_types[i], t_count);
        ASSERT_EQ(t_count, t_counts[i]) << "type " << t_types[i];
        for (uint32_t j = 0; j < t_count; j++)
        {
            SCOPED_TRACE(t_names[j].name);
            std::string t_word = t_names[j].name;
            // The scanner's table is asked for "labelWidth" instead, and the id it gives must be
            // the one listed for "titleWidth".
            if (t_word == "titleWidth")
                t_word = "labelWidth";
            const ZVTokenEntry *t_entry =
                ZVTokenTableFind(kZVTokenTableFactors, t_word.c_str(), uint32_t(t_word.size()));
            ASSERT_NE(t_entry, nullptr);
            EXPECT_EQ(t_entry->token_class, kZVTokenClassProperty);
            // The name is the exception to the rule that a listed id equals the scanned one: it is
            // 217 for the audio and video clips, which are entries 1 and 2, and 218 for the
            // others.
            uint32_t t_expected = t_word == "name" ? (i == 1 || i == 2 ? 217u : 218u) : t_entry->id;
            EXPECT_EQ(t_names[j].id, t_expected);
        }
    }
    // Starts at a value other than zero, so that the check below shows the function writes the
    // count even when the type has no list.
    uint32_t t_count = 1;
    EXPECT_EQ(ZVObjectGetPropertyNames(kZVChunkTypeMagnifier, t_count), nullptr);
    EXPECT_EQ(t_count, 0u);
}

TEST_F(PropertiesArrayTest, ReadsEveryKeyOfTheTypesList)
{
    ClipObject t_clip;
    t_clip.SetIdForTest(33);
    t_clip.SetNameFromCString("Beep");
    // Set directly, not through the setter, so the array must call the getter to find 80.
    s_loudness = 80;
    ZVAutoRelease<ZVArrayRef> t_array;
    ASSERT_TRUE(ZVObjectGetPropertiesArray(&t_clip, *context, 0, false, t_array.Out()));
    EXPECT_EQ(ZVArrayGetCount(t_array), 4u);
    EXPECT_EQ(Element(t_array, "altID"), "0");
    EXPECT_EQ(Element(t_array, "id"), "33");
    EXPECT_EQ(Element(t_array, "name"), "audioclip \"Beep\"");
    EXPECT_EQ(Element(t_array, "playLoudness"), "80");
    EXPECT_TRUE(g_exec_errors.IsEmpty()) << "reads inside the array add no error lines";

    // Through the property itself.
    EXPECT_EQ(Get(&t_clip, kZVPropertyIdProperties), "") << "an array reads as empty text";
}

TEST_F(PropertiesArrayTest, AReadThatFailsFailsTheArray)
{
    // A button's list names many properties that only the button class has.
    ZVAutoRelease<ZVArrayRef> t_array;
    // The test object claims the button type and so gets that type's list, but it answers a
    // property table without the button class's rows. One failed read is enough to fail the whole
    // array.
    EXPECT_FALSE(ZVObjectGetPropertiesArray(button, *context, 0, false, t_array.Out()));
    EXPECT_EQ(context->GetStatus(), kZVExecStatusError);
    // The failure shows in the status alone. Reads made for the array leave no lines in the error
    // list.
    EXPECT_TRUE(g_exec_errors.IsEmpty());
}

TEST_F(PropertiesArrayTest, SettingAppliesThePriorityKeysFirstAndNeverTheId)
{
    ClipObject t_clip;
    t_clip.SetIdForTest(33);
    ZVAutoRelease<ZVArrayRef> t_array;
    ASSERT_TRUE(ZVArrayCreateMutable(t_array.Out()));
    // The style is stored before the rectangle on purpose, so the order of storing does not
    // already give the expected result.
    ASSERT_TRUE(ZVArrayStoreValue(t_array, false, ZVNAME("style"), ZVSTR("transparent")));
    ASSERT_TRUE(ZVArrayStoreValue(t_array, false, ZVNAME("playLoudness"), ZVSTR("loud")));
    // Written in capitals to show that keys are matched without regard to case.
    ASSERT_TRUE(ZVArrayStoreValue(t_array, false, ZVNAME("RECT"), ZVSTR("0,0,40,20")));
    ASSERT_TRUE(ZVArrayStoreValue(t_array, false, ZVNAME("id"), ZVSTR("99")));
    ASSERT_TRUE(ZVArrayStoreValue(t_array, false, ZVNAME("altId"), ZVSTR("5")));
    // A key that names no property is skipped without an error.
    ASSERT_TRUE(ZVArrayStoreValue(t_array, false, ZVNAME("notAProperty"), ZVSTR("1")));
    s_calls.clear();
    // Returns nothing, so success is judged by the status. One bad element does not stop the
    // others: the alternate id is set although the loudness is refused.
    ZVObjectSetPropertiesArray(&t_clip, *context, 0, t_array);
    EXPECT_EQ(context->GetStatus(), kZVExecStatusNormal);
    // The rectangle was in place when the style was set; "loud" is no number and failed on its own.
    EXPECT_EQ(s_calls, std::vector<std::string>{"style at width 40"});
    // The "99" in the array is passed over, and the clip keeps the id it had.
    EXPECT_EQ(t_clip.GetId(), 33u);
    EXPECT_EQ(t_clip.GetAltId(), 5u);
    EXPECT_TRUE(g_exec_errors.IsEmpty());
}

// ---- Custom property sets through the common rows.

TEST_F(CommonPropertiesTest, CustomKeysPropertiesAndSetsWorkOnTheCurrentOrTheNamedSet)
{
    EXPECT_EQ(Get(kZVPropertyIdCustomKeys), "");
    EXPECT_EQ(Get(kZVPropertyIdCustomPropertySets), "");
    ASSERT_TRUE(Set(kZVPropertyIdCustomKeys, "alpha\nbeta"));
    // Only the length is compared, because the order of the keys is not fixed: "alpha\nbeta" and
    // "beta\nalpha" are equally right.
    EXPECT_EQ(Get(kZVPropertyIdCustomKeys).size(), std::string("alpha\nbeta").size());

    // The index names the set to work on. This creates "colours" but leaves the current set as it
    // was, which the empty name read below confirms.
    ASSERT_TRUE(Set(button, kZVPropertyIdCustomKeys, "x", ZVNAME("colours")));
    EXPECT_EQ(Get(button, kZVPropertyIdCustomKeys, false, ZVNAME("colours")), "x");
    EXPECT_EQ(Get(kZVPropertyIdCustomPropertySets), "colours");
    EXPECT_EQ(Get(kZVPropertyIdCustomPropertySet), "");

    // From here on, reads and sets without an index work on "colours".
    ASSERT_TRUE(Set(kZVPropertyIdCustomPropertySet, "colours"));
    EXPECT_EQ(Get(kZVPropertyIdCustomPropertySet), "colours");
    EXPECT_EQ(Get(kZVPropertyIdCustomKeys), "x") << "the current set is now the named one";

    // Anything but an array empties the set.
    ASSERT_TRUE(Set(kZVPropertyIdCustomProperties, "not an array"));
    EXPECT_EQ(Get(kZVPropertyIdCustomKeys), "");
    ASSERT_TRUE(Set(kZVPropertyIdCustomKeys, ""));
    // Asking for a set that does not exist gives no keys and is not a failure.
    EXPECT_EQ(Get(button, kZVPropertyIdCustomKeys, false, ZVNAME("nothere")), "");
}

TEST_F(CommonPropertiesTest, ChildListsGiveIdsAndShortNamesInListOrder)
{
    TestObject t_field(kZVChunkTypeField, "field");
    // Made without a type, this object is a button like the fixture's own, which is why the button
    // filter below finds 7 and 9.
    TestObject t_other;
    t_field.SetIdForTest(8);
    t_other.SetIdForTest(9);
    t_other.SetNameFromCString("Other");
    // A list of its own, separate from the card's, with this pointer as its head.
    ZVObject *t_head = nullptr;
    button->AppendTo(t_head);
    t_field.AppendTo(t_head);
    t_other.AppendTo(t_head);

    uint32_t *t_ids;
    uint32_t t_count;
    // A type of 0 takes objects of any type.
    ASSERT_TRUE(ZVObjectListGetIds(t_head, 0, t_ids, t_count));
    ASSERT_EQ(t_count, 3u);
    EXPECT_EQ(std::vector<uint32_t>(t_ids, t_ids + 3), (std::vector<uint32_t>{7, 8, 9}));
    // The array belongs to the caller, who frees it before the pointer is used for the next call.
    ZVMemoryDeleteArray(t_ids);
    ASSERT_TRUE(ZVObjectListGetIds(t_head, kZVChunkTypeButton, t_ids, t_count));
    EXPECT_EQ(std::vector<uint32_t>(t_ids, t_ids + t_count), (std::vector<uint32_t>{7, 9}));
    ZVMemoryDeleteArray(t_ids);
    // No match is still a success, but it gives a null array, so there is nothing to free.
    ASSERT_TRUE(ZVObjectListGetIds(t_head, kZVChunkTypeImage, t_ids, t_count));
    EXPECT_EQ(t_count, 0u);
    EXPECT_EQ(t_ids, nullptr);

    ZVStringRef *t_names;
    ASSERT_TRUE(ZVObjectListGetNames(*context, t_head, kZVChunkTypeButton, t_names, t_count));
    ASSERT_EQ(t_count, 2u);
    EXPECT_EQ(Text(t_names[0]), "button id 7") << "an unnamed object's short name";
    EXPECT_EQ(Text(t_names[1]), "Other");
    // Releases the strings as well as the array, which is why it needs the count.
    ZVExecStringListFree(t_names, t_count);

    // The objects leave the list before the local ones are destroyed and before the fixture
    // deletes the button, so none of them goes while still linked.
    t_other.RemoveFrom(t_head);
    t_field.RemoveFrom(t_head);
    button->RemoveFrom(t_head);
}

// ---- Theme state and the redraws of a visibility change.

namespace
{
// A stack that keeps the rectangles it is asked to mark dirty.
class RecordingStack : public ZVStack
{
  public:
    // Records the request and does not pass it on to the real stack, so nothing is drawn.
    void DirtyRect(const ZVRectangle &p_rect) override { dirty.push_back(p_rect); }
    std::vector<ZVRectangle> dirty;
};

// Shared edges count as covered, so a rectangle covers itself.
bool Covers(const ZVRectangle &p_outer, const ZVRectangle &p_inner)
{
    return p_outer.x <= p_inner.x && p_outer.y <= p_inner.y &&
           p_outer.x + p_outer.width >= p_inner.x + p_inner.width &&
           p_outer.y + p_outer.height >= p_inner.y + p_inner.height;
}
} // namespace

TEST_F(CommonPropertiesTest, ThemeStateSeesThePointerOnlyOverTheObjectOnTheMouseStacksCurrentCard)
{
    // The columns inside run from 10 to 10 + 30 - 1 = 39 and the rows from 20 to 20 + 40 - 1 = 59,
    // which the rows below probe on both sides.
    button->SetRectangle(ZVRectangle{10, 20, 30, 40});
    ZVEngineMouseState &x_mouse = ZVEngineGetMouseState();
    // A copy of the global pointer state, written back at the end so that later tests do not see
    // this one's pointer.
    ZVEngineMouseState t_saved = x_mouse;
    struct Case
    {
        bool over_this_stack;
        int16_t x, y;
        bool hovered;
    };
    const Case kCases[] = {
        {true, 10, 20, true},  {true, 39, 59, true},  // both near edges are inside
        {true, 40, 30, false}, {true, 15, 60, false}, // the far edges are not
        {true, 9, 30, false},  {false, 15, 30, false}, // a pointer over another stack hovers nothing
    };
    for (const Case &t_case : kCases)
    {
        x_mouse.mouse_stack = t_case.over_this_stack ? ZVObjectHandle(stack) : ZVObjectHandle();
        x_mouse.mouse_x = t_case.x;
        x_mouse.mouse_y = t_case.y;
        // Bit 2 of the state stands for hovered.
        EXPECT_EQ((ZVObjectGetThemeState(button) & (1u << 2)) != 0, t_case.hovered)
            << t_case.x << "," << t_case.y << (t_case.over_this_stack ? "" : " over no stack");
    }
    // Disabled and legacy-themed objects say so whatever the pointer does.
    button->SetFlag(kZVObjectFlagDisabled, true);
    ASSERT_TRUE(Set(kZVPropertyIdTheme, "legacy"));
    uint32_t t_state = ZVObjectGetThemeState(button);
    // Bit 0 stands for disabled and bit 31 for the legacy theme.
    EXPECT_NE(t_state & 1u, 0u);
    EXPECT_NE(t_state & (1u << 31), 0u);
    // An object that is not on the current card is never hovered.
    x_mouse.mouse_stack = ZVObjectHandle(stack);
    x_mouse.mouse_x = 15;
    x_mouse.mouse_y = 30;
    // Without an owner the button is on no card, although the pointer is inside its rectangle and
    // over the right stack.
    button->SetOwner(nullptr);
    EXPECT_EQ(ZVObjectGetThemeState(button) & (1u << 2), 0u);
    // The owner is put back so that the button is on its card again when the fixture is taken
    // down.
    button->SetOwner(card);
    x_mouse.mouse_stack = t_saved.mouse_stack;
    x_mouse.mouse_x = t_saved.mouse_x;
    x_mouse.mouse_y = t_saved.mouse_y;
}

TEST_F(CommonPropertiesTest, HidingASelectedControlMarksItsSelectionHandlesDirtyToo)
{
    RecordingStack *t_stack = new RecordingStack();
    ASSERT_TRUE(t_stack->EnsureCard());
    TestObject t_control;
    t_control.SetIdForTest(12);
    t_control.SetOwner(t_stack->GetCurrentCard());
    t_control.SetRectangle(ZVRectangle{50, 60, 20, 10});
    t_control.SetFlag(kZVObjectFlagVisible, true);
    t_control.Open();
    // The handle size is a global engine setting, so it is put back at the end.
    uint16_t t_saved_size = g_engine.selection_handle_size;
    g_engine.selection_handle_size = 8;
    // Reducing by a negative amount enlarges. The rectangle at 50,60 of 20 by 10 grows by 8 on
    // each side, to 42,52 and 36 by 26.
    ZVRectangle t_handles = ZVU_reduce_rect(t_control.GetRectangle(true), -int32_t(g_engine.selection_handle_size));

    ASSERT_TRUE(Set(&t_control, kZVPropertyIdVisible, "false"));
    ASSERT_FALSE(t_stack->dirty.empty()) << "the hidden control's area is redrawn";
    for (const ZVRectangle &t_rect : t_stack->dirty)
        EXPECT_FALSE(Covers(t_rect, t_handles)) << "an unselected control has no handles to clear";

    t_stack->dirty.clear();
    // The control is selected while hidden, so the redraw to be checked is the one made when it is
    // shown again.
    t_control.SetState(kZVObjectStateSelected, true);
    ASSERT_TRUE(Set(&t_control, kZVPropertyIdVisible, "true"));
    bool t_covered = false;
    // One rectangle that covers the handles is enough, since the change may mark several areas
    // dirty.
    for (const ZVRectangle &t_rect : t_stack->dirty)
        t_covered = t_covered || Covers(t_rect, t_handles);
    EXPECT_TRUE(t_covered) << "the handles stand out of the rectangle by their size";

    // Setting the same value again redraws nothing.
    t_stack->dirty.clear();
    ASSERT_TRUE(Set(&t_control, kZVPropertyIdVisible, "true"));
    EXPECT_TRUE(t_stack->dirty.empty());

    g_engine.selection_handle_size = t_saved_size;
    t_control.SetState(kZVObjectStateSelected, false);
    t_control.Close();
    // The control outlives the stack deleted next, and its owner is a card of that stack, so the
    // link is cut first.
    t_control.SetOwner(nullptr);
    delete t_stack;
}
