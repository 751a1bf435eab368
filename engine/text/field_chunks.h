// A button's text for chunk edits: its menu text, edited as a whole so that the button's own setter resets
// the chosen item and re-applies the text as setting the text property does.
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVButton;

// The button's menu text, or the empty string.
ZVStringRef ZVButtonGetText(ZVButton *p_button);
// Replaces p_start..p_finish of p_base (clamped to it) with p_value and gives the result to the button.
bool ZVButtonReplaceTextRange(ZVButton *p_button, ZVStringRef p_base, uint32_t p_start, uint32_t p_finish,
                              ZVStringRef p_value);
