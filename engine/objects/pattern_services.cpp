#include "engine/objects/pattern_services.h"

static ZVImagePattern *DefaultAcquire(uint32_t, ZVObject *)
{
    return nullptr;
}

static void DefaultRelease(ZVImagePattern *)
{
}

static bool DefaultStackHasOpenPatterns(ZVObject *)
{
    return false;
}

static constexpr ZVImagePatternServices kDefaults = {
    DefaultAcquire,
    DefaultRelease,
    DefaultStackHasOpenPatterns,
};

constinit ZVSeam<ZVImagePatternServices> g_zv_pattern_services("patterns", kDefaults);
