// The installer's answers to the engine's mode questions: the points where the engine's build modes
// differ (start-up, saving, windows, security, dialogs). This program is the installer build, so these are
// linked directly. The hooks whose callers already declare them (program.h, engine_globals.h,
// statement_factory.h, object_properties.h) are defined in mode_hooks.cpp with those declarations; the rest are
// declared here.
#pragma once

#include <cstdint>

#include "engine/objects/engine_utilities.h"
#include "foundation/value.h"

class ZVExecContext;

class ZVObject;

// The installer build's mode code.
constexpr uint32_t kZVModeCodeInstaller = 4;

// ---- Identity and start-up

uint32_t ZVModeGetCode();
// "installer command line" without a user interface, else "installer".
const char *ZVModeGetEnvironment();
// Console programs on this host already write to the parent's terminal: nothing to attach.
void ZVModeAttachConsole();
bool ZVModeSupportsHighDpi();
bool ZVModeSetsDpiAwareness();
// The fatal start-up report: "Initialization Error", and the result variable's text when it is a string,
// else "unknown reason". False only when memory runs out.
bool ZVModeGetStartupErrorText(ZVStringRef &r_title, ZVStringRef &r_message);
void ZVModeShutdownHook();

// ---- Stacks, windows and files

bool ZVModeUsesPlatformWindows();
// Asks the screen to reload its cursors.
void ZVModeResetCursors();
// The owner window of dialogs: the default stack's window, else that of the stack the second stack
// reference still refers to, else none.
void *ZVModeGetParentWindow();
// 2, with "can't save into installer" in the result, when the stack is the project stack (the dispatcher's
// home stack); else 0. Both stack-file writers ask before writing anything.
ZVIOStatus ZVModeCheckSaveTarget(ZVObject *p_stack, ZVStringRef p_file_name);
// The special folder "resources".
bool ZVModeGetResourcesFolder(ZVStringRef &r_folder);
// The default stack's name, and whether its script handles "relaunch".
bool ZVModeGetRelaunchName(ZVStringRef &r_name);
bool ZVModeOpenStackAllowed();
bool ZVModeCheckStackTrailer();
bool ZVModeStackForwardsToOwner();

// ---- Script language and services

// The do ... in browser form: execution error 702 in the context, and 0 (failure).
uint32_t ZVModeDoInBrowser(ZVExecContext &x_context, ZVStringRef p_script);
bool ZVModeCanAccessHost(ZVStringRef p_host);
bool ZVModeFeedsRandomPool();
void ZVModeWaitHook();
// Input-method operations of a stack's window: this host's screens have none.
void ZVModeActivateIme(ZVObject *p_stack, bool p_on);
void ZVModeConfigureIme(ZVObject *p_stack, bool p_set, int32_t p_x, int32_t p_y);
