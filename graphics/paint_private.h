// The paint classes behind ZVGPaintRef. Private to graphics/.
#pragma once

#include <cairo.h>

#include "graphics/geometry.h"
#include "graphics/paint.h"

struct ZVGGradientStops
{
    float *offsets;
    uint32_t *colors;
    uint32_t count;
    uint32_t references;
};

// One draw's view of a paint: the renderer context whose current matrix maps user space to device pixels,
// and the device pixels the draw can reach (shaders that work per pixel render only those).
struct ZVGPaintTarget
{
    cairo_t *cr;
    int32_t left, top, right, bottom;
};

class ZVGPaint
{
  public:
    virtual ~ZVGPaint() = default;
    void Retain() { m_references++; }
    void Release()
    {
        if (--m_references == 0)
            delete this;
    }
    // Makes the renderer source for one draw at the given opacity. A solid colour folds the opacity into
    // its alpha (r_alpha 1); every other paint answers the alpha the draw must be weighted with.
    virtual bool Apply(const ZVGPaintTarget &p_target, float p_opacity, cairo_pattern_t *&r_pattern,
                       double &r_alpha) = 0;
    virtual bool GetSolidColor(uint32_t &) const { return false; }

  private:
    uint32_t m_references = 1;
};

class ZVGGradientPaint : public ZVGPaint
{
  public:
    ZVGGradientPaint(ZVGGradientStopsRef p_stops, ZVGGradientTileMode p_tile_mode, const ZVGAffineTransform &p_transform)
        : m_stops(ZVGGradientStopsRetain(p_stops)), m_tile_mode(p_tile_mode), m_transform(p_transform)
    {
    }
    ~ZVGGradientPaint() override { ZVGGradientStopsRelease(m_stops); }
    ZVGGradientStopsRef Stops() const { return m_stops; }
    const ZVGAffineTransform &Transform() const { return m_transform; }

  protected:
    ZVGGradientStopsRef m_stops;
    ZVGGradientTileMode m_tile_mode;
    ZVGAffineTransform m_transform;
};

class ZVGGeneralizedGradientPaint : public ZVGGradientPaint
{
  public:
    ZVGGeneralizedGradientPaint(ZVGGradientFunction p_function, ZVGGradientStopsRef p_stops, bool p_mirror, bool p_wrap,
                                uint32_t p_repeats, const ZVGAffineTransform &p_transform, ZVGImageFilter p_filter)
        : ZVGGradientPaint(p_stops, kZVGGradientTileModeClamp, p_transform), m_function(p_function), m_mirror(p_mirror),
          m_wrap(p_wrap), m_repeats(p_repeats), m_filter(p_filter)
    {
    }
    bool Apply(const ZVGPaintTarget &p_target, float p_opacity, cairo_pattern_t *&r_pattern, double &r_alpha) override;

    ZVGGradientFunction m_function;
    bool m_mirror, m_wrap;
    uint32_t m_repeats;
    ZVGImageFilter m_filter;
};

// The alpha a non-solid paint is weighted with: the opacity times full alpha, truncated to a byte.
inline double ZVGPaintShaderAlpha(float p_opacity)
{
    return double(int(255.0f * p_opacity)) / 255.0;
}

// A per-pixel shader's result as a renderer source: an image of the target's device pixels, placed so that
// it lands on them under the target's current matrix. Takes the surface over.
cairo_pattern_t *ZVGPaintPatternFromDeviceSurface(const ZVGPaintTarget &p_target, cairo_surface_t *p_surface);

// Fills the target's device pixels with a generalized gradient (the fixed-point shader).
bool ZVGGeneralizedGradientShade(const ZVGGeneralizedGradientPaint &p_paint, const ZVGPaintTarget &p_target,
                                 cairo_surface_t *&r_surface);
// Fills them with a sweep gradient: the stops go once around the centre from the positive x axis towards
// the positive y axis.
bool ZVGSweepGradientShade(ZVGGradientStopsRef p_stops, float p_cx, float p_cy, const ZVGAffineTransform &p_transform,
                           const ZVGPaintTarget &p_target, cairo_surface_t *&r_surface);
