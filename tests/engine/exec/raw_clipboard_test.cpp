// The clipboard's transfer forms: bitmaps, HTML fragments and file lists as other programs read them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/exec/raw_clipboard.h"
#include "foundation/data.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

namespace
{

// Feeds hand-built byte vectors to the clipboard's converters and checks the exact bytes, offsets
// and lengths that come out. Data and Bytes move between vectors and data objects, while Put and
// UInt32At write and read little-endian fields, so the tests don't depend on the host's byte
// order. The bitmap, HTML and file-list tests each run a form one way and back, then try input
// that is cut short, empty or inconsistent. Some of that input is refused, while some succeeds
// with an empty result, and the tests keep the two outcomes apart.
class RawClipboardTest : public ::testing::Test
{
};

// The caller owns the returned reference; the tests hand it to a ZVAutoRelease.
ZVDataRef Data(const std::vector<uint8_t> &p_bytes)
{
    ZVDataRef t_data = nullptr;
    EXPECT_TRUE(ZVDataCreateWithBytes(p_bytes.data(), uint32_t(p_bytes.size()), t_data));
    return t_data;
}

std::vector<uint8_t> Bytes(ZVDataRef p_data)
{
    const uint8_t *t_bytes = ZVDataGetBytePtr(p_data);
    return std::vector<uint8_t>(t_bytes, t_bytes + ZVDataGetLength(p_data));
}

// The four bytes from p_at on must exist, as nothing checks the range.
uint32_t UInt32At(const std::vector<uint8_t> &p_bytes, size_t p_at)
{
    return uint32_t(p_bytes[p_at]) | uint32_t(p_bytes[p_at + 1]) << 8 | uint32_t(p_bytes[p_at + 2]) << 16 |
           uint32_t(p_bytes[p_at + 3]) << 24;
}

// Writes the low p_size bytes, lowest first, over bytes already there. The vector is not grown, so
// p_at + p_size must not pass its end.
void Put(std::vector<uint8_t> &x_bytes, size_t p_at, uint32_t p_value, int p_size)
{
    for (int i = 0; i < p_size; i++)
        x_bytes[p_at + i] = uint8_t(p_value >> (8 * i));
}

// A bitmap of the header size with the bit count, compression and colours used, and room for its table.
std::vector<uint8_t> Dib(uint32_t p_header, uint32_t p_bits, uint32_t p_compression, uint32_t p_used, size_t p_rest)
{
    std::vector<uint8_t> t_dib(p_header + p_rest, 0);
    Put(t_dib, 0, p_header, 4);
    // The 12-byte header keeps its bit count at offset 10 and has no compression or colours-used
    // field, so those two arguments are ignored for it.
    if (p_header == 12)
        Put(t_dib, 10, p_bits, 2);
    else
    {
        Put(t_dib, 14, p_bits, 2);
        Put(t_dib, 16, p_compression, 4);
        Put(t_dib, 32, p_used, 4);
    }
    return t_dib;
}

TEST_F(RawClipboardTest, TheBitmapFileHeaderPointsPastTheHeaderMasksAndColourTable)
{
    // The expected offset is 14 for the file header, plus the bitmap header, plus masks or colour
    // table. Eight bits with no count given means 256 entries of 4 bytes: 14 + 40 + 1024 = 1078.
    // The core header's entries take 3 bytes, so 4 bits give 16 * 3 = 48 and an offset of 74.
    struct Case
    {
        const char *what;
        uint32_t header, bits, compression, used;
        size_t rest;
        uint32_t offset;
    } kCases[] = {
        {"version 5, 32 bits", 124, 32, 0, 0, 16, 138},
        {"40-byte header, 8 bits, full table", 40, 8, 0, 0, 1024 + 4, 14 + 40 + 1024},
        {"40-byte header, 8 bits, 16 colours used", 40, 8, 0, 16, 64 + 4, 14 + 40 + 64},
        {"40-byte header, 16-bit bit fields", 40, 16, 3, 0, 12 + 8, 14 + 40 + 12},
        {"40-byte header, 24 bits", 40, 24, 0, 0, 12, 54},
        {"core header, 4 bits", 12, 4, 0, 0, 48 + 4, 14 + 12 + 48},
    };
    for (const Case &t_case : kCases)
    {
        ZVAutoRelease<ZVDataRef> t_dib(Data(Dib(t_case.header, t_case.bits, t_case.compression, t_case.used, t_case.rest)));
        ZVAutoRelease<ZVDataRef> t_bmp;
        ASSERT_TRUE(ZVRawClipboardDecodeBMP(t_dib.Get(), t_bmp.Out())) << t_case.what;
        std::vector<uint8_t> t_file = Bytes(t_bmp.Get());
        EXPECT_EQ(t_file[0], 'B') << t_case.what;
        EXPECT_EQ(t_file[1], 'M') << t_case.what;
        // The size field counts the file header too, hence the 14 on top of the bitmap's length.
        EXPECT_EQ(UInt32At(t_file, 2), ZVDataGetLength(t_dib.Get()) + 14) << t_case.what;
        EXPECT_EQ(UInt32At(t_file, 10), t_case.offset) << t_case.what;
        // And back: the file header comes off again.
        ZVAutoRelease<ZVDataRef> t_again;
        ASSERT_TRUE(ZVRawClipboardEncodeBMP(t_bmp.Get(), t_again.Out()));
        EXPECT_EQ(Bytes(t_again.Get()), Bytes(t_dib.Get())) << t_case.what;
    }
}

TEST_F(RawClipboardTest, ABitmapWhoseHeaderOrTableDoesNotFitIsRefused)
{
    // The size field still says 124 after the cut to 60 bytes, so the header's claim has to be
    // compared with the real length.
    std::vector<uint8_t> t_truncated = Dib(124, 32, 0, 0, 0);
    t_truncated.resize(60); // a version-5 header cut short
    // The first entry is too short even for the 4-byte size field. In the last, 0xFFFFFFFF entries
    // of 4 bytes don't fit in 32 bits, so a table size computed at that width would wrap.
    const std::vector<uint8_t> kBad[] = {
        {1, 2},
        t_truncated,
        Dib(40, 8, 0, 0, 100),        // a 256-colour table in 100 bytes
        Dib(40, 8, 0, 0xFFFFFFFF, 0), // colours used beyond any table
    };
    for (const std::vector<uint8_t> &t_bytes : kBad)
    {
        ZVAutoRelease<ZVDataRef> t_dib(Data(t_bytes)), t_bmp;
        EXPECT_FALSE(ZVRawClipboardDecodeBMP(t_dib.Get(), t_bmp.Out())) << t_bytes.size();
    }
    // Fourteen bytes are a file header with no bitmap behind it; the call succeeds and gives empty
    // data.
    ZVAutoRelease<ZVDataRef> t_short(Data(std::vector<uint8_t>(14, 'B'))), t_empty;
    ASSERT_TRUE(ZVRawClipboardEncodeBMP(t_short.Get(), t_empty.Out()));
    EXPECT_EQ(ZVDataGetLength(t_empty.Get()), 0u);
}

TEST_F(RawClipboardTest, AnHTMLFragmentIsWrappedWithItsOffsetsAndReadBack)
{
    // The offsets add up as 105 bytes of header lines, 33 of opening markup, the 8-byte fragment
    // from 138 to 146, and 33 of closing markup, 179 in all. The fragment's last tag is unfinished
    // and must come through unchanged.
    ZVAutoRelease<ZVDataRef> t_fragment(Data({'<', 'b', '>', 'h', 'i', '<', '/', 'b'})), t_block, t_html;
    ASSERT_TRUE(ZVRawClipboardEncodeHTMLFragment(t_fragment.Get(), t_block.Out()));
    std::vector<uint8_t> t_bytes = Bytes(t_block.Get());
    std::string t_text(t_bytes.begin(), t_bytes.end());
    EXPECT_EQ(t_bytes.size(), 179u);
    EXPECT_NE(t_text.find("EndHTML:0000000179\r\n"), std::string::npos);
    EXPECT_NE(t_text.find("EndFragment:0000000146\r\n"), std::string::npos);
    EXPECT_EQ(t_text.substr(138, 8), "<b>hi</b");
    ASSERT_TRUE(ZVRawClipboardDecodeHTML(t_block.Get(), t_html.Out()));
    std::vector<uint8_t> t_read = Bytes(t_html.Get());
    // Decoding gives the whole document from offset 105, wrapper included, and not just the
    // fragment.
    EXPECT_EQ(std::string(t_read.begin(), t_read.end()), t_text.substr(105));

    // Without an EndHTML line the document has no known end, and the result is empty rather than
    // an error.
    std::string kNoEnd = "Version:0.9\r\nStartHTML:0000000030\r\n<html></html>";
    ZVAutoRelease<ZVDataRef> t_partial(Data(std::vector<uint8_t>(kNoEnd.begin(), kNoEnd.end()))), t_none;
    ASSERT_TRUE(ZVRawClipboardDecodeHTML(t_partial.Get(), t_none.Out()));
    EXPECT_EQ(ZVDataGetLength(t_none.Get()), 0u);
}

TEST_F(RawClipboardTest, AFileListTravelsAsPathsEndingInNuls)
{
    ZVAutoRelease<ZVStringRef> t_paths, t_back;
    ASSERT_TRUE(ZVStringCreateWithCString("/tmp/a\n/tmp/bc", t_paths.Out()));
    ZVAutoRelease<ZVDataRef> t_list;
    ASSERT_TRUE(ZVRawClipboardEncodeFileList(t_paths.Get(), t_list.Out()));
    std::vector<uint8_t> t_bytes = Bytes(t_list.Get());
    // A 20-byte header, then "/tmp/a" and "/tmp/bc" with a NUL each (7 and 8 characters) at two
    // bytes a character, then one more two-byte NUL: 52 bytes.
    EXPECT_EQ(t_bytes.size(), 20u + (7 + 8) * 2 + 2);
    EXPECT_EQ(UInt32At(t_bytes, 0), 20u);
    EXPECT_EQ(UInt32At(t_bytes, 16), 1u);
    ASSERT_TRUE(ZVRawClipboardDecodeFileList(t_list.Get(), t_back.Out()));
    EXPECT_TRUE(ZVStringIsEqualToCString(t_back.Get(), "/tmp/a\n/tmp/bc", kZVStringOptionExact));

    // A list that starts with a NUL is empty; a header whose offset points past the data is refused.
    std::vector<uint8_t> t_empty(24, 0);
    // The list starts at offset 20, leaving four zero bytes for it. Changing the offset to 1000
    // later puts the start far outside the 24 bytes.
    Put(t_empty, 0, 20, 4);
    ZVAutoRelease<ZVDataRef> t_empty_list(Data(t_empty));
    ZVAutoRelease<ZVStringRef> t_nothing, t_refused;
    ASSERT_TRUE(ZVRawClipboardDecodeFileList(t_empty_list.Get(), t_nothing.Out()));
    EXPECT_EQ(ZVStringGetLength(t_nothing.Get()), 0u);
    Put(t_empty, 0, 1000, 4);
    ZVAutoRelease<ZVDataRef> t_far(Data(t_empty));
    EXPECT_FALSE(ZVRawClipboardDecodeFileList(t_far.Get(), t_refused.Out()));
}

} // namespace
