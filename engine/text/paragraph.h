// One paragraph of a field's text on one card (ZVParagraph): its text (no paragraph separator inside), the
// circular list of style runs covering it, its laid-out lines and tab segments, its part of the selection,
// and its optional attribute record; with its record in stack files.
//
// The paragraphs of one card's text are one circular list whose head is the field's first paragraph. All
// indices are offsets in UTF-16 code units into the paragraph's text; a selection or anchor index of
// kZVParagraphIndexNone means none. The paragraph owns its text, runs, lines, segments and attributes.
//
// What the paragraph needs of its field (fonts, margins, tab stops, grid flags, text direction) it asks
// through the owner hooks of paragraph_owner.h; a paragraph without an owner uses neutral values.
#pragma once

#include <cstdint>
#include <new>

#include "engine/objects/engine_utilities.h"
#include "engine/objects/geometry.h"
#include "engine/objects/list_node.h"
#include "engine/text/paragraph_attributes.h"
#include "engine/text/text_run.h"
#include "foundation/value.h"

class ZVField;
class ZVFont;
class ZVLine;
class ZVLineSegment;
class ZVObject;
class ZVObjectVisitor;
class ZVExecContext;
struct ZVFieldParagraphStyle;
struct ZVBlockFontMemo;
struct ZVRectangle32;
typedef uint16_t ZVTextStyle;

// Paragraph record tags.
constexpr uint8_t kZVParagraphTag = 12;
constexpr uint8_t kZVParagraphTagWithAttributes = 26;

constexpr int32_t kZVParagraphIndexNone = 2147483647;
// The longest text a paragraph holds; longer insertions are cut short.
constexpr int32_t kZVParagraphMaxLength = 0x7FFFFFFE;

// State bits.
constexpr uint8_t kZVParagraphStateSelectedFromStart = 0x1;
constexpr uint8_t kZVParagraphStateSelectedToEnd = 0x2;
constexpr uint8_t kZVParagraphStateRunsChanged = 0x4;
// Layout flag bits.
constexpr uint8_t kZVParagraphLayoutNeeded = 0x1;

// Asks for a paragraph that a record is about to fill (ZVParagraph::Load gives it its text).
struct ZVParagraphToLoad
{
};

class ZVParagraph : public ZVListNode
{
  public:
    // Empty text, no runs, caret 0, no selection, affinity 1, needs layout, direction -1 (the field's).
    ZVParagraph();
    // The same without a text: the reader's text takes its place, so none is made to be freed at once.
    explicit ZVParagraph(ZVParagraphToLoad);
    // Same owner, a copy of the text, of every run and of the attributes; no lines, fresh selection state.
    // A copy that could not be completed (memory) holds what was copied.
    ZVParagraph(const ZVParagraph &p_other);
    ~ZVParagraph() override;

    ZVParagraph *NextParagraph() const { return static_cast<ZVParagraph *>(Next()); }
    ZVParagraph *PrevParagraph() const { return static_cast<ZVParagraph *>(Prev()); }

    ZVField *GetOwner() const { return m_owner; }
    void SetOwner(ZVField *p_field) { m_owner = p_field; }

    // ---- Text.
    // Borrowed; valid until the text changes.
    ZVStringRef GetText() const { return m_text; }
    bool CopyText(ZVStringRef &r_text) const;
    // Installs a copy and one plain run (not opened) over it; lines and runs are cleared.
    bool SetText(ZVStringRef p_text);
    // Code units, or characters (grapheme clusters) when asked.
    uint32_t GetLength(bool p_in_characters = false) const;
    bool IsEmpty() const;
    // 1 when the text is stored as UTF-16, 0 when native single-byte (the encoding property).
    uint32_t GetEncoding() const;

    // ---- Characters.
    int32_t NextCodePoint(int32_t p_index) const;
    int32_t PreviousCodePoint(int32_t p_index) const;
    codepoint_t CodePointAt(int32_t p_index) const;
    int32_t NextCharacterBoundary(int32_t p_index) const;
    int32_t PreviousCharacterBoundary(int32_t p_index) const;
    // Word boundaries after or before an index (the length or 0 when there is none): the keyboard's, and the
    // double-click word's.
    int32_t NextWordBoundary(int32_t p_index) const;
    int32_t PreviousWordBoundary(int32_t p_index) const;
    int32_t WordEnd(int32_t p_index) const;
    int32_t WordStart(int32_t p_index) const;
    static bool IsWhiteSpace(codepoint_t p_char);
    static bool IsLineSeparator(codepoint_t p_char);
    static bool IsParagraphSeparator(codepoint_t p_char);
    static bool IsPunctuation(codepoint_t p_char);

    // ---- Open and close (runs hold fonts while open).
    void Open(ZVFont *p_field_font);
    void Close();
    bool IsOpen() const { return m_open_count != 0; }
    bool UpdateFonts(ZVFont *p_field_font);
    // The font of the owner field used to open runs (null without an owner or while closed).
    ZVFont *GetFieldFont() const;

    // ---- Runs.
    // The head of the run list, rebuilding one plain run first when there is none. Inline: the walks of a
    // save ask for it at every paragraph.
    ZVBlock *GetRuns() { return m_runs != nullptr ? m_runs : ResetAndGetRuns(); }
    // The head as it is: null until runs are needed.
    ZVBlock *PeekRuns() const { return m_runs; }
    ZVBlock *GetLastRun() { return GetRuns()->PrevRun(); }
    void ResetRuns();
    ZVBlock *ResetAndGetRuns();
    // Appends text as a new run (the last run when it is empty) and answers it for styling; the text is cut
    // so the paragraph stays within kZVParagraphMaxLength. Null when memory runs out.
    ZVBlock *AppendRun(ZVStringRef p_text);
    ZVBlock *RunAt(int32_t p_index, bool p_for_insertion, bool p_prefer_before);
    void MergeRuns();
    bool RemoveEmptyRuns(ZVBlock *p_from);
    void SetLevelForRange(int32_t p_start, int32_t p_end, uint8_t p_level);
    // One bidi level per run from the text and the base direction (the paragraph's, else the field's).
    void ComputeBidiLevels();
    bool ImageReferenceRemoved(ZVObject *p_image, bool p_forget);
    bool ExtendLinkBackward(ZVBlock *p_run, int32_t &r_start);
    bool ExtendLinkForward(ZVBlock *p_run, int32_t &r_end);
    // The stretches of consecutive non-empty flagged runs that meet [p_start, p_end), as code-unit
    // offsets [first, after) of this paragraph, appended to r_pairs (2 per stretch, ZVMemory array).
    bool FlaggedRanges(int32_t p_start, int32_t p_end, int32_t *&x_pairs, uint32_t &x_count);
    // Splits runs at the ends of [start, end) and answers the first run inside (see range_walker.h).
    ZVBlock *SplitRunsForRange(int32_t p_start, int32_t p_end, bool &r_split);

    // ---- Layout state (line layout and editing own what these hold).
    ZVLine *GetLines() const { return m_lines; }
    void SetLines(ZVLine *p_lines) { m_lines = p_lines; }
    ZVLineSegment *GetSegments() const { return m_segments; }
    void SetSegments(ZVLineSegment *p_segments) { m_segments = p_segments; }
    // Deletes lines and segments.
    void ClearLayout();
    bool NeedsLayout() const { return (m_layout_flags & kZVParagraphLayoutNeeded) != 0; }
    void SetNeedsLayout(bool p_needed);
    uint8_t GetState() const { return m_state; }
    void SetState(uint8_t p_state) { m_state = p_state; }
    void MarkRunsChanged() { m_state |= kZVParagraphStateRunsChanged; }
    int32_t GetCaret() const { return m_caret; }
    void SetCaret(int32_t p_caret) { m_caret = p_caret; }
    int32_t GetSelectionStart() const { return m_selection_start; }
    int32_t GetSelectionEnd() const { return m_selection_end; }
    void SetSelection(int32_t p_start, int32_t p_end)
    {
        m_selection_start = p_start;
        m_selection_end = p_end;
    }
    int32_t GetAnchor() const { return m_anchor; }
    void SetAnchor(int32_t p_anchor) { m_anchor = p_anchor; }
    uint8_t GetCaretSide() const { return m_caret_side; }
    void SetCaretSide(uint8_t p_side) { m_caret_side = p_side; }
    uint8_t GetCaretAffinity() const { return m_caret_affinity; }
    void SetCaretAffinity(uint8_t p_affinity) { m_caret_affinity = p_affinity; }
    int32_t GetDirection() const { return m_direction; }
    void SetDirection(int32_t p_direction) { m_direction = p_direction; }

    // ---- Attributes: the record (null when none) and the effective values.
    const ZVParagraphAttrs *GetAttributes() const { return m_attrs; }
    ZVParagraphAttrs *GetMutableAttributes() { return m_attrs; }
    // Creates the zeroed record when missing; false when memory runs out.
    bool EnsureAttributes();
    bool HasAttributes() const { return m_attrs != nullptr; }
    bool HasAttribute(uint32_t p_bit) const { return m_attrs != nullptr && (m_attrs->flags & p_bit) != 0; }
    bool HasExtendedAttributes() const;
    bool HasListIndex() const { return HasAttribute(kZVParagraphAttrListIndex); }
    void FreeAttributes();
    void CompactAttributes();
    void CompactAttributesIfEmpty() { CompactAttributes(); }
    bool CopyAttributesFrom(const ZVParagraph *p_other);

    uint32_t GetTextAlign() const;
    uint32_t GetListStyle() const;
    // Stored depth - 1 (0 to 15).
    uint32_t GetListDepth() const;
    uint32_t GetListIndex() const;
    int32_t GetFirstIndent() const;
    int32_t GetLeftIndent() const;
    int32_t GetRightIndent() const;
    int32_t GetSpaceAbove() const;
    int32_t GetSpaceBelow() const;
    uint32_t GetBorderWidth() const;
    uint32_t GetPadding() const;
    uint32_t GetHorizontalPadding() const;
    int32_t GetListIndent() const;
    bool GetHGrid() const;
    bool GetVGrid() const;
    bool GetDontWrap() const;
    bool IsHidden() const;
    // Borrowed; the empty string when none.
    ZVStringRef GetMetadata() const;
    // Borrowed stops (own, the field's, or one default stop held by the paragraph); r_cells: no list style
    // and vGrid in effect.
    void GetTabStops(const uint16_t *&r_stops, uint16_t &r_count, bool &r_cells) const;
    void GetTabAlignments(const int32_t *&r_alignments, uint16_t &r_count) const;

    void SetListStyle(uint32_t p_style);
    void SetListIndex(uint32_t p_index);
    bool SetMetadata(ZVStringRef p_metadata);

    // Applies the paragraph keys of a styled-text array ("textAlign", "listStyle", "listDepth", ...) through
    // the attribute setters; other keys are ignored. False (status set) when a value does not convert.
    bool SetAttributesFromArray(ZVExecContext &x_context, ZVArrayRef p_array);

    void ExportStyle(ZVFieldParagraphStyle &r_style) const;
    bool ImportStyle(const ZVFieldParagraphStyle &p_style);

    // ---- Geometry from the attributes (pixels).
    int32_t GetLeftInset() const;
    int32_t GetRightInset() const;
    // The border widths with grid lines depend on the neighbours; p_head is the first paragraph of the
    // field's text (this paragraph's ring).
    int32_t GetTopSpace(const ZVParagraph *p_head) const;
    int32_t GetBottomSpace(const ZVParagraph *p_head) const;
    int32_t GetTopBorderWidth(const ZVParagraph *p_head) const;
    int32_t GetBottomBorderWidth(const ZVParagraph *p_head) const;
    int32_t GetLabelOffset() const;
    void GetWrapWidths(int32_t p_text_width, int32_t &r_others, int32_t &r_first) const;
    int32_t GetFixedTableWidth() const;
    // Whether lines wrap: a list, or no cells, and dontWrap off.
    bool IsWrapping() const;
    // The paragraph's content box and its frame (background and border) for a paragraph laid out at (x, y)
    // with its measured width and height; a paragraph wider than the field's text moves by its alignment.
    void GetBoxRects(const ZVParagraph *p_head, int32_t p_x, int32_t p_y, int32_t p_text_width,
                     int32_t p_paragraph_width, int32_t p_height, ZVRectangle32 &r_frame,
                     ZVRectangle32 &r_content) const;
    // Where an unwrapped paragraph (cells or dontWrap) of the measured width starts, by its alignment.
    void GetUnwrappedOffset(int32_t p_text_width, int32_t p_paragraph_width, int32_t &r_x, int32_t &r_width) const;

    // ---- List numbering.
    uint32_t GetListNumber(const ZVParagraph *p_last) const;
    // The label of this paragraph into a buffer of kZVListLabelBufferSize bytes; bullets are written as
    // UTF-8. Answers the start of the text and its length (0 for no list).
    const char *FormatListLabel(const ZVParagraph *p_last, char *r_buffer, uint32_t &r_length) const;

    // ---- Stack files.
    ZVIOStatus Save(ZVStreamRef p_stream, uint32_t p_version);
    // The same, one of a walk over paragraphs whose run fonts the memo keeps.
    ZVIOStatus Save(ZVStreamRef p_stream, uint32_t p_version, ZVBlockFontMemo &x_fonts);
    // The head of the record Save writes in a file of version 7000 or later with no key set (the tag and
    // the text), into r_out when it is the plain form: no attributes and a text of ASCII bytes of its own,
    // shorter than 16 K. False for any other paragraph. Only reads, so any thread may ask while nothing
    // changes it.
    bool PutPlainRecordHead(uint8_t *r_out, size_t p_room, size_t &r_length) const;
    // The tag was read by the caller; p_with_attributes is tag 26. Reads the runs that follow and pushes
    // the first other byte back.
    ZVIOStatus Load(ZVStreamRef p_stream, uint32_t p_version, bool p_with_attributes);
    // A new paragraph of the field from the record after its tag, as a new paragraph's Load makes it. A
    // paragraph of a file of version 7000 or later without attributes is carved from the slab (the reader's
    // of a field's paragraphs) with its runs read in place after it; without a slab, one whose runs all lie
    // whole in the read window is made in one block with them. On failure nothing is kept.
    static ZVIOStatus CreateFromRecord(ZVField *p_owner, ZVStreamRef p_stream, uint32_t p_version,
                                       bool p_with_attributes, ZVParagraph *&r_paragraph,
                                       ZVBlockSlab *x_slab = nullptr);
    // The paragraphs of a field's card content, from the tag of the first, appended to x_paragraphs as
    // CreateFromRecord makes them with the slab, up to the first byte that is not a paragraph's tag, left
    // unread. Those of tag 12 whose text is ASCII and lies with its runs in the read window are read in one
    // walk over the window. On failure the paragraphs made before stay in the list.
    static ZVIOStatus LoadFieldParagraphs(ZVField *p_owner, ZVStreamRef p_stream, uint32_t p_version,
                                          ZVBlockSlab &x_slab, ZVParagraph *&x_paragraphs);
    // Paragraphs come from the global allocator; one made with its runs gives its place back to their block.
    static void *operator new(size_t p_size) { return ::operator new(p_size); }
    static void *operator new(size_t p_size, const std::nothrow_t &) noexcept
    {
        return ::operator new(p_size, std::nothrow);
    }
    static void operator delete(void *p_block, const std::nothrow_t &) noexcept { ::operator delete(p_block); }
    static void operator delete(ZVParagraph *p_paragraph, std::destroying_delete_t) noexcept;
    ZVIOStatus SaveAttributes(ZVStreamRef p_stream, uint32_t p_version) const;
    ZVIOStatus LoadAttributes(ZVStreamRef p_stream, uint32_t p_version);
    uint32_t GetMinimumFileVersion() const { return 2400; }
    // The lowest version from p_version on whose record holds this paragraph as Save writes it (runs
    // merged first): a legacy text of more than 65534 bytes needs the new string form (7000), a run
    // range past 16 bits of UTF-16 bytes the 32-bit ranges (8100).
    uint32_t GetFileVersionHolding(uint32_t p_version);
    // Bit 1 of flags clear: the paragraph slot first; set: after the runs.
    bool Visit(uint32_t p_flags, ZVObjectVisitor *p_visitor);

  private:
    void DeleteRuns();
    // What Load does once text and runs are in: the runs must tile the text.
    ZVIOStatus FinishLoad();
    // A paragraph whose runs were read (p_status) is finished and handed out, or deleted with what failed.
    static ZVIOStatus KeepIfFinished(ZVParagraph *p_paragraph, ZVIOStatus p_status, ZVParagraph *&r_paragraph);

    ZVField *m_owner;
    ZVStringRef m_text;
    ZVBlock *m_runs;
    ZVLineSegment *m_segments;
    ZVLine *m_lines;
    int32_t m_caret;
    int32_t m_selection_start;
    int32_t m_selection_end;
    int32_t m_anchor;
    int32_t m_direction;
    // Bytes from the start of the group block it was made in with its runs (CreateFromRecord), 0 for a
    // paragraph of its own.
    uint32_t m_group_offset;
    ZVParagraphAttrs *m_attrs;
    uint8_t m_caret_side;
    uint8_t m_caret_affinity;
    uint16_t m_open_count;
    uint8_t m_state;
    uint8_t m_layout_flags;
    // The fallback tab stop GetTabStops lends when neither paragraph nor field has stops.
    mutable uint16_t m_default_tab;
};

// ---- Paragraph lists (one card's text).

// Deletes every paragraph of the ring and sets the head to null.
void ZVParagraphListDelete(ZVParagraph *&x_head);
// A deep copy of the ring, each paragraph owned by p_owner; false (nothing made) when memory runs out.
bool ZVParagraphListCopy(const ZVParagraph *p_head, ZVField *p_owner, ZVParagraph *&r_copy);
// A ring of one paragraph per line of the text (LF, CR, CRLF and U+2029 separate), owned by p_owner.
bool ZVParagraphListCreateWithText(ZVStringRef p_text, ZVField *p_owner, ZVParagraph *&r_head);
// The text of the ring with LF after every paragraph but the last.
bool ZVParagraphListCopyText(const ZVParagraph *p_head, ZVStringRef &r_text);
uint32_t ZVParagraphListGetCount(const ZVParagraph *p_head);
void ZVParagraphListSetOwner(ZVParagraph *p_head, ZVField *p_owner);
