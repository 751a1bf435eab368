// Library lifetime.
#include "graphics/graphics.h"

bool ZVGraphicsInitialize()
{
    return ZVGPaintCreateWithSolidColor(0, 0, 0, 1, kZVGDefaultPaint);
}

void ZVGraphicsFinalize()
{
    // The global keeps its value: contexts that outlive the library still hold their own references.
    ZVGPaintRelease(kZVGDefaultPaint);
}
