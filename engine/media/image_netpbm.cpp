// The netpbm loader (P1 to P6) and the P6 and P4 writers. The header is whitespace-separated decimal
// tokens with "#" comments to the end of a line; the plain forms (1 to 3) keep their samples as tokens too
// (so a plain bitmap's digits need whitespace between them: "101" is one number, above its maximum of 1),
// the raw forms (4 to 6) as bytes after exactly one whitespace byte.
#include <cstdio>
#include <new>

#include "engine/media/image_byte_reader.h"
#include "engine/media/image_formats.h"
#include "engine/media/image_loader.h"

namespace
{
// These four bytes are the separators. Next leaves the one that ends a token unread, which lets
// the raw forms find their first sample byte.
bool IsSpace(uint8_t p_char)
{
    return p_char == ' ' || p_char == '\t' || p_char == '\n' || p_char == '\r';
}

// Tokens of at most 255 characters; comments are removed wherever they start.
class TokenReader
{
  public:
    // Holds the reader by reference, so each token read moves the caller's position too.
    explicit TokenReader(ZVImageByteReader &x_reader) : m_reader(x_reader) {}

    // Returns false both at the end of the data and for a token longer than 255 characters. The
    // byte after the token stays unread.
    bool Next(char (&r_token)[256])
    {
        // Whitespace and comments may alternate, so both are skipped until neither is left: "# a",
        // a newline, "# b", a newline, then "12" takes two passes and breaks on the third.
        for (;;)
        {
            while (m_reader.Remaining() > 0 && IsSpace(*m_reader.Here()))
                m_reader.Skip(1);
            if (m_reader.Remaining() == 0 || *m_reader.Here() != '#')
                break;
            while (m_reader.Remaining() > 0 && *m_reader.Here() != '\n')
                m_reader.Skip(1);
            m_reader.Skip(m_reader.Remaining() > 0 ? 1 : 0);
        }
        size_t t_length = 0;
        // A "#" ends a token as whitespace does: "12#x" yields "12", and the next call drops the
        // comment.
        while (m_reader.Remaining() > 0 && !IsSpace(*m_reader.Here()) && *m_reader.Here() != '#')
        {
            // The last of the 256 places is kept for the terminating zero.
            if (t_length == 255)
                return false;
            r_token[t_length++] = char(*m_reader.Here());
            m_reader.Skip(1);
        }
        r_token[t_length] = '\0';
        return t_length > 0;
    }

    // Accepts digits only, so a sign or a letter fails. On failure r_value is left unset, though
    // the token has been consumed.
    bool Number(uint32_t p_maximum, uint32_t &r_value)
    {
        char t_token[256];
        if (!Next(t_token))
            return false;
        uint64_t t_value = 0;
        for (const char *p = t_token; *p != '\0'; p++)
        {
            if (*p < '0' || *p > '9')
                return false;
            t_value = t_value * 10 + uint32_t(*p - '0');
            // Checked after each digit, so the sum cannot overflow however long the token is: with
            // a maximum of 65535 it never exceeds 655359.
            if (t_value > p_maximum)
                return false;
        }
        r_value = uint32_t(t_value);
        return true;
    }

  private:
    ZVImageByteReader &m_reader;
};

struct Header
{
    uint32_t form = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    // Stays 1 for forms 1 and 4, whose headers carry no maximum.
    uint32_t maximum = 1;
    // Offset of the byte just after the last header token, normally its separator.
    size_t data_offset = 0;
};

// Checks everything ReadPixels relies on: a known form, non-zero sides of a valid size and a
// non-zero maximum. On failure r_header may be partly filled.
bool ReadHeader(const uint8_t *p_bytes, size_t p_length, Header &r_header)
{
    ZVImageByteReader t_reader{p_bytes, p_length};
    TokenReader t_tokens(t_reader);
    char t_magic[256];
    if (!t_tokens.Next(t_magic) || t_magic[0] != 'P' || t_magic[1] < '1' || t_magic[1] > '6' || t_magic[2] != '\0')
        return false;
    r_header.form = uint32_t(t_magic[1] - '0');
    if (!t_tokens.Number(kZVImageBitmapMaxSide, r_header.width) ||
        !t_tokens.Number(kZVImageBitmapMaxSide, r_header.height) || r_header.width == 0 || r_header.height == 0 ||
        !ZVImageBitmapSizeIsValid(r_header.width, r_header.height))
        return false;
    // Forms 1 and 4 must not read a maximum here, as that would swallow pixel data. Zero is
    // refused because samples are divided by the maximum.
    if (r_header.form != 1 && r_header.form != 4 &&
        (!t_tokens.Number(65535, r_header.maximum) || r_header.maximum == 0))
        return false;
    r_header.data_offset = t_reader.position;
    return true;
}

uint32_t Grey(uint32_t p_value)
{
    return 0xFF000000u | p_value << 16 | p_value << 8 | p_value;
}

// The frame; null when the data is short, a sample is above the maximum, or memory runs out.
ZVImageBitmap *ReadPixels(const uint8_t *p_bytes, size_t p_length, const Header &p_header)
{
    const uint32_t t_samples = p_header.form == 3 || p_header.form == 6 ? 3 : 1;
    // A maximum of 256 or more needs two bytes per raw sample.
    const bool t_wide = p_header.maximum >= 256;
    const bool t_plain = p_header.form <= 3;
    const uint64_t t_row_samples = uint64_t(p_header.width) * t_samples;
    ZVImageByteReader t_reader{p_bytes, p_length, p_header.data_offset};
    // The bytes in one raw row, or a lower bound for a plain one. Form 4 pads each row to whole
    // bytes: a width of 10 takes 2.
    uint64_t t_row_bytes;
    if (p_header.form == 4)
        t_row_bytes = (uint64_t(p_header.width) + 7) / 8;
    else if (t_plain)
        // A plain sample is at least a digit and a separator.
        t_row_bytes = t_row_samples * 2 - 1;
    else
        t_row_bytes = t_row_samples * (t_wide ? 2 : 1);
    // Only one byte is skipped, since the next may be a sample that happens to equal a whitespace
    // code.
    if (!t_plain && !t_reader.Skip(1))
        return nullptr;
    // Done before the bitmap is allocated, so large sides with little data cost no memory. For raw
    // forms it also keeps the unchecked row reads below within the data; plain forms can still run
    // out later, when Number fails.
    if (t_row_bytes * p_header.height > t_reader.Remaining() + (t_plain ? 1 : 0))
        return nullptr;

    ZVImageBitmap *t_bitmap = nullptr;
    if (!ZVImageBitmapCreate(p_header.width, p_header.height, t_bitmap))
        return nullptr;
    TokenReader t_tokens(t_reader);
    const uint32_t t_bit_form = p_header.form == 1 || p_header.form == 4;
    const uint32_t t_maximum = t_bit_form ? 1 : p_header.maximum;
    for (uint32_t y = 0; y < p_header.height; y++)
    {
        uint32_t *t_out = t_bitmap->Row(y);
        // Fetched anew for each row, as raw rows advance the reader only at their end. Plain
        // samples come through t_tokens instead.
        const uint8_t *t_in = t_reader.Here();
        // The common raw forms at full scale: no per-sample checks are needed.
        if (!t_plain && !t_wide && p_header.maximum == 255 && p_header.form != 4)
        {
            if (t_samples == 3)
                for (uint32_t x = 0; x < p_header.width; x++, t_in += 3)
                    t_out[x] = 0xFF000000u | uint32_t(t_in[0]) << 16 | uint32_t(t_in[1]) << 8 | t_in[2];
            else
                for (uint32_t x = 0; x < p_header.width; x++)
                    t_out[x] = Grey(t_in[x]);
            t_reader.Skip(size_t(t_row_bytes));
            continue;
        }
        for (uint32_t x = 0; x < p_header.width; x++)
        {
            uint32_t t_value[3];
            for (uint32_t s = 0; s < t_samples; s++)
            {
                uint32_t v;
                if (t_plain)
                {
                    // A plain sample above the maximum fails the whole image, while a raw one is
                    // clamped.
                    if (!t_tokens.Number(t_maximum, v))
                    {
                        ZVImageBitmapDestroy(t_bitmap);
                        return nullptr;
                    }
                }
                else if (p_header.form == 4)
                    v = (t_in[x / 8] >> (7 - x % 8)) & 1;
                else if (t_wide)
                {
                    // Wide samples are stored high byte first. In a colour row, x = 2 and s = 1
                    // give i = 14, so bytes 14 and 15 form the value.
                    size_t i = (size_t(x) * t_samples + s) * 2;
                    v = uint32_t(t_in[i]) << 8 | t_in[i + 1];
                }
                else
                    v = t_in[size_t(x) * t_samples + s];
                // A raw sample above the stated maximum is clamped to it: the scale below assumes it.
                if (v > t_maximum)
                    v = t_maximum;
                // In the bit forms 1 is black and 0 is white. Other samples scale to 0 to 255,
                // rounding down: 7 of 15 becomes 119.
                t_value[s] = t_bit_form ? (v != 0 ? 0 : 255) : v * 255 / t_maximum;
            }
            t_out[x] = t_samples == 3 ? 0xFF000000u | t_value[0] << 16 | t_value[1] << 8 | t_value[2] : Grey(t_value[0]);
        }
        if (!t_plain)
            t_reader.Skip(size_t(t_row_bytes));
    }
    return t_bitmap;
}

// LoadHeader fills m_header and LoadFrames decodes from it, so the header must have loaded first.
class ZVNetPBMImageLoader : public ZVImageLoader
{
  public:
    using ZVImageLoader::ZVImageLoader;
    ZVImageFormat GetFormat() const override { return kZVImageFormatNetPBM; }

  protected:
    bool LoadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y,
                    uint32_t &r_frame_count, ZVImageMetadata &) override
    {
        if (!ReadHeader(m_bytes, m_length, m_header))
            return false;
        r_width = m_header.width;
        r_height = m_header.height;
        r_hot_x = r_hot_y = 0;
        r_frame_count = 1;
        return true;
    }
    // On success the new frame array and its bitmap pass to the caller; on failure nothing stays
    // allocated.
    bool LoadFrames(ZVImageFrame *&r_frames, uint32_t &r_count) override
    {
        ZVImageBitmap *t_bitmap = ReadPixels(m_bytes, m_length, m_header);
        if (t_bitmap == nullptr)
            return false;
        r_frames = new (std::nothrow) ZVImageFrame[1];
        if (r_frames == nullptr)
        {
            ZVImageBitmapDestroy(t_bitmap);
            return false;
        }
        r_frames[0].bitmap = t_bitmap;
        r_count = 1;
        return true;
    }

  private:
    Header m_header;
};

void PutText(std::vector<uint8_t> &x_out, const char *p_text)
{
    while (*p_text != '\0')
        x_out.push_back(uint8_t(*p_text++));
}
} // namespace

ZVImageLoader *ZVNetPBMImageLoaderCreate(const uint8_t *p_bytes, size_t p_length)
{
    return new (std::nothrow) ZVNetPBMImageLoader(p_bytes, p_length);
}

// Takes any of the six forms, not just bitmaps, and the caller owns the result. Pixels come back
// opaque, so the mask lies in their colour: a set bit is black, a clear one white.
bool ZVNetPBMReadMask(const uint8_t *p_bytes, size_t p_length, ZVImageBitmap *&r_bitmap)
{
    Header t_header;
    if (!ReadHeader(p_bytes, p_length, t_header))
        return false;
    r_bitmap = ReadPixels(p_bytes, p_length, t_header);
    return r_bitmap != nullptr;
}

// Appends to r_output without clearing it. Alpha is dropped, so a transparent pixel is written
// with whatever colour it holds.
bool ZVImageExportPPM(const ZVImageBitmap *p_bitmap, std::vector<uint8_t> &r_output)
{
    char t_header[64];
    snprintf(t_header, sizeof t_header, "P6\n%u %u\n255\n", p_bitmap->width, p_bitmap->height);
    PutText(r_output, t_header);
    r_output.reserve(r_output.size() + size_t(p_bitmap->width) * p_bitmap->height * 3);
    for (uint32_t y = 0; y < p_bitmap->height; y++)
    {
        const uint32_t *t_row = p_bitmap->Row(y);
        for (uint32_t x = 0; x < p_bitmap->width; x++)
        {
            r_output.push_back(uint8_t(t_row[x] >> 16));
            r_output.push_back(uint8_t(t_row[x] >> 8));
            r_output.push_back(uint8_t(t_row[x]));
        }
    }
    return true;
}

// Appends one bit per pixel, set where alpha is not zero; colour plays no part, and even an alpha
// of 1 counts as set.
bool ZVImageExportPBMMask(const ZVImageBitmap *p_bitmap, std::vector<uint8_t> &r_output)
{
    char t_header[64];
    snprintf(t_header, sizeof t_header, "P4\n%u %u\n", p_bitmap->width, p_bitmap->height);
    PutText(r_output, t_header);
    const size_t t_row_bytes = (size_t(p_bitmap->width) + 7) / 8;
    for (uint32_t y = 0; y < p_bitmap->height; y++)
    {
        size_t t_start = r_output.size();
        // The new row starts as zeros, so only set bits need writing and the padding bits stay
        // clear. The start is kept as an index because resizing can move the storage. Pixel 10
        // sets 0x20 in the row's second byte.
        r_output.resize(t_start + t_row_bytes, 0);
        const uint32_t *t_row = p_bitmap->Row(y);
        for (uint32_t x = 0; x < p_bitmap->width; x++)
            if ((t_row[x] >> 24) != 0)
                r_output[t_start + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
    return true;
}
