// The scrollbar control: construction and copies, the position model and its messages, keys, presses,
// auto-repeat, dragging, and the operations that fields and groups use on the scrollbars they embed.
#include "engine/controls/scrollbar.h"
#include "engine/controls/control_kinds.h"

#include <cmath>
#include <new>

#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/input_services.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/property_id.h"
#include "engine/stacks/card.h"
#include "engine/stacks/name_constants.h"
#include "foundation/string.h"
#include "engine/runtime/screen.h"
#include "engine/stacks/stack.h"

namespace
{
constexpr uint32_t kToolBrowse = 1;
constexpr uint32_t kToolHelp = 10;
constexpr uint32_t kToolPointer = 16;

constexpr uint32_t kKeyHome = 65360;
constexpr uint32_t kKeyLeft = 65361;
constexpr uint32_t kKeyUp = 65362;
constexpr uint32_t kKeyRight = 65363;
constexpr uint32_t kKeyDown = 65364;
constexpr uint32_t kKeyPageUp = 65365;
constexpr uint32_t kKeyPageDown = 65366;
constexpr uint32_t kKeyEnd = 65367;

constexpr uint32_t kModifierShift = 0x1;
constexpr uint32_t kLookMacintosh = 4;

// The id of thumbPosition, for the property listeners.
constexpr uint32_t kPropertyThumbPosition = 543;

// What one press tracks, engine-wide: only one scrollbar is tracked at a time.
struct Tracking
{
    // None means either that nothing is pressed or that the thumb is being dragged; a drag is
    // marked by kZVScrollbarStateDragging on the bar itself.
    ZVScrollbarPart part = kZVScrollbarPartNone;
    ZVObjectHandle scrollbar;
    // The position under the mouse when the press began, in the bar's units.
    double mouse_position = 0.0;
    // The position the drag started from, and the mouse coordinate along the bar at the press.
    double drag_origin = 0.0;
    int32_t press_point = 0;
};

// Shared by every scrollbar, so code that acts on it for one bar first compares the handle with
// this; the destructor clears it for a bar deleted in mid-press.
Tracking s_tracking;

// True when no handler consumed the message, whether there was none or it passed the message on.
// ApplyPosition and the middle button fall back to their own behaviour in that case.
bool IsUnhandled(ZVExecStatus p_status)
{
    return p_status == kZVExecStatusPass || p_status == kZVExecStatusPassAll ||
           p_status == kZVExecStatusNotHandled;
}

int32_t Along(const ZVRectangle &p_rect, bool p_horizontal)
{
    return p_horizontal ? p_rect.x : p_rect.y;
}

int32_t Length(const ZVRectangle &p_rect, bool p_horizontal)
{
    return p_horizontal ? p_rect.width : p_rect.height;
}

void ReplaceString(ZVStringRef &x_slot, ZVStringRef p_value)
{
    // The new value is retained before the old one is released, so storing the string a slot
    // already holds cannot free it. Null empties the slot.
    ZVStringRef t_old = x_slot;
    x_slot = p_value != nullptr ? ZVValueRetain(p_value) : nullptr;
    if (t_old != nullptr)
        ZVValueRelease(t_old);
}
} // namespace

// ---- Construction.

ZVScrollbar::ZVScrollbar()
{
    // The orientation bit says horizontal until the first layout computes it from the rectangle.
    m_flags |= kZVObjectFlagTraversalOn | 0x1;
    m_rect.width = 20;
    m_rect.height = 20;
}

// The embedding owner is not carried over, so a copy made for another field or group needs its own
// SetEmbeddingOwner call.
ZVScrollbar::ZVScrollbar(const ZVScrollbar &p_source)
    : ZVControl(p_source), m_position(p_source.m_position), m_thumb_size(p_source.m_thumb_size),
      m_line_increment(p_source.m_line_increment), m_page_increment(p_source.m_page_increment),
      m_label_extent(p_source.m_label_extent), m_format_width(p_source.m_format_width),
      m_format_trailing(p_source.m_format_trailing), m_format_forced(p_source.m_format_forced),
      m_start_value(p_source.m_start_value), m_end_value(p_source.m_end_value)
{
    // The copy takes its own reference to each label, matching the releases in the destructor.
    ReplaceString(m_start_label, p_source.m_start_label);
    ReplaceString(m_end_label, p_source.m_end_label);
}

ZVScrollbar::~ZVScrollbar()
{
    // A bar can be deleted by a script while its arrow is held; clearing the part as well as the
    // handle stops ZVScrollbarGetTrackedPart from reporting a press that has no bar.
    if (s_tracking.scrollbar.Get() == this)
    {
        s_tracking.part = kZVScrollbarPartNone;
        s_tracking.scrollbar.Release();
    }
    ReplaceString(m_start_label, nullptr);
    ReplaceString(m_end_label, nullptr);
}

ZVControl *ZVScrollbar::Clone(bool p_attach, uint32_t p_placement, bool p_invisible)
{
    ZVScrollbar *t_copy = new (std::nothrow) ZVScrollbar(*this);
    if (t_copy != nullptr && p_attach)
        t_copy->Attach(p_placement, p_invisible);
    return t_copy;
}

// ---- The model.

ZVScrollbarStyle ZVScrollbar::GetStyle() const
{
    // Scale is tested first, so it wins when both style flags are set.
    if (GetFlag(kZVScrollbarFlagScale))
        return kZVScrollbarStyleScale;
    if (GetFlag(kZVScrollbarFlagProgress))
        return kZVScrollbarStyleProgress;
    return kZVScrollbarStyleScrollbar;
}

// Scales and progress bars point at a single value, so their thumb takes up none of the range.
// With 0 to 100 and a thumb size of 20, a scrollbar stops at 80 while a scale reaches 100.
double ZVScrollbar::EffectiveThumb() const
{
    return GetStyle() == kZVScrollbarStyleScrollbar ? m_thumb_size : 0.0;
}

bool ZVScrollbar::IsInactive() const
{
    if (GetFlag(kZVObjectFlagDisabled))
        return true;
    // A thumb as long as the range leaves nothing to scroll. The exact comparison of doubles works
    // after a clamp because ApplyPosition then assigns the range itself to the thumb size. The
    // Motif look keeps such a bar active.
    return g_engine.look_and_feel != kZVLookAndFeelMotif && GetStyle() == kZVScrollbarStyleScrollbar &&
           m_thumb_size == std::fabs(m_end_value - m_start_value);
}

// On success the caller owns the text and must release it; ApplyPosition does so through
// ZVAutoRelease.
bool ZVScrollbar::FormatPosition(double p_position, ZVStringRef &r_text) const
{
    return ZVU_format_real(p_position, m_format_width, m_format_trailing, m_format_forced, r_text);
}

// The one path by which keys, presses, repeats and drags move the thumb. It clamps and stores the
// value, tells property listeners, redraws, sends p_message with the formatted position, and last
// has the embedding owner read the bar. The message may run a script that deletes this scrollbar,
// so callers must hold a handle and test it before touching members again.
void ZVScrollbar::ApplyPosition(double p_value, ZVNameRef p_message)
{
    double t_range = std::fabs(m_end_value - m_start_value);
    // A thumb longer than the range would put the far limit before the start. With 0 to 30 and a
    // thumb of 50, the thumb becomes 30 and the only position left is 0. The shortened size is
    // stored and does not grow back if the range later does.
    if (m_thumb_size > t_range)
        m_thumb_size = t_range;
    double t_thumb = EffectiveThumb();
    if (m_end_value > m_start_value)
    {
        if (p_value < m_start_value)
            p_value = m_start_value;
        // The position marks the thumb's near edge, so the far limit leaves room for the thumb:
        // with 0 to 100 and a thumb of 20, a request for 95 gives 80.
        if (p_value > m_end_value - t_thumb)
            p_value = m_end_value - t_thumb;
    }
    else
    {
        // The range runs downwards here, so both limits swap sides: from 100 to 0 with a thumb of
        // 20, positions lie between 100 and 20.
        if (p_value > m_start_value)
            p_value = m_start_value;
        if (p_value < m_end_value + t_thumb)
            p_value = m_end_value + t_thumb;
    }
    // Compared after clamping, so pushing against an end counts as no change.
    bool t_changed = p_value != m_position;
    m_position = p_value;
    if (t_changed)
        SignalPropertyChanged(kPropertyThumbPosition);
    // Held arrows keep reporting at the ends of the range.
    bool t_line_tracked = s_tracking.part == kZVScrollbarPartLineDecrease ||
                          s_tracking.part == kZVScrollbarPartLineIncrease;
    if (!t_changed && !t_line_tracked)
        return;
    // A closed or hidden bar has already stored its new position and told the listeners, but it
    // sends no message and does not notify its owner.
    if (!IsOpen() || (!GetFlag(kZVObjectFlagVisible) && !GetShowInvisibles()))
        return;
    if (t_changed)
        Redraw();
    ZVAutoRelease<ZVStringRef> t_text;
    if (!FormatPosition(m_position, t_text.Out()))
        return;
    ZVObjectHandle t_self = GetHandle();
    ZVExecStatus t_status = MessageWithValue(p_message, t_text.Get());
    // The drag message is the fallback for every more specific one, so a script that handles only
    // scrollbarDrag still hears of arrows, pages and jumps. It is not sent twice when it was
    // p_message to begin with.
    if (t_self.IsValid() && p_message != kZVNameScrollbarDrag && IsUnhandled(t_status))
        MessageWithValue(kZVNameScrollbarDrag, t_text.Get());
    if (!t_self.IsValid())
        return;
    // The owner reads the bar last, after scripts have run, so it picks up a position they may
    // have changed.
    if (ZVControl *t_owner = GetEmbeddingOwner())
        t_owner->ReadScrollbars();
}

// Stores the three values FormatPosition uses; nothing is redrawn here.
void ZVScrollbar::StoreNumberFormat(uint16_t p_width, uint16_t p_trailing, uint16_t p_forced)
{
    m_format_width = p_width;
    m_format_trailing = p_trailing;
    m_format_forced = p_forced;
}

void ZVScrollbar::StoreRangeEnd(bool p_end, double p_value, ZVStringRef p_label)
{
    // Only the chosen end changes. The position and thumb size are not checked against the new
    // range until the next ApplyPosition. A null label clears the old one.
    if (p_end)
    {
        m_end_value = p_value;
        ReplaceString(m_end_label, p_label);
    }
    else
    {
        m_start_value = p_value;
        ReplaceString(m_start_label, p_label);
    }
}

// Restores the default numeric range and drops both labels, but leaves the position and thumb size
// as they were.
void ZVScrollbar::ResetRange()
{
    SetFlag(kZVScrollbarFlagCustomRange, false);
    m_start_value = 0.0;
    m_end_value = kZVScrollbarDefaultEnd;
    ReplaceString(m_start_label, nullptr);
    ReplaceString(m_end_label, nullptr);
}

// ---- Life.

void ZVScrollbar::Open()
{
    // Read before the base class opens the control, so that the size adjustment below happens on
    // the first of nested opens only.
    bool t_first = m_open_count == 0;
    ZVControl::Open();
    if (t_first && GetStyle() == kZVScrollbarStyleScrollbar)
    {
        m_border_width = 2;
        // The thin side of a bar 16 pixels thick grows to 20: 100 by 16 becomes 100 by 20. The
        // longer side decides the direction here, and a square bar is treated as vertical.
        if (m_rect.height < m_rect.width)
        {
            if (m_rect.height == 16)
                m_rect.height = 20;
        }
        else if (m_rect.width == 16)
            m_rect.width = 20;
    }
    // Has to follow the size adjustment, since the layout is computed from the rectangle.
    Layout();
}

void ZVScrollbar::SetRect(const ZVRectangle &p_rect)
{
    ZVControl::SetRect(p_rect);
    Layout();
}

// ---- Keys.

bool ZVScrollbar::KeyDown(ZVStringRef p_text, uint32_t p_key)
{
    // Scripts see the key first and can consume it. An embedded bar has its messages off and goes
    // straight to the built-in keys.
    if (GetMessagesEnabled() && ZVObject::KeyDown(p_text, p_key))
        return true;
    double t_position;
    ZVNameRef t_message;
    switch (p_key)
    {
    case kKeyHome:
        t_position = m_start_value;
        t_message = kZVNameScrollbarBeginning;
        break;
    case kKeyLeft:
    case kKeyUp:
        // The results of these steps may lie outside the range, as may the end value used for the
        // End key; ApplyPosition brings them back within it.
        t_position = m_position - m_line_increment;
        t_message = kZVNameScrollbarLineDec;
        break;
    case kKeyRight:
    case kKeyDown:
        t_position = m_position + m_line_increment;
        t_message = kZVNameScrollbarLineInc;
        break;
    case kKeyPageUp:
        t_position = m_position - m_page_increment;
        t_message = kZVNameScrollbarPageDec;
        break;
    case kKeyPageDown:
        t_position = m_position + m_page_increment;
        t_message = kZVNameScrollbarPageInc;
        break;
    case kKeyEnd:
        t_position = m_end_value;
        t_message = kZVNameScrollbarEnd;
        break;
    default:
        return false;
    }
    ZVObjectHandle t_self = GetHandle();
    ApplyPosition(t_position, t_message);
    // A key step ends with mouseUp for button 1, as a click does, so scripts that wait for the end
    // of a scroll also work from the keyboard. The position message may have deleted the bar,
    // hence the test.
    if (t_self.IsValid())
        MessageWithNumber(kZVNameMouseUp, 1);
    return true;
}

// ---- The mouse.

uint32_t ZVScrollbar::EffectiveTool()
{
    // An embedded scrollbar scrolls its owner whatever the tool.
    if (!GetMessagesEnabled())
        return kToolBrowse;
    // A bar that has no stack to ask behaves as under the browse tool.
    ZVObjectHandle t_stack = GetStack();
    return t_stack.IsValid() ? ZVStackGetCurrentTool(t_stack.Get()) : kToolBrowse;
}

bool ZVScrollbar::MouseMove(int32_t p_x, int32_t p_y)
{
    if (!GetFlag(kZVObjectFlagVisible) && !GetShowInvisibles())
        return false;
    // Inactivity matters only for browsing; under an editing tool the bar can still be selected
    // and moved.
    if (EffectiveTool() == kToolBrowse && IsInactive())
        return false;
    if (GetState(kZVScrollbarStateDragging))
    {
        ZVObjectHandle t_self = GetHandle();
        DragTo(p_x, p_y);
        // The drag message may have deleted this scrollbar, so the base class must not be called
        // on it.
        if (!t_self.IsValid())
            return true;
    }
    return ZVControl::MouseMove(p_x, p_y);
}

void ZVScrollbar::DragTo(int32_t p_x, int32_t p_y)
{
    // An empty range has a single position, so there is nothing to drag to.
    if (m_start_value == m_end_value)
        return;
    bool t_horizontal = IsHorizontal();
    double t_thumb = EffectiveThumb();
    double t_range = std::fabs(m_end_value - m_start_value);
    double t_far = m_end_value > m_start_value ? m_end_value - t_thumb : m_end_value + t_thumb;
    // Measured from the position at the press, not the current one, so each move is worked out
    // afresh and rounding does not build up over a long drag.
    ZVRectangle t_origin = GetThumbRect(s_tracking.drag_origin);
    ZVRectangle t_first = GetThumbRect(m_start_value);
    ZVRectangle t_last = GetThumbRect(t_far);
    double t_length = Length(t_origin, t_horizontal);
    double t_mouse = t_horizontal ? p_x : p_y;
    // The thumb's centre follows the mouse from where the press caught it.
    double t_centre = t_mouse + t_length / 2 + Along(t_origin, t_horizontal) - s_tracking.press_point;
    double t_lowest = Along(t_first, t_horizontal) + t_length / 2;
    if (t_centre < t_lowest)
        t_centre = t_lowest;
    // The distance the thumb's centre can travel between the two extreme positions.
    double t_span =
        Along(t_last, t_horizontal) + Length(t_last, t_horizontal) - Along(t_first, t_horizontal) - t_length;
    // The first and last thumb places coincide when the thumb fills the track; 1 avoids dividing
    // by zero.
    if (t_span == 0)
        t_span = 1;
    // The lower bound was applied above and the upper one is applied here. Continuing the example,
    // with the first thumb at 0 and the last at 140, the lowest centre is 10 and the span 140,
    // giving (80 - 10) / 140 = 0.5. For 0 to 100 with a thumb of 20, the position is 80 * 0.5 =
    // 40.
    double t_fraction = ((t_centre < t_lowest + t_span ? t_centre : t_lowest + t_span) - t_lowest) / t_span;
    double t_position = m_end_value > m_start_value ? m_start_value + (t_range - t_thumb) * t_fraction
                                                    : m_start_value - (t_range - t_thumb) * t_fraction;
    ApplyPosition(t_position, kZVNameScrollbarDrag);
}

void ZVScrollbar::MouseRelease(uint32_t p_button)
{
    m_hover_part = 0;
    ZVControl::MouseRelease(p_button);
}

bool ZVScrollbar::MouseDown(uint32_t p_button)
{
    // A second button pressed while one is down is refused, so it cannot replace what is being
    // tracked.
    if (GetState(kZVControlStatePressed))
        return false;
    if (GetState(kZVControlStateMenuTracking))
        return ZVObject::MouseDown(p_button);
    // MouseUp ignores a release unless this is set, so it is set before the tool is examined and
    // taken back below for tools that do not use the press.
    SetState(kZVControlStatePressed, true);
    uint32_t t_tool = EffectiveTool();
    if (t_tool == kToolBrowse)
        return BrowseMouseDown(p_button);
    if (t_tool == kToolHelp)
    {
        SendHelp();
        return true;
    }
    if (t_tool == kToolPointer || ZVControlIsObjectTool(t_tool))
    {
        MouseDownWithTool(true);
        return true;
    }
    SetState(kZVControlStatePressed, false);
    return false;
}

bool ZVScrollbar::BrowseMouseDown(uint32_t p_button)
{
    // The mouseDown message may run a script that deletes the bar. The direction and mouse
    // coordinate are also taken before it, so a drag starts from where the press happened.
    ZVObjectHandle t_self = GetHandle();
    bool t_horizontal = IsHorizontal();
    int32_t t_mouse = t_horizontal ? m_last_mouse.x : m_last_mouse.y;
    if (p_button == 1)
    {
        MessageWithNumber(kZVNameMouseDown, 1);
        // The script may also have hidden the bar. No part is tracked then, but the press still
        // counts as handled.
        if (!t_self.IsValid() || !GetFlag(kZVObjectFlagVisible))
            return true;
        double t_mouse_position;
        ZVScrollbarPart t_part = HitPart(t_mouse_position);
        bool t_shift = (g_zv_input_services->get_modifier_state() & kModifierShift) != 0;
        // Shift turns an arrow press into one of the two jumps, which are applied once below
        // without starting the repeat timer.
        if (t_part == kZVScrollbarPartLineDecrease && t_shift)
            t_part = kZVScrollbarPartToBeginning;
        else if (t_part == kZVScrollbarPartLineIncrease && t_shift)
            t_part = kZVScrollbarPartToEnd;
        s_tracking.scrollbar.Set(this);
        s_tracking.mouse_position = t_mouse_position;
        switch (t_part)
        {
        case kZVScrollbarPartToBeginning:
            s_tracking.part = t_part;
            ApplyPosition(0.0, kZVNameScrollbarBeginning);
            break;
        case kZVScrollbarPartToEnd:
            s_tracking.part = t_part;
            ApplyPosition(m_end_value, kZVNameScrollbarEnd);
            break;
        case kZVScrollbarPartThumb:
            // A drag follows MouseMove, not the timer, so no part is tracked; the origin and press
            // point stored here are what DragTo works from.
            s_tracking.part = kZVScrollbarPartNone;
            SetState(kZVScrollbarStateDragging, true);
            s_tracking.drag_origin = m_position;
            s_tracking.press_point = t_mouse;
            if (g_engine.look_and_feel == kLookMacintosh)
                Redraw();
            break;
        default:
            s_tracking.part = t_part;
            // Takes the first step at once by a direct call. The tracking data must already be
            // set, because RepeatStep does nothing without it.
            Timer(kZVNameInternal, nullptr);
            break;
        }
        return true;
    }
    ZVExecStatus t_status = MessageWithNumber(kZVNameMouseDown, p_button);
    // Other buttons only send their message. The middle button goes on to move the thumb when no
    // script consumed it, and the press counts as handled either way.
    if (p_button != 2 || !t_self.IsValid() || !IsUnhandled(t_status))
        return true;
    // The middle button drops the thumb under the mouse and drags it from there.
    ZVRectangle t_track = GetTrackRect();
    int32_t t_thickness = t_horizontal ? t_track.height : t_track.width;
    // The inset is the length at each end of the track that the thumb's reference point cannot
    // reach.
    double t_inset, t_base = m_start_value;
    if (GetFlag(kZVScrollbarFlagScale))
        t_inset = 15;
    else if (g_engine.proportional_thumbs)
    {
        t_inset = t_thickness - 1;
        // Shifts the result by half a thumb so that the thumb is centred on the mouse. With a
        // track 130 long and 16 thick, the inset is 15 and the usable length 100; for 0 to 100 and
        // a thumb of 20, a press at 65 gives 50 - 10 = 40, so the thumb covers 40 to 60.
        t_base = m_start_value > m_end_value ? m_start_value + m_thumb_size / 2 : m_start_value - m_thumb_size / 2;
    }
    else
        t_inset = 8;
    double t_usable = Length(t_track, t_horizontal) - 2 * t_inset;
    // A track shorter than its two insets would otherwise give a zero or negative divisor.
    if (t_usable < 1)
        t_usable = 1;
    SetState(kZVScrollbarStateDragging, true);
    s_tracking.press_point = t_mouse;
    double t_position =
        (t_mouse - Along(t_track, t_horizontal) - t_inset) * (m_end_value - m_start_value) / t_usable + t_base;
    ApplyPosition(t_position, kZVNameScrollbarDrag);
    // Read back after ApplyPosition so that later moves start from the clamped position, not the
    // raw one.
    if (t_self.IsValid())
        s_tracking.drag_origin = m_position;
    return true;
}

bool ZVScrollbar::MouseUp(uint32_t p_button)
{
    if (!GetState(kZVControlStatePressed))
        return false;
    SetState(kZVControlStatePressed, false);
    // The tool is asked for again at the release, so it decides the outcome even if it has changed
    // since the press.
    uint32_t t_tool = EffectiveTool();
    if (t_tool == kToolBrowse)
        return BrowseMouseUp(p_button);
    if (p_button == 1 && (t_tool == kToolPointer || ZVControlIsObjectTool(t_tool)))
    {
        EndMouseDrag(true, false);
        return true;
    }
    return t_tool == kToolHelp || t_tool == kToolPointer || ZVControlIsObjectTool(t_tool);
}

bool ZVScrollbar::BrowseMouseUp(uint32_t p_button)
{
    if (GetState(kZVScrollbarStateDragging))
    {
        SetState(kZVScrollbarStateDragging, false);
        if (g_engine.look_and_feel == kLookMacintosh)
            Redraw();
    }
    else if (p_button == 1 && s_tracking.scrollbar.Get() == this)
    {
        bool t_arrow = s_tracking.part == kZVScrollbarPartLineDecrease ||
                       s_tracking.part == kZVScrollbarPartLineIncrease;
        s_tracking.part = kZVScrollbarPartNone;
        s_tracking.scrollbar.Release();
        // A repeat is usually still queued when the button comes up. Only the second internal name
        // is ever queued; the first is used for the direct call at the press.
        ZVScreenCancelMessages(this, kZVNameInternal2);
        if (t_arrow)
            Redraw();
    }
    // A release outside the bar is reported as mouseRelease, not mouseUp, using the last known
    // mouse place.
    bool t_inside = ZVU_point_in_rect(m_rect, m_last_mouse.x, m_last_mouse.y);
    MessageWithNumber(t_inside ? kZVNameMouseUp : kZVNameMouseRelease, p_button);
    return true;
}

bool ZVScrollbar::DoubleDown(uint32_t p_button)
{
    // While browsing, the second click of a pair is an ordinary press, so quick clicks on an arrow
    // each move the thumb.
    if (EffectiveTool() == kToolBrowse)
        return MouseDown(p_button);
    return ZVControl::DoubleDown(p_button);
}

bool ZVScrollbar::DoubleUp(uint32_t p_button)
{
    if (EffectiveTool() == kToolBrowse)
        return MouseUp(p_button);
    return ZVControl::DoubleUp(p_button);
}

// ---- Auto-repeat.

void ZVScrollbar::Timer(ZVNameRef p_name, ZVParameter *p_parameters)
{
    if (p_name != kZVNameInternal && p_name != kZVNameInternal2)
    {
        ZVControl::Timer(p_name, p_parameters);
        return;
    }
    // The first name marks the step made by the press itself, which is followed by the longer-term
    // repeat_delay setting; queued steps use repeat_rate.
    RepeatStep(p_name == kZVNameInternal);
}

void ZVScrollbar::RepeatStep(bool p_first)
{
    if (s_tracking.scrollbar.Get() != this || s_tracking.part == kZVScrollbarPartNone)
        return;
    ZVScrollbarPart t_part = s_tracking.part;
    // Relies on the line and page parts being adjacent in the enumeration. It also makes the
    // switch's default case the page increase.
    if (t_part < kZVScrollbarPartLineDecrease || t_part > kZVScrollbarPartPageIncrease)
        return;
    // The next step is queued before this one is applied, since the message sent by ApplyPosition
    // may delete the bar. If the part is cleared meanwhile, the queued step returns at the top and
    // the chain ends.
    if (g_engine.screen != nullptr)
        g_engine.screen->DelayMessage(this, kZVNameInternal2, p_first ? g_engine.repeat_delay : g_engine.repeat_rate);
    ZVObjectHandle t_self = GetHandle();
    // Outside scales a page step keeps one line in view: with a page of 100 and a line of 10, it
    // moves by 90. The page keys in KeyDown move by the full page.
    double t_page = GetFlag(kZVScrollbarFlagScale) ? m_page_increment : m_page_increment - m_line_increment;
    bool t_horizontal = IsHorizontal();
    int32_t t_mouse = t_horizontal ? m_last_mouse.x : m_last_mouse.y;
    switch (t_part)
    {
    case kZVScrollbarPartLineDecrease:
        ApplyPosition(m_position - m_line_increment, kZVNameScrollbarLineDec);
        break;
    case kZVScrollbarPartLineIncrease:
        ApplyPosition(m_position + m_line_increment, kZVNameScrollbarLineInc);
        break;
    case kZVScrollbarPartPageDecrease:
    {
        ApplyPosition(m_position - t_page, kZVNameScrollbarPageDec);
        if (!t_self.IsValid())
            return;
        // The page steps stop once the thumb has gone past the mouse.
        ZVRectangle t_thumb = GetThumbRect(m_position);
        if (Along(t_thumb, t_horizontal) + Length(t_thumb, t_horizontal) < t_mouse)
            s_tracking.part = kZVScrollbarPartNone;
        break;
    }
    default:
    {
        ApplyPosition(m_position + t_page, kZVNameScrollbarPageInc);
        if (!t_self.IsValid())
            return;
        // The thumb's place is computed again from the new position, which may have been clamped
        // or changed by a script.
        ZVRectangle t_thumb = GetThumbRect(m_position);
        if (Along(t_thumb, t_horizontal) > t_mouse)
            s_tracking.part = kZVScrollbarPartNone;
        break;
    }
    }
    if (!t_self.IsValid())
        return;
    ZVObject *t_owner = GetOwner();
    // Reached even when ApplyPosition returned early without notifying anyone. A card as owner has
    // no scrollbars to read, so it is passed over.
    if (t_owner != nullptr && ZVCardCast(t_owner) == nullptr)
        if (ZVControl *t_control = ZVControlCast(t_owner))
            t_control->ReadScrollbars();
}

// ---- Embedding.

void ZVScrollbar::SetValues(double p_position, double p_thumb_size, double p_line_increment, double p_end)
{
    m_position = p_position;
    m_thumb_size = p_thumb_size;
    m_line_increment = p_line_increment;
    m_page_increment = p_thumb_size;
    m_end_value = p_end;
    m_start_value = 0.0;
}

// Moves the thumb for an owner that has scrolled by itself. It bypasses ApplyPosition, so no
// message is sent and the owner's ReadScrollbars is not called back.
void ZVScrollbar::SetThumbPos(double p_position)
{
    if (p_position == m_position)
        return;
    m_position = p_position;
    if (ZVControl *t_owner = GetEmbeddingOwner())
        t_owner->RedrawRect(m_rect);
    else
        Redraw();
}

void ZVScrollbar::SetBorderWidth(uint8_t p_width)
{
    // Signed, so a narrower border shrinks the bar. Going from 2 to 4 moves a horizontal bar up by
    // 2 and makes it 4 taller, which leaves the area inside the borders where it was.
    int32_t t_difference = int32_t(p_width) - int32_t(m_border_width);
    m_border_width = p_width;
    if (IsHorizontal())
    {
        m_rect.y = int16_t(m_rect.y - t_difference);
        m_rect.height = uint16_t(m_rect.height + 2 * t_difference);
    }
    else
    {
        m_rect.x = int16_t(m_rect.x - t_difference);
        m_rect.width = uint16_t(m_rect.width + 2 * t_difference);
    }
}

void ZVScrollbar::SetEmbeddingOwner(ZVControl *p_owner)
{
    // The owner is held by a handle, so the bar does not keep a bare pointer to a control that may
    // be deleted. Null ends the embedding.
    if (p_owner != nullptr)
        m_embedding_owner.Set(p_owner);
    else
        m_embedding_owner.Release();
}

ZVControl *ZVScrollbar::GetEmbeddingOwner() const
{
    // ApplyPosition and SetThumbPos take a null result to mean a bar that stands on its own.
    return ZVControlCast(m_embedding_owner.Get());
}

// ---- Free forms.

ZVScrollbar *ZVScrollbarCast(ZVObject *p_object)
{
    if (p_object == nullptr || p_object->GetType() != kZVChunkTypeScrollbar)
        return nullptr;
    // Both the type number and the property table must match before the static_cast is made.
    return p_object->GetPropertyTable() == &kZVScrollbarPropertyTable ? static_cast<ZVScrollbar *>(p_object)
                                                                     : nullptr;
}

void ZVScrollbarSetPosition(ZVScrollbar *p_scrollbar, double p_value, ZVNameRef p_message)
{
    // The pointer is not checked for null, and the message sent may delete the scrollbar, so a
    // caller that goes on using it should hold a handle.
    p_scrollbar->ApplyPosition(p_value, p_message);
}

bool ZVScrollbarIsInactive(const ZVScrollbar *p_scrollbar)
{
    return p_scrollbar->IsInactive();
}

ZVScrollbarPart ZVScrollbarGetTrackedPart()
{
    // Tells which part is held but not on which bar, and gives none during a thumb drag.
    return s_tracking.part;
}

ZVControl *ZVScrollbarCreate()
{
    // Null when memory runs out, which callers have to check. The new bar has no owner yet.
    return new (std::nothrow) ZVScrollbar();
}
