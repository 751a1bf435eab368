/*
 * Runs combine and split, which replace a variable's content with its other form, delimited text
 * or an array. Parse settles the variable, the form and the delimiters; Exec works out the
 * delimiters, copies the value through a container, converts it and stores the result in that same
 * container. The two statements differ only in the direction of the conversion. If a conversion
 * fails, the variable keeps its old value.
 */
#include "engine/commands/combine_statement.h"

#include "engine/commands/command_parsing.h"
#include "engine/exec/exec_arrays.h"
#include "engine/script/container.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/script_point.h"
#include "engine/script/var_ref.h"
#include "foundation/array.h"
#include "foundation/string.h"

namespace
{
constexpr uint16_t kZVParseErrorCombineVariable = 14;
constexpr uint16_t kZVParseErrorCombineNoWith = 15;
constexpr uint16_t kZVParseErrorCombineDelimiter = 16;
constexpr uint16_t kZVParseErrorCombineAsSet = 523;
// The one number thrown here for running, whichever step fails; the four above are parse errors.
constexpr uint32_t kZVExecErrorCombine = 23;
} // namespace

ZVCombine::~ZVCombine()
{
    delete m_variable;
    delete m_delimiter;
    delete m_second;
}

// Accepts a variable, then "with", "by" or "using", then "row", "column" or one or two delimiters,
// then optionally "as set". Both statements share this grammar.
ZVParseStatus ZVCombine::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    auto t_fail = [&](uint16_t p_error) {
        g_parse_errors.AddAtPoint(p_error, x_point);
        return kZVParseStatusError;
    };

    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal || t_type != kZVTokenTypeIdentifier ||
        x_point.FindVariable(x_point.GetToken(), m_variable) != kZVParseStatusNormal || m_variable == nullptr)
        return t_fail(kZVParseErrorCombineVariable);
    // Subscripts are part of the variable, so a single array element can be combined or split in
    // place.
    m_variable->InitPosition(x_point);
    if (m_variable->ParseSubscripts(x_point) != kZVParseStatusNormal)
        return t_fail(kZVParseErrorCombineVariable);

    // The three words are interchangeable, and the one used is not recorded.
    if (!ZVCommandSkipWord(x_point, "with") && !ZVCommandSkipWord(x_point, "by") &&
        !ZVCommandSkipWord(x_point, "using"))
        return t_fail(kZVParseErrorCombineNoWith);

    // Tested before any expression is read, so a delimiter expression cannot begin with a variable
    // called row or column.
    if (ZVCommandSkipWord(x_point, "row"))
        m_form = kZVCombineFormByRow;
    else if (ZVCommandSkipWord(x_point, "column"))
        m_form = kZVCombineFormByColumn;
    else
    {
        if (ZVScriptPointParseExpression(x_point, true, false, m_delimiter) != kZVParseStatusNormal)
            return t_fail(kZVParseErrorCombineDelimiter);
        // Without the operator there is no second delimiter and m_second stays null, which is no
        // error. Once the operator is there, an expression must follow.
        if (x_point.Skip(kZVTokenTableFactors, kZVTokenClassBinaryOperator, 25) == kZVParseStatusNormal &&
            ZVScriptPointParseExpression(x_point, true, false, m_second) != kZVParseStatusNormal)
            return t_fail(kZVParseErrorCombineDelimiter);
    }

    if (ZVCommandSkipWord(x_point, "as"))
    {
        // A set has keys only: there is nothing for a second delimiter to separate, nor columns to lay out.
        if (m_second != nullptr || m_form == kZVCombineFormByColumn || !ZVCommandSkipWord(x_point, "set"))
            return t_fail(kZVParseErrorCombineAsSet);
        m_as_set = true;
    }
    return kZVParseStatusNormal;
}

// The delimiters are evaluated before the variable is read, so a change they make to it is seen.
void ZVCombine::Exec(ZVExecContext &x_context)
{
    ZVAutoRelease<ZVStringRef> t_delimiter, t_second;
    // By column the bodies read the context's row and column delimiters themselves.
    if (m_form == kZVCombineFormByRow)
        t_delimiter.Out() = ZVStringRef(ZVValueRetain(x_context.GetRowDelimiter()));
    else if (m_form == kZVCombineFormDelimiters &&
             (!x_context.EvalExprAsString(m_delimiter, kZVExecErrorCombine, t_delimiter.Out()) ||
              !x_context.EvalOptionalExprAsString(m_second, kZVExecErrorCombine, t_second.Out())))
        return;

    // Used for both the read and the store, so the result goes back to the same variable or
    // element.
    ZVContainer t_container;
    ZVAutoRelease<ZVValueRef> t_value;
    if (!m_variable->EvalContainer(x_context, t_container) || !t_container.CopyValue(x_context, t_value.Out()))
    {
        x_context.Throw(kZVExecErrorCombine);
        return;
    }

    ZVAutoRelease<ZVValueRef> t_result;
    if (m_combine)
    {
        ZVAutoRelease<ZVArrayRef> t_array;
        if (!x_context.ConvertToArray(t_value.Get(), t_array.Out()))
        {
            x_context.Throw(kZVExecErrorCombine);
            return;
        }
        ZVStringRef t_text = nullptr;
        // By column is tested first because it passes no delimiter. By row ends in the last call,
        // with the context's row delimiter and a null second one.
        if (m_form == kZVCombineFormByColumn)
            ZVArraysExecCombineByColumn(x_context, t_array.Get(), t_text);
        else if (m_as_set)
            ZVArraysExecCombineAsSet(x_context, t_array.Get(), t_delimiter.Get(), t_text);
        else
            ZVArraysExecCombine(x_context, t_array.Get(), t_delimiter.Get(), t_second.Get(), t_text);
        // Hands the text's reference to t_result, which releases it after the store.
        t_result.Out() = t_text;
    }
    else
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (!x_context.ConvertToString(t_value.Get(), t_text.Out()))
        {
            x_context.Throw(kZVExecErrorCombine);
            return;
        }
        ZVArrayRef t_array = nullptr;
        if (m_form == kZVCombineFormByColumn)
            ZVArraysExecSplitByColumn(x_context, t_text.Get(), t_array);
        else if (m_as_set)
            ZVArraysExecSplitAsSet(x_context, t_text.Get(), t_delimiter.Get(), t_array);
        else
            ZVArraysExecSplit(x_context, t_text.Get(), t_delimiter.Get(), t_second.Get(), t_array);
        t_result.Out() = t_array;
    }
    // The conversion calls return nothing, so failure shows only as an error in the context or a
    // null result; either way nothing is stored.
    if (x_context.HasError() || t_result.Get() == nullptr)
        return;
    if (!t_container.SetValue(x_context, t_result.Get(), kZVVariableModeReplace))
        x_context.SetStatus(kZVExecStatusError);
}
