// The XBM loader: a 1-bit bitmap written as C source, "#define name_width 16" lines then
// "static char name_bits[] = {" and hexadecimal bytes, each row's bits least significant first. A set bit
// reads as white and a clear one as black.
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/media/image_loader.h"
#include "engine/media/image_text_lines.h"
#include "foundation/string.h"

namespace
{
// Reads the size, hot spot and name from the leading define lines, then turns the hexadecimal
// bytes into one opaque black and white frame. LoadHeader must run first: it leaves the offset of
// the data in m_data_offset, where LoadFrames starts. ZVXBMParseDefine splits a define into a base
// name and a code, which is the place in this table counted from 1, so the order here must match
// the cases in LoadHeader.
const char *const kSuffixes[] = {"_width", "_height", "_x_hot", "_y_hot", "_format", "_ncolors", "_chars_per_pixel"};
constexpr size_t kLineSize = 128;

class ZVXBMImageLoader : public ZVImageLoader
{
  public:
    using ZVImageLoader::ZVImageLoader;
    ZVImageFormat GetFormat() const override { return kZVImageFormatXBM; }

  protected:
    bool LoadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y,
                    uint32_t &r_frame_count, ZVImageMetadata &) override;
    bool LoadFrames(ZVImageFrame *&r_frames, uint32_t &r_count) override;

  private:
    size_t m_data_offset = 0;
};

bool ZVXBMImageLoader::LoadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y,
                                  uint32_t &r_frame_count, ZVImageMetadata &)
{
    ZVImageByteReader t_reader{m_bytes, m_length};
    char t_line[kLineSize];
    char t_base[128] = "";
    uint32_t t_width = 0, t_height = 0;
    int32_t t_hot_x = 0, t_hot_y = 0;
    for (;;)
    {
        if (!ZVImageReadLine(t_reader, t_line, sizeof t_line))
            return false;
        if (t_line[0] != '#')
            break;
        char t_name[128];
        uint32_t t_code, t_value;
        if (!ZVXBMParseDefine(t_line, t_name, t_code, t_value))
            return false;
        if (t_code == 0)
            continue;
        // The first define with a known suffix fixes the base name. After foo_width, a line for
        // bar_height is passed over, while foo_height counts.
        if (t_base[0] == '\0')
            std::strcpy(t_base, t_name);
        else if (std::strcmp(t_base, t_name) != 0)
            continue;
        switch (t_code)
        {
        case 1:
            t_width = t_value;
            // The centre serves as the hot spot until a later hot spot line replaces it: a width
            // of 16 gives 8.
            t_hot_x = int32_t(t_value / 2);
            break;
        case 2:
            t_height = t_value;
            t_hot_y = int32_t(t_value / 2);
            break;
        case 3:
            t_hot_x = int32_t(t_value);
            break;
        case 4:
            t_hot_y = int32_t(t_value);
            break;
        default:
            break;
        }
    }
    char t_start[160];
    std::strcpy(t_start, t_base);
    std::strcat(t_start, "_bits[] = {");
    if (t_base[0] == '\0' || std::strstr(t_line, t_start) == nullptr || t_width == 0 || t_height == 0 ||
        !ZVImageBitmapSizeIsValid(t_width, t_height))
        return false;
    // Each byte of the data is at least one digit and a separator for eight pixels.
    if ((uint64_t(t_width) + 7) / 8 * t_height * 2 > t_reader.Remaining() + 1)
        return false;
    m_data_offset = t_reader.position;
    ZVStringRef t_name = nullptr;
    if (!ZVStringCreateWithCString(t_base, t_name))
        return false;
    m_name = t_name;
    r_width = t_width;
    r_height = t_height;
    r_hot_x = t_hot_x;
    r_hot_y = t_hot_y;
    r_frame_count = 1;
    return true;
}

bool ZVXBMImageLoader::LoadFrames(ZVImageFrame *&r_frames, uint32_t &r_count)
{
    ZVImageByteReader t_reader{m_bytes, m_length, m_data_offset};
    ZVImageBitmap *t_bitmap = nullptr;
    if (!ZVImageBitmapCreate(m_width, m_height, t_bitmap))
        return false;
    // Starting with an empty line makes the first strtoul find no digits, which brings in the
    // first line of data.
    char t_line[kLineSize] = "";
    const char *t_at = t_line;
    // Width 10 takes 2 bytes per row; the upper six bits of the second are ignored.
    const uint32_t t_row_bytes = (m_width + 7) / 8;
    bool t_ok = true;
    for (uint32_t y = 0; t_ok && y < m_height; y++)
    {
        uint32_t *t_row = t_bitmap->Row(y);
        for (uint32_t i = 0; i < t_row_bytes; i++)
        {
            unsigned long t_value;
            for (;;)
            {
                char *t_end;
                // Base 16 accepts an 0x prefix and skips leading white space. When no number is
                // left, t_end stays at t_at and the next line is read, so picture rows need not
                // match text lines.
                t_value = std::strtoul(t_at, &t_end, 16);
                if (t_end != t_at)
                {
                    // Steps over the one character after the number, normally a comma, but never
                    // past the terminator.
                    t_at = *t_end != '\0' ? t_end + 1 : t_end;
                    break;
                }
                if (!ZVImageReadLine(t_reader, t_line, sizeof t_line))
                {
                    t_ok = false;
                    break;
                }
                t_at = t_line;
            }
            if (!t_ok)
                break;
            // Byte 0x05 gives white, black, white and then five black pixels.
            for (uint32_t b = 0; b < 8 && i * 8 + b < m_width; b++)
                t_row[i * 8 + b] = (t_value >> b & 1) != 0 ? 0xFFFFFFFFu : 0xFF000000u;
        }
    }
    // The array is allocated only when all rows were read, so on failure the bitmap is the one
    // thing to free.
    if (!t_ok || (r_frames = new (std::nothrow) ZVImageFrame[1]) == nullptr)
    {
        ZVImageBitmapDestroy(t_bitmap);
        return false;
    }
    r_frames[0].bitmap = t_bitmap;
    r_count = 1;
    return true;
}
} // namespace

// Splits "#define foo_width 16" into foo, 1 and 16. Only spaces, tabs or line ends may follow the
// decimal number; otherwise it returns false and leaves the outputs untouched.
bool ZVXBMParseDefine(const char *p_line, char (&r_name)[128], uint32_t &r_code, uint32_t &r_value)
{
    if (std::strncmp(p_line, "#define ", 8) != 0)
        return false;
    const char *p = p_line + 8;
    while (*p == ' ')
        p++;
    const char *t_name = p;
    while (*p != ' ' && *p != '\0')
        p++;
    size_t t_length = size_t(p - t_name);
    if (*p != ' ' || t_length == 0 || t_length >= sizeof r_name)
        return false;
    while (*p == ' ')
        p++;
    if (*p < '0' || *p > '9')
        return false;
    uint64_t t_value = 0;
    while (*p >= '0' && *p <= '9')
    {
        t_value = t_value * 10 + uint32_t(*p++ - '0');
        // Tested after each digit, so the 64-bit sum cannot wrap however many digits follow.
        if (t_value > UINT32_MAX)
            return false;
    }
    while (*p == '\r' || *p == '\n' || *p == ' ' || *p == '\t')
        p++;
    if (*p != '\0')
        return false;
    std::memcpy(r_name, t_name, t_length);
    r_name[t_length] = '\0';
    r_code = 0;
    for (uint32_t i = 0; i < sizeof kSuffixes / sizeof kSuffixes[0]; i++)
    {
        size_t t_suffix = std::strlen(kSuffixes[i]);
        // The name must be longer than the suffix: a bare _width keeps code 0, since an empty base
        // means none chosen yet in LoadHeader.
        if (t_length > t_suffix && std::strcmp(r_name + t_length - t_suffix, kSuffixes[i]) == 0)
        {
            r_name[t_length - t_suffix] = '\0';
            r_code = i + 1;
            break;
        }
    }
    r_value = uint32_t(t_value);
    return true;
}

ZVImageLoader *ZVXBMImageLoaderCreate(const uint8_t *p_bytes, size_t p_length)
{
    return new (std::nothrow) ZVXBMImageLoader(p_bytes, p_length);
}
