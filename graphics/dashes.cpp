// Dash patterns.
#include "graphics/dashes.h"

#include "foundation/memory.h"

// Keeps a dash pattern as one counted record that owns its array of lengths, so both are freed
// together when the last holder lets go. A new pattern starts with one reference, which belongs to
// the caller that created it. The getters take no reference, so a lengths pointer is good only
// while the pattern lives.
struct ZVGDashes
{
    float phase;
    float *lengths;
    uint32_t count;
    uint32_t references;
};

bool ZVGDashesCreate(float p_phase, const float *p_lengths, uint32_t p_count, ZVGDashesRef &r_dashes)
{
    ZVGDashes *t_dashes;
    if (!ZVMemoryNew(t_dashes))
        return false;
    if (!ZVMemoryNewArray(p_count, t_dashes->lengths))
    {
        // Nothing else refers to the record yet, so it would leak if it were not freed here.
        ZVMemoryDelete(t_dashes);
        return false;
    }
    for (uint32_t i = 0; i < p_count; i++)
        t_dashes->lengths[i] = p_lengths[i];
    t_dashes->phase = p_phase;
    t_dashes->count = p_count;
    t_dashes->references = 1;
    r_dashes = t_dashes;
    return true;
}

ZVGDashesRef ZVGDashesRetain(ZVGDashesRef p_dashes)
{
    if (p_dashes != nullptr)
        p_dashes->references++;
    return p_dashes;
}

void ZVGDashesRelease(ZVGDashesRef p_dashes)
{
    if (p_dashes == nullptr || --p_dashes->references != 0)
        return;
    ZVMemoryDeleteArray(p_dashes->lengths);
    ZVMemoryDelete(p_dashes);
}

float ZVGDashesGetPhase(ZVGDashesRef p_dashes)
{
    return p_dashes->phase;
}

uint32_t ZVGDashesGetCount(ZVGDashesRef p_dashes)
{
    return p_dashes->count;
}

const float *ZVGDashesGetLengths(ZVGDashesRef p_dashes)
{
    return p_dashes->lengths;
}

bool ZVGDashesGetIntervals(ZVGDashesRef p_dashes, double *&r_intervals, uint32_t &r_count)
{
    if (p_dashes->count == 0)
    {
        r_intervals = nullptr;
        r_count = 0;
        return true;
    }
    // Widened before doubling so that a large odd count cannot wrap. Lengths {3, 1, 2} give six
    // intervals, 3 1 2 3 1 2, through the modulo below.
    uint64_t t_count = (p_dashes->count & 1) != 0 ? uint64_t(p_dashes->count) * 2 : p_dashes->count;
    if (t_count >= (uint64_t(1) << 30))
        return false;
    double *t_intervals;
    if (!ZVMemoryNewArray(size_t(t_count), t_intervals))
        return false;
    for (uint64_t i = 0; i < t_count; i++)
        t_intervals[i] = p_dashes->lengths[i % p_dashes->count];
    r_intervals = t_intervals;
    r_count = uint32_t(t_count);
    return true;
}
