// Test links: the whole engine
// The magnifier's view of an image: the "Magnify" stack takes the view's size, the magnifier control
// draws the card under the region with each pixel repeated 8 times across and down, its mouse paints the
// image pixel under the pointer, and the frame around the region drags it over the image.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/controls/control_kinds.h"
#include "engine/controls/magnifier.h"
#include "engine/drawing/graphics_context.h"
#include "engine/media/image.h"
#include "engine/media/image_magnifier.h"
#include "engine/runtime/pending_message_list.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "foundation/name.h"
#include "graphics/context.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

class ImageMagnifierTest : public ScriptTest
{
  protected:
    // Stacks and the objects inside a stack have separate lookups, so the type picks the route:
    // kZVChunkTypeStack searches by stack name starting from p_stack, and other types search
    // within p_stack, which must then itself be a stack. The result is passed on unchecked, so the
    // tests cast it and assert that it is not null before use.
    ZVObject *Find(ZVObject *p_stack, uint32_t p_type, const char *p_name)
    {
        ZVAutoRelease<ZVNameRef> t_name;
        EXPECT_TRUE(ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(p_name), uint32_t(strlen(p_name)),
                                                t_name.Out()));
        return p_type == kZVChunkTypeStack ? ZVStackFindStackByName(p_stack, t_name.Get())
                                           : ZVStackFindObjectByName(ZVStackFromObject(p_stack), p_type, t_name.Get());
    }
};

// A screen with a picture of itself: every pixel has one colour, and the last place asked is kept.
class PickingScreen : public ZVScreen
{
  public:
    // Stands in for reading the real display. It records the window and the position asked for,
    // then reports success with a fixed colour. The three channels differ, so a test that finds
    // 0x2222 in green knows the channels were not swapped.
    bool SnapshotPixel(ZVObject *p_window, int32_t p_x, int32_t p_y, ZVColor &r_color) override
    {
        window = p_window;
        asked = ZVPoint{int16_t(p_x), int16_t(p_y)};
        r_color = ZVColor{0x1111, 0x2222, 0x3333};
        return true;
    }
    ZVObject *window = nullptr;
    // The start value lies outside any window position the tests expect, so a pick that never
    // happened cannot pass for one.
    ZVPoint asked{-1, -1};
};

// Scans the message queue of the current g_engine.screen, matching the object by identity and the
// name without regard to case. The answer depends on which screen is installed, so call it while
// the fixture's own screen is in place.
bool HasPending(ZVObject *p_object, ZVNameRef p_name)
{
    for (uint32_t i = 0; i < g_engine.screen->CountPendingMessages(); i++)
    {
        const ZVPendingMessage &t_entry = g_engine.screen->GetPendingMessage(i);
        if (t_entry.object.Get() == p_object && ZVNameIsEqualToCaseless(t_entry.name, p_name))
            return true;
    }
    return false;
}

// Copies the image at its own rect size, so that p_x and p_y are image pixels with no scaling
// between. The copy belongs to this function, hence the pixel is read before the bitmap is
// destroyed. A failed copy gives 0xDEADBEEF, which matches no colour expected here. The
// coordinates are not checked against the size.
uint32_t PixelOf(ZVImage *p_image, uint32_t p_x, uint32_t p_y)
{
    ZVImageBitmap *t_bitmap = nullptr;
    if (!p_image->CopyBitmapAtSize(p_image->GetRect().width, p_image->GetRect().height, t_bitmap))
        return 0xDEADBEEF;
    uint32_t t_pixel = t_bitmap->Row(p_y)[p_x];
    ZVImageBitmapDestroy(t_bitmap);
    return t_pixel;
}

} // namespace

TEST_F(ImageMagnifierTest, TheViewEnlargesTheRegionAndItsMousePaintsTheImage)
{
    // A 20 × 10 image: red left half, blue right half.
    std::filesystem::path t_file =
        std::filesystem::temp_directory_path() / ("magnifier_test_" + std::to_string(getpid()) + ".sov");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before RunStackFile reads it. The script builds four bytes per pixel, the first left at 0
    // and then red, green and blue: x = 9 appends 0, 255, 0, 0 (red) and x = 10 appends 0, 0, 0,
    // 255 (blue).
    std::ofstream(t_file) << "script \"Painted\"\n"
                             "on test\n"
                             "  go to stack \"Painted\"\n"
                             "  set the grid to false\n"
                             "  create image \"P\"\n"
                             "  set the rect of image \"P\" to 10,10,30,20\n"
                             "  repeat with y = 0 to 9\n"
                             "    repeat with x = 0 to 19\n"
                             "      if x < 10 then put numToByte(0) & numToByte(255) & numToByte(0) & numToByte(0) after tData\n"
                             "      else put numToByte(0) & numToByte(0) & numToByte(0) & numToByte(255) after tData\n"
                             "    end repeat\n"
                             "  end repeat\n"
                             "  set the imageData of image \"P\" to tData\n"
                             "  create image \"Big\"\n"
                             "  set the rect of image \"Big\" to 100,100,200,200\n"
                             "  create stack \"Magnify\"\n"
                             "  go to stack \"Painted\"\n"
                             "end test\n";
    ZVStack *t_stack = nullptr;
    ASSERT_NE(RunStackFile(t_file.string(), t_stack), kZVExecStatusError);
    // The stack is loaded by now, so the file goes before the later assertions, any of which could
    // leave the test early.
    std::filesystem::remove(t_file);
    ASSERT_NE(t_stack, nullptr);
    ZVImage *t_image = ZVImageCast(Find(t_stack, kZVChunkTypeImage, "P"));
    ZVStack *t_magnify = ZVStackFromObject(Find(t_stack, kZVChunkTypeStack, "Magnify"));
    ASSERT_NE(t_image, nullptr);
    ASSERT_NE(t_magnify, nullptr);
    ZVControl *t_magnifier = ZVMagnifierCreate();
    t_magnifier->SetOwner(t_magnify->GetCurrentCard());
    // 160 × 80 is the 20 × 10 image at 8 times its size, so the whole image fits in the view and
    // the region below starts at 0,0.
    t_magnifier->SetRect(ZVRectangle{0, 0, 160, 80});
    t_magnifier->Attach(0, false);

    ASSERT_EQ(Run("set the magnify of image \"P\" of stack \"Painted\" to true"), kZVExecStatusNormal);
    EXPECT_EQ(ZVMagnifierGetMagnifiedImage(), t_image);
    EXPECT_EQ(t_magnify->GetRect().width, 160);
    EXPECT_EQ(t_magnify->GetRect().height, 80);
    EXPECT_EQ(t_magnify->GetMaxWidth(), 160);
    ZVRectangle t_region = ZVImageGetMagnifiedRegion();
    EXPECT_EQ((std::vector<int>{t_region.x, t_region.y, t_region.width, t_region.height}),
              (std::vector<int>{0, 0, 20, 10}));

    // The magnifier draws 8 × 8 blocks: columns 0-79 red, 80-159 blue.
    ZVGContextRef t_gcontext = nullptr;
    ASSERT_TRUE(ZVGContextCreate(160, 80, true, t_gcontext));
    {
        // The inner scope ends the wrapper's life before the pixels are read and before the
        // context it draws into is released.
        ZVGraphicsContext t_context(t_gcontext);
        t_magnifier->Draw(&t_context, ZVRectangle{0, 0, 160, 80}, false, false);
    }
    const uint32_t *t_pixels = static_cast<const uint32_t *>(ZVGContextGetPixelData(t_gcontext));
    // The stride is in bytes and the pixels are 32-bit words, so a quarter of it steps down one
    // row in t_pixels.
    uint32_t t_stride = ZVGContextGetStride(t_gcontext) / 4;
    EXPECT_EQ(t_pixels[0], 0xFFFF0000u);
    // Columns 79 and 80 sit on either side of the colour change: 79 / 8 is image column 9, the
    // last red one, and 80 / 8 is column 10, the first blue one.
    EXPECT_EQ(t_pixels[79 + 79 * t_stride], 0xFFFF0000u);
    EXPECT_EQ(t_pixels[80 + 40 * t_stride], 0xFF0000FFu);
    EXPECT_EQ(t_pixels[159 + 79 * t_stride], 0xFF0000FFu);
    ZVGContextRelease(t_gcontext);

    // A pencil click in the magnifier at (43, 17) is image pixel (5, 2).
    ASSERT_EQ(Run("choose pencil tool"), kZVExecStatusNormal);
    // MouseDown takes a button and no position, so the move has to come first to place the
    // pointer. 43 / 8 gives column 5 and 17 / 8 gives row 2.
    EXPECT_TRUE(t_magnifier->MouseMove(43, 17));
    EXPECT_TRUE(t_magnifier->MouseDown(1));
    EXPECT_TRUE(t_magnifier->MouseUp(1));
    EXPECT_EQ(PixelOf(t_image, 5, 2), 0xFF000000u);
    // The neighbours to the right and below stay red, which shows that the click painted one image
    // pixel and not a block of the enlarged size.
    EXPECT_EQ(PixelOf(t_image, 6, 2), 0xFFFF0000u);
    EXPECT_EQ(PixelOf(t_image, 5, 3), 0xFFFF0000u);
    ASSERT_EQ(Run("choose browse tool"), kZVExecStatusNormal);

    // A 100 × 100 image opens a 256 × 256 view of 32 × 32 pixels about its middle.
    ASSERT_EQ(Run("set the magnify of image \"Big\" of stack \"Painted\" to true"), kZVExecStatusNormal);
    // One image is magnified at a time: turning it on for "Big" has cleared the state of "P".
    EXPECT_FALSE(t_image->GetState(kZVImageStateMagnify));
    EXPECT_EQ(t_magnify->GetRect().width, 256);
    EXPECT_EQ(t_magnify->GetRect().height, 256);
    // 256 / 8 is 32 pixels a side, and (100 - 32) / 2 puts the region at 34.
    t_region = ZVImageGetMagnifiedRegion();
    EXPECT_EQ((std::vector<int>{t_region.x, t_region.y, t_region.width, t_region.height}),
              (std::vector<int>{34, 34, 32, 32}));
    // A press in the frame around the region drags it; at the image's edge it stops.
    ZVImage *t_big = ZVImageCast(Find(t_stack, kZVChunkTypeImage, "Big"));
    ASSERT_NE(t_big, nullptr);
    ASSERT_EQ(Run("choose pencil tool"), kZVExecStatusNormal);
    // "Big" starts at 100,100 on the card, so its region covers 134 to 166 both ways. The press at
    // 130,150 is 4 pixels left of that, in the frame rather than inside the region.
    t_big->MouseMove(130, 150);
    t_big->MouseDown(1);
    t_big->MouseMove(120, 145);
    // The pointer moved by -10,-5 since the press, and the region follows one for one: 34 - 10 is
    // 24 and 34 - 5 is 29.
    EXPECT_EQ(ZVImageGetMagnifiedRegion().x, 24);
    EXPECT_EQ(ZVImageGetMagnifiedRegion().y, 29);
    // 80 pixels left of the press would put the region at 34 - 80 = -46, so it is held at 0.
    t_big->MouseMove(50, 145);
    EXPECT_EQ(ZVImageGetMagnifiedRegion().x, 0);
    t_big->MouseUp(1);
    EXPECT_FALSE(t_big->IsEditing()) << "dragging the frame paints nothing";
    ASSERT_EQ(Run("choose browse tool"), kZVExecStatusNormal);
    ASSERT_EQ(Run("set the magnify of image \"Big\" of stack \"Painted\" to false"), kZVExecStatusNormal);
    EXPECT_EQ(ZVMagnifierGetMagnifiedImage(), nullptr);
}

TEST_F(ImageMagnifierTest, ItsTimerMovesTheFrameUntilAToolThatDoesNotPaintAndTheDropperPicksThroughIt)
{
    std::filesystem::path t_file =
        std::filesystem::temp_directory_path() / ("magnifier_timer_test_" + std::to_string(getpid()) + ".sov");
    // The card's handler counts colorChanged messages in a global, which lets the test see from
    // outside that the dropper sent one.
    std::ofstream(t_file) << "script \"Painted\"\n"
                             "on test\n"
                             "  go to stack \"Painted\"\n"
                             "  set the script of this card to \"on colorChanged\" & return & \"global gChanged\" & return & \"add 1 to gChanged\" & return & \"end colorChanged\"\n"
                             "  create image \"P\"\n"
                             "  set the rect of image \"P\" to 10,10,30,20\n"
                             "  create stack \"Magnify\"\n"
                             "  go to stack \"Painted\"\n"
                             "end test\n";
    ZVStack *t_stack = nullptr;
    ASSERT_NE(RunStackFile(t_file.string(), t_stack), kZVExecStatusError);
    std::filesystem::remove(t_file);
    ASSERT_NE(t_stack, nullptr);
    ZVImage *t_image = ZVImageCast(Find(t_stack, kZVChunkTypeImage, "P"));
    ZVStack *t_magnify = ZVStackFromObject(Find(t_stack, kZVChunkTypeStack, "Magnify"));
    ASSERT_NE(t_image, nullptr);
    ASSERT_NE(t_magnify, nullptr);
    ZVControl *t_magnifier = ZVMagnifierCreate();
    t_magnifier->SetOwner(t_magnify->GetCurrentCard());
    t_magnifier->SetRect(ZVRectangle{0, 0, 160, 80});
    t_magnifier->Attach(0, false);

    // The pencil is chosen first because a tick under a tool that does not paint closes the
    // magnifier, as the end of this test shows.
    ASSERT_EQ(Run("choose pencil tool\nset the magnify of image \"P\" of stack \"Painted\" to true"),
              kZVExecStatusNormal);
    EXPECT_TRUE(HasPending(t_image, kZVNameInternal2)) << "opening starts the timer";
    EXPECT_TRUE(t_magnify->IsOpen());
    uint32_t t_phase = ZVImageGetAntsPhase();
    // Calling the timer directly runs one tick without waiting for the clock. The phase counts
    // modulo 8, so the mask covers a start at 7, where the next value is 0.
    t_image->Timer(kZVNameInternal2, nullptr);
    EXPECT_EQ(ZVImageGetAntsPhase(), (t_phase + 1) & 7);
    EXPECT_TRUE(HasPending(t_image, kZVNameInternal2));

    // The dropper picks the enlarged pixel under the pointer in the magnifier's window: image pixel (5, 2)
    // is drawn at (40, 16) there.
    ASSERT_EQ(Run("choose dropper tool"), kZVExecStatusNormal);
    PickingScreen t_screen;
    ZVScreen *t_saved = g_engine.screen;
    // From here until the saved screen is put back, the checks must be EXPECT and not ASSERT. An
    // ASSERT that failed would return from the test and leave g_engine.screen pointing at a
    // destroyed local.
    g_engine.screen = &t_screen;
    EXPECT_TRUE(t_magnifier->MouseMove(43, 17));
    EXPECT_TRUE(t_magnifier->MouseDown(1));
    t_magnifier->MouseUp(1);
    g_engine.screen = t_saved;
    EXPECT_EQ(t_screen.window, t_magnify);
    // The pointer at 43,17 is snapped to the top left corner of its block, 5 * 8 and 2 * 8, before
    // the screen is asked.
    EXPECT_EQ(t_screen.asked.x, 40);
    EXPECT_EQ(t_screen.asked.y, 16);
    EXPECT_EQ(g_engine.pen_color.green, 0x2222);
    // Press and release together count as a single colour change.
    EXPECT_EQ(Global("gChanged"), "1");
    EXPECT_FALSE(t_image->IsEditing()) << "the dropper paints nothing";

    // A tool that does not paint closes the magnifier and its window at the next tick.
    ASSERT_EQ(Run("choose button tool"), kZVExecStatusNormal);
    // Choosing the tool does not close the view by itself; the check for it happens in the timer.
    EXPECT_EQ(ZVMagnifierGetMagnifiedImage(), t_image);
    t_image->Timer(kZVNameInternal2, nullptr);
    EXPECT_EQ(ZVMagnifierGetMagnifiedImage(), nullptr);
    EXPECT_FALSE(t_image->GetState(kZVImageStateMagnify));
    EXPECT_FALSE(t_magnify->IsOpen());
    // The phase is still where the first tick left it, so the tick that closes the view does not
    // advance it.
    EXPECT_EQ(ZVImageGetAntsPhase(), (t_phase + 1) & 7);
}
