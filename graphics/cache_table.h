// An open-addressed table from byte-string keys to 4-byte values with a fixed slot count, a cap on entries
// and a byte budget for the keys it holds. When full it evicts at random, which costs nothing per lookup:
// the text-measure cache keeps widths in one.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZVGCacheTable;

// Fails when the slots alone (slot count x 16 + 24 bytes) would not be below the budget.
bool ZVGCacheTableCreate(uint32_t p_slot_count, uint32_t p_max_entries, uint32_t p_byte_budget,
                         ZVGCacheTable *&r_table);
void ZVGCacheTableDestroy(ZVGCacheTable *p_table);
// Takes the key over (a ZVMemoryAllocate block); the table frees it when it is replaced or evicted.
void ZVGCacheTableStore(ZVGCacheTable *p_table, void *p_key, uint32_t p_key_length, uint32_t p_value);
bool ZVGCacheTableLookup(ZVGCacheTable *p_table, const void *p_key, uint32_t p_key_length, uint32_t &r_value);
void ZVGCacheTableClear(ZVGCacheTable *p_table);

uint32_t ZVGCacheTableGetEntryCount(const ZVGCacheTable *p_table);
uint32_t ZVGCacheTableGetBytesUsed(const ZVGCacheTable *p_table);
// The random source of eviction; tests seed it to make eviction repeatable.
void ZVGCacheTableSeed(uint32_t p_seed);

// 32-bit FNV-1a.
uint32_t ZVGCacheTableHash(const void *p_bytes, size_t p_length);
