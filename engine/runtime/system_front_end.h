// The system front end: the free functions through which the engine reaches the system interface. It turns
// script paths into native ones and back, applies the secure-mode disk check to whole-file loads and saves,
// and puts the plain texts scripts see into the result ("can't open file", "error reading file", "error
// writing file", "not supported").
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/objects/engine_utilities.h"
#include "engine/objects/seam.h"
#include "foundation/value.h"
#include "platform/system_file_handle.h"
#include "platform/system_interface.h"

// ---- What the front end needs of the secure mode and the stack security above it: the "security" seam,
// filled in by the program (engine/program/program_seams.cpp). Without them every access is allowed and
// there is nothing to reset.

struct ZVSecurityServices
{
    // Whether scripts may read and write files (the whole-file loads and saves ask).
    bool (*can_access_disk)();
    // Resets the stack security (its key, encryption on) at the system's start-up.
    void (*initialize)();
};

// ---- Start-up and the result.

// The host's start-up (ZVSystemHostInitialize), then the engine's own: the infinity, the shell's default
// interpreter, the stack security.
bool ZVSystemInitialize();
// Puts the text into the result variable (nothing when there is none or memory runs out).
void ZVSystemSetResultCString(const char *p_text);

extern ZVSeam<ZVSecurityServices> g_zv_security_services;

// ---- Paths.

// To native, resolved against the current folder, back to script form, "." and ".." segments removed.
bool ZVSystemResolvePath(ZVStringRef p_path, ZVStringRef &r_resolved);
bool ZVSystemPathToNative(ZVStringRef p_path, ZVStringRef &r_native);
bool ZVSystemPathFromNative(ZVStringRef p_native, ZVStringRef &r_path);
// The empty string when the system fails.
bool ZVSystemGetCurrentFolder(ZVStringRef &r_path);
// A new NUL-terminated native text (ZVMemoryDeallocate), null when there is none.
char *ZVSystemGetCurrentFolderCString();
bool ZVSystemSetCurrentFolder(ZVStringRef p_path);
bool ZVSystemGetStandardFolder(ZVStringRef p_name, ZVStringRef &r_path);
// With p_resources the "resources" folder; else the folder of the default stack's file (or, for a stack
// never saved, of its main stack's file): the file name cut before its last "/". The empty string when
// there is none.
bool ZVSystemGetDefaultFolder(bool p_resources, ZVStringRef &r_path);
bool ZVSystemGetLongFilePath(ZVStringRef p_path, ZVStringRef &r_path);
bool ZVSystemGetShortFilePath(ZVStringRef p_path, ZVStringRef &r_path);
bool ZVSystemGetTemporaryFileName(ZVStringRef &r_path);

// ---- Files and folders.

// False for the empty path; a file with p_file, else a folder.
bool ZVSystemExists(ZVStringRef p_path, bool p_file);
bool ZVSystemIsUnwritable(ZVStringRef p_path);
bool ZVSystemDeleteFile(ZVStringRef p_path);
// The name goes at once; the space of a file that had no other may come back after the call.
bool ZVSystemDeleteFileFreeingLater(ZVStringRef p_path);
bool ZVSystemCreateFolder(ZVStringRef p_path);
bool ZVSystemDeleteFolder(ZVStringRef p_path);
bool ZVSystemChangePermissions(ZVStringRef p_path, uint32_t p_bits);
// Fails when p_new exists.
bool ZVSystemRenameFile(ZVStringRef p_old, ZVStringRef p_new);
// Moves p_source over p_target in one step.
bool ZVSystemReplaceFile(ZVStringRef p_source, ZVStringRef p_target);
// p_new becomes a second name (or a copy) of p_old, which stays where it is.
bool ZVSystemBackupFile(ZVStringRef p_old, ZVStringRef p_new);
bool ZVSystemUnbackupFile(ZVStringRef p_backup, ZVStringRef p_target);
bool ZVSystemCreateAlias(ZVStringRef p_target, ZVStringRef p_alias);
bool ZVSystemResolveAlias(ZVStringRef p_alias, ZVStringRef &r_resolved);
uint32_t ZVSystemGetUmask();
uint32_t ZVSystemSetUmask(uint32_t p_mask);
// Lines of names (or detailed lines "name,size,,created,modified,accessed,,,,perms,"), line feed between.
bool ZVSystemListFolderEntries(ZVStringRef p_folder, bool p_files, bool p_detailed, bool p_utf8,
                               ZVListRef &r_list);
bool ZVSystemGetDrives(ZVStringRef &r_drives);
bool ZVSystemGetDevices(ZVStringRef &r_devices);
double ZVSystemGetFreeDiskSpace();

// ---- Host, environment and processes.

bool ZVSystemGetVersion(ZVStringRef &r_version);
bool ZVSystemGetProcessor(ZVStringRef &r_processor);
bool ZVSystemGetArchitecture(ZVStringRef &r_architecture);
bool ZVSystemGetAddress(ZVStringRef &r_address);
bool ZVSystemGetDNSServers(ZVListRef &r_list);
uint32_t ZVSystemGetProcessId();
uint32_t ZVSystemGetSystemError();
void ZVSystemSetErrno(int p_errno);
int ZVSystemGetErrno();
bool ZVSystemIsInteractiveConsole(int p_fd);
bool ZVSystemGetEnv(ZVStringRef p_name, ZVStringRef &r_value);
bool ZVSystemSetEnv(ZVStringRef p_name, ZVStringRef p_value);
bool ZVSystemUnsetEnv(ZVStringRef p_name);
// The interface's wall clock (the engine clock ZVSystemGetTime lives with the screen).
double ZVSystemGetCurrentTime();
void ZVSystemSleep(double p_seconds);
void ZVSystemSetAlarm(double p_seconds);
bool ZVSystemPoll(double p_seconds, int p_fd);
bool ZVSystemPollSet(double p_seconds, struct pollfd *x_set, uint32_t p_count);
void ZVSystemResetTimeBase();
// The command's output as text with LF line endings; a non-zero exit code goes to the result. Status 0, or
// 2 when the command could not run.
ZVIOStatus ZVSystemShell(ZVStringRef p_command, ZVStringRef &r_output);
bool ZVSystemStartProcess(ZVNameRef p_name, ZVStringRef p_arguments, uint32_t p_mode, bool p_elevated);
void ZVSystemCheckProcesses();
void ZVSystemCloseProcess(uint32_t p_index);
void ZVSystemKillProcess(int32_t p_pid, int32_t p_signal);
void ZVSystemKillAllProcesses();
void ZVSystemLaunchDocument(ZVStringRef p_document);
void ZVSystemLaunchUrl(ZVStringRef p_url);
void ZVSystemDoAlternateLanguage(ZVStringRef p_script, ZVStringRef p_language);
bool ZVSystemGetAlternateLanguages(ZVListRef &r_list);

// ---- Whole files (false with the result set on failure; the result emptied on success).

bool ZVSystemLoadTextFile(ZVStringRef p_path, ZVStringRef &r_text);
bool ZVSystemLoadBinaryFile(ZVStringRef p_path, ZVDataRef &r_data);
bool ZVSystemSaveTextFile(ZVStringRef p_path, ZVStringRef p_text);
bool ZVSystemSaveBinaryFile(ZVStringRef p_path, ZVDataRef p_data);
void ZVSystemLoadResFile(ZVStringRef p_path, ZVStringRef &r_data);
void ZVSystemSaveResFile(ZVStringRef p_path, ZVStringRef p_data);

// ---- Services this host lacks: each answers "not supported".

bool ZVSystemSetResource(ZVStringRef &r_error);
bool ZVSystemGetResource(ZVStringRef &r_error);
bool ZVSystemGetResources(ZVStringRef &r_error);
bool ZVSystemCopyResource(ZVStringRef &r_error);
bool ZVSystemDeleteResource(ZVStringRef &r_error);
// Called after a stack save; there are no resource forks here.
void ZVSystemCopyResourceFork(ZVStringRef p_old, ZVStringRef p_new);
void ZVSystemSendToProgram();
void ZVSystemReply();
void ZVSystemRequestAppleEvent();
void ZVSystemRequestProgram();
bool ZVSystemGetProcessType();
bool ZVSystemSetProcessType();
bool ZVSystemQueryRegistry(ZVStringRef p_path, ZVValueRef &r_value, ZVStringRef &r_type, ZVStringRef &r_error);
bool ZVSystemSetRegistry(ZVStringRef p_path, ZVValueRef p_value, uint32_t p_type, ZVStringRef &r_error);
bool ZVSystemDeleteRegistry(ZVStringRef p_path, ZVStringRef &r_error);
bool ZVSystemListRegistry(ZVStringRef p_path, ZVListRef &r_list, ZVStringRef &r_error);
bool ZVSystemSendMediaCommand(ZVStringRef p_command, ZVStringRef &r_answer, ZVStringRef &r_error);

// ---- Streams.

// Mode 3 moves to the end; otherwise a non-zero offset moves there from the start.
ZVSystemFileHandle *ZVSystemOpenFile(ZVStringRef p_path, uint32_t p_mode, bool p_map, bool p_device,
                                     uint64_t p_offset);
void ZVSystemClose(ZVSystemFileHandle *&x_handle);
// 2 when aborting, on bad arguments, a failed read or fewer bytes than asked.
ZVIOStatus ZVSystemRead(void *p_buffer, size_t p_count, ZVSystemFileHandle *p_handle);
// 3 when the handle is exhausted after the read.
ZVIOStatus ZVSystemReadUpTo(void *p_buffer, size_t p_count, ZVSystemFileHandle *p_handle, size_t &r_read);
ZVIOStatus ZVSystemWrite(const void *p_bytes, size_t p_size, size_t p_count, ZVSystemFileHandle *p_handle);
ZVIOStatus ZVSystemWriteAtOffset(const void *p_bytes, size_t p_length, uint64_t p_offset,
                                 ZVSystemFileHandle *p_handle);
ZVIOStatus ZVSystemPutBack(char p_char, ZVSystemFileHandle *p_handle);
ZVIOStatus ZVSystemSync(ZVSystemFileHandle *p_handle);
ZVIOStatus ZVSystemSeekCurrent(ZVSystemFileHandle *p_handle, int64_t p_offset);
ZVIOStatus ZVSystemSeekSet(ZVSystemFileHandle *p_handle, int64_t p_offset);
ZVIOStatus ZVSystemSeekEnd(ZVSystemFileHandle *p_handle, int64_t p_offset);
uint64_t ZVSystemTell(ZVSystemFileHandle *p_handle);
uint64_t ZVSystemFileSize(ZVSystemFileHandle *p_handle);
bool ZVSystemIsEof(ZVSystemFileHandle *p_handle);
// The whole of an existing file as data; false when it is missing, empty, above 4 GB or cannot be read.
bool ZVSystemReadFileData(ZVStringRef p_path, ZVDataRef &r_data);

// File text encodings of a byte-order mark: 1 native, 2 UTF-8, 4 UTF-16 little-endian, 5 UTF-16
// big-endian, 7 UTF-32 little-endian, 8 UTF-32 big-endian.
uint32_t ZVSystemDetectByteOrderMark(const byte_t *p_bytes, size_t p_length, uint32_t &r_mark_length);
uint32_t ZVSystemReadByteOrderMark(ZVSystemFileHandle *&x_handle, uint32_t &r_mark_length);
// Both destroy the handle; status 2 when it would not give its buffer.
ZVIOStatus ZVSystemCloseMemoryTakeBuffer(ZVSystemFileHandle *&x_handle, void *&r_bytes, size_t &r_length);
ZVIOStatus ZVSystemCloseMemoryTakeBytes(ZVSystemFileHandle *&x_handle, void *&r_bytes, size_t &r_length);
bool ZVSystemConvertCodePageToUnicode(uint32_t p_code_page, const void *p_bytes, uint32_t p_length,
                                      void *p_buffer, uint32_t p_capacity, uint32_t &r_size);

// ---- Layer settings.

// The engine's positive infinity, set by ZVSystemInitialize.
extern double g_system_infinity;
