// A font provider of fixed metrics, for exact expectations of layout: every character advances half the
// font size (one pixel more when bold), combining marks and the second half of a surrogate pair advance 0,
// the ascent is three quarters of the size and the descent a quarter, with no leading. It has two
// families and knows every character.
#pragma once

#include <new>

#include "engine/text/font_provider.h"
#include "foundation/list.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

namespace fixed_fonts
{

struct Font
{
    float size;
    bool bold;
};

inline bool Create(ZVNameRef, uint16_t p_size, uint16_t p_style, void *&r_font)
{
    Font *t_font = new (std::nothrow) Font{float(p_size != 0 ? p_size : 12), (p_style & 0xF) > 5};
    r_font = t_font;
    return t_font != nullptr;
}

inline void Release(void *p_font)
{
    delete static_cast<Font *>(p_font);
}

inline void Metrics(void *p_font, ZVFontProviderMetrics &r_metrics)
{
    const Font &t_font = *static_cast<const Font *>(p_font);
    r_metrics = ZVFontProviderMetrics{t_font.size * 3 / 4, t_font.size / 4, 0, t_font.size / 2};
}

inline float Measure(void *p_font, const unichar_t *p_chars, uint32_t p_count, const float *)
{
    const Font &t_font = *static_cast<const Font *>(p_font);
    float t_advance = float(int(t_font.size) / 2 + (t_font.bold ? 1 : 0));
    float t_width = 0;
    for (uint32_t i = 0; i < p_count; i++)
    {
        unichar_t c = p_chars[i];
        if ((c >= 0x300 && c < 0x370) || (c >= 0xDC00 && c < 0xE000))
            continue;
        t_width += t_advance;
    }
    return t_width;
}

inline bool HasChar(void *, codepoint_t)
{
    return true;
}

inline bool Families(ZVProperListRef &r_names)
{
    if (!ZVProperListCreateMutable(r_names))
        return false;
    return ZVProperListPushElementOntoBack(r_names, ZVSTR("Fixed Test Sans")) &&
           ZVProperListPushElementOntoBack(r_names, ZVSTR("Fixed Test Serif"));
}

inline bool IsFamily(ZVStringRef p_family)
{
    return p_family != nullptr && (ZVStringIsEqualToCString(p_family, "Fixed Test Sans", kZVStringOptionCaseless) ||
                                   ZVStringIsEqualToCString(p_family, "Fixed Test Serif", kZVStringOptionCaseless));
}

// Both families scale to any size and have the four styles.
inline bool Sizes(ZVStringRef p_family, ZVProperListRef &r_sizes)
{
    if (!ZVProperListCreateMutable(r_sizes))
        return false;
    return !IsFamily(p_family) || ZVProperListPushElementOntoBack(r_sizes, ZVSTR("0"));
}

inline bool Styles(ZVStringRef p_family, ZVProperListRef &r_styles)
{
    if (!ZVProperListCreateMutable(r_styles))
        return false;
    if (!IsFamily(p_family))
        return true;
    for (const char *t_name : {"plain", "bold", "italic", "bold-italic"})
        if (!ZVProperListPushElementOntoBack(r_styles, ZVSTR(t_name)))
            return false;
    return true;
}

inline bool File(ZVStringRef)
{
    return true;
}

inline constexpr ZVFontProvider kProvider = {Create, Release, Metrics, Measure, HasChar, Families,
                                             Sizes,  Styles,  File,    File,    "fixed test metrics"};

// The same metrics, counting the code units measured: a count of work that tests compare between texts of
// two lengths. Fonts made while it is installed measure through it.
inline uint64_t g_measured_units = 0;
inline float CountingMeasure(void *p_font, const unichar_t *p_chars, uint32_t p_count, const float *p_transform)
{
    g_measured_units += p_count;
    return Measure(p_font, p_chars, p_count, p_transform);
}
inline constexpr ZVFontProvider kCountingProvider = {Create, Release, Metrics, CountingMeasure, HasChar, Families,
                                                     Sizes,  Styles,  File,    File,            "fixed test metrics"};

} // namespace fixed_fonts
