// Test links: the whole engine
// Controls drawn into a recording context: the exact calls of the cases that pictures alone would not pin
// down (check box marks, arrow boxes, a progress bar at its start and end, the baselines of a two-line
// label, the focus border), and no control drawing outside its own rectangle (grown by the focus border).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/controls/color_palette.h"
#include "engine/controls/control.h"
#include "engine/controls/control_drawing.h"
#include "engine/controls/eps.h"
#include "engine/controls/control_layer_effects.h"
#include "engine/controls/scrollbar_drawing.h"
#include "engine/media/image_bitmap.h"
#include "engine/objects/engine_globals.h"
#include "engine/stacks/card_drawing.h"
#include "foundation/data.h"
#include "engine/drawing/recording_context.h"
#include "engine/objects/control_reference.h"
#include "engine/objects/object_appearance.h"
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

    static bool Has(const std::vector<std::string> &p_calls, const std::string &p_call)
    {
        return std::find(p_calls.begin(), p_calls.end(), p_call) != p_calls.end();
    }

    ZVStack *m_cases = nullptr;
};

} // namespace

TEST_F(ControlDrawingTest, AHilitedCheckBoxCrossesItsBox)
{
    ZVControl *t_check = Find("Check");
    ASSERT_NE(t_check, nullptr);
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
    int t_ascent = int(ZVFontGetAscent(t_font));
    int t_line = t_ascent + int(ZVFontGetDescent(t_font));
    ZVFontRelease(t_font);
    EXPECT_EQ(y2 - y1, t_line);
    // The block of two lines is centred in the label area: the button (y 40, height 50) less 4 on every side.
    EXPECT_EQ(y1, 44 + (42 - 2 * t_line) / 2 + t_ascent);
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
    EXPECT_EQ(t_drawn, 7u);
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
    g_engine.look_and_feel = t_look;
    EXPECT_TRUE(Has(Calls(t_check), "DrawLine 14,16 21,23"));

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
