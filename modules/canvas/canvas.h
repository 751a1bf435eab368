// The canvas module (com.quorvane.canvas): the drawing vocabulary of module code. Rectangles, points,
// colours, transforms, images, paints, gradients, paths, layer effects and fonts are immutable interned
// custom values; the canvas is a mutable one over a drawing context. Every operation reports failure by
// leaving an error pending; an in-out argument (x_) is a variable whose value is replaced, an out argument
// (r_) receives a new reference. Floats are 32-bit throughout.
#pragma once

#include <cstdint>

#include "foundation/value.h"
#include "graphics/context.h"
#include "graphics/path.h"

// The registered types (named type infos; alive between the module's start and end).
extern ZVTypeInfoRef kZVCanvasRectangleTypeInfo;
extern ZVTypeInfoRef kZVCanvasPointTypeInfo;
extern ZVTypeInfoRef kZVCanvasColorTypeInfo;
extern ZVTypeInfoRef kZVCanvasTransformTypeInfo;
extern ZVTypeInfoRef kZVCanvasImageTypeInfo;
// Solid paints, patterns and gradients have type infos of their own below. A function that takes a
// paint, such as ZVCanvasSetPaint, receives a plain ZVValueRef, so the compiler cannot tell one
// kind from another.
extern ZVTypeInfoRef kZVCanvasPaintTypeInfo;
extern ZVTypeInfoRef kZVCanvasSolidPaintTypeInfo;
extern ZVTypeInfoRef kZVCanvasPatternTypeInfo;
extern ZVTypeInfoRef kZVCanvasGradientTypeInfo;
extern ZVTypeInfoRef kZVCanvasGradientStopTypeInfo;
extern ZVTypeInfoRef kZVCanvasPathTypeInfo;
extern ZVTypeInfoRef kZVCanvasEffectTypeInfo;
extern ZVTypeInfoRef kZVCanvasFontTypeInfo;
// The type of the one mutable value here. Canvas setters take the canvas by plain reference and
// change it in place, where setters of the other types replace the value in the caller's variable.
extern ZVTypeInfoRef kZVCanvasTypeInfo;
// Function forms of the fourteen variables above, in the same order. A type added to one group
// needs its entry in the other.
ZVTypeInfoRef ZVCanvasRectangleTypeInfo();
ZVTypeInfoRef ZVCanvasPointTypeInfo();
ZVTypeInfoRef ZVCanvasColorTypeInfo();
ZVTypeInfoRef ZVCanvasTransformTypeInfo();
ZVTypeInfoRef ZVCanvasImageTypeInfo();
ZVTypeInfoRef ZVCanvasPaintTypeInfo();
ZVTypeInfoRef ZVCanvasSolidPaintTypeInfo();
ZVTypeInfoRef ZVCanvasPatternTypeInfo();
ZVTypeInfoRef ZVCanvasGradientTypeInfo();
ZVTypeInfoRef ZVCanvasGradientStopTypeInfo();
ZVTypeInfoRef ZVCanvasPathTypeInfo();
ZVTypeInfoRef ZVCanvasEffectTypeInfo();
ZVTypeInfoRef ZVCanvasFontTypeInfo();
ZVTypeInfoRef ZVCanvasTypeInfo();

// False means the module did not start. It has to succeed before a value of these types is made,
// and such values must be gone before ZVCanvasModuleFinalize ends the type infos.
bool ZVCanvasModuleInitialize();
void ZVCanvasModuleFinalize();
// The payload of a canvas value (for the module's own files).
void *ZVCanvasPayloadPtr(ZVValueRef p_value);

// ---- Rectangles, points, colours.
void ZVCanvasRectangleMakeWithLTRB(float p_left, float p_top, float p_right, float p_bottom, ZVValueRef &r_rect);
// The numbers come as one list instead of four arguments. The signature cannot rule out a list of
// the wrong length or with elements that are not numbers, so check for a pending error before
// using r_rect.
void ZVCanvasRectangleMakeWithList(ZVProperListRef p_list, ZVValueRef &r_rect);
// The getters write a plain float, so there is nothing to release. They return nothing, so a
// failure shows in the pending error and not in a result.
void ZVCanvasRectangleGetLeft(ZVValueRef p_rect, float &r_value);
void ZVCanvasRectangleGetTop(ZVValueRef p_rect, float &r_value);
void ZVCanvasRectangleGetRight(ZVValueRef p_rect, float &r_value);
void ZVCanvasRectangleGetBottom(ZVValueRef p_rect, float &r_value);
// A rectangle is made from its edges, so width and height are distances between them: left 10 and
// right 50 give a width of 40.
void ZVCanvasRectangleGetWidth(ZVValueRef p_rect, float &r_value);
void ZVCanvasRectangleGetHeight(ZVValueRef p_rect, float &r_value);
// The new value comes first and the variable last. Since rectangles are immutable, x_rect ends up
// holding another value; a copy of the old reference that was not retained must not be used after
// the call.
void ZVCanvasRectangleSetLeft(float p_value, ZVValueRef &x_rect);
void ZVCanvasRectangleSetTop(float p_value, ZVValueRef &x_rect);
void ZVCanvasRectangleSetRight(float p_value, ZVValueRef &x_rect);
void ZVCanvasRectangleSetBottom(float p_value, ZVValueRef &x_rect);
void ZVCanvasRectangleSetWidth(float p_value, ZVValueRef &x_rect);
void ZVCanvasRectangleSetHeight(float p_value, ZVValueRef &x_rect);
void ZVCanvasPointMake(float p_x, float p_y, ZVValueRef &r_point);
void ZVCanvasPointMakeWithList(ZVProperListRef p_list, ZVValueRef &r_point);
void ZVCanvasPointGetX(ZVValueRef p_point, float &r_value);
void ZVCanvasPointGetY(ZVValueRef p_point, float &r_value);
void ZVCanvasPointSetX(float p_value, ZVValueRef &x_point);
void ZVCanvasPointSetY(float p_value, ZVValueRef &x_point);
// All four components are floats in the order red, green, blue, alpha, so swapped arguments
// compile without complaint. The native ZVCanvasColorCreateRGBA keeps the same order.
void ZVCanvasColorMakeRGBA(float p_red, float p_green, float p_blue, float p_alpha, ZVValueRef &r_color);
void ZVCanvasColorMakeWithList(ZVProperListRef p_list, ZVValueRef &r_color);
void ZVCanvasColorGetRed(ZVValueRef p_color, float &r_value);
void ZVCanvasColorGetGreen(ZVValueRef p_color, float &r_value);
void ZVCanvasColorGetBlue(ZVValueRef p_color, float &r_value);
void ZVCanvasColorGetAlpha(ZVValueRef p_color, float &r_value);
void ZVCanvasColorSetRed(float p_value, ZVValueRef &x_color);
void ZVCanvasColorSetGreen(float p_value, ZVValueRef &x_color);
void ZVCanvasColorSetBlue(float p_value, ZVValueRef &x_color);
void ZVCanvasColorSetAlpha(float p_value, ZVValueRef &x_color);
// Native.
bool ZVCanvasRectangleCreateWithZVGRectangle(const ZVGRectangle &p_rect, ZVValueRef &r_rect);
// Fills a plain graphics struct, which stays usable after the rectangle value is released.
void ZVCanvasRectangleGetZVGRectangle(ZVValueRef p_rect, ZVGRectangle &r_rect);
// The native makers return a bool that C++ callers can test at once, where the module's own makers
// return nothing and leave the caller to look for a pending error.
bool ZVCanvasPointCreateWithZVGPoint(const ZVGPoint &p_point, ZVValueRef &r_point);
void ZVCanvasPointToZVGPoint(ZVValueRef p_point, ZVGPoint &r_point);
bool ZVCanvasColorCreateRGBA(float p_red, float p_green, float p_blue, float p_alpha, ZVValueRef &r_color);

// ---- Transforms.
void ZVCanvasTransformMakeIdentity(ZVValueRef &r_transform);
// Each axis has its own factor: 2 and 3 take the point (10, 10) to (20, 30). Equal factors keep
// proportions, and a factor of 0 flattens an axis, after which the transform has no inverse.
void ZVCanvasTransformMakeScale(float p_sx, float p_sy, ZVValueRef &r_transform);
void ZVCanvasTransformMakeScaleWithList(ZVProperListRef p_list, ZVValueRef &r_transform);
// The angle is in degrees. The C library's trigonometric functions work in radians, so a native
// caller holding such an angle must convert it first: pi radians is 180 here.
void ZVCanvasTransformMakeRotation(float p_degrees, ZVValueRef &r_transform);
// The offsets are added to a point's coordinates: 5 and -2 move (10, 10) to (15, 8).
void ZVCanvasTransformMakeTranslation(float p_dx, float p_dy, ZVValueRef &r_transform);
void ZVCanvasTransformMakeTranslationWithList(ZVProperListRef p_list, ZVValueRef &r_transform);
void ZVCanvasTransformMakeSkew(float p_x, float p_y, ZVValueRef &r_transform);
void ZVCanvasTransformMakeSkewWithList(ZVProperListRef p_list, ZVValueRef &r_transform);
// The first four numbers are the linear part and the last two the translation. The values 1, 0, 0,
// 1, 0, 0 leave points where they are.
void ZVCanvasTransformMakeWithMatrixValues(float p_a, float p_b, float p_c, float p_d, float p_tx, float p_ty,
                                           ZVValueRef &r_transform);
void ZVCanvasTransformMakeWithMatrixAsList(ZVProperListRef p_list, ZVValueRef &r_transform);
void ZVCanvasTransformGetMatrixAsList(ZVValueRef p_transform, ZVProperListRef &r_list);
void ZVCanvasTransformSetMatrixAsList(ZVProperListRef p_list, ZVValueRef &x_transform);
// Not every transform can be undone: a scale of 0 by 1 sends all points with the same y to one
// place. Check for a pending error before using r_inverse.
void ZVCanvasTransformGetInverse(ZVValueRef p_transform, ZVValueRef &r_inverse);
void ZVCanvasTransformGetScaleAsList(ZVValueRef p_transform, ZVProperListRef &r_list);
void ZVCanvasTransformSetScaleAsList(ZVProperListRef p_list, ZVValueRef &x_transform);
// Rotation is a single number and so travels as a float, while scale, skew and translation have
// two parts each and travel as lists, which the caller must release.
void ZVCanvasTransformGetRotation(ZVValueRef p_transform, float &r_degrees);
void ZVCanvasTransformSetRotation(float p_degrees, ZVValueRef &x_transform);
void ZVCanvasTransformGetSkewAsList(ZVValueRef p_transform, ZVProperListRef &r_list);
void ZVCanvasTransformSetSkewAsList(ZVProperListRef p_list, ZVValueRef &x_transform);
void ZVCanvasTransformGetTranslationAsList(ZVValueRef p_transform, ZVProperListRef &r_list);
void ZVCanvasTransformSetTranslationAsList(ZVProperListRef p_list, ZVValueRef &x_transform);
// From here the variable comes first and the operand after it, the reverse of the setters above.
// Both arguments of this function have the same type, so swapping two variables compiles and
// replaces the wrong one.
void ZVCanvasTransformConcat(ZVValueRef &x_transform, ZVValueRef p_other);
void ZVCanvasTransformScale(ZVValueRef &x_transform, float p_sx, float p_sy);
void ZVCanvasTransformScaleWithList(ZVValueRef &x_transform, ZVProperListRef p_list);
void ZVCanvasTransformRotate(ZVValueRef &x_transform, float p_degrees);
void ZVCanvasTransformTranslate(ZVValueRef &x_transform, float p_dx, float p_dy);
void ZVCanvasTransformTranslateWithList(ZVValueRef &x_transform, ZVProperListRef p_list);
void ZVCanvasTransformSkew(ZVValueRef &x_transform, float p_x, float p_y);
void ZVCanvasTransformSkewWithList(ZVValueRef &x_transform, ZVProperListRef p_list);
// The order of the operands matters. Scaling by 2 and then moving by 10 takes x = 1 to 12, while
// moving first and then scaling takes it to 22. Unlike ZVCanvasTransformConcat, this leaves both
// operands alone and gives a separate result.
void ZVCanvasTransformMultiply(ZVValueRef p_left, ZVValueRef p_right, ZVValueRef &r_transform);
// Native.
bool ZVCanvasTransformCreateWithZVGAffineTransform(const ZVGAffineTransform &p_transform, ZVValueRef &r_transform);
// Returns the matrix by value, so it stays usable after the transform value is released.
ZVGAffineTransform ZVCanvasTransformGetZVGAffineTransform(ZVValueRef p_transform);

// ---- Paths.
void ZVCanvasPathMakeEmpty(ZVValueRef &r_path);
// Gives a path value of the text's instructions. Native code that wants a bare graphics path has
// ZVCanvasPathReadSVG below.
void ZVCanvasPathMakeWithInstructionsAsString(ZVStringRef p_text, ZVValueRef &r_path);
void ZVCanvasPathMakeWithRectangle(ZVValueRef p_rect, ZVValueRef &r_path);
// One radius serves both axes; the two forms after it take separate x and y radii, as numbers or
// as a list.
void ZVCanvasPathMakeWithRoundedRectangle(ZVValueRef p_rect, float p_radius, ZVValueRef &r_path);
void ZVCanvasPathMakeWithRoundedRectangleWithRadii(ZVValueRef p_rect, float p_rx, float p_ry, ZVValueRef &r_path);
void ZVCanvasPathMakeWithRoundedRectangleWithRadiiAsList(ZVValueRef p_rect, ZVProperListRef p_radii,
                                                         ZVValueRef &r_path);
// The ellipse is given by its centre and radii, not by a box or by diameters: centre (50, 50) with
// radii 20 and 10 spans 30 to 70 across and 40 to 60 down.
void ZVCanvasPathMakeWithEllipse(ZVValueRef p_center, float p_rx, float p_ry, ZVValueRef &r_path);
void ZVCanvasPathMakeWithEllipseWithRadiiAsList(ZVValueRef p_center, ZVProperListRef p_radii, ZVValueRef &r_path);
void ZVCanvasPathMakeWithCircle(ZVValueRef p_center, float p_radius, ZVValueRef &r_path);
void ZVCanvasPathMakeWithLine(ZVValueRef p_from, ZVValueRef p_to, ZVValueRef &r_path);
// p_close decides between an open line and a closed outline: three points give two sides when open
// and three when closed.
void ZVCanvasPathMakeWithPoints(bool p_close, ZVProperListRef p_points, ZVValueRef &r_path);
// An arc is the curve alone. The sector and segment makers below take the same arguments and
// differ in how they close that curve.
void ZVCanvasPathMakeWithArcWithRadius(ZVValueRef p_center, float p_radius, float p_start, float p_end,
                                       ZVValueRef &r_path);
void ZVCanvasPathMakeWithArcWithRadiiAsList(ZVValueRef p_center, ZVProperListRef p_radii, float p_start, float p_end,
                                            ZVValueRef &r_path);
// A sector joins both ends of the arc to the centre, like a slice of a pie.
void ZVCanvasPathMakeWithSectorWithRadius(ZVValueRef p_center, float p_radius, float p_start, float p_end,
                                          ZVValueRef &r_path);
void ZVCanvasPathMakeWithSectorWithRadiiAsList(ZVValueRef p_center, ZVProperListRef p_radii, float p_start,
                                               float p_end, ZVValueRef &r_path);
// A segment joins the ends of the arc to each other by a straight chord, so its outline does not
// run through the centre as a sector's does.
void ZVCanvasPathMakeWithSegmentWithRadius(ZVValueRef p_center, float p_radius, float p_start, float p_end,
                                           ZVValueRef &r_path);
void ZVCanvasPathMakeWithSegmentWithRadiiAsList(ZVValueRef p_center, ZVProperListRef p_radii, float p_start,
                                                float p_end, ZVValueRef &r_path);
// The indices are signed, so zero and negative numbers can reach this function; the type does not
// exclude them.
void ZVCanvasPathGetSubpaths(int32_t p_first, int32_t p_last, ZVValueRef p_path, ZVValueRef &r_path);
void ZVCanvasPathGetSubpath(int32_t p_index, ZVValueRef p_path, ZVValueRef &r_path);
void ZVCanvasPathGetBoundingBox(ZVValueRef p_path, ZVValueRef &r_rect);
void ZVCanvasPathGetInstructionsAsString(ZVValueRef p_path, ZVStringRef &r_text);
// The building operations take the path variable last. Paths are immutable, so each step puts
// another value in x_path; a path value kept from before a step does not gain the new piece.
void ZVCanvasPathMoveTo(ZVValueRef p_point, ZVValueRef &x_path);
void ZVCanvasPathLineTo(ZVValueRef p_point, ZVValueRef &x_path);
// One control point makes a quadratic curve, and the two of the next function a cubic one. The
// control points come before the end point, and all share one type, so the compiler does not catch
// a wrong order.
void ZVCanvasPathCurveThroughPoint(ZVValueRef p_control, ZVValueRef p_end, ZVValueRef &x_path);
void ZVCanvasPathCurveThroughPoints(ZVValueRef p_control1, ZVValueRef p_control2, ZVValueRef p_end,
                                    ZVValueRef &x_path);
void ZVCanvasPathArcTo(ZVValueRef p_corner, ZVValueRef p_end, float p_radius, ZVValueRef &x_path);
// Two points, a pair of radii and a rotation generally leave four possible arcs. The two flags
// pick one: the longer or shorter way round, and the direction of travel.
void ZVCanvasPathEllipticArcToWithFlagsWithRadiiAsList(ZVValueRef p_end, ZVProperListRef p_radii, float p_rotation,
                                                       bool p_largest, bool p_clockwise, ZVValueRef &x_path);
void ZVCanvasPathEllipticArcToWithRadiiAsList(ZVValueRef p_end, ZVProperListRef p_radii, float p_rotation,
                                              ZVValueRef &x_path);
void ZVCanvasPathClosePath(ZVValueRef &x_path);
void ZVCanvasPathAddPath(ZVValueRef p_other, ZVValueRef &x_path);
void ZVCanvasPathTransform(ZVValueRef p_transform, ZVValueRef &x_path);
// The variable is last here, while ZVCanvasTransformScale and its neighbours take theirs first.
// Keep this in mind when moving calls between the two groups.
void ZVCanvasPathScale(float p_sx, float p_sy, ZVValueRef &x_path);
void ZVCanvasPathScaleWithList(ZVProperListRef p_list, ZVValueRef &x_path);
void ZVCanvasPathRotate(float p_degrees, ZVValueRef &x_path);
void ZVCanvasPathTranslate(float p_dx, float p_dy, ZVValueRef &x_path);
void ZVCanvasPathTranslateWithList(ZVProperListRef p_list, ZVValueRef &x_path);
// Native: a path value of an immutable copy of the path; the path value's graphics path (borrowed).
bool ZVCanvasPathCreateWithZVGPath(ZVGPathRef p_path, ZVValueRef &r_path);
// As the result is borrowed, do not release it; keep the path value alive while using it, or
// retain the graphics path to hold it longer.
ZVGPathRef ZVCanvasPathGetZVGPath(ZVValueRef p_path);
// The reader alone: a new graphics path of the SVG path data; false with SVGPathParseError pending (or with
// nothing pending and no path when the data built an invalid path).
bool ZVCanvasPathReadSVG(ZVStringRef p_text, ZVGPathRef &r_path);

// ---- Images.
void ZVCanvasImageMakeWithPixels(int32_t p_width, int32_t p_height, ZVDataRef p_pixels, ZVValueRef &r_image);
void ZVCanvasImageMakeWithPixelsWithSizeAsList(ZVProperListRef p_size, ZVDataRef p_pixels, ZVValueRef &r_image);
// Sizes come out unsigned, but the makers take them signed, so a negative width can be passed in
// and has to be caught there.
void ZVCanvasImageGetWidth(ZVValueRef p_image, uint32_t &r_width);
void ZVCanvasImageGetHeight(ZVValueRef p_image, uint32_t &r_height);
// A double, unlike the 32-bit floats of the other measures here; storing it in a float can lose
// digits.
void ZVCanvasImageGetDensity(ZVValueRef p_image, double &r_density);
void ZVCanvasImageGetMetadata(ZVValueRef p_image, ZVArrayRef &r_metadata);
// The pixel format is a plain integer, so the compiler accepts a number that names no format.
void ZVCanvasImageMakeWithPixelsInFormat(int32_t p_width, int32_t p_height, ZVDataRef p_pixels, int32_t p_format,
                                         ZVValueRef &r_image);
void ZVCanvasImageGetPixels(ZVValueRef p_image, ZVDataRef &r_pixels);
bool ZVCanvasImageCreateWithZVGImage(ZVGImageRef p_image, ZVValueRef &r_image);
// The image makers' errors, for the makers above this layer (files, resources and encoded data).
bool ZVCanvasThrowImageRepReferenced();
bool ZVCanvasThrowImageRepData();
ZVGImageRef ZVCanvasImageGetZVGImage(ZVValueRef p_image);

// ---- Paints.
void ZVCanvasSolidPaintMakeWithColor(ZVValueRef p_color, ZVValueRef &r_paint);
void ZVCanvasSolidPaintGetColor(ZVValueRef p_paint, ZVValueRef &r_color);
void ZVCanvasSolidPaintSetColor(ZVValueRef p_color, ZVValueRef &x_paint);
void ZVCanvasPatternMakeWithImage(ZVValueRef p_image, ZVValueRef &r_pattern);
// Takes a ready transform. The makers below build the pattern from a scale, rotation or
// translation instead; rotation has no list form because it is one number.
void ZVCanvasPatternMakeWithTransformedImage(ZVValueRef p_image, ZVValueRef p_transform, ZVValueRef &r_pattern);
void ZVCanvasPatternMakeWithScaledImage(ZVValueRef p_image, float p_sx, float p_sy, ZVValueRef &r_pattern);
void ZVCanvasPatternMakeWithRotatedImage(ZVValueRef p_image, float p_degrees, ZVValueRef &r_pattern);
void ZVCanvasPatternMakeWithTranslatedImage(ZVValueRef p_image, float p_dx, float p_dy, ZVValueRef &r_pattern);
void ZVCanvasPatternMakeWithImageScaledWithList(ZVValueRef p_image, ZVProperListRef p_scale, ZVValueRef &r_pattern);
void ZVCanvasPatternMakeWithImageTranslatedWithList(ZVValueRef p_image, ZVProperListRef p_delta,
                                                    ZVValueRef &r_pattern);
void ZVCanvasPatternScaleWithList(ZVValueRef &x_pattern, ZVProperListRef p_scale);
void ZVCanvasPatternTranslateWithList(ZVValueRef &x_pattern, ZVProperListRef p_delta);
void ZVCanvasPatternGetImage(ZVValueRef p_pattern, ZVValueRef &r_image);
void ZVCanvasPatternSetImage(ZVValueRef p_image, ZVValueRef &x_pattern);
void ZVCanvasPatternGetTransform(ZVValueRef p_pattern, ZVValueRef &r_transform);
// Puts the given transform in place of the pattern's own, whereas ZVCanvasPatternTransform below
// applies one to what is already there. The variable is last here and first there.
void ZVCanvasPatternSetTransform(ZVValueRef p_transform, ZVValueRef &x_pattern);
void ZVCanvasPatternTransform(ZVValueRef &x_pattern, ZVValueRef p_transform);
void ZVCanvasPatternScale(ZVValueRef &x_pattern, float p_sx, float p_sy);
void ZVCanvasPatternRotate(ZVValueRef &x_pattern, float p_degrees);
void ZVCanvasPatternTranslate(ZVValueRef &x_pattern, float p_dx, float p_dy);
void ZVCanvasGradientStopMake(float p_offset, ZVValueRef p_color, ZVValueRef &r_stop);
void ZVCanvasGradientStopGetOffset(ZVValueRef p_stop, float &r_offset);
// A stop is immutable, so changing a stop variable does not alter a gradient that was given the
// earlier stop.
void ZVCanvasGradientStopSetOffset(float p_offset, ZVValueRef &x_stop);
void ZVCanvasGradientStopGetColor(ZVValueRef p_stop, ZVValueRef &r_color);
void ZVCanvasGradientStopSetColor(ZVValueRef p_color, ZVValueRef &x_stop);
void ZVCanvasGradientEvaluateType(int32_t p_type, int32_t &r_type);
void ZVCanvasGradientMakeWithRamp(int32_t p_type, ZVProperListRef p_ramp, ZVValueRef &r_gradient);
void ZVCanvasGradientGetRamp(ZVValueRef p_gradient, ZVProperListRef &r_ramp);
void ZVCanvasGradientSetRamp(ZVProperListRef p_ramp, ZVValueRef &x_gradient);
// The makers take the gradient's type as an integer, while this pair reads and sets it as text;
// the two forms cannot stand in for each other.
void ZVCanvasGradientGetTypeAsString(ZVValueRef p_gradient, ZVStringRef &r_type);
void ZVCanvasGradientSetTypeAsString(ZVStringRef p_type, ZVValueRef &x_gradient);
void ZVCanvasGradientGetRepeat(ZVValueRef p_gradient, int32_t &r_repeat);
void ZVCanvasGradientSetRepeat(int32_t p_repeat, ZVValueRef &x_gradient);
void ZVCanvasGradientGetWrap(ZVValueRef p_gradient, bool &r_wrap);
void ZVCanvasGradientSetWrap(bool p_wrap, ZVValueRef &x_gradient);
void ZVCanvasGradientGetMirror(ZVValueRef p_gradient, bool &r_mirror);
void ZVCanvasGradientSetMirror(bool p_mirror, ZVValueRef &x_gradient);
void ZVCanvasGradientGetFrom(ZVValueRef p_gradient, ZVValueRef &r_point);
void ZVCanvasGradientGetTo(ZVValueRef p_gradient, ZVValueRef &r_point);
void ZVCanvasGradientGetVia(ZVValueRef p_gradient, ZVValueRef &r_point);
void ZVCanvasGradientSetFrom(ZVValueRef p_point, ZVValueRef &x_gradient);
void ZVCanvasGradientSetTo(ZVValueRef p_point, ZVValueRef &x_gradient);
void ZVCanvasGradientSetVia(ZVValueRef p_point, ZVValueRef &x_gradient);
void ZVCanvasGradientGetTransform(ZVValueRef p_gradient, ZVValueRef &r_transform);
void ZVCanvasGradientSetTransform(ZVValueRef p_transform, ZVValueRef &x_gradient);
// Adds to the gradient in the variable, while ZVCanvasGradientSetRamp replaces the whole ramp.
void ZVCanvasGradientAddStop(ZVValueRef p_stop, ZVValueRef &x_gradient);
void ZVCanvasGradientTransform(ZVValueRef &x_gradient, ZVValueRef p_transform);
void ZVCanvasGradientScale(ZVValueRef &x_gradient, float p_sx, float p_sy);
void ZVCanvasGradientRotate(ZVValueRef &x_gradient, float p_degrees);
void ZVCanvasGradientTranslate(ZVValueRef &x_gradient, float p_dx, float p_dy);
// Native: the graphics paint of a paint value, with the image filter for patterns; false when it cannot be
// made.
bool ZVCanvasPaintCreateZVGPaint(ZVValueRef p_paint, ZVGContextRef p_context, int32_t p_filter,
                                 ZVGPaintRef &r_paint);

// ---- Effects and fonts.
void ZVCanvasEffectEvaluateType(int32_t p_type, int32_t &r_type);
void ZVCanvasEffectMake(int32_t p_type, ZVValueRef &r_effect);
// Sets the properties at once from an array. Starting from ZVCanvasEffectMake and calling setters
// instead replaces x_effect at each step.
void ZVCanvasEffectMakeWithPropertyArray(int32_t p_type, ZVArrayRef p_properties, ZVValueRef &r_effect);
// The type can be read but has no setter, unlike a gradient's; another kind of effect has to be
// made anew.
void ZVCanvasEffectGetTypeAsString(ZVValueRef p_effect, ZVStringRef &r_type);
void ZVCanvasEffectGetColor(ZVValueRef p_effect, ZVValueRef &r_color);
void ZVCanvasEffectSetColor(ZVValueRef p_color, ZVValueRef &x_effect);
void ZVCanvasEffectGetBlendModeAsString(ZVValueRef p_effect, ZVStringRef &r_mode);
void ZVCanvasEffectSetBlendModeAsString(ZVStringRef p_mode, ZVValueRef &x_effect);
void ZVCanvasEffectGetSize(ZVValueRef p_effect, float &r_value);
void ZVCanvasEffectSetSize(float p_value, ZVValueRef &x_effect);
void ZVCanvasEffectGetSpread(ZVValueRef p_effect, float &r_value);
void ZVCanvasEffectSetSpread(float p_value, ZVValueRef &x_effect);
void ZVCanvasEffectGetDistance(ZVValueRef p_effect, float &r_value);
void ZVCanvasEffectSetDistance(float p_value, ZVValueRef &x_effect);
void ZVCanvasEffectGetAngle(ZVValueRef p_effect, float &r_value);
void ZVCanvasEffectSetAngle(float p_value, ZVValueRef &x_effect);
void ZVCanvasEffectGetKnockOut(ZVValueRef p_effect, bool &r_value);
void ZVCanvasEffectSetKnockOut(bool p_value, ZVValueRef &x_effect);
void ZVCanvasEffectGetSourceAsString(ZVValueRef p_effect, ZVStringRef &r_source);
void ZVCanvasEffectSetSourceAsString(ZVStringRef p_source, ZVValueRef &x_effect);
void ZVCanvasFontMake(ZVStringRef p_name, ZVValueRef &r_font);
// The bold and italic flags stand side by side with the same type, so swapping them compiles and
// gives the wrong style.
void ZVCanvasFontMakeWithStyle(ZVStringRef p_name, bool p_bold, bool p_italic, ZVValueRef &r_font);
void ZVCanvasFontMakeWithSize(ZVStringRef p_name, bool p_bold, bool p_italic, float p_size, ZVValueRef &r_font);
void ZVCanvasFontGetName(ZVValueRef p_font, ZVStringRef &r_name);
void ZVCanvasFontSetName(ZVStringRef p_name, ZVValueRef &x_font);
void ZVCanvasFontGetBold(ZVValueRef p_font, bool &r_bold);
void ZVCanvasFontSetBold(bool p_bold, ZVValueRef &x_font);
void ZVCanvasFontGetItalic(ZVValueRef p_font, bool &r_italic);
void ZVCanvasFontSetItalic(bool p_italic, ZVValueRef &x_font);
void ZVCanvasFontGetSize(ZVValueRef p_font, float &r_size);
void ZVCanvasFontSetSize(float p_size, ZVValueRef &x_font);
// Typographic bounds follow the font's metrics and the advance of the text, while image bounds
// follow the marks drawn. A lone space has an advance but no marks.
void ZVCanvasFontMeasureTextTypographicBounds(ZVStringRef p_text, ZVValueRef p_font, ZVValueRef &r_rect);
// Takes a canvas where the form above takes a font. Both are ZVValueRef, so passing the wrong one
// is not caught by the compiler.
void ZVCanvasFontMeasureTextTypographicBoundsOnCanvas(ZVStringRef p_text, ZVValueRef p_canvas, ZVValueRef &r_rect);
void ZVCanvasFontMeasureTextImageBounds(ZVStringRef p_text, ZVValueRef p_font, ZVValueRef &r_rect);
void ZVCanvasFontMeasureTextImageBoundsOnCanvas(ZVStringRef p_text, ZVValueRef p_canvas, ZVValueRef &r_rect);
void ZVCanvasFontGetHandle(ZVValueRef p_font, void *&r_handle);
// Combines a horizontal and a vertical choice into one integer, the form that
// ZVCanvasFillTextAligned takes as p_alignment.
void ZVCanvasAlignmentEvaluate(int32_t p_h, int32_t p_v, int32_t &r_alignment);

// ---- The canvas.
bool ZVCanvasCreate(ZVGContextRef p_context, ZVValueRef &r_canvas);
// Makes a canvas over the context current and hands back the one that was (possibly none), which the
// caller owns; none becomes current when the canvas cannot be made.
ZVValueRef ZVCanvasCreateAndMakeCurrent(ZVGContextRef p_context);
// Makes the canvas (possibly none, taken over) current and releases the one that was.
void ZVCanvasRestoreCurrent(ZVValueRef p_canvas);
ZVGContextRef ZVCanvasGetContext(ZVValueRef p_canvas);
// How many saves and layers are open, and the closing of those above a depth (each restored or ended as it
// was begun): a caller that lends the canvas to module code gets its own state back whatever the code left.
uint32_t ZVCanvasGetStateDepth(ZVValueRef p_canvas);
// Read the depth before lending the canvas and pass the same number here afterwards. If it was 2
// before and is 5 now, three saves or layers are closed and the caller's own two stay open.
void ZVCanvasUnwindTo(ZVValueRef p_canvas, uint32_t p_depth);
void ZVCanvasThisCanvas(ZVValueRef &r_canvas);
void ZVCanvasPretendToAssignToThisCanvas(ZVValueRef p_canvas);
void ZVCanvasNewCanvasWithSize(ZVProperListRef p_size, ZVValueRef &r_canvas);
void ZVCanvasGetPixelWidthOfCanvas(ZVValueRef p_canvas, uint32_t &r_width);
void ZVCanvasGetPixelHeightOfCanvas(ZVValueRef p_canvas, uint32_t &r_height);
void ZVCanvasGetPixelDataOfCanvas(ZVValueRef p_canvas, ZVDataRef &r_data);
void ZVCanvasGetPaint(ZVValueRef p_canvas, ZVValueRef &r_paint);
// The canvas is changed in place, so each holder of it sees the new paint. The paint itself is
// immutable: replacing the caller's paint variable later does not reach the canvas until this is
// called again.
void ZVCanvasSetPaint(ZVValueRef p_paint, ZVValueRef p_canvas);
void ZVCanvasGetFillRuleAsString(ZVValueRef p_canvas, ZVStringRef &r_rule);
// Rules, modes and styles travel as text, so a misspelt name compiles and can be caught no earlier
// than the call.
void ZVCanvasSetFillRuleAsString(ZVStringRef p_rule, ZVValueRef p_canvas);
void ZVCanvasGetAntialias(ZVValueRef p_canvas, bool &r_value);
void ZVCanvasSetAntialias(bool p_value, ZVValueRef p_canvas);
void ZVCanvasGetOpacity(ZVValueRef p_canvas, float &r_value);
void ZVCanvasSetOpacity(float p_value, ZVValueRef p_canvas);
void ZVCanvasGetBlendModeAsString(ZVValueRef p_canvas, ZVStringRef &r_mode);
void ZVCanvasSetBlendModeAsString(ZVStringRef p_mode, ZVValueRef p_canvas);
void ZVCanvasGetStippled(ZVValueRef p_canvas, bool &r_value);
void ZVCanvasSetStippled(bool p_value, ZVValueRef p_canvas);
void ZVCanvasGetImageResizeQualityAsString(ZVValueRef p_canvas, ZVStringRef &r_quality);
void ZVCanvasSetImageResizeQualityAsString(ZVStringRef p_quality, ZVValueRef p_canvas);
void ZVCanvasGetStrokeWidth(ZVValueRef p_canvas, float &r_value);
void ZVCanvasSetStrokeWidth(float p_value, ZVValueRef p_canvas);
void ZVCanvasGetFont(ZVValueRef p_canvas, ZVValueRef &r_font);
void ZVCanvasSetFont(ZVValueRef p_font, ZVValueRef p_canvas);
void ZVCanvasGetJoinStyleAsString(ZVValueRef p_canvas, ZVStringRef &r_style);
void ZVCanvasSetJoinStyleAsString(ZVStringRef p_style, ZVValueRef p_canvas);
void ZVCanvasGetCapStyleAsString(ZVValueRef p_canvas, ZVStringRef &r_style);
void ZVCanvasSetCapStyleAsString(ZVStringRef p_style, ZVValueRef p_canvas);
void ZVCanvasGetMiterLimit(ZVValueRef p_canvas, float &r_value);
void ZVCanvasSetMiterLimit(float p_value, ZVValueRef p_canvas);
void ZVCanvasGetDashes(ZVValueRef p_canvas, ZVProperListRef &r_dashes);
void ZVCanvasSetDashes(ZVProperListRef p_dashes, ZVValueRef p_canvas);
// The phase is how far into the dash pattern a stroke begins. With dashes 10 and 5, a phase of 12
// starts inside the gap, with 3 of it left.
void ZVCanvasGetDashPhase(ZVValueRef p_canvas, float &r_value);
void ZVCanvasSetDashPhase(float p_value, ZVValueRef p_canvas);
void ZVCanvasGetClipBounds(ZVValueRef p_canvas, ZVValueRef &r_rect);
void ZVCanvasTransform(ZVValueRef p_transform, ZVValueRef p_canvas);
void ZVCanvasScale(float p_sx, float p_sy, ZVValueRef p_canvas);
void ZVCanvasScaleWithList(ZVProperListRef p_list, ZVValueRef p_canvas);
void ZVCanvasRotate(float p_degrees, ZVValueRef p_canvas);
void ZVCanvasTranslate(float p_dx, float p_dy, ZVValueRef p_canvas);
void ZVCanvasTranslateWithList(ZVProperListRef p_list, ZVValueRef p_canvas);
// Pair each save with ZVCanvasRestoreState, and each layer with ZVCanvasEndLayer. Saves and layers
// nest, so close the newest first and with the call that matches how it was begun.
void ZVCanvasSaveState(ZVValueRef p_canvas);
void ZVCanvasRestoreState(ZVValueRef p_canvas);
void ZVCanvasBeginLayer(ZVValueRef p_canvas);
void ZVCanvasBeginLayerWithEffect(ZVValueRef p_effect, ZVValueRef p_canvas);
void ZVCanvasBeginEffectOnlyLayerWithEffect(ZVValueRef p_effect, ZVValueRef p_canvas);
void ZVCanvasEndLayer(ZVValueRef p_canvas);
// Takes no path: it works on the one built up on the canvas by calls such as ZVCanvasMoveTo and
// ZVCanvasAddPath. ZVCanvasFillPath is given its path instead; stroking has the same two forms.
void ZVCanvasFill(ZVValueRef p_canvas);
void ZVCanvasFillPath(ZVValueRef p_path, ZVValueRef p_canvas);
void ZVCanvasStroke(ZVValueRef p_canvas);
void ZVCanvasStrokePath(ZVValueRef p_path, ZVValueRef p_canvas);
void ZVCanvasClipToRect(ZVValueRef p_rect, ZVValueRef p_canvas);
void ZVCanvasClipToPath(ZVValueRef p_path, ZVValueRef p_canvas);
void ZVCanvasAddPath(ZVValueRef p_path, ZVValueRef p_canvas);
void ZVCanvasMoveTo(ZVValueRef p_point, ZVValueRef p_canvas);
void ZVCanvasLineTo(ZVValueRef p_point, ZVValueRef p_canvas);
void ZVCanvasCurveThroughPoint(ZVValueRef p_control, ZVValueRef p_end, ZVValueRef p_canvas);
void ZVCanvasCurveThroughPoints(ZVValueRef p_control1, ZVValueRef p_control2, ZVValueRef p_end,
                                ZVValueRef p_canvas);
void ZVCanvasClosePath(ZVValueRef p_canvas);
void ZVCanvasDrawImage(ZVValueRef p_image, ZVValueRef p_destination, ZVValueRef p_canvas);
// The order is source rectangle, image, destination rectangle. All have the same static type, so
// mixing up the two rectangles compiles.
void ZVCanvasDrawRectOfImage(ZVValueRef p_source, ZVValueRef p_image, ZVValueRef p_destination,
                             ZVValueRef p_canvas);
void ZVCanvasFillText(ZVStringRef p_text, ZVValueRef p_point, ZVValueRef p_canvas);
// Places the text by a rectangle and an alignment, where ZVCanvasFillText takes a single point.
void ZVCanvasFillTextAligned(ZVStringRef p_text, int32_t p_alignment, ZVValueRef p_rect, ZVValueRef p_canvas);
void ZVCanvasMeasureText(ZVStringRef p_text, ZVValueRef p_canvas, ZVValueRef &r_rect);
