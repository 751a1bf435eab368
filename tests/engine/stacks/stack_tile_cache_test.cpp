/*
 * Paints a small card through the software tile cache into a surface in memory and compares it,
 * pixel by pixel, with the same card drawn directly. The fixture builds the card and its controls,
 * Paint renders a frame and then composites it, and the tile count shows how much was really
 * redrawn. A compositor type must be set before painting, since without one the stack has no cache
 * and rendering returns false.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/button.h"
#include "engine/controls/graphic.h"
#include "engine/media/image_bitmap.h"
#include "engine/stacks/card_drawing.h"
#include "engine/stacks/stack_tile_cache.h"
#include "tests/engine/stacks/stack_fixture.h"

namespace
{

// Neither side is a multiple of 32, so the last column and the last row of tiles are only partly
// covered by the card.
constexpr uint16_t kWidth = 150, kHeight = 90;

// The stack's picture in premultiplied pixels, as a window's surface holds it.
struct Surface
{
    // Pixels start at zero, so a place the composite skips differs from the card's opaque white
    // and is counted.
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kWidth) * kHeight, 0);
    // The table carries the address of this object as its context. A copied Surface would still
    // draw into the original's pixels, so it is used in place.
    ZVTileCacheSurface table{this, Lock, Unlock};

    // The raster begins at the rectangle's top-left pixel but keeps the stride of the full
    // picture, 600 bytes. A rectangle at (32, 32) starts at pixel 32 * 150 + 32 = 4832.
    static bool Lock(void *p_context, const ZVGIntegerRectangle &p_rect, ZVGRaster &r_raster)
    {
        Surface *t_surface = static_cast<Surface *>(p_context);
        r_raster = ZVGRaster{kZVGRasterFormatPremultipliedARGB, p_rect.width, p_rect.height, kWidth * 4u,
                             t_surface->pixels.data() + size_t(p_rect.y) * kWidth + size_t(p_rect.x)};
        return true;
    }
    // Drawing goes straight into the vector, so there is nothing to copy back.
    static void Unlock(void *, const ZVGIntegerRectangle &, const ZVGRaster &) {}
};

class StackTileCacheTest : public StackTest
{
  protected:
    void SetUp() override
    {
        StackTest::SetUp();
        AddCards(m_main, 1);
        m_card = m_main->GetCurrentCard();
        m_main->SetRect(ZVRectangle{0, 0, kWidth, kHeight});
        m_card->SetSize(kWidth, kHeight);
        // A labelled button and two filled rectangles, one over the other's corner.
        ZVButton *t_button = new ZVButton();
        t_button->SetNameFromCString("OK");
        Place(t_button, {8, 8, 60, 24});
        // The rectangles land at {70, 30, 50, 30} and {90, 50, 50, 30} and overlap from (90, 50)
        // to (120, 60), so the stacking order shows in the pixels.
        for (int i = 0; i < 2; i++)
        {
            ZVGraphic *t_graphic = new ZVGraphic();
            t_graphic->SetFlag(kZVGraphicFlagFilled, true);
            m_graphics.push_back(t_graphic);
            Place(t_graphic, {int16_t(70 + 20 * i), int16_t(30 + 20 * i), 50, 30});
        }
        m_card->Open();
    }

    // The cache goes first, while the stack it belongs to is still there. This also runs for a
    // test that has already switched the cache off.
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

    // The card drawn directly, as a snapshot draws it, minus what the cache draws the same way.
    int DifferencesFromDirect(const std::vector<uint32_t> &p_pixels)
    {
        ZVImageBitmap *t_direct = ZVCardRenderSnapshot(m_card, {0, 0, kWidth, kHeight}, kWidth, kHeight, true);
        EXPECT_NE(t_direct, nullptr);
        // A missing snapshot returns -1, which no caller can mistake for zero differences.
        if (t_direct == nullptr)
            return -1;
        int t_count = 0;
        for (uint32_t y = 0; y < kHeight; y++)
            for (uint32_t x = 0; x < kWidth; x++)
                t_count += t_direct->Row(y)[x] != p_pixels[size_t(y) * kWidth + x];
        ZVImageBitmapDestroy(t_direct);
        return t_count;
    }

    // Each call starts with an empty surface, so even a frame that renders no tile must composite
    // the complete picture from the cache.
    std::vector<uint32_t> Paint()
    {
        Surface t_surface;
        EXPECT_TRUE(ZVStackRenderTileFrame(m_main));
        EXPECT_TRUE(ZVStackCompositeTileFrame(m_main, &t_surface.table, {0, 0, kWidth, kHeight}));
        return t_surface.pixels;
    }

    // The count runs on over the life of the cache, so tests compare totals and not the tiles of
    // one frame.
    uint32_t TilesRendered()
    {
        ZVTileCacheStatistics t_statistics;
        ZVTileCacheGetStatistics(ZVStackGetTileCache(m_main), t_statistics);
        return t_statistics.tiles_rendered;
    }

    ZVCard *m_card = nullptr;
    std::vector<ZVGraphic *> m_graphics;
};

TEST_F(StackTileCacheTest, ACardDrawnThroughTheCacheIsPixelIdenticalToTheCardDrawnDirectly)
{
    EXPECT_EQ(Set(m_main, kZVStackPropCompositorType, "Software"), 0u);
    EXPECT_EQ(Get(m_main, kZVStackPropCompositorType), "Software");
    EXPECT_EQ(Get(m_main, kZVStackPropCompositorTileSize), "32");
    EXPECT_EQ(Get(m_main, kZVStackPropCompositorCacheLimit), "4194304");
    std::vector<uint32_t> t_pixels = Paint();
    EXPECT_EQ(DifferencesFromDirect(t_pixels), 0);
    // 150 × 90 in tiles of 32: 5 × 3 cells, each rendered once.
    EXPECT_EQ(TilesRendered(), 15u);
    // The card's white shows where no control is.
    EXPECT_EQ(t_pixels[85 * kWidth + 2], 0xFFFFFFFFu);
}

TEST_F(StackTileCacheTest, OnlyTheTilesAControlMovesOverAreRedrawn)
{
    ASSERT_EQ(Set(m_main, kZVStackPropCompositorType, "Software"), 0u);
    Paint();
    // A second frame with nothing changed must render no tile: the total stays at 15.
    Paint();
    EXPECT_EQ(TilesRendered(), 15u);
    // The front rectangle moves from {90, 50, 50, 30} to {100, 50, 50, 30}: cells of columns 2-4, rows 1-2.
    m_graphics[1]->SetRectAndRedraw(ZVRectangle{100, 50, 50, 30}, false);
    std::vector<uint32_t> t_pixels = Paint();
    // Old and new positions together span x 90 to 149 and y 50 to 79. Divided by 32 that is
    // columns 2 to 4 and rows 1 to 2, 3 * 2 = 6 tiles, for a total of 21.
    EXPECT_EQ(TilesRendered(), 15u + 6u);
    EXPECT_EQ(DifferencesFromDirect(t_pixels), 0);
}

TEST_F(StackTileCacheTest, TheCompositorTypeChoosesTheCache)
{
    EXPECT_EQ(Get(m_main, kZVStackPropCompositorType), "");
    EXPECT_EQ(Get(m_main, kZVStackPropCompositorTileSize), "");
    EXPECT_EQ(ZVStackGetTileCache(m_main), nullptr);
    ASSERT_EQ(Set(m_main, kZVStackPropCompositorType, "Software"), 0u);
    // The size is changed on a cache that already exists, and the picture must not depend on it.
    ASSERT_EQ(Set(m_main, kZVStackPropCompositorTileSize, "64"), 0u);
    EXPECT_EQ(Get(m_main, kZVStackPropCompositorTileSize), "64");
    std::vector<uint32_t> t_pixels = Paint();
    EXPECT_EQ(DifferencesFromDirect(t_pixels), 0);
    // The accelerated types are not here: the cache keeps the compositor it has.
    EXPECT_EQ(Set(m_main, kZVStackPropCompositorType, "Dynamic OpenGL"), kZVExecErrorStackBadCompositor);
    EXPECT_EQ(Get(m_main, kZVStackPropCompositorType), "Software");
    // "none" removes the cache altogether, so the getter returns null and a frame can no longer be
    // rendered.
    ASSERT_EQ(Set(m_main, kZVStackPropCompositorType, "none"), 0u);
    EXPECT_EQ(ZVStackGetTileCache(m_main), nullptr);
    EXPECT_FALSE(ZVStackRenderTileFrame(m_main));
}

} // namespace
