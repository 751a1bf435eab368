// The button's stack-file record and its share of the extended block.
//
// Record, after tag 8 (all integers big-endian):
//   object part (extended when asked, or for a hoverIcon or an icon gravity)
//   [armedIcon, disabledIcon, hiliteIcon, icon, visitedIcon]  u32 each, flag 0x2000000
//   [label]                  flag 0x200000
//   [labelWidth]             u16, flag 0x1000000
//   [left, right, top, bottom margin]  i16 each, flag 0x400000 clear
//   menuName
//   menu text                flag 0x800000
//   family << 4 | menu mouse button    u8
//   menu mode                u8, one less above 5
//   [menuHistory]            u16, option or tabbed with a menu name or text
//   [menuLines]              u16, flag 0x4000000
//   acceleratorText, acceleratorKey u16, acceleratorModifiers u8, mnemonic u8
//   custom property sets
//   per-card hilites         tag 9, card id u32, hilite u8; each
// Strings and names are new-form from 7000, else counted with a 2-byte length (UTF-16 with the font
// flags' unicode bit). Files of 2300 and before hold only the icon and, flagged, the hiliteIcon.
// Extended block: hoverIcon u32, then a tag header (1 and 4 with the icon gravity u32, else 0 and 0), then
// the object's own block.
#include <new>

#include "engine/controls/button.h"
#include "engine/objects/custom_properties.h"
#include "engine/objects/object_record.h"
#include "engine/objects/object_stream.h"
#include "engine/stacks/stack_file.h"
#include "engine/objects/io_try.h"

namespace
{
// Font-flag bits: the strings are stored as UTF-16; the object's text is Unicode.
constexpr uint8_t kStringsAreUnicode = 0x40;
constexpr uint8_t kTextIsUnicode = 0x80;

constexpr uint32_t kVersion2000 = 2000;

// The icon ids of the record's row, in its order (the hoverIcon goes in the extended block).
constexpr uint32_t kRecordIconSlots = 5;

ZVIOStatus WriteText(ZVStreamRef p_stream, ZVStringRef p_text, uint32_t p_version, bool p_unicode)
{
    if (p_version >= kZVStackFileVersion7000)
        return ZVIOWriteString(p_stream, p_text != nullptr ? p_text : kZVEmptyString);
    return ZVIOWriteStringLegacyUnicode(p_stream, p_text, 2, p_unicode);
}

ZVIOStatus ReadText(ZVStreamRef p_stream, uint32_t p_version, bool p_unicode, ZVStringRef &r_text)
{
    if (p_version >= kZVStackFileVersion7000)
        return ZVIOReadString(p_stream, r_text);
    return ZVIOReadStringLegacyUnicode(p_stream, 2, p_unicode, r_text);
}

// Keeps a string just read in a field (null for an empty one where the field allows it).
void Keep(ZVStringRef &x_field, ZVStringRef p_text)
{
    ZVValueRelease(x_field);
    x_field = p_text;
}

bool HasMenuHistoryRow(uint8_t p_mode, bool p_has_menu)
{
    return (p_mode == kZVButtonMenuModeOption || p_mode == kZVButtonMenuModeTabbed) && p_has_menu;
}
} // namespace

ZVIOStatus ZVButton::Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version)
{
    TakeComboEntryText();
    SetFlag(kZVButtonFlagDefaultMargins, MarginsAreDefault());
    SetFlag(kZVButtonFlagHasIcons, m_icons != nullptr);
    bool t_unicode = (m_font_flags & kStringsAreUnicode) != 0;
    ZV_TRY(ZVIOWriteUInt8(p_stream, kZVStackFileTagButton));
    bool t_extended = p_force_extended || GetIcon(kZVButtonIconHover) != 0 || m_icon_gravity != 0;
    ZV_TRY(ZVObjectSave(this, p_stream, false, t_extended, p_version));
    if (GetFlag(kZVButtonFlagHasIcons))
        for (uint32_t i = 0; i < kRecordIconSlots; i++)
            ZV_TRY(ZVIOWriteUInt32(p_stream, m_icons[i]));
    if (GetFlag(kZVButtonFlagHasLabel))
        ZV_TRY(WriteText(p_stream, m_label, p_version, t_unicode));
    if (GetFlag(kZVButtonFlagHasLabelWidth))
        ZV_TRY(ZVIOWriteUInt16(p_stream, m_label_width));
    if (!GetFlag(kZVButtonFlagDefaultMargins))
    {
        ZV_TRY(ZVIOWriteInt16(p_stream, m_left_margin));
        ZV_TRY(ZVIOWriteInt16(p_stream, m_right_margin));
        ZV_TRY(ZVIOWriteInt16(p_stream, m_top_margin));
        ZV_TRY(ZVIOWriteInt16(p_stream, m_bottom_margin));
    }
    ZV_TRY(WriteText(p_stream, m_menu_name != nullptr ? ZVNameGetString(m_menu_name) : nullptr, p_version,
                     t_unicode));
    if (GetFlag(kZVButtonFlagHasMenuText))
        ZV_TRY(WriteText(p_stream, m_menu_text, p_version, t_unicode));
    ZV_TRY(ZVIOWriteUInt8(p_stream, uint8_t(((m_family & 0xf) << 4) | (m_menu_mouse_button & 0xf))));
    ZV_TRY(ZVIOWriteUInt8(p_stream, uint8_t(m_menu_mode > 5 ? m_menu_mode - 1 : m_menu_mode)));
    bool t_has_menu = (m_menu_name != nullptr && !ZVNameIsEmpty(m_menu_name)) ||
                      (m_menu_text != nullptr && !ZVStringIsEmpty(m_menu_text));
    if (HasMenuHistoryRow(m_menu_mode, t_has_menu))
        ZV_TRY(ZVIOWriteUInt16(p_stream, m_menu_history));
    if (GetFlag(kZVButtonFlagHasMenuLines))
        ZV_TRY(ZVIOWriteUInt16(p_stream, m_menu_lines));
    ZV_TRY(WriteText(p_stream, m_accelerator_text, p_version, t_unicode));
    ZV_TRY(ZVIOWriteUInt16(p_stream, m_accelerator_key));
    ZV_TRY(ZVIOWriteUInt8(p_stream, m_accelerator_modifiers));
    ZV_TRY(ZVIOWriteUInt8(p_stream, m_mnemonic));
    ZV_TRY(ZVObjectSavePropertySetRecords(this, p_stream, p_version));
    // A part (card filter) writes only that card's record, as id 0; a shared hilite is not per card.
    if (p_part != 0)
    {
        if (GetFlag(kZVButtonFlagSharedHilite))
            return kZVIOStatusNormal;
        for (const CardHilite &t_record : m_card_hilites)
            if (t_record.card_id == p_part)
            {
                ZV_TRY(ZVIOWriteUInt8(p_stream, kZVButtonCardContentTag));
                ZV_TRY(ZVIOWriteUInt32(p_stream, 0));
                return ZVIOWriteUInt8(p_stream, t_record.hilite ? 1 : 0);
            }
        return kZVIOStatusNormal;
    }
    for (const CardHilite &t_record : m_card_hilites)
    {
        ZV_TRY(ZVIOWriteUInt8(p_stream, kZVButtonCardContentTag));
        ZV_TRY(ZVIOWriteUInt32(p_stream, t_record.card_id));
        ZV_TRY(ZVIOWriteUInt8(p_stream, t_record.hilite ? 1 : 0));
    }
    return kZVIOStatusNormal;
}

ZVIOStatus ZVButton::Load(ZVStreamRef p_stream, uint32_t p_version)
{
    ZV_TRY(ZVObjectLoad(this, p_stream, p_version));
    if ((m_font_flags & kTextIsUnicode) != 0)
        m_font_flags |= kStringsAreUnicode;
    bool t_unicode = (m_font_flags & kStringsAreUnicode) != 0;

    if (p_version <= kZVStackFileVersion2300)
    {
        uint32_t t_icon = 0, t_hilite_icon = 0;
        ZV_TRY(ZVIOReadUInt32(p_stream, t_icon));
        if (GetFlag(kZVButtonFlagHasIcons))
            ZV_TRY(ZVIOReadUInt32(p_stream, t_hilite_icon));
        bool t_any = t_icon != 0 || t_hilite_icon != 0;
        SetFlag(kZVButtonFlagHasIcons, t_any);
        if (t_any)
        {
            if (m_icons == nullptr && (m_icons = new (std::nothrow) uint32_t[kZVButtonIconSlotCount]{}) == nullptr)
                return kZVIOStatusError;
            m_icons[kZVButtonIconIcon] = t_icon;
            m_icons[kZVButtonIconHilite] = t_hilite_icon;
        }
    }
    else if (GetFlag(kZVButtonFlagHasIcons))
    {
        if (m_icons == nullptr && (m_icons = new (std::nothrow) uint32_t[kZVButtonIconSlotCount]{}) == nullptr)
            return kZVIOStatusError;
        for (uint32_t i = 0; i < kRecordIconSlots; i++)
            ZV_TRY(ZVIOReadUInt32(p_stream, m_icons[i]));
    }
    if (GetFlag(kZVButtonFlagHasLabel))
    {
        ZVStringRef t_label;
        ZV_TRY(ReadText(p_stream, p_version, t_unicode, t_label));
        Keep(m_label, t_label);
    }
    if (GetFlag(kZVButtonFlagHasLabelWidth))
        ZV_TRY(ZVIOReadUInt16(p_stream, m_label_width));
    if (!GetFlag(kZVButtonFlagDefaultMargins))
    {
        ZV_TRY(ZVIOReadInt16(p_stream, m_left_margin));
        ZV_TRY(ZVIOReadInt16(p_stream, m_right_margin));
        ZV_TRY(ZVIOReadInt16(p_stream, m_top_margin));
        ZV_TRY(ZVIOReadInt16(p_stream, m_bottom_margin));
        if (MarginsAreDefault())
            SetFlag(kZVButtonFlagDefaultMargins, true);
    }
    {
        ZVStringRef t_menu_name;
        ZV_TRY(ReadText(p_stream, p_version, t_unicode, t_menu_name));
        ZVNameRef t_name = nullptr;
        bool t_made = ZVNameCreateAndRelease(t_menu_name, t_name);
        if (!t_made)
            return kZVIOStatusError;
        ZVValueRelease(m_menu_name);
        m_menu_name = t_name;
    }
    if (GetFlag(kZVButtonFlagHasMenuText))
    {
        ZVStringRef t_text;
        ZV_TRY(ReadText(p_stream, p_version, t_unicode, t_text));
        Keep(m_menu_text, t_text);
    }
    uint8_t t_byte;
    ZV_TRY(ZVIOReadUInt8(p_stream, t_byte));
    m_family = uint16_t(t_byte >> 4);
    m_menu_mouse_button = uint8_t(t_byte & 0xf);
    ZV_TRY(ZVIOReadUInt8(p_stream, t_byte));
    m_menu_mode = uint8_t(t_byte > 5 ? t_byte + 1 : t_byte);
    bool t_has_menu = !ZVNameIsEmpty(m_menu_name) || (m_menu_text != nullptr && !ZVStringIsEmpty(m_menu_text));
    if (HasMenuHistoryRow(m_menu_mode, t_has_menu))
        ZV_TRY(ZVIOReadUInt16(p_stream, m_menu_history));
    if (GetFlag(kZVButtonFlagHasMenuLines))
        ZV_TRY(ZVIOReadUInt16(p_stream, m_menu_lines));
    {
        ZVStringRef t_text;
        ZV_TRY(ReadText(p_stream, p_version, t_unicode, t_text));
        Keep(m_accelerator_text, t_text);
    }
    ZV_TRY(ZVIOReadUInt16(p_stream, m_accelerator_key));
    if (m_accelerator_key != 0 && m_accelerator_key < 256)
        m_accelerator_key = ZVMacCharTable[m_accelerator_key];
    ZV_TRY(ZVIOReadUInt8(p_stream, m_accelerator_modifiers));
    ZV_TRY(ZVIOReadUInt8(p_stream, m_mnemonic));

    if (p_version <= kVersion2000)
    {
        if (GetFlag(kZVButtonFlagDefault))
            m_rect = ZVRectangle{int16_t(m_rect.x + 4), int16_t(m_rect.y + 4),
                                 uint16_t(m_rect.width > 8 ? m_rect.width - 8 : 0),
                                 uint16_t(m_rect.height > 8 ? m_rect.height - 8 : 0)};
        else if (GetFlag(kZVObjectFlagTraversalOn) && !GetFlag(kZVButtonFlagAutoArm))
        {
            constexpr int32_t t_grow = kZVControlFocusBorderWidth;
            m_rect = ZVRectangle{int16_t(m_rect.x + t_grow), int16_t(m_rect.y + t_grow),
                                 uint16_t(m_rect.width > 2 * t_grow ? m_rect.width - 2 * t_grow : 0),
                                 uint16_t(m_rect.height > 2 * t_grow ? m_rect.height - 2 * t_grow : 0)};
        }
        if (!ZVNameIsEmpty(m_menu_name))
        {
            m_flags = (m_flags & ~uint32_t(0x2)) | kZVButtonStyleMenu | kZVObjectFlagOpaque;
            if (m_menu_mode != kZVButtonMenuModeCascade)
                SetFlag(kZVButtonFlagAutoArm, false);
        }
        if (GetFlag(kZVButtonFlagAutoArm))
            SetFlag(kZVObjectFlagTraversalOn | kZVObjectFlagOpaque, true);
    }

    ZV_TRY(ZVObjectLoadPropertySetRecords(this, p_stream, p_version));

    m_card_hilites.clear();
    for (;;)
    {
        uint8_t t_tag;
        // Nothing after the record (the end of a pickle) leaves no per-card records to read.
        if (ZVIOPeekUInt8(p_stream, t_tag) != kZVIOStatusNormal || t_tag != kZVButtonCardContentTag)
            return kZVIOStatusNormal;
        ZV_TRY(ZVIOReadUInt8(p_stream, t_tag));
        uint32_t t_card_id;
        uint8_t t_hilite;
        ZV_TRY(ZVIOReadUInt32(p_stream, t_card_id));
        ZV_TRY(ZVIOReadUInt8(p_stream, t_hilite));
        m_card_hilites.push_back(CardHilite{t_card_id, t_hilite != 0});
    }
}

ZVIOStatus ZVButton::SaveExtended(ZVObjectOutputStream &x_stream, uint32_t p_parts, uint32_t p_version)
{
    ZV_TRY(x_stream.WriteUInt32(GetIcon(kZVButtonIconHover)));
    if (m_icon_gravity != 0)
    {
        ZV_TRY(x_stream.WriteTag(1, 4));
        ZV_TRY(x_stream.WriteUInt32(m_icon_gravity));
    }
    else
        ZV_TRY(x_stream.WriteTag(0, 0));
    return ZVObjectSaveExtended(this, x_stream, p_parts, p_version);
}

ZVIOStatus ZVButton::LoadExtended(ZVObjectInputStream &x_stream, uint32_t p_version, uint32_t p_length)
{
    if (p_length >= 4)
    {
        uint32_t t_hover;
        ZV_TRY(x_stream.ReadUInt32(t_hover));
        p_length -= 4;
        // A writer with a hoverIcon had an icon record, and so the flag of the icon row.
        if (t_hover != 0 || m_icons != nullptr)
        {
            if (m_icons == nullptr && (m_icons = new (std::nothrow) uint32_t[kZVButtonIconSlotCount]{}) == nullptr)
                return kZVIOStatusError;
            m_icons[kZVButtonIconHover] = t_hover;
        }
    }
    if (p_length == 0)
        return kZVIOStatusNormal;
    uint32_t t_tag, t_length, t_header_length;
    ZV_TRY(x_stream.ReadBlockTag(p_length, t_tag, t_length, t_header_length));
    if ((t_tag & 1) != 0 && t_length >= 4)
    {
        uint32_t t_gravity;
        ZV_TRY(x_stream.ReadUInt32(t_gravity));
        m_icon_gravity = uint8_t(t_gravity & 0x1f);
    }
    ZV_TRY(x_stream.Skip(t_length));
    return ZVObjectLoadExtended(this, x_stream, p_version, p_length - t_length - t_header_length);
}

