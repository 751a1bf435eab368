// The magnifier's view of an image being painted on: the stack "Magnify" shows a region of the image's
// card enlarged by the factor, pixel for pixel, and its magnifier control hands its mouse back to the
// image's paint tools at the pixel under the pointer. The image draws a striped frame around the region.
#include "engine/media/image_magnifier.h"

#include <algorithm>
#include <new>

#include "engine/controls/magnifier.h"
#include "engine/drawing/context.h"
#include "engine/media/image.h"
#include "engine/media/image_mutable_rep.h"
#include "engine/objects/drawing_services.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/stack_list.h"
#include "engine/objects/modifier_keys.h"
#include "engine/objects/paint_services.h"
#include "engine/runtime/event_queue.h"
#include "engine/runtime/screen.h"
#include "engine/stacks/card.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "foundation/name.h"
#include "graphics/image.h"

namespace
{

// Links the image being painted with the "Magnify" stack through one shared state. Opening sizes
// the window, centres the region on a point and posts a delayed message; ZVImageMagnifierTimer
// posts it again on each run, moving the frame's stripes until the magnifier closes. The functions
// installed by ZVImageMagnifierInstallSeam turn the control's mouse positions into card points for
// the image's editable rep, and draw an enlarged snapshot of the card. The region is in image
// coordinates while the pointer and drag point are in card coordinates, so the image's origin is
// added or subtracted wherever they meet.
struct MagnifierState
{
    // Enlarged pixels per image pixel on each axis. It is used as a divisor, so it must never be
    // 0.
    int16_t factor = 8;
    // Image coordinates.
    ZVRectangle region{0, 0, 0, 0};
    // Runs from 0 to 7 and wraps; it shifts the frame's stripes.
    uint8_t phase = 0;
    // The pointer's last place, as a card point of the image.
    ZVPoint pointer{0, 0};
    // Where the frame drag has got to (card coordinates).
    ZVPoint drag_point{0, 0};
};
// One state serves every image, so the entry points that act on the region first check that their
// image is the magnified one.
MagnifierState s_magnifier;

// The tools that are no paint tools and close the magnifier.
constexpr uint32_t kToolButton = 4;
constexpr uint32_t kToolField = 8;
constexpr uint32_t kToolGraphic = 9;
constexpr uint32_t kToolScrollbar = 21;
constexpr uint32_t kToolPlayer = 22;
constexpr uint32_t kToolBrowser = 23;

ZVImage *MagnifiedImage()
{
    return ZVImageCast(ZVMagnifierGetMagnifiedImage());
}

ZVCard *CardOf(ZVImage *p_image)
{
    ZVStack *t_stack = ZVStackFromObject(p_image->GetStack().Get());
    return t_stack != nullptr ? t_stack->GetCurrentCard() : nullptr;
}

// The region moved and cut into the part of the image that its card shows (image coordinates).
void ClampRegion(ZVImage *p_image)
{
    ZVRectangle t_image = p_image->GetRect();
    ZVCard *t_card = CardOf(p_image);
    ZVRectangle t_visible = t_image;
    if (t_card != nullptr)
        t_visible = ZVU_intersect_rect(t_image, ZVRectangle{0, 0, t_card->GetRect().width, t_card->GetRect().height});
    // From card to image coordinates. An image at x -20, 100 wide, on a card 60 wide shows card
    // columns 0 to 59, which are image columns 20 to 79.
    t_visible = ZVU_offset_rect(t_visible, -t_image.x, -t_image.y);
    ZVRectangle &r = s_magnifier.region;
    // The size is cut before the position: std::clamp needs its upper bound not to be below the
    // lower, and a region wider than the visible part would break that.
    r.width = std::min(r.width, t_visible.width);
    r.height = std::min(r.height, t_visible.height);
    // With the visible part starting at 20 and 60 wide, a region 32 wide may start anywhere from
    // 20 to 48.
    r.x = int16_t(std::clamp<int32_t>(r.x, t_visible.x, t_visible.x + t_visible.width - r.width));
    r.y = int16_t(std::clamp<int32_t>(r.y, t_visible.y, t_visible.y + t_visible.height - r.height));
}

// The tools that paint through the magnifier.
bool PaintsThroughMagnifier(uint32_t p_tool)
{
    switch (p_tool)
    {
    case kZVPaintToolBrush:
    case kZVPaintToolBucket:
    case kZVPaintToolCurve:
    case kZVPaintToolEraser:
    case kZVPaintToolPencil:
    case kZVPaintToolPolygon:
    case kZVPaintToolSelect:
    case kZVPaintToolSpray:
        return true;
    default:
        return false;
    }
}

uint32_t ToolOf(ZVImage *p_image)
{
    // The stack's own tool counts when the image has a stack; otherwise the engine-wide tool does.
    ZVObjectHandle t_stack = p_image->GetStack();
    return t_stack.IsValid() ? ZVStackGetCurrentTool(t_stack.Get()) : g_engine.tool;
}

ZVMutableImageRep *EditedRep(ZVImage *p_image)
{
    // The cast holds only while the image is being edited, so callers get null at other times and
    // must test for it.
    return p_image->IsEditing() ? static_cast<ZVMutableImageRep *>(p_image->GetRep()) : nullptr;
}

void RedrawMagnifier()
{
    if (ZVControl *t_magnifier = static_cast<ZVControl *>(ZVMagnifierGetOpen()))
        t_magnifier->Redraw();
}

// ---- The magnifier control's entries (the paint seam).

bool MagnifyMouseMove(ZVObject *p_image, int32_t p_x, int32_t p_y)
{
    ZVImage *t_image = ZVImageCast(p_image);
    if (t_image == nullptr)
        return false;
    ZVPoint t_point = ZVImageMagnifierToCard(t_image, p_x, p_y);
    // Remembered even when nothing is being edited, because MagnifyMouseDown gets no position and
    // works from this one.
    s_magnifier.pointer = t_point;
    if (ZVMutableImageRep *t_rep = EditedRep(t_image))
        t_rep->MouseMove(t_point.x, t_point.y);
    return true;
}

bool MagnifyMouseDown(ZVObject *p_image, uint32_t p_button)
{
    ZVImage *t_image = ZVImageCast(p_image);
    // A second button pressed while one is held is ignored; MagnifyMouseUp clears the state again.
    if (t_image == nullptr || t_image->GetState(kZVControlStatePressed))
        return false;
    uint32_t t_modifiers = ZVEngineGetMouseState().modifiers;
    // The dropper comes before the Control test below, since with this tool Control chooses the
    // brush colour instead of closing the magnifier.
    if (ToolOf(t_image) == kZVPaintToolDropper)
    {
        // The colour is picked as the magnifier shows it: the enlarged pixel under the pointer, in the
        // "Magnify" stack's window (Control picks the brush colour, else the pen colour).
        ZVControl *t_magnifier = static_cast<ZVControl *>(ZVMagnifierGetOpen());
        ZVObject *t_window = t_magnifier != nullptr ? t_magnifier->GetStack().Get() : nullptr;
        ZVPoint t_origin = t_magnifier != nullptr ? ZVPoint{t_magnifier->GetRect().x, t_magnifier->GetRect().y}
                                                  : ZVPoint{0, 0};
        int32_t f = s_magnifier.factor;
        // The reverse of ZVImageMagnifierToCard. With the image at 100, the region at 10, the
        // factor 8 and the control at 0, card x 113 gives (113 - 100 - 10) * 8 = 24, the left edge
        // of that enlarged pixel.
        int32_t t_x = (s_magnifier.pointer.x - t_image->GetRect().x - s_magnifier.region.x) * f + t_origin.x;
        int32_t t_y = (s_magnifier.pointer.y - t_image->GetRect().y - s_magnifier.region.y) * f + t_origin.y;
        if (g_engine.screen != nullptr)
            g_engine.screen->PickColorAtPoint(t_window, t_x, t_y, t_modifiers, nullptr);
        if (ZVCard *t_card = CardOf(t_image))
            t_card->Message(kZVNameColorChanged);
        return true;
    }
    if ((t_modifiers & kZVModifierControl) != 0)
    {
        ZVImageCloseMagnifier(t_image, true);
        return false;
    }
    uint32_t t_tool = ToolOf(t_image);
    // BeginEditing stands last so that a press which will not paint never starts an edit.
    if (PaintsThroughMagnifier(t_tool) && (p_button == 1 || p_button == 3) && t_image->BeginEditing())
    {
        ZVMutableImageRep *t_rep = EditedRep(t_image);
        t_image->SetState(kZVControlStatePressed, true);
        // Moves that came before editing began had no rep to go to, so the last position is sent
        // now and the press starts at the right pixel.
        t_rep->MouseMove(s_magnifier.pointer.x, s_magnifier.pointer.y);
        return t_rep->MouseDown(p_button);
    }
    return false;
}

bool MagnifyMouseUp(ZVObject *p_image, uint32_t p_button)
{
    ZVImage *t_image = ZVImageCast(p_image);
    if (t_image == nullptr)
        return false;
    // Cleared even when there is no rep to tell; otherwise MagnifyMouseDown would refuse every
    // later press.
    t_image->SetState(kZVControlStatePressed, false);
    ZVMutableImageRep *t_rep = EditedRep(t_image);
    return t_rep != nullptr && t_rep->MouseUp(p_button);
}

bool MagnifyDoubleDown(ZVObject *p_image, uint32_t p_button)
{
    ZVImage *t_image = ZVImageCast(p_image);
    ZVMutableImageRep *t_rep = t_image != nullptr ? EditedRep(t_image) : nullptr;
    return t_rep != nullptr && t_rep->DoubleDown(p_button);
}

bool MagnifyDoubleUp(ZVObject *p_image, uint32_t p_button)
{
    ZVImage *t_image = ZVImageCast(p_image);
    ZVMutableImageRep *t_rep = t_image != nullptr ? EditedRep(t_image) : nullptr;
    return t_rep != nullptr && t_rep->DoubleUp(p_button);
}

void MagnifyDraw(ZVObject *p_image, ZVContext *p_context, const ZVRectangle &)
{
    ZVImage *t_image = ZVImageCast(p_image);
    ZVControl *t_magnifier = static_cast<ZVControl *>(ZVMagnifierGetOpen());
    if (t_image == nullptr || t_magnifier == nullptr)
        return;
    ZVImageBitmap *t_view = ZVImageRenderMagnified(t_image);
    if (t_view == nullptr)
        return;
    // The raster points at the view's own pixels, so the view is destroyed last, after the drawing
    // is done and the image released. The area to redraw is ignored and the whole view is drawn.
    ZVGRaster t_raster = {kZVGRasterFormatUnpremultipliedARGB, t_view->width, t_view->height, t_view->stride,
                          t_view->pixels};
    ZVGImageRef t_drawn = nullptr;
    if (ZVGImageCreateWithRaster(t_raster, t_drawn))
    {
        ZVImageDescriptor t_descriptor;
        t_descriptor.image = t_drawn;
        p_context->DrawImage(t_descriptor, 0, 0, uint16_t(t_view->width), uint16_t(t_view->height),
                             t_magnifier->GetRect().x, t_magnifier->GetRect().y);
        ZVGImageRelease(t_drawn);
    }
    ZVImageBitmapDestroy(t_view);
}

void EndMagnify(ZVObject *p_image)
{
    // Only detaches the image; the window is left as it is.
    if (ZVImage *t_image = ZVImageCast(p_image))
        ZVImageCloseMagnifier(t_image, false);
}

} // namespace

ZVRectangle ZVImageGetMagnifiedRegion()
{
    return s_magnifier.region;
}

int32_t ZVImageGetMagnification()
{
    return s_magnifier.factor;
}

void ZVImageOpenMagnifier(ZVImage *p_image, ZVPoint p_point)
{
    ZVImage *t_old = MagnifiedImage();
    // Only one image is magnified at a time. The old one is detached but the window stays open for
    // the new one.
    if (t_old != nullptr && t_old != p_image)
        ZVImageCloseMagnifier(t_old, false);
    // Set before the stack is looked up, so without a "Magnify" stack the image keeps this state
    // but has no region, window or timer.
    p_image->SetState(kZVImageStateMagnify, true);
    ZVStack *t_magnify = ZVStackFromObject(ZVStackFindStackByName(p_image->GetStack().Get(), ZVNAME("Magnify")));
    if (t_magnify == nullptr)
    {
        p_image->Redraw();
        return;
    }
    ZVMagnifierSetMagnifiedImage(p_image);
    int32_t f = s_magnifier.factor;
    ZVRectangle t_image = p_image->GetRect();
    ZVRectangle t_rect = t_magnify->GetRect();
    // The window shows at most 32 image pixels a side: a 100 by 20 image at factor 8 gets a window
    // of 256 by 160.
    t_rect.width = uint16_t(std::min<int32_t>(t_image.width, 32) * f);
    t_rect.height = uint16_t(std::min<int32_t>(t_image.height, 32) * f);
    // The window may grow until it shows the whole image, capped at 65535 because the limits are
    // 16 bits wide.
    t_magnify->SetSizeLimits(t_magnify->GetMinWidth(), t_magnify->GetMinHeight(),
                             uint16_t(std::min<int32_t>(t_image.width * f, 65535)),
                             uint16_t(std::min<int32_t>(t_image.height * f, 65535)));
    t_magnify->SetRect(t_rect);
    ZVRectangle &r = s_magnifier.region;
    // Taken back from the window's size, so 256 / 8 gives 32 pixels.
    r.width = uint16_t(t_rect.width / f);
    r.height = uint16_t(t_rect.height / f);
    // Centred on the point, which is in image coordinates: 50 with a width of 32 starts at 34.
    // Near an edge this can fall outside the image, and ClampRegion pulls it back.
    r.x = int16_t(p_point.x - r.width / 2);
    r.y = int16_t(p_point.y - r.height / 2);
    ClampRegion(p_image);
    if (!t_magnify->IsOpen())
        ZVStackOpenInMode(t_magnify, kZVStackModePalette);
    p_image->Redraw();
    RedrawMagnifier();
    // Starts the timer chain that animates the frame.
    if (g_engine.screen != nullptr)
        g_engine.screen->DelayMessage(p_image, kZVNameInternal2, g_engine.move_speed);
}

void ZVImageCloseMagnifier(ZVImage *p_image, bool p_close_window)
{
    // Either sign is enough to go on, so an image that has only the state, as when no "Magnify"
    // stack was found, is still cleaned up.
    if (!p_image->GetState(kZVImageStateMagnify) && MagnifiedImage() != p_image)
        return;
    p_image->SetState(kZVImageStateMagnify, false);
    p_image->Redraw();
    // The image is detached before the window closes, so if closing leads back here for the same
    // image, the first test ends that call at once.
    if (MagnifiedImage() == p_image)
        ZVMagnifierSetMagnifiedImage(nullptr);
    if (!p_close_window)
        return;
    ZVStack *t_magnify = ZVStackFromObject(ZVStackFindStackByName(p_image->GetStack().Get(), ZVNAME("Magnify")));
    if (t_magnify != nullptr && t_magnify->IsOpen())
        t_magnify->Close();
}

ZVPoint ZVImageMagnifierToCard(ZVImage *p_image, int32_t p_x, int32_t p_y)
{
    // With no magnifier open the position is taken as relative to 0, 0.
    ZVRectangle t_origin{0, 0, 0, 0};
    if (ZVControl *t_magnifier = static_cast<ZVControl *>(ZVMagnifierGetOpen()))
        t_origin = t_magnifier->GetRect();
    int32_t f = s_magnifier.factor;
    // Whole-number division gives all eight enlarged columns of a pixel the same result: x 24 to
    // 31 all give 3, which with the image at 100 and the region at 10 is card x 113.
    return ZVPoint{int16_t((p_x - t_origin.x) / f + p_image->GetRect().x + s_magnifier.region.x),
                   int16_t((p_y - t_origin.y) / f + p_image->GetRect().y + s_magnifier.region.y)};
}

ZVImageBitmap *ZVImageRenderMagnified(ZVImage *p_image)
{
    ZVCard *t_card = CardOf(p_image);
    const ZVRectangle &r = s_magnifier.region;
    if (t_card == nullptr || r.width == 0 || r.height == 0)
        return nullptr;
    // Everything on the card under the region is enlarged, not only the image.
    ZVRectangle t_area = ZVU_offset_rect(r, p_image->GetRect().x, p_image->GetRect().y);
    // The snapshot is taken at actual size, one pixel per card pixel, and enlarged below. The
    // caller owns the view that is returned.
    ZVImageBitmap *t_region = g_zv_drawing_services->render_snapshot(t_card, t_area, r.width, r.height, false);
    if (t_region == nullptr)
        return nullptr;
    int32_t f = s_magnifier.factor;
    ZVImageBitmap *t_view = nullptr;
    if (ZVImageBitmapCreate(t_region->width * uint32_t(f), t_region->height * uint32_t(f), t_view))
        for (uint32_t y = 0; y < t_view->height; y++)
        {
            // Each source pixel becomes a block of factor by factor equal pixels without
            // smoothing; rows 0 to 7 of the view all read row 0.
            const uint32_t *t_from = t_region->Row(y / uint32_t(f));
            uint32_t *t_to = t_view->Row(y);
            for (uint32_t x = 0; x < t_view->width; x++)
                t_to[x] = t_from[x / uint32_t(f)];
        }
    if (t_view != nullptr)
        ZVImageBitmapCheckTransparency(t_view);
    ZVImageBitmapDestroy(t_region);
    return t_view;
}

void ZVImageDrawMagnifierFrame(ZVImage *p_image, ZVContext *p_context)
{
    if (!p_image->GetState(kZVImageStateMagnify) || MagnifiedImage() != p_image)
        return;
    ZVRectangle t_rect = ZVU_offset_rect(s_magnifier.region, p_image->GetRect().x, p_image->GetRect().y);
    // Eight one-pixel rings, striped in pairs that move one step with each phase.
    for (int32_t n = 1; n <= 8; n++)
    {
        // At phase 0 rings 1, 2, 5 and 6 are white and 3, 4, 7 and 8 black. At phase 1 the black
        // rings are 2, 3, 6 and 7, so the stripes travel inward and look the same again every four
        // phases.
        bool t_dark = ((n + s_magnifier.phase - 1) & 2) != 0;
        p_context->SetForeground(t_dark ? ZVColor{0, 0, 0} : ZVColor{0xffff, 0xffff, 0xffff});
        // Reducing by a negative amount grows the rectangle, so ring n lies n pixels outside the
        // region and the region itself stays uncovered.
        p_context->DrawRect(ZVU_reduce_rect(t_rect, -n), false);
    }
}

// The frame is the 8 pixels around the region: a press there drags the region.
bool ZVImageMagnifierBeginFrameDrag(ZVImage *p_image, int32_t p_x, int32_t p_y)
{
    if (!p_image->GetState(kZVImageStateMagnify) || MagnifiedImage() != p_image)
        return false;
    ZVRectangle t_region = ZVU_offset_rect(s_magnifier.region, p_image->GetRect().x, p_image->GetRect().y);
    // Refused inside the region, where the press belongs to the image, and beyond the frame.
    if (ZVU_point_in_rect(t_region, p_x, p_y) || !ZVU_point_in_rect(ZVU_reduce_rect(t_region, -8), p_x, p_y))
        return false;
    s_magnifier.drag_point = ZVPoint{int16_t(p_x), int16_t(p_y)};
    p_image->SetState(kZVImageStateMagnifierDrag, true);
    return true;
}

void ZVImageMagnifierFrameDragTo(ZVImage *p_image, int32_t p_x, int32_t p_y)
{
    // The old area, frame included, must be worked out before the region moves, or the old stripes
    // could not be erased.
    ZVRectangle t_old =
        ZVU_reduce_rect(ZVU_offset_rect(s_magnifier.region, p_image->GetRect().x, p_image->GetRect().y), -8);
    ZVRectangle &r = s_magnifier.region;
    int16_t t_x = r.x, t_y = r.y;
    r.x = int16_t(r.x + p_x - s_magnifier.drag_point.x);
    r.y = int16_t(r.y + p_y - s_magnifier.drag_point.y);
    ClampRegion(p_image);
    // The pointer's place advances only as far as the region could follow it.
    s_magnifier.drag_point.x = int16_t(s_magnifier.drag_point.x + r.x - t_x);
    // If the region is at 5 and the pointer goes from 100 to 90, the region stops at 0 and the
    // drag point at 95. On the way back the region stays still until the pointer passes 95, so the
    // two keep their distance.
    s_magnifier.drag_point.y = int16_t(s_magnifier.drag_point.y + r.y - t_y);
    ZVRectangle t_new = ZVU_reduce_rect(ZVU_offset_rect(r, p_image->GetRect().x, p_image->GetRect().y), -8);
    p_image->RedrawRect(ZVU_union_rect(t_old, t_new));
    RedrawMagnifier();
}

uint32_t ZVImageGetAntsPhase()
{
    return s_magnifier.phase;
}

void ZVImageAdvanceAntsPhase()
{
    // The mask wraps 7 back to 0.
    s_magnifier.phase = uint8_t((s_magnifier.phase + 1) & 7);
}

void ZVImageMagnifierTimer(ZVImage *p_image)
{
    // Returning without posting again ends the chain, so a message still pending for an image that
    // is no longer magnified does nothing.
    if (!p_image->GetState(kZVImageStateMagnify) || MagnifiedImage() != p_image)
        return;
    // The tool is looked at on each run, so switching to one of these closes the magnifier at the
    // next tick, not at the moment of the switch.
    switch (uint32_t t_tool = ToolOf(p_image))
    {
    case kToolButton:
    case kToolField:
    case kToolGraphic:
    case kZVPaintToolHelp:
    case kToolScrollbar:
    case kToolPlayer:
    case kToolBrowser:
        ZVImageCloseMagnifier(p_image, true);
        return;
    default:
        // Numbers outside 1 to 26 also close it; the other tools in that range leave it open, even
        // those that cannot paint through it.
        if (t_tool < 1 || t_tool > 26)
        {
            ZVImageCloseMagnifier(p_image, true);
            return;
        }
    }
    ZVImageAdvanceAntsPhase();
    // Only the region and its 8-pixel frame are redrawn, not the whole image.
    p_image->RedrawRect(
        ZVU_reduce_rect(ZVU_offset_rect(s_magnifier.region, p_image->GetRect().x, p_image->GetRect().y), -8));
    if (g_engine.screen != nullptr)
        g_engine.screen->DelayMessage(p_image, kZVNameInternal2, g_engine.move_speed);
}

void ZVImageRedrawMagnified(ZVImage *p_image)
{
    // Does nothing for an image that is not the magnified one, so callers need not check first.
    if (p_image->GetState(kZVImageStateMagnify) && MagnifiedImage() == p_image)
        RedrawMagnifier();
}

void ZVImageMagnifierInstallSeam(ZVPaintServices &x_services)
{
    // The handlers are private to this source, and these pointers are the only way to reach them
    // from outside; until this has run, the magnifier control cannot call them.
    x_services.magnify_mouse_move = MagnifyMouseMove;
    x_services.magnify_mouse_down = MagnifyMouseDown;
    x_services.magnify_mouse_up = MagnifyMouseUp;
    x_services.magnify_double_down = MagnifyDoubleDown;
    x_services.magnify_double_up = MagnifyDoubleUp;
    x_services.magnify_draw = MagnifyDraw;
    x_services.end_magnify = EndMagnify;
}
