// The typed value encoding.
#include "engine/objects/typed_value.h"

#include "engine/objects/legacy_helpers.h"
#include "engine/objects/object_stream.h"
#include "engine/objects/record_cipher.h"
#include "engine/objects/record_window.h"
#include "foundation/array.h"
#include "foundation/array_slots.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/stream.h"
#include "foundation/stream_window.h"
#include "foundation/string.h"
#include "foundation/string_bytes.h"

static constexpr uint64_t kZVIOUnknownAvailableLimit = 64u << 20;

static ZVIOStatus s_status(bool p_ok)
{
    return p_ok ? kZVIOStatusNormal : kZVIOStatusError;
}

// Whether p_count elements of at least p_min_size bytes each can still be in the stream.
static bool s_can_hold(ZVStreamRef p_stream, uint64_t p_count, uint32_t p_min_size)
{
    size_t t_available;
    uint64_t t_needed = p_count * p_min_size;
    // Bytes in the read window are there to be read, whatever else the stream holds.
    if (ZVStreamPeekReadBytes(p_stream, size_t(t_needed)) != nullptr)
        return true;
    if (ZVStreamGetAvailableForRead(p_stream, t_available))
        return t_needed <= t_available;
    return t_needed <= kZVIOUnknownAvailableLimit;
}

// ---- Writing.

// Whether the value and everything in it can be written, so that a refusal leaves nothing written.
static bool s_can_write(ZVValueRef p_value, uint32_t p_depth)
{
    if (p_depth > kZVIOValueMaxDepth)
        return false;
    switch (ZVValueGetTypeCode(p_value))
    {
    case kZVValueTypeCodeNull:
    case kZVValueTypeCodeBoolean:
    case kZVValueTypeCodeNumber:
    case kZVValueTypeCodeName:
    case kZVValueTypeCodeString:
    case kZVValueTypeCodeData:
        return true;
    case kZVValueTypeCodeArray: {
        uint32_t t_position = 0;
        ZVNameRef t_key;
        ZVValueRef t_element;
        while (ZVArrayIterate(static_cast<ZVArrayRef>(p_value), t_position, t_key, t_element))
            if (!s_can_write(t_element, p_depth + 1))
                return false;
        return true;
    }
    case kZVValueTypeCodeProperList: {
        uint32_t t_position = 0;
        ZVValueRef t_element;
        while (ZVProperListIterate(static_cast<ZVProperListRef>(p_value), t_position, t_element))
            if (!s_can_write(t_element, p_depth + 1))
                return false;
        return true;
    }
    default:
        return false;
    }
}

static ZVIOStatus s_write_tag(ZVStreamRef p_stream, ZVTypedValueTag p_tag)
{
    return s_status(ZVStreamWriteIntegerInline(p_stream, uint8_t(p_tag)));
}

static ZVIOStatus s_write_value(ZVStreamRef p_stream, ZVValueRef p_value, uint32_t p_depth);

// Whether a key is no index, as ZVArrayIsIndexSequence would find when it came to it, told from its text
// where it lies: a word (its first character an ASCII one that no integer starts with) for which no number
// is kept, or the empty text. False when that is not known so.
static inline bool s_key_is_plainly_no_index(ZVNameRef p_key)
{
    uint32_t t_length;
    const char_t *t_chars = ZVNamePeekNativeChars(p_key, t_length);
    if (t_chars == nullptr || ZVNamePeekHasCachedNumber(p_key))
        return false;
    if (t_length == 0)
        return true;
    uint8_t t_first = uint8_t(t_chars[0]);
    return t_first < 0x80 && !(t_first >= '0' && t_first <= '9') && t_first != '+' && t_first != '-' &&
           t_first != ' ' && !(t_first >= '\t' && t_first <= '\r');
}

// An entry of a keyed array the general way: its key, then its value. The key, and the value when it is a
// text, go straight into the window when they are short ASCII and it has room for them.
static ZVIOStatus s_write_entry(ZVStreamRef p_stream, ZVNameRef p_key, ZVValueRef p_element, uint32_t p_depth,
                                bool p_plain)
{
    if (p_plain)
    {
        uint32_t t_key_count = 0, t_text_count = 0;
        const char_t *t_text_chars = ZVValuePeekStringNativeChars(p_element, t_text_count);
        const char_t *t_key_chars = ZVNamePeekNativeChars(p_key, t_key_count);
        if (!(t_key_chars != nullptr && ZVRecordPutTextInWindow(p_stream, t_key_chars, t_key_count, false, 0)) &&
            ZVIOWriteName(p_stream, p_key) != kZVIOStatusNormal)
            return kZVIOStatusError;
        if (t_text_chars != nullptr && t_text_count != 0 &&
            ZVRecordPutTextInWindow(p_stream, t_text_chars, t_text_count, true, kZVTypedValueTagString))
            return kZVIOStatusNormal;
    }
    else if (ZVIOWriteName(p_stream, p_key) != kZVIOStatusNormal)
        return kZVIOStatusError;
    return s_write_value(p_stream, p_element, p_depth + 1);
}

// The key put at each of the first places of the keyed arrays a file save writes, with its bytes: the arrays
// of a stack's objects mostly have the same keys in the same slots, and a key met again at its place is
// put as the bytes it was put as before, with one comparison. Each kept key is retained, so that no other
// name can come to its address while it is kept; they are let go when a save starts and ends.
namespace
{
constexpr uint32_t kZVKeptKeyPlaces = 8;
constexpr uint32_t kZVKeptKeyBytes = 16;
struct ZVKeptKey
{
    ZVNameRef key;
    uint32_t bytes;
    uint8_t head[kZVKeptKeyBytes];
};
ZVKeptKey s_kept_keys[kZVKeptKeyPlaces];
bool s_checked_as_written = false;

void s_forget_kept_keys()
{
    for (ZVKeptKey &x_kept : s_kept_keys)
        if (x_kept.key != nullptr)
        {
            ZVValueRelease(x_kept.key);
            x_kept.key = nullptr;
        }
}

// Keeps the key just put at the cursor (its length word and text) for its place, when they fit.
void s_keep_key(ZVKeptKey &x_kept, ZVNameRef p_key, const uint8_t *p_put)
{
    uint32_t t_bytes = 2 + (uint32_t(p_put[0]) << 8 | p_put[1]);
    if (t_bytes > kZVKeptKeyBytes)
        return;
    if (x_kept.key != nullptr)
        ZVValueRelease(x_kept.key);
    x_kept.key = ZVValueRetain(p_key);
    x_kept.bytes = t_bytes;
    memcpy(x_kept.head, p_put, kZVKeptKeyBytes);
}
} // namespace

// Elements are a level deeper than their array or list. Kept out of line: an object's property array is
// written by a call straight to it (ZVIOWriteValue), not through s_write_value's frame.
[[gnu::noinline]] static ZVIOStatus s_write_array(ZVStreamRef p_stream, ZVArrayRef p_array, uint32_t p_depth)
{
    uint32_t t_count = ZVArrayGetCount(p_array);
    if (t_count == 0)
        return s_write_tag(p_stream, kZVTypedValueTagEmptyArray);
    // The slots are read where they lie. The first entry's key is looked at before the form is chosen: an
    // array whose first key is a word is no sequence, which is then known without walking its keys.
    uint32_t t_capacity = 0;
    const ZVArraySlot *t_slots = ZVArrayPeekSlots(p_array, t_capacity);
    uint32_t t_first = 0;
    while (t_first < t_capacity && !ZVArraySlotIsLive(t_slots[t_first]))
        t_first++;
    if (!(t_first < t_capacity && s_key_is_plainly_no_index(ZVArraySlotKey(t_slots[t_first]))) &&
        ZVArrayIsIndexSequence(p_array))
    {
        if (s_write_tag(p_stream, kZVTypedValueTagSequence) != kZVIOStatusNormal ||
            !ZVStreamWriteIntegerInline(p_stream, t_count))
            return kZVIOStatusError;
        for (uint32_t i = 1; i <= t_count; i++)
        {
            ZVValueRef t_element;
            if (!ZVArrayFetchValueAtIndex(p_array, int32_t(i), t_element) ||
                s_write_value(p_stream, t_element, p_depth + 1) != kZVIOStatusNormal)
                return kZVIOStatusError;
        }
        return kZVIOStatusNormal;
    }
    // The tag and the count, in one take of the window when it has room for both.
    if (uint8_t *t_head = ZVStreamTakeWriteWindow(p_stream, 5))
        ZVRecordPutUInt32(ZVRecordPutUInt8(t_head, kZVTypedValueTagArray), t_count);
    else if (s_write_tag(p_stream, kZVTypedValueTagArray) != kZVIOStatusNormal ||
             !ZVStreamWriteIntegerInline(p_stream, t_count))
        return kZVIOStatusError;
    // The walk ends at the last entry, before the empty slots after it.
    const ZVArraySlot *t_slot = t_slots + t_first;
    const ZVArraySlot *t_slots_end = t_slots + t_capacity;
    uint32_t t_left = t_count;
    // The keys, and the elements that are texts, are nearly always short ASCII ones: while no key enciphers
    // them (asked once for the array) a key and its text are put together at a cursor kept here, the room
    // for the longest such pair checked once for each, and the rest go the general way. (A text too deep is
    // refused there, as every value is.)
    if (p_depth + 1 > kZVIOValueMaxDepth || ZVRecordCipherHasKey())
    {
        for (; t_left != 0 && t_slot != t_slots_end; t_slot++)
            if (ZVArraySlotIsLive(*t_slot))
            {
                t_left--;
                if (s_write_entry(p_stream, ZVArraySlotKey(*t_slot), ZVArraySlotValue(*t_slot), p_depth, false) !=
                    kZVIOStatusNormal)
                    return kZVIOStatusError;
            }
        return kZVIOStatusNormal;
    }
    ZVStreamWindows &t_window = ZVStreamWindowsOf(p_stream);
    uint8_t *t_out = t_window.write;
    uint8_t *t_end = t_window.write_end;
    // Only a file save keeps keys (see s_kept_keys); its places are the first live entries'.
    uint32_t t_places = s_checked_as_written ? kZVKeptKeyPlaces : 0;
    for (uint32_t t_place = 0; t_left != 0 && t_slot != t_slots_end; t_slot++)
    {
        if (!ZVArraySlotIsLive(*t_slot))
            continue;
        t_left--;
        ZVNameRef t_key = ZVArraySlotKey(*t_slot);
        ZVValueRef t_element = ZVArraySlotValue(*t_slot);
        ZVKeptKey *t_kept = t_place < t_places ? &s_kept_keys[t_place] : nullptr;
        t_place++;
        if (size_t(t_end - t_out) >= kZVRecordPropertyMostBytes)
        {
            uint8_t *t_past;
            if (t_kept != nullptr && t_kept->key == t_key)
            {
                memcpy(t_out, t_kept->head, kZVKeptKeyBytes);
                t_past = ZVRecordPutPropertyText(t_out + t_kept->bytes, t_element, kZVTypedValueTagString);
            }
            else
            {
                t_past = ZVRecordPutProperty(t_out, t_key, t_element, kZVTypedValueTagString);
                if (t_past != nullptr && t_kept != nullptr)
                    s_keep_key(*t_kept, t_key, t_out);
            }
            if (t_past != nullptr)
            {
                t_out = t_past;
                continue;
            }
        }
        t_window.write = t_out;
        if (s_write_entry(p_stream, t_key, t_element, p_depth, true) != kZVIOStatusNormal)
            return kZVIOStatusError;
        t_out = t_window.write;
        t_end = t_window.write_end;
    }
    t_window.write = t_out;
    return kZVIOStatusNormal;
}

// Checks the depth and the kind as s_can_write does, on the way.
static ZVIOStatus s_write_value(ZVStreamRef p_stream, ZVValueRef p_value, uint32_t p_depth)
{
    if (p_depth > kZVIOValueMaxDepth)
        return kZVIOStatusError;
    switch (ZVValueGetTypeCode(p_value))
    {
    case kZVValueTypeCodeNull:
        return s_write_tag(p_stream, kZVTypedValueTagNull);
    case kZVValueTypeCodeBoolean:
        return s_write_tag(p_stream, p_value == kZVTrue ? kZVTypedValueTagTrue : kZVTypedValueTagFalse);
    case kZVValueTypeCodeNumber: {
        ZVNumberRef t_number = static_cast<ZVNumberRef>(p_value);
        if (ZVNumberIsInteger(t_number))
        {
            if (s_write_tag(p_stream, kZVTypedValueTagInteger) != kZVIOStatusNormal)
                return kZVIOStatusError;
            return s_status(ZVStreamWriteIntegerInline(p_stream, int32_t(ZVNumberFetchAsInteger(t_number))));
        }
        if (s_write_tag(p_stream, kZVTypedValueTagReal) != kZVIOStatusNormal)
            return kZVIOStatusError;
        return ZVIOWriteReal64(p_stream, ZVNumberFetchAsReal(t_number));
    }
    case kZVValueTypeCodeName: {
        ZVNameRef t_name = static_cast<ZVNameRef>(p_value);
        if (ZVStringIsEmpty(ZVNameGetString(t_name)))
            return s_write_tag(p_stream, kZVTypedValueTagEmptyName);
        if (s_write_tag(p_stream, kZVTypedValueTagName) != kZVIOStatusNormal)
            return kZVIOStatusError;
        return ZVIOWriteName(p_stream, t_name);
    }
    case kZVValueTypeCodeString: {
        ZVStringRef t_string = static_cast<ZVStringRef>(p_value);
        if (!ZVRecordCipherHasKey() && ZVIOWriteStringInWindow(p_stream, t_string, true, kZVTypedValueTagString))
            return kZVIOStatusNormal;
        if (ZVStringIsEmpty(t_string))
            return s_write_tag(p_stream, kZVTypedValueTagEmptyString);
        if (s_write_tag(p_stream, kZVTypedValueTagString) != kZVIOStatusNormal)
            return kZVIOStatusError;
        return ZVIOWriteString(p_stream, t_string);
    }
    case kZVValueTypeCodeData: {
        ZVDataRef t_data = static_cast<ZVDataRef>(p_value);
        uint32_t t_length = ZVDataGetLength(t_data);
        if (t_length == 0)
            return s_write_tag(p_stream, kZVTypedValueTagEmptyData);
        if (s_write_tag(p_stream, kZVTypedValueTagData) != kZVIOStatusNormal ||
            !ZVStreamWriteIntegerInline(p_stream, t_length))
            return kZVIOStatusError;
        return ZVRecordCipherWrite(ZVDataGetBytePtr(t_data), t_length, p_stream);
    }
    case kZVValueTypeCodeArray:
        return s_write_array(p_stream, static_cast<ZVArrayRef>(p_value), p_depth);
    case kZVValueTypeCodeProperList: {
        ZVProperListRef t_list = static_cast<ZVProperListRef>(p_value);
        uint32_t t_length = ZVProperListGetLength(t_list);
        if (t_length == 0)
            return s_write_tag(p_stream, kZVTypedValueTagEmptyProperList);
        if (s_write_tag(p_stream, kZVTypedValueTagProperList) != kZVIOStatusNormal ||
            !ZVStreamWriteIntegerInline(p_stream, t_length))
            return kZVIOStatusError;
        uint32_t t_position = 0;
        ZVValueRef t_element;
        while (ZVProperListIterate(t_list, t_position, t_element))
            if (s_write_value(p_stream, t_element, p_depth + 1) != kZVIOStatusNormal)
                return kZVIOStatusError;
        return kZVIOStatusNormal;
    }
    default:
        return kZVIOStatusError;
    }
}

bool ZVIOSetValuesCheckedAsWritten(bool p_flag)
{
    bool t_before = s_checked_as_written;
    s_checked_as_written = p_flag;
    s_forget_kept_keys();
    return t_before;
}

ZVIOStatus ZVIOWriteValue(ZVStreamRef p_stream, ZVValueRef p_value)
{
    if (!s_checked_as_written && !s_can_write(p_value, 0))
        return kZVIOStatusError;
    if (ZVValueGetTypeCode(p_value) == kZVValueTypeCodeArray)
        return s_write_array(p_stream, static_cast<ZVArrayRef>(p_value), 0);
    return s_write_value(p_stream, p_value, 0);
}

// ---- Reading.

static ZVIOStatus s_read_value(ZVStreamRef p_stream, uint32_t p_depth, ZVValueRef &r_value);

static ZVIOStatus s_read_count(ZVStreamRef p_stream, uint32_t p_min_size, uint32_t &r_count)
{
    if (!ZVStreamReadIntegerInline(p_stream, r_count) || !s_can_hold(p_stream, r_count, p_min_size))
        return kZVIOStatusError;
    return kZVIOStatusNormal;
}

// Reads one element (a level deeper) and hands it to the store; the reading's reference is released
// either way.
template <typename Store>
static bool s_read_element(ZVStreamRef p_stream, uint32_t p_depth, Store p_store)
{
    ZVValueRef t_element;
    if (s_read_value(p_stream, p_depth + 1, t_element) != kZVIOStatusNormal)
        return false;
    bool t_ok = p_store(t_element);
    ZVValueRelease(t_element);
    return t_ok;
}

static ZVIOStatus s_read_sequence(ZVStreamRef p_stream, uint32_t p_depth, ZVValueRef &r_value)
{
    uint32_t t_count;
    if (s_read_count(p_stream, 1, t_count) != kZVIOStatusNormal || t_count > uint32_t(INT32_MAX))
        return kZVIOStatusError;
    ZVArrayRef t_array;
    if (!ZVArrayCreateMutable(t_array))
        return kZVIOStatusError;
    for (uint32_t i = 1; i <= t_count; i++)
    {
        if (!s_read_element(p_stream, p_depth, [&](ZVValueRef p_element) {
                return ZVArrayStoreValueAtIndex(t_array, int32_t(i), p_element);
            }))
        {
            ZVValueRelease(t_array);
            return kZVIOStatusError;
        }
    }
    ZVArrayRef t_result;
    if (!ZVArrayCopyAndRelease(t_array, t_result))
        return kZVIOStatusError;
    r_value = t_result;
    return kZVIOStatusNormal;
}

// A short array's entries are read first and stored together, which builds its table without the heap
// blocks of the smaller tables it would grow through; a longer one is stored as it is read.
constexpr uint32_t kZVIOKeyedBatch = kZVIOShortArrayMostEntries;
static_assert(kZVIOKeyedBatch <= kZVIOReusePlaces, "each key of a short array has a place of its own");

// With p_whole, the array is first tried as one of kept keys and short texts read whole.
static ZVIOStatus s_read_keyed_batch(ZVStreamRef p_stream, uint32_t p_depth, uint32_t p_count, ZVArrayRef &r_array,
                                     bool p_whole = true)
{
    ZVNameRef t_keys[kZVIOKeyedBatch];
    ZVValueRef t_values[kZVIOKeyedBatch];
    // Entries of a known key and a short ASCII text, while no key enciphers them (asked once for the array),
    // are read together where they lie; each other entry the general way, after which the quick reads go on.
    bool t_plain = p_depth + 1 <= kZVIOValueMaxDepth && !ZVRecordCipherHasKey();
    // Most often every entry is such, and the array is made with its texts at once.
    if (t_plain && p_whole)
    {
        if (!ZVIOReadKeyedTextArrayAtPlaces(p_stream, p_count, r_array))
            return kZVIOStatusError;
        if (r_array != nullptr)
            return kZVIOStatusNormal;
    }
    uint32_t t_read = 0;
    while (t_read < p_count)
    {
        if (t_plain)
        {
            if (!ZVIOReadKeyedTextsAtPlaces(p_stream, kZVTypedValueTagString, t_read, p_count, t_keys, t_values,
                                            t_read))
                break;
            if (t_read == p_count)
                break;
        }
        if (ZVIOReadNameAtPlace(p_stream, t_read, t_keys[t_read]) != kZVIOStatusNormal)
            break;
        if (s_read_value(p_stream, p_depth + 1, t_values[t_read]) != kZVIOStatusNormal)
        {
            ZVValueRelease(t_keys[t_read]);
            break;
        }
        t_read++;
    }
    // Keys that differ only in case stay apart, as they were written. The array takes the references read.
    if (t_read == p_count && ZVArrayCreateMutableTakingInTurn(true, t_keys, t_values, p_count, r_array))
        return kZVIOStatusNormal;
    for (uint32_t i = 0; i < t_read; i++)
    {
        ZVValueRelease(t_keys[i]);
        ZVValueRelease(t_values[i]);
    }
    return kZVIOStatusError;
}

// With p_keep_mutable the array is handed over mutable, as it was built, rather than made immutable.
static ZVIOStatus s_read_keyed(ZVStreamRef p_stream, uint32_t p_depth, bool p_keep_mutable, ZVValueRef &r_value)
{
    // A key takes at least its 2-byte length, an element at least its tag.
    uint32_t t_count;
    if (s_read_count(p_stream, 3, t_count) != kZVIOStatusNormal)
        return kZVIOStatusError;
    ZVArrayRef t_array;
    if (t_count <= kZVIOKeyedBatch)
    {
        if (s_read_keyed_batch(p_stream, p_depth, t_count, t_array) != kZVIOStatusNormal)
            return kZVIOStatusError;
    }
    else
    {
        if (!ZVArrayCreateMutable(t_array))
            return kZVIOStatusError;
        for (uint32_t i = 0; i < t_count; i++)
        {
            ZVNameRef t_key;
            if (ZVIOReadName(p_stream, t_key) != kZVIOStatusNormal)
            {
                ZVValueRelease(t_array);
                return kZVIOStatusError;
            }
            // Keys that differ only in case stay apart, as they were written.
            bool t_ok = s_read_element(p_stream, p_depth, [&](ZVValueRef p_element) {
                return ZVArrayStoreValue(t_array, true, t_key, p_element);
            });
            ZVValueRelease(t_key);
            if (!t_ok)
            {
                ZVValueRelease(t_array);
                return kZVIOStatusError;
            }
        }
    }
    if (p_keep_mutable)
    {
        r_value = t_array;
        return kZVIOStatusNormal;
    }
    ZVArrayRef t_result;
    if (!ZVArrayCopyAndRelease(t_array, t_result))
        return kZVIOStatusError;
    r_value = t_result;
    return kZVIOStatusNormal;
}

static ZVIOStatus s_read_list(ZVStreamRef p_stream, uint32_t p_depth, ZVValueRef &r_value)
{
    uint32_t t_count;
    if (s_read_count(p_stream, 1, t_count) != kZVIOStatusNormal)
        return kZVIOStatusError;
    ZVProperListRef t_list;
    if (!ZVProperListCreateMutable(t_list))
        return kZVIOStatusError;
    for (uint32_t i = 0; i < t_count; i++)
    {
        if (!s_read_element(p_stream, p_depth, [&](ZVValueRef p_element) {
                return ZVProperListPushElementOntoBack(t_list, p_element);
            }))
        {
            ZVValueRelease(t_list);
            return kZVIOStatusError;
        }
    }
    ZVProperListRef t_result;
    if (!ZVProperListCopyAndRelease(t_list, t_result))
        return kZVIOStatusError;
    r_value = t_result;
    return kZVIOStatusNormal;
}

static ZVIOStatus s_read_data(ZVStreamRef p_stream, ZVValueRef &r_value)
{
    uint32_t t_length;
    if (s_read_count(p_stream, 1, t_length) != kZVIOStatusNormal)
        return kZVIOStatusError;
    byte_t *t_bytes;
    if (!ZVMemoryAllocate(size_t(t_length) + 1, t_bytes))
        return kZVIOStatusError;
    if (ZVRecordCipherRead(t_bytes, t_length, p_stream) != kZVIOStatusNormal)
    {
        ZVMemoryDeallocate(t_bytes);
        return kZVIOStatusError;
    }
    ZVDataRef t_data;
    bool t_ok = ZVDataCreateWithBytes(t_bytes, t_length, t_data);
    ZVMemoryDeallocate(t_bytes);
    if (!t_ok)
        return kZVIOStatusError;
    r_value = t_data;
    return kZVIOStatusNormal;
}

static ZVIOStatus s_read_value(ZVStreamRef p_stream, uint32_t p_depth, ZVValueRef &r_value)
{
    if (p_depth > kZVIOValueMaxDepth)
        return kZVIOStatusError;
    uint8_t t_tag;
    if (!ZVStreamReadIntegerInline(p_stream, t_tag))
        return kZVIOStatusError;
    switch (t_tag)
    {
    case kZVTypedValueTagNull:
        r_value = ZVValueRetain(kZVNull);
        return kZVIOStatusNormal;
    case kZVTypedValueTagFalse:
        r_value = ZVValueRetain(kZVFalse);
        return kZVIOStatusNormal;
    case kZVTypedValueTagTrue:
        r_value = ZVValueRetain(kZVTrue);
        return kZVIOStatusNormal;
    case kZVTypedValueTagInteger: {
        int32_t t_integer;
        ZVNumberRef t_number;
        if (!ZVStreamReadIntegerInline(p_stream, t_integer) || !ZVNumberCreateWithInteger(t_integer, t_number))
            return kZVIOStatusError;
        r_value = t_number;
        return kZVIOStatusNormal;
    }
    case kZVTypedValueTagReal: {
        double t_real;
        ZVNumberRef t_number;
        if (ZVIOReadReal64(p_stream, t_real) != kZVIOStatusNormal || !ZVNumberCreateWithReal(t_real, t_number))
            return kZVIOStatusError;
        r_value = t_number;
        return kZVIOStatusNormal;
    }
    case kZVTypedValueTagEmptyName:
        r_value = ZVValueRetain(kZVEmptyName);
        return kZVIOStatusNormal;
    case kZVTypedValueTagName: {
        ZVNameRef t_name;
        if (ZVIOReadName(p_stream, t_name) != kZVIOStatusNormal)
            return kZVIOStatusError;
        r_value = t_name;
        return kZVIOStatusNormal;
    }
    case kZVTypedValueTagEmptyString:
        r_value = ZVValueRetain(kZVEmptyString);
        return kZVIOStatusNormal;
    case kZVTypedValueTagString: {
        ZVStringRef t_string;
        if (ZVIOReadString(p_stream, t_string) != kZVIOStatusNormal)
            return kZVIOStatusError;
        r_value = t_string;
        return kZVIOStatusNormal;
    }
    case kZVTypedValueTagEmptyData:
        r_value = ZVValueRetain(kZVEmptyData);
        return kZVIOStatusNormal;
    case kZVTypedValueTagData:
        return s_read_data(p_stream, r_value);
    case kZVTypedValueTagEmptyArray:
        r_value = ZVValueRetain(kZVEmptyArray);
        return kZVIOStatusNormal;
    case kZVTypedValueTagSequence:
        return s_read_sequence(p_stream, p_depth, r_value);
    case kZVTypedValueTagArray:
        return s_read_keyed(p_stream, p_depth, false, r_value);
    case kZVTypedValueTagEmptyProperList:
        r_value = ZVValueRetain(kZVEmptyProperList);
        return kZVIOStatusNormal;
    case kZVTypedValueTagProperList:
        return s_read_list(p_stream, p_depth, r_value);
    default:
        return kZVIOStatusError;
    }
}

ZVIOStatus ZVIOReadValue(ZVStreamRef p_stream, ZVValueRef &r_value)
{
    return s_read_value(p_stream, 0, r_value);
}

ZVIOStatus ZVIOReadValueKeepingArrayMutable(ZVStreamRef p_stream, ZVValueRef &r_value)
{
    if (const uint8_t *t_tag = ZVStreamPeekReadBytes(p_stream, 1); t_tag != nullptr && *t_tag == kZVTypedValueTagArray)
    {
        ZVStreamTakeReadBytes(p_stream, 1);
        return s_read_keyed(p_stream, 0, true, r_value);
    }
    return s_read_value(p_stream, 0, r_value);
}

ZVIOStatus ZVIOReadShortArrayEntriesKeepingMutable(ZVStreamRef p_stream, uint32_t p_count, ZVArrayRef &r_array,
                                                   bool p_texts_tried)
{
    // The array of kept keys and short texts tried first, without the frame the batch of entries takes.
    if (!p_texts_tried && !ZVRecordCipherHasKey())
    {
        if (!ZVIOReadKeyedTextArrayAtPlaces(p_stream, p_count, r_array))
            return kZVIOStatusError;
        if (r_array != nullptr)
            return kZVIOStatusNormal;
    }
    return s_read_keyed_batch(p_stream, 0, p_count, r_array, false);
}

ZVIOStatus ZVIOReadArrayKeepingMutable(ZVStreamRef p_stream, ZVArrayRef &r_array)
{
    // A short keyed array whose entries' least bytes lie in the window, as s_read_keyed would find it: its
    // tag and count are taken together.
    if (const uint8_t *t_head = ZVStreamPeekReadBytes(p_stream, 5); t_head != nullptr && *t_head == kZVTypedValueTagArray)
    {
        uint32_t t_count = uint32_t(t_head[1]) << 24 | uint32_t(t_head[2]) << 16 | uint32_t(t_head[3]) << 8 | t_head[4];
        if (t_count <= kZVIOKeyedBatch && ZVStreamPeekReadBytes(p_stream, 5 + size_t(t_count) * 3) != nullptr)
        {
            ZVStreamTakeReadBytes(p_stream, 5);
            return s_read_keyed_batch(p_stream, 0, t_count, r_array);
        }
    }
    ZVValueRef t_value;
    if (ZVIOReadValueKeepingArrayMutable(p_stream, t_value) != kZVIOStatusNormal)
        return kZVIOStatusError;
    if (ZVValueGetTypeCode(t_value) != kZVValueTypeCodeArray)
    {
        ZVValueRelease(t_value);
        return kZVIOStatusError;
    }
    ZVArrayRef t_array = static_cast<ZVArrayRef>(t_value);
    if (!ZVArrayIsMutable(t_array) && !ZVArrayMutableCopyAndRelease(t_array, t_array))
        return kZVIOStatusError;
    r_array = t_array;
    return kZVIOStatusNormal;
}
