// Gradient stop lists: offsets and colours, copied in, shared by reference.
#include <new>

#include "foundation/memory.h"
#include "graphics/paint_private.h"

namespace
{
// Packs gradient offsets and colours into one reference-counted record and hands out pointers into
// it. Both create functions allocate through NewStops, fill two parallel arrays and write r_stops
// only on success, so a failed call leaves the caller's variable untouched. The record starts with
// one reference, which belongs to the caller; retaining adds one, and the release that reaches
// zero frees both arrays and then the record.
uint32_t PackChannel(float p_channel)
{
    float t_scaled = p_channel * 255.0f;
    // The negated test also catches NaN, which becomes 0. Both clamps come before the cast because
    // converting an out-of-range float is undefined. Fractions are cut off: 0.5 gives 127.5, then
    // 127.
    if (!(t_scaled > 0))
        return 0;
    if (t_scaled > 255)
        return 255;
    return uint32_t(t_scaled);
}

bool NewStops(uint32_t p_count, ZVGGradientStopsRef &r_stops)
{
    ZVGGradientStops *t_stops;
    if (!ZVMemoryNew(t_stops))
        return false;
    if (!ZVMemoryNewArray(p_count, t_stops->offsets) || !ZVMemoryNewArray(p_count, t_stops->colors))
    {
        ZVMemoryDeleteArray(t_stops->offsets);
        ZVMemoryDelete(t_stops);
        return false;
    }
    t_stops->count = p_count;
    t_stops->references = 1;
    r_stops = t_stops;
    return true;
}
} // namespace

bool ZVGGradientStopsCreate(const float *p_offsets, const uint32_t *p_colors, uint32_t p_count,
                            ZVGGradientStopsRef &r_stops)
{
    ZVGGradientStopsRef t_stops;
    if (!NewStops(p_count, t_stops))
        return false;
    for (uint32_t i = 0; i < p_count; i++)
    {
        t_stops->offsets[i] = p_offsets[i];
        t_stops->colors[i] = p_colors[i];
    }
    r_stops = t_stops;
    return true;
}

bool ZVGGradientStopsCreateWithRGBA(const float *p_offsets, const float *p_rgba, uint32_t p_count,
                                    ZVGGradientStopsRef &r_stops)
{
    ZVGGradientStopsRef t_stops;
    if (!NewStops(p_count, t_stops))
        return false;
    for (uint32_t i = 0; i < p_count; i++)
    {
        const float *t_rgba = p_rgba + 4 * size_t(i);
        t_stops->offsets[i] = p_offsets[i];
        // Input order is red, green, blue, alpha; the word is 0xAARRGGBB and is not premultiplied
        // here: {1, 0, 0, 0.5} packs to 0x7FFF0000.
        t_stops->colors[i] = PackChannel(t_rgba[3]) << 24 | PackChannel(t_rgba[0]) << 16 |
                             PackChannel(t_rgba[1]) << 8 | PackChannel(t_rgba[2]);
    }
    r_stops = t_stops;
    return true;
}

ZVGGradientStopsRef ZVGGradientStopsRetain(ZVGGradientStopsRef p_stops)
{
    if (p_stops != nullptr)
        p_stops->references++;
    return p_stops;
}

void ZVGGradientStopsRelease(ZVGGradientStopsRef p_stops)
{
    if (p_stops == nullptr || --p_stops->references != 0)
        return;
    ZVMemoryDeleteArray(p_stops->offsets);
    ZVMemoryDeleteArray(p_stops->colors);
    ZVMemoryDelete(p_stops);
}

uint32_t ZVGGradientStopsGetCount(ZVGGradientStopsRef p_stops)
{
    return p_stops->count;
}

const float *ZVGGradientStopsGetOffsets(ZVGGradientStopsRef p_stops)
{
    return p_stops->offsets;
}

const uint32_t *ZVGGradientStopsGetColors(ZVGGradientStopsRef p_stops)
{
    return p_stops->colors;
}
