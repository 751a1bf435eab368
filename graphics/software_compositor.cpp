/*
 * Draws cached tiles into the pixels that a surface lends to the tile cache.
 * ZVSoftwareCompositorCreate fills the callback table, and each callback gets its Compositor back
 * as the context. CompositeBegin locks the pixels of the painted bounds and sets the default clip,
 * ink and opacity. CompositeTile and CompositeFill then draw through the chosen combiner, while
 * LayerBegin and LayerEnd change clip, ink and opacity around a group. CompositeEnd hands back the
 * same locked rectangle, so drawing belongs between those two calls.
 */
#include "graphics/software_compositor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "graphics/pixel_combiner.h"

namespace
{

// Combiners for opaque destinations start here; ink 3 (srcCopy) is premultiplied source-over.
constexpr uint32_t kOpaqueCombiners = 50;
constexpr uint32_t kDefaultInk = 3;

// The tile blocks outlive a composite pass; raster, locked, clip, combiner and opacity are set
// anew for each one. During a pass clip lies inside locked, being either locked itself or an
// intersection with it.
struct Compositor
{
    ZVTileCache *cache = nullptr;
    uint32_t tile_size = 0;
    ZVGIntegerRectangle locked{};
    ZVGRaster raster{};
    ZVGIntegerRectangle clip{};
    ZVPixelCombiner combiner = nullptr;
    uint32_t opacity = 255;
    // One row of tile_size pixels, all of fill_colour, used as the source for each row of a solid
    // square.
    uint32_t *fill_row = nullptr;
    uint32_t fill_colour = 0;
    // Tile handles are 32-bit, too small for an address on this host: a handle is a slot number + 1 in
    // this table of blocks, and freed slots are reused.
    std::vector<uint32_t *> blocks;
    std::vector<uint32_t> free_slots;
};

ZVGIntegerRectangle Intersect(const ZVGIntegerRectangle &a, const ZVGIntegerRectangle &b)
{
    // Edges are computed in 64 bits because x + width can pass the 32-bit range. Example: {10, 0,
    // 20, 20} and {25, 5, 20, 20} give left 25, top 5, right 30, bottom 20, so {25, 5, 5, 15}.
    int64_t t_left = std::max(a.x, b.x), t_top = std::max(a.y, b.y);
    int64_t t_right = std::min(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
    int64_t t_bottom = std::min(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
    if (t_right <= t_left || t_bottom <= t_top)
        return {0, 0, 0, 0};
    return {int32_t(t_left), int32_t(t_top), uint32_t(t_right - t_left), uint32_t(t_bottom - t_top)};
}

// Positions pass through 16-bit rectangles.
ZVGIntegerRectangle Saturate(const ZVGIntegerRectangle &p_rect)
{
    return {std::clamp(p_rect.x, -32768, 32767), std::clamp(p_rect.y, -32768, 32767),
            std::min<uint32_t>(p_rect.width, 65535), std::min<uint32_t>(p_rect.height, 65535)};
}

uint32_t *Destination(Compositor *p_state, int32_t p_x, int32_t p_y)
{
    // The point must lie inside locked, or the unsigned differences wrap. With locked.x 100 and a
    // stride of 400, the point x 103 two rows down is at byte 2 * 400 + 3 * 4 = 812.
    return reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(p_state->raster.pixels) +
                                        size_t(p_y - p_state->locked.y) * p_state->raster.stride +
                                        size_t(p_x - p_state->locked.x) * 4);
}

void Destroy(void *p_context)
{
    Compositor *t_state = static_cast<Compositor *>(p_context);
    // Released slots hold null, which free ignores.
    for (uint32_t *t_block : t_state->blocks)
        std::free(t_block);
    std::free(t_state->fill_row);
    delete t_state;
}

bool TileCreate(void *p_context, uint32_t p_size, const void *p_pixels, uint32_t p_stride, uint32_t &r_handle)
{
    Compositor *t_state = static_cast<Compositor *>(p_context);
    uint32_t *t_block = static_cast<uint32_t *>(std::malloc(size_t(p_size) * p_size * 4));
    if (t_block == nullptr)
        return false;
    // Copied row by row, since the source stride may exceed the tile's width; the stored block has
    // no gaps, and CompositeTile relies on that.
    for (uint32_t y = 0; y < p_size; y++)
        std::memcpy(t_block + size_t(y) * p_size, static_cast<const uint8_t *>(p_pixels) + size_t(y) * p_stride,
                    size_t(p_size) * 4);
    try
    {
        if (!t_state->free_slots.empty())
        {
            r_handle = t_state->free_slots.back() + 1;
            t_state->free_slots.pop_back();
            t_state->blocks[r_handle - 1] = t_block;
        }
        else
        {
            t_state->blocks.push_back(t_block);
            r_handle = uint32_t(t_state->blocks.size());
        }
    }
    catch (const std::bad_alloc &)
    {
        // Only push_back can throw here, and then the table does not own the block yet.
        std::free(t_block);
        return false;
    }
    return true;
}

void TileRelease(void *p_context, uint32_t p_handle)
{
    Compositor *t_state = static_cast<Compositor *>(p_context);
    // Handle 0, a handle beyond the table and one already released are ignored, so a slot is not
    // listed as free twice.
    if (p_handle == 0 || p_handle > t_state->blocks.size() || t_state->blocks[p_handle - 1] == nullptr)
        return;
    std::free(t_state->blocks[p_handle - 1]);
    t_state->blocks[p_handle - 1] = nullptr;
    // The slot list never holds more entries than the table, which already has room for them.
    t_state->free_slots.push_back(p_handle - 1);
}

bool CompositeBegin(void *p_context, ZVTileCacheSurface *p_surface, ZVGRegionRef p_region)
{
    Compositor *t_state = static_cast<Compositor *>(p_context);
    ZVGIntegerRectangle t_bounds = Saturate(ZVGRegionGetBounds(p_region));
    if (p_surface == nullptr || t_bounds.width == 0 || t_bounds.height == 0 ||
        !p_surface->lock_pixels(p_surface->context, t_bounds, t_state->raster))
        return false;
    // The tile size may have changed since the last pass, so the row is dropped and made again at
    // the new length on first use.
    std::free(t_state->fill_row);
    t_state->fill_row = nullptr;
    t_state->fill_colour = 0;
    t_state->tile_size = ZVTileCacheGetTileSize(t_state->cache);
    t_state->locked = t_state->clip = t_bounds;
    t_state->combiner = ZVPixelCombinerTable[kOpaqueCombiners + kDefaultInk];
    t_state->opacity = 255;
    return true;
}

void CompositeEnd(void *p_context, ZVTileCacheSurface *p_surface)
{
    Compositor *t_state = static_cast<Compositor *>(p_context);
    p_surface->unlock_pixels(p_surface->context, t_state->locked, t_state->raster);
}

bool LayerBegin(void *p_context, const ZVGIntegerRectangle &p_clip, uint32_t p_opacity, uint32_t p_ink)
{
    Compositor *t_state = static_cast<Compositor *>(p_context);
    // The ink indexes the combiner table, so it is checked before any state changes.
    if (p_ink >= kZVPixelCombinerInkCount)
        return false;
    t_state->clip = Intersect(t_state->locked, p_clip);
    t_state->opacity = p_opacity;
    t_state->combiner = ZVPixelCombinerTable[kOpaqueCombiners + p_ink];
    return true;
}

bool LayerEnd(void *p_context)
{
    Compositor *t_state = static_cast<Compositor *>(p_context);
    t_state->clip = t_state->locked;
    t_state->opacity = 255;
    t_state->combiner = ZVPixelCombinerTable[kOpaqueCombiners + kDefaultInk];
    return true;
}

bool CompositeTile(void *p_context, int32_t p_x, int32_t p_y, uint32_t p_handle)
{
    Compositor *t_state = static_cast<Compositor *>(p_context);
    const uint32_t t = t_state->tile_size;
    ZVGIntegerRectangle R = Intersect({p_x, p_y, t, t}, t_state->clip);
    // Intersect returns all zeros when nothing is left, so testing the width covers the height
    // too.
    if (R.width == 0 || p_handle == 0 || p_handle > t_state->blocks.size())
        return true;
    // Skips the part of the tile that the clip cuts off: for a tile at x 10 and a clip from x 14,
    // reading starts 4 pixels into the row.
    const uint32_t *t_source =
        t_state->blocks[p_handle - 1] + size_t(R.y - p_y) * t + size_t(R.x - p_x);
    t_state->combiner(Destination(t_state, R.x, R.y), int32_t(t_state->raster.stride), t_source, int32_t(t * 4),
                      R.width, R.height, t_state->opacity);
    return true;
}

bool CompositeFill(void *p_context, int32_t p_x, int32_t p_y, uint32_t p_colour)
{
    Compositor *t_state = static_cast<Compositor *>(p_context);
    const uint32_t t = t_state->tile_size;
    if (t_state->fill_row == nullptr)
    {
        t_state->fill_row = static_cast<uint32_t *>(std::malloc(size_t(t) * 4));
        if (t_state->fill_row == nullptr)
            return false;
        // A new row holds no colour yet; a value that differs from p_colour makes the test below
        // fill it.
        t_state->fill_colour = ~p_colour;
    }
    if (t_state->fill_colour != p_colour)
    {
        std::fill_n(t_state->fill_row, t, p_colour);
        t_state->fill_colour = p_colour;
    }
    ZVGIntegerRectangle R = Intersect({p_x, p_y, t, t}, t_state->clip);
    // The source is a single row, so the combiner is called with height 1 for each row of the
    // square.
    for (uint32_t i = 0; i < R.height; i++)
        t_state->combiner(Destination(t_state, R.x, R.y + int32_t(i)), int32_t(t_state->raster.stride),
                          t_state->fill_row, int32_t(t * 4), R.width, 1, t_state->opacity);
    return true;
}

} // namespace

bool ZVSoftwareCompositorCreate(ZVTileCache *p_cache, ZVTileCacheCompositor *x_table)
{
    Compositor *t_state = new (std::nothrow) Compositor;
    if (t_state == nullptr)
        return false;
    t_state->cache = p_cache;
    *x_table = ZVTileCacheCompositor{};
    // The callbacks not set here keep the empty table's values; the cache tests for null before it
    // calls one.
    x_table->context = t_state;
    x_table->destroy = Destroy;
    x_table->tile_create = TileCreate;
    x_table->tile_release = TileRelease;
    x_table->composite_begin = CompositeBegin;
    x_table->composite_end = CompositeEnd;
    x_table->layer_begin = LayerBegin;
    x_table->layer_end = LayerEnd;
    x_table->composite_tile = CompositeTile;
    x_table->composite_fill = CompositeFill;
    return true;
}
