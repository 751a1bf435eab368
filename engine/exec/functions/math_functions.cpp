/*
 * Reads the parameters of a statistics function as a list of doubles, runs the function's body
 * over them and makes the nodes by function id. Eval calls EvalNumberList first and reaches the
 * body only with a complete list. When an item is not a number, EvalNumberList adds error 220 and
 * Eval then adds the function's own code after it.
 */
#include "engine/exec/functions/math_functions.h"

#include <new>

#include "engine/exec/exec_math.h"
#include "engine/script/exec_context.h"
#include "engine/script/parameter.h"
#include "foundation/array.h"
#include "foundation/error.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/type_conversion.h"

constexpr uint32_t kZVExecErrorNumberList = 220;

// The number of parameters picks the reading: only a lone parameter is opened as an array or split
// at commas, while each of several must convert to a number as a whole. No parameters give true
// with an empty list. On false, r_values may still hold the items read before the failure.
bool ZVFuncStatistics::EvalNumberList(ZVExecContext &x_context, std::vector<double> &r_values)
{
    r_values.clear();
    if (m_parameters == nullptr)
        return true;
    if (m_parameters->GetNext() != nullptr)
    {
        for (ZVParameter *t_parameter = m_parameters; t_parameter != nullptr; t_parameter = t_parameter->GetNext())
        {
            ZVExecValue t_value = ZVExecValueMakeNone();
            double t_number;
            if (!t_parameter->Eval(x_context, t_value) ||
                !ZVExecTypeConvert(x_context, t_value.type, &t_value, kZVExecValueTypeDouble, &t_number))
            {
                x_context.Throw(kZVExecErrorNumberList);
                return false;
            }
            r_values.push_back(t_number);
        }
        return true;
    }

    // One parameter: an array's elements, or the items of its text, an empty item counting as 0.
    ZVExecValue t_value = ZVExecValueMakeNone();
    // A lone parameter that fails to evaluate returns without adding 220, unlike the loop above,
    // where evaluation and conversion failures share that code.
    if (!m_parameters->Eval(x_context, t_value))
        return false;
    ZVAutoRelease<ZVValueRef> t_any;
    if (!ZVExecTypeConvert(x_context, t_value.type, &t_value, kZVExecValueTypeValueRef, &t_any.Out()))
    {
        x_context.Throw(kZVExecErrorNumberList);
        return false;
    }
    if (ZVValueGetTypeCode(t_any.Get()) == kZVValueTypeCodeArray)
    {
        uint32_t t_position = 0;
        ZVNameRef t_key;
        ZVValueRef t_element;
        // Only the elements count; t_key is filled by the iteration and not used.
        while (ZVArrayIterate(ZVArrayRef(t_any.Get()), t_position, t_key, t_element))
        {
            double t_number;
            if (!x_context.ConvertToReal(t_element, t_number))
            {
                x_context.Throw(kZVExecErrorNumberList);
                return false;
            }
            r_values.push_back(t_number);
        }
        return true;
    }
    ZVAutoRelease<ZVStringRef> t_text;
    if (!x_context.ConvertToString(t_any.Get(), t_text.Out()))
    {
        x_context.Throw(kZVExecErrorNumberList);
        return false;
    }
    uint32_t t_length = ZVStringGetLength(t_text.Get());
    // Without this return the loop below would push one 0 for empty text instead of leaving the
    // list empty.
    if (t_length == 0)
        return true;
    uint32_t t_start = 0;
    for (;;)
    {
        uint32_t t_end;
        // With no further comma the item runs to the end of the text. "4,,6" gives the spans 0-1,
        // 2-2 and 3-4, so 4, 0, 6; "1,2," gives 1, 2, 0, because the trailing comma opens one
        // more, empty item.
        if (!ZVStringFirstIndexOfChar(t_text.Get(), ',', t_start, ZVStringOptions(0), t_end))
            t_end = t_length;
        double t_number = 0;
        if (t_end > t_start)
        {
            ZVAutoRelease<ZVStringRef> t_item;
            if (!ZVStringCopySubstring(t_text.Get(), ZVRange{t_start, t_end - t_start}, t_item.Out()) ||
                !x_context.ConvertToReal(t_item.Get(), t_number))
            {
                x_context.Throw(kZVExecErrorNumberList);
                return false;
            }
        }
        r_values.push_back(t_number);
        if (t_end >= t_length)
            break;
        t_start = t_end + 1;
    }
    return true;
}

void ZVFuncStatistics::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    std::vector<double> t_values;
    if (!EvalNumberList(x_context, t_values))
    {
        x_context.Throw(m_eval_code);
        return;
    }
    double t_result = 0;
    // An empty list arrives as count 0, and data() may then be null, so a body has to look at the
    // count before it reads. A body reports failure through x_context, which is why r_value is
    // written only after the HasError test.
    m_body(x_context, t_values.data(), uint32_t(t_values.size()), t_result);
    if (!x_context.HasError())
        r_value = ZVExecValueMakeDouble(t_result);
}

// Null stands for an id without a statistics class and also for a failed allocation. The ids
// repeat those given to ZV_STATISTICS_CLASS in the header, so the two lists have to change
// together.
ZVExpression *ZVMathFunctionCreate(uint32_t p_id)
{
    switch (p_id)
    {
    case 6:
        return new (std::nothrow) ZVFuncArithmeticMean();
    case 10:
        return new (std::nothrow) ZVFuncAverageDeviation();
    case 88:
        return new (std::nothrow) ZVFuncGeometricMean();
    case 91:
        return new (std::nothrow) ZVFuncHarmonicMean();
    case 121:
        return new (std::nothrow) ZVFuncMax();
    case 125:
        return new (std::nothrow) ZVFuncMedian();
    case 130:
        return new (std::nothrow) ZVFuncMin();
    case 167:
        return new (std::nothrow) ZVFuncPopulationStandardDeviation();
    case 168:
        return new (std::nothrow) ZVFuncPopulationVariance();
    case 208:
        return new (std::nothrow) ZVFuncSampleStandardDeviation();
    case 209:
        return new (std::nothrow) ZVFuncSampleVariance();
    case 216:
        return new (std::nothrow) ZVFuncSum();
    default:
        return nullptr;
    }
}
