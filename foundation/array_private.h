// The array record and its entry table. Foundation-internal.
#pragma once

#include "foundation/array.h"
#include "foundation/value_private.h"

// An entry is two words. The key's name sits in the low 48 bits of the first and the value in those of the
// second (a user address on this machine takes 47), and the key's hash is kept above them, its high half in
// the first word and its low half in the second, so that rebuilding the table and probing past other keys
// never read the names, in 16 bytes a slot instead of 24. An empty slot has a value word of 0; a removed
// slot (tombstone) a key word of 0 and a value word of all ones.
struct __ZVArrayEntry
{
    uint64_t key_word;
    uint64_t value_word;
};

// Header flags: bits 0-5 the capacity index, bit 6 mutable, bit 7 indirect. Only a mutable array is
// ever indirect: it then holds (retained) the immutable array whose table it shares, and reads its count
// from there.
constexpr uint32_t kZVArrayFlagCapacityIndexMask = 0x3Fu;
constexpr uint32_t kZVArrayFlagMutable = 1u << 6;
constexpr uint32_t kZVArrayFlagIndirect = 1u << 7;
// Bit 8: every value in the array's own table is known to be its own immutable copy (a number, a name, a
// boolean or null, or a value already made immutable), so that making the values immutable has nothing
// to do. Set on a new array and once its values are made immutable; cleared by a store of any other value.
constexpr uint32_t kZVArrayFlagValuesImmutable = 1u << 8;

struct __ZVArray : __ZVValue
{
    union
    {
        __ZVArrayEntry *table;
        __ZVArray *target;
    };
    uint32_t count;
};

bool ZVArrayInitialize();
void ZVArrayFinalize();

// The table's capacity (slots), for the tests of its growth and shrinking and of sharing.
uint32_t ZVArrayGetCapacity(ZVArrayRef p_array);
// True while a mutable array still shares the table of an immutable one.
bool ZVArrayIsIndirect(ZVArrayRef p_array);
