// The system interface of this host, over POSIX: paths are native as they stand, processes start with
// posix_spawn over pipes, the shell is /bin/sh -c, the clock is the monotonic clock on a wall-clock base.
// Services that exist only on other hosts (registry, media command strings, serial control strings) answer
// "not supported"; elevated starts go through the worker of platform/elevated_worker.h.
#pragma once

#include "platform/system_interface.h"

class ZVPosixSystem : public ZVSystemInterface
{
  public:
    void *QueryService(uint32_t p_kind) override;
    bool Initialize() override;
    void Finalize() override;
    void Debug(ZVStringRef p_text) override;
    double GetCurrentTime() override;
    void ResetTimeBase() override;
    bool GetVersion(ZVStringRef &r_version) override;
    bool GetProcessor(ZVStringRef &r_processor) override;
    bool GetAddress(ZVStringRef p_program, ZVStringRef &r_address) override;
    uint32_t GetProcessId() override;
    void Alarm(double p_seconds) override;
    void Sleep(double p_seconds) override;
    bool SetEnv(ZVStringRef p_name, ZVStringRef p_value) override;
    bool GetEnv(ZVStringRef p_name, ZVStringRef &r_value) override;
    bool CreateFolder(ZVStringRef p_path) override;
    bool DeleteFolder(ZVStringRef p_path) override;
    bool DeleteFile(ZVStringRef p_path) override;
    bool DeleteFileFreeingLater(ZVStringRef p_path) override;
    bool RenameFile(ZVStringRef p_old, ZVStringRef p_new) override;
    bool ReplaceFile(ZVStringRef p_source, ZVStringRef p_target) override;
    bool BackupFile(ZVStringRef p_old, ZVStringRef p_new) override;
    bool UnbackupFile(ZVStringRef p_backup, ZVStringRef p_target) override;
    bool CreateAlias(ZVStringRef p_target, ZVStringRef p_alias) override;
    bool ResolveAlias(ZVStringRef p_alias, ZVStringRef &r_resolved, const char *&r_result) override;
    bool GetCurrentFolder(ZVStringRef &r_path) override;
    bool SetCurrentFolder(ZVStringRef p_path) override;
    bool GetStandardFolder(ZVStringRef p_name, ZVStringRef &r_path) override;
    double GetFreeDiskSpace() override;
    bool GetDevices(ZVStringRef &r_devices) override;
    bool GetDrives(ZVStringRef &r_drives) override;
    bool FileExists(ZVStringRef p_path) override;
    bool FolderExists(ZVStringRef p_path) override;
    bool IsNotWritable(ZVStringRef p_path) override;
    bool ChangePermissions(ZVStringRef p_path, uint32_t p_bits) override;
    uint32_t Umask(uint32_t p_mask) override;
    ZVSystemFileHandle *OpenFile(ZVStringRef p_path, uint32_t p_mode) override;
    ZVSystemFileHandle *OpenFileWithOptions(ZVStringRef p_path, uint32_t p_mode, bool p_may_map) override;
    ZVSystemFileHandle *OpenStdStream(int32_t p_which) override;
    ZVSystemFileHandle *OpenDevice(ZVStringRef p_path, uint32_t p_mode) override;
    bool GetTemporaryFileName(ZVStringRef &r_path) override;
    bool ListFolderEntries(ZVStringRef p_folder, ZVSystemFolderEntryCallback p_callback,
                           void *p_context) override;
    bool PathToNative(ZVStringRef p_path, ZVStringRef &r_native) override;
    bool PathFromNative(ZVStringRef p_native, ZVStringRef &r_path) override;
    bool ResolvePath(ZVStringRef p_path, ZVStringRef &r_resolved) override;
    bool LongFilePath(ZVStringRef p_path, ZVStringRef &r_long) override;
    bool ShortFilePath(ZVStringRef p_path, ZVStringRef &r_short) override;
    bool RunShell(const ZVSystemShellOptions &p_options, ZVStringRef p_command, ZVDataRef &r_output,
                  int32_t &r_exit_code, ZVSystemShellFailure &r_failure) override;
    uint32_t TextConvert(const void *p_input, uint32_t p_input_length, void *p_output,
                         uint32_t p_output_capacity, uint32_t p_direction, uint32_t p_charset) override;
    bool TextConvertToUnicode(uint32_t p_code_page, const void *p_input, uint32_t p_input_length,
                              void *p_output, uint32_t p_output_capacity, uint32_t &r_size) override;
    void CheckProcesses() override;
    uint32_t GetSystemError() override;
    bool StartProcess(ZVNameRef p_name, ZVStringRef p_arguments, uint32_t p_mode, bool p_elevated,
                      const char *&r_result) override;
    void CloseProcess(uint32_t p_index) override;
    void KillProcess(int32_t p_pid, int32_t p_signal) override;
    void KillAllProcesses() override;
    bool Poll(double p_seconds, int p_fd) override;
    bool PollSet(double p_seconds, struct pollfd *x_set, uint32_t p_count) override;
    bool IsInteractiveConsole(int p_fd) override;
    int GetErrno() override;
    void SetErrno(int p_errno) override;
    void LaunchDocument(ZVStringRef p_document, const char *&r_result) override;
    void LaunchUrl(ZVStringRef p_url, const char *&r_result) override;
    void DoAlternateLanguage(ZVStringRef p_script, ZVStringRef p_language, const char *&r_result) override;
    bool GetAlternateLanguages(ZVListRef &r_list) override;
    bool GetDNSServers(ZVListRef &r_list) override;
    void Alert(ZVStringRef p_title, ZVStringRef p_message) override;
    bool ResolveNativePath(ZVStringRef p_path, ZVStringRef &r_resolved) override;

    // ---- Helpers shared by the host's sources.

    // The wall clock, seconds since 1970.
    static double GetWallClock();
    // The language id of an engine character set, 0 when it has none; the first character set of an id.
    static uint32_t LanguageIdFromCharset(uint32_t p_charset);
    static uint32_t CharsetFromLanguageId(uint32_t p_language_id);
    // The ANSI code page of an engine character set's language (1252 for a set without a language).
    static uint32_t CodePageOfCharset(uint32_t p_charset);
    // The iconv name of a code page (into a buffer of at least 32 characters).
    static void CodePageName(uint32_t p_code_page, char *r_name);

  private:
    bool SpawnChild(char *const *p_argv, int &r_to_child, int &r_from_child, int32_t &r_pid);

    double m_base_seconds = 0;
    double m_base_monotonic = 0;
    bool m_has_time_base = false;
    int m_errno = 0;
};
