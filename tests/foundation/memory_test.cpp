// The allocator: minimum block sizes, zero-filling, resizing that keeps the old block on failure, and the
// out-of-memory report of a failed allocation.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/memory_private.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/typeinfo.h"

namespace
{
bool FailEveryAllocation(size_t)
{
    return true;
}

// Fails exactly the allocation numbered s_fail_at (0-based) after arming; counts what it saw.
size_t s_allocations = 0;
size_t s_fail_at = 0;
bool FailOneAllocation(size_t)
{
    return s_allocations++ == s_fail_at;
}

// Removes the hook and any pending error, whatever a test did.
class MemoryTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        ZVMemorySetFailureHook(nullptr);
        ZVErrorReset();
    }

    static void ExpectOutOfMemoryPending()
    {
        ZVErrorRef t_error = ZVErrorPeek();
        ASSERT_NE(t_error, nullptr);
        EXPECT_EQ(ZVErrorGetTypeInfo(t_error), kZVOutOfMemoryErrorTypeInfo);
        EXPECT_TRUE(ZVStringIsEqualToCString(ZVErrorGetMessage(t_error), "out of memory", kZVStringOptionExact));
    }
};

TEST_F(MemoryTest, ZeroByteRequestsGetUsableFourByteBlocks)
{
    void *t_block;
    ASSERT_TRUE(ZVMemoryAllocate(0, t_block));
    memset(t_block, 0xAB, 4);
    ASSERT_TRUE(ZVMemoryReallocate(t_block, 0, t_block));
    memset(t_block, 0xCD, 4);
    ZVMemoryDeallocate(t_block);

    ASSERT_TRUE(ZVMemoryAllocateCopy(nullptr, 0, t_block));
    memset(t_block, 0, 4);
    ZVMemoryDeallocate(t_block);

    ASSERT_TRUE(ZVMemoryNew(0, t_block));
    uint32_t t_word;
    memcpy(&t_word, t_block, 4);
    EXPECT_EQ(t_word, 0u);
    ZVMemoryDelete(t_block);

    ASSERT_TRUE(ZVMemoryNewArray(size_t(0), 16, t_block));
    memset(t_block, 1, 4);
    ZVMemoryDeleteArray(t_block);

    ZVMemoryDeallocate(nullptr);
    ZVMemoryDelete(nullptr);
    ZVMemoryDeleteArray(nullptr);
    EXPECT_FALSE(ZVErrorIsPending());
}

// The range of the mapping holding the address, as its first line in the system's list of mappings.
std::string MappingOf(const void *p_address)
{
    std::ifstream t_maps("/proc/self/maps");
    uintptr_t t_address = reinterpret_cast<uintptr_t>(p_address);
    for (std::string t_line; std::getline(t_maps, t_line);)
    {
        unsigned long long t_start, t_end;
        if (std::sscanf(t_line.c_str(), "%llx-%llx ", &t_start, &t_end) == 2 && t_address >= t_start && t_address < t_end)
            return t_line.substr(0, t_line.find(' '));
    }
    return "";
}

// The flags the system keeps for the mapping holding the address ("hg" once large pages are asked for).
std::string MappingFlags(const void *p_address)
{
    std::ifstream t_maps("/proc/self/smaps");
    uintptr_t t_address = reinterpret_cast<uintptr_t>(p_address);
    bool t_inside = false;
    for (std::string t_line; std::getline(t_maps, t_line);)
    {
        unsigned long long t_start, t_end;
        if (std::sscanf(t_line.c_str(), "%llx-%llx ", &t_start, &t_end) == 2)
            t_inside = t_address >= t_start && t_address < t_end;
        else if (t_inside && t_line.rfind("VmFlags:", 0) == 0)
            return t_line;
    }
    return "";
}

// Blocks of several megabytes are filled in bulk (a file read whole): each starts on a large page and has
// large pages asked for from its first byte, whether it was allocated at that size or grew to it, and a
// block that grows keeps its bytes.
TEST_F(MemoryTest, LargeBlocksStartOnALargePageAndAskForLargePages)
{
    // A system without large pages refuses the advice; there is nothing to check there.
    void *t_probe = mmap(nullptr, size_t(4) << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(t_probe, MAP_FAILED);
    bool t_has_large_pages = madvise(t_probe, size_t(4) << 20, MADV_HUGEPAGE) == 0;
    munmap(t_probe, size_t(4) << 20);

    constexpr size_t kMiB = size_t(1) << 20;
    char *t_allocated;
    ASSERT_TRUE(ZVMemoryAllocate(8 * kMiB, t_allocated));
    char *t_grown;
    ASSERT_TRUE(ZVMemoryAllocate(1024, t_grown));
    memset(t_grown, 'g', 1024);
    ASSERT_TRUE(ZVMemoryReallocate(t_grown, 8 * kMiB, t_grown));
    for (char *t_block : {t_allocated, t_grown})
    {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(t_block) % (2 * kMiB), 0u);
        if (t_has_large_pages)
        {
            EXPECT_NE(MappingFlags(t_block).find(" hg"), std::string::npos);
            EXPECT_NE(MappingFlags(t_block + 3 * kMiB).find(" hg"), std::string::npos);
        }
    }
    EXPECT_EQ(std::string(t_grown, 1024), std::string(1024, 'g'));

    // Growing again keeps the bytes, and the new part is advised too.
    memset(t_grown + 8 * kMiB - 1, 'e', 1);
    ASSERT_TRUE(ZVMemoryReallocate(t_grown, 24 * kMiB, t_grown));
    EXPECT_EQ(t_grown[0], 'g');
    EXPECT_EQ(t_grown[8 * kMiB - 1], 'e');
    if (t_has_large_pages)
    {
        EXPECT_NE(MappingFlags(t_grown + 20 * kMiB).find(" hg"), std::string::npos);
    }
    ZVMemoryDeallocate(t_allocated);
    ZVMemoryDeallocate(t_grown);
}

// The advice must not cut a block's mapping in pieces: a mapping in pieces cannot grow in place, and a text
// built by appends would then be copied whole at every growth. The C library is told to map every large
// block on its own (after the large blocks freed before, it would take them from its heap, which grows in
// place anyway). A build that checks memory moves every block it grows, whatever its mapping.
TEST_F(MemoryTest, ALargeBlockKeepsOneMappingAsItGrows)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the checking allocator moves every block it grows";
#else
    constexpr size_t kMiB = size_t(1) << 20;
    ASSERT_EQ(mallopt(M_MMAP_THRESHOLD, int(kMiB)), 1);
    char *t_block;
    ASSERT_TRUE(ZVMemoryAllocate(8 * kMiB, t_block));
    // The lead before a block aligned in its mapping (where the C library keeps its header) is advised
    // with it, not cut off.
    EXPECT_EQ(MappingOf(t_block - 1), MappingOf(t_block));
    EXPECT_EQ(MappingOf(t_block), MappingOf(t_block + 8 * kMiB - 1));
    // Grown a page at a time, it is still one mapping, and still holds its bytes.
    t_block[0] = 'f';
    for (size_t t_size = 8 * kMiB; t_size < 9 * kMiB; t_size += 4096)
        ASSERT_TRUE(ZVMemoryReallocate(t_block, t_size, t_block));
    EXPECT_EQ(t_block[0], 'f');
    EXPECT_EQ(MappingOf(t_block - 1), MappingOf(t_block + 9 * kMiB - 4097));
    ZVMemoryDeallocate(t_block);
#endif
}

// A freed block of 32 MiB or more is kept for the next large block instead of going back to the system at
// once: the next one is the same block, cut down to it when it is much larger, its pages already there. What
// is kept goes back before a large block is mapped anew, and when the owner asks (the engine does before it
// sleeps). A build that checks memory keeps nothing, so that uses of a block after it is freed are still
// caught.
TEST_F(MemoryTest, AFreedLargeBlockIsKeptForTheNextAndGivenBackOnRequest)
{
    constexpr size_t kMiB = size_t(1) << 20;
    ZVMemoryGiveBackRetained();
    char *t_block;
    ASSERT_TRUE(ZVMemoryAllocate(64 * kMiB, t_block));
    memset(t_block, 'k', 64 * kMiB);
    ZVMemoryDeallocate(t_block);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(ZVMemoryGetRetainedBytes(), 0u);
#else
    EXPECT_GE(ZVMemoryGetRetainedBytes(), 64 * kMiB);
    EXPECT_NE(MappingOf(t_block), "");
    char *t_again;
    ASSERT_TRUE(ZVMemoryAllocate(40 * kMiB, t_again));
    EXPECT_EQ(t_again, t_block);
    EXPECT_LT(malloc_usable_size(t_again), 41 * kMiB);
    EXPECT_EQ(ZVMemoryGetRetainedBytes(), 0u);
    ZVMemoryDeallocate(t_again);
    EXPECT_GE(ZVMemoryGetRetainedBytes(), 40 * kMiB);

    // A zero-filled block is mapped anew, so the kept one goes back first; a smaller block than 32 MiB
    // stays with the C library, which keeps such blocks in its heap by itself.
    void *t_zeroed;
    ASSERT_TRUE(ZVMemoryNew(48 * kMiB, t_zeroed));
    EXPECT_EQ(ZVMemoryGetRetainedBytes(), 0u);
    ZVMemoryDelete(t_zeroed);
    ASSERT_TRUE(ZVMemoryAllocate(16 * kMiB, t_block));
    ZVMemoryDeallocate(t_block);
    EXPECT_EQ(ZVMemoryGetRetainedBytes(), 0u);

    ASSERT_TRUE(ZVMemoryAllocate(40 * kMiB, t_block));
    ZVMemoryDeallocate(t_block);
    EXPECT_GE(ZVMemoryGetRetainedBytes(), 40 * kMiB);
    ZVMemoryGiveBackRetained();
    EXPECT_EQ(ZVMemoryGetRetainedBytes(), 0u);
    EXPECT_EQ(MappingOf(t_block), "");
#endif
}

// The heap's free top. Freed, the blocks at the top of the heap stay in it, pages and all, for the next
// allocations, up to 64 MiB (the C library's own bound starts at 128 KiB); a program about to sleep gives
// them back once a second has passed since it last did, or at once for a sleep that long; a heap that
// shrinks by more than the bound gives it back at once. Keeping it stops the library from raising the size
// from which it maps blocks on its own as it frees them, so the allocator raises it instead: after a block
// mapped on its own is freed, a smaller one comes from the heap. A build that checks memory has an
// allocator of its own.
TEST_F(MemoryTest, TheHeapsFreedTopIsKeptUntilTheProgramSleepsAndBoundedMeanwhile)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the checking allocator keeps no heap of the C library's";
#else
    constexpr size_t kMiB = size_t(1) << 20, kBlock = 64 << 10;
    const long t_page = sysconf(_SC_PAGESIZE);
    auto t_resident = [t_page]() {
        long t_size = 0, t_pages = 0;
        std::ifstream("/proc/self/statm") >> t_size >> t_pages;
        return size_t(t_pages) * size_t(t_page);
    };
    // Blocks taken in turn from the top, filled, then freed from the top down, each joining the free top.
    auto t_fill_and_free = [kBlock](size_t p_bytes) {
        std::vector<char *> t_blocks(p_bytes / kBlock);
        for (char *&t_block : t_blocks)
        {
            if (!ZVMemoryAllocate(kBlock, t_block))
                return false;
            memset(t_block, 'h', kBlock);
        }
        for (size_t i = t_blocks.size(); i-- > 0;)
            ZVMemoryDeallocate(t_blocks[i]);
        return true;
    };
    uint64_t t_now = 1000000;
    ZVMemoryBeforeSleepAt(t_now, 1000);
    size_t t_mapped = mallinfo2().hblks;

    ASSERT_TRUE(t_fill_and_free(24 * kMiB));
    EXPECT_GE(mallinfo2().keepcost, 23 * kMiB);
    size_t t_kept_resident = t_resident();
    // Short sleeps within the second keep it; the first after it gives it back.
    ZVMemoryBeforeSleepAt(t_now + 10, 0);
    ZVMemoryBeforeSleepAt(t_now + 999, 10);
    EXPECT_GE(mallinfo2().keepcost, 23 * kMiB);
    ZVMemoryBeforeSleepAt(t_now + 1000, 10);
    EXPECT_LT(mallinfo2().keepcost, 1 * kMiB);
    EXPECT_LT(t_resident() + 20 * kMiB, t_kept_resident);

    // A long sleep gives it back straight after a trim.
    ASSERT_TRUE(t_fill_and_free(24 * kMiB));
    EXPECT_GE(mallinfo2().keepcost, 23 * kMiB);
    ZVMemoryBeforeSleepAt(t_now + 1001, 1000);
    EXPECT_LT(mallinfo2().keepcost, 1 * kMiB);

    // Past the bound (64 MiB at least, and an eighth of memory up to 256 MiB), nothing waits for a sleep: of
    // 8 MiB more than it freed, the top goes back as it reaches the bound, and only what is freed after that
    // stays. Up to the bound, the top stays.
    const size_t t_bound = ZVMemoryGetHeapKeptTopBytes();
    ASSERT_GE(t_bound, 64 * kMiB);
    ASSERT_LE(t_bound, 256 * kMiB);
    ASSERT_TRUE(t_fill_and_free(t_bound - 8 * kMiB));
    EXPECT_GE(mallinfo2().keepcost, t_bound - 9 * kMiB);
    ZVMemoryBeforeSleepAt(t_now + 2001, 1000);
    ASSERT_TRUE(t_fill_and_free(t_bound + 8 * kMiB));
    EXPECT_LT(mallinfo2().keepcost, 10 * kMiB);

    void *t_mapped_block, *t_heap_block;
    ASSERT_TRUE(ZVMemoryNew(30 * kMiB, t_mapped_block));
    EXPECT_EQ(mallinfo2().hblks, t_mapped + 1);
    ZVMemoryDelete(t_mapped_block);
    ASSERT_TRUE(ZVMemoryNew(28 * kMiB, t_heap_block));
    EXPECT_EQ(mallinfo2().hblks, t_mapped);
    ZVMemoryDelete(t_heap_block);
#endif
}

// A part's give-back runs before each sleep, once however often it was added.
int s_give_backs_run = 0;
void CountGiveBack()
{
    s_give_backs_run++;
}

TEST_F(MemoryTest, AGiveBackAddedRunsOnceBeforeEachSleep)
{
    ASSERT_TRUE(ZVMemoryAddGiveBackBeforeSleep(CountGiveBack));
    ASSERT_TRUE(ZVMemoryAddGiveBackBeforeSleep(CountGiveBack));
    s_give_backs_run = 0;
    ZVMemoryBeforeSleep(0.01);
    EXPECT_EQ(s_give_backs_run, 1);
    ZVMemoryBeforeSleep(2);
    EXPECT_EQ(s_give_backs_run, 2);
}

TEST_F(MemoryTest, AllocateCopyHoldsTheBytes)
{
    const char t_text[] = "quorvane";
    char *t_copy;
    ASSERT_TRUE(ZVMemoryAllocateCopy(t_text, sizeof(t_text), t_copy));
    EXPECT_STREQ(t_copy, t_text);
    EXPECT_NE(static_cast<const void *>(t_copy), static_cast<const void *>(t_text));
    ZVMemoryDeallocate(t_copy);
}

TEST_F(MemoryTest, ResizedArraysZeroFillOnlyTheNewElements)
{
    uint32_t *t_array;
    uint32_t t_count = 99;
    ASSERT_TRUE(ZVMemoryNewArray(uint32_t(4), t_array, t_count));
    ASSERT_EQ(t_count, 4u);
    for (uint32_t i = 0; i < 4; i++)
    {
        EXPECT_EQ(t_array[i], 0u);
        t_array[i] = 100 + i;
    }

    ASSERT_TRUE(ZVMemoryResizeArray(uint32_t(9), t_array, t_count));
    ASSERT_EQ(t_count, 9u);
    for (uint32_t i = 0; i < 4; i++)
        EXPECT_EQ(t_array[i], 100 + i);
    for (uint32_t i = 4; i < 9; i++)
    {
        EXPECT_EQ(t_array[i], 0u);
        t_array[i] = 0xFFFFFFFFu;
    }

    // Shrinking drops elements; growing again must not bring their old contents back.
    ASSERT_TRUE(ZVMemoryResizeArray(uint32_t(2), t_array, t_count));
    ASSERT_TRUE(ZVMemoryResizeArray(uint32_t(6), t_array, t_count));
    EXPECT_EQ(t_array[1], 101u);
    for (uint32_t i = 2; i < 6; i++)
        EXPECT_EQ(t_array[i], 0u);
    ZVMemoryDeleteArray(t_array);

    // A null block holds nothing, so every element of the first resize is zeroed.
    size_t *t_sizes = nullptr;
    size_t t_size_count = 0;
    ASSERT_TRUE(ZVMemoryResizeArray(size_t(3), t_sizes, t_size_count));
    EXPECT_EQ(t_size_count, 3u);
    EXPECT_EQ(t_sizes[0] | t_sizes[1] | t_sizes[2], 0u);
    ZVMemoryDeleteArray(t_sizes);
}

TEST_F(MemoryTest, FailedResizeKeepsTheOldBlockAndReportsOutOfMemory)
{
    char *t_block;
    ASSERT_TRUE(ZVMemoryAllocateCopy("kept", 5, t_block));
    ZVMemorySetFailureHook(FailEveryAllocation);
    char *t_result = nullptr;
    EXPECT_FALSE(ZVMemoryReallocate(t_block, 1000, t_result));
    EXPECT_EQ(t_result, nullptr);
    ExpectOutOfMemoryPending();
    ZVMemorySetFailureHook(nullptr);
    EXPECT_STREQ(t_block, "kept");
    ZVMemoryDeallocate(t_block);
    ZVErrorReset();

    uint32_t *t_array;
    uint32_t t_count;
    ASSERT_TRUE(ZVMemoryNewArray(uint32_t(2), t_array, t_count));
    t_array[1] = 7;
    uint32_t *t_before = t_array;
    ZVMemorySetFailureHook(FailEveryAllocation);
    EXPECT_FALSE(ZVMemoryResizeArray(uint32_t(50), t_array, t_count));
    ExpectOutOfMemoryPending();
    ZVMemorySetFailureHook(nullptr);
    EXPECT_EQ(t_array, t_before);
    EXPECT_EQ(t_count, 2u);
    EXPECT_EQ(t_array[1], 7u);
    ZVMemoryDeleteArray(t_array);
}

TEST_F(MemoryTest, ArrayWhoseByteCountOverflowsFailsAsOutOfMemory)
{
    void *t_block = nullptr;
    EXPECT_FALSE(ZVMemoryNewArray(SIZE_MAX / 2, 4, t_block));
    EXPECT_EQ(t_block, nullptr);
    ExpectOutOfMemoryPending();
    ZVErrorReset();

    size_t t_count = 1;
    ASSERT_TRUE(ZVMemoryNewArray(size_t(1), 8, t_block, t_count));
    EXPECT_FALSE(ZVMemoryResizeArray(SIZE_MAX / 4, 8, t_block, t_count));
    EXPECT_EQ(t_count, 1u);
    ExpectOutOfMemoryPending();
    ZVMemoryDeleteArray(t_block);
}

TEST_F(MemoryTest, ArrayOfPointersHoldsWholePointers)
{
    int t_values[5];
    int **t_pointers;
    ASSERT_TRUE(ZVMemoryNewArrayOfPointers(5, t_pointers));
    for (int i = 0; i < 5; i++)
    {
        EXPECT_EQ(t_pointers[i], nullptr);
        t_pointers[i] = &t_values[i];
    }
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(t_pointers[i], &t_values[i]);
    ZVMemoryDeleteArray(t_pointers);
}

TEST_F(MemoryTest, ClearSecureZeroesEveryByte)
{
    unsigned char t_secret[33];
    memset(t_secret, 0x5A, sizeof(t_secret));
    ZVMemoryClearSecure(t_secret, 32);
    for (size_t i = 0; i < 32; i++)
        EXPECT_EQ(t_secret[i], 0) << i;
    EXPECT_EQ(t_secret[32], 0x5A);
}

TEST_F(MemoryTest, FailedAllocationInsideAStringCreateReportsThePreBuiltError)
{
    ZVMemorySetFailureHook(FailEveryAllocation);
    ZVStringRef t_string = nullptr;
    EXPECT_FALSE(ZVStringCreateWithCString("a string long enough to need its own buffer", t_string));
    EXPECT_EQ(t_string, nullptr);
    ExpectOutOfMemoryPending();
    // Reporting again allocates nothing: the same error comes back.
    ZVErrorRef t_first = ZVErrorPeek();
    EXPECT_FALSE(ZVStringCreateWithCString("another string that needs a buffer too", t_string));
    EXPECT_EQ(ZVErrorPeek(), t_first);
}

// Each allocation an error create makes (record, message, info array, names) fails in turn; every failure
// must leave the out-of-memory error pending and release what was already made (the leak checker sees the
// rest at exit).
TEST_F(MemoryTest, EveryFailingStepOfAnErrorCreateReportsOutOfMemory)
{
    ZVStringRef t_reason;
    ASSERT_TRUE(ZVStringCreateWithCString("disk on fire", t_reason));
    size_t t_failures = 0;
    for (s_fail_at = 0;; s_fail_at++)
    {
        ASSERT_LT(s_fail_at, 1000u) << "the create never succeeded";
        s_allocations = 0;
        ZVMemorySetFailureHook(FailOneAllocation);
        ZVErrorRef t_error = nullptr;
        bool t_made = ZVErrorCreateS(t_error, kZVGenericErrorTypeInfo, "reason", t_reason, "extra", t_reason,
                                     nullptr);
        ZVMemorySetFailureHook(nullptr);
        if (t_made)
        {
            EXPECT_TRUE(ZVStringIsEqualToCString(ZVErrorGetMessage(t_error), "disk on fire", kZVStringOptionExact));
            ZVValueRelease(t_error);
            break;
        }
        t_failures++;
        EXPECT_EQ(t_error, nullptr);
        ExpectOutOfMemoryPending();
        ZVErrorReset();
    }
    EXPECT_GT(t_failures, 0u);
    EXPECT_FALSE(ZVErrorIsPending());
    ZVValueRelease(t_reason);
}
} // namespace
