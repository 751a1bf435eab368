// The stack record of binary stack files and pickles: the object part, the stack's own fields, the child
// records and the substacks, and the passes that follow a read.
#include <algorithm>

#include "engine/controls/control.h"
#include "engine/media/audio_clip.h"
#include "engine/media/video_clip.h"

#include "engine/objects/control_reference.h"
#include "engine/objects/custom_properties.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/object_record.h"
#include "engine/objects/selection_list.h"
#include "engine/stacks/card.h"
#include "engine/objects/object_stream.h"
#include "engine/objects/record_cipher.h"
#include "engine/stacks/logical_font_table.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_file.h"
#include "engine/stacks/stack_private.h"
#include "engine/stacks/stack_security.h"
#include "engine/text/prepared_paragraph_records.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "engine/objects/io_try.h"

// Presence bits of the stack's flag word.
static constexpr uint32_t kZVStackRecordLinkColors = 0x20;
// No field hangs on this bit. SaveObjectPart adds it for versions below 2700 and LoadStackFields
// sets it for the same range, but the mask below takes it off again before 2300, so after a read
// it marks versions 2300 to 2699.
static constexpr uint32_t kZVStackRecordLegacy = 0x40;
static constexpr uint32_t kZVStackRecordMenubar = 0x20000;
static constexpr uint32_t kZVStackRecordDecorations = 0x200000;
static constexpr uint32_t kZVStackRecordSizeLimits = 0x1000000;
static constexpr uint32_t kZVStackRecordTitle = 0x2000000;
// No field is written or read for this bit here; PrepareRecordSave turns it off so that it does
// not reach the file.
static constexpr uint32_t kZVStackRecordCleared = 0x40000000;
static constexpr uint32_t kZVStackRecordStackFiles = 0x80000000;
// Cleared on reading files older than 2300.
static constexpr uint32_t kZVStackRecordPre2300Cleared = 0x20 | 0x40 | 0x100 | 0x8000000;

// A stored maximum of exactly this size meant "no limit" to old writers.
static constexpr uint16_t kZVStackRecordOldMaxWidth = 1280;
// Both limits must match: a stored 1280 by 1024 is read as unlimited, while 1280 by 800 stays a
// real limit.
static constexpr uint16_t kZVStackRecordOldMaxHeight = 1024;

// ---- Lists. The heads are typed; the ring operations take the base node.

template <typename T> static void s_append(T *&x_head, T *p_node)
{
    // AppendTo changes the head it is given when the ring is empty, and a typed head cannot bind
    // to a base pointer reference, so it goes through a local and is cast back.
    ZVListNode *t_head = x_head;
    p_node->AppendTo(t_head);
    x_head = static_cast<T *>(t_head);
}

// ---- Kept records.

static bool s_same_key(ZVDataRef p_left, ZVDataRef p_right)
{
    // A missing key matches only another missing key, and the comparison below is reached with two
    // real values.
    if (p_left == nullptr || p_right == nullptr)
        return p_left == p_right;
    return ZVDataIsEqualTo(p_left, p_right);
}

// Adds bytes that a save will put back unread. The records of one stack share one file version and
// one key, and nothing may follow a tail, so a record that breaks either rule is refused. False
// also means no memory; in both cases the list is as it was. The list takes its own reference to
// the bytes, so the caller still releases its own.
bool ZVStack::AddKeptRecord(ZVDataRef p_bytes, uint32_t p_position, bool p_tail, uint32_t p_version, ZVDataRef p_key)
{
    if (m_kept_count != 0 &&
        (HasOpaqueTail() || m_kept_version != p_version || !s_same_key(m_kept_key, p_key)))
        return false;
    // The array grows from 0 to 4, then 8, 16 and so on. The resize updates the pointer and the
    // capacity together.
    if (m_kept_count == m_kept_capacity &&
        !ZVMemoryResizeArray(m_kept_capacity < 4 ? 4 : m_kept_capacity * 2, m_kept, m_kept_capacity))
        return false;
    // The first record fixes the version and the key for all later ones. This waits until the
    // array has room, so a failed first add leaves both unset.
    if (m_kept_count == 0)
    {
        m_kept_version = p_version;
        m_kept_key = p_key != nullptr ? ZVValueRetain(p_key) : nullptr;
    }
    // The position is the number of controls read before this record; SaveStackFields uses it to
    // find the place again.
    m_kept[m_kept_count++] = KeptRecord{ZVValueRetain(p_bytes), p_position, p_tail};
    return true;
}

// Returns the stack to its state before the first kept record: with the count at zero,
// AddKeptRecord accepts whichever version and key come next.
void ZVStack::ClearKeptRecords()
{
    for (uint32_t i = 0; i < m_kept_count; i++)
        ZVValueRelease(m_kept[i].bytes);
    ZVMemoryDeleteArray(m_kept);
    m_kept = nullptr;
    m_kept_count = m_kept_capacity = 0;
    m_kept_version = 0;
    if (m_kept_key != nullptr)
        ZVValueRelease(m_kept_key);
    m_kept_key = nullptr;
}

// Without kept records any version will do. With them the target must be exactly the version they
// were read from, newer ones included, and the key in force now must equal the one in force then.
bool ZVStack::CanWriteKeptRecords(uint32_t p_version) const
{
    return m_kept_count == 0 || (p_version == m_kept_version && s_same_key(m_kept_key, ZVStackSecurityGetKey()));
}

static ZVIOStatus s_write_kept(ZVStreamRef p_stream, const ZVStack::KeptRecord &p_record)
{
    // The bytes begin with the record's own tag, so no tag is written before them.
    return ZVIOWriteBytes(p_stream, ZVDataGetBytePtr(p_record.bytes), 1, ZVDataGetLength(p_record.bytes));
}

// ---- Saving.

void ZVStack::PrepareRecordSave(uint32_t p_version)
{
    // Records written ahead are for a stack that nothing changes until they are written: not while a
    // group is being edited, which the save stops below.
    bool t_write_ahead = p_version >= kZVStackFileVersion7000 && !IsEditingGroup() && !ZVRecordCipherHasKey();
    // The table has to be built before the object part is saved, although SaveStackFields writes
    // it later in the record. Passing 0 as the version asks for no records ahead.
    ZVLogicalFontTableBuildForSave(this, t_write_ahead ? p_version : 0);
    if (IsEditingGroup())
        ZVStackStopEditingGroup(this);
    // These bits go out with the object part and tell a reader which fields follow, so they must
    // agree with the fields before SaveObjectPart runs. SaveStackFields tests the same bits. An
    // empty label counts as no title.
    SetFlag(kZVStackRecordLinkColors, m_link_attributes != nullptr);
    SetFlag(kZVStackRecordTitle, m_label != nullptr && !ZVStringIsEmpty(m_label));
    SetFlag(kZVStackRecordCleared, false);
}

// ZVObjectSave takes its values from the object itself, so the flags and rectangle are changed in
// place for the call and put back before the status is returned, on failure as well.
ZVIOStatus ZVStack::SaveObjectPart(ZVStreamRef p_stream, bool p_force_extended, uint32_t p_version)
{
    uint32_t t_flags = m_flags;
    ZVRectangle t_rect = m_rect;
    if (p_version < kZVStackFileVersion2700)
        m_flags |= kZVStackRecordLegacy;
    // The file keeps the pre-fullscreen rectangle, and the height the menu bar takes inside the window.
    ZVRectangle t_saved = m_view.fullscreen ? m_remembered_rect : m_rect;
    // With a window height of 400 and a scroll of 22 the file gets 422. The sum is cut to 16 bits,
    // the width of the field.
    t_saved.height = uint16_t(t_saved.height + m_vertical_scroll);
    m_rect = t_saved;
    ZVIOStatus t_status = ZVObjectSave(this, p_stream, false, p_force_extended, p_version);
    m_rect = t_rect;
    m_flags = t_flags;
    return t_status;
}

// Writes the stack, its children and its substacks. The flags must be settled first, then come the
// tag, the object part, two strings and the stack's fields; LoadRecord reads them back in the same
// order.
ZVIOStatus ZVStack::Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version)
{
    // Declared before PrepareRecordSave, which may have records made ahead, and alive until the
    // whole record has been written.
    ZVPreparedParagraphRecordsScope t_written_ahead;
    PrepareRecordSave(p_version);
    ZV_TRY(ZVIOWriteUInt8(p_stream, kZVStackFileTagStack));
    ZV_TRY(SaveObjectPart(p_stream, p_force_extended, p_version));
    // The two strings carry nothing, but they hold a place in the layout: LoadRecord passes over
    // two strings here.
    ZV_TRY(ZVIOWriteStringLegacy(p_stream, nullptr, 2));
    ZV_TRY(ZVIOWriteStringLegacy(p_stream, nullptr, 2));
    return SaveStackFields(p_stream, p_part, p_force_extended, p_version);
}

ZVIOStatus ZVStack::Load(ZVStreamRef, uint32_t)
{
    // A stack cannot be read through this call and it fails without touching the stream.
    // LoadRecord does the reading, as it needs the tag that was already taken from the stream.
    return kZVIOStatusError;
}

ZVIOStatus ZVStack::SaveExtended(ZVObjectOutputStream &x_stream, uint32_t p_parts, uint32_t p_version)
{
    return ZVObjectSaveExtendedBlock(this, x_stream, p_parts, p_version);
}

ZVIOStatus ZVStack::LoadExtended(ZVObjectInputStream &x_stream, uint32_t p_version, uint32_t p_length)
{
    // An object without an extended part has nothing to read, not even a block tag.
    if (p_length == 0)
        return kZVIOStatusNormal;
    uint32_t t_tag, t_length, t_header_length;
    ZV_TRY(x_stream.ReadBlockTag(p_length, t_tag, t_length, t_header_length));
    // Bit 0 announces a value no reader uses any more.
    if ((t_tag & 1) != 0)
    {
        uint32_t t_ignored;
        ZV_TRY(x_stream.ReadUInt32(t_ignored));
    }
    ZV_TRY(x_stream.Skip(t_length));
    // What remains for the object's own blocks is the length less this block and its header: with
    // 40 bytes in all, a 5-byte header and a 12-byte block, 23 are left.
    return ZVObjectLoadExtended(this, x_stream, p_version, p_length - t_header_length - t_length);
}

// The title has three forms: the new string form from 7000 on, a UTF-8 C string from 5500 up to
// there, and the legacy string below. s_read_title must choose by the same limits, or the fields
// after the title are read from the wrong place.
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
    // The list is a ring, so the walk ends on coming back to the head. The test stands at the end
    // of the loop because the head itself must be written too.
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

// The order here is the file layout and has to match LoadStackFields step by step. Optional fields
// hang on flag bits that the object part has already written, so those bits must not change
// between the two. After the fields come cards, controls, clips and substacks.
ZVIOStatus ZVStack::SaveStackFields(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version)
{
    bool t_new_form = p_version >= kZVStackFileVersion7000;
    ZV_TRY(ZVIOWriteUInt32(p_stream, m_icon_id));
    if (p_version >= kZVStackFileVersion1001)
    {
        // Below version 1001 neither field is written even if its bit went out with the flags; the
        // reader clears both bits for such files.
        if (GetFlag(kZVStackRecordTitle))
            ZV_TRY(s_write_title(p_stream, m_label, p_version));
        if (GetFlag(kZVStackRecordDecorations))
        {
            ZV_TRY(ZVIOWriteUInt16(p_stream, m_decorations));
            // The shape id follows only when the decorations are not a raw number and have the
            // shape bit. The reader repeats this test on the value it has just read.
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
    // The limit is exclusive: a file of version 1300 itself has no font table, and the reader uses
    // the same comparison.
    if (p_version > kZVStackFileVersion1300)
        ZV_TRY(ZVLogicalFontTableWrite(p_stream, p_version));
    if (GetFlag(kZVStackRecordStackFiles))
    {
        ZVStringRef t_files = nullptr;
        if (!GetStackFilesString(t_files))
            return kZVIOStatusError;
        ZVIOStatus t_status = ZVIOWriteStringForm(p_stream, t_files, t_new_form, 2);
        // The string is released before the status is tested, since ZV_TRY would return past the
        // release on a failed write.
        if (t_files != nullptr)
            ZVValueRelease(t_files);
        ZV_TRY(t_status);
    }
    if (GetFlag(kZVStackRecordMenubar))
        ZV_TRY(ZVIOWriteNameForm(p_stream, m_menubar, t_new_form, 2));
    if (GetFlag(kZVStackRecordLinkColors) && m_link_attributes != nullptr)
    {
        // Three pairs of color and name, for link, hilite and visited, and then the underline
        // byte. The reader fills its pairs in this order.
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

    // Kept bytes hold their strings as they were read: another layout or another key cannot take them.
    if (!CanWriteKeptRecords(p_version))
    {
        // The message sets this refusal apart from a plain write error, which returns the same
        // status.
        ZVStackFileSetWriterMessage(kZVStackFileErrorKeptRecords);
        return kZVIOStatusError;
    }
    ZV_TRY(s_save_ring(m_cards, p_stream, p_part, p_force_extended, p_version, true));
    // Kept control records go back after as many controls as preceded them when they were read.
    uint32_t t_kept = 0;
    // Writes the kept records due before control number p_index. A record kept after one control
    // has position 1: with controls A and B nothing is due at index 0, A is written, the record is
    // due at index 1, and B follows it. t_kept carries on between calls, so no record is written
    // twice.
    auto t_write_kept_up_to = [&](uint32_t p_index) -> ZVIOStatus {
        for (; t_kept < m_kept_count; t_kept++)
        {
            const KeptRecord &t_record = m_kept[t_kept];
            // Records were added in reading order, so their positions do not go down and the first
            // one that is too far on ends the search. The tail is left for after the clips.
            if (t_record.tail || t_record.position > p_index)
                break;
            ZV_TRY(s_write_kept(p_stream, t_record));
        }
        return kZVIOStatusNormal;
    };
    if (m_controls != nullptr)
    {
        ZVObject *t_control = m_controls;
        uint32_t t_index = 0;
        do
        {
            ZV_TRY(t_write_kept_up_to(t_index));
            ZV_TRY(ZVControlSaveRecord(t_control, p_stream, p_part, p_version));
            t_control = static_cast<ZVObject *>(t_control->Next());
            t_index++;
        } while (t_control != m_controls);
    }
    // Takes the records that stood after the last control, and those whose position is now beyond
    // the list because it has become shorter. It also serves a stack with no controls at all.
    ZV_TRY(t_write_kept_up_to(UINT32_MAX));
    // The stack's clips follow its controls, audio clips first; a clip the play command made for one
    // playing is not the stack's to keep.
    if (m_audio_clips != nullptr)
    {
        ZVObject *t_clip = m_audio_clips;
        do
        {
            ZVAudioClip *t_audio = static_cast<ZVAudioClip *>(t_clip);
            if (!t_audio->IsDisposable())
            {
                ZV_TRY(ZVIOWriteUInt8(p_stream, kZVStackFileTagAudioClip));
                ZV_TRY(t_audio->Save(p_stream, p_version));
            }
            t_clip = static_cast<ZVObject *>(t_clip->Next());
        } while (t_clip != m_audio_clips);
    }
    if (m_video_clips != nullptr)
    {
        ZVObject *t_clip = m_video_clips;
        do
        {
            ZV_TRY(ZVIOWriteUInt8(p_stream, kZVStackFileTagVideoClip));
            ZV_TRY(static_cast<ZVVideoClip *>(t_clip)->Save(p_stream, p_version));
            t_clip = static_cast<ZVObject *>(t_clip->Next());
        } while (t_clip != m_video_clips);
    }
    // A tail stands for itself and all that followed it in the file.
    if (HasOpaqueTail())
    {
        // AddKeptRecord takes nothing after a tail, so the tail is the last entry.
        ZV_TRY(s_write_kept(p_stream, m_kept[m_kept_count - 1]));
        // The tail holds the end of the file too. The flag tells the stacks above this one to
        // write no more; the substack loop below tests it after each Save.
        ZVStackFileOpaqueTailWritten = true;
        return kZVIOStatusNormal;
    }
    // Substacks come after everything the stack itself owns, since a stack tag is what ends the
    // reader's run of child records.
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
    // Reads one stack without its substacks. Afterwards the stream stands at the first tag that is
    // not a child's, where LoadSubstacks goes on, unless an opaque tail took the rest of the file.
    if (p_tag != kZVStackFileTagStack)
        return kZVIOStatusError;
    ZV_TRY(ZVObjectLoad(this, p_stream, p_version));
    // Passes over the two strings that Save writes without content, whatever they hold.
    ZV_TRY(ZVIOSkipCString(p_stream, 2));
    ZV_TRY(ZVIOSkipCString(p_stream, 2));
    return LoadStackFields(p_stream, p_version);
}

// Passes over the data of a record with a 32-bit byte count before it.
static ZVIOStatus s_skip_counted(ZVStreamRef p_stream)
{
    uint32_t t_count;
    ZV_TRY(ZVIOReadUInt32(p_stream, t_count));
    size_t t_available;
    // A count larger than what is left is refused before anything is skipped. Where the stream
    // cannot tell how much is left, the skip itself has to fail.
    if (ZVStreamGetAvailableForRead(p_stream, t_available) && t_count > t_available)
        return kZVIOStatusError;
    if (t_count != 0 && !ZVStreamSkip(p_stream, t_count))
        return kZVIOStatusError;
    return kZVIOStatusNormal;
}

static ZVIOStatus s_skip_words(ZVStreamRef p_stream, uint32_t p_count)
{
    for (uint32_t i = 0; i < p_count; i++)
    {
        uint16_t t_word;
        ZV_TRY(ZVIOReadUInt16(p_stream, t_word));
    }
    return kZVIOStatusNormal;
}

// The custom property sets after a record, read into an object that is thrown away.
static ZVIOStatus s_skip_property_sets(ZVStreamRef p_stream, uint32_t p_version)
{
    // The sets have no total length in front of them, so loading them is how their end is found. A
    // card serves merely as an object to load them into.
    ZVCard *t_scratch = new (std::nothrow) ZVCard();
    if (t_scratch == nullptr)
        return kZVIOStatusError;
    ZVIOStatus t_status = ZVObjectLoadPropertySetRecords(t_scratch, p_stream, p_version);
    delete t_scratch;
    return t_status;
}

// Flag bits of the kinds whose records are passed over here.
static constexpr uint32_t kZVKeptFlagPreview = 0x4000;     // EPS: a preview image record follows
static constexpr uint32_t kZVKeptFlagYScale = 0x10000;     // EPS: a y scale of its own

// Reads past a record (after its tag) of a kind this build cannot make, where the layout alone shows its
// end: the object part, the kind's own fields, its custom property sets. r_found is false for a kind (or
// a record) whose end only its class can find.
static ZVIOStatus s_skip_record(uint8_t p_tag, ZVStreamRef p_stream, uint32_t p_version, bool &r_found)
{
    // Set first, so that each early return, by an error or for an unknown kind, leaves it false. A
    // normal status alone therefore does not mean that the end was found.
    r_found = false;
    uint32_t t_flags;
    switch (p_tag)
    {
    case kZVStackFileTagMagnifier:
        ZV_TRY(ZVObjectSkipRecord(p_stream, p_version, t_flags));
        break;
    case kZVStackFileTagColorPalette:
        ZV_TRY(ZVObjectSkipRecord(p_stream, p_version, t_flags));
        ZV_TRY(s_skip_property_sets(p_stream, p_version));
        break;
    case kZVStackFileTagEPS:
        // The PostScript; the prolog; the scales; angle and bounding box; the pages. A preview is an image
        // record, which only the image class can read.
        ZV_TRY(ZVObjectSkipRecord(p_stream, p_version, t_flags));
        // The status is normal but r_found stays false, so the caller keeps this record together
        // with all that follows it.
        if ((t_flags & kZVKeptFlagPreview) != 0)
            return kZVIOStatusNormal;
        ZV_TRY(s_skip_counted(p_stream));
        ZV_TRY(ZVIOSkipCString(p_stream, 2));
        // Seven words, or 14 bytes, with the plain scales; nine words, or 18 bytes, when there is
        // a y scale.
        ZV_TRY(s_skip_words(p_stream, ((t_flags & kZVKeptFlagYScale) != 0 ? 4 : 2) + 5));
        if (p_version > kZVStackFileVersion1300)
        {
            uint16_t t_pages;
            ZV_TRY(s_skip_words(p_stream, 1));
            ZV_TRY(ZVIOReadUInt16(p_stream, t_pages));
            // Two words for each page: 3 pages take 6 words, or 12 bytes. The count is widened
            // first, so 65535 pages give 131070 words without wrapping.
            ZV_TRY(s_skip_words(p_stream, 2 * uint32_t(t_pages)));
        }
        ZV_TRY(s_skip_property_sets(p_stream, p_version));
        break;
    default:
        return kZVIOStatusNormal;
    }
    r_found = true;
    return kZVIOStatusNormal;
}

// Keeps the record that starts at p_start (its tag): alone when its end can be found, else with all that
// follows it up to the file's end byte.
static ZVIOStatus s_keep_record(ZVStack *p_stack, ZVStreamRef p_stream, uint32_t p_version, uint8_t p_tag,
                                uint64_t p_start, uint32_t p_position, bool &r_tail)
{
    // The attempt to load a control may have left the stream anywhere, so the skip starts again
    // from the byte after the tag.
    if (!ZVStreamSeek(p_stream, p_start + 1))
        return kZVIOStatusError;
    bool t_found = false;
    uint64_t t_end = 0;
    // A record that does not read as its kind's layout is kept with the rest, as it stands.
    if (s_skip_record(p_tag, p_stream, p_version, t_found) != kZVIOStatusNormal || !ZVStreamTell(p_stream, t_end))
    {
        t_found = false;
        // The read goes on after the failed attempt, so the error it raised must not remain set.
        ZVErrorReset();
    }
    // Back to the tag itself: the kept bytes include it, and the save adds none.
    if (!ZVStreamSeek(p_stream, p_start))
        return kZVIOStatusError;
    ZVDataRef t_bytes;
    if (t_found)
    {
        if (t_end - p_start > UINT32_MAX)
            return kZVIOStatusError;
        byte_t *t_buffer;
        // A tag at offset 1000 and an end at 1250 give 250 bytes, tag included.
        uint32_t t_length = uint32_t(t_end - p_start);
        if (!ZVMemoryAllocate(t_length, t_buffer))
            return kZVIOStatusError;
        if (ZVIOReadBytes(p_stream, t_buffer, t_length) != kZVIOStatusNormal ||
            !ZVDataCreateWithBytesAndRelease(t_buffer, t_length, t_bytes))
        {
            // The new data value owns the buffer only if its creation succeeded. On a failed read
            // or creation it still has to be freed here.
            ZVMemoryDeallocate(t_buffer);
            return kZVIOStatusError;
        }
    }
    else
    {
        ZV_TRY(ZVIOReadRemainingData(p_stream, t_bytes));
        // The tail must at least hold the record's tag and the file's end byte.
        if (ZVDataGetLength(t_bytes) < 2)
        {
            ZVValueRelease(t_bytes);
            return kZVIOStatusError;
        }
    }
    // The key is the one in force during this read; CanWriteKeptRecords compares it with the key
    // at the time of a save. The list has its own reference by now, so the local one is released
    // whether or not the record was taken.
    bool t_added = p_stack->AddKeptRecord(t_bytes, p_position, !t_found, p_version, ZVStackSecurityGetKey());
    ZVValueRelease(t_bytes);
    if (!t_added)
        return kZVIOStatusError;
    r_tail = !t_found;
    // Nothing is left in the stream after a tail. LoadSubstacks tests this flag before it asks for
    // another tag.
    if (r_tail)
        ZVStackFileOpaqueTailTaken = true;
    return kZVIOStatusNormal;
}

// Reads what SaveStackFields writes, in the same order, once ZVObjectLoad has filled in the flags
// that say which fields are present. A failure returns at once, with the fields read so far
// already set on the stack.
ZVIOStatus ZVStack::LoadStackFields(ZVStreamRef p_stream, uint32_t p_version)
{
    bool t_new_form = p_version >= kZVStackFileVersion7000;
    if (p_version < kZVStackFileVersion2700)
        SetFlag(kZVStackRecordLegacy, true);
    if (ZVStackFileCharsetFlag)
        SetState(kZVStackStateMacCharset, true);
    ZV_TRY(ZVIOReadUInt32(p_stream, m_icon_id));

    // Such files have neither field, but their flags may still announce a title, so both bits are
    // cleared rather than trusted.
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
    // Has to come before the link colors are tested: the mask contains their bit, so older files
    // have none read. It also undoes the legacy bit set at the top for these versions.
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
        // No externals is held as null, not as an empty string.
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
            // An index that cannot be applied fails the whole read.
            if (!ZVObjectSetFontFromTableIndex(this, m_pending_font_index))
                return kZVIOStatusError;
        }
    }
    if (GetFlag(kZVStackRecordStackFiles))
    {
        ZVStringRef t_files;
        ZV_TRY(ZVIOReadStringForm(p_stream, t_new_form, 2, t_files));
        // The result is kept until the string has been released, so a refused list does not leak
        // it.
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
        // Attributes the stack may already have are dropped before the new ones take their place.
        ClearLinkAttributes();
        ZVStackLinkAttributes *t_link;
        if (!ZVMemoryNew(t_link))
            return kZVIOStatusError;
        *t_link = ZVStackLinkAttributes{};
        // Given to the stack before its fields are read, so that a failure halfway does not lose
        // the memory. Names not reached by then keep their initial value.
        m_link_attributes = t_link;
        // Both arrays must keep the order of the save: link, hilite, visited.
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

    // Counts only the records that became controls. Cards, clips and kept records do not add to
    // it, which makes it the position the save needs.
    uint32_t t_controls_read = 0;
    // Reads children until a tag that is not a child's. The kinds may be mixed here, since each
    // record is sorted into its list by its tag.
    for (;;)
    {
        uint8_t t_tag;
        ZV_TRY(ZVIOReadUInt8(p_stream, t_tag));
        // Cards first: they are most of a large stack's records.
        if (t_tag == kZVStackFileTagCard)
        {
            ZVCard *t_card = new (std::nothrow) ZVCard(ZVObjectNamedByRecord{});
            if (t_card == nullptr)
                return kZVIOStatusError;
            t_card->SetOwner(this);
            ZVIOStatus t_status = t_card->Load(p_stream, p_version);
            if (t_status != kZVIOStatusNormal)
            {
                // The card joins the ring only after a good load, so deleting it here leaves
                // nothing in the stack that points to it.
                delete t_card;
                return t_status;
            }
            s_append(m_cards, t_card);
            // The first card read becomes the current one, unless the stack already has one.
            if (m_current_card == nullptr)
                m_current_card = t_card;
            continue;
        }
        if (!ZVStackFileIsChildTag(t_tag))
            break;
        if (t_tag == kZVStackFileTagAudioClip || t_tag == kZVStackFileTagVideoClip)
        {
            // Clips join their lists as they were saved, without the messages of a new clip.
            bool t_audio = t_tag == kZVStackFileTagAudioClip;
            ZVAudioClip *t_audio_clip = t_audio ? new (std::nothrow) ZVAudioClip() : nullptr;
            ZVVideoClip *t_video_clip = t_audio ? nullptr : new (std::nothrow) ZVVideoClip();
            // One of the two pointers is null by design. Choosing by kind lets a single test cover
            // a failed allocation of either.
            ZVObject *t_clip = t_audio ? static_cast<ZVObject *>(t_audio_clip) : t_video_clip;
            if (t_clip == nullptr)
                return kZVIOStatusError;
            t_clip->SetOwner(this);
            ZVIOStatus t_status = t_audio ? t_audio_clip->Load(p_stream, p_version)
                                          : t_video_clip->Load(p_stream, p_version);
            if (t_status != kZVIOStatusNormal)
            {
                delete t_clip;
                return t_status;
            }
            s_append(t_audio ? m_audio_clips : m_video_clips, t_clip);
            continue;
        }
        // A control record this build can make joins the control list; any other is kept as bytes.
        uint64_t t_after_tag;
        // The tag is already read, so one less than this offset is where the record begins, should
        // it have to be kept.
        if (!ZVStreamTell(p_stream, t_after_tag))
            return kZVIOStatusError;
        ZVObject *t_control;
        ZV_TRY(ZVControlLoadRecord(this, p_stream, p_version, t_tag, t_control));
        // A normal status with no control means a kind that cannot be made here, not a damaged
        // record.
        if (t_control == nullptr)
        {
            bool t_tail;
            ZV_TRY(s_keep_record(this, p_stream, p_version, t_tag, t_after_tag - 1, t_controls_read, t_tail));
            // The tail ran to the end of the stream, so there is no further tag to read or put
            // back.
            if (t_tail)
                return kZVIOStatusNormal;
            continue;
        }
        AppendControl(t_control);
        t_controls_read++;
    }
    // The tag that ended the loop belongs to the caller, which may find a substack or the end of
    // the file there.
    ZV_TRY(ZVIOUnreadByte(p_stream));
    // A stack saved while fullscreen writes this rectangle, so it starts out equal to the one just
    // read.
    m_remembered_rect = m_rect;
    return kZVIOStatusNormal;
}

// Reads the run of stack records that follows a stack. LoadRecord does not read substacks, so all
// stacks of the run become direct substacks of this one.
ZVIOStatus ZVStack::LoadSubstacks(ZVStreamRef p_stream, uint32_t p_version)
{
    for (;;)
    {
        // Tested on each turn, because the tail may have been taken by this stack's record or by
        // the substack just read.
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
        ZV_TRY(ZVIOKeepIfLoaded(t_substack, t_substack->LoadRecord(p_stream, p_version, t_tag), t_substack));
        // The substack joins the ring after its record has loaded. Its shared groups can be marked
        // at once, as its cards and controls are complete; the same pass for this stack itself is
        // not run here.
        s_append(m_substacks, t_substack);
        t_substack->MarkSharedGroups();
    }
    // Puts back the tag that was not a stack's for whoever reads next.
    return ZVIOUnreadByte(p_stream);
}

// ---- Passes after a read.

void ZVStack::MarkSharedGroups()
{
    // Marks as shared each group that is not placed exactly once, so a group on no card is marked
    // too. Groups that already have the flag are left out. The usual way is a sorted table of
    // group ids; the slower one further down does without the memory.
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
            // Room grows from 16 to 32 to 64 entries. Once growing fails t_table stays false: the
            // rest of the loop adds nothing and the partly filled table is not used.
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
        // Sorting by id allows a binary search for each reference, instead of a pass over all
        // cards for each group.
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
                    // The search gives the first id not below the one sought: with 1004 and 1010
                    // in the table, 1007 lands on 1010. The test for equality drops it, as well as
                    // references to other controls and to groups already marked.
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
                // Two cards settle the matter, so the walk may stop before it is back at the first
                // card.
                t_card = static_cast<ZVCard *>(t_card->Next());
            } while (t_card != m_cards && t_places < 2);
            // The count is 0, 1 or 2 here, and only 1 leaves the group unshared.
            if (t_places != 1)
                t_control->SetFlag(kZVGroupFlagShared, true);
        }
        t_control = static_cast<ZVObject *>(t_control->Next());
    } while (t_control != m_controls);
}

template <typename T> static bool s_resolve_ring(T *p_head)
{
    // An empty ring has nothing to resolve and counts as success.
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

// Resolves the stack, then its cards and controls, then each substack in the same way by
// recursion. The first failure ends the pass, and objects resolved before it stay so. Substacks
// have to be in place already, since the pass reaches just those in the ring.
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

