// An image: its current frame at its rectangle (scaled to the rectangle when the sizes differ, or stretched
// in nine parts about its centerRect), a stippled placeholder for a referenced file that could not be read,
// then its border and focus border.
#include "engine/controls/control_drawing.h"
#include "engine/media/image.h"
#include "engine/media/image_bitmap.h"
#include "engine/media/image_magnifier.h"
#include "engine/media/image_mutable_rep.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/engine_globals.h"
#include "engine/runtime/screen.h"
#include "foundation/string.h"
#include "graphics/image.h"

void ZVImage::Draw(ZVContext *p_context, const ZVRectangle &, bool p_isolated, bool)
{
    ZVControlDrawBegin(this, p_context, p_isolated);
    ZVRectangle t_rect = GetRect();
    if (GetFlag(kZVObjectFlagOpaque))
    {
        ZVObjectSetForeground(this, p_context, kZVObjectColorBack, false);
        p_context->FillRect(t_rect, false);
    }
    ZVImageBitmap *t_bitmap = nullptr;
    // With a centre rectangle the frame is drawn at its own size and the context stretches its nine parts.
    bool t_nine_part = m_center_rect.x != kZVImageNoCenterRect;
    bool t_copied = t_rect.width > 0 && t_rect.height > 0 &&
                    (t_nine_part ? CopyBitmap(t_bitmap) : CopyBitmapAtSize(t_rect.width, t_rect.height, t_bitmap)) &&
                    t_bitmap != nullptr && t_bitmap->width > 0 && t_bitmap->height > 0;
    if (!t_copied && m_rep == nullptr && m_file_name != nullptr && !ZVStringIsEmpty(m_file_name) &&
        t_rect.width > 0 && t_rect.height > 0)
        DrawPlaceholder(p_context, t_rect);
    if (t_copied)
    {
        ZVGRaster t_raster = {kZVGRasterFormatUnpremultipliedARGB, t_bitmap->width, t_bitmap->height, t_bitmap->stride,
                              t_bitmap->pixels};
        ZVGImageRef t_image = nullptr;
        if (ZVGImageCreateWithRaster(t_raster, t_image))
        {
            ZVImageDescriptor t_descriptor;
            t_descriptor.image = t_image;
            if (t_nine_part)
            {
                t_descriptor.flags = kZVImageDescriptorHasTransform | kZVImageDescriptorHasCentre;
                t_descriptor.transform.a = float(t_rect.width) / float(t_bitmap->width);
                t_descriptor.transform.d = float(t_rect.height) / float(t_bitmap->height);
                t_descriptor.centre = {float(m_center_rect.x), float(m_center_rect.y), float(m_center_rect.width),
                                       float(m_center_rect.height)};
            }
            p_context->DrawImage(t_descriptor, 0, 0, uint16_t(t_bitmap->width), uint16_t(t_bitmap->height), t_rect.x,
                                 t_rect.y);
            ZVGImageRelease(t_image);
        }
    }
    ZVImageBitmapDestroy(t_bitmap);
    NoteFrameDrawn(false);
    if (IsEditing())
        static_cast<ZVMutableImageRep *>(m_rep)->Draw(p_context);
    ZVImageDrawMagnifierFrame(this, p_context);
    ZVControlDrawFrame(this, p_context, t_rect, false);
    ZVControlDrawFocusBorder(this, p_context, t_rect);
    ZVControlDrawEnd(this, p_context, p_isolated);
}

void ZVImage::NoteFrameDrawn(bool p_elsewhere)
{
    // Drawn itself, the image starts at its first draw after it was opened or took new content. Shown by
    // another object (a button's icon, which need not be open itself), it starts whenever it is not running.
    bool t_start = GetState(kZVImageStateAnimate) || (p_elsewhere && m_repeats_left != 0 && GetFrameCount() > 1);
    SetState(kZVImageStateAnimate, false);
    if (t_start && !m_animation_scheduled)
        PostAnimationStep();
}

// A referenced file that was not found: the rectangle stippled in the back colour over the screen's
// background.
void ZVImage::DrawPlaceholder(ZVContext *p_context, const ZVRectangle &p_rect)
{
    ZVColor t_background = g_engine.screen != nullptr ? g_engine.screen->GetWhite() : ZVColor{0xFFFF, 0xFFFF, 0xFFFF};
    p_context->SetForeground(t_background);
    p_context->FillRect(p_rect, false);
    ZVObjectSetForeground(this, p_context, kZVObjectColorBack, false);
    p_context->SetFillStyle(kZVFillOpaqueStippled, nullptr, 0, 0);
    p_context->FillRect(p_rect, false);
    p_context->SetFillStyle(kZVFillSolid, nullptr, 0, 0);
}
