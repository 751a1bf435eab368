// Solid colour and pattern paints, the default paint, and paint reference counting.
#include <cmath>
#include <new>

#include "foundation/memory.h"
#include "graphics/cairo_bridge.h"
#include "graphics/image_private.h"
#include "graphics/paint_private.h"
#include "graphics/shared_libraries.h"

// Implements solid and image paints as cairo pattern sources, together with the null-tolerant
// reference calls around ZVGPaint. The create functions hand out a paint holding one reference,
// which the caller gives back through ZVGPaintRelease. For each draw, Apply builds a fresh pattern
// and answers the alpha still to be applied. ZVGPaintPatternFromDeviceSurface serves paints that
// render their own device pixels.
ZVGPaintRef kZVGDefaultPaint = nullptr;

namespace
{
uint32_t PackChannel(float p_channel)
{
    float t_scaled = p_channel * 255.0f;
    // Written as a negated test so that NaN also ends up as 0; converting NaN to an integer is
    // undefined.
    if (!(t_scaled > 0))
        return 0;
    if (t_scaled > 255)
        return 255;
    return uint32_t(t_scaled);
}

class SolidPaint : public ZVGPaint
{
  public:
    explicit SolidPaint(uint32_t p_color) : m_color(p_color) {}
    bool Apply(const ZVGPaintTarget &, float p_opacity, cairo_pattern_t *&r_pattern, double &r_alpha) override
    {
        // Alpha is truncated to a whole byte: 0x80 at opacity 0.5 gives 64. The opacity is
        // expected in 0..1. Because it is spent here, r_alpha is 1 and the draw must not weight
        // the colour again.
        uint32_t t_alpha = uint32_t(float(m_color >> 24) * p_opacity);
        r_pattern = g_cairo.cairo_pattern_create_rgba(((m_color >> 16) & 0xFF) / 255.0, ((m_color >> 8) & 0xFF) / 255.0,
                                                      (m_color & 0xFF) / 255.0, t_alpha / 255.0);
        r_alpha = 1;
        return g_cairo.cairo_pattern_status(r_pattern) == CAIRO_STATUS_SUCCESS;
    }
    bool GetSolidColor(uint32_t &r_color) const override
    {
        r_color = m_color;
        return true;
    }

  private:
    uint32_t m_color;
};

class PatternPaint : public ZVGPaint
{
  public:
    // Holds its own reference to the image until the destructor, so the caller may release its one
    // after creation.
    PatternPaint(ZVGImageRef p_image, const ZVGAffineTransform &p_transform, ZVGImageFilter p_filter)
        : m_image(ZVGImageRetain(p_image)), m_transform(p_transform), m_filter(p_filter)
    {
    }
    ~PatternPaint() override { ZVGImageRelease(m_image); }
    bool Apply(const ZVGPaintTarget &, float p_opacity, cairo_pattern_t *&r_pattern, double &r_alpha) override
    {
        if (!ZVGImageIsValid(m_image))
            return false;
        cairo_pattern_t *t_pattern = g_cairo.cairo_pattern_create_for_surface(m_image->surface);
        if (g_cairo.cairo_pattern_status(t_pattern) != CAIRO_STATUS_SUCCESS)
        {
            g_cairo.cairo_pattern_destroy(t_pattern);
            return false;
        }
        g_cairo.cairo_pattern_set_extend(t_pattern, CAIRO_EXTEND_REPEAT);
        // Any other filter value leaves cairo's default filter in place.
        if (m_filter >= 0 && m_filter <= 3)
            g_cairo.cairo_pattern_set_filter(t_pattern, ZVGImageFilterToCairoFilter(m_filter));
        // The pattern's matrix maps user space to pattern space: the inverse of pattern-to-user.
        cairo_matrix_t t_matrix = ZVGAffineTransformToCairoMatrix(m_transform);
        // A transform that flattens the plane, such as a zero scale, has no inverse, so the paint
        // refuses the draw.
        if (g_cairo.cairo_matrix_invert(&t_matrix) != CAIRO_STATUS_SUCCESS)
        {
            g_cairo.cairo_pattern_destroy(t_pattern);
            return false;
        }
        g_cairo.cairo_pattern_set_matrix(t_pattern, &t_matrix);
        r_pattern = t_pattern;
        r_alpha = ZVGPaintShaderAlpha(p_opacity);
        return true;
    }

  private:
    ZVGImageRef m_image;
    ZVGAffineTransform m_transform;
    ZVGImageFilter m_filter;
};
} // namespace

uint32_t ZVGPaintPackSolidColor(float p_red, float p_green, float p_blue, float p_alpha)
{
    // Half of 255 is 127.5 and truncates to 127, so red 1, green 0.5, blue 0, alpha 1 packs to
    // 0xFFFF7F00.
    return PackChannel(p_alpha) << 24 | PackChannel(p_red) << 16 | PackChannel(p_green) << 8 | PackChannel(p_blue);
}

bool ZVGPaintCreateWithSolidColor(float p_red, float p_green, float p_blue, float p_alpha, ZVGPaintRef &r_paint)
{
    uint32_t t_color = ZVGPaintPackSolidColor(p_red, p_green, p_blue, p_alpha);
    ZVGPaint *t_paint = new (std::nothrow) SolidPaint(t_color);
    // On failed allocation r_paint keeps its former value.
    if (t_paint == nullptr)
        return false;
    r_paint = t_paint;
    return true;
}

bool ZVGPaintCreateWithPattern(ZVGImageRef p_image, const ZVGAffineTransform &p_transform, ZVGImageFilter p_filter,
                               ZVGPaintRef &r_paint)
{
    ZVGPaint *t_paint = new (std::nothrow) PatternPaint(p_image, p_transform, p_filter);
    if (t_paint == nullptr)
        return false;
    r_paint = t_paint;
    return true;
}

ZVGPaintRef ZVGPaintRetain(ZVGPaintRef p_paint)
{
    if (p_paint != nullptr)
        p_paint->Retain();
    return p_paint;
}

void ZVGPaintRelease(ZVGPaintRef p_paint)
{
    if (p_paint != nullptr)
        p_paint->Release();
}

bool ZVGPaintGetSolidColor(ZVGPaintRef p_paint, uint32_t &r_color)
{
    // For null or a paint without a single colour, r_color is left untouched.
    return p_paint != nullptr && p_paint->GetSolidColor(r_color);
}

cairo_pattern_t *ZVGPaintPatternFromDeviceSurface(const ZVGPaintTarget &p_target, cairo_surface_t *p_surface)
{
    cairo_pattern_t *t_pattern = g_cairo.cairo_pattern_create_for_surface(p_surface);
    // The pattern holds its own reference to the surface, so dropping the caller's makes the
    // surface live as long as the pattern.
    g_cairo.cairo_surface_destroy(p_surface);
    cairo_matrix_t t_user_to_device, t_offset, t_matrix;
    g_cairo.cairo_get_matrix(p_target.cr, &t_user_to_device);
    g_cairo.cairo_matrix_init_translate(&t_offset, -p_target.left, -p_target.top);
    // cairo applies the first operand first: user space to device, then minus the target's corner.
    // With left 100 and top 40, device pixel 100,40 reads surface pixel 0,0. The context's matrix
    // must stay the same until the pattern is set as source.
    g_cairo.cairo_matrix_multiply(&t_matrix, &t_user_to_device, &t_offset);
    g_cairo.cairo_pattern_set_matrix(t_pattern, &t_matrix);
    // Surface and device pixels match one to one, so interpolation could only blur them.
    g_cairo.cairo_pattern_set_filter(t_pattern, CAIRO_FILTER_NEAREST);
    return t_pattern;
}
