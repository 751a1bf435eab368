// The base class of every object that lies on a card (groups, buttons, fields, images, graphics,
// scrollbars, players, widgets ...): inner margins, the layer fields the tile cache reads, tool tips, the
// mouse-control membership and the standard keyboard and mouse messages, and the virtual operations every
// control class inherits or overrides (drawing, finding and counting by type, scrolling, its stack-file
// record).
//
// A control is owned by its stack's control list (a top-level control) or by its group's child ring; a
// card places top-level controls through ZVControlRef entries. The owner handle of a top-level control is
// the card it is open on, else the stack.
//
// Controls never draw at once: a change of an open control asks for a redraw of its rectangle. Drawing
// itself goes through ZVContext, which is not built yet: Draw takes it as an opaque pointer.
#pragma once

#include <cstdint>

#include "engine/objects/engine_utilities.h"
#include "engine/objects/object.h"
#include "engine/objects/property_table.h"
#include "engine/objects/redraw.h"
#include "engine/script/property_type.h"
#include "foundation/value.h"

class ZVContext;
class ZVStack;
class ZVObjectOutputStream;
class ZVObjectInputStream;

// Object state bits of controls (the state word is not saved).
constexpr uint32_t kZVControlStateCreating = 0x4;
constexpr uint32_t kZVControlStateSelected = 0x8;
constexpr uint32_t kZVControlStateFocused = 0x10;
constexpr uint32_t kZVControlStatePressed = 0x20;
constexpr uint32_t kZVControlStateMoving = 0x80;
constexpr uint32_t kZVControlStateResizeLeft = 0x100;
constexpr uint32_t kZVControlStateResizeRight = 0x200;
constexpr uint32_t kZVControlStateResizeTop = 0x400;
constexpr uint32_t kZVControlStateResizeBottom = 0x800;
constexpr uint32_t kZVControlStateResizing = 0xf00;
constexpr uint32_t kZVControlStateHScrollPress = 0x4000;
constexpr uint32_t kZVControlStateVScrollPress = 0x8000;
constexpr uint32_t kZVControlStateVisualEffect = 0x20000000;
constexpr uint32_t kZVControlStateGrabbed = 0x40000000;
constexpr uint32_t kZVControlStateMenuTracking = 0x80000000;
// What survives a first open: messages off, bit 1, selected, the visual-effect mark.
constexpr uint32_t kZVControlStateKeptOnOpen = 0x1 | 0x2 | 0x8 | 0x20000000;

// Object flags of controls.
constexpr uint32_t kZVControlFlagHScrollbar = 0x400000;
constexpr uint32_t kZVControlFlagVScrollbar = 0x800000;

// Settings.
constexpr int16_t kZVControlDefaultMargin = 4;
constexpr uint16_t kZVControlDefaultUnit = 8;
constexpr uint16_t kZVControlFocusBorderWidth = 2;
constexpr uint32_t kZVControlIdleRate = 200;

// Type number asking for a control of any kind.
constexpr uint32_t kZVControlAnyType = kZVChunkTypeControl;

// Look and feel values that change a control's behaviour.
constexpr uint32_t kZVLookAndFeelMotif = 2;
constexpr uint32_t kZVLookAndFeelMacintosh = 4;
constexpr uint32_t kZVLookAndFeelWindows95 = 5;

// The `Interface.Margins` value: kind 0 one margin for all four sides, kind 1 left, top, right, bottom.
struct ZVControlMargins
{
    uint32_t kind;
    int32_t margins[4];
};

// The control property table (parent: the object table).
extern const ZVPropertyTable kZVControlPropertyTable;
extern const ZVExecEnumTypeInfo kZVInterfaceLayerModeTypeInfo;
extern const ZVExecCustomTypeInfo kZVInterfaceMarginsTypeInfo;

class ZVControl : public ZVObject
{
  public:
    // Rectangle (-1, -1, 128, 32) until attached, margins 4, static layer mode, no clip.
    ZVControl();
    // Margins, layer mode and clip copied; focus cleared; layer reset.
    ZVControl(const ZVControl &p_source);
    // Forgets the control as the mouse control.
    ~ZVControl() override;

    const ZVPropertyTable *GetPropertyTable() const override;

    // ---- Overrides of the object's operations.

    // First open: layer reset (unless in a visual effect) and transient state cleared.
    void Open() override;
    // The last close forgets the control as the mouse control, without a message.
    void Close() override;
    // Only with traversalOn: focused, redraw, "focusIn".
    void KeyFocus() override;
    // Only when focused: unfocused, redraw, "focusOut".
    void KeyUnfocus() override;
    // The object's handling first; Space, Return and keypad Enter not handled act as a click ("mouseUp" 1).
    bool KeyDown(ZVStringRef p_text, uint32_t p_key) override;
    // The card's claim of the mouse: whether the point is inside (pressed: always).
    bool MouseMove(int32_t p_x, int32_t p_y) override;
    void MouseRelease(uint32_t p_button) override;
    bool DoubleDown(uint32_t p_button) override;
    bool DoubleUp(uint32_t p_button) override;
    // The focus border width under "Motif" with the focus and showFocusBorder; else 0.
    uint16_t GetFocusBorderWidth() const override;
    // The card's rectangle within the content rectangle of every enclosing group.
    ZVRectangle GetNativeLayerViewport() const override;
    // Unless IsDeletable refuses: the kind's delete message ("deleteScrollbar" ...), then the control leaves
    // its card and stack, or its group, and lets go of its references.
    bool Delete() override;
    // The control steps of the undo list: kind 0 moves back by the offset and negates it, kind 1 swaps the
    // rectangle with the record's, kind 2 brings the deleted control back to its card (or group) at its
    // layer and becomes kind 3, kind 3 deletes it again and becomes kind 2. Other kinds are left alone.
    void Undo(ZVUndoRecord *p_record) override;

    // ---- Operations every control class inherits or overrides.

    // Abstract in effect: the concrete control draws itself into the context within the dirty rectangle.
    virtual void Draw(ZVContext *p_context, const ZVRectangle &p_dirty, bool p_isolated, bool p_sprite);
    virtual bool FocusOn(ZVObject *p_object);
    // A copy; the base writes "Control: ERROR tried to clone control id %d\n" to standard error and answers
    // none.
    virtual ZVControl *Clone(bool p_attach, uint32_t p_placement, bool p_invisible);
    // Type 49 matches any control. The counter counts down to the match (0: this one).
    virtual ZVControl *FindByNumber(uint32_t p_type, uint16_t &x_counter);
    virtual ZVControl *FindByName(uint32_t p_type, ZVNameRef p_name);
    virtual ZVControl *FindById(uint32_t p_type, uint32_t p_id, bool p_alt_ids);
    // Counts the controls of the type up to p_stop; true when p_stop was reached.
    virtual bool Count(uint32_t p_type, ZVObject *p_stop, uint32_t &x_counter);
    virtual bool IntersectsRect(const ZVRectangle &p_rect);
    virtual void InstallAccelerator(ZVStack *p_stack);
    virtual void RemoveAccelerator(ZVStack *p_stack);
    virtual bool HScroll(int32_t p_delta, bool p_redraw);
    virtual bool VScroll(int32_t p_delta, bool p_redraw);
    virtual void ReadScrollbars();
    virtual void LayoutScrollbars();
    virtual void ResetScrollbars(bool p_thumb_only);
    virtual void FlipHorizontal();
    virtual void FlipVertical();
    virtual ZVControl *HitTest(int32_t p_x, int32_t p_y);
    // The rectangle grown by the focus border (effects are not built: nothing more).
    virtual ZVRectangle GetEffectiveRect() const;
    virtual void SetLeftMargin(ZVExecContext &x_context, int32_t p_value);
    virtual void SetRightMargin(ZVExecContext &x_context, int32_t p_value);
    virtual void SetTopMargin(ZVExecContext &x_context, int32_t p_value);
    virtual void SetBottomMargin(ZVExecContext &x_context, int32_t p_value);
    virtual void SetMargins(ZVExecContext &x_context, const ZVControlMargins &p_margins);

    // ---- Stack-file records.

    // The whole record, tag first. The base writes no tag of its own: the object part only (what every
    // control record starts with after its tag).
    virtual ZVIOStatus Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version);
    // After the tag.
    virtual ZVIOStatus Load(ZVStreamRef p_stream, uint32_t p_version);
    // The class's extended data: the base is the object's extended block.
    ZVIOStatus SaveExtended(ZVObjectOutputStream &x_stream, uint32_t p_parts, uint32_t p_version) override;
    ZVIOStatus LoadExtended(ZVObjectInputStream &x_stream, uint32_t p_version, uint32_t p_length) override;

    // ---- Shared helpers.

    // Places a new, pasted or duplicated control: at the top of its card (or its group) with a new id.
    // p_placement 0 keeps the rectangle; otherwise a control without a place is centred on the card.
    void Attach(uint32_t p_placement, bool p_invisible);
    // "new<type>" to the control ("newBackground" to its card for a group that is a background).
    void SendNewMessage();
    bool IsMovable() const { return !GetFlag(kZVObjectFlagLockLocation); }

    // ---- Embedded scrollbars of fields and groups (control_scrollbars.cpp). The slots and the thickness
    // are the embedding class's own fields, passed in.

    // Makes the scrollbar this control's embedded one: owned by it and reading it after each move, sending
    // no messages, never taking the keyboard focus, threeD and disabled as this control's.
    void AdoptEmbeddedScrollbar(ZVControl *p_bar);
    // The scrollbar properties' bodies once the flag is changed. On: a copy of the template scrollbar goes
    // into the slot; open, the content is clamped, the bar opened and the thickness taken from it. Off: the
    // bar is deleted and a press in it forgotten. The bars are then laid out again.
    void SetHScrollbar(ZVControl *&x_slot, uint16_t &x_width);
    void SetVScrollbar(ZVControl *&x_slot, uint16_t &x_width);
    // The hScroll and vScroll bodies: scroll to the value (a refused scroll is an error) and move the thumb.
    void SetHScrollBy(ZVExecContext &x_context, int32_t p_old, int32_t p_new);
    void SetVScrollBy(ZVExecContext &x_context, int32_t p_old, int32_t p_new);
    // A copy of an embedded scrollbar, adopted by this control (null when none could be made).
    ZVControl *CopyEmbeddedScrollbar(ZVControl *p_bar);
    // The vertical bar's record, then the horizontal one's (tag 15 each).
    ZVIOStatus SaveEmbeddedScrollbars(ZVStreamRef p_stream, uint32_t p_part, uint32_t p_version,
                                      ZVControl *p_vertical, ZVControl *p_horizontal);
    // After a tag 15 inside this control's record: the scrollbar is read as the vertical one when the
    // vScrollbar flag is set and that slot is empty, else as the horizontal one likewise, the thickness
    // taken from it. r_taken false (nothing read) when neither slot wants it.
    ZVIOStatus LoadEmbeddedScrollbar(ZVStreamRef p_stream, uint32_t p_version, ZVControl *&x_vertical,
                                     ZVControl *&x_horizontal, uint16_t &x_width, bool &r_taken);
    // Places the bars along the right and bottom edges of p_inner, p_width thick; where both meet, each
    // stops p_width - p_overlap short of the far edge.
    static void PlaceEmbeddedScrollbars(ZVControl *p_vertical, ZVControl *p_horizontal, const ZVRectangle &p_inner,
                                        int32_t p_width, int32_t p_overlap);
    // The mouse over and in the bars: a press that began in a bar keeps its moves and its release; a move
    // over a bar is this control's (for a field only under the browse tool). True when a bar took it.
    bool RouteMouseMoveToScrollbars(int32_t p_x, int32_t p_y, ZVControl *p_horizontal, ZVControl *p_vertical);
    bool RouteMouseDownToScrollbars(uint32_t p_button, ZVControl *p_horizontal, ZVControl *p_vertical);
    bool RouteMouseUpToScrollbars(uint32_t p_button, ZVControl *p_horizontal, ZVControl *p_vertical);
    bool RouteDoubleDownToScrollbars(uint32_t p_button, ZVControl *p_horizontal, ZVControl *p_vertical);
    bool RouteDoubleUpToScrollbars(uint32_t p_button, ZVControl *p_horizontal, ZVControl *p_vertical);

    // ---- Editing under the pointer and object tools (control_editing.cpp).

    // Selected: the keyboard focus leaves it and its place with the handles is redrawn. Deselected: the
    // same place is redrawn and any move or resize under way ends.
    void Select() override;
    void Deselect() override;

    // The edges (0x100 left, 0x200 right, 0x400 top, 0x800 bottom) that the selection handle under the
    // point grabs, its offsets from those edges kept for the resize; 0 under lockLocation or off the handles.
    uint32_t HitResizeHandle(int32_t p_x, int32_t p_y);
    // Whether a handle lies under the point, changing nothing (the card's tracking of selected controls).
    bool HandleIsUnder(int32_t p_x, int32_t p_y) const;
    // The press of the pointer and object tools: "mouseDown" first (a handled one ends it, unless the
    // handler exited to top); then the control is selected (Shift adds or removes it) and, with a button
    // held, starts resizing by the handle under the pointer or, with p_allow_move, moving the selection.
    ZVExecStatus MouseDownWithTool(bool p_allow_move);
    // One step of a resize by the grabbed edges towards the pointer (grid, Shift keeps the aspect ratio,
    // Option makes it square, "centered" grows both sides, crossing the opposite edge flips the control).
    void ResizeTo(int32_t p_x, int32_t p_y);
    // The release of a move, resize or creation: its message ("moveControl", "resizeControl", "new...")
    // and, with p_send_message, "mouseUp" (or "mouseRelease" when p_released_outside).
    ZVExecStatus EndMouseDrag(bool p_send_message, bool p_released_outside);
    // Draws a new control out from the point: it starts at the smallest size with its bottom-right handle
    // held.
    void StartCreate(int32_t p_x, int32_t p_y);
    // While the control is pressed it follows the pointer from now on, keeping its offset.
    void Grab();
    // The moves of a grab, a selection drag or a resize; false when none is under way.
    bool EditingMouseMove(int32_t p_x, int32_t p_y);
    // ---- Redraw requests (control_redraw.cpp). Each does nothing unless the control is open and either
    // effectively visible (or its stack shows invisible objects) or a sprite; the stack's dirty rectangle
    // is marked only in the visible case, so an invisible sprite only has its tile-cache layer updated.

    // The effective rectangle (a scrolling group: its layer rectangle).
    void Redraw();
    // A rectangle, grown by the bitmap effects.
    void RedrawRect(const ZVRectangle &p_rect);
    // The rectangle grown by n on every side, and by the effects.
    void RedrawGrown(int32_t p_amount);
    // Takes the rectangle and redraws the old and the new places. The size counts as changed when the
    // width or height differ (never for a scrolling group, whose sprite scrolls) or when p_size_changed.
    void SetRectAndRedraw(const ZVRectangle &p_rect, bool p_size_changed);
    // As if the control had had the rectangle, which it keeps: the old place and the present one.
    void RedrawForRect(const ZVRectangle &p_old_rect, bool p_size_changed);
    // After the visible flag changed; p_old_rect is the area it covered (empty when it was invisible).
    void RedrawVisibilityChange(const ZVRectangle &p_old_rect);
    // After the bitmap effects changed; p_old_rect is the effective rectangle they gave before.
    void RedrawEffectArea(const ZVRectangle &p_old_rect);
    // A group's content: its whole layer, or its effective rectangle.
    void RedrawContent();
    // A scrolling group scrolled: its sprite scrolls in the tile cache; without one the content redraws.
    void ScrollLayer(int32_t p_dx, int32_t p_dy);
    // Clips the rectangle by the enclosing groups, invalidates the tile-cache layer that holds it and, with
    // p_dirty_stack, marks it dirty on the stack.
    void RedrawInvalidateRect(const ZVRectangle &p_rect, bool p_dirty_stack);
    // After a geometry, visibility or layer change from p_old_rect to the present effective rectangle.
    void RedrawLayerChange(const ZVRectangle &p_old_rect, bool p_size_changed, bool p_dirty_stack);
    // A scrolling group's content in its sprite, and on the stack within the group's rectangle.
    void RedrawDynamicLayer(const ZVRectangle &p_rect, bool p_dirty_stack);
    // The effective layer mode, computed from the control's class and flags when the layer is dirty; with
    // p_store it is kept with its layer flags and the layer is clean.
    ZVLayerMode ComputeLayerMode(bool p_store);
    // The content rectangle, united with the rectangle when the group is opaque (flag 0x40).
    ZVRectangle GetLayerRect() const;
    bool IsSprite() const { return (m_layer.flags & kZVLayerFlagSprite) != 0; }
    bool IsScenery() const { return !IsSprite() && ZVControlLayerGetEffectiveMode(m_layer) != kZVLayerModeContainer; }
    bool IsScrollingLayer() const { return ZVControlLayerGetEffectiveMode(m_layer) == kZVLayerModeScrolling; }
    bool IsContainerLayer() const { return ZVControlLayerGetEffectiveMode(m_layer) == kZVLayerModeContainer; }
    // This control becomes the engine's mouse control ("mouseLeave" to the one before, "mouseEnter" here).
    void BecomeMouseControl();
    // The current mouse control loses the mouse ("mouseLeave").
    static void ForgetMouseControl();

    // ---- Fields.

    // Record readers and copies that keep ids.
    void SetId(uint32_t p_id) { m_id = p_id; }
    int16_t GetLeftMargin() const { return m_left_margin; }
    int16_t GetRightMargin() const { return m_right_margin; }
    int16_t GetTopMargin() const { return m_top_margin; }
    int16_t GetBottomMargin() const { return m_bottom_margin; }
    // Stores the four margins without redrawing (record readers).
    void StoreMargins(int16_t p_left, int16_t p_right, int16_t p_top, int16_t p_bottom);
    bool MarginsAreDefault() const;
    ZVPoint GetLastMouse() const { return m_last_mouse; }
    ZVControlLayer &GetLayer() { return m_layer; }
    uint8_t GetRequestedLayerMode() const override { return ZVControlLayerGetRequestedMode(m_layer); }
    void SetRequestedLayerMode(uint8_t p_mode) override;
    bool HasLayerClip() const { return m_has_layer_clip; }
    const ZVRectangle &GetLayerClip() const { return m_layer_clip; }
    void SetLayerClip(const ZVRectangle *p_clip);
    void MarkLayerChanged() { m_layer_attributes_changed = true; }
    bool TakeLayerChanged()
    {
        bool t_changed = m_layer_attributes_changed;
        m_layer_attributes_changed = false;
        return t_changed;
    }
    void ResetLayer() { ZVControlLayerReset(m_layer); }
    // The tool-tip text; an empty text clears it.
    void SetToolTipText(ZVStringRef p_text);
    // The layer effects as their stack-file block (its 16-bit length first), kept verbatim until the
    // effects record is built; null for none. The setter retains the data.
    ZVDataRef GetEffectsBlock() const override { return m_effects_block; }
    void SetEffectsBlock(ZVDataRef p_block) override;

  protected:
    // Whether the type asks for this control: its own type or any control.
    bool MatchesType(uint32_t p_type) const { return p_type == GetType() || p_type == kZVControlAnyType; }

    ZVPoint m_last_mouse{0, 0};
    // The pointer's offsets from the grabbed edges (or, grabbed, from the top-left), and the height / width
    // ratio a Shift resize keeps.
    int16_t m_grab_dx = 0;
    int16_t m_grab_dy = 0;
    double m_aspect = 1.0;
    int16_t m_left_margin = kZVControlDefaultMargin;
    int16_t m_right_margin = kZVControlDefaultMargin;
    int16_t m_top_margin = kZVControlDefaultMargin;
    int16_t m_bottom_margin = kZVControlDefaultMargin;
    ZVControlLayer m_layer{};
    ZVRectangle m_layer_clip{0, 0, 0, 0};
    bool m_has_layer_clip = false;
    bool m_layer_attributes_changed = false;
    ZVDataRef m_effects_block = nullptr;
};

// ---- Free forms.

// The control behind an object pointer: objects of control types whose class derives from ZVControl (told
// by their property table); null for anything else.
ZVControl *ZVControlCast(ZVObject *p_object);
// A new control of the type (48 group; the other kinds are not built yet and answer null), not linked
// anywhere and without an id. The creation commands use it.
ZVControl *ZVControlCreateOfKind(uint32_t p_type);
// Kinds that the readers and the creation commands treat as if this build had no class for them: their
// records are kept as bytes and written back unchanged. For tools that must carry such records through
// untouched, and for the tests of that keeping. A bit per control type, bit 0 the group: 1 << (type - 48).
// None by default.
void ZVControlSetWithheldKinds(uint32_t p_mask);
uint32_t ZVControlGetWithheldKinds();
constexpr uint32_t ZVControlKindBit(uint32_t p_type) { return 1u << (p_type - kZVChunkTypeGroup); }
// The layer-effect properties (656 dropShadow, 657 innerShadow, 658 outerGlow, 659 innerGlow, 660
// colorOverlay) read from the control's effects block: with a key (the target's index) that key's value,
// empty when the effect is absent; without one an array of every key of the effect, or empty when it is
// absent. A key that is unknown (686) or not of the effect (687) is thrown with the key as hint.
// Sets a whole effect from an array (empty removes it) or one key of it (p_target's index); a new effect
// starts from the defaults (control_effects.cpp).
void ZVControlSetEffectProperty(ZVExecContext &x_context, uint32_t p_property, void *p_target, ZVExecValue p_value);
void ZVControlGetEffectProperty(ZVExecContext &x_context, uint32_t p_property, void *p_target,
                                ZVExecValue &r_value);
extern const ZVExecEnumTypeInfo kZVInterfaceBitmapEffectBlendModeTypeInfo;
extern const ZVExecEnumTypeInfo kZVInterfaceBitmapEffectFilterTypeInfo;
extern const ZVExecEnumTypeInfo kZVInterfaceBitmapEffectSourceTypeInfo;
// Whether the tool is one of the object-making tools (button, field, graphic, image, scrollbar, player).
bool ZVControlIsObjectTool(uint32_t p_tool);
// The engine's current mouse control (the one that received "mouseEnter"), or null.
ZVObject *ZVControlGetMouseControl();
// A control's record in a stack file, tag first; error for objects that are no control.
ZVIOStatus ZVControlSaveRecord(ZVObject *p_control, ZVStreamRef p_stream, uint32_t p_part, uint32_t p_version);
// Reads a control record whose tag was just read, owned by p_owner (a stack or a group). Status normal with
// null: the record is of a kind this build cannot make (the stream position is then unspecified).
ZVIOStatus ZVControlLoadRecord(ZVObject *p_owner, ZVStreamRef p_stream, uint32_t p_version, uint8_t p_tag,
                               ZVObject *&r_control);
// The copy a clone of a card or a selection makes (same id), not linked anywhere; null when none is made.
ZVObject *ZVControlClone(ZVObject *p_control);
ZVObject *ZVControlCopy(ZVObject *p_control);

// ---- Layer order and tile-cache geometry (control_redraw.cpp).

// The outermost group that holds the object through nested groups; the object itself when its owner is
// not a group.
ZVObject *ZVGroupOutermost(ZVObject *p_object);
// The neighbours of a control in its card's layer order, which enters a group after the group itself and
// leaves it after its last child; null at either end.
ZVControl *ZVControlPreviousInLayerOrder(ZVControl *p_control);
ZVControl *ZVControlNextInLayerOrder(ZVControl *p_control);
// The device rectangle of a stack rectangle through the stack's view transform, rounded out.
ZVRectangle32 ZVStackRectToDeviceRect(ZVStack *p_stack, const ZVRectangle &p_rect);

// What the redraw requests need of the classes not built yet: a button's style number; an image's
// paintCompression value. The tile cache and the bitmap effects are reached through their seams
// (tile_cache_services.h, drawing_services.h).
uint32_t ZVButtonGetStyle(ZVObject *p_button);
uint32_t ZVImageGetPaintCompression(ZVObject *p_image);

// ---- For the other classes and the commands.

// Controls: a copy of the control on the same card (null when none can be made); whether it moves with a
// drag.
ZVObject *ZVControlCopy(ZVObject *p_control);
// Object geometry: the object takes the rectangle and the old and new places are redrawn; the owning group
// recomputes its bounds.
void ZVObjectSetRectAndRedraw(ZVObject *p_object, const ZVRectangle &p_rect, bool p_size_changed);
