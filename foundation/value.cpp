// The value core: reference counts, the per-type free lists, the dispatch of the generic value calls and the
// uniquing table of interned values.
#include "foundation/value.h"

#include <cstdlib>

#include <sys/mman.h>

#include "foundation/custom_value.h"
#include "foundation/error.h"
#include "foundation/hash.h"
#include "foundation/memory.h"
#include "foundation/memory_private.h"
#include "foundation/string.h"
#include "foundation/string_format.h"
#include "foundation/typeinfo.h"
#include "foundation/typeinfo_private.h"
#include "foundation/value_private.h"

ZVValueRef kZVNull = nullptr;
ZVBooleanRef kZVTrue = nullptr;
ZVBooleanRef kZVFalse = nullptr;

// A removed entry keeps the probe chains through it intact.
ZVValueRef const kZVValueUniquingTombstone = reinterpret_cast<ZVValueRef>(~uintptr_t(0));

ZVValueBlockPool g_zv_value_block_pools[kZVValueBlockPoolCount] = {};

namespace
{
struct ZVValuePool
{
    ZVValueFreeRecord *first;
    uint32_t count;
};

constexpr uint32_t kZVValuePoolCodeCount = kZVValueBlockPoolCount;
constexpr uint32_t kZVValuePoolLimit = 32;

ZVValuePool *s_pools = nullptr;

constexpr size_t kZVValueBlockBytes = 64 * 1024;

// A block from the C library begins with the link to the block made before it.
struct ZVValueBlock
{
    ZVValueBlock *previous;
};

ZVValueBlock *s_last_block = nullptr;

// Blocks are cut in turn from one span of addresses reserved at the first block (no memory is taken until
// a page is touched), so that all records lie together: the release of a large array orders its keys by
// where they lie, which needs them within one span, not spread between the heap and far-off mappings. Past
// its first part, which small programs never leave, the span asks for large pages and is cut in blocks of
// one large page: a million keys and values then fault in a few hundred pages instead of tens of thousands,
// and reading them at random (a name chain, a release) does not miss the address translation cache at each
// record. Where the span cannot be had, blocks come from the C library as before.
constexpr size_t kZVValueSpanBytes = size_t(1) << 36;
constexpr size_t kZVValueLargePageBytes = size_t(2) << 20;
constexpr size_t kZVValueSmallPagedSpanBytes = size_t(8) << 20;
char *s_span_start = nullptr;
char *s_span_next = nullptr;
char *s_span_end = nullptr;
bool s_span_tried = false;

void ZVValueReserveSpan()
{
    s_span_tried = true;
    void *t_reserved = mmap(nullptr, kZVValueSpanBytes + kZVValueLargePageBytes, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (t_reserved == MAP_FAILED)
        return;
    uintptr_t t_start = (reinterpret_cast<uintptr_t>(t_reserved) + kZVValueLargePageBytes - 1) &
                        ~uintptr_t(kZVValueLargePageBytes - 1);
    s_span_start = reinterpret_cast<char *>(t_start);
    s_span_next = s_span_start;
    s_span_end = s_span_start + kZVValueSpanBytes;
}

// A new block for records: its start and end.
bool ZVValueBlockNew(char *&r_start, char *&r_end)
{
    if (!s_span_tried)
        ZVValueReserveSpan();
    if (s_span_next != nullptr)
    {
        size_t t_used = size_t(s_span_next - s_span_start);
        size_t t_bytes = t_used < kZVValueSmallPagedSpanBytes ? kZVValueBlockBytes : kZVValueLargePageBytes;
        // The advice is given when the first large block is cut, so that a small program makes no call for it.
        if (t_used == kZVValueSmallPagedSpanBytes)
            madvise(s_span_next, kZVValueSpanBytes - kZVValueSmallPagedSpanBytes, MADV_HUGEPAGE);
        if (size_t(s_span_end - s_span_next) >= t_bytes)
        {
            // The allocator's test hook is asked as it is for a block from the C library (of the small
            // size, so that a hook refusing only large tables goes on refusing them alone).
            if (ZVMemoryShouldFail(kZVValueBlockBytes))
                return ZVErrorThrowOutOfMemory();
            r_start = s_span_next;
            r_end = s_span_next + t_bytes;
            s_span_next += t_bytes;
            return true;
        }
    }
    void *t_memory;
    if (!ZVMemoryAllocate(kZVValueBlockBytes, t_memory))
        return false;
    // A block from the C library begins with the link to the one made before it, so that every such block
    // stays reachable.
    ZVValueBlock *t_block = static_cast<ZVValueBlock *>(t_memory);
    t_block->previous = s_last_block;
    s_last_block = t_block;
    r_start = static_cast<char *>(t_memory) + sizeof(ZVValueBlock);
    r_end = static_cast<char *>(t_memory) + kZVValueBlockBytes;
    return true;
}

// A record from the type's list, else the next one cut from its block (a new block when it is used up).
// Not zero-filled.
bool ZVValueBlockTake(ZVValueBlockPool &x_pool, size_t p_record_size, __ZVValue *&r_record)
{
    size_t t_size = (p_record_size + 7) & ~size_t(7);
    if (ZVValueTakeFromBlocks(x_pool, t_size, r_record))
        return true;
    if (!ZVValueBlockNew(x_pool.next, x_pool.end))
        return false;
    r_record = reinterpret_cast<__ZVValue *>(x_pool.next);
    x_pool.next += t_size;
    return true;
}

struct ZVUniquingSlot
{
    uint32_t hash;
    ZVValueRef value;
};


// Capacities are primes or near-primes, each with the load limit up to which it is chosen for a needed
// count; the table itself may fill completely before it grows.
constexpr uint32_t kZVUniquingCapacities[] = {
    0,        3,        7,         13,        23,        41,        71,        127,       191,
    251,      383,      631,       1087,      1723,      2803,      4523,      7351,      11959,
    19447,    31231,    50683,     81919,     132607,    214519,    346607,    561109,    907759,
    1468927,  2376191,  3845119,   6221311,   10066421,  16287743,  26354171,  42641881,  68996069,
    111638519, 180634607, 292272623, 472907251, 4294967295u,
};

constexpr uint32_t kZVUniquingLoadLimits[] = {
    0,        3,        6,         11,        19,        32,        52,        85,        118,
    155,      237,      390,       672,       1065,      1732,      2795,      4543,      7391,
    12019,    19302,    31324,     50629,     81956,     132580,    214215,    346784,    561026,
    907847,   1468567,  2376414,   3844982,   6221390,   10066379,  16287773,  26354132,  42641916,
    68996399, 111638327, 180634415, 292272755, 4294967295u,
};

constexpr uint32_t kZVUniquingIndexCount = sizeof(kZVUniquingCapacities) / sizeof(kZVUniquingCapacities[0]);
static_assert(kZVUniquingIndexCount == 41);
static_assert(sizeof(kZVUniquingLoadLimits) == sizeof(kZVUniquingCapacities));

ZVUniquingSlot *s_uniquing_slots = nullptr;
uint32_t s_uniquing_count = 0;
uint8_t s_uniquing_index = 0;

const ZVValueTypeOps *s_type_ops[16] = {};

uint32_t ZVUniquingCapacity()
{
    return kZVUniquingCapacities[s_uniquing_index];
}

const ZVValueTypeOps *ZVValueOps(ZVValueRef p_value)
{
    return s_type_ops[ZVValueGetTypeCode(p_value)];
}

// The probe of interning: the slot holding v or a value equal to it, else the first tombstone before the
// first empty slot, else that empty slot; null when the table is full of other live values.
ZVUniquingSlot *ZVUniquingTableFindSlot(ZVValueRef p_value, uint32_t p_hash)
{
    uint32_t t_capacity = ZVUniquingCapacity();
    if (t_capacity == 0)
        return nullptr;
    ZVUniquingSlot *t_tombstone = nullptr;
    uint32_t t_index = p_hash % t_capacity;
    for (uint32_t i = 0; i < t_capacity; i++)
    {
        ZVUniquingSlot *t_slot = &s_uniquing_slots[t_index];
        if (t_slot->value == p_value)
            return t_slot;
        if (t_slot->value == nullptr)
            return t_tombstone != nullptr ? t_tombstone : t_slot;
        if (t_slot->value == kZVValueUniquingTombstone)
        {
            if (t_tombstone == nullptr)
                t_tombstone = t_slot;
        }
        else if (t_slot->hash == p_hash && ZVValueIsEqualTo(t_slot->value, p_value))
            return t_slot;
        t_index = t_index + 1 == t_capacity ? 0 : t_index + 1;
    }
    return t_tombstone;
}

ZVUniquingSlot *ZVUniquingTableFindEmptySlot(uint32_t p_hash)
{
    uint32_t t_capacity = ZVUniquingCapacity();
    if (t_capacity == 0)
        return nullptr;
    uint32_t t_index = p_hash % t_capacity;
    for (uint32_t i = 0; i < t_capacity; i++)
    {
        if (s_uniquing_slots[t_index].value == nullptr)
            return &s_uniquing_slots[t_index];
        t_index = t_index + 1 == t_capacity ? 0 : t_index + 1;
    }
    return nullptr;
}

bool ZVUniquingTableResize(int32_t p_extra)
{
    uint8_t t_new_index = s_uniquing_index;
    if (p_extra != 0)
    {
        uint64_t t_needed = uint64_t(s_uniquing_count) + uint64_t(p_extra > 0 ? p_extra : 0);
        if (t_needed == 0)
            t_new_index = 0;
        else
        {
            t_new_index = ZVValueUniquingIndexForCount(t_needed);
            if (t_new_index == kZVUniquingIndexCount)
                return ZVErrorThrowOutOfMemory();
        }
    }

    uint32_t t_new_capacity = kZVUniquingCapacities[t_new_index];
    ZVUniquingSlot *t_new_slots = nullptr;
    if (t_new_capacity != 0 && !ZVMemoryNewArray(size_t(t_new_capacity), t_new_slots))
        return false;

    uint32_t t_old_capacity = ZVUniquingCapacity();
    for (uint32_t i = 0; i < t_old_capacity; i++)
    {
        ZVUniquingSlot &t_old = s_uniquing_slots[i];
        if (t_old.value == nullptr || t_old.value == kZVValueUniquingTombstone)
            continue;
        // The new capacity holds at least the live count, so an empty slot exists.
        uint32_t t_index = t_old.hash % t_new_capacity;
        while (t_new_slots[t_index].value != nullptr)
            t_index = t_index + 1 == t_new_capacity ? 0 : t_index + 1;
        t_new_slots[t_index] = t_old;
    }

    ZVMemoryDeleteArray(s_uniquing_slots);
    s_uniquing_slots = t_new_slots;
    s_uniquing_index = t_new_index;
    return true;
}

void ZVUniquingTableRemove(ZVValueRef p_value)
{
    uint32_t t_capacity = ZVUniquingCapacity();
    if (t_capacity == 0)
        return;
    uint32_t t_index = ZVValueHash(p_value) % t_capacity;
    for (uint32_t i = 0; i < t_capacity; i++)
    {
        ZVUniquingSlot &t_slot = s_uniquing_slots[t_index];
        if (t_slot.value == nullptr)
            return;
        if (t_slot.value == p_value)
        {
            t_slot.hash = 0;
            t_slot.value = kZVValueUniquingTombstone;
            ZVValueHeader(p_value)->flags &= ~kZVValueFlagInterned;
            s_uniquing_count--;
            return;
        }
        t_index = t_index + 1 == t_capacity ? 0 : t_index + 1;
    }
}

bool ZVUniquingSlotIsLive(const ZVUniquingSlot *p_slot)
{
    return p_slot->value != nullptr && p_slot->value != kZVValueUniquingTombstone;
}

// The slot for the value: the one holding it or an equal value, else a free one, growing the table when
// every slot is live. Null (with an error pending) when no slot can be had.
ZVUniquingSlot *ZVUniquingTableTakeSlot(ZVValueRef p_value, uint32_t p_hash)
{
    ZVUniquingSlot *t_slot = ZVUniquingTableFindSlot(p_value, p_hash);
    if (t_slot != nullptr)
        return t_slot;
    if (!ZVUniquingTableResize(1))
        return nullptr;
    t_slot = ZVUniquingTableFindEmptySlot(p_hash);
    if (t_slot == nullptr)
        ZVErrorThrowOutOfMemory();
    return t_slot;
}

bool ZVValueInterWithRelease(ZVValueRef p_value, bool p_release, ZVValueRef &r_unique)
{
    if (ZVValueIsUnique(p_value))
    {
        r_unique = p_release ? p_value : ZVValueRetain(p_value);
        return true;
    }

    uint32_t t_hash = ZVValueHash(p_value);
    ZVUniquingSlot *t_slot = ZVUniquingTableTakeSlot(p_value, t_hash);
    if (t_slot == nullptr)
        return false;

    if (ZVUniquingSlotIsLive(t_slot))
    {
        ZVValueRef t_unique = ZVValueRetain(t_slot->value);
        if (p_release && t_unique != p_value)
            ZVValueRelease(p_value);
        r_unique = t_unique;
        return true;
    }

    ZVUniquingSlot *t_slots_before = s_uniquing_slots;
    ZVValueRef t_copy;
    if (!ZVValueImmutableCopy(p_value, p_release, t_copy))
        return false;
    // Making the copy may itself have interned values and moved the table: then look again.
    if (s_uniquing_slots != t_slots_before || ZVUniquingSlotIsLive(t_slot))
    {
        t_slot = ZVUniquingTableTakeSlot(t_copy, t_hash);
        if (t_slot == nullptr)
        {
            ZVValueRelease(t_copy);
            return false;
        }
        if (ZVUniquingSlotIsLive(t_slot))
        {
            ZVValueRef t_unique = ZVValueRetain(t_slot->value);
            ZVValueRelease(t_copy);
            r_unique = t_unique;
            return true;
        }
    }

    ZVValueHeader(t_copy)->flags |= kZVValueFlagInterned;
    s_uniquing_count++;
    t_slot->hash = t_hash;
    t_slot->value = t_copy;
    r_unique = t_copy;
    return true;
}

// Descriptions of the codes whose form does not depend on a type's contents.
bool ZVValueDefaultDescription(ZVValueRef p_value, ZVStringRef &r_description)
{
    switch (ZVValueGetTypeCode(p_value))
    {
    case kZVValueTypeCodeNull:
        return ZVStringCreateWithCString("<null>", r_description);
    case kZVValueTypeCodeBoolean:
        r_description = ZVValueRetain(p_value == kZVTrue ? kZVTrueString : kZVFalseString);
        return true;
    case kZVValueTypeCodeString:
        return ZVStringFormat(r_description, "\"%@\"", p_value);
    case kZVValueTypeCodeCustom:
        return ZVStringFormat(r_description, "<custom: %p>", p_value);
    case kZVValueTypeCodeHandler:
        return ZVStringCreateWithCString("<handler>", r_description);
    case kZVValueTypeCodeForeignValue:
        return ZVStringFormat(r_description, "<foreign: %p>", p_value);
    default:
        // Records, and types that never registered a description, have none: an answer, not an error.
        return false;
    }
}

uint32_t ZVNullHash(ZVValueRef)
{
    return 0xDEADBEEFu;
}

uint32_t ZVBooleanHash(ZVValueRef p_value)
{
    return p_value == kZVTrue ? 0xFEEDBEEFu : 0xDEADFEEDu;
}

const ZVValueTypeOps kZVNullOps = {
    nullptr, nullptr, nullptr, ZVNullHash, ZVValueDefaultDescription, nullptr, nullptr,
};

const ZVValueTypeOps kZVBooleanOps = {
    nullptr, nullptr, nullptr, ZVBooleanHash, ZVValueDefaultDescription, nullptr, nullptr,
};
} // namespace

uint8_t ZVValueUniquingIndexForCount(uint64_t p_count)
{
    if (p_count == 0)
        return 0;
    uint8_t t_index = 1;
    while (t_index < kZVUniquingIndexCount && kZVUniquingLoadLimits[t_index] < p_count)
        t_index++;
    return t_index;
}

uint32_t ZVValueUniquingCapacityAtIndex(uint8_t p_index)
{
    return p_index < kZVUniquingIndexCount ? kZVUniquingCapacities[p_index] : 0;
}

uint32_t ZVValueUniquingLoadLimitAtIndex(uint8_t p_index)
{
    return p_index < kZVUniquingIndexCount ? kZVUniquingLoadLimits[p_index] : 0;
}

uint32_t ZVValueGetPoolCount(ZVValueTypeCode p_code)
{
    if (ZVValueCodeUsesBlocks(p_code))
        return g_zv_value_block_pools[p_code].free_count;
    return p_code < kZVValuePoolCodeCount && s_pools != nullptr ? s_pools[p_code].count : 0;
}

uint32_t ZVValueGetUniquingCount()
{
    return s_uniquing_count;
}

uint32_t ZVValueGetUniquingCapacity()
{
    return ZVUniquingCapacity();
}

ZVValueRef ZVValueGetUniquingSlot(uint32_t p_index)
{
    return p_index < ZVUniquingCapacity() ? s_uniquing_slots[p_index].value : nullptr;
}

ZVRange ZVRangeMakeFromBounds(uint32_t p_start, uint32_t p_end)
{
    if (p_start <= p_end)
        return ZVRange{p_start, p_end - p_start};
    return ZVRange{p_end, 0};
}

void ZVValueSetTypeOps(ZVValueTypeCode p_code, const ZVValueTypeOps *p_ops)
{
    s_type_ops[p_code & 15] = p_ops;
}

namespace
{
// Zeroes a record cut from a block, which spans whole words (its size rounded up): word by word, inline (a
// call to the C library for a few words cost as much as taking the record).
inline void ZVValueZeroBlockRecord(__ZVValue *x_record, size_t p_record_size)
{
    uint64_t *t_words = reinterpret_cast<uint64_t *>(x_record);
    switch ((p_record_size + 7) / 8)
    {
    case 8:
        t_words[7] = 0;
        [[fallthrough]];
    case 7:
        t_words[6] = 0;
        [[fallthrough]];
    case 6:
        t_words[5] = 0;
        [[fallthrough]];
    case 5:
        t_words[4] = 0;
        [[fallthrough]];
    case 4:
        t_words[3] = 0;
        [[fallthrough]];
    case 3:
        t_words[2] = 0;
        [[fallthrough]];
    case 2:
        t_words[1] = 0;
        t_words[0] = 0;
        break;
    default:
        __builtin_memset(static_cast<void *>(x_record), 0, p_record_size);
        break;
    }
}

inline void ZVValueSetHeader(__ZVValue *x_record, ZVValueTypeCode p_code)
{
    x_record->references = 1;
    x_record->flags = uint32_t(p_code) << kZVValueTypeCodeShift;
}

// Every creation but a record from a block type's list or the rest of its block: a new block, the small
// pools of the other types, the C library.
[[gnu::noinline]] bool ZVValueCreateSlow(ZVValueTypeCode p_code, size_t p_record_size, ZVValueRef &r_value)
{
    __ZVValue *t_record = nullptr;
    if (ZVValueCodeUsesBlocks(p_code))
    {
        if (!ZVValueBlockTake(g_zv_value_block_pools[p_code], p_record_size, t_record))
            return false;
        ZVValueZeroBlockRecord(t_record, p_record_size);
    }
    else if (p_code < kZVValuePoolCodeCount && s_pools != nullptr && s_pools[p_code].count != 0)
    {
        ZVValuePool &t_pool = s_pools[p_code];
        ZVValueFreeRecord *t_free = t_pool.first;
        t_pool.first = t_free->next;
        t_pool.count--;
        t_record = t_free;
        __builtin_memset(static_cast<void *>(t_record), 0, p_record_size);
    }
    else if (!ZVMemoryNew(p_record_size, t_record))
        return false;

    ZVValueSetHeader(t_record, p_code);
    r_value = t_record;
    return true;
}
} // namespace

bool ZVValueCreateOutOfLine(ZVValueTypeCode p_code, size_t p_record_size, ZVValueRef &r_value)
{
    if (p_record_size < sizeof(ZVValueFreeRecord))
        p_record_size = sizeof(ZVValueFreeRecord);

    // The common case, kept short: the next record of a block type, from its list or its current block.
    if (ZVValueCodeUsesBlocks(p_code))
    {
        ZVValueBlockPool &t_pool = g_zv_value_block_pools[p_code];
        __ZVValue *t_record;
        if (t_pool.free != nullptr)
        {
            ZVValueFreeRecord *t_free = t_pool.free;
            t_pool.free = t_free->next;
            t_pool.free_count--;
            // The list is a chain through the records: the next one's link is fetched now, so that taking
            // it later does not wait for memory released long ago.
            if (t_pool.free != nullptr)
                __builtin_prefetch(t_pool.free, 1);
            t_record = t_free;
        }
        else
        {
            size_t t_size = (p_record_size + 7) & ~size_t(7);
            if (size_t(t_pool.end - t_pool.next) < t_size)
                return ZVValueCreateSlow(p_code, p_record_size, r_value);
            t_record = reinterpret_cast<__ZVValue *>(t_pool.next);
            t_pool.next += t_size;
        }
        ZVValueZeroBlockRecord(t_record, p_record_size);
        ZVValueSetHeader(t_record, p_code);
        r_value = t_record;
        return true;
    }
    return ZVValueCreateSlow(p_code, p_record_size, r_value);
}

// Containers hold containers to any depth (an array nested 100,000 deep): a container released while
// another is being destroyed waits on this list instead of being destroyed inside it, so that destroying
// never recurses per level. Per thread, as the values a thread makes are its own.
namespace
{
struct ZVValueDestroyQueue
{
    bool active = false;
    ZVValueRef *pending = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
};
thread_local ZVValueDestroyQueue s_destroy_queue;

bool IsContainerCode(ZVValueTypeCode p_code)
{
    return p_code == kZVValueTypeCodeArray || p_code == kZVValueTypeCodeList ||
           p_code == kZVValueTypeCodeProperList || p_code == kZVValueTypeCodeRecord ||
           p_code == kZVValueTypeCodeError;
}

// False when the list cannot grow: the caller then destroys the value at once.
bool Defer(ZVValueDestroyQueue &x_queue, ZVValueRef p_value)
{
    if (x_queue.count == x_queue.capacity)
    {
        uint32_t t_capacity = x_queue.capacity == 0 ? 64 : x_queue.capacity * 2;
        void *t_grown = nullptr;
        if (!ZVMemoryReallocate(x_queue.pending, size_t(t_capacity) * sizeof(ZVValueRef), t_grown))
            return false;
        x_queue.pending = static_cast<ZVValueRef *>(t_grown);
        x_queue.capacity = t_capacity;
    }
    x_queue.pending[x_queue.count++] = p_value;
    return true;
}

void DestroyOne(ZVValueRef p_value);
void DestroyOther(ZVValueRef p_value);
} // namespace

void ZVValueDestroy(ZVValueRef p_value)
{
    // Numbers, names and strings (most releases, a million at a time when a large array goes) straight back
    // to their type's list, as DestroyOne puts them there. An array holds others, so it goes through the
    // queue of nested containers below.
    __ZVValue *t_header = ZVValueHeader(p_value);
    ZVValueTypeCode t_code = ZVValueGetTypeCode(p_value);
    if (ZVValueCodeUsesBlocks(t_code) && t_code != kZVValueTypeCodeArray)
    {
        if ((t_header->flags & kZVValueFlagInterned) != 0 && t_code != kZVValueTypeCodeName)
            ZVUniquingTableRemove(p_value);
        const ZVValueTypeOps *t_ops = s_type_ops[t_code];
        if (t_ops != nullptr && t_ops->destroy != nullptr)
            t_ops->destroy(p_value);
        ZVValueBlockPool &t_pool = g_zv_value_block_pools[t_code];
        ZVValueFreeRecord *t_free = static_cast<ZVValueFreeRecord *>(t_header);
        t_free->next = t_pool.free;
        t_pool.free = t_free;
        t_pool.free_count++;
        return;
    }
    DestroyOther(p_value);
}

namespace
{
// ZVValueDestroy for the types whose records do not come from blocks: apart, so that the short path above
// saves no registers for the queue of nested containers.
[[gnu::noinline]] void DestroyOther(ZVValueRef p_value)
{
    ZVValueTypeCode t_code = ZVValueGetTypeCode(p_value);
    ZVValueDestroyQueue &t_queue = s_destroy_queue;
    if (!IsContainerCode(t_code))
    {
        DestroyOne(p_value);
        return;
    }
    if (t_queue.active)
    {
        if (!Defer(t_queue, p_value))
            DestroyOne(p_value);
        return;
    }
    t_queue.active = true;
    DestroyOne(p_value);
    while (t_queue.count > 0)
        DestroyOne(t_queue.pending[--t_queue.count]);
    t_queue.active = false;
    // A deep release leaves a large list behind: it is not kept.
    if (t_queue.capacity > 4096)
    {
        ZVMemoryDeallocate(t_queue.pending);
        t_queue.pending = nullptr;
        t_queue.capacity = 0;
    }
}
} // namespace

namespace
{
void DestroyOne(ZVValueRef p_value)
{
    __ZVValue *t_header = ZVValueHeader(p_value);
    ZVValueTypeCode t_code = ZVValueGetTypeCode(p_value);

    // Names keep their own table.
    if ((t_header->flags & kZVValueFlagInterned) != 0 && t_code != kZVValueTypeCodeName)
        ZVUniquingTableRemove(p_value);

    const ZVValueTypeOps *t_ops = s_type_ops[t_code];
    if (t_ops != nullptr && t_ops->destroy != nullptr)
        t_ops->destroy(p_value);

    if (ZVValueCodeUsesBlocks(t_code))
    {
        ZVValueBlockPool &t_pool = g_zv_value_block_pools[t_code];
        ZVValueFreeRecord *t_free = static_cast<ZVValueFreeRecord *>(t_header);
        t_free->next = t_pool.free;
        t_pool.free = t_free;
        t_pool.free_count++;
        return;
    }
    if (t_code < kZVValuePoolCodeCount && s_pools != nullptr && s_pools[t_code].count < kZVValuePoolLimit)
    {
        ZVValuePool &t_pool = s_pools[t_code];
        ZVValueFreeRecord *t_free = static_cast<ZVValueFreeRecord *>(t_header);
        t_free->next = t_pool.first;
        t_pool.first = t_free;
        t_pool.count++;
        return;
    }
    ZVMemoryDelete(t_header);
}
} // namespace

ZVValueRef ZVValueRetain(ZVValueRef p_value)
{
    return ZVValueRetainInPlace(p_value);
}

void ZVValueRelease(ZVValueRef p_value)
{
    if (p_value == nullptr)
        return;
    __ZVValue *t_header = ZVValueHeader(p_value);
    if (t_header->references == 1)
        ZVValueDestroy(p_value);
    else
        t_header->references--;
}

uint32_t ZVValueGetRetainCount(ZVValueRef p_value)
{
    return ZVValueHeader(p_value)->references;
}

ZVValueTypeCode ZVValueGetTypeCode(ZVValueRef p_value)
{
    return ZVValueTypeCodeInPlace(p_value);
}

ZVTypeInfoRef ZVValueGetTypeInfo(ZVValueRef p_value)
{
    // Values of the built-in codes (and type infos, which have no type of their own to answer with) carry
    // no type info; their code names it. Every other record holds its own.
    ZVValueTypeCode t_code = ZVValueGetTypeCode(p_value);
    if (t_code <= kZVValueTypeCodeProperList || t_code == kZVValueTypeCodeTypeInfo)
        return ZVTypeInfoForTypeCode(t_code);
    return static_cast<__ZVTypedValue *>(ZVValueHeader(p_value))->type;
}

bool ZVValueIsMutable(ZVValueRef p_value)
{
    // Only custom values answer through the generic call; the other types have their own IsMutable.
    if (ZVValueGetTypeCode(p_value) != kZVValueTypeCodeCustom)
        return false;
    const ZVValueTypeOps *t_ops = ZVValueOps(p_value);
    return t_ops != nullptr && t_ops->is_mutable != nullptr && t_ops->is_mutable(p_value);
}

bool ZVValueImmutableCopy(ZVValueRef p_value, bool p_release, ZVValueRef &r_copy)
{
    const ZVValueTypeOps *t_ops = ZVValueOps(p_value);
    if (t_ops != nullptr && t_ops->immutable_copy != nullptr)
        return t_ops->immutable_copy(p_value, p_release, r_copy);
    r_copy = p_release ? p_value : ZVValueRetain(p_value);
    return true;
}

bool ZVValueCopy(ZVValueRef p_value, ZVValueRef &r_copy)
{
    return ZVValueImmutableCopy(p_value, false, r_copy);
}

bool ZVValueCopyAndRelease(ZVValueRef p_value, ZVValueRef &r_copy)
{
    return ZVValueImmutableCopy(p_value, true, r_copy);
}

static bool ZVValueMutableCopyWithRelease(ZVValueRef p_value, bool p_release, ZVValueRef &r_copy)
{
    // Mutable copies of the built-in types are made through each type's own MutableCopy call.
    if (ZVValueGetTypeCode(p_value) != kZVValueTypeCodeCustom)
        return false;
    const ZVValueTypeOps *t_ops = ZVValueOps(p_value);
    if (t_ops == nullptr || t_ops->mutable_copy == nullptr)
        return false;
    return t_ops->mutable_copy(p_value, p_release, r_copy);
}

bool ZVValueMutableCopy(ZVValueRef p_value, ZVValueRef &r_copy)
{
    return ZVValueMutableCopyWithRelease(p_value, false, r_copy);
}

bool ZVValueMutableCopyAndRelease(ZVValueRef p_value, ZVValueRef &r_copy)
{
    return ZVValueMutableCopyWithRelease(p_value, true, r_copy);
}

bool ZVValueIsEqualTo(ZVValueRef p_left, ZVValueRef p_right)
{
    if (p_left == p_right)
        return true;
    if (ZVValueGetTypeCode(p_left) != ZVValueGetTypeCode(p_right))
        return false;
    // Equal unique values are one instance.
    if (ZVValueIsUnique(p_left) && ZVValueIsUnique(p_right))
        return false;
    const ZVValueTypeOps *t_ops = ZVValueOps(p_left);
    if (t_ops == nullptr || t_ops->is_equal_to == nullptr)
        return false;
    return t_ops->is_equal_to(p_left, p_right);
}

uint32_t ZVValueHash(ZVValueRef p_value)
{
    const ZVValueTypeOps *t_ops = ZVValueOps(p_value);
    if (t_ops != nullptr && t_ops->hash != nullptr)
        return t_ops->hash(p_value);
    return ZVHashPointer(p_value);
}

bool ZVValueCopyDescription(ZVValueRef p_value, ZVStringRef &r_description)
{
    const ZVValueTypeOps *t_ops = ZVValueOps(p_value);
    if (t_ops != nullptr && t_ops->copy_description != nullptr)
        return t_ops->copy_description(p_value, r_description);
    return ZVValueDefaultDescription(p_value, r_description);
}

bool ZVValueIsUnique(ZVValueRef p_value)
{
    ZVValueTypeCode t_code = ZVValueGetTypeCode(p_value);
    if (t_code == kZVValueTypeCodeNull || t_code == kZVValueTypeCodeBoolean || t_code == kZVValueTypeCodeName)
        return true;
    if ((ZVValueHeader(p_value)->flags & kZVValueFlagInterned) != 0)
        return true;
    if (t_code == kZVValueTypeCodeCustom)
    {
        const ZVCustomTypeCallbacks *t_callbacks = ZVValueGetCustomCallbacks(p_value);
        return t_callbacks != nullptr && (t_callbacks->flags & kZVCustomTypeFlagUnique) != 0;
    }
    return false;
}

bool ZVValueInter(ZVValueRef p_value, ZVValueRef &r_unique)
{
    return ZVValueInterWithRelease(p_value, false, r_unique);
}

bool ZVValueInterAndRelease(ZVValueRef p_value, ZVValueRef &r_unique)
{
    return ZVValueInterWithRelease(p_value, true, r_unique);
}

void ZVValueLog(ZVValueRef p_value)
{
    // This build writes no log; the description is still formed so that describing stays exercised.
    ZVStringRef t_description;
    if (ZVValueCopyDescription(p_value, t_description))
        ZVValueRelease(t_description);
}

bool ZVBooleanCreateWithBool(bool p_flag, ZVBooleanRef &r_boolean)
{
    r_boolean = ZVValueRetain(p_flag ? kZVTrue : kZVFalse);
    return true;
}

bool ZVValueInitialize()
{
    if (!ZVMemoryNewArray(size_t(kZVValuePoolCodeCount), s_pools))
        return false;

    ZVValueSetTypeOps(kZVValueTypeCodeNull, &kZVNullOps);
    ZVValueSetTypeOps(kZVValueTypeCodeBoolean, &kZVBooleanOps);

    ZVValueRef t_value;
    if (!ZVValueCreate(kZVValueTypeCodeNull, sizeof(__ZVValue), t_value))
        return false;
    kZVNull = t_value;
    if (!ZVValueCreate(kZVValueTypeCodeBoolean, sizeof(__ZVValue), t_value))
        return false;
    kZVTrue = static_cast<ZVBooleanRef>(t_value);
    if (!ZVValueCreate(kZVValueTypeCodeBoolean, sizeof(__ZVValue), t_value))
        return false;
    kZVFalse = static_cast<ZVBooleanRef>(t_value);

    return ZVUniquingTableResize(1);
}

void ZVValueFinalize()
{
    ZVValueRelease(kZVFalse);
    ZVValueRelease(kZVTrue);
    ZVValueRelease(kZVNull);
    kZVFalse = nullptr;
    kZVTrue = nullptr;
    kZVNull = nullptr;

    ZVMemoryDeleteArray(s_uniquing_slots);
    s_uniquing_slots = nullptr;
    s_uniquing_count = 0;
    s_uniquing_index = 0;

    if (s_pools != nullptr)
    {
        for (uint32_t i = 0; i < kZVValuePoolCodeCount; i++)
        {
            ZVValueFreeRecord *t_free = s_pools[i].first;
            while (t_free != nullptr)
            {
                ZVValueFreeRecord *t_next = t_free->next;
                ZVMemoryDelete(t_free);
                t_free = t_next;
            }
        }
        ZVMemoryDeleteArray(s_pools);
        s_pools = nullptr;
    }
}
