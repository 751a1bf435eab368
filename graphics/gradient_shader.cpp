// The library's own gradient shading: the generalized gradient in 16.16 fixed point (every function, with
// repeats, mirroring, wrapping and smoothing done per pixel), and the sweep gradient. Each fills an image of
// the draw's device pixels, which the draw then uses as its source.
#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/cairo_bridge.h"
#include "graphics/paint_private.h"
#include "graphics/shared_libraries.h"

namespace
{
// Wrapping 32-bit arithmetic: the fixed-point rules are defined on 32-bit words.
inline int32_t Wrap(int64_t p_value)
{
    // Keeps the low 32 bits, so 2147483648 becomes -2147483648. Callers compute in 64 bits first,
    // which keeps the intermediate result clear of signed overflow.
    return int32_t(uint32_t(uint64_t(p_value)));
}

// Rounds by the current floating-point mode, which by default sends ties to the even neighbour:
// 2.5 gives 2.
inline int32_t Nearest(double p_value)
{
    return int32_t(std::nearbyint(p_value));
}

// One stop in fixed point, where 65535 stands for offset 1. step belongs to the segment from this
// stop to the next: distance times step, shifted right by 24, is the blend weight in 0 to 255.
struct RampEntry
{
    int32_t position;
    uint32_t color;
    uint32_t step;
};

enum
{
    kFlagMirror = 1,
    kFlagWrap = 2,
    kFlagSmooth = 4,
};

// Setup has to run once before the first Span. For each sample Span goes through Samples, which
// steps the gradient coordinates, RawPosition, which turns them into a distance along the ramp,
// Repeat, which folds that distance, and ColorAt, which looks up the colour. Span changes the row
// state, so an instance cannot be shared by concurrent draws.
class GeneralizedShader
{
  public:
    bool Setup(const ZVGGeneralizedGradientPaint &p_paint, const cairo_matrix_t &p_draw_matrix);
    void Span(int32_t p_x, int32_t p_y, uint32_t *p_destination, int32_t p_count);

  private:
    int32_t RawPosition(int32_t p_gx, int32_t p_gy) const;
    int32_t Repeat(int32_t p_raw) const;
    uint32_t ColorAt(int32_t p_position, uint32_t &x_segment) const;
    // Unpremultiplied colours of count samples starting at sample index p_first, with the current
    // coefficients.
    void Samples(int32_t p_first, int32_t p_count, uint32_t *p_out) const;

    std::vector<RampEntry> m_ramp;
    // Change of the gradient coordinates for one device pixel to the right or down, with 65535 as
    // 1.0.
    int32_t m_dx_per_x = 0, m_dx_per_y = 0, m_dy_per_x = 0, m_dy_per_y = 0;
    // Gradient coordinates of the sample at device x 0 in row m_last_row, including the offset to
    // the sample's centre.
    int32_t m_row_x = 0, m_row_y = 0, m_last_row = 0;
    uint32_t m_flags = 0, m_repeats = 0;
    ZVGGradientFunction m_function = -1;
    bool m_has_span = false;
    // Scratch space for the smoothed path, kept between rows to avoid allocating each time.
    std::vector<uint32_t> m_samples;
};

bool GeneralizedShader::Setup(const ZVGGeneralizedGradientPaint &p_paint, const cairo_matrix_t &p_draw_matrix)
{
    // The paint's transform acts first and the draw matrix second, giving gradient to device.
    ZVGAffineTransform t_m =
        ZVGAffineTransformConcat(ZVGAffineTransformFromCairoMatrix(p_draw_matrix), p_paint.Transform());
    // Fractions are cut off, so the mapping works in whole device pixels: 100.7 counts as 100, and
    // a coefficient between -1 and 1 becomes 0.
    int32_t a = int32_t(t_m.a), b = int32_t(t_m.b), c = int32_t(t_m.c), d = int32_t(t_m.d);
    int32_t tx = int32_t(t_m.tx), ty = int32_t(t_m.ty);
    // This is the negated determinant, which explains the signs below. When it is 0 the steps and
    // the origin stay 0, and every pixel gets the colour at position 0.
    int32_t f = Wrap(int64_t(c) * b - int64_t(d) * a);
    if (f != 0)
    {
        // The inverse matrix scaled by 65535. For a = 200, d = 100, b = c = 0 and tx = 50, f is
        // -20000, m_dx_per_x is 327, m_dy_per_y is 655 and m_row_x is -16383, so x reaches about 0
        // at pixel 50.
        m_dx_per_x = Wrap(int64_t(Wrap(int64_t(d) * -65535)) / f);
        m_dx_per_y = Wrap(int64_t(Wrap(int64_t(c) * 65535)) / f);
        m_dy_per_x = Wrap(int64_t(Wrap(int64_t(b) * 65535)) / f);
        m_dy_per_y = Wrap(int64_t(Wrap(int64_t(a) * -65535)) / f);
        m_row_x = Wrap(int64_t(Wrap(int64_t(tx) * d - int64_t(ty) * c)) * 65535 / f);
        m_row_y = Wrap(-(int64_t(Wrap(int64_t(tx) * b - int64_t(ty) * a)) * 65535 / f));
    }
    m_flags = (p_paint.m_mirror ? kFlagMirror : 0) | (p_paint.m_wrap ? kFlagWrap : 0) |
              (p_paint.m_filter != 0 ? kFlagSmooth : 0);
    // Moves the origin from the pixel's corner to the sample's centre: half a pixel in both
    // directions, or a quarter when each pixel is split into 2 by 2 samples.
    int t_shift = (m_flags & kFlagSmooth) != 0 ? 2 : 1;
    m_row_x = Wrap(int64_t(m_row_x) + (Wrap(int64_t(m_dx_per_x) + m_dx_per_y) >> t_shift));
    m_row_y = Wrap(int64_t(m_row_y) + (Wrap(int64_t(m_dy_per_x) + m_dy_per_y) >> t_shift));
    m_repeats = p_paint.m_repeats;
    m_function = p_paint.m_function;

    ZVGGradientStopsRef t_stops = p_paint.Stops();
    uint32_t t_count = ZVGGradientStopsGetCount(t_stops);
    m_ramp.resize(t_count);
    for (uint32_t i = 0; i < t_count; i++)
    {
        m_ramp[i].position = int32_t(ZVGGradientStopsGetOffsets(t_stops)[i] * 65535.0f);
        m_ramp[i].color = ZVGGradientStopsGetColors(t_stops)[i];
        m_ramp[i].step = 0xFF00;
        if (i > 0)
        {
            // Coincident stops have width 0 and keep the default step, which avoids a division by
            // zero. For the full width of 65535 the division gives the same 0xFF00; at distance
            // 32768 that yields weight 127.
            uint32_t t_width = uint32_t(m_ramp[i].position - m_ramp[i - 1].position);
            m_ramp[i - 1].step = t_width == 0 ? 0xFF00 : 0xFF000000u / t_width;
        }
    }
    // No stops leave nothing to read: the draw stays transparent.
    m_has_span = t_count > 0 && m_function >= kZVGGradientFunctionLinear && m_function <= kZVGGradientFunctionSqrtXY;
    return true;
}

int32_t GeneralizedShader::RawPosition(int32_t p_gx, int32_t p_gy) const
{
    switch (m_function)
    {
    case kZVGGradientFunctionLinear:
        return p_gx;
    case kZVGGradientFunctionRadial:
    {
        double t_sum = double(p_gx) * p_gx + double(p_gy) * p_gy;
        // 4294836225 is 65535 squared. Without wrapping, everything beyond radius 1 is simply past
        // the end, so 65536 is returned without taking the root.
        if ((m_flags & kFlagWrap) == 0 && t_sum > 4294836225.0)
            return 65536;
        return Nearest(std::sqrt(t_sum));
    }
    case kZVGGradientFunctionConical:
    {
        // The angle is counted in 1/256 radian, about 1608 to a turn, and the factor 10433 / 256
        // stretches a turn to nearly 65535. A quarter turn backwards gives -402, then 1206, then
        // 49149, about three quarters of the ramp.
        int32_t t = Nearest(std::atan2(double(p_gy), double(p_gx)) * 256);
        if (t < 0)
            t += 1608;
        return (t * 10433) >> 8;
    }
    case kZVGGradientFunctionDiamond:
        return std::max(std::abs(p_gx), std::abs(p_gy));
    case kZVGGradientFunctionSpiral:
    {
        int32_t t = Nearest(std::atan2(double(p_gy), double(p_gx)) * 256);
        // The angle is brought to zero or below, so subtracting it only adds to the radius and the
        // remainder stays in 0 to 65534. At radius 32768 and a quarter turn, u is -49150 and the
        // sum 81918 leaves 16383.
        int32_t u = ((t <= 0 ? t : t - 1608) * 10433) >> 8;
        int32_t t_radius = Nearest(std::sqrt(double(p_gx) * p_gx + double(p_gy) * p_gy));
        return (t_radius - u) % 65535;
    }
    case kZVGGradientFunctionXY:
        // Both factors carry the scale 65535, so one is divided out again; 64 bits hold the
        // product. 32768 times 32768 gives 16384, a quarter. The square root in the default case
        // needs no such division.
        return int32_t((int64_t(std::abs(int64_t(p_gx))) * std::abs(int64_t(p_gy))) / 65535);
    default:
        return Nearest(std::sqrt(double(std::abs(int64_t(p_gx))) * double(std::abs(int64_t(p_gy)))));
    }
}

int32_t GeneralizedShader::Repeat(int32_t p_raw) const
{
    int64_t n = m_repeats;
    int32_t r = p_raw;
    // Bit 16 tells odd copies from even ones, and odd copies run backward: 98304 lies halfway into
    // the second copy and folds to 32767.
    auto t_fold = [](int32_t p_r) { return (p_r & 0x10000) != 0 ? 65535 - (p_r & 0xFFFF) : p_r & 0x1FFFF; };
    if ((m_flags & kFlagMirror) == 0)
    {
        int32_t g = (m_flags & kFlagWrap) != 0 ? (r & 0xFFFF) : r;
        // Only positions strictly inside the ramp are multiplied. The ends and everything beyond
        // pass through, so that ColorAt still clamps them to the end colours. With 3 repeats,
        // 40000 becomes 120000 and then 54464.
        if (n > 1 && g > 0 && g < 65535)
            return Wrap(int64_t(r) * n) & 0xFFFF;
        return g;
    }
    if ((m_flags & kFlagWrap) != 0)
    {
        if (n > 1)
            r = Wrap(int64_t(r) * n);
        return t_fold(r);
    }
    // Past the end without wrapping, the colour must continue the last copy. An odd number of
    // copies ends on the last stop; an even number ends on the first, which the negative position
    // selects.
    if (r > 65534)
        return (n & 1) != 0 ? r : -r;
    if (n < 2 || r <= 0)
        return r;
    return t_fold(Wrap(int64_t(r) * n));
}

// x_segment carries the segment found for the previous sample, so neighbouring samples rarely
// search far. The walk goes both ways because folded positions can also fall, and it relies on
// ascending stop positions. At least one stop is required, which m_has_span ensures.
uint32_t GeneralizedShader::ColorAt(int32_t p_position, uint32_t &x_segment) const
{
    uint32_t t_last = uint32_t(m_ramp.size() - 1);
    if (p_position <= m_ramp[0].position)
        return m_ramp[0].color;
    if (p_position >= m_ramp[t_last].position)
        return m_ramp[t_last].color;
    uint32_t i = x_segment;
    for (;;)
    {
        if (p_position < m_ramp[i].position)
        {
            if (i == 0)
                return m_ramp[0].color;
            i--;
            continue;
        }
        if (i < t_last && p_position > m_ramp[i + 1].position)
        {
            i++;
            continue;
        }
        break;
    }
    x_segment = i;
    if (i == t_last)
        return m_ramp[t_last].color;
    uint32_t w = (uint32_t(p_position - m_ramp[i].position) * m_ramp[i].step) >> 24;
    uint32_t c0 = m_ramp[i].color, c1 = m_ramp[i + 1].color;
    // Two channels are blended at once in 16-bit lanes. The largest lane value is 255 * 255 + 128
    // = 65153, so nothing carries into the neighbour; the shift-and-add below divides by 255 with
    // rounding.
    uint32_t t_rb = (c0 & 0x00FF00FF) * (255 - w) + (c1 & 0x00FF00FF) * w + 0x00800080;
    uint32_t t_ag = ((c0 >> 8) & 0x00FF00FF) * (255 - w) + ((c1 >> 8) & 0x00FF00FF) * w + 0x00800080;
    t_rb = ((t_rb + ((t_rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
    t_ag = ((t_ag + ((t_ag >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
    return t_rb | (t_ag << 8);
}

// Cairo's ARGB32 surfaces store colours already multiplied by alpha. 0x80FF0000 becomes
// 0x80800000; alpha itself is unchanged.
inline uint32_t Premultiply(uint32_t p_color)
{
    uint32_t t_alpha = p_color >> 24;
    uint32_t t_result = t_alpha << 24;
    for (int t_shift = 0; t_shift < 24; t_shift += 8)
    {
        uint32_t t = ((p_color >> t_shift) & 0xFF) * t_alpha + 0x80;
        t_result |= (((t + (t >> 8)) >> 8) & 0xFF) << t_shift;
    }
    return t_result;
}

void GeneralizedShader::Samples(int32_t p_first, int32_t p_count, uint32_t *p_out) const
{
    // Jumping to the first sample and then stepping gives exactly the values of stepping all the
    // way, since both wrap at 32 bits.
    int32_t t_gx = Wrap(int64_t(m_row_x) + int64_t(p_first) * m_dx_per_x);
    int32_t t_gy = Wrap(int64_t(m_row_y) + int64_t(p_first) * m_dy_per_x);
    uint32_t t_segment = 0;
    for (int32_t i = 0; i < p_count; i++)
    {
        p_out[i] = ColorAt(Repeat(RawPosition(t_gx, t_gy)), t_segment);
        t_gx = Wrap(int64_t(t_gx) + m_dx_per_x);
        t_gy = Wrap(int64_t(t_gy) + m_dy_per_x);
    }
}

void GeneralizedShader::Span(int32_t p_x, int32_t p_y, uint32_t *p_destination, int32_t p_count)
{
    if (!m_has_span)
        return;
    // Moves on by the difference to the last row used, so rows may be skipped or visited out of
    // order.
    m_row_x = Wrap(int64_t(m_row_x) + int64_t(m_dx_per_y) * (p_y - m_last_row));
    m_row_y = Wrap(int64_t(m_row_y) + int64_t(m_dy_per_y) * (p_y - m_last_row));
    m_last_row = p_y;
    std::memset(p_destination, 0, size_t(p_count) * 4);
    if ((m_flags & kFlagSmooth) == 0)
    {
        Samples(p_x, p_count, p_destination);
        for (int32_t i = 0; i < p_count; i++)
            p_destination[i] = Premultiply(p_destination[i]);
        return;
    }
    m_samples.resize(size_t(p_count) * 4);
    // Samples reads the coefficients from the members, so these are halved for the finer grid and
    // restored afterwards. Doubling them back would not do, because 327 / 2 = 163 has lost a bit.
    int32_t t_saved[6] = {m_dx_per_x, m_dx_per_y, m_dy_per_x, m_dy_per_y, m_row_x, m_row_y};
    m_dx_per_x /= 2;
    m_dx_per_y /= 2;
    m_dy_per_x /= 2;
    m_dy_per_y /= 2;
    for (int t_half = 0; t_half < 2; t_half++)
    {
        // Each half row holds two samples per pixel. The upper half row fills the first 2 *
        // p_count entries and the lower one the rest.
        Samples(2 * p_x, 2 * p_count, m_samples.data() + size_t(t_half) * 2 * p_count);
        m_row_x = Wrap(int64_t(m_row_x) + m_dx_per_y);
        m_row_y = Wrap(int64_t(m_row_y) + m_dy_per_y);
    }
    m_dx_per_x = t_saved[0];
    m_dx_per_y = t_saved[1];
    m_dy_per_x = t_saved[2];
    m_dy_per_y = t_saved[3];
    m_row_x = t_saved[4];
    m_row_y = t_saved[5];
    for (int32_t j = 0; j < p_count; j++)
    {
        const uint32_t *t_top = m_samples.data() + 2 * j, *t_bottom = t_top + 2 * size_t(p_count);
        uint32_t t_average = 0;
        for (int t_shift = 0; t_shift < 32; t_shift += 8)
        {
            // Four 8-bit values sum to at most 1020, and the quarter is cut off: 255, 255, 0, 0
            // gives 127.
            uint32_t t_sum = ((t_top[0] >> t_shift) & 0xFF) + ((t_top[1] >> t_shift) & 0xFF) +
                             ((t_bottom[0] >> t_shift) & 0xFF) + ((t_bottom[1] >> t_shift) & 0xFF);
            t_average |= (t_sum / 4) << t_shift;
        }
        // With alpha set to 255 in t_solid, multiplying all four channels by t_alpha reproduces
        // t_alpha in the top byte while premultiplying the colours.
        uint32_t t_alpha = t_average >> 24, t_solid = t_average | 0xFF000000u;
        uint32_t t_rb = (t_solid & 0x00FF00FF) * t_alpha + 0x00800080;
        uint32_t t_ag = ((t_solid >> 8) & 0x00FF00FF) * t_alpha + 0x00800080;
        t_rb = ((t_rb + ((t_rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
        t_ag = ((t_ag + ((t_ag >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
        p_destination[j] = t_rb | (t_ag << 8);
    }
}

bool NewDeviceSurface(const ZVGPaintTarget &p_target, cairo_surface_t *&r_surface)
{
    // An empty or inverted target gives a surface of size 0 instead of a negative one.
    int t_width = std::max(0, p_target.right - p_target.left), t_height = std::max(0, p_target.bottom - p_target.top);
    cairo_surface_t *t_surface = g_cairo.cairo_image_surface_create(CAIRO_FORMAT_ARGB32, t_width, t_height);
    // A failed creation still returns a surface object in an error state, which is released here.
    // On success the caller owns the surface.
    if (g_cairo.cairo_surface_status(t_surface) != CAIRO_STATUS_SUCCESS)
    {
        g_cairo.cairo_surface_destroy(t_surface);
        return false;
    }
    r_surface = t_surface;
    return true;
}

// Stop colour at t in 0..1: unpremultiplied interpolation between the stops around it, then premultiplied.
uint32_t StopColorAt(ZVGGradientStopsRef p_stops, double p_t)
{
    uint32_t t_count = ZVGGradientStopsGetCount(p_stops);
    const float *t_offsets = ZVGGradientStopsGetOffsets(p_stops);
    const uint32_t *t_colors = ZVGGradientStopsGetColors(p_stops);
    uint32_t t_color;
    // Reads the first and last stop directly, so the caller must make sure there is at least one.
    if (p_t <= t_offsets[0])
        t_color = t_colors[0];
    else if (p_t >= t_offsets[t_count - 1])
        t_color = t_colors[t_count - 1];
    else
    {
        uint32_t i = 0;
        while (i + 1 < t_count && p_t > t_offsets[i + 1])
            i++;
        double t_span = double(t_offsets[i + 1]) - t_offsets[i];
        // Guards the division for coincident stops by choosing the later colour.
        double t_weight = t_span > 0 ? (p_t - t_offsets[i]) / t_span : 1;
        t_color = 0;
        for (int t_shift = 0; t_shift < 32; t_shift += 8)
        {
            double c0 = (t_colors[i] >> t_shift) & 0xFF, c1 = (t_colors[i + 1] >> t_shift) & 0xFF;
            t_color |= uint32_t(c0 + (c1 - c0) * t_weight + 0.5) << t_shift;
        }
    }
    return Premultiply(t_color);
}
} // namespace

bool ZVGGeneralizedGradientShade(const ZVGGeneralizedGradientPaint &p_paint, const ZVGPaintTarget &p_target,
                                 cairo_surface_t *&r_surface)
{
    // The library must be open before a function is called through g_cairo.
    if (!ZVGSharedLibraryOpen(kZVGSharedLibraryCairo))
        return false;
    cairo_matrix_t t_matrix;
    g_cairo.cairo_get_matrix(p_target.cr, &t_matrix);
    GeneralizedShader t_shader;
    t_shader.Setup(p_paint, t_matrix);
    cairo_surface_t *t_surface;
    if (!NewDeviceSurface(p_target, t_surface))
        return false;
    // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards, so
    // that it does not keep using stale contents.
    g_cairo.cairo_surface_flush(t_surface);
    unsigned char *t_pixels = g_cairo.cairo_image_surface_get_data(t_surface);
    int t_stride = g_cairo.cairo_image_surface_get_stride(t_surface);
    int t_width = g_cairo.cairo_image_surface_get_width(t_surface),
        t_height = g_cairo.cairo_image_surface_get_height(t_surface);
    // Rows and columns are passed in device coordinates, while the surface starts at the target's
    // top-left corner. One shader serves all rows.
    for (int y = 0; y < t_height; y++)
        t_shader.Span(p_target.left, p_target.top + y, reinterpret_cast<uint32_t *>(t_pixels + size_t(y) * t_stride),
                      t_width);
    g_cairo.cairo_surface_mark_dirty(t_surface);
    r_surface = t_surface;
    return true;
}

bool ZVGSweepGradientShade(ZVGGradientStopsRef p_stops, float p_cx, float p_cy, const ZVGAffineTransform &p_transform,
                           const ZVGPaintTarget &p_target, cairo_surface_t *&r_surface)
{
    if (!ZVGSharedLibraryOpen(kZVGSharedLibraryCairo))
        return false;
    cairo_matrix_t t_user_to_device;
    g_cairo.cairo_get_matrix(p_target.cr, &t_user_to_device);
    cairo_matrix_t t_gradient_to_device, t_gradient = ZVGAffineTransformToCairoMatrix(p_transform);
    // cairo_matrix_multiply applies its second argument first, so a gradient point goes to user
    // space and then to the device.
    g_cairo.cairo_matrix_multiply(&t_gradient_to_device, &t_gradient, &t_user_to_device);
    cairo_matrix_t t_device_to_gradient = t_gradient_to_device;
    bool t_invertible = g_cairo.cairo_matrix_invert(&t_device_to_gradient) == CAIRO_STATUS_SUCCESS;
    cairo_surface_t *t_surface;
    if (!NewDeviceSurface(p_target, t_surface))
        return false;
    g_cairo.cairo_surface_flush(t_surface);
    unsigned char *t_pixels = g_cairo.cairo_image_surface_get_data(t_surface);
    int t_stride = g_cairo.cairo_image_surface_get_stride(t_surface);
    int t_width = g_cairo.cairo_image_surface_get_width(t_surface),
        t_height = g_cairo.cairo_image_surface_get_height(t_surface);
    // With a singular matrix or no stops the surface stays fully transparent and the call still
    // succeeds.
    if (t_invertible && ZVGGradientStopsGetCount(p_stops) > 0)
        for (int y = 0; y < t_height; y++)
        {
            uint32_t *t_row = reinterpret_cast<uint32_t *>(t_pixels + size_t(y) * t_stride);
            for (int x = 0; x < t_width; x++)
            {
                // Samples at the pixel's centre in device space, then carries the point back into
                // gradient space.
                double t_x = p_target.left + x + 0.5, t_y = p_target.top + y + 0.5;
                g_cairo.cairo_matrix_transform_point(&t_device_to_gradient, &t_x, &t_y);
                // atan2 yields -0.5 to 0.5 turns, and negative values move up by 1. A point
                // straight along negative y from the centre gives -0.25 and ends at 0.75.
                double t_turn = std::atan2(t_y - p_cy, t_x - p_cx) / (2 * M_PI);
                if (t_turn < 0)
                    t_turn += 1;
                t_row[x] = StopColorAt(p_stops, t_turn);
            }
        }
    g_cairo.cairo_surface_mark_dirty(t_surface);
    r_surface = t_surface;
    return true;
}
