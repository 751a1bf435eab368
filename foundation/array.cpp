// Arrays: an open-addressing table of {name, value} entries with linear probing, capacities from a fixed
// list of primes, and copy on write between mutable arrays and the immutable ones they share a table with.
#include "foundation/array.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include <sys/mman.h>

#include "foundation/array_private.h"
#include "foundation/array_slots.h"
#include "foundation/error.h"
#include "foundation/large_pages.h"
#include "foundation/memory.h"
#include "foundation/memory_private.h"
#include "foundation/name_private.h"
#include "foundation/proper_list.h"
#include "foundation/record_pool.h"
#include "foundation/string.h"
#include "foundation/string_format.h"
#include "foundation/string_private.h"

ZVArrayRef kZVEmptyArray = nullptr;

// Capacity and load limit by capacity index; the same steps as the uniquing table's. A capacity is chosen
// while the entries fill at most the capacity before it (about 0.62 of it). From 1,468,927 slots (a table
// of 23 MB, a third of the memory of an array that large, whose probes past the home slot read the same or
// the next cache line) up to four fifths of it: an array of a million keys then takes that table instead
// of one of 2,376,191 slots (38 MB). An array that never holds more than 907,847 keys (the sparse limit of
// that capacity) goes through the same tables as before, and its keys keep their order. A table shrinks
// once its entries fall below the sparse limit two steps down, at every size, so that a few removals do not
// rebuild it.
static constexpr uint32_t s_capacities[] = {
    0,        3,        7,        13,       23,        41,        71,        127,       191,       251,
    383,      631,      1087,     1723,     2803,      4523,      7351,      11959,     19447,     31231,
    50683,    81919,    132607,   214519,   346607,    561109,    907759,    1468927,   2376191,   3845119,
    6221311,  10066421, 16287743, 26354171, 42641881,  68996069,  111638519, 180634607, 292272623, 472907251,
};
static constexpr uint32_t s_sparse_limits[] = {
    0,        3,        6,        11,       19,        32,        52,        85,        118,       155,
    237,      390,      672,      1065,     1732,      2795,      4543,      7391,      12019,     19302,
    31324,    50629,    81956,    132580,   214215,    346784,    561026,    907847,    1468567,   2376414,
    3844982,  6221390,  10066379, 16287773, 26354132,  42641916,  68996399,  111638327, 180634415, 292272755,
};
constexpr uint32_t kZVArrayCapacityIndexCount = sizeof(s_capacities) / sizeof(s_capacities[0]);
static_assert(sizeof(s_sparse_limits) == sizeof(s_capacities));
// The first capacity index filled to four fifths.
constexpr uint32_t kZVArrayDenseCapacityIndex = 27;
struct ZVArrayLoadLimits
{
    uint32_t values[kZVArrayCapacityIndexCount];
};
static constexpr ZVArrayLoadLimits s_make_load_limits()
{
    ZVArrayLoadLimits t_limits = {};
    for (uint32_t i = 0; i < kZVArrayCapacityIndexCount; i++)
        t_limits.values[i] = i < kZVArrayDenseCapacityIndex ? s_sparse_limits[i]
                                                            : uint32_t(uint64_t(s_capacities[i]) * 4 / 5);
    return t_limits;
}
static constexpr ZVArrayLoadLimits s_load_limit_table = s_make_load_limits();
static constexpr const uint32_t *s_load_limits = s_load_limit_table.values;

// A slot is the hash modulo the capacity. Every search and every move in a rebuild takes one, and a
// division is tens of cycles: the remainder is had instead from one multiplication by a precomputed
// fraction (2^64 / capacity, rounded up) and the high half of a second, which gives exactly the remainder
// for every 32-bit hash and capacity.
struct ZVArraySlotMultipliers
{
    uint64_t values[kZVArrayCapacityIndexCount];
};
static constexpr ZVArraySlotMultipliers s_make_slot_multipliers()
{
    ZVArraySlotMultipliers t_multipliers = {};
    for (uint32_t i = 0; i < kZVArrayCapacityIndexCount; i++)
        t_multipliers.values[i] = s_capacities[i] == 0 ? 0 : UINT64_MAX / s_capacities[i] + 1;
    return t_multipliers;
}
static constexpr ZVArraySlotMultipliers s_slot_multipliers = s_make_slot_multipliers();

// The hash modulo the capacity of the index (which is not 0).
static inline uint32_t s_slot_of(uint32_t p_hash, uint32_t p_capacity_index)
{
    uint64_t t_fraction = s_slot_multipliers.values[p_capacity_index] * p_hash;
    return uint32_t((static_cast<unsigned __int128>(t_fraction) * s_capacities[p_capacity_index]) >> 64);
}
static_assert(s_capacities[1] == 3 && s_capacities[kZVArrayCapacityIndexCount - 1] == 472907251u);

constexpr uint32_t kZVArrayNoSlot = UINT32_MAX;
// From this many entries a table being destroyed releases them in address order (see s_array_destroy).
constexpr uint32_t kZVArrayOrderedReleaseCount = 4096;
// How many entries ahead an ordered release fetches the names' places in the name table.
constexpr uint32_t kZVArrayReleasePrefetchDistance = 8;
// From this capacity (a table of 1 MB) a search by an index name fetches the slot of an index ahead.
constexpr uint32_t kZVArrayNextIndexPrefetchCapacity = 1u << 16;
// How many indices ahead such a search fetches: one pass of a loop takes less time than a miss.
constexpr uint32_t kZVArrayIndexPrefetchDistance = 4;
// The index of the last index key searched for in such a table, which tells a run of keys in turn.
static thread_local uint32_t s_last_index_searched = UINT32_MAX - 1;
// How many entries a rebuild has in view, their places in the new table fetched, before it moves the first.
constexpr uint32_t kZVArrayResizePendingCount = 16;
static_assert((kZVArrayResizePendingCount & (kZVArrayResizePendingCount - 1)) == 0);
// How many slots ahead a walk over every slot, or an iteration, fetches the key and value it will read.
constexpr uint32_t kZVArrayWalkPrefetchDistance = 8;

// How far apart the first writes into a fresh table are: the system's smallest page.
constexpr size_t kZVArrayPageBytes = 4096;

// From this size a table is a mapping of its own, taken from the system and given back to it whole. Through
// the C library, a table smaller than the size from which the library maps its blocks (2 MiB at first, and
// raised by every larger block freed) comes from the heap, and the tables an array grows through are left
// in it unused: 7 MB of a million-key array's peak with a few megabytes' threshold. A build that checks memory takes every table from the allocator, so that
// a table used after its release is still reported.
constexpr size_t kZVArrayMappedTableBytes = size_t(128) << 10;

static inline size_t s_table_bytes(uint32_t p_capacity)
{
    return size_t(p_capacity) * sizeof(__ZVArrayEntry);
}

static inline bool s_table_is_mapped(uint32_t p_capacity)
{
    return kZVValueBlocks && s_table_bytes(p_capacity) >= kZVArrayMappedTableBytes;
}

// A zero-filled table of the capacity, freed by s_delete_table. A large table is probed at random
// and is fresh from the system, so large pages are asked for before it is first touched. Each page is then
// written once, in order: a rebuild's first access to a slot is a read, and a read of an untouched page
// maps the shared zero page, which the write that follows must replace by a page of its own (two faults
// for one page, and a large page lost to small ones).
// While an array is filled in turn (ZVArrayCreateMutableStoringInTurn), the tables it grows through are cut
// from the caller's scratch slots while they fit, and freeing one of those frees nothing.
namespace
{
struct ZVArrayScratch
{
    __ZVArrayEntry *slots;
    uint32_t used;
    uint32_t capacity;

    bool Holds(const __ZVArrayEntry *p_table) const { return p_table >= slots && p_table < slots + capacity; }
};
thread_local ZVArrayScratch *s_scratch = nullptr;
} // namespace

// The tables of up to 13 slots (arrays of up to 11 keys, as most property sets are) come from a pool per
// capacity: each from the C library cost as much as filling it.
static ZVRecordPool s_small_tables[] = {
    ZVRecordPoolMake(0),
    ZVRecordPoolMake(3 * sizeof(__ZVArrayEntry)),
    ZVRecordPoolMake(7 * sizeof(__ZVArrayEntry)),
    ZVRecordPoolMake(13 * sizeof(__ZVArrayEntry)),
};
constexpr uint32_t kZVArraySmallTableIndexCount = sizeof(s_small_tables) / sizeof(s_small_tables[0]);

// The pool of a capacity's tables; null for a capacity none holds.
static inline ZVRecordPool *s_small_table_pool(uint32_t p_capacity)
{
    for (uint32_t i = 1; i < kZVArraySmallTableIndexCount; i++)
        if (s_capacities[i] == p_capacity)
            return &s_small_tables[i];
    return nullptr;
}

static bool s_new_table(uint32_t p_capacity, __ZVArrayEntry *&r_table)
{
    if (s_scratch != nullptr && p_capacity <= s_scratch->capacity - s_scratch->used)
    {
        r_table = s_scratch->slots + s_scratch->used;
        s_scratch->used += p_capacity;
        memset(static_cast<void *>(r_table), 0, s_table_bytes(p_capacity));
        return true;
    }
    if (ZVRecordPool *t_pool = s_small_table_pool(p_capacity))
        return ZVRecordPoolNew(*t_pool, r_table);
    size_t t_bytes = s_table_bytes(p_capacity);
    if (s_table_is_mapped(p_capacity))
    {
        if (ZVMemoryShouldFail(t_bytes))
            return ZVErrorThrowOutOfMemory();
        void *t_pages = mmap(nullptr, t_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (t_pages == MAP_FAILED)
            return ZVErrorThrowOutOfMemory();
        r_table = static_cast<__ZVArrayEntry *>(t_pages);
    }
    else if (!ZVMemoryNewArray(p_capacity, r_table))
        return false;
    ZVLargePagesAdvise(r_table, t_bytes);
    // The bytes are zero already: the stores only make the pages present, and must not be dropped as such.
    volatile char *t_first_bytes = reinterpret_cast<volatile char *>(r_table);
    for (size_t t_offset = 0; t_offset < t_bytes; t_offset += kZVArrayPageBytes)
        t_first_bytes[t_offset] = 0;
    return true;
}

// Frees a table made by s_new_table for the capacity (nothing for a null one).
static void s_delete_table(__ZVArrayEntry *p_table, uint32_t p_capacity)
{
    if (s_scratch != nullptr && s_scratch->Holds(p_table))
        return;
    if (ZVRecordPool *t_pool = s_small_table_pool(p_capacity))
        ZVRecordPoolDelete(*t_pool, p_table);
    else if (p_table != nullptr && s_table_is_mapped(p_capacity))
        munmap(p_table, s_table_bytes(p_capacity));
    else
        ZVMemoryDeleteArray(p_table);
}

// The bits of an entry's word that hold its address; the hash's half lies above them.
constexpr uint64_t kZVArrayAddressMask = (uint64_t(1) << 48) - 1;
constexpr uint64_t kZVArrayTombstoneWord = ~uint64_t(0);
static_assert(sizeof(void *) == 8 && sizeof(__ZVArrayEntry) == 16);
static_assert(sizeof(ZVArraySlot) == sizeof(__ZVArrayEntry) && offsetof(ZVArraySlot, key_word) == offsetof(__ZVArrayEntry, key_word) &&
              offsetof(ZVArraySlot, value_word) == offsetof(__ZVArrayEntry, value_word) &&
              kZVArraySlotAddressMask == kZVArrayAddressMask);

static inline ZVNameRef s_entry_key(const __ZVArrayEntry &p_entry)
{
    return reinterpret_cast<ZVNameRef>(static_cast<uintptr_t>(p_entry.key_word & kZVArrayAddressMask));
}

static inline ZVValueRef s_entry_value(const __ZVArrayEntry &p_entry)
{
    return reinterpret_cast<ZVValueRef>(static_cast<uintptr_t>(p_entry.value_word & kZVArrayAddressMask));
}

static inline uint32_t s_entry_hash(const __ZVArrayEntry &p_entry)
{
    return uint32_t(p_entry.key_word >> 48) << 16 | uint32_t(p_entry.value_word >> 48);
}

// The key's word as an entry for the key holds it: the name with the high half of its hash.
static inline uint64_t s_key_word(ZVNameRef p_key, uint32_t p_hash)
{
    return uint64_t(reinterpret_cast<uintptr_t>(p_key)) | uint64_t(p_hash >> 16) << 48;
}

static inline void s_entry_set(__ZVArrayEntry &x_entry, ZVNameRef p_key, uint32_t p_hash, ZVValueRef p_value)
{
    x_entry.key_word = s_key_word(p_key, p_hash);
    x_entry.value_word = uint64_t(reinterpret_cast<uintptr_t>(p_value)) | uint64_t(p_hash & 0xFFFFu) << 48;
}

// Another value under the same key: the hash's half above it stays.
static inline void s_entry_set_value(__ZVArrayEntry &x_entry, ZVValueRef p_value)
{
    x_entry.value_word = (x_entry.value_word & ~kZVArrayAddressMask) | uint64_t(reinterpret_cast<uintptr_t>(p_value));
}

static inline void s_entry_remove(__ZVArrayEntry &x_entry)
{
    x_entry.key_word = 0;
    x_entry.value_word = kZVArrayTombstoneWord;
}

static inline __ZVArray *s_record(ZVArrayRef p_array)
{
    return static_cast<__ZVArray *>(p_array);
}

static inline uint32_t s_index(const __ZVArray *p_array)
{
    return p_array->flags & kZVArrayFlagCapacityIndexMask;
}

static inline void s_set_index(__ZVArray *p_array, uint32_t p_index)
{
    p_array->flags = (p_array->flags & ~kZVArrayFlagCapacityIndexMask) | p_index;
}

static inline bool s_is_mutable(const __ZVArray *p_array)
{
    return (p_array->flags & kZVArrayFlagMutable) != 0;
}

static inline bool s_is_indirect(const __ZVArray *p_array)
{
    return (p_array->flags & kZVArrayFlagIndirect) != 0;
}

// The record that holds the table: the array itself, or the immutable array an indirect one shares.
static inline __ZVArray *s_contents(ZVArrayRef p_array)
{
    __ZVArray *t_array = s_record(p_array);
    return s_is_indirect(t_array) ? t_array->target : t_array;
}

static inline uint32_t s_capacity(const __ZVArray *p_contents)
{
    return p_contents->table == nullptr ? 0 : s_capacities[s_index(p_contents)];
}

static inline bool s_is_live(const __ZVArrayEntry &p_entry)
{
    // Neither 0 (never used) nor all ones (a tombstone): one comparison, as the two are 1 and 0 one above.
    return p_entry.value_word + 1 > 1;
}

// For a walk over every slot that reads each entry's value, and its key when asked (copying, sharing,
// iterating for a caller): in a large table they lie at random in memory, so those of the entry a little further on are fetched ahead.
static inline void s_prefetch_entry_ahead(const __ZVArrayEntry *p_table, uint32_t p_capacity, uint32_t p_slot,
                                          bool p_with_key)
{
    if (p_slot + kZVArrayWalkPrefetchDistance >= p_capacity)
        return;
    const __ZVArrayEntry &t_ahead = p_table[p_slot + kZVArrayWalkPrefetchDistance];
    if (s_is_live(t_ahead))
    {
        if (p_with_key)
            __builtin_prefetch(s_entry_key(t_ahead));
        __builtin_prefetch(s_entry_value(t_ahead));
    }
}

// A reference given back: in place while others remain, through the release that destroys otherwise.
static inline void s_release(ZVValueRef p_value)
{
    __ZVValue *t_header = ZVValueHeader(p_value);
    if (t_header->references > 1)
        t_header->references--;
    else
        ZVValueRelease(p_value);
}

static inline bool s_is_array(ZVValueRef p_value)
{
    return ZVValueTypeCodeInPlace(p_value) == kZVValueTypeCodeArray;
}

static bool s_throw_immutable()
{
    return ZVErrorThrowGeneric(ZVSTR("attempt to change an immutable array"));
}

static bool s_throw_null_value()
{
    return ZVErrorThrowGeneric(ZVSTR("attempt to store a null value in an array"));
}

////////////////////////////////////////////////////////////////////////////////

// The one search. True with the entry's slot when a live key matches; otherwise false with the slot the
// key would take: the first empty slot on its probe path, else the first tombstone met, else none. Only
// the slots' hashes and pointer identities are compared, never text; an entry's name is read only when its
// hash is the key's (names of one caseless class share their hash).
[[gnu::always_inline]] static inline bool s_find(const __ZVArray *p_contents, bool p_case_sensitive, ZVNameRef p_key,
                                                 uint32_t &r_slot)
{
    r_slot = kZVArrayNoSlot;
    uint32_t t_capacity = s_capacity(p_contents);
    if (t_capacity == 0)
        return false;

    const __ZVName *t_key = static_cast<const __ZVName *>(p_key);
    const __ZVName *t_search_key = t_key->key;
    // A class head with no members (every index name, most others) matches caselessly only itself: the
    // search then compares pointers alone, instead of reading the key of every entry on the probe path,
    // each a cache miss in a large table. Members stand right after their head in its chain.
    if (!p_case_sensitive && t_search_key == t_key && (t_key->next == nullptr || t_key->next->key != t_key))
        p_case_sensitive = true;
    const __ZVArrayEntry *t_table = p_contents->table;
    uint32_t t_hash = t_key->hash;
    uint64_t t_key_word = s_key_word(p_key, t_hash);
    uint32_t t_capacity_index = s_index(p_contents);
    uint32_t t_slot = s_slot_of(t_hash, t_capacity_index);
    // Index keys are often used in turn (a loop over 1 to n). In a table too large for the caches, once a
    // search follows one for the index before, the slot of an index a few ahead is fetched while this one is
    // probed, so that its access does not wait for it. Keys used in any other order fetch nothing.
    if (t_capacity >= kZVArrayNextIndexPrefetchCapacity && (t_key->flags & kZVNameFlagIndexed) != 0)
    {
        if (t_key->index == s_last_index_searched + 1)
            __builtin_prefetch(&t_table[s_slot_of(ZVNameIndexHash(int32_t(t_key->index + kZVArrayIndexPrefetchDistance)),
                                                  t_capacity_index)]);
        s_last_index_searched = t_key->index;
    }
    for (uint32_t t_visited = 0; t_visited < t_capacity; t_visited++)
    {
        const __ZVArrayEntry &t_entry = t_table[t_slot];
        if (t_entry.value_word == 0)
        {
            if (r_slot == kZVArrayNoSlot)
                r_slot = t_slot;
            return false;
        }
        if (t_entry.value_word == kZVArrayTombstoneWord)
        {
            if (r_slot == kZVArrayNoSlot)
                r_slot = t_slot;
        }
        else if (t_entry.key_word == t_key_word ||
                 (!p_case_sensitive && s_entry_hash(t_entry) == t_hash &&
                  static_cast<const __ZVName *>(s_entry_key(t_entry))->key == t_search_key))
        {
            r_slot = t_slot;
            return true;
        }
        if (++t_slot == t_capacity)
            t_slot = 0;
    }
    return false;
}

// Rebuilds the table at the smallest index whose load limit holds the count plus a positive delta;
// tombstones disappear. On failure the old table stays.
static bool s_resize(__ZVArray *p_contents, int p_delta)
{
    uint32_t t_needed = p_contents->count + (p_delta > 0 ? static_cast<uint32_t>(p_delta) : 0);
    uint32_t t_index = 0;
    while (s_load_limits[t_index] < t_needed)
        if (++t_index == kZVArrayCapacityIndexCount)
            return ZVErrorThrowOutOfMemory();

    uint32_t t_capacity = s_capacities[t_index];
    __ZVArrayEntry *t_table = nullptr;
    if (t_capacity != 0 && !s_new_table(t_capacity, t_table))
        return false;

    // The entries are placed in the order of their old slots, which fixes the new table's layout. Each lands
    // at random in the new table: its place is reckoned, and fetched, when the entry comes into view, and
    // the entry is moved only once kZVArrayResizePendingCount later ones are in view, so that the misses
    // overlap instead of coming one after another.
    struct ZVArrayPendingMove
    {
        uint32_t from;
        uint32_t slot;
    };
    ZVArrayPendingMove t_pending[kZVArrayResizePendingCount];
    uint32_t t_pending_first = 0, t_pending_count = 0;
    __ZVArrayEntry *t_old_table = p_contents->table;
    // The new table has no tombstones and no duplicate keys: the first empty slot from the entry's is its place.
    auto t_move = [&](const ZVArrayPendingMove &p_move) {
        uint32_t t_slot = p_move.slot;
        while (t_table[t_slot].value_word != 0)
            if (++t_slot == t_capacity)
                t_slot = 0;
        t_table[t_slot] = t_old_table[p_move.from];
    };
    uint32_t t_old_capacity = s_capacity(p_contents);
    // A small table is in the caches already: its entries are moved as they come, in the same order.
    if (t_old_capacity <= kZVArrayResizePendingCount)
    {
        for (uint32_t i = 0; i < t_old_capacity; i++)
            if (s_is_live(t_old_table[i]))
                t_move({i, s_slot_of(s_entry_hash(t_old_table[i]), t_index)});
        s_delete_table(t_old_table, t_old_capacity);
        p_contents->table = t_table;
        s_set_index(p_contents, t_index);
        return true;
    }
    for (uint32_t i = 0; i < t_old_capacity; i++)
    {
        if (!s_is_live(t_old_table[i]))
            continue;
        ZVArrayPendingMove t_next = {i, s_slot_of(s_entry_hash(t_old_table[i]), t_index)};
        __builtin_prefetch(&t_table[t_next.slot], 1);
        if (t_pending_count < kZVArrayResizePendingCount)
        {
            t_pending[t_pending_count++] = t_next;
            continue;
        }
        t_move(t_pending[t_pending_first]);
        t_pending[t_pending_first] = t_next;
        t_pending_first = (t_pending_first + 1) % kZVArrayResizePendingCount;
    }
    for (uint32_t i = 0; i < t_pending_count; i++)
        t_move(t_pending[(t_pending_first + i) % kZVArrayResizePendingCount]);

    s_delete_table(t_old_table, t_old_capacity);
    p_contents->table = t_table;
    s_set_index(p_contents, t_index);
    return true;
}

// The removal has happened by the time a shrink is tried: a table that cannot be made smaller stays as it
// is, and the removal is not reported as failed.
static void s_shrink_after_removal(__ZVArray *p_contents)
{
    uint32_t t_index = s_index(p_contents);
    if (t_index > 2 && p_contents->count < s_sparse_limits[t_index - 2] && !s_resize(p_contents, -1))
        ZVErrorReset();
}

// Gives an indirect array its own table before its first change. The table is taken over when this array
// is the target's only holder; an interned target is never emptied, since the uniquing table finds it by
// the hash of its contents.
static bool s_resolve_indirect(__ZVArray *p_array)
{
    __ZVArray *t_target = p_array->target;
    __ZVArrayEntry *t_table = nullptr;
    uint32_t t_count = t_target->count;
    uint32_t t_index = s_index(t_target);
    if (ZVValueGetRetainCount(t_target) == 1 && (t_target->flags & kZVValueFlagInterned) == 0)
    {
        t_table = t_target->table;
        t_target->table = nullptr;
        t_target->count = 0;
        s_set_index(t_target, 0);
    }
    else if (t_target->table != nullptr)
    {
        uint32_t t_capacity = s_capacities[t_index];
        if (!s_new_table(t_capacity, t_table))
            return false;
        for (uint32_t i = 0; i < t_capacity; i++)
        {
            s_prefetch_entry_ahead(t_target->table, t_capacity, i, true);
            t_table[i] = t_target->table[i];
            if (s_is_live(t_table[i]))
            {
                ZVValueRetain(s_entry_key(t_table[i]));
                ZVValueRetain(s_entry_value(t_table[i]));
            }
        }
    }

    p_array->table = t_table;
    p_array->count = t_count;
    s_set_index(p_array, t_table == nullptr ? 0 : t_index);
    p_array->flags &= ~kZVArrayFlagIndirect;
    ZVValueRelease(t_target);
    return true;
}

static inline bool s_resolve(__ZVArray *p_array)
{
    return !s_is_indirect(p_array) || s_resolve_indirect(p_array);
}

// Whether a value is its own immutable copy: by its type alone, or a string that cannot change (its flags
// lie beside the type code, so telling costs no more reading).
static inline bool s_is_own_immutable_copy(ZVValueRef p_value)
{
    ZVValueTypeCode t_code = ZVValueTypeCodeInPlace(p_value);
    if (t_code == kZVValueTypeCodeString)
        return (static_cast<const __ZVString *>(p_value)->flags & kZVStringFlagMutable) == 0;
    return t_code == kZVValueTypeCodeNumber || t_code == kZVValueTypeCodeName || t_code == kZVValueTypeCodeBoolean ||
           t_code == kZVValueTypeCodeNull;
}

// Whether a value is a nested array whose values must be made immutable before its own copy can be had.
static bool s_needs_walk(ZVValueRef p_value)
{
    if (!s_is_array(p_value))
        return false;
    const __ZVArray *t_array = static_cast<const __ZVArray *>(p_value);
    return s_is_mutable(t_array) && !s_is_indirect(t_array) && (t_array->flags & kZVArrayFlagValuesImmutable) == 0;
}

// The levels a walk over nested arrays has entered, kept on the heap: arrays nest to any depth (a script
// makes one 100,000 deep in a loop), and a call per level would run out of machine stack.
template <typename Frame> class ZVArrayWalkStack
{
  public:
    ZVArrayWalkStack() = default;
    ZVArrayWalkStack(const ZVArrayWalkStack &) = delete;
    ZVArrayWalkStack &operator=(const ZVArrayWalkStack &) = delete;
    ~ZVArrayWalkStack() { ZVMemoryDeallocate(m_frames); }

    // False, with the out-of-memory error thrown, when the stack cannot grow.
    bool Push(const Frame &p_frame)
    {
        if (m_count == m_capacity)
        {
            uint32_t t_capacity = m_capacity == 0 ? 16 : m_capacity * 2;
            Frame *t_grown = nullptr;
            if (!ZVMemoryReallocate(m_frames, size_t(t_capacity) * sizeof(Frame), t_grown))
                return false;
            m_frames = t_grown;
            m_capacity = t_capacity;
        }
        m_frames[m_count++] = p_frame;
        return true;
    }
    Frame &Top() { return m_frames[m_count - 1]; }
    void Pop() { m_count--; }
    bool IsEmpty() const { return m_count == 0; }

  private:
    Frame *m_frames = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};

// Before a mutable array's contents are shared, its values become immutable, so that nothing reachable
// from an immutable array can change. An array known to hold only immutable values is not walked: in a
// large one each value read is a cache miss, and `the number of elements` or `repeat for each` shares it.
// A nested mutable array needs its own values made immutable before its copy is made: the walk enters it
// as a level of its own and comes back to the same entry, whose copy then has nothing left to walk.
static bool s_make_values_immutable(__ZVArray *p_array)
{
    if ((p_array->flags & kZVArrayFlagValuesImmutable) != 0)
        return true;
    struct Frame
    {
        __ZVArray *array;
        uint32_t slot;
    };
    ZVArrayWalkStack<Frame> t_stack;
    if (!t_stack.Push(Frame{p_array, 0}))
        return false;
    while (!t_stack.IsEmpty())
    {
        Frame &t_frame = t_stack.Top();
        __ZVArray *t_array = t_frame.array;
        uint32_t t_capacity = s_capacity(t_array);
        if (t_frame.slot >= t_capacity)
        {
            t_array->flags |= kZVArrayFlagValuesImmutable;
            t_stack.Pop();
            continue;
        }
        uint32_t i = t_frame.slot;
        s_prefetch_entry_ahead(t_array->table, t_capacity, i, false);
        __ZVArrayEntry &t_entry = t_array->table[i];
        if (!s_is_live(t_entry))
        {
            t_frame.slot++;
            continue;
        }
        ZVValueRef t_value = s_entry_value(t_entry);
        if (s_needs_walk(t_value))
        {
            if (!t_stack.Push(Frame{static_cast<__ZVArray *>(t_value), 0}))
                return false;
            continue;
        }
        ZVValueRef t_copy;
        if (!ZVValueCopyAndRelease(t_value, t_copy))
            return false;
        s_entry_set_value(t_entry, t_copy);
        t_frame.slot++;
    }
    return true;
}

// Moves a direct mutable array's contents into a new immutable array and leaves the mutable one
// indirect to it. The new array's one reference belongs to the mutable array.
static bool s_share_contents(__ZVArray *p_array, __ZVArray *&r_shared)
{
    if (!s_make_values_immutable(p_array))
        return false;

    ZVValueRef t_value;
    if (!ZVValueCreate(kZVValueTypeCodeArray, sizeof(__ZVArray), t_value))
        return false;
    __ZVArray *t_shared = static_cast<__ZVArray *>(t_value);
    t_shared->table = p_array->table;
    t_shared->count = p_array->count;
    s_set_index(t_shared, s_index(p_array));

    p_array->target = t_shared;
    p_array->count = 0;
    s_set_index(p_array, 0);
    p_array->flags |= kZVArrayFlagIndirect;
    r_shared = t_shared;
    return true;
}

static bool s_create_mutable(__ZVArray *&r_array)
{
    ZVValueRef t_value;
    if (!ZVValueCreate(kZVValueTypeCodeArray, sizeof(__ZVArray), t_value))
        return false;
    r_array = static_cast<__ZVArray *>(t_value);
    r_array->flags |= kZVArrayFlagMutable | kZVArrayFlagValuesImmutable;
    return true;
}

////////////////////////////////////////////////////////////////////////////////

bool ZVArrayCreateMutable(ZVArrayRef &r_array)
{
    __ZVArray *t_array;
    if (!s_create_mutable(t_array))
        return false;
    r_array = t_array;
    return true;
}

// The table a run of stores of distinct keys, kept apart by case, leaves in a new array, worked out on the
// keys' places alone: each key probes from its slot to the first empty one (a key met on the way is a
// repeat), and a key that finds the table at its load limit, or full, first has it rebuilt one capacity up,
// the entries moved in the order of their old slots, just as s_find_for_store and s_resize go. A layout
// gives each slot the index of the key it holds, or kZVArrayLaidOutEmpty. False when a key repeats or the
// keys are too many for a layout: the caller then stores them one by one.
constexpr uint32_t kZVArrayLaidOutMostIndex = 6;
constexpr uint32_t kZVArrayLaidOutMostSlots = 72;
constexpr uint8_t kZVArrayLaidOutEmpty = 0xFF;
static_assert(s_capacities[kZVArrayLaidOutMostIndex] == 71 && s_capacities[kZVArrayLaidOutMostIndex] <= kZVArrayLaidOutMostSlots);
struct ZVArrayLayout
{
    uint8_t places[2][kZVArrayLaidOutMostSlots];
    uint32_t hashes[kZVArrayLaidOutMostSlots];
    // The slot of each key in the last table, which fills the table key by key.
    uint8_t slots[kZVArrayLaidOutMostSlots];
    // The places of the last table (one of the two above, or the last layout's), and its capacity index.
    const uint8_t *last;
    uint32_t index;
    // Each key's hash and slot: the arrays above, or the last layout's when it is taken again.
    const uint32_t *key_hashes;
    const uint8_t *key_slots;
};

// The last layout worked out, for the next run of the same keys: the objects of a stack often have the same
// properties, read in the same order. A layout depends on nothing but the keys' hashes in turn and which
// keys are the same, so keys that are the same names with the same hashes have the same layout, whatever
// names the addresses held before.
struct ZVArrayLastLayout
{
    uint32_t count;
    ZVNameRef keys[kZVArrayLaidOutMostSlots];
    uint32_t hashes[kZVArrayLaidOutMostSlots];
    uint8_t places[kZVArrayLaidOutMostSlots];
    uint8_t slots[kZVArrayLaidOutMostSlots];
    uint32_t index;
    // Each key's word as its entry holds it (s_key_word), and the hash's half its value's word holds.
    uint64_t key_words[kZVArrayLaidOutMostSlots];
    uint64_t value_tags[kZVArrayLaidOutMostSlots];
    // Counts the layouts worked out, so that keys found to be this one's stay known to be until the next.
    uint64_t generation;
};
static thread_local ZVArrayLastLayout s_last_layout = {};

static bool s_is_last_layout(const ZVNameRef *p_keys, uint32_t p_count)
{
    if (p_count != s_last_layout.count || p_count == 0)
        return false;
    for (uint32_t i = 0; i < p_count; i++)
        if (p_keys[i] != s_last_layout.keys[i] ||
            static_cast<const __ZVName *>(p_keys[i])->hash != s_last_layout.hashes[i])
            return false;
    return true;
}

static bool s_lay_out_distinct(const ZVNameRef *p_keys, uint32_t p_count, ZVArrayLayout &r_layout)
{
    if (p_count > s_load_limits[kZVArrayLaidOutMostIndex])
        return false;
    if (s_is_last_layout(p_keys, p_count))
    {
        r_layout.key_hashes = s_last_layout.hashes;
        r_layout.key_slots = s_last_layout.slots;
        r_layout.last = s_last_layout.places;
        r_layout.index = s_last_layout.index;
        return true;
    }
    uint8_t *t_table = r_layout.places[0], *t_other = r_layout.places[1];
    uint32_t t_index = 0, t_capacity = 0;
    for (uint32_t t_count = 0; t_count < p_count; t_count++)
    {
        ZVNameRef t_key = p_keys[t_count];
        uint32_t t_hash = static_cast<const __ZVName *>(t_key)->hash;
        r_layout.hashes[t_count] = t_hash;
        uint32_t t_slot = kZVArrayNoSlot;
        if (t_capacity != 0)
        {
            uint32_t t_probe = s_slot_of(t_hash, t_index);
            for (uint32_t t_visited = 0; t_visited < t_capacity; t_visited++)
            {
                uint8_t t_held = t_table[t_probe];
                if (t_held == kZVArrayLaidOutEmpty)
                {
                    t_slot = t_probe;
                    break;
                }
                if (p_keys[t_held] == t_key)
                    return false;
                if (++t_probe == t_capacity)
                    t_probe = 0;
            }
        }
        if (t_slot == kZVArrayNoSlot || t_count >= s_load_limits[t_index])
        {
            uint32_t t_new_index = 0;
            while (s_load_limits[t_new_index] < t_count + 1)
                t_new_index++;
            uint32_t t_new_capacity = s_capacities[t_new_index];
            memset(t_other, kZVArrayLaidOutEmpty, kZVArrayLaidOutMostSlots);
            for (uint32_t i = 0; i < t_capacity; i++)
            {
                uint8_t t_held = t_table[i];
                if (t_held == kZVArrayLaidOutEmpty)
                    continue;
                uint32_t t_place = s_slot_of(r_layout.hashes[t_held], t_new_index);
                while (t_other[t_place] != kZVArrayLaidOutEmpty)
                    if (++t_place == t_new_capacity)
                        t_place = 0;
                t_other[t_place] = t_held;
            }
            std::swap(t_table, t_other);
            t_index = t_new_index;
            t_capacity = t_new_capacity;
            // The key was met nowhere in the old table, so it is in none of the new one.
            t_slot = s_slot_of(t_hash, t_index);
            while (t_table[t_slot] != kZVArrayLaidOutEmpty)
                if (++t_slot == t_capacity)
                    t_slot = 0;
        }
        t_table[t_slot] = uint8_t(t_count);
    }
    r_layout.last = t_table;
    r_layout.index = t_index;
    r_layout.key_hashes = r_layout.hashes;
    r_layout.key_slots = r_layout.slots;
    for (uint32_t i = 0; i < t_capacity; i++)
        if (uint8_t t_held = t_table[i]; t_held != kZVArrayLaidOutEmpty)
            r_layout.slots[t_held] = uint8_t(i);
    if (p_count == 0)
        return true;
    s_last_layout.generation++;
    s_last_layout.count = p_count;
    memcpy(s_last_layout.keys, p_keys, p_count * sizeof(ZVNameRef));
    memcpy(s_last_layout.hashes, r_layout.hashes, p_count * sizeof(uint32_t));
    memcpy(s_last_layout.places, t_table, kZVArrayLaidOutMostSlots);
    memcpy(s_last_layout.slots, r_layout.slots, p_count);
    s_last_layout.index = t_index;
    for (uint32_t i = 0; i < p_count; i++)
    {
        s_last_layout.key_words[i] = s_key_word(p_keys[i], r_layout.hashes[i]);
        s_last_layout.value_tags[i] = uint64_t(r_layout.hashes[i] & 0xFFFFu) << 48;
    }
    return true;
}

// The array of a layout, holding the keys and values where it places them; the references to them are the
// caller's to give or to keep. p_immutable tells whether every value is its own immutable copy.
static bool s_create_laid_out(const ZVNameRef *p_keys, const ZVValueRef *p_values, uint32_t p_count,
                              const ZVArrayLayout &p_layout, bool p_immutable, __ZVArray *&r_array)
{
    __ZVArray *t_array;
    if (!s_create_mutable(t_array))
        return false;
    if (p_count != 0)
    {
        uint32_t t_capacity = s_capacities[p_layout.index];
        __ZVArrayEntry *t_table;
        if (!s_new_table(t_capacity, t_table))
        {
            ZVValueRelease(t_array);
            return false;
        }
        for (uint32_t i = 0; i < p_count; i++)
            s_entry_set(t_table[p_layout.key_slots[i]], p_keys[i], p_layout.key_hashes[i], p_values[i]);
        t_array->table = t_table;
        t_array->count = p_count;
        s_set_index(t_array, p_layout.index);
    }
    if (!p_immutable)
        t_array->flags &= ~kZVArrayFlagValuesImmutable;
    r_array = t_array;
    return true;
}

static bool s_create_storing_one_by_one(bool p_case_sensitive, const ZVNameRef *p_keys, const ZVValueRef *p_values,
                                        uint32_t p_count, ZVArrayRef &r_array);

// Whether every value can be stored (null cannot): the stores one by one report the one that cannot. Told
// on the same walk: whether every value is its own immutable copy.
static bool s_values_are_present(const ZVValueRef *p_values, uint32_t p_count, bool &r_immutable)
{
    bool t_immutable = true;
    for (uint32_t i = 0; i < p_count; i++)
    {
        if (p_values[i] == nullptr)
            return false;
        t_immutable &= s_is_own_immutable_copy(p_values[i]);
    }
    r_immutable = t_immutable;
    return true;
}

// A small table's entries cleared one store each, which a move of its bytes as a block does not beat.
template <uint32_t N> static inline void s_clear_entries(__ZVArrayEntry *r_table)
{
    for (uint32_t i = 0; i < N; i++)
        r_table[i] = __ZVArrayEntry{0, 0};
}

// The array of the keys of the last layout, in the same order, as most objects of a stack have them: the
// keys, their hashes and the values are checked in one walk and the table is filled in another, from the
// layout as it was kept, making what s_lay_out_distinct and s_create_laid_out would. False, with nothing
// made, for any other keys or a missing value; r_made is false when memory runs out.
static bool s_create_as_last_layout(const ZVNameRef *p_keys, const ZVValueRef *p_values, uint32_t p_count,
                                    bool &r_made, __ZVArray *&r_array)
{
    const ZVArrayLastLayout &t_last = s_last_layout;
    if (p_count != t_last.count || p_count == 0)
        return false;
    bool t_immutable = true;
    for (uint32_t i = 0; i < p_count; i++)
    {
        if (p_keys[i] != t_last.keys[i] || static_cast<const __ZVName *>(p_keys[i])->hash != t_last.hashes[i] ||
            p_values[i] == nullptr)
            return false;
        t_immutable &= s_is_own_immutable_copy(p_values[i]);
    }
    __ZVArray *t_array = nullptr;
    __ZVArrayEntry *t_table;
    r_made = s_create_mutable(t_array);
    // A small table is taken from its pool as it is and cleared here, its size known.
    static_assert(kZVArraySmallTableIndexCount == 4);
    if (r_made && t_last.index < kZVArraySmallTableIndexCount && s_scratch == nullptr)
    {
        r_made = ZVRecordPoolTake(s_small_tables[t_last.index], t_table);
        if (r_made)
            switch (t_last.index)
            {
            case 1: s_clear_entries<s_capacities[1]>(t_table); break;
            case 2: s_clear_entries<s_capacities[2]>(t_table); break;
            default: s_clear_entries<s_capacities[3]>(t_table); break;
            }
    }
    else if (r_made)
        r_made = s_new_table(s_capacities[t_last.index], t_table);
    if (!r_made)
    {
        if (t_array != nullptr)
            ZVValueRelease(t_array);
        return true;
    }
    for (uint32_t i = 0; i < p_count; i++)
    {
        __ZVArrayEntry &t_entry = t_table[t_last.slots[i]];
        t_entry.key_word = t_last.key_words[i];
        t_entry.value_word = uint64_t(reinterpret_cast<uintptr_t>(p_values[i])) | uint64_t(t_last.hashes[i]) << 48;
    }
    t_array->table = t_table;
    t_array->count = p_count;
    s_set_index(t_array, t_last.index);
    if (!t_immutable)
        t_array->flags &= ~kZVArrayFlagValuesImmutable;
    r_array = t_array;
    return true;
}

// The keys and values in turn, laid out at once where the stores' layout can be worked out and stored one by
// one otherwise; with p_take the array takes the caller's references, else it holds references of its own.
static bool s_create_in_turn(bool p_case_sensitive, const ZVNameRef *p_keys, const ZVValueRef *p_values,
                             uint32_t p_count, bool p_take, ZVArrayRef &r_array)
{
    ZVArrayLayout t_layout;
    bool t_immutable;
    if (p_case_sensitive && s_values_are_present(p_values, p_count, t_immutable) &&
        s_lay_out_distinct(p_keys, p_count, t_layout))
    {
        __ZVArray *t_array;
        if (!s_create_laid_out(p_keys, p_values, p_count, t_layout, t_immutable, t_array))
            return false;
        if (!p_take)
            for (uint32_t i = 0; i < p_count; i++)
            {
                ZVValueRetainInPlace(p_keys[i]);
                ZVValueRetainInPlace(p_values[i]);
            }
        r_array = t_array;
        return true;
    }
    if (!s_create_storing_one_by_one(p_case_sensitive, p_keys, p_values, p_count, r_array))
        return false;
    // The stores retained what they hold: the references taken are given up.
    if (p_take)
        for (uint32_t i = 0; i < p_count; i++)
        {
            ZVValueRelease(p_keys[i]);
            ZVValueRelease(p_values[i]);
        }
    return true;
}

// The keys of the last layout are tried before s_create_in_turn is entered, whose frame holds a whole layout.
bool ZVArrayCreateMutableTakingInTurn(bool p_case_sensitive, const ZVNameRef *p_keys, const ZVValueRef *p_values,
                                      uint32_t p_count, ZVArrayRef &r_array)
{
    bool t_made;
    __ZVArray *t_array;
    if (p_case_sensitive && s_create_as_last_layout(p_keys, p_values, p_count, t_made, t_array))
    {
        if (t_made)
            r_array = t_array;
        return t_made;
    }
    return s_create_in_turn(p_case_sensitive, p_keys, p_values, p_count, true, r_array);
}

bool ZVArrayCreateMutableStoringInTurn(bool p_case_sensitive, const ZVNameRef *p_keys, const ZVValueRef *p_values,
                                       uint32_t p_count, ZVArrayRef &r_array)
{
    bool t_made;
    __ZVArray *t_array;
    if (p_case_sensitive && s_create_as_last_layout(p_keys, p_values, p_count, t_made, t_array))
    {
        if (!t_made)
            return false;
        for (uint32_t i = 0; i < p_count; i++)
        {
            ZVValueRetainInPlace(p_keys[i]);
            ZVValueRetainInPlace(p_values[i]);
        }
        r_array = t_array;
        return true;
    }
    return s_create_in_turn(p_case_sensitive, p_keys, p_values, p_count, false, r_array);
}

// Releases what s_create_texts_as_last_layout made for its first p_count entries (their strings and the
// references to their keys) and gives the table back.
static void s_unmake_texts_as_last_layout(uint32_t p_count, __ZVArrayEntry *p_table)
{
    for (uint32_t i = 0; i < p_count; i++)
    {
        const __ZVArrayEntry &t_entry = p_table[s_last_layout.slots[i]];
        ZVValueRelease(s_entry_value(t_entry));
        ZVValueRelease(s_entry_key(t_entry));
    }
    s_delete_table(p_table, s_capacities[s_last_layout.index]);
}

enum class ZVArrayTextsMade
{
    kMade,
    kOtherKeys,
    kNotASCII,
    kFailed,
};

// The texts of an array given whole: each entry's key and text as they were found.
struct ZVArrayTextsGiven
{
    const ZVArrayKeyedText *texts;

    bool Next(uint32_t p_index, ZVArrayKeyedText &r_text)
    {
        r_text = texts[p_index];
        return true;
    }
    bool NextInline(uint32_t, ZVArrayKeyedText &) { return false; }
};

// The texts of an array found in turn in its bytes, each entry told by its framed key as the entry is made:
// a key or frame that does not match stops the making, as other keys would. Where every key's frame lies
// in an entry's first eight bytes (p_first_word: keys of up to five bytes), only those are compared.
template <bool p_first_word = false>
struct ZVArrayTextsFramed
{
    const ZVArrayFramedKey *keys;
    const uint8_t *at;
    const uint8_t *end;

    // The last place from which an entry's head and then a text kept inside its string, read whole, lie
    // before the end; 0 when no entry can.
    uintptr_t inline_last;

    bool Next(uint32_t p_index, ZVArrayKeyedText &r_text) { return ZVArrayReadFramedText(keys[p_index], at, end, r_text); }
    // The entry read as Next reads it when it starts at or before inline_last and its text is of 1 to
    // kZVStringInlineMaxLength bytes: the text's end and the 24 bytes read from its start then lie within
    // the bytes, and neither is checked. False, with nothing read, for any other entry, which Next then reads.
    bool NextInline(uint32_t p_index, ZVArrayKeyedText &r_text)
    {
        if (uintptr_t(at) > inline_last)
            return false;
        const ZVArrayFramedKey &t_key = keys[p_index];
        uint64_t t_first, t_second;
        memcpy(&t_first, at, 8);
        if constexpr (p_first_word)
        {
            if (((t_first & t_key.mask[0]) ^ t_key.words[0]) != 0)
                return false;
        }
        else
        {
            memcpy(&t_second, at + 8, 8);
            if (((t_first & t_key.mask[0]) ^ t_key.words[0]) | ((t_second & t_key.mask[1]) ^ t_key.words[1]))
                return false;
        }
        const uint8_t *t_count = at + t_key.count_at;
        uint32_t t_length = uint32_t(t_count[0]) << 8 | t_count[1];
        if (t_length - 1 >= kZVStringInlineMaxLength)
            return false;
        r_text = {t_key.key, reinterpret_cast<const char_t *>(t_count + 2), t_length};
        at = t_count + 2 + t_length;
        return true;
    }
};
// An entry's head ends at most this far from its start; the text kept inside a string is read in 24 bytes.
constexpr size_t kZVArrayFramedInlineReach = kZVArrayFramedHeadBytes + 2 + 24;
static_assert(kZVStringInlineMaxLength < 24);

// The keys of the last layout, each text made into its string where the entry for its key lies, as
// s_create_as_last_layout places them. Nothing is left made unless all is.
// Keys known to be the last layout's (p_known) are not looked at; the bytes that tell them still are.
template <bool p_known = false, typename Texts>
static ZVArrayTextsMade s_create_texts_as_last_layout(Texts &p_texts, uint32_t p_count,
                                                      const char_t *p_readable_end, __ZVArray *&r_array)
{
    const ZVArrayLastLayout &t_last = s_last_layout;
    // Keys known to be the last layout's are as many as its keys, which are not none.
    if (!p_known && (p_count != t_last.count || p_count == 0))
        return ZVArrayTextsMade::kOtherKeys;
    __ZVArrayEntry *t_table = nullptr;
    static_assert(kZVArraySmallTableIndexCount == 4);
    if (t_last.index < kZVArraySmallTableIndexCount && s_scratch == nullptr)
    {
        if (ZVRecordPoolTake(s_small_tables[t_last.index], t_table))
            switch (t_last.index)
            {
            case 1: s_clear_entries<s_capacities[1]>(t_table); break;
            case 2: s_clear_entries<s_capacities[2]>(t_table); break;
            default: s_clear_entries<s_capacities[3]>(t_table); break;
            }
    }
    else if (!s_new_table(s_capacities[t_last.index], t_table))
        t_table = nullptr;
    if (t_table == nullptr)
        return ZVArrayTextsMade::kFailed;
    // The texts' records are taken from the strings' pool held here for the run: released ones first, then
    // the rest of its block, as ZVValueCreate takes them. A text that is not kept inside its record, or
    // too near the end of the memory to be read whole, or one that finds the pool spent, is made the
    // general way, the pool given back first.
    ZVValueBlockPool &t_pool = g_zv_value_block_pools[kZVValueTypeCodeString];
    ZVValueFreeRecord *t_free = t_pool.free;
    char *t_next = t_pool.next;
    uint32_t t_taken_free = 0;
    constexpr size_t kRecordSize = sizeof(__ZVString);
    static_assert(!kZVValueBlocks || ZVValueTakesInPlace(kZVValueTypeCodeString, kRecordSize));
    ZVArrayTextsMade t_outcome = ZVArrayTextsMade::kMade;
    uint32_t i = 0;
    for (; i < p_count; i++)
    {
        ZVArrayKeyedText t_text;
        bool t_inline = p_texts.NextInline(i, t_text);
        if (!t_inline && !p_texts.Next(i, t_text))
        {
            t_outcome = ZVArrayTextsMade::kOtherKeys;
            break;
        }
        ZVNameRef t_key = t_text.key;
        if (!p_known &&
            (t_key != t_last.keys[i] || static_cast<const __ZVName *>(t_key)->hash != t_last.hashes[i]))
        {
            t_outcome = ZVArrayTextsMade::kOtherKeys;
            break;
        }
        uint32_t t_length = t_text.length;
        // Else whether the text is kept inside its string and 24 bytes can be read from its start.
        bool t_whole = t_inline || (t_length - 1 < kZVStringInlineMaxLength &&
                                    size_t(p_readable_end - t_text.chars) >= 24);
        __ZVValue *t_record;
        ZVStringInlineWords t_words;
        if (kZVValueBlocks && t_whole && (t_free != nullptr || size_t(t_pool.end - t_next) >= kRecordSize))
        {
            if (!ZVStringLoadInlineWords(t_text.chars, t_length, t_words))
            {
                t_outcome = ZVArrayTextsMade::kNotASCII;
                break;
            }
            if (t_free != nullptr)
            {
                t_record = t_free;
                t_free = t_free->next;
                __builtin_prefetch(t_free, 1);
                t_taken_free++;
            }
            else
            {
                t_record = reinterpret_cast<__ZVValue *>(t_next);
                t_next += kRecordSize;
            }
            ZVStringFillInline(t_record, t_length, t_words);
        }
        else
        {
            t_pool.free = t_free;
            t_pool.free_count -= t_taken_free;
            t_pool.next = t_next;
            t_taken_free = 0;
            ZVStringRef t_string;
            bool t_made = t_whole ? ZVStringCreateInlineASCII(t_text.chars, t_length, t_string)
                                  : ZVStringCreateWithASCIIChars(t_text.chars, t_length, t_string);
            t_free = t_pool.free;
            t_next = t_pool.next;
            if (!t_made || t_string == nullptr)
            {
                t_outcome = t_made ? ZVArrayTextsMade::kNotASCII : ZVArrayTextsMade::kFailed;
                break;
            }
            t_record = t_string;
        }
        __ZVArrayEntry &t_entry = t_table[t_last.slots[i]];
        t_entry.key_word = t_last.key_words[i];
        t_entry.value_word = uint64_t(reinterpret_cast<uintptr_t>(t_record)) | t_last.value_tags[i];
        ZVValueRetainInPlace(t_key);
    }
    t_pool.free = t_free;
    t_pool.free_count -= t_taken_free;
    t_pool.next = t_next;
    // The array's record as s_create_mutable makes it and the stores leave it, written whole.
    ZVValueRef t_value = nullptr;
    if (t_outcome == ZVArrayTextsMade::kMade &&
        !ZVValueCreateUnfilled<kZVValueTypeCodeArray, sizeof(__ZVArray)>(t_value))
        t_outcome = ZVArrayTextsMade::kFailed;
    if (t_outcome != ZVArrayTextsMade::kMade)
    {
        s_unmake_texts_as_last_layout(i, t_table);
        return t_outcome;
    }
    __ZVArray *t_array = static_cast<__ZVArray *>(t_value);
    t_array->references = 1;
    t_array->flags = uint32_t(kZVValueTypeCodeArray) << kZVValueTypeCodeShift | kZVArrayFlagMutable |
                     kZVArrayFlagValuesImmutable | t_last.index;
    t_array->table = t_table;
    // The count's word, the padding after it included, as a cleared record has it.
    uint64_t t_count_word = p_count;
    static_assert(sizeof(__ZVArray) == 2 * sizeof(void *) + sizeof(t_count_word));
    memcpy(static_cast<void *>(&t_array->count), &t_count_word, sizeof(t_count_word));
    r_array = t_array;
    return ZVArrayTextsMade::kMade;
}

// Any other keys: the strings first, then the array of them, as the stores would make it.
[[gnu::noinline]] static bool s_create_texts_one_by_one(const ZVArrayKeyedText *p_texts, uint32_t p_count,
                                                       ZVArrayRef &r_array)
{
    ZVNameRef t_few_keys[kZVArrayLaidOutMostSlots];
    ZVValueRef t_few_values[kZVArrayLaidOutMostSlots];
    ZVNameRef *t_keys = t_few_keys;
    ZVValueRef *t_values = t_few_values;
    if (p_count > kZVArrayLaidOutMostSlots && !ZVMemoryNewArray(p_count, t_keys))
        return false;
    if (p_count > kZVArrayLaidOutMostSlots && !ZVMemoryNewArray(p_count, t_values))
    {
        ZVMemoryDeleteArray(t_keys);
        return false;
    }
    uint32_t t_count = 0;
    bool t_ok = true;
    for (; t_count < p_count; t_count++)
    {
        ZVStringRef t_string;
        t_ok = ZVStringCreateWithASCIIChars(p_texts[t_count].chars, p_texts[t_count].length, t_string);
        if (!t_ok || t_string == nullptr)
            break;
        t_keys[t_count] = ZVValueRetainInPlace(p_texts[t_count].key);
        t_values[t_count] = t_string;
    }
    // The array takes the references when it is made; they are given up otherwise.
    if (!t_ok || t_count != p_count || !ZVArrayCreateMutableTakingInTurn(true, t_keys, t_values, p_count, r_array))
    {
        t_ok = t_ok && t_count != p_count;
        for (uint32_t i = 0; i < t_count; i++)
        {
            ZVValueRelease(t_keys[i]);
            ZVValueRelease(t_values[i]);
        }
    }
    if (t_keys != t_few_keys)
    {
        ZVMemoryDeleteArray(t_keys);
        ZVMemoryDeleteArray(t_values);
    }
    return t_ok;
}

bool ZVArrayCreateMutableOfASCIITextsInTurn(const ZVArrayKeyedText *p_texts, uint32_t p_count,
                                            const char_t *p_readable_end, ZVArrayRef &r_array)
{
    r_array = nullptr;
    __ZVArray *t_array;
    ZVArrayTextsGiven t_texts = {p_texts};
    switch (s_create_texts_as_last_layout(t_texts, p_count, p_readable_end, t_array))
    {
    case ZVArrayTextsMade::kMade: r_array = t_array; return true;
    case ZVArrayTextsMade::kNotASCII: return true;
    case ZVArrayTextsMade::kFailed: return false;
    case ZVArrayTextsMade::kOtherKeys: break;
    }
    return s_create_texts_one_by_one(p_texts, p_count, r_array);
}

// The framed keys last found to be the last layout's, and the versions they were found at; whether all
// their frames lie in their first words.
struct ZVArrayFramedKnown
{
    const ZVArrayFramedKey *keys;
    uint32_t count;
    bool first_words;
    uint64_t version;
    uint64_t generation;
};
static thread_local ZVArrayFramedKnown s_framed_known = {};

bool ZVArrayCreateMutableOfFramedASCIITexts(const ZVArrayFramedKey *p_keys, uint32_t p_count, uint64_t p_version,
                                             const uint8_t *&x_at, const uint8_t *p_end, ZVArrayRef &r_array)
{
    r_array = nullptr;
    const ZVArrayFramedKnown &t_known = s_framed_known;
    bool t_is_known = p_version != 0 && t_known.keys == p_keys && t_known.count == p_count &&
                      t_known.version == p_version && t_known.generation == s_last_layout.generation;
    uintptr_t t_inline_last =
        size_t(p_end - x_at) >= kZVArrayFramedInlineReach ? uintptr_t(p_end - kZVArrayFramedInlineReach) : 0;
    ZVArrayTextsFramed<> t_texts = {p_keys, x_at, p_end, t_inline_last};
    ZVArrayTextsFramed<true> t_first_word_texts = {p_keys, x_at, p_end, t_inline_last};
    __ZVArray *t_array;
    const char_t *t_end = reinterpret_cast<const char_t *>(p_end);
    ZVArrayTextsMade t_made;
    if (t_is_known && t_known.first_words)
    {
        t_made = s_create_texts_as_last_layout<true>(t_first_word_texts, p_count, t_end, t_array);
        t_texts.at = t_first_word_texts.at;
    }
    else
        t_made = t_is_known ? s_create_texts_as_last_layout<true>(t_texts, p_count, t_end, t_array)
                            : s_create_texts_as_last_layout(t_texts, p_count, t_end, t_array);
    switch (t_made)
    {
    case ZVArrayTextsMade::kMade:
        if (!t_is_known && p_version != 0)
        {
            bool t_first_words = true;
            for (uint32_t i = 0; i < p_count; i++)
                t_first_words = t_first_words && p_keys[i].mask[1] == 0 && p_keys[i].words[1] == 0;
            s_framed_known = {p_keys, p_count, t_first_words, p_version, s_last_layout.generation};
        }
        r_array = t_array;
        x_at = t_texts.at;
        return true;
    case ZVArrayTextsMade::kFailed: return false;
    case ZVArrayTextsMade::kNotASCII:
    case ZVArrayTextsMade::kOtherKeys: return true;
    }
    return true;
}

// Every other run: the stores themselves, with the tables grown through cut from scratch slots.
static bool s_create_storing_one_by_one(bool p_case_sensitive, const ZVNameRef *p_keys, const ZVValueRef *p_values,
                                        uint32_t p_count, ZVArrayRef &r_array)
{
    // A missing value fails its store: that is told first, because the error thrown then is made while no
    // scratch is lent, so that no table of its making is cut from this frame's slots.
    for (uint32_t i = 0; i < p_count; i++)
        if (p_values[i] == nullptr)
            return s_throw_null_value();
    // Room for the tables of up to 52 keys (3, 7, 13, 23, 41 and 71 slots).
    constexpr uint32_t kScratchSlots = 160;
    __ZVArrayEntry t_slots[kScratchSlots];
    ZVArrayScratch t_scratch = {t_slots, 0, kScratchSlots};
    ZVArrayScratch *t_outer = s_scratch;
    s_scratch = &t_scratch;
    __ZVArray *t_array = nullptr;
    bool t_ok = s_create_mutable(t_array);
    for (uint32_t i = 0; t_ok && i < p_count; i++)
        t_ok = ZVArrayStoreValue(t_array, p_case_sensitive, p_keys[i], p_values[i]);
    // The table the array ends with moves to the heap.
    if (t_ok && t_scratch.Holds(t_array->table))
    {
        s_scratch = nullptr;
        uint32_t t_capacity = s_capacity(t_array);
        __ZVArrayEntry *t_table;
        t_ok = s_new_table(t_capacity, t_table);
        if (t_ok)
        {
            memcpy(static_cast<void *>(t_table), t_array->table, s_table_bytes(t_capacity));
            t_array->table = t_table;
        }
        s_scratch = &t_scratch;
    }
    // A failed array goes while its scratch tables are known for what they are.
    if (!t_ok && t_array != nullptr)
        ZVValueRelease(t_array);
    s_scratch = t_outer;
    if (!t_ok)
        return false;
    r_array = t_array;
    return true;
}

bool ZVArrayCreate(bool p_case_sensitive, const ZVNameRef *p_keys, const ZVValueRef *p_values,
                   uint32_t p_count, ZVArrayRef &r_array)
{
    if (p_count == 0)
    {
        r_array = ZVValueRetain(kZVEmptyArray);
        return true;
    }

    ZVArrayRef t_array;
    if (!ZVArrayCreateMutableStoringInTurn(p_case_sensitive, p_keys, p_values, p_count, t_array))
        return false;
    if (!ZVArrayCopyAndRelease(t_array, r_array))
    {
        ZVValueRelease(t_array);
        return false;
    }
    return true;
}

bool ZVArrayCopy(ZVArrayRef p_array, ZVArrayRef &r_copy)
{
    __ZVArray *t_array = s_record(p_array);
    if (!s_is_mutable(t_array))
    {
        r_copy = ZVValueRetain(p_array);
        return true;
    }
    if (s_is_indirect(t_array))
    {
        r_copy = ZVValueRetain(t_array->target);
        return true;
    }

    __ZVArray *t_shared;
    if (!s_share_contents(t_array, t_shared))
        return false;
    r_copy = ZVValueRetain(t_shared);
    return true;
}

bool ZVArrayCopyAndRelease(ZVArrayRef p_array, ZVArrayRef &r_copy)
{
    __ZVArray *t_array = s_record(p_array);
    if (!s_is_mutable(t_array))
    {
        r_copy = p_array;
        return true;
    }
    if (s_is_indirect(t_array))
    {
        r_copy = ZVValueRetain(t_array->target);
        ZVValueRelease(p_array);
        return true;
    }

    if (ZVValueGetRetainCount(p_array) == 1)
    {
        if (!s_make_values_immutable(t_array))
            return false;
        t_array->flags &= ~kZVArrayFlagMutable;
        r_copy = p_array;
        return true;
    }

    __ZVArray *t_shared;
    if (!s_share_contents(t_array, t_shared))
        return false;
    r_copy = ZVValueRetain(t_shared);
    ZVValueRelease(p_array);
    return true;
}

bool ZVArrayMutableCopy(ZVArrayRef p_array, ZVArrayRef &r_copy)
{
    __ZVArray *t_array = s_record(p_array);
    __ZVArray *t_shared;
    if (!s_is_mutable(t_array))
        t_shared = t_array;
    else if (s_is_indirect(t_array))
        t_shared = t_array->target;
    else if (!s_share_contents(t_array, t_shared))
        return false;

    __ZVArray *t_copy;
    if (!s_create_mutable(t_copy))
        return false;
    t_copy->target = ZVValueRetain(t_shared);
    t_copy->flags |= kZVArrayFlagIndirect;
    r_copy = t_copy;
    return true;
}

bool ZVArrayMutableCopyAndRelease(ZVArrayRef p_array, ZVArrayRef &r_copy)
{
    __ZVArray *t_array = s_record(p_array);
    // An interned array must stay immutable even when the caller holds its only reference: the uniquing
    // table still lists it.
    if (ZVValueGetRetainCount(p_array) == 1 && (t_array->flags & kZVValueFlagInterned) == 0)
    {
        t_array->flags |= kZVArrayFlagMutable;
        r_copy = p_array;
        return true;
    }

    if (!ZVArrayMutableCopy(p_array, r_copy))
        return false;
    ZVValueRelease(p_array);
    return true;
}

bool ZVArrayIsMutable(ZVArrayRef p_array)
{
    return s_is_mutable(s_record(p_array));
}

uint32_t ZVArrayGetCount(ZVArrayRef p_array)
{
    return s_contents(p_array)->count;
}

bool ZVArrayIsEmpty(ZVArrayRef p_array)
{
    return ZVArrayGetCount(p_array) == 0;
}

uint32_t ZVArrayGetCapacity(ZVArrayRef p_array)
{
    return s_capacity(s_contents(p_array));
}

bool ZVArrayIsIndirect(ZVArrayRef p_array)
{
    return s_is_indirect(s_record(p_array));
}

////////////////////////////////////////////////////////////////////////////////

static bool s_check_change(__ZVArray *p_array, uint32_t p_path_length)
{
    if (!s_is_mutable(p_array))
        return s_throw_immutable();
    if (p_path_length == 0)
        return ZVErrorThrowGeneric(ZVSTR("empty array key path"));
    return true;
}

bool ZVArrayFetchValueOnPath(ZVArrayRef p_array, bool p_case_sensitive, const ZVNameRef *p_path,
                             uint32_t p_path_length, ZVValueRef &r_value)
{
    if (p_path_length == 0)
        return false;

    ZVValueRef t_value = p_array;
    for (uint32_t i = 0; i < p_path_length; i++)
    {
        if (!s_is_array(t_value))
            return false;
        const __ZVArray *t_contents = s_contents(static_cast<ZVArrayRef>(t_value));
        uint32_t t_slot;
        if (!s_find(t_contents, p_case_sensitive, p_path[i], t_slot))
            return false;
        t_value = s_entry_value(t_contents->table[t_slot]);
    }
    r_value = t_value;
    return true;
}

// Puts a value, whose reference the entry takes over, in the entry found (or the free slot found) for the key.
// The old value is released only after the new one is held, so storing a value over itself is safe.
static void s_fill_entry(__ZVArray *x_array, __ZVArrayEntry *x_entry, bool p_found, ZVNameRef p_key,
                         ZVValueRef p_value)
{
    if (!s_is_own_immutable_copy(p_value))
        x_array->flags &= ~kZVArrayFlagValuesImmutable;
    if (p_found)
    {
        ZVValueRef t_old = s_entry_value(*x_entry);
        s_entry_set_value(*x_entry, p_value);
        ZVValueRelease(t_old);
    }
    else
    {
        s_entry_set(*x_entry, ZVValueRetainInPlace(p_key), static_cast<const __ZVName *>(p_key)->hash, p_value);
        x_array->count++;
    }
}

// Answers the record of the nested array an entry holds, first replacing it in its slot by a mutable copy
// when it is immutable, so that a change on a path can be made in it.
static bool s_descend_mutable(__ZVArray *x_array, __ZVArrayEntry *x_entry, __ZVArray *&r_nested)
{
    // The entry is to hold a mutable array.
    x_array->flags &= ~kZVArrayFlagValuesImmutable;
    ZVArrayRef t_nested = static_cast<ZVArrayRef>(s_entry_value(*x_entry));
    if (!s_is_mutable(s_record(t_nested)))
    {
        ZVArrayRef t_mutable;
        if (!ZVArrayMutableCopyAndRelease(t_nested, t_mutable))
            return false;
        s_entry_set_value(*x_entry, t_mutable);
        t_nested = t_mutable;
    }
    r_nested = s_record(t_nested);
    return true;
}

// The entry of the key in a direct array, or the slot a new key takes (the table grown first when it must
// be); false when the table cannot grow.
[[gnu::always_inline]] static inline bool s_find_for_store(__ZVArray *p_array, bool p_case_sensitive, ZVNameRef p_key,
                                                           bool &r_found, __ZVArrayEntry *&r_entry)
{
    uint32_t t_slot;
    r_found = s_find(p_array, p_case_sensitive, p_key, t_slot);
    if (!r_found && (t_slot == kZVArrayNoSlot || p_array->count >= s_load_limits[s_index(p_array)]))
    {
        if (!s_resize(p_array, 1))
            return false;
        s_find(p_array, p_case_sensitive, p_key, t_slot);
    }
    r_entry = &p_array->table[t_slot];
    return true;
}

// Follows the path into nested arrays, making the ones it lacks; each array on the way is mutable by the
// time it is changed (an immutable nested array is replaced in its slot by its mutable copy).
static bool s_store_on_path(__ZVArray *p_array, bool p_case_sensitive, const ZVNameRef *p_path,
                            uint32_t p_path_length, ZVValueRef p_value)
{
    __ZVArray *t_array = p_array;
    for (;;)
    {
        if (!s_resolve(t_array))
            return false;

        ZVNameRef t_key = p_path[0];
        bool t_found;
        __ZVArrayEntry *t_entry;
        if (!s_find_for_store(t_array, p_case_sensitive, t_key, t_found, t_entry))
            return false;
        if (p_path_length == 1)
        {
            s_fill_entry(t_array, t_entry, t_found, t_key, ZVValueRetainInPlace(p_value));
            return true;
        }

        if (t_found && s_is_array(s_entry_value(*t_entry)))
        {
            if (!s_descend_mutable(t_array, t_entry, t_array))
                return false;
            p_path++;
            p_path_length--;
            continue;
        }

        __ZVArray *t_nested;
        if (!s_create_mutable(t_nested))
            return false;
        if (!s_store_on_path(t_nested, p_case_sensitive, p_path + 1, p_path_length - 1, p_value))
        {
            ZVValueRelease(t_nested);
            return false;
        }
        s_fill_entry(t_array, t_entry, t_found, t_key, t_nested);
        return true;
    }
}

bool ZVArrayStoreValueOnPath(ZVArrayRef p_array, bool p_case_sensitive, const ZVNameRef *p_path,
                             uint32_t p_path_length, ZVValueRef p_value)
{
    if (!s_check_change(s_record(p_array), p_path_length))
        return false;
    if (p_value == nullptr)
        return s_throw_null_value();
    return s_store_on_path(s_record(p_array), p_case_sensitive, p_path, p_path_length, p_value);
}

bool ZVArrayRemoveValueOnPath(ZVArrayRef p_array, bool p_case_sensitive, const ZVNameRef *p_path,
                              uint32_t p_path_length)
{
    if (!s_check_change(s_record(p_array), p_path_length))
        return false;

    __ZVArray *t_array = s_record(p_array);
    for (;;)
    {
        if (!s_resolve(t_array))
            return false;

        uint32_t t_slot;
        if (!s_find(t_array, p_case_sensitive, p_path[0], t_slot))
            return true;

        __ZVArrayEntry *t_entry = &t_array->table[t_slot];
        if (p_path_length == 1)
        {
            s_release(s_entry_key(*t_entry));
            s_release(s_entry_value(*t_entry));
            s_entry_remove(*t_entry);
            t_array->count--;
            s_shrink_after_removal(t_array);
            return true;
        }

        if (!s_is_array(s_entry_value(*t_entry)))
            return true;
        if (!s_descend_mutable(t_array, t_entry, t_array))
            return false;
        p_path++;
        p_path_length--;
    }
}

bool ZVArrayFetchValueOnPath(ZVArrayRef p_array, bool p_case_sensitive, ZVSpan<const ZVNameRef> p_path,
                             ZVValueRef &r_value)
{
    return ZVArrayFetchValueOnPath(p_array, p_case_sensitive, p_path.data, static_cast<uint32_t>(p_path.size),
                                   r_value);
}

bool ZVArrayStoreValueOnPath(ZVArrayRef p_array, bool p_case_sensitive, ZVSpan<const ZVNameRef> p_path,
                             ZVValueRef p_value)
{
    return ZVArrayStoreValueOnPath(p_array, p_case_sensitive, p_path.data, static_cast<uint32_t>(p_path.size),
                                   p_value);
}

bool ZVArrayRemoveValueOnPath(ZVArrayRef p_array, bool p_case_sensitive, ZVSpan<const ZVNameRef> p_path)
{
    return ZVArrayRemoveValueOnPath(p_array, p_case_sensitive, p_path.data, static_cast<uint32_t>(p_path.size));
}

bool ZVArrayFetchValue(ZVArrayRef p_array, bool p_case_sensitive, ZVNameRef p_key, ZVValueRef &r_value)
{
    const __ZVArray *t_contents = s_contents(p_array);
    uint32_t t_slot;
    if (!s_find(t_contents, p_case_sensitive, p_key, t_slot))
        return false;
    r_value = s_entry_value(t_contents->table[t_slot]);
    return true;
}

// As a path of one key stores, without the walk along a path.
bool ZVArrayStoreValue(ZVArrayRef p_array, bool p_case_sensitive, ZVNameRef p_key, ZVValueRef p_value)
{
    __ZVArray *t_array = s_record(p_array);
    if (!s_is_mutable(t_array))
        return s_throw_immutable();
    if (p_value == nullptr)
        return s_throw_null_value();
    bool t_found;
    __ZVArrayEntry *t_entry;
    if (!s_resolve(t_array) || !s_find_for_store(t_array, p_case_sensitive, p_key, t_found, t_entry))
        return false;
    s_fill_entry(t_array, t_entry, t_found, p_key, ZVValueRetainInPlace(p_value));
    return true;
}

bool ZVArrayRemoveValue(ZVArrayRef p_array, bool p_case_sensitive, ZVNameRef p_key)
{
    return ZVArrayRemoveValueOnPath(p_array, p_case_sensitive, &p_key, 1);
}

bool ZVArrayFetchValueAtIndex(ZVArrayRef p_array, int32_t p_index, ZVValueRef &r_value)
{
    ZVNameRef t_key = ZVNameLookupIndex(p_index);
    return t_key != nullptr && ZVArrayFetchValue(p_array, true, t_key, r_value);
}

bool ZVArrayStoreValueAtIndex(ZVArrayRef p_array, int32_t p_index, ZVValueRef p_value)
{
    if (!s_is_mutable(s_record(p_array)))
        return s_throw_immutable();
    ZVNameRef t_key;
    if (!ZVNameCreateWithIndex(p_index, t_key))
        return false;
    bool t_success = ZVArrayStoreValue(p_array, true, t_key, p_value);
    ZVValueRelease(t_key);
    return t_success;
}

bool ZVArrayRemoveValueAtIndex(ZVArrayRef p_array, int32_t p_index)
{
    if (!s_is_mutable(s_record(p_array)))
        return s_throw_immutable();
    ZVNameRef t_key = ZVNameLookupIndex(p_index);
    return t_key == nullptr || ZVArrayRemoveValue(p_array, true, t_key);
}

void ZVArrayPrefetchKey(ZVArrayRef p_array, ZVNameRef p_key)
{
    const __ZVArray *t_contents = s_contents(p_array);
    uint32_t t_capacity = s_capacity(t_contents);
    if (t_capacity >= kZVArrayNextIndexPrefetchCapacity)
    {
        uint32_t t_hash = static_cast<const __ZVName *>(p_key)->hash;
        __builtin_prefetch(&t_contents->table[s_slot_of(t_hash, s_index(t_contents))]);
    }
}

static void s_prefetch_slot_of_hash(const void *p_contents, uint32_t p_hash)
{
    const __ZVArray *t_contents = static_cast<const __ZVArray *>(p_contents);
    __builtin_prefetch(&t_contents->table[s_slot_of(p_hash, s_index(t_contents))]);
}

bool ZVArrayCreateKey(ZVArrayRef p_array, ZVStringRef p_text, ZVNameRef &r_key)
{
    const __ZVArray *t_contents = s_contents(p_array);
    if (s_capacity(t_contents) < kZVArrayNextIndexPrefetchCapacity)
        return ZVNameCreate(p_text, r_key);
    return ZVNameCreateFetchingAhead(p_text, s_prefetch_slot_of_hash, t_contents, r_key);
}

bool ZVArrayCreateKeyWithNativeChars(ZVArrayRef p_array, const char_t *p_chars, uint32_t p_count, ZVNameRef &r_key)
{
    const __ZVArray *t_contents = s_contents(p_array);
    if (s_capacity(t_contents) < kZVArrayNextIndexPrefetchCapacity)
        return ZVNameCreateWithNativeChars(p_chars, p_count, r_key);
    return ZVNameCreateWithNativeCharsFetchingAhead(p_chars, p_count, s_prefetch_slot_of_hash, t_contents, r_key);
}

////////////////////////////////////////////////////////////////////////////////

bool ZVArrayApply(ZVArrayRef p_array, ZVArrayApplyCallback p_callback, void *p_context)
{
    const __ZVArray *t_contents = s_contents(p_array);
    uint32_t t_capacity = s_capacity(t_contents);
    for (uint32_t i = 0; i < t_capacity; i++)
    {
        const __ZVArrayEntry &t_entry = t_contents->table[i];
        if (s_is_live(t_entry) && !p_callback(p_context, p_array, s_entry_key(t_entry), s_entry_value(t_entry)))
            return false;
    }
    return true;
}

bool ZVArrayIterate(ZVArrayRef p_array, uint32_t &x_position, ZVNameRef &r_key, ZVValueRef &r_value)
{
    const __ZVArray *t_contents = s_contents(p_array);
    uint32_t t_capacity = s_capacity(t_contents);
    const __ZVArrayEntry *t_table = t_contents->table;
    for (uint32_t i = x_position; i < t_capacity; i++)
    {
        // The caller nearly always reads the key and the value it is given (the key's reference count,
        // the value's contents). In a large table they lie at random in memory, each a cache miss: those
        // of the entry a fixed number of slots further on are fetched as each slot is passed, so that every
        // entry's are fetched once, a few entries before it is given, however many empty slots lie between.
        s_prefetch_entry_ahead(t_table, t_capacity, i, true);
        const __ZVArrayEntry &t_entry = t_table[i];
        if (s_is_live(t_entry))
        {
            r_key = s_entry_key(t_entry);
            r_value = s_entry_value(t_entry);
            x_position = i + 1;
            return true;
        }
    }
    return false;
}

const ZVArraySlot *ZVArrayPeekSlots(ZVArrayRef p_array, uint32_t &r_capacity)
{
    const __ZVArray *t_contents = s_contents(p_array);
    r_capacity = s_capacity(t_contents);
    return r_capacity == 0 ? nullptr : reinterpret_cast<const ZVArraySlot *>(t_contents->table);
}

uint32_t ZVArrayIterateSome(ZVArrayRef p_array, uint32_t &x_position, ZVNameRef *r_keys, ZVValueRef *r_values,
                            uint32_t p_max)
{
    const __ZVArray *t_contents = s_contents(p_array);
    uint32_t t_capacity = s_capacity(t_contents);
    const __ZVArrayEntry *t_table = t_contents->table;
    uint32_t t_count = 0;
    uint32_t i = x_position;
    if (p_max == 0)
        return 0;
    // The caller reads the batch's keys and values once the walk is done: each entry found has them fetched
    // then, which is as far ahead as fetching a later slot's on the way and costs no look at that slot. The
    // walk stops at the entry that fills the batch.
    for (; i < t_capacity; i++)
    {
        const __ZVArrayEntry &t_entry = t_table[i];
        if (s_is_live(t_entry))
        {
            ZVNameRef t_key = s_entry_key(t_entry);
            ZVValueRef t_value = s_entry_value(t_entry);
            __builtin_prefetch(t_key);
            __builtin_prefetch(t_value);
            r_keys[t_count] = t_key;
            r_values[t_count] = t_value;
            if (++t_count == p_max)
            {
                x_position = i + 1;
                return t_count;
            }
        }
    }
    x_position = i;
    return t_count;
}

bool ZVArrayFetchMeetsOwnEntry(ZVArrayRef p_array, ZVArrayRef p_shared, bool p_case_sensitive, ZVNameRef p_key)
{
    if (s_is_mutable(s_record(p_shared)) || s_contents(p_array) != p_shared)
        return false;
    if (p_case_sensitive)
        return true;
    // As s_find decides: a class head with no members matches caselessly only itself.
    const __ZVName *t_key = static_cast<const __ZVName *>(p_key);
    return t_key->key == t_key && (t_key->next == nullptr || t_key->next->key != t_key);
}

bool ZVArrayConvertToProperList(ZVArrayRef p_array, ZVProperListRef &r_list)
{
    const __ZVArray *t_contents = s_contents(p_array);
    uint32_t t_count = t_contents->count;
    if (t_count > static_cast<uint32_t>(INT32_MAX))
    {
        r_list = nullptr;
        return true;
    }

    ZVValueRef *t_values = nullptr;
    if (!ZVMemoryNewArray(t_count, t_values))
        return false;

    // With count entries, finding every key 1 to count means the keys are exactly those.
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVNameRef t_key = ZVNameLookupIndex(static_cast<int32_t>(i + 1));
        uint32_t t_slot;
        if (t_key == nullptr || !s_find(t_contents, true, t_key, t_slot))
        {
            ZVMemoryDeleteArray(t_values);
            r_list = nullptr;
            return true;
        }
        t_values[i] = s_entry_value(t_contents->table[t_slot]);
    }

    bool t_success = ZVProperListCreate(t_values, t_count, r_list);
    ZVMemoryDeleteArray(t_values);
    return t_success;
}

////////////////////////////////////////////////////////////////////////////////

// The slot of the first live entry at or after p_slot, or the capacity.
static uint32_t s_next_live(const __ZVArray *p_contents, uint32_t p_slot)
{
    uint32_t t_capacity = s_capacity(p_contents);
    while (p_slot < t_capacity && !s_is_live(p_contents->table[p_slot]))
        p_slot++;
    return p_slot;
}

// Two nested arrays before their entries are compared, in the order of the value layer's equality: settled
// (r_equal says how) when they are one instance, when both are unique (equal ones are one instance), when
// they share one table, or when their counts differ.
static bool s_settle_pair(ZVArrayRef p_left, ZVArrayRef p_right, bool &r_equal)
{
    if (p_left == p_right)
        r_equal = true;
    else if (ZVValueIsUnique(p_left) && ZVValueIsUnique(p_right))
        r_equal = false;
    else if (s_contents(p_left) == s_contents(p_right))
        r_equal = true;
    else if (s_contents(p_left)->count != s_contents(p_right)->count)
        r_equal = false;
    else
        return false;
    return true;
}

bool ZVArrayIsEqualTo(ZVArrayRef p_left, ZVArrayRef p_right)
{
    // The top-level pair is compared whatever their uniqueness: the value layer has decided that already.
    if (s_contents(p_left) == s_contents(p_right))
        return true;
    if (s_contents(p_left)->count != s_contents(p_right)->count)
        return false;

    // Nested arrays are entered in place of a call: each level is a frame holding the next slot of the left.
    struct Frame
    {
        const __ZVArray *left;
        const __ZVArray *right;
        uint32_t slot;
    };
    ZVArrayWalkStack<Frame> t_stack;
    bool t_was_pending = ZVErrorIsPending();
    if (!t_stack.Push(Frame{s_contents(p_left), s_contents(p_right), 0}))
    {
        if (!t_was_pending)
            ZVErrorReset();
        return false;
    }
    while (!t_stack.IsEmpty())
    {
        Frame &t_frame = t_stack.Top();
        uint32_t t_slot = s_next_live(t_frame.left, t_frame.slot);
        if (t_slot >= s_capacity(t_frame.left))
        {
            t_stack.Pop();
            continue;
        }
        t_frame.slot = t_slot + 1;
        const __ZVArrayEntry &t_entry = t_frame.left->table[t_slot];
        uint32_t t_found;
        if (!s_find(t_frame.right, true, s_entry_key(t_entry), t_found))
            return false;
        ZVValueRef t_left = s_entry_value(t_entry), t_right = s_entry_value(t_frame.right->table[t_found]);
        if (!s_is_array(t_left) || !s_is_array(t_right))
        {
            if (!ZVValueIsEqualTo(t_left, t_right))
                return false;
            continue;
        }
        bool t_equal;
        if (s_settle_pair(static_cast<ZVArrayRef>(t_left), static_cast<ZVArrayRef>(t_right), t_equal))
        {
            if (!t_equal)
                return false;
            continue;
        }
        if (!t_stack.Push(Frame{s_contents(static_cast<ZVArrayRef>(t_left)),
                                s_contents(static_cast<ZVArrayRef>(t_right)), 0}))
        {
            // No memory for another level: this pair is compared by a call instead.
            if (!t_was_pending)
                ZVErrorReset();
            if (!ZVValueIsEqualTo(t_left, t_right))
                return false;
        }
    }
    return true;
}

uint32_t ZVArrayHash(ZVArrayRef p_array)
{
    return ZVArrayGetCount(p_array);
}

bool ZVArrayCopyDescription(ZVArrayRef p_array, ZVStringRef &r_description)
{
    const __ZVArray *t_contents = s_contents(p_array);
    if (t_contents->count == 0)
        return ZVStringFormat(r_description, "{}");

    ZVStringRef t_text;
    if (!ZVStringCreateMutable(0, t_text))
        return false;
    ZVAutoRelease<ZVStringRef> t_text_owner(t_text);

    // A nested array is described in place, as a level of the walk: "{key: value, key: {key: value}}".
    struct Frame
    {
        const __ZVArray *contents;
        uint32_t slot;
        bool first;
    };
    ZVArrayWalkStack<Frame> t_stack;
    if (!t_stack.Push(Frame{t_contents, 0, true}) || !ZVStringAppendFormat(t_text, "{"))
        return false;
    while (!t_stack.IsEmpty())
    {
        Frame &t_frame = t_stack.Top();
        uint32_t t_slot = s_next_live(t_frame.contents, t_frame.slot);
        if (t_slot >= s_capacity(t_frame.contents))
        {
            t_stack.Pop();
            if (!ZVStringAppendFormat(t_text, "}"))
                return false;
            continue;
        }
        t_frame.slot = t_slot + 1;
        const __ZVArrayEntry &t_entry = t_frame.contents->table[t_slot];
        if (!ZVStringAppendFormat(t_text, t_frame.first ? "%@: " : ", %@: ", s_entry_key(t_entry)))
            return false;
        t_frame.first = false;
        ZVValueRef t_value = s_entry_value(t_entry);
        if (s_is_array(t_value) && s_contents(static_cast<ZVArrayRef>(t_value))->count != 0)
        {
            if (!t_stack.Push(Frame{s_contents(static_cast<ZVArrayRef>(t_value)), 0, true}) ||
                !ZVStringAppendFormat(t_text, "{"))
                return false;
            continue;
        }
        ZVStringRef t_value_description;
        if (!ZVValueCopyDescription(t_value, t_value_description))
            return false;
        bool t_appended = ZVStringAppendFormat(t_text, "%@", t_value_description);
        ZVValueRelease(t_value_description);
        if (!t_appended)
            return false;
    }
    return ZVStringCopyAndRelease(t_text_owner.Take(), r_description);
}

////////////////////////////////////////////////////////////////////////////////

// How many regions of memory the release order tells apart: the keys' addresses are ordered by region, the
// regions spanning together from the lowest key to the highest, each a few pages to a few blocks wide.
constexpr uint32_t kZVArrayReleaseRegionCount = 1u << 16;

// What the release of a large table keeps of each live entry.
struct ZVArrayReleasePair
{
    ZVNameRef key;
    ZVValueRef value;
};

// The order of the pairs by the memory regions their keys lie in (within a region, as they were): a
// counting pass and a scatter of the pairs' places into r_order (room for p_count of them), a few steps per
// pair where a full sort took hundreds, and near enough to address order for the releases to walk memory
// forward. False, with nothing written, when the counts cannot be had.
static bool s_order_by_key_region(const ZVArrayReleasePair *p_pairs, uint32_t p_count, uint32_t *r_order)
{
    auto t_address = [](const ZVArrayReleasePair &p_pair) { return reinterpret_cast<uintptr_t>(p_pair.key); };
    uintptr_t t_lowest = UINTPTR_MAX, t_highest = 0;
    for (uint32_t i = 0; i < p_count; i++)
    {
        t_lowest = std::min(t_lowest, t_address(p_pairs[i]));
        t_highest = std::max(t_highest, t_address(p_pairs[i]));
    }
    uint32_t t_shift = 0;
    while (((t_highest - t_lowest) >> t_shift) >= kZVArrayReleaseRegionCount)
        t_shift++;

    uint32_t *t_starts = nullptr;
    bool t_was_pending = ZVErrorIsPending();
    if (p_count == 0 || !ZVMemoryNewArray(size_t(kZVArrayReleaseRegionCount) + 1, t_starts))
    {
        if (!t_was_pending)
            ZVErrorReset();
        return false;
    }
    for (uint32_t i = 0; i < p_count; i++)
        t_starts[((t_address(p_pairs[i]) - t_lowest) >> t_shift) + 1]++;
    for (uint32_t r = 1; r <= kZVArrayReleaseRegionCount; r++)
        t_starts[r] += t_starts[r - 1];
    for (uint32_t i = 0; i < p_count; i++)
        r_order[t_starts[(t_address(p_pairs[i]) - t_lowest) >> t_shift]++] = i;
    ZVMemoryDeleteArray(t_starts);
    return true;
}

static void s_array_destroy(ZVValueRef p_value)
{
    __ZVArray *t_array = static_cast<__ZVArray *>(p_value);
    if (s_is_indirect(t_array))
    {
        ZVValueRelease(t_array->target);
        return;
    }

    uint32_t t_capacity = s_capacity(t_array);
    __ZVArrayEntry *t_table = t_array->table;
    if (t_array->count < kZVArrayOrderedReleaseCount)
    {
        for (uint32_t i = 0; i < t_capacity; i++)
            if (s_is_live(t_table[i]))
            {
                ZVValueRelease(s_entry_key(t_table[i]));
                ZVValueRelease(s_entry_value(t_table[i]));
            }
        s_delete_table(t_table, t_capacity);
        return;
    }

    // A large table is released in the order of its keys' addresses, which is mostly the order in which
    // the keys and their values were made. In slot order every release is a cache miss, and the blocks
    // freed at random make the allocator's later merging of free blocks (which walks them in the order
    // they were freed) a miss per block as well: that merging was most of the cost of emptying an array
    // of a million keys. The table is going away, so it holds what the ordering needs: the key and value of
    // each live entry are gathered at its front (a pair takes the room of an entry, so none is overwritten
    // before it is read), and at most four of every five slots are live, so the order of the pairs' places
    // (a quarter of a pair each) fits behind them. A fresh list would be megabytes of new pages for each large release.
    char *t_bytes = reinterpret_cast<char *>(t_table);
    uint32_t t_live = 0;
    for (uint32_t i = 0; i < t_capacity; i++)
        if (s_is_live(t_table[i]))
        {
            ZVArrayReleasePair t_pair = {s_entry_key(t_table[i]), s_entry_value(t_table[i])};
            memcpy(t_bytes + size_t(t_live) * sizeof(ZVArrayReleasePair), &t_pair, sizeof(t_pair));
            t_live++;
        }
    static_assert(sizeof(ZVArrayReleasePair) <= sizeof(__ZVArrayEntry));
    ZVArrayReleasePair *t_pairs = reinterpret_cast<ZVArrayReleasePair *>(t_bytes);
    // Room for the order behind the pairs (which every large table has; the sort in place otherwise).
    size_t t_order_offset = size_t(t_live) * sizeof(ZVArrayReleasePair);
    uint32_t *t_order = t_order_offset + size_t(t_live) * sizeof(uint32_t) <= size_t(t_capacity) * sizeof(__ZVArrayEntry)
                            ? reinterpret_cast<uint32_t *>(t_bytes + t_order_offset)
                            : nullptr;
    if (t_order == nullptr || !s_order_by_key_region(t_pairs, t_live, t_order))
    {
        // No order to be had: the pairs themselves are sorted, and released as they then stand.
        std::sort(t_pairs, t_pairs + t_live, [](const ZVArrayReleasePair &p_left, const ZVArrayReleasePair &p_right) {
            return reinterpret_cast<uintptr_t>(p_left.key) < reinterpret_cast<uintptr_t>(p_right.key);
        });
        t_order = nullptr;
    }
    auto t_pair = [&](uint32_t p_place) -> const ZVArrayReleasePair & {
        return t_pairs[t_order != nullptr ? t_order[p_place] : p_place];
    };
    ZVNameTableDeferShrinking();
    for (uint32_t i = 0; i < t_live; i++)
    {
        // The pairs lie in slot order, at random against the keys' order: each is fetched furthest ahead, then
        // its name's record, then the name's place in the name table, which is at random as well (reading the
        // record when the place is wanted was a miss).
        if (t_order != nullptr && i + 3 * kZVArrayReleasePrefetchDistance < t_live)
            __builtin_prefetch(&t_pairs[t_order[i + 3 * kZVArrayReleasePrefetchDistance]]);
        if (i + 2 * kZVArrayReleasePrefetchDistance < t_live)
            __builtin_prefetch(t_pair(i + 2 * kZVArrayReleasePrefetchDistance).key);
        if (i + kZVArrayReleasePrefetchDistance < t_live)
        {
            ZVNamePrefetchForRelease(t_pair(i + kZVArrayReleasePrefetchDistance).key);
            __builtin_prefetch(t_pair(i + kZVArrayReleasePrefetchDistance).value);
        }
        ZVValueRelease(t_pair(i).key);
        ZVValueRelease(t_pair(i).value);
    }
    ZVNameTableResumeShrinking();
    s_delete_table(t_table, t_capacity);
}

static bool s_array_immutable_copy(ZVValueRef p_value, bool p_release, ZVValueRef &r_copy)
{
    ZVArrayRef t_copy;
    bool t_success = p_release ? ZVArrayCopyAndRelease(static_cast<ZVArrayRef>(p_value), t_copy)
                               : ZVArrayCopy(static_cast<ZVArrayRef>(p_value), t_copy);
    if (t_success)
        r_copy = t_copy;
    return t_success;
}

static bool s_array_is_equal_to(ZVValueRef p_left, ZVValueRef p_right)
{
    return ZVArrayIsEqualTo(static_cast<ZVArrayRef>(p_left), static_cast<ZVArrayRef>(p_right));
}

static uint32_t s_array_hash(ZVValueRef p_value)
{
    return ZVArrayHash(static_cast<ZVArrayRef>(p_value));
}

static bool s_array_copy_description(ZVValueRef p_value, ZVStringRef &r_description)
{
    return ZVArrayCopyDescription(static_cast<ZVArrayRef>(p_value), r_description);
}

static const ZVValueTypeOps s_array_ops = {
    s_array_destroy, s_array_immutable_copy, s_array_is_equal_to, s_array_hash, s_array_copy_description,
    nullptr,         nullptr,
};

bool ZVArrayInitialize()
{
    ZVValueSetTypeOps(kZVValueTypeCodeArray, &s_array_ops);
    ZVValueRef t_value;
    if (!ZVValueCreate(kZVValueTypeCodeArray, sizeof(__ZVArray), t_value))
        return false;
    kZVEmptyArray = static_cast<ZVArrayRef>(t_value);
    return true;
}

void ZVArrayFinalize()
{
    ZVValueRelease(kZVEmptyArray);
    kZVEmptyArray = nullptr;
}
