// What the rich text formats (styled-text arrays, RTF, htmlText) share: the text style bits they test, a
// read-only view of a run's text that never changes the string's storage, packed colours in their text
// forms and the text form of tab alignments.
#pragma once

#include <cstdint>
#include <string>

#include "engine/text/paragraph_export_style.h"
#include "foundation/string.h"
#include "foundation/value.h"

namespace text_format
{
// Bits of a text style: weight in bits 0-3 (5 medium, 7 bold), width in bits 4-7 (5 normal, 3 condensed,
// 7 expanded), then the switches.
constexpr uint16_t kStyleWeightMask = 0x000F;
constexpr uint16_t kStyleWidthMask = 0x00F0;
constexpr uint16_t kStyleItalic = 0x100;
constexpr uint16_t kStyleOblique = 0x200;
constexpr uint16_t kStyleBox = 0x400;
constexpr uint16_t kStyleThreeDBox = 0x800;
constexpr uint16_t kStyleUnderline = 0x1000;
constexpr uint16_t kStyleStrikeout = 0x2000;
constexpr uint16_t kStyleLink = 0x4000;
constexpr uint16_t kStylePlain = 0x55;
constexpr uint16_t kWeightBold = 7;
constexpr uint16_t kWidthCondensed = 3;
constexpr uint16_t kWidthExpanded = 7;

// The units of a string without converting its storage (reading a native string as UTF-16 would convert
// it in place).
class TextView
{
  public:
    explicit TextView(ZVStringRef p_text)
    {
        if (p_text == nullptr)
            return;
        m_length = ZVStringGetLength(p_text);
        m_native = ZVStringGetNativeCharPtr(p_text);
        if (m_native == nullptr)
            m_units = ZVStringGetCharPtr(p_text);
        if (m_native == nullptr && m_units == nullptr)
            m_length = 0;
    }
    uint32_t GetLength() const { return m_length; }
    bool IsNative() const { return m_native != nullptr; }
    const char_t *GetNative() const { return m_native; }
    unichar_t At(uint32_t p_index) const
    {
        return m_native != nullptr ? ZVUnicodeMapFromNative(m_native[p_index]) : m_units[p_index];
    }
    // A surrogate pair is one code point; r_next is the index after it.
    uint32_t CodePointAt(uint32_t p_index, uint32_t p_end, uint32_t &r_next) const
    {
        unichar_t t_unit = At(p_index);
        r_next = p_index + 1;
        if (t_unit >= 0xD800 && t_unit < 0xDC00 && r_next < p_end)
        {
            unichar_t t_low = At(r_next);
            if (t_low >= 0xDC00 && t_low < 0xE000)
            {
                r_next++;
                return 0x10000 + ((uint32_t(t_unit) - 0xD800) << 10) + (uint32_t(t_low) - 0xDC00);
            }
        }
        return t_unit;
    }

  private:
    const char_t *m_native = nullptr;
    const unichar_t *m_units = nullptr;
    uint32_t m_length = 0;
};

inline uint32_t Red(uint32_t p_packed) { return (p_packed >> 16) & 0xFF; }
inline uint32_t Green(uint32_t p_packed) { return (p_packed >> 8) & 0xFF; }
inline uint32_t Blue(uint32_t p_packed) { return p_packed & 0xFF; }
inline uint32_t Pack(uint32_t p_red, uint32_t p_green, uint32_t p_blue)
{
    return 0xFF000000u | ((p_red & 0xFF) << 16) | ((p_green & 0xFF) << 8) | (p_blue & 0xFF);
}

// A colour as script text parses it: three numbers, a palette number, "#rrggbb" forms or a colour name.
bool ParseColor(ZVStringRef p_text, uint32_t &r_packed);

// "left", "center", "right" or "justify" joined by commas (the tabAlign form).
void AppendTabAlignments(std::string &x_out, const int32_t *p_alignments, uint32_t p_count);
// The tab stops joined by commas (the tabStops form).
void AppendTabStops(std::string &x_out, const uint16_t *p_stops, uint32_t p_count);

// Appends the UTF-8 bytes of a string to a std::string.
void AppendUTF8(std::string &x_out, ZVStringRef p_text);
// A native string of bytes (false when memory runs out).
bool MakeNativeString(const std::string &p_bytes, ZVStringRef &r_string);

// A string value of the text, UTF-16 when any unit has no native form.
bool MakeString(const std::u16string &p_units, ZVStringRef &r_string);
} // namespace text_format
