#include "graphics/cache_table.h"

#include <cstring>

#include "foundation/memory.h"

struct ZVGCacheSlot
{
    uint32_t hash;
    uint32_t key_length;
    void *key;
    uint32_t value;
};

struct ZVGCacheTable
{
    uint32_t slot_count;
    uint32_t entry_count;
    uint32_t max_entries;
    uint32_t byte_budget;
    uint32_t bytes_used;
    ZVGCacheSlot *slots;
    // One bit for each slot that holds a key, so that a clear visits only those: a measure cache has tens of
    // thousands of slots and mostly a few hundred keys when the fonts change. Not counted in the budget.
    uint64_t *occupied;
};

// The budget counts a slot as 16 bytes and the header as 24, as a 32-bit layout of these records had them:
// the figures stay the same on 64-bit hosts, so the budget means the same everywhere.
static constexpr uint32_t kSlotBytes = 16;
static constexpr uint32_t kHeaderBytes = 24;

static uint32_t s_random_state = 0x2545F491u;

void ZVGCacheTableSeed(uint32_t p_seed)
{
    s_random_state = p_seed != 0 ? p_seed : 0x2545F491u;
}

static uint32_t NextRandom()
{
    // xorshift32: cheap, and eviction needs only spread, not quality.
    uint32_t x = s_random_state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s_random_state = x;
    return x;
}

uint32_t ZVGCacheTableHash(const void *p_bytes, size_t p_length)
{
    const uint8_t *t_bytes = static_cast<const uint8_t *>(p_bytes);
    uint32_t t_hash = 0x811C9DC5u;
    for (size_t i = 0; i < p_length; i++)
    {
        t_hash ^= t_bytes[i];
        t_hash *= 16777619u;
    }
    return t_hash;
}

bool ZVGCacheTableCreate(uint32_t p_slot_count, uint32_t p_max_entries, uint32_t p_byte_budget,
                         ZVGCacheTable *&r_table)
{
    if (uint64_t(p_slot_count) * kSlotBytes + kHeaderBytes >= p_byte_budget)
        return false;
    ZVGCacheTable *t_table;
    if (!ZVMemoryNew(t_table))
        return false;
    if (p_slot_count != 0 && !ZVMemoryNewArray(p_slot_count, t_table->slots))
    {
        ZVMemoryDelete(t_table);
        return false;
    }
    if (p_slot_count != 0 && !ZVMemoryNewArray((p_slot_count + 63) / 64, t_table->occupied))
    {
        ZVMemoryDeleteArray(t_table->slots);
        ZVMemoryDelete(t_table);
        return false;
    }
    t_table->slot_count = p_slot_count;
    t_table->max_entries = p_max_entries;
    t_table->byte_budget = p_byte_budget;
    t_table->bytes_used = p_slot_count * kSlotBytes + kHeaderBytes;
    r_table = t_table;
    return true;
}

static void Evict(ZVGCacheTable *p_table, ZVGCacheSlot &x_slot)
{
    p_table->entry_count--;
    p_table->bytes_used -= x_slot.key_length;
    ZVMemoryDeallocate(x_slot.key);
    x_slot = ZVGCacheSlot{};
    size_t t_index = size_t(&x_slot - p_table->slots);
    p_table->occupied[t_index / 64] &= ~(uint64_t(1) << (t_index % 64));
}

void ZVGCacheTableDestroy(ZVGCacheTable *p_table)
{
    if (p_table == nullptr)
        return;
    for (uint32_t i = 0; i < p_table->slot_count; i++)
        ZVMemoryDeallocate(p_table->slots[i].key);
    ZVMemoryDeleteArray(p_table->slots);
    ZVMemoryDeleteArray(p_table->occupied);
    ZVMemoryDelete(p_table);
}

// The first slot from hash mod S on that is empty or holds the key; null when the probe meets neither.
static ZVGCacheSlot *FindSlot(ZVGCacheTable *p_table, const void *p_key, uint32_t p_length, uint32_t p_hash)
{
    uint32_t t_count = p_table->slot_count;
    if (t_count == 0)
        return nullptr;
    uint32_t t_index = p_hash % t_count;
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVGCacheSlot &t_slot = p_table->slots[t_index];
        if (t_slot.key == nullptr)
            return &t_slot;
        if (t_slot.hash == p_hash && t_slot.key_length == p_length && std::memcmp(t_slot.key, p_key, p_length) == 0)
            return &t_slot;
        t_index = t_index + 1 == t_count ? 0 : t_index + 1;
    }
    return nullptr;
}

bool ZVGCacheTableLookup(ZVGCacheTable *p_table, const void *p_key, uint32_t p_key_length, uint32_t &r_value)
{
    if (p_table == nullptr)
        return false;
    ZVGCacheSlot *t_slot = FindSlot(p_table, p_key, p_key_length, ZVGCacheTableHash(p_key, p_key_length));
    if (t_slot == nullptr || t_slot->key == nullptr)
        return false;
    r_value = t_slot->value;
    return true;
}

// Evicts the first occupied slot at or after the cursor, wrapping; answers false on an empty table.
static bool EvictFrom(ZVGCacheTable *p_table, uint32_t &x_cursor)
{
    for (uint32_t i = 0; i < p_table->slot_count; i++)
    {
        ZVGCacheSlot &t_slot = p_table->slots[x_cursor];
        if (t_slot.key != nullptr)
        {
            Evict(p_table, t_slot);
            return true;
        }
        x_cursor = x_cursor + 1 == p_table->slot_count ? 0 : x_cursor + 1;
    }
    return false;
}

void ZVGCacheTableStore(ZVGCacheTable *p_table, void *p_key, uint32_t p_key_length, uint32_t p_value)
{
    if (p_table == nullptr || p_table->slot_count == 0)
    {
        ZVMemoryDeallocate(p_key);
        return;
    }
    if (p_table->bytes_used >= p_table->byte_budget)
    {
        uint32_t t_cursor = NextRandom() % p_table->slot_count;
        while (p_table->bytes_used >= p_table->byte_budget && EvictFrom(p_table, t_cursor))
        {
        }
    }
    if (p_table->entry_count >= p_table->max_entries)
    {
        uint32_t t_cursor = NextRandom() % p_table->slot_count;
        EvictFrom(p_table, t_cursor);
    }
    uint32_t t_hash = ZVGCacheTableHash(p_key, p_key_length);
    ZVGCacheSlot *t_slot = FindSlot(p_table, p_key, p_key_length, t_hash);
    if (t_slot == nullptr)
    {
        // Every slot is taken by other keys: the home slot gives way.
        ZVGCacheSlot &t_home = p_table->slots[t_hash % p_table->slot_count];
        p_table->bytes_used -= t_home.key_length;
        ZVMemoryDeallocate(t_home.key);
        t_home = ZVGCacheSlot{t_hash, p_key_length, p_key, p_value};
        p_table->bytes_used += p_key_length;
        return;
    }
    if (t_slot->key != nullptr)
    {
        ZVMemoryDeallocate(p_key);
        t_slot->value = p_value;
        return;
    }
    *t_slot = ZVGCacheSlot{t_hash, p_key_length, p_key, p_value};
    size_t t_index = size_t(t_slot - p_table->slots);
    p_table->occupied[t_index / 64] |= uint64_t(1) << (t_index % 64);
    p_table->bytes_used += p_key_length;
    p_table->entry_count++;
}

void ZVGCacheTableClear(ZVGCacheTable *p_table)
{
    if (p_table == nullptr)
        return;
    for (uint32_t w = 0; w < (p_table->slot_count + 63) / 64; w++)
        for (uint64_t t_bits = p_table->occupied[w]; t_bits != 0; t_bits &= t_bits - 1)
            Evict(p_table, p_table->slots[w * 64 + uint32_t(__builtin_ctzll(t_bits))]);
}

uint32_t ZVGCacheTableGetEntryCount(const ZVGCacheTable *p_table)
{
    return p_table != nullptr ? p_table->entry_count : 0;
}

uint32_t ZVGCacheTableGetBytesUsed(const ZVGCacheTable *p_table)
{
    return p_table != nullptr ? p_table->bytes_used : 0;
}
