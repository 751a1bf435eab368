// The XPM loader: a colour pixmap written as a C array of strings: "/* XPM */", "static char ...", the
// values line ("width height colours chars-per-pixel"), one line per colour (code, then key and value
// pairs), then one quoted line per row of pixel codes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>
#include <utility>
#include <vector>

#include "engine/media/image_loader.h"
#include "engine/media/image_text_lines.h"
#include "engine/runtime/screen.h"
#include "foundation/string.h"

namespace
{
constexpr size_t kLineSize = 2048;
// Keys in rising priority.
const char *const kKeys[] = {"s", "m", "g4", "g", "c"};

int KeyPriority(const char *p_token, size_t p_length)
{
    for (int i = 0; i < 5; i++)
        if (std::strlen(kKeys[i]) == p_length && std::strncmp(kKeys[i], p_token, p_length) == 0)
            return i;
    return -1;
}

bool IsSeparator(char p_char)
{
    return p_char == ' ' || p_char == '\t' || p_char == '"' || p_char == ',' || p_char == '\r' || p_char == '\n';
}

// Codes compare by their characters as unsigned bytes, the first highest; only the last four count.
uint32_t CodeKey(const char *p_chars, uint32_t p_count)
{
    uint32_t t_key = 0;
    for (uint32_t i = 0; i < p_count; i++)
        t_key = t_key * 256 + uint8_t(p_chars[i]);
    return t_key;
}

bool ParseColor(const char *p_value, size_t p_length, uint32_t &r_pixel)
{
    auto t_hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    if (p_length == 7 && p_value[0] == '#')
    {
        uint32_t t_rgb = 0;
        bool t_ok = true;
        for (size_t i = 1; i < 7; i++)
        {
            int d = t_hex(p_value[i]);
            t_ok = t_ok && d >= 0;
            t_rgb = t_rgb << 4 | uint32_t(d & 0xF);
        }
        if (t_ok)
        {
            r_pixel = 0xFF000000u | t_rgb;
            return true;
        }
    }
    ZVStringRef t_text = nullptr;
    if (!ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(p_value), uint32_t(p_length), t_text))
        return false;
    ZVColor t_color;
    bool t_known = ZVScreen::LookupColorName(t_text, t_color);
    ZVValueRelease(t_text);
    if (t_known)
    {
        r_pixel = ZVImageColorToPixel(t_color);
        return true;
    }
    if (p_length == 4 && strncasecmp(p_value, "none", 4) == 0)
    {
        r_pixel = 0;
        return true;
    }
    return false;
}

class ZVXPMImageLoader : public ZVImageLoader
{
  public:
    using ZVImageLoader::ZVImageLoader;
    ~ZVXPMImageLoader() override
    {
        delete[] m_codes;
        delete[] m_colors;
    }
    ZVImageFormat GetFormat() const override { return kZVImageFormatXPM; }

  protected:
    bool LoadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y,
                    uint32_t &r_frame_count, ZVImageMetadata &) override;
    bool LoadFrames(ZVImageFrame *&r_frames, uint32_t &r_count) override;

  private:
    bool ReadColorLine(const char *p_line, uint32_t p_index);

    uint32_t m_chars_per_pixel = 0;
    uint32_t m_color_count = 0;
    uint32_t *m_codes = nullptr;
    uint32_t *m_colors = nullptr;
    size_t m_data_offset = 0;
};

bool ZVXPMImageLoader::ReadColorLine(const char *p_line, uint32_t p_index)
{
    const char *t_first = std::strchr(p_line, '"');
    const char *t_last = std::strrchr(p_line, '"');
    if (t_first == nullptr || t_last == t_first || uint32_t(t_last - t_first - 1) < m_chars_per_pixel)
        return false;
    const char *t_code = t_first + 1;
    m_codes[p_index] = CodeKey(t_code, m_chars_per_pixel);
    const char *p = t_code + m_chars_per_pixel;
    int t_best = -1;
    // Whether some key gave the colour.
    bool t_any = false;
    for (;;)
    {
        while (p < t_last && IsSeparator(*p))
            p++;
        if (p >= t_last)
            break;
        const char *t_token = p;
        while (p < t_last && !IsSeparator(*p))
            p++;
        int t_priority = KeyPriority(t_token, size_t(p - t_token));
        if (t_priority < 0)
            break;
        // The value is every token up to the next key.
        while (p < t_last && IsSeparator(*p))
            p++;
        const char *t_value = p, *t_value_end = p;
        while (p < t_last)
        {
            const char *t_word = p;
            while (p < t_last && !IsSeparator(*p))
                p++;
            if (KeyPriority(t_word, size_t(p - t_word)) >= 0)
            {
                p = t_word;
                break;
            }
            t_value_end = p;
            while (p < t_last && IsSeparator(*p))
                p++;
        }
        if (t_value_end == t_value)
            return false;
        // A symbolic name ("s background") names no colour: it is never parsed, so it cannot fail the line
        // that gives the colour by another key.
        if (t_priority == 0 || t_priority < t_best)
            continue;
        t_any = true;
        uint32_t t_pixel;
        if (!ParseColor(t_value, size_t(t_value_end - t_value), t_pixel))
            return false;
        t_best = t_priority;
        m_colors[p_index] = t_pixel;
    }
    return t_any;
}

bool ZVXPMImageLoader::LoadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y,
                                  uint32_t &r_frame_count, ZVImageMetadata &)
{
    ZVImageByteReader t_reader{m_bytes, m_length};
    char t_line[kLineSize];
    if (!ZVImageReadLine(t_reader, t_line, sizeof t_line) || std::strncmp(t_line, "/* XPM", 6) != 0 ||
        std::strstr(t_line + 6, " */") == nullptr)
        return false;
    if (!ZVImageReadLine(t_reader, t_line, sizeof t_line) || std::strncmp(t_line, "static char", 11) != 0)
        return false;
    for (;;)
    {
        if (!ZVImageReadLine(t_reader, t_line, sizeof t_line))
            return false;
        if (std::strncmp(t_line, "/*", 2) != 0)
            break;
        while (std::strstr(t_line, "*/") == nullptr)
            if (!ZVImageReadLine(t_reader, t_line, sizeof t_line))
                return false;
    }
    unsigned t_width, t_height, t_colors, t_cpp;
    if (std::sscanf(t_line, "\"%u %u %u %u\",", &t_width, &t_height, &t_colors, &t_cpp) != 4 || t_width == 0 ||
        t_height == 0 || t_cpp == 0 || t_colors == 0 || !ZVImageBitmapSizeIsValid(t_width, t_height))
        return false;
    // Every colour takes a line of its code and a key and value; every pixel takes its code's characters.
    if (uint64_t(t_colors) * (t_cpp + 5) + uint64_t(t_width) * t_cpp * t_height > t_reader.Remaining())
        return false;
    m_chars_per_pixel = t_cpp;
    m_color_count = t_colors;
    m_codes = new (std::nothrow) uint32_t[t_colors];
    m_colors = new (std::nothrow) uint32_t[t_colors];
    if (m_codes == nullptr || m_colors == nullptr)
        return false;
    for (uint32_t i = 0; i < t_colors; i++)
    {
        if (!ZVImageReadLine(t_reader, t_line, sizeof t_line))
            return false;
        if (std::strncmp(t_line, "/*", 2) == 0 && !ZVImageReadLine(t_reader, t_line, sizeof t_line))
            return false;
        m_colors[i] = 0xFF000000u;
        if (!ReadColorLine(t_line, i))
            return false;
    }
    m_data_offset = t_reader.position;
    r_width = t_width;
    r_height = t_height;
    r_hot_x = r_hot_y = 0;
    r_frame_count = 1;
    return true;
}

bool ZVXPMImageLoader::LoadFrames(ZVImageFrame *&r_frames, uint32_t &r_count)
{
    ZVImageByteReader t_reader{m_bytes, m_length, m_data_offset};
    ZVImageBitmap *t_bitmap = nullptr;
    if (!ZVImageBitmapCreate(m_width, m_height, t_bitmap))
        return false;
    char *t_line = new (std::nothrow) char[kLineSize];
    bool t_ok = t_line != nullptr;
    // Codes sorted with their positions: a lookup finds the first colour of a code, as a walk in file
    // order would, without walking every colour for every pixel.
    std::vector<std::pair<uint32_t, uint32_t>> t_lookup;
    try
    {
        for (uint32_t i = 0; i < m_color_count; i++)
            t_lookup.emplace_back(m_codes[i], i);
    }
    catch (const std::bad_alloc &)
    {
        t_ok = false;
    }
    std::sort(t_lookup.begin(), t_lookup.end());
    for (uint32_t y = 0; t_ok && y < m_height; y++)
    {
        do
            t_ok = ZVImageReadLine(t_reader, t_line, kLineSize);
        while (t_ok && std::strncmp(t_line, "/*", 2) == 0);
        if (!t_ok)
            break;
        const char *t_first = std::strchr(t_line, '"');
        const char *t_last = std::strrchr(t_line, '"');
        if (t_first == nullptr || uint64_t(t_last - t_first - 1) < uint64_t(m_chars_per_pixel) * m_width)
        {
            t_ok = false;
            break;
        }
        uint32_t *t_row = t_bitmap->Row(y);
        for (uint32_t x = 0; x < m_width; x++)
        {
            uint32_t t_key = CodeKey(t_first + 1 + size_t(x) * m_chars_per_pixel, m_chars_per_pixel);
            auto t_found = std::lower_bound(t_lookup.begin(), t_lookup.end(), std::make_pair(t_key, 0u));
            t_row[x] = t_found != t_lookup.end() && t_found->first == t_key ? m_colors[t_found->second] : 0xFF000000u;
        }
    }
    delete[] t_line;
    if (!t_ok || (r_frames = new (std::nothrow) ZVImageFrame[1]) == nullptr)
    {
        ZVImageBitmapDestroy(t_bitmap);
        return false;
    }
    ZVImageBitmapCheckTransparency(t_bitmap);
    r_frames[0].bitmap = t_bitmap;
    r_count = 1;
    return true;
}
} // namespace

ZVImageLoader *ZVXPMImageLoaderCreate(const uint8_t *p_bytes, size_t p_length)
{
    return new (std::nothrow) ZVXPMImageLoader(p_bytes, p_length);
}
