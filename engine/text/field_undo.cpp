// The field's undo steps (kinds 4 deleted text, 5 deleted text restored, 6 inserted text, 7 text moved
// within the field), their records
// holding paragraph copies owned by the field.
#include "engine/text/field_undo.h"

#include <algorithm>
#include <new>

#include "engine/objects/undo_list.h"
#include "engine/stacks/card.h"
#include "engine/stacks/field_roles.h"
#include "engine/text/field.h"
#include "engine/text/field_paragraph_edit.h"
#include "engine/text/field_selection.h"
#include "engine/text/paragraph.h"
#include "foundation/string.h"

namespace
{

// The values must stay consecutive: Undo tests for its own kinds as the span kDeleted to kMoved,
// and ZVFieldForgetUndoBefore for the kinds it may keep as kDeleted to kInserted.
constexpr uint32_t kDeleted = 4;
constexpr uint32_t kRestored = 5;
constexpr uint32_t kInserted = 6;
constexpr uint32_t kMoved = 7;

ZVParagraph *ParagraphsOf(ZVUndoRecord *p_record)
{
    return static_cast<ZVParagraph *>(p_record->nodes);
}

// The length of a ring's text: its paragraphs and the separators between them.
int32_t RingLength(ZVParagraph *p_ring)
{
    // The subtraction drops the separator counted after the last paragraph, so "abc" and "de" give
    // 6. A null ring is an empty text, which lets records without paragraphs go through the same
    // arithmetic.
    return p_ring != nullptr ? ZVField::GetTextLength(p_ring) - 1 : 0;
}

int32_t ShownLength(ZVField *p_field)
{
    ZVParagraph *t_head = p_field->GetCurrentParagraphs();
    return t_head != nullptr ? std::max(0, ZVField::GetTextLength(t_head) - 1) : 0;
}

} // namespace

bool ZVFieldCopyParagraphRange(ZVField *p_field, int32_t p_start, int32_t p_end, ZVParagraph *&r_ring)
{
    r_ring = nullptr;
    ZVParagraph *t_head = p_field->GetCurrentParagraphs();
    if (t_head == nullptr || p_end <= p_start)
        return true;
    ZVParagraph *t_paragraph = t_head;
    int32_t t_base = 0;
    // A start that falls on a separator stays with the paragraph before it. With "abc" and "de",
    // the range [3, 4) yields an empty tail of the first and an empty head of the second: two
    // empty paragraphs that stand for the one separator.
    while (p_start > t_base + int32_t(t_paragraph->GetLength()) && t_paragraph->NextParagraph() != t_head)
    {
        t_base += int32_t(t_paragraph->GetLength()) + 1;
        t_paragraph = t_paragraph->NextParagraph();
    }
    ZVParagraph *t_ring = nullptr;
    for (;;)
    {
        int32_t t_length = int32_t(t_paragraph->GetLength());
        ZVParagraph *t_copy = new (std::nothrow) ZVParagraph(*t_paragraph);
        if (t_copy == nullptr || t_copy->GetText() == nullptr)
        {
            delete t_copy;
            ZVParagraphListDelete(t_ring);
            return false;
        }
        t_copy->SetOwner(p_field);
        // The copy starts with the selection and caret of the shown paragraph, which mean nothing
        // in a stored ring, so both are cleared.
        t_copy->SetSelection(kZVParagraphIndexNone, kZVParagraphIndexNone);
        int32_t t_from = std::max(0, p_start - t_base), t_to = std::min(t_length, p_end - t_base);
        // The tail goes first, because deleting the head would shift the offsets t_to and t_length
        // refer to.
        if (!field_edit::DeleteRange(t_copy, t_to, t_length) || !field_edit::DeleteRange(t_copy, 0, t_from))
        {
            delete t_copy;
            ZVParagraphListDelete(t_ring);
            return false;
        }
        t_copy->SetCaret(kZVParagraphIndexNone);
        t_copy->AppendTo(t_ring);
        // The range goes on past this paragraph's separator into the next one.
        if (p_end <= t_base + t_length || t_paragraph->NextParagraph() == t_head)
            break;
        t_base += t_length + 1;
        t_paragraph = t_paragraph->NextParagraph();
    }
    r_ring = t_ring;
    return true;
}

namespace
{

bool CopyRange(ZVField *p_field, int32_t p_start, int32_t p_end, ZVParagraph *&r_ring)
{
    return ZVFieldCopyParagraphRange(p_field, p_start, p_end, r_ring);
}

ZVCard *CardOf(ZVObject *p_control)
{
    ZVObject *t_owner = p_control->GetOwner();
    while (t_owner != nullptr && t_owner->GetType() != kZVChunkTypeCard)
        t_owner = t_owner->GetOwner();
    return ZVCardCast(t_owner);
}

// Puts the ring (taken) in place of [start, end), or removes the range without a ring.
bool ReplaceRange(ZVField *p_field, int32_t p_start, int32_t p_end, ZVParagraph *p_ring)
{
    // Ownership of the ring passes with this call, so callers don't touch it again even when the
    // answer is false. Without a ring, an empty range needs no edit and counts as success.
    if (p_ring != nullptr)
        return p_field->SetParagraphsOfRange(p_ring, 0, p_start, p_end, false);
    if (p_end <= p_start)
        return true;
    return p_field->ReplaceTextOfRange(0, p_start, p_end, kZVEmptyString, true, 1);
}

} // namespace

void ZVFieldForgetUndo(ZVField *p_field)
{
    if (g_undo_list.GetObject() == p_field)
        g_undo_list.FreeAll();
}

void ZVFieldForgetUndoBefore(ZVField *p_field, int32_t p_index)
{
    if (g_undo_list.GetObject() != p_field)
        return;
    ZVUndoRecord *t_last = g_undo_list.GetRecord();
    // Only a step on the same card's text that ends at or before the edit keeps its indices. One
    // with index 5 and length 3 survives an edit at 8 but not one at 7. Restored and moved steps
    // are dropped wherever the edit lies.
    if (t_last->kind < kDeleted || t_last->kind > kInserted || t_last->part != p_field->ResolveCardId(0) ||
        p_index < t_last->index + t_last->length)
        g_undo_list.FreeAll();
}

bool ZVFieldRecordEdit(ZVField *p_field, int32_t p_start, int32_t p_end, int32_t p_length, bool p_typing)
{
    if (p_end < p_start)
        std::swap(p_start, p_end);
    uint32_t t_part = p_field->ResolveCardId(0);
    ZVUndoRecord *t_last = g_undo_list.GetObject() == p_field ? g_undo_list.GetRecord() : nullptr;
    // Typing one unit at 5 records index 5, length 1; the next unit arrives at 6, which is 5 + 1,
    // and the length becomes 2. A deleted step has length 0, so typing continues it at the very
    // index of the deletion, and its paragraphs remain what undoing brings back.
    if (p_typing && p_start == p_end && t_last != nullptr && t_last->part == t_part &&
        (t_last->kind == kDeleted || t_last->kind == kInserted) && t_last->index + t_last->length == p_start)
    {
        // A deleted step becomes the insertion that replaced what it deleted.
        t_last->kind = kInserted;
        t_last->length += p_length;
        return true;
    }
    // The old steps go before anything that can fail, so a failure leaves an empty list and not a
    // step whose indices the coming edit makes stale.
    g_undo_list.FreeAll();
    if (p_length == 0 && p_start == p_end)
        return true;
    ZVParagraph *t_taken = nullptr;
    ZVUndoRecord *t_record = nullptr;
    // The copy has to be made now, while the text about to be replaced is still in the field.
    if (!CopyRange(p_field, p_start, p_end, t_taken) ||
        !ZVUndoRecordCreate(p_length == 0 ? kDeleted : kInserted, 0, 0, t_record))
    {
        ZVParagraphListDelete(t_taken);
        return false;
    }
    t_record->nodes = t_taken;
    t_record->index = p_start;
    t_record->length = p_length;
    t_record->part = t_part;
    return g_undo_list.SaveUndo(p_field, t_record);
}

// The removed ring belongs to this function from the call on: it ends up in the record, or is
// freed when no record can be made.
bool ZVFieldRecordReplaced(ZVField *p_field, int32_t p_start, int32_t p_length, ZVParagraph *p_removed)
{
    g_undo_list.FreeAll();
    ZVUndoRecord *t_record = nullptr;
    if (!ZVUndoRecordCreate(kInserted, 0, 0, t_record))
    {
        ZVParagraphListDelete(p_removed);
        return false;
    }
    t_record->nodes = p_removed;
    t_record->index = p_start;
    t_record->length = p_length;
    t_record->part = p_field->ResolveCardId(0);
    return g_undo_list.SaveUndo(p_field, t_record);
}

bool ZVFieldRecordMove(ZVField *p_field, int32_t p_to, int32_t p_from, int32_t p_length)
{
    g_undo_list.FreeAll();
    ZVParagraph *t_moved = nullptr;
    ZVUndoRecord *t_record = nullptr;
    // The move is already done, so the text is copied from where it now stands. Moving "ab" to the
    // end of "abcdef" gives "cdefab", recorded with p_to 4, p_from 0 and length 2.
    if (!CopyRange(p_field, p_to, p_to + p_length, t_moved) || !ZVUndoRecordCreate(kMoved, 0, 0, t_record))
    {
        ZVParagraphListDelete(t_moved);
        return false;
    }
    t_record->nodes = t_moved;
    t_record->index = p_to;
    t_record->old_index = p_from;
    t_record->length = p_length;
    t_record->part = p_field->ResolveCardId(0);
    return g_undo_list.SaveUndo(p_field, t_record);
}

void ZVField::Undo(ZVUndoRecord *p_record)
{
    if (p_record->kind < kDeleted || p_record->kind > kMoved)
    {
        ZVControl::Undo(p_record);
        return;
    }
    // A step of a closed field, of another card's text or of text changed since cannot be replayed where
    // it was made.
    int32_t t_start = p_record->index;
    // The bounds test keeps the replay inside the text as it is now: index 4 with length 2 needs
    // at least 6 units shown. A refused step leaves the record as it was.
    if (!IsOpen() || ResolveCardId(0) != p_record->part || t_start < 0 ||
        t_start + p_record->length > ShownLength(this))
        return;
    ZVCard *t_card = CardOf(this);
    if (t_card != nullptr && t_card->GetKeyboardFocusedObject() != this)
        t_card->SetKeyboardFocus(this);
    switch (p_record->kind)
    {
    // This kind undoes and redoes by swapping. If "cat" replaced "mouse" at 10, the first pass
    // restores "mouse", keeps "cat" and sets the length to 5; the next pass swaps them back, so
    // the kind never changes.
    case kInserted:
    {
        // The text put there goes, what it replaced comes back, and the record keeps the text removed.
        ZVParagraph *t_removed = nullptr;
        if (!CopyRange(this, t_start, t_start + p_record->length, t_removed))
            return;
        ZVParagraph *t_back = ParagraphsOf(p_record);
        int32_t t_back_length = RingLength(t_back);
        // The ring is about to be given away, so the record lets go of it first; otherwise it
        // would still point at paragraphs it no longer owns if the replacement failed.
        p_record->nodes = nullptr;
        if (!ReplaceRange(this, t_start, t_start + p_record->length, t_back))
        {
            ZVParagraphListDelete(t_removed);
            return;
        }
        p_record->nodes = t_removed;
        p_record->length = t_back_length;
        ZVFieldSetSelection(this, t_start, t_start + t_back_length);
        break;
    }
    case kDeleted:
    {
        // The deleted text comes back selected; the record keeps it to delete it again.
        ZVParagraph *t_copy = nullptr;
        // The field takes the ring it is given, so it gets a copy and the record's own paragraphs
        // stay for the next undo after the text is deleted again.
        if (p_record->nodes != nullptr && !ZVParagraphListCopy(ParagraphsOf(p_record), this, t_copy))
            return;
        int32_t t_length = RingLength(t_copy);
        if (!ReplaceRange(this, t_start, t_start, t_copy))
            return;
        p_record->kind = kRestored;
        p_record->length = t_length;
        ZVFieldSetSelection(this, t_start, t_start + t_length);
        break;
    }
    case kMoved:
    {
        // The moved text goes back where it was taken from, and the record keeps it to move it again.
        ZVParagraph *t_taken = nullptr;
        if (!CopyRange(this, t_start, t_start + p_record->length, t_taken))
            return;
        if (!ReplaceRange(this, t_start, t_start + p_record->length, nullptr))
        {
            ZVParagraphListDelete(t_taken);
            return;
        }
        // The old index counts the text without the moved part, so it is clamped only after that
        // part has been removed. For "cdefab" the removal leaves "cdef", and "ab" goes back in at
        // 0.
        int32_t t_back = std::clamp(p_record->old_index, 0, ShownLength(this));
        ZVParagraph *t_text = ParagraphsOf(p_record);
        int32_t t_length = RingLength(t_text);
        p_record->nodes = nullptr;
        if (t_text != nullptr && !ReplaceRange(this, t_back, t_back, t_text))
        {
            ZVParagraphListDelete(t_taken);
            return;
        }
        p_record->nodes = t_taken;
        p_record->length = t_length;
        // Exchanging the two indices turns the record into the opposite move: index 0 and old
        // index 4 in the same example, so the next undo carries "ab" to the end again.
        p_record->old_index = t_start;
        p_record->index = t_back;
        ZVFieldSetSelection(this, t_back, t_back + t_length);
        break;
    }
    // Deleting again needs no new copy, since the record has kept the paragraphs since the first
    // deletion. Length 0 makes the bounds test and typing treat it as a fresh deleted step.
    case kRestored:
        if (!ReplaceRange(this, t_start, t_start + p_record->length, nullptr))
            return;
        p_record->kind = kDeleted;
        p_record->length = 0;
        ZVFieldSetSelection(this, t_start, t_start);
        break;
    }
    // Failed steps return before this point, so the changed state, the scrolling and the signal
    // come only with a completed replay, after the selection is set.
    SetState(kZVFieldStateTextChanged, true);
    ZVFieldScrollCaretIntoView(this);
    SignalTextChanged();
}
