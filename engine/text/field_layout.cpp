// What the field reads of layout: its layout width, the fixed line height, the widest line and the sum of
// the paragraph heights, page breaking, the rectangle of a range; and the tables that put the font cache
// and line layout into their seams.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/objects/font_services.h"
#include "engine/objects/object_properties.h"
#include "engine/script/property_type.h"
#include "engine/text/field.h"
#include "engine/text/font_cache.h"
#include "engine/text/font_provider.h"
#include "engine/text/line_layout.h"
#include "engine/text/paragraph.h"
#include "engine/text/paragraph_owner.h"
#include "engine/text/text_layout_services.h"
#include "engine/text/text_run_images.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"

void ZVTextLayoutDeleteLines(ZVLine *p_lines);

namespace
{
// FNV-1a over the words of the inputs.
struct Digest
{
    uint64_t value = 14695981039346656037ull;
    // Feeds all eight bytes of the word, lowest first, whatever the width of the value passed in.
    // Each step depends on the state before it, so the order of the calls is part of the result:
    // adding 1 then 2 ends elsewhere than 2 then 1.
    void Add(uint64_t p_word)
    {
        for (int i = 0; i < 8; i++)
        {
            value ^= (p_word >> (8 * i)) & 0xFF;
            value *= 1099511628211ull;
        }
    }
};
} // namespace

// Sums up in one number the field-wide settings that the lines of a paragraph depend on.
// ZVParagraphEnsureLayout compares it with the number kept in the paragraph's first line. A
// setting that affects layout but is not added here would leave paragraphs with their old lines
// when it changes. The width is not included, since it is compared separately.
uint64_t ZVFieldGetLayoutInputs(const ZVField *p_field)
{
    Digest t_digest;
    // The font goes in by its address, so the digest has meaning only within one run of the
    // program and must not be stored.
    t_digest.Add(reinterpret_cast<uintptr_t>(ZVFieldGetOpenFont(p_field)));
    t_digest.Add(ZVFontGetGeneration());
    t_digest.Add(ZVFieldGetTextAlignValue(p_field));
    // The cast gives a negative indent its 32-bit pattern: -1 goes in as 0xFFFFFFFF with the upper
    // four bytes zero.
    t_digest.Add(uint32_t(ZVFieldGetFirstIndentValue(p_field)));
    t_digest.Add(uint32_t(ZVFieldGetLeftMarginValue(p_field)));
    // One bit for each flag, so no two combinations give the same word: horizontal grid with no
    // wrapping is 1 + 4 = 5.
    t_digest.Add((ZVFieldGetHGridFlag(p_field) ? 1 : 0) | (ZVFieldGetVGridFlag(p_field) ? 2 : 0) |
                 (ZVFieldGetDontWrapFlag(p_field) ? 4 : 0));
    t_digest.Add(uint32_t(ZVFieldGetTextDirectionValue(p_field)));
    t_digest.Add(uint32_t(ZVFieldGetSpaceWidth(p_field)));
    const uint16_t *t_stops = nullptr;
    uint16_t t_count = 0;
    if (ZVFieldGetOwnTabStops(p_field, t_stops, t_count))
        for (uint16_t i = 0; i < t_count; i++)
            t_digest.Add(t_stops[i]);
    // The count closes the list of stops. Its 0x10000 lies above any 16-bit stop, so a count is
    // never taken for one more stop: a single stop at 5 adds 5, then 0x10001.
    t_digest.Add(0x10000u + t_count);
    const int32_t *t_alignments = nullptr;
    uint16_t t_alignment_count = 0;
    if (ZVFieldGetOwnTabAlignments(p_field, t_alignments, t_alignment_count))
        for (uint16_t i = 0; i < t_alignment_count; i++)
            t_digest.Add(uint32_t(t_alignments[i]));
    // A different tag from the one for stops keeps the lists apart: three stops without alignments
    // end in 0x10003, 0x20000.
    t_digest.Add(0x20000u + t_alignment_count);
    // 0 is kept for "never laid out".
    return t_digest.value != 0 ? t_digest.value : 1;
}

// Answers true when the paragraph was laid out and false when its present lines were kept. Lines
// are kept only if the paragraph is unmarked and both the width and the digest match those its
// first line was made with.
bool ZVParagraphEnsureLayout(ZVParagraph *p_paragraph, int32_t p_width, uint64_t p_inputs)
{
    ZVLine *t_lines = p_paragraph->GetLines();
    if (t_lines != nullptr && !p_paragraph->NeedsLayout() && t_lines->layout_width == p_width &&
        t_lines->layout_inputs == p_inputs)
        return false;
    ZVParagraphLayout(p_paragraph, p_width);
    // Layout may leave the paragraph without lines, and then there is nowhere to keep the digest,
    // so the next call lays it out again.
    if (p_paragraph->GetLines() != nullptr)
        p_paragraph->GetLines()->layout_inputs = p_inputs;
    return true;
}

namespace
{

// The view: the rectangle less the border (which gives 4 back to the width), the shadow and the bars.
int32_t ViewWidth(const ZVField *p_field)
{
    int32_t t_border = p_field->GetBorderWidth();
    int32_t t_width = p_field->GetRect().width;
    // The 4 is given back only when there is a border: a width of 200 stays 200 with a border of
    // 2, becomes 198 with a border of 3, and stays 200 with none.
    if (t_border != 0)
        t_width += 4 - 2 * t_border;
    if (p_field->GetFlag(kZVObjectFlagShadow))
        t_width -= p_field->GetShadowOffset();
    if (p_field->GetVScrollbar() != nullptr)
        t_width -= p_field->GetScrollbarWidth();
    // A width outside 1 to 65534 becomes 0 rather than the nearest limit, so callers must be ready
    // for 0. ZVFieldGetLayoutWidth raises it to 1.
    return t_width >= 1 && t_width <= 65534 ? t_width : 0;
}

// Unlike the width, the height gets nothing back for the border: 100 with a border of 2 gives 96.
// The horizontal bar takes from the height as the vertical one takes from the width.
int32_t ViewHeight(const ZVField *p_field)
{
    int32_t t_height = int32_t(p_field->GetRect().height) - 2 * p_field->GetBorderWidth();
    if (p_field->GetFlag(kZVObjectFlagShadow))
        t_height -= p_field->GetShadowOffset();
    if (p_field->GetHScrollbar() != nullptr)
        t_height -= p_field->GetScrollbarWidth();
    return t_height >= 1 && t_height <= 65534 ? t_height : 0;
}


// The paragraphs form a ring, so the walk ends on coming back to the head. The visitor answers
// false to stop early. The next link is read after the visit, so the visitor must not unlink or
// delete the paragraph it is given.
template <typename F> void EachParagraph(ZVParagraph *p_head, F p_visit)
{
    if (p_head == nullptr)
        return;
    ZVParagraph *t_paragraph = p_head;
    do
    {
        if (!p_visit(t_paragraph))
            return;
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != p_head);
}

uint32_t FormattedWidth(ZVField *p_field)
{
    if (!p_field->IsOpen())
        return 0;
    int32_t t_width = ZVFieldGetLayoutWidth(p_field);
    uint64_t t_inputs = ZVFieldGetLayoutInputs(p_field);
    int32_t t_widest = 0;
    // The field asks for the width when its text or geometry changed. Runs whose font changed mark their
    // paragraph; only marked paragraphs, and every one when the field's own inputs changed, are laid out.
    ZVFont *t_font = ZVFieldGetOpenFont(p_field);
    // Fonts are updated before layout because that is what marks a paragraph whose runs changed.
    // The other way round, the old lines would still count as current and their width would be
    // measured.
    EachParagraph(p_field->GetCurrentParagraphs(), [&](ZVParagraph *p) {
        if (p->IsOpen())
            p->UpdateFonts(t_font);
        ZVParagraphEnsureLayout(p, t_width, t_inputs);
        t_widest = std::max(t_widest, ZVParagraphGetWidth(p));
        return true;
    });
    return uint32_t(t_widest);
}

// Lays out what is out of date and adds up the paragraph heights. ComputePages and RangeRect call
// it only for the first effect, so that the lines they walk are current. It does not update run
// fonts as FormattedWidth does.
uint32_t TextHeight(ZVField *p_field)
{
    if (!p_field->IsOpen())
        return 0;
    int32_t t_width = ZVFieldGetLayoutWidth(p_field);
    int32_t t_fixed = ZVFieldGetFixedLineHeight(p_field);
    uint64_t t_inputs = ZVFieldGetLayoutInputs(p_field);
    ZVParagraph *t_head = p_field->GetCurrentParagraphs();
    // Summed in 64 bits and capped at INT32_MAX on return, so a very long text cannot wrap round
    // to a small or negative height.
    int64_t t_height = 0;
    EachParagraph(t_head, [&](ZVParagraph *p) {
        ZVParagraphEnsureLayout(p, t_width, t_inputs);
        t_height += ZVParagraphGetHeight(p, t_head, t_fixed);
        return true;
    });
    return uint32_t(std::min<int64_t>(t_height, INT32_MAX));
}

int32_t SpaceWidth(const ZVField *p_field)
{
    static const unichar_t kSpace = ' ';
    // The fraction is cut off, not rounded: a space of 4.8 counts as 4.
    return int32_t(ZVFontMeasureCharsFloat(ZVFieldGetOpenFont(p_field), &kSpace, 1));
}

// Places lines from a paragraph into the room left on a page. Answers whether the rest of the paragraph
// fit; x_line is the index of the first line not yet placed (0 at the start), and r_placed counts lines.
bool FitLines(ZVParagraph *p_paragraph, ZVParagraph *p_head, int32_t p_fixed, int32_t &x_room, uint32_t &x_line,
              uint32_t &r_placed, int32_t &r_first, int32_t &r_after)
{
    // On a false answer the caller starts a new page and calls again with the same x_line to go on
    // from there. r_first and r_after are written only when at least one line is placed, so the
    // caller sets them beforehand.
    r_placed = 0;
    // A hidden paragraph, or one without lines, takes no room and counts as fitting.
    if (p_paragraph->IsHidden() || p_paragraph->GetLines() == nullptr)
        return true;
    bool t_attrs = p_paragraph->HasAttributes();
    // The space above belongs to the first line only, so a paragraph continued on a new page does
    // not get it again. If not even the first line fitted, x_line is still 0 and the space is
    // taken anew on the next page. Room never goes below 0: 5 left and a space of 12 gives 0.
    if (x_line == 0 && t_attrs)
        x_room = std::max(0, x_room - p_paragraph->GetTopSpace(p_head));
    ZVLine *t_lines = p_paragraph->GetLines();
    ZVLine *t_line = t_lines;
    for (uint32_t i = 0; i < x_line; i++)
        t_line = t_line->NextLine();
    uint32_t t_index = x_line;
    do
    {
        int32_t t_height = t_line->GetHeight(p_fixed);
        // A line that fills the room exactly still fits. With 50 left and lines of 20, two lines
        // are placed, 10 remains, and x_line becomes 2 for the next page.
        if (x_room < t_height)
        {
            x_line = t_index;
            return false;
        }
        x_room -= t_height;
        if (r_placed == 0)
            r_first = t_line->first;
        r_after = t_line->after;
        r_placed++;
        t_index++;
        t_line = t_line->NextLine();
    } while (t_line != t_lines);
    x_line = 0;
    // The space below uses up room but never causes a page break by itself: what does not fit is
    // dropped at the foot of the page.
    if (t_attrs)
        x_room = std::max(0, x_room - p_paragraph->GetBottomSpace(p_head));
    return true;
}

int32_t RemainingHeight(ZVParagraph *p_paragraph, ZVParagraph *p_head, int32_t p_fixed, uint32_t p_from)
{
    if (p_from == 0)
        return ZVParagraphGetHeight(p_paragraph, p_head, p_fixed);
    int32_t t_height = p_paragraph->GetBottomSpace(p_head);
    ZVLine *t_lines = p_paragraph->GetLines();
    ZVLine *t_line = t_lines;
    uint32_t i = 0;
    do
    {
        // The index is compared before it is raised: with p_from 2 and four lines, those at index
        // 2 and 3 are added.
        if (i++ >= p_from)
            t_height += t_line->GetHeight(p_fixed);
        t_line = t_line->NextLine();
    } while (t_line != t_lines);
    return t_height;
}

bool ComputePages(ZVField *p_field, bool p_ranges, uint32_t &r_count, int32_t *&r_values)
{
    // r_count counts values, not pages: three pages give 3 heights, or 6 numbers when p_ranges
    // asks for the first and last character of each. The array comes from ZVMemoryNewArray and
    // passes to the caller. A field without paragraphs gives success with 0 and null, and false
    // means only that the array could not be allocated.
    r_count = 0;
    r_values = nullptr;
    ZVParagraph *t_head = p_field->GetCurrentParagraphs();
    if (t_head == nullptr)
        return true;
    TextHeight(p_field);
    int32_t t_page = ViewHeight(p_field);
    int32_t t_fixed = ZVFieldGetFixedLineHeight(p_field);
    std::vector<int32_t> t_values;
    int32_t t_room = t_page;
    // True until something is noted on the page. It decides whether t_note sets the first
    // character, whether a line that does not fit is given a page of its own, and whether a last
    // page is still to be emitted.
    bool t_page_empty = true;
    // Characters counted from 1 with one separator per paragraph: the page's first and last.
    int32_t t_page_first = 0, t_page_last = 0;
    int32_t t_base = 0;
    // Closes the current page and opens a fresh one with the full room. The height passed in is
    // ignored when ranges are wanted.
    auto t_emit = [&](int32_t p_height) {
        if (p_ranges)
        {
            t_values.push_back(t_page_first);
            t_values.push_back(t_page_last);
        }
        else
            t_values.push_back(p_height);
        t_room = t_page;
        t_page_empty = true;
    };
    // The first note on a page fixes its first character, and every note moves the last one, so
    // paragraphs must be noted in text order.
    auto t_note = [&](int32_t p_first, int32_t p_last) {
        if (t_page_empty)
            t_page_first = p_first;
        t_page_last = p_last;
        t_page_empty = false;
    };
    uint32_t t_paragraphs = 0;
    ZVParagraph *t_paragraph = t_head;
    do
    {
        t_paragraphs++;
        int32_t t_length = int32_t(t_paragraph->GetLength());
        bool t_last_paragraph = t_paragraph->NextParagraph() == t_head;
        uint32_t t_line = 0;
        // Goes round once for each page the paragraph touches. t_line carries the place reached
        // from one page to the next.
        for (;;)
        {
            uint32_t t_placed;
            int32_t t_first = 0, t_after = 0;
            bool t_fits = FitLines(t_paragraph, t_head, t_fixed, t_room, t_line, t_placed, t_first, t_after);
            // A visible paragraph without lines is noted too, so that its separator belongs to a
            // page. A hidden one is not noted, but t_base still moves past its characters.
            if (t_placed != 0 || (t_fits && !t_paragraph->IsHidden()))
            {
                int32_t t_end = t_after;
                // The separator goes with the page that shows the paragraph's last line.
                if (t_fits && !t_last_paragraph)
                    t_end = t_length + 1;
                if (t_placed == 0)
                    t_first = 0;
                // With 10 characters before the paragraph, lines covering 0 to 12 are noted as 11
                // to 22. If the paragraph has 20 characters and ends here with another one after
                // it, the last is 31, its separator. The maximum gives an empty last paragraph one
                // position instead of a last before its first.
                t_note(t_base + t_first + 1, t_base + std::max(t_end, t_first + 1));
            }
            if (t_fits)
                break;
            // Without this case a line taller than the page would never fit, and the loop would
            // emit empty pages for ever.
            if (t_placed == 0 && t_page_empty)
            {
                // Not one line fits on an empty page: the rest of the paragraph is one page.
                int32_t t_first_char = t_base + 1;
                t_note(t_first_char, t_base + t_length + (t_last_paragraph ? 0 : 1));
                // This page reports the true height of what is left, which may exceed the view.
                // The next paragraph starts on a fresh page.
                t_emit(RemainingHeight(t_paragraph, t_head, t_fixed, t_line));
                break;
            }
            // A full page reports the height it used, not the height of the view: with a view of
            // 100 and 10 left over it is 90. The paragraph then goes on at t_line with the full
            // room.
            t_emit(t_page - t_room);
        }
        t_base += t_length + 1;
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != t_head);
    // The last page of a field with a single paragraph reports the whole view height, otherwise
    // the part used. With a view of 100 and 30 used, that is 100 for one paragraph and 30 for
    // several.
    if (!t_page_empty)
        t_emit(t_paragraphs == 1 ? t_page : t_page - t_room);
    // Reached with no values when every paragraph is hidden.
    if (t_values.empty())
        return true;
    if (!ZVMemoryNewArray(t_values.size(), r_values))
        return false;
    std::copy(t_values.begin(), t_values.end(), r_values);
    r_count = uint32_t(t_values.size());
    return true;
}

// The rectangle of [start, end) (code units, one separator per paragraph) on the card.
bool RangeRect(ZVField *p_field, uint32_t, int32_t p_start, int32_t p_end, ZVRectangle32 &r_rect)
{
    // Answers false, leaving r_rect untouched, when the field is closed or has no paragraphs, or
    // when no visible line meets the range. The unnamed parameter is not used.
    ZVParagraph *t_head = p_field->GetCurrentParagraphs();
    if (!p_field->IsOpen() || t_head == nullptr)
        return false;
    TextHeight(p_field);
    int32_t t_fixed = ZVFieldGetFixedLineHeight(p_field);
    int32_t t_x0, t_y;
    // The origin already has the scroll position taken off, so the rectangle moves with scrolling
    // and may lie outside the view.
    ZVFieldGetTextOrigin(p_field, t_x0, t_y);
    float t_left = 0, t_right = 0;
    int32_t t_top = 0, t_bottom = 0;
    bool t_any = false;
    int32_t t_base = 0;
    ZVParagraph *t_paragraph = t_head;
    do
    {
        int32_t t_length = int32_t(t_paragraph->GetLength());
        bool t_empty_range = p_start == p_end;
        // The separator counts as part of its paragraph: for a paragraph of 5 characters at 0, the
        // range from 5 to 6 meets it. The next paragraph starts at 6, so an empty range at 5 meets
        // this one alone.
        bool t_meets = t_empty_range ? (p_start >= t_base && p_start <= t_base + t_length)
                                     : (p_start <= t_base + t_length && p_end > t_base);
        if (!t_paragraph->IsHidden() && t_paragraph->GetLines() != nullptr && t_meets && !(t_any && t_empty_range))
        {
            int32_t t_line_y = t_y + t_paragraph->GetTopSpace(t_head);
            int32_t t_x = t_x0 + t_paragraph->GetLeftInset();
            ZVLine *t_lines = t_paragraph->GetLines();
            ZVLine *t_line = t_lines;
            // The range is cut to this paragraph and made relative to it: 3 to 10, for a paragraph
            // of 8 characters at 6, becomes 0 to 4.
            int32_t t_from = std::max(0, p_start - t_base), t_to = std::min(t_length, p_end - t_base);
            do
            {
                int32_t t_height = t_line->GetHeight(t_fixed);
                bool t_last = t_line->NextLine() == t_lines;
                bool t_hit = t_empty_range ? (t_from >= t_line->first && (t_from < t_line->after || t_last))
                                           : (t_from < t_line->after || (t_last && t_from <= t_line->after)) &&
                                                 t_to > t_line->first - (t_line->first == t_line->after ? 1 : 0);
                if (t_hit)
                {
                    float t_a, t_b;
                    ZVLineGetRangeExtent(t_paragraph, t_line, t_from, t_to, t_a, t_b);
                    float t_l = t_x + t_a, t_r = t_x + t_b;
                    if (!t_any)
                    {
                        t_left = t_l, t_right = t_r, t_top = t_line_y, t_bottom = t_line_y + t_height;
                        t_any = true;
                    }
                    else
                    {
                        // The top needs no update because lines are met from top to bottom. Left
                        // and right stay fractional until the end, so rounding happens only once.
                        t_left = std::min(t_left, t_l), t_right = std::max(t_right, t_r);
                        t_bottom = t_line_y + t_height;
                    }
                    if (t_empty_range)
                        break;
                }
                t_line_y += t_height;
                t_line = t_line->NextLine();
            } while (t_line != t_lines);
        }
        // Added for paragraphs outside the range too, since those below are placed from this
        // running total.
        t_y += ZVParagraphGetHeight(t_paragraph, t_head, t_fixed);
        t_base += t_length + 1;
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != t_head && (t_base <= p_end || !t_any));
    if (!t_any)
        return false;
    // Rounded outwards so that no part of a glyph is cut off: 10.4 to 20.2 becomes 10 to 21, a
    // width of 11.
    int32_t t_l = int32_t(std::floor(t_left)), t_r = int32_t(std::ceil(t_right));
    r_rect = ZVRectangle32{t_l, t_top, t_r - t_l, t_bottom - t_top};
    return true;
}

// The text width offered to the objects is the room lines are broken to, not the width of the
// widest line, which is FormattedWidth.
int32_t TextWidth(const ZVField *p_field)
{
    return ZVFieldGetLayoutWidth(p_field);
}

bool LoadFontFile(ZVStringRef p_path, bool p_globally)
{
    return ZVFontLoadFile(p_path, p_globally);
}

// The entries are matched by position. SpaceWidth and TextWidth have the same signature, as do
// FormattedWidth and TextHeight, so swapping either pair would still compile.
constexpr ZVTextLayoutServices kLayout = {
    LoadFontFile,   ZVFontUnloadFile, SpaceWidth,   TextWidth, [](ZVLine *p_lines, ZVLineSegment *) {
        ZVTextLayoutDeleteLines(p_lines);
    },
    FormattedWidth, TextHeight,       ComputePages, RangeRect};

// ---- The font seam the objects use.

bool CreateFont(ZVNameRef p_name, uint16_t p_size, uint16_t p_style, ZVFont *&r_font)
{
    // A font the provider cannot make leaves the object without one, as with no fonts at all.
    r_font = nullptr;
    // The result goes through a local so that r_font stays null unless creation succeeds. The
    // answer is true either way, so callers must look at r_font.
    ZVFont *t_font;
    if (ZVFontCreate(p_name, ZVFontFlagsFromTextStyle(p_style), p_size, t_font))
        r_font = t_font;
    return true;
}

// Ascent and descent are rounded up separately so that a row of their sum holds the text: 10.2 and
// 3.1 give 11 and 4.
void MeasureText(ZVFont *p_font, ZVStringRef p_text, int32_t &r_width, int32_t &r_ascent, int32_t &r_descent)
{
    r_width = ZVFontMeasureText(p_font, p_text);
    r_ascent = int32_t(std::ceil(ZVFontGetAscent(p_font)));
    r_descent = int32_t(std::ceil(ZVFontGetDescent(p_font)));
}

bool IsPrinterFont(ZVFont *p_font)
{
    return ZVFontIsPrinterFont(p_font);
}

constexpr ZVFontServices kFonts = {CreateFont, ZVFontRetain, IsPrinterFont, MeasureText, ZVFontRelease};

} // namespace

// How far a combo box's entry (a field a button owns) moves its text down to centre it in the view: half
// the room its paragraphs leave, and for one line (counted without its leading) a quarter of its ascent
// less its descent more.
int32_t ComboEntryCentring(const ZVField *p_field)
{
    ZVObject *t_owner = p_field->GetOwner();
    ZVParagraph *t_head = p_field->GetCurrentParagraphs();
    if (t_owner == nullptr || t_owner->GetType() != kZVChunkTypeButton || t_head == nullptr)
        return 0;
    int32_t t_width = ZVFieldGetLayoutWidth(p_field);
    int32_t t_fixed = ZVFieldGetFixedLineHeight(p_field);
    uint64_t t_inputs = ZVFieldGetLayoutInputs(p_field);
    int64_t t_height = 0;
    // Laid out here because the height must be current. ZVFieldGetTextOrigin comes through this
    // code, so asking a combo box entry for its origin may lay out its text.
    EachParagraph(t_head, [&](ZVParagraph *p) {
        ZVParagraphEnsureLayout(p, t_width, t_inputs);
        t_height += ZVParagraphGetHeight(p, t_head, t_fixed);
        return true;
    });
    const ZVLine *t_line = t_head->GetLines();
    // Paragraphs and lines are both rings, so a single one is its own successor.
    bool t_single = t_head->NextParagraph() == t_head && t_line != nullptr && t_line->NextLine() == t_line;
    if (t_single)
        t_height -= int32_t(t_line->leading);
    int32_t t_view = ViewHeight(p_field);
    // Text as tall as the view or taller stays at the top, so its beginning is not pushed out of
    // sight.
    if (t_height >= t_view)
        return 0;
    // For one line of height 18 with leading 2 in a view of 30, this is (30 - 16) / 2 = 7. With
    // ascent 12 and descent 4 the line below adds 2, which makes 9.
    int32_t t_shift = int32_t((t_view - t_height) / 2);
    if (t_single)
        t_shift += int32_t((t_line->ascent - t_line->descent) / 4);
    return t_shift;
}

// The point where the first paragraph starts, from which RangeRect and the list's hit test
// measure. With the field at x 100, left margin 8, border 2 and no scrolling, x is 100 + 8 + 2 - 2
// = 108. Scrolling right or down makes the values smaller.
void ZVFieldGetTextOrigin(const ZVField *p_field, int32_t &r_x, int32_t &r_y)
{
    const ZVRectangle &t_rect = p_field->GetRect();
    r_x = t_rect.x + p_field->GetLeftMargin() + p_field->GetBorderWidth() - p_field->GetHScrollValue() - 2;
    r_y = t_rect.y + p_field->GetBorderWidth() - 6 + p_field->GetTopMargin() - p_field->GetVScrollValue() +
          ComboEntryCentring(p_field);
}

int32_t ZVFieldGetViewWidth(const ZVField *p_field)
{
    return ViewWidth(p_field);
}

int32_t ZVFieldGetViewHeight(const ZVField *p_field)
{
    return ViewHeight(p_field);
}

int32_t ZVFieldGetLayoutWidth(const ZVField *p_field)
{
    // Never below 1, even when the margins exceed the view: a view of 20 with margins of 12 and 12
    // gives 1.
    return std::max(1, ViewWidth(p_field) - p_field->GetLeftMargin() - p_field->GetRightMargin());
}

// 0 means there is no fixed height; the result is handed on as it is to the line and paragraph
// height calls.
int32_t ZVFieldGetFixedLineHeight(const ZVField *p_field)
{
    return ZVFieldGetFixedLineHeightFlag(p_field) ? ZVObjectGetEffectiveTextHeight(p_field) : 0;
}

// Reads the lines as they stand and lays nothing out, so layout must already be current;
// paragraphs without lines are passed over. With a fixed height of 16 and descents of 3.2 and 4.1,
// the deepest rounds up to 5 and the ascent is 11.
int32_t ZVFieldGetFixedLineAscent(const ZVField *p_field)
{
    int32_t t_fixed = ZVFieldGetFixedLineHeight(p_field);
    if (t_fixed == 0)
        return 0;
    // The deepest descent of any line decides, so that every fixed row keeps room below its baseline.
    int32_t t_descent = 0;
    EachParagraph(p_field->GetCurrentParagraphs(), [&](ZVParagraph *p) {
        const ZVLine *t_first = p->GetLines();
        if (t_first == nullptr)
            return true;
        const ZVLine *t_line = t_first;
        do
        {
            t_descent = std::max(t_descent, int32_t(std::ceil(t_line->descent)));
            t_line = t_line->NextLine();
        } while (t_line != t_first);
        return true;
    });
    return t_fixed - t_descent;
}

// kFonts and kLayout live as long as the program, so the seams may refer to them at any time after
// this call.
void ZVTextLayoutInstallSeams()
{
    ZVTextImagesInstallSeam();
    g_zv_font_provider.Install(ZVFontProviderGetPlatform());
    g_zv_font_services.Install(kFonts);
    g_zv_text_layout_services.Install(kLayout);
}
