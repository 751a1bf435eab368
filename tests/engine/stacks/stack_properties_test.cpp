// The stack's property table read and written through the generic property dispatch.
// Test links: the whole engine (what it checks runs through seams the upper layers install).

#include "tests/engine/stacks/stack_fixture.h"

#include "engine/objects/redraw.h"
#include "engine/stacks/stack_private.h"

namespace
{

// The stack's table names the object table as its parent, so object properties such as the name or
// id need no rows of their own here. The sort check covers all rows at once; a row added out of
// order fails here before it shows up as a property that cannot be found.
TEST(StackPropertyTableTest, RowsAreSortedForTheLookup)
{
    EXPECT_TRUE(ZVPropertyTableIsSorted(&kZVStackPropertyTable));
    EXPECT_EQ(kZVStackPropertyTable.parent, &kZVObjectPropertyTable);
}

// The rows run in order against one stack and nothing is reset between them, so a row starts from
// what earlier rows left behind. Where the expected text differs from the value, the setter
// accepts the input but the getter reports another form: "sheet" reads back as "modal", " menu,
// maximize" gains "title" and loses its space, and compressed saving stays "true" even after
// "false".
TEST_F(StackTest, PropertiesReadBackWhatWasSet)
{
    struct Case
    {
        uint32_t property;
        const char *value;
        const char *expected;
    } t_cases[] = {
        {kZVStackPropStyle, "sheet", "modal"},
        {kZVStackPropStyle, "palette", "palette"},
        {kZVStackPropStyle, "roundrect", "palette"},
        {kZVStackPropStyle, "drawer", "toplevel"},
        {kZVStackPropDecorations, "title,close", "title,close"},
        {kZVStackPropDecorations, "273", "273"},
        {kZVStackPropDecorations, " menu, maximize", "title,menu,maximize"},
        {kZVStackPropDecorations, "default", "default"},
        {kZVStackPropLabel, "Hello", "Hello"},
        {kZVStackPropCantAbort, "true", "true"},
        {kZVStackPropDestroyWindow, "true", "true"},
        {kZVStackPropSaveCompressed, "false", "true"},
        {kZVStackPropExternals, "libA\nlibB", "libA\nlibB"},
        {kZVStackPropStackFiles, "A,a.zv", "A,a.zv"},
        {kZVStackPropMenubar, "Menu", "Menu"},
        {kZVStackPropFullscreenMode, "letterbox", "letterbox"},
        {kZVStackPropFullscreenMode, "", ""},
        {kZVStackPropScaleFactor, "2", "2"},
        {kZVStackPropScriptOnly, "true", "true"},
        {kZVStackPropDeferScreenUpdates, "true", "true"},
        {kZVStackPropModifiedMark, "true", "true"},
    };
    for (const Case &t_case : t_cases)
    {
        // Zero means the set succeeded. This is checked apart from the readback because a setter
        // may accept a value and still report a different one.
        EXPECT_EQ(Set(m_main, t_case.property, t_case.value), 0u) << t_case.property << " " << t_case.value;
        EXPECT_EQ(Get(m_main, t_case.property), t_case.expected) << t_case.property << " " << t_case.value;
    }
}

// These values come from the fixture's main stack before anything is set on it. Untouched
// decorations read as the full list of five names, while a stack explicitly set to "default" reads
// back the word "default"; the two states must stay distinguishable.
TEST_F(StackTest, ReadOnlyAndFixedProperties)
{
    struct Case
    {
        uint32_t property;
        const char *expected;
    } t_cases[] = {
        {kZVStackPropNumber, "0"},    {kZVStackPropLayer, "0"},        {kZVStackPropSize, "10000"},
        {kZVStackPropFreeSize, "0"},  {kZVStackPropMode, "0"},         {kZVStackPropScroll, "0"},
        {kZVStackPropCharset, "ISO"}, {kZVStackPropMinStackFileVersion, "7.0"},
        {kZVStackPropMainStack, "Main"}, {kZVStackPropSubstacks, ""},  {kZVStackPropCompositorType, ""},
        {kZVStackPropPixmapId, "0"},  {kZVStackPropAcceleratedRendering, "false"},
        {kZVStackPropDecorations, "title,menu,minimize,maximize,close"},
    };
    // Get hands back an error as text, "<error 348>" for instance, so values and failures can both
    // be compared as plain strings.
    for (const Case &t_case : t_cases)
        EXPECT_EQ(Get(m_main, t_case.property), t_case.expected) << t_case.property;
    // Rows without accessors: these object properties do not apply to stacks.
    for (uint32_t t_property : {kZVStackPropShowBorder, kZVStackPropBorderWidth, kZVStackPropEnabled,
                                kZVStackPropThreeD, kZVStackPropTooltip})
        EXPECT_EQ(Get(m_main, t_property), "<error 348>") << t_property;
    // The mode has a getter, which gave "0" above, but a write is refused with its own error and
    // not silently ignored.
    EXPECT_EQ(Set(m_main, kZVStackPropMode, "3"), kZVExecErrorPropertyNotWritable);
}

TEST_F(StackTest, DefaultDecorationsReadCloseboxFalseAndShadowTrue)
{
    // In the default state the single-decoration getters do not mirror the list: the close box
    // reads false and the shadow reads true.
    EXPECT_EQ(Set(m_main, kZVStackPropDecorations, "default"), 0u);
    EXPECT_EQ(Get(m_main, kZVStackPropCloseBox), "false");
    EXPECT_EQ(Get(m_main, kZVStackPropShadow), "true");
    // A single decoration then starts from the word 31 and makes the decorations explicit.
    EXPECT_EQ(Set(m_main, kZVStackPropMetal, "true"), 0u);
    // Setting metal ORs its bit into 31, so turning on one decoration keeps the five low bits and
    // doesn't replace them.
    EXPECT_EQ(m_main->GetDecorations(), 31 | kZVDecorationMetal);
    EXPECT_TRUE(m_main->HasExplicitDecorations());
    // The shadow is stored inverted: setting it to false turns the kZVDecorationNoShadow bit on.
    // Code that tests the decoration word directly must remember that a clear bit means there is a
    // shadow.
    EXPECT_EQ(Set(m_main, kZVStackPropShadow, "false"), 0u);
    EXPECT_EQ(Get(m_main, kZVStackPropShadow), "false");
    EXPECT_NE(m_main->GetDecorations() & kZVDecorationNoShadow, 0);
    // One unknown name is enough to make the set return an error, even when a valid name precedes
    // it.
    EXPECT_EQ(Set(m_main, kZVStackPropDecorations, "title,bogus"), kZVExecErrorStackBadDecoration);
}

// The limit set last wins and drags the other along, which keeps minimum <= maximum. With a
// minimum width of 300, a maximum of 100 lowers the minimum to 100; with a maximum height of 50, a
// minimum of 80 raises the maximum to 80. Neither case is an error.
TEST_F(StackTest, SizeLimitsPushTheOppositeLimit)
{
    EXPECT_EQ(Set(m_main, kZVStackPropMinWidth, "300"), 0u);
    EXPECT_EQ(Set(m_main, kZVStackPropMaxWidth, "100"), 0u);
    EXPECT_EQ(Get(m_main, kZVStackPropMinWidth), "100");
    EXPECT_EQ(Get(m_main, kZVStackPropMaxWidth), "100");
    EXPECT_EQ(Set(m_main, kZVStackPropMaxHeight, "50"), 0u);
    EXPECT_EQ(Set(m_main, kZVStackPropMinHeight, "80"), 0u);
    EXPECT_EQ(Get(m_main, kZVStackPropMaxHeight), "80");
}

// The stack's id is also the counter for new object ids: after it is set to 5000, the next object
// gets 5001. Lowering it would let later objects receive numbers already handed out, hence the
// refusal of 1000 once the id is 1001.
TEST_F(StackTest, IdMayOnlyGrow)
{
    EXPECT_EQ(Set(m_main, kZVPropertyIdId, "1001"), 0u);
    EXPECT_EQ(Set(m_main, kZVPropertyIdId, "1000"), kZVExecErrorStackIdTooLow);
    EXPECT_EQ(m_main->GetId(), 1001u);
    // Logging starts only after the first change, so the log holds a single "idChanged", the one
    // sent for 5000.
    LogMessages(m_main, {"idChanged"});
    EXPECT_EQ(Set(m_main, kZVPropertyIdId, "5000"), 0u);
    EXPECT_EQ(m_main->GetId(), 5000u);
    EXPECT_EQ(Global("gLog"), "idChanged,");
    EXPECT_EQ(m_main->NewObjectId(), 5001u);
}

// Each comma becomes an underscore, so the name keeps its length, and an empty name is replaced by
// "Untitled" with no error.
TEST_F(StackTest, NamesLoseCommasAndEmptyBecomesUntitled)
{
    EXPECT_EQ(Set(m_main, kZVPropertyIdName, "a,b,c"), 0u);
    EXPECT_EQ(Get(m_main, kZVPropertyIdShortName), "a_b_c");
    EXPECT_EQ(Set(m_main, kZVPropertyIdName, ""), 0u);
    EXPECT_EQ(Get(m_main, kZVPropertyIdShortName), "Untitled");
}

// The stack is not opened in this test. The setter still returns success, so a caller cannot tell
// from the result that the icon was left at 0.
TEST_F(StackTest, IconOfAClosedStackStaysUnchanged)
{
    EXPECT_EQ(Set(m_main, kZVStackPropIcon, "1234"), 0u);
    EXPECT_EQ(Get(m_main, kZVStackPropIcon), "0");
}

// Inputs that must fail, each with its own error number. An empty tile size or cache limit counts
// as a missing value, which is a different error from a bad one. A size of 48 is refused although
// it lies between the usable 32 and 64, so the rule is more than a range check.
TEST_F(StackTest, SetterErrorsCarryTheirNumbers)
{
    struct Case
    {
        uint32_t property;
        const char *value;
        uint32_t error;
    } t_cases[] = {
        {kZVStackPropScaleFactor, "0", kZVExecErrorStackBadScaleFactor},
        {kZVStackPropScaleFactor, "-1", kZVExecErrorStackBadScaleFactor},
        {kZVStackPropCompositorType, "opengl", kZVExecErrorStackBadCompositor},
        {kZVStackPropCompositorTileSize, "", kZVExecErrorStackMissingValue},
        {kZVStackPropCompositorTileSize, "48", kZVExecErrorStackBadTileSize},
        {kZVStackPropCompositorTileSize, "512", kZVExecErrorStackBadTileSize},
        {kZVStackPropCompositorCacheLimit, "", kZVExecErrorStackMissingValue},
        {kZVStackPropMainStack, "Nowhere at all", kZVExecErrorStackNoMainStack},
    };
    for (const Case &t_case : t_cases)
        EXPECT_EQ(Set(m_main, t_case.property, t_case.value), t_case.error) << t_case.property << " " << t_case.value;
    // The tile size is accepted here before any compositor has been chosen; the order of the two
    // sets is free.
    EXPECT_EQ(Set(m_main, kZVStackPropCompositorTileSize, "64"), 0u);
    EXPECT_EQ(Set(m_main, kZVStackPropCompositorType, "Software"), 0u);
}

// The stack has to be open, because the test looks at the dirty state of the screen, and that
// depends on something being shown.
TEST_F(StackTest, AColourOrTextChangeOnAStackRedrawsTheOpenStacks)
{
    AddCards(m_main, 1);
    m_main->Open();
    for (uint32_t t_property : {uint32_t(kZVPropertyIdBackColor), uint32_t(kZVPropertyIdTextSize)})
    {
        // Flushing the pending redraw first gives a clean start for each property. Without it, the
        // dirt left by opening the stack or by the previous property would make the check pass for
        // nothing.
        ZVRedrawUpdateScreen();
        ASSERT_FALSE(ZVRedrawIsScreenDirty());
        EXPECT_EQ(Set(m_main, t_property, t_property == kZVPropertyIdTextSize ? "14" : "255,0,0"), 0u);
        EXPECT_TRUE(ZVRedrawIsScreenDirty()) << t_property;
    }
    EXPECT_EQ(Get(m_main, kZVPropertyIdBackColor), "255,0,0");
    EXPECT_EQ(Get(m_main, kZVPropertyIdTextSize), "14");
    m_main->Close();
}

TEST_F(StackTest, ThePlainClassHasNoPassword)
{
    // The engine makes password stacks; the plain class refuses both properties.
    ZVStack t_plain;
    EXPECT_EQ(Set(&t_plain, kZVStackPropPassword, "secret"), kZVExecErrorStackNoPassword);
    EXPECT_EQ(Set(&t_plain, kZVStackPropPasskey, "secret"), kZVExecErrorStackNoPassword);
    // After both refusals the stack still counts as unlocked: having no password means there is
    // nothing to unlock.
    EXPECT_FALSE(t_plain.IsPasswordProtected());
    EXPECT_TRUE(t_plain.IsUnlocked());
}

// A substack has no file of its own. Its plain file name reads empty, and the read with a third
// argument of true gives the effective value, which is the main stack's "/tmp/main.zv".
TEST_F(StackTest, FileNameAndSubstacksAreForMainStacksOnly)
{
    ZVStack *t_sub = MakeSubstack(m_main, "Sub");
    EXPECT_EQ(Set(t_sub, kZVStackPropFileName, "/tmp/x.zv"), kZVExecErrorStackNotMainStack);
    EXPECT_EQ(Set(t_sub, kZVStackPropSubstacks, "Main"), kZVExecErrorStackNotMainStack);
    EXPECT_EQ(Set(m_main, kZVStackPropFileName, "/tmp/main.zv"), 0u);
    EXPECT_EQ(Get(t_sub, kZVStackPropFileName), "");
    EXPECT_EQ(Get(t_sub, kZVStackPropFileName, true), "/tmp/main.zv");
    EXPECT_EQ(Get(t_sub, kZVStackPropMainStack), "Main");
    // Substacks are numbered from 1; the main stack itself reads 0.
    EXPECT_EQ(Get(t_sub, kZVStackPropNumber), "1");
}

// Link properties live in one record that exists only once one of them has been set. Until then
// underlineLinks reads as empty, which is neither true nor false.
TEST_F(StackTest, EmptyLinkColourDropsEveryLinkProperty)
{
    EXPECT_EQ(Get(m_main, kZVStackPropUnderlineLinks), "");
    EXPECT_EQ(Set(m_main, kZVStackPropLinkHiliteColor, "255,0,0"), 0u);
    EXPECT_EQ(Set(m_main, kZVStackPropUnderlineLinks, "false"), 0u);
    ASSERT_NE(m_main->GetLinkAttributes(), nullptr);
    // An eight-bit component of 255 is widened to the full 16-bit range, giving 65535.
    EXPECT_EQ(m_main->GetLinkAttributes()->hilite_color.red, 65535u);
    EXPECT_EQ(Get(m_main, kZVStackPropUnderlineLinks), "false");
    // Clearing the link colour removes the whole record, so the highlight colour and the underline
    // setting go with it and GetLinkAttributes returns null again.
    EXPECT_EQ(Set(m_main, kZVStackPropLinkColor, ""), 0u);
    EXPECT_EQ(m_main->GetLinkAttributes(), nullptr);
    EXPECT_EQ(Get(m_main, kZVStackPropUnderlineLinks), "");
    EXPECT_EQ(Get(m_main, kZVStackPropLinkHiliteColor), "");
}

// The stack's setting is 0 when empty and then follows g_engine.show_invisibles; an explicit
// "false" is stored as 2 and overrides the engine's true. The plain read reports only the stack's
// own setting, the effective read resolves it.
TEST_F(StackTest, ShowInvisiblesHasThreeSettings)
{
    g_engine.show_invisibles = true;
    EXPECT_EQ(Get(m_main, kZVStackPropShowInvisibles), "");
    EXPECT_EQ(Get(m_main, kZVStackPropShowInvisibles, true), "true");
    EXPECT_EQ(Set(m_main, kZVStackPropShowInvisibles, "false"), 0u);
    EXPECT_EQ(m_main->GetShowInvisiblesSetting(), 2u);
    EXPECT_EQ(Get(m_main, kZVStackPropShowInvisibles, true), "false");
    EXPECT_EQ(Set(m_main, kZVStackPropShowInvisibles, ""), 0u);
    EXPECT_EQ(m_main->GetShowInvisiblesSetting(), 0u);
    // The flag belongs to the engine, not to this stack, so it has to be put back for whatever
    // runs next.
    g_engine.show_invisibles = false;
}

TEST_F(StackTest, CardListsFollowCardOrder)
{
    AddCards(m_main, 2);
    CardAt(m_main, 0)->SetNameFromCString("One");
    CardAt(m_main, 1)->SetNameFromCString("Two");
    EXPECT_EQ(Get(m_main, kZVStackPropCardNames), "One\nTwo");
    // Ids are joined by line feeds with none at the end, in the same order as the names.
    std::string t_ids = std::to_string(CardAt(m_main, 0)->GetId()) + "\n" + std::to_string(CardAt(m_main, 1)->GetId());
    EXPECT_EQ(Get(m_main, kZVStackPropCardIds), t_ids);
    // The stack was not opened and no card was visited, so the first card is the current one.
    EXPECT_EQ(Get(m_main, kZVStackPropCurrentCard), "One");
}

} // namespace
