/*
 * Keeps two file-wide handles, one for the click field and one for the selected field, and reads
 * and writes a field's selection as offsets over its whole text. The getters answer null for a
 * closed object, though its handle stays set. Both range functions walk the paragraph ring with
 * the same running base, so offsets written by one match those read by the other.
 */
#include "engine/stacks/field_roles.h"

#include <algorithm>

#include "engine/objects/object.h"
#include "engine/objects/object_handle.h"
#include "engine/text/field.h"
#include "engine/text/paragraph.h"

namespace
{

ZVObjectHandle s_click_field;
ZVObjectHandle s_selected_field;

ZVObject *OpenOrNone(const ZVObjectHandle &p_handle)
{
    ZVObject *t_object = p_handle.Get();
    return t_object != nullptr && t_object->IsOpen() ? t_object : nullptr;
}

} // namespace

ZVObject *ZVFieldRolesGetClickField()
{
    return OpenOrNone(s_click_field);
}

void ZVFieldRolesSetClickField(ZVObject *p_field)
{
    s_click_field.Set(p_field);
}

ZVObject *ZVFieldRolesGetSelectedField()
{
    return OpenOrNone(s_selected_field);
}

// Setting the same field again keeps its selection; null clears the old field's selection and
// empties the role. The old field is read straight from the handle, so a closed one is unselected
// too.
void ZVFieldRolesSetSelectedField(ZVObject *p_field)
{
    ZVObject *t_old = s_selected_field.Get();
    if (t_old != nullptr && t_old != p_field)
        if (ZVField *t_field = ZVFieldCast(t_old))
            t_field->Unselect(false, false);
    s_selected_field.Set(p_field);
}

bool ZVFieldGetSelectionRange(ZVField *p_field, int32_t &r_start, int32_t &r_end)
{
    ZVParagraph *t_head = p_field->GetCurrentParagraphs();
    if (t_head == nullptr)
        return false;
    bool t_any = false;
    int32_t t_base = 0;
    ZVParagraph *t_paragraph = t_head;
    do
    {
        int32_t t_from = t_paragraph->GetSelectionStart(), t_to = t_paragraph->GetSelectionEnd();
        if (t_from != kZVParagraphIndexNone && t_to != kZVParagraphIndexNone)
        {
            // Only the first selected part sets the start, while each later part moves the end;
            // with no part, neither output is written.
            if (!t_any)
                r_start = t_base + t_from;
            r_end = t_base + t_to;
            t_any = true;
        }
        t_base += int32_t(t_paragraph->GetLength()) + 1;
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != t_head);
    return t_any;
}

void ZVFieldSetSelectionRange(ZVField *p_field, int32_t p_start, int32_t p_end)
{
    ZVParagraph *t_head = p_field->GetCurrentParagraphs();
    if (t_head == nullptr)
        return;
    int32_t t_length = std::max(0, ZVField::GetTextLength(t_head) - 1);
    p_start = std::clamp(p_start, 0, t_length);
    // The start must be clamped first, as it is the lower bound here: a reversed range such as 5
    // to 2 becomes an insertion point at 5.
    p_end = std::clamp(p_end, p_start, t_length);
    bool t_placed = false;
    int32_t t_base = 0;
    ZVParagraph *t_paragraph = t_head;
    do
    {
        int32_t t_size = int32_t(t_paragraph->GetLength());
        // A paragraph takes its part of the range; a range that ends just past a paragraph's end (its
        // separator included) leaves an empty part at the next paragraph's start, so the end reads back.
        bool t_meets = !t_placed || p_start != p_end ? p_start <= t_base + t_size && p_end >= t_base : false;
        if (t_meets)
        {
            // With paragraphs "abc" and "de" the bases are 0 and 4, so the range 1 to 5 is stored
            // as 1 to 3 and 0 to 1.
            t_paragraph->SetSelection(std::max(0, p_start - t_base), std::min(t_size, p_end - t_base));
            t_placed = true;
        }
        else
            t_paragraph->SetSelection(kZVParagraphIndexNone, kZVParagraphIndexNone);
        t_base += t_size + 1;
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != t_head);
}
