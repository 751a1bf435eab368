// Gradient paints. Linear, radial and two-point conical gradients are drawn by the renderer's own
// gradients; the sweep and every generalized gradient are shaded per pixel by the library.
#include <cmath>
#include <new>

#include "foundation/memory.h"
#include "graphics/cairo_bridge.h"
#include "graphics/paint_private.h"
#include "graphics/shared_libraries.h"

namespace
{
// Clamping shares the default branch, so a mode value other than mirror or repeat also extends the
// end colours outward.
cairo_extend_t ExtendOf(ZVGGradientTileMode p_mode)
{
    switch (p_mode)
    {
    case kZVGGradientTileModeMirror:
        return CAIRO_EXTEND_REFLECT;
    case kZVGGradientTileModeRepeat:
        return CAIRO_EXTEND_REPEAT;
    default:
        return CAIRO_EXTEND_PAD;
    }
}

// Common ending of the renderer gradients: stops, tiling, and the user-to-gradient matrix.
bool FinishPattern(cairo_pattern_t *p_pattern, ZVGGradientStopsRef p_stops, ZVGGradientTileMode p_mode,
                   const ZVGAffineTransform &p_transform, float p_opacity, cairo_pattern_t *&r_pattern,
                   double &r_alpha)
{
    // Cairo reports a failed creation through a non-null pattern in an error state, so the status
    // is tested instead of the pointer. From here the pattern belongs to this function: each
    // failure path destroys it, and the outputs are written only on success.
    if (g_cairo.cairo_pattern_status(p_pattern) != CAIRO_STATUS_SUCCESS)
    {
        g_cairo.cairo_pattern_destroy(p_pattern);
        return false;
    }
    for (uint32_t i = 0; i < p_stops->count; i++)
    {
        // Colours are packed as alpha, red, green, blue from the top byte down and are not
        // premultiplied, which is also the form cairo expects for stops. 0x80FF0000 becomes red
        // 1.0 with alpha 128/255, about 0.5.
        uint32_t t_color = p_stops->colors[i];
        g_cairo.cairo_pattern_add_color_stop_rgba(p_pattern, p_stops->offsets[i], ((t_color >> 16) & 0xFF) / 255.0,
                                                  ((t_color >> 8) & 0xFF) / 255.0, (t_color & 0xFF) / 255.0,
                                                  (t_color >> 24) / 255.0);
    }
    g_cairo.cairo_pattern_set_extend(p_pattern, ExtendOf(p_mode));
    // p_transform maps gradient space to user space, while a cairo pattern matrix maps user space
    // to pattern space, hence the inversion. A singular transform, such as a scale by 0, has no
    // inverse and makes the whole call fail.
    cairo_matrix_t t_matrix = ZVGAffineTransformToCairoMatrix(p_transform);
    if (g_cairo.cairo_matrix_invert(&t_matrix) != CAIRO_STATUS_SUCCESS)
    {
        g_cairo.cairo_pattern_destroy(p_pattern);
        return false;
    }
    g_cairo.cairo_pattern_set_matrix(p_pattern, &t_matrix);
    r_pattern = p_pattern;
    r_alpha = ZVGPaintShaderAlpha(p_opacity);
    return true;
}

// Keeps the two end points in gradient space. The cairo pattern is built anew on each Apply, and
// the target is ignored because cairo itself combines the pattern matrix with the draw's own
// matrix.
class LinearPaint : public ZVGGradientPaint
{
  public:
    LinearPaint(float p_x0, float p_y0, float p_x1, float p_y1, ZVGGradientStopsRef p_stops, ZVGGradientTileMode p_mode,
                const ZVGAffineTransform &p_transform)
        : ZVGGradientPaint(p_stops, p_mode, p_transform), m_x0(p_x0), m_y0(p_y0), m_x1(p_x1), m_y1(p_y1)
    {
    }
    bool Apply(const ZVGPaintTarget &, float p_opacity, cairo_pattern_t *&r_pattern, double &r_alpha) override
    {
        return FinishPattern(g_cairo.cairo_pattern_create_linear(m_x0, m_y0, m_x1, m_y1), m_stops, m_tile_mode,
                             m_transform, p_opacity, r_pattern, r_alpha);
    }

  private:
    float m_x0, m_y0, m_x1, m_y1;
};

// Radial gradients are the two-point conical form with a start circle of radius 0 at the centre.
class ConicalPaint : public ZVGGradientPaint
{
  public:
    ConicalPaint(float p_x0, float p_y0, float p_r0, float p_x1, float p_y1, float p_r1, ZVGGradientStopsRef p_stops,
                 ZVGGradientTileMode p_mode, const ZVGAffineTransform &p_transform)
        : ZVGGradientPaint(p_stops, p_mode, p_transform), m_x0(p_x0), m_y0(p_y0), m_r0(p_r0), m_x1(p_x1), m_y1(p_y1),
          m_r1(p_r1)
    {
    }
    bool Apply(const ZVGPaintTarget &, float p_opacity, cairo_pattern_t *&r_pattern, double &r_alpha) override
    {
        return FinishPattern(g_cairo.cairo_pattern_create_radial(m_x0, m_y0, m_r0, m_x1, m_y1, m_r1), m_stops,
                             m_tile_mode, m_transform, p_opacity, r_pattern, r_alpha);
    }

  private:
    float m_x0, m_y0, m_r0, m_x1, m_y1, m_r1;
};

// Cairo offers no plain sweep gradient, so Apply renders the colours into a surface covering the
// target's device rectangle and wraps that in a pattern. The result therefore depends on the
// target and its current matrix, unlike the linear and conical paints.
class SweepPaint : public ZVGGradientPaint
{
  public:
    SweepPaint(float p_cx, float p_cy, ZVGGradientStopsRef p_stops, ZVGGradientTileMode p_mode,
               const ZVGAffineTransform &p_transform)
        : ZVGGradientPaint(p_stops, p_mode, p_transform), m_cx(p_cx), m_cy(p_cy)
    {
    }
    bool Apply(const ZVGPaintTarget &p_target, float p_opacity, cairo_pattern_t *&r_pattern, double &r_alpha) override
    {
        cairo_surface_t *t_surface;
        // The tile mode is not handed on: one full turn covers offsets 0 to 1 exactly once, which
        // leaves nothing outside the ramp to tile.
        if (!ZVGSweepGradientShade(m_stops, m_cx, m_cy, m_transform, p_target, t_surface))
            return false;
        r_pattern = ZVGPaintPatternFromDeviceSurface(p_target, t_surface);
        r_alpha = ZVGPaintShaderAlpha(p_opacity);
        return g_cairo.cairo_pattern_status(r_pattern) == CAIRO_STATUS_SUCCESS;
    }

  private:
    float m_cx, m_cy;
};

// Turns the result of a non-throwing new into the success flag of the create functions. When
// memory runs out, p_paint is null and r_paint keeps its previous value.
template <typename T> bool Deliver(T *p_paint, ZVGPaintRef &r_paint)
{
    if (p_paint == nullptr)
        return false;
    r_paint = p_paint;
    return true;
}
} // namespace

// Hands the whole paint to the shader, which reads function, repeats, mirroring, wrapping and
// filter from it. Opacity is not mixed into the pixels but returned separately through r_alpha, as
// for the other gradients.
bool ZVGGeneralizedGradientPaint::Apply(const ZVGPaintTarget &p_target, float p_opacity, cairo_pattern_t *&r_pattern,
                                        double &r_alpha)
{
    cairo_surface_t *t_surface;
    if (!ZVGGeneralizedGradientShade(*this, p_target, t_surface))
        return false;
    r_pattern = ZVGPaintPatternFromDeviceSurface(p_target, t_surface);
    r_alpha = ZVGPaintShaderAlpha(p_opacity);
    return g_cairo.cairo_pattern_status(r_pattern) == CAIRO_STATUS_SUCCESS;
}

bool ZVGLinearGradientPaintCreate(float p_x0, float p_y0, float p_x1, float p_y1, ZVGGradientStopsRef p_stops,
                                  ZVGGradientTileMode p_tile_mode, const ZVGAffineTransform &p_transform,
                                  ZVGPaintRef &r_paint)
{
    return Deliver(new (std::nothrow) LinearPaint(p_x0, p_y0, p_x1, p_y1, p_stops, p_tile_mode, p_transform), r_paint);
}

bool ZVGRadialGradientPaintCreate(float p_cx, float p_cy, float p_radius, ZVGGradientStopsRef p_stops,
                                  ZVGGradientTileMode p_tile_mode, const ZVGAffineTransform &p_transform,
                                  ZVGPaintRef &r_paint)
{
    return Deliver(new (std::nothrow)
                       ConicalPaint(p_cx, p_cy, 0, p_cx, p_cy, p_radius, p_stops, p_tile_mode, p_transform),
                   r_paint);
}

// This is the gradient between two circles. It is unrelated to kZVGGradientFunctionConical, which
// turns around a centre and is built as a sweep paint.
bool ZVGConicalGradientPaintCreate(float p_x0, float p_y0, float p_r0, float p_x1, float p_y1, float p_r1,
                                   ZVGGradientStopsRef p_stops, ZVGGradientTileMode p_tile_mode,
                                   const ZVGAffineTransform &p_transform, ZVGPaintRef &r_paint)
{
    return Deliver(new (std::nothrow)
                       ConicalPaint(p_x0, p_y0, p_r0, p_x1, p_y1, p_r1, p_stops, p_tile_mode, p_transform),
                   r_paint);
}

bool ZVGSweepGradientPaintCreate(float p_cx, float p_cy, ZVGGradientStopsRef p_stops, ZVGGradientTileMode p_tile_mode,
                                 const ZVGAffineTransform &p_transform, ZVGPaintRef &r_paint)
{
    return Deliver(new (std::nothrow) SweepPaint(p_cx, p_cy, p_stops, p_tile_mode, p_transform), r_paint);
}

bool ZVGGeneralizedGradientPaintCreate(ZVGGradientFunction p_function, ZVGGradientStopsRef p_stops, bool p_mirror,
                                       bool p_wrap, uint32_t p_repeats, const ZVGAffineTransform &p_transform,
                                       ZVGImageFilter p_filter, ZVGPaintRef &r_paint)
{
    return Deliver(new (std::nothrow) ZVGGeneralizedGradientPaint(p_function, p_stops, p_mirror, p_wrap, p_repeats,
                                                                  p_transform, p_filter),
                   r_paint);
}

// Expresses repeats and mirroring as a longer list of stops plus a tile mode and a length, so that
// an ordinary gradient can draw them. The caller must stretch the gradient to r_length for the
// offsets to land correctly. r_tile_mode and r_length are written even when the call then fails.
bool ZVGGradientRampRewrite(ZVGGradientFunction p_function, const float *p_offsets, const uint32_t *p_colors,
                            uint32_t p_count, bool p_mirror, bool p_wrap, uint32_t p_repeats,
                            ZVGGradientStopsRef &r_stops, ZVGGradientTileMode &r_tile_mode, float &r_length)
{
    // A repeat count of 0 means the same as 1.
    uint32_t t_copies = p_repeats == 0 ? 1 : p_repeats;
    r_tile_mode = p_wrap ? kZVGGradientTileModeRepeat : kZVGGradientTileModeClamp;
    r_length = 1;
    if (t_copies == 1 && !p_mirror)
        return ZVGGradientStopsCreate(p_offsets, p_colors, p_count, r_stops);
    // A wrapped mirror alternates forward and backward for ever, so one such pair, tiled, is
    // enough however many repeats are asked for. It also keeps odd counts alternating: three
    // copies tiled as a block would put two forward copies side by side at each seam. The sweep is
    // left out because it has no length to shorten, so its copies must all be spelled out within
    // the turn.
    if (p_mirror && p_wrap && p_function != kZVGGradientFunctionConical)
    {
        // Each copy has to span 1 / repeats, so the pair spans twice that: 4 repeats give a length
        // of 0.5 holding two copies of 0.25, and 1 repeat gives a length of 2.
        r_length = float(2.0 / double(t_copies));
        t_copies = 2;
    }
    // The ramp holds count x copies stops: a product that does not fit in 32 bits cannot be counted.
    uint64_t t_total = uint64_t(p_count) * t_copies;
    if (t_total > UINT32_MAX)
        return false;
    ZVGGradientStopsRef t_stops;
    float *t_offsets;
    uint32_t *t_colors;
    if (!ZVMemoryNewArray(size_t(t_total), t_offsets))
        return false;
    // The first array is already owned at this point and has to be freed before leaving.
    if (!ZVMemoryNewArray(size_t(t_total), t_colors))
    {
        ZVMemoryDeleteArray(t_offsets);
        return false;
    }
    float t_width = 1.0f / float(t_copies);
    size_t t_at = 0;
    for (uint32_t v = 0; v < t_copies; v++)
    {
        float t_base = float(v) * t_width;
        // Copies count from 0, so the odd ones run backward and each meets its neighbour on the
        // same colour.
        bool t_backward = p_mirror && (v & 1) != 0;
        for (uint32_t k = 0; k < p_count; k++)
        {
            // A backward copy reads the stops from last to first, which keeps the written offsets
            // ascending. With two copies and stops at 0, 0.3 and 1, the forward copy gives 0,
            // 0.15, 0.5 and the backward one 0.5, 0.85, 1.
            uint32_t j = t_backward ? p_count - 1 - k : k;
            t_offsets[t_at] = (t_backward ? 1 - p_offsets[j] : p_offsets[j]) * t_width + t_base;
            t_colors[t_at] = p_colors[j];
            t_at++;
        }
    }
    bool t_success = ZVGGradientStopsCreate(t_offsets, t_colors, uint32_t(t_total), t_stops);
    // The arrays were only needed for building the stops and are freed on both outcomes, before
    // the result is tested.
    ZVMemoryDeleteArray(t_offsets);
    ZVMemoryDeleteArray(t_colors);
    if (!t_success)
        return false;
    r_stops = t_stops;
    return true;
}

// Chooses between the two ways of drawing. Both build temporary stops, hand them to a paint and
// then drop the local reference, whether or not the paint could be created.
bool ZVGPaintCreateWithGradient(ZVGGradientFunction p_function, const float *p_offsets, const uint32_t *p_colors,
                                uint32_t p_count, bool p_mirror, bool p_wrap, uint32_t p_repeats,
                                const ZVGAffineTransform &p_transform, ZVGImageFilter p_filter, ZVGPaintRef &r_paint)
{
    // A function outside 0-6 names no gradient: refused, rather than answering success with no paint.
    if (p_function < kZVGGradientFunctionLinear || p_function > kZVGGradientFunctionSqrtXY)
        return false;
    ZVGGradientStopsRef t_stops;
    bool t_success;
    // Diamond and the functions after it have no counterpart among the simpler paints, and a
    // nonzero filter asks for smoothing, which only the generalized shader does. The stops go in
    // unrewritten here, since that shader applies repeats and mirroring per pixel; rewriting them
    // as well would apply both twice.
    if (p_function >= kZVGGradientFunctionDiamond || p_filter != 0)
    {
        if (!ZVGGradientStopsCreate(p_offsets, p_colors, p_count, t_stops))
            return false;
        t_success = ZVGGeneralizedGradientPaintCreate(p_function, t_stops, p_mirror, p_wrap, p_repeats, p_transform,
                                                      p_filter, r_paint);
        ZVGGradientStopsRelease(t_stops);
        return t_success;
    }
    ZVGGradientTileMode t_mode;
    float t_length;
    if (!ZVGGradientRampRewrite(p_function, p_offsets, p_colors, p_count, p_mirror, p_wrap, p_repeats, t_stops, t_mode,
                                t_length))
        return false;
    // The gradient lies at the origin of its own space with unit size, stretched by t_length, and
    // p_transform places it. The sweep takes no length, which is why the rewrite leaves its length
    // at 1.
    if (p_function == kZVGGradientFunctionLinear)
        t_success = ZVGLinearGradientPaintCreate(0, 0, t_length, 0, t_stops, t_mode, p_transform, r_paint);
    else if (p_function == kZVGGradientFunctionRadial)
        t_success = ZVGRadialGradientPaintCreate(0, 0, t_length, t_stops, t_mode, p_transform, r_paint);
    else
        t_success = ZVGSweepGradientPaintCreate(0, 0, t_stops, t_mode, p_transform, r_paint);
    ZVGGradientStopsRelease(t_stops);
    return t_success;
}
