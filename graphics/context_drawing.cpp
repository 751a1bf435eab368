// Drawing through a context: fills, strokes and images on the current layer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include "foundation/memory.h"
#include "graphics/cairo_bridge.h"
#include "graphics/context_private.h"
#include "graphics/exact_rounding.h"
#include "graphics/image_private.h"
#include "graphics/paint_private.h"
#include "graphics/path_private.h"
#include "graphics/shared_libraries.h"

namespace
{
bool IsLive(ZVGContextRef p_context)
{
    return p_context != nullptr && p_context->valid;
}

ZVGPaintTarget TargetOf(ZVGLayer *p_layer)
{
    ZVGPaintTarget t_target;
    t_target.cr = p_layer->cr;
    ZVGLayerGetDeviceClip(p_layer, t_target.left, t_target.top, t_target.right, t_target.bottom);
    return t_target;
}

// The shape's coverage as an 8-bit mask over the target's device pixels.
typedef void (*ShapeFunction)(ZVGContextRef p_context, cairo_t *p_cr);

cairo_surface_t *CoverageMask(ZVGContextRef p_context, const ZVGPaintTarget &p_target, ShapeFunction p_shape)
{
    cairo_surface_t *t_mask = g_cairo.cairo_image_surface_create(CAIRO_FORMAT_A8, p_target.right - p_target.left,
                                                                 p_target.bottom - p_target.top);
    cairo_t *t_cr = g_cairo.cairo_create(t_mask);
    cairo_matrix_t t_matrix = ZVGLayerGetMatrix(p_context->layer), t_offset, t_total;
    g_cairo.cairo_matrix_init_translate(&t_offset, -p_target.left, -p_target.top);
    g_cairo.cairo_matrix_multiply(&t_total, &t_matrix, &t_offset);
    g_cairo.cairo_set_matrix(t_cr, &t_total);
    g_cairo.cairo_set_source_rgba(t_cr, 0, 0, 0, 1);
    p_shape(p_context, t_cr);
    g_cairo.cairo_destroy(t_cr);
    g_cairo.cairo_surface_flush(t_mask);
    return t_mask;
}

// The stippled mask: full coverage where the shape covers any of a pixel and the pixel's row and column,
// counted from the mask's top-left corner (the shape's covered bounds), add up to an odd number.
void Stipple(cairo_surface_t *p_mask)
{
    unsigned char *t_pixels = g_cairo.cairo_image_surface_get_data(p_mask);
    int t_stride = g_cairo.cairo_image_surface_get_stride(p_mask);
    int t_width = g_cairo.cairo_image_surface_get_width(p_mask),
        t_height = g_cairo.cairo_image_surface_get_height(p_mask);
    int t_left = t_width, t_top = t_height;
    for (int y = 0; y < t_height; y++)
        for (int x = 0; x < t_width; x++)
            if (t_pixels[size_t(y) * t_stride + x] != 0)
            {
                t_left = std::min(t_left, x);
                t_top = std::min(t_top, y);
            }
    for (int y = 0; y < t_height; y++)
        for (int x = 0; x < t_width; x++)
        {
            unsigned char &t_byte = t_pixels[size_t(y) * t_stride + x];
            t_byte = t_byte != 0 && ((y - t_top + x - t_left) & 1) != 0 ? 0xFF : 0;
        }
    g_cairo.cairo_surface_mark_dirty(p_mask);
}

void ScaleMask(cairo_surface_t *p_mask, double p_alpha)
{
    if (p_alpha >= 1)
        return;
    unsigned char *t_pixels = g_cairo.cairo_image_surface_get_data(p_mask);
    int t_stride = g_cairo.cairo_image_surface_get_stride(p_mask);
    int t_width = g_cairo.cairo_image_surface_get_width(p_mask),
        t_height = g_cairo.cairo_image_surface_get_height(p_mask);
    uint32_t t_factor = uint32_t(p_alpha * 255 + 0.5);
    for (int y = 0; y < t_height; y++)
        for (int x = 0; x < t_width; x++)
        {
            unsigned char &t_byte = t_pixels[size_t(y) * t_stride + x];
            uint32_t t = t_byte * t_factor + 128;
            t_byte = uint8_t((t + (t >> 8)) >> 8);
        }
    g_cairo.cairo_surface_mark_dirty(p_mask);
}

// Paints the source through the shape: directly for the usual case; through a coverage mask when the
// shape is stippled or the operator would otherwise reach outside the shape.
bool Paint(ZVGContextRef p_context, ZVGPaintRef p_paint, float p_opacity, int32_t p_style, ShapeFunction p_shape)
{
    ZVGLayer *t_layer = p_context->layer;
    ZVGLayerSyncClips(t_layer);
    ZVGPaintTarget t_target = TargetOf(t_layer);
    if (t_target.left >= t_target.right || t_target.top >= t_target.bottom)
        return true;
    cairo_pattern_t *t_pattern;
    double t_alpha;
    if (!p_paint->Apply(t_target, p_opacity, t_pattern, t_alpha))
        return false;
    cairo_t *t_cr = t_layer->cr;
    cairo_operator_t t_operator = ZVGBlendModeToCairoOperator(p_context->state->blend_mode);
    ZVGLayerNoteOperator(t_layer, t_operator);
    g_cairo.cairo_save(t_cr);
    g_cairo.cairo_set_source(t_cr, t_pattern);
    g_cairo.cairo_pattern_destroy(t_pattern);
    g_cairo.cairo_set_operator(t_cr, t_operator);
    g_cairo.cairo_set_antialias(t_cr, p_context->state->antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    bool t_unbounded = ZVGCairoOperatorIsUnbounded(t_operator);
    if (p_style != kZVGFillStyleStippled && !t_unbounded && t_alpha >= 1)
        p_shape(p_context, t_cr);
    else
    {
        cairo_surface_t *t_mask = CoverageMask(p_context, t_target, p_shape);
        if (p_style == kZVGFillStyleStippled)
            Stipple(t_mask);
        cairo_matrix_t t_user_matrix;
        g_cairo.cairo_get_matrix(t_cr, &t_user_matrix);
        g_cairo.cairo_identity_matrix(t_cr);
        if (!t_unbounded)
        {
            ScaleMask(t_mask, t_alpha);
            g_cairo.cairo_mask_surface(t_cr, t_mask, t_target.left, t_target.top);
        }
        else
        {
            // The operator's result over the whole area, then laid onto the layer through the coverage:
            // outside the shape the layer keeps its pixels.
            cairo_surface_t *t_result = g_cairo.cairo_image_surface_create(
                CAIRO_FORMAT_ARGB32, t_target.right - t_target.left, t_target.bottom - t_target.top);
            cairo_t *t_result_cr = g_cairo.cairo_create(t_result);
            g_cairo.cairo_set_source_surface(t_result_cr, t_layer->surface, -t_target.left, -t_target.top);
            g_cairo.cairo_set_operator(t_result_cr, CAIRO_OPERATOR_SOURCE);
            g_cairo.cairo_paint(t_result_cr);
            // The same user space over the area's pixels, so that the source lands where it would.
            cairo_matrix_t t_offset, t_area_matrix;
            g_cairo.cairo_matrix_init_translate(&t_offset, -t_target.left, -t_target.top);
            g_cairo.cairo_matrix_multiply(&t_area_matrix, &t_user_matrix, &t_offset);
            g_cairo.cairo_set_matrix(t_result_cr, &t_area_matrix);
            g_cairo.cairo_set_source(t_result_cr, g_cairo.cairo_get_source(t_cr));
            g_cairo.cairo_set_operator(t_result_cr, t_operator);
            g_cairo.cairo_paint_with_alpha(t_result_cr, t_alpha);
            g_cairo.cairo_destroy(t_result_cr);
            g_cairo.cairo_set_source_surface(t_cr, t_result, t_target.left, t_target.top);
            g_cairo.cairo_set_operator(t_cr, CAIRO_OPERATOR_SOURCE);
            g_cairo.cairo_mask_surface(t_cr, t_mask, t_target.left, t_target.top);
            g_cairo.cairo_surface_destroy(t_result);
        }
        g_cairo.cairo_surface_destroy(t_mask);
    }
    g_cairo.cairo_restore(t_cr);
    return true;
}

void FillShape(ZVGContextRef p_context, cairo_t *p_cr)
{
    g_cairo.cairo_new_path(p_cr);
    ZVGPathToCairo(p_context->path, p_cr);
    g_cairo.cairo_set_fill_rule(p_cr, p_context->state->fill_rule != kZVGFillRuleNonZero ? CAIRO_FILL_RULE_EVEN_ODD
                                                                                         : CAIRO_FILL_RULE_WINDING);
    g_cairo.cairo_set_antialias(p_cr, p_context->state->antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    g_cairo.cairo_fill(p_cr);
}

// Past this many dashes along a path they are finer than any pixel can show, and the renderer would spend
// minutes cutting them (a nearly singular transform makes a short line very long in user space): such a
// path is stroked solid.
constexpr double kZVGMaximumDashCount = 1e6;

bool TooManyDashes(cairo_t *p_cr, const double *p_intervals, uint32_t p_count)
{
    double t_period = 0;
    for (uint32_t i = 0; i < p_count; i++)
        t_period += p_intervals[i];
    if (p_count % 2 != 0)
        t_period *= 2;
    cairo_path_t *t_path = g_cairo.cairo_copy_path_flat(p_cr);
    double t_length = 0, t_x = 0, t_y = 0, t_start_x = 0, t_start_y = 0;
    for (int i = 0; t_path->status == CAIRO_STATUS_SUCCESS && i < t_path->num_data; i += t_path->data[i].header.length)
    {
        const cairo_path_data_t *t_data = &t_path->data[i];
        if (t_data->header.type == CAIRO_PATH_MOVE_TO)
        {
            t_x = t_start_x = t_data[1].point.x;
            t_y = t_start_y = t_data[1].point.y;
            continue;
        }
        double t_to_x = t_start_x, t_to_y = t_start_y;
        if (t_data->header.type == CAIRO_PATH_LINE_TO)
            t_to_x = t_data[1].point.x, t_to_y = t_data[1].point.y;
        t_length += std::hypot(t_to_x - t_x, t_to_y - t_y);
        t_x = t_to_x, t_y = t_to_y;
    }
    g_cairo.cairo_path_destroy(t_path);
    return !(t_period > 0) || !std::isfinite(t_length) || t_length / t_period > kZVGMaximumDashCount;
}

// Whether any two segments of the renderer's current path meet: a subpath of more than one segment, a
// curve or a closed subpath.
bool HasJoins(cairo_t *p_cr)
{
    cairo_path_t *t_path = g_cairo.cairo_copy_path(p_cr);
    bool t_joins = t_path->status != CAIRO_STATUS_SUCCESS;
    int t_segments = 0;
    for (int i = 0; !t_joins && i < t_path->num_data; i += t_path->data[i].header.length)
    {
        switch (t_path->data[i].header.type)
        {
        case CAIRO_PATH_MOVE_TO:
            t_segments = 0;
            break;
        case CAIRO_PATH_LINE_TO:
            t_joins = ++t_segments > 1;
            break;
        default:
            t_joins = true;
            break;
        }
    }
    g_cairo.cairo_path_destroy(t_path);
    return t_joins;
}

// The dashes of one unaliased stroke are scan-converted together, and the renderer then fills the gaps
// between dashes that lie close along x (short dashes at any width or slant). So the dashes are cut here,
// along the whole path with the pattern running on round its corners, and each is stroked on its own: a
// dash that turns a corner keeps the path's join there. As the renderer's own dashing does, the pattern
// starts again at each subpath, and a closed subpath that is in a dash at both its start and its end
// gets one dash across its start.
class DashCutter
{
  public:
    DashCutter(cairo_t *p_cr, std::vector<double> p_intervals, double p_phase)
        : m_cr(p_cr), m_intervals(std::move(p_intervals))
    {
        for (double t_interval : m_intervals)
            m_period += t_interval;
        m_phase = m_period > 0 ? std::fmod(p_phase, m_period) : 0;
        if (m_phase < 0)
            m_phase += m_period;
    }

    bool CanCut() const { return m_period > 0 && !m_intervals.empty(); }

    void MoveTo(double p_x, double p_y)
    {
        FinishSubpath();
        m_x = m_start_x = p_x;
        m_y = m_start_y = p_y;
        // Into the pattern by the phase.
        m_index = 0;
        double t_offset = m_phase;
        while (t_offset >= m_intervals[m_index])
        {
            t_offset -= m_intervals[m_index];
            m_index = (m_index + 1) % m_intervals.size();
        }
        m_left = m_intervals[m_index] - t_offset;
        m_holding_first = m_index % 2 == 0;
        m_first_done = false;
        m_closed = false;
    }

    void LineTo(double p_x, double p_y)
    {
        double t_length = std::hypot(p_x - m_x, p_y - m_y);
        double t_done = 0;
        auto At = [&](double p_along) {
            double t = p_along / t_length;
            return Point{m_x + (p_x - m_x) * t, m_y + (p_y - m_y) * t};
        };
        while (t_done < t_length)
        {
            bool t_on = m_index % 2 == 0;
            if (t_on && m_dash.empty())
                m_dash.push_back(At(t_done));
            bool t_to_end = m_left >= t_length - t_done;
            double t_step = t_to_end ? t_length - t_done : m_left;
            t_done = t_to_end ? t_length : t_done + t_step;
            m_left -= t_step;
            if (t_on)
                m_dash.push_back(t_to_end ? Point{p_x, p_y} : At(t_done));
            if (m_left <= 0)
            {
                if (t_on)
                    EndDash();
                m_index = (m_index + 1) % m_intervals.size();
                m_left = m_intervals[m_index];
            }
        }
        m_x = p_x;
        m_y = p_y;
    }

    void Close()
    {
        LineTo(m_start_x, m_start_y);
        m_closed = true;
    }

    void FinishSubpath()
    {
        if (m_closed && m_holding_first && m_first_done && !m_dash.empty())
        {
            // The last dash runs on into the first, across the start.
            m_dash.insert(m_dash.end(), m_first.begin() + 1, m_first.end());
            m_first.clear();
        }
        Stroke(m_first);
        Stroke(m_dash);
        m_first.clear();
        m_dash.clear();
        m_holding_first = false;
    }

  private:
    struct Point
    {
        double x, y;
    };

    void EndDash()
    {
        if (m_holding_first && !m_first_done)
        {
            m_first.swap(m_dash);
            m_first_done = true;
        }
        else
            Stroke(m_dash);
        m_dash.clear();
    }

    void Stroke(const std::vector<Point> &p_points)
    {
        if (p_points.size() < 2)
            return;
        g_cairo.cairo_move_to(m_cr, p_points[0].x, p_points[0].y);
        for (size_t i = 1; i < p_points.size(); i++)
            g_cairo.cairo_line_to(m_cr, p_points[i].x, p_points[i].y);
        g_cairo.cairo_stroke(m_cr);
    }

    cairo_t *m_cr;
    std::vector<double> m_intervals;
    double m_period = 0, m_phase = 0;
    size_t m_index = 0;
    double m_left = 0;
    double m_x = 0, m_y = 0, m_start_x = 0, m_start_y = 0;
    std::vector<Point> m_dash, m_first;
    // Whether the subpath began inside a dash, whether that first dash has ended, whether it was closed.
    bool m_holding_first = false, m_first_done = false, m_closed = false;
};

void StrokeDashesOneByOne(cairo_t *p_cr)
{
    int t_count = g_cairo.cairo_get_dash_count(p_cr);
    std::vector<double> t_intervals(size_t(std::max(t_count, 0)));
    double t_phase = 0;
    g_cairo.cairo_get_dash(p_cr, t_intervals.data(), &t_phase);
    DashCutter t_cutter(p_cr, std::move(t_intervals), t_phase);
    if (!t_cutter.CanCut())
    {
        g_cairo.cairo_stroke(p_cr);
        return;
    }
    cairo_path_t *t_path = g_cairo.cairo_copy_path_flat(p_cr);
    g_cairo.cairo_new_path(p_cr);
    g_cairo.cairo_set_dash(p_cr, nullptr, 0, 0);
    for (int i = 0; t_path->status == CAIRO_STATUS_SUCCESS && i < t_path->num_data; i += t_path->data[i].header.length)
    {
        const cairo_path_data_t *t_data = &t_path->data[i];
        switch (t_data->header.type)
        {
        case CAIRO_PATH_MOVE_TO:
            t_cutter.MoveTo(t_data[1].point.x, t_data[1].point.y);
            break;
        case CAIRO_PATH_LINE_TO:
            t_cutter.LineTo(t_data[1].point.x, t_data[1].point.y);
            break;
        case CAIRO_PATH_CLOSE_PATH:
            t_cutter.Close();
            break;
        default:
            break;
        }
    }
    t_cutter.FinishSubpath();
    g_cairo.cairo_path_destroy(t_path);
}

void StrokeShape(ZVGContextRef p_context, cairo_t *p_cr)
{
    const ZVGContextState *s = p_context->state;
    g_cairo.cairo_new_path(p_cr);
    ZVGPathToCairo(p_context->path, p_cr);
    // Where no segment meets another the join changes nothing, and a mitre under a limit of at least the
    // square root of 2 lets the renderer stroke straight edges as boxes, so those are taken.
    bool t_joins = HasJoins(p_cr);
    g_cairo.cairo_set_line_join(p_cr, !t_joins                              ? CAIRO_LINE_JOIN_MITER
                              : s->join_style == kZVGJoinStyleBevel ? CAIRO_LINE_JOIN_BEVEL
                              : s->join_style == kZVGJoinStyleRound ? CAIRO_LINE_JOIN_ROUND
                                                                    : CAIRO_LINE_JOIN_MITER);
    g_cairo.cairo_set_miter_limit(p_cr, !t_joins ? 10.0 : s->miter_limit);
    g_cairo.cairo_set_line_cap(p_cr, s->cap_style == kZVGCapStyleRound    ? CAIRO_LINE_CAP_ROUND
                             : s->cap_style == kZVGCapStyleSquare ? CAIRO_LINE_CAP_SQUARE
                                                                  : CAIRO_LINE_CAP_BUTT);
    g_cairo.cairo_set_antialias(p_cr, s->antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    // A hairline is one device pixel wide, the path already placed by the current matrix; its dashes are
    // device pixels too, so they are counted there.
    bool t_hairline = s->stroke_width == 0;
    cairo_matrix_t t_matrix;
    if (t_hairline)
    {
        g_cairo.cairo_get_matrix(p_cr, &t_matrix);
        g_cairo.cairo_identity_matrix(p_cr);
    }
    double *t_intervals = nullptr;
    uint32_t t_count = 0;
    if (s->dashes != nullptr && ZVGDashesGetIntervals(s->dashes, t_intervals, t_count))
    {
        if (!TooManyDashes(p_cr, t_intervals, t_count))
            g_cairo.cairo_set_dash(p_cr, t_intervals, int(t_count), ZVGDashesGetPhase(s->dashes));
        ZVMemoryDeleteArray(t_intervals);
    }
    bool t_by_dash = !s->antialias && g_cairo.cairo_get_dash_count(p_cr) > 0;
    if (t_hairline)
    {
        g_cairo.cairo_set_line_width(p_cr, 1);
        if (t_by_dash)
            StrokeDashesOneByOne(p_cr);
        else
            g_cairo.cairo_stroke(p_cr);
        g_cairo.cairo_set_matrix(p_cr, &t_matrix);
        return;
    }
    g_cairo.cairo_set_line_width(p_cr, s->stroke_width);
    if (t_by_dash)
        StrokeDashesOneByOne(p_cr);
    else
        g_cairo.cairo_stroke(p_cr);
}

// An opaque solid fill of straight edges on whole-pixel translation lands straight in the pixels: each pixel
// whose centre the shape holds takes the colour, which is what the renderer's own fill gives them, without
// its per-call set-up. Unantialiased, any straight edges qualify; antialiased, only edges along the axes on
// whole pixels, which cover pixels wholly or not at all. A shape with an edge or corner too near a pixel
// centre for the sampling to be certain, or anything else, is left to the renderer.
// Two channels of each half at once, times f / 255 rounded: the renderer's own blend of a solid colour
// through a coverage mask, so that the pixels come out as it would give them.
// Each channel times the factor over 255, rounded as the image compositor rounds; the renderer's fills of
// shapes add one less before their division (p_half 0x7F), which moves a few products down by one.
inline uint32_t ScaleChannels(uint32_t p_pixel, uint32_t p_factor, uint32_t p_half = 0x80)
{
    uint32_t rb = (p_pixel & 0x00FF00FF) * p_factor + (p_half | p_half << 16);
    uint32_t ag = ((p_pixel >> 8) & 0x00FF00FF) * p_factor + (p_half | p_half << 16);
    rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
    ag = ((ag + ((ag >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
    return rb | (ag << 8);
}

#if defined(__SSE2__)
// Four pixels (two per half, in 16-bit lanes) of the solid source blended through their coverages (each
// repeated over its pixel's four lanes): the scalar blend's arithmetic, where (t * 257) >> 16 is the same
// rounded division as ScaleChannels' form.
inline __m128i BlendFour(__m128i p_pixels, __m128i p_source16, __m128i p_cover_low, __m128i p_cover_high,
                         int16_t p_half = 0x80)
{
    const __m128i t_zero = _mm_setzero_si128(), t_half = _mm_set1_epi16(p_half), t_257 = _mm_set1_epi16(0x101),
                  t_255 = _mm_set1_epi16(255);
    __m128i t_halves[2] = {_mm_unpacklo_epi8(p_pixels, t_zero), _mm_unpackhi_epi8(p_pixels, t_zero)};
    __m128i t_covers[2] = {p_cover_low, p_cover_high};
    for (int i = 0; i < 2; i++)
    {
        __m128i a = _mm_add_epi16(_mm_mullo_epi16(p_source16, t_covers[i]), t_half);
        __m128i d = _mm_add_epi16(_mm_mullo_epi16(t_halves[i], _mm_sub_epi16(t_255, t_covers[i])), t_half);
        t_halves[i] = _mm_add_epi16(_mm_mulhi_epu16(a, t_257), _mm_mulhi_epu16(d, t_257));
    }
    return _mm_packus_epi16(t_halves[0], t_halves[1]);
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define ZVG_MASK_EIGHT_WIDE 1
// Eight pixels a step, where the processor has the wide integer instructions: BlendFour's arithmetic lane for
// lane (the halves of each 128-bit lane unpacked and packed as BlendFour's are), so the bytes are the same.
// Lands the pixels [p_from, p_to) of one row from their coverage bytes and answers the first pixel left.
[[gnu::target("avx2")]] int32_t MaskRowEightWide(uint32_t *p_row, const uint8_t *p_cover, int32_t p_from,
                                                  int32_t p_to, uint32_t p_source, int16_t p_half)
{
    const __m256i t_zero = _mm256_setzero_si256(), t_half = _mm256_set1_epi16(p_half),
                  t_257 = _mm256_set1_epi16(0x101), t_255 = _mm256_set1_epi16(255);
    const __m256i t_source = _mm256_set1_epi32(int32_t(p_source));
    const __m256i t_source16 = _mm256_unpacklo_epi8(t_source, t_zero);
    int32_t x = p_from;
    for (; x + 8 <= p_to; x += 8)
    {
        uint64_t t_eight;
        std::memcpy(&t_eight, p_cover + x, 8);
        if (t_eight == 0)
            continue;
        __m256i *t_pixels8 = reinterpret_cast<__m256i *>(p_row + x);
        if (t_eight == ~uint64_t(0))
        {
            _mm256_storeu_si256(t_pixels8, t_source);
            continue;
        }
        // Each pixel's coverage in each of its four bytes, then widened as the pixels are.
        __m256i c = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(int64_t(t_eight)));
        c = _mm256_or_si256(c, _mm256_slli_epi32(c, 8));
        c = _mm256_or_si256(c, _mm256_slli_epi32(c, 16));
        __m256i t_pixels = _mm256_loadu_si256(t_pixels8);
        __m256i t_halves[2] = {_mm256_unpacklo_epi8(t_pixels, t_zero), _mm256_unpackhi_epi8(t_pixels, t_zero)};
        __m256i t_covers[2] = {_mm256_unpacklo_epi8(c, t_zero), _mm256_unpackhi_epi8(c, t_zero)};
        for (int i = 0; i < 2; i++)
        {
            __m256i a = _mm256_add_epi16(_mm256_mullo_epi16(t_source16, t_covers[i]), t_half);
            __m256i d = _mm256_add_epi16(_mm256_mullo_epi16(t_halves[i], _mm256_sub_epi16(t_255, t_covers[i])), t_half);
            t_halves[i] = _mm256_add_epi16(_mm256_mulhi_epu16(a, t_257), _mm256_mulhi_epu16(d, t_257));
        }
        _mm256_storeu_si256(t_pixels8, _mm256_packus_epi16(t_halves[0], t_halves[1]));
    }
    return x;
}

bool s_eight_wide_allowed = true;

// Whether the processor has the wide integer instructions and the system saves their registers, asked at
// the first drawing. The compiler's own test would link the C run-time's detection of every feature, which
// then runs at every start, drawing or not (a fiftieth of an empty project's start-up).
bool ProcessorRunsEightWide()
{
    unsigned t_a, t_b, t_c, t_d;
    if (!__get_cpuid(1, &t_a, &t_b, &t_c, &t_d) || (t_c & bit_OSXSAVE) == 0 || (t_c & bit_AVX) == 0)
        return false;
    uint32_t t_low, t_high;
    __asm__("xgetbv" : "=a"(t_low), "=d"(t_high) : "c"(0));
    // The system keeps the vector registers' lower and upper halves.
    if ((t_low & 6) != 6)
        return false;
    return __get_cpuid_count(7, 0, &t_a, &t_b, &t_c, &t_d) && (t_b & bit_AVX2) != 0;
}

bool HasEightWide()
{
    static const bool s_has = ProcessorRunsEightWide();
    return s_has && s_eight_wide_allowed;
}
#endif

// A run of pixels blended with the opaque solid source at one coverage.
void BlendRun(uint32_t *p_pixels, int32_t p_count, uint32_t p_source, uint32_t p_coverage)
{
    int32_t x = 0;
#if defined(__SSE2__)
    const __m128i t_source16 = _mm_unpacklo_epi8(_mm_set1_epi32(int32_t(p_source)), _mm_setzero_si128());
    const __m128i t_cover = _mm_set1_epi16(int16_t(p_coverage));
    for (; x + 4 <= p_count; x += 4)
    {
        __m128i *t_four = reinterpret_cast<__m128i *>(p_pixels + x);
        _mm_storeu_si128(t_four, BlendFour(_mm_loadu_si128(t_four), t_source16, t_cover, t_cover));
    }
#endif
    const uint32_t t_source_share = ScaleChannels(p_source, p_coverage);
    for (; x < p_count; x++)
        p_pixels[x] = t_source_share + ScaleChannels(p_pixels[x], 255 - p_coverage);
}

// Rows of one span set to the opaque pixel: a narrow span (a bevel's side) by plain stores, a wide one by
// the library's fill.
void FillRows(uint8_t *p_pixels, int p_stride, int32_t p_top, int32_t p_bottom, int32_t p_left, int32_t p_right,
              uint32_t p_pixel)
{
    int32_t t_width = p_right - p_left;
    uint8_t *t_first = p_pixels + size_t(p_left) * 4;
    if (t_width <= 8)
    {
        // Each row's few pixels stored straight, without a loop across.
        for (int32_t t_row = p_top; t_row < p_bottom; t_row++)
        {
            uint32_t *P = reinterpret_cast<uint32_t *>(t_first + size_t(t_row) * size_t(p_stride));
            switch (t_width)
            {
            case 8:
                P[7] = p_pixel;
                [[fallthrough]];
            case 7:
                P[6] = p_pixel;
                [[fallthrough]];
            case 6:
                P[5] = p_pixel;
                [[fallthrough]];
            case 5:
                P[4] = p_pixel;
                [[fallthrough]];
            case 4:
                P[3] = p_pixel;
                [[fallthrough]];
            case 3:
                P[2] = p_pixel;
                [[fallthrough]];
            case 2:
                P[1] = p_pixel;
                [[fallthrough]];
            case 1:
                P[0] = p_pixel;
                break;
            default:
                break;
            }
        }
        return;
    }
    for (int32_t t_row = p_top; t_row < p_bottom; t_row++)
        std::wmemset(reinterpret_cast<wchar_t *>(t_first + size_t(t_row) * size_t(p_stride)), wchar_t(p_pixel),
                     size_t(t_width));
}

// An antialiased box whose edges all lie on pixel middles: its inside pixels are covered wholly, the
// pixels its edges halve by half and its corners by a quarter, blended as the renderer blends coverage.
bool FillHalfPixelBox(ZVGLayer *p_layer, uint32_t p_color, double x0, double y0, double x1, double y1)
{
    const ZVGLayer::ClipBox &C = p_layer->clip_box;
    int32_t t_left = int32_t(ZVGFloor(x0)), t_right = int32_t(ZVGFloor(x1));
    int32_t t_top = int32_t(ZVGFloor(y0)), t_bottom = int32_t(ZVGFloor(y1));
    int32_t l = std::max(C.left, t_left), r = std::min(C.right, t_right + 1);
    int32_t t = std::max(C.top, t_top), b = std::min(C.bottom, t_bottom + 1);
    if (l >= r || t >= b)
        return true;
    cairo_surface_t *t_surface = p_layer->surface;
    g_cairo.cairo_surface_flush(t_surface);
    uint8_t *t_pixels = g_cairo.cairo_image_surface_get_data(t_surface);
    if (t_pixels == nullptr)
        return false;
    int t_stride = g_cairo.cairo_image_surface_get_stride(t_surface);
    uint32_t t_pixel = 0xFF000000u | (p_color & 0x00FFFFFFu);
    // The source's share at the two coverages an edge pixel takes, worked out once.
    const uint32_t t_source_at_64 = ScaleChannels(t_pixel, 64), t_source_at_128 = ScaleChannels(t_pixel, 128);
    auto Blend = [t_source_at_64, t_source_at_128](uint32_t &x_pixel, uint32_t a) {
        x_pixel = (a == 64 ? t_source_at_64 : t_source_at_128) + ScaleChannels(x_pixel, 255 - a);
    };
    // The columns between the edge columns, within the clip.
    int32_t t_inner_left = std::max(l, t_left + 1), t_inner_right = std::min(r, t_right);
    for (int32_t y = t; y < b; y++)
    {
        uint32_t *P = reinterpret_cast<uint32_t *>(t_pixels + size_t(y) * size_t(t_stride));
        bool t_edge_row = y == t_top || y == t_bottom;
        uint32_t t_side = t_edge_row ? 64 : 128;
        if (t_left >= l)
            Blend(P[t_left], t_side);
        if (t_right < r && t_right != t_left)
            Blend(P[t_right], t_side);
        if (t_edge_row)
            BlendRun(P + t_inner_left, t_inner_right - t_inner_left, t_pixel, 128);
        else if (t_inner_left < t_inner_right)
            std::wmemset(reinterpret_cast<wchar_t *>(P) + t_inner_left, wchar_t(t_pixel),
                         size_t(t_inner_right - t_inner_left));
    }
    g_cairo.cairo_surface_mark_dirty_rectangle(t_surface, l, t, r - l, b - t);
    return true;
}

struct Span
{
    int32_t row, end_row, left, right;
};

// Coordinates on the renderer's grid as whole 256ths of a pixel: a grid value v is exactly X / 256, so
// floors, centres and the pixel a value rounds to are worked out on X with shifts and masks, giving what
// the same tests on v give.
inline int32_t GridFraction(int64_t X)
{
    return int32_t(X & 255);
}

// Within 1/64 of a pixel centre: |v - floor(v) - 1/2| < 1/64, which is |f - 128| < 4 for the fraction f.
inline bool GridNearCentre(int64_t X)
{
    return uint32_t(GridFraction(X) - 125) <= 6;
}

// The first pixel whose centre is at or past v: ceil(v - 1/2), which is floor((X + 127) / 256).
inline int32_t GridPixel(int64_t X)
{
    return int32_t((X + 127) >> 8);
}

bool FillDirect(ZVGContextRef p_context)
{
    const ZVGContextState *s = p_context->state;
    ZVGLayer *t_layer = p_context->layer;
    ZVGPathRef t_path = p_context->path;
    uint32_t t_color;
    if (!t_layer->clip_box.known || s->fill_style == kZVGFillStyleStippled ||
        ZVGBlendModeToCairoOperator(s->blend_mode) != CAIRO_OPERATOR_OVER ||
        !ZVGPaintGetSolidColor(s->fill_paint, t_color) || uint32_t(float(t_color >> 24) * s->fill_opacity) != 255 ||
        g_cairo.cairo_image_surface_get_format(t_layer->surface) != CAIRO_FORMAT_ARGB32 ||
        t_path->points.size() > 64)
        return false;
    cairo_matrix_t M = ZVGLayerGetMatrix(t_layer);
    if (M.xx != 1 || M.yx != 0 || M.xy != 0 || M.yy != 1 || M.x0 != ZVGFloor(M.x0) || M.y0 != ZVGFloor(M.y0) ||
        std::fabs(M.x0) > 1e7 || std::fabs(M.y0) > 1e7)
        return false;
    // The edges in device pixels, on the renderer's grid of 1/256 pixel, in 256ths; every subpath closed.
    struct Edge
    {
        int64_t x0, y0, x1, y1;
    };
    Edge t_edges[64];
    uint32_t t_edge_count = 0;
    bool t_started = false;
    int64_t t_first_x = 0, t_first_y = 0, t_last_x = 0, t_last_y = 0;
    // Whether every subpath gave four edges (or none), as a path of rectangles does.
    bool t_fours = true;
    uint32_t t_subpath_start = 0;
    auto Close = [&]() {
        if (t_started && (t_last_x != t_first_x || t_last_y != t_first_y))
            t_edges[t_edge_count++] = {t_last_x, t_last_y, t_first_x, t_first_y};
        t_last_x = t_first_x, t_last_y = t_first_y;
        uint32_t t_count = t_edge_count - t_subpath_start;
        t_fours = t_fours && (t_count == 0 || t_count == 4);
        t_subpath_start = t_edge_count;
    };
    size_t t_point = 0;
    for (uint8_t t_verb : t_path->verbs)
    {
        if (t_verb == kZVGPathInstructionCloseSubpath)
        {
            Close();
            t_started = false;
            continue;
        }
        if ((t_verb != kZVGPathInstructionMoveTo && t_verb != kZVGPathInstructionLineTo) ||
            (t_verb == kZVGPathInstructionLineTo && !t_started) || t_point >= t_path->points.size())
            return false;
        const ZVGPoint &P = t_path->points[t_point++];
        // Points are finite and the translation bounded, so the grid value is too: within the bound below it
        // is a whole number of 256ths that an integer holds exactly.
        double x = ZVGNearbyInt((double(P.x) + M.x0) * 256), y = ZVGNearbyInt((double(P.y) + M.y0) * 256);
        if (std::fabs(x) > 256e6 || std::fabs(y) > 256e6)
            return false;
        int64_t X = int64_t(x), Y = int64_t(y);
        if (t_verb == kZVGPathInstructionMoveTo)
        {
            Close();
            t_started = true;
            t_first_x = t_last_x = X, t_first_y = t_last_y = Y;
        }
        else if (X != t_last_x || Y != t_last_y)
        {
            t_edges[t_edge_count++] = {t_last_x, t_last_y, X, Y};
            t_last_x = X, t_last_y = Y;
        }
    }
    Close();
    // A path of rectangles only is filled by the renderer as boxes, each edge rounded to the pixel whose
    // centre it passes or meets on its far side: the same as sampling centres in [left, right) and
    // [top, bottom), ties and all. Other paths must keep their edges clear of the centres.
    bool t_boxes = t_fours;
    for (uint32_t i = 0; i + 3 < t_edge_count && t_boxes; i += 4)
        for (uint32_t j = 0; j < 4 && t_boxes; j++)
        {
            const Edge &E = t_edges[i + j];
            bool t_horizontal = E.y0 == E.y1, t_vertical = E.x0 == E.x1;
            t_boxes = t_horizontal != t_vertical && (t_horizontal == (t_edges[i].y0 == t_edges[i].y1)) == (j % 2 == 0);
        }
    const ZVGLayer::ClipBox &C = t_layer->clip_box;
    static std::vector<Span> s_spans;
    s_spans.clear();
    // One rectangle, the commonest shape: its span over its rows at once.
    if (t_boxes && t_edge_count == 4)
    {
        int64_t x0 = std::min(t_edges[0].x0, t_edges[0].x1), x1 = std::max(t_edges[0].x0, t_edges[0].x1);
        int64_t y0 = std::min(t_edges[1].y0, t_edges[1].y1), y1 = std::max(t_edges[1].y0, t_edges[1].y1);
        if (t_edges[0].x0 == t_edges[0].x1)
        {
            x0 = std::min(t_edges[1].x0, t_edges[1].x1), x1 = std::max(t_edges[1].x0, t_edges[1].x1);
            y0 = std::min(t_edges[0].y0, t_edges[0].y1), y1 = std::max(t_edges[0].y0, t_edges[0].y1);
        }
        bool t_whole = (GridFraction(x0) | GridFraction(x1) | GridFraction(y0) | GridFraction(y1)) == 0;
        if (s->antialias && !t_whole)
        {
            auto Half = [](int64_t v) { return GridFraction(v) == 128; };
            if (!Half(x0) || !Half(x1) || !Half(y0) || !Half(y1))
                return false;
            return FillHalfPixelBox(t_layer, t_color, double(x0) / 256, double(y0) / 256, double(x1) / 256,
                                    double(y1) / 256);
        }
        int32_t l = std::max(C.left, GridPixel(x0)), r = std::min(C.right, GridPixel(x1));
        int32_t t = std::max(C.top, GridPixel(y0)), b = std::min(C.bottom, GridPixel(y1));
        if (l < r && t < b)
            s_spans.push_back({t, b, l, r});
    }
    else
    {
        int64_t t_ys[128];
        uint32_t t_y_count = 0;
        for (uint32_t i = 0; i < t_edge_count; i++)
        {
            const Edge &E = t_edges[i];
            bool t_axis = E.x0 == E.x1 || E.y0 == E.y1;
            if (s->antialias &&
                (!t_axis || (GridFraction(E.x0) | GridFraction(E.y0) | GridFraction(E.x1) | GridFraction(E.y1)) != 0))
                return false;
            if (!t_boxes && (GridNearCentre(E.y0) || GridNearCentre(E.y1) || (E.x0 == E.x1 && GridNearCentre(E.x0))))
                return false;
            t_ys[t_y_count++] = E.y0;
            t_ys[t_y_count++] = E.y1;
        }
        std::sort(t_ys, t_ys + t_y_count);
        t_y_count = uint32_t(std::unique(t_ys, t_ys + t_y_count) - t_ys);
        bool t_even_odd = s->fill_rule != kZVGFillRuleNonZero;
        // A crossing's x, and the first pixel whose centre is at or past it.
        struct Crossing
        {
            double x;
            int32_t pixel;
            int32_t winding;
        };
        Crossing t_crossings[64];
        auto NearCentre = [](double v) { return std::fabs(v - ZVGFloor(v) - 0.5) < 1.0 / 64; };
        // The edges a row can cross, upright ones and slanted ones apart (the order crossings are found in
        // changes nothing, as they are sorted), each with the heights it spans in 512ths: a sampled height
        // yc crosses it when lower <= yc < upper. An upright edge's crossing is the same at every height.
        struct Crossable
        {
            int64_t lower, extent;
            Crossing crossing;
        };
        Crossable t_upright_edges[64];
        uint32_t t_upright_count = 0, t_slanted_count = 0;
        const Edge *t_slanted[64];
        for (uint32_t i = 0; i < t_edge_count; i++)
        {
            const Edge &E = t_edges[i];
            if (E.y0 == E.y1)
                continue;
            if (E.x0 != E.x1)
            {
                t_slanted[t_slanted_count++] = &E;
                continue;
            }
            int64_t t_lower = 2 * std::min(E.y0, E.y1);
            Crossing t_crossing = {double(E.x0) / 256, GridPixel(E.x0), E.y1 > E.y0 ? 1 : -1};
            t_upright_edges[t_upright_count++] = {t_lower, 2 * std::max(E.y0, E.y1) - t_lower, t_crossing};
        }
        // Between one corner's height and the next the same edges cross every row: where all of them stand
        // upright the rows share their spans.
        for (uint32_t k = 0; k + 1 < t_y_count; k++)
        {
            int64_t t_band_top = t_ys[k], t_band_bottom = t_ys[k + 1];
            int32_t t_first_row = std::max(C.top, GridPixel(t_band_top));
            int32_t t_end_row = std::min(C.bottom, GridPixel(t_band_bottom));
            if (t_first_row >= t_end_row)
                continue;
            bool t_upright = true;
            for (uint32_t i = 0; i < t_slanted_count && t_upright; i++)
            {
                const Edge &E = *t_slanted[i];
                if (std::min(E.y0, E.y1) <= t_band_top && std::max(E.y0, E.y1) >= t_band_bottom)
                    t_upright = false;
            }
            for (int32_t t_row = t_first_row; t_row < t_end_row; t_row++)
            {
                // The height sampled, in 512ths: the band's middle, or the row's centre.
                int64_t t_yc2 = t_upright ? t_band_top + t_band_bottom : (2 * int64_t(t_row) + 1) * 256;
                uint32_t n = 0;
                for (uint32_t i = 0; i < t_upright_count; i++)
                {
                    const Crossable &K = t_upright_edges[i];
                    t_crossings[n] = K.crossing;
                    n += uint64_t(t_yc2 - K.lower) < uint64_t(K.extent) ? 1 : 0;
                }
                for (uint32_t i = 0; i < t_slanted_count; i++)
                {
                    const Edge &E = *t_slanted[i];
                    if (t_yc2 < 2 * std::min(E.y0, E.y1) || t_yc2 >= 2 * std::max(E.y0, E.y1))
                        continue;
                    double ex0 = double(E.x0) / 256, ey0 = double(E.y0) / 256;
                    double ex1 = double(E.x1) / 256, ey1 = double(E.y1) / 256;
                    double yc = double(t_yc2) / 512;
                    double x = ex0 + (yc - ey0) * (ex1 - ex0) / (ey1 - ey0);
                    if (NearCentre(x))
                        return false;
                    t_crossings[n++] = {x, int32_t(ZVGCeil(x - 0.5)), E.y1 > E.y0 ? 1 : -1};
                }
                // A few crossings: sorted in place. Crossings at the same x bound only empty spans, so their
                // order among themselves changes nothing.
                for (uint32_t i = 1; i < n; i++)
                    for (uint32_t j = i; j > 0 && t_crossings[j].x < t_crossings[j - 1].x; j--)
                        std::swap(t_crossings[j], t_crossings[j - 1]);
                int32_t w = 0;
                for (uint32_t i = 0; i + 1 < n; i++)
                {
                    w += t_crossings[i].winding;
                    if (t_even_odd ? (w & 1) == 0 : w == 0)
                        continue;
                    // The pixels whose centres lie in [x_i, x_i+1).
                    int32_t t_left = std::max(C.left, t_crossings[i].pixel);
                    int32_t t_right = std::min(C.right, t_crossings[i + 1].pixel);
                    if (t_left < t_right)
                        s_spans.push_back({t_row, t_upright ? t_end_row : t_row + 1, t_left, t_right});
                }
                if (t_upright)
                    break;
            }
        }
    }
    if (s_spans.empty())
        return true;
    cairo_surface_t *t_surface = t_layer->surface;
    g_cairo.cairo_surface_flush(t_surface);
    uint8_t *t_pixels = g_cairo.cairo_image_surface_get_data(t_surface);
    int t_stride = g_cairo.cairo_image_surface_get_stride(t_surface);
    if (t_pixels == nullptr)
        return false;
    uint32_t t_pixel = 0xFF000000u | (t_color & 0x00FFFFFFu);
    // One span over the whole bitmap leaves every pixel opaque.
    const Span &F = s_spans.front();
    if (s_spans.size() == 1 && F.row == 0 && F.left == 0 && F.right == g_cairo.cairo_image_surface_get_width(t_surface) &&
        F.end_row == g_cairo.cairo_image_surface_get_height(t_surface))
        t_layer->opaque = true;
    int32_t l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
    for (const Span &S : s_spans)
    {
        FillRows(t_pixels, t_stride, S.row, S.end_row, S.left, S.right, t_pixel);
        l = std::min(l, S.left), r = std::max(r, S.right), t = std::min(t, S.row), b = std::max(b, S.end_row);
    }
    g_cairo.cairo_surface_mark_dirty_rectangle(t_surface, l, t, r - l, b - t);
    return true;
}

// An 8-bit mask (a label's kept ink) landed in an opaque solid fill on whole device pixels goes straight into
// the pixels, source-over through its coverage, without the renderer's clip and pattern set-up per draw.
// With p_half 0x7F the blend is the renderer's own for a shape filled in the colour (a coverage standing for a
// fill lands as the fill would).
// The coverage is t_width by t_height bytes, rows t_mask_stride apart.
bool MaskDirect(ZVGContextRef p_context, const uint8_t *t_coverage, int32_t t_width, int32_t t_height,
                int t_mask_stride, const ZVGAffineTransform &M, uint32_t p_half = 0x80)
{
    const ZVGContextState *s = p_context->state;
    ZVGLayer *t_layer = p_context->layer;
    uint32_t t_color;
    if (!t_layer->clip_box.known || ZVGBlendModeToCairoOperator(s->blend_mode) != CAIRO_OPERATOR_OVER ||
        !ZVGPaintGetSolidColor(s->fill_paint, t_color) || uint32_t(float(t_color >> 24) * s->fill_opacity) != 255 ||
        g_cairo.cairo_image_surface_get_format(t_layer->surface) != CAIRO_FORMAT_ARGB32 || M.a != 1 || M.b != 0 ||
        M.c != 0 || M.d != 1 || M.tx != ZVGFloor(M.tx) || M.ty != ZVGFloor(M.ty) || std::fabs(M.tx) > 1e7 ||
        std::fabs(M.ty) > 1e7)
        return false;
    const ZVGLayer::ClipBox &C = t_layer->clip_box;
    int32_t t_x = int32_t(M.tx), t_y = int32_t(M.ty);
    int32_t l = std::max(C.left, t_x), t = std::max(C.top, t_y);
    int32_t r = std::min(C.right, t_x + t_width), b = std::min(C.bottom, t_y + t_height);
    if (l >= r || t >= b)
        return true;
    cairo_surface_t *t_surface = t_layer->surface;
    g_cairo.cairo_surface_flush(t_surface);
    uint8_t *t_pixels = g_cairo.cairo_image_surface_get_data(t_surface);
    if (t_pixels == nullptr || t_coverage == nullptr)
        return false;
    int t_stride = g_cairo.cairo_image_surface_get_stride(t_surface);
    uint32_t t_source = 0xFF000000u | (t_color & 0x00FFFFFFu);
#if defined(ZVG_MASK_EIGHT_WIDE)
    const bool t_eight_wide = HasEightWide();
#endif
    for (int32_t y = t; y < b; y++)
    {
        uint32_t *t_row = reinterpret_cast<uint32_t *>(t_pixels + size_t(y) * size_t(t_stride));
        const uint8_t *t_cover = t_coverage + size_t(y - t_y) * size_t(t_mask_stride) - t_x;
        // Four pixels at a time. Full coverage gives the source exactly and none leaves the destination, as
        // the renderer's blend does, so four wholly bare or wholly inked pixels (most of a label's box) are
        // passed or written whole; the last pixels of a row are blended four wide in a copy.
        int32_t x = l;
#if defined(ZVG_MASK_EIGHT_WIDE)
        if (t_eight_wide)
            x = MaskRowEightWide(t_row, t_cover, x, r, t_source, int16_t(p_half));
#endif
#if defined(__SSE2__)
        const __m128i t_zero = _mm_setzero_si128();
        const __m128i t_source16 = _mm_unpacklo_epi8(_mm_set1_epi32(int32_t(t_source)), t_zero);
        auto Four = [&](uint32_t *p_four, const uint8_t *p_cover) {
            uint32_t t_four;
            std::memcpy(&t_four, p_cover, 4);
            if (t_four == 0)
                return;
            __m128i *t_pixels4 = reinterpret_cast<__m128i *>(p_four);
            if (t_four == 0xFFFFFFFFu)
            {
                _mm_storeu_si128(t_pixels4, _mm_set1_epi32(int32_t(t_source)));
                return;
            }
            __m128i m = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(t_four)), t_zero);
            m = _mm_unpacklo_epi16(m, m);
            _mm_storeu_si128(t_pixels4, BlendFour(_mm_loadu_si128(t_pixels4), t_source16, _mm_unpacklo_epi32(m, m),
                                                  _mm_unpackhi_epi32(m, m), int16_t(p_half)));
        };
        for (; x + 4 <= r; x += 4)
            Four(t_row + x, t_cover + x);
        if (x < r)
        {
            uint32_t t_last[4] = {};
            uint8_t t_last_cover[4] = {};
            std::copy(t_row + x, t_row + r, t_last);
            std::copy(t_cover + x, t_cover + r, t_last_cover);
            Four(t_last, t_last_cover);
            std::copy(t_last, t_last + (r - x), t_row + x);
            x = r;
        }
#endif
        for (; x < r; x++)
        {
            uint32_t m = t_cover[x];
            t_row[x] = ScaleChannels(t_source, m, p_half) + ScaleChannels(t_row[x], 255 - m, p_half);
        }
    }
    g_cairo.cairo_surface_mark_dirty_rectangle(t_surface, l, t, r - l, b - t);
    return true;
}

// The same from an alpha surface.
bool MaskDirect(ZVGContextRef p_context, cairo_surface_t *p_mask, const ZVGAffineTransform &M, uint32_t p_half = 0x80)
{
    g_cairo.cairo_surface_flush(p_mask);
    return MaskDirect(p_context, g_cairo.cairo_image_surface_get_data(p_mask),
                      g_cairo.cairo_image_surface_get_width(p_mask), g_cairo.cairo_image_surface_get_height(p_mask),
                      g_cairo.cairo_image_surface_get_stride(p_mask), M, p_half);
}

bool DoFill(ZVGContextRef p_context)
{
    if (p_context->state->fill_paint == nullptr)
        return true;
    if (FillDirect(p_context))
        return true;
    return Paint(p_context, p_context->state->fill_paint, p_context->state->fill_opacity, p_context->state->fill_style,
                 FillShape);
}

// A solid opaque line one pixel wide round a rectangle whose sides run through pixel centres (an undashed,
// mitred, closed rectangle on whole-pixel translation) covers whole pixels only: the ring one pixel wide round
// those centres, written straight into the pixels.
bool StrokeDirect(ZVGContextRef p_context)
{
    const ZVGContextState *s = p_context->state;
    ZVGLayer *t_layer = p_context->layer;
    ZVGPathRef t_path = p_context->path;
    uint32_t t_color;
    // A hairline is one device pixel wide; so is a line of width 1 under a matrix that only moves.
    if (!t_layer->clip_box.known || (s->stroke_width != 0 && s->stroke_width != 1) ||
        s->stroke_style == kZVGFillStyleStippled || s->join_style != kZVGJoinStyleMiter || !(s->miter_limit >= 1.5f) ||
        ZVGBlendModeToCairoOperator(s->blend_mode) != CAIRO_OPERATOR_OVER ||
        !ZVGPaintGetSolidColor(s->stroke_paint, t_color) ||
        uint32_t(float(t_color >> 24) * s->stroke_opacity) != 255 ||
        g_cairo.cairo_image_surface_get_format(t_layer->surface) != CAIRO_FORMAT_ARGB32)
        return false;
    if (s->dashes != nullptr)
    {
        double *t_intervals = nullptr;
        uint32_t t_count = 0;
        if (!ZVGDashesGetIntervals(s->dashes, t_intervals, t_count) || t_count != 0)
        {
            ZVMemoryDeleteArray(t_intervals);
            return false;
        }
    }
    static const uint8_t kRectangle[5] = {kZVGPathInstructionMoveTo, kZVGPathInstructionLineTo,
                                          kZVGPathInstructionLineTo, kZVGPathInstructionLineTo,
                                          kZVGPathInstructionCloseSubpath};
    if (t_path->verbs.size() != 5 || t_path->points.size() != 4 ||
        !std::equal(t_path->verbs.begin(), t_path->verbs.end(), kRectangle))
        return false;
    cairo_matrix_t M = ZVGLayerGetMatrix(t_layer);
    if (M.xx != 1 || M.yx != 0 || M.xy != 0 || M.yy != 1 || M.x0 != ZVGFloor(M.x0) || M.y0 != ZVGFloor(M.y0) ||
        std::fabs(M.x0) > 1e7 || std::fabs(M.y0) > 1e7)
        return false;
    double x[4], y[4];
    for (int i = 0; i < 4; i++)
    {
        x[i] = double(t_path->points[i].x) + M.x0;
        y[i] = double(t_path->points[i].y) + M.y0;
        if (x[i] - ZVGFloor(x[i]) != 0.5 || y[i] - ZVGFloor(y[i]) != 0.5 || std::fabs(x[i]) > 1e6 ||
            std::fabs(y[i]) > 1e6)
            return false;
    }
    // The corners in turn, each side along an axis.
    bool t_across_first = y[0] == y[1];
    for (int i = 0; i < 4; i++)
    {
        int j = (i + 1) % 4;
        if ((i % 2 == 0) == t_across_first ? y[i] != y[j] || x[i] == x[j] : x[i] != x[j] || y[i] == y[j])
            return false;
    }
    // The pixels whose centres the sides pass through: columns left..right and rows top..bottom.
    int32_t t_left = int32_t(ZVGFloor(std::min({x[0], x[1], x[2], x[3]})));
    int32_t t_right = int32_t(ZVGFloor(std::max({x[0], x[1], x[2], x[3]})));
    int32_t t_top = int32_t(ZVGFloor(std::min({y[0], y[1], y[2], y[3]})));
    int32_t t_bottom = int32_t(ZVGFloor(std::max({y[0], y[1], y[2], y[3]})));
    const ZVGLayer::ClipBox &C = t_layer->clip_box;
    int32_t l = std::max(C.left, t_left), r = std::min(C.right, t_right + 1);
    int32_t t = std::max(C.top, t_top), b = std::min(C.bottom, t_bottom + 1);
    if (l >= r || t >= b)
        return true;
    cairo_surface_t *t_surface = t_layer->surface;
    g_cairo.cairo_surface_flush(t_surface);
    uint8_t *t_pixels = g_cairo.cairo_image_surface_get_data(t_surface);
    if (t_pixels == nullptr)
        return false;
    int t_stride = g_cairo.cairo_image_surface_get_stride(t_surface);
    uint32_t t_pixel = 0xFF000000u | (t_color & 0x00FFFFFFu);
    for (int32_t t_row = t; t_row < b; t_row++)
    {
        uint32_t *P = reinterpret_cast<uint32_t *>(t_pixels + size_t(t_row) * size_t(t_stride));
        if (t_row == t_top || t_row == t_bottom)
            std::wmemset(reinterpret_cast<wchar_t *>(P) + l, wchar_t(t_pixel), size_t(r - l));
        else
        {
            if (t_left >= l)
                P[t_left] = t_pixel;
            if (t_right < r)
                P[t_right] = t_pixel;
        }
    }
    g_cairo.cairo_surface_mark_dirty_rectangle(t_surface, l, t, r - l, b - t);
    return true;
}

bool DoStroke(ZVGContextRef p_context)
{
    ZVGContextState *s = p_context->state;
    if (s->stroke_paint == nullptr)
        return true;
    // Dashes that cannot be made fail the stroke.
    if (s->dashes != nullptr)
    {
        double *t_intervals;
        uint32_t t_count;
        if (!ZVGDashesGetIntervals(s->dashes, t_intervals, t_count))
            return false;
        ZVMemoryDeleteArray(t_intervals);
    }
    if (StrokeDirect(p_context))
        return true;
    return Paint(p_context, s->stroke_paint, s->stroke_opacity, s->stroke_style, StrokeShape);
}

void ConsumePath(ZVGContextRef p_context)
{
    ZVGContextDropPath(p_context);
}

// Image drawing: the surface, an optional source rectangle, the destination, the quality.
bool DrawSurface(ZVGContextRef p_context, cairo_surface_t *p_surface, const ZVGRectangle *p_source,
                 const ZVGRectangle &p_destination, ZVGImageFilter p_quality)
{
    ZVGLayer *t_layer = p_context->layer;
    cairo_t *t_cr = t_layer->cr;
    int t_width = g_cairo.cairo_image_surface_get_width(p_surface),
        t_height = g_cairo.cairo_image_surface_get_height(p_surface);
    ZVGRectangle S = p_source != nullptr ? *p_source : ZVGRectangle{0, 0, float(t_width), float(t_height)};
    if (t_width == 0 || t_height == 0 || S.width == 0 || S.height == 0 || p_destination.width == 0 ||
        p_destination.height == 0)
        return true;
    ZVGAffineTransform t_total = ZVGAffineTransformFromCairoMatrix(ZVGLayerGetMatrix(t_layer));
    ZVGAffineTransform t_map = ZVGAffineTransformFromRectangles(S, p_destination);
    ZVGAffineTransform M = ZVGAffineTransformConcat(t_total, t_map);
    bool t_antialias = false;
    cairo_filter_t t_filter = CAIRO_FILTER_NEAREST;
    bool t_by_quality = true;
    if (M.a == 1 && M.b == 0 && M.c == 0 && M.d == 1)
        t_by_quality = false;
    else if (M.b == 0 && M.c == 0)
    {
        ZVGRectangle t_mapped = ZVGRectangleApplyAffineTransform(S, M);
        if (std::nearbyint(t_mapped.width) == S.width && std::nearbyint(t_mapped.height) == S.height)
            t_by_quality = false;
    }
    if (t_by_quality && p_quality >= 0 && p_quality <= 3)
    {
        t_antialias = p_quality >= 2;
        t_filter = ZVGImageFilterToCairoFilter(p_quality);
    }
    bool t_alpha_only = g_cairo.cairo_image_surface_get_format(p_surface) == CAIRO_FORMAT_A8;
    if (t_alpha_only && p_context->state->fill_paint != nullptr && S.x == 0 && S.y == 0 && S.width == t_width &&
        S.height == t_height && MaskDirect(p_context, p_surface, M))
        return true;
    ZVGLayerSyncClips(t_layer);
    cairo_pattern_t *t_fill = nullptr;
    double t_alpha = double(int(p_context->state->opacity * 255)) / 255.0;
    if (t_alpha_only)
    {
        ZVGPaintRef t_paint = p_context->state->fill_paint;
        if (t_paint == nullptr)
            return true;
        if (!t_paint->Apply(TargetOf(t_layer), p_context->state->fill_opacity, t_fill, t_alpha))
            return false;
    }
    ZVGLayerNoteOperator(t_layer, ZVGBlendModeToCairoOperator(p_context->state->blend_mode));
    g_cairo.cairo_save(t_cr);
    g_cairo.cairo_set_operator(t_cr, ZVGBlendModeToCairoOperator(p_context->state->blend_mode));
    if (t_fill != nullptr)
    {
        g_cairo.cairo_set_source(t_cr, t_fill);
        g_cairo.cairo_pattern_destroy(t_fill);
    }
    cairo_matrix_t t_map_matrix = ZVGAffineTransformToCairoMatrix(t_map);
    g_cairo.cairo_transform(t_cr, &t_map_matrix);
    g_cairo.cairo_new_path(t_cr);
    g_cairo.cairo_rectangle(t_cr, S.x, S.y, S.width, S.height);
    g_cairo.cairo_set_antialias(t_cr, t_antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    g_cairo.cairo_clip(t_cr);
    // Sampling stays within the source rectangle: the part is cut out and its edges extended.
    cairo_surface_t *t_part = p_surface;
    bool t_cut = S.x != 0 || S.y != 0 || S.width != t_width || S.height != t_height;
    if (t_cut)
        t_part = g_cairo.cairo_surface_create_for_rectangle(p_surface, S.x, S.y, S.width, S.height);
    cairo_pattern_t *t_image = g_cairo.cairo_pattern_create_for_surface(t_part);
    cairo_matrix_t t_pattern_matrix;
    g_cairo.cairo_matrix_init_translate(&t_pattern_matrix, t_cut ? -S.x : 0, t_cut ? -S.y : 0);
    g_cairo.cairo_pattern_set_matrix(t_image, &t_pattern_matrix);
    g_cairo.cairo_pattern_set_filter(t_image, t_filter);
    g_cairo.cairo_pattern_set_extend(t_image, CAIRO_EXTEND_PAD);
    if (t_alpha_only)
        g_cairo.cairo_mask(t_cr, t_image);
    else
    {
        g_cairo.cairo_set_source(t_cr, t_image);
        g_cairo.cairo_paint_with_alpha(t_cr, t_alpha);
    }
    g_cairo.cairo_pattern_destroy(t_image);
    if (t_cut)
        g_cairo.cairo_surface_destroy(t_part);
    g_cairo.cairo_restore(t_cr);
    return true;
}
} // namespace

void ZVGContextFill(ZVGContextRef p_context)
{
    if (!IsLive(p_context) || p_context->path == nullptr)
        return;
    p_context->valid = DoFill(p_context);
    if (p_context->valid)
        ConsumePath(p_context);
}

void ZVGContextStroke(ZVGContextRef p_context)
{
    if (!IsLive(p_context) || p_context->path == nullptr)
        return;
    p_context->valid = DoStroke(p_context);
    if (p_context->valid)
        ConsumePath(p_context);
}

void ZVGContextFillAndStroke(ZVGContextRef p_context)
{
    if (!IsLive(p_context) || p_context->path == nullptr)
        return;
    p_context->valid = DoFill(p_context) && DoStroke(p_context);
    if (p_context->valid)
        ConsumePath(p_context);
}

// The image forms draw on a context that failed before, but keep that failure: a context's valid flag only
// ever goes from true to false.
void ZVGContextDrawPixels(ZVGContextRef p_context, const ZVGRaster &p_raster, const ZVGRectangle &p_destination,
                          ZVGImageFilter p_quality)
{
    if (!IsLive(p_context))
        return;
    cairo_surface_t *t_surface;
    if (!ZVGRasterToCairoSurface(p_raster, kZVGRasterModeNoCopy, t_surface))
    {
        p_context->valid = false;
        return;
    }
    p_context->valid = DrawSurface(p_context, t_surface, nullptr, p_destination, p_quality);
    g_cairo.cairo_surface_destroy(t_surface);
}

void ZVGContextDrawImage(ZVGContextRef p_context, ZVGImageRef p_image, const ZVGRectangle &p_destination,
                         ZVGImageFilter p_quality)
{
    if (p_context == nullptr || !ZVGImageIsValid(p_image))
        return;
    bool t_drawn = DrawSurface(p_context, p_image->surface, nullptr, p_destination, p_quality);
    p_context->valid = p_context->valid && t_drawn;
}

void ZVGContextDrawRectOfImage(ZVGContextRef p_context, ZVGImageRef p_image, const ZVGRectangle &p_source,
                               const ZVGRectangle &p_destination, ZVGImageFilter p_quality)
{
    if (p_context == nullptr || !ZVGImageIsValid(p_image))
        return;
    bool t_drawn = DrawSurface(p_context, p_image->surface, &p_source, p_destination, p_quality);
    p_context->valid = p_context->valid && t_drawn;
}

void ZVGContextDrawImageWithCenter(ZVGContextRef p_context, ZVGImageRef p_image, const ZVGRectangle &p_center,
                                   const ZVGRectangle &p_destination, ZVGImageFilter p_quality)
{
    if (p_context == nullptr || !ZVGImageIsValid(p_image))
        return;
    float W = float(ZVGImageGetWidth(p_image)), H = float(ZVGImageGetHeight(p_image));
    float cl = std::ceil(p_center.x), ct = std::ceil(p_center.y);
    float cr = std::floor(p_center.x + p_center.width), cb = std::floor(p_center.y + p_center.height);
    bool t_drawn = true;
    if (!(cl >= 0 && ct >= 0 && cr <= W && cb <= H && cl < cr && ct < cb))
        t_drawn = DrawSurface(p_context, p_image->surface, nullptr, p_destination, p_quality);
    else
    {
        // Corners keep their size unless the destination is too small for two of them: then they shrink
        // in proportion.
        float t_left = cl, t_right = W - cr, t_top = ct, t_bottom = H - cb;
        float t_sx = t_left + t_right > p_destination.width ? p_destination.width / (t_left + t_right) : 1;
        float t_sy = t_top + t_bottom > p_destination.height ? p_destination.height / (t_top + t_bottom) : 1;
        float t_src_x[4] = {0, cl, cr, W}, t_src_y[4] = {0, ct, cb, H};
        float t_dst_x[4] = {p_destination.x, p_destination.x + t_left * t_sx,
                            p_destination.x + p_destination.width - t_right * t_sx,
                            p_destination.x + p_destination.width};
        float t_dst_y[4] = {p_destination.y, p_destination.y + t_top * t_sy,
                            p_destination.y + p_destination.height - t_bottom * t_sy,
                            p_destination.y + p_destination.height};
        for (int j = 0; j < 3 && t_drawn; j++)
            for (int i = 0; i < 3 && t_drawn; i++)
            {
                ZVGRectangle t_source = {t_src_x[i], t_src_y[j], t_src_x[i + 1] - t_src_x[i],
                                         t_src_y[j + 1] - t_src_y[j]};
                ZVGRectangle t_target = {t_dst_x[i], t_dst_y[j], t_dst_x[i + 1] - t_dst_x[i],
                                         t_dst_y[j + 1] - t_dst_y[j]};
                if (t_target.width > 0 && t_target.height > 0)
                    t_drawn = DrawSurface(p_context, p_image->surface, &t_source, t_target, p_quality);
            }
    }
    p_context->valid = p_context->valid && t_drawn;
}

bool ZVGContextCanFillCoverage(ZVGContextRef p_context)
{
    if (!IsLive(p_context) || p_context->state->fill_style == kZVGFillStyleStippled)
        return false;
    const ZVGContextState *s = p_context->state;
    ZVGLayer *t_layer = p_context->layer;
    uint32_t t_color;
    cairo_matrix_t M = ZVGLayerGetMatrix(t_layer);
    return t_layer->clip_box.known && ZVGBlendModeToCairoOperator(s->blend_mode) == CAIRO_OPERATOR_OVER &&
           ZVGPaintGetSolidColor(s->fill_paint, t_color) && uint32_t(float(t_color >> 24) * s->fill_opacity) == 255 &&
           g_cairo.cairo_image_surface_get_format(t_layer->surface) == CAIRO_FORMAT_ARGB32 && M.xx == 1 &&
           M.yx == 0 && M.xy == 0 && M.yy == 1 && M.x0 == ZVGFloor(M.x0) && M.y0 == ZVGFloor(M.y0) &&
           std::fabs(M.x0) < 1e7 && std::fabs(M.y0) < 1e7;
}

namespace
{

bool FillCoverage(ZVGContextRef p_context, const uint8_t *p_coverage, int32_t p_width, int32_t p_height,
                  int p_stride, float p_x, float p_y)
{
    if (p_x != ZVGFloor(p_x) || p_y != ZVGFloor(p_y))
        return false;
    cairo_matrix_t t_matrix = ZVGLayerGetMatrix(p_context->layer);
    ZVGAffineTransform M = {1, 0, 0, 1, float(t_matrix.x0 + p_x), float(t_matrix.y0 + p_y)};
    if (M.tx != t_matrix.x0 + p_x || M.ty != t_matrix.y0 + p_y)
        return false;
    // The renderer cuts a shape that crosses the clip to the clip's box. Cut at the box's top or bottom an
    // edge keeps its line and only starts or ends on a pixel row's boundary, which covers the rows inside as
    // before. Cut at a side, an edge is split where it crosses, so that a new edge starts inside a row: that
    // row is then covered at sub-rows, which changes its pixels anywhere along it. So coverage stands for the
    // fill unless a side of the clip crosses it, whatever rows the clip cuts off (wholly outside, neither
    // draws anything).
    const ZVGLayer::ClipBox &C = p_context->layer->clip_box;
    float t_right = M.tx + float(p_width);
    if ((M.tx < float(C.left) && t_right > float(C.left)) || (M.tx < float(C.right) && t_right > float(C.right)))
        return false;
    return MaskDirect(p_context, p_coverage, p_width, p_height, p_stride, M, 0x7F);
}

} // namespace

bool ZVGContextLandsMasksWide()
{
#if defined(ZVG_MASK_EIGHT_WIDE)
    return HasEightWide();
#else
    return false;
#endif
}

void ZVGContextAllowWideMaskLanding(bool p_allow)
{
#if defined(ZVG_MASK_EIGHT_WIDE)
    s_eight_wide_allowed = p_allow;
#else
    (void)p_allow;
#endif
}

bool ZVGContextFillCoverage(ZVGContextRef p_context, ZVGImageRef p_coverage, float p_x, float p_y)
{
    if (!ZVGContextCanFillCoverage(p_context) || !ZVGImageIsValid(p_coverage) ||
        g_cairo.cairo_image_surface_get_format(p_coverage->surface) != CAIRO_FORMAT_A8)
        return false;
    cairo_surface_t *t_surface = p_coverage->surface;
    g_cairo.cairo_surface_flush(t_surface);
    return FillCoverage(p_context, g_cairo.cairo_image_surface_get_data(t_surface),
                        g_cairo.cairo_image_surface_get_width(t_surface),
                        g_cairo.cairo_image_surface_get_height(t_surface),
                        g_cairo.cairo_image_surface_get_stride(t_surface), p_x, p_y);
}

bool ZVGContextFillCoverageRaster(ZVGContextRef p_context, const ZVGRaster &p_coverage, float p_x, float p_y)
{
    if (!ZVGContextCanFillCoverage(p_context) || p_coverage.format != kZVGRasterFormatAlpha ||
        p_coverage.pixels == nullptr || p_coverage.width > INT32_MAX || p_coverage.height > INT32_MAX ||
        p_coverage.stride < p_coverage.width || p_coverage.stride > INT32_MAX)
        return false;
    return FillCoverage(p_context, static_cast<const uint8_t *>(p_coverage.pixels), int32_t(p_coverage.width),
                        int32_t(p_coverage.height), int(p_coverage.stride), p_x, p_y);
}
