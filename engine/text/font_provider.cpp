/*
 * Fills two tables of function pointers with one shape: one that answers every request with
 * failure or zero, and one that forwards to the graphics library. The seam defined near the end
 * starts on the empty table, and the platform table is only handed out by reference for a caller
 * to install. A font travels through either as an untyped pointer, which the platform functions
 * cast back to their own font type, so a font must go back to the provider that created it.
 */
#include "engine/text/font_provider.h"

#include <cmath>

#include "foundation/name.h"
#include "graphics/platform_text.h"

namespace
{

bool NoCreate(ZVNameRef, uint16_t, uint16_t, void *&)
{
    return false;
}

void NoRelease(void *) {}

void NoMetrics(void *, ZVFontProviderMetrics &r_metrics)
{
    r_metrics = ZVFontProviderMetrics{0, 0, 0, 0};
}

float NoMeasure(void *, const unichar_t *, uint32_t, const float *)
{
    return 0;
}

bool NoChar(void *, codepoint_t)
{
    return false;
}

bool NoFamilies(ZVProperListRef &)
{
    return false;
}

bool NoFamilyList(ZVStringRef, ZVProperListRef &)
{
    return false;
}

bool NoFile(ZVStringRef)
{
    return false;
}

// The last member, measure_pieces, is left out and so stays null; a caller has to test it before
// use.
constexpr ZVFontProvider kNoFonts = {NoCreate,     NoRelease,    NoMetrics, NoMeasure, NoChar,    NoFamilies,
                                     NoFamilyList, NoFamilyList, NoFile,    NoFile,    "no fonts"};

// ---- Over the graphics library.

bool PlatformCreate(ZVNameRef p_name, uint16_t p_size, uint16_t p_style, void *&r_font)
{
    // The style word is unpacked by bit position: 0x275 gives weight 5, width 7, oblique set and
    // italic clear. A null name passes on a null family, and size 0 becomes 12.
    ZVGPlatformFontRequest t_request;
    t_request.family = p_name != nullptr ? ZVNameGetString(p_name) : nullptr;
    t_request.size = p_size != 0 ? p_size : 12;
    t_request.weight = p_style & 0xF;
    t_request.width = (p_style >> 4) & 0xF;
    t_request.italic = (p_style & 0x100) != 0;
    t_request.oblique = (p_style & 0x200) != 0;
    ZVGPlatformFontRef t_font;
    // On failure r_font is left unwritten, so the caller must go by the result.
    if (!ZVGPlatformFontCreate(t_request, t_font))
        return false;
    r_font = t_font;
    return true;
}

void PlatformRelease(void *p_font)
{
    ZVGPlatformFontRelease(static_cast<ZVGPlatformFontRef>(p_font));
}

void PlatformMetrics(void *p_font, ZVFontProviderMetrics &r_metrics)
{
    ZVGPlatformFontMetrics t_metrics;
    ZVGPlatformFontGetMetrics(static_cast<ZVGPlatformFontRef>(p_font), t_metrics);
    r_metrics = ZVFontProviderMetrics{t_metrics.ascent, t_metrics.descent, t_metrics.leading,
                                      t_metrics.average_char_width};
}

float PlatformMeasure(void *p_font, const unichar_t *p_chars, uint32_t p_count, const float *p_transform)
{
    // This call takes a length in bytes, two per UTF-16 unit: 10 units pass 20.
    // PlatformMeasurePieces passes its count in units.
    return ZVGPlatformTextMeasure(static_cast<ZVGPlatformFontRef>(p_font), p_chars, p_count * 2, p_transform);
}

float PlatformMeasurePieces(void *p_font, const unichar_t *p_chars, uint32_t p_count, const uint32_t *p_pieces,
                            uint32_t p_piece_count, const float *p_transform)
{
    return ZVGPlatformTextMeasurePieces(static_cast<ZVGPlatformFontRef>(p_font), p_chars, p_count, p_pieces,
                                        p_piece_count, p_transform);
}

bool PlatformHasChar(void *p_font, codepoint_t p_char)
{
    return ZVGPlatformFontHasGlyph(static_cast<ZVGPlatformFontRef>(p_font), p_char);
}

// Entries are matched by position, and neighbours of one type, such as sizes and styles or add and
// remove, would swap without a compile error.
constexpr ZVFontProvider kPlatform = {PlatformCreate,          PlatformRelease,         PlatformMetrics,
                                      PlatformMeasure,         PlatformHasChar,         ZVGFontListFamilyNames,
                                      ZVGFontListFamilySizes,  ZVGFontListFamilyStyles, ZVGFontAddFile,
                                      ZVGFontRemoveFile,       "fontconfig",            PlatformMeasurePieces};

} // namespace

constinit ZVSeam<ZVFontProvider> g_zv_font_provider("font provider", kNoFonts);

const ZVFontProvider &ZVFontProviderGetPlatform()
{
    return kPlatform;
}
