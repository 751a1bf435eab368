// The graphics library's tile cache, which keeps the card's layers drawn between frames. Until it lands
// there is no cache: it counts as not valid and flushed, and its operations do nothing.
//
// The cache and the library context are the opaque pointers the stack view and the cache hand around.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "engine/objects/seam.h"
#include "engine/script/property_type.h"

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

struct ZVTileCacheServices
{
    // Whether the cache is in use (without one, no control keeps a layer) and whether it was flushed (without
    // one, always).
    bool (*is_valid)(void *p_cache);
    bool (*is_flushed)(void *p_cache);
    // Drop the tiles that hold a layer about to appear in front of layer p_layer (so between p_layer - 1 and
    // p_layer), or that hold a layer that goes; rectangles in viewport coordinates.
    void (*insert_scenery)(void *p_cache, uint32_t p_layer, const ZVRectangle32 &p_rect);
    void (*remove_scenery)(void *p_cache, uint32_t p_layer, const ZVRectangle32 &p_rect);
    // Drops every tile of a sprite; the caller forgets its id.
    void (*remove_sprite)(void *p_cache, uint32_t p_sprite);
    // Declare a layer of the frame being built, frontmost first; x_layer->id is updated.
    void (*render_scenery)(void *p_cache, ZVTileCacheLayer *x_layer);
    void (*render_sprite)(void *p_cache, ZVTileCacheLayer *x_layer);
    // Marks an area of the scenery, or of a sprite, to be drawn again; moves a sprite's tiles.
    void (*invalidate_scenery)(void *p_cache, const ZVRectangle32 &p_device_rect);
    void (*invalidate_sprite)(void *p_cache, uint32_t p_sprite, const ZVRectangle32 &p_rect);
    void (*scroll_sprite)(void *p_cache, uint32_t p_sprite, int32_t p_dx, int32_t p_dy);
};

extern ZVSeam<ZVTileCacheServices> g_zv_tile_cache_services;
