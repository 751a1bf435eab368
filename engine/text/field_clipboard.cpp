// A field's text on the clipboard: copies of the selected paragraphs go out pickled in a styled-text
// holder, and a styled form on the clipboard comes back in as paragraphs, so that the styles survive the
// trip from one field to another.
#include "engine/text/field_clipboard.h"

#include <algorithm>
#include <new>

#include "engine/objects/text_clipboard_services.h"
#include "engine/stacks/field_roles.h"
#include "engine/stacks/object_pickle.h"
#include "engine/stacks/stack.h"
#include "engine/text/field.h"
#include "engine/text/field_composition.h"
#include "engine/text/field_selection.h"
#include "engine/text/field_undo.h"
#include "engine/text/paragraph.h"
#include "engine/text/styled_text.h"
#include "foundation/string.h"

namespace
{

constexpr uint8_t kHilited = kZVParagraphStateSelectedFromStart | kZVParagraphStateSelectedToEnd;

int32_t ShownLength(ZVField *p_field)
{
    ZVParagraph *t_head = p_field->GetCurrentParagraphs();
    return t_head != nullptr ? std::max(0, ZVField::GetTextLength(t_head) - 1) : 0;
}

// The text length of a ring: its paragraphs and one separator between each two.
int32_t RingLength(ZVParagraph *p_ring)
{
    return p_ring != nullptr ? ZVField::GetTextLength(p_ring) - 1 : 0;
}

// Whole copies of a list field's hilited lines, one paragraph each; null when none is hilited.
bool CopyHilitedLines(ZVField *p_field, ZVParagraph *&r_ring)
{
    r_ring = nullptr;
    ZVParagraph *t_head = p_field->GetCurrentParagraphs();
    if (t_head == nullptr)
        t_head = p_field->GetParagraphs(uint32_t(0));
    if (t_head == nullptr)
        return true;
    ZVParagraph *t_paragraph = t_head;
    do
    {
        if ((t_paragraph->GetState() & kHilited) == kHilited)
        {
            ZVParagraph *t_copy = new (std::nothrow) ZVParagraph(*t_paragraph);
            if (t_copy == nullptr || t_copy->GetText() == nullptr)
            {
                delete t_copy;
                ZVParagraphListDelete(r_ring);
                r_ring = nullptr;
                return false;
            }
            t_copy->SetOwner(p_field);
            t_copy->SetSelection(kZVParagraphIndexNone, kZVParagraphIndexNone);
            t_copy->SetState(uint8_t(t_copy->GetState() & ~kHilited));
            t_copy->SetCaret(kZVParagraphIndexNone);
            t_copy->AppendTo(r_ring);
        }
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != t_head);
    return true;
}

// A holder of the ring (taken), pickled.
bool PickleRing(ZVParagraph *p_ring, ZVDataRef &r_pickle)
{
    ZVStyledText t_holder;
    t_holder.SetParagraphs(p_ring);
    return ZVObjectPickleToData(&t_holder, nullptr, r_pickle);
}

} // namespace

bool ZVFieldTakesPaste(ZVField *p_field)
{
    if (p_field->GetFlag(kZVFieldFlagLockText) || p_field->IsListField() || !p_field->IsOpen())
        return false;
    ZVStack *t_stack = ZVStackFromObject(p_field->GetStack().Get());
    return t_stack == nullptr || !t_stack->GetCantModify();
}

bool ZVFieldPickleRange(ZVField *p_field, int32_t p_start, int32_t p_end, ZVDataRef &r_pickle)
{
    ZVParagraph *t_ring = nullptr;
    if (p_end <= p_start || !ZVFieldCopyParagraphRange(p_field, p_start, p_end, t_ring) || t_ring == nullptr)
        return false;
    return PickleRing(t_ring, r_pickle);
}

bool ZVFieldPickleSelection(ZVField *p_field, ZVDataRef &r_pickle)
{
    if (p_field->IsListField())
    {
        ZVParagraph *t_ring = nullptr;
        return CopyHilitedLines(p_field, t_ring) && t_ring != nullptr && PickleRing(t_ring, r_pickle);
    }
    int32_t t_start = 0, t_end = 0;
    return ZVFieldGetSelectionRange(p_field, t_start, t_end) && ZVFieldPickleRange(p_field, t_start, t_end, r_pickle);
}

ZVParagraph *ZVFieldParagraphsOfPickle(ZVField *p_field, ZVDataRef p_pickle)
{
    ZVObjectPickleResult t_result;
    if (p_pickle == nullptr || !ZVObjectPickleRead(p_pickle, p_field->GetStack().Get(), t_result))
        return nullptr;
    ZVParagraph *t_ring = nullptr;
    bool t_found = false;
    for (uint32_t i = 0; i < t_result.count; i++)
    {
        ZVStyledText *t_holder = dynamic_cast<ZVStyledText *>(t_result.objects[i]);
        if (t_holder != nullptr && !t_found)
        {
            t_found = true;
            t_ring = t_holder->TakeParagraphs(p_field);
            // A holder with no paragraph stands for empty text.
            if (t_ring == nullptr)
                ZVParagraphListCreateWithText(kZVEmptyString, p_field, t_ring);
        }
        delete t_result.objects[i];
    }
    ZVObjectPickleResultFree(t_result);
    return t_ring;
}

bool ZVFieldCopySelection(ZVField *p_field)
{
    int32_t t_start = 0, t_end = 0;
    bool t_list = p_field->IsListField();
    if (!t_list && (!ZVFieldGetSelectionRange(p_field, t_start, t_end) || t_start == t_end))
        return true;
    ZVAutoRelease<ZVDataRef> t_pickle;
    if (!ZVFieldPickleSelection(p_field, t_pickle.Out()))
    {
        // A list field with no hilited line has nothing to copy.
        ZVAutoRelease<ZVStringRef> t_text;
        return t_list && p_field->CopySelectedText(t_text.Out()) && ZVStringIsEmpty(t_text.Get());
    }
    return g_zv_text_clipboard_services->put_styled(t_pickle.Get());
}

bool ZVFieldPasteParagraphs(ZVField *p_field, ZVParagraph *p_ring)
{
    if (p_ring == nullptr)
        return false;
    if (!ZVFieldTakesPaste(p_field))
    {
        ZVParagraphListDelete(p_ring);
        return false;
    }
    int32_t t_start = 0, t_end = 0;
    bool t_selection = ZVFieldGetSelectionRange(p_field, t_start, t_end);
    if (!t_selection)
        t_start = t_end = ShownLength(p_field);
    int32_t t_length = RingLength(p_ring);
    // What the paste replaces is kept for its undo step before the new paragraphs go in.
    ZVParagraph *t_removed = nullptr;
    if (!ZVFieldCopyParagraphRange(p_field, t_start, t_end, t_removed))
    {
        ZVParagraphListDelete(p_ring);
        return false;
    }
    if (!p_field->SetParagraphsOfRange(p_ring, 0, t_start, t_end, false))
    {
        ZVParagraphListDelete(t_removed);
        return false;
    }
    ZVFieldRecordReplaced(p_field, t_start, t_length, t_removed);
    p_field->SetState(kZVFieldStateTextChanged, true);
    ZVFieldSetSelection(p_field, t_start + t_length, t_start + t_length);
    ZVFieldScrollCaretIntoView(p_field);
    return true;
}

bool ZVFieldPaste(ZVField *p_field)
{
    // The paste is an edit of its own: what an input method was composing stays as typed.
    ZVFieldStopComposition(p_field, false, true);
    ZVAutoRelease<ZVDataRef> t_pickle;
    if (g_zv_text_clipboard_services->copy_styled(t_pickle.Out()))
    {
        if (ZVParagraph *t_ring = ZVFieldParagraphsOfPickle(p_field, t_pickle.Get()))
            return ZVFieldPasteParagraphs(p_field, t_ring);
    }
    ZVAutoRelease<ZVStringRef> t_text;
    if (!g_zv_text_clipboard_services->copy_text(t_text.Out()))
        return false;
    return ZVFieldPasteText(p_field, t_text.Get());
}
