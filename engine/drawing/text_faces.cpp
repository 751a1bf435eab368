#include "engine/drawing/text_faces.h"

#include <string>
#include <unordered_map>

#include "foundation/string.h"
#include "foundation/unicode.h"

namespace
{

struct FaceCache
{
    // The fallback family of a code point, null when no face has it (retained).
    std::unordered_map<codepoint_t, ZVStringRef> fallbacks;
    ~FaceCache() { Clear(); }
    void Clear()
    {
        for (auto &[t_char, t_family] : fallbacks)
            if (t_family != nullptr)
                ZVValueRelease(t_family);
        fallbacks.clear();
    }
};

FaceCache &Cache()
{
    static FaceCache s_cache;
    return s_cache;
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
    // Every text face has the ASCII letters: such text is drawn in the requested face without asking it.
    bool t_ascii = true;
    for (uint32_t i = 0; i < p_count && t_ascii; i++)
        t_ascii = p_text[i] < 0x80;
    if (t_ascii)
    {
        r_runs.push_back({0, p_count, nullptr});
        return;
    }
    // The font is not kept: the text services may be finalized, and its face with them, before the next text.
    ZVGPlatformFontRef t_font = nullptr;
    if (!ZVGPlatformFontCreate(p_request, t_font))
        t_font = nullptr;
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
    ZVGPlatformFontRelease(t_font);
}

void ZVContextClearFaceCache()
{
    Cache().Clear();
}
