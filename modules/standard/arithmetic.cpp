// Arithmetic and logic of the standard modules. Integer forms are 32-bit: an overflow raises "integer
// overflow" and a zero divisor "division by zero" rather than giving a silently wrong value.
#include <climits>
#include <cmath>

#include "foundation/error.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "foundation/string_format.h"
#include "modules/standard/standard.h"

namespace
{

void Overflow()
{
    ZVErrorThrowGeneric(ZVSTR("integer overflow"));
}

void DivisionByZero()
{
    ZVErrorThrowGeneric(ZVSTR("division by zero"));
}

// A number keeps its integer nature while the result fits; otherwise it becomes real.
void MakeNumber(double p_value, bool p_integers, ZVNumberRef &r_result)
{
    ZVNumberRef t_number = nullptr;
    bool t_ok = p_integers && p_value >= INT32_MIN && p_value <= INT32_MAX && p_value == std::floor(p_value)
                    ? ZVNumberCreateWithInteger(int32_t(p_value), t_number)
                    : ZVNumberCreateWithReal(p_value, t_number);
    if (!t_ok)
        return;
    ZVValueRelease(r_result);
    r_result = t_number;
}

bool BothIntegers(ZVNumberRef p_left, ZVNumberRef p_right)
{
    return ZVNumberIsInteger(p_left) && ZVNumberIsInteger(p_right);
}

} // namespace

void ZVArithmeticEvalIntegerPlusInteger(int32_t p_left, int32_t p_right, int32_t &r_result)
{
    if (__builtin_add_overflow(p_left, p_right, &r_result))
        Overflow();
}

void ZVArithmeticEvalIntegerMinusInteger(int32_t p_left, int32_t p_right, int32_t &r_result)
{
    if (__builtin_sub_overflow(p_left, p_right, &r_result))
        Overflow();
}

void ZVArithmeticEvalIntegerTimesInteger(int32_t p_left, int32_t p_right, int32_t &r_result)
{
    if (__builtin_mul_overflow(p_left, p_right, &r_result))
        Overflow();
}

void ZVArithmeticEvalIntegerOverInteger(int32_t p_left, int32_t p_right, int32_t &r_result)
{
    if (p_right == 0)
        return DivisionByZero();
    // INT32_MIN / -1 does not fit.
    if (p_left == INT32_MIN && p_right == -1)
        return Overflow();
    r_result = p_left / p_right;
}

void ZVArithmeticEvalIntegerModInteger(int32_t p_left, int32_t p_right, int32_t &r_result)
{
    if (p_right == 0)
        return DivisionByZero();
    r_result = p_right == -1 ? 0 : p_left % p_right;
}

void ZVArithmeticExecAddIntegerToInteger(int32_t p_operand, int32_t &x_target)
{
    int32_t t_result;
    if (__builtin_add_overflow(x_target, p_operand, &t_result))
        return Overflow();
    x_target = t_result;
}

void ZVArithmeticExecDivideIntegerByInteger(int32_t p_operand, int32_t &x_target)
{
    int32_t t_result = 0;
    ZVArithmeticEvalIntegerOverInteger(x_target, p_operand, t_result);
    if (!ZVErrorIsPending())
        x_target = t_result;
}

void ZVArithmeticEvalNumberPlusNumber(ZVNumberRef p_left, ZVNumberRef p_right, ZVNumberRef &r_result)
{
    MakeNumber(ZVNumberFetchAsReal(p_left) + ZVNumberFetchAsReal(p_right), BothIntegers(p_left, p_right), r_result);
}

void ZVArithmeticEvalNumberMinusNumber(ZVNumberRef p_left, ZVNumberRef p_right, ZVNumberRef &r_result)
{
    MakeNumber(ZVNumberFetchAsReal(p_left) - ZVNumberFetchAsReal(p_right), BothIntegers(p_left, p_right), r_result);
}

void ZVArithmeticEvalNumberTimesNumber(ZVNumberRef p_left, ZVNumberRef p_right, ZVNumberRef &r_result)
{
    MakeNumber(ZVNumberFetchAsReal(p_left) * ZVNumberFetchAsReal(p_right), BothIntegers(p_left, p_right), r_result);
}

void ZVArithmeticEvalNumberOverNumber(ZVNumberRef p_left, ZVNumberRef p_right, ZVNumberRef &r_result)
{
    MakeNumber(ZVNumberFetchAsReal(p_left) / ZVNumberFetchAsReal(p_right), false, r_result);
}

void ZVArithmeticEvalNumberModNumber(ZVNumberRef p_left, ZVNumberRef p_right, ZVNumberRef &r_result)
{
    if (BothIntegers(p_left, p_right) && ZVNumberFetchAsInteger(p_right) == 0)
        return DivisionByZero();
    MakeNumber(std::fmod(ZVNumberFetchAsReal(p_left), ZVNumberFetchAsReal(p_right)), BothIntegers(p_left, p_right),
               r_result);
}

void ZVArithmeticExecAddNumberToNumber(ZVNumberRef p_operand, ZVNumberRef &x_target)
{
    ZVArithmeticEvalNumberPlusNumber(x_target, p_operand, x_target);
}

void ZVArithmeticEvalNumberIsLessThanNumber(ZVNumberRef p_left, ZVNumberRef p_right, bool &r_result)
{
    r_result = ZVNumberFetchAsReal(p_left) < ZVNumberFetchAsReal(p_right);
}

void ZVArithmeticEvalNumberIsGreaterThanNumber(ZVNumberRef p_left, ZVNumberRef p_right, bool &r_result)
{
    r_result = ZVNumberFetchAsReal(p_left) > ZVNumberFetchAsReal(p_right);
}

void ZVArithmeticEvalNumberIsEqualToNumber(ZVNumberRef p_left, ZVNumberRef p_right, bool &r_result)
{
    r_result = ZVNumberFetchAsReal(p_left) == ZVNumberFetchAsReal(p_right);
}

void ZVArithmeticEvalIntegerIsLessThanInteger(int32_t p_left, int32_t p_right, bool &r_result)
{
    r_result = p_left < p_right;
}

void ZVArithmeticEvalIntegerIsEqualToInteger(int32_t p_left, int32_t p_right, bool &r_result)
{
    r_result = p_left == p_right;
}

void ZVArithmeticEvalNumberFormattedAsString(ZVNumberRef p_number, ZVStringRef &r_string)
{
    ZVStringRef t_string = nullptr;
    bool t_ok = ZVNumberIsInteger(p_number) ? ZVStringFormat(t_string, "%d", ZVNumberFetchAsInteger(p_number))
                                            : ZVStringFormat(t_string, "%g", ZVNumberFetchAsReal(p_number));
    if (t_ok)
    {
        ZVValueRelease(r_string);
        r_string = t_string;
    }
}

void ZVLogicEvalNot(bool p_value, bool &r_result)
{
    r_result = !p_value;
}

void ZVLogicEvalBoolFormattedAsString(bool p_value, ZVStringRef &r_string)
{
    ZVValueRelease(r_string);
    r_string = ZVValueRetain(ZVSTR(p_value ? "true" : "false"));
}
