// The byte and binary modules: chunks of data values, and data joined and compared. Every change is made on
// a copy that then replaces the target.
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/string.h"
#include "foundation/system_random.h"
#include "foundation/text_chunk.h"
#include "modules/standard/standard.h"

namespace
{

void OutOfRange()
{
    ZVErrorThrowGeneric(ZVSTR("chunk index out of range"));
}

// Takes over the caller's reference to p_data and drops the old value of r_result. The new value
// must be complete before the call, because the old one may have been an input in making it.
void Deliver(ZVDataRef p_data, ZVDataRef &r_result)
{
    ZVValueRelease(r_result);
    r_result = p_data;
}

// A null target, or one holding something other than data, reads as empty data. The reference
// returned is borrowed, so callers must not release it.
ZVDataRef OrEmpty(ZVDataRef p_data)
{
    return p_data != nullptr && ZVValueGetTypeCode(p_data) == kZVValueTypeCodeData ? p_data : kZVEmptyData;
}

// Turns script indices into an offset and a count. A range that can't be resolved throws here, so
// callers just return on false without throwing again.
bool ResolveRange(ZVDataRef p_data, int32_t p_first, int32_t p_last, uint32_t &r_start, uint32_t &r_count)
{
    if (ZVChunkResolveByteRange(p_data, nullptr, true, false, false, p_first, p_last, r_start, r_count))
        return true;
    OutOfRange();
    return false;
}

// Shared by the range, single, first and last byte fetches. If the range is bad or the copy fails,
// r_result keeps its earlier value.
void Fetch(ZVDataRef p_data, int32_t p_first, int32_t p_last, ZVDataRef &r_result)
{
    uint32_t t_start = 0;
    uint32_t t_count = 0;
    ZVDataRef t_range = nullptr;
    if (ResolveRange(p_data, p_first, p_last, t_start, t_count) &&
        ZVDataCopyRange(p_data, t_start, t_count, t_range))
        Deliver(t_range, r_result);
}

// Replaces the resolved range with p_value, whose length may differ from it: putting 3 bytes over
// 2 of a 5 byte value gives 6 bytes. The delete handlers pass empty data, which removes the range.
void Store(ZVDataRef p_value, int32_t p_first, int32_t p_last, ZVDataRef &x_target)
{
    uint32_t t_start = 0;
    uint32_t t_count = 0;
    // The range is resolved against the untouched target first, so a bad index costs no copy and
    // leaves the target unchanged.
    if (!ResolveRange(x_target, p_first, p_last, t_start, t_count))
        return;
    ZVDataRef t_copy = nullptr;
    if (!ZVDataMutableCopy(x_target, t_copy))
        return;
    ZVDataRef t_result = nullptr;
    if (ZVDataReplace(t_copy, t_start, t_count, p_value) && ZVDataCopyAndRelease(t_copy, t_result))
        return Deliver(t_result, x_target);
    ZVValueRelease(t_copy);
}

// The 1-based position of the needle within the bytes start..start+count, counted in the whole data; 0
// when it is absent or empty.
uint32_t Search(ZVDataRef p_data, ZVDataRef p_needle, bool p_last, uint32_t p_start, uint32_t p_count)
{
    uint32_t t_offset = 0;
    bool t_found = p_last ? ZVDataLastIndexOf(p_data, p_needle, p_start, p_count, t_offset)
                          : ZVDataFirstIndexOf(p_data, p_needle, p_start, p_count, t_offset);
    // The offset found is relative to p_start, so the start is added back, and 1 more makes it a
    // script position: start 3 with offset 2 gives 6. Since 0 means not found, a match at the very
    // first byte gives 1.
    return t_found ? p_start + t_offset + 1 : 0;
}

// The sign of r_order carries the answer: the less-than and greater-than handlers compare it with
// 0 and don't depend on its size.
void Compare(ZVDataRef p_left, ZVDataRef p_right, int32_t &r_order)
{
    r_order = ZVDataCompareTo(p_left, p_right);
}

} // namespace

void ZVByteEvalNumberOfBytesIn(ZVDataRef p_data, uint32_t &r_count)
{
    r_count = ZVDataGetLength(p_data);
}

void ZVByteEvalIsAmongTheBytesOf(ZVDataRef p_needle, bool p_is_not, ZVDataRef p_data, bool &r_result)
{
    // A needle of no bytes or of several is an error rather than a false result, and r_result is
    // then left unset by this handler.
    if (ZVDataGetLength(p_needle) != 1)
    {
        ZVErrorThrowGeneric(ZVSTR("needle must be a single byte"));
        return;
    }
    // Comparing with p_is_not flips the answer for the negated form: a byte that is present gives
    // true normally and false when p_is_not is true.
    r_result = ZVDataContains(p_data, p_needle) != p_is_not;
}

void ZVByteEvalContainsBytes(ZVDataRef p_data, ZVDataRef p_needle, bool &r_result)
{
    r_result = ZVDataContains(p_data, p_needle);
}

void ZVByteEvalBeginsWithBytes(ZVDataRef p_data, ZVDataRef p_needle, bool &r_result)
{
    r_result = ZVDataBeginsWith(p_data, p_needle);
}

void ZVByteEvalEndsWithBytes(ZVDataRef p_data, ZVDataRef p_needle, bool &r_result)
{
    r_result = ZVDataEndsWith(p_data, p_needle);
}

void ZVByteEvalOffsetOfBytesInRange(bool p_is_last, ZVDataRef p_needle, ZVDataRef p_data, uint32_t p_start,
                                    int32_t p_count, uint32_t &r_offset)
{
    uint32_t t_length = ZVDataGetLength(p_data);
    // A start beyond the end is clamped to the length, which also keeps t_length - t_start from
    // wrapping below zero in the next step.
    uint32_t t_start = p_start < t_length ? p_start : t_length;
    // A negative count means up to the end, and a count that is too long is cut to what remains:
    // with length 10, start 8 and count 5, the search covers 2 bytes. The sign is tested before
    // the cast, which would turn -1 into a huge unsigned value.
    uint32_t t_count = p_count < 0 || uint32_t(p_count) > t_length - t_start ? t_length - t_start : uint32_t(p_count);
    r_offset = Search(p_data, p_needle, p_is_last, t_start, t_count);
}

void ZVByteEvalOffsetOfBytes(bool p_is_last, ZVDataRef p_needle, ZVDataRef p_data, uint32_t &r_offset)
{
    // Searches from offset 0 over the full length, so the result is directly the position in the
    // data.
    r_offset = Search(p_data, p_needle, p_is_last, 0, ZVDataGetLength(p_data));
}

void ZVByteEvalOffsetOfBytesAfter(bool p_is_last, ZVDataRef p_needle, int32_t p_after, ZVDataRef p_data,
                                  uint32_t &r_offset)
{
    // The resolved index is zero-based, so the search starts one past it: index 2 gives a start of
    // 3. When t_after_first stays false there is no byte to step over and the search starts at 0.
    uint32_t t_index = 0;
    bool t_after_first = false;
    if (!ZVChunkResolveByteIndex(p_data, nullptr, true, true, false, p_after, t_index, t_after_first))
        return OutOfRange();
    uint32_t t_start = t_after_first ? t_index + 1 : 0;
    // The result is still counted from the beginning of the data, not from the byte after the
    // index, because Search adds the start back.
    r_offset = Search(p_data, p_needle, p_is_last, t_start, ZVDataGetLength(p_data) - t_start);
}

// By default the last occurrence before the index; index 0 searches the whole data.
void ZVByteEvalOffsetOfBytesBefore(bool p_is_first, ZVDataRef p_needle, int32_t p_before, ZVDataRef p_data,
                                   uint32_t &r_offset)
{
    // The end starts out as the full length, which is what an index of 0 keeps. Otherwise it
    // becomes the resolved zero-based index, which equals the number of bytes in front of it:
    // index 3 searches the 3 bytes at offsets 0 to 2.
    uint32_t t_end = ZVDataGetLength(p_data);
    if (p_before != 0)
    {
        bool t_after_first = false;
        if (!ZVChunkResolveByteIndex(p_data, nullptr, true, false, true, p_before, t_end, t_after_first))
            return OutOfRange();
    }
    // The flag is negated because this handler is told whether the first match is wanted, while
    // Search asks whether the last one is.
    r_offset = Search(p_data, p_needle, !p_is_first, 0, t_end);
}

void ZVByteFetchByteRangeOf(int32_t p_first, int32_t p_last, ZVDataRef p_data, ZVDataRef &r_result)
{
    Fetch(p_data, p_first, p_last, r_result);
}

void ZVByteStoreByteRangeOf(ZVDataRef p_value, int32_t p_first, int32_t p_last, ZVDataRef &x_target)
{
    Store(p_value, p_first, p_last, x_target);
}

void ZVByteFetchByteOf(int32_t p_index, ZVDataRef p_data, ZVDataRef &r_result)
{
    // A single byte is the range whose first and last index are the same, so it shares the range
    // checks of Fetch.
    Fetch(p_data, p_index, p_index, r_result);
}

void ZVByteStoreByteOf(ZVDataRef p_value, int32_t p_index, ZVDataRef &x_target)
{
    // The value isn't checked to be one byte long, so storing 3 bytes at one index makes the data
    // 2 bytes longer.
    Store(p_value, p_index, p_index, x_target);
}

void ZVByteFetchFirstByteOf(ZVDataRef p_data, ZVDataRef &r_result)
{
    // Index 1 is the first byte, since script positions are 1-based.
    Fetch(p_data, 1, 1, r_result);
}

void ZVByteStoreFirstByteOf(ZVDataRef p_value, ZVDataRef &x_target)
{
    Store(p_value, 1, 1, x_target);
}

void ZVByteFetchLastByteOf(ZVDataRef p_data, ZVDataRef &r_result)
{
    // Negative indices count back from the end, so -1 is the last byte whatever the length.
    Fetch(p_data, -1, -1, r_result);
}

void ZVByteStoreLastByteOf(ZVDataRef p_value, ZVDataRef &x_target)
{
    Store(p_value, -1, -1, x_target);
}

void ZVByteExecDeleteByteRangeOf(int32_t p_first, int32_t p_last, ZVDataRef &x_target)
{
    // Deleting is storing empty data over the range, so it has the same range errors as a store.
    Store(kZVEmptyData, p_first, p_last, x_target);
}

void ZVByteExecDeleteByteOf(int32_t p_index, ZVDataRef &x_target)
{
    Store(kZVEmptyData, p_index, p_index, x_target);
}

void ZVByteExecDeleteFirstByteOf(ZVDataRef &x_target)
{
    Store(kZVEmptyData, 1, 1, x_target);
}

void ZVByteExecDeleteLastByteOf(ZVDataRef &x_target)
{
    Store(kZVEmptyData, -1, -1, x_target);
}

// One step of a for-each loop. x_position is the zero-based offset of the next byte and must be 0
// at the start; for 2 bytes the calls return true, true and false.
bool ZVByteRepeatForEachByte(uint32_t &x_position, ZVDataRef &r_chunk, ZVDataRef p_data)
{
    if (x_position >= ZVDataGetLength(p_data))
        return false;
    ZVDataRef t_byte = nullptr;
    if (!ZVDataCopyRange(p_data, x_position, 1, t_byte))
        return false;
    // The position moves on once the byte is delivered, so a failed copy ends the loop with both
    // the position and r_chunk unchanged.
    Deliver(t_byte, r_chunk);
    x_position++;
    return true;
}

void ZVByteEvalByteWithCode(uint32_t p_code, ZVDataRef &r_result)
{
    // Checked before the cast to byte_t, which would otherwise wrap a code such as 256 to 0.
    if (p_code > 255)
    {
        ZVErrorThrowGeneric(ZVSTR("overflow in byte operation"));
        return;
    }
    byte_t t_byte = byte_t(p_code);
    ZVDataRef t_data = nullptr;
    if (ZVDataCreateWithBytes(&t_byte, 1, t_data))
        Deliver(t_data, r_result);
}

void ZVByteEvalCodeOfByte(ZVDataRef p_data, uint32_t &r_code)
{
    // The length check also keeps the read at index 0 within the data when it is empty.
    if (ZVDataGetLength(p_data) != 1)
    {
        ZVErrorThrowGeneric(ZVSTR("not a single byte"));
        return;
    }
    r_code = ZVDataGetByteAtIndex(p_data, 0);
}

void ZVDataEvalEmpty(ZVDataRef &r_result)
{
    // kZVEmptyData is a shared constant, so it is retained to give r_result a reference of its own
    // that can later be released.
    Deliver(ZVValueRetain(kZVEmptyData), r_result);
}

void ZVDataExecRandomBytes(uint32_t p_count, ZVDataRef &r_result)
{
    ZVDataRef t_data = nullptr;
    if (ZVSRandomData(p_count, t_data))
        Deliver(t_data, r_result);
}

void ZVDataExecReverseBytesOf(ZVDataRef &x_target)
{
    // The bytes are reversed in a mutable copy, so other holders of the original value don't see
    // the change.
    ZVDataRef t_copy = nullptr;
    if (!ZVDataMutableCopy(x_target, t_copy))
        return;
    ZVDataRef t_result = nullptr;
    if (ZVDataReverse(t_copy) && ZVDataCopyAndRelease(t_copy, t_result))
        return Deliver(t_result, x_target);
    ZVValueRelease(t_copy);
}

void ZVBinaryEvalConcatenateBytes(ZVDataRef p_left, ZVDataRef p_right, ZVDataRef &r_result)
{
    // The joined data is built before r_result is released, so the result variable may also be one
    // of the operands.
    ZVDataRef t_data = nullptr;
    if (ZVDataCreateWithData(t_data, p_left, p_right))
        Deliver(t_data, r_result);
}

void ZVBinaryExecPutBytesBefore(ZVDataRef p_value, ZVDataRef &x_target)
{
    ZVDataRef t_data = nullptr;
    // OrEmpty lets a variable that holds no data yet be the target; the outcome is then just the
    // bytes of p_value.
    if (ZVDataCreateWithData(t_data, p_value, OrEmpty(x_target)))
        Deliver(t_data, x_target);
}

void ZVBinaryExecPutBytesAfter(ZVDataRef p_value, ZVDataRef &x_target)
{
    ZVDataRef t_data = nullptr;
    // The operand order is what separates this from putting before: the target's bytes come first
    // here.
    if (ZVDataCreateWithData(t_data, OrEmpty(x_target), p_value))
        Deliver(t_data, x_target);
}

void ZVBinaryEvalIsEqualTo(ZVDataRef p_left, ZVDataRef p_right, bool &r_result)
{
    r_result = ZVDataIsEqualTo(p_left, p_right);
}

void ZVBinaryEvalIsNotEqualTo(ZVDataRef p_left, ZVDataRef p_right, bool &r_result)
{
    r_result = !ZVDataIsEqualTo(p_left, p_right);
}

void ZVBinaryEvalIsLessThan(ZVDataRef p_left, ZVDataRef p_right, bool &r_result)
{
    // Goes through the three-way comparison, so equal operands give an order of 0 and the result
    // is false.
    int32_t t_order = 0;
    Compare(p_left, p_right, t_order);
    r_result = t_order < 0;
}

void ZVBinaryEvalIsGreaterThan(ZVDataRef p_left, ZVDataRef p_right, bool &r_result)
{
    int32_t t_order = 0;
    Compare(p_left, p_right, t_order);
    r_result = t_order > 0;
}
