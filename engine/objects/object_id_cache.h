// A stack's cache from object id to object: an open-addressed hash table with prime capacities, filled
// lazily by the lookups that had to scan the stack and emptied of an object when its id changes or it is
// deleted. Slots hold retained handles, so an entry of an object that died is seen as dead and cleaned up
// by the probes that meet it; no lookup that fails ever adds an entry.
//
// Every cached object carries its listener-flag bit 7, so that removal is skipped for objects that were
// never cached. Out of memory leaves the cache as it was (or absent) and the object uncached: lookups then
// fall back to scanning. No error is left pending.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/objects/object_handle.h"

class ZVObject;

// The capacities the table takes, and for each the largest number of entries for which it is chosen.
constexpr uint32_t kZVStackIdCacheSizeCount = 40;
extern const uint32_t kZVStackIdCacheCapacities[kZVStackIdCacheSizeCount];
extern const uint32_t kZVStackIdCacheLoads[kZVStackIdCacheSizeCount];

uint32_t ZVStackIdCacheHash(uint32_t p_id);

class ZVStackIdCache
{
  public:
    // An empty cache with room for one entry (capacity 3); null when memory runs out.
    static ZVStackIdCache *Create();
    // Clears bit 7 of every object still alive, releases every handle and frees the cache. Null is allowed.
    static void Destroy(ZVStackIdCache *p_cache);

    // Nothing when the object is cached already. False when it could not be cached.
    bool Add(ZVObject *p_object);
    // Nothing unless the object is marked as cached.
    void Remove(ZVObject *p_object);
    // The live object of the id, or null.
    ZVObject *Find(uint32_t p_id);
    ZVObjectHandle FindHandle(uint32_t p_id);

    uint32_t GetCount() const { return m_count; }
    uint32_t GetCapacity() const { return kZVStackIdCacheCapacities[m_size_index]; }
    // How many slots hold the deleted marker.
    uint32_t CountDeletedMarkers() const;

  private:
    ZVStackIdCache() = default;
    ~ZVStackIdCache() = default;

    // The slot of the id, or for insertion the first free one met; -1 for none.
    int64_t Probe(uint32_t p_id, bool p_lookup_only);
    // Room for n more entries; false when no capacity holds them or memory runs out.
    bool Grow(uint32_t p_more);

    uint32_t m_size_index = 0;
    uint32_t m_count = 0;
    // 0 empty, the deleted marker, or a retained handle cell.
    uintptr_t *m_slots = nullptr;
};

// ---- The stack operations: each finds the stack's cache through its slot.

// Adds the object, creating the cache on first use.
void ZVStackCacheObjectId(ZVObject *p_stack, ZVObject *p_object);
void ZVStackUncacheObjectId(ZVObject *p_stack, ZVObject *p_object);
ZVObject *ZVStackFindObjectInIdCache(ZVObject *p_stack, uint32_t p_id);
// The stack's destructor frees its cache.
void ZVStackFreeIdCache(ZVObject *p_stack);
