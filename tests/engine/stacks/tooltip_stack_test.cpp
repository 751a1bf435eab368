// The tooltip: when it opens for the control under the pointer, what it shows, how big it is and when it
// closes. The pointer moves through the dispatcher's entry points and time passes only as the test moves
// the engine clock on, delivering the screen's delayed messages as they fall due, so nothing depends on
// how fast the test runs. The delay is 2 seconds so that "not yet" checks at half of it have a second to
// spare.
// Fixed fonts: at size 12 a character is 6 wide and a line 9 + 3 high.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/objects/engine_globals.h"
#include "engine/runtime/screen.h"
#include "engine/stacks/stack_lookup.h"
#include "engine/stacks/tooltip_stack.h"

#include "engine/media/image_bitmap.h"
#include "engine/text/font_provider.h"
#include "foundation/string.h"
#include "tests/engine/commands/script_fixture.h"
#include "tests/support/fixed_font_provider.h"
#include "tests/support/stepped_clock.h"

namespace
{

constexpr uint32_t kDelay = 2000;

class Tooltip : public ScriptTest
{
  protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        m_file = std::filesystem::temp_directory_path() / ("tooltip_" + std::to_string(getpid()) + ".sov");
        std::ofstream(m_file) << "script \"Tips\"\n"
                                 "on test\n"
                                 "  go to stack \"Tips\"\n"
                                 "  set the rect of this stack to 100, 50, 400, 350\n"
                                 "  set the tooltipDelay to 2000\n"
                                 "  create button \"b\"\n"
                                 "  set the rect of button \"b\" to 10, 10, 110, 40\n"
                                 "  set the toolTip of button \"b\" to \"Save\" & lf & \"the file\" & lf & \"now\"\n"
                                 "  create button \"quiet\"\n"
                                 "  set the rect of button \"quiet\" to 10, 100, 110, 130\n"
                                 "end test\n"
                                 "on retip\n"
                                 "  set the toolTip of button \"b\" to \"Saved already\"\n"
                                 "end retip\n"
                                 "on untip\n"
                                 "  set the toolTip of button \"b\" to empty\n"
                                 "end untip\n";
        ASSERT_NE(RunStackFile(m_file.string(), m_target), kZVExecStatusError);
        ASSERT_NE(m_target, nullptr);
        m_tip = ZVTooltipStackCreate();
        ASSERT_NE(m_tip, nullptr);
        g_engine.tooltip_stack.Set(m_tip);
    }
    void TearDown() override
    {
        g_engine.tooltip_stack.Release();
        ZVEngineGetMouseState() = ZVEngineMouseState{};
        std::filesystem::remove(m_file);
        ScriptTest::TearDown();
    }

    void Move(int32_t p_x, int32_t p_y) { g_dispatcher->OnMouseMove(m_target, p_x, p_y); }
    void Pass(uint32_t p_ms) { m_clock.Pass(p_ms); }
    std::string Tip() const
    {
        char *t_text = nullptr;
        EXPECT_TRUE(ZVStringConvertToCString(m_tip->GetTip(), t_text));
        std::string t_result = t_text != nullptr ? t_text : "";
        free(t_text);
        return t_result;
    }
    void Send(const char *p_message) { ZVObjectMessage(m_target, ZVNAME(p_message), nullptr, true, true, false); }

    ZVSeamScope<ZVFontProvider> m_fixed{g_zv_font_provider, fixed_fonts::kProvider};
    SteppedClock m_clock;
    std::filesystem::path m_file;
    ZVStack *m_target = nullptr;
    ZVTooltipStack *m_tip = nullptr;
};

TEST_F(Tooltip, OpensAfterTheDelayBelowThePointerSizedToItsLines)
{
    Move(20, 20);
    EXPECT_EQ(Tip(), "Save\nthe file\nnow");
    Pass(kDelay / 2);
    EXPECT_FALSE(m_tip->IsTipOpen()) << "open before the delay";
    Pass(kDelay + 100);
    ASSERT_TRUE(m_tip->IsTipOpen());
    const ZVRectangle &t_rect = m_tip->GetRect();
    // Widest line "the file": 8 × 6 + 8; three lines of 12 + 3.
    EXPECT_EQ(t_rect.width, 56);
    EXPECT_EQ(t_rect.height, 45);
    // Under the 16-pixel anchor at the pointer, in screen coordinates.
    EXPECT_EQ(t_rect.x, 100 + 20);
    EXPECT_EQ(t_rect.y, 50 + 20 + 16);
    EXPECT_EQ(m_tip->GetMode(), uint32_t(kZVWindowModeMenuLike));
    // The tooltip's window is no stack a script lists.
    Run("  put the openStacks into gR");
    EXPECT_EQ(Global("gR"), "Tips");
}

// What its window shows: the tooltip colour, a 1-pixel border, and each line's text 15 pixels below the
// last; nothing while closed.
TEST_F(Tooltip, ItsWindowShowsTheLinesOnTheTooltipColour)
{
    Move(20, 20);
    ZVRectangle t_all = {0, 0, 56, 45};
    EXPECT_EQ(m_tip->RenderTip(t_all), nullptr);
    Pass(kDelay + 100);
    ASSERT_TRUE(m_tip->IsTipOpen());
    ZVImageBitmap *t_bitmap = m_tip->RenderTip(t_all);
    ASSERT_NE(t_bitmap, nullptr);
    auto t_pixel = [&](uint32_t x, uint32_t y) { return t_bitmap->Row(y)[x] & 0xFFFFFF; };
    EXPECT_EQ(t_pixel(54, 22), 0xFFFFCFu);
    EXPECT_NE(t_pixel(0, 22), 0xFFFFCFu);
    EXPECT_NE(t_pixel(55, 44), 0xFFFFCFu);
    // Dark text in each line's band (baselines at 12, 27 and 42), none in the gaps right of the lines.
    auto t_dark = [&](uint32_t p_top, uint32_t p_bottom, uint32_t p_right) {
        uint32_t t_count = 0;
        for (uint32_t y = p_top; y < p_bottom; y++)
            for (uint32_t x = 2; x < p_right; x++)
                t_count += (t_pixel(x, y) & 0xFF) < 100 ? 1 : 0;
        return t_count;
    };
    EXPECT_GT(t_dark(2, 13, 40), 0u) << "Save";
    EXPECT_GT(t_dark(17, 28, 52), 0u) << "the file";
    EXPECT_GT(t_dark(32, 43, 30), 0u) << "now";
    EXPECT_EQ(t_dark(2, 13, 54) - t_dark(2, 13, 30), 0u) << "past \"Save\"";
    ZVImageBitmapDestroy(t_bitmap);
}

TEST_F(Tooltip, DisplayTimeClosesItAndTheSameControlDoesNotReopen)
{
    Move(20, 20);
    Pass(kDelay + 100);
    ASSERT_TRUE(m_tip->IsTipOpen());
    // A move while open starts the display time.
    Move(21, 20);
    Pass(g_engine.tooltip_duration / 2);
    EXPECT_TRUE(m_tip->IsTipOpen());
    Pass(g_engine.tooltip_duration + 100);
    EXPECT_FALSE(m_tip->IsTipOpen());
    Move(22, 20);
    Pass(kDelay + 100);
    EXPECT_FALSE(m_tip->IsTipOpen()) << "reopened over the same control";
    // Another control's tip, and back: the tip is new again and shows.
    Move(20, 110);
    EXPECT_EQ(Tip(), "") << "a control without a tip clears it";
    Move(20, 20);
    Pass(kDelay + 100);
    EXPECT_TRUE(m_tip->IsTipOpen());
}

TEST_F(Tooltip, NeverOpensWhenTheDelayIsZeroOrThePointerLeavesFirst)
{
    g_engine.tooltip_delay = 0;
    Move(20, 20);
    Pass(10000);
    EXPECT_FALSE(m_tip->IsTipOpen()) << "delay 0";

    g_engine.tooltip_delay = kDelay;
    Move(20, 110);
    Move(20, 20);
    Move(200, 200); // the card, under no control
    EXPECT_EQ(Tip(), "");
    Pass(kDelay + 100);
    EXPECT_FALSE(m_tip->IsTipOpen()) << "left the control";

    Move(20, 20);
    Move(-5, 20); // off the card
    Pass(kDelay + 100);
    EXPECT_FALSE(m_tip->IsTipOpen()) << "left the card";
}

TEST_F(Tooltip, PressesAndKeysHideItButKeepTheText)
{
    Move(20, 20);
    Pass(kDelay + 100);
    ASSERT_TRUE(m_tip->IsTipOpen());
    ZVAutoRelease<ZVStringRef> t_key;
    ASSERT_TRUE(ZVStringCreateWithCString("a", t_key.Out()));
    g_dispatcher->OnKeyDown(m_target, t_key.Get(), 'a');
    EXPECT_FALSE(m_tip->IsTipOpen()) << "key";
    EXPECT_EQ(Tip(), "Save\nthe file\nnow");

    // Armed but not yet shown: a press cancels the timer, a later move arms it again.
    Move(20, 110);
    Move(20, 20);
    ZVEngineGetMouseState().buttons_down |= 1;
    g_dispatcher->OnMouseDown(m_target, 1);
    Pass(kDelay + 100);
    EXPECT_FALSE(m_tip->IsTipOpen()) << "press";
    ZVEngineGetMouseState().buttons_down &= ~1u;
    g_dispatcher->OnMouseUp(m_target, 1);
    EXPECT_EQ(Tip(), "Save\nthe file\nnow");
    Move(21, 20);
    Pass(kDelay + 100);
    EXPECT_TRUE(m_tip->IsTipOpen()) << "moving after the press";
}

TEST_F(Tooltip, ANewTipUnderThePointerShowsAtOnceAndAnEmptyOneCloses)
{
    Move(20, 20);
    Pass(kDelay + 100);
    ASSERT_TRUE(m_tip->IsTipOpen());
    Send("retip");
    EXPECT_TRUE(m_tip->IsTipOpen());
    EXPECT_EQ(Tip(), "Saved already");
    EXPECT_EQ(m_tip->GetRect().width, 13 * 6 + 8);
    EXPECT_EQ(m_tip->GetRect().height, 15);
    Send("untip");
    EXPECT_FALSE(m_tip->IsTipOpen());
    EXPECT_EQ(Tip(), "");
}

} // namespace
