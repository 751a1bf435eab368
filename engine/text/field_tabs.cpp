// Tab lists in their text forms.
#include "engine/text/field_tabs.h"

#include "engine/script/exec_context.h"
#include "engine/script/property_type.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"

namespace
{
constexpr uint32_t kExecErrorBadTabList = 204;

// The position in this table is the stored alignment number, so the parser and the formatter both
// depend on its order: 2 is "right".
const char *const kAlignNames[] = {"left", "center", "right", "justify"};
} // namespace

// Turns numbers into absolute stops. Relative input is summed: 10,20,30 gives 10,30,60. In
// absolute input, a number smaller than the stop before it is taken as a distance from that stop:
// 10,30,20 gives 10,30,50. An equal number is kept as a repeated stop. The caller owns the
// resulting array.
bool ZVFieldMakeTabStops(ZVExecContext &x_context, const int32_t *p_values, uint32_t p_count, bool p_relative,
                         uint16_t *&r_stops, uint16_t &r_count)
{
    r_stops = nullptr;
    r_count = 0;
    // No values is a success with a null array and a count of 0.
    if (p_count == 0)
        return true;
    if (p_count > 0xFFFF)
    {
        x_context.Throw(kZVExecErrorPropertyBadInteger);
        return false;
    }
    uint16_t *t_stops = nullptr;
    if (!ZVMemoryNewArray(p_count, t_stops))
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    int64_t t_previous = 0;
    for (uint32_t i = 0; i < p_count; i++)
    {
        int64_t t_value = p_values[i];
        // The number itself is tested before any addition, so a negative one is refused even where
        // the sum would be in range.
        if (t_value < 0 || t_value > 65535)
        {
            ZVMemoryDeleteArray(t_stops);
            x_context.Throw(kZVExecErrorPropertyBadInteger);
            return false;
        }
        if (i != 0 && (p_relative || t_value < t_previous))
            t_value += t_previous;
        // The sum needs its own test: relative 60000,10000 are each in range but add up to 70000,
        // which would not fit a 16-bit stop.
        if (t_value > 65535)
        {
            ZVMemoryDeleteArray(t_stops);
            x_context.Throw(kZVExecErrorPropertyBadInteger);
            return false;
        }
        t_stops[i] = uint16_t(t_value);
        t_previous = t_value;
    }
    // The outputs are set only here, so after a failure they remain null and 0 and the caller has
    // nothing to free.
    r_stops = t_stops;
    r_count = uint16_t(p_count);
    return true;
}

bool ZVFieldParseTabList(ZVExecContext &x_context, uint32_t p_property, ZVStringRef p_text, uint16_t *&r_stops,
                         uint16_t &r_count)
{
    r_stops = nullptr;
    r_count = 0;
    uint32_t t_count = 0;
    int32_t *t_values = nullptr;
    if (!ZVExecParseIntegerList(p_text, ',', t_count, t_values))
    {
        x_context.Throw(kExecErrorBadTabList, p_text);
        return false;
    }
    // Only the tab widths property reads its numbers as distances; for other properties they are
    // positions.
    bool t_ok = ZVFieldMakeTabStops(x_context, t_values, t_count, p_property == kZVFieldPropertyTabWidths, r_stops,
                                    r_count);
    // The parsed numbers are temporary. The stops live in an array of their own, so this is freed
    // on success and failure alike.
    ZVMemoryDeleteArray(t_values);
    return t_ok;
}

// Reverses ZVFieldParseTabList: the stops 10,30,60 are written as "10,20,30" for tab widths and as
// "10,30,60" otherwise.
bool ZVFieldFormatTabList(uint32_t p_property, const uint16_t *p_stops, uint16_t p_count, ZVStringRef &r_text)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateMutable(0, t_text.Out()))
        return false;
    for (uint16_t i = 0; i < p_count; i++)
    {
        int32_t t_value = p_stops[i];
        // The first width is measured from zero, so it equals the first stop and needs no
        // subtraction.
        if (p_property == kZVFieldPropertyTabWidths && i != 0)
            t_value -= p_stops[i - 1];
        if (!ZVStringAppendFormat(t_text.Get(), i == 0 ? "%d" : ",%d", t_value))
            return false;
    }
    return ZVStringCopy(t_text.Get(), r_text);
}

bool ZVFieldParseTabAlignList(ZVExecContext &x_context, ZVStringRef p_text, int32_t *&r_alignments,
                              uint16_t &r_count)
{
    r_alignments = nullptr;
    r_count = 0;
    uint32_t t_count = 0;
    ZVStringRef *t_items = nullptr;
    // Empty text means no alignments, and is a success with the outputs null and 0.
    if (ZVStringIsEmpty(p_text))
        return true;
    // The count is limited because it is returned in 16 bits; a list that is too long is freed and
    // refused like one that cannot be parsed.
    if (!ZVExecParseStringList(p_text, ',', t_count, t_items) || t_count > 0xFFFF)
    {
        ZVExecStringListFree(t_items, t_count);
        x_context.Throw(kZVExecErrorPropertyBadList);
        return false;
    }
    int32_t *t_aligns = nullptr;
    if (t_count != 0 && !ZVMemoryNewArray(t_count, t_aligns))
    {
        ZVExecStringListFree(t_items, t_count);
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    for (uint32_t i = 0; i < t_count; i++)
    {
        int32_t t_found = -1;
        for (int32_t a = 0; a < 3 && t_found < 0; a++)
            if (ZVStringIsEqualTo(t_items[i], ZVSTR(kAlignNames[a]), kZVStringOptionCaseless))
                t_found = a;
        if (t_found < 0)
        {
            ZVMemoryDeleteArray(t_aligns);
            ZVExecStringListFree(t_items, t_count);
            x_context.Throw(kZVExecErrorPropertyBadList);
            return false;
        }
        t_aligns[i] = t_found;
    }
    // The names were needed only for matching; the result holds numbers and does not refer to
    // them.
    ZVExecStringListFree(t_items, t_count);
    r_alignments = t_aligns;
    r_count = uint16_t(t_count);
    return true;
}

bool ZVFieldFormatTabAlignList(ZVExecContext &x_context, const int32_t *p_alignments, uint16_t p_count,
                               ZVStringRef &r_text)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateMutable(0, t_text.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    for (uint16_t i = 0; i < p_count; i++)
    {
        // The number is checked before it is used as an index into the four names. The values 0
        // and 2 give "left,right".
        if (p_alignments[i] < 0 || p_alignments[i] > 3 ||
            !ZVStringAppendFormat(t_text.Get(), i == 0 ? "%s" : ",%s", kAlignNames[p_alignments[i]]))
        {
            x_context.SetStatus(kZVExecStatusError);
            return false;
        }
    }
    // r_text is filled only once the whole list has been built, so a failure partway hands out no
    // partial text.
    if (!ZVStringCopy(t_text.Get(), r_text))
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    return true;
}
