/*
 * Parses and runs the statements that simulate mouse and keyboard input. Parse stores the
 * unevaluated expressions and the modifier bits in the statement; Exec evaluates those expressions
 * on every run and hands plain values to the ZVInterfaceExec functions. The file-local helpers
 * report a parse error where they detect it, so a Parse method only passes the failing status on.
 * Expressions go straight into members, which lets the destructors free them even after a parse
 * that stopped halfway.
 */
#include "engine/commands/input_statements.h"

#include "engine/commands/command_parsing.h"
#include "engine/exec/exec_input.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/script_point.h"

namespace
{

// Points are written as "x,y", so the commas belong to the expression.
ZVParseStatus ParseOne(ZVScriptPoint &x_point, uint16_t p_error, ZVExpression *&r_expression,
                       bool p_comma_allowed = false)
{
    // With p_comma_allowed false the parser is told not to take commas into the expression; the
    // point operands pass true so that "10,20" arrives as one expression.
    if (ZVScriptPointParseExpression(x_point, false, p_comma_allowed, r_expression) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(p_error, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

// The optional "with" modifier keys at the end of the statement.
ZVParseStatus ParseModifiers(ZVStatement &x_statement, ZVScriptPoint &x_point, uint16_t &r_bits)
{
    // Cleared first, so a statement without "with" ends up with no modifiers.
    r_bits = 0;
    if (!ZVCommandTakeWord(x_point, "with"))
        return kZVParseStatusNormal;
    return x_statement.ParseModifierKeys(x_point, r_bits);
}

// ["with"] ["button" number]
ZVParseStatus ParseButton(ZVScriptPoint &x_point, uint16_t p_error, ZVExpression *&r_button)
{
    // Both words are optional. Without "button" the call succeeds and r_button keeps its null,
    // which Exec passes on as an omitted operand.
    ZVCommandTakeWord(x_point, "with");
    if (!ZVCommandTakeWord(x_point, "button"))
        return kZVParseStatusNormal;
    return ParseOne(x_point, p_error, r_button);
}

} // namespace

ZVClick::~ZVClick()
{
    delete m_button;
    delete m_point;
}

ZVParseStatus ZVClick::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ParseButton(x_point, kZVParseErrorClickButton, m_button) != kZVParseStatusNormal)
        return kZVParseStatusError;
    if (!ZVCommandTakeWord(x_point, "at"))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorClickAt, x_point);
        return kZVParseStatusError;
    }
    if (ParseOne(x_point, kZVParseErrorClickPoint, m_point, true) != kZVParseStatusNormal)
        return kZVParseStatusError;
    return ParseModifiers(*this, x_point, m_modifiers);
}

void ZVClick::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    uint32_t t_button = m_last_button;
    if (!x_context.EvalOptionalExprAsUIntWithDefault(m_button, m_last_button, kZVExecErrorClickButton, t_button))
        return;
    // Stored before the point is evaluated, so a run that fails on its point has still changed the
    // default for the next one.
    m_last_button = t_button;
    ZVPoint t_point;
    if (!x_context.EvalExprAsPoint(m_point, kZVExecErrorClickPointValue, t_point))
        return;
    ZVInterfaceExecClick(x_context, t_button, t_point, m_modifiers);
}

ZVDrag::~ZVDrag()
{
    delete m_button;
    delete m_from;
    delete m_to;
}

ZVParseStatus ZVDrag::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ParseButton(x_point, kZVParseErrorDragButton, m_button) != kZVParseStatusNormal)
        return kZVParseStatusError;
    if (!ZVCommandTakeWord(x_point, "from"))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorDragNoFrom, x_point);
        return kZVParseStatusError;
    }
    if (ParseOne(x_point, kZVParseErrorDragFrom, m_from, true) != kZVParseStatusNormal)
        return kZVParseStatusError;
    if (!ZVCommandTakeWord(x_point, "to"))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorDragNoTo, x_point);
        return kZVParseStatusError;
    }
    if (ParseOne(x_point, kZVParseErrorDragTo, m_to, true) != kZVParseStatusNormal)
        return kZVParseStatusError;
    return ParseModifiers(*this, x_point, m_modifiers);
}

void ZVDrag::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    uint32_t t_button = 1;
    ZVPoint t_from, t_to;
    // Evaluated in the order button, start, end; the first failure skips the rest and nothing is
    // dragged. Unlike a click, the default button is 1 on every run.
    if (!x_context.EvalOptionalExprAsUIntWithDefault(m_button, 1, kZVExecErrorDragButton, t_button) ||
        !x_context.EvalExprAsPoint(m_from, kZVExecErrorDragFrom, t_from) ||
        !x_context.EvalExprAsPoint(m_to, kZVExecErrorDragTo, t_to))
        return;
    ZVInterfaceExecDrag(x_context, t_button, t_from, t_to, m_modifiers);
}

ZVType::~ZVType()
{
    delete m_text;
}

ZVParseStatus ZVType::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ParseOne(x_point, kZVParseErrorTypeText, m_text) != kZVParseStatusNormal)
        return kZVParseStatusError;
    return ParseModifiers(*this, x_point, m_modifiers);
}

void ZVType::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    // The holder releases the string on both ways out, so it must outlive the ZVInterfaceExecType
    // call that borrows it.
    ZVAutoRelease<ZVStringRef> t_text;
    if (!x_context.EvalExprAsString(m_text, kZVExecErrorTypeText, t_text.Out()))
        return;
    ZVInterfaceExecType(x_context, t_text.Get(), m_modifiers);
}
