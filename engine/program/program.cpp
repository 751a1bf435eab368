#include "engine/program/program.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/auxv.h>
#include <unistd.h>

#include "engine/objects/engine_globals.h"
#include "engine/script/exec_context.h"
#include "engine/script/global_properties.h"
#include "engine/script/recursion.h"
#include "engine/script/variable.h"
#include "engine/exec/date_time.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/logical_font_table.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/tooltip_stack.h"
#include "foundation/foundation.h"
#include "foundation/locale.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/system.h"
#include "modules/module_runtime.h"
#include "engine/runtime/event_queue.h"
#include "platform/elevated_worker.h"
#include "platform/fiber.h"
#include "engine/runtime/mode_services.h"
#include "engine/runtime/main_loop.h"
#include "engine/program/main_loop_step.h"
#include "engine/program/subsystem_services.h"
#include "engine/runtime/screen.h"
#include "engine/runtime/system_front_end.h"
#include "engine/program/shutdown.h"
#include "platform/system_interface.h"

namespace
{

constexpr uint32_t kZVFiberCommit = 65536;
constexpr uint32_t kZVStackStep = 1024u * 1024u;

ZVStringRef s_argument_text = nullptr;
ZVStringRef s_engine_path = nullptr;
ZVLocaleRef s_locale = nullptr;
ZVLocaleRef s_system_locale = nullptr;
ZVProperListRef s_arguments = nullptr;
bool s_screen_no_pixmaps = false;
int *s_errno_location = nullptr;
ZVFiber *s_main_fiber = nullptr;
// The last fiber whose body has returned, kept so that the next fiber of its size runs on its stack: a fresh
// stack is three calls to the system, and unmapping it one more.
ZVFiber *s_spare_fiber = nullptr;

bool IsEqual(ZVStringRef p_argument, const char *p_short, const char *p_long)
{
    return ZVStringIsEqualToCString(p_argument, p_short, kZVStringOptionExact) ||
           ZVStringIsEqualToCString(p_argument, p_long, kZVStringOptionExact);
}

bool StartsWithMinus(ZVStringRef p_argument)
{
    return ZVStringGetLength(p_argument) != 0 && ZVStringGetCharAtIndex(p_argument, 0) == '-';
}

bool ReadsAsInteger(ZVStringRef p_argument)
{
    char *t_text;
    if (!ZVStringConvertToCString(p_argument, t_text))
        return false;
    char *t_end = nullptr;
    errno = 0;
    long t_value = strtol(t_text, &t_end, 10);
    bool t_ok = t_end != t_text && *t_end == '\0' && errno == 0 && t_value >= INT32_MIN && t_value <= INT32_MAX;
    ZVMemoryDeallocate(t_text);
    return t_ok;
}

// "<engine path>: <what>" on standard error.
bool BadOption(const char *p_format)
{
    char *t_path = nullptr;
    if (s_engine_path == nullptr || !ZVStringConvertToUTF8String(s_engine_path, t_path))
        t_path = nullptr;
    fprintf(stderr, p_format, t_path != nullptr ? t_path : "");
    ZVMemoryDeallocate(t_path);
    return false;
}

bool MakeArgumentVariable(uint32_t &x_counter, ZVStringRef p_argument)
{
    char t_name[16];
    snprintf(t_name, sizeof(t_name), "$%u", x_counter);
    ZVAutoRelease<ZVStringRef> t_name_string;
    if (!ZVStringCreateWithCString(t_name, t_name_string.Out()) ||
        !ZVVariableLookupGlobalAndSet(t_name_string, p_argument))
        return false;
    x_counter += 1;
    return true;
}

void RecordStackBase()
{
    ZVRecursionRecordStackBase();
    if (s_errno_location == nullptr)
        s_errno_location = &errno;
}

void StartupFiberBody(void *p_context)
{
    ZVStartupRecord &t_record = *static_cast<ZVStartupRecord *>(p_context);
    t_record.result = ZVEngineInitialize(t_record);
}

void MainLoopFiberBody(void *)
{
    RecordStackBase();
    while (!ZVEngineGetQuit() && ZVEngineGetRequestedStackSize() == ZVEngineGetStackSizeInUse())
        ZVEngineMainLoopStep();
}

// The program file's path as the kernel's link /proc/self/exe gives it, read as readlink reads. The path the
// program was started by (the kernel's AT_EXECFN), made absolute with every link resolved, names the same
// file without the process's first look into /proc, which cost a start some tens of microseconds of the
// kernel's. The link itself is read when that path does not resolve, or names a descriptor (one that the
// start closed may since stand for another file). The buffer holds PATH_MAX + 1 bytes: realpath writes into
// it directly, as a second buffer on the stack made a start touch another page of it.
ssize_t ReadExecutableLink(char (&r_buffer)[PATH_MAX + 1])
{
    const char *t_started = reinterpret_cast<const char *>(getauxval(AT_EXECFN));
    if (t_started != nullptr && strncmp(t_started, "/dev/fd/", 8) != 0 && strncmp(t_started, "/proc/", 6) != 0 &&
        realpath(t_started, r_buffer) != nullptr)
    {
        size_t t_length = strlen(r_buffer);
        if (t_length < PATH_MAX)
            return ssize_t(t_length);
    }
    return readlink("/proc/self/exe", r_buffer, PATH_MAX);
}

// The executable's path, every backslash turned into a slash (as the engine's paths are written). Also the
// link's own text, as the library record of the program gives it (the engine's path), when it was read
// whole; null otherwise.
bool CopyExecutablePath(const char *p_fallback, ZVStringRef &r_path, ZVStringRef &r_link)
{
    char t_buffer[PATH_MAX + 1];
    ssize_t t_length = ReadExecutableLink(t_buffer);
    r_link = nullptr;
    if (t_length > 0 && t_length < PATH_MAX &&
        !ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(t_buffer), uint32_t(t_length),
                                 kZVStringEncodingUTF8, false, r_link))
        return false;
    if (t_length <= 0)
    {
        snprintf(t_buffer, sizeof(t_buffer), "%s", p_fallback != nullptr ? p_fallback : "");
        t_length = ssize_t(strlen(t_buffer));
    }
    t_buffer[t_length] = '\0';
    for (ssize_t i = 0; i < t_length; i++)
        if (t_buffer[i] == '\\')
            t_buffer[i] = '/';
    return ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(t_buffer), uint32_t(t_length),
                                   kZVStringEncodingUTF8, false, r_path);
}

// The arguments after the program name, as given, separated by single spaces.
bool MakeArgumentText(int argc, char **argv, ZVStringRef &r_text)
{
    size_t t_size = 1;
    for (int i = 1; i < argc; i++)
        t_size += strlen(argv[i]) + 1;
    char *t_text;
    if (!ZVMemoryAllocate(t_size, (void *&)t_text))
        return false;
    size_t t_used = 0;
    for (int i = 1; i < argc; i++)
    {
        if (i > 1)
            t_text[t_used++] = ' ';
        size_t t_length = strlen(argv[i]);
        memcpy(t_text + t_used, argv[i], t_length);
        t_used += t_length;
    }
    bool t_ok = ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(t_text), uint32_t(t_used),
                                        kZVStringEncodingUTF8, false, r_text);
    ZVMemoryDeallocate(t_text);
    return t_ok;
}

} // namespace

// ---- Start-up.

bool ZVEngineReadCommandLine(int32_t p_argc, const ZVStringRef *p_argv)
{
    if (s_arguments == nullptr && !ZVProperListCreateMutable(s_arguments))
        return false;
    uint32_t t_counter = 0;
    if (p_argc >= 1)
    {
        if (!ZVSCommandLineSetName(p_argv[0]))
            return false;
        if (ZVModeSetsArgumentZero() && !MakeArgumentVariable(t_counter, p_argv[0]))
            return false;
    }
    // "-h" would be recognised only while no global exists; "$0" is made first, so it is an argument.
    for (int32_t i = 1; i < p_argc; i++)
    {
        ZVStringRef t_argument = p_argv[i];
        bool t_has_next = i + 1 < p_argc;
        if (IsEqual(t_argument, "-d", "-display"))
        {
            if (!t_has_next || StartsWithMinus(p_argv[i + 1]))
                return BadOption("%s: bad display name\n");
            i++;
        }
        else if (IsEqual(t_argument, "-f", "-files"))
        {
            g_engine.secure_mode = true;
            g_engine.security = kZVSecurityCategoriesAll;
        }
        else if (IsEqual(t_argument, "-g", "-geometry"))
        {
            if (!t_has_next)
                return BadOption("%s: bad geometry\n");
            i++;
        }
        else if (IsEqual(t_argument, "-m", "-mmap"))
            g_engine.map_files = false;
        else if (IsEqual(t_argument, "-n", "-nopixmaps"))
            s_screen_no_pixmaps = true;
        else if (IsEqual(t_argument, "-x", "-xftoff") || IsEqual(t_argument, "-s", "-sharedoff") ||
                 IsEqual(t_argument, "+s", "+sharedon"))
            ;
        else if (IsEqual(t_argument, "-u", "-ui"))
            ZVEngineSetNoUserInterface(true);
        else if (IsEqual(t_argument, "-v", "-visualid"))
        {
            if (!t_has_next || StartsWithMinus(p_argv[i + 1]) || !ReadsAsInteger(p_argv[i + 1]))
                return BadOption("%s: bad visual id\n");
            i++;
        }
        else
        {
            if (!MakeArgumentVariable(t_counter, t_argument) ||
                !ZVProperListPushElementOntoBack(s_arguments, t_argument))
                return false;
        }
    }

    ZVAutoRelease<ZVNumberRef> t_count;
    ZVVariable *t_count_variable;
    if (!ZVNumberCreateWithUnsignedInteger(t_counter, t_count.Out()) ||
        !ZVVariableLookupGlobal(ZVNAME("$#"), t_count_variable) || !t_count_variable->SetValue(t_count))
        return false;
    return ZVSCommandLineSetArguments(s_arguments);
}

bool ZVEngineInitialize(ZVStartupRecord &x_record)
{
    RecordStackBase();
    ZVEngineSetGlobalDefaults();
    if (!ZVNameConstantTableCreate())
        return false;
    g_zv_subsystem_services->font_initialize();
    ZVLogicalFontTableClear();
    if (!ZVEventQueueInitialize())
        return false;

    if (!ZVSystemInitialize())
        return false;
    ZVAutoRelease<ZVCustomValueRef> t_library;
    if (s_engine_path == nullptr &&
        (!ZVSLibraryCreateWithAddress(reinterpret_cast<const void *>(&ZVEngineInitialize), t_library.Out()) ||
         !ZVSLibraryCopyPath(t_library, s_engine_path)))
    {
        // Without a library record the executable's own path serves.
        if (x_record.argc < 1)
            return false;
        s_engine_path = (ZVStringRef)ZVValueRetain(x_record.argv[0]);
    }
    ZVEngineSetPath(s_engine_path);

    if (s_locale == nullptr && !ZVLocaleCreateWithName("en_US", s_locale))
        return false;

    // The user's own locale. Its date and time names and layouts are read from the host's locale data when
    // a script first asks for a system date: opening the host's date formats costs more than the rest of
    // start-up, and most runs never need them.
    if (s_system_locale == nullptr && !ZVDateTimeCreateSystemLocale(s_system_locale))
        return false;

    if (!ZVEngineReadCommandLine(x_record.argc, x_record.argv))
        return false;

    if (!ZVEngineInitializeGlobals(x_record.argc, x_record.argv_utf8, x_record.envp))
        return false;
    if (!ZVDispatcherInitialize())
        return false;
    // The tooltip stack was made with the templates, before there was a dispatcher to own it.
    if (ZVTooltipStack *t_tip = ZVTooltipStackGet())
        g_dispatcher->AppendTransientStack(t_tip);
    ZVScreen::InstallSignalHandlers();

    // This build does not open its arguments as stack files (ZVModeOpensCommandLineStacks).
    return true;
}

void ZVFatalStartupError()
{
    // The mode words the report: its title and the reason start-up left in the result.
    ZVAutoRelease<ZVStringRef> t_title, t_message;
    char *t_title_text = nullptr, *t_message_text = nullptr;
    uint32_t t_length;
    if (ZVModeGetStartupErrorText(t_title.Out(), t_message.Out()))
    {
        ZVStringConvertToSysString(t_title.Get(), t_title_text, t_length);
        ZVStringConvertToSysString(t_message.Get(), t_message_text, t_length);
    }
    // No message box here: with or without a user interface the report goes to standard error.
    fprintf(stderr, "ERROR: %s: %s\n", t_title_text != nullptr ? t_title_text : "Initialization Error",
            t_message_text != nullptr ? t_message_text : "unknown reason");
    fflush(stderr);
    _exit(-1);
}

// ---- Main-loop fibers.

bool ZVEngineRunMainLoopFibers()
{
    if (s_main_fiber == nullptr)
        s_main_fiber = ZVFiberConvertThread();
    while (!ZVEngineGetQuit())
    {
        uint32_t t_size = ZVEngineGetRequestedStackSize();
        if (t_size < kZVFiberCommit)
            t_size = kZVFiberCommit;
        ZVFiber *t_fiber = nullptr;
        if (s_spare_fiber != nullptr && ZVFiberGetReserve(s_spare_fiber) == t_size &&
            ZVFiberRestart(s_spare_fiber, MainLoopFiberBody, nullptr))
        {
            t_fiber = s_spare_fiber;
            s_spare_fiber = nullptr;
        }
        ZVFiberDelete(s_spare_fiber);
        s_spare_fiber = nullptr;
        while (t_fiber == nullptr)
        {
            t_fiber = ZVFiberCreate(kZVFiberCommit, t_size, MainLoopFiberBody, nullptr);
            if (t_fiber != nullptr)
                break;
            if (t_size < kZVStackStep)
            {
                ZVEngineSetRequestedStackSize(t_size);
                return false;
            }
            t_size -= kZVStackStep;
        }
        ZVEngineSetRequestedStackSize(t_size);
        ZVEngineSetStackSizeInUse(t_size);
        uint32_t t_ceiling = t_size - kZVFiberCommit;
        if (g_engine.recursion_limit > t_ceiling)
            g_engine.recursion_limit = t_ceiling;
        ZVFiberSwitchTo(t_fiber);
        s_spare_fiber = t_fiber;
    }
    return true;
}

ZVStringRef ZVEngineGetArgumentText()
{
    return s_argument_text;
}

bool ZVEngineGetScreenNoPixmaps()
{
    return s_screen_no_pixmaps;
}

ZVLocaleRef ZVEngineGetSystemLocale()
{
    return s_system_locale;
}

// ---- The entry.

int ZVProgramMain(int argc, char **argv, char **envp)
{
    // The elevated worker is started with one argument: "-elevated-slave" and eight hexadecimal digits.
    if (argc == 2 && strlen(argv[1]) == 23 && strncmp(argv[1], "-elevated-slave", 15) == 0)
    {
        if (!ZVFoundationInitialize())
            return -1;
        ZVStringRef t_text;
        int t_code = -1;
        if (ZVStringCreateWithCString(argv[1], t_text))
        {
            t_code = ZVElevatedWorkerMain(t_text);
            ZVValueRelease(t_text);
        }
        ZVFoundationFinalize();
        return t_code;
    }

    ZVModeEarlyStartup();
#if !defined(__SANITIZE_ADDRESS__)
    // Leak checks need every value released; elsewhere the exit takes the memory back faster.
    ZVVariableKeepLargeArraysAtQuit(true);
#endif

    if (!ZVFoundationInitialize() || !ZVSInitialize() || !ZVScriptInitialize())
        return -1;

    // Entry 0 is the executable's path; the arguments arrive as given.
    ZVStringRef *t_argv = nullptr;
    char **t_argv_utf8 = nullptr;
    if (!MakeArgumentText(argc, argv, s_argument_text) || !ZVMemoryNewArray(uint32_t(argc > 0 ? argc : 1), t_argv) ||
        !ZVMemoryNewArray(uint32_t((argc > 0 ? argc : 1) + 1), t_argv_utf8))
        return -1;
    int32_t t_argc = argc > 0 ? argc : 1;
    // The link read here is the engine's path too, which the start would otherwise read again through the
    // program's library record.
    if (!CopyExecutablePath(argc > 0 ? argv[0] : nullptr, t_argv[0], s_engine_path))
        return -1;
    char *t_path_utf8 = nullptr;
    if (!ZVStringConvertToUTF8String(t_argv[0], t_path_utf8))
        return -1;
    t_argv_utf8[0] = t_path_utf8;
    for (int32_t i = 1; i < t_argc; i++)
    {
        if (!ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(argv[i]), uint32_t(strlen(argv[i])),
                                     kZVStringEncodingUTF8, false, t_argv[i]))
            return -1;
        t_argv_utf8[i] = argv[i];
    }
    t_argv_utf8[t_argc] = nullptr;

    ZVStartupRecord t_record{t_argc, t_argv, t_argv_utf8, envp, false};
    s_main_fiber = ZVFiberConvertThread();
    ZVFiber *t_startup = s_main_fiber == nullptr
                             ? nullptr
                             : ZVFiberCreate(kZVFiberCommit, ZVEngineGetStackSizeInUse(), StartupFiberBody, &t_record);
    if (t_startup == nullptr)
        return -1;
    ZVFiberSwitchTo(t_startup);
    s_spare_fiber = t_startup;
    if (!t_record.result)
        ZVFatalStartupError();

    if (!ZVEngineRunMainLoopFibers())
        return -1;

    RecordStackBase();
    int t_exit_code = ZVEngineShutdown();
#if !defined(__SANITIZE_ADDRESS__)
    // Files, processes, sockets and the screen are done with; what remains is memory, which the exit takes
    // back faster than releasing it value by value. Leak checks need the releases below.
    return t_exit_code;
#endif
    ZVNameConstantTableRelease();
    ZVFiberDelete(s_spare_fiber);
    s_spare_fiber = nullptr;

    for (int32_t i = 0; i < t_argc; i++)
        ZVValueRelease(t_argv[i]);
    ZVMemoryDeleteArray(t_argv);
    ZVMemoryDeallocate(t_path_utf8);
    ZVMemoryDeleteArray(t_argv_utf8);
    ZVValueRelease(s_argument_text);
    s_argument_text = nullptr;
    ZVValueRelease(s_arguments);
    s_arguments = nullptr;
    ZVEngineSetPath(nullptr);
    ZVValueRelease(s_engine_path);
    s_engine_path = nullptr;
    if (s_locale != nullptr)
        ZVLocaleRelease(s_locale);
    s_locale = nullptr;
    if (s_system_locale != nullptr)
        ZVLocaleRelease(s_system_locale);
    s_system_locale = nullptr;
    ZVScriptFinalize();
    ZVSFinalize();
    ZVFoundationFinalize();
    return t_exit_code;
}
