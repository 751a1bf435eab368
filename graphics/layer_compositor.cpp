// The effect compositor: each effect is a mask made from the layer's alpha (blurred, moved, combined with
// the alpha itself), drawn in the effect's colour onto the layer below.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/cairo_bridge.h"
#include "graphics/context_private.h"
#include "graphics/effect_blur.h"
#include "graphics/shared_libraries.h"

namespace
{
// Draws a layer and its effects onto the layer below, working in device pixels.
// ZVGLayerCompositeEffects copies the layer's alpha into one mask that the passes share, then
// draws back to front. Shadows and glows go through EffectPass, which blurs and shifts that mask,
// combines it with the original according to the form and folds in the colour's alpha; the overlay
// scales a copy without blurring. DrawEffectMask turns each result into a cairo A8 surface and
// records its rectangle, and ZVGLayerDrawMask paints it with the colour's red, green and blue.
enum Form
{
    kFormOuter,
    // Blurred mask times the layer's alpha, so nothing lands outside the layer.
    kFormCentre,
    // Layer alpha times the inverse of the blurred mask: strongest where the blur has faded or
    // moved away.
    kFormInner,
    // Blurred mask times the inverse of the layer's alpha, so fully opaque pixels receive none of
    // it.
    kFormKnockout,
};

// Multiplies a byte by a fraction of 256. Callers pass alpha + 1 or 256 - alpha as one operand so
// that full strength is exact: 255 * 256 >> 8 is 255, while 255 * 1 >> 8 is 0.
inline uint8_t Scale(uint32_t p_value, uint32_t p_factor)
{
    return uint8_t((p_value * p_factor) >> 8);
}

void DrawEffectMask(ZVGLayer *p_below, const ZVGEffectMask &p_mask, uint32_t p_color, ZVGBlendMode p_mode,
                    ZVGDeviceBounds &x_drawn)
{
    int32_t t_width = p_mask.Width(), t_height = p_mask.Height();
    if (t_width <= 0 || t_height <= 0 || p_mask.pixels.empty())
        return;
    x_drawn.Add(p_mask.left, p_mask.top, p_mask.right, p_mask.bottom);
    cairo_surface_t *t_surface = g_cairo.cairo_image_surface_create(CAIRO_FORMAT_A8, t_width, t_height);
    if (g_cairo.cairo_surface_status(t_surface) != CAIRO_STATUS_SUCCESS)
    {
        g_cairo.cairo_surface_destroy(t_surface);
        return;
    }
    g_cairo.cairo_surface_flush(t_surface);
    unsigned char *t_pixels = g_cairo.cairo_image_surface_get_data(t_surface);
    int t_stride = g_cairo.cairo_image_surface_get_stride(t_surface);
    // Copied row by row because cairo chooses its own stride, which may be wider than the mask's.
    for (int32_t y = 0; y < t_height; y++)
        std::memcpy(t_pixels + size_t(y) * t_stride, p_mask.pixels.data() + size_t(y) * p_mask.stride,
                    size_t(t_width));
    g_cairo.cairo_surface_mark_dirty(t_surface);
    ZVGLayerDrawMask(p_below, t_surface, p_mask.left, p_mask.top, p_color, p_mode);
    g_cairo.cairo_surface_destroy(t_surface);
}

// Magnitudes: a mirroring transform gives negative mapped sizes, and an effect reaches as far either way.
void EffectPass(ZVGLayer *p_below, const ZVGEffectMask &p_source, float p_size, float p_dx, float p_dy, float p_spread,
                Form p_form, uint32_t p_color, ZVGBlendMode p_mode, ZVGDeviceBounds &x_drawn)
{
    ZVGAffineTransform t_matrix = ZVGAffineTransformFromCairoMatrix(ZVGLayerGetMatrix(p_below));
    ZVGSize z = ZVGSizeApplyAffineTransform({p_size, p_size}, t_matrix);
    // The offset goes through the same matrix as the size, so a shadow scales and turns with the
    // user space of the layer below.
    ZVGSize o = ZVGSizeApplyAffineTransform({p_dx, p_dy}, t_matrix);
    o = {ZVGEffectReach(o.width), ZVGEffectReach(o.height)};
    ZVGEffectMask B;
    if (!ZVGEffectMaskBlur(p_source, std::fabs(z.width), std::fabs(z.height), p_spread, p_spread, B))
        return;
    int32_t ox = int32_t(o.width), oy = int32_t(o.height);
    // Moving the edges shifts the whole mask without touching its pixels; t_b subtracts the new
    // left and top when it looks one up.
    B.left += ox, B.right += ox, B.top += oy, B.bottom += oy;
    int32_t il = std::max(B.left, p_source.left), it = std::max(B.top, p_source.top);
    int32_t ir = std::min(B.right, p_source.right), ib = std::min(B.bottom, p_source.bottom);
    // The blurred mask and the source share no pixel once the offset exceeds their extent, and
    // il..ir or it..ib is then empty or reversed.
    bool t_overlap = il < ir && it < ib;
    if (!t_overlap && p_form == kFormKnockout)
        p_form = kFormOuter;
    // The colour's alpha must be folded into the mask here, since ZVGLayerDrawMask ignores the top
    // byte. With alpha 0x80 the factor is 129 and a mask value of 255 becomes 128.
    uint32_t a = (p_color >> 24) + 1;
    // Both lookups take device coordinates and check no bounds: t_b is valid only within B, t_m
    // only within p_source.
    auto t_b = [&](int32_t x, int32_t y) -> uint8_t & { return B.pixels[size_t(y - B.top) * B.stride + (x - B.left)]; };
    auto t_m = [&](int32_t x, int32_t y) -> uint8_t {
        return p_source.pixels[size_t(y - p_source.top) * p_source.stride + (x - p_source.left)];
    };
    auto t_inside = [&](int32_t x, int32_t y) { return t_overlap && x >= il && x < ir && y >= it && y < ib; };
    switch (p_form)
    {
    case kFormOuter:
        for (uint8_t &b : B.pixels)
            b = Scale(b, a);
        DrawEffectMask(p_below, B, p_color, p_mode, x_drawn);
        break;
    case kFormCentre:
    {
        // The product is zero wherever the two masks don't meet, so there is nothing to draw.
        if (!t_overlap)
            return;
        ZVGEffectMask C;
        C.left = il, C.top = it, C.right = ir, C.bottom = ib, C.stride = ir - il;
        C.pixels.resize(size_t(C.stride) * (ib - it));
        for (int32_t y = it; y < ib; y++)
            for (int32_t x = il; x < ir; x++)
                C.pixels[size_t(y - it) * C.stride + (x - il)] = Scale(Scale(t_m(x, y) + 1, t_b(x, y)), a);
        DrawEffectMask(p_below, C, p_color, p_mode, x_drawn);
        break;
    }
    // Covers the whole source rectangle rather than the overlap, because a pixel the blurred mask
    // misses takes the effect at full strength.
    case kFormInner:
    {
        ZVGEffectMask C;
        C.left = p_source.left, C.top = p_source.top, C.right = p_source.right, C.bottom = p_source.bottom;
        C.stride = C.Width();
        C.pixels.resize(size_t(C.stride) * C.Height());
        for (int32_t y = C.top; y < C.bottom; y++)
            for (int32_t x = C.left; x < C.right; x++)
            {
                uint32_t m = t_m(x, y);
                // With m 255 and a blurred value of 64, 192 * 255 >> 8 gives 191 before the
                // colour's alpha. Outside the overlap the blurred value counts as 0, which leaves
                // m whole.
                C.pixels[size_t(y - C.top) * C.stride + (x - C.left)] =
                    t_inside(x, y) ? Scale(Scale(256 - t_b(x, y), m), a) : Scale(m, a);
            }
        DrawEffectMask(p_below, C, p_color, p_mode, x_drawn);
        break;
    }
    case kFormKnockout:
        for (int32_t y = B.top; y < B.bottom; y++)
            for (int32_t x = B.left; x < B.right; x++)
            {
                uint8_t &b = t_b(x, y);
                // Rewritten in place, which works because each pixel depends only on its own old
                // value and the source alpha. Beyond the source that alpha counts as 0.
                b = t_inside(x, y) ? Scale(Scale(256 - t_m(x, y), b), a) : Scale(b, a);
            }
        DrawEffectMask(p_below, B, p_color, p_mode, x_drawn);
        break;
    }
}
} // namespace

void ZVGLayerDrawMask(ZVGLayer *p_layer, cairo_surface_t *p_mask, int32_t p_left, int32_t p_top, uint32_t p_color,
                      ZVGBlendMode p_mode)
{
    // Done before cairo_save, so that clip changes made to the context here outlive the restore
    // below.
    ZVGLayerSyncClips(p_layer);
    cairo_t *t_cr = p_layer->cr;
    g_cairo.cairo_save(t_cr);
    // The mask's position is in device pixels already; the layer's matrix would transform it a
    // second time.
    g_cairo.cairo_identity_matrix(t_cr);
    g_cairo.cairo_set_source_rgb(t_cr, ((p_color >> 16) & 0xFF) / 255.0, ((p_color >> 8) & 0xFF) / 255.0,
                                 (p_color & 0xFF) / 255.0);
    cairo_operator_t t_operator = ZVGBlendModeToCairoOperator(p_mode);
    ZVGLayerNoteOperator(p_layer, t_operator);
    g_cairo.cairo_set_operator(t_cr, t_operator);
    // An unbounded operator also changes the destination where the mask is empty, out to the clip.
    // Clipping to the mask's rectangle confines that, and the restore drops the clip again. The
    // size queries need p_mask to be an image surface.
    if (ZVGCairoOperatorIsUnbounded(t_operator))
    {
        g_cairo.cairo_rectangle(t_cr, p_left, p_top, g_cairo.cairo_image_surface_get_width(p_mask),
                                g_cairo.cairo_image_surface_get_height(p_mask));
        g_cairo.cairo_clip(t_cr);
    }
    g_cairo.cairo_mask_surface(t_cr, p_mask, p_left, p_top);
    g_cairo.cairo_restore(t_cr);
}

void ZVGDeviceBounds::Add(int32_t p_left, int32_t p_top, int32_t p_right, int32_t p_bottom)
{
    if (p_left >= p_right || p_top >= p_bottom)
        return;
    // Empty bounds are replaced, not merged, or their stale edges would stretch the union. Adding
    // 0,0,10,10 and then 20,5,30,8 gives 0,0,30,10, gap included.
    if (left >= right)
    {
        left = p_left, top = p_top, right = p_right, bottom = p_bottom;
        return;
    }
    left = std::min(left, p_left), top = std::min(top, p_top);
    right = std::max(right, p_right), bottom = std::max(bottom, p_bottom);
}

void ZVGLayerCompositeEffects(ZVGLayer *p_layer, ZVGLayer *p_below, ZVGDeviceBounds &r_drawn)
{
    r_drawn = ZVGDeviceBounds();
    const ZVGLayerEffects &E = p_layer->effects;
    cairo_surface_t *t_surface = p_layer->surface;
    // Pending cairo drawing must reach the memory before the pixels are read directly.
    g_cairo.cairo_surface_flush(t_surface);
    ZVGEffectMask M;
    int32_t t_width = g_cairo.cairo_image_surface_get_width(t_surface),
            t_height = g_cairo.cairo_image_surface_get_height(t_surface);
    M.left = p_layer->origin_x, M.top = p_layer->origin_y;
    M.right = M.left + t_width, M.bottom = M.top + t_height;
    M.stride = t_width;
    M.pixels.resize(size_t(t_width) * t_height);
    const unsigned char *t_pixels = g_cairo.cairo_image_surface_get_data(t_surface);
    int t_stride = g_cairo.cairo_image_surface_get_stride(t_surface);
    for (int32_t y = 0; y < t_height; y++)
    {
        // Each pixel is read as a native 32-bit word with alpha in the top byte, so the shift
        // holds on either byte order.
        const uint32_t *t_row = reinterpret_cast<const uint32_t *>(t_pixels + size_t(y) * t_stride);
        for (int32_t x = 0; x < t_width; x++)
            M.pixels[size_t(y) * t_width + x] = uint8_t(t_row[x] >> 24);
    }
    // The order of the blocks is the stacking order: the drop shadow lies lowest, the outer glow
    // above it, then the layer itself, and the inner effects and overlay cover the layer.
    if (E.has_drop_shadow)
        EffectPass(p_below, M, E.drop_shadow.size, E.drop_shadow.x_offset, E.drop_shadow.y_offset,
                   E.drop_shadow.spread, E.drop_shadow.knockout ? kFormKnockout : kFormOuter, E.drop_shadow.color,
                   E.drop_shadow.blend_mode, r_drawn);
    if (E.has_outer_glow)
        EffectPass(p_below, M, E.outer_glow.size, 0, 0, E.outer_glow.spread, kFormOuter, E.outer_glow.color,
                   E.outer_glow.blend_mode, r_drawn);
    // Without the layer's own pixels the effects still take their shape from its alpha in M.
    if (!E.effects_only)
    {
        cairo_t *t_cr = p_below->cr;
        g_cairo.cairo_save(t_cr);
        g_cairo.cairo_identity_matrix(t_cr);
        g_cairo.cairo_set_source_surface(t_cr, t_surface, M.left, M.top);
        g_cairo.cairo_paint(t_cr);
        r_drawn.Add(M.left, M.top, M.right, M.bottom);
        g_cairo.cairo_restore(t_cr);
    }
    if (E.has_inner_shadow)
        EffectPass(p_below, M, E.inner_shadow.size, E.inner_shadow.x_offset, E.inner_shadow.y_offset,
                   E.inner_shadow.spread, kFormInner, E.inner_shadow.color, E.inner_shadow.blend_mode, r_drawn);
    if (E.has_inner_glow)
        EffectPass(p_below, M, E.inner_glow.size, 0, 0, E.inner_glow.spread,
                   E.inner_glow.from_edge ? kFormInner : kFormCentre, E.inner_glow.color, E.inner_glow.blend_mode,
                   r_drawn);
    if (E.has_color_overlay)
    {
        // Works on a copy, keeping M as the unscaled alpha.
        ZVGEffectMask t_overlay = M;
        uint32_t a = (E.color_overlay.color >> 24) + 1;
        for (uint8_t &b : t_overlay.pixels)
            b = Scale(b, a);
        DrawEffectMask(p_below, t_overlay, E.color_overlay.color, E.color_overlay.blend_mode, r_drawn);
    }
}
