// The chunk target of the text-range accessors.

#include "engine/text/text_range_target.h"

#include "engine/text/field.h"
#include "foundation/string.h"

bool ZVTextRangeFromTarget(ZVExecContext &x_context, void *p_target, ZVTextRange &r_range)
{
    const ZVChunkTextRangeTarget *t_target = static_cast<const ZVChunkTextRangeTarget *>(p_target);
    r_range.object = t_target->object;
    r_range.field = ZVFieldFromObject(t_target->object);
    r_range.part = t_target->part;
    // The target's positions are unsigned. Capping them before the cast keeps large ones from
    // turning negative, and adding 1 to the cap still fits an int32_t.
    r_range.start = int32_t(t_target->start > 0x7FFFFFFEu ? 0x7FFFFFFEu : t_target->start);
    r_range.end = int32_t(t_target->finish > 0x7FFFFFFEu ? 0x7FFFFFFEu : t_target->finish);
    // A reversed range becomes an empty one at its start, so accessors can rely on end not being
    // below start.
    if (r_range.end < r_range.start)
        r_range.end = r_range.start;
    r_range.key = t_target->index;
    if (r_range.field == nullptr)
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    if (t_target->padding == 0 || t_target->text == nullptr)
        return true;
    // The resolution appended the delimiters to its copy of the text: the field's text gets the same.
    ZVStringRef t_text = nullptr;
    if (!x_context.ConvertToString(t_target->text, t_text))
        return false;
    uint32_t t_length = ZVStringGetLength(t_text);
    // Never takes more than the text holds. With padding 2 and the text "ab\n\n", the last two
    // units, "\n\n", are copied.
    uint32_t t_count = t_target->padding < t_length ? t_target->padding : t_length;
    ZVStringRef t_tail = nullptr;
    // Start and end are both the end of the text, so this inserts and replaces nothing.
    bool t_ok = ZVStringCopySubstring(t_text, ZVRangeMake(t_length - t_count, t_count), t_tail) &&
                r_range.field->ReplaceTextOfRange(r_range.part, kZVFieldEndOfText, kZVFieldEndOfText, t_tail, false, 1);
    ZVValueRelease(t_tail);
    ZVValueRelease(t_text);
    if (!t_ok)
        x_context.SetStatus(kZVExecStatusError);
    return t_ok;
}
