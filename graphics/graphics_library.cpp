// Library lifetime.
#include "graphics/graphics.h"
#include "graphics/platform_text.h"

bool ZVGraphicsInitialize()
{
    // Text services that cannot start now start on the first text drawn or measured: drawing without them
    // still works, so only the default paint decides.
    ZVGPlatformTextInitialize();
    ZVGTextMeasureCacheInitialize();
    return ZVGPaintCreateWithSolidColor(0, 0, 0, 1, kZVGDefaultPaint);
}

void ZVGraphicsFinalize()
{
    // The global keeps its value: contexts that outlive the library still hold their own references.
    ZVGPaintRelease(kZVGDefaultPaint);
    ZVGPlatformTextFinalize();
    ZVGTextMeasureCacheFinalize();
}

void ZVGraphicsCompact()
{
    ZVGTextMeasureCacheClear();
}
