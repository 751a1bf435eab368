/*
 * Turns presses, drags and movement keys in a list field into hilited lines, where a line is a
 * whole paragraph numbered from 1. One record shared by all fields remembers the field last used,
 * the anchor, the focus and whether a press is under way. A press sets this record, drags act only
 * until the press is ended, and keys go on from the same focus. Hilites are read from and written
 * to the field itself, so the record is checked against them before it is relied on. Deleting
 * turns the hilited lines into text ranges and then clears the anchor and the focus.
 */
#include "engine/objects/key_codes.h"
#include "engine/text/field_list_selection.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/objects/object_handle.h"
#include "engine/text/field.h"
#include "engine/text/field_hit_test.h"
#include "engine/text/field_undo.h"
#include "engine/text/line_layout.h"
#include "engine/text/paragraph.h"
#include "foundation/memory.h"
#include "foundation/name.h"

namespace
{

struct ListState
{
    ZVObjectHandle field;
    // The line extending starts from and the line last moved to.
    int32_t anchor = 0;
    // In both numbers 0 means no line.
    int32_t focus = 0;
    bool pressing = false;
    // Set when the press met no line. Drags are then ignored, and ZVFieldListEndPress reports it.
    bool below = false;
};

// There is one record, not one per field: a press in a second field takes it over, so its field
// must be compared before its numbers are used.
ListState s_list;

std::vector<int32_t> HilitedLines(ZVField *p_field)
{
    uint32_t t_count = 0;
    int32_t *t_lines = nullptr;
    std::vector<int32_t> t_result;
    if (p_field->GetHilitedLines(t_count, t_lines) && t_lines != nullptr)
    {
        // Copied so that the array can be freed at once and callers have nothing to release. A
        // failed query looks the same as no hilites.
        t_result.assign(t_lines, t_lines + t_count);
        ZVMemoryDeleteArray(t_lines);
    }
    return t_result;
}

int32_t LineCount(ZVField *p_field)
{
    ZVParagraph *t_head = p_field->GetCurrentParagraphs();
    if (t_head == nullptr)
        return 0;
    int32_t t_count = 0;
    ZVParagraph *t_paragraph = t_head;
    do
    {
        t_count++;
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != t_head);
    return t_count;
}

// Replaces all hilites of the field with one run. The ends may come in either order: 5 and 2
// hilite 2, 3, 4 and 5.
void HiliteRange(ZVField *p_field, int32_t p_from, int32_t p_to)
{
    std::vector<int32_t> t_lines;
    for (int32_t i = std::min(p_from, p_to); i <= std::max(p_from, p_to); i++)
        t_lines.push_back(i);
    p_field->SetHilitedLines(t_lines.data(), uint32_t(t_lines.size()));
    p_field->Redraw();
}

// The line under a point; 0 below the text.
int32_t LineAtPoint(ZVField *p_field, int32_t p_x, int32_t p_y)
{
    ZVFieldHit t_hit;
    if (!ZVFieldHitTest(p_field, p_x, p_y, true, false, t_hit))
        return 0;
    int32_t t_x0 = 0, t_y0 = 0;
    ZVFieldGetTextOrigin(p_field, t_x0, t_y0);
    // The first point below the text is the origin plus its height: with an origin of 34 and a
    // height of 60, 93 can still be on a line and 94 gives 0.
    if (p_y >= t_y0 + int32_t(ZVFieldMeasureTextHeight(p_field)))
        return 0;
    return int32_t(t_hit.paragraph_number);
}

bool Extends(ZVField *p_field, bool p_shift)
{
    return p_shift && p_field->GetFlag(kZVFieldFlagMultipleHilites);
}

} // namespace

bool ZVFieldListPress(ZVField *p_field, int32_t p_x, int32_t p_y, bool p_shift, bool p_control)
{
    int32_t t_line = LineAtPoint(p_field, p_x, p_y);
    // Read before the handle is set, since afterwards it would always be true.
    bool t_same = s_list.field.Get() == p_field;
    s_list.field.Set(p_field);
    s_list.pressing = true;
    // A press that meets no line still begins a press, though the answer is false and the hilites
    // stay as they are.
    s_list.below = t_line == 0;
    if (t_line == 0)
        return false;
    bool t_toggle = p_field->GetFlag(kZVFieldFlagToggleHilites) ||
                    (p_control && (p_field->GetFlag(kZVFieldFlagMultipleHilites) ||
                                   p_field->GetFlag(kZVFieldFlagNonContiguousHilites)));
    std::vector<int32_t> t_hilited = HilitedLines(p_field);
    if (t_toggle)
    {
        // One line on or off; the others stay when several may be hilited.
        bool t_on = std::find(t_hilited.begin(), t_hilited.end(), t_line) != t_hilited.end();
        bool t_keep = p_field->GetFlag(kZVFieldFlagMultipleHilites) ||
                      p_field->GetFlag(kZVFieldFlagNonContiguousHilites);
        if (!t_keep)
            t_hilited.clear();
        // Taken out first in either case, so a line never appears twice. With several allowed and
        // 2 and 5 hilited, pressing 5 leaves 2, while pressing 7 gives 7, 2, 5. The list is
        // therefore not always in order.
        t_hilited.erase(std::remove(t_hilited.begin(), t_hilited.end(), t_line), t_hilited.end());
        if (!t_on)
            t_hilited.insert(t_hilited.begin(), t_line);
        p_field->SetHilitedLines(t_hilited.data(), uint32_t(t_hilited.size()));
        p_field->Redraw();
        s_list.anchor = s_list.focus = t_line;
        return true;
    }
    if (Extends(p_field, p_shift))
    {
        // The anchor is kept only if it belongs to this field and is still hilited. So with anchor
        // 3, extending to 6 gives 3 to 6, and extending to 2 afterwards gives 2 to 3.
        if (!t_same || s_list.anchor == 0 ||
            std::find(t_hilited.begin(), t_hilited.end(), s_list.anchor) == t_hilited.end())
            s_list.anchor = t_hilited.empty() ? t_line : t_hilited.front();
        HiliteRange(p_field, s_list.anchor, t_line);
    }
    else
    {
        s_list.anchor = t_line;
        HiliteRange(p_field, t_line, t_line);
    }
    s_list.focus = t_line;
    return true;
}

void ZVFieldListDrag(ZVField *p_field, int32_t p_x, int32_t p_y)
{
    if (!ZVFieldListIsPressing(p_field) || s_list.below || p_field->GetFlag(kZVFieldFlagToggleHilites))
        return;
    int32_t t_line = LineAtPoint(p_field, p_x, p_y);
    // Leaving the text or staying on the same line changes nothing, which also saves a redraw for
    // every small movement.
    if (t_line == 0 || t_line == s_list.focus)
        return;
    s_list.focus = t_line;
    // With several lines allowed a drag hilites every line from where it began.
    if (p_field->GetFlag(kZVFieldFlagMultipleHilites))
        HiliteRange(p_field, s_list.anchor, t_line);
    else
    {
        // With one line allowed the hilite follows the pointer, and the anchor goes with it.
        s_list.anchor = t_line;
        HiliteRange(p_field, t_line, t_line);
    }
}

bool ZVFieldListIsPressing(const ZVField *p_field)
{
    return s_list.pressing && s_list.field.Get() == p_field;
}

// Answers true once per press, and only for the field that was pressed; r_below is not written
// otherwise. The field, anchor and focus are kept, so a key or a press with Shift can go on from
// them.
bool ZVFieldListEndPress(ZVField *p_field, bool &r_below)
{
    if (!ZVFieldListIsPressing(p_field))
        return false;
    r_below = s_list.below;
    s_list.pressing = false;
    s_list.below = false;
    return true;
}

bool ZVFieldListMoveByKey(ZVField *p_field, uint32_t p_key, bool p_shift)
{
    int32_t t_count = LineCount(p_field);
    if (t_count == 0)
        return false;
    int32_t t_step = 0;
    switch (p_key)
    {
    case kZVKeyLeft:
    case kZVKeyUp:
        t_step = -1;
        break;
    case kZVKeyRight:
    case kZVKeyDown:
        t_step = 1;
        break;
    case kZVKeyPageUp:
    case kZVKeyPageDown:
    {
        // A view's height of lines, less the one the move leaves.
        int32_t t_line_height = std::max(1, ZVFieldGetFixedLineHeight(p_field) != 0
                                                ? ZVFieldGetFixedLineHeight(p_field)
                                                : int32_t(ZVFieldMeasureTextHeight(p_field)) / t_count);
        // With 30 lines in a text 600 high, a line counts as 20, and a view of 200 moves 200 / 20
        // - 1 = 9 lines. Both maxima matter: one prevents a division by zero, the other makes a
        // small view still move by one.
        int32_t t_page = std::max(1, ZVFieldGetViewHeight(p_field) / t_line_height - 1);
        t_step = p_key == kZVKeyPageUp ? -t_page : t_page;
        break;
    }
    default:
        return false;
    }
    std::vector<int32_t> t_hilited = HilitedLines(p_field);
    bool t_held = s_list.field.Get() == p_field && s_list.focus != 0 &&
                  std::find(t_hilited.begin(), t_hilited.end(), s_list.focus) != t_hilited.end();
    // If the remembered focus is no longer hilited, the move starts from the first entry of the
    // hilited list going up and the last going down.
    int32_t t_from = t_held ? s_list.focus : t_hilited.empty() ? 0 : t_step < 0 ? t_hilited.front() : t_hilited.back();
    // With nothing hilited, moving up starts at the last line and down at the first. Otherwise the
    // move stops at the ends without wrapping: from 28 of 30 lines, 9 down gives 30.
    int32_t t_line = t_from == 0 ? (t_step < 0 ? t_count : 1) : std::clamp(t_from + t_step, 1, t_count);
    // Must come before the handle is set, as it asks whether the record belonged to another field.
    // A held focus keeps its anchor, so repeated Shift moves grow or shrink one run.
    if (s_list.field.Get() != p_field || !t_held)
        s_list.anchor = t_from != 0 ? t_from : t_line;
    s_list.field.Set(p_field);
    s_list.focus = t_line;
    if (Extends(p_field, p_shift))
        HiliteRange(p_field, s_list.anchor, t_line);
    else
    {
        s_list.anchor = t_line;
        HiliteRange(p_field, t_line, t_line);
    }
    // Of the functions here only this one sends the message; presses, drags and selecting all do
    // not.
    p_field->Message(ZVNAME("selectionChanged"));
    return true;
}

bool ZVFieldListSelectAll(ZVField *p_field)
{
    int32_t t_count = LineCount(p_field);
    if (t_count == 0)
        return false;
    s_list.field.Set(p_field);
    // With the anchor at the top and the focus at the bottom, a following Shift and Up takes off
    // the last line.
    s_list.anchor = 1;
    s_list.focus = t_count;
    HiliteRange(p_field, 1, t_count);
    return true;
}

bool ZVFieldListDeleteHilitedLines(ZVField *p_field)
{
    std::vector<int32_t> t_hilited = HilitedLines(p_field);
    ZVParagraph *t_head = p_field->GetCurrentParagraphs();
    if (t_hilited.empty() || t_head == nullptr)
        return true;
    // Where each line starts, and the length of the text with one break after every line but the last.
    std::vector<int32_t> t_starts;
    int32_t t_offset = 0;
    ZVParagraph *t_paragraph = t_head;
    do
    {
        // Lengths of 3, 0 and 5 give starts of 0, 4 and 5 and a text end of 10.
        t_starts.push_back(t_offset);
        t_offset += int32_t(t_paragraph->GetLength()) + 1;
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != t_head);
    int32_t t_count = int32_t(t_starts.size());
    int32_t t_text_end = t_offset - 1;
    // Joining neighbours into blocks needs ascending numbers without repeats, and toggling puts
    // new lines at the front.
    std::sort(t_hilited.begin(), t_hilited.end());
    t_hilited.erase(std::unique(t_hilited.begin(), t_hilited.end()), t_hilited.end());
    // The runs of adjacent lines, each deleted in one go.
    std::vector<std::pair<int32_t, int32_t>> t_blocks;
    for (int32_t t_line : t_hilited)
    {
        // A number outside the text would index past t_starts.
        if (t_line < 1 || t_line > t_count)
            continue;
        if (!t_blocks.empty() && t_blocks.back().second + 1 == t_line)
            t_blocks.back().second = t_line;
        else
            t_blocks.emplace_back(t_line, t_line);
    }
    // From the last block up, so that the offsets of the lines above stay valid.
    for (size_t i = t_blocks.size(); i-- > 0;)
    {
        auto [t_first, t_last] = t_blocks[i];
        int32_t t_start = t_starts[size_t(t_first - 1)];
        int32_t t_end = t_last < t_count ? t_starts[size_t(t_last)] : t_text_end;
        // The last line goes with the break before it, so that no empty line is left behind.
        if (t_last == t_count && t_first > 1)
            t_start -= 1;
        // Several blocks make no single step: the list then holds none of the field's.
        if (t_blocks.size() == 1)
            ZVFieldRecordEdit(p_field, t_start, t_end, 0, false);
        else
            ZVFieldForgetUndo(p_field);
        // A single block is recorded before this call, while the text to be removed is still in
        // the field.
        if (!p_field->ReplaceTextOfRange(0, t_start, t_end, kZVEmptyString, true, 0))
        {
            // The step just recorded describes a deletion that did not take place, so it must not
            // remain.
            ZVFieldForgetUndo(p_field);
            return false;
        }
    }
    p_field->SetState(kZVFieldStateTextChanged, true);
    // The old numbers no longer name the same lines. With 0, the next key or Shift press picks a
    // new anchor.
    s_list.focus = s_list.anchor = 0;
    p_field->Redraw();
    return true;
}
