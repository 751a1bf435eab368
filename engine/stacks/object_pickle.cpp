// Object pickles: objects as stack-file fragments for the clipboard and drag and drop.
#include "engine/stacks/object_pickle.h"

#include <cstring>
#include <new>

#include "engine/controls/control.h"
#include "engine/objects/object.h"
#include "engine/objects/object_record.h"
#include "engine/stacks/card.h"
#include "engine/objects/object_stream.h"
#include "engine/objects/object_visitor.h"
#include "engine/stacks/logical_font_table.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_file.h"
#include "engine/stacks/stack_security.h"
#include "engine/text/styled_text.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/stream.h"

// Sections whose content needs more than this are written in the newest form only.
static constexpr uint32_t kZVPickleLegacyLimit = 7000;
// Eight characters of version text such as SOVR2700, then a four-byte count of the body bytes that
// follow.
static constexpr uint32_t kZVPickleSectionHeaderSize = 12;

// A pickle being written: each successful write appends one section to the stream. The struct owns
// the stream from ZVObjectPickleCreate until ZVObjectPickleFinish, which frees both.
struct ZVObjectPickle
{
    ZVStreamRef stream;
    bool legacy_compatible;
};

// Returns null when either the struct or its stream cannot be made; a struct without a stream is
// never handed out, so the other functions use the stream without testing it.
ZVObjectPickle *ZVObjectPickleCreate(bool p_legacy_compatible)
{
    ZVObjectPickle *t_pickle = new (std::nothrow) ZVObjectPickle{nullptr, p_legacy_compatible};
    if (t_pickle == nullptr)
        return nullptr;
    if (!ZVMemoryOutputStreamCreate(t_pickle->stream))
    {
        delete t_pickle;
        return nullptr;
    }
    return t_pickle;
}

// This form asks for legacy-compatible sections, so an object that old versions can hold is
// written three times. On failure r_pickle is null.
bool ZVObjectPickleCreate(ZVObjectPickle *&r_pickle)
{
    r_pickle = ZVObjectPickleCreate(true);
    return r_pickle != nullptr;
}

// Styled text has no type number of its own: its visit operation tells it apart.
static ZVStyledText *s_as_styled_text(ZVObject *p_object)
{
    struct Finder : ZVObjectVisitor
    {
        bool found = false;
        bool OnStyledText(ZVObject *) override
        {
            found = true;
            return false;
        }
    } t_finder;
    // An object with a type number cannot be styled text, so it is turned away before the visit.
    // The cast below relies on the visitor having been called back through OnStyledText.
    if (p_object->GetType() != kZVChunkTypeNone)
        return nullptr;
    p_object->VisitSelf(&t_finder);
    return t_finder.found ? static_cast<ZVStyledText *>(p_object) : nullptr;
}

// The record of one object at a version.
static ZVIOStatus s_save_object(ZVObject *p_object, ZVStreamRef p_stream, uint32_t p_part, uint32_t p_version)
{
    // This has to come before the switch: styled text reports no type, so it would otherwise fall
    // to the default case and be saved as a control.
    if (ZVStyledText *t_styled = s_as_styled_text(p_object))
        return t_styled->Save(p_stream, p_version);
    switch (p_object->GetType())
    {
    case kZVChunkTypeStack:
        return static_cast<ZVStack *>(p_object)->Save(p_stream, p_part, false, p_version);
    case kZVChunkTypeCard:
        return static_cast<ZVCard *>(p_object)->Save(p_stream, p_part, false, p_version);
    default:
        return ZVControlSaveRecord(p_object, p_stream, p_part, p_version);
    }
}

// Writes one complete body: a zero charset byte, the font table, the object's record, a card's
// controls, and a closing zero byte. s_read_object takes them in the same order, so a change here
// needs its counterpart there. After the first failure the remaining steps are skipped and that
// status is returned.
static ZVIOStatus s_write_body(ZVObject *p_object, ZVStreamRef p_stream, uint32_t p_part, uint32_t p_version)
{
    ZVIOStatus t_status = ZVIOWriteUInt8(p_stream, 0);
    if (t_status == kZVIOStatusNormal && !ZVLogicalFontTableBuild(p_object))
        t_status = kZVIOStatusError;
    if (t_status == kZVIOStatusNormal)
        t_status = ZVLogicalFontTableWrite(p_stream, p_version);
    if (t_status == kZVIOStatusNormal)
    {
        // The flag is shared with the code that saves records. It is cleared first so that a value
        // left from an earlier save cannot suppress this body's closing byte.
        ZVStackFileOpaqueTailWritten = false;
        t_status = s_save_object(p_object, p_stream, p_part, p_version);
    }
    // A card travels with the controls it places.
    if (t_status == kZVIOStatusNormal && p_object->GetType() == kZVChunkTypeCard)
        t_status = static_cast<ZVCard *>(p_object)->SaveControls(p_stream, p_part, p_version);
    // When saving has set the flag, the record already ends with its own tail and a closing zero
    // would be an extra byte.
    if (t_status == kZVIOStatusNormal && !ZVStackFileOpaqueTailWritten)
        t_status = ZVIOWriteUInt8(p_stream, 0);
    ZVStackFileOpaqueTailWritten = false;
    return t_status;
}

// Appends one section for p_object. A null pickle or object counts as success and adds nothing.
// The body is built in a stream of its own and copied behind its header once its length is known.
bool ZVObjectPickleWrite(ZVObjectPickle *p_pickle, ZVObject *p_object, ZVObject *p_part)
{
    if (p_pickle == nullptr || p_object == nullptr)
        return true;
    ZVObjectSetSavingOrigin(0, 0);
    // Only a card counts as the part; null or an object of another type gives 0.
    uint32_t t_part = p_part != nullptr && p_part->GetType() == kZVChunkTypeCard ? p_part->GetId() : 0;
    // The limit itself is still allowed: a tree that needs 7000 can go out in the three old forms,
    // one that needs 7001 cannot. A pickle made without legacy compatibility takes the newest form
    // whatever the tree needs.
    uint32_t t_need = ZVObjectGetTreeMinimumFileVersion(p_object);
    // The three old bodies also need every paragraph to fit the records of 2700 (its text) and of 7000 (its
    // runs' 16-bit ranges) as they are written.
    bool t_newest = t_need > kZVPickleLegacyLimit || !p_pickle->legacy_compatible ||
                    ZVObjectGetTreeFileVersionHolding(p_object, kZVStackFileVersion2700) != kZVStackFileVersion2700 ||
                    ZVObjectGetTreeFileVersionHolding(p_object, kZVStackFileVersion7000) != kZVStackFileVersion7000;

    // The body goes to memory first, so that its byte count can come before it.
    ZVStreamRef t_body;
    if (!ZVMemoryOutputStreamCreate(t_body))
        return false;
    ZVIOStatus t_status;
    if (t_newest)
        t_status = s_write_body(p_object, t_body, t_part, kZVStackFileVersion8100);
    else
    {
        // The three bodies lie back to back, oldest first, in a single section headed SOVR2700.
        // ZVObjectPickleRead expects exactly this order, and the loop stops at the first body that
        // fails.
        static const uint32_t kVersions[3] = {kZVStackFileVersion2700, kZVStackFileVersion5500,
                                              kZVStackFileVersion7000};
        t_status = kZVIOStatusNormal;
        for (uint32_t i = 0; i < 3 && t_status == kZVIOStatusNormal; i++)
            t_status = s_write_body(p_object, t_body, t_part, kVersions[i]);
    }
    void *t_bytes = nullptr;
    size_t t_length = 0;
    // The count in the header has 32 bits, so a longer body makes the write return false. The
    // result is joined in last in the expression below, so that the section is written even when
    // this step failed.
    bool t_ok = ZVMemoryOutputStreamFinish(t_body, t_bytes, t_length) && t_length <= UINT32_MAX;
    ZVValueRelease(t_body);
    // Each body built its own font table, and the last one would otherwise stay behind in the
    // shared table after the write.
    ZVLogicalFontTableClear();
    // A failed body still leaves its section, cut short, so that a reader refuses the whole pickle.
    t_ok = ZVStreamWrite(p_pickle->stream, t_newest ? "SOVR8100" : "SOVR2700", 8) &&
           ZVStreamWriteUInt32(p_pickle->stream, t_status == kZVIOStatusNormal ? uint32_t(t_length) : UINT32_MAX) &&
           (t_length == 0 || ZVStreamWrite(p_pickle->stream, t_bytes, t_length)) && t_ok;
    if (t_bytes != nullptr)
        ZVMemoryDeallocate(t_bytes);
    return t_ok && t_status == kZVIOStatusNormal;
}

// Ends the pickle and uses it up: the stream and the struct are freed on failure too, so p_pickle
// must not be used afterwards. A pickle to which nothing was written gives empty data, which
// ZVObjectPickleRead refuses.
bool ZVObjectPickleFinish(ZVObjectPickle *p_pickle, ZVDataRef &r_data)
{
    if (p_pickle == nullptr)
        return false;
    void *t_bytes = nullptr;
    size_t t_length = 0;
    bool t_ok = ZVMemoryOutputStreamFinish(p_pickle->stream, t_bytes, t_length) && t_length <= UINT32_MAX;
    ZVValueRelease(p_pickle->stream);
    delete p_pickle;
    // On this path the data object takes over the buffer instead of copying it, which is why only
    // the failure branch frees it.
    if (t_ok)
        t_ok = t_length == 0
                   ? ZVDataCreateWithBytes(nullptr, 0, r_data)
                   : ZVDataCreateWithBytesAndRelease(static_cast<byte_t *>(t_bytes), uint32_t(t_length), r_data);
    else if (t_bytes != nullptr)
        ZVMemoryDeallocate(t_bytes);
    return t_ok;
}

// Pickles one object in the newest form only. r_data is set only on success, and the caller then
// owns it. A null p_object gives empty data and true, because the write treats it as nothing to
// do.
bool ZVObjectPickleToData(ZVObject *p_object, ZVObject *p_part, ZVDataRef &r_data)
{
    ZVObjectPickle *t_pickle = ZVObjectPickleCreate(false);
    if (t_pickle == nullptr)
        return false;
    bool t_written = ZVObjectPickleWrite(t_pickle, p_object, p_part);
    ZVDataRef t_data;
    // Finish is called even after a failed write, since it is what frees the pickle; the write's
    // own result is checked afterwards and the data dropped if it was false.
    if (!ZVObjectPickleFinish(t_pickle, t_data))
        return false;
    if (!t_written)
    {
        ZVValueRelease(t_data);
        return false;
    }
    r_data = t_data;
    return true;
}

// ---- Reading.

// One object body at a version; null when none could be read (what was built is deleted).
static ZVObject *s_read_object(ZVStreamRef p_stream, uint32_t p_version)
{
    uint8_t t_charset;
    if (ZVIOReadUInt8(p_stream, t_charset) != kZVIOStatusNormal)
        return nullptr;
    // The charset flag is shared by the record readers, so the caller's value is kept and put back
    // on success and failure alike. The early return above happens before the flag is touched.
    bool t_charset_before = ZVStackFileCharsetFlag;
    ZVStackFileCharsetFlag = t_charset != 0;
    ZVStackFileOpaqueTailTaken = false;
    ZVObject *t_object = nullptr;
    uint8_t t_tag;
    ZVIOStatus t_status = ZVLogicalFontTableRead(p_stream, p_version);
    if (t_status == kZVIOStatusNormal)
        t_status = ZVIOReadUInt8(p_stream, t_tag);
    if (t_status == kZVIOStatusNormal)
    {
        if (ZVStackFileIsStackTag(t_tag))
        {
            ZVStack *t_stack;
            if (!ZVStackSecurityCreateStack(t_stack))
                t_status = kZVIOStatusError;
            else
            {
                // The object is recorded before its contents are loaded, so that a load that fails
                // halfway still has it deleted at the end.
                t_object = t_stack;
                t_status = t_stack->LoadRecord(p_stream, p_version, t_tag);
                if (t_status == kZVIOStatusNormal)
                    t_status = t_stack->LoadSubstacks(p_stream, p_version);
            }
        }
        else if (t_tag == kZVStyledTextTag)
        {
            ZVStyledText *t_styled = new (std::nothrow) ZVStyledText();
            t_object = t_styled;
            t_status = t_styled != nullptr ? t_styled->Load(p_stream, p_version) : kZVIOStatusError;
        }
        else if (t_tag == kZVStackFileTagCard)
        {
            ZVCard *t_card = new (std::nothrow) ZVCard();
            t_object = t_card;
            t_status = t_card != nullptr ? t_card->Load(p_stream, p_version) : kZVIOStatusError;
            // The controls follow the card's record directly, as s_write_body laid them out, and
            // have to be read before the closing byte.
            if (t_status == kZVIOStatusNormal)
                t_status = t_card->LoadControls(p_stream, p_version);
        }
        else
        {
            // Groups are the controls this build can make; a record of any other kind yields no object.
            ZVObject *t_control = nullptr;
            // The loader can report success without making a control. That is turned into an error
            // below, so that a null object never leaves here with a normal status.
            t_status = ZVControlLoadRecord(nullptr, p_stream, p_version, t_tag, t_control);
            t_object = t_control;
            if (t_status == kZVIOStatusNormal && t_control == nullptr)
                t_status = kZVIOStatusError;
        }
    }
    // If a reader has already taken the record's tail, no closing byte is left to read. Otherwise
    // the next byte must be 0; any other value means the record did not end where it should, and
    // the object is rejected.
    if (t_status == kZVIOStatusNormal && !ZVStackFileOpaqueTailTaken)
    {
        uint8_t t_end;
        t_status = ZVIOReadUInt8(p_stream, t_end);
        if (t_status == kZVIOStatusNormal && t_end != 0)
            t_status = kZVIOStatusError;
    }
    ZVStackFileCharsetFlag = t_charset_before;
    ZVStackFileOpaqueTailTaken = false;
    if (t_status != kZVIOStatusNormal)
    {
        delete t_object;
        return nullptr;
    }
    return t_object;
}

// Frees the array but not the objects in it, which belong to whoever received the result. The
// count is reset as well, so the result can be freed or filled again.
void ZVObjectPickleResultFree(ZVObjectPickleResult &x_result)
{
    ZVMemoryDeleteArray(x_result.objects);
    x_result.objects = nullptr;
    x_result.count = 0;
}

// For a read that failed: unlike ZVObjectPickleResultFree, it deletes the objects too, because no
// caller has received them.
static void s_delete_objects(ZVObjectPickleResult &x_result)
{
    for (uint32_t i = 0; i < x_result.count; i++)
        delete x_result.objects[i];
    ZVObjectPickleResultFree(x_result);
}

// Reads the sections one after another and succeeds only if they fill the data exactly and give at
// least one object. r_result is emptied at the start and filled only on success; the caller then
// owns the objects and the array.
bool ZVObjectPickleRead(ZVDataRef p_data, ZVObject *, ZVObjectPickleResult &r_result)
{
    r_result = ZVObjectPickleResult{};
    if (p_data == nullptr || ZVDataGetLength(p_data) == 0)
        return false;
    const byte_t *t_bytes = ZVDataGetBytePtr(p_data);
    uint32_t t_length = ZVDataGetLength(p_data);
    uint32_t t_offset = 0;
    ZVObjectPickleResult t_result;
    uint32_t t_capacity = 0;
    // The readers use the stack key of protected stacks only while such a record is read.
    ZVStackSecurityKeyScope t_key(nullptr);
    // Leaving the loop by a break always leaves t_offset short of t_length, and the test after the
    // loop takes that as failure. No separate status is kept.
    while (t_offset < t_length)
    {
        uint32_t t_left = t_length - t_offset;
        uint32_t t_version;
        // The length test comes first, so that the version text and the count are looked at only
        // when all 12 header bytes are there.
        if (t_left < kZVPickleSectionHeaderSize ||
            !ZVStackFileParseVersion(reinterpret_cast<const char *>(t_bytes + t_offset), t_version) ||
            t_version < kZVStackFileVersion2700 || t_version > kZVStackFileVersion8100)
            break;
        // The count is stored with its highest byte first: 00 00 01 2C is 300.
        const byte_t *t_count_bytes = t_bytes + t_offset + 8;
        uint32_t t_count = (uint32_t(t_count_bytes[0]) << 24) | (uint32_t(t_count_bytes[1]) << 16) |
                           (uint32_t(t_count_bytes[2]) << 8) | t_count_bytes[3];
        // With 500 bytes left, a count of 488 fits and 489 does not. Subtracting from t_left,
        // which is at least 12 here, avoids the overflow that adding to t_count could cause. The
        // UINT32_MAX written for a failed body can never fit, so such a pickle is refused here.
        if (t_count > t_left - kZVPickleSectionHeaderSize)
            break;
        ZVStreamRef t_stream;
        if (!ZVMemoryInputStreamCreate(t_bytes + t_offset + kZVPickleSectionHeaderSize, t_count, t_stream))
            break;
        ZVObject *t_object = s_read_object(t_stream, t_version);
        // The three-copy form: each newer copy that reads replaces the older one.
        if (t_object != nullptr && t_version == kZVStackFileVersion2700)
        {
            // The newer bodies follow in the same stream, so each can be read only if the one
            // before it was read to its end. When one fails, the loop stops and the last good copy
            // is kept: if 5500 reads and 7000 does not, the 5500 object is the result.
            static const uint32_t kNewer[2] = {kZVStackFileVersion5500, kZVStackFileVersion7000};
            for (uint32_t i = 0; i < 2; i++)
            {
                // Each body brings its own font table, so the entries of the previous one have to
                // go first.
                ZVLogicalFontTableClear();
                ZVObject *t_newer = s_read_object(t_stream, kNewer[i]);
                if (t_newer == nullptr)
                    break;
                delete t_object;
                t_object = t_newer;
            }
        }
        ZVValueRelease(t_stream);
        ZVLogicalFontTableClear();
        if (t_object == nullptr)
            break;
        // The array grows to 4, 8, 16 and so on, only when it is full.
        if (t_result.count == t_capacity && !ZVMemoryResizeArray(t_capacity < 4 ? 4 : t_capacity * 2,
                                                                 t_result.objects, t_capacity))
        {
            // The object is not in the array yet, so s_delete_objects would miss it.
            delete t_object;
            break;
        }
        t_result.objects[t_result.count++] = t_object;
        // The step follows the header's count and not how far the reader got. Because t_count was
        // checked against the bytes left, t_offset cannot pass t_length.
        t_offset += kZVPickleSectionHeaderSize + t_count;
    }
    // All or nothing: one bad section discards the objects of the good ones before it.
    if (t_offset != t_length || t_result.count == 0)
    {
        s_delete_objects(t_result);
        return false;
    }
    r_result = t_result;
    return true;
}
