// The BMP loader and writer. BMP integers are little-endian; the file header is 14 bytes, then a DIB header
// of 12 (core), 40, 52, 56, 108 or 124 bytes, optional masks, a colour table for 8 bits or fewer, and the
// rows (bottom-up unless the height is negative), each padded to 32 bits.
#include <algorithm>
#include <cstring>
#include <new>

#include "engine/media/image_byte_reader.h"
#include "engine/media/image_formats.h"
#include "engine/media/image_loader.h"

namespace
{
// Decodes a BMP held in memory into one 32-bit ARGB bitmap, and appends a bitmap to a byte vector
// as a BMP file. LoadHeader has to run first: it validates the header, settles the compression,
// bit count and channel masks in the loader's fields, and records where the colour table starts.
// LoadFrames resumes there, reads the table, finds the pixels and passes them to ReadRLE or
// ReadUncompressed, which both place rows through TargetRow. The exporter shares no state with the
// loader; it writes palette indices when the bitmap converts to an indexed one, and 24-bit pixels
// otherwise.
constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionRLE8 = 1;
constexpr uint32_t kCompressionRLE4 = 2;
constexpr uint32_t kCompressionBitFields = 3;
// An RLE bitmap of up to this many pixels is made whatever its codes can fill (256 KB of pixels).
constexpr uint64_t kRLEAlwaysAllowedPixels = 65536;

// One colour channel of a bit-field pixel. Set derives the shift and maximum from the mask once
// per bitmap, so that Value can scale a field of any width to 0-255 for each pixel.
struct Channel
{
    uint32_t mask = 0;
    uint32_t shift = 0;
    uint32_t maximum = 0;

    void Set(uint32_t p_mask)
    {
        mask = p_mask;
        shift = 0;
        maximum = 0;
        // A zero mask has no lowest set bit, so the loop below would never end; the maximum stays
        // 0 and Value must not divide by it.
        if (p_mask == 0)
            return;
        while (((p_mask >> shift) & 1) == 0)
            shift++;
        // With the mask 0x7C00 the shift is 10 and the maximum 31.
        maximum = p_mask >> shift;
    }
    uint32_t Value(uint32_t p_pixel, uint32_t p_absent) const
    {
        // An absent channel takes the caller's default: 255 for alpha, which makes the pixel
        // opaque, and 0 for a colour.
        if (mask == 0)
            return p_absent;
        // The product needs 64 bits because a mask may cover up to 32 bits. With a maximum of 31,
        // a field of 16 gives 16 * 255 / 31 = 131, and a field of 31 gives exactly 255.
        return uint32_t(uint64_t((p_pixel & mask) >> shift) * 255 / maximum);
    }
};

class ZVBMPImageLoader : public ZVImageLoader
{
  public:
    using ZVImageLoader::ZVImageLoader;
    ZVImageFormat GetFormat() const override { return kZVImageFormatBMP; }

  protected:
    bool LoadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y,
                    uint32_t &r_frame_count, ZVImageMetadata &r_metadata) override;
    bool LoadFrames(ZVImageFrame *&r_frames, uint32_t &r_count) override;

  private:
    bool ReadUncompressed(ZVImageByteReader &x_reader, ZVImageBitmap *p_bitmap);
    bool ReadRLE(ZVImageByteReader &x_reader, ZVImageBitmap *p_bitmap);
    // Maps a row in file order to its row in the bitmap, whose row 0 is the top. In a bottom-up
    // file 10 rows high, file row 0 goes to bitmap row 9. The row must be below m_height, or the
    // subtraction wraps.
    uint32_t *TargetRow(ZVImageBitmap *p_bitmap, uint32_t p_row) const
    {
        return p_bitmap->Row(m_top_down ? p_row : m_height - 1 - p_row);
    }

    uint32_t m_header_size = 0;
    uint32_t m_data_offset = 0;
    uint32_t m_bit_count = 0;
    // LoadHeader changes this from none to bit fields for 16-bit files, so the pixel readers never
    // meet an uncompressed 16-bit bitmap.
    uint32_t m_compression = 0;
    // 0 stands for a full table of 2 to the power of the bit count.
    uint32_t m_colors_used = 0;
    // In the order red, green, blue, alpha; a mask of 0 means that the channel is absent.
    uint32_t m_masks[4]{};
    bool m_top_down = false;
    // A core header's colour table has 3 bytes an entry instead of 4.
    bool m_core = false;
    // Where the headers and masks end: the colour table starts here.
    size_t m_table_offset = 0;
    uint32_t m_table[256]{};
    // The number of valid entries in m_table. Both pixel readers compare each index with it before
    // a lookup.
    uint32_t m_table_count = 0;
};

bool ZVBMPImageLoader::LoadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y,
                                  uint32_t &r_frame_count, ZVImageMetadata &)
{
    ZVImageByteReader t_reader{m_bytes, m_length};
    uint16_t t_type, t_reserved1, t_reserved2, t_planes, t_bits;
    uint32_t t_file_size;
    if (!t_reader.U16LE(t_type) || !t_reader.U32LE(t_file_size) || !t_reader.U16LE(t_reserved1) ||
        !t_reader.U16LE(t_reserved2) || !t_reader.U32LE(m_data_offset) || !t_reader.U32LE(m_header_size))
        return false;
    int64_t t_width, t_height;
    if (m_header_size == 12)
    {
        uint16_t t_w, t_h;
        if (!t_reader.U16LE(t_w) || !t_reader.U16LE(t_h) || !t_reader.U16LE(t_planes) || !t_reader.U16LE(t_bits))
            return false;
        t_width = t_w;
        t_height = t_h;
        m_core = true;
    }
    else if (m_header_size == 40 || m_header_size == 52 || m_header_size == 56 || m_header_size == 108 ||
             m_header_size == 124)
    {
        uint32_t t_w, t_h, t_image_size, t_xppm, t_yppm, t_important;
        if (!t_reader.U32LE(t_w) || !t_reader.U32LE(t_h) || !t_reader.U16LE(t_planes) || !t_reader.U16LE(t_bits) ||
            !t_reader.U32LE(m_compression) || !t_reader.U32LE(t_image_size) || !t_reader.U32LE(t_xppm) ||
            !t_reader.U32LE(t_yppm) || !t_reader.U32LE(m_colors_used) || !t_reader.U32LE(t_important))
            return false;
        // The sizes are signed in this header. They are widened to 64 bits so that negating the
        // lowest 32-bit height, -2147483648, cannot overflow.
        t_width = int32_t(t_w);
        t_height = int32_t(t_h);
        // Reads the masks that lie inside the header: none for 40 bytes, three for 52, and four
        // from 56 upwards.
        for (uint32_t i = 0; i < 4 && 40 + 4 * i < m_header_size && (i < 3 || m_header_size >= 56); i++)
            if (!t_reader.U32LE(m_masks[i]))
                return false;
        // Moves past the rest of a longer header, such as 52 bytes of a 108-byte one, so that the
        // reader stands where the colour table begins.
        if (m_header_size > 56 && !t_reader.Skip(m_header_size - 56))
            return false;
        if (t_height < 0)
        {
            m_top_down = true;
            t_height = -t_height;
        }
    }
    else
        return false;
    m_bit_count = t_bits;
    if (t_planes != 1)
        return false;
    // Uncompressed 16-bit pixels hold 5 bits a channel. Giving them fixed masks lets the bit-field
    // path decode them, and it has to happen before the switch below, which accepts no 16-bit
    // bitmap without compression.
    if (m_compression == kCompressionNone && m_bit_count == 16)
    {
        m_compression = kCompressionBitFields;
        m_masks[0] = 0x7C00;
        m_masks[1] = 0x3E0;
        m_masks[2] = 0x1F;
    }
    else if (m_compression == kCompressionBitFields && m_header_size == 40)
    {
        // A 40-byte header has no room for masks, so three follow it. Alpha stays 0, which makes
        // every pixel opaque.
        for (int i = 0; i < 3; i++)
            if (!t_reader.U32LE(m_masks[i]))
                return false;
    }
    else if (m_compression != kCompressionNone && m_compression != kCompressionRLE8 &&
             m_compression != kCompressionRLE4 && m_compression != kCompressionBitFields)
        return false;
    // Each compression has the bit counts it can code; anything else would index past a row or a table.
    switch (m_compression)
    {
    case kCompressionNone:
        if (m_bit_count != 1 && m_bit_count != 2 && m_bit_count != 4 && m_bit_count != 8 && m_bit_count != 24 &&
            m_bit_count != 32)
            return false;
        break;
    case kCompressionRLE8:
        if (m_bit_count != 8)
            return false;
        break;
    case kCompressionRLE4:
        if (m_bit_count != 4)
            return false;
        break;
    // Only bit fields can reach this case, as unknown compressions were refused above.
    default:
        if (m_bit_count != 16 && m_bit_count != 24 && m_bit_count != 32)
            return false;
        break;
    }
    // Keeps the table within the 256 entries of m_table. Above 8 bits the count is ignored,
    // because LoadFrames then reads no table.
    if (m_bit_count <= 8 && m_colors_used > (1u << m_bit_count))
        return false;
    // A negative height was made positive above, so this refuses negative widths and empty
    // bitmaps.
    if (t_width <= 0 || t_height <= 0 || !ZVImageBitmapSizeIsValid(uint64_t(t_width), uint64_t(t_height)))
        return false;
    // Taken only after any masks behind the header have been read, since the table follows them.
    m_table_offset = t_reader.position;
    r_width = uint32_t(t_width);
    r_height = uint32_t(t_height);
    // The two reserved words of the file header are passed on as the hot spot.
    r_hot_x = t_reserved1;
    r_hot_y = t_reserved2;
    r_frame_count = 1;
    return true;
}

bool ZVBMPImageLoader::ReadUncompressed(ZVImageByteReader &x_reader, ZVImageBitmap *p_bitmap)
{
    // Rounds the row up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // words, so 12 bytes.
    const uint32_t t_row_bytes = (m_bit_count * m_width + 31) / 32 * 4;
    // The loops below index the input without further checks, so all rows must be present,
    // including the padding of the last one.
    if (uint64_t(t_row_bytes) * m_height > x_reader.Remaining())
        return false;
    Channel t_channels[4];
    for (int i = 0; i < 4; i++)
        t_channels[i].Set(m_masks[i]);
    // 16, 24 and 32 bits give 2, 3 and 4 bytes; the value is not used for 8 bits or fewer.
    const uint32_t t_pixel_bytes = (m_bit_count - 1) / 8 + 1;
    for (uint32_t y = 0; y < m_height; y++)
    {
        const uint8_t *t_in = x_reader.Here() + size_t(y) * t_row_bytes;
        uint32_t *t_out = TargetRow(p_bitmap, y);
        if (m_bit_count <= 8)
        {
            const uint32_t t_mask = (1u << m_bit_count) - 1;
            for (uint32_t x = 0; x < m_width; x++)
            {
                uint32_t t_bit = x * m_bit_count;
                // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 2 starts
                // at bit 8, so it is byte 1 shifted by 4; x = 3 starts at bit 12 and is the same
                // byte shifted by 0.
                uint32_t t_index = (t_in[t_bit / 8] >> (8 - m_bit_count - t_bit % 8)) & t_mask;
                // An index past the table stays transparent rather than reading beyond it.
                t_out[x] = t_index < m_table_count ? m_table[t_index] : 0;
            }
        }
        else if (m_compression == kCompressionBitFields)
            for (uint32_t x = 0; x < m_width; x++)
            {
                // Assembles the pixel from its bytes, lowest first, so the masks apply whatever
                // the pixel size or the machine's byte order.
                uint32_t t_pixel = 0;
                for (uint32_t i = 0; i < t_pixel_bytes; i++)
                    t_pixel |= uint32_t(t_in[x * t_pixel_bytes + i]) << (8 * i);
                t_out[x] = t_channels[3].Value(t_pixel, 255) << 24 | t_channels[0].Value(t_pixel, 0) << 16 |
                           t_channels[1].Value(t_pixel, 0) << 8 | t_channels[2].Value(t_pixel, 0);
            }
        else
            for (uint32_t x = 0; x < m_width; x++, t_in += t_pixel_bytes)
                t_out[x] = 0xFF000000u | uint32_t(t_in[2]) << 16 | uint32_t(t_in[1]) << 8 | t_in[0];
    }
    return true;
}

// Runs the codes as a small state machine over the position x, y, with y counted in file order.
// Success requires an explicit end-of-bitmap code; input that runs out earlier fails, even if
// every pixel has been stored.
bool ZVBMPImageLoader::ReadRLE(ZVImageByteReader &x_reader, ZVImageBitmap *p_bitmap)
{
    const bool t_four = m_compression == kCompressionRLE4;
    uint32_t x = 0, y = 0;
    // Stores one pixel if the index and position are valid. x advances in either case, so a bad
    // index leaves a gap without shifting the pixels after it.
    auto t_store = [&](uint32_t p_index) {
        if (p_index < m_table_count && x < m_width && y < m_height)
            TargetRow(p_bitmap, y)[x] = m_table[p_index];
        x++;
    };
    for (;;)
    {
        uint8_t t_count, t_value;
        if (!x_reader.U8(t_count) || !x_reader.U8(t_value))
            return false;
        if (t_count > 0)
        {
            // A run. For RLE4 the two halves of the byte alternate, high first: count 5 with value
            // 0x12 stores 1, 2, 1, 2, 1.
            for (uint32_t i = 0; i < t_count; i++)
                t_store(t_four ? (i % 2 == 0 ? t_value >> 4 : t_value & 0xF) : t_value);
            continue;
        }
        // After a zero count the second byte is a command: 0 ends the line, 1 ends the bitmap, 2
        // moves the position, and 3 to 255 is the number of literal pixels that follow.
        if (t_value == 0)
        {
            x = 0;
            y++;
        }
        else if (t_value == 1)
            return true;
        else if (t_value == 2)
        {
            uint8_t t_dx, t_dy;
            if (!x_reader.U8(t_dx) || !x_reader.U8(t_dy))
                return false;
            x += t_dx;
            y += t_dy;
        }
        else
        {
            uint32_t t_bytes = t_four ? (t_value + 1) / 2 : t_value;
            // Literals are padded to an even number of bytes. Five RLE4 pixels take 3 bytes and
            // occupy 4; without skipping the padding the next code would be read one byte off.
            uint32_t t_padded = (t_bytes + 1) & ~1u;
            if (t_padded > x_reader.Remaining())
                return false;
            const uint8_t *t_in = x_reader.Here();
            for (uint32_t i = 0; i < t_value; i++)
                t_store(t_four ? (i % 2 == 0 ? t_in[i / 2] >> 4 : t_in[i / 2] & 0xF) : t_in[i]);
            x_reader.Skip(t_padded);
        }
        // Past the last row nothing more can be stored: stop counting before the counters wrap.
        if (y > m_height)
            y = m_height;
        if (x > m_width)
            x = m_width;
    }
}

bool ZVBMPImageLoader::LoadFrames(ZVImageFrame *&r_frames, uint32_t &r_count)
{
    ZVImageByteReader t_reader{m_bytes, m_length, m_table_offset};
    m_table_count = 0;
    if (m_bit_count <= 8)
    {
        // LoadHeader has limited both alternatives to 256 entries.
        uint32_t t_count = m_colors_used != 0 ? m_colors_used : 1u << m_bit_count;
        uint32_t t_entry = m_core ? 3 : 4;
        if (uint64_t(t_count) * t_entry > t_reader.Remaining())
            return false;
        for (uint32_t i = 0; i < t_count; i++)
        {
            const uint8_t *t_p = t_reader.Here() + size_t(i) * t_entry;
            // Entries are stored blue, green, red. The fourth byte, where there is one, is ignored
            // and the colour made opaque.
            m_table[i] = 0xFF000000u | uint32_t(t_p[2]) << 16 | uint32_t(t_p[1]) << 8 | t_p[0];
        }
        m_table_count = t_count;
        t_reader.Skip(size_t(t_count) * t_entry);
    }
    // The pixels start at the header's data offset, which may lie beyond the table (a gap, or a table a
    // 24-bit file carries); an offset that points back into the headers is not believed.
    if (m_data_offset >= t_reader.position && !t_reader.Seek(m_data_offset))
        return false;

    // Every two bytes of RLE codes store at most 255 pixels (a run; literals store fewer), while an end of
    // line, a delta or the end of the bitmap store none however far they reach. So a bitmap larger than its
    // codes can fill is refused before it is made: otherwise a few bytes of deltas or line ends would ask
    // for the whole pixel cap. A small bitmap may always be left mostly transparent.
    if (m_compression == kCompressionRLE4 || m_compression == kCompressionRLE8)
    {
        // With 706 bytes left the codes can fill 353 * 255 = 90015 pixels, enough for a bitmap of
        // 300 x 300; with 704 bytes they fill 89760, and it is refused.
        uint64_t t_fill = uint64_t(t_reader.Remaining()) / 2 * 255;
        if (uint64_t(m_width) * m_height > std::max(t_fill, kRLEAlwaysAllowedPixels))
            return false;
    }
    else if (uint64_t((m_bit_count * m_width + 31) / 32 * 4) * m_height > t_reader.Remaining())
        return false;

    ZVImageBitmap *t_bitmap = nullptr;
    if (!ZVImageBitmapCreate(m_width, m_height, t_bitmap))
        return false;
    // RLE codes may skip pixels and out-of-range indices store nothing, so those pixels keep the
    // cleared value.
    ZVImageBitmapClear(t_bitmap);
    bool t_ok = m_compression == kCompressionRLE4 || m_compression == kCompressionRLE8
                    ? ReadRLE(t_reader, t_bitmap)
                    : ReadUncompressed(t_reader, t_bitmap);
    // The frame is allocated only after a successful decode, so one null test covers both failures
    // and the bitmap is destroyed in one place.
    ZVImageFrame *t_frames = t_ok ? new (std::nothrow) ZVImageFrame[1] : nullptr;
    if (t_frames == nullptr)
    {
        ZVImageBitmapDestroy(t_bitmap);
        return false;
    }
    // Has to follow the decoding, because alpha masks, skipped pixels and bad indices can all
    // leave pixels that are not opaque.
    ZVImageBitmapCheckTransparency(t_bitmap);
    t_frames[0].bitmap = t_bitmap;
    r_frames = t_frames;
    r_count = 1;
    return true;
}

// The smallest of 1, 4 and 8 bits that holds the count (2 raised to 4: 2-bit BMPs are rarely read).
uint32_t BitsForCount(uint32_t p_count)
{
    if (p_count <= 2)
        return 1;
    if (p_count <= 16)
        return 4;
    return 8;
}
} // namespace

ZVImageLoader *ZVBMPImageLoaderCreate(const uint8_t *p_bytes, size_t p_length)
{
    return new (std::nothrow) ZVBMPImageLoader(p_bytes, p_length);
}

bool ZVImageExportBMP(const ZVImageBitmap *p_bitmap, std::vector<uint8_t> &r_output)
{
    ZVImageIndexedBitmap *t_indexed = nullptr;
    uint32_t t_bits = 24, t_count = 0;
    if (ZVImageBitmapConvertToIndexed(p_bitmap, false, t_indexed))
    {
        // The count sets the bits per pixel: 5 colours take 4 bits, 17 take 8. Without an indexed
        // bitmap the count stays 0 and no table is written.
        t_count = t_indexed->palette_count;
        t_bits = BitsForCount(t_count);
    }
    const uint32_t t_width = p_bitmap->width, t_height = p_bitmap->height;
    const uint64_t t_row = (uint64_t(t_bits) * t_width + 31) / 32 * 4;
    // The 54 bytes are the 14-byte file header and the 40-byte DIB header; each table entry adds
    // 4.
    const uint64_t t_size = t_row * t_height + 4 * t_count + 54;
    // The file size field has 32 bits. The test comes before any byte is appended, so r_output is
    // unchanged on this failure.
    if (t_size > UINT32_MAX)
    {
        ZVImageIndexedBitmapDestroy(t_indexed);
        return false;
    }
    r_output.reserve(r_output.size() + size_t(t_size));
    r_output.push_back('B');
    r_output.push_back('M');
    ZVImagePutU32LE(r_output, uint32_t(t_size));
    ZVImagePutU32LE(r_output, 0);
    // The offset of the pixels from the start of the file: 54 for 24-bit output, 62 with a table
    // of two colours.
    ZVImagePutU32LE(r_output, 4 * t_count + 54);
    ZVImagePutU32LE(r_output, 40);
    ZVImagePutU32LE(r_output, t_width);
    // A positive height marks the rows as bottom-up, which the row loop below must match.
    ZVImagePutU32LE(r_output, t_height);
    ZVImagePutU16LE(r_output, 1);
    ZVImagePutU16LE(r_output, t_bits);
    ZVImagePutU32LE(r_output, 0);
    ZVImagePutU32LE(r_output, uint32_t(t_row * t_height));
    ZVImagePutU32LE(r_output, 0);
    ZVImagePutU32LE(r_output, 0);
    ZVImagePutU32LE(r_output, t_count);
    ZVImagePutU32LE(r_output, 0);
    for (uint32_t i = 0; i < t_count; i++)
    {
        const ZVColor &t_color = t_indexed->palette[i];
        // Palette channels are 16 bits wide; the high byte is kept. The order matches what
        // LoadFrames reads.
        r_output.push_back(uint8_t(t_color.blue >> 8));
        r_output.push_back(uint8_t(t_color.green >> 8));
        r_output.push_back(uint8_t(t_color.red >> 8));
        r_output.push_back(0);
    }
    // Counts from the last row down to 0; the test comes before the decrement, so the unsigned
    // counter ends the loop correctly.
    for (uint32_t t_y = t_height; t_y-- > 0;)
    {
        size_t t_start = r_output.size();
        // The zero fill supplies the row padding and also clears the bytes into which the indices
        // are ORed.
        r_output.resize(t_start + size_t(t_row), 0);
        uint8_t *t_out = r_output.data() + t_start;
        if (t_indexed != nullptr)
        {
            const uint8_t *t_in = t_indexed->indices + size_t(t_y) * t_indexed->stride;
            for (uint32_t x = 0; x < t_width; x++)
            {
                uint32_t t_bit = x * t_bits;
                // Packs from the high bits down. At 1 bit, x = 9 lands in byte 1 shifted left by
                // 6.
                t_out[t_bit / 8] |= uint8_t(t_in[x] << (8 - t_bits - t_bit % 8));
            }
        }
        else
        {
            const uint32_t *t_in = p_bitmap->Row(t_y);
            for (uint32_t x = 0; x < t_width; x++)
            {
                // Blue is the low byte of the pixel and comes first in the file; alpha, the top
                // byte, is dropped.
                t_out[3 * x] = uint8_t(t_in[x]);
                t_out[3 * x + 1] = uint8_t(t_in[x] >> 8);
                t_out[3 * x + 2] = uint8_t(t_in[x] >> 16);
            }
        }
    }
    ZVImageIndexedBitmapDestroy(t_indexed);
    return true;
}
