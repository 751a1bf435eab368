#include "engine/commands/set_operation_statement.h"

#include <cstdio>

#include "engine/commands/command_parsing.h"
#include "engine/script/container.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/script_point.h"
#include "engine/script/var_ref.h"
#include "foundation/array.h"

namespace
{
constexpr uint16_t kZVParseErrorSetOpVariable = 14;
constexpr uint16_t kZVParseErrorSetOpNoWith = 15;
constexpr uint16_t kZVParseErrorSetOpOperand = 16;
constexpr uint16_t kZVParseErrorSetOpNoDifference = 579;
constexpr uint16_t kZVParseErrorSetOpRecursively = 580;
constexpr uint16_t kZVParseErrorSetOpNeedsVariable = 581;
constexpr uint32_t kZVExecErrorSetOp = 23;

// An identifier that names a variable, with its subscripts; null (point unchanged) otherwise. A destination
// may name a variable that the statement brings into being.
ZVVarRef *ParseVariable(ZVScriptPoint &x_point, bool p_create = false)
{
    ZVScriptPoint t_saved(x_point);
    ZVTokenType t_type;
    ZVVarRef *t_variable = nullptr;
    if (x_point.Next(t_type) == kZVParseStatusNormal && t_type == kZVTokenTypeIdentifier &&
        (p_create ? x_point.FindOrCreateVariable(x_point.GetToken(), nullptr, t_variable)
                  : x_point.FindVariable(x_point.GetToken(), t_variable)) == kZVParseStatusNormal &&
        t_variable != nullptr)
    {
        t_variable->InitPosition(x_point);
        if (t_variable->ParseSubscripts(x_point) == kZVParseStatusNormal)
            return t_variable;
    }
    delete t_variable;
    x_point.Assign(t_saved);
    return nullptr;
}

bool Combine(ZVExecContext &x_context, ZVSetOperationKind p_kind, ZVArrayRef p_source, ZVArrayRef p_operand,
             ZVArrayRef &r_result)
{
    bool t_case_sensitive = x_context.GetCaseSensitive();
    ZVAutoRelease<ZVArrayRef> t_result;
    if (!ZVArrayMutableCopy(p_source, t_result.Out()))
        return false;
    uint32_t t_position = 0;
    ZVNameRef t_key;
    ZVValueRef t_value, t_other;
    switch (p_kind)
    {
    case kZVSetOperationUnion:
        // The source's elements win: only keys it lacks are added.
        while (ZVArrayIterate(p_operand, t_position, t_key, t_value))
            if (!ZVArrayFetchValue(p_source, t_case_sensitive, t_key, t_other) &&
                !ZVArrayStoreValue(t_result.Get(), t_case_sensitive, t_key, t_value))
                return false;
        break;
    case kZVSetOperationIntersect:
        while (ZVArrayIterate(p_source, t_position, t_key, t_value))
            if (!ZVArrayFetchValue(p_operand, t_case_sensitive, t_key, t_other) &&
                !ZVArrayRemoveValue(t_result.Get(), t_case_sensitive, t_key))
                return false;
        break;
    case kZVSetOperationDifference:
    case kZVSetOperationSymmetricDifference:
        while (ZVArrayIterate(p_operand, t_position, t_key, t_value))
        {
            bool t_shared = ZVArrayFetchValue(p_source, t_case_sensitive, t_key, t_other);
            if (t_shared && !ZVArrayRemoveValue(t_result.Get(), t_case_sensitive, t_key))
                return false;
            if (!t_shared && p_kind == kZVSetOperationSymmetricDifference &&
                !ZVArrayStoreValue(t_result.Get(), t_case_sensitive, t_key, t_value))
                return false;
        }
        break;
    default:
        return false;
    }
    r_result = t_result.Take();
    return true;
}

} // namespace

ZVSetOperation::~ZVSetOperation()
{
    delete m_source_variable;
    delete m_source;
    delete m_operand;
    delete m_destination;
}

ZVParseStatus ZVSetOperation::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    auto t_fail = [&](uint16_t p_error) {
        g_parse_errors.AddAtPoint(p_error, x_point);
        return kZVParseStatusError;
    };
    if (m_kind == kZVSetOperationSymmetricDifference && !ZVCommandSkipWord(x_point, "difference"))
        return t_fail(kZVParseErrorSetOpNoDifference);

    m_source_variable = ParseVariable(x_point);
    if (m_source_variable == nullptr &&
        ZVScriptPointParseExpression(x_point, true, false, m_source) != kZVParseStatusNormal)
        return t_fail(kZVParseErrorSetOpVariable);
    if (!ZVCommandSkipWord(x_point, "with") && !ZVCommandSkipWord(x_point, "by"))
        return t_fail(kZVParseErrorSetOpNoWith);
    if (ZVScriptPointParseExpression(x_point, true, false, m_operand) != kZVParseStatusNormal)
        return t_fail(kZVParseErrorSetOpOperand);

    if (ZVCommandSkipWord(x_point, "recursively"))
    {
        if (m_kind != kZVSetOperationUnion && m_kind != kZVSetOperationIntersect)
            return t_fail(kZVParseErrorSetOpRecursively);
        m_kind = ZVSetOperationKind(m_kind + 1);
    }
    if (x_point.Skip(kZVTokenTableFactors, kZVTokenClassPreposition, 7) == kZVParseStatusNormal)
    {
        m_destination = ParseVariable(x_point, true);
        if (m_destination == nullptr)
            return t_fail(kZVParseErrorSetOpVariable);
    }
    else if (m_source_variable == nullptr)
        // Without "into" the result goes back into the source, which must then be a variable.
        return t_fail(kZVParseErrorSetOpNeedsVariable);
    return kZVParseStatusNormal;
}

void ZVSetOperation::Exec(ZVExecContext &x_context)
{
    if (m_kind == kZVSetOperationUnionRecursively || m_kind == kZVSetOperationIntersectRecursively)
    {
        // The recursive forms need the nested array bodies, which are not built yet.
        fprintf(stderr, "ERROR: recursive union and intersect are not implemented\n");
        x_context.Throw(kZVExecErrorSetOp);
        return;
    }
    ZVAutoRelease<ZVValueRef> t_operand_value;
    ZVAutoRelease<ZVArrayRef> t_operand;
    if (!x_context.EvalExprAsValue(m_operand, kZVExecErrorSetOp, t_operand_value.Out()))
        return;
    if (!x_context.ConvertToArray(t_operand_value.Get(), t_operand.Out()))
    {
        x_context.Throw(kZVExecErrorSetOp);
        return;
    }

    ZVContainer t_source_container;
    ZVAutoRelease<ZVValueRef> t_source_value;
    if (m_destination != nullptr)
    {
        ZVExpression *t_source = m_source_variable != nullptr ? m_source_variable : m_source;
        if (!x_context.EvalExprAsValue(t_source, kZVExecErrorSetOp, t_source_value.Out()))
            return;
    }
    else if (!m_source_variable->EvalContainer(x_context, t_source_container) ||
             !t_source_container.CopyValue(x_context, t_source_value.Out()))
    {
        x_context.Throw(kZVExecErrorSetOp);
        return;
    }
    ZVAutoRelease<ZVArrayRef> t_source, t_result;
    if (!x_context.ConvertToArray(t_source_value.Get(), t_source.Out()))
    {
        x_context.Throw(kZVExecErrorSetOp);
        return;
    }
    if (!Combine(x_context, m_kind, t_source.Get(), t_operand.Get(), t_result.Out()))
    {
        x_context.Throw(kZVExecErrorOutOfMemory);
        return;
    }
    bool t_stored;
    if (m_destination != nullptr)
        t_stored = ZVContainerSetFromExpression(m_destination, x_context, t_result.Get(), kZVVariableModeReplace);
    else
        t_stored = t_source_container.SetValue(x_context, t_result.Get(), kZVVariableModeReplace);
    if (!t_stored)
        x_context.SetStatus(kZVExecStatusError);
}
