// Which of a button's icons it shows in its state, and an icon drawn by the button's iconGravity into the
// button less its margins and border.
#include <algorithm>
#include <cmath>

#include "engine/controls/button.h"
#include "engine/drawing/context.h"
#include "engine/media/image.h"
#include "engine/media/image_bitmap.h"
#include "engine/runtime/event_queue.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "graphics/image.h"

namespace
{

// The gravities of Interface.ButtonGravity.
enum Gravity : uint32_t
{
    // The values start at 1 and run without gaps, because DrawIconWithGravity takes every number
    // from kLeft to kResizeAspectFill as a gravity and turns away 0 and anything above.
    kLeft = 1,
    kTop,
    kRight,
    kBottom,
    kTopLeft,
    kTopRight,
    kBottomLeft,
    kBottomRight,
    kCenter,
    kResize,
    kResizeAspect,
    kResizeAspectFill,
};

// One side's inset; when the two insets of an axis cross over, both meet at the midpoint.
void InsetAxis(int32_t p_start, int32_t p_length, int32_t p_near, int32_t p_far, int32_t &r_start, int32_t &r_length)
{
    // With a length of 10 and insets of 6 and 6 the sum 12 is too much, so the area becomes a
    // point 5 past the start with length 0, never a negative length.
    if (p_near + p_far >= p_length)
    {
        r_start = p_start + p_length / 2;
        r_length = 0;
        return;
    }
    r_start = p_start + p_near;
    r_length = p_length - p_near - p_far;
}

} // namespace

// One state picks the slot, tested in order: disabled, armed, hilited, then hover or visited. The
// result is an image id, or 0 when there is nothing to show.
uint32_t ZVButton::GetShownIcon()
{
    if (m_icons == nullptr)
        return 0;
    // Hover counts only when a hover icon is set. Otherwise a visited button under the pointer
    // would lose its visited icon to the plain one.
    bool t_hover = m_hover != 0 && m_icons[kZVButtonIconHover] != 0;
    uint32_t t_slot;
    if (GetFlag(kZVObjectFlagDisabled))
        t_slot = kZVButtonIconDisabled;
    else if (GetState(kZVButtonStateArmed))
        t_slot = (ZVEngineGetMouseState().buttons_down & 1u) != 0 ? kZVButtonIconHilite
                 : t_hover                                         ? kZVButtonIconHover
                                                                   : kZVButtonIconArmed;
    else if (GetCardHilite(0))
        t_slot = kZVButtonIconHilite;
    else
        t_slot = t_hover ? kZVButtonIconHover : GetState(kZVButtonStateVisited) ? kZVButtonIconVisited : kZVButtonIconIcon;
    // A state without an icon of its own falls back to the plain icon, which may itself be 0.
    return m_icons[t_slot] != 0 ? m_icons[t_slot] : m_icons[kZVButtonIconIcon];
}

void ZVButton::UpdateIcon()
{
    uint32_t t_icon = GetShownIcon();
    if (t_icon == m_shown_icon)
        return;
    m_shown_icon = t_icon;
    Redraw();
}

void ZVButtonNoteIconDrawn(ZVButton *p_button, ZVImage *p_image)
{
    // The image keeps the button among the objects showing it, so that a new frame (an animation's, which
    // goes on while the image itself is hidden) redraws the button.
    p_image->AddReference(p_button);
    p_image->NoteFrameDrawn(true);
}

void ZVButton::ReleaseImageReference(ZVObject *p_image, bool p_destroying)
{
    // The shown id is resolved again, so losing the image of a state not on display costs no
    // redraw. A destroyed image redraws without that test.
    if (p_destroying || ZVStackResolveImageById(this, GetShownIcon()) == p_image)
        Redraw();
}

void ZVButton::SetHover(bool p_hover)
{
    if ((m_hover != 0) == p_hover)
        return;
    m_hover = p_hover ? 1 : 0;
    Redraw();
}

bool ZVButton::DrawIconWithGravity(ZVContext *p_context, uint32_t p_id)
{
    // False means that no gravity applies or there is no icon id. True means that gravity governs
    // the icon, even when its image is absent or empty and nothing is drawn.
    uint32_t t_gravity = GetIconGravity();
    if (t_gravity < kLeft || t_gravity > kResizeAspectFill || p_id == 0)
        return false;
    ZVImage *t_image = ZVImageCast(ZVStackResolveImageById(this, p_id));
    ZVImageBitmap *t_bitmap = nullptr;
    if (t_image == nullptr || !t_image->CopyBitmap(t_bitmap) || t_bitmap == nullptr || t_bitmap->width == 0 ||
        t_bitmap->height == 0)
    {
        ZVImageBitmapDestroy(t_bitmap);
        return true;
    }
    ZVButtonNoteIconDrawn(this, t_image);
    const ZVRectangle &t_rect = GetRect();
    int32_t t_border = int32_t(GetBorderWidth());
    int32_t x, y, w, h;
    InsetAxis(t_rect.x, t_rect.width, GetLeftMargin() + t_border, GetRightMargin() + t_border, x, w);
    InsetAxis(t_rect.y, t_rect.height, GetTopMargin() + t_border, GetBottomMargin() + t_border, y, h);
    double t_iw = t_bitmap->width, t_ih = t_bitmap->height;
    // The image's size in the area, then its place by the gravity's edges (centred on the other axis).
    double t_dw = t_iw, t_dh = t_ih;
    if (t_gravity == kResize)
        t_dw = w, t_dh = h;
    else if (t_gravity == kResizeAspect || t_gravity == kResizeAspectFill)
    {
        // A 40 by 40 image in a 100 by 50 area has the ratios 2.5 and 1.25. kResizeAspect takes
        // 1.25 and gives 50 by 50; kResizeAspectFill takes 2.5 and gives 100 by 100, of which the
        // clip below cuts the excess.
        double t_sx = w / t_iw, t_sy = h / t_ih;
        double t_scale = t_gravity == kResizeAspect ? std::min(t_sx, t_sy) : std::max(t_sx, t_sy);
        t_dw = t_iw * t_scale;
        t_dh = t_ih * t_scale;
    }
    bool t_left = t_gravity == kLeft || t_gravity == kTopLeft || t_gravity == kBottomLeft;
    bool t_right = t_gravity == kRight || t_gravity == kTopRight || t_gravity == kBottomRight;
    bool t_top = t_gravity == kTop || t_gravity == kTopLeft || t_gravity == kTopRight;
    bool t_bottom = t_gravity == kBottom || t_gravity == kBottomLeft || t_gravity == kBottomRight;
    double t_dx = t_left ? x : t_right ? x + w - t_dw : x + (w - t_dw) / 2;
    double t_dy = t_top ? y : t_bottom ? y + h - t_dh : y + (h - t_dh) / 2;

    // The raster points at the bitmap's own pixels, so the bitmap is destroyed last, after the
    // image made from it is released.
    ZVGRaster t_raster = {kZVGRasterFormatUnpremultipliedARGB, t_bitmap->width, t_bitmap->height, t_bitmap->stride,
                          t_bitmap->pixels};
    ZVGImageRef t_gimage = nullptr;
    if (w > 0 && h > 0 && t_dw > 0 && t_dh > 0 && ZVGImageCreateWithRaster(t_raster, t_gimage))
    {
        ZVImageDescriptor t_descriptor;
        t_descriptor.image = t_gimage;
        int16_t t_ox = int16_t(std::lround(t_dx)), t_oy = int16_t(std::lround(t_dy));
        // The transform is needed only when the size changes: 40 drawn as 50 gives a factor of
        // 1.25. The position goes to DrawImage separately.
        if (t_dw != t_iw || t_dh != t_ih)
        {
            t_descriptor.flags = kZVImageDescriptorHasTransform;
            t_descriptor.transform.a = float(t_dw / t_iw);
            t_descriptor.transform.d = float(t_dh / t_ih);
        }
        p_context->Save();
        // The edge gravities and kCenter keep the image's own size, so a large image would
        // otherwise paint over the margins and border.
        p_context->ClipToRect(ZVRectangle{int16_t(x), int16_t(y), uint16_t(w), uint16_t(h)});
        p_context->DrawImage(t_descriptor, 0, 0, uint16_t(t_bitmap->width), uint16_t(t_bitmap->height), t_ox, t_oy);
        p_context->Restore();
        ZVGImageRelease(t_gimage);
    }
    ZVImageBitmapDestroy(t_bitmap);
    return true;
}
