// The printing bodies. This build has no printing subsystem: no job runs, so there is nothing to cancel,
// and no print settings to return to their defaults.
#include "engine/commands/stack_statements.h"
#include "engine/exec/exec_wait.h"
#include "engine/script/exec_context.h"

void ZVPrintingExecCancelPrinting(ZVExecContext &) {}

void ZVPrintingExecResetPrinting(ZVExecContext &) {}
