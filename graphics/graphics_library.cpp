// Library lifetime.
#include "graphics/graphics.h"
#include "graphics/platform_text.h"

bool ZVGraphicsInitialize()
{
    // Text services (fontconfig reads its whole configuration) and the measure cache start on the first text
    // loaded, drawn or measured: a program that shows no text never pays for them. Only the default paint
    // decides.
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
