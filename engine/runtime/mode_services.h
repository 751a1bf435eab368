// The mode of the program: the points where the engine's build modes differ (identity, start-up, saving,
// windows, security, dialogs). The engine asks through the "mode" seam; the program of a mode installs its
// table at start (the installer: ZVInstallerInstallSeams) before anything reads the mode. The defaults are
// those of a plain engine without a mode of its own.
#pragma once

#include <cstdint>

#include "engine/objects/engine_utilities.h"
#include "engine/objects/seam.h"
#include "foundation/value.h"

class ZVExecContext;
class ZVExpression;
class ZVObject;
class ZVStatement;
struct ZVInternalVerb;

// The plain engine's mode code.
constexpr uint32_t kZVModeCodeEngine = 0;

struct ZVModeServices
{
    // The mode's code (the plain engine's is kZVModeCodeEngine).
    uint32_t (*get_code)();
    // The environment name that the environment function answers.
    const char *(*get_environment)();
    // Console programs on this host already write to the parent's terminal: nothing to attach.
    void (*attach_console)();
    // Runs before the foundation starts.
    void (*early_startup)();
    // Whether "$0" holds the executable path.
    bool (*sets_argument_zero)();
    // Whether the mode keeps the command line and imports the environment.
    bool (*keeps_command_line)();
    bool (*imports_environment)();
    // Whether the arguments are opened as stack files.
    bool (*opens_command_line_stacks)();
    bool (*supports_high_dpi)();
    bool (*sets_dpi_awareness)();
    // The title and message of the fatal start-up report; false when the mode gives none (the report then
    // says "Initialization Error" and "unknown reason").
    bool (*get_startup_error_text)(ZVStringRef &r_title, ZVStringRef &r_message);
    // The mode's last word in the teardown.
    void (*shutdown_hook)();
    bool (*uses_platform_windows)();
    // Asks the screen to reload its cursors.
    void (*reset_cursors)();
    // The owner window of dialogs, or none.
    void *(*get_parent_window)();
    // The mode's veto of a save: status 2 (with the reason in the result) for a stack it keeps. Both
    // stack-file writers ask before writing anything.
    ZVIOStatus (*check_save_target)(ZVObject *p_stack, ZVStringRef p_path);
    // The special folder "resources"; false when the mode has none.
    bool (*get_resources_folder)(ZVStringRef &r_folder);
    // The default stack's name, and whether its script handles "relaunch" (false, leaving the name
    // unset, without a default stack).
    bool (*get_relaunch_name)(ZVStringRef &r_name);
    bool (*open_stack_allowed)();
    bool (*check_stack_trailer)();
    bool (*stack_forwards_to_owner)();
    // The compile-on-set hook: true when a script set on the object is parsed at once.
    bool (*parses_script_on_set)(uint32_t p_id);
    // The mode's statements and functions for ids without a class of their own; null when it makes nothing.
    ZVStatement *(*create_statement)(int16_t p_command);
    ZVExpression *(*create_function)(uint32_t p_function);
    // The do ... in browser form: execution error 702 in the context, and 0 (failure), where there is no
    // browser.
    uint32_t (*do_in_browser)(ZVExecContext &x_context, ZVStringRef p_script);
    bool (*can_access_host)(ZVStringRef p_host);
    bool (*feeds_random_pool)();
    void (*wait_hook)();
    // Input-method operations of a stack's window.
    void (*activate_ime)(ZVObject *p_stack, bool p_on);
    void (*configure_ime)(ZVObject *p_stack, bool p_set, int32_t p_x, int32_t p_y);
    // The mode's own start-up, once the engine's globals stand: 0 when it went well.
    int32_t (*startup)();
    // The mode's rows of the "_internal" verbs, ended by an all-null row; null (and 0) when it has none.
    const ZVInternalVerb *(*internal_verb_table)(uint32_t &r_count);
};

extern ZVSeam<ZVModeServices> g_zv_mode_services;

// The engine's callers ask the mode by these names (each asks the seam's table).
uint32_t ZVModeGetCode();
const char *ZVModeGetEnvironment();
void ZVModeAttachConsole();
void ZVModeEarlyStartup();
bool ZVModeSetsArgumentZero();
bool ZVModeKeepsCommandLine();
bool ZVModeImportsEnvironment();
bool ZVModeOpensCommandLineStacks();
bool ZVModeSupportsHighDpi();
bool ZVModeSetsDpiAwareness();
bool ZVModeGetStartupErrorText(ZVStringRef &r_title, ZVStringRef &r_message);
void ZVModeShutdownHook();
bool ZVModeUsesPlatformWindows();
void ZVModeResetCursors();
void *ZVModeGetParentWindow();
ZVIOStatus ZVModeCheckSaveTarget(ZVObject *p_stack, ZVStringRef p_path);
bool ZVModeGetResourcesFolder(ZVStringRef &r_folder);
bool ZVModeGetRelaunchName(ZVStringRef &r_name);
bool ZVModeOpenStackAllowed();
bool ZVModeCheckStackTrailer();
bool ZVModeStackForwardsToOwner();
bool ZVModeParsesScriptOnSet(uint32_t p_id);
ZVStatement *ZVModeCreateStatement(int16_t p_command);
ZVExpression *ZVModeCreateFunction(uint32_t p_function);
uint32_t ZVModeDoInBrowser(ZVExecContext &x_context, ZVStringRef p_script);
bool ZVModeCanAccessHost(ZVStringRef p_host);
bool ZVModeFeedsRandomPool();
void ZVModeWaitHook();
void ZVModeActivateIme(ZVObject *p_stack, bool p_on);
void ZVModeConfigureIme(ZVObject *p_stack, bool p_set, int32_t p_x, int32_t p_y);
