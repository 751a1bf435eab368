// The compiled form of a small handler body, run at the call without the path, a context or a binding: a
// body of one statement that works on numbers over its parameters, either
//   return <arithmetic>                                   (a plain return)
//   add|subtract|multiply|divide <number> to|from|by|into <by-reference parameter>
//   put <arithmetic> into <by-reference parameter>
// where the numbers are parameters and constants joined by + - * / div mod, groupings and signs.
//
// Such a call is only a shortcut of a remembered call (ZVCallSiteRemembered) whose actuals are whole
// variables of the caller: the parameters are read straight from those variables. Whenever anything is not
// as the shortcut expects (an operand that is not a number at hand, a result that is not finite, a
// destination not holding a plain number, the debugger, the messageHandled notice, pending actions, an abort
// under way, little room left below the recursion limit or the stack's end), it does nothing at all and the
// call takes the general path, which gives what it always gave. What the caller can see afterwards is what
// the general path leaves: the result (emptied, or holding the returned number), the exit-to-top flag of a
// function call, the caller's line and status.
#pragma once

#include <cstdint>

class ZVExecContext;
class ZVParameter;
class ZVScriptHandler;
struct ZVCallSite;

// Runs the call through the compiled body of the site's remembered handler (ZVCallSiteRemembered) when both
// allow it: true when done (the outcome is in the context, as the general path leaves it), false when
// nothing was done. p_calm: the quiet mark of the compiled loop's frame the call is a step of
// (ZVCompiledFrame::calm), or 0.
bool ZVCompiledCallRun(ZVExecContext &x_context, ZVCallSite &x_site, ZVParameter *p_parameters, uint32_t p_line,
                       uint32_t p_column, bool p_function, uint64_t p_calm = 0);
// The same for a function call whose number is asked for at once: only a body that returns a number, whose
// one effect (the result) a later run of the same call gives again; false, with nothing done, otherwise.
bool ZVCompiledCallReady(ZVExecContext &x_context, ZVParameter *p_parameters, uint32_t p_line, uint32_t p_column,
                         ZVCallSite &x_site, double &r_real, uint64_t p_calm);
// ZVCompiledCallReady outside a compiled loop (the dispatch services' ready_call).
bool ZVCompiledCallReadyAnywhere(ZVExecContext &x_context, ZVParameter *p_parameters, uint32_t p_line,
                                 uint32_t p_column, ZVCallSite &x_site, double &r_real);
// Whether the handler's body has a compiled form (made now when it was not tried): for tests, which check
// that a body they mean to compile is compiled.
bool ZVCompiledHandlerHasForm(ZVExecContext &x_context, ZVScriptHandler *p_handler);
