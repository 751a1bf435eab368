// The engine drawing context over the graphics library: the stroke and fill rules, inks, clip, dashes,
// arcs, text and images, checked on the pixels they leave; and the recording context's call lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "engine/drawing/graphics_context.h"
#include "engine/drawing/recording_context.h"
#include "foundation/string.h"
#include "graphics/platform_text.h"
#include "tests/graphics/graphics_test_support.h"

using graphics_test::NewContext;
using graphics_test::PixelAt;

namespace
{

class TextEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override { ASSERT_TRUE(ZVGPlatformTextInitialize()); }
    void TearDown() override { ZVGPlatformTextFinalize(); }
};
::testing::Environment *const kTextEnvironment = ::testing::AddGlobalTestEnvironment(new TextEnvironment);

constexpr ZVColor kBlack = {0, 0, 0};
constexpr ZVColor kRed = {0xFFFF, 0, 0};

struct Canvas
{
    ZVGContextRef gcontext;
    ZVGraphicsContext *context;
    explicit Canvas(uint32_t p_size = 32)
    {
        gcontext = NewContext(p_size, p_size);
        context = new ZVGraphicsContext(gcontext);
    }
    ~Canvas()
    {
        delete context;
        ZVGContextRelease(gcontext);
    }
    uint32_t At(uint32_t x, uint32_t y) const { return PixelAt(gcontext, x, y); }
    // Pixels in the square with any ink at all.
    uint32_t Inked(uint32_t p_size = 32) const
    {
        uint32_t t_count = 0;
        for (uint32_t y = 0; y < p_size; y++)
            for (uint32_t x = 0; x < p_size; x++)
                t_count += At(x, y) != 0;
        return t_count;
    }
};

bool RectEq(const ZVGRectangle &a, const ZVGRectangle &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

} // namespace

TEST(GraphicsContextTest, InksMapToBlendModes)
{
    struct Case
    {
        uint32_t ink;
        ZVGBlendMode mode;
    } kCases[] = {{3, kZVGBlendModeNormal}, {16, 2}, {17, 2}, {29, 2},  {50, 2},  {255, 2}, {0, 0},
                  {26, 0},                 {6, 10}, {39, 13}, {46, 21}, {47, 20}, {1, 29}, {0x103, 2}};
    for (const Case &c : kCases)
        EXPECT_EQ(ZVInkToBlendMode(c.ink), c.mode) << "ink " << c.ink;
}

TEST(GraphicsContextTest, StrokeAndFillRulesAdjustTheRectangle)
{
    ZVRectangle r = {10, 10, 4, 4};
    EXPECT_TRUE(RectEq(ZVContextStrokeRect(r, 0, false), {10.5f, 10.5f, 3, 3}));
    EXPECT_TRUE(RectEq(ZVContextStrokeRect(r, 2, true), {11, 11, 2, 2}));
    EXPECT_TRUE(RectEq(ZVContextStrokeRect(r, 2, false), {10, 10, 4, 4}));
    EXPECT_TRUE(RectEq(ZVContextFillRect(r, 0, true), {10.5f, 10.5f, 3, 3}));
    EXPECT_TRUE(RectEq(ZVContextFillRect(r, 0, false), {10, 10, 4, 4}));
    // Never a negative size.
    EXPECT_TRUE(RectEq(ZVContextStrokeRect({0, 0, 2, 2}, 4, true), {2, 2, 0, 0}));
}

TEST(GraphicsContextTest, FillAndStrokeLandOnWholePixels)
{
    Canvas c;
    c.context->SetForeground(kRed);
    c.context->FillRect({2, 3, 4, 5}, false);
    EXPECT_EQ(c.At(2, 3), 0xFFFF0000u);
    EXPECT_EQ(c.At(5, 7), 0xFFFF0000u);
    EXPECT_EQ(c.At(6, 7), 0u);
    EXPECT_EQ(c.At(5, 8), 0u);
    EXPECT_EQ(c.Inked(), 20u);

    // A hairline rectangle covers exactly its outer ring of pixels.
    Canvas s;
    s.context->SetForeground(kBlack);
    s.context->SetQuality(0);
    s.context->DrawRect({10, 10, 6, 4}, false);
    EXPECT_EQ(s.At(10, 10), 0xFF000000u);
    EXPECT_EQ(s.At(15, 13), 0xFF000000u);
    EXPECT_EQ(s.At(11, 11), 0u);
    EXPECT_EQ(s.At(16, 13), 0u);
    EXPECT_EQ(s.Inked(), 16u);
}

TEST(GraphicsContextTest, LinesDotsAndPolygons)
{
    Canvas c;
    c.context->SetQuality(0);
    c.context->SetForeground(kBlack);
    c.context->DrawLine(2, 5, 9, 5);
    EXPECT_EQ(c.At(2, 5), 0xFF000000u);
    EXPECT_EQ(c.At(8, 5), 0xFF000000u);
    EXPECT_EQ(c.At(5, 4), 0u);
    EXPECT_EQ(c.At(5, 6), 0u);

    Canvas d;
    d.context->SetForeground(kBlack);
    ZVPoint t_dot = {7, 7};
    d.context->DrawLines(&t_dot, 1, false);
    EXPECT_NE(d.At(7, 7), 0u);
    EXPECT_EQ(d.At(9, 9), 0u);

    Canvas p;
    ZVPoint t_triangle[3] = {{0, 0}, {20, 0}, {0, 20}};
    p.context->FillPolygon(t_triangle, 3);
    EXPECT_EQ(p.At(2, 2), 0xFF000000u);
    EXPECT_EQ(p.At(18, 18), 0u);
}

TEST(GraphicsContextTest, ClipBoundsEveryShapeAndRestoreLiftsIt)
{
    Canvas c;
    c.context->Save();
    c.context->SetClip({4, 4, 8, 8});
    ZVRectangle t_clip = c.context->GetClip();
    EXPECT_EQ(t_clip.x, 4);
    EXPECT_EQ(t_clip.width, 8u);
    c.context->FillRect({0, 0, 32, 32}, false);
    c.context->Restore();
    EXPECT_EQ(c.Inked(), 64u);
    c.context->Translate(20, 20);
    c.context->FillRect({0, 0, 2, 2}, false);
    EXPECT_EQ(c.At(21, 21), 0xFF000000u);
    EXPECT_EQ(c.Inked(), 68u);
}

TEST(GraphicsContextTest, OpacityAndClearInk)
{
    Canvas c;
    c.context->SetForeground(kRed);
    c.context->FillRect({0, 0, 8, 8}, false);
    c.context->SetFunction(kZVInkClear);
    c.context->FillRect({0, 0, 4, 8}, false);
    EXPECT_EQ(c.At(1, 1), 0u);
    EXPECT_EQ(c.At(5, 1), 0xFFFF0000u);
    c.context->SetFunction(kZVInkSrcCopy);
    c.context->SetOpacity(128);
    c.context->Begin(false);
    c.context->SetForeground(kBlack);
    c.context->FillRect({10, 10, 4, 4}, false);
    c.context->End();
    EXPECT_EQ(c.At(11, 11) >> 24, 0x80u);
}

TEST(GraphicsContextTest, DashesLeaveGaps)
{
    Canvas c;
    c.context->SetQuality(0);
    c.context->SetForeground(kBlack);
    uint8_t t_dashes[2] = {4, 4};
    c.context->SetDashes(0, t_dashes, 2);
    c.context->SetLineAttributes(1, kZVLineStyleDashed, kZVCapButt, kZVJoinMiter);
    c.context->DrawLine(0, 5, 31, 5);
    EXPECT_NE(c.At(1, 5), 0u);
    EXPECT_EQ(c.At(5, 5), 0u);
    EXPECT_NE(c.At(9, 5), 0u);
    uint16_t w, st, cap, join;
    c.context->SetLineAttributes(1, 0, 5, 3);
    c.context->GetLineAttributes(w, st, cap, join);
    EXPECT_EQ(cap, 1u);
    EXPECT_EQ(join, 3u);
}

// One-pixel dashes along a line through pixel centres: every other pixel inked, the ones between left
// blank, at each width, quality and join and along both axes (under the context's miter limit of 0).
TEST(GraphicsContextTest, OnePixelDashesAlternate)
{
    struct Case
    {
        uint16_t width;
        int32_t quality;
        bool vertical;
        uint16_t join;
    };
    const Case kCases[] = {{0, 0, false, kZVJoinBevel}, {1, 0, false, kZVJoinMiter}, {1, 0, false, kZVJoinRound},
                           {0, 1, false, kZVJoinBevel}, {1, 1, false, kZVJoinMiter}, {1, 0, true, kZVJoinBevel},
                           {1, 1, true, kZVJoinMiter}};
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(testing::Message() << "width " << t_case.width << " quality " << t_case.quality << " join "
                                        << t_case.join << (t_case.vertical ? " vertical" : " horizontal"));
        Canvas c;
        c.context->SetQuality(t_case.quality);
        c.context->SetForeground(kBlack);
        const uint8_t t_dashes[2] = {1, 1};
        c.context->SetDashes(0, t_dashes, 2);
        c.context->SetLineAttributes(t_case.width, kZVLineStyleDashed, kZVCapButt, t_case.join);
        if (t_case.vertical)
            c.context->DrawLine(5, 2, 5, 20);
        else
            c.context->DrawLine(2, 5, 20, 5);
        // The end pixels are half covered when antialiased, as a solid line's are.
        auto t_at = [&](uint32_t i) { return t_case.vertical ? c.At(5, i) : c.At(i, 5); };
        EXPECT_NE(t_at(2), 0u);
        EXPECT_EQ(t_at(1), 0u);
        EXPECT_EQ(t_at(21), 0u);
        for (uint32_t i = 3; i < 20; i++)
        {
            if (i % 2 == 0)
                EXPECT_EQ(t_at(i) >> 24, 0xFFu) << "pixel " << i;
            else
                EXPECT_EQ(t_at(i), 0u) << "pixel " << i;
        }
    }
}

// A dashed hairline rectangle, as a selection marquee draws it: along its top and bottom edges the same
// alternation, the pattern running on round the corners.
TEST(GraphicsContextTest, OnePixelDashesAlternateRoundARectangle)
{
    for (int32_t t_quality : {0, 1})
    {
        SCOPED_TRACE(testing::Message() << "quality " << t_quality);
        Canvas c;
        c.context->SetQuality(t_quality);
        c.context->SetForeground(kBlack);
        const uint8_t t_dashes[2] = {1, 1};
        c.context->SetDashes(0, t_dashes, 2);
        c.context->SetLineAttributes(0, kZVLineStyleDashed, kZVCapButt, kZVJoinBevel);
        c.context->DrawRect({2, 2, 17, 9}, false);
        for (uint32_t x = 3; x < 18; x++)
            for (uint32_t y : {2u, 10u})
            {
                if (x % 2 == 0)
                    EXPECT_EQ(c.At(x, y) >> 24, 0xFFu) << x << "," << y;
                else
                    EXPECT_EQ(c.At(x, y), 0u) << x << "," << y;
            }
        for (uint32_t y = 3; y < 10; y++)
            EXPECT_EQ(c.At(2, y) != 0, y % 2 == 0) << "left edge at " << y;
    }
}

TEST(GraphicsContextTest, ArcsAndRoundRects)
{
    // A full circle fills about pi r^2; an angle of 0 draws nothing; 400 degrees draws the whole turn.
    Canvas c;
    c.context->FillArc({0, 0, 20, 20}, 0, 360, false);
    uint32_t t_full = c.Inked();
    EXPECT_GT(t_full, 300u);
    EXPECT_LT(t_full, 340u);
    Canvas z;
    z.context->FillArc({0, 0, 20, 20}, 0, 0, false);
    EXPECT_EQ(z.Inked(), 0u);
    Canvas q;
    q.context->FillArc({0, 0, 20, 20}, 450, 90, false);
    // Start 450 is start 90: the quarter from the top to the left.
    EXPECT_NE(q.At(5, 5), 0u);
    EXPECT_EQ(q.At(15, 5), 0u);
    EXPECT_EQ(q.At(5, 15), 0u);
    Canvas r;
    r.context->FillRoundRect({0, 0, 20, 20}, 8, false);
    EXPECT_EQ(r.At(0, 0), 0u);
    EXPECT_EQ(r.At(10, 10), 0xFF000000u);
    EXPECT_EQ(r.At(10, 0), 0xFF000000u);
}

TEST(GraphicsContextTest, TextDrawsGlyphsOnTheBaseline)
{
    Canvas c(64);
    ZVStringRef t_text = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("Hi", t_text));
    ZVContextFont t_font;
    t_font.size = 20;
    c.context->DrawText(4, 30, t_text, t_font, false, false);
    uint32_t t_above = 0, t_below = 0, t_left = 0;
    for (uint32_t y = 0; y < 64; y++)
        for (uint32_t x = 0; x < 64; x++)
            if (c.At(x, y) != 0)
            {
                (y < 30 ? t_above : t_below)++;
                t_left += x < 4;
            }
    // Capitals stand on the baseline: ink above it, none below it or left of the start.
    EXPECT_GT(t_above, 40u);
    EXPECT_EQ(t_below, 0u);
    EXPECT_EQ(t_left, 0u);
    ZVValueRelease(t_text);
}

// Text is drawn the same wherever it lands, and a stroke before it changes nothing of it.
TEST(GraphicsContextTest, TextFarFromTheOriginAndAfterAStrokeIsDrawnWhole)
{
    ZVStringRef t_text = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("Rectangle", t_text));
    ZVContextFont t_font;
    Canvas t_near(300), t_far(300), t_stroked(300);
    t_near.context->DrawText(10, 20, t_text, t_font, false, false);
    t_far.context->DrawText(150, 250, t_text, t_font, false, false);
    t_stroked.context->SetForeground(kBlack);
    t_stroked.context->SetLineAttributes(0, 0, 1, 2);
    t_stroked.context->DrawRect({0, 0, 5, 5}, true);
    t_stroked.context->DrawText(10, 20, t_text, t_font, false, false);
    EXPECT_GT(t_near.Inked(300), 100u);
    EXPECT_EQ(t_far.Inked(300), t_near.Inked(300));
    uint32_t t_ring = 0, t_diff = 0;
    for (uint32_t y = 0; y < 300; y++)
        for (uint32_t x = 0; x < 300; x++)
        {
            if (x < 6 && y < 6)
                t_ring += t_stroked.At(x, y) != 0;
            else
                t_diff += t_stroked.At(x, y) != t_near.At(x, y);
        }
    EXPECT_EQ(t_ring, 16u);
    EXPECT_EQ(t_diff, 0u);
    ZVValueRelease(t_text);
}

// Glyphs are covered smoothly whatever the quality set for shapes: at 9 to 12 pixels a two-colour glyph
// loses whole stems ("Help" reads "Helo"). The coverage is checked against the same unhinted outlines
// drawn eight times larger and averaged over each 8 x 8 block: every stem is there, and the ink agrees.
TEST(GraphicsContextTest, SmallTextIsCoveredAsItsOutlinesCoverThePixels)
{
    ZVStringRef t_family = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("DejaVu Sans", t_family));
    const char *const kWords[] = {"Help", "Color", "Files", "ill"};
    for (uint16_t t_size = 9; t_size <= 12; t_size++)
        for (const char *t_word : kWords)
        {
            SCOPED_TRACE(std::string(t_word) + " at " + std::to_string(t_size));
            ZVStringRef t_text = nullptr;
            ASSERT_TRUE(ZVStringCreateWithCString(t_word, t_text));
            ZVContextFont t_font;
            t_font.family = t_family;
            t_font.size = t_size;
            Canvas c(64);
            c.context->SetQuality(0);
            c.context->SetForeground(kBlack);
            c.context->DrawText(4, 20, t_text, t_font, false, false);
            ZVContextFont t_large = t_font;
            t_large.size = uint16_t(t_size * 8);
            Canvas t_big(512);
            t_big.context->SetQuality(1);
            t_big.context->SetForeground(kBlack);
            t_big.context->DrawText(32, 160, t_text, t_large, false, false);
            ZVValueRelease(t_text);

            std::set<uint32_t> t_levels;
            std::vector<long> t_ours(64, 0), t_true(64, 0);
            long t_ours_ink = 0, t_true_ink = 0;
            for (uint32_t x = 0; x < 64; x++)
                for (uint32_t y = 0; y < 64; y++)
                {
                    uint32_t t_alpha = c.At(x, y) >> 24, t_block = 0;
                    for (uint32_t v = 0; v < 8; v++)
                        for (uint32_t u = 0; u < 8; u++)
                            t_block += t_big.At(8 * x + u, 8 * y + v) >> 24;
                    t_levels.insert(t_alpha);
                    t_ours[x] += t_alpha;
                    t_true[x] += t_block / 64;
                    t_ours_ink += t_alpha;
                    t_true_ink += t_block / 64;
                }
            // A stem (a column with at least four pixels' worth of ink) keeps at least 80% of its ink,
            // compared over three columns.
            int t_lost_stems = 0;
            for (uint32_t x = 1; x + 1 < 64; x++)
            {
                long t_mine = t_ours[x - 1] + t_ours[x] + t_ours[x + 1];
                long t_outline = t_true[x - 1] + t_true[x] + t_true[x + 1];
                t_lost_stems += t_true[x] >= 4 * 255 && 10 * t_mine < 8 * t_outline;
            }
            EXPECT_GT(t_levels.size(), 4u) << "the glyphs have only " << t_levels.size() << " shades";
            EXPECT_EQ(t_lost_stems, 0);
            EXPECT_NEAR(double(t_ours_ink), double(t_true_ink), 0.05 * double(t_true_ink));
        }
    ZVValueRelease(t_family);
}

TEST(GraphicsContextTest, ImagesLandAtTheDestinationAndClipToTheSourcePart)
{
    uint32_t t_pixels[16];
    for (uint32_t &p : t_pixels)
        p = 0xFF00FF00;
    ZVGRaster t_raster = {kZVGRasterFormatPremultipliedARGB, 4, 4, 16, t_pixels};
    ZVGImageRef t_image;
    ASSERT_TRUE(ZVGImageCreateWithRaster(t_raster, t_image));
    ZVImageDescriptor t_descriptor;
    t_descriptor.image = t_image;
    Canvas c;
    c.context->DrawImage(t_descriptor, 0, 0, 4, 4, 10, 10);
    EXPECT_EQ(c.At(10, 10), 0xFF00FF00u);
    EXPECT_EQ(c.At(13, 13), 0xFF00FF00u);
    EXPECT_EQ(c.Inked(), 16u);
    // From (2, 2) of size 2x2 at (20, 20): only those four pixels.
    Canvas p;
    p.context->DrawImage(t_descriptor, 2, 2, 2, 2, 20, 20);
    EXPECT_EQ(p.At(20, 20), 0xFF00FF00u);
    EXPECT_EQ(p.Inked(), 4u);
    ZVGImageRelease(t_image);
}

TEST(RecordingContextTest, KeepsCallsAndFindsShapesOutsideTheClip)
{
    ZVRecordingContext t_context({0, 0, 100, 50});
    t_context.SetForeground(kRed);
    t_context.FillRect({10, 10, 20, 20}, false);
    t_context.Save();
    t_context.Translate(90, 0);
    t_context.DrawRect({0, 0, 20, 10}, true);
    t_context.Restore();
    t_context.ClipToRect({0, 0, 50, 50});
    t_context.DrawLine(10, 10, 60, 10);
    EXPECT_EQ(t_context.GetCalls(),
              (std::vector<std::string>{"SetForeground 255,0,0", "FillRect 10,10,20,20", "Save", "Translate 90,0",
                                        "DrawRect 0,0,20,10 inside", "Restore", "ClipToRect 0,0,50,50",
                                        "DrawLine 10,10 60,10"}));
    EXPECT_EQ(t_context.GetOutsideClip(),
              (std::vector<std::string>{"DrawRect 0,0,20,10 inside", "DrawLine 10,10 60,10"}));
}

// A dashed unaliased polyline wider than a pixel that bends: along both legs the pixels whose centres
// fall inside a dash are inked across the line's width, and those in a gap are blank, the pattern
// running on round the corner (pixels within reach of the corner, and those on a dash's edge, not
// judged), whatever the join.
TEST(GraphicsContextTest, AWideDashedPolylineKeepsItsGapsOnBothLegs)
{
    struct Case
    {
        uint16_t width;
        uint8_t on, off;
        uint16_t join;
    };
    const Case kCases[] = {{2, 1, 1, kZVJoinRound}, {3, 1, 1, kZVJoinBevel}, {3, 3, 3, kZVJoinRound},
                           {3, 2, 3, kZVJoinMiter}, {5, 4, 2, kZVJoinRound}};
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(testing::Message() << "width " << t_case.width << " dashes " << int(t_case.on) << ","
                                        << int(t_case.off) << " join " << t_case.join);
        Canvas c(48);
        c.context->SetQuality(0);
        c.context->SetForeground(kBlack);
        const uint8_t t_dashes[2] = {t_case.on, t_case.off};
        c.context->SetDashes(0, t_dashes, 2);
        c.context->SetLineAttributes(t_case.width, kZVLineStyleDashed, kZVCapButt, t_case.join);
        // Through pixel centres: (4.5, 6.5) right to (38.5, 6.5), then down to (38.5, 44.5).
        const ZVPoint t_points[3] = {{4, 6}, {38, 6}, {38, 44}};
        c.context->DrawLines(t_points, 3, false);
        const double t_period = t_case.on + t_case.off;
        const int t_reach = t_case.width / 2 + 2;
        // The rows (or columns) across the line whose centres it covers.
        const int t_half = (t_case.width - 1) / 2;
        auto Judge = [&](double p_along, uint32_t x, uint32_t y) {
            double t_in = std::fmod(p_along, t_period);
            if (std::fabs(t_in) < 1e-9 || std::fabs(t_in - t_case.on) < 1e-9)
                return;
            if (t_in < t_case.on)
                EXPECT_EQ(c.At(x, y) >> 24, 0xFFu) << "in a dash at " << x << "," << y;
            else
                EXPECT_EQ(c.At(x, y), 0u) << "in a gap at " << x << "," << y;
        };
        int t_gaps = 0;
        for (uint32_t x = 4; x + t_reach <= 38; x++)
        {
            for (int d = -t_half; d <= t_half; d++)
                Judge(x + 0.5 - 4.5, x, uint32_t(6 + d));
            t_gaps += c.At(x, 6) == 0;
        }
        for (uint32_t y = 6 + t_reach; y < 44; y++)
            for (int d = -t_half; d <= t_half; d++)
                Judge(34 + (y + 0.5 - 6.5), uint32_t(38 + d), y);
        EXPECT_GT(t_gaps, 0);
    }
}
