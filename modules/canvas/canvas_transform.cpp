// Transform values: {a, b, c, d, tx, ty}, mapping (x, y) to (a·x + c·y + tx, b·x + d·y + ty). The properties
// read and write a decomposition into scale, skew, rotation and translation, composed in that order.
#include <cmath>

#include "foundation/hash.h"
#include "foundation/proper_list.h"
#include "modules/canvas/canvas_private.h"

namespace
{

// Turns the radians of the decomposition into the degrees that the graphics calls and the public
// properties take, and back.
constexpr double kPi = 3.14159265358979323846;

// A comparison of the six floats bit for bit, with no tolerance: two matrices that differ only by
// rounding are different values. Hash covers the same bytes, so equal values hash alike.
bool Equal(ZVValueRef p_value, ZVValueRef p_other)
{
    return ZVCanvasEqualBytes(p_value, p_other, sizeof(ZVGAffineTransform));
}

uint32_t Hash(ZVValueRef p_value)
{
    return ZVHashBytes(ZVCanvasPayloadPtr(p_value), sizeof(ZVGAffineTransform));
}

// Common end of the makers: the new value is handed to the out-parameter, which stays as it was
// when creation fails.
void Give(const ZVGAffineTransform &p_transform, ZVValueRef &r_transform)
{
    ZVValueRef t_value = nullptr;
    if (ZVCanvasTransformCreateWithZVGAffineTransform(p_transform, t_value))
        ZVCanvasGive(t_value, r_transform);
}

// The in-out counterpart of Give. A transform value is shared through interning, so a change makes
// a new value and stores that one in the variable.
void Replace(const ZVGAffineTransform &p_transform, ZVValueRef &x_transform)
{
    ZVValueRef t_value = nullptr;
    if (ZVCanvasTransformCreateWithZVGAffineTransform(p_transform, t_value))
        ZVCanvasStore(t_value, x_transform);
}

// T becomes T·M: M is applied to a point first.
void ConcatInto(ZVValueRef &x_transform, const ZVGAffineTransform &p_m)
{
    // The new step works in the coordinates the transform already maps from. Translating by 10
    // after a scale of 2 sends x to 2·(x + 10), a shift of 20 in the result.
    Replace(ZVGAffineTransformConcat(ZVCanvasTransformGetZVGAffineTransform(x_transform), p_m), x_transform);
}

void GiveList(const double *p_numbers, uint32_t p_count, ZVProperListRef &r_list)
{
    ZVProperListRef t_list = nullptr;
    if (!ZVCanvasMakeNumberList(p_numbers, p_count, t_list))
        return;
    // The new list is in place before the old one is released, so r_list does not refer to a
    // released list at any moment. A list that could not be made leaves r_list alone.
    ZVValueRef t_old = r_list;
    r_list = t_list;
    ZVValueRelease(t_old);
}

// One decomposed transform, filled by Decompose and read by Recompose. The rotation is in radians
// here, while the properties give and take degrees. The skew is held as plain factors, not as
// angles.
struct Parts
{
    float scale[2], rotation, skew[2], translation[2];
};

bool Decompose(ZVValueRef p_transform, Parts &r_parts)
{
    return ZVCanvasTransformDecompose(ZVCanvasTransformGetZVGAffineTransform(p_transform), r_parts.scale,
                                      r_parts.rotation, r_parts.skew, r_parts.translation);
}

// Builds the matrix again from all the parts. A setter therefore changes one part and passes on
// the others as Decompose found them, give or take float rounding.
void Recompose(const Parts &p_parts, ZVValueRef &x_transform)
{
    Replace(ZVCanvasTransformCompose(p_parts.scale, p_parts.rotation, p_parts.skew, p_parts.translation), x_transform);
}

} // namespace

const ZVCustomTypeCallbacks kZVCanvasTransformCallbacks = {0, nullptr, ZVCanvasCopySame, Equal, Hash, nullptr,
                                                           nullptr, nullptr};

bool ZVCanvasTransformCreateWithZVGAffineTransform(const ZVGAffineTransform &p_transform, ZVValueRef &r_transform)
{
    return ZVCanvasMakeInterned(kZVCanvasTransformTypeInfo, &p_transform, sizeof(p_transform), nullptr, r_transform);
}

ZVGAffineTransform ZVCanvasTransformGetZVGAffineTransform(ZVValueRef p_transform)
{
    return ZVCanvasPayload<ZVGAffineTransform>(p_transform);
}

// Works on the linear part first, then copies the translation straight from the input. For {0, 2,
// -3, 0, 5, 6} the point (1, 0) maps to (0, 2), so the angle is a quarter turn; undoing it leaves
// about {2, 0, 0, 3}: scale 2 and 3, skew 0 and 0, translation 5 and 6. The out-parameters are
// written only on success.
bool ZVCanvasTransformDecompose(const ZVGAffineTransform &p_transform, float r_scale[2], float &r_rotation,
                                float r_skew[2], float r_translation[2])
{
    ZVGAffineTransform t_linear = p_transform;
    // Rotating a matrix afterwards also turns its translation, so the translation is taken out
    // before the rotation is undone.
    t_linear.tx = t_linear.ty = 0;
    // The image of (1, 0) gives the rotation; undoing it leaves scale and skew.
    float t_theta = float(std::atan2(double(t_linear.b), double(t_linear.a)));
    // With the rotation undone, a is the length of the image of (1, 0) and so is not negative. A
    // mirror in x, {-1, 0, 0, 1}, thus comes out as half a turn with a scale of 1 and -1.
    ZVGAffineTransform t_rest = ZVGAffineTransformPostRotate(t_linear, float(-double(t_theta) * 180.0 / kPi));
    // Both are divisors below. a is 0 when (1, 0) maps to the origin, and d is 0 when the matrix
    // flattens the plane onto a line, so such transforms have no decomposition and throw.
    if (t_rest.a == 0 || t_rest.d == 0)
        return ZVCanvasThrow(kZVCanvasErrorTransformDecompose);
    r_scale[0] = t_rest.a;
    r_scale[1] = t_rest.d;
    // Scaling comes before skewing in the composition, which makes c the x skew times the y scale
    // and b the y skew times the x scale. Dividing by d and a gets the factors back.
    r_skew[0] = t_rest.c / t_rest.d;
    r_skew[1] = t_rest.b / t_rest.a;
    r_rotation = t_theta;
    r_translation[0] = p_transform.tx;
    r_translation[1] = p_transform.ty;
    return true;
}

// The inverse of ZVCanvasTransformDecompose. Each Post call adds a step after those before it, and
// the order of scale, skew, rotation, translation has to match what the decomposition takes apart,
// or a part read and written back unchanged would alter the matrix. The rotation comes in as
// radians.
ZVGAffineTransform ZVCanvasTransformCompose(const float p_scale[2], float p_rotation, const float p_skew[2],
                                            const float p_translation[2])
{
    ZVGAffineTransform t_transform = ZVGAffineTransformMakeScale(p_scale[0], p_scale[1]);
    t_transform = ZVGAffineTransformPostSkew(t_transform, p_skew[0], p_skew[1]);
    t_transform = ZVGAffineTransformPostRotate(t_transform, float(double(p_rotation) * 180.0 / kPi));
    return ZVGAffineTransformPostTranslate(t_transform, p_translation[0], p_translation[1]);
}

void ZVCanvasTransformMakeIdentity(ZVValueRef &r_transform)
{
    // The shared identity is retained first because ZVCanvasGive takes over the reference it is
    // handed.
    ZVCanvasGive(ZVValueRetain(ZVCanvasIdentityTransform()), r_transform);
}

void ZVCanvasTransformMakeScale(float p_sx, float p_sy, ZVValueRef &r_transform)
{
    Give(ZVGAffineTransformMakeScale(p_sx, p_sy), r_transform);
}

// A list of one number scales both axes by it. A badly formed list leaves its error pending and
// r_transform as it was.
void ZVCanvasTransformMakeScaleWithList(ZVProperListRef p_list, ZVValueRef &r_transform)
{
    double t_scale[2];
    if (ZVCanvasReadScaleList(p_list, kZVCanvasErrorScaleListFormat, t_scale))
        ZVCanvasTransformMakeScale(float(t_scale[0]), float(t_scale[1]), r_transform);
}

void ZVCanvasTransformMakeRotation(float p_degrees, ZVValueRef &r_transform)
{
    Give(ZVGAffineTransformMakeRotation(p_degrees), r_transform);
}

void ZVCanvasTransformMakeTranslation(float p_dx, float p_dy, ZVValueRef &r_transform)
{
    Give(ZVGAffineTransformMakeTranslation(p_dx, p_dy), r_transform);
}

void ZVCanvasTransformMakeTranslationWithList(ZVProperListRef p_list, ZVValueRef &r_transform)
{
    double t_delta[2];
    if (ZVCanvasReadNumberList(p_list, 2, kZVCanvasErrorTranslationListFormat, t_delta))
        ZVCanvasTransformMakeTranslation(float(t_delta[0]), float(t_delta[1]), r_transform);
}

void ZVCanvasTransformMakeSkew(float p_x, float p_y, ZVValueRef &r_transform)
{
    Give(ZVGAffineTransformMakeSkew(p_x, p_y), r_transform);
}

void ZVCanvasTransformMakeSkewWithList(ZVProperListRef p_list, ZVValueRef &r_transform)
{
    double t_skew[2];
    if (ZVCanvasReadNumberList(p_list, 2, kZVCanvasErrorSkewListFormat, t_skew))
        ZVCanvasTransformMakeSkew(float(t_skew[0]), float(t_skew[1]), r_transform);
}

void ZVCanvasTransformMakeWithMatrixValues(float p_a, float p_b, float p_c, float p_d, float p_tx, float p_ty,
                                           ZVValueRef &r_transform)
{
    Give({p_a, p_b, p_c, p_d, p_tx, p_ty}, r_transform);
}

void ZVCanvasTransformMakeWithMatrixAsList(ZVProperListRef p_list, ZVValueRef &r_transform)
{
    double t_m[6];
    if (ZVCanvasReadNumberList(p_list, 6, kZVCanvasErrorTransformMatrixListFormat, t_m))
        Give({float(t_m[0]), float(t_m[1]), float(t_m[2]), float(t_m[3]), float(t_m[4]), float(t_m[5])},
             r_transform);
}

void ZVCanvasTransformGetMatrixAsList(ZVValueRef p_transform, ZVProperListRef &r_list)
{
    ZVGAffineTransform t_m = ZVCanvasTransformGetZVGAffineTransform(p_transform);
    double t_numbers[6] = {t_m.a, t_m.b, t_m.c, t_m.d, t_m.tx, t_m.ty};
    GiveList(t_numbers, 6, r_list);
}

// Writes the six numbers as they are, without a decomposition, so this also accepts a matrix whose
// scale, skew and rotation cannot be read.
void ZVCanvasTransformSetMatrixAsList(ZVProperListRef p_list, ZVValueRef &x_transform)
{
    double t_m[6];
    if (ZVCanvasReadNumberList(p_list, 6, kZVCanvasErrorTransformMatrixListFormat, t_m))
        Replace({float(t_m[0]), float(t_m[1]), float(t_m[2]), float(t_m[3]), float(t_m[4]), float(t_m[5])},
                x_transform);
}

void ZVCanvasTransformGetInverse(ZVValueRef p_transform, ZVValueRef &r_inverse)
{
    Give(ZVGAffineTransformInvert(ZVCanvasTransformGetZVGAffineTransform(p_transform)), r_inverse);
}

void ZVCanvasTransformGetScaleAsList(ZVValueRef p_transform, ZVProperListRef &r_list)
{
    Parts t_parts;
    if (!Decompose(p_transform, t_parts))
        return;
    double t_numbers[2] = {t_parts.scale[0], t_parts.scale[1]};
    GiveList(t_numbers, 2, r_list);
}

// Reads the list before it decomposes, so a malformed list is the error reported when both would
// fail. Either failure returns before Recompose and leaves the transform unchanged.
void ZVCanvasTransformSetScaleAsList(ZVProperListRef p_list, ZVValueRef &x_transform)
{
    double t_scale[2];
    Parts t_parts;
    if (!ZVCanvasReadScaleList(p_list, kZVCanvasErrorScaleListFormat, t_scale) || !Decompose(x_transform, t_parts))
        return;
    t_parts.scale[0] = float(t_scale[0]);
    t_parts.scale[1] = float(t_scale[1]);
    Recompose(t_parts, x_transform);
}

// The angle comes from atan2, so it reads between -180 and 180 degrees: a rotation set to 270
// reads back as about -90. r_degrees is not written when the decomposition throws.
void ZVCanvasTransformGetRotation(ZVValueRef p_transform, float &r_degrees)
{
    Parts t_parts;
    if (Decompose(p_transform, t_parts))
        r_degrees = float(double(t_parts.rotation) * 180.0 / kPi);
}

// Replaces the angle rather than adding to it, keeping scale, skew and translation;
// ZVCanvasTransformRotate is the one that adds a rotation.
void ZVCanvasTransformSetRotation(float p_degrees, ZVValueRef &x_transform)
{
    Parts t_parts;
    if (!Decompose(x_transform, t_parts))
        return;
    t_parts.rotation = float(double(p_degrees) * kPi / 180.0);
    Recompose(t_parts, x_transform);
}

void ZVCanvasTransformGetSkewAsList(ZVValueRef p_transform, ZVProperListRef &r_list)
{
    Parts t_parts;
    if (!Decompose(p_transform, t_parts))
        return;
    double t_numbers[2] = {t_parts.skew[0], t_parts.skew[1]};
    GiveList(t_numbers, 2, r_list);
}

void ZVCanvasTransformSetSkewAsList(ZVProperListRef p_list, ZVValueRef &x_transform)
{
    double t_skew[2];
    Parts t_parts;
    if (!ZVCanvasReadNumberList(p_list, 2, kZVCanvasErrorSkewListFormat, t_skew) || !Decompose(x_transform, t_parts))
        return;
    t_parts.skew[0] = float(t_skew[0]);
    t_parts.skew[1] = float(t_skew[1]);
    Recompose(t_parts, x_transform);
}

// Goes through the full decomposition, so a matrix that cannot be decomposed throws here too,
// although the translation itself is copied unchanged.
void ZVCanvasTransformGetTranslationAsList(ZVValueRef p_transform, ZVProperListRef &r_list)
{
    Parts t_parts;
    if (!Decompose(p_transform, t_parts))
        return;
    double t_numbers[2] = {t_parts.translation[0], t_parts.translation[1]};
    GiveList(t_numbers, 2, r_list);
}

// Sets the final offset, applied after scale, skew and rotation. ZVCanvasTransformTranslate
// instead adds a step before them, so its distances are scaled and turned by the transform.
void ZVCanvasTransformSetTranslationAsList(ZVProperListRef p_list, ZVValueRef &x_transform)
{
    double t_delta[2];
    Parts t_parts;
    if (!ZVCanvasReadNumberList(p_list, 2, kZVCanvasErrorTranslationListFormat, t_delta) ||
        !Decompose(x_transform, t_parts))
        return;
    t_parts.translation[0] = float(t_delta[0]);
    t_parts.translation[1] = float(t_delta[1]);
    Recompose(t_parts, x_transform);
}

void ZVCanvasTransformConcat(ZVValueRef &x_transform, ZVValueRef p_other)
{
    ConcatInto(x_transform, ZVCanvasTransformGetZVGAffineTransform(p_other));
}

void ZVCanvasTransformScale(ZVValueRef &x_transform, float p_sx, float p_sy)
{
    ConcatInto(x_transform, ZVGAffineTransformMakeScale(p_sx, p_sy));
}

void ZVCanvasTransformScaleWithList(ZVValueRef &x_transform, ZVProperListRef p_list)
{
    double t_scale[2];
    if (ZVCanvasReadScaleList(p_list, kZVCanvasErrorScaleListFormat, t_scale))
        ZVCanvasTransformScale(x_transform, float(t_scale[0]), float(t_scale[1]));
}

void ZVCanvasTransformRotate(ZVValueRef &x_transform, float p_degrees)
{
    ConcatInto(x_transform, ZVGAffineTransformMakeRotation(p_degrees));
}

void ZVCanvasTransformTranslate(ZVValueRef &x_transform, float p_dx, float p_dy)
{
    ConcatInto(x_transform, ZVGAffineTransformMakeTranslation(p_dx, p_dy));
}

void ZVCanvasTransformTranslateWithList(ZVValueRef &x_transform, ZVProperListRef p_list)
{
    double t_delta[2];
    if (ZVCanvasReadNumberList(p_list, 2, kZVCanvasErrorTranslationListFormat, t_delta))
        ZVCanvasTransformTranslate(x_transform, float(t_delta[0]), float(t_delta[1]));
}

void ZVCanvasTransformSkew(ZVValueRef &x_transform, float p_x, float p_y)
{
    ConcatInto(x_transform, ZVGAffineTransformMakeSkew(p_x, p_y));
}

void ZVCanvasTransformSkewWithList(ZVValueRef &x_transform, ZVProperListRef p_list)
{
    double t_skew[2];
    if (ZVCanvasReadNumberList(p_list, 2, kZVCanvasErrorSkewListFormat, t_skew))
        ZVCanvasTransformSkew(x_transform, float(t_skew[0]), float(t_skew[1]));
}

// Gives left·right as a new value: a point goes through p_right first and then through p_left.
// Neither operand changes.
void ZVCanvasTransformMultiply(ZVValueRef p_left, ZVValueRef p_right, ZVValueRef &r_transform)
{
    Give(ZVGAffineTransformConcat(ZVCanvasTransformGetZVGAffineTransform(p_left),
                                  ZVCanvasTransformGetZVGAffineTransform(p_right)),
         r_transform);
}
