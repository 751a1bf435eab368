/*
 * Marks the seed's region run by run: a run is widened along its row, written to the mask and
 * queued, and popping it scans the rows above and below for more. The mask doubles as the record
 * of visited pixels, so bytes already nonzero on entry act as walls. Runs come back last in, first
 * out, and a failed push stops every loop.
 */
#include "engine/media/image_flood_fill.h"

#include <cstdlib>
#include <cstring>

namespace
{

struct Span
{
    int32_t row, left, right;
};

class SpanStack
{
  public:
    ~SpanStack() { std::free(m_spans); }
    bool Push(Span p_span)
    {
        if (m_count == m_capacity)
        {
            size_t t_capacity = m_capacity == 0 ? 256 : m_capacity * 2;
            // The result goes to a local first: when realloc fails, the old block still belongs to
            // m_spans and the destructor frees it.
            Span *t_spans = static_cast<Span *>(std::realloc(m_spans, t_capacity * sizeof(Span)));
            if (t_spans == nullptr)
                return false;
            m_spans = t_spans;
            m_capacity = t_capacity;
        }
        m_spans[m_count++] = p_span;
        return true;
    }
    bool Pop(Span &r_span)
    {
        if (m_count == 0)
            return false;
        r_span = m_spans[--m_count];
        return true;
    }
    size_t Count() const { return m_count; }

  private:
    Span *m_spans = nullptr;
    size_t m_count = 0;
    size_t m_capacity = 0;
};

} // namespace

bool ZVImageFloodFillMask(const ZVImageBitmap *p_bitmap, int32_t p_x, int32_t p_y, uint8_t *x_mask,
                          ZVImageFloodFillStats *r_stats)
{
    ZVImageFloodFillStats t_stats;
    int32_t t_width = int32_t(p_bitmap->width), t_height = int32_t(p_bitmap->height);
    if (p_x < 0 || p_y < 0 || p_x >= t_width || p_y >= t_height)
    {
        if (r_stats != nullptr)
            *r_stats = t_stats;
        return true;
    }
    const uint32_t t_seed = p_bitmap->Row(uint32_t(p_y))[p_x];
    // A pixel joins when it has the seed's value and is not in the region yet.
    auto t_joins = [&](const uint32_t *p_row, const uint8_t *p_mask_row, int32_t x) {
        t_stats.pixels_read++;
        return p_row[x] == t_seed && p_mask_row[x] == 0;
    };
    SpanStack t_pending;
    bool t_ok = true;
    // Widens from x along the row, marks the run in the mask and queues it.
    auto t_take = [&](int32_t p_row, int32_t x) {
        const uint32_t *t_row = p_bitmap->Row(uint32_t(p_row));
        uint8_t *t_mask_row = x_mask + size_t(p_row) * size_t(t_width);
        int32_t l = x, r = x;
        while (l > 0 && t_joins(t_row, t_mask_row, l - 1))
            l--;
        while (r + 1 < t_width && t_joins(t_row, t_mask_row, r + 1))
            r++;
        // Marking before queuing keeps a pixel from joining a second run, so the fill ends.
        std::memset(t_mask_row + l, 255, size_t(r - l + 1));
        t_stats.spans++;
        if (!t_pending.Push(Span{p_row, l, r}))
            t_ok = false;
        if (t_pending.Count() > t_stats.most_pending)
            t_stats.most_pending = t_pending.Count();
        return r;
    };
    t_take(p_y, p_x);
    Span t_span;
    while (t_ok && t_pending.Pop(t_span))
        for (int32_t t_row = t_span.row - 1; t_row <= t_span.row + 1 && t_ok; t_row += 2)
        {
            if (t_row < 0 || t_row >= t_height)
                continue;
            const uint32_t *t_pixels = p_bitmap->Row(uint32_t(t_row));
            uint8_t *t_mask_row = x_mask + size_t(t_row) * size_t(t_width);
            // The scan resumes after the run just taken. With a parent of 3 to 5 and a run found
            // at 3 that widens to 1 to 8, t_take returns 8 and the loop ends; the columns beyond
            // the parent are already marked.
            for (int32_t x = t_span.left; x <= t_span.right && t_ok; x++)
                if (t_joins(t_pixels, t_mask_row, x))
                    x = t_take(t_row, x);
        }
    if (r_stats != nullptr)
        *r_stats = t_stats;
    return t_ok;
}
