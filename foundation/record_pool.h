// Records of one size made and given back by the ten thousand (an object's handle cell, a property set, a card, the
// smallest tables of arrays): cut in turn from blocks of 64 KB and, once given back, kept on the pool's list
// for the next one, instead of one call each to the C library, which cost as much as the rest of their
// making. The blocks are kept for the life of the process: the memory a peak of records took stays for the
// records made later. A build that checks memory takes every record from the allocator, so that one used
// after it was given back, or never given back, is still reported. Every record taken asks the allocator's
// failure hook as an allocation of its size would; the blocks themselves are not shown to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct ZVRecordPool
{
    // A record's size in bytes: a multiple of 8, at least 8.
    uint32_t size;
    void *free;
    char *next;
    char *end;
};

constexpr ZVRecordPool ZVRecordPoolMake(size_t p_size)
{
    return ZVRecordPool{uint32_t((p_size < 8 ? 8 : p_size) + 7) & ~7u, nullptr, nullptr, nullptr};
}

// A zero-filled record of the pool's size.
bool ZVRecordPoolNew(ZVRecordPool &x_pool, void *&r_record);
// ZVRecordPoolTake where the record is not at hand: a new block, a build that checks memory, or a failure
// hook to ask.
bool ZVRecordPoolTakeSlowly(ZVRecordPool &x_pool, void *&r_record);

// Whether ZVRecordPoolTake may hand out a record itself: in a build that keeps pools, while no failure hook
// watches allocations (the allocator's hook setter keeps it). A load of ten thousand cards takes about five
// records for each, and the call to take one cost as much as the taking.
extern bool g_zv_record_pool_takes_inline;

// A record of the pool's size with its bytes as they were left, for a constructor that sets all it reads:
// the record an object's own operator new gives.
inline bool ZVRecordPoolTake(ZVRecordPool &x_pool, void *&r_record)
{
    if (g_zv_record_pool_takes_inline) [[likely]]
    {
        // A free record's first word links to the next one.
        if (void *t_free = x_pool.free)
        {
            void *t_next;
            memcpy(&t_next, t_free, sizeof(t_next));
            x_pool.free = t_next;
            r_record = t_free;
            return true;
        }
        if (size_t(x_pool.end - x_pool.next) >= x_pool.size)
        {
            r_record = x_pool.next;
            x_pool.next += x_pool.size;
            return true;
        }
    }
    return ZVRecordPoolTakeSlowly(x_pool, r_record);
}
// Gives back a record of the pool (null is allowed).
void ZVRecordPoolDelete(ZVRecordPool &x_pool, void *p_record);

template <typename T> inline bool ZVRecordPoolNew(ZVRecordPool &x_pool, T *&r_record)
{
    void *t_record;
    if (!ZVRecordPoolNew(x_pool, t_record))
        return false;
    r_record = static_cast<T *>(t_record);
    return true;
}
template <typename T> inline bool ZVRecordPoolTake(ZVRecordPool &x_pool, T *&r_record)
{
    void *t_record;
    if (!ZVRecordPoolTake(x_pool, t_record))
        return false;
    r_record = static_cast<T *>(t_record);
    return true;
}
