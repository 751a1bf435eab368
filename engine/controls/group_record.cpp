// The group's stack-file record and its share of the extended block.
//
// Record, after tag 5 (all integers big-endian):
//   object part (with the extended mark when clipsToRect is on)
//   [label]              flag 0x200000: new-form string from 7000, else legacy counted (UTF-16 BE with the
//                        font flags' label-is-Unicode bit)
//   [margins]            flag 0x80000: left, right, top, bottom, i16 each
//   [bounding rectangle] flag 0x2000000: x i16, y i16, width u16, height u16
//   custom property sets
//   embedded scrollbars  vertical, then horizontal (tag 15 each); a group with only hScrollbar reads its one
//                        scrollbar as the horizontal one
//   children             each child's record, tag first, in ring order
//   tag 6
// Extended block: a tag header whose tag is 1 with clipsToRect (else 0) and length 0, then the object's.
#include <new>

#include "engine/controls/group.h"
#include "engine/objects/custom_properties.h"
#include "engine/objects/object_record.h"
#include "engine/objects/object_stream.h"
#include "engine/stacks/stack_file.h"
#include "engine/objects/io_try.h"

namespace
{
// Font-flag bits: the label is stored as UTF-16; the object's text is Unicode.
constexpr uint8_t kLabelIsUnicode = 0x40;
constexpr uint8_t kTextIsUnicode = 0x80;

// The oldest layout, whose groups were drawn with a frame when they covered their children exactly.
constexpr uint32_t kVersionOldest = 1000;

// Restores the saving origin however the children's writes end.
class SavingOriginScope
{
  public:
    SavingOriginScope(int32_t p_dx, int32_t p_dy)
    {
        ZVObjectGetSavingOrigin(m_x, m_y);
        ZVObjectSetSavingOrigin(int16_t(m_x + p_dx), int16_t(m_y + p_dy));
    }
    ~SavingOriginScope() { ZVObjectSetSavingOrigin(m_x, m_y); }
    SavingOriginScope(const SavingOriginScope &) = delete;
    SavingOriginScope &operator=(const SavingOriginScope &) = delete;

  private:
    int16_t m_x;
    int16_t m_y;
};
} // namespace

ZVIOStatus ZVGroup::Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version)
{
    SetFlag(kZVGroupFlagMargins, !MarginsAreDefault());
    ZV_TRY(ZVIOWriteUInt8(p_stream, kZVStackFileTagGroup));
    bool t_clips = (m_group_flags & kZVGroupClipsToRect) != 0;
    ZV_TRY(ZVObjectSave(this, p_stream, false, t_clips || p_force_extended, p_version));
    if (GetFlag(kZVGroupFlagLabel))
    {
        if (p_version >= kZVStackFileVersion7000)
            ZV_TRY(ZVIOWriteString(p_stream, m_label != nullptr ? m_label : kZVEmptyString));
        else
            ZV_TRY(ZVIOWriteStringLegacyUnicode(p_stream, m_label, 2, (m_font_flags & kLabelIsUnicode) != 0));
    }
    if (GetFlag(kZVGroupFlagMargins))
    {
        ZV_TRY(ZVIOWriteInt16(p_stream, m_left_margin));
        ZV_TRY(ZVIOWriteInt16(p_stream, m_right_margin));
        ZV_TRY(ZVIOWriteInt16(p_stream, m_top_margin));
        ZV_TRY(ZVIOWriteInt16(p_stream, m_bottom_margin));
    }
    {
        // Children go out at their unscrolled places; nested groups add their own scroll.
        SavingOriginScope t_origin(m_hscroll, m_vscroll);
        if (GetFlag(kZVGroupFlagBoundingRect))
        {
            int16_t t_x, t_y;
            ZVObjectGetSavingOrigin(t_x, t_y);
            ZV_TRY(ZVIOWriteInt16(p_stream, int16_t(m_formatted_rect.x + t_x)));
            ZV_TRY(ZVIOWriteInt16(p_stream, int16_t(m_formatted_rect.y + t_y)));
            ZV_TRY(ZVIOWriteUInt16(p_stream, m_formatted_rect.width));
            ZV_TRY(ZVIOWriteUInt16(p_stream, m_formatted_rect.height));
        }
        ZV_TRY(ZVObjectSavePropertySetRecords(this, p_stream, p_version));
        ZV_TRY(SaveEmbeddedScrollbars(p_stream, p_part, p_version, m_vscrollbar, m_hscrollbar));
        if (m_controls != nullptr)
        {
            ZVControl *t_child = m_controls;
            do
            {
                ZV_TRY(t_child->Save(p_stream, p_part, false, p_version));
                t_child = static_cast<ZVControl *>(t_child->Next());
            } while (t_child != m_controls);
        }
    }
    return ZVIOWriteUInt8(p_stream, kZVGroupRecordEndTag);
}

ZVIOStatus ZVGroup::Load(ZVStreamRef p_stream, uint32_t p_version)
{
    ZV_TRY(ZVObjectLoad(this, p_stream, p_version));
    if (!GetFlag(kZVGroupFlagNotABackground))
        SetFlag(kZVGroupFlagSharedBehavior, true);
    if ((m_font_flags & kTextIsUnicode) != 0)
        m_font_flags |= kLabelIsUnicode;
    if (GetFlag(kZVGroupFlagLabel))
    {
        ZVStringRef t_label;
        if (p_version >= kZVStackFileVersion7000)
            ZV_TRY(ZVIOReadString(p_stream, t_label));
        else
            ZV_TRY(ZVIOReadStringLegacyUnicode(p_stream, 2, (m_font_flags & kLabelIsUnicode) != 0, t_label));
        SetLabel(t_label);
        if (t_label != nullptr)
            ZVValueRelease(t_label);
    }
    if (GetFlag(kZVGroupFlagMargins))
    {
        ZV_TRY(ZVIOReadInt16(p_stream, m_left_margin));
        ZV_TRY(ZVIOReadInt16(p_stream, m_right_margin));
        ZV_TRY(ZVIOReadInt16(p_stream, m_top_margin));
        ZV_TRY(ZVIOReadInt16(p_stream, m_bottom_margin));
        if (MarginsAreDefault())
            SetFlag(kZVGroupFlagMargins, false);
    }
    if (GetFlag(kZVGroupFlagBoundingRect))
    {
        ZV_TRY(ZVIOReadInt16(p_stream, m_formatted_rect.x));
        ZV_TRY(ZVIOReadInt16(p_stream, m_formatted_rect.y));
        ZV_TRY(ZVIOReadUInt16(p_stream, m_formatted_rect.width));
        ZV_TRY(ZVIOReadUInt16(p_stream, m_formatted_rect.height));
    }
    ZV_TRY(ZVObjectLoadPropertySetRecords(this, p_stream, p_version));

    for (;;)
    {
        uint8_t t_tag;
        ZV_TRY(ZVIOReadUInt8(p_stream, t_tag));
        switch (t_tag)
        {
        case kZVGroupRecordEndTag:
            if (p_version == kVersionOldest)
            {
                ZVRectangle t_children = ComputeFormattedRect();
                if (t_children.x == m_rect.x && t_children.y == m_rect.y && t_children.width == m_rect.width &&
                    t_children.height == m_rect.height)
                    SetFlag(kZVObjectFlagShowBorder | kZVObjectFlagOpaque, false);
            }
            return kZVIOStatusNormal;
        default:
        {
            // The byte belongs to the enclosing record.
            if (!ZVStackFileIsControlTag(t_tag))
                return ZVIOUnreadByte(p_stream);
            // The first scrollbars are the group's own while its flags ask for them; any others are
            // children.
            if (t_tag == kZVStackFileTagScrollbar)
            {
                bool t_taken;
                ZV_TRY(LoadEmbeddedScrollbar(p_stream, p_version, m_vscrollbar, m_hscrollbar, m_scrollbar_width,
                                             t_taken));
                if (t_taken)
                    break;
            }
            ZVObject *t_child;
            ZV_TRY(ZVControlLoadRecord(this, p_stream, p_version, t_tag, t_child));
            // A kind this build cannot make: its length is known only to its reader, so the whole group
            // is kept as bytes by whoever reads it.
            if (t_child == nullptr)
            {
                m_unmakeable_child = true;
                return kZVIOStatusNormal;
            }
            // A nested group is never a background.
            if (ZVGroup *t_group = ZVGroupCast(t_child))
            {
                t_group->SetFlag(kZVGroupFlagSharedBehavior, false);
                t_group->SetFlag(kZVGroupFlagNotABackground, true);
            }
            static_cast<ZVControl *>(t_child)->AppendTo(m_controls);
            break;
        }
        }
    }
}

ZVIOStatus ZVGroup::SaveExtended(ZVObjectOutputStream &x_stream, uint32_t p_parts, uint32_t p_version)
{
    ZV_TRY(x_stream.WriteTag((m_group_flags & kZVGroupClipsToRect) != 0 ? 1 : 0, 0));
    return ZVObjectSaveExtended(this, x_stream, p_parts, p_version);
}

ZVIOStatus ZVGroup::LoadExtended(ZVObjectInputStream &x_stream, uint32_t p_version, uint32_t p_length)
{
    if (p_length == 0)
        return ZVObjectLoadExtended(this, x_stream, p_version, 0);
    uint32_t t_tag, t_length, t_header_length;
    ZV_TRY(x_stream.ReadBlockTag(p_length, t_tag, t_length, t_header_length));
    // The bit only ever turns clipping on: a reader that does not know it leaves the group unclipped.
    if ((t_tag & 1) != 0)
        m_group_flags |= kZVGroupClipsToRect;
    ZV_TRY(x_stream.Skip(t_length));
    return ZVObjectLoadExtended(this, x_stream, p_version, p_length - t_length - t_header_length);
}

