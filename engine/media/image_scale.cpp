// Resampling (nearest in 16.16 fixed point, bilinear in 1/256 pixel, a natural cubic spline in doubles),
// flips, rotation and cropping of ZVImageBitmap.
#include "engine/media/image_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

// Makes new bitmaps from old ones by resizing, rotating or cropping, and mirrors them in place.
// ZVImageBitmapScale allocates the target and lets the quality choose one of three resamplers to
// fill it. ZVImageBitmapRotate splits the angle into an exact quarter turn and a small residual,
// and resamples only for the residual. Functions with an r_bitmap argument write it only on
// success, and the new bitmap is then the caller's to destroy. No state is kept between calls.
uint32_t ZVImageResizeQualityToFilter(uint32_t p_quality)
{
    switch (p_quality)
    {
    case kZVImageResizeGood:
        return 2;
    case kZVImageResizeBest:
        return 3;
    default:
        return 0;
    }
}

namespace
{
void ScaleNearest(const ZVImageBitmap *p_source, ZVImageBitmap *p_target)
{
    // The step is rounded down, so the last position stays inside the source. For 3 pixels to 2 it
    // is 98304, one and a half pixels, and the columns read are 0 and 1. The target sides must not
    // be zero here, which ZVImageBitmapScale ensures.
    const uint32_t t_step_x = uint32_t(uint64_t(p_source->width) * 65536 / p_target->width);
    const uint32_t t_step_y = uint32_t(uint64_t(p_source->height) * 65536 / p_target->height);
    uint64_t t_y_pos = 0;
    for (uint32_t y = 0; y < p_target->height; y++, t_y_pos += t_step_y)
    {
        const uint32_t *t_in = p_source->Row(uint32_t(t_y_pos >> 16));
        uint32_t *t_out = p_target->Row(y);
        uint64_t t_x_pos = 0;
        for (uint32_t x = 0; x < p_target->width; x++, t_x_pos += t_step_x)
            t_out[x] = t_in[t_x_pos >> 16];
    }
}

// Σ of weights out of 255 times 8-bit values, divided by 255 with rounding.
inline uint32_t Div255(uint32_t p_value)
{
    // Gives the rounded quotient without a division, for sums up to 255 × 255: 65025 becomes
    // 65153, plus 254 is 65407, and the shift leaves 255.
    return (p_value + 128 + ((p_value + 128) >> 8)) >> 8;
}

void ScaleBilinear(const ZVImageBitmap *p_source, ZVImageBitmap *p_target)
{
    const uint32_t t_sw = p_source->width, t_sh = p_source->height;
    // Positions in 1/256 pixel: the whole step plus a carried remainder, so no error accumulates.
    const uint64_t t_x_step = uint64_t(t_sw) * 256 / p_target->width, t_x_rem = uint64_t(t_sw) * 256 % p_target->width;
    // For 5 rows to 3 the step is 426 with remainder 2. The positions are 0, 426 and 853, the last
    // one raised by the carry, as 2 + 2 reaches 3.
    const uint64_t t_y_step = uint64_t(t_sh) * 256 / p_target->height,
                   t_y_rem = uint64_t(t_sh) * 256 % p_target->height;
    uint64_t t_y_pos = 0, t_y_carry = 0;
    for (uint32_t y = 0; y < p_target->height; y++)
    {
        uint32_t r = uint32_t(t_y_pos >> 8), fy = uint32_t(t_y_pos & 0xFF);
        // The last row has no neighbour below and is paired with itself, which keeps the read
        // inside the source; c1 does the same for columns.
        uint32_t r1 = r + 1 < t_sh ? r + 1 : r;
        const uint32_t *t_top = p_source->Row(r), *t_bottom = p_source->Row(r1);
        uint32_t *t_out = p_target->Row(y);
        uint64_t t_x_pos = 0, t_x_carry = 0;
        for (uint32_t x = 0; x < p_target->width; x++)
        {
            uint32_t c = uint32_t(t_x_pos >> 8), fx = uint32_t(t_x_pos & 0xFF);
            uint32_t c1 = c + 1 < t_sw ? c + 1 : c;
            uint32_t p = fx * fy;
            // The product fx · fy divided by 255 with rounding. It never exceeds fx or fy, so the
            // weights taken from it below can't go negative.
            uint32_t d = (p + ((p + 128) >> 8) + 128) >> 8;
            // The four weights add up to exactly 255, so a flat area keeps its value. With fx = fy
            // = 128, d is 64 and the weights are 63, 64, 64 and 64.
            uint32_t w_tl = 255 - fx - fy + d, w_tr = fx - d, w_bl = fy - d, w_br = d;
            uint32_t a = t_top[c], b = t_top[c1], e = t_bottom[c], f = t_bottom[c1];
            // Two channels at a time: red and blue in the low halves of one word, alpha and green the other.
            uint64_t t_rb = uint64_t(a & 0xFF00FF) * w_tl + uint64_t(b & 0xFF00FF) * w_tr +
                            uint64_t(e & 0xFF00FF) * w_bl + uint64_t(f & 0xFF00FF) * w_br;
            uint64_t t_ag = uint64_t((a >> 8) & 0xFF00FF) * w_tl + uint64_t((b >> 8) & 0xFF00FF) * w_tr +
                            uint64_t((e >> 8) & 0xFF00FF) * w_bl + uint64_t((f >> 8) & 0xFF00FF) * w_br;
            // Each channel's sum is at most 255 × 255 = 65025, which fits in 16 bits, so the lower
            // channel can't carry into the upper one and both can be cut out by shift and mask.
            uint32_t t_red = Div255(uint32_t(t_rb >> 16) & 0xFFFF), t_blue = Div255(uint32_t(t_rb) & 0xFFFF);
            uint32_t t_alpha = Div255(uint32_t(t_ag >> 16) & 0xFFFF), t_green = Div255(uint32_t(t_ag) & 0xFFFF);
            t_out[x] = t_alpha << 24 | t_red << 16 | t_green << 8 | t_blue;
            t_x_pos += t_x_step;
            t_x_carry += t_x_rem;
            if (t_x_carry >= p_target->width)
            {
                t_x_carry -= p_target->width;
                t_x_pos++;
            }
        }
        t_y_pos += t_y_step;
        t_y_carry += t_y_rem;
        if (t_y_carry >= p_target->height)
        {
            t_y_carry -= p_target->height;
            t_y_pos++;
        }
    }
}

// The elimination factors of the slope system for lines of m samples: the same for every line of a pass.
void SplineFactors(uint32_t m, double *r_factors)
{
    // SplineLine handles lines of one or two samples without solving for slopes, so it reads no
    // factors for them.
    if (m < 3)
        return;
    // The first row of the system has 2 on its diagonal and the inner rows 4, which gives 0.5,
    // then 1 / 3.5, then 1 / 3.714 and so on. The last row also has 2 and is finished in
    // SplineLine.
    r_factors[0] = 0.5;
    for (uint32_t i = 1; i < m - 1; i++)
        r_factors[i] = 1.0 / (4.0 - r_factors[i - 1]);
}

// One line of m samples to n by a natural cubic spline through the samples, for the four channels at
// once: every array holds four interleaved values per sample (slopes d, scratch c, the factors f of
// SplineFactors(m), one per sample). The channels share the positions, segments and weights.
void SplineLine(const double *p_in, uint32_t m, double *r_out, uint32_t n, double *d, double *c, const double *f)
{
    constexpr uint32_t C = 4;
    // Equal lengths must be copied, since the sampling step (m − 1) / n used further down would
    // shift the samples even without a change of size.
    if (m == n)
    {
        std::memcpy(r_out, p_in, sizeof(double) * n * C);
        return;
    }
    if (m == 1)
    {
        for (uint32_t k = 0; k < n; k++)
            for (uint32_t ch = 0; ch < C; ch++)
                r_out[k * C + ch] = p_in[ch];
        return;
    }
    // A single target takes the plain mean of the samples, not the integral of the spline.
    if (n == 1)
    {
        for (uint32_t ch = 0; ch < C; ch++)
        {
            double t_sum = 0;
            for (uint32_t i = 0; i < m; i++)
                t_sum += p_in[i * C + ch];
            r_out[ch] = t_sum / m;
        }
        return;
    }
    // Two samples make a straight line, with the first and last outputs landing exactly on them: 0
    // and 1 to three values gives 0, 0.5 and 1.
    if (m == 2)
    {
        for (uint32_t k = 0; k < n; k++)
            for (uint32_t ch = 0; ch < C; ch++)
                r_out[k * C + ch] = p_in[ch] + k * (p_in[C + ch] - p_in[ch]) / (n - 1);
        return;
    }
    // The slopes: a tridiagonal system solved by elimination and substitution.
    for (uint32_t ch = 0; ch < C; ch++)
        d[ch] = 1.5 * (p_in[C + ch] - p_in[ch]);
    // Forward elimination: each row uses the already reduced slope before it, so the order must be
    // ascending. f must come from SplineFactors for at least m samples.
    for (uint32_t i = 1; i < m - 1; i++)
        for (uint32_t ch = 0; ch < C; ch++)
            d[i * C + ch] = (3.0 * (p_in[(i + 1) * C + ch] - p_in[(i - 1) * C + ch]) - d[(i - 1) * C + ch]) * f[i];
    // The last row has only one neighbour, so its diagonal is 2 instead of 4 and its factor is
    // worked out here rather than stored in f.
    const double t_last = 1.0 / (2.0 - f[m - 2]);
    for (uint32_t ch = 0; ch < C; ch++)
        d[(m - 1) * C + ch] =
            (3.0 * (p_in[(m - 1) * C + ch] - p_in[(m - 2) * C + ch]) - d[(m - 2) * C + ch]) * t_last;
    // Back substitution from the second to last sample down to 0; the test decrements i before the
    // body runs, so the unsigned index doesn't wrap inside the loop.
    for (uint32_t i = m - 1; i-- > 0;)
        for (uint32_t ch = 0; ch < C; ch++)
            d[i * C + ch] -= f[i] * d[(i + 1) * C + ch];

    // Segment j: y(j) + D(j)·t + a2·t² + a3·t³.
    auto t_a2 = [&](uint32_t j, uint32_t ch) {
        return 3.0 * (p_in[(j + 1) * C + ch] - p_in[j * C + ch]) - 2.0 * d[j * C + ch] - d[(j + 1) * C + ch];
    };
    auto t_a3 = [&](uint32_t j, uint32_t ch) {
        return 2.0 * (p_in[j * C + ch] - p_in[(j + 1) * C + ch]) + d[j * C + ch] + d[(j + 1) * C + ch];
    };
    // The distance between targets, in source samples. Three samples to four gives 0.5 and the
    // positions 0, 0.5, 1 and 1.5.
    const double s = double(m - 1) / n;
    if (m < n)
    {
        for (uint32_t k = 0; k < n; k++)
        {
            double t_pos = k * s;
            uint32_t j = uint32_t(t_pos);
            double t = t_pos - j;
            // Rounding can leave k · s a hair below a whole sample; snapping to the next one
            // returns that sample itself instead of evaluating the end of the segment before.
            if (t >= 0.99999999)
            {
                j++;
                t = 0.0;
            }
            // There is no segment after the last sample, so a position snapped onto it takes the
            // sample directly and the coefficients don't read past the line.
            for (uint32_t ch = 0; ch < C; ch++)
                r_out[k * C + ch] = j >= m - 1 ? p_in[(m - 1) * C + ch]
                                               : p_in[j * C + ch] +
                                                     t * (d[j * C + ch] + t * (t_a2(j, ch) + t * t_a3(j, ch)));
        }
        return;
    }
    // Reducing: the mean of the spline over each target's span, from the running integral F: F(j) at each
    // sample (kept in c) plus the part of segment j up to the position.
    auto t_partial = [&](uint32_t j, uint32_t ch, double t) {
        return t * (p_in[j * C + ch] + t * (d[j * C + ch] / 2 + t * (t_a2(j, ch) / 3 + t * t_a3(j, ch) / 4)));
    };
    // c[j] becomes the integral from the first sample to sample j, built up segment by segment, so
    // the integral to a position needs only one partial segment more.
    for (uint32_t ch = 0; ch < C; ch++)
        c[ch] = 0.0;
    for (uint32_t j = 0; j + 1 < m; j++)
        for (uint32_t ch = 0; ch < C; ch++)
            c[(j + 1) * C + ch] = c[j * C + ch] + t_partial(j, ch, 1.0);
    double t_from[C], t_to[C];
    auto t_integral = [&](double p_position, double (&r_value)[C]) {
        // The end position m − 1 belongs to the last segment with t = 1, hence the step back to m
        // − 2. This path has at least three samples, so m − 2 is a valid segment.
        uint32_t j = uint32_t(p_position);
        if (j >= m - 1)
            j = m - 2;
        double t = p_position - j;
        // Portions shorter than 1e-8 are not worth a segment of their own.
        for (uint32_t ch = 0; ch < C; ch++)
            r_value[ch] = t < 1e-8 ? c[j * C + ch] : c[j * C + ch] + t_partial(j, ch, t);
    };
    t_integral(0.0, t_from);
    for (uint32_t k = 0; k < n; k++)
    {
        t_integral((k + 1) * s, t_to);
        for (uint32_t ch = 0; ch < C; ch++)
        {
            // The mean is the integral over the span divided by its length. Five samples to two
            // gives s = 2 and the spans 0 to 2 and 2 to 4. The end of one span is kept as the
            // start of the next, so each boundary is evaluated once.
            r_out[k * C + ch] = (t_to[ch] - t_from[ch]) / s;
            t_from[ch] = t_to[ch];
        }
    }
}

inline uint32_t ToByte(double p_value)
{
    // A spline can overshoot its samples, for example beside a hard edge, so values outside 0 to 1
    // are expected and are clamped before the conversion to unsigned.
    if (p_value < 0.0)
        p_value = 0.0;
    if (p_value > 1.0)
        p_value = 1.0;
    return uint32_t(p_value * 255 + 0.5);
}

bool ScaleCubic(const ZVImageBitmap *p_source, ZVImageBitmap *p_target)
{
    const uint32_t t_sw = p_source->width, t_sh = p_source->height, t_tw = p_target->width, t_th = p_target->height;
    // Both passes share the line buffers, so they are sized for the longest line read or written
    // in either direction, with four channels per sample.
    const size_t t_longest = std::max(std::max(t_sw, t_sh), std::max(t_tw, t_th));
    std::vector<double> t_in, t_out, t_d, t_c, t_f;
    std::vector<uint32_t> t_middle;
    try
    {
        t_in.resize(t_longest * 4);
        t_out.resize(t_longest * 4);
        t_d.resize(t_longest * 4);
        t_c.resize(t_longest * 4);
        t_f.resize(t_longest);
        // The intermediate image already has the target's width but still the source's height. It
        // holds 8-bit channels, so values are clamped and rounded once between the passes.
        t_middle.assign(size_t(t_tw) * t_sh, 0);
    }
    catch (const std::bad_alloc &)
    {
        // Nothing has been written to the target yet; the caller destroys it.
        return false;
    }
    auto t_spread = [&](uint32_t p_pixel, double *r_values) {
        for (uint32_t ch = 0; ch < 4; ch++)
            r_values[ch] = (p_pixel >> (8 * ch) & 0xFF) / 255.0;
    };
    auto t_gather = [&](const double *p_values) {
        uint32_t t_pixel = 0;
        for (uint32_t ch = 0; ch < 4; ch++)
            t_pixel |= ToByte(p_values[ch]) << (8 * ch);
        return t_pixel;
    };
    // Along the rows into the intermediate buffer, then along its columns into the target.
    SplineFactors(t_sw, t_f.data());
    for (uint32_t y = 0; y < t_sh; y++)
    {
        const uint32_t *t_row = p_source->Row(y);
        for (uint32_t x = 0; x < t_sw; x++)
            t_spread(t_row[x], &t_in[size_t(x) * 4]);
        SplineLine(t_in.data(), t_sw, t_out.data(), t_tw, t_d.data(), t_c.data(), t_f.data());
        uint32_t *t_mid = t_middle.data() + size_t(y) * t_tw;
        for (uint32_t x = 0; x < t_tw; x++)
            t_mid[x] = t_gather(&t_out[size_t(x) * 4]);
    }
    // The second pass runs along columns of t_sh samples, so the factors must be made again to
    // cover that length.
    SplineFactors(t_sh, t_f.data());
    for (uint32_t x = 0; x < t_tw; x++)
    {
        for (uint32_t y = 0; y < t_sh; y++)
            t_spread(t_middle[size_t(y) * t_tw + x], &t_in[size_t(y) * 4]);
        SplineLine(t_in.data(), t_sh, t_out.data(), t_th, t_d.data(), t_c.data(), t_f.data());
        for (uint32_t y = 0; y < t_th; y++)
            p_target->Row(y)[x] = t_gather(&t_out[size_t(y) * 4]);
    }
    return true;
}
} // namespace

bool ZVImageBitmapScale(const ZVImageBitmap *p_source, uint32_t p_width, uint32_t p_height, uint32_t p_quality,
                        ZVImageBitmap *&r_bitmap)
{
    // Checked before the allocation, so an unknown quality has nothing to undo.
    if (p_quality > kZVImageResizeBest)
        return false;
    ZVImageBitmap *t_target = nullptr;
    if (!ZVImageBitmapCreate(p_width, p_height, t_target))
        return false;
    t_target->has_mask = p_source->has_mask;
    // The smoothing resamplers mix alpha across the edges of a mask, so a source with only fully
    // clear and fully opaque pixels can come out with partial alpha.
    t_target->has_alpha = p_quality == kZVImageResizeNormal ? p_source->has_alpha : p_source->has_mask;
    if (p_width != 0 && p_height != 0)
    {
        // The resamplers divide by the target's sides and read at least one source pixel, so empty
        // bitmaps must not reach them. An empty source gives a cleared target instead.
        if (p_source->width == 0 || p_source->height == 0)
            ZVImageBitmapClear(t_target);
        else if (p_quality == kZVImageResizeNormal)
            ScaleNearest(p_source, t_target);
        else if (p_quality == kZVImageResizeGood)
            ScaleBilinear(p_source, t_target);
        else if (!ScaleCubic(p_source, t_target))
        {
            ZVImageBitmapDestroy(t_target);
            return false;
        }
    }
    r_bitmap = t_target;
    return true;
}

void ZVImageBitmapFlip(ZVImageBitmap *p_bitmap, bool p_horizontal, bool p_vertical)
{
    const uint32_t t_width = p_bitmap->width, t_height = p_bitmap->height;
    if (p_horizontal)
        for (uint32_t y = 0; y < t_height; y++)
        {
            uint32_t *t_row = p_bitmap->Row(y);
            // Stops at the middle, since going on would swap the pixels back. With a width of 5
            // the pairs are 0 and 4, then 1 and 3, and column 2 stays.
            for (uint32_t x = 0; x < t_width / 2; x++)
                std::swap(t_row[x], t_row[t_width - 1 - x]);
        }
    if (p_vertical)
        for (uint32_t y = 0; y < t_height / 2; y++)
        {
            uint32_t *t_top = p_bitmap->Row(y), *t_bottom = p_bitmap->Row(t_height - 1 - y);
            for (uint32_t x = 0; x < t_width; x++)
                std::swap(t_top[x], t_bottom[x]);
        }
}

void ZVImageRotatedBounds(uint32_t p_width, uint32_t p_height, int32_t p_angle, uint32_t &r_width, uint32_t &r_height)
{
    // Quarter turns take no shortcut: the hair of cosine left at 90 degrees in double precision rounds a
    // side up by one, and rectangles made that way are what stacks hold.
    int32_t t_angle = ((p_angle % 360) + 360) % 360;
    // Absolute values, because the box has the same size whichever way the rectangle leans.
    double r = t_angle * M_PI / 180.0, s = std::fabs(std::sin(r)), c = std::fabs(std::cos(r));
    // Each side is the sum of both edges' projections on it: 100 × 100 at 45 degrees gives 141.42,
    // rounded up to 142.
    r_width = uint32_t(std::ceil(p_height * s + p_width * c));
    r_height = uint32_t(std::ceil(p_width * s + p_height * c));
}

namespace
{
// The quarter turn nearest the angle; the rest is returned as the residual.
bool QuarterTurn(const ZVImageBitmap *p_source, int32_t p_angle, int32_t &r_residual, ZVImageBitmap *&r_bitmap)
{
    const uint32_t w = p_source->width, h = p_source->height;
    // Expects an angle from 0 to 359, as ZVImageBitmapRotate passes it; a negative one would fall
    // through to no turn.
    int32_t t_turn = p_angle > 45 && p_angle <= 135 ? 90 : p_angle > 135 && p_angle <= 225 ? 180
                                                       : p_angle > 225 && p_angle <= 315 ? 270
                                                                                         : 0;
    // Leaves a residual from −44 to 45. An angle of 100 gives a turn of 90 and 10 left; 350 gives
    // no turn and 350, which wraps to −10.
    r_residual = p_angle - t_turn;
    if (r_residual > 180)
        r_residual -= 360;
    bool t_sideways = t_turn == 90 || t_turn == 270;
    ZVImageBitmap *t_out = nullptr;
    // A new bitmap is made even when the turn is 0, so the caller can destroy or hand on the
    // result without touching the source.
    if (!ZVImageBitmapCreate(t_sideways ? h : w, t_sideways ? w : h, t_out))
        return false;
    for (uint32_t y = 0; y < h; y++)
    {
        const uint32_t *t_in = p_source->Row(y);
        for (uint32_t x = 0; x < w; x++)
        {
            switch (t_turn)
            {
            case 90:
                // The source column picks the target row counted from the bottom, and the source
                // row becomes the column: the top-right pixel (w − 1, 0) lands at row 0, column 0.
                t_out->Row(w - 1 - x)[y] = t_in[x];
                break;
            case 180:
                t_out->Row(h - 1 - y)[w - 1 - x] = t_in[x];
                break;
            case 270:
                t_out->Row(x)[h - 1 - y] = t_in[x];
                break;
            default:
                t_out->Row(y)[x] = t_in[x];
                break;
            }
        }
    }
    t_out->has_mask = p_source->has_mask;
    t_out->has_alpha = p_source->has_alpha;
    r_bitmap = t_out;
    return true;
}

uint32_t Blend(uint32_t p_a, uint32_t p_b, uint32_t p_f)
{
    uint32_t t_out = 0;
    for (uint32_t t_shift = 0; t_shift < 32; t_shift += 8)
    {
        uint32_t a = p_a >> t_shift & 0xFF, b = p_b >> t_shift & 0xFF;
        // Mixes one 8-bit channel with p_f from 0 to 255. The ends are exact: 0 gives p_a and 255
        // gives p_b. In between, 0 and 200 at 128 give 25727 / 255 = 100.
        t_out |= ((a * (255 - p_f) + b * p_f + 127) / 255) << t_shift;
    }
    return t_out;
}
} // namespace

bool ZVImageBitmapRotate(const ZVImageBitmap *p_source, int32_t p_angle, bool p_smooth, uint32_t p_background,
                         ZVImageBitmap *&r_bitmap)
{
    int32_t t_residual;
    ZVImageBitmap *t_turned = nullptr;
    if (!QuarterTurn(p_source, ((p_angle % 360) + 360) % 360, t_residual, t_turned))
        return false;
    // Without a residual the turned pixels are the final result, with the source's flags, and the
    // background is not used.
    if (t_residual == 0)
    {
        r_bitmap = t_turned;
        return true;
    }
    uint32_t t_width, t_height;
    // The box is measured on the turned bitmap with the residual, because the quarter turn may
    // already have swapped the sides.
    ZVImageRotatedBounds(t_turned->width, t_turned->height, t_residual, t_width, t_height);
    ZVImageBitmap *t_out = nullptr;
    if (!ZVImageBitmapCreate(t_width, t_height, t_out))
    {
        ZVImageBitmapDestroy(t_turned);
        return false;
    }
    // 24.8 fixed point: each output pixel samples the source at its centre plus the rotated offset.
    const double r = t_residual * M_PI / 180.0;
    const int64_t t_cos = int64_t(std::cos(r) * 256), t_sin = int64_t(std::sin(r) * 256);
    // Half a side in 1/256 pixel is side × 256 / 2, hence the 128.
    const int64_t t_src_cx = int64_t(t_turned->width) * 128, t_src_cy = int64_t(t_turned->height) * 128;
    const int64_t t_sw = t_turned->width, t_sh = t_turned->height;
    auto t_pixel = [&](int64_t x, int64_t y) -> uint32_t {
        // Neighbours outside the bitmap read as background, so smooth edges blend into it.
        return x >= 0 && y >= 0 && x < t_sw && y < t_sh ? t_turned->Row(uint32_t(y))[x] : p_background;
    };
    for (uint32_t y = 0; y < t_height; y++)
    {
        uint32_t *t_row = t_out->Row(y);
        // The distance from the output's centre to the pixel's centre. In a height of 10, row 5
        // gives 1280 + 128 − 1280 = 128, half a pixel below the middle.
        int64_t dy = int64_t(y) * 256 + 128 - int64_t(t_height) * 128;
        for (uint32_t x = 0; x < t_width; x++)
        {
            int64_t dx = int64_t(x) * 256 + 128 - int64_t(t_width) * 128;
            // Anticlockwise on screen (y down): the source point is the output offset turned back.
            int64_t sx = t_src_cx + (t_cos * dx - t_sin * dy) / 256 - 128;
            int64_t sy = t_src_cy + (t_sin * dx + t_cos * dy) / 256 - 128;
            // The shift rounds down for negative positions too, unlike a division, so −10 belongs
            // to pixel −1 with fraction 246.
            int64_t ix = sx >> 8, iy = sy >> 8;
            // Index −1 is let through because its right or lower neighbour can still be pixel 0,
            // which has to be blended with the background along the edge.
            if (ix < -1 || iy < -1 || ix >= t_sw || iy >= t_sh)
                t_row[x] = p_background;
            else if (p_smooth)
            {
                uint32_t fx = uint32_t(sx & 0xFF), fy = uint32_t(sy & 0xFF);
                uint32_t t_top = Blend(t_pixel(ix, iy), t_pixel(ix + 1, iy), fx);
                uint32_t t_bottom = Blend(t_pixel(ix, iy + 1), t_pixel(ix + 1, iy + 1), fx);
                t_row[x] = Blend(t_top, t_bottom, fy);
            }
            else
                t_row[x] = t_pixel((sx + 128) >> 8, (sy + 128) >> 8);
        }
    }
    ZVImageBitmapDestroy(t_turned);
    // Set without scanning the pixels: the corners take the background, which may be transparent,
    // and smoothing can leave partial alpha along the edges.
    t_out->has_mask = true;
    t_out->has_alpha = true;
    r_bitmap = t_out;
    return true;
}

bool ZVImageBitmapCrop(const ZVImageBitmap *p_source, int32_t p_left, int32_t p_top, uint32_t p_width,
                       uint32_t p_height, ZVImageBitmap *&r_bitmap)
{
    ZVImageBitmap *t_out = nullptr;
    if (!ZVImageBitmapCreate(p_width, p_height, t_out))
        return false;
    // The loop writes only pixels that exist in the source, so the rest must be cleared
    // beforehand.
    ZVImageBitmapClear(t_out);
    for (uint32_t y = 0; y < p_height; y++)
    {
        // Signed 64-bit, so a negative offset neither wraps nor overflows: with p_top = −2, target
        // rows 0 and 1 stay clear and row 2 reads source row 0.
        int64_t sy = int64_t(p_top) + y;
        if (sy < 0 || sy >= int64_t(p_source->height))
            continue;
        const uint32_t *t_in = p_source->Row(uint32_t(sy));
        uint32_t *t_row = t_out->Row(y);
        for (uint32_t x = 0; x < p_width; x++)
        {
            int64_t sx = int64_t(p_left) + x;
            if (sx >= 0 && sx < int64_t(p_source->width))
                t_row[x] = t_in[sx];
        }
    }
    // Runs last because the result depends on which pixels were copied and which stayed clear.
    ZVImageBitmapCheckTransparency(t_out);
    r_bitmap = t_out;
    return true;
}
