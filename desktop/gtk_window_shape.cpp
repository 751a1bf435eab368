// Shaped stack windows.
#include "desktop/gtk_window_shape.h"

#include <algorithm>

#include "desktop/gtk_library.h"
#include "engine/runtime/screen_region.h"

namespace
{

// c x a / 255, rounded, without a division: (t + (t >> 8)) >> 8 with t = c x a + 128.
inline uint32_t Scale(uint32_t p_channel, uint32_t p_alpha)
{
    // With channel 200 and alpha 128, t is 25728 and the result is 100. Alpha 255 gives the
    // channel back unchanged.
    uint32_t t = p_channel * p_alpha + 128;
    return (t + (t >> 8)) >> 8;
}

// The stride counts bytes, not pixels, hence the step through a byte pointer.
inline uint32_t *Row(uint32_t *p_pixels, uint32_t p_stride, uint32_t p_y)
{
    return reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(p_pixels) + size_t(p_y) * p_stride);
}

// The caller must destroy the region. An empty list gives an empty region, which hides the whole
// window, unlike a null region, which means no shape.
cairo_region_t *CreateRegion(const std::vector<int32_t> &p_rects)
{
    cairo_region_t *t_region = g_gtk.cairo_region_create();
    for (size_t i = 0; t_region != nullptr && i + 3 < p_rects.size(); i += 4)
    {
        cairo_rectangle_int_t t_rect = {p_rects[i], p_rects[i + 1], p_rects[i + 2], p_rects[i + 3]};
        g_gtk.cairo_region_union_rectangle(t_region, &t_rect);
    }
    return t_region;
}

} // namespace

bool ZVDesktopSetWindowShape(const ZVScreenRegion *p_region, const uint8_t *p_alpha, uint32_t p_width,
                             uint32_t p_height, uint32_t p_stride, ZVDWindowShape &x_shape)
{
    // Reset first, so a refused plane leaves no shape rather than the previous one.
    x_shape = ZVDWindowShape();
    if (p_region != nullptr)
    {
        x_shape.has_shape = true;
        // Edges become sizes: a span from 5 to 25 in a band from 10 to 14 is stored as 5, 10, 20,
        // 4.
        for (const ZVScreenRegion::Band &t_band : p_region->GetBands())
        {
            const ZVScreenRegion::Span *t_spans = p_region->GetSpans(t_band);
            for (uint32_t i = 0; i < t_band.span_count; i++)
                x_shape.rects.insert(x_shape.rects.end(), {t_spans[i].left, t_band.top,
                                                           t_spans[i].right - t_spans[i].left,
                                                           t_band.bottom - t_band.top});
        }
        // A region wins over an alpha plane when both are given. One without bands still counts as
        // a shape, with an empty outline.
        return true;
    }
    if (p_alpha == nullptr)
        return true;
    if (p_stride < p_width)
        return false;
    x_shape.has_shape = true;
    x_shape.is_mask = true;
    x_shape.width = p_width;
    x_shape.height = p_height;
    x_shape.stride = p_stride;
    // Copies whole rows with their padding, so the caller's plane must hold stride x height bytes
    // and is not needed afterwards.
    x_shape.alpha.assign(p_alpha, p_alpha + size_t(p_stride) * p_height);
    // The outline: the runs of each row whose alpha is not 0 (rows of the same runs are merged by the
    // window system's region).
    for (uint32_t y = 0; y < p_height; y++)
    {
        // A row 0, 9, 255, 0, 7 at y = 3 gives two rectangles: 1, 3, 2, 1 and 4, 3, 1, 1. Faint
        // pixels count as much as opaque ones.
        const uint8_t *t_row = p_alpha + size_t(y) * p_stride;
        for (uint32_t x = 0; x < p_width;)
        {
            if (t_row[x] == 0)
            {
                x++;
                continue;
            }
            uint32_t t_start = x;
            while (x < p_width && t_row[x] != 0)
                x++;
            x_shape.rects.insert(x_shape.rects.end(), {int32_t(t_start), int32_t(y), int32_t(x - t_start), 1});
        }
    }
    return true;
}

void ZVDesktopShapeRegionAsMask(ZVDWindowShape &x_shape)
{
    // With no shape there is nothing to convert, and a mask already has its plane, so a second
    // call changes nothing.
    if (!x_shape.has_shape || x_shape.is_mask)
        return;
    // The plane runs from the window's corner to the region's far edges; what lies beyond it is clear.
    int64_t t_right = 0, t_bottom = 0;
    // A single rectangle 5, 10, 20, 4 needs a plane of 25 by 14. The sums are 64-bit because two
    // 32-bit values may overflow.
    for (size_t i = 0; i + 3 < x_shape.rects.size(); i += 4)
    {
        t_right = std::max<int64_t>(t_right, int64_t(x_shape.rects[i]) + x_shape.rects[i + 2]);
        t_bottom = std::max<int64_t>(t_bottom, int64_t(x_shape.rects[i + 1]) + x_shape.rects[i + 3]);
    }
    x_shape.width = x_shape.stride = uint32_t(std::min<int64_t>(t_right, 32767));
    x_shape.height = uint32_t(std::min<int64_t>(t_bottom, 32767));
    // Starts clear, so only the rectangles filled below become opaque.
    x_shape.alpha.assign(size_t(x_shape.stride) * x_shape.height, 0);
    for (size_t i = 0; i + 3 < x_shape.rects.size(); i += 4)
    {
        // Both ends are clamped to the plane: a rectangle from -5 with width 20 fills columns 0 to
        // 14. Without this the fill could write outside the vector.
        int64_t t_left = std::clamp<int64_t>(x_shape.rects[i], 0, x_shape.width);
        int64_t t_top = std::clamp<int64_t>(x_shape.rects[i + 1], 0, x_shape.height);
        int64_t t_end = std::clamp<int64_t>(int64_t(x_shape.rects[i]) + x_shape.rects[i + 2], 0, x_shape.width);
        int64_t t_last = std::clamp<int64_t>(int64_t(x_shape.rects[i + 1]) + x_shape.rects[i + 3], 0, x_shape.height);
        for (int64_t y = t_top; y < t_last; y++)
            std::fill(x_shape.alpha.begin() + y * x_shape.stride + t_left, x_shape.alpha.begin() + y * x_shape.stride + t_end,
                      uint8_t(255));
    }
    // The rectangles stay as they were and still serve as the outline.
    x_shape.is_mask = true;
}

void ZVDesktopClearBitmapRect(uint32_t *x_pixels, uint32_t p_width, uint32_t p_height, uint32_t p_stride,
                              int32_t p_x, int32_t p_y, int32_t p_rect_width, int32_t p_rect_height)
{
    // Clips in 64 bits, so a position near the 32-bit limit cannot wrap round. A negative width or
    // height counts as 0 and clears nothing.
    int64_t t_left = std::max<int64_t>(p_x, 0), t_top = std::max<int64_t>(p_y, 0);
    int64_t t_right = std::min<int64_t>(int64_t(p_x) + std::max(p_rect_width, 0), p_width);
    int64_t t_bottom = std::min<int64_t>(int64_t(p_y) + std::max(p_rect_height, 0), p_height);
    if (t_right <= t_left || t_bottom <= t_top)
        return;
    for (int64_t y = t_top; y < t_bottom; y++)
        std::fill_n(Row(x_pixels, p_stride, uint32_t(y)) + t_left, t_right - t_left, 0u);
}

void ZVDesktopApplyMaskToBitmap(uint32_t *x_pixels, uint32_t p_width, uint32_t p_height, uint32_t p_stride,
                                const uint8_t *p_mask, uint32_t p_mask_width, uint32_t p_mask_height,
                                uint32_t p_mask_stride, int32_t p_x, int32_t p_y, uint32_t p_scale)
{
    // A scale of 0 is taken as 1, which also keeps the divisions below from dividing by zero.
    int64_t t_scale = std::max<uint32_t>(p_scale, 1);
    // R: the mask's rectangle within the bitmap, in the bitmap's pixels.
    int64_t t_left = std::clamp<int64_t>(int64_t(p_x) * t_scale, 0, p_width);
    int64_t t_top = std::clamp<int64_t>(int64_t(p_y) * t_scale, 0, p_height);
    // A mask 10 wide at p_x = 3 with scale 2 covers the bitmap's columns 6 to 25.
    int64_t t_right = std::clamp<int64_t>((int64_t(p_x) + p_mask_width) * t_scale, 0, p_width);
    int64_t t_bottom = std::clamp<int64_t>((int64_t(p_y) + p_mask_height) * t_scale, 0, p_height);
    // The mask misses the bitmap, so every pixel lies outside it and is cleared.
    if (t_right <= t_left || t_bottom <= t_top)
    {
        ZVDesktopClearBitmapRect(x_pixels, p_width, p_height, p_stride, 0, 0, int32_t(p_width), int32_t(p_height));
        return;
    }
    // The bands around R.
    ZVDesktopClearBitmapRect(x_pixels, p_width, p_height, p_stride, 0, 0, int32_t(p_width), int32_t(t_top));
    ZVDesktopClearBitmapRect(x_pixels, p_width, p_height, p_stride, 0, int32_t(t_bottom), int32_t(p_width),
                             int32_t(p_height - t_bottom));
    // The left and right bands span only the rows of R, since the bands above and below it take
    // the full width.
    ZVDesktopClearBitmapRect(x_pixels, p_width, p_height, p_stride, 0, int32_t(t_top), int32_t(t_left),
                             int32_t(t_bottom - t_top));
    ZVDesktopClearBitmapRect(x_pixels, p_width, p_height, p_stride, int32_t(t_right), int32_t(t_top),
                             int32_t(p_width - t_right), int32_t(t_bottom - t_top));
    // Each byte of the mask covers a square of p_scale pixels a side.
    for (int64_t y = t_top; y < t_bottom; y++)
    {
        uint32_t *t_row = Row(x_pixels, p_stride, uint32_t(y));
        // With scale 2 and p_y = 3, rows 6 and 7 read mask row 0 and row 8 reads row 1. A negative
        // p_y skips the mask's first rows: at -2, row 0 reads mask row 2.
        const uint8_t *t_mask = p_mask + size_t(y / t_scale - p_y) * p_mask_stride;
        for (int64_t x = t_left; x < t_right; x++)
        {
            uint32_t a = t_mask[x / t_scale - p_x];
            uint32_t p = t_row[x];
            // With mask byte 128, the colour C86432 becomes 80643219. The colours are scaled in
            // place, so a second pass over the same bitmap would darken them again.
            t_row[x] = a << 24 | Scale((p >> 16) & 0xFF, a) << 16 | Scale((p >> 8) & 0xFF, a) << 8 | Scale(p & 0xFF, a);
        }
    }
}

void ZVDesktopApplyWindowShape(GdkWindow *p_window, const ZVDWindowShape &p_shape, bool p_pass_input)
{
    if (p_window == nullptr)
        return;
    // Null takes away any earlier outline, so a window whose shape was dropped becomes a full
    // rectangle again.
    cairo_region_t *t_outline = p_shape.has_shape ? CreateRegion(p_shape.rects) : nullptr;
    g_gtk.gdk_window_shape_combine_region(p_window, t_outline, 0, 0);
    // The input shape: nothing when clicks pass through, else what the outline gives (the whole window
    // without one).
    cairo_region_t *t_input = p_pass_input ? g_gtk.cairo_region_create() : t_outline;
    g_gtk.gdk_window_input_shape_combine_region(p_window, t_input, 0, 0);
    // Without pass-through t_input is the outline itself; the comparison keeps it from being
    // destroyed twice.
    if (t_input != nullptr && t_input != t_outline)
        g_gtk.cairo_region_destroy(t_input);
    if (t_outline != nullptr)
        g_gtk.cairo_region_destroy(t_outline);
}
