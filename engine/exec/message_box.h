// Message box output: a change to the message variable is offered to scripts as "msgchanged" first; when
// none handles it the text goes to standard output in console mode and to the host's debug channel
// otherwise.
#pragma once

#include <cstdint>

class ZVExecContext;

// The most contexts whose "msgchanged" is being delivered at once that the list keeps.
constexpr uint32_t kZVMessageBoxContextLimit = 100;

// The contexts whose "msgchanged" message is being delivered, innermost last.
uint32_t ZVMessageBoxGetContextCount();
ZVExecContext *ZVMessageBoxGetContext(uint32_t p_index);
