/*
 * Carries the engine's file, process, environment and stream calls to the host's system interface,
 * which s_system() fetches. Most path arguments pass through s_native, which resolves them and
 * gives the native spelling; folder answers come back through ZVSystemPathFromNative. Calls made
 * for a script leave their message in the execution result variable, next to their return value or
 * instead of it. Whole-file loads and saves ask g_zv_security_services before touching the disk,
 * then use the stream functions further down. ZVSystemInitialize brings up the host layer, the
 * default shell and the security services, in that order.
 */
#include <poll.h>
#include "engine/runtime/system_front_end.h"

#include <cstdio>
#include <cstring>

#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/object.h"
#include "engine/objects/object_hooks.h"
#include "foundation/error.h"
#include "engine/script/debugger.h"
#include "engine/script/script_hooks.h"
#include "foundation/data.h"
#include "foundation/list.h"
#include "foundation/memory.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "foundation/system.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/variable.h"
#include "engine/runtime/screen.h"

double g_system_infinity = __builtin_inf();

// Asks for the interface on every use and caches nothing, so a call here works with whatever
// ZVSystemGetInterface returns at that moment.
static ZVSystemInterface *s_system()
{
    return ZVSystemGetInterface();
}

// Execution errors of the shell function.
static constexpr uint16_t kZVErrorShellInterrupted = 538;
static constexpr uint16_t kZVErrorShellCannotStart = 539;

// Writes the text into the execution result variable. Without such a variable, or when the string
// can't be made, the old result stays as it was and the caller isn't told. The reference made here
// is given up once the value has been set.
void ZVSystemSetResultCString(const char *p_text)
{
    ZVVariable *t_result = ZVExecGetResultVariable();
    if (t_result == nullptr)
        return;
    ZVStringRef t_string;
    if (!ZVStringCreateWithCString(p_text, t_string))
        return;
    t_result->SetValue(t_string);
    ZVValueRelease(t_string);
}

// The host's answer for the result, when it gave one.
static void s_set_result(const char *p_text)
{
    // Null means the host gave no answer, so the earlier result is kept. An empty text is
    // different: it is an answer and replaces the result.
    if (p_text != nullptr)
        ZVSystemSetResultCString(p_text);
}

// Polled by the host while a shell command runs; a true answer stops the command. The wait time is
// zero, so the check itself adds no delay. With no screen there is nothing to ask, and the command
// runs to its end.
static bool s_shell_interrupted(void *)
{
    return g_engine.screen != nullptr && g_engine.screen->Wait(0.0, false, false);
}

bool ZVSystemInitialize()
{
    // The host layer comes first: when it fails, neither the shell default nor the security
    // services are set up.
    if (!ZVSystemHostInitialize())
        return false;
    g_system_infinity = __builtin_inf();
    // The command interpreter of the shell function.
    if (g_engine.shell_command == nullptr)
        ZVStringCreateWithCString("/bin/sh", g_engine.shell_command);
    // Goes through the replaceable table defined at the end, whose default entry does nothing.
    g_zv_security_services->initialize();
    return true;
}

// A string released when the holder goes out of scope, so that every exit frees what was made on the way.
class ZVOwnedString
{
  public:
    ZVOwnedString() = default;
    ~ZVOwnedString() { ZVValueRelease(m_string); }
    // Copying is forbidden because two holders of one reference would both release it.
    ZVOwnedString(const ZVOwnedString &) = delete;
    ZVOwnedString &operator=(const ZVOwnedString &) = delete;
    // Gives a callee the slot to write to. The old string is released and the slot set to null
    // first, so a callee that fails without writing leaves null behind, not a pointer the
    // destructor would release a second time. This also lets one holder be filled twice, as
    // s_system_text does.
    ZVStringRef &Out()
    {
        ZVValueRelease(m_string);
        m_string = nullptr;
        return m_string;
    }
    // Lends the string without adding a reference: it is good only while the holder lives and
    // until the next Out().
    ZVStringRef Get() const { return m_string; }

  private:
    ZVStringRef m_string = nullptr;
};

// ---- Paths.

bool ZVSystemPathToNative(ZVStringRef p_path, ZVStringRef &r_native)
{
    return s_system()->PathToNative(p_path, r_native);
}

bool ZVSystemPathFromNative(ZVStringRef p_native, ZVStringRef &r_path)
{
    return s_system()->PathFromNative(p_native, r_path);
}

// Goes from script form to native, lets the host resolve it, converts back, and lastly runs
// ZVU_fix_path over the script form. The first step that fails ends the chain, and r_resolved is
// handed over only in the last one.
bool ZVSystemResolvePath(ZVStringRef p_path, ZVStringRef &r_resolved)
{
    ZVOwnedString t_native, t_resolved, t_script;
    if (!ZVSystemPathToNative(p_path, t_native.Out()) || !s_system()->ResolvePath(t_native.Get(), t_resolved.Out()) ||
        !ZVSystemPathFromNative(t_resolved.Get(), t_script.Out()))
        return false;
    return ZVU_fix_path(t_script.Get(), r_resolved);
}

// The resolved native form of a script path.
static bool s_native(ZVStringRef p_path, ZVOwnedString &r_native)
{
    // The path is resolved in script form and then converted to native once more, so the host sees
    // what ZVU_fix_path made of it and not the raw answer of ResolvePath. A null path fails before
    // any host call.
    ZVOwnedString t_resolved;
    return p_path != nullptr && ZVSystemResolvePath(p_path, t_resolved.Out()) &&
           ZVSystemPathToNative(t_resolved.Get(), r_native.Out());
}

// When the host can't tell the folder, the caller gets the empty string; the return value then
// says whether that copy worked, not whether a folder was found.
bool ZVSystemGetCurrentFolder(ZVStringRef &r_path)
{
    ZVOwnedString t_native;
    if (s_system()->GetCurrentFolder(t_native.Out()) &&
        ZVSystemPathFromNative(t_native.Get(), r_path))
        return true;
    return ZVStringCopy(kZVEmptyString, r_path);
}

// Unlike ZVSystemGetCurrentFolder, this gives the native spelling as UTF-8 and answers null on
// failure or for an empty folder. It also checks that the interface exists at all, which the other
// calls take for granted. The text is not freed here: it passes to the caller.
char *ZVSystemGetCurrentFolderCString()
{
    ZVOwnedString t_native;
    if (s_system() == nullptr || !s_system()->GetCurrentFolder(t_native.Out()) || ZVStringIsEmpty(t_native.Get()))
        return nullptr;
    char *t_text;
    return ZVStringConvertToUTF8String(t_native.Get(), t_text) ? t_text : nullptr;
}

bool ZVSystemSetCurrentFolder(ZVStringRef p_path)
{
    ZVOwnedString t_native;
    return s_native(p_path, t_native) && s_system()->SetCurrentFolder(t_native.Get());
}

// The name is an identifier for the host and goes through unresolved; only the folder that comes
// back is converted from native form.
bool ZVSystemGetStandardFolder(ZVStringRef p_name, ZVStringRef &r_path)
{
    ZVOwnedString t_native;
    return s_system()->GetStandardFolder(p_name, t_native.Out()) &&
           ZVSystemPathFromNative(t_native.Get(), r_path);
}

// Picks one of two folders: the host's "resources" folder, or the folder holding the default
// stack's file. When there is no default stack, no file name or no resources folder, the answer is
// the empty string, so an empty r_path has to be read as "not known".
bool ZVSystemGetDefaultFolder(bool p_resources, ZVStringRef &r_path)
{
    if (p_resources)
    {
        ZVOwnedString t_name;
        if (ZVStringCreateWithCString("resources", t_name.Out()) && ZVSystemGetStandardFolder(t_name.Get(), r_path))
            return true;
        return ZVStringCopy(kZVEmptyString, r_path);
    }
    // A substack without a file of its own lives in its main stack's.
    ZVObject *t_stack = ZVEngineGetDefaultStack();
    // Borrowed from the stack, so it is never released here; the results below are copies for the
    // caller.
    ZVStringRef t_file = t_stack != nullptr ? t_stack->GetStackFileName() : nullptr;
    if ((t_file == nullptr || ZVStringIsEmpty(t_file)) && t_stack != nullptr && !t_stack->IsMainStack())
        t_file = t_stack->GetOwner()->GetStackFileName();
    if (t_file == nullptr || ZVStringIsEmpty(t_file))
        return ZVStringCopy(kZVEmptyString, r_path);
    uint32_t t_slash;
    if (!ZVStringLastIndexOfChar(t_file, '/', UINT32_MAX, kZVStringOptionExact, t_slash))
        return ZVStringCopy(t_file, r_path);
    // Keeps what stands before the last slash, without the slash: for "/a/b/m.x" the slash is at
    // index 4, and the first 4 characters are "/a/b".
    return ZVStringCopySubstring(t_file, ZVRange{0, t_slash}, r_path);
}

bool ZVSystemGetLongFilePath(ZVStringRef p_path, ZVStringRef &r_path)
{
    ZVOwnedString t_native, t_long;
    return s_native(p_path, t_native) && s_system()->LongFilePath(t_native.Get(), t_long.Out()) &&
           ZVSystemPathFromNative(t_long.Get(), r_path);
}

bool ZVSystemGetShortFilePath(ZVStringRef p_path, ZVStringRef &r_path)
{
    ZVOwnedString t_native, t_short;
    return s_native(p_path, t_native) && s_system()->ShortFilePath(t_native.Get(), t_short.Out()) &&
           ZVSystemPathFromNative(t_short.Get(), r_path);
}

bool ZVSystemGetTemporaryFileName(ZVStringRef &r_path)
{
    return s_system()->GetTemporaryFileName(r_path);
}

// ---- Files and folders.

bool ZVSystemExists(ZVStringRef p_path, bool p_file)
{
    // Null and empty paths are answered here, before s_native could resolve an empty one into some
    // other path.
    if (p_path == nullptr || ZVStringIsEmpty(p_path))
        return false;
    ZVOwnedString t_native;
    if (!s_native(p_path, t_native))
        return false;
    return p_file ? s_system()->FileExists(t_native.Get()) : s_system()->FolderExists(t_native.Get());
}

// Makes one function per host slot. The path is resolved first, and one that can't be resolved
// gives false without the host being called. The two-path macro below works the same way and
// resolves both paths before its host call, so a bad second path can't leave half an operation
// done. Adding a call of this shape means adding one line to the matching list.
#define ZV_FORWARD_PATH(function, slot)                                                                        \
    bool function(ZVStringRef p_path)                                                                          \
    {                                                                                                          \
        ZVOwnedString t_native;                                                                                \
        return s_native(p_path, t_native) && s_system()->slot(t_native.Get());                               \
    }
ZV_FORWARD_PATH(ZVSystemIsUnwritable, IsNotWritable)
ZV_FORWARD_PATH(ZVSystemDeleteFile, DeleteFile)
ZV_FORWARD_PATH(ZVSystemDeleteFileFreeingLater, DeleteFileFreeingLater)
ZV_FORWARD_PATH(ZVSystemCreateFolder, CreateFolder)
ZV_FORWARD_PATH(ZVSystemDeleteFolder, DeleteFolder)
#undef ZV_FORWARD_PATH

#define ZV_FORWARD_TWO_PATHS(function, slot)                                                                   \
    bool function(ZVStringRef p_first, ZVStringRef p_second)                                                   \
    {                                                                                                          \
        ZVOwnedString t_first, t_second;                                                                       \
        return s_native(p_first, t_first) && s_native(p_second, t_second) &&                                  \
               s_system()->slot(t_first.Get(), t_second.Get());                                                \
    }
ZV_FORWARD_TWO_PATHS(ZVSystemRenameFile, RenameFile)
ZV_FORWARD_TWO_PATHS(ZVSystemReplaceFile, ReplaceFile)
ZV_FORWARD_TWO_PATHS(ZVSystemBackupFile, BackupFile)
ZV_FORWARD_TWO_PATHS(ZVSystemUnbackupFile, UnbackupFile)
ZV_FORWARD_TWO_PATHS(ZVSystemCreateAlias, CreateAlias)
#undef ZV_FORWARD_TWO_PATHS

bool ZVSystemChangePermissions(ZVStringRef p_path, uint32_t p_bits)
{
    ZVOwnedString t_native;
    return s_native(p_path, t_native) && s_system()->ChangePermissions(t_native.Get(), p_bits);
}

bool ZVSystemResolveAlias(ZVStringRef p_alias, ZVStringRef &r_resolved)
{
    ZVOwnedString t_native;
    const char *t_result = nullptr;
    // When the path can't be resolved the host isn't called and t_result stays null, so the line
    // after this leaves the script's result alone. When the host is called, its message is passed
    // on for success and failure alike.
    bool t_ok = s_native(p_alias, t_native) && s_system()->ResolveAlias(t_native.Get(), r_resolved, t_result);
    s_set_result(t_result);
    return t_ok;
}

uint32_t ZVSystemGetUmask()
{
    // The mask can be read only by setting it, so it is set to 0 and then put back. Keep the two
    // calls next to each other: a file created between them would get its permissions unmasked.
    uint32_t t_mask = s_system()->Umask(0);
    s_system()->Umask(t_mask);
    return t_mask;
}

// Hands back the mask that was in force before the call, which is what ZVSystemGetUmask builds on.
uint32_t ZVSystemSetUmask(uint32_t p_mask)
{
    return s_system()->Umask(p_mask);
}

// Percent-encodes every byte but letters, digits and "-._~"; a space becomes "+".
static bool s_url_encode(const byte_t *p_bytes, size_t p_count, ZVStringRef &r_encoded)
{
    static const char kHex[] = "0123456789ABCDEF";
    char *t_chars;
    // Room for the worst case, three characters per byte. The limit keeps the final length within
    // 32 bits, since it is narrowed when the string is made, and the extra byte keeps the request
    // above zero for empty input.
    if (p_count > (UINT32_MAX - 1) / 3 || !ZVMemoryAllocate(p_count * 3 + 1, t_chars))
        return false;
    size_t t_length = 0;
    for (size_t i = 0; i < p_count; i++)
    {
        byte_t t_byte = p_bytes[i];
        // The ranges are spelled out in ASCII, so the locale has no say in what counts as a
        // letter.
        if ((t_byte >= 'a' && t_byte <= 'z') || (t_byte >= 'A' && t_byte <= 'Z') || (t_byte >= '0' && t_byte <= '9') ||
            t_byte == '-' || t_byte == '.' || t_byte == '_' || t_byte == '~')
            t_chars[t_length++] = char(t_byte);
        else if (t_byte == ' ')
            t_chars[t_length++] = '+';
        else
        {
            // The high half of the byte comes first: 0xE9 gives 14 and 9, written as "%E9".
            t_chars[t_length++] = '%';
            t_chars[t_length++] = kHex[t_byte >> 4];
            t_chars[t_length++] = kHex[t_byte & 15];
        }
    }
    bool t_ok = ZVStringCreateWithNativeChars(t_chars, uint32_t(t_length), r_encoded);
    ZVMemoryDeallocate(t_chars);
    return t_ok;
}

// What the folder listing hands to its callback through the untyped context pointer. The list
// belongs to ZVSystemListFolderEntries, which releases it; utf8 matters only for detailed
// listings.
struct ZVListingContext
{
    ZVListRef list;
    bool files;
    bool detailed;
    bool utf8;
};

// Called by the host once per entry. A skipped entry returns true just like an added one; false is
// kept for a name that couldn't be converted, encoded or appended.
static bool s_list_entry(void *p_context, const ZVSystemFolderEntry &p_entry)
{
    ZVListingContext &t_context = *static_cast<ZVListingContext *>(p_context);
    const char_t *t_chars;
    uint32_t t_length;
    t_chars = ZVStringGetNativeCharPtrAndLength(p_entry.name, t_length);
    // The parent entry is dropped because the folder listing has already put ".." in as its first
    // line. A name without native characters can't be "..", hence the null check.
    if (t_chars != nullptr && t_length == 2 && t_chars[0] == '.' && t_chars[1] == '.')
        return true;
    // The two flags being equal means the wrong kind: a folder while files are wanted (both true),
    // or a file while folders are wanted (both false).
    if (p_entry.is_folder == t_context.files)
        return true;
    if (!t_context.detailed)
        return ZVListAppend(t_context.list, p_entry.name);

    // A detailed line is split at commas and the list at line feeds, so the name has to be encoded
    // first: a comma in it becomes "%2C" and a line feed "%0A".
    byte_t *t_bytes;
    uint32_t t_count;
    if (!ZVStringConvertToBytes(p_entry.name, t_context.utf8 ? kZVStringEncodingUTF8 : kZVStringEncodingNative,
                                false, t_bytes, t_count))
        return false;
    ZVOwnedString t_encoded;
    bool t_ok = s_url_encode(t_bytes, t_count, t_encoded.Out());
    ZVMemoryDeallocate(t_bytes);
    // Eleven comma-separated fields: name, size, one empty, creation, modification and access
    // time, three empty, permissions, and a last empty one after the closing comma. The empty
    // fields hold the positions, so don't drop them. Permissions are octal with at least three
    // digits: the value 420 prints as 644, and 7 as 007.
    return t_ok && ZVListAppendFormat(t_context.list, "%@,%lld,,%lld,%lld,%lld,,,,%03o,", t_encoded.Get(),
                                      (long long)p_entry.size, (long long)p_entry.creation_time,
                                      (long long)p_entry.modification_time, (long long)p_entry.access_time,
                                      unsigned(p_entry.permissions));
}

bool ZVSystemListFolderEntries(ZVStringRef p_folder, bool p_files, bool p_detailed, bool p_utf8, ZVListRef &r_list)
{
    ZVOwnedString t_native;
    // A null folder is let through: t_native then stays null and the host decides what to list. A
    // folder that was named but can't be resolved is an error.
    if (p_folder != nullptr && !s_native(p_folder, t_native))
        return false;
    ZVListingContext t_context = {nullptr, p_files, p_detailed, p_utf8};
    if (!ZVListCreateMutable('\n', t_context.list))
        return false;
    if (!p_files)
        ZVListAppendNativeChars(t_context.list, "..", 2);
    // The caller gets a copy made from the working list. The mutable list is released after this
    // whether or not the listing worked, so there is no early return between its creation and the
    // release.
    bool t_ok = s_system()->ListFolderEntries(t_native.Get(), s_list_entry, &t_context) &&
                ZVListCopy(t_context.list, r_list);
    ZVValueRelease(t_context.list);
    return t_ok;
}

bool ZVSystemGetDrives(ZVStringRef &r_drives)
{
    return s_system()->GetDrives(r_drives);
}

bool ZVSystemGetDevices(ZVStringRef &r_devices)
{
    return s_system()->GetDevices(r_devices);
}

double ZVSystemGetFreeDiskSpace()
{
    return s_system()->GetFreeDiskSpace();
}

// ---- Host, environment and processes.

bool ZVSystemGetVersion(ZVStringRef &r_version)
{
    return s_system()->GetVersion(r_version);
}

bool ZVSystemGetProcessor(ZVStringRef &r_processor)
{
    return s_system()->GetProcessor(r_processor);
}

// Takes its answer from ZVSInfoGetArchitecture and not from the host interface, unlike its
// neighbours.
bool ZVSystemGetArchitecture(ZVStringRef &r_architecture)
{
    return ZVSInfoGetArchitecture(r_architecture);
}

bool ZVSystemGetAddress(ZVStringRef &r_address)
{
    return s_system()->GetAddress(g_engine.command_name, r_address);
}

bool ZVSystemGetDNSServers(ZVListRef &r_list)
{
    return s_system()->GetDNSServers(r_list);
}

uint32_t ZVSystemGetProcessId()
{
    return s_system()->GetProcessId();
}

uint32_t ZVSystemGetSystemError()
{
    return s_system()->GetSystemError();
}

void ZVSystemSetErrno(int p_errno)
{
    s_system()->SetErrno(p_errno);
}

int ZVSystemGetErrno()
{
    return s_system()->GetErrno();
}

bool ZVSystemIsInteractiveConsole(int p_fd)
{
    return s_system()->IsInteractiveConsole(p_fd);
}

bool ZVSystemGetEnv(ZVStringRef p_name, ZVStringRef &r_value)
{
    return s_system()->GetEnv(p_name, r_value);
}

bool ZVSystemSetEnv(ZVStringRef p_name, ZVStringRef p_value)
{
    return s_system()->SetEnv(p_name, p_value);
}

// A null value is what tells SetEnv to remove the variable; an empty string would be passed on as
// a value.
bool ZVSystemUnsetEnv(ZVStringRef p_name)
{
    return s_system()->SetEnv(p_name, nullptr);
}

double ZVSystemGetCurrentTime()
{
    return s_system()->GetCurrentTime();
}

void ZVSystemSleep(double p_seconds)
{
    s_system()->Sleep(p_seconds);
}

void ZVSystemSetAlarm(double p_seconds)
{
    s_system()->Alarm(p_seconds);
}

bool ZVSystemPoll(double p_seconds, int p_fd)
{
    return s_system()->Poll(p_seconds, p_fd);
}

bool ZVSystemPollSet(double p_seconds, pollfd *x_set, uint32_t p_count)
{
    return s_system()->PollSet(p_seconds, x_set, p_count);
}

void ZVSystemResetTimeBase()
{
    s_system()->ResetTimeBase();
}

// Text from the system: UTF-8 when it is valid UTF-8, else native characters; line endings become LF.
static bool s_system_text(const byte_t *p_bytes, uint32_t p_count, ZVStringEncoding p_encoding, ZVStringRef &r_text)
{
    ZVOwnedString t_decoded;
    // Only UTF-8 has a second try: bytes such as "caf" followed by a lone 0xE9 aren't valid UTF-8
    // and are decoded again as native characters. For the other encodings a failed decoding is
    // final. With the native encoding nothing tests for UTF-8, so a caller that wants the guess
    // must pass UTF-8.
    if (!ZVStringCreateWithBytes(p_bytes, p_count, p_encoding, false, t_decoded.Out()) &&
        (p_encoding != kZVStringEncodingUTF8 ||
         !ZVStringCreateWithBytes(p_bytes, p_count, kZVStringEncodingNative, false, t_decoded.Out())))
        return false;
    // Unicode's own separators are folded in too: a paragraph separator becomes LF, and a line
    // separator becomes a vertical tab, so the two can still be told apart.
    return ZVStringNormalizeLineEndings(t_decoded.Get(), kZVStringLineEndingLF,
                                        kZVStringLineEndingParagraphSeparatorToLF |
                                            kZVStringLineEndingLineSeparatorToVT,
                                        r_text, nullptr);
}

// Runs the command and returns its output as text. Only a command that was interrupted or couldn't
// start is an error: it is added to the execution errors with the command as its value, and
// r_output is left unset. A command that ran and exited with, say, 2 is a normal return, with "2"
// in the result and its output in r_output.
ZVIOStatus ZVSystemShell(ZVStringRef p_command, ZVStringRef &r_output)
{
    ZVDataRef t_output;
    int32_t t_exit_code = 0;
    // The shell property's interpreter; the user's abort keys stop the command.
    ZVSystemShellOptions t_options = {g_engine.shell_command, s_shell_interrupted, nullptr};
    ZVSystemShellFailure t_failure;
    if (!s_system()->RunShell(t_options, p_command, t_output, t_exit_code, t_failure))
    {
        g_exec_errors.AddWithValue(t_failure == kZVSystemShellInterrupted ? kZVErrorShellInterrupted
                                                                          : kZVErrorShellCannotStart,
                                   0, 0, p_command);
        return kZVIOStatusError;
    }
    if (t_exit_code != 0)
    {
        // Enough for any 32-bit code: "-2147483648" needs 11 characters and the terminator.
        char t_code[16];
        snprintf(t_code, sizeof(t_code), "%d", int(t_exit_code));
        ZVSystemSetResultCString(t_code);
    }
    else
        ZVSystemSetResultCString("");
    if (!s_system_text(ZVDataGetBytePtr(t_output), ZVDataGetLength(t_output), kZVStringEncodingUTF8, r_output))
    {
        // Output that can't be decoded counts as empty and doesn't fail the command, so the
        // pending error is cleared. The constant is retained because the caller releases r_output
        // like any other string.
        ZVErrorReset();
        r_output = ZVValueRetain(kZVEmptyString);
    }
    ZVValueRelease(t_output);
    return kZVIOStatusNormal;
}

// The return value says whether the host started the process; the host's message, if there is one,
// reaches the script through the result.
bool ZVSystemStartProcess(ZVNameRef p_name, ZVStringRef p_arguments, uint32_t p_mode, bool p_elevated)
{
    const char *t_result = nullptr;
    bool t_ok = s_system()->StartProcess(p_name, p_arguments, p_mode, p_elevated, t_result);
    s_set_result(t_result);
    return t_ok;
}

void ZVSystemCheckProcesses()
{
    s_system()->CheckProcesses();
}

void ZVSystemCloseProcess(uint32_t p_index)
{
    s_system()->CloseProcess(p_index);
}

void ZVSystemKillProcess(int32_t p_pid, int32_t p_signal)
{
    s_system()->KillProcess(p_pid, p_signal);
}

void ZVSystemKillAllProcesses()
{
    s_system()->KillAllProcesses();
}

// Has no return value, so the host's message in the result is the one way a caller learns how the
// launch went. ZVSystemLaunchUrl reports in the same way.
void ZVSystemLaunchDocument(ZVStringRef p_document)
{
    const char *t_result = nullptr;
    s_system()->LaunchDocument(p_document, t_result);
    s_set_result(t_result);
}

void ZVSystemLaunchUrl(ZVStringRef p_url)
{
    const char *t_result = nullptr;
    s_system()->LaunchUrl(p_url, t_result);
    s_set_result(t_result);
}

void ZVSystemDoAlternateLanguage(ZVStringRef p_script, ZVStringRef p_language)
{
    const char *t_result = nullptr;
    s_system()->DoAlternateLanguage(p_script, p_language, t_result);
    // The hosted script's answer is UTF-8 text.
    ZVVariable *t_variable = ZVExecGetResultVariable();
    // Starts as null because the chain below may stop before a string is made. The result then
    // keeps its old value, as it does when the host gives no answer.
    ZVStringRef t_string = nullptr;
    if (t_result != nullptr && t_variable != nullptr &&
        ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(t_result), uint32_t(strlen(t_result)),
                                kZVStringEncodingUTF8, false, t_string))
        t_variable->SetValue(t_string);
    ZVValueRelease(t_string);
}

bool ZVSystemGetAlternateLanguages(ZVListRef &r_list)
{
    return s_system()->GetAlternateLanguages(r_list);
}

// ---- Whole files.

// The string encoding of a file text encoding.
static ZVStringEncoding s_string_encoding(uint32_t p_file_encoding)
{
    // The numbers are those ZVSystemDetectByteOrderMark returns, so the two must change together.
    // Its 1, for a file without a mark, takes the default and is read as native characters.
    switch (p_file_encoding)
    {
        case 2: return kZVStringEncodingUTF8;
        case 4: return kZVStringEncodingUTF16LE;
        case 5: return kZVStringEncodingUTF16BE;
        case 7: return kZVStringEncodingUTF32LE;
        case 8: return kZVStringEncodingUTF32BE;
        default: return kZVStringEncodingNative;
    }
}

// Reads the whole file into a new buffer. The size is the full 64-bit size: a file larger than a data value
// can hold is an error, never a silently shortened read.
static bool s_load(ZVStringRef p_path, byte_t *&r_bytes, uint32_t &r_count, ZVSystemFileHandle *&r_handle)
{
    // On success the caller owns both the buffer and the handle, which is still open, and has to
    // free one and close the other. On failure nothing is left to clean up, and r_count is not
    // set.
    r_handle = nullptr;
    if (!g_zv_security_services->can_access_disk())
    {
        ZVSystemSetResultCString("can't open file");
        return false;
    }
    ZVOwnedString t_native;
    if (!s_native(p_path, t_native))
        return false;
    r_handle = s_system()->OpenFileWithOptions(t_native.Get(), kZVSystemOpenRead, false);
    if (r_handle == nullptr)
    {
        ZVSystemSetResultCString("can't open file");
        return false;
    }
    uint64_t t_size = r_handle->GetFileSize();
    r_bytes = nullptr;
    // The size test comes first, since the narrowing below would turn 4294967296 bytes into a
    // count of 0. An empty file still gets a one-byte buffer, so success goes with a real pointer.
    // ZVSystemRead counts a short read as an error, so a file that shrank after its size was taken
    // ends up here as well.
    if (t_size > UINT32_MAX || !ZVMemoryAllocate(size_t(t_size == 0 ? 1 : t_size), r_bytes) ||
        (t_size != 0 && ZVSystemRead(r_bytes, size_t(t_size), r_handle) != kZVIOStatusNormal))
    {
        ZVErrorReset();
        ZVMemoryDeallocate(r_bytes);
        ZVSystemClose(r_handle);
        ZVSystemSetResultCString("error reading file");
        return false;
    }
    r_count = uint32_t(t_size);
    return true;
}

// Loads a file as text, with the encoding chosen by its byte order mark and the line endings
// turned into LF. The result is set to the empty string on success, so a message from an earlier
// call doesn't linger.
bool ZVSystemLoadTextFile(ZVStringRef p_path, ZVStringRef &r_text)
{
    byte_t *t_bytes;
    uint32_t t_count;
    ZVSystemFileHandle *t_handle;
    if (!s_load(p_path, t_bytes, t_count, t_handle))
        return false;
    uint32_t t_mark;
    uint32_t t_encoding = ZVSystemDetectByteOrderMark(t_bytes, t_count, t_mark);
    // The mark itself is not part of the text: for EF BB BF 68 69 the count is 5 and the mark 3,
    // so the two bytes "hi" are decoded as UTF-8.
    bool t_ok = s_system_text(t_bytes + t_mark, t_count - t_mark, s_string_encoding(t_encoding), r_text);
    ZVMemoryDeallocate(t_bytes);
    ZVSystemClose(t_handle);
    if (!t_ok)
    {
        ZVErrorReset();
        ZVSystemSetResultCString("error reading file");
        return false;
    }
    ZVSystemSetResultCString("");
    return true;
}

// Loads the bytes as they are, with any byte order mark and line endings kept.
bool ZVSystemLoadBinaryFile(ZVStringRef p_path, ZVDataRef &r_data)
{
    byte_t *t_bytes;
    uint32_t t_count;
    ZVSystemFileHandle *t_handle;
    if (!s_load(p_path, t_bytes, t_count, t_handle))
        return false;
    ZVSystemClose(t_handle);
    // On success the data value takes over the buffer, so it must not be freed here; on failure it
    // is still ours and is freed below. An empty file gives an empty data value.
    if (!ZVDataCreateWithBytesAndRelease(t_bytes, t_count, r_data))
    {
        ZVMemoryDeallocate(t_bytes);
        ZVErrorReset();
        ZVSystemSetResultCString("error reading file");
        return false;
    }
    ZVSystemSetResultCString("");
    return true;
}

// Shared end of both save functions. The disk permission is asked for before the path is resolved
// or opened, and the result ends up empty on success or holds the message for the script.
static bool s_save(ZVStringRef p_path, const byte_t *p_bytes, uint32_t p_count)
{
    if (!g_zv_security_services->can_access_disk())
    {
        ZVSystemSetResultCString("can't open file");
        return false;
    }
    ZVOwnedString t_native;
    if (!s_native(p_path, t_native))
        return false;
    ZVSystemFileHandle *t_handle = s_system()->OpenFile(t_native.Get(), kZVSystemOpenWrite);
    if (t_handle == nullptr)
    {
        ZVSystemSetResultCString("can't open file");
        return false;
    }
    bool t_ok = ZVSystemWrite(p_bytes, 1, p_count, t_handle) == kZVIOStatusNormal;
    ZVSystemClose(t_handle);
    ZVSystemSetResultCString(t_ok ? "" : "error writing file");
    return t_ok;
}

bool ZVSystemSaveBinaryFile(ZVStringRef p_path, ZVDataRef p_data)
{
    return s_save(p_path, ZVDataGetBytePtr(p_data), ZVDataGetLength(p_data));
}

// Writes native characters with CRLF line endings and no byte order mark: "a", LF, "b" goes out as
// four bytes. ZVSystemLoadTextFile finds no mark in such a file, reads it as native and turns the
// endings back into LF.
bool ZVSystemSaveTextFile(ZVStringRef p_path, ZVStringRef p_text)
{
    ZVOwnedString t_crlf;
    if (!ZVStringNormalizeLineEndings(p_text, kZVStringLineEndingCRLF, 0, t_crlf.Out(), nullptr))
        return false;
    char_t *t_chars;
    uint32_t t_count;
    if (!ZVStringConvertToNative(t_crlf.Get(), t_chars, t_count))
        return false;
    bool t_ok = s_save(p_path, reinterpret_cast<const byte_t *>(t_chars), t_count);
    ZVMemoryDeallocate(t_chars);
    return t_ok;
}

void ZVSystemLoadResFile(ZVStringRef, ZVStringRef &r_data)
{
    // The caller gets a value it can release although nothing was loaded.
    r_data = ZVValueRetain(kZVEmptyString);
    ZVSystemSetResultCString("not supported");
}

void ZVSystemSaveResFile(ZVStringRef, ZVStringRef)
{
    ZVSystemSetResultCString("not supported");
}

// ---- Services this host lacks.

static bool s_not_supported(ZVStringRef &r_error)
{
    // The return value says only that the error string could be made. A caller of the functions
    // below therefore sees true for a service that isn't there, and has to look at r_error.
    return ZVStringCreateWithCString("not supported", r_error);
}

bool ZVSystemSetResource(ZVStringRef &r_error)
{
    return s_not_supported(r_error);
}

bool ZVSystemGetResource(ZVStringRef &r_error)
{
    return s_not_supported(r_error);
}

bool ZVSystemGetResources(ZVStringRef &r_error)
{
    return s_not_supported(r_error);
}

bool ZVSystemCopyResource(ZVStringRef &r_error)
{
    return s_not_supported(r_error);
}

bool ZVSystemDeleteResource(ZVStringRef &r_error)
{
    return s_not_supported(r_error);
}

// Does nothing and, unlike the calls after it, leaves the script's result alone.
void ZVSystemCopyResourceFork(ZVStringRef, ZVStringRef)
{
}

void ZVSystemSendToProgram()
{
    ZVSystemSetResultCString("not supported");
}

void ZVSystemReply()
{
    ZVSystemSetResultCString("not supported");
}

void ZVSystemRequestAppleEvent()
{
    ZVSystemSetResultCString("not supported");
}

void ZVSystemRequestProgram()
{
    ZVSystemSetResultCString("not supported");
}

bool ZVSystemGetProcessType()
{
    ZVSystemSetResultCString("not supported");
    // True although nothing was done; the refusal is told through the result.
    return true;
}

bool ZVSystemSetProcessType()
{
    ZVSystemSetResultCString("not supported");
    return true;
}

bool ZVSystemQueryRegistry(ZVStringRef, ZVValueRef &r_value, ZVStringRef &r_type, ZVStringRef &r_error)
{
    // Value and type are filled in even though there is no answer, so the caller can use and
    // release them without a special case.
    r_value = ZVValueRetain(kZVEmptyString);
    r_type = ZVValueRetain(kZVEmptyString);
    return s_not_supported(r_error);
}

bool ZVSystemSetRegistry(ZVStringRef, ZVValueRef, uint32_t, ZVStringRef &r_error)
{
    return s_not_supported(r_error);
}

bool ZVSystemDeleteRegistry(ZVStringRef, ZVStringRef &r_error)
{
    return s_not_supported(r_error);
}

bool ZVSystemListRegistry(ZVStringRef, ZVListRef &r_list, ZVStringRef &r_error)
{
    r_list = ZVValueRetain(kZVEmptyList);
    return s_not_supported(r_error);
}

bool ZVSystemSendMediaCommand(ZVStringRef, ZVStringRef &r_answer, ZVStringRef &r_error)
{
    r_answer = ZVValueRetain(kZVEmptyString);
    return s_not_supported(r_error);
}

// ---- Streams.

ZVSystemFileHandle *ZVSystemOpenFile(ZVStringRef p_path, uint32_t p_mode, bool p_map, bool p_device, uint64_t p_offset)
{
    ZVOwnedString t_native;
    if (!s_native(p_path, t_native))
        return nullptr;
    // A device is opened through its own slot and the mapping request doesn't reach it. For a
    // file, mapping needs both the caller's request and the engine-wide map_files setting.
    ZVSystemFileHandle *t_handle =
        p_device ? s_system()->OpenDevice(t_native.Get(), p_mode)
                 : s_system()->OpenFileWithOptions(t_native.Get(), p_mode, p_map && g_engine.map_files);
    if (t_handle == nullptr)
        return nullptr;
    // Append mode goes to the end and ignores p_offset. An offset of 0 makes no seek, so a stream
    // opened without an offset is left where the host put it.
    if (p_mode == kZVSystemOpenAppend)
        t_handle->Seek(0, kZVSeekFromEnd);
    else if (p_offset != 0)
        t_handle->Seek(int64_t(p_offset), kZVSeekFromStart);
    return t_handle;
}

// Takes the caller's pointer by reference and clears it, so a second close does nothing and error
// paths may close without checking. Copies of the pointer held elsewhere are not cleared.
void ZVSystemClose(ZVSystemFileHandle *&x_handle)
{
    if (x_handle != nullptr)
        x_handle->Close();
    x_handle = nullptr;
}

// All or nothing: when 10 bytes are asked for and 4 are left, this is an error, though the buffer
// may already have been written to. Use ZVSystemReadUpTo where a short read is expected. Both also
// fail while the engine is aborting.
ZVIOStatus ZVSystemRead(void *p_buffer, size_t p_count, ZVSystemFileHandle *p_handle)
{
    size_t t_read;
    if (ZVEngineIsAborting() || p_buffer == nullptr || p_handle == nullptr || !p_handle->Read(p_buffer, p_count, t_read) ||
        t_read < p_count)
        return kZVIOStatusError;
    return kZVIOStatusNormal;
}

ZVIOStatus ZVSystemReadUpTo(void *p_buffer, size_t p_count, ZVSystemFileHandle *p_handle, size_t &r_read)
{
    r_read = 0;
    if (ZVEngineIsAborting() || p_buffer == nullptr || p_handle == nullptr || !p_handle->Read(p_buffer, p_count, r_read))
        return kZVIOStatusError;
    // End of file can come together with bytes just read, so a caller has to use r_read before it
    // acts on the status.
    return p_handle->IsExhausted() ? kZVIOStatusEndOfFile : kZVIOStatusNormal;
}

ZVIOStatus ZVSystemWrite(const void *p_bytes, size_t p_size, size_t p_count, ZVSystemFileHandle *p_handle)
{
    if (p_handle == nullptr)
        return kZVIOStatusError;
    // Writing to the standard input handle is accepted and dropped: the caller sees success and
    // nothing is written.
    if (p_handle == ZVSystemGetStdInput())
        return kZVIOStatusNormal;
    // Tested before the multiplication, which could wrap: with 64-bit sizes, 8 times 2^61 would
    // give 0 and nothing would be written. The zero test keeps the division defined.
    if (p_size != 0 && p_count > SIZE_MAX / p_size)
        return kZVIOStatusError;
    return p_handle->Write(p_bytes, p_size * p_count) ? kZVIOStatusNormal : kZVIOStatusError;
}

ZVIOStatus ZVSystemWriteAtOffset(const void *p_bytes, size_t p_length, uint64_t p_offset, ZVSystemFileHandle *p_handle)
{
    // Seek takes a signed offset, so anything above INT64_MAX would turn negative in the cast.
    if (p_handle == nullptr || p_offset > uint64_t(INT64_MAX))
        return kZVIOStatusError;
    uint64_t t_position = p_handle->Tell();
    if (!p_handle->Seek(int64_t(p_offset), kZVSeekFromStart))
        return kZVIOStatusError;
    bool t_ok = p_handle->Write(p_bytes, p_length);
    // The seek stands first in the condition so that the old position is restored even after a
    // failed write. A failed restore makes the whole call an error, because the next write would
    // land in the wrong place.
    t_ok = p_handle->Seek(int64_t(t_position), kZVSeekFromStart) && t_ok;
    return t_ok ? kZVIOStatusNormal : kZVIOStatusError;
}

// This and the small wrappers after it accept a null handle: those with a status answer error,
// while position and size answer 0.
ZVIOStatus ZVSystemPutBack(char p_char, ZVSystemFileHandle *p_handle)
{
    return p_handle != nullptr && p_handle->PutBack(p_char) ? kZVIOStatusNormal : kZVIOStatusError;
}

ZVIOStatus ZVSystemSync(ZVSystemFileHandle *p_handle)
{
    return p_handle != nullptr && p_handle->Sync() ? kZVIOStatusNormal : kZVIOStatusError;
}

ZVIOStatus ZVSystemSeekCurrent(ZVSystemFileHandle *p_handle, int64_t p_offset)
{
    return p_handle != nullptr && p_handle->Seek(p_offset, kZVSeekFromCurrent) ? kZVIOStatusNormal : kZVIOStatusError;
}

ZVIOStatus ZVSystemSeekSet(ZVSystemFileHandle *p_handle, int64_t p_offset)
{
    return p_handle != nullptr && p_handle->Seek(p_offset, kZVSeekFromStart) ? kZVIOStatusNormal : kZVIOStatusError;
}

ZVIOStatus ZVSystemSeekEnd(ZVSystemFileHandle *p_handle, int64_t p_offset)
{
    return p_handle != nullptr && p_handle->Seek(p_offset, kZVSeekFromEnd) ? kZVIOStatusNormal : kZVIOStatusError;
}

uint64_t ZVSystemTell(ZVSystemFileHandle *p_handle)
{
    return p_handle != nullptr ? p_handle->Tell() : 0;
}

uint64_t ZVSystemFileSize(ZVSystemFileHandle *p_handle)
{
    return p_handle != nullptr ? p_handle->GetFileSize() : 0;
}

// Compares position and size, so it is true as soon as the last byte has been read, without
// another read having to fail first. A null handle is not at its end, so a loop that waits for the
// end must check the handle itself.
bool ZVSystemIsEof(ZVSystemFileHandle *p_handle)
{
    return p_handle != nullptr && p_handle->Tell() == p_handle->GetFileSize();
}

// Reads a file into a data value without touching the script's result. An empty file counts as a
// failure here, unlike in ZVSystemLoadBinaryFile.
bool ZVSystemReadFileData(ZVStringRef p_path, ZVDataRef &r_data)
{
    if (!ZVSystemExists(p_path, true))
        return false;
    ZVSystemFileHandle *t_file = ZVSystemOpenFile(p_path, kZVSystemOpenRead, false, false, 0);
    if (t_file == nullptr)
        return false;
    uint64_t t_size = ZVSystemFileSize(t_file);
    byte_t *t_buffer = nullptr;
    // The order matters: the size is checked before it is narrowed, the buffer exists before it is
    // read into, and the data value takes it over in the last step. So when any step fails, the
    // buffer is either null or still ours to free.
    bool t_ok = t_size != 0 && t_size <= UINT32_MAX && ZVMemoryAllocate(uint32_t(t_size), t_buffer) &&
                ZVSystemRead(t_buffer, size_t(t_size), t_file) == kZVIOStatusNormal &&
                ZVDataCreateWithBytesAndRelease(t_buffer, uint32_t(t_size), r_data);
    if (!t_ok)
        ZVMemoryDeallocate(t_buffer);
    ZVSystemClose(t_file);
    return t_ok;
}

uint32_t ZVSystemDetectByteOrderMark(const byte_t *p_bytes, size_t p_length, uint32_t &r_mark_length)
{
    // The four-byte marks first: FF FE 00 00 also begins with the two-byte little-endian mark.
    if (p_length >= 4)
    {
        // The comma operator sets the mark length and then returns the encoding number, here
        // length 4 and encoding 7. FF FE 41 00 fails this test and is found below as the two-byte
        // mark, encoding 4. A little-endian two-byte text that starts with a zero character is
        // taken for the four-byte form.
        if (memcmp(p_bytes, "\xFF\xFE\x00\x00", 4) == 0)
            return r_mark_length = 4, 7;
        if (memcmp(p_bytes, "\x00\x00\xFE\xFF", 4) == 0)
            return r_mark_length = 4, 8;
    }
    if (p_length >= 2)
    {
        if (p_bytes[0] == 0xFE && p_bytes[1] == 0xFF)
            return r_mark_length = 2, 5;
        if (p_bytes[0] == 0xFF && p_bytes[1] == 0xFE)
            return r_mark_length = 2, 4;
    }
    if (p_length >= 3 && memcmp(p_bytes, "\xEF\xBB\xBF", 3) == 0)
        return r_mark_length = 3, 2;
    r_mark_length = 0;
    // No mark, or too few bytes for one.
    return 1;
}

// Looks at the start of the file wherever the stream stands, then puts the position back. It
// doesn't step over the mark: the caller gets its length and must skip it.
uint32_t ZVSystemReadByteOrderMark(ZVSystemFileHandle *&x_handle, uint32_t &r_mark_length)
{
    r_mark_length = 0;
    if (x_handle == nullptr)
        return 1;
    uint64_t t_position = x_handle->Tell();
    byte_t t_bytes[4];
    size_t t_read = 0;
    // A failed seek or read counts as zero bytes, so the buffer is not looked at and the answer is
    // 1, no mark. Files shorter than four bytes work because only t_read bytes are examined.
    if (!x_handle->Seek(0, kZVSeekFromStart) || !x_handle->Read(t_bytes, 4, t_read))
        t_read = 0;
    uint32_t t_encoding = ZVSystemDetectByteOrderMark(t_bytes, t_read, r_mark_length);
    x_handle->Seek(int64_t(t_position), kZVSeekFromStart);
    return t_encoding;
}

ZVIOStatus ZVSystemCloseMemoryTakeBuffer(ZVSystemFileHandle *&x_handle, void *&r_bytes, size_t &r_length)
{
    r_bytes = nullptr;
    r_length = 0;
    // The buffer has to be taken before the close, which ends the handle. The handle is closed and
    // cleared even when nothing could be taken; the outputs were zeroed above for a null handle.
    // On success the bytes belong to the caller.
    bool t_ok = x_handle != nullptr && x_handle->TakeBuffer(r_bytes, r_length);
    ZVSystemClose(x_handle);
    return t_ok ? kZVIOStatusNormal : kZVIOStatusError;
}

ZVIOStatus ZVSystemCloseMemoryTakeBytes(ZVSystemFileHandle *&x_handle, void *&r_bytes, size_t &r_length)
{
    return ZVSystemCloseMemoryTakeBuffer(x_handle, r_bytes, r_length);
}

bool ZVSystemConvertCodePageToUnicode(uint32_t p_code_page, const void *p_bytes, uint32_t p_length, void *p_buffer,
                                      uint32_t p_capacity, uint32_t &r_size)
{
    return s_system()->TextConvertToUnicode(p_code_page, p_bytes, p_length, p_buffer, p_capacity, r_size);
}

// ---- No secure mode: every access is allowed, and there is no stack security to reset.

static bool s_disk_allowed()
{
    return true;
}

static void s_no_security() {}

// Filled by position, so the order must follow the fields of ZVSecurityServices: can_access_disk,
// then initialize.
static constexpr ZVSecurityServices kSecurityDefaults = {s_disk_allowed, s_no_security};
// Set up at compile time, so the table is usable by code that runs during static initialisation,
// whatever the order of the source files.
constinit ZVSeam<ZVSecurityServices> g_zv_security_services("security", kSecurityDefaults);
