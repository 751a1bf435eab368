// What the card's tile-cache layers need of the graphics library (tile cache, library drawing context and
// the engine drawing context over it), which is not built yet. Each has a neutral weak stand-in
// (tile_cache_hooks.cpp): no cache answers "flushed", the cache operations do nothing, no engine drawing
// context can be made. The real definitions replace them.
//
// The cache and the library context are the opaque pointers the stack view and the cache hand around.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "engine/script/property_type.h"

class ZVContext;

// Draws a layer's pixels for the cache: (context, library drawing context, rectangle being drawn in
// viewport coordinates); true on success.
typedef bool (*ZVTileCacheDrawCallback)(void *p_context, void *p_gcontext, const ZVRectangle32 *p_rect);

// The description of one layer of a frame.
struct ZVTileCacheLayer
{
    // In: the layer's number (scenery) or sprite id in the last frame, 0 when new. Out: this frame's.
    uint32_t id;
    // Viewport (device) coordinates.
    ZVRectangle32 rect;
    bool opaque;
    // The visible part (sprites; scenery is passed already clipped).
    ZVRectangle32 clip;
    // 0-255.
    uint32_t opacity;
    uint32_t ink;
    ZVTileCacheDrawCallback callback;
    void *context;
};

bool ZVTileCacheIsFlushed(void *p_cache);
// Drop the tiles that hold a layer about to appear in front of layer p_layer (so between p_layer - 1 and
// p_layer), or that hold a layer that goes; rectangles in viewport coordinates.
void ZVTileCacheInsertScenery(void *p_cache, uint32_t p_layer, const ZVRectangle32 &p_rect);
void ZVTileCacheRemoveScenery(void *p_cache, uint32_t p_layer, const ZVRectangle32 &p_rect);
// Drops every tile of a sprite; the caller forgets its id.
void ZVTileCacheRemoveSprite(void *p_cache, uint32_t p_sprite);
// Declare a layer of the frame being built, frontmost first; x_layer->id is updated.
void ZVTileCacheRenderScenery(void *p_cache, ZVTileCacheLayer *x_layer);
void ZVTileCacheRenderSprite(void *p_cache, ZVTileCacheLayer *x_layer);

// The library drawing context's state stack and transform (a, b, c, d, tx, ty).
void ZVGContextSave(void *p_gcontext);
void ZVGContextRestore(void *p_gcontext);
void ZVGContextConcatTransform(void *p_gcontext, const float p_transform[6]);

// The engine drawing context over a library context, for one drawing pass; null when none can be made.
ZVContext *ZVGraphicsContextCreate(void *p_gcontext);
void ZVGraphicsContextDestroy(ZVContext *p_context);
// Puts an engine drawing context in the state a control's sprite draws in: origin at (dx, dy), clipped to
// the rectangle (in the moved coordinates), ink srcCopy, opacity 255.
void ZVGraphicsContextBeginSprite(ZVContext *p_context, int32_t p_dx, int32_t p_dy, const ZVRectangle &p_clip);
