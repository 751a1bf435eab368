// One actual parameter of a handler call or message: its expression, the value it evaluated to, and for a
// parameter passed by reference the container it designates (the caller's, not owned).
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "engine/script/exec_value.h"
#include "engine/script/token.h"
#include "foundation/value.h"

class ZVExecContext;
class ZVScriptPoint;
class ZVExpression;
class ZVContainer;

// Execution error of a parameter that does not evaluate.
constexpr uint32_t kZVExecErrorParameter = 380;

class ZVParameter
{
  public:
    ZVParameter();
    // Deletes the expression and releases the value (not the next parameter).
    ~ZVParameter();
    ZVParameter(const ZVParameter &) = delete;
    ZVParameter &operator=(const ZVParameter &) = delete;

    // An expression with commas not allowed; failure adds parse error 265 at the parameter's position.
    ZVParseStatus Parse(ZVScriptPoint &x_point);

    // The expression's value (the empty string without one); failure adds execution error 380.
    bool Eval(ZVExecContext &x_context, ZVExecValue &r_value);
    bool EvalAsString(ZVExecContext &x_context, ZVStringRef &r_string);
    bool EvalContainer(ZVExecContext &x_context, ZVContainer &r_container);

    // Store the evaluated value, releasing the previous one.
    void SetExecValue(const ZVExecValue &p_value);
    void SetValueRef(ZVValueRef p_value);
    void SetValueRefForContext(ZVExecContext &x_context, ZVValueRef p_value);
    void SetReal(double p_value);
    void SetRectangle(const ZVRectangle &p_rectangle);
    // The evaluated value boxed in place, not retained (null when there is none).
    ZVValueRef GetValueRef();
    // From the container when passed by reference, else a copy of the evaluated value; the empty string
    // when there is none.
    bool CopyValue(ZVExecContext &x_context, ZVValueRef &r_value);
    bool GetExecValue(ZVExecContext &x_context, ZVExecValue &r_value);

    void SetContainer(ZVContainer *p_container) { m_container = p_container; }
    ZVContainer *GetContainer() const { return m_container; }
    // Drops the container link and releases the value. Inline: every call clears each of its parameters.
    void ClearValue()
    {
        m_container = nullptr;
        ZVExecValueRelease(m_value);
    }

    ZVExpression *GetExpression() const { return m_expression; }
    // Takes ownership of the expression.
    void SetExpression(ZVExpression *p_expression);
    ZVParameter *GetNext() const { return m_next; }
    void SetNext(ZVParameter *p_next) { m_next = p_next; }
    uint32_t GetLine() const { return m_line; }
    uint32_t GetColumn() const { return m_column; }

  private:
    uint32_t m_line;
    uint32_t m_column;
    ZVExpression *m_expression;
    ZVParameter *m_next;
    ZVContainer *m_container;
    ZVExecValue m_value;
};

// The number of parameters whose expression has a root variable reference (those that can go by
// reference).
uint32_t ZVParameterListCountReferences(ZVParameter *p_list);
// Deletes every parameter of a chain.
void ZVParameterListDelete(ZVParameter *p_list);
