/*
 * Checks the Base64, gzip and URL filters, mostly with tables of inputs and expected outputs.
 * Small helpers turn byte vectors and strings into library values and copy results back out, so
 * comparisons run on plain C++ containers. The gzip tests share Compress and Decompress; on a
 * refusal Decompress takes the pending error and hands its message to the test, so the next case
 * starts with none pending. Damaged gzip input is made by changing chosen bytes of a good member
 * or by spelling out a short one. The allocation test measures through a memory hook and a shared
 * counter, which it resets itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <zlib.h>

#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/filter.h"
#include "foundation/memory.h"
#include "foundation/memory_private.h"
#include "foundation/string.h"
#include "tests/foundation/utf8_text.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// The caller owns the result and wraps it in ZVAutoRelease. The check is an EXPECT because gtest's
// ASSERT macros return without a value and so cannot stand in a function that returns one.
ZVDataRef MakeData(const Bytes &p_bytes)
{
    ZVDataRef t_data;
    EXPECT_TRUE(ZVDataCreateWithBytes(p_bytes.data(), uint32_t(p_bytes.size()), t_data));
    return t_data;
}

// Copies the bytes out, so the vector stays valid after the data value has been released.
Bytes BytesOf(ZVDataRef p_data)
{
    const byte_t *t_bytes = ZVDataGetBytePtr(p_data);
    return Bytes(t_bytes, t_bytes + ZVDataGetLength(p_data));
}

Bytes BytesOf(const std::string &p_text)
{
    return Bytes(p_text.begin(), p_text.end());
}

// Builds the string from pointer and length, so a NUL inside the text is kept rather than ending
// it.
std::string NativeOf(ZVStringRef p_string)
{
    uint32_t t_length;
    const char_t *t_chars = ZVStringGetNativeCharPtrAndLength(p_string, t_length);
    return std::string(t_chars, t_length);
}

// The pending error's message, which is cleared.
std::string CatchMessage()
{
    ZVErrorRef t_error = nullptr;
    if (!ZVErrorCatch(t_error) || t_error == nullptr)
        return "(no error pending)";
    // The message becomes a std::string before the error is released, because the error may hold
    // the last reference to it.
    std::string t_text = Utf8Of(ZVErrorGetMessage(t_error));
    ZVValueRelease(t_error);
    return t_text;
}

Bytes Compress(const Bytes &p_bytes)
{
    ZVAutoRelease<ZVDataRef> t_input(MakeData(p_bytes)), t_output;
    EXPECT_TRUE(ZVFiltersCompress(t_input, t_output.Out()));
    return BytesOf(t_output);
}

// Decompresses, answering the bytes or, on failure, the error's message in place of them.
bool Decompress(const Bytes &p_bytes, Bytes &r_output, std::string &r_message)
{
    // On failure r_output keeps what it held and on success r_message does, so a caller must look
    // at the result before reading either.
    ZVAutoRelease<ZVDataRef> t_input(MakeData(p_bytes)), t_output;
    if (!ZVFiltersDecompress(t_input, t_output.Out()))
    {
        r_message = CatchMessage();
        return false;
    }
    // A call that succeeds must not leave an error behind, or a later CatchMessage would report
    // the wrong one.
    EXPECT_FALSE(ZVErrorIsPending());
    r_output = BytesOf(t_output);
    return true;
}

// Gives the same text on each run, with repeats that deflate can use. The i / 3 term shifts the
// order after every third word: i = 0 to 5 picks words 0, 1, 2, 4, 5, 0. The text is cut at
// exactly p_length bytes, in the middle of a word if need be.
Bytes SampleText(size_t p_length)
{
    Bytes t_bytes;
    const char *t_words[] = {"stack ", "card ", "button ", "field ", "on mouseUp\n", "put 42 into it\n"};
    for (size_t i = 0; t_bytes.size() < p_length; i++)
        for (const char *c = t_words[(i * 7 + i / 3) % 6]; *c != 0 && t_bytes.size() < p_length; c++)
            t_bytes.push_back(uint8_t(*c));
    return t_bytes;
}

// Overwrites four bytes in place, lowest byte first as gzip trailers store them: 20001 is 0x4E21
// and becomes 21 4E 00 00. The vector must already reach p_offset + 4, since nothing here grows
// it.
void StoreLittleEndian32(Bytes &x_bytes, size_t p_offset, uint32_t p_value)
{
    for (int i = 0; i < 4; i++)
        x_bytes[p_offset + size_t(i)] = uint8_t(p_value >> (8 * i));
}

// A count of zero or less gives the empty string.
std::string Repeat(const std::string &p_text, int p_count)
{
    std::string t_text;
    while (p_count-- > 0)
        t_text += p_text;
    return t_text;
}

// ---- Base64

TEST(FilterTest, Base64EncodingFollowsTheTable)
{
    struct Case
    {
        std::string input;
        std::string expected;
    };
    // The input with a zero byte is built with its length, since a plain literal would end at the
    // NUL. Its 24 bits, 0x00FFFE, split into the sixes 0, 15, 63 and 62, which are A, P, / and +,
    // so the row reaches both ends of the alphabet.
    const Case t_cases[] = {
        {"", ""},
        {"M", "TQ=="},
        {"Ma", "TWE="},
        {"Man", "TWFu"},
        {std::string("\x00\xFF\xFE", 3), "AP/+"},
        // 54 bytes make exactly one line, which ends in a line feed.
        {std::string(54, 'a'), Repeat("YWFh", 18) + "\n"},
    };
    for (const Case &t_case : t_cases)
    {
        ZVAutoRelease<ZVDataRef> t_data(MakeData(BytesOf(t_case.input)));
        ZVAutoRelease<ZVStringRef> t_text;
        ASSERT_TRUE(ZVFiltersBase64Encode(t_data, t_text.Out()));
        EXPECT_EQ(t_case.expected, NativeOf(t_text)) << "input of " << t_case.input.size() << " bytes";
    }
}

TEST(FilterTest, Base64LinesHold72CharactersAndOnlyFullLinesEndInALineFeed)
{
    // The lengths give exactly one line, one line and a bit, exactly two lines, and several lines
    // with a partial one at the end.
    for (size_t t_length : {54u, 55u, 108u, 200u})
    {
        ZVAutoRelease<ZVDataRef> t_data(MakeData(SampleText(t_length)));
        ZVAutoRelease<ZVStringRef> t_text;
        ASSERT_TRUE(ZVFiltersBase64Encode(t_data, t_text.Out()));
        std::string t_encoded = NativeOf(t_text);
        // Each started group of three bytes makes four characters, and each full 72 characters add
        // one line feed. For 200 bytes that is 67 groups, 268 characters and 3 line feeds, so 271
        // in all.
        size_t t_chars = (t_length + 2) / 3 * 4;
        EXPECT_EQ(t_chars + t_chars / 72, t_encoded.size());
        // A full line takes 73 places with its line feed, so line feeds stand at 72, 145 and so
        // on, and nowhere else.
        for (size_t i = 0; i < t_encoded.size(); i++)
            EXPECT_EQ(i % 73 == 72, t_encoded[i] == '\n') << "at " << i << " of " << t_length;
    }
    // 55 bytes: one full line, then the last byte as two characters and two "=".
    ZVAutoRelease<ZVDataRef> t_data(MakeData(SampleText(55)));
    ZVAutoRelease<ZVStringRef> t_text;
    ASSERT_TRUE(ZVFiltersBase64Encode(t_data, t_text.Out()));
    std::string t_encoded = NativeOf(t_text);
    EXPECT_EQ(77u, t_encoded.size());
    // The first line fills places 0 to 72, so the last group stands at 73 to 76 and its padding
    // starts at 75.
    EXPECT_EQ("==", t_encoded.substr(75));
}

TEST(FilterTest, Base64DecodingSkipsStrayCharactersAndStopsAfterPadding)
{
    struct Case
    {
        std::string input;
        std::string expected;
    };
    // Stray characters are dropped before grouping, so "TW Fu" still makes one group. Padding ends
    // the whole decoding and not just its group, which is why "TQ==TWFu" gives "M" and not "MMan".
    const Case t_cases[] = {
        {"TWFu", "Man"},
        {"TW Fu\nTWE=", "ManMa"},
        {"TQ", "M"},          // two characters, no padding: one byte
        {"TWE", "Ma"},        // three characters: two bytes
        {"T", ""},            // one character spells nothing
        {"TQ==TWFu", "M"},    // the rest after a padded group is ignored
        {"TWE=TWFu", "Ma"},
        {std::string("TW\0Fu", 5), "M"}, // a NUL pads the group as "=" does
        {"", ""},
        {"!!!!", ""},
        {"AP/+", std::string("\x00\xFF\xFE", 3)},
    };
    for (const Case &t_case : t_cases)
    {
        ZVAutoRelease<ZVStringRef> t_text;
        // The length is passed on its own so that the row with a NUL inside reaches the decoder
        // whole.
        ASSERT_TRUE(ZVStringCreateWithNativeChars(t_case.input.data(), uint32_t(t_case.input.size()), t_text.Out()));
        ZVAutoRelease<ZVDataRef> t_data;
        ASSERT_TRUE(ZVFiltersBase64Decode(t_text, t_data.Out()));
        EXPECT_EQ(BytesOf(t_case.expected), BytesOf(t_data)) << "input '" << t_case.input << "'";
    }
}

TEST(FilterTest, Base64RoundTripsEveryByteAtEveryRemainder)
{
    Bytes t_all;
    for (int i = 0; i < 256; i++)
        t_all.push_back(uint8_t(i));
    // The lengths leave each remainder of 0, 1 and 2 on division by three, and 53 to 55 straddle
    // the 54-byte line. From 54 bytes on, the decoder also has to skip the line feeds the encoder
    // put in. None may exceed the 256 bytes in t_all.
    for (size_t t_length : {0u, 1u, 2u, 3u, 53u, 54u, 55u, 256u})
    {
        Bytes t_input(t_all.begin(), t_all.begin() + t_length);
        ZVAutoRelease<ZVDataRef> t_data(MakeData(t_input)), t_back;
        ZVAutoRelease<ZVStringRef> t_text;
        ASSERT_TRUE(ZVFiltersBase64Encode(t_data, t_text.Out()));
        ASSERT_TRUE(ZVFiltersBase64Decode(t_text, t_back.Out()));
        EXPECT_EQ(t_input, BytesOf(t_back)) << t_length << " bytes";
    }
}

// ---- gzip

TEST(FilterTest, CompressingNothingGivesAnEmptyFinalBlockAndAZeroTrailer)
{
    Bytes t_member = Compress({});
    // Ten header bytes, two bytes of deflate data and eight trailer bytes. The exact comparison
    // also fixes the header fields, so a change to what the compressor writes there fails here.
    const Bytes t_expected = {0x1F, 0x8B, 0x08, 0x00, 0, 0, 0, 0, 0x00, 0x03, 0x03, 0x00, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(t_expected, t_member);
    Bytes t_output;
    std::string t_message;
    ASSERT_TRUE(Decompress(t_member, t_output, t_message)) << t_message;
    EXPECT_TRUE(t_output.empty());
}

TEST(FilterTest, CompressedDataRoundTripsAndCarriesItsChecksumAndLength)
{
    // A fixed linear congruential sequence, wrapping at 32 bits, gives bytes that hardly compress
    // and are the same on each run. At 70000 bytes the input is longer than the 65535 that one
    // stored deflate block can hold.
    Bytes t_random(70000);
    uint32_t t_state = 12345;
    for (uint8_t &t_byte : t_random)
        t_state = t_state * 1103515245 + 12345, t_byte = uint8_t(t_state >> 16);
    for (const Bytes &t_input : {Bytes{'x'}, SampleText(1000), SampleText(3000000), t_random})
    {
        Bytes t_member = Compress(t_input);
        ZVAutoRelease<ZVDataRef> t_data(MakeData(t_member));
        EXPECT_TRUE(ZVFiltersIsCompressed(t_data));
        // A ten-byte header and an eight-byte trailer are the least a member can have. The check
        // also keeps the trailer offset below from wrapping.
        ASSERT_GE(t_member.size(), 18u);
        // zlib computes the checksum from the uncompressed input, independently of the filter, and
        // the trailer's first four bytes must spell it lowest byte first.
        uint32_t t_crc = uint32_t(crc32(0, t_input.data(), uInt(t_input.size())));
        size_t t_trailer = t_member.size() - 8;
        EXPECT_EQ(t_crc, uint32_t(t_member[t_trailer]) | uint32_t(t_member[t_trailer + 1]) << 8 |
                             uint32_t(t_member[t_trailer + 2]) << 16 | uint32_t(t_member[t_trailer + 3]) << 24);
        Bytes t_output;
        std::string t_message;
        ASSERT_TRUE(Decompress(t_member, t_output, t_message)) << t_message;
        EXPECT_EQ(t_input, t_output);
    }
}

TEST(FilterTest, DecompressionReadsZlibsOwnGzipMembersWithOptionalHeaderFields)
{
    Bytes t_input = SampleText(5000);
    // zlib's gzip writer with a name, a comment, an extra field and a header checksum.
    z_stream t_stream{};
    // Window bits of 31 mean the largest window, 15, plus 16, which asks zlib for a gzip wrapper
    // in place of its own.
    ASSERT_EQ(Z_OK, deflateInit2(&t_stream, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY));
    // An extra field holds subfields: two id bytes, a two-byte length with the low byte first,
    // here 2, and then that many data bytes.
    Bytef t_extra[] = {'Q', 'V', 2, 0, 'h', 'i'};
    char t_name[] = "cards.txt", t_comment[] = "a comment";
    gz_header t_header{};
    t_header.extra = t_extra;
    t_header.extra_len = sizeof t_extra;
    t_header.name = reinterpret_cast<Bytef *>(t_name);
    t_header.comment = reinterpret_cast<Bytef *>(t_comment);
    t_header.hcrc = 1;
    // This has to come after deflateInit2 and before the first deflate. zlib keeps the pointers,
    // so the header and the three arrays must stay alive until the header has been written.
    ASSERT_EQ(Z_OK, deflateSetHeader(&t_stream, &t_header));
    Bytes t_member(deflateBound(&t_stream, uLong(t_input.size())) + 64);
    t_stream.next_in = t_input.data();
    t_stream.avail_in = uInt(t_input.size());
    t_stream.next_out = t_member.data();
    t_stream.avail_out = uInt(t_member.size());
    // The buffer holds the whole member, so one call with Z_FINISH must reach the end of the
    // stream.
    ASSERT_EQ(Z_STREAM_END, deflate(&t_stream, Z_FINISH));
    t_member.resize(t_stream.total_out);
    deflateEnd(&t_stream);
    // The flag byte shows that zlib wrote all four optional parts: header checksum 2, extra field
    // 4, name 8 and comment 16 add up to 0x1E.
    ASSERT_EQ(0x1E, t_member[3]);

    Bytes t_output;
    std::string t_message;
    ASSERT_TRUE(Decompress(t_member, t_output, t_message)) << t_message;
    EXPECT_EQ(t_input, t_output);

    // The same member with its header checksum spoilt.
    Bytes t_spoilt = t_member;
    // The checksum follows the fixed header, the extra field's two-byte length, the extra field,
    // the name and the comment. The sizeof of each text counts its ending NUL, which gzip stores
    // too: 10 + 2 + 6 + 10 + 10 = 38.
    size_t t_hcrc = 10 + 2 + sizeof t_extra + sizeof t_name + sizeof t_comment;
    t_spoilt[t_hcrc] ^= 0x01;
    EXPECT_FALSE(Decompress(t_spoilt, t_output, t_message));
    EXPECT_EQ("gzip header checksum does not match", t_message);
}

TEST(FilterTest, ConcatenatedMembersDecompressToTheConcatenatedData)
{
    Bytes t_first = SampleText(4000), t_second = BytesOf("and the second part");
    Bytes t_members = Compress(t_first), t_more = Compress(t_second);
    // Each member keeps its own header and trailer, so the decoder must begin afresh after the
    // first trailer.
    t_members.insert(t_members.end(), t_more.begin(), t_more.end());
    Bytes t_output;
    std::string t_message;
    ASSERT_TRUE(Decompress(t_members, t_output, t_message)) << t_message;
    Bytes t_expected = t_first;
    t_expected.insert(t_expected.end(), t_second.begin(), t_second.end());
    EXPECT_EQ(t_expected, t_output);
}

// The largest block asked of the allocator while the hook is set.
size_t s_largest_request = 0;
// It only measures and answers false for each request. The test that uses it still expects
// decompression to get as far as its own length error.
bool RecordRequest(size_t p_size)
{
    if (p_size > s_largest_request)
        s_largest_request = p_size;
    return false;
}

TEST(FilterTest, DecompressionRefusesDamagedInputWithAClearError)
{
    Bytes t_good = Compress(SampleText(20000));
    // The trailer holds the checksum at this offset and the uncompressed length four bytes later,
    // so each can be damaged by itself.
    size_t t_trailer = t_good.size() - 8;

    Bytes t_crc = t_good;
    t_crc[t_trailer] ^= 0xFF;
    Bytes t_longer = t_good;
    StoreLittleEndian32(t_longer, t_trailer + 4, 20001);
    Bytes t_shorter = t_good;
    StoreLittleEndian32(t_shorter, t_trailer + 4, 19999);
    Bytes t_cut(t_good.begin(), t_good.begin() + long(t_good.size() / 2));
    // Keeps the deflate data whole but only three of the eight trailer bytes.
    Bytes t_no_trailer(t_good.begin(), t_good.begin() + long(t_trailer + 3));
    Bytes t_damaged = t_good;
    // This member has no optional header fields, so its deflate data starts at byte 10. The low
    // three bits there are the final-block mark and the two-bit block type.
    t_damaged[10] = 0xFF; // block type 3 does not exist
    Bytes t_trailing = t_good;
    t_trailing.insert(t_trailing.end(), {0, 0, 0, 0});
    // The flags announce a name, but no zero byte ends it. At 20 bytes the input is long enough to
    // get past the check that gives the "too short" message.
    Bytes t_name = {0x1F, 0x8B, 0x08, 0x08, 0, 0, 0, 0, 0, 3, 'n', 'a', 'm', 'e', 'l', 'e', 's', 's', 1, 2};
    // The extra field claims 0xFFFF bytes, 65535, in an input of 20, so the length must be checked
    // before it is used to skip ahead.
    Bytes t_extra = {0x1F, 0x8B, 0x08, 0x04, 0, 0, 0, 0, 0, 3, 0xFF, 0xFF, 3, 0, 0, 0, 0, 0, 0, 0};
    Bytes t_reserved = Compress({});
    t_reserved[3] = 0x20;

    struct Case
    {
        const char *what;
        // Refers to the vectors above without copying them. The rows that build a temporary are
        // still valid in the loop, because brace-initialising an aggregate extends the temporary's
        // life to that of the array.
        const Bytes &input;
        const char *message;
    };
    const Case t_cases[] = {
        {"checksum", t_crc, "gzip data is damaged: checksum does not match"},
        {"trailer names more bytes", t_longer, "gzip data is damaged: length does not match"},
        {"trailer names fewer bytes", t_shorter, "gzip data is damaged: length does not match"},
        {"cut in half", t_cut, "gzip data is truncated"},
        {"trailer cut short", t_no_trailer, "gzip data is truncated"},
        {"bad block type", t_damaged, "gzip data is damaged: invalid block type"},
        {"bytes after the member", t_trailing, "gzip data is followed by bytes that are not gzip data"},
        {"name without its end", t_name, "gzip header is truncated"},
        {"extra field beyond the end", t_extra, "gzip header is truncated"},
        {"reserved flag", t_reserved, "gzip header has reserved flags set"},
        {"too short", Bytes{0x1F, 0x8B, 0x08}, "gzip data is shorter than its header and trailer"},
        {"not gzip", BytesOf("plain text, not compressed"), "data is not in gzip form"},
    };
    for (const Case &t_case : t_cases)
    {
        Bytes t_output;
        std::string t_message;
        EXPECT_FALSE(Decompress(t_case.input, t_output, t_message)) << t_case.what;
        EXPECT_EQ(t_case.message, t_message) << t_case.what;
    }
}

TEST(FilterTest, ATinyInputWhoseTrailerAsksForGigabytesAllocatesLittleAndFails)
{
    // An empty deflate stream whose trailer claims 4 GiB - 1 bytes: 20 bytes in all.
    Bytes t_member = Compress({});
    StoreLittleEndian32(t_member, t_member.size() - 4, 0xFFFFFFFF);
    ASSERT_EQ(20u, t_member.size());
    // The counter is shared, so an earlier use must not count here.
    s_largest_request = 0;
    ZVMemorySetFailureHook(RecordRequest);
    Bytes t_output;
    std::string t_message;
    bool t_success = Decompress(t_member, t_output, t_message);
    // The hook comes off before the checks, so it is gone whatever they find.
    ZVMemorySetFailureHook(nullptr);
    EXPECT_FALSE(t_success);
    EXPECT_EQ("gzip data is damaged: length does not match", t_message);
    // The output buffer must therefore grow with the data actually produced and not be sized from
    // the length the trailer claims.
    EXPECT_LT(s_largest_request, size_t(64 * 1024));
}

TEST(FilterTest, TheGzipTestLooksAtTheFirstFourBytesOnly)
{
    struct Case
    {
        Bytes input;
        bool expected;
    };
    // The nine-byte row begins with the same four bytes as the first row and is still refused, so
    // the input must also be long enough to hold a header.
    const Case t_cases[] = {
        {{0x1F, 0x8B, 0x08, 0x00, 0, 0, 0, 0, 0, 3}, true},
        {{0x1F, 0x8B, 0x08, 0x1F, 0, 0, 0, 0, 0, 3}, true},
        {{0x1F, 0x8B, 0x08, 0x40, 0, 0, 0, 0, 0, 3}, false},
        {{0x1F, 0x8B, 0x07, 0x00, 0, 0, 0, 0, 0, 3}, false},
        {{0x1F, 0x8B, 0x08, 0x00, 0, 0, 0, 0, 0}, false},
        {{}, false},
    };
    for (const Case &t_case : t_cases)
    {
        ZVAutoRelease<ZVDataRef> t_data(MakeData(t_case.input));
        EXPECT_EQ(t_case.expected, ZVFiltersIsCompressed(t_data)) << t_case.input.size() << " bytes";
    }
}

// ---- URL encoding

TEST(FilterTest, UrlEncodingFollowsTheTable)
{
    struct Case
    {
        std::string input;
        std::string expected;
    };
    // Text outside ASCII is escaped byte by byte in UTF-8, so the three-byte euro sign makes three
    // escapes. A line feed goes out as CR LF, while a lone CR stays a single %0D.
    const Case t_cases[] = {
        {"", ""},
        {"a b", "a+b"},
        {"/", "%2F"},
        {"line\nend", "line%0D%0Aend"},
        {"\r", "%0D"},
        {"AZaz09*-._", "AZaz09*-._"},
        {"~!?&=%+", "%7E%21%3F%26%3D%25%2B"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"\xC3\xBF", "%C3%BF"},
        {"\xE2\x82\xAC", "%E2%82%AC"},
    };
    for (const Case &t_case : t_cases)
    {
        ZVAutoRelease<ZVStringRef> t_input(MakeUtf8String(t_case.input)), t_output;
        ASSERT_TRUE(ZVFiltersUrlEncode(t_input, t_output.Out()));
        EXPECT_EQ(t_case.expected, NativeOf(t_output)) << "input '" << t_case.input << "'";
    }
}

TEST(FilterTest, UrlEncodingOfEveryAsciiCharacterMatchesItsRule)
{
    for (int c = 0; c < 128; c++)
    {
        char t_char = char(c);
        ZVAutoRelease<ZVStringRef> t_input, t_output;
        ASSERT_TRUE(ZVStringCreateWithNativeChars(&t_char, 1, t_input.Out()));
        ASSERT_TRUE(ZVFiltersUrlEncode(t_input, t_output.Out()));
        std::string t_expected;
        if (isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_')
            t_expected = std::string(1, t_char);
        else if (c == ' ')
            t_expected = "+";
        else if (c == '\n')
            t_expected = "%0D%0A";
        else
        {
            // Room for the percent sign, two hex digits and the NUL, which is enough because c
            // stays below 128.
            char t_hex[4];
            snprintf(t_hex, sizeof t_hex, "%%%02X", c);
            t_expected = t_hex;
        }
        EXPECT_EQ(t_expected, NativeOf(t_output)) << "character " << c;
    }
}

TEST(FilterTest, UrlDecodingUndoesTheEncodingAndNormalisesLineEnds)
{
    struct Case
    {
        std::string input;
        std::string expected;
    };
    // In "%zA" the z counts as 0, so the value is 0 * 16 + 10, a line feed. A percent sign with
    // fewer than two characters after it is kept as it stands.
    const Case t_cases[] = {
        {"a+b", "a b"},
        {"a%2Fb%2f", "a/b/"},
        {"%0D%0A", "\n"},
        {"one\r\ntwo\rthree\n", "one\ntwo\nthree\n"},
        {"caf%C3%A9", "caf\xC3\xA9"},
        {"%zA", "\n"}, // a character that is no digit counts as 0
        {"50%", "50%"},
        {"50%4", "50%4"},
        {"plain", "plain"},
    };
    for (const Case &t_case : t_cases)
    {
        ZVAutoRelease<ZVStringRef> t_input, t_output;
        ASSERT_TRUE(ZVStringCreateWithNativeChars(t_case.input.data(), uint32_t(t_case.input.size()), t_input.Out()));
        ASSERT_TRUE(ZVFiltersUrlDecode(t_input, t_output.Out()));
        // Read as UTF-8, since decoded text may hold characters outside the native set.
        EXPECT_EQ(t_case.expected, Utf8Of(t_output)) << "input '" << t_case.input << "'";
    }
}

TEST(FilterTest, UrlEncodingRoundTripsTextOutsideAscii)
{
    // The literal is split after \x9F because a hex escape runs on over hex digits and would take
    // in the e that follows. The text mixes two-, three- and four-byte characters with a line
    // feed, which leaves as CR LF and must come back as one line feed.
    const std::string t_text = "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln\n\xE2\x82\xAC 5 & \xF0\x9F\x98\x80";
    ZVAutoRelease<ZVStringRef> t_input(MakeUtf8String(t_text)), t_encoded, t_decoded;
    ASSERT_TRUE(ZVFiltersUrlEncode(t_input, t_encoded.Out()));
    ASSERT_TRUE(ZVFiltersUrlDecode(t_encoded, t_decoded.Out()));
    EXPECT_EQ(t_text, Utf8Of(t_decoded));
}
} // namespace
