// The XPM loader: a colour pixmap written as a C array of strings: "/* XPM */", "static char ...", the
// values line ("width height colours chars-per-pixel"), one line per colour (code, then key and value
// pairs), then one quoted line per row of pixel codes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <strings.h>
#include <utility>
#include <vector>

#include "engine/media/image_loader.h"
#include "engine/media/image_byte_reader.h"
#include "engine/runtime/screen.h"
#include "foundation/string.h"

namespace
{
// The values line is copied here to be scanned; its four numbers come first.
constexpr size_t kValuesSize = 256;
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

// A line as it stands in the data, of any length: up to and including the first line feed that follows
// other text (an empty line joins the next). False at the end of the data.
bool ReadLine(ZVImageByteReader &x_reader, std::string_view &r_line)
{
    size_t t_left = x_reader.Remaining();
    if (t_left == 0)
        return false;
    const char *t_text = reinterpret_cast<const char *>(x_reader.Here());
    size_t t_length = 0;
    while (t_length < t_left)
        if (t_text[t_length++] == '\n' && t_length > 1)
            break;
    x_reader.Skip(t_length);
    r_line = std::string_view(t_text, t_length);
    return true;
}

bool IsComment(std::string_view p_line)
{
    return p_line.substr(0, 2) == "/*";
}

// The first and the last quote of the line; false unless there are two.
bool QuotedText(std::string_view p_line, const char *&r_first, const char *&r_last)
{
    size_t t_first = p_line.find('"');
    size_t t_last = p_line.rfind('"');
    if (t_first == std::string_view::npos || t_last == t_first)
        return false;
    r_first = p_line.data() + t_first;
    r_last = p_line.data() + t_last;
    return true;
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
    bool ReadColorLine(std::string_view p_line, uint32_t p_index);

    uint32_t m_chars_per_pixel = 0;
    uint32_t m_color_count = 0;
    uint32_t *m_codes = nullptr;
    uint32_t *m_colors = nullptr;
    size_t m_data_offset = 0;
};

bool ZVXPMImageLoader::ReadColorLine(std::string_view p_line, uint32_t p_index)
{
    const char *t_first, *t_last;
    if (!QuotedText(p_line, t_first, t_last) || uint32_t(t_last - t_first - 1) < m_chars_per_pixel)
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
    std::string_view t_line;
    if (!ReadLine(t_reader, t_line) || t_line.substr(0, 6) != "/* XPM" ||
        t_line.find(" */", 6) == std::string_view::npos)
        return false;
    if (!ReadLine(t_reader, t_line) || t_line.substr(0, 11) != "static char")
        return false;
    for (;;)
    {
        if (!ReadLine(t_reader, t_line))
            return false;
        if (!IsComment(t_line))
            break;
        while (t_line.find("*/") == std::string_view::npos)
            if (!ReadLine(t_reader, t_line))
                return false;
    }
    char t_values[kValuesSize];
    size_t t_values_length = std::min(t_line.size(), sizeof t_values - 1);
    std::memcpy(t_values, t_line.data(), t_values_length);
    t_values[t_values_length] = '\0';
    unsigned t_width, t_height, t_colors, t_cpp;
    if (std::sscanf(t_values, "\"%u %u %u %u\",", &t_width, &t_height, &t_colors, &t_cpp) != 4 || t_width == 0 ||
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
        if (!ReadLine(t_reader, t_line))
            return false;
        if (IsComment(t_line) && !ReadLine(t_reader, t_line))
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
    bool t_ok = true;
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
        std::string_view t_line;
        do
            t_ok = ReadLine(t_reader, t_line);
        while (t_ok && IsComment(t_line));
        if (!t_ok)
            break;
        // Every row holds the codes of the whole width between its quotes.
        const char *t_first, *t_last;
        if (!QuotedText(t_line, t_first, t_last) ||
            uint64_t(t_last - t_first - 1) < uint64_t(m_chars_per_pixel) * m_width)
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
