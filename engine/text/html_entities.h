// The character entity names of HTML 4 (252) and "apos": the names the htmlText writer uses for
// characters outside printable ASCII and the names its reader accepts.
#pragma once

#include <cstdint>

// The name is held in the row, not pointed to, so that the table needs no relocation at start-up.
constexpr uint32_t kZVHTMLEntityNameSize = 9; // the longest name and its NUL
struct ZVHTMLEntity
{
    char name[kZVHTMLEntityNameSize];
    uint32_t code_point;
};

// The 253 names, sorted by code point.
extern const ZVHTMLEntity kZVHTMLEntities[];
extern const uint32_t kZVHTMLEntityCount;

// The name of a code point (null when it has none). "apos" is never answered: the writer leaves quotes
// of that kind as they are.
const char *ZVHTMLEntityNameOf(uint32_t p_code_point);
// The code point of a name, matched with case (false when it is not a name).
bool ZVHTMLEntityLookup(const char *p_name, uint32_t p_length, uint32_t &r_code_point);
