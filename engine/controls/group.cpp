// The group control: its children, geometry, scrolling, focus and mouse routing, finding and counting,
// open and close, copies, and the hooks through which cards, stacks and the selection reach groups.
#include "engine/controls/group.h"
#include "engine/controls/group_hilited_button.h"
#include "engine/controls/scrollbar.h"

#include <algorithm>
#include <new>
#include <vector>

#include "engine/objects/engine_services.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/interface_settings.h"
#include "engine/stacks/object_templates.h"
#include "engine/objects/selection_list.h"
#include "engine/stacks/card.h"
#include "engine/stacks/name_constants.h"
#include "engine/script/error_list.h"
#include "engine/stacks/stack.h"
#include "foundation/number.h"
#include "foundation/string.h"

namespace
{
constexpr uint32_t kToolBrowse = 1;
constexpr uint32_t kToolHelp = 10;
constexpr uint32_t kToolPointer = 16;

constexpr uint32_t kKeyTab = 65289;
constexpr uint32_t kKeyLeft = 65361;
constexpr uint32_t kKeyUp = 65362;
constexpr uint32_t kKeyRight = 65363;
constexpr uint32_t kKeyDown = 65364;

// Object state bit that keeps "resizeControl" from re-entering.
constexpr uint32_t kStateInResize = 0x10000;

// An object outside any stack counts as being under the browse tool, so hit tests and mouse
// routing still get a usable answer for it.
uint32_t ToolOf(ZVObject *p_object)
{
    ZVObjectHandle t_stack = p_object->GetStack();
    return t_stack.IsValid() ? ZVStackGetCurrentTool(t_stack.Get()) : kToolBrowse;
}

// Edges are worked out in 32 bits and narrowed only at the end. For {10,10,20,20} and {40,5,10,10}
// the edges are 10, 5, 50 and 30, which gives {10,5,40,25}. An empty rectangle is not ignored: its
// corner still stretches the result.
ZVRectangle Union(const ZVRectangle &a, const ZVRectangle &b)
{
    int32_t t_left = a.x < b.x ? a.x : b.x;
    int32_t t_top = a.y < b.y ? a.y : b.y;
    int32_t t_right = a.x + a.width > b.x + b.width ? a.x + a.width : b.x + b.width;
    int32_t t_bottom = a.y + a.height > b.y + b.height ? a.y + a.height : b.y + b.height;
    return ZVRectangle{int16_t(t_left), int16_t(t_top), uint16_t(t_right - t_left), uint16_t(t_bottom - t_top)};
}

ZVRectangle Intersect(const ZVRectangle &a, const ZVRectangle &b)
{
    int32_t t_left = a.x > b.x ? a.x : b.x;
    int32_t t_top = a.y > b.y ? a.y : b.y;
    int32_t t_right = a.x + a.width < b.x + b.width ? a.x + a.width : b.x + b.width;
    int32_t t_bottom = a.y + a.height < b.y + b.height ? a.y + a.height : b.y + b.height;
    // Rectangles that do not meet would give a negative extent, and the unsigned width would wrap.
    // With a from 0 to 10 and b from 20 to 25, left is 20 and right is 10. Raising right to 20
    // gives width 0, which callers test for.
    if (t_right < t_left)
        t_right = t_left;
    if (t_bottom < t_top)
        t_bottom = t_top;
    return ZVRectangle{int16_t(t_left), int16_t(t_top), uint16_t(t_right - t_left), uint16_t(t_bottom - t_top)};
}

bool SameRect(const ZVRectangle &a, const ZVRectangle &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

ZVRectangle Offset(const ZVRectangle &p_rect, int32_t p_dx, int32_t p_dy)
{
    return ZVRectangle{int16_t(p_rect.x + p_dx), int16_t(p_rect.y + p_dy), p_rect.width, p_rect.height};
}

// The children of a group as handles, so that a walk that sends messages survives deletions.
std::vector<ZVObjectHandle> Snapshot(ZVControl *p_head)
{
    // An empty ring gives an empty list. Deleted children stay in the list as handles that no
    // longer resolve, so a walk has to check each one before using it.
    std::vector<ZVObjectHandle> t_children;
    if (p_head == nullptr)
        return t_children;
    ZVControl *t_child = p_head;
    do
    {
        t_children.push_back(t_child->GetHandle());
        t_child = static_cast<ZVControl *>(t_child->Next());
    } while (t_child != p_head);
    return t_children;
}
} // namespace

// Visits the ring once, from m_controls round to the child before it. There is no early exit: a
// return inside the callback skips the rest for one child, so searches keep a result or a flag
// outside the callback and test it on each call.
template <typename F> void ZVGroup::ForEachChild(F &&p_each) const
{
    if (m_controls == nullptr)
        return;
    ZVControl *t_child = m_controls;
    do
    {
        // The next child and the end test are read before the callback runs, so the callback may
        // unlink the child it was given. It must leave the following child in the ring, because
        // the walk steps there next.
        ZVControl *t_next = static_cast<ZVControl *>(t_child->Next());
        bool t_last = t_next == m_controls;
        p_each(t_child);
        if (t_last)
            break;
        t_child = t_next;
    } while (true);
}

// ---- Construction.

ZVGroup::ZVGroup()
{
    // The base constructor has already run, so these two calls decide the flags they name,
    // whatever the base set. A new group starts without border or opaque fill, and with focus
    // traversal and radio behaviour on.
    SetFlag(kZVObjectFlagShowBorder | kZVObjectFlagOpaque, false);
    SetFlag(kZVObjectFlagTraversalOn | kZVGroupFlagRadioBehavior | kZVGroupFlagNotABackground, true);
}

// Builds a deep copy that has no owner yet. Of the group flags only kZVGroupClipsToRect is carried
// over, and the focus and mouse pointers are left out because they refer to the children of the
// source.
ZVGroup::ZVGroup(const ZVGroup &p_source, bool p_keep_ids)
    : ZVControl(p_source), m_hscroll(p_source.m_hscroll), m_vscroll(p_source.m_vscroll),
      m_scrollbar_width(p_source.m_scrollbar_width), m_formatted_rect(p_source.m_formatted_rect),
      m_group_flags(uint8_t(p_source.m_group_flags & kZVGroupClipsToRect))
{
    if (p_source.m_label != nullptr)
        m_label = ZVValueRetain(p_source.m_label);
    // Nested groups go through this constructor and not through Clone, because Clone has no way to
    // pass p_keep_ids down: ZVGroup::Clone passes false for it. This way the choice reaches every
    // level of the tree.
    p_source.ForEachChild([&](ZVControl *p_child) {
        ZVControl *t_copy;
        if (ZVGroup *t_group = ZVGroupCast(p_child))
            t_copy = new (std::nothrow) ZVGroup(*t_group, p_keep_ids);
        else
            t_copy = p_child->Clone(false, 0, false);
        // A child that could not be copied is left out and the walk goes on with the next one, so
        // the copy can hold fewer children than its source.
        if (t_copy == nullptr)
            return;
        if (p_keep_ids)
            t_copy->SetId(p_child->GetId());
        t_copy->SetOwner(this);
        t_copy->AppendTo(m_controls);
    });
    if (p_source.m_vscrollbar != nullptr)
        m_vscrollbar = CopyEmbeddedScrollbar(p_source.m_vscrollbar);
    if (p_source.m_hscrollbar != nullptr)
        m_hscrollbar = CopyEmbeddedScrollbar(p_source.m_hscrollbar);
}

ZVGroup::~ZVGroup()
{
    if (m_label != nullptr)
        ZVValueRelease(m_label);
    m_label = nullptr;
    // These are plain pointers into the ring, so they are dropped before the children they may
    // point to are deleted.
    m_focused = m_last_focused = m_key_target = nullptr;
    while (m_controls != nullptr)
    {
        // Unlinking comes before the delete because RemoveFrom moves m_controls on to a remaining
        // child, or to null after the last one. That is what ends the loop.
        ZVControl *t_child = m_controls;
        t_child->RemoveFrom(m_controls);
        delete t_child;
    }
    delete m_vscrollbar;
    delete m_hscrollbar;
    m_vscrollbar = m_hscrollbar = nullptr;
}

// ---- Visiting and life.

bool ZVGroup::VisitChildren(ZVVisitStyle p_style, uint32_t p_part, ZVObjectVisitor *p_visitor)
{
    bool t_go_on = true;
    // The first child whose visit returns false stops the visit: later children are passed over,
    // and the false goes back to the caller.
    ForEachChild([&](ZVControl *p_child) {
        if (t_go_on)
            t_go_on = p_child->Visit(p_style, p_part, p_visitor);
    });
    return t_go_on;
}

// Opens from the outside in: the group itself, then its children, then its bars. Owners are set
// again on the way, so each child and bar points to this group before its own Open runs. Opens
// nest, and Close undoes one level at a time.
void ZVGroup::Open()
{
    ZVControl::Open();
    ForEachChild([&](ZVControl *p_child) {
        p_child->SetOwner(this);
        p_child->Open();
    });
    // The bars' own first open may change their thickness (a plain bar of 16 becomes 20).
    if (m_hscrollbar != nullptr)
    {
        m_hscrollbar->SetOwner(this);
        m_hscrollbar->Open();
        // The bar decides the thickness, which GetContentRect and LayoutScrollbars then use, so it
        // is read after the bar's Open. With both bars present, the width of the vertical one is
        // read last and stays.
        m_scrollbar_width = m_hscrollbar->GetRect().height;
    }
    if (m_vscrollbar != nullptr)
    {
        m_vscrollbar->SetOwner(this);
        m_vscrollbar->Open();
        m_scrollbar_width = m_vscrollbar->GetRect().width;
    }
    // Only the outermost open resets the tracking state and lays the group out. The layout comes
    // last because it needs the open children's rectangles and the final bar thickness; doing it
    // on a nested open would also drop the current focus.
    if (m_open_count == 1)
    {
        m_press_in_child = 0;
        m_focused = m_last_focused = m_key_target = nullptr;
        ComputeRect(false);
        LayoutScrollbars();
    }
}

// Runs in the reverse order of Open, with children and bars closing while the group itself is
// still open. A call on a group that is not open does nothing, so the open count is not taken
// below zero here.
void ZVGroup::Close()
{
    if (!IsOpen())
        return;
    ForEachChild([](ZVControl *p_child) { p_child->Close(); });
    for (ZVControl *t_bar : {m_vscrollbar, m_hscrollbar})
        if (t_bar != nullptr && t_bar->IsOpen())
            t_bar->Close();
    ZVControl::Close();
}

void ZVGroup::Recompute()
{
    ForEachChild([](ZVControl *p_child) { p_child->Recompute(); });
}

void ZVGroup::ToolChanged(uint32_t p_tool)
{
    ZVControl::ToolChanged(p_tool);
    ForEachChild([&](ZVControl *p_child) { p_child->ToolChanged(p_tool); });
}

void ZVGroup::GeometryRefresh()
{
    ZVControl::GeometryRefresh();
    ForEachChild([](ZVControl *p_child) { p_child->GeometryRefresh(); });
}

void ZVGroup::GeometryChanged()
{
    ZVControl::GeometryChanged();
    // After the group's own geometry is settled, the viewport is passed down again, since the area
    // that children may show through has moved or changed size with the frame.
    ViewportGeometryChanged(GetNativeLayerViewport());
    ZVStackMenuBarGroupChanged(this, false);
}

void ZVGroup::ViewportGeometryChanged(const ZVRectangle &p_viewport)
{
    ZVControl::ViewportGeometryChanged(p_viewport);
    // Each level narrows the viewport by its own content area, so a child in two nested groups
    // gets the part that both let through.
    ZVRectangle t_inner = ZVU_intersect_rect(p_viewport, GetContentRect());
    ForEachChild([&](ZVControl *p_child) { p_child->ViewportGeometryChanged(t_inner); });
}

void ZVGroup::OnAttach()
{
    ZVControl::OnAttach();
    ForEachChild([](ZVControl *p_child) { p_child->OnAttach(); });
}

void ZVGroup::OnDetach()
{
    // Children detach before the group, the mirror of OnAttach, where the group goes first.
    ForEachChild([](ZVControl *p_child) { p_child->OnDetach(); });
    ZVControl::OnDetach();
}

bool ZVGroup::ResolveParentScript()
{
    if (!ZVControl::ResolveParentScript())
        return false;
    bool t_ok = true;
    ForEachChild([&](ZVControl *p_child) {
        if (t_ok)
            t_ok = p_child->ResolveParentScript();
    });
    return t_ok;
}

void ZVGroup::ScheduleDelete(bool p_keep)
{
    ZVControl::ScheduleDelete(p_keep);
    // Children are passed true whatever p_keep the group itself was given.
    ForEachChild([](ZVControl *p_child) { p_child->ScheduleDelete(true); });
}

void ZVGroup::RemoveReferences()
{
    ZVStackMenuBarGroupChanged(this, true);
    ForEachChild([](ZVControl *p_child) { p_child->RemoveReferences(); });
    ZVControl::RemoveReferences();
}

bool ZVGroup::IsDeletable()
{
    return IsDeletableChecking(false);
}

// Needs a valid owner, a busy count of zero and children that all agree. Children are asked
// through IsDeletable, which for a nested group means p_check_cant_delete is false, so
// kZVGroupFlagCantDelete counts only on the group where the check began. When a child refuses,
// this group adds no error of its own.
bool ZVGroup::IsDeletableChecking(bool p_check_cant_delete)
{
    if (GetOwnerHandle().IsValid() && GetBusyCount() == 0 &&
        !(p_check_cant_delete && GetFlag(kZVGroupFlagCantDelete)))
    {
        bool t_all = true;
        ForEachChild([&](ZVControl *p_child) {
            if (t_all)
                t_all = p_child->IsDeletable();
        });
        return t_all;
    }
    ZVAutoRelease<ZVStringRef> t_name;
    if (GetNames(kZVObjectNameFormLongName, t_name.Out()))
        g_exec_errors.AddWithValue(kZVExecErrorObjectNotDeletable, 0, 0, t_name.Get());
    else
        g_exec_errors.Add(kZVExecErrorObjectNotDeletable, 0, 0);
    return false;
}

uint32_t ZVGroup::GetMinimumFileVersion() const
{
    return ZVControl::GetMinimumFileVersion();
}

bool ZVGroup::IsNested() const
{
    return ZVGroupCast(GetOwner()) != nullptr;
}

// ---- Geometry.

ZVRectangle ZVGroup::ComputeFormattedRect() const
{
    // With no visible child the result stays this zero-size rectangle at the inner corner of the
    // left and top margins. Hidden children do not count, so hiding one can shrink the group.
    ZVRectangle t_rect{int16_t(m_rect.x + m_left_margin), int16_t(m_rect.y + m_top_margin), 0, 0};
    ForEachChild([&](ZVControl *p_child) {
        if (!p_child->GetFlag(kZVObjectFlagVisible))
            return;
        // Zero width marks that no child has been taken yet. The first visible child replaces the
        // starting value, because a union with it would stretch the box to the group's corner even
        // when the children lie far from it.
        if (t_rect.width == 0)
            t_rect = p_child->GetRect();
        else
            t_rect = Union(t_rect, p_child->GetRect());
    });
    return t_rect;
}

// The label's room comes from the group's font (its ascent, and ascent plus descent), not from its
// textHeight property, which is empty unless a script sets it.
static ZVRectangle LabelMetrics(const ZVGroup *p_group)
{
    // The measured y is the top of the text relative to its baseline, so it is negative and its
    // negation is the ascent. A measure with y -12 and height 15 comes back with 12 in y and 15 in
    // height; x and width are unused and stay 0.
    ZVRectangle t_measure = ZVObjectMeasureText(const_cast<ZVGroup *>(p_group), nullptr);
    return {0, int16_t(-t_measure.y), 0, t_measure.height};
}

// The area where children show: the frame less label ascent, bars and border. A 200 by 100 frame
// at (10,10) with both bars 20 thick and a border of 2 gives 180 by 80 after the bars, then
// {12,12,176,76}. Each subtraction stops at 0, because the sizes are unsigned and would otherwise
// wrap in a very small group.
ZVRectangle ZVGroup::GetContentRect() const
{
    ZVRectangle t_rect = m_rect;
    if (GetFlag(kZVGroupFlagShowName))
    {
        uint16_t t_ascent = uint16_t(LabelMetrics(this).y);
        t_rect.y = int16_t(t_rect.y + t_ascent);
        t_rect.height = uint16_t(t_rect.height > t_ascent ? t_rect.height - t_ascent : 0);
    }
    if (GetFlag(kZVControlFlagHScrollbar))
        t_rect.height = uint16_t(t_rect.height > m_scrollbar_width ? t_rect.height - m_scrollbar_width : 0);
    if (GetFlag(kZVControlFlagVScrollbar))
        t_rect.width = uint16_t(t_rect.width > m_scrollbar_width ? t_rect.width - m_scrollbar_width : 0);
    if (GetFlag(kZVObjectFlagShowBorder))
    {
        uint8_t t_border = GetBorderWidth();
        t_rect.x = int16_t(t_rect.x + t_border);
        t_rect.y = int16_t(t_rect.y + t_border);
        t_rect.width = uint16_t(t_rect.width > 2 * t_border ? t_rect.width - 2 * t_border : 0);
        t_rect.height = uint16_t(t_rect.height > 2 * t_border ? t_rect.height - 2 * t_border : 0);
    }
    return t_rect;
}

// Climbs through the enclosing groups and intersects the frames, until an owner that is not a
// group ends the recursion. The result is empty when the group lies wholly outside one of them.
ZVRectangle ZVGroup::GetVisibleRect() const
{
    if (ZVGroup *t_owner = ZVGroupCast(GetOwner()))
        return Intersect(m_rect, t_owner->GetVisibleRect());
    return m_rect;
}

// Brings the content bounds up to date, then either fits the content to a fixed frame or fits the
// frame to the content. Returns true only when m_rect changed. In that case it has invalidated the
// old and new areas itself if the group is open; on false, callers that moved or removed a child
// repaint it themselves.
bool ZVGroup::ComputeRect(bool p_keep_mouse_in_view)
{
    ZVRectangle t_old_rect = m_rect;
    ZVRectangle t_old_formatted = m_formatted_rect;
    // With kZVGroupFlagBoundingRect set, m_formatted_rect is kept as it is and the children are
    // not measured.
    if (!GetFlag(kZVGroupFlagBoundingRect))
    {
        ZVRectangle t_formatted = ComputeFormattedRect();
        // Grows the children's bounds outwards by margins, then border. Bounds of {30,40,100,50}
        // with margins of 4 and a border of 2 become {26,36,108,58} and then {24,34,112,62}.
        t_formatted.x = int16_t(t_formatted.x - m_left_margin);
        t_formatted.y = int16_t(t_formatted.y - m_top_margin);
        t_formatted.width = uint16_t(t_formatted.width + m_left_margin + m_right_margin);
        t_formatted.height = uint16_t(t_formatted.height + m_top_margin + m_bottom_margin);
        if (GetFlag(kZVObjectFlagShowBorder))
        {
            uint8_t t_border = GetBorderWidth();
            t_formatted.x = int16_t(t_formatted.x - t_border);
            t_formatted.y = int16_t(t_formatted.y - t_border);
            t_formatted.width = uint16_t(t_formatted.width + 2 * t_border);
            t_formatted.height = uint16_t(t_formatted.height + 2 * t_border);
        }
        m_formatted_rect = t_formatted;
    }
    // A locked or clipping group keeps its frame. The content is brought home and the bars get new
    // ranges, but m_rect is not assigned in this branch.
    if (GetFlag(kZVObjectFlagLockLocation) || (m_group_flags & kZVGroupClipsToRect) != 0)
    {
        ShiftContentHome();
        if (p_keep_mouse_in_view && GetFlag(kZVGroupFlagBoundingRect))
        {
            // Scrolls by half the distance that the last mouse position lies outside the view, so
            // repeated calls close in on it. With a view from x 100 to 300 and the mouse at 330,
            // the step is (330 - 200 - 100) >> 1, or 15; with the mouse at 80 it is -10.
            ZVRectangle t_content = GetContentRect();
            if (m_last_mouse.x < t_content.x)
                HScroll((m_last_mouse.x - t_content.x) >> 1, false);
            else if (m_last_mouse.x > t_content.x + t_content.width)
                HScroll((m_last_mouse.x - t_content.width - t_content.x) >> 1, false);
            if (m_last_mouse.y < t_content.y)
                VScroll((m_last_mouse.y - t_content.y) >> 1, false);
            else if (m_last_mouse.y > t_content.y + t_content.height)
                VScroll((m_last_mouse.y - t_content.height - t_content.y) >> 1, false);
        }
        ResetScrollbars(false);
    }
    else
    {
        ZVRectangle t_rect = m_formatted_rect;
        if (GetFlag(kZVGroupFlagShowName))
        {
            // Room for the label is added at the top only, so the bottom edge stays. The label
            // overlaps the border already counted, so a label height of 15 with a border of 2 adds
            // 13.
            int32_t t_grow = int32_t(LabelMetrics(this).height) - GetBorderWidth();
            t_rect.y = int16_t(t_rect.y - t_grow);
            t_rect.height = uint16_t(t_rect.height + t_grow);
        }
        if (GetFlag(kZVControlFlagHScrollbar))
            t_rect.height = uint16_t(t_rect.height + m_scrollbar_width);
        if (GetFlag(kZVControlFlagVScrollbar))
            t_rect.width = uint16_t(t_rect.width + m_scrollbar_width);
        m_rect = t_rect;
        // The frame now holds the whole content, so there is nothing to scroll. The offsets are
        // cleared directly and not through ScrollBy, which would move the children.
        m_hscroll = m_vscroll = 0;
        LayoutScrollbars();
    }

    if (SameRect(t_old_rect, m_rect))
    {
        // The frame stayed but the extent of the content changed, so the bars have new ranges to
        // show.
        if (GetFlag(kZVControlFlagHScrollbar | kZVControlFlagVScrollbar) &&
            !SameRect(t_old_formatted, m_formatted_rect))
            Redraw();
        return false;
    }
    // The moving state is set only if it was not on already, and only then cleared below. An outer
    // operation that had set it keeps it.
    bool t_moving = p_keep_mouse_in_view && !GetState(kZVControlStateMoving);
    if (t_moving)
        SetState(kZVControlStateMoving, true);
    // The owning group runs its own ComputeRect in turn, so a change climbs through nested groups.
    // It stops at a group whose frame does not change or whose updates are locked.
    ZVObjectNotifyOwningGroup(this);
    if (IsOpen())
    {
        // The old area is invalidated as well, because Redraw covers only the new one and a group
        // that shrank or moved would leave its former image behind.
        ZVRedrawInvalidateStackRect(this, t_old_rect);
        Redraw();
    }
    if (t_moving)
        SetState(kZVControlStateMoving, false);
    GeometryChanged();
    return true;
}

// Moves the children only. m_formatted_rect is left alone, so callers shift it by the same amount
// to keep the two in step. Scrolling passes false for p_signal; moves of the group itself or of
// its content pass true.
void ZVGroup::MoveChildren(int32_t p_dx, int32_t p_dy, bool p_signal)
{
    if (p_dx == 0 && p_dy == 0)
        return;
    ForEachChild([&](ZVControl *p_child) {
        p_child->SetRectangle(Offset(p_child->GetRect(), p_dx, p_dy));
        if (p_signal)
            p_child->SignalPropertyChanged(259);
    });
}

// Closes a gap between the frame's left or top edge and the start of the content, for groups with
// a bar and without a fixed bounding rectangle.
void ZVGroup::ShiftContentHome()
{
    if (!GetFlag(kZVControlFlagHScrollbar | kZVControlFlagVScrollbar) || GetFlag(kZVGroupFlagBoundingRect))
        return;
    int32_t t_dx = m_formatted_rect.x - m_rect.x;
    int32_t t_dy = m_formatted_rect.y - m_rect.y;
    // Only a gap inside the frame is closed. Content that starts before the frame has been
    // scrolled there and must stay: with the frame at 100, content at 120 moves left by 20, while
    // content at 80 does not move.
    if (t_dx < 0)
        t_dx = 0;
    if (t_dy < 0)
        t_dy = 0;
    if (t_dx == 0 && t_dy == 0)
        return;
    MoveChildren(-t_dx, -t_dy, true);
    m_formatted_rect = Offset(m_formatted_rect, -t_dx, -t_dy);
}

// Handles two cases for a group with children. Either only the frame changes around content that
// stays, or the content travels with the frame. Without children only the frame and the bars need
// placing.
void ZVGroup::SetRect(const ZVRectangle &p_rect)
{
    ZVRectangle t_old = m_rect;
    bool t_size_changed = p_rect.width != t_old.width || p_rect.height != t_old.height;
    if (m_controls != nullptr)
    {
        // Counts as a frame change while the resizing state is on, or when the bottom right corner
        // stays and the size differs, as when the top left corner is dragged. Other changes carry
        // the children along.
        bool t_frame_only = GetState(kZVControlStateResizing) ||
                            (p_rect.x + p_rect.width == t_old.x + t_old.width &&
                             p_rect.y + p_rect.height == t_old.y + t_old.height && t_size_changed);
        if (t_frame_only)
        {
            if (GetFlag(kZVControlFlagHScrollbar | kZVControlFlagVScrollbar))
            {
                m_hscroll += t_old.x - p_rect.x;
                m_vscroll += t_old.y - p_rect.y;
            }
            ZVControl::SetRect(p_rect);
            LayoutScrollbars();
            ShiftContentHome();
        }
        else
        {
            // An open count of zero makes ScrollBy return before it redraws or sends
            // "scrollbarDrag", so the scrolling out and back below goes unnoticed by scripts. The
            // count has to be restored at the end of this branch.
            uint32_t t_open = m_open_count;
            m_open_count = 0;
            int32_t t_hscroll = m_hscroll, t_vscroll = m_vscroll;
            // The content is scrolled home first, so that the children and m_formatted_rect are
            // moved from their unscrolled places.
            HScroll(-t_hscroll, false);
            VScroll(-t_vscroll, false);
            int32_t t_dx = p_rect.x - t_old.x, t_dy = p_rect.y - t_old.y;
            MoveChildren(t_dx, t_dy, true);
            m_formatted_rect = Offset(m_formatted_rect, t_dx, t_dy);
            ZVControl::SetRect(p_rect);
            LayoutScrollbars();
            // The old offsets are applied again only after the new frame is set, as ScrollBy
            // limits them by the new view. With content 300 high and an offset of 50, a view that
            // grows from 200 to 280 leaves at most 20, and the offset becomes 20.
            HScroll(t_hscroll, false);
            VScroll(t_vscroll, false);
            ResetScrollbars(false);
            m_open_count = t_open;
        }
    }
    else
    {
        ZVControl::SetRect(p_rect);
        LayoutScrollbars();
    }
    // A pure move sends nothing; the message depends on the width or height being different.
    if (t_size_changed && !GetState(kStateInResize))
    {
        SetState(kStateInResize, true);
        ConditionalMessage(kZVHandlerFlagResizeControl, kZVNameResizeControl);
        SetState(kStateInResize, false);
    }
}

// ---- Scrolling.

bool ZVGroup::ScrollBy(bool p_horizontal, int32_t p_delta, bool p_redraw)
{
    // A reference, so that one body serves both axes and writes the chosen member in place. The
    // function returns false only when a script handler reports an error; an offset that did not
    // change counts as success.
    int32_t &x_offset = p_horizontal ? m_hscroll : m_vscroll;
    int32_t t_new = x_offset + p_delta;
    uint32_t t_unbounded = p_horizontal ? kZVGroupFlagUnboundedHScroll : kZVGroupFlagUnboundedVScroll;
    uint32_t t_scrollbar = p_horizontal ? kZVControlFlagHScrollbar : kZVControlFlagVScrollbar;
    // The limits are skipped only when the axis is marked unbounded and has no bar. A bar needs an
    // offset within its range, so its presence brings the limits back.
    if (!(GetFlag(t_unbounded) && !GetFlag(t_scrollbar)))
    {
        ZVRectangle t_content = GetContentRect();
        int32_t t_content_size = p_horizontal ? t_content.width : t_content.height;
        int32_t t_formatted_size = p_horizontal ? m_formatted_rect.width : m_formatted_rect.height;
        // Content smaller than the view goes to offset 0. Otherwise the largest offset is the part
        // that does not fit: content 500 long in a view of 200 allows 0 to 300, so a request for
        // 340 ends at 300.
        if (t_new < 0 || t_formatted_size < t_content_size)
            t_new = 0;
        else if (t_new > t_formatted_size - t_content_size)
            t_new = t_formatted_size - t_content_size;
    }
    if (t_new == x_offset)
        return true;
    // Children move against the offset. Going from 10 to 40 gives a shift of -30, so they move
    // left or up by 30, and the content bounds move with them.
    int32_t t_shift = x_offset - t_new;
    x_offset = t_new;
    MoveChildren(p_horizontal ? t_shift : 0, p_horizontal ? 0 : t_shift, false);
    m_formatted_rect = Offset(m_formatted_rect, p_horizontal ? t_shift : 0, p_horizontal ? 0 : t_shift);
    if (!IsOpen())
        return true;
    if (p_redraw)
        Redraw();
    // Sent after the offset and the children are updated, so a handler sees the new state. Both
    // axes use the same message, with the new offset as its number. The handler may delete the
    // group, so nothing here touches members afterwards.
    return MessageWithNumber(kZVNameScrollbarDrag, t_new) != kZVExecStatusError;
}

bool ZVGroup::HScroll(int32_t p_delta, bool p_redraw)
{
    return ScrollBy(true, p_delta, p_redraw);
}

bool ZVGroup::VScroll(int32_t p_delta, bool p_redraw)
{
    return ScrollBy(false, p_delta, p_redraw);
}

// ---- Embedded scrollbars.

void ZVGroup::ReadScrollbars()
{
    ZVObjectHandle t_self = GetHandle();
    // The thumb position is an absolute offset while HScroll takes a change, hence the
    // subtraction: thumb at 120 with an offset of 100 scrolls by 20.
    if (ZVScrollbar *t_bar = ZVScrollbarCast(m_hscrollbar))
        HScroll(int32_t(t_bar->GetThumbPos()) - m_hscroll, true);
    // A "scrollbarDrag" handler may have deleted the group or its bar.
    if (!t_self.IsValid())
        return;
    if (ZVScrollbar *t_bar = ZVScrollbarCast(m_vscrollbar))
        VScroll(int32_t(t_bar->GetThumbPos()) - m_vscroll, true);
}

// Places both bars inside the border and then sets their values anew, because the view lengths
// depend on the frame just laid out.
void ZVGroup::LayoutScrollbars()
{
    ZVRectangle t_inner = m_rect;
    if (GetFlag(kZVObjectFlagShowBorder))
        t_inner = ZVU_reduce_rect(t_inner, GetBorderWidth());
    if (GetFlag(kZVGroupFlagShowName))
    {
        // The bars start at the middle of the label, where the frame runs.
        uint16_t t_half = uint16_t(LabelMetrics(this).height / 2);
        // The top moves down by what the height loses, so the bottom edge stays where it was.
        t_inner.y = int16_t(t_inner.y + t_half);
        t_inner.height = uint16_t(t_inner.height > t_half ? t_inner.height - t_half : 0);
    }
    PlaceEmbeddedScrollbars(m_vscrollbar, m_hscrollbar, t_inner, m_scrollbar_width, 1);
    ResetScrollbars(false);
}

// Writes the scroll state into the bars, the opposite direction to ReadScrollbars. With
// p_thumb_only just the position is set; otherwise view length, line step and end are given as
// well. Without bars it returns before measuring anything.
void ZVGroup::ResetScrollbars(bool p_thumb_only)
{
    ZVScrollbar *t_hbar = ZVScrollbarCast(m_hscrollbar);
    ZVScrollbar *t_vbar = ZVScrollbarCast(m_vscrollbar);
    if (t_hbar == nullptr && t_vbar == nullptr)
        return;
    ZVRectangle t_view = GetContentRect();
    if (GetFlag(kZVObjectFlagShowBorder))
        t_view = ZVU_reduce_rect(t_view, -int32_t(GetBorderWidth()));
    double t_line = ZVObjectGetEffectiveTextHeight(this);
    // A text height of 0 would leave the bars with a line step of nothing, so 8 stands in for it.
    if (t_line == 0)
        t_line = 8;
    const ZVRectangle &t_content = m_formatted_rect;
    // One axis: the offset is how far the content's start lies before the view's, what the view shows of it.
    auto t_reset = [&](ZVScrollbar *p_bar, int32_t p_view_start, int32_t p_view_length, int32_t p_content_start,
                       int32_t p_content_length) {
        if (p_bar == nullptr)
            return;
        // The offset comes from the geometry and not from m_hscroll or m_vscroll. A view at 100 of
        // length 200 over content at 60 of length 500 gives offset 40 and end 40 + 460 = 500.
        // Content shorter than the view gives offset 0 and an end equal to the view length, which
        // leaves no range to scroll.
        int32_t t_offset = std::max(0, p_view_start - p_content_start);
        if (p_thumb_only)
            p_bar->SetThumbPos(t_offset);
        else
            p_bar->SetValues(t_offset, p_view_length, t_line,
                             t_offset + std::max<int32_t>(p_view_length, p_content_length + p_content_start - p_view_start));
    };
    t_reset(t_hbar, t_view.x, t_view.width, t_content.x, t_content.width);
    t_reset(t_vbar, t_view.y, t_view.height, t_content.y, t_content.height);
}

void ZVGroup::SetHasScrollbar(bool p_vertical, bool p_on)
{
    // Asking for the state the group already has ends here. Otherwise the flag is changed first,
    // since GetContentRect and ShiftContentHome go by the flag and not by the bar object.
    if (!ChangeFlag(p_vertical ? kZVControlFlagVScrollbar : kZVControlFlagHScrollbar, p_on))
        return;
    if (p_vertical)
        SetVScrollbar(m_vscrollbar, m_scrollbar_width);
    else
        SetHScrollbar(m_hscrollbar, m_scrollbar_width);
    ShiftContentHome();
    Redraw();
}

// ---- Children.

ZVControl *ZVGroup::GetControls()
{
    return m_controls;
}

// Takes the ring as it is and makes this group the owner of its members. The former ring is
// neither deleted nor unlinked, and the bounds are not recomputed, so the caller sees to both. A
// null ring leaves the group empty.
void ZVGroup::SetControls(ZVControl *p_ring)
{
    m_controls = p_ring;
    ForEachChild([&](ZVControl *p_child) {
        p_child->SetOwner(this);
        p_child->ResetLayer();
    });
}

void ZVGroup::AppendControl(ZVControl *p_control)
{
    p_control->SetOwner(this);
    p_control->AppendTo(m_controls);
    ComputeRect(false);
    if (IsOpen())
    {
        // The child is opened as often as the group, because each Close of the group closes each
        // child once. A group opened twice needs two opens here, or the counts would not match
        // later.
        while (p_control->GetOpenCount() < m_open_count)
            p_control->Open();
        p_control->ResetLayer();
        p_control->Redraw();
    }
}

// Takes a control out without deleting it. If the group is open, the control is closed all the way
// down to zero first. Its owner becomes the stack, so it still has one when it is handed back.
void ZVGroup::RemoveChild(ZVControl *p_control, bool p_forget_focus)
{
    p_control->RemoveFrom(m_controls);
    if (IsOpen())
    {
        while (p_control->IsOpen())
            p_control->Close();
        if (p_forget_focus)
            ForgetFocusedChild(p_control);
    }
    ZVObjectHandle t_stack = GetStack();
    p_control->SetOwner(t_stack.Get());
    // ComputeRect repaints only when the frame changes. If the frame stays, the area the control
    // has left must be invalidated here.
    if (!ComputeRect(false) && IsOpen())
        ZVRedrawInvalidateStackRect(this, p_control->GetEffectiveRect());
}

// Moves a child to just before p_target, or to the end of the ring when p_target is null. The end
// is the front for the mouse, because HitTest looks from the last child to the first.
void ZVGroup::RelayerControl(ZVObject *p_control, ZVObject *p_target)
{
    ZVControl *t_child = ZVControlCast(p_control);
    if (t_child == nullptr || t_child == p_target)
        return;
    ZVControl *t_next = static_cast<ZVControl *>(t_child->Next());
    // The child is already where it was asked to go, so the ring is left alone and no repaint or
    // layer notice follows.
    if ((p_target == nullptr && t_next == m_controls) || (p_target != nullptr && t_next == p_target))
        return;
    // The child is unlinked before the head is compared, since removing the first child changes
    // m_controls.
    t_child->RemoveFrom(m_controls);
    ZVControl *t_target = ZVControlCast(p_target);
    if (t_target == nullptr || m_controls == nullptr)
        t_child->AppendTo(m_controls);
    else if (t_target == m_controls)
        t_child->InsertAtFront(m_controls);
    else
        t_target->InsertBefore(t_child);
    if (!ComputeRect(false))
        t_child->Redraw();
    t_child->LayerChanged();
}

// Unlinks the control and forgets it, but unlike RemoveChild it does not close it or give it
// another owner. Those steps are left to the caller.
void ZVGroup::RemoveControl(ZVObject *p_control)
{
    ZVControl *t_child = ZVControlCast(p_control);
    if (t_child == nullptr)
        return;
    t_child->RemoveFrom(m_controls);
    ForgetFocusedChild(t_child);
    if (!ComputeRect(false) && IsOpen())
        ZVRedrawInvalidateStackRect(this, t_child->GetEffectiveRect());
}

void ZVGroup::AddControl(ZVObject *p_control)
{
    AddControlBelow(p_control, nullptr);
}

void ZVGroup::AddControlBelow(ZVObject *p_control, ZVObject *p_above)
{
    ZVControl *t_child = ZVControlCast(p_control);
    if (t_child == nullptr)
        return;
    // A control that belongs to some other owner cannot serve as a position in this ring, so it is
    // ignored and the new child goes to the end.
    ZVControl *t_above = p_above != nullptr && p_above->GetOwner() == this ? ZVControlCast(p_above) : nullptr;
    t_child->SetOwner(this);
    if (t_above == nullptr)
        t_child->AppendTo(m_controls);
    else if (t_above == m_controls)
        t_child->InsertAtFront(m_controls);
    else
        t_above->InsertBefore(t_child);
    if (!ComputeRect(false))
        t_child->Redraw();
    t_child->LayerChanged();
}

// Returns null when the group cannot be allocated. Without p_attach the copy comes back with no
// place in a stack and without the id step below, and it belongs to the caller.
ZVGroup *ZVGroup::Duplicate(bool p_attach, uint32_t p_placement, bool p_keep_ids, bool p_invisible)
{
    ZVGroup *t_copy = new (std::nothrow) ZVGroup(*this, p_keep_ids);
    if (t_copy == nullptr || !p_attach)
        return t_copy;
    t_copy->Attach(p_placement, p_invisible);
    // Ids come from the stack, which the copy can reach only once it is attached.
    if (ZVStack *t_stack = ZVStackFromObject(t_copy->GetStack().Get()))
        t_copy->AssignChildIds(t_stack);
    // The owner of the source is tested, so copying a group that sits inside another group sends
    // no message.
    if (ZVCard *t_card = ZVCardCast(GetOwner()))
        t_card->MessageWithNumber(kZVNameNewBackground, t_copy->GetId());
    return t_copy;
}

ZVControl *ZVGroup::Clone(bool p_attach, uint32_t p_placement, bool p_invisible)
{
    return Duplicate(p_attach, p_placement, false, p_invisible);
}

void ZVGroup::AssignChildIds(ZVStack *p_stack)
{
    ForEachChild([&](ZVControl *p_child) {
        // Only children without an id get a new one, so ids carried over through p_keep_ids
        // survive. Nested groups are entered in either case, as their children may still lack ids.
        if (p_child->GetId() == 0)
            p_child->SetId(p_stack->NewObjectId());
        if (ZVGroup *t_group = ZVGroupCast(p_child))
            t_group->AssignChildIds(p_stack);
    });
}

ZVControl *ZVGroup::GetMouseChild() const
{
    return ZVControlCast(m_mouse_child.Get());
}

// Sends nothing to the child. Callers fetch the child before this call and pass the release on to
// it afterwards.
void ZVGroup::ClearMouseChild()
{
    m_mouse_child.Release();
    m_press_in_child = 0;
    SetState(kZVControlStatePressed | kZVControlStateHScrollPress | kZVControlStateVScrollPress, false);
}

// Drops the references to a child that is going away. m_focused, m_last_focused and m_key_target
// are plain pointers, so this has to happen while the child still exists.
void ZVGroup::ForgetFocusedChild(ZVControl *p_child)
{
    ZVControl *t_child = p_child;
    for (ZVGroup *t_group = this; t_group != nullptr;)
    {
        if (t_group->m_mouse_child.Get() == t_child)
        {
            t_group->m_mouse_child.Release();
            t_group->m_press_in_child = 0;
        }
        if (t_group->m_last_focused == t_child)
            t_group->m_last_focused = nullptr;
        if (t_group->m_key_target == t_child)
            t_group->m_key_target = nullptr;
        // If the child held the focus, this group loses its focused state too, so its owner has to
        // forget the group in the same way. The loop climbs until the focus lies elsewhere, or
        // until a card is told and ends it.
        if (t_group->m_focused != t_child)
            return;
        t_group->m_focused = nullptr;
        t_group->SetState(kZVControlStateFocused, false);
        ZVObject *t_owner = t_group->GetOwner();
        if (ZVCard *t_card = ZVCardCast(t_owner))
        {
            t_card->ForgetFocusRef(t_group);
            return;
        }
        t_child = t_group;
        t_group = ZVGroupCast(t_owner);
    }
}

// ---- Messages to nested groups.

bool ZVGroup::SendOpenToNested(bool p_pre)
{
    // Goes from the outside in: a nested group gets its message before the groups inside it.
    // Children that are not groups are skipped, and the first script error ends the whole walk
    // with false.
    for (const ZVObjectHandle &t_handle : Snapshot(m_controls))
    {
        ZVGroup *t_group = ZVGroupCast(t_handle.Get());
        if (t_group == nullptr)
            continue;
        ZVExecStatus t_status =
            t_group->ConditionalMessage(p_pre ? kZVHandlerFlagPreOpenControl : kZVHandlerFlagOpenControl,
                                        p_pre ? kZVNamePreOpenControl : kZVNameOpenControl);
        if (t_status == kZVExecStatusError)
            return false;
        // The handler just run may have deleted the group, so its handle is checked before going
        // deeper.
        if (t_handle.IsValid() && !t_group->SendOpenToNested(p_pre))
            return false;
    }
    return true;
}

// The reverse order of opening: the groups inside a nested group are told before that group, and
// the handle is checked again because their handlers may have deleted it.
bool ZVGroup::SendCloseToNested()
{
    for (const ZVObjectHandle &t_handle : Snapshot(m_controls))
    {
        ZVGroup *t_group = ZVGroupCast(t_handle.Get());
        if (t_group == nullptr)
            continue;
        if (!t_group->SendCloseToNested())
            return false;
        if (t_handle.IsValid() &&
            t_group->ConditionalMessage(kZVHandlerFlagCloseControl, kZVNameCloseControl) == kZVExecStatusError)
            return false;
    }
    return true;
}

// ---- Finding and counting.

ZVControl *ZVGroup::FindByNumber(uint32_t p_type, uint16_t &x_counter)
{
    // The counter is zero-based and shared by reference through the whole tree, the group counting
    // before its children. For index 2 among groups, an outer group holding N1 and N2 takes it
    // from 2 to 1, N1 takes it to 0, and N2 is returned.
    if (p_type == kZVChunkTypeGroup || p_type == kZVControlAnyType)
    {
        if (x_counter == 0)
            return this;
        x_counter -= 1;
    }
    ZVControl *t_found = nullptr;
    ForEachChild([&](ZVControl *p_child) {
        if (t_found == nullptr)
            t_found = p_child->FindByNumber(p_type, x_counter);
    });
    return t_found;
}

ZVControl *ZVGroup::FindByName(uint32_t p_type, ZVNameRef p_name)
{
    if ((p_type == kZVChunkTypeGroup || p_type == kZVControlAnyType) && p_name != nullptr && GetName() != nullptr &&
        ZVU_match_object_name(ZVNameGetString(p_name), kZVChunkTypeGroup, GetName()))
        return this;
    ZVControl *t_found = nullptr;
    ForEachChild([&](ZVControl *p_child) {
        if (t_found == nullptr)
            t_found = p_child->FindByName(p_type, p_name);
    });
    return t_found;
}

ZVControl *ZVGroup::FindById(uint32_t p_type, uint32_t p_id, bool p_alt_ids)
{
    if ((p_type == kZVChunkTypeGroup || p_type == kZVControlAnyType) &&
        (GetId() == p_id || (p_alt_ids && GetAltId() == p_id)))
        return this;
    // Without alternate ids only images are looked for among the children. Searches for other
    // types by plain id that have to go deeper use FindControlById.
    if (!p_alt_ids && p_type != kZVChunkTypeImage)
        return nullptr;
    ZVControl *t_found = nullptr;
    ForEachChild([&](ZVControl *p_child) {
        if (t_found == nullptr)
            t_found = p_child->FindById(p_type, p_id, p_alt_ids);
    });
    return t_found;
}

// Looks through all levels by plain id. Nested groups are entered through this same function, as
// their FindById would stop at its early return for most types.
ZVControl *ZVGroup::FindControlById(uint32_t p_type, uint32_t p_id)
{
    if ((p_type == kZVChunkTypeGroup || p_type == kZVControlAnyType) && GetId() == p_id)
        return this;
    ZVControl *t_found = nullptr;
    ForEachChild([&](ZVControl *p_child) {
        if (t_found != nullptr)
            return;
        if (ZVGroup *t_group = ZVGroupCast(p_child))
            t_found = t_group->FindControlById(p_type, p_id);
        else
            t_found = p_child->FindById(p_type, p_id, false);
    });
    return t_found;
}

// Adds to x_counter in the order that FindByNumber follows. The result tells the caller to stop:
// true once p_stop has been reached, with p_stop itself included if its type matches. A null
// p_stop counts everything.
bool ZVGroup::Count(uint32_t p_type, ZVObject *p_stop, uint32_t &x_counter)
{
    // For cards the question is turned round: it counts the cards of the stack that hold this
    // group, and the children play no part.
    if (p_type == kZVChunkTypeCard)
    {
        ZVStack *t_stack = ZVStackFromObject(GetStack().Get());
        if (t_stack != nullptr && t_stack->GetCards() != nullptr)
        {
            ZVCard *t_card = t_stack->GetCards();
            do
            {
                if (t_card->HasControlId(GetId()))
                    x_counter += 1;
                t_card = static_cast<ZVCard *>(t_card->Next());
            } while (t_card != t_stack->GetCards());
        }
        return true;
    }
    if (p_type == kZVChunkTypeGroup || p_type == kZVControlAnyType)
        x_counter += 1;
    if (p_stop == this)
        return true;
    bool t_stopped = false;
    ForEachChild([&](ZVControl *p_child) {
        if (!t_stopped)
            t_stopped = p_child->Count(p_type, p_stop, x_counter);
    });
    return t_stopped;
}

ZVControl *ZVGroup::GetChildByOrdinal(uint32_t p_ordinal, uint32_t p_type)
{
    uint16_t t_index;
    // Ordinals 11 to 20 stand for the first to the tenth child of the type, so 13 becomes index 2.
    // The others need the total: with five matches, 21 gives index 4, 24 gives index 2 and 25 a
    // random one.
    if (p_ordinal >= 11 && p_ordinal <= 20)
        t_index = uint16_t(p_ordinal - 11);
    else if (p_ordinal == 21 || p_ordinal == 24 || p_ordinal == 25)
    {
        uint32_t t_count = 0;
        Count(p_type, nullptr, t_count);
        // Count includes the group itself for these types, but the search below starts with the
        // children, so one is taken off.
        if (p_type == kZVChunkTypeGroup || p_type == kZVControlAnyType)
            t_count -= 1;
        if (t_count == 0)
            return nullptr;
        if (p_ordinal == 21)
            t_index = uint16_t(t_count - 1);
        else if (p_ordinal == 24)
            t_index = uint16_t(t_count / 2);
        else
            t_index = uint16_t(ZVU_random_below(t_count));
    }
    else
        return nullptr;
    ZVControl *t_found = nullptr;
    // The same index is passed to each child in turn, and a child that does not hold the match
    // lowers it by what it contains.
    ForEachChild([&](ZVControl *p_child) {
        if (t_found == nullptr)
            t_found = p_child->FindByNumber(p_type, t_index);
    });
    return t_found;
}

ZVControl *ZVGroup::GetChildById(uint32_t p_id, uint32_t p_type)
{
    ZVControl *t_found = nullptr;
    ForEachChild([&](ZVControl *p_child) {
        // Passing true for alternate ids also lets a nested group search its own children for
        // types other than images.
        if (t_found == nullptr)
            t_found = p_child->FindById(p_type, p_id, true);
    });
    return t_found;
}

ZVControl *ZVGroup::GetChildByName(ZVStringRef p_name, uint32_t p_type)
{
    uint16_t t_number;
    // A name that reads as a number from 1 to 32767 is taken as a position: "3" asks for index 2,
    // and the result stands even if it is null, so a child whose name is "3" is not looked up by
    // that name. "0" falls outside the range and is treated as a name.
    if (ZVU_string_to_uint16(p_name, t_number) && t_number >= 1 && t_number <= 32767)
    {
        uint16_t t_index = uint16_t(t_number - 1);
        ZVControl *t_found = nullptr;
        ForEachChild([&](ZVControl *p_child) {
            if (t_found == nullptr)
                t_found = p_child->FindByNumber(p_type, t_index);
        });
        return t_found;
    }
    ZVAutoRelease<ZVNameRef> t_name;
    if (!ZVNameCreate(p_name, t_name.Out()))
        return nullptr;
    ZVControl *t_found = nullptr;
    ForEachChild([&](ZVControl *p_child) {
        if (t_found == nullptr)
            t_found = p_child->FindByName(p_type, t_name.Get());
    });
    return t_found;
}

// ---- Hit testing.

bool ZVGroup::IntersectsRect(const ZVRectangle &p_rect)
{
    // A group is hit through its bars or its children, not through its bare area, and the cheap
    // test against its own bounds comes first.
    if (!GetFlag(kZVObjectFlagVisible) && !GetShowInvisibles())
        return false;
    if (!ZVControl::IntersectsRect(p_rect))
        return false;
    for (ZVControl *t_bar : {m_hscrollbar, m_vscrollbar})
    {
        if (t_bar == nullptr)
            continue;
        ZVRectangle t_common = Intersect(t_bar->GetRect(), p_rect);
        if (t_common.width != 0 && t_common.height != 0)
            return true;
    }
    // An empty group has nothing to hit while browsing, but the other tools must be able to reach
    // it in order to edit it.
    if (m_controls == nullptr)
        return ToolOf(this) != kToolBrowse;
    bool t_any = false;
    ForEachChild([&](ZVControl *p_child) {
        if (!t_any)
            t_any = p_child->IntersectsRect(p_rect);
    });
    return t_any;
}

ZVControl *ZVGroup::HitTest(int32_t p_x, int32_t p_y)
{
    if (!GetFlag(kZVObjectFlagVisible) && !GetShowInvisibles())
        return nullptr;
    // Disabled groups let the point through only under the browse tool, so they can still be
    // picked with the editing tools.
    if (GetFlag(kZVObjectFlagDisabled) && ToolOf(this) == kToolBrowse)
        return nullptr;
    if (!ZVControl::IntersectsRect(ZVRectangle{int16_t(p_x), int16_t(p_y), 1, 1}))
        return nullptr;
    if (m_controls != nullptr)
    {
        // Starts at the last child and goes back to the first, so where children overlap the later
        // one wins. Reaching m_controls ends the walk after that child has been asked too.
        ZVControl *t_child = static_cast<ZVControl *>(m_controls->Prev());
        for (;;)
        {
            if (ZVControl *t_hit = t_child->HitTest(p_x, p_y))
                return t_hit;
            if (t_child == m_controls)
                break;
            t_child = static_cast<ZVControl *>(t_child->Prev());
        }
    }
    // No child took the point. Only an opaque group claims it for itself; otherwise whatever lies
    // behind gets its chance.
    return GetFlag(kZVObjectFlagOpaque) ? this : nullptr;
}

void ZVGroup::InstallAccelerator(ZVStack *p_stack)
{
    ForEachChild([&](ZVControl *p_child) { p_child->InstallAccelerator(p_stack); });
}

void ZVGroup::RemoveAccelerator(ZVStack *p_stack)
{
    ForEachChild([&](ZVControl *p_child) { p_child->RemoveAccelerator(p_stack); });
}

// ---- Mouse.

bool ZVGroup::TrackMouseInChildren(int32_t p_x, int32_t p_y, bool p_edit_mode)
{
    if (m_controls == nullptr)
        return false;
    ZVControl *t_taken = nullptr;
    // MouseMove can run scripts that delete or move children, so the walk uses handles. It goes
    // from the last child to the first and ends with the first one that takes the move.
    std::vector<ZVObjectHandle> t_children = Snapshot(m_controls);
    for (auto t_it = t_children.rbegin(); t_it != t_children.rend() && t_taken == nullptr; ++t_it)
    {
        ZVControl *t_child = ZVControlCast(t_it->Get());
        if (t_child == nullptr)
            continue;
        // In edit mode a nested group is searched before the child itself, and a plain child takes
        // part only if it is selected and one of its handles lies under the point.
        if (p_edit_mode)
        {
            ZVGroup *t_group = ZVGroupCast(t_child);
            if (t_group != nullptr && t_group->TrackMouseInChildren(p_x, p_y, true))
                t_taken = t_child;
            else if (t_child->GetState(kZVControlStateSelected) && t_child->HandleIsUnder(p_x, p_y) &&
                     t_child->MouseMove(p_x, p_y) && t_it->IsValid())
                t_taken = t_child;
            continue;
        }
        if (t_child->MouseMove(p_x, p_y))
        {
            // A child that took the move but was deleted by its handler is not recorded, and the
            // walk goes on to the children behind it.
            if (t_it->IsValid())
                t_taken = t_child;
        }
        else if (t_it->IsValid() && m_mouse_child.Get() == t_child)
        {
            // The former mouse child no longer wants the pointer and is released, except for a
            // group that still has a mouse child of its own. The handle is cleared first, so
            // GetMouseChild no longer gives this child while its release runs.
            ZVGroup *t_group = ZVGroupCast(t_child);
            if (t_group == nullptr || t_group->GetMouseChild() == nullptr)
            {
                m_mouse_child.Release();
                t_child->MouseRelease(1);
            }
        }
    }
    if (t_taken == nullptr)
        return false;
    ZVObject *t_previous = m_mouse_child.Get();
    if (t_previous != nullptr && t_previous != t_taken)
        t_previous->MouseRelease(1);
    bool t_changed = t_previous != t_taken;
    m_mouse_child.Set(t_taken);
    // A newly entered child first becomes the mouse control and then gets the move again in that
    // role. Groups and widgets are left out of this step. The handle check covers a child that
    // disappears in between.
    if (t_changed && ZVGroupCast(t_taken) == nullptr && t_taken->GetType() != kZVChunkTypeWidget)
    {
        ZVObjectHandle t_handle = t_taken->GetHandle();
        t_taken->BecomeMouseControl();
        if (t_handle.IsValid())
            t_taken->MouseMove(p_x, p_y);
    }
    return true;
}

bool ZVGroup::MouseMove(int32_t p_x, int32_t p_y)
{
    uint32_t t_tool = ToolOf(this);
    if ((!GetFlag(kZVObjectFlagVisible) && !GetShowInvisibles()) ||
        (GetFlag(kZVObjectFlagDisabled) && t_tool == kToolBrowse))
        return false;
    // While the group itself is being moved, resized or grabbed, or a menu is tracked, the
    // children are kept out and the base class follows the mouse.
    if (GetState(kZVControlStateMenuTracking | kZVControlStateMoving | kZVControlStateResizing |
                 kZVControlStateGrabbed))
        return ZVControl::MouseMove(p_x, p_y);
    // Kept for ComputeRect, which scrolls towards this point when asked to keep the mouse in view.
    m_last_mouse = ZVPoint{int16_t(p_x), int16_t(p_y)};
    if (t_tool != kToolBrowse && t_tool != kToolHelp && t_tool != kToolPointer)
        return ZVControl::MouseMove(p_x, p_y);
    // A press that began in a child keeps its moves there even when the pointer has left that
    // child, so a drag is not cut short. Once the child declines a move, the capture ends and
    // normal routing resumes.
    if (m_press_in_child != 0)
    {
        ZVControl *t_child = GetMouseChild();
        if (t_child != nullptr && t_child->MouseMove(p_x, p_y))
            return true;
        m_press_in_child = 0;
    }
    // Over the bars, or pressing in one, the group keeps the move from its children.
    ZVObjectHandle t_self = GetHandle();
    if (RouteMouseMoveToScrollbars(p_x, p_y, m_hscrollbar, m_vscrollbar))
    {
        if (!t_self.IsValid())
            return true;
        // The child is fetched before ClearMouseChild drops it, so it can still be told that the
        // pointer has gone to a bar.
        if (ZVControl *t_child = GetMouseChild())
        {
            ClearMouseChild();
            t_child->MouseRelease(1);
        }
        return true;
    }
    // A selected group's handles reach past its edges.
    if (!ZVControl::IntersectsRect(ZVRectangle{int16_t(p_x), int16_t(p_y), 1, 1}) &&
        !(GetState(kZVControlStateSelected) && HandleIsUnder(p_x, p_y)))
    {
        if (ZVControl *t_child = GetMouseChild())
        {
            ClearMouseChild();
            t_child->MouseRelease(1);
        }
        return false;
    }
    return TrackMouseInChildren(p_x, p_y, false) || GetState(kZVControlStateSelected);
}

void ZVGroup::MouseRelease(uint32_t p_button)
{
    m_press_in_child = 0;
    // The notice goes to the innermost place: a group with a mouse child passes the release on,
    // and only a group without one sends "mouseLeave" itself.
    if (ZVControl *t_child = GetMouseChild())
    {
        m_mouse_child.Release();
        SetState(kZVControlStateGrabbed, false);
        t_child->MouseRelease(p_button);
    }
    else
        Message(kZVNameMouseLeave);
    SetState(kZVControlStatePressed | kZVControlStateHScrollPress | kZVControlStateVScrollPress, false);
}

// Under the pointer tool the group is edited as a whole unless its children are selected one by one.
bool ZVGroup::IsPointerTarget(ZVControl *p_mouse_child) const
{
    if (ToolOf(const_cast<ZVGroup *>(this)) != kToolPointer)
        return false;
    return p_mouse_child == nullptr || !g_interface_settings.select_grouped_controls ||
           GetFlag(kZVGroupFlagNoSelectGrouped);
}

// Tries the bars first, then the group as an object being edited, then the child under the mouse.
// False means that nobody took the press, so the caller can offer it elsewhere.
bool ZVGroup::MouseDown(uint32_t p_button)
{
    if (ToolOf(this) == kToolBrowse && RouteMouseDownToScrollbars(p_button, m_hscrollbar, m_vscrollbar))
        return true;
    ZVControl *t_child = GetMouseChild();
    if (IsPointerTarget(t_child))
    {
        if (p_button == 1)
        {
            // A second press of button 1 before its release is refused, so one drag cannot start
            // inside another.
            if (GetState(kZVControlStatePressed))
                return false;
            SetState(kZVControlStatePressed, true);
            MouseDownWithTool(true);
            return true;
        }
        MessageWithNumber(kZVNameMouseDown, p_button);
        return true;
    }
    if (t_child == nullptr)
        return false;
    // Both marks are set before the child's handler runs, so mouse moves that arrive during it
    // already go to the child. If the child refuses the press, they are taken back.
    SetState(kZVControlStatePressed, true);
    m_press_in_child = 1;
    if (!t_child->MouseDown(p_button))
    {
        SetState(kZVControlStatePressed, false);
        m_press_in_child = 0;
        return false;
    }
    return true;
}

bool ZVGroup::MouseUp(uint32_t p_button)
{
    // Unlike in MouseDown the tool is not tested, so the bars are offered the release even if the
    // tool has changed since the press.
    if (RouteMouseUpToScrollbars(p_button, m_hscrollbar, m_vscrollbar))
        return true;
    ZVControl *t_child = GetMouseChild();
    if (IsPointerTarget(t_child))
    {
        if (p_button == 1)
        {
            if (!GetState(kZVControlStatePressed))
                return false;
            SetState(kZVControlStatePressed, false);
            EndMouseDrag(true, false);
            return true;
        }
        MessageWithNumber(kZVNameMouseUp, p_button);
        return true;
    }
    SetState(kZVControlStatePressed, false);
    if (t_child == nullptr)
        return false;
    // While the release is handled, FocusNext gives the focus straight to this child and does not
    // search the ring.
    m_key_target = t_child;
    bool t_radio = p_button == 1 && ToolOf(this) != kToolPointer;
    ZVObjectHandle t_self = GetHandle();
    ZVObjectHandle t_child_handle = t_child->GetHandle();
    // Radio behaviour is applied before the child's own MouseUp and, if the child handled it and
    // still belongs to this group, once more afterwards. It applies only to button 1 and not under
    // the pointer tool.
    if (t_radio)
        ZVGroupApplyRadioBehavior(this, 0, t_child);
    if (!t_self.IsValid() || !t_child_handle.IsValid())
        return true;
    m_press_in_child = 0;
    bool t_handled = t_child->MouseUp(p_button);
    if (!t_self.IsValid())
        return t_handled;
    if (!t_handled)
    {
        m_key_target = nullptr;
        return false;
    }
    // A handler may have moved or deleted the child meanwhile.
    if (t_radio && t_child_handle.IsValid() && t_child->GetOwner() == this)
        ZVGroupApplyRadioBehavior(this, 0, t_child);
    m_key_target = nullptr;
    return true;
}

bool ZVGroup::DoubleDown(uint32_t p_button)
{
    if (ToolOf(this) == kToolBrowse && RouteDoubleDownToScrollbars(p_button, m_hscrollbar, m_vscrollbar))
        return true;
    ZVControl *t_child = GetMouseChild();
    // Narrower than in MouseDown: under the pointer tool the group takes a double click only when
    // no child is under the mouse. Otherwise the child gets it, whatever the setting for selecting
    // grouped controls.
    if (ToolOf(this) == kToolPointer && t_child == nullptr)
    {
        MessageWithNumber(kZVNameMouseDoubleDown, p_button);
        return true;
    }
    if (t_child == nullptr)
        return false;
    SetState(kZVControlStatePressed, true);
    m_press_in_child = 1;
    if (!t_child->DoubleDown(p_button))
    {
        SetState(kZVControlStatePressed, false);
        m_press_in_child = 0;
        return false;
    }
    return true;
}

bool ZVGroup::DoubleUp(uint32_t p_button)
{
    if (RouteDoubleUpToScrollbars(p_button, m_hscrollbar, m_vscrollbar))
        return true;
    ZVControl *t_child = GetMouseChild();
    if (ToolOf(this) == kToolPointer && t_child == nullptr)
    {
        MessageWithNumber(kZVNameMouseDoubleUp, p_button);
        return true;
    }
    SetState(kZVControlStatePressed, false);
    m_press_in_child = 0;
    // A release with no child under the mouse still counts as handled.
    return t_child == nullptr || t_child->DoubleUp(p_button);
}

uint16_t ZVGroup::GetFocusBorderWidth() const
{
    return 0;
}

// ---- Keyboard focus.

bool ZVGroup::FocusOn(ZVObject *p_object)
{
    if (m_controls == nullptr)
        return false;
    ZVControl *t_found = nullptr;
    ForEachChild([&](ZVControl *p_child) {
        if (t_found == nullptr && p_child->FocusOn(p_object))
            t_found = p_child;
    });
    // Only remembers which child to use. A later KeyFocus on this group then goes to that child
    // and does not start a new search.
    if (t_found != nullptr)
    {
        m_last_focused = t_found;
        return true;
    }
    // The object is not in this group, so any focus the group still holds is given up.
    KeyUnfocus();
    return false;
}

void ZVGroup::KeyFocus()
{
    if (GetState(kZVControlStateFocused))
        return;
    // The group gives the focus back to the child that had it last, and searches for a first one
    // only when there is none to return to.
    if (m_last_focused != nullptr)
    {
        m_focused = m_last_focused;
        SetState(kZVControlStateFocused, true);
        m_focused->KeyFocus();
        return;
    }
    FocusNext();
}

bool ZVGroup::FocusNext()
{
    // A tab group that already has the focus refuses, so Tab treats it as a single stop and leaves
    // it. Groups that are hidden or have traversal off are refused as well.
    if ((GetState(kZVControlStateFocused) && GetFlag(kZVGroupFlagTabGroup)) ||
        !GetFlag(kZVObjectFlagTraversalOn) || (!GetFlag(kZVObjectFlagVisible) && !GetShowInvisibles()))
        return false;
    if (m_key_target != nullptr)
    {
        m_focused = m_key_target;
        return true;
    }
    if (m_controls == nullptr)
        return false;
    // Begins with the focused child itself, because a nested group may have another stop inside
    // it. The walk ends on coming back to the head: with A, B and C and the focus on B, it asks B
    // and C but not A, and false then lets the focus move on out of the group.
    ZVControl *t_start = m_focused != nullptr ? m_focused : m_controls;
    ZVControl *t_child = t_start;
    for (;;)
    {
        if (t_child->FocusNext())
        {
            if (m_focused == nullptr)
                m_last_focused = t_child;
            else if (m_focused != t_child)
                m_focused->KeyUnfocus();
            m_focused = t_child;
            SetState(kZVControlStateFocused, true);
            t_child->KeyFocus();
            return true;
        }
        t_child = static_cast<ZVControl *>(t_child->Next());
        if (t_child == m_controls)
            break;
    }
    return false;
}

bool ZVGroup::FocusPrevious()
{
    if ((GetState(kZVControlStateFocused) && GetFlag(kZVGroupFlagTabGroup)) ||
        !GetFlag(kZVObjectFlagTraversalOn) || (!GetFlag(kZVObjectFlagVisible) && !GetShowInvisibles()) ||
        m_controls == nullptr)
        return false;
    // The mirror of FocusNext: without a focused child it begins at the last one, and it ends
    // after the head has been asked.
    ZVControl *t_last = static_cast<ZVControl *>(m_controls->Prev());
    ZVControl *t_child = m_focused != nullptr ? m_focused : t_last;
    for (;;)
    {
        if (t_child->FocusPrevious())
        {
            if (m_focused != nullptr && m_focused != t_child)
                m_focused->KeyUnfocus();
            m_focused = t_child;
            SetState(kZVControlStateFocused, true);
            t_child->KeyFocus();
            return true;
        }
        if (t_child == m_controls)
            break;
        t_child = static_cast<ZVControl *>(t_child->Prev());
    }
    return false;
}

void ZVGroup::KeyUnfocus()
{
    ZVControl *t_focused = m_focused;
    // m_focused is cleared before the child is told, so a call back into the group during the
    // child's KeyUnfocus finds no focused child. The child is remembered in m_last_focused, from
    // where KeyFocus can bring it back.
    m_focused = nullptr;
    if (t_focused != nullptr)
        t_focused->KeyUnfocus();
    SetState(kZVControlStateFocused, false);
    m_last_focused = t_focused;
}

bool ZVGroup::KeyDown(ZVStringRef p_text, uint32_t p_key)
{
    if (m_focused == nullptr)
        m_focused = m_last_focused;
    if (m_focused == nullptr)
        return false;
    // Outside a tab group all keys, Tab and arrows included, go to the focused child.
    if (!GetFlag(kZVGroupFlagTabGroup))
        return m_focused->KeyDown(p_text, p_key);
    switch (p_key)
    {
    // Tab is refused, so that whoever sent the key can move the focus out of the group.
    case kKeyTab:
        return false;
    case kKeyLeft:
    case kKeyUp:
    case kKeyRight:
    case kKeyDown:
    {
        bool t_forward = p_key == kKeyRight || p_key == kKeyDown;
        // FocusNext and FocusPrevious refuse a tab group that is focused, so the state is switched
        // off for the search and set again below, even if the focus did not move.
        SetState(kZVControlStateFocused, false);
        bool t_moved = t_forward ? FocusNext() : FocusPrevious();
        if (!t_moved)
        {
            // Wrap around: start again from the other end.
            ZVControl *t_saved = m_focused;
            // With no focused child the search starts at the far end. In A, B, C with the focus on
            // C, the right arrow finds nothing after C and so begins again at A. The search cannot
            // see the old child now, so it is unfocused here, or put back if nothing else accepts
            // the focus.
            m_focused = nullptr;
            t_moved = t_forward ? FocusNext() : FocusPrevious();
            if (!t_moved)
                m_focused = t_saved;
            else if (t_saved != nullptr && t_saved != m_focused)
                t_saved->KeyUnfocus();
        }
        SetState(kZVControlStateFocused, true);
        return true;
    }
    default:
    {
        // The key may run a script that deletes the group or the child, hence the handles. Radio
        // behaviour follows only if the key was handled and the child still belongs to this group.
        m_key_target = m_focused;
        ZVControl *t_target = m_focused;
        ZVObjectHandle t_self = GetHandle();
        ZVObjectHandle t_target_handle = t_target->GetHandle();
        bool t_handled = t_target->KeyDown(p_text, p_key);
        if (!t_self.IsValid())
            return t_handled;
        m_key_target = nullptr;
        if (t_handled && t_target_handle.IsValid() && t_target->GetOwner() == this)
            ZVGroupApplyRadioBehavior(this, 0, t_target);
        return t_handled;
    }
    }
}

bool ZVGroup::KeyUp(ZVStringRef p_text, uint32_t p_key)
{
    return m_focused != nullptr && m_focused->KeyUp(p_text, p_key);
}

// ---- Margins: the rectangle follows them.

void ZVGroup::SetLeftMargin(ZVExecContext &x_context, int32_t p_value)
{
    ZVControl::SetLeftMargin(x_context, p_value);
    // The flag records that the margins differ from the defaults. It is worked out after the base
    // class has stored the new value, and the frame is then recomputed from it. The other margin
    // setters do the same.
    SetFlag(kZVGroupFlagMargins, !MarginsAreDefault());
    ComputeRect(false);
}

void ZVGroup::SetRightMargin(ZVExecContext &x_context, int32_t p_value)
{
    ZVControl::SetRightMargin(x_context, p_value);
    SetFlag(kZVGroupFlagMargins, !MarginsAreDefault());
    ComputeRect(false);
}

void ZVGroup::SetTopMargin(ZVExecContext &x_context, int32_t p_value)
{
    ZVControl::SetTopMargin(x_context, p_value);
    SetFlag(kZVGroupFlagMargins, !MarginsAreDefault());
    ComputeRect(false);
}

void ZVGroup::SetBottomMargin(ZVExecContext &x_context, int32_t p_value)
{
    ZVControl::SetBottomMargin(x_context, p_value);
    SetFlag(kZVGroupFlagMargins, !MarginsAreDefault());
    ComputeRect(false);
}

void ZVGroup::SetMargins(ZVExecContext &x_context, const ZVControlMargins &p_margins)
{
    ZVControl::SetMargins(x_context, p_margins);
    SetFlag(kZVGroupFlagMargins, !MarginsAreDefault());
    ComputeRect(false);
}

void ZVGroup::SetLabel(ZVStringRef p_label)
{
    // The new string is retained before the old one is released, so setting the label to the
    // string it already holds cannot free that string. Null clears the label.
    ZVStringRef t_old = m_label;
    m_label = p_label != nullptr ? ZVValueRetain(p_label) : nullptr;
    if (t_old != nullptr)
        ZVValueRelease(t_old);
}

// ---- Free forms.

ZVGroup *ZVGroupCast(ZVObject *p_object)
{
    if (p_object == nullptr || p_object->GetType() != kZVChunkTypeGroup)
        return nullptr;
    ZVControl *t_control = ZVControlCast(p_object);
    if (t_control == nullptr)
        return nullptr;
    // The type number alone does not prove the class, so the chain of property tables is searched
    // for the group's own table before the cast. Classes derived from ZVGroup pass if their table
    // leads back to it. Null and objects of other kinds give null.
    for (const ZVPropertyTable *t_table = t_control->GetPropertyTable(); t_table != nullptr; t_table = t_table->parent)
        if (t_table == &kZVGroupPropertyTable)
            return static_cast<ZVGroup *>(t_control);
    return nullptr;
}

ZVGroup *ZVGroupCreate()
{
    return new (std::nothrow) ZVGroup();
}

// The card's and the stack lookup's hooks.
ZVObject *ZVGroupGetControls(ZVObject *p_group)
{
    ZVGroup *t_group = ZVGroupCast(p_group);
    return t_group != nullptr ? t_group->GetControls() : nullptr;
}

ZVObject *ZVGroupGetFocusedChild(ZVObject *p_group)
{
    ZVGroup *t_group = ZVGroupCast(p_group);
    return t_group != nullptr ? t_group->GetFocusedChild() : nullptr;
}

ZVObject *ZVGroupGetMouseChild(ZVObject *p_group)
{
    ZVGroup *t_group = ZVGroupCast(p_group);
    return t_group != nullptr ? t_group->GetMouseChild() : nullptr;
}

bool ZVGroupSendOpenToNested(ZVObject *p_group, bool p_pre)
{
    ZVGroup *t_group = ZVGroupCast(p_group);
    // An object that is not a group has nothing to send, which counts as success and lets the
    // caller carry on.
    return t_group == nullptr || t_group->SendOpenToNested(p_pre);
}

bool ZVGroupSendCloseToNested(ZVObject *p_group)
{
    ZVGroup *t_group = ZVGroupCast(p_group);
    return t_group == nullptr || t_group->SendCloseToNested();
}

// The selection's hooks for grouping.
void ZVObjectNotifyOwningGroup(ZVObject *p_object)
{
    // Called by ComputeRect when a frame changes, and calls ComputeRect on the owner, which is how
    // changes travel outwards. A group with kZVGroupLockUpdates set is skipped, so its bounds stay
    // as they are until something else recomputes them.
    ZVGroup *t_group = ZVGroupCast(p_object->GetOwner());
    if (t_group != nullptr && (t_group->GetGroupFlags() & kZVGroupLockUpdates) == 0)
        t_group->ComputeRect(false);
}

void ZVGroupRemoveControl(ZVObject *p_group, ZVObject *p_control, bool)
{
    ZVGroup *t_group = ZVGroupCast(p_group);
    ZVControl *t_control = ZVControlCast(p_control);
    // The last parameter is not used: the focus is forgotten in every case where the group is
    // open.
    if (t_group != nullptr && t_control != nullptr)
        t_group->RemoveChild(t_control, true);
}

ZVObject *ZVGroupTakeSpare()
{
    // No spare group is kept here, so the answer is null each time and a caller needs another
    // source, such as ZVGroupCloneTemplate.
    return nullptr;
}

ZVObject *ZVGroupCloneTemplate()
{
    return ZVTemplateCopyGroup();
}

void ZVGroupReparent(ZVObject *p_group, ZVObject *p_controls, ZVObject *p_owner)
{
    ZVGroup *t_group = ZVGroupCast(p_group);
    if (t_group == nullptr)
        return;
    // The order matters: the owner is set first, then the children are taken over, then the frame
    // is measured around them. Attach comes last, so the group enters its owner with its children
    // and bounds in place.
    t_group->SetOwner(p_owner);
    t_group->SetControls(ZVControlCast(p_controls));
    t_group->ComputeRect(false);
    t_group->Attach(0, false);
}
