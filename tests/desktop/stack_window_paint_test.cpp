// A stack window's paint: through the stack's tile cache when it has one, pixel for pixel what the card
// drawn directly gives, with only the tiles that changed drawn again.
#include "desktop/stack_window_paint.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/controls/button.h"
#include "engine/controls/graphic.h"
#include "engine/media/image_bitmap.h"
#include "engine/stacks/card_drawing.h"
#include "engine/stacks/stack_tile_cache.h"
#include "tests/engine/stacks/stack_fixture.h"

namespace
{

constexpr uint16_t kWidth = 150, kHeight = 90;

class StackWindowPaintTest : public StackTest
{
  protected:
    void SetUp() override
    {
        StackTest::SetUp();
        AddCards(m_main, 1);
        m_card = m_main->GetCurrentCard();
        m_main->SetRect(ZVRectangle{0, 0, kWidth, kHeight});
        m_card->SetSize(kWidth, kHeight);
        ZVButton *t_button = new ZVButton();
        t_button->SetNameFromCString("OK");
        Place(t_button, {8, 8, 60, 24});
        m_graphic = new ZVGraphic();
        m_graphic->SetFlag(kZVGraphicFlagFilled, true);
        Place(m_graphic, {70, 30, 50, 30});
        m_card->Open();
    }

    void TearDown() override
    {
        ZVStackDestroyTileCache(m_main);
        StackTest::TearDown();
    }

    void Place(ZVControl *p_control, const ZVRectangle &p_rect)
    {
        p_control->SetId(m_main->NewObjectId());
        p_control->SetOwner(m_card);
        p_control->Attach(1, false);
        p_control->SetRect(p_rect);
    }

    // The area's pixels as the window gets them, and whether the cache gave them.
    std::vector<uint32_t> Paint(const ZVRectangle &p_area, bool &r_cached, uint32_t p_scale = 1)
    {
        ZVImageBitmap *t_bitmap = ZVDesktopPaintStackArea(m_main, p_area, p_scale, r_cached);
        EXPECT_NE(t_bitmap, nullptr);
        std::vector<uint32_t> t_pixels;
        for (uint32_t y = 0; t_bitmap != nullptr && y < t_bitmap->height; y++)
            t_pixels.insert(t_pixels.end(), t_bitmap->Row(y), t_bitmap->Row(y) + t_bitmap->width);
        ZVImageBitmapDestroy(t_bitmap);
        return t_pixels;
    }

    uint32_t TilesRendered()
    {
        ZVTileCacheStatistics t_statistics;
        ZVTileCacheGetStatistics(ZVStackGetTileCache(m_main), t_statistics);
        return t_statistics.tiles_rendered;
    }

    ZVCard *m_card = nullptr;
    ZVGraphic *m_graphic = nullptr;
};

TEST_F(StackWindowPaintTest, ThroughTheCacheTheWindowGetsTheCardsPixelsAndOnlyChangedTilesAreDrawn)
{
    // Whole and in part: an area away from the origin lands where the card has it.
    for (ZVRectangle t_area : {ZVRectangle{0, 0, kWidth, kHeight}, ZVRectangle{37, 21, 90, 50}})
    {
        bool t_cached = true;
        std::vector<uint32_t> t_direct = Paint(t_area, t_cached);
        EXPECT_FALSE(t_cached);
        ASSERT_EQ(Set(m_main, kZVStackPropCompositorType, "Software"), 0u);
        std::vector<uint32_t> t_through = Paint(t_area, t_cached);
        EXPECT_TRUE(t_cached);
        EXPECT_EQ(t_through, t_direct) << t_area.x;
        ASSERT_EQ(Set(m_main, kZVStackPropCompositorType, "none"), 0u);
    }
    ASSERT_EQ(Set(m_main, kZVStackPropCompositorType, "Software"), 0u);
    bool t_cached = false;
    Paint({0, 0, kWidth, kHeight}, t_cached);
    Paint({0, 0, kWidth, kHeight}, t_cached);
    // 5 by 3 tiles of 32, each drawn once.
    EXPECT_EQ(TilesRendered(), 15u);
    // The rectangle moves from {70, 30, 50, 30} to {80, 30, 50, 30}: columns 2-4 of rows 0-1 change.
    m_graphic->SetRectAndRedraw(ZVRectangle{80, 30, 50, 30}, false);
    std::vector<uint32_t> t_through = Paint({0, 0, kWidth, kHeight}, t_cached);
    EXPECT_EQ(TilesRendered(), 15u + 6u);
    ASSERT_EQ(Set(m_main, kZVStackPropCompositorType, "none"), 0u);
    EXPECT_EQ(Paint({0, 0, kWidth, kHeight}, t_cached), t_through);
}

// Drawn directly, the window gets the card's snapshot premultiplied, whether the card is opaque or the
// rectangle's ink leaves it clear or partly so.
TEST_F(StackWindowPaintTest, DrawnDirectlyTheWindowGetsTheCardPremultipliedOpaqueOrNot)
{
    struct Case
    {
        const char *ink;
        const char *level;
        bool clear;
        bool partial;
    };
    for (const Case &t_case : {Case{"srcCopy", "0", false, false}, Case{"blendClear", "0", true, false},
                               Case{"blendDstOut", "50", true, true}})
    {
        ASSERT_EQ(Set(m_graphic, kZVPropertyIdInk, t_case.ink), 0u);
        ASSERT_EQ(Set(m_graphic, kZVPropertyIdBlendLevel, t_case.level), 0u);
        ZVImageBitmap *t_card = ZVCardRenderSnapshot(m_card, {0, 0, kWidth, kHeight}, kWidth, kHeight, true);
        ASSERT_NE(t_card, nullptr);
        std::vector<uint32_t> t_expected;
        bool t_clear = false, t_partial = false;
        for (uint32_t y = 0; y < t_card->height; y++)
            for (uint32_t x = 0; x < t_card->width; x++)
            {
                uint32_t t_pixel = t_card->Row(y)[x], t_alpha = t_pixel >> 24;
                t_clear |= t_alpha < 255;
                t_partial |= t_alpha > 0 && t_alpha < 255 && (t_pixel & 0xFFFFFF) != 0;
                t_expected.push_back(ZVImagePremultiplyPixel(t_pixel));
            }
        ZVImageBitmapDestroy(t_card);
        EXPECT_EQ(t_clear, t_case.clear) << t_case.ink;
        EXPECT_EQ(t_partial, t_case.partial) << t_case.ink;
        bool t_cached = true;
        EXPECT_EQ(Paint({0, 0, kWidth, kHeight}, t_cached), t_expected) << t_case.ink;
        EXPECT_FALSE(t_cached);
    }
}

// At a device scale of 2 the tiles hold the device pixels: the window gets what the card drawn directly at
// that scale gives, and a change draws again only the device tiles it crosses.
TEST_F(StackWindowPaintTest, AtADeviceScaleOf2TheCacheHoldsDevicePixels)
{
    bool t_cached = true;
    std::vector<uint32_t> t_direct = Paint({0, 0, kWidth, kHeight}, t_cached, 2);
    EXPECT_FALSE(t_cached);
    ASSERT_EQ(t_direct.size(), size_t(kWidth) * 2 * kHeight * 2);
    ASSERT_EQ(Set(m_main, kZVStackPropCompositorType, "Software"), 0u);
    std::vector<uint32_t> t_through = Paint({0, 0, kWidth, kHeight}, t_cached, 2);
    ASSERT_TRUE(t_cached) << "the cache gave way to drawing directly";
    EXPECT_EQ(t_through, t_direct);
    // 300 by 180 device pixels: 10 by 6 tiles of 32.
    EXPECT_EQ(TilesRendered(), 60u);
    // An area away from the origin lands where the card has it.
    std::vector<uint32_t> t_part = Paint({37, 21, 20, 10}, t_cached, 2);
    ASSERT_EQ(t_part.size(), 40u * 20u);
    EXPECT_EQ(t_part[0], t_direct[size_t(42) * kWidth * 2 + 74]);
    EXPECT_EQ(t_part[40 * 20 - 1], t_direct[size_t(61) * kWidth * 2 + 113]);
    // {70, 30, 50, 30} to {80, 30, 50, 30}: device columns 140-279 (tiles 4-8) of rows 60-119 (1-3).
    m_graphic->SetRectAndRedraw(ZVRectangle{80, 30, 50, 30}, false);
    t_through = Paint({0, 0, kWidth, kHeight}, t_cached, 2);
    EXPECT_EQ(TilesRendered(), 60u + 15u);
    ASSERT_EQ(Set(m_main, kZVStackPropCompositorType, "none"), 0u);
    EXPECT_EQ(Paint({0, 0, kWidth, kHeight}, t_cached, 2), t_through);
    // Back at a scale of 1 the tiles of the scale before are dropped.
    ASSERT_EQ(Set(m_main, kZVStackPropCompositorType, "Software"), 0u);
    Paint({0, 0, kWidth, kHeight}, t_cached, 2);
    std::vector<uint32_t> t_single = Paint({0, 0, kWidth, kHeight}, t_cached, 1);
    EXPECT_TRUE(t_cached);
    ASSERT_EQ(Set(m_main, kZVStackPropCompositorType, "none"), 0u);
    EXPECT_EQ(t_single, Paint({0, 0, kWidth, kHeight}, t_cached, 1));
}

// A sprite at a device scale of 2 lies and moves where the card drawn directly has it.
TEST_F(StackWindowPaintTest, AtADeviceScaleOf2ASpriteMovesInDevicePixels)
{
    m_graphic->SetRequestedLayerMode(kZVLayerModeDynamic);
    m_graphic->MarkLayerChanged();
    bool t_cached = true;
    ASSERT_EQ(Set(m_main, kZVStackPropCompositorType, "Software"), 0u);
    std::vector<uint32_t> t_through = Paint({0, 0, kWidth, kHeight}, t_cached, 2);
    ASSERT_TRUE(t_cached);
    EXPECT_TRUE(m_graphic->IsSprite());
    uint32_t t_first = TilesRendered();
    m_graphic->SetRectAndRedraw(ZVRectangle{71, 31, 50, 30}, false);
    t_through = Paint({0, 0, kWidth, kHeight}, t_cached, 2);
    EXPECT_EQ(TilesRendered(), t_first) << "moving the sprite rendered tiles";
    ASSERT_EQ(Set(m_main, kZVStackPropCompositorType, "none"), 0u);
    EXPECT_EQ(t_through, Paint({0, 0, kWidth, kHeight}, t_cached, 2));
}

// A control with a layer of its own is a sprite of the cache: the window still gets the card's pixels,
// and moving it or changing its blend level renders no tile, only a change of its content does.
TEST_F(StackWindowPaintTest, ADynamicLayerIsASpriteThatMovesAndFadesWithoutRenderingTiles)
{
    m_graphic->SetRequestedLayerMode(kZVLayerModeDynamic);
    m_graphic->MarkLayerChanged();
    bool t_cached = true;
    std::vector<uint32_t> t_direct = Paint({0, 0, kWidth, kHeight}, t_cached);
    ASSERT_EQ(Set(m_main, kZVStackPropCompositorType, "Software"), 0u);
    std::vector<uint32_t> t_through = Paint({0, 0, kWidth, kHeight}, t_cached);
    ASSERT_TRUE(t_cached) << "the cache gave way to drawing directly";
    EXPECT_TRUE(m_graphic->IsSprite());
    EXPECT_EQ(t_through, t_direct);
    uint32_t t_first = TilesRendered();

    // The card's foreground lies in front of the sprite: a cell the sprite touches holds the foreground in
    // a tile of its own and what lies behind in another. Moved from {70, 30, 50, 30} (columns 2-3, rows
    // 0-1) to {80, 40, 50, 30} (columns 2-4, rows 1-2), two cells join again and four are split: 2 + 8
    // scenery tiles, and none of the sprite's.
    m_graphic->SetRectAndRedraw(ZVRectangle{80, 40, 50, 30}, false);
    t_through = Paint({0, 0, kWidth, kHeight}, t_cached);
    EXPECT_TRUE(t_cached);
    EXPECT_EQ(TilesRendered(), t_first + 10u);
    t_first = TilesRendered();
    // A pixel further, over the same cells: nothing is rendered.
    m_graphic->SetRectAndRedraw(ZVRectangle{81, 41, 50, 30}, false);
    t_through = Paint({0, 0, kWidth, kHeight}, t_cached);
    EXPECT_TRUE(t_cached);
    EXPECT_EQ(TilesRendered(), t_first) << "moving the sprite rendered tiles";
    ASSERT_EQ(Set(m_graphic, kZVPropertyIdBlendLevel, "50"), 0u);
    std::vector<uint32_t> t_faded = Paint({0, 0, kWidth, kHeight}, t_cached);
    EXPECT_EQ(TilesRendered(), t_first) << "fading the sprite rendered tiles";
    ASSERT_EQ(Set(m_main, kZVStackPropCompositorType, "none"), 0u);
    std::vector<uint32_t> t_faded_direct = Paint({0, 0, kWidth, kHeight}, t_cached);
    ASSERT_EQ(t_faded.size(), t_faded_direct.size());
    int t_far = 0;
    for (size_t i = 0; i < t_faded.size(); i++)
        for (int c = 0; c < 32; c += 8)
            if (std::abs(int((t_faded[i] >> c) & 0xFF) - int((t_faded_direct[i] >> c) & 0xFF)) > 2)
            {
                t_far++;
                break;
            }
    EXPECT_EQ(t_far, 0);
    EXPECT_NE(t_faded, t_through);
}

} // namespace
