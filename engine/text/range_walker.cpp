// Locating the start of a text range, and the per-paragraph run setters that importers use.

#include "engine/text/range_walker.h"

#include "engine/text/paragraph_range_setters.h"

// Walks the ring from p_head, taking each passed paragraph's length plus its separator off both
// ends until start fits. With lengths 5 and 3, a range of 7 to 9 becomes 1 to 3 in the second
// paragraph, index 2. p_head is read at once, so it must not be null. The end may still lie beyond
// the paragraph found; callers carry it on into the next ones.
ZVTextRangeLocation ZVTextRangeLocate(ZVParagraph *p_head, int32_t p_start, int32_t p_end)
{
    ZVTextRangeLocation t_at = {p_head, p_start, p_end, 1};
    for (;;)
    {
        int32_t t_length = int32_t(t_at.paragraph->GetLength());
        // A start equal to the length, just before the separator, still belongs to this paragraph.
        if (t_at.start < t_length + 1)
            break;
        t_at.start -= t_length + 1;
        t_at.end -= t_length + 1;
        ZVParagraph *t_next = t_at.paragraph->NextParagraph();
        if (t_next == p_head)
        {
            // The ring has wrapped: the paragraph and index stay those of the last one, and the
            // range collapses to its end.
            t_at.start = t_length;
            t_at.end = t_length;
            break;
        }
        t_at.paragraph = t_next;
        t_at.index++;
    }
    return t_at;
}

// Importers style ranges of a paragraph they are building: the range is cut to the paragraph, runs are
// split at its ends and nothing is laid out.
template <typename Apply>
static void s_set_run_value(ZVParagraph *p_paragraph, ZVExecContext &x_context, int32_t p_start, int32_t p_end,
                            Apply p_apply)
{
    // ZVParagraphApplyToRuns needs an end within the paragraph. With length 10, a range of 4 to 20
    // becomes 4 to 10, and 12 to 20 becomes the empty range at 10.
    int32_t t_length = int32_t(p_paragraph->GetLength());
    if (p_start >= 1 && p_start > t_length)
        p_start = p_end = t_length;
    else if (p_end > t_length)
        p_end = t_length;
    ZVParagraphApplyToRuns(x_context, p_paragraph, p_start, p_end, p_apply, false);
}

void ZVParagraphSetTextStyleOfRange(ZVParagraph *p_paragraph, ZVExecContext &x_context, int32_t p_start,
                                    int32_t p_end, ZVTextStyle p_style)
{
    s_set_run_value(p_paragraph, x_context, p_start, p_end,
                    [p_style](ZVExecContext &, ZVBlock *p_run) { p_run->SetTextStyle(p_style); });
}

void ZVParagraphSetTextFontOfRange(ZVParagraph *p_paragraph, ZVExecContext &x_context, int32_t p_start,
                                   int32_t p_end, ZVStringRef p_font)
{
    s_set_run_value(p_paragraph, x_context, p_start, p_end,
                    [p_font](ZVExecContext &, ZVBlock *p_run) { p_run->SetTextFont(p_font); });
}

void ZVParagraphSetTextSizeOfRange(ZVParagraph *p_paragraph, ZVExecContext &x_context, int32_t p_start,
                                   int32_t p_end, uint16_t p_size)
{
    // SetTextSize takes a pointer, so it is given the address of the lambda's own copy.
    s_set_run_value(p_paragraph, x_context, p_start, p_end,
                    [p_size](ZVExecContext &, ZVBlock *p_run) { p_run->SetTextSize(&p_size); });
}
