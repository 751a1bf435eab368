// The X Window Dump loader: 25 big-endian header words, the window name, the colours (12 bytes each) and
// the pixel rows of bytes-per-line bytes. It is also the loader of data that no signature recognised, so
// everything it reads is checked against what is there.
#include <new>

#include "engine/media/image_byte_reader.h"
#include "engine/media/image_loader.h"
#include "foundation/string.h"

namespace
{
// Decodes a dump into a single frame, with the header words read once and kept for both steps.
// LoadHeader checks the words, takes the name and notes where the colours start; LoadFrames relies
// on those checks and on that offset, so it must run second. Pixels of 1, 4 and 8 bits normally go
// through the colour table, while 16 and 32 bits hold their colour directly.
enum : uint32_t
{
    // Positions in m_words, counted in 32-bit words, so kPixmapWidth lies at byte 16 of the data.
    kHeaderSize = 0,
    kFileVersion = 1,
    kPixmapDepth = 3,
    kPixmapWidth = 4,
    kPixmapHeight = 5,
    kBitsPerPixel = 11,
    kBytesPerLine = 12,
    kRedMask = 14,
    kGreenMask = 15,
    kBlueMask = 16,
    kColorCount = 19,
    kWordCount = 25,
};

// A channel of a 16-bit pixel spread to 8 bits: masks wider than 8 bits shift right instead of by a
// negative amount.
uint32_t Channel16(uint32_t p_pixel, uint32_t p_mask)
{
    // Without a set bit the search below would never find one and would shift too far.
    if (p_mask == 0)
        return 0;
    uint32_t t_shift = 0, t_width = 0;
    while (((p_mask >> t_shift) & 1) == 0)
        t_shift++;
    // The bound is tested first because a mask reaching bit 31 would otherwise shift by 32, which
    // is undefined.
    while (t_shift + t_width < 32 && ((p_mask >> (t_shift + t_width)) & 1) != 0)
        t_width++;
    uint32_t t_value = (p_pixel & p_mask) >> t_shift;
    // Mask 0xF800 has shift 11 and width 5: a full channel is 31, shifted left by 3 to 248.
    return (t_width <= 8 ? t_value << (8 - t_width) : t_value >> (t_width - 8)) & 0xFF;
}

class ZVXWDImageLoader : public ZVImageLoader
{
  public:
    using ZVImageLoader::ZVImageLoader;
    ZVImageFormat GetFormat() const override { return kZVImageFormatXWD; }

  protected:
    bool LoadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y,
                    uint32_t &r_frame_count, ZVImageMetadata &) override;
    bool LoadFrames(ZVImageFrame *&r_frames, uint32_t &r_count) override;

  private:
    uint32_t m_words[kWordCount]{};
    size_t m_colors_offset = 0;
};

bool ZVXWDImageLoader::LoadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y,
                                  uint32_t &r_frame_count, ZVImageMetadata &)
{
    ZVImageByteReader t_reader{m_bytes, m_length};
    for (uint32_t &t_word : m_words)
        if (!t_reader.U32BE(t_word))
            return false;
    // At most 256 colours fit the table in LoadFrames. A header below 100 bytes, the size of the
    // 25 words, would make the name length wrap.
    if (m_words[kFileVersion] != 7 || m_words[kColorCount] > 256 || m_words[kHeaderSize] < 100 ||
        m_words[kHeaderSize] > 356)
        return false;
    const uint32_t t_bits = m_words[kBitsPerPixel];
    if (t_bits != 1 && t_bits != 4 && t_bits != 8 && t_bits != 16 && t_bits != 32)
        return false;
    const uint32_t t_width = m_words[kPixmapWidth], t_height = m_words[kPixmapHeight];
    // The row test is what lets LoadFrames index a row by x without further checks. Width 10 at 4
    // bits needs 40 bits, so at least 5 bytes per line.
    if (t_width == 0 || t_height == 0 || !ZVImageBitmapSizeIsValid(t_width, t_height) ||
        uint64_t(m_words[kBytesPerLine]) * 8 < uint64_t(t_width) * t_bits)
        return false;
    const uint32_t t_name_length = m_words[kHeaderSize] - 100;
    if (t_name_length > t_reader.Remaining())
        return false;
    uint32_t t_used = 0;
    while (t_used < t_name_length && t_reader.Here()[t_used] != 0)
        t_used++;
    ZVStringRef t_name = nullptr;
    if (!ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(t_reader.Here()), t_used, t_name))
        return false;
    m_name = t_name;
    // Skips the whole field, not just the characters used, since the colours follow its padding.
    t_reader.Skip(t_name_length);
    m_colors_offset = t_reader.position;
    r_width = t_width;
    r_height = t_height;
    r_hot_x = r_hot_y = 0;
    r_frame_count = 1;
    return true;
}

bool ZVXWDImageLoader::LoadFrames(ZVImageFrame *&r_frames, uint32_t &r_count)
{
    ZVImageByteReader t_reader{m_bytes, m_length, m_colors_offset};
    const uint32_t t_color_count = m_words[kColorCount];
    uint32_t t_colors[256];
    if (uint64_t(t_color_count) * 12 > t_reader.Remaining())
        return false;
    for (uint32_t i = 0; i < t_color_count; i++)
    {
        const uint8_t *p = t_reader.Here() + size_t(i) * 12;
        // Bytes 4, 6 and 8 are the high bytes of the 16-bit red, green and blue, so 0xFFFF becomes
        // 0xFF. Entries are stored by position; their pixel number is not read.
        t_colors[i] = 0xFF000000u | uint32_t(p[4]) << 16 | uint32_t(p[6]) << 8 | p[8];
    }
    t_reader.Skip(size_t(t_color_count) * 12);
    const uint32_t t_bits = m_words[kBitsPerPixel], t_line = m_words[kBytesPerLine];
    // One-bit data is counted as one plane per depth bit, and all must be present though only the
    // first is drawn. The second test still holds when a depth of 0 or a wrapped product would let
    // the first pass.
    uint64_t t_data = uint64_t(m_height) * t_line * (t_bits == 1 ? m_words[kPixmapDepth] : 1);
    if (t_data > t_reader.Remaining() || uint64_t(m_height) * t_line > t_reader.Remaining())
        return false;
    ZVImageBitmap *t_bitmap = nullptr;
    if (!ZVImageBitmapCreate(m_width, m_height, t_bitmap))
        return false;
    bool t_transparent = false;
    for (uint32_t y = 0; y < m_height; y++)
    {
        const uint8_t *t_in = t_reader.Here() + size_t(y) * t_line;
        uint32_t *t_out = t_bitmap->Row(y);
        for (uint32_t x = 0; x < m_width; x++)
        {
            uint32_t t_index = 0;
            switch (t_bits)
            {
            case 1:
                // The colour map says what a bit means when it has both entries (dumps of bitmaps made by
                // the netpbm tools map 1 to black); without one a set bit is white.
                t_index = t_in[x / 8] >> (7 - x % 8) & 1;
                if (t_color_count < 2)
                {
                    t_out[x] = t_index != 0 ? 0xFFFFFFFFu : 0xFF000000u;
                    continue;
                }
                break;
            case 4:
                // The low half comes first: byte 0x21 gives index 1, then 2.
                t_index = x % 2 == 0 ? t_in[x / 2] & 0xF : t_in[x / 2] >> 4;
                break;
            case 8:
                t_index = t_in[x];
                break;
            case 16:
            {
                uint32_t t_pixel = uint32_t(t_in[2 * x]) | uint32_t(t_in[2 * x + 1]) << 8;
                t_out[x] = 0xFF000000u | Channel16(t_pixel, m_words[kRedMask]) << 16 |
                           Channel16(t_pixel, m_words[kGreenMask]) << 8 | Channel16(t_pixel, m_words[kBlueMask]);
                continue;
            }
            default:
                // Only 32 bits reach here, as LoadHeader refuses other sizes. The fourth byte is
                // ignored and alpha set to opaque.
                t_out[x] = 0xFF000000u | uint32_t(t_in[4 * x]) << 16 | uint32_t(t_in[4 * x + 1]) << 8 |
                           t_in[4 * x + 2];
                continue;
            }
            // An index past the colours stays transparent instead of reading beyond the table.
            if (t_index < t_color_count)
                t_out[x] = t_colors[t_index];
            else
            {
                t_out[x] = 0;
                t_transparent = true;
            }
        }
    }
    // Every other pixel is written with full alpha, so the check is needed only when some index
    // missed the table.
    if (t_transparent)
        ZVImageBitmapCheckTransparency(t_bitmap);
    if ((r_frames = new (std::nothrow) ZVImageFrame[1]) == nullptr)
    {
        ZVImageBitmapDestroy(t_bitmap);
        return false;
    }
    r_frames[0].bitmap = t_bitmap;
    r_count = 1;
    return true;
}
} // namespace

ZVImageLoader *ZVXWDImageLoaderCreate(const uint8_t *p_bytes, size_t p_length)
{
    return new (std::nothrow) ZVXWDImageLoader(p_bytes, p_length);
}
