// Records of one size, cut from kept blocks and given back to a list.
#include "foundation/record_pool.h"

#include <cstdlib>
#include <cstring>

#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/memory_private.h"
#include "foundation/value_private.h"

namespace
{
constexpr size_t kZVRecordPoolBlockBytes = 64 * 1024;
// A pool's first block is one page's worth (less the C library's own word before it): most pools of a
// short run take a few records only, and a first block of 64 KB had each pool write the page where its
// block starts and the one where the next allocation's header lands 64 KB on, with every later
// allocation on a page of its own beyond.
constexpr size_t kZVRecordPoolFirstBlockBytes = 4096 - 2 * sizeof(size_t);

// Every block begins with the link to the block cut before it, so that all stay reachable.
struct ZVRecordPoolBlock
{
    ZVRecordPoolBlock *previous;
};
ZVRecordPoolBlock *s_last_block = nullptr;
} // namespace

bool g_zv_record_pool_hooked = false;

bool ZVRecordPoolNew(ZVRecordPool &x_pool, void *&r_record)
{
    if (!ZVRecordPoolTake(x_pool, r_record))
        return false;
    if constexpr (kZVValueBlocks)
        memset(r_record, 0, x_pool.size);
    return true;
}

bool ZVRecordPoolTakeOutOfLine(ZVRecordPool &x_pool, void *&r_record)
{
    if constexpr (!kZVValueBlocks)
        return ZVMemoryNew(x_pool.size, r_record);
    if (ZVMemoryShouldFail(x_pool.size))
        return ZVErrorThrowOutOfMemory();
    void *t_record = x_pool.free;
    if (t_record != nullptr)
    {
        // A free record's first word links to the next one.
        void *t_next;
        memcpy(&t_next, t_record, sizeof(t_next));
        x_pool.free = t_next;
    }
    else
    {
        if (size_t(x_pool.end - x_pool.next) < x_pool.size)
        {
            // The hook was asked for the record: a block is the pool's own business, so that a test watching
            // the sizes asked for sees the records made, as it would without the pool.
            size_t t_bytes = x_pool.end == nullptr &&
                                     sizeof(ZVRecordPoolBlock) + x_pool.size <= kZVRecordPoolFirstBlockBytes
                                 ? kZVRecordPoolFirstBlockBytes
                                 : kZVRecordPoolBlockBytes;
            void *t_memory = malloc(t_bytes);
            if (t_memory == nullptr)
                return ZVErrorThrowOutOfMemory();
            ZVRecordPoolBlock *t_block = static_cast<ZVRecordPoolBlock *>(t_memory);
            t_block->previous = s_last_block;
            s_last_block = t_block;
            x_pool.next = static_cast<char *>(t_memory) + sizeof(ZVRecordPoolBlock);
            x_pool.end = static_cast<char *>(t_memory) + t_bytes;
        }
        t_record = x_pool.next;
        x_pool.next += x_pool.size;
    }
    r_record = t_record;
    return true;
}

void ZVRecordPoolDelete(ZVRecordPool &x_pool, void *p_record)
{
    if (p_record == nullptr)
        return;
    if constexpr (!kZVValueBlocks)
    {
        ZVMemoryDelete(p_record);
        return;
    }
    memcpy(p_record, &x_pool.free, sizeof(void *));
    x_pool.free = p_record;
}
