// Single-instance relaunch: one running instance per executable and project name. The first start takes an
// advisory lock on a file in the user's runtime folder and listens on a Unix socket beside it; a later start
// of the same executable and name finds the lock taken, hands its arguments over the socket and ends when
// the running instance took them.
//
// The exchange: the forwarding start sends a 32-bit little-endian byte count and the arguments, each
// followed by a NUL (UTF-8); the running instance answers one byte, non-zero when a handler took them.
// The forwarding start waits a short time for each step, so a running instance that hangs never holds a
// new start back: it then starts on its own.
#pragma once

#include <cstdint>

// What the running instance does with forwarded arguments, on the main thread: p_arguments holds
// p_count NUL-terminated strings, one after the other. Answers the byte sent back (0: not taken).
typedef uint8_t (*ZVRelaunchReceiver)(const char *p_arguments, uint32_t p_length, uint32_t p_count);

// The per-user folder of the lock files and sockets: $XDG_RUNTIME_DIR, else a folder of this user's
// own under the temporary folder; false when none can be made. Caller frees r_folder with free().
bool ZVRelaunchGetFolder(char *&r_folder);

// The check of a start: p_name is the project's name, p_arguments the arguments to forward (p_count
// NUL-terminated strings in p_length bytes). r_forwarded is true when a running instance took them (the
// caller then ends); otherwise this instance is registered when it could be (its receiver is called for
// later starts) or simply runs on its own. p_timeout_ms bounds each step of the forward. False only when
// the check could not be made at all (no folder, a name too long for a socket path); the caller then runs
// on its own as well.
bool ZVRelaunchForward(const char *p_name, uint32_t p_name_length, const char *p_arguments, uint32_t p_length,
                       uint32_t p_count, uint32_t p_timeout_ms, ZVRelaunchReceiver p_receiver, bool &r_forwarded);

// Whether this process is the registered instance.
bool ZVRelaunchIsRegistered();

// Stops listening and removes the socket; the lock goes with the process. Called at exit as well.
void ZVRelaunchUnregister();
