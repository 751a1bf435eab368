// Message box output: a change to the message variable is offered to scripts as "msgchanged" first; when
// none handles it the text goes to standard output in console mode and to the host's debug channel
// otherwise.
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVExecContext;

// The most contexts whose "msgchanged" is being delivered at once that the list keeps.
constexpr uint32_t kZVMessageBoxContextLimit = 100;

// The contexts whose "msgchanged" message is being delivered, innermost last.
uint32_t ZVMessageBoxGetContextCount();
ZVExecContext *ZVMessageBoxGetContext(uint32_t p_index);

// Run after each assignment to the msg variable: sends "msgchanged" to the running object with the
// handler's name and line and, when nothing handles it, writes the text out: without a user interface to
// standard output with one line feed at the end, otherwise to the system interface's debug output. A send
// that fails leaves the context's status error, the send's error lines in the list.
void ZVMessageVariableChanged(ZVExecContext &x_context, ZVStringRef p_text);
