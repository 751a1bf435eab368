// The foundation's allocator over the C heap.
#include "foundation/memory.h"

#include <cstdlib>
#include <cstring>

#include "foundation/error.h"
#include "foundation/memory_private.h"

namespace
{
bool (*s_failure_hook)(size_t p_size) = nullptr;

// Every block is at least this big, so that a request for nothing still yields a usable pointer.
constexpr size_t kZVMemoryMinimumSize = 4;

size_t ZVMemoryActualSize(size_t p_size)
{
    return p_size == 0 ? kZVMemoryMinimumSize : p_size;
}

// The product of an element count and size, or false when it does not fit in a size_t.
bool ZVMemoryArrayBytes(size_t p_count, size_t p_element_size, size_t &r_bytes)
{
    if (__builtin_mul_overflow(p_count, p_element_size, &r_bytes))
        return false;
    return true;
}

template <typename C>
bool ZVMemoryResizeArrayOf(C p_new_count, size_t p_element_size, void *&x_block, C &x_count)
{
    size_t t_bytes;
    if (!ZVMemoryArrayBytes(p_new_count, p_element_size, t_bytes))
        return ZVErrorThrowOutOfMemory();
    void *t_block;
    if (!ZVMemoryReallocate(x_block, t_bytes, t_block))
        return false;
    // A null old block holds no elements, whatever count the caller kept for it.
    C t_old_count = x_block == nullptr ? 0 : x_count;
    if (p_new_count > t_old_count)
        memset(static_cast<char *>(t_block) + t_old_count * p_element_size, 0,
               (p_new_count - t_old_count) * p_element_size);
    x_block = t_block;
    x_count = p_new_count;
    return true;
}
} // namespace

bool ZVMemoryShouldFail(size_t p_size)
{
    return s_failure_hook != nullptr && s_failure_hook(p_size);
}

void ZVMemorySetFailureHook(bool (*p_should_fail)(size_t p_size))
{
    s_failure_hook = p_should_fail;
}

bool ZVMemoryAllocate(size_t p_size, void *&r_block)
{
    size_t t_size = ZVMemoryActualSize(p_size);
    void *t_block = ZVMemoryShouldFail(t_size) ? nullptr : malloc(t_size);
    if (t_block == nullptr)
        return ZVErrorThrowOutOfMemory();
    r_block = t_block;
    return true;
}

bool ZVMemoryAllocateCopy(const void *p_bytes, size_t p_size, void *&r_block)
{
    void *t_block;
    if (!ZVMemoryAllocate(p_size, t_block))
        return false;
    if (p_size != 0)
        memcpy(t_block, p_bytes, p_size);
    r_block = t_block;
    return true;
}

bool ZVMemoryReallocate(void *p_block, size_t p_new_size, void *&r_block)
{
    size_t t_size = ZVMemoryActualSize(p_new_size);
    void *t_block = ZVMemoryShouldFail(t_size) ? nullptr : realloc(p_block, t_size);
    if (t_block == nullptr)
        return ZVErrorThrowOutOfMemory();
    r_block = t_block;
    return true;
}

void ZVMemoryDeallocate(void *p_block)
{
    free(p_block);
}

bool ZVMemoryNew(size_t p_size, void *&r_block)
{
    size_t t_size = ZVMemoryActualSize(p_size);
    void *t_block = ZVMemoryShouldFail(t_size) ? nullptr : calloc(1, t_size);
    if (t_block == nullptr)
        return ZVErrorThrowOutOfMemory();
    r_block = t_block;
    return true;
}

void ZVMemoryDelete(void *p_block)
{
    free(p_block);
}

void ZVMemoryClearSecure(void *p_block, size_t p_size)
{
    volatile unsigned char *t_bytes = static_cast<volatile unsigned char *>(p_block);
    for (size_t i = 0; i < p_size; i++)
        t_bytes[i] = 0;
}

bool ZVMemoryNewArray(size_t p_count, size_t p_element_size, void *&r_block)
{
    size_t t_bytes;
    if (!ZVMemoryArrayBytes(p_count, p_element_size, t_bytes))
        return ZVErrorThrowOutOfMemory();
    return ZVMemoryNew(t_bytes, r_block);
}

bool ZVMemoryNewArray(uint32_t p_count, size_t p_element_size, void *&r_block, uint32_t &r_count)
{
    if (!ZVMemoryNewArray(size_t(p_count), p_element_size, r_block))
        return false;
    r_count = p_count;
    return true;
}

bool ZVMemoryNewArray(size_t p_count, size_t p_element_size, void *&r_block, size_t &r_count)
{
    if (!ZVMemoryNewArray(p_count, p_element_size, r_block))
        return false;
    r_count = p_count;
    return true;
}

bool ZVMemoryResizeArray(uint32_t p_new_count, size_t p_element_size, void *&x_block, uint32_t &x_count)
{
    return ZVMemoryResizeArrayOf(p_new_count, p_element_size, x_block, x_count);
}

bool ZVMemoryResizeArray(size_t p_new_count, size_t p_element_size, void *&x_block, size_t &x_count)
{
    return ZVMemoryResizeArrayOf(p_new_count, p_element_size, x_block, x_count);
}

void ZVMemoryDeleteArray(void *p_block)
{
    free(p_block);
}
