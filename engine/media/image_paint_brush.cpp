// The brush, eraser and spray, which stamp their tool shape into an 8-bit coverage mask and then paint or
// erase the bitmap through it, and the bucket, whose span fill computes the mask of a region of equal
// pixels. Every stamp and every fill is clipped to the image: a shape of any size, or a stroke that leaves
// the image, writes only the mask bytes inside it.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/media/image.h"
#include "engine/media/image_bitmap_operations.h"
#include "engine/media/image_flood_fill.h"
#include "engine/media/image_mutable_rep.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_utilities.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "graphics/context.h"

namespace
{

// A tool shape: the coverage of each pixel of its image and the hot spot.
struct ToolShape
{
    ZVImageBitmap *bitmap = nullptr;
    int32_t hot_x = 0;
    int32_t hot_y = 0;
    ~ToolShape() { ZVImageBitmapDestroy(bitmap); }
};

// The shape image of the brush, eraser or spray setting (its stored image id), looked for from the edited
// image's stack, then from the default stack.
bool GetToolShape(ZVObject *p_image, uint32_t p_tool, ToolShape &r_shape)
{
    uint32_t t_id = p_tool == kZVPaintToolBrush ? g_engine.brush
                    : p_tool == kZVPaintToolEraser ? g_engine.eraser
                                                   : g_engine.spray;
    ZVImage *t_image = nullptr;
    ZVStack *t_stacks[2] = {ZVStackFromObject(p_image->GetStack().Get()),
                            ZVStackFromObject(ZVEngineGetDefaultStack())};
    for (ZVStack *t_stack : t_stacks)
        if (t_image == nullptr && t_stack != nullptr)
            t_image = ZVImageCast(ZVStackFindObjectById(t_stack, kZVChunkTypeImage, t_id));
    if (t_image == nullptr || t_image->GetRep() == nullptr ||
        t_image->GetRep()->GetKind() == kZVImageRepKindVector || !t_image->CopyBitmap(r_shape.bitmap))
        return false;
    r_shape.hot_x = t_image->GetXHot();
    r_shape.hot_y = t_image->GetYHot();
    return r_shape.bitmap->width != 0 && r_shape.bitmap->height != 0;
}

// Draws the shape's alpha over the mask (source over) with its top-left at (x, y); clipped to the mask.
void StampShape(const ZVImageBitmap *p_shape, int32_t p_x, int32_t p_y, uint8_t *x_mask, int32_t p_width,
                int32_t p_height)
{
    int32_t t_x0 = p_x < 0 ? -p_x : 0, t_y0 = p_y < 0 ? -p_y : 0;
    int32_t t_x1 = int32_t(p_shape->width), t_y1 = int32_t(p_shape->height);
    if (p_x + t_x1 > p_width)
        t_x1 = p_width - p_x;
    if (p_y + t_y1 > p_height)
        t_y1 = p_height - p_y;
    for (int32_t y = t_y0; y < t_y1; y++)
    {
        const uint32_t *t_row = p_shape->Row(uint32_t(y));
        uint8_t *t_mask = x_mask + size_t(p_y + y) * size_t(p_width) + p_x;
        for (int32_t x = t_x0; x < t_x1; x++)
        {
            uint32_t a = t_row[x] >> 24;
            if (a == 0)
                continue;
            uint32_t m = t_mask[x];
            t_mask[x] = uint8_t(a + (m * (255 - a) + 127) / 255);
        }
    }
}

} // namespace

ZVRectangle ZVMutableImageRep::PaintBrushStroke(uint32_t p_tool)
{
    ToolShape t_shape;
    if (m_mask == nullptr || !GetToolShape(m_image, p_tool, t_shape))
        return ZVRectangle{0, 0, 0, 0};
    int32_t t_width = int32_t(m_bitmap->width), t_height = int32_t(m_bitmap->height);
    ZVPoint t_to = ImagePoint(m_current);
    ZVPoint t_from = p_tool == kZVPaintToolSpray ? t_to : ImagePoint(m_anchor);
    int32_t t_dx = 1 - t_shape.hot_x, t_dy = 1 - t_shape.hot_y;
    // A Bresenham walk from the left end: one stamp per step along the major axis.
    int32_t x0 = t_from.x, y0 = t_from.y, x1 = t_to.x, y1 = t_to.y;
    if (x1 < x0)
    {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    int32_t w = x1 - x0, h = std::abs(y1 - y0), t_step_y = y1 < y0 ? -1 : 1;
    int32_t x = x0, y = y0;
    if (w >= h)
    {
        int32_t e = 2 * h - w;
        for (int32_t i = 0; i <= w; i++)
        {
            StampShape(t_shape.bitmap, x + t_dx, y + t_dy, m_mask, t_width, t_height);
            if (e > 0)
            {
                y += t_step_y;
                e += 2 * h - 2 * w;
            }
            else
                e += 2 * h;
            x++;
        }
    }
    else
    {
        int32_t e = 2 * w - h;
        for (int32_t i = 0; i <= h; i++)
        {
            StampShape(t_shape.bitmap, x + t_dx, y + t_dy, m_mask, t_width, t_height);
            if (e > 0)
            {
                x++;
                e += 2 * w - 2 * h;
            }
            else
                e += 2 * w;
            y += t_step_y;
        }
    }
    ApplyMask(p_tool == kZVPaintToolEraser || g_zv_paint_state.right_button);
    ZVRectangle t_segment = ZVU_rect_from_points(t_from.x, t_from.y, t_to.x, t_to.y);
    ZVRectangle t_changed = ZVU_set_rect32(t_segment.x + t_dx - 1, t_segment.y + t_dy - 1,
                                           t_segment.width + t_shape.bitmap->width,
                                           t_segment.height + t_shape.bitmap->height);
    t_changed = ZVU_intersect_rect(t_changed, ZVRectangle{0, 0, uint16_t(t_width), uint16_t(t_height)});
    return ZVU_offset_rect(t_changed, m_image_rect.x, m_image_rect.y);
}

// The whole mask over the whole bitmap: painted in the brush paint, or erased to transparent.
void ZVMutableImageRep::ApplyMask(bool p_erase)
{
    if (m_mask == nullptr || m_bitmap->width == 0 || m_bitmap->height == 0)
        return;
    ZVGRaster t_target = {kZVGRasterFormatPremultipliedARGB, m_bitmap->width, m_bitmap->height, m_bitmap->stride,
                          m_bitmap->pixels};
    ZVGContextRef t_context = nullptr;
    if (!ZVGContextCreateWithRaster(t_target, t_context))
        return;
    if (p_erase)
    {
        ZVGContextSetBlendMode(t_context, kZVGBlendModeClear);
        ZVGContextSetFillRGBAColor(t_context, 1, 1, 1, 1);
    }
    else
        ZVMutableImageRepSetBrushPaint(t_context);
    ZVGRaster t_mask = {kZVGRasterFormatAlpha, m_bitmap->width, m_bitmap->height, m_bitmap->width, m_mask};
    ZVGContextDrawPixels(t_context, t_mask, ZVGRectangle{0, 0, float(m_bitmap->width), float(m_bitmap->height)}, 0);
    ZVGContextRelease(t_context);
    ZVImageBitmapCheckTransparency(m_bitmap);
}

void ZVMutableImageRep::BucketFill()
{
    ZVPoint t_point = ImagePoint(m_current);
    std::free(m_mask);
    m_mask = static_cast<uint8_t *>(std::calloc(size_t(m_bitmap->width) * m_bitmap->height, 1));
    if (m_mask == nullptr)
        return;
    ZVImageFloodFillMask(m_bitmap, t_point.x, t_point.y, m_mask, nullptr);
    ApplyMask(g_zv_paint_state.right_button);
    std::free(m_mask);
    m_mask = nullptr;
}
