// Processes started with raised rights. The engine cannot raise its own rights, so it starts a second copy
// of its program as a worker through an elevation launcher, and the worker starts the process. The two
// speak over the worker's standard input and output: fixed records of a message number and two 32-bit
// values (little-endian) and blocks of a 32-bit little-endian byte count followed by the bytes.
//
// 1. The engine starts "<launcher...> <program> -elevated-slave<id>", <id> its thread id in 8 lower-case
//    hexadecimal digits, with the worker's standard input and output on two pipes of its own.
// 2. Worker: message 1034 (its process id, 0). The engine checks that the process descends from the one it
//    started and answers message 0 (0 go on, 1 abort).
// 3. Worker: message 1034 (0, 0): its standard input and output are to be the process's.
// 4. Engine: two blocks on the worker's input: the argument vector (each argument UTF-8 and NUL-ended),
//    then its environment (NUL-ended "NAME=value" strings and a last empty one).
// 5. Worker: message 1034 (the process id, 0), sent before the process may write, then the process runs on
//    the two pipes (its error output on its output). The worker stays to wait for it and ends with its exit
//    code, so the engine, which waits for its own child (the launcher), learns that code; a worker ended
//    by a signal takes the process with it.
#pragma once

#include <cstdint>

#include "foundation/value.h"

// The message numbers of the exchange.
constexpr uint32_t kZVElevatedMessageReady = 1034;
constexpr uint32_t kZVElevatedMessageAnswer = 0;

// The engine's side: starts the argument vector (null-terminated) through the worker. On success the write
// end of the process's input, the read end of its output and the process id to wait for and signal (the
// launcher's). r_access_denied is set when the launcher ended without a worker speaking: the host refused
// the rights.
bool ZVElevatedRequestStart(char *const *p_argv, int &r_input, int &r_output, int32_t &r_pid,
                            bool &r_access_denied);

// The worker's program, run by the entry instead of the engine when its one argument is
// "-elevated-slave" and 8 hexadecimal digits; the process's exit code, or 255 when the worker failed.
int ZVElevatedWorkerMain(ZVStringRef p_argument_text);

// The launcher, as words separated by blanks ("sudo -n"); empty runs the worker directly, with the
// engine's own rights. Null goes back to the default: the environment variable "ZVELEVATE" when it is set,
// else none when the engine runs as the superuser, "pkexec" in a graphical session that has it, and
// "sudo -n" otherwise.
void ZVElevatedSetLauncher(const char *p_launcher);
// The worker's program; null for the engine's own executable.
void ZVElevatedSetWorkerProgram(const char *p_path);
