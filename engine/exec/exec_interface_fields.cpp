// The interface functions over field text: the character, word and line at the last click or under the
// pointer, the text selection of the active field (or of a given field or button), and the select
// command's text forms that make that selection.
#include <algorithm>
#include <vector>

#include "engine/commands/creation_statements.h"
#include "engine/controls/button.h"
#include "engine/exec/exec_interface.h"
#include "engine/runtime/event_queue.h"
#include "engine/script/chunk.h"
#include "engine/script/exec_context.h"
#include "engine/script/exec_value.h"
#include "engine/script/functions/function_bodies.h"
#include "engine/script/marked_text.h"
#include "engine/script/token_ids.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/field_roles.h"
#include "engine/stacks/stack.h"
#include "engine/text/field.h"
#include "engine/text/line_layout.h"
#include "engine/text/paragraph.h"
#include "engine/text/text_range_formats.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_format.h"

namespace
{

// Releases whatever r_text holds before storing the empty string, so r_text must be null or an
// owned reference on entry. The functions here set it to nullptr first for that reason; an
// uninitialised pointer would be released as if it were a value.
void SetEmpty(ZVStringRef &r_text)
{
    ZVValueRelease(r_text);
    r_text = ZVValueRetain(kZVEmptyString);
}

// A false answer of a field service leaves the context in the error state with an empty result.
void Finish(ZVExecContext &x_context, bool p_ok, ZVStringRef &r_text)
{
    // Three outcomes: success with text keeps the text; success with null text becomes empty and
    // raises nothing; failure drops even a partly built text, leaves empty and sets the error
    // status.
    if (p_ok && r_text != nullptr)
        return;
    SetEmpty(r_text);
    if (!p_ok)
        x_context.SetStatus(kZVExecStatusError);
}

// Blanks and tabs are the separators, so punctuation belongs to the word beside it: in "red, fox"
// a point on the "r" gives "red,".
bool IsWordSeparator(codepoint_t p_char)
{
    return p_char == ' ' || p_char == '\t';
}

// The number of an object among the objects of its type on its stack's current card (0 when not on it).
uint32_t NumberOnCard(ZVObject *p_object, uint32_t p_type)
{
    ZVStack *t_stack = ZVStackFromObject(p_object->GetStack().Get());
    ZVCard *t_card = t_stack != nullptr ? t_stack->GetCurrentCard() : nullptr;
    uint32_t t_number = 0;
    // CountObjects reports the position of p_object through t_number. A false answer becomes 0,
    // which callers print as it is, so a name such as "field 0" means the field was not found on
    // the current card.
    if (t_card == nullptr || !t_card->CountObjects(p_type, kZVCardLayerAny, p_object, t_number, false))
        return 0;
    return t_number;
}

// "field %d", or "card field %d" for a field directly on a card of a stack that addresses the old way.
bool FormatFieldName(ZVField *p_field, ZVStringRef &r_text)
{
    ZVStack *t_stack = ZVStackFromObject(p_field->GetStack().Get());
    ZVObject *t_owner = p_field->GetOwner();
    // The old form needs both conditions: the stack's addressing flag and an owner that is not a
    // group. A grouped field in such a stack is still named "field 3", not "card field 3". A
    // missing owner counts as not grouped.
    bool t_card_form = t_stack != nullptr && t_stack->GetHCAddressing() &&
                       (t_owner == nullptr || t_owner->GetType() != kZVChunkTypeGroup);
    return ZVStringFormat(r_text, t_card_form ? "card field %u" : "field %u", NumberOnCard(p_field, kZVChunkTypeField));
}

// What lies at a point of the card in an open field's laid-out text: the character (or, in word mode, the
// word; with p_whole_line, the line with its return when it has one) as a code-unit range. The text origin
// and the paragraph and line tops are those the field's range rectangles use, so a point inside the
// rectangle of a character finds that character. A point below the last line finds nothing.
bool LocateAtPoint(ZVField *p_field, int32_t p_x, int32_t p_y, bool p_whole_line, bool p_word_mode,
                   int32_t &r_start, int32_t &r_end)
{
    // The paragraphs form a circular list, so this head serves both as the start of the walk and
    // as the mark that ends it.
    ZVParagraph *t_head = p_field->GetCurrentParagraphs();
    if (!p_field->IsOpen() || t_head == nullptr)
        return false;
    // Measuring the text height lays out every paragraph that needs it.
    ZVFieldMeasureTextHeight(p_field);
    // Passed to every height query below so that paragraph and line heights agree; mixing fixed
    // and natural heights would make the walk drift away from the drawn lines.
    int32_t t_fixed = ZVFieldGetFixedLineHeight(p_field);
    const ZVRectangle &t_rect = p_field->GetRect();
    // Card coordinates of the text's left edge and of the first paragraph's top; scrolling moves
    // both towards negative values. With the field at 100,50, a border of 2, margins of 8 and no
    // scroll, x is 100+8+2-0-2 = 108 and y is 50+2-6+8-0 = 54.
    int32_t t_x0 = t_rect.x + p_field->GetLeftMargin() + p_field->GetBorderWidth() - p_field->GetHScrollValue() - 2;
    int32_t t_y = t_rect.y + p_field->GetBorderWidth() - 6 + p_field->GetTopMargin() - p_field->GetVScrollValue();
    // The code-unit offset of the current paragraph within the whole field. It advances in step
    // with t_y, so that an index local to a paragraph can be turned into a field offset at the
    // end.
    int32_t t_base = 0;
    ZVParagraph *t_paragraph = t_head;
    do
    {
        int32_t t_length = int32_t(t_paragraph->GetLength());
        int32_t t_height = ZVParagraphGetHeight(t_paragraph, t_head, t_fixed);
        bool t_last = t_paragraph->NextParagraph() == t_head;
        // Only the bottom edge is tested, so a point above the text lands in the first paragraph
        // that has a height. Paragraphs of zero height can't be hit, yet they still advance t_base
        // below, which keeps later offsets right.
        if (t_height > 0 && p_y < t_y + t_height)
        {
            if (p_whole_line)
            {
                r_start = t_base;
                // A paragraph of 5 units at offset 6 gives 6 to 12 with its return. The last
                // paragraph has no return to include and a list field leaves it out, so there the
                // range is 6 to 11.
                r_end = t_base + t_length + (t_last || p_field->IsListField() ? 0 : 1);
                return true;
            }
            // Whole-line mode has already returned, so an empty paragraph can be found as a line
            // but not as a character or word.
            ZVLine *t_lines = t_paragraph->GetLines();
            if (t_lines == nullptr || t_length == 0)
                return false;
            // The line under the point; a point above the first line takes the first.
            int32_t t_line_y = t_y + t_paragraph->GetTopSpace(t_head);
            ZVLine *t_line = t_lines;
            // The walk stops at the paragraph's last line even if the point is lower, so space
            // beneath that line still counts as part of it.
            while (t_line->NextLine() != t_lines && p_y >= t_line_y + t_line->GetHeight(t_fixed))
            {
                t_line_y += t_line->GetHeight(t_fixed);
                t_line = t_line->NextLine();
            }
            // A laid-out line with no characters has nothing to name, and the index steps below
            // rely on at least one character.
            if (t_line->first >= t_line->after)
                return false;
            // The character whose box holds the x: the nearest boundary, stepped back when it lies right of
            // the point; past the line's end, its last character.
            float t_x = float(p_x - (t_x0 + t_paragraph->GetLeftInset()));
            // ZVLineIndexAtX works with boundaries between characters. A point in the right half
            // of a character gives the boundary after it, which lies right of the point, so the
            // next step moves back one code point to the character itself.
            int32_t t_index = ZVLineIndexAtX(t_paragraph, t_line, t_x);
            if (t_index > t_line->first && ZVLineXOfIndex(t_paragraph, t_line, t_index) > t_x)
                t_index = t_paragraph->PreviousCodePoint(t_index);
            // The end boundary of a wrapped line is also the first index of the next one. Without
            // this step a point past the right edge would find a character on the line below.
            if (t_index >= t_line->after)
                t_index = t_paragraph->PreviousCodePoint(t_line->after);
            // The length is not zero here, so the clamp has a valid range and the index is one
            // that CodePointAt can read.
            t_index = std::clamp(t_index, 0, t_length - 1);
            int32_t t_start = t_index, t_end = t_paragraph->NextCodePoint(t_index);
            if (p_word_mode)
            {
                // A point on a blank finds no word at all, rather than the word before or after
                // it.
                if (IsWordSeparator(t_paragraph->CodePointAt(t_index)))
                    return false;
                // Looks at the code point before t_start and stops at a separator or the
                // paragraph's start. In "the red fox" index 5 moves back to 4, and the loop below
                // carries the end to 7, giving 4 to 7. Both loops are bounded by the paragraph,
                // not the laid-out line, so a word broken by wrapping is found whole.
                while (t_start > 0 && !IsWordSeparator(t_paragraph->CodePointAt(t_paragraph->PreviousCodePoint(t_start))))
                    t_start = t_paragraph->PreviousCodePoint(t_start);
                while (t_end < t_length && !IsWordSeparator(t_paragraph->CodePointAt(t_end)))
                    t_end = t_paragraph->NextCodePoint(t_end);
            }
            // Local indexes become field offsets here; the end is exclusive.
            r_start = t_base + t_start;
            r_end = t_base + std::min(t_end, t_length);
            return r_end > r_start;
        }
        t_y += t_height;
        // The extra 1 is the return between paragraphs, which is not counted in GetLength.
        // Paragraphs of 3, 3 and 5 units therefore start at 0, 4 and 8.
        t_base += t_length + 1;
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != t_head);
    return false;
}

// The forms the click and mouse functions give of what lies at a point.
enum class AtPoint
{
    kChar,
    kWord,
    kCharChunk,
    kWordChunk,
    kLineChunk,
};

// Turns a point into a range with LocateAtPoint, then into the form asked for. No field, or
// nothing at the point, gives an empty result without an error; a field service that fails gives
// an empty result with the error status.
void DescribeAtPoint(ZVExecContext &x_context, ZVField *p_field, int32_t p_x, int32_t p_y, AtPoint p_form,
                     ZVStringRef &r_text)
{
    // Cleared before SetEmpty or a field service can touch it, since the caller's value may be
    // uninitialised.
    r_text = nullptr;
    int32_t t_start = 0, t_end = 0;
    bool t_line = p_form == AtPoint::kLineChunk;
    bool t_word = p_form == AtPoint::kWord || p_form == AtPoint::kWordChunk;
    if (p_field == nullptr || !LocateAtPoint(p_field, p_x, p_y, t_line, t_word, t_start, t_end))
    {
        SetEmpty(r_text);
        return;
    }
    bool t_ok;
    switch (p_form)
    {
    case AtPoint::kChar:
    case AtPoint::kWord:
        t_ok = p_field->ExportText(0, t_start, t_end, r_text);
        break;
    case AtPoint::kLineChunk:
        // The start is passed twice on purpose: t_end may lie past the line's return, which is the
        // first offset of the next line, and the chunk is to name just the line that was hit.
        t_ok = p_field->FormatLineChunk(t_start, t_start, r_text);
        break;
    // The character and word chunks share this case because LocateAtPoint has already made their
    // ranges differ.
    default:
        t_ok = p_field->FormatCharChunk(t_start, t_end, false, r_text);
        break;
    }
    Finish(x_context, t_ok, r_text);
}

// The field comes from the click role and the point from the recorded mouse state; the two have to
// belong to the same click for the answer to make sense.
void DescribeAtClick(ZVExecContext &x_context, AtPoint p_form, ZVStringRef &r_text)
{
    const ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    DescribeAtPoint(x_context, ZVFieldCast(ZVFieldRolesGetClickField()), t_mouse.click_x, t_mouse.click_y, p_form,
                    r_text);
}

// The field under the pointer on the current card of the stack under the mouse, with the pointer's point.
ZVField *FieldUnderMouse(int32_t &r_x, int32_t &r_y)
{
    // A closed stack, or one without a current card, gives null and leaves r_x and r_y untouched,
    // so the caller must initialise them.
    const ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    ZVStack *t_stack = ZVStackFromObject(t_mouse.mouse_stack.Get());
    ZVCard *t_card = t_stack != nullptr && t_stack->IsOpen() ? t_stack->GetCurrentCard() : nullptr;
    if (t_card == nullptr)
        return nullptr;
    r_x = t_mouse.mouse_x;
    r_y = t_mouse.mouse_y;
    // The hit test may return some other kind of object; the cast turns that into null, and the
    // mouse functions then answer empty.
    return ZVFieldCast(t_card->HitTestObjects(r_x, r_y));
}

void DescribeAtMouse(ZVExecContext &x_context, AtPoint p_form, ZVStringRef &r_text)
{
    int32_t t_x = 0, t_y = 0;
    ZVField *t_field = FieldUnderMouse(t_x, t_y);
    DescribeAtPoint(x_context, t_field, t_x, t_y, p_form, r_text);
}

// The selection of a field: a list field's from the start of its first hilited line to the end of its last;
// else the range its paragraphs hold.
bool SelectionOf(ZVField *p_field, int32_t &r_start, int32_t &r_end)
{
    // An ordinary field's answer is passed straight on, including false when there is no selection
    // to report.
    if (!p_field->IsListField())
        return ZVFieldGetSelectionRange(p_field, r_start, r_end);
    ZVParagraph *t_head = p_field->GetCurrentParagraphs();
    uint32_t t_count = 0;
    int32_t *t_lines = nullptr;
    if (t_head == nullptr || !p_field->GetHilitedLines(t_count, t_lines) || t_count == 0)
        return false;
    // The entries are taken as the lowest and highest hilited line, which depends on the array
    // being in ascending order. Both are read before the array, which this function must free, is
    // deleted.
    int32_t t_first = t_lines[0], t_last = t_lines[t_count - 1];
    ZVMemoryDeleteArray(t_lines);
    int32_t t_base = 0, t_number = 1;
    ZVParagraph *t_paragraph = t_head;
    do
    {
        int32_t t_length = int32_t(t_paragraph->GetLength());
        if (t_number == t_first)
            r_start = t_base;
        if (t_number == t_last)
            r_end = t_base + t_length;
        t_base += t_length + 1;
        t_number++;
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != t_head);
    return true;
}

enum class Selected
{
    kText,
    kChunk,
    kLine,
    kLoc,
};

// The selection counterpart of DescribeAtPoint, shared by the functions on the active field and
// those given an object. A field without a selection gives an empty result and no error.
void DescribeSelection(ZVExecContext &x_context, ZVField *p_field, Selected p_form, ZVStringRef &r_text)
{
    r_text = nullptr;
    int32_t t_start = 0, t_end = 0;
    if (p_field == nullptr || !SelectionOf(p_field, t_start, t_end))
    {
        SetEmpty(r_text);
        return;
    }
    bool t_ok = true;
    switch (p_form)
    {
    case Selected::kText:
        t_ok = p_field->IsListField() ? p_field->CopySelectedText(r_text)
                                      : p_field->ExportText(0, t_start, t_end, r_text);
        break;
    case Selected::kChunk:
        t_ok = p_field->FormatCharChunk(t_start, t_end, false, r_text);
        break;
    case Selected::kLine:
        t_ok = p_field->FormatLineChunk(t_start, t_end, r_text);
        break;
    case Selected::kLoc:
    {
        // The selection's start: its x on its line and the top of that line, on the card.
        ZVRectangle32 t_rect;
        // When no rectangle can be found, t_ok stays true and r_text stays null, so Finish answers
        // empty without raising an error.
        if (ZVFieldGetFormattedRectOfRange(p_field, 0, t_start, t_start, t_rect))
            t_ok = ZVStringFormat(r_text, "%d,%d", t_rect.x, t_rect.y);
        break;
    }
    }
    Finish(x_context, t_ok, r_text);
}

ZVField *ActiveField()
{
    return ZVFieldCast(ZVFieldRolesGetSelectedField());
}

// A button's chosen line (its menuHistory) as a character range of its menu text; empty past the last line.
bool ButtonChosenRange(ZVButton *p_button, uint32_t &r_start, uint32_t &r_end)
{
    ZVStringRef t_text = p_button->GetMenuText();
    uint32_t t_history = p_button->GetMenuHistory();
    if (t_text == nullptr || t_history == 0)
        return false;
    uint32_t t_length = ZVStringGetLength(t_text), t_line = 1, t_at = 0;
    // Leaves t_at on the first character of the chosen line. For "One", "Two", "Three" on separate
    // lines and a history of 2, it stops at 4 after one line feed, and the scan for the end then
    // stops at 7.
    while (t_line < t_history && t_at < t_length)
        if (ZVStringGetCharAtIndex(t_text, t_at++) == '\n')
            t_line++;
    // The text ran out before the chosen line was reached. A trailing line feed does start one
    // more, empty line, which passes this test with equal start and end.
    if (t_line < t_history)
        return false;
    uint32_t t_end = t_at;
    while (t_end < t_length && ZVStringGetCharAtIndex(t_text, t_end) != '\n')
        t_end++;
    r_start = t_at;
    r_end = t_end;
    return true;
}

} // namespace

// ---- Click.

void ZVInterfaceEvalClickChar(ZVExecContext &x_context, ZVStringRef &r_text)
{
    DescribeAtClick(x_context, AtPoint::kChar, r_text);
}

// Gives the word, not the single character; a click on a blank gives empty.
void ZVInterfaceEvalClickText(ZVExecContext &x_context, ZVStringRef &r_text)
{
    DescribeAtClick(x_context, AtPoint::kWord, r_text);
}

void ZVInterfaceEvalClickCharChunk(ZVExecContext &x_context, ZVStringRef &r_text)
{
    DescribeAtClick(x_context, AtPoint::kCharChunk, r_text);
}

// The chunk of the clicked word, where the function above names one character.
void ZVInterfaceEvalClickChunk(ZVExecContext &x_context, ZVStringRef &r_text)
{
    DescribeAtClick(x_context, AtPoint::kWordChunk, r_text);
}

void ZVInterfaceEvalClickLine(ZVExecContext &x_context, ZVStringRef &r_text)
{
    DescribeAtClick(x_context, AtPoint::kLineChunk, r_text);
}

// Depends on the click role alone and does not look at the point, so it still names the field when
// the click fell below the last line and the text forms are empty.
void ZVInterfaceEvalClickField(ZVExecContext &x_context, ZVStringRef &r_text)
{
    r_text = nullptr;
    ZVField *t_field = ZVFieldCast(ZVFieldRolesGetClickField());
    if (t_field == nullptr)
        SetEmpty(r_text);
    else
        Finish(x_context, FormatFieldName(t_field, r_text), r_text);
}

// ---- Mouse.

void ZVInterfaceEvalMouseChar(ZVExecContext &x_context, ZVStringRef &r_text)
{
    DescribeAtMouse(x_context, AtPoint::kChar, r_text);
}

void ZVInterfaceEvalMouseText(ZVExecContext &x_context, ZVStringRef &r_text)
{
    DescribeAtMouse(x_context, AtPoint::kWord, r_text);
}

void ZVInterfaceEvalMouseCharChunk(ZVExecContext &x_context, ZVStringRef &r_text)
{
    DescribeAtMouse(x_context, AtPoint::kCharChunk, r_text);
}

void ZVInterfaceEvalMouseChunk(ZVExecContext &x_context, ZVStringRef &r_text)
{
    DescribeAtMouse(x_context, AtPoint::kWordChunk, r_text);
}

void ZVInterfaceEvalMouseLine(ZVExecContext &x_context, ZVStringRef &r_text)
{
    DescribeAtMouse(x_context, AtPoint::kLineChunk, r_text);
}

// ---- Selection.

void ZVInterfaceEvalSelectedText(ZVExecContext &x_context, ZVStringRef &r_text)
{
    DescribeSelection(x_context, ActiveField(), Selected::kText, r_text);
}

void ZVInterfaceEvalSelectedChunk(ZVExecContext &x_context, ZVStringRef &r_text)
{
    DescribeSelection(x_context, ActiveField(), Selected::kChunk, r_text);
}

void ZVInterfaceEvalSelectedLine(ZVExecContext &x_context, ZVStringRef &r_text)
{
    DescribeSelection(x_context, ActiveField(), Selected::kLine, r_text);
}

void ZVInterfaceEvalSelectedLoc(ZVExecContext &x_context, ZVStringRef &r_text)
{
    DescribeSelection(x_context, ActiveField(), Selected::kLoc, r_text);
}

// Needs just the active field, not a selection in it, so it can give a name while the selected
// text is empty.
void ZVInterfaceEvalSelectedField(ZVExecContext &x_context, ZVStringRef &r_text)
{
    r_text = nullptr;
    ZVField *t_field = ActiveField();
    if (t_field == nullptr)
        SetEmpty(r_text);
    else
        Finish(x_context, FormatFieldName(t_field, r_text), r_text);
}

// Tries the field first, then the button, as do the three functions after it. After the raise for
// another kind of object r_text is left null, so callers must allow for null as well as for an
// empty string.
void ZVInterfaceEvalSelectedChunkOf(ZVExecContext &x_context, ZVObject *p_object, uint32_t, ZVStringRef &r_text)
{
    r_text = nullptr;
    if (ZVField *t_field = ZVFieldCast(p_object))
    {
        DescribeSelection(x_context, t_field, Selected::kChunk, r_text);
        return;
    }
    ZVButton *t_button = ZVButtonCast(p_object);
    if (t_button == nullptr)
    {
        x_context.Throw(kZVExecErrorSelectedOfNoFieldOrButton);
        return;
    }
    uint32_t t_start = 0, t_end = 0;
    // No chosen line is written as the empty range "char 1 to 0", since 1 is added to the start
    // alone.
    if (!ButtonChosenRange(t_button, t_start, t_end))
        t_start = t_end = 0;
    // A zero-based start needs 1 added; an exclusive end already equals the one-based last
    // character. The range 4 to 7 is written "char 5 to 7".
    Finish(x_context,
           ZVStringFormat(r_text, "char %u to %u of button %u", t_start + 1, t_end,
                          NumberOnCard(t_button, kZVChunkTypeButton)),
           r_text);
}

void ZVInterfaceEvalSelectedLineOf(ZVExecContext &x_context, ZVObject *p_object, uint32_t, ZVStringRef &r_text)
{
    r_text = nullptr;
    if (ZVField *t_field = ZVFieldCast(p_object))
    {
        DescribeSelection(x_context, t_field, Selected::kLine, r_text);
        return;
    }
    ZVButton *t_button = ZVButtonCast(p_object);
    if (t_button == nullptr)
    {
        x_context.Throw(kZVExecErrorSelectedOfNoFieldOrButton);
        return;
    }
    Finish(x_context,
           ZVStringFormat(r_text, "line %u of button %u", uint32_t(t_button->GetMenuHistory()),
                          NumberOnCard(t_button, kZVChunkTypeButton)),
           r_text);
}

void ZVInterfaceEvalSelectedLocOf(ZVExecContext &x_context, ZVObject *p_object, uint32_t, ZVStringRef &r_text)
{
    r_text = nullptr;
    if (ZVField *t_field = ZVFieldCast(p_object))
    {
        DescribeSelection(x_context, t_field, Selected::kLoc, r_text);
        return;
    }
    if (ZVButtonCast(p_object) == nullptr)
    {
        x_context.Throw(kZVExecErrorSelectedOfNoFieldOrButton);
        return;
    }
    // A button is accepted but has no selection point, so the answer is empty and no error is
    // raised.
    SetEmpty(r_text);
}

// A field's selected text (the hilited lines of a list field, joined by line feeds), or a button's chosen
// menu item; any other object raises 525.
void ZVInterfaceEvalSelectedTextOf(ZVExecContext &x_context, ZVObject *p_object, uint32_t, ZVStringRef &r_text)
{
    r_text = nullptr;
    if (ZVField *t_field = ZVFieldCast(p_object))
    {
        DescribeSelection(x_context, t_field, Selected::kText, r_text);
        return;
    }
    ZVButton *t_button = ZVButtonCast(p_object);
    if (t_button == nullptr)
    {
        x_context.Throw(kZVExecErrorSelectedOfNoFieldOrButton);
        return;
    }
    // The button supplies the chosen line itself; a false answer sets the error status through
    // Finish.
    Finish(x_context, t_button->CopySelectedLine(r_text), r_text);
}

// ---- The objects the text functions name, where a chunk takes them as its object.

ZVObject *ZVInterfaceFieldOfTextFunction(uint32_t p_function)
{
    // The roles are looked up at the time of the call, so the same function id can name another
    // field, or none, after a click, a find or a drag.
    switch (p_function)
    {
    case kZVFunctionIdClickcharchunk:
    case kZVFunctionIdClickchunk:
    case kZVFunctionIdClickfield:
    case kZVFunctionIdClickline:
    case kZVFunctionIdClicktext:
        return ZVFieldRolesGetClickField();
    case kZVFunctionIdSelectedchunk:
    case kZVFunctionIdSelectedfield:
    case kZVFunctionIdSelectedline:
    case kZVFunctionIdHilitedtext:
        return ZVFieldRolesGetSelectedField();
    case kZVFunctionIdFoundchunk:
    case kZVFunctionIdFoundfield:
    case kZVFunctionIdFoundline:
    case kZVFunctionIdFoundtext:
        return ZVFindGetFoundField();
    case kZVFunctionIdDragsource:
        return g_dispatcher != nullptr ? g_dispatcher->GetDragSource() : nullptr;
    case kZVFunctionIdDragdestination:
        return g_dispatcher != nullptr ? g_dispatcher->GetDragDestination() : nullptr;
    case kZVFunctionIdDropchunk:
        // The drop field, only while the drop has a destination.
        return g_dispatcher != nullptr && g_dispatcher->GetDragDestination() != nullptr ? g_dispatcher->GetDropField()
                                                                                        : nullptr;
    case kZVFunctionIdMousecharchunk:
    case kZVFunctionIdMousechunk:
    case kZVFunctionIdMousecontrol:
    case kZVFunctionIdMouseline:
    case kZVFunctionIdMousetext:
    {
        const ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
        ZVStack *t_stack = ZVStackFromObject(t_mouse.mouse_stack.Get());
        ZVCard *t_card = t_stack != nullptr && t_stack->IsOpen() ? t_stack->GetCurrentCard() : nullptr;
        ZVObject *t_hit = t_card != nullptr ? t_card->HitTestObjects(t_mouse.mouse_x, t_mouse.mouse_y) : nullptr;
        // Returns a control of whatever kind, not just a field, because the mouse control function
        // shares this case. Callers that need text must still cast the result to a field.
        return t_hit != nullptr && ZVChunkTypeIsControl(t_hit->GetType()) ? t_hit : nullptr;
    }
    default:
        return nullptr;
    }
}

// Picks the body by id, runs it once and wraps its text as a value. Ids that name an object or a
// drop place instead of a text get an empty string and count as success.
bool ZVInterfaceEvalTextFunction(ZVExecContext &x_context, uint32_t p_function, ZVExecValue &r_value)
{
    void (*t_body)(ZVExecContext &, ZVStringRef &) = nullptr;
    switch (p_function)
    {
    case kZVFunctionIdClickcharchunk:
        t_body = ZVInterfaceEvalClickCharChunk;
        break;
    case kZVFunctionIdClickchunk:
        t_body = ZVInterfaceEvalClickChunk;
        break;
    case kZVFunctionIdClickline:
        t_body = ZVInterfaceEvalClickLine;
        break;
    case kZVFunctionIdClicktext:
        t_body = ZVInterfaceEvalClickText;
        break;
    case kZVFunctionIdMousecharchunk:
        t_body = ZVInterfaceEvalMouseCharChunk;
        break;
    case kZVFunctionIdMousechunk:
        t_body = ZVInterfaceEvalMouseChunk;
        break;
    case kZVFunctionIdMouseline:
        t_body = ZVInterfaceEvalMouseLine;
        break;
    case kZVFunctionIdMousetext:
        t_body = ZVInterfaceEvalMouseText;
        break;
    case kZVFunctionIdSelectedchunk:
        t_body = ZVInterfaceEvalSelectedChunk;
        break;
    case kZVFunctionIdSelectedline:
        t_body = ZVInterfaceEvalSelectedLine;
        break;
    case kZVFunctionIdHilitedtext:
        t_body = ZVInterfaceEvalSelectedText;
        break;
    case kZVFunctionIdFoundchunk:
        t_body = ZVInterfaceEvalFoundChunk;
        break;
    case kZVFunctionIdFoundline:
        t_body = ZVInterfaceEvalFoundLine;
        break;
    case kZVFunctionIdFoundtext:
        t_body = ZVInterfaceEvalFoundText;
        break;
    default:
        r_value = ZVExecValueMakeString(kZVEmptyString);
        return true;
    }
    ZVStringRef t_text = nullptr;
    t_body(x_context, t_text);
    // A body may leave the text null, which becomes the empty string. The value is built before
    // the reference is released, because the other order could read freed text.
    r_value = ZVExecValueMakeString(t_text != nullptr ? t_text : kZVEmptyString);
    ZVValueRelease(t_text);
    // The bodies return nothing, so a failure shows solely in the context's state.
    return !x_context.HasError();
}

namespace
{

// The range a text function names in its field, for the chunks taken of it; false for the whole text.
bool RangeOfTextFunction(ZVField *p_field, uint32_t p_function, int32_t &r_start, int32_t &r_end)
{
    const ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    // Starts with the click's point; the mouse functions replace it and fall through to the same
    // lookup.
    int32_t t_x = t_mouse.click_x, t_y = t_mouse.click_y;
    bool t_line = false, t_word = false;
    switch (p_function)
    {
    case kZVFunctionIdMousecharchunk:
    case kZVFunctionIdMousechunk:
    case kZVFunctionIdMousetext:
    case kZVFunctionIdMouseline:
        t_x = t_mouse.mouse_x;
        t_y = t_mouse.mouse_y;
        [[fallthrough]];
    case kZVFunctionIdClickcharchunk:
    case kZVFunctionIdClickchunk:
    case kZVFunctionIdClicktext:
    case kZVFunctionIdClickline:
        t_line = p_function == kZVFunctionIdClickline || p_function == kZVFunctionIdMouseline;
        // What is neither a character chunk nor a line is a word, which covers the chunk and text
        // forms of both click and mouse.
        t_word = p_function != kZVFunctionIdClickcharchunk && p_function != kZVFunctionIdMousecharchunk && !t_line;
        // Nothing at the point yields an empty range at 0 and still returns true. Returning false
        // would mean the whole text, and a chunk of a missed click would then reach all of the
        // field.
        if (!LocateAtPoint(p_field, t_x, t_y, t_line, t_word, r_start, r_end))
            r_start = r_end = 0;
        else if (t_line)
        {
            // A line's return is no part of the line's text.
            int32_t t_from = r_start, t_to = r_start;
            ZVParagraph *t_paragraph = ZVField::ParagraphAtIndex(p_field->GetCurrentParagraphs(), t_from, t_to, nullptr);
            // ParagraphAtIndex changes t_from to the offset within the paragraph, so r_start -
            // t_from is the paragraph's start. For a 3-unit line at 4 the end becomes 4-0+3 = 7,
            // where LocateAtPoint gave 8 with the return.
            if (t_paragraph != nullptr)
                r_end = r_start - t_from + int32_t(t_paragraph->GetLength());
        }
        return true;
    case kZVFunctionIdDropchunk:
        // A drop has a place but no extent, so start and end are equal. The index counts for the
        // drop field alone; another field gets 0.
        r_start = r_end = g_dispatcher != nullptr && g_dispatcher->GetDropField() == p_field ? g_dispatcher->GetDropIndex()
                                                                                           : 0;
        return true;
    case kZVFunctionIdSelectedchunk:
    case kZVFunctionIdHilitedtext:
    case kZVFunctionIdSelectedline:
        if (!SelectionOf(p_field, r_start, r_end))
            r_start = r_end = 0;
        else if (p_function == kZVFunctionIdSelectedline)
        {
            // Widened to the lines it touches.
            ZVParagraph *t_head = p_field->GetCurrentParagraphs();
            int32_t t_from = r_start, t_to = r_start;
            ZVField::ParagraphAtIndex(t_head, t_from, t_to, nullptr);
            // With lines of 3, 3 and 5 units and a selection of 5 to 9, the start is 1 into the
            // second line and goes back to 4. The end is 1 into the third line and becomes 9-1+5 =
            // 13.
            r_start -= t_from;
            int32_t t_end_from = r_end, t_end_to = r_end;
            ZVParagraph *t_last = ZVField::ParagraphAtIndex(t_head, t_end_from, t_end_to, nullptr);
            if (t_last != nullptr)
                r_end = r_end - t_end_from + int32_t(t_last->GetLength());
        }
        return true;
    // Functions without a case here, the found ones among them, keep the mark that the class
    // service made.
    default:
        return false;
    }
}

// Set by ZVInterfaceInstallTextFunctions and dereferenced without a test in
// ZVInterfaceGetTextOfFunction, so the installation has to come first.
const ZVChunkServices *s_class_chunk_services = nullptr;

} // namespace

// Lets the class service fetch the text and then narrows the mark to the range the function names.
// Objects that are not fields, and fields without text, pass through with the mark unchanged.
bool ZVInterfaceGetTextOfFunction(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part, uint32_t p_function,
                                  ZVMarkedText &r_mark)
{
    if (!s_class_chunk_services->get_object_text(x_context, p_object, p_part, p_function, r_mark))
        return false;
    ZVField *t_field = ZVFieldCast(p_object);
    int32_t t_start = 0, t_end = 0;
    if (t_field != nullptr && r_mark.text != nullptr && RangeOfTextFunction(t_field, p_function, t_start, t_end))
    {
        uint32_t t_length = ZVMarkedTextLengthOfValue(r_mark.text);
        // The range is limited to the fetched text, since it was worked out from the paragraphs
        // and not from this value: 4 to 20 in a text of 10 units becomes 4 to 10. The end is also
        // kept from falling before the start.
        r_mark.start = std::min(uint32_t(std::max(t_start, 0)), t_length);
        r_mark.finish = std::min(uint32_t(std::max(t_end, t_start)), t_length);
    }
    return true;
}

void ZVInterfaceInstallTextFunctions()
{
    // The classes installed the chunk table; this layer adds the text functions' values and ranges.
    static ZVChunkServices s_chunk;
    static ZVChunkServices s_classes;
    // Makes a second call harmless. Without it s_classes would be overwritten with this layer's
    // own table, and ZVInterfaceGetTextOfFunction would then call itself without end.
    if (g_zv_chunk_services->eval_chunk_function == ZVInterfaceEvalTextFunction)
        return;
    s_classes = g_zv_chunk_services.Get();
    s_class_chunk_services = &s_classes;
    // Starting from a copy keeps the other services as the classes installed them; two entries are
    // replaced.
    s_chunk = s_classes;
    s_chunk.eval_chunk_function = ZVInterfaceEvalTextFunction;
    s_chunk.get_object_text = ZVInterfaceGetTextOfFunction;
    g_zv_chunk_services.Install(s_chunk);
}

// ---- The select command's text forms.

void ZVInterfaceExecSelectTextOfChunk(ZVExecContext &x_context, ZVChunk *p_chunk, uint32_t p_mode)
{
    // Resolves the chunk to an object and a marked range, then branches: a button changes its menu
    // line, a field takes a selection and the focus, and anything else raises an error.
    ZVChunkObjectText t_text;
    if (!p_chunk->MarkObjectText(x_context, false, false, t_text))
        return;
    ZVField *t_field = ZVFieldCast(t_text.object);
    if (ZVButton *t_button = t_field == nullptr ? ZVButtonCast(t_text.object) : nullptr)
    {
        // A button's chunk chooses the menu line the chunk starts on.
        uint32_t t_line = 1;
        if (t_text.mark.text != nullptr && ZVValueGetTypeCode(t_text.mark.text) == kZVValueTypeCodeString)
        {
            ZVStringRef t_whole = static_cast<ZVStringRef>(t_text.mark.text);
            uint32_t t_until = std::min(t_text.mark.start, ZVStringGetLength(t_whole));
            for (uint32_t i = 0; i < t_until; i++)
                t_line += ZVStringGetCharAtIndex(t_whole, i) == '\n' ? 1 : 0;
        }
        t_button->SetMenuHistory(t_line);
        return;
    }
    if (t_field == nullptr)
    {
        x_context.Throw(kZVExecErrorCopyNotField);
        return;
    }
    // Only an open field that lets the user into its text takes a selection.
    if (!t_field->IsOpen() || !t_field->GetFlag(kZVObjectFlagTraversalOn))
        return;
    // Without marked text the range stands for the whole field, with an end beyond any real
    // offset.
    int32_t t_start = 0, t_end = INT32_MAX;
    if (t_text.mark.text != nullptr)
    {
        t_start = int32_t(std::min(t_text.mark.start, t_text.mark.finish));
        t_end = int32_t(t_text.mark.finish);
    }
    // Before and after collapse the range to an insertion point at its start or its end; the whole
    // form leaves it alone.
    if (p_mode == kZVSelectModeBefore)
        t_end = t_start;
    else if (p_mode == kZVSelectModeAfter)
        t_start = t_end;
    if (t_field->IsListField())
    {
        // A list field hilites the lines the range touches.
        ZVParagraph *t_head = t_field->GetCurrentParagraphs();
        std::vector<int32_t> t_lines;
        int32_t t_base = 0, t_number = 1;
        ZVParagraph *t_paragraph = t_head;
        if (t_head != nullptr)
            do
            {
                int32_t t_length = int32_t(t_paragraph->GetLength());
                if (t_start <= t_base + t_length && (t_end > t_base || t_start == t_base))
                    t_lines.push_back(t_number);
                t_base += t_length + 1;
                t_number++;
                t_paragraph = t_paragraph->NextParagraph();
            } while (t_paragraph != t_head);
        // If no line was touched the list is empty, and the field is given zero hilited lines.
        t_field->SetHilitedLines(t_lines.data(), uint32_t(t_lines.size()));
    }
    else
        ZVFieldSetSelectionRange(t_field, t_start, t_end);
    // The field takes the keyboard focus, and with it the selection.
    ZVObject *t_owner = t_field->GetOwner();
    // Groups can lie between a field and its card, so the climb goes on until it meets a card or
    // runs out of owners.
    while (t_owner != nullptr && t_owner->GetType() != kZVChunkTypeCard)
        t_owner = t_owner->GetOwner();
    // The role is set before the card moves the focus, so the selection functions, which start
    // from this role, already find this field while the focus changes.
    ZVFieldRolesSetSelectedField(t_field);
    if (ZVCard *t_card = ZVCardCast(t_owner))
        t_card->SetKeyboardFocus(t_field);
    // Shared by the list and text branches, since both have changed what the field shows.
    t_field->Redraw();
}
