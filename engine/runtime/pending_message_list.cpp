/*
 * Stores pending messages in a hand-managed array where slots below m_count hold live entries and
 * slots from there to m_capacity are raw memory. InsertAt and RemoveAt keep that split by
 * constructing and destroying in place, while Move only assigns between live slots.
 */
#include "engine/runtime/pending_message_list.h"

#include <new>
#include <utility>

#include "engine/objects/object_hooks.h"
#include "foundation/memory.h"

void ZVPendingMessage::ReleaseParameters()
{
    // The pointer is cleared so that the entry, which may stay in the list, does not keep a freed
    // chain.
    ZVParameterChainDelete(parameters);
    parameters = nullptr;
}

bool ZVPendingMessageList::InsertAt(uint32_t p_index, const ZVPendingMessage &p_entry)
{
    if (m_count == m_capacity)
    {
        // Slots are raw storage: entries are constructed and destroyed in place as the count moves.
        ZVPendingMessage *t_entries;
        // Growth is by one slot, and a failed allocation returns before the old array is touched.
        if (!ZVMemoryAllocate(sizeof(ZVPendingMessage) * (m_count + 1), (void *&)t_entries))
            return false;
        for (uint32_t i = 0; i < m_count; i++)
        {
            new (&t_entries[i]) ZVPendingMessage(std::move(m_entries[i]));
            m_entries[i].~ZVPendingMessage();
        }
        ZVMemoryDeallocate(m_entries);
        m_entries = t_entries;
        m_capacity = m_count + 1;
    }
    if (p_index > m_count)
        p_index = m_count;
    // Runs from the end so that no live entry is overwritten: with 4 entries and index 1, 3 goes
    // to 4, 2 to 3, 1 to 2, leaving slot 1 raw.
    for (uint32_t i = m_count; i > p_index; i--)
    {
        new (&m_entries[i]) ZVPendingMessage(std::move(m_entries[i - 1]));
        m_entries[i - 1].~ZVPendingMessage();
    }
    new (&m_entries[p_index])
        ZVPendingMessage{p_entry.object, (ZVNameRef)ZVValueRetain(p_entry.name), p_entry.due, p_entry.parameters,
                         p_entry.id};
    m_count += 1;
    return true;
}

void ZVPendingMessageList::RemoveAt(uint32_t p_index, bool p_release_parameters)
{
    if (p_index >= m_count)
        return;
    if (p_release_parameters)
        m_entries[p_index].ReleaseParameters();
    ZVValueRelease(m_entries[p_index].name);
    m_entries[p_index].~ZVPendingMessage();
    for (uint32_t i = p_index + 1; i < m_count; i++)
    {
        new (&m_entries[i - 1]) ZVPendingMessage(std::move(m_entries[i]));
        m_entries[i].~ZVPendingMessage();
    }
    m_count -= 1;
}

void ZVPendingMessageList::Move(uint32_t p_to, uint32_t p_from, double p_due)
{
    if (p_to <= p_from || p_to >= m_count)
        return;
    // Moving index 1 to 3 turns A B C D into A C D B.
    ZVPendingMessage t_kept(std::move(m_entries[p_from]));
    for (uint32_t i = p_from; i < p_to; i++)
        m_entries[i] = std::move(m_entries[i + 1]);
    t_kept.due = p_due;
    m_entries[p_to] = std::move(t_kept);
}

void ZVPendingMessageList::Clear()
{
    // Removing from the end means no entry has to shift.
    while (m_count != 0)
        RemoveAt(m_count - 1, true);
    ZVMemoryDeallocate(m_entries);
    m_entries = nullptr;
    m_capacity = 0;
}
