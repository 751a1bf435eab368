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
// A record of the pool's size with its bytes as they were left, for a constructor that sets all it reads:
// the record an object's own operator new gives.
bool ZVRecordPoolTakeOutOfLine(ZVRecordPool &x_pool, void *&r_record);
// Whether the allocator's failure hook is set, which every record taken must then ask.
extern bool g_zv_record_pool_hooked;
// ZVRecordPoolTake's common case, taken where it is called: a record given back before, or the next of the
// current block, while no hook is set (a call for each cost as much as the rest of a small record's making).
// A build that checks memory keeps no records and cuts no blocks, so it always takes the call.
inline bool ZVRecordPoolTake(ZVRecordPool &x_pool, void *&r_record)
{
    if (!g_zv_record_pool_hooked)
    {
        if (void *t_record = x_pool.free; t_record != nullptr)
        {
            // A free record's first word links to the next one.
            memcpy(&x_pool.free, t_record, sizeof(void *));
            r_record = t_record;
            return true;
        }
        if (size_t(x_pool.end - x_pool.next) >= x_pool.size)
        {
            r_record = x_pool.next;
            x_pool.next += x_pool.size;
            return true;
        }
    }
    return ZVRecordPoolTakeOutOfLine(x_pool, r_record);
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
