#include "engine/drawing/text_masks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/string.h"
#include "graphics/platform_text_draw.h"

namespace
{

// Masks are dropped all together past these: labels on screen are few, and remade cheaply.
constexpr size_t kMaximumMasks = 4096;
constexpr size_t kMaximumBytes = size_t(16) << 20;

struct Entry
{
    // The mask's rows, stride bytes apart; empty for text that leaves no ink.
    std::vector<uint8_t> alpha;
    uint32_t width = 0, height = 0, stride = 0;
    int32_t left = 0, top = 0;
    size_t bytes = 0;
    // A text seen once is only noted: making its mask costs more than filling its outlines once.
    bool made = false;
};

struct Cache
{
    std::unordered_map<std::string, Entry> masks;
    size_t bytes = 0;
    uint64_t made = 0;
    ~Cache() { Clear(); }
    void Clear()
    {
        masks.clear();
        bytes = 0;
    }
};

Cache &TheCache()
{
    static Cache s_cache;
    return s_cache;
}

// The key in raw bytes: the family's name, then the request's fields and the flags, then the units. Built
// in one buffer kept between calls, so that a lookup allocates nothing once the buffer has grown.
const std::string &KeyOf(const ZVGPlatformFontRequest &p_request, const unichar_t *p_text, uint32_t p_count,
                         bool p_right_to_left, bool p_antialias)
{
    static std::string s_key;
    s_key.clear();
    if (p_request.family != nullptr)
        s_key += ZVStringGetCString(p_request.family);
    s_key += '\0';
    struct
    {
        float size;
        uint32_t weight, width;
        uint8_t flags;
    } t_fields = {p_request.size, p_request.weight, p_request.width,
                  uint8_t(p_request.italic | p_request.oblique << 1 | p_right_to_left << 2 | p_antialias << 3)};
    s_key.append(reinterpret_cast<const char *>(&t_fields.size), sizeof(float));
    s_key.append(reinterpret_cast<const char *>(&t_fields.weight), sizeof(uint32_t));
    s_key.append(reinterpret_cast<const char *>(&t_fields.width), sizeof(uint32_t));
    s_key += char(t_fields.flags);
    s_key.append(reinterpret_cast<const char *>(p_text), size_t(p_count) * sizeof(unichar_t));
    return s_key;
}

// The text drawn in opaque black on a scratch context with room around it, cropped to its ink.
bool Make(const ZVGPlatformFontRequest &p_request, const unichar_t *p_text, uint32_t p_count, bool p_right_to_left,
          bool p_antialias, Entry &r_entry)
{
    float t_size = p_request.size > 0 ? p_request.size : 12;
    float t_advance = ZVGPlatformTextMeasureForDrawing(p_request, p_text, p_count);
    int32_t t_pad = int32_t(std::ceil(t_size)) + 2;
    int32_t t_width = int32_t(std::ceil(t_advance)) + 2 * t_pad, t_height = 3 * t_pad;
    // Very large text is not kept: its room alone would outweigh the cache.
    if (t_width <= 0 || int64_t(t_width) * t_height > (int64_t(1) << 20))
        return false;
    int32_t t_x0 = t_pad, t_y0 = 2 * t_pad;
    ZVGContextRef t_context;
    if (!ZVGContextCreate(uint32_t(t_width), uint32_t(t_height), true, t_context))
        return false;
    ZVGContextSetShouldAntialias(t_context, p_antialias);
    ZVGContextSetFillRGBAColor(t_context, 0, 0, 0, 1);
    // A right-to-left run ends at its x: it is given the right end of the room kept for it.
    float t_start = p_right_to_left ? float(t_x0) + std::ceil(t_advance) : float(t_x0);
    bool t_drawn = ZVGContextDrawPlatformText(t_context, p_request, p_text, p_count, t_start, float(t_y0),
                                              p_right_to_left);
    if (!t_drawn || !ZVGContextIsValid(t_context))
    {
        ZVGContextRelease(t_context);
        return false;
    }
    const uint8_t *t_pixels = static_cast<const uint8_t *>(ZVGContextGetPixelData(t_context));
    uint32_t t_stride = ZVGContextGetStride(t_context);
    auto Alpha = [&](int32_t x, int32_t y) {
        uint32_t p;
        std::memcpy(&p, t_pixels + size_t(y) * t_stride + 4 * size_t(x), 4);
        return uint8_t(p >> 24);
    };
    int32_t l = t_width, t = t_height, r = -1, b = -1;
    for (int32_t y = 0; y < t_height; y++)
        for (int32_t x = 0; x < t_width; x++)
            if (Alpha(x, y) != 0)
            {
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
    r_entry = Entry();
    r_entry.bytes = 64;
    r_entry.made = true;
    // Ink that touches the edge of the room might have been cut: such text is not kept.
    bool t_ok = true;
    if (r >= 0)
    {
        if (l == 0 || t == 0 || r == t_width - 1 || b == t_height - 1)
            t_ok = false;
        else
        {
            uint32_t w = uint32_t(r - l + 1), h = uint32_t(b - t + 1);
            uint32_t t_row = (w + 3) & ~3u;
            r_entry.alpha.assign(size_t(t_row) * h, 0);
            for (uint32_t y = 0; y < h; y++)
                for (uint32_t x = 0; x < w; x++)
                    r_entry.alpha[size_t(y) * t_row + x] = Alpha(l + int32_t(x), t + int32_t(y));
            r_entry.width = w, r_entry.height = h, r_entry.stride = t_row;
            r_entry.left = l - int32_t(p_right_to_left ? t_start : float(t_x0));
            r_entry.top = t - t_y0;
            r_entry.bytes = size_t(t_row) * h + 64;
        }
    }
    ZVGContextRelease(t_context);
    return t_ok;
}

// The mask put together from the glyphs' kept ink; false when that cannot give the outlines' pixels.
bool Compose(const ZVGPlatformFontRequest &p_request, const unichar_t *p_text, uint32_t p_count,
             bool p_right_to_left, Entry &r_entry)
{
    ZVGTextInk t_ink;
    if (!ZVGPlatformTextComposeInk(p_request, p_text, p_count, p_right_to_left, t_ink))
        return false;
    r_entry = Entry();
    r_entry.bytes = 64;
    r_entry.made = true;
    if (t_ink.width == 0)
        return true;
    // The composed rows become the mask as they are.
    r_entry.bytes = t_ink.alpha.size() + 64;
    r_entry.alpha = std::move(t_ink.alpha);
    r_entry.width = t_ink.width, r_entry.height = t_ink.height, r_entry.stride = t_ink.stride;
    r_entry.left = t_ink.left;
    r_entry.top = t_ink.top;
    return true;
}

ZVTextMask MaskOf(Entry &p_entry)
{
    void *t_pixels = p_entry.alpha.empty() ? nullptr : p_entry.alpha.data();
    return {{kZVGRasterFormatAlpha, p_entry.width, p_entry.height, p_entry.stride, t_pixels}, p_entry.left,
            p_entry.top};
}

} // namespace

bool ZVTextMaskFind(const ZVGPlatformFontRequest &p_request, const unichar_t *p_text, uint32_t p_count,
                    bool p_right_to_left, bool p_antialias, ZVTextMask &r_mask)
{
    Cache &t_cache = TheCache();
    const std::string &t_key = KeyOf(p_request, p_text, p_count, p_right_to_left, p_antialias);
    auto t_found = t_cache.masks.find(t_key);
    if (t_found == t_cache.masks.end())
    {
        if (t_cache.masks.size() >= kMaximumMasks || t_cache.bytes + t_key.size() > kMaximumBytes)
            t_cache.Clear();
        // Put together from its glyphs' kept ink the mask costs less than filling the outlines once: it is
        // kept at once. Else the text is only noted, and its outlines filled.
        Entry t_entry;
        bool t_composed = Compose(p_request, p_text, p_count, p_right_to_left, t_entry);
        t_cache.bytes += t_key.size() + (t_composed ? t_entry.bytes : 0);
        t_found = t_cache.masks.emplace(t_key, std::move(t_entry)).first;
        if (!t_composed)
            return false;
        t_cache.made += 1;
        r_mask = MaskOf(t_found->second);
        return true;
    }
    if (!t_found->second.made)
    {
        Entry t_entry;
        if (!Make(p_request, p_text, p_count, p_right_to_left, p_antialias, t_entry))
            return false;
        t_cache.made += 1;
        if (t_cache.bytes + t_entry.bytes > kMaximumBytes)
        {
            // Over the budget: the cache starts afresh with this mask.
            t_cache.Clear();
            t_cache.bytes = t_key.size();
            t_found = t_cache.masks.emplace(t_key, Entry()).first;
        }
        t_cache.bytes += t_entry.bytes;
        t_found->second = std::move(t_entry);
    }
    r_mask = MaskOf(t_found->second);
    return true;
}

void ZVTextMaskCacheClear()
{
    TheCache().Clear();
    ZVGPlatformTextDropGlyphInk();
}

uint32_t ZVTextMaskCacheCount()
{
    return uint32_t(TheCache().masks.size());
}

uint64_t ZVTextMaskMadeCount()
{
    return TheCache().made;
}
