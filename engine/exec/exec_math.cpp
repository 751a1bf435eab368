/*
 * Computes the numeric built-ins with the C math library, along with base conversion, random
 * numbers, list statistics, bit operators and number tests. A body that can turn finite input into
 * a non-finite value works out its result first and hands it with the inputs to Unary, Binary or
 * Statistic. These lead to Check, which either writes r_out or throws on the context. After a
 * throw r_out keeps its old value, so a caller has to look at the context before reading it.
 */
#include "engine/script/error_list.h"
#include "engine/exec/exec_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/exec/exec_arithmetic.h"
#include "engine/objects/engine_utilities.h"
#include "engine/script/exec_context.h"
#include "foundation/string.h"

namespace
{

// The checked-result rule: a non-finite result from finite inputs fails, 153 at the function's pole.
bool Check(ZVExecContext &x_context, double p_result, bool p_inputs_finite, bool p_pole, double &r_out)
{
    // Infinity or NaN coming in passes through, so exp of infinity is infinity without an error,
    // while exp(1000) fails.
    if (!std::isfinite(p_result) && p_inputs_finite)
    {
        // The pole is tested first because it also shows up as infinity: ln(0) gives minus
        // infinity and would otherwise be reported as overflow. sqrt(-1) gives NaN and exp(1000)
        // infinity, the other two cases.
        x_context.Throw(p_pole                 ? kZVExecErrorDivideByZero
                        : std::isnan(p_result) ? kZVExecErrorNotANumber
                                               : kZVExecErrorOverflow);
        return false;
    }
    r_out = p_result;
    return true;
}

void Unary(ZVExecContext &x_context, double p_in, double p_result, bool p_pole, double &r_out)
{
    Check(x_context, p_result, std::isfinite(p_in), p_pole, r_out);
}

void Binary(ZVExecContext &x_context, double p_a, double p_b, double p_result, bool p_pole, double &r_out)
{
    Check(x_context, p_result, std::isfinite(p_a) && std::isfinite(p_b), p_pole, r_out);
}

// The double just above 10: it makes values such as 1.005 round up at two places.
double RoundingBase()
{
    // 10.0 itself is 0x4024000000000000; the last bit adds the smallest step a double has there.
    // memcpy moves the bits without the aliasing trouble of a pointer cast.
    uint64_t t_bits = 0x4024000000000001ull;
    double t_base;
    memcpy(&t_base, &t_bits, sizeof(t_base));
    return t_base;
}

// Scales, rounds to a whole number and scales back. At 0 places the scale is exactly 1; a negative
// p_places rounds left of the decimal point, so 1234 at -2 becomes 12.34, then 12, then about
// 1200.
double RoundHalfAway(double p_in, double p_places)
{
    double t_scale = pow(RoundingBase(), p_places);
    double t_y = p_in * t_scale;
    // The half is added away from zero on both sides: 2.5 gives floor(3.0) = 3 and -2.5 gives
    // ceil(-3.0) = -3.
    t_y = t_y < 0 ? ceil(t_y - 0.5) : floor(t_y + 0.5);
    return t_y / t_scale;
}

double RoundHalfEven(double p_in, double p_places)
{
    double t_scale = pow(RoundingBase(), p_places);
    double t_y = p_in * t_scale;
    if (t_y >= 0)
    {
        double t_up = t_y + 0.5;
        // A tie plus the half is a whole number, and an odd one steps back to its even neighbour:
        // 2.5 becomes 3.0, fmod is 1, result 2; 3.5 becomes 4.0, fmod is 0, result 4. A value such
        // as 2.4 gives 2.9 and is floored to 2.
        return fmod(t_up, 2.0) == 1.0 ? (t_up - 1) / t_scale : floor(t_up) / t_scale;
    }
    double t_down = t_y - 0.5;
    // fmod keeps the sign of its first argument, so odd shows as -1 here: -2.5 becomes -3.0 and
    // ends as -2.
    return fmod(t_down, 2.0) == -1.0 ? (t_down + 1) / t_scale : ceil(t_down) / t_scale;
}

bool AllFinite(const double *p_values, uint32_t p_count)
{
    for (uint32_t i = 0; i < p_count; i++)
        if (!std::isfinite(p_values[i]))
            return false;
    return true;
}

// No pole is passed, so an infinite result from finite values is reported as overflow: 1e308 +
// 1e308 does not fit a double.
void Statistic(ZVExecContext &x_context, const double *p_values, uint32_t p_count, double p_result, double &r_out)
{
    Check(x_context, p_result, AllFinite(p_values, p_count), false, r_out);
}

// p_count must not be 0, since 0.0 / 0 is NaN; the callers answer the empty list before they get
// here.
double Mean(const double *p_values, uint32_t p_count)
{
    double t_sum = 0;
    for (uint32_t i = 0; i < p_count; i++)
        t_sum += p_values[i];
    return t_sum / p_count;
}

// For 2, 4, 6 the mean is 4 and the sum 4 + 0 + 4 = 8, which the population forms divide by 3 and
// the sample forms by 2.
double SquaredDeviations(const double *p_values, uint32_t p_count)
{
    double t_mean = Mean(p_values, p_count);
    double t_sum = 0;
    for (uint32_t i = 0; i < p_count; i++)
        t_sum += (p_values[i] - t_mean) * (p_values[i] - t_mean);
    return t_sum;
}

} // namespace

void ZVMathEvalAbs(ZVExecContext &, double p_in, double &r_out)
{
    // Abs, trunc, floor and ceiling cannot turn a finite value into a non-finite one, so they skip
    // Check. On -2.7 they give 2.7, -2, -3 and -2.
    r_out = fabs(p_in);
}

void ZVMathEvalTrunc(ZVExecContext &, double p_in, double &r_out)
{
    r_out = trunc(p_in);
}

void ZVMathEvalFloor(ZVExecContext &, double p_in, double &r_out)
{
    r_out = floor(p_in);
}

void ZVMathEvalCeiling(ZVExecContext &, double p_in, double &r_out)
{
    r_out = ceil(p_in);
}

void ZVMathEvalRound(ZVExecContext &x_context, double p_in, double &r_out)
{
    Unary(x_context, p_in, RoundHalfAway(p_in, 0), false, r_out);
}

void ZVMathEvalRoundToPrecision(ZVExecContext &x_context, double p_in, double p_places, double &r_out)
{
    Binary(x_context, p_in, p_places, RoundHalfAway(p_in, p_places), false, r_out);
}

void ZVMathEvalStatRound(ZVExecContext &x_context, double p_in, double &r_out)
{
    Unary(x_context, p_in, RoundHalfEven(p_in, 0), false, r_out);
}

void ZVMathEvalStatRoundToPrecision(ZVExecContext &x_context, double p_in, double p_places, double &r_out)
{
    Binary(x_context, p_in, p_places, RoundHalfEven(p_in, p_places), false, r_out);
}

void ZVMathEvalSin(ZVExecContext &x_context, double p_in, double &r_out)
{
    Unary(x_context, p_in, sin(p_in), false, r_out);
}

void ZVMathEvalCos(ZVExecContext &x_context, double p_in, double &r_out)
{
    Unary(x_context, p_in, cos(p_in), false, r_out);
}

void ZVMathEvalTan(ZVExecContext &x_context, double p_in, double &r_out)
{
    Unary(x_context, p_in, tan(p_in), false, r_out);
}

void ZVMathEvalAsin(ZVExecContext &x_context, double p_in, double &r_out)
{
    // Outside -1 to 1 the library gives NaN, which becomes kZVExecErrorNotANumber; acos behaves
    // the same.
    Unary(x_context, p_in, asin(p_in), false, r_out);
}

void ZVMathEvalAcos(ZVExecContext &x_context, double p_in, double &r_out)
{
    Unary(x_context, p_in, acos(p_in), false, r_out);
}

void ZVMathEvalAtan(ZVExecContext &x_context, double p_in, double &r_out)
{
    Unary(x_context, p_in, atan(p_in), false, r_out);
}

void ZVMathEvalAtan2(ZVExecContext &x_context, double p_y, double p_x, double &r_out)
{
    Binary(x_context, p_y, p_x, atan2(p_y, p_x), false, r_out);
}

void ZVMathEvalExp(ZVExecContext &x_context, double p_in, double &r_out)
{
    Unary(x_context, p_in, exp(p_in), false, r_out);
}

void ZVMathEvalExp1(ZVExecContext &x_context, double p_in, double &r_out)
{
    // expm1 keeps the digits that exp(x) - 1 loses near 0: for 1e-20 the subtraction would give 0.
    Unary(x_context, p_in, expm1(p_in), false, r_out);
}

void ZVMathEvalExp2(ZVExecContext &x_context, double p_in, double &r_out)
{
    Unary(x_context, p_in, exp2(p_in), false, r_out);
}

void ZVMathEvalExp10(ZVExecContext &x_context, double p_in, double &r_out)
{
    Unary(x_context, p_in, pow(10.0, p_in), false, r_out);
}

void ZVMathEvalLn(ZVExecContext &x_context, double p_in, double &r_out)
{
    // Zero is the pole and throws divide by zero; a negative input gives NaN and throws not a
    // number. log2 and log10 follow the same rule.
    Unary(x_context, p_in, log(p_in), p_in == 0.0, r_out);
}

void ZVMathEvalLn1(ZVExecContext &x_context, double p_in, double &r_out)
{
    Unary(x_context, p_in, log1p(p_in), p_in == -1.0, r_out);
}

void ZVMathEvalLog2(ZVExecContext &x_context, double p_in, double &r_out)
{
    Unary(x_context, p_in, log2(p_in), p_in == 0.0, r_out);
}

void ZVMathEvalLog10(ZVExecContext &x_context, double p_in, double &r_out)
{
    Unary(x_context, p_in, log10(p_in), p_in == 0.0, r_out);
}

void ZVMathEvalSqrt(ZVExecContext &x_context, double p_in, double &r_out)
{
    Unary(x_context, p_in, sqrt(p_in), false, r_out);
}

void ZVMathEvalAnnuity(ZVExecContext &x_context, double p_rate, double p_periods, double &r_out)
{
    // At rate 0 the formula would be 0 / 0, so its limit, the number of periods, is used. At rate
    // 0.1 over 2 periods it is (1 - 1 / 1.21) / 0.1, about 1.7355.
    double t_result = p_rate == 0.0 ? p_periods : (1 - pow(1 + p_rate, -p_periods)) / p_rate;
    Binary(x_context, p_rate, p_periods, t_result, p_rate == -1.0 && p_periods > 0, r_out);
}

void ZVMathEvalCompound(ZVExecContext &x_context, double p_rate, double p_periods, double &r_out)
{
    // The exponent is not negated as in the annuity, so the pole at rate -1 needs negative
    // periods.
    Binary(x_context, p_rate, p_periods, pow(1 + p_rate, p_periods), p_rate == -1.0 && p_periods < 0, r_out);
}

void ZVMathEvalPower(ZVExecContext &x_context, double p_left, double p_right, double &r_out)
{
    Binary(x_context, p_left, p_right, pow(p_left, p_right), p_left == 0.0 && p_right < 0, r_out);
}

// Reads p_value into a 32-bit magnitude and writes it out in the other base, with digits above 9
// as capital letters. Text ff from base 16 to 2 builds 15, then 15 * 16 + 15 = 255, and gives
// 11111111. Rejected input throws and leaves r_out alone.
void ZVMathEvalBaseConvert(ZVExecContext &x_context, ZVStringRef p_value, uint32_t p_source, uint32_t p_destination,
                           ZVStringRef &r_out)
{
    if (p_source < 2 || p_source > 36)
    {
        x_context.Throw(kZVExecErrorBaseConvertSource);
        return;
    }
    if (p_destination < 2 || p_destination > 36)
    {
        x_context.Throw(kZVExecErrorBaseConvertDestination);
        return;
    }
    uint32_t t_length = ZVStringGetLength(p_value);
    uint32_t t_index = 0;
    bool t_negative = false;
    if (t_length > 0 && (ZVStringGetCharAtIndex(p_value, 0) == '+' || ZVStringGetCharAtIndex(p_value, 0) == '-'))
    {
        t_negative = ZVStringGetCharAtIndex(p_value, 0) == '-';
        t_index = 1;
    }
    if (t_index >= t_length)
    {
        x_context.Throw(kZVExecErrorBaseConvertValue, p_value);
        return;
    }
    // The magnitude wraps modulo 2^32, as the unsigned accumulator of the conversion does.
    uint32_t t_magnitude = 0;
    for (; t_index < t_length; t_index++)
    {
        unichar_t t_char = ZVStringGetCharAtIndex(p_value, t_index);
        uint32_t t_digit;
        if (t_char >= '0' && t_char <= '9')
            t_digit = t_char - '0';
        else if (t_char >= 'a' && t_char <= 'z')
            t_digit = t_char - 'a' + 10;
        else if (t_char >= 'A' && t_char <= 'Z')
            t_digit = t_char - 'A' + 10;
        else
            t_digit = 99;
        // The 99 lies above the largest base, 36, so one test refuses both foreign characters,
        // spaces included, and digits too big for the base, such as 8 in base 8.
        if (t_digit >= p_source)
        {
            x_context.Throw(kZVExecErrorBaseConvertValue, p_value);
            return;
        }
        t_magnitude = t_magnitude * p_source + t_digit;
    }
    // The longest text is 32 binary digits, a minus sign and the terminator, 34 bytes in all.
    char t_digits[40];
    int t_position = sizeof(t_digits);
    t_digits[--t_position] = '\0';
    // Digits come out lowest first, so the buffer fills from its end. The body runs once even for
    // 0, which gives the text 0.
    do
    {
        uint32_t t_digit = t_magnitude % p_destination;
        t_digits[--t_position] = char(t_digit < 10 ? '0' + t_digit : 'A' + t_digit - 10);
        t_magnitude /= p_destination;
    } while (t_magnitude != 0);
    if (t_negative)
        t_digits[--t_position] = '-';
    if (!ZVStringCreateWithCString(t_digits + t_position, r_out))
        x_context.Throw(kZVExecErrorOutOfMemory);
}

double ZVMathRandomNext()
{
    return ZVU_random_real();
}

void ZVMathRandomSeed(int32_t p_seed)
{
    ZVU_random_set_seed_value(p_seed);
    ZVU_random_seed();
}

void ZVEngineGetRandomSeed(ZVExecContext &, void *, int32_t &r_seed)
{
    r_seed = ZVU_random_get_seed_value();
}

void ZVEngineSetRandomSeed(ZVExecContext &, void *, int32_t p_seed)
{
    ZVMathRandomSeed(p_seed);
}

void ZVMathEvalRandom(ZVExecContext &x_context, double p_limit, double &r_out)
{
    double t_limit = floor(p_limit + 0.5);
    // The negated test also refuses NaN, for which the comparison is false. Above 2^53 a double
    // can no longer hold every whole number.
    if (!(t_limit >= 1) || t_limit > 9007199254740992.0)
    {
        x_context.Throw(kZVExecErrorRandom);
        return;
    }
    // With a limit of 6, a draw of 0.99 gives floor(5.94) + 1 = 6 and a draw of 0 gives 1.
    r_out = floor(ZVMathRandomNext() * t_limit) + 1;
}

// ---- Statistics.

void ZVMathEvalSum(ZVExecContext &x_context, const double *p_values, uint32_t p_count, double &r_out)
{
    double t_sum = 0;
    for (uint32_t i = 0; i < p_count; i++)
        t_sum += p_values[i];
    Statistic(x_context, p_values, p_count, t_sum, r_out);
}

void ZVMathEvalArithmeticMean(ZVExecContext &x_context, const double *p_values, uint32_t p_count, double &r_out)
{
    Statistic(x_context, p_values, p_count, p_count == 0 ? 0.0 : Mean(p_values, p_count), r_out);
}

void ZVMathEvalAverageDeviation(ZVExecContext &x_context, const double *p_values, uint32_t p_count, double &r_out)
{
    if (p_count == 0)
    {
        r_out = 0;
        return;
    }
    double t_mean = Mean(p_values, p_count);
    double t_sum = 0;
    for (uint32_t i = 0; i < p_count; i++)
        t_sum += fabs(p_values[i] - t_mean);
    Statistic(x_context, p_values, p_count, t_sum / p_count, r_out);
}

void ZVMathEvalGeometricMean(ZVExecContext &x_context, const double *p_values, uint32_t p_count, double &r_out)
{
    if (p_count == 0)
    {
        r_out = 0;
        return;
    }
    double t_product = 1;
    // Multiplying n-th roots keeps the running product in range: two values of 1e200 give 1e100 *
    // 1e100, where the plain product 1e400 would overflow.
    for (uint32_t i = 0; i < p_count; i++)
        t_product *= pow(p_values[i], 1.0 / p_count);
    Statistic(x_context, p_values, p_count, t_product, r_out);
}

void ZVMathEvalHarmonicMean(ZVExecContext &x_context, const double *p_values, uint32_t p_count, double &r_out)
{
    if (p_count == 0)
    {
        r_out = 0;
        return;
    }
    double t_sum = 0;
    // A zero in the list makes the sum infinite and the mean 0 without an error; -1 and 1 cancel
    // to 0, and 2 / 0 ends as overflow.
    for (uint32_t i = 0; i < p_count; i++)
        t_sum += 1 / p_values[i];
    Statistic(x_context, p_values, p_count, p_count / t_sum, r_out);
}

void ZVMathEvalMedian(ZVExecContext &x_context, const double *p_values, uint32_t p_count, double &r_out)
{
    if (p_count == 0)
    {
        r_out = 0;
        return;
    }
    // The caller's array is const, so a copy is sorted. For an even count the two middle values
    // are averaged: 1, 3, 5, 9 gives (3 + 5) / 2 = 4.
    std::vector<double> t_sorted(p_values, p_values + p_count);
    std::sort(t_sorted.begin(), t_sorted.end());
    double t_result = p_count % 2 == 1 ? t_sorted[p_count / 2]
                                       : (t_sorted[p_count / 2 - 1] + t_sorted[p_count / 2]) / 2;
    Statistic(x_context, p_values, p_count, t_result, r_out);
}

void ZVMathEvalMin(ZVExecContext &, const double *p_values, uint32_t p_count, double &r_out)
{
    // On an empty range min_element returns the end pointer, which must not be dereferenced. The
    // result is a list element, so it needs no Check.
    r_out = p_count == 0 ? 0 : *std::min_element(p_values, p_values + p_count);
}

void ZVMathEvalMax(ZVExecContext &, const double *p_values, uint32_t p_count, double &r_out)
{
    r_out = p_count == 0 ? 0 : *std::max_element(p_values, p_values + p_count);
}

void ZVMathEvalPopulationVariance(ZVExecContext &x_context, const double *p_values, uint32_t p_count, double &r_out)
{
    if (p_count == 0)
    {
        r_out = 0;
        return;
    }
    Statistic(x_context, p_values, p_count, SquaredDeviations(p_values, p_count) / p_count, r_out);
}

void ZVMathEvalPopulationStandardDeviation(ZVExecContext &x_context, const double *p_values, uint32_t p_count,
                                           double &r_out)
{
    if (p_count == 0)
    {
        r_out = 0;
        return;
    }
    Statistic(x_context, p_values, p_count, sqrt(SquaredDeviations(p_values, p_count) / p_count), r_out);
}

void ZVMathEvalSampleVariance(ZVExecContext &x_context, const double *p_values, uint32_t p_count, double &r_out)
{
    // The divisor p_count - 1 is 0 for one value and would wrap for none, so both cases give 0.
    if (p_count < 2)
    {
        r_out = 0;
        return;
    }
    Statistic(x_context, p_values, p_count, SquaredDeviations(p_values, p_count) / (p_count - 1), r_out);
}

void ZVMathEvalSampleStandardDeviation(ZVExecContext &x_context, const double *p_values, uint32_t p_count,
                                       double &r_out)
{
    if (p_count < 2)
    {
        r_out = 0;
        return;
    }
    Statistic(x_context, p_values, p_count, sqrt(SquaredDeviations(p_values, p_count) / (p_count - 1)), r_out);
}

// ---- Bits and numeric tests.

void ZVMathEvalBitAnd(ZVExecContext &, uint32_t p_left, uint32_t p_right, uint32_t &r_out)
{
    r_out = p_left & p_right;
}

void ZVMathEvalBitOr(ZVExecContext &, uint32_t p_left, uint32_t p_right, uint32_t &r_out)
{
    r_out = p_left | p_right;
}

void ZVMathEvalBitXor(ZVExecContext &, uint32_t p_left, uint32_t p_right, uint32_t &r_out)
{
    r_out = p_left ^ p_right;
}

void ZVMathEvalBitNot(ZVExecContext &, uint32_t p_in, uint32_t &r_out)
{
    r_out = ~p_in;
}

static bool ValueAsNumber(ZVExecContext &x_context, ZVValueRef p_value, double &r_number)
{
    if (p_value == nullptr || ZVValueGetTypeCode(p_value) == kZVValueTypeCodeArray)
        return false;
    if (ZVValueGetTypeCode(p_value) != kZVValueTypeCodeNumber)
    {
        // A value that is not already a number is turned into text first, so that one with empty
        // text is refused before the real conversion is tried.
        ZVAutoRelease<ZVStringRef> t_text;
        bool t_empty = x_context.ConvertToString(p_value, t_text.Out()) && ZVStringIsEmpty(t_text.Get());
        // A failed conversion is an answer to the test, not an error of the script, so the status
        // goes back to normal.
        x_context.SetStatus(kZVExecStatusNormal);
        if (t_empty)
            return false;
    }
    bool t_converted = false;
    x_context.TryConvertToReal(p_value, t_converted, r_number);
    return t_converted;
}

void ZVMathEvalIsANumber(ZVExecContext &x_context, ZVValueRef p_value, bool &r_out)
{
    double t_number;
    r_out = ValueAsNumber(x_context, p_value, t_number);
}

void ZVMathEvalIsNotANumber(ZVExecContext &x_context, ZVValueRef p_value, bool &r_out)
{
    ZVMathEvalIsANumber(x_context, p_value, r_out);
    r_out = !r_out;
}

void ZVMathEvalIsAnInteger(ZVExecContext &x_context, ZVValueRef p_value, bool &r_out)
{
    double t_number;
    // The order matters: t_number may be unset when the conversion failed. 3.0 equals its floor
    // and passes, 3.5 does not.
    r_out = ValueAsNumber(x_context, p_value, t_number) && t_number == floor(t_number);
}

void ZVMathEvalIsNotAnInteger(ZVExecContext &x_context, ZVValueRef p_value, bool &r_out)
{
    ZVMathEvalIsAnInteger(x_context, p_value, r_out);
    r_out = !r_out;
}
