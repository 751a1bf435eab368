/*
 * Checks the logical font table, one shared list that maps a name, size, style and unicode flag to
 * a 16-bit index. Entries get in through the add and find calls or by reading a stored table from
 * a stream, and the tests then compare indices, counts and capacity. Because the calls take no
 * table argument, the tests share its state and the fixture empties it around each of them. The
 * stored form is checked both with bytes built by hand and with a write followed by a read.
 */
#include "engine/stacks/logical_font_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/object_stream.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/stream.h"
#include "foundation/string.h"

namespace
{
// The conversion hands over a buffer that this helper must free, so the text is copied into a
// std::string first. The pointer starts null and is checked, so a failed conversion shows up as a
// failed expectation with empty text instead of a read through a bad pointer.
std::string Text(ZVNameRef p_name)
{
    char *t_utf8 = nullptr;
    EXPECT_TRUE(ZVStringConvertToUTF8String(ZVNameGetString(p_name), t_utf8));
    std::string t_text = t_utf8 != nullptr ? t_utf8 : "";
    ZVMemoryDeallocate(t_utf8);
    return t_text;
}

// Clearing before a test makes its first font index 0 whatever ran earlier; clearing after it
// leaves no fonts behind for tests that use other fixtures.
class LogicalFontTableTest : public ::testing::Test
{
  protected:
    void SetUp() override { ZVLogicalFontTableClear(); }
    void TearDown() override { ZVLogicalFontTableClear(); }
};
} // namespace

TEST_F(LogicalFontTableTest, EqualFontsShareAnEntryAndOtherStylesGetTheirOwn)
{
    // 99 is none of the expected indices, so an add that succeeds without setting its result is
    // caught.
    uint16_t t_first = 99, t_unicode = 99, t_again = 99, t_bold = 99;
    ASSERT_TRUE(ZVLogicalFontTableAdd(ZVNAME("Courier"), 12, 85, false, t_first));
    ASSERT_TRUE(ZVLogicalFontTableAdd(ZVNAME("Courier"), 12, 85, true, t_unicode));
    ASSERT_TRUE(ZVLogicalFontTableAdd(ZVNAME("Courier"), 12, 85, false, t_again));
    ASSERT_TRUE(ZVLogicalFontTableAdd(ZVNAME("Courier"), 12, 86, false, t_bold));
    EXPECT_EQ(t_first, 0);
    EXPECT_EQ(t_unicode, 1);
    EXPECT_EQ(t_again, 0);
    EXPECT_EQ(t_bold, 2);
    // A find that may not add, and misses, gives the last entry.
    EXPECT_EQ(ZVLogicalFontTableFind(ZVNAME("Times"), 9, 85, false, false), 2u);
    // This hit gives 2, just as the miss above did, so the returned index alone cannot tell a hit
    // from a miss. ZVLogicalFontTableFindEntry, used in the next test, reports that in its return
    // value.
    EXPECT_EQ(ZVLogicalFontTableFind(ZVNAME("Courier"), 12, 86, false, false), 2u);
    // The last argument lets the find add: the Times font that missed a moment ago now becomes the
    // fourth entry, index 3.
    EXPECT_EQ(ZVLogicalFontTableFind(ZVNAME("Times"), 9, 85, false, true), 3u);
}

TEST_F(LogicalFontTableTest, FindsAmongHundredsOfFontsMatchNamesCaselesslyAndGiveTheFirstEntry)
{
    // 100 names at three sizes make 300 different fonts, each added at index i: 0 is Font0 at size
    // 10, 100 is Font0 at 11 and 299 is Font99 at 12.
    for (uint16_t i = 0; i < 300; i++)
    {
        std::string t_name = "Font" + std::to_string(i % 100);
        EXPECT_EQ(ZVLogicalFontTableFind(ZVNAME(t_name.c_str()), uint16_t(10 + i / 100), 85, true, true), i);
    }
    for (uint16_t i = 0; i < 300; i++)
    {
        std::string t_name = "FONT" + std::to_string(i % 100);
        uint16_t t_index = 0;
        ASSERT_TRUE(ZVLogicalFontTableFindEntry(ZVNAME(t_name.c_str()), uint16_t(10 + i / 100), 85, true, t_index));
        EXPECT_EQ(t_index, i);
        // Name and size match an entry here, but the unicode flag, and then the style, does not.
        // Each is part of the key, so both searches must miss.
        EXPECT_FALSE(ZVLogicalFontTableFindEntry(ZVNAME(t_name.c_str()), uint16_t(10 + i / 100), 85, false, t_index));
        EXPECT_FALSE(ZVLogicalFontTableFindEntry(ZVNAME(t_name.c_str()), uint16_t(10 + i / 100), 86, true, t_index));
    }
    EXPECT_EQ(ZVLogicalFontTableGetCount(), 300u);
}

TEST_F(LogicalFontTableTest, ATableReadWithAFontTwiceFindsItsFirstEntryAndAddsNothing)
{
    // A few entries are walked and many hashed: both must give the first of two equal entries.
    for (uint16_t t_count : {3, 40})
    {
        // Arial 12 unicode, then Times at sizes 1, 2, ..., then Arial 12 unicode again.
        std::vector<uint8_t> t_bytes{uint8_t(t_count >> 8), uint8_t(t_count)};
        // An entry is its size, style and name length as 16-bit words, high byte first, then the
        // name without a terminator. The unicode flag has no field of its own but is a suffix of
        // the name.
        auto t_entry = [&](uint16_t p_size, const std::string &p_name) {
            for (uint16_t t_word : {p_size, uint16_t(85), uint16_t(p_name.size())})
            {
                t_bytes.push_back(uint8_t(t_word >> 8));
                t_bytes.push_back(uint8_t(t_word));
            }
            t_bytes.insert(t_bytes.end(), p_name.begin(), p_name.end());
        };
        t_entry(12, "Arial,unicode");
        // Writes t_count - 2 entries, which leaves room for the Arial at each end: one Times for a
        // count of 3, 38 for a count of 40.
        for (uint16_t i = 1; i + 1 < t_count; i++)
            t_entry(i, "Times");
        t_entry(12, "Arial,unicode");
        ZVStreamRef t_in = nullptr;
        ASSERT_TRUE(ZVMemoryInputStreamCreate(t_bytes.data(), t_bytes.size(), t_in));
        // The second round reads over the three entries of the first without a clear, and the
        // count must then be 40, not 43: a read replaces the table.
        ASSERT_EQ(ZVLogicalFontTableRead(t_in, 8100), kZVIOStatusNormal);
        ZVValueRelease(t_in);
        ASSERT_EQ(ZVLogicalFontTableGetCount(), t_count);
        uint16_t t_index = 99;
        ASSERT_TRUE(ZVLogicalFontTableAdd(ZVNAME("arial"), 12, 85, true, t_index));
        EXPECT_EQ(t_index, 0) << t_count;
        EXPECT_EQ(ZVLogicalFontTableFind(ZVNAME("Times"), 1, 85, false, false), 1u) << t_count;
        EXPECT_EQ(ZVLogicalFontTableGetCount(), t_count);
    }
}

TEST_F(LogicalFontTableTest, AnIndexOutOfRangeGivesTheDefaultFont)
{
    uint16_t t_index;
    for (const char *t_name : {"A", "B", "C"})
        ASSERT_TRUE(ZVLogicalFontTableAdd(ZVNAME(t_name), 10, 85, false, t_index));
    // Indices 0 to 2 are taken, so 5 is past the end. The result must be the fixed default, not
    // the last entry that a missed find gives.
    ZVLogicalFontEntry t_entry;
    ZVLogicalFontTableLookup(5, t_entry);
    EXPECT_EQ(Text(t_entry.name), "Helvetica");
    EXPECT_EQ(t_entry.style, 85);
    EXPECT_EQ(t_entry.size, 14);
    EXPECT_FALSE(t_entry.unicode);
}

TEST_F(LogicalFontTableTest, FortyFontsGrowTheTableFrom32To64)
{
    for (uint16_t i = 0; i < 40; i++)
    {
        EXPECT_EQ(ZVLogicalFontTableFind(ZVNAME("Font"), uint16_t(i + 1), 85, false, true), i);
        // i is 31 when the 32nd font goes in. The table is then exactly full and must not have
        // grown yet; the next font makes it double.
        if (i == 31)
        {
            EXPECT_EQ(ZVLogicalFontTableGetCapacity(), 32u);
        }
    }
    EXPECT_EQ(ZVLogicalFontTableGetCount(), 40u);
    EXPECT_EQ(ZVLogicalFontTableGetCapacity(), 64u);
}

TEST_F(LogicalFontTableTest, StoredFormCarriesTheUnicodeFlagInTheNameAtEveryVersion)
{
    for (uint32_t t_version : {2400u, 5500u, 7000u, 8100u})
    {
        ZVLogicalFontTableClear();
        uint16_t t_index;
        ASSERT_TRUE(ZVLogicalFontTableAdd(ZVNAME("Arial"), 12, 85, true, t_index));
        ASSERT_TRUE(ZVLogicalFontTableAdd(ZVNAME("Times"), 24, 86, false, t_index));
        ZVStreamRef t_out = nullptr;
        ASSERT_TRUE(ZVMemoryOutputStreamCreate(t_out));
        ASSERT_EQ(ZVLogicalFontTableWrite(t_out, t_version), kZVIOStatusNormal);
        void *t_bytes = nullptr;
        size_t t_length = 0;
        ASSERT_TRUE(ZVMemoryOutputStreamFinish(t_out, t_bytes, t_length));
        // The finished bytes outlive the output stream and belong to the test, which frees them
        // only after the input stream over them has been read and released.
        ZVValueRelease(t_out);
        std::string t_stored(static_cast<char *>(t_bytes), t_length);
        EXPECT_NE(t_stored.find("Arial,unicode"), std::string::npos) << t_version;

        // Emptied so that the entries checked below can only have come from the stored bytes.
        ZVLogicalFontTableClear();
        ZVStreamRef t_in = nullptr;
        ASSERT_TRUE(ZVMemoryInputStreamCreate(t_bytes, t_length, t_in));
        ASSERT_EQ(ZVLogicalFontTableRead(t_in, t_version), kZVIOStatusNormal);
        ZVValueRelease(t_in);
        ZVMemoryDeallocate(t_bytes);
        ASSERT_EQ(ZVLogicalFontTableGetCount(), 2u);
        ZVLogicalFontEntry t_entry;
        ZVLogicalFontTableLookup(0, t_entry);
        EXPECT_EQ(Text(t_entry.name), "Arial");
        EXPECT_TRUE(t_entry.unicode);
        EXPECT_EQ(t_entry.size, 12);
        ZVLogicalFontTableLookup(1, t_entry);
        EXPECT_EQ(Text(t_entry.name), "Times");
        EXPECT_FALSE(t_entry.unicode);
        EXPECT_EQ(t_entry.style, 86);
    }
}

TEST_F(LogicalFontTableTest, ACountBeyondTheStreamFailsBeforeAllocating)
{
    // The count says 65535 entries, yet only four bytes follow, fewer than the three 16-bit words
    // that start a single entry.
    const uint8_t kBytes[] = {0xff, 0xff, 0, 12, 0, 85};
    ZVStreamRef t_in = nullptr;
    ASSERT_TRUE(ZVMemoryInputStreamCreate(kBytes, sizeof(kBytes), t_in));
    EXPECT_EQ(ZVLogicalFontTableRead(t_in, 8100), kZVIOStatusError);
    ZVValueRelease(t_in);
    EXPECT_EQ(ZVLogicalFontTableGetCount(), 0u);
}
