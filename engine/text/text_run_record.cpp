// The run record of stack files (tags 13 and 27).
//
// Layout: tag; for tag 27 a variable-width length of the attribute part; the flags word (on disk a set font
// bit means the value is inherited, and bit 0x8 says a font-table index follows); the present attributes
// in a fixed order; start and size, doubled when they count UTF-16 bytes, 16-bit below 8100 and 32-bit
// from it.

#include <cstring>
#include <initializer_list>
#include <new>

#include "engine/objects/object_record.h"
#include "engine/stacks/logical_font_table.h"
#include "engine/objects/object_stream.h"
#include "engine/objects/record_cipher.h"
#include "engine/objects/record_window.h"
#include "engine/text/paragraph.h"
#include "engine/text/paragraph_owner.h"
#include "engine/text/prepared_paragraph_records.h"
#include "engine/text/text_run.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/stream.h"
#include "foundation/stream_window.h"
#include "foundation/string.h"
#include "engine/objects/io_try.h"

// A legacy string with a 16-bit prefix takes the prefix, its characters and a NUL (the empty text only the
// prefix); the new form a variable-width length and the UTF-8 bytes.
static bool s_measure_string(ZVStringRef p_string, bool p_new_form, uint32_t &r_size)
{
    if (p_string == nullptr || ZVStringIsEmpty(p_string))
    {
        r_size = 2;
        return true;
    }
    char *t_bytes = nullptr;
    uint32_t t_count = 0;
    if (p_new_form)
    {
        if (!ZVStringConvertToUTF8(p_string, t_bytes, t_count))
            return false;
        ZVMemoryDeallocate(t_bytes);
        r_size = (t_count < 0x4000 ? 2 : 4) + t_count;
        return true;
    }
    char_t *t_native = nullptr;
    if (!ZVStringConvertToNative(p_string, t_native, t_count))
        return false;
    ZVMemoryDeallocate(t_native);
    r_size = 2 + (t_count > 65534 ? 65534 : t_count) + 1;
    return true;
}

static ZVIOStatus s_write_string(ZVStreamRef p_stream, ZVStringRef p_string, bool p_new_form)
{
    return ZVIOWriteStringForm(p_stream, p_string != nullptr ? p_string : kZVEmptyString, p_new_form, 2);
}

// The run's own font values as the memo keys them: its font bits, and its own size and style (0 where it
// has none) at bits 32 and 48, beside its own font name (null where it has none).
static inline uint64_t s_own_font_key(const ZVBlock *p_run, uint32_t p_own_flags, ZVNameRef &r_name)
{
    uint64_t t_values = p_own_flags;
    r_name = nullptr;
    if (const ZVBlockAttrs *t_attrs = p_run->GetAttributes())
    {
        if (p_own_flags & kZVBlockFlagTextFont)
            r_name = t_attrs->text_font;
        if (p_own_flags & kZVBlockFlagTextSize)
            t_values |= uint64_t(t_attrs->text_size) << 32;
        if (p_own_flags & kZVBlockFlagTextStyle)
            t_values |= uint64_t(t_attrs->text_style) << 48;
    }
    return t_values;
}

// The index in the logical font table of the run's effective font (always with the unicode flag), from the
// memo when the run's own font values and field were met before. With p_add a font the table lacks is added;
// without, a miss gives what ZVLogicalFontTableFind gives and is not kept, as the table may still grow.
static bool s_keyed_font_index(const ZVBlock *p_run, ZVBlockFontMemo &x_memo, bool p_add, uint32_t p_own_flags,
                               ZVNameRef p_own_name, uint64_t p_own_values, uint16_t &r_index);

// The memo's field for the run's paragraph, and for a run that takes all its font from it the index known
// for such runs, are found where the caller is; so is a run whose own values are those of the entry after
// the one the run before it found, as the styled runs of one paragraph after another come in the same order.
// The rest is looked for apart.
static inline void s_memo_enter_paragraph(const ZVParagraph *p_paragraph, ZVBlockFontMemo &x_memo)
{
    ZVField *t_owner = p_paragraph != nullptr ? p_paragraph->GetOwner() : nullptr;
    if (!x_memo.owner_known || x_memo.owner != t_owner) [[unlikely]]
    {
        x_memo.owner = t_owner;
        x_memo.owner_object = p_paragraph != nullptr ? ZVFieldAsObject(t_owner) : nullptr;
        x_memo.owner_known = true;
        // A walk meets a field's runs together: those of the field before need not be looked through.
        x_memo.index_count = 0;
        x_memo.next_index = 0;
        x_memo.last_found = 0;
    }
}

// The rest of s_font_index, once the memo has entered the run's paragraph.
static inline bool s_font_index_in_paragraph(const ZVBlock *p_run, ZVBlockFontMemo &x_memo, bool p_add,
                                             uint16_t &r_index);

static inline bool s_font_index(const ZVBlock *p_run, ZVBlockFontMemo &x_memo, bool p_add, uint16_t &r_index)
{
    s_memo_enter_paragraph(p_run->GetParagraph(), x_memo);
    return s_font_index_in_paragraph(p_run, x_memo, p_add, r_index);
}

static inline bool s_font_index_in_paragraph(const ZVBlock *p_run, ZVBlockFontMemo &x_memo, bool p_add,
                                             uint16_t &r_index)
{
    uint32_t t_own_flags = p_run->GetFlags() & kZVBlockFontMask;
    if (t_own_flags == 0)
    {
        if (x_memo.plain_known && x_memo.plain_field == x_memo.owner_object)
        {
            r_index = x_memo.plain_index;
            return true;
        }
        return s_keyed_font_index(p_run, x_memo, p_add, 0, nullptr, 0, r_index);
    }
    ZVNameRef t_name;
    uint64_t t_values = s_own_font_key(p_run, t_own_flags, t_name);
    uint32_t t_next = x_memo.last_found + 1 < x_memo.index_count ? x_memo.last_found + 1 : 0;
    const ZVBlockFontMemo::Index &t_known = x_memo.indices[t_next];
    if (t_next < x_memo.index_count && t_known.values == t_values && t_known.name == t_name &&
        t_known.field == x_memo.owner_object)
    {
        x_memo.last_found = t_next;
        r_index = t_known.index;
        return true;
    }
    return s_keyed_font_index(p_run, x_memo, p_add, t_own_flags, t_name, t_values, r_index);
}

static bool s_keyed_font_index(const ZVBlock *p_run, ZVBlockFontMemo &x_memo, bool p_add, uint32_t p_own_flags,
                               ZVNameRef p_own_name, uint64_t p_own_values, uint16_t &r_index)
{
    const ZVObject *t_field = x_memo.owner_object;
    ZVBlockFontMemo::Index t_key{t_field, p_own_name, p_own_values, 0};
    for (uint32_t i = 0; i < x_memo.index_count; i++)
    {
        const ZVBlockFontMemo::Index &t_known = x_memo.indices[i];
        if (t_known.values == t_key.values && t_known.field == t_field && t_known.name == t_key.name)
        {
            x_memo.last_found = i;
            r_index = t_known.index;
            return true;
        }
    }
    ZVNameRef t_name;
    uint16_t t_size;
    ZVTextStyle t_style;
    p_run->GetFontAttributes(x_memo, t_name, t_size, t_style);
    if (p_add)
    {
        if (!ZVLogicalFontTableAdd(t_name, t_size, t_style, true, t_key.index))
            return false;
    }
    else if (!ZVLogicalFontTableFindEntry(t_name, t_size, t_style, true, t_key.index))
    {
        r_index = uint16_t(ZVLogicalFontTableFind(t_name, t_size, t_style, true, false));
        return true;
    }
    r_index = t_key.index;
    // Runs without values of their own go by the plain index alone, and stay out of the entries, whose
    // order is that of the styled runs.
    if (p_own_flags == 0)
    {
        x_memo.plain_known = true;
        x_memo.plain_field = t_field;
        x_memo.plain_index = t_key.index;
        return true;
    }
    x_memo.last_found = x_memo.next_index;
    x_memo.indices[x_memo.next_index] = t_key;
    x_memo.next_index = (x_memo.next_index + 1) % ZVBlockFontMemo::kIndexCount;
    if (x_memo.index_count < ZVBlockFontMemo::kIndexCount)
        x_memo.index_count += 1;
    return true;
}

bool ZVBlockAddFontToTable(const ZVBlock *p_run, ZVBlockFontMemo &x_memo)
{
    uint16_t t_index;
    return s_font_index(p_run, x_memo, true, t_index);
}

// The walk below chases each run's link to the next, so that a run that misses the caches is waited for on
// its own. Beside it the runs of the paragraph after are followed one step per run, their attributes asked
// for ahead: those waits overlap the walk's, and the next paragraph's walk finds its runs at hand. Only
// links are read on the way; a ring shorter than the paragraph's is left at its end.
namespace
{
struct ZVRunsAhead
{
    const ZVBlock *run = nullptr;
    const ZVBlock *head = nullptr;
    explicit ZVRunsAhead(const ZVParagraph *p_paragraph)
    {
        const ZVParagraph *t_next = p_paragraph->NextParagraph();
        if (t_next != nullptr && t_next != p_paragraph)
            run = head = t_next->PeekRuns();
    }
    void Step()
    {
        if (run == nullptr)
            return;
        __builtin_prefetch(run->GetAttributes());
        run = run->NextRun();
        if (run == head)
            run = nullptr;
    }
};
} // namespace

// Adds the font of one run of the paragraph the memo has entered. A run that names another paragraph (none
// should) goes the whole way, and the memo enters this one again after it.
static inline bool s_add_font_of_run(const ZVBlock *p_run, const ZVParagraph *p_paragraph, ZVBlockFontMemo &x_memo,
                                     uint16_t &r_index)
{
    if (p_run->GetParagraph() == p_paragraph) [[likely]]
        return s_font_index_in_paragraph(p_run, x_memo, true, r_index);
    if (!s_font_index(p_run, x_memo, true, r_index))
        return false;
    s_memo_enter_paragraph(p_paragraph, x_memo);
    return true;
}

bool ZVBlockAddFontsOfParagraphToTable(ZVParagraph *p_paragraph, ZVBlockFontMemo &x_memo)
{
    ZVBlock *t_head = p_paragraph->GetRuns();
    if (t_head == nullptr)
        return true;
    // The memo enters the paragraph once for its runs.
    s_memo_enter_paragraph(p_paragraph, x_memo);
    const ZVBlock *t_run = t_head;
    ZVRunsAhead t_ahead(p_paragraph);
    do
    {
        t_ahead.Step();
        uint16_t t_index;
        if (!s_add_font_of_run(t_run, p_paragraph, x_memo, t_index))
            return false;
        t_run = t_run->NextRun();
    } while (t_run != t_head);
    return true;
}

// The own font values (with the field) met in a ring, as the memo keys them, in the order met. A ring's
// styled runs come in the same order paragraph after paragraph, so the key after the last one found is
// tried first.
namespace
{
template <uint32_t kRoom> struct ZVRingFontKeys
{
    struct Key
    {
        const ZVField *field;
        ZVNameRef name;
        uint64_t values;
    };
    Key keys[kRoom];
    uint32_t count = 0;
    uint32_t last = 0;

    // The key's place, or the count when it was not met.
    uint32_t Find(const ZVField *p_field, ZVNameRef p_name, uint64_t p_values)
    {
        auto t_is = [&](uint32_t i) {
            return keys[i].values == p_values && keys[i].name == p_name && keys[i].field == p_field;
        };
        uint32_t i = last + 1 < count ? last + 1 : 0;
        if (i >= count || !t_is(i))
            for (i = 0; i < count && !t_is(i);)
                i++;
        if (i < count)
            last = i;
        return i;
    }
    // Adds a key not met before, when there is room.
    void Add(const ZVField *p_field, ZVNameRef p_name, uint64_t p_values)
    {
        if (count == kRoom)
            return;
        keys[count] = Key{p_field, p_name, p_values};
        last = count++;
    }
};
} // namespace

bool ZVBlockGatherFontSamples(ZVParagraph *p_first, uint32_t p_room, ZVBlockFontSample *r_samples, uint32_t &r_count)
{
    // The field of the plain runs, and the own values of the styled ones; past the room for keys, runs are
    // sampled without being remembered.
    ZVRingFontKeys<16> t_keys;
    const ZVField *t_plain_field = nullptr;
    uint32_t t_count = 0;
    ZVParagraph *t_paragraph = p_first;
    do
    {
        const ZVBlock *t_head = t_paragraph->PeekRuns();
        if (t_head == nullptr)
            return false;
        const ZVField *t_field = t_paragraph->GetOwner();
        ZVRunsAhead t_ahead(t_paragraph);
        const ZVBlock *t_run = t_head;
        do
        {
            t_ahead.Step();
            // A run of another paragraph is always sampled.
            bool t_sample = t_run->GetParagraph() != t_paragraph;
            uint32_t t_own_flags = t_run->GetFlags() & kZVBlockFontMask;
            if (!t_sample && t_own_flags == 0) [[likely]]
            {
                // Runs that take all their font from the field, most runs, go by the field alone.
                t_sample = t_plain_field != t_field;
                t_plain_field = t_field;
            }
            else if (!t_sample)
            {
                ZVNameRef t_name = nullptr;
                uint64_t t_values = s_own_font_key(t_run, t_own_flags, t_name);
                if (t_keys.Find(t_field, t_name, t_values) == t_keys.count)
                {
                    t_sample = true;
                    t_keys.Add(t_field, t_name, t_values);
                }
            }
            if (t_sample)
            {
                if (t_count == p_room)
                    return false;
                r_samples[t_count++] = ZVBlockFontSample{t_paragraph, t_run};
            }
            t_run = t_run->NextRun();
        } while (t_run != t_head);
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != p_first);
    r_count = t_count;
    return true;
}

bool ZVBlockAddFontsOfSamplesToTable(ZVParagraph *p_paragraph, const ZVBlockFontSample *p_samples, uint32_t p_count,
                                     ZVBlockFontMemo &x_memo, uint16_t *r_indices)
{
    if (p_count == 0)
        return true;
    s_memo_enter_paragraph(p_paragraph, x_memo);
    for (uint32_t i = 0; i < p_count; i++)
    {
        const ZVBlock *t_run = p_samples[i].run;
        uint16_t t_index;
        if (!s_add_font_of_run(t_run, p_paragraph, x_memo, t_index))
            return false;
        if (r_indices != nullptr)
            r_indices[i] = t_index;
    }
    return true;
}

bool ZVBlockAddFontToTable(const ZVBlock *p_run)
{
    ZVBlockFontMemo t_memo;
    return ZVBlockAddFontToTable(p_run, t_memo);
}

// The run's range, 32-bit from 8100 and 16-bit before: the 16-bit pair is one big-endian word.
static inline uint8_t *s_put_range(uint8_t *p_out, bool p_wide, uint64_t p_start, uint64_t p_size)
{
    if (p_wide)
        return ZVRecordPutUInt32(ZVRecordPutUInt32(p_out, uint32_t(p_start)), uint32_t(p_size));
    return ZVRecordPutUInt32(p_out, uint32_t(uint16_t(p_start)) << 16 | uint16_t(p_size));
}

// A run of a file of version 7000 or later without metadata, as ZVBlock::Save writes it: the new form's
// runs always carry the Unicode bit, so always a font-table index and a doubled range, and never the
// extended tag's length.
// A new-form run record's tag, flags, font index and the colours and shift its flags name.
static inline uint8_t *s_put_fixed_fields(uint8_t *p_out, uint32_t p_flags, uint16_t p_font, const ZVBlockAttrs *a)
{
    static const ZVColor kBlack = {0, 0, 0};
    p_out = ZVRecordPutUInt8(p_out, kZVBlockTag);
    p_out = ZVRecordPutUInt32(p_out, p_flags);
    p_out = ZVRecordPutUInt16(p_out, p_font);
    if (p_flags & (kZVBlockFlagTextColor | kZVBlockFlagBackColor | kZVBlockFlagTextShift))
    {
        if (p_flags & kZVBlockFlagTextColor)
            p_out = ZVRecordPutColor(p_out, a->TextColor() != nullptr ? *a->TextColor() : kBlack);
        if (p_flags & kZVBlockFlagBackColor)
            p_out = ZVRecordPutColor(p_out, a->BackColor() != nullptr ? *a->BackColor() : kBlack);
        if (p_flags & kZVBlockFlagTextShift)
            p_out = ZVRecordPutUInt16(p_out, uint16_t(a->text_shift));
    }
    return p_out;
}

// A run's flags as a new-form record holds them: the walk's marks dropped, the Unicode bit set, a
// font-table index said to follow, and the font bits turned to mean "inherited".
static inline uint32_t s_new_form_flags(uint32_t p_flags)
{
    p_flags &= ~(kZVBlockFlagFlagged | kZVBlockFlagVisited | kZVBlockFileFlagFontIndex);
    return ((p_flags | kZVBlockFlagUnicode) | kZVBlockFileFlagFontIndex) ^ kZVBlockFontMask;
}

static ZVIOStatus s_save_new_form(const ZVBlock *p_run, ZVStreamRef p_stream, uint32_t p_version,
                                  ZVBlockFontMemo &x_memo)
{
    uint32_t t_flags = s_new_form_flags(p_run->GetFlags());
    uint64_t t_start = uint64_t(p_run->GetStart()) * 2;
    uint64_t t_size = uint64_t(p_run->GetSize()) * 2;
    bool t_wide = p_version >= kZVStackFileVersion8100;
    uint64_t t_limit = t_wide ? 0xFFFFFFFFull : 0xFFFFull;
    if (t_start > t_limit || t_size > t_limit)
        return kZVIOStatusError;
    uint16_t t_font = 0;
    s_font_index(p_run, x_memo, false, t_font);
    const ZVBlockAttrs *a = p_run->GetAttributes();
    bool t_texts = (t_flags & (kZVBlockFlagLinkText | kZVBlockFlagImageSource)) != 0;
    {
        ZVRecordFields<1 + 4 + 2 + 6 + 6 + 2 + 8> t_fields(p_stream);
        uint8_t *t_out = s_put_fixed_fields(t_fields.Start(), t_flags, t_font, a);
        if (!t_texts)
            return t_fields.Finish(s_put_range(t_out, t_wide, t_start, t_size)) ? kZVIOStatusNormal
                                                                                 : kZVIOStatusError;
        if (!t_fields.Finish(t_out))
            return kZVIOStatusError;
    }
    if (t_flags & kZVBlockFlagLinkText)
        ZV_TRY(s_write_string(p_stream, a->link_text, true));
    if (t_flags & kZVBlockFlagImageSource)
        ZV_TRY(s_write_string(p_stream, a->image_source, true));
    ZVRecordFields<8> t_range(p_stream);
    return t_range.Finish(s_put_range(t_range.Start(), t_wide, t_start, t_size)) ? kZVIOStatusNormal
                                                                                  : kZVIOStatusError;
}

// Takes into the run the runs after it that IsMergeableWith it, up to the ring's end, as
// ZVParagraph::MergeRuns does: the runs a save writes are the merged ones, each merged just before it is
// written, so that the save goes over the runs once.
static inline void s_merge_following(ZVBlock *x_run, ZVBlock *&x_head, bool &x_merged)
{
    for (ZVBlock *t_next = x_run->NextRun(); t_next != x_head; t_next = x_run->NextRun())
    {
        if (!x_run->IsMergeableWith(t_next, false))
            return;
        x_run->SetRange(x_run->GetStart(), x_run->GetSize() + t_next->GetSize());
        t_next->RemoveFrom(x_head);
        delete t_next;
        x_merged = true;
    }
}

// The runs of a paragraph of a file of version 7000 or later, those without metadata written straight into
// the stream's window while it has room for a run's fixed fields, with the bytes s_save_new_form gives; their
// texts, when no key is set, go there too. Every other run, and every run once the window is short, is
// written by Save.
static ZVIOStatus s_save_ring_new_form(ZVBlock *&x_head, ZVStreamRef p_stream, uint32_t p_version,
                                       ZVBlockFontMemo &x_memo, bool &r_merged)
{
    constexpr size_t kFixed = 1 + 4 + 2 + 6 + 6 + 2 + 8;
    ZVStreamWindows &t_window = ZVStreamWindowsOf(p_stream);
    bool t_wide = p_version >= kZVStackFileVersion8100;
    uint64_t t_limit = t_wide ? 0xFFFFFFFFull : 0xFFFFull;
    // Asked once for the paragraph's texts: nothing the runs are written by sets a key.
    int t_plain_texts = -1;
    // The memo enters the runs' paragraph once; a run that names another (none should) enters its own, and
    // this one is entered again after it.
    const ZVParagraph *t_paragraph = x_head->GetParagraph();
    s_memo_enter_paragraph(t_paragraph, x_memo);
    ZVBlock *t_run = x_head;
    do
    {
        s_merge_following(t_run, x_head, r_merged);
        uint32_t t_flags = t_run->GetFlags();
        if ((t_flags & kZVBlockFlagMetadata) != 0 || t_window.write == nullptr ||
            size_t(t_window.write_end - t_window.write) < kFixed) [[unlikely]]
        {
            ZV_TRY(t_run->Save(p_stream, p_version, x_memo));
            s_memo_enter_paragraph(t_paragraph, x_memo);
            t_run = t_run->NextRun();
            continue;
        }
        t_flags = s_new_form_flags(t_flags);
        uint64_t t_start = uint64_t(t_run->GetStart()) * 2;
        uint64_t t_size = uint64_t(t_run->GetSize()) * 2;
        if (t_start > t_limit || t_size > t_limit)
            return kZVIOStatusError;
        uint16_t t_font = 0;
        if (t_run->GetParagraph() != t_paragraph) [[unlikely]]
        {
            s_font_index(t_run, x_memo, false, t_font);
            s_memo_enter_paragraph(t_paragraph, x_memo);
        }
        else
            s_font_index_in_paragraph(t_run, x_memo, false, t_font);
        const ZVBlockAttrs *a = t_run->GetAttributes();
        uint8_t *t_out = s_put_fixed_fields(t_window.write, t_flags, t_font, a);
        if ((t_flags & (kZVBlockFlagLinkText | kZVBlockFlagImageSource)) == 0) [[likely]]
        {
            t_window.write = s_put_range(t_out, t_wide, t_start, t_size);
            t_run = t_run->NextRun();
            continue;
        }
        t_window.write = t_out;
        if (t_plain_texts < 0)
            t_plain_texts = ZVRecordCipherHasKey() ? 0 : 1;
        auto t_write_text = [&](ZVStringRef p_text) {
            if (p_text == nullptr)
                p_text = kZVEmptyString;
            if (t_plain_texts == 1 && ZVIOWriteStringInWindow(p_stream, p_text, false, 0))
                return kZVIOStatusNormal;
            return ZVIOWriteString(p_stream, p_text);
        };
        if (t_flags & kZVBlockFlagLinkText)
            ZV_TRY(t_write_text(a->link_text));
        if (t_flags & kZVBlockFlagImageSource)
            ZV_TRY(t_write_text(a->image_source));
        ZVRecordFields<8> t_range(p_stream);
        if (!t_range.Finish(s_put_range(t_range.Start(), t_wide, t_start, t_size)))
            return kZVIOStatusError;
        t_run = t_run->NextRun();
    } while (t_run != x_head);
    return kZVIOStatusNormal;
}

void ZVBlockWriteRecordsOfRing(ZVParagraph *p_first, uint32_t p_version, const ZVBlockFontSample *p_samples,
                               const uint16_t *p_indices, uint32_t p_sample_count, ZVPreparedRing &r_ring)
{
    // The samples' keys, in the samples' order: a run takes the index of the sample with its key.
    constexpr uint32_t kMostSamples = 64;
    ZVRingFontKeys<kMostSamples> t_keys;
    // The ring's record is filled in locals and moved in at the end: other threads fill the rings beside it,
    // which share its cache lines.
    const ZVField *t_field = p_first->GetOwner();
    bool t_written = p_version >= kZVStackFileVersion7000 && p_sample_count <= kMostSamples;
    std::vector<uint8_t> t_bytes = std::move(r_ring.bytes);
    std::vector<ZVPreparedParagraph> t_paragraphs = std::move(r_ring.paragraphs);
    t_paragraphs.clear();
    for (uint32_t i = 0; i < p_sample_count && t_written; i++)
    {
        const ZVBlock *t_run = p_samples[i].run;
        uint32_t t_own_flags = t_run->GetFlags() & kZVBlockFontMask;
        ZVNameRef t_name = nullptr;
        uint64_t t_values = t_own_flags != 0 ? s_own_font_key(t_run, t_own_flags, t_name) : 0;
        t_keys.keys[i] = {t_field, t_name, t_values};
        t_keys.count = i + 1;
        t_written = t_run->GetParagraph() == p_samples[i].paragraph;
    }
    bool t_wide = p_version >= kZVStackFileVersion8100;
    uint64_t t_limit = t_wide ? 0xFFFFFFFFull : 0xFFFFull;
    constexpr size_t kFixed = 1 + 4 + 2 + 6 + 6 + 2 + 8;
    size_t t_length = 0;
    // Every paragraph is listed even once a run is found that the save must write itself, so that the
    // saves' takes stay in turn.
    ZVParagraph *t_paragraph = p_first;
    do
    {
        const ZVBlock *t_head = t_paragraph->PeekRuns();
        t_written = t_written && t_head != nullptr && t_paragraph->GetOwner() == t_field;
        // The paragraph's record starts with its head, where that is the plain form.
        if (t_written)
        {
            ZVStringRef t_text = t_paragraph->GetText();
            size_t t_need = 3 + (t_text != nullptr ? size_t(ZVStringGetLength(t_text)) : 0);
            if (t_bytes.size() < t_length + t_need)
                t_bytes.resize((t_length + t_need) * 2);
            size_t t_head_length;
            t_written = t_paragraph->PutPlainRecordHead(t_bytes.data() + t_length, t_bytes.size() - t_length,
                                                             t_head_length);
            if (t_written)
                t_length += t_head_length;
        }
        const ZVBlock *t_run = t_head;
        ZVRunsAhead t_ahead(t_paragraph);
        while (t_written)
        {
            t_ahead.Step();
            uint32_t t_flags = t_run->GetFlags();
            const ZVBlock *t_next = t_run->NextRun();
            uint64_t t_start = uint64_t(t_run->GetStart()) * 2;
            uint64_t t_size = uint64_t(t_run->GetSize()) * 2;
            // The save would merge the next run into this one, write it apart, or refuse it.
            if (t_run->GetParagraph() != t_paragraph || (t_flags & kZVBlockFlagMetadata) != 0 ||
                (t_next != t_head && t_run->IsMergeableWith(t_next, false)) || t_start > t_limit || t_size > t_limit)
            {
                t_written = false;
                break;
            }
            uint32_t t_own_flags = t_flags & kZVBlockFontMask;
            ZVNameRef t_name = nullptr;
            uint64_t t_values = t_own_flags != 0 ? s_own_font_key(t_run, t_own_flags, t_name) : 0;
            uint32_t t_key = t_keys.Find(t_field, t_name, t_values);
            if (t_key == t_keys.count)
            {
                t_written = false;
                break;
            }
            t_flags = s_new_form_flags(t_flags);
            const ZVBlockAttrs *a = t_run->GetAttributes();
            bool t_texts = (t_flags & (kZVBlockFlagLinkText | kZVBlockFlagImageSource)) != 0;
            // Room for the fixed fields and, where there are texts, both at their longest.
            size_t t_room = kFixed + (t_texts ? 2 * (2 + kZVIOWindowStringBytes) : 0);
            if (t_bytes.size() < t_length + t_room)
                t_bytes.resize((t_length + t_room) * 2);
            uint8_t *t_out = s_put_fixed_fields(t_bytes.data() + t_length, t_flags, p_indices[t_key], a);
            // A link's text and an image's source, as the save writes a short text of plain ASCII bytes: a
            // one-word length and the bytes.
            auto t_put_text = [&](ZVStringRef p_text) {
                uint32_t t_count = 0;
                const char_t *t_chars = p_text != nullptr ? ZVStringPeekNativeChars(p_text, t_count) : nullptr;
                uint8_t *t_end = t_chars != nullptr && t_count != 0 && t_count <= kZVIOWindowStringBytes
                                     ? ZVRecordPutText(t_out, t_chars, t_count, false, 0)
                                     : nullptr;
                t_out = t_end != nullptr ? t_end : t_out;
                return t_end != nullptr;
            };
            if (t_texts && (((t_flags & kZVBlockFlagLinkText) != 0 && !t_put_text(a->link_text)) ||
                            ((t_flags & kZVBlockFlagImageSource) != 0 && !t_put_text(a->image_source))))
            {
                t_written = false;
                break;
            }
            t_out = s_put_range(t_out, t_wide, t_start, t_size);
            t_length = size_t(t_out - t_bytes.data());
            t_run = t_next;
            if (t_run == t_head)
                break;
        }
        if (t_length > UINT32_MAX)
            t_written = false;
        t_paragraphs.push_back(ZVPreparedParagraph{t_paragraph, t_head, uint32_t(t_length)});
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != p_first);
    r_ring.field = t_field;
    r_ring.written = t_written;
    r_ring.length = t_length;
    r_ring.bytes = std::move(t_bytes);
    r_ring.paragraphs = std::move(t_paragraphs);
}

ZVIOStatus ZVBlock::SaveRuns(ZVBlock *&x_head, ZVStreamRef p_stream, uint32_t p_version, ZVBlockFontMemo &x_memo,
                             bool &r_merged)
{
    r_merged = false;
    if (p_version >= kZVStackFileVersion7000)
        return s_save_ring_new_form(x_head, p_stream, p_version, x_memo, r_merged);
    ZVBlock *t_run = x_head;
    do
    {
        s_merge_following(t_run, x_head, r_merged);
        ZV_TRY(t_run->Save(p_stream, p_version, x_memo));
        t_run = t_run->NextRun();
    } while (t_run != x_head);
    return kZVIOStatusNormal;
}

ZVIOStatus ZVBlock::Save(ZVStreamRef p_stream, uint32_t p_version) const
{
    ZVBlockFontMemo t_memo;
    return Save(p_stream, p_version, t_memo);
}

ZVIOStatus ZVBlock::Save(ZVStreamRef p_stream, uint32_t p_version, ZVBlockFontMemo &x_memo) const
{
    if (p_version >= kZVStackFileVersion7000 && (m_flags & kZVBlockFlagMetadata) == 0)
        return s_save_new_form(this, p_stream, p_version, x_memo);
    bool t_new_form = p_version >= kZVStackFileVersion7000;
    bool t_extended = p_version >= kZVStackFileVersion5500 && (m_flags & kZVBlockFlagMetadata) != 0;

    uint32_t t_flags = m_flags & ~(kZVBlockFlagFlagged | kZVBlockFlagVisited | kZVBlockFileFlagFontIndex);
    if (!t_extended)
        t_flags &= ~kZVBlockFlagMetadata;
    if (!t_new_form && m_paragraph != nullptr && ZVStringCanBeNative(m_paragraph->GetText()))
        t_flags &= ~kZVBlockFlagUnicode;
    else
        t_flags |= kZVBlockFlagUnicode;
    bool t_index = (t_flags & (kZVBlockFlagUnicode | kZVBlockFontMask)) != 0;
    if (t_index)
        t_flags = (t_flags | kZVBlockFileFlagFontIndex) ^ kZVBlockFontMask;

    // The stored range counts bytes of UTF-16 when the unicode bit is written.
    uint32_t t_factor = (t_flags & kZVBlockFlagUnicode) != 0 ? 2 : 1;
    uint64_t t_start = uint64_t(m_start) * t_factor;
    uint64_t t_size = uint64_t(m_size) * t_factor;
    bool t_wide = p_version >= kZVStackFileVersion8100;
    // A range that the 16-bit form cannot hold would be written wrong: the caller asked for too old a
    // format (GetMinimumFileVersion says 8100).
    if (t_start > (t_wide ? 0xFFFFFFFFull : 0xFFFFull) || t_size > (t_wide ? 0xFFFFFFFFull : 0xFFFFull))
        return kZVIOStatusError;

    const ZVBlockAttrs *a = m_attrs;
    ZVStringRef t_metadata = a != nullptr ? a->metadata : nullptr;

    if (t_extended)
    {
        uint32_t t_length = 4 + (t_index ? 2 : 0);
        if (t_flags & kZVBlockFlagTextColor)
            t_length += 6;
        if (t_flags & kZVBlockFlagBackColor)
            t_length += 6;
        if (t_flags & kZVBlockFlagTextShift)
            t_length += 2;
        uint32_t t_part;
        if (t_flags & kZVBlockFlagLinkText)
        {
            if (!s_measure_string(a->link_text, t_new_form, t_part))
                return kZVIOStatusError;
            t_length += t_part;
        }
        if (t_flags & kZVBlockFlagImageSource)
        {
            if (!s_measure_string(a->image_source, t_new_form, t_part))
                return kZVIOStatusError;
            t_length += t_part;
        }
        if (!s_measure_string(t_metadata, t_new_form, t_part))
            return kZVIOStatusError;
        t_length += t_part;
        ZV_TRY(ZVIOWriteUInt8(p_stream, kZVBlockTagExtended));
        ZV_TRY(ZVIOWriteVarLength(p_stream, t_length));
    }
    uint16_t t_font = 0;
    if (t_index)
        s_font_index(this, x_memo, false, t_font);
    // The fixed fields up to the first text go out together, and the range with them when no text comes
    // between: most runs are one gathering of at most 29 bytes.
    bool t_texts = t_extended || (t_flags & (kZVBlockFlagLinkText | kZVBlockFlagImageSource)) != 0;
    static const ZVColor kBlack = {0, 0, 0};
    {
        ZVRecordFields<1 + 4 + 2 + 6 + 6 + 2 + 8> t_fields(p_stream);
        uint8_t *t_out = t_fields.Start();
        if (!t_extended)
            t_out = ZVRecordPutUInt8(t_out, kZVBlockTag);
        t_out = ZVRecordPutUInt32(t_out, t_flags);
        if (t_index)
            t_out = ZVRecordPutUInt16(t_out, t_font);
        if (t_flags & kZVBlockFlagTextColor)
            t_out = ZVRecordPutColor(t_out, a->has_text_color ? a->text_color_value : kBlack);
        if (t_flags & kZVBlockFlagBackColor)
            t_out = ZVRecordPutColor(t_out, a->has_back_color ? a->back_color_value : kBlack);
        if (t_flags & kZVBlockFlagTextShift)
            t_out = ZVRecordPutUInt16(t_out, uint16_t(a->text_shift));
        if (!t_texts)
            t_out = s_put_range(t_out, t_wide, t_start, t_size);
        if (!t_fields.Finish(t_out))
            return kZVIOStatusError;
    }
    if (!t_texts)
        return kZVIOStatusNormal;
    if (t_flags & kZVBlockFlagLinkText)
        ZV_TRY(s_write_string(p_stream, a->link_text, t_new_form));
    if (t_flags & kZVBlockFlagImageSource)
        ZV_TRY(s_write_string(p_stream, a->image_source, t_new_form));
    if (t_extended)
        ZV_TRY(s_write_string(p_stream, t_metadata, t_new_form));
    ZVRecordFields<8> t_range(p_stream);
    return t_range.Finish(s_put_range(t_range.Start(), t_wide, t_start, t_size)) ? kZVIOStatusNormal
                                                                                  : kZVIOStatusError;
}

static ZVIOStatus s_read_interned(ZVStreamRef p_stream, bool p_new_form, ZVStringRef &x_slot)
{
    ZVStringRef t_unique;
    ZV_TRY(ZVIOReadInternedStringForm(p_stream, p_new_form, 2, t_unique));
    ZVValueRelease(x_slot);
    x_slot = t_unique;
    return kZVIOStatusNormal;
}

// Whether a run whose record carries these flags keeps an attribute record, as Load decides: for a value of
// its own other than a font one, or a font value of its own (a clear font bit beside a font-table index, in
// all but the oldest records, which name a font that is not kept).
static bool s_record_has_attributes(uint32_t p_flags, uint32_t p_version, bool p_extended)
{
    if (!p_extended)
        p_flags &= ~kZVBlockFlagMetadata;
    if ((p_flags & kZVBlockAttributeMask & ~kZVBlockFontMask) != 0)
        return true;
    return (p_flags & kZVBlockFileFlagFontIndex) != 0 && p_version > kZVStackFileVersion1300 &&
           (p_flags & kZVBlockFontMask) != kZVBlockFontMask;
}

ZVBlock *ZVBlock::CreateForRecord(ZVParagraph *p_paragraph, ZVStreamRef p_stream, uint32_t p_version,
                                  bool p_extended)
{
    // The flags word follows the tag, or tag 27's length of one or two 16-bit words.
    const uint8_t *t_bytes = ZVStreamPeekReadBytes(p_stream, 8);
    if (t_bytes != nullptr)
    {
        uint32_t t_at = !p_extended ? 0 : (t_bytes[0] & 0x80) == 0 ? 2 : 4;
        uint32_t t_flags = uint32_t(t_bytes[t_at]) << 24 | uint32_t(t_bytes[t_at + 1]) << 16 |
                           uint32_t(t_bytes[t_at + 2]) << 8 | t_bytes[t_at + 3];
        if (s_record_has_attributes(t_flags, p_version, p_extended))
            return CreateWithAttributeRoom(p_paragraph);
    }
    return new (std::nothrow) ZVBlock(p_paragraph);
}

ZVIOStatus ZVBlock::ReadRecord(ZVParagraph *p_paragraph, ZVStreamRef p_stream, uint32_t p_version,
                               bool p_extended, ZVBlock *&r_run)
{
    ZVBlock *t_run = CreateForRecord(p_paragraph, p_stream, p_version, p_extended);
    if (t_run == nullptr)
        return kZVIOStatusError;
    return ZVIOKeepIfLoaded(t_run, t_run->Load(p_stream, p_version, p_extended), r_run);
}

ZVIOStatus ZVBlock::Load(ZVStreamRef p_stream, uint32_t p_version, bool p_extended)
{
    bool t_new_form = p_version >= kZVStackFileVersion7000;
    uint64_t t_end = 0;
    if (p_extended)
    {
        uint32_t t_length;
        ZV_TRY(ZVIOReadVarLength(p_stream, t_length));
        uint64_t t_position;
        if (!ZVStreamTell(p_stream, t_position))
            return kZVIOStatusError;
        size_t t_available;
        if (ZVStreamGetAvailableForRead(p_stream, t_available) && t_length > t_available)
            return kZVIOStatusError;
        t_end = t_position + t_length;
    }

    uint32_t t_flags;
    ZV_TRY(ZVIOReadUInt32(p_stream, t_flags));
    if (!p_extended)
        t_flags &= ~kZVBlockFlagMetadata;
    t_flags &= ~kZVBlockFlagFlagged;
    // A set font bit on disk is an inherited value, which needs no record: the font branches below make one
    // for the values the run has of its own, so that a plain run never makes and frees a record.
    if ((t_flags & kZVBlockAttributeMask & ~kZVBlockFontMask) != 0 && !EnsureAttributes())
        return kZVIOStatusError;
    m_flags = t_flags;
    ZVBlockAttrs *a = m_attrs;

    if (t_flags & kZVBlockFileFlagFontIndex)
    {
        if (p_version <= kZVStackFileVersion1300)
        {
            // Very old records name the font in place; their bits are cleared below, so the values are not
            // kept.
            ZV_TRY(ZVIOSkipCString(p_stream, 2));
            uint16_t t_ignored;
            ZV_TRY(ZVIOReadUInt16(p_stream, t_ignored));
            ZV_TRY(ZVIOReadUInt16(p_stream, t_ignored));
            m_flags |= kZVBlockFontMask;
        }
        else
        {
            uint16_t t_index;
            ZV_TRY(ZVIOReadUInt16(p_stream, t_index));
            ZVLogicalFontEntry t_entry;
            ZVLogicalFontTableLookup(t_index, t_entry);
            // On disk a clear font bit means the run's own value.
            if ((t_flags & kZVBlockFlagTextFont) == 0)
            {
                if (!EnsureAttributes())
                    return kZVIOStatusError;
                a = m_attrs;
                ZVValueRelease(a->text_font);
                a->text_font = t_entry.name != nullptr ? static_cast<ZVNameRef>(ZVValueRetain(t_entry.name)) : nullptr;
            }
            if ((t_flags & kZVBlockFlagTextSize) == 0)
            {
                if (!EnsureAttributes())
                    return kZVIOStatusError;
                a = m_attrs;
                a->text_size = t_entry.size;
            }
            if ((t_flags & kZVBlockFlagTextStyle) == 0)
            {
                if (!EnsureAttributes())
                    return kZVIOStatusError;
                a = m_attrs;
                a->text_style = t_entry.style;
            }
        }
    }
    if (t_flags & kZVBlockFlagTextColor)
    {
        ZVColor t_color;
        ZV_TRY(ZVIOReadColor(p_stream, t_color));
        if (!SetTextColor(&t_color))
            return kZVIOStatusError;
        if (t_flags & kZVBlockFileFlagLegacyTextColorName)
        {
            ZV_TRY(ZVIOSkipCString(p_stream, 2));
            m_flags &= ~kZVBlockFileFlagLegacyTextColorName;
        }
    }
    if (t_flags & kZVBlockFlagBackColor)
    {
        ZVColor t_color;
        ZV_TRY(ZVIOReadColor(p_stream, t_color));
        if (!SetBackColor(&t_color))
            return kZVIOStatusError;
        if (p_version < 2000 || (t_flags & kZVBlockFileFlagLegacyBackColorName) != 0)
        {
            ZV_TRY(ZVIOSkipCString(p_stream, 2));
            m_flags &= ~kZVBlockFileFlagLegacyBackColorName;
        }
    }
    a = m_attrs;
    if (t_flags & kZVBlockFlagTextShift)
        ZV_TRY(ZVIOReadInt16(p_stream, reinterpret_cast<int16_t &>(a->text_shift)));
    if (t_flags & kZVBlockFlagLinkText)
        ZV_TRY(s_read_interned(p_stream, t_new_form, a->link_text));
    if (t_flags & kZVBlockFlagImageSource)
        ZV_TRY(s_read_interned(p_stream, t_new_form, a->image_source));
    if (t_flags & kZVBlockFlagMetadata)
        ZV_TRY(s_read_interned(p_stream, t_new_form, a->metadata));
    if (p_extended)
    {
        uint64_t t_position;
        // Reading past the stated end means the length lied: the record is damaged.
        if (!ZVStreamTell(p_stream, t_position) || t_position > t_end || !ZVStreamSeek(p_stream, t_end))
            return kZVIOStatusError;
    }
    if (p_version >= kZVStackFileVersion8100)
    {
        uint32_t t_start, t_size;
        ZV_TRY(ZVIOReadUInt32(p_stream, t_start));
        ZV_TRY(ZVIOReadUInt32(p_stream, t_size));
        if (t_start > 0x7FFFFFFFu || t_size > 0x7FFFFFFFu)
            return kZVIOStatusError;
        m_start = int32_t(t_start);
        m_size = int32_t(t_size);
    }
    else
    {
        uint16_t t_start, t_size;
        ZV_TRY(ZVIOReadUInt16(p_stream, t_start));
        ZV_TRY(ZVIOReadUInt16(p_stream, t_size));
        m_start = t_start;
        m_size = t_size;
    }
    if (m_flags & kZVBlockFileFlagFontIndex)
        m_flags = (m_flags & ~kZVBlockFileFlagFontIndex) ^ kZVBlockFontMask;
    else
        m_flags &= ~kZVBlockFontMask;
    if (m_attrs != nullptr)
    {
        if ((m_flags & kZVBlockFlagTextFont) == 0)
        {
            ZVValueRelease(m_attrs->text_font);
            m_attrs->text_font = nullptr;
        }
        if ((m_flags & kZVBlockFlagTextSize) == 0)
            m_attrs->text_size = 0;
        if ((m_flags & kZVBlockFlagTextStyle) == 0)
            m_attrs->text_style = 0;
    }
    CompactAttributes();
    return kZVIOStatusNormal;
}

// ---- Records read in place.

namespace
{
inline uint32_t s_be16(const uint8_t *p_bytes)
{
    return uint32_t(p_bytes[0]) << 8 | p_bytes[1];
}

inline uint32_t s_be32(const uint8_t *p_bytes)
{
    return uint32_t(p_bytes[0]) << 24 | uint32_t(p_bytes[1]) << 16 | uint32_t(p_bytes[2]) << 8 | p_bytes[3];
}

void s_retain_strings(ZVBlockRecordValues &x_values)
{
    for (ZVStringRef t_text : {x_values.link_text, x_values.image_source, x_values.metadata})
        if (t_text != nullptr)
            ZVValueRetain(t_text);
}

void s_release_strings(ZVBlockRecordValues &x_values)
{
    ZVValueRelease(x_values.link_text);
    ZVValueRelease(x_values.image_source);
    ZVValueRelease(x_values.metadata);
    x_values.link_text = x_values.image_source = x_values.metadata = nullptr;
}

// A new-form string of the record (a variable-width length, then UTF-8) at p_at, interned: the byte after
// it, or null when it does not lie whole before p_end or memory runs out. The place is answered rather than
// moved through a reference, which would keep the reader's place in memory across the whole record.
// A variable-width length at p_at (two bytes, or four when the first has its top bit) followed by that
// many bytes, all before p_end: the byte after the length, or null.
const uint8_t *s_length_in_place(const uint8_t *p_at, const uint8_t *p_end, uint32_t &r_count)
{
    if (p_end - p_at < 2)
        return nullptr;
    uint32_t t_count = s_be16(p_at);
    p_at += 2;
    if (t_count & 0x8000)
    {
        if (p_end - p_at < 2)
            return nullptr;
        t_count = (s_be16(p_at) << 15) | (t_count & 0x7FFF);
        p_at += 2;
    }
    if (uint64_t(p_end - p_at) < t_count)
        return nullptr;
    r_count = t_count;
    return p_at;
}

const uint8_t *s_intern_in_place(const uint8_t *p_at, const uint8_t *p_end, ZVStringRef &r_string)
{
    uint32_t t_count;
    p_at = s_length_in_place(p_at, p_end, t_count);
    if (p_at == nullptr || !ZVIOInternStringBytes(p_at, t_count, r_string))
        return nullptr;
    return p_at + t_count;
}

// Whether p_count bytes (from 8 to ZVBlockRecordMemo::kTextMostBytes) are equal, word by word: the links
// compared are a few words long, shorter than the call a comparison would take.
inline bool s_text_bytes_equal(const uint8_t *p_left, const uint8_t *p_right, uint32_t p_count)
{
    uint64_t t_left, t_right;
    for (uint32_t i = 0; i + 8 < p_count; i += 8)
    {
        memcpy(&t_left, p_left + i, 8);
        memcpy(&t_right, p_right + i, 8);
        if (t_left != t_right)
            return false;
    }
    memcpy(&t_left, p_left + p_count - 8, 8);
    memcpy(&t_right, p_right + p_count - 8, 8);
    return t_left == t_right;
}

// The new-form string at p_at among the texts the memo keeps, found by its bytes or interned and kept there,
// borrowed from the memo: the byte after it; null, with nothing kept, when it does not lie whole before
// p_end, is empty or longer than the memo keeps, or memory runs out.
inline const uint8_t *s_kept_text_in_place(const uint8_t *p_at, const uint8_t *p_end, ZVStringRef &r_string,
                                           ZVBlockRecordMemo &x_memo)
{
    uint32_t t_count;
    const uint8_t *t_bytes = s_length_in_place(p_at, p_end, t_count);
    if (t_bytes == nullptr || t_count == 0 || t_count > ZVBlockRecordMemo::kTextMostBytes)
        return nullptr;
    // Links differ most at their ends.
    uint64_t t_last = 0;
    if (t_count >= 8)
        memcpy(&t_last, t_bytes + t_count - 8, 8);
    else
        memcpy(&t_last, t_bytes, t_count);
    ZVBlockRecordMemo::Text &t_slot = x_memo.texts[((t_last ^ t_count) * 0x9E3779B97F4A7C15ull) >> (64 - 5)];
    static_assert(ZVBlockRecordMemo::kTextCount == 32);
    if (t_slot.value != nullptr && t_slot.length == t_count &&
        (t_count >= 8 ? s_text_bytes_equal(t_slot.bytes, t_bytes, t_count)
                      : memcmp(t_slot.bytes, t_bytes, t_count) == 0)) [[likely]]
    {
        r_string = t_slot.value;
        return t_bytes + t_count;
    }
    ZVStringRef t_text;
    if (!ZVIOInternStringBytes(t_bytes, t_count, t_text))
        return nullptr;
    ZVValueRelease(t_slot.value);
    t_slot.value = t_text;
    t_slot.length = t_count;
    memcpy(t_slot.bytes, t_bytes, t_count);
    r_string = t_text;
    return t_bytes + t_count;
}

// The same, the text found first among those the memo keeps (when given) by its bytes, and kept there.
inline const uint8_t *s_intern_in_place(const uint8_t *p_at, const uint8_t *p_end, ZVStringRef &r_string,
                                        ZVBlockRecordMemo *x_memo)
{
    if (x_memo != nullptr)
        if (const uint8_t *t_after = s_kept_text_in_place(p_at, p_end, r_string, *x_memo))
        {
            ZVValueRetain(r_string);
            return t_after;
        }
    return s_intern_in_place(p_at, p_end, r_string);
}

// Up to eight bytes from the start of a word, the rest masked out.
constexpr uint64_t s_byte_mask(uint32_t p_count)
{
    return p_count >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * p_count)) - 1;
}

inline uint64_t s_word(const uint8_t *p_bytes)
{
    uint64_t t_word;
    memcpy(&t_word, p_bytes, 8);
    return t_word;
}

// Whether the memo's entry holds values and its leading bytes begin p_at (whose first word is p_first); one
// that holds none begins no bytes (see ZVBlockRecordMemo).
inline bool s_entry_begins(const ZVBlockRecordMemo &p_memo, uint32_t p_entry, uint64_t p_first, const uint8_t *p_at)
{
    const ZVBlockRecordMemo::Entry &t_entry = p_memo.entries[p_entry];
    return (p_first & t_entry.masks[0]) == t_entry.words[0] &&
           (s_word(p_at + 8) & t_entry.masks[1]) == t_entry.words[1] &&
           (s_word(p_at + 16) & t_entry.masks[2]) == t_entry.words[2];
}

// The entry of the memo whose leading bytes begin p_at (which has 24 bytes before the window's end), or
// null, r_set then where such bytes are kept.
inline ZVBlockRecordMemo::Entry *s_known_record(ZVBlockRecordMemo &p_memo, const uint8_t *p_at, uint32_t &r_set)
{
    uint64_t t_first = s_word(p_at);
    uint32_t t_next = p_memo.follows[p_memo.last_entry];
    if (s_entry_begins(p_memo, t_next, t_first, p_at)) [[likely]]
    {
        p_memo.last_entry = t_next;
        return &p_memo.entries[t_next];
    }
    // The flags and the font index tell one style from another.
    r_set = uint32_t(((t_first & s_byte_mask(6)) * 0x9E3779B97F4A7C15ull) >> 61);
    for (uint32_t e = 2 * r_set; e < 2 * r_set + 2; e++)
        if (s_entry_begins(p_memo, e, t_first, p_at))
        {
            p_memo.follows[p_memo.last_entry] = uint8_t(e);
            p_memo.last_entry = e;
            return &p_memo.entries[e];
        }
    return nullptr;
}

// Keeps the leading bytes at p_at (the flags word and p_length bytes of fixed fields) with their values.
inline ZVBlockRecordMemo::Entry *s_keep_record(ZVBlockRecordMemo &x_memo, uint32_t p_set, const uint8_t *p_at,
                                               uint32_t p_length, const ZVBlockRecordValues &p_values)
{
    // The entry of the set not written last, the first one while neither is used.
    uint32_t t_entry = 2 * p_set + ((x_memo.used >> (2 * p_set) & 1) == 0 ? 0 : 1 - (x_memo.last >> p_set & 1));
    ZVBlockRecordMemo::Entry &t_kept = x_memo.entries[t_entry];
    for (uint32_t i = 0; i < 3; i++)
    {
        uint32_t t_total = 4 + p_length;
        t_kept.masks[i] = t_total > 8 * i ? s_byte_mask(t_total - 8 * i) : 0;
        t_kept.words[i] = s_word(p_at + 8 * i) & t_kept.masks[i];
    }
    t_kept.length = p_length;
    if ((x_memo.used >> t_entry & 1) != 0 && t_kept.plain != nullptr)
        ZVBlockAttrsRelease(t_kept.plain);
    t_kept.plain = nullptr;
    t_kept.values = p_values;
    t_kept.values.start = t_kept.values.size = 0;
    x_memo.used |= 1u << t_entry;
    x_memo.last = (x_memo.last & ~(1u << p_set)) | ((t_entry & 1) << p_set);
    x_memo.follows[x_memo.last_entry] = uint8_t(t_entry);
    x_memo.last_entry = t_entry;
    // Past the last serial the memo starts again from 1 without its shared records, whose serials could
    // come round again.
    if (++x_memo.serial == 0) [[unlikely]]
    {
        for (uint64_t t_slots = x_memo.shared_used; t_slots != 0; t_slots &= t_slots - 1)
            ZVBlockAttrsRelease(x_memo.shared[__builtin_ctzll(t_slots)].attrs);
        x_memo.shared_used = 0;
        for (ZVBlockRecordMemo::Entry &t_other : x_memo.entries)
            t_other.serial = 0;
        x_memo.serial = 1;
    }
    t_kept.serial = x_memo.serial;
    return &t_kept;
}

// The record after its tag, read from bytes in memory into r_values exactly as ZVBlock::Load reads it from
// the stream (the range halved to code units, as the paragraph then sets it), for a file of version 7000 or
// later whose strings are not enciphered: the byte after it, or null, with nothing kept, when Load must read
// it (the record does not lie whole before p_end, carries the legacy colour names, or is damaged, which Load
// then reports).
// Unchecked (p_checked false), for a record of tag 13 after which the caller has seen kZVBlockRecordMostFixed
// bytes before p_end: the fields of fixed width need no check of their own, only the texts and what follows
// them; and with a memo, leading bytes met before are read as they were then.
constexpr ptrdiff_t kZVBlockRecordMostFixed = 4 + 2 + 6 + 6 + 2 + 8;
template <bool p_checked>
[[gnu::always_inline]] inline const uint8_t *s_read_in_place(const uint8_t *p_at, const uint8_t *p_end,
                                                             uint32_t p_version, bool p_extended,
                                                             const ZVLogicalFontTableView &p_fonts,
                                                             ZVBlockRecordValues &r_values,
                                                             ZVBlockRecordMemo *x_memo,
                                                             ZVBlockRecordMemo::Entry *&r_entry)
{
    const uint8_t *c = p_at;
    r_entry = nullptr;
    const uint8_t *t_attributes_end = nullptr;
    if (p_extended)
    {
        uint32_t t_length;
        c = s_length_in_place(c, p_end, t_length);
        if (c == nullptr)
            return nullptr;
        t_attributes_end = c + t_length;
    }
    size_t t_range_bytes = p_version >= kZVStackFileVersion8100 ? 8 : 4;
    uint32_t t_set = 0;
    ZVBlockRecordMemo::Entry *t_known = !p_checked && x_memo != nullptr ? s_known_record(*x_memo, c, t_set)
                                                                              : nullptr;
    if (t_known != nullptr)
    {
        r_values = t_known->values;
        r_entry = t_known;
        c += 4 + t_known->length;
    }
    else
    {
        if (p_checked && p_end - c < 4)
            return nullptr;
        const uint8_t *t_lead = c;
        uint32_t t_flags = s_be32(c);
        c += 4;
        if (!p_extended)
            t_flags &= ~kZVBlockFlagMetadata;
        t_flags &= ~kZVBlockFlagFlagged;
        if ((t_flags & kZVBlockFlagTextColor) && (t_flags & kZVBlockFileFlagLegacyTextColorName))
            return nullptr;
        if ((t_flags & kZVBlockFlagBackColor) &&
            (p_version < 2000 || (t_flags & kZVBlockFileFlagLegacyBackColorName) != 0))
            return nullptr;

        // Every value is stored, absent ones as nothing: the runs are made from them without asking the flags.
        r_values.link_text = r_values.image_source = r_values.metadata = nullptr;
        r_values.text_font = nullptr;
        r_values.text_size = 0;
        r_values.text_style = 0;
        r_values.text_shift = 0;
        r_values.text_color = {};
        r_values.back_color = {};
        r_values.attributes = (t_flags & kZVBlockAttributeMask & ~kZVBlockFontMask) != 0;
        if (t_flags & kZVBlockFileFlagFontIndex)
        {
            if (p_checked && p_end - c < 2)
                return nullptr;
            const ZVLogicalFontEntry &t_entry = p_fonts.At(s_be16(c));
            c += 2;
            // On disk a clear font bit means the run's own value.
            if ((t_flags & kZVBlockFlagTextFont) == 0)
                r_values.text_font = t_entry.name;
            if ((t_flags & kZVBlockFlagTextSize) == 0)
                r_values.text_size = t_entry.size;
            if ((t_flags & kZVBlockFlagTextStyle) == 0)
                r_values.text_style = t_entry.style;
            if ((t_flags & kZVBlockFontMask) != kZVBlockFontMask)
                r_values.attributes = true;
        }
        if (t_flags & kZVBlockFlagTextColor)
        {
            if (p_checked && p_end - c < 6)
                return nullptr;
            r_values.text_color = {uint16_t(s_be16(c)), uint16_t(s_be16(c + 2)), uint16_t(s_be16(c + 4))};
            c += 6;
        }
        if (t_flags & kZVBlockFlagBackColor)
        {
            if (p_checked && p_end - c < 6)
                return nullptr;
            r_values.back_color = {uint16_t(s_be16(c)), uint16_t(s_be16(c + 2)), uint16_t(s_be16(c + 4))};
            c += 6;
        }
        if (t_flags & kZVBlockFlagTextShift)
        {
            if (p_checked && p_end - c < 2)
                return nullptr;
            r_values.text_shift = int16_t(s_be16(c));
            c += 2;
        }
        if (t_flags & kZVBlockFileFlagFontIndex)
            t_flags = (t_flags & ~kZVBlockFileFlagFontIndex) ^ kZVBlockFontMask;
        else
            t_flags &= ~kZVBlockFontMask;
        r_values.flags = t_flags;
        if (!p_checked && x_memo != nullptr)
            r_entry = s_keep_record(*x_memo, t_set, t_lead, uint32_t(c - t_lead - 4), r_values);
    }
    // The texts keep their bits through the flags' change from the file's form.
    uint32_t t_flags = r_values.flags;
    if ((t_flags & (kZVBlockFlagLinkText | kZVBlockFlagImageSource | kZVBlockFlagMetadata)) != 0 || p_extended)
    {
        if (((t_flags & kZVBlockFlagLinkText) &&
             (c = s_intern_in_place(c, p_end, r_values.link_text, x_memo)) == nullptr) ||
            ((t_flags & kZVBlockFlagImageSource) &&
             (c = s_intern_in_place(c, p_end, r_values.image_source, x_memo)) == nullptr) ||
            ((t_flags & kZVBlockFlagMetadata) &&
             (c = s_intern_in_place(c, p_end, r_values.metadata, x_memo)) == nullptr))
        {
            s_release_strings(r_values);
            return nullptr;
        }
        if (p_extended)
        {
            // Reading past the stated end means the length lied: Load reports the damage.
            if (c > t_attributes_end)
            {
                s_release_strings(r_values);
                return nullptr;
            }
            c = t_attributes_end;
        }
        if (size_t(p_end - c) < t_range_bytes)
        {
            s_release_strings(r_values);
            return nullptr;
        }
    }
    else if (p_checked && size_t(p_end - c) < t_range_bytes)
        return nullptr;
    if (p_version >= kZVStackFileVersion8100)
    {
        uint32_t t_start = s_be32(c);
        uint32_t t_size = s_be32(c + 4);
        if (t_start > 0x7FFFFFFFu || t_size > 0x7FFFFFFFu)
        {
            s_release_strings(r_values);
            return nullptr;
        }
        r_values.start = int32_t(t_start / 2);
        r_values.size = int32_t(t_size / 2);
    }
    else
    {
        r_values.start = int32_t(s_be16(c) / 2);
        r_values.size = int32_t(s_be16(c + 2) / 2);
    }
    return c + t_range_bytes;
}

// A record of the values (whose strings it takes) carved from the slab, held once, for the memo; null when
// memory runs out.
inline ZVBlockAttrs *s_carve_attributes(ZVBlockSlab &x_slab, ZVBlockRecordValues &x_values)
{
    char *t_block;
    size_t t_at;
    if (!x_slab.Carve(ZVBlockAttrs::kCarvedPrefix + sizeof(ZVBlockAttrs), t_block, t_at))
        return nullptr;
    ZVBlockGroupRetain(t_block);
    *reinterpret_cast<uint32_t *>(t_block + t_at) = uint32_t(t_at);
    ZVBlockAttrs *t_attrs = ::new (t_block + t_at + ZVBlockAttrs::kCarvedPrefix) ZVBlockAttrs(x_values);
    t_attrs->holders |= ZVBlockAttrs::kCarved;
    return t_attrs;
}

// The record the memo shares for values read from leading bytes whose entry has the serial, with texts
// (no image source; the link text given in place of the values' own): made and kept when there is none, in
// the first free slot from its home slot on or in the home slot's place; null when memory runs out. The
// strings stay the caller's.
inline ZVBlockAttrs *s_shared_attributes(ZVBlockSlab &x_slab, uint32_t p_serial, const ZVBlockRecordValues &p_values,
                                        ZVStringRef p_link_text)
{
    ZVBlockRecordMemo &x_memo = x_slab.Records();
    constexpr uint32_t kMask = ZVBlockRecordMemo::kSharedCount - 1;
    constexpr uint32_t kProbes = 8;
    static_assert(ZVBlockRecordMemo::kSharedCount == 64);
    uint64_t t_key = (uint64_t(p_serial) << 32) ^ reinterpret_cast<uintptr_t>(p_link_text) ^
                     reinterpret_cast<uintptr_t>(p_values.metadata) >> 4;
    uint32_t t_home = uint32_t((t_key * 0x9E3779B97F4A7C15ull) >> (64 - 6));
    uint32_t t_free = t_home;
    for (uint32_t i = 0; i < kProbes; i++)
    {
        uint32_t t_at = (t_home + i) & kMask;
        if ((x_memo.shared_used >> t_at & 1) == 0)
        {
            t_free = t_at;
            break;
        }
        ZVBlockRecordMemo::Shared &t_kept = x_memo.shared[t_at];
        if (t_kept.serial == p_serial && t_kept.link_text == p_link_text &&
            t_kept.metadata == p_values.metadata) [[likely]]
            return t_kept.attrs;
    }
    ZVBlockRecordValues t_values = p_values;
    t_values.link_text = p_link_text;
    s_retain_strings(t_values);
    ZVBlockAttrs *t_attrs = s_carve_attributes(x_slab, t_values);
    if (t_attrs == nullptr)
    {
        s_release_strings(t_values);
        return nullptr;
    }
    ZVBlockRecordMemo::Shared &t_slot = x_memo.shared[t_free];
    if ((x_memo.shared_used >> t_free & 1) != 0)
        ZVBlockAttrsRelease(t_slot.attrs);
    x_memo.shared_used |= uint64_t(1) << t_free;
    t_slot = {p_serial, p_link_text, p_values.metadata, t_attrs};
    return t_attrs;
}

// The record whose tag is at p_tag, read by s_read_in_place with one bound check for its fixed fields when
// the window holds the most they can take (and then with the memo, when given).
[[gnu::always_inline]] inline const uint8_t *s_read_record_in_place(const uint8_t *p_tag, const uint8_t *p_end,
                                                                    uint32_t p_version,
                                                                    const ZVLogicalFontTableView &p_fonts,
                                                                    ZVBlockRecordValues &r_values,
                                                                    ZVBlockRecordMemo *x_memo,
                                                                    ZVBlockRecordMemo::Entry *&r_entry)
{
    bool t_extended = *p_tag == kZVBlockTagExtended;
    if (!t_extended && p_end - (p_tag + 1) >= kZVBlockRecordMostFixed)
        return s_read_in_place<false>(p_tag + 1, p_end, p_version, false, p_fonts, r_values, x_memo, r_entry);
    return s_read_in_place<true>(p_tag + 1, p_end, p_version, t_extended, p_fonts, r_values, nullptr, r_entry);
}
} // namespace

ZVBlockInPlaceStop ZVBlock::ReadRecordsInPlace(ZVStreamRef p_stream, uint32_t p_version, ZVBlockRecordValues *r_values,
                                               uint32_t p_room, uint32_t &r_count)
{
    r_count = 0;
    // The table does not change while records are read.
    ZVLogicalFontTableView t_fonts = ZVLogicalFontTableGetView();
    for (;;)
    {
        const uint8_t *t_next = ZVStreamPeekReadBytes(p_stream, 1);
        if (t_next == nullptr)
            return ZVBlockInPlaceStop::kStream;
        uint8_t t_tag = *t_next;
        if (t_tag != kZVBlockTag && t_tag != kZVBlockTagExtended)
            return ZVBlockInPlaceStop::kEndOfRuns;
        if (r_count == p_room)
            return ZVBlockInPlaceStop::kFull;
        ZVBlockRecordMemo::Entry *t_entry;
        const uint8_t *t_after = s_read_record_in_place(t_next, ZVStreamWindowsOf(p_stream).read_end, p_version,
                                                        t_fonts, r_values[r_count], nullptr, t_entry);
        if (t_after == nullptr)
            return ZVBlockInPlaceStop::kStream;
        ZVStreamTakeReadBytes(p_stream, size_t(t_after - t_next));
        r_count += 1;
    }
}

// Most records repeat the leading bytes of the record the entry after the last one found was kept for, and
// carry no text or only a link: those are read here from the entry itself, the run made at once with the
// record its values share. Every other record goes the way s_read_record_in_place reads it.
template <bool p_wide>
const uint8_t *ZVBlock::ReadRunsAt(ZVParagraph *p_paragraph, const uint8_t *p_at, const uint8_t *p_end,
                                   uint32_t p_version, const ZVLogicalFontTableView &p_fonts, ZVBlockSlab &x_slab,
                                   ZVBlock *&x_runs, ZVBlockTiling &x_tiling, ZVBlockInPlaceStop &r_stop,
                                   bool &r_failed)
{
    r_failed = false;
    const uint8_t *t_end = p_end;
    const ZVLogicalFontTableView &t_fonts = p_fonts;
    ZVBlockRecordMemo &x_memo = x_slab.Records();
    constexpr size_t kRangeBytes = p_wide ? 8 : 4;
    // The ring's head and the tiling live here meanwhile, where the stores of the runs being made cannot
    // reach them. (Keeping more of the reader's state so, the slab's place and the ring's tail, took more
    // instructions than it saved: the loop then ran out of registers.)
    ZVListNode *t_head = x_runs;
    ZVBlockTiling t_tiling = x_tiling;
    const uint8_t *c = p_at;
    ZVBlockInPlaceStop t_stop = ZVBlockInPlaceStop::kStream;
    while (c != t_end)
    {
        uint8_t t_tag = *c;
        uint32_t t_next = x_memo.follows[x_memo.last_entry];
        ZVBlock *t_run;
        bool t_known = t_tag == kZVBlockTag && t_end - (c + 1) >= kZVBlockRecordMostFixed &&
                       s_entry_begins(x_memo, t_next, s_word(c + 1), c + 1) &&
                       (x_memo.entries[t_next].values.flags & kZVBlockFlagImageSource) == 0;
        if (t_known) [[likely]]
        {
            ZVBlockRecordMemo::Entry &t_entry = x_memo.entries[t_next];
            uint32_t t_flags = t_entry.values.flags;
            const uint8_t *t_at = c + 1 + 4 + t_entry.length;
            // The link, borrowed from the memo. The fixed fields lie in the window, but the link may reach
            // past it; one the memo does not keep is read as every other record is.
            ZVStringRef t_link = nullptr;
            if ((t_flags & kZVBlockFlagLinkText) != 0 &&
                ((t_at = s_kept_text_in_place(t_at, t_end, t_link, x_memo)) == nullptr ||
                 size_t(t_end - t_at) < kRangeBytes)) [[unlikely]]
                goto general;
            uint32_t t_start_bytes, t_size_bytes;
            if constexpr (p_wide)
            {
                t_start_bytes = s_be32(t_at);
                t_size_bytes = s_be32(t_at + 4);
                if (t_start_bytes > 0x7FFFFFFFu || t_size_bytes > 0x7FFFFFFFu)
                    goto general;
            }
            else
            {
                t_start_bytes = s_be16(t_at);
                t_size_bytes = s_be16(t_at + 2);
            }
            x_memo.last_entry = t_next;
            // The record the run shares: the memo's for its values and link, or its entry's without one.
            ZVBlockAttrs *t_attrs = t_entry.plain;
            if (t_link != nullptr || (t_entry.values.attributes && t_attrs == nullptr)) [[unlikely]]
            {
                if (t_link != nullptr)
                    t_attrs = s_shared_attributes(x_slab, t_entry.serial, t_entry.values, t_link);
                else
                {
                    ZVBlockRecordValues t_values = t_entry.values;
                    t_attrs = t_entry.plain = s_carve_attributes(x_slab, t_values);
                }
                if (t_attrs == nullptr)
                {
                    r_failed = true;
                    break;
                }
            }
            else if (!t_entry.values.attributes)
                t_attrs = nullptr;
            size_t t_place;
            char *t_block;
            if (!x_slab.Carve(kZVBlockPlainSlot, t_block, t_place)) [[unlikely]]
            {
                r_failed = true;
                break;
            }
            ZVBlockGroupRetain(t_block);
            if (t_attrs != nullptr)
                t_attrs->holders += 1;
            int32_t t_run_start = int32_t(t_start_bytes / 2);
            int32_t t_run_size = int32_t(t_size_bytes / 2);
            t_run = MakeLoadedAt(t_block, t_place, p_paragraph, t_flags, t_run_start, t_run_size, t_attrs, false);
            t_tiling.Add(t_run_start, t_run_size);
            c = t_at + kRangeBytes;
        }
        else
        {
        general:
            if (t_tag != kZVBlockTag && t_tag != kZVBlockTagExtended)
            {
                t_stop = ZVBlockInPlaceStop::kEndOfRuns;
                break;
            }
            x_memo.guesses_missed += t_tag == kZVBlockTag;
            t_run = ReadRecordInPlaceIntoSlab(c, t_end, p_paragraph, p_version, t_fonts, x_slab, r_failed);
            if (t_run == nullptr)
                break;
            t_run->MarkUnicode();
            t_tiling.Add(t_run->GetStart(), t_run->GetSize());
        }
        t_run->AppendTo(t_head);
    }
    x_runs = static_cast<ZVBlock *>(t_head);
    x_tiling = t_tiling;
    r_stop = t_stop;
    return c;
}

template const uint8_t *ZVBlock::ReadRunsAt<true>(ZVParagraph *, const uint8_t *, const uint8_t *, uint32_t,
                                                  const ZVLogicalFontTableView &, ZVBlockSlab &, ZVBlock *&,
                                                  ZVBlockTiling &, ZVBlockInPlaceStop &, bool &);
template const uint8_t *ZVBlock::ReadRunsAt<false>(ZVParagraph *, const uint8_t *, const uint8_t *, uint32_t,
                                                   const ZVLogicalFontTableView &, ZVBlockSlab &, ZVBlock *&,
                                                   ZVBlockTiling &, ZVBlockInPlaceStop &, bool &);

ZVBlock *ZVBlock::ReadRecordInPlaceIntoSlab(const uint8_t *&x_at, const uint8_t *p_end, ZVParagraph *p_paragraph,
                                            uint32_t p_version, const ZVLogicalFontTableView &p_fonts,
                                            ZVBlockSlab &x_slab, bool &r_failed)
{
    ZVBlockRecordValues t_values;
    ZVBlockRecordMemo::Entry *t_entry;
    const uint8_t *t_after = s_read_record_in_place(x_at, p_end, p_version, p_fonts, t_values, &x_slab.Records(), t_entry);
    if (t_after == nullptr)
        return nullptr;
    // Runs whose record the memo knew share their attributes with the runs of the same values before.
    ZVBlockAttrs *t_shared = nullptr;
    if (t_entry != nullptr && t_values.attributes && (t_values.flags & kZVBlockFlagImageSource) == 0)
    {
        if ((t_values.flags & (kZVBlockFlagLinkText | kZVBlockFlagMetadata)) != 0)
            t_shared = s_shared_attributes(x_slab, t_entry->serial, t_values, t_values.link_text);
        else if ((t_shared = t_entry->plain) == nullptr)
            t_shared = t_entry->plain = s_carve_attributes(x_slab, t_values);
        if (t_shared == nullptr)
        {
            s_release_strings(t_values);
            r_failed = true;
            return nullptr;
        }
    }
    char *t_block;
    size_t t_at;
    if (!x_slab.Carve(t_shared != nullptr ? kZVBlockPlainSlot : SlotSize(t_values), t_block, t_at))
    {
        s_release_strings(t_values);
        r_failed = true;
        return nullptr;
    }
    ZVBlockGroupRetain(t_block);
    ZVBlock *t_run;
    if (t_shared != nullptr)
    {
        t_run = MakeSharingAt(t_block, t_at, p_paragraph, t_values, t_shared);
        if ((t_values.flags & (kZVBlockFlagLinkText | kZVBlockFlagMetadata)) != 0)
            s_release_strings(t_values);
    }
    else
        t_run = MakeAt(t_block, t_at, p_paragraph, t_values);
    x_at = t_after;
    return t_run;
}

ZVBlockInPlaceStop ZVBlock::ReadRecordsIntoSlab(ZVParagraph *p_paragraph, ZVStreamRef p_stream, uint32_t p_version,
                                                ZVBlockSlab &x_slab, ZVBlock *&x_runs, ZVBlockTiling &x_tiling,
                                                bool &r_failed)
{
    r_failed = false;
    const uint8_t *t_start = ZVStreamPeekReadBytes(p_stream, 1);
    if (t_start == nullptr)
        return ZVBlockInPlaceStop::kStream;
    // Nothing but these records reads the window meanwhile: what they took is taken from it once, at the end.
    const uint8_t *t_end = ZVStreamWindowsOf(p_stream).read_end;
    ZVLogicalFontTableView t_fonts = ZVLogicalFontTableGetView();
    ZVBlockInPlaceStop t_stop;
    const uint8_t *t_after =
        p_version >= kZVStackFileVersion8100
            ? ReadRunsAt<true>(p_paragraph, t_start, t_end, p_version, t_fonts, x_slab, x_runs, x_tiling, t_stop,
                               r_failed)
            : ReadRunsAt<false>(p_paragraph, t_start, t_end, p_version, t_fonts, x_slab, x_runs, x_tiling, t_stop,
                                r_failed);
    ZVStreamTakeReadBytes(p_stream, size_t(t_after - t_start));
    return t_stop;
}

void ZVBlockReleaseRecordValues(ZVBlockRecordValues *x_values, uint32_t p_count)
{
    for (uint32_t i = 0; i < p_count; i++)
        s_release_strings(x_values[i]);
}

ZVIOStatus ZVBlock::LoadRecords(ZVParagraph *p_paragraph, ZVStreamRef p_stream, uint32_t p_version,
                                ZVBlock *&x_runs, ZVBlockSlab *x_slab, ZVBlockTiling *x_tiling)
{
    ZVBlockTiling t_untold;
    ZVBlockTiling &t_tiling = x_tiling != nullptr ? *x_tiling : t_untold;
    // Runs read in place wait here to be made together, in the order of their records.
    ZVBlockRecordValues t_values[kZVBlockRecordBatch];
    bool t_in_place = !ZVRecordCipherHasKey();
    for (;;)
    {
        uint32_t t_count = 0;
        ZVBlockInPlaceStop t_stop = ZVBlockInPlaceStop::kStream;
        if (t_in_place && x_slab != nullptr)
        {
            bool t_failed;
            t_stop = ReadRecordsIntoSlab(p_paragraph, p_stream, p_version, *x_slab, x_runs, t_tiling, t_failed);
            if (t_failed)
                return kZVIOStatusError;
        }
        else if (t_in_place)
            t_stop = ReadRecordsInPlace(p_stream, p_version, t_values, kZVBlockRecordBatch, t_count);
        if (t_count != 0)
        {
            ZVBlock *t_group = CreateGroup(p_paragraph, t_values, t_count);
            if (t_group == nullptr)
            {
                ZVBlockReleaseRecordValues(t_values, t_count);
                return kZVIOStatusError;
            }
            t_group->AppendTo(x_runs);
        }
        if (t_stop == ZVBlockInPlaceStop::kEndOfRuns)
            return kZVIOStatusNormal;
        if (t_stop == ZVBlockInPlaceStop::kFull)
            continue;
        // The next record, or what ends the runs, through the stream.
        uint8_t t_tag;
        if (ZVIOReadUInt8(p_stream, t_tag) != kZVIOStatusNormal)
            return kZVIOStatusNormal; // the end of the data ends the paragraph; the caller's next read reports it
        if (t_tag != kZVBlockTag && t_tag != kZVBlockTagExtended)
            return ZVIOUnreadByte(p_stream);
        ZVBlock *t_run;
        ZV_TRY(ReadRecord(p_paragraph, p_stream, p_version, t_tag == kZVBlockTagExtended, t_run));
        t_run->SetRange(t_run->GetStart() / 2, t_run->GetSize() / 2);
        if (x_tiling != nullptr)
        {
            t_run->MarkUnicode();
            x_tiling->Add(t_run->GetStart(), t_run->GetSize());
        }
        t_run->AppendTo(x_runs);
    }
}

uint32_t ZVBlock::GetMinimumFileVersion() const
{
    if (2 * int64_t(m_start) > 65535 || 2 * int64_t(m_size) > 65535)
        return kZVStackFileVersion8100;
    return kZVStackFileVersion2400;
}

