// The bodies of the comparison operators: ordering and equality of script values under the context's
// comparison options, with a relative tolerance for numbers.
#pragma once

#include <cstdint>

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
// ZVOperatorSingleUnitsEqual of a text against a text of one ASCII letter holding no number (ZVLiteral's
// PeekSoleLetter), the letter given: decided the same way, by the text's unit.
bool ZVOperatorUnitEqualsLetter(ZVExecContext &x_context, ZVValueRef p_left, unichar_t p_letter, bool &r_equal);

// "is a boolean": the value's text is true or false (caselessly).
void ZVOperatorEvalIsABoolean(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result);
void ZVOperatorEvalIsNotABoolean(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result);
