// The host facilities of the installer statements: processes and the files they map, read from /proc;
// whether a file could be deleted. There is no registry, no version resource and no notification balloon
// on this host.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "installer/installer_statements.h"
#include "engine/runtime/system_front_end.h"

namespace
{

bool ParsePid(const char *p_name, uint32_t &r_pid)
{
    if (*p_name == '\0')
        return false;
    uint64_t t_pid = 0;
    for (const char *t_char = p_name; *t_char != '\0'; t_char++)
    {
        if (*t_char < '0' || *t_char > '9')
            return false;
        t_pid = t_pid * 10 + uint32_t(*t_char - '0');
        if (t_pid > UINT32_MAX)
            return false;
    }
    r_pid = uint32_t(t_pid);
    return true;
}

// The target of a /proc link as a script path; false when it cannot be read (the process is gone or not
// ours to inspect).
bool ReadLinkAsPath(const char *p_link, ZVStringRef &r_path)
{
    char t_buffer[4096];
    ssize_t t_length = readlink(p_link, t_buffer, sizeof(t_buffer) - 1);
    if (t_length <= 0)
        return false;
    t_buffer[t_length] = '\0';
    ZVAutoRelease<ZVStringRef> t_native;
    return ZVStringCreateWithBytes((const byte_t *)t_buffer, uint32_t(t_length), kZVStringEncodingUTF8, false,
                                   t_native.Out()) &&
           ZVSystemPathFromNative(t_native.Get(), r_path);
}

} // namespace

bool ZVInstallerEnumerateProcesses(ZVInstallerProcessCallback p_callback, void *p_context)
{
    DIR *t_proc = opendir("/proc");
    if (t_proc == nullptr)
        return false;
    bool t_continue = true;
    while (t_continue)
    {
        struct dirent *t_entry = readdir(t_proc);
        if (t_entry == nullptr)
            break;
        uint32_t t_pid;
        if (!ParsePid(t_entry->d_name, t_pid))
            continue;
        char t_link[64];
        std::snprintf(t_link, sizeof(t_link), "/proc/%u/exe", t_pid);
        ZVAutoRelease<ZVStringRef> t_executable, t_description;
        if (!ReadLinkAsPath(t_link, t_executable.Out()))
            continue;
        ZVInstallerGetFileDescription(t_executable.Get(), t_description.Out());
        t_continue = p_callback(p_context, t_pid, t_executable.Get(), t_description.Get());
    }
    closedir(t_proc);
    return t_continue;
}

bool ZVInstallerEnumerateProcessModules(uint32_t p_pid, ZVInstallerModuleCallback p_callback, void *p_context)
{
    // The executable and every file the process has mapped (its shared libraries among them), each once:
    // /proc/<pid>/maps lists a file once per mapped range, and the ranges of one file come together.
    char t_name[64];
    std::snprintf(t_name, sizeof(t_name), "/proc/%u/exe", p_pid);
    ZVAutoRelease<ZVStringRef> t_executable;
    if (!ReadLinkAsPath(t_name, t_executable.Out()))
        return false;
    if (!p_callback(p_context, t_executable.Get()))
        return false;

    std::snprintf(t_name, sizeof(t_name), "/proc/%u/maps", p_pid);
    FILE *t_maps = std::fopen(t_name, "re");
    if (t_maps == nullptr)
        return false;
    char *t_line = nullptr, *t_previous = nullptr;
    size_t t_capacity = 0;
    bool t_continue = true;
    while (t_continue && getline(&t_line, &t_capacity, t_maps) > 0)
    {
        // address perms offset device inode path
        char *t_path = std::strchr(t_line, '/');
        if (t_path == nullptr)
            continue;
        t_path[std::strcspn(t_path, "\n")] = '\0';
        if (t_previous != nullptr && std::strcmp(t_previous, t_path) == 0)
            continue;
        std::free(t_previous);
        t_previous = strdup(t_path);
        ZVAutoRelease<ZVStringRef> t_native, t_module;
        if (!ZVStringCreateWithBytes((const byte_t *)t_path, uint32_t(std::strlen(t_path)), kZVStringEncodingUTF8,
                                     false, t_native.Out()) ||
            !ZVSystemPathFromNative(t_native.Get(), t_module.Out()))
            continue;
        if (ZVStringIsEqualTo(t_module.Get(), t_executable.Get(), kZVStringOptionExact))
            continue;
        t_continue = p_callback(p_context, t_module.Get());
    }
    std::free(t_line);
    std::free(t_previous);
    std::fclose(t_maps);
    return t_continue;
}

bool ZVInstallerGetFileDescription(ZVStringRef, ZVStringRef &r_description)
{
    ZVStringCopy(kZVEmptyString, r_description);
    return false;
}

bool ZVInstallerCanDeleteRegistryKey(ZVStringRef)
{
    return false;
}

bool ZVInstallerCanDeleteFile(ZVStringRef p_path)
{
    // A file can be deleted when it exists, is not a folder, and its folder lets this process remove
    // entries (write and search, and in a sticky folder ownership of the file or the folder).
    char *t_native = nullptr;
    {
        ZVAutoRelease<ZVStringRef> t_resolved, t_native_path;
        if (p_path == nullptr || ZVStringIsEmpty(p_path) || !ZVSystemResolvePath(p_path, t_resolved.Out()) ||
            !ZVSystemPathToNative(t_resolved.Get(), t_native_path.Out()) ||
            !ZVStringConvertToUTF8String(t_native_path.Get(), t_native))
            return false;
    }
    bool t_can = false;
    struct stat t_file;
    if (lstat(t_native, &t_file) == 0 && !S_ISDIR(t_file.st_mode))
    {
        char *t_slash = std::strrchr(t_native, '/');
        const char *t_folder = ".";
        if (t_slash == t_native)
            t_folder = "/";
        else if (t_slash != nullptr)
        {
            *t_slash = '\0';
            t_folder = t_native;
        }
        struct stat t_dir;
        if (access(t_folder, W_OK | X_OK) == 0 && stat(t_folder, &t_dir) == 0)
        {
            uid_t t_user = geteuid();
            t_can = (t_dir.st_mode & S_ISVTX) == 0 || t_user == 0 || t_file.st_uid == t_user || t_dir.st_uid == t_user;
        }
    }
    ZVMemoryDeallocate(t_native);
    return t_can;
}

void ZVInstallerShowBalloon(ZVStringRef, ZVStringRef) {}
