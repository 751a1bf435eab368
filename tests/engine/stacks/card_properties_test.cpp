/*
 * Checks a card's properties through the engine's generic get and set calls, addressing each
 * property by its numeric id and comparing values as text. Every test starts from three cards, A,
 * B and C, and one execution context made for A that Get and Set share. An expected failure would
 * leave its status in that context, so both helpers reset it before they call the engine. Expected
 * values therefore depend on the fixture's card order and its 256 by 256 card size.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/objects/object_properties.h"
#include "engine/objects/property_table.h"
#include "tests/engine/stacks/card_fixture.h"

namespace
{
class CardPropertiesTest : public CardStackTest
{
  protected:
    void SetUp() override
    {
        CardStackTest::SetUp();
        a = AddCard("A");
        b = AddCard("B");
        c = AddCard("C");
        // Made last, because the context takes card A as its object.
        context = new ZVExecContext(a, nullptr, nullptr);
    }
    void TearDown() override
    {
        // The context was made for one of the fixture's cards, so it goes before the base class
        // tears down.
        delete context;
        CardStackTest::TearDown();
    }

    // Returns the property as text, or "<failed>" when the getter refuses it and "<no text>" when
    // the value has no string form, so a refusal can't be mistaken for an empty value. Line breaks
    // become "|", which lets a two-line list be compared as "bg|group".
    std::string Get(ZVObject *p_object, uint32_t p_id, bool p_effective = false)
    {
        context->SetStatus(kZVExecStatusNormal);
        ZVExecValue t_value = ZVExecValueMakeNone();
        if (!ZVObjectGetProp(p_object, *context, 0, p_id, nullptr, p_effective, t_value))
        {
            ZVExecValueRelease(t_value);
            context->SetStatus(kZVExecStatusNormal);
            return "<failed>";
        }
        ZVStringRef t_string;
        if (!ZVExecTypeConvert(*context, t_value.type, &t_value, kZVExecValueTypeStringRef, &t_string))
            return "<no text>";
        std::string t_text = ZVStringGetCString(t_string);
        ZVValueRelease(t_string);
        for (char &t_char : t_text)
            if (t_char == '\n')
                t_char = '|';
        return t_text;
    }

    // The value is passed as a string whatever the property's type, so the setter has to convert
    // "99" or "true" itself. Only success or refusal is reported; tests read the property back to
    // see the effect.
    bool Set(ZVObject *p_object, uint32_t p_id, const char *p_text)
    {
        context->SetStatus(kZVExecStatusNormal);
        ZVExecValue t_value = ZVExecValueMakeString(ZVSTR(p_text));
        bool t_done = ZVObjectSetProp(p_object, *context, 0, p_id, nullptr, false, t_value);
        ZVExecValueRelease(t_value);
        context->SetStatus(kZVExecStatusNormal);
        return t_done;
    }

    std::string Id(ZVObject *p_object) { return std::to_string(p_object->GetId()); }

    LogCard *a = nullptr;
    LogCard *b = nullptr;
    LogCard *c = nullptr;
    ZVExecContext *context = nullptr;
};
} // namespace

TEST_F(CardPropertiesTest, TheTableIsSortedAndChainsToTheObjectTable)
{
    EXPECT_TRUE(ZVPropertyTableIsSorted(&kZVCardPropertyTable));
    EXPECT_EQ(kZVCardPropertyTable.parent, &kZVObjectPropertyTable);
    // A property added to or removed from the card's table has to change this count as well.
    EXPECT_EQ(kZVCardPropertyTable.count, 53u);
    EXPECT_EQ(a->GetPropertyTable(), &kZVCardPropertyTable);
}

TEST_F(CardPropertiesTest, NumberAndLayerAreThePositionAndSettingThemMovesTheCard)
{
    EXPECT_EQ(Get(b, 226), "2");
    EXPECT_EQ(Get(c, 459), "3");
    // Both ids read and write the same position. From A B C, C set to 1 gives C A B; 99 is past
    // the end and counts as the last place, giving A B C again; A set to 2 then changes places
    // with B.
    EXPECT_TRUE(Set(c, 226, "1"));
    EXPECT_EQ(CardOrder(), "C A B");
    EXPECT_TRUE(Set(c, 459, "99"));
    EXPECT_EQ(CardOrder(), "A B C");
    EXPECT_TRUE(Set(a, 226, "2"));
    EXPECT_EQ(CardOrder(), "B A C");
}

TEST_F(CardPropertiesTest, FlagPropertiesAndShowPict)
{
    struct Case
    {
        uint32_t id;
        uint32_t mask;
    };
    const Case t_cases[] = {{315, kZVCardFlagCantDelete}, {551, kZVCardFlagDontSearch}, {403, kZVCardFlagMarked}};
    for (const Case &t_case : t_cases)
    {
        EXPECT_EQ(Get(a, t_case.id), "false") << t_case.id;
        EXPECT_TRUE(Set(a, t_case.id, "true"));
        EXPECT_TRUE(a->GetFlag(t_case.mask)) << t_case.id;
        EXPECT_EQ(Get(a, t_case.id), "true");
        EXPECT_TRUE(Set(a, t_case.id, "false"));
        EXPECT_FALSE(a->GetFlag(t_case.mask));
    }
    // Setting this one is accepted but changes nothing: it still reads true.
    EXPECT_TRUE(Set(a, 395, "false"));
    EXPECT_EQ(Get(a, 395), "true");
}

TEST_F(CardPropertiesTest, PropertiesCardsDoNotHaveFailAndGeometryIsReadOnly)
{
    // Each of these ids has to fail in both directions, not read as empty or false.
    for (uint32_t t_id : {273u, 272u, 262u, 261u, 461u, 266u, 260u, 366u, 367u})
    {
        EXPECT_EQ(Get(a, t_id), "<failed>") << t_id;
        EXPECT_FALSE(Set(a, t_id, "true")) << t_id;
    }
    EXPECT_EQ(Get(a, 264), "0,0,256,256");
    EXPECT_EQ(Get(a, 274), "256");
    EXPECT_EQ(Get(a, 270, true), "0,0");
    // A refused set must also leave the rectangle alone, which the last check reads back.
    EXPECT_FALSE(Set(a, 264, "0,0,10,10"));
    EXPECT_FALSE(Set(a, 258, "5"));
    EXPECT_EQ(Get(a, 264), "0,0,256,256");
}

TEST_F(CardPropertiesTest, FormattedRectOfAnEmptyCardIsItsCentre)
{
    // With no controls the rectangle shrinks to the middle of the card: 256 / 2 = 128 for all four
    // edges.
    EXPECT_EQ(Get(a, 563), "128,128,128,128");
    EXPECT_EQ(Get(a, 559), "128");
    EXPECT_EQ(Get(a, 561), "0");
    LogControl *t_button = Place(a, kZVChunkTypeButton, "x");
    // The rectangle is x, y, width, height, while the property gives edges: 10 + 30 = 40 on the
    // right and 20 + 40 = 60 at the bottom.
    t_button->SetRect(ZVRectangle{10, 20, 30, 40});
    EXPECT_EQ(Get(a, 563), "10,20,40,60");
    EXPECT_EQ(Get(a, 562), "40");
}

TEST_F(CardPropertiesTest, ListsOfThePlacedObjects)
{
    // With nothing placed, the lists and the default button read as empty text; they do not fail.
    for (uint32_t t_id : {335u, 334u, 408u, 407u, 405u, 406u, 634u, 635u, 636u, 637u, 404u})
        EXPECT_EQ(Get(a, t_id), "") << t_id;
    LogControl *t_button = Place(a, kZVChunkTypeButton, "button");
    LogControl *t_bg = PlaceBackground(a, "bg");
    LogControl *t_group = Place(a, kZVChunkTypeGroup, "group");
    // The flag keeps this group out of the background lists (335, 334 and 408), but the lists of
    // all groups (406 and 405) still name it.
    t_group->SetFlag(kZVGroupFlagNotBackground, true);
    EXPECT_EQ(Get(a, 335), "bg");
    EXPECT_EQ(Get(a, 334), Id(t_bg));
    EXPECT_EQ(Get(a, 408), "bg");
    EXPECT_EQ(Get(a, 406), "bg|group");
    EXPECT_EQ(Get(a, 405), Id(t_bg) + "|" + Id(t_group));
    EXPECT_EQ(Get(a, 637), "button|bg|group");
    EXPECT_EQ(Get(a, 634), Id(t_button) + "|" + Id(t_bg) + "|" + Id(t_group));
}

TEST_F(CardPropertiesTest, DefaultButtonIsTheLongIdOfTheButton)
{
    LogControl *t_button = Place(a, kZVChunkTypeButton, "ok");
    a->SetDefaultButton(t_button);
    ZVAutoRelease<ZVStringRef> t_long_id;
    // The expected text comes from the button itself, so the test doesn't depend on how a long id
    // is worded.
    ASSERT_TRUE(t_button->GetNames(kZVObjectNameFormLongId, t_long_id.Out()));
    EXPECT_EQ(Get(a, 404), ZVStringGetCString(t_long_id.Get()));
}
