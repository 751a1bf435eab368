// Neutral stand-ins until the graphics library lands: no tile cache, no drawing context.
#include "engine/objects/tile_cache_hooks.h"

// Weak, so an ordinary definition of the same function elsewhere in the link takes its place
// without a duplicate symbol error.
__attribute__((weak)) bool ZVTileCacheIsFlushed(void *)
{
    return true;
}

__attribute__((weak)) void ZVTileCacheInsertScenery(void *, uint32_t, const ZVRectangle32 &) {}
__attribute__((weak)) void ZVTileCacheRemoveScenery(void *, uint32_t, const ZVRectangle32 &) {}
__attribute__((weak)) void ZVTileCacheRemoveSprite(void *, uint32_t) {}
// The layer is left untouched, so its id stays as the caller passed it.
__attribute__((weak)) void ZVTileCacheRenderScenery(void *, ZVTileCacheLayer *) {}
__attribute__((weak)) void ZVTileCacheRenderSprite(void *, ZVTileCacheLayer *) {}

__attribute__((weak)) void ZVGContextSave(void *) {}
__attribute__((weak)) void ZVGContextRestore(void *) {}
__attribute__((weak)) void ZVGContextConcatTransform(void *, const float[6]) {}

// Callers must be ready for null, the answer that no context can be made.
__attribute__((weak)) ZVContext *ZVGraphicsContextCreate(void *)
{
    return nullptr;
}

__attribute__((weak)) void ZVGraphicsContextDestroy(ZVContext *) {}
__attribute__((weak)) void ZVGraphicsContextBeginSprite(ZVContext *, int32_t, int32_t, const ZVRectangle &) {}
