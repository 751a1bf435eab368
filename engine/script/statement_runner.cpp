/*
 * Runs statement lists for handlers and blocks. Each statement passes through one routine that
 * returns its status and leaves the context normal; a failure may then go to the debugger for
 * another run, and the shared list rule decides whether the next statement follows. The public
 * entry points differ in whether they test the stack first.
 */
#include "engine/script/statement_runner.h"

#include "engine/objects/deferred_actions.h"
#include "engine/objects/engine_globals.h"
#include "engine/script/debugger.h"
#include "engine/script/exec_context.h"
#include "engine/script/script_hooks.h"
#include "engine/script/statement.h"

// Runs one statement the way every runner does: its position first, its status taken and the context's
// reset, pending engine actions afterwards. Inline in the list runner below, which runs every statement.
[[gnu::always_inline]] static inline ZVExecStatus RunOne(ZVExecContext &x_context, ZVStatement *p_statement)
{
    x_context.SetLineAndColumn(p_statement->GetLine(), p_statement->GetColumn());
    x_context.SetStatus(kZVExecStatusNormal);
    p_statement->Exec(x_context);
    // The status is taken before the reset, and the reset comes before pending actions, so those
    // start from a normal context and cannot change the answer returned here.
    ZVExecStatus t_status = x_context.GetStatus();
    x_context.SetStatus(kZVExecStatusNormal);
    if (ZVEngineGetPendingActions() != 0)
        ZVEngineRunPendingActions(0xFFFFFFFF);
    return t_status;
}

ZVExecStatus ZVStatementRunOne(ZVExecContext &x_context, ZVStatement *p_statement)
{
    return RunOne(x_context, p_statement);
}

ZVExecStatus ZVStatementOfferFailure(ZVExecContext &x_context, ZVStatement *p_statement, uint32_t p_error,
                                     ZVExecStatus p_status)
{
    if (p_status != kZVExecStatusError || !ZVDebugIsEngagedForErrors())
        return p_status;
    // Each yes from the debugger runs the statement again in full. The loop ends when it declines,
    // when the run no longer fails, or when neither tracing nor a breakpoint is left.
    while (ZVDebugBreakOnError(x_context, p_statement->GetLine(), p_statement->GetColumn(), p_error))
    {
        p_status = ZVStatementRunOne(x_context, p_statement);
        if (p_status != kZVExecStatusError || !ZVDebugIsTracingOrBreakpointSet())
            break;
    }
    return p_status;
}

// The list from p_first on, inline in both entry points below.
[[gnu::always_inline]] static inline ZVExecStatus RunFrom(ZVExecContext &x_context, ZVStatement *p_first,
                                                          uint32_t p_error, ZVValueRef p_hint)
{
    for (ZVStatement *t_statement = p_first; t_statement != nullptr; t_statement = t_statement->GetNext())
    {
        if (ZVDebugIsTracingOrBreakpointSet())
        {
            ZVDebugTrace(x_context, t_statement->GetLine(), t_statement->GetColumn());
            // The abort flag is tested again after the trace call, so that an abort raised during
            // it keeps this statement from running.
            if (ZVEngineIsAborting())
                return kZVExecStatusNormal;
        }
        ZVExecStatus t_status = RunOne(x_context, t_statement);
        if (t_status == kZVExecStatusError)
            t_status = ZVStatementOfferFailure(x_context, t_statement, p_error, t_status);
        // The status goes in by value and comes out by reference, so one variable can serve both.
        if (!ZVStatementListGoesOn(x_context, t_status, p_error, p_hint, t_status))
            return t_status;
    }
    return kZVExecStatusNormal;
}

ZVExecStatus ZVEngineExecStatements(ZVExecContext &x_context, ZVStatement *p_list, uint32_t p_error,
                                    ZVValueRef p_hint)
{
    // Blocks nest through here.
    if (x_context.ThrowIfStackExhausted())
        return kZVExecStatusError;
    // The stack test runs once per list rather than per statement, because depth grows with nested
    // blocks, not with list length.
    return RunFrom(x_context, p_list, p_error, p_hint);
}

ZVExecStatus ZVEngineExecStatementsFrom(ZVExecContext &x_context, ZVStatement *p_first, uint32_t p_error,
                                        ZVValueRef p_hint)
{
    return RunFrom(x_context, p_first, p_error, p_hint);
}
