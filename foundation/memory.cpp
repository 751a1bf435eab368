// The foundation's allocator over the C heap.
#include "foundation/memory.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include "foundation/error.h"
#include "foundation/large_pages.h"
#include "foundation/memory_private.h"
#include "foundation/memory_retention.h"
#include "foundation/record_pool.h"
#include "foundation/value_private.h"

// Freed large blocks are kept only over the C library's own allocator, whose block headers say which blocks
// it mapped on their own, and never under AddressSanitizer: a block kept instead of freed would escape its
// check of uses after free.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#if defined(__has_feature)
#if !__has_feature(address_sanitizer)
#define ZV_MEMORY_RETAINS 1
#endif
#else
#define ZV_MEMORY_RETAINS 1
#endif
#endif

namespace
{
bool (*s_failure_hook)(size_t p_size) = nullptr;

// Every block is at least this big, so that a request for nothing still yields a usable pointer.
constexpr size_t kZVMemoryMinimumSize = 4;

size_t ZVMemoryActualSize(size_t p_size)
{
    return p_size == 0 ? kZVMemoryMinimumSize : p_size;
}

// A block this big is filled in bulk: a whole file read into it, a long text copied or built. Such a
// copy into fresh memory is paid twice over by the memory itself: a page fault for every 4 KB, and a
// copy instruction that runs at half speed into a destination off a cache line (which is where the C
// library puts its large blocks, a header's width past a page). So the block asks for large pages, and
// starts on one: only the large pages wholly inside a mapping can be had, and a mapping starts wherever
// the system put it, so a block that started just past its start would have up to two large pages' worth
// of small pages at its ends (a tenth of the page faults of a 100 MB read, and a twentieth of its time).
// With large pages a read of 100 MB takes a fifth of the time.
constexpr size_t kZVMemoryBulkBytes = kZVLargePageBlockBytes;
constexpr size_t kZVMemoryBulkAlignment = size_t(2) << 20;
constexpr uintptr_t kZVMemorySmallPageBytes = 4096;

// The C library maps a block of this size or more on its own and unmaps it when it is freed. It rises to
// the size of each larger such block freed, up to the most, so that blocks as big come from its heap
// thereafter; the foundation starts it at the first (see ZVMemoryInitialize).
constexpr size_t kZVMemoryFirstMappingBytes = size_t(2) << 20;
constexpr size_t kZVMemoryMostMappingBytes = size_t(32) << 20;

// From this size the C library maps every block on its own and unmaps it when it is freed; a smaller block
// freed stays in its heap for the next one. So only blocks at least this big are kept.
constexpr size_t kZVMemoryRetainedLeastBytes = kZVMemoryMostMappingBytes;

// The C library gives the free top of its heap back to the system as soon as it passes a threshold, which
// starts at 128 KiB: the objects of a stack of a few megabytes, deleted, went back at once, and the next
// stack loaded took every page of them anew from the system (three times the page faults of the load
// itself). So the free top is kept up to the most freed large blocks are kept (an eighth of memory, at
// most 256 MiB), and at least up to this size, twice the most the library's own rising threshold ever
// reaches; a heap that shrinks by more goes back at once, and the rest when the program next sleeps
// (ZVMemoryBeforeSleep). With 64 MiB at most, a stack whose objects took 78 MB of heap, deleted and loaded
// again, took all its pages anew at each load, which then took twice as long.
constexpr size_t kZVMemoryHeapKeptTopLeastBytes = size_t(64) << 20;

// A program about to sleep gives its heap's free pages back when it last did a second ago or more, or
// when it is to sleep that long: often enough that a program gone quiet holds none for long, and seldom
// enough that one that sleeps between short bursts of work does not take its pages anew for each burst.
constexpr uint64_t kZVMemoryHeapTrimMilliseconds = kZVMemoryRetainedIdleMilliseconds;

uint64_t ZVMemoryRetentionClock()
{
    timespec t_now;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t_now);
    return uint64_t(t_now.tv_sec) * 1000 + uint64_t(t_now.tv_nsec) / 1000000;
}

#ifdef ZV_MEMORY_RETAINS

// When the heap's free pages last went back to the system (or the program started).
std::atomic<uint64_t> s_heap_trimmed_at = 0;

// The size from which the C library maps a block on its own, once the foundation sets it (see
// ZVMemoryInitialize); 0 while the library keeps it itself.
std::atomic<size_t> s_mapping_threshold = 0;
std::mutex s_mapping_threshold_lock;

// A block the C library mapped on its own being freed: larger than any before and no larger than the most,
// it raises the size from which blocks are mapped to its own, as the library would.
void ZVMemoryRaiseMappingThreshold(void *p_block)
{
    constexpr size_t kMapped = 2, kFlags = 7;
    const size_t t_word = (static_cast<const size_t *>(p_block) - 2)[1];
    size_t t_size = t_word & ~kFlags;
    size_t t_threshold = s_mapping_threshold.load(std::memory_order_relaxed);
    if ((t_word & kMapped) == 0 || t_threshold == 0 || t_size <= t_threshold || t_size > kZVMemoryMostMappingBytes)
        return;
    std::lock_guard<std::mutex> t_guard(s_mapping_threshold_lock);
    if (t_size > s_mapping_threshold.load(std::memory_order_relaxed))
    {
        s_mapping_threshold.store(t_size, std::memory_order_relaxed);
        mallopt(M_MMAP_THRESHOLD, int(t_size));
    }
}

std::mutex s_retention_lock;
// What is kept, readable without the lock: the large allocations that cannot use a kept block give them
// back first only when there are some.
std::atomic<size_t> s_retained_bytes = 0;

void ZVMemoryGiveBackBlock(void *p_block)
{
    free(p_block);
}

// An eighth of the machine's memory, and no more than 256 MiB: asked of the system once, for the heap's
// kept top at start and for the kept blocks at their first use.
size_t ZVMemoryMostRetainedBytes()
{
    static const size_t s_most = [] {
        constexpr size_t kMost = size_t(256) << 20;
        long t_pages = sysconf(_SC_PHYS_PAGES), t_page_size = sysconf(_SC_PAGESIZE);
        if (t_pages <= 0 || t_page_size <= 0)
            return size_t(0);
        return std::min(kMost, size_t(t_pages) / 8 * size_t(t_page_size));
    }();
    return s_most;
}

size_t ZVMemoryHeapKeptTopBytes()
{
    return std::max(kZVMemoryHeapKeptTopLeastBytes, ZVMemoryMostRetainedBytes());
}

ZVMemoryRetention &ZVMemoryGetRetention()
{
    static ZVMemoryRetention s_retention(ZVMemoryGiveBackBlock, ZVMemoryMostRetainedBytes());
    return s_retention;
}

void ZVMemoryGiveBackRetainedBlocks()
{
    // Asked at every sleep and before every large block: nothing to do is told without the lock.
    if (s_retained_bytes.load(std::memory_order_relaxed) == 0)
        return;
    std::lock_guard<std::mutex> t_guard(s_retention_lock);
    ZVMemoryGetRetention().GiveBackAll();
    s_retained_bytes.store(0, std::memory_order_relaxed);
}

// Whether a block being freed is one to keep: mapped on its own by the C library (its header's flag 2), on a
// large page boundary as a bulk block is, and big enough. The alignment is tested first, so that the header
// of any other block is not read.
bool ZVMemoryIsRetainable(void *p_block)
{
    constexpr size_t kMapped = 2;
    if (p_block == nullptr || (reinterpret_cast<uintptr_t>(p_block) & (kZVMemoryBulkAlignment - 1)) != 0)
        return false;
    const size_t *t_chunk = static_cast<const size_t *>(p_block) - 2;
    return (t_chunk[1] & kMapped) != 0 && malloc_usable_size(p_block) >= kZVMemoryRetainedLeastBytes;
}

// A kept block for a new bulk block of p_size bytes, cut down to it when it is much larger (in place: the C
// library shrinks a block mapped on its own where it is); null when none fits, and then none is kept any
// longer, as the new block is about to be mapped.
void *ZVMemoryTakeRetained(size_t p_size)
{
    if (s_retained_bytes.load(std::memory_order_relaxed) == 0)
        return nullptr;
    if (p_size < kZVMemoryRetainedLeastBytes)
    {
        ZVMemoryGiveBackRetainedBlocks();
        return nullptr;
    }
    size_t t_size = 0;
    void *t_block;
    {
        std::lock_guard<std::mutex> t_guard(s_retention_lock);
        t_block = ZVMemoryGetRetention().Take(p_size, ZVMemoryRetentionClock(), t_size);
        s_retained_bytes.store(ZVMemoryGetRetention().GetBytes(), std::memory_order_relaxed);
    }
    if (t_block != nullptr && t_size - p_size > p_size / 8)
        if (void *t_cut = realloc(t_block, p_size); t_cut != nullptr)
            t_block = t_cut;
    return t_block;
}

// Before the C library maps a large block anew, or grows one: what is kept goes back first.
void ZVMemoryBeforeLargeMapping(size_t p_size)
{
    if (p_size >= kZVMemoryBulkBytes)
        ZVMemoryGiveBackRetainedBlocks();
}
#else
void *ZVMemoryTakeRetained(size_t)
{
    return nullptr;
}

void ZVMemoryBeforeLargeMapping(size_t) {}
#endif

// Frees any block of the allocator, keeping it when it is a large one worth keeping.
void ZVMemoryFree(void *p_block)
{
#ifdef ZV_MEMORY_RETAINS
    if (p_block != nullptr)
        ZVMemoryRaiseMappingThreshold(p_block);
    if (ZVMemoryIsRetainable(p_block))
    {
        std::lock_guard<std::mutex> t_guard(s_retention_lock);
        bool t_kept = ZVMemoryGetRetention().Keep(p_block, malloc_usable_size(p_block), ZVMemoryRetentionClock());
        s_retained_bytes.store(ZVMemoryGetRetention().GetBytes(), std::memory_order_relaxed);
        if (t_kept)
            return;
    }
#endif
    free(p_block);
}

// The C library's mapping of a block it mapped on its own. Its chunk header, two words before the block,
// holds the chunk's size with a flag for such a chunk (2), and before that the distance from the
// mapping's start to the chunk, which is where an aligned block leaves its lead.
bool ZVMemoryMappingOfBlock(void *p_block, uintptr_t &r_start, uintptr_t &r_end)
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    constexpr size_t kMapped = 2, kFlags = 7;
    const size_t *t_chunk = static_cast<const size_t *>(p_block) - 2;
    if ((t_chunk[1] & kMapped) == 0)
        return false;
    r_start = reinterpret_cast<uintptr_t>(t_chunk) - t_chunk[0];
    r_end = reinterpret_cast<uintptr_t>(t_chunk) + (t_chunk[1] & ~kFlags);
    return ((r_start | r_end) & (kZVMemorySmallPageBytes - 1)) == 0 && r_start <= reinterpret_cast<uintptr_t>(t_chunk) &&
           r_end > reinterpret_cast<uintptr_t>(p_block);
#else
    (void)p_block;
    (void)r_start;
    (void)r_end;
    return false;
#endif
}

// The advice covers the block's whole mapping when it has one of its own, lead included, and otherwise its
// small pages whole: advice over part of a mapping would cut it in pieces, and a mapping in pieces can no
// longer grow in place, so that every growth of a long text would copy it.
void ZVMemoryAdviseBulk(void *p_block)
{
    if (p_block == nullptr)
        return;
    uintptr_t t_start, t_end;
    if (!ZVMemoryMappingOfBlock(p_block, t_start, t_end))
    {
        t_start = reinterpret_cast<uintptr_t>(p_block) & ~(kZVMemorySmallPageBytes - 1);
        t_end = (reinterpret_cast<uintptr_t>(p_block) + malloc_usable_size(p_block) + kZVMemorySmallPageBytes - 1) &
                ~(kZVMemorySmallPageBytes - 1);
    }
    ZVLargePagesAdviseWhole(reinterpret_cast<void *>(t_start), size_t(t_end - t_start));
}

void *ZVMemoryAllocateBulk(size_t p_size)
{
    void *t_block = ZVMemoryTakeRetained(p_size);
    if (t_block != nullptr)
        return t_block;
    if (posix_memalign(&t_block, kZVMemoryBulkAlignment, p_size) != 0)
        return nullptr;
    ZVMemoryAdviseBulk(t_block);
#ifndef NDEBUG
    // A block this large may be a kept one, holding what its last owner left: where a fresh one would be
    // zeroed by the system, the builds that check fill it, so that a caller relying on zeroes fails there.
    if (p_size >= kZVMemoryRetainedLeastBytes)
        memset(t_block, 0xBE, p_size);
#endif
    return t_block;
}

void *ZVMemoryReallocateBulk(void *p_block, size_t p_size)
{
    size_t t_old_size = p_block == nullptr ? 0 : malloc_usable_size(p_block);
    if (t_old_size < kZVMemoryBulkBytes)
    {
        // A block growing past the bound moves anyway (out of the heap into a mapping of its own): it moves
        // into one made as a bulk block is.
        void *t_block = ZVMemoryAllocateBulk(p_size);
        if (t_block != nullptr && p_block != nullptr)
        {
            memcpy(t_block, p_block, t_old_size);
            ZVMemoryFree(p_block);
        }
        return t_block;
    }
    // A bulk block grows in place, its mapping and advice with it; one that had to move is advised anew.
    if (p_size > t_old_size)
        ZVMemoryBeforeLargeMapping(p_size);
    void *t_block = realloc(p_block, p_size);
    if (t_block != p_block)
        ZVMemoryAdviseBulk(t_block);
    return t_block;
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
    // Every record taken from a pool must ask the hook as well.
    g_zv_record_pool_takes_inline = kZVValueBlocks && p_should_fail == nullptr;
}

bool ZVMemoryAllocate(size_t p_size, void *&r_block)
{
    size_t t_size = ZVMemoryActualSize(p_size);
    void *t_block = ZVMemoryShouldFail(t_size)          ? nullptr
                    : t_size >= kZVMemoryBulkBytes ? ZVMemoryAllocateBulk(t_size)
                                                   : malloc(t_size);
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
    void *t_block = ZVMemoryShouldFail(t_size)          ? nullptr
                    : t_size >= kZVMemoryBulkBytes ? ZVMemoryReallocateBulk(p_block, t_size)
                                                   : realloc(p_block, t_size);
    if (t_block == nullptr)
        return ZVErrorThrowOutOfMemory();
    r_block = t_block;
    return true;
}

void ZVMemoryDeallocate(void *p_block)
{
    ZVMemoryFree(p_block);
}

bool ZVMemoryNew(size_t p_size, void *&r_block)
{
    size_t t_size = ZVMemoryActualSize(p_size);
    void *t_block = nullptr;
    if (!ZVMemoryShouldFail(t_size))
    {
        ZVMemoryBeforeLargeMapping(t_size);
        t_block = calloc(1, t_size);
    }
    if (t_block == nullptr)
        return ZVErrorThrowOutOfMemory();
    r_block = t_block;
    return true;
}

void ZVMemoryDelete(void *p_block)
{
    ZVMemoryFree(p_block);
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
    ZVMemoryFree(p_block);
}

// Setting the heap's trim threshold stops the C library from raising its threshold for mapping blocks on
// its own, which it raised at every larger mapped block freed, by whatever code. Left at its first 128 KiB,
// every block from there up would be mapped anew at each allocation and taken from the system page by
// page: a card's drawing surface (1.9 MB at 800 x 600, made and freed by the drawing library at each
// drawing) took three times as long to draw. Set once much higher, every block below would come from the
// heap from the start, and the blocks that tables and texts grow through would be left in it (3 MB more of
// a million-key array's peak at 4 MiB). So it starts at 2 MiB, past such a surface, and the foundation
// raises it from there as the library would, at each larger block freed through it (ZVMemoryFree); blocks
// freed by other code raise it no longer. Only over the C library's allocator: a checking build's
// allocator ignores both settings.
bool ZVMemoryInitialize()
{
#ifdef ZV_MEMORY_RETAINS
    {
        std::lock_guard<std::mutex> t_guard(s_mapping_threshold_lock);
        if (s_mapping_threshold.load(std::memory_order_relaxed) == 0)
        {
            mallopt(M_MMAP_THRESHOLD, int(kZVMemoryFirstMappingBytes));
            s_mapping_threshold.store(kZVMemoryFirstMappingBytes, std::memory_order_relaxed);
        }
    }
    mallopt(M_TRIM_THRESHOLD, int(ZVMemoryHeapKeptTopBytes()));
    uint64_t t_started = 0;
    s_heap_trimmed_at.compare_exchange_strong(t_started, ZVMemoryRetentionClock(), std::memory_order_relaxed);
#endif
    return true;
}

void ZVMemoryGiveBackRetained()
{
#ifdef ZV_MEMORY_RETAINS
    ZVMemoryGiveBackRetainedBlocks();
#endif
}

namespace
{
void (*s_give_backs[kZVMemoryMostGiveBacks])() = {};
uint32_t s_give_back_count = 0;
} // namespace

bool ZVMemoryAddGiveBackBeforeSleep(void (*p_give_back)())
{
    for (uint32_t i = 0; i < s_give_back_count; i++)
        if (s_give_backs[i] == p_give_back)
            return true;
    if (s_give_back_count == kZVMemoryMostGiveBacks)
        return false;
    s_give_backs[s_give_back_count++] = p_give_back;
    return true;
}

void ZVMemoryBeforeSleepAt(uint64_t p_now, uint64_t p_sleep_milliseconds)
{
    for (uint32_t i = 0; i < s_give_back_count; i++)
        s_give_backs[i]();
#ifdef ZV_MEMORY_RETAINS
    ZVMemoryGiveBackRetainedBlocks();
    uint64_t t_trimmed_at = s_heap_trimmed_at.load(std::memory_order_relaxed);
    if (p_sleep_milliseconds < kZVMemoryHeapTrimMilliseconds && p_now - t_trimmed_at < kZVMemoryHeapTrimMilliseconds)
        return;
    s_heap_trimmed_at.store(p_now, std::memory_order_relaxed);
    malloc_trim(0);
#else
    (void)p_now;
    (void)p_sleep_milliseconds;
#endif
}

void ZVMemoryBeforeSleep(double p_seconds)
{
    // Any sleep of a second or more is as long as a long one (and a wait without end is no count to convert).
    uint64_t t_milliseconds = !(p_seconds > 0)  ? 0
                              : p_seconds >= 1 ? kZVMemoryHeapTrimMilliseconds
                                               : uint64_t(p_seconds * 1000);
    ZVMemoryBeforeSleepAt(ZVMemoryRetentionClock(), t_milliseconds);
}

size_t ZVMemoryGetRetainedBytes()
{
#ifdef ZV_MEMORY_RETAINS
    return s_retained_bytes.load(std::memory_order_relaxed);
#else
    return 0;
#endif
}

size_t ZVMemoryGetHeapKeptTopBytes()
{
#ifdef ZV_MEMORY_RETAINS
    return ZVMemoryHeapKeptTopBytes();
#else
    return 0;
#endif
}
