// Arrays: the slots of an array's table read where they lie, for writers that pass over a great many small
// arrays (the custom properties of a stack file's objects) and would otherwise make a call per entry. Only
// what these read is named here; array.cpp checks that it agrees with the table.
#pragma once

#include <cstdint>

#include "foundation/array.h"

// A slot: the key's name and the value in the low 48 bits of its two words (the bits above hold the key's
// hash). A slot holds an entry unless its value word is 0 (never used) or all ones (removed).
struct ZVArraySlot
{
    uint64_t key_word;
    uint64_t value_word;
};
constexpr uint64_t kZVArraySlotAddressMask = (uint64_t(1) << 48) - 1;

// The slots of the table the array reads, in the order ZVArrayIterate gives its entries, and their number
// (0, and null, for an array without a table). Lent until the array next changes.
const ZVArraySlot *ZVArrayPeekSlots(ZVArrayRef p_array, uint32_t &r_capacity);

inline bool ZVArraySlotIsLive(const ZVArraySlot &p_slot)
{
    // Neither 0 nor all ones: one comparison, as the two are 1 and 0 one above.
    return p_slot.value_word + 1 > 1;
}

// The entry's key and value, borrowed.
inline ZVNameRef ZVArraySlotKey(const ZVArraySlot &p_slot)
{
    return reinterpret_cast<ZVNameRef>(static_cast<uintptr_t>(p_slot.key_word & kZVArraySlotAddressMask));
}
inline ZVValueRef ZVArraySlotValue(const ZVArraySlot &p_slot)
{
    return reinterpret_cast<ZVValueRef>(static_cast<uintptr_t>(p_slot.value_word & kZVArraySlotAddressMask));
}
