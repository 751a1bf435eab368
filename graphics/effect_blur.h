// The blur behind layer effects: a dilation by the spread, then three box passes per axis that
// approximate a Gaussian, on 8-bit masks. Private to graphics/ (exposed for its checks).
#pragma once

#include <cstdint>
#include <vector>

// An 8-bit alpha mask with its device bounds; one byte per pixel, rows `stride` bytes apart.
struct ZVGEffectMask
{
    std::vector<uint8_t> pixels;
    int32_t left, top, right, bottom;
    int32_t stride;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

// How a blur of a size and spread splits: the dilation radius, the box radius and its edge weight, and the
// three pass radii.
struct ZVGBlurSplit
{
    int32_t dilation;
    int32_t box_radius;
    int32_t weight;
    int32_t pass_radii[3];
};

ZVGBlurSplit ZVGBlurSplitRadius(float p_size, float p_spread);
// An effect's size or offset in device pixels as the layer bounds and the blur use it: a value that is not
// finite reaches nowhere, and none reaches further than any bitmap can be.
float ZVGEffectReach(float p_value);
// Blurs the source with sizes (sx, sy) and spreads (px, py). A source with no pixels gives the bounds alone.
// False when the work buffers cannot be had.
bool ZVGEffectMaskBlur(const ZVGEffectMask &p_source, float p_sx, float p_sy, float p_px, float p_py,
                       ZVGEffectMask &r_blurred);
