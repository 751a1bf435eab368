// The engine's modifier word (16 bits), shared by input events, accelerators and the scripts' key tests.
#pragma once

#include <cstdint>

constexpr uint16_t kZVModifierShift = 1u << 0;
// Control, which scripts also name "command".
constexpr uint16_t kZVModifierControl = 1u << 1;
constexpr uint16_t kZVModifierCommand = kZVModifierControl;
// Alt, which scripts name "option".
constexpr uint16_t kZVModifierOption = 1u << 2;
constexpr uint16_t kZVModifierCapsLock = 1u << 7;
