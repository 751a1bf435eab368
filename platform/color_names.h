// The table of colour names the screen parses ("red", "lightsteelblue") and lists ("colornames").
#pragma once

#include <cstdint>

// The name is held in the row, not pointed to, so that the table needs no relocation at start-up.
constexpr uint32_t kZVColorNameSize = 21; // the longest name and its NUL
struct ZVColorNameEntry
{
    char name[kZVColorNameSize]; // as listed ("AliceBlue"), no white space
    uint8_t red, green, blue;
};

// Sorted by name, caselessly (ASCII), for binary search.
extern const ZVColorNameEntry kZVColorNames[];
extern const uint32_t kZVColorNameCount;
