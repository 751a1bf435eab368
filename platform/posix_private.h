// Helpers shared by this host's system sources: texts of the system are UTF-8.
#pragma once

#include <spawn.h>

#include "foundation/memory.h"
#include "foundation/string.h"
#include "platform/system_interface.h"

// The UTF-8 text of a string for one system call; null when it could not be made.
class ZVPosixCString
{
  public:
    explicit ZVPosixCString(ZVStringRef p_string)
    {
        if (p_string != nullptr && !ZVStringConvertToUTF8String(p_string, m_chars))
            m_chars = nullptr;
    }
    ~ZVPosixCString() { ZVMemoryDeallocate(m_chars); }
    ZVPosixCString(const ZVPosixCString &) = delete;
    ZVPosixCString &operator=(const ZVPosixCString &) = delete;

    const char *Get() const { return m_chars; }
    bool IsValid() const { return m_chars != nullptr; }

  private:
    char *m_chars = nullptr;
};

// A string from a system text (UTF-8; a text that is no UTF-8 is taken as native characters).
bool ZVPosixStringFromCString(const char *p_text, ZVStringRef &r_string);
// The result variable's text; an empty text empties it.

// The engine ignores SIGPIPE (and SIGFPE), and ignored signals survive exec: a spawned program gets the
// defaults back and starts with nothing blocked. A new process group keeps the terminal's interrupt from
// reaching it. Adds to flags already set on the attributes.
void ZVPosixSpawnResetSignals(posix_spawnattr_t &x_attributes, bool p_new_group);

// Records the error number of the last failure for the engine to read (the interface's GetErrno).
inline void ZVPosixSetErrno(int p_errno)
{
    if (ZVSystemInterface *t_system = ZVSystemGetInterface())
        t_system->SetErrno(p_errno);
}
