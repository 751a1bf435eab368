#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/objects/engine_utilities.h"
#include "engine/objects/legacy_helpers.h"
#include "foundation/memory.h"
#include "foundation/name.h"

namespace
{
using Ranges = std::vector<std::pair<int32_t, int32_t>>;

Ranges Flatten(const ZVRange32 *p_ranges, uint32_t p_count)
{
    Ranges t_result;
    for (uint32_t i = 0; i < p_count; i++)
        t_result.push_back({p_ranges[i].start, p_ranges[i].end});
    return t_result;
}

TEST(RangeSetTest, AddKeepsRangesSortedDisjointAndApart)
{
    ZVRange32 *t_ranges = nullptr;
    uint32_t t_count = 0;
    ASSERT_TRUE(ZVU_range_set_add(t_ranges, t_count, 9, 12));
    ASSERT_TRUE(ZVU_range_set_add(t_ranges, t_count, 1, 3));
    ASSERT_TRUE(ZVU_range_set_add(t_ranges, t_count, 5, 7));
    EXPECT_EQ(Flatten(t_ranges, t_count), (Ranges{{1, 3}, {5, 7}, {9, 12}}));
    ASSERT_TRUE(ZVU_range_set_add(t_ranges, t_count, 4, 8));
    EXPECT_EQ(Flatten(t_ranges, t_count), (Ranges{{1, 12}}));
    // Touching ranges merge; one apart stay apart.
    ASSERT_TRUE(ZVU_range_set_add(t_ranges, t_count, 13, 13));
    ASSERT_TRUE(ZVU_range_set_add(t_ranges, t_count, 15, 20));
    EXPECT_EQ(Flatten(t_ranges, t_count), (Ranges{{1, 13}, {15, 20}}));
    // The ends of the 32-bit range do not overflow the neighbour test.
    ASSERT_TRUE(ZVU_range_set_add(t_ranges, t_count, INT32_MAX, INT32_MAX));
    ASSERT_TRUE(ZVU_range_set_add(t_ranges, t_count, INT32_MIN, INT32_MIN));
    EXPECT_EQ(Flatten(t_ranges, t_count),
              (Ranges{{INT32_MIN, INT32_MIN}, {1, 13}, {15, 20}, {INT32_MAX, INT32_MAX}}));

    for (int32_t t_in : {INT32_MIN, 1, 7, 13, 15, 20, INT32_MAX})
        EXPECT_TRUE(ZVU_range_set_contains(t_ranges, t_count, t_in)) << t_in;
    for (int32_t t_out : {0, 14, 21, INT32_MAX - 1, INT32_MIN + 1})
        EXPECT_FALSE(ZVU_range_set_contains(t_ranges, t_count, t_out)) << t_out;
    ZVMemoryDeallocate(t_ranges);
}

TEST(BufferTest, CapacityRoundsToPagesThenToLargeBlocks)
{
    const uint32_t t_cases[][2] = {
        {0, 0}, {1, 4096}, {4096, 4096}, {4097, 8192}, {65535, 65536}, {65536, 65536}, {65537, 131072},
    };
    for (const auto &t_case : t_cases)
        EXPECT_EQ(ZVU_buffer_capacity(t_case[0]), t_case[1]) << t_case[0];
}

TEST(BufferTest, AppendGrowsAcrossCapacitiesAndKeepsTheBytes)
{
    byte_t *t_buffer = nullptr;
    uint32_t t_length = 0;
    std::vector<byte_t> t_expected;
    for (int i = 0; i < 3000; i++)
    {
        uint16_t t_pair[2] = {uint16_t(i), uint16_t(~i)};
        ASSERT_EQ(ZVU_buffer_append(t_buffer, t_length, t_pair, 2, 2), kZVIOStatusNormal);
        const byte_t *t_bytes = reinterpret_cast<const byte_t *>(t_pair);
        t_expected.insert(t_expected.end(), t_bytes, t_bytes + 4);
    }
    ASSERT_EQ(t_length, 12000u);
    EXPECT_EQ(memcmp(t_buffer, t_expected.data(), t_length), 0);
    ZVMemoryDeallocate(t_buffer);
}

TEST(StrtokTest, EachDelimiterEndsOneTokenAndTheScanContinues)
{
    char t_text[] = "a,,b;c";
    std::vector<std::string> t_tokens;
    for (char *t_token = ZVU_strtok(t_text, ",;"); t_token != nullptr; t_token = ZVU_strtok(nullptr, ",;"))
        t_tokens.push_back(t_token);
    EXPECT_EQ(t_tokens, (std::vector<std::string>{"a", "", "b", "c"}));
    EXPECT_EQ(ZVU_strtok(nullptr, ","), nullptr);
}

TEST(CountedTextTest, OffsetSearchesCaseSensitivelyOrNot)
{
    ZVCountedString t_hay, t_needle, t_upper, t_empty, t_long;
    t_hay.Set("Hello World");
    t_needle.Set("World");
    t_upper.Set("WORLD");
    t_empty.Set("");
    t_long.Set("Hello World!");
    uint32_t t_offset = 0;
    EXPECT_TRUE(ZVU_counted_string_offset(t_needle, t_hay, true, t_offset));
    EXPECT_EQ(t_offset, 6u);
    EXPECT_FALSE(ZVU_counted_string_offset(t_upper, t_hay, true, t_offset));
    EXPECT_TRUE(ZVU_counted_string_offset(t_upper, t_hay, false, t_offset));
    EXPECT_EQ(t_offset, 6u);
    EXPECT_FALSE(ZVU_counted_string_offset(t_empty, t_hay, true, t_offset));
    EXPECT_FALSE(ZVU_counted_string_offset(t_long, t_hay, true, t_offset));
}

TEST(CountedTextTest, LowerFoldsNativeLetters)
{
    ZVCountedString t_text;
    t_text.Set("AbC \x8A\xC9\xB5", 7);
    char t_buffer[7];
    ZVU_lower_counted(t_buffer, t_text);
    // S caron and E acute fold within the code page; the micro sign folds outside it and stays.
    EXPECT_EQ(std::string(t_buffer, 7), std::string("abc \x9A\xE9\xB5", 7));
}

TEST(CountedTextTest, SplitLinesDropsOnlyTheFinalEmptyLine)
{
    const struct
    {
        const char *text;
        std::vector<std::string> lines;
    } t_cases[] = {
        {"a\nb\n", {"a", "b"}}, {"a\n\nb", {"a", "", "b"}}, {"", {}}, {"\n", {""}}, {"one", {"one"}},
    };
    for (const auto &t_case : t_cases)
    {
        ZVCountedString t_text;
        t_text.Set(t_case.text);
        ZVCountedString *t_lines = nullptr;
        uint32_t t_count = 0;
        ASSERT_TRUE(ZVU_split_lines(t_text, false, t_lines, t_count));
        std::vector<std::string> t_got;
        for (uint32_t i = 0; i < t_count; i++)
            t_got.push_back(std::string(t_lines[i].chars, t_lines[i].length));
        EXPECT_EQ(t_got, t_case.lines) << t_case.text;
        ZVMemoryDeleteArray(t_lines);
    }

    const unichar_t t_wide[] = {u'a', u'\n', u'b', u'c'};
    ZVCountedString t_text;
    t_text.Set(reinterpret_cast<const char *>(t_wide), sizeof(t_wide));
    ZVCountedString *t_lines = nullptr;
    uint32_t t_count = 0;
    ASSERT_TRUE(ZVU_split_lines(t_text, true, t_lines, t_count));
    ASSERT_EQ(t_count, 2u);
    EXPECT_EQ(t_lines[0].length, 2u);
    EXPECT_EQ(t_lines[1].length, 4u);
    EXPECT_EQ(t_lines[1].chars, reinterpret_cast<const char *>(t_wide + 2));
    ZVMemoryDeleteArray(t_lines);
}

TEST(AppendTest, ItemsAndLinesTakeTheirSeparatorAfterTheFirst)
{
    char *t_text = nullptr;
    ASSERT_TRUE(ZVU_append_item(t_text, "a", true));
    ASSERT_TRUE(ZVU_append_item(t_text, "b", false));
    ASSERT_TRUE(ZVU_append_item(t_text, nullptr, false));
    ASSERT_TRUE(ZVU_append_line(t_text, "c", false));
    EXPECT_STREQ(t_text, "a,b,\nc");
    ZVCStringFree(t_text);
}

TEST(ArrayHelpersTest, ReallocZeroFillsAndPairInsertKeepsOrder)
{
    void *t_array = nullptr;
    ASSERT_TRUE(ZVU_realloc_array(t_array, 0, 4, sizeof(uint32_t)));
    EXPECT_EQ(static_cast<uint32_t *>(t_array)[3], 0u);
    static_cast<uint32_t *>(t_array)[0] = 7;
    ASSERT_TRUE(ZVU_realloc_array(t_array, 4, 8, sizeof(uint32_t)));
    EXPECT_EQ(static_cast<uint32_t *>(t_array)[0], 7u);
    EXPECT_EQ(static_cast<uint32_t *>(t_array)[7], 0u);
    ZVMemoryDeallocate(t_array);

    ZVNameValuePair *t_pairs = nullptr;
    uint32_t t_count = 0;
    ZVNameRef t_names[] = {ZVNAME("alpha"), ZVNAME("beta"), ZVNAME("gamma")};
    ASSERT_TRUE(ZVU_pair_array_insert(t_pairs, t_count, 0, t_names[0], 1));
    ASSERT_TRUE(ZVU_pair_array_insert(t_pairs, t_count, 1, t_names[2], 3));
    ASSERT_TRUE(ZVU_pair_array_insert(t_pairs, t_count, 1, t_names[1], 2));
    ASSERT_EQ(t_count, 3u);
    for (uint32_t i = 0; i < 3; i++)
    {
        EXPECT_EQ(t_pairs[i].name, t_names[i]);
        EXPECT_EQ(t_pairs[i].value, i + 1);
        ZVValueRelease(t_pairs[i].name);
    }
    ZVMemoryDeallocate(t_pairs);
}
} // namespace
