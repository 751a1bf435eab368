// Run-level measuring for layout and hit testing: the width of part of a run, the index at an x inside it,
// and how much of it fits a line.
#include <algorithm>
#include <vector>

#include "engine/objects/object.h"
#include "engine/text/font_cache.h"
#include "engine/text/line_layout.h"
#include "engine/text/paragraph.h"
#include "engine/text/text_run.h"
#include "foundation/string.h"
#include "foundation/unicode.h"

namespace
{
ZVFont *FontOf(const ZVBlock &p_run)
{
    if (p_run.GetFont() != nullptr)
        return p_run.GetFont();
    return p_run.GetParagraph() != nullptr ? p_run.GetParagraph()->GetFieldFont() : nullptr;
}

// The code unit at an index of the run's paragraph.
unichar_t UnitAt(const ZVBlock &p_run, int32_t p_index)
{
    return ZVStringGetCharAtIndex(p_run.GetParagraph()->GetText(), uint32_t(p_index));
}

// Stands for a next run that is empty: neither white space nor a character that breaks anywhere.
constexpr uint32_t kNoBreakSentinel = 'x';

// The code points of a paragraph: read in place from UTF-16 text, through the paragraph for native text.
class CodePoints
{
  public:
    explicit CodePoints(const ZVParagraph *p_paragraph)
        : m_paragraph(p_paragraph), m_length(int32_t(p_paragraph->GetLength())),
          m_chars(ZVStringIsNative(p_paragraph->GetText()) ? nullptr : ZVStringGetCharPtr(p_paragraph->GetText()))
    {
    }
    uint32_t At(int32_t p_index) const
    {
        if (m_chars == nullptr)
            return uint32_t(m_paragraph->CodePointAt(p_index));
        uint32_t t_char = m_chars[p_index];
        if (IsPair(p_index))
            return 0x10000 + ((t_char - 0xD800) << 10) + (uint32_t(m_chars[p_index + 1]) - 0xDC00);
        return t_char;
    }
    int32_t Next(int32_t p_index) const
    {
        if (m_chars == nullptr)
            return m_paragraph->NextCodePoint(p_index);
        return p_index + (IsPair(p_index) ? 2 : 1);
    }

  private:
    bool IsPair(int32_t p_index) const
    {
        return (m_chars[p_index] & 0xFC00) == 0xD800 && p_index + 1 < m_length &&
               (m_chars[p_index + 1] & 0xFC00) == 0xDC00;
    }

    const ZVParagraph *m_paragraph;
    int32_t m_length;
    const unichar_t *m_chars;
};
} // namespace

float ZVBlock::MeasureRange(int32_t p_start, int32_t p_count) const
{
    if (p_count <= 0 || m_paragraph == nullptr)
        return 0;
    if (ZVObject *t_image = GetImage())
        return p_start == m_start ? float(t_image->GetRect().width) : 0;
    int32_t t_end = p_start + p_count;
    if (t_end > p_start && (UnitAt(*this, t_end - 1) == 0x0B || UnitAt(*this, t_end - 1) == 0x2028))
        t_end--;
    if (t_end > p_start && UnitAt(*this, t_end - 1) == '\t')
        t_end--;
    if (t_end <= p_start)
        return 0;
    uint32_t t_count = uint32_t(t_end - p_start);
    ZVStringRef t_text = m_paragraph->GetText();
    // UTF-16 text is measured in place; native text is widened, on the stack when short.
    if (!ZVStringIsNative(t_text))
        return ZVFontMeasureCharsFloat(FontOf(*this), ZVStringGetCharPtr(t_text) + p_start, t_count);
    unichar_t t_short[128];
    std::vector<unichar_t> t_long;
    unichar_t *t_chars = t_short;
    if (t_count > 128)
    {
        t_long.resize(t_count);
        t_chars = t_long.data();
    }
    ZVStringGetChars(t_text, ZVRangeMake(uint32_t(p_start), t_count), t_chars);
    return ZVFontMeasureCharsFloat(FontOf(*this), t_chars, t_count);
}

int32_t ZVBlock::IndexAtX(float p_x, bool p_snap_to_start, bool p_last_on_line, bool p_for_selection,
                          int32_t p_from, int32_t p_to, int32_t p_level) const
{
    if (p_to <= p_from || m_paragraph == nullptr)
        return p_from;
    if (ZVObject *t_image = GetImage())
    {
        if (p_snap_to_start)
            return p_from;
        return p_x >= float(t_image->GetRect().width) / 2 ? std::min(p_from + 1, p_to) : p_from;
    }
    bool t_rtl = ((p_level >= 0 ? uint32_t(p_level) : m_level) & 1) != 0;
    float t_total = t_rtl ? MeasureRange(p_from, p_to - p_from) : 0;
    // The character boundaries from p_from, found as far as they are wanted, and the offset of each from the
    // part's left, measured when wanted. Offsets only grow along the part (only shrink right to left), so
    // the boundary whose midpoint with the one before passes x is found by doubling steps and then halving
    // them: a few measures of the prefix up to it, where measuring every prefix in turn took work
    // quadratic in its length (a word wider than its line makes a line of any length).
    std::vector<int32_t> t_boundaries{p_from};
    std::vector<float> t_offsets{t_rtl ? t_total : 0};
    std::vector<bool> t_measured{true};
    auto t_reach = [&](size_t p_stop) {
        while (t_boundaries.size() <= p_stop && t_boundaries.back() < p_to)
        {
            int32_t t_at = t_boundaries.back();
            int32_t t_next = m_paragraph->NextCharacterBoundary(t_at);
            if (t_next <= t_at || t_next > p_to)
                t_next = p_to;
            t_boundaries.push_back(t_next);
            t_offsets.push_back(0);
            t_measured.push_back(false);
        }
        return p_stop < t_boundaries.size();
    };
    auto t_offset = [&](size_t p_stop) {
        if (!t_measured[p_stop])
        {
            float t_width = MeasureRange(p_from, t_boundaries[p_stop] - p_from);
            t_offsets[p_stop] = t_rtl ? t_total - t_width : t_width;
            t_measured[p_stop] = true;
        }
        return t_offsets[p_stop];
    };
    // Whether x lies before the boundary's position: its midpoint with the one before, or itself when
    // snapping to the character's start.
    auto t_before = [&](size_t p_stop) {
        float t_here = t_offset(p_stop);
        float t_compared = p_snap_to_start ? t_here : (t_offset(p_stop - 1) + t_here) / 2;
        return t_rtl ? p_x >= t_compared : p_x < t_compared;
    };
    size_t t_low = 0, t_high = 0;
    bool t_stopped = false;
    for (size_t t_step = 1;; t_step *= 2)
    {
        size_t t_probe = t_low + t_step;
        if (!t_reach(t_probe))
            t_probe = t_boundaries.size() - 1;
        if (t_probe > t_low && t_before(t_probe))
        {
            t_high = t_probe;
            t_stopped = true;
            break;
        }
        if (t_boundaries[t_probe] >= p_to)
            break;
        t_low = t_probe;
    }
    // The first boundary x lies before is in (low, high].
    while (t_stopped && t_high - t_low > 1)
    {
        size_t t_middle = t_low + (t_high - t_low) / 2;
        if (t_before(t_middle))
            t_high = t_middle;
        else
            t_low = t_middle;
    }
    // Up to the boundary that stopped the search; every one when none did.
    size_t t_last = t_stopped ? t_high : t_boundaries.size() - 1;
    size_t t_answer_stop = t_stopped ? t_high - 1 : t_last;
    int32_t t_answer = t_stopped ? t_boundaries[t_answer_stop] : p_to;
    // Characters of no width share one position.
    if (p_for_selection)
    {
        while (t_answer_stop + 1 <= t_last && t_offset(t_answer_stop + 1) == t_offset(t_answer_stop))
            t_answer = t_boundaries[++t_answer_stop];
    }
    else
    {
        while (t_answer_stop > 0 && t_offset(t_answer_stop - 1) == t_offset(t_answer_stop))
            t_answer = t_boundaries[--t_answer_stop];
    }
    if (t_answer == p_to && p_last_on_line && p_to < int32_t(m_paragraph->GetLength()))
        t_answer = std::max(p_from, m_paragraph->PreviousCharacterBoundary(p_to));
    return t_answer;
}

bool ZVBlock::FitWidth(float p_available, int32_t p_from, int32_t p_to, bool p_after_tab, int32_t &r_break,
                       bool &r_any_fits, float *r_width) const
{
    if (r_width != nullptr)
        *r_width = 0;
    int32_t t_end = p_to >= 0 && p_to < GetEnd() ? p_to : GetEnd();
    bool t_cut = t_end < GetEnd();
    bool t_last = !t_cut && (m_paragraph == nullptr || NextRun() == const_cast<ZVParagraph *>(m_paragraph)->GetRuns());
    if (p_from >= t_end)
    {
        r_break = p_from;
        r_any_fits = t_last;
        return true;
    }
    if (ZVObject *t_image = GetImage())
    {
        r_break = t_end;
        r_any_fits = p_available >= float(t_image->GetRect().width);
        if (r_width != nullptr && p_from == m_start)
            *r_width = float(t_image->GetRect().width);
        return r_any_fits;
    }
    // What follows the run decides whether its end is a break opportunity.
    bool t_has_after = !t_last;
    uint32_t t_after = 0;
    if (t_cut)
        t_after = uint32_t(m_paragraph->CodePointAt(t_end));
    else if (t_has_after)
        t_after = NextRun()->GetSize() == 0 ? kNoBreakSentinel : NextRun()->CodePointAt(0);

    CodePoints t_points(m_paragraph);
    bool t_fits_to_end = false;
    r_any_fits = false;
    int32_t t_candidate = -1;
    float t_total = 0;
    int32_t t_piece_start = p_from;
    bool t_first_piece = true;
    while (t_piece_start < t_end)
    {
        // The piece: up to the next break opportunity, or the run's end.
        int32_t t_piece_end = t_piece_start;
        bool t_at_break = false;
        if (t_first_piece && p_after_tab && p_from == m_start)
            t_at_break = true; // an empty piece: the column may move to the next line whole
        else
            while (t_piece_end < t_end)
            {
                uint32_t t_before = t_points.At(t_piece_end);
                t_piece_end = t_points.Next(t_piece_end);
                if (t_piece_end >= t_end)
                {
                    t_piece_end = t_end;
                    t_at_break = !t_has_after || ZVTextCanBreakBetween(t_before, t_after);
                    break;
                }
                if (ZVTextCanBreakBetween(t_before, t_points.At(t_piece_end)))
                {
                    t_at_break = true;
                    break;
                }
            }
        float t_width = MeasureRange(t_piece_start, t_piece_end - t_piece_start);
        if (r_any_fits && t_total + t_width > p_available)
            break;
        t_total += t_width;
        if (t_at_break)
            t_candidate = t_piece_end;
        if (t_total <= p_available)
        {
            r_any_fits = true;
            t_fits_to_end = t_piece_end >= t_end;
        }
        t_first_piece = false;
        t_piece_start = t_piece_end;
        if (t_total >= p_available)
            break;
    }
    int32_t t_break = t_candidate >= 0 ? t_candidate : p_from;
    while (t_break < t_end && ZVParagraph::IsWhiteSpace(t_points.At(t_break)))
        t_break = t_points.Next(t_break);
    r_break = std::min(t_break, t_end);
    if (r_width != nullptr && t_fits_to_end)
        *r_width = t_total;
    return t_fits_to_end;
}
