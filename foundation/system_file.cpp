// Files and folders over the POSIX calls. Every descriptor opened here is closed on every path out.
#include "foundation/system_file.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/string_format.h"
#include "foundation/system_private.h"

// Reads, replaces, streams, lists and deletes files by turning an engine path into native UTF-8
// text and handing it to POSIX calls. A path that cannot be converted ends the call before the
// file system is touched, and NativePath frees the converted text when the call returns. The throw
// helpers turn an errno value into a pending error, so errno has to be read before any cleanup can
// change it. Replacing a file runs through a temporary neighbour: create, write, sync, close,
// rename, then sync the folder. ZVSFileInitialize must have registered the three error types
// before an error is thrown with them.
ZVTypeInfoRef kZVSFileIOErrorTypeInfo = nullptr;
ZVTypeInfoRef kZVSFileEndOfFileErrorTypeInfo = nullptr;
ZVTypeInfoRef kZVSFileInvalidPathErrorTypeInfo = nullptr;

bool ZVSFileInitialize()
{
    return ZVSErrorTypeRegister("quorvane.lang.FileIOError", "file",
                                "File input/output error for '%{path}': %{description}", kZVSFileIOErrorTypeInfo) &&
           ZVSErrorTypeRegister("quorvane.lang.EndOfFileError", "file", "End of file '%{path}'",
                                kZVSFileEndOfFileErrorTypeInfo) &&
           ZVSErrorTypeRegister("quorvane.lang.InvalidFilenameError", "file",
                                "No valid native path representation for path '%{path}'",
                                kZVSFileInvalidPathErrorTypeInfo);
}

void ZVSFileFinalize()
{
    // Released in the reverse of the order in which ZVSFileInitialize registers them.
    ZVSErrorTypeUnregister(kZVSFileInvalidPathErrorTypeInfo);
    ZVSErrorTypeUnregister(kZVSFileEndOfFileErrorTypeInfo);
    ZVSErrorTypeUnregister(kZVSFileIOErrorTypeInfo);
}

// ---- Errors

bool ZVSFileThrowIOError(const char *p_message, ZVStringRef p_path, int p_code)
{
    ZVAutoRelease<ZVStringRef> t_message, t_description;
    ZVAutoRelease<ZVNumberRef> t_code;
    if (!ZVStringCreateWithCString(p_message, t_message.Out()) ||
        !ZVSErrorCopyMessageForCode(p_code, t_description.Out()) ||
        !ZVNumberCreateWithInteger(int32_t(p_code), t_code.Out()))
        return false;
    // The keys given here fill the placeholders in the message. A null path, as
    // ZVSFileGetCurrentDirectory passes, becomes the empty string, so "path" has a value either
    // way.
    return ZVErrorCreateAndThrowWithMessage(kZVSFileIOErrorTypeInfo, t_message, "path",
                                            p_path != nullptr ? p_path : kZVEmptyString, "description",
                                            t_description.Get(), "error_code", t_code.Get(), nullptr);
}

bool ZVSFileThrowInvalidPath(ZVStringRef p_path)
{
    return ZVErrorCreateAndThrow(kZVSFileInvalidPathErrorTypeInfo, "path",
                                 p_path != nullptr ? p_path : kZVEmptyString, nullptr);
}

// ---- Paths

bool ZVSFileConvertPathToNative(ZVStringRef p_path, char *&r_native_path)
{
    uint32_t t_length = ZVStringGetLength(p_path);
    // Rejecting the empty path here is what lets ZVSFilePathIsAbsolute look at the first character
    // without a length check.
    if (t_length == 0)
        return ZVSFileThrowInvalidPath(p_path);
    // A control character (NUL above all) or a backslash has no place in an engine path: the one would cut
    // the native path short, the other reads as a separator to the engine's other hosts.
    for (uint32_t i = 0; i < t_length; i++)
    {
        unichar_t t_char = ZVStringGetCharAtIndex(p_path, i);
        if (t_char < 0x20 || t_char == '\\')
            return ZVSFileThrowInvalidPath(p_path);
    }
    return ZVStringConvertToUTF8String(p_path, r_native_path);
}

bool ZVSFileConvertNativePathToPath(const char *p_native_path, ZVStringRef &r_path)
{
    if (p_native_path == nullptr)
    {
        // Retained, so the caller owns a reference here just as it does for a newly created
        // string.
        r_path = ZVValueRetain(kZVEmptyString);
        return true;
    }
    return ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(p_native_path), uint32_t(strlen(p_native_path)),
                                   kZVStringEncodingUTF8, false, r_path);
}

namespace
{
// Owns a native path for the length of one call.
class NativePath
{
  public:
    NativePath() = default;
    ~NativePath() { ZVMemoryDeallocate(m_path); }
    // A copy would free the same block a second time. Convert is likewise for one use per object,
    // since a second success would overwrite m_path without freeing the first block.
    NativePath(const NativePath &) = delete;
    NativePath &operator=(const NativePath &) = delete;
    bool Convert(ZVStringRef p_path) { return ZVSFileConvertPathToNative(p_path, m_path); }
    const char *Get() const { return m_path; }

  private:
    char *m_path = nullptr;
};

// Closes a descriptor when the scope ends, unless it was handed on.
class Descriptor
{
  public:
    explicit Descriptor(int p_fd = -1) : m_fd(p_fd) {}
    ~Descriptor()
    {
        // A failed open leaves -1 here, so a Descriptor can wrap the result of OpenRetrying before
        // it has been checked.
        if (m_fd >= 0)
            close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int Get() const { return m_fd; }
    // Hands the descriptor to the caller, who must close it from then on; the -1 left behind keeps
    // the destructor from closing it too.
    int Take()
    {
        int t_fd = m_fd;
        m_fd = -1;
        return t_fd;
    }

  private:
    int m_fd;
};

// O_CLOEXEC keeps the descriptor from leaking into programs started by exec. The mode matters only
// when the flags include O_CREAT.
int OpenRetrying(const char *p_path, int p_flags, mode_t p_mode = 0)
{
    int t_fd;
    do
        t_fd = open(p_path, p_flags | O_CLOEXEC, p_mode);
    while (t_fd < 0 && errno == EINTR);
    return t_fd;
}

// Writes every byte, resuming after interruptions and partial writes; false with errno set on failure.
bool WriteAll(int p_fd, const byte_t *p_bytes, size_t p_count)
{
    while (p_count > 0)
    {
        ssize_t t_written = write(p_fd, p_bytes, p_count);
        if (t_written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        // With 10 bytes to write and 4 taken by the first call, the next call starts at offset 4
        // with 6 left. A count of zero never reaches write and succeeds.
        p_bytes += t_written;
        p_count -= size_t(t_written);
    }
    return true;
}
} // namespace

bool ZVSFileGetCurrentDirectory(ZVStringRef &r_path)
{
    size_t t_size = 256;
    char *t_buffer = nullptr;
    for (;;)
    {
        // The cleanup on failure relies on t_buffer still naming the block from the previous
        // round.
        if (!ZVMemoryReallocate(t_buffer, t_size, t_buffer))
        {
            ZVMemoryDeallocate(t_buffer);
            return false;
        }
        if (getcwd(t_buffer, t_size) != nullptr)
            break;
        // Saved before the buffer is freed, because freeing may change errno.
        int t_error = errno;
        if (t_error != ERANGE)
        {
            ZVMemoryDeallocate(t_buffer);
            return ZVSFileThrowIOError("Failed to get current working directory: %{description}", nullptr,
                                       t_error);
        }
        // ERANGE means the path did not fit, so the sizes tried are 256, 512, 1024 and so on.
        // Other errors end the loop.
        t_size *= 2;
    }
    bool t_success = ZVSFileConvertNativePathToPath(t_buffer, r_path);
    ZVMemoryDeallocate(t_buffer);
    return t_success;
}

bool ZVSFilePathIsAbsolute(ZVStringRef p_path)
{
    NativePath t_native;
    if (!t_native.Convert(p_path))
        return false;
    return t_native.Get()[0] == '/';
}

// ---- Whole files

bool ZVSFileGetContents(ZVStringRef p_path, ZVDataRef &r_data)
{
    NativePath t_native;
    if (!t_native.Convert(p_path))
        return false;
    Descriptor t_fd(OpenRetrying(t_native.Get(), O_RDONLY));
    // errno is copied into the argument before t_fd's destructor runs, so closing cannot disturb
    // the reported code. The later returns that pass errno directly rely on the same order.
    if (t_fd.Get() < 0)
        return ZVSFileThrowIOError("Failed to open file '%{path}': %{description}", p_path, errno);

    struct stat t_info;
    if (fstat(t_fd.Get(), &t_info) != 0)
        return ZVSFileThrowIOError("Failed to read from '%{path}'; fstat() failed: %{description}", p_path, errno);
    // Data values count their bytes in 32 bits; the size is checked before anything is allocated.
    if (uint64_t(t_info.st_size) > UINT32_MAX)
        return ZVSFileThrowIOError("File '%{path}' is too large", p_path, 0);
    uint32_t t_size = uint32_t(t_info.st_size);

    byte_t *t_block;
    if (!ZVMemoryAllocate(t_size, t_block))
        return false;
    uint32_t t_read = 0;
    // The size from fstat bounds the read, so bytes appended to the file afterwards are not picked
    // up and the block cannot overflow.
    while (t_read < t_size)
    {
        ssize_t t_count = read(t_fd.Get(), t_block + t_read, t_size - t_read);
        if (t_count < 0)
        {
            if (errno == EINTR)
                continue;
            int t_error = errno;
            ZVMemoryDeallocate(t_block);
            return ZVSFileThrowIOError("Failed to read from file '%{path}': %{description}", p_path, t_error);
        }
        // End of file before t_size bytes: the file shrank after fstat. What was read is kept, and
        // t_read rather than t_size becomes the length of the data.
        if (t_count == 0)
            break;
        t_read += uint32_t(t_count);
    }

    if (t_read == 0)
    {
        ZVMemoryDeallocate(t_block);
        r_data = ZVValueRetain(kZVEmptyData);
        return true;
    }
    // The data value takes the block over only on success, so the failure path still has to free
    // it.
    if (!ZVDataCreateWithBytesAndRelease(t_block, t_read, r_data))
    {
        ZVMemoryDeallocate(t_block);
        return false;
    }
    return true;
}

namespace
{
// What CreateTemporaryBeside answers when the path could not be allocated (the error is pending then).
constexpr int kNoMemory = -2;

// A new, empty file beside the target: "<folder>/.<name>.<random>.tmp". Living in the target's own folder
// keeps the final rename on one file system, where it is atomic. The name is random and the file is
// created exclusively, so no other writer's temporary file is ever taken over.
int CreateTemporaryBeside(const char *p_target, char *&r_temp_path)
{
    // The folder part keeps its slash: "/tmp/a.txt" gives a length of 5 and the name "a.txt".
    // Without a slash the length is 0 and the temporary file lands in the current directory.
    const char *t_slash = strrchr(p_target, '/');
    size_t t_folder_length = t_slash != nullptr ? size_t(t_slash - p_target + 1) : 0;
    const char *t_name = p_target + t_folder_length;
    // Two dots, 16 hex digits, the ".tmp" ending and the NUL need 23 bytes beyond the target's
    // length; 24 are reserved.
    size_t t_size = strlen(p_target) + 2 + 16 + 5 + 1;
    char *t_path;
    if (!ZVMemoryAllocate(t_size, t_path))
        return kNoMemory;
    // Only a name that is already taken leads to another try. After 16 such collisions the caller
    // sees EEXIST.
    for (int t_attempt = 0; t_attempt < 16; t_attempt++)
    {
        uint64_t t_random = 0;
        if (getrandom(&t_random, sizeof t_random, 0) != ssize_t(sizeof t_random))
            t_random = (uint64_t(getpid()) << 32) ^ uint64_t(t_attempt) ^ uint64_t(uintptr_t(t_path));
        snprintf(t_path, t_size, "%.*s.%s.%016llx.tmp", int(t_folder_length), p_target, t_name,
                 static_cast<unsigned long long>(t_random));
        // O_EXCL makes open fail if the name exists, even as a symbolic link. The umask trims
        // 0666, and WriteTemporary later applies the mode of an existing regular target.
        int t_fd = OpenRetrying(t_path, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (t_fd >= 0)
        {
            // From here the caller owns both the path block and the open descriptor. On failure
            // r_temp_path is left untouched.
            r_temp_path = t_path;
            return t_fd;
        }
        if (errno != EEXIST)
            break;
    }
    // The caller reports errno, so it is carried across the deallocation.
    int t_error = errno;
    ZVMemoryDeallocate(t_path);
    errno = t_error;
    return -1;
}

// Makes the rename itself survive a crash; failing here cannot undo a replacement already made.
void SyncFolderOf(const char *p_path)
{
    const char *t_slash = strrchr(p_path, '/');
    char *t_folder = nullptr;
    if (t_slash == nullptr)
        ZVMemoryAllocateCopy(".", 2, t_folder);
    else if (ZVMemoryAllocate(size_t(t_slash - p_path) + 2, t_folder))
    {
        // For "/a/b" the folder is "/a", without its slash. For "/b" the slash is the whole folder
        // and has to stay, giving "/" rather than an empty string.
        size_t t_length = t_slash == p_path ? 1 : size_t(t_slash - p_path);
        memcpy(t_folder, p_path, t_length);
        t_folder[t_length] = '\0';
    }
    if (t_folder == nullptr)
    {
        // Lack of memory here does not fail the replacement that has been made.
        ZVErrorReset();
        return;
    }
    Descriptor t_fd(OpenRetrying(t_folder, O_RDONLY | O_DIRECTORY));
    if (t_fd.Get() >= 0)
        fsync(t_fd.Get());
    ZVMemoryDeallocate(t_folder);
}

bool ThrowRenameError(ZVStringRef p_path, const char *p_temp_path, int p_code)
{
    // Built here rather than through ZVSFileThrowIOError because the message also needs the
    // "temp_path" key, which that helper does not supply.
    ZVAutoRelease<ZVStringRef> t_temp, t_description;
    ZVAutoRelease<ZVNumberRef> t_code;
    if (!ZVSFileConvertNativePathToPath(p_temp_path, t_temp.Out()) ||
        !ZVSErrorCopyMessageForCode(p_code, t_description.Out()) ||
        !ZVNumberCreateWithInteger(p_code, t_code.Out()))
        return false;
    return ZVErrorCreateAndThrowWithMessage(
        kZVSFileIOErrorTypeInfo, ZVSTR("Failed to rename file '%{temp_path}' to '%{path}': %{description}"), "path",
        p_path, "temp_path", t_temp.Get(), "description", t_description.Get(), "error_code", t_code.Get(), nullptr);
}

// Fills the new file and makes its bytes durable; false with errno set.
bool WriteTemporary(int p_fd, const char *p_target, ZVDataRef p_data)
{
    // The replacement keeps the permissions of the file it replaces; a new file gets the default ones.
    struct stat t_target;
    // fchmod is not subject to the umask: with umask 022 the temporary file starts as 0644, and a
    // target of 0664 brings it to 0664. A missing or non-regular target skips this step.
    if (stat(p_target, &t_target) == 0 && S_ISREG(t_target.st_mode) && fchmod(p_fd, t_target.st_mode & 07777) != 0)
        return false;
    // fsync runs only after every byte was written, so a failed write leaves its own errno in
    // place.
    return WriteAll(p_fd, ZVDataGetBytePtr(p_data), ZVDataGetLength(p_data)) && fsync(p_fd) == 0;
}
} // namespace

bool ZVSFileSetContents(ZVStringRef p_path, ZVDataRef p_data)
{
    NativePath t_native;
    if (!t_native.Convert(p_path))
        return false;

    char *t_temp_path = nullptr;
    int t_fd = CreateTemporaryBeside(t_native.Get(), t_temp_path);
    // Tested before the general check because -2 is negative too; an error is already pending here
    // and must not be replaced by one built from errno.
    if (t_fd == kNoMemory)
        return false;
    if (t_fd < 0)
        return ZVSFileThrowIOError("Failed to create temporary file for '%{path}': %{description}", p_path, errno);

    // Written, synced and closed before the rename, so the target's name never points at a partial file.
    bool t_written = WriteTemporary(t_fd, t_native.Get(), p_data);
    int t_error = errno;
    // close runs whether or not writing succeeded, and it can itself report a delayed write error.
    // Its errno counts only when nothing failed earlier, so the first cause is the one reported.
    if (close(t_fd) != 0 && t_written)
        t_written = false, t_error = errno;
    if (!t_written)
    {
        unlink(t_temp_path);
        ZVMemoryDeallocate(t_temp_path);
        return ZVSFileThrowIOError("Failed to write to file '%{path}': %{description}", p_path, t_error);
    }

    if (rename(t_temp_path, t_native.Get()) != 0)
    {
        // Saved before unlink, which may overwrite it. The path block is freed only after
        // ThrowRenameError has read it for the message.
        t_error = errno;
        unlink(t_temp_path);
        ThrowRenameError(p_path, t_temp_path, t_error);
        ZVMemoryDeallocate(t_temp_path);
        return false;
    }
    ZVMemoryDeallocate(t_temp_path);
    // The replacement is already in place, so the outcome of this sync does not change the result.
    SyncFolderOf(t_native.Get());
    return true;
}

// ---- Streams

bool ZVSFileCreateStream(ZVStringRef p_path, uint32_t p_mode, ZVStreamRef &r_stream)
{
    bool t_read = (p_mode & kZVSFileOpenModeRead) != 0;
    bool t_write = (p_mode & kZVSFileOpenModeWrite) != 0;
    bool t_append = (p_mode & kZVSFileOpenModeAppend) != 0;
    bool t_create = (p_mode & kZVSFileOpenModeCreate) != 0;
    if (!t_read && !t_write)
        return false;

    NativePath t_native;
    if (!t_native.Convert(p_path))
        return false;

    int t_flags;
    const char *t_stdio_mode;
    if (t_read && t_write)
    {
        // An existing file keeps its contents, since O_TRUNC is absent, and a missing one is
        // created. With the create bit an existing file makes open fail instead.
        t_flags = O_RDWR | O_CREAT | (t_create ? O_EXCL : 0);
        t_stdio_mode = t_append ? "a+" : "r+";
    }
    else if (t_read)
    {
        // Appending and creating mean nothing to a reader.
        t_append = false;
        t_flags = O_RDONLY;
        t_stdio_mode = "r";
    }
    else
    {
        // Mode 2 empties an existing file, mode 6 keeps it and writes at its end, and modes 10 and
        // 14 refuse it. The truncation comes from these flags, as fdopen with "w" does not
        // truncate.
        t_flags = O_WRONLY | O_CREAT | (t_create ? O_EXCL : t_append ? 0 : O_TRUNC);
        t_stdio_mode = t_append ? "a" : "w";
    }
    if (t_append)
        t_flags |= O_APPEND;

    Descriptor t_fd(OpenRetrying(t_native.Get(), t_flags, 0666));
    if (t_fd.Get() < 0)
        return ZVSFileThrowIOError("Failed to open file '%{path}': %{description}", p_path, errno);
    FILE *t_file = fdopen(t_fd.Get(), t_stdio_mode);
    // t_fd still owns the descriptor here and closes it on return.
    if (t_file == nullptr)
        return ZVSFileThrowIOError("Failed to open file '%{path}': %{description}", p_path, errno);
    // The FILE now owns the descriptor. Without this both fclose and the destructor would close
    // it, and the second close could hit a number reused by another thread.
    t_fd.Take();
    // The stream takes the FILE over only on success; otherwise fclose releases it together with
    // its descriptor.
    if (!ZVSStdioStreamCreate(t_file, true, r_stream))
    {
        fclose(t_file);
        return false;
    }
    return true;
}

// ---- Deleting, folders and types

bool ZVSFileDelete(ZVStringRef p_path)
{
    NativePath t_native;
    if (!t_native.Convert(p_path))
        return false;
    // Removes a symbolic link itself, not the file it points to. Directories are refused and go
    // through ZVSFileDeleteDirectory.
    if (unlink(t_native.Get()) != 0)
        return ZVSFileThrowIOError("Failed to delete file '%{path}': %{description}", p_path, errno);
    return true;
}

bool ZVSFileCreateDirectory(ZVStringRef p_path)
{
    NativePath t_native;
    if (!t_native.Convert(p_path))
        return false;
    // The umask trims 0777. A path that already exists is an error, even when it is a directory.
    if (mkdir(t_native.Get(), 0777) != 0)
        return ZVSFileThrowIOError("Failed to create directory '%{path}': %{description}", p_path, errno);
    return true;
}

bool ZVSFileDeleteDirectory(ZVStringRef p_path)
{
    NativePath t_native;
    if (!t_native.Convert(p_path))
        return false;
    if (rmdir(t_native.Get()) != 0)
        return ZVSFileThrowIOError("Failed to delete directory '%{path}': %{description}", p_path, errno);
    return true;
}

bool ZVSFileGetDirectoryEntries(ZVStringRef p_path, ZVProperListRef &r_entries)
{
    NativePath t_native;
    if (!t_native.Convert(p_path))
        return false;
    DIR *t_folder = opendir(t_native.Get());
    if (t_folder == nullptr)
    {
        int t_error = errno;
        if (t_error == ENOTDIR)
            return ZVSFileThrowIOError("Failed to get entries of directory %{path}: %{path} is not a directory",
                                       p_path, t_error);
        return ZVSFileThrowIOError("Failed to get entries of directory %{path}: %{description}", p_path, t_error);
    }

    ZVAutoRelease<ZVProperListRef> t_list;
    bool t_success = ZVProperListCreateMutable(t_list.Out());
    while (t_success)
    {
        // readdir returns null both at the end and on failure and leaves errno alone at the end,
        // so only a cleared errno tells the two apart.
        errno = 0;
        struct dirent *t_entry = readdir(t_folder);
        if (t_entry == nullptr)
        {
            if (errno != 0)
                t_success = ZVSFileThrowIOError("Failed to get entries of directory %{path}: %{description}",
                                                p_path, errno);
            break;
        }
        if (strcmp(t_entry->d_name, ".") == 0 || strcmp(t_entry->d_name, "..") == 0)
            continue;
        ZVAutoRelease<ZVStringRef> t_name;
        // A failure ends the loop through its condition instead of returning, so closedir below is
        // still reached.
        t_success = ZVSFileConvertNativePathToPath(t_entry->d_name, t_name.Out()) &&
                    ZVProperListPushElementOntoBack(t_list, t_name);
    }
    closedir(t_folder);
    if (!t_success)
        return false;
    // Take gives up the automatic release, because the call consumes the reference itself.
    return ZVProperListCopyAndRelease(t_list.Take(), r_entries);
}

bool ZVSFileGetType(ZVStringRef p_path, bool p_follow_links, ZVSFileType &r_type)
{
    NativePath t_native;
    if (!t_native.Convert(p_path))
        return false;
    struct stat t_info;
    // Following a link whose target is missing fails, while lstat reports the link itself.
    int t_result = p_follow_links ? stat(t_native.Get(), &t_info) : lstat(t_native.Get(), &t_info);
    if (t_result != 0)
        return ZVSFileThrowIOError("Failed to get attributes from file '%{path}': %{description}", p_path, errno);
    // Only the lstat case can answer link, since stat has already followed it. Whatever is neither
    // link nor directory, such as a device, pipe or socket, is reported as regular.
    if (S_ISLNK(t_info.st_mode))
        r_type = kZVSFileTypeLink;
    else if (S_ISDIR(t_info.st_mode))
        r_type = kZVSFileTypeDirectory;
    else
        r_type = kZVSFileTypeRegular;
    return true;
}
