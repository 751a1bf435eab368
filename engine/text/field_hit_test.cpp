/*
 * Turns a point on the card into a paragraph and character index, and an index of the whole text
 * back into a caret point. Both directions have the field measured first, then walk the paragraph
 * ring from its head, adding heights to y and lengths plus one separator to the index, so the two
 * walks must count alike. The place inside the paragraph is left to the paragraph's own hit tests,
 * which take and give y relative to its top.
 */
#include "engine/text/field_hit_test.h"

#include <algorithm>

#include "engine/runtime/event_queue.h"
#include "engine/text/field.h"
#include "engine/text/line_layout.h"
#include "engine/text/paragraph.h"
#include "engine/text/paragraph_hit_test.h"

bool ZVFieldHitTest(ZVField *p_field, int32_t p_x, int32_t p_y, bool p_caret, bool p_word_mode, ZVFieldHit &r_hit)
{
    if (p_field == nullptr || !p_field->IsOpen() || p_field->GetCurrentParagraphs() == nullptr)
        return false;
    // Lays out what needs it.
    ZVFieldMeasureTextHeight(p_field);
    int32_t t_fixed = ZVFieldGetFixedLineHeight(p_field);
    int32_t t_x0, t_y;
    ZVFieldGetTextOrigin(p_field, t_x0, t_y);
    ZVParagraph *t_head = p_field->GetCurrentParagraphs();
    ZVParagraph *t_paragraph = t_head;
    uint32_t t_number = 1;
    int32_t t_start = 0;
    // The paragraph whose height holds y; hidden paragraphs take no room and are never hit.
    for (;;)
    {
        int32_t t_height = ZVParagraphGetHeight(t_paragraph, t_head, t_fixed);
        bool t_last = t_paragraph->NextParagraph() == t_head;
        // With heights 20 and 30 from a top of 0, y 25 falls in the second paragraph, at 5 below
        // its top. A point above the text stops at the first visible paragraph.
        if (!t_paragraph->IsHidden() && (p_y < t_y + t_height || t_last))
            break;
        if (t_last)
            break;
        t_y += t_height;
        t_start += int32_t(t_paragraph->GetLength()) + 1;
        t_paragraph = t_paragraph->NextParagraph();
        t_number++;
    }
    float t_x = float(p_x - t_x0);
    int32_t t_local_y = p_y - t_y;
    bool t_ok;
    int32_t t_index = 0, t_end = 0;
    if (p_caret)
    {
        t_ok = ZVParagraphCaretAtPoint(t_paragraph, t_head, t_x, t_local_y, t_fixed, t_index);
        t_end = t_index;
    }
    else
        t_ok = ZVParagraphIndexAtPoint(t_paragraph, t_head, t_x, t_local_y, t_fixed, p_word_mode, t_index, t_end);
    // r_hit is filled in after this test, so a failed hit leaves the caller's record untouched.
    if (!t_ok)
        return false;
    r_hit.paragraph = t_paragraph;
    r_hit.paragraph_number = t_number;
    r_hit.index = t_index;
    r_hit.end = t_end;
    r_hit.paragraph_start = t_start;
    return true;
}

bool ZVFieldGetPointOfIndex(ZVField *p_field, int32_t p_index, int32_t &r_x, int32_t &r_y, int32_t &r_height)
{
    if (p_field == nullptr || !p_field->IsOpen() || p_field->GetCurrentParagraphs() == nullptr)
        return false;
    ZVFieldMeasureTextHeight(p_field);
    int32_t t_fixed = ZVFieldGetFixedLineHeight(p_field);
    int32_t t_x0, t_y;
    ZVFieldGetTextOrigin(p_field, t_x0, t_y);
    ZVParagraph *t_head = p_field->GetCurrentParagraphs();
    ZVParagraph *t_paragraph = t_head;
    int32_t t_index = std::max(0, p_index);
    // Past the text the caret stands at the end of the last paragraph.
    while (t_index > int32_t(t_paragraph->GetLength()) && t_paragraph->NextParagraph() != t_head)
    {
        // With paragraphs of 3 and 5 characters, index 6 becomes 6 - 4 = 2 in the second; index 3
        // stays at the end of the first.
        t_index -= int32_t(t_paragraph->GetLength()) + 1;
        t_y += ZVParagraphGetHeight(t_paragraph, t_head, t_fixed);
        t_paragraph = t_paragraph->NextParagraph();
    }
    float t_x;
    int32_t t_top, t_height;
    if (!ZVParagraphGetPointOfIndex(t_paragraph, t_head, t_index, t_fixed, t_x, t_top, t_height))
        return false;
    r_x = t_x0 + int32_t(t_x);
    r_y = t_y + t_top;
    r_height = t_height;
    return true;
}

int32_t ZVFieldIndexUnderPointer(ZVField *p_field)
{
    const ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    ZVFieldHit t_hit;
    if (!ZVFieldHitTest(p_field, t_mouse.mouse_x, t_mouse.mouse_y, true, false, t_hit))
        return 0;
    return t_hit.paragraph_start + t_hit.index;
}
