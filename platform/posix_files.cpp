/*
 * Turns the engine's file and folder requests into Linux system calls. A path comes in as an
 * engine string, is converted to UTF-8 for the length of the call, and results go back as new
 * engine strings through ZVPosixStringFromCString. Many failures are reported twice, by the return
 * value and by passing errno to SetErrno; some lookups instead succeed with an empty string when
 * there is no answer. Relative paths, free disk space and listings without a folder depend on the
 * process's current folder, which SetCurrentFolder changes for all threads. Opening a file yields
 * a handle that takes over the descriptor, with a memory mapping added for some reads.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "foundation/string_format.h"
#include "platform/posix_private.h"
#include "platform/posix_system.h"
#include "platform/system_file_handle.h"

// The path without one trailing "/" (the root stays "/"), ready for a system call.
class ZVPosixPathArgument
{
  public:
    // Edits the private UTF-8 copy in place, so the caller's string keeps its slash. "/tmp/" has
    // length 5 and becomes "/tmp"; "/" has length 1 and is left alone. Only one slash goes: "a//"
    // becomes "a/".
    explicit ZVPosixPathArgument(ZVStringRef p_path) : m_path(p_path)
    {
        if (m_path.IsValid())
        {
            size_t t_length = strlen(m_path.Get());
            if (t_length > 1 && m_path.Get()[t_length - 1] == '/')
                const_cast<char *>(m_path.Get())[t_length - 1] = '\0';
        }
    }
    const char *Get() const { return m_path.Get(); }
    // An empty path is refused here as well as a failed conversion, so callers need no check of
    // their own before the system call.
    bool IsUsable() const { return m_path.IsValid() && m_path.Get()[0] != '\0'; }

  private:
    ZVPosixCString m_path;
};

// Makes the last folder of the path only: its parent must exist, and an existing name is a
// failure. The process's umask is taken off the 0777.
bool ZVPosixSystem::CreateFolder(ZVStringRef p_path)
{
    ZVPosixPathArgument t_path(p_path);
    return t_path.IsUsable() && mkdir(t_path.Get(), 0777) == 0;
}

// rmdir takes only an empty folder; the contents have to be deleted first.
bool ZVPosixSystem::DeleteFolder(ZVStringRef p_path)
{
    ZVPosixPathArgument t_path(p_path);
    return t_path.IsUsable() && rmdir(t_path.Get()) == 0;
}

// Removes the name, not the bytes: other hard links and open descriptors keep the file alive. A
// symbolic link is removed itself and its target stays.
bool ZVPosixSystem::DeleteFile(ZVStringRef p_path)
{
    ZVPosixCString t_path(p_path);
    return t_path.IsValid() && unlink(t_path.Get()) == 0;
}

// Freeing a file's blocks is done by whoever drops its last reference, and on a file system that discards
// freed blocks it waits for the disk: 1.3 ms for a file of 2 MB here, longer than writing it took. So a
// descriptor holds the file while its last name goes, and a thread of its own closes it. The name is gone
// when the call returns, as with DeleteFile; only the space comes back a moment later (or when the process
// ends, whichever is first).
bool ZVPosixSystem::DeleteFileFreeingLater(ZVStringRef p_path)
{
    ZVPosixCString t_path(p_path);
    if (!t_path.IsValid())
        return false;
    // O_PATH holds the file without opening it for reading, so no read permission is needed. With
    // O_NOFOLLOW a symbolic link is held itself, and then fails the regular file test below. If
    // the open fails, the delete still goes ahead in the plain way.
    int t_held = open(t_path.Get(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat t_info;
    // The thread is worth starting only when this delete drops the last name of a regular file
    // that has blocks. With a link count of 2, for example, the other name keeps the blocks.
    if (t_held >= 0 && (fstat(t_held, &t_info) != 0 || !S_ISREG(t_info.st_mode) || t_info.st_nlink != 1 ||
                        t_info.st_blocks == 0))
    {
        // Nothing would be freed by the delete itself.
        close(t_held);
        t_held = -1;
    }
    bool t_deleted = DeleteFile(p_path);
    if (t_held < 0)
        return t_deleted;
    // Closing and starting a thread may both change errno, so the delete's own error number is
    // kept across them for the caller.
    int t_error = errno;
    try
    {
        // The descriptor is captured by value because the detached thread may outlive this call.
        std::thread([t_held] { close(t_held); }).detach();
    }
    catch (...)
    {
        // std::thread throws when no thread can be started. The descriptor is then closed here,
        // and the caller waits for the blocks to be freed.
        close(t_held);
    }
    errno = t_error;
    return t_deleted;
}

bool ZVPosixSystem::RenameFile(ZVStringRef p_old, ZVStringRef p_new)
{
    ZVPosixCString t_old(p_old), t_new(p_new);
    if (!t_old.IsValid() || !t_new.IsValid())
        return false;
    // An existing target makes the rename fail; the check and the move are one step.
    if (renameat2(AT_FDCWD, t_old.Get(), AT_FDCWD, t_new.Get(), RENAME_NOREPLACE) == 0)
        return true;
    SetErrno(errno);
    return false;
}

// Unlike RenameFile, an existing target is replaced in one step: another process opening the
// target name finds the old file or the new one. Both paths must be on one file system, as rename
// does not copy.
bool ZVPosixSystem::ReplaceFile(ZVStringRef p_source, ZVStringRef p_target)
{
    ZVPosixCString t_source(p_source), t_target(p_target);
    if (!t_source.IsValid() || !t_target.IsValid())
        return false;
    if (rename(t_source.Get(), t_target.Get()) == 0)
        return true;
    SetErrno(errno);
    return false;
}

// A copy of the file's bytes into a new file (for file systems without hard links).
static bool s_copy_file(const char *p_from, const char *p_to)
{
    int t_in = open(p_from, O_RDONLY | O_CLOEXEC);
    if (t_in < 0)
        return false;
    struct stat t_info;
    // O_EXCL makes an existing target a failure, which also guarantees that the unlink at the end
    // removes only a file made here. The mask drops the file type bits and keeps the permissions,
    // from which the umask is then taken.
    int t_out = fstat(t_in, &t_info) == 0 && S_ISREG(t_info.st_mode)
                    ? open(p_to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, t_info.st_mode & 07777)
                    : -1;
    bool t_ok = t_out >= 0;
    char t_buffer[65536];
    while (t_ok)
    {
        ssize_t t_read = read(t_in, t_buffer, sizeof(t_buffer));
        if (t_read < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file and counts as success; a negative count is a read error.
        if (t_read <= 0)
        {
            t_ok = t_read == 0;
            break;
        }
        // A write may take fewer bytes than asked. If 65536 were read and 40000 written, the next
        // turn writes the remaining 25536 from offset 40000. A count of zero ends the loop as a
        // failure, so it cannot spin.
        for (ssize_t t_done = 0; t_ok && t_done < t_read;)
        {
            ssize_t t_wrote = write(t_out, t_buffer + t_done, size_t(t_read - t_done));
            if (t_wrote < 0 && errno == EINTR)
                continue;
            t_ok = t_wrote > 0;
            t_done += t_wrote > 0 ? t_wrote : 0;
        }
    }
    // The cleanup calls below may overwrite errno, and BackupFile reports the number left by the
    // copy.
    int t_error = errno;
    close(t_in);
    // Some file systems report a failed write only at close, so a copy counts as made only once
    // this succeeds.
    if (t_out >= 0 && close(t_out) != 0)
        t_ok = false;
    if (!t_ok && t_out >= 0)
        unlink(p_to);
    errno = t_error;
    return t_ok;
}

// A hard link needs no copying, but both names are then one file: a later write in place through
// either shows in both. Only the fallback copy gives the backup bytes of its own.
bool ZVPosixSystem::BackupFile(ZVStringRef p_old, ZVStringRef p_new)
{
    ZVPosixCString t_old(p_old), t_new(p_new);
    if (!t_old.IsValid() || !t_new.IsValid())
        return false;
    if (link(t_old.Get(), t_new.Get()) == 0)
        return true;
    // Only where links cannot be made at all; an existing backup name is a failure either way.
    if (errno != EEXIST && s_copy_file(t_old.Get(), t_new.Get()))
        return true;
    SetErrno(errno);
    return false;
}

// RenameFile refuses an existing target, so the target's name must be free before the backup can
// go back to it.
bool ZVPosixSystem::UnbackupFile(ZVStringRef p_backup, ZVStringRef p_target)
{
    return RenameFile(p_backup, p_target);
}

// The target text is stored as given and need not exist. A relative target is later looked up from
// the alias's folder, not from the current one.
bool ZVPosixSystem::CreateAlias(ZVStringRef p_target, ZVStringRef p_alias)
{
    ZVPosixCString t_target(p_target), t_alias(p_alias);
    return t_target.IsValid() && t_alias.IsValid() && symlink(t_target.Get(), t_alias.Get()) == 0;
}

// Follows every link in the path, not just the last. A path that cannot be resolved is no failure
// of the call: it returns an empty path, with the reason in r_result, and false is left for a
// string that could not be made.
bool ZVPosixSystem::ResolveAlias(ZVStringRef p_alias, ZVStringRef &r_resolved, const char *&r_result)
{
    ZVPosixCString t_alias(p_alias);
    char *t_target = t_alias.IsValid() ? realpath(t_alias.Get(), nullptr) : nullptr;
    if (t_target == nullptr)
    {
        SetErrno(errno);
        r_result = "can't get";
        return ZVStringCopy(kZVEmptyString, r_resolved);
    }
    ZVStringRef t_native;
    bool t_ok = ZVPosixStringFromCString(t_target, t_native);
    free(t_target);
    if (!t_ok)
        return false;
    t_ok = PathFromNative(t_native, r_resolved);
    ZVValueRelease(t_native);
    return t_ok;
}

bool ZVPosixSystem::GetCurrentFolder(ZVStringRef &r_path)
{
    // With a null buffer the C library allocates one of the size needed, which must be freed here.
    char *t_folder = getcwd(nullptr, 0);
    if (t_folder == nullptr)
    {
        SetErrno(errno);
        return false;
    }
    bool t_ok = ZVPosixStringFromCString(t_folder, r_path);
    free(t_folder);
    return t_ok;
}

bool ZVPosixSystem::SetCurrentFolder(ZVStringRef p_path)
{
    ZVPosixCString t_path(p_path);
    return t_path.IsValid() && chdir(t_path.Get()) == 0;
}

// The folder of the running program, from the kernel's link to it.
static bool s_engine_folder(ZVStringRef &r_folder)
{
    char t_path[PATH_MAX];
    // readlink writes no terminating zero, so one byte of the buffer is kept back for it.
    ssize_t t_length = readlink("/proc/self/exe", t_path, sizeof(t_path) - 1);
    if (t_length <= 0)
        return false;
    t_path[t_length] = '\0';
    // Cuts the program's name off at the last slash: "/usr/bin/app" gives "/usr/bin". For "/app"
    // the slash itself is kept, giving "/" and not an empty path.
    char *t_slash = strrchr(t_path, '/');
    if (t_slash == nullptr)
        return false;
    *(t_slash == t_path ? t_slash + 1 : t_slash) = '\0';
    return ZVPosixStringFromCString(t_path, r_folder);
}

// A folder under the home folder, or an environment setting when it is made.
static bool s_home_folder(const char *p_setting, const char *p_below, ZVStringRef &r_folder)
{
    // The setting counts only when it is an absolute path; a relative or empty one falls through
    // to the home folder. With HOME as "/home/a", ".local/share" gives "/home/a/.local/share", and
    // a null p_below gives the home folder itself. Without HOME the result is empty, yet the call
    // succeeds.
    const char *t_set = p_setting != nullptr ? getenv(p_setting) : nullptr;
    if (t_set != nullptr && t_set[0] == '/')
        return ZVPosixStringFromCString(t_set, r_folder);
    const char *t_home = getenv("HOME");
    if (t_home == nullptr || t_home[0] == '\0')
        return ZVStringCopy(kZVEmptyString, r_folder);
    if (p_below == nullptr)
        return ZVPosixStringFromCString(t_home, r_folder);
    char *t_path;
    if (asprintf(&t_path, "%s/%s", t_home, p_below) < 0)
        return false;
    bool t_ok = ZVPosixStringFromCString(t_path, r_folder);
    free(t_path);
    return t_ok;
}

// Names match without regard to case. The paths are composed and not looked up, so a returned
// folder may not exist. An unknown name succeeds with an empty path; false means that a string
// could not be made.
bool ZVPosixSystem::GetStandardFolder(ZVStringRef p_name, ZVStringRef &r_path)
{
    ZVPosixCString t_name(p_name);
    if (!t_name.IsValid())
        return false;
    const char *t_which = t_name.Get();
    if (strcasecmp(t_which, "temporary") == 0)
    {
        const char *t_temporary = getenv("TMPDIR");
        return ZVPosixStringFromCString(t_temporary != nullptr && t_temporary[0] == '/' ? t_temporary : "/tmp",
                                        r_path);
    }
    if (strcasecmp(t_which, "engine") == 0 || strcasecmp(t_which, "resources") == 0)
        return s_engine_folder(r_path) || ZVStringCopy(kZVEmptyString, r_path);
    if (strcasecmp(t_which, "home") == 0)
        return s_home_folder(nullptr, nullptr, r_path);
    if (strcasecmp(t_which, "desktop") == 0)
        return s_home_folder(nullptr, "Desktop", r_path);
    if (strcasecmp(t_which, "documents") == 0)
        return s_home_folder(nullptr, "Documents", r_path);
    if (strcasecmp(t_which, "support") == 0)
        return s_home_folder("XDG_DATA_HOME", ".local/share", r_path);
    if (strcasecmp(t_which, "fonts") == 0)
        return ZVPosixStringFromCString("/usr/share/fonts", r_path);
    if (strcasecmp(t_which, "system") == 0)
        return ZVPosixStringFromCString("/usr/bin", r_path);
    // "start" and numbered shell folders have no counterpart here.
    return ZVStringCopy(kZVEmptyString, r_path);
}

// Measures the file system of the current folder, counting only blocks open to ordinary users. The
// product is taken in double so that it cannot wrap: 1000000 blocks of 4096 bytes give 4096000000,
// which is more than 32 bits hold. A failed query reads as 0.
double ZVPosixSystem::GetFreeDiskSpace()
{
    struct statvfs t_stat;
    if (statvfs(".", &t_stat) != 0)
        return 0;
    return double(t_stat.f_bavail) * double(t_stat.f_frsize);
}

bool ZVPosixSystem::GetDevices(ZVStringRef &r_devices)
{
    return ZVStringCopy(kZVEmptyString, r_devices);
}

bool ZVPosixSystem::GetDrives(ZVStringRef &r_drives)
{
    // One tree: its root is the only drive.
    return ZVStringCreateWithCString("/", r_drives);
}

// stat follows symbolic links, so an alias to a folder counts as a folder and a link whose target
// is gone counts as missing. Since one trailing slash is dropped, "notes/" finds a plain file
// called "notes".
static bool s_stat(ZVStringRef p_path, struct stat &r_stat)
{
    ZVPosixPathArgument t_path(p_path);
    return t_path.IsUsable() && stat(t_path.Get(), &r_stat) == 0;
}

// Whatever exists and is no folder counts as a file here, devices and pipes included.
bool ZVPosixSystem::FileExists(ZVStringRef p_path)
{
    struct stat t_stat;
    return s_stat(p_path, t_stat) && !S_ISDIR(t_stat.st_mode);
}

bool ZVPosixSystem::FolderExists(ZVStringRef p_path)
{
    struct stat t_stat;
    return s_stat(p_path, t_stat) && S_ISDIR(t_stat.st_mode);
}

// A folder reports true whatever its permissions, and a missing path reports false, so false does
// not prove that the path exists.
bool ZVPosixSystem::IsNotWritable(ZVStringRef p_path)
{
    struct stat t_stat;
    if (!s_stat(p_path, t_stat))
        return false;
    ZVPosixPathArgument t_path(p_path);
    return S_ISDIR(t_stat.st_mode) || access(t_path.Get(), W_OK) != 0;
}

// The mask lets the set-user, set-group and sticky bits through besides the nine permission bits.
bool ZVPosixSystem::ChangePermissions(ZVStringRef p_path, uint32_t p_bits)
{
    ZVPosixCString t_path(p_path);
    return t_path.IsValid() && chmod(t_path.Get(), mode_t(p_bits & 07777)) == 0;
}

// Sets the mask for the whole process and returns the one it replaces. The system has no call that
// only reads it, so a caller wanting the value must set one and put the old one back.
uint32_t ZVPosixSystem::Umask(uint32_t p_mask)
{
    return uint32_t(umask(mode_t(p_mask & 0777)));
}

ZVSystemFileHandle *ZVPosixSystem::OpenFile(ZVStringRef p_path, uint32_t p_mode)
{
    return OpenFileWithOptions(p_path, p_mode, false);
}

// Differs from OpenFile only in allowing a file opened for reading to be mapped into memory.
ZVSystemFileHandle *ZVPosixSystem::OpenDevice(ZVStringRef p_path, uint32_t p_mode)
{
    return OpenFileWithOptions(p_path, p_mode, true);
}

ZVSystemFileHandle *ZVPosixSystem::OpenFileWithOptions(ZVStringRef p_path, uint32_t p_mode, bool p_may_map)
{
    ZVPosixCString t_path(p_path);
    if (!t_path.IsValid() || t_path.Get()[0] == '\0')
        return nullptr;
    int t_flags;
    // Write and read-write empty an existing file, while update and append keep its contents. All
    // but read create a missing file. An unknown mode fails before anything is opened.
    switch (p_mode)
    {
        case kZVSystemOpenRead: t_flags = O_RDONLY; break;
        case kZVSystemOpenWrite: t_flags = O_WRONLY | O_CREAT | O_TRUNC; break;
        case kZVSystemOpenUpdate: t_flags = O_RDWR | O_CREAT; break;
        case kZVSystemOpenAppend: t_flags = O_WRONLY | O_CREAT; break;
        case kZVSystemOpenReadWrite: t_flags = O_RDWR | O_CREAT | O_TRUNC; break;
        default: return nullptr;
    }
    // O_CLOEXEC keeps the descriptor from leaking into programs the engine starts.
    int t_fd = open(t_path.Get(), t_flags | O_CLOEXEC, 0666);
    if (t_fd < 0)
    {
        SetErrno(errno);
        return nullptr;
    }
    struct stat t_stat;
    bool t_is_file = fstat(t_fd, &t_stat) == 0 && S_ISREG(t_stat.st_mode);
    // An empty file is left out because mmap refuses a length of zero, and the size test matters
    // where size_t is narrower than the file size. If the mapping or its handle cannot be made,
    // the same descriptor goes on to the ordinary handle below.
    if (p_mode == kZVSystemOpenRead && p_may_map && t_is_file && t_stat.st_size > 0 &&
        uint64_t(t_stat.st_size) <= SIZE_MAX)
    {
        // The whole file becomes a read-only view; the handle keeps the descriptor for long reads.
        void *t_mapping = mmap(nullptr, size_t(t_stat.st_size), PROT_READ, MAP_PRIVATE, t_fd, 0);
        if (t_mapping != MAP_FAILED)
        {
            ZVSystemFileHandle *t_handle =
                new (std::nothrow) ZVPosixMappedFileHandle(t_mapping, size_t(t_stat.st_size), t_fd);
            if (t_handle != nullptr)
                return t_handle;
            munmap(t_mapping, size_t(t_stat.st_size));
        }
    }
    // The system lets a folder be opened for reading, so it has to be turned away here, with the
    // error number that opening one for writing gives.
    if (!t_is_file && fstat(t_fd, &t_stat) == 0 && S_ISDIR(t_stat.st_mode))
    {
        close(t_fd);
        SetErrno(EISDIR);
        return nullptr;
    }
    bool t_is_stream = fstat(t_fd, &t_stat) == 0 && (S_ISFIFO(t_stat.st_mode) || S_ISSOCK(t_stat.st_mode));
    ZVSystemFileHandle *t_handle = new (std::nothrow) ZVPosixFileHandle(t_fd, t_is_stream);
    // Until a handle exists the descriptor still belongs to this method, so it must be closed
    // here.
    if (t_handle == nullptr)
        close(t_fd);
    return t_handle;
}

ZVSystemFileHandle *ZVPosixSystem::OpenStdStream(int32_t p_which)
{
    int t_fd = p_which == kZVSystemStdInput ? 0 : p_which == kZVSystemStdOutput ? 1 : p_which == kZVSystemStdError ? 2 : -1;
    // The F_GETFD query changes nothing; it fails when the process was started with that stream
    // closed, and no handle is made then.
    if (t_fd < 0 || fcntl(t_fd, F_GETFD) < 0)
        return nullptr;
    return new (std::nothrow) ZVPosixFileHandle(t_fd, true, t_fd == 0, true);
}

bool ZVPosixSystem::GetTemporaryFileName(ZVStringRef &r_path)
{
    // The file is made with the name, exclusively, so that nobody can take the name between the choice and
    // the first open.
    const char *t_folder = getenv("TMPDIR");
    if (t_folder == nullptr || t_folder[0] != '/')
        t_folder = "/tmp";
    char *t_template;
    if (asprintf(&t_template, "%s/tmpXXXXXX", t_folder) < 0)
        return ZVStringCopy(kZVEmptyString, r_path);
    // mkstemp replaces the six X characters in t_template itself, so the chosen name is read back
    // from there. The empty file stays on disk after the close, and removing it is up to the
    // caller. On failure the path is empty and the error number is recorded.
    int t_fd = mkstemp(t_template);
    if (t_fd < 0)
    {
        SetErrno(errno);
        free(t_template);
        return ZVStringCopy(kZVEmptyString, r_path);
    }
    close(t_fd);
    bool t_ok = ZVPosixStringFromCString(t_template, r_path);
    free(t_template);
    return t_ok;
}

bool ZVPosixSystem::ListFolderEntries(ZVStringRef p_folder, ZVSystemFolderEntryCallback p_callback, void *p_context)
{
    // Owns the current folder's string when no folder was given and stays null otherwise; p_folder
    // merely borrows it, so it is released on the way out.
    ZVStringRef t_current = nullptr;
    if (p_folder == nullptr)
    {
        if (!GetCurrentFolder(t_current))
            return false;
        p_folder = t_current;
    }
    ZVPosixPathArgument t_folder(p_folder);
    DIR *t_dir = t_folder.IsUsable() ? opendir(t_folder.Get()) : nullptr;
    if (t_dir == nullptr)
    {
        SetErrno(errno);
        ZVValueRelease(t_current);
        return false;
    }
    // This descriptor belongs to t_dir and is closed by closedir; it must not be closed
    // separately.
    int t_dir_fd = dirfd(t_dir);
    while (dirent *t_entry = readdir(t_dir))
    {
        // Only "." is left out; ".." reaches the callback like any other entry.
        if (strcmp(t_entry->d_name, ".") == 0)
            continue;
        struct statx t_stat;
        // The name is looked up relative to the open folder, so the current folder does not
        // matter. Links are followed: an alias to a folder is listed as a folder, and one with no
        // target is skipped, as is an entry deleted since it was read.
        if (statx(t_dir_fd, t_entry->d_name, 0, STATX_BASIC_STATS | STATX_BTIME, &t_stat) != 0)
            continue;
        ZVSystemFolderEntry t_record = {};
        if (!ZVPosixStringFromCString(t_entry->d_name, t_record.name))
            continue;
        t_record.size = t_stat.stx_size;
        // Without a birth time the last status change is the nearest the file system knows.
        t_record.creation_time = (t_stat.stx_mask & STATX_BTIME) != 0 ? t_stat.stx_btime.tv_sec : t_stat.stx_ctime.tv_sec;
        t_record.modification_time = t_stat.stx_mtime.tv_sec;
        t_record.access_time = t_stat.stx_atime.tv_sec;
        t_record.is_folder = S_ISDIR(t_stat.stx_mode);
        t_record.permissions = t_stat.stx_mode & 0777;
        // The record's name is released right after the callback, so a callback that keeps it must
        // take its own reference.
        p_callback(p_context, t_record);
        ZVValueRelease(t_record.name);
    }
    closedir(t_dir);
    ZVValueRelease(t_current);
    return true;
}

// Native paths are script paths on this host: both conversions are copies.
bool ZVPosixSystem::PathToNative(ZVStringRef p_path, ZVStringRef &r_native)
{
    return ZVStringCopy(p_path, r_native);
}

bool ZVPosixSystem::PathFromNative(ZVStringRef p_native, ZVStringRef &r_path)
{
    return ZVStringCopy(p_native, r_path);
}

bool ZVPosixSystem::ResolvePath(ZVStringRef p_path, ZVStringRef &r_resolved)
{
    return ResolveNativePath(p_path, r_resolved);
}

// Makes a path absolute as text alone, without asking whether it exists: "." and ".." stay in it,
// so "../b" under "/a" gives "/a/../b". A null or empty path means the current folder.
bool ZVPosixSystem::ResolveNativePath(ZVStringRef p_path, ZVStringRef &r_resolved)
{
    if (p_path == nullptr || ZVStringIsEmpty(p_path))
        return GetCurrentFolder(r_resolved);
    ZVPosixCString t_path(p_path);
    if (!t_path.IsValid())
        return false;
    if (t_path.Get()[0] == '/')
        return ZVStringCopy(p_path, r_resolved);
    // "~" and "~/..." name the home folder.
    if (t_path.Get()[0] == '~' && (t_path.Get()[1] == '\0' || t_path.Get()[1] == '/'))
    {
        const char *t_home = getenv("HOME");
        if (t_home != nullptr && t_home[0] == '/')
        {
            char *t_joined;
            if (asprintf(&t_joined, "%s%s", t_home, t_path.Get() + 1) < 0)
                return false;
            bool t_ok = ZVPosixStringFromCString(t_joined, r_resolved);
            free(t_joined);
            return t_ok;
        }
    }
    ZVStringRef t_current;
    if (!GetCurrentFolder(t_current))
        return false;
    bool t_ok = ZVStringFormat(r_resolved, "%@/%@", t_current, p_path);
    ZVValueRelease(t_current);
    return t_ok;
}

// Goes further than ResolveNativePath: realpath also removes "." and ".." and follows links, for
// which the whole path must exist. A missing file therefore fails here, though ResolvePath accepts
// it.
bool ZVPosixSystem::LongFilePath(ZVStringRef p_path, ZVStringRef &r_long)
{
    ZVStringRef t_resolved;
    if (!ResolveNativePath(p_path, t_resolved))
        return false;
    ZVPosixCString t_path(t_resolved);
    char *t_real = t_path.IsValid() ? realpath(t_path.Get(), nullptr) : nullptr;
    ZVValueRelease(t_resolved);
    if (t_real == nullptr)
    {
        SetErrno(errno);
        return false;
    }
    bool t_ok = ZVPosixStringFromCString(t_real, r_long);
    free(t_real);
    return t_ok;
}

bool ZVPosixSystem::ShortFilePath(ZVStringRef p_path, ZVStringRef &r_short)
{
    // There are no short names: the resolved path is its own short form.
    return LongFilePath(p_path, r_short);
}
