// The field control (type 60): formatted text kept per card as a ring of paragraphs, optional embedded
// scrollbars, and the list behaviour, grid and tab settings of its text.
//
// A field on a background shows other text on each card: it keeps one ZVCardContent record per card, keyed
// by the card id, unless sharedText asks for one record (id 0) seen on every card. While the field is open
// the current card's record is the head of the ring and its paragraphs are the field's current paragraphs;
// a closed field keeps all text in the records only.
//
// Text positions (the "index space" of a card's text) count UTF-16 code units over all paragraphs with one
// separator after each paragraph: paragraph k starts at the lengths of the paragraphs before it plus k - 1.
// Scripts count characters from 1.
//
// Layout, drawing, the mouse and keyboard editing belong to other parts of the field; what the object
// needs of them here goes through the narrow measuring hooks at the end of this header.
#pragma once

#include <cstdint>

#include "engine/controls/control.h"
#include "engine/objects/list_node.h"
#include "engine/objects/object_kind.h"
#include "foundation/string.h"

class ZVParagraph;
class ZVExecContext;
class ZVExpression;

// Field flags (the object flag word; the object's own bits keep their meaning).
constexpr uint32_t kZVFieldFlagVGrid = 0x1;
constexpr uint32_t kZVFieldFlagHGrid = 0x2;
constexpr uint32_t kZVFieldFlagTextAlignMask = 0x600;
constexpr uint32_t kZVFieldFlagAutoTab = 0x4000;
constexpr uint32_t kZVFieldFlagDontSearch = 0x8000;
constexpr uint32_t kZVFieldFlagDontWrap = 0x10000;
constexpr uint32_t kZVFieldFlagFixedLineHeight = 0x20000;
constexpr uint32_t kZVFieldFlagLockText = 0x40000;
constexpr uint32_t kZVFieldFlagShowLines = 0x80000;
constexpr uint32_t kZVFieldFlagSharedText = 0x100000;
constexpr uint32_t kZVFieldFlagListBehavior = 0x200000;
constexpr uint32_t kZVFieldFlagHScrollbar = 0x400000;
constexpr uint32_t kZVFieldFlagVScrollbar = 0x800000;
constexpr uint32_t kZVFieldFlagMultipleHilites = 0x1000000;
constexpr uint32_t kZVFieldFlagNonContiguousHilites = 0x2000000;
constexpr uint32_t kZVFieldFlagTabStops = 0x4000000;
constexpr uint32_t kZVFieldFlagNoAutoHilite = 0x10000000;
constexpr uint32_t kZVFieldFlagToggleHilites = 0x20000000;
constexpr uint32_t kZVFieldFlagThreeDHilite = 0x40000000;
constexpr uint32_t kZVFieldFlagAutoArm = 0x80000000;

// Field state bits (the object state word).
constexpr uint32_t kZVFieldStateSelecting = 0x2000;
constexpr uint32_t kZVFieldStateCursorSwitched = 0x10000;
constexpr uint32_t kZVFieldStateTextChanged = 0x20000;
// A drag passes over the field and its drop caret is shown; the press went down inside the selection and
// a drag of the selected text may follow.
constexpr uint32_t kZVFieldStateDropCaret = 0x100000;
constexpr uint32_t kZVFieldStateDragPending = 0x200000;
constexpr uint32_t kZVFieldStateVScrollbarNotOwned = 0x400000;
constexpr uint32_t kZVFieldStateHScrollbarNotOwned = 0x800000;
constexpr uint32_t kZVFieldStateMenuList = 0x1000000;
// "textChanged" is being sent: an edit made by its handler sends no second one.
constexpr uint32_t kZVFieldStateSendingTextChanged = 0x2000000;

// Record tags of field text in stack files.
constexpr uint8_t kZVFieldTagCardContent = 11;
constexpr uint8_t kZVFieldTagParagraph = 12;
constexpr uint8_t kZVFieldTagParagraphWithAttributes = 26;

// Engine defaults of a new field.
constexpr int16_t kZVFieldDefaultMargin = 8;
constexpr int16_t kZVFieldWideMargin = 14;
constexpr uint16_t kZVFieldDefaultScrollbarWidth = 20;

// The whole-text marker of SetParagraphsOfRange, and the end-of-text start of ReplaceTextOfRange.
constexpr int32_t kZVFieldWholeText = INT32_MIN;
constexpr int32_t kZVFieldEndOfText = INT32_MAX;

// The highest index a paragraph end may take while text is cut into paragraphs.
constexpr uint32_t kZVFieldMaxParagraphEnd = 0x7FFFFFFD;

// The field property table (parent: the control table, through the text-range rows).
extern const ZVPropertyTable kZVFieldPropertyTable;

// One per-card text record of a field (or hilite record of a button). Bit 31 of the id marks pending flat
// text: native characters, lines split by line feeds, turned into paragraphs on first use.
class ZVCardContent : public ZVListNode
{
  public:
    ZVCardContent() = default;
    explicit ZVCardContent(uint32_t p_id) : m_id(p_id) {}
    // Paragraphs, flat text or hilite copied; paragraphs get p_owner as their owner.
    ZVCardContent(const ZVCardContent &p_source, ZVObject *p_owner);
    // Deletes the paragraphs or frees the flat text.
    ~ZVCardContent() override;

    static constexpr uint32_t kPendingText = 0x80000000;

    uint32_t GetId() const { return m_id & ~kPendingText; }
    // Keeps the pending-text bit.
    void SetId(uint32_t p_id) { m_id = (m_id & kPendingText) | (p_id & ~kPendingText); }
    uint32_t GetIdWord() const { return m_id; }
    bool HasPendingText() const { return (m_id & kPendingText) != 0; }

    // The paragraphs, the pending flat text made into paragraphs first; a record without text gets one
    // empty paragraph owned by p_owner. Null only when memory runs out.
    ZVParagraph *GetParagraphs(ZVObject *p_owner);
    // The ring as it is, without conversion (null when none or pending text).
    ZVParagraph *PeekParagraphs() const { return HasPendingText() ? nullptr : m_paragraphs; }
    // Stores a ring (the record owns it now; the old one is not freed) and clears the pending bit.
    void SetParagraphs(ZVParagraph *p_ring);
    // Takes the ring out (the record then holds none).
    ZVParagraph *TakeParagraphs();
    // Pending flat text (null when none); the record takes the bytes (from ZVMemoryAllocate).
    const char *GetPendingText() const { return HasPendingText() ? m_flat_text : nullptr; }
    void SetPendingText(char *p_text);

    uint8_t GetHilite() const { return m_hilite; }
    void SetHilite(uint8_t p_hilite) { m_hilite = p_hilite != 0 ? 1 : 0; }
    // In the scroll memory the record keeps a vertical scroll.
    int32_t GetScroll() const { return m_scroll; }
    void SetScroll(int32_t p_scroll) { m_scroll = p_scroll; }

    // The record after tag 11 (id, then the data) for a field owner; p_button asks for the hilite byte.
    ZVIOStatus Load(ZVObject *p_owner, ZVStreamRef p_stream, uint32_t p_version, bool p_button);
    // Tag, the id (p_id_override when not the record's own), then the data.
    ZVIOStatus Save(ZVObject *p_owner, ZVStreamRef p_stream, uint32_t p_id, bool p_button, uint32_t p_version);

  private:
    void FreeData();

    uint32_t m_id = 0;
    ZVParagraph *m_paragraphs = nullptr;
    char *m_flat_text = nullptr;
    uint8_t m_hilite = 0;
    int32_t m_scroll = 0;
};

class ZVField : public ZVControl
{
    ZV_OBJECT_KIND(kZVChunkTypeField, "field", &kZVFieldPropertyTable, &ZVObjectVisitor::OnField)

  public:
    // Margins 8, traversalOn and fixedLineHeight on, scrollbar width 20; no text yet.
    ZVField();
    // Every content record copied with the new field as its paragraphs' owner; scrollbars duplicated.
    ZVField(const ZVField &p_source);
    ~ZVField() override;

    bool VisitChildren(ZVVisitStyle p_style, uint32_t p_part, ZVObjectVisitor *p_visitor) override;
    void Open() override;
    void Close() override;
    void Recompute() override;
    // Runs showing the image lay out again; when it is being destroyed they forget it first.
    void ReleaseImageReference(ZVObject *p_image, bool p_destroying) override;
    // Typing (field_keys.cpp): the key messages first; a key nobody handles edits the text. Typed text
    // replaces the selection and the caret follows it; backspace removes the selection or the character
    // before the caret; the arrow keys move the caret (Shift extends the selection). With no selection
    // typed text goes to the end of the text and backspace removes the last character. A field with
    // lockText takes no typing.
    bool KeyDown(ZVStringRef p_text, uint32_t p_key) override;
    // Replays a typing, deleting or pasting step (field_undo.cpp); the record turns into its reverse.
    void Undo(ZVUndoRecord *p_record) override;
    // Focus (field_keys.cpp): an unlocked field hears openField (an autoTab field given the focus other
    // than by a click selects all of its text first), others focusIn; leaving it sends closeField when its
    // text was edited since, exitField when not, focusOut from a locked or list field.
    void KeyFocus() override;
    void KeyUnfocus() override;
    // Selecting with the mouse (field_mouse.cpp): under the browse tool a press in an unlocked field with
    // traversalOn takes the focus and places the caret (Shift extends the selection), a drag extends it,
    // a double click selects a word and a third click a line; such clicks send no mouseDown or mouseUp.
    // Any press of buttons 1 to 3 makes the field the click field.
    bool MouseDown(uint32_t p_button) override;
    bool MouseUp(uint32_t p_button) override;
    void MouseRelease(uint32_t p_button) override;
    bool DoubleDown(uint32_t p_button) override;
    bool DoubleUp(uint32_t p_button) override;
    bool MouseMove(int32_t p_x, int32_t p_y) override;
    // A press inside the selection starts a drag of the selected text (field_mouse.cpp).
    void DragStart() override;
    // The caret's blink ("internal") and the selection's auto-scroll ("internal2") (field_caret_blink.cpp).
    void Timer(ZVNameRef p_name, ZVParameter *p_parameters) override;

    ZVControl *Clone(bool p_attach, uint32_t p_placement, bool p_invisible) override;
    // The text, list hilites, scrollbars and border (field_drawing.cpp).
    void Draw(ZVContext *p_context, const ZVRectangle &p_dirty, bool p_isolated, bool p_sprite) override;
    // The embedded scrollbars along the right and bottom edges inside the border (field_drawing.cpp).
    void LayoutScrollbars() override;
    bool HScroll(int32_t p_delta, bool p_redraw) override;
    bool VScroll(int32_t p_delta, bool p_redraw) override;
    void SetLeftMargin(ZVExecContext &x_context, int32_t p_value) override;
    void SetRightMargin(ZVExecContext &x_context, int32_t p_value) override;
    void SetTopMargin(ZVExecContext &x_context, int32_t p_value) override;
    void SetBottomMargin(ZVExecContext &x_context, int32_t p_value) override;
    void SetMargins(ZVExecContext &x_context, const ZVControlMargins &p_margins) override;

    // ---- Records (field_record.cpp).

    ZVIOStatus Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version) override;
    ZVIOStatus Load(ZVStreamRef p_stream, uint32_t p_version) override;
    ZVIOStatus SaveExtended(ZVObjectOutputStream &x_stream, uint32_t p_parts, uint32_t p_version) override;
    ZVIOStatus LoadExtended(ZVObjectInputStream &x_stream, uint32_t p_version, uint32_t p_length) override;
    uint32_t GetMinimumFileVersion() const override;

    // ---- Card content (field.cpp).

    // The record of a card (0 when shared, see the field's sharedText) searched in a ring; appended when
    // missing and p_create. Null when missing (or memory ran out).
    ZVCardContent *FindCardContent(ZVCardContent *&x_ring, uint32_t p_card_id, bool p_create);
    ZVCardContent *FindCardContent(uint32_t p_card_id, bool p_create)
    {
        return FindCardContent(m_contents, p_card_id, p_create);
    }
    // The paragraphs of a card (0: the current card, or the shared text). An open field answers its current
    // paragraphs for the card it shows.
    ZVParagraph *GetParagraphs(uint32_t p_card_id);
    // The paragraphs the field shows while open (null when closed).
    ZVParagraph *GetCurrentParagraphs() const { return m_paragraphs; }
    // The paragraph holding the caret (a list field's focus line); may be null.
    ZVParagraph *GetFocusParagraph() const { return m_focus_paragraph; }
    // The id the records use for a card: 0 with sharedText, the current card's for 0, else itself.
    uint32_t ResolveCardId(uint32_t p_card_id) const;
    // The record the field shows (the head of the ring).
    ZVCardContent *GetContents() const { return m_contents; }
    // Stores an open field's current paragraphs into its head record (they stay current).
    void StoreCurrentParagraphs();
    // Makes the field own every current paragraph and resets the selection state.
    void AdoptParagraphs();
    // Opens every current paragraph with the field's font, adopts them and recomputes the layout.
    void ShowParagraphs();
    // The selection is forgotten and the field scrolls to its top.
    void ResetSelectionState();
    // The card-content slots of the control interface: a copy or the record taken out; a replacement put in
    // at the head; records of cards that no longer place the field dropped; all but the head dropped.
    ZVCardContent *GetCardContent(uint32_t p_card_id, bool p_copy);
    void ReplaceCardContent(ZVCardContent *p_record, uint32_t p_card_id);
    void CompactCardContent();
    void CollapseCardContent();
    // Switches sharedText: an open field keeps showing its text, now in the record of the new mode, while
    // the record shown before takes what that record held.
    void SetSharedText(bool p_shared);

    // ---- Text access (field_text_access.cpp).

    // Replaces the whole text of a card: plain cuts at every line feed; formatted ends a paragraph at two
    // line feeds and turns single ones into spaces.
    bool SetPlainText(uint32_t p_card_id, ZVStringRef p_text, bool p_formatted);
    // Makes the field the entry of a combo box: owned by the button, with its id and name, no border
    // width, the look's margins, one shared line of text that does not wrap, the text as plain lines.
    void SetupAsComboEntry(ZVObject *p_button, ZVStringRef p_text);
    // Makes the field the list of a list menu (a combo box's, an option menu's): owned by the button, a
    // locked list of one shared text that does not wrap, the text's lines in rows of the given height (the
    // height the menu was sized by), a vertical scrollbar when asked.
    void SetupAsMenuList(ZVObject *p_button, ZVStringRef p_text, uint16_t p_text_height, bool p_scrollbar);
    // Replaces [start, end) of a card's text by the text (line feeds start new paragraphs). A start of
    // kZVFieldEndOfText appends.
    bool ReplaceTextOfRange(uint32_t p_card_id, int32_t p_start, int32_t p_end, ZVStringRef p_text,
                            bool p_keep_undo, uint32_t p_delete_mode);
    // Installs a ring as the text of a card (start and end kZVFieldWholeText), or in place of a range.
    bool SetParagraphsOfRange(ZVParagraph *p_ring, uint32_t p_card_id, int32_t p_start, int32_t p_end,
                              bool p_keep_attributes);
    bool SetParagraphs(ZVParagraph *p_ring, uint32_t p_card_id, bool p_keep_attributes)
    {
        return SetParagraphsOfRange(p_ring, p_card_id, kZVFieldWholeText, kZVFieldWholeText, p_keep_attributes);
    }
    // The plain text import: paragraphs owned by the field (the caller owns the ring).
    ZVParagraph *ImportText(ZVStringRef p_text);
    bool SetText(uint32_t p_card_id, ZVStringRef p_text);

    // Index services over a ring.
    static ZVParagraph *ParagraphAtIndex(ZVParagraph *p_first, int32_t &x_start, int32_t &x_end,
                                         uint32_t *r_number);
    static int32_t GetTextLength(ZVParagraph *p_first);
    int32_t CountChars(uint32_t p_card_id, int32_t p_from, int32_t p_to);
    void UnitRangeToCharRange(uint32_t p_card_id, int32_t &x_start, int32_t &x_end);
    void CharRangeToUnitRange(uint32_t p_card_id, int32_t &x_start, int32_t &x_end);

    // ---- Export (field_text_walker.cpp).

    bool ExportText(uint32_t p_card_id, int32_t p_start, int32_t p_end, ZVStringRef &r_text);
    bool ExportPlainText(uint32_t p_card_id, int32_t p_start, int32_t p_end, ZVStringRef &r_text);
    bool ExportFormattedText(uint32_t p_card_id, int32_t p_start, int32_t p_end, ZVStringRef &r_text);

    // ---- List fields and selection (field_text_access.cpp).

    bool IsListField() const { return GetFlag(kZVFieldFlagListBehavior); }
    // The numbers (from 1) of the hilited lines of the shown paragraphs, or of a card's text (id 0: the
    // current card).
    bool GetHilitedLines(uint32_t &r_count, int32_t *&r_lines);
    bool GetHilitedLines(uint32_t p_card_id, uint32_t &r_count, int32_t *&r_lines);
    // Hilites exactly the given lines (an open list field); other lines lose their hilite.
    void SetHilitedLines(const int32_t *p_lines, uint32_t p_count);
    void SetHilitedLines(uint32_t p_card_id, const int32_t *p_lines, uint32_t p_count);
    uint32_t GetFirstHilitedLine();
    bool CopySelectedText(ZVStringRef &r_text);
    // Drops the selection (hilites of a list field stay).
    void Unselect(bool p_stop_composition, bool p_keep_focus);

    // ---- Chunk descriptions (field_chunks.cpp).

    bool FormatCharChunk(int32_t p_start, int32_t p_end, bool p_already_chars, ZVStringRef &r_text);
    bool FormatLineChunk(int32_t p_start, int32_t p_end, ZVStringRef &r_text);

    // ---- Find and sort (field_find.cpp).

    bool Find(ZVExecContext &x_context, uint32_t p_card_id, uint32_t p_mode, ZVStringRef p_text, bool p_mark);
    void ClearFound();
    void ScrollToFound();
    bool HasFoundText() const { return m_found_length != 0; }
    int32_t GetFoundStart() const { return m_found_start; }
    int32_t GetFoundLength() const { return m_found_length; }
    bool GetFoundRange(bool p_line_mode, bool p_include_return, int32_t &r_start, int32_t &r_end);
    bool Sort(ZVExecContext &x_context, uint32_t p_card_id, uint32_t p_chunk_type, bool p_descending,
              uint32_t p_sort_type, ZVExpression *p_key);

    // ---- Fields.

    int32_t GetHScrollValue() const { return m_hscroll; }
    int32_t GetVScrollValue() const { return m_vscroll; }
    void SetScrollValues(int32_t p_h, int32_t p_v)
    {
        m_hscroll = p_h;
        m_vscroll = p_v;
    }
    int16_t GetFirstIndent() const { return m_first_indent; }
    void SetFirstIndent(int16_t p_indent) { m_first_indent = p_indent; }
    uint16_t GetScrollbarWidth() const { return m_scrollbar_width; }
    void SetScrollbarWidth(uint16_t p_width) { m_scrollbar_width = p_width; }
    uint16_t GetTabStopCount() const { return m_tab_count; }
    const uint16_t *GetTabStops() const { return m_tabs; }
    // Takes the array (ZVMemoryNewArray) and sets or clears the tab-stops flag.
    void SetTabStops(uint16_t *p_tabs, uint16_t p_count);
    uint16_t GetTabAlignCount() const { return m_tab_align_count; }
    const int32_t *GetTabAlignments() const { return m_tab_aligns; }
    void SetTabAlignments(int32_t *p_aligns, uint16_t p_count);
    ZVStringRef GetLabel() const { return m_label; }
    void SetLabel(ZVStringRef p_label);
    int32_t GetTextDirection() const { return m_text_direction; }
    void SetTextDirection(int32_t p_direction) { m_text_direction = p_direction; }
    int32_t GetCursorMovement() const { return m_cursor_movement; }
    void SetCursorMovement(int32_t p_movement) { m_cursor_movement = p_movement; }
    uint8_t GetKeyboardType() const { return uint8_t(m_keyboard_types & 0xF); }
    uint8_t GetReturnKeyType() const { return uint8_t(m_keyboard_types >> 4); }
    void SetKeyboardType(uint8_t p_type) { m_keyboard_types = uint8_t((m_keyboard_types & 0xF0) | (p_type & 0xF)); }
    void SetReturnKeyType(uint8_t p_type)
    {
        m_keyboard_types = uint8_t((m_keyboard_types & 0x0F) | ((p_type & 0xF) << 4));
    }
    ZVControl *GetVScrollbar() const { return m_vscrollbar; }
    ZVControl *GetHScrollbar() const { return m_hscrollbar; }
    // Makes or drops an embedded scrollbar (the flag follows; scrollbarWidth follows the bar).
    void SetHasScrollbar(bool p_vertical, bool p_on);
    void SetImportInProgress(bool p_on) { m_importing = p_on; }
    bool IsImportInProgress() const { return m_importing; }
    // The three relayout forms after a property change (each does nothing on a closed field).
    void RelayoutKeepScroll();
    void RelayoutReclamp();
    void RelayoutFromTop();
    // Signals a change of the text property and redraws an open field.
    void TextChanged();
    // After an edit by the user (typing, deleting, Return, cut, paste, undo): the text property's change is
    // signalled and "textChanged" sent, once, however its handlers edit the field.
    void SignalTextChanged();

  private:
    friend class ZVFieldRecordAccess;

    // The card id of the current card of the field's stack (0 when none).
    uint32_t CurrentCardId() const;
    void DeleteContents();
    // The last close: the current paragraphs go back to the head record.
    void StoreCurrentParagraphsClosed();
    void StoreScrollMemory(uint32_t p_card_id);
    int32_t RecallScrollMemory(uint32_t p_card_id);
    // A new embedded scrollbar (null when the scrollbar class is not in the build).
    ZVControl *MakeScrollbar(bool p_vertical);
    void ConfigureScrollbar(ZVControl *p_bar);

    ZVCardContent *m_contents = nullptr;
    ZVCardContent *m_remembered_record = nullptr;
    ZVCardContent *m_scroll_memory = nullptr;
    ZVParagraph *m_paragraphs = nullptr;
    ZVParagraph *m_remembered_paragraphs = nullptr;
    int32_t m_hscroll = 0;
    int32_t m_vscroll = 0;
    int32_t m_text_height = 0;
    uint16_t m_formatted_width = 0;
    int16_t m_first_indent = 0;
    int32_t m_found_length = 0;
    int32_t m_found_start = 0;
    uint16_t m_scrollbar_width = kZVFieldDefaultScrollbarWidth;
    uint16_t m_tab_count = 0;
    uint16_t *m_tabs = nullptr;
    uint16_t m_tab_align_count = 0;
    int32_t *m_tab_aligns = nullptr;
    ZVParagraph *m_top_paragraph = nullptr;
    ZVParagraph *m_focus_paragraph = nullptr;
    ZVControl *m_vscrollbar = nullptr;
    ZVControl *m_hscrollbar = nullptr;
    ZVStringRef m_label = nullptr;
    int32_t m_text_direction = -1;
    int32_t m_cursor_movement = 0;
    uint8_t m_keyboard_types = 0;
    bool m_importing = false;
};

// ---- Free forms.

// The field behind an object pointer; null for anything else.
ZVField *ZVFieldCast(ZVObject *p_object);

// ---- What the field needs of layout (not built yet): the measured width of the widest line and the sum of
// the paragraph heights of an open field's current text. Neutral answers until layout lands: 0.
uint32_t ZVFieldMeasureFormattedWidth(ZVField *p_field);
uint32_t ZVFieldMeasureTextHeight(ZVField *p_field);
// Page breaking of an open field: the page heights, or (p_ranges) pairs of the first and last character on
// each page. No pages until layout lands.
bool ZVFieldComputePages(ZVField *p_field, bool p_ranges, uint32_t &r_count, int32_t *&r_values);
