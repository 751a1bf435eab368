/*
 * Checks the ZIP reader on archives built in memory, and the process-wide payload on a file made
 * by the zip tool. Most tests build a fixture, damage or extend some of its bytes, open it and
 * extract through a callback that records what arrives. Failures are read from a last-error value
 * shared by all calls, so tests that loop over failing cases reset it first. Directory damage has
 * to stop the opening, while damage to an entry's own header or data shows only when that entry is
 * extracted.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/memory.h"
#include "foundation/string.h"
#include "installer/payload_archive.h"
#include "tests/installer/zip_fixture.h"

namespace
{

// What one callback call reported. The offset is the place of the chunk's first byte in the entry,
// and the total is the size of the whole entry.
struct Chunk
{
    uint32_t count;
    uint32_t offset;
    uint32_t total;
};

struct Collected
{
    std::vector<Chunk> chunks;
    std::string bytes;
    // When set, the callback answers false, which asks the reader to stop.
    bool refuse = false;
};

// The call is recorded before the answer is given, so a refused chunk still counts as delivered in
// the test's figures.
bool Collect(void *p_context, const uint8_t *p_bytes, uint32_t p_count, uint32_t p_offset, uint32_t p_total)
{
    Collected &t_collected = *static_cast<Collected *>(p_context);
    t_collected.chunks.push_back({p_count, p_offset, p_total});
    t_collected.bytes.append((const char *)p_bytes, p_count);
    return !t_collected.refuse;
}

ZVStringRef Name(const char *p_name)
{
    return ZVSTR(p_name);
}

// Opens the fixture, failing the test when it does not open.
struct OpenArchive
{
    // Tests declare this after the fixture whose bytes it reads. Locals are destroyed in reverse
    // order, so the archive is closed while those bytes still exist.
    explicit OpenArchive(const ZipFixture &p_zip)
    {
        // A constructor cannot use ASSERT, which returns from the function. The failure is only
        // noted here, and tests that look into the archive check the pointer for null themselves.
        EXPECT_TRUE(ZVPayloadZipOpen(p_zip.bytes.data(), uint32_t(p_zip.bytes.size()), archive));
    }
    ~OpenArchive() { ZVPayloadZipClose(archive); }
    ZVPayloadArchive *archive = nullptr;
};

// Other tests count on these figures: the ten letters of the name fix where the data starts, and
// sizes of 100 and 301 are wrong only because the text has 300 bytes.
ZipFixture OneEntry(uint16_t p_method = 8)
{
    ZipFixtureEntry t_entry;
    t_entry.name = "readme.txt";
    t_entry.data = ZipFixtureText(300);
    t_entry.method = p_method;
    return ZipFixture({t_entry});
}

} // namespace

// ---- Reading the directory

struct BrokenArchive
{
    const char *what;
    // Builds the damaged bytes when the case is run, from a new fixture each time, so damage does
    // not carry over from one case to the next.
    std::function<std::vector<uint8_t>()> make;
    uint32_t code;
};

TEST(PayloadZipOpenTest, BrokenArchivesFailWithTheirCodes)
{
    const BrokenArchive t_cases[] = {
        {"an empty archive has no data", [] { return std::vector<uint8_t>(); }, kZVPayloadZipErrorNoData},
        {"21 bytes cannot hold an end record", [] { return std::vector<uint8_t>(21, 0); },
         kZVPayloadZipErrorNoEndRecord},
        {"bytes without an end signature", [] { return std::vector<uint8_t>(200, 'x'); },
         kZVPayloadZipErrorNoEndRecord},
        {"a directory size of 47 bytes for one entry is no end record",
         [] {
             ZipFixture t_zip = OneEntry();
             // 47 bytes for one entry are turned down as an end record. The 96 bytes for two
             // entries further down, 48 each, pass this check and fail only when the entries are
             // read.
             t_zip.Set32(t_zip.end_offset + ZipFixture::kEndDirectorySize, 47);
             return t_zip.bytes;
         },
         kZVPayloadZipErrorNoEndRecord},
        {"a directory offset at or after the end record",
         [] {
             ZipFixture t_zip = OneEntry();
             // The smallest offset that is wrong: the directory would start exactly where the end
             // record does.
             t_zip.Set32(t_zip.end_offset + ZipFixture::kEndDirectoryOffset, uint32_t(t_zip.end_offset));
             return t_zip.bytes;
         },
         kZVPayloadZipErrorNoEndRecord},
        {"more entries on the disk than in total",
         [] {
             ZipFixture t_zip = OneEntry();
             t_zip.Set16(t_zip.end_offset + ZipFixture::kEndTotalEntries, 0);
             return t_zip.bytes;
         },
         kZVPayloadZipErrorNoEndRecord},
        {"a comment longer than what follows the end record",
         [] {
             ZipFixture t_zip = OneEntry();
             // The field at 20 is the length of the comment. It promises five bytes, but the file
             // ends with the record.
             t_zip.Set16(t_zip.end_offset + 20, 5);
             return t_zip.bytes;
         },
         kZVPayloadZipErrorNoEndRecord},
        {"a second entry's fixed bytes would reach past the end record",
         [] {
             ZipFixture t_zip = OneEntry();
             // Both counts and the size are raised together, so that the end record still agrees
             // with itself. Only one entry is really there, so reading the second runs into the
             // end record.
             t_zip.Set16(t_zip.end_offset + ZipFixture::kEndDiskEntries, 2);
             t_zip.Set16(t_zip.end_offset + ZipFixture::kEndTotalEntries, 2);
             t_zip.Set32(t_zip.end_offset + ZipFixture::kEndDirectorySize, 96);
             return t_zip.bytes;
         },
         kZVPayloadZipErrorDirectoryTruncated},
        {"a directory entry without its signature",
         [] {
             ZipFixture t_zip = OneEntry();
             t_zip.bytes[t_zip.central_offsets[0]] = 'X';
             return t_zip.bytes;
         },
         kZVPayloadZipErrorBadEntrySignature},
        {"a name length reaching past the end record",
         [] {
             ZipFixture t_zip = OneEntry();
             t_zip.Set16(t_zip.central_offsets[0] + ZipFixture::kCentralNameLength, 0xFFFF);
             return t_zip.bytes;
         },
         kZVPayloadZipErrorEntryTruncated},
        {"a local header offset beyond the directory",
         [] {
             ZipFixture t_zip = OneEntry();
             // Not 0xFFFFFFFF, because that value marks a ZIP64 field and would be refused with
             // another code before the range is looked at.
             t_zip.Set32(t_zip.central_offsets[0] + ZipFixture::kCentralLocalOffset, 0xFFFFFFF0u);
             return t_zip.bytes;
         },
         kZVPayloadZipErrorBadOffsets},
        {"a compressed size beyond the directory",
         [] {
             ZipFixture t_zip = OneEntry();
             t_zip.Set32(t_zip.central_offsets[0] + ZipFixture::kCentralCompressed, 0xFFFFFFF0u);
             return t_zip.bytes;
         },
         kZVPayloadZipErrorBadOffsets},
    };
    for (const BrokenArchive &t_case : t_cases)
    {
        std::vector<uint8_t> t_bytes = t_case.make();
        // Clears the code left by the case before, so that a failure which sets no code cannot
        // pass with an old one.
        ZVPayloadZipSetLastError(0);
        ZVPayloadArchive *t_archive = nullptr;
        EXPECT_FALSE(ZVPayloadZipOpen(t_bytes.data(), uint32_t(t_bytes.size()), t_archive)) << t_case.what;
        // A failed open must leave the pointer null, so there is nothing to close.
        EXPECT_EQ(t_archive, nullptr) << t_case.what;
        EXPECT_EQ(ZVPayloadZipGetLastError(), t_case.code) << t_case.what;
    }
}

TEST(PayloadZipOpenTest, EmptyArchiveAndTrailingCommentAreValid)
{
    // An archive without entries is valid, and opening it succeeds with a count of 0.
    ZipFixture t_empty({});
    OpenArchive t_open(t_empty);
    ASSERT_NE(t_open.archive, nullptr);
    EXPECT_EQ(t_open.archive->entry_count, 0u);

    // The comment contains the signature of an end record. Only seven bytes follow it, too few for
    // the 18 that the rest of a record needs, so the reader has to pass it over and find the real
    // one.
    ZipFixture t_commented({{"a", "alpha", 0}}, "a comment that holds PK\x05\x06 inside");
    OpenArchive t_second(t_commented);
    ASSERT_NE(t_second.archive, nullptr);
    EXPECT_EQ(t_second.archive->entry_count, 1u);
}

TEST(PayloadZipOpenTest, NamesComeInDirectoryOrderAndAreFoundCaselessly)
{
    ZipFixture t_zip({{"Docs/Read Me.txt", "first", 0}, {"docs/read me.TXT", "second", 0}, {"b", "bee", 8}});
    OpenArchive t_open(t_zip);
    ASSERT_NE(t_open.archive, nullptr);

    std::vector<std::string> t_names;
    // A lambda without captures is used because the reader takes a plain function and a context
    // pointer, so the vector travels through that pointer. Returning true asks for the next name.
    ZVPayloadZipForEachName(
        t_open.archive,
        [](void *p_names, ZVStringRef p_name) {
            static_cast<std::vector<std::string> *>(p_names)->push_back(ZVStringGetCString(p_name));
            return true;
        },
        &t_names);
    EXPECT_EQ(t_names, (std::vector<std::string>{"Docs/Read Me.txt", "docs/read me.TXT", "b"}));

    // The first of two caselessly equal names wins.
    Collected t_collected;
    // This spelling matches neither entry exactly, so both are equally good, and the one that
    // stands first in the directory is taken.
    EXPECT_TRUE(ZVPayloadZipExtract(t_open.archive, Name("DOCS/READ ME.TXT"), Collect, &t_collected));
    EXPECT_EQ(t_collected.bytes, "first");

    ZVPayloadEntryInfo t_info;
    ASSERT_TRUE(ZVPayloadZipFindEntry(t_open.archive, Name("B"), t_info));
    // The entry is deflated, but this size is that of the data itself: the three letters of "bee".
    EXPECT_EQ(t_info.uncompressed_size, 3u);
    EXPECT_EQ(t_info.reserved, 0u);
    ZVPayloadZipSetLastError(0);
    EXPECT_FALSE(ZVPayloadZipFindEntry(t_open.archive, Name("c"), t_info));
    EXPECT_EQ(ZVPayloadZipGetLastError(), kZVPayloadZipErrorNotFound);
}

// ---- Extracting

TEST(PayloadZipExtractTest, DeflatedEntryArrivesInFullChunksWithOffsets)
{
    std::string t_data = ZipFixtureText(200000);
    ZipFixture t_zip({{"big", t_data, 8}});
    OpenArchive t_open(t_zip);
    Collected t_collected;
    ASSERT_TRUE(ZVPayloadZipExtract(t_open.archive, Name("big"), Collect, &t_collected));
    ASSERT_EQ(t_collected.chunks.size(), 4u);
    // Three full chunks make 196608 bytes, which leaves 3392 of the 200000 for the last one.
    const uint32_t t_counts[] = {65536, 65536, 65536, 3392};
    for (size_t t_index = 0; t_index < 4; t_index++)
    {
        EXPECT_EQ(t_collected.chunks[t_index].count, t_counts[t_index]);
        // The offset is where the chunk starts, so the first one has 0. The script's progress
        // messages count the bytes done instead and begin at 65536.
        EXPECT_EQ(t_collected.chunks[t_index].offset, 65536u * t_index);
        EXPECT_EQ(t_collected.chunks[t_index].total, 200000u);
    }
    EXPECT_TRUE(t_collected.bytes == t_data);
}

TEST(PayloadZipExtractTest, StoredEntryArrivesInOneCallAfterLocalExtraField)
{
    ZipFixtureEntry t_entry{"s", ZipFixtureText(100000), 0};
    // Two bytes of id, two of size and five of data. The length is given because the zero byte
    // inside would end a C string early. Only the local header has this field, so the start of the
    // data must be worked out from that header's own lengths.
    t_entry.local_extra = std::string("\x55\x54\x05\x00\x01\x02\x03\x04\x05", 9);
    ZipFixture t_zip({t_entry});
    OpenArchive t_open(t_zip);
    Collected t_collected;
    ASSERT_TRUE(ZVPayloadZipExtract(t_open.archive, Name("s"), Collect, &t_collected));
    // 100000 bytes are more than one 65536-byte chunk, yet they come in a single call: stored data
    // is already there in full and is not cut up.
    ASSERT_EQ(t_collected.chunks.size(), 1u);
    EXPECT_EQ(t_collected.chunks[0].count, 100000u);
    EXPECT_TRUE(t_collected.bytes == t_entry.data);
}

// A stored empty entry gives one call with a count of 0, a deflated one gives no call. A callback
// therefore cannot rely on being called at least once, and must accept a call without bytes.
TEST(PayloadZipExtractTest, EmptyEntriesReachTheCallbackOnlyWhenStored)
{
    ZipFixture t_zip({{"stored", "", 0}, {"deflated", "", 8}});
    OpenArchive t_open(t_zip);
    Collected t_stored, t_deflated;
    EXPECT_TRUE(ZVPayloadZipExtract(t_open.archive, Name("stored"), Collect, &t_stored));
    EXPECT_TRUE(ZVPayloadZipExtract(t_open.archive, Name("deflated"), Collect, &t_deflated));
    ASSERT_EQ(t_stored.chunks.size(), 1u);
    EXPECT_EQ(t_stored.chunks[0].count, 0u);
    EXPECT_TRUE(t_deflated.chunks.empty());
}

// Stored bytes can be checked before the callback sees them. Deflated bytes are handed on while
// they are inflated, so the mismatch is found only at the end, and the caller has to discard what
// it already received when the extraction fails.
TEST(PayloadZipExtractTest, WrongCrcFailsStoredBeforeAndDeflatedAfterDelivery)
{
    std::string t_data = ZipFixtureText(70000);
    ZipFixtureEntry t_stored{"stored", t_data, 0}, t_deflated{"deflated", t_data, 8};
    t_stored.wrong_crc = t_deflated.wrong_crc = true;
    ZipFixture t_zip({t_stored, t_deflated});
    OpenArchive t_open(t_zip);

    Collected t_first;
    ZVPayloadZipSetLastError(0);
    EXPECT_FALSE(ZVPayloadZipExtract(t_open.archive, Name("stored"), Collect, &t_first));
    EXPECT_EQ(ZVPayloadZipGetLastError(), kZVPayloadZipErrorCrcMismatch);
    EXPECT_TRUE(t_first.chunks.empty());

    Collected t_second;
    ZVPayloadZipSetLastError(0);
    EXPECT_FALSE(ZVPayloadZipExtract(t_open.archive, Name("deflated"), Collect, &t_second));
    EXPECT_EQ(ZVPayloadZipGetLastError(), kZVPayloadZipErrorCrcMismatch);
    // All 70000 bytes had been delivered before the call returned false.
    EXPECT_TRUE(t_second.bytes == t_data);
}

struct BrokenEntry
{
    const char *what;
    // Alters a fixture that is otherwise valid. The archive must still open afterwards, so that
    // the failure belongs to the extraction.
    std::function<void(ZipFixture &)> damage;
    uint32_t code;
};

// The entry inflates to 300 bytes, so the stated sizes 100 and 301 put the error on either side:
// too much data in one case, one byte too few in the other.
TEST(PayloadZipExtractTest, BrokenEntriesFailWithTheirCodes)
{
    const BrokenEntry t_cases[] = {
        {"a local header without its signature", [](ZipFixture &x_zip) { x_zip.bytes[x_zip.local_offsets[0]] = 'X'; },
         kZVPayloadZipErrorBadLocalHeader},
        {"a local name length that moves the data past the end",
         [](ZipFixture &x_zip) { x_zip.Set16(x_zip.local_offsets[0] + 26, 0xFFFF); },
         kZVPayloadZipErrorDataOutOfRange},
        // 32-bit sums would wrap round to a small offset and pass the bound.
        {"a stored size whose sum with the data offset wraps round 32 bits",
         [](ZipFixture &x_zip) {
             // With the method set to stored, the huge size is used directly as the length of the
             // data. With data at offset 40, a 32-bit sum of 0xFFFFFFF0 and 40 would be only 24,
             // which looks like a place inside the file.
             x_zip.Set16(x_zip.central_offsets[0] + ZipFixture::kCentralMethod, 0);
             x_zip.Set32(x_zip.central_offsets[0] + ZipFixture::kCentralUncompressed, 0xFFFFFFF0u);
         },
         kZVPayloadZipErrorDataOutOfRange},
        {"corrupt deflate data",
         [](ZipFixture &x_zip) {
             // The local header has 30 fixed bytes, followed by the ten of "readme.txt", so this
             // is the first byte of the deflated data.
             size_t t_data = x_zip.local_offsets[0] + 30 + 10;
             // Deflate data starts with a block type, and a first byte of FF selects the type that
             // the format reserves, so inflating fails at once.
             for (size_t t_index = 0; t_index < 8; t_index++)
                 x_zip.bytes[t_data + t_index] = 0xFF;
         },
         kZVPayloadZipErrorInflate},
        {"deflate data that inflates to more than the stated size",
         [](ZipFixture &x_zip) { x_zip.Set32(x_zip.central_offsets[0] + ZipFixture::kCentralUncompressed, 100); },
         kZVPayloadZipErrorInflate},
        {"deflate data that ends short of the stated size",
         [](ZipFixture &x_zip) { x_zip.Set32(x_zip.central_offsets[0] + ZipFixture::kCentralUncompressed, 301); },
         kZVPayloadZipErrorInflate},
        // Nothing could be delivered: this must not pass for a successful, empty extraction.
        {"a compression method other than stored or deflated",
         [](ZipFixture &x_zip) { x_zip.Set16(x_zip.central_offsets[0] + ZipFixture::kCentralMethod, 12); },
         kZVPayloadZipErrorUnsupportedMethod},
    };
    for (const BrokenEntry &t_case : t_cases)
    {
        // A new archive for each case, since the damage is done in place.
        ZipFixture t_zip = OneEntry();
        t_case.damage(t_zip);
        OpenArchive t_open(t_zip);
        ASSERT_NE(t_open.archive, nullptr) << t_case.what;
        Collected t_collected;
        ZVPayloadZipSetLastError(0);
        EXPECT_FALSE(ZVPayloadZipExtract(t_open.archive, Name("readme.txt"), Collect, &t_collected)) << t_case.what;
        EXPECT_EQ(ZVPayloadZipGetLastError(), t_case.code) << t_case.what;
    }
}

TEST(PayloadZipExtractTest, RefusingCallbackStopsTheExtraction)
{
    ZipFixture t_zip({{"big", ZipFixtureText(200000), 8}});
    OpenArchive t_open(t_zip);
    Collected t_collected;
    t_collected.refuse = true;
    EXPECT_FALSE(ZVPayloadZipExtract(t_open.archive, Name("big"), Collect, &t_collected));
    // The first chunk was refused, and the other three of this entry were not offered.
    EXPECT_EQ(t_collected.chunks.size(), 1u);
}

TEST(PayloadZipExtractTest, ToMemoryGivesTheWholeEntry)
{
    std::string t_data = ZipFixtureText(150000);
    ZipFixture t_zip({{"d", t_data, 8}, {"e", "", 0}});
    OpenArchive t_open(t_zip);
    void *t_bytes = nullptr;
    uint32_t t_size = 0;
    // On success the caller owns the buffer and has to free it with ZVMemoryDeallocate.
    ASSERT_TRUE(ZVPayloadZipExtractToMemory(t_open.archive, Name("d"), t_bytes, t_size));
    EXPECT_TRUE(std::string((const char *)t_bytes, t_size) == t_data);
    ZVMemoryDeallocate(t_bytes);

    // An empty entry is a success with size 0, not a failure, and its buffer is handed back in the
    // same way.
    ASSERT_TRUE(ZVPayloadZipExtractToMemory(t_open.archive, Name("e"), t_bytes, t_size));
    EXPECT_EQ(t_size, 0u);
    ZVMemoryDeallocate(t_bytes);

    // The pointer still holds the address freed above. Clearing it lets the check below show that
    // a failed call does not set it.
    t_bytes = nullptr;
    EXPECT_FALSE(ZVPayloadZipExtractToMemory(t_open.archive, Name("missing"), t_bytes, t_size));
    EXPECT_EQ(t_bytes, nullptr);
}

// Two dots count only as a whole part of the path, so "..a/b.." is accepted and "a/.." is not.
// Backslashes separate parts just as slashes do, and a leading separator, a drive letter or an
// empty name is refused.
TEST(PayloadZipTest, UnsafeEntryNamesAreRecognised)
{
    const struct
    {
        const char *name;
        bool safe;
    } t_cases[] = {
        {"a/b/c.txt", true},  {"..a/b..", true},    {"./a", true},     {"a/../b", false}, {"../a", false},
        {"a/..", false},      {"a\\..\\b", false},  {"/etc/x", false}, {"\\x", false},    {"C:x", false},
        {"", false},
    };
    for (const auto &t_case : t_cases)
        EXPECT_EQ(ZVPayloadZipIsSafeEntryName(ZVSTR(t_case.name)), t_case.safe) << t_case.name;
    ZVAutoRelease<ZVStringRef> t_with_nul;
    // The length is passed because the text holds a zero byte. As a C string it would end after
    // "a", which is an acceptable name.
    ASSERT_TRUE(ZVStringCreateWithNativeChars("a\0b", 3, t_with_nul.Out()));
    EXPECT_FALSE(ZVPayloadZipIsSafeEntryName(t_with_nul.Get()));
}

// ---- The process-wide payload over a file made by the zip tool

TEST(PayloadFileTest, ArchiveWrittenByTheZipToolIsMappedAndExtracted)
{
    std::filesystem::path t_folder = std::filesystem::temp_directory_path() / ("payload_zip_" + std::to_string(getpid()));
    std::filesystem::create_directories(t_folder / "in" / "sub");
    std::string t_large = ZipFixtureText(300000);
    std::ofstream(t_folder / "in" / "sub" / "large.txt", std::ios::binary) << t_large;
    std::ofstream(t_folder / "in" / "tiny", std::ios::binary) << "x";
    // Changing into the folder first makes the entry names relative, as in "sub/large.txt". The -z
    // option takes the archive comment from the piped text, so the end record is not the last
    // thing in the file.
    std::string t_command = "cd '" + (t_folder / "in").string() + "' && echo 'archive comment' | zip -qr -z ../p.zip sub tiny";
    // The test needs a shell and the zip tool, and stops here when the command fails.
    ASSERT_EQ(std::system(t_command.c_str()), 0);

    // A failed open leaves the payload closed, so the next open starts afresh.
    EXPECT_EQ(ZVPayloadOpen((t_folder / "missing.zip").c_str()), kZVPayloadOpenFileFailed);
    EXPECT_FALSE(ZVPayloadIsOpen());
    ASSERT_EQ(ZVPayloadOpen((t_folder / "p.zip").c_str()), kZVPayloadOpenOk);
    ASSERT_TRUE(ZVPayloadIsOpen());
    Collected t_collected;
    EXPECT_TRUE(ZVPayloadZipExtract(ZVPayloadGetArchive(), Name("sub/large.txt"), Collect, &t_collected));
    EXPECT_TRUE(t_collected.bytes == t_large);

    // Closing is refused while an extraction holds the archive.
    ZVPayloadBeginUse();
    // The refused close must leave the archive open, and the same call succeeds once the use has
    // ended.
    EXPECT_FALSE(ZVPayloadClose());
    EXPECT_TRUE(ZVPayloadIsOpen());
    ZVPayloadEndUse();
    EXPECT_TRUE(ZVPayloadClose());
    EXPECT_FALSE(ZVPayloadIsOpen());

    // A file that is no archive is mapped, refused and unmapped.
    EXPECT_EQ(ZVPayloadOpen((t_folder / "in" / "tiny").c_str()), kZVPayloadOpenBadArchive);
    // The refused file must not count as an open payload, or a later open would find one already
    // there.
    EXPECT_FALSE(ZVPayloadIsOpen());
    std::filesystem::remove_all(t_folder);
}

// ---- Names, ZIP64 and large directories

namespace
{

// The name as UTF-8 bytes.
std::string Utf8Name(ZVStringRef p_name)
{
    char *t_bytes = nullptr;
    // The replacement text matches none of the expected names, so a failed conversion shows up in
    // the comparison. On success the converted buffer belongs to this function, which frees it
    // after copying.
    if (!ZVStringConvertToUTF8String(p_name, t_bytes))
        return "<unconvertible>";
    std::string t_text(t_bytes);
    ZVMemoryDeallocate(t_bytes);
    return t_text;
}

std::vector<std::string> Names(ZVPayloadArchive *p_archive)
{
    std::vector<std::string> t_names;
    ZVPayloadZipForEachName(
        p_archive,
        [](void *p_names, ZVStringRef p_name) {
            static_cast<std::vector<std::string> *>(p_names)->push_back(Utf8Name(p_name));
            return true;
        },
        &t_names);
    return t_names;
}

std::vector<ZipFixtureEntry> EmptyEntries(size_t p_count)
{
    std::vector<ZipFixtureEntry> t_entries(p_count);
    for (size_t t_index = 0; t_index < p_count; t_index++)
    {
        char t_name[32];
        // The running number makes each name unique, while the folder repeats after 97 entries: 96
        // gives "dir96/entry-00096.txt" and 97 gives "dir00/entry-00097.txt". The 21 characters
        // fit the buffer with room for the terminator.
        snprintf(t_name, sizeof(t_name), "dir%02zu/entry-%05zu.txt", t_index % 97, t_index);
        t_entries[t_index].name = t_name;
        t_entries[t_index].method = 0;
        t_entries[t_index].central_extra.clear();
    }
    return t_entries;
}

} // namespace

// 65536 does not fit a 16-bit count and would be cut to 0, so an archive full of files could pass
// for an empty one. Such archives must fail with a code of their own.
TEST(PayloadZipOpenTest, Zip64ArchivesAreRefusedNotTruncated)
{
    // 65,536 entries: the classic counts can hold 65,535 of them.
    ZipFixture t_many(EmptyEntries(65536));
    std::vector<uint8_t> t_many64 = ZipFixtureAsZip64(t_many, 65536);
    // A small ZIP64 archive, and an entry whose offset field defers to a ZIP64 extra field.
    ZipFixture t_small({{"a.txt", "alpha", 0}});
    std::vector<uint8_t> t_small64 = ZipFixtureAsZip64(t_small, 1);
    ZipFixture t_marked({{"a.txt", "alpha", 0}});
    // All bits set means that the real value stands in a ZIP64 extra field. One such field in one
    // entry is enough to refuse the whole archive.
    t_marked.Set32(t_marked.central_offsets[0] + ZipFixture::kCentralLocalOffset, 0xFFFFFFFFu);
    ZipFixture t_sized({{"a.txt", "alpha", 0}});
    t_sized.Set32(t_sized.central_offsets[0] + ZipFixture::kCentralUncompressed, 0xFFFFFFFFu);

    const struct
    {
        const char *what;
        // Only a reference, so the vectors and fixtures above must live as long as the table does.
        const std::vector<uint8_t> &bytes;
    } kCases[] = {
        {"65,536 entries", t_many64},
        {"one entry, ZIP64 end records", t_small64},
        {"offset marker", t_marked.bytes},
        {"size marker", t_sized.bytes},
    };
    for (const auto &t_case : kCases)
    {
        SCOPED_TRACE(t_case.what);
        ZVPayloadZipSetLastError(0);
        ZVPayloadArchive *t_archive = nullptr;
        EXPECT_FALSE(ZVPayloadZipOpen(t_case.bytes.data(), uint32_t(t_case.bytes.size()), t_archive));
        EXPECT_EQ(ZVPayloadZipGetLastError(), kZVPayloadZipErrorZip64);
    }
}

// 65535 is the largest count the classic record can hold and also the value that marks ZIP64.
// Without ZIP64 records it has to be taken as a real count.
TEST(PayloadZipOpenTest, AClassicDirectoryOf65535EntriesIsReadWholeAndIndexed)
{
    ZipFixture t_zip(EmptyEntries(65535));
    OpenArchive t_open(t_zip);
    ASSERT_NE(t_open.archive, nullptr);
    EXPECT_EQ(t_open.archive->entry_count, 65535u);
    // Every name is found, the last as well as the first, in either case.
    size_t t_missing = 0;
    for (size_t t_index = 0; t_index < 65535; t_index += 1)
    {
        char t_name[32];
        // Even numbers ask for the name as it was written and odd ones in capitals, so half of the
        // lookups depend on ignoring case.
        snprintf(t_name, sizeof(t_name), t_index % 2 == 0 ? "dir%02zu/entry-%05zu.txt" : "DIR%02zu/ENTRY-%05zu.TXT",
                 t_index % 97, t_index);
        ZVPayloadEntryInfo t_info;
        ZVAutoRelease<ZVStringRef> t_string;
        ASSERT_TRUE(ZVStringCreateWithCString(t_name, t_string.Out()));
        // Misses are counted and checked once after the loop, so a broken index gives one failure
        // instead of thousands.
        if (!ZVPayloadZipFindEntry(t_open.archive, t_string.Get(), t_info))
            t_missing++;
    }
    EXPECT_EQ(t_missing, 0u);
    ZVPayloadEntryInfo t_info;
    // The entries are numbered from 0 to 65534, so no entry has this number.
    EXPECT_FALSE(ZVPayloadZipFindEntry(t_open.archive, Name("dir00/entry-65535.txt"), t_info));
}

TEST(PayloadZipOpenTest, NamesAreUtf8WhenFlaggedAndNativeOtherwise)
{
    ZipFixtureEntry t_flagged("caf\xC3\xA9/r\xC3\xA9sum\xC3\xA9.txt", "utf8", 0);
    t_flagged.flags = kZVPayloadFlagUTF8;
    // The single byte E9 is the same letter in the native character set that the flagged name
    // spells as C3 A9, so in UTF-8 both names begin alike.
    ZipFixtureEntry t_native("caf\xE9.txt", "native", 0);
    // Without the flag these bytes are not taken for UTF-8, although they would be valid. C3 and
    // AF are read as two native characters, which gives the four bytes C3 83 C2 AF in the list.
    ZipFixtureEntry t_unflagged("na\xC3\xAFve.txt", "unflagged", 0);
    ZipFixture t_zip({t_flagged, t_native, t_unflagged});
    OpenArchive t_open(t_zip);
    ASSERT_NE(t_open.archive, nullptr);
    EXPECT_EQ(Names(t_open.archive), (std::vector<std::string>{"caf\xC3\xA9/r\xC3\xA9sum\xC3\xA9.txt",
                                                                "caf\xC3\xA9.txt", "na\xC3\x83\xC2\xAFve.txt"}));
    ZVAutoRelease<ZVStringRef> t_name;
    // The accented letters are capitals too, so ignoring case has to work beyond the letters of
    // ASCII.
    const char *t_upper = "CAF\xC3\x89/R\xC3\x89SUM\xC3\x89.TXT";
    ASSERT_TRUE(ZVStringCreateWithBytes((const byte_t *)t_upper, uint32_t(strlen(t_upper)), kZVStringEncodingUTF8,
                                        false, t_name.Out()));
    Collected t_collected;
    EXPECT_TRUE(ZVPayloadZipExtract(t_open.archive, t_name.Get(), Collect, &t_collected));
    EXPECT_EQ(t_collected.bytes, "utf8");

    // A name flagged as UTF-8 that is not.
    ZipFixtureEntry t_broken("caf\xE9.txt", "x", 0);
    t_broken.flags = kZVPayloadFlagUTF8;
    ZipFixture t_bad({t_broken});
    ZVPayloadArchive *t_archive = nullptr;
    EXPECT_FALSE(ZVPayloadZipOpen(t_bad.bytes.data(), uint32_t(t_bad.bytes.size()), t_archive));
    EXPECT_EQ(ZVPayloadZipGetLastError(), kZVPayloadZipErrorBadName);
}

// Three names differ only in case. The second and third must be found although an earlier entry
// matches without case, and "sEtUp.TxT", which matches none exactly, gets the first in the
// directory.
TEST(PayloadZipExtractTest, AnExactNameWinsOverACaselessOne)
{
    ZipFixture t_zip({{"Setup.txt", "upper", 0}, {"setup.txt", "lower", 8}, {"SETUP.TXT", "capitals", 0}});
    OpenArchive t_open(t_zip);
    ASSERT_NE(t_open.archive, nullptr);
    const struct
    {
        const char *name;
        const char *data;
    } kCases[] = {{"Setup.txt", "upper"}, {"setup.txt", "lower"}, {"SETUP.TXT", "capitals"}, {"sEtUp.TxT", "upper"}};
    for (const auto &t_case : kCases)
    {
        SCOPED_TRACE(t_case.name);
        Collected t_collected;
        EXPECT_TRUE(ZVPayloadZipExtract(t_open.archive, Name(t_case.name), Collect, &t_collected));
        EXPECT_EQ(t_collected.bytes, t_case.data);
    }
}

TEST(PayloadZipExtractTest, ALocalHeaderNamingAnotherFileIsCorrupt)
{
    ZipFixtureEntry t_entry("readme.txt", "text", 0);
    // The directory calls the entry "readme.txt" while its local header gives another name.
    // Opening still succeeds, because the two are compared when the entry is extracted.
    t_entry.local_name = "../../evil.sh";
    ZipFixtureEntry t_longer("notes.txt", "more", 8);
    // The local name begins with the directory's name, so a comparison over the shorter length
    // alone would accept it.
    t_longer.local_name = "notes.txt2";
    ZipFixture t_zip({t_entry, t_longer, {"fine.txt", "fine", 0}});
    OpenArchive t_open(t_zip);
    ASSERT_NE(t_open.archive, nullptr);
    for (const char *t_name : {"readme.txt", "notes.txt"})
    {
        SCOPED_TRACE(t_name);
        Collected t_collected;
        EXPECT_FALSE(ZVPayloadZipExtract(t_open.archive, Name(t_name), Collect, &t_collected));
        EXPECT_EQ(ZVPayloadZipGetLastError(), kZVPayloadZipErrorNameMismatch);
        // The names are compared before any data is passed on, so the callback sees nothing.
        EXPECT_TRUE(t_collected.chunks.empty());
    }
    // The third entry is sound, and the two corrupt ones do not keep it from being extracted.
    Collected t_collected;
    EXPECT_TRUE(ZVPayloadZipExtract(t_open.archive, Name("fine.txt"), Collect, &t_collected));
    EXPECT_EQ(t_collected.bytes, "fine");
}

// ---- The Unicode path extra field

namespace
{

constexpr const char *kHungarian = "F\xC5\x91tan\xC3\xBAs\xC3\xADtv\xC3\xA1ny.txt"; // "Főtanúsítvány.txt"

// The field as writers add it: id 0x7075, its size, version, the CRC-32 of p_crc_of and the UTF-8 name;
// p_cut bytes are missing from its end (the size still counts them).
std::string UnicodePathField(const std::string &p_crc_of, const std::string &p_utf8, uint8_t p_version = 1,
                             size_t p_cut = 0)
{
    uint32_t t_crc = uint32_t(crc32(0, (const Bytef *)p_crc_of.data(), uInt(p_crc_of.size())));
    // The 5 is one version byte and four of CRC. The Hungarian name has 21 bytes in UTF-8, so its
    // field states 26, written low byte first as 1A 00.
    uint16_t t_size = uint16_t(5 + p_utf8.size());
    std::string t_field = {'\x75', '\x70', char(t_size & 0xFF), char(t_size >> 8), char(p_version),
                           char(t_crc & 0xFF), char((t_crc >> 8) & 0xFF), char((t_crc >> 16) & 0xFF),
                           char(t_crc >> 24)};
    t_field += p_utf8;
    // The size was worked out before the cut: with three bytes removed, the field still states 26
    // but only 23 are there.
    return t_field.substr(0, t_field.size() - p_cut);
}

// The header's bytes read as native (Windows-1252) text, in UTF-8: what a name without the field becomes.
std::string NativeAsUtf8(const std::string &p_bytes)
{
    ZVAutoRelease<ZVStringRef> t_string;
    EXPECT_TRUE(ZVStringCreateWithNativeChars((const char_t *)p_bytes.data(), uint32_t(p_bytes.size()), t_string.Out()));
    return Utf8Name(t_string.Get());
}

} // namespace

// The field's name is used when its version is 1, it is complete, its CRC fits the header's name,
// its text is valid UTF-8 and the header is not flagged as UTF-8. Otherwise the header's name
// stays in force and the archive still opens, unlike one with a badly flagged name.
TEST(PayloadZipOpenTest, TheUnicodePathFieldNamesTheEntryOnlyWhileItsCrcMatchesTheHeaderName)
{
    // A complete field of another kind, placed in front so that the reader has to step over it.
    // The length is given because of the zero bytes inside.
    const std::string kUT = std::string("\x55\x54\x05\x00\x03\x00\x00\x00\x00", 9);
    const struct
    {
        const char *what;
        std::string header_name;
        std::string extra;
        uint16_t flags;
        std::string expected;
    } kCases[] = {
        {"UTF-8 header bytes, matching field after another field", kHungarian,
         kUT + UnicodePathField(kHungarian, kHungarian), 0, kHungarian},
        {"header in another character set, matching field", "Fotanusitvany.txt",
         UnicodePathField("Fotanusitvany.txt", kHungarian), 0, kHungarian},
        {"field of a name renamed since: header name", "Fotanusitvany.txt",
         UnicodePathField("Other.txt", kHungarian), 0, "Fotanusitvany.txt"},
        {"mismatching CRC over UTF-8 bytes: native header name", kHungarian,
         UnicodePathField("x", kHungarian), 0, NativeAsUtf8(kHungarian)},
        {"truncated field: header name", "Fotanusitvany.txt",
         UnicodePathField("Fotanusitvany.txt", kHungarian, 1, 3), 0, "Fotanusitvany.txt"},
        {"field too short for its CRC: header name", "Fotanusitvany.txt", std::string("\x75\x70\x03\x00\x01\x00\x00", 7),
         0, "Fotanusitvany.txt"},
        {"unknown version: header name", "Fotanusitvany.txt",
         UnicodePathField("Fotanusitvany.txt", kHungarian, 2), 0, "Fotanusitvany.txt"},
        {"field that is not UTF-8: header name", "Fotanusitvany.txt",
         UnicodePathField("Fotanusitvany.txt", "caf\xE9.txt"), 0, "Fotanusitvany.txt"},
        {"a flagged name is UTF-8 already", "flagged.txt", UnicodePathField("flagged.txt", kHungarian),
         kZVPayloadFlagUTF8, "flagged.txt"},
    };
    for (const auto &t_case : kCases)
    {
        SCOPED_TRACE(t_case.what);
        ZipFixtureEntry t_entry(t_case.header_name, "content", 0);
        t_entry.central_extra = t_case.extra;
        t_entry.flags = t_case.flags;
        // The second entry shows that the reader still finds the next directory entry after an
        // extra field that is cut short or states a wrong size.
        ZipFixture t_zip({t_entry, {"after.txt", "after", 0}});
        OpenArchive t_open(t_zip);
        ASSERT_NE(t_open.archive, nullptr);
        EXPECT_EQ(Names(t_open.archive), (std::vector<std::string>{t_case.expected, "after.txt"}));
        // The entry is found and extracted under the name it was given.
        ZVAutoRelease<ZVStringRef> t_name;
        ASSERT_TRUE(ZVStringCreateWithBytes((const byte_t *)t_case.expected.data(), uint32_t(t_case.expected.size()),
                                            kZVStringEncodingUTF8, false, t_name.Out()));
        Collected t_collected;
        EXPECT_TRUE(ZVPayloadZipExtract(t_open.archive, t_name.Get(), Collect, &t_collected));
        EXPECT_EQ(t_collected.bytes, "content");
    }
}

TEST(PayloadFileTest, AnArchiveOfTheZipToolNamesItsEntriesByTheirUnicodePathFields)
{
    std::filesystem::path t_folder = std::filesystem::temp_directory_path() / ("payload_up_" + std::to_string(getpid()));
    std::filesystem::create_directories(t_folder / "in");
    std::ofstream(t_folder / "in" / kHungarian, std::ios::binary) << "tanusitvany";
    // The locale makes the tool read the file name as UTF-8, without which it could not know the
    // characters to write into the field.
    std::string t_command = "cd '" + (t_folder / "in").string() + "' && LC_ALL=C.UTF-8 zip -q ../u.zip '" + kHungarian + "'";
    ASSERT_EQ(std::system(t_command.c_str()), 0);
    std::ifstream t_file(t_folder / "u.zip", std::ios::binary);
    // The archive is copied into memory, so the folder can be deleted at once. The string must
    // then stay alive until the archive is closed at the end.
    std::string t_bytes((std::istreambuf_iterator<char>(t_file)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(t_folder);

    // The directory's own record of the entry: its flags and the ids of its extra fields.
    size_t t_central = t_bytes.find("PK\x01\x02");
    ASSERT_NE(t_central, std::string::npos);
    // Reads 16 bits, low byte first. The casts to uint8_t matter because char may be signed, and a
    // byte such as C3 would otherwise spread its sign over the high bits.
    auto t_word = [](const std::string &p_bytes, size_t p_at) {
        return uint16_t(uint8_t(p_bytes[p_at]) | uint8_t(p_bytes[p_at + 1]) << 8);
    };
    uint16_t t_flags = t_word(t_bytes, t_central + 8);
    // In a directory entry the flags are at 8, the name's length at 28 and the extra field's
    // length at 30. The name starts after 46 fixed bytes, and the extra field follows it.
    std::string t_extra = t_bytes.substr(t_central + 46 + t_word(t_bytes, t_central + 28), t_word(t_bytes, t_central + 30));
    bool t_has_field = false;
    // Each field has two bytes of id and two of size before its data, so the step is 4 plus that
    // size. The loop stops when fewer than four bytes are left.
    for (size_t i = 0; i + 4 <= t_extra.size(); i += 4 + t_word(t_extra, i + 2))
        t_has_field = t_has_field || t_word(t_extra, i) == 0x7075;
    // Whether the name is marked as UTF-8 at all depends on the installed tool. If it is not,
    // there is nothing here to check, so the test is skipped and does not fail.
    if ((t_flags & kZVPayloadFlagUTF8) == 0 && !t_has_field)
        GTEST_SKIP() << "this zip writes neither the UTF-8 flag nor the Unicode path field";

    ZVPayloadArchive *t_archive = nullptr;
    ASSERT_TRUE(ZVPayloadZipOpen((const uint8_t *)t_bytes.data(), uint32_t(t_bytes.size()), t_archive));
    EXPECT_EQ(Names(t_archive), (std::vector<std::string>{kHungarian}));
    ZVPayloadZipClose(t_archive);
}
