/*
 * Turns clicks, drags and caret moves into a selection range on a field. The field holds the
 * range, while s_state holds what a range cannot say: the anchor, the caret's end, the x that
 * vertical moves aim for and the caret's affinity. Clicks go through UnitAtPoint and keys through
 * ZVFieldMoveCaret, and both end in Store, which writes field and state together. Readers check
 * the state's range against the field's before trusting it. A drag needs a selection in its field
 * first, then ZVFieldBeginSelecting, then ZVFieldDragSelection until ZVFieldEndSelecting.
 */
#include "engine/objects/key_codes.h"
#include "engine/text/field_selection.h"

#include <algorithm>

#include "engine/objects/object_handle.h"
#include "engine/stacks/field_roles.h"
#include "engine/text/field.h"
#include "engine/text/field_hit_test.h"
#include "engine/text/line_layout.h"
#include "engine/text/paragraph.h"
#include "engine/text/paragraph_hit_test.h"
#include "foundation/string.h"

namespace
{

// How far past its line's edge the caret looks for the line above or below.
constexpr int32_t kLineProbe = 4;

struct SelectionState
{
    ZVObjectHandle field;
    // The range the state describes: it holds only while the field's selection is still this one.
    int32_t start = 0, end = 0;
    // The anchor is a range, so that a word or paragraph stays wholly selected whichever way the
    // selection grows from it. For a plain caret both values are equal.
    int32_t anchor_start = 0, anchor_end = 0;
    int32_t caret = 0;
    ZVFieldSelectUnit unit = ZVFieldSelectUnit::kChar;
    // Tied to the field and not to the range: a range changed elsewhere during a drag does not end
    // the drag.
    bool selecting = false;
    // goal_x means something only while this is true. Up and Down set it; the other moves and a
    // selection made at a point drop it.
    bool has_goal_x = false;
    int32_t goal_x = 0;
    // Store resets this to 0, so a move that wants another value has to write it after storing.
    uint8_t affinity = 0;
};

SelectionState s_state;

// False once the field's range has been changed elsewhere to different numbers. Callers then do
// without the remembered anchor, caret, goal and affinity.
bool StateHolds(ZVField *p_field, int32_t p_start, int32_t p_end)
{
    return s_state.field.Get() == p_field && s_state.start == p_start && s_state.end == p_end;
}

// The last index of the text (the final paragraph end is no character).
int32_t TextEnd(ZVField *p_field)
{
    ZVParagraph *t_head = p_field->GetCurrentParagraphs();
    // With the paragraphs "ab" and "cd" the last caret place is 2 + 1 + 2 = 5, behind the "d". The
    // max keeps an empty count from giving -1.
    return t_head != nullptr ? std::max(0, ZVField::GetTextLength(t_head) - 1) : 0;
}

// Writes the range to the field, then rebuilds the state from it. The range must come in order,
// start before end. has_goal_x is left alone, so each caller decides whether the goal survives.
void Store(ZVField *p_field, int32_t p_anchor_start, int32_t p_anchor_end, int32_t p_start, int32_t p_end,
           int32_t p_caret)
{
    ZVFieldSetSelectionRange(p_field, p_start, p_end);
    ZVFieldRolesSetSelectedField(p_field);
    // The field clamps the range to its text: what it holds is what the state describes.
    int32_t t_start = p_start, t_end = p_end;
    // Read back after setting, because StateHolds compares with what the field reports: storing
    // the asked numbers for a range the field had cut short would make the state look stale at
    // once.
    ZVFieldGetSelectionRange(p_field, t_start, t_end);
    s_state.field.Set(p_field);
    s_state.start = t_start;
    s_state.end = t_end;
    s_state.anchor_start = std::clamp(p_anchor_start, t_start, t_end);
    // Clamped from the anchor's own start, so the anchor cannot turn inside out. If 8..15 is asked
    // for and the field keeps 8..10, the anchor becomes 8..10 and a caret at 15 becomes 10.
    s_state.anchor_end = std::clamp(p_anchor_end, s_state.anchor_start, t_end);
    s_state.caret = std::clamp(p_caret, t_start, t_end);
    s_state.affinity = 0;
    p_field->Redraw();
}

// The unit of text at a point: its range in the whole text.
bool UnitAtPoint(ZVField *p_field, int32_t p_x, int32_t p_y, ZVFieldSelectUnit p_unit, int32_t &r_start,
                 int32_t &r_end)
{
    ZVFieldHit t_hit;
    bool t_word = p_unit == ZVFieldSelectUnit::kWord;
    if (!ZVFieldHitTest(p_field, p_x, p_y, !t_word, t_word, t_hit) || t_hit.paragraph == nullptr)
        return false;
    switch (p_unit)
    {
    case ZVFieldSelectUnit::kChar:
        // An empty range, which is a caret.
        r_start = r_end = t_hit.paragraph_start + t_hit.index;
        break;
    case ZVFieldSelectUnit::kWord:
        r_start = t_hit.paragraph_start + t_hit.index;
        // The max gives an empty range at the index, not a reversed one, should the hit's end lie
        // before it.
        r_end = t_hit.paragraph_start + std::max(t_hit.index, t_hit.end);
        break;
    case ZVFieldSelectUnit::kLine:
    {
        // The paragraphs form a ring, so the last one is the one whose next is the head.
        bool t_last = t_hit.paragraph->NextParagraph() == p_field->GetCurrentParagraphs();
        r_start = t_hit.paragraph_start;
        // With "ab" and "cd", a hit in the first paragraph gives 0..3, taking the separator in; a
        // hit in the second gives 3..5, as no separator follows it.
        r_end = t_hit.paragraph_start + int32_t(t_hit.paragraph->GetLength()) + (t_last ? 0 : 1);
        break;
    }
    }
    return true;
}

// The code unit of the whole text at an index (0 past the end).
unichar_t UnitAt(ZVField *p_field, int32_t p_index)
{
    ZVParagraph *t_head = p_field->GetCurrentParagraphs();
    if (t_head == nullptr || p_index < 0)
        return 0;
    int32_t t_base = 0;
    ZVParagraph *t_paragraph = t_head;
    do
    {
        // An index equal to the paragraph's end stands on its separator and reads as a newline.
        // That is no surrogate, so StepIndex crosses a paragraph's end in a single step.
        int32_t t_length = int32_t(t_paragraph->GetLength());
        if (p_index < t_base + t_length)
            return ZVStringGetCharAtIndex(t_paragraph->GetText(), uint32_t(p_index - t_base));
        if (p_index == t_base + t_length)
            return '\n';
        t_base += t_length + 1;
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != t_head);
    return 0;
}

// One character on from an index, a surrogate pair counting as one.
int32_t StepIndex(ZVField *p_field, int32_t p_index, bool p_forwards)
{
    // Works in the text's order, whatever direction the line shows. For a surrogate pair at 3 and
    // 4, a step on from 3 gives 5 and a step back from 5 gives 3. Half a pair standing alone
    // counts as one character.
    int32_t t_end = TextEnd(p_field);
    if (p_forwards)
    {
        if (p_index >= t_end)
            return t_end;
        unichar_t t_unit = UnitAt(p_field, p_index);
        // The bound on p_index + 1 keeps the second half of a pair inside the text, so the step
        // cannot pass t_end.
        bool t_pair = t_unit >= 0xD800 && t_unit < 0xDC00 && p_index + 1 < t_end &&
                      UnitAt(p_field, p_index + 1) >= 0xDC00 && UnitAt(p_field, p_index + 1) < 0xE000;
        return p_index + (t_pair ? 2 : 1);
    }
    if (p_index <= 0)
        return 0;
    unichar_t t_unit = UnitAt(p_field, p_index - 1);
    // Looks at the two units before the index: a low surrogate preceded by a high one is stepped
    // over whole. Below index 2 there is no room for a pair.
    bool t_pair = t_unit >= 0xDC00 && t_unit < 0xE000 && p_index >= 2 && UnitAt(p_field, p_index - 2) >= 0xD800 &&
                  UnitAt(p_field, p_index - 2) < 0xDC00;
    return p_index - (t_pair ? 2 : 1);
}

} // namespace

bool ZVFieldGetSelection(ZVField *p_field, int32_t &r_start, int32_t &r_end, int32_t &r_anchor, int32_t &r_caret)
{
    if (!ZVFieldGetSelectionRange(p_field, r_start, r_end))
        return false;
    if (StateHolds(p_field, r_start, r_end))
    {
        r_caret = s_state.caret;
        // The anchor is the end the caret is not at.
        r_anchor = r_caret == r_start ? r_end : r_start;
        return true;
    }
    r_anchor = r_start;
    r_caret = r_end;
    return true;
}

void ZVFieldSetSelection(ZVField *p_field, int32_t p_anchor, int32_t p_caret)
{
    // Only the range is put in order; the caret is passed on as given, which is how a backward
    // selection is remembered. Anchor 9 and caret 4 store the range 4..9 with the caret at 4.
    int32_t t_start = std::min(p_anchor, p_caret), t_end = std::max(p_anchor, p_caret);
    // The anchor is passed as both ends of the anchor range: a selection set this way is anchored
    // at a point, not at a word.
    Store(p_field, p_anchor, p_anchor, t_start, t_end, p_caret);
    s_state.has_goal_x = false;
}

bool ZVFieldSelectAtPoint(ZVField *p_field, int32_t p_x, int32_t p_y, bool p_extend, ZVFieldSelectUnit p_unit)
{
    int32_t t_unit_start = 0, t_unit_end = 0;
    if (!UnitAtPoint(p_field, p_x, p_y, p_unit, t_unit_start, t_unit_end))
        return false;
    s_state.has_goal_x = false;
    int32_t t_start = 0, t_end = 0, t_anchor = 0, t_caret = 0;
    // Without a selection to extend, the unit hit becomes both the selection and its anchor, with
    // the caret at its end.
    if (!p_extend || !ZVFieldGetSelection(p_field, t_start, t_end, t_anchor, t_caret))
    {
        Store(p_field, t_unit_start, t_unit_end, t_unit_start, t_unit_end, t_unit_end);
        return true;
    }
    // The anchor is what the selection began with: the word or paragraph of a double or triple click, or
    // the fixed end of a range made otherwise.
    int32_t t_anchor_start = t_anchor, t_anchor_end = t_anchor;
    // ZVFieldGetSelection gives the anchor as a single index. While the state still holds, the
    // whole anchored unit replaces it, or dragging back over a double-clicked word would drop that
    // word.
    if (StateHolds(p_field, t_start, t_end))
    {
        t_anchor_start = s_state.anchor_start;
        t_anchor_end = s_state.anchor_end;
    }
    // The new range covers the anchor and the unit under the point. With a word anchored at 4..9,
    // a drag to a word at 0..3 gives 0..9 with the caret at 0, and a drag to one at 10..14 gives
    // 4..14 with the caret at 14.
    int32_t t_new_start = std::min(t_anchor_start, t_unit_start);
    int32_t t_new_end = std::max(t_anchor_end, t_unit_end);
    int32_t t_new_caret = t_unit_start < t_anchor_start ? t_unit_start : t_unit_end;
    Store(p_field, t_anchor_start, t_anchor_end, t_new_start, t_new_end, t_new_caret);
    return true;
}

void ZVFieldBeginSelecting(ZVField *p_field, ZVFieldSelectUnit p_unit)
{
    // Starts only if the state already belongs to this field, so the press has to make its
    // selection before this call. For another field, selecting is switched off.
    s_state.selecting = s_state.field.Get() == p_field;
    s_state.unit = p_unit;
}

bool ZVFieldIsSelecting(const ZVField *p_field)
{
    return s_state.selecting && s_state.field.Get() == p_field;
}

bool ZVFieldEndSelecting(ZVField *p_field)
{
    // A second call in a row answers false, since the first has cleared the flag.
    if (!ZVFieldIsSelecting(p_field))
        return false;
    s_state.selecting = false;
    return true;
}

void ZVFieldDragSelection(ZVField *p_field, int32_t p_x, int32_t p_y)
{
    // Extends from the anchor stored at the press, in the unit of the press. Moves over a field
    // that is not selecting do nothing.
    if (ZVFieldIsSelecting(p_field))
        ZVFieldSelectAtPoint(p_field, p_x, p_y, true, s_state.unit);
}

namespace
{

constexpr int32_t kCaretWidth = 1;
constexpr int32_t kFarAway = 1 << 24;

// The paragraph holding an index of the whole text, the index in it and where the paragraph starts.
ZVParagraph *Locate(ZVField *p_field, int32_t p_index, int32_t &r_local, int32_t &r_base)
{
    // An index at a paragraph's end belongs to that paragraph, not to the next: with "ab" and
    // "cd", 2 is local 2 of the first and 3 is local 0 of the second. An index past the text lands
    // at the last paragraph's end, a negative one at the first one's start. With no paragraphs the
    // results are left unset.
    ZVParagraph *t_head = p_field->GetCurrentParagraphs();
    if (t_head == nullptr)
        return nullptr;
    ZVParagraph *t_paragraph = t_head;
    int32_t t_base = 0;
    while (p_index > t_base + int32_t(t_paragraph->GetLength()) && t_paragraph->NextParagraph() != t_head)
    {
        t_base += int32_t(t_paragraph->GetLength()) + 1;
        t_paragraph = t_paragraph->NextParagraph();
    }
    r_local = std::clamp(p_index - t_base, 0, int32_t(t_paragraph->GetLength()));
    r_base = t_base;
    return t_paragraph;
}

// The word moves: back over white space to the start of the word before; on over white space to the end
// of the word after. At a paragraph's edge the caret goes to the neighbouring paragraph's end or start.
int32_t WordStep(ZVField *p_field, int32_t p_index, bool p_forwards)
{
    int32_t t_local = 0, t_base = 0;
    ZVParagraph *t_paragraph = Locate(p_field, p_index, t_local, t_base);
    if (t_paragraph == nullptr)
        return p_index;
    int32_t t_length = int32_t(t_paragraph->GetLength());
    if (p_forwards)
    {
        // At the paragraph's end one step crosses the separator, and TextEnd stops it at the end
        // of the text.
        if (t_local >= t_length)
            return std::min(p_index + 1, TextEnd(p_field));
        // In "one  two" from 3, the first step reaches 4, the white space is skipped to 5 and the
        // word boundary after that is 8. If white space runs to the paragraph's end, that end is
        // the answer.
        int32_t t_at = t_paragraph->NextCharacterBoundary(t_local);
        while (t_at < t_length && ZVParagraph::IsWhiteSpace(t_paragraph->CodePointAt(t_at)))
            t_at = t_paragraph->NextCharacterBoundary(t_at);
        return t_base + (t_at >= t_length ? t_length : t_paragraph->NextWordBoundary(t_at));
    }
    // One back from a paragraph's start is the end of the paragraph before; at the text's start
    // the caret stays at 0.
    if (t_local <= 0)
        return std::max(0, p_index - 1);
    int32_t t_at = t_paragraph->PreviousCharacterBoundary(t_local);
    while (t_at > 0 && ZVParagraph::IsWhiteSpace(t_paragraph->CodePointAt(t_at)))
        t_at = t_paragraph->PreviousCharacterBoundary(t_at);
    // The loop leaves white space here only at index 0: there is no word before, so the move ends
    // at the paragraph's start.
    if (ZVParagraph::IsWhiteSpace(t_paragraph->CodePointAt(t_at)))
        return t_base + t_at;
    // t_at is on the last character of the word, so the search starts just past it to take that
    // character in. In "one two" from 4, t_at goes from 3 to 2, the search starts at 3 and finds
    // 0.
    return t_base + t_paragraph->PreviousWordBoundary(t_at + 1);
}

// A visual move left or right of the caret on its line; false when the caret's line cannot tell.
bool VisualStep(ZVField *p_field, int32_t p_caret, uint8_t p_affinity, bool p_leftwards, int32_t &r_target,
                uint8_t &r_affinity)
{
    // The line works with indices in its paragraph, so the caret is made local and the answer gets
    // the paragraph's start added back. On false r_target is untouched and ZVFieldMoveCaret steps
    // in the text's order instead.
    int32_t t_local = 0, t_base = 0;
    ZVParagraph *t_paragraph = Locate(p_field, p_caret, t_local, t_base);
    if (t_paragraph == nullptr)
        return false;
    int32_t t_top = 0;
    const ZVLine *t_line = ZVParagraphLineOfIndex(t_paragraph, p_field->GetCurrentParagraphs(), t_local,
                                                  ZVFieldGetFixedLineHeight(p_field), t_top);
    if (t_line == nullptr)
        return false;
    int32_t t_index = 0;
    if (!ZVLineMoveCaretVisual(t_paragraph, t_line, t_local, p_affinity, p_leftwards, t_index, r_affinity))
        return false;
    r_target = t_base + t_index;
    return true;
}

} // namespace

uint8_t ZVFieldGetCaretAffinity(ZVField *p_field)
{
    int32_t t_start = 0, t_end = 0;
    // An affinity remembered for another range says nothing about this caret, so it falls back to
    // 0.
    if (!ZVFieldGetSelectionRange(p_field, t_start, t_end) || !StateHolds(p_field, t_start, t_end))
        return 0;
    return s_state.affinity;
}

uint32_t ZVFieldGetCaretRects(ZVField *p_field, ZVFieldCaretRect r_rects[2])
{
    int32_t t_start = 0, t_end = 0, t_anchor = 0, t_caret = 0;
    if (!ZVFieldGetSelection(p_field, t_start, t_end, t_anchor, t_caret))
        return 0;
    return ZVFieldGetCaretRectsAt(p_field, t_caret, r_rects);
}

uint32_t ZVFieldGetCaretRectsAt(ZVField *p_field, int32_t p_index, ZVFieldCaretRect r_rects[2])
{
    int32_t t_caret = p_index;
    int32_t t_x = 0, t_y = 0, t_height = 0;
    // Lays out what needs it and gives the caret's line on the card.
    if (!ZVFieldGetPointOfIndex(p_field, t_caret, t_x, t_y, t_height))
        return 0;
    int32_t t_local = 0, t_base = 0;
    ZVParagraph *t_paragraph = Locate(p_field, t_caret, t_local, t_base);
    ZVParagraph *t_head = p_field->GetCurrentParagraphs();
    int32_t t_fixed = ZVFieldGetFixedLineHeight(p_field);
    uint8_t t_affinity = ZVFieldGetCaretAffinity(p_field);
    bool t_split = ZVParagraphIsSplitCaret(t_paragraph, t_head, t_local, t_fixed);
    int32_t t_x0 = 0, t_y0 = 0;
    ZVFieldGetTextOrigin(p_field, t_x0, t_y0);
    // The paragraph's top on the card: the caret's line top less that line's top in the paragraph.
    float t_px = 0;
    int32_t t_ptop = 0, t_pheight = 0;
    ZVParagraphGetPointOfIndex(t_paragraph, t_head, t_local, t_fixed, t_px, t_ptop, t_pheight);
    // The caret rectangle below is relative to the paragraph. If the line's top is at 130 on the
    // card and 30 down in the paragraph, the paragraph starts at 100.
    int32_t t_paragraph_y = t_y - t_ptop;
    // r_rects needs room for two, as a split caret fills both.
    uint32_t t_count = t_split ? 2 : 1;
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVParagraphRect t_rect{};
        // The last argument picks the part: 0 for the whole caret, 1 and 2 for the halves of a
        // split one.
        ZVParagraphGetCaretRect(t_paragraph, t_head, t_local, t_fixed, false, float(kCaretWidth), t_rect, t_affinity,
                                uint8_t(t_split ? i + 1 : 0));
        r_rects[i] = ZVFieldCaretRect{t_x0 + int32_t(t_rect.x), t_paragraph_y + t_rect.y, kCaretWidth, t_rect.height};
    }
    return t_count;
}

bool ZVFieldMoveCaret(ZVField *p_field, ZVFieldCaretMove p_move, bool p_extend)
{
    int32_t t_start = 0, t_end = 0, t_anchor = 0, t_caret = 0;
    if (!ZVFieldGetSelection(p_field, t_start, t_end, t_anchor, t_caret))
        return false;
    bool t_holds = StateHolds(p_field, t_start, t_end);
    // A goal from before the range was changed elsewhere would send the caret to an unrelated
    // column, so it counts only while the state holds.
    bool t_goal = s_state.has_goal_x && t_holds;
    int32_t t_goal_x = s_state.goal_x;
    uint8_t t_old_affinity = t_holds ? s_state.affinity : 0;
    uint8_t t_affinity = 0;
    int32_t t_target = t_caret;
    switch (p_move)
    {
    case ZVFieldCaretMove::kLeft:
    case ZVFieldCaretMove::kRight:
    case ZVFieldCaretMove::kWordLeft:
    case ZVFieldCaretMove::kWordRight:
    {
        bool t_forwards = p_move == ZVFieldCaretMove::kRight || p_move == ZVFieldCaretMove::kWordRight;
        bool t_word = p_move == ZVFieldCaretMove::kWordLeft || p_move == ZVFieldCaretMove::kWordRight;
        // A default by direction; a successful visual step supplies its own. The caret's old
        // affinity goes into that step, since it tells which side of a boundary the caret leaves
        // from.
        t_affinity = t_forwards ? 1 : 0;
        // Without Shift a selection collapses to the end the key points at, and the caret stays there.
        if (!p_extend && t_start != t_end && !t_word)
            t_target = t_forwards ? t_end : t_start;
        else if (t_word)
            t_target = WordStep(p_field, t_caret, t_forwards);
        else if (p_field->GetCursorMovement() != 1 ||
                 !VisualStep(p_field, t_caret, t_old_affinity, !t_forwards, t_target, t_affinity))
            t_target = StepIndex(p_field, t_caret, t_forwards);
        t_goal = false;
        break;
    }
    case ZVFieldCaretMove::kUp:
    case ZVFieldCaretMove::kDown:
    case ZVFieldCaretMove::kPageUp:
    case ZVFieldCaretMove::kPageDown:
    {
        int32_t t_x = 0, t_y = 0, t_height = 0;
        if (!ZVFieldGetPointOfIndex(p_field, t_caret, t_x, t_y, t_height))
            return false;
        bool t_up = p_move == ZVFieldCaretMove::kUp || p_move == ZVFieldCaretMove::kPageUp;
        int32_t t_probe_y = 0;
        if (p_move == ZVFieldCaretMove::kUp || p_move == ZVFieldCaretMove::kDown)
        {
            // Taken at the first vertical move and kept through the following ones. A caret at x
            // 80 that passes a short line ending at 30 still aims for 80 on the line after.
            if (!t_goal)
                t_goal_x = t_x;
            // For a line at 100 with height 20, Up probes at 96 and Down at 124, just inside the
            // neighbouring line.
            t_probe_y = t_up ? t_y - kLineProbe : t_y + t_height + kLineProbe;
            t_goal = true;
        }
        else
        {
            // A view's height less one line, so that the line the caret leaves stays in sight.
            int32_t t_page = std::max(t_height, ZVFieldGetViewHeight(p_field) - t_height);
            // A page move aims from the caret's present x and leaves no goal behind. With a view
            // of 200 and lines of 20 it goes 180; in a view too low for that it still goes a full
            // line.
            t_goal_x = t_x;
            t_probe_y = t_up ? t_y - t_page : t_y + t_page;
            t_goal = false;
        }
        ZVFieldHit t_hit;
        if (!ZVFieldHitTest(p_field, t_goal_x, t_probe_y, true, false, t_hit))
            return false;
        t_target = t_hit.paragraph_start + t_hit.index;
        // The first and last lines have nothing beyond them: the caret goes to the text's start or end.
        int32_t t_check_x = 0, t_check_y = 0, t_check_height = 0;
        // A hit whose line has the same top as the caret's line means the probe found no other
        // line in that direction.
        if (ZVFieldGetPointOfIndex(p_field, t_target, t_check_x, t_check_y, t_check_height) && t_check_y == t_y)
            t_target = t_up ? 0 : TextEnd(p_field);
        break;
    }
    case ZVFieldCaretMove::kLineStart:
    case ZVFieldCaretMove::kLineEnd:
    {
        int32_t t_x = 0, t_y = 0, t_height = 0;
        if (!ZVFieldGetPointOfIndex(p_field, t_caret, t_x, t_y, t_height))
            return false;
        // The line's edges are what a click far to its left or right finds.
        bool t_start_of_line = p_move == ZVFieldCaretMove::kLineStart;
        ZVFieldHit t_hit;
        // Aims at half the line's height, so that the hit falls on this line and not on a
        // neighbour.
        if (!ZVFieldHitTest(p_field, t_start_of_line ? -kFarAway : kFarAway, t_y + t_height / 2, true, false, t_hit))
            return false;
        t_target = t_hit.paragraph_start + t_hit.index;
        t_goal = false;
        break;
    }
    case ZVFieldCaretMove::kTextStart:
        t_target = 0;
        t_goal = false;
        break;
    case ZVFieldCaretMove::kTextEnd:
        t_target = TextEnd(p_field);
        t_goal = false;
        break;
    case ZVFieldCaretMove::kPreviousCharacter:
        t_target = StepIndex(p_field, t_caret, false);
        t_goal = false;
        break;
    case ZVFieldCaretMove::kParagraphStart:
    case ZVFieldCaretMove::kParagraphEnd:
    {
        int32_t t_local = 0, t_base = 0;
        ZVParagraph *t_paragraph = Locate(p_field, t_caret, t_local, t_base);
        if (t_paragraph == nullptr)
            return false;
        int32_t t_length = int32_t(t_paragraph->GetLength());
        if (p_move == ZVFieldCaretMove::kParagraphStart)
        {
            // For a caret already at the start, t_base - 1 is the end of the paragraph before,
            // which Locate resolves to that paragraph. With "ab" and "cd", a caret at 3 looks up 2
            // and goes to 0.
            t_target = t_base;
            // Already at its start: the previous paragraph's start.
            if (t_local == 0 && t_base > 0 && Locate(p_field, t_base - 1, t_local, t_base) != nullptr)
                t_target = t_base;
        }
        else
        {
            // For a caret already at the end, one past it is the next paragraph's start. With "ab"
            // and "cd", a caret at 2 looks up 3 and goes to 3 + 2 = 5.
            t_target = t_base + t_length;
            ZVParagraph *t_next = nullptr;
            if (t_local == t_length && t_target < TextEnd(p_field) &&
                (t_next = Locate(p_field, t_target + 1, t_local, t_base)) != nullptr)
                t_target = t_base + int32_t(t_next->GetLength());
        }
        t_goal = false;
        break;
    }
    }
    // Extending by key keeps the anchor as a single index, so a word anchor left by a double click
    // shrinks to its fixed end here.
    if (p_extend)
        ZVFieldSetSelection(p_field, t_anchor, t_target);
    else
        ZVFieldSetSelection(p_field, t_target, t_target);
    // These follow ZVFieldSetSelection because it clears the goal and resets the affinity; written
    // earlier, both would be lost.
    s_state.has_goal_x = t_goal;
    s_state.goal_x = t_goal_x;
    s_state.affinity = t_affinity;
    return true;
}

void ZVFieldScrollCaretIntoView(ZVField *p_field)
{
    int32_t t_start = 0, t_end = 0, t_anchor = 0, t_caret = 0, t_x = 0, t_y = 0, t_height = 0;
    if (!ZVFieldGetSelection(p_field, t_start, t_end, t_anchor, t_caret) ||
        !ZVFieldGetPointOfIndex(p_field, t_caret, t_x, t_y, t_height))
        return;
    const ZVRectangle &t_rect = p_field->GetRect();
    // The view starts inside the border. With the field at 100, a border of 2 and a top margin of
    // 8, the view's top is 102 and the resting top 104.
    int32_t t_view_top = t_rect.y + p_field->GetBorderWidth();
    int32_t t_view_bottom = t_view_top + ZVFieldGetViewHeight(p_field);
    // Where the first line's top stands when nothing is scrolled (as the text origin places it).
    int32_t t_rest_top = t_view_top - 6 + p_field->GetTopMargin();
    // VScroll gets the distance still to go: a line at 90 with a resting top of 104 gives -14, and
    // a line whose bottom is 8 below the view gives 8. The top is tested first, so a line reaching
    // out at both ends is brought to its top.
    if (t_y < t_rest_top)
        p_field->VScroll(t_y - t_rest_top, true);
    else if (t_y + t_height > t_view_bottom)
        p_field->VScroll(t_y + t_height - t_view_bottom, true);
}

// Works out an index and leaves selection and state as they are.
int32_t ZVFieldStepFrom(ZVField *p_field, int32_t p_index, bool p_word, bool p_forwards)
{
    return p_word ? WordStep(p_field, p_index, p_forwards) : StepIndex(p_field, p_index, p_forwards);
}

void ZVFieldCentreCaretLine(ZVField *p_field)
{
    int32_t t_start = 0, t_end = 0, t_anchor = 0, t_caret = 0, t_x = 0, t_y = 0, t_height = 0;
    if (!ZVFieldGetSelection(p_field, t_start, t_end, t_anchor, t_caret) ||
        !ZVFieldGetPointOfIndex(p_field, t_caret, t_x, t_y, t_height))
        return;
    int32_t t_view_top = p_field->GetRect().y + p_field->GetBorderWidth();
    // Brings the top of the caret's line to the middle: with the line at 300, the view's top at
    // 100 and a height of 200, it scrolls by 100.
    p_field->VScroll(t_y - t_view_top - ZVFieldGetViewHeight(p_field) / 2, true);
}

bool ZVFieldMoveCaretByKey(ZVField *p_field, uint32_t p_key, bool p_extend)
{
    // False means either a key other than the four arrows or a move that could not be made.
    switch (p_key)
    {
    case kZVKeyLeft:
        return ZVFieldMoveCaret(p_field, ZVFieldCaretMove::kLeft, p_extend);
    case kZVKeyRight:
        return ZVFieldMoveCaret(p_field, ZVFieldCaretMove::kRight, p_extend);
    case kZVKeyUp:
        return ZVFieldMoveCaret(p_field, ZVFieldCaretMove::kUp, p_extend);
    case kZVKeyDown:
        return ZVFieldMoveCaret(p_field, ZVFieldCaretMove::kDown, p_extend);
    default:
        return false;
    }
}
