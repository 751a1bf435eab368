// The bodies behind wait, send ... in <time>, cancel, the pendingmessages, the interrupt and quit. They
// stand on the screen's wait loop and its pending-message queue.
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVExecContext;
class ZVExpression;
class ZVObject;

enum : uint32_t
{
    kZVExecErrorWaitAborted = 624,
    kZVExecErrorWaitCondition = 625,
    kZVExecErrorSendInTimeQueue = 807,
};

// Seconds of a duration in a time unit (129 milliseconds, 192 seconds, 237 ticks, anything else ticks).
double ZVEngineTimeUnitToSeconds(double p_duration, uint32_t p_unit);

// p_unit 0: wait for messages (at most the main-loop wait, ending at the first event handled).
void ZVEngineExecWaitFor(ZVExecContext &x_context, double p_duration, uint32_t p_unit, bool p_dispatch);
// The condition is evaluated by the body (625 when it is not a boolean), again after every wait slice of
// 0.25 seconds.
void ZVEngineExecWaitUntil(ZVExecContext &x_context, ZVExpression *p_condition, bool p_dispatch);
void ZVEngineExecWaitWhile(ZVExecContext &x_context, ZVExpression *p_condition, bool p_dispatch);

// Queues the message (split as send splits it) for the receiver; the result becomes the new id.
void ZVEngineExecSendInTime(ZVExecContext &x_context, ZVStringRef p_message, ZVObject *p_target,
                            ZVObject *p_behavior, double p_duration, uint32_t p_unit);
void ZVEngineExecCancelMessage(ZVExecContext &x_context, uint32_t p_id);
// The printing form of cancel; the printing bodies replace this stand-in, which has no job to cancel.
void ZVPrintingExecCancelPrinting(ZVExecContext &x_context);
// One line per scripted entry whose receiver exists: id, due time, name, receiver's long id.
void ZVEngineEvalPendingMessages(ZVExecContext &x_context, ZVStringRef &r_text);
void ZVEngineEvalInterrupt(ZVExecContext &x_context, bool &r_interrupt);

// Asks the default stack's card ("shutDownRequest", then "shutDown"), then stores the exit code, requests
// the end of the main loop and unwinds the running scripts.
void ZVEngineExecQuit(ZVExecContext &x_context, int32_t p_code);
