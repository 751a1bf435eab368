#include "engine/objects/drawing_services.h"

#include "engine/objects/object.h"

namespace
{

// A context with no graphics layer behind it reads as a full-colour one, so colours are chosen as for a
// real screen.
uint32_t DefaultGetDepth(ZVContext *)
{
    return 32;
}

void DefaultSetForegroundColor(ZVContext *, const ZVColor &) {}
void DefaultSetFillPattern(ZVContext *, const ZVObjectPattern &, ZVPoint) {}
void DefaultFillRect(ZVContext *, const ZVRectangle &) {}
void DefaultFillPolygon(ZVContext *, const ZVPoint *, uint32_t) {}
void DefaultStrokeRect(ZVContext *, const ZVRectangle &, uint32_t) {}
void DefaultSetDashes(ZVContext *, uint32_t, const uint8_t *, uint32_t) {}
void DefaultSaveLineSettings(ZVContext *) {}
void DefaultRestoreLineSettings(ZVContext *) {}
void DefaultDrawText(ZVContext *, int32_t, int32_t, ZVStringRef, ZVFont *, bool) {}

// No graphics layer: no bitmap is made, and the snapshot fails as out of memory does.
ZVImageBitmap *DefaultRenderSnapshot(ZVObject *, const ZVRectangle &, uint32_t, uint32_t, bool)
{
    return nullptr;
}

// No pixels to compare: only the rectangle test, which the caller made first, can answer true.
bool DefaultShapesIntersect(ZVObject *, const ZVObjectShape &, ZVObject *, const ZVObjectShape &,
                            const ZVRectangle &, uint32_t)
{
    return false;
}

// No bitmap effects are drawn, so they grow nothing.
ZVRectangle DefaultBitmapEffectsGrowRect(ZVObject *, const ZVRectangle &p_rect)
{
    return p_rect;
}

// Without a device scale, device coordinates are the object's own.
ZVRectangle DefaultGetDeviceRect(ZVObject *p_object)
{
    return p_object->GetRect();
}

void DefaultInitialize()
{
}

void DefaultGcontextSave(void *)
{
}

void DefaultGcontextRestore(void *)
{
}

void DefaultGcontextConcatTransform(void *, const float[6])
{
}

ZVContext *DefaultContextCreate(void *)
{
    return nullptr;
}

void DefaultContextDestroy(ZVContext *)
{
}

void DefaultContextBeginSprite(ZVContext *, int32_t, int32_t, const ZVRectangle &)
{
}

void DefaultCardDrawBackground(ZVCard *, ZVContext *, const ZVRectangle &)
{
}

void DefaultCardDrawForeground(ZVCard *, ZVContext *, const ZVRectangle &)
{
}

bool DefaultBitmapEffectsAllowOpaque(ZVObject *)
{
    return false;
}

constexpr ZVDrawingServices kDefaults = {
    DefaultGetDepth,       DefaultSetForegroundColor, DefaultSetFillPattern,        DefaultFillRect,
    DefaultFillPolygon,    DefaultStrokeRect,         DefaultSetDashes,             DefaultSaveLineSettings,
    DefaultRestoreLineSettings, DefaultDrawText,      DefaultRenderSnapshot,        DefaultShapesIntersect,
    DefaultBitmapEffectsGrowRect, DefaultGetDeviceRect, DefaultInitialize, DefaultGcontextSave, DefaultGcontextRestore, DefaultGcontextConcatTransform, DefaultContextCreate, DefaultContextDestroy, DefaultContextBeginSprite, DefaultCardDrawBackground, DefaultCardDrawForeground, DefaultBitmapEffectsAllowOpaque};

} // namespace

constinit ZVSeam<ZVDrawingServices> g_zv_drawing_services("drawing", kDefaults);
