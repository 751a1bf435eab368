// Arithmetic and logic of the standard modules. Integer forms are 32-bit: an overflow raises "integer
// overflow" and a zero divisor "division by zero" rather than giving a silently wrong value.
#include <climits>
#include <cmath>

#include "foundation/error.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_format.h"
#include "modules/standard/standard.h"

namespace
{

// The error is only left pending and control comes back here, so a caller has to stop by itself.
// "return Overflow();" does both at once, which C++ allows because both functions return void.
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
    // The result is built in a local first. If creation fails, r_result still holds its old
    // number, and a caller may pass the same variable as operand and result.
    ZVNumberRef t_number = nullptr;
    // The range test must come before the cast, since converting a double outside the int32_t
    // range is undefined. Two integers 2147483647 and 1 add up to 2147483648, which fails the test
    // and is kept as a real. A NaN fails the comparisons too and also becomes a real.
    bool t_ok = p_integers && p_value >= INT32_MIN && p_value <= INT32_MAX && p_value == std::floor(p_value)
                    ? ZVNumberCreateWithInteger(int32_t(p_value), t_number)
                    : ZVNumberCreateWithReal(p_value, t_number);
    if (!t_ok)
        return;
    // The old number is given up only now, after the operands have been read and the new number
    // exists.
    ZVValueRelease(r_result);
    r_result = t_number;
}

// One real operand is enough to make a result real: integer 2 plus real 3.0 gives real 5, not
// integer 5. It also guards the calls to ZVNumberFetchAsInteger in the mod and wrap forms.
bool BothIntegers(ZVNumberRef p_left, ZVNumberRef p_right)
{
    return ZVNumberIsInteger(p_left) && ZVNumberIsInteger(p_right);
}

} // namespace

void ZVArithmeticEvalIntegerPlusInteger(int32_t p_left, int32_t p_right, int32_t &r_result)
{
    // The builtin stores the wrapped sum in r_result even when it reports overflow, so after an
    // error r_result has changed and must not be used as an answer. The minus and times forms
    // behave the same way.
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
    // C++ division drops the fraction towards zero, so -7 over 2 gives -3. On the two error paths
    // above, r_result is not written.
    r_result = p_left / p_right;
}

void ZVArithmeticEvalIntegerModInteger(int32_t p_left, int32_t p_right, int32_t &r_result)
{
    if (p_right == 0)
        return DivisionByZero();
    // INT32_MIN % -1 is undefined in C++ because its quotient does not fit, so -1 is answered
    // without dividing; the remainder is 0 for any left value. Otherwise the sign follows the left
    // operand: -7 mod 3 is -1.
    r_result = p_right == -1 ? 0 : p_left % p_right;
}

void ZVArithmeticExecAddIntegerToInteger(int32_t p_operand, int32_t &x_target)
{
    // The sum goes to a local because the builtin writes its output even on overflow. That way the
    // target keeps its old value when the error is raised: adding 1 to 2147483647 leaves
    // 2147483647.
    int32_t t_result;
    if (__builtin_add_overflow(x_target, p_operand, &t_result))
        return Overflow();
    x_target = t_result;
}

void ZVArithmeticExecDivideIntegerByInteger(int32_t p_operand, int32_t &x_target)
{
    // The division reports failure only through the pending error, so the quotient waits in a
    // local and reaches the target once no error is pending.
    int32_t t_result = 0;
    ZVArithmeticEvalIntegerOverInteger(x_target, p_operand, t_result);
    if (!ZVErrorIsPending())
        x_target = t_result;
}

void ZVArithmeticEvalNumberPlusNumber(ZVNumberRef p_left, ZVNumberRef p_right, ZVNumberRef &r_result)
{
    // The sum is worked out in double, which holds the sum of two 32-bit integers exactly.
    // MakeNumber then decides whether it goes back to an integer.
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
    // Passing false makes the quotient real even for two integers: 7 over 2 is 3.5, and 6 over 3
    // is the real 2.
    MakeNumber(ZVNumberFetchAsReal(p_left) / ZVNumberFetchAsReal(p_right), false, r_result);
}

void ZVArithmeticEvalNumberModNumber(ZVNumberRef p_left, ZVNumberRef p_right, ZVNumberRef &r_result)
{
    // Only an integer pair with a zero divisor raises the error. With a real operand, std::fmod by
    // zero gives NaN, which is stored as a real number.
    if (BothIntegers(p_left, p_right) && ZVNumberFetchAsInteger(p_right) == 0)
        return DivisionByZero();
    MakeNumber(std::fmod(ZVNumberFetchAsReal(p_left), ZVNumberFetchAsReal(p_right)), BothIntegers(p_left, p_right),
               r_result);
}

void ZVArithmeticExecAddNumberToNumber(ZVNumberRef p_operand, ZVNumberRef &x_target)
{
    // The target is both left operand and result. This works because MakeNumber creates the sum
    // before it releases the number held in the target.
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
    // Both sides are compared as reals, so integer 1 equals real 1.0. No 32-bit integer loses
    // precision in a double.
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
    bool t_ok;
    if (ZVNumberIsInteger(p_number))
    {
        // The digits of %d, written here: a loop that makes keys of its counter formats on every pass.
        int32_t t_value = ZVNumberFetchAsInteger(p_number);
        // The magnitude is taken in unsigned arithmetic because negating INT32_MIN as an int32_t
        // overflows. Here it becomes 0 - 2147483648 modulo 2^32, which is 2147483648.
        uint32_t t_magnitude = t_value < 0 ? 0u - uint32_t(t_value) : uint32_t(t_value);
        // The longest text, -2147483648, takes 11 characters. Digits are filled in from the end:
        // 305 places 5, then 0, then 3, and t_start ends on the first one.
        char_t t_digits[12];
        uint32_t t_start = sizeof t_digits;
        // The body runs before the test so that 0 still yields one digit.
        do
        {
            t_digits[--t_start] = char_t('0' + t_magnitude % 10);
            t_magnitude /= 10;
        } while (t_magnitude != 0);
        if (t_value < 0)
            t_digits[--t_start] = '-';
        t_ok = ZVStringCreateWithNativeChars(t_digits + t_start, uint32_t(sizeof t_digits - t_start), t_string);
    }
    else
        t_ok = ZVStringFormat(t_string, "%g", ZVNumberFetchAsReal(p_number));
    if (t_ok)
    {
        // The old string is replaced only when the new one was made; on failure r_string stays as
        // it was.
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

namespace
{

// Wrap into 1..b keeping the sign of a: for a > 0, (a - 1) mod b + 1; for a < 0, -((-a - 1) mod b + 1).
double WrapReal(double p_a, double p_b)
{
    // Taking 1 off before the remainder and adding it back makes a multiple of the divisor map to
    // the divisor, not to 0: with divisor 3, 3 gives fmod(2, 3) + 1 = 3 and 4 gives 1.
    if (p_a > 0)
        return std::fmod(p_a - 1, p_b) + 1;
    if (p_a < 0)
        return -(std::fmod(-p_a - 1, p_b) + 1);
    return 0;
}

} // namespace

void ZVArithmeticExecAddRealToReal(double p_operand, double &x_target)
{
    x_target += p_operand;
}

// The operand comes first in the parameter list but is the right-hand side: a target of 10 with an
// operand of 3 becomes 7. On overflow the target is unchanged.
void ZVArithmeticExecSubtractIntegerFromInteger(int32_t p_operand, int32_t &x_target)
{
    int32_t t_result;
    if (__builtin_sub_overflow(x_target, p_operand, &t_result))
        return Overflow();
    x_target = t_result;
}

void ZVArithmeticExecSubtractRealFromReal(double p_operand, double &x_target)
{
    x_target -= p_operand;
}

void ZVArithmeticExecSubtractNumberFromNumber(ZVNumberRef p_operand, ZVNumberRef &x_target)
{
    ZVArithmeticEvalNumberMinusNumber(x_target, p_operand, x_target);
}

void ZVArithmeticExecMultiplyIntegerByInteger(int32_t p_operand, int32_t &x_target)
{
    int32_t t_result;
    if (__builtin_mul_overflow(x_target, p_operand, &t_result))
        return Overflow();
    x_target = t_result;
}

void ZVArithmeticExecMultiplyRealByReal(double p_operand, double &x_target)
{
    x_target *= p_operand;
}

void ZVArithmeticExecMultiplyNumberByNumber(ZVNumberRef p_operand, ZVNumberRef &x_target)
{
    ZVArithmeticEvalNumberTimesNumber(x_target, p_operand, x_target);
}

// Real division raises no error. Under IEEE arithmetic a zero operand turns the target into an
// infinity, or into NaN when the target was 0 or NaN.
void ZVArithmeticExecDivideRealByReal(double p_operand, double &x_target)
{
    x_target /= p_operand;
}

void ZVArithmeticExecDivideNumberByNumber(ZVNumberRef p_operand, ZVNumberRef &x_target)
{
    ZVArithmeticEvalNumberOverNumber(x_target, p_operand, x_target);
}

void ZVArithmeticEvalRealPlusReal(double p_left, double p_right, double &r_result)
{
    r_result = p_left + p_right;
}

void ZVArithmeticEvalRealMinusReal(double p_left, double p_right, double &r_result)
{
    r_result = p_left - p_right;
}

void ZVArithmeticEvalRealTimesReal(double p_left, double p_right, double &r_result)
{
    r_result = p_left * p_right;
}

void ZVArithmeticEvalRealOverReal(double p_left, double p_right, double &r_result)
{
    r_result = p_left / p_right;
}

void ZVArithmeticEvalRealModReal(double p_left, double p_right, double &r_result)
{
    r_result = std::fmod(p_left, p_right);
}

void ZVArithmeticEvalIntegerWrapInteger(int32_t p_left, int32_t p_right, int32_t &r_result)
{
    if (p_right == 0)
        return DivisionByZero();
    // The work is done in 64 bits because steps can leave the 32-bit range. With both operands
    // INT32_MIN, the remainder plus 1 is 2147483648 before the negation brings it back to
    // -2147483648.
    int64_t t_a = p_left;
    int64_t t_b = p_right;
    // A left value of 7 with divisor 3 gives 6 % 3 + 1 = 1, and -7 gives -1. The dividend of % is
    // never negative here, so the sign of the divisor does not affect the result.
    int64_t t_result = t_a > 0 ? (t_a - 1) % t_b + 1 : (t_a < 0 ? -((-t_a - 1) % t_b + 1) : 0);
    if (t_result < INT32_MIN || t_result > INT32_MAX)
        return Overflow();
    r_result = int32_t(t_result);
}

void ZVArithmeticEvalRealWrapReal(double p_left, double p_right, double &r_result)
{
    r_result = WrapReal(p_left, p_right);
}

void ZVArithmeticEvalNumberWrapNumber(ZVNumberRef p_left, ZVNumberRef p_right, ZVNumberRef &r_result)
{
    if (BothIntegers(p_left, p_right))
    {
        // Two integers take the integer path, so a zero divisor raises an error and r_result is
        // left alone. With a real operand the code below applies instead, where a zero divisor
        // gives NaN unless the left value is 0.
        int32_t t_result = 0;
        ZVArithmeticEvalIntegerWrapInteger(ZVNumberFetchAsInteger(p_left), ZVNumberFetchAsInteger(p_right), t_result);
        if (!ZVErrorIsPending())
            MakeNumber(t_result, true, r_result);
        return;
    }
    MakeNumber(WrapReal(ZVNumberFetchAsReal(p_left), ZVNumberFetchAsReal(p_right)), false, r_result);
}

// Each use defines an integer and a real function with the same operator, so the two cannot drift
// apart. Number objects need their own functions because their values have to be fetched first.
#define QV_COMPARISONS(NAME, OP)                                                                                   \
    void ZVArithmeticEvalInteger##NAME##Integer(int32_t p_left, int32_t p_right, bool &r_result)                  \
    {                                                                                                              \
        r_result = p_left OP p_right;                                                                              \
    }                                                                                                              \
    void ZVArithmeticEvalReal##NAME##Real(double p_left, double p_right, bool &r_result)                          \
    {                                                                                                              \
        r_result = p_left OP p_right;                                                                              \
    }
QV_COMPARISONS(IsGreaterThan, >)
QV_COMPARISONS(IsGreaterThanOrEqualTo, >=)
QV_COMPARISONS(IsLessThanOrEqualTo, <=)
#undef QV_COMPARISONS

void ZVArithmeticEvalRealIsLessThanReal(double p_left, double p_right, bool &r_result)
{
    r_result = p_left < p_right;
}

void ZVArithmeticEvalNumberIsGreaterThanOrEqualToNumber(ZVNumberRef p_left, ZVNumberRef p_right, bool &r_result)
{
    r_result = ZVNumberFetchAsReal(p_left) >= ZVNumberFetchAsReal(p_right);
}

void ZVArithmeticEvalNumberIsLessThanOrEqualToNumber(ZVNumberRef p_left, ZVNumberRef p_right, bool &r_result)
{
    r_result = ZVNumberFetchAsReal(p_left) <= ZVNumberFetchAsReal(p_right);
}

void ZVArithmeticEvalEqualToInteger(int32_t p_left, int32_t p_right, bool &r_result)
{
    r_result = p_left == p_right;
}

void ZVArithmeticEvalEqualToReal(double p_left, double p_right, bool &r_result)
{
    r_result = p_left == p_right;
}

void ZVArithmeticEvalEqualToNumber(ZVNumberRef p_left, ZVNumberRef p_right, bool &r_result)
{
    r_result = ZVNumberFetchAsReal(p_left) == ZVNumberFetchAsReal(p_right);
}

void ZVArithmeticEvalNotEqualToInteger(int32_t p_left, int32_t p_right, bool &r_result)
{
    r_result = p_left != p_right;
}

void ZVArithmeticEvalNotEqualToReal(double p_left, double p_right, bool &r_result)
{
    // NaN differs from everything, itself included, so this gives true where
    // ZVArithmeticEvalEqualToReal gives false.
    r_result = p_left != p_right;
}

void ZVArithmeticEvalNotEqualToNumber(ZVNumberRef p_left, ZVNumberRef p_right, bool &r_result)
{
    r_result = ZVNumberFetchAsReal(p_left) != ZVNumberFetchAsReal(p_right);
}

void ZVArithmeticEvalPlusInteger(int32_t p_operand, int32_t &r_result)
{
    r_result = p_operand;
}

void ZVArithmeticEvalPlusReal(double p_operand, double &r_result)
{
    r_result = p_operand;
}

void ZVArithmeticEvalPlusNumber(ZVNumberRef p_operand, ZVNumberRef &r_result)
{
    ZVValueRelease(r_result);
    r_result = ZVValueRetain(p_operand);
}

void ZVArithmeticEvalMinusInteger(int32_t p_operand, int32_t &r_result)
{
    // INT32_MIN has no positive counterpart in 32 bits: 2147483648 is one more than INT32_MAX.
    if (p_operand == INT32_MIN)
        return Overflow();
    r_result = -p_operand;
}

// Negating flips the sign bit, so 0 gives -0.
void ZVArithmeticEvalMinusReal(double p_operand, double &r_result)
{
    r_result = -p_operand;
}

void ZVArithmeticEvalMinusNumber(ZVNumberRef p_operand, ZVNumberRef &r_result)
{
    // Integer INT32_MIN is kept out of this branch, as negating it would overflow; below it
    // becomes the real 2147483648 without an error. Integer 0 stays integer 0, while real 0
    // becomes -0.
    if (ZVNumberIsInteger(p_operand) && ZVNumberFetchAsInteger(p_operand) != INT32_MIN)
        return MakeNumber(-ZVNumberFetchAsInteger(p_operand), true, r_result);
    MakeNumber(-ZVNumberFetchAsReal(p_operand), false, r_result);
}

void ZVArithmeticExecFormatNumberAsString(ZVNumberRef p_number, ZVStringRef &r_string)
{
    ZVArithmeticEvalNumberFormattedAsString(p_number, r_string);
}

// A string that is no number gives nothing.
void ZVArithmeticEvalStringParsedAsNumber(ZVStringRef p_string, ZVNumberRef &r_number)
{
    ZVNumberRef t_number = nullptr;
    // The old number is dropped before parsing, so a string that does not parse leaves null here,
    // not the earlier value.
    ZVValueRelease(r_number);
    r_number = nullptr;
    if (ZVNumberParse(p_string, t_number))
        r_number = t_number;
}

void ZVArithmeticExecParseStringAsNumber(ZVStringRef p_string, ZVNumberRef &r_number)
{
    ZVArithmeticEvalStringParsedAsNumber(p_string, r_number);
}

void ZVArithmeticEvalListOfStringParsedAsListOfNumber(ZVProperListRef p_list, ZVProperListRef &r_list)
{
    uint32_t t_length = ZVProperListGetLength(p_list);
    // This check is what makes the static_cast to ZVStringRef in the loop valid. A list with any
    // other element is refused before anything is built, and r_list is untouched.
    if (!ZVProperListIsListOfType(p_list, kZVValueTypeCodeString))
    {
        ZVErrorThrowGeneric(ZVSTR("not a list of string"));
        return;
    }
    ZVProperListRef t_result = nullptr;
    if (!ZVProperListCreateMutable(t_result))
        return;
    bool t_ok = true;
    for (uint32_t i = 0; t_ok && i < t_length; i++)
    {
        ZVNumberRef t_number = nullptr;
        ZVArithmeticEvalStringParsedAsNumber(static_cast<ZVStringRef>(ZVProperListFetchElementAtIndex(p_list, i)),
                                             t_number);
        // An element that does not parse becomes kZVNull, so positions still match the input: "1",
        // "x", "3" gives 1, null, 3.
        t_ok = ZVProperListPushElementOntoBack(t_result, t_number != nullptr ? ZVValueRef(t_number) : kZVNull);
        ZVValueRelease(t_number);
    }
    ZVProperListRef t_final = nullptr;
    if (t_ok && ZVProperListCopyAndRelease(t_result, t_final))
    {
        // The caller's list is replaced only after every element was pushed and the final list
        // made; a failure at either step leaves it as it was.
        ZVValueRelease(r_list);
        r_list = t_final;
        return;
    }
    // After a failed push, ZVProperListCopyAndRelease was never called, so the unfinished list has
    // to be released here.
    if (!t_ok)
        ZVValueRelease(t_result);
}

void ZVArithmeticExecParseListOfStringAsListOfNumber(ZVProperListRef p_list, ZVProperListRef &r_list)
{
    ZVArithmeticEvalListOfStringParsedAsListOfNumber(p_list, r_list);
}

void ZVLogicEvalIsEqualTo(bool p_left, bool p_right, bool &r_result)
{
    r_result = p_left == p_right;
}

void ZVLogicEvalIsNotEqualTo(bool p_left, bool p_right, bool &r_result)
{
    r_result = p_left != p_right;
}

void ZVLogicExecFormatBoolAsString(bool p_value, ZVStringRef &r_string)
{
    ZVLogicEvalBoolFormattedAsString(p_value, r_string);
}

// "true" or "false" in any case; anything else gives nothing.
void ZVLogicEvalStringParsedAsBool(ZVStringRef p_string, ZVBooleanRef &r_result)
{
    // The result has three states: kZVTrue, kZVFalse, or null for other text. Clearing it first
    // means an unmatched string cannot leave an earlier answer behind.
    ZVValueRelease(r_result);
    r_result = nullptr;
    if (ZVStringIsEqualToCString(p_string, "true", kZVStringOptionCaseless))
        r_result = ZVValueRetain(kZVTrue);
    else if (ZVStringIsEqualToCString(p_string, "false", kZVStringOptionCaseless))
        r_result = ZVValueRetain(kZVFalse);
}

void ZVLogicExecParseStringAsBool(ZVStringRef p_string, ZVBooleanRef &r_result)
{
    ZVLogicEvalStringParsedAsBool(p_string, r_result);
}
