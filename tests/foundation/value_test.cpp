// The value core: reference counts, the free lists, the shared constants, dispatch by type code and the
// uniquing table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/memory_private.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/typeinfo.h"
#include "foundation/value_private.h"

namespace
{
ZVStringRef MakeString(const std::string &p_text)
{
    ZVStringRef t_string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithCString(p_text.c_str(), t_string));
    return t_string;
}

bool DescriptionIs(ZVValueRef p_value, const char *p_expected)
{
    ZVStringRef t_description;
    if (!ZVValueCopyDescription(p_value, t_description))
        return false;
    bool t_equal = ZVStringIsEqualToCString(t_description, p_expected, kZVStringOptionExact);
    ZVValueRelease(t_description);
    return t_equal;
}

int32_t SlotIndexOf(ZVValueRef p_value)
{
    for (uint32_t i = 0; i < ZVValueGetUniquingCapacity(); i++)
        if (ZVValueGetUniquingSlot(i) == p_value)
            return int32_t(i);
    return -1;
}

bool FailEveryAllocation(size_t)
{
    return true;
}

TEST(ValueTest, RetainAndReleaseCountReferences)
{
    ZVValueRelease(nullptr);
    ZVStringRef t_string = MakeString("counted");
    EXPECT_EQ(ZVValueGetRetainCount(t_string), 1u);
    EXPECT_EQ(ZVValueRetain(t_string), t_string);
    EXPECT_EQ(ZVValueGetRetainCount(t_string), 2u);
    ZVValueRelease(t_string);
    EXPECT_EQ(ZVValueGetRetainCount(t_string), 1u);
    EXPECT_EQ(ZVValueGetTypeCode(t_string), kZVValueTypeCodeString);
    ZVValueRelease(t_string);
}

// Null records carry nothing after the header, so they show the free list without any type's clean-up.
TEST(ValueTest, FreeListKeepsAtMostThirtyTwoRecordsAndReusesTheLastFreed)
{
    std::vector<ZVValueRef> t_records;
    for (int i = 0; i < 40; i++)
    {
        ZVValueRef t_record;
        ASSERT_TRUE(ZVValueCreate(kZVValueTypeCodeNull, sizeof(__ZVValue), t_record));
        t_records.push_back(t_record);
    }
    EXPECT_EQ(ZVValueGetPoolCount(kZVValueTypeCodeNull), 0u);
    for (ZVValueRef t_record : t_records)
        ZVValueRelease(t_record);
    EXPECT_EQ(ZVValueGetPoolCount(kZVValueTypeCodeNull), 32u);

    // Taken from the free list: no allocation, a fresh header.
    ZVMemorySetFailureHook(FailEveryAllocation);
    ZVValueRef t_reused;
    bool t_made = ZVValueCreate(kZVValueTypeCodeNull, sizeof(__ZVValue), t_reused);
    ZVMemorySetFailureHook(nullptr);
    ASSERT_TRUE(t_made);
    EXPECT_EQ(t_reused, t_records[31]);
    EXPECT_EQ(ZVValueGetPoolCount(kZVValueTypeCodeNull), 31u);
    EXPECT_EQ(ZVValueGetRetainCount(t_reused), 1u);
    EXPECT_EQ(ZVValueHeader(t_reused)->flags, 0u);
    ZVValueRelease(t_reused);
}

TEST(ValueTest, RecordsAreMadeZeroFilledWithTheirCodeInTheTopBits)
{
    struct Wide : __ZVValue
    {
        void *words[6];
    };
    ZVValueRef t_value;
    ASSERT_TRUE(ZVValueCreate(kZVValueTypeCodeRecord, sizeof(Wide), t_value));
    Wide *t_wide = static_cast<Wide *>(ZVValueHeader(t_value));
    for (void *t_word : t_wide->words)
        EXPECT_EQ(t_word, nullptr);
    EXPECT_EQ(t_wide->flags, uint32_t(kZVValueTypeCodeRecord) << 28);
    EXPECT_EQ(ZVValueGetTypeCode(t_value), kZVValueTypeCodeRecord);
    // Destroyed directly: no record type registered its clean-up for this bare fixture.
    ZVValueDestroy(t_value);
}

TEST(ValueTest, SharedConstantsHashAndDescribeAsFixed)
{
    EXPECT_EQ(ZVValueHash(kZVNull), 0xDEADBEEFu);
    EXPECT_EQ(ZVValueHash(kZVTrue), 0xFEEDBEEFu);
    EXPECT_EQ(ZVValueHash(kZVFalse), 0xDEADFEEDu);
    EXPECT_TRUE(DescriptionIs(kZVNull, "<null>"));
    EXPECT_TRUE(DescriptionIs(kZVTrue, "true"));
    EXPECT_TRUE(DescriptionIs(kZVFalse, "false"));
    EXPECT_EQ(ZVValueGetTypeCode(kZVNull), kZVValueTypeCodeNull);
    EXPECT_EQ(ZVValueGetTypeCode(kZVTrue), kZVValueTypeCodeBoolean);
    EXPECT_NE(kZVTrue, kZVFalse);

    ZVBooleanRef t_boolean;
    uint32_t t_before = ZVValueGetRetainCount(kZVTrue);
    ASSERT_TRUE(ZVBooleanCreateWithBool(true, t_boolean));
    EXPECT_EQ(t_boolean, kZVTrue);
    EXPECT_EQ(ZVValueGetRetainCount(kZVTrue), t_before + 1);
    ZVValueRelease(t_boolean);
    ASSERT_TRUE(ZVBooleanCreateWithBool(false, t_boolean));
    EXPECT_EQ(t_boolean, kZVFalse);
    ZVValueRelease(t_boolean);
}

TEST(ValueTest, StringDescriptionIsQuoted)
{
    ZVAutoRelease<ZVStringRef> t_string(MakeString("abc"));
    EXPECT_TRUE(DescriptionIs(t_string, "\"abc\""));
}

TEST(ValueTest, TypeInfoOfAValueFollowsItsCode)
{
    EXPECT_EQ(ZVValueGetTypeInfo(kZVNull), kZVNullTypeInfo);
    EXPECT_EQ(ZVValueGetTypeInfo(kZVTrue), kZVBooleanTypeInfo);
    ZVAutoRelease<ZVStringRef> t_string(MakeString("typed"));
    EXPECT_EQ(ZVValueGetTypeInfo(t_string), kZVStringTypeInfo);
    // A type info has no type of its own; an error answers with its type.
    EXPECT_EQ(ZVValueGetTypeInfo(kZVGenericErrorTypeInfo), kZVNullTypeInfo);
    ZVAutoRelease<ZVErrorRef> t_error;
    ASSERT_TRUE(ZVErrorCreate(kZVGenericErrorTypeInfo, nullptr, t_error.Out()));
    EXPECT_EQ(ZVValueGetTypeInfo(t_error), kZVGenericErrorTypeInfo);
}

TEST(ValueTest, GenericMutabilityBelongsToCustomValuesOnly)
{
    ZVAutoRelease<ZVStringRef> t_mutable;
    ASSERT_TRUE(ZVStringCreateMutable(0, t_mutable.Out()));
    EXPECT_FALSE(ZVValueIsMutable(t_mutable));
    ZVValueRef t_copy = nullptr;
    EXPECT_FALSE(ZVValueMutableCopy(t_mutable, t_copy));
    EXPECT_FALSE(ZVValueMutableCopy(kZVNull, t_copy));
    EXPECT_EQ(t_copy, nullptr);
    EXPECT_FALSE(ZVErrorIsPending());
}

TEST(ValueTest, ValuesWithoutATypeCopyAreTheirOwnCopy)
{
    uint32_t t_before = ZVValueGetRetainCount(kZVNull);
    ZVValueRef t_copy;
    ASSERT_TRUE(ZVValueCopy(kZVNull, t_copy));
    EXPECT_EQ(t_copy, kZVNull);
    EXPECT_EQ(ZVValueGetRetainCount(kZVNull), t_before + 1);
    // The AndRelease form hands the caller's reference on.
    ASSERT_TRUE(ZVValueCopyAndRelease(t_copy, t_copy));
    EXPECT_EQ(t_copy, kZVNull);
    EXPECT_EQ(ZVValueGetRetainCount(kZVNull), t_before + 1);
    ZVValueRelease(t_copy);
}

TEST(ValueTest, UniqueValuesAreEqualOnlyToThemselves)
{
    EXPECT_TRUE(ZVValueIsUnique(kZVNull));
    EXPECT_TRUE(ZVValueIsUnique(kZVTrue));
    EXPECT_TRUE(ZVValueIsUnique(kZVEmptyName));
    EXPECT_TRUE(ZVValueIsEqualTo(kZVTrue, kZVTrue));
    EXPECT_FALSE(ZVValueIsEqualTo(kZVTrue, kZVFalse));
    EXPECT_FALSE(ZVValueIsEqualTo(kZVNull, kZVFalse));

    ZVAutoRelease<ZVStringRef> t_plain(MakeString("same text"));
    ZVAutoRelease<ZVStringRef> t_other(MakeString("same text"));
    EXPECT_FALSE(ZVValueIsUnique(t_plain));
    EXPECT_TRUE(ZVValueIsEqualTo(t_plain, t_other));

    ZVAutoRelease<ZVValueRef> t_unique;
    ASSERT_TRUE(ZVValueInter(t_other, t_unique.Out()));
    EXPECT_TRUE(ZVValueIsUnique(t_unique));
    // Interned against plain: compared by contents.
    EXPECT_TRUE(ZVValueIsEqualTo(t_unique, t_plain));
    EXPECT_TRUE(ZVValueIsEqualTo(t_plain, t_unique));
    // Different codes never compare.
    EXPECT_FALSE(ZVValueIsEqualTo(t_plain, kZVEmptyName));
}

TEST(ValueTest, InterningEqualValuesGivesOneInstance)
{
    ZVStringRef t_first = MakeString("interned once");
    ZVStringRef t_second = MakeString("interned once");
    ZVValueRef t_unique_first, t_unique_second;
    ASSERT_TRUE(ZVValueInter(t_first, t_unique_first));
    ASSERT_TRUE(ZVValueInter(t_second, t_unique_second));
    EXPECT_EQ(t_unique_first, t_unique_second);

    // Interning the unique instance again returns it retained.
    uint32_t t_count = ZVValueGetRetainCount(t_unique_first);
    ZVValueRef t_again;
    ASSERT_TRUE(ZVValueInter(t_unique_first, t_again));
    EXPECT_EQ(t_again, t_unique_first);
    EXPECT_EQ(ZVValueGetRetainCount(t_unique_first), t_count + 1);
    ZVValueRelease(t_again);

    // AndRelease drops the caller's reference to a duplicate.
    ZVStringRef t_third = MakeString("interned once");
    ZVValueRetain(t_third);
    ASSERT_TRUE(ZVValueInterAndRelease(t_third, t_again));
    EXPECT_EQ(t_again, t_unique_first);
    EXPECT_EQ(ZVValueGetRetainCount(t_third), 1u);
    ZVValueRelease(t_third);
    ZVValueRelease(t_again);

    ZVValueRelease(t_unique_first);
    ZVValueRelease(t_unique_second);
    ZVValueRelease(t_first);
    ZVValueRelease(t_second);
}

TEST(ValueTest, ReleasedInternedValueLeavesATombstoneThatTheNextInternReuses)
{
    uint32_t t_count = ZVValueGetUniquingCount();
    ZVValueRef t_unique;
    ASSERT_TRUE(ZVValueInterAndRelease(MakeString("short-lived"), t_unique));
    EXPECT_EQ(ZVValueGetUniquingCount(), t_count + 1);
    int32_t t_index = SlotIndexOf(t_unique);
    ASSERT_GE(t_index, 0);

    ZVValueRelease(t_unique);
    EXPECT_EQ(ZVValueGetUniquingCount(), t_count);
    EXPECT_EQ(ZVValueGetUniquingSlot(uint32_t(t_index)), kZVValueUniquingTombstone);

    // The same text probes the same path and settles in the first tombstone on it.
    ZVStringRef t_plain = MakeString("short-lived");
    ASSERT_TRUE(ZVValueInter(t_plain, t_unique));
    EXPECT_EQ(SlotIndexOf(t_unique), t_index);
    EXPECT_TRUE(ZVValueIsUnique(t_unique));
    ZVValueRelease(t_plain);
    ZVValueRelease(t_unique);
}

TEST(ValueTest, UniquingTableFillsCompletelyBeforeItGrows)
{
    std::vector<ZVValueRef> t_kept;
    for (int t_growths = 0; t_growths < 4; t_growths++)
    {
        uint32_t t_capacity = ZVValueGetUniquingCapacity();
        while (ZVValueGetUniquingCount() < t_capacity)
        {
            ZVValueRef t_unique;
            ASSERT_TRUE(ZVValueInterAndRelease(MakeString("fill " + std::to_string(t_kept.size())), t_unique));
            t_kept.push_back(t_unique);
            ASSERT_EQ(ZVValueGetUniquingCapacity(), t_capacity);
        }
        ZVValueRef t_unique;
        ASSERT_TRUE(ZVValueInterAndRelease(MakeString("fill " + std::to_string(t_kept.size())), t_unique));
        t_kept.push_back(t_unique);
        EXPECT_EQ(ZVValueGetUniquingCapacity(),
                  ZVValueUniquingCapacityAtIndex(ZVValueUniquingIndexForCount(uint64_t(t_capacity) + 1)));
        EXPECT_GT(ZVValueGetUniquingCapacity(), t_capacity);
    }
    // Every entry survived the moves.
    for (size_t i = 0; i < t_kept.size(); i++)
    {
        ZVValueRef t_found;
        ASSERT_TRUE(ZVValueInterAndRelease(MakeString("fill " + std::to_string(i)), t_found));
        EXPECT_EQ(t_found, t_kept[i]);
        ZVValueRelease(t_found);
    }
    for (ZVValueRef t_value : t_kept)
        ZVValueRelease(t_value);
}

TEST(ValueTest, UniquingCapacityTableIsOrderedAndPicksByLoadLimit)
{
    for (uint8_t i = 1; i < 41; i++)
    {
        EXPECT_GT(ZVValueUniquingCapacityAtIndex(i), ZVValueUniquingCapacityAtIndex(i - 1)) << int(i);
        EXPECT_GT(ZVValueUniquingLoadLimitAtIndex(i), ZVValueUniquingLoadLimitAtIndex(i - 1)) << int(i);
        EXPECT_LE(ZVValueUniquingLoadLimitAtIndex(i), ZVValueUniquingCapacityAtIndex(i)) << int(i);
    }
    EXPECT_EQ(ZVValueUniquingCapacityAtIndex(40), 4294967295u);
    struct Case
    {
        uint64_t needed;
        uint32_t capacity;
    };
    const Case t_cases[] = {{0, 0}, {1, 3}, {3, 3}, {4, 7}, {118, 191}, {128, 251}, {1732, 2803}, {1733, 4523}};
    for (const Case &t_case : t_cases)
        EXPECT_EQ(ZVValueUniquingCapacityAtIndex(ZVValueUniquingIndexForCount(t_case.needed)), t_case.capacity)
            << t_case.needed;
}

TEST(ValueTest, RangeFromBoundsNeverRunsBackwards)
{
    struct Case
    {
        uint32_t start, end, offset, length;
    };
    const Case t_cases[] = {{2, 5, 2, 3}, {3, 3, 3, 0}, {5, 2, 2, 0}, {0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu}};
    for (const Case &t_case : t_cases)
    {
        ZVRange t_range = ZVRangeMakeFromBounds(t_case.start, t_case.end);
        EXPECT_EQ(t_range.offset, t_case.offset) << t_case.start << ".." << t_case.end;
        EXPECT_EQ(t_range.length, t_case.length) << t_case.start << ".." << t_case.end;
    }
}
} // namespace
