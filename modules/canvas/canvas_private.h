// What the canvas module's value types share: their payloads, the interning maker, the list readers, the
// in-out store, the error types and the name tables. Private to modules/canvas.
#pragma once

#include <cstdint>

#include "foundation/error.h"
#include "foundation/string_format.h"
#include "foundation/typeinfo.h"
#include "foundation/value.h"
#include "graphics/context.h"
#include "graphics/geometry.h"
#include "graphics/image.h"
#include "graphics/layer_effects.h"
#include "graphics/paint.h"
#include "graphics/path.h"
#include "graphics/platform_text.h"
#include "modules/canvas/canvas.h"

// ---- Payloads, in the order their fields are listed.

struct ZVCanvasPaintPayload
{
    ZVValueRef color; // solid paint
};

struct ZVCanvasPatternPayload
{
    ZVValueRef image;
    ZVValueRef transform;
};

struct ZVCanvasGradientStopPayload
{
    float offset;
    ZVValueRef color;
};

struct ZVCanvasGradientPayload
{
    int32_t type;
    ZVProperListRef ramp;
    uint8_t flags; // bit 0 mirror, bit 1 wrap
    int32_t repeat;
    ZVValueRef transform;
    int32_t filter;
};

struct ZVCanvasImagePayload
{
    ZVGImageRef image;
};

struct ZVCanvasPathPayload
{
    ZVGPathRef path;
};

struct ZVCanvasEffectPayload
{
    int32_t type;
    int32_t blend_mode;
    ZVValueRef color;
    float size, spread, distance, angle;
    bool knockout;
    int32_t source;
};

struct ZVCanvasFontPayload
{
    ZVStringRef name;
    uint32_t style; // bit 0 bold, bit 1 italic
    float size;
    ZVGPlatformFontRef font;
};

constexpr uint8_t kZVCanvasGradientFlagMirror = 1u << 0;
constexpr uint8_t kZVCanvasGradientFlagWrap = 1u << 1;

// ---- Error types (named type infos, alive between the module's start and end).

enum ZVCanvasErrorKind : uint32_t
{
    kZVCanvasErrorRectangleListFormat,
    kZVCanvasErrorPointListFormat,
    kZVCanvasErrorColorListFormat,
    kZVCanvasErrorScaleListFormat,
    kZVCanvasErrorTranslationListFormat,
    kZVCanvasErrorSkewListFormat,
    kZVCanvasErrorRadiiListFormat,
    kZVCanvasErrorImageSizeListFormat,
    kZVCanvasErrorTransformMatrixListFormat,
    kZVCanvasErrorTransformDecompose,
    kZVCanvasErrorImageRepReferenced,
    kZVCanvasErrorImageRepData,
    kZVCanvasErrorImageRepPixels,
    kZVCanvasErrorImageRepGetGeometry,
    kZVCanvasErrorImageRepGetMetadata,
    kZVCanvasErrorImageRepGetDensity,
    kZVCanvasErrorImageRepLock,
    kZVCanvasErrorGradientInvalidRamp,
    kZVCanvasErrorGradientStopRange,
    kZVCanvasErrorGradientStopOrder,
    kZVCanvasErrorGradientType,
    kZVCanvasErrorEffectInvalidProperty,
    kZVCanvasErrorEffectPropertyNotAvailable,
    kZVCanvasErrorEffectPropertyInvalidValue,
    kZVCanvasErrorPathPointListFormat,
    kZVCanvasErrorSVGPathParse,
    kZVCanvasErrorCount
};

// Throws the error (no info keys); always false.
bool ZVCanvasThrow(ZVCanvasErrorKind p_kind);
// Throws with key/value pairs (const char *, ZVValueRef) ended by a null key; always false.
bool ZVCanvasThrowWithInfo(ZVCanvasErrorKind p_kind, ...);

// ---- Name tables.

enum ZVCanvasNameTable : uint32_t
{
    kZVCanvasNamesBlendMode,
    kZVCanvasNamesEffectType,
    kZVCanvasNamesEffectProperty,
    kZVCanvasNamesEffectSource,
    kZVCanvasNamesGradientType,
    kZVCanvasNamesFillRule,
    kZVCanvasNamesImageQuality,
    kZVCanvasNamesJoinStyle,
    kZVCanvasNamesCapStyle,
    kZVCanvasNameTableCount
};

// The first index whose name matches caselessly and normalised; false when none does.
bool ZVCanvasNameLookup(ZVCanvasNameTable p_table, ZVStringRef p_name, int32_t &r_index);
// The name of an index (borrowed), or null when the index has none.
ZVStringRef ZVCanvasNameOf(ZVCanvasNameTable p_table, int32_t p_index);

// ---- Makers and stores.

// Makes a custom value of the type with a copy of the payload, whose value references are borrowed: the
// retain function (null for a payload of plain numbers) takes the value's own references to them once the
// copy is in place, so a failed creation leaks nothing. Then interns it.
bool ZVCanvasMakeInterned(ZVTypeInfoRef p_type, const void *p_payload, size_t p_size, void (*p_retain)(void *),
                          ZVValueRef &r_value);
// Payload of a canvas value.
template <typename T> T &ZVCanvasPayload(ZVValueRef p_value)
{
    return *static_cast<T *>(ZVCanvasPayloadPtr(p_value));
}
// Puts a new value (taken over) into an in-out variable when it differs, releasing the old one.
void ZVCanvasStore(ZVValueRef p_new, ZVValueRef &x_variable);
// Hands a value (taken over) out through an out-parameter, releasing what it held.
void ZVCanvasGive(ZVValueRef p_new, ZVValueRef &r_result);

// Whether the value is of the canvas type (or a type based on it).
bool ZVCanvasValueIsOfType(ZVValueRef p_value, ZVTypeInfoRef p_type);

// Lists of numbers: exactly p_count numbers (or foreign values that convert to a number) read as doubles.
// False with the error of the kind pending otherwise.
bool ZVCanvasReadNumberList(ZVProperListRef p_list, uint32_t p_count, ZVCanvasErrorKind p_error, double *r_numbers);
// 1 or 2 numbers; one stands for both.
bool ZVCanvasReadScaleList(ZVProperListRef p_list, ZVCanvasErrorKind p_error, double r_scale[2]);
// A number of a list element (a number value or a foreign value converting to one).
bool ZVCanvasNumberOfElement(ZVValueRef p_element, double &r_number);

// A proper list of the numbers (made as real numbers).
bool ZVCanvasMakeNumberList(const double *p_numbers, uint32_t p_count, ZVProperListRef &r_list);

// The shared values made at the start.
ZVValueRef ZVCanvasIdentityTransform();
ZVValueRef ZVCanvasDefaultColor();
ZVValueRef ZVCanvasEmptyPath();

// The colour as 0xAARRGGBB, each component limited to 0..1 and truncated.
uint32_t ZVCanvasColorToARGB(ZVValueRef p_color);
// The decomposed transform parts; false with TransformDecomposeError pending.
bool ZVCanvasTransformDecompose(const ZVGAffineTransform &p_transform, float r_scale[2], float &r_rotation,
                                float r_skew[2], float r_translation[2]);
ZVGAffineTransform ZVCanvasTransformCompose(const float p_scale[2], float p_rotation, const float p_skew[2],
                                            const float p_translation[2]);

// The effect record of an effect value.
void ZVCanvasEffectFillLayerEffects(ZVValueRef p_effect, bool p_effect_only, ZVGLayerEffects &x_effects);
// The font request of a font value.
void ZVCanvasFontGetRequest(ZVValueRef p_font, ZVGPlatformFontRequest &r_request);
// The default font (made on first use).
bool ZVCanvasDefaultFont(ZVValueRef &r_font);

// Per-type start and end, called by the module's start in registration order.
bool ZVCanvasRegisterTypes();
void ZVCanvasUnregisterTypes();

// Each type's callback table, defined beside its operations.
extern const ZVCustomTypeCallbacks kZVCanvasRectangleCallbacks;
extern const ZVCustomTypeCallbacks kZVCanvasPointCallbacks;
extern const ZVCustomTypeCallbacks kZVCanvasColorCallbacks;
extern const ZVCustomTypeCallbacks kZVCanvasTransformCallbacks;
extern const ZVCustomTypeCallbacks kZVCanvasImageCallbacks;
extern const ZVCustomTypeCallbacks kZVCanvasSolidPaintCallbacks;
extern const ZVCustomTypeCallbacks kZVCanvasPatternCallbacks;
extern const ZVCustomTypeCallbacks kZVCanvasGradientCallbacks;
extern const ZVCustomTypeCallbacks kZVCanvasGradientStopCallbacks;
extern const ZVCustomTypeCallbacks kZVCanvasPathCallbacks;
extern const ZVCustomTypeCallbacks kZVCanvasEffectCallbacks;
extern const ZVCustomTypeCallbacks kZVCanvasFontCallbacks;
extern const ZVCustomTypeCallbacks kZVCanvasCanvasCallbacks;

// The copy shared by every canvas type: the same value.
bool ZVCanvasCopySame(ZVValueRef p_value, bool p_release, ZVValueRef &r_copy);
// Equality and hash over the payload's bytes (the geometry types).
bool ZVCanvasEqualBytes(ZVValueRef p_value, ZVValueRef p_other, size_t p_size);
void ZVCanvasReleaseDefaultFont();
