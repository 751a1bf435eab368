/*
 * Converts between engine strings and the plain values and text that text formats use. The Append
 * functions add to the end of the caller's string and leave what it already holds, so output can
 * be built up piece by piece. The parsing and string-making functions answer false on failure.
 */
#include "engine/text/text_format_support.h"

#include "engine/runtime/screen.h"
#include "foundation/memory.h"
#include "foundation/native_codepage.h"

namespace text_format
{
bool ParseColor(ZVStringRef p_text, uint32_t &r_packed)
{
    ZVColor t_color;
    if (p_text == nullptr || ZVStringIsEmpty(p_text) || !ZVScreen::ParseColor(p_text, t_color))
        return false;
    // Keeps the high byte of each channel: 0xFFFF becomes 0xFF. r_packed is left alone when
    // parsing fails.
    r_packed = Pack(t_color.red >> 8, t_color.green >> 8, t_color.blue >> 8);
    return true;
}

void AppendTabAlignments(std::string &x_out, const int32_t *p_alignments, uint32_t p_count)
{
    static const char *const kNames[] = {"left", "center", "right", "justify"};
    for (uint32_t i = 0; i < p_count; i++)
    {
        if (i != 0)
            x_out += ',';
        int32_t t_value = p_alignments[i];
        // A value outside 0 to 3 is written as "left", which keeps the index inside the table.
        x_out += kNames[t_value >= 0 && t_value <= 3 ? t_value : 0];
    }
}

void AppendTabStops(std::string &x_out, const uint16_t *p_stops, uint32_t p_count)
{
    for (uint32_t i = 0; i < p_count; i++)
    {
        if (i != 0)
            x_out += ',';
        x_out += std::to_string(p_stops[i]);
    }
}

void AppendUTF8(std::string &x_out, ZVStringRef p_text)
{
    TextView t_view(p_text);
    char t_bytes[4];
    for (uint32_t i = 0; i < t_view.GetLength(); i++)
    {
        unichar_t t_unit = t_view.At(i);
        if (t_unit < 0x80)
        {
            x_out += char(t_unit);
            continue;
        }
        uint32_t t_next;
        t_view.CodePointAt(i, t_view.GetLength(), t_next);
        // The second unit is read only when the code point spans two; otherwise the zero is filler
        // that the count t_next - i leaves out.
        unichar_t t_units[2] = {t_unit, t_next > i + 1 ? t_view.At(i + 1) : unichar_t(0)};
        uint32_t t_count = ZVUnicodeConvertUTF16ToUTF8(t_units, t_next - i, t_bytes, 4);
        x_out.append(t_bytes, t_count);
        // The loop's own increment then lands on t_next. For the pair D83D DE00 at 0, t_next is 2,
        // four bytes are appended, and i goes to 1, then 2.
        i = t_next - 1;
    }
}

bool MakeNativeString(const std::string &p_bytes, ZVStringRef &r_string)
{
    return ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(p_bytes.data()), uint32_t(p_bytes.size()),
                                         r_string);
}

bool MakeString(const std::u16string &p_units, ZVStringRef &r_string)
{
    // The length is counted in UTF-16 units, not bytes.
    return ZVStringCreateWithChars(reinterpret_cast<const unichar_t *>(p_units.data()), uint32_t(p_units.size()),
                                   r_string);
}
} // namespace text_format
