// What every pass of a loop does around its body, whichever way the body runs (through the tree, or
// compiled): the end of a pass, and the passes of "repeat with" over a variable it reads and stores directly.
// Inline, so that a compiled loop runs its passes without a call per pass.
#pragma once

#include <cstdint>

#include "engine/exec/control_structures.h"
#include "engine/objects/engine_globals.h"
#include "engine/runtime/screen.h"
#include "engine/script/debugger.h"
#include "engine/script/exec_context.h"
#include "engine/script/variable.h"

// The end of a pass whose body ended with p_status: true when the loop stops, with the loop's outcome in the
// context (exit repeat becomes normal); otherwise the abort key and the debugger's step come between passes.
inline bool ZVEngineEndLoopPass(ZVExecContext &x_context, ZVExecStatus p_status, uint32_t p_line, uint32_t p_column)
{
    if ((p_status == kZVExecStatusNormal && !ZVEngineIsAborting()) || p_status == kZVExecStatusNextRepeat)
    {
        x_context.SetStatus(kZVExecStatusNormal);
        if (g_engine.screen != nullptr && g_engine.screen->CheckAbortKey())
        {
            x_context.SetLineAndColumn(p_line, p_column);
            x_context.Throw(kZVExecErrorLoopAbortKey);
            return true;
        }
        if (ZVDebugIsTracingOrBreakpointSet())
        {
            ZVDebugTrace(x_context, p_line, p_column);
            if (ZVEngineIsAborting())
                return true;
        }
        return false;
    }
    x_context.SetStatus(p_status == kZVExecStatusExitRepeat ? kZVExecStatusNormal : p_status);
    return true;
}

// Puts a pass's key into a loop variable that holds keys as they are; false, with the loop's variable error
// thrown at the loop, when it cannot take it.
inline bool ZVEngineSetLoopKey(ZVExecContext &x_context, ZVVariable *p_variable, ZVNameRef p_key, uint32_t p_line,
                               uint32_t p_column)
{
    p_variable->ReplaceWithName(x_context, p_key);
    if (!x_context.HasError())
        return true;
    x_context.SetLineAndColumn(p_line, p_column);
    x_context.Throw(kZVExecErrorRepeatVariable);
    return false;
}

// The value a pass would run with lies beyond the end. Testing the value before the step is added would run
// one pass too many whenever the step does not land on the end (1 to 4 step 2 would reach 5).
inline bool ZVEngineRepeatPassesEnd(double p_next, double p_step, double p_end)
{
    return p_step > 0 ? p_next > p_end : p_next < p_end;
}

// The passes of "repeat with" over the variable itself (the loop stored its first value already): each pass
// reads it back (the body may change it), steps it, and runs p_body (a callable answering the body's status).
template <typename Body>
inline void ZVEngineRunRepeatWithPasses(ZVExecContext &x_context, ZVVariable *p_variable, double p_step, double p_end,
                                        uint32_t p_line, uint32_t p_column, Body &&p_body)
{
    for (;;)
    {
        double t_current = 0.0;
        // The number this loop stored is read as it is, without boxing it first.
        const ZVExecValue &t_held = p_variable->GetExecValue();
        if (t_held.type == kZVExecValueTypeDouble && !p_variable->IsLiteralName()) [[likely]]
            t_current = t_held.double_value;
        else if (!x_context.ConvertToReal(p_variable->GetValueRef(), t_current))
        {
            x_context.SetLineAndColumn(p_line, p_column);
            x_context.Throw(kZVExecErrorRepeatVariable);
            return;
        }
        if (ZVEngineRepeatPassesEnd(t_current + p_step, p_step, p_end))
            return;
        if (!p_variable->SetExecValue(x_context, ZVExecValueMakeDouble(t_current + p_step), kZVVariableModeReplace) ||
            x_context.HasError())
        {
            x_context.SetLineAndColumn(p_line, p_column);
            x_context.Throw(kZVExecErrorRepeatVariable);
            return;
        }
        if (ZVEngineEndLoopPass(x_context, p_body(), p_line, p_column))
            return;
    }
}
