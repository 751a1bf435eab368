// Data values: the capacity rule, copy-on-write sharing, changes that read their own bytes, searches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/data.h"
#include "foundation/data_private.h"
#include "foundation/error.h"
#include "foundation/memory_private.h"
#include "foundation/string.h"

namespace
{
// Lets expected contents be written as brace lists and compared with ==.
typedef std::vector<byte_t> Bytes;

// The caller owns the returned reference.
ZVDataRef Immutable(const Bytes &p_bytes)
{
    ZVDataRef t_data = nullptr;
    EXPECT_TRUE(ZVDataCreateWithBytes(p_bytes.data(), uint32_t(p_bytes.size()), t_data));
    return t_data;
}

// Starts without a block and grows in one append, so the capacity is the one the rule gives for
// the whole length: 150 bytes end up in a block of 256.
ZVDataRef Mutable(const Bytes &p_bytes)
{
    ZVDataRef t_data = nullptr;
    EXPECT_TRUE(ZVDataCreateMutable(0, t_data));
    EXPECT_TRUE(ZVDataAppendBytes(t_data, p_bytes.data(), uint32_t(p_bytes.size())));
    return t_data;
}

// Copies the bytes out, so the result stays valid when the value later changes or moves its block.
Bytes Contents(ZVDataRef p_data)
{
    const byte_t *t_bytes = ZVDataGetBytePtr(p_data);
    return Bytes(t_bytes, t_bytes + ZVDataGetLength(p_data));
}

std::string Describe(ZVValueRef p_value)
{
    ZVAutoRelease<ZVStringRef> t_text;
    // A failure becomes a text that no test expects, so the comparison fails instead of reading a
    // string that was never made.
    if (!ZVValueCopyDescription(p_value, t_text.Out()))
        return "<failed>";
    // The std::string is built before t_text releases the text at the end of the scope.
    return ZVStringGetCString(t_text);
}

TEST(DataTest, CapacityRuleDoublesBelowEightMiBAndGrowsByAnEighthInWholeMiBAbove)
{
    struct Case
    {
        uint32_t length;
        uint32_t capacity;
    };
    // Each non-zero row up to 8388544 equals the length plus 64, rounded up to a power of two: 64
    // gives 128, 65 gives 129 and so 256, and 1000 gives 1064 and so 2048. The last two rows equal
    // the length plus an eighth, rounded up to whole MiB: 8388608 gives exactly 9 MiB, and
    // 20000000 gives 22500000, which rounds up to 22 MiB.
    const Case kCases[] = {
        {0, 0},
        {1, 128},
        {64, 128},
        {65, 256},
        {129, 256},
        {400, 512},
        {600, 1024},
        {1000, 2048},
        {8388544, 8388608},
        {8388608, 9437184},
        {20000000, 23068672},
    };
    for (const Case &t_case : kCases)
    {
        // Starts at a number found in no row, so a call that succeeds without writing its result
        // cannot pass, not even for length 0.
        uint32_t t_capacity = 1;
        ASSERT_TRUE(ZVDataCapacityForLength(t_case.length, t_capacity)) << t_case.length;
        EXPECT_EQ(t_capacity, t_case.capacity) << t_case.length;
    }

    // Near 4 GiB the rule no longer fits 32 bits: that is a failure, not a wrapped capacity.
    uint32_t t_capacity;
    EXPECT_FALSE(ZVDataCapacityForLength(0xFFFFFF00u, t_capacity));
    EXPECT_TRUE(ZVErrorIsPending());
    // Tests further down expect no pending error, so this one must not leave its own behind.
    ZVErrorReset();
}

TEST(DataTest, MutableValuesGrowAndShrinkByTheCapacityRule)
{
    ZVAutoRelease<ZVDataRef> t_data;
    ASSERT_TRUE(ZVDataCreateMutable(0, t_data.Out()));
    EXPECT_TRUE(ZVDataIsEmpty(t_data));
    EXPECT_EQ(t_data.Get()->capacity, 0u);
    ASSERT_TRUE(ZVDataAppendByte(t_data, 7));
    EXPECT_EQ(t_data.Get()->capacity, 128u);

    // One byte and 99 zeros make 100, which still fits in 128, so the block stays as it is.
    ASSERT_TRUE(ZVDataPad(t_data, 0, 99));
    EXPECT_EQ(ZVDataGetLength(t_data), 100u);
    EXPECT_EQ(t_data.Get()->capacity, 128u);
    Bytes t_more(29, 1);
    // 129 bytes are one too many for the block of 128, so the rule is applied again and gives 256.
    ASSERT_TRUE(ZVDataAppendBytes(t_data, t_more.data(), 29));
    EXPECT_EQ(t_data.Get()->capacity, 256u);

    ZVAutoRelease<ZVDataRef> t_large;
    ASSERT_TRUE(ZVDataCreateMutable(600, t_large.Out()));
    ASSERT_TRUE(ZVDataPad(t_large, 0, 400));
    EXPECT_EQ(t_large.Get()->capacity, 1024u);
    // Leaves 400 bytes and a smaller block: removal applies the rule too, and for 400 it gives 512
    // instead of the 1024 held before.
    ASSERT_TRUE(ZVDataRemove(t_large, 400, 600));
    EXPECT_EQ(ZVDataGetLength(t_large), 400u);
    EXPECT_EQ(t_large.Get()->capacity, 512u);
}

TEST(DataTest, EmptyAndNullBytesGiveTheSharedEmptyValue)
{
    ZVAutoRelease<ZVDataRef> t_from_null;
    // Null bytes count as no bytes, whatever length is passed with them.
    ASSERT_TRUE(ZVDataCreateWithBytes(nullptr, 5, t_from_null.Out()));
    EXPECT_EQ(t_from_null.Get(), kZVEmptyData);
    ZVAutoRelease<ZVDataRef> t_source(Immutable({1, 2, 3}));
    ZVAutoRelease<ZVDataRef> t_empty_range;
    // Offset 3 is the end of the three bytes, so the count of 10 is clamped to 0.
    ASSERT_TRUE(ZVDataCopyRange(t_source, 3, 10, t_empty_range.Out()));
    EXPECT_EQ(t_empty_range.Get(), kZVEmptyData);
}

TEST(DataTest, OneByteRangesShareOneValuePerByte)
{
    ZVAutoRelease<ZVDataRef> t_source(Immutable({1, 2, 0xFF, 2}));
    ZVAutoRelease<ZVDataRef> t_first, t_second, t_high;
    ASSERT_TRUE(ZVDataCopyRange(t_source, 1, 1, t_first.Out()));
    // The count is clamped to the one byte left at offset 3. That makes this a one-byte range as
    // well, and it gets the same value for 2 as the range at offset 1.
    ASSERT_TRUE(ZVDataCopyRange(t_source, 3, 0xFFFFFFFF, t_second.Out()));
    ASSERT_TRUE(ZVDataCopyRange(t_source, 2, 1, t_high.Out()));
    EXPECT_EQ(t_first.Get(), t_second.Get());
    EXPECT_EQ(Contents(t_first), Bytes({2}));
    EXPECT_EQ(Contents(t_high), Bytes({0xFF}));

    ZVAutoRelease<ZVDataRef> t_middle;
    ASSERT_TRUE(ZVDataCopyRange(t_source, 1, 2, t_middle.Out()));
    EXPECT_EQ(Contents(t_middle), Bytes({2, 0xFF}));
}

// The shared value of a byte is made by its first one-byte copy: when memory runs out then, that copy
// fails with the error pending and a later one makes it.
bool FailEveryAllocation(size_t)
{
    // True makes the allocation fail, whatever its size.
    return true;
}

TEST(DataTest, AOneByteValueIsMadeByItsFirstCopyAndAFailedMakingIsTriedAgain)
{
    // 0xA7 must be a byte that no earlier test has copied alone. If its shared value existed
    // already, the copy could succeed without allocating and the failure would not be seen.
    ZVAutoRelease<ZVDataRef> t_source(Immutable({1, 0xA7, 3}));
    ZVDataRef t_failed = nullptr;
    ZVMemorySetFailureHook(FailEveryAllocation);
    // The result is kept and the hook removed before anything is asserted: an ASSERT that returned
    // early would leave the hook set and make allocations in later tests fail.
    bool t_copied = ZVDataCopyRange(t_source, 1, 1, t_failed);
    ZVMemorySetFailureHook(nullptr);
    ASSERT_FALSE(t_copied);
    EXPECT_TRUE(ZVErrorIsPending());
    ZVErrorReset();

    ZVAutoRelease<ZVDataRef> t_first, t_second;
    ASSERT_TRUE(ZVDataCopyRange(t_source, 1, 1, t_first.Out()));
    ASSERT_TRUE(ZVDataCopyRange(t_source, 1, 1, t_second.Out()));
    EXPECT_EQ(Contents(t_first), Bytes({0xA7}));
    EXPECT_EQ(t_first.Get(), t_second.Get());
    EXPECT_FALSE(ZVDataIsMutable(t_first));
}

TEST(DataTest, MutableCopySharesBytesUntilItChanges)
{
    ZVAutoRelease<ZVDataRef> t_source(Immutable({1, 2, 3}));
    ZVAutoRelease<ZVDataRef> t_copy;
    ASSERT_TRUE(ZVDataMutableCopy(t_source, t_copy.Out()));
    EXPECT_TRUE(ZVDataIsMutable(t_copy));
    // Equal byte pointers show that the copy has no bytes of its own yet.
    EXPECT_EQ(ZVDataGetBytePtr(t_copy), ZVDataGetBytePtr(t_source));

    // This is the first change, so the copy has to part from the shared bytes before writing, or
    // the source would change with it.
    ASSERT_TRUE(ZVDataAppendByte(t_copy, 4));
    EXPECT_EQ(Contents(t_copy), Bytes({1, 2, 3, 4}));
    EXPECT_EQ(Contents(t_source), Bytes({1, 2, 3}));
}

TEST(DataTest, ImmutableCopyOfMutableValueKeepsItsBytesWhenTheValueChanges)
{
    ZVAutoRelease<ZVDataRef> t_data(Mutable({1, 2, 3}));
    ZVAutoRelease<ZVDataRef> t_copy;
    ASSERT_TRUE(ZVDataCopy(t_data, t_copy.Out()));
    EXPECT_FALSE(ZVDataIsMutable(t_copy));
    // The immutable copy points at the bytes of a value that can still change, so it is the
    // mutable side that must separate before its next change.
    EXPECT_EQ(ZVDataGetBytePtr(t_copy), ZVDataGetBytePtr(t_data));

    // A second copy before any change is the same shared value.
    ZVAutoRelease<ZVDataRef> t_again;
    ASSERT_TRUE(ZVDataCopy(t_data, t_again.Out()));
    EXPECT_EQ(t_again.Get(), t_copy.Get());

    // Two bytes replace one, so the value changes its length as well as its contents while t_copy
    // still shares the bytes. The count of 2 leaves out the literal's terminating zero.
    ASSERT_TRUE(ZVDataReplaceBytes(t_data, 0, 1, reinterpret_cast<const byte_t *>("\x09\x08"), 2));
    EXPECT_EQ(Contents(t_data), Bytes({9, 8, 2, 3}));
    EXPECT_EQ(Contents(t_copy), Bytes({1, 2, 3}));
}

TEST(DataTest, CopyAndReleaseOfAnUnsharedMutableValueFreezesItInPlace)
{
    ZVDataRef t_data = Mutable({5, 6});
    ZVDataRef t_frozen = nullptr;
    ASSERT_TRUE(ZVDataCopyAndRelease(t_data, t_frozen));
    // With a single reference nobody else can notice the switch, so the same record becomes
    // immutable and nothing is copied.
    EXPECT_EQ(t_frozen, t_data);
    EXPECT_FALSE(ZVDataIsMutable(t_frozen));
    // A frozen value reports capacity 0 although it still holds two bytes, so capacity says
    // nothing about the length of an immutable value.
    EXPECT_EQ(t_frozen->capacity, 0u);
    EXPECT_FALSE(ZVDataAppendByte(t_frozen, 1));
    EXPECT_FALSE(ZVErrorIsPending());
    EXPECT_EQ(Contents(t_frozen), Bytes({5, 6}));

    // The only reference to an immutable value turns mutable in place, too.
    ZVDataRef t_thawed = nullptr;
    ASSERT_TRUE(ZVDataMutableCopyAndRelease(t_frozen, t_thawed));
    EXPECT_EQ(t_thawed, t_data);
    ASSERT_TRUE(ZVDataAppendByte(t_thawed, 7));
    EXPECT_EQ(Contents(t_thawed), Bytes({5, 6, 7}));
    // One reference has passed through t_data, t_frozen and t_thawed, so one release ends it.
    ZVValueRelease(t_thawed);
}

TEST(DataTest, CopyAndReleaseOfASharedMutableValueLeavesTheOtherHolderMutable)
{
    ZVAutoRelease<ZVDataRef> t_data(Mutable({1}));
    // The second reference is the one CopyAndRelease uses up; the holder t_data keeps the other.
    ZVValueRetain(t_data.Get());
    ZVAutoRelease<ZVDataRef> t_copy;
    ASSERT_TRUE(ZVDataCopyAndRelease(t_data, t_copy.Out()));
    // Freezing in place would make the value immutable for the other holder too, so a shared value
    // yields a separate one.
    EXPECT_NE(t_copy.Get(), t_data.Get());
    EXPECT_TRUE(ZVDataIsMutable(t_data));
    ASSERT_TRUE(ZVDataAppendByte(t_data, 2));
    EXPECT_EQ(Contents(t_copy), Bytes({1}));
    EXPECT_EQ(Contents(t_data), Bytes({1, 2}));
}

TEST(DataTest, AnInternedValueIsNeverThawedInPlace)
{
    ZVDataRef t_data = Immutable({1, 2});
    ZVValueRef t_unique = nullptr;
    // Uses up the reference in t_data, which must not be used or released after this; t_unique
    // carries the reference on.
    ASSERT_TRUE(ZVValueInterAndRelease(t_data, t_unique));
    ZVDataRef t_mutable = nullptr;
    ASSERT_TRUE(ZVDataMutableCopyAndRelease(static_cast<ZVDataRef>(t_unique), t_mutable));
    // Bytes decide the hash under which an interned value is found, so the value that may change
    // has to be one outside the table.
    EXPECT_FALSE(ZVValueIsUnique(t_mutable));
    ASSERT_TRUE(ZVDataAppendByte(t_mutable, 3));
    ZVValueRelease(t_mutable);

    // Had the interned value changed under the table, this lookup would meet a freed record.
    ZVAutoRelease<ZVDataRef> t_again(Immutable({1, 2}));
    ZVValueRef t_unique_again = nullptr;
    ASSERT_TRUE(ZVValueInter(t_again, t_unique_again));
    EXPECT_EQ(Contents(static_cast<ZVDataRef>(t_unique_again)), Bytes({1, 2}));
    ZVValueRelease(t_unique_again);
}

TEST(DataTest, ChangesThatReadTheValueItselfUseItsBytesAsTheyWere)
{
    ZVAutoRelease<ZVDataRef> t_doubled(Mutable({1, 2, 3}));
    // Source and destination are one value, so the length of 3 must be taken before the value
    // grows, or the copy would also take in bytes it has just added.
    ASSERT_TRUE(ZVDataAppend(t_doubled, t_doubled));
    EXPECT_EQ(Contents(t_doubled), Bytes({1, 2, 3, 1, 2, 3}));

    ZVAutoRelease<ZVDataRef> t_inserted(Mutable({0x0A, 0x0B}));
    // The old value goes in after its first byte: 0A, then 0A 0B, then 0B. Opening the gap moves
    // the tail, so bytes read from the value afterwards would already be shifted.
    ASSERT_TRUE(ZVDataInsert(t_inserted, 1, t_inserted));
    EXPECT_EQ(Contents(t_inserted), Bytes({0x0A, 0x0A, 0x0B, 0x0B}));

    ZVAutoRelease<ZVDataRef> t_prepended(Mutable({4, 5}));
    ASSERT_TRUE(ZVDataPrepend(t_prepended, t_prepended));
    EXPECT_EQ(Contents(t_prepended), Bytes({4, 5, 4, 5}));

    ZVAutoRelease<ZVDataRef> t_replaced(Mutable({1, 2, 3}));
    // The 2 at offset 1 makes way for the whole old value: 1, then 1 2 3, then 3. The byte being
    // removed is itself part of what is inserted.
    ASSERT_TRUE(ZVDataReplace(t_replaced, 1, 1, t_replaced));
    EXPECT_EQ(Contents(t_replaced), Bytes({1, 1, 2, 3, 3}));

    // Bytes taken from the value's own block, which the growth moves: 150 bytes sit in a block of 256, so
    // appending a copy of them forces a reallocation.
    ZVAutoRelease<ZVDataRef> t_own(Mutable(Bytes(150, 0)));
    // Guards the premise of this part: in a block with room for 300 bytes nothing would move, and
    // the append would prove nothing.
    ASSERT_EQ(t_own.Get()->capacity, 256u);
    for (uint32_t i = 0; i < 150; i++)
        t_own.Get()->bytes[i] = byte_t(i);
    ASSERT_TRUE(ZVDataAppendBytes(t_own, ZVDataGetBytePtr(t_own), 150));
    ASSERT_EQ(ZVDataGetLength(t_own), 300u);
    Bytes t_own_bytes = Contents(t_own);
    for (uint32_t i = 0; i < 300; i++)
        ASSERT_EQ(t_own_bytes[i], byte_t(i % 150)) << i;
}

TEST(DataTest, EditsReplaceRemovePadAndReverse)
{
    ZVAutoRelease<ZVDataRef> t_data(Mutable({1, 2, 3, 4, 5}));
    // Offsets 1 to 3 hold 2, 3 and 4, and a single 9 takes their place, so the value shrinks from
    // five bytes to three.
    ASSERT_TRUE(ZVDataReplaceBytes(t_data, 1, 3, reinterpret_cast<const byte_t *>("\x09"), 1));
    EXPECT_EQ(Contents(t_data), Bytes({1, 9, 5}));
    // The count is clamped to the end, so the 5 at offset 2 is replaced by three bytes and the
    // value grows.
    ASSERT_TRUE(ZVDataReplaceBytes(t_data, 2, 0xFFFFFFFF, reinterpret_cast<const byte_t *>("\x07\x07\x07"), 3));
    EXPECT_EQ(Contents(t_data), Bytes({1, 9, 7, 7, 7}));
    ASSERT_TRUE(ZVDataPrependByte(t_data, 0));
    ASSERT_TRUE(ZVDataInsertBytes(t_data, 2, reinterpret_cast<const byte_t *>("\x08"), 1));
    EXPECT_EQ(Contents(t_data), Bytes({0, 1, 8, 9, 7, 7, 7}));
    ASSERT_TRUE(ZVDataRemove(t_data, 4, 0xFFFFFFFF));
    // Offset 100 lies past the four bytes left, and the removal succeeds without taking anything.
    ASSERT_TRUE(ZVDataRemove(t_data, 100, 1));
    EXPECT_EQ(Contents(t_data), Bytes({0, 1, 8, 9}));
    // Padding goes at the end, so the two 0xEE bytes stand in front after the reversal.
    ASSERT_TRUE(ZVDataPad(t_data, 0xEE, 2));
    ASSERT_TRUE(ZVDataReverse(t_data));
    EXPECT_EQ(Contents(t_data), Bytes({0xEE, 0xEE, 9, 8, 1, 0}));
    ASSERT_TRUE(ZVDataRemove(t_data, 0, 0xFFFFFFFF));
    EXPECT_TRUE(ZVDataIsEmpty(t_data));
}

TEST(DataTest, ChangingAnImmutableValueFailsWithoutAnError)
{
    ZVAutoRelease<ZVDataRef> t_data(Immutable({1}));
    EXPECT_FALSE(ZVDataAppendByte(t_data, 2));
    EXPECT_FALSE(ZVDataRemove(t_data, 0, 1));
    EXPECT_FALSE(ZVDataAppend(t_data, t_data));
    EXPECT_FALSE(ZVDataReverse(t_data));
    // A refused change is reported by false alone, so a caller that ignores the result gets no
    // other sign of it.
    EXPECT_FALSE(ZVErrorIsPending());
    EXPECT_EQ(Contents(t_data), Bytes({1}));
}

TEST(DataTest, CompareOrdersByUnsignedBytesThenLength)
{
    struct Case
    {
        Bytes left, right;
        int32_t order;
    };
    // When one value begins with the other, the result is the difference of the lengths and not
    // just a sign: an empty value against three bytes gives -3. The row with 0x80 and 0x7F would
    // come out the other way round if bytes were compared as signed.
    const Case kCases[] = {
        {{1, 2}, {1}, 1},
        {{1}, {2}, -1},
        {{0x80}, {0x7F}, 1},
        {{}, {1, 2, 3}, -3},
        {{4, 5}, {4, 5}, 0},
    };
    for (const Case &t_case : kCases)
    {
        ZVAutoRelease<ZVDataRef> t_left(Immutable(t_case.left)), t_right(Immutable(t_case.right));
        EXPECT_EQ(ZVDataCompareTo(t_left, t_right), t_case.order);
    }
}

TEST(DataTest, SearchesFindWholeOccurrencesInsideTheClampedRange)
{
    ZVAutoRelease<ZVDataRef> t_data(Immutable({1, 2, 3, 2}));
    ZVAutoRelease<ZVDataRef> t_two(Immutable({2})), t_two_three(Immutable({2, 3})), t_empty(Immutable({}));
    struct Case
    {
        ZVDataRef part;
        uint32_t start, count;
        bool first_found;
        uint32_t first;
        bool last_found;
        uint32_t last;
    };
    // Offsets found are relative to the start of the range. In the first row the range covers 3
    // and 2, so the match at offset 3 of the data is reported as 1; in the second the range starts
    // at 0 and the same match is reported as 3.
    const Case kCases[] = {
        {t_two, 2, 2, true, 1, true, 1},
        {t_two, 0, 0xFFFFFFFF, true, 1, true, 3},
        {t_two_three, 0, 3, true, 1, true, 1},
        // The occurrence must lie wholly inside the range.
        {t_two_three, 0, 2, false, 0, false, 0},
        {t_two, 4, 10, false, 0, false, 0},
        {t_empty, 0, 4, false, 0, false, 0},
    };
    for (const Case &t_case : kCases)
    {
        // No row expects 99, so the check shows that a forward search without a match writes 0.
        uint32_t t_offset = 99;
        EXPECT_EQ(ZVDataFirstIndexOf(t_data, t_case.part, t_case.start, t_case.count, t_offset), t_case.first_found);
        EXPECT_EQ(t_offset, t_case.first_found ? t_case.first : 0u);
        t_offset = 99;
        EXPECT_EQ(ZVDataLastIndexOf(t_data, t_case.part, t_case.start, t_case.count, t_offset), t_case.last_found);
        // The offset is not checked after a backward search without a match, so the tests fix no
        // value for it.
        if (t_case.last_found)
        {
            EXPECT_EQ(t_offset, t_case.last);
        }
    }
    EXPECT_FALSE(ZVErrorIsPending());

    EXPECT_TRUE(ZVDataContains(t_data, t_two_three));
    // An empty part counts as contained, although the index searches above report no occurrence of
    // it.
    EXPECT_TRUE(ZVDataContains(t_data, t_empty));
    EXPECT_TRUE(ZVDataBeginsWith(t_data, t_empty));
    EXPECT_TRUE(ZVDataEndsWith(t_data, t_two));
    EXPECT_FALSE(ZVDataBeginsWith(t_data, t_two));
    EXPECT_FALSE(ZVDataEndsWith(t_two, t_data));
}

TEST(DataTest, ValueOperationsCompareHashAndDescribeBytes)
{
    ZVAutoRelease<ZVDataRef> t_immutable(Immutable({1, 2, 3}));
    ZVAutoRelease<ZVDataRef> t_mutable(Mutable({1, 2, 3}));
    ZVAutoRelease<ZVDataRef> t_other(Immutable({1, 2, 4}));
    EXPECT_TRUE(ZVValueIsEqualTo(t_immutable, t_mutable));
    // Equal values must hash alike whether they can change or not, or a lookup by hash would miss
    // one of them.
    EXPECT_EQ(ZVValueHash(t_immutable), ZVValueHash(t_mutable));
    EXPECT_FALSE(ZVValueIsEqualTo(t_immutable, t_other));
    EXPECT_EQ(Describe(t_mutable), "<data: 3 B>");
    EXPECT_EQ(Describe(kZVEmptyData), "<data: 0 B>");

    ZVAutoRelease<ZVDataRef> t_both;
    ASSERT_TRUE(ZVDataCreateWithData(t_both.Out(), t_immutable, t_other));
    EXPECT_EQ(Contents(t_both), Bytes({1, 2, 3, 1, 2, 4}));

    ZVValueRef t_copy = nullptr;
    ASSERT_TRUE(ZVValueCopy(t_mutable, t_copy));
    // The generic copy of a mutable value is immutable, as with ZVDataCopy.
    EXPECT_FALSE(ZVDataIsMutable(static_cast<ZVDataRef>(t_copy)));
    EXPECT_TRUE(ZVValueIsEqualTo(t_copy, t_immutable));
    ZVValueRelease(t_copy);
}

TEST(DataTest, StringsBecomeTheirNativeBytes)
{
    // The euro sign 0x20AC becomes 0x80, its place in Windows-1252, while 0x65E5 has no byte there
    // and becomes a question mark. Six characters therefore give six bytes.
    const unichar_t kText[] = {u'c', u'a', u'f', 0x00E9, 0x20AC, 0x65E5};
    ZVAutoRelease<ZVStringRef> t_string;
    ASSERT_TRUE(ZVStringCreateWithChars(kText, 6, t_string.Out()));
    ZVAutoRelease<ZVDataRef> t_data;
    ASSERT_TRUE(ZVDataConvertStringToData(t_string, t_data.Out()));
    EXPECT_EQ(Contents(t_data), Bytes({'c', 'a', 'f', 0xE9, 0x80, '?'}));
    EXPECT_FALSE(ZVDataIsMutable(t_data));
}
} // namespace
