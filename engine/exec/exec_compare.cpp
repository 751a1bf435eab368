#include "engine/exec/exec_compare.h"

#include <cmath>

#include "engine/script/exec_context.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

namespace
{

// Empty text, empty data, null and the empty array: such a value is never read as a number.
bool IsEmptyValue(ZVValueRef p_value)
{
    switch (ZVValueGetTypeCode(p_value))
    {
    case kZVValueTypeCodeNull:
        return true;
    case kZVValueTypeCodeString:
        return ZVStringIsEmpty(ZVStringRef(p_value));
    case kZVValueTypeCodeName:
        return ZVStringIsEmpty(ZVNameGetString(ZVNameRef(p_value)));
    case kZVValueTypeCodeData:
        return ZVDataGetLength(ZVDataRef(p_value)) == 0;
    case kZVValueTypeCodeArray:
        return ZVArrayIsEmpty(ZVArrayRef(p_value));
    default:
        return false;
    }
}

bool IsNonEmptyArray(ZVValueRef p_value)
{
    return ZVValueGetTypeCode(p_value) == kZVValueTypeCodeArray && !ZVArrayIsEmpty(ZVArrayRef(p_value));
}

bool AsNumber(ZVExecContext &x_context, ZVValueRef p_value, double &r_real)
{
    if (IsEmptyValue(p_value))
        return false;
    bool t_converted = false;
    x_context.TryConvertToReal(p_value, t_converted, r_real);
    return t_converted;
}

// The text of a string or a name (a literal's value), without a reference; null for anything else.
ZVStringRef TextOf(ZVValueRef p_value)
{
    if (p_value == nullptr)
        return nullptr;
    switch (ZVValueGetTypeCode(p_value))
    {
    case kZVValueTypeCodeString:
        return ZVStringRef(p_value);
    case kZVValueTypeCodeName:
        return ZVNameGetString(ZVNameRef(p_value));
    default:
        return nullptr;
    }
}

// A non-empty text that no conversion can read as a number: it begins with a letter other than the first of
// "inf" or "nan" (the conversion's own first refusal) and holds no number read from it before.
bool IsPlainlyNotANumber(ZVStringRef p_string)
{
    if (ZVStringIsEmpty(p_string))
        return false;
    unichar_t t_lower = ZVStringGetCharAtIndex(p_string, 0) | 0x20;
    if (t_lower < 'a' || t_lower > 'z' || t_lower == 'i' || t_lower == 'n')
        return false;
    double t_cached;
    return !ZVStringGetNumericValue(p_string, t_cached);
}

bool IsAsciiLetter(unichar_t p_unit)
{
    return ZVOperatorIsAsciiLetter(p_unit);
}

bool SoleUnitReadingAsItself(ZVStringRef p_text, unichar_t &r_unit)
{
    return ZVOperatorSoleUnitReadingAsItself(p_text, r_unit);
}

// Two texts of one code unit each, as SoleUnitReadingAsItself. The same unit is the same text (and the
// same number, if it reads as one). Different units below 0x80, one of them a letter: a single letter never
// reads as a number, so they compare as texts, where only the other case of the letter can match, and only
// without case sensitivity. False (not decided) for anything else.
bool SingleCharactersEqual(ZVExecContext &x_context, ZVStringRef p_left, ZVStringRef p_right, bool &r_equal)
{
    unichar_t t_left, t_right;
    if (!SoleUnitReadingAsItself(p_left, t_left) || !SoleUnitReadingAsItself(p_right, t_right))
        return false;
    if (t_left == t_right)
    {
        r_equal = true;
        return true;
    }
    if (t_left >= 0x80 || t_right >= 0x80 || (!IsAsciiLetter(t_left) && !IsAsciiLetter(t_right)))
        return false;
    r_equal = !x_context.GetCaseSensitive() && IsAsciiLetter(t_left) && IsAsciiLetter(t_right) &&
              (t_left | 0x20) == (t_right | 0x20);
    return true;
}

bool CompareStrings(ZVExecContext &x_context, ZVValueRef p_left, ZVValueRef p_right, int32_t &r_order)
{
    ZVAutoRelease<ZVStringRef> t_left, t_right;
    if (!x_context.ConvertToString(p_left, t_left.Out()) || !x_context.ConvertToString(p_right, t_right.Out()))
        return false;
    int32_t t_order = ZVStringCompareTo(t_left.Get(), t_right.Get(), x_context.GetStringComparisonOptions());
    r_order = t_order < 0 ? -1 : t_order > 0 ? 1 : 0;
    return true;
}

bool ArraysEqual(ZVExecContext &x_context, ZVArrayRef p_left, ZVArrayRef p_right, bool &r_equal)
{
    r_equal = false;
    if (ZVArrayGetCount(p_left) != ZVArrayGetCount(p_right))
        return true;
    bool t_case_sensitive = x_context.GetCaseSensitive();
    uint32_t t_position = 0;
    ZVNameRef t_key;
    ZVValueRef t_element;
    while (ZVArrayIterate(p_right, t_position, t_key, t_element))
    {
        ZVValueRef t_other;
        if (!ZVArrayFetchValue(p_left, t_case_sensitive, t_key, t_other))
            return true;
        bool t_equal;
        if (!ZVOperatorEqualValues(x_context, t_other, t_element, t_equal))
            return false;
        if (!t_equal)
            return true;
    }
    r_equal = true;
    return true;
}

} // namespace

bool ZVOperatorNumbersAreEqual(double p_left, double p_right)
{
    if (p_left == p_right)
        return true;
    double t_magnitude = fmin(fabs(p_left), fabs(p_right));
    double t_difference = fabs(p_left - p_right);
    if (t_magnitude < kZVCompareTolerance)
        return t_difference < kZVCompareTolerance;
    return t_difference / t_magnitude < kZVCompareTolerance;
}

bool ZVOperatorCompareValues(ZVExecContext &x_context, ZVValueRef p_left, ZVValueRef p_right, int32_t &r_order)
{
    double t_left, t_right;
    if (AsNumber(x_context, p_left, t_left) && AsNumber(x_context, p_right, t_right))
    {
        r_order = ZVOperatorNumbersAreEqual(t_left, t_right) ? 0 : t_left < t_right ? -1 : 1;
        return true;
    }
    return CompareStrings(x_context, p_left, p_right, r_order);
}

bool ZVOperatorSingleUnitsEqual(ZVExecContext &x_context, ZVValueRef p_left, ZVValueRef p_right, bool &r_equal)
{
    ZVStringRef t_left_text = TextOf(p_left), t_right_text = TextOf(p_right);
    return t_left_text != nullptr && t_right_text != nullptr &&
           SingleCharactersEqual(x_context, t_left_text, t_right_text, r_equal);
}

bool ZVOperatorEqualValues(ZVExecContext &x_context, ZVValueRef p_left, ZVValueRef p_right, bool &r_equal)
{
    if (p_left == p_right)
    {
        r_equal = true;
        return true;
    }
    // Two texts of one unit each, decided by their units where they can be (texts of other lengths are sorted
    // out before the call).
    ZVStringRef t_left_text = TextOf(p_left), t_right_text = TextOf(p_right);
    if (t_left_text != nullptr && t_right_text != nullptr && ZVStringGetLength(t_left_text) == 1 &&
        ZVOperatorSingleUnitsEqual(x_context, p_left, p_right, r_equal))
        return true;
    // Two texts, one of them a word: compared as texts at once, as the general path below would after
    // trying both as numbers.
    if (t_left_text != nullptr && t_right_text != nullptr && !ZVStringIsEmpty(t_left_text) &&
        !ZVStringIsEmpty(t_right_text) && (IsPlainlyNotANumber(t_left_text) || IsPlainlyNotANumber(t_right_text)))
    {
        r_equal = ZVStringCompareTo(t_left_text, t_right_text, x_context.GetStringComparisonOptions()) == 0;
        return true;
    }
    bool t_left_array = IsNonEmptyArray(p_left);
    bool t_right_array = IsNonEmptyArray(p_right);
    if (t_left_array || t_right_array)
    {
        if (!t_left_array || !t_right_array)
        {
            r_equal = false;
            return true;
        }
        return ArraysEqual(x_context, ZVArrayRef(p_left), ZVArrayRef(p_right), r_equal);
    }
    bool t_left_empty = IsEmptyValue(p_left);
    bool t_right_empty = IsEmptyValue(p_right);
    if (t_left_empty || t_right_empty)
    {
        r_equal = t_left_empty && t_right_empty;
        return true;
    }
    double t_left, t_right;
    if (AsNumber(x_context, p_left, t_left) && AsNumber(x_context, p_right, t_right))
    {
        r_equal = ZVOperatorNumbersAreEqual(t_left, t_right);
        return true;
    }
    if (ZVValueGetTypeCode(p_left) == kZVValueTypeCodeData && ZVValueGetTypeCode(p_right) == kZVValueTypeCodeData)
    {
        r_equal = ZVDataIsEqualTo(ZVDataRef(p_left), ZVDataRef(p_right));
        return true;
    }
    int32_t t_order;
    if (!CompareStrings(x_context, p_left, p_right, t_order))
        return false;
    r_equal = t_order == 0;
    return true;
}

void ZVOperatorEvalIsABoolean(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result)
{
    r_result = false;
    if (ZVValueGetTypeCode(p_value) == kZVValueTypeCodeBoolean)
    {
        r_result = true;
        return;
    }
    if (ZVValueGetTypeCode(p_value) == kZVValueTypeCodeArray)
        return;
    ZVAutoRelease<ZVStringRef> t_text;
    if (x_context.ConvertToString(p_value, t_text.Out()))
        r_result = ZVStringIsEqualToCString(t_text.Get(), "true", kZVStringOptionCaseless) ||
                   ZVStringIsEqualToCString(t_text.Get(), "false", kZVStringOptionCaseless);
    x_context.SetStatus(kZVExecStatusNormal);
}

void ZVOperatorEvalIsNotABoolean(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result)
{
    ZVOperatorEvalIsABoolean(x_context, p_value, r_result);
    r_result = !r_result;
}
