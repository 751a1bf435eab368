// The walkers of text ranges: the traversal that every text-range property shares, written once.
//
// A range is a start and an end in UTF-16 code units over a ring of paragraphs, counting one separator
// position after each paragraph. Getters visit the runs (or paragraphs) of a range and answer one value or
// "mixed"; setters split runs at the range's ends and apply a value to every run (or paragraph) inside.
// The callbacks read or write one attribute on one run or paragraph and may set the context's error status,
// which ends the walk.
//
// The ZVParagraphs... forms work on a bare ring (text being built, tests); the ZVField... forms take the
// field's ring for a card and wrap the change in the field's range-update protocol.
#pragma once

#include <cstdint>

#include "engine/script/exec_context.h"
#include "engine/text/paragraph.h"
#include "engine/text/paragraph_owner.h"

// Where a range starts: the paragraph holding start, with start and end made relative to it. A start past
// the text lands at the end of the last paragraph.
struct ZVTextRangeLocation
{
    ZVParagraph *paragraph;
    int32_t start;
    int32_t end;
    // 1-based.
    uint32_t index;
};
ZVTextRangeLocation ZVTextRangeLocate(ZVParagraph *p_head, int32_t p_start, int32_t p_end);

// The result of a getter: mixed, or a value (has_value) or none.
template <typename T> struct ZVTextRangeResult
{
    bool mixed = false;
    bool has_value = false;
    T value{};
};

// ---- Run getter. Get(context, run, T &) answers whether the run has a value; Equal(a, b) compares two.
template <typename T, typename Get, typename Equal>
void ZVParagraphsGetRunValueOfRange(ZVExecContext &x_context, ZVParagraph *p_head, int32_t p_start, int32_t p_end,
                                    Get p_get, Equal p_equal, bool p_skip_empty, const T *p_default,
                                    ZVTextRangeResult<T> &r_result)
{
    r_result = ZVTextRangeResult<T>();
    if (p_head == nullptr)
    {
        if (p_default != nullptr)
        {
            r_result.has_value = true;
            r_result.value = *p_default;
        }
        return;
    }
    ZVTextRangeLocation t_at = ZVTextRangeLocate(p_head, p_start, p_end);
    ZVParagraph *t_paragraph = t_at.paragraph;
    int32_t t_end = t_at.end;
    bool t_first_paragraph = true;
    bool t_have_reference = false;
    bool t_reference_has = false;
    T t_reference{};
    for (;;)
    {
        ZVBlock *t_head = t_paragraph->GetRuns();
        if (t_head == nullptr)
            return;
        ZVBlock *t_run = t_first_paragraph ? t_paragraph->RunAt(t_at.start, false, false) : t_head;
        t_first_paragraph = false;
        for (;;)
        {
            if (p_skip_empty)
                while (t_run->GetSize() == 0 && t_run->NextRun() != t_head)
                    t_run = t_run->NextRun();
            T t_value{};
            bool t_has = p_get(x_context, t_run, t_value);
            if (x_context.HasError())
            {
                r_result = ZVTextRangeResult<T>();
                return;
            }
            if (!t_have_reference)
            {
                t_have_reference = true;
                t_reference_has = t_has;
                t_reference = t_value;
            }
            else
            {
                bool t_same;
                if (t_has && t_reference_has)
                    t_same = p_equal(t_value, t_reference);
                else if (!t_has && !t_reference_has)
                    t_same = true;
                else if (p_default == nullptr)
                    t_same = false;
                else
                    t_same = p_equal(t_has ? t_value : *p_default, t_reference_has ? t_reference : *p_default);
                if (!t_same)
                {
                    r_result.mixed = true;
                    return;
                }
            }
            ZVBlock *t_next = t_run->NextRun();
            if (t_next == t_head || t_next->GetStart() >= t_end)
                break;
            t_run = t_next;
        }
        t_end -= int32_t(t_paragraph->GetLength()) + 1;
        if (t_end < 1 || t_paragraph->NextParagraph() == p_head)
            break;
        t_paragraph = t_paragraph->NextParagraph();
    }
    if (t_reference_has)
    {
        r_result.has_value = true;
        r_result.value = t_reference;
    }
    else if (p_default != nullptr)
    {
        r_result.has_value = true;
        r_result.value = *p_default;
    }
}

// ---- Paragraph getter. Get(context, paragraph, T &) answers whether the paragraph has a value.
template <typename T, typename Get, typename Equal>
void ZVParagraphsGetParagraphValueOfRange(ZVExecContext &x_context, ZVParagraph *p_head, int32_t p_start,
                                          int32_t p_end, Get p_get, Equal p_equal, ZVTextRangeResult<T> &r_result)
{
    r_result = ZVTextRangeResult<T>();
    if (p_head == nullptr)
        return;
    ZVTextRangeLocation t_at = ZVTextRangeLocate(p_head, p_start, p_end);
    ZVParagraph *t_paragraph = t_at.paragraph;
    T t_reference{};
    bool t_reference_has = p_get(x_context, t_paragraph, t_reference);
    if (x_context.HasError())
        return;
    int32_t t_end = t_at.end;
    for (;;)
    {
        t_end -= int32_t(t_paragraph->GetLength()) + 1;
        if (t_end < 1 || t_paragraph->NextParagraph() == p_head)
            break;
        t_paragraph = t_paragraph->NextParagraph();
        T t_value{};
        bool t_has = p_get(x_context, t_paragraph, t_value);
        if (x_context.HasError())
        {
            r_result = ZVTextRangeResult<T>();
            return;
        }
        if (t_has != t_reference_has || (t_has && !p_equal(t_value, t_reference)))
        {
            r_result.mixed = true;
            return;
        }
    }
    r_result.has_value = t_reference_has;
    r_result.value = t_reference;
}

// The split-and-apply step on one paragraph: runs are split at start and end (relative to the paragraph,
// end already limited to it) and Apply(context, run) is called on every run inside. With p_compact a run
// left without attributes frees its record. Answers whether a split happened.
template <typename Apply>
bool ZVParagraphApplyToRuns(ZVExecContext &x_context, ZVParagraph *p_paragraph, int32_t p_start, int32_t p_end,
                            Apply p_apply, bool p_compact)
{
    int32_t t_length = int32_t(p_paragraph->GetLength());
    p_paragraph->MergeRuns();
    ZVBlock *t_head = p_paragraph->GetRuns();
    if (t_head == nullptr)
        return false;
    ZVFont *t_font = p_paragraph->GetFieldFont();
    bool t_open = p_paragraph->IsOpen();
    bool t_split = false;
    ZVBlock *t_run = p_paragraph->RunAt(p_start, false, false);
    for (;;)
    {
        if (t_run->GetStart() < p_start)
        {
            ZVBlock *t_piece = t_run->SplitAt(p_start);
            if (t_piece == nullptr)
                break;
            t_split = true;
            t_run = t_piece;
        }
        // The run is re-opened after the change, so that it holds the font its new attributes select.
        while (t_run->IsOpen())
            t_run->Close();
        if (t_run->GetEnd() > p_end)
        {
            ZVBlock *t_piece = t_run->SplitAt(p_end);
            if (t_piece == nullptr)
                break;
            t_split = true;
            if (t_open && !t_piece->IsOpen())
                t_piece->Open(t_font);
        }
        p_apply(x_context, t_run);
        if (p_compact)
            t_run->CompactAttributes();
        if (t_open)
            t_run->Open(t_font);
        if (x_context.HasError())
            break;
        if (!(t_run->GetEnd() < t_length && t_run->GetEnd() < p_end) || t_run->NextRun() == t_head)
            break;
        t_run = t_run->NextRun();
    }
    if (t_split)
        p_paragraph->MarkRunsChanged();
    p_paragraph->SetNeedsLayout(true);
    return t_split;
}

// ---- Run setter over a ring (no layout); with an update record each touched open paragraph is laid out
// through it.
template <typename Apply>
void ZVParagraphsSetRunValueOfRange(ZVExecContext &x_context, ZVParagraph *p_head, int32_t p_start, int32_t p_end,
                                    Apply p_apply, ZVFieldRangeUpdate *x_update)
{
    if (p_head == nullptr)
        return;
    ZVParagraph *t_paragraph = p_head;
    int32_t t_start = p_start;
    int32_t t_end = p_end;
    for (;;)
    {
        int32_t t_length = int32_t(t_paragraph->GetLength());
        if (t_start < t_length + 1)
        {
            int32_t t_limit = t_end < t_length ? t_end : t_length;
            ZVParagraphApplyToRuns(x_context, t_paragraph, t_start, t_limit, p_apply, true);
            if (x_update != nullptr && !x_update->relayout_all && t_paragraph->IsOpen())
                ZVFieldRangeUpdateLayoutParagraph(*x_update, t_paragraph);
        }
        t_start = t_start - t_length - 1 > 0 ? t_start - t_length - 1 : 0;
        t_end -= t_length + 1;
        t_paragraph = t_paragraph->NextParagraph();
        if (t_paragraph == p_head)
            t_end = 0;
        if (x_context.HasError() || t_end < 1)
            break;
    }
}

// ---- Paragraph setter over a ring. A paragraph attribute belongs to the whole paragraph: any range that
// touches a paragraph (an empty one included) sets it. A range that ends just after a paragraph's
// separator holds none of the next paragraph's text and leaves it alone, as the getter does.
template <typename Apply>
void ZVParagraphsSetParagraphValueOfRange(ZVExecContext &x_context, ZVParagraph *p_head, int32_t p_start,
                                          int32_t p_end, Apply p_apply, ZVFieldRangeUpdate *x_update)
{
    if (p_head == nullptr)
        return;
    ZVTextRangeLocation t_at = ZVTextRangeLocate(p_head, p_start, p_end);
    ZVParagraph *t_paragraph = t_at.paragraph;
    int32_t t_end = t_at.end;
    for (;;)
    {
        t_paragraph->MergeRuns();
        p_apply(x_context, t_paragraph);
        if (x_context.HasError())
            break;
        t_paragraph->CompactAttributes();
        t_paragraph->SetNeedsLayout(true);
        if (x_update != nullptr && t_paragraph->IsOpen())
            ZVFieldRangeUpdateLayoutParagraph(*x_update, t_paragraph);
        t_end -= int32_t(t_paragraph->GetLength()) + 1;
        if (t_end <= 0 || t_paragraph->NextParagraph() == p_head)
            break;
        t_paragraph = t_paragraph->NextParagraph();
    }
}

// ---- The field forms.

template <typename T, typename Get, typename Equal>
void ZVFieldGetRunValueOfRange(ZVExecContext &x_context, ZVField *p_field, uint32_t p_part, int32_t p_start,
                               int32_t p_end, Get p_get, Equal p_equal, bool p_skip_empty, const T *p_default,
                               ZVTextRangeResult<T> &r_result)
{
    ZVParagraphsGetRunValueOfRange(x_context, ZVFieldGetParagraphs(p_field, p_part), p_start, p_end, p_get, p_equal,
                                   p_skip_empty, p_default, r_result);
}

template <typename T, typename Get, typename Equal>
void ZVFieldGetParagraphValueOfRange(ZVExecContext &x_context, ZVField *p_field, uint32_t p_part, int32_t p_start,
                                     int32_t p_end, Get p_get, Equal p_equal, ZVTextRangeResult<T> &r_result)
{
    ZVParagraphsGetParagraphValueOfRange(x_context, ZVFieldGetParagraphs(p_field, p_part), p_start, p_end, p_get,
                                         p_equal, r_result);
}

template <typename Apply>
void ZVFieldSetRunValueOfRange(ZVExecContext &x_context, ZVField *p_field, bool p_relayout_all, uint32_t p_part,
                               int32_t p_start, int32_t p_end, Apply p_apply)
{
    uint32_t t_part = ZVFieldGetSharedTextFlag(p_field) ? 0 : p_part;
    ZVFieldRangeUpdate t_update;
    ZVParagraph *t_head = ZVFieldBeginRangeUpdate(p_field, p_relayout_all, t_part, t_update);
    ZVParagraphsSetRunValueOfRange(x_context, t_head, p_start, p_end, p_apply, &t_update);
    ZVFieldEndRangeUpdate(t_update);
}

template <typename Apply>
void ZVFieldSetParagraphValueOfRange(ZVExecContext &x_context, ZVField *p_field, bool p_relayout_all,
                                     uint32_t p_part, int32_t p_start, int32_t p_end, Apply p_apply)
{
    ZVFieldRangeUpdate t_update;
    ZVParagraph *t_head = ZVFieldBeginRangeUpdate(p_field, p_relayout_all, p_part, t_update);
    ZVParagraphsSetParagraphValueOfRange(x_context, t_head, p_start, p_end, p_apply, &t_update);
    ZVFieldEndRangeUpdate(t_update);
}
