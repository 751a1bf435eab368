// The paint selection: drawn out with the select tool, dragged (lifting it off the bitmap into a floating
// bitmap), dropped back, cleared, flipped, rotated, pasted and made the whole image.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/media/image.h"
#include "engine/media/image_bitmap_operations.h"
#include "engine/media/image_mutable_rep.h"
#include "engine/media/image_scale.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/modifier_keys.h"
#include "engine/objects/undo_list.h"
#include "engine/runtime/event_queue.h"
#include "engine/runtime/screen.h"
#include "engine/stacks/name_constants.h"

namespace
{

// Keeps a rectangular selection, m_selection in image coordinates, whose pixels sit either in
// m_bitmap or, once lifted, in the separate m_floating. A press inside the selection starts a
// drag, which lifts the pixels the first time; mouse moves then change the rectangle and no
// pixels. EndSelection blends the floating pixels into m_bitmap wherever m_selection is by then,
// so SelectAll and a paste over a selection call it before setting the new rectangle. The mouse
// points m_current and m_anchor are in card coordinates, and m_image_rect gives the offset between
// the two systems.
uint32_t Modifiers()
{
    return ZVEngineGetMouseState().modifiers;
}

void SnapPoint(ZVPoint &x_point)
{
    ZVU_snap_to_grid(x_point.x);
    ZVU_snap_to_grid(x_point.y);
}

} // namespace

// The position may be negative or past the edge, since pixels that fall outside the destination
// are skipped. Both bitmaps must be premultiplied with alpha in the top byte, because source
// channels are added without being multiplied by alpha.
void ZVImageBitmapCompositePremultiplied(const ZVImageBitmap *p_source, ZVImageBitmap *x_destination, int32_t p_x,
                                         int32_t p_y)
{
    for (int32_t y = 0; y < int32_t(p_source->height); y++)
    {
        int32_t t_dy = p_y + y;
        if (t_dy < 0 || t_dy >= int32_t(x_destination->height))
            continue;
        const uint32_t *t_from = p_source->Row(uint32_t(y));
        uint32_t *t_to = x_destination->Row(uint32_t(t_dy));
        for (int32_t x = 0; x < int32_t(p_source->width); x++)
        {
            int32_t t_dx = p_x + x;
            if (t_dx < 0 || t_dx >= int32_t(x_destination->width))
                continue;
            uint32_t s = t_from[x], d = t_to[t_dx], t_keep = 255 - (s >> 24), t_result = 0;
            for (int t_shift = 0; t_shift < 32; t_shift += 8)
            {
                // Adding 127 rounds the division to the nearest value: 128 with alpha 128 over 255
                // gives 128 + (255 * 127 + 127) / 255 = 255.
                uint32_t c = ((s >> t_shift) & 0xff) + (((d >> t_shift) & 0xff) * t_keep + 127) / 255;
                // The cap matters when a source channel exceeds its alpha: 200 with alpha 100 over
                // 255 sums to 355, which would otherwise carry into the next channel.
                t_result |= (c > 255 ? 255 : c) << t_shift;
            }
            t_to[t_dx] = t_result;
        }
    }
    ZVImageBitmapCheckTransparency(x_destination);
}

namespace
{

void CompositeOver(const ZVImageBitmap *p_source, ZVImageBitmap *x_destination, int32_t p_x, int32_t p_y)
{
    ZVImageBitmapCompositePremultiplied(p_source, x_destination, p_x, p_y);
}

} // namespace

// A press inside the selection begins a drag, one outside it with a saved tool returns to that
// tool, and any other begins a new one-pixel selection. The hit test uses the point before it is
// snapped to the grid here.
void ZVMutableImageRep::SelectMouseDown()
{
    ZVPoint t_point = ImagePoint(m_current);
    if (HasSelection())
    {
        if (ZVU_point_in_rect(m_selection, t_point.x, t_point.y))
        {
            SnapPoint(m_current);
            m_anchor = m_current;
            m_state |= kZVMutableRepDragging;
            bool t_control = (Modifiers() & kZVModifierControl) != 0;
            if ((m_state & kZVMutableRepFloating) == 0)
                LiftSelection(!t_control);
            else if (t_control)
            {
                // A copy stays where the floating selection was.
                CompositeOver(m_floating, m_bitmap, m_selection.x, m_selection.y);
                m_state |= kZVMutableRepChanged;
            }
            return;
        }
        if (g_zv_paint_state.saved_tool != 0)
        {
            // The tool has to be read before EndSelection, which sets saved_tool back to 0.
            g_engine.tool = g_zv_paint_state.saved_tool;
            EndSelection();
            return;
        }
        EndSelection();
    }
    SnapPoint(m_current);
    m_anchor = m_current;
    t_point = ImagePoint(m_current);
    int32_t t_x = std::clamp<int32_t>(t_point.x, 0, int32_t(m_bitmap->width) - 1);
    int32_t t_y = std::clamp<int32_t>(t_point.y, 0, int32_t(m_bitmap->height) - 1);
    m_selection = ZVU_set_rect32(t_x, t_y, 1, 1);
    m_state |= kZVMutableRepSelection | kZVMutableRepInProgress;
    g_zv_paint_state.selected_image.Set(m_image);
    if (g_engine.screen != nullptr)
        g_engine.screen->DelayMessage(m_image, kZVNameInternal, g_engine.move_speed);
}

ZVRectangle ZVMutableImageRep::SelectMouseMove()
{
    SnapPoint(m_current);
    ZVRectangle t_old = ZVU_offset_rect(m_selection, m_image_rect.x, m_image_rect.y);
    int32_t t_width = int32_t(m_bitmap->width), t_height = int32_t(m_bitmap->height);
    if ((m_state & kZVMutableRepDragging) != 0)
    {
        int32_t t_x = m_selection.x + m_current.x - m_anchor.x, t_y = m_selection.y + m_current.y - m_anchor.y;
        // The selection stays inside the image. The inner max keeps the upper limit from going
        // below 0, which std::clamp doesn't allow, when the selection is larger than the image.
        int32_t t_kept_x = std::clamp<int32_t>(t_x, 0, std::max<int32_t>(0, t_width - m_selection.width));
        int32_t t_kept_y = std::clamp<int32_t>(t_y, 0, std::max<int32_t>(0, t_height - m_selection.height));
        // Take an image 100 wide at card x 0, a selection 30 wide at 60 and a pointer going from
        // 70 to 90: t_x is 80 and is held at 70. The anchor becomes 90 + 70 - 80 = 80, still 10
        // pixels into the selection.
        m_selection.x = int16_t(t_kept_x);
        m_selection.y = int16_t(t_kept_y);
        // The pointer keeps its place on the selection when an edge stopped it.
        m_anchor = ZVPoint{int16_t(m_current.x + t_kept_x - t_x), int16_t(m_current.y + t_kept_y - t_y)};
    }
    else
    {
        ZVPoint t_point = m_current;
        if ((Modifiers() & kZVModifierShift) != 0)
        {
            // Shift makes a square from the shorter distance and keeps the direction of the longer
            // one: dx = -30 with dy = 10 puts the point 10 left of the anchor.
            int32_t t_dx = t_point.x - m_anchor.x, t_dy = t_point.y - m_anchor.y;
            if (std::abs(t_dy) < std::abs(t_dx))
                t_point.x = int16_t(m_anchor.x + (t_dx < 0 ? -std::abs(t_dy) : std::abs(t_dy)));
            else
                t_point.y = int16_t(m_anchor.y + (t_dy < 0 ? -std::abs(t_dx) : std::abs(t_dx)));
        }
        ZVPoint t_far = m_anchor;
        if (g_engine.centered)
            t_far = ZVPoint{int16_t(2 * m_anchor.x - t_point.x), int16_t(2 * m_anchor.y - t_point.y)};
        ZVRectangle t_rect = ZVU_rect_from_points(t_far.x, t_far.y, t_point.x, t_point.y);
        t_rect = ZVU_intersect_rect(t_rect, m_image_rect);
        m_selection = ZVU_offset_rect(t_rect, -m_image_rect.x, -m_image_rect.y);
    }
    return ZVU_union_rect(t_old, ZVU_offset_rect(m_selection, m_image_rect.x, m_image_rect.y));
}

// Replaces m_floating with a copy of the selected pixels. If the bitmap can't be created, the
// source is untouched and m_floating is null, which is why RotateSelection tests the pointer
// afterwards.
void ZVMutableImageRep::LiftSelection(bool p_clear_source)
{
    ZVImageBitmapDestroy(m_floating);
    m_floating = nullptr;
    if (!ZVImageBitmapCreate(m_selection.width, m_selection.height, m_floating))
        return;
    ZVImageBitmapClear(m_floating);
    ZVImageBitmapCopyArea(m_bitmap, m_selection.x, m_selection.y, m_selection.width, m_selection.height, m_floating,
                          0, 0);
    if (p_clear_source)
    {
        ZVImageBitmapClearRect(m_bitmap, m_selection.x, m_selection.y, m_selection.width, m_selection.height);
        ZVImageBitmapCheckTransparency(m_bitmap);
    }
    m_state |= kZVMutableRepFloating | kZVMutableRepChanged;
}

// Blends at the current m_selection, so it must run before that rectangle is changed. The floating
// flag stays set here; EndSelection removes it.
void ZVMutableImageRep::CompositeFloating()
{
    if (m_floating == nullptr)
        return;
    CompositeOver(m_floating, m_bitmap, m_selection.x, m_selection.y);
    m_state |= kZVMutableRepChanged;
    ZVImageBitmapDestroy(m_floating);
    m_floating = nullptr;
}

void ZVMutableImageRep::EndSelection()
{
    if (!HasSelection() && m_floating == nullptr)
        return;
    CompositeFloating();
    // Only the flags go: m_selection keeps its numbers because the redraw below still needs them.
    m_state &= ~(kZVMutableRepSelection | kZVMutableRepFloating | kZVMutableRepDragging);
    if (g_zv_paint_state.selected_image.Get() == m_image)
        g_zv_paint_state.selected_image.Release();
    RedrawCard(ZVU_reduce_rect(ZVU_offset_rect(m_selection, m_image_rect.x, m_image_rect.y), -1));
    g_zv_paint_state.saved_tool = 0;
}

// Erases the pixels but keeps the selection. A floating one is emptied in place and stays
// floating, and the bitmap below it isn't touched.
void ZVMutableImageRep::ClearSelection()
{
    if (m_floating != nullptr)
        ZVImageBitmapClear(m_floating);
    else if (HasSelection())
    {
        ZVImageBitmapClearRect(m_bitmap, m_selection.x, m_selection.y, m_selection.width, m_selection.height);
        ZVImageBitmapCheckTransparency(m_bitmap);
    }
    m_state |= kZVMutableRepChanged;
    RedrawAll();
}

// Exactly one axis is mirrored. Without floating pixels, the selection or, if there is none, the
// whole image is flipped in a temporary bitmap and copied back.
void ZVMutableImageRep::FlipSelection(bool p_horizontal)
{
    if (m_floating != nullptr)
        ZVImageBitmapFlip(m_floating, p_horizontal, !p_horizontal);
    else
    {
        ZVRectangle t_rect = HasSelection() ? m_selection
                                            : ZVRectangle{0, 0, uint16_t(m_bitmap->width), uint16_t(m_bitmap->height)};
        ZVImageBitmap *t_part = nullptr;
        if (!ZVImageBitmapCreate(t_rect.width, t_rect.height, t_part))
            return;
        ZVImageBitmapClear(t_part);
        ZVImageBitmapCopyArea(m_bitmap, t_rect.x, t_rect.y, t_rect.width, t_rect.height, t_part, 0, 0);
        ZVImageBitmapFlip(t_part, p_horizontal, !p_horizontal);
        ZVImageBitmapCopyArea(t_part, 0, 0, t_rect.width, t_rect.height, m_bitmap, t_rect.x, t_rect.y);
        ZVImageBitmapDestroy(t_part);
    }
    m_state |= kZVMutableRepChanged;
    RedrawAll();
}

// Turns a copy of the pixels, trims it to its visible bounds, then either floats it about the
// selection's centre or makes it the whole image. The second happens only when nothing is selected
// and the image's location isn't locked.
void ZVMutableImageRep::RotateSelection(int32_t p_angle)
{
    int32_t t_width = int32_t(m_bitmap->width), t_height = int32_t(m_bitmap->height);
    bool t_whole = !HasSelection();
    if (t_whole)
        m_selection = ZVRectangle{0, 0, uint16_t(t_width), uint16_t(t_height)};
    ZVImageBitmap *t_source = nullptr;
    bool t_ok;
    if (t_whole)
        t_ok = ZVImageBitmapCopy(m_bitmap, t_source);
    else
    {
        if (m_floating == nullptr)
            LiftSelection(true);
        t_ok = m_floating != nullptr && ZVImageBitmapCopy(m_floating, t_source);
        if (t_ok)
            ZVImageBitmapClear(m_floating);
    }
    if (!t_ok)
        return;
    ZVImageBitmap *t_turned = nullptr;
    // The pixels are premultiplied already, so the resampling mixes them as it should.
    t_ok = ZVImageBitmapRotate(t_source, p_angle, m_image->GetResizeQuality() != kZVImageResizeNormal, 0, t_turned);
    ZVImageBitmapDestroy(t_source);
    if (!t_ok)
        return;
    ZVImageBitmapCheckTransparency(t_turned);
    ZVRectangle t_bounds = ZVImageBitmapGetOpaqueBounds(t_turned, 0);
    if (t_bounds.width == 0 || t_bounds.height == 0)
    {
        // Nothing visible turned: the area stays cleared.
        if (t_whole)
        {
            ZVImageBitmapClear(m_bitmap);
            m_state |= kZVMutableRepChanged;
        }
        ZVImageBitmapDestroy(t_turned);
        RedrawAll();
        return;
    }
    int32_t w = m_selection.width, h = m_selection.height, w2 = t_bounds.width, h2 = t_bounds.height;
    if (!t_whole || m_image->GetFlag(kZVObjectFlagLockLocation))
    {
        // The turned content keeps the selection's centre and is cut to the image.
        int32_t t_left = std::max(0, std::min(t_width - w2, m_selection.x + (w - w2) / 2));
        // A 40 x 20 selection at (10, 10) in a 100 x 80 image that turns to 20 x 40 gets left 10 +
        // 10 = 20 and top 10 - 10 = 0, so its centre stays at (30, 20).
        int32_t t_top = std::max(0, std::min(t_height - h2, m_selection.y + (h - h2) / 2));
        int32_t t_new_width = std::min(t_width, w2), t_new_height = std::min(t_height, h2);
        // Content larger than the image loses the same amount on both sides: 130 wide in an image
        // of 100 is read from 15 pixels in.
        int32_t t_cut_x = t_bounds.x + (w2 - t_new_width) / 2, t_cut_y = t_bounds.y + (h2 - t_new_height) / 2;
        ZVImageBitmap *t_floating = nullptr;
        if (!ZVImageBitmapCreate(uint32_t(t_new_width), uint32_t(t_new_height), t_floating))
        {
            ZVImageBitmapDestroy(t_turned);
            return;
        }
        ZVImageBitmapClear(t_floating);
        ZVImageBitmapCopyArea(t_turned, t_cut_x, t_cut_y, t_new_width, t_new_height, t_floating, 0, 0);
        // The old floating bitmap goes only once the new one exists.
        ZVImageBitmapDestroy(m_floating);
        m_floating = t_floating;
        m_selection = ZVU_set_rect32(t_left, t_top, t_new_width, t_new_height);
        m_state |= kZVMutableRepSelection | kZVMutableRepFloating | kZVMutableRepChanged;
        g_zv_paint_state.selected_image.Set(m_image);
    }
    else
    {
        // The whole image turns: it takes the turned content's size about its centre.
        ZVImageBitmap *t_bitmap = nullptr;
        if (!ZVImageBitmapCreate(uint32_t(w2), uint32_t(h2), t_bitmap))
        {
            ZVImageBitmapDestroy(t_turned);
            return;
        }
        ZVImageBitmapClear(t_bitmap);
        ZVImageBitmapCopyArea(t_turned, t_bounds.x, t_bounds.y, w2, h2, t_bitmap, 0, 0);
        ZVImageBitmapDestroy(m_bitmap);
        m_bitmap = t_bitmap;
        ZVImageBitmapDestroy(m_undo);
        m_undo = nullptr;
        m_selection = ZVRectangle{0, 0, 0, 0};
        m_state |= kZVMutableRepChanged;
        if (w2 != w || h2 != h)
        {
            // The undo copy was of the old size: the step starts again from the turned image.
            g_undo_list.FreeAll();
            RecordUndo();
        }
        ZVRectangle t_rect = m_image->GetRect();
        // Half the size difference keeps the centre in place: 100 x 60 turning into 60 x 100 moves
        // x by +20 and y by -20.
        t_rect.x = int16_t(t_rect.x + (w - w2) / 2);
        t_rect.y = int16_t(t_rect.y + (h - h2) / 2);
        t_rect.width = uint16_t(w2);
        t_rect.height = uint16_t(h2);
        m_image->SetRectAndRedraw(t_rect, true);
    }
    ZVImageBitmapDestroy(t_turned);
    RedrawAll();
}

// The caller keeps p_bitmap, as a copy becomes the floating selection. The copy is converted
// because CompositeFloating blends premultiplied pixels.
bool ZVMutableImageRep::PasteSelection(const ZVImageBitmap *p_bitmap)
{
    if (g_engine.tool != kZVPaintToolSelect)
    {
        uint32_t t_saved = g_engine.tool;
        g_engine.tool = kZVPaintToolSelect;
        g_zv_paint_state.saved_tool = t_saved;
    }
    ZVRectangle t_area = {0, 0, uint16_t(m_bitmap->width), uint16_t(m_bitmap->height)};
    // Ending the selection under the paste forgets the saved tool again.
    if (HasSelection())
    {
        t_area = m_selection;
        EndSelection();
    }
    ZVImageBitmap *t_floating = nullptr;
    if (!ZVImageBitmapCopy(p_bitmap, t_floating))
        return false;
    ZVImageBitmapPremultiply(t_floating);
    ZVImageBitmapDestroy(m_floating);
    m_floating = t_floating;
    m_selection = ZVU_center_rect(t_area, uint16_t(p_bitmap->width), uint16_t(p_bitmap->height));
    // The changed flag isn't set here: m_bitmap gets the pasted pixels later, from
    // CompositeFloating, which sets it.
    m_state |= kZVMutableRepSelection | kZVMutableRepFloating;
    g_zv_paint_state.selected_image.Set(m_image);
    RedrawAll();
    return true;
}

void ZVMutableImageRep::SelectAll()
{
    uint32_t t_saved = 0;
    if (g_engine.tool != kZVPaintToolSelect)
    {
        t_saved = g_engine.tool;
        g_engine.tool = kZVPaintToolSelect;
    }
    EndSelection();
    // EndSelection resets saved_tool, so the tool waits in t_saved until after that call. If the
    // select tool was already chosen this stores 0, and a later press outside begins a new
    // selection.
    g_zv_paint_state.saved_tool = t_saved;
    m_selection = ZVRectangle{0, 0, uint16_t(m_bitmap->width), uint16_t(m_bitmap->height)};
    m_state |= kZVMutableRepSelection | kZVMutableRepChanged;
    if (g_engine.screen != nullptr)
        g_engine.screen->DelayMessage(m_image, kZVNameInternal, g_engine.repeat_rate);
    g_zv_paint_state.selected_image.Set(m_image);
    g_engine.active_image.Set(m_image);
    RecordUndo();
    RedrawAll();
}
