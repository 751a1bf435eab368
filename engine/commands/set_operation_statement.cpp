/*
 * Parses and runs the statements that combine two arrays by union, intersect, difference or
 * symmetric difference. Parse reads a source, "with" or "by", an operand, then an optional
 * "recursively" and an optional destination, and keeps them as nodes the statement owns. Exec
 * evaluates the operand and the source, picks a worker by m_kind and stores its result. Without a
 * destination the result replaces the source variable, so Parse insists on a variable in that form
 * and Exec counts on it.
 */
#include "engine/commands/set_operation_statement.h"

#include "engine/commands/command_parsing.h"
#include "engine/exec/exec_arrays.h"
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
    // A failure puts x_point back here, so Parse can read the same words again as an expression.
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
    // This also frees a variable whose subscripts did not parse; for a null pointer the delete
    // does nothing.
    delete t_variable;
    x_point.Assign(t_saved);
    return nullptr;
}

} // namespace

ZVSetOperation::~ZVSetOperation()
{
    // Parse can stop part way, so some of these may still be null, which delete accepts.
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
    // A source that does not read as a variable goes into m_source instead; Exec looks at
    // m_source_variable first.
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
        // Each recursive kind is numbered one above its plain form: union 1 becomes 2 and
        // intersect 3 becomes 4. The test above keeps difference 5 from turning into 6, which is
        // symmetric difference.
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
    ZVAutoRelease<ZVValueRef> t_operand;
    if (!x_context.EvalExprAsValue(m_operand, kZVExecErrorSetOp, t_operand.Out()))
        return;

    ZVContainer t_source_container;
    ZVAutoRelease<ZVValueRef> t_source;
    // With a destination the source is only read, so its value is enough. Without one the variable
    // is resolved once to a container, which is copied from here and written to at the end, so
    // both steps use the same target.
    if (m_destination != nullptr)
    {
        ZVExpression *t_expression = m_source_variable != nullptr ? m_source_variable : m_source;
        if (!x_context.EvalExprAsValue(t_expression, kZVExecErrorSetOp, t_source.Out()))
            return;
    }
    else if (!m_source_variable->EvalContainer(x_context, t_source_container) ||
             !t_source_container.CopyValue(x_context, t_source.Out()))
    {
        x_context.Throw(kZVExecErrorSetOp);
        return;
    }

    using Body = void (*)(ZVExecContext &, ZVValueRef, ZVValueRef, ZVValueRef &);
    Body t_body = nullptr;
    // There is no default case, so a new kind needs its own line here; otherwise t_body is still
    // null at the call below.
    switch (m_kind)
    {
    case kZVSetOperationUnion: t_body = ZVArraysExecUnion; break;
    case kZVSetOperationUnionRecursively: t_body = ZVArraysExecUnionRecursively; break;
    case kZVSetOperationIntersect: t_body = ZVArraysExecIntersect; break;
    case kZVSetOperationIntersectRecursively: t_body = ZVArraysExecIntersectRecursively; break;
    case kZVSetOperationDifference: t_body = ZVArraysExecDifference; break;
    case kZVSetOperationSymmetricDifference: t_body = ZVArraysExecSymmetricDifference; break;
    }
    ZVAutoRelease<ZVValueRef> t_result;
    t_body(x_context, t_source.Get(), t_operand.Get(), t_result.Out());
    // The store comes after this test, so a worker that fails or yields nothing does not overwrite
    // the target.
    if (x_context.HasError() || t_result.Get() == nullptr)
        return;
    bool t_stored;
    if (m_destination != nullptr)
        t_stored = ZVContainerSetFromExpression(m_destination, x_context, t_result.Get(), kZVVariableModeReplace);
    else
        t_stored = t_source_container.SetValue(x_context, t_result.Get(), kZVVariableModeReplace);
    if (!t_stored)
        x_context.SetStatus(kZVExecStatusError);
}
