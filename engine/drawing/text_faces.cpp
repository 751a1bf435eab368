#include "engine/drawing/text_faces.h"

#include <string>
#include <unordered_map>

#include "foundation/string.h"
#include "foundation/unicode.h"

namespace
{

struct CachedFont
{
    std::string family;
    float size;
    uint32_t weight, width;
    bool italic, oblique;
    ZVGPlatformFontRef font;
};

struct FaceCache
{
    std::vector<CachedFont> fonts;
    // The fallback family of a code point, null when no face has it (retained).
    std::unordered_map<codepoint_t, ZVStringRef> fallbacks;
};

FaceCache &Cache()
{
    static FaceCache s_cache;
    return s_cache;
}

// The font of the request, kept for the next text in the same font (a few fonts are in use at a time).
ZVGPlatformFontRef FontFor(const ZVGPlatformFontRequest &p_request)
{
    std::string t_family = p_request.family != nullptr ? ZVStringGetCString(p_request.family) : "";
    for (const CachedFont &t_cached : Cache().fonts)
        if (t_cached.family == t_family && t_cached.size == p_request.size && t_cached.weight == p_request.weight &&
            t_cached.width == p_request.width && t_cached.italic == p_request.italic &&
            t_cached.oblique == p_request.oblique)
            return t_cached.font;
    ZVGPlatformFontRef t_font = nullptr;
    if (!ZVGPlatformFontCreate(p_request, t_font))
        return nullptr;
    if (Cache().fonts.size() >= 32)
    {
        ZVGPlatformFontRelease(Cache().fonts.front().font);
        Cache().fonts.erase(Cache().fonts.begin());
    }
    Cache().fonts.push_back({t_family, p_request.size, p_request.weight, p_request.width, p_request.italic,
                             p_request.oblique, t_font});
    return t_font;
}

ZVStringRef FallbackFor(codepoint_t p_char)
{
    auto t_found = Cache().fallbacks.find(p_char);
    if (t_found != Cache().fallbacks.end())
        return t_found->second;
    ZVStringRef t_family = nullptr;
    if (!ZVGFontFindFamilyForChar(p_char, t_family))
        t_family = nullptr;
    Cache().fallbacks.emplace(p_char, t_family);
    return t_family;
}

} // namespace

void ZVContextSplitTextByFace(const ZVGPlatformFontRequest &p_request, const unichar_t *p_text, uint32_t p_count,
                              std::vector<ZVContextFaceRun> &r_runs)
{
    r_runs.clear();
    if (p_count == 0)
        return;
    ZVGPlatformFontRef t_font = FontFor(p_request);
    uint32_t i = 0;
    while (i < p_count)
    {
        codepoint_t t_char = p_text[i];
        uint32_t t_units = 1;
        if (t_char >= 0xD800 && t_char < 0xDC00 && i + 1 < p_count && p_text[i + 1] >= 0xDC00 && p_text[i + 1] < 0xE000)
        {
            t_char = 0x10000 + ((t_char - 0xD800) << 10) + (p_text[i + 1] - 0xDC00);
            t_units = 2;
        }
        // Controls and spaces draw nothing of their own; marks go with the character they sit on.
        bool t_follows = !r_runs.empty() && (t_char < 0x21 || ZVUnicodeIsCombiningMark(t_char));
        ZVStringRef t_family = nullptr;
        if (!t_follows && t_font != nullptr && !ZVGPlatformFontHasGlyph(t_font, t_char))
            t_family = FallbackFor(t_char);
        if (t_follows || (!r_runs.empty() && r_runs.back().family == t_family))
            r_runs.back().length += t_units;
        else
            r_runs.push_back({i, t_units, t_family});
        i += t_units;
    }
}

void ZVContextClearFaceCache()
{
    for (CachedFont &t_cached : Cache().fonts)
        ZVGPlatformFontRelease(t_cached.font);
    Cache().fonts.clear();
    for (auto &[t_char, t_family] : Cache().fallbacks)
        if (t_family != nullptr)
            ZVValueRelease(t_family);
    Cache().fallbacks.clear();
}
