/*
 * Routes each question about the program's mode through one table of function pointers,
 * g_zv_mode_services, which starts out holding the defaults defined here. A ZVMode function looks
 * the table up on every call and keeps no copy, so a table installed later changes the answers
 * from the next call on. The defaults hold no state of their own: they return constants, do
 * nothing, or derive the answer from an argument or an engine flag.
 */
#include "engine/runtime/mode_services.h"

#include "engine/objects/engine_globals.h"
#include "engine/script/exec_context.h"

// The error ids raised here.
constexpr uint32_t kZVExecErrorNoBrowser = 702;

namespace
{

uint32_t DefaultGetCode()
{
    return kZVModeCodeEngine;
}

const char *DefaultGetEnvironment()
{
    // Both answers are string literals, so the caller must not free or modify them. The flag is
    // read on each call, not remembered.
    return ZVEngineHasNoUserInterface() ? "command line" : "standalone application";
}

void DefaultAttachConsole() {}

void DefaultEarlyStartup() {}

bool DefaultSetsArgumentZero()
{
    return true;
}

bool DefaultKeepsCommandLine()
{
    return true;
}

bool DefaultImportsEnvironment()
{
    return true;
}

bool DefaultOpensCommandLineStacks()
{
    return false;
}

bool DefaultSupportsHighDpi()
{
    return true;
}

bool DefaultSetsDpiAwareness()
{
    return true;
}

bool DefaultGetStartupErrorText(ZVStringRef &, ZVStringRef &)
{
    // Neither reference is written, so after false the caller must not expect a title or message
    // in them.
    return false;
}

void DefaultShutdownHook() {}

bool DefaultUsesPlatformWindows()
{
    return true;
}

void DefaultResetCursors() {}

void *DefaultGetParentWindow()
{
    return nullptr;
}

ZVIOStatus DefaultCheckSaveTarget(ZVObject *, ZVStringRef)
{
    // Neither the stack nor the path is looked at: the plain engine vetoes no save.
    return kZVIOStatusNormal;
}

bool DefaultGetResourcesFolder(ZVStringRef &)
{
    return false;
}

bool DefaultGetRelaunchName(ZVStringRef &)
{
    // The name stays as the caller had it; only a true result makes it meaningful.
    return false;
}

bool DefaultOpenStackAllowed()
{
    return true;
}

bool DefaultCheckStackTrailer()
{
    return false;
}

bool DefaultStackForwardsToOwner()
{
    return false;
}

bool DefaultParsesScriptOnSet(uint32_t p_id)
{
    // Only id 0 is refused: a script set on id 0 is not parsed at once, while one set on id 1005
    // is.
    return p_id != 0;
}

ZVStatement *DefaultCreateStatement(int16_t)
{
    // Null means that the mode makes no statement for this command, so the caller has to test the
    // result before using it.
    return nullptr;
}

ZVExpression *DefaultCreateFunction(uint32_t)
{
    return nullptr;
}

uint32_t DefaultDoInBrowser(ZVExecContext &x_context, ZVStringRef)
{
    // The failure is reported twice, as error 702 in the context and as the 0 returned, so a
    // caller may test either. The script text is not used.
    x_context.Throw(kZVExecErrorNoBrowser);
    return 0;
}

bool DefaultCanAccessHost(ZVStringRef)
{
    // Every host is refused, whatever its name, until a mode installs a table that answers
    // otherwise.
    return false;
}

bool DefaultFeedsRandomPool()
{
    return false;
}

void DefaultWaitHook() {}

void DefaultActivateIme(ZVObject *, bool) {}

void DefaultConfigureIme(ZVObject *, bool, int32_t, int32_t) {}

// A plain engine has nothing of its own to start.
int32_t DefaultStartup()
{
    return 0;
}

const ZVInternalVerb *DefaultInternalVerbTable(uint32_t &r_count)
{
    // The count is written even though there is no table, so a caller looping up to r_count makes
    // no pass and never touches the null pointer.
    r_count = 0;
    return nullptr;
}

// The rows are matched to ZVModeServices by position alone, so they must follow its member order
// exactly. The compiler catches a swap only where signatures differ: the six rows from
// DefaultSetsArgumentZero to DefaultSetsDpiAwareness share one type, and exchanging two of them
// would compile and silently swap their answers. A new member needs its default at the same place,
// as a row left off the end becomes a null pointer that crashes when called.
constexpr ZVModeServices kDefaults = {
    DefaultGetCode,
    DefaultGetEnvironment,
    DefaultAttachConsole,
    DefaultEarlyStartup,
    DefaultSetsArgumentZero,
    DefaultKeepsCommandLine,
    DefaultImportsEnvironment,
    DefaultOpensCommandLineStacks,
    DefaultSupportsHighDpi,
    DefaultSetsDpiAwareness,
    DefaultGetStartupErrorText,
    DefaultShutdownHook,
    DefaultUsesPlatformWindows,
    DefaultResetCursors,
    DefaultGetParentWindow,
    DefaultCheckSaveTarget,
    DefaultGetResourcesFolder,
    DefaultGetRelaunchName,
    DefaultOpenStackAllowed,
    DefaultCheckStackTrailer,
    DefaultStackForwardsToOwner,
    DefaultParsesScriptOnSet,
    DefaultCreateStatement,
    DefaultCreateFunction,
    DefaultDoInBrowser,
    DefaultCanAccessHost,
    DefaultFeedsRandomPool,
    DefaultWaitHook,
    DefaultActivateIme,
    DefaultConfigureIme,
    DefaultStartup,
    DefaultInternalVerbTable,
};

} // namespace

// constinit makes the compiler reject any initializer that would have to run at start-up, so the
// defaults are already in place when constructors of other globals run, whatever their order.
constinit ZVSeam<ZVModeServices> g_zv_mode_services("mode", kDefaults);

uint32_t ZVModeGetCode()
{
    return g_zv_mode_services->get_code();
}

const char *ZVModeGetEnvironment()
{
    return g_zv_mode_services->get_environment();
}

void ZVModeAttachConsole()
{
    g_zv_mode_services->attach_console();
}

void ZVModeEarlyStartup()
{
    g_zv_mode_services->early_startup();
}

bool ZVModeSetsArgumentZero()
{
    return g_zv_mode_services->sets_argument_zero();
}

bool ZVModeKeepsCommandLine()
{
    return g_zv_mode_services->keeps_command_line();
}

bool ZVModeImportsEnvironment()
{
    return g_zv_mode_services->imports_environment();
}

bool ZVModeOpensCommandLineStacks()
{
    return g_zv_mode_services->opens_command_line_stacks();
}

bool ZVModeSupportsHighDpi()
{
    return g_zv_mode_services->supports_high_dpi();
}

bool ZVModeSetsDpiAwareness()
{
    return g_zv_mode_services->sets_dpi_awareness();
}

bool ZVModeGetStartupErrorText(ZVStringRef &r_title, ZVStringRef &r_message)
{
    // The references go straight to the mode's function, which decides whether they are written.
    return g_zv_mode_services->get_startup_error_text(r_title, r_message);
}

void ZVModeShutdownHook()
{
    g_zv_mode_services->shutdown_hook();
}

bool ZVModeUsesPlatformWindows()
{
    return g_zv_mode_services->uses_platform_windows();
}

void ZVModeResetCursors()
{
    g_zv_mode_services->reset_cursors();
}

void *ZVModeGetParentWindow()
{
    return g_zv_mode_services->get_parent_window();
}

ZVIOStatus ZVModeCheckSaveTarget(ZVObject *p_stack, ZVStringRef p_path)
{
    // The mode's status is returned unchanged, so the caller must act on anything but the normal
    // status itself.
    return g_zv_mode_services->check_save_target(p_stack, p_path);
}

bool ZVModeGetResourcesFolder(ZVStringRef &r_folder)
{
    return g_zv_mode_services->get_resources_folder(r_folder);
}

bool ZVModeGetRelaunchName(ZVStringRef &r_name)
{
    return g_zv_mode_services->get_relaunch_name(r_name);
}

bool ZVModeOpenStackAllowed()
{
    return g_zv_mode_services->open_stack_allowed();
}

bool ZVModeCheckStackTrailer()
{
    return g_zv_mode_services->check_stack_trailer();
}

bool ZVModeStackForwardsToOwner()
{
    return g_zv_mode_services->stack_forwards_to_owner();
}

bool ZVModeParsesScriptOnSet(uint32_t p_id)
{
    return g_zv_mode_services->parses_script_on_set(p_id);
}

ZVStatement *ZVModeCreateStatement(int16_t p_command)
{
    return g_zv_mode_services->create_statement(p_command);
}

ZVExpression *ZVModeCreateFunction(uint32_t p_function)
{
    return g_zv_mode_services->create_function(p_function);
}

uint32_t ZVModeDoInBrowser(ZVExecContext &x_context, ZVStringRef p_script)
{
    // The context is passed by reference, so an error the mode raises lands in the caller's own
    // context.
    return g_zv_mode_services->do_in_browser(x_context, p_script);
}

bool ZVModeCanAccessHost(ZVStringRef p_host)
{
    return g_zv_mode_services->can_access_host(p_host);
}

bool ZVModeFeedsRandomPool()
{
    return g_zv_mode_services->feeds_random_pool();
}

void ZVModeWaitHook()
{
    g_zv_mode_services->wait_hook();
}

void ZVModeActivateIme(ZVObject *p_stack, bool p_on)
{
    g_zv_mode_services->activate_ime(p_stack, p_on);
}

void ZVModeConfigureIme(ZVObject *p_stack, bool p_set, int32_t p_x, int32_t p_y)
{
    g_zv_mode_services->configure_ime(p_stack, p_set, p_x, p_y);
}
