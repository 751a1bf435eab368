// The object-id cache of a stack.
#include "engine/objects/object_id_cache.h"

#include <new>

#include "engine/objects/object.h"
#include "engine/objects/object_properties_private.h"
#include "engine/objects/stack_object_services.h"
#include "foundation/error.h"
#include "foundation/memory.h"

// Indexed by m_size_index and kept in step with the loads below. Index 0 is a cache without slots:
// its capacity of 0 makes Probe return -1 before it would divide by zero.
const uint32_t kZVStackIdCacheCapacities[kZVStackIdCacheSizeCount] = {
    0,        3,        7,        13,       23,        41,        71,        127,       191,       251,
    383,      631,      1087,     1723,     2803,      4523,      7351,      11959,     19447,     31231,
    50683,    81919,    132607,   214519,   346607,    561109,    907759,    1468927,   2376191,   3845119,
    6221311,  10066421, 16287743, 26354171, 42641881,  68996069,  111638519, 180634607, 292272623, 472907251,
};

// Grow takes the first load that is not below the number of entries wanted: for 4 it passes 0 and
// 3, stops at 6 and allocates 7 slots. No load exceeds its capacity, so the table chosen has a
// slot for each entry.
const uint32_t kZVStackIdCacheLoads[kZVStackIdCacheSizeCount] = {
    0,        3,        6,        11,       19,        32,        52,        85,        118,       155,
    237,      390,      672,      1065,     1732,      2795,      4543,      7391,      12019,     19302,
    31324,    50629,    81956,    132580,   214215,    346784,    561026,    907847,    1468567,   2376414,
    3844982,  6221390,  10066379, 16287773, 26354132,  42641916,  68996399,  111638327, 180634415, 292272755,
};

// A slot is 0 (empty), this marker (an entry was removed here: probes go on past it) or a handle cell.
constexpr uintptr_t kDeletedSlot = ~uintptr_t(0);

static bool s_is_occupied(uintptr_t p_slot)
{
    return p_slot != 0 && p_slot != kDeletedSlot;
}

static ZVObjectHandle::Cell *s_cell(uintptr_t p_slot)
{
    return reinterpret_cast<ZVObjectHandle::Cell *>(p_slot);
}

// Add and Remove trust this flag before they look at a slot, so it must be cleared on a live
// object whenever its entry goes.
static void s_mark_cached(ZVObject *p_object, bool p_cached)
{
    uint8_t &x_flags = p_object->*ZVObjectFields::listener_flags;
    x_flags = p_cached ? uint8_t(x_flags | kZVObjectListenerFlagInIdCache)
                       : uint8_t(x_flags & ~kZVObjectListenerFlagInIdCache);
}

// The cache fails quietly: out of memory only means the object is found by scanning.
static void s_forget_error()
{
    ZVErrorReset();
}

// Mixes higher bits into the lower ones before the callers take the remainder. For id 1003 the
// first line leaves 1003, the second gives 1003 ^ 57 = 978, and with 7 slots the probe starts at
// 978 % 7 = 5.
uint32_t ZVStackIdCacheHash(uint32_t p_id)
{
    uint32_t x = p_id ^ (p_id >> 12) ^ (p_id >> 20);
    return x ^ (((x >> 3) ^ x) >> 4);
}

ZVStackIdCache *ZVStackIdCache::Create()
{
    ZVStackIdCache *t_cache = new (std::nothrow) ZVStackIdCache();
    if (t_cache == nullptr)
        return nullptr;
    // Zero marks an empty slot, so the code relies on the array coming zero-filled.
    if (!ZVMemoryNewArray(kZVStackIdCacheCapacities[1], t_cache->m_slots))
    {
        s_forget_error();
        delete t_cache;
        return nullptr;
    }
    t_cache->m_size_index = 1;
    return t_cache;
}

void ZVStackIdCache::Destroy(ZVStackIdCache *p_cache)
{
    if (p_cache == nullptr)
        return;
    uint32_t t_capacity = p_cache->GetCapacity();
    for (uint32_t i = 0; i < t_capacity; i++)
    {
        uintptr_t t_slot = p_cache->m_slots[i];
        if (!s_is_occupied(t_slot))
            continue;
        // Read before the release below, which may free the cell; a deleted object answers null
        // and has no flag to clear.
        ZVObject *t_object = ZVObjectHandle::Get(s_cell(t_slot));
        if (t_object != nullptr)
            s_mark_cached(t_object, false);
        ZVObjectHandle::Release(s_cell(t_slot));
    }
    ZVMemoryDeleteArray(p_cache->m_slots);
    delete p_cache;
}

// Walks from the hashed slot, one step at a time and round the end, for at most one full turn.
// Dead entries met on the way are released and become markers, so even a lookup can change the
// slots and m_count.
int64_t ZVStackIdCache::Probe(uint32_t p_id, bool p_lookup_only)
{
    uint32_t t_capacity = GetCapacity();
    if (t_capacity == 0)
        return -1;
    int64_t t_free = -1;
    uint32_t t_index = ZVStackIdCacheHash(p_id) % t_capacity;
    for (uint32_t n = 0; n < t_capacity; n++)
    {
        uintptr_t t_slot = m_slots[t_index];
        if (t_slot == 0)
        {
            if (t_free < 0)
                t_free = t_index;
            // An entry goes into a free slot of its own walk, so an id cannot lie beyond an empty
            // slot.
            break;
        }
        if (t_slot != kDeletedSlot)
        {
            ZVObject *t_object = ZVObjectHandle::Get(s_cell(t_slot));
            if (t_object == nullptr)
            {
                // The object died while cached; its slot is cleaned up on the way past.
                ZVObjectHandle::Release(s_cell(t_slot));
                m_slots[t_index] = kDeletedSlot;
                m_count -= 1;
            }
            else if (t_object->GetId() == p_id)
                return t_index;
        }
        // The slot just cleaned above counts here too. The walk goes on after a free slot is
        // noted, since the id may still be found further along.
        if (m_slots[t_index] == kDeletedSlot && t_free < 0)
            t_free = t_index;
        t_index = t_index + 1 == t_capacity ? 0 : t_index + 1;
    }
    return p_lookup_only ? -1 : t_free;
}

bool ZVStackIdCache::Grow(uint32_t p_more)
{
    // Added in 64 bits so that the sum cannot wrap.
    uint64_t t_needed = uint64_t(m_count) + p_more;
    uint32_t t_index = 0;
    while (t_index < kZVStackIdCacheSizeCount && kZVStackIdCacheLoads[t_index] < t_needed)
        t_index++;
    if (t_index == kZVStackIdCacheSizeCount)
        return false;

    uint32_t t_new_capacity = kZVStackIdCacheCapacities[t_index];
    uintptr_t *t_new_slots;
    // Until this succeeds nothing of the old table is touched, so a failure leaves the cache
    // usable.
    if (!ZVMemoryNewArray(t_new_capacity, t_new_slots))
    {
        s_forget_error();
        return false;
    }

    uint32_t t_old_capacity = GetCapacity();
    uint32_t t_count = 0;
    for (uint32_t i = 0; i < t_old_capacity; i++)
    {
        uintptr_t t_slot = m_slots[i];
        if (!s_is_occupied(t_slot))
            continue;
        ZVObject *t_object = ZVObjectHandle::Get(s_cell(t_slot));
        if (t_object == nullptr)
        {
            ZVObjectHandle::Release(s_cell(t_slot));
            continue;
        }
        uint32_t t_to = ZVStackIdCacheHash(t_object->GetId()) % t_new_capacity;
        // The new table has no deleted markers, so 0 is the one free value.
        while (t_new_slots[t_to] != 0)
            t_to = t_to + 1 == t_new_capacity ? 0 : t_to + 1;
        // The cell moves with the reference the old slot held: no retain or release.
        t_new_slots[t_to] = t_slot;
        t_count += 1;
    }
    ZVMemoryDeleteArray(m_slots);
    m_slots = t_new_slots;
    m_size_index = t_index;
    m_count = t_count;
    return true;
}

bool ZVStackIdCache::Add(ZVObject *p_object)
{
    if ((p_object->GetListenerFlags() & kZVObjectListenerFlagInIdCache) != 0)
        return true;
    ZVObjectHandle::Cell *t_cell = p_object->GetHandleCell();
    if (t_cell == nullptr)
        return false;

    int64_t t_slot = Probe(p_object->GetId(), false);
    if (t_slot < 0)
    {
        // Every slot is taken: the table fills completely before it grows.
        if (!Grow(1))
            return false;
        uint32_t t_capacity = GetCapacity();
        uint32_t t_index = ZVStackIdCacheHash(p_object->GetId()) % t_capacity;
        // Ends because Grow left room for one more entry.
        while (s_is_occupied(m_slots[t_index]))
            t_index = t_index + 1 == t_capacity ? 0 : t_index + 1;
        t_slot = t_index;
    }
    uintptr_t t_old = m_slots[t_slot];
    // Probe gives an occupied slot only when the entry there has the wanted id.
    if (s_is_occupied(t_old))
    {
        // Another object of the same id: the one cached now takes its place, so the slot keeps one entry.
        ZVObject *t_other = ZVObjectHandle::Get(s_cell(t_old));
        if (t_other != nullptr)
            s_mark_cached(t_other, false);
        ZVObjectHandle::Release(s_cell(t_old));
        m_count -= 1;
    }
    m_slots[t_slot] = reinterpret_cast<uintptr_t>(ZVObjectHandle::Retain(t_cell));
    m_count += 1;
    s_mark_cached(p_object, true);
    return true;
}

void ZVStackIdCache::Remove(ZVObject *p_object)
{
    if ((p_object->GetListenerFlags() & kZVObjectListenerFlagInIdCache) == 0)
        return;
    // Cleared even when no slot is found below, so that a later Add starts afresh.
    s_mark_cached(p_object, false);
    // The probe of its id, but matching the object itself: another object may carry the same id.
    uint32_t t_capacity = GetCapacity();
    if (t_capacity == 0)
        return;
    // The walk starts from the present id, so an object must be removed before its id changes, as
    // ZVObjectSetId does.
    uint32_t t_index = ZVStackIdCacheHash(p_object->GetId()) % t_capacity;
    for (uint32_t n = 0; n < t_capacity && m_slots[t_index] != 0; n++)
    {
        uintptr_t t_slot = m_slots[t_index];
        if (t_slot != kDeletedSlot && ZVObjectHandle::Get(s_cell(t_slot)) == p_object)
        {
            // A marker and not 0, which would cut off entries that were placed beyond this slot.
            m_slots[t_index] = kDeletedSlot;
            m_count -= 1;
            ZVObjectHandle::Release(s_cell(t_slot));
            return;
        }
        t_index = t_index + 1 == t_capacity ? 0 : t_index + 1;
    }
}

ZVObject *ZVStackIdCache::Find(uint32_t p_id)
{
    int64_t t_slot = Probe(p_id, true);
    if (t_slot < 0)
        return nullptr;
    return ZVObjectHandle::Get(s_cell(m_slots[t_slot]));
}

ZVObjectHandle ZVStackIdCache::FindHandle(uint32_t p_id)
{
    int64_t t_slot = Probe(p_id, true);
    if (t_slot < 0)
        return ZVObjectHandle();
    // The extra reference belongs to the handle returned, so the cell outlasts the table's entry.
    return ZVObjectHandle::Adopt(ZVObjectHandle::Retain(s_cell(m_slots[t_slot])));
}

uint32_t ZVStackIdCache::CountDeletedMarkers() const
{
    uint32_t t_count = 0;
    for (uint32_t i = 0; i < GetCapacity(); i++)
        if (m_slots[i] == kDeletedSlot)
            t_count += 1;
    return t_count;
}

// ---- The stack operations.

void ZVStackCacheObjectId(ZVObject *p_stack, ZVObject *p_object)
{
    ZVStackIdCache **t_slot = g_zv_stack_object_services->stack_get_id_cache_slot(p_stack);
    if (t_slot == nullptr)
        return;
    if (*t_slot == nullptr)
        *t_slot = ZVStackIdCache::Create();
    // A failed Add is ignored: the object stays uncached and later lookups scan for it.
    if (*t_slot != nullptr)
        (*t_slot)->Add(p_object);
}

void ZVStackUncacheObjectId(ZVObject *p_stack, ZVObject *p_object)
{
    ZVStackIdCache **t_slot = g_zv_stack_object_services->stack_get_id_cache_slot(p_stack);
    if (t_slot != nullptr && *t_slot != nullptr)
        (*t_slot)->Remove(p_object);
}

ZVObject *ZVStackFindObjectInIdCache(ZVObject *p_stack, uint32_t p_id)
{
    ZVStackIdCache **t_slot = g_zv_stack_object_services->stack_get_id_cache_slot(p_stack);
    if (t_slot == nullptr || *t_slot == nullptr)
        return nullptr;
    return (*t_slot)->Find(p_id);
}

void ZVStackFreeIdCache(ZVObject *p_stack)
{
    ZVStackIdCache **t_slot = g_zv_stack_object_services->stack_get_id_cache_slot(p_stack);
    if (t_slot == nullptr)
        return;
    // Destroy accepts null, so a stack that has cached nothing yet needs no test.
    ZVStackIdCache::Destroy(*t_slot);
    *t_slot = nullptr;
}

