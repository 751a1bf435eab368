// What the compiled forms of statements on numbers at hand do with two numbers: the arithmetic of add,
// subtract, multiply and divide, and the numeric comparisons, each as the tree's operators decide it.
// Inline, so that a compiled step has no call for it.
#pragma once

#include <cstdint>

#include "engine/exec/exec_compare.h"
#include "engine/script/operator.h"

// "add", "subtract", "multiply" or "divide" (by its operator) of p_operand into p_current.
[[gnu::always_inline]] inline double ZVReadyNumbersApply(uint32_t p_operator, double p_current, double p_operand)
{
    switch (p_operator)
    {
    case kZVOperatorPlus:
        return p_current + p_operand;
    case kZVOperatorMinus:
        return p_current - p_operand;
    case kZVOperatorTimes:
        return p_current * p_operand;
    default:
        return p_current / p_operand;
    }
}

// A comparison (< <= >= > = and otherwise <>) as ZVOperatorCompareValues and ZVOperatorEqualValues decide it
// between two numbers: equal within the tolerance, else ordered.
[[gnu::always_inline]] inline bool ZVReadyNumbersCompare(uint32_t p_operator, double p_left, double p_right)
{
    switch (p_operator)
    {
    case kZVOperatorLessThan:
        return p_left < p_right && !ZVOperatorNumbersAreEqual(p_left, p_right);
    case kZVOperatorLessThanEqual:
        return p_left < p_right || ZVOperatorNumbersAreEqual(p_left, p_right);
    case kZVOperatorGreaterThanEqual:
        return !(p_left < p_right) || ZVOperatorNumbersAreEqual(p_left, p_right);
    case kZVOperatorGreaterThan:
        return !(p_left < p_right) && !ZVOperatorNumbersAreEqual(p_left, p_right);
    case kZVOperatorEqual:
        return ZVOperatorNumbersAreEqual(p_left, p_right);
    default:
        return !ZVOperatorNumbersAreEqual(p_left, p_right);
    }
}
