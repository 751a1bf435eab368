// Test links: the whole engine
// What the scripts' simulated pointer cannot reach: a select-all and its drag, a selection too small to
// keep, a polygon ended by a double click, and the undo step a paint action leaves. An image on a real
// card is driven through its own mouse entries.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/drawing/graphics_context.h"
#include "engine/media/image.h"
#include "engine/media/image_magnifier.h"
#include "engine/media/image_mutable_rep.h"
#include "engine/runtime/pending_message_list.h"
#include "engine/runtime/system_front_end.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/undo_list.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "foundation/name.h"
#include "foundation/string_compare.h"
#include "graphics/context.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

class ImagePaintTest : public ScriptTest
{
  protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        std::filesystem::path t_file =
            std::filesystem::temp_directory_path() / ("image_paint_test_" + std::to_string(getpid()) + ".sov");
        // A 40 × 20 image at (100, 100): opaque blue.
        std::ofstream(t_file) << "script \"Painted\"\n"
                                 "on test\n"
                                 "  go to stack \"Painted\"\n"
                                 "  show this stack\n"
                                 "  toplevel this stack\n"
                                 "  set the grid to false\n"
                                 "  set the lineSize to 1\n"
                                 "  create image \"P\"\n"
                                 "  set the rect of image \"P\" to 100,100,140,120\n"
                                 "  set the brushColor to \"0,0,255\"\n"
                                 "  choose bucket tool\n"
                                 "  click at 101,101\n"
                                 "  choose browse tool\n"
                                 "end test\n";
        ZVStack *t_stack = nullptr;
        ASSERT_NE(RunStackFile(t_file.string(), t_stack), kZVExecStatusError);
        std::filesystem::remove(t_file);
        ZVAutoRelease<ZVNameRef> t_name;
        ASSERT_TRUE(ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("P"), 1, t_name.Out()));
        m_image = ZVImageCast(ZVStackFindObjectByName(t_stack, kZVChunkTypeImage, t_name.Get()));
        ASSERT_NE(m_image, nullptr);
    }

    void Choose(const char *p_tool)
    {
        ASSERT_EQ(Run(std::string("choose ") + p_tool + " tool"), kZVExecStatusNormal);
    }
    // A press, moves and a release at card points, as the card hands them to the image.
    void Drag(ZVPoint p_from, ZVPoint p_to)
    {
        m_image->MouseMove(p_from.x, p_from.y);
        m_image->MouseDown(1);
        m_image->MouseMove(p_to.x, p_to.y);
        m_image->MouseUp(1);
    }
    void Click(ZVPoint p_at)
    {
        m_image->MouseMove(p_at.x, p_at.y);
        m_image->MouseDown(1);
        m_image->MouseUp(1);
    }
    ZVMutableImageRep *Rep() { return ZVImageGetMutableRep(m_image); }
    uint32_t Alpha(uint32_t p_x, uint32_t p_y)
    {
        ZVImageBitmap *t_bitmap = nullptr;
        if (!m_image->CopyBitmapAtSize(40, 20, t_bitmap))
            return 999;
        uint32_t t_alpha = t_bitmap->Row(p_y)[p_x] >> 24;
        ZVImageBitmapDestroy(t_bitmap);
        return t_alpha;
    }

    // When the engine's timer message of the name is due for the image, in seconds from now; -1 for none.
    double DueIn(const char *p_name)
    {
        for (uint32_t i = 0; i < g_engine.screen->CountPendingMessages(); i++)
        {
            const ZVPendingMessage &t_entry = g_engine.screen->GetPendingMessage(i);
            if (t_entry.object.Get() == m_image && ZVStringIsEqualToCString(ZVNameGetString(t_entry.name), p_name,
                                                                             kZVStringOptionCaseless))
                return t_entry.due - ZVSystemGetCurrentTime();
        }
        return -1;
    }
    // The selection outline's first 12 pixels along its top edge as drawn over the image: 1 for a dark
    // pixel, 0 for any other.
    std::string OutlineTop()
    {
        ZVGContextRef t_gcontext = nullptr;
        if (!ZVGContextCreate(200, 200, true, t_gcontext))
            return "no context";
        {
            ZVGraphicsContext t_context(t_gcontext);
            Rep()->Draw(&t_context);
        }
        const ZVRectangle &t_selection = Rep()->GetSelectionRect();
        const uint32_t *t_row = static_cast<const uint32_t *>(ZVGContextGetPixelData(t_gcontext)) +
                                (100 + t_selection.y) * (ZVGContextGetStride(t_gcontext) / 4);
        std::string t_marks;
        for (int32_t x = 100 + t_selection.x; x < 100 + t_selection.x + 12; x++)
            t_marks += (t_row[x] >> 24) != 0 && (t_row[x] & 0xFF) < 128 ? '1' : '0';
        ZVGContextRelease(t_gcontext);
        return t_marks;
    }

    ZVImage *m_image = nullptr;
};

} // namespace

TEST_F(ImagePaintTest, TheAntsMarchEveryMoveSpeedWhileTheSelectionLasts)
{
    // The first step comes after moveSpeed; the next, at the new moveSpeed, lies far beyond the wait.
    ASSERT_EQ(Run("set the moveSpeed to 40"), kZVExecStatusNormal);
    Choose("select");
    Drag(ZVPoint{105, 105}, ZVPoint{125, 115});
    ASSERT_NE(Rep(), nullptr);
    ASSERT_TRUE(Rep()->HasSelection());
    EXPECT_GT(DueIn("internal"), 0.0);
    uint32_t t_phase = ZVImageGetAntsPhase();
    std::string t_before = OutlineTop();
    ASSERT_EQ(Run("set the moveSpeed to 60000\nwait 300 milliseconds with messages"), kZVExecStatusNormal);
    EXPECT_EQ(ZVImageGetAntsPhase(), (t_phase + 1) & 7);
    EXPECT_GT(DueIn("internal"), 30.0) << "the next step waits the new moveSpeed";
    // The dashes of 4 moved one pixel along the edge.
    std::string t_after = OutlineTop();
    EXPECT_NE(t_before, t_after);
    EXPECT_EQ(t_before.substr(1, 11), t_after.substr(0, 11)) << t_before << " then " << t_after;

    // Without a selection the timer stops: nothing marches, nothing is scheduled again.
    Choose("browse");
    EXPECT_FALSE(Rep()->HasSelection()) << "the tool change ends the selection";
    g_engine.screen->CancelMessages(m_image, kZVNameInternal);
    m_image->Timer(kZVNameInternal, nullptr);
    EXPECT_EQ(ZVImageGetAntsPhase(), (t_phase + 1) & 7);
    EXPECT_EQ(DueIn("internal"), -1);
}

TEST_F(ImagePaintTest, SelectAllStartsTheAntsAfterTheRepeatRate)
{
    ASSERT_EQ(Run("set the moveSpeed to 60000\nset the repeatRate to 50"), kZVExecStatusNormal);
    ASSERT_TRUE(m_image->SelectAllPixels());
    double t_due = DueIn("internal");
    EXPECT_GT(t_due, 0.0);
    EXPECT_LT(t_due, 30.0);
}

TEST_F(ImagePaintTest, SelectAllFixesTheWholeImageAndADragLiftsIt)
{
    ASSERT_TRUE(m_image->SelectAllPixels());
    ASSERT_NE(Rep(), nullptr);
    EXPECT_EQ(g_engine.tool, uint32_t(kZVPaintToolSelect));
    EXPECT_TRUE(Rep()->HasSelection());
    EXPECT_EQ(Rep()->GetState() & kZVMutableRepFloating, 0u);
    const ZVRectangle &t_selection = Rep()->GetSelectionRect();
    EXPECT_EQ((std::vector<int>{t_selection.x, t_selection.y, t_selection.width, t_selection.height}),
              (std::vector<int>{0, 0, 40, 20}));
    // The whole image cannot move inside itself: it is lifted and stays, and its picture is the same.
    Drag(ZVPoint{110, 110}, ZVPoint{120, 110});
    EXPECT_NE(Rep()->GetState() & kZVMutableRepFloating, 0u);
    EXPECT_EQ(Alpha(0, 0), 255u);
    const ZVImageBitmap *t_under = Rep()->GetBitmap();
    EXPECT_EQ(t_under->Row(0)[0] >> 24, 0u) << "the bitmap under a lifted selection is transparent";
}

TEST_F(ImagePaintTest, ASelectionBelowThreePixelsGoesAtTheRelease)
{
    Choose("select");
    Drag(ZVPoint{110, 110}, ZVPoint{111, 130});
    ASSERT_NE(Rep(), nullptr);
    EXPECT_FALSE(Rep()->HasSelection());
    Drag(ZVPoint{110, 110}, ZVPoint{113, 113});
    EXPECT_TRUE(Rep()->HasSelection());
}

TEST_F(ImagePaintTest, ADoubleClickEndsAPolygon)
{
    ASSERT_EQ(Run("set the brushColor to \"255,0,0\"\nset the penColor to \"0,0,0\""), kZVExecStatusNormal);
    Choose("polygon");
    Click(ZVPoint{105, 105});
    Click(ZVPoint{125, 105});
    ASSERT_NE(Rep(), nullptr);
    EXPECT_NE(Rep()->GetState() & kZVMutableRepInProgress, 0u);
    m_image->MouseMove(125, 115);
    m_image->MouseDown(1);
    m_image->MouseUp(1);
    EXPECT_TRUE(m_image->DoubleDown(1));
    EXPECT_TRUE(m_image->DoubleUp(1));
    EXPECT_EQ(Rep()->GetState() & kZVMutableRepInProgress, 0u);
    // The outline was drawn whole: its last side reaches the double-clicked vertex.
    const ZVImageBitmap *t_bitmap = Rep()->GetBitmap();
    EXPECT_EQ(t_bitmap->Row(12)[25], 0xFF000000u);
}

TEST_F(ImagePaintTest, APaintActionLeavesOnePaintStepForTheImage)
{
    Choose("pencil");
    Click(ZVPoint{105, 105});
    ASSERT_NE(Rep(), nullptr);
    EXPECT_FALSE(m_image->IsBusy());
    EXPECT_EQ(g_undo_list.GetObject(), m_image);
    EXPECT_EQ(g_undo_list.GetRecord()->kind, kZVUndoKindImagePaint);
    EXPECT_EQ(g_undo_list.Count(), 1u);
}

TEST_F(ImagePaintTest, AFilledCurveOfMoreThanTwoPointsIsFilledAtTheRelease)
{
    ASSERT_EQ(Run("set the brushColor to \"255,0,0\"\nset the penColor to \"0,0,0\"\nset the filled to true"),
              kZVExecStatusNormal);
    Choose("curve");
    m_image->MouseMove(105, 105);
    m_image->MouseDown(1);
    m_image->MouseMove(135, 105);
    m_image->MouseMove(135, 118);
    ASSERT_NE(Rep(), nullptr);
    // Until the release only the strokes are there.
    EXPECT_EQ(Rep()->GetBitmap()->Row(8)[30], 0xFF0000FFu);
    m_image->MouseUp(1);
    ASSERT_EQ(Run("set the filled to false"), kZVExecStatusNormal);
    EXPECT_EQ(Rep()->GetBitmap()->Row(8)[30], 0xFFFF0000u);
    EXPECT_EQ(Rep()->GetBitmap()->Row(5)[20], 0xFF000000u);
    EXPECT_EQ(Rep()->GetBitmap()->Row(15)[10], 0xFF0000FFu);
}
