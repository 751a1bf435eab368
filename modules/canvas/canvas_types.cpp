// The 14 canvas types, registered in a fixed order at the module's start and released at its end.
#include <cstring>

#include "foundation/error.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "modules/canvas/canvas_private.h"

// These slots hold the canvas types for the rest of the module: they are null until
// ZVCanvasRegisterTypes walks the type table and fills them one by one, and
// ZVCanvasUnregisterTypes walks the same table to release them. The accessor functions only read
// the slots, so they give null for a type that has not been registered yet. Creating a canvas
// value passes its slot to the interning maker, so registration has to come first. The copy and
// byte comparison at the end serve the callback tables of the types.
ZVTypeInfoRef kZVCanvasRectangleTypeInfo = nullptr;
ZVTypeInfoRef kZVCanvasPointTypeInfo = nullptr;
ZVTypeInfoRef kZVCanvasColorTypeInfo = nullptr;
ZVTypeInfoRef kZVCanvasTransformTypeInfo = nullptr;
ZVTypeInfoRef kZVCanvasImageTypeInfo = nullptr;
ZVTypeInfoRef kZVCanvasPaintTypeInfo = nullptr;
ZVTypeInfoRef kZVCanvasSolidPaintTypeInfo = nullptr;
ZVTypeInfoRef kZVCanvasPatternTypeInfo = nullptr;
ZVTypeInfoRef kZVCanvasGradientTypeInfo = nullptr;
ZVTypeInfoRef kZVCanvasGradientStopTypeInfo = nullptr;
ZVTypeInfoRef kZVCanvasPathTypeInfo = nullptr;
ZVTypeInfoRef kZVCanvasEffectTypeInfo = nullptr;
ZVTypeInfoRef kZVCanvasFontTypeInfo = nullptr;
ZVTypeInfoRef kZVCanvasTypeInfo = nullptr;

ZVTypeInfoRef ZVCanvasRectangleTypeInfo() { return kZVCanvasRectangleTypeInfo; }
ZVTypeInfoRef ZVCanvasPointTypeInfo() { return kZVCanvasPointTypeInfo; }
ZVTypeInfoRef ZVCanvasColorTypeInfo() { return kZVCanvasColorTypeInfo; }
ZVTypeInfoRef ZVCanvasTransformTypeInfo() { return kZVCanvasTransformTypeInfo; }
ZVTypeInfoRef ZVCanvasImageTypeInfo() { return kZVCanvasImageTypeInfo; }
ZVTypeInfoRef ZVCanvasPaintTypeInfo() { return kZVCanvasPaintTypeInfo; }
ZVTypeInfoRef ZVCanvasSolidPaintTypeInfo() { return kZVCanvasSolidPaintTypeInfo; }
ZVTypeInfoRef ZVCanvasPatternTypeInfo() { return kZVCanvasPatternTypeInfo; }
ZVTypeInfoRef ZVCanvasGradientTypeInfo() { return kZVCanvasGradientTypeInfo; }
ZVTypeInfoRef ZVCanvasGradientStopTypeInfo() { return kZVCanvasGradientStopTypeInfo; }
ZVTypeInfoRef ZVCanvasPathTypeInfo() { return kZVCanvasPathTypeInfo; }
ZVTypeInfoRef ZVCanvasEffectTypeInfo() { return kZVCanvasEffectTypeInfo; }
ZVTypeInfoRef ZVCanvasFontTypeInfo() { return kZVCanvasFontTypeInfo; }
ZVTypeInfoRef ZVCanvasTypeInfo() { return kZVCanvasTypeInfo; }

namespace
{

// The abstract paint has no operations of its own.
const ZVCustomTypeCallbacks kPaintCallbacks = {};

// One type to register. It holds addresses of slots, not their contents, because the table is
// built while the slots are still null.
struct TypeRow
{
    const char *name;
    ZVTypeInfoRef *slot;
    // Read through the pointer when the row is registered, so the base's own row must stand
    // earlier in the table.
    ZVTypeInfoRef *base; // null: the null type
    const ZVCustomTypeCallbacks *callbacks;
};

// The order matters: Paint comes before SolidPaint, Pattern and Gradient, which take its slot as
// their base. Moved ahead of it, they would be created with a null base.
const TypeRow kTypeRows[] = {
    {"com.quorvane.canvas.Rectangle", &kZVCanvasRectangleTypeInfo, nullptr, &kZVCanvasRectangleCallbacks},
    {"com.quorvane.canvas.Point", &kZVCanvasPointTypeInfo, nullptr, &kZVCanvasPointCallbacks},
    {"com.quorvane.canvas.Color", &kZVCanvasColorTypeInfo, nullptr, &kZVCanvasColorCallbacks},
    {"com.quorvane.canvas.Transform", &kZVCanvasTransformTypeInfo, nullptr, &kZVCanvasTransformCallbacks},
    {"com.quorvane.canvas.Image", &kZVCanvasImageTypeInfo, nullptr, &kZVCanvasImageCallbacks},
    {"com.quorvane.canvas.Paint", &kZVCanvasPaintTypeInfo, nullptr, &kPaintCallbacks},
    {"com.quorvane.canvas.SolidPaint", &kZVCanvasSolidPaintTypeInfo, &kZVCanvasPaintTypeInfo,
     &kZVCanvasSolidPaintCallbacks},
    {"com.quorvane.canvas.Pattern", &kZVCanvasPatternTypeInfo, &kZVCanvasPaintTypeInfo, &kZVCanvasPatternCallbacks},
    {"com.quorvane.canvas.Gradient", &kZVCanvasGradientTypeInfo, &kZVCanvasPaintTypeInfo,
     &kZVCanvasGradientCallbacks},
    {"com.quorvane.canvas.GradientStop", &kZVCanvasGradientStopTypeInfo, nullptr, &kZVCanvasGradientStopCallbacks},
    {"com.quorvane.canvas.Path", &kZVCanvasPathTypeInfo, nullptr, &kZVCanvasPathCallbacks},
    {"com.quorvane.canvas.Effect", &kZVCanvasEffectTypeInfo, nullptr, &kZVCanvasEffectCallbacks},
    {"com.quorvane.canvas.Font", &kZVCanvasFontTypeInfo, nullptr, &kZVCanvasFontCallbacks},
    {"com.quorvane.canvas.Canvas", &kZVCanvasTypeInfo, nullptr, &kZVCanvasCanvasCallbacks},
};

} // namespace

bool ZVCanvasRegisterTypes()
{
    for (const TypeRow &t_row : kTypeRows)
    {
        // Stops at the first type that cannot be made. The rows before it keep their types and the
        // later slots are not filled.
        if (!ZVNamedCustomTypeInfoCreate(ZVNAME(t_row.name), t_row.base != nullptr ? *t_row.base : kZVNullTypeInfo,
                                         t_row.callbacks, *t_row.slot))
            return false;
    }
    return true;
}

void ZVCanvasReleaseNamedType(ZVTypeInfoRef &x_type);

void ZVCanvasUnregisterTypes()
{
    for (const TypeRow &t_row : kTypeRows)
        ZVCanvasReleaseNamedType(*t_row.slot);
}

// Canvas values are changed by making new ones, so a copy can be the same pointer. With p_release
// the caller's reference passes to r_copy; otherwise a new reference is taken and the caller keeps
// its own.
bool ZVCanvasCopySame(ZVValueRef p_value, bool p_release, ZVValueRef &r_copy)
{
    r_copy = p_release ? p_value : ZVValueRetain(p_value);
    return true;
}

// The same pointer settles most interned comparisons without reading the payload. p_size must be
// the full payload size of both values, and the payload must be plain data: a reference inside it
// would be compared by address.
bool ZVCanvasEqualBytes(ZVValueRef p_value, ZVValueRef p_other, size_t p_size)
{
    return p_value == p_other || memcmp(ZVCanvasPayloadPtr(p_value), ZVCanvasPayloadPtr(p_other), p_size) == 0;
}
