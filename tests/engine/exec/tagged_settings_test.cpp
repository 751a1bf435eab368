// The settings blob: what Write makes byte for byte, what Parse gives back, and every way a damaged blob
// is refused before a record is taken from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/exec/tagged_settings.h"

namespace
{

// Writes small settings lists to bytes, reads them back, then breaks the bytes one way at a time
// and expects a plain false from Parse. Set fills a list, BlobOf turns it into bytes, Parse fills
// a second list from them and DataOf looks a tag up there. The layout pinned down is a 12-byte
// header of magic, total length and checksum, then records of tag, length and data padded to four
// bytes, numbers high byte first. Damage meant for a check after the checksum must be followed by
// Reseal, or the stale checksum alone would explain the refusal.
constexpr uint32_t kName = ZVTaggedSettings::Tag("NMEA");
constexpr uint32_t kMode = ZVTaggedSettings::Tag("QCUP");

std::vector<uint8_t> BlobOf(const ZVTaggedSettings &p_settings)
{
    // A failed Write is reported with EXPECT, since ASSERT cannot be used in a function that
    // returns a value; the caller still gets whatever bytes are there.
    std::vector<uint8_t> t_blob;
    EXPECT_TRUE(p_settings.Write(t_blob));
    return t_blob;
}

std::string DataOf(const ZVTaggedSettings &p_settings, uint32_t p_tag)
{
    const uint8_t *t_bytes = nullptr;
    uint32_t t_length = 0;
    // The marker keeps a missing tag apart from a record with no data, which would give an empty
    // string.
    if (!p_settings.Find(p_tag, t_bytes, t_length))
        return "<none>";
    return std::string(reinterpret_cast<const char *>(t_bytes), t_length);
}

// Puts the Adler-32 of bytes 12 on back at offset 8, so that a change tests the check after it.
void Reseal(std::vector<uint8_t> &x_blob)
{
    // The blob must hold at least 12 bytes here, because the unsigned subtraction would wrap for a
    // shorter one.
    uint32_t t_sum = ZVTaggedSettings::Adler32(x_blob.data() + 12, x_blob.size() - 12);
    for (int i = 0; i < 4; i++)
        x_blob[8 + i] = uint8_t(t_sum >> (24 - 8 * i));
}

} // namespace

TEST(TaggedSettingsTest, AnEmptyListIsTheHeaderAlone)
{
    ZVTaggedSettings t_settings;
    // The stored total of 12 counts the header itself, and the Adler-32 of no bytes at all is 1.
    EXPECT_EQ(BlobOf(t_settings), (std::vector<uint8_t>{'Q', 'D', 'C', 'T', 0, 0, 0, 12, 0, 0, 0, 1}));
    ZVTaggedSettings t_read;
    std::vector<uint8_t> t_blob = BlobOf(t_settings);
    EXPECT_TRUE(t_read.Parse(t_blob.data(), uint32_t(t_blob.size())));
    EXPECT_EQ(t_read.GetCount(), 0u);
}

TEST(TaggedSettingsTest, AOneByteRecordIsPaddedAndTheChecksumCoversThePadding)
{
    ZVTaggedSettings t_settings;
    t_settings.Set(kName, "x", 1);
    std::vector<uint8_t> t_blob = BlobOf(t_settings);
    ASSERT_EQ(t_blob.size(), 24u);
    EXPECT_EQ(std::vector<uint8_t>(t_blob.begin() + 12, t_blob.end()),
              (std::vector<uint8_t>{'N', 'M', 'E', 'A', 0, 0, 0, 1, 'x', 0, 0, 0}));
    // Zero bytes still move the second half of an Adler-32, so a sum over the 9 unpadded bytes
    // would not match the stored one.
    EXPECT_EQ(ZVTaggedSettings::Adler32(t_blob.data() + 12, 12),
              uint32_t(t_blob[8]) << 24 | t_blob[9] << 16 | t_blob[10] << 8 | t_blob[11]);
}

TEST(TaggedSettingsTest, ParsingWhatWasWrittenGivesTheSameRecords)
{
    ZVTaggedSettings t_settings;
    t_settings.Set(kName, "Office Laser", 12);
    t_settings.Set(kMode, "media=A4\ncopies=2", 17);
    // A new value for a tag replaces the data in place.
    t_settings.Set(kName, "Hall", 4);
    std::vector<uint8_t> t_blob = BlobOf(t_settings);
    ZVTaggedSettings t_read;
    ASSERT_TRUE(t_read.Parse(t_blob.data(), uint32_t(t_blob.size())));
    EXPECT_EQ(t_read.GetCount(), 2u);
    EXPECT_EQ(DataOf(t_read, kName), "Hall");
    EXPECT_EQ(DataOf(t_read, kMode), "media=A4\ncopies=2");
    EXPECT_EQ(DataOf(t_read, ZVTaggedSettings::Tag("W32A")), "<none>");
    // A parsed list writes a blob that reads back the same (the order of records is nobody's business).
    std::vector<uint8_t> t_again = BlobOf(t_read);
    ZVTaggedSettings t_second;
    ASSERT_TRUE(t_second.Parse(t_again.data(), uint32_t(t_again.size())));
    EXPECT_EQ(DataOf(t_second, kName), "Hall");
    EXPECT_EQ(DataOf(t_second, kMode), "media=A4\ncopies=2");
}

TEST(TaggedSettingsTest, DamagedBlobsAreRefused)
{
    ZVTaggedSettings t_settings;
    t_settings.Set(kName, "Office", 6);
    t_settings.Set(kMode, "media=A4", 8);
    const std::vector<uint8_t> t_good = BlobOf(t_settings);
    struct Case
    {
        const char *what;
        void (*damage)(std::vector<uint8_t> &);
    };
    // The good blob is 44 bytes: 12 of header, 8 + 6 + 2 for one record and 8 + 8 for the other.
    // Its size stays below 256 in every case, so byte 7 alone can carry a corrected total. A
    // length of 0xFFFFFFFF rounded up to a multiple of four in 32 bits becomes 0, which would look
    // as if it fitted.
    const Case kCases[] = {
        {"a byte after the header changed (checksum)", [](std::vector<uint8_t> &b) { b[20] ^= 1; }},
        {"the stored total changed (length)", [](std::vector<uint8_t> &b) { b[7] += 4; }},
        {"the magic changed", [](std::vector<uint8_t> &b) { b[0] = 'X'; }},
        {"shorter than a header", [](std::vector<uint8_t> &b) { b.resize(11); }},
        {"cut short, length and checksum made to agree",
         [](std::vector<uint8_t> &b) {
             b.resize(b.size() - 4);
             b[7] = uint8_t(b.size());
             Reseal(b);
         }},
        {"a record longer than what is left",
         [](std::vector<uint8_t> &b) {
             b[12 + 7] = 200;
             Reseal(b);
         }},
        {"a record length near 4 GB, which padding would wrap",
         [](std::vector<uint8_t> &b) {
             b[12 + 4] = b[12 + 5] = b[12 + 6] = b[12 + 7] = 0xFF;
             Reseal(b);
         }},
        {"the last record's padding runs past the end",
         [](std::vector<uint8_t> &b) {
             // The last record holds 8 bytes; saying 9 needs 3 more bytes of padding than there are.
             b[b.size() - 8 - 1] = 9;
             Reseal(b);
         }},
        {"a few bytes after the last record, too short for a header",
         [](std::vector<uint8_t> &b) {
             b.insert(b.end(), {0, 0, 0, 0});
             b[7] = uint8_t(b.size());
             Reseal(b);
         }},
    };
    for (const Case &t_case : kCases)
    {
        std::vector<uint8_t> t_blob = t_good;
        t_case.damage(t_blob);
        ZVTaggedSettings t_read;
        EXPECT_FALSE(t_read.Parse(t_blob.data(), uint32_t(t_blob.size()))) << t_case.what;
    }
}
