/*
 * Keeps a list that pairs cameras with the stacks they are shown on, and uses it to invalidate and
 * paint their pictures. Adding a preview only records the pair. A new frame marks the camera's
 * rectangle dirty on its stack, and the drawing function then copies the frame at the rectangle's
 * size and paints it. Removal dirties the rectangle as well, so that the picture left there gets
 * painted over. The list has no lock, so all of these functions must run on the same thread.
 */
#include "engine/media/camera_previews.h"

#include <vector>

#include "engine/drawing/context.h"
#include "engine/media/image_bitmap.h"
#include "engine/media/platform_camera.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/object.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "graphics/image.h"

namespace
{
// The camera is a plain pointer, so a camera must be removed from the list before it is destroyed;
// the stack is a handle, tested for validity before each use.
struct Preview
{
    ZVPlatformCamera *camera;
    ZVObjectHandle stack;
};

std::vector<Preview> &Previews()
{
    static std::vector<Preview> s_previews;
    return s_previews;
}

// The camera's rectangle while it is visible; false otherwise.
bool ShownRect(ZVPlatformCamera *p_camera, ZVRectangle &r_rect)
{
    bool t_visible = false;
    r_rect = ZVRectangle{0, 0, 0, 0};
    // The rectangle is asked for only once the camera reports itself visible, and a side of zero
    // counts as not shown.
    return p_camera->GetProperty(kZVCameraPropertyVisible, kZVCameraTypeBool, &t_visible) && t_visible &&
           p_camera->GetProperty(kZVCameraPropertyRect, kZVCameraTypeRectangle, &r_rect) && r_rect.width != 0 &&
           r_rect.height != 0;
}
} // namespace

void ZVCameraPreviewAdd(ZVPlatformCamera *p_camera, ZVObject *p_stack)
{
    Previews().push_back(Preview{p_camera, ZVObjectHandle(p_stack)});
}

void ZVCameraPreviewRemove(ZVPlatformCamera *p_camera)
{
    std::vector<Preview> &t_previews = Previews();
    for (auto t_at = t_previews.begin(); t_at != t_previews.end(); ++t_at)
        if (t_at->camera == p_camera)
        {
            ZVRectangle t_rect;
            if (ShownRect(p_camera, t_rect) && t_at->stack.IsValid())
                ZVStackDirtyRect(t_at->stack.Get(), t_rect);
            // Erasing invalidates the iterator, so the loop has to end here; one call removes one
            // entry.
            t_previews.erase(t_at);
            return;
        }
}

void ZVCameraPreviewFrameArrived(ZVPlatformCamera *p_camera)
{
    for (const Preview &t_preview : Previews())
    {
        ZVRectangle t_rect;
        if (t_preview.camera == p_camera && t_preview.stack.IsValid() && ShownRect(p_camera, t_rect))
            ZVStackDirtyRect(t_preview.stack.Get(), t_rect);
    }
}

void ZVCameraPreviewsDraw(ZVCard *p_card, ZVContext *p_context, const ZVRectangle &p_dirty)
{
    for (const Preview &t_preview : Previews())
    {
        ZVRectangle t_rect;
        // IsValid has to come before Get, and the overlap test after ShownRect, which fills
        // t_rect.
        if (!t_preview.stack.IsValid() || t_preview.stack.Get() != p_card->GetStack().Get() ||
            !ShownRect(t_preview.camera, t_rect) || ZVU_intersect_rect(t_rect, p_dirty).width == 0)
            continue;
        ZVImageBitmap *t_bitmap = nullptr;
        if (!t_preview.camera->CopyFrame(t_rect.width, t_rect.height, t_bitmap))
        {
            // No frame yet: the preview's area is black, as an empty video window is.
            p_context->SetForeground(ZVColor{0, 0, 0});
            p_context->FillRect(t_rect, false);
            continue;
        }
        // The raster points at the bitmap's own pixels, so the bitmap is destroyed only after the
        // image has been drawn and released.
        ZVGRaster t_raster = {kZVGRasterFormatPremultipliedARGB, t_bitmap->width, t_bitmap->height, t_bitmap->stride,
                              t_bitmap->pixels};
        ZVGImageRef t_image = nullptr;
        if (ZVGImageCreateWithRaster(t_raster, t_image))
        {
            ZVImageDescriptor t_descriptor;
            t_descriptor.image = t_image;
            p_context->DrawImage(t_descriptor, 0, 0, uint16_t(t_bitmap->width), uint16_t(t_bitmap->height), t_rect.x,
                                 t_rect.y);
            ZVGImageRelease(t_image);
        }
        ZVImageBitmapDestroy(t_bitmap);
    }
}
