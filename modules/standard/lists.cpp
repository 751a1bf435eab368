// Lists and sorting of the standard modules. Sorting is stable on a copy that replaces the target.
#include <cmath>

#include "foundation/error.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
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

void ZVListExecPushSingleElementOnto(ZVValueRef p_value, ZVProperListRef &x_list)
{
    ZVProperListRef t_copy = nullptr;
    if (!ZVProperListMutableCopy(x_list, t_copy))
        return;
    ZVProperListRef t_result = nullptr;
    if (ZVProperListPushElementOntoBack(t_copy, p_value != nullptr ? p_value : kZVNull) &&
        ZVProperListCopyAndRelease(t_copy, t_result))
    {
        ZVValueRelease(x_list);
        x_list = t_result;
        return;
    }
    ZVValueRelease(t_copy);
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
