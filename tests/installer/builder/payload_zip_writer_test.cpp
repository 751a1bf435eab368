// The builder's ZIP writer, read back by the installer's own reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/memory.h"
#include "foundation/string.h"
#include "installer/builder/payload_zip_writer.h"
#include "installer/payload_archive.h"

namespace
{

// Builds archives in memory with the writer, then checks them by looking at raw header bytes at
// computed offsets and by opening them with the reader. Read16 takes the low byte first, so the
// bytes 00 08 give 0x0800, which is bit 11. It does no bounds check: p_offset + 1 must lie inside
// the vector.
uint16_t Read16(const std::vector<uint8_t> &p_bytes, size_t p_offset)
{
    return uint16_t(p_bytes[p_offset] | p_bytes[p_offset + 1] << 8);
}

} // namespace

TEST(PayloadZipWriterTest, NamesAreWrittenAsFlaggedUtf8)
{
    ZVZipWriter t_writer;
    std::string t_error;
    const std::string kName = "caf\xC3\xA9/na\xC3\xAFve.txt";
    ASSERT_TRUE(t_writer.Add(kName, reinterpret_cast<const uint8_t *>("bytes"), 5, ZVZipMethodChoice::kStored,
                             t_error));
    std::vector<uint8_t> t_archive;
    ASSERT_TRUE(t_writer.Finish(t_archive, t_error));
    // Bit 11 in the local header (offset 6) and in the directory's header (offset 8 of its record).
    EXPECT_EQ(Read16(t_archive, 6) & kZVPayloadFlagUTF8, kZVPayloadFlagUTF8);
    // The directory follows the only entry: a 30-byte fixed header, the 16 bytes of the name and 5
    // bytes of data make 51, so its flags are read at 59. This holds only while the entry is
    // stored uncompressed and has no extra field.
    size_t t_directory = 30 + kName.size() + 5;
    EXPECT_EQ(Read16(t_archive, t_directory + 8) & kZVPayloadFlagUTF8, kZVPayloadFlagUTF8);

    ZVPayloadArchive *t_read = nullptr;
    ASSERT_TRUE(ZVPayloadZipOpen(t_archive.data(), uint32_t(t_archive.size()), t_read));
    char *t_utf8 = nullptr;
    ASSERT_TRUE(ZVStringConvertToUTF8String(t_read->entries[0].name, t_utf8));
    EXPECT_STREQ(t_utf8, kName.c_str());
    // The converted string belongs to the caller and is freed separately from the archive.
    ZVMemoryDeallocate(t_utf8);
    ZVPayloadZipClose(t_read);

    // A name that is not UTF-8 would be written under a false flag.
    EXPECT_FALSE(t_writer.Add("caf\xE9.txt", nullptr, 0, ZVZipMethodChoice::kStored, t_error));
    // In UTF-8 the byte E9 opens a three-byte sequence, which a full stop cannot continue.
    EXPECT_NE(t_error.find("not UTF-8"), std::string::npos) << t_error;
}

TEST(PayloadZipWriterTest, TheEntryCountStopsAtTheClassicLimit)
{
    ZVZipWriter t_writer;
    std::string t_error;
    // Indices 0 to 65534 make 65535 entries, the most a 16-bit count can hold. Empty data keeps
    // the archive small.
    for (uint32_t t_index = 0; t_index < 65535; t_index++)
        ASSERT_TRUE(t_writer.Add("e" + std::to_string(t_index), nullptr, 0, ZVZipMethodChoice::kStored, t_error))
            << t_index << ": " << t_error;
    EXPECT_FALSE(t_writer.Add("one too many", nullptr, 0, ZVZipMethodChoice::kStored, t_error));
    EXPECT_NE(t_error.find("too many entries"), std::string::npos) << t_error;

    std::vector<uint8_t> t_archive;
    // The refused entry must not spoil the writer: finishing still succeeds, and the reader counts
    // only the accepted entries.
    ASSERT_TRUE(t_writer.Finish(t_archive, t_error));
    ZVPayloadArchive *t_read = nullptr;
    ASSERT_TRUE(ZVPayloadZipOpen(t_archive.data(), uint32_t(t_archive.size()), t_read));
    EXPECT_EQ(t_read->entry_count, 65535u);
    ZVPayloadZipClose(t_read);
}
