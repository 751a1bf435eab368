// Mask blur for layer effects: spread (dilation by an ellipse), then box passes with fixed-point
// reciprocals of the window size; the third pass of each axis writes transposed, so that the vertical
// blur also runs along rows.
#include "graphics/effect_blur.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// One pass over `rows` rows of `width` samples (rows `stride` apart), writing width + 2R outputs per row.
// Output i sits at source position i - R; samples outside the row count as 0. Transposed output puts row
// j's outputs down column j of an image `rows` wide.
void BoxPass(const uint8_t *p_source, int32_t p_width, int32_t p_rows, int32_t p_stride, uint8_t *p_out,
             int32_t p_radius, int32_t p_weight, bool p_transpose)
{
    int32_t t_out_width = p_width + 2 * p_radius;
    bool t_plain = p_weight == 255;
    uint64_t t_inner, t_outer = 0;
    if (t_plain)
        t_inner = (uint64_t(1) << 24) / uint64_t(2 * p_radius + 1);
    else
    {
        uint32_t w = uint32_t(p_weight), wb = 255 - w;
        t_inner = (uint64_t(w + (w >> 7)) << 16) / uint64_t(2 * p_radius + 1);
        t_outer = p_radius > 0 ? (uint64_t(wb + (wb >> 7)) << 16) / uint64_t(2 * p_radius - 1) : 0;
    }
    for (int32_t y = 0; y < p_rows; y++)
    {
        const uint8_t *t_row = p_source + size_t(y) * p_stride;
        auto t_at = [&](int64_t p_index) -> uint32_t { return p_index >= 0 && p_index < p_width ? t_row[p_index] : 0; };
        // Output i centres on source position c = i - R; the wide window spans c - R .. c + R and the
        // narrow one c - R + 1 .. c + R - 1.
        uint64_t t_wide = 0, t_narrow = 0;
        for (int64_t k = -2 * int64_t(p_radius); k <= 0; k++)
            t_wide += t_at(k);
        for (int64_t k = -2 * int64_t(p_radius) + 1; k <= -1; k++)
            t_narrow += t_at(k);
        for (int32_t i = 0; i < t_out_width; i++)
        {
            uint64_t t_value;
            if (p_radius == 0)
                t_value = t_at(i);
            else if (t_plain)
                t_value = (t_wide * t_inner) >> 24;
            else
                t_value = (t_outer * t_narrow + t_inner * t_wide) >> 24;
            uint8_t t_byte = uint8_t(std::min<uint64_t>(t_value, 255));
            if (p_transpose)
                p_out[size_t(i) * p_rows + y] = t_byte;
            else
                p_out[size_t(y) * t_out_width + i] = t_byte;
            // Slide both windows one sample to the right.
            int64_t c = int64_t(i) - p_radius;
            t_wide += t_at(c + p_radius + 1);
            t_wide -= t_at(c - p_radius);
            if (p_radius > 0)
            {
                t_narrow += t_at(c + p_radius);
                t_narrow -= t_at(c - p_radius + 1);
            }
        }
    }
}

// Dilation of the source by radii (gx, gy) into a (W + 2gx) x (H + 2gy) buffer, the source at (gx, gy).
void Spread(const ZVGEffectMask &p_source, int32_t p_gx, int32_t p_gy, uint8_t *p_out)
{
    int32_t W = p_source.Width(), H = p_source.Height();
    int32_t t_width = W + 2 * p_gx, t_height = H + 2 * p_gy;
    std::fill(p_out, p_out + size_t(t_width) * t_height, 0);
    if (p_gx == 0 || p_gy == 0)
        return;
    // Distances along each source row to its nearest covered pixel, capped at 255.
    std::vector<uint8_t> t_distance(size_t(t_width) * H, 255);
    for (int32_t y = 0; y < H; y++)
    {
        const uint8_t *t_row = p_source.pixels.data() + size_t(y) * p_source.stride;
        uint8_t *t_out = t_distance.data() + size_t(y) * t_width;
        int32_t t_last = -100000;
        for (int32_t x = 0; x < t_width; x++)
        {
            int32_t sx = x - p_gx;
            if (sx >= 0 && sx < W && t_row[sx] != 0)
                t_last = x;
            t_out[x] = uint8_t(std::min(255, x - t_last));
        }
        t_last = 100000 + t_width;
        for (int32_t x = t_width - 1; x >= 0; x--)
        {
            int32_t sx = x - p_gx;
            if (sx >= 0 && sx < W && t_row[sx] != 0)
                t_last = x;
            t_out[x] = uint8_t(std::min<int32_t>(t_out[x], std::min(255, t_last - x)));
        }
    }
    int64_t gx2 = int64_t(p_gx) * p_gx, gy2 = int64_t(p_gy) * p_gy;
    for (int32_t y = 0; y < t_height; y++)
        for (int32_t x = 0; x < t_width; x++)
        {
            bool t_in = false;
            for (int32_t dy = -(p_gy - 1); dy <= p_gy - 1 && !t_in; dy++)
            {
                int32_t t_source_row = y + dy - p_gy;
                if (t_source_row < 0 || t_source_row >= H)
                    continue;
                int64_t D = t_distance[size_t(t_source_row) * t_width + x];
                if (D != 255 && D * D * gy2 + int64_t(dy) * dy * gx2 < gx2 * gy2)
                    t_in = true;
            }
            p_out[size_t(y) * t_width + x] = t_in ? 255 : 0;
        }
}
} // namespace

float ZVGEffectReach(float p_value)
{
    constexpr float kFarthest = 32767;
    return std::isfinite(p_value) ? std::clamp(p_value, -kFarthest, kFarthest) : 0.0f;
}

ZVGBlurSplit ZVGBlurSplitRadius(float p_size, float p_spread)
{
    p_size = std::max(0.0f, ZVGEffectReach(p_size));
    p_spread = std::isfinite(p_spread) ? std::clamp(p_spread, 0.0f, 1.0f) : 0.0f;
    ZVGBlurSplit t_split;
    float t_dilation = std::floor(p_size * p_spread);
    t_split.dilation = t_dilation >= 255 ? 254 : int32_t(std::max(0.0f, t_dilation));
    float t_rest = p_size - float(t_split.dilation);
    t_split.box_radius = int32_t(std::max(0.0f, std::ceil(t_rest)));
    t_split.weight = 255 - int32_t(std::floor((float(t_split.box_radius) - t_rest) * 255 + 0.5f));
    int32_t R = t_split.box_radius;
    t_split.pass_radii[0] = (R + 2) / 3;
    t_split.pass_radii[1] = (R - t_split.pass_radii[0] + 1) / 2;
    t_split.pass_radii[2] = R - t_split.pass_radii[0] - t_split.pass_radii[1];
    return t_split;
}

bool ZVGEffectMaskBlur(const ZVGEffectMask &p_source, float p_sx, float p_sy, float p_px, float p_py,
                       ZVGEffectMask &r_blurred)
{
    ZVGBlurSplit t_x = ZVGBlurSplitRadius(p_sx, p_px), t_y = ZVGBlurSplitRadius(p_sy, p_py);
    int32_t t_grow_x = t_x.dilation + t_x.box_radius, t_grow_y = t_y.dilation + t_y.box_radius;
    r_blurred.left = p_source.left - t_grow_x;
    r_blurred.right = p_source.right + t_grow_x;
    r_blurred.top = p_source.top - t_grow_y;
    r_blurred.bottom = p_source.bottom + t_grow_y;
    r_blurred.stride = r_blurred.Width();
    r_blurred.pixels.clear();
    if (p_source.pixels.empty())
        return true;
    size_t t_size = size_t(r_blurred.Width()) * size_t(r_blurred.Height());
    // Work buffers past 256 MiB each are refused rather than attempted: the pass then draws nothing.
    if (t_size > (size_t(1) << 28))
        return false;
    std::vector<uint8_t> t_one, t_two;
    try
    {
        t_one.resize(t_size);
        t_two.resize(t_size);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    const uint8_t *t_from = p_source.pixels.data();
    int32_t t_width = p_source.Width(), t_rows = p_source.Height(), t_stride = p_source.stride;
    if (t_x.dilation != 0 || t_y.dilation != 0)
    {
        Spread(p_source, t_x.dilation, t_y.dilation, t_one.data());
        t_from = t_one.data();
        t_width += 2 * t_x.dilation;
        t_rows += 2 * t_y.dilation;
        t_stride = t_width;
    }
    // Horizontal: source -> two -> one -> two (transposed).
    const int32_t *r = t_x.pass_radii;
    BoxPass(t_from, t_width, t_rows, t_stride, t_two.data(), r[0], t_x.weight, false);
    t_width += 2 * r[0];
    BoxPass(t_two.data(), t_width, t_rows, t_width, t_one.data(), r[1], t_x.weight, false);
    t_width += 2 * r[1];
    BoxPass(t_one.data(), t_width, t_rows, t_width, t_two.data(), r[2], t_x.weight, true);
    t_width += 2 * r[2];
    // Vertical, along the transposed rows: two -> one -> two -> one (transposed back).
    std::swap(t_width, t_rows);
    r = t_y.pass_radii;
    BoxPass(t_two.data(), t_width, t_rows, t_width, t_one.data(), r[0], t_y.weight, false);
    t_width += 2 * r[0];
    BoxPass(t_one.data(), t_width, t_rows, t_width, t_two.data(), r[1], t_y.weight, false);
    t_width += 2 * r[1];
    BoxPass(t_two.data(), t_width, t_rows, t_width, t_one.data(), r[2], t_y.weight, true);
    t_one.resize(t_size);
    r_blurred.pixels = std::move(t_one);
    return true;
}
