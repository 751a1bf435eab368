/*
 * Translates between character indices and positions within one laid-out paragraph, in both
 * directions. Vertical positions count from the paragraph's top: the walk starts at GetTopSpace
 * and adds line heights until the wanted line is found. Horizontal positions are found within the
 * line, with the paragraph's left inset added on the way out and taken off on the way in. The
 * lines form a ring, so the walks end on meeting the first line again. A paragraph without lines
 * makes the lookups fail, so layout has to come first.
 */
#include "engine/text/paragraph_hit_test.h"

#include <algorithm>

#include "engine/text/line_layout.h"
#include "engine/text/paragraph.h"
#include "engine/text/text_run.h"
#include "foundation/string.h"

// With lines covering 0 to 10 and 10 to 18, index 10 lands on the second line and 18 stays on the
// last. r_top is left unset when the result is null.
const ZVLine *ZVParagraphLineOfIndex(const ZVParagraph *p_paragraph, const ZVParagraph *p_head, int32_t p_index,
                                     int32_t p_fixed, int32_t &r_top)
{
    const ZVLine *t_lines = p_paragraph->GetLines();
    if (t_lines == nullptr)
        return nullptr;
    int32_t t_top = p_paragraph->GetTopSpace(p_head);
    const ZVLine *t_line = t_lines;
    // An index at a line's end belongs to the next line, unless it is the last.
    while (t_line->NextLine() != t_lines && p_index >= t_line->after)
    {
        t_top += t_line->GetHeight(p_fixed);
        t_line = t_line->NextLine();
    }
    r_top = t_top;
    return t_line;
}

// A point above the first line gives the first, one below the last gives the last, so a paragraph
// with lines always yields a line. The bottom edge of a line already belongs to the next.
const ZVLine *ZVParagraphLineAtY(const ZVParagraph *p_paragraph, const ZVParagraph *p_head, int32_t p_y,
                                 int32_t p_fixed, int32_t &r_top)
{
    const ZVLine *t_lines = p_paragraph->GetLines();
    if (t_lines == nullptr)
        return nullptr;
    int32_t t_top = p_paragraph->GetTopSpace(p_head);
    const ZVLine *t_line = t_lines;
    while (t_line->NextLine() != t_lines && p_y >= t_top + t_line->GetHeight(p_fixed))
    {
        t_top += t_line->GetHeight(p_fixed);
        t_line = t_line->NextLine();
    }
    r_top = t_top;
    return t_line;
}

bool ZVParagraphGetPointOfIndex(const ZVParagraph *p_paragraph, const ZVParagraph *p_head, int32_t p_index,
                                int32_t p_fixed, float &r_x, int32_t &r_top, int32_t &r_height,
                                uint8_t p_affinity)
{
    // An index outside the text is moved to its nearest end instead of failing.
    int32_t t_index = std::max(0, std::min(p_index, int32_t(p_paragraph->GetLength())));
    int32_t t_top;
    const ZVLine *t_line = ZVParagraphLineOfIndex(p_paragraph, p_head, t_index, p_fixed, t_top);
    if (t_line == nullptr)
        return false;
    r_x = float(p_paragraph->GetLeftInset()) + ZVLineXOfIndex(p_paragraph, t_line, t_index, p_affinity);
    r_top = t_top;
    r_height = t_line->GetHeight(p_fixed);
    return true;
}

// p_half asks for the upper (1) or lower (2) half of a split caret, any other value for the whole
// caret. The two halves may stand at different x positions where text directions meet.
bool ZVParagraphGetCaretRect(const ZVParagraph *p_paragraph, const ZVParagraph *p_head, int32_t p_index,
                             int32_t p_fixed, bool p_include_spacing, float p_width, ZVParagraphRect &r_rect,
                             uint8_t p_affinity, uint8_t p_half)
{
    float t_x;
    int32_t t_top, t_height;
    int32_t t_index = std::max(0, std::min(p_index, int32_t(p_paragraph->GetLength())));
    // The lower half is placed with the opposite affinity, which gives it the other of the two
    // positions.
    uint8_t t_affinity = p_half == 2 ? uint8_t(p_affinity == 0 ? 1 : 0) : p_affinity;
    if (!ZVParagraphGetPointOfIndex(p_paragraph, p_head, t_index, p_fixed, t_x, t_top, t_height, t_affinity))
        return false;
    // The caret stays one pixel clear of the line's top and bottom.
    int32_t t_y = t_top + 1, t_bottom = t_top + t_height - 1;
    if (p_include_spacing)
    {
        int32_t t_line_top;
        const ZVLine *t_line = ZVParagraphLineOfIndex(p_paragraph, p_head, t_index, p_fixed, t_line_top);
        // With spacing included, the caret on the first line starts at the paragraph's top, and on
        // the last line it reaches the paragraph's bottom. The extra 1 takes back the pixel
        // trimmed above. A lone line gets both.
        if (t_line == p_paragraph->GetLines())
            t_y = 0;
        if (t_line->NextLine() == p_paragraph->GetLines())
            t_bottom += 1 + p_paragraph->GetBottomSpace(p_head);
    }
    // Very low lines could give a negative height. The lower half takes the odd pixel, so 15
    // splits into 7 and 8 without a gap.
    int32_t t_full = std::max(0, t_bottom - t_y);
    if (p_half == 1)
        r_rect = ZVParagraphRect{t_x, t_y, p_width, t_full / 2};
    else if (p_half == 2)
        r_rect = ZVParagraphRect{t_x, t_y + t_full / 2, p_width, t_full - t_full / 2};
    else
        r_rect = ZVParagraphRect{t_x, t_y, p_width, t_full};
    return true;
}

bool ZVParagraphIsSplitCaret(const ZVParagraph *p_paragraph, const ZVParagraph *p_head, int32_t p_index,
                             int32_t p_fixed)
{
    int32_t t_index = std::max(0, std::min(p_index, int32_t(p_paragraph->GetLength())));
    int32_t t_top;
    const ZVLine *t_line = ZVParagraphLineOfIndex(p_paragraph, p_head, t_index, p_fixed, t_top);
    return t_line != nullptr && ZVLineIsSplitCaret(p_paragraph, t_line, t_index);
}

// Finds the leftmost and rightmost x of a range over the lines it touches. When it returns false,
// r_left and r_right have not been set.
bool ZVParagraphGetRangeExtent(const ZVParagraph *p_paragraph, int32_t p_start, int32_t p_end, float &r_left,
                               float &r_right)
{
    const ZVLine *t_lines = p_paragraph->GetLines();
    if (t_lines == nullptr)
        return false;
    bool t_any = false;
    ZVStringRef t_text = p_paragraph->GetText();
    const ZVLine *t_line = t_lines;
    do
    {
        bool t_last = t_line->NextLine() == t_lines;
        // A start at a line's end belongs to the next line, but on the last line there is none, so
        // the end counts as inside.
        bool t_meets = p_start < t_line->after || (t_last && p_start <= t_line->after);
        // An empty line has first equal to after; lowering the bound by one lets a range ending
        // right there still touch it.
        if (t_meets && p_end > t_line->first - (t_line->first == t_line->after ? 1 : 0))
        {
            int32_t t_to = std::min(p_end, t_line->after);
            // A range that runs past the line ends at its text: white space at its end is passed over.
            if (p_end > t_line->after)
                while (t_to > t_line->first &&
                       ZVParagraph::IsWhiteSpace(ZVStringGetCharAtIndex(t_text, uint32_t(t_to - 1))))
                    t_to--;
            float t_left, t_right;
            ZVLineGetRangeExtent(p_paragraph, t_line, std::max(p_start, t_line->first), std::max(t_to, t_line->first),
                                 t_left, t_right);
            float l = float(p_paragraph->GetLeftInset()) + t_left;
            float r = float(p_paragraph->GetLeftInset()) + t_right;
            // The first line met sets the bounds outright, because the caller's values are not
            // initialised; later lines widen them.
            r_left = t_any ? std::min(r_left, l) : l;
            r_right = t_any ? std::max(r_right, r) : r;
            t_any = true;
        }
        t_line = t_line->NextLine();
    } while (t_line != t_lines && t_line->first < p_end);
    return t_any;
}

namespace
{
// A run for which GetTextStyle fails is no link, and t_style must not be read then.
bool IsLinkRun(const ZVBlock *p_run)
{
    ZVTextStyle t_style;
    return p_run->GetTextStyle(t_style) && (t_style & kZVTextStyleLink) != 0;
}
} // namespace

// Gives the character range under the point, or in word mode the whole link or word. An empty
// range, with r_index equal to r_end, means that the point hit no character.
bool ZVParagraphIndexAtPoint(ZVParagraph *p_paragraph, const ZVParagraph *p_head, float p_x, int32_t p_y,
                             int32_t p_fixed, bool p_word_mode, int32_t &r_index, int32_t &r_end)
{
    int32_t t_top;
    const ZVLine *t_line = ZVParagraphLineAtY(p_paragraph, p_head, p_y, p_fixed, t_top);
    if (t_line == nullptr)
        return false;
    if (p_word_mode && p_y < 0)
    {
        r_index = r_end = 0;
        return true;
    }
    float t_x = p_x - float(p_paragraph->GetLeftInset());
    // An empty line or a point past the text's right edge gives the line's end as an empty range.
    if (t_line->after == t_line->first || t_x >= ZVLineTextRight(t_line))
    {
        r_index = r_end = t_line->after;
        return true;
    }
    int32_t t_index = ZVLineIndexAtX(p_paragraph, t_line, t_x, true, false);
    int32_t t_end = p_paragraph->NextCharacterBoundary(t_index);
    // Ensures that the range covers at least one position when no later boundary is found, without
    // passing the paragraph's end.
    if (t_end <= t_index)
        t_end = std::min(t_index + 1, int32_t(p_paragraph->GetLength()));
    if (p_word_mode)
    {
        ZVBlock *t_run = p_paragraph->RunAt(t_index, false, false);
        if (t_run != nullptr && IsLinkRun(t_run))
        {
            // A link may be spread over several runs, so the range is grown in both directions
            // from the run that was hit.
            int32_t t_start = t_run->GetStart(), t_stop = t_run->GetEnd();
            p_paragraph->ExtendLinkBackward(t_run, t_start);
            p_paragraph->ExtendLinkForward(t_run, t_stop);
            t_index = t_start;
            t_end = t_stop;
        }
        else if (!ZVParagraph::IsWhiteSpace(p_paragraph->CodePointAt(t_index)))
        {
            // The end is found first and the start is sought back from it. If no word end lies
            // past the point, the search starts at the character itself. White space skips this
            // branch and stays a single character.
            int32_t t_word_end = p_paragraph->WordEnd(t_index);
            t_index = p_paragraph->WordStart(t_word_end > t_index ? t_word_end : t_index);
            t_end = std::max(t_word_end, t_end);
        }
    }
    r_index = t_index;
    r_end = t_end;
    return true;
}

// Gives the index for placing a caret, with no range and no word mode. Points left of the content
// count as its left edge.
bool ZVParagraphCaretAtPoint(const ZVParagraph *p_paragraph, const ZVParagraph *p_head, float p_x, int32_t p_y,
                             int32_t p_fixed, int32_t &r_index)
{
    int32_t t_top;
    const ZVLine *t_line = ZVParagraphLineAtY(p_paragraph, p_head, p_y, p_fixed, t_top);
    if (t_line == nullptr)
        return false;
    r_index = ZVLineIndexAtX(p_paragraph, t_line, std::max(0.0f, p_x - float(p_paragraph->GetLeftInset())), false, true);
    return true;
}
