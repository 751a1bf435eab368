// The paragraph record of stack files (tags 12 and 26) and the attribute record inside tag 26.
//
// Paragraph: tag; the text (the new string form from 7000; before it a counted string with a 16-bit
// length of its bytes plus a NUL, holding native characters or big-endian UTF-16); for tag 26 the
// attribute record; then one run record per run. Old files store run ranges in bytes of the stored text,
// from which the text is rebuilt run by run.
//
// Attributes: a variable-width length of what follows, the presence word, then each present value in a
// fixed order; later engines may append more, which the length lets a reader skip.

#include <cstring>
#include <initializer_list>
#include <new>

#include "engine/objects/object_record.h"
#include "engine/objects/object_stream.h"
#include "engine/objects/record_cipher.h"
#include "engine/objects/record_window.h"
#include "engine/stacks/logical_font_table.h"
#include "engine/text/paragraph.h"
#include "engine/text/prepared_paragraph_records.h"
#include "foundation/memory.h"
#include "foundation/stream.h"
#include "foundation/stream_window.h"
#include "foundation/string.h"
#include "foundation/string_bytes.h"
#include "foundation/string_edit.h"
#include "engine/objects/io_try.h"

// The presence bits whose values travel in the layout word (item 3).
static constexpr uint32_t kZVParagraphLayoutWordBits = 0x5803;
// A legacy counted text holds at most this many bytes before its NUL.
static constexpr uint32_t kZVParagraphLegacyTextLimit = 65534;

// ---- Attribute record.

static bool s_measure_metadata(ZVStringRef p_string, bool p_new_form, uint32_t &r_size)
{
    if (p_string == nullptr || ZVStringIsEmpty(p_string))
    {
        r_size = 2;
        return true;
    }
    uint32_t t_count;
    if (p_new_form)
    {
        char *t_bytes;
        if (!ZVStringConvertToUTF8(p_string, t_bytes, t_count))
            return false;
        ZVMemoryDeallocate(t_bytes);
        r_size = (t_count < 0x4000 ? 2 : 4) + t_count;
        return true;
    }
    char_t *t_native;
    if (!ZVStringConvertToNative(p_string, t_native, t_count))
        return false;
    ZVMemoryDeallocate(t_native);
    r_size = 2 + (t_count > 65534 ? 65534 : t_count) + 1;
    return true;
}

ZVIOStatus ZVParagraph::SaveAttributes(ZVStreamRef p_stream, uint32_t p_version) const
{
    static const ZVParagraphAttrs kNone;
    const ZVParagraphAttrs *a = m_attrs != nullptr ? m_attrs : &kNone;
    bool t_new_form = p_version >= kZVStackFileVersion7000;
    uint32_t f = a->flags;

    uint32_t t_length = 2;
    if (f & kZVParagraphLayoutWordBits)
        t_length += 2;
    if (f & kZVParagraphAttrBorderWidth)
        t_length += 1;
    if (f & (kZVParagraphAttrFirstIndent | kZVParagraphAttrListIndent))
        t_length += 2;
    for (uint32_t t_bit : {kZVParagraphAttrLeftIndent, kZVParagraphAttrRightIndent, kZVParagraphAttrSpaceAbove,
                           kZVParagraphAttrSpaceBelow})
        if (f & t_bit)
            t_length += 2;
    if (f & kZVParagraphAttrTabStops)
        t_length += 2 + 2 * uint32_t(a->tab_count);
    if (f & kZVParagraphAttrBackgroundColor)
        t_length += 4;
    if (f & kZVParagraphAttrBorderColor)
        t_length += 4;
    if (f & kZVParagraphAttrPadding)
        t_length += 1;
    if (f & kZVParagraphAttrExtendedMask)
        t_length += 2;
    if (f & kZVParagraphAttrMetadata)
    {
        uint32_t t_size;
        if (!s_measure_metadata(a->metadata, t_new_form, t_size))
            return kZVIOStatusError;
        t_length += t_size;
    }
    if (f & kZVParagraphAttrListIndex)
        t_length += 2;
    if (f & kZVParagraphAttrTabAlign)
        t_length += 2 + uint32_t(a->tab_alignment_count);

    ZV_TRY(ZVIOWriteVarLength(p_stream, t_length));
    ZV_TRY(ZVIOWriteUInt16(p_stream, uint16_t(f & 0xFFFF)));
    if (f & kZVParagraphLayoutWordBits)
    {
        uint32_t t_word = ((f >> kZVParagraphAttrTextAlignShift) & 0x3) |
                          (((f >> kZVParagraphAttrListStyleShift) & 0xF) << 2) |
                          (((f >> kZVParagraphAttrListDepthShift) & 0xF) << 6);
        if (a->switches & kZVParagraphSwitchVGrid)
            t_word |= 1u << 10;
        if (a->switches & kZVParagraphSwitchHGrid)
            t_word |= 1u << 11;
        if (a->switches & kZVParagraphSwitchDontWrap)
            t_word |= 1u << 12;
        ZV_TRY(ZVIOWriteUInt16(p_stream, uint16_t(t_word)));
    }
    if (f & kZVParagraphAttrBorderWidth)
        ZV_TRY(ZVIOWriteUInt8(p_stream, a->border_width));
    if (f & (kZVParagraphAttrFirstIndent | kZVParagraphAttrListIndent))
        ZV_TRY(ZVIOWriteInt16(p_stream, a->indent));
    if (f & kZVParagraphAttrLeftIndent)
        ZV_TRY(ZVIOWriteInt16(p_stream, a->left_indent));
    if (f & kZVParagraphAttrRightIndent)
        ZV_TRY(ZVIOWriteInt16(p_stream, a->right_indent));
    if (f & kZVParagraphAttrSpaceAbove)
        ZV_TRY(ZVIOWriteInt16(p_stream, a->space_above));
    if (f & kZVParagraphAttrSpaceBelow)
        ZV_TRY(ZVIOWriteInt16(p_stream, a->space_below));
    if (f & kZVParagraphAttrTabStops)
    {
        ZV_TRY(ZVIOWriteUInt16(p_stream, a->tab_count));
        for (uint32_t i = 0; i < a->tab_count; i++)
            ZV_TRY(ZVIOWriteUInt16(p_stream, a->tabs[i]));
    }
    if (f & kZVParagraphAttrBackgroundColor)
        ZV_TRY(ZVIOWriteUInt32(p_stream, a->background_color));
    if (f & kZVParagraphAttrBorderColor)
        ZV_TRY(ZVIOWriteUInt32(p_stream, a->border_color));
    if (f & kZVParagraphAttrPadding)
        ZV_TRY(ZVIOWriteUInt8(p_stream, a->padding));
    if (f & kZVParagraphAttrExtendedMask)
        ZV_TRY(ZVIOWriteUInt16(p_stream, uint16_t((f >> 16) & 0xF)));
    if (f & kZVParagraphAttrMetadata)
        ZV_TRY(ZVIOWriteStringForm(p_stream, a->metadata != nullptr ? a->metadata : kZVEmptyString, t_new_form, 2));
    if (f & kZVParagraphAttrListIndex)
        ZV_TRY(ZVIOWriteUInt16(p_stream, a->list_index));
    if (f & kZVParagraphAttrTabAlign)
    {
        ZV_TRY(ZVIOWriteUInt16(p_stream, a->tab_alignment_count));
        for (uint32_t i = 0; i < a->tab_alignment_count; i++)
            ZV_TRY(ZVIOWriteInt8(p_stream, int8_t(a->tab_alignments[i])));
    }
    return kZVIOStatusNormal;
}

// Bytes of the record left before its stated end.
static bool s_remaining(ZVStreamRef p_stream, uint64_t p_end, uint64_t &r_left)
{
    uint64_t t_position;
    if (!ZVStreamTell(p_stream, t_position) || t_position > p_end)
        return false;
    r_left = p_end - t_position;
    return true;
}

ZVIOStatus ZVParagraph::LoadAttributes(ZVStreamRef p_stream, uint32_t p_version)
{
    bool t_new_form = p_version >= kZVStackFileVersion7000;
    uint32_t t_length;
    ZV_TRY(ZVIOReadVarLength(p_stream, t_length));
    uint64_t t_start;
    if (!ZVStreamTell(p_stream, t_start))
        return kZVIOStatusError;
    size_t t_available;
    if (ZVStreamGetAvailableForRead(p_stream, t_available) && t_length > t_available)
        return kZVIOStatusError;
    uint64_t t_end = t_start + t_length;

    if (!EnsureAttributes())
        return kZVIOStatusError;
    ZVParagraphAttrs *a = m_attrs;
    uint16_t t_word;
    ZV_TRY(ZVIOReadUInt16(p_stream, t_word));
    a->flags = t_word;
    uint32_t f = t_word;
    if (f & kZVParagraphLayoutWordBits)
    {
        uint16_t t_layout;
        ZV_TRY(ZVIOReadUInt16(p_stream, t_layout));
        a->flags |= (uint32_t(t_layout & 0x3) << kZVParagraphAttrTextAlignShift) |
                    (uint32_t((t_layout >> 2) & 0xF) << kZVParagraphAttrListStyleShift) |
                    (uint32_t((t_layout >> 6) & 0xF) << kZVParagraphAttrListDepthShift);
        if (t_layout & (1u << 10))
            a->switches |= kZVParagraphSwitchVGrid;
        if (t_layout & (1u << 11))
            a->switches |= kZVParagraphSwitchHGrid;
        if (t_layout & (1u << 12))
            a->switches |= kZVParagraphSwitchDontWrap;
    }
    if (f & kZVParagraphAttrBorderWidth)
        ZV_TRY(ZVIOReadUInt8(p_stream, a->border_width));
    if (f & (kZVParagraphAttrFirstIndent | kZVParagraphAttrListIndent))
        ZV_TRY(ZVIOReadInt16(p_stream, a->indent));
    if (f & kZVParagraphAttrLeftIndent)
        ZV_TRY(ZVIOReadInt16(p_stream, a->left_indent));
    if (f & kZVParagraphAttrRightIndent)
        ZV_TRY(ZVIOReadInt16(p_stream, a->right_indent));
    if (f & kZVParagraphAttrSpaceAbove)
        ZV_TRY(ZVIOReadInt16(p_stream, a->space_above));
    if (f & kZVParagraphAttrSpaceBelow)
        ZV_TRY(ZVIOReadInt16(p_stream, a->space_below));
    if (f & kZVParagraphAttrTabStops)
    {
        uint16_t t_count;
        ZV_TRY(ZVIOReadUInt16(p_stream, t_count));
        uint64_t t_left;
        if (!s_remaining(p_stream, t_end, t_left) || 2 * uint64_t(t_count) > t_left)
            return kZVIOStatusError;
        if (t_count != 0)
        {
            uint16_t *t_tabs;
            if (!ZVMemoryAllocate(sizeof(uint16_t) * t_count, t_tabs))
                return kZVIOStatusError;
            a->tabs = t_tabs;
            for (uint32_t i = 0; i < t_count; i++)
            {
                ZVIOStatus t_status = ZVIOReadUInt16(p_stream, t_tabs[i]);
                a->tab_count = uint16_t(i + (t_status == kZVIOStatusNormal ? 1 : 0));
                if (t_status != kZVIOStatusNormal)
                    return t_status;
            }
        }
    }
    if (f & kZVParagraphAttrBackgroundColor)
        ZV_TRY(ZVIOReadUInt32(p_stream, a->background_color));
    if (f & kZVParagraphAttrBorderColor)
        ZV_TRY(ZVIOReadUInt32(p_stream, a->border_color));
    if (f & kZVParagraphAttrPadding)
        ZV_TRY(ZVIOReadUInt8(p_stream, a->padding));

    uint64_t t_left;
    if (!s_remaining(p_stream, t_end, t_left))
        return kZVIOStatusError;
    if (t_left >= 2)
    {
        uint16_t t_extended;
        ZV_TRY(ZVIOReadUInt16(p_stream, t_extended));
        a->flags |= uint32_t(t_extended & 0xF) << 16;
        if (t_extended & 0x1)
            a->switches |= kZVParagraphSwitchHidden;
        if (t_extended & 0x2)
        {
            ZV_TRY(ZVIOReadInternedStringForm(p_stream, t_new_form, 2, a->metadata));
        }
        if (t_extended & 0x4)
            ZV_TRY(ZVIOReadUInt16(p_stream, a->list_index));
        if (t_extended & 0x8)
        {
            uint16_t t_count;
            ZV_TRY(ZVIOReadUInt16(p_stream, t_count));
            if (!s_remaining(p_stream, t_end, t_left) || t_count > t_left)
                return kZVIOStatusError;
            if (t_count != 0)
            {
                int32_t *t_alignments;
                if (!ZVMemoryAllocate(sizeof(int32_t) * t_count, t_alignments))
                    return kZVIOStatusError;
                a->tab_alignments = t_alignments;
                for (uint32_t i = 0; i < t_count; i++)
                {
                    int8_t t_value;
                    ZVIOStatus t_status = ZVIOReadInt8(p_stream, t_value);
                    if (t_status != kZVIOStatusNormal)
                        return t_status;
                    t_alignments[i] = t_value;
                    a->tab_alignment_count = uint16_t(i + 1);
                }
            }
        }
    }
    // The stated end: records of later engines carry more, which is passed over.
    if (!s_remaining(p_stream, t_end, t_left) || !ZVStreamSeek(p_stream, t_end))
        return kZVIOStatusError;
    return kZVIOStatusNormal;
}

// ---- Paragraph record.

uint32_t ZVParagraph::GetFileVersionHolding(uint32_t p_version)
{
    if (p_version >= kZVStackFileVersion8100 || m_text == nullptr)
        return p_version;
    MergeRuns();
    uint32_t t_length = ZVStringGetLength(m_text);
    if (p_version < kZVStackFileVersion7000)
    {
        // Legacy ranges count the stored bytes, so a text that fits its 16-bit count has runs that fit too.
        uint64_t t_bytes = ZVStringCanBeNative(m_text) ? t_length : 2 * uint64_t(t_length);
        if (t_bytes <= kZVParagraphLegacyTextLimit)
            return p_version;
        p_version = kZVStackFileVersion7000;
    }
    ZVBlock *t_head = GetRuns();
    if (t_head == nullptr)
        return p_version;
    ZVBlock *t_run = t_head;
    do
    {
        if (t_run->GetMinimumFileVersion() > p_version)
            return kZVStackFileVersion8100;
        t_run = t_run->NextRun();
    } while (t_run != t_head);
    return p_version;
}

ZVIOStatus ZVParagraph::Save(ZVStreamRef p_stream, uint32_t p_version)
{
    ZVBlockFontMemo t_fonts;
    return Save(p_stream, p_version, t_fonts);
}

bool ZVParagraph::PutPlainRecordHead(uint8_t *r_out, size_t p_room, size_t &r_length) const
{
    // Save writes such a text, short or long, as a one-word length and its bytes after the tag.
    uint32_t t_count = 0;
    const char_t *t_chars = m_text != nullptr ? ZVStringPeekNativeChars(m_text, t_count) : nullptr;
    if (m_attrs != nullptr || t_chars == nullptr || t_count >= 0x4000 || p_room < size_t(t_count) + 3)
        return false;
    uint8_t *t_end = ZVRecordPutText(r_out, t_chars, t_count, true, kZVParagraphTag);
    if (t_end == nullptr)
        return false;
    r_length = size_t(t_end - r_out);
    return true;
}

ZVIOStatus ZVParagraph::Save(ZVStreamRef p_stream, uint32_t p_version, ZVBlockFontMemo &x_fonts)
{
    // The runs are merged as they are written (ZVBlock::SaveRuns), once no helper is writing them ahead.
    ZVPreparedParagraphRecordsSettle(this);
    ZVBlock *t_head = GetRuns();
    if (t_head == nullptr || m_text == nullptr)
        return kZVIOStatusError;
    bool t_with_attributes = p_version >= kZVStackFileVersion5500 && m_attrs != nullptr;
    uint8_t t_tag = t_with_attributes ? kZVParagraphTagWithAttributes : kZVParagraphTag;
    bool t_new_form = p_version >= kZVStackFileVersion7000;
    // The record written ahead for this paragraph, as the rest of this would write it, is copied.
    const uint8_t *t_prepared;
    uint32_t t_prepared_length;
    if (t_new_form && !ZVRecordCipherHasKey() && ZVPreparedParagraphRecordsTake(this, t_prepared, t_prepared_length))
        return ZVStreamWrite(p_stream, t_prepared, t_prepared_length) ? kZVIOStatusNormal : kZVIOStatusError;
    // Most paragraphs of the new form go into the window in one step, the tag before the text as a typed
    // value's goes before its text (that path takes no empty text, nor any while a key is set).
    bool t_written = t_new_form && !ZVRecordCipherHasKey() && ZVIOWriteStringInWindow(p_stream, m_text, true, t_tag);
    if (!t_written)
        ZV_TRY(ZVIOWriteUInt8(p_stream, t_tag));
    if (t_new_form)
    {
        if (!t_written)
            ZV_TRY(ZVIOWriteString(p_stream, m_text));
    }
    else
    {
        uint32_t t_length = ZVStringGetLength(m_text);
        bool t_native = ZVStringCanBeNative(m_text);
        uint64_t t_bytes = t_native ? t_length : 2 * uint64_t(t_length);
        // The 16-bit length cannot count more; cutting would leave runs pointing past the text, so the
        // old format refuses such a paragraph.
        if (t_bytes > kZVParagraphLegacyTextLimit)
            return kZVIOStatusError;
        if (t_native)
        {
            uint32_t t_count;
            const char_t *t_chars = ZVStringGetNativeCharPtrAndLength(m_text, t_count);
            char_t *t_copy = nullptr;
            if (t_chars == nullptr && t_length != 0)
            {
                if (!ZVStringConvertToNative(m_text, t_copy, t_count))
                    return kZVIOStatusError;
                t_chars = t_copy;
            }
            ZVIOStatus t_status = ZVIOWriteCStringCore(p_stream, t_chars, t_length, 2, true);
            ZVMemoryDeallocate(t_copy);
            ZV_TRY(t_status);
        }
        else
        {
            char_t *t_pairs;
            if (!ZVMemoryAllocate(size_t(t_bytes), t_pairs))
                return kZVIOStatusError;
            for (uint32_t i = 0; i < t_length; i++)
            {
                unichar_t t_unit = ZVStringGetCharAtIndex(m_text, i);
                t_pairs[2 * i] = char_t(t_unit >> 8);
                t_pairs[2 * i + 1] = char_t(t_unit & 0xFF);
            }
            ZVIOStatus t_status = ZVIOWriteCStringCore(p_stream, t_pairs, uint32_t(t_bytes), 2, true);
            ZVMemoryDeallocate(t_pairs);
            ZV_TRY(t_status);
        }
    }
    if (t_with_attributes)
        ZV_TRY(SaveAttributes(p_stream, p_version));
    bool t_merged;
    ZVIOStatus t_status = ZVBlock::SaveRuns(m_runs, p_stream, p_version, x_fonts, t_merged);
    if (t_merged)
    {
        MarkRunsChanged();
        SetNeedsLayout(true);
    }
    return t_status;
}

// Appends the bytes [p_from, p_from + p_count) of an old record's text as native characters, translated
// from the Mac set when the file was written with it.
static bool s_append_native(ZVStringRef x_text, const char *p_bytes, uint32_t p_count)
{
    if (!ZVStackFileCharsetFlag)
        return ZVStringAppendNativeChars(x_text, reinterpret_cast<const char_t *>(p_bytes), p_count);
    for (uint32_t i = 0; i < p_count; i++)
        if (!ZVStringAppendNativeChar(x_text, char_t(ZVMacCharTable[uint8_t(p_bytes[i])])))
            return false;
    return true;
}

ZVIOStatus ZVParagraph::Load(ZVStreamRef p_stream, uint32_t p_version, bool p_with_attributes)
{
    bool t_new_form = p_version >= kZVStackFileVersion7000;
    char *t_buffer = nullptr;
    uint32_t t_buffer_length = 0;
    if (t_new_form)
    {
        ZVStringRef t_text;
        ZV_TRY(ZVIOReadString(p_stream, t_text));
        ZVStringRef t_mutable;
        if (!ZVStringMutableCopyAndRelease(t_text, t_mutable))
            return kZVIOStatusError;
        ZVValueRelease(m_text);
        m_text = t_mutable;
    }
    else
        ZV_TRY(ZVIOReadCStringRaw(p_stream, 2, t_buffer, t_buffer_length));

    struct BufferHolder
    {
        char *bytes;
        ~BufferHolder() { ZVMemoryDeallocate(bytes); }
    } t_holder{t_buffer};

    ClearLayout();
    DeleteRuns();
    FreeAttributes();
    if (!t_new_form)
    {
        ZVValueRelease(m_text);
        m_text = nullptr;
        if (!ZVStringCreateMutable(t_buffer_length, m_text))
            return kZVIOStatusError;
    }

    if (p_with_attributes)
        ZV_TRY(LoadAttributes(p_stream, p_version));

    if (t_new_form)
        ZV_TRY(ZVBlock::LoadRecords(this, p_stream, p_version, m_runs));
    else
        for (;;)
        {
            uint8_t t_tag;
            if (ZVIOReadUInt8(p_stream, t_tag) != kZVIOStatusNormal)
                break; // the end of the data ends the paragraph; the caller's next read reports it
            if (t_tag != kZVBlockTag && t_tag != kZVBlockTagExtended)
            {
                ZV_TRY(ZVIOUnreadByte(p_stream));
                break;
            }
            ZVBlock *t_run;
            ZV_TRY(ZVBlock::ReadRecord(this, p_stream, p_version, t_tag == kZVBlockTagExtended, t_run));
            // Old records: the run's range counts bytes of the stored text, whose pieces are native or UTF-16.
            uint32_t t_from = uint32_t(t_run->GetStart());
            uint32_t t_count = uint32_t(t_run->GetSize());
            if (t_from > t_buffer_length)
            {
                delete t_run;
                return kZVIOStatusError;
            }
            if (t_count > t_buffer_length - t_from)
                t_count = t_buffer_length - t_from;
            uint32_t t_before = ZVStringGetLength(m_text);
            bool t_ok = true;
            if (t_run->GetFlag(kZVBlockFlagUnicode))
            {
                for (uint32_t i = 0; t_ok && i + 1 < t_count; i += 2)
                    t_ok = ZVStringAppendChar(m_text, unichar_t((uint8_t(t_buffer[t_from + i]) << 8) |
                                                                uint8_t(t_buffer[t_from + i + 1])));
                if (t_ok && (t_count & 1) != 0)
                    t_ok = s_append_native(m_text, t_buffer + t_from + t_count - 1, 1);
            }
            else
                t_ok = s_append_native(m_text, t_buffer + t_from, t_count);
            if (!t_ok)
            {
                delete t_run;
                return kZVIOStatusError;
            }
            t_run->SetRange(int32_t(t_before), int32_t(ZVStringGetLength(m_text) - t_before));
            t_run->AppendTo(m_runs);
        }

    if (!t_new_form && (m_runs == nullptr || m_runs->PrevRun()->GetEnd() == 0) && t_buffer_length != 0)
    {
        if (!s_append_native(m_text, t_buffer, t_buffer_length))
            return kZVIOStatusError;
        if (m_runs != nullptr)
        {
            ZVBlock *t_last = m_runs->PrevRun();
            t_last->SetRange(t_last->GetStart(), int32_t(ZVStringGetLength(m_text)) - t_last->GetStart());
        }
    }

    return FinishLoad();
}

ZVIOStatus ZVParagraph::FinishLoad()
{
    // Every run is UTF-16 in memory; what the file said was only how its range was counted.
    int32_t t_length = int32_t(GetLength());
    if (m_runs != nullptr)
    {
        // The runs must tile the text: a record whose runs leave gaps, overlap or pass its end is damaged.
        int32_t t_expected = 0;
        ZVBlock *t_run = m_runs;
        do
        {
            if (t_run->GetStart() != t_expected || t_run->GetSize() < 0 || t_run->GetEnd() > t_length)
                return kZVIOStatusError;
            t_run->MarkUnicode();
            t_expected = t_run->GetEnd();
            t_run = t_run->NextRun();
        } while (t_run != m_runs);
        if (t_expected != t_length)
            return kZVIOStatusError;
    }
    MarkRunsChanged();
    SetNeedsLayout(true);
    return kZVIOStatusNormal;
}

// A text of the new form (ZVIOReadString) made mutable, from where it lies when the read window holds it
// whole: no stack key is set, so its bytes are its UTF-8. With a slab, ASCII text lies in one of its blocks.
// r_length is the text's length when it is known without asking, else -1.
static ZVIOStatus s_read_text_in_place(ZVStreamRef p_stream, ZVStringRef &r_text, ZVBlockSlab *x_slab,
                                       int32_t &r_length)
{
    r_length = -1;
    if (const uint8_t *t_at = ZVStreamPeekReadBytes(p_stream, 2))
    {
        uint32_t t_count = uint32_t(t_at[0]) << 8 | t_at[1];
        size_t t_head = 2;
        if (t_count & 0x8000)
        {
            t_at = ZVStreamPeekReadBytes(p_stream, 4);
            t_count = t_at != nullptr ? (uint32_t(t_at[2]) << 23 | uint32_t(t_at[3]) << 15 | (t_count & 0x7FFF)) : 0;
            t_head = 4;
        }
        const uint8_t *t_bytes = t_count != 0 ? ZVStreamPeekReadBytes(p_stream, t_head + t_count) : nullptr;
        if (t_bytes != nullptr)
        {
            t_bytes += t_head;
            ZVStringRef t_text;
            if (ZVRecordBytesAreASCII(t_bytes, t_count))
            {
                const char_t *t_chars = reinterpret_cast<const char_t *>(t_bytes);
                if (x_slab != nullptr ? !x_slab->CreateText(t_chars, t_count, r_text)
                                      : !ZVStringCreateMutableWithNativeChars(t_chars, t_count, r_text))
                    return kZVIOStatusError;
                r_length = int32_t(t_count);
            }
            else if (!ZVStringCreateWithBytes(t_bytes, t_count, kZVStringEncodingUTF8, false, t_text) ||
                     !ZVStringMutableCopyAndRelease(t_text, r_text))
                return kZVIOStatusError;
            ZVStreamTakeReadBytes(p_stream, t_head + t_count);
            return kZVIOStatusNormal;
        }
    }
    ZVStringRef t_text;
    ZV_TRY(ZVIOReadString(p_stream, t_text));
    if (!ZVStringMutableCopyAndRelease(t_text, r_text))
        return kZVIOStatusError;
    return kZVIOStatusNormal;
}

ZVIOStatus ZVParagraph::KeepIfFinished(ZVParagraph *p_paragraph, ZVIOStatus p_status, ZVParagraph *&r_paragraph)
{
    if (p_status == kZVIOStatusNormal)
        p_status = p_paragraph->FinishLoad();
    if (p_status != kZVIOStatusNormal)
    {
        delete p_paragraph;
        return p_status;
    }
    r_paragraph = p_paragraph;
    return kZVIOStatusNormal;
}

ZVIOStatus ZVParagraph::CreateFromRecord(ZVField *p_owner, ZVStreamRef p_stream, uint32_t p_version,
                                         bool p_with_attributes, ZVParagraph *&r_paragraph, ZVBlockSlab *x_slab)
{
    r_paragraph = nullptr;
    if (p_version < kZVStackFileVersion7000 || p_with_attributes || ZVRecordCipherHasKey())
    {
        ZVParagraph *t_paragraph = new (std::nothrow) ZVParagraph(ZVParagraphToLoad{});
        if (t_paragraph == nullptr)
            return kZVIOStatusError;
        t_paragraph->SetOwner(p_owner);
        return ZVIOKeepIfLoaded(t_paragraph, t_paragraph->Load(p_stream, p_version, p_with_attributes), r_paragraph);
    }

    ZVStringRef t_text;
    int32_t t_length;
    ZV_TRY(s_read_text_in_place(p_stream, t_text, x_slab, t_length));
    ZVParagraph *t_paragraph;
    ZVIOStatus t_status = kZVIOStatusNormal;
    if (x_slab != nullptr)
    {
        // The paragraph is carved from the slab, and its runs after it as their records are read.
        char *t_block;
        size_t t_at;
        if (!x_slab->Carve((sizeof(ZVParagraph) + 7) & ~size_t(7), t_block, t_at))
        {
            ZVValueRelease(t_text);
            return kZVIOStatusError;
        }
        t_paragraph = ::new (t_block + t_at) ZVParagraph(ZVParagraphToLoad{});
        t_paragraph->m_group_offset = uint32_t(t_at);
        ZVBlockGroupRetain(t_block);
        t_paragraph->SetOwner(p_owner);
        t_paragraph->m_text = t_text;
        ZVBlockTiling t_tiling;
        x_slab->Records().last_entry = ZVBlockRecordMemo::kParagraphStart;
        t_status = ZVBlock::LoadRecordsIntoSlab(t_paragraph, p_stream, p_version, t_paragraph->m_runs, *x_slab,
                                                t_tiling);
        // The runs were marked and their tiling followed as they were read (as FinishLoad does).
        if (t_status == kZVIOStatusNormal && t_paragraph->m_runs != nullptr &&
            (t_tiling.broken ||
             t_tiling.end != (t_length >= 0 ? t_length : int32_t(ZVStringGetLength(t_text)))))
            t_status = kZVIOStatusError;
        if (t_status != kZVIOStatusNormal)
        {
            delete t_paragraph;
            return t_status;
        }
        t_paragraph->MarkRunsChanged();
        t_paragraph->m_layout_flags |= kZVParagraphLayoutNeeded;
        r_paragraph = t_paragraph;
        return kZVIOStatusNormal;
    }

    // Without a slab, as many runs as lie whole in the window; when they are all the paragraph's, it is made
    // in one block with them.
    ZVBlockRecordValues t_values[kZVBlockRecordBatch];
    uint32_t t_count = 0;
    ZVBlockInPlaceStop t_stop =
        ZVBlock::ReadRecordsInPlace(p_stream, p_version, t_values, kZVBlockRecordBatch, t_count);
    char *t_block = nullptr;
    size_t t_at = 0, t_runs = 0;
    bool t_whole = t_stop == ZVBlockInPlaceStop::kEndOfRuns && t_count != 0;
    if (t_whole)
    {
        t_block = ZVBlockGroupAllocate(sizeof(ZVParagraph), t_values, t_count, t_at, t_runs);
        if (t_block == nullptr)
        {
            ZVBlockReleaseRecordValues(t_values, t_count);
            ZVValueRelease(t_text);
            return kZVIOStatusError;
        }
        t_paragraph = ::new (t_block + t_at) ZVParagraph(ZVParagraphToLoad{});
        t_paragraph->m_group_offset = uint32_t(t_at);
        ZVBlockGroupRetain(t_block);
    }
    else
        t_paragraph = new (std::nothrow) ZVParagraph(ZVParagraphToLoad{});
    if (t_paragraph == nullptr)
    {
        ZVBlockReleaseRecordValues(t_values, t_count);
        ZVValueRelease(t_text);
        return kZVIOStatusError;
    }
    t_paragraph->SetOwner(p_owner);
    t_paragraph->m_text = t_text;
    if (t_whole)
        t_paragraph->m_runs = ZVBlock::MakeGroupRuns(t_block, t_runs, t_paragraph, t_values, t_count);
    else
    {
        if (t_count != 0)
        {
            t_paragraph->m_runs = ZVBlock::CreateGroup(t_paragraph, t_values, t_count);
            if (t_paragraph->m_runs == nullptr)
            {
                ZVBlockReleaseRecordValues(t_values, t_count);
                t_status = kZVIOStatusError;
            }
        }
        if (t_status == kZVIOStatusNormal && t_stop != ZVBlockInPlaceStop::kEndOfRuns)
            t_status = ZVBlock::LoadRecords(t_paragraph, p_stream, p_version, t_paragraph->m_runs);
    }
    return KeepIfFinished(t_paragraph, t_status, r_paragraph);
}

ZVIOStatus ZVParagraph::LoadFieldParagraphs(ZVField *p_owner, ZVStreamRef p_stream, uint32_t p_version,
                                            ZVBlockSlab &x_slab, ZVParagraph *&x_paragraphs)
{
    bool t_in_window = p_version >= kZVStackFileVersion7000 && !ZVRecordCipherHasKey();
    bool t_wide = p_version >= kZVStackFileVersion8100;
    ZVLogicalFontTableView t_fonts = ZVLogicalFontTableGetView();
    // The links the fields before kept are this one's to start with (each field's first of them took a
    // lookup in the table of interned strings), given back however the paragraphs end.
    struct TextsLoan
    {
        ZVBlockRecordMemo &memo;
        bool borrowed;
        ~TextsLoan()
        {
            if (borrowed)
                memo.ReturnTexts();
        }
    } t_loan{x_slab.Records(), t_in_window && x_slab.Records().BorrowTexts()};
    for (;;)
    {
        // As many paragraphs as lie whole in the window, each text, paragraph and runs one after another,
        // taken from the window once when the walk stops.
        if (const uint8_t *t_start = t_in_window ? ZVStreamPeekReadBytes(p_stream, 1) : nullptr)
        {
            const uint8_t *t_end = ZVStreamWindowsOf(p_stream).read_end;
            const uint8_t *c = t_start;
            ZVIOStatus t_status = kZVIOStatusNormal;
            // Set when a paragraph's runs go on past the window: the rest are read through the stream.
            ZVParagraph *t_unfinished = nullptr;
            ZVBlockTiling t_tiling;
            int32_t t_length = 0;
            while (t_end - c >= 3 && *c == kZVParagraphTag)
            {
                uint32_t t_count = uint32_t(c[1]) << 8 | c[2];
                size_t t_head = 3;
                if (t_count & 0x8000)
                {
                    if (t_end - c < 5)
                        break;
                    t_count = uint32_t(c[3]) << 23 | uint32_t(c[4]) << 15 | (t_count & 0x7FFF);
                    t_head = 5;
                }
                // An empty or wider text goes the way CreateFromRecord reads it.
                if (t_count == 0 || size_t(t_end - c) - t_head < t_count ||
                    !ZVRecordBytesAreASCII(c + t_head, t_count))
                    break;
                ZVStringRef t_text;
                if (!x_slab.CreateText(reinterpret_cast<const char_t *>(c + t_head), t_count, t_text))
                {
                    t_status = kZVIOStatusError;
                    break;
                }
                char *t_block;
                size_t t_at;
                if (!x_slab.Carve((sizeof(ZVParagraph) + 7) & ~size_t(7), t_block, t_at))
                {
                    ZVValueRelease(t_text);
                    t_status = kZVIOStatusError;
                    break;
                }
                c += t_head + t_count;
                ZVParagraph *t_paragraph = ::new (t_block + t_at) ZVParagraph(ZVParagraphToLoad{});
                t_paragraph->m_group_offset = uint32_t(t_at);
                ZVBlockGroupRetain(t_block);
                t_paragraph->SetOwner(p_owner);
                t_paragraph->m_text = t_text;
                t_length = int32_t(t_count);
                t_tiling = ZVBlockTiling{};
                x_slab.Records().last_entry = ZVBlockRecordMemo::kParagraphStart;
                ZVBlockInPlaceStop t_stop;
                bool t_failed;
                c = t_wide ? ZVBlock::ReadRunsAt<true>(t_paragraph, c, t_end, p_version, t_fonts, x_slab,
                                                        t_paragraph->m_runs, t_tiling, t_stop, t_failed)
                           : ZVBlock::ReadRunsAt<false>(t_paragraph, c, t_end, p_version, t_fonts, x_slab,
                                                         t_paragraph->m_runs, t_tiling, t_stop, t_failed);
                if (t_failed)
                {
                    delete t_paragraph;
                    t_status = kZVIOStatusError;
                    break;
                }
                if (t_stop != ZVBlockInPlaceStop::kEndOfRuns)
                {
                    t_unfinished = t_paragraph;
                    break;
                }
                // The runs were marked and their tiling followed as they were read (as FinishLoad does).
                if (t_paragraph->m_runs != nullptr && (t_tiling.broken || t_tiling.end != t_length))
                {
                    delete t_paragraph;
                    t_status = kZVIOStatusError;
                    break;
                }
                t_paragraph->MarkRunsChanged();
                t_paragraph->m_layout_flags |= kZVParagraphLayoutNeeded;
                t_paragraph->AppendTo(x_paragraphs);
            }
            ZVStreamTakeReadBytes(p_stream, size_t(c - t_start));
            if (t_unfinished != nullptr && t_status == kZVIOStatusNormal)
            {
                t_status = ZVBlock::LoadRecords(t_unfinished, p_stream, p_version, t_unfinished->m_runs, &x_slab,
                                                &t_tiling);
                if (t_status == kZVIOStatusNormal && t_unfinished->m_runs != nullptr &&
                    (t_tiling.broken || t_tiling.end != t_length))
                    t_status = kZVIOStatusError;
                if (t_status == kZVIOStatusNormal)
                {
                    t_unfinished->MarkRunsChanged();
                    t_unfinished->m_layout_flags |= kZVParagraphLayoutNeeded;
                    t_unfinished->AppendTo(x_paragraphs);
                    continue;
                }
            }
            if (t_unfinished != nullptr && t_status != kZVIOStatusNormal)
                delete t_unfinished;
            ZV_TRY(t_status);
        }
        // One paragraph the walk did not take, or the byte after the last.
        uint8_t t_tag;
        ZVIOStatus t_status = ZVIOReadUInt8(p_stream, t_tag);
        // A record at the very end of a stream has no further tag.
        if (t_status != kZVIOStatusNormal)
            return kZVIOStatusNormal;
        if (t_tag != kZVParagraphTag && t_tag != kZVParagraphTagWithAttributes)
            return ZVIOUnreadByte(p_stream);
        ZVParagraph *t_paragraph;
        ZV_TRY(CreateFromRecord(p_owner, p_stream, p_version, t_tag == kZVParagraphTagWithAttributes, t_paragraph,
                                &x_slab));
        t_paragraph->AppendTo(x_paragraphs);
    }
}
