// The statement runner shared by handler bodies and block statements. They talk to their callers through
// the context's status alone.
#pragma once

#include <cstdint>

#include "engine/objects/exec_status.h"
#include "engine/script/debugger.h"
#include "engine/script/exec_context.h"
#include "foundation/value.h"

class ZVStatement;

// Runs one statement the way every runner does: its position first, its status taken and the context's
// reset, pending engine actions afterwards.
ZVExecStatus ZVStatementRunOne(ZVExecContext &x_context, ZVStatement *p_statement);

// Runs the list; the answer is also left in the context. A failing statement adds {p_error, line,
// column} after its own lines unless the debugger retries it into success; a set abort flag ends the list
// with status normal after the current statement; every status other than normal and error stops the
// list and is handed back as it is.
// p_hint (borrowed, may be null) goes with the construct's error line: a handler body names itself there.
ZVExecStatus ZVEngineExecStatements(ZVExecContext &x_context, ZVStatement *p_list, uint32_t p_error,
                                    ZVValueRef p_hint = nullptr);
// The same from p_first to the end of its list, without the nesting check at the start: for a runner that
// made that check itself and hands over the rest of its list.
ZVExecStatus ZVEngineExecStatementsFrom(ZVExecContext &x_context, ZVStatement *p_first, uint32_t p_error,
                                        ZVValueRef p_hint = nullptr);
// A statement that failed with p_status while the debugger is engaged for errors is offered to it, and run
// again as long as it asks; the status it ended with (p_status when it was not offered).
ZVExecStatus ZVStatementOfferFailure(ZVExecContext &x_context, ZVStatement *p_statement, uint32_t p_error,
                                     ZVExecStatus p_status);
// What a list does with the status a statement ended with (after the debugger's offer): true to go on with
// the next statement; false to stop, answering r_status. After a normal or failed statement an abort ends
// the list as normal; a failure adds {p_error, line, column} after the statement's lines; any other status
// stops the list as it is.
inline bool ZVStatementListGoesOn(ZVExecContext &x_context, ZVExecStatus p_status, uint32_t p_error,
                                  ZVValueRef p_hint, ZVExecStatus &r_status)
{
    if (p_status == kZVExecStatusNormal || p_status == kZVExecStatusError)
    {
        if (ZVEngineIsAborting())
        {
            r_status = kZVExecStatusNormal;
            return false;
        }
        if (p_status == kZVExecStatusNormal)
            return true;
        x_context.Throw(p_error, p_hint);
    }
    else
        x_context.SetStatus(p_status);
    r_status = p_status;
    return false;
}

inline ZVExecStatus ZVExecStatements(ZVExecContext &x_context, ZVStatement *p_list, uint32_t p_error,
                                     ZVValueRef p_hint = nullptr)
{
    return ZVEngineExecStatements(x_context, p_list, p_error, p_hint);
}
