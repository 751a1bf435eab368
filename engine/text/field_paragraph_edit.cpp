// Paragraph edits of the field: the text is the paragraph's own mutable string, changed in place, and the
// runs are moved with it so that they keep covering it.
#include "engine/text/field_paragraph_edit.h"

#include <new>

#include "engine/text/paragraph.h"
#include "foundation/error.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"

namespace field_edit
{
namespace
{
// Called once text and runs agree again, as the last step of an edit. It discards the old layout,
// reports the changed runs and asks for new layout; a failed edit or one with nothing to do
// returns before reaching it.
void Touched(ZVParagraph *p_paragraph)
{
    p_paragraph->ClearLayout();
    p_paragraph->MarkRunsChanged();
    p_paragraph->SetNeedsLayout(true);
}
} // namespace

bool DeleteRange(ZVParagraph *p_paragraph, int32_t p_start, int32_t p_end)
{
    int32_t t_length = int32_t(p_paragraph->GetLength());
    if (p_start < 0)
        p_start = 0;
    if (p_end > t_length)
        p_end = t_length;
    // A range that is empty after clamping counts as success and leaves the paragraph unmarked.
    if (p_start >= p_end)
        return true;
    int32_t t_count = p_end - p_start;
    ZVBlock *t_head = p_paragraph->GetRuns();
    if (t_head != nullptr)
    {
        ZVBlock *t_run = t_head;
        do
        {
            int32_t t_rs = t_run->GetStart(), t_re = t_run->GetEnd();
            // Each run end is mapped by itself: before the range it stays, inside it falls to
            // p_start, behind it moves back by t_count. Deleting [2,5) turns run [0,3) into [0,2),
            // [3,8) into [2,5) and [3,4) into the empty [2,2).
            int32_t t_ns = t_rs < p_start ? t_rs : (t_rs < p_end ? p_start : t_rs - t_count);
            int32_t t_ne = t_re <= p_start ? t_re : (t_re <= p_end ? p_start : t_re - t_count);
            t_run->SetRange(t_ns, t_ne - t_ns);
            t_run = t_run->NextRun();
        } while (t_run != t_head);
    }
    if (!ZVStringRemove(p_paragraph->GetText(), ZVRangeMake(uint32_t(p_start), uint32_t(t_count))))
        return false;
    // Emptied runs are dropped here and not in the loop above, which still needs the ring intact
    // to find its way back to the head.
    p_paragraph->RemoveEmptyRuns(nullptr);
    int32_t t_caret = p_paragraph->GetCaret();
    if (t_caret != kZVParagraphIndexNone)
    {
        // With [2,5) deleted, a caret at 7 goes to 4, one at 3 goes to 2, and one at 2 stays.
        if (t_caret >= p_end)
            t_caret -= t_count;
        else if (t_caret > p_start)
            t_caret = p_start;
        p_paragraph->SetCaret(t_caret);
    }
    Touched(p_paragraph);
    return true;
}

bool InsertPlain(ZVParagraph *p_paragraph, int32_t p_index, ZVStringRef p_text)
{
    int32_t t_length = int32_t(p_paragraph->GetLength());
    int32_t t_count = int32_t(ZVStringGetLength(p_text));
    // Text that would pass the longest paragraph is cut to the room left, and the call still
    // reports success.
    if (t_count > kZVParagraphMaxLength - t_length)
        t_count = kZVParagraphMaxLength - t_length;
    if (t_count <= 0)
        return true;
    if (p_index < 0)
        p_index = 0;
    if (p_index > t_length)
        p_index = t_length;
    ZVBlock *t_target = p_paragraph->RunAt(p_index, true, false);
    ZVBlock *t_head = p_paragraph->GetRuns();
    if (t_target == nullptr || t_head == nullptr)
        return false;
    bool t_after = false;
    ZVBlock *t_run = t_head;
    do
    {
        // Runs are walked in text order: those before the target stay, the target grows, and those
        // behind it shift. Inserting 3 units into the first of [0,4) and [4,6) gives [0,7) and
        // [7,9).
        if (t_run == t_target)
        {
            t_run->SetRange(t_run->GetStart(), t_run->GetSize() + t_count);
            t_after = true;
        }
        else if (t_after)
            t_run->SetRange(t_run->GetStart() + t_count, t_run->GetSize());
        t_run = t_run->NextRun();
    } while (t_run != t_head);
    ZVAutoRelease<ZVStringRef> t_piece;
    // Inserts just the t_count units the runs were grown by, so a text cut above still matches
    // them.
    if (!ZVStringCopySubstring(p_text, ZVRangeMake(0, uint32_t(t_count)), t_piece.Out()) ||
        !ZVStringInsert(p_paragraph->GetText(), uint32_t(p_index), t_piece.Get()))
        return false;
    int32_t t_caret = p_paragraph->GetCaret();
    // A caret exactly at the insertion point also moves, ending up behind the new text.
    if (t_caret != kZVParagraphIndexNone && t_caret >= p_index)
        p_paragraph->SetCaret(t_caret + t_count);
    Touched(p_paragraph);
    return true;
}

ZVParagraph *SplitAt(ZVParagraph *p_paragraph, int32_t p_index)
{
    int32_t t_length = int32_t(p_paragraph->GetLength());
    if (p_index < 0)
        p_index = 0;
    if (p_index > t_length)
        p_index = t_length;
    // Splitting copies the whole paragraph and trims both halves, so attributes and runs come
    // along with the copy. "hello" split at 2 leaves "he" here and "llo" in the new one.
    ZVParagraph *t_new = new (std::nothrow) ZVParagraph(*p_paragraph);
    if (t_new == nullptr)
        return nullptr;
    // The second half gets index 0 in place of a repeat of the first half's number.
    if (t_new->HasListIndex())
        t_new->SetListIndex(0);
    if (!DeleteRange(t_new, 0, p_index) || !DeleteRange(p_paragraph, p_index, t_length))
    {
        delete t_new;
        return nullptr;
    }
    t_new->SetCaret(0);
    int32_t t_caret = p_paragraph->GetCaret();
    if (t_caret != kZVParagraphIndexNone && t_caret > p_index)
        t_new->SetCaret(t_caret - p_index);
    if (p_paragraph->IsOpen())
        t_new->Open(p_paragraph->GetFieldFont());
    // Linking comes last, so a failure above can delete the copy without touching the ring.
    p_paragraph->InsertAfter(t_new);
    return t_new;
}

bool JoinNext(ZVParagraph *p_paragraph, bool p_keep_own, int32_t p_limit)
{
    ZVParagraph *t_next = p_paragraph->NextParagraph();
    // In a ring a lone paragraph is its own next, so there is nothing to join.
    if (t_next == p_paragraph)
        return false;
    int32_t t_join = int32_t(p_paragraph->GetLength());
    int32_t t_add = int32_t(t_next->GetLength());
    // Cutting the next paragraph short would drop its text: the join is refused and both stay as they are,
    // with the error a string gives when it would grow past its longest.
    if (t_add > p_limit - t_join)
        return ZVErrorThrowOutOfMemory();
    if (!p_keep_own && t_join == 0 && t_next->HasAttributes())
        p_paragraph->CopyAttributesFrom(t_next);
    ZVBlock *t_head = t_next->GetRuns();
    if (t_head != nullptr && t_add > 0)
    {
        ZVBlock *t_run = t_head;
        do
        {
            if (t_run->GetStart() < t_add && t_run->GetSize() > 0)
            {
                ZVBlock *t_copy = new (std::nothrow) ZVBlock(*t_run);
                if (t_copy == nullptr)
                    return false;
                // A run reaching past the text's end is clipped, so the copied runs cover no more
                // than the appended text.
                int32_t t_size = t_run->GetEnd() > t_add ? t_add - t_run->GetStart() : t_run->GetSize();
                t_copy->SetParagraph(p_paragraph);
                // Positions shift by the old length here: with t_join 5, run [0,3) becomes [5,8).
                t_copy->SetRange(t_run->GetStart() + t_join, t_size);
                // The last run is looked up again for each copy, which keeps the copies in their
                // original order.
                p_paragraph->GetLastRun()->InsertAfter(t_copy);
                if (p_paragraph->IsOpen())
                    t_copy->Open(p_paragraph->GetFieldFont());
            }
            t_run = t_run->NextRun();
        } while (t_run != t_head);
    }
    if (t_add > 0 &&
        !ZVStringAppendSubstring(p_paragraph->GetText(), t_next->GetText(), ZVRangeMake(0, uint32_t(t_add))))
        return false;
    delete t_next;
    // An empty paragraph still had a run of its own; now that others cover the text, it can go.
    p_paragraph->RemoveEmptyRuns(nullptr);
    // The caret lands on the seam, between the old text and the appended text.
    p_paragraph->SetCaret(t_join);
    Touched(p_paragraph);
    return true;
}
} // namespace field_edit
