// The bodies of the commands that edit and reorder the text of fields (and of buttons, whose text is their
// menu text): delete of chunks, replace in a field, sort of a field's lines.
#include <new>
#include <utility>
#include <vector>

#include "engine/script/error_list.h"
#include "engine/controls/button.h"
#include "engine/exec/exec_containers.h"
#include "engine/exec/exec_sort.h"
#include "engine/script/chunk.h"
#include "engine/script/exec_context.h"
#include "engine/text/field.h"
#include "engine/text/field_chunks.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

// Works in three passes: mark all chunks, sort the ranges, delete. A chunk that cannot be marked,
// or that lies in neither a field nor a button, stops the command before any text has changed.
void ZVInterfaceExecDeleteFieldChunks(ZVExecContext &x_context, ZVChunk *const *p_chunks, uint32_t p_count)
{
    // Every range is marked before any goes, and they go from the last to the first, so that one deletion
    // does not move the others.
    struct Range
    {
        ZVField *field;
        ZVButton *button;
        uint32_t part;
        int32_t start;
        int32_t finish;
    };
    // Up to eight chunks use the stack and larger counts the heap; the test near the end tells the
    // two apart so that only a heap block is deleted.
    Range t_inline[8];
    Range *t_ranges = p_count <= 8 ? t_inline : new (std::nothrow) Range[p_count];
    if (t_ranges == nullptr)
    {
        x_context.Throw(kZVExecErrorOutOfMemory);
        return;
    }
    uint32_t t_count = 0;
    bool t_ok = true;
    for (uint32_t i = 0; t_ok && i < p_count; i++)
    {
        ZVChunkObjectText t_text;
        t_ok = p_chunks[i]->MarkObjectText(x_context, true, false, t_text);
        // At most one of the two pointers is set; the button cast is tried only when the object is
        // not a field.
        ZVField *t_field = t_ok ? ZVFieldCast(t_text.object) : nullptr;
        ZVButton *t_button = t_ok && t_field == nullptr ? ZVButtonCast(t_text.object) : nullptr;
        if (t_ok && t_field == nullptr && t_button == nullptr)
        {
            x_context.Throw(kZVExecErrorDeleteChunk);
            t_ok = false;
        }
        // The start is never allowed past the finish: a mark from 7 to 5 is stored as 5 to 5, an
        // empty range, instead of a reversed one.
        if (t_ok)
            t_ranges[t_count++] = {t_field, t_button, t_text.part,
                                   int32_t(t_text.mark.start < t_text.mark.finish ? t_text.mark.start
                                                                                  : t_text.mark.finish),
                                   int32_t(t_text.mark.finish)};
    }
    // Insertion sort by falling start: 3, 9, 5 becomes 9, 5, 3. Ranges of different fields are
    // mixed together, which does no harm, since within each field they still run from last to
    // first.
    for (uint32_t i = 1; t_ok && i < t_count; i++)
        for (uint32_t j = i; j > 0 && t_ranges[j].start > t_ranges[j - 1].start; j--)
            std::swap(t_ranges[j], t_ranges[j - 1]);
    for (uint32_t i = 0; t_ok && i < t_count; i++)
    {
        // The button's text is fetched again on each pass, because an earlier deletion may have
        // changed it. The offsets still fit, as that deletion lay further back in the text.
        if (t_ranges[i].button != nullptr)
        {
            t_ok = ZVButtonReplaceTextRange(t_ranges[i].button, ZVButtonGetText(t_ranges[i].button),
                                      uint32_t(t_ranges[i].start), uint32_t(t_ranges[i].finish), kZVEmptyString);
            continue;
        }
        t_ok = t_ranges[i].field->ReplaceTextOfRange(t_ranges[i].part, t_ranges[i].start, t_ranges[i].finish,
                                                     kZVEmptyString, false, 1);
        if (t_ok)
            t_ranges[i].field->TextChanged();
    }
    if (t_ranges != t_inline)
        delete[] t_ranges;
    // An error already raised while marking says more than the general one, so it is kept.
    if (!t_ok && !x_context.HasError())
        x_context.Throw(kZVExecErrorDeleteChunk);
}

void ZVInterfaceExecReplaceInField(ZVExecContext &x_context, ZVStringRef p_pattern, ZVStringRef p_replacement,
                                   ZVChunk *p_chunk, bool p_preserving)
{
    (void)p_preserving;
    ZVChunkObjectText t_text;
    if (!p_chunk->MarkObjectText(x_context, false, false, t_text))
        return;
    ZVField *t_field = ZVFieldCast(t_text.object);
    if (t_field == nullptr)
    {
        x_context.Throw(kZVExecErrorReplaceField);
        return;
    }
    // The mark may come without its text; the field's text is then fetched into the same mark, and
    // the search below works on that.
    if (t_text.mark.text == nullptr && !ZVInterfaceGetObjectText(x_context, t_field, t_text.part, 0, t_text.mark))
        return;
    ZVStringRef t_whole = static_cast<ZVStringRef>(t_text.mark.text);
    uint32_t t_from = t_text.mark.start, t_to = t_text.mark.finish;
    uint32_t t_length = ZVStringGetLength(t_whole);
    // The end is clamped to the text's length, so the search range never runs past it.
    if (t_to > t_length)
        t_to = t_length;
    uint32_t t_pattern = ZVStringGetLength(p_pattern);
    // An empty pattern or range replaces nothing and is no error.
    if (t_pattern == 0 || t_from >= t_to)
        return;
    // The matches are found in the text as it was, then replaced from the last one back: each keeps the
    // style of the text it replaces.
    std::vector<uint32_t> t_matches;
    ZVStringOptions t_options = x_context.GetStringComparisonOptions();
    for (uint32_t t_at = t_from; t_at < t_to;)
    {
        ZVRange t_found;
        if (!ZVStringFind(t_whole, ZVRangeMake(t_at, t_to - t_at), p_pattern, t_options, t_found))
            break;
        // Matches are kept as pairs, offset then length. The length is stored because the
        // comparison options decide what matches, so it need not equal the pattern's.
        t_matches.push_back(t_found.offset);
        t_matches.push_back(t_found.length);
        // The search goes on after the match, so matches never overlap: "aa" is found in "aaaa" at
        // 0 and 2. A match of length 0 still moves on by one, or the loop would not end.
        t_at = t_found.offset + (t_found.length != 0 ? t_found.length : 1);
    }
    // Steps through the pairs from the back: three matches give i = 6, 4, 2, with the offset at i
    // - 2 and the length at i - 1. Going backwards keeps the earlier offsets valid when the
    // replacement differs in length.
    for (size_t i = t_matches.size(); i >= 2; i -= 2)
        if (!t_field->ReplaceTextOfRange(t_text.part, int32_t(t_matches[i - 2]),
                                         int32_t(t_matches[i - 2] + t_matches[i - 1]), p_replacement, false, 2))
        {
            x_context.Throw(kZVExecErrorReplaceField);
            return;
        }
    // The field is told once, after all replacements, and not at all when nothing matched.
    if (!t_matches.empty())
        t_field->TextChanged();
}

void ZVInterfaceExecSortField(ZVExecContext &x_context, ZVObject *p_field, uint32_t p_part, uint32_t p_unit,
                              bool p_ascending, uint32_t p_type, ZVExpression *p_key)
{
    ZVField *t_field = ZVFieldCast(p_field);
    if (t_field == nullptr)
    {
        x_context.Throw(kZVExecErrorSortObject);
        return;
    }
    // The field's sort takes a descending flag, hence the negation. The general error is thrown
    // only when the sort failed without raising one of its own.
    if (!t_field->Sort(x_context, p_part, p_unit, !p_ascending, p_type, p_key) && !x_context.HasError())
        x_context.Throw(kZVExecErrorSortObject);
}
