// Test links: the whole engine
// Controls drawn into a recording context: the exact calls of the cases that pictures alone would not pin
// down (check box marks, arrow boxes, a progress bar at its start and end, the baselines of a two-line
// label, the focus border), and no control drawing outside its own rectangle (grown by the focus border).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/controls/button.h"
#include "engine/controls/color_palette.h"
#include "engine/controls/control.h"
#include "engine/controls/control_drawing.h"
#include "engine/controls/eps.h"
#include "engine/controls/control_layer_effects.h"
#include "engine/controls/scrollbar.h"
#include "engine/controls/scrollbar_drawing.h"
#include "engine/media/image_bitmap.h"
#include "engine/objects/engine_globals.h"
#include "engine/stacks/card_drawing.h"
#include "foundation/data.h"
#include "engine/drawing/recording_context.h"
#include "engine/objects/control_reference.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/object_properties.h"
#include "engine/stacks/card.h"
#include "engine/text/font_cache.h"
#include "foundation/name.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

class ControlDrawingTest : public ScriptTest
{
  protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        std::filesystem::path t_file = std::filesystem::path(QV_DRAWING_GALLERY_DIR) / "drawing_cases.sov";
        testing::internal::CaptureStdout();
        ASSERT_NE(RunStackFile(std::filesystem::absolute(t_file).string(), m_cases), kZVExecStatusError);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(m_cases, nullptr);
    }

    ZVControl *Find(const char *p_name)
    {
        ZVCard *t_card = m_cases->GetCurrentCard();
        ZVControlRef *t_head = t_card != nullptr ? t_card->GetObjectRefs() : nullptr;
        ZVControlRef *t_entry = t_head;
        if (t_entry != nullptr)
            do
            {
                ZVObject *t_object = t_entry->GetControl();
                if (t_object != nullptr && t_object->GetName() != nullptr &&
                    std::string(ZVStringGetCString(ZVNameGetString(t_object->GetName()))) == p_name)
                    return static_cast<ZVControl *>(t_object);
                t_entry = t_entry->NextRef();
            } while (t_entry != t_head);
        ADD_FAILURE() << "no control " << p_name;
        return nullptr;
    }

    // The calls of the control drawn on its own, opened for the drawing as a snapshot opens it.
    std::vector<std::string> Calls(ZVControl *p_control)
    {
        bool t_closed = !p_control->IsOpen();
        if (t_closed)
            p_control->Open();
        ZVRecordingContext t_context;
        p_control->Draw(&t_context, p_control->GetRect(), true, false);
        if (t_closed)
            p_control->Close();
        return t_context.GetCalls();
    }

    // The calls of the control drawn with a state bit set (or cleared) once it is open.
    std::vector<std::string> CallsInState(ZVControl *p_control, uint32_t p_state, bool p_value)
    {
        bool t_closed = !p_control->IsOpen();
        if (t_closed)
            p_control->Open();
        bool t_was = p_control->GetState(p_state);
        p_control->SetState(p_state, p_value);
        ZVRecordingContext t_context;
        p_control->Draw(&t_context, p_control->GetRect(), true, false);
        p_control->SetState(p_state, t_was);
        if (t_closed)
            p_control->Close();
        return t_context.GetCalls();
    }

    static bool Has(const std::vector<std::string> &p_calls, const std::string &p_call)
    {
        return std::find(p_calls.begin(), p_calls.end(), p_call) != p_calls.end();
    }

    ZVStack *m_cases = nullptr;
};

// A look value the engine has no drawing of (Appearance Manager, whose native theme is missing here):
// the controls fall back to the engine's plain look.
constexpr uint32_t kPlainLook = 1;

// Sets the look for a scope, restoring the one before.
class LookScope
{
  public:
    explicit LookScope(uint32_t p_look) : m_saved(g_engine.look_and_feel) { g_engine.look_and_feel = p_look; }
    ~LookScope() { g_engine.look_and_feel = m_saved; }

  private:
    uint32_t m_saved;
};

// The index of the first call that starts with the prefix, or -1.
long IndexOf(const std::vector<std::string> &p_calls, const std::string &p_prefix)
{
    for (size_t i = 0; i < p_calls.size(); i++)
        if (p_calls[i].rfind(p_prefix, 0) == 0)
            return long(i);
    return -1;
}

} // namespace

TEST_F(ControlDrawingTest, AHilitedCheckBoxCrossesItsBox)
{
    ZVControl *t_check = Find("Check");
    ASSERT_NE(t_check, nullptr);
    // The engine's plain look, drawn for a look value it has no drawing of (Motif is the default).
    LookScope t_plain(kPlainLook);
    std::vector<std::string> t_calls = Calls(t_check);
    // The box is 12 pixels square, 2 in from the left, centred in the 20-pixel height.
    EXPECT_TRUE(Has(t_calls, "FillRect 12,14,12,12"));
    EXPECT_TRUE(Has(t_calls, "DrawRect 12,14,12,12 inside"));
    EXPECT_TRUE(Has(t_calls, "DrawLine 14,16 21,23")) << ::testing::PrintToString(t_calls);
    EXPECT_TRUE(Has(t_calls, "DrawLine 14,23 21,16"));
}

TEST_F(ControlDrawingTest, ATwoLineLabelStacksItsBaselines)
{
    ZVControl *t_button = Find("Two\nlines");
    ASSERT_NE(t_button, nullptr);
    std::vector<std::string> t_texts;
    for (const std::string &t_call : Calls(t_button))
        if (t_call.rfind("DrawText", 0) == 0)
            t_texts.push_back(t_call);
    ASSERT_EQ(t_texts.size(), 2u);
    int x1, y1, x2, y2;
    ASSERT_EQ(sscanf(t_texts[0].c_str(), "DrawText %d,%d \"Two\"", &x1, &y1), 2) << t_texts[0];
    ASSERT_EQ(sscanf(t_texts[1].c_str(), "DrawText %d,%d \"lines\"", &x2, &y2), 2) << t_texts[1];
    ZVFont *t_font = ZVObjectGetFont(t_button);
    ASSERT_NE(t_font, nullptr);
    float t_ascent = ZVFontGetAscent(t_font), t_leading = ZVFontGetLeading(t_font);
    float t_step = t_ascent + ZVFontGetDescent(t_font) + t_leading;
    ZVFontRelease(t_font);
    // The face has leading, so the lines are a whole step apart, leading included.
    ASSERT_GT(t_leading, 1.0f);
    EXPECT_NEAR(y2 - y1, t_step, 1.0);
    // The two steps are centred in the label area (the button, y 40 and height 50, less 4 on every side:
    // centre 65), each line's leading shared above and below it.
    EXPECT_EQ(y1, int(std::floor(65 - t_step + t_leading / 2 + t_ascent)));
    EXPECT_EQ(y2, int(std::floor(65 + t_leading / 2 + t_ascent)));
}

TEST_F(ControlDrawingTest, AProgressBarFillsFromItsStartValue)
{
    ZVControl *t_start = Find("At start");
    ZVControl *t_end = Find("At end");
    ASSERT_NE(t_start, nullptr);
    ASSERT_NE(t_end, nullptr);
    // Inner rectangle: the track less the border (2), less one more pixel.
    std::vector<std::string> t_at_start = Calls(t_start), t_at_end = Calls(t_end);
    EXPECT_FALSE(std::any_of(t_at_start.begin(), t_at_start.end(),
                             [](const std::string &c) { return c.rfind("FillRect 13,103,", 0) == 0; }));
    EXPECT_TRUE(Has(t_at_end, "FillRect 13,133,194,14"));
    // The share filled, its range empty or reversed.
    EXPECT_EQ(ZVScrollbarProgressFraction(10, 110, 60), 0.5);
    EXPECT_EQ(ZVScrollbarProgressFraction(50, 50, 50), 0.0);
    EXPECT_EQ(ZVScrollbarProgressFraction(0, 100, 150), 1.0);
    EXPECT_EQ(ZVScrollbarProgressFraction(0, 100, -5), 0.0);
    EXPECT_EQ(ZVScrollbarProgressFraction(100, 0, 25), 0.75);
}

TEST_F(ControlDrawingTest, ArrowBoxesHoldATriangleAThirdOfTheirSide)
{
    ZVControl *t_bar = Find("Arrows");
    ASSERT_NE(t_bar, nullptr);
    LookScope t_plain(kPlainLook);
    std::vector<std::string> t_calls = Calls(t_bar);
    // The inner thickness is 14 (18 less the border of 2 on both sides): triangles 4 high, 7 wide.
    EXPECT_TRUE(Has(t_calls, "FillPolygon 17,169 21,166 21,172")) << ::testing::PrintToString(t_calls);
    EXPECT_TRUE(Has(t_calls, "FillPolygon 203,169 199,166 199,172"));
}

TEST_F(ControlDrawingTest, AFocusedControlDrawsItsFocusRingOutsideItsRectangle)
{
    ZVControl *t_button = Find("Focused");
    ASSERT_NE(t_button, nullptr);
    std::vector<std::string> t_before = Calls(t_button);
    bool t_closed = !t_button->IsOpen();
    if (t_closed)
        t_button->Open();
    t_button->SetState(kZVControlStateFocused, true);
    ZVRecordingContext t_context;
    t_button->Draw(&t_context, t_button->GetRect(), true, false);
    std::vector<std::string> t_after = t_context.GetCalls();
    t_button->SetState(kZVControlStateFocused, false);
    if (t_closed)
        t_button->Close();
    EXPECT_FALSE(Has(t_before, "DrawRect 218,8,84,29 inside"));
    EXPECT_TRUE(Has(t_after, "DrawRect 218,8,84,29 inside")) << ::testing::PrintToString(t_after);
}

TEST_F(ControlDrawingTest, NoControlDrawsOutsideItsRectangle)
{
    ZVCard *t_card = m_cases->GetCurrentCard();
    ZVControlRef *t_head = t_card->GetObjectRefs();
    ZVControlRef *t_entry = t_head;
    uint32_t t_drawn = 0;
    do
    {
        ZVControl *t_control = static_cast<ZVControl *>(t_entry->GetControl());
        ZVRectangle r = t_control->GetRect();
        ZVRecordingContext t_context({int16_t(r.x - 2), int16_t(r.y - 2), uint16_t(r.width + 4), uint16_t(r.height + 4)});
        t_control->Draw(&t_context, r, true, false);
        EXPECT_TRUE(t_context.GetOutsideClip().empty())
            << ZVStringGetCString(ZVNameGetString(t_control->GetName())) << ": "
            << ::testing::PrintToString(t_context.GetOutsideClip());
        t_drawn += !t_context.GetCalls().empty();
        t_entry = t_entry->NextRef();
    } while (t_entry != t_head);
    EXPECT_EQ(t_drawn, 15u);
}

// A drop shadow read from the control's effects block: the area it reaches, the layer the control draws
// in, and the pixels it darkens beyond the control's rectangle.
TEST_F(ControlDrawingTest, ADropShadowGrowsTheAreaAndDarkensBeyondTheControl)
{
    ZVControl *t_button = Find("Focused");
    ASSERT_NE(t_button, nullptr);
    // Length 14, flags: the drop shadow; black, opaque; size 4, angle 45; distance 6 (stored doubled).
    const byte_t kBlock[] = {0, 14, 0, 1, 0xFF, 0, 0, 0, 0x00, 0x08, 0x00, 45, 0, 12};
    ZVAutoRelease<ZVDataRef> t_block;
    ASSERT_TRUE(ZVDataCreateWithBytes(kBlock, sizeof(kBlock), t_block.Out()));
    t_button->SetEffectsBlock(t_block.Get());

    ZVRectangle t_rect = t_button->GetRect();
    ZVRectangle t_grown = ZVControlGrowRectForEffects(t_button, t_rect);
    // Down and to the right: the left and top edges stay.
    EXPECT_EQ(t_grown.x, t_rect.x);
    EXPECT_EQ(t_grown.y, t_rect.y);
    EXPECT_GE(t_grown.x + t_grown.width, t_rect.x + t_rect.width + 4 + 4);
    EXPECT_GE(t_grown.y + t_grown.height, t_rect.y + t_rect.height + 4 + 4);

    bool t_closed = !t_button->IsOpen();
    if (t_closed)
        t_button->Open();
    ZVRecordingContext t_context;
    t_button->Draw(&t_context, t_rect, false, false);
    EXPECT_TRUE(Has(t_context.GetCalls(), "BeginWithEffects 220,10,80,25 dropShadow"));

    ZVImageBitmap *t_with = ZVCardRenderSnapshot(t_button, t_grown, t_grown.width, t_grown.height, true);
    ZVImageBitmap *t_without = ZVCardRenderSnapshot(t_button, t_grown, t_grown.width, t_grown.height, false);
    ASSERT_NE(t_with, nullptr);
    ASSERT_NE(t_without, nullptr);
    // Just below the bottom-right corner, where the shadow falls (4 down and 4 right of the edge).
    uint32_t x = uint32_t(t_rect.x + t_rect.width + 2 - t_grown.x), y = uint32_t(t_rect.y + t_rect.height + 2 - t_grown.y);
    EXPECT_GT(t_with->Row(y)[x] >> 24, 0x40u);
    EXPECT_EQ(t_without->Row(y)[x] >> 24, 0u);
    // The control itself is the same either way.
    EXPECT_EQ(t_with->Row(12)[40], t_without->Row(12)[40]);
    ZVImageBitmapDestroy(t_with);
    ZVImageBitmapDestroy(t_without);
    if (t_closed)
        t_button->Close();
    t_button->SetEffectsBlock(nullptr);
}

// The palette's grid: 256 cells, the first black, each inside the control; the EPS placeholder's outline
// shows only while the control is pressed.
TEST_F(ControlDrawingTest, APaletteDrawsItsGridAndAnEPSItsPlaceholder)
{
    ZVColorPalette t_palette;
    t_palette.SetRect({0, 0, 160, 160});
    ZVRecordingContext t_context({0, 0, 160, 160});
    t_palette.Draw(&t_context, t_palette.GetRect(), true, false);
    const std::vector<std::string> &t_calls = t_context.GetCalls();
    EXPECT_EQ(std::count_if(t_calls.begin(), t_calls.end(), [](const std::string &c) { return c.rfind("FillRect", 0) == 0; }),
              256);
    ASSERT_GE(t_calls.size(), 2u);
    EXPECT_EQ(t_calls[0], "SetForeground 0,0,0");
    // Inside the default border of 2: (160 - 4) / 16 pixels a cell, the remainder spread.
    EXPECT_EQ(t_calls[1], "FillRect 2,2,9,9");
    EXPECT_TRUE(t_context.GetOutsideClip().empty()) << ::testing::PrintToString(t_context.GetOutsideClip());

    ZVEPS t_eps;
    t_eps.SetRect({10, 10, 50, 40});
    ZVRecordingContext t_idle, t_pressed;
    t_eps.Draw(&t_idle, t_eps.GetRect(), true, false);
    t_eps.SetState(kZVControlStatePressed, true);
    t_eps.Draw(&t_pressed, t_eps.GetRect(), true, false);
    EXPECT_FALSE(Has(t_idle.GetCalls(), "DrawRect 10,10,50,40 inside"));
    EXPECT_TRUE(Has(t_pressed.GetCalls(), "DrawRect 10,10,50,40 inside"));
}

// A selected control: the marquee on its rectangle, then the eight handles as round dots centred on its
// corners and edge middles; locked in place, the dots are hatched. A graphic in an edit mode adds a dot
// per point.
TEST_F(ControlDrawingTest, ASelectedControlDrawsItsMarqueeAndEightHandles)
{
    ZVRectangle t_handles[8];
    ZVControlComputeHandleRects({10, 10, 100, 51}, 8, t_handles);
    const int16_t kX[8] = {6, 56, 106, 6, 106, 6, 56, 106}, kY[8] = {6, 6, 6, 31, 31, 57, 57, 57};
    for (int i = 0; i < 8; i++)
    {
        EXPECT_EQ(t_handles[i].x, kX[i]) << i;
        EXPECT_EQ(t_handles[i].y, kY[i]) << i;
        EXPECT_EQ(t_handles[i].width, 8);
    }

    ZVControl *t_button = Find("Focused");
    ASSERT_NE(t_button, nullptr);
    auto Selection = [&](ZVControl *p_control) {
        ZVRecordingContext t_context;
        bool t_closed = !p_control->IsOpen();
        if (t_closed)
            p_control->Open();
        ZVControlDrawSelection(p_control, &t_context, p_control->GetRect());
        if (t_closed)
            p_control->Close();
        return t_context.GetCalls();
    };
    EXPECT_TRUE(Selection(t_button).empty());
    t_button->SetState(kZVObjectStateSelected, true);
    std::vector<std::string> t_calls = Selection(t_button);
    // 220,10,80,25 with handles of 8: columns 216, 256, 296; rows 6, 18, 31.
    EXPECT_TRUE(Has(t_calls, "FillArc 216,6,8,8 0,360")) << ::testing::PrintToString(t_calls);
    EXPECT_TRUE(Has(t_calls, "FillArc 296,31,8,8 0,360"));
    EXPECT_FALSE(Has(t_calls, "FillArc 256,18,8,8 0,360"));
    EXPECT_EQ(std::count_if(t_calls.begin(), t_calls.end(), [](const std::string &c) { return c.rfind("FillArc", 0) == 0; }),
              8);
    EXPECT_TRUE(std::any_of(t_calls.begin(), t_calls.end(),
                            [](const std::string &c) { return c.rfind("DrawRect 220,10,80,25", 0) == 0; }));
    EXPECT_FALSE(Has(t_calls, "SetFillStyle 2"));
    // The drawing above closed the control again, which deselects it: selected once more, and locked.
    t_button->SetState(kZVObjectStateSelected, true);
    t_button->SetFlag(kZVObjectFlagLockLocation, true);
    t_calls = Selection(t_button);
    EXPECT_TRUE(Has(t_calls, "SetFillStyle 2")) << ::testing::PrintToString(t_calls);
    EXPECT_TRUE(Has(t_calls, "SetFillStyle 0"));
    t_button->SetFlag(kZVObjectFlagLockLocation, false);
    t_button->SetState(kZVObjectStateSelected, false);

    // The four points of a closed polygon (the last repeats the first): four dots, though not selected.
    ZVControl *t_graphic = Find("Edited");
    ASSERT_NE(t_graphic, nullptr);
    t_calls = Selection(t_graphic);
    EXPECT_TRUE(Has(t_calls, "FillArc 226,56,8,8 0,360")) << ::testing::PrintToString(t_calls);
    EXPECT_TRUE(Has(t_calls, "FillArc 256,96,8,8 0,360"));
    EXPECT_EQ(std::count_if(t_calls.begin(), t_calls.end(), [](const std::string &c) { return c.rfind("FillArc", 0) == 0; }),
              4);
}

// The looks: under Windows 95 a check box is a lowered bevel round a white square with a filled check, and
// a disabled label is embossed (a pixel right and down in the top colour, then in place); under the
// Macintosh look the check is stroked. The engine's default look keeps its crossed box.
TEST_F(ControlDrawingTest, CheckBoxesAndDisabledLabelsFollowTheLook)
{
    ZVControl *t_check = Find("Check");
    ASSERT_NE(t_check, nullptr);
    uint32_t t_look = g_engine.look_and_feel;
    g_engine.look_and_feel = kZVLookAndFeelWindows95;
    std::vector<std::string> t_calls = Calls(t_check);
    // The 13-pixel box at the left margin (4) less 2, centred in the height: 12,14; inside it 14,16.
    EXPECT_TRUE(Has(t_calls, "FillRect 14,16,9,9")) << ::testing::PrintToString(t_calls);
    EXPECT_TRUE(Has(t_calls, "FillPolygon 15,19 17,21 22,16 22,19 17,24 15,22"));
    EXPECT_FALSE(Has(t_calls, "DrawLine 14,16 21,23"));

    t_check->SetFlag(kZVObjectFlagDisabled, true);
    std::vector<std::string> t_texts;
    for (const std::string &t_call : Calls(t_check))
        if (t_call.rfind("DrawText", 0) == 0)
            t_texts.push_back(t_call);
    ASSERT_EQ(t_texts.size(), 2u) << ::testing::PrintToString(t_texts);
    int x1, y1, x2, y2;
    ASSERT_EQ(sscanf(t_texts[0].c_str(), "DrawText %d,%d", &x1, &y1), 2);
    ASSERT_EQ(sscanf(t_texts[1].c_str(), "DrawText %d,%d", &x2, &y2), 2);
    EXPECT_EQ(x1, x2 + 1);
    EXPECT_EQ(y1, y2 + 1);
    t_check->SetFlag(kZVObjectFlagDisabled, false);

    g_engine.look_and_feel = 4;
    t_calls = Calls(t_check);
    EXPECT_TRUE(std::any_of(t_calls.begin(), t_calls.end(),
                            [](const std::string &c) { return c.rfind("DrawLines 15,20 17,22 21,16", 0) == 0; }))
        << ::testing::PrintToString(t_calls);
    g_engine.look_and_feel = kPlainLook;
    EXPECT_TRUE(Has(Calls(t_check), "DrawLine 14,16 21,23"));
    g_engine.look_and_feel = t_look;

    // A plain scrollbar's track under Windows 95: white, then grey stippled over it, the fill made solid again.
    ZVControl *t_bar = Find("Arrows");
    ASSERT_NE(t_bar, nullptr);
    g_engine.look_and_feel = kZVLookAndFeelWindows95;
    t_calls = Calls(t_bar);
    g_engine.look_and_feel = t_look;
    auto t_stipple = std::find(t_calls.begin(), t_calls.end(), "SetFillStyle 3");
    ASSERT_NE(t_stipple, t_calls.end()) << ::testing::PrintToString(t_calls);
    ASSERT_GE(t_stipple - t_calls.begin(), 2);
    EXPECT_EQ(*(t_stipple - 2), "SetForeground 255,255,255");
    EXPECT_EQ(t_stipple[1], "SetForeground 128,128,128");
    EXPECT_EQ(t_stipple[2].rfind("FillRect ", 0), 0u);
    EXPECT_EQ(t_stipple[3], "SetFillStyle 0");
    EXPECT_FALSE(Has(Calls(t_bar), "SetFillStyle 3"));
}

// Motif, the default look: the check box a raised square 2 deep (moved 2 right and 1 up from the 13-pixel
// box) filled in the hilite form when hilited; the radio mark a diamond; disabled labels faded in a layer
// of opacity 127; scrollbar arrows bevelled triangles filling their boxes.
TEST_F(ControlDrawingTest, MotifDrawsItsMarksArrowsAndDisabledLabels)
{
    LookScope t_motif(kZVLookAndFeelMotif);
    ZVControl *t_check = Find("Check");
    ZVControl *t_radio = Find("Radio");
    ZVControl *t_bar = Find("Arrows");
    ASSERT_NE(t_check, nullptr);
    ASSERT_NE(t_radio, nullptr);
    ASSERT_NE(t_bar, nullptr);

    // Box 12,14 (left margin 4 less 2; centred in 20, plus 1), moved to 14,13; its bevel 2 deep.
    std::vector<std::string> t_calls = Calls(t_check);
    EXPECT_TRUE(Has(t_calls, "FillPolygon 14,13 27,13 27,15 16,15 16,26 14,26")) << ::testing::PrintToString(t_calls);
    EXPECT_TRUE(Has(t_calls, "FillRect 16,15,9,9"));
    EXPECT_FALSE(Has(t_calls, "DrawLine 14,16 21,23"));
    EXPECT_FALSE(Has(CallsInState(t_check, kZVButtonStateHilited, false), "FillRect 16,15,9,9"));

    // The diamond from 13,194 (left margin less 1; 6 above the centre at 200), 12 across.
    t_calls = Calls(t_radio);
    EXPECT_TRUE(Has(t_calls, "FillPolygon 13,200 19,194 25,200 19,206")) << ::testing::PrintToString(t_calls);
    EXPECT_GE(IndexOf(t_calls, "DrawLines 13,200 19,194 25,200"), 0);
    EXPECT_GE(IndexOf(t_calls, "DrawLines 13,200 19,206 25,200"), 0);

    // Disabled: the label keeps its colour, drawn in a half-opaque layer.
    t_check->SetFlag(kZVObjectFlagDisabled, true);
    t_calls = Calls(t_check);
    t_check->SetFlag(kZVObjectFlagDisabled, false);
    long t_fade = IndexOf(t_calls, "SetOpacity 127"), t_text = IndexOf(t_calls, "DrawText");
    ASSERT_GE(t_fade, 0) << ::testing::PrintToString(t_calls);
    EXPECT_EQ(t_calls[size_t(t_fade) + 1], "Begin");
    EXPECT_GT(t_text, t_fade);
    // The label's clip is restored, then the layer ends.
    ASSERT_LT(size_t(t_text) + 2, t_calls.size());
    EXPECT_EQ(t_calls[size_t(t_text) + 1], "Restore");
    EXPECT_EQ(t_calls[size_t(t_text) + 2], "End");
    EXPECT_EQ(std::count_if(t_calls.begin(), t_calls.end(), [](const std::string &c) { return c.rfind("DrawText", 0) == 0; }),
              1);

    // Arrow boxes of 14 at 12,162 and 194,162: each triangle filled, then its edges twice, one pixel in
    // the second time (the left arrow shaded on its base and lower edge, the right one on its lower edge).
    t_calls = Calls(t_bar);
    const char *const kArrowCalls[] = {"FillPolygon 12,169 24,175 24,163", "DrawLines 12,169 24,175 24,163",
                                       "DrawLine 12,169 24,163",           "DrawLines 13,169 23,174 23,164",
                                       "DrawLine 13,169 23,164",           "FillPolygon 207,169 195,163 195,175",
                                       "DrawLine 207,169 195,175",         "DrawLines 207,169 195,163 195,175",
                                       "DrawLine 206,169 196,174",         "DrawLines 206,169 196,164 196,174"};
    for (const char *t_call : kArrowCalls)
        EXPECT_GE(IndexOf(t_calls, t_call), 0) << t_call << " in " << ::testing::PrintToString(t_calls);
}

// The focus border: only Motif rings a focused button, scrollbar or graphic, and draws the ring before the
// body; the Macintosh look draws none on a button; Windows 95 marks a focused button by a dotted rectangle
// 3 pixels inside it. The control's focus border width follows.
TEST_F(ControlDrawingTest, TheFocusBorderFollowsTheLook)
{
    ZVControl *t_button = Find("Focused");
    ZVControl *t_bar = Find("Arrows");
    ASSERT_NE(t_button, nullptr);
    ASSERT_NE(t_bar, nullptr);
    auto Focused = [&](ZVControl *p_control, uint32_t p_look) {
        LookScope t_look(p_look);
        return CallsInState(p_control, kZVControlStateFocused, true);
    };
    std::vector<std::string> t_calls = Focused(t_button, kZVLookAndFeelMotif);
    long t_ring = IndexOf(t_calls, "DrawRect 218,8,84,29 inside");
    ASSERT_GE(t_ring, 0) << ::testing::PrintToString(t_calls);
    EXPECT_LT(t_ring, IndexOf(t_calls, "FillRect 220,10,80,25"));

    EXPECT_EQ(IndexOf(Focused(t_button, kZVLookAndFeelMacintosh), "DrawRect 21"), -1);
    t_calls = Focused(t_button, kZVLookAndFeelWindows95);
    EXPECT_EQ(IndexOf(t_calls, "DrawRect 218,8,84,29"), -1);
    long t_dotted = IndexOf(t_calls, "DrawRect 223,13,74,19 inside");
    ASSERT_GE(t_dotted, 0) << ::testing::PrintToString(t_calls);
    EXPECT_EQ(t_calls[size_t(t_dotted) - 1], "SetFunction 10");
    EXPECT_EQ(t_calls[size_t(t_dotted) + 1], "SetFunction 3");

    // A focused one-line check box: the dotted rectangle hugs its label, one line high.
    ZVControl *t_check = Find("Check");
    ASSERT_NE(t_check, nullptr);
    t_calls = Focused(t_check, kZVLookAndFeelWindows95);
    ZVRectangle t_label = ZVObjectMeasureText(t_check, t_check->GetName() != nullptr ? ZVNameGetString(t_check->GetName()) : nullptr);
    // The label starts at 28 (the box at 12, plus 12 and 4): the rectangle starts a pixel left of it.
    long t_hug = IndexOf(t_calls, "DrawRect 27," + std::to_string(10 + (20 - t_label.height) / 2) + "," +
                                      std::to_string(t_label.width + 2) + "," + std::to_string(t_label.height) +
                                      " inside");
    EXPECT_GE(t_hug, 0) << ::testing::PrintToString(t_calls);

    // A scrollbar: ringed 2 outside its rectangle (10,160,200,18) under Motif only.
    EXPECT_GE(IndexOf(Focused(t_bar, kZVLookAndFeelMotif), "DrawRect 8,158,204,22 inside"), 0);
    EXPECT_EQ(IndexOf(Focused(t_bar, kZVLookAndFeelWindows95), "DrawRect 8,158,204,22"), -1);
    for (uint32_t t_look : {kZVLookAndFeelMotif, kZVLookAndFeelWindows95, kZVLookAndFeelMacintosh})
    {
        LookScope t_scope(t_look);
        t_bar->SetState(kZVControlStateFocused, true);
        EXPECT_EQ(t_bar->GetFocusBorderWidth(), t_look == kZVLookAndFeelMotif ? 2 : 0) << t_look;
        t_bar->SetState(kZVControlStateFocused, false);
        EXPECT_EQ(t_bar->GetFocusBorderWidth(), 0);
    }
}

// A default button under Motif: a sunken ring 4 pixels outside the body (half the border width wide) and
// a plain ring of that width round the body.
TEST_F(ControlDrawingTest, AMotifDefaultButtonIsRingedOutsideItsBody)
{
    LookScope t_motif(kZVLookAndFeelMotif);
    ZVControl *t_button = Find("Focused");
    ASSERT_NE(t_button, nullptr);
    std::vector<std::string> t_calls = CallsInState(t_button, kZVButtonStateShowsDefault, true);
    // 220,10,80,25 grown by 4: 216,6 to 304,39, one pixel deep.
    EXPECT_TRUE(Has(t_calls, "FillPolygon 216,6 304,6 304,7 217,7 217,39 216,39")) << ::testing::PrintToString(t_calls);
    EXPECT_TRUE(Has(t_calls, "DrawRect 219,9,82,27 inside"));
}

// A default button under Windows 95: a ring one pixel outside the body in the border colour (black
// without a theme, so it shows on a white card), and inside it a plain rectangle in the bottom colour
// where the bevel would be.
TEST_F(ControlDrawingTest, AWindows95DefaultButtonIsRingedOnePixelOutsideItsBody)
{
    LookScope t_look(kZVLookAndFeelWindows95);
    ZVControl *t_button = Find("Focused");
    ASSERT_NE(t_button, nullptr);
    std::vector<std::string> t_calls = CallsInState(t_button, kZVButtonStateShowsDefault, true);
    // 220,10,80,25 grown by 1.
    long t_ring = IndexOf(t_calls, "DrawRect 219,9,82,27 inside");
    ASSERT_GT(t_ring, 0) << ::testing::PrintToString(t_calls);
    EXPECT_EQ(IndexOf(std::vector<std::string>(t_calls.begin(), t_calls.begin() + t_ring), "SetForeground 255"), -1);
    long t_inner = IndexOf(t_calls, "DrawRect 220,10,80,25 inside");
    ASSERT_GT(t_inner, t_ring) << ::testing::PrintToString(t_calls);
    ZVRecordingContext t_bottom;
    ZVObjectSetForeground(t_button, &t_bottom, kZVObjectColorBottom, false);
    ASSERT_EQ(t_bottom.GetCalls().size(), 1u);
    EXPECT_EQ(t_calls[size_t(t_inner - 2)], t_bottom.GetCalls()[0]) << ::testing::PrintToString(t_calls);
    // No bevel: the 3D border's polygons are not drawn.
    EXPECT_EQ(IndexOf(t_calls, "FillPolygon"), -1) << ::testing::PrintToString(t_calls);
    // Not default: the bevel and no ring.
    std::vector<std::string> t_plain = CallsInState(t_button, kZVButtonStateShowsDefault, false);
    EXPECT_EQ(IndexOf(t_plain, "DrawRect 219,9,82,27"), -1);
    EXPECT_NE(IndexOf(t_plain, "FillPolygon"), -1) << ::testing::PrintToString(t_plain);
}

// Tabs are laid out by their measured text (a leading "(" not counted) plus the look's padding, the same
// way for drawing and for finding the tab under a click.
TEST_F(ControlDrawingTest, TabsAreFoundWhereTheyAreDrawn)
{
    ZVButton *t_tabs = static_cast<ZVButton *>(Find("Tabs"));
    ASSERT_NE(t_tabs, nullptr);
    bool t_closed = !t_tabs->IsOpen();
    if (t_closed)
        t_tabs->Open();
    ASSERT_EQ(t_tabs->GetTabLines().Count(), 3u);
    ZVFont *t_font = ZVObjectGetFont(t_tabs);
    ASSERT_NE(t_font, nullptr);
    for (uint32_t t_look : {kZVLookAndFeelMotif, kZVLookAndFeelWindows95, kZVLookAndFeelMacintosh})
    {
        LookScope t_scope(t_look);
        SCOPED_TRACE(t_look);
        int32_t t_padding = 12;
        if (t_look == kZVLookAndFeelMacintosh)
            t_padding = 7 + 2 * int32_t(ZVFontGetAscent(t_font)) / 3 + 10;
        ZVRecordingContext t_context;
        t_tabs->Draw(&t_context, t_tabs->GetRect(), true, false);
        const std::vector<std::string> &t_calls = t_context.GetCalls();
        int32_t x = 120 + 2;
        const char *const kTexts[] = {"One", "Off", "Three"};
        for (uint32_t i = 0; i < 3; i++)
        {
            ZVAutoRelease<ZVStringRef> t_text;
            ASSERT_TRUE(ZVStringCreateWithCString(kTexts[i], t_text.Out()));
            int32_t t_advance = ZVFontMeasureText(t_font, t_text.Get()) + t_padding;
            // Tabs other than the chosen first one stand 2 lower.
            std::string t_fill = "FillRect " + std::to_string(x) + "," + (i == 0 ? "190," : "192,") +
                                 std::to_string(t_advance) + ",";
            EXPECT_GE(IndexOf(t_calls, t_fill), 0) << t_fill << " in " << ::testing::PrintToString(t_calls);
            EXPECT_EQ(t_tabs->FindTab(x, 200), i + 1);
            EXPECT_EQ(t_tabs->FindTab(x + t_advance - 1, 200), i + 1);
            x += t_advance;
        }
        EXPECT_EQ(t_tabs->FindTab(x, 200), 0u);
        EXPECT_EQ(t_tabs->GetTabsWidth(), x - 122);
    }
    ZVFontRelease(t_font);
    if (t_closed)
        t_tabs->Close();
}

// A horizontal scale outside Motif has ticks 2 pixels below its thumb: |end - start| / (page - line)
// steps (65535 / 7680: 8) between the thumb's centres at the ends of the range, 4 pixels long at the
// ends and 3 between; Motif draws none.
TEST_F(ControlDrawingTest, AScaleTicksItsSteps)
{
    ZVScrollbar *t_scale = static_cast<ZVScrollbar *>(Find("Scale"));
    ASSERT_NE(t_scale, nullptr);
    LookScope t_windows(kZVLookAndFeelWindows95);
    std::vector<std::string> t_calls = Calls(t_scale);
    t_scale->Layout();
    ZVRectangle t_first = t_scale->GetThumbRect(t_scale->GetStartValue());
    ZVRectangle t_last = t_scale->GetThumbRect(t_scale->GetEndValue());
    int t_top = t_first.y + t_first.height + 2;
    std::vector<int> t_xs, t_lengths;
    for (const std::string &t_call : t_calls)
    {
        int x1, y1, x2, y2;
        if (sscanf(t_call.c_str(), "DrawLine %d,%d %d,%d", &x1, &y1, &x2, &y2) == 4 && y1 == t_top && x1 == x2)
        {
            t_xs.push_back(x1);
            t_lengths.push_back(y2 - y1 + 1);
        }
    }
    ASSERT_EQ(t_xs.size(), 9u) << ::testing::PrintToString(t_calls);
    EXPECT_EQ(t_xs.front(), t_first.x + t_first.width / 2);
    EXPECT_EQ(t_xs.back(), t_last.x + t_last.width / 2);
    EXPECT_EQ(t_lengths.front(), 4);
    EXPECT_EQ(t_lengths.back(), 4);
    EXPECT_TRUE(std::all_of(t_lengths.begin() + 1, t_lengths.end() - 1, [](int l) { return l == 3; }));
    LookScope t_motif(kZVLookAndFeelMotif);
    t_calls = Calls(t_scale);
    EXPECT_FALSE(std::any_of(t_calls.begin(), t_calls.end(), [&](const std::string &c) {
        int x1, y1, x2, y2;
        return sscanf(c.c_str(), "DrawLine %d,%d %d,%d", &x1, &y1, &x2, &y2) == 4 && y1 == t_top && x1 == x2;
    }));
}

// A cascade item's submenu arrow: outside Motif a filled triangle 4 wide and 8 high, its tip 9 pixels in
// from the right edge; under Motif a triangle a quarter of the height in from the edge, its edges drawn
// once per border-width step, filled with the hilite colour only while armed.
TEST_F(ControlDrawingTest, CascadeArrowsFollowTheLook)
{
    ZVButton *t_cascade = static_cast<ZVButton *>(Find("Cascade"));
    ASSERT_NE(t_cascade, nullptr);
    {
        LookScope t_windows(kZVLookAndFeelWindows95);
        // 220,110,90,24: right edge 310, middle 122.
        std::vector<std::string> t_calls = Calls(t_cascade);
        EXPECT_TRUE(Has(t_calls, "FillPolygon 297,118 301,122 297,126")) << ::testing::PrintToString(t_calls);
    }
    LookScope t_motif(kZVLookAndFeelMotif);
    // Height 24: the tip 6 in from the right, the triangle 12 high.
    const std::string t_fill = "FillPolygon 292,116 304,122 292,128";
    std::vector<std::string> t_rest = Calls(t_cascade);
    std::vector<std::string> t_armed = CallsInState(t_cascade, kZVButtonStateArmed, true);
    EXPECT_FALSE(Has(t_rest, t_fill));
    EXPECT_TRUE(Has(t_armed, t_fill)) << ::testing::PrintToString(t_armed);
    EXPECT_TRUE(Has(t_rest, "DrawLines 292,128 304,122")) << ::testing::PrintToString(t_rest);
    EXPECT_TRUE(Has(t_rest, "DrawLines 304,122 292,116 292,128"));
    long t_steps = std::count_if(t_rest.begin(), t_rest.end(), [](const std::string &c) {
        int x1, y1, x2, y2, n = 0;
        return sscanf(c.c_str(), "DrawLines %d,%d %d,%d%n", &x1, &y1, &x2, &y2, &n) == 4 && c.size() == size_t(n) &&
               y2 == 122;
    });
    EXPECT_EQ(t_steps, long(std::max<uint32_t>(1, t_cascade->GetBorderWidth())));
}

// A pulldown without showBorder: Motif raises it while armed and draws no border at rest; other looks
// arm it by filling it in the hilite colour, without a bevel.
TEST_F(ControlDrawingTest, AnArmedPulldownFollowsTheLook)
{
    ZVButton *t_pulldown = static_cast<ZVButton *>(Find("Pulldown"));
    ASSERT_NE(t_pulldown, nullptr);
    auto Bevelled = [](const std::vector<std::string> &p_calls) {
        return IndexOf(p_calls, "FillPolygon 220,140 ") >= 0;
    };
    {
        LookScope t_motif(kZVLookAndFeelMotif);
        EXPECT_FALSE(Bevelled(Calls(t_pulldown)));
        EXPECT_TRUE(Bevelled(CallsInState(t_pulldown, kZVButtonStateArmed, true)));
    }
    LookScope t_windows(kZVLookAndFeelWindows95);
    std::vector<std::string> t_armed = CallsInState(t_pulldown, kZVButtonStateArmed, true);
    EXPECT_FALSE(Bevelled(t_armed));
    long t_fill = IndexOf(t_armed, "FillRect 220,140,90,20");
    ASSERT_GT(t_fill, 0) << ::testing::PrintToString(t_armed);
    ZVRecordingContext t_hilite;
    ZVObjectSetForeground(t_pulldown, &t_hilite, kZVObjectColorHilite, false);
    EXPECT_EQ(t_armed[size_t(t_fill - 1)], t_hilite.GetCalls().back());
}

// A pressed (hilited) bevelled standard button under Windows 95 keeps its plain back colour and sets its
// label a pixel right and down; under the Macintosh look it is a rounded face whose bevel is shaded below
// and lit above at rest, and shaded above while pressed.
TEST_F(ControlDrawingTest, PressedStandardButtonsFollowTheLook)
{
    ZVButton *t_button = static_cast<ZVButton *>(Find("Pressed"));
    ASSERT_NE(t_button, nullptr);
    auto Text = [](const std::vector<std::string> &p_calls, float &r_x, int &r_y) {
        long i = IndexOf(p_calls, "DrawText ");
        return i >= 0 && sscanf(p_calls[size_t(i)].c_str(), "DrawText %f,%d", &r_x, &r_y) == 2;
    };
    // What the fill is set to just before the body is filled.
    auto BodyFill = [](const std::vector<std::string> &p_calls) {
        long i = IndexOf(p_calls, "FillRect 220,165,90,20");
        return i > 0 ? p_calls[size_t(i - 1)] : std::string();
    };
    {
        LookScope t_windows(kZVLookAndFeelWindows95);
        std::vector<std::string> t_pressed = Calls(t_button);
        std::vector<std::string> t_rest = CallsInState(t_button, kZVButtonStateHilited, false);
        float x0, x1;
        int y0, y1;
        ASSERT_TRUE(Text(t_rest, x0, y0)) << ::testing::PrintToString(t_rest);
        ASSERT_TRUE(Text(t_pressed, x1, y1)) << ::testing::PrintToString(t_pressed);
        EXPECT_EQ(x1, x0 + 1);
        EXPECT_EQ(y1, y0 + 1);
        EXPECT_FALSE(BodyFill(t_rest).empty());
        EXPECT_EQ(BodyFill(t_pressed), BodyFill(t_rest));
    }
    LookScope t_mac(kZVLookAndFeelMacintosh);
    std::vector<std::string> t_rest = CallsInState(t_button, kZVButtonStateHilited, false);
    std::vector<std::string> t_pressed = Calls(t_button);
    for (const std::vector<std::string> *t_calls : {&t_rest, &t_pressed})
    {
        EXPECT_TRUE(Has(*t_calls, "FillRoundRect 220,165,90,20 8")) << ::testing::PrintToString(*t_calls);
        EXPECT_TRUE(Has(*t_calls, "DrawRoundRect 220,165,90,20 8 inside"));
        EXPECT_EQ(BodyFill(*t_calls), "");
    }
    const std::string t_shade = "DrawLines 224,183 305,183 308,180 308,169";
    const std::string t_light = "DrawLines 221,180 221,169 224,166 305,166";
    const std::string t_inner_shade = "DrawLines 225,182 304,182 307,179 307,170";
    const std::string t_inner_light = "DrawLines 222,179 222,170 225,167 304,167";
    EXPECT_TRUE(Has(t_rest, t_shade) && Has(t_rest, t_light) && Has(t_rest, t_inner_shade));
    EXPECT_FALSE(Has(t_rest, t_inner_light));
    EXPECT_TRUE(Has(t_pressed, t_light) && Has(t_pressed, t_inner_light));
    EXPECT_FALSE(Has(t_pressed, t_shade) || Has(t_pressed, t_inner_shade));
    // Disabled, the face keeps its box and loses its bevel.
    t_button->SetFlag(kZVObjectFlagDisabled, true);
    std::vector<std::string> t_disabled = Calls(t_button);
    t_button->SetFlag(kZVObjectFlagDisabled, false);
    EXPECT_TRUE(Has(t_disabled, "FillRoundRect 220,165,90,20 8"));
    EXPECT_FALSE(Has(t_disabled, t_light));
}

// A scale showing its value draws the position in its number format beside the thumb when the font's
// ascent fits in what the thumb leaves of the height: under Motif on a baseline an ascent below the top,
// elsewhere a descent above the bottom, centred on the thumb and kept inside the control.
TEST_F(ControlDrawingTest, AScaleShowsItsValueWhereItFits)
{
    ZVScrollbar *t_scale = static_cast<ZVScrollbar *>(Find("Scale"));
    ASSERT_NE(t_scale, nullptr);
    t_scale->SetFlag(kZVScrollbarFlagShowValue, true);
    ZVFont *t_font = ZVObjectGetFont(t_scale);
    ASSERT_NE(t_font, nullptr);
    int t_ascent = int(std::ceil(ZVFontGetAscent(t_font))), t_descent = int(std::ceil(ZVFontGetDescent(t_font)));
    ZVFontRelease(t_font);
    ZVRectangle t_rect = t_scale->GetRect();
    t_scale->SetRect({t_rect.x, t_rect.y, t_rect.width, 40});
    for (uint32_t t_look : {kZVLookAndFeelMotif, kZVLookAndFeelWindows95})
    {
        LookScope t_scope(t_look);
        SCOPED_TRACE(t_look);
        std::vector<std::string> t_calls = Calls(t_scale);
        ZVRectangle t_thumb = t_scale->GetThumbRect(t_scale->GetPosition());
        bool t_fits = t_ascent < 40 - int(t_thumb.height);
        long i = IndexOf(t_calls, "DrawText ");
        EXPECT_EQ(i >= 0, t_fits) << ::testing::PrintToString(t_calls);
        if (i < 0)
            continue;
        float x;
        int y;
        char t_text[16] = {0};
        ASSERT_EQ(sscanf(t_calls[size_t(i)].c_str(), "DrawText %f,%d \"%15[^\"]", &x, &y, t_text), 3);
        EXPECT_STREQ(t_text, "0");
        EXPECT_TRUE(t_fits);
        EXPECT_EQ(y, t_look == kZVLookAndFeelMotif ? 212 + t_ascent : 252 - t_descent);
        // The thumb is at the start: the text is kept inside the control's left edge.
        EXPECT_GE(x, 10.0f);
    }
    // A scale too short for its text beside the thumb draws none.
    t_scale->SetRect({t_rect.x, t_rect.y, t_rect.width, 28});
    LookScope t_windows(kZVLookAndFeelWindows95);
    std::vector<std::string> t_short = Calls(t_scale);
    t_scale->SetRect(t_rect);
    t_scale->SetFlag(kZVScrollbarFlagShowValue, false);
    EXPECT_EQ(IndexOf(t_short, "DrawText "), -1) << ::testing::PrintToString(t_short);
}

// The card draws the selection decorations over its controls; they are hidden while the handle-hiding
// flag is set, which a snapshot sets while it draws (and then puts back), so that a snapshot shows what
// the card holds.
TEST_F(ControlDrawingTest, TheCardDrawsSelectionsOverItsControlsButNotInSnapshots)
{
    ZVCard *t_card = m_cases->GetCurrentCard();
    ZVControl *t_button = Find("Focused");
    ASSERT_NE(t_button, nullptr);
    bool t_closed = !t_button->IsOpen();
    if (t_closed)
        t_button->Open();
    t_button->SetState(kZVObjectStateSelected, true);
    ZVRectangle t_card_rect = {0, 0, 320, 240};
    auto CardCalls = [&]() {
        ZVRecordingContext t_context;
        ZVCardDrawWhole(t_card, &t_context, t_card_rect);
        return t_context.GetCalls();
    };
    std::vector<std::string> t_calls = CardCalls();
    long t_handle = IndexOf(t_calls, "FillArc 216,6,8,8 0,360");
    ASSERT_GE(t_handle, 0) << ::testing::PrintToString(t_calls);
    // After every control: the last control's drawing ends before the first handle.
    EXPECT_GT(t_handle, long(t_calls.rend() - std::find_if(t_calls.rbegin(), t_calls.rend(), [](const std::string &c) {
                                 return c.rfind("DrawText", 0) == 0;
                             })) - 1);
    g_engine.hide_selection_handles = true;
    t_calls = CardCalls();
    g_engine.hide_selection_handles = false;
    EXPECT_EQ(IndexOf(t_calls, "FillArc 216,6,8,8 0,360"), -1);
    EXPECT_EQ(IndexOf(t_calls, "DrawRect 220,10,80,25"), -1);

    // A snapshot of the handle's corner is the same selected or not.
    ZVRectangle t_corner = {216, 6, 8, 8};
    ZVImageBitmap *t_selected = ZVCardRenderSnapshot(t_card, t_corner, 8, 8, false);
    EXPECT_FALSE(g_engine.hide_selection_handles);
    t_button->SetState(kZVObjectStateSelected, false);
    ZVImageBitmap *t_plain = ZVCardRenderSnapshot(t_card, t_corner, 8, 8, false);
    ASSERT_NE(t_selected, nullptr);
    ASSERT_NE(t_plain, nullptr);
    EXPECT_TRUE(std::equal(t_selected->pixels, t_selected->pixels + 64, t_plain->pixels));
    ZVImageBitmapDestroy(t_selected);
    ZVImageBitmapDestroy(t_plain);
    if (t_closed)
        t_button->Close();
}

// Under the Macintosh look the tab under a lasting press is drawn pressed (dark grey), a disabled one not,
// and no other look draws it so.
TEST_F(ControlDrawingTest, AMacintoshTabIsDrawnPressedWhileThePressLasts)
{
    ZVButton *t_tabs = static_cast<ZVButton *>(Find("Tabs"));
    ASSERT_NE(t_tabs, nullptr);
    bool t_closed = !t_tabs->IsOpen();
    if (t_closed)
        t_tabs->Open();
    // What the first tab (from 122,190) is filled with.
    auto FirstTabFill = [&](int32_t p_x) {
        t_tabs->MouseMove(p_x, 200);
        ZVRecordingContext t_context;
        bool t_was = t_tabs->GetState(kZVControlStatePressed);
        t_tabs->SetState(kZVControlStatePressed, true);
        t_tabs->Draw(&t_context, t_tabs->GetRect(), true, false);
        t_tabs->SetState(kZVControlStatePressed, t_was);
        const std::vector<std::string> &t_calls = t_context.GetCalls();
        long i = IndexOf(t_calls, "FillRect 122,190,");
        return i > 0 ? t_calls[size_t(i - 1)] : std::string("none");
    };
    {
        LookScope t_mac(kZVLookAndFeelMacintosh);
        EXPECT_EQ(FirstTabFill(125), "SetForeground 112,112,112");
        // The press over the disabled second tab leaves the first as it is.
        EXPECT_EQ(t_tabs->FindTab(122 + t_tabs->GetTabsWidth() / 2, 200), 2u);
        EXPECT_NE(FirstTabFill(122 + t_tabs->GetTabsWidth() / 2), "SetForeground 112,112,112");
    }
    LookScope t_windows(kZVLookAndFeelWindows95);
    EXPECT_NE(FirstTabFill(125), "SetForeground 112,112,112");
    if (t_closed)
        t_tabs->Close();
}

// The Macintosh scale: a 3-pixel groove (dark top edge, light bottom edge), a lavender pointer one shade
// darker while dragged, and ticks laid out for a thumb 27 pixels wide.
TEST_F(ControlDrawingTest, TheMacintoshScaleHasItsGrooveLavenderThumbAndTicks)
{
    ZVScrollbar *t_scale = static_cast<ZVScrollbar *>(Find("Scale"));
    ASSERT_NE(t_scale, nullptr);
    LookScope t_mac(kZVLookAndFeelMacintosh);
    std::vector<std::string> t_calls = Calls(t_scale);
    long t_groove = -1;
    for (size_t i = 0; i < t_calls.size() && t_groove < 0; i++)
    {
        int x, y, w, h;
        if (sscanf(t_calls[i].c_str(), "FillRect %d,%d,%d,%d", &x, &y, &w, &h) == 4 && h == 3)
            t_groove = long(i);
    }
    ASSERT_GE(t_groove, 0) << ::testing::PrintToString(t_calls);
    EXPECT_EQ(t_calls[size_t(t_groove) + 1], "SetForeground 112,112,112");
    EXPECT_EQ(t_calls[size_t(t_groove) + 3], "SetForeground 255,255,255");
    long t_pointer = IndexOf(t_calls, "FillPolygon ");
    ASSERT_GT(t_pointer, 0);
    EXPECT_EQ(t_calls[size_t(t_pointer) - 1], "SetForeground 204,204,255");
    std::vector<std::string> t_dragged = CallsInState(t_scale, kZVScrollbarStateDragging, true);
    t_pointer = IndexOf(t_dragged, "FillPolygon ");
    ASSERT_GT(t_pointer, 0);
    EXPECT_EQ(t_dragged[size_t(t_pointer) - 1], "SetForeground 153,153,255");
    // The first tick stands under the middle of a 27-pixel thumb at the start.
    ZVRectangle t_first = t_scale->GetThumbRect(t_scale->GetStartValue());
    std::string t_tick =
        "DrawLine " + std::to_string(t_first.x + 13) + "," + std::to_string(t_first.y + t_first.height + 2);
    EXPECT_GE(IndexOf(t_calls, t_tick), 0) << t_tick << " in " << ::testing::PrintToString(t_calls);
}

// A horizontal Macintosh progress bar: a one-pixel dark grey frame whatever its border width, a sunken
// bevel, and its filled length as nested rings from shade 5 at the edge to shade 1 in the middle, crossed
// by shade-3 stripes every 8 pixels; nothing of the ramp at the start; a frame lit in the top colour and
// drawn in the fore colour when disabled; a bar too low to have a middle still draws.
TEST_F(ControlDrawingTest, TheMacintoshProgressBarRampsItsShadesAndStripes)
{
    ZVControl *t_end = Find("At end");
    ZVControl *t_start = Find("At start");
    ASSERT_NE(t_end, nullptr);
    ASSERT_NE(t_start, nullptr);
    LookScope t_mac(kZVLookAndFeelMacintosh);
    // 10,130,200,20: the frame, then 11,131 inside it the bevel, and the fill from 12,132, 196 by 16.
    std::vector<std::string> t_calls = Calls(t_end);
    long t_frame = IndexOf(t_calls, "DrawRect 10,130,200,20 inside");
    ASSERT_GT(t_frame, 0) << ::testing::PrintToString(t_calls);
    EXPECT_EQ(t_calls[size_t(t_frame - 1)], "SetForeground 112,112,112");
    // Height 16: ring r has shade 5 - r * 5 / 7 while that is below 4, else shade 1.
    const struct
    {
        const char *shade, *ring;
    } t_rings[] = {{"0,0,85", "12,132,196,16"},    {"0,0,85", "13,133,194,14"},    {"51,51,153", "14,134,192,12"},
                   {"102,102,204", "15,135,190,10"}, {"102,102,204", "16,136,188,8"}, {"153,153,255", "17,137,186,6"},
                   {"204,204,255", "18,138,184,4"},  {"204,204,255", "19,139,182,2"}};
    for (const auto &t_ring : t_rings)
    {
        long i = IndexOf(t_calls, std::string("DrawRect ") + t_ring.ring + " inside");
        ASSERT_GT(i, 0) << t_ring.ring;
        EXPECT_EQ(t_calls[size_t(i - 1)], std::string("SetForeground ") + t_ring.shade) << t_ring.ring;
    }
    EXPECT_EQ(IndexOf(t_calls, "DrawRect 20,140,"), -1);
    long t_stripe = IndexOf(t_calls, "DrawLine 20,133 20,146");
    ASSERT_GT(t_stripe, 0);
    EXPECT_EQ(t_calls[size_t(t_stripe - 1)], "SetForeground 102,102,204");
    long t_stripes = std::count_if(t_calls.begin(), t_calls.end(), [](const std::string &c) {
        int x1, x2, n = 0;
        return sscanf(c.c_str(), "DrawLine %d,133 %d,146%n", &x1, &x2, &n) == 2 && size_t(n) == c.size() &&
               x1 == x2 && (x1 - 12) % 8 == 0;
    });
    EXPECT_EQ(t_stripes, 24);

    std::vector<std::string> t_at_start = Calls(t_start);
    EXPECT_EQ(IndexOf(t_at_start, "SetForeground 0,0,85"), -1) << ::testing::PrintToString(t_at_start);
    EXPECT_GE(IndexOf(t_at_start, "DrawRect 10,100,200,20 inside"), 0);

    // The colours are those of the disabled bar.
    t_end->SetFlag(kZVObjectFlagDisabled, true);
    std::vector<std::string> t_disabled = Calls(t_end);
    ZVRecordingContext t_top, t_fore;
    ZVObjectSetForeground(t_end, &t_top, kZVObjectColorTop, false);
    ZVObjectSetForeground(t_end, &t_fore, kZVObjectColorFore, false);
    t_end->SetFlag(kZVObjectFlagDisabled, false);
    EXPECT_EQ(IndexOf(t_disabled, "DrawRect 10,130,200,20 inside"), -1);
    long t_lit = IndexOf(t_disabled, "DrawLines 10,149 10,130 209,130");
    long t_shaded = IndexOf(t_disabled, "DrawLines 11,149 209,149 209,131");
    ASSERT_GT(t_lit, 0) << ::testing::PrintToString(t_disabled);
    ASSERT_GT(t_shaded, 0);
    EXPECT_EQ(t_disabled[size_t(t_lit - 1)], t_top.GetCalls().back());
    EXPECT_EQ(t_disabled[size_t(t_shaded - 1)], t_fore.GetCalls().back());

    // Seven high: a fill 3 pixels high, two rings, the darkest outside.
    ZVRectangle t_rect = t_end->GetRect();
    t_end->SetRect({t_rect.x, t_rect.y, t_rect.width, 7});
    std::vector<std::string> t_low = Calls(t_end);
    t_end->SetRect(t_rect);
    long t_outer = IndexOf(t_low, "DrawRect 12,132,196,3 inside");
    long t_inner = IndexOf(t_low, "DrawRect 13,133,194,1 inside");
    ASSERT_GT(t_outer, 0) << ::testing::PrintToString(t_low);
    ASSERT_GT(t_inner, 0);
    EXPECT_EQ(t_low[size_t(t_outer - 1)], "SetForeground 0,0,85");
    EXPECT_EQ(t_low[size_t(t_inner - 1)], "SetForeground 204,204,255");
}

// An item of a menu list shows the focus by its fill while no menu of it is open: an option menu outside
// Motif highlights its shown item in the hilite colour, its text in the menus' hilited-text colour, and
// has no dotted focus rectangle; a check box keeps its plain back colour though
// hilited with hiliteFill, unless it is an armed autoArm item without a border that has the focus.
TEST_F(ControlDrawingTest, AMenuListItemShowsTheFocusByItsFillWhileNoMenuIsOpen)
{
    ZVButton *t_option = static_cast<ZVButton *>(Find("Option"));
    ZVButton *t_check = static_cast<ZVButton *>(Find("Check"));
    ASSERT_NE(t_option, nullptr);
    ASSERT_NE(t_check, nullptr);
    // Opened here: opening starts a button's states afresh.
    bool t_closed = !t_option->IsOpen();
    if (t_closed)
    {
        t_option->Open();
        t_check->Open();
    }
    ZVRecordingContext t_hilite_context, t_back_context;
    ZVObjectSetForeground(t_option, &t_hilite_context, kZVObjectColorHilite, false);
    ZVObjectSetForeground(t_check, &t_back_context, kZVObjectColorBack, false);
    const std::string t_hilite = t_hilite_context.GetCalls().back(), t_back = t_back_context.GetCalls().back();
    ASSERT_NE(t_hilite, t_back);
    // What the colour is set to just before the fill, or "none" without the fill.
    auto FillColour = [](const std::vector<std::string> &p_calls, const std::string &p_fill) {
        long i = IndexOf(p_calls, p_fill);
        return i > 0 ? p_calls[size_t(i - 1)] : std::string("none");
    };
    // The colour last set before the item's text is drawn.
    auto TextColour = [](const std::vector<std::string> &p_calls) {
        long i = IndexOf(p_calls, "DrawText ");
        while (i > 0 && p_calls[size_t(--i)].rfind("SetForeground ", 0) != 0)
            ;
        return i >= 0 ? p_calls[size_t(i)] : std::string("none");
    };
    ZVRecordingContext t_text_context;
    ZVObjectSetForeground(t_option, &t_text_context, 14, false);
    const std::string t_hilited_text = t_text_context.GetCalls().back();
    // 220,36,90,22: Windows 95 sets the item 4 in and keeps the arrow box (as wide as the height) and the
    // border of 2 with a pixel more; the Macintosh label box is as wide as the button less its height,
    // and has an edge of its own all round.
    const struct
    {
        uint32_t look;
        const char *fill;
    } t_looks[] = {{kZVLookAndFeelWindows95, "FillRect 224,39,64,16"}, {kZVLookAndFeelMacintosh, "FillRect 222,38,64,18"}};
    for (const auto &t_case : t_looks)
    {
        SCOPED_TRACE(t_case.look);
        LookScope t_look(t_case.look);
        std::vector<std::string> t_focused = CallsInState(t_option, kZVControlStateFocused, true);
        EXPECT_EQ(FillColour(t_focused, t_case.fill), t_hilite) << ::testing::PrintToString(t_focused);
        EXPECT_EQ(TextColour(t_focused), t_hilited_text);
        // Nor does Windows 95 ring it with its dotted focus rectangle.
        EXPECT_EQ(IndexOf(t_focused, "SetDashes "), -1);
        std::vector<std::string> t_rest = Calls(t_option);
        EXPECT_EQ(FillColour(t_rest, t_case.fill), "none");
        EXPECT_NE(TextColour(t_rest), t_hilited_text);
        t_option->SetState(kZVButtonStateMenuOpen, true);
        EXPECT_EQ(FillColour(CallsInState(t_option, kZVControlStateFocused, true), t_case.fill), "none");
        t_option->SetState(kZVButtonStateMenuOpen, false);
    }
    {
        LookScope t_motif(kZVLookAndFeelMotif);
        std::vector<std::string> t_focused = CallsInState(t_option, kZVControlStateFocused, true);
        for (size_t i = 0; i + 1 < t_focused.size(); i++)
            EXPECT_FALSE(t_focused[i] == t_hilite && t_focused[i + 1].rfind("FillRect ", 0) == 0) << t_focused[i + 1];
    }

    LookScope t_windows(kZVLookAndFeelWindows95);
    const std::string t_body = "FillRect 10,10,100,20";
    bool t_opaque = t_check->GetFlag(kZVObjectFlagOpaque), t_fill = t_check->GetFlag(kZVButtonFlagHiliteFill);
    t_check->SetFlag(kZVObjectFlagOpaque, true);
    t_check->SetFlag(kZVButtonFlagHiliteFill, true);
    EXPECT_EQ(FillColour(CallsInState(t_check, kZVControlStateFocused, true), t_body), t_back);
    bool t_auto_arm = t_check->GetFlag(kZVButtonFlagAutoArm), t_border = t_check->GetFlag(kZVObjectFlagShowBorder);
    t_check->SetFlag(kZVButtonFlagAutoArm, true);
    t_check->SetFlag(kZVObjectFlagShowBorder, false);
    t_check->SetState(kZVButtonStateArmed, true);
    std::vector<std::string> t_armed = CallsInState(t_check, kZVControlStateFocused, true);
    EXPECT_EQ(FillColour(t_armed, t_body), t_hilite);
    EXPECT_EQ(FillColour(Calls(t_check), t_body), t_back);
    // The armed item's check is white; at rest it is black.
    auto CheckColour = [](const std::vector<std::string> &p_calls) {
        long i = long(p_calls.size()) - 1;
        while (i > 0 && p_calls[size_t(i)].rfind("FillPolygon ", 0) != 0)
            i--;
        return i > 0 ? p_calls[size_t(i - 1)] : std::string("none");
    };
    EXPECT_EQ(CheckColour(t_armed), "SetForeground 255,255,255") << ::testing::PrintToString(t_armed);
    t_check->SetState(kZVButtonStateArmed, false);
    EXPECT_EQ(CheckColour(Calls(t_check)), "SetForeground 0,0,0");
    t_check->SetState(kZVButtonStateArmed, false);
    t_check->SetFlag(kZVButtonFlagAutoArm, t_auto_arm);
    t_check->SetFlag(kZVObjectFlagShowBorder, t_border);
    t_check->SetFlag(kZVButtonFlagHiliteFill, t_fill);
    t_check->SetFlag(kZVObjectFlagOpaque, t_opaque);
    if (t_closed)
    {
        t_option->Close();
        t_check->Close();
    }
}

// Outside the Macintosh look a progress bar without a hilite colour of its own fills in blocks two thirds
// as long as it is thick, 2 pixels apart, the last cut at the filled length; with its own colour (the
// bar at its end) in one piece.
TEST_F(ControlDrawingTest, AProgressBarWithoutItsOwnHiliteColourFillsInBlocks)
{
    ZVScrollbar *t_bar = static_cast<ZVScrollbar *>(Find("At start"));
    ASSERT_NE(t_bar, nullptr);
    double t_was = t_bar->GetThumbPos();
    // Range 10 to 110: 49% of the 194 pixels inside is 95 (blocks of 9 in a thickness of 14).
    t_bar->SetThumbPos(59);
    for (uint32_t t_look : {kZVLookAndFeelMotif, kZVLookAndFeelWindows95})
    {
        SCOPED_TRACE(t_look);
        LookScope t_scope(t_look);
        std::vector<std::string> t_calls = Calls(t_bar), t_blocks;
        for (const std::string &t_call : t_calls)
        {
            int x, y, w, h;
            if (sscanf(t_call.c_str(), "FillRect %d,%d,%d,%d", &x, &y, &w, &h) == 4 && y == 103 && h == 14)
                t_blocks.push_back(t_call);
        }
        std::vector<std::string> t_expected;
        for (int x = 13; x < 13 + 95; x += 11)
            t_expected.push_back("FillRect " + std::to_string(x) + ",103," + std::to_string(std::min(9, 13 + 95 - x)) +
                                 ",14");
        EXPECT_EQ(t_blocks, t_expected) << ::testing::PrintToString(t_calls);
    }
    t_bar->SetThumbPos(t_was);
    EXPECT_TRUE(Has(Calls(Find("At end")), "FillRect 13,133,194,14"));
    // Only an active bar fills its track with the shadow colour.
    LookScope t_windows(kZVLookAndFeelWindows95);
    EXPECT_TRUE(Has(Calls(t_bar), "FillRect 12,102,196,16"));
    t_bar->SetFlag(kZVObjectFlagDisabled, true);
    std::vector<std::string> t_disabled = Calls(t_bar);
    t_bar->SetFlag(kZVObjectFlagDisabled, false);
    EXPECT_FALSE(Has(t_disabled, "FillRect 12,102,196,16")) << ::testing::PrintToString(t_disabled);
}

// A horizontal scale's track is framed under Motif (a lowered bevel of the border width) but not under
// Windows 95 or the Macintosh look.
TEST_F(ControlDrawingTest, OnlyMotifFramesAHorizontalScale)
{
    ZVControl *t_scale = Find("Scale");
    ASSERT_NE(t_scale, nullptr);
    // 10,212,100,28: the bevel's upper-left piece starts at the corner.
    const std::string t_frame = "FillPolygon 10,212 110,212 ";
    for (uint32_t t_look : {kZVLookAndFeelMotif, kZVLookAndFeelWindows95, kZVLookAndFeelMacintosh})
    {
        SCOPED_TRACE(t_look);
        LookScope t_scope(t_look);
        std::vector<std::string> t_calls = Calls(t_scale);
        EXPECT_EQ(IndexOf(t_calls, t_frame) >= 0, t_look == kZVLookAndFeelMotif) << ::testing::PrintToString(t_calls);
    }
}

// The Macintosh scrollbar: between its arrows a one-pixel separator at each end; its thumb filled with
// shade 2, grip lines across its middle in shade 1 each with a shade-4 line beside it (5 on a long thumb),
// black ends, every shade one darker while dragged; disabled, a light grey track and no thumb.
TEST_F(ControlDrawingTest, TheMacintoshScrollbarHasItsSeparatorsAndShadedThumb)
{
    ZVScrollbar *t_bar = static_cast<ZVScrollbar *>(Find("Arrows"));
    ASSERT_NE(t_bar, nullptr);
    LookScope t_mac(kZVLookAndFeelMacintosh);
    // 10,160,200,18 framed by one pixel: inside 11,161,198,16, arrows 16 square, separators at 27 and 192.
    std::vector<std::string> t_calls = Calls(t_bar);
    EXPECT_TRUE(Has(t_calls, "DrawLine 27,161 27,176")) << ::testing::PrintToString(t_calls);
    EXPECT_TRUE(Has(t_calls, "DrawLine 192,161 192,176"));
    ZVRectangle t_thumb = t_bar->GetThumbRect(t_bar->GetPosition());
    ASSERT_GE(t_thumb.width, 16);
    ASSERT_EQ(t_thumb.height, 16);
    const std::string t_body = "FillRect " + std::to_string(t_thumb.x) + ",161," + std::to_string(t_thumb.width) + ",16";
    long t_fill = IndexOf(t_calls, t_body);
    ASSERT_GT(t_fill, 0) << t_body;
    EXPECT_EQ(t_calls[size_t(t_fill - 1)], "SetForeground 153,153,255");
    // Five grips centred along the thumb, from a quarter of its thickness to a quarter before the far side.
    int t_first = t_thumb.x + (t_thumb.width - 10) / 2;
    for (int i = 0; i < 5; i++)
    {
        std::string t_grip = "DrawLine " + std::to_string(t_first + 2 * i) + ",165 " + std::to_string(t_first + 2 * i) +
                             ",172";
        std::string t_beside = "DrawLine " + std::to_string(t_first + 2 * i + 1) + ",165 " +
                               std::to_string(t_first + 2 * i + 1) + ",172";
        long g = IndexOf(t_calls, t_grip), s = IndexOf(t_calls, t_beside);
        ASSERT_GT(g, t_fill) << t_grip;
        ASSERT_GT(s, g) << t_beside;
        EXPECT_EQ(t_calls[size_t(g - 1)], "SetForeground 204,204,255");
        EXPECT_EQ(t_calls[size_t(s - 1)], "SetForeground 51,51,153");
    }
    const std::string t_end = "DrawLine " + std::to_string(t_thumb.x) + ",161 " + std::to_string(t_thumb.x) + ",176";
    // (The thumb at the start covers the first separator, drawn the same way before it.)
    long t_black = long(std::find(t_calls.begin() + t_fill, t_calls.end(), t_end) - t_calls.begin());
    ASSERT_LT(size_t(t_black), t_calls.size()) << t_end;
    EXPECT_EQ(t_calls[size_t(t_black - 1)], "SetForeground 0,0,0");

    std::vector<std::string> t_dragged = CallsInState(t_bar, kZVScrollbarStateDragging, true);
    t_fill = IndexOf(t_dragged, t_body);
    ASSERT_GT(t_fill, 0);
    EXPECT_EQ(t_dragged[size_t(t_fill - 1)], "SetForeground 102,102,204");

    t_bar->SetFlag(kZVObjectFlagDisabled, true);
    std::vector<std::string> t_disabled = Calls(t_bar);
    t_bar->SetFlag(kZVObjectFlagDisabled, false);
    long t_track = IndexOf(t_disabled, "FillRect 11,161,198,16");
    ASSERT_GT(t_track, 0) << ::testing::PrintToString(t_disabled);
    EXPECT_EQ(t_disabled[size_t(t_track - 1)], "SetForeground 232,232,232");
    EXPECT_EQ(IndexOf(t_disabled, t_body), -1);
}

// A press on an arrow of a scrollbar draws that arrow pressed (its bevel lowered) while the press lasts,
// and leaves the other arrow as it was.
TEST_F(ControlDrawingTest, APressedArrowIsDrawnPressedWhileThePressLasts)
{
    ZVScrollbar *t_bar = static_cast<ZVScrollbar *>(Find("Arrows"));
    ASSERT_NE(t_bar, nullptr);
    LookScope t_windows(kZVLookAndFeelWindows95);
    bool t_closed = !t_bar->IsOpen();
    if (t_closed)
        t_bar->Open();
    auto Drawn = [&]() {
        ZVRecordingContext t_context;
        t_bar->Draw(&t_context, t_bar->GetRect(), true, false);
        return t_context.GetCalls();
    };
    // The colour the bevel of the arrow box at x starts in (10,160,200,18 less the border of 2: boxes of
    // 14 at 12 and 194).
    auto BevelColour = [](const std::vector<std::string> &p_calls, int p_x) {
        long i = IndexOf(p_calls, "FillPolygon " + std::to_string(p_x) + ",162 ");
        return i > 0 ? p_calls[size_t(i - 1)] : std::string("none");
    };
    std::vector<std::string> t_rest = Drawn();
    double t_position = t_bar->GetThumbPos();
    t_bar->MouseMove(200, 169);
    ASSERT_TRUE(t_bar->MouseDown(1));
    std::vector<std::string> t_pressed = Drawn();
    t_bar->MouseUp(1);
    std::vector<std::string> t_after = Drawn();
    t_bar->SetThumbPos(t_position);
    if (t_closed)
        t_bar->Close();
    ASSERT_NE(BevelColour(t_rest, 194), "none") << ::testing::PrintToString(t_rest);
    EXPECT_NE(BevelColour(t_pressed, 194), BevelColour(t_rest, 194)) << ::testing::PrintToString(t_pressed);
    EXPECT_EQ(BevelColour(t_pressed, 12), BevelColour(t_rest, 12));
    EXPECT_EQ(BevelColour(t_after, 194), BevelColour(t_rest, 194));
}

// Outside the Macintosh look each arrow box of a plain scrollbar is closed towards the track by a line
// across the bar in its border colour, drawn after the arrows and before the thumb; a sprite leaves the
// lines out, and the Macintosh look has its own separators instead.
TEST_F(ControlDrawingTest, ALineInTheBorderColourClosesEachArrow)
{
    ZVScrollbar *t_bar = static_cast<ZVScrollbar *>(Find("Arrows"));
    ASSERT_NE(t_bar, nullptr);
    ZVColor t_border = {0x1234, 0x5678, 0x9ABC};
    ASSERT_TRUE(ZVObjectSetOwnColor(t_bar, kZVObjectColorBorder, t_border, nullptr));
    const std::string t_colour = "SetForeground 18,86,154";
    // 10,160,200,18 inside a border of 2: 12,162,196,14; arrow boxes 14 square at 12 and 194.
    const std::string t_first = "DrawLine 26,162 26,175", t_second = "DrawLine 193,162 193,175";
    for (uint32_t t_look : {kPlainLook, kZVLookAndFeelMotif, kZVLookAndFeelWindows95})
    {
        SCOPED_TRACE(t_look);
        LookScope t_scope(t_look);
        std::vector<std::string> t_calls = Calls(t_bar);
        long t_at = IndexOf(t_calls, t_first);
        ASSERT_GT(t_at, 0) << ::testing::PrintToString(t_calls);
        EXPECT_EQ(t_calls[size_t(t_at - 1)], t_colour);
        EXPECT_EQ(t_calls[size_t(t_at + 1)], t_second);
        // After both arrows' triangles, before the thumb.
        long t_arrow = IndexOf(t_calls, "FillPolygon 19");
        EXPECT_GT(t_at, t_arrow);
        ZVRectangle t_thumb = t_bar->GetThumbRect(t_bar->GetPosition());
        long t_thumb_at = IndexOf(t_calls, "FillRect " + std::to_string(t_thumb.x) + "," + std::to_string(t_thumb.y));
        ASSERT_GT(t_thumb_at, 0);
        EXPECT_GT(t_thumb_at, t_at);

        bool t_closed = !t_bar->IsOpen();
        if (t_closed)
            t_bar->Open();
        ZVRecordingContext t_sprite;
        t_bar->Draw(&t_sprite, t_bar->GetRect(), true, true);
        if (t_closed)
            t_bar->Close();
        EXPECT_EQ(IndexOf(t_sprite.GetCalls(), t_first), -1);
        EXPECT_EQ(IndexOf(t_sprite.GetCalls(), t_second), -1);
    }
    // Under the Macintosh look (inside 11,161,198,16, arrows 16 square) the lines beside the arrows are
    // its black track separators, never in the border colour.
    LookScope t_mac(kZVLookAndFeelMacintosh);
    std::vector<std::string> t_calls = Calls(t_bar);
    for (size_t i = 0; i + 1 < t_calls.size(); i++)
        if (t_calls[i] == t_colour)
            EXPECT_TRUE(t_calls[i + 1] != "DrawLine 27,161 27,176" && t_calls[i + 1] != "DrawLine 192,161 192,176")
                << ::testing::PrintToString(t_calls);
    ZVObjectRemoveOwnColor(t_bar, kZVObjectColorBorder);
}

// A combo box draws its frame and then its entry field in place of a label: the field fills its
// rectangle (the button's inside less the arrow, a square of the button's height) after the frame's
// arrow, and draws the text once. The entry centres its line: a button 18 pixels taller puts the
// baseline 9 pixels lower. The button's margins, text size and disabling reach the entry's text.
TEST_F(ControlDrawingTest, AComboBoxDrawsItsEntryFieldCentred)
{
    ZVButton *t_combo = static_cast<ZVButton *>(Find("Combo"));
    ASSERT_NE(t_combo, nullptr);
    bool t_closed = !t_combo->IsOpen();
    if (t_closed)
        t_combo->Open();
    ASSERT_NE(t_combo->GetComboEntry(), nullptr);
    LookScope t_windows(kZVLookAndFeelWindows95);
    auto Baseline = [&](const std::vector<std::string> &p_calls) {
        int t_count = 0, x = 0, y = -1;
        for (const std::string &t_call : p_calls)
            if (t_call.find("\"Entry\"") != std::string::npos)
            {
                t_count++;
                EXPECT_EQ(sscanf(t_call.c_str(), "%*s %d,%d", &x, &y), 2) << t_call;
            }
        EXPECT_EQ(t_count, 1) << ::testing::PrintToString(p_calls);
        return y;
    };
    // 115,40,95,22 less its border of 2 and the arrow of 22: 117,42,69,18.
    std::vector<std::string> t_calls = Calls(t_combo);
    long t_arrow = IndexOf(t_calls, "FillPolygon");
    long t_entry = IndexOf(t_calls, "FillRect 117,42,69,18");
    ASSERT_GT(t_arrow, 0) << ::testing::PrintToString(t_calls);
    EXPECT_GT(t_entry, t_arrow) << ::testing::PrintToString(t_calls);
    int t_low = Baseline(t_calls);

    // Margins set on the button move the entry's text: a left margin of 20 starts it at 117 + 20 - 2.
    {
        ZVExecContext t_margins_context(nullptr, nullptr, nullptr);
        t_combo->SetMargins(t_margins_context, ZVControlMargins{0, {20, 0, 0, 0}});
        std::vector<std::string> t_moved = Calls(t_combo);
        long t_at = IndexOf(t_moved, "DrawText");
        ASSERT_GE(t_at, 0);
        int x = 0, y = 0;
        ASSERT_EQ(sscanf(t_moved[size_t(t_at)].c_str(), "%*s %d,%d", &x, &y), 2);
        EXPECT_EQ(x, 135) << t_moved[size_t(t_at)];
        t_combo->SetMargins(t_margins_context, ZVControlMargins{1, {4, 6, 4, 4}});
    }
    ZVRectangle t_rect = t_combo->GetRect();
    t_combo->SetRect({t_rect.x, t_rect.y, t_rect.width, uint16_t(t_rect.height + 18)});
    int t_high = Baseline(Calls(t_combo));
    t_combo->SetRect(t_rect);
    EXPECT_EQ(t_high - t_low, 9);

    // The button's text size reaches the entry's text.
    std::vector<std::string> t_before = Calls(t_combo);
    long t_text = IndexOf(t_before, "DrawText");
    ASSERT_GE(t_text, 0);
    EXPECT_EQ(t_before[size_t(t_text)].find(" size 20"), std::string::npos);
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    const uint32_t t_size = 20;
    ZVObjectSetTextSize(t_combo, t_context, &t_size);
    std::vector<std::string> t_after = Calls(t_combo);
    // A disabled combo box draws its entry's text in another colour (the entry's colours are the button's).
    auto TextColour = [&](const std::vector<std::string> &p_calls) {
        long i = IndexOf(p_calls, "DrawText");
        while (i > 0 && p_calls[size_t(i)].rfind("SetForeground", 0) != 0)
            i--;
        return i >= 0 ? p_calls[size_t(i)] : std::string("none");
    };
    std::string t_enabled = TextColour(Calls(t_combo));
    t_combo->SetFlag(kZVObjectFlagDisabled, true);
    std::string t_disabled = TextColour(Calls(t_combo));
    t_combo->SetFlag(kZVObjectFlagDisabled, false);
    EXPECT_NE(t_enabled, "none");
    EXPECT_NE(t_disabled, t_enabled);
    EXPECT_EQ(TextColour(Calls(t_combo)), t_enabled);
    if (t_closed)
        t_combo->Close();
    t_text = IndexOf(t_after, "DrawText");
    ASSERT_GE(t_text, 0);
    EXPECT_NE(t_after[size_t(t_text)].find(" size 20"), std::string::npos) << t_after[size_t(t_text)];
}
