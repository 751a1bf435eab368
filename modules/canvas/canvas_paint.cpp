// Paints: solid colours, image patterns and gradients with their stops, and how each becomes a graphics
// paint when a canvas draws with it.
#include <cmath>

#include "foundation/hash.h"
#include "foundation/memory.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "modules/canvas/canvas_private.h"

namespace
{

// ---- Solid paints.

void SolidDestroy(ZVValueRef p_value)
{
    // Gives back the one reference a solid paint owns, the counterpart of the retain in
    // SolidRetain.
    ZVValueRelease(ZVCanvasPayload<ZVCanvasPaintPayload>(p_value).color);
}

bool SolidEqual(ZVValueRef p_value, ZVValueRef p_other)
{
    return ZVValueIsEqualTo(ZVCanvasPayload<ZVCanvasPaintPayload>(p_value).color,
                            ZVCanvasPayload<ZVCanvasPaintPayload>(p_other).color);
}

uint32_t SolidHash(ZVValueRef p_value)
{
    return ZVValueHash(ZVCanvasPayload<ZVCanvasPaintPayload>(p_value).color);
}

// Runs on the payload handed to ZVCanvasMakeInterned. The payload is assembled from borrowed
// references, so this retain is what gives the finished paint its own hold on the colour, matched
// later by SolidDestroy.
void SolidRetain(void *p_payload)
{
    ZVValueRetain(static_cast<ZVCanvasPaintPayload *>(p_payload)->color);
}

// Builds the payload on the stack from a borrowed colour. On success the caller owns one reference
// in r_paint and passes it on with ZVCanvasGive or ZVCanvasStore; on false there is nothing to
// hand over. The other Make helpers follow the same contract.
bool MakeSolid(ZVValueRef p_color, ZVValueRef &r_paint)
{
    ZVCanvasPaintPayload t_payload = {p_color};
    return ZVCanvasMakeInterned(kZVCanvasSolidPaintTypeInfo, &t_payload, sizeof(t_payload), SolidRetain, r_paint);
}

// ---- Patterns.

void PatternDestroy(ZVValueRef p_value)
{
    ZVCanvasPatternPayload &t_payload = ZVCanvasPayload<ZVCanvasPatternPayload>(p_value);
    ZVValueRelease(t_payload.image);
    ZVValueRelease(t_payload.transform);
}

bool PatternEqual(ZVValueRef p_value, ZVValueRef p_other)
{
    ZVCanvasPatternPayload &t_left = ZVCanvasPayload<ZVCanvasPatternPayload>(p_value);
    ZVCanvasPatternPayload &t_right = ZVCanvasPayload<ZVCanvasPatternPayload>(p_other);
    return ZVValueIsEqualTo(t_left.image, t_right.image) && ZVValueIsEqualTo(t_left.transform, t_right.transform);
}

// XOR mixes the two hashes regardless of order, which costs nothing but an occasional collision,
// because PatternEqual still compares image with image and transform with transform.
uint32_t PatternHash(ZVValueRef p_value)
{
    ZVCanvasPatternPayload &t_payload = ZVCanvasPayload<ZVCanvasPatternPayload>(p_value);
    return ZVValueHash(t_payload.transform) ^ ZVValueHash(t_payload.image);
}

// Must retain exactly the fields that PatternDestroy releases. A reference field added to the
// payload needs a line in both, and in PatternEqual and PatternHash as well.
void PatternRetain(void *p_payload)
{
    ZVValueRetain(static_cast<ZVCanvasPatternPayload *>(p_payload)->image);
    ZVValueRetain(static_cast<ZVCanvasPatternPayload *>(p_payload)->transform);
}

bool MakePattern(ZVValueRef p_image, ZVValueRef p_transform, ZVValueRef &r_pattern)
{
    ZVCanvasPatternPayload t_payload = {p_image, p_transform};
    return ZVCanvasMakeInterned(kZVCanvasPatternTypeInfo, &t_payload, sizeof(t_payload), PatternRetain, r_pattern);
}

// Shared tail of the scaled, rotated and translated constructors. If either the transform or the
// pattern can't be made, r_pattern is left as it was.
void GivePatternWith(ZVValueRef p_image, const ZVGAffineTransform &p_transform, ZVValueRef &r_pattern)
{
    ZVValueRef t_transform = nullptr, t_pattern = nullptr;
    if (!ZVCanvasTransformCreateWithZVGAffineTransform(p_transform, t_transform))
        return;
    if (MakePattern(p_image, t_transform, t_pattern))
        ZVCanvasGive(t_pattern, r_pattern);
    // PatternRetain has taken the pattern's own reference by now, so the local one is dropped
    // whether or not the pattern was made.
    ZVValueRelease(t_transform);
}

// Replaces the pattern in x_pattern with a new one instead of writing into its payload, so other
// holders of the old value keep the transform they had. The existing transform is the first
// operand and p_m the second; matrix products don't commute, so swapping them would change the
// result of every scale, rotate and translate.
void PatternConcat(ZVValueRef &x_pattern, const ZVGAffineTransform &p_m)
{
    // A plain copy of the payload that takes no references. Its image and transform stay alive
    // because x_pattern still holds the old pattern until ZVCanvasStore runs, after the new
    // pattern has retained what it needs.
    ZVCanvasPatternPayload t_payload = ZVCanvasPayload<ZVCanvasPatternPayload>(x_pattern);
    ZVValueRef t_transform = nullptr, t_pattern = nullptr;
    if (!ZVCanvasTransformCreateWithZVGAffineTransform(
            ZVGAffineTransformConcat(ZVCanvasTransformGetZVGAffineTransform(t_payload.transform), p_m), t_transform))
        return;
    if (MakePattern(t_payload.image, t_transform, t_pattern))
        ZVCanvasStore(t_pattern, x_pattern);
    ZVValueRelease(t_transform);
}

// ---- Stops.

void StopDestroy(ZVValueRef p_value)
{
    ZVValueRelease(ZVCanvasPayload<ZVCanvasGradientStopPayload>(p_value).color);
}

// Offsets are compared exactly, with no tolerance, so two stops that differ only in the last bit
// of the offset are different values.
bool StopEqual(ZVValueRef p_value, ZVValueRef p_other)
{
    ZVCanvasGradientStopPayload &t_left = ZVCanvasPayload<ZVCanvasGradientStopPayload>(p_value);
    ZVCanvasGradientStopPayload &t_right = ZVCanvasPayload<ZVCanvasGradientStopPayload>(p_other);
    return t_left.offset == t_right.offset && ZVValueIsEqualTo(t_left.color, t_right.color);
}

uint32_t StopHash(ZVValueRef p_value)
{
    ZVCanvasGradientStopPayload &t_payload = ZVCanvasPayload<ZVCanvasGradientStopPayload>(p_value);
    double t_offset = t_payload.offset;
    return ZVValueHash(t_payload.color) ^ ZVHashBytes(&t_offset, sizeof(t_offset));
}

void StopRetain(void *p_payload)
{
    ZVValueRetain(static_cast<ZVCanvasGradientStopPayload *>(p_payload)->color);
}

// The offset is stored as given. Its range is checked only when the stop joins a gradient, in
// CheckRamp or ZVCanvasGradientAddStop.
bool MakeStop(float p_offset, ZVValueRef p_color, ZVValueRef &r_stop)
{
    ZVCanvasGradientStopPayload t_payload = {p_offset, p_color};
    return ZVCanvasMakeInterned(kZVCanvasGradientStopTypeInfo, &t_payload, sizeof(t_payload), StopRetain, r_stop);
}

// ---- Gradients.

void GradientDestroy(ZVValueRef p_value)
{
    ZVCanvasGradientPayload &t_payload = ZVCanvasPayload<ZVCanvasGradientPayload>(p_value);
    ZVValueRelease(t_payload.ramp);
    ZVValueRelease(t_payload.transform);
}

// Every setting that affects drawing takes part, so changing one flag or the repeat count gives a
// gradient unequal to the old one. The cheap integer fields come first, so the ramp and transform
// are compared only when those match.
bool GradientEqual(ZVValueRef p_value, ZVValueRef p_other)
{
    ZVCanvasGradientPayload &t_left = ZVCanvasPayload<ZVCanvasGradientPayload>(p_value);
    ZVCanvasGradientPayload &t_right = ZVCanvasPayload<ZVCanvasGradientPayload>(p_other);
    return t_left.type == t_right.type && t_left.flags == t_right.flags && t_left.repeat == t_right.repeat &&
           t_left.filter == t_right.filter && ZVValueIsEqualTo(t_left.ramp, t_right.ramp) &&
           ZVValueIsEqualTo(t_left.transform, t_right.transform);
}

// The shifts bind tighter than the XORs, so type, repeat and flags start at bits 0, 8 and 16: with
// all three equal to 1 they contribute 0x10101. The filter is left out, so gradients differing
// only in filter share a hash and are told apart by GradientEqual.
uint32_t GradientHash(ZVValueRef p_value)
{
    ZVCanvasGradientPayload &t_payload = ZVCanvasPayload<ZVCanvasGradientPayload>(p_value);
    return ZVValueHash(t_payload.ramp) ^ ZVValueHash(t_payload.transform) ^ uint32_t(t_payload.type) ^
           uint32_t(t_payload.repeat) << 8 ^ uint32_t(t_payload.flags) << 16;
}

void GradientRetain(void *p_payload)
{
    ZVValueRetain(static_cast<ZVCanvasGradientPayload *>(p_payload)->ramp);
    ZVValueRetain(static_cast<ZVCanvasGradientPayload *>(p_payload)->transform);
}

bool MakeGradient(const ZVCanvasGradientPayload &p_payload, ZVValueRef &r_gradient)
{
    return ZVCanvasMakeInterned(kZVCanvasGradientTypeInfo, &p_payload, sizeof(p_payload), GradientRetain,
                                r_gradient);
}

// Common end of the gradient setters. They copy the payload, change one field and pass it here;
// the new gradient retains its ramp and transform before ZVCanvasStore replaces the old one. If it
// can't be made, x_gradient stays unchanged.
void ReplaceGradient(const ZVCanvasGradientPayload &p_payload, ZVValueRef &x_gradient)
{
    ZVValueRef t_gradient = nullptr;
    if (MakeGradient(p_payload, t_gradient))
        ZVCanvasStore(t_gradient, x_gradient);
}

// Returns the payload by value so that callers may edit it freely without touching the shared
// gradient. The copy owns no references: its ramp and transform are valid only while p_gradient,
// or another owner, holds them.
ZVCanvasGradientPayload GradientOf(ZVValueRef p_gradient)
{
    return ZVCanvasPayload<ZVCanvasGradientPayload>(p_gradient);
}

// Reads the payload without a type check, so the caller must already know that p_stop is a stop.
float StopOffset(ZVValueRef p_stop)
{
    return ZVCanvasPayload<ZVCanvasGradientStopPayload>(p_stop).offset;
}

// Separates a silent refusal from one that has raised an error. Callers here go on only with
// kRampGood and return on the other two.
enum RampCheck
{
    kRampGood,
    kRampNotStops, // an element that is not a stop: the operation stops without an error
    kRampError     // an error is pending
};

// Accepts a ramp whose elements are all stops, with offsets within 0 to 1 that never decrease.
// Equal neighbours are allowed, which permits a hard colour edge. Offsets 0.2, 0.8, 0.5 fail at
// the third stop, since 0.5 is below 0.8. An empty ramp passes, so a caller that can't take one
// must test the length itself.
RampCheck CheckRamp(ZVProperListRef p_ramp)
{
    uint32_t t_count = ZVProperListGetLength(p_ramp);
    // A full pass over the types comes before any offset is read, because StopOffset would misread
    // the payload of another type. It also means that a list with a foreign element is refused
    // silently even if an earlier stop is out of range.
    for (uint32_t i = 0; i < t_count; i++)
        if (!ZVCanvasValueIsOfType(ZVProperListFetchElementAtIndex(p_ramp, i), kZVCanvasGradientStopTypeInfo))
            return kRampNotStops;
    float t_previous = 0;
    for (uint32_t i = 0; i < t_count; i++)
    {
        float t_offset = StopOffset(ZVProperListFetchElementAtIndex(p_ramp, i));
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // rejected too.
        if (!(t_offset >= 0 && t_offset <= 1))
        {
            ZVCanvasThrow(kZVCanvasErrorGradientStopRange);
            return kRampError;
        }
        if (i > 0 && t_offset < t_previous)
        {
            ZVCanvasThrow(kZVCanvasErrorGradientStopOrder);
            return kRampError;
        }
        t_previous = t_offset;
    }
    return kRampGood;
}

// Gradient counterpart of PatternConcat, with the same operand order: existing transform first,
// p_m second. From, to and via all move together, because they are derived from this transform.
void GradientConcat(ZVValueRef &x_gradient, const ZVGAffineTransform &p_m)
{
    ZVCanvasGradientPayload t_payload = GradientOf(x_gradient);
    ZVValueRef t_transform = nullptr;
    if (!ZVCanvasTransformCreateWithZVGAffineTransform(
            ZVGAffineTransformConcat(ZVCanvasTransformGetZVGAffineTransform(t_payload.transform), p_m), t_transform))
        return;
    // The copied payload now borrows the local transform; GradientRetain takes the gradient's own
    // reference inside ReplaceGradient, and only then is the local one released.
    t_payload.transform = t_transform;
    ReplaceGradient(t_payload, x_gradient);
    ZVValueRelease(t_transform);
}

// The three points that place the gradient: T(0, 0), T(1, 0), T(0, 1).
void GradientPoints(ZVValueRef p_gradient, ZVGPoint r_points[3])
{
    ZVGAffineTransform t_m = ZVCanvasTransformGetZVGAffineTransform(GradientOf(p_gradient).transform);
    r_points[0] = ZVGPointApplyAffineTransform({0, 0}, t_m);
    r_points[1] = ZVGPointApplyAffineTransform({1, 0}, t_m);
    r_points[2] = ZVGPointApplyAffineTransform({0, 1}, t_m);
}

void GivePoint(const ZVGPoint &p_point, ZVValueRef &r_point)
{
    ZVValueRef t_point = nullptr;
    if (ZVCanvasPointCreateWithZVGPoint(p_point, t_point))
        ZVCanvasGive(t_point, r_point);
}

// Moves one of the three placing points and keeps the other two, by rebuilding the transform from
// all three. p_which indexes the array directly: 0 is from, 1 is to, 2 is via, and nothing else is
// valid.
void SetGradientPoint(uint32_t p_which, ZVValueRef p_point, ZVValueRef &x_gradient)
{
    ZVGPoint t_points[3];
    GradientPoints(x_gradient, t_points);
    ZVCanvasPointToZVGPoint(p_point, t_points[p_which]);
    // Inverse of GradientPoints: the first pair is to minus from, the second via minus from, the
    // last from itself. Starting at the identity and setting to to (3, 4) gives {3, 4, 0, 1, 0,
    // 0}, which still sends (0, 0) to itself and (0, 1) to (0, 1). Moving from changes all six
    // numbers, because both differences are measured from it.
    ZVGAffineTransform t_m = {t_points[1].x - t_points[0].x, t_points[1].y - t_points[0].y,
                              t_points[2].x - t_points[0].x, t_points[2].y - t_points[0].y,
                              t_points[0].x,                 t_points[0].y};
    ZVValueRef t_transform = nullptr;
    if (!ZVCanvasTransformCreateWithZVGAffineTransform(t_m, t_transform))
        return;
    ZVCanvasGradientPayload t_payload = GradientOf(x_gradient);
    t_payload.transform = t_transform;
    ReplaceGradient(t_payload, x_gradient);
    ZVValueRelease(t_transform);
}

// For getters that hand out a field still owned by a payload. ZVCanvasGive passes on a reference,
// so one is added first; without it the caller's release would take away the one the paint relies
// on.
void GiveRetained(ZVValueRef p_value, ZVValueRef &r_result)
{
    ZVCanvasGive(ZVValueRetain(p_value), r_result);
}

} // namespace

// The entries are positional: destroy, copy, equal and hash follow the leading 0, and the last
// three callbacks are unused. The other three tables have the same layout, so a change to the
// order of ZVCustomTypeCallbacks affects all four.
const ZVCustomTypeCallbacks kZVCanvasSolidPaintCallbacks = {0,         SolidDestroy, ZVCanvasCopySame, SolidEqual,
                                                            SolidHash, nullptr,      nullptr,          nullptr};
const ZVCustomTypeCallbacks kZVCanvasPatternCallbacks = {0,           PatternDestroy, ZVCanvasCopySame, PatternEqual,
                                                         PatternHash, nullptr,        nullptr,          nullptr};
const ZVCustomTypeCallbacks kZVCanvasGradientStopCallbacks = {0,        StopDestroy, ZVCanvasCopySame, StopEqual,
                                                              StopHash, nullptr,     nullptr,          nullptr};
const ZVCustomTypeCallbacks kZVCanvasGradientCallbacks = {0,       GradientDestroy, ZVCanvasCopySame, GradientEqual,
                                                          GradientHash, nullptr,    nullptr,          nullptr};

// ---- Solid paints.

void ZVCanvasSolidPaintMakeWithColor(ZVValueRef p_color, ZVValueRef &r_paint)
{
    ZVValueRef t_paint = nullptr;
    if (MakeSolid(p_color, t_paint))
        ZVCanvasGive(t_paint, r_paint);
}

void ZVCanvasSolidPaintGetColor(ZVValueRef p_paint, ZVValueRef &r_color)
{
    GiveRetained(ZVCanvasPayload<ZVCanvasPaintPayload>(p_paint).color, r_color);
}

// Makes a fresh paint for the new colour and swaps it into x_paint. On failure x_paint keeps its
// old paint.
void ZVCanvasSolidPaintSetColor(ZVValueRef p_color, ZVValueRef &x_paint)
{
    ZVValueRef t_paint = nullptr;
    if (MakeSolid(p_color, t_paint))
        ZVCanvasStore(t_paint, x_paint);
}

// ---- Patterns.

void ZVCanvasPatternMakeWithImage(ZVValueRef p_image, ZVValueRef &r_pattern)
{
    ZVValueRef t_pattern = nullptr;
    // The identity transform is borrowed, so unlike the transform made in GivePatternWith it isn't
    // released here; PatternRetain takes the pattern's own reference.
    if (MakePattern(p_image, ZVCanvasIdentityTransform(), t_pattern))
        ZVCanvasGive(t_pattern, r_pattern);
}

void ZVCanvasPatternMakeWithTransformedImage(ZVValueRef p_image, ZVValueRef p_transform, ZVValueRef &r_pattern)
{
    ZVValueRef t_pattern = nullptr;
    if (MakePattern(p_image, p_transform, t_pattern))
        ZVCanvasGive(t_pattern, r_pattern);
}

void ZVCanvasPatternMakeWithScaledImage(ZVValueRef p_image, float p_sx, float p_sy, ZVValueRef &r_pattern)
{
    GivePatternWith(p_image, ZVGAffineTransformMakeScale(p_sx, p_sy), r_pattern);
}

void ZVCanvasPatternMakeWithImageScaledWithList(ZVValueRef p_image, ZVProperListRef p_scale, ZVValueRef &r_pattern)
{
    double t_scale[2];
    // The array is used only when the list was read successfully; otherwise r_pattern is left
    // untouched. The values are read as doubles and narrowed to float for the shared constructor.
    if (ZVCanvasReadScaleList(p_scale, kZVCanvasErrorScaleListFormat, t_scale))
        ZVCanvasPatternMakeWithScaledImage(p_image, float(t_scale[0]), float(t_scale[1]), r_pattern);
}

void ZVCanvasPatternMakeWithImageTranslatedWithList(ZVValueRef p_image, ZVProperListRef p_delta,
                                                    ZVValueRef &r_pattern)
{
    double t_delta[2];
    if (ZVCanvasReadNumberList(p_delta, 2, kZVCanvasErrorTranslationListFormat, t_delta))
        ZVCanvasPatternMakeWithTranslatedImage(p_image, float(t_delta[0]), float(t_delta[1]), r_pattern);
}

void ZVCanvasPatternMakeWithRotatedImage(ZVValueRef p_image, float p_degrees, ZVValueRef &r_pattern)
{
    GivePatternWith(p_image, ZVGAffineTransformMakeRotation(p_degrees), r_pattern);
}

void ZVCanvasPatternMakeWithTranslatedImage(ZVValueRef p_image, float p_dx, float p_dy, ZVValueRef &r_pattern)
{
    GivePatternWith(p_image, ZVGAffineTransformMakeTranslation(p_dx, p_dy), r_pattern);
}

void ZVCanvasPatternGetImage(ZVValueRef p_pattern, ZVValueRef &r_image)
{
    GiveRetained(ZVCanvasPayload<ZVCanvasPatternPayload>(p_pattern).image, r_image);
}

void ZVCanvasPatternSetImage(ZVValueRef p_image, ZVValueRef &x_pattern)
{
    ZVValueRef t_pattern = nullptr;
    // The transform is borrowed from the old pattern, which remains in x_pattern until the new one
    // has been made and has retained it.
    if (MakePattern(p_image, ZVCanvasPayload<ZVCanvasPatternPayload>(x_pattern).transform, t_pattern))
        ZVCanvasStore(t_pattern, x_pattern);
}

void ZVCanvasPatternGetTransform(ZVValueRef p_pattern, ZVValueRef &r_transform)
{
    GiveRetained(ZVCanvasPayload<ZVCanvasPatternPayload>(p_pattern).transform, r_transform);
}

void ZVCanvasPatternSetTransform(ZVValueRef p_transform, ZVValueRef &x_pattern)
{
    ZVValueRef t_pattern = nullptr;
    if (MakePattern(ZVCanvasPayload<ZVCanvasPatternPayload>(x_pattern).image, p_transform, t_pattern))
        ZVCanvasStore(t_pattern, x_pattern);
}

// Combines p_transform with the one already present, whereas ZVCanvasPatternSetTransform discards
// the old one.
void ZVCanvasPatternTransform(ZVValueRef &x_pattern, ZVValueRef p_transform)
{
    PatternConcat(x_pattern, ZVCanvasTransformGetZVGAffineTransform(p_transform));
}

void ZVCanvasPatternScale(ZVValueRef &x_pattern, float p_sx, float p_sy)
{
    PatternConcat(x_pattern, ZVGAffineTransformMakeScale(p_sx, p_sy));
}

void ZVCanvasPatternRotate(ZVValueRef &x_pattern, float p_degrees)
{
    PatternConcat(x_pattern, ZVGAffineTransformMakeRotation(p_degrees));
}

void ZVCanvasPatternTranslate(ZVValueRef &x_pattern, float p_dx, float p_dy)
{
    PatternConcat(x_pattern, ZVGAffineTransformMakeTranslation(p_dx, p_dy));
}

void ZVCanvasPatternScaleWithList(ZVValueRef &x_pattern, ZVProperListRef p_scale)
{
    double t_scale[2];
    if (ZVCanvasReadScaleList(p_scale, kZVCanvasErrorScaleListFormat, t_scale))
        ZVCanvasPatternScale(x_pattern, float(t_scale[0]), float(t_scale[1]));
}

void ZVCanvasPatternTranslateWithList(ZVValueRef &x_pattern, ZVProperListRef p_delta)
{
    double t_delta[2];
    if (ZVCanvasReadNumberList(p_delta, 2, kZVCanvasErrorTranslationListFormat, t_delta))
        ZVCanvasPatternTranslate(x_pattern, float(t_delta[0]), float(t_delta[1]));
}

// ---- Stops.

void ZVCanvasGradientStopMake(float p_offset, ZVValueRef p_color, ZVValueRef &r_stop)
{
    ZVValueRef t_stop = nullptr;
    if (MakeStop(p_offset, p_color, t_stop))
        ZVCanvasGive(t_stop, r_stop);
}

void ZVCanvasGradientStopGetOffset(ZVValueRef p_stop, float &r_offset)
{
    r_offset = StopOffset(p_stop);
}

// Produces a new stop in x_stop. A gradient whose ramp already contains the old stop isn't
// affected; its ramp must be set again to pick up the change.
void ZVCanvasGradientStopSetOffset(float p_offset, ZVValueRef &x_stop)
{
    ZVValueRef t_stop = nullptr;
    if (MakeStop(p_offset, ZVCanvasPayload<ZVCanvasGradientStopPayload>(x_stop).color, t_stop))
        ZVCanvasStore(t_stop, x_stop);
}

void ZVCanvasGradientStopGetColor(ZVValueRef p_stop, ZVValueRef &r_color)
{
    GiveRetained(ZVCanvasPayload<ZVCanvasGradientStopPayload>(p_stop).color, r_color);
}

void ZVCanvasGradientStopSetColor(ZVValueRef p_color, ZVValueRef &x_stop)
{
    ZVValueRef t_stop = nullptr;
    if (MakeStop(StopOffset(x_stop), p_color, t_stop))
        ZVCanvasStore(t_stop, x_stop);
}

// ---- Gradients.

void ZVCanvasGradientEvaluateType(int32_t p_type, int32_t &r_type)
{
    // Type values pass through unchanged and without a check.
    r_type = p_type;
}

void ZVCanvasGradientMakeWithRamp(int32_t p_type, ZVProperListRef p_ramp, ZVValueRef &r_gradient)
{
    // Tested apart from CheckRamp, which lets an empty list through. Here it is an error of its
    // own.
    if (ZVProperListGetLength(p_ramp) == 0)
    {
        ZVCanvasThrow(kZVCanvasErrorGradientInvalidRamp);
        return;
    }
    if (CheckRamp(p_ramp) != kRampGood)
        return;
    // With the identity transform a new gradient runs from (0, 0) to (1, 0), with via at (0, 1),
    // until the points or the transform are set. The type is stored without validation.
    ZVCanvasGradientPayload t_payload = {p_type, p_ramp, 0, 1, ZVCanvasIdentityTransform(), 0};
    ZVValueRef t_gradient = nullptr;
    if (MakeGradient(t_payload, t_gradient))
        ZVCanvasGive(t_gradient, r_gradient);
}

void ZVCanvasGradientGetRamp(ZVValueRef p_gradient, ZVProperListRef &r_ramp)
{
    // ZVCanvasGive works on a ZVValueRef reference, so the list goes through a local of that type.
    // It starts with the caller's current value, and the outcome is copied back afterwards.
    ZVValueRef t_ramp = r_ramp;
    GiveRetained(GradientOf(p_gradient).ramp, t_ramp);
    r_ramp = static_cast<ZVProperListRef>(t_ramp);
}

void ZVCanvasGradientSetRamp(ZVProperListRef p_ramp, ZVValueRef &x_gradient)
{
    // Unlike ZVCanvasGradientMakeWithRamp, this accepts an empty list. ZVCanvasPaintCreateZVGPaint
    // then returns false for the gradient until it has a stop again.
    if (CheckRamp(p_ramp) != kRampGood)
        return;
    ZVCanvasGradientPayload t_payload = GradientOf(x_gradient);
    t_payload.ramp = p_ramp;
    ReplaceGradient(t_payload, x_gradient);
}

void ZVCanvasGradientGetTypeAsString(ZVValueRef p_gradient, ZVStringRef &r_type)
{
    ZVStringRef t_name = ZVCanvasNameOf(kZVCanvasNamesGradientType, GradientOf(p_gradient).type);
    ZVValueRef t_result = r_type;
    // A type with no name in the table reads back as the empty string. Either string is borrowed
    // here, hence the retaining helper.
    GiveRetained(t_name != nullptr ? t_name : kZVEmptyString, t_result);
    r_type = static_cast<ZVStringRef>(t_result);
}

void ZVCanvasGradientSetTypeAsString(ZVStringRef p_type, ZVValueRef &x_gradient)
{
    int32_t t_type = 0;
    // The name is resolved before anything is changed, so an unknown one raises an error and
    // leaves the gradient as it was.
    if (!ZVCanvasNameLookup(kZVCanvasNamesGradientType, p_type, t_type))
    {
        ZVCanvasThrow(kZVCanvasErrorGradientType);
        return;
    }
    ZVCanvasGradientPayload t_payload = GradientOf(x_gradient);
    t_payload.type = t_type;
    ReplaceGradient(t_payload, x_gradient);
}

void ZVCanvasGradientGetRepeat(ZVValueRef p_gradient, int32_t &r_repeat)
{
    r_repeat = GradientOf(p_gradient).repeat;
}

void ZVCanvasGradientSetRepeat(int32_t p_repeat, ZVValueRef &x_gradient)
{
    ZVCanvasGradientPayload t_payload = GradientOf(x_gradient);
    // Any integer is kept, zero and negatives included, and ZVCanvasGradientGetRepeat returns it
    // unchanged. The lower limit of 1 is applied only when the paint is created.
    t_payload.repeat = p_repeat;
    ReplaceGradient(t_payload, x_gradient);
}

void ZVCanvasGradientGetWrap(ZVValueRef p_gradient, bool &r_wrap)
{
    r_wrap = (GradientOf(p_gradient).flags & kZVCanvasGradientFlagWrap) != 0;
}

void ZVCanvasGradientSetWrap(bool p_wrap, ZVValueRef &x_gradient)
{
    ZVCanvasGradientPayload t_payload = GradientOf(x_gradient);
    // Changes only the wrap bit, so the mirror setting survives. The operators promote the flags
    // to int, and the cast brings the result back to the width of the field.
    t_payload.flags = uint8_t(p_wrap ? t_payload.flags | kZVCanvasGradientFlagWrap
                                     : t_payload.flags & ~kZVCanvasGradientFlagWrap);
    ReplaceGradient(t_payload, x_gradient);
}

void ZVCanvasGradientGetMirror(ZVValueRef p_gradient, bool &r_mirror)
{
    r_mirror = (GradientOf(p_gradient).flags & kZVCanvasGradientFlagMirror) != 0;
}

void ZVCanvasGradientSetMirror(bool p_mirror, ZVValueRef &x_gradient)
{
    ZVCanvasGradientPayload t_payload = GradientOf(x_gradient);
    t_payload.flags = uint8_t(p_mirror ? t_payload.flags | kZVCanvasGradientFlagMirror
                                       : t_payload.flags & ~kZVCanvasGradientFlagMirror);
    ReplaceGradient(t_payload, x_gradient);
}

void ZVCanvasGradientGetFrom(ZVValueRef p_gradient, ZVValueRef &r_point)
{
    ZVGPoint t_points[3];
    GradientPoints(p_gradient, t_points);
    GivePoint(t_points[0], r_point);
}

void ZVCanvasGradientGetTo(ZVValueRef p_gradient, ZVValueRef &r_point)
{
    ZVGPoint t_points[3];
    GradientPoints(p_gradient, t_points);
    GivePoint(t_points[1], r_point);
}

void ZVCanvasGradientGetVia(ZVValueRef p_gradient, ZVValueRef &r_point)
{
    ZVGPoint t_points[3];
    GradientPoints(p_gradient, t_points);
    GivePoint(t_points[2], r_point);
}

void ZVCanvasGradientSetFrom(ZVValueRef p_point, ZVValueRef &x_gradient)
{
    SetGradientPoint(0, p_point, x_gradient);
}

void ZVCanvasGradientSetTo(ZVValueRef p_point, ZVValueRef &x_gradient)
{
    SetGradientPoint(1, p_point, x_gradient);
}

void ZVCanvasGradientSetVia(ZVValueRef p_point, ZVValueRef &x_gradient)
{
    SetGradientPoint(2, p_point, x_gradient);
}

void ZVCanvasGradientGetTransform(ZVValueRef p_gradient, ZVValueRef &r_transform)
{
    GiveRetained(GradientOf(p_gradient).transform, r_transform);
}

void ZVCanvasGradientSetTransform(ZVValueRef p_transform, ZVValueRef &x_gradient)
{
    ZVCanvasGradientPayload t_payload = GradientOf(x_gradient);
    t_payload.transform = p_transform;
    ReplaceGradient(t_payload, x_gradient);
}

// Inserts one stop at its sorted place and builds a new ramp, so the existing list isn't modified.
// p_stop must already be a stop, since its offset is read without a type check.
void ZVCanvasGradientAddStop(ZVValueRef p_stop, ZVValueRef &x_gradient)
{
    float t_offset = StopOffset(p_stop);
    if (!(t_offset >= 0 && t_offset <= 1))
    {
        ZVCanvasThrow(kZVCanvasErrorGradientStopRange);
        return;
    }
    ZVCanvasGradientPayload t_payload = GradientOf(x_gradient);
    uint32_t t_count = ZVProperListGetLength(t_payload.ramp);
    // After every stop of an equal offset: before the first whose offset is greater.
    uint32_t t_at = t_count;
    // The loop runs to the end even after the place is found, because it also verifies that every
    // element is a stop. The test on t_at keeps the first match. For offsets 0, 0.5, 0.5, 1 and a
    // new 0.5, t_at becomes 3; if no offset is greater it stays at t_count and the stop is
    // appended.
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVValueRef t_element = ZVProperListFetchElementAtIndex(t_payload.ramp, i);
        if (!ZVCanvasValueIsOfType(t_element, kZVCanvasGradientStopTypeInfo))
            return;
        if (StopOffset(t_element) > t_offset && t_at == t_count)
            t_at = i;
    }
    ZVValueRef *t_values = nullptr;
    if (!ZVMemoryNewArray(t_count + 1, t_values))
        return;
    // i walks the new array and j the old list. j isn't advanced at t_at, so from there on it
    // trails i by one, and all t_count + 1 slots are filled. The array holds borrowed references
    // only.
    for (uint32_t i = 0, j = 0; i <= t_count; i++)
        t_values[i] = i == t_at ? p_stop : ZVProperListFetchElementAtIndex(t_payload.ramp, j++);
    ZVProperListRef t_ramp = nullptr;
    bool t_made = ZVProperListCreate(t_values, t_count + 1, t_ramp);
    ZVMemoryDeleteArray(t_values);
    if (!t_made)
        return;
    t_payload.ramp = t_ramp;
    ReplaceGradient(t_payload, x_gradient);
    // The gradient has its own reference to the new list by now, or couldn't be made; either way
    // the local one is dropped.
    ZVValueRelease(t_ramp);
}

void ZVCanvasGradientTransform(ZVValueRef &x_gradient, ZVValueRef p_transform)
{
    GradientConcat(x_gradient, ZVCanvasTransformGetZVGAffineTransform(p_transform));
}

void ZVCanvasGradientScale(ZVValueRef &x_gradient, float p_sx, float p_sy)
{
    GradientConcat(x_gradient, ZVGAffineTransformMakeScale(p_sx, p_sy));
}

void ZVCanvasGradientRotate(ZVValueRef &x_gradient, float p_degrees)
{
    GradientConcat(x_gradient, ZVGAffineTransformMakeRotation(p_degrees));
}

void ZVCanvasGradientTranslate(ZVValueRef &x_gradient, float p_dx, float p_dy)
{
    GradientConcat(x_gradient, ZVGAffineTransformMakeTranslation(p_dx, p_dy));
}

// ---- Realising a paint.

bool ZVCanvasPaintCreateZVGPaint(ZVValueRef p_paint, ZVGContextRef p_context, int32_t p_filter, ZVGPaintRef &r_paint)
{
    if (ZVCanvasValueIsOfType(p_paint, kZVCanvasSolidPaintTypeInfo))
    {
        // Relies on the colour's payload starting with four consecutive floats, passed on in their
        // stored order.
        const float *t_rgba = static_cast<const float *>(
            ZVCanvasPayloadPtr(ZVCanvasPayload<ZVCanvasPaintPayload>(p_paint).color));
        return ZVGPaintCreateWithSolidColor(t_rgba[0], t_rgba[1], t_rgba[2], t_rgba[3], r_paint);
    }
    if (ZVCanvasValueIsOfType(p_paint, kZVCanvasPatternTypeInfo))
    {
        // The image is drawn at its logical size; pixel images have a scale of 1.
        ZVCanvasPatternPayload &t_payload = ZVCanvasPayload<ZVCanvasPatternPayload>(p_paint);
        (void)p_context;
        // p_filter matters only in this branch; a gradient uses the filter stored in its own
        // payload.
        return ZVGPaintCreateWithPattern(ZVCanvasImageGetZVGImage(t_payload.image),
                                         ZVCanvasTransformGetZVGAffineTransform(t_payload.transform), p_filter,
                                         r_paint);
    }
    if (ZVCanvasValueIsOfType(p_paint, kZVCanvasGradientTypeInfo))
    {
        ZVCanvasGradientPayload &t_payload = ZVCanvasPayload<ZVCanvasGradientPayload>(p_paint);
        uint32_t t_count = ZVProperListGetLength(t_payload.ramp);
        float *t_offsets = nullptr;
        uint32_t *t_colors = nullptr;
        // The empty ramp is ruled out before any allocation. False is returned without raising an
        // error here, so the caller must check the result before using r_paint.
        if (t_count == 0 || !ZVMemoryNewArray(t_count, t_offsets))
            return false;
        if (!ZVMemoryNewArray(t_count, t_colors))
        {
            // The first array is already allocated when the second fails, so it has to be freed on
            // this path.
            ZVMemoryDeleteArray(t_offsets);
            return false;
        }
        // Splits the ramp into two parallel arrays in which index i describes the same stop. The
        // elements aren't type-checked here, because CheckRamp and ZVCanvasGradientAddStop did
        // that when the ramp was set.
        for (uint32_t i = 0; i < t_count; i++)
        {
            ZVValueRef t_stop = ZVProperListFetchElementAtIndex(t_payload.ramp, i);
            t_offsets[i] = StopOffset(t_stop);
            t_colors[i] = ZVCanvasColorToARGB(ZVCanvasPayload<ZVCanvasGradientStopPayload>(t_stop).color);
        }
        // Mirror comes before wrap in the argument list, and both are bools, so a swap would
        // compile unnoticed. A stored repeat of 0 or -3 is drawn as 1, which also keeps a negative
        // value from turning into a huge unsigned count.
        bool t_made = ZVGPaintCreateWithGradient(
            t_payload.type, t_offsets, t_colors, t_count, (t_payload.flags & kZVCanvasGradientFlagMirror) != 0,
            (t_payload.flags & kZVCanvasGradientFlagWrap) != 0, t_payload.repeat > 0 ? uint32_t(t_payload.repeat) : 1,
            ZVCanvasTransformGetZVGAffineTransform(t_payload.transform), t_payload.filter, r_paint);
        // Both arrays are freed whether or not the paint was made, which is why the result is kept
        // in t_made instead of being returned directly.
        ZVMemoryDeleteArray(t_offsets);
        ZVMemoryDeleteArray(t_colors);
        return t_made;
    }
    // A value that is neither a solid paint, a pattern nor a gradient gives false, with r_paint
    // untouched.
    return false;
}
