// Line layout. A paragraph's text is walked once: tab characters close tab segments, U+000B ends a line,
// and the text between them is placed whole when it fits, else fitted run by run (ZVBlock::FitWidth), the
// line breaking after the last piece that fits. A line breaks only where the break test allows it (never
// where two runs of one word meet), the spaces at a break stay at the end of the line they follow, and a
// word wider than a whole line stays whole on its line and overflows it.
// Each closed segment's text is cut into pieces of one run and one embedding level (the bidirectional
// algorithm over the paragraph, white space ending a segment at the paragraph's level) and the pieces are put
// in visual order: measuring, drawing and hit testing walk them left to right.
#include "engine/text/line_layout.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include <unicode/ubidi.h>

#include "engine/objects/object.h"
#include "engine/text/field.h"
#include "engine/text/font_cache.h"
#include "engine/text/paragraph.h"
#include "engine/text/paragraph_owner.h"
#include "foundation/bidi.h"
#include "engine/text/text_run.h"
#include "foundation/string.h"
#include "foundation/unicode.h"

namespace
{

// Ranges whose characters a line may break between (Thai to the fullwidth forms).
struct BreakRange
{
    uint16_t first;
    uint16_t last;
};
constexpr BreakRange kBreakAnywhere[] = {
    {0x0E01, 0x0E3A}, {0x0E40, 0x0E5B}, {0x0E81, 0x0EDF}, {0x1000, 0x109F}, {0x1780, 0x17FF},
    {0x2E80, 0x2FDF}, {0x3000, 0x303F}, {0x3040, 0x30FF}, {0x3100, 0x31FF}, {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7AF}, {0xF900, 0xFAFF}, {0xFF00, 0xFFE4},
};

bool InBreakAnywhere(uint32_t p_char)
{
    if (p_char <= 0x0E00)
        return false;
    const BreakRange *t_end = kBreakAnywhere + sizeof(kBreakAnywhere) / sizeof(kBreakAnywhere[0]);
    const BreakRange *t_found = std::lower_bound(kBreakAnywhere, t_end, p_char,
                                                 [](const BreakRange &r, uint32_t c) { return r.last < c; });
    return t_found != t_end && p_char >= t_found->first;
}

// Characters that may not end a line (opening brackets) or begin one (closing punctuation, small kana).
bool ForbidsBreakAfter(uint32_t p_char)
{
    return p_char == 0x3008 || p_char == 0x300A || p_char == 0x300C || p_char == 0x300E || p_char == 0x3010 ||
           p_char == 0xFF08 || p_char == 0xFF3B || p_char == 0xFF5B;
}

bool ForbidsBreakBefore(uint32_t p_char)
{
    return p_char == 0x3001 || p_char == 0x3002 || p_char == 0x3009 || p_char == 0x300B || p_char == 0x300D ||
           p_char == 0x300F || p_char == 0x3011 || p_char == 0xFF01 || p_char == 0xFF09 || p_char == 0xFF0C ||
           p_char == 0xFF0E || p_char == 0xFF1A || p_char == 0xFF1B || p_char == 0xFF1F || p_char == 0x30FC;
}

} // namespace

bool ZVTextCanBreakBetween(uint32_t p_before, uint32_t p_after)
{
    p_before &= 0xFFFF;
    p_after &= 0xFFFF;
    bool t_before_space = ZVUnicodeIsWhitespace(p_before);
    bool t_after_space = ZVUnicodeIsWhitespace(p_after) && p_after != 0xA0;
    if (t_before_space)
    {
        if (t_after_space)
            return false;
    }
    else if (t_after_space)
        return true;
    if (!InBreakAnywhere(p_before) && !InBreakAnywhere(p_after))
        return false;
    return !ForbidsBreakAfter(p_before) && !ForbidsBreakBefore(p_after);
}

float ZVLineSegment::TextLeft() const
{
    switch (alignment)
    {
    case 1:
        return float(start) + ((float(end - start)) - width) / 2;
    case 2:
        return float(end) - width;
    default:
        return float(start);
    }
}

int32_t ZVLine::GetHeight(int32_t p_fixed) const
{
    return p_fixed != 0 ? p_fixed : int32_t(std::ceil(ascent + descent + leading));
}

namespace
{

struct RunSpan
{
    int32_t start;
    int32_t end;
    ZVFont *font;
    // A resolved inline image shows instead of the run's text.
    bool image;
    float image_width;
    float image_height;
    int16_t shift;
};

// An image run is as wide as its image (counted with the run's first code unit); text is measured.
float SpanWidth(const RunSpan &p_run, const unichar_t *p_chars, int32_t p_first, int32_t p_after)
{
    if (p_run.image)
        return p_first == p_run.start && p_after > p_first ? p_run.image_width : 0;
    return ZVFontMeasureCharsFloat(p_run.font, p_chars + p_first, uint32_t(p_after - p_first));
}

// What layout reads of one paragraph while it works.
class ParagraphText
{
  public:
    explicit ParagraphText(const ZVParagraph *p_paragraph)
    {
        // Native text is widened into a buffer of our own: converting the paragraph's storage would change
        // what its encoding property and the text exports say.
        ZVStringRef t_text = p_paragraph->GetText();
        m_length = int32_t(ZVStringGetLength(t_text));
        if (ZVStringIsNative(t_text))
        {
            m_buffer.resize(size_t(m_length));
            ZVStringGetChars(t_text, ZVRangeMake(0, uint32_t(m_length)), m_buffer.data());
            m_chars = m_buffer.data();
        }
        else
            m_chars = ZVStringGetCharPtr(t_text);
        ZVFont *t_field_font = ZVFieldGetOpenFont(p_paragraph->GetOwner());
        ZVBlock *t_head = const_cast<ZVParagraph *>(p_paragraph)->GetRuns();
        ZVBlock *t_run = t_head;
        do
        {
            ZVFont *t_font = t_run->GetFont() != nullptr ? t_run->GetFont() : t_field_font;
            if (t_run->GetSize() > 0 || m_runs.empty())
            {
                RunSpan t_span{t_run->GetStart(), t_run->GetEnd(), t_font, false, 0, 0, 0};
                int16_t t_shift;
                if (t_run->GetTextShift(t_shift))
                    t_span.shift = t_shift;
                if (ZVObject *t_image = t_run->GetImage())
                {
                    t_span.image = true;
                    t_span.image_width = float(t_image->GetRect().width);
                    t_span.image_height = float(t_image->GetRect().height);
                }
                m_runs.push_back(t_span);
            }
            t_run = t_run->NextRun();
        } while (t_run != t_head);
    }

    const unichar_t *Chars() const { return m_chars; }
    int32_t Length() const { return m_chars != nullptr ? m_length : 0; }
    uint32_t At(int32_t p_index) const
    {
        m_reads++;
        return m_chars[p_index];
    }
    uint64_t Reads() const { return m_reads; }

    float Measure(int32_t p_first, int32_t p_after)
    {
        float t_width = 0;
        while (p_first < p_after)
        {
            const RunSpan &t_run = RunAt(p_first);
            int32_t t_end = std::min(p_after, t_run.end > p_first ? t_run.end : p_after);
            t_width += SpanWidth(t_run, m_chars, p_first, t_end);
            p_first = t_end;
        }
        return t_width;
    }

    // Raises the line's metrics to those of the fonts of [first, after) (of the run at first when empty).
    void Metrics(int32_t p_first, int32_t p_after, ZVLine &x_line)
    {
        int32_t t_at = p_first;
        do
        {
            const RunSpan &t_run = RunAt(t_at);
            // A shift moves the run's baseline down: it rises less above the line and reaches further below.
            float t_shift = float(t_run.shift);
            float t_ascent, t_descent, t_leading;
            if (t_run.image)
            {
                t_ascent = std::max(0.0f, t_run.image_height - t_shift + 2);
                t_descent = std::max(0.0f, t_shift);
                t_leading = 2;
            }
            else
            {
                t_ascent = std::max(0.0f, ZVFontGetAscent(t_run.font) - t_shift);
                t_descent = std::max(0.0f, ZVFontGetDescent(t_run.font) + t_shift);
                t_leading = ZVFontGetLeading(t_run.font);
            }
            x_line.ascent = std::max(x_line.ascent, t_ascent);
            x_line.descent = std::max(x_line.descent, t_descent);
            x_line.leading = std::max(x_line.leading, t_leading);
            t_at = t_run.end > t_at ? t_run.end : p_after;
        } while (t_at < p_after);
    }

    // The end of the run holding the index (the text's end for the last run).
    int32_t RunEndAt(int32_t p_index)
    {
        const RunSpan &t_run = RunAt(p_index);
        return t_run.end > p_index ? t_run.end : m_length;
    }

  private:
    const RunSpan &RunAt(int32_t p_index)
    {
        // Layout moves forward, so the search starts from the run it found last.
        if (m_cursor >= m_runs.size() || m_runs[m_cursor].start > p_index)
            m_cursor = 0;
        while (m_cursor + 1 < m_runs.size() && m_runs[m_cursor].end <= p_index)
            m_cursor++;
        return m_runs[m_cursor];
    }

    const unichar_t *m_chars;
    int32_t m_length;
    std::vector<unichar_t> m_buffer;
    std::vector<RunSpan> m_runs;
    size_t m_cursor = 0;
    mutable uint64_t m_reads = 0;
};

int32_t TabStopFor(const uint16_t *p_stops, uint16_t p_count, bool p_cells, uint32_t p_segment, int32_t p_x)
{
    if (p_segment == 0)
        return 0;
    int32_t t_last = p_stops[p_count - 1];
    int32_t t_interval = p_count == 1 ? p_stops[0] : int32_t(p_stops[p_count - 1]) - p_stops[p_count - 2];
    int32_t t_result;
    if (p_cells)
        t_result = p_segment - 1 < p_count ? p_stops[p_segment - 1] : t_last + t_interval * int32_t(p_segment - p_count);
    else
    {
        t_result = -1;
        for (uint16_t i = 0; i < p_count && t_result < 0; i++)
            if (p_stops[i] > p_x)
                t_result = p_stops[i];
        if (t_result < 0)
            t_result = t_interval == 0 ? p_x : t_last + t_interval * ((p_x - t_last) / t_interval + 1);
    }
    return t_result == p_x ? t_result + 1 : t_result;
}

bool IsWhite(uint32_t p_char)
{
    return p_char == ' ' || (p_char != '\t' && p_char != 0x0B && ZVUnicodeIsWhitespace(p_char));
}

// The paragraph's base level from its direction (1 right to left, 0 left to right, else its first strong
// character).
uint8_t BaseLevel(const ZVParagraph *p_paragraph, int32_t p_direction)
{
    if (p_direction == 0 || p_direction == 1)
        return uint8_t(p_direction);
    return ZVBidiIsFirstStrongRightToLeft(p_paragraph->GetText(), 0) ? 1 : 0;
}

// The embedding level of every code unit by the bidirectional algorithm; empty when all of the text is at
// level 0 (no character that could raise it), which spares left-to-right text the work.
std::vector<uint8_t> ResolveLevels(const unichar_t *p_chars, int32_t p_length, uint8_t p_base)
{
    std::vector<uint8_t> t_levels;
    if (p_length <= 0)
        return t_levels;
    bool t_plain = p_base == 0;
    // Right-to-left letters, the explicit controls and the marks all lie at or above U+0590.
    for (int32_t i = 0; i < p_length && t_plain; i++)
        t_plain = p_chars[i] < 0x0590;
    if (t_plain)
        return t_levels;
    UErrorCode t_error = U_ZERO_ERROR;
    UBiDi *t_bidi = ubidi_openSized(p_length, 0, &t_error);
    if (U_SUCCESS(t_error))
        ubidi_setPara(t_bidi, p_chars, p_length, p_base, nullptr, &t_error);
    const UBiDiLevel *t_resolved = U_SUCCESS(t_error) ? ubidi_getLevels(t_bidi, &t_error) : nullptr;
    if (U_SUCCESS(t_error) && t_resolved != nullptr)
        t_levels.assign(t_resolved, t_resolved + p_length);
    else
        t_levels.assign(size_t(p_length), p_base);
    if (t_bidi != nullptr)
        ubidi_close(t_bidi);
    return t_levels;
}

// Builds the lines of one paragraph.
class LineBuilder
{
  public:
    LineBuilder(ZVParagraph *p_paragraph, int32_t p_layout_width)
        : m_paragraph(p_paragraph), m_text(p_paragraph), m_layout_width(p_layout_width)
    {
        bool t_cells;
        p_paragraph->GetTabStops(m_stops, m_stop_count, t_cells);
        m_cells = t_cells;
        p_paragraph->GetTabAlignments(m_alignments, m_alignment_count);
        m_wrap = p_paragraph->IsWrapping();
        p_paragraph->GetWrapWidths(p_layout_width, m_other_width, m_first_width);
        m_direction = p_paragraph->GetDirection() >= 0 ? p_paragraph->GetDirection()
                                                          : ZVFieldGetTextDirectionValue(p_paragraph->GetOwner());
        m_list = p_paragraph->GetListStyle() != 0;
        int32_t t_first = m_list || m_cells ? 0 : p_paragraph->GetFirstIndent();
        m_first_indent = m_list ? p_paragraph->GetLabelOffset() : std::max(t_first, 0);
        m_other_indent = m_list ? p_paragraph->GetLabelOffset() : std::max(-t_first, 0);
        m_text_align = p_paragraph->GetTextAlign();
        m_base_level = BaseLevel(p_paragraph, m_direction);
        m_levels = ResolveLevels(m_text.Chars(), m_text.Length(), m_base_level);
    }

    ZVLine *Build();
    uint64_t Reads() const { return m_text.Reads(); }

  private:
    void BeginLine(int32_t p_at);
    void BeginSegment(int32_t p_at, int32_t p_start);
    void CloseSegment(int32_t p_after, bool p_last);
    void EndLine(int32_t p_after);
    void Reorder(ZVLineSegment &x_segment);
    uint8_t LevelAt(int32_t p_index) const { return m_levels.empty() ? m_base_level : m_levels[size_t(p_index)]; }
    int32_t Available() const { return m_lines == nullptr ? m_first_width : m_other_width; }
    float LineX() const { return float(m_segment->start) + m_segment_width; }
    uint8_t AlignmentOf(uint32_t p_segment) const
    {
        if (m_alignment_count == 0)
            return m_direction == 1 ? 2 : 0;
        int32_t t_value = m_alignments[std::min<uint32_t>(p_segment, m_alignment_count - 1u)];
        return uint8_t(t_value >= 0 && t_value <= 2 ? t_value : 0);
    }
    // The non-empty run that holds a code unit (layout moves forward, so the search goes on from the last).
    const ZVBlock *RunHolding(int32_t p_index)
    {
        ZVBlock *t_head = m_paragraph->GetRuns();
        if (m_run == nullptr || m_run->GetStart() > p_index)
            m_run = t_head;
        for (ZVBlock *t_run = m_run;;)
        {
            if (t_run->GetStart() <= p_index && p_index < t_run->GetEnd())
                return m_run = t_run;
            t_run = t_run->NextRun();
            if (t_run == t_head)
                return nullptr;
        }
    }
    bool HasText(int32_t p_first, int32_t p_after) const
    {
        for (int32_t i = p_first; i < p_after; i++)
            if (!IsWhite(m_text.At(i)))
                return true;
        return false;
    }

    ZVParagraph *m_paragraph;
    ParagraphText m_text;
    int32_t m_layout_width;
    const uint16_t *m_stops;
    uint16_t m_stop_count;
    bool m_cells;
    const int32_t *m_alignments;
    uint16_t m_alignment_count;
    bool m_wrap;
    int32_t m_first_width, m_other_width;
    int32_t m_direction;
    bool m_list;
    int32_t m_first_indent, m_other_indent;
    uint32_t m_text_align;
    uint8_t m_base_level;
    std::vector<uint8_t> m_levels;

    ZVLine *m_lines = nullptr;
    ZVLine *m_line = nullptr;
    ZVBlock *m_run = nullptr;
    ZVLineSegment *m_segment = nullptr;
    float m_segment_width = 0;
    bool m_line_has_text = false;
};

void LineBuilder::BeginLine(int32_t p_at)
{
    m_line = new (std::nothrow) ZVLine;
    if (m_line == nullptr)
        return;
    m_line->first = p_at;
    m_line->indent = m_lines == nullptr ? m_first_indent : m_other_indent;
    m_line_has_text = false;
    BeginSegment(p_at, 0);
}

void LineBuilder::BeginSegment(int32_t p_at, int32_t p_start)
{
    ZVLineSegment *t_segment = new (std::nothrow) ZVLineSegment;
    if (t_segment == nullptr)
        return;
    uint32_t t_index = m_line->segment_count++;
    t_segment->first = p_at;
    t_segment->start = p_start;
    t_segment->alignment = AlignmentOf(t_index);
    t_segment->AppendTo(m_line->segments);
    m_segment = t_segment;
    m_segment_width = 0;
}

void LineBuilder::CloseSegment(int32_t p_after, bool p_last)
{
    ZVLineSegment *t_segment = m_segment;
    t_segment->after = p_after;
    t_segment->width = m_segment_width;
    Reorder(*t_segment);
    float t_text_end = float(t_segment->start) + m_segment_width;
    int32_t t_next = TabStopFor(m_stops, m_stop_count, m_cells, m_line->segment_count,
                                int32_t(std::ceil(t_text_end)));
    bool t_to_stop = !p_last || m_cells || (m_direction != 1 && t_segment->alignment == 2) ||
                     (m_direction == 1 && t_segment->alignment == 0);
    t_segment->end = t_to_stop ? t_next : int32_t(std::ceil(t_text_end));
    // A right or centred column places its text against its stop: the text moves, the column keeps its start.
    if (!p_last || t_to_stop)
        m_line->width += float(t_segment->end - t_segment->start);
    else
        m_line->width += m_segment_width;
}

void LineBuilder::Reorder(ZVLineSegment &x_segment)
{
    x_segment.pieces.clear();
    int32_t t_end = x_segment.after;
    if (t_end > x_segment.first && (m_text.At(t_end - 1) == '\t' || m_text.At(t_end - 1) == 0x0B))
        t_end--;
    // White space that ends a segment takes the paragraph's level, so it stays at the segment's far end.
    int32_t t_trailing = t_end;
    while (!m_levels.empty() && t_trailing > x_segment.first && IsWhite(m_text.At(t_trailing - 1)))
        t_trailing--;
    auto t_level = [&](int32_t i) { return i >= t_trailing ? m_base_level : LevelAt(i); };
    // Pieces in logical order: cut where the run or the level changes.
    for (int32_t t_at = x_segment.first; t_at < t_end;)
    {
        int32_t t_run_end = std::min(t_end, m_text.RunEndAt(t_at));
        int32_t t_next = t_at + 1;
        uint8_t t_here = t_level(t_at);
        while (t_next < t_run_end && t_level(t_next) == t_here)
            t_next++;
        x_segment.pieces.push_back(ZVLinePiece{t_at, t_next, 0, 0, t_here});
        t_at = t_next;
    }
    // The segment's width is known: only the pieces before the last need measuring (none in a segment of one
    // run at one level, the common case).
    size_t t_count = x_segment.pieces.size();
    float t_before_last = 0;
    for (size_t i = 0; i + 1 < t_count; i++)
    {
        ZVLinePiece &t_piece = x_segment.pieces[i];
        t_piece.width = m_text.Measure(t_piece.first, t_piece.after);
        t_before_last += t_piece.width;
    }
    if (t_count != 0)
        x_segment.pieces.back().width = std::max(0.0f, x_segment.width - t_before_last);
    if (t_count > 1 && !m_levels.empty())
    {
        std::vector<UBiDiLevel> t_levels(t_count);
        for (size_t i = 0; i < t_count; i++)
            t_levels[i] = x_segment.pieces[i].level;
        std::vector<int32_t> t_map(t_count);
        ubidi_reorderVisual(t_levels.data(), int32_t(t_count), t_map.data());
        std::vector<ZVLinePiece> t_visual(t_count);
        for (size_t i = 0; i < t_count; i++)
            t_visual[i] = x_segment.pieces[size_t(t_map[i])];
        x_segment.pieces.swap(t_visual);
    }
    float x = 0;
    for (ZVLinePiece &t_piece : x_segment.pieces)
    {
        t_piece.x = x;
        x += t_piece.width;
    }
}

void LineBuilder::EndLine(int32_t p_after)
{
    CloseSegment(p_after, true);
    ZVLine *t_line = m_line;
    t_line->after = p_after;
    m_text.Metrics(t_line->first, p_after, *t_line);
    int32_t t_available = Available();
    if (m_direction == 1)
    {
        ZVLineSegment *t_segment = t_line->segments;
        int32_t t_width = int32_t(std::ceil(t_line->width));
        do
        {
            int32_t t_start = t_segment->start;
            t_segment->start = t_width - t_segment->end;
            t_segment->end = t_width - t_start;
            t_segment = t_segment->NextSegment();
        } while (t_segment != t_line->segments);
    }
    if (m_wrap && !m_cells)
    {
        if (m_text_align == 1)
            t_line->offset = int32_t((float(t_available) - t_line->width) / 2);
        else if (m_text_align == 2)
            t_line->offset = int32_t(float(t_available) - t_line->width);
    }
    t_line->AppendTo(m_lines);
    m_line = nullptr;
}

ZVLine *LineBuilder::Build()
{
    int32_t t_length = m_text.Length();
    BeginLine(0);
    int32_t t_pos = 0;
    // The end of the stretch being placed (the next tab, line separator or the end of the text).
    int32_t t_stop = -1;
    while (t_pos < t_length && m_line != nullptr && m_segment != nullptr)
    {
        uint32_t t_char = m_text.At(t_pos);
        if (t_char == '\t')
        {
            CloseSegment(t_pos + 1, false);
            BeginSegment(t_pos + 1, m_segment->end);
            t_pos++;
            // A column that does not fit after its tab moves whole to the next line.
            if (m_wrap && m_line_has_text && m_segment->start >= Available())
            {
                ZVLineSegment *t_empty = m_segment;
                t_empty->RemoveFrom(m_line->segments);
                m_line->segment_count--;
                delete t_empty;
                m_segment = static_cast<ZVLineSegment *>(m_line->segments->Prev());
                m_segment_width = m_segment->width;
                m_line->width -= float(m_segment->end - m_segment->start);
                EndLine(t_pos);
                BeginLine(t_pos);
            }
            continue;
        }
        if (t_char == 0x0B)
        {
            EndLine(t_pos + 1);
            BeginLine(t_pos + 1);
            t_pos++;
            continue;
        }
        // The text up to the next tab, line separator or the end: placed whole when it fits, else fitted
        // run by run (ZVBlock::FitWidth) and broken after the last piece that fits.
        // Found once per stretch, not once per line: a long stretch makes many lines.
        if (t_stop < t_pos)
        {
            t_stop = t_pos;
            while (t_stop < t_length && m_text.At(t_stop) != '\t' && m_text.At(t_stop) != 0x0B)
                t_stop++;
        }
        float t_room = float(Available()) - LineX();
        int32_t t_candidate = -1;
        bool t_overflow = false;
        float t_fitted = 0;
        if (m_wrap)
        {
            float t_x = 0;
            int32_t t_at = t_pos;
            while (t_at < t_stop)
            {
                const ZVBlock *t_run = RunHolding(t_at);
                if (t_run == nullptr)
                    break;
                int32_t t_to = std::min(t_run->GetEnd(), t_stop);
                int32_t t_break;
                bool t_any;
                float t_width = 0;
                bool t_to_end =
                    t_run->FitWidth(std::max(0.0f, t_room - t_x), t_at, t_to, false, t_break, t_any, &t_width);
                if (!t_to_end)
                    t_overflow = true;
                if (t_to_end || t_break <= t_at)
                {
                    // All of it fits, or the word goes on into the next run.
                    if (t_to_end && t_break > t_at)
                        t_candidate = t_break;
                    if (!t_to_end && t_candidate >= 0)
                        break;
                    t_x += t_to_end ? t_width : m_text.Measure(t_at, t_to);
                    t_at = t_to;
                    continue;
                }
                // A break inside the run: after what fits of it, or before it when none of it fits.
                if (t_any || t_candidate < 0)
                    t_candidate = t_any ? t_break : -1;
                break;
            }
            t_fitted = t_x;
        }
        // White space after the break stays on the line, also when it begins the next run.
        while (t_candidate >= 0 && t_candidate < t_stop && IsWhite(m_text.At(t_candidate)))
            t_candidate++;
        // Only white space past the room: it stays on the line.
        if (!t_overflow || t_candidate >= t_stop)
        {
            m_segment_width += !t_overflow && m_wrap ? t_fitted : m_text.Measure(t_pos, t_stop);
            m_line_has_text = m_line_has_text || HasText(t_pos, t_stop);
            t_pos = t_stop;
            continue;
        }
        if (t_candidate > t_pos)
        {
            // The break: the spaces before it stay on this line.
            m_segment_width += m_text.Measure(t_pos, t_candidate);
            m_line_has_text = true;
            EndLine(t_candidate);
            BeginLine(t_candidate);
            t_pos = t_candidate;
            continue;
        }
        // Nothing fits before the first break opportunity: the word that begins here.
        int32_t t_core = t_pos;
        while (t_core < t_stop && IsWhite(m_text.At(t_core)))
            t_core++;
        int32_t t_end = t_core;
        while (t_end < t_stop)
        {
            uint32_t t_c = m_text.At(t_end);
            t_end++;
            if (t_end < t_stop && ZVTextCanBreakBetween(t_c, m_text.At(t_end)))
                break;
        }
        float t_space = t_core > t_pos ? m_text.Measure(t_pos, t_core) : 0;
        if (m_line_has_text)
        {
            // After a tab: the word begins the next line.
            m_segment_width += t_space;
            EndLine(t_core);
            BeginLine(t_core);
            t_pos = t_core;
            continue;
        }
        // Nothing on the line yet and the word alone is too wide: it stays whole and overflows (a line
        // never breaks inside a word); what follows it starts the next line.
        m_segment_width += t_space + m_text.Measure(t_core, t_end);
        m_line_has_text = true;
        t_pos = t_end;
    }
    if (m_line != nullptr && m_segment != nullptr)
        EndLine(t_length);
    if (m_lines != nullptr)
        m_lines->layout_width = m_layout_width;
    return m_lines;
}

// Code units read, summed over every layout.
uint64_t s_layout_reads = 0;

void DeleteLines(ZVLine *p_lines)
{
    while (p_lines != nullptr)
    {
        ZVLine *t_line = p_lines;
        t_line->RemoveFrom(p_lines);
        while (t_line->segments != nullptr)
        {
            ZVLineSegment *t_segment = t_line->segments;
            t_segment->RemoveFrom(t_line->segments);
            delete t_segment;
        }
        delete t_line;
    }
}

} // namespace

void ZVParagraphLayout(ZVParagraph *p_paragraph, int32_t p_layout_width)
{
    ZVLine *t_old = p_paragraph->GetLines();
    p_paragraph->SetLines(nullptr);
    DeleteLines(t_old);
    LineBuilder t_builder(p_paragraph, p_layout_width);
    p_paragraph->SetLines(t_builder.Build());
    p_paragraph->SetNeedsLayout(false);
    s_layout_reads += t_builder.Reads();
}

uint64_t ZVLineLayoutGetReadCount()
{
    return s_layout_reads;
}

int32_t ZVParagraphGetHeight(const ZVParagraph *p_paragraph, const ZVParagraph *p_head, int32_t p_fixed)
{
    if (p_paragraph->IsHidden())
        return 0;
    int32_t t_height = p_paragraph->GetTopSpace(p_head) + p_paragraph->GetBottomSpace(p_head);
    ZVLine *t_lines = p_paragraph->GetLines();
    if (t_lines == nullptr)
        return t_height;
    const ZVLine *t_line = t_lines;
    do
    {
        t_height += t_line->GetHeight(p_fixed);
        t_line = t_line->NextLine();
    } while (t_line != t_lines);
    return t_height;
}

int32_t ZVParagraphGetWidth(const ZVParagraph *p_paragraph)
{
    if (p_paragraph->IsHidden() || p_paragraph->GetLines() == nullptr)
        return 0;
    int32_t t_widest = 0;
    const ZVLine *t_lines = p_paragraph->GetLines();
    const ZVLine *t_line = t_lines;
    do
    {
        t_widest = std::max(t_widest, int32_t(std::ceil(t_line->width)) + t_line->indent);
        t_line = t_line->NextLine();
    } while (t_line != t_lines);
    return t_widest + p_paragraph->GetLeftInset() + p_paragraph->GetRightInset();
}

namespace
{
// The piece holding the index, or for an index at or past the segment's text the piece that ends it
// logically; null for a segment without text.
const ZVLinePiece *PieceOfIndex(const ZVLineSegment &p_segment, int32_t p_index)
{
    const ZVLinePiece *t_last = nullptr;
    for (const ZVLinePiece &t_piece : p_segment.pieces)
    {
        if (p_index >= t_piece.first && p_index < t_piece.after)
            return &t_piece;
        if (t_last == nullptr || t_piece.after > t_last->after)
            t_last = &t_piece;
    }
    return t_last;
}

// The run holding the index (the last one for the text's end).
const ZVBlock *RunOfIndex(const ZVParagraph *p_paragraph, int32_t p_index)
{
    ZVBlock *t_head = const_cast<ZVParagraph *>(p_paragraph)->GetRuns();
    ZVBlock *t_run = t_head;
    do
    {
        if (p_index >= t_run->GetStart() && p_index < t_run->GetEnd())
            return t_run;
        t_run = t_run->NextRun();
    } while (t_run != t_head);
    return t_head->PrevRun();
}
} // namespace

float ZVLineXOfIndex(const ZVParagraph *p_paragraph, const ZVLine *p_line, int32_t p_index, uint8_t p_affinity)
{
    ParagraphText t_text(p_paragraph);
    const ZVLineSegment *t_segment = p_line->segments;
    const ZVLineSegment *t_found = t_segment;
    do
    {
        if (p_index >= t_segment->first)
            t_found = t_segment;
        t_segment = t_segment->NextSegment();
    } while (t_segment != p_line->segments);
    float t_x = t_found->TextLeft();
    // Inside its piece: from the piece's left in left-to-right text, from its right in right-to-left text. A
    // tab is not text: the index after it is the column's start (the end of its text, with no piece).
    const ZVLinePiece *t_piece = PieceOfIndex(*t_found, p_index);
    if (p_affinity != 0)
        for (const ZVLinePiece &t_each : t_found->pieces)
            if (t_each.after == p_index && t_each.after > t_each.first)
                t_piece = &t_each;
    if (t_piece != nullptr)
    {
        int32_t t_to = std::max(t_piece->first, std::min(p_index, t_piece->after));
        float t_into = t_to > t_piece->first ? t_text.Measure(t_piece->first, t_to) : 0;
        if (t_to >= t_piece->after)
            t_into = t_piece->width;
        t_x += t_piece->x + ((t_piece->level & 1) != 0 ? t_piece->width - t_into : t_into);
    }
    return float(p_line->indent + p_line->offset) + t_x;
}

bool ZVLineIsSplitCaret(const ZVParagraph *p_paragraph, const ZVLine *p_line, int32_t p_index)
{
    return std::fabs(ZVLineXOfIndex(p_paragraph, p_line, p_index, 0) - ZVLineXOfIndex(p_paragraph, p_line, p_index, 1)) >=
           0.5f;
}

namespace
{
// A piece of a line with its place: the line's pieces sorted left to right.
struct PlacedPiece
{
    const ZVLinePiece *piece;
    float left;
};

std::vector<PlacedPiece> PlacedPieces(const ZVLine *p_line)
{
    std::vector<PlacedPiece> t_placed;
    const ZVLineSegment *t_segment = p_line->segments;
    do
    {
        for (const ZVLinePiece &t_piece : t_segment->pieces)
            if (t_piece.after > t_piece.first)
                t_placed.push_back(PlacedPiece{&t_piece, t_segment->TextLeft() + t_piece.x});
        t_segment = t_segment->NextSegment();
    } while (t_segment != p_line->segments);
    std::stable_sort(t_placed.begin(), t_placed.end(),
                     [](const PlacedPiece &a, const PlacedPiece &b) { return a.left < b.left; });
    return t_placed;
}

// One character boundary on from an index inside [first, after), a surrogate pair counting as one.
int32_t StepInside(ZVStringRef p_text, int32_t p_index, bool p_forwards, int32_t p_first, int32_t p_after)
{
    auto t_unit = [&](int32_t i) { return uint32_t(ZVStringGetCharAtIndex(p_text, uint32_t(i))); };
    if (p_forwards)
    {
        if (p_index >= p_after)
            return p_after;
        bool t_pair = t_unit(p_index) >= 0xD800 && t_unit(p_index) < 0xDC00 && p_index + 1 < p_after;
        return p_index + (t_pair ? 2 : 1);
    }
    if (p_index <= p_first)
        return p_first;
    bool t_pair = t_unit(p_index - 1) >= 0xDC00 && t_unit(p_index - 1) < 0xE000 && p_index - 2 >= p_first;
    return p_index - (t_pair ? 2 : 1);
}
} // namespace

bool ZVLineMoveCaretVisual(const ZVParagraph *p_paragraph, const ZVLine *p_line, int32_t p_index,
                           uint8_t p_affinity, bool p_leftwards, int32_t &r_index, uint8_t &r_affinity)
{
    std::vector<PlacedPiece> t_placed = PlacedPieces(p_line);
    if (t_placed.empty())
        return false;
    // The piece the caret stands in: with affinity 1 the one ending at the index, else the one holding it;
    // an index at the line's end belongs to the piece that ends there.
    size_t t_at = t_placed.size();
    for (size_t i = 0; i < t_placed.size(); i++)
    {
        const ZVLinePiece *t_piece = t_placed[i].piece;
        bool t_holds = p_index >= t_piece->first && p_index < t_piece->after;
        bool t_ends = p_index == t_piece->after;
        if ((p_affinity != 0 && t_ends) || (p_affinity == 0 && t_holds))
        {
            t_at = i;
            break;
        }
        if (t_at == t_placed.size() && (t_holds || t_ends))
            t_at = i;
    }
    if (t_at == t_placed.size())
        return false;
    const ZVLinePiece *t_piece = t_placed[t_at].piece;
    bool t_rtl = (t_piece->level & 1) != 0;
    ZVStringRef t_text = p_paragraph->GetText();
    // The piece's visual edge the move goes towards: its start in right-to-left text going right or in
    // left-to-right text going left.
    int32_t t_edge = (p_leftwards != t_rtl) ? t_piece->first : t_piece->after;
    if (p_index == t_edge)
    {
        size_t t_next = p_leftwards ? t_at - 1 : t_at + 1;
        if ((p_leftwards && t_at == 0) || (!p_leftwards && t_next >= t_placed.size()))
            return false;
        const ZVLinePiece *t_enter = t_placed[t_next].piece;
        bool t_enter_rtl = (t_enter->level & 1) != 0;
        // Entering from its right a left-to-right piece goes in from its end, a right-to-left one from its
        // start; from its left the other way round.
        bool t_from_end = p_leftwards != t_enter_rtl;
        if (t_from_end)
        {
            r_index = StepInside(t_text, t_enter->after, false, t_enter->first, t_enter->after);
            r_affinity = 1;
        }
        else
        {
            r_index = StepInside(t_text, t_enter->first, true, t_enter->first, t_enter->after);
            r_affinity = 0;
        }
        return true;
    }
    // Inside the piece: leftwards is backwards in left-to-right text, forwards in right-to-left text.
    bool t_forwards = p_leftwards == t_rtl;
    r_index = StepInside(t_text, p_index, t_forwards, t_piece->first, t_piece->after);
    // Forwards the caret stays with the piece it moved through.
    r_affinity = t_forwards ? 1 : 0;
    return true;
}

int32_t ZVLineIndexAtX(const ZVParagraph *p_paragraph, const ZVLine *p_line, float p_x, bool p_snap_to_start,
                       bool p_for_selection)
{
    float t_x = p_x - float(p_line->indent + p_line->offset);
    // The segment whose column holds x; before the first column the first, past the last the last.
    const ZVLineSegment *t_segment = p_line->segments;
    const ZVLineSegment *t_chosen = nullptr;
    const ZVLineSegment *t_last_segment = static_cast<const ZVLineSegment *>(p_line->segments->Prev());
    do
    {
        if (t_x >= float(std::min(t_segment->start, t_segment->end)) && t_x < float(std::max(t_segment->start, t_segment->end)))
            t_chosen = t_segment;
        t_segment = t_segment->NextSegment();
    } while (t_chosen == nullptr && t_segment != p_line->segments);
    if (t_chosen == nullptr)
        t_chosen = t_x < float(p_line->segments->start) ? p_line->segments : t_last_segment;
    if (t_chosen->pieces.empty())
        return t_chosen->first;
    float t_left = t_chosen->TextLeft();
    float t_rel = std::max(0.0f, std::min(t_x - t_left, t_chosen->width));
    // The piece under x in visual order; past the text the one at its right end.
    const ZVLinePiece *t_piece = &t_chosen->pieces.back();
    for (const ZVLinePiece &t_each : t_chosen->pieces)
        if (t_rel < t_each.x + t_each.width)
        {
            t_piece = &t_each;
            break;
        }
    const ZVBlock *t_run = RunOfIndex(p_paragraph, t_piece->first);
    // The piece that ends the segment's text also holds its closing tab, so that the index after the tab
    // stays reachable.
    int32_t t_text_end = 0;
    for (const ZVLinePiece &t_each : t_chosen->pieces)
        t_text_end = std::max(t_text_end, t_each.after);
    bool t_ends_text = t_piece->after >= t_text_end;
    int32_t t_to = t_ends_text ? t_chosen->after : t_piece->after;
    return t_run->IndexAtX(std::min(t_rel - t_piece->x, t_piece->width), p_snap_to_start,
                           t_chosen == t_last_segment && t_ends_text, p_for_selection, t_piece->first, t_to,
                           t_piece->level);
}

void ZVLineGetRangeExtent(const ZVParagraph *p_paragraph, const ZVLine *p_line, int32_t p_from, int32_t p_to,
                          float &r_left, float &r_right)
{
    int32_t t_from = std::max(p_from, p_line->first), t_to = std::min(p_to, p_line->after);
    float t_a = ZVLineXOfIndex(p_paragraph, p_line, t_from);
    float t_b = t_to > t_from ? ZVLineXOfIndex(p_paragraph, p_line, t_to) : t_a;
    r_left = std::min(t_a, t_b);
    r_right = std::max(t_a, t_b);
    bool t_mixed = false;
    const ZVLineSegment *t_segment = p_line->segments;
    do
    {
        for (const ZVLinePiece &t_piece : t_segment->pieces)
            t_mixed = t_mixed || t_piece.level != 0;
        t_segment = t_segment->NextSegment();
    } while (!t_mixed && t_segment != p_line->segments);
    if (!t_mixed || t_to <= t_from)
        return;
    // Each piece the range covers, wholly or in part, at its visual place.
    ParagraphText t_text(p_paragraph);
    bool t_any = false;
    t_segment = p_line->segments;
    do
    {
        float t_left = float(p_line->indent + p_line->offset) + t_segment->TextLeft();
        for (const ZVLinePiece &t_piece : t_segment->pieces)
        {
            int32_t a = std::max(t_from, t_piece.first), b = std::min(t_to, t_piece.after);
            if (b <= a)
                continue;
            float t_start = t_text.Measure(t_piece.first, a);
            float t_end = b >= t_piece.after ? t_piece.width : t_text.Measure(t_piece.first, b);
            if ((t_piece.level & 1) != 0)
            {
                float t_mirrored = t_piece.width - t_end;
                t_end = t_piece.width - t_start;
                t_start = t_mirrored;
            }
            float l = t_left + t_piece.x + t_start, r = t_left + t_piece.x + t_end;
            r_left = t_any ? std::min(r_left, l) : l;
            r_right = t_any ? std::max(r_right, r) : r;
            t_any = true;
        }
        t_segment = t_segment->NextSegment();
    } while (t_segment != p_line->segments);
}

float ZVLineTextRight(const ZVLine *p_line)
{
    float t_right = 0;
    const ZVLineSegment *t_segment = p_line->segments;
    do
    {
        t_right = std::max(t_right, t_segment->TextLeft() + t_segment->width);
        t_segment = t_segment->NextSegment();
    } while (t_segment != p_line->segments);
    return float(p_line->indent + p_line->offset) + t_right;
}

void ZVTextLayoutDeleteLines(ZVLine *p_lines)
{
    DeleteLines(p_lines);
}
