// The bodies of the arithmetic operators and commands: checked number operations and their array forms
// (array with number element by element, array with array key by key).
#pragma once

#include <cmath>
#include <cstdint>

#include "foundation/value.h"

class ZVExecContext;

// Execution errors of checked arithmetic.
constexpr uint32_t kZVExecErrorNotANumber = 7;
constexpr uint32_t kZVExecErrorOverflow = 152;
constexpr uint32_t kZVExecErrorDivideByZero = 153;

// The operations take the operator ids of the factor table: 4 ^, 6 *, 7 /, 8 div, 9 mod, 10 +, 11 -,
// 27 wrap.

// The operation on two numbers; a non-finite result from finite operands throws 153 (a zero divisor),
// 7 (NaN) or 152 (infinity).
bool ZVMathEvalNumbersChecked(ZVExecContext &x_context, uint32_t p_operation, double p_left, double p_right,
                              double &r_result);
// Inline for the commonest operations with a finite result; everything else takes the checked form.
inline bool ZVMathEvalNumbers(ZVExecContext &x_context, uint32_t p_operation, double p_left, double p_right,
                              double &r_result)
{
    double t_result;
    switch (p_operation)
    {
    case 6:
        t_result = p_left * p_right;
        break;
    case 10:
        t_result = p_left + p_right;
        break;
    case 11:
        t_result = p_left - p_right;
        break;
    default:
        return ZVMathEvalNumbersChecked(x_context, p_operation, p_left, p_right, r_result);
    }
    if (!std::isfinite(t_result))
        return ZVMathEvalNumbersChecked(x_context, p_operation, p_left, p_right, r_result);
    r_result = t_result;
    return true;
}
// Each element with the number (the number on the left when p_number_first); an element that is not a
// number fails with status error and no line of its own.
bool ZVMathEvalArrayWithNumber(ZVExecContext &x_context, uint32_t p_operation, ZVArrayRef p_array,
                               double p_number, bool p_number_first, ZVArrayRef &r_result);
// Element by element over the right array's keys, each of which the left must hold; failures throw the
// operation's array error.
bool ZVMathEvalArrayWithArray(ZVExecContext &x_context, uint32_t p_operation, ZVArrayRef p_left,
                              ZVArrayRef p_right, ZVArrayRef &r_result);
// The error an array-with-array body throws for the operation.
uint32_t ZVMathArrayError(uint32_t p_operation);
