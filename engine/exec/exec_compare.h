// The bodies of the comparison operators: ordering and equality of script values under the context's
// comparison options, with a relative tolerance for numbers.
#pragma once

#include <cstdint>

#include "engine/script/exec_context.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/value.h"

class ZVExecContext;

// Two numbers within this distance, relative to the smaller magnitude, are equal.
constexpr double kZVCompareTolerance = 2.220446049250313e-15;

bool ZVOperatorNumbersAreEqual(double p_left, double p_right);
// -1, 0 or 1: numerically when both are numbers, else as strings; false when a string form cannot be made.
bool ZVOperatorCompareValues(ZVExecContext &x_context, ZVValueRef p_left, ZVValueRef p_right, int32_t &r_order);
bool ZVOperatorEqualValues(ZVExecContext &x_context, ZVValueRef p_left, ZVValueRef p_right, bool &r_equal);
// ZVOperatorEqualValues of two texts (strings, or a literal's name) of one code unit each, when it is
// decided by their units alone: true with r_equal; false, nothing changed, when it is not.
bool ZVOperatorSingleUnitsEqual(ZVExecContext &x_context, ZVValueRef p_left, ZVValueRef p_right, bool &r_equal);
inline bool ZVOperatorIsAsciiLetter(unichar_t p_unit)
{
    return (p_unit >= 'a' && p_unit <= 'z') || (p_unit >= 'A' && p_unit <= 'Z');
}

// The unit of a text of one code unit whose number, if one is held, is the number its text reads as (a
// digit holding its own value: a number formatted to this text keeps the number it came from, which may
// differ). False for anything else.
inline bool ZVOperatorSoleUnitReadingAsItself(ZVStringRef p_text, unichar_t &r_unit)
{
    bool t_has_number;
    double t_number;
    if (!ZVStringGetSoleUnit(p_text, r_unit, t_has_number, t_number))
        return false;
    return !t_has_number || (r_unit >= '0' && r_unit <= '9' && t_number == double(r_unit - '0'));
}

// ZVOperatorSingleUnitsEqual of a text against a text of one ASCII letter holding no number (ZVLiteral's
// PeekSoleLetter), the letter given: decided the same way, by the text's unit. Inline: it is the whole
// comparison of a loop over characters.
inline bool ZVOperatorUnitEqualsLetter(ZVExecContext &x_context, ZVValueRef p_left, unichar_t p_letter,
                                       bool &r_equal)
{
    ZVStringRef t_left_text;
    switch (ZVValueGetTypeCode(p_left))
    {
    case kZVValueTypeCodeString:
        t_left_text = ZVStringRef(p_left);
        break;
    case kZVValueTypeCodeName:
        t_left_text = ZVNameGetString(ZVNameRef(p_left));
        break;
    default:
        return false;
    }
    // The same unit is the same text; otherwise a unit below 0x80 compares as text, where only the other case
    // of the letter matches, and only without case sensitivity.
    unichar_t t_left;
    if (!ZVOperatorSoleUnitReadingAsItself(t_left_text, t_left))
        return false;
    if (t_left == p_letter)
    {
        r_equal = true;
        return true;
    }
    if (t_left >= 0x80)
        return false;
    r_equal = !x_context.GetCaseSensitive() && ZVOperatorIsAsciiLetter(t_left) &&
              (t_left | 0x20) == (p_letter | 0x20);
    return true;
}

// "is a boolean": the value's text is true or false (caselessly).
void ZVOperatorEvalIsABoolean(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result);
void ZVOperatorEvalIsNotABoolean(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result);
