// The outline of a shaped window: the pixels it covers, kept as bands of rows that share the same spans
// (top to bottom, each band's spans sorted left to right and disjoint, no band empty, neighbouring bands
// different). This is the form a window system's shape call takes as rectangles (one per span of a band),
// and the one a hit test walks.
#pragma once

#include <cstdint>
#include <vector>

class ZVScreenRegion
{
  public:
    // Columns [left, right).
    struct Span
    {
        int32_t left;
        int32_t right;
    };
    // Rows [top, bottom), covering spans [first_span, first_span + span_count).
    struct Band
    {
        int32_t top;
        int32_t bottom;
        uint32_t first_span;
        uint32_t span_count;
    };

    // Adds row y with its spans (sorted, disjoint, not touching); rows must come in increasing order. A row
    // right below the last band with the same spans extends that band; a row without spans adds nothing.
    void AddRow(int32_t p_y, const Span *p_spans, uint32_t p_count);

    bool IsEmpty() const { return m_bands.empty(); }
    const std::vector<Band> &GetBands() const { return m_bands; }
    const Span *GetSpans(const Band &p_band) const { return m_spans.data() + p_band.first_span; }
    // One rectangle per span of each band.
    uint32_t CountRects() const { return uint32_t(m_spans.size()); }
    bool Contains(int32_t p_x, int32_t p_y) const;

  private:
    std::vector<Band> m_bands;
    std::vector<Span> m_spans;
};
