/*
 * Carries one argument from its parsed expression to the value a handler receives, and links
 * arguments into chains. Eval and EvalAsString compute the expression into the caller's variable
 * and leave m_value alone, so the result has to be stored through one of the setters before
 * CopyValue or GetExecValue can return it. A container, when set, takes precedence over m_value in
 * those two readers. The setters release the old value before putting in the new one, while m_next
 * and m_container are plain links that the destructor leaves alone.
 */
#include "engine/script/parameter.h"

#include <new>

#include "engine/script/container.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/script_point.h"
#include "foundation/number.h"
#include "foundation/string.h"

ZVParameter::ZVParameter()
    : m_line(0), m_column(0), m_expression(nullptr), m_next(nullptr), m_container(nullptr),
      m_value(ZVExecValueMakeNone())
{
}

ZVParameter::~ZVParameter()
{
    delete m_expression;
    ZVExecValueRelease(m_value);
}

ZVParseStatus ZVParameter::Parse(ZVScriptPoint &x_point)
{
    // The position is taken before the expression is read, because reading moves the point on; the
    // error below then names the parameter's own position.
    m_line = x_point.GetLine();
    m_column = x_point.GetTokenColumn();
    if (ZVScriptPointParseExpression(x_point, false, false, m_expression) != kZVParseStatusNormal)
    {
        g_parse_errors.Add(kZVParseErrorParameter, m_line, m_column);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVParameter::SetExpression(ZVExpression *p_expression)
{
    // The old expression goes first, so p_expression must not be the one already held. Null is
    // accepted and leaves a parameter that evaluates to the empty string.
    delete m_expression;
    m_expression = p_expression;
}

bool ZVParameter::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    if (m_expression == nullptr)
    {
        r_value = ZVExecValueMakeString(kZVEmptyString);
        return true;
    }
    return x_context.EvalExprAsExecValue(m_expression, kZVExecErrorParameter, r_value);
}

bool ZVParameter::EvalAsString(ZVExecContext &x_context, ZVStringRef &r_string)
{
    if (m_expression == nullptr)
    {
        r_string = ZVValueRetain(kZVEmptyString);
        return true;
    }
    return x_context.EvalExprAsString(m_expression, kZVExecErrorParameter, r_string);
}

bool ZVParameter::EvalContainer(ZVExecContext &x_context, ZVContainer &r_container)
{
    // A parameter without an expression designates nothing to refer to, so unlike Eval this fails,
    // and it records no error of its own.
    return m_expression != nullptr && m_expression->EvalContainer(x_context, r_container);
}

void ZVParameter::SetExecValue(const ZVExecValue &p_value)
{
    // The copy is made before the release, so p_value may be this parameter's own value. A failed
    // copy stores none, which later reads back as the empty string.
    ZVExecValue t_copy;
    if (!ZVExecValueCopy(p_value, t_copy))
        t_copy = ZVExecValueMakeNone();
    ZVExecValueRelease(m_value);
    m_value = t_copy;
}

void ZVParameter::SetValueRef(ZVValueRef p_value)
{
    ZVExecValueRelease(m_value);
    ZVExecValueFromValueRef(m_value, ZVValueRetain(p_value));
}

void ZVParameter::SetValueRefForContext(ZVExecContext &, ZVValueRef p_value)
{
    SetValueRef(p_value);
}

void ZVParameter::SetReal(double p_value)
{
    ZVExecValueRelease(m_value);
    m_value = ZVExecValueMakeDouble(p_value);
}

void ZVParameter::SetRectangle(const ZVRectangle &p_rectangle)
{
    ZVExecValueRelease(m_value);
    m_value = ZVExecValueMakeNone();
    m_value.rectangle_value = p_rectangle;
    m_value.type = kZVExecValueTypeRectangle;
}

ZVValueRef ZVParameter::GetValueRef()
{
    if (m_value.type == kZVExecValueTypeNone)
        return nullptr;
    if (!ZVExecTypeIsValueRef(m_value.type))
    {
        // Boxing a plain value needs no context's settings but the number format, which the default
        // context gives.
        ZVExecContext t_context(nullptr, nullptr, nullptr);
        ZVValueRef t_value = nullptr;
        // The plain value moves to a local and m_value becomes none, so a failed conversion leaves
        // the parameter empty. On success the boxed value takes its place, and later calls return
        // it without converting again.
        ZVExecValue t_plain = m_value;
        m_value = ZVExecValueMakeNone();
        if (!ZVExecTypeConvertToValueRef(t_context, t_plain.type, &t_plain, t_value))
            return nullptr;
        ZVExecValueFromValueRef(m_value, t_value);
    }
    return m_value.valueref_value;
}

bool ZVParameter::CopyValue(ZVExecContext &x_context, ZVValueRef &r_value)
{
    if (m_container != nullptr)
        return m_container->CopyValue(x_context, r_value);
    if (m_value.type == kZVExecValueTypeNone)
    {
        r_value = ZVValueRetain(kZVEmptyString);
        return true;
    }
    if (ZVExecTypeIsValueRef(m_value.type))
    {
        r_value = ZVValueRetain(m_value.valueref_value);
        return true;
    }
    return ZVExecValueConvertCopy(x_context, m_value, kZVExecValueTypeValueRef, &r_value);
}

bool ZVParameter::GetExecValue(ZVExecContext &x_context, ZVExecValue &r_value)
{
    if (m_container != nullptr)
        return m_container->GetExecValue(x_context, r_value);
    if (m_value.type == kZVExecValueTypeNone)
    {
        r_value = ZVExecValueMakeString(kZVEmptyString);
        return true;
    }
    return ZVExecValueCopy(m_value, r_value);
}

uint32_t ZVParameterListCountReferences(ZVParameter *p_list)
{
    uint32_t t_count = 0;
    for (; p_list != nullptr; p_list = p_list->GetNext())
        if (p_list->GetExpression() != nullptr && p_list->GetExpression()->GetRootVarRef() != nullptr)
            t_count++;
    return t_count;
}

void ZVParameterListDelete(ZVParameter *p_list)
{
    while (p_list != nullptr)
    {
        // The link is read before the delete, as it lies in the parameter being freed.
        ZVParameter *t_next = p_list->GetNext();
        delete p_list;
        p_list = t_next;
    }
}

// ---- The forward calls of the object base and the execution context.

bool ZVParameterChainCreateWithValues(const ZVValueRef *p_values, uint32_t p_count, ZVParameter *&r_chain)
{
    r_chain = nullptr;
    ZVParameter *t_tail = nullptr;
    for (uint32_t i = 0; i < p_count; i++)
    {
        ZVParameter *t_parameter = new (std::nothrow) ZVParameter();
        if (t_parameter == nullptr)
        {
            // r_chain already heads the partial chain, so this frees everything built so far.
            ZVParameterListDelete(r_chain);
            r_chain = nullptr;
            return false;
        }
        // A null entry still takes up a place, so positions keep matching: {a, null, b} gives
        // three parameters, the middle one holding the empty string.
        t_parameter->SetValueRef(p_values[i] != nullptr ? p_values[i] : ZVValueRef(kZVEmptyString));
        if (t_tail == nullptr)
            r_chain = t_parameter;
        else
            t_tail->SetNext(t_parameter);
        t_tail = t_parameter;
    }
    return true;
}

void ZVParameterChainDelete(ZVParameter *p_chain)
{
    ZVParameterListDelete(p_chain);
}

bool ZVParameterEvalExecValue(ZVParameter *p_parameter, ZVExecContext &x_context, ZVExecValue &r_value)
{
    return p_parameter->Eval(x_context, r_value);
}
