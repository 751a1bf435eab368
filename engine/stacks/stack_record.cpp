// The stack record of binary stack files and pickles: the object part, the stack's own fields, the child
// records and the substacks, and the passes that follow a read.
#include <algorithm>

#include "engine/controls/control.h"

#include "engine/objects/control_reference.h"
#include "engine/objects/custom_properties.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/object_record.h"
#include "engine/objects/selection_list.h"
#include "engine/stacks/card.h"
#include "engine/stacks/object_stream.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_file.h"
#include "engine/stacks/stack_private.h"
#include "engine/stacks/stack_security.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/stream.h"
#include "foundation/string.h"

// Presence bits of the stack's flag word.
static constexpr uint32_t kZVStackRecordLinkColors = 0x20;
static constexpr uint32_t kZVStackRecordLegacy = 0x40;
static constexpr uint32_t kZVStackRecordMenubar = 0x20000;
static constexpr uint32_t kZVStackRecordDecorations = 0x200000;
static constexpr uint32_t kZVStackRecordSizeLimits = 0x1000000;
static constexpr uint32_t kZVStackRecordTitle = 0x2000000;
static constexpr uint32_t kZVStackRecordCleared = 0x40000000;
static constexpr uint32_t kZVStackRecordStackFiles = 0x80000000;
// Cleared on reading files older than 2300.
static constexpr uint32_t kZVStackRecordPre2300Cleared = 0x20 | 0x40 | 0x100 | 0x8000000;

// A stored maximum of exactly this size meant "no limit" to old writers.
static constexpr uint16_t kZVStackRecordOldMaxWidth = 1280;
static constexpr uint16_t kZVStackRecordOldMaxHeight = 1024;

#define ZV_TRY(expression)                                                                                       \
    do                                                                                                           \
    {                                                                                                            \
        ZVIOStatus t_try_status = (expression);                                                                  \
        if (t_try_status != kZVIOStatusNormal)                                                                   \
            return t_try_status;                                                                                 \
    } while (false)

// ---- Lists. The heads are typed; the ring operations take the base node.

template <typename T> static void s_append(T *&x_head, T *p_node)
{
    ZVListNode *t_head = x_head;
    p_node->AppendTo(t_head);
    x_head = static_cast<T *>(t_head);
}

void ZVStack::SetOpaqueTail(ZVDataRef p_tail, uint32_t p_version)
{
    ZVDataRef t_old = m_opaque_tail;
    m_opaque_tail = p_tail != nullptr ? ZVValueRetain(p_tail) : nullptr;
    m_opaque_tail_version = p_tail != nullptr ? p_version : 0;
    if (t_old != nullptr)
        ZVValueRelease(t_old);
}

// ---- Saving.

void ZVStack::PrepareRecordSave(uint32_t)
{
    ZVLogicalFontTableBuild(this);
    if (IsEditingGroup())
        ZVStackStopEditingGroup(this);
    SetFlag(kZVStackRecordLinkColors, m_link_attributes != nullptr);
    SetFlag(kZVStackRecordTitle, m_label != nullptr && !ZVStringIsEmpty(m_label));
    SetFlag(kZVStackRecordCleared, false);
}

ZVIOStatus ZVStack::SaveObjectPart(ZVStreamRef p_stream, bool p_force_extended, uint32_t p_version)
{
    uint32_t t_flags = m_flags;
    ZVRectangle t_rect = m_rect;
    if (p_version < kZVStackFileVersion2700)
        m_flags |= kZVStackRecordLegacy;
    // The file keeps the pre-fullscreen rectangle, and the height the menu bar takes inside the window.
    ZVRectangle t_saved = m_view.fullscreen ? m_remembered_rect : m_rect;
    t_saved.height = uint16_t(t_saved.height + m_vertical_scroll);
    m_rect = t_saved;
    ZVIOStatus t_status = ZVObjectSave(this, p_stream, false, p_force_extended, p_version);
    m_rect = t_rect;
    m_flags = t_flags;
    return t_status;
}

ZVIOStatus ZVStack::Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version)
{
    PrepareRecordSave(p_version);
    ZV_TRY(ZVIOWriteUInt8(p_stream, kZVStackFileTagStack));
    ZV_TRY(SaveObjectPart(p_stream, p_force_extended, p_version));
    ZV_TRY(ZVIOWriteStringLegacy(p_stream, nullptr, 2));
    ZV_TRY(ZVIOWriteStringLegacy(p_stream, nullptr, 2));
    return SaveStackFields(p_stream, p_part, p_force_extended, p_version);
}

ZVIOStatus ZVStack::Load(ZVStreamRef, uint32_t)
{
    return kZVIOStatusError;
}

static ZVIOStatus s_write_title(ZVStreamRef p_stream, ZVStringRef p_title, uint32_t p_version)
{
    if (p_version >= kZVStackFileVersion7000)
        return ZVIOWriteString(p_stream, p_title);
    if (p_version >= kZVStackFileVersion5500)
        return ZVIOWriteUTF8CString(p_stream, p_title, 2);
    return ZVIOWriteStringLegacy(p_stream, p_title, 2);
}

static ZVIOStatus s_read_title(ZVStreamRef p_stream, uint32_t p_version, ZVStringRef &r_title)
{
    if (p_version >= kZVStackFileVersion7000)
        return ZVIOReadString(p_stream, r_title);
    if (p_version >= kZVStackFileVersion5500)
        return ZVIOReadUTF8CString(p_stream, 2, r_title);
    return ZVIOReadStringLegacy(p_stream, 2, r_title);
}

static ZVIOStatus s_save_ring(ZVObject *p_head, ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended,
                              uint32_t p_version, bool p_cards)
{
    ZVObject *t_object = p_head;
    if (t_object == nullptr)
        return kZVIOStatusNormal;
    do
    {
        ZVIOStatus t_status = p_cards ? static_cast<ZVCard *>(t_object)->Save(p_stream, p_part, p_force_extended,
                                                                               p_version)
                                      : kZVIOStatusError;
        if (t_status != kZVIOStatusNormal)
            return t_status;
        t_object = static_cast<ZVObject *>(t_object->Next());
    } while (t_object != p_head);
    return kZVIOStatusNormal;
}

ZVIOStatus ZVStack::SaveStackFields(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version)
{
    bool t_new_form = p_version >= kZVStackFileVersion7000;
    ZV_TRY(ZVIOWriteUInt32(p_stream, m_icon_id));
    if (p_version >= kZVStackFileVersion1001)
    {
        if (GetFlag(kZVStackRecordTitle))
            ZV_TRY(s_write_title(p_stream, m_label, p_version));
        if (GetFlag(kZVStackRecordDecorations))
        {
            ZV_TRY(ZVIOWriteUInt16(p_stream, m_decorations));
            if ((m_decorations & kZVDecorationRawNumber) == 0 && (m_decorations & kZVDecorationShape) != 0)
                ZV_TRY(ZVIOWriteUInt32(p_stream, m_window_shape_id));
        }
    }
    if (GetFlag(kZVStackRecordSizeLimits))
    {
        ZV_TRY(ZVIOWriteUInt16(p_stream, m_min_width));
        ZV_TRY(ZVIOWriteUInt16(p_stream, m_min_height));
        ZV_TRY(ZVIOWriteUInt16(p_stream, m_max_width));
        ZV_TRY(ZVIOWriteUInt16(p_stream, m_max_height));
    }
    ZV_TRY(ZVIOWriteStringForm(p_stream, m_externals, t_new_form, 2));
    if (p_version > kZVStackFileVersion1300)
        ZV_TRY(ZVLogicalFontTableWrite(p_stream, p_version));
    if (GetFlag(kZVStackRecordStackFiles))
    {
        ZVStringRef t_files = nullptr;
        if (!GetStackFilesString(t_files))
            return kZVIOStatusError;
        ZVIOStatus t_status = ZVIOWriteStringForm(p_stream, t_files, t_new_form, 2);
        if (t_files != nullptr)
            ZVValueRelease(t_files);
        ZV_TRY(t_status);
    }
    if (GetFlag(kZVStackRecordMenubar))
        ZV_TRY(ZVIOWriteNameForm(p_stream, m_menubar, t_new_form, 2));
    if (GetFlag(kZVStackRecordLinkColors) && m_link_attributes != nullptr)
    {
        const ZVStackLinkAttributes &t_link = *m_link_attributes;
        ZV_TRY(ZVIOWriteColor(p_stream, t_link.color));
        ZV_TRY(ZVIOWriteStringForm(p_stream, t_link.color_name, t_new_form, 2));
        ZV_TRY(ZVIOWriteColor(p_stream, t_link.hilite_color));
        ZV_TRY(ZVIOWriteStringForm(p_stream, t_link.hilite_color_name, t_new_form, 2));
        ZV_TRY(ZVIOWriteColor(p_stream, t_link.visited_color));
        ZV_TRY(ZVIOWriteStringForm(p_stream, t_link.visited_color_name, t_new_form, 2));
        ZV_TRY(ZVIOWriteUInt8(p_stream, t_link.underline ? 1 : 0));
    }
    ZV_TRY(ZVObjectSavePropertySetRecords(this, p_stream, p_version));

    ZV_TRY(s_save_ring(m_cards, p_stream, p_part, p_force_extended, p_version, true));
    if (m_controls != nullptr)
    {
        ZVObject *t_control = m_controls;
        do
        {
            ZV_TRY(ZVControlSaveRecord(t_control, p_stream, p_part, p_version));
            t_control = static_cast<ZVObject *>(t_control->Next());
        } while (t_control != m_controls);
    }
    // Records this build cannot make stand for themselves and all that followed them in the file.
    if (m_opaque_tail != nullptr)
    {
        if (p_version != m_opaque_tail_version)
            return kZVIOStatusError;
        ZV_TRY(ZVIOWriteBytes(p_stream, ZVDataGetBytePtr(m_opaque_tail), 1, ZVDataGetLength(m_opaque_tail)));
        ZVStackFileOpaqueTailWritten = true;
        return kZVIOStatusNormal;
    }
    // Clips exist only as kept bytes until their classes are built: a live one cannot be written.
    if (m_audio_clips != nullptr || m_video_clips != nullptr)
        return kZVIOStatusError;
    ZVStack *t_substack = m_substacks;
    if (t_substack != nullptr)
        do
        {
            ZV_TRY(t_substack->Save(p_stream, p_part, p_force_extended, p_version));
            if (ZVStackFileOpaqueTailWritten)
                return kZVIOStatusNormal;
            t_substack = static_cast<ZVStack *>(t_substack->Next());
        } while (t_substack != m_substacks);
    return kZVIOStatusNormal;
}

// ---- Loading.

ZVIOStatus ZVStack::LoadRecord(ZVStreamRef p_stream, uint32_t p_version, uint8_t p_tag)
{
    if (p_tag != kZVStackFileTagStack)
        return kZVIOStatusError;
    ZV_TRY(ZVObjectLoad(this, p_stream, p_version));
    ZV_TRY(ZVIOSkipCString(p_stream, 2));
    ZV_TRY(ZVIOSkipCString(p_stream, 2));
    return LoadStackFields(p_stream, p_version);
}

// Keeps the record that starts at the tag just read, and all after it, as bytes.
static ZVIOStatus s_take_opaque_tail(ZVStack *p_stack, ZVStreamRef p_stream, uint32_t p_version)
{
    ZV_TRY(ZVIOUnreadByte(p_stream));
    ZVDataRef t_tail;
    ZV_TRY(ZVIOReadRemainingData(p_stream, t_tail));
    // The tail must at least hold the record's tag and the file's end byte.
    if (ZVDataGetLength(t_tail) < 2)
    {
        ZVValueRelease(t_tail);
        return kZVIOStatusError;
    }
    p_stack->SetOpaqueTail(t_tail, p_version);
    ZVValueRelease(t_tail);
    ZVStackFileOpaqueTailTaken = true;
    return kZVIOStatusNormal;
}

ZVIOStatus ZVStack::LoadStackFields(ZVStreamRef p_stream, uint32_t p_version)
{
    bool t_new_form = p_version >= kZVStackFileVersion7000;
    if (p_version < kZVStackFileVersion2700)
        SetFlag(kZVStackRecordLegacy, true);
    if (ZVStackFileCharsetFlag)
        SetState(kZVStackStateMacCharset, true);
    ZV_TRY(ZVIOReadUInt32(p_stream, m_icon_id));

    if (p_version < kZVStackFileVersion1001)
        SetFlag(kZVStackRecordTitle | kZVStackRecordDecorations, false);
    else
    {
        if (GetFlag(kZVStackRecordTitle))
        {
            ZVStringRef t_title;
            ZV_TRY(s_read_title(p_stream, p_version, t_title));
            SetLabel(t_title);
            ZVValueRelease(t_title);
        }
        if (GetFlag(kZVStackRecordDecorations))
        {
            ZV_TRY(ZVIOReadUInt16(p_stream, m_decorations));
            if ((m_decorations & kZVDecorationRawNumber) == 0 && (m_decorations & kZVDecorationShape) != 0)
                ZV_TRY(ZVIOReadUInt32(p_stream, m_window_shape_id));
        }
    }
    if (p_version < kZVStackFileVersion2300)
        m_flags &= ~kZVStackRecordPre2300Cleared;
    if (GetFlag(kZVStackRecordSizeLimits))
    {
        ZV_TRY(ZVIOReadUInt16(p_stream, m_min_width));
        ZV_TRY(ZVIOReadUInt16(p_stream, m_min_height));
        ZV_TRY(ZVIOReadUInt16(p_stream, m_max_width));
        ZV_TRY(ZVIOReadUInt16(p_stream, m_max_height));
        if (m_max_width == kZVStackRecordOldMaxWidth && m_max_height == kZVStackRecordOldMaxHeight)
            m_max_width = m_max_height = kZVStackDefaultMaxSize;
    }
    {
        ZVStringRef t_externals;
        ZV_TRY(ZVIOReadStringForm(p_stream, t_new_form, 2, t_externals));
        SetExternals(ZVStringIsEmpty(t_externals) ? nullptr : t_externals);
        ZVValueRelease(t_externals);
    }
    if (p_version > kZVStackFileVersion1300)
    {
        ZV_TRY(ZVLogicalFontTableRead(p_stream, p_version));
        // The stack's record came before its font table: its font index is applied only now.
        if (GetFlag(kZVObjectFlagFontIndex))
        {
            SetFlag(kZVObjectFlagFontIndex, false);
            if (!ZVObjectSetFontFromTableIndex(this, m_pending_font_index))
                return kZVIOStatusError;
        }
    }
    if (GetFlag(kZVStackRecordStackFiles))
    {
        ZVStringRef t_files;
        ZV_TRY(ZVIOReadStringForm(p_stream, t_new_form, 2, t_files));
        bool t_ok = SetStackFilesString(t_files);
        ZVValueRelease(t_files);
        if (!t_ok)
            return kZVIOStatusError;
    }
    if (GetFlag(kZVStackRecordMenubar))
    {
        ZVNameRef t_menubar;
        ZV_TRY(ZVIOReadNameForm(p_stream, t_new_form, 2, t_menubar));
        SetMenubarName(t_menubar);
        ZVValueRelease(t_menubar);
    }
    if (GetFlag(kZVStackRecordLinkColors))
    {
        ClearLinkAttributes();
        ZVStackLinkAttributes *t_link;
        if (!ZVMemoryNew(t_link))
            return kZVIOStatusError;
        *t_link = ZVStackLinkAttributes{};
        m_link_attributes = t_link;
        ZVStringRef *t_names[3] = {&t_link->color_name, &t_link->hilite_color_name, &t_link->visited_color_name};
        ZVColor *t_colors[3] = {&t_link->color, &t_link->hilite_color, &t_link->visited_color};
        for (uint32_t i = 0; i < 3; i++)
        {
            ZV_TRY(ZVIOReadColor(p_stream, *t_colors[i]));
            ZVStringRef t_name;
            ZV_TRY(ZVIOReadStringForm(p_stream, t_new_form, 2, t_name));
            // A name read as empty is no name.
            if (ZVStringIsEmpty(t_name))
                ZVValueRelease(t_name);
            else
                *t_names[i] = t_name;
        }
        uint8_t t_underline;
        ZV_TRY(ZVIOReadUInt8(p_stream, t_underline));
        t_link->underline = t_underline != 0;
    }
    ZV_TRY(ZVObjectLoadPropertySetRecords(this, p_stream, p_version));

    for (;;)
    {
        uint8_t t_tag;
        ZV_TRY(ZVIOReadUInt8(p_stream, t_tag));
        if (!ZVStackFileIsChildTag(t_tag))
            break;
        if (t_tag != kZVStackFileTagCard)
        {
            // A control record this build can make joins the control list; any other is kept with all that
            // follows it.
            uint64_t t_after_tag;
            if (!ZVStreamTell(p_stream, t_after_tag))
                return kZVIOStatusError;
            ZVObject *t_control;
            ZV_TRY(ZVControlLoadRecord(this, p_stream, p_version, t_tag, t_control));
            if (t_control == nullptr)
            {
                if (!ZVStreamSeek(p_stream, t_after_tag))
                    return kZVIOStatusError;
                return s_take_opaque_tail(this, p_stream, p_version);
            }
            AppendControl(t_control);
            continue;
        }
        ZVCard *t_card = new (std::nothrow) ZVCard();
        if (t_card == nullptr)
            return kZVIOStatusError;
        t_card->SetOwner(this);
        ZVIOStatus t_status = t_card->Load(p_stream, p_version);
        if (t_status != kZVIOStatusNormal)
        {
            delete t_card;
            return t_status;
        }
        s_append(m_cards, t_card);
        if (m_current_card == nullptr)
            m_current_card = t_card;
    }
    ZV_TRY(ZVIOUnreadByte(p_stream));
    m_remembered_rect = m_rect;
    return kZVIOStatusNormal;
}

ZVIOStatus ZVStack::LoadSubstacks(ZVStreamRef p_stream, uint32_t p_version)
{
    for (;;)
    {
        if (ZVStackFileOpaqueTailTaken)
            return kZVIOStatusNormal;
        uint8_t t_tag;
        ZV_TRY(ZVIOReadUInt8(p_stream, t_tag));
        if (!ZVStackFileIsStackTag(t_tag))
            break;
        ZVStack *t_substack;
        if (!ZVStackSecurityCreateStack(t_substack))
            return kZVIOStatusError;
        t_substack->SetOwner(this);
        ZVIOStatus t_status = t_substack->LoadRecord(p_stream, p_version, t_tag);
        if (t_status != kZVIOStatusNormal)
        {
            delete t_substack;
            return t_status;
        }
        s_append(m_substacks, t_substack);
        t_substack->MarkSharedGroups();
    }
    return ZVIOUnreadByte(p_stream);
}

// ---- Passes after a read.

void ZVStack::MarkSharedGroups()
{
    if (m_cards == nullptr || m_controls == nullptr)
        return;
    struct Entry
    {
        uint32_t id;
        uint32_t count;
        ZVObject *group;
    };
    Entry *t_entries = nullptr;
    uint32_t t_count = 0;
    uint32_t t_capacity = 0;
    bool t_table = true;
    ZVObject *t_control = m_controls;
    do
    {
        if (t_control->GetType() == kZVChunkTypeGroup && !t_control->GetFlag(kZVGroupFlagShared))
        {
            if (t_table && t_count == t_capacity &&
                !ZVMemoryResizeArray(t_capacity < 16 ? 16 : t_capacity * 2, t_entries, t_capacity))
                t_table = false;
            if (t_table)
                t_entries[t_count++] = Entry{t_control->GetId(), 0, t_control};
        }
        t_control = static_cast<ZVObject *>(t_control->Next());
    } while (t_control != m_controls);

    auto s_places = [](ZVCard *p_card, uint32_t p_id) {
        ZVControlRef *t_ref = p_card->GetObjectRefs();
        if (t_ref == nullptr)
            return false;
        ZVControlRef *t_first = t_ref;
        do
        {
            if (t_ref->GetId() == p_id)
                return true;
            t_ref = static_cast<ZVControlRef *>(t_ref->Next());
        } while (t_ref != t_first);
        return false;
    };

    if (t_table)
    {
        std::sort(t_entries, t_entries + t_count, [](const Entry &a, const Entry &b) { return a.id < b.id; });
        ZVCard *t_card = m_cards;
        do
        {
            ZVControlRef *t_ref = t_card->GetObjectRefs();
            if (t_ref != nullptr)
            {
                ZVControlRef *t_first = t_ref;
                do
                {
                    uint32_t t_id = t_ref->GetId();
                    Entry *t_found = std::lower_bound(t_entries, t_entries + t_count, t_id,
                                                      [](const Entry &e, uint32_t id) { return e.id < id; });
                    if (t_found != t_entries + t_count && t_found->id == t_id)
                        t_found->count += 1;
                    t_ref = static_cast<ZVControlRef *>(t_ref->Next());
                } while (t_ref != t_first);
            }
            t_card = static_cast<ZVCard *>(t_card->Next());
        } while (t_card != m_cards);
        for (uint32_t i = 0; i < t_count; i++)
            if (t_entries[i].count != 1)
                t_entries[i].group->SetFlag(kZVGroupFlagShared, true);
        ZVMemoryDeleteArray(t_entries);
        return;
    }

    // Without memory for the table: count the cards that place each group, stopping at the second.
    ZVMemoryDeleteArray(t_entries);
    t_control = m_controls;
    do
    {
        if (t_control->GetType() == kZVChunkTypeGroup && !t_control->GetFlag(kZVGroupFlagShared))
        {
            uint32_t t_places = 0;
            ZVCard *t_card = m_cards;
            do
            {
                if (s_places(t_card, t_control->GetId()))
                    t_places += 1;
                t_card = static_cast<ZVCard *>(t_card->Next());
            } while (t_card != m_cards && t_places < 2);
            if (t_places != 1)
                t_control->SetFlag(kZVGroupFlagShared, true);
        }
        t_control = static_cast<ZVObject *>(t_control->Next());
    } while (t_control != m_controls);
}

template <typename T> static bool s_resolve_ring(T *p_head)
{
    if (p_head == nullptr)
        return true;
    T *t_object = p_head;
    do
    {
        if (!t_object->ResolveParentScript())
            return false;
        t_object = static_cast<T *>(t_object->Next());
    } while (t_object != p_head);
    return true;
}

bool ZVStack::ResolveParentScripts()
{
    if (!ResolveParentScript() || !s_resolve_ring(m_cards) || !s_resolve_ring(m_controls))
        return false;
    if (m_substacks == nullptr)
        return true;
    ZVStack *t_substack = m_substacks;
    do
    {
        if (!t_substack->ResolveParentScripts())
            return false;
        t_substack = static_cast<ZVStack *>(t_substack->Next());
    } while (t_substack != m_substacks);
    return true;
}

// The object record's hook for the font index of a stack.
void ZVStackSetPendingFontIndex(ZVObject *p_stack, uint16_t p_index)
{
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    if (t_stack != nullptr)
        t_stack->SetPendingFontIndex(p_index);
}

#undef ZV_TRY
