// The find command's search of a field's text, the found text it marks, and the sort command's reordering
// of a field's lines.
#include <new>

#include "engine/script/exec_context.h"
#include "engine/stacks/card.h"
#include "engine/stacks/find_mode.h"
#include "engine/stacks/sort_services.h"
#include "engine/text/field.h"
#include "engine/text/paragraph.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

namespace
{
// White space separates in either setting, punctuation only when p_punctuation is true.
// AcceptMatch leaves punctuation out just before a match in the whole and word modes, so there a
// match right after punctuation is refused while one right before punctuation is accepted.
bool Separates(codepoint_t p_char, bool p_punctuation)
{
    return ZVParagraph::IsWhiteSpace(p_char) || (p_punctuation && ZVParagraph::IsPunctuation(p_char));
}

// Where a match in a paragraph's text is accepted, and the end of the text it finds; false: try further on.
bool AcceptMatch(const ZVParagraph *p_paragraph, uint32_t p_mode, int32_t p_start, int32_t p_end, int32_t &r_end)
{
    int32_t t_length = int32_t(p_paragraph->GetLength());
    r_end = p_end;
    switch (p_mode)
    {
    case kZVFindModeNormal:
    {
        // The test for 0 comes first, so PreviousCodePoint is not asked for anything before the
        // text.
        if (p_start != 0 && !Separates(p_paragraph->CodePointAt(p_paragraph->PreviousCodePoint(p_start)), true))
            return false;
        // The whole word the match begins.
        int32_t t_end = p_end;
        // Grows the found text to the end of its word: "hel" in "say hello you" matches 4 to 7 and
        // is reported as 4 to 9. A match already followed by a separator keeps its end.
        while (t_end < t_length && !Separates(p_paragraph->CodePointAt(t_end), true))
            t_end = p_paragraph->NextCodePoint(t_end);
        r_end = t_end;
        return true;
    }
    case kZVFindModeWhole:
    case kZVFindModeWord:
        if (p_start != 0 && !Separates(p_paragraph->CodePointAt(p_paragraph->PreviousCodePoint(p_start)), false))
            return false;
        // The end of the text counts as a separator, and on this side punctuation does too.
        return p_end >= t_length || Separates(p_paragraph->CodePointAt(p_end), true);
    default:
        return true;
    }
}
} // namespace

// Goes round the paragraph ring once and searches each paragraph's text on its own, so a match
// cannot span two paragraphs. With p_mark the search goes on from the end of the text already
// found and stores the new range; without it the search starts at 0 and leaves the found range
// alone. It does not wrap round to the start.
bool ZVField::Find(ZVExecContext &x_context, uint32_t p_card_id, uint32_t p_mode, ZVStringRef p_text, bool p_mark)
{
    if (m_contents == nullptr || GetFlag(kZVFieldFlagDontSearch) || p_text == nullptr || ZVStringIsEmpty(p_text))
        return false;
    StoreCurrentParagraphs();
    uint32_t t_id = ResolveCardId(p_card_id);
    ZVCardContent *t_record = FindCardContent(t_id, false);
    if (t_record == nullptr)
        return false;
    ZVParagraph *t_first = t_record->GetParagraphs(this);
    if (t_first == nullptr)
        return false;
    int32_t t_from = p_mark && HasFoundText() ? m_found_start + m_found_length : 0;
    ZVStringOptions t_options = x_context.GetStringComparisonOptions();
    // Index in the whole text of the current paragraph's first unit; each paragraph adds its
    // length and one separator.
    int32_t t_offset = 0;
    ZVParagraph *t_paragraph = t_first;
    do
    {
        int32_t t_length = int32_t(t_paragraph->GetLength());
        // With t_from 12, a paragraph at offset 10 is searched from its index 2 and the ones after
        // it from 0. The loop condition below passes over paragraphs that end before t_from.
        int32_t t_at = t_from > t_offset ? t_from - t_offset : 0;
        ZVStringRef t_text = t_paragraph->GetText();
        while (t_at <= t_length && t_from <= t_offset + t_length)
        {
            ZVRange t_found;
            if (!ZVStringFind(t_text, ZVRangeMake(uint32_t(t_at), uint32_t(t_length - t_at)), p_text, t_options,
                              t_found))
                break;
            int32_t t_start = int32_t(t_found.offset);
            int32_t t_end = 0;
            if (AcceptMatch(t_paragraph, p_mode, t_start, t_start + int32_t(t_found.length), t_end))
            {
                if (p_mark)
                {
                    if (ZVFindGetFoundField() != this)
                        ZVFindSetFoundField(this);
                    m_found_start = t_offset + t_start;
                    m_found_length = t_end - t_start;
                    if (IsOpen())
                        Redraw();
                }
                return true;
            }
            // A refused match is retried one code point after its start, not after its end, so
            // overlapping matches get their turn. Finding the whole words "a a" in "ba a a"
            // refuses the match at 1, because "b" stands before it, and accepts the one at 3.
            t_at = t_paragraph->NextCodePoint(t_start);
            // At the end of the text the index may not move on; leaving here keeps the loop from
            // repeating the same match.
            if (t_at <= t_start)
                break;
        }
        t_offset += t_length + 1;
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != t_first);
    return false;
}

void ZVField::ClearFound()
{
    if (!HasFoundText())
        return;
    m_found_start = 0;
    m_found_length = 0;
    // Another field may hold the found text by now, and then the shared state must stay as it is.
    if (ZVFindGetFoundField() == this)
        ZVFindClearFound();
    if (IsOpen())
        Redraw();
}

void ZVField::ScrollToFound()
{
    if (!HasFoundText() || !IsOpen())
        return;
    // Which line the middle of the found text lies on needs layout; until then the field shows its top.
    int32_t t_middle = m_found_start + m_found_length / 2;
    // Both ends are the middle, so one position is looked up: text found at 40 with length 6 gives
    // 43.
    int32_t t_start = t_middle, t_end = t_middle;
    m_focus_paragraph = ParagraphAtIndex(m_paragraphs, t_start, t_end, nullptr);
    Redraw();
}

// Answers the found range, or in line mode the range of the paragraph it starts in. Ranges are
// half open and count over the whole text.
bool ZVField::GetFoundRange(bool p_line_mode, bool p_include_return, int32_t &r_start, int32_t &r_end)
{
    if (!HasFoundText())
        return false;
    r_start = m_found_start;
    r_end = m_found_start + m_found_length;
    if (!p_line_mode)
        return true;
    ZVParagraph *t_first = GetParagraphs(0);
    if (t_first == nullptr)
        return false;
    int32_t t_offset = 0;
    ZVParagraph *t_paragraph = t_first;
    do
    {
        int32_t t_length = int32_t(t_paragraph->GetLength());
        // The first paragraph whose end reaches the found start holds it. In lines of 2, 3 and 1
        // characters, a start of 4 lies in the second, which gives 3 to 6, or 3 to 7 with its
        // return.
        if (m_found_start <= t_offset + t_length)
        {
            r_start = t_offset;
            r_end = t_offset + t_length;
            // The last paragraph has no return after it, so its range is not widened.
            if (p_include_return && t_paragraph->NextParagraph() != t_first)
                r_end += 1;
            return true;
        }
        t_offset += t_length + 1;
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != t_first);
    return true;
}

// Sorts in one of two ways: lines are sorted by relinking the paragraphs themselves, so they keep
// their formatting, while the other units go through plain text that is written back as a whole.
bool ZVField::Sort(ZVExecContext &x_context, uint32_t p_card_id, uint32_t p_chunk_type, bool p_descending,
                   uint32_t p_sort_type, ZVExpression *p_key)
{
    uint32_t t_id = ResolveCardId(p_card_id);
    if (p_chunk_type != kZVSortUnitNone && p_chunk_type != kZVSortUnitLine && p_chunk_type != 62)
    {
        ZVAutoRelease<ZVStringRef> t_text, t_sorted;
        if (!ExportText(t_id, 0, INT32_MAX, t_text.Out()))
            return false;
        g_zv_sort_services->sort_text(x_context, t_text.Get(), p_chunk_type, !p_descending, p_sort_type, p_key,
                                      t_sorted.Out());
        if (x_context.HasError() || t_sorted.Get() == nullptr)
            return false;
        return SetPlainText(t_id, t_sorted.Get(), false);
    }
    StoreCurrentParagraphs();
    ZVCardContent *t_record = FindCardContent(t_id, true);
    if (t_record == nullptr)
        return false;
    ZVParagraph *t_first = t_record->GetParagraphs(this);
    if (t_first == nullptr)
        return false;
    uint32_t t_count = ZVParagraphListGetCount(t_first);
    // A final empty line (the text ends with a return) stays last.
    ZVParagraph *t_kept = t_first->PrevParagraph();
    // Three paragraphs "b", "a" and an empty one sort as two. A field's sole paragraph is not set
    // aside, since it is also the first.
    if (t_kept != t_first && t_kept->IsEmpty())
        t_count -= 1;
    else
        t_kept = nullptr;
    if (t_count < 2)
        return true;
    ZVSortItem *t_items = nullptr;
    if (!ZVMemoryNewArray(t_count, t_items))
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    // Passed to add_item and not changed by this loop; comparing it with t_count afterwards tells
    // whether each paragraph got its item.
    uint32_t t_made = 0;
    ZVParagraph *t_paragraph = t_first;
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (!t_paragraph->CopyText(t_text.Out()))
            break;
        ZVParagraph *t_next = t_paragraph->NextParagraph();
        g_zv_sort_services->add_item(x_context, t_items, t_made, p_sort_type, t_text.Get(), p_key, t_paragraph);
        if (x_context.HasError())
            break;
        t_paragraph = t_next;
    }
    // Nothing has been relinked yet, so giving up here leaves the field in its old order. The keys
    // of the items made so far are released before their array goes.
    if (t_made != t_count)
    {
        for (uint32_t i = 0; i < t_made; i++)
            ZVValueRelease(t_items[i].key);
        ZVMemoryDeleteArray(t_items);
        return false;
    }
    g_zv_sort_services->sort_items(t_items, t_count, p_descending ? kZVSortDescending : kZVSortAscending, p_sort_type,
                                   x_context.GetStringComparisonOptions());
    // Relink in the sorted order, the kept empty line last.
    ZVParagraph *t_ring = nullptr;
    // The old ring's head, given to RemoveFrom for each paragraph as t_ring grows. A paragraph has
    // to leave one ring before it joins the other.
    ZVParagraph *t_all = t_first;
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVParagraph *t_item = static_cast<ZVParagraph *>(t_items[i].payload);
        t_item->RemoveFrom(t_all);
        t_item->AppendTo(t_ring);
    }
    if (t_kept != nullptr)
    {
        t_kept->RemoveFrom(t_all);
        t_kept->AppendTo(t_ring);
    }
    ZVMemoryDeleteArray(t_items);
    t_record->SetParagraphs(t_ring);
    // The open field holds its own pointer to the ring's head, which the sort may have moved to
    // another paragraph.
    if (IsOpen() && t_record == m_contents)
    {
        m_paragraphs = t_ring;
        ResetSelectionState();
        Recompute();
        Redraw();
    }
    SignalPropertyChanged(572);
    return true;
}

// ---- The engine's entry points.

bool ZVFieldFind(ZVObject *p_field, ZVExecContext &x_context, uint32_t p_card_id, uint32_t p_mode, ZVStringRef p_word,
                 bool p_mark)
{
    // An object that does not cast to a field counts as holding no match.
    ZVField *t_field = ZVFieldCast(p_field);
    return t_field != nullptr && t_field->Find(x_context, p_card_id, p_mode, p_word, p_mark);
}

void ZVFieldClearFound(ZVObject *p_field)
{
    if (ZVField *t_field = ZVFieldCast(p_field))
        t_field->ClearFound();
}

void ZVFieldScrollToFound(ZVObject *p_field)
{
    if (ZVField *t_field = ZVFieldCast(p_field))
        t_field->ScrollToFound();
}
