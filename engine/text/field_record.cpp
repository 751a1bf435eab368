// The field's stack-file record and its share of the extended block.
//
// Record, after tag 10 (all integers big-endian):
//   object part (extended when textDirection, tab alignments or keyboard types need it)
//   margins          left, right, top, bottom, i16 each
//   first indent     i16
//   [tab stops]      flag 0x4000000: u16 count, count x u16
//   custom property sets
//   card contents    each: tag 11, u32 id (bit 31: flat text), then the flat text (legacy string, 1-byte
//                    prefix) or the paragraphs (tags 12 and 26), or a button's hilite byte
//   scrollbars       vertical, then horizontal (tag 15 each, the scrollbar's own record)
// Extended block: a tag header whose tag is the presence mask (0x1 text direction u8, 0x2 tab alignments u16
// count + u8 each, 0x4 keyboard type u8, 0x8 return key type u8) and whose length counts the payload, then
// the object's.
#include <cstring>
#include <new>

#include "engine/controls/control_kinds.h"
#include "engine/objects/custom_properties.h"
#include "engine/objects/object_record.h"
#include "engine/objects/object_stream.h"
#include "engine/objects/record_cipher.h"
#include "engine/stacks/stack_file.h"
#include "engine/text/field.h"
#include "engine/text/paragraph.h"
#include "engine/text/prepared_paragraph_records.h"
#include "foundation/memory.h"
#include "foundation/stream.h"
#include "engine/objects/io_try.h"

namespace
{
// Files of this version or older stored the field's rectangle 2 pixels larger on every side.
constexpr uint32_t kVersionOuterRect = 2000;

constexpr uint32_t kExtendedTextDirection = 0x1;
constexpr uint32_t kExtendedTabAlign = 0x2;
constexpr uint32_t kExtendedKeyboardType = 0x4;
constexpr uint32_t kExtendedReturnKeyType = 0x8;
} // namespace

// ---- Card content records.

ZVIOStatus ZVCardContent::Load(ZVObject *p_owner, ZVStreamRef p_stream, uint32_t p_version, bool p_button)
{
    ZV_TRY(ZVIOReadUInt32(p_stream, m_id));
    if (p_button)
    {
        uint8_t t_hilite;
        ZV_TRY(ZVIOReadUInt8(p_stream, t_hilite));
        m_hilite = t_hilite != 0 ? 1 : 0;
        return kZVIOStatusNormal;
    }
    if (HasPendingText())
    {
        char *t_bytes = nullptr;
        uint32_t t_length = 0;
        ZV_TRY(ZVIOReadCStringTranslated(p_stream, 1, t_bytes, t_length));
        if (t_bytes == nullptr && !ZVMemoryAllocate(1, t_bytes))
            return kZVIOStatusError;
        // The buffer holds the characters and a terminator slot.
        t_bytes[t_length] = '\0';
        m_flat_text = t_bytes;
        return kZVIOStatusNormal;
    }
    // The paragraphs and their runs are carved one after another from a few blocks.
    ZVBlockSlab t_slab;
    return ZVParagraph::LoadFieldParagraphs(static_cast<ZVField *>(p_owner), p_stream, p_version, t_slab,
                                            m_paragraphs);
}

ZVIOStatus ZVCardContent::Save(ZVObject *p_owner, ZVStreamRef p_stream, uint32_t p_id, bool p_button,
                               uint32_t p_version)
{
    ZV_TRY(ZVIOWriteUInt8(p_stream, kZVFieldTagCardContent));
    ZV_TRY(ZVIOWriteUInt32(p_stream, (m_id & kPendingText) | (p_id & ~kPendingText)));
    if (p_button)
        return ZVIOWriteUInt8(p_stream, m_hilite != 0 ? 1 : 0);
    if (HasPendingText())
        return ZVIOWriteCStringCore(p_stream, reinterpret_cast<const char_t *>(m_flat_text),
                                    uint32_t(std::strlen(m_flat_text)), 1, true);
    if (m_paragraphs == nullptr)
        return kZVIOStatusNormal;
    // A ring whose records were written ahead whole goes in one piece.
    const uint8_t *t_prepared;
    size_t t_prepared_length;
    if (p_version >= kZVStackFileVersion7000 && !ZVRecordCipherHasKey() &&
        ZVPreparedParagraphRecordsTakeRing(m_paragraphs, static_cast<ZVField *>(p_owner), t_prepared,
                                           t_prepared_length))
        return ZVStreamWrite(p_stream, t_prepared, t_prepared_length) ? kZVIOStatusNormal : kZVIOStatusError;
    ZVBlockFontMemo t_fonts;
    ZVPreparedParagraphRecordsSettle(m_paragraphs);
    ZVParagraph *t_paragraph = m_paragraphs;
    do
    {
        t_paragraph->SetOwner(static_cast<ZVField *>(p_owner));
        ZV_TRY(t_paragraph->Save(p_stream, p_version, t_fonts));
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != m_paragraphs);
    return kZVIOStatusNormal;
}

// ---- The field's record.

ZVIOStatus ZVField::Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version)
{
    ZV_TRY(ZVIOWriteUInt8(p_stream, kZVStackFileTagField));
    bool t_extended = p_force_extended || m_text_direction != -1 || m_tab_align_count != 0 || m_keyboard_types != 0;
    ZV_TRY(ZVObjectSave(this, p_stream, false, t_extended, p_version));
    ZV_TRY(ZVIOWriteInt16(p_stream, m_left_margin));
    ZV_TRY(ZVIOWriteInt16(p_stream, m_right_margin));
    ZV_TRY(ZVIOWriteInt16(p_stream, m_top_margin));
    ZV_TRY(ZVIOWriteInt16(p_stream, m_bottom_margin));
    ZV_TRY(ZVIOWriteInt16(p_stream, m_first_indent));
    if (GetFlag(kZVFieldFlagTabStops))
    {
        ZV_TRY(ZVIOWriteUInt16(p_stream, m_tab_count));
        for (uint16_t i = 0; i < m_tab_count; i++)
            ZV_TRY(ZVIOWriteUInt16(p_stream, m_tabs[i]));
    }
    ZV_TRY(ZVObjectSavePropertySetRecords(this, p_stream, p_version));

    StoreCurrentParagraphs();
    if (m_contents != nullptr)
    {
        bool t_shared = GetFlag(kZVFieldFlagSharedText);
        ZVCardContent *t_record = m_contents;
        do
        {
            bool t_write;
            uint32_t t_id = t_record->GetId();
            if (t_shared)
                t_write = t_id == 0;
            else if (p_part != 0)
                t_write = t_id == p_part;
            else
                t_write = true;
            if (t_write)
                ZV_TRY(t_record->Save(this, p_stream, p_part != 0 && !t_shared ? 0 : t_id, false, p_version));
            t_record = static_cast<ZVCardContent *>(t_record->Next());
        } while (t_record != m_contents);
    }
    return SaveEmbeddedScrollbars(p_stream, p_part, p_version, m_vscrollbar, m_hscrollbar);
}

ZVIOStatus ZVField::Load(ZVStreamRef p_stream, uint32_t p_version)
{
    ZV_TRY(ZVObjectLoad(this, p_stream, p_version));
    int16_t t_left, t_right, t_top, t_bottom;
    ZV_TRY(ZVIOReadInt16(p_stream, t_left));
    ZV_TRY(ZVIOReadInt16(p_stream, t_right));
    ZV_TRY(ZVIOReadInt16(p_stream, t_top));
    ZV_TRY(ZVIOReadInt16(p_stream, t_bottom));
    StoreMargins(t_left, t_right, t_top, t_bottom);
    ZV_TRY(ZVIOReadInt16(p_stream, m_first_indent));
    if (GetFlag(kZVFieldFlagTabStops))
    {
        uint16_t t_count;
        ZV_TRY(ZVIOReadUInt16(p_stream, t_count));
        // Each stop takes two bytes: a count the stream cannot deliver is a damaged record.
        size_t t_available;
        if (ZVStreamGetAvailableForRead(p_stream, t_available) && size_t(t_count) * 2 > t_available)
            return kZVIOStatusError;
        uint16_t *t_tabs = nullptr;
        if (t_count != 0 && !ZVMemoryNewArray(t_count, t_tabs))
            return kZVIOStatusError;
        for (uint16_t i = 0; i < t_count; i++)
        {
            ZVIOStatus t_status = ZVIOReadUInt16(p_stream, t_tabs[i]);
            if (t_status != kZVIOStatusNormal)
            {
                ZVMemoryDeleteArray(t_tabs);
                return t_status;
            }
        }
        ZVMemoryDeleteArray(m_tabs);
        m_tabs = t_tabs;
        m_tab_count = t_count;
    }
    if (p_version <= kVersionOuterRect)
    {
        m_rect.x = int16_t(m_rect.x + 2);
        m_rect.y = int16_t(m_rect.y + 2);
        m_rect.width = uint16_t(m_rect.width > 4 ? m_rect.width - 4 : 0);
        m_rect.height = uint16_t(m_rect.height > 4 ? m_rect.height - 4 : 0);
        if (IsListField())
            SetFlag(kZVObjectFlagTraversalOn, true);
    }
    if (GetFlag(kZVFieldFlagVGrid))
        SetFlag(kZVFieldFlagDontWrap, true);
    ZV_TRY(ZVObjectLoadPropertySetRecords(this, p_stream, p_version));

    // The paragraphs and their runs are carved one after another from a few blocks.
    ZVBlockSlab t_slab;
    for (;;)
    {
        uint8_t t_tag;
        ZVIOStatus t_status = ZVIOReadUInt8(p_stream, t_tag);
        // The field may be the last thing a pickle holds.
        if (t_status != kZVIOStatusNormal)
            return kZVIOStatusNormal;
        if (t_tag == kZVFieldTagCardContent)
        {
            ZVCardContent *t_record = new (std::nothrow) ZVCardContent();
            if (t_record == nullptr)
                return kZVIOStatusError;
            t_status = t_record->Load(this, p_stream, p_version, false);
            if (t_status != kZVIOStatusNormal)
            {
                delete t_record;
                return t_status;
            }
            t_record->AppendTo(m_contents);
            continue;
        }
        if (t_tag == kZVStackFileTagScrollbar)
        {
            bool t_taken;
            ZV_TRY(LoadEmbeddedScrollbar(p_stream, p_version, m_vscrollbar, m_hscrollbar, m_scrollbar_width, t_taken));
            if (t_taken)
                continue;
        }
        return ZVIOUnreadByte(p_stream);
    }
}

ZVIOStatus ZVField::SaveExtended(ZVObjectOutputStream &x_stream, uint32_t p_parts, uint32_t p_version)
{
    uint32_t t_mask = 0, t_length = 0;
    if (m_text_direction != -1)
        t_mask |= kExtendedTextDirection, t_length += 1;
    if (m_tab_align_count != 0)
        t_mask |= kExtendedTabAlign, t_length += 2 + m_tab_align_count;
    if (GetKeyboardType() != 0)
        t_mask |= kExtendedKeyboardType, t_length += 1;
    if (GetReturnKeyType() != 0)
        t_mask |= kExtendedReturnKeyType, t_length += 1;
    ZV_TRY(x_stream.WriteTag(t_mask, t_length));
    if ((t_mask & kExtendedTextDirection) != 0)
        ZV_TRY(x_stream.WriteUInt8(uint8_t(m_text_direction)));
    if ((t_mask & kExtendedTabAlign) != 0)
    {
        ZV_TRY(x_stream.WriteUInt16(m_tab_align_count));
        for (uint16_t i = 0; i < m_tab_align_count; i++)
            ZV_TRY(x_stream.WriteUInt8(uint8_t(m_tab_aligns[i])));
    }
    if ((t_mask & kExtendedKeyboardType) != 0)
        ZV_TRY(x_stream.WriteUInt8(GetKeyboardType()));
    if ((t_mask & kExtendedReturnKeyType) != 0)
        ZV_TRY(x_stream.WriteUInt8(GetReturnKeyType()));
    return ZVObjectSaveExtended(this, x_stream, p_parts, p_version);
}

ZVIOStatus ZVField::LoadExtended(ZVObjectInputStream &x_stream, uint32_t p_version, uint32_t p_length)
{
    if (p_length == 0)
        return ZVObjectLoadExtended(this, x_stream, p_version, 0);
    uint32_t t_mask, t_length, t_header_length;
    ZV_TRY(x_stream.ReadBlockTag(p_length, t_mask, t_length, t_header_length));
    // Items are read only while they fit the block; unknown bits of a newer writer are skipped with the rest.
    uint32_t t_used = 0;
    if ((t_mask & kExtendedTextDirection) != 0 && t_used + 1 <= t_length)
    {
        uint8_t t_direction;
        ZV_TRY(x_stream.ReadUInt8(t_direction));
        m_text_direction = t_direction;
        t_used += 1;
    }
    if ((t_mask & kExtendedTabAlign) != 0 && t_used + 2 <= t_length)
    {
        uint16_t t_count;
        ZV_TRY(x_stream.ReadUInt16(t_count));
        t_used += 2;
        if (t_used + t_count > t_length)
            return kZVIOStatusError;
        int32_t *t_aligns = nullptr;
        if (t_count != 0 && !ZVMemoryNewArray(t_count, t_aligns))
            return kZVIOStatusError;
        for (uint16_t i = 0; i < t_count; i++)
        {
            uint8_t t_align;
            ZVIOStatus t_status = x_stream.ReadUInt8(t_align);
            if (t_status != kZVIOStatusNormal)
            {
                ZVMemoryDeleteArray(t_aligns);
                return t_status;
            }
            t_aligns[i] = t_align;
        }
        t_used += t_count;
        SetTabAlignments(t_aligns, t_count);
    }
    if ((t_mask & kExtendedKeyboardType) != 0 && t_used + 1 <= t_length)
    {
        uint8_t t_type;
        ZV_TRY(x_stream.ReadUInt8(t_type));
        SetKeyboardType(t_type);
        t_used += 1;
    }
    if ((t_mask & kExtendedReturnKeyType) != 0 && t_used + 1 <= t_length)
    {
        uint8_t t_type;
        ZV_TRY(x_stream.ReadUInt8(t_type));
        SetReturnKeyType(t_type);
        t_used += 1;
    }
    // Skip counts from the start of the block: what a newer writer added is passed over.
    ZV_TRY(x_stream.Skip(t_length));
    return ZVObjectLoadExtended(this, x_stream, p_version, p_length - t_length - t_header_length);
}

