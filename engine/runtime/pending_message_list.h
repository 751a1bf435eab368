// The screen's pending messages: messages sent with a delay wait here, in order of due time, until the
// screen's scheduling delivers them. The list is a growable array; the scheduler keeps the order, the list
// only inserts, removes and moves at the indices it is given.
#pragma once

#include <cstdint>

#include "engine/objects/object_handle.h"
#include "foundation/value.h"

class ZVParameter;

// One message due at a time of the engine clock. Id 0 marks an engine-internal message: it is not listed
// and cannot be cancelled by id.
struct ZVPendingMessage
{
    ZVObjectHandle object;
    ZVNameRef name;
    double due;
    // The message's chained parameters, owned by the entry.
    ZVParameter *parameters;
    uint32_t id;

    // Frees the parameter chain (each parameter's expression and value).
    void ReleaseParameters();
};

class ZVPendingMessageList
{
  public:
    ZVPendingMessageList() = default;
    ~ZVPendingMessageList() { Clear(); }
    ZVPendingMessageList(const ZVPendingMessageList &) = delete;
    ZVPendingMessageList &operator=(const ZVPendingMessageList &) = delete;

    // The list takes its own references to the entry's object and name, and takes over its parameters.
    // False, with nothing changed, when the array cannot grow.
    bool InsertAt(uint32_t p_index, const ZVPendingMessage &p_entry);
    // The entry's parameters are freed only when asked (a delivered message takes them over).
    void RemoveAt(uint32_t p_index, bool p_release_parameters);
    // Moves the entry at p_from to p_to (greater than p_from) with the new due time; the entries between
    // move one place down. A re-timed message only ever becomes due later.
    void Move(uint32_t p_to, uint32_t p_from, double p_due);
    // Frees every entry's parameters, removes the entries last first and frees the array.
    void Clear();

    uint32_t Count() const { return m_count; }
    uint32_t Capacity() const { return m_capacity; }
    ZVPendingMessage &operator[](uint32_t p_index) { return m_entries[p_index]; }
    const ZVPendingMessage &operator[](uint32_t p_index) const { return m_entries[p_index]; }

  private:
    ZVPendingMessage *m_entries = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};
