// The group control (type 48): a container that keeps its children in a ring in drawing order (the first
// is drawn first, the last lies on top), computes its rectangle from theirs, passes focus, mouse and
// keyboard events to them, and, as a background, is placed on many cards through their control
// references, all of them seeing the one group.
//
// Its stack-file record is tag 5, the object part, the label, margins and bounding rectangle when flagged,
// the custom property sets, the embedded scrollbars, each child's record and tag 6. A child the build
// cannot make (buttons, fields and the rest are not built yet) makes the whole group unreadable here; the
// stack reader then keeps the records from the group on as bytes.
#pragma once

#include <cstdint>

#include "engine/controls/control.h"
#include "engine/objects/object_kind.h"
#include "foundation/string.h"

// Group flags (the object flag word).
constexpr uint32_t kZVGroupFlagRadioBehavior = 0x4000;
constexpr uint32_t kZVGroupFlagTabGroup = 0x8000;
constexpr uint32_t kZVGroupFlagCantDelete = 0x10000;
constexpr uint32_t kZVGroupFlagDontSearch = 0x20000;
constexpr uint32_t kZVGroupFlagShowName = 0x40000;
constexpr uint32_t kZVGroupFlagMargins = 0x80000;
constexpr uint32_t kZVGroupFlagLabel = 0x200000;
constexpr uint32_t kZVGroupFlagNotABackground = 0x1000000;
constexpr uint32_t kZVGroupFlagBoundingRect = 0x2000000;
constexpr uint32_t kZVGroupFlagNoSelectGrouped = 0x4000000;
constexpr uint32_t kZVGroupFlagUnboundedHScroll = 0x10000000;
constexpr uint32_t kZVGroupFlagUnboundedVScroll = 0x20000000;
constexpr uint32_t kZVGroupFlagSharedBehavior = 0x40000000;

// The group's own flag byte.
constexpr uint8_t kZVGroupLockUpdates = 0x1;
constexpr uint8_t kZVGroupClipsToRect = 0x2;

// The engine's default thickness of embedded scrollbars.
constexpr uint16_t kZVGroupDefaultScrollbarWidth = 20;

// The tag that closes a group record.
constexpr uint8_t kZVGroupRecordEndTag = 6;

// Execution errors of the background and shared properties.
constexpr uint32_t kZVExecErrorGroupCantBeBackground = 721;
constexpr uint32_t kZVExecErrorGroupSharedOnSeveralCards = 722;

// The group property table (parent: the control table).
extern const ZVPropertyTable kZVGroupPropertyTable;

class ZVGroup : public ZVControl
{
    ZV_OBJECT_KIND(kZVChunkTypeGroup, "group", &kZVGroupPropertyTable, &ZVObjectVisitor::OnGroup)

  public:
    // No children; showBorder and opaque off, traversalOn, radioBehavior and not-a-background on.
    ZVGroup();
    // Copies of the children (their ids kept with p_keep_ids) and of the embedded scrollbars, the label,
    // scroll offsets, the formatted rectangle and clipsToRect.
    ZVGroup(const ZVGroup &p_source, bool p_keep_ids);
    // Deletes every child and the embedded scrollbars.
    ~ZVGroup() override;

    // ---- Visiting and life.

    bool VisitChildren(ZVVisitStyle p_style, uint32_t p_part, ZVObjectVisitor *p_visitor) override;
    void Open() override;
    void Close() override;
    void Recompute() override;
    void ToolChanged(uint32_t p_tool) override;
    void GeometryRefresh() override;
    // A group that is its stack's menu bar takes the window's bar along when it moves or is sized; the
    // children's views learn the group's new content rectangle.
    void GeometryChanged() override;
    // The children's views show only within the viewport and the group's content rectangle.
    void ViewportGeometryChanged(const ZVRectangle &p_viewport) override;
    void OnAttach() override;
    void OnDetach() override;
    bool ResolveParentScript() override;
    void ScheduleDelete(bool p_keep) override;
    void RemoveReferences() override;
    // A valid owner, no running handler, cantDelete clear; and every child deletable. Else error 347.
    bool IsDeletable() override;
    bool IsDeletableChecking(bool p_check_cant_delete);
    uint32_t GetMinimumFileVersion() const override;

    // ---- Focus, keys, mouse.

    void KeyFocus() override;
    bool FocusNext() override;
    bool FocusPrevious() override;
    void KeyUnfocus() override;
    bool KeyDown(ZVStringRef p_text, uint32_t p_key) override;
    bool KeyUp(ZVStringRef p_text, uint32_t p_key) override;
    bool MouseMove(int32_t p_x, int32_t p_y) override;
    void MouseRelease(uint32_t p_button) override;
    bool MouseDown(uint32_t p_button) override;
    // Under the pointer tool the group takes the press itself: with no child under the pointer, or when
    // grouped controls are not selected one by one (the engine's setting or the group's own).
    bool IsPointerTarget(ZVControl *p_mouse_child) const;
    bool MouseUp(uint32_t p_button) override;
    bool DoubleDown(uint32_t p_button) override;
    bool DoubleUp(uint32_t p_button) override;
    uint16_t GetFocusBorderWidth() const override;
    // Moving the group moves its children; resizing its frame keeps them in place.
    void SetRect(const ZVRectangle &p_rect) override;

    // ---- Children as the object's list operations.

    void RelayerControl(ZVObject *p_control, ZVObject *p_target) override;
    void RemoveControl(ZVObject *p_control) override;
    void AddControl(ZVObject *p_control) override;
    // As AddControl, but right below p_above when that is a child of the group (at the top otherwise).
    void AddControlBelow(ZVObject *p_control, ZVObject *p_above);

    // ---- Control operations.

    void Draw(ZVContext *p_context, const ZVRectangle &p_dirty, bool p_isolated, bool p_sprite) override;
    bool FocusOn(ZVObject *p_object) override;
    ZVControl *Clone(bool p_attach, uint32_t p_placement, bool p_invisible) override;
    ZVControl *FindByNumber(uint32_t p_type, uint16_t &x_counter) override;
    ZVControl *FindByName(uint32_t p_type, ZVNameRef p_name) override;
    ZVControl *FindById(uint32_t p_type, uint32_t p_id, bool p_alt_ids) override;
    bool Count(uint32_t p_type, ZVObject *p_stop, uint32_t &x_counter) override;
    bool IntersectsRect(const ZVRectangle &p_rect) override;
    void InstallAccelerator(ZVStack *p_stack) override;
    void RemoveAccelerator(ZVStack *p_stack) override;
    bool HScroll(int32_t p_delta, bool p_redraw) override;
    bool VScroll(int32_t p_delta, bool p_redraw) override;
    // Scrolls to where the embedded scrollbars' thumbs are.
    void ReadScrollbars() override;
    // The bars along the right and bottom inside the border (below the label's middle with showName), each
    // scrollbarWidth thick, overlapping by a pixel where they meet; then their thumbs are set.
    void LayoutScrollbars() override;
    // The bars' range is the formatted rectangle, their thumb the part the content rectangle shows; with
    // p_thumb_only only the thumbs move.
    void ResetScrollbars(bool p_thumb_only) override;
    ZVControl *HitTest(int32_t p_x, int32_t p_y) override;
    void SetLeftMargin(ZVExecContext &x_context, int32_t p_value) override;
    void SetRightMargin(ZVExecContext &x_context, int32_t p_value) override;
    void SetTopMargin(ZVExecContext &x_context, int32_t p_value) override;
    void SetBottomMargin(ZVExecContext &x_context, int32_t p_value) override;
    void SetMargins(ZVExecContext &x_context, const ZVControlMargins &p_margins) override;
    // The rectangle, within the owner's visible rectangle when the owner is a group.
    virtual ZVRectangle GetVisibleRect() const;

    // ---- Records (group_record.cpp).

    ZVIOStatus Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version) override;
    ZVIOStatus Load(ZVStreamRef p_stream, uint32_t p_version) override;
    ZVIOStatus SaveExtended(ZVObjectOutputStream &x_stream, uint32_t p_parts, uint32_t p_version) override;
    ZVIOStatus LoadExtended(ZVObjectInputStream &x_stream, uint32_t p_version, uint32_t p_length) override;
    // Set by Load when a child record is of a kind this build cannot make.
    bool HasUnmakeableChild() const { return m_unmakeable_child; }

    // ---- Group operations.

    // The ring's head (null when empty), the layer number recomputed on the group's card.
    ZVControl *GetControls();
    ZVControl *GetControlsHead() const { return m_controls; }
    // Installs a ring of controls as the children: each is owned by the group, its layer reset.
    void SetControls(ZVControl *p_ring);
    // Appends a control (owned by the group), recomputes the rectangle and opens it when the group is open.
    void AppendControl(ZVControl *p_control);
    // Takes a child out of the ring; the group's stack becomes its owner.
    void RemoveChild(ZVControl *p_control, bool p_forget_focus);
    // A copy with copies of the children; with p_attach placed and "newBackground" sent.
    ZVGroup *Duplicate(bool p_attach, uint32_t p_placement, bool p_keep_ids, bool p_invisible);
    // The formatted rectangle of the children (and margins, border), and the group's rectangle from it
    // unless locked or clipping. True when the rectangle changed.
    bool ComputeRect(bool p_keep_mouse_in_view);
    ZVRectangle ComputeFormattedRect() const;
    ZVRectangle GetContentRect() const;
    const ZVRectangle &GetFormattedRect() const { return m_formatted_rect; }
    // Moves every child by the scroll a scrolled group no longer needs.
    void ShiftContentHome();
    ZVControl *FindControlById(uint32_t p_type, uint32_t p_id);
    // Ordinals 11-20 first to tenth, 21 last, 24 middle, 25 any.
    ZVControl *GetChildByOrdinal(uint32_t p_ordinal, uint32_t p_type);
    ZVControl *GetChildById(uint32_t p_id, uint32_t p_type);
    // A name that reads as a positive 16-bit number selects by number.
    ZVControl *GetChildByName(ZVStringRef p_name, uint32_t p_type);
    void ForgetFocusedChild(ZVControl *p_child);
    void ClearMouseChild();
    ZVControl *GetFocusedChild() const { return m_focused; }
    ZVControl *GetMouseChild() const;
    // "preOpenControl" or "openControl" to each nested group that handles it, depth first; false at the
    // first error.
    bool SendOpenToNested(bool p_pre);
    // Each nested group's own nested groups, then "closeControl" to it when handled.
    bool SendCloseToNested();
    // A new stack id for every child without one (0), nested groups included.
    void AssignChildIds(ZVStack *p_stack);
    bool TrackMouseInChildren(int32_t p_x, int32_t p_y, bool p_edit_mode);

    // ---- Fields.

    ZVStringRef GetLabel() const { return m_label; }
    // Retains the text (null: empty).
    void SetLabel(ZVStringRef p_label);
    int32_t GetHScroll() const { return m_hscroll; }
    int32_t GetVScroll() const { return m_vscroll; }
    uint16_t GetScrollbarWidth() const { return m_scrollbar_width; }
    void SetScrollbarWidth(uint16_t p_width) { m_scrollbar_width = p_width; }
    // The embedded scrollbars (null while the flag is off).
    ZVControl *GetHScrollbar() const { return m_hscrollbar; }
    ZVControl *GetVScrollbar() const { return m_vscrollbar; }
    // The hScrollbar and vScrollbar property bodies: the flag and the bar, the content shifted home and
    // redrawn. Nothing when the flag stays.
    void SetHasScrollbar(bool p_vertical, bool p_on);
    uint8_t GetGroupFlags() const { return m_group_flags; }
    void SetGroupFlag(uint8_t p_mask, bool p_on) { ChangeBits(m_group_flags, p_mask, p_on); }
    void SetFormattedRect(const ZVRectangle &p_rect) { m_formatted_rect = p_rect; }
    bool IsBackground() const { return !GetFlag(kZVGroupFlagNotABackground); }
    bool IsNested() const;
    int16_t GetLayerNumber() const { return m_layer_number; }

  private:
    // Each child in ring order; the walk reads the next child before it calls out.
    template <typename F> void ForEachChild(F &&p_each) const;
    void MoveChildren(int32_t p_dx, int32_t p_dy, bool p_signal);
    bool ScrollBy(bool p_horizontal, int32_t p_delta, bool p_redraw);

    ZVControl *m_controls = nullptr;
    ZVControl *m_focused = nullptr;
    ZVControl *m_last_focused = nullptr;
    ZVControl *m_key_target = nullptr;
    ZVObjectHandle m_mouse_child;
    ZVControl *m_vscrollbar = nullptr;
    ZVControl *m_hscrollbar = nullptr;
    int32_t m_hscroll = 0;
    int32_t m_vscroll = 0;
    uint16_t m_scrollbar_width = kZVGroupDefaultScrollbarWidth;
    ZVStringRef m_label = nullptr;
    ZVRectangle m_formatted_rect{0, 0, 0, 0};
    int16_t m_layer_number = -1;
    uint8_t m_press_in_child = 0;
    uint8_t m_group_flags = 0;
    bool m_unmakeable_child = false;
};

// ---- Free forms.

// The group behind an object pointer; null for anything else.
ZVGroup *ZVGroupCast(ZVObject *p_object);
// A new empty group, not linked anywhere and without an id: the body of "create group" makes one, gives it
// an id and attaches it (ZVControl::Attach) or appends it to a group.
ZVGroup *ZVGroupCreate();

// ---- Grouping and ungrouping, for the selection and the commands.

// A spare group, else a clone of the group template.
ZVObject *ZVGroupTakeSpare();
ZVObject *ZVGroupCloneTemplate();
// Unlinks a control from its group.
void ZVGroupRemoveControl(ZVObject *p_group, ZVObject *p_control, bool p_keep);
// The controls (a ring, in layer order) become the group's children and the group is placed in the owner.
void ZVGroupReparent(ZVObject *p_group, ZVObject *p_controls, ZVObject *p_owner);
// The object's owning group recomputes its bounds.
void ZVObjectNotifyOwningGroup(ZVObject *p_object);
