// Drawing contexts: a stack of drawing states over a chain of layers, each layer a 32-bit premultiplied
// bitmap. A context records its first failure in a valid flag and ignores later calls (image drawing
// excepted: see below); callers test ZVGContextIsValid after a sequence. Reference-counted, plain count.
// Text is drawn by the platform text library, not here.
#pragma once

#include <cstdint>

#include "graphics/dashes.h"
#include "graphics/geometry.h"
#include "graphics/image.h"
#include "graphics/layer_effects.h"
#include "graphics/paint.h"
#include "graphics/path.h"
#include "graphics/raster.h"
#include "graphics/region.h"

typedef struct ZVGContext *ZVGContextRef;
// 0 non-zero winding, any other value even-odd.
typedef int32_t ZVGFillRule;
// 0 bevel, 1 round, any other value miter.
typedef int32_t ZVGJoinStyle;
// 1 round, 2 square, any other value butt.
typedef int32_t ZVGCapStyle;
enum
{
    kZVGFillRuleNonZero = 0,
    kZVGFillRuleEvenOdd = 1,
    kZVGJoinStyleBevel = 0,
    kZVGJoinStyleRound = 1,
    kZVGJoinStyleMiter = 2,
    kZVGCapStyleButt = 0,
    kZVGCapStyleRound = 1,
    kZVGCapStyleSquare = 2,
    kZVGFillStylePlain = 0,
    kZVGFillStyleStippled = 1,
};

// New transparent pixels, premultiplied when p_alpha, else opaque.
bool ZVGContextCreate(uint32_t p_width, uint32_t p_height, bool p_alpha, ZVGContextRef &r_context);
// Over the caller's 32-bit pixels, neither copied nor cleared; they must outlive the context.
bool ZVGContextCreateWithPixels(uint32_t p_width, uint32_t p_height, uint32_t p_stride, void *p_pixels, bool p_alpha,
                                ZVGContextRef &r_context);
bool ZVGContextCreateWithRaster(const ZVGRaster &p_raster, ZVGContextRef &r_context);
ZVGContextRef ZVGContextRetain(ZVGContextRef p_context);
void ZVGContextRelease(ZVGContextRef p_context);
bool ZVGContextIsValid(ZVGContextRef p_context);
// The base layer's pixels, whatever layer is current.
void *ZVGContextGetPixelData(ZVGContextRef p_context);
uint32_t ZVGContextGetWidth(ZVGContextRef p_context);
uint32_t ZVGContextGetHeight(ZVGContextRef p_context);
uint32_t ZVGContextGetStride(ZVGContextRef p_context);
bool ZVGContextIsLayerOpaque(ZVGContextRef p_context);
// Whether every pixel of the context's bitmap is known to be opaque (no layer open over it): an opaque fill
// covered it all and all drawing since was source-over. False says only that it is not known.
bool ZVGContextIsKnownOpaque(ZVGContextRef p_context);
// An image sharing the current layer's pixels.
bool ZVGContextCopyImage(ZVGContextRef p_context, ZVGImageRef &r_image);

void ZVGContextSave(ZVGContextRef p_context);
// Never leaves a layer: directly inside one it returns the layer's matrix and clip to those it began with.
void ZVGContextRestore(ZVGContextRef p_context);
void ZVGContextSetFlatness(ZVGContextRef p_context, float p_flatness);
void ZVGContextSetShouldAntialias(ZVGContextRef p_context, bool p_antialias);
void ZVGContextSetOpacity(ZVGContextRef p_context, float p_opacity);
void ZVGContextSetBlendMode(ZVGContextRef p_context, ZVGBlendMode p_mode);

void ZVGContextClipToRect(ZVGContextRef p_context, const ZVGRectangle &p_rect);
void ZVGContextSetClipToRect(ZVGContextRef p_context, const ZVGRectangle &p_rect);
void ZVGContextClipToPath(ZVGContextRef p_context, ZVGPathRef p_path);
void ZVGContextClipToRegion(ZVGContextRef p_context, ZVGRegionRef p_region);
void ZVGContextClipToDeviceRegion(ZVGContextRef p_context, ZVGRegionRef p_region);
void ZVGContextSetClipToDeviceRegion(ZVGContextRef p_context, ZVGRegionRef p_region);
ZVGRectangle ZVGContextGetClipBounds(ZVGContextRef p_context);
ZVGRectangle ZVGContextGetDeviceClipBounds(ZVGContextRef p_context);

void ZVGContextSetTransform(ZVGContextRef p_context, const ZVGAffineTransform &p_transform);
void ZVGContextConcatTransform(ZVGContextRef p_context, const ZVGAffineTransform &p_transform);
void ZVGContextRotate(ZVGContextRef p_context, float p_angle);
void ZVGContextTranslate(ZVGContextRef p_context, float p_dx, float p_dy);
void ZVGContextScale(ZVGContextRef p_context, float p_sx, float p_sy);
void ZVGContextResetTransform(ZVGContextRef p_context);
ZVGAffineTransform ZVGContextGetDeviceTransform(ZVGContextRef p_context);

void ZVGContextSetFillRule(ZVGContextRef p_context, ZVGFillRule p_rule);
void ZVGContextSetFillOpacity(ZVGContextRef p_context, float p_opacity);
void ZVGContextSetFillPaint(ZVGContextRef p_context, ZVGPaintRef p_paint);
void ZVGContextSetFillNone(ZVGContextRef p_context);
void ZVGContextSetFillRGBAColor(ZVGContextRef p_context, float p_red, float p_green, float p_blue, float p_alpha);
void ZVGContextSetFillPattern(ZVGContextRef p_context, ZVGImageRef p_image, const ZVGAffineTransform &p_transform,
                              ZVGImageFilter p_filter);
void ZVGContextSetFillGradient(ZVGContextRef p_context, ZVGGradientFunction p_function, const float *p_offsets,
                               const uint32_t *p_colors, uint32_t p_count, bool p_mirror, bool p_wrap,
                               uint32_t p_repeats, const ZVGAffineTransform &p_transform, ZVGImageFilter p_filter);
void ZVGContextSetFillStyle(ZVGContextRef p_context, int32_t p_style);
void ZVGContextSetStrokeOpacity(ZVGContextRef p_context, float p_opacity);
void ZVGContextSetStrokePaint(ZVGContextRef p_context, ZVGPaintRef p_paint);
void ZVGContextSetStrokeNone(ZVGContextRef p_context);
void ZVGContextSetStrokeRGBAColor(ZVGContextRef p_context, float p_red, float p_green, float p_blue, float p_alpha);
void ZVGContextSetStrokePattern(ZVGContextRef p_context, ZVGImageRef p_image, const ZVGAffineTransform &p_transform,
                                ZVGImageFilter p_filter);
void ZVGContextSetStrokeGradient(ZVGContextRef p_context, ZVGGradientFunction p_function, const float *p_offsets,
                                 const uint32_t *p_colors, uint32_t p_count, bool p_mirror, bool p_wrap,
                                 uint32_t p_repeats, const ZVGAffineTransform &p_transform, ZVGImageFilter p_filter);
void ZVGContextSetStrokeStyle(ZVGContextRef p_context, int32_t p_style);
// A width of 0 strokes a hairline: one device pixel wide, whatever the transform.
void ZVGContextSetStrokeWidth(ZVGContextRef p_context, float p_width);
void ZVGContextSetStrokeMiterLimit(ZVGContextRef p_context, float p_limit);
void ZVGContextSetStrokeJoinStyle(ZVGContextRef p_context, ZVGJoinStyle p_style);
void ZVGContextSetStrokeCapStyle(ZVGContextRef p_context, ZVGCapStyle p_style);
void ZVGContextSetStrokeDashes(ZVGContextRef p_context, float p_phase, const float *p_lengths, uint32_t p_count);
void ZVGContextSetStrokeDashPhase(ZVGContextRef p_context, float p_phase);
void ZVGContextSetStrokeDashArray(ZVGContextRef p_context, const float *p_lengths, uint32_t p_count);

// The pending path: each adds to it (making it first when none is pending).
void ZVGContextAddRectangle(ZVGContextRef p_context, const ZVGRectangle &p_rect);
void ZVGContextAddRoundedRectangle(ZVGContextRef p_context, const ZVGRectangle &p_rect, float p_x_radius,
                                   float p_y_radius);
void ZVGContextAddEllipse(ZVGContextRef p_context, const ZVGPoint &p_center, const ZVGSize &p_radii, float p_rotation);
void ZVGContextAddArc(ZVGContextRef p_context, const ZVGPoint &p_center, const ZVGSize &p_radii, float p_rotation,
                      float p_start_angle, float p_end_angle);
void ZVGContextAddSector(ZVGContextRef p_context, const ZVGPoint &p_center, const ZVGSize &p_radii, float p_rotation,
                         float p_start_angle, float p_end_angle);
void ZVGContextAddSegment(ZVGContextRef p_context, const ZVGPoint &p_center, const ZVGSize &p_radii, float p_rotation,
                          float p_start_angle, float p_end_angle);
void ZVGContextAddLine(ZVGContextRef p_context, const ZVGPoint &p_from, const ZVGPoint &p_to);
void ZVGContextAddPolygon(ZVGContextRef p_context, const ZVGPoint *p_points, uint32_t p_count);
void ZVGContextAddPolyline(ZVGContextRef p_context, const ZVGPoint *p_points, uint32_t p_count);
void ZVGContextAddPath(ZVGContextRef p_context, ZVGPathRef p_path);
// The rectangle {x, y, 0.25, 0.25}: stroked, a line of one point.
void ZVGContextAddDot(ZVGContextRef p_context, const ZVGPoint &p_point);
void ZVGContextMoveTo(ZVGContextRef p_context, const ZVGPoint &p_point);
void ZVGContextLineTo(ZVGContextRef p_context, const ZVGPoint &p_point);
void ZVGContextQuadraticTo(ZVGContextRef p_context, const ZVGPoint &p_control, const ZVGPoint &p_end);
void ZVGContextCubicTo(ZVGContextRef p_context, const ZVGPoint &p_control1, const ZVGPoint &p_control2,
                       const ZVGPoint &p_end);
void ZVGContextArcTo(ZVGContextRef p_context, const ZVGSize &p_radii, float p_rotation, bool p_large_arc, bool p_sweep,
                     const ZVGPoint &p_end);
void ZVGContextCloseSubpath(ZVGContextRef p_context);
// Invalidates the context when a path is already pending.
void ZVGContextBeginPath(ZVGContextRef p_context);
void ZVGContextCopyPath(ZVGContextRef p_context, ZVGPathRef &r_path);

// Painting the pending path (nothing when none is pending).
void ZVGContextFill(ZVGContextRef p_context);
void ZVGContextStroke(ZVGContextRef p_context);
void ZVGContextFillAndStroke(ZVGContextRef p_context);
void ZVGContextClip(ZVGContextRef p_context);

// Images. An image lands pixel for pixel, unfiltered, under a translation or a scale that rounds to its own
// size; otherwise the quality (0 none, 1 low, 2 medium, 3 high) chooses the filtering. Alpha-only images
// are drawn in the fill paint. These keep a failure recorded before them.
void ZVGContextDrawPixels(ZVGContextRef p_context, const ZVGRaster &p_raster, const ZVGRectangle &p_destination,
                          ZVGImageFilter p_quality);
void ZVGContextDrawImage(ZVGContextRef p_context, ZVGImageRef p_image, const ZVGRectangle &p_destination,
                         ZVGImageFilter p_quality);
void ZVGContextDrawRectOfImage(ZVGContextRef p_context, ZVGImageRef p_image, const ZVGRectangle &p_source,
                               const ZVGRectangle &p_destination, ZVGImageFilter p_quality);
// An 8-bit coverage (an alpha image) standing for a shape: landed with its top-left at whole pixel (x, y)
// in the fill colour with the very bytes the fill of the shape gives (whose rounding differs from an
// image's). Only for an opaque solid source-over fill under a whole-pixel translation, onto 32-bit pixels,
// with a known box of clip (CanFillCoverage says whether the state is such) whose sides do not cross the
// coverage (its top and bottom may); else false, nothing drawn.
bool ZVGContextCanFillCoverage(ZVGContextRef p_context);
bool ZVGContextFillCoverage(ZVGContextRef p_context, ZVGImageRef p_coverage, float p_x, float p_y);
// The same from the caller's alpha raster, read in place.
bool ZVGContextFillCoverageRaster(ZVGContextRef p_context, const ZVGRaster &p_coverage, float p_x, float p_y);
// Nine parts: corners keep their size, edges stretch one way, the centre both.
void ZVGContextDrawImageWithCenter(ZVGContextRef p_context, ZVGImageRef p_image, const ZVGRectangle &p_center,
                                   const ZVGRectangle &p_destination, ZVGImageFilter p_quality);

// Layers: drawing after a begin goes into a new transparent bitmap, composited onto the layer below at the
// state's opacity and blend mode (and with the effects) by the matching end. Every begin, skipped or not,
// takes one end.
void ZVGContextBegin(ZVGContextRef p_context, bool p_isolated);
void ZVGContextBeginWithEffects(ZVGContextRef p_context, const ZVGRectangle &p_shape, const ZVGLayerEffects &p_effects);
void ZVGContextEnd(ZVGContextRef p_context);
