/*
 * Turns a path, a resource name or a block of encoded bytes into a canvas image. Each entry point
 * obtains an image representation and passes it to GiveFrame, which takes the pixels of its first
 * frame, or of a vector drawing played into a fresh bitmap, and wraps them as a canvas value. The
 * caller's image is replaced only at the very end, so a failure leaves the old one in place.
 * Failures are mostly reported as a pending error and not through a return value.
 */
#include "engine/exec/canvas_images.h"

#include "engine/exec/engine_module.h"
#include "engine/media/image_bitmap.h"
#include "engine/media/image_rep.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/extension_services.h"
#include "engine/objects/object.h"
#include "engine/runtime/system_front_end.h"
#include "engine/stacks/stack.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/string.h"
#include "foundation/string_format.h"
#include "graphics/drawing_player.h"
#include "graphics/raster.h"
#include "modules/canvas/canvas.h"

namespace
{

// A compiled drawing played at its own size into a transparent bitmap (null when it has no size).
ZVImageBitmap *PlayDrawing(ZVVectorImageRep *p_rep)
{
    uint32_t t_width = 0, t_height = 0;
    ZVImageBitmap *t_bitmap = nullptr;
    if (!p_rep->GetGeometry(t_width, t_height) || t_width == 0 || t_height == 0 ||
        !ZVImageBitmapCreate(t_width, t_height, t_bitmap))
        return nullptr;
    // The drawing need not cover every pixel, so the bitmap must start out transparent.
    ZVImageBitmapClear(t_bitmap);
    ZVGContextRef t_context = nullptr;
    // The context draws straight into the bitmap's pixels, so the bitmap must outlive it.
    if (!ZVGContextCreateWithPixels(t_width, t_height, t_bitmap->stride, t_bitmap->pixels, true, t_context))
    {
        ZVImageBitmapDestroy(t_bitmap);
        return nullptr;
    }
    ZVGRectangle t_area = {0, 0, float(t_width), float(t_height)};
    // Both rectangles are the full area, so nothing is scaled or cut off.
    ZVGContextPlayDrawing(t_context, p_rep->GetBytes(), p_rep->GetLength(), t_area, t_area, nullptr);
    ZVGContextRelease(t_context);
    // GiveFrame labels the pixels as unpremultiplied, so they are converted here: half-transparent
    // red stored as 128 goes back to 255.
    ZVImageBitmapUnpremultiply(t_bitmap);
    return t_bitmap;
}

// The first frame of the representation (which this consumes) as a canvas image; false with the maker's
// error pending when it gives no picture.
bool GiveFrame(ZVImageRep *p_rep, bool (*p_throw)(), ZVValueRef &r_image)
{
    // Two markers record how the pixels are held: t_played for a bitmap this function must
    // destroy, t_locked for a frame borrowed from the representation, which must be unlocked.
    ZVImageBitmap *t_bitmap = nullptr;
    ZVImageBitmap *t_played = nullptr;
    bool t_locked = false;
    if (p_rep->GetKind() == kZVImageRepKindVector)
        t_bitmap = t_played = PlayDrawing(static_cast<ZVVectorImageRep *>(p_rep));
    else
        t_locked = p_rep->LockBitmapFrame(0, 1.0f, t_bitmap) && t_bitmap != nullptr;
    ZVGImageRef t_image = nullptr;
    bool t_made = false;
    if (t_bitmap != nullptr && t_bitmap->width > 0 && t_bitmap->height > 0)
    {
        ZVGRaster t_raster = {kZVGRasterFormatUnpremultipliedARGB, t_bitmap->width, t_bitmap->height,
                              t_bitmap->stride, t_bitmap->pixels};
        t_made = ZVGImageCreateWithRaster(t_raster, t_image);
    }
    if (t_locked)
        p_rep->UnlockBitmapFrame(0, t_bitmap);
    if (t_played != nullptr)
        ZVImageBitmapDestroy(t_played);
    // Reached on success and failure alike, and only after the frame is unlocked, since the frame
    // belongs to the representation.
    p_rep->Release();
    if (!t_made)
        return p_throw();
    ZVValueRef t_value = nullptr;
    bool t_ok = ZVCanvasImageCreateWithZVGImage(t_image, t_value);
    ZVGImageRelease(t_image);
    if (!t_ok)
        return false;
    // The old image is released only once the new one exists.
    ZVValueRelease(r_image);
    r_image = t_value;
    return true;
}

void FromFile(ZVStringRef p_path, ZVValueRef &r_image)
{
    ZVImageRep *t_rep = nullptr;
    if (!ZVImageRepGetReferenced(p_path, t_rep) || t_rep == nullptr)
    {
        // Drops whatever error the loader left, so that the canvas error is the one pending.
        ZVErrorReset();
        ZVCanvasThrowImageRepReferenced();
        return;
    }
    GiveFrame(t_rep, ZVCanvasThrowImageRepReferenced, r_image);
}

} // namespace

void ZVCanvasImageMakeWithPath(ZVStringRef p_path, ZVValueRef &r_image)
{
    // Without a default target the call ends quietly: no error is raised and the image stays as it
    // was.
    ZVObject *t_target = ZVEngineGetDefaultTarget();
    if (t_target == nullptr)
        return;
    if (ZVU_path_is_absolute(p_path))
    {
        FromFile(p_path, r_image);
        return;
    }
    ZVAutoRelease<ZVStringRef> t_resolved;
    ZVStack *t_stack = ZVStackFromObject(t_target->GetStack().Get());
    if (t_stack == nullptr || !t_stack->ResolveFilePath(p_path, t_resolved.Out()) ||
        !ZVSystemExists(t_resolved.Get(), true))
    {
        // The first attempt may have left a path to a file that does not exist; it is let go
        // before the holder is filled again.
        t_resolved.Reset();
        if (!ZVSystemResolvePath(p_path, t_resolved.Out()))
        {
            ZVCanvasThrowImageRepReferenced();
            return;
        }
    }
    FromFile(t_resolved.Get(), r_image);
}

void ZVCanvasImageMakeWithResourceFile(ZVStringRef p_name, ZVValueRef &r_image)
{
    ZVAutoRelease<ZVStringRef> t_folder;
    // A failed lookup, a null folder and an empty one all mean that there is nowhere to look, and
    // raise the same error.
    if (!g_zv_extension_services->get_current_resource_path(t_folder.Out()) || t_folder.Get() == nullptr ||
        ZVStringIsEmpty(t_folder.Get()))
    {
        ZVCanvasThrowImageRepReferenced();
        return;
    }
    ZVAutoRelease<ZVStringRef> t_path;
    if (!ZVStringFormat(t_path.Out(), "%@/%@", t_folder.Get(), p_name))
        return;
    FromFile(t_path.Get(), r_image);
}

void ZVCanvasImageMakeWithData(ZVDataRef p_data, ZVValueRef &r_image)
{
    ZVImageRep *t_rep = nullptr;
    if (!ZVImageRepCreateWithData(ZVDataGetBytePtr(p_data), ZVDataGetLength(p_data), t_rep) || t_rep == nullptr)
    {
        ZVErrorReset();
        ZVCanvasThrowImageRepData();
        return;
    }
    GiveFrame(t_rep, ZVCanvasThrowImageRepData, r_image);
}
