// The embedded scrollbars of fields and groups: making and dropping them with the hScrollbar and vScrollbar
// flags, copying, saving and reading them inside the owner's record, placing them along the owner's edges,
// and passing the mouse to them.
//
// An embedded scrollbar is no child of its owner: no script reaches it, it sends no messages, and its
// owner reads its thumb after every move (ReadScrollbars) and sets it after every scroll (ResetScrollbars).
#include <algorithm>
#include <new>

#include "engine/controls/control.h"
#include "engine/controls/control_kinds.h"
#include "engine/controls/scrollbar.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/io_try.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/object_templates.h"
#include "engine/stacks/stack.h"

namespace
{
constexpr uint32_t kToolBrowse = 1;

// An object without a valid stack counts as being under the browse tool, so
// RouteMouseMoveToScrollbars still lets its bars take moves.
uint32_t ToolOf(ZVObject *p_object)
{
    ZVObjectHandle t_stack = p_object->GetStack();
    return t_stack.IsValid() ? ZVStackGetCurrentTool(t_stack.Get()) : kToolBrowse;
}

bool SameRect(const ZVRectangle &a, const ZVRectangle &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// A missing bar holds no point, so callers can pass both slots untested.
bool BarHolds(ZVControl *p_bar, int32_t p_x, int32_t p_y)
{
    return p_bar != nullptr && ZVU_point_in_rect(p_bar->GetRect(), p_x, p_y);
}

// A new bar as the scrollbar template makes them; a plain one before start-up has made the templates.
ZVControl *NewScrollbar()
{
    if (ZVScrollbar *t_template = ZVScrollbarCast(ZVEngineGetTemplate(kZVTemplateKindScrollbar)))
        return t_template->Clone(false, 0, false);
    return ZVScrollbarCreate();
}

// The card a group's moves are told to: the one it lies on, else its stack's current card.
ZVObject *CardOf(ZVControl *p_control)
{
    // Starts at the owner, so a group nested in other groups climbs past them to the card. With no
    // card above it the stack's current card is used, and without a valid stack the result is
    // null, which callers must test for.
    for (ZVObject *t_object = p_control->GetOwner(); t_object != nullptr; t_object = t_object->GetOwner())
        if (ZVCardCast(t_object) != nullptr)
            return t_object;
    ZVObjectHandle t_stack = p_control->GetStack();
    return t_stack.IsValid() ? ZVStackGetCurrentCard(t_stack.Get()) : nullptr;
}
} // namespace

// Serves new, copied and loaded bars alike. It does not store the bar: the caller puts it in its
// slot and owns it until then. The 3D and disabled flags are copied once, so a later change of the
// owner's flags does not reach the bar by itself.
void ZVControl::AdoptEmbeddedScrollbar(ZVControl *p_bar)
{
    p_bar->SetOwner(this);
    p_bar->SetMessagesEnabled(false);
    p_bar->SetFlag(kZVObjectFlagThreeD, GetFlag(kZVObjectFlagThreeD));
    p_bar->SetFlag(kZVObjectFlagDisabled, GetFlag(kZVObjectFlagDisabled));
    p_bar->SetFlag(kZVObjectFlagTraversalOn, false);
    if (ZVScrollbar *t_bar = ZVScrollbarCast(p_bar))
    {
        t_bar->MarkEmbedded();
        t_bar->SetEmbeddingOwner(this);
    }
}

// The body shared by both orientations.
static void SetEmbeddedScrollbar(ZVControl *p_owner, bool p_vertical, ZVControl *&x_slot, uint16_t &x_width)
{
    // The owner's flag is the wish and x_slot the fact: the flag is changed first, and this then
    // makes or deletes the bar to match. When the two already agree, only the layout is done
    // again.
    uint32_t t_flag = p_vertical ? kZVControlFlagVScrollbar : kZVControlFlagHScrollbar;
    if (p_owner->GetFlag(t_flag))
    {
        if (x_slot == nullptr)
        {
            x_slot = NewScrollbar();
            if (x_slot == nullptr)
            {
                // No bar could be made: the flag does not claim one.
                p_owner->SetFlag(t_flag, false);
                return;
            }
            p_owner->AdoptEmbeddedScrollbar(x_slot);
            // A closed owner gets a closed bar, and x_width keeps the value it had.
            if (p_owner->IsOpen())
            {
                // The content may now be wider than what the smaller view shows.
                if (p_vertical)
                    p_owner->VScroll(0, true);
                else
                    p_owner->HScroll(0, true);
                // Opened before it is measured, since x_width takes the thickness from the
                // rectangle the bar has once open.
                x_slot->Open();
                ZVRectangle t_rect = x_slot->GetRect();
                if (p_vertical)
                    x_width = t_rect.width;
                else
                {
                    // A horizontal bar's thickness is its height: at a height of 16, x_width
                    // becomes 16 and the rectangle 17 wide.
                    x_width = t_rect.height;
                    // Wider than high, so that the bar reads as horizontal until it is placed.
                    t_rect.width = uint16_t(t_rect.height + 1);
                    x_slot->SetRect(t_rect);
                }
            }
        }
    }
    else if (x_slot != nullptr)
    {
        // Close is repeated until the bar reports itself closed, so that it is not deleted while
        // still open.
        while (x_slot->IsOpen())
            x_slot->Close();
        delete x_slot;
        x_slot = nullptr;
        // Without this, a bar dropped in the middle of a press would leave the owner routing moves
        // and the release to a bar that is gone.
        p_owner->SetState(p_vertical ? kZVControlStateVScrollPress : kZVControlStateHScrollPress, false);
    }
    // Reached whether a bar was made, dropped or kept, but not when making one failed.
    p_owner->LayoutScrollbars();
    p_owner->MarkLayerChanged();
}

// Call after changing kZVControlFlagHScrollbar. The slot owns the bar and may be null on return
// even if the flag was set before the call.
void ZVControl::SetHScrollbar(ZVControl *&x_slot, uint16_t &x_width)
{
    SetEmbeddedScrollbar(this, false, x_slot, x_width);
}

void ZVControl::SetVScrollbar(ZVControl *&x_slot, uint16_t &x_width)
{
    SetEmbeddedScrollbar(this, true, x_slot, x_width);
}

// HScroll takes a distance, so p_old must be the scroll now in force for the content to end at
// p_new: from 40 to 100 it moves by 60, from 100 to 40 by -60.
void ZVControl::SetHScrollBy(ZVExecContext &x_context, int32_t p_old, int32_t p_new)
{
    if (!HScroll(p_new - p_old, true))
        x_context.SetStatus(kZVExecStatusError);
    // Done after a failed scroll too, so that the thumbs agree with wherever the content ended up.
    ResetScrollbars(true);
}

void ZVControl::SetVScrollBy(ZVExecContext &x_context, int32_t p_old, int32_t p_new)
{
    if (!VScroll(p_new - p_old, true))
        x_context.SetStatus(kZVExecStatusError);
    ResetScrollbars(true);
}

// Call this on the control that receives the copy, not on the one that has p_bar, because the
// clone is adopted by this. p_bar must not be null. A failed clone comes back as null.
ZVControl *ZVControl::CopyEmbeddedScrollbar(ZVControl *p_bar)
{
    ZVControl *t_copy = p_bar->Clone(false, 0, false);
    if (t_copy != nullptr)
        AdoptEmbeddedScrollbar(t_copy);
    return t_copy;
}

// The vertical bar goes first and nothing here marks which bar follows: LoadEmbeddedScrollbar
// tells them apart by this order and the owner's flags, so the bars passed should match the flags
// saved with the owner.
ZVIOStatus ZVControl::SaveEmbeddedScrollbars(ZVStreamRef p_stream, uint32_t p_part, uint32_t p_version,
                                             ZVControl *p_vertical, ZVControl *p_horizontal)
{
    if (p_vertical != nullptr)
        ZV_TRY(p_vertical->Save(p_stream, p_part, false, p_version));
    if (p_horizontal != nullptr)
        ZV_TRY(p_horizontal->Save(p_stream, p_part, false, p_version));
    return kZVIOStatusNormal;
}

// Reads at most one bar per call, and needs the owner's flags loaded before it. With both flags
// set and both slots empty, the first call fills the vertical slot, the second the horizontal one,
// and a third reads nothing and clears r_taken.
ZVIOStatus ZVControl::LoadEmbeddedScrollbar(ZVStreamRef p_stream, uint32_t p_version, ZVControl *&x_vertical,
                                            ZVControl *&x_horizontal, uint16_t &x_width, bool &r_taken)
{
    bool t_vertical = GetFlag(kZVControlFlagVScrollbar) && x_vertical == nullptr;
    bool t_horizontal = !t_vertical && GetFlag(kZVControlFlagHScrollbar) && x_horizontal == nullptr;
    // Set before the read, so it is true on failure as well; the returned status tells whether a
    // slot was filled.
    r_taken = t_vertical || t_horizontal;
    if (!r_taken)
        return kZVIOStatusNormal;
    ZVControl *t_bar = ZVScrollbarCreate();
    // Without the scrollbar class the record's length is unknown: the owner cannot be read.
    if (t_bar == nullptr)
        return kZVIOStatusError;
    AdoptEmbeddedScrollbar(t_bar);
    ZVIOStatus t_status = t_bar->Load(p_stream, p_version);
    if (t_status != kZVIOStatusNormal)
    {
        // Neither slot holds the bar yet, so it is freed here and both slots stay as they were.
        delete t_bar;
        return t_status;
    }
    // The record's own flags replaced what adopting set; only disabled must follow the owner.
    t_bar->SetFlag(kZVObjectFlagDisabled, GetFlag(kZVObjectFlagDisabled));
    if (t_vertical)
    {
        x_vertical = t_bar;
        x_width = t_bar->GetRect().width;
    }
    else
    {
        // Both bars share one x_width, and the vertical bar's width wins: the horizontal bar's
        // height counts only while there is no vertical bar.
        x_horizontal = t_bar;
        if (x_vertical == nullptr)
            x_width = t_bar->GetRect().height;
    }
    return kZVIOStatusNormal;
}

// The vertical bar goes along the right edge, the horizontal one along the bottom, and with both
// present each is cut short at the corner. For an inner rectangle of 200 by 100 at 0,0, p_width 16
// and p_overlap 1, the cut is 15: the vertical bar is 16 by 85 at 184,0, the horizontal one 185 by
// 16 at 0,84, and they share one pixel.
void ZVControl::PlaceEmbeddedScrollbars(ZVControl *p_vertical, ZVControl *p_horizontal, const ZVRectangle &p_inner,
                                        int32_t p_width, int32_t p_overlap)
{
    int32_t t_width = p_inner.width, t_height = p_inner.height;
    int32_t t_cut = p_vertical != nullptr && p_horizontal != nullptr ? p_width - p_overlap : 0;
    if (p_vertical != nullptr)
    {
        // An inner rectangle narrower than the bar shrinks it: a width of 10 with p_width 16 gives
        // a bar 10 wide at the left edge.
        ZVRectangle t_place = {int16_t(p_inner.x + std::max(0, t_width - p_width)), p_inner.y,
                               uint16_t(std::min(p_width, t_width)), uint16_t(std::max(0, t_height - t_cut))};
        if (!SameRect(p_vertical->GetRect(), t_place))
            p_vertical->SetRect(t_place);
    }
    if (p_horizontal != nullptr)
    {
        ZVRectangle t_place = {p_inner.x, int16_t(p_inner.y + std::max(0, t_height - p_width)),
                               uint16_t(std::max(0, t_width - t_cut)), uint16_t(std::min(p_width, t_height))};
        if (!SameRect(p_horizontal->GetRect(), t_place))
            p_horizontal->SetRect(t_place);
    }
}

// ---- The mouse.

bool ZVControl::RouteMouseMoveToScrollbars(int32_t p_x, int32_t p_y, ZVControl *p_horizontal, ZVControl *p_vertical)
{
    // Returns true when the move is used up here. A bar being pressed gets the move wherever the
    // pointer is; a move merely over a bar becomes a message and is not passed to the bar.
    bool t_group = GetType() == kZVChunkTypeGroup;
    if (GetState(kZVControlStateHScrollPress | kZVControlStateVScrollPress))
    {
        ZVControl *t_bar = GetState(kZVControlStateHScrollPress) && p_horizontal != nullptr ? p_horizontal : p_vertical;
        // Moving the bar or reading its thumb can end with this control deleted, so the handle is
        // tested after each call, before any member is touched again.
        ZVObjectHandle t_self = GetHandle();
        if (t_bar != nullptr)
        {
            t_bar->MouseMove(p_x, p_y);
            if (!t_self.IsValid())
                return true;
            ReadScrollbars();
            if (!t_self.IsValid())
                return true;
        }
        m_last_mouse = ZVPoint{int16_t(p_x), int16_t(p_y)};
        ZVObject *t_target = t_group ? CardOf(this) : this;
        if (t_target != nullptr)
            t_target->MessageWithTwoNumbers(kZVNameMouseMove, p_x, p_y);
        return true;
    }
    bool t_over = false;
    // A selected control leaves the move to its caller, as does a control other than a group under
    // a tool other than browse. A group's bars take it under any tool.
    if (!GetState(kZVControlStateSelected) && (BarHolds(p_horizontal, p_x, p_y) || BarHolds(p_vertical, p_x, p_y)))
        t_over = t_group || ToolOf(this) == kToolBrowse;
    if (t_over)
    {
        // PressBar tests this point later, since a button press brings no location of its own.
        m_last_mouse = ZVPoint{int16_t(p_x), int16_t(p_y)};
        bool t_drag = g_dispatcher != nullptr && g_dispatcher->IsDragOver();
        ZVObject *t_target = t_group ? CardOf(this) : this;
        if (t_target != nullptr)
            t_target->MessageWithTwoNumbers(t_drag ? kZVNameDragMove : kZVNameMouseMove, p_x, p_y);
        return true;
    }
    // The pointer is off both bars or they may not take the move, so any press they still hold is
    // let go.
    for (ZVControl *t_bar : {p_horizontal, p_vertical})
        if (t_bar != nullptr)
            t_bar->MouseRelease(1);
    return false;
}

// A press at the last mouse location: to the bar under it, which then knows where it was pressed.
static bool PressBar(ZVControl *p_owner, ZVControl *p_bar, uint32_t p_state, uint32_t p_button, bool p_double)
{
    if (p_bar == nullptr || !ZVU_point_in_rect(p_bar->GetRect(), p_owner->GetLastMouse().x, p_owner->GetLastMouse().y))
        return false;
    ZVObjectHandle t_self = p_owner->GetHandle();
    // Set before the bar hears of the press, so that later moves and the release are routed to it.
    p_owner->SetState(p_state, true);
    if (!p_double)
        p_bar->MouseMove(p_owner->GetLastMouse().x, p_owner->GetLastMouse().y);
    // The move above may have deleted the owner, and then the bar is not touched. The press still
    // counts as taken.
    if (t_self.IsValid())
        p_double ? p_bar->DoubleDown(p_button) : p_bar->MouseDown(p_button);
    if (t_self.IsValid())
        p_owner->ReadScrollbars();
    return true;
}

// The horizontal bar is tried first and a hit stops the search, so a press on a pixel both bars
// share goes to the horizontal one alone.
bool ZVControl::RouteMouseDownToScrollbars(uint32_t p_button, ZVControl *p_horizontal, ZVControl *p_vertical)
{
    return PressBar(this, p_horizontal, kZVControlStateHScrollPress, p_button, false) ||
           PressBar(this, p_vertical, kZVControlStateVScrollPress, p_button, false);
}

bool ZVControl::RouteDoubleDownToScrollbars(uint32_t p_button, ZVControl *p_horizontal, ZVControl *p_vertical)
{
    return PressBar(this, p_horizontal, kZVControlStateHScrollPress, p_button, true) ||
           PressBar(this, p_vertical, kZVControlStateVScrollPress, p_button, true);
}

// The press state, not the pointer, picks the bar, so a release far outside it still ends the
// press. The state is cleared first because the owner may be gone once the bar has been told.
static bool ReleaseBar(ZVControl *p_owner, ZVControl *p_horizontal, ZVControl *p_vertical, uint32_t p_button,
                       bool p_double)
{
    ZVControl *t_bar;
    if (p_owner->GetState(kZVControlStateHScrollPress))
    {
        p_owner->SetState(kZVControlStateHScrollPress, false);
        t_bar = p_horizontal;
    }
    else if (p_owner->GetState(kZVControlStateVScrollPress))
    {
        p_owner->SetState(kZVControlStateVScrollPress, false);
        t_bar = p_vertical;
    }
    else
        return false;
    ZVObjectHandle t_self = p_owner->GetHandle();
    // With the bar missing, the release is still used up and the press state is already cleared.
    if (t_bar != nullptr)
        p_double ? t_bar->DoubleUp(p_button) : t_bar->MouseUp(p_button);
    if (t_self.IsValid())
        p_owner->ReadScrollbars();
    return true;
}

// False means no bar was pressed, and the release is the caller's to handle.
bool ZVControl::RouteMouseUpToScrollbars(uint32_t p_button, ZVControl *p_horizontal, ZVControl *p_vertical)
{
    return ReleaseBar(this, p_horizontal, p_vertical, p_button, false);
}

bool ZVControl::RouteDoubleUpToScrollbars(uint32_t p_button, ZVControl *p_horizontal, ZVControl *p_vertical)
{
    return ReleaseBar(this, p_horizontal, p_vertical, p_button, true);
}
