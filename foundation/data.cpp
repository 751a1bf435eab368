// Data values: byte strings with copy-on-write sharing between a mutable value and its immutable copies.
#include "foundation/data.h"

#include <cstring>

#include "foundation/data_private.h"
#include "foundation/error.h"
#include "foundation/hash.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_format.h"

ZVDataRef kZVEmptyData = nullptr;

// Range copies of one byte hand these out instead of allocating. Each is made on first use: making all 256
// at initialisation (and freeing them at the end) was a tenth of a script's start-up.
static ZVDataRef s_single_bytes[256];

static inline ZVDataRef ZVDataRetain(ZVDataRef p_data)
{
    return static_cast<ZVDataRef>(ZVValueRetain(static_cast<ZVValueRef>(p_data)));
}

static inline bool ZVDataIsIndirect(ZVDataRef p_data)
{
    return (p_data->flags & kZVDataFlagIndirect) != 0;
}

// The value that holds the contents: the target of an indirect value, else the value itself.
static inline ZVDataRef ZVDataContents(ZVDataRef p_data)
{
    return ZVDataIsIndirect(p_data) ? p_data->target : p_data;
}

// Clamps [start, start + count) to a length, the end saturating.
static inline void ZVDataClampRange(uint32_t p_length, uint32_t p_start, uint32_t p_count, uint32_t &r_start,
                                    uint32_t &r_end)
{
    r_start = p_start < p_length ? p_start : p_length;
    uint64_t t_end = uint64_t(r_start) + p_count;
    r_end = t_end < p_length ? uint32_t(t_end) : p_length;
}

bool ZVDataCapacityForLength(uint32_t p_length, uint32_t &r_capacity)
{
    if (p_length == 0)
    {
        r_capacity = 0;
        return true;
    }
    uint64_t t_rounded = (uint64_t(p_length) + 63) & ~uint64_t(63);
    uint64_t t_capacity;
    if (t_rounded < 8388608)
    {
        t_capacity = 128;
        while (t_capacity <= t_rounded)
            t_capacity <<= 1;
    }
    else
    {
        t_capacity = t_rounded + t_rounded / 8;
        t_capacity = (t_capacity + 1048575) & ~uint64_t(1048575);
    }
    // Near 4 GiB the rule overshoots what a 32-bit length can describe.
    if (t_capacity > UINT32_MAX)
        return ZVErrorThrowOutOfMemory();
    r_capacity = uint32_t(t_capacity);
    return true;
}

static bool ZVDataCreateRecord(uint32_t p_flags, ZVDataRef &r_data)
{
    ZVValueRef t_value;
    if (!ZVValueCreate(kZVValueTypeCodeData, sizeof(__ZVData), t_value))
        return false;
    r_data = static_cast<ZVDataRef>(t_value);
    r_data->flags |= p_flags;
    return true;
}

// An immutable value that owns the block (exactly the length in bytes, or null for none).
static bool ZVDataCreateImmutableWithBlock(byte_t *p_block, uint32_t p_length, ZVDataRef &r_data)
{
    ZVDataRef t_data;
    if (!ZVDataCreateRecord(0, t_data))
        return false;
    t_data->length = p_length;
    t_data->bytes = p_block;
    r_data = t_data;
    return true;
}

// ---- Sharing.

// Moves the contents of a direct mutable value into a new immutable value and makes the mutable value
// indirect to it; the new value is borrowed from the mutable one.
static bool ZVDataShare(ZVDataRef p_data)
{
    ZVDataRef t_target;
    if (p_data->length == 0)
    {
        ZVMemoryDeallocate(p_data->bytes);
        t_target = ZVDataRetain(kZVEmptyData);
    }
    else
    {
        // An immutable block is exactly its length; a failed shrink merely keeps the spare room.
        byte_t *t_block;
        if (p_data->capacity != p_data->length && ZVMemoryReallocate(p_data->bytes, p_data->length, t_block))
            p_data->bytes = t_block;
        if (!ZVDataCreateImmutableWithBlock(p_data->bytes, p_data->length, t_target))
            return false;
    }
    p_data->bytes = nullptr;
    p_data->capacity = 0;
    p_data->target = t_target;
    p_data->flags |= kZVDataFlagIndirect;
    return true;
}

// Before a change: an indirect value takes its own copy of the bytes.
static bool ZVDataResolve(ZVDataRef p_data)
{
    if (!ZVDataIsIndirect(p_data))
        return true;
    ZVDataRef t_target = p_data->target;
    // An interned target must keep its bytes: the uniquing table finds it again by their hash.
    if (t_target->references == 1 && (t_target->flags & kZVValueFlagInterned) == 0)
    {
        p_data->length = t_target->length;
        p_data->capacity = t_target->capacity;
        p_data->bytes = t_target->bytes;
        t_target->length = 0;
        t_target->capacity = 0;
        t_target->bytes = nullptr;
    }
    else
    {
        byte_t *t_block = nullptr;
        if (t_target->length != 0 && !ZVMemoryAllocateCopy(t_target->bytes, t_target->length, t_block))
            return false;
        p_data->length = t_target->length;
        p_data->capacity = t_target->length;
        p_data->bytes = t_block;
    }
    p_data->flags &= ~kZVDataFlagIndirect;
    ZVValueRelease(t_target);
    return true;
}

// Whether a run of bytes lies inside the value's own block, which a change may move or overwrite.
static bool ZVDataOverlaps(ZVDataRef p_data, const byte_t *p_bytes, uint32_t p_count)
{
    if (p_bytes == nullptr || p_data->bytes == nullptr || p_count == 0)
        return false;
    uintptr_t t_start = uintptr_t(p_data->bytes);
    uintptr_t t_end = t_start + (p_data->capacity > p_data->length ? p_data->capacity : p_data->length);
    uintptr_t t_bytes = uintptr_t(p_bytes);
    return t_bytes < t_end && t_bytes + p_count > t_start;
}

// Opens a gap of count bytes at the offset.
static bool ZVDataMakeRoom(ZVDataRef p_data, uint32_t p_offset, uint32_t p_count)
{
    if (p_count == 0)
        return true;
    uint64_t t_new_length = uint64_t(p_data->length) + p_count;
    if (t_new_length > UINT32_MAX)
        return ZVErrorThrowOutOfMemory();
    if (p_data->capacity == 0 || t_new_length > p_data->capacity)
    {
        uint32_t t_capacity = 0;
        if (!ZVDataCapacityForLength(uint32_t(t_new_length), t_capacity))
            return false;
        byte_t *t_block;
        if (p_data->bytes == nullptr ? !ZVMemoryAllocate(t_capacity, t_block)
                                     : !ZVMemoryReallocate(p_data->bytes, t_capacity, t_block))
            return false;
        p_data->bytes = t_block;
        p_data->capacity = t_capacity;
    }
    memmove(p_data->bytes + p_offset + p_count, p_data->bytes + p_offset, p_data->length - p_offset);
    p_data->length = uint32_t(t_new_length);
    return true;
}

// Cuts count bytes at the offset, giving memory back once the value is less than half full.
static void ZVDataCut(ZVDataRef p_data, uint32_t p_offset, uint32_t p_count)
{
    if (p_count == 0)
        return;
    memmove(p_data->bytes + p_offset, p_data->bytes + p_offset + p_count, p_data->length - p_offset - p_count);
    p_data->length -= p_count;
    if (p_data->length >= p_data->capacity / 2)
        return;
    uint32_t t_capacity = 0;
    if (!ZVDataCapacityForLength(p_data->length, t_capacity))
        return;
    if (t_capacity == 0)
    {
        ZVMemoryDeallocate(p_data->bytes);
        p_data->bytes = nullptr;
        p_data->capacity = 0;
        return;
    }
    byte_t *t_block;
    if (ZVMemoryReallocate(p_data->bytes, t_capacity, t_block))
    {
        p_data->bytes = t_block;
        p_data->capacity = t_capacity;
    }
}

// Replaces the clamped range by count bytes; the bytes may lie in the value's own block.
static bool ZVDataReplaceRun(ZVDataRef p_data, uint32_t p_start, uint32_t p_count, const byte_t *p_bytes,
                             uint32_t p_byte_count)
{
    if (!ZVDataIsMutable(p_data) || !ZVDataResolve(p_data))
        return false;
    uint32_t t_start, t_end;
    ZVDataClampRange(p_data->length, p_start, p_count, t_start, t_end);

    byte_t *t_copy = nullptr;
    if (ZVDataOverlaps(p_data, p_bytes, p_byte_count))
    {
        if (!ZVMemoryAllocateCopy(p_bytes, p_byte_count, t_copy))
            return false;
        p_bytes = t_copy;
    }

    uint32_t t_removed = t_end - t_start;
    bool t_success = true;
    if (p_byte_count > t_removed)
        t_success = ZVDataMakeRoom(p_data, t_end, p_byte_count - t_removed);
    else
        ZVDataCut(p_data, t_start + p_byte_count, t_removed - p_byte_count);
    if (t_success && p_byte_count != 0)
        memcpy(p_data->bytes + t_start, p_bytes, p_byte_count);
    ZVMemoryDeallocate(t_copy);
    return t_success;
}

// ---- Creating.

bool ZVDataCreateWithBytes(const byte_t *p_bytes, uint32_t p_count, ZVDataRef &r_data)
{
    if (p_bytes == nullptr || p_count == 0)
    {
        r_data = ZVDataRetain(kZVEmptyData);
        return true;
    }
    byte_t *t_block;
    if (!ZVMemoryAllocateCopy(p_bytes, p_count, t_block))
        return false;
    if (!ZVDataCreateImmutableWithBlock(t_block, p_count, r_data))
    {
        ZVMemoryDeallocate(t_block);
        return false;
    }
    return true;
}

bool ZVDataCreateWithBytesAndRelease(byte_t *p_bytes, uint32_t p_count, ZVDataRef &r_data)
{
    if (p_count == 0)
    {
        r_data = ZVDataRetain(kZVEmptyData);
        ZVMemoryDeallocate(p_bytes);
        return true;
    }
    return ZVDataCreateImmutableWithBlock(p_bytes, p_count, r_data);
}

bool ZVDataCreateWithData(ZVDataRef &r_data, ZVDataRef p_first, ZVDataRef p_second)
{
    uint32_t t_first = ZVDataGetLength(p_first);
    uint32_t t_second = ZVDataGetLength(p_second);
    uint64_t t_length = uint64_t(t_first) + t_second;
    if (t_length > UINT32_MAX)
        return ZVErrorThrowOutOfMemory();
    if (t_length == 0)
        return ZVDataCreateWithBytes(nullptr, 0, r_data);
    byte_t *t_block;
    if (!ZVMemoryAllocate(size_t(t_length), t_block))
        return false;
    if (t_first != 0)
        memcpy(t_block, ZVDataGetBytePtr(p_first), t_first);
    if (t_second != 0)
        memcpy(t_block + t_first, ZVDataGetBytePtr(p_second), t_second);
    if (!ZVDataCreateImmutableWithBlock(t_block, uint32_t(t_length), r_data))
    {
        ZVMemoryDeallocate(t_block);
        return false;
    }
    return true;
}

bool ZVDataConvertStringToData(ZVStringRef p_string, ZVDataRef &r_data)
{
    // The native conversion already makes a block of our own, which the value takes over.
    char_t *t_chars;
    uint32_t t_count;
    if (!ZVStringConvertToNative(p_string, t_chars, t_count))
        return false;
    if (!ZVDataCreateWithBytesAndRelease(reinterpret_cast<byte_t *>(t_chars), t_count, r_data))
    {
        ZVMemoryDeallocate(t_chars);
        return false;
    }
    return true;
}

bool ZVDataCreateMutable(uint32_t p_length, ZVDataRef &r_data)
{
    uint32_t t_capacity = 0;
    if (!ZVDataCapacityForLength(p_length, t_capacity))
        return false;
    byte_t *t_block = nullptr;
    if (t_capacity != 0 && !ZVMemoryAllocate(t_capacity, t_block))
        return false;
    ZVDataRef t_data;
    if (!ZVDataCreateRecord(kZVDataFlagMutable, t_data))
    {
        ZVMemoryDeallocate(t_block);
        return false;
    }
    t_data->length = p_length;
    t_data->capacity = t_capacity;
    t_data->bytes = t_block;
    r_data = t_data;
    return true;
}

// ---- Copies.

bool ZVDataCopy(ZVDataRef p_data, ZVDataRef &r_copy)
{
    if (!ZVDataIsMutable(p_data))
    {
        r_copy = ZVDataRetain(p_data);
        return true;
    }
    if (!ZVDataIsIndirect(p_data) && !ZVDataShare(p_data))
        return false;
    r_copy = ZVDataRetain(p_data->target);
    return true;
}

bool ZVDataCopyAndRelease(ZVDataRef p_data, ZVDataRef &r_copy)
{
    if (!ZVDataIsMutable(p_data))
    {
        r_copy = p_data;
        return true;
    }
    if (!ZVDataIsIndirect(p_data) && p_data->references == 1)
    {
        byte_t *t_block;
        if (p_data->length == 0)
        {
            ZVMemoryDeallocate(p_data->bytes);
            p_data->bytes = nullptr;
        }
        else if (p_data->capacity != p_data->length && ZVMemoryReallocate(p_data->bytes, p_data->length, t_block))
            p_data->bytes = t_block;
        p_data->capacity = 0;
        p_data->flags &= ~kZVDataFlagMutable;
        r_copy = p_data;
        return true;
    }
    if (!ZVDataCopy(p_data, r_copy))
        return false;
    ZVValueRelease(p_data);
    return true;
}

bool ZVDataMutableCopy(ZVDataRef p_data, ZVDataRef &r_copy)
{
    ZVDataRef t_target;
    if (!ZVDataCopy(p_data, t_target))
        return false;
    ZVDataRef t_copy;
    if (!ZVDataCreateRecord(kZVDataFlagMutable | kZVDataFlagIndirect, t_copy))
    {
        ZVValueRelease(t_target);
        return false;
    }
    t_copy->target = t_target;
    r_copy = t_copy;
    return true;
}

bool ZVDataMutableCopyAndRelease(ZVDataRef p_data, ZVDataRef &r_copy)
{
    // An interned value must never change, even when nobody else holds it.
    if (p_data->references == 1 && (p_data->flags & kZVValueFlagInterned) == 0)
    {
        p_data->flags |= kZVDataFlagMutable;
        r_copy = p_data;
        return true;
    }
    if (!ZVDataMutableCopy(p_data, r_copy))
        return false;
    ZVValueRelease(p_data);
    return true;
}

static bool ZVDataGetSingleByte(byte_t p_byte, ZVDataRef &r_data)
{
    ZVDataRef &t_single = s_single_bytes[p_byte];
    if (t_single == nullptr)
    {
        byte_t *t_block;
        if (!ZVMemoryAllocateCopy(&p_byte, 1, t_block))
            return false;
        if (!ZVDataCreateImmutableWithBlock(t_block, 1, t_single))
        {
            ZVMemoryDeallocate(t_block);
            return false;
        }
    }
    r_data = ZVDataRetain(t_single);
    return true;
}

bool ZVDataCopyRange(ZVDataRef p_data, uint32_t p_start, uint32_t p_count, ZVDataRef &r_data)
{
    uint32_t t_start, t_end;
    ZVDataClampRange(ZVDataGetLength(p_data), p_start, p_count, t_start, t_end);
    if (t_end - t_start == 1)
        return ZVDataGetSingleByte(ZVDataGetBytePtr(p_data)[t_start], r_data);
    if (t_end == t_start)
        return ZVDataCreateWithBytes(nullptr, 0, r_data);
    return ZVDataCreateWithBytes(ZVDataGetBytePtr(p_data) + t_start, t_end - t_start, r_data);
}

bool ZVDataCopyRangeAndRelease(ZVDataRef p_data, uint32_t p_start, uint32_t p_count, ZVDataRef &r_data)
{
    if (!ZVDataCopyRange(p_data, p_start, p_count, r_data))
        return false;
    ZVValueRelease(p_data);
    return true;
}

// ---- Reading.

bool ZVDataIsEmpty(ZVDataRef p_data)
{
    return ZVDataGetLength(p_data) == 0;
}

uint32_t ZVDataGetLength(ZVDataRef p_data)
{
    return ZVDataContents(p_data)->length;
}

byte_t *ZVDataGetBytePtr(ZVDataRef p_data)
{
    return ZVDataContents(p_data)->bytes;
}

bool ZVDataIsMutable(ZVDataRef p_data)
{
    return (p_data->flags & kZVDataFlagMutable) != 0;
}

byte_t ZVDataGetByteAtIndex(ZVDataRef p_data, uint32_t p_index)
{
    return ZVDataGetBytePtr(p_data)[p_index];
}

bool ZVDataIsEqualTo(ZVDataRef p_left, ZVDataRef p_right)
{
    ZVDataRef t_left = ZVDataContents(p_left);
    ZVDataRef t_right = ZVDataContents(p_right);
    if (t_left == t_right)
        return true;
    return t_left->length == t_right->length &&
           (t_left->length == 0 || memcmp(t_left->bytes, t_right->bytes, t_left->length) == 0);
}

int32_t ZVDataCompareTo(ZVDataRef p_left, ZVDataRef p_right)
{
    uint32_t t_left_length = ZVDataGetLength(p_left);
    uint32_t t_right_length = ZVDataGetLength(p_right);
    uint32_t t_shorter = t_left_length < t_right_length ? t_left_length : t_right_length;
    if (t_shorter != 0)
    {
        int t_order = memcmp(ZVDataGetBytePtr(p_left), ZVDataGetBytePtr(p_right), t_shorter);
        if (t_order != 0)
            return t_order < 0 ? -1 : 1;
    }
    // The difference of two 32-bit lengths may not fit: keep its sign.
    int64_t t_difference = int64_t(t_left_length) - int64_t(t_right_length);
    if (t_difference > INT32_MAX)
        return INT32_MAX;
    if (t_difference < INT32_MIN)
        return INT32_MIN;
    return int32_t(t_difference);
}

bool ZVDataContains(ZVDataRef p_data, ZVDataRef p_part)
{
    if (ZVDataIsEmpty(p_part))
        return true;
    uint32_t t_offset;
    return ZVDataFirstIndexOf(p_data, p_part, 0, UINT32_MAX, t_offset);
}

bool ZVDataBeginsWith(ZVDataRef p_data, ZVDataRef p_part)
{
    uint32_t t_length = ZVDataGetLength(p_data);
    uint32_t t_part = ZVDataGetLength(p_part);
    if (t_part == 0)
        return true;
    return t_part <= t_length && memcmp(ZVDataGetBytePtr(p_data), ZVDataGetBytePtr(p_part), t_part) == 0;
}

bool ZVDataEndsWith(ZVDataRef p_data, ZVDataRef p_part)
{
    uint32_t t_length = ZVDataGetLength(p_data);
    uint32_t t_part = ZVDataGetLength(p_part);
    if (t_part == 0)
        return true;
    return t_part <= t_length &&
           memcmp(ZVDataGetBytePtr(p_data) + t_length - t_part, ZVDataGetBytePtr(p_part), t_part) == 0;
}

bool ZVDataFirstIndexOf(ZVDataRef p_data, ZVDataRef p_part, uint32_t p_start, uint32_t p_count,
                        uint32_t &r_offset)
{
    r_offset = 0;
    uint32_t t_start, t_end;
    ZVDataClampRange(ZVDataGetLength(p_data), p_start, p_count, t_start, t_end);
    uint32_t t_part = ZVDataGetLength(p_part);
    if (t_part == 0 || t_part > t_end - t_start)
        return false;
    const byte_t *t_bytes = ZVDataGetBytePtr(p_data);
    const byte_t *t_needle = ZVDataGetBytePtr(p_part);
    for (uint32_t t_at = t_start; t_at <= t_end - t_part; t_at++)
        if (t_bytes[t_at] == t_needle[0] && memcmp(t_bytes + t_at, t_needle, t_part) == 0)
        {
            r_offset = t_at - t_start;
            return true;
        }
    return false;
}

bool ZVDataLastIndexOf(ZVDataRef p_data, ZVDataRef p_part, uint32_t p_start, uint32_t p_count,
                       uint32_t &r_offset)
{
    uint32_t t_start, t_end;
    ZVDataClampRange(ZVDataGetLength(p_data), p_start, p_count, t_start, t_end);
    uint32_t t_part = ZVDataGetLength(p_part);
    if (t_part == 0 || t_part > t_end - t_start)
        return false;
    const byte_t *t_bytes = ZVDataGetBytePtr(p_data);
    const byte_t *t_needle = ZVDataGetBytePtr(p_part);
    for (uint32_t t_at = t_end - t_part + 1; t_at-- > t_start;)
        if (memcmp(t_bytes + t_at, t_needle, t_part) == 0)
        {
            r_offset = t_at - t_start;
            return true;
        }
    return false;
}

// ---- Changing.

// The bytes of another value to put into this one. When it is the changed value itself its immutable copy
// is used, so that the change never reads bytes it is moving.
static bool ZVDataFetchSource(ZVDataRef p_data, ZVDataRef p_other, ZVDataRef &r_source)
{
    if (p_other == p_data)
        return ZVDataCopy(p_data, r_source);
    r_source = ZVDataRetain(p_other);
    return true;
}

bool ZVDataInsertBytes(ZVDataRef p_data, uint32_t p_index, const byte_t *p_bytes, uint32_t p_count)
{
    return ZVDataReplaceRun(p_data, p_index, 0, p_bytes, p_count);
}

bool ZVDataReplaceBytes(ZVDataRef p_data, uint32_t p_start, uint32_t p_count, const byte_t *p_bytes,
                        uint32_t p_byte_count)
{
    return ZVDataReplaceRun(p_data, p_start, p_count, p_bytes, p_byte_count);
}

bool ZVDataReplace(ZVDataRef p_data, uint32_t p_start, uint32_t p_count, ZVDataRef p_other)
{
    if (!ZVDataIsMutable(p_data))
        return false;
    ZVDataRef t_source;
    if (!ZVDataFetchSource(p_data, p_other, t_source))
        return false;
    bool t_success =
        ZVDataReplaceRun(p_data, p_start, p_count, ZVDataGetBytePtr(t_source), ZVDataGetLength(t_source));
    ZVValueRelease(t_source);
    return t_success;
}

bool ZVDataInsert(ZVDataRef p_data, uint32_t p_index, ZVDataRef p_other)
{
    return ZVDataReplace(p_data, p_index, 0, p_other);
}

bool ZVDataAppend(ZVDataRef p_data, ZVDataRef p_other)
{
    return ZVDataReplace(p_data, UINT32_MAX, 0, p_other);
}

bool ZVDataAppendBytes(ZVDataRef p_data, const byte_t *p_bytes, uint32_t p_count)
{
    return ZVDataReplaceRun(p_data, UINT32_MAX, 0, p_bytes, p_count);
}

bool ZVDataAppendByte(ZVDataRef p_data, byte_t p_byte)
{
    return ZVDataReplaceRun(p_data, UINT32_MAX, 0, &p_byte, 1);
}

bool ZVDataPrepend(ZVDataRef p_data, ZVDataRef p_other)
{
    return ZVDataReplace(p_data, 0, 0, p_other);
}

bool ZVDataPrependBytes(ZVDataRef p_data, const byte_t *p_bytes, uint32_t p_count)
{
    return ZVDataReplaceRun(p_data, 0, 0, p_bytes, p_count);
}

bool ZVDataPrependByte(ZVDataRef p_data, byte_t p_byte)
{
    return ZVDataReplaceRun(p_data, 0, 0, &p_byte, 1);
}

bool ZVDataRemove(ZVDataRef p_data, uint32_t p_start, uint32_t p_count)
{
    return ZVDataReplaceRun(p_data, p_start, p_count, nullptr, 0);
}

bool ZVDataPad(ZVDataRef p_data, byte_t p_byte, uint32_t p_count)
{
    if (!ZVDataIsMutable(p_data) || !ZVDataResolve(p_data))
        return false;
    uint32_t t_offset = p_data->length;
    if (!ZVDataMakeRoom(p_data, t_offset, p_count))
        return false;
    if (p_count != 0)
        memset(p_data->bytes + t_offset, p_byte, p_count);
    return true;
}

bool ZVDataReverse(ZVDataRef p_data)
{
    if (!ZVDataIsMutable(p_data) || !ZVDataResolve(p_data))
        return false;
    for (uint32_t t_low = 0, t_high = p_data->length; t_high > t_low + 1;)
    {
        t_high--;
        byte_t t_byte = p_data->bytes[t_low];
        p_data->bytes[t_low] = p_data->bytes[t_high];
        p_data->bytes[t_high] = t_byte;
        t_low++;
    }
    return true;
}

// ---- As a value.

static void ZVDataDestroyOp(ZVValueRef p_value)
{
    ZVDataRef t_data = static_cast<ZVDataRef>(p_value);
    if (ZVDataIsIndirect(t_data))
        ZVValueRelease(t_data->target);
    else
        ZVMemoryDeallocate(t_data->bytes);
}

static bool ZVDataImmutableCopyOp(ZVValueRef p_value, bool p_release, ZVValueRef &r_copy)
{
    ZVDataRef t_copy;
    if (!(p_release ? ZVDataCopyAndRelease(static_cast<ZVDataRef>(p_value), t_copy)
                    : ZVDataCopy(static_cast<ZVDataRef>(p_value), t_copy)))
        return false;
    r_copy = t_copy;
    return true;
}

static bool ZVDataIsEqualToOp(ZVValueRef p_left, ZVValueRef p_right)
{
    return ZVDataIsEqualTo(static_cast<ZVDataRef>(p_left), static_cast<ZVDataRef>(p_right));
}

static uint32_t ZVDataHashOp(ZVValueRef p_value)
{
    ZVDataRef t_data = static_cast<ZVDataRef>(p_value);
    return ZVHashBytes(ZVDataGetBytePtr(t_data), ZVDataGetLength(t_data));
}

static bool ZVDataCopyDescriptionOp(ZVValueRef p_value, ZVStringRef &r_description)
{
    return ZVStringFormat(r_description, "<data: %u B>", ZVDataGetLength(static_cast<ZVDataRef>(p_value)));
}

static const ZVValueTypeOps s_data_ops = {
    ZVDataDestroyOp, ZVDataImmutableCopyOp, ZVDataIsEqualToOp, ZVDataHashOp, ZVDataCopyDescriptionOp, nullptr,
    nullptr,
};

bool ZVDataInitialize()
{
    ZVValueSetTypeOps(kZVValueTypeCodeData, &s_data_ops);
    return ZVDataCreateImmutableWithBlock(nullptr, 0, kZVEmptyData);
}

void ZVDataFinalize()
{
    for (ZVDataRef &t_single : s_single_bytes)
    {
        ZVValueRelease(t_single);
        t_single = nullptr;
    }
    ZVValueRelease(kZVEmptyData);
    kZVEmptyData = nullptr;
}
