// A style run of a paragraph (ZVBlock): a stretch of the paragraph's text with one set of character
// attributes, and its record in stack files.
//
// A paragraph keeps its runs in a circular list covering its text without gaps (a run may be empty).
// Attributes live in the flag word (one presence bit each) and an optional record that exists while any
// attribute bit is set. Link text, image source and metadata are interned and the font name is a uniqued
// name, so comparing runs compares pointers.
//
// Measuring and drawing belong to line layout and drawing; the run keeps the fields they use (width, x,
// visual index, level, segment, font).
#pragma once

#include <cstdint>
#include <new>

#include "engine/objects/engine_utilities.h"
#include "engine/objects/geometry.h"
#include "engine/objects/list_node.h"
#include "engine/objects/object_stream.h"
#include "foundation/value.h"

class ZVParagraph;
class ZVLineSegment;
class ZVFont;
class ZVField;
class ZVObject;
class ZVExecContext;
struct ZVFieldRunStyle;
typedef uint16_t ZVTextStyle;

// Flag bits of the in-memory word.
constexpr uint32_t kZVBlockFlagTextColor = 0x4000;
constexpr uint32_t kZVBlockFlagMetadata = 0x8000;
constexpr uint32_t kZVBlockFlagTextShift = 0x10000;
constexpr uint32_t kZVBlockFlagBackColor = 0x20000;
constexpr uint32_t kZVBlockFlagLinkText = 0x200000;
constexpr uint32_t kZVBlockFlagImageSource = 0x400000;
constexpr uint32_t kZVBlockFlagFlagged = 0x800000;
constexpr uint32_t kZVBlockFlagTextFont = 0x1000000;
constexpr uint32_t kZVBlockFlagTextSize = 0x2000000;
constexpr uint32_t kZVBlockFlagTextStyle = 0x4000000;
constexpr uint32_t kZVBlockFlagLinkPressed = 0x8000000;
constexpr uint32_t kZVBlockFlagVisited = 0x10000000;
constexpr uint32_t kZVBlockFlagUnicode = 0x20000000;
constexpr uint32_t kZVBlockAttributeMask = 0x763C000;
constexpr uint32_t kZVBlockFontMask = 0x7000000;
// Flags compared when merging; the export form ignores flagged, link pressed and visited.
constexpr uint32_t kZVBlockMergeMask = 0x3FA3C000;
constexpr uint32_t kZVBlockExportMergeMask = 0x2723C000;
// Stack files only.
constexpr uint32_t kZVBlockFileFlagFontIndex = 0x8;
constexpr uint32_t kZVBlockFileFlagTabbedLine = 0x80000;
constexpr uint32_t kZVBlockFileFlagLegacyTextColorName = 0x40000;
constexpr uint32_t kZVBlockFileFlagLegacyBackColorName = 0x100000;

// The textStyle link bit.
constexpr ZVTextStyle kZVTextStyleLink = 0x4000;

// Run record tags.
constexpr uint8_t kZVBlockTag = 13;
constexpr uint8_t kZVBlockTagExtended = 27;

// What a walk over many runs (a save, a font table being built) keeps of their fonts, valid while no
// object's font changes and the logical font table only grows: the font of the field last met, which its
// runs without fonts of their own take, and the table indices of the last few combinations of a run's own
// font values met in the field whose runs were last asked about. Keyed by the field, so one record serves
// the runs of several fields in turn.
struct ZVBlockFontMemo
{
    struct Index
    {
        const ZVObject *field;
        ZVNameRef name; // its own font, null where it has none
        // The run's font bits, and its own size and style (0 where it has none) at bits 32 and 48.
        uint64_t values;
        uint16_t index;
    };
    static constexpr uint32_t kIndexCount = 8;

    bool found = false;
    const ZVObject *field = nullptr;
    ZVNameRef name = nullptr; // borrowed
    uint16_t size = 0;
    ZVTextStyle style = 0;
    Index indices[kIndexCount];
    uint32_t index_count = 0;
    uint32_t next_index = 0;
    // The entry the last run with font values of its own found (or added).
    uint32_t last_found = 0;
    // The field last met as a paragraph's owner, as an object: a paragraph's runs ask for it once.
    bool owner_known = false;
    const ZVField *owner = nullptr;
    const ZVObject *owner_object = nullptr;
    // The index for the runs of one field that take all of their font from it, most runs of most fields.
    bool plain_known = false;
    const ZVObject *plain_field = nullptr;
    uint16_t plain_index = 0;
};

struct ZVBlockRecordValues;
struct ZVLogicalFontTableView;

struct ZVBlockAttrs
{
    ZVBlockAttrs() = default;
    // The values a run record gave; the strings are taken.
    explicit ZVBlockAttrs(ZVBlockRecordValues &x_values);
    ZVBlockAttrs(const ZVBlockAttrs &) = delete;
    ZVBlockAttrs &operator=(const ZVBlockAttrs &) = delete;

    // Null, or the record's own value below. Presence is a byte each rather than a pointer into the
    // record: a styled run of a loaded field carries one of these, and its size is memory written per run.
    const ZVColor *TextColor() const { return has_text_color ? &text_color_value : nullptr; }
    const ZVColor *BackColor() const { return has_back_color ? &back_color_value : nullptr; }

    ZVStringRef link_text = nullptr; // interned, owned reference
    ZVStringRef image_source = nullptr;
    ZVStringRef metadata = nullptr;
    ZVObject *image = nullptr; // the image the source resolved to (not owned)
    ZVNameRef text_font = nullptr; // owned reference
    ZVColor text_color_value = {};
    ZVColor back_color_value = {};
    uint16_t text_size = 0;
    ZVTextStyle text_style = 0;
    int16_t text_shift = 0;
    bool has_text_color = false;
    bool has_back_color = false;
    // The runs (and the reader's memo) that hold the record, below kCarved. A loaded field's runs of one
    // style share one record, which none of them changes: a run about to change its attributes takes a copy
    // of its own first (ZVBlock::EnsureAttributes). Never shared while it names an image source, whose image
    // is the run's.
    uint32_t holders = 1;
    // Set in holders for a record carved from a reader's slab, a member of its block (whose offset the
    // 8 bytes before the record hold) rather than an allocation of its own.
    static constexpr uint32_t kCarved = 0x80000000u;
    static constexpr size_t kCarvedPrefix = 8;
    bool IsShared() const { return (holders & ~kCarved) > 1; }
};
static_assert(sizeof(ZVBlockAttrs) <= 64, "a run's attributes fit one cache line");

// Lets one hold on a record that is not in a run's room go, and the record with the last: its strings are
// released and it is freed, or given back to its block.
void ZVBlockAttrsRelease(ZVBlockAttrs *p_attrs);

// What a run record says, read ahead of making the run (ZVBlock::CreateGroup): the flag word as ZVBlock::Load
// leaves it, the range in code units, and the values of the attribute record, which the run needs when
// `attributes`; a value the record lacks is null or 0.
struct ZVBlockRecordValues
{
    uint32_t flags;
    bool attributes;
    int32_t start;
    int32_t size;
    ZVColor text_color;
    ZVColor back_color;
    ZVNameRef text_font; // borrowed from the font table; only where the run has a font of its own
    uint16_t text_size;
    ZVTextStyle text_style;
    int16_t text_shift;
    ZVStringRef link_text; // interned, owned until a run takes it
    ZVStringRef image_source;
    ZVStringRef metadata;
};

// How ZVBlock::ReadRecordsInPlace stopped: at a byte that is not a run tag (left in the stream), with its
// room used up, or at what only the stream reader takes (a record not whole in the window or of a form it
// alone reads, or the window's end, which may be the data's).
enum class ZVBlockInPlaceStop
{
    kEndOfRuns,
    kFull,
    kStream,
};
// The values a reader keeps at once.
constexpr uint32_t kZVBlockRecordBatch = 32;

// How the runs read so far for one paragraph cover its text, kept as they are read: where the next one must
// start, and whether one started elsewhere. The paragraph then asks only whether they ended at its end.
struct ZVBlockTiling
{
    int32_t end = 0;
    bool broken = false;
    void Add(int32_t p_start, int32_t p_size)
    {
        broken |= p_start != end;
        end = p_start + p_size;
    }
};
// Lets the values' strings go.
void ZVBlockReleaseRecordValues(ZVBlockRecordValues *x_values, uint32_t p_count);

// A group's block begins with this header; it counts its members (a paragraph and the runs read for it, or
// runs alone, or several such groups one after another) and is freed with the last. Each member keeps its
// offset from the block's start.
constexpr size_t kZVBlockGroupHeaderSize = 16;
struct alignas(16) ZVBlockGroupHeader
{
    uint32_t live;
    // 1 + the size class of a slab's block, which is kept for the next slab once it is freed; 0 for others.
    uint32_t kept_class;
};
static_assert(sizeof(ZVBlockGroupHeader) == kZVBlockGroupHeaderSize);
inline void ZVBlockGroupRetain(char *x_block, uint32_t p_count = 1)
{
    reinterpret_cast<ZVBlockGroupHeader *>(x_block)->live += p_count;
}
void ZVBlockGroupRelease(char *x_block);

// What the run records read for one field began with: the flags word and the fixed fields after it (font
// index, colours, shift), which every run of one style repeats, with the values they read as, so that a
// record beginning with bytes met before is read by comparing them. The values' strings are null and their
// range 0; their font is the logical font table's, which does not change while a file is read. Two entries
// for each of eight sets, found by the flags and font index.
struct ZVBlockRecordMemo
{
    struct Entry
    {
        // The leading bytes as three words, past their length masked out, and the masks.
        uint64_t words[3];
        uint64_t masks[3];
        // The bytes past the flags word.
        uint32_t length;
        // Tells these values from those of every entry kept before in the memo.
        uint32_t serial;
        ZVBlockRecordValues values;
        // The attribute record that runs of these values without texts share, once one has been made (null
        // before): held by the entry until it keeps other values.
        ZVBlockAttrs *plain;
    };
    static constexpr uint32_t kEntryCount = 16;
    // Which entries hold values.
    uint32_t used = 0;
    // The entry of each set written last.
    uint32_t last = 0;
    // The serial of the entry kept last.
    uint32_t serial = 0;
    Entry entries[kEntryCount];
    // The entry the last record found or kept, and for each entry the one found or kept after it last:
    // the styled runs of one paragraph after another come in the same order, so that entry is tried first.
    // A paragraph's first record follows kParagraphStart, not the last record of the paragraph before, so
    // that a style met again within a paragraph (plain, bold, plain) keeps what follows it there.
    static constexpr uint32_t kParagraphStart = kEntryCount;
    uint32_t last_entry = 0;
    uint8_t follows[kEntryCount + 1] = {};
    // The records of tag 13 that were not the entry tried first, and were read the other ways.
    uint32_t guesses_missed = 0;

    // The interned texts (links, image sources, metadata) of the records, by their bytes: a field's links
    // repeat, and so do a stack's. Each holds a reference, let go with the memo unless they were borrowed
    // from the field read before (BorrowTexts).
    static constexpr uint32_t kTextMostBytes = kZVIOKeptTextMostBytes;
    static constexpr uint32_t kTextCount = kZVIOKeptTextCount;
    using Text = ZVIOKeptText;
    Text own_texts[kTextCount];
    Text *texts = own_texts;
    // While a stack file is read, the texts the readers of the fields before kept, in place of the memo's
    // own; true when they were had, to go back with ReturnTexts before the next field's reader borrows them.
    bool BorrowTexts()
    {
        Text *t_kept = ZVIOBorrowKeptTexts();
        if (t_kept != nullptr)
            texts = t_kept;
        return t_kept != nullptr;
    }
    void ReturnTexts()
    {
        texts = own_texts;
        ZVIOReturnKeptTexts();
    }

    // The attribute records the field's runs share (ZVBlockAttrs::holders), by the values of a record's
    // leading bytes (the serial of their entry) and its texts; each slot holds the record it names, let go
    // with the memo or when another record takes the slot.
    struct Shared
    {
        uint32_t serial;
        ZVStringRef link_text;
        ZVStringRef metadata;
        ZVBlockAttrs *attrs;
    };
    static constexpr uint32_t kSharedCount = 64;
    // Which slots name a record; the others hold nothing to read.
    uint64_t shared_used = 0;
    Shared shared[kSharedCount];

    ZVBlockRecordMemo()
    {
        for (Text &t_text : own_texts)
            t_text.value = nullptr;
        // An entry that holds no values begins no bytes: no word masked with nothing is 1.
        for (Entry &t_entry : entries)
        {
            t_entry.masks[0] = 0;
            t_entry.words[0] = 1;
        }
    }
    ~ZVBlockRecordMemo();
    ZVBlockRecordMemo(const ZVBlockRecordMemo &) = delete;
    ZVBlockRecordMemo &operator=(const ZVBlockRecordMemo &) = delete;
};

// Blocks that one reader carves from one after another: the paragraphs of a field being loaded and their runs,
// so that its text takes a few allocations rather than one per paragraph. A block is of the power of two
// bytes that holds the first piece carved, then each new one twice the last, up to kMostBytes (or as large
// as a larger piece); freed, such blocks are kept for the next slab for a while (text_run.cpp). The
// slab counts as a member of the block it carves while it may still carve it; what it did not carve stays
// unused until the block is freed, which for the last block of a field is up to kMostBytes: the bound keeps
// that waste small beside the field's text. The reader's memo of run records lives with it. Not copied.
class ZVBlockSlab
{
  public:
    static constexpr size_t kMostBytes = 8192;
    ZVBlockSlab() = default;
    ZVBlockSlab(const ZVBlockSlab &) = delete;
    ZVBlockSlab &operator=(const ZVBlockSlab &) = delete;
    ~ZVBlockSlab();
    // p_bytes (a multiple of 8) in a block: r_block the block, r_at where they start in it; false when memory
    // runs out. The caller counts its members in the block.
    bool Carve(size_t p_bytes, char *&r_block, size_t &r_at)
    {
        if (m_block == nullptr || m_size - m_next < p_bytes)
            return CarveFromNewBlock(p_bytes, r_block, r_at);
        r_block = m_block;
        r_at = m_next;
        m_next += p_bytes;
        // The block's memory was last touched when the records it held were freed, or never: its lines are
        // asked for ahead of the carving, which the processor's own prefetching did too late to spare the
        // reader's writes the wait (a load of styled text took 6% longer).
        __builtin_prefetch(m_block + m_next + kPrefetchAhead, 1);
        return true;
    }

    ZVBlockRecordMemo &Records() { return m_records; }

    // A mutable string of the native characters whose text lies in a block of the slab (lent to it, a member
    // of the block until the string gives it back): a paragraph's text, which would otherwise take an
    // allocation of its own. False when memory runs out.
    bool CreateText(const char_t *p_chars, uint32_t p_count, ZVStringRef &r_text);
    // Before the text: its offset in the block, then the function the string gives it back with.
    static constexpr size_t kTextPrefix = 16;

  private:
    static constexpr size_t kPrefetchAhead = 512;
    bool CarveFromNewBlock(size_t p_bytes, char *&r_block, size_t &r_at);
    void Leave();
    ZVBlockRecordMemo m_records;
    char *m_block = nullptr;
    size_t m_next = 0;
    size_t m_size = 0;
};

// The bytes of the freed blocks of slabs kept for the next slab (for tests), and their giving back to the
// allocator, which ZVMemoryBeforeSleep calls once a block is kept.
size_t ZVBlockSlabGetKeptBytes();
void ZVBlockSlabGiveBackKept();

// Room for a group in a block of its own with a count of 0: p_prefix bytes for one member that is not a run
// (the paragraph the runs were read for, or nothing), then the values' runs; r_at is where the prefix
// begins, r_runs where the runs do. Null when memory runs out. (A field's reader carves its runs from its
// slab one by one instead.)
char *ZVBlockGroupAllocate(size_t p_prefix, const ZVBlockRecordValues *p_values, uint32_t p_count, size_t &r_at,
                           size_t &r_runs);

class ZVBlock : public ZVListNode
{
  public:
    // A plain run of the paragraph: unicode flag only, no attributes, empty range.
    explicit ZVBlock(ZVParagraph *p_paragraph)
        : m_paragraph(p_paragraph), m_flags(kZVBlockFlagUnicode), m_group_offset(0), m_attrs(nullptr), m_start(0),
          m_size(0), m_width(0), m_x(0), m_open_count(0), m_visual_index(0), m_level(0), m_has_room(false),
          m_segment(nullptr), m_font(nullptr)
    {
    }
    // The same in a block with room for the attribute record after the run, which the run's record then
    // takes when it first needs one (a reader that knows the run has attributes makes one allocation for
    // both); null when memory runs out. Deleted as any run is.
    static ZVBlock *CreateWithAttributeRoom(ZVParagraph *p_paragraph);
    // A run may have room after it: the block is freed whole, by its address alone. The allocations are the
    // global ones, named here so that every new of a run pairs with these deletes.
    static void *operator new(size_t p_size);
    static void *operator new(size_t p_size, const std::nothrow_t &) noexcept;
    static void operator delete(void *p_block, const std::nothrow_t &) noexcept;
    // Deleting a run destroys it, then frees its block; a run of a group (CreateGroup) gives back its place
    // instead, and the group is freed with the last of its runs. Every delete of a run comes here.
    static void operator delete(ZVBlock *p_run, std::destroying_delete_t) noexcept;
    // Runs made together from values read from a file, in one block with room for the attributes of each
    // that has some, linked in order into a ring; null when memory runs out. Each is deleted as any run is:
    // what the runs become later (split, merged, moved to another paragraph) does not depend on how they
    // were made. The values' strings pass to the runs.
    static ZVBlock *CreateGroup(ZVParagraph *p_paragraph, ZVBlockRecordValues *x_values, uint32_t p_count);
    // The same runs made in a block from ZVBlockGroupAllocate with the same values, from p_runs on; each run
    // counts in the block. Never fails.
    static ZVBlock *MakeGroupRuns(char *x_block, size_t p_runs, ZVParagraph *p_paragraph,
                                  ZVBlockRecordValues *x_values, uint32_t p_count);
    // One such run at p_offset of the block, with room for its attributes after it when the values have
    // some (a slot of SlotSize bytes), not yet counted in the block nor linked. Never fails.
    static ZVBlock *MakeAt(char *x_block, size_t p_offset, ZVParagraph *p_paragraph, ZVBlockRecordValues &x_values);
    // The same for values whose attributes are those of p_shared (as ZVBlockAttrs(x_values) would make
    // them, without an image source), in a plain slot, holding p_shared; the values' strings stay theirs.
    static ZVBlock *MakeSharingAt(char *x_block, size_t p_offset, ZVParagraph *p_paragraph,
                                  const ZVBlockRecordValues &p_values, ZVBlockAttrs *p_shared);
    static size_t SlotSize(const ZVBlockRecordValues &p_values);
    // Same paragraph, flags, range and level, a fresh copy of the attributes; no image object, width,
    // position, segment or font. Unlinked.
    ZVBlock(const ZVBlock &p_other);
    ~ZVBlock() override;

    ZVBlock *NextRun() const { return static_cast<ZVBlock *>(Next()); }
    ZVBlock *PrevRun() const { return static_cast<ZVBlock *>(Prev()); }

    ZVParagraph *GetParagraph() const { return m_paragraph; }
    void SetParagraph(ZVParagraph *p_paragraph) { m_paragraph = p_paragraph; }
    uint32_t GetFlags() const { return m_flags; }
    bool GetFlag(uint32_t p_mask) const { return (m_flags & p_mask) != 0; }
    const ZVBlockAttrs *GetAttributes() const { return m_attrs; }
    bool HasAttributes() const { return (m_flags & kZVBlockAttributeMask) != 0; }

    // ---- Open and close (fonts are held while open).
    void Open(ZVFont *p_field_font);
    void Close();
    bool IsOpen() const { return m_open_count != 0; }
    void SelectFont(ZVFont *p_field_font);
    bool UpdateFont(ZVFont *p_field_font);
    ZVFont *GetFont() const { return m_font; }
    void ResolveImage();
    bool ForgetImage(ZVObject *p_image, bool p_clear);

    // ---- Range.
    int32_t GetStart() const { return m_start; }
    int32_t GetSize() const { return m_size; }
    int32_t GetEnd() const { return m_start + m_size; }
    void GetRange(int32_t &r_start, int32_t &r_size) const
    {
        r_start = m_start;
        r_size = m_size;
    }
    void SetRange(int32_t p_start, int32_t p_size);
    void MoveRange(int32_t p_delta_start, int32_t p_delta_size);
    // Inserts a copy covering [index, end) after this run, which keeps [start, index); the copy is opened
    // when this run is open. Answers the copy, or null when memory runs out (nothing changed).
    ZVBlock *SplitAt(int32_t p_index);
    codepoint_t CodePointAt(int32_t p_offset) const;
    bool FindLineSeparator(int32_t &r_after) const;

    // ---- Layout state (used by line layout).
    float GetCachedWidth() const { return m_width; }
    void SetCachedWidth(float p_width) { m_width = p_width; }
    float GetX() const { return m_x; }
    void SetX(float p_x) { m_x = p_x; }
    uint16_t GetVisualIndex() const { return m_visual_index; }
    void SetVisualIndex(uint16_t p_index) { m_visual_index = p_index; }
    uint8_t GetLevel() const { return m_level; }
    void SetLevel(uint8_t p_level) { m_level = p_level; }
    ZVLineSegment *GetSegment() const { return m_segment; }
    void SetSegment(ZVLineSegment *p_segment) { m_segment = p_segment; }

    // ---- Measuring and fitting (pixels; the run's font, or the field's for a run without its own; an
    // image run is as wide as its image). Lines may cut a run, so each operation takes the part of the run
    // it works on, from p_from.

    // The width of [start, start + count) of the run, leaving out a last U+000B or U+2028 and then a last
    // tab; an image counts with the run's first code unit.
    float MeasureRange(int32_t p_start, int32_t p_count) const;
    // The index in [from, to) at x, x measured from the left of that part's text. With snap to start the
    // character under x, else the nearest character boundary; zero-width characters make no separate
    // positions (with for selection the later one is taken). A right-to-left part (p_level odd; -1 takes
    // the run's own level) counts from its right. When the answer is the part's end, the part ends its line
    // and the paragraph goes on, the answer steps back one character, so that the index stays on the line.
    int32_t IndexAtX(float p_x, bool p_snap_to_start, bool p_last_on_line, bool p_for_selection, int32_t p_from,
                     int32_t p_to, int32_t p_level = -1) const;
    // Fitting [from, to) of the run (to -1: the run's end) into the available width for a line break:
    // r_break is where the line may break (after the last piece that fits, white space passed over),
    // r_any_fits whether anything fitted. Pieces end at break opportunities, the character after the part
    // deciding about its end; the first piece is taken even when it does not fit. With p_after_tab (the
    // run opens a segment after a tab that is not the line's first) an empty first piece may break, so that
    // a tab column moves whole. Answers whether the part fitted to its end; r_width (when given) is then
    // its width.
    bool FitWidth(float p_available, int32_t p_from, int32_t p_to, bool p_after_tab, int32_t &r_break,
                  bool &r_any_fits, float *r_width = nullptr) const;

    // ---- Attributes: each getter answers whether the run has the attribute.
    bool GetTextFont(ZVNameRef &r_name) const;
    bool GetTextSize(uint16_t &r_size) const;
    bool GetTextStyle(ZVTextStyle &r_style) const;
    bool HasFontAttributes() const { return (m_flags & kZVBlockFontMask) != 0; }
    bool GetTextShift(int16_t &r_shift) const;
    bool GetTextColor(const ZVColor *&r_color) const;
    bool GetBackColor(const ZVColor *&r_color) const;
    // Borrowed; null when none.
    ZVStringRef GetLinkText() const;
    ZVStringRef GetImageSource() const;
    // Borrowed; the empty string when none.
    ZVStringRef GetMetadata() const;
    bool HasImage() const { return (m_flags & kZVBlockFlagImageSource) != 0; }
    ZVObject *GetImage() const { return m_attrs != nullptr ? m_attrs->image : nullptr; }

    // Null removes. False when memory runs out.
    bool SetTextColor(const ZVColor *p_color);
    bool SetBackColor(const ZVColor *p_color);
    // 0 removes.
    bool SetTextShift(int16_t p_shift);
    void SetLinkPressed(bool p_pressed);
    void ClearAttributes();

    // The attribute setters of the text-range properties and importers (null / empty removes where the
    // attribute is optional). False only when memory runs out.
    bool SetTextFont(ZVStringRef p_font);
    bool SetTextFontName(ZVNameRef p_font);
    bool SetTextSize(const uint16_t *p_size);
    bool SetTextStyle(ZVTextStyle p_style);
    bool SetTextShiftValue(const int16_t *p_shift);
    bool SetLinkText(ZVStringRef p_text);
    bool SetMetadata(ZVStringRef p_text);
    bool SetImageSource(ZVStringRef p_text);
    void SetVisited(bool p_visited);
    // Runs are UTF-16 in memory; a record read from an old file may have said otherwise.
    void MarkUnicode() { m_flags |= kZVBlockFlagUnicode; }
    void SetFlagged(bool p_flagged);
    // Switches one style kind (a kind number of ZVObjectTextStyleSetKind) on or off, starting from the
    // field's effective style when the run has none.
    bool SetStyleKind(uint32_t p_kind, bool p_on);

    // The run's effective font: its own values over the defaults (the field's when p_default_* are null).
    void GetFontAttributes(const ZVNameRef *p_default_name, const uint16_t *p_default_size,
                           const ZVTextStyle *p_default_style, ZVNameRef &r_name, uint16_t &r_size,
                           ZVTextStyle &r_style) const;
    // The same, the field's font taken from (or first put into) the walk's memo.
    void GetFontAttributes(ZVBlockFontMemo &x_memo, ZVNameRef &r_name, uint16_t &r_size,
                           ZVTextStyle &r_style) const;

    // The run style record of the text walker and the formats.
    void ExportStyle(ZVFieldRunStyle &r_style) const;
    bool ImportStyle(const ZVFieldRunStyle &p_style);

    // Equal attributes (interned strings by identity, colours by channel), flags under the merge mask,
    // levels; never with an image.
    bool IsMergeableWith(const ZVBlock *p_other, bool p_for_export) const
    {
        // Most neighbours differ in their flags, which is told here without a call.
        uint32_t t_mask = p_for_export ? kZVBlockExportMergeMask : kZVBlockMergeMask;
        if (((m_flags ^ p_other->m_flags) & t_mask) != 0)
            return false;
        return IsMergeableWithSameFlags(p_other);
    }
    // The rest of the test, for runs whose flags agree under the mask.
    bool IsMergeableWithSameFlags(const ZVBlock *p_other) const;
    // Drops the attribute record when no attribute bit is left.
    void CompactAttributes();

    // ---- Stack files.
    ZVIOStatus Save(ZVStreamRef p_stream, uint32_t p_version) const;
    // The same, over runs whose fonts the caller's memo keeps.
    ZVIOStatus Save(ZVStreamRef p_stream, uint32_t p_version, ZVBlockFontMemo &x_memo) const;
    // Every run of a paragraph's ring, as Save writes each, after merging the neighbours that
    // IsMergeableWith allows as ZVParagraph::MergeRuns does; r_merged tells whether any were (the paragraph
    // then marks its runs changed and its layout needed, as MergeRuns does).
    static ZVIOStatus SaveRuns(ZVBlock *&x_head, ZVStreamRef p_stream, uint32_t p_version, ZVBlockFontMemo &x_memo,
                               bool &r_merged);
    // The tag (13 or 27) was read by the paragraph; p_extended is tag 27.
    ZVIOStatus Load(ZVStreamRef p_stream, uint32_t p_version, bool p_extended);
    // A new plain run for the record that follows the tag, with room for its attributes when the record's
    // flags, where they lie in the stream, say it has some; null when memory runs out.
    static ZVBlock *CreateForRecord(ZVParagraph *p_paragraph, ZVStreamRef p_stream, uint32_t p_version,
                                    bool p_extended);
    // A new run made for the record that follows the tag and loaded from it; nothing is left on failure.
    static ZVIOStatus ReadRecord(ZVParagraph *p_paragraph, ZVStreamRef p_stream, uint32_t p_version,
                                 bool p_extended, ZVBlock *&r_run);
    // The run records (tags 13 and 27) that follow a paragraph's text in a file of version 7000 or later,
    // read as Load reads each, their ranges halved to code units, appended to x_runs; the first other byte is
    // left in the stream, and the end of the data ends the runs. Records that lie whole in the stream's read
    // window are read from it in place: with a slab each run is carved from it as its record is read, without
    // one the runs are made in groups of their own.
    // With a tiling (and a slab) each run is marked UTF-16 and added to it as it is made, in place of the
    // paragraph's walk over its runs afterwards.
    static ZVIOStatus LoadRecords(ZVParagraph *p_paragraph, ZVStreamRef p_stream, uint32_t p_version,
                                  ZVBlock *&x_runs, ZVBlockSlab *x_slab = nullptr, ZVBlockTiling *x_tiling = nullptr);
    // The same with a slab and a tiling while no stack key is set (the caller asks): most paragraphs' runs lie
    // whole in the window, and are read in one step without the rest of LoadRecords.
    static ZVIOStatus LoadRecordsIntoSlab(ZVParagraph *p_paragraph, ZVStreamRef p_stream, uint32_t p_version,
                                          ZVBlock *&x_runs, ZVBlockSlab &x_slab, ZVBlockTiling &x_tiling)
    {
        bool t_failed;
        ZVBlockInPlaceStop t_stop =
            ReadRecordsIntoSlab(p_paragraph, p_stream, p_version, x_slab, x_runs, x_tiling, t_failed);
        if (t_failed)
            return kZVIOStatusError;
        if (t_stop == ZVBlockInPlaceStop::kEndOfRuns)
            return kZVIOStatusNormal;
        return LoadRecords(p_paragraph, p_stream, p_version, x_runs, &x_slab, &x_tiling);
    }
    // The records of a file of version 7000 or later that lie whole in the read window, read in place into
    // the values (room for p_room) and taken from the stream, while no stack key is set (the caller asks):
    // how the reading stopped, r_count the values read.
    static ZVBlockInPlaceStop ReadRecordsInPlace(ZVStreamRef p_stream, uint32_t p_version,
                                                 ZVBlockRecordValues *r_values, uint32_t p_room, uint32_t &r_count);
    uint32_t GetMinimumFileVersion() const;

    // ReadRecordsIntoSlab's work on the bytes from p_at to p_end, which the caller takes from the window: the
    // byte after the last record read, r_stop how the reading stopped. p_wide: 32-bit ranges (8100 on).
    template <bool p_wide>
    static const uint8_t *ReadRunsAt(ZVParagraph *p_paragraph, const uint8_t *p_at, const uint8_t *p_end,
                                     uint32_t p_version, const ZVLogicalFontTableView &p_fonts, ZVBlockSlab &x_slab,
                                     ZVBlock *&x_runs, ZVBlockTiling &x_tiling, ZVBlockInPlaceStop &r_stop,
                                     bool &r_failed);

  private:
    // A run as a record makes it, every member written once.
    ZVBlock(ZVParagraph *p_paragraph, uint32_t p_flags, uint32_t p_group_offset, ZVBlockAttrs *p_attrs, int32_t p_start,
            int32_t p_size, bool p_has_room)
        : m_paragraph(p_paragraph), m_flags(p_flags), m_group_offset(p_group_offset), m_attrs(p_attrs),
          m_start(p_start), m_size(p_size), m_width(0), m_x(0), m_open_count(0), m_visual_index(0), m_level(0),
          m_has_room(p_has_room), m_segment(nullptr), m_font(nullptr)
    {
    }
    // The records that lie whole in the read window, read in place as ReadRecordsInPlace reads them (no
    // stack key set) and each made at once into a run carved from the slab, appended to x_runs: how the
    // reading stopped (never kFull); r_failed when memory ran out, the runs made so far kept.
    // Each run is marked UTF-16 and added to the tiling.
    static ZVBlockInPlaceStop ReadRecordsIntoSlab(ZVParagraph *p_paragraph, ZVStreamRef p_stream, uint32_t p_version,
                                                  ZVBlockSlab &x_slab, ZVBlock *&x_runs, ZVBlockTiling &x_tiling,
                                                  bool &r_failed);
    // One record that lies whole before p_end read as s_read_record_in_place reads it, into a run carved from
    // the slab and counted in its block, unlinked; x_at moves past it. Null when the reading stopped there
    // (r_failed when memory ran out).
    static ZVBlock *ReadRecordInPlaceIntoSlab(const uint8_t *&x_at, const uint8_t *p_end, ZVParagraph *p_paragraph,
                                              uint32_t p_version, const ZVLogicalFontTableView &p_fonts,
                                              ZVBlockSlab &x_slab, bool &r_failed);
    // A loaded run at p_offset of the block, unlinked and not counted in it: its flags (marked UTF-16),
    // range and attribute record (null, shared, or in the room after it) set, the rest as a new run's.
    static ZVBlock *MakeLoadedAt(char *x_block, size_t p_offset, ZVParagraph *p_paragraph, uint32_t p_flags,
                                 int32_t p_start, int32_t p_size, ZVBlockAttrs *p_attrs, bool p_has_room);
    // A record of the run's own that it may change: made when it has none, copied when it shares one. False
    // when memory runs out (the run keeps what it had).
    bool EnsureAttributes();
    // The same for a run that has a record, which it is about to change; true with none.
    bool OwnAttributes() { return m_attrs == nullptr || !m_attrs->IsShared() || EnsureAttributes(); }
    void FreeAttributes();
    ZVBlockAttrs *Room();
    void LoseImageRecordIfEmpty();

    ZVParagraph *m_paragraph;
    uint32_t m_flags;
    // Bytes from the start of the run's group to the run, 0 for a run in a block of its own.
    uint32_t m_group_offset;
    ZVBlockAttrs *m_attrs;
    int32_t m_start;
    int32_t m_size;
    float m_width;
    float m_x;
    uint16_t m_open_count;
    uint16_t m_visual_index;
    uint8_t m_level;
    // The block has room for the attribute record after the run (CreateWithAttributeRoom).
    bool m_has_room;
    ZVLineSegment *m_segment;
    ZVFont *m_font;
};

// The record's place in a block with room: just past the run, aligned for it; and the bytes a run takes in a
// group's block, plain or with that room.
constexpr size_t kZVBlockRoomOffset =
    (sizeof(ZVBlock) + alignof(ZVBlockAttrs) - 1) / alignof(ZVBlockAttrs) * alignof(ZVBlockAttrs);
constexpr size_t kZVBlockPlainSlot = (sizeof(ZVBlock) + alignof(ZVBlock) - 1) / alignof(ZVBlock) * alignof(ZVBlock);
constexpr size_t kZVBlockRoomSlot = (kZVBlockRoomOffset + sizeof(ZVBlockAttrs) + alignof(ZVBlock) - 1) /
                                    alignof(ZVBlock) * alignof(ZVBlock);

// Every member written once: zeroing the record first and then storing the values costs a string store
// per run, which showed in the reading of styled text.
inline ZVBlockAttrs::ZVBlockAttrs(ZVBlockRecordValues &x_values)
    : link_text(x_values.link_text), image_source(x_values.image_source), metadata(x_values.metadata),
      image(nullptr),
      text_font(x_values.text_font != nullptr ? static_cast<ZVNameRef>(ZVValueRetain(x_values.text_font)) : nullptr),
      text_color_value(x_values.text_color), back_color_value(x_values.back_color), text_size(x_values.text_size),
      text_style(x_values.text_style), text_shift(x_values.text_shift),
      has_text_color((x_values.flags & kZVBlockFlagTextColor) != 0),
      has_back_color((x_values.flags & kZVBlockFlagBackColor) != 0), holders(1)
{
    x_values.link_text = x_values.image_source = x_values.metadata = nullptr;
}

inline size_t ZVBlock::SlotSize(const ZVBlockRecordValues &p_values)
{
    return p_values.attributes ? kZVBlockRoomSlot : kZVBlockPlainSlot;
}

inline ZVBlock *ZVBlock::MakeAt(char *x_block, size_t p_offset, ZVParagraph *p_paragraph,
                                ZVBlockRecordValues &x_values)
{
    ZVBlock *t_run = ::new (x_block + p_offset) ZVBlock(p_paragraph);
    t_run->m_group_offset = uint32_t(p_offset);
    t_run->m_has_room = x_values.attributes;
    t_run->m_flags = x_values.flags;
    t_run->m_start = x_values.start;
    t_run->m_size = x_values.size;
    if (x_values.attributes)
    {
        t_run->m_attrs = ::new (x_block + p_offset + kZVBlockRoomOffset) ZVBlockAttrs(x_values);
        if (x_values.size == 0 && (x_values.flags & kZVBlockFlagImageSource) != 0)
            t_run->LoseImageRecordIfEmpty();
    }
    return t_run;
}

inline ZVBlock *ZVBlock::MakeSharingAt(char *x_block, size_t p_offset, ZVParagraph *p_paragraph,
                                       const ZVBlockRecordValues &p_values, ZVBlockAttrs *p_shared)
{
    ZVBlock *t_run = ::new (x_block + p_offset) ZVBlock(p_paragraph);
    t_run->m_group_offset = uint32_t(p_offset);
    t_run->m_flags = p_values.flags;
    t_run->m_start = p_values.start;
    t_run->m_size = p_values.size;
    t_run->m_attrs = p_shared;
    p_shared->holders += 1;
    return t_run;
}

inline ZVBlock *ZVBlock::MakeLoadedAt(char *x_block, size_t p_offset, ZVParagraph *p_paragraph, uint32_t p_flags,
                                      int32_t p_start, int32_t p_size, ZVBlockAttrs *p_attrs, bool p_has_room)
{
    return ::new (x_block + p_offset)
        ZVBlock(p_paragraph, p_flags | kZVBlockFlagUnicode, uint32_t(p_offset), p_attrs, p_start, p_size, p_has_room);
}

// Adds the run's effective font to the logical font table, so that its record's index finds it (the table
// builder calls it for every run). False when memory runs out.
bool ZVBlockAddFontToTable(const ZVBlock *p_run);
bool ZVBlockAddFontToTable(const ZVBlock *p_run, ZVBlockFontMemo &x_memo);
// The same for each run of the paragraph's ring, in order: the fonts a walk adds run by run.
bool ZVBlockAddFontsOfParagraphToTable(ZVParagraph *p_paragraph, ZVBlockFontMemo &x_memo);

// A run that a walk over a ring of paragraphs must take to the table: the first of the ring with its own font
// values (the memo's key), or one that names another paragraph than the one holding it. Every other run of
// the ring would find what such a run added.
struct ZVBlockFontSample
{
    ZVParagraph *paragraph;
    const ZVBlock *run;
};
// The samples of the runs of a field's ring of paragraphs, in the order of the runs, as many as there is
// room for: false when they do not fit or a paragraph has no ring of runs yet (the ring is then walked
// whole). It only reads, so it may run on any thread while nothing changes the text.
bool ZVBlockGatherFontSamples(ZVParagraph *p_first, uint32_t p_room, ZVBlockFontSample *r_samples, uint32_t &r_count);
// Adds the fonts of one paragraph's samples, as ZVBlockAddFontsOfParagraphToTable adds those of all its runs
// and in the same order: the table comes out the same.
// The entry each sample found or added goes to r_indices[i] where that is given.
bool ZVBlockAddFontsOfSamplesToTable(ZVParagraph *p_paragraph, const ZVBlockFontSample *p_samples, uint32_t p_count,
                                     ZVBlockFontMemo &x_memo, uint16_t *r_indices = nullptr);
// Writes the record of every paragraph of the field's ring (its plain head, then its runs' records) into
// r_ring, as a save in a file of the version (7000 or later, no key set) writes them, the font table built
// and p_indices giving its entry for each of the ring's samples. Where a paragraph or a run is one the save
// must write itself (a paragraph with attributes or a text that is not plain, a run to merge with the next,
// one with metadata or a text the short form does not take, a range the version cannot hold), r_ring is not
// written, but its paragraphs are still listed. It only reads, so it may run on any thread while nothing
// changes the text.
struct ZVPreparedRing;
void ZVBlockWriteRecordsOfRing(ZVParagraph *p_first, uint32_t p_version, const ZVBlockFontSample *p_samples,
                               const uint16_t *p_indices, uint32_t p_sample_count, ZVPreparedRing &r_ring);
