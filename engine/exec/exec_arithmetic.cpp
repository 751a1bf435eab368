/*
 * Evaluates arithmetic on two numbers, on an array with a number, and on an array with another
 * array. Both array forms convert elements to reals, send each pair through the inline number
 * evaluator, which falls back to the checked form here, and store the outcome under the same key
 * in a new array. The inputs are only read, and the output argument is set only on success, so a
 * failure halfway leaves the caller's result as it was. Errors travel through the execution
 * context, with false as the return value.
 */
#include "engine/exec/exec_arithmetic.h"

#include <cmath>

#include "engine/script/exec_context.h"
#include "foundation/array.h"
#include "foundation/number.h"

namespace
{

// Lists the operations for which a zero right operand is reported as a division by zero. Power is
// left out because its zero case depends on the left operand.
bool IsDivision(uint32_t p_operation)
{
    return p_operation == 7 || p_operation == 8 || p_operation == 9 || p_operation == 27;
}

double Compute(uint32_t p_operation, double p_left, double p_right)
{
    switch (p_operation)
    {
    case 4:
        return pow(p_left, p_right);
    case 6:
        return p_left * p_right;
    case 7:
        return p_left / p_right;
    case 8:
        // Truncates toward zero, not down: -7 with 2 gives -3.
        return trunc(p_left / p_right);
    case 9:
        // The result takes the sign of the left operand: -7 with 3 gives -1.
        return fmod(p_left, p_right);
    case 10:
        return p_left + p_right;
    case 11:
        return p_left - p_right;
    case 27:
    {
        // Wraps into 1..|m| for positive values, mirrored for negative ones; 0 stays 0.
        double t_modulus = fabs(p_right);
        // Shifting down by one before fmod and back up after makes exact multiples land on the
        // modulus instead of 0: 6 with 3 gives fmod(5, 3) + 1 = 3, and 7 gives 1.
        if (p_left >= 0)
            return p_left == 0 ? 0.0 : fmod(p_left - 1, t_modulus) + 1;
        return -(fmod(-p_left - 1, t_modulus) + 1);
    }
    default:
        // An unlisted operation yields NaN, which the checked form turns into error 7 when both
        // operands are finite.
        return NAN;
    }
}

bool CaseSensitive(ZVExecContext &x_context)
{
    return x_context.GetCaseSensitive();
}

bool ElementAsReal(ZVExecContext &x_context, ZVValueRef p_value, double &r_real)
{
    bool t_converted = false;
    x_context.TryConvertToReal(p_value, t_converted, r_real);
    return t_converted;
}

bool StoreReal(ZVArrayRef p_array, bool p_case_sensitive, ZVNameRef p_key, double p_real)
{
    ZVAutoRelease<ZVNumberRef> t_number;
    if (!ZVNumberCreateWithReal(p_real, t_number.Out()))
        return false;
    return ZVArrayStoreValue(p_array, p_case_sensitive, p_key, t_number.Get());
}

} // namespace

// Power has no entry of its own and shares the default with unlisted operations.
uint32_t ZVMathArrayError(uint32_t p_operation)
{
    switch (p_operation)
    {
    case 6:
        return 332;
    case 7:
        return 374;
    case 8:
        return 147;
    case 9:
        return 593;
    case 10:
        return 8;
    case 11:
        return 311;
    case 27:
        return 642;
    default:
        return kZVExecErrorNotANumber;
    }
}

bool ZVMathEvalNumbersChecked(ZVExecContext &x_context, uint32_t p_operation, double p_left, double p_right,
                              double &r_result)
{
    double t_result = Compute(p_operation, p_left, p_right);
    // An operand that is already infinite or NaN is no error: its result is passed on as it is.
    if (!std::isfinite(t_result) && std::isfinite(p_left) && std::isfinite(p_right))
    {
        // The divisor is tested before NaN, so 0 / 0 reports 153 rather than 7. For power, 0 ^ -1
        // counts as a zero divisor, while -8 ^ 0.5 is NaN and reports 7.
        bool t_zero_divisor = p_operation == 4 ? p_left == 0.0 && p_right < 0.0
                                               : p_right == 0.0 && IsDivision(p_operation);
        x_context.Throw(t_zero_divisor         ? kZVExecErrorDivideByZero
                        : std::isnan(t_result) ? kZVExecErrorNotANumber
                                               : kZVExecErrorOverflow);
        return false;
    }
    r_result = t_result;
    return true;
}

bool ZVMathEvalArrayWithNumber(ZVExecContext &x_context, uint32_t p_operation, ZVArrayRef p_array,
                               double p_number, bool p_number_first, ZVArrayRef &r_result)
{
    ZVAutoRelease<ZVArrayRef> t_result;
    if (!ZVArrayCreateMutable(t_result.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    bool t_case_sensitive = CaseSensitive(x_context);
    uint32_t t_position = 0;
    ZVNameRef t_key;
    ZVValueRef t_element;
    while (ZVArrayIterate(p_array, t_position, t_key, t_element))
    {
        double t_real, t_combined;
        if (!ElementAsReal(x_context, t_element, t_real))
        {
            x_context.SetStatus(kZVExecStatusError);
            return false;
        }
        // The order matters for operations such as minus: element 2 with number 10 gives 8 when
        // the number comes first, otherwise -8. A failure here has already been thrown, so no
        // status is set.
        if (!ZVMathEvalNumbers(x_context, p_operation, p_number_first ? p_number : t_real,
                               p_number_first ? t_real : p_number, t_combined))
            return false;
        if (!StoreReal(t_result.Get(), t_case_sensitive, t_key, t_combined))
        {
            x_context.SetStatus(kZVExecStatusError);
            return false;
        }
    }
    r_result = t_result.Take();
    return true;
}

bool ZVMathEvalArrayWithArray(ZVExecContext &x_context, uint32_t p_operation, ZVArrayRef p_left,
                              ZVArrayRef p_right, ZVArrayRef &r_result)
{
    ZVAutoRelease<ZVArrayRef> t_result;
    // An empty left array gives an empty result without looking at the right one, so its keys
    // raise no missing-key error.
    if (ZVArrayIsEmpty(p_left))
    {
        if (!ZVArrayCreateMutable(t_result.Out()))
        {
            x_context.SetStatus(kZVExecStatusError);
            return false;
        }
        r_result = t_result.Take();
        return true;
    }
    // Starting from a copy keeps left elements whose keys the right array lacks, unconverted: {a:
    // 1, b: 2} plus {b: 3} gives {a: 1, b: 5}.
    if (!ZVArrayMutableCopy(p_left, t_result.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    bool t_case_sensitive = CaseSensitive(x_context);
    uint32_t t_position = 0;
    ZVNameRef t_key;
    ZVValueRef t_element;
    while (ZVArrayIterate(p_right, t_position, t_key, t_element))
    {
        ZVValueRef t_left_element;
        double t_left, t_right, t_combined;
        // A missing key and a non-numeric element on either side end in the same error; arithmetic
        // failures further down keep their own number error, such as 153.
        if (!ZVArrayFetchValue(p_left, t_case_sensitive, t_key, t_left_element) ||
            !ElementAsReal(x_context, t_left_element, t_left) || !ElementAsReal(x_context, t_element, t_right))
        {
            x_context.Throw(ZVMathArrayError(p_operation));
            return false;
        }
        if (!ZVMathEvalNumbers(x_context, p_operation, t_left, t_right, t_combined))
            return false;
        if (!StoreReal(t_result.Get(), t_case_sensitive, t_key, t_combined))
        {
            x_context.SetStatus(kZVExecStatusError);
            return false;
        }
    }
    r_result = t_result.Take();
    return true;
}
