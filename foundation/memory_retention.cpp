// The list of freed large blocks kept for the next large allocation (see memory_retention.h).
#include "foundation/memory_retention.h"

ZVMemoryRetention::Kept ZVMemoryRetention::Remove(uint32_t p_index)
{
    Kept t_kept = m_kept[p_index];
    m_bytes -= t_kept.size;
    for (uint32_t i = p_index + 1; i < m_count; i++)
        m_kept[i - 1] = m_kept[i];
    m_count -= 1;
    m_kept[m_count] = {};
    return t_kept;
}

void ZVMemoryRetention::GiveBack(uint32_t p_index)
{
    m_give_back(Remove(p_index).block);
}

bool ZVMemoryRetention::Keep(void *p_block, size_t p_size, uint64_t p_now)
{
    GiveBackIdle(p_now);
    if (p_size > m_most_bytes)
        return false;
    while (m_count == kZVMemoryRetainedMostBlocks || m_bytes + p_size > m_most_bytes)
        GiveBack(0);
    m_kept[m_count++] = {p_block, p_size, p_now};
    m_bytes += p_size;
    return true;
}

void *ZVMemoryRetention::Take(size_t p_size, uint64_t p_now, size_t &r_size)
{
    GiveBackIdle(p_now);
    uint32_t t_best = m_count;
    for (uint32_t i = 0; i < m_count; i++)
        if (m_kept[i].size >= p_size && (t_best == m_count || m_kept[i].size < m_kept[t_best].size))
            t_best = i;
    if (t_best == m_count)
    {
        // The caller maps a new block next: what is kept would only add to it.
        GiveBackAll();
        return nullptr;
    }
    Kept t_taken = Remove(t_best);
    r_size = t_taken.size;
    return t_taken.block;
}

void ZVMemoryRetention::GiveBackIdle(uint64_t p_now)
{
    // Oldest first: the first block kept for less than the idle time ends the blocks to give back.
    while (m_count != 0 && p_now - m_kept[0].since >= kZVMemoryRetainedIdleMilliseconds)
        GiveBack(0);
}

void ZVMemoryRetention::GiveBackAll()
{
    while (m_count != 0)
        GiveBack(m_count - 1);
}
