// The engine's key codes of the keys that are no characters: 0xFF00 + the key's code for the control keys
// (the return key is 0xFF0D), 0x1004FF00 + the code for the engine's own editing keys. Printing characters
// are their own code.
#pragma once

#include <cstdint>

constexpr uint32_t kZVKeySpace = 0x20;
constexpr uint32_t kZVKeyBackSpace = 0xFF08;
constexpr uint32_t kZVKeyTab = 0xFF09;
constexpr uint32_t kZVKeyReturn = 0xFF0D;
constexpr uint32_t kZVKeyEscape = 0xFF1B;
constexpr uint32_t kZVKeyWheelDown = 0xFF1C;
constexpr uint32_t kZVKeyWheelUp = 0xFF1D;
constexpr uint32_t kZVKeyWheelRight = 0xFF1E;
constexpr uint32_t kZVKeyWheelLeft = 0xFF1F;
constexpr uint32_t kZVKeyHome = 0xFF50;
constexpr uint32_t kZVKeyLeft = 0xFF51;
constexpr uint32_t kZVKeyUp = 0xFF52;
constexpr uint32_t kZVKeyRight = 0xFF53;
constexpr uint32_t kZVKeyDown = 0xFF54;
constexpr uint32_t kZVKeyPageUp = 0xFF55;
constexpr uint32_t kZVKeyPageDown = 0xFF56;
constexpr uint32_t kZVKeyEnd = 0xFF57;
constexpr uint32_t kZVKeySelect = 0xFF60;
constexpr uint32_t kZVKeyInsert = 0xFF63;
constexpr uint32_t kZVKeyEnter = 0xFF8D;
constexpr uint32_t kZVKeyDelete = 0xFFFF;
constexpr uint32_t kZVKeyCopy = 0x1004FF02;
constexpr uint32_t kZVKeyCut = 0x1004FF03;
constexpr uint32_t kZVKeyPaste = 0x1004FF04;
constexpr uint32_t kZVKeyUndo = 0x1004FF65;
