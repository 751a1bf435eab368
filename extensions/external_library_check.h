// What the engine checks of an external's library file before it loads it into the process: the file is a
// shared library of this machine whose dynamic symbols export one of the two entry points (read from the
// file, so a library that is not an external never runs its constructors here), and its loading and
// handshake finish in a child process first, so that a library that crashes or hangs there is refused
// while the engine goes on.
#pragma once

#include <string>

enum ZVExternalEntryKind
{
    kZVExternalEntryNone,
    kZVExternalEntryDescribed,
    kZVExternalEntryClassic,
};

// The entry point the file exports (the described one wins when both are); false with the reason when the
// file cannot be read or is not a shared library of this machine.
bool ZVExternalLibraryReadEntryKind(const std::string &p_path, ZVExternalEntryKind &r_kind, std::string &r_reason);

// Runs p_trial in a child process and answers whether it exited with true; false with the reason when the
// child answered false, crashed, or ran past p_seconds (the child is then killed).
bool ZVExternalLibraryTrial(bool (*p_trial)(void *p_context), void *p_context, double p_seconds,
                            std::string &r_reason);
