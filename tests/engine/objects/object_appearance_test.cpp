/*
 * Checks how an object finds its colours, patterns and fonts through its owners, and what it draws
 * with them. Fake drawing and font services are installed for each test: drawing calls are
 * appended to a ZVContext as records, and fonts are plain counted objects. The fixture builds a
 * stack that owns a card that owns a button, so a value set on an outer object can be looked up
 * from the button. Tests set attributes, call the function under test and then compare the
 * records, the sharing of fonts or the state seen by the fake snapshot renderer. Teardown releases
 * all fonts before it takes the fakes away again, and reports any that are left.
 */
#include "engine/objects/object_appearance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/objects/engine_globals.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/object_record_private.h"
#include "engine/objects/object_stream.h"
#include "engine/stacks/logical_font_table.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "tests/engine/objects/test_object.h"

// ---- A recording drawing context and a counting font cache. They stand in for the graphics layer's, whose
// neutral forms draw and make nothing.

class ZVContext
{
  public:
    // One record for each recorded call, in the order of the calls. A kind of call fills only the
    // members it needs and leaves the others empty or zero.
    struct Op
    {
        std::string what;
        ZVColor color;
        std::vector<ZVPoint> points;
        ZVRectangle rect;
        // Holds a different number for each kind: the line width of a stroke, the image id of a
        // pattern, or phase and count of dashes combined. It is 0 for the rest.
        uint32_t width;
    };
    std::vector<Op> ops;
    // The current foreground. Each record takes a copy at the time of its call, so later colour
    // changes do not alter earlier records.
    ZVColor color{};
    // Answered by FakeGetDepth. A test sets it to 1 to get the behaviour of a one-bit context.
    uint32_t depth = 32;
};

class ZVFont
{
  public:
    std::string name;
    uint16_t size;
    uint16_t flags;
    // Starts at 1 for the reference that the creator holds; FakeFontRelease deletes the font when
    // the count reaches 0.
    int references = 1;
};

namespace
{
// Goes up with each created font and down when the last reference to one is released, so anything
// above 0 after teardown is a font that somebody still holds.
int s_fonts_alive = 0;

uint32_t FakeGetDepth(ZVContext *p_context)
{
    return p_context->depth;
}

// Changes the state but adds no record. The tests can therefore count records without allowing for
// colour changes.
void FakeSetForegroundColor(ZVContext *p_context, const ZVColor &p_color)
{
    p_context->color = p_color;
}

// The points are copied, because the record has to outlast the caller's array.
void FakeFillPolygon(ZVContext *p_context, const ZVPoint *p_points, uint32_t p_count)
{
    p_context->ops.push_back({"polygon", p_context->color, std::vector<ZVPoint>(p_points, p_points + p_count), {}, 0});
}

void FakeFillRect(ZVContext *p_context, const ZVRectangle &p_rect)
{
    p_context->ops.push_back({"fill", p_context->color, {}, p_rect, 0});
}

void FakeStrokeRect(ZVContext *p_context, const ZVRectangle &p_rect, uint32_t p_width)
{
    p_context->ops.push_back({"stroke", p_context->color, {}, p_rect, p_width});
}

// The origin is stored as the only point and the image id in the width, which is where the pattern
// tests look for them.
void FakeSetFillPattern(ZVContext *p_context, const ZVObjectPattern &p_pattern, ZVPoint p_origin)
{
    p_context->ops.push_back({"pattern", p_context->color, {p_origin}, {}, p_pattern.image_id});
}

// Packs two numbers into one: phase 1 with two lengths gives 1 * 100 + 2 = 102. They can be told
// apart as long as the count stays below 100. The lengths themselves are not kept.
void FakeSetDashes(ZVContext *p_context, uint32_t p_phase, const uint8_t *, uint32_t p_count)
{
    p_context->ops.push_back({"dashes", p_context->color, {}, {}, p_phase * 100 + p_count});
}

// Keeps only the direction and the position. The font is never touched, which is why a test may
// pass a null one.
void FakeDrawText(ZVContext *p_context, int32_t p_x, int32_t p_y, ZVStringRef, ZVFont *, bool p_right_to_left)
{
    p_context->ops.push_back({p_right_to_left ? "text rtl" : "text ltr", p_context->color, {},
                              ZVRectangle{int16_t(p_x), int16_t(p_y), 0, 0}, 0});
}

// What the snapshot renderer saw: whether the object and its owners were open, and the bitmap size.
struct SnapshotSeen
{
    bool object_open = false;
    bool owners_open = false;
    uint32_t width = 0;
    uint32_t height = 0;
} s_snapshot_seen;

// Looks at the open state during the call, because the snapshot closes the objects again before it
// returns. The loop climbs from the direct owner to the top, and one closed owner is enough to
// turn owners_open false.
ZVImageBitmap *FakeRenderSnapshot(ZVObject *p_object, const ZVRectangle &, uint32_t p_width, uint32_t p_height,
                                      bool)
{
    s_snapshot_seen.object_open = p_object->IsOpen();
    s_snapshot_seen.owners_open = true;
    for (ZVObject *t_owner = p_object->GetOwner(); t_owner != nullptr; t_owner = t_owner->GetOwner())
        s_snapshot_seen.owners_open = s_snapshot_seen.owners_open && t_owner->IsOpen();
    s_snapshot_seen.width = p_width;
    s_snapshot_seen.height = p_height;
    // The address of this byte serves as a bitmap that is merely not null. It must not be read,
    // written or freed as a real one.
    static char s_bitmap;
    return reinterpret_cast<ZVImageBitmap *>(&s_bitmap);
}

// Every call makes a new font, even for a name, size and flags seen before. Two equal pointers
// therefore prove that objects share one font, not just that their attributes agree.
bool FakeFontCreate(ZVNameRef p_name, uint16_t p_size, uint16_t p_flags, ZVFont *&r_font)
{
    ZVFont *t_font = new ZVFont;
    t_font->name = ZVStringGetCString(ZVNameGetString(p_name));
    t_font->size = p_size;
    t_font->flags = p_flags;
    s_fonts_alive += 1;
    r_font = t_font;
    return true;
}

ZVFont *FakeFontRetain(ZVFont *p_font)
{
    p_font->references += 1;
    return p_font;
}


// Fixed measures, independent of the font: 7 for each character, 10 above the baseline and 3 below
// it, so expected rectangles can be worked out by hand.
void FakeFontMeasureText(ZVFont *, ZVStringRef p_text, int32_t &r_width, int32_t &r_ascent, int32_t &r_descent)
{
    r_width = int32_t(7 * ZVStringGetLength(p_text));
    r_ascent = 10;
    r_descent = 3;
}

// Null is accepted and ignored. The live count drops together with the deletion, not with each
// release.
void FakeFontRelease(ZVFont *p_font)
{
    if (p_font != nullptr && --p_font->references == 0)
    {
        s_fonts_alive -= 1;
        delete p_font;
    }
}

// The tables the fixture installs: the recording context and the counting font cache over the defaults.
ZVDrawingServices RecordingDrawing()
{
    // Starts from the defaults, so an entry not replaced here keeps its neutral form and can still
    // be called.
    ZVDrawingServices t_ops = g_zv_drawing_services.GetDefaults();
    t_ops.get_depth = FakeGetDepth;
    t_ops.set_foreground_color = FakeSetForegroundColor;
    t_ops.fill_polygon = FakeFillPolygon;
    t_ops.fill_rect = FakeFillRect;
    t_ops.stroke_rect = FakeStrokeRect;
    t_ops.set_fill_pattern = FakeSetFillPattern;
    t_ops.set_dashes = FakeSetDashes;
    t_ops.draw_text = FakeDrawText;
    t_ops.render_snapshot = FakeRenderSnapshot;
    return t_ops;
}

ZVFontServices CountingFonts()
{
    ZVFontServices t_ops = g_zv_font_services.GetDefaults();
    t_ops.create = FakeFontCreate;
    t_ops.retain = FakeFontRetain;
    t_ops.measure_text = FakeFontMeasureText;
    t_ops.release = FakeFontRelease;
    return t_ops;
}

const ZVDrawingServices kRecordingDrawing = RecordingDrawing();
const ZVFontServices kCountingFonts = CountingFonts();

using F = ZVObjectRecordFields;

// Compares the three channels only, as whole 16-bit values.
bool SameColor(const ZVColor &p_left, const ZVColor &p_right)
{
    return p_left.red == p_right.red && p_left.green == p_right.green && p_left.blue == p_right.blue;
}

// Each test gets fresh objects and its own installation of the fake services. The objects are held
// by plain pointers and deleted in TearDown.
class AppearanceTest : public PoolFixture
{
  protected:
    void SetUp() override
    {
        PoolFixture::SetUp();
        // The services go in before the objects are made, so no font can come from the defaults
        // and be released through the fakes.
        m_drawing_scope = std::make_unique<ZVSeamScope<ZVDrawingServices>>(g_zv_drawing_services, kRecordingDrawing);
        m_font_scope = std::make_unique<ZVSeamScope<ZVFontServices>>(g_zv_font_services, kCountingFonts);
        m_saved_look = g_engine.look_and_feel;
        // The common starting point for the tests. Those about native looks set another value
        // themselves, and TearDown puts the saved one back.
        g_engine.look_and_feel = 2;
        g_engine.hilite_color = ZVColor{0, 0, 0x8080};
        s_fonts_alive = 0;
        m_stack = new TestObject(kZVChunkTypeStack, "stack");
        m_card = new TestObject(kZVChunkTypeCard, "card");
        m_button = new TestObject(kZVChunkTypeButton, "button");
        // Stack, card and button form the chain along which unset attributes are looked up.
        m_card->SetOwner(m_stack);
        m_button->SetOwner(m_card);
        m_card->SetRect(ZVRectangle{0, 0, 400, 300});
        m_button->SetRect(ZVRectangle{10, 20, 100, 30});
    }
    void TearDown() override
    {
        // Goes from the innermost object outwards, so no owner is deleted while an object it owns
        // still exists.
        for (TestObject *t_object : {m_button, m_card, m_stack})
        {
            // The font must be given back before the object goes and while the fake release is
            // still installed; otherwise the count checked below would not reach 0.
            ZVObjectReleaseFont(t_object);
            delete t_object;
        }
        EXPECT_EQ(s_fonts_alive, 0) << "fonts outlived their objects";
        g_engine.look_and_feel = m_saved_look;
        // Entries left in the table would be counted by a later test that checks its size.
        ZVLogicalFontTableClear();
        // The scopes end in the reverse order of their creation, and before the base fixture is
        // torn down.
        m_font_scope.reset();
        m_drawing_scope.reset();
        PoolFixture::TearDown();
    }

    // Held by pointer so that the scopes can begin in the middle of SetUp and end in the middle of
    // TearDown, inside the lifetime of the base fixture's setup.
    std::unique_ptr<ZVSeamScope<ZVDrawingServices>> m_drawing_scope;
    std::unique_ptr<ZVSeamScope<ZVFontServices>> m_font_scope;

    // Wraps the lookup and makes its outputs optional. The lookup returns true for a colour and
    // false for a pattern, so r_is_pattern is the opposite of its result; the returned colour
    // means something only when that is false.
    ZVColor ColorOf(ZVObject *p_object, uint32_t p_index, bool *r_is_pattern = nullptr,
                    ZVObjectPattern *r_pattern = nullptr, ZVPoint *r_origin = nullptr)
    {
        ZVColor t_color{1, 1, 1};
        ZVObjectPattern t_pattern{};
        ZVPoint t_origin{};
        bool t_is_color = ZVObjectGetColorForIndex(p_object, p_index, true, t_color, t_pattern, t_origin);
        if (r_is_pattern != nullptr)
            *r_is_pattern = !t_is_color;
        if (r_pattern != nullptr)
            *r_pattern = t_pattern;
        if (r_origin != nullptr)
            *r_origin = t_origin;
        return t_color;
    }

    uint32_t m_saved_look = 0;
    TestObject *m_stack = nullptr;
    TestObject *m_card = nullptr;
    TestObject *m_button = nullptr;
};
} // namespace

// ---- Colours and patterns.

TEST_F(AppearanceTest, ColoursComeFromTheNearestOwnerThatHasThem)
{
    // The button starts with no colours of its own, so each lookup climbs until it finds an entry:
    // the back colour on the stack, two levels up, and the hilite colour on the card.
    ASSERT_TRUE(ZVObjectSetOwnColor(m_stack, kZVObjectColorBack, ZVColor{0x1111, 0x2222, 0x3333}, nullptr));
    ASSERT_TRUE(ZVObjectSetOwnColor(m_card, kZVObjectColorHilite, ZVColor{0x4444, 0, 0}, nullptr));
    EXPECT_TRUE(SameColor(ColorOf(m_button, kZVObjectColorBack), ZVColor{0x1111, 0x2222, 0x3333}));
    EXPECT_TRUE(SameColor(ColorOf(m_button, kZVObjectColorHilite), ZVColor{0x4444, 0, 0}));
    // Derived indices read their base entries: 9 the back colour, 12 the hilite colour.
    EXPECT_TRUE(SameColor(ColorOf(m_button, 9), ZVColor{0x1111, 0x2222, 0x3333}));
    EXPECT_TRUE(SameColor(ColorOf(m_button, 12), ZVColor{0x4444, 0, 0}));
    // The object's own colour wins.
    ASSERT_TRUE(ZVObjectSetOwnColor(m_button, kZVObjectColorBack, ZVColor{9, 9, 9}, nullptr));
    EXPECT_TRUE(SameColor(ColorOf(m_button, kZVObjectColorBack), ZVColor{9, 9, 9}));
    // The pixel has full opacity in its top byte and then 8 bits for each channel, so a red of
    // 0x4444 turns into 0x44.
    EXPECT_EQ(ZVObjectGetEffectiveColorPixel(m_button, kZVObjectColorHilite), 0xff440000u);
}

TEST_F(AppearanceTest, StackWithoutAColourAnswersTheTopLevelColour)
{
    // A light screen background gives black text and a white top edge.
    EXPECT_TRUE(SameColor(ColorOf(m_button, kZVObjectColorFore), ZVColor{0, 0, 0}));
    EXPECT_TRUE(SameColor(ColorOf(m_button, kZVObjectColorTop), ZVColor{0xffff, 0xffff, 0xffff}));
    EXPECT_TRUE(SameColor(ColorOf(m_button, kZVObjectColorBack), ZVColor{0xdcdc, 0xdcdc, 0xdcdc}));
    // A button's hilite is the screen's button hilite; the selection colour stands for unset focus pixels.
    EXPECT_TRUE(SameColor(ColorOf(m_button, kZVObjectColorHilite), g_engine.hilite_color));
    EXPECT_EQ(ZVObjectGetEffectiveColorPixel(m_button, kZVObjectColorFore), 0xff000000u);
    EXPECT_EQ(ZVObjectGetEffectiveColorPixel(m_button, kZVObjectColorBack), 0xffdcdcdcu);
}

TEST_F(AppearanceTest, DisabledForeAndNativeBackgroundsStopTheInheritance)
{
    ASSERT_TRUE(ZVObjectSetOwnColor(m_card, kZVObjectColorFore, ZVColor{0xffff, 0, 0}, nullptr));
    ASSERT_TRUE(ZVObjectSetOwnColor(m_card, kZVObjectColorBack, ZVColor{0, 0xffff, 0}, nullptr));
    // The card offers red, but a disabled object takes a fixed grey and does not ask its owner.
    // Clearing the flag brings the inherited red back.
    m_button->SetFlag(kZVObjectFlagDisabled, true);
    EXPECT_TRUE(SameColor(ColorOf(m_button, kZVObjectColorFore), ZVColor{0x8080, 0x8080, 0x8080}));
    m_button->SetFlag(kZVObjectFlagDisabled, false);
    EXPECT_TRUE(SameColor(ColorOf(m_button, kZVObjectColorFore), ZVColor{0xffff, 0, 0}));
    // Under a native look an opaque enabled object takes the theme's (here the screen's) background.
    g_engine.look_and_feel = 1;
    EXPECT_TRUE(SameColor(ColorOf(m_button, kZVObjectColorBack), ZVColor{0xdcdc, 0xdcdc, 0xdcdc}));
    // Once the object is no longer opaque the native rule does not apply, and the card's green is
    // found again.
    m_button->SetFlag(kZVObjectFlagOpaque, false);
    EXPECT_TRUE(SameColor(ColorOf(m_button, kZVObjectColorBack), ZVColor{0, 0xffff, 0}));
}

TEST_F(AppearanceTest, PatternReplacesColourAndIsStoredWithTheBuiltInOffset)
{
    ASSERT_TRUE(ZVObjectSetOwnColor(m_button, kZVObjectColorBack, ZVColor{5, 5, 5}, nullptr));
    ASSERT_TRUE(ZVObjectSetPattern(m_button, kZVObjectColorBack, ZVSTR("1")));
    uint32_t t_position;
    // An index has either a colour or a pattern, so setting the pattern must take the colour set
    // just before out of its slot.
    EXPECT_FALSE(ZVObjectGetColorSlot(m_button, kZVObjectColorBack, t_position));
    ASSERT_TRUE(ZVObjectGetPatternSlot(m_button, kZVObjectColorBack, t_position));
    // Small numbers name built-in patterns and are stored with 136 added: 1 becomes 137, as 2 and
    // 3 become 138 and 139 in the tests below.
    EXPECT_EQ(m_button->GetPatterns()[t_position].image_id, 137u);
    bool t_is_pattern = false;
    ZVObjectPattern t_pattern{};
    ZVPoint t_origin{};
    // Index 11 has no entry of its own and falls back on the back entry. The origin comes out as
    // the button's own corner, 10, 20.
    ColorOf(m_button, 11, &t_is_pattern, &t_pattern, &t_origin);
    EXPECT_TRUE(t_is_pattern);
    EXPECT_EQ(t_pattern.image_id, 137u);
    EXPECT_EQ(t_origin.x, 10);
    EXPECT_EQ(t_origin.y, 20);
    // An image id is kept as it is.
    ASSERT_TRUE(ZVObjectSetPattern(m_button, kZVObjectColorFore, ZVSTR("1001")));
    ASSERT_TRUE(ZVObjectGetPatternSlot(m_button, kZVObjectColorFore, t_position));
    EXPECT_EQ(m_button->GetPatterns()[t_position].image_id, 1001u);
    // Text that is no number fails and changes nothing; the empty text removes the pattern.
    EXPECT_FALSE(ZVObjectSetPattern(m_button, kZVObjectColorBack, ZVSTR("plaid")));
    EXPECT_TRUE(ZVObjectGetPatternSlot(m_button, kZVObjectColorBack, t_position));
    ASSERT_TRUE(ZVObjectSetPattern(m_button, kZVObjectColorBack, kZVEmptyString));
    EXPECT_FALSE(ZVObjectGetPatternSlot(m_button, kZVObjectColorBack, t_position));
}

TEST_F(AppearanceTest, StackPatternsAreAnchoredAtTheOrigin)
{
    ASSERT_TRUE(ZVObjectSetPattern(m_stack, kZVObjectColorBack, ZVSTR("3")));
    m_stack->SetRect(ZVRectangle{100, 100, 10, 10});
    bool t_is_pattern = false;
    ZVObjectPattern t_pattern{};
    // The start value is not zero, so the expected 0, 0 must have been written. It shows that the
    // stack's own position of 100, 100 plays no part.
    ZVPoint t_origin{1, 1};
    ColorOf(m_button, kZVObjectColorBack, &t_is_pattern, &t_pattern, &t_origin);
    EXPECT_TRUE(t_is_pattern);
    EXPECT_EQ(t_pattern.image_id, 139u);
    EXPECT_EQ(t_origin.x, 0);
    EXPECT_EQ(t_origin.y, 0);
}

TEST_F(AppearanceTest, ForegroundPatternLinesUpWithTheObjectDrawn)
{
    ASSERT_TRUE(ZVObjectSetPattern(m_card, kZVObjectColorBack, ZVSTR("2")));
    // The card is moved off the origin to tell the two candidates apart: the pattern is the
    // card's, but it must be anchored at 10, 20, the corner of the button being drawn.
    m_card->SetRect(ZVRectangle{3, 4, 400, 300});
    ZVContext t_context;
    ZVObjectSetForeground(m_button, &t_context, kZVObjectColorBack, false);
    ASSERT_EQ(t_context.ops.size(), 1u);
    EXPECT_EQ(t_context.ops[0].what, "pattern");
    EXPECT_EQ(t_context.ops[0].width, 138u);
    EXPECT_EQ(t_context.ops[0].points[0].x, 10);
    EXPECT_EQ(t_context.ops[0].points[0].y, 20);
}

TEST_F(AppearanceTest, SetPatternsTakesOneLinePerIndexAndStopsAtAFailure)
{
    // The empty middle line leaves index 1 without a pattern, so there are two patterns for three
    // lines.
    ASSERT_TRUE(ZVObjectSetPatterns(m_button, ZVSTR("1\n\n3")));
    EXPECT_EQ(m_button->GetPatternCount(), 2);
    // Patterns use the upper half of the mask: index n sits at bit 8 + n, so indices 0 and 2 set
    // bits 8 and 10.
    EXPECT_EQ(m_button->GetColorMask(), (1u << 8) | (1u << 10));
    EXPECT_FALSE(ZVObjectSetPatterns(m_button, ZVSTR("2\nx\n4")));
    // Lines before the bad one were applied, later ones not.
    uint32_t t_position;
    ASSERT_TRUE(ZVObjectGetPatternSlot(m_button, 0, t_position));
    EXPECT_EQ(m_button->GetPatterns()[t_position].image_id, 138u);
    // Index 2 still has the pattern from the first call, because the reading stopped at "x" before
    // it got to the third line.
    EXPECT_TRUE(ZVObjectGetPatternSlot(m_button, 2, t_position));
}

TEST_F(AppearanceTest, SlotsKeepTheArrayInMaskOrder)
{
    uint32_t t_position = 99;
    // The position is the number of lower indices already present, not the order of adding. Index
    // 5 goes first to 0, then 1 goes in front of it at 0, and 3 lands between them at 1, which
    // leaves 1, 3, 5.
    ASSERT_TRUE(ZVObjectAddColorSlot(m_button, 5, t_position));
    EXPECT_EQ(t_position, 0u);
    (m_button->*F::colors)[t_position] = ZVColor{5, 5, 5};
    ASSERT_TRUE(ZVObjectAddColorSlot(m_button, 1, t_position));
    EXPECT_EQ(t_position, 0u);
    (m_button->*F::colors)[t_position] = ZVColor{1, 1, 1};
    ASSERT_TRUE(ZVObjectAddColorSlot(m_button, 3, t_position));
    EXPECT_EQ(t_position, 1u);
    EXPECT_EQ(m_button->GetColorCount(), 3);
    EXPECT_EQ(m_button->GetColors()[2].red, 5);
    // Looked up again because the two insertions moved this entry from position 0 to 2; a position
    // is good only until the next change.
    ASSERT_TRUE(ZVObjectGetColorSlot(m_button, 5, t_position));
    ZVObjectRemoveColorSlot(m_button, 5, t_position);
    // Indices 1 and 3 remain, which are bits 1 and 3: 2 + 8 = 0x0a.
    EXPECT_EQ(m_button->GetColorMask(), 0x000a);
    EXPECT_EQ(m_button->GetColorCount(), 2);
    ASSERT_TRUE(ZVObjectAddPatternSlot(m_button, 7, t_position));
    // Index 2 goes before 7 in the pattern array too. The colours do not shift pattern positions,
    // as the expected 0 shows.
    ASSERT_TRUE(ZVObjectAddPatternSlot(m_button, 2, t_position));
    EXPECT_EQ(t_position, 0u);
    ZVObjectRemovePatternSlot(m_button, 2, t_position);
    // Pattern index 7 is bit 15, 0x8000, and is still set next to the two colours.
    EXPECT_EQ(m_button->GetColorMask(), 0x800a);
}

// ---- Fonts.

TEST_F(AppearanceTest, FontAttributesAndTextHeight)
{
    // Set on the card only; the values are all read through the button, which has none of its own.
    ASSERT_TRUE(ZVObjectSetFontAttributes(m_card, ZVNAME("Courier"), 12, 0));
    EXPECT_EQ(std::string(ZVStringGetCString(ZVNameGetString(ZVObjectGetEffectiveTextFont(m_button)))),
              "Courier");
    EXPECT_EQ(ZVObjectGetEffectiveTextSize(m_button), 12);
    // Style 0 cleared its bit: the default plain style fills in.
    EXPECT_EQ(ZVObjectGetEffectiveTextStyle(m_button), kZVTextStylePlain);
    EXPECT_EQ(ZVObjectGetEffectiveTextHeight(m_button), 16);
}

TEST_F(AppearanceTest, FontTableEntryAppliesOnlyTheAttributesFlagged)
{
    uint16_t t_index;
    ASSERT_TRUE(ZVLogicalFontTableAdd(ZVNAME("Times"), 24, 0x56, true, t_index));
    // Written straight into the record so that size is the only attribute the button claims. Of
    // the table entry just the 24 may then take effect, and the name stays the default Helvetica,
    // not Times.
    m_button->*F::font_flags = kZVObjectFontFlagHasSize;
    ASSERT_TRUE(ZVObjectSetFontFromTableIndex(m_button, t_index));
    EXPECT_EQ(m_button->GetFontFlags() & kZVObjectFontFlagHasAttributes, kZVObjectFontFlagHasSize);
    // The Unicode mark is taken from the entry even though only the size is flagged.
    EXPECT_NE(m_button->GetFontFlags() & kZVObjectFontFlagUnicodeFont, 0);
    EXPECT_EQ(ZVObjectGetEffectiveTextSize(m_button), 24);
    EXPECT_EQ(std::string(ZVStringGetCString(ZVNameGetString(ZVObjectGetEffectiveTextFont(m_button)))),
              "Helvetica");
    uint16_t t_found;
    ASSERT_TRUE(ZVObjectGetFontTableIndex(m_button, t_found));
    // The button's name and size together match no existing entry, so asking for its index adds a
    // second one.
    EXPECT_EQ(ZVLogicalFontTableGetCount(), 2u);
}

TEST_F(AppearanceTest, ObjectsWithoutOwnAttributesShareTheOwnersFont)
{
    ASSERT_TRUE(ZVObjectSetFontAttributes(m_card, ZVNAME("Courier"), 12, kZVTextStylePlain));
    ZVFont *t_card_font = nullptr;
    ASSERT_TRUE(ZVObjectComputeFont(m_card, t_card_font));
    ZVFont *t_font = nullptr;
    ASSERT_TRUE(ZVObjectComputeFont(m_button, t_font));
    ASSERT_NE(t_font, nullptr);
    EXPECT_EQ(t_font, t_card_font);
    EXPECT_EQ(t_font->name, "Courier");
    // One font with two holders, the card and the button. No second font was made for the button.
    EXPECT_EQ(t_font->references, 2);

    // An own size makes a font of its own, of the inherited name.
    ASSERT_TRUE(ZVObjectSetFontAttributesMasked(m_button, kZVObjectFontFlagHasSize, nullptr, 0, 20));
    // Gives back the shared reference first, so that the next call starts from a button without a
    // font.
    ZVObjectReleaseFont(m_button);
    ASSERT_TRUE(ZVObjectComputeFont(m_button, t_font));
    EXPECT_NE(t_font, m_card->GetFont());
    EXPECT_EQ(t_font->name, "Courier");
    EXPECT_EQ(t_font->size, 20);
}

TEST_F(AppearanceTest, AnOwnersMissingFontIsMadeOnlyForTheCall)
{
    // The button shares the card's font, which the card had not made yet: the card's goes again after the
    // call and the button holds the only reference.
    ZVFont *t_font = nullptr;
    ASSERT_TRUE(ZVObjectComputeFont(m_button, t_font));
    ASSERT_NE(t_font, nullptr);
    EXPECT_EQ(m_card->GetFont(), nullptr);
    EXPECT_EQ(m_stack->GetFont(), nullptr);
    EXPECT_EQ(t_font->references, 1);
    // Nothing in the chain sets a font here, so the defaults apply: Helvetica in size 14.
    EXPECT_EQ(t_font->name, "Helvetica");
    EXPECT_EQ(t_font->size, 14);
    EXPECT_EQ(s_fonts_alive, 1);
}

TEST_F(AppearanceTest, ImagesMakeNoFont)
{
    TestObject t_image(kZVChunkTypeImage, "image");
    t_image.SetOwner(m_card);
    // A value that is not null, used only as a marker: it shows that the call writes null instead
    // of leaving the output alone. It is never followed.
    ZVFont *t_font = reinterpret_cast<ZVFont *>(1);
    ASSERT_TRUE(ZVObjectComputeFont(&t_image, t_font));
    EXPECT_EQ(t_font, nullptr);
}

TEST_F(AppearanceTest, RecomputingReportsAChangeOfTheSharedFont)
{
    ZVFont *t_first = nullptr;
    ASSERT_TRUE(ZVObjectComputeFont(m_button, t_first));
    // The result tells whether the font changed. With the same font offered and the last argument
    // false there is nothing to report; with true the call reports a change all the same.
    EXPECT_FALSE(ZVObjectRecomputeFonts(m_button, t_first, false));
    EXPECT_TRUE(ZVObjectRecomputeFonts(m_button, t_first, true));
    ZVFont *t_other = nullptr;
    // Stands for a new font of the owner. The button, with no attributes of its own, must take it
    // over.
    ASSERT_TRUE(g_zv_font_services->create(ZVNAME("Times"), 9, 0, t_other));
    EXPECT_TRUE(ZVObjectRecomputeFonts(m_button, t_other, false));
    EXPECT_EQ(m_button->GetFont(), t_other);
    // Gives back only the test's own reference. The button keeps one of its own, which TearDown
    // releases.
    g_zv_font_services->release(t_other);
}

TEST_F(AppearanceTest, MeasureTextUsesTheEffectiveFont)
{
    ZVRectangle t_rect = ZVObjectMeasureText(m_button, ZVSTR("abc"));
    // Three characters of 7 make 21. The rectangle is relative to the baseline, so its top is at
    // -10 and its height is 10 + 3 = 13.
    EXPECT_TRUE(ZVRectangleIsEqual(t_rect, ZVRectangle{0, -10, 21, 13}));
    // A closed object keeps no font it made for the call.
    EXPECT_EQ(m_button->GetFont(), nullptr);
    t_rect = ZVObjectMeasureText(m_button, kZVEmptyString);
    EXPECT_EQ(t_rect.width, 0);
}

// ---- Drawing services.

TEST_F(AppearanceTest, RaisedAndLoweredBordersExchangeTopAndBottom)
{
    // The two colours differ in their red channel, so a single number in each record tells which
    // of them was used.
    ASSERT_TRUE(ZVObjectSetOwnColor(m_button, kZVObjectColorTop, ZVColor{1, 1, 1}, nullptr));
    ASSERT_TRUE(ZVObjectSetOwnColor(m_button, kZVObjectColorBottom, ZVColor{2, 2, 2}, nullptr));
    ZVContext t_raised;
    ZVObjectDraw3DBorder(m_button, &t_raised, ZVRectangle{10, 20, 100, 30}, 0, 3);
    ASSERT_EQ(t_raised.ops.size(), 2u);
    EXPECT_EQ(t_raised.ops[0].color.red, 1);
    EXPECT_EQ(t_raised.ops[1].color.red, 2);
    // The top-left polygon: (x, y), (R, y), (R, y + n), (x + n, y + n), (x + n, B), (x, B).
    const std::vector<std::pair<int, int>> kTopLeft{{10, 20}, {110, 20}, {110, 23}, {13, 23}, {13, 50}, {10, 50}};
    ASSERT_EQ(t_raised.ops[0].points.size(), 6u);
    for (size_t i = 0; i < 6; i++)
    {
        EXPECT_EQ(t_raised.ops[0].points[i].x, kTopLeft[i].first) << i;
        EXPECT_EQ(t_raised.ops[0].points[i].y, kTopLeft[i].second) << i;
    }
    ZVContext t_lowered;
    // Kind 2 is the lowered form. The shapes come in the same order as before, but the bottom
    // colour is now first.
    ZVObjectDraw3DBorder(m_button, &t_lowered, ZVRectangle{10, 20, 100, 30}, 2, 3);
    ASSERT_EQ(t_lowered.ops.size(), 2u);
    EXPECT_EQ(t_lowered.ops[0].color.red, 2);
    EXPECT_EQ(t_lowered.ops[1].color.red, 1);
}

TEST_F(AppearanceTest, BorderWidthIsLimitedAndSomeLooksDrawNothing)
{
    ZVContext t_context;
    // Half of a height of 5 is 2: the polygons are two pixels deep.
    ZVObjectDraw3DBorder(m_button, &t_context, ZVRectangle{0, 0, 50, 5}, 0, 9);
    ASSERT_EQ(t_context.ops.size(), 2u);
    EXPECT_EQ(t_context.ops[0].points[2].y, 2);
    t_context.ops.clear();
    // Half of a height of 1 is 0, so no border is left to draw. The next call asks for a width of
    // 0, and the last one uses a look that draws none.
    ZVObjectDraw3DBorder(m_button, &t_context, ZVRectangle{0, 0, 50, 1}, 0, 9);
    ZVObjectDraw3DBorder(m_button, &t_context, ZVRectangle{0, 0, 50, 50}, 0, 0);
    g_engine.look_and_feel = 3;
    ZVObjectDraw3DBorder(m_button, &t_context, ZVRectangle{0, 0, 50, 50}, 0, 2);
    EXPECT_TRUE(t_context.ops.empty());
}

TEST_F(AppearanceTest, TwoPixelBordersOfNativeLooksUseFourRings)
{
    g_engine.look_and_feel = 5;
    ASSERT_TRUE(ZVObjectSetOwnColor(m_button, kZVObjectColorTop, ZVColor{1, 1, 1}, nullptr));
    ASSERT_TRUE(ZVObjectSetOwnColor(m_button, kZVObjectColorBottom, ZVColor{2, 2, 2}, nullptr));
    ASSERT_TRUE(ZVObjectSetOwnColor(m_button, kZVObjectColorBack, ZVColor{3, 3, 3}, nullptr));
    // The four values are the expected red channels of the rings in the order in which they are
    // drawn.
    struct Case
    {
        uint32_t kind;
        uint16_t colors[4];
    };
    // 0 stands for the screen's black; kind 1's first ring is grey (0x8080) for an opaque object.
    const Case kCases[] = {
        {0, {1, 3, 2, 0}},
        {1, {0x8080, 1, 2, 0}},
        {2, {2, 0, 3, 1}},
        {3, {0, 2, 3, 1}},
    };
    for (const Case &t_case : kCases)
    {
        ZVContext t_context;
        ZVObjectDraw3DBorder(m_button, &t_context, ZVRectangle{0, 0, 40, 40}, t_case.kind, 2);
        ASSERT_EQ(t_context.ops.size(), 4u) << t_case.kind;
        for (size_t i = 0; i < 4; i++)
            EXPECT_EQ(t_context.ops[i].color.red, t_case.colors[i]) << t_case.kind << " ring " << i;
    }
    // Look 1 keeps the second ring's colour for the third ring of a lowered kind 2.
    g_engine.look_and_feel = 1;
    ZVContext t_context;
    ZVObjectDraw3DBorder(m_button, &t_context, ZVRectangle{0, 0, 40, 40}, 2, 2);
    ASSERT_EQ(t_context.ops.size(), 4u);
    EXPECT_EQ(t_context.ops[2].color.red, t_context.ops[1].color.red);
}

TEST_F(AppearanceTest, ShadowStripsFollowTheSignOfTheOffset)
{
    ASSERT_TRUE(ZVObjectSetOwnColor(m_button, kZVObjectColorShadow, ZVColor{6, 6, 6}, nullptr));
    ZVContext t_context;
    ZVObjectDrawShadow(m_button, &t_context, ZVRectangle{0, 0, 20, 10}, 3);
    ZVObjectDrawShadow(m_button, &t_context, ZVRectangle{0, 0, 20, 10}, -2);
    ASSERT_EQ(t_context.ops.size(), 4u);
    // All strips lie inside the 20 by 10 rectangle. For 3 the bottom one starts at 10 - 3 = 7 and
    // is 20 - 3 = 17 wide, and the right one starts at 17 and is 7 high. For -2 the top one is 18
    // wide, and the left one begins below it and is 10 - 2 - 2 = 6 high.
    const ZVRectangle kExpected[] = {{3, 7, 17, 3}, {17, 3, 3, 7}, {0, 0, 18, 2}, {0, 2, 2, 6}};
    for (size_t i = 0; i < 4; i++)
    {
        EXPECT_TRUE(ZVRectangleIsEqual(t_context.ops[i].rect, kExpected[i])) << i;
        EXPECT_EQ(t_context.ops[i].color.red, 6);
    }
}

TEST_F(AppearanceTest, PlainBorderStrokesInTheBorderColour)
{
    ASSERT_TRUE(ZVObjectSetOwnColor(m_card, kZVObjectColorBorder, ZVColor{4, 4, 4}, nullptr));
    ZVContext t_context;
    // A width of 0 must give no record at all, not a stroke of width 0.
    ZVObjectDrawBorder(m_button, &t_context, ZVRectangle{1, 2, 3, 4}, 0);
    EXPECT_TRUE(t_context.ops.empty());
    ZVObjectDrawBorder(m_button, &t_context, ZVRectangle{1, 2, 3, 4}, 2);
    ASSERT_EQ(t_context.ops.size(), 1u);
    EXPECT_EQ(t_context.ops[0].what, "stroke");
    EXPECT_EQ(t_context.ops[0].width, 2u);
    EXPECT_EQ(t_context.ops[0].color.red, 4);
}

TEST_F(AppearanceTest, OneBitContextsInvertAColourEqualToWhatLiesBeneath)
{
    // Text and background are both black. With one bit the text would vanish, so it is drawn
    // white; with a depth of 32 the colour asked for is kept.
    ASSERT_TRUE(ZVObjectSetOwnColor(m_button, kZVObjectColorBack, ZVColor{0, 0, 0}, nullptr));
    ASSERT_TRUE(ZVObjectSetOwnColor(m_button, kZVObjectColorFore, ZVColor{0, 0, 0}, nullptr));
    ZVContext t_context;
    t_context.depth = 1;
    ZVObjectSetForeground(m_button, &t_context, kZVObjectColorFore, false);
    EXPECT_TRUE(SameColor(t_context.color, ZVColor{0xffff, 0xffff, 0xffff}));
    t_context.depth = 32;
    ZVObjectSetForeground(m_button, &t_context, kZVObjectColorFore, false);
    EXPECT_TRUE(SameColor(t_context.color, ZVColor{0, 0, 0}));
}

TEST_F(AppearanceTest, MarqueeIsBlackThenWhiteWithShiftedDashes)
{
    ZVContext t_context;
    ZVObjectDrawMarquee(m_button, &t_context, ZVRectangle{1, 1, 8, 8});
    ASSERT_EQ(t_context.ops.size(), 4u);
    EXPECT_EQ(t_context.ops[0].what, "dashes");
    // The record holds phase * 100 + count: 2 is phase 0 with two lengths, and the 102 further
    // down is the same pattern at phase 1. The white stroke is thus shifted against the black one.
    EXPECT_EQ(t_context.ops[0].width, 2u);
    EXPECT_EQ(t_context.ops[1].what, "stroke");
    EXPECT_TRUE(SameColor(t_context.ops[1].color, ZVColor{0, 0, 0}));
    EXPECT_EQ(t_context.ops[2].width, 102u);
    EXPECT_TRUE(SameColor(t_context.ops[3].color, ZVColor{0xffff, 0xffff, 0xffff}));
}

TEST_F(AppearanceTest, TextDrawsRightToLeftWhenItsFirstStrongCharacterIs)
{
    ZVContext t_context;
    ZVObjectDrawText(m_button, &t_context, 3, 4, ZVSTR("abc"), nullptr);
    // The blank has no direction of its own, so the Hebrew letter is the first that decides. The
    // Latin letter after it must not change the result.
    const unichar_t kHebrew[] = {' ', 0x05d0, 'a'};
    ZVStringRef t_hebrew = nullptr;
    ASSERT_TRUE(ZVStringCreateWithChars(kHebrew, 3, t_hebrew));
    ZVObjectDrawText(m_button, &t_context, 3, 4, t_hebrew, nullptr);
    ZVValueRelease(t_hebrew);
    ASSERT_EQ(t_context.ops.size(), 2u);
    EXPECT_EQ(t_context.ops[0].what, "text ltr");
    EXPECT_EQ(t_context.ops[1].what, "text rtl");
    // The direction does not move the starting point; x is passed on as given.
    EXPECT_EQ(t_context.ops[1].rect.x, 3);
}

TEST_F(AppearanceTest, AlignRectPlacesAgainstTheOtherRectangle)
{
    const ZVRectangle kOther{100, 200, 50, 40};
    // Horizontally, with a width of 100 against the other's 100 to 150: 1 ends at its left edge
    // (0), 2 shares the left edge, 3 centres (100 + (50 - 100) / 2 = 75), 4 shares the right edge
    // (50) and 5 starts at it (150). Codes 6 to 10 do the same vertically, and 0 leaves the
    // position alone.
    struct Case
    {
        uint32_t horizontal;
        uint32_t vertical;
        int16_t x;
        int16_t y;
    };
    // The button is 100 wide and 30 high and starts at 10, 20.
    const Case kCases[] = {
        {1, 6, 0, 170}, {2, 7, 100, 200}, {3, 8, 75, 205}, {4, 9, 50, 210}, {5, 10, 150, 240}, {0, 0, 10, 20},
    };
    for (const Case &t_case : kCases)
    {
        // Aligning moves the button, so each case starts again from the same place; case 0 depends
        // on it.
        m_button->SetRect(ZVRectangle{10, 20, 100, 30});
        ZVObjectAlignRect(m_button, kOther, t_case.horizontal, t_case.vertical);
        EXPECT_EQ(m_button->GetRect().x, t_case.x) << t_case.horizontal;
        EXPECT_EQ(m_button->GetRect().y, t_case.y) << t_case.vertical;
        EXPECT_EQ(m_button->GetRect().width, 100);
    }
}

TEST(AppearanceRectTest, FloatRectanglesRoundOutwardOrInwardAndClamp)
{
    // Outward rounding takes the floor of the near edges and the ceiling of the far ones: 1.5 to
    // 4.5 becomes 1 to 5, a width of 4, and -2.25 to 2.25 becomes -3 to 3, a height of 6. The
    // inner form goes the other way, giving 2 to 4 and -2 to 2.
    ZVRectangle t_outer = ZVU_float_rect_to_rect(ZVFloatRectangle{1.5f, -2.25f, 3.0f, 4.5f});
    EXPECT_TRUE(ZVRectangleIsEqual(t_outer, ZVRectangle{1, -3, 4, 6}));
    ZVRectangle t_inner = ZVU_float_rect_to_rect_inner(ZVFloatRectangle{1.5f, -2.25f, 3.0f, 4.5f});
    EXPECT_TRUE(ZVRectangleIsEqual(t_inner, ZVRectangle{2, -2, 2, 4}));
    // Edges are limited to the 16-bit range before the size is taken: -1e9 to 2e9 becomes -32768
    // to 32767, a width of 65535. A far edge that lies before the near one gives a height of 0,
    // not a negative one.
    ZVRectangle t_huge = ZVU_float_rect_to_rect(ZVFloatRectangle{-1e9f, 40000.0f, 3e9f, -50000.0f});
    EXPECT_EQ(t_huge.x, -32768);
    EXPECT_EQ(t_huge.y, 32767);
    EXPECT_EQ(t_huge.width, 65535);
    EXPECT_EQ(t_huge.height, 0);
    ZVFloatRectangle t_back = ZVU_rect_to_float_rect(ZVRectangle{-4, 5, 6, 7});
    EXPECT_EQ(t_back.x, -4.0f);
    EXPECT_EQ(t_back.height, 7.0f);
}

// ---- Snapshots and intersection.

namespace
{
// Answers the shape of the base object with only its kind replaced, so a test can choose the kind
// while the rest stays as TestObject gives it.
class ShapedObject : public TestObject
{
  public:
    explicit ShapedObject(ZVObjectShapeKind p_kind) : m_kind(p_kind) {}
    bool GetShape(ZVObjectShape &r_shape) override
    {
        bool t_ok = TestObject::GetShape(r_shape);
        r_shape.kind = m_kind;
        return t_ok;
    }

  private:
    ZVObjectShapeKind m_kind;
};
} // namespace

TEST_F(AppearanceTest, IntersectionByThreshold)
{
    ShapedObject t_first(kZVObjectShapeKindUnbounded);
    ShapedObject t_second(kZVObjectShapeKindUnbounded);
    t_first.SetRect(ZVRectangle{0, 0, 10, 10});
    t_second.SetRect(ZVRectangle{5, 5, 10, 10});
    EXPECT_TRUE(ZVObjectIntersects(&t_first, &t_second, 0));
    // Two unbounded shapes always meet once their rectangles do.
    EXPECT_TRUE(ZVObjectIntersects(&t_first, &t_second, 255));
    // 256 is one more than the highest threshold that can be met, so even unbounded shapes fail
    // it.
    EXPECT_FALSE(ZVObjectIntersects(&t_first, &t_second, 256));
    // The second rectangle now starts where the first one ends. Sharing an edge is not an overlap,
    // even at threshold 0.
    t_second.SetRect(ZVRectangle{10, 0, 10, 10});
    EXPECT_FALSE(ZVObjectIntersects(&t_first, &t_second, 0));
}

TEST_F(AppearanceTest, SnapshotAreaOfStacksCardsAndControls)
{
    ZVRectangle t_area;
    // A stack has no snapshot area, which is also why the snapshot of it at the end of this test
    // is null.
    EXPECT_FALSE(ZVObjectGetSnapshotArea(m_stack, nullptr, false, t_area));
    ASSERT_TRUE(ZVObjectGetSnapshotArea(m_card, nullptr, false, t_area));
    EXPECT_TRUE(ZVRectangleIsEqual(t_area, ZVRectangle{0, 0, 400, 300}));
    const ZVRectangle kRegion{0, 0, 50, 40};
    ASSERT_TRUE(ZVObjectGetSnapshotArea(m_button, &kRegion, false, t_area));
    // The focus border around the button is part of its area, clipped by the region.
    ZVRectangle t_grown = m_button->GetRectangle(true);
    EXPECT_EQ(t_area.x, t_grown.x);
    EXPECT_EQ(t_area.y, t_grown.y);
    EXPECT_EQ(t_area.x + t_area.width, 50);
    EXPECT_EQ(t_area.y + t_area.height, 40);
    const ZVRectangle kElsewhere{300, 300, 5, 5};
    // A region that misses the object is a failure, not an empty area.
    EXPECT_FALSE(ZVObjectGetSnapshotArea(m_button, &kElsewhere, false, t_area));
    EXPECT_EQ(ZVObjectSnapshot(m_stack, nullptr, nullptr, 1.0, false), nullptr);
}

TEST_F(AppearanceTest, SnapshotOfAClosedObjectOpensItForTheCallOnly)
{
    const ZVRectangle kRegion{10, 20, 50, 30};
    // The record is shared by the whole program, so values from an earlier snapshot are wiped
    // first.
    s_snapshot_seen = SnapshotSeen{};
    EXPECT_NE(ZVObjectSnapshot(m_button, &kRegion, nullptr, 1.5, false), nullptr);
    EXPECT_TRUE(s_snapshot_seen.object_open);
    // Opening the button alone would not do: the card and the stack above it have to be open while
    // the picture is made.
    EXPECT_TRUE(s_snapshot_seen.owners_open);
    // The scale multiplies the size and rounds up.
    EXPECT_EQ(s_snapshot_seen.width, 75u);
    EXPECT_EQ(s_snapshot_seen.height, 45u);
    for (TestObject *t_object : {m_button, m_card, m_stack})
        EXPECT_FALSE(t_object->IsOpen());
    // An object that is already open stays open.
    m_card->Open();
    // The card is open before the call and must be left so, while the button, which the call
    // opened itself, is closed again.
    EXPECT_NE(ZVObjectSnapshot(m_button, &kRegion, nullptr, 1.0, false), nullptr);
    EXPECT_TRUE(m_card->IsOpen());
    EXPECT_FALSE(m_button->IsOpen());
    // Balances the test's own Open, so the card is closed when TearDown deletes it.
    m_card->Close();
}
