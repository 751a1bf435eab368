// Large blocks kept for a short time after they are freed, for the next large allocation. Foundation-internal.
//
// A block the C library maps on its own (32 MiB and more) goes back to the system when it is freed, and the
// next one comes back page by page, each page zeroed by the system as it is first touched: a file of 100 MB
// read whole twice over pays for zeroing 100 MB before each read, nearly half its time. So a few such blocks
// are kept, as general-purpose allocators keep freed pages for a while: at most kZVMemoryRetainedMostBlocks
// of them and a bounded total, each given back once it has been kept kZVMemoryRetainedIdleMilliseconds, when
// a large allocation finds none that fits (before anything is mapped anew, so that keeping them never adds to
// the most memory the program holds at once), or when the owner asks (the engine does before it sleeps).
//
// This class keeps the list and decides; it neither locks nor frees by itself (the allocator does both), so
// that the decisions can be checked over any blocks and any clock.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kZVMemoryRetainedMostBlocks = 4;
constexpr uint64_t kZVMemoryRetainedIdleMilliseconds = 1000;

class ZVMemoryRetention
{
  public:
    // p_give_back frees a block for good; p_most_bytes bounds the total kept.
    constexpr ZVMemoryRetention(void (*p_give_back)(void *p_block), size_t p_most_bytes)
        : m_give_back(p_give_back), m_most_bytes(p_most_bytes)
    {
    }

    // Keeps a freed block of p_size bytes, making room by giving back the blocks kept longest; false when it
    // is too large to keep at all (the caller frees it).
    bool Keep(void *p_block, size_t p_size, uint64_t p_now);

    // The smallest kept block that holds p_size bytes, out of the list, with its size; null when none does,
    // and then every kept block has been given back.
    void *Take(size_t p_size, uint64_t p_now, size_t &r_size);

    // Gives back the blocks kept for the idle time or longer.
    void GiveBackIdle(uint64_t p_now);
    void GiveBackAll();

    size_t GetBytes() const { return m_bytes; }
    uint32_t GetCount() const { return m_count; }

  private:
    struct Kept
    {
        void *block;
        size_t size;
        uint64_t since;
    };

    Kept Remove(uint32_t p_index);
    void GiveBack(uint32_t p_index);

    void (*m_give_back)(void *p_block);
    size_t m_most_bytes;
    // Oldest first.
    Kept m_kept[kZVMemoryRetainedMostBlocks] = {};
    uint32_t m_count = 0;
    size_t m_bytes = 0;
};
