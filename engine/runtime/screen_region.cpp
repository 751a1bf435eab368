/*
 * Keeps a region as bands of identical rows over one span array and finds points by two binary
 * searches, so rows must arrive top to bottom, spans sorted left to right.
 */
#include "engine/runtime/screen_region.h"

#include <algorithm>

void ZVScreenRegion::AddRow(int32_t p_y, const Span *p_spans, uint32_t p_count)
{
    if (p_count == 0)
        return;
    if (!m_bands.empty())
    {
        Band &t_last = m_bands.back();
        // Equal rows 3 and 4 become one band, top 3, bottom 5.
        if (t_last.bottom == p_y && t_last.span_count == p_count &&
            std::equal(p_spans, p_spans + p_count, GetSpans(t_last),
                       [](const Span &a, const Span &b) { return a.left == b.left && a.right == b.right; }))
        {
            t_last.bottom += 1;
            return;
        }
    }
    // Read before the insert, the array's size is the band's first span.
    m_bands.push_back(Band{p_y, p_y + 1, uint32_t(m_spans.size()), p_count});
    m_spans.insert(m_spans.end(), p_spans, p_spans + p_count);
}

bool ZVScreenRegion::Contains(int32_t p_x, int32_t p_y) const
{
    auto t_band = std::upper_bound(m_bands.begin(), m_bands.end(), p_y,
                                   [](int32_t y, const Band &b) { return y < b.bottom; });
    if (t_band == m_bands.end() || p_y < t_band->top)
        return false;
    const Span *t_first = GetSpans(*t_band), *t_end = t_first + t_band->span_count;
    // Right edges are exclusive: a span from 2 to 5 holds 4, not 5.
    const Span *t_span =
        std::upper_bound(t_first, t_end, p_x, [](int32_t x, const Span &s) { return x < s.right; });
    return t_span != t_end && p_x >= t_span->left;
}
