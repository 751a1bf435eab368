// Base64, gzip and URL encoding.
#include "foundation/filter.h"

#include <array>
#include <cstring>

#include <zlib.h>

#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_format.h"

// ---- The byte buffer

ZVByteBuffer::~ZVByteBuffer()
{
    // Frees whatever block was not handed on by one of the Take methods, which is what lets the
    // filters return early on failure.
    ZVMemoryDeallocate(m_bytes);
}

// Drops the old block first, so its contents are lost and a failed allocation leaves the buffer
// empty. The new bytes are for the caller to fill.
bool ZVByteBuffer::Allocate(uint32_t p_length)
{
    ZVMemoryDeallocate(m_bytes);
    m_bytes = nullptr;
    m_length = 0;
    if (!ZVMemoryAllocate(p_length, m_bytes))
        return false;
    m_length = p_length;
    return true;
}

bool ZVByteBuffer::Resize(uint32_t p_length)
{
    byte_t *t_bytes;
    // The result goes to a local first: when reallocation fails, m_bytes still names the old block
    // and the destructor can free it.
    if (!ZVMemoryReallocate(m_bytes, p_length, t_bytes))
        return false;
    m_bytes = t_bytes;
    m_length = p_length;
    return true;
}

// Hands the block over without copying it. If the data value cannot be made, the members stay as
// they were and the buffer still owns the block.
bool ZVByteBuffer::TakeAsData(ZVDataRef &r_data)
{
    if (m_length == 0)
    {
        r_data = ZVValueRetain(kZVEmptyData);
        ZVMemoryDeallocate(m_bytes);
    }
    else if (!ZVDataCreateWithBytesAndRelease(m_bytes, m_length, r_data))
        return false;
    // Ownership has moved, or the block was freed above; clearing the members keeps the destructor
    // from freeing it a second time.
    m_bytes = nullptr;
    m_length = 0;
    return true;
}

bool ZVByteBuffer::TakeAsNativeString(ZVStringRef &r_string)
{
    // No bytes means the shared empty string, and the block, which may exist even at length 0, is
    // freed here because no value takes it.
    if (m_length == 0)
    {
        r_string = ZVValueRetain(kZVEmptyString);
        ZVMemoryDeallocate(m_bytes);
    }
    else if (!ZVStringCreateWithNativeCharsAndRelease(reinterpret_cast<char_t *>(m_bytes), m_length, r_string))
        return false;
    m_bytes = nullptr;
    m_length = 0;
    return true;
}

namespace
{
// ---- Base64 (RFC 4648's standard alphabet)

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of each byte as a base64 character, or -1.
constexpr std::array<int8_t, 256> MakeBase64Values()
{
    std::array<int8_t, 256> t_values{};
    // Each entry starts as -1 because 0 is a real value, that of "A".
    for (int i = 0; i < 256; i++)
        t_values[size_t(i)] = -1;
    // Stops at 64 so that the terminating NUL of the alphabet does not get a value.
    for (int i = 0; i < 64; i++)
        t_values[uint8_t(kBase64Alphabet[i])] = int8_t(i);
    return t_values;
}
constexpr std::array<int8_t, 256> kBase64Values = MakeBase64Values();

// 54 input bytes make one line of 72 characters.
constexpr uint32_t kBase64LineLength = 72;

// ---- URL encoding

struct UrlReplacement
{
    uint8_t length;
    // The longest replacement has 6 characters; length, not a terminator, says how many count.
    char text[7];
};

// Bytes that stand for themselves in the encoded text. "+" and "%" are not among them, since both
// have a meaning to the decoder.
constexpr bool UrlKeepsByte(int p_byte)
{
    return (p_byte >= 'A' && p_byte <= 'Z') || (p_byte >= 'a' && p_byte <= 'z') || (p_byte >= '0' && p_byte <= '9') ||
           p_byte == '*' || p_byte == '-' || p_byte == '.' || p_byte == '_';
}

// The replacement text of every byte value.
constexpr std::array<UrlReplacement, 256> MakeUrlTable()
{
    const char t_hex[] = "0123456789ABCDEF";
    std::array<UrlReplacement, 256> t_table{};
    for (int b = 0; b < 256; b++)
    {
        // A space becomes "+", so a real plus sign has to be escaped: byte 0x2B gives "%2B". A
        // line feed is widened to the pair "%0D%0A", which the decoder folds back into one line
        // feed.
        UrlReplacement &t_entry = t_table[size_t(b)];
        if (UrlKeepsByte(b))
            t_entry = {1, {char(b)}};
        else if (b == ' ')
            t_entry = {1, {'+'}};
        else if (b == '\n')
            t_entry = {6, {'%', '0', 'D', '%', '0', 'A'}};
        else
            t_entry = {3, {'%', t_hex[b >> 4], t_hex[b & 15]}};
    }
    return t_table;
}
constexpr std::array<UrlReplacement, 256> kUrlTable = MakeUrlTable();

// A character that is no hex digit counts as 0, so the decoder never fails on a malformed escape:
// "%G5" yields byte 0x05.
int HexDigitValue(char_t p_char)
{
    if (p_char >= '0' && p_char <= '9')
        return p_char - '0';
    if (p_char >= 'a' && p_char <= 'f')
        return p_char - 'a' + 10;
    if (p_char >= 'A' && p_char <= 'F')
        return p_char - 'A' + 10;
    return 0;
}

// ---- gzip (the member layout of RFC 1952)

constexpr uint32_t kGzipHeaderSize = 10;
// A CRC-32 of the uncompressed bytes followed by their length, each 4 bytes with the low byte
// first.
constexpr uint32_t kGzipTrailerSize = 8;
constexpr byte_t kGzipFlagHeaderCrc = 0x02;
constexpr byte_t kGzipFlagExtra = 0x04;
constexpr byte_t kGzipFlagName = 0x08;
constexpr byte_t kGzipFlagComment = 0x10;
// The lowest flag bit is neither reserved nor handled: it only hints that the content is text, and
// the header reader ignores it.
constexpr byte_t kGzipFlagsReserved = 0xE0;
// The first output block takes the trailer's word only up to this many times the input (plus a little), so
// that a trailer that lies cannot make a small input reserve a large block; typical text and scripts
// inflate to less, and anything beyond grows as inflate produces it.
constexpr uint64_t kFirstBlockRatio = 8;
constexpr uint64_t kFirstBlockExtra = 4096;
// Inflate fills the output in slices of this size, so that each slice is checksummed while it is in cache.
constexpr uint32_t kInflateSlice = 256 * 1024;

// Assembles the value byte by byte, so neither the alignment of the pointer nor the byte order of
// the machine matters.
uint32_t ReadLittleEndian32(const byte_t *p_bytes)
{
    return uint32_t(p_bytes[0]) | uint32_t(p_bytes[1]) << 8 | uint32_t(p_bytes[2]) << 16 | uint32_t(p_bytes[3]) << 24;
}

void WriteLittleEndian32(byte_t *p_bytes, uint32_t p_value)
{
    p_bytes[0] = byte_t(p_value);
    p_bytes[1] = byte_t(p_value >> 8);
    p_bytes[2] = byte_t(p_value >> 16);
    p_bytes[3] = byte_t(p_value >> 24);
}

bool GzipFail(const char *p_reason)
{
    // Always false, so a caller can return the result or assign it to its success flag.
    return ZVErrorThrowGeneric(ZVSTR(p_reason));
}

// Inflate's own word for what it found wrong, when it has one.
bool GzipFailDamaged(const char *p_detail)
{
    if (p_detail == nullptr)
        return GzipFail("gzip data is damaged");
    ZVAutoRelease<ZVStringRef> t_reason;
    if (!ZVStringFormat(t_reason.Out(), "gzip data is damaged: %s", p_detail))
        return false;
    return ZVErrorThrowGeneric(t_reason);
}

// Checks one member's header, each field against what remains, and answers where its deflate data starts.
bool GzipReadHeader(const byte_t *p_bytes, uint32_t p_length, bool p_first, uint32_t &r_start)
{
    // The length is tested first, which keeps the three byte reads inside the input.
    if (p_length < kGzipHeaderSize || p_bytes[0] != 0x1F || p_bytes[1] != 0x8B || p_bytes[2] != 0x08)
    {
        // After the first member the same mismatch means trailing bytes, not a wrong kind of
        // input, and is reported that way.
        if (!p_first)
            return GzipFail("gzip data is followed by bytes that are not gzip data");
        if (p_length < kGzipHeaderSize)
            return GzipFail("gzip data is shorter than its header");
        return GzipFail("data is not in gzip form");
    }
    byte_t t_flags = p_bytes[3];
    if ((t_flags & kGzipFlagsReserved) != 0)
        return GzipFail("gzip header has reserved flags set");
    uint32_t t_position = kGzipHeaderSize;
    if ((t_flags & kGzipFlagExtra) != 0)
    {
        // t_position never exceeds p_length here, so the subtraction cannot wrap; adding 2 to the
        // position and comparing could.
        if (p_length - t_position < 2)
            return GzipFail("gzip header is truncated");
        uint32_t t_extra = uint32_t(p_bytes[t_position]) | uint32_t(p_bytes[t_position + 1]) << 8;
        t_position += 2;
        if (p_length - t_position < t_extra)
            return GzipFail("gzip header is truncated");
        t_position += t_extra;
    }
    // The order is fixed by the format: extra field, name, comment, then the header checksum. Name
    // and comment each end in a NUL, which the search must find within the remaining input.
    for (byte_t t_flag : {kGzipFlagName, kGzipFlagComment})
    {
        if ((t_flags & t_flag) == 0)
            continue;
        const void *t_nul = memchr(p_bytes + t_position, 0, p_length - t_position);
        if (t_nul == nullptr)
            return GzipFail("gzip header is truncated");
        t_position = uint32_t(static_cast<const byte_t *>(t_nul) - p_bytes) + 1;
    }
    if ((t_flags & kGzipFlagHeaderCrc) != 0)
    {
        if (p_length - t_position < 2)
            return GzipFail("gzip header is truncated");
        uint32_t t_stored = uint32_t(p_bytes[t_position]) | uint32_t(p_bytes[t_position + 1]) << 8;
        // The header checksum is the low 16 bits of the CRC-32 over everything before it, so it is
        // computed before the position moves past the stored value.
        if ((crc32(0, p_bytes, t_position) & 0xFFFF) != t_stored)
            return GzipFail("gzip header checksum does not match");
        t_position += 2;
    }
    r_start = t_position;
    return true;
}

// The output block of the decompressor: it grows only as inflate fills it.
struct InflateOutput
{
    ZVByteBuffer buffer;
    uint32_t length = 0;

    // Doubles the block, starting at 4096 and clamped to the largest 32-bit size: 2 GiB would
    // double to 4294967296 and becomes 4294967295. Only a block already at that limit is refused.
    bool Grow()
    {
        uint64_t t_capacity = buffer.GetLength();
        if (t_capacity == UINT32_MAX)
            return GzipFail("gzip data expands beyond the largest data value");
        t_capacity = t_capacity < 4096 ? 4096 : t_capacity * 2;
        if (t_capacity > UINT32_MAX)
            t_capacity = UINT32_MAX;
        return buffer.Resize(uint32_t(t_capacity));
    }
};

// Inflates one member's deflate data to its end, appending to the output; answers how many input bytes
// the deflate data took.
bool GzipInflateMember(z_stream &x_stream, const byte_t *p_input, uint32_t p_available, InflateOutput &x_output,
                       uint32_t &r_crc, uint32_t &r_consumed)
{
    // zlib's input pointer is not const in this declaration; inflate only reads through it.
    x_stream.next_in = const_cast<Bytef *>(p_input);
    x_stream.avail_in = p_available;
    uint32_t t_crc = crc32(0, nullptr, 0);
    uint32_t t_start_in = p_available;
    for (;;)
    {
        // Growing may move the block, so the output pointer is worked out again below on every
        // turn instead of being carried over.
        if (x_output.length == x_output.buffer.GetLength() && !x_output.Grow())
            return false;
        uint32_t t_room = x_output.buffer.GetLength() - x_output.length;
        uint32_t t_slice = t_room < kInflateSlice ? t_room : kInflateSlice;
        byte_t *t_out = x_output.buffer.GetBytes() + x_output.length;
        x_stream.next_out = t_out;
        x_stream.avail_out = t_slice;
        int t_result = inflate(&x_stream, Z_NO_FLUSH);
        // inflate lowers avail_out by what it wrote. Only those bytes enter the checksum and the
        // length, before the result code is looked at.
        uint32_t t_made = t_slice - x_stream.avail_out;
        t_crc = crc32(t_crc, t_out, t_made);
        x_output.length += t_made;
        if (t_result == Z_STREAM_END)
            break;
        if (t_result == Z_MEM_ERROR)
            return ZVErrorThrowOutOfMemory();
        // Z_BUF_ERROR means no progress was possible, which is not damage in itself: the test
        // below tells missing input from a full slice, and a full slice just leads to another
        // turn.
        if (t_result != Z_OK && t_result != Z_BUF_ERROR)
            return GzipFailDamaged(x_stream.msg);
        // There was room for output, so inflate stopped for want of input: the data was cut short.
        if (x_stream.avail_in == 0 && x_stream.avail_out != 0)
            return GzipFail("gzip data is truncated");
    }
    r_crc = t_crc;
    // What inflate left unread belongs to the trailer or the next member: with 100 bytes available
    // and 8 left over, 92 were consumed.
    r_consumed = t_start_in - x_stream.avail_in;
    return true;
}
} // namespace

// ---- Base64

bool ZVFiltersBase64Encode(ZVDataRef p_data, ZVStringRef &r_string)
{
    const byte_t *t_bytes = ZVDataGetBytePtr(p_data);
    uint32_t t_length = ZVDataGetLength(p_data);
    // Every started group of 3 bytes gives 4 characters, and every full line adds a line feed. For
    // 54 bytes that is 72 + 1 = 73, for 55 bytes 76 + 1 = 77. The sums are 64-bit because they can
    // pass 32 bits.
    uint64_t t_chars = (uint64_t(t_length) + 2) / 3 * 4;
    uint64_t t_size = t_chars + t_chars / kBase64LineLength;
    // Besides protecting the allocation size, this limit keeps the input short enough that the
    // loop's i += 3 cannot wrap.
    if (t_size > UINT32_MAX)
        return ZVErrorThrowOutOfMemory();
    if (t_size == 0)
    {
        r_string = ZVValueRetain(kZVEmptyString);
        return true;
    }
    ZVByteBuffer t_buffer;
    if (!t_buffer.Allocate(uint32_t(t_size)))
        return false;
    byte_t *t_out = t_buffer.GetBytes();
    uint32_t t_line = 0;
    for (uint32_t i = 0; i < t_length; i += 3)
    {
        uint32_t t_left = t_length - i;
        // Up to 3 bytes are packed into 24 bits and read out as four 6-bit values, missing bytes
        // counting as zero. The single byte 0x4D gives 0x4D0000, so 19 and 16 are written as "TQ"
        // and two "=" fill the group.
        uint32_t t_group = uint32_t(t_bytes[i]) << 16;
        if (t_left > 1)
            t_group |= uint32_t(t_bytes[i + 1]) << 8;
        if (t_left > 2)
            t_group |= t_bytes[i + 2];
        *t_out++ = byte_t(kBase64Alphabet[t_group >> 18]);
        *t_out++ = byte_t(kBase64Alphabet[(t_group >> 12) & 63]);
        *t_out++ = t_left > 1 ? byte_t(kBase64Alphabet[(t_group >> 6) & 63]) : byte_t('=');
        *t_out++ = t_left > 2 ? byte_t(kBase64Alphabet[t_group & 63]) : byte_t('=');
        t_line += 4;
        // The line feed follows each full line, including one that ends the text.
        if (t_line == kBase64LineLength)
        {
            *t_out++ = '\n';
            t_line = 0;
        }
    }
    return t_buffer.TakeAsNativeString(r_string);
}

bool ZVFiltersBase64Decode(ZVStringRef p_string, ZVDataRef &r_data)
{
    uint32_t t_length;
    const char_t *t_chars = ZVStringGetNativeCharPtrAndLength(p_string, t_length);
    if (t_chars == nullptr)
        return false;
    ZVByteBuffer t_buffer;
    // Whole groups of 4 give 3 bytes each, and the extra 3 cover an incomplete last group. Length
    // 7 reserves 6 bytes and needs at most 5.
    if (!t_buffer.Allocate(t_length / 4 * 3 + 3))
        return false;
    byte_t *t_out = t_buffer.GetBytes();
    uint32_t i = 0;
    bool t_padded = false;
    while (!t_padded && i < t_length)
    {
        uint32_t t_values[4];
        uint32_t t_count = 0;
        while (t_count < 4)
        {
            // The input ending inside a group pads the rest of it.
            if (i == t_length)
            {
                t_padded = true;
                break;
            }
            char_t t_char = t_chars[i++];
            if (t_char == '=' || t_char == '\0')
            {
                t_padded = true;
                break;
            }
            // Characters outside the alphabet, such as line ends and spaces, are skipped and do
            // not count towards the group.
            int8_t t_value = kBase64Values[uint8_t(t_char)];
            if (t_value >= 0)
                t_values[t_count++] = uint32_t(t_value);
        }
        // Two characters are needed for the first byte, three for the second, four for the third;
        // a lone leftover character gives nothing. For "TQ==" the values 19 and 16 give 76 | 1 =
        // 77, which is 0x4D. Padding of either kind ends the outer loop, so text after it is
        // ignored.
        if (t_count >= 2)
            *t_out++ = byte_t(t_values[0] << 2 | t_values[1] >> 4);
        if (t_count >= 3)
            *t_out++ = byte_t(t_values[1] << 4 | t_values[2] >> 2);
        if (t_count == 4)
            *t_out++ = byte_t(t_values[2] << 6 | t_values[3]);
    }
    uint32_t t_written = uint32_t(t_out - t_buffer.GetBytes());
    if (t_written == 0)
    {
        r_data = ZVValueRetain(kZVEmptyData);
        return true;
    }
    // The reserved size was an upper estimate; the block must be cut to what was written because
    // its length becomes the length of the data value.
    if (!t_buffer.Resize(t_written))
        return false;
    return t_buffer.TakeAsData(r_data);
}

// ---- gzip

bool ZVFiltersCompress(ZVDataRef p_data, ZVDataRef &r_data)
{
    const byte_t *t_bytes = ZVDataGetBytePtr(p_data);
    uint32_t t_length = ZVDataGetLength(p_data);

    z_stream t_stream;
    memset(&t_stream, 0, sizeof t_stream);
    // The negative window size asks zlib for bare deflate data, so the gzip header and trailer
    // around it are written here by hand.
    if (deflateInit2(&t_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return ZVErrorThrowOutOfMemory();
    // The bound covers incompressible input, so one deflate call always finishes.
    uint64_t t_size = uint64_t(deflateBound(&t_stream, t_length)) + kGzipHeaderSize + kGzipTrailerSize;
    ZVByteBuffer t_buffer;
    if (t_size > UINT32_MAX || !t_buffer.Allocate(uint32_t(t_size)))
    {
        deflateEnd(&t_stream);
        return t_size > UINT32_MAX ? ZVErrorThrowOutOfMemory() : false;
    }

    // Header: identification, deflate, no flags, no time, no extra flags, OS "Unix".
    static const byte_t kHeader[kGzipHeaderSize] = {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03};
    memcpy(t_buffer.GetBytes(), kHeader, kGzipHeaderSize);
    t_stream.next_in = const_cast<Bytef *>(t_bytes);
    t_stream.avail_in = t_length;
    t_stream.next_out = t_buffer.GetBytes() + kGzipHeaderSize;
    // The 8 bytes of the trailer are held back from deflate, so there is room for them wherever
    // the compressed data ends.
    t_stream.avail_out = uint32_t(t_size) - kGzipHeaderSize - kGzipTrailerSize;
    int t_result = deflate(&t_stream, Z_FINISH);
    uint32_t t_deflated = uint32_t(t_stream.total_out);
    deflateEnd(&t_stream);
    if (t_result != Z_STREAM_END)
        return false;

    byte_t *t_trailer = t_buffer.GetBytes() + kGzipHeaderSize + t_deflated;
    // Both trailer words describe the uncompressed input. An empty value still makes a complete
    // member, with checksum 0 and length 0.
    WriteLittleEndian32(t_trailer, uint32_t(crc32(crc32(0, nullptr, 0), t_bytes, t_length)));
    WriteLittleEndian32(t_trailer + 4, t_length);
    if (!t_buffer.Resize(kGzipHeaderSize + t_deflated + kGzipTrailerSize))
        return false;
    return t_buffer.TakeAsData(r_data);
}

// Looks only at the fixed start of the header, so a true answer does not promise that
// ZVFiltersDecompress will succeed. The length test comes first because an empty value has no
// bytes to read.
bool ZVFiltersIsCompressed(ZVDataRef p_data)
{
    const byte_t *t_bytes = ZVDataGetBytePtr(p_data);
    return ZVDataGetLength(p_data) >= kGzipHeaderSize && t_bytes[0] == 0x1F && t_bytes[1] == 0x8B &&
           t_bytes[2] == 0x08 && (t_bytes[3] & kGzipFlagsReserved) == 0;
}

bool ZVFiltersDecompress(ZVDataRef p_data, ZVDataRef &r_data)
{
    const byte_t *t_bytes = ZVDataGetBytePtr(p_data);
    uint32_t t_length = ZVDataGetLength(p_data);
    // This also makes sure the last 4 bytes exist before they are read for the size hint below.
    if (t_length < kGzipHeaderSize + kGzipTrailerSize)
        return GzipFail("gzip data is shorter than its header and trailer");

    // The last member's trailer names its length, which is usually the whole output: it sizes the first
    // block within the bound above. It is not trusted for anything else.
    InflateOutput t_output;
    uint64_t t_hint = ReadLittleEndian32(t_bytes + t_length - 4);
    // For 100 input bytes the limit is 100 * 8 + 4096 = 4896, so a trailer claiming a billion
    // bytes still starts with a block of 4897.
    uint64_t t_most = uint64_t(t_length) * kFirstBlockRatio + kFirstBlockExtra;
    if (t_hint > t_most)
        t_hint = t_most;
    // One spare byte lets inflate see the end of the stream without another growth.
    t_hint += 1;
    if (t_hint > UINT32_MAX)
        t_hint = UINT32_MAX;
    if (!t_output.buffer.Allocate(uint32_t(t_hint)))
        return false;

    z_stream t_stream;
    memset(&t_stream, 0, sizeof t_stream);
    if (inflateInit2(&t_stream, -15) != Z_OK)
        return ZVErrorThrowOutOfMemory();

    // Members follow one another; each is checked whole before the next is read.
    bool t_success = true;
    uint32_t t_position = 0;
    // From here to inflateEnd, failures leave the loop by break or through t_success instead of
    // returning, so that the inflate state is freed on every path.
    while (t_success && t_position < t_length)
    {
        uint32_t t_start = 0;
        if (!GzipReadHeader(t_bytes + t_position, t_length - t_position, t_position == 0, t_start))
        {
            t_success = false;
            break;
        }
        t_position += t_start;
        // Members share one output block, so the start of each is noted to compare its own length
        // with its trailer.
        uint32_t t_member_start = t_output.length;
        uint32_t t_crc = 0, t_consumed = 0;
        // One inflate state serves all members; the reset makes each start without the history of
        // the one before.
        if (inflateReset(&t_stream) != Z_OK ||
            !GzipInflateMember(t_stream, t_bytes + t_position, t_length - t_position, t_output, t_crc, t_consumed))
        {
            t_success = false;
            break;
        }
        t_position += t_consumed;
        // Fewer than 8 bytes left means the trailer itself was cut off; the reads below depend on
        // this check.
        if (t_length - t_position < kGzipTrailerSize)
        {
            t_success = GzipFail("gzip data is truncated");
            break;
        }
        if (ReadLittleEndian32(t_bytes + t_position) != t_crc)
            t_success = GzipFail("gzip data is damaged: checksum does not match");
        else if (ReadLittleEndian32(t_bytes + t_position + 4) != t_output.length - t_member_start)
            t_success = GzipFail("gzip data is damaged: length does not match");
        t_position += kGzipTrailerSize;
    }
    inflateEnd(&t_stream);
    if (!t_success)
        return false;

    // A member may legitimately hold nothing. The block is then left to its owner to free, and the
    // shared empty value is returned.
    if (t_output.length == 0)
    {
        r_data = ZVValueRetain(kZVEmptyData);
        return true;
    }
    // The data value takes the block trimmed to what inflate made.
    return t_output.buffer.Resize(t_output.length) && t_output.buffer.TakeAsData(r_data);
}

// ---- URL encoding

bool ZVFiltersUrlEncode(ZVStringRef p_string, ZVStringRef &r_string)
{
    // This block is owned by hand, unlike t_buffer, so each way out of the function has to free
    // it.
    char *t_utf8;
    uint32_t t_count;
    if (!ZVStringConvertToUTF8(p_string, t_utf8, t_count))
        return false;
    // Each byte takes at most 6 characters; the exact size is counted first, so there is one allocation.
    uint64_t t_size = 0;
    for (uint32_t i = 0; i < t_count; i++)
        t_size += kUrlTable[uint8_t(t_utf8[i])].length;
    if (t_size > UINT32_MAX)
    {
        ZVMemoryDeallocate(t_utf8);
        return ZVErrorThrowOutOfMemory();
    }
    ZVByteBuffer t_buffer;
    // A size of 0 skips the allocation, and the branch then tells an empty string, which succeeds,
    // from a failed allocation.
    if (t_size == 0 || !t_buffer.Allocate(uint32_t(t_size)))
    {
        ZVMemoryDeallocate(t_utf8);
        if (t_size != 0)
            return false;
        r_string = ZVValueRetain(kZVEmptyString);
        return true;
    }
    byte_t *t_out = t_buffer.GetBytes();
    for (uint32_t i = 0; i < t_count; i++)
    {
        // The table is indexed by UTF-8 byte, not by character: U+00E9 is the two bytes C3 A9 and
        // becomes "%C3%A9". The cast keeps bytes above 127 from turning into negative indexes.
        const UrlReplacement &t_entry = kUrlTable[uint8_t(t_utf8[i])];
        memcpy(t_out, t_entry.text, t_entry.length);
        t_out += t_entry.length;
    }
    ZVMemoryDeallocate(t_utf8);
    return t_buffer.TakeAsNativeString(r_string);
}

bool ZVFiltersUrlDecode(ZVStringRef p_string, ZVStringRef &r_string)
{
    uint32_t t_length;
    const char_t *t_chars = ZVStringGetNativeCharPtrAndLength(p_string, t_length);
    if (t_chars == nullptr)
        return false;
    // Decoding never lengthens the text.
    ZVByteBuffer t_buffer;
    if (!t_buffer.Allocate(t_length))
        return false;
    byte_t *t_out = t_buffer.GetBytes();
    for (uint32_t i = 0; i < t_length; i++)
    {
        char_t t_char = t_chars[i];
        // Two more characters must follow the sign: at the start of "%41" 3 are left and the
        // escape gives "A", while in "%4" only 2 are left.
        if (t_char == '%' && t_length - i > 2)
        {
            byte_t t_byte = byte_t(HexDigitValue(t_chars[i + 1]) << 4 | HexDigitValue(t_chars[i + 2]));
            i += 2;
            // Line ends travel encoded as CR LF; only the LF is kept.
            if (t_byte != '\r')
                *t_out++ = t_byte;
        }
        else if (t_char == '+')
            *t_out++ = ' ';
        else if (t_char == '\r')
        {
            *t_out++ = '\n';
            // A bare CR LF pair counts as one line end, so its LF is stepped over; a CR alone also
            // becomes LF.
            if (i + 1 < t_length && t_chars[i + 1] == '\n')
                i++;
        }
        else
            // A "%" too close to the end to have two digits stands for itself.
            *t_out++ = byte_t(t_char);
    }
    uint32_t t_written = uint32_t(t_out - t_buffer.GetBytes());
    // The bytes are read as UTF-8 only once all are decoded, since one character may be spread
    // over several escapes.
    return ZVStringCreateWithBytes(t_buffer.GetBytes(), t_written, kZVStringEncodingUTF8, false, r_string);
}
