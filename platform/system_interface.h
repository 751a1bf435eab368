// The engine's one way to the operating system: an abstract set of services with one implementation per
// host, created once by ZVSystemHostInitialize and kept for the whole process. Paths given to it and taken
// from it are native; the front end (engine/runtime/system_front_end.h) converts from and to script paths
// and turns failures into the texts scripts see. The host never writes the script's result: the calls that
// have a text for it answer it in an r_result parameter (a constant text, left null when the result keeps
// its value), and the front end puts it there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/value.h"

class ZVSystemFileHandle;

// Open modes of OpenFile, OpenFileWithOptions and OpenDevice.
enum ZVSystemOpenMode : uint32_t
{
    kZVSystemOpenRead = 0,
    // Truncate or create.
    kZVSystemOpenWrite = 1,
    // Read and write, create when missing.
    kZVSystemOpenUpdate = 2,
    // Write at the end, create when missing.
    kZVSystemOpenAppend = 3,
    // Read and write, truncate or create.
    kZVSystemOpenReadWrite = 4,
};

// Service kinds of QueryService.
constexpr uint32_t kZVSystemServiceOptional = 0;
constexpr uint32_t kZVSystemServiceWindows = 1;

// Standard stream numbers of OpenStdStream.
constexpr int32_t kZVSystemStdInput = -10;
constexpr int32_t kZVSystemStdOutput = -11;
constexpr int32_t kZVSystemStdError = -12;

// One entry of a folder listing. Times are seconds since 1970 (64-bit: they stay right after 2038).
struct ZVSystemFolderEntry
{
    ZVStringRef name;
    uint64_t size;
    int64_t creation_time;
    int64_t modification_time;
    int64_t access_time;
    bool is_folder;
    uint32_t permissions;
};

typedef bool (*ZVSystemFolderEntryCallback)(void *p_context, const ZVSystemFolderEntry &p_entry);

// How the shell function runs a command: through the interpreter (null or empty: /bin/sh), asking the
// interrupt check (when given) between reads whether to stop.
struct ZVSystemShellOptions
{
    ZVStringRef interpreter;
    bool (*should_interrupt)(void *p_context);
    void *context;
};

// Why a shell run failed.
enum ZVSystemShellFailure : uint32_t
{
    kZVSystemShellNoFailure = 0,
    kZVSystemShellCannotStart = 1,
    kZVSystemShellInterrupted = 2,
};

class ZVSystemInterface
{
  public:
    virtual ~ZVSystemInterface() = default;

    // A second interface of the given kind, or null.
    virtual void *QueryService(uint32_t p_kind) = 0;
    virtual bool Initialize() = 0;
    virtual void Finalize() = 0;
    virtual void Debug(ZVStringRef p_text) = 0;
    // Seconds since 1970, steady between resets of the time base.
    virtual double GetCurrentTime() = 0;
    virtual void ResetTimeBase() = 0;
    virtual bool GetVersion(ZVStringRef &r_version) = 0;
    virtual bool GetProcessor(ZVStringRef &r_processor) = 0;
    // "<host name>:<program>", or "unknown" when the host has no name.
    virtual bool GetAddress(ZVStringRef p_program, ZVStringRef &r_address) = 0;
    virtual uint32_t GetProcessId() = 0;
    virtual void Alarm(double p_seconds) = 0;
    virtual void Sleep(double p_seconds) = 0;

    // A null value removes the variable.
    virtual bool SetEnv(ZVStringRef p_name, ZVStringRef p_value) = 0;
    // False when the variable is unset.
    virtual bool GetEnv(ZVStringRef p_name, ZVStringRef &r_value) = 0;

    virtual bool CreateFolder(ZVStringRef p_path) = 0;
    virtual bool DeleteFolder(ZVStringRef p_path) = 0;
    virtual bool DeleteFile(ZVStringRef p_path) = 0;
    // Deletes the file as DeleteFile does; when that was its last name, the space it held may be given
    // back after the call returns.
    virtual bool DeleteFileFreeingLater(ZVStringRef p_path) = 0;
    // An existing target makes it fail.
    virtual bool RenameFile(ZVStringRef p_old, ZVStringRef p_new) = 0;
    // Moves the file over the target in one step: the target names the old file or the new one, never
    // neither.
    virtual bool ReplaceFile(ZVStringRef p_source, ZVStringRef p_target) = 0;
    // Makes p_new a second name of p_old (a copy where the file system has no hard links); p_old stays
    // in place. An existing p_new makes it fail.
    virtual bool BackupFile(ZVStringRef p_old, ZVStringRef p_new) = 0;
    virtual bool UnbackupFile(ZVStringRef p_backup, ZVStringRef p_target) = 0;
    virtual bool CreateAlias(ZVStringRef p_target, ZVStringRef p_alias) = 0;
    // The answer is a script path; an alias that cannot be resolved gives the empty string, true and the
    // result "can't get".
    virtual bool ResolveAlias(ZVStringRef p_alias, ZVStringRef &r_resolved, const char *&r_result) = 0;
    virtual bool GetCurrentFolder(ZVStringRef &r_path) = 0;
    virtual bool SetCurrentFolder(ZVStringRef p_path) = 0;
    // An unknown name gives the empty string and true.
    virtual bool GetStandardFolder(ZVStringRef p_name, ZVStringRef &r_path) = 0;
    virtual double GetFreeDiskSpace() = 0;
    virtual bool GetDevices(ZVStringRef &r_devices) = 0;
    virtual bool GetDrives(ZVStringRef &r_drives) = 0;
    virtual bool FileExists(ZVStringRef p_path) = 0;
    virtual bool FolderExists(ZVStringRef p_path) = 0;
    virtual bool IsNotWritable(ZVStringRef p_path) = 0;
    virtual bool ChangePermissions(ZVStringRef p_path, uint32_t p_bits) = 0;
    virtual uint32_t Umask(uint32_t p_mask) = 0;

    virtual ZVSystemFileHandle *OpenFile(ZVStringRef p_path, uint32_t p_mode) = 0;
    virtual ZVSystemFileHandle *OpenFileWithOptions(ZVStringRef p_path, uint32_t p_mode, bool p_may_map) = 0;
    virtual ZVSystemFileHandle *OpenStdStream(int32_t p_which) = 0;
    virtual ZVSystemFileHandle *OpenDevice(ZVStringRef p_path, uint32_t p_mode) = 0;
    // A script path of a new, empty file that this call created (so no one else can take the name).
    virtual bool GetTemporaryFileName(ZVStringRef &r_path) = 0;
    // A null folder lists the current folder. True when the walk could start.
    virtual bool ListFolderEntries(ZVStringRef p_folder, ZVSystemFolderEntryCallback p_callback,
                                   void *p_context) = 0;

    virtual bool PathToNative(ZVStringRef p_path, ZVStringRef &r_native) = 0;
    virtual bool PathFromNative(ZVStringRef p_native, ZVStringRef &r_path) = 0;
    virtual bool ResolvePath(ZVStringRef p_path, ZVStringRef &r_resolved) = 0;
    virtual bool LongFilePath(ZVStringRef p_path, ZVStringRef &r_long) = 0;
    virtual bool ShortFilePath(ZVStringRef p_path, ZVStringRef &r_short) = 0;

    // Runs the command through the command interpreter and collects all it writes; on failure r_failure
    // says why.
    virtual bool RunShell(const ZVSystemShellOptions &p_options, ZVStringRef p_command, ZVDataRef &r_output,
                          int32_t &r_exit_code, ZVSystemShellFailure &r_failure) = 0;
    // The same through /bin/sh, never interrupted.
    bool Shell(ZVStringRef p_command, ZVDataRef &r_output, int32_t &r_exit_code)
    {
        ZVSystemShellFailure t_failure;
        return RunShell(ZVSystemShellOptions{nullptr, nullptr, nullptr}, p_command, r_output, r_exit_code,
                        t_failure);
    }

    // Code pages. TextConvert takes UTF-16 in host order to the code page of the character set's language
    // (direction 17) or back (any other direction), a character the target lacks becoming "?"; the answer is
    // the bytes written, or the bytes needed when given no output. 0 for a non-empty input is failure: no
    // converter, or an output too small.
    virtual uint32_t TextConvert(const void *p_input, uint32_t p_input_length, void *p_output,
                                 uint32_t p_output_capacity, uint32_t p_direction, uint32_t p_charset) = 0;
    // UTF-16 in host order. False when the output is too small (r_size is then the size needed) or when
    // nothing could be converted.
    virtual bool TextConvertToUnicode(uint32_t p_code_page, const void *p_input, uint32_t p_input_length,
                                      void *p_output, uint32_t p_output_capacity, uint32_t &r_size) = 0;

    virtual void CheckProcesses() = 0;
    virtual uint32_t GetSystemError() = 0;
    // The name is started with the arguments as one argument (never re-split); p_mode is the script's open
    // mode (0 append, 1 neither, 3 read, 4 write, 5 update). The result is "" once started, else "not
    // opened" or "access denied".
    virtual bool StartProcess(ZVNameRef p_name, ZVStringRef p_arguments, uint32_t p_mode, bool p_elevated,
                              const char *&r_result) = 0;
    virtual void CloseProcess(uint32_t p_index) = 0;
    virtual void KillProcess(int32_t p_pid, int32_t p_signal) = 0;
    virtual void KillAllProcesses() = 0;
    // Waits at most the seconds for activity on the descriptor (-1 for none); true when there was some.
    virtual bool Poll(double p_seconds, int p_fd) = 0;
    // Waits at most the seconds for any entry of the set (poll entries: descriptor, events asked, events
    // seen); true when one is ready. Interrupted waits restart with what is left of the time.
    virtual bool PollSet(double p_seconds, struct pollfd *x_set, uint32_t p_count) = 0;
    virtual bool IsInteractiveConsole(int p_fd) = 0;
    virtual int GetErrno() = 0;
    virtual void SetErrno(int p_errno) = 0;
    // The result is "" once opened, else why not.
    virtual void LaunchDocument(ZVStringRef p_document, const char *&r_result) = 0;
    virtual void LaunchUrl(ZVStringRef p_url, const char *&r_result) = 0;
    virtual void DoAlternateLanguage(ZVStringRef p_script, ZVStringRef p_language, const char *&r_result) = 0;
    virtual bool GetAlternateLanguages(ZVListRef &r_list) = 0;
    virtual bool GetDNSServers(ZVListRef &r_list) = 0;
    virtual void Alert(ZVStringRef p_title, ZVStringRef p_message) = 0;
    virtual bool ResolveNativePath(ZVStringRef p_path, ZVStringRef &r_resolved) = 0;
};

// The one interface object, made on first use (ZVSystemInitialize then sets it up); never null but when
// memory ran out at the first call.
ZVSystemInterface *ZVSystemGetInterface();
// Puts another interface in place (a test's recorder over the host's); answers the one it replaces.
ZVSystemInterface *ZVSystemExchangeInterface(ZVSystemInterface *p_interface);
// Makes the host's interface when none exists and initialises it (the engine's ZVSystemInitialize adds its
// own state).
bool ZVSystemHostInitialize();
void ZVSystemFinalize();

// The engine's standard streams, made by the interface's Initialize; null before.
ZVSystemFileHandle *ZVSystemGetStdInput();
ZVSystemFileHandle *ZVSystemGetStdOutput();
ZVSystemFileHandle *ZVSystemGetStdError();
void ZVSystemSetStdHandles(ZVSystemFileHandle *p_input, ZVSystemFileHandle *p_output, ZVSystemFileHandle *p_error);
