// A card: one page of a stack. A card owns no controls: the stack owns every control of its cards in its
// control list, and a card holds a ring of ZVControlRef entries, one per control placed on it, in layer
// order (the head is the bottom-most object). A background group sits on many cards by having an entry on
// each of them.
//
// The card resolves the control references of scripts (button 3, field id 1012), keeps its focus and
// default-button state, sends the background and control open and close messages when the stack changes
// cards, and is one step of the message path: the card, the background groups placed on it (top-most
// first), then its stack.
//
// A closed card keeps no control handles: every walk of a closed card first validates its entries (each is
// resolved by id in the stack, and an entry whose control is gone is dropped) and forgets the handles
// afterwards. Messages sent from inside a walk may change the list, so walks read the next entry before
// they call out.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "engine/objects/control_reference.h"
#include "engine/objects/object.h"
#include "engine/objects/object_kind.h"
#include "engine/objects/property_table.h"
#include "foundation/value.h"

class ZVContext;
class ZVControl;
class ZVExecContext;
class ZVStack;

// Flag word bits of a card.
constexpr uint32_t kZVCardFlagCantDelete = 0x4000;
constexpr uint32_t kZVCardFlagMarked = 0x8000;
constexpr uint32_t kZVCardFlagDontSearch = 0x10000;

// State word bits of a card.
constexpr uint32_t kZVCardStateMouseInside = 0x8000;
constexpr uint32_t kZVCardStateMarquee = 0xf00;

// Group flag bits the card reads: bit 24 set means the group does not behave as a background (always so
// for a nested group); bit 17 keeps find out of the group's fields.
constexpr uint32_t kZVGroupFlagNotBackground = 0x1000000;
constexpr uint32_t kZVGroupFlagDontSearchFields = 0x20000;

// The tag byte of a card record in a stack file.
constexpr uint8_t kZVCardRecordTag = 4;

// Execution error of a step of several cards stopped by the abort key.
constexpr uint32_t kZVExecErrorStepAborted = 488;

// Execution error of a mark condition that does not evaluate to a boolean.
constexpr uint32_t kZVExecErrorMarkCondition = 298;

// Flags of ZVStackSetCard: visual effects, and recording the visit (recent cards, dynamic path).
constexpr uint32_t kZVStackSetCardEffects = 0x1;
constexpr uint32_t kZVStackSetCardRecord = 0x2;

// The layer kinds of lookups and counting: any, the background layer, the card layer.
constexpr uint32_t kZVCardLayerAny = 0;
constexpr uint32_t kZVCardLayerBackground = 45;
constexpr uint32_t kZVCardLayerCard = 46;

// The card's property table (parent: the object table).
extern const ZVPropertyTable kZVCardPropertyTable;

class ZVCard : public ZVObject
{
    ZV_OBJECT_KIND(kZVChunkTypeCard, "card", &kZVCardPropertyTable, &ZVObjectVisitor::OnCard)

  public:
    // Empty list, showBorder cleared, no focus.
    ZVCard();
    // The same, for a card its record is read into next (see ZVObjectNamedByRecord).
    explicit ZVCard(ZVObjectNamedByRecord p_tag);
    // The object part and the entries (same ids, no cached handles); owner and focus are not copied.
    ZVCard(const ZVCard &p_source);
    // Closes the card fully and deletes every entry.
    ~ZVCard() override;

    // Cards are made by the ten thousand when a stack loads: their records come from a pool of records of
    // their size (foundation/record_pool.h) instead of one call each to the C library. A class derived from
    // this one, being of another size, takes its blocks from the allocator.
    static void *operator new(size_t p_size);
    static void *operator new(size_t p_size, const std::nothrow_t &) noexcept;
    static void operator delete(void *p_block, size_t p_size) noexcept;

    // ---- Visiting.

    // A visit restricted to one object id (p_part) reaches the card only when the ids match.
    bool Visit(ZVVisitStyle p_style, uint32_t p_part, ZVObjectVisitor *p_visitor) override;
    // Each entry's control in list order; false at the first visit that stops.
    bool VisitChildren(ZVVisitStyle p_style, uint32_t p_part, ZVObjectVisitor *p_visitor) override;

    // ---- Opening and closing.

    void Open() override;
    void Close() override;

    // ---- Editing and deletion.

    bool Delete() override;
    // A card read with its controls joins the default stack (unless it has cantModify) after its current
    // card, under a new id; each carried control, and each control inside it, takes a new id of the stack.
    void Paste() override;
    // The base test without cantDelete; the card's own conditions follow IsDeletableChecking.
    bool IsDeletable() override;

    // ---- Input (card_input.cpp): card coordinates; each answers whether the event was taken.
    bool MouseMove(int32_t p_x, int32_t p_y) override;
    void MouseRelease(uint32_t p_button) override;
    bool MouseDown(uint32_t p_button) override;
    // While a press is held under the browse tool: the pressed control decides, or the card itself becomes
    // the drag source.
    void DragStart() override;
    // The press goes on in another control of the card (the copy a copying drag made): its entry holds
    // the mouse from now on, so that the moves and the release reach it.
    void HandPressTo(ZVObject *p_control);
    // A drag took the press over: the pressed control is no longer tracked as pressed.
    void ForgetPressedControl() { m_mouse_pressed = 0; }
    bool MouseUp(uint32_t p_button) override;
    // The second press of a quick pair and its release: to the control that holds the mouse, else
    // "mouseDoubleDown" and "mouseDoubleUp" to the card (the pointer tool's double release selects the card,
    // or with Alt edits its script).
    bool DoubleDown(uint32_t p_button) override;
    bool DoubleUp(uint32_t p_button) override;
    // One control (a group's children with selectGroupedControls) against the marquee before and after a
    // move: one that came inside is selected, one that left it deselected, its rectangle joining x_area.
    // The first change of a marquee sends "objectSelectionStarted".
    void UpdateMarqueeSelection(ZVObject *p_control, const ZVRectangle &p_old, const ZVRectangle &p_new,
                                ZVRectangle &x_area);
    bool KeyDown(ZVStringRef p_text, uint32_t p_key) override;
    bool KeyUp(ZVStringRef p_text, uint32_t p_key) override;
    // The control (an entry of this card, or a control in one of its groups) takes the keyboard focus; the
    // one that had it loses it first. False when the control has no entry here.
    bool SetKeyboardFocus(ZVObject *p_control);
    // The focused control, if any, loses the keyboard focus (it is remembered as the previous one).
    void UnfocusKeyboard();
    // Tab traversal: from the focused control (or the first, or last going back, with none or p_from_start)
    // each control in layer order around the card is asked to take the focus; the first that does takes it
    // from the one that had it. With no taker the card hears "focusIn". False when the card is closed or
    // has no controls.
    bool MoveKeyboardFocus(bool p_backwards, bool p_from_start);
    // Fails (error 347 with the card's long name) with no valid owner, a running handler, cantDelete when
    // p_check_cant_delete, or while the stack edits a background; and when a control other than a shared
    // group is not deletable.
    bool IsDeletableChecking(bool p_check_cant_delete);

    // ---- Message path.

    ZVExecStatus Handle(uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters,
                        ZVObject *p_pass_from) override;
    // A closed card checks its object references first.
    bool HandlesOwnPartFirst() const override { return IsOpen(); }

    // ---- Forwarded to every control in list order.

    void Recompute() override;
    void ToolChanged(uint32_t p_tool) override;
    void GeometryRefresh() override;
    void OnAttach() override;
    void OnDetach() override;
    // The base, then every control's viewport change with the card's rectangle.
    void GeometryChanged() override;

    // Shape kind 1 at the card's rectangle.
    bool GetShape(ZVObjectShape &r_shape) override;
    void ReleaseShape(ZVObjectShape &x_shape) override;

    // ---- List editing (each keeps the stack's control list in step).

    // Relinks the control's entry right before the target's (at the top for none); nothing when the target
    // is the control itself or already the next one up.
    void RelayerControl(ZVObject *p_control, ZVObject *p_target) override;
    // Unlinks and deletes the entry, clears focus entries naming it, removes the control from the stack.
    void RemoveControl(ZVObject *p_control) override;
    // At the top.
    void AddControl(ZVObject *p_control) override;
    // Right before the target's entry; at the top when the target is null or not on the card.
    void AddControl(ZVObject *p_control, ZVObject *p_target);
    // Makes the card the owner and appends an entry at the top (opening the control on an open card).
    ZVControlRef *AddObjectRef(ZVObject *p_control);
    // Unlinks the control's entry (false when not on the card). With p_forget the focus entries naming it
    // are cleared; else it is remembered so that SetControlLayer can move them to the replacing entry. On an
    // open card the control is closed and the stack becomes its owner.
    bool RemoveObjectRef(ZVObject *p_control, bool p_forget);
    // The setter of a control's layer property; false when it cannot be done.
    bool SetControlLayer(ZVObject *p_control, uint32_t p_layer);

    ZVControlRef *FindObjectRef(ZVObject *p_control);
    bool HasObjectRef(ZVObject *p_control) { return FindObjectRef(p_control) != nullptr; }
    bool HasControlId(uint32_t p_id) const;
    void ChangeControlId(uint32_t p_old_id, uint32_t p_new_id);
    void ForgetFocusRef(ZVObject *p_control);
    void ReplaceFocusRefs(ZVControlRef *p_old, ZVControlRef *p_new);
    void ForgetDefaultButton(ZVObject *p_button);

    // ---- Lookup. Types are ZVChunkType codes (49 any control); layers 0, 45 or 46.

    // Designators: the ordinals first to tenth, last, middle, any; 27 id (the text as a 32-bit integer);
    // 28 expression (a number or a name). Null for types 46 and below and for designators not known.
    ZVObject *GetObjectByChunk(uint32_t p_designator, ZVStringRef p_text, uint32_t p_type, uint32_t p_layer);
    ZVObject *GetObjectByOrdinal(uint32_t p_ordinal, uint32_t p_type, uint32_t p_layer);
    ZVObject *GetObjectById(uint32_t p_type, uint32_t p_id, uint32_t p_layer);
    ZVObject *GetObjectByName(ZVStringRef p_name, uint32_t p_type, uint32_t p_layer);
    // Numbers from 1.
    ZVObject *GetObjectByNumber(uint32_t p_number, uint32_t p_type, uint32_t p_layer);
    // The controls of a type in numbering order up to and including p_stop (null: all); true when p_stop
    // was reached. p_addressing applies the stack's hcAddressing rule.
    bool CountObjects(uint32_t p_type, uint32_t p_layer, ZVObject *p_stop, uint32_t &r_count, bool p_addressing);
    // The n-th control counting every control and every group child (1 to 65535).
    ZVObject *GetControlAtLayer(uint32_t p_layer);
    // The top-most control whose shape holds the point, else the card.
    ZVObject *HitTestObjects(int32_t p_x, int32_t p_y);
    ZVObject *GetKeyboardFocusedObject();
    ZVObject *GetMouseFocusedObject();

    // The card filter of counting and stepping: false for an unmarked card when only marked cards count;
    // else true without a background, else whether the card places that group.
    bool MatchesFilter(uint32_t p_background_id, bool p_marked_only);
    // The stack's card lookup: type 46 and the object name rules; or the id (with p_alternate the altId).
    bool MatchesName(uint32_t p_type, ZVNameRef p_name) const;
    bool MatchesId(uint32_t p_type, uint32_t p_id, bool p_alternate) const;

    // ---- Card-change support.

    // For each background group not placed on the previous card: "preOpenBackground"/"openBackground" to
    // the card with the group's id, then "preOpenControl"/"openControl" to the group when its scripts handle
    // it, then the group's nested groups. False at the first failing send.
    bool OpenBackgrounds(bool p_pre, ZVCard *p_previous);
    // For each background group not on the next card: its nested groups, "closeControl" to the group when
    // handled, "closeBackground" to the card with the group's id.
    bool CloseBackgrounds(ZVCard *p_next);
    // The non-background groups: open in list order, close from the top down.
    bool OpenControls(bool p_pre);
    bool CloseControls();
    // The message with the group's id to the card for each background group the other card does not place.
    bool SendToBackgrounds(ZVNameRef p_message, ZVCard *p_other);
    // Every control of the card registers (or drops) its keyboard accelerator for the stack; buttons do,
    // other controls ignore it, groups pass it to their children.
    void InstallAccelerators(ZVStack *p_stack);
    void RemoveAccelerators(ZVStack *p_stack);

    // ---- Copies.

    // A copy of this card (object part and entries) owned by the target stack (the default stack when
    // none). See the card's source for attach and copy-controls.
    ZVCard *Clone(bool p_attach, bool p_copy_controls, ZVObject *p_target_stack);

    // ---- Records.

    // Tag 4, the object record, the property sets, then tag 7 and the id of each control in list order.
    // Below 2700 the card is written opaque; nothing of the card changes.
    ZVIOStatus Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version);
    // After the tag: the object record, the property sets and the entries while the next byte is 7; the
    // first other byte stays in the stream.
    ZVIOStatus Load(ZVStreamRef p_stream, uint32_t p_version);
    // The records of the controls the card places, in list order, after the card record: the form a card
    // travels in with its controls (object pickles). Entries whose control is gone write nothing.
    ZVIOStatus SaveControls(ZVStreamRef p_stream, uint32_t p_part, uint32_t p_version);
    // Reads such records while the next byte is a control tag and gives each control to the entry of its
    // id; the card holds them (and deletes them with itself) until Paste hands them to a stack. A tag of
    // no control kind, a record of a kind this build cannot make, or a control without an entry fails with
    // status 2; the control being read is deleted. The first byte that is no tag (0) stays in the stream.
    ZVIOStatus LoadControls(ZVStreamRef p_stream, uint32_t p_version);

    // ---- Find and buttons.

    // The card's step of find for one word: false at once with dontSearch; else each field, in field-number
    // order, searches its text on this card.
    // With p_first the word is marked as the found text, and when the found field lies on this card the
    // search goes on from it (the fields before it are skipped). r_field: the field that matched.
    bool Find(ZVExecContext &x_context, uint32_t p_mode, ZVStringRef p_word, bool p_first,
              ZVObject **r_field = nullptr);
    // The selectedButton body: "card button %d" / "bkgnd button %d", empty when no button of the family is
    // hilited.
    bool GetSelectedButtonName(uint32_t p_family, bool p_background, ZVStringRef &r_text);

    // ---- Geometry and marks.

    // The union of the rectangles of the visible controls; with none the empty rectangle at the centre.
    ZVRectangle GetContentRect();
    void SetMarked(bool p_marked) { SetFlag(kZVCardFlagMarked, p_marked); }
    bool IsMarked() const { return GetFlag(kZVCardFlagMarked); }
    void SetSize(uint16_t p_width, uint16_t p_height);
    void ResizeAndRedraw(uint16_t p_width, uint16_t p_height);

    // ---- Tile-cache layers (card_layers.cpp). All do nothing unless the card is its stack's open current
    // card and the stack renders through a valid tile cache.

    // A control entered or left the card's layer order between p_previous and p_next (its neighbours in
    // layer order, null at the ends): its layer is placed afresh, the cache drops the tiles it changes, and
    // the stack marks the control's rectangle dirty.
    void LayerAdded(ZVControl *p_control, ZVControl *p_previous, ZVControl *p_next);
    void LayerRemoved(ZVControl *p_control, ZVControl *p_previous, ZVControl *p_next);
    // Declares the card's layers of the frame the stack's cache is building, frontmost first: the
    // foreground, each control from the top down, the background. After a flush every layer is new.
    void RenderTileLayers();
    // Every control of the card, and of its groups at any depth, forgets its layer.
    void ResetControlLayers();
    // Declares one control's layer (a container group's children first), clipped to p_visible (device).
    void RenderControlLayer(void *p_cache, ZVControl *p_control, const ZVRectangle32 &p_visible);
    // The number of the scenery layer a control placed above p_below appears in front of: the nearest one
    // down the layer order from p_below that was declared in the last frame (sprites, container groups and
    // controls without a layer have no scenery number), else the card's background layer; 0 for none.
    uint32_t SceneryLayerBehind(ZVControl *p_below) const;
    uint32_t GetBackgroundLayerId() const { return m_background_layer_id; }
    uint32_t GetForegroundLayerId() const { return m_foreground_layer_id; }

    // ---- Entries.

    ZVControlRef *GetObjectRefs() const { return m_objects; }
    // Re-points every entry at its control, caching the handle.
    void RefreshObjectRefs();
    void ValidateObjectRefs();
    void ClearObjectRefCache();

    ZVObject *GetDefaultButton() const { return m_default_button.Get(); }
    void SetDefaultButton(ZVObject *p_button) { m_default_button.Set(p_button); }
    ZVObject *GetInitialDefaultButton() const { return m_initial_default_button.Get(); }

    // The card's stack, or null (the owner while it is a stack).
    ZVObject *GetStackObject() const;

  private:
    // An object tool's press: a copy of the kind's template joins the card under the pointer, holding the
    // mouse, and is drawn out from there.
    void DrawOutNewControl(uint32_t p_type);
    // The marquee follows the pointer: every control is compared with it before and after.
    void MarqueeTo(int32_t p_x, int32_t p_y);
    // The stack's hcAddressing rule on the layer; then whether a top-level entry's control is seen in it.
    uint32_t ResolveLayer(uint32_t p_type, uint32_t p_layer, bool p_addressing) const;
    static bool EntryPassesLayer(ZVObject *p_control, uint32_t p_type, uint32_t p_layer);
    // The walk of numbering order (entries, and inside groups the group, then its children depth first).
    template <typename F> bool WalkNumbered(uint32_t p_type, uint32_t p_layer, F &&p_visit);
    bool PlacesControlId(uint32_t p_id) const;
    ZVControlRef *NewEntry(ZVObject *p_control);
    void ClearFocusEntry(ZVControlRef *p_entry);
    // Re-points the entries at the carried controls (entries of a card without a stack resolve nothing).
    void PointAtCarried();
    // The valid tile cache the card's layers live in, or null.
    void *LayerCache() const;
    // The control behind an entry's object (null for none) with its layer-order neighbours, taken while
    // its entry is still linked; the leave is reported once it is unlinked.
    struct LayerLeave
    {
        ZVControl *control;
        ZVControl *previous;
        ZVControl *next;
    };
    LayerLeave LeavingLayerOrder(ZVObject *p_object);
    // Reports a linked entry's control as entered.
    void EnteredLayerOrder(ZVObject *p_object);

    ZVControlRef *m_objects = nullptr;
    ZVControlRef *m_key_focused = nullptr;
    ZVControlRef *m_old_focused = nullptr;
    ZVControlRef *m_mouse_focused = nullptr;
    ZVObjectHandle m_default_button;
    ZVObjectHandle m_initial_default_button;
    uint8_t m_mouse_pressed = 0;
    uint32_t m_foreground_layer_id = 0;
    uint32_t m_background_layer_id = 0;
    uint8_t m_selection_flags = 0;
    // Controls read with the card (LoadControls) that no stack holds yet: the card owns them until Paste.
    std::vector<ZVObject *> m_carried;
};

// ---- What the card needs of controls and groups. The group operations and the control clone are defined
// with the controls (engine/controls/); the others, whose classes are not built yet, have a neutral weak
// default in card.cpp that gives way to its owner's definition.

// The head of a group's circular list of child controls, or null.
ZVObject *ZVGroupGetControls(ZVObject *p_group);
// The child a group passes keyboard or mouse focus on to, or null.
ZVObject *ZVGroupGetFocusedChild(ZVObject *p_group);
ZVObject *ZVGroupGetMouseChild(ZVObject *p_group);
// Open and close messages of a group's nested groups (false at the first error).
bool ZVGroupSendOpenToNested(ZVObject *p_group, bool p_pre);
bool ZVGroupSendCloseToNested(ZVObject *p_group);
// A field's search of its text on a card (p_card_id); true when it matched. With p_mark the match becomes
// the field's found text, and a search that starts while the field holds found text starts after it.
bool ZVFieldFind(ZVObject *p_field, ZVExecContext &x_context, uint32_t p_card_id, uint32_t p_mode,
                 ZVStringRef p_word, bool p_mark);
// The field's found text: dropped (and the field redrawn), or scrolled into view.
void ZVFieldClearFound(ZVObject *p_field);
void ZVFieldScrollToFound(ZVObject *p_field);
// The field's found text described as a chunk, a line chunk, a location, or the text itself; false when
// the field holds none.
enum ZVFoundTextForm : uint32_t
{
    kZVFoundTextChunk,
    kZVFoundTextLine,
    kZVFoundTextLoc,
    kZVFoundTextText,
};
bool ZVFieldDescribeFound(ZVObject *p_field, ZVFoundTextForm p_form, ZVStringRef &r_text);
// A button's hilite on a card, and its radio family.
bool ZVButtonGetCardHilite(ZVObject *p_button, ZVObject *p_card);
uint32_t ZVButtonGetFamily(ZVObject *p_button);
// The control's clone operation: a copy with the same id, not linked anywhere; null when none is made.
ZVObject *ZVControlClone(ZVObject *p_control);

// ---- The find command's state: the field that holds the found text (engine-wide, one at a time).

// Null when no find has marked text, or the field has gone.
ZVObject *ZVFindGetFoundField();
// The field now holds the found text; a found text in another field is dropped.
void ZVFindSetFoundField(ZVObject *p_field);
// The found field drops its found text and is forgotten.
void ZVFindClearFound();

// ---- Free forms used by parts that know objects only as ZVObject.

// The control under the mouse on the current card of the focused stack, else the engine's mouse control
// when it lies on that card; null otherwise.
ZVObject *ZVGetActiveFocusedObject();
// Tab in a stack: its current card moves the keyboard focus on (or back), unless the stack has
// cantModify or its tool is not browse.
bool ZVStackMoveFocusOnCurrentCard(ZVObject *p_stack, bool p_backwards);

// The card of type 46 behind an object pointer; null for anything else.
ZVCard *ZVCardCast(ZVObject *p_object);
// The marquee of a pointer-tool drag under way on the card, in card coordinates; false when there is none.
bool ZVCardGetMarquee(ZVCard *p_card, ZVRectangle &r_marquee);

// ---- The card's operations on a plain object pointer, for the other classes and the commands.

// Cards: the number of objects of the type (49 any control) up to and including p_last, in the layer kind
// (0 any, 45 background, 46 card); relayering a control (1 on success).
bool ZVCardCountObjects(ZVObject *p_card, uint32_t p_type, uint32_t p_layer_kind, ZVObject *p_last,
                        uint32_t &r_count, bool p_recurse);
uint32_t ZVCardRelayer(ZVObject *p_card, ZVObject *p_control, uint32_t p_layer);
void ZVCardReplaceControlId(ZVObject *p_card, uint32_t p_old_id, uint32_t p_new_id);
// Unlinks a control from the card's object entries (grouping).
void ZVCardRemoveObjectRef(ZVObject *p_card, ZVObject *p_control);
