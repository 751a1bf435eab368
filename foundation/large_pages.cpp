// Large-page advice. With small pages, each access at random into a table of tens of megabytes also misses
// the processor's address translation cache, which costs about as much as the access itself.
#include "foundation/large_pages.h"

#include <cstdint>

#include <sys/mman.h>

static constexpr uintptr_t kZVLargePageBytes = uintptr_t(2) << 20;

void ZVLargePagesAdvise(void *p_block, size_t p_bytes)
{
    if (p_block == nullptr || p_bytes < kZVLargePageBlockBytes)
        return;
    uintptr_t t_start = reinterpret_cast<uintptr_t>(p_block);
    uintptr_t t_first = (t_start + kZVLargePageBytes - 1) & ~(kZVLargePageBytes - 1);
    uintptr_t t_end = (t_start + p_bytes) & ~(kZVLargePageBytes - 1);
    if (t_end > t_first)
        madvise(reinterpret_cast<void *>(t_first), t_end - t_first, MADV_HUGEPAGE);
}

void ZVLargePagesAdviseWhole(void *p_pages, size_t p_bytes)
{
    if (p_pages != nullptr && p_bytes >= kZVLargePageBlockBytes)
        madvise(p_pages, p_bytes, MADV_HUGEPAGE);
}
