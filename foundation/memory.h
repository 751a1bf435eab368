// The foundation's allocator. Every foundation allocation goes through these calls, so that a failed
// allocation is reported one way: the pre-built out-of-memory error becomes pending and the call returns
// false. A request for 0 bytes gets a usable block of 4.
#pragma once

#include <cstddef>
#include <cstdint>

// Uninitialised block.
bool ZVMemoryAllocate(size_t p_size, void *&r_block);
// A block holding a copy of the bytes.
bool ZVMemoryAllocateCopy(const void *p_bytes, size_t p_size, void *&r_block);
// On failure the old block stays valid and unchanged.
bool ZVMemoryReallocate(void *p_block, size_t p_new_size, void *&r_block);
// Frees a block of the calls above; null is allowed.
void ZVMemoryDeallocate(void *p_block);

// Zero-filled block, and its release (null is allowed).
bool ZVMemoryNew(size_t p_size, void *&r_block);
void ZVMemoryDelete(void *p_block);

// Gives back to the system the freed large blocks the allocator keeps for a while for the next large block
// (see memory_retention.h).
void ZVMemoryGiveBackRetained();

// A program about to sleep for the seconds given keeps no memory it has no use for: what the parts above
// keep for their next use (given back by the functions they added below), then the freed large blocks, and
// the free pages of the heap too when they last did a second ago or more, or when the sleep is to last that
// long.
void ZVMemoryBeforeSleep(double p_seconds);
// Adds a function that gives back memory its part keeps for its next use, called before each sleep (the
// styled text's blocks, added when it first keeps one). Adding one again changes nothing; false when
// kZVMemoryMostGiveBacks are added already.
constexpr uint32_t kZVMemoryMostGiveBacks = 4;
bool ZVMemoryAddGiveBackBeforeSleep(void (*p_give_back)());

// Zeroes every byte through a volatile pointer, so that the stores survive optimisation (secrets).
void ZVMemoryClearSecure(void *p_block, size_t p_size);

// Zero-filled block of count x element size bytes. A product that does not fit fails as out of memory.
bool ZVMemoryNewArray(size_t p_count, size_t p_element_size, void *&r_block);
bool ZVMemoryNewArray(uint32_t p_count, size_t p_element_size, void *&r_block, uint32_t &r_count);
bool ZVMemoryNewArray(size_t p_count, size_t p_element_size, void *&r_block, size_t &r_count);
// Resizes to new count x element size bytes, zero-fills the elements past the old count when it grows and
// stores the new count; on failure block and count stay as they were.
bool ZVMemoryResizeArray(uint32_t p_new_count, size_t p_element_size, void *&x_block, uint32_t &x_count);
bool ZVMemoryResizeArray(size_t p_new_count, size_t p_element_size, void *&x_block, size_t &x_count);
void ZVMemoryDeleteArray(void *p_block);

// Typed forms: they only forward, so that callers need no casts.
template <typename T> inline bool ZVMemoryAllocate(size_t p_size, T *&r_block)
{
    void *t_block;
    if (!ZVMemoryAllocate(p_size, t_block))
        return false;
    r_block = static_cast<T *>(t_block);
    return true;
}

template <typename T> inline bool ZVMemoryAllocateCopy(const void *p_bytes, size_t p_size, T *&r_block)
{
    void *t_block;
    if (!ZVMemoryAllocateCopy(p_bytes, p_size, t_block))
        return false;
    r_block = static_cast<T *>(t_block);
    return true;
}

template <typename T> inline bool ZVMemoryReallocate(T *p_block, size_t p_new_size, T *&r_block)
{
    void *t_block;
    if (!ZVMemoryReallocate(static_cast<void *>(p_block), p_new_size, t_block))
        return false;
    r_block = static_cast<T *>(t_block);
    return true;
}

template <typename T> inline bool ZVMemoryNew(size_t p_size, T *&r_block)
{
    void *t_block;
    if (!ZVMemoryNew(p_size, t_block))
        return false;
    r_block = static_cast<T *>(t_block);
    return true;
}

// Zero-filled block of sizeof(T) bytes.
template <typename T> inline bool ZVMemoryNew(T *&r_block)
{
    return ZVMemoryNew(sizeof(T), r_block);
}

template <typename T> inline bool ZVMemoryNewArray(size_t p_count, T *&r_block)
{
    void *t_block;
    if (!ZVMemoryNewArray(p_count, sizeof(T), t_block))
        return false;
    r_block = static_cast<T *>(t_block);
    return true;
}

template <typename T, typename C> inline bool ZVMemoryNewArray(C p_count, T *&r_block, C &r_count)
{
    void *t_block;
    if (!ZVMemoryNewArray(p_count, sizeof(T), t_block))
        return false;
    r_block = static_cast<T *>(t_block);
    r_count = p_count;
    return true;
}

template <typename T> inline bool ZVMemoryResizeArray(uint32_t p_new_count, T *&x_block, uint32_t &x_count)
{
    void *t_block = static_cast<void *>(x_block);
    if (!ZVMemoryResizeArray(p_new_count, sizeof(T), t_block, x_count))
        return false;
    x_block = static_cast<T *>(t_block);
    return true;
}

template <typename T> inline bool ZVMemoryResizeArray(size_t p_new_count, T *&x_block, size_t &x_count)
{
    void *t_block = static_cast<void *>(x_block);
    if (!ZVMemoryResizeArray(p_new_count, sizeof(T), t_block, x_count))
        return false;
    x_block = static_cast<T *>(t_block);
    return true;
}

template <typename T> inline bool ZVMemoryAllocateTyped(size_t p_size, T *&r_pointer)
{
    return ZVMemoryAllocate(p_size, r_pointer);
}

template <typename T> inline bool ZVMemoryReallocateTyped(T *p_block, size_t p_size, T *&r_pointer)
{
    return ZVMemoryReallocate(p_block, p_size, r_pointer);
}

// Count zero-filled (null) pointers; each element is a whole pointer wide.
template <typename T> inline bool ZVMemoryNewArrayOfPointers(size_t p_count, T **&r_array)
{
    return ZVMemoryNewArray(p_count, r_array);
}
