#include "installer/replacing_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/memory.h"
#include "foundation/string.h"
#include "platform/system_file_handle.h"
#include "engine/runtime/system_front_end.h"

namespace
{
// Temporary names tried before giving up: "<target>.<n>.part".
constexpr uint32_t kTemporaryAttempts = 100;

bool NativePath(ZVStringRef p_path, char *&r_native)
{
    ZVAutoRelease<ZVStringRef> t_resolved, t_native;
    return ZVSystemResolvePath(p_path, t_resolved.Out()) && ZVSystemPathToNative(t_resolved.Get(), t_native.Out()) &&
           ZVStringConvertToUTF8String(t_native.Get(), r_native);
}
} // namespace

ZVReplacingFile::~ZVReplacingFile()
{
    Abandon();
    ZVMemoryDeallocate(m_target);
}

bool ZVReplacingFile::Open(ZVStringRef p_target)
{
    Abandon();
    ZVMemoryDeallocate(m_target);
    m_target = nullptr;
    if (p_target == nullptr || ZVStringIsEmpty(p_target) || !NativePath(p_target, m_target))
        return false;
    size_t t_length = std::strlen(m_target);
    if (!ZVMemoryAllocate(t_length + 32, m_temporary))
        return false;
    // O_EXCL: an existing file of that name is someone else's and is never truncated.
    for (uint32_t t_attempt = 0; t_attempt < kTemporaryAttempts && m_fd < 0; t_attempt++)
    {
        std::snprintf(m_temporary, t_length + 32, "%s.%u.part", m_target, unsigned(getpid() % 100000 + t_attempt));
        m_fd = open(m_temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0)
    {
        ZVMemoryDeallocate(m_temporary);
        m_temporary = nullptr;
        return false;
    }
    // A replaced file keeps its permissions, as it would had it been rewritten in place.
    struct stat t_target;
    if (stat(m_target, &t_target) == 0 && S_ISREG(t_target.st_mode))
        fchmod(m_fd, t_target.st_mode & 07777);
    m_handle = new (std::nothrow) ZVPosixFileHandle(m_fd, false);
    if (m_handle == nullptr)
    {
        Abandon();
        return false;
    }
    return true;
}

bool ZVReplacingFile::Commit()
{
    if (m_temporary == nullptr)
        return false;
    // The handle owns the descriptor; closing it is the last write.
    ZVSystemClose(m_handle);
    m_fd = -1;
    if (rename(m_temporary, m_target) != 0)
    {
        Abandon();
        return false;
    }
    ZVMemoryDeallocate(m_temporary);
    m_temporary = nullptr;
    return true;
}

void ZVReplacingFile::Abandon()
{
    if (m_handle != nullptr)
        ZVSystemClose(m_handle);
    else if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    if (m_temporary != nullptr)
        unlink(m_temporary);
    ZVMemoryDeallocate(m_temporary);
    m_temporary = nullptr;
}
