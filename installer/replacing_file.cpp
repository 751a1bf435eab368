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
    if (m_folder >= 0)
        close(m_folder);
}

bool ZVReplacingFile::Open(ZVStringRef p_target, uint32_t p_guarded_folders)
{
    Abandon();
    ZVMemoryDeallocate(m_target);
    m_target = nullptr;
    if (m_folder >= 0)
        close(m_folder);
    m_folder = -1;
    char *t_path = nullptr;
    if (p_target == nullptr || ZVStringIsEmpty(p_target) || !NativePath(p_target, t_path))
        return false;

    // The path is cut at its last p_guarded_folders + 1 slashes: before them the folder the script named
    // (links in it are the script's to follow), then the guarded folders, then the file's name.
    size_t t_length = std::strlen(t_path);
    size_t t_first = 0;
    uint32_t t_found = 0;
    for (size_t i = t_length; i-- > 0 && t_found <= p_guarded_folders;)
        if (t_path[i] == '/')
        {
            t_found++;
            t_first = i;
        }
    if (t_length == 0 || t_found <= p_guarded_folders || t_path[t_length - 1] == '/')
    {
        ZVMemoryDeallocate(t_path);
        return false;
    }
    t_path[t_first] = '\0';
    m_folder = open(t_first == 0 ? "/" : t_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    char *t_name = t_path + t_first + 1;
    for (char *t_slash; m_folder >= 0 && (t_slash = std::strchr(t_name, '/')) != nullptr; t_name = t_slash + 1)
    {
        *t_slash = '\0';
        int t_next = openat(m_folder, t_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(m_folder);
        m_folder = t_next;
    }
    bool t_ok = m_folder >= 0 && ZVMemoryAllocate(std::strlen(t_name) + 1, m_target);
    if (t_ok)
        std::strcpy(m_target, t_name);
    ZVMemoryDeallocate(t_path);
    if (!t_ok)
        return false;

    t_length = std::strlen(m_target);
    if (!ZVMemoryAllocate(t_length + 32, m_temporary))
        return false;
    // O_EXCL: an existing file of that name is someone else's and is never truncated.
    for (uint32_t t_attempt = 0; t_attempt < kTemporaryAttempts && m_fd < 0; t_attempt++)
    {
        std::snprintf(m_temporary, t_length + 32, "%s.%u.part", m_target, unsigned(getpid() % 100000 + t_attempt));
        m_fd = openat(m_folder, m_temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0)
    {
        ZVMemoryDeallocate(m_temporary);
        m_temporary = nullptr;
        return false;
    }
    // A replaced file keeps its permissions, as it would had it been rewritten in place; a link in the
    // target's place is replaced, never followed.
    struct stat t_target;
    if (fstatat(m_folder, m_target, &t_target, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(t_target.st_mode))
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
    if (renameat(m_folder, m_temporary, m_folder, m_target) != 0)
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
        unlinkat(m_folder, m_temporary, 0);
    ZVMemoryDeallocate(m_temporary);
    m_temporary = nullptr;
}
