// Records of numbers, names and strings made by the thousand, interleaved, released and made again: each
// record is its own (no two overlap) and every one reads back what it was made with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/array.h"
#include "foundation/memory_private.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/value_private.h"

namespace
{
[[maybe_unused]] bool FailEveryAllocation(size_t)
{
    return true;
}

struct Made
{
    std::vector<ZVNumberRef> numbers;
    std::vector<ZVNameRef> names;
    std::vector<ZVStringRef> strings;
};

// Three records a round, each type's made in turn with the others'.
void MakeRound(Made &r_made, uint32_t p_count, const char *p_prefix)
{
    for (uint32_t i = 0; i < p_count; i++)
    {
        std::string t_text = p_prefix + std::to_string(i);
        ZVNumberRef t_number = nullptr;
        ZVNameRef t_name = nullptr;
        ZVStringRef t_string = nullptr;
        ASSERT_TRUE(ZVNumberCreateWithReal(double(i) + 0.25, t_number));
        ASSERT_TRUE(ZVNameCreateWithNativeChars(t_text.data(), uint32_t(t_text.size()), t_name));
        ASSERT_TRUE(ZVStringCreateWithCString(t_text.c_str(), t_string));
        r_made.numbers.push_back(t_number);
        r_made.names.push_back(t_name);
        r_made.strings.push_back(t_string);
    }
}

void ExpectRound(const Made &p_made, const char *p_prefix)
{
    for (uint32_t i = 0; i < p_made.numbers.size(); i++)
    {
        std::string t_text = p_prefix + std::to_string(i);
        ASSERT_EQ(ZVNumberFetchAsReal(p_made.numbers[i]), double(i) + 0.25) << i;
        ASSERT_EQ(ZVValueGetRetainCount(p_made.numbers[i]), 1u) << i;
        ASSERT_TRUE(ZVStringIsEqualToCString(ZVNameGetString(p_made.names[i]), t_text.c_str(), kZVStringOptionExact))
            << i;
        ASSERT_TRUE(ZVStringIsEqualToCString(p_made.strings[i], t_text.c_str(), kZVStringOptionExact)) << i;
        ASSERT_EQ(ZVValueGetTypeCode(p_made.numbers[i]), kZVValueTypeCodeNumber);
        ASSERT_EQ(ZVValueGetTypeCode(p_made.names[i]), kZVValueTypeCodeName);
        ASSERT_EQ(ZVValueGetTypeCode(p_made.strings[i]), kZVValueTypeCodeString);
    }
}

void ReleaseRound(Made &x_made)
{
    for (ZVNumberRef t_number : x_made.numbers)
        ZVValueRelease(t_number);
    for (ZVNameRef t_name : x_made.names)
        ZVValueRelease(t_name);
    for (ZVStringRef t_string : x_made.strings)
        ZVValueRelease(t_string);
    x_made = Made();
}
} // namespace

TEST(ValueBlocksTest, InterleavedRecordsStayApartThroughReleaseAndRemaking)
{
    constexpr uint32_t kCount = 20000;
    Made t_first;
    MakeRound(t_first, kCount, "first");
    ExpectRound(t_first, "first");

    // Half released at random places, then a round made into the gaps: the survivors are untouched.
    Made t_kept, t_gone;
    for (uint32_t i = 0; i < kCount; i++)
    {
        Made &t_into = (i * 7919u) % 3 == 0 ? t_gone : t_kept;
        t_into.numbers.push_back(t_first.numbers[i]);
        t_into.names.push_back(t_first.names[i]);
        t_into.strings.push_back(t_first.strings[i]);
    }
    ReleaseRound(t_gone);
    Made t_second;
    MakeRound(t_second, kCount, "second");
    ExpectRound(t_second, "second");
    for (uint32_t i = 0; i < t_kept.numbers.size(); i++)
    {
        double t_real = ZVNumberFetchAsReal(t_kept.numbers[i]);
        std::string t_text = "first" + std::to_string(uint32_t(t_real));
        ASSERT_TRUE(ZVStringIsEqualToCString(ZVNameGetString(t_kept.names[i]), t_text.c_str(), kZVStringOptionExact));
        ASSERT_TRUE(ZVStringIsEqualToCString(t_kept.strings[i], t_text.c_str(), kZVStringOptionExact));
    }
    ReleaseRound(t_kept);
    ReleaseRound(t_second);

#if !defined(__SANITIZE_ADDRESS__)
    // Outside a build that checks memory, released number records wait for the next numbers: as many as
    // were released are made again without the allocator.
    ZVMemorySetFailureHook(FailEveryAllocation);
    std::vector<ZVNumberRef> t_again;
    for (uint32_t i = 0; i < kCount; i++)
    {
        ZVNumberRef t_number = nullptr;
        if (!ZVNumberCreateWithReal(-double(i), t_number))
            break;
        t_again.push_back(t_number);
    }
    ZVMemorySetFailureHook(nullptr);
    EXPECT_EQ(t_again.size(), kCount);
    for (uint32_t i = 0; i < t_again.size(); i++)
        EXPECT_EQ(ZVNumberFetchAsReal(t_again[i]), -double(i));
    for (ZVNumberRef t_number : t_again)
        ZVValueRelease(t_number);
#endif
}

// Far more records than the first blocks hold, as the keys and values of one large array (past the first
// megabytes the blocks are larger and on large pages): each reads back what it was made with while all
// live, the array's release gives back every one, and as many are made again from the released ones.
TEST(ValueBlocksTest, RecordsOfALargeArrayStayApartAndAreMadeAgainAfterItGoes)
{
    constexpr uint32_t kCount = 300000;
    ZVArrayRef t_array = nullptr;
    ASSERT_TRUE(ZVArrayCreateMutable(t_array));
    std::vector<ZVNameRef> t_keys;
    for (uint32_t i = 0; i < kCount; i++)
    {
        std::string t_text = "key " + std::to_string(i);
        ZVNameRef t_key = nullptr;
        ZVNumberRef t_number = nullptr;
        ASSERT_TRUE(ZVNameCreateWithNativeChars(t_text.data(), uint32_t(t_text.size()), t_key));
        ASSERT_TRUE(ZVNumberCreateWithReal(double(i) + 0.5, t_number));
        ASSERT_TRUE(ZVArrayStoreValue(t_array, true, t_key, t_number));
        ZVValueRelease(t_number);
        t_keys.push_back(t_key);
    }
    for (uint32_t i = 0; i < kCount; i++)
    {
        std::string t_text = "key " + std::to_string(i);
        ASSERT_TRUE(ZVStringIsEqualToCString(ZVNameGetString(t_keys[i]), t_text.c_str(), kZVStringOptionExact)) << i;
        ZVValueRef t_value = nullptr;
        ASSERT_TRUE(ZVArrayFetchValue(t_array, true, t_keys[i], t_value)) << i;
        ASSERT_EQ(ZVNumberFetchAsReal(static_cast<ZVNumberRef>(t_value)), double(i) + 0.5) << i;
        ASSERT_EQ(ZVValueGetRetainCount(t_value), 1u) << i;
        ASSERT_EQ(ZVValueGetRetainCount(t_keys[i]), 2u) << i;
    }
    ZVValueRelease(t_array);
    for (uint32_t i = 0; i < kCount; i++)
        ASSERT_EQ(ZVValueGetRetainCount(t_keys[i]), 1u) << i;
    for (ZVNameRef t_key : t_keys)
        ZVValueRelease(t_key);

#if !defined(__SANITIZE_ADDRESS__)
    // The released numbers, names and their texts' records are all waiting to be made again.
    EXPECT_GE(ZVValueGetPoolCount(kZVValueTypeCodeNumber), kCount);
    EXPECT_GE(ZVValueGetPoolCount(kZVValueTypeCodeName), kCount);
    ZVMemorySetFailureHook(FailEveryAllocation);
    std::vector<ZVNumberRef> t_again;
    for (uint32_t i = 0; i < kCount; i++)
    {
        ZVNumberRef t_number = nullptr;
        if (!ZVNumberCreateWithReal(double(i) * 3, t_number))
            break;
        t_again.push_back(t_number);
    }
    ZVMemorySetFailureHook(nullptr);
    EXPECT_EQ(t_again.size(), kCount);
    for (uint32_t i = 0; i < t_again.size(); i++)
        ASSERT_EQ(ZVNumberFetchAsReal(t_again[i]), double(i) * 3) << i;
    for (ZVNumberRef t_number : t_again)
        ZVValueRelease(t_number);
#endif
}
