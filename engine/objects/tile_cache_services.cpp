/*
 * Stands in for the tile cache when there is none: it reports a cache that is not valid and
 * already flushed, and ignores drawing, invalidating and scrolling. The functions reach callers
 * through the kDefaults table in g_zv_tile_cache_services.
 */
#include "engine/objects/tile_cache_services.h"

static bool DefaultIsValid(void *)
{
    return false;
}

static bool DefaultIsFlushed(void *)
{
    return true;
}

static void DefaultInsertScenery(void *, uint32_t, const ZVRectangle32 &)
{
}

static void DefaultRemoveScenery(void *, uint32_t, const ZVRectangle32 &)
{
}

static void DefaultRemoveSprite(void *, uint32_t)
{
}

static void DefaultRenderScenery(void *, ZVTileCacheLayer *)
{
}

static void DefaultRenderSprite(void *, ZVTileCacheLayer *)
{
}

static void DefaultInvalidateScenery(void *, const ZVRectangle32 &)
{
}

static void DefaultInvalidateSprite(void *, uint32_t, const ZVRectangle32 &)
{
}

static void DefaultScrollSprite(void *, uint32_t, int32_t, int32_t)
{
}

// The order must follow ZVTileCacheServices. Several neighbours share a signature, such as
// is_valid and is_flushed, so swapping them would still compile.
static constexpr ZVTileCacheServices kDefaults = {
    DefaultIsValid,
    DefaultIsFlushed,
    DefaultInsertScenery,
    DefaultRemoveScenery,
    DefaultRemoveSprite,
    DefaultRenderScenery,
    DefaultRenderSprite,
    DefaultInvalidateScenery,
    DefaultInvalidateSprite,
    DefaultScrollSprite,
};

constinit ZVSeam<ZVTileCacheServices> g_zv_tile_cache_services("tile cache", kDefaults);
