/*
 * Gives a stack a tile cache whose tiles hold the card's layers in device pixels, and puts that
 * cache behind the engine's tile cache seam. A StackCache hangs off the stack as an opaque
 * pointer; it owns the graphics cache and the entries that let DrawLayer turn tile callbacks back
 * into the engine's card-coordinate callbacks. ZVStackRenderTileFrame declares a frame's layers
 * and renders them, and ZVStackCompositeTileFrame then puts the result on a surface. Rectangles
 * that come through the seam are multiplied by the cache's scale on the way in. Changing the
 * compositor, budget, tile size or scale marks the whole stack dirty, so that it is drawn again.
 */
#include "engine/stacks/stack_tile_cache.h"

#include <algorithm>
#include <deque>
#include <new>

#include "engine/objects/tile_cache_services.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "graphics/context.h"
#include "graphics/region.h"

namespace
{

constexpr uint32_t kTileSize = 32;
// Budgets in bytes, 4 MiB and 32 MiB. They apply only when a cache is made; a cache that already
// exists keeps its own.
constexpr uint32_t kCompositorLimit = 4194304;
constexpr uint32_t kAcceleratedLimit = 33554432;
constexpr uint32_t kInkBlendSrcOver = 29;

// What the seam's opaque cache points at: the graphics cache, and the engine's callbacks of the frame
// being declared (the two libraries' callbacks take their own rectangle types).
struct StackCache
{
    // Owned: MakeCache creates it and ZVStackDestroyTileCache destroys it.
    ZVTileCache *cache = nullptr;
    // Set by ZVStackSetAcceleratedRendering alone, so a cache made by choosing a compositor type
    // reports false until then.
    bool accelerated = false;
    // Device pixels a side for each of the card's: the tiles hold the window's device pixels.
    uint32_t scale = 1;
    // The window background's layer number in the last frame, so that the tiles it closes are reused.
    uint32_t window_layer = 0;
    // What DrawLayer needs to call one engine layer. The scale is copied in, so the entry can be
    // used without reaching the StackCache.
    struct Layer
    {
        ZVTileCacheDrawCallback callback;
        void *context;
        uint32_t scale;
    };
    // A deque, so that the entries handed to the cache stay put as more are added.
    std::deque<Layer> layers;
};

// Null for a null stack as well as for one without a cache, so callers test a single result.
StackCache *CacheOf(ZVStack *p_stack)
{
    return p_stack != nullptr ? static_cast<StackCache *>(p_stack->GetView().tile_cache) : nullptr;
}

// A card rectangle in the cache's device pixels.
ZVGIntegerRectangle ToGraphics(const ZVRectangle32 &p_rect, uint32_t p_scale = 1)
{
    // Negative sizes become 0 before the unsigned conversion; otherwise a width of -1 would wrap
    // to a huge one. The origin keeps its sign.
    int32_t s = int32_t(p_scale);
    return {p_rect.x * s, p_rect.y * s, uint32_t(std::max(0, p_rect.width)) * p_scale,
            uint32_t(std::max(0, p_rect.height)) * p_scale};
}

// Rounds towards minus infinity, where plain division rounds towards zero: -3 by 2 gives -((3 + 1)
// / 2) = -2, not -1. Layers can start left of or above the origin, so DrawLayer relies on this.
// p_by must be positive.
int32_t FloorDivide(int32_t p_value, int32_t p_by)
{
    return p_value >= 0 ? p_value / p_by : -((-p_value + p_by - 1) / p_by);
}

// The layer draws in card coordinates: the tile's context is scaled to the device, and the area asked for
// is the card's that covers it.
bool DrawLayer(void *p_context, void *p_gcontext, const ZVGIntegerRectangle *p_rect)
{
    const StackCache::Layer *t_layer = static_cast<const StackCache::Layer *>(p_context);
    if (t_layer->callback == nullptr)
        return false;
    int32_t s = int32_t(t_layer->scale);
    if (s <= 1)
    {
        ZVRectangle32 t_rect = {p_rect->x, p_rect->y, int32_t(p_rect->width), int32_t(p_rect->height)};
        return t_layer->callback(t_layer->context, p_gcontext, &t_rect);
    }
    // Left and top round down, right and bottom round up, so no device pixel at the edge is
    // missed. At scale 2, x = -3 and width 32 give left -2 and right FloorDivide(30, 2) = 15: 17
    // card pixels, covering device pixels -4 to 30 around the -3 to 29 asked for.
    int32_t t_left = FloorDivide(p_rect->x, s), t_top = FloorDivide(p_rect->y, s);
    int32_t t_right = FloorDivide(p_rect->x + int32_t(p_rect->width) + s - 1, s);
    int32_t t_bottom = FloorDivide(p_rect->y + int32_t(p_rect->height) + s - 1, s);
    ZVRectangle32 t_rect = {t_left, t_top, t_right - t_left, t_bottom - t_top};
    ZVGContextRef t_gcontext = static_cast<ZVGContextRef>(p_gcontext);
    // The saved state keeps the scale from carrying over to whatever is drawn into this context
    // next.
    ZVGContextSave(t_gcontext);
    ZVGContextScale(t_gcontext, float(s), float(s));
    bool t_drawn = t_layer->callback(t_layer->context, p_gcontext, &t_rect);
    ZVGContextRestore(t_gcontext);
    return t_drawn;
}

// The window behind every card: opaque black.
bool DrawWindowBackground(void *, void *p_gcontext, const ZVGIntegerRectangle *p_rect)
{
    ZVGContextRef t_context = static_cast<ZVGContextRef>(p_gcontext);
    ZVGContextSetFillRGBAColor(t_context, 0, 0, 0, 1);
    // This callback goes to the cache directly and not through DrawLayer, so the rectangle is
    // already in device pixels and needs no scaling.
    ZVGContextAddRectangle(t_context, ZVGRectangle{float(p_rect->x), float(p_rect->y), float(p_rect->width),
                                                   float(p_rect->height)});
    ZVGContextFill(t_context);
    return true;
}

// Hands one engine layer to the graphics cache, as a sprite or as scenery. Must run within a
// frame, since ZVStackRenderTileFrame empties the entries it adds to.
void Declare(StackCache *x_cache, ZVTileCacheLayer *x_layer, bool p_sprite)
{
    x_cache->layers.push_back(StackCache::Layer{x_layer->callback, x_layer->context, x_cache->scale});
    ZVTileCacheLayerRecord t_record{};
    t_record.id = x_layer->id;
    t_record.rect = ToGraphics(x_layer->rect, x_cache->scale);
    t_record.clip = ToGraphics(x_layer->clip, x_cache->scale);
    t_record.opaque = x_layer->opaque;
    if (x_cache->scale > 1 && !p_sprite)
    {
        // A line on a control's edge is half inside and half outside its rectangle: at a device scale it
        // reaches device pixels past it, which the layer must take. Its edge is then not opaque.
        int32_t s = int32_t(x_cache->scale);
        // One card pixel is added on each side. At scale 2 a card rectangle of {10, 20, 30, 40} is
        // {20, 40, 60, 80} in device pixels and becomes {18, 38, 64, 84}. The clip is left as it
        // was.
        t_record.rect = {t_record.rect.x - s, t_record.rect.y - s, t_record.rect.width + 2 * x_cache->scale,
                         t_record.rect.height + 2 * x_cache->scale};
        t_record.opaque = false;
    }
    t_record.opacity = x_layer->opacity;
    t_record.ink = x_layer->ink;
    t_record.callback = DrawLayer;
    // The cache keeps this address for its callback, so the entry has to outlive the drawing of
    // the frame's tiles.
    t_record.context = &x_cache->layers.back();
    if (p_sprite)
        ZVTileCacheRenderSprite(x_cache->cache, &t_record);
    else
        ZVTileCacheRenderScenery(x_cache->cache, &t_record);
    // The cache may have given the layer another id; the caller gets it back to name the layer in
    // later calls.
    x_layer->id = t_record.id;
}

// The viewport follows the stack's size at its scale.
void UpdateViewport(ZVStack *p_stack, StackCache *x_cache)
{
    // A scale factor of zero or less counts as 1. A stack 400 wide at factor 1.5 and tile scale 2
    // gets a viewport 1200 wide; fractions are cut off.
    float t_scale = (p_stack->GetView().scale_factor > 0 ? p_stack->GetView().scale_factor : 1) * x_cache->scale;
    const ZVRectangle &t_rect = p_stack->GetRect();
    ZVTileCacheSetViewport(x_cache->cache, ZVGIntegerRectangle{0, 0, uint32_t(t_rect.width * t_scale),
                                                               uint32_t(t_rect.height * t_scale)});
}

// Attaches the new cache to the stack only once the graphics cache exists, so on failure the stack
// is left without one. The caller must have checked that the stack has none, as the pointer is
// simply replaced.
StackCache *MakeCache(ZVStack *p_stack, uint32_t p_limit)
{
    StackCache *t_cache = new (std::nothrow) StackCache;
    if (t_cache == nullptr)
        return nullptr;
    if (!ZVTileCacheCreate(kTileSize, p_limit, t_cache->cache))
    {
        delete t_cache;
        return nullptr;
    }
    p_stack->SetTileCache(t_cache);
    UpdateViewport(p_stack, t_cache);
    return t_cache;
}

// The entries are matched by position, so their order must follow the members of
// ZVTileCacheServices. Each takes the StackCache as an opaque pointer and uses it without a null
// test.
const ZVTileCacheServices kServices = {
    [](void *p_cache) { return ZVTileCacheIsValid(static_cast<StackCache *>(p_cache)->cache); },
    [](void *p_cache) { return ZVTileCacheIsFlushed(static_cast<StackCache *>(p_cache)->cache); },
    [](void *p_cache, uint32_t p_layer, const ZVRectangle32 &p_rect) {
        StackCache *t_cache = static_cast<StackCache *>(p_cache);
        ZVTileCacheInsertScenery(t_cache->cache, p_layer, ToGraphics(p_rect, t_cache->scale));
    },
    [](void *p_cache, uint32_t p_layer, const ZVRectangle32 &p_rect) {
        StackCache *t_cache = static_cast<StackCache *>(p_cache);
        ZVTileCacheRemoveScenery(t_cache->cache, p_layer, ToGraphics(p_rect, t_cache->scale));
    },
    [](void *p_cache, uint32_t p_sprite) { ZVTileCacheRemoveSprite(static_cast<StackCache *>(p_cache)->cache, p_sprite); },
    [](void *p_cache, ZVTileCacheLayer *x_layer) { Declare(static_cast<StackCache *>(p_cache), x_layer, false); },
    [](void *p_cache, ZVTileCacheLayer *x_layer) { Declare(static_cast<StackCache *>(p_cache), x_layer, true); },
    [](void *p_cache, const ZVRectangle32 &p_rect) {
        StackCache *t_cache = static_cast<StackCache *>(p_cache);
        ZVTileCacheUpdateSceneryArea(t_cache->cache, ToGraphics(p_rect, t_cache->scale));
    },
    [](void *p_cache, uint32_t p_sprite, const ZVRectangle32 &p_rect) {
        StackCache *t_cache = static_cast<StackCache *>(p_cache);
        ZVTileCacheUpdateSprite(t_cache->cache, p_sprite, ToGraphics(p_rect, t_cache->scale));
    },
    [](void *p_cache, uint32_t p_sprite, int32_t p_dx, int32_t p_dy) {
        StackCache *t_cache = static_cast<StackCache *>(p_cache);
        // A scroll distance is in card pixels too: 5 across at scale 2 moves the sprite 10 device
        // pixels.
        int32_t s = int32_t(t_cache->scale);
        ZVTileCacheScrollSprite(t_cache->cache, p_sprite, p_dx * s, p_dy * s);
    },
};

} // namespace

void ZVStackTileCacheInstallSeam()
{
    g_zv_tile_cache_services.Install(kServices);
}

bool ZVStackSetCompositorType(ZVStack *p_stack, uint32_t p_type)
{
    // Tested before anything changes, so an unsupported type leaves the present cache as it is.
    if (!ZVTileCacheIsCompositorSupported(p_type))
        return false;
    StackCache *t_cache = CacheOf(p_stack);
    if (p_type == kZVTileCacheCompositorNone)
    {
        ZVStackDestroyTileCache(p_stack);
        return true;
    }
    if (t_cache == nullptr && (t_cache = MakeCache(p_stack, kCompositorLimit)) == nullptr)
        return false;
    ZVTileCacheSetCompositor(t_cache->cache, p_type);
    p_stack->DirtyAll();
    return true;
}

uint32_t ZVStackGetCompositorType(ZVStack *p_stack)
{
    StackCache *t_cache = CacheOf(p_stack);
    return t_cache != nullptr ? ZVTileCacheGetCompositor(t_cache->cache) : 0;
}

void ZVStackSetAcceleratedRendering(ZVStack *p_stack, bool p_on)
{
    if (!p_on)
    {
        ZVStackDestroyTileCache(p_stack);
        return;
    }
    StackCache *t_cache = CacheOf(p_stack);
    if (t_cache == nullptr && (t_cache = MakeCache(p_stack, kAcceleratedLimit)) == nullptr)
        return;
    t_cache->accelerated = true;
    ZVTileCacheSetCompositor(t_cache->cache, kZVTileCacheCompositorSoftware);
    p_stack->DirtyAll();
}

bool ZVStackGetAcceleratedRendering(ZVStack *p_stack)
{
    StackCache *t_cache = CacheOf(p_stack);
    return t_cache != nullptr && t_cache->accelerated;
}

// On false, r_bytes is left untouched.
bool ZVStackGetTileCacheLimit(ZVStack *p_stack, uint32_t &r_bytes)
{
    StackCache *t_cache = CacheOf(p_stack);
    if (t_cache == nullptr)
        return false;
    r_bytes = ZVTileCacheGetCacheLimit(t_cache->cache);
    return true;
}

bool ZVStackGetTileCacheTileSize(ZVStack *p_stack, uint32_t &r_size)
{
    StackCache *t_cache = CacheOf(p_stack);
    if (t_cache == nullptr)
        return false;
    r_size = ZVTileCacheGetTileSize(t_cache->cache);
    return true;
}

bool ZVStackSetTileCacheLimit(ZVStack *p_stack, uint32_t p_bytes)
{
    StackCache *t_cache = CacheOf(p_stack);
    if (t_cache == nullptr)
        return false;
    ZVTileCacheSetCacheLimit(t_cache->cache, p_bytes);
    p_stack->DirtyAll();
    return true;
}

bool ZVStackSetTileCacheTileSize(ZVStack *p_stack, uint32_t p_size)
{
    StackCache *t_cache = CacheOf(p_stack);
    if (t_cache == nullptr)
        return false;
    ZVTileCacheSetTileSize(t_cache->cache, p_size);
    p_stack->DirtyAll();
    return true;
}

void ZVStackDestroyTileCache(ZVStack *p_stack)
{
    StackCache *t_cache = CacheOf(p_stack);
    if (t_cache == nullptr)
        return;
    // Detached first, so that a look-up through CacheOf during the rest of the teardown finds no
    // cache.
    p_stack->SetTileCache(nullptr);
    // The controls' layer ids named layers of this cache.
    if (ZVCard *t_card = p_stack->GetCurrentCard())
        t_card->ResetControlLayers();
    // The graphics cache goes before the StackCache, whose layer entries its callbacks point at.
    ZVTileCacheDestroy(t_cache->cache);
    delete t_cache;
}

bool ZVStackSetTileCacheScale(ZVStack *p_stack, uint32_t p_scale)
{
    StackCache *t_cache = CacheOf(p_stack);
    if (t_cache == nullptr || p_scale < 1 || p_scale > 8)
        return false;
    // An unchanged scale returns early and keeps the tiles.
    if (p_scale == t_cache->scale)
        return true;
    // Every tile was drawn at the old scale.
    t_cache->scale = p_scale;
    // The new scale is already stored here, because UpdateViewport reads it.
    ZVTileCacheFlush(t_cache->cache);
    UpdateViewport(p_stack, t_cache);
    p_stack->DirtyAll();
    return true;
}

ZVTileCache *ZVStackGetTileCache(ZVStack *p_stack)
{
    StackCache *t_cache = CacheOf(p_stack);
    return t_cache != nullptr ? t_cache->cache : nullptr;
}

bool ZVStackRenderTileFrame(ZVStack *p_stack)
{
    StackCache *t_cache = CacheOf(p_stack);
    ZVCard *t_card = p_stack->GetCurrentCard();
    if (t_cache == nullptr || t_card == nullptr)
        return false;
    UpdateViewport(p_stack, t_cache);
    if (!ZVTileCacheIsValid(t_cache->cache))
        ZVTileCacheFlush(t_cache->cache);
    // The entries of the last frame are dropped before a new one begins; Declare fills the list
    // again.
    t_cache->layers.clear();
    ZVTileCacheBeginFrame(t_cache->cache);
    t_card->RenderTileLayers();
    ZVTileCacheLayerRecord t_window{};
    // Declared after the card's layers, which puts it behind them. The id starts at 0 and is
    // carried from frame to frame.
    t_window.id = t_cache->window_layer;
    t_window.rect = t_window.clip = ZVGIntegerRectangle{0, 0, 8192, 8192};
    t_window.opaque = true;
    t_window.opacity = 255;
    t_window.ink = kInkBlendSrcOver;
    t_window.callback = DrawWindowBackground;
    ZVTileCacheRenderScenery(t_cache->cache, &t_window);
    t_cache->window_layer = t_window.id;
    ZVTileCacheEndFrame(t_cache->cache);
    return ZVTileCacheIsValid(t_cache->cache);
}

bool ZVStackCompositeTileFrame(ZVStack *p_stack, ZVTileCacheSurface *p_surface, const ZVGIntegerRectangle &p_area)
{
    StackCache *t_cache = CacheOf(p_stack);
    if (t_cache == nullptr || !ZVTileCacheIsValid(t_cache->cache))
        return false;
    ZVGRegionRef t_region = nullptr;
    if (!ZVGRegionCreate(t_region))
        return false;
    // If the region cannot be set, nothing is composited; either way the region is released below.
    bool t_ok = ZVGRegionSetRect(t_region, p_area) && ZVTileCacheComposite(t_cache->cache, p_surface, t_region);
    ZVGRegionDestroy(t_region);
    return t_ok;
}
