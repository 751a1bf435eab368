// Lists and sorting of the standard modules. Sorting is stable on a copy that replaces the target.
#include <cmath>

#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/handler.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/text_chunk.h"
#include "modules/standard/standard.h"

namespace
{

bool AllOfType(ZVProperListRef p_list, ZVValueTypeCode p_code)
{
    for (uint32_t i = 0; i < ZVProperListGetLength(p_list); i++)
        if (ZVValueGetTypeCode(ZVProperListFetchElementAtIndex(p_list, i)) != p_code)
            return false;
    return true;
}

// Equal numbers compare equal, so that a stable sort keeps their order.
int CompareNumbers(void *, ZVValueRef p_left, ZVValueRef p_right)
{
    double t_left = ZVNumberFetchAsReal(static_cast<ZVNumberRef>(p_left));
    double t_right = ZVNumberFetchAsReal(static_cast<ZVNumberRef>(p_right));
    return t_left < t_right ? -1 : (t_left > t_right ? 1 : 0);
}

int64_t DaysFromCivil(int64_t p_year, int64_t p_month, int64_t p_day)
{
    p_year -= p_month <= 2;
    int64_t t_era = (p_year >= 0 ? p_year : p_year - 399) / 400;
    int64_t t_yoe = p_year - t_era * 400;
    int64_t t_doy = (153 * (p_month + (p_month > 2 ? -3 : 9)) + 2) / 5 + p_day - 1;
    int64_t t_doe = t_yoe * 365 + t_yoe / 4 - t_yoe / 100 + t_doy;
    return t_era * 146097 + t_doe - 719468;
}

// A date list (year, month, day, hour, minute, second[, offset west of UTC in seconds]) as UTC seconds.
bool DateInstant(ZVValueRef p_value, int64_t &r_seconds)
{
    if (ZVValueGetTypeCode(p_value) != kZVValueTypeCodeProperList)
        return false;
    ZVProperListRef t_list = static_cast<ZVProperListRef>(p_value);
    uint32_t t_length = ZVProperListGetLength(t_list);
    if (t_length < 6 || t_length > 7 || !AllOfType(t_list, kZVValueTypeCodeNumber))
        return false;
    int64_t t_parts[7] = {0, 0, 0, 0, 0, 0, 0};
    for (uint32_t i = 0; i < t_length; i++)
        t_parts[i] = int64_t(ZVNumberFetchAsReal(static_cast<ZVNumberRef>(ZVProperListFetchElementAtIndex(t_list, i))));
    r_seconds = DaysFromCivil(t_parts[0], t_parts[1], t_parts[2]) * 86400 + t_parts[3] * 3600 + t_parts[4] * 60 +
                t_parts[5] + t_parts[6];
    return true;
}

int CompareDates(void *, ZVValueRef p_left, ZVValueRef p_right)
{
    int64_t t_left = 0;
    int64_t t_right = 0;
    DateInstant(p_left, t_left);
    DateInstant(p_right, t_right);
    return t_left < t_right ? -1 : (t_left > t_right ? 1 : 0);
}

void SortCopy(ZVProperListRef &x_list, bool p_descending, ZVProperListStableCompareCallback p_compare)
{
    ZVProperListRef t_copy = nullptr;
    if (!ZVProperListMutableCopy(x_list, t_copy))
        return;
    ZVProperListRef t_sorted = nullptr;
    if (ZVProperListStableSort(t_copy, p_descending, p_compare, nullptr) && ZVProperListCopyAndRelease(t_copy, t_sorted))
    {
        ZVValueRelease(x_list);
        x_list = t_sorted;
        return;
    }
    ZVValueRelease(t_copy);
}

void SortNumeric(ZVProperListRef &x_list, bool p_descending)
{
    if (!AllOfType(x_list, kZVValueTypeCodeNumber))
    {
        ZVErrorThrowGeneric(ZVSTR("list contains non-numeric element"));
        return;
    }
    SortCopy(x_list, p_descending, CompareNumbers);
}

// Dates sort by the instant they name, offsets included.
void SortDates(ZVProperListRef &x_list, bool p_descending)
{
    for (uint32_t i = 0; i < ZVProperListGetLength(x_list); i++)
    {
        int64_t t_ignored;
        if (!DateInstant(ZVProperListFetchElementAtIndex(x_list, i), t_ignored))
        {
            ZVErrorThrowGeneric(ZVSTR("list contains non-date element"));
            return;
        }
    }
    SortCopy(x_list, p_descending, CompareDates);
}

} // namespace

void ZVListEvalNumberOfElementsIn(ZVProperListRef p_list, uint32_t &r_count)
{
    r_count = ZVProperListGetLength(p_list);
}

void ZVSortExecSortListAscendingNumeric(ZVProperListRef &x_list)
{
    SortNumeric(x_list, false);
}

void ZVSortExecSortListDescendingNumeric(ZVProperListRef &x_list)
{
    SortNumeric(x_list, true);
}

void ZVSortExecSortListAscendingDateTime(ZVProperListRef &x_list)
{
    SortDates(x_list, false);
}

void ZVSortExecSortListDescendingDateTime(ZVProperListRef &x_list)
{
    SortDates(x_list, true);
}

namespace
{

void OutOfRange()
{
    ZVErrorThrowGeneric(ZVSTR("chunk index out of range"));
}

ZVValueRef OrNull(ZVValueRef p_value)
{
    return p_value != nullptr ? p_value : kZVNull;
}

template <typename T> void Deliver(T p_value, T &r_result)
{
    ZVValueRelease(r_result);
    r_result = p_value;
}

// A change made on the target itself when it is a changeable list no one else holds (the interpreter hands a
// uniquely held inout list over), else on a changeable copy that then replaces it and stays changeable: a
// run of pushes onto one variable is linear in the list it builds, not a copy of the whole list each time.
template <typename F> void Edit(ZVProperListRef &x_target, F p_change)
{
    if (ZVProperListIsMutable(x_target) && ZVValueGetRetainCount(x_target) == 1)
    {
        p_change(x_target);
        return;
    }
    ZVProperListRef t_copy = nullptr;
    if (!ZVProperListMutableCopy(x_target, t_copy))
        return;
    if (p_change(t_copy))
        return Deliver(t_copy, x_target);
    ZVValueRelease(t_copy);
}

bool ResolveRange(ZVProperListRef p_list, int32_t p_first, int32_t p_last, uint32_t &r_start, uint32_t &r_count)
{
    if (ZVChunkResolveElementRange(p_list, nullptr, true, false, false, p_first, p_last, r_start, r_count))
        return true;
    OutOfRange();
    return false;
}

bool ResolveIndex(ZVProperListRef p_list, int32_t p_index, bool p_zero, bool p_past_end, uint32_t &r_index,
                  bool &r_after_first)
{
    if (ZVChunkResolveElementIndex(p_list, nullptr, true, p_zero, p_past_end, p_index, r_index, r_after_first))
        return true;
    OutOfRange();
    return false;
}

void FetchAt(ZVProperListRef p_list, int32_t p_index, ZVValueRef &r_value)
{
    uint32_t t_start = 0;
    uint32_t t_count = 0;
    if (!ResolveRange(p_list, p_index, p_index, t_start, t_count))
        return;
    if (t_count == 0)
        return OutOfRange();
    Deliver(ZVValueRetain(ZVProperListFetchElementAtIndex(p_list, t_start)), r_value);
}

// Replaces the resolved range by the values given (none deletes it).
void Splice(ZVProperListRef &x_target, int32_t p_first, int32_t p_last, const ZVValueRef *p_values, uint32_t p_count)
{
    uint32_t t_start = 0;
    uint32_t t_count = 0;
    if (!ResolveRange(x_target, p_first, p_last, t_start, t_count))
        return;
    Edit(x_target, [&](ZVProperListRef t_list) {
        return ZVProperListRemoveElements(t_list, t_start, t_count) &&
               (p_count == 0 || ZVProperListInsertElements(t_list, p_values, p_count, t_start));
    });
}

void SpliceList(ZVProperListRef &x_target, int32_t p_first, int32_t p_last, ZVProperListRef p_source)
{
    uint32_t t_start = 0;
    uint32_t t_count = 0;
    if (!ResolveRange(x_target, p_first, p_last, t_start, t_count))
        return;
    Edit(x_target, [&](ZVProperListRef t_list) {
        return ZVProperListRemoveElements(t_list, t_start, t_count) &&
               ZVProperListInsertList(t_list, p_source, t_start);
    });
}

// The insertion point after (or before) the element at the index.
bool InsertionPoint(ZVProperListRef p_list, int32_t p_index, bool p_after, uint32_t &r_at)
{
    uint32_t t_index = 0;
    bool t_after_first = false;
    if (!ResolveIndex(p_list, p_index, p_after, !p_after, t_index, t_after_first))
        return false;
    r_at = p_after ? (t_after_first ? t_index + 1 : 0) : t_index;
    return true;
}

void InsertValues(ZVProperListRef &x_target, uint32_t p_at, ZVProperListRef p_source)
{
    Edit(x_target, [&](ZVProperListRef t_list) { return ZVProperListInsertList(t_list, p_source, p_at); });
}

uint32_t SearchElement(ZVProperListRef p_list, ZVValueRef p_needle, bool p_last, uint32_t p_start, uint32_t p_count)
{
    uint32_t t_offset = 0;
    bool t_found = p_last ? ZVProperListLastIndexOfElementInRange(p_list, OrNull(p_needle), p_start, p_count, t_offset)
                          : ZVProperListFirstIndexOfElementInRange(p_list, OrNull(p_needle), p_start, p_count, t_offset);
    return t_found ? p_start + t_offset + 1 : 0;
}

uint32_t SearchList(ZVProperListRef p_list, ZVProperListRef p_needle, bool p_last, uint32_t p_start, uint32_t p_count)
{
    uint32_t t_offset = 0;
    bool t_found = p_last ? ZVProperListLastOffsetOfListInRange(p_list, p_needle, p_start, p_count, t_offset)
                          : ZVProperListFirstOffsetOfListInRange(p_list, p_needle, p_start, p_count, t_offset);
    return t_found ? p_start + t_offset + 1 : 0;
}

// The range searched after an index (0 is the start) or before one (0 is the whole list).
bool AfterRange(ZVProperListRef p_list, int32_t p_after, uint32_t &r_start, uint32_t &r_count)
{
    uint32_t t_index = 0;
    bool t_after_first = false;
    if (!ResolveIndex(p_list, p_after, true, false, t_index, t_after_first))
        return false;
    r_start = t_after_first ? t_index + 1 : 0;
    r_count = ZVProperListGetLength(p_list) - r_start;
    return true;
}

bool BeforeRange(ZVProperListRef p_list, int32_t p_before, uint32_t &r_count)
{
    r_count = ZVProperListGetLength(p_list);
    bool t_after_first = false;
    return p_before == 0 || ResolveIndex(p_list, p_before, false, true, r_count, t_after_first);
}

} // namespace

void ZVListEvalHeadOf(ZVProperListRef p_list, ZVValueRef &r_value)
{
    if (ZVProperListIsEmpty(p_list))
        return OutOfRange();
    Deliver(ZVValueRetain(ZVProperListFetchHead(p_list)), r_value);
}

void ZVListEvalTailOf(ZVProperListRef p_list, ZVValueRef &r_value)
{
    if (ZVProperListIsEmpty(p_list))
        return OutOfRange();
    Deliver(ZVValueRetain(ZVProperListFetchTail(p_list)), r_value);
}

void ZVListExecPushSingleElementOnto(ZVValueRef p_value, bool p_to_front, ZVProperListRef &x_list)
{
    Edit(x_list, [&](ZVProperListRef t_list) {
        return p_to_front ? ZVProperListPushElementOntoFront(t_list, OrNull(p_value))
                          : ZVProperListPushElementOntoBack(t_list, OrNull(p_value));
    });
}

void ZVListExecPopElement(bool p_from_front, ZVProperListRef &x_list, ZVValueRef &r_value)
{
    if (ZVProperListIsEmpty(x_list))
    {
        ZVErrorThrowGeneric(ZVSTR("pop from empty list"));
        return;
    }
    ZVValueRef t_value = nullptr;
    Edit(x_list, [&](ZVProperListRef t_list) {
        return p_from_front ? ZVProperListPopFront(t_list, t_value) : ZVProperListPopBack(t_list, t_value);
    });
    if (t_value != nullptr)
        Deliver(t_value, r_value);
}

void ZVListEvalIsAmongTheElementsOf(ZVValueRef p_needle, ZVProperListRef p_list, bool &r_result)
{
    r_result = SearchElement(p_list, p_needle, false, 0, ZVProperListGetLength(p_list)) != 0;
}

void ZVListEvalContainsElements(ZVProperListRef p_list, ZVProperListRef p_needle, bool &r_result)
{
    r_result = ZVProperListIsEmpty(p_needle) || SearchList(p_list, p_needle, false, 0, ZVProperListGetLength(p_list)) != 0;
}

void ZVListFetchElementOf(int32_t p_index, ZVProperListRef p_list, ZVValueRef &r_value)
{
    FetchAt(p_list, p_index, r_value);
}

void ZVListStoreElementOf(ZVValueRef p_value, int32_t p_index, ZVProperListRef &x_list)
{
    ZVValueRef t_value = OrNull(p_value);
    Splice(x_list, p_index, p_index, &t_value, 1);
}

void ZVListFetchIndexOf(int32_t p_index, ZVProperListRef p_list, ZVValueRef &r_value)
{
    FetchAt(p_list, p_index, r_value);
}

void ZVListStoreIndexOf(ZVValueRef p_value, int32_t p_index, ZVProperListRef &x_list)
{
    ZVListStoreElementOf(p_value, p_index, x_list);
}

void ZVListFetchElementRangeOf(int32_t p_first, int32_t p_last, ZVProperListRef p_list, ZVProperListRef &r_list)
{
    uint32_t t_start = 0;
    uint32_t t_count = 0;
    ZVProperListRef t_sublist = nullptr;
    if (ResolveRange(p_list, p_first, p_last, t_start, t_count) &&
        ZVProperListCopySublist(p_list, t_start, t_count, t_sublist))
        Deliver(t_sublist, r_list);
}

// The whole range becomes the one value, not its elements.
void ZVListStoreElementRangeOf(ZVValueRef p_value, int32_t p_first, int32_t p_last, ZVProperListRef &x_list)
{
    ZVValueRef t_value = OrNull(p_value);
    Splice(x_list, p_first, p_last, &t_value, 1);
}

void ZVListStoreAfterElementOf(ZVValueRef p_value, int32_t p_index, ZVProperListRef &x_list)
{
    uint32_t t_at = 0;
    ZVValueRef t_value = OrNull(p_value);
    if (InsertionPoint(x_list, p_index, true, t_at))
        Edit(x_list, [&](ZVProperListRef t_list) { return ZVProperListInsertElement(t_list, t_value, t_at); });
}

void ZVListStoreBeforeElementOf(ZVValueRef p_value, int32_t p_index, ZVProperListRef &x_list)
{
    uint32_t t_at = 0;
    ZVValueRef t_value = OrNull(p_value);
    if (InsertionPoint(x_list, p_index, false, t_at))
        Edit(x_list, [&](ZVProperListRef t_list) { return ZVProperListInsertElement(t_list, t_value, t_at); });
}

void ZVListFetchFirstElementOf(ZVProperListRef p_list, ZVValueRef &r_value)
{
    FetchAt(p_list, 1, r_value);
}

void ZVListStoreFirstElementOf(ZVValueRef p_value, ZVProperListRef &x_list)
{
    ZVListStoreElementOf(p_value, 1, x_list);
}

void ZVListFetchLastElementOf(ZVProperListRef p_list, ZVValueRef &r_value)
{
    FetchAt(p_list, -1, r_value);
}

void ZVListStoreLastElementOf(ZVValueRef p_value, ZVProperListRef &x_list)
{
    ZVListStoreElementOf(p_value, -1, x_list);
}

void ZVListSpliceIntoElementRangeOf(ZVProperListRef p_source, int32_t p_first, int32_t p_last, ZVProperListRef &x_list)
{
    SpliceList(x_list, p_first, p_last, p_source);
}

void ZVListSpliceIntoElementOf(ZVProperListRef p_source, int32_t p_index, ZVProperListRef &x_list)
{
    SpliceList(x_list, p_index, p_index, p_source);
}

void ZVListSpliceBeforeElementOf(ZVProperListRef p_source, int32_t p_index, ZVProperListRef &x_list)
{
    uint32_t t_at = 0;
    if (InsertionPoint(x_list, p_index, false, t_at))
        InsertValues(x_list, t_at, p_source);
}

void ZVListSpliceAfterElementOf(ZVProperListRef p_source, int32_t p_index, ZVProperListRef &x_list)
{
    uint32_t t_at = 0;
    if (InsertionPoint(x_list, p_index, true, t_at))
        InsertValues(x_list, t_at, p_source);
}

void ZVListSpliceBefore(ZVProperListRef p_source, ZVProperListRef &x_list)
{
    InsertValues(x_list, 0, p_source);
}

void ZVListSpliceAfter(ZVProperListRef p_source, ZVProperListRef &x_list)
{
    InsertValues(x_list, ZVProperListGetLength(x_list), p_source);
}

void ZVListSpliceIntoFirstElementOf(ZVProperListRef p_source, ZVProperListRef &x_list)
{
    SpliceList(x_list, 1, 1, p_source);
}

void ZVListSpliceIntoLastElementOf(ZVProperListRef p_source, ZVProperListRef &x_list)
{
    SpliceList(x_list, -1, -1, p_source);
}

void ZVListExecDeleteElementRangeOf(int32_t p_first, int32_t p_last, ZVProperListRef &x_list)
{
    Splice(x_list, p_first, p_last, nullptr, 0);
}

void ZVListExecDeleteElementOf(int32_t p_index, ZVProperListRef &x_list)
{
    Splice(x_list, p_index, p_index, nullptr, 0);
}

void ZVListExecDeleteFirstElementOf(ZVProperListRef &x_list)
{
    Splice(x_list, 1, 1, nullptr, 0);
}

void ZVListExecDeleteLastElementOf(ZVProperListRef &x_list)
{
    Splice(x_list, -1, -1, nullptr, 0);
}

void ZVListEvalEmpty(ZVProperListRef &r_list)
{
    Deliver(ZVValueRetain(kZVEmptyProperList), r_list);
}

bool ZVListRepeatForEachElement(uint32_t &x_position, ZVValueRef &r_element, ZVProperListRef p_list)
{
    if (x_position >= ZVProperListGetLength(p_list))
        return false;
    Deliver(ZVValueRetain(ZVProperListFetchElementAtIndex(p_list, x_position)), r_element);
    x_position++;
    return true;
}

void ZVListEvalBeginsWith(ZVProperListRef p_list, ZVProperListRef p_prefix, bool &r_result)
{
    r_result = ZVProperListBeginsWithList(p_list, p_prefix);
}

void ZVListEvalEndsWith(ZVProperListRef p_list, ZVProperListRef p_suffix, bool &r_result)
{
    r_result = ZVProperListEndsWithList(p_list, p_suffix);
}

void ZVListEvalIsEqualTo(ZVProperListRef p_left, ZVProperListRef p_right, bool &r_result)
{
    r_result = ZVProperListIsEqualTo(p_left, p_right);
}

void ZVListEvalIsNotEqualTo(ZVProperListRef p_left, ZVProperListRef p_right, bool &r_result)
{
    r_result = !ZVProperListIsEqualTo(p_left, p_right);
}

void ZVListEvalIndexOfElement(bool p_is_last, ZVValueRef p_needle, ZVProperListRef p_list, uint32_t &r_index)
{
    r_index = SearchElement(p_list, p_needle, p_is_last, 0, ZVProperListGetLength(p_list));
}

void ZVListEvalIndexOfElementAfter(bool p_is_last, ZVValueRef p_needle, int32_t p_after, ZVProperListRef p_list,
                                   uint32_t &r_index)
{
    uint32_t t_start = 0;
    uint32_t t_count = 0;
    if (AfterRange(p_list, p_after, t_start, t_count))
        r_index = SearchElement(p_list, p_needle, p_is_last, t_start, t_count);
}

void ZVListEvalIndexOfElementBefore(bool p_is_first, ZVValueRef p_needle, int32_t p_before, ZVProperListRef p_list,
                                    uint32_t &r_index)
{
    uint32_t t_count = 0;
    if (BeforeRange(p_list, p_before, t_count))
        r_index = SearchElement(p_list, p_needle, !p_is_first, 0, t_count);
}

void ZVListEvalOffsetOfList(bool p_is_last, ZVProperListRef p_needle, ZVProperListRef p_list, uint32_t &r_offset)
{
    r_offset = SearchList(p_list, p_needle, p_is_last, 0, ZVProperListGetLength(p_list));
}

void ZVListEvalOffsetOfListAfter(bool p_is_last, ZVProperListRef p_needle, int32_t p_after, ZVProperListRef p_list,
                                 uint32_t &r_offset)
{
    uint32_t t_start = 0;
    uint32_t t_count = 0;
    if (AfterRange(p_list, p_after, t_start, t_count))
        r_offset = SearchList(p_list, p_needle, p_is_last, t_start, t_count);
}

void ZVListEvalOffsetOfListBefore(bool p_is_first, ZVProperListRef p_needle, int32_t p_before, ZVProperListRef p_list,
                                  uint32_t &r_offset)
{
    uint32_t t_count = 0;
    if (BeforeRange(p_list, p_before, t_count))
        r_offset = SearchList(p_list, p_needle, !p_is_first, 0, t_count);
}

void ZVListEvalConcatenate(ZVProperListRef p_left, ZVProperListRef p_right, ZVProperListRef &r_list)
{
    ZVProperListRef t_copy = nullptr;
    if (!ZVProperListMutableCopy(p_left, t_copy))
        return;
    ZVProperListRef t_result = nullptr;
    if (ZVProperListAppendList(t_copy, p_right) && ZVProperListCopyAndRelease(t_copy, t_result))
        return Deliver(t_result, r_list);
    ZVValueRelease(t_copy);
}

void ZVListExecReverseElementsOf(ZVProperListRef &x_list)
{
    Edit(x_list, [](ZVProperListRef t_list) { return ZVProperListReverse(t_list); });
}

namespace
{

int CompareTexts(void *, ZVValueRef p_left, ZVValueRef p_right)
{
    int32_t t_order = ZVStringCompareTo(static_cast<ZVStringRef>(p_left), static_cast<ZVStringRef>(p_right),
                                        kZVStringOptionExact);
    return t_order < 0 ? -1 : (t_order > 0 ? 1 : 0);
}

int CompareData(void *, ZVValueRef p_left, ZVValueRef p_right)
{
    int32_t t_order = ZVDataCompareTo(static_cast<ZVDataRef>(p_left), static_cast<ZVDataRef>(p_right));
    return t_order < 0 ? -1 : (t_order > 0 ? 1 : 0);
}

struct HandlerContext
{
    ZVHandlerRef handler;
    bool failed;
};

// The handler's number result orders the pair; anything else counts as equal. A failing handler stops
// the comparisons from mattering and its error is raised after the sort.
int CompareByHandler(void *p_context, ZVValueRef p_left, ZVValueRef p_right)
{
    HandlerContext *t_context = static_cast<HandlerContext *>(p_context);
    if (t_context->failed)
        return 0;
    ZVValueRef t_arguments[2] = {ZVValueRetain(p_left), ZVValueRetain(p_right)};
    ZVValueRef t_result = nullptr;
    int t_order = 0;
    if (!ZVHandlerInvoke(t_context->handler, t_arguments, 2, t_result))
        t_context->failed = true;
    else if (t_result != nullptr && ZVValueGetTypeCode(t_result) == kZVValueTypeCodeNumber)
    {
        int32_t t_value = ZVNumberFetchAsInteger(static_cast<ZVNumberRef>(t_result));
        t_order = t_value < 0 ? -1 : (t_value > 0 ? 1 : 0);
    }
    ZVValueRelease(t_result);
    ZVValueRelease(t_arguments[0]);
    ZVValueRelease(t_arguments[1]);
    return t_order;
}

void SortAll(ZVProperListRef &x_list, bool p_descending, ZVValueTypeCode p_code, const char *p_message,
             ZVProperListStableCompareCallback p_compare)
{
    if (!AllOfType(x_list, p_code))
    {
        ZVErrorThrowGeneric(ZVSTR(p_message));
        return;
    }
    SortCopy(x_list, p_descending, p_compare);
}

void SortDefault(ZVProperListRef &x_list, bool p_descending)
{
    if (ZVProperListIsEmpty(x_list))
        return;
    ZVValueTypeCode t_code = ZVValueGetTypeCode(ZVProperListFetchElementAtIndex(x_list, 0));
    if (!AllOfType(x_list, t_code))
    {
        ZVErrorThrowGeneric(ZVSTR("list elements are not all of the same type"));
        return;
    }
    if (t_code == kZVValueTypeCodeNumber)
        return SortCopy(x_list, p_descending, CompareNumbers);
    if (t_code == kZVValueTypeCodeString)
        return SortCopy(x_list, p_descending, CompareTexts);
    if (t_code == kZVValueTypeCodeData)
        return SortCopy(x_list, p_descending, CompareData);
    ZVErrorThrowGeneric(ZVSTR("list type does not have default comparison operator"));
}

} // namespace

void ZVSortExecSortList(ZVProperListRef &x_list)
{
    SortDefault(x_list, false);
}

void ZVSortExecSortListAscending(ZVProperListRef &x_list)
{
    SortDefault(x_list, false);
}

void ZVSortExecSortListDescending(ZVProperListRef &x_list)
{
    SortDefault(x_list, true);
}

void ZVSortExecSortListText(ZVProperListRef &x_list)
{
    SortAll(x_list, false, kZVValueTypeCodeString, "list contains non-string element", CompareTexts);
}

void ZVSortExecSortListAscendingText(ZVProperListRef &x_list)
{
    SortAll(x_list, false, kZVValueTypeCodeString, "list contains non-string element", CompareTexts);
}

void ZVSortExecSortListDescendingText(ZVProperListRef &x_list)
{
    SortAll(x_list, true, kZVValueTypeCodeString, "list contains non-string element", CompareTexts);
}

void ZVSortExecSortListBinary(ZVProperListRef &x_list)
{
    SortAll(x_list, false, kZVValueTypeCodeData, "list contains non-data element", CompareData);
}

void ZVSortExecSortListAscendingBinary(ZVProperListRef &x_list)
{
    SortAll(x_list, false, kZVValueTypeCodeData, "list contains non-data element", CompareData);
}

void ZVSortExecSortListDescendingBinary(ZVProperListRef &x_list)
{
    SortAll(x_list, true, kZVValueTypeCodeData, "list contains non-data element", CompareData);
}

void ZVSortExecSortListNumeric(ZVProperListRef &x_list)
{
    SortNumeric(x_list, false);
}

void ZVSortExecSortListUsingHandler(ZVProperListRef &x_list, ZVValueRef p_handler)
{
    if (p_handler == nullptr || ZVValueGetTypeCode(p_handler) != kZVValueTypeCodeHandler)
    {
        ZVErrorThrowGeneric(ZVSTR("sort needs a handler value"));
        return;
    }
    HandlerContext t_context = {static_cast<ZVHandlerRef>(p_handler), false};
    ZVProperListRef t_copy = nullptr;
    if (!ZVProperListMutableCopy(x_list, t_copy))
        return;
    ZVProperListRef t_sorted = nullptr;
    if (ZVProperListStableSort(t_copy, false, CompareByHandler, &t_context) && !t_context.failed &&
        ZVProperListCopyAndRelease(t_copy, t_sorted))
    {
        ZVValueRelease(x_list);
        x_list = t_sorted;
        return;
    }
    ZVValueRelease(t_copy);
}
