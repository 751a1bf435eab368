// The system layer's files and folders: engine paths, whole-file reads and replacement, byte streams over
// files, deletion, folders, listings and path types.
//
// An engine path uses "/" as its separator and holds no backslash and no character below U+0020. On this
// host the native path is the same text in UTF-8. Every call converts its path first and fails with the
// invalid-path error when that is impossible; every other failure leaves a file I/O error pending whose keys
// are "path" (engine form), "description" (the system's text) and "error_code".
#pragma once

#include <cstdint>

#include "foundation/value.h"

// The bit word of ZVSFileCreateStream.
enum ZVSFileOpenMode : uint32_t
{
    kZVSFileOpenModeRead = 1,
    kZVSFileOpenModeWrite = 2,
    // Every write goes to the end of the file.
    kZVSFileOpenModeAppend = 4,
    // The file must not exist yet.
    kZVSFileOpenModeCreate = 8,
};

// What a path is.
enum ZVSFileType : uint32_t
{
    kZVSFileTypeRegular = 1,
    kZVSFileTypeDirectory = 2,
    // A symbolic link that was not followed.
    kZVSFileTypeLink = 32,
};

// Registered by ZVSInitialize, released by ZVSFinalize.
extern ZVTypeInfoRef kZVSFileIOErrorTypeInfo;
extern ZVTypeInfoRef kZVSFileEndOfFileErrorTypeInfo;
extern ZVTypeInfoRef kZVSFileInvalidPathErrorTypeInfo;

// Path forms. The native path is a NUL-terminated UTF-8 block from the foundation allocator, owned by the
// caller. A native path becomes an engine path unchanged up to its first NUL.
bool ZVSFileConvertPathToNative(ZVStringRef p_path, char *&r_native_path);
bool ZVSFileConvertNativePathToPath(const char *p_native_path, ZVStringRef &r_path);

bool ZVSFileGetCurrentDirectory(ZVStringRef &r_path);
// False with no error for a relative path; false with the invalid-path error pending for an empty or
// unconvertible one.
bool ZVSFilePathIsAbsolute(ZVStringRef p_path);

// The whole file as a new data value.
bool ZVSFileGetContents(ZVStringRef p_path, ZVDataRef &r_data);
// Replaces the file's contents. The bytes go to a new file beside the target, are synced and then renamed
// over it, so the target holds either its old or its new contents, never a part.
bool ZVSFileSetContents(ZVStringRef p_path, ZVDataRef p_data);
// A byte stream over the opened file (bits of ZVSFileOpenMode); the caller owns it. A mode with neither the
// read nor the write bit fails with no error.
bool ZVSFileCreateStream(ZVStringRef p_path, uint32_t p_mode, ZVStreamRef &r_stream);

bool ZVSFileDelete(ZVStringRef p_path);
// One folder; its parent must exist.
bool ZVSFileCreateDirectory(ZVStringRef p_path);
// One empty folder.
bool ZVSFileDeleteDirectory(ZVStringRef p_path);
// The names (no folder part) of the folder's entries other than "." and "..", in the system's order.
bool ZVSFileGetDirectoryEntries(ZVStringRef p_path, ZVProperListRef &r_entries);
// A missing path fails: there is no "missing" answer.
bool ZVSFileGetType(ZVStringRef p_path, bool p_follow_links, ZVSFileType &r_type);
