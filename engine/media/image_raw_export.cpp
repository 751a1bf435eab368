// The headerless exports (raw pixels in four byte orders, packed palette indices) and the packed
// device-independent bitmap handed to the platform for drag images.
#include <cstring>

#include "engine/media/image_byte_reader.h"
#include "engine/media/image_formats.h"

// Turns a bitmap into plain bytes for three uses: four-byte pixels, palette indices packed to the
// bit, and a header followed by 32-bit pixels. The functions share no state; each walks the bitmap
// from row 0 and appends to the caller's vector, so bytes already there stay in front. An unknown
// byte order or a failed palette conversion gives false before anything is appended.
bool ZVImageExportRaw(const ZVImageBitmap *p_bitmap, uint32_t p_order, std::vector<uint8_t> &r_output)
{
    // The shift of each file byte's channel within 0xAARRGGBB.
    uint32_t t_shifts[4];
    switch (p_order)
    {
    case kZVImageRawARGB:
        // A pixel 0x80112233 leaves as 80 11 22 33 here and as 80 33 22 11 in the ABGR case.
        t_shifts[0] = 24, t_shifts[1] = 16, t_shifts[2] = 8, t_shifts[3] = 0;
        break;
    case kZVImageRawABGR:
        t_shifts[0] = 24, t_shifts[1] = 0, t_shifts[2] = 8, t_shifts[3] = 16;
        break;
    case kZVImageRawRGBA:
        t_shifts[0] = 16, t_shifts[1] = 8, t_shifts[2] = 0, t_shifts[3] = 24;
        break;
    case kZVImageRawBGRA:
        t_shifts[0] = 0, t_shifts[1] = 8, t_shifts[2] = 16, t_shifts[3] = 24;
        break;
    default:
        return false;
    }
    r_output.reserve(r_output.size() + size_t(p_bitmap->width) * p_bitmap->height * 4);
    for (uint32_t y = 0; y < p_bitmap->height; y++)
    {
        const uint32_t *t_row = p_bitmap->Row(y);
        for (uint32_t x = 0; x < p_bitmap->width; x++)
            for (uint32_t t_shift : t_shifts)
                r_output.push_back(uint8_t(t_row[x] >> t_shift));
    }
    return true;
}

bool ZVImageExportIndices(const ZVImageBitmap *p_bitmap, std::vector<uint8_t> &r_output)
{
    ZVImageIndexedBitmap *t_indexed = nullptr;
    if (!ZVImageBitmapConvertToIndexed(p_bitmap, false, t_indexed))
        return false;
    uint32_t t_bits = 8;
    // The smallest width that can number the whole palette wins: 2 colours take 1 bit, 3 take 2
    // bits, 17 stay at 8.
    for (uint32_t t_try : {1u, 2u, 4u})
        if ((1u << t_try) >= t_indexed->palette_count)
        {
            t_bits = t_try;
            break;
        }
    // Rows start on a byte boundary: 5 pixels of 4 bits are 20 bits and take 3 bytes.
    const size_t t_row_bytes = (size_t(t_bits) * p_bitmap->width + 7) / 8;
    for (uint32_t y = 0; y < p_bitmap->height; y++)
    {
        size_t t_start = r_output.size();
        r_output.resize(t_start + t_row_bytes, 0);
        const uint8_t *t_in = t_indexed->indices + size_t(y) * t_indexed->stride;
        for (uint32_t x = 0; x < p_bitmap->width; x++)
        {
            uint32_t t_bit = x * t_bits;
            // The leftmost pixel goes into the high bits: at 2 bits, x = 1 gives t_bit 2 and a
            // shift of 4. The OR relies on the zero fill above.
            r_output[t_start + t_bit / 8] |= uint8_t(t_in[x] << (8 - t_bits - t_bit % 8));
        }
    }
    ZVImageIndexedBitmapDestroy(t_indexed);
    return true;
}

bool ZVImageBitmapToPackedDIB(const ZVImageBitmap *p_bitmap, bool p_keep_alpha, std::vector<uint8_t> &r_output)
{
    // 108 is the 40-byte header plus five masks of 4 bytes and 48 zero bytes.
    const uint32_t t_header = p_keep_alpha ? 108 : 40;
    ZVImagePutU32LE(r_output, t_header);
    ZVImagePutU32LE(r_output, p_bitmap->width);
    // A negative height marks the rows as stored top to bottom, which is the order of the loop
    // below.
    ZVImagePutU32LE(r_output, uint32_t(-int32_t(p_bitmap->height)));
    ZVImagePutU16LE(r_output, 1);
    ZVImagePutU16LE(r_output, 32);
    for (int i = 0; i < 6; i++)
        ZVImagePutU32LE(r_output, 0);
    if (p_keep_alpha)
    {
        for (uint32_t t_mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u, 0x57696E20u})
            ZVImagePutU32LE(r_output, t_mask);
        r_output.resize(r_output.size() + 48, 0);
    }
    for (uint32_t y = 0; y < p_bitmap->height; y++)
    {
        const uint32_t *t_row = p_bitmap->Row(y);
        for (uint32_t x = 0; x < p_bitmap->width; x++)
        {
            uint32_t t_pixel = t_row[x];
            if (!p_keep_alpha)
            {
                // Without alpha the shell keys out one colour: transparent pixels become it, and an opaque
                // pixel of that colour is moved off it so that the key stays unique.
                uint32_t t_alpha = t_pixel >> 24;
                if (t_alpha == 0)
                    t_pixel = 0x010101;
                else
                {
                    uint32_t t_out = 0;
                    for (uint32_t t_shift : {0u, 8u, 16u})
                    {
                        // Blends the channel over white: 0 at alpha 128 becomes 127. The sum never
                        // passes 255, so no channel spills into the next.
                        uint32_t c = (t_pixel >> t_shift & 0xFF) * t_alpha / 255 + 255 - t_alpha;
                        t_out |= c << t_shift;
                    }
                    t_pixel = t_out == 0x010101 ? 0x020202 : t_out;
                }
            }
            ZVImagePutU32LE(r_output, t_pixel);
        }
    }
    return true;
}
