// The clipboard that copy and cut write to while the engine has no platform clipboard: an in-memory store
// of the two formats the selection writes (the engine's object format and image data), with the lock
// discipline of the platform one: contents change only between Lock and Unlock, and the last Unlock is
// where the platform clipboard would be given the changed contents.
//
// One engine-wide instance; main thread only.
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVLocalClipboard
{
  public:
    ZVLocalClipboard() = default;
    ~ZVLocalClipboard();
    ZVLocalClipboard(const ZVLocalClipboard &) = delete;
    ZVLocalClipboard &operator=(const ZVLocalClipboard &) = delete;

    // False when the clipboard cannot be taken (refused by SetRefusesLock); locks nest.
    bool Lock(bool p_no_pull);
    // One lock fewer; the last one publishes the changes (the change count grows by one).
    void Unlock();
    // Empties both formats; only while locked.
    void Clear();
    // Each add answers whether it succeeded: false when not locked, when the clipboard refuses adds, or
    // when there is no data. The clipboard keeps a reference.
    bool AddObjects(ZVDataRef p_data);
    bool AddImage(ZVDataRef p_data);

    // Borrowed; null when the format is absent.
    ZVDataRef GetObjects() const { return m_objects; }
    ZVDataRef GetImage() const { return m_image; }
    bool IsLocked() const { return m_lock_count != 0; }
    // How many times changed contents were published.
    uint32_t GetChangeCount() const { return m_change_count; }

    // Stand-ins for a platform clipboard that another program holds, or that rejects writes.
    void SetRefusesLock(bool p_refuses) { m_refuses_lock = p_refuses; }
    void SetRefusesAdds(bool p_refuses) { m_refuses_adds = p_refuses; }

    // Empties the store and forgets the refusals (engine shut-down, tests).
    void Reset();

  private:
    ZVDataRef m_objects = nullptr;
    ZVDataRef m_image = nullptr;
    uint32_t m_lock_count = 0;
    uint32_t m_change_count = 0;
    bool m_changed = false;
    bool m_refuses_lock = false;
    bool m_refuses_adds = false;
};

extern ZVLocalClipboard g_local_clipboard;
