// The program: its entry, the engine's start-up on fibers (one for the initialisation, then main-loop
// fibers of the requested stack size, remade whenever a script changes "stacklimit"), the command-line
// options and the "$" argument variables, and the fatal start-up report.
#pragma once

#include <cstdint>

#include "foundation/unicode.h"
#include "engine/runtime/command_line.h"
#include "foundation/value.h"

// Handed from the entry to the start-up fiber.
struct ZVStartupRecord
{
    int32_t argc;
    // Entry 0 is the executable path; the strings are the engine's once start-up succeeded.
    ZVStringRef *argv;
    // The same texts in UTF-8, for the parts that take the C forms, and the environment, null-terminated.
    char **argv_utf8;
    char **envp;
    bool result;
};

// The whole program: the exit code for the process.
int ZVProgramMain(int argc, char **argv, char **envp);

// The engine's own start-up on the start-up fiber; false when start-up must stop (the result variable may
// then hold a message).
bool ZVEngineInitialize(ZVStartupRecord &x_record);
// Reads the options from argument 1 on; every other argument becomes the next "$n" global ("$0" the
// executable path) and is kept for the mode; "$#" counts them, "$0" included. A bad option writes its
// message to standard error and answers false.
bool ZVEngineReadCommandLine(int32_t p_argc, const ZVStringRef *p_argv);
// "ERROR: Initialization Error: <message>" on standard error, then exit code -1. Never returns.
[[noreturn]] void ZVFatalStartupError();

// Runs main-loop fibers until the quit flag is set: each of the requested stack size (raised to 64 KiB),
// stepping down by 1 MiB while one cannot be made. False when none can be made at all.
bool ZVEngineRunMainLoopFibers();

// The command line after the program name (the engine's path and the no-user-interface flag are kept in
// engine/runtime/command_line.h).
ZVStringRef ZVEngineGetArgumentText();
// Set by "-n" / "-nopixmaps": the starting value of "screennopixmaps".
bool ZVEngineGetScreenNoPixmaps();
// The locale of the user's own conventions (made at start-up beside the engine's "en_US"), or null.
ZVLocaleRef ZVEngineGetSystemLocale();
