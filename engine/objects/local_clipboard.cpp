// The in-memory clipboard.
#include "engine/objects/local_clipboard.h"

ZVLocalClipboard g_local_clipboard;

ZVLocalClipboard::~ZVLocalClipboard()
{
    Reset();
}

bool ZVLocalClipboard::Lock(bool)
{
    if (m_refuses_lock)
        return false;
    m_lock_count += 1;
    return true;
}

void ZVLocalClipboard::Unlock()
{
    if (m_lock_count == 0)
        return;
    m_lock_count -= 1;
    // Only the outermost unlock publishes, and only after a change: Lock, Lock, AddImage, Unlock,
    // Unlock raises the count once, at the second Unlock.
    if (m_lock_count == 0 && m_changed)
    {
        m_changed = false;
        m_change_count += 1;
    }
}

void ZVLocalClipboard::Clear()
{
    if (m_lock_count == 0)
        return;
    ZVValueRelease(m_objects);
    ZVValueRelease(m_image);
    m_objects = nullptr;
    m_image = nullptr;
    // Set even when both formats were already empty, so a Clear alone counts as a change.
    m_changed = true;
}

static bool s_add(ZVDataRef &x_slot, ZVDataRef p_data)
{
    ZVDataRef t_old = x_slot;
    // Retained before the old reference is released, so that adding the data already held cannot
    // free it in between.
    x_slot = ZVValueRetain(p_data);
    ZVValueRelease(t_old);
    return true;
}

bool ZVLocalClipboard::AddObjects(ZVDataRef p_data)
{
    if (m_lock_count == 0 || m_refuses_adds || p_data == nullptr)
        return false;
    m_changed = true;
    return s_add(m_objects, p_data);
}

bool ZVLocalClipboard::AddImage(ZVDataRef p_data)
{
    if (m_lock_count == 0 || m_refuses_adds || p_data == nullptr)
        return false;
    m_changed = true;
    return s_add(m_image, p_data);
}

void ZVLocalClipboard::Reset()
{
    ZVValueRelease(m_objects);
    ZVValueRelease(m_image);
    m_objects = nullptr;
    m_image = nullptr;
    // Drops outstanding locks without publishing; m_change_count is left alone, so it runs on
    // across resets.
    m_lock_count = 0;
    m_changed = false;
    m_refuses_lock = false;
    m_refuses_adds = false;
}
