// Calls of handlers by name: the statement that calls a command handler and the expression that calls a
// function handler. Both apply the return mode of the result variable after the call.
#pragma once

#include "engine/objects/exec_status.h"
#include "engine/script/handler_dispatch.h"
#include "engine/script/expression.h"
#include "engine/script/statement.h"
#include "foundation/value.h"

class ZVParameter;
class ZVScriptHandler;

// Parse errors of calls.
enum : uint16_t
{
    kZVParseErrorHandlerCall = 395,
};

class ZVHandlerCall : public ZVStatement
{
  public:
    // Retains the name.
    explicit ZVHandlerCall(ZVNameRef p_name);
    ~ZVHandlerCall() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

    ZVNameRef GetName() const { return m_name; }
    ZVParameter *GetParameters() const { return m_parameters; }
    // The call's memory of the handler it reached, for a compiled form of the statement to call through;
    // null when a private handler of the running script or an engine hook takes the name.
    ZVCallSite *GetRememberedSite(ZVExecContext &x_context)
    {
        // Once looked up, the answer stays.
        if (m_looked_up && m_private == nullptr && !m_hook) [[likely]]
            return &m_site;
        return LookUpRememberedSite(x_context);
    }

  private:
    ZVCallSite *LookUpRememberedSite(ZVExecContext &x_context);

    ZVNameRef m_name;
    ZVParameter *m_parameters;
    // The private handler of the running script, looked for on the first execution.
    ZVScriptHandler *m_private = nullptr;
    bool m_looked_up = false;
    // The public handler the last call reached.
    ZVCallSite m_site;
    // An engine hook answers the name: no private handler is looked for, and the hook takes the call that
    // nobody on the path handles.
    bool m_hook = false;
};

class ZVFunctionCall : public ZVExpression
{
  public:
    explicit ZVFunctionCall(ZVNameRef p_name);
    ~ZVFunctionCall() override;
    // "(" parameters ")", or nothing after "the".
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;
    // The call made at once when its remembered handler's compiled body gives a number from numbers at hand
    // (ZVHandlerDispatchServices's ready_call), else false with nothing done. Unlike EvalReadyReal the call
    // has its effect (the result, as Eval leaves it): a caller that falls back to Eval after a true answer
    // calls again from the same values, which leaves the same.
    bool EvalCalledReal(ZVExecContext &x_context, double &r_real);
    bool Describe(ZVStringRef x_text) const override;

    ZVNameRef GetName() const { return m_name; }
    ZVParameter *GetParameters() const { return m_parameters; }
    // As ZVHandlerCall::GetRememberedSite, for a compiled number program to call through.
    ZVCallSite *GetRememberedSite(ZVExecContext &x_context)
    {
        if (m_looked_up && m_private == nullptr && !m_hook) [[likely]]
            return &m_site;
        return LookUpRememberedSite(x_context);
    }

  private:
    ZVCallSite *LookUpRememberedSite(ZVExecContext &x_context);

    ZVNameRef m_name;
    ZVParameter *m_parameters;
    ZVScriptHandler *m_private = nullptr;
    bool m_looked_up = false;
    // The public handler the last call reached.
    ZVCallSite m_site;
    // An engine hook answers the name: no private handler is looked for, and the hook takes the call that
    // nobody on the path handles.
    bool m_hook = false;
};

// Sends a handler call along the message path from the running context: evaluates the parameters (by
// reference where they designate containers) and runs the handler of the kind. The message path fills
// this in; until then the handler is looked up in the running context's handler list.
ZVExecStatus ZVMessagePathCallHandler(ZVExecContext &x_context, uint32_t p_kind, ZVNameRef p_name,
                                      ZVParameter *p_parameters);
