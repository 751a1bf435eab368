/*
 * Runs and tracks child processes for scripts, and also launches applications, documents and URLs
 * and runs shell commands. The state shared by the process bodies is the table of open processes,
 * where a row holds a name, a pid, a mode, an encoding and the two pipes. A lookup by name first
 * refreshes the table and purges finished rows, so a row index holds only until the next purge.
 * Reads and writes check the row's mode and pipe, then hand the pipe and encoding to the file
 * layer. Ordinary failures leave a text in the result, while an interrupted kill and a failed
 * shell command throw.
 */
#include "engine/exec/exec_processes.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/exec/exec_files.h"
#include "engine/script/secure_mode.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_utilities.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "foundation/list.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_format.h"
#include "platform/open_processes.h"
#include "engine/runtime/screen.h"
#include "platform/system_file_handle.h"
#include "engine/runtime/system_front_end.h"

namespace
{

// Thrown when a wait inside kill is interrupted.
constexpr uint32_t kZVExecErrorKillAborted = 538;
// Thrown when no shell is set, or when the command fails and nothing else has reported it.
constexpr uint32_t kZVExecErrorShell = 539;
// Thrown when the security settings forbid processes; the command goes along as the hint.
constexpr uint32_t kZVExecErrorShellForbidden = 541;

// The waits of kill for a process it signalled to end.
constexpr uint32_t kZVKillWaits = 19;
// In seconds: 19 waits of 0.05 give a process about 0.95 seconds to end before kill gives up.
constexpr double kZVKillWaitSlice = 0.05;

// The POSIX numbers of SIGTERM and SIGKILL. Kill closes the row and waits for the process only
// with these two; any other signal is sent and left at that.
constexpr int32_t kZVSignalTerminate = 15;
constexpr int32_t kZVSignalKill = 9;

// The newest row of that name, after dropping the rows of processes that have ended and been read.
bool FindProcess(ZVNameRef p_name, uint32_t &r_index)
{
    // The check must come before the purge: it notes which processes have ended, and the purge
    // then drops their rows. Without both, a name whose process is gone could still count as open.
    ZVSystemCheckProcesses();
    ZVOpenProcessesPurgeFinished();
    // Counts down with i one above the index, so the unsigned counter stops at 0 without wrapping:
    // with 3 rows it tests 2, 1, 0.
    for (uint32_t i = ZVOpenProcessesGetCount(); i > 0; i--)
        if (ZVNameIsEqualTo(ZVOpenProcessesGet(i - 1).name, p_name, kZVStringOptionExact))
        {
            r_index = i - 1;
            return true;
        }
    return false;
}

// Common to plain and elevated opening. A name can have one live row at a time here: a second open
// only sets the result.
void OpenProcess(ZVExecContext &x_context, ZVNameRef p_name, uint32_t p_mode, uint32_t p_encoding, bool p_elevated)
{
    if (!x_context.CheckProcessAccess())
        return;
    uint32_t t_index;
    if (FindProcess(p_name, t_index))
    {
        x_context.SetResultNativeString("process is already open");
        return;
    }
    // The whole name is the program: it is never split into words nor handed to a shell, so nothing in it
    // can change what runs.
    if (!ZVSystemStartProcess(p_name, nullptr, p_mode, p_elevated))
        return;
    // Starting gives back no index, so the row is looked up again by name. The test matters
    // because a short-lived process may already have ended and been purged. The general text
    // encoding is stored as the native one; any other is stored as given.
    if (FindProcess(p_name, t_index))
        ZVOpenProcessesGet(t_index).encoding =
            p_encoding == kZVFileTextEncodingText ? uint32_t(kZVFileTextEncodingNative) : p_encoding;
}

// Finds the row and makes sure it can be read: its mode must be read or update and its output pipe
// must exist. A missing row gives the same result text as one that cannot be read. On success the
// caller must use r_index before anything purges the table.
bool RowForRead(ZVExecContext &x_context, ZVNameRef p_name, uint32_t &r_index)
{
    if (!x_context.CheckProcessAccess())
        return false;
    if (!FindProcess(p_name, r_index) || (ZVOpenProcessesGet(r_index).mode != kZVOpenProcessModeRead &&
                                          ZVOpenProcessesGet(r_index).mode != kZVOpenProcessModeUpdate) ||
        ZVOpenProcessesGet(r_index).output == nullptr)
    {
        x_context.SetResultNativeString("process is not open for read");
        return false;
    }
    return true;
}

// Null and empty texts count as no number, so kill can test an omitted signal without a check of
// its own. r_number is meant to be used only after a true return.
bool IsNumber(ZVStringRef p_text, double &r_number)
{
    return p_text != nullptr && !ZVStringIsEmpty(p_text) && ZVU_parse_real_string(p_text, false, r_number);
}

// True means that the wait was interrupted, which kill turns into an error. Without a screen it is
// a plain sleep that cannot be interrupted, so the answer is false.
bool WaitWithoutMessages(double p_seconds)
{
    if (g_engine.screen != nullptr)
        return g_engine.screen->Wait(p_seconds, false, false);
    ZVSystemSleep(p_seconds);
    return false;
}

// Joins a per-row text of the table, oldest first, one per line.
void ListRows(ZVStringRef &r_list, bool p_ids)
{
    // Brings the table up to date first, so that processes which have already ended are not
    // listed.
    ZVSystemCheckProcesses();
    ZVOpenProcessesPurgeFinished();
    // On every path r_list ends up holding a string the caller owns, the empty one on failure, so
    // callers need no error check.
    ZVListRef t_list = nullptr;
    if (!ZVListCreateMutable('\n', t_list))
    {
        r_list = ZVValueRetain(kZVEmptyString);
        return;
    }
    for (uint32_t i = 0; i < ZVOpenProcessesGetCount(); i++)
    {
        const ZVOpenProcess &t_row = ZVOpenProcessesGet(i);
        if (!p_ids)
        {
            ZVListAppend(t_list, ZVNameGetString(t_row.name));
            continue;
        }
        ZVAutoRelease<ZVStringRef> t_id;
        // A pid that cannot be formatted is left out, and the rest of the list goes on.
        if (ZVStringFormat(t_id.Out(), "%d", int(t_row.pid)))
            ZVListAppend(t_list, t_id.Get());
    }
    // When the copy fails the list is still owned here and has to be released by hand.
    if (!ZVListCopyAsStringAndRelease(t_list, r_list))
    {
        ZVValueRelease(t_list);
        r_list = ZVValueRetain(kZVEmptyString);
    }
}

} // namespace

void ZVFilesExecOpenProcess(ZVExecContext &x_context, ZVNameRef p_name, uint32_t p_mode, uint32_t p_encoding)
{
    OpenProcess(x_context, p_name, p_mode, p_encoding, false);
}

void ZVFilesExecOpenElevatedProcess(ZVExecContext &x_context, ZVNameRef p_name, uint32_t p_mode,
                                    uint32_t p_encoding)
{
    OpenProcess(x_context, p_name, p_mode, p_encoding, true);
}

void ZVFilesExecCloseProcess(ZVExecContext &x_context, ZVNameRef p_name)
{
    if (!x_context.CheckProcessAccess())
        return;
    uint32_t t_index;
    if (!FindProcess(p_name, t_index))
    {
        x_context.SetResultNativeString("process is not open");
        return;
    }
    // The check and purge that follow drop the row at once if the process has already ended, so
    // the name can be opened again. One still running keeps its row until a later purge.
    ZVSystemCloseProcess(t_index);
    ZVSystemCheckProcesses();
    ZVOpenProcessesPurgeFinished();
    x_context.ClearResult();
}

void ZVFilesExecReadFromProcessFor(ZVExecContext &x_context, ZVNameRef p_name, uint32_t p_count, uint32_t p_unit,
                                   double p_timeout)
{
    uint32_t t_index;
    if (!RowForRead(x_context, p_name, t_index))
        return;
    const ZVOpenProcess &t_row = ZVOpenProcessesGet(t_index);
    // The row index goes along with the pipe, and the flag before it marks the source as a process
    // rather than a file.
    ZVFilesReadFor(x_context, t_row.output, t_row.encoding, p_count, p_unit, p_timeout, true, t_index);
}

void ZVFilesExecReadFromProcessUntil(ZVExecContext &x_context, ZVNameRef p_name, ZVStringRef p_terminator,
                                     double p_timeout)
{
    uint32_t t_index;
    if (!RowForRead(x_context, p_name, t_index))
        return;
    const ZVOpenProcess &t_row = ZVOpenProcessesGet(t_index);
    // A binary process has no end-of-transmission character: "until eof" reads until the pipe ends.
    ZVStringRef t_terminator = p_terminator;
    // Only a terminator that is exactly this one character is replaced. A longer one containing
    // it, or the same one on a text process, is passed on unchanged.
    if (t_row.encoding == kZVFileTextEncodingBinary && p_terminator != nullptr &&
        ZVStringGetLength(p_terminator) == 1 && ZVStringGetCharAtIndex(p_terminator, 0) == 4)
        t_terminator = kZVEmptyString;
    ZVFilesReadUntil(x_context, t_row.output, t_row.encoding, t_terminator, p_timeout, true, t_index);
}

void ZVFilesExecWriteToProcess(ZVExecContext &x_context, ZVNameRef p_name, ZVStringRef p_data, uint32_t p_unit)
{
    if (!x_context.CheckProcessAccess())
        return;
    uint32_t t_index;
    // Refused are a missing row, the two modes without writing, and a row with no input pipe.
    if (!FindProcess(p_name, t_index) || ZVOpenProcessesGet(t_index).mode == kZVOpenProcessModeNeither ||
        ZVOpenProcessesGet(t_index).mode == kZVOpenProcessModeRead || ZVOpenProcessesGet(t_index).input == nullptr)
    {
        x_context.SetResultNativeString("process is not open for write");
        return;
    }
    ZVOpenProcess &t_row = ZVOpenProcessesGet(t_index);
    bool t_binary = t_row.encoding == kZVFileTextEncodingBinary;
    // In text, the end-of-transmission character ends the child's input: what precedes it is written and
    // the pipe is closed.
    uint32_t t_end = 0;
    // Stays false for a binary process, where character 4 is ordinary data and must reach the
    // child.
    bool t_close = false;
    if (!t_binary)
    {
        // For "ab", character 4, "cd" the loop stops with t_end 2: "ab" is written, the pipe is
        // closed and "cd" is dropped. Without that character, t_end runs to the length and the
        // data is sent whole.
        uint32_t t_length = ZVStringGetLength(p_data);
        for (t_end = 0; t_end < t_length; t_end++)
            if (ZVStringGetCharAtIndex(p_data, t_end) == 4)
            {
                t_close = true;
                break;
            }
    }
    ZVAutoRelease<ZVStringRef> t_part;
    ZVStringRef t_data = p_data;
    if (t_close)
    {
        // A failed copy returns before anything is written, with the pipe still open and the mode
        // unchanged.
        if (!ZVStringCopySubstring(p_data, ZVRange{0, t_end}, t_part.Out()))
        {
            x_context.SetResultNativeString("error writing to process");
            return;
        }
        t_data = t_part.Get();
    }
    bool t_written = false;
    if (!ZVFilesWriteData(x_context, t_row.input, t_row.encoding, t_data, p_unit, t_written))
        return;
    if (t_close)
    {
        ZVOpenProcess &t_now = ZVOpenProcessesGet(t_index);
        ZVSystemClose(t_now.input);
        // The mode loses its writing half: update becomes read, so the child's remaining output
        // can still be read, and write becomes neither. A later write is then refused by the mode
        // test above.
        t_now.mode = t_now.mode == kZVOpenProcessModeUpdate ? kZVOpenProcessModeRead : kZVOpenProcessModeNeither;
    }
    if (!t_written)
        x_context.SetResultNativeString("error writing to process");
    else
        x_context.ClearResult();
}

void ZVFilesExecKill(ZVExecContext &x_context, ZVStringRef p_process, ZVStringRef p_signal)
{
    if (!x_context.CheckProcessAccess())
        return;
    // Used when no signal is given.
    int32_t t_signal = kZVSignalTerminate;
    double t_number;
    // The sign is dropped, so "-9" and "9" both mean signal 9, as in the usual kill command line.
    if (IsNumber(p_signal, t_number))
        t_signal = int32_t(std::abs(t_number));
    else if (p_signal != nullptr && ZVStringIsEqualToCString(p_signal, "xfsz", kZVStringOptionCaseless))
        t_signal = 1;

    ZVAutoRelease<ZVNameRef> t_name;
    uint32_t t_index;
    // The text is tried as the name of an open process first, and only then as a pid. A process
    // opened under a name made of digits is therefore found by that name.
    if (ZVNameCreate(p_process, t_name.Out()) && FindProcess(t_name.Get(), t_index))
    {
        bool t_ending = t_signal == kZVSignalTerminate || t_signal == kZVSignalKill;
        if (t_ending)
            ZVSystemCloseProcess(t_index);
        // Read after the close but before anything purges the table, so t_index still names the
        // same row.
        int32_t t_pid = ZVOpenProcessesGet(t_index).pid;
        // A pid of 0 must not be signalled: on POSIX it would address the engine's own process
        // group.
        if (t_pid != 0)
            ZVSystemKillProcess(t_pid, t_signal);
        if (!t_ending)
            return;
        for (uint32_t i = 0; i < kZVKillWaits; i++)
        {
            // Refreshes the table so that the lookup by pid sees a process that has just ended. A
            // row that had no pid from the start leaves on the first pass.
            ZVSystemCheckProcesses();
            if (!ZVOpenProcessesFindByPid(t_pid, t_index) || t_pid == 0)
            {
                ZVOpenProcessesPurgeFinished();
                return;
            }
            if (WaitWithoutMessages(kZVKillWaitSlice))
            {
                x_context.Throw(kZVExecErrorKillAborted);
                return;
            }
        }
        x_context.SetResultNativeString("process didn't die");
        // Looked up afresh, since rows may have moved during the waits. With the pid cleared,
        // later lookups by that pid no longer find the row.
        if (ZVOpenProcessesFindByPid(t_pid, t_index))
            ZVOpenProcessesGet(t_index).pid = 0;
        ZVOpenProcessesPurgeFinished();
        return;
    }
    // No row has this name, so a number is taken as a pid. Zero and the engine's own id are
    // skipped, and there is no wait and no result text, because the table does not track this
    // process.
    if (IsNumber(p_process, t_number) && t_number != 0 && uint32_t(t_number) != ZVSystemGetProcessId())
        ZVSystemKillProcess(int32_t(t_number), t_signal);
}

void ZVFilesExecLaunchApp(ZVExecContext &x_context, ZVNameRef p_application, ZVStringRef p_document)
{
    if (!x_context.CheckProcessAccess())
        return;
    uint32_t t_index;
    if (FindProcess(p_application, t_index))
    {
        x_context.SetResultNativeString("process is already open");
        return;
    }
    // The mode is neither, so the application can't be read from or written to by name. A missing
    // document becomes the empty string, whereas OpenProcess passes null there.
    ZVSystemStartProcess(p_application, p_document != nullptr ? p_document : kZVEmptyString,
                         kZVOpenProcessModeNeither, false);
}

void ZVFilesExecLaunchDocument(ZVExecContext &x_context, ZVStringRef p_document)
{
    if (!x_context.CheckProcessAccess())
        return;
    ZVSystemLaunchDocument(p_document);
}

// Escapes a URL for launching. On success the caller owns r_encoded, which is why an unchanged
// file: URL is retained rather than just assigned.
bool ZVFilesEncodeLaunchUrl(ZVStringRef p_url, ZVStringRef &r_encoded)
{
    if (ZVStringBeginsWithCString(p_url, "file:", kZVStringOptionCaseless))
    {
        r_encoded = ZVValueRetain(p_url);
        return true;
    }
    char_t *t_bytes = nullptr;
    uint32_t t_count = 0;
    if (!ZVStringConvertToNative(p_url, t_bytes, t_count))
        return false;
    // The percent sign is kept so that escapes already present are not escaped twice: "a%20b"
    // stays as it is, while "a b" becomes "a%20b".
    static const char kKept[] = "$-_.+!*'%(),;/?:@&=#";
    std::vector<char_t> t_out;
    t_out.reserve(t_count);
    for (uint32_t i = 0; i < t_count; i++)
    {
        uint8_t t_byte = uint8_t(t_bytes[i]);
        bool t_alnum = (t_byte >= 'a' && t_byte <= 'z') || (t_byte >= 'A' && t_byte <= 'Z') ||
                       (t_byte >= '0' && t_byte <= '9');
        bool t_kept = false;
        for (const char *t_char = kKept; *t_char != '\0'; t_char++)
            t_kept = t_kept || uint8_t(*t_char) == t_byte;
        // Only ASCII bytes may stay as they are; a native byte such as 0xE9 is written as "%E9".
        if (t_byte < 128 && (t_alnum || t_kept))
        {
            t_out.push_back(char_t(t_byte));
            continue;
        }
        // Room for the percent sign, two hex digits and the terminating null; only the first three
        // go into the output.
        char t_hex[4];
        snprintf(t_hex, sizeof(t_hex), "%%%02X", unsigned(t_byte));
        t_out.insert(t_out.end(), t_hex, t_hex + 3);
    }
    // The converted bytes belong to this function and are freed once t_out holds the result.
    ZVMemoryDeallocate(t_bytes);
    return ZVStringCreateWithNativeChars(t_out.data(), uint32_t(t_out.size()), r_encoded);
}

void ZVFilesExecLaunchUrl(ZVExecContext &x_context, ZVStringRef p_url)
{
    ZVAutoRelease<ZVStringRef> t_url;
    if (!ZVFilesEncodeLaunchUrl(p_url, t_url.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    if (!x_context.CheckProcessAccess())
        return;
    // Cleared before the launch and not after it, so that anything the launch leaves in the result
    // is kept.
    x_context.ClearResult();
    ZVSystemLaunchUrl(t_url.Get());
}

void ZVFilesEvalShell(ZVExecContext &x_context, ZVStringRef p_command, ZVStringRef &r_output)
{
    r_output = nullptr;
    // Tests the security flag directly instead of calling CheckProcessAccess, so that the error is
    // the shell's own and carries the command.
    if ((g_engine.security & kZVSecurityCategoryProcess) != 0)
    {
        x_context.Throw(kZVExecErrorShellForbidden, p_command);
        return;
    }
    if (g_engine.shell_command == nullptr || ZVStringIsEmpty(g_engine.shell_command))
    {
        ZVAutoRelease<ZVStringRef> t_hint;
        ZVStringCreateWithCString("no shell", t_hint.Out());
        x_context.Throw(kZVExecErrorShell, t_hint.Get());
        return;
    }
    // The count before the call shows afterwards whether the system layer added an error. If it
    // did, only the status is set, so one failure is not reported twice.
    uint16_t t_errors = g_exec_errors.GetCount();
    if (ZVSystemShell(p_command, r_output) != kZVIOStatusNormal)
    {
        // Output gathered before the failure is discarded, so r_output is null whenever an error
        // is reported.
        ZVValueRelease(r_output);
        r_output = nullptr;
        // The system layer may have reported the failure itself.
        if (g_exec_errors.GetCount() == t_errors)
            x_context.Throw(kZVExecErrorShell, p_command);
        else
            x_context.SetStatus(kZVExecStatusError);
    }
}

void ZVFilesEvalOpenProcesses(ZVExecContext &, ZVStringRef &r_list)
{
    ListRows(r_list, false);
}

void ZVFilesEvalOpenProcessIds(ZVExecContext &, ZVStringRef &r_list)
{
    ListRows(r_list, true);
}

void ZVFilesEvalProcessId(ZVExecContext &, int32_t &r_pid)
{
    r_pid = int32_t(ZVSystemGetProcessId());
}

void ZVFilesEvalThereIsAProcess(ZVExecContext &x_context, ZVStringRef p_name, bool &r_result)
{
    // Set before the access check, so a refused caller still gets a defined value.
    r_result = false;
    if (!x_context.CheckProcessAccess())
        return;
    ZVAutoRelease<ZVNameRef> t_name;
    uint32_t t_index;
    r_result = ZVNameCreate(p_name, t_name.Out()) && FindProcess(t_name.Get(), t_index);
}

void ZVFilesEvalThereIsNotAProcess(ZVExecContext &x_context, ZVStringRef p_name, bool &r_result)
{
    ZVFilesEvalThereIsAProcess(x_context, p_name, r_result);
    r_result = !r_result;
}

void ZVFilesGetHideConsoleWindows(ZVExecContext &, void *, bool &r_value)
{
    r_value = g_engine.hide_console_windows;
}

void ZVFilesSetHideConsoleWindows(ZVExecContext &, void *, bool p_value)
{
    g_engine.hide_console_windows = p_value;
}

void ZVFilesGetShellCommand(ZVExecContext &, void *, ZVStringRef &r_value)
{
    // No shell reads back as the empty string, so a script gets a string in either case.
    r_value = ZVValueRetain(g_engine.shell_command != nullptr ? g_engine.shell_command : kZVEmptyString);
}

void ZVFilesSetShellCommand(ZVExecContext &, void *, ZVStringRef p_value)
{
    // No shell is kept as no string at all.
    ZVStringRef t_old = g_engine.shell_command;
    // The new string is retained before the old one is released. When both are the same object,
    // the opposite order could free it while it is being stored.
    g_engine.shell_command = p_value != nullptr && !ZVStringIsEmpty(p_value) ? ZVValueRetain(p_value) : nullptr;
    ZVValueRelease(t_old);
}
