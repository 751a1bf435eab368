// The math, math-foundation and bitwise modules. Integer forms are 32-bit and refuse what does not fit;
// pow, log10, ln, asin and acos raise the math domain error when they make a NaN from numbers that were not.
#include <climits>
#include <cmath>
#include <cstring>

#include "foundation/error.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/system_random.h"
#include "foundation/type_conversion.h"
#include "modules/standard/standard.h"

namespace
{

// Shared by the whole module: ZVMathInitialize fills it, ZVMathFinalize hands it on for release,
// and DomainError tests it for null to choose which error to raise.
ZVTypeInfoRef s_domain_error = nullptr;

// Control comes back to the caller after the error is raised. With no error type registered the
// same message goes out as a generic error, so a domain failure is still reported.
void DomainError()
{
    if (s_domain_error != nullptr)
        ZVErrorCreateAndThrow(s_domain_error, nullptr);
    else
        ZVErrorThrowGeneric(ZVSTR("mathematical function domain error"));
}

void Overflow()
{
    ZVErrorThrowGeneric(ZVSTR("integer overflow"));
}

// The new number is made before the old one is released, so if creation fails r_result still holds
// its earlier reference.
void DeliverReal(double p_value, ZVNumberRef &r_result)
{
    ZVNumberRef t_number = nullptr;
    if (!ZVNumberCreateWithReal(p_value, t_number))
        return;
    ZVValueRelease(r_result);
    r_result = t_number;
}

void DeliverInteger(int32_t p_value, ZVNumberRef &r_result)
{
    ZVNumberRef t_number = nullptr;
    if (!ZVNumberCreateWithInteger(p_value, t_number))
        return;
    ZVValueRelease(r_result);
    r_result = t_number;
}

// Takes over the caller's reference to p_string. Nothing is retained here, so the caller must not
// release the string afterwards.
void DeliverString(ZVStringRef p_string, ZVStringRef &r_result)
{
    ZVValueRelease(r_result);
    r_result = p_string;
}

double Real(ZVNumberRef p_number)
{
    return ZVNumberFetchAsReal(p_number);
}

// A function that may leave its domain: the NaN is delivered and the error raised.
double Checked(double p_result, double p_a, double p_b = 0)
{
    // A NaN operand passes through quietly, because the failure began elsewhere: the log of NaN
    // stays NaN, while the log of -1 raises. Infinity is not NaN, so the log of 0 is delivered as
    // negative infinity with no error. The default p_b of 0 lets one-operand functions pass this
    // test.
    if (std::isnan(p_result) && !std::isnan(p_a) && !std::isnan(p_b))
        DomainError();
    return p_result;
}

void CheckedNumber(double p_result, double p_a, double p_b, ZVNumberRef &r_result)
{
    DeliverReal(p_result, r_result);
    Checked(p_result, p_a, p_b);
}

// Min or max of a list of numbers: the first of equal extremes is kept.
void Extreme(ZVProperListRef p_list, bool p_max, ZVNumberRef &r_result)
{
    uint32_t t_length = ZVProperListGetLength(p_list);
    if (t_length == 0)
    {
        ZVErrorThrowGeneric(ZVSTR("list must be non-empty"));
        return;
    }
    // This has to come before the first fetch, since the static_cast to ZVNumberRef below checks
    // nothing at run time.
    if (!ZVProperListIsListOfType(p_list, kZVValueTypeCodeNumber))
    {
        ZVErrorThrowGeneric(ZVSTR("list must be numeric"));
        return;
    }
    double t_best = Real(static_cast<ZVNumberRef>(ZVProperListFetchElementAtIndex(p_list, 0)));
    for (uint32_t i = 1; i < t_length; i++)
    {
        double t_value = Real(static_cast<ZVNumberRef>(ZVProperListFetchElementAtIndex(p_list, i)));
        if (p_max ? t_value > t_best : t_value < t_best)
            t_best = t_value;
    }
    // The running best is a double, so even a list of integers gives a real: the maximum of 3, 7
    // and 5 is delivered as 7.0.
    DeliverReal(t_best, r_result);
}

// ParseInBase relies on this range having been checked. In base 32 the highest digit is V, worth
// 21 + 10 = 31.
bool CheckBase(int32_t p_base, const char *p_message)
{
    if (p_base >= 2 && p_base <= 32)
        return true;
    ZVErrorThrowGeneric(ZVSTR(p_message));
    return false;
}

// The text's sign and magnitude in the base. The magnitude is kept in 64 bits, so that a text past 32 bits
// is refused instead of silently wrapping.
bool ParseInBase(ZVStringRef p_source, int32_t p_base, bool &r_negative, uint64_t &r_magnitude)
{
    uint32_t t_length = ZVStringGetLength(p_source);
    uint32_t t_at = 0;
    r_negative = false;
    // The length test stands first so that an empty text is never read at index 0.
    if (t_at < t_length && (ZVStringGetCharAtIndex(p_source, 0) == '-' || ZVStringGetCharAtIndex(p_source, 0) == '+'))
    {
        r_negative = ZVStringGetCharAtIndex(p_source, 0) == '-';
        t_at++;
    }
    uint64_t t_value = 0;
    bool t_any = false;
    for (; t_at < t_length; t_at++)
    {
        unichar_t t_char = ZVStringGetCharAtIndex(p_source, t_at);
        // Letters count on from 10 in either case, so f and F are both 15. Any other character
        // becomes 99, above every accepted base, and so stops the loop just as a digit too large
        // for the base does, such as 8 in base 8.
        int32_t t_digit = t_char >= '0' && t_char <= '9'   ? t_char - '0'
                          : t_char >= 'a' && t_char <= 'z' ? t_char - 'a' + 10
                          : t_char >= 'A' && t_char <= 'Z' ? t_char - 'A' + 10
                                                           : 99;
        if (t_digit >= p_base)
            break;
        t_value = t_value * uint64_t(p_base) + uint64_t(t_digit);
        t_any = true;
        // Leaving before t_at advances keeps it short of t_length even on the last digit, so the
        // test after the loop refuses the text. It also bounds the next step to 4294967295 * 32 +
        // 31, which fits in 64 bits.
        if (t_value > 0xFFFFFFFFull)
            break;
    }
    // One test covers an empty text, a lone sign, a stray character and a magnitude that is too
    // large. The text -1f in base 16 passes: 1, then 1 * 16 + 15 = 31, with r_negative true.
    if (!t_any || t_at != t_length)
    {
        ZVErrorThrowGeneric(ZVSTR("integer overflow, or invalid character in source"));
        return false;
    }
    r_magnitude = t_value;
    return true;
}

// Halves go away from zero: 2.5 becomes floor(3.0) = 3 and -2.5 becomes ceil(-3.0) = -3. Using the
// floor form for both signs would turn -2.5 into -2.
double RoundToNearest(double p_value)
{
    return p_value < 0 ? std::ceil(p_value - 0.5) : std::floor(p_value + 0.5);
}

// The result is an integer when p_model is one and the value fits, otherwise a real. The range
// test must precede the cast, because converting an out-of-range double to int32_t is undefined.
void NumberFrom(double p_value, ZVNumberRef p_model, ZVNumberRef &r_result)
{
    if (ZVNumberIsInteger(p_model) && p_value >= INT32_MIN && p_value <= INT32_MAX)
        DeliverInteger(int32_t(p_value), r_result);
    else
        DeliverReal(p_value, r_result);
}

// Shifting a 32-bit value by 32 or more is undefined in C++, so larger counts are capped at 31.
int32_t ShiftCount(int32_t p_count)
{
    return p_count > 30 ? 31 : p_count;
}

// Must run before ShiftCount, which caps only the upper end and would let -1 through unchanged.
bool CheckShift(int32_t p_count)
{
    if (p_count >= 0)
        return true;
    ZVErrorThrowGeneric(ZVSTR("shift count must not be negative"));
    return false;
}

} // namespace

bool ZVMathInitialize()
{
    // An existing type ends the expression early, so a second call succeeds without creating
    // another one.
    return s_domain_error != nullptr ||
           ZVNamedErrorTypeInfoCreate(ZVNAME("com.quorvane.math.DomainError"), ZVNAME("math"),
                                      ZVSTR("mathematical function domain error"), s_domain_error);
}

void ZVMathFinalize()
{
    ZVStandardReleaseNamedType(s_domain_error);
}

// Makes a Real and a Number form from one expression written in terms of the local x. CHECKED
// chooses whether a NaN result raises the domain error; in both forms the result is stored before
// that check.
#define QV_REAL_AND_NUMBER(NAME, EXPR, CHECKED)                                                                    \
    void ZVMathEval##NAME##Real(double p_operand, double &r_result)                                                 \
    {                                                                                                              \
        double x = p_operand;                                                                                      \
        r_result = EXPR;                                                                                           \
        if (CHECKED)                                                                                               \
            Checked(r_result, x);                                                                                  \
    }                                                                                                              \
    void ZVMathEval##NAME##Number(ZVNumberRef p_operand, ZVNumberRef &r_result)                                    \
    {                                                                                                              \
        double x = Real(p_operand);                                                                                \
        if (CHECKED)                                                                                               \
            CheckedNumber(EXPR, x, 0, r_result);                                                                   \
        else                                                                                                       \
            DeliverReal(EXPR, r_result);                                                                           \
    }

// The last argument is true for the two logarithms, asin and acos, which can turn an ordinary
// number into NaN and must report it.
QV_REAL_AND_NUMBER(Base10Log, std::log10(x), true)
QV_REAL_AND_NUMBER(NaturalLog, std::log(x), true)
QV_REAL_AND_NUMBER(Exp, std::exp(x), false)
QV_REAL_AND_NUMBER(Sin, std::sin(x), false)
QV_REAL_AND_NUMBER(Cos, std::cos(x), false)
QV_REAL_AND_NUMBER(Tan, std::tan(x), false)
QV_REAL_AND_NUMBER(Asin, std::asin(x), true)
QV_REAL_AND_NUMBER(Acos, std::acos(x), true)
QV_REAL_AND_NUMBER(Atan, std::atan(x), false)
QV_REAL_AND_NUMBER(Sqrt, std::sqrt(x), false)
#undef QV_REAL_AND_NUMBER

void ZVMathEvalRealToPowerOfReal(double p_base, double p_exponent, double &r_result)
{
    r_result = Checked(std::pow(p_base, p_exponent), p_base, p_exponent);
}

void ZVMathEvalNumberToPowerOfNumber(ZVNumberRef p_base, ZVNumberRef p_exponent, ZVNumberRef &r_result)
{
    double t_base = Real(p_base);
    double t_exponent = Real(p_exponent);
    CheckedNumber(std::pow(t_base, t_exponent), t_base, t_exponent, r_result);
}

void ZVMathEvalAtan2Real(double p_y, double p_x, double &r_result)
{
    r_result = std::atan2(p_y, p_x);
}

void ZVMathEvalAtan2Number(ZVNumberRef p_y, ZVNumberRef p_x, ZVNumberRef &r_result)
{
    DeliverReal(std::atan2(Real(p_y), Real(p_x)), r_result);
}

void ZVMathEvalAbsInteger(int32_t p_operand, int32_t &r_result)
{
    // INT32_MIN has no positive counterpart in 32 bits, so negating it would overflow; r_result is
    // left as it was.
    if (p_operand == INT32_MIN)
        return Overflow();
    r_result = p_operand < 0 ? -p_operand : p_operand;
}

void ZVMathEvalAbsReal(double p_operand, double &r_result)
{
    r_result = std::fabs(p_operand);
}

void ZVMathEvalAbsNumber(ZVNumberRef p_operand, ZVNumberRef &r_result)
{
    // INT32_MIN is kept out of std::abs and falls through to the real branch, which gives
    // 2147483648.0 instead of an error.
    if (ZVNumberIsInteger(p_operand) && ZVNumberFetchAsInteger(p_operand) != INT32_MIN)
        return DeliverInteger(std::abs(ZVNumberFetchAsInteger(p_operand)), r_result);
    DeliverReal(std::fabs(Real(p_operand)), r_result);
}

void ZVMathEvalTruncInteger(int32_t p_operand, int32_t &r_result)
{
    r_result = p_operand;
}

void ZVMathEvalTruncReal(double p_operand, double &r_result)
{
    r_result = std::trunc(p_operand);
}

void ZVMathEvalTruncNumber(ZVNumberRef p_operand, ZVNumberRef &r_result)
{
    // An integer operand stays an integer. A real stays a real, so 3.7 gives 3.0.
    if (ZVNumberIsInteger(p_operand))
        return DeliverInteger(ZVNumberFetchAsInteger(p_operand), r_result);
    DeliverReal(std::trunc(Real(p_operand)), r_result);
}

void ZVMathEvalMinInteger(int32_t p_left, int32_t p_right, int32_t &r_result)
{
    r_result = p_right < p_left ? p_right : p_left;
}

void ZVMathEvalMaxInteger(int32_t p_left, int32_t p_right, int32_t &r_result)
{
    r_result = p_right > p_left ? p_right : p_left;
}

void ZVMathEvalMinReal(double p_left, double p_right, double &r_result)
{
    // A comparison with NaN is false, so p_left is returned when either side is NaN.
    r_result = p_right < p_left ? p_right : p_left;
}

void ZVMathEvalMaxReal(double p_left, double p_right, double &r_result)
{
    r_result = p_right > p_left ? p_right : p_left;
}

void ZVMathEvalMinNumber(ZVNumberRef p_left, ZVNumberRef p_right, ZVNumberRef &r_result)
{
    // Picks one of the two handles instead of building a new number, so an integer operand comes
    // back as an integer. Equal values keep p_left.
    ZVNumberRef t_pick = Real(p_right) < Real(p_left) ? p_right : p_left;
    ZVValueRelease(r_result);
    r_result = ZVValueRetain(t_pick);
}

void ZVMathEvalMaxNumber(ZVNumberRef p_left, ZVNumberRef p_right, ZVNumberRef &r_result)
{
    ZVNumberRef t_pick = Real(p_right) > Real(p_left) ? p_right : p_left;
    ZVValueRelease(r_result);
    r_result = ZVValueRetain(t_pick);
}

void ZVMathEvalMinList(ZVProperListRef p_list, ZVNumberRef &r_result)
{
    Extreme(p_list, false, r_result);
}

void ZVMathEvalMaxList(ZVProperListRef p_list, ZVNumberRef &r_result)
{
    Extreme(p_list, true, r_result);
}

void ZVMathEvalRandomReal(double &r_result)
{
    r_result = ZVSRandomReal();
}

void ZVMathEvalConvertToBase10(ZVStringRef p_source, int32_t p_base, int32_t &r_result)
{
    bool t_negative = false;
    uint64_t t_magnitude = 0;
    // The base is checked before parsing depends on it. Whichever step fails has already raised
    // its own error, so a bare return is enough.
    if (!CheckBase(p_base, "source base must be between 2 and 32") ||
        !ParseInBase(p_source, p_base, t_negative, t_magnitude))
        return;
    // The negative side reaches one further: -80000000 in base 16 is 2147483648 and becomes
    // INT32_MIN, while the same digits without the sign overflow.
    if (t_magnitude > (t_negative ? 2147483648ull : 2147483647ull))
        return Overflow();
    r_result = t_negative ? int32_t(-int64_t(t_magnitude)) : int32_t(t_magnitude);
}

void ZVMathEvalConvertFromBase10(int32_t p_value, int32_t p_base, ZVStringRef &r_result)
{
    if (!CheckBase(p_base, "destination base must be between 2 and 32"))
        return;
    // Widening to 64 bits before negating lets INT32_MIN yield the magnitude 2147483648.
    uint32_t t_magnitude = p_value < 0 ? uint32_t(-int64_t(p_value)) : uint32_t(p_value);
    ZVStringRef t_string = nullptr;
    if (ZVTypeConvertIntegerToStringInBase(t_magnitude, p_value < 0, uint32_t(p_base), t_string))
        DeliverString(t_string, r_result);
}

void ZVMathEvalConvertBase(ZVStringRef p_source, int32_t p_from, int32_t p_to, ZVStringRef &r_result)
{
    bool t_negative = false;
    uint64_t t_magnitude = 0;
    // No 31-bit limit follows the parse, because sign and magnitude travel separately to the
    // formatter. FFFFFFFF in base 16 is therefore accepted here, though ZVMathEvalConvertToBase10
    // refuses it.
    if (!CheckBase(p_from, "source base must be between 2 and 32") ||
        !CheckBase(p_to, "destination base must be between 2 and 32") ||
        !ParseInBase(p_source, p_from, t_negative, t_magnitude))
        return;
    ZVStringRef t_string = nullptr;
    if (ZVTypeConvertIntegerToStringInBase(uint32_t(t_magnitude), t_negative, uint32_t(p_to), t_string))
        DeliverString(t_string, r_result);
}

void ZVMathFoundationExecRoundRealToNearest(double &x_target)
{
    x_target = RoundToNearest(x_target);
}

void ZVMathFoundationExecRoundNumberToNearest(ZVNumberRef &x_target)
{
    // The same handle is operand, model and result. Its value and kind are read before delivery
    // releases it.
    NumberFrom(RoundToNearest(Real(x_target)), x_target, x_target);
}

void ZVMathFoundationEvalRoundedRealToNearest(double p_operand, double &r_result)
{
    r_result = RoundToNearest(p_operand);
}

void ZVMathFoundationEvalRoundedNumberToNearest(ZVNumberRef p_operand, ZVNumberRef &r_result)
{
    NumberFrom(RoundToNearest(Real(p_operand)), p_operand, r_result);
}

void ZVMathFoundationEvalFloorReal(double p_operand, double &r_result)
{
    r_result = std::floor(p_operand);
}

void ZVMathFoundationEvalCeilingReal(double p_operand, double &r_result)
{
    r_result = std::ceil(p_operand);
}

void ZVMathFoundationEvalFloorNumber(ZVNumberRef p_operand, ZVNumberRef &r_result)
{
    NumberFrom(std::floor(Real(p_operand)), p_operand, r_result);
}

void ZVMathFoundationEvalCeilingNumber(ZVNumberRef p_operand, ZVNumberRef &r_result)
{
    NumberFrom(std::ceil(Real(p_operand)), p_operand, r_result);
}

void ZVMathFoundationEvalPi(double &r_result)
{
    r_result = M_PI;
}

void ZVBitwiseEvalBitwiseAnd(int32_t p_left, int32_t p_right, int32_t &r_result)
{
    r_result = p_left & p_right;
}

void ZVBitwiseEvalBitwiseOr(int32_t p_left, int32_t p_right, int32_t &r_result)
{
    r_result = p_left | p_right;
}

void ZVBitwiseEvalBitwiseXor(int32_t p_left, int32_t p_right, int32_t &r_result)
{
    r_result = p_left ^ p_right;
}

void ZVBitwiseEvalBitwiseNot(int32_t p_operand, int32_t &r_result)
{
    r_result = ~p_operand;
}

void ZVBitwiseEvalBitwiseShiftRight(int32_t p_operand, int32_t p_count, int32_t &r_result)
{
    // A negative operand keeps its sign: -8 shifted by 1 is -4. A count of 31 or more leaves 0 or
    // -1.
    if (CheckShift(p_count))
        r_result = p_operand >> ShiftCount(p_count);
}

// Bits shifted out of a signed 32-bit value are an overflow: shifting back must give the operand.
void ZVBitwiseEvalBitwiseShiftLeft(int32_t p_operand, int32_t p_count, int32_t &r_result)
{
    if (!CheckShift(p_count))
        return;
    int32_t t_count = ShiftCount(p_count);
    // The shift is done on the unsigned form, where bits leaving the top are simply dropped, then
    // read back as signed for the comparison.
    int32_t t_shifted = int32_t(uint32_t(p_operand) << t_count);
    // With 1073741824 and a count of 1, t_shifted is -2147483648; shifting back gives -1073741824,
    // which differs, so the error is raised.
    if ((t_shifted >> t_count) != p_operand)
    {
        ZVErrorThrowGeneric(ZVSTR("overflow in bitwise operation"));
        return;
    }
    r_result = t_shifted;
}
