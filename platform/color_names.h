// The table of colour names the screen parses ("red", "lightsteelblue") and lists ("colornames").
#pragma once

#include <cstdint>

struct ZVColorNameEntry
{
    const char *name; // lower case, no white space
    uint8_t red, green, blue;
};

// Sorted by name, caselessly (all names are lower case), for binary search.
extern const ZVColorNameEntry kZVColorNames[];
extern const uint32_t kZVColorNameCount;
