// The run-length coders and the direct, indexed and planar forms of stored images.
#include "engine/media/image_compression.h"

#include <algorithm>
#include <cstring>
#include <new>

// Turns bitmaps into run-length records and back. On the way in, a bitmap that converts to a
// palette image goes to CompressPalette, which picks bit planes for up to 8 visible colours and
// index rows above that; any other goes to CompressDirect, which codes whole pixels. The record's
// color_count carries that choice, and decompression branches on it: 0 means direct, 1 to 8
// planes, 9 and up indices. Transparency travels in a separate bit mask that is applied last, so
// the colour stored under a hidden pixel does not matter. Both directions must agree on row
// lengths and bit order.
void ZVImageEncodePixelRuns(const uint32_t *p_pixels, uint32_t p_count, std::vector<uint8_t> &r_output)
{
    r_output.clear();
    r_output.reserve(size_t(p_count) * 4 + p_count * 4 / 127 + 1);
    auto t_put = [&r_output](uint32_t p_pixel) {
        r_output.push_back(uint8_t(p_pixel >> 24));
        r_output.push_back(uint8_t(p_pixel >> 16));
        r_output.push_back(uint8_t(p_pixel >> 8));
        r_output.push_back(uint8_t(p_pixel));
    };
    uint32_t p = 0;
    while (p < p_count)
    {
        if (p + 1 < p_count && p_pixels[p] == p_pixels[p + 1])
        {
            // The cap of 127 keeps the count within the header's low seven bits, so 200 equal
            // pixels become a packet of 127 and one of 73.
            uint32_t n = 2;
            while (p + n < p_count && p_pixels[p + n] == p_pixels[p] && n < 127)
                n++;
            r_output.push_back(uint8_t(0x80 | n));
            t_put(p_pixels[p]);
            p += n;
            continue;
        }
        // The last pixel never joins a literal: it ends up in a packet of its own.
        uint32_t n = 1;
        // Stops at a pixel equal to its successor, so that the pair can start a run packet. Three
        // different pixels A, B, C give a literal of 2 and then a literal of 1, since the q + 1
        // bound keeps C out.
        for (uint32_t q = p + 1; q + 1 < p_count && p_pixels[q] != p_pixels[q + 1] && n < 127; q++)
            n++;
        r_output.push_back(uint8_t(n));
        for (uint32_t i = 0; i < n; i++)
            t_put(p_pixels[p + i]);
        p += n;
    }
}

void ZVImageEncodeByteRuns(const uint8_t *p_bytes, uint32_t p_count, std::vector<uint8_t> &r_output)
{
    r_output.clear();
    r_output.reserve(size_t(p_count) + p_count / 2 + 1);
    uint32_t p = 0;
    while (p < p_count)
    {
        if (p + 1 < p_count && p_bytes[p] == p_bytes[p + 1])
        {
            uint32_t n = 2;
            while (p + n < p_count && p_bytes[p + n] == p_bytes[p] && n < 127)
                n++;
            r_output.push_back(uint8_t(0x80 | n));
            r_output.push_back(p_bytes[p]);
            p += n;
            continue;
        }
        // Unlike the pixel coder, the last byte joins the literal.
        uint32_t n = 1;
        // For 5 5 5 7 9 the run branch writes 0x83 0x05, then this loop counts 7 and 9, giving
        // 0x02 0x07 0x09. The q + 1 == p_count test comes first so that the last byte is not
        // compared with one past the end.
        for (uint32_t q = p + 1; q < p_count && (q + 1 == p_count || p_bytes[q] != p_bytes[q + 1]) && n < 127; q++)
            n++;
        r_output.push_back(uint8_t(n));
        r_output.insert(r_output.end(), p_bytes + p, p_bytes + p + n);
        p += n;
    }
}

void ZVImageEncodeRows(const uint8_t *p_rows, uint32_t p_row_length, uint32_t p_row_count,
                       std::vector<uint8_t> &r_output)
{
    // Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8. The buffer starts zeroed and the
    // copy fills only the row's own bytes, so the padding stays zero.
    uint32_t t_padded = (p_row_length + 3) & ~3u;
    std::vector<uint8_t> t_buffer(size_t(t_padded) * p_row_count, 0);
    for (uint32_t y = 0; y < p_row_count; y++)
        std::memcpy(t_buffer.data() + size_t(y) * t_padded, p_rows + size_t(y) * p_row_length, p_row_length);
    // The rows are coded as one sequence, so a run may cross from one row's padding into the next
    // row.
    ZVImageEncodeByteRuns(t_buffer.data(), uint32_t(t_buffer.size()), r_output);
}

// Decodes into one unbroken sequence of pixels, with no notion of rows. When a packet fails, the
// ones before it have already been written, so the caller must discard the output.
bool ZVImageDecodePixelRuns(const uint8_t *p_input, uint32_t p_length, uint32_t *r_pixels, uint32_t p_capacity)
{
    auto t_get = [p_input](uint32_t p_at) {
        return uint32_t(p_input[p_at]) << 24 | uint32_t(p_input[p_at + 1]) << 16 | uint32_t(p_input[p_at + 2]) << 8 |
               p_input[p_at + 3];
    };
    uint32_t t_in = 0, t_out = 0;
    while (t_in < p_length)
    {
        uint8_t h = p_input[t_in++];
        uint32_t n = h & 0x7F;
        // t_out stays at or below p_capacity, so this subtraction cannot wrap, while t_out + n
        // could near the top of the range. The check has to precede the writes of the packet.
        if (n > p_capacity - t_out)
            return false;
        if ((h & 0x80) != 0)
        {
            // The four pixel bytes are required even when the run length is 0.
            if (p_length - t_in < 4)
                return false;
            uint32_t t_pixel = t_get(t_in);
            t_in += 4;
            for (uint32_t i = 0; i < n; i++)
                r_pixels[t_out++] = t_pixel;
        }
        else
        {
            // Compares whole pixels: 11 bytes left hold 2 of them, so a literal of 3 fails.
            if ((p_length - t_in) / 4 < n)
                return false;
            for (uint32_t i = 0; i < n; i++, t_in += 4)
                r_pixels[t_out++] = t_get(t_in);
        }
    }
    return true;
}

bool ZVImageDecodeByteRuns(const uint8_t *p_input, uint32_t p_length, uint8_t *r_bytes, uint32_t p_capacity)
{
    uint32_t t_in = 0, t_out = 0;
    while (t_in < p_length)
    {
        uint8_t h = p_input[t_in++];
        uint32_t n = h & 0x7F;
        if (n > p_capacity - t_out)
            return false;
        if ((h & 0x80) != 0)
        {
            if (t_in >= p_length)
                return false;
            // Runs of length 0 are legal and may meet an output of no bytes (a null buffer).
            if (n != 0)
                std::memset(r_bytes + t_out, p_input[t_in], n);
            // The value byte is consumed even for a run of length 0; otherwise it would be read as
            // the next header.
            t_in++;
        }
        else
        {
            if (p_length - t_in < n)
                return false;
            if (n != 0)
                std::memcpy(r_bytes + t_out, p_input + t_in, n);
            t_in += n;
        }
        t_out += n;
    }
    return true;
}

// Width 33 needs 5 bytes of bits and therefore takes 8; width 0 gives 0. Compression and
// decompression both size their bit rows with this, so a change here changes the stored format.
uint32_t ZVImageBitRowLength(uint32_t p_width)
{
    return (((p_width + 7) / 8) + 3) & ~3u;
}

// Pixels whose bit is clear keep their value, so planes can be painted one after another into the
// same bitmap. Where two planes overlap, the later one wins.
void ZVImagePaintPlane(ZVImageBitmap *p_bitmap, const uint8_t *p_bit_rows, uint32_t p_row_length, uint32_t p_pixel)
{
    for (uint32_t y = 0; y < p_bitmap->height; y++)
    {
        const uint8_t *t_bits = p_bit_rows + size_t(y) * p_row_length;
        uint32_t *t_row = p_bitmap->Row(y);
        // Pixel 10, for example, is tested in byte 1 with 0x80 >> 2, which is 0x20.
        for (uint32_t x = 0; x < p_bitmap->width; x++)
            if ((t_bits[x / 8] & (0x80 >> (x % 8))) != 0)
                t_row[x] = p_pixel;
    }
}

namespace
{
// The bit rows marking the pixels of one palette index.
std::vector<uint8_t> IndexBitRows(const ZVImageIndexedBitmap *p_indexed, uint32_t p_index)
{
    uint32_t t_row_length = ZVImageBitRowLength(p_indexed->width);
    // Starts all clear, so the bits past the width in each row stay 0 until a caller inverts them.
    std::vector<uint8_t> t_rows(size_t(t_row_length) * p_indexed->height, 0);
    for (uint32_t y = 0; y < p_indexed->height; y++)
        for (uint32_t x = 0; x < p_indexed->width; x++)
            if (p_indexed->indices[size_t(y) * p_indexed->stride + x] == p_index)
                t_rows[size_t(y) * t_row_length + x / 8] |= uint8_t(0x80 >> (x % 8));
    return t_rows;
}

void Invert(std::vector<uint8_t> &x_bytes)
{
    for (uint8_t &t_byte : x_bytes)
        t_byte = uint8_t(~t_byte);
}

bool TakeBlock(const std::vector<uint8_t> &p_bytes, uint8_t *&r_block, uint32_t &r_size)
{
    r_size = uint32_t(p_bytes.size());
    return ZVImageCopyBlock(p_bytes.data(), r_size, r_block);
}

// Stores whole pixels with their alpha byte, plus a mask when the bitmap has one. The mask holds
// one bit a pixel: alpha 1 and alpha 255 both set it, and both come back as 255.
bool CompressDirect(const ZVImageBitmap *p_bitmap, ZVImageCompressedData *p_record)
{
    p_record->depth = 32;
    // A count of 0 is what makes ZVImageDecompress choose pixel runs.
    p_record->color_count = 0;
    // The rows are first packed without stride gaps, because the coder takes one sequence and
    // decoding allows for exactly width * height pixels.
    std::vector<uint32_t> t_pixels(size_t(p_bitmap->width) * p_bitmap->height);
    for (uint32_t y = 0; y < p_bitmap->height; y++)
        std::memcpy(t_pixels.data() + size_t(y) * p_bitmap->width, p_bitmap->Row(y), size_t(p_bitmap->width) * 4);
    std::vector<uint8_t> t_code;
    ZVImageEncodePixelRuns(t_pixels.data(), uint32_t(t_pixels.size()), t_code);
    if (!TakeBlock(t_code, p_record->data, p_record->size))
        return false;
    if (!p_bitmap->has_mask)
        return true;
    uint32_t t_row_length = ZVImageBitRowLength(p_bitmap->width);
    std::vector<uint8_t> t_mask(size_t(t_row_length) * p_bitmap->height, 0);
    for (uint32_t y = 0; y < p_bitmap->height; y++)
    {
        const uint32_t *t_row = p_bitmap->Row(y);
        for (uint32_t x = 0; x < p_bitmap->width; x++)
            if ((t_row[x] >> 24) != 0)
                t_mask[size_t(y) * t_row_length + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
    ZVImageEncodeByteRuns(t_mask.data(), uint32_t(t_mask.size()), t_code);
    return TakeBlock(t_code, p_record->mask, p_record->mask_size);
}

// N counts the palette entries and K the visible ones, without the transparent index. Only K
// colours are stored, so the last entry moves into the transparent one's place, in the pixel data
// and in the palette alike. A false return can leave the record partly filled; ZVImageCompressRLE
// then frees it.
bool CompressPalette(const ZVImageIndexedBitmap *p_indexed, ZVImageCompressedData *p_record)
{
    bool t_transparent = ZVImageIndexedBitmapHasTransparentIndex(p_indexed);
    uint32_t N = p_indexed->palette_count;
    uint32_t K = t_transparent ? N - 1 : N;
    uint32_t t_ti = p_indexed->transparent_index;
    uint32_t t_row_length = ZVImageBitRowLength(p_indexed->width);
    std::vector<uint8_t> t_code;
    uint32_t t_stored = K;

    if (t_transparent && K == 0)
    {
        // Every pixel transparent: an all-clear mask, and one plane equal to it.
        std::vector<uint8_t> t_zero(size_t(t_row_length) * p_indexed->height, 0);
        ZVImageEncodeByteRuns(t_zero.data(), uint32_t(t_zero.size()), t_code);
        if (!TakeBlock(t_code, p_record->mask, p_record->mask_size))
            return false;
        t_stored = 1;
        // Counted as 1 although nothing is visible, since 0 would mark the record as direct
        // pixels.
        p_record->color_count = 1;
        if (!ZVImageCompressedDataAllocatePlanes(p_record, 1) ||
            !TakeBlock(t_code, p_record->planes[0], p_record->plane_sizes[0]))
            return false;
    }
    else if (K <= 8)
    {
        p_record->color_count = K;
        if (!ZVImageCompressedDataAllocatePlanes(p_record, K))
            return false;
        for (uint32_t i = 0; i < N; i++)
        {
            std::vector<uint8_t> t_plane = IndexBitRows(p_indexed, i);
            if (t_transparent && i == t_ti)
            {
                // The rows mark the transparent pixels while a mask marks the opaque ones.
                // Inverting also sets the unused bits past the width, which decoding does not look
                // at.
                Invert(t_plane);
                ZVImageEncodeRows(t_plane.data(), t_row_length, p_indexed->height, t_code);
                if (!TakeBlock(t_code, p_record->mask, p_record->mask_size))
                    return false;
                continue;
            }
            ZVImageEncodeRows(t_plane.data(), t_row_length, p_indexed->height, t_code);
            // The last entry's plane takes the transparent index's place among the stored ones.
            uint32_t t_slot = t_transparent && i == K ? t_ti : i;
            // With N = 4 and transparent index 1, K is 3: planes 0 and 2 keep their slots and
            // entry 3 goes to slot 1, in step with the palette swap at the end.
            if (!TakeBlock(t_code, p_record->planes[t_slot], p_record->plane_sizes[t_slot]))
                return false;
        }
    }
    else
    {
        p_record->color_count = K;
        uint32_t t_width = p_indexed->width, t_height = p_indexed->height;
        bool t_nibbles = K <= 16;
        // Up to 16 colours fit in four bits, so a row of 5 pixels takes 3 bytes, the last high
        // nibble staying 0.
        uint32_t t_row_bytes = t_nibbles ? (t_width + 1) / 2 : t_width;
        std::vector<uint8_t> t_rows(size_t(t_row_bytes) * t_height, 0);
        for (uint32_t y = 0; y < t_height; y++)
            for (uint32_t x = 0; x < t_width; x++)
            {
                uint32_t t_index = p_indexed->indices[size_t(y) * p_indexed->stride + x];
                // Index K lies outside the stored range. With 17 entries and transparent index 3,
                // K is 16, which would not fit a nibble, so entry 16 is written as 3. If the
                // transparent index is itself K, its pixels are written as 0 and the mask hides
                // them.
                if (t_transparent && t_index == K)
                    t_index = t_ti != K ? t_ti : 0;
                if (t_nibbles)
                    t_rows[size_t(y) * t_row_bytes + x / 2] |= uint8_t((x % 2) == 0 ? t_index : t_index << 4);
                else
                    t_rows[size_t(y) * t_row_bytes + x] = uint8_t(t_index);
            }
        ZVImageEncodeByteRuns(t_rows.data(), uint32_t(t_rows.size()), t_code);
        if (!TakeBlock(t_code, p_record->data, p_record->size))
            return false;
        if (t_transparent)
        {
            std::vector<uint8_t> t_mask = IndexBitRows(p_indexed, t_ti);
            Invert(t_mask);
            ZVImageEncodeByteRuns(t_mask.data(), uint32_t(t_mask.size()), t_code);
            if (!TakeBlock(t_code, p_record->mask, p_record->mask_size))
                return false;
        }
    }

    // The palette: N entries kept, t_stored of them counted; the transparent entry goes last, outside them.
    p_record->palette = new (std::nothrow) ZVColor[N > t_stored ? N : t_stored];
    if (p_record->palette == nullptr)
        return false;
    for (uint32_t i = 0; i < N; i++)
        p_record->palette[i] = p_indexed->palette[i];
    // Must mirror the remapping of the pixel data above: the entry that took the place of t_ti
    // there has to be found at t_ti in the palette too.
    if (t_transparent && t_ti != K)
    {
        ZVColor t_swap = p_record->palette[t_ti];
        p_record->palette[t_ti] = p_record->palette[N - 1];
        p_record->palette[N - 1] = t_swap;
    }
    p_record->depth = 8;
    return true;
}
} // namespace

// r_record is set only on success; after a failure the partly built record is freed here and the
// caller's pointer is left as it was.
bool ZVImageCompressRLE(const ZVImageBitmap *p_bitmap, ZVImageCompressedData *&r_record)
{
    ZVImageCompressedData *t_record;
    if (!ZVImageCompressedDataCreate(kZVImageCompressionRLE, t_record))
        return false;
    t_record->width = p_bitmap->width;
    t_record->height = p_bitmap->height;
    // Starts null because the destroy call below also runs when the conversion failed and the
    // direct form was used.
    ZVImageIndexedBitmap *t_indexed = nullptr;
    bool t_ok;
    if (ZVImageBitmapConvertToIndexed(p_bitmap, false, t_indexed))
        t_ok = CompressPalette(t_indexed, t_record);
    else
        t_ok = CompressDirect(p_bitmap, t_record);
    ZVImageIndexedBitmapDestroy(t_indexed);
    if (!t_ok)
    {
        ZVImageCompressedDataFree(t_record);
        return false;
    }
    r_record = t_record;
    return true;
}

// Decodes the colours first, then the mask. A failure at either stage clears t_ok, which skips the
// remaining work and leads to the one cleanup at the end, with r_bitmap left unset.
bool ZVImageDecompress(const ZVImageCompressedData *p_record, ZVImageBitmap *&r_bitmap)
{
    if (p_record->compression != kZVImageCompressionRLE || p_record->color_count > 256)
        return false;
    ZVImageBitmap *t_bitmap;
    if (!ZVImageBitmapCreate(p_record->width, p_record->height, t_bitmap))
        return false;
    // Cleared so that pixels no packet reaches read as transparent rather than as old memory.
    ZVImageBitmapClear(t_bitmap);
    uint32_t t_width = p_record->width, t_height = p_record->height;
    uint32_t K = p_record->color_count;
    bool t_ok = true;
    if (K > 0 && p_record->palette == nullptr)
        t_ok = false;
    else if (K == 0)
        t_ok = ZVImageDecodePixelRuns(p_record->data, p_record->size, t_bitmap->pixels, t_width * t_height);
    else if (K >= 9)
    {
        // Sized for one byte per pixel even when the input packs two into a byte, so that the
        // nibbles can be spread out in place.
        std::vector<uint8_t> t_indices(size_t(t_width) * t_height, 0);
        uint32_t t_row_bytes = K <= 16 ? (t_width + 1) / 2 : t_width;
        t_ok = ZVImageDecodeByteRuns(p_record->data, p_record->size, t_indices.data(), t_row_bytes * t_height);
        if (t_ok && K <= 16)
            // From the last row up and right to left, so that no byte is overwritten before it is read.
            for (uint32_t y = t_height; y-- > 0;)
                for (uint32_t x = t_width; x-- > 0;)
                {
                    // With width 5 a packed row is 3 bytes: pixel 4 of row 1 is read from byte 5
                    // and written to byte 9. The target is never below the source, which is why
                    // going backwards works.
                    uint8_t t_byte = t_indices[size_t(y) * t_row_bytes + x / 2];
                    t_indices[size_t(y) * t_width + x] = (x % 2) == 0 ? (t_byte & 0x0F) : (t_byte >> 4);
                }
        for (uint32_t y = 0; t_ok && y < t_height; y++)
        {
            uint32_t *t_row = t_bitmap->Row(y);
            for (uint32_t x = 0; x < t_width; x++)
            {
                uint32_t t_index = t_indices[size_t(y) * t_width + x];
                // An index at or past K becomes 0 rather than looking up a colour outside the
                // counted ones.
                t_row[x] = t_index < K ? ZVImageColorToPixel(p_record->palette[t_index]) : 0;
            }
        }
    }
    else
    {
        if (p_record->planes == nullptr || p_record->plane_sizes == nullptr)
            t_ok = false;
        uint32_t t_row_length = ZVImageBitRowLength(t_width);
        std::vector<uint8_t> t_plane(size_t(t_row_length) * t_height);
        for (uint32_t i = 0; t_ok && i < K; i++)
        {
            // The decoder leaves uncovered bytes alone, so without this, bits of the previous
            // plane could be painted in this plane's colour.
            std::fill(t_plane.begin(), t_plane.end(), 0);
            t_ok = ZVImageDecodeByteRuns(p_record->planes[i], p_record->plane_sizes[i], t_plane.data(),
                                         uint32_t(t_plane.size()));
            if (t_ok)
                ZVImagePaintPlane(t_bitmap, t_plane.data(), t_row_length, ZVImageColorToPixel(p_record->palette[i]));
        }
    }
    // An absent or empty mask means an opaque image, and the alpha is then set to 255 throughout.
    if (t_ok && p_record->mask != nullptr && p_record->mask_size != 0)
    {
        uint32_t t_row_length = ZVImageBitRowLength(t_width);
        std::vector<uint8_t> t_mask(size_t(t_row_length) * t_height, 0);
        t_ok = ZVImageDecodeByteRuns(p_record->mask, p_record->mask_size, t_mask.data(), uint32_t(t_mask.size()));
        for (uint32_t y = 0; t_ok && y < t_height; y++)
        {
            uint32_t *t_row = t_bitmap->Row(y);
            // A set bit forces alpha to 255, and a clear bit zeroes the whole pixel, including
            // whatever colour its index or plane gave it.
            for (uint32_t x = 0; x < t_width; x++)
                t_row[x] = (t_mask[size_t(y) * t_row_length + x / 8] & (0x80 >> (x % 8))) != 0
                               ? t_row[x] | 0xFF000000u
                               : 0;
        }
        if (t_ok)
            ZVImageBitmapCheckTransparency(t_bitmap);
    }
    else if (t_ok)
        ZVImageBitmapSetAlpha(t_bitmap, 255);
    if (!t_ok)
    {
        ZVImageBitmapDestroy(t_bitmap);
        return false;
    }
    r_bitmap = t_bitmap;
    return true;
}
