// The field text walker and the three text forms built on it (text, plainText, formattedText).
#include <cstring>

#include "engine/objects/object_properties.h"
#include "engine/text/field.h"
#include "engine/text/field_export.h"
#include "engine/text/line_layout.h"
#include "engine/text/paragraph.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"

// Each depth has its own style and counter. Starting afresh, decimal items at depths 0, 1, 1, 0, 1
// get 1, 1, 2, 2, 1: going back to depth 0 clears the deeper styles, so the last item starts anew.
// Call it once per paragraph in text order, since the result depends on the calls before.
uint32_t ZVFieldListNumbering::Next(uint32_t p_style, uint32_t p_depth, uint32_t p_index)
{
    // The arrays have 16 entries, so deeper levels share the last one.
    if (p_depth >= 16)
        p_depth = 15;
    if (p_style == kZVListStyleNone)
    {
        // Clearing the styles is enough. The counters may keep old values, because a style that
        // differs from the stored one sets its counter back to 0 before use.
        if (active)
            std::memset(styles, 0, sizeof(styles));
        active = false;
        return 0;
    }
    if (active)
    {
        for (uint32_t d = p_depth + 1; d < 16; d++)
            styles[d] = 0;
        active = false;
    }
    // Other styles, such as bullets, have no number. They leave the style and counter at their own
    // depth alone, so a bullet between two decimal items of that depth does not restart them: 1,
    // bullet, 2.
    if (p_style < kZVListStyleDecimal || p_style > kZVListStyleUpperRoman)
        return 0;
    if (styles[p_depth] != p_style)
        counters[p_depth] = 0;
    styles[p_depth] = p_style;
    // An index given by the paragraph replaces the count and becomes its new base: index 5 gives
    // 5, and the next item without one gives 6.
    counters[p_depth] = p_index != 0 ? p_index : counters[p_depth] + 1;
    active = true;
    return counters[p_depth];
}

namespace
{
bool SameString(ZVStringRef a, ZVStringRef b)
{
    // Compares the references, not the characters. Two separate strings with the same text count
    // as different, which only keeps their runs in separate pieces.
    return a == b;
}

bool SameRunStyle(const ZVFieldRunStyle &a, const ZVFieldRunStyle &b)
{
    // Presence is left out of the comparison on purpose of the result: a run that sets a colour
    // and one that inherits the same colour look alike and may be sent as one piece.
    return a.text_color == b.text_color && a.back_color == b.back_color && SameString(a.link_text, b.link_text) &&
           SameString(a.image_source, b.image_source) && SameString(a.metadata, b.metadata) &&
           a.text_font == b.text_font && a.text_style == b.text_style && a.text_size == b.text_size &&
           a.text_shift == b.text_shift;
}

void FillParagraphDefaults(ZVField *p_field, ZVFieldParagraphStyle &r_style)
{
    // No presence bit is set here, so a reader of the style can tell the field's defaults from
    // what a paragraph sets itself. Without a field the style stays in its initial state.
    r_style = ZVFieldParagraphStyle();
    if (p_field == nullptr)
        return;
    // The field's alignment flags are shifted down into the two lowest bits of layout_bits, where
    // OverlayParagraphStyle expects the alignment.
    r_style.layout_bits = (p_field->GetFlags() & kZVFieldFlagTextAlignMask) >> 9;
    if (p_field->GetFlag(kZVFieldFlagVGrid))
        r_style.flag_bits |= kZVParagraphStyleFlagVGrid;
    if (p_field->GetFlag(kZVFieldFlagHGrid))
        r_style.flag_bits |= kZVParagraphStyleFlagHGrid;
    if (p_field->GetFlag(kZVFieldFlagDontWrap))
        r_style.flag_bits |= kZVParagraphStyleFlagDontWrap;
    r_style.first_indent = p_field->GetFirstIndent();
    r_style.tab_stop_count = p_field->GetTabStopCount();
    r_style.tab_stops = p_field->GetTabStops();
    r_style.tab_alignment_count = p_field->GetTabAlignCount();
    r_style.tab_alignments = p_field->GetTabAlignments();
    ZVColor t_border;
    ZVObjectGetEffectiveColor(p_field, kZVObjectColorBorder, t_border);
    r_style.border_color = ZVParagraphPackColor(t_border);
}

void FillRunDefaults(ZVField *p_field, ZVFieldRunStyle &r_style)
{
    r_style = ZVFieldRunStyle();
    if (p_field == nullptr)
        return;
    ZVColor t_fore;
    ZVObjectGetEffectiveColor(p_field, kZVObjectColorFore, t_fore);
    r_style.text_color = ZVParagraphPackColor(t_fore);
    ZVNameRef t_name = nullptr;
    uint16_t t_size = 0;
    uint16_t t_style = 0;
    ZVObjectGetFontAttributes(p_field, t_name, t_size, t_style);
    r_style.text_font = t_name;
    r_style.text_size = t_size;
    r_style.text_style = t_style;
}

// The run style of a run over the defaults (effective) or zeros.
void RunStyleOf(const ZVBlock *p_run, const ZVFieldRunStyle &p_defaults, bool p_effective, ZVFieldRunStyle &r_style,
                bool &r_has)
{
    // Tells whether the run has attributes of its own. In the effective form the style is filled
    // from the defaults even when this is false.
    r_has = p_run->HasAttributes();
    if (!r_has)
    {
        r_style = p_effective ? p_defaults : ZVFieldRunStyle();
        return;
    }
    p_run->ExportStyle(r_style);
    if (!p_effective)
        return;
    // The run's own values over the field's: what it does not set stays effective.
    ZVFieldRunStyle t_own = r_style;
    // The run's exported style is saved first because r_style is both the output of the export and
    // the place where the result is built. A run that sets only its size keeps the field's font,
    // style and colours, with only the size marked as present.
    r_style = p_defaults;
    r_style.presence = t_own.presence;
    uint16_t p = t_own.presence;
    if (p & kZVRunStyleTextColor)
        r_style.text_color = t_own.text_color;
    if (p & kZVRunStyleBackColor)
        r_style.back_color = t_own.back_color;
    if (p & kZVRunStyleLinkText)
        r_style.link_text = t_own.link_text;
    if (p & kZVRunStyleImageSource)
        r_style.image_source = t_own.image_source;
    if (p & kZVRunStyleMetadata)
        r_style.metadata = t_own.metadata;
    if (p & kZVRunStyleTextFont)
        r_style.text_font = t_own.text_font;
    if (p & kZVRunStyleTextStyle)
        r_style.text_style = t_own.text_style;
    if (p & kZVRunStyleTextSize)
        r_style.text_size = t_own.text_size;
    if (p & kZVRunStyleTextShift)
        r_style.text_shift = t_own.text_shift;
}

// The paragraph's own values over the field's defaults (the effective form).
void OverlayParagraphStyle(const ZVFieldParagraphStyle &p_own, ZVFieldParagraphStyle &x_style)
{
    uint8_t p1 = p_own.presence1, p2 = p_own.presence2, p3 = p_own.presence3;
    x_style.presence1 = p1;
    x_style.presence2 = p2;
    x_style.presence3 = p3;
    // The two lowest bits are the alignment and the bits above describe the list, each under its
    // own presence bit. With 0x1 from the field and 0xA from a paragraph that sets only the list,
    // the result is 0x1 | 0x8 = 0x9.
    if (p1 & kZVParagraphStyleTextAlign)
        x_style.layout_bits = (x_style.layout_bits & ~0x3u) | (p_own.layout_bits & 0x3);
    if (p1 & kZVParagraphStyleList)
        x_style.layout_bits = (x_style.layout_bits & 0x3) | (p_own.layout_bits & ~0x3u);
    if (p1 & kZVParagraphStyleFirstIndent)
        x_style.first_indent = p_own.first_indent;
    if (p1 & kZVParagraphStyleLeftIndent)
        x_style.left_indent = p_own.left_indent;
    if (p1 & kZVParagraphStyleRightIndent)
        x_style.right_indent = p_own.right_indent;
    if (p1 & kZVParagraphStyleSpaceAbove)
        x_style.space_above = p_own.space_above;
    if (p1 & kZVParagraphStyleSpaceBelow)
        x_style.space_below = p_own.space_below;
    // One presence bit covers the count and the array, which must move together; a count from one
    // source with the other's array would not match.
    if (p1 & kZVParagraphStyleTabStops)
    {
        x_style.tab_stop_count = p_own.tab_stop_count;
        x_style.tab_stops = p_own.tab_stops;
    }
    if (p2 & kZVParagraphStyleTabAlign)
    {
        x_style.tab_alignment_count = p_own.tab_alignment_count;
        x_style.tab_alignments = p_own.tab_alignments;
    }
    if (p2 & kZVParagraphStyleBackgroundColor)
        x_style.background_color = p_own.background_color;
    if (p2 & kZVParagraphStyleBorderWidth)
        x_style.border_width = p_own.border_width;
    if (p2 & kZVParagraphStyleListIndent)
        x_style.list_indent = p_own.list_indent;
    // Each pair is a presence bit and the flag it governs. The flag is cleared before the
    // paragraph's value goes in, so a paragraph can also switch off what the field has on.
    uint8_t t_switches[3][2] = {{kZVParagraphStyleHGrid, kZVParagraphStyleFlagHGrid},
                                {kZVParagraphStyleVGrid, kZVParagraphStyleFlagVGrid},
                                {kZVParagraphStyleDontWrap, kZVParagraphStyleFlagDontWrap}};
    for (const auto &t_switch : t_switches)
        if (p2 & t_switch[0])
            x_style.flag_bits = uint8_t((x_style.flag_bits & ~t_switch[1]) | (p_own.flag_bits & t_switch[1]));
    // The hidden flag has no presence test: it is taken from the paragraph in either state.
    x_style.flag_bits = uint8_t((x_style.flag_bits & ~kZVParagraphStyleFlagHidden) |
                                (p_own.flag_bits & kZVParagraphStyleFlagHidden));
    if (p2 & kZVParagraphStyleBorderColor)
        x_style.border_color = p_own.border_color;
    if (p3 & kZVParagraphStylePadding)
        x_style.padding = p_own.padding;
    if (p3 & kZVParagraphStyleMetadata)
        x_style.metadata = p_own.metadata;
    if (p3 & kZVParagraphStyleListIndex)
        x_style.list_index = p_own.list_index;
}
// Sends [start, stop) of a paragraph as runs, with a line break event after each laid-out line that more of
// the range follows; a vertical tab that ends a line is the break itself and is left out.
bool ExportLines(ZVParagraph *p_paragraph, bool p_breaks, int32_t p_start, int32_t p_stop, uint32_t p_kind,
                 ZVFieldExportCallback p_callback, void *p_context, ZVFieldExportEvent &x_event)
{
    // Lines of a paragraph changed since its layout may not match its text: it is one piece then.
    ZVLine *t_lines = p_breaks && !p_paragraph->NeedsLayout() ? p_paragraph->GetLines() : nullptr;
    // Without usable lines, or with a single one, the stretch goes out as one run. A vertical tab
    // inside it then stays in the text.
    if (t_lines == nullptr || t_lines->IsAlone())
    {
        x_event.start = p_start;
        x_event.length = p_stop - p_start;
        return p_callback(p_context, p_kind, x_event);
    }
    ZVLine *t_line = t_lines;
    do
    {
        // The part of the line that lies inside the range. Lines before the range give an empty
        // part and send nothing.
        int32_t t_from = t_line->first > p_start ? t_line->first : p_start;
        int32_t t_to = t_line->after < p_stop ? t_line->after : p_stop;
        bool t_break = t_line->after < p_stop && t_line->NextLine() != t_lines;
        // For "ab", a vertical tab and "cd", laid out as 0 to 3 and 3 to 5, the events are a run
        // at 0 of length 2, a break at 3 and a run at 3 of length 2. A line holding only the tab
        // sends just the break.
        bool t_vtab = t_to > t_from && t_to == t_line->after && t_break &&
                      ZVStringGetCharAtIndex(p_paragraph->GetText(), uint32_t(t_to - 1)) == 0x0B;
        if (t_to > t_from)
        {
            x_event.start = t_from;
            x_event.length = t_to - t_from - (t_vtab ? 1 : 0);
            if (x_event.length > 0 && !p_callback(p_context, p_kind, x_event))
                return false;
            x_event.start = t_to;
            x_event.length = 0;
            if (t_break && !p_callback(p_context, kZVFieldExportEventLineBreak, x_event))
                return false;
        }
        t_line = t_line->NextLine();
    } while (t_line != t_lines && t_line->first < p_stop);
    return true;
}
} // namespace

// Walks the paragraphs of the range and, as the flags ask, sends a begin event, runs with any line
// breaks, and an end event for each. One event object is reused throughout, so a callback must
// take what it needs before it returns. A false from the callback stops the walk and is returned;
// a null ring is a success without events.
bool ZVFieldExportRange(ZVField *p_field, uint32_t p_flags, ZVParagraph *p_first, int32_t p_start, int32_t p_end,
                        ZVFieldExportCallback p_callback, void *p_context)
{
    if (p_first == nullptr)
        return true;
    bool t_effective = (p_flags & kZVFieldExportEffective) != 0;
    bool t_paragraph_styles = (p_flags & kZVFieldExportParagraphStyles) != 0;
    bool t_run_styles = (p_flags & kZVFieldExportRunStyles) != 0;
    bool t_lists = (p_flags & kZVFieldExportListNumbers) != 0;

    int32_t t_start = p_start < 0 ? 0 : p_start;
    int32_t t_end = p_end;
    ZVParagraph *t_paragraph = p_first;
    // Makes both ends relative to the paragraph found. With a start of 0 they already are relative
    // to the first one.
    if (t_start != 0)
        t_paragraph = ZVField::ParagraphAtIndex(p_first, t_start, t_end, nullptr);
    if (t_end < t_start)
        t_end = t_start;

    ZVFieldParagraphStyle t_paragraph_defaults;
    ZVFieldRunStyle t_run_defaults;
    if (t_paragraph_styles && t_effective)
        FillParagraphDefaults(p_field, t_paragraph_defaults);
    if (t_run_styles && t_effective)
        FillRunDefaults(p_field, t_run_defaults);

    ZVFieldListNumbering t_numbering;
    // Items before the range are counted without being sent, so a range that begins with the third
    // item of a list shows 3, not 1.
    if (t_lists && t_start == 0 && t_paragraph != p_first)
        for (ZVParagraph *t_earlier = p_first; t_earlier != t_paragraph; t_earlier = t_earlier->NextParagraph())
            t_numbering.Next(t_earlier->GetListStyle(), t_earlier->GetListDepth(), t_earlier->GetListIndex());

    // An empty range in a paragraph without attributes sends nothing. One with attributes still
    // gets its begin and end events, so its style is not lost.
    if (t_start == t_end && !t_paragraph->HasAttributes())
        return true;

    ZVFieldExportEvent t_event;
    t_event.counting_lists = t_lists;
    bool t_first = true;
    for (;;)
    {
        int32_t t_length = int32_t(t_paragraph->GetLength());
        // A range that stops at the paragraph's end does not take its separator. For "abc" and
        // "de", 0 to 3 ends here, while 0 to 4 goes on to the second paragraph with an empty rest,
        // and the text form becomes "abc\n".
        bool t_last = t_end <= t_length || t_paragraph->NextParagraph() == p_first;
        t_event.first_paragraph = t_first;
        t_event.last_paragraph = t_last;
        t_event.text = t_paragraph->GetText();
        t_event.paragraph = t_paragraph;
        t_event.list_number = 0;
        // A paragraph entered past its start is neither numbered nor counted; its number stays 0.
        // Later paragraphs in the walk start at 0 and are counted.
        if (t_lists && t_start == 0)
            t_event.list_number = int32_t(t_numbering.Next(t_paragraph->GetListStyle(), t_paragraph->GetListDepth(),
                                                           t_paragraph->GetListIndex()));
        if ((p_flags & kZVFieldExportParagraphs) != 0)
        {
            // Both styles are set anew for each paragraph, as the reused event still holds those
            // of the one before.
            t_event.paragraph_style = t_effective ? t_paragraph_defaults : ZVFieldParagraphStyle();
            t_event.run_style = t_effective ? t_run_defaults : ZVFieldRunStyle();
            t_event.has_paragraph_style = t_paragraph->HasAttributes();
            if (t_event.has_paragraph_style && t_paragraph_styles)
            {
                t_paragraph->ExportStyle(t_event.paragraph_style);
                if (t_effective)
                {
                    // The export fills the event's style with the paragraph's own values, so they
                    // are put aside before the defaults take its place and are overlaid with them.
                    ZVFieldParagraphStyle t_own = t_event.paragraph_style;
                    t_event.paragraph_style = t_paragraph_defaults;
                    OverlayParagraphStyle(t_own, t_event.paragraph_style);
                }
            }
            t_event.start = t_start;
            t_event.length = 0;
            if (!p_callback(p_context, kZVFieldExportEventParagraphBegin, t_event))
                return false;
        }

        int32_t t_stop = t_end < t_length ? t_end : t_length;
        uint32_t t_run_kind = t_paragraph->GetEncoding() == 0 ? kZVFieldExportEventNativeRun
                                                              : kZVFieldExportEventUnicodeRun;
        // An empty paragraph, or an empty part of one, sends no run; its begin and end events are
        // not affected.
        if ((p_flags & kZVFieldExportRuns) != 0 && t_length != 0 && t_start < t_stop)
        {
            if (!t_run_styles)
            {
                // Without run styles the stretch is one piece, or one per laid-out line with line breaks.
                t_event.has_run_style = false;
                if (!ExportLines(t_paragraph, (p_flags & kZVFieldExportLineBreaks) != 0, t_start, t_stop, t_run_kind,
                                 p_callback, p_context, t_event))
                    return false;
            }
            else
            {
                ZVBlock *t_head = t_paragraph->GetRuns();
                ZVBlock *t_run = t_head;
                // A run that ends exactly at the start is not skipped here. It can only give a
                // piece of length 0, which is not sent, and the step at the bottom of the loop
                // then moves on to the next run.
                while (t_run->NextRun() != t_head && (t_run->GetEnd() < t_start || t_run->GetSize() == 0))
                    t_run = t_run->NextRun();
                // With line breaks a piece also ends where its laid-out line ends (lines of a paragraph
                // changed since its layout are not trusted: it is one line then).
                ZVLine *t_lines = (p_flags & kZVFieldExportLineBreaks) != 0 && !t_paragraph->NeedsLayout()
                                      ? t_paragraph->GetLines()
                                      : nullptr;
                if (t_lines != nullptr && t_lines->IsAlone())
                    t_lines = nullptr;
                ZVLine *t_line = t_lines;
                int32_t t_at = t_start;
                while (t_run != nullptr)
                {
                    int32_t t_piece_start = t_run->GetStart() > t_at ? t_run->GetStart() : t_at;
                    bool t_has = false;
                    RunStyleOf(t_run, t_run_defaults, t_effective, t_event.run_style, t_has);
                    t_event.has_run_style = t_has;
                    int32_t t_piece_end = t_run->GetEnd();
                    ZVBlock *t_next = t_run->NextRun() != t_head ? t_run->NextRun() : nullptr;
                    // Neighbouring runs that look the same are gathered into one piece. Empty runs
                    // are passed over whatever their style, so they do not split it.
                    while (t_next != nullptr && t_piece_end < t_stop)
                    {
                        if (t_next->GetSize() != 0)
                        {
                            bool t_same;
                            // The effective form compares finished styles, with the field's values
                            // filled in. Otherwise only the runs' own attributes can decide, and
                            // that is left to the runs.
                            if (t_effective)
                            {
                                ZVFieldRunStyle t_other;
                                bool t_other_has;
                                RunStyleOf(t_next, t_run_defaults, true, t_other, t_other_has);
                                t_same = SameRunStyle(t_other, t_event.run_style);
                            }
                            else
                                t_same = t_run->IsMergeableWith(t_next, true);
                            if (!t_same)
                                break;
                        }
                        t_piece_end = t_next->GetEnd();
                        t_next = t_next->NextRun() != t_head ? t_next->NextRun() : nullptr;
                    }
                    // Gathering works on whole runs, so the piece may reach past the range and is
                    // cut back here.
                    if (t_piece_end > t_stop)
                        t_piece_end = t_stop;
                    bool t_break = false;
                    if (t_line != nullptr)
                    {
                        // Moves to the line that holds the piece's start. The pieces only go
                        // forward, so t_line never has to go back.
                        while (t_line->after <= t_piece_start && t_line->NextLine() != t_lines)
                            t_line = t_line->NextLine();
                        bool t_more_lines = t_line->NextLine() != t_lines;
                        // Cuts the piece at the line's end. The last line has no break after it,
                        // whatever the piece's length.
                        if (t_more_lines && t_line->after <= t_piece_end)
                        {
                            t_piece_end = t_line->after;
                            t_break = true;
                        }
                    }
                    // A vertical tab that ends the line is the break itself.
                    bool t_vtab = t_break && t_piece_end > t_piece_start &&
                                  ZVStringGetCharAtIndex(t_paragraph->GetText(), uint32_t(t_piece_end - 1)) == 0x0B;
                    t_event.start = t_piece_start;
                    t_event.length = t_piece_end - t_piece_start - (t_vtab ? 1 : 0);
                    if (t_event.length > 0 && !p_callback(p_context, t_run_kind, t_event))
                        return false;
                    // A break is sent when more of the range follows. A vertical tab at the very
                    // end of the range needs one as well, since it was left out of the run and the
                    // break is all that stands for it.
                    if (t_break && (t_piece_end < t_stop || t_vtab))
                    {
                        t_event.start = t_piece_end;
                        t_event.length = 0;
                        if (!p_callback(p_context, kZVFieldExportEventLineBreak, t_event))
                            return false;
                    }
                    if (t_piece_end >= t_stop)
                        break;
                    // A piece cut at a line end may stop inside a run, and that run is then used
                    // again: one run from 0 to 10 with a line ending at 4 gives 0 to 4 and 4 to
                    // 10.
                    t_at = t_piece_end;
                    // The next piece starts in the run that holds the position reached.
                    while (t_run != nullptr && (t_run->GetEnd() <= t_at || t_run->GetSize() == 0))
                        t_run = t_run->NextRun() != t_head ? t_run->NextRun() : nullptr;
                }
            }
        }

        if ((p_flags & kZVFieldExportParagraphs) != 0)
        {
            t_event.start = t_stop;
            t_event.length = 0;
            if (!p_callback(p_context, kZVFieldExportEventParagraphEnd, t_event))
                return false;
        }
        if (t_last)
            return true;
        // Drops the finished paragraph and its separator from the end, which keeps it relative to
        // the next paragraph: an end of 6 after "abc" becomes 2.
        t_end -= t_length + 1;
        t_start = 0;
        t_first = false;
        t_paragraph = t_paragraph->NextParagraph();
    }
}

// ---- The text forms.

namespace
{
// What TextCallback needs between events. The string is created and released by ExportForm, and ok
// keeps the result of the last append.
struct TextBuilder
{
    ZVStringRef text = nullptr;
    bool labels = false;
    bool ok = true;
};

// Writes one tab per level, then the bullet or number, then a closing tab. A paragraph without a
// list style gets nothing, not even the tab.
bool AppendLabel(TextBuilder &x_builder, const ZVFieldExportEvent &p_event)
{
    const ZVParagraph *t_paragraph = p_event.paragraph;
    uint32_t t_style = t_paragraph->GetListStyle();
    if (t_style == kZVListStyleNone)
        return true;
    uint32_t t_depth = t_paragraph->GetListDepth();
    // Indents by at most 15 tabs, the same deepest level that the numbering keeps.
    for (uint32_t i = 0; i < t_depth && i < 15; i++)
        if (!ZVStringAppendChar(x_builder.text, '\t'))
            return false;
    if (t_style >= kZVListStyleDisc && t_style <= kZVListStyleSquare)
    {
        if (!ZVStringAppendChar(x_builder.text, ZVFieldListBulletChar(t_style, true)))
            return false;
    }
    else if (t_style >= kZVListStyleDecimal && t_style <= kZVListStyleUpperRoman)
    {
        char t_buffer[kZVListLabelBufferSize];
        uint32_t t_length = 0;
        const char *t_label = ZVFieldFormatListLabel(t_style, uint32_t(p_event.list_number), t_buffer, t_length);
        // A null label adds no characters but is not a failure; the closing tab still follows.
        if (t_label != nullptr &&
            !ZVStringAppendNativeChars(x_builder.text, reinterpret_cast<const char_t *>(t_label), t_length))
            return false;
    }
    return ZVStringAppendChar(x_builder.text, '\t');
}

bool TextCallback(void *p_context, uint32_t p_kind, const ZVFieldExportEvent &p_event)
{
    TextBuilder &t_builder = *static_cast<TextBuilder *>(p_context);
    switch (p_kind)
    {
    case kZVFieldExportEventParagraphBegin:
        if (t_builder.labels)
            t_builder.ok = AppendLabel(t_builder, p_event);
        break;
    case kZVFieldExportEventParagraphEnd:
        // The separator goes between paragraphs only: "abc" and "de" give "abc\nde" without a line
        // feed at the end.
        if (!p_event.last_paragraph)
            t_builder.ok = ZVStringAppendChar(t_builder.text, '\n');
        break;
    // A laid-out line's end becomes the same line feed as a paragraph's end, so the two cannot be
    // told apart in the finished text.
    case kZVFieldExportEventLineBreak:
        t_builder.ok = ZVStringAppendChar(t_builder.text, '\n');
        break;
    // Native and Unicode runs are handled alike: start and length are indices into the paragraph's
    // text, and that slice is appended.
    default:
    {
        ZVAutoRelease<ZVStringRef> t_piece;
        t_builder.ok = ZVStringCopySubstring(p_event.text, ZVRangeMake(uint32_t(p_event.start),
                                                                       uint32_t(p_event.length)),
                                             t_piece.Out()) &&
                       ZVStringAppend(t_builder.text, t_piece.Get());
        break;
    }
    }
    // A failed append stops the export at once, because the walker gives up on false.
    return t_builder.ok;
}

bool ExportForm(ZVField *p_field, ZVParagraph *p_first, uint32_t p_flags, bool p_labels, int32_t p_start,
                int32_t p_end, ZVStringRef &r_text)
{
    TextBuilder t_builder;
    t_builder.labels = p_labels;
    if (!ZVStringCreateMutable(0, t_builder.text))
        return false;
    // A null first paragraph sends no events, so the result is an empty string and success.
    bool t_ok = ZVFieldExportRange(p_field, p_flags, p_first, p_start, p_end, TextCallback, &t_builder) &&
                t_builder.ok;
    if (!t_ok)
    {
        // On failure the half-built string is released here and r_text is not assigned.
        ZVValueRelease(t_builder.text);
        return false;
    }
    return ZVStringCopyAndRelease(t_builder.text, r_text);
}
} // namespace

bool ZVField::ExportText(uint32_t p_card_id, int32_t p_start, int32_t p_end, ZVStringRef &r_text)
{
    // Only paragraphs and runs are asked for, so laid-out line ends do not show, vertical tabs
    // stay in the text and list labels are left out. Indices in the result therefore match those
    // of the range.
    return ExportForm(this, GetParagraphs(p_card_id), kZVFieldExportParagraphs | kZVFieldExportRuns, false,
                      p_start, p_end, r_text);
}

bool ZVField::ExportPlainText(uint32_t p_card_id, int32_t p_start, int32_t p_end, ZVStringRef &r_text)
{
    return ExportForm(this, GetParagraphs(p_card_id), 0x1D, true, p_start, p_end, r_text);
}

bool ZVField::ExportFormattedText(uint32_t p_card_id, int32_t p_start, int32_t p_end, ZVStringRef &r_text)
{
    // Differs from ExportPlainText only in the flag bit 0x2; labels are written in both.
    return ExportForm(this, GetParagraphs(p_card_id), 0x1F, true, p_start, p_end, r_text);
}

bool ZVFieldExportPlainTextFrom(ZVParagraph *p_first, int32_t p_start, int32_t p_end, ZVStringRef &r_text)
{
    // Works on a bare ring of paragraphs. Without a field the default styles stay in their initial
    // state, which does not matter here because TextCallback reads no styles.
    return ExportForm(nullptr, p_first, 0x1D, true, p_start, p_end, r_text);
}
