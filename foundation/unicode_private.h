// The Unicode layer's start and end and its ICU helpers. Foundation-internal.
#pragma once

#include <unicode/unistr.h>

#include "foundation/unicode.h"

// Declares the layer's paired start and end calls, its conversions to and from ICU strings, and
// the row layouts and sizes of its constant tables.
bool ZVUnicodeInitialize();
void ZVUnicodeFinalize();

// Copies of UTF-16 content between the engine's buffers and ICU strings.
icu::UnicodeString ZVUnicodeToICUString(const unichar_t *p_chars, uint32_t p_length);
bool ZVUnicodeFromICUString(const icu::UnicodeString &p_string, unichar_t *&r_chars, uint32_t &r_length);

// ---- The layer's constant tables (unicode_tables.cpp).

struct ZVUnicodeComposition
{
    uint8_t byte;
    uint16_t base;
    uint16_t mark;
};

struct ZVUnicodeRunRow
{
    // Twenty-four bits hold any code point up to 0x10FFFF, and the 8-bit count completes one
    // 32-bit word; count cannot exceed 255.
    uint32_t start : 24;
    uint32_t count : 8;
};

struct ZVUnicodeRangeRow
{
    uint16_t first;
    uint16_t last;
};

struct ZVUnicodeClassRow
{
    // Sixteen bits stop at 0xFFFF, count at 16383 and text_class at 3.
    uint32_t start : 16;
    uint32_t count : 14;
    uint32_t text_class : 2;
};

extern const int32_t kZVUnicodePropertyMap[kZVUnicodePropertyCount];
extern const uint16_t kZVWindows1252High[32];
// Windows-1252 assigns no character to five of the 32 bytes 0x80 to 0x9F, which leaves 27.
extern const uint32_t kZVWindows1252Reverse[27];
extern const uint16_t kZVMacRomanHigh[128];
extern const uint32_t kZVMacRomanReverse[128];
extern const uint16_t kZVISO885915Middle[27];
extern const ZVUnicodeComposition kZVWindows1252Compositions[58];
extern const ZVUnicodeComposition kZVMacRomanCompositions[53];
extern const ZVUnicodeComposition kZVISO885915Compositions[5];
extern const ZVUnicodeRunRow kZVCombiningMarkRows[84];
extern const ZVUnicodeRangeRow kZVComplexScriptRows[];
// The rows are declared without a bound, so sizeof cannot give their number to includers.
extern const uint32_t kZVComplexScriptRowCount;
extern const ZVUnicodeClassRow kZVTextClassRows[];
extern const uint32_t kZVTextClassRowCount;
