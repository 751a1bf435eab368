// Shaped stack windows on this host: the window's outline as an X11 shape (a region of the pixels that
// show), and for a shape with partial alpha the plane the painted card is blended through before it
// reaches a window of an alpha visual. Private to desktop/.
#pragma once

#include <cstdint>
#include <vector>

class ZVScreenRegion;
typedef struct _GdkWindow GdkWindow;

// The shape a window keeps: none, a region, or an alpha plane (kept with the region of its pixels that are
// not clear, which is the outline the window system gets).
struct ZVDWindowShape
{
    bool has_shape = false;
    bool is_mask = false;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t stride = 0;
    std::vector<uint8_t> alpha;
    // Rectangles of the outline: x, y, width, height.
    std::vector<int32_t> rects;
};

// Takes the shape (a region, or an alpha plane of p_width by p_height in rows of p_stride bytes; neither
// for none) into x_shape. False when a plane's rows do not fit its stride.
bool ZVDesktopSetWindowShape(const ZVScreenRegion *p_region, const uint8_t *p_alpha, uint32_t p_width,
                             uint32_t p_height, uint32_t p_stride, ZVDWindowShape &x_shape);

// A region's shape as an alpha plane (255 inside the region, 0 outside it), for a window system that takes
// no shapes but blends windows of an alpha visual.
void ZVDesktopShapeRegionAsMask(ZVDWindowShape &x_shape);

// Zeroes the pixels of the rectangle that lie in the bitmap (0xAARRGGBB rows of p_stride bytes).
void ZVDesktopClearBitmapRect(uint32_t *x_pixels, uint32_t p_width, uint32_t p_height, uint32_t p_stride,
                              int32_t p_x, int32_t p_y, int32_t p_rect_width, int32_t p_rect_height);

// Blends a bitmap through a mask whose top-left lies at (p_x, p_y) in it: each pixel under the mask takes
// the mask's byte as its alpha and its colour scaled by it (premultiplied, the previous alpha ignored);
// every pixel outside the mask becomes clear. A bitmap of a device scale above 1 has p_scale of its pixels
// a side for each of the mask's (p_x and p_y count the mask's).
void ZVDesktopApplyMaskToBitmap(uint32_t *x_pixels, uint32_t p_width, uint32_t p_height, uint32_t p_stride,
                                const uint8_t *p_mask, uint32_t p_mask_width, uint32_t p_mask_height,
                                uint32_t p_mask_stride, int32_t p_x, int32_t p_y, uint32_t p_scale);

// Gives the window its outline (none when the shape has none) and its input shape: empty when clicks are
// to pass through, else the outline.
void ZVDesktopApplyWindowShape(GdkWindow *p_window, const ZVDWindowShape &p_shape, bool p_pass_input);
