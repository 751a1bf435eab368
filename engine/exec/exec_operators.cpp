#include "engine/exec/exec_operators.h"

#include <cmath>
#include <cstdio>

#include "engine/exec/exec_arithmetic.h"
#include "engine/exec/exec_compare.h"
#include "engine/objects/chunk_type.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/operator.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_format.h"

namespace
{

// Operand codes of the arithmetic operators: left, right, number left of an array.
struct ArithmeticCodes
{
    uint32_t op;
    uint32_t left, right, number_with_array;
};

const ArithmeticCodes kArithmeticCodes[] = {
    {kZVOperatorTimes, 594, 595, 0}, {kZVOperatorOver, 375, 376, 377}, {kZVOperatorDiv, 155, 156, 157},
    {kZVOperatorMod, 318, 319, 320}, {kZVOperatorPlus, 394, 395, 0},   {kZVOperatorMinus, 312, 313, 314},
    {kZVOperatorWrap, 643, 644, 645},
};

const ArithmeticCodes &CodesFor(uint32_t p_operator)
{
    for (const ArithmeticCodes &t_row : kArithmeticCodes)
        if (t_row.op == p_operator)
            return t_row;
    return kArithmeticCodes[0];
}

// Releases the slot it holds when it goes out of scope.
struct SlotGuard
{
    ZVExecValue value = ZVExecValueMakeNone();
    ~SlotGuard() { ZVExecValueRelease(value); }
};

bool EvalNumberOrArray(ZVExecContext &x_context, ZVExpression *p_expr, uint32_t p_error, ZVExecValue &r_value)
{
    if (!x_context.EvalExprAsExecValue(p_expr, p_error, r_value))
        return false;
    if (!x_context.ConvertExecValueToDoubleOrArray(r_value))
    {
        x_context.Throw(p_error);
        return false;
    }
    return true;
}

void StoreBool(ZVExecContext &x_context, bool p_flag, ZVExecValue &r_value)
{
    if (!x_context.HasError())
        r_value = ZVExecValueMakeBool(p_flag);
}

} // namespace

void ZVOperatorEvalArithmetic(ZVExecContext &x_context, uint32_t p_operator, ZVExpression *p_left,
                              ZVExpression *p_right, ZVExecValue &r_value)
{
    const ArithmeticCodes &t_codes = CodesFor(p_operator);
    SlotGuard t_left, t_right;
    if (p_left == nullptr)
        t_left.value = ZVExecValueMakeDouble(0.0);
    else if (!EvalNumberOrArray(x_context, p_left, t_codes.left, t_left.value))
        return;
    if (!EvalNumberOrArray(x_context, p_right, t_codes.right, t_right.value))
        return;

    bool t_left_number = t_left.value.type == kZVExecValueTypeDouble;
    bool t_right_number = t_right.value.type == kZVExecValueTypeDouble;
    if (t_left_number && t_right_number)
    {
        double t_result;
        if (ZVMathEvalNumbers(x_context, p_operator, t_left.value.double_value, t_right.value.double_value, t_result))
            r_value = ZVExecValueMakeDouble(t_result);
        return;
    }

    ZVArrayRef t_result = nullptr;
    bool t_done;
    if (!t_left_number && t_right_number)
        t_done = ZVMathEvalArrayWithNumber(x_context, p_operator, t_left.value.arrayref_value,
                                           t_right.value.double_value, false, t_result);
    else if (!t_left_number)
        t_done = ZVMathEvalArrayWithArray(x_context, p_operator, t_left.value.arrayref_value,
                                          t_right.value.arrayref_value, t_result);
    else if (t_codes.number_with_array == 0)
        // + and * commute: the number goes to every element.
        t_done = ZVMathEvalArrayWithNumber(x_context, p_operator, t_right.value.arrayref_value,
                                           t_left.value.double_value, true, t_result);
    else
    {
        x_context.Throw(t_codes.number_with_array);
        return;
    }
    if (!t_done)
        return;
    r_value.storage_bits = 0;
    r_value.arrayref_value = t_result;
    r_value.type = kZVExecValueTypeArrayRef;
}

void ZVOperatorEvalPower(ZVExecContext &x_context, ZVExpression *p_left, ZVExpression *p_right,
                         ZVExecValue &r_value)
{
    double t_left, t_right, t_result;
    if (!x_context.EvalExprAsDouble(p_left, 400, t_left) || !x_context.EvalExprAsDouble(p_right, 401, t_right))
        return;
    if (ZVMathEvalNumbers(x_context, kZVOperatorPower, t_left, t_right, t_result))
        r_value = ZVExecValueMakeDouble(t_result);
}

void ZVOperatorEvalConcat(ZVExecContext &x_context, bool p_space, ZVExpression *p_left, ZVExpression *p_right,
                          ZVExecValue &r_value)
{
    ZVAutoRelease<ZVValueRef> t_left, t_right;
    if (!x_context.EvalExprAsValue(p_left, p_space ? 116 : 118, t_left.Out()) ||
        !x_context.EvalExprAsValue(p_right, p_space ? 117 : 119, t_right.Out()))
        return;

    if (!p_space && ZVValueGetTypeCode(t_left.Get()) == kZVValueTypeCodeData &&
        ZVValueGetTypeCode(t_right.Get()) == kZVValueTypeCodeData)
    {
        ZVAutoRelease<ZVDataRef> t_joined;
        if (!ZVDataMutableCopy(ZVDataRef(t_left.Get()), t_joined.Out()) ||
            !ZVDataAppend(t_joined.Get(), ZVDataRef(t_right.Get())))
        {
            x_context.Throw(1);
            return;
        }
        r_value.storage_bits = 0;
        r_value.dataref_value = t_joined.Take();
        r_value.type = kZVExecValueTypeDataRef;
        return;
    }

    ZVAutoRelease<ZVStringRef> t_left_text, t_right_text, t_joined;
    if (!x_context.ConvertToString(t_left.Get(), t_left_text.Out()))
    {
        x_context.Throw(p_space ? 116 : 118);
        return;
    }
    if (!x_context.ConvertToString(t_right.Get(), t_right_text.Out()))
    {
        x_context.Throw(p_space ? 117 : 119);
        return;
    }
    if (!ZVStringFormat(t_joined.Out(), p_space ? "%@ %@" : "%@%@", t_left_text.Get(), t_right_text.Get()))
    {
        x_context.Throw(1);
        return;
    }
    r_value.storage_bits = 0;
    r_value.stringref_value = t_joined.Take();
    r_value.type = kZVExecValueTypeStringRef;
}

void ZVOperatorEvalComparison(ZVExecContext &x_context, uint32_t p_operator, ZVExpression *p_left,
                              ZVExpression *p_right, ZVExecValue &r_value)
{
    ZVAutoRelease<ZVValueRef> t_left, t_right;
    if (!x_context.EvalExprAsValue(p_left, 198, t_left.Out()) ||
        !x_context.EvalExprAsValue(p_right, 199, t_right.Out()))
        return;

    if (p_operator == kZVOperatorEqual || p_operator == kZVOperatorNotEqual)
    {
        bool t_equal;
        if (!ZVOperatorEqualValues(x_context, t_left.Get(), t_right.Get(), t_equal))
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        StoreBool(x_context, t_equal == (p_operator == kZVOperatorEqual), r_value);
        return;
    }

    int32_t t_order;
    if (!ZVOperatorCompareValues(x_context, t_left.Get(), t_right.Get(), t_order))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    bool t_result;
    switch (p_operator)
    {
    case kZVOperatorLessThan:
        t_result = t_order < 0;
        break;
    case kZVOperatorLessThanEqual:
        t_result = t_order <= 0;
        break;
    case kZVOperatorGreaterThanEqual:
        t_result = t_order >= 0;
        break;
    default:
        t_result = t_order > 0;
        break;
    }
    StoreBool(x_context, t_result, r_value);
}

void ZVOperatorEvalLogical(ZVExecContext &x_context, uint32_t p_operator, ZVExpression *p_left,
                           ZVExpression *p_right, ZVExecValue &r_value)
{
    bool t_left, t_right;
    if (p_operator == kZVOperatorNot)
    {
        if (x_context.EvalExprAsNonStrictBool(p_right, 339, t_right))
            StoreBool(x_context, !t_right, r_value);
        return;
    }
    bool t_and = p_operator == kZVOperatorAnd;
    if (!x_context.EvalExprAsNonStrictBool(p_left, t_and ? 14 : 370, t_left))
        return;
    // The left side decides alone when it can, so the right side's errors never show then.
    if (t_and != t_left)
    {
        StoreBool(x_context, t_left, r_value);
        return;
    }
    if (x_context.EvalExprAsNonStrictBool(p_right, t_and ? 15 : 371, t_right))
        StoreBool(x_context, t_right, r_value);
}

void ZVOperatorEvalTextTest(ZVExecContext &x_context, uint32_t p_operator, bool p_swapped, ZVExpression *p_left,
                            ZVExpression *p_right, ZVExecValue &r_value)
{
    uint32_t t_left_error, t_right_error;
    if (p_swapped)
        t_left_error = 268, t_right_error = 269;
    else if (p_operator == kZVOperatorContains)
        t_left_error = 120, t_right_error = 121;
    else
        t_left_error = 649, t_right_error = 648;

    ZVAutoRelease<ZVStringRef> t_left, t_right;
    if (!x_context.EvalExprAsString(p_left, t_left_error, t_left.Out()) ||
        !x_context.EvalExprAsString(p_right, t_right_error, t_right.Out()))
        return;
    ZVStringRef t_haystack = p_swapped ? t_right.Get() : t_left.Get();
    ZVStringRef t_needle = p_swapped ? t_left.Get() : t_right.Get();
    ZVStringOptions t_options = x_context.GetStringComparisonOptions();
    bool t_result;
    if (p_operator == kZVOperatorBeginsWith)
        t_result = ZVStringBeginsWith(t_haystack, t_needle, t_options, nullptr);
    else if (p_operator == kZVOperatorEndsWith)
        t_result = ZVStringEndsWith(t_haystack, t_needle, t_options, nullptr);
    else
        // Nothing is contained in anything: an empty needle would otherwise match everywhere.
        t_result = !ZVStringIsEmpty(t_needle) && ZVStringContains(t_haystack, t_needle, t_options);
    StoreBool(x_context, t_result, r_value);
}

void ZVOperatorEvalBits(ZVExecContext &x_context, uint32_t p_operator, ZVExpression *p_left,
                        ZVExpression *p_right, ZVExecValue &r_value)
{
    uint32_t t_left = 0, t_right;
    if (p_operator == kZVOperatorBitNot)
    {
        if (x_context.EvalExprAsUInt(p_right, 340, t_right) && !x_context.HasError())
            r_value = ZVExecValueMakeUInt(~t_right);
        return;
    }
    uint32_t t_left_error = p_operator == kZVOperatorBitAnd ? 16 : p_operator == kZVOperatorBitXor ? 630 : 372;
    if (!x_context.EvalExprAsUInt(p_left, t_left_error, t_left) ||
        !x_context.EvalExprAsUInt(p_right, t_left_error + 1, t_right))
        return;
    uint32_t t_result = p_operator == kZVOperatorBitAnd   ? (t_left & t_right)
                        : p_operator == kZVOperatorBitXor ? (t_left ^ t_right)
                                                          : (t_left | t_right);
    r_value = ZVExecValueMakeUInt(t_result);
}

void ZVOperatorEvalIsA(ZVExecContext &x_context, uint32_t p_type, bool p_negated, ZVExpression *p_operand,
                       ZVExecValue &r_value)
{
    ZVAutoRelease<ZVValueRef> t_value;
    if (!x_context.EvalExprAsValue(p_operand, 268, t_value.Out()))
        return;
    bool t_result = false;
    bool t_converted = false;
    switch (p_type)
    {
    case 4: // integer
    case 6: // number
    {
        ZVAutoRelease<ZVStringRef> t_text;
        bool t_empty = ZVValueGetTypeCode(t_value.Get()) != kZVValueTypeCodeArray &&
                       x_context.ConvertToString(t_value.Get(), t_text.Out()) && ZVStringIsEmpty(t_text.Get());
        x_context.SetStatus(kZVExecStatusNormal);
        double t_real = 0;
        if (!t_empty)
            x_context.TryConvertToReal(t_value.Get(), t_converted, t_real);
        t_result = t_converted && (p_type == 6 || t_real == floor(t_real));
        break;
    }
    case 5: // boolean
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (x_context.ConvertToString(t_value.Get(), t_text.Out()))
            t_result = ZVStringIsEqualToCString(t_text.Get(), "true", kZVStringOptionCaseless) ||
                       ZVStringIsEqualToCString(t_text.Get(), "false", kZVStringOptionCaseless);
        x_context.SetStatus(kZVExecStatusNormal);
        break;
    }
    case 9: // array
        t_result = ZVValueGetTypeCode(t_value.Get()) == kZVValueTypeCodeArray &&
                   !ZVArrayIsEmpty(ZVArrayRef(t_value.Get()));
        break;
    case 7: // point
    {
        ZVPoint t_point;
        x_context.TryConvertToPoint(t_value.Get(), t_result, t_point);
        break;
    }
    case 8: // rect
    {
        ZVRectangle t_rectangle;
        x_context.TryConvertToRectangle(t_value.Get(), t_result, t_rectangle);
        break;
    }
    case 2: // color
    {
        ZVColor t_color;
        x_context.TryConvertToColor(t_value.Get(), t_result, t_color);
        break;
    }
    default:
        // Dates and ASCII tests belong to the date and string bodies, not built yet.
        fprintf(stderr, "ERROR: eval method for expression not implemented properly\n");
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    StoreBool(x_context, t_result != p_negated, r_value);
}

void ZVOperatorEvalIsAmong(ZVExecContext &x_context, uint32_t p_chunk, bool p_negated, ZVExpression *p_left,
                           ZVExpression *p_right, ZVExecValue &r_value)
{
    if (p_chunk == kZVAmongKeys)
    {
        ZVAutoRelease<ZVNameRef> t_key;
        if (!x_context.EvalExprAsName(p_left, 268, t_key.Out()))
            return;
        // Anything that is not an array has no keys: it is the empty array here, not an error.
        ZVAutoRelease<ZVArrayRef> t_array;
        x_context.EvalExprAsArrayOrEmpty(p_right, t_array.Out());
        ZVValueRef t_element;
        bool t_found = t_array.Get() != nullptr &&
                       ZVArrayFetchValue(t_array.Get(), x_context.GetCaseSensitive(), t_key.Get(), t_element);
        StoreBool(x_context, t_found != p_negated, r_value);
        return;
    }

    ZVAutoRelease<ZVStringRef> t_needle, t_text;
    if (!x_context.EvalExprAsString(p_left, 268, t_needle.Out()) ||
        !x_context.EvalExprAsString(p_right, 269, t_text.Out()))
        return;
    ZVStringRef t_delimiter =
        p_chunk == kZVChunkTypeLine ? x_context.GetLineDelimiter() : x_context.GetItemDelimiter();
    ZVStringOptions t_options = x_context.GetStringComparisonOptions();
    uint32_t t_length = ZVStringGetLength(t_text.Get());
    uint32_t t_delimiter_length = ZVStringGetLength(t_delimiter);
    bool t_found = false;
    // The chunks lie between delimiters; a delimiter at the very end closes the last chunk, it opens none.
    uint32_t t_start = 0;
    while (!t_found && (t_start < t_length || (t_start == 0 && t_length == 0)))
    {
        uint32_t t_end;
        if (t_delimiter_length == 0 ||
            !ZVStringFirstIndexOf(t_text.Get(), t_delimiter, t_start, ZVStringOptions(0), t_end))
            t_end = t_length;
        t_found = ZVStringSubstringIsEqualTo(t_text.Get(), ZVRange{t_start, t_end - t_start}, t_needle.Get(),
                                             t_options);
        if (t_end >= t_length)
            break;
        t_start = t_end + t_delimiter_length;
    }
    StoreBool(x_context, t_found != p_negated, r_value);
}
