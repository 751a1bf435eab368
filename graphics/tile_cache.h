// The tile cache: a stack window's picture kept as square tiles between frames.
//
// Once per update the caller declares the layers that make up the picture, frontmost first, in one frame.
// Scenery layers are baked into the tiles of a fixed grid over the viewport: a tile holds the combined
// pixels of a run of consecutive scenery layers (its range, numbered front to back) in one grid cell, the
// run ending at the first layer that covers the cell opaquely. A tile whose range and cell are unchanged
// since the last frame is reused; only missing tiles are rendered, each layer's draw callback being called
// once per frame for all the new tiles that need it. The frame ends with a display list that a compositor
// draws, back to front, as often as the window needs painting.
//
// The cache has no error messages: any failure (memory, a callback's false answer, the tile budget) makes
// it invalid, and the caller then draws without it until a flush makes it valid again.
//
// Sprite layers have tiles of their own, in the sprite's own coordinates (relative to its rectangle's
// corner), composited at each paint with the sprite's ink, opacity and clip: moving, scrolling or fading
// a sprite renders nothing new, only the tiles that come into view.
#pragma once

#include <cstdint>

#include "graphics/geometry.h"
#include "graphics/raster.h"
#include "graphics/region.h"

struct ZVTileCache;

// Compositor types, as the stack property "compositorType" names them: 0 "none", 1 "Software",
// 2 "CoreGraphics", 3 "opengl", 4 "Static OpenGL", 5 "Dynamic OpenGL". Only 0 and 1 exist here.
typedef uint32_t ZVTileCacheCompositorType;
enum : uint32_t
{
    kZVTileCacheCompositorNone = 0,
    kZVTileCacheCompositorSoftware = 1,
};

// Where a composite draws: a surface that lends the pixels of a rectangle (premultiplied 0xAARRGGBB) and
// takes them back.
struct ZVTileCacheSurface
{
    void *context;
    bool (*lock_pixels)(void *p_context, const ZVGIntegerRectangle &p_rect, ZVGRaster &r_raster);
    void (*unlock_pixels)(void *p_context, const ZVGIntegerRectangle &p_rect, const ZVGRaster &p_raster);
};

// The compositor that owns the tiles' pixels: a context word, then its callbacks (absent ones null).
struct ZVTileCacheCompositor
{
    void *context;
    void (*destroy)(void *p_context);
    void (*flush)(void *p_context);
    bool (*frame_begin)(void *p_context);
    bool (*frame_end)(void *p_context);
    bool (*tile_create)(void *p_context, uint32_t p_tile_size, const void *p_pixels, uint32_t p_stride,
                        uint32_t &r_handle);
    void (*tile_release)(void *p_context, uint32_t p_handle);
    bool (*composite_begin)(void *p_context, ZVTileCacheSurface *p_surface, ZVGRegionRef p_region);
    void (*composite_end)(void *p_context, ZVTileCacheSurface *p_surface);
    bool (*layer_begin)(void *p_context, const ZVGIntegerRectangle &p_clip, uint32_t p_opacity, uint32_t p_ink);
    bool (*layer_end)(void *p_context);
    bool (*composite_tile)(void *p_context, int32_t p_x, int32_t p_y, uint32_t p_handle);
    bool (*composite_fill)(void *p_context, int32_t p_x, int32_t p_y, uint32_t p_colour);
    bool (*snapshot_begin)(void *p_context, uint32_t p_origin, uint32_t p_size, ZVGRaster &x_raster);
    bool (*snapshot_end)(void *p_context, uint32_t p_origin, uint32_t p_size, ZVGRaster &x_raster);
};

// Draws a layer's pixels into a library drawing context that is already translated to viewport
// coordinates and clipped to the tiles being made; the rectangle is the area being drawn. True on success.
typedef bool (*ZVTileCacheLayerCallback)(void *p_context, void *p_gcontext, const ZVGIntegerRectangle *p_rect);

// One layer of a frame.
struct ZVTileCacheLayerRecord
{
    // In: the layer's number in the last frame, 0 when new. Out: its number in this frame.
    uint32_t id;
    // The layer's area in viewport coordinates.
    ZVGIntegerRectangle rect;
    // Every pixel of the rectangle is painted opaquely.
    bool opaque;
    ZVGIntegerRectangle clip;
    // 0-255.
    uint32_t opacity;
    uint32_t ink;
    ZVTileCacheLayerCallback callback;
    void *context;
};

// ---- Setup.

// Valid, with no compositor and an empty viewport.
bool ZVTileCacheCreate(uint32_t p_tile_size, uint32_t p_cache_limit, ZVTileCache *&r_cache);
// Null allowed.
void ZVTileCacheDestroy(ZVTileCache *p_cache);
bool ZVTileCacheIsCompositorSupported(ZVTileCacheCompositorType p_type);
// Flushes, drops the old compositor and installs the one of the type (none for an unsupported type).
void ZVTileCacheSetCompositor(ZVTileCache *p_cache, ZVTileCacheCompositorType p_type);
ZVTileCacheCompositorType ZVTileCacheGetCompositor(ZVTileCache *p_cache);
void ZVTileCacheActivate(ZVTileCache *p_cache);
void ZVTileCacheDeactivate(ZVTileCache *p_cache);
void ZVTileCacheInvalidate(ZVTileCache *p_cache);
void ZVTileCacheSetCacheLimit(ZVTileCache *p_cache, uint32_t p_bytes);
uint32_t ZVTileCacheGetCacheLimit(ZVTileCache *p_cache);
void ZVTileCacheSetTileSize(ZVTileCache *p_cache, uint32_t p_size);
uint32_t ZVTileCacheGetTileSize(ZVTileCache *p_cache);
void ZVTileCacheSetViewport(ZVTileCache *p_cache, const ZVGIntegerRectangle &p_viewport);
ZVGIntegerRectangle ZVTileCacheGetViewport(ZVTileCache *p_cache);
bool ZVTileCacheIsValid(ZVTileCache *p_cache);
bool ZVTileCacheIsFlushed(ZVTileCache *p_cache);
// Compositor memory in use, in bytes.
uint32_t ZVTileCacheGetByteCount(ZVTileCache *p_cache);

// ---- Between frames: dropping the tiles that a change makes stale (layer numbers of the last frame).

// Tiles in the cells that the rectangle touches whose range holds the layer.
void ZVTileCacheUpdateScenery(ZVTileCache *p_cache, uint32_t p_layer, const ZVGIntegerRectangle &p_rect);
void ZVTileCacheRemoveScenery(ZVTileCache *p_cache, uint32_t p_layer, const ZVGIntegerRectangle &p_rect);
// A layer about to appear in front of p_layer: tiles whose range holds both p_layer - 1 and p_layer.
void ZVTileCacheInsertScenery(ZVTileCache *p_cache, uint32_t p_layer, const ZVGIntegerRectangle &p_rect);
void ZVTileCacheReshapeScenery(ZVTileCache *p_cache, uint32_t p_layer, const ZVGIntegerRectangle &p_old,
                               const ZVGIntegerRectangle &p_new);
// Every scenery tile in the cells that the rectangle touches, whatever it holds.
void ZVTileCacheUpdateSceneryArea(ZVTileCache *p_cache, const ZVGIntegerRectangle &p_rect);
// A sprite's tiles that the rectangle (sprite coordinates) touches; every tile of the sprite, whose id the
// caller then forgets; its pixels moved right and down by the amounts (only tiles that come into view are
// rendered). Nothing while the cache is invalid or flushed, or for id 0.
void ZVTileCacheUpdateSprite(ZVTileCache *p_cache, uint32_t p_sprite, const ZVGIntegerRectangle &p_rect);
void ZVTileCacheRemoveSprite(ZVTileCache *p_cache, uint32_t p_sprite);
void ZVTileCacheScrollSprite(ZVTileCache *p_cache, uint32_t p_sprite, int32_t p_dx, int32_t p_dy);
void ZVTileCacheFlush(ZVTileCache *p_cache);
// Releases every tile not used since the last begin of frame.
void ZVTileCacheCompact(ZVTileCache *p_cache);

// ---- Frames.

void ZVTileCacheBeginFrame(ZVTileCache *p_cache);
void ZVTileCacheRenderScenery(ZVTileCache *p_cache, ZVTileCacheLayerRecord *x_layer);
// x_layer->id is the sprite id (0 for a new sprite), the rectangle the sprite's, the clip its visible part.
void ZVTileCacheRenderSprite(ZVTileCache *p_cache, ZVTileCacheLayerRecord *x_layer);
void ZVTileCacheEndFrame(ZVTileCache *p_cache);
// Draws the last frame's display list onto the surface through the compositor; false when the compositor
// refused.
bool ZVTileCacheComposite(ZVTileCache *p_cache, ZVTileCacheSurface *p_surface, ZVGRegionRef p_region);
// The display list as an image; false when the compositor cannot (the software one cannot).
bool ZVTileCacheSnapshot(ZVTileCache *p_cache, uint32_t p_origin, uint32_t p_size, ZVGRaster &r_raster);

// ---- Counts of work, which say what a frame cost.

struct ZVTileCacheStatistics
{
    // Tiles rendered (solid and not) and draw callbacks called, over the cache's life.
    uint32_t tiles_rendered;
    uint32_t layers_drawn;
    // Entries of the last frame's display list.
    uint32_t display_entries;
};
void ZVTileCacheGetStatistics(ZVTileCache *p_cache, ZVTileCacheStatistics &r_statistics);
