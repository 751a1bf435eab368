// Paints: what colours a fill or a stroke lays down (a solid colour, a repeating image pattern or a
// gradient), gradient stop lists and blend modes. Paints and stop lists are reference-counted with plain
// counts: they belong to the thread that draws. Colours are 0xAARRGGBB, not premultiplied.
#pragma once

#include <cstdint>

#include "graphics/geometry.h"

typedef class ZVGPaint *ZVGPaintRef;
typedef struct ZVGGradientStops *ZVGGradientStopsRef;
typedef struct ZVGImage *ZVGImageRef;

// 0 linear, 1 radial, 2 conical (angle around the centre), 3 diamond, 4 spiral, 5 xy, 6 sqrtxy.
typedef int32_t ZVGGradientFunction;
enum
{
    kZVGGradientFunctionLinear = 0,
    kZVGGradientFunctionRadial = 1,
    kZVGGradientFunctionConical = 2,
    kZVGGradientFunctionDiamond = 3,
    kZVGGradientFunctionSpiral = 4,
    kZVGGradientFunctionXY = 5,
    kZVGGradientFunctionSqrtXY = 6,
};

// 0 clamp, 1 mirror, 2 repeat.
typedef int32_t ZVGGradientTileMode;
enum
{
    kZVGGradientTileModeClamp = 0,
    kZVGGradientTileModeMirror = 1,
    kZVGGradientTileModeRepeat = 2,
};

// 0 none, 1 low, 2 medium, 3 high.
typedef int32_t ZVGImageFilter;

// 0 clear, 2 normal, 3-10 the Porter-Duff operators, 11 and 12 additive, 13-27 the separable and
// non-separable blend modes; 1 and every other value draw as normal (the engine's legacy inks 29-53 too).
typedef int32_t ZVGBlendMode;
enum
{
    kZVGBlendModeClear = 0,
    kZVGBlendModeNormal = 2,
    kZVGBlendModeSourceIn = 3,
    kZVGBlendModeSourceOut = 4,
    kZVGBlendModeSourceAtop = 5,
    kZVGBlendModeDestinationOver = 6,
    kZVGBlendModeDestinationIn = 7,
    kZVGBlendModeDestinationOut = 8,
    kZVGBlendModeDestinationAtop = 9,
    kZVGBlendModeXor = 10,
    kZVGBlendModePlusDarker = 11,
    kZVGBlendModePlusLighter = 12,
    kZVGBlendModeMultiply = 13,
    kZVGBlendModeScreen = 14,
    kZVGBlendModeOverlay = 15,
    kZVGBlendModeDarken = 16,
    kZVGBlendModeLighten = 17,
    kZVGBlendModeColorDodge = 18,
    kZVGBlendModeColorBurn = 19,
    kZVGBlendModeSoftLight = 20,
    kZVGBlendModeHardLight = 21,
    kZVGBlendModeDifference = 22,
    kZVGBlendModeExclusion = 23,
    kZVGBlendModeHue = 24,
    kZVGBlendModeSaturation = 25,
    kZVGBlendModeColor = 26,
    kZVGBlendModeLuminosity = 27,
};

// The library's default paint (opaque black), alive between ZVGraphicsInitialize and ZVGraphicsFinalize.
extern ZVGPaintRef kZVGDefaultPaint;

// Each channel becomes clamp(channel · 255, 0, 255) truncated.
bool ZVGPaintCreateWithSolidColor(float p_red, float p_green, float p_blue, float p_alpha, ZVGPaintRef &r_paint);
// The packed colour such a paint holds.
uint32_t ZVGPaintPackSolidColor(float p_red, float p_green, float p_blue, float p_alpha);
// Retains the image; the pattern repeats in both directions, placed by the transform.
bool ZVGPaintCreateWithPattern(ZVGImageRef p_image, const ZVGAffineTransform &p_transform, ZVGImageFilter p_filter,
                               ZVGPaintRef &r_paint);
// A gradient over the unit segment, circle or turn placed by the transform. Functions 0-2 without a filter
// rewrite their stops into a ramp that holds the repeats and the mirroring; the others draw per pixel.
// A function outside 0-6, or a ramp too long to count, refuses the creation.
bool ZVGPaintCreateWithGradient(ZVGGradientFunction p_function, const float *p_offsets, const uint32_t *p_colors,
                                uint32_t p_count, bool p_mirror, bool p_wrap, uint32_t p_repeats,
                                const ZVGAffineTransform &p_transform, ZVGImageFilter p_filter, ZVGPaintRef &r_paint);
ZVGPaintRef ZVGPaintRetain(ZVGPaintRef p_paint);
void ZVGPaintRelease(ZVGPaintRef p_paint);
// The packed colour of a solid paint; false for any other paint.
bool ZVGPaintGetSolidColor(ZVGPaintRef p_paint, uint32_t &r_color);

// Stop lists: both arrays are copied.
bool ZVGGradientStopsCreate(const float *p_offsets, const uint32_t *p_colors, uint32_t p_count,
                            ZVGGradientStopsRef &r_stops);
// Four floats red, green, blue, alpha per stop, packed as solid colours are.
bool ZVGGradientStopsCreateWithRGBA(const float *p_offsets, const float *p_rgba, uint32_t p_count,
                                    ZVGGradientStopsRef &r_stops);
ZVGGradientStopsRef ZVGGradientStopsRetain(ZVGGradientStopsRef p_stops);
void ZVGGradientStopsRelease(ZVGGradientStopsRef p_stops);
uint32_t ZVGGradientStopsGetCount(ZVGGradientStopsRef p_stops);
const float *ZVGGradientStopsGetOffsets(ZVGGradientStopsRef p_stops);
const uint32_t *ZVGGradientStopsGetColors(ZVGGradientStopsRef p_stops);

// Each retains the stops; the caller keeps its own reference.
bool ZVGLinearGradientPaintCreate(float p_x0, float p_y0, float p_x1, float p_y1, ZVGGradientStopsRef p_stops,
                                  ZVGGradientTileMode p_tile_mode, const ZVGAffineTransform &p_transform,
                                  ZVGPaintRef &r_paint);
bool ZVGRadialGradientPaintCreate(float p_cx, float p_cy, float p_radius, ZVGGradientStopsRef p_stops,
                                  ZVGGradientTileMode p_tile_mode, const ZVGAffineTransform &p_transform,
                                  ZVGPaintRef &r_paint);
bool ZVGConicalGradientPaintCreate(float p_x0, float p_y0, float p_r0, float p_x1, float p_y1, float p_r1,
                                   ZVGGradientStopsRef p_stops, ZVGGradientTileMode p_tile_mode,
                                   const ZVGAffineTransform &p_transform, ZVGPaintRef &r_paint);
// The tile mode is kept and not used: a sweep covers the whole turn.
bool ZVGSweepGradientPaintCreate(float p_cx, float p_cy, ZVGGradientStopsRef p_stops, ZVGGradientTileMode p_tile_mode,
                                 const ZVGAffineTransform &p_transform, ZVGPaintRef &r_paint);
bool ZVGGeneralizedGradientPaintCreate(ZVGGradientFunction p_function, ZVGGradientStopsRef p_stops, bool p_mirror,
                                       bool p_wrap, uint32_t p_repeats, const ZVGAffineTransform &p_transform,
                                       ZVGImageFilter p_filter, ZVGPaintRef &r_paint);

// The ramp that ZVGPaintCreateWithGradient draws for functions 0-2 without a filter (exposed for its
// checks): the stops, the tile mode and the gradient's length in gradient space.
bool ZVGGradientRampRewrite(ZVGGradientFunction p_function, const float *p_offsets, const uint32_t *p_colors,
                            uint32_t p_count, bool p_mirror, bool p_wrap, uint32_t p_repeats,
                            ZVGGradientStopsRef &r_stops, ZVGGradientTileMode &r_tile_mode, float &r_length);
