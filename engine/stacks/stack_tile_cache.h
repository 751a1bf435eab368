// A stack's tile cache: made when a compositor type is chosen (or accelerated rendering switched on), fed
// one frame of the card's layers per update, and composited onto a surface for each paint. The cache
// lives in the graphics library; this file is the owner that installs the engine's tile cache seam over
// it.
#pragma once

#include <cstdint>

#include "graphics/tile_cache.h"

class ZVStack;

// The seam's operations over the stacks' caches.
void ZVStackTileCacheInstallSeam();

// The compositor type of the stack's cache (0 without one). Choosing a type makes the cache when the
// stack has none (a 4 MiB budget); "none" drops it. Only the types the cache supports are taken.
bool ZVStackSetCompositorType(ZVStack *p_stack, uint32_t p_type);
uint32_t ZVStackGetCompositorType(ZVStack *p_stack);
// On: a cache with the software compositor and a 32 MiB budget; off: no cache.
void ZVStackSetAcceleratedRendering(ZVStack *p_stack, bool p_on);
bool ZVStackGetAcceleratedRendering(ZVStack *p_stack);
// The cache's budget and tile size; false without a cache.
bool ZVStackGetTileCacheLimit(ZVStack *p_stack, uint32_t &r_bytes);
bool ZVStackGetTileCacheTileSize(ZVStack *p_stack, uint32_t &r_size);
bool ZVStackSetTileCacheLimit(ZVStack *p_stack, uint32_t p_bytes);
bool ZVStackSetTileCacheTileSize(ZVStack *p_stack, uint32_t p_size);
void ZVStackDestroyTileCache(ZVStack *p_stack);
// The device pixels a side (1 to 8) that the cache's tiles hold for each of the card's: a new scale
// drops every tile. False without a cache or for a scale out of range.
bool ZVStackSetTileCacheScale(ZVStack *p_stack, uint32_t p_scale);
// The graphics cache itself, or null.
ZVTileCache *ZVStackGetTileCache(ZVStack *p_stack);

// One frame: the card's layers front to back and the window's black background, then the new tiles are
// rendered. False when the stack has no cache or the cache is not valid afterwards (the stack is then
// drawn directly).
bool ZVStackRenderTileFrame(ZVStack *p_stack);
// Composites the last frame over the area (device pixels at the cache's scale) of the surface; false when
// nothing was drawn.
bool ZVStackCompositeTileFrame(ZVStack *p_stack, ZVTileCacheSurface *p_surface, const ZVGIntegerRectangle &p_area);
