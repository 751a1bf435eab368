// The recorded command line: the command name (the first word), the arguments after it and the program's
// file path. The program hands its arguments over at start-up; the getters give the empty string or the
// empty list until something was recorded.
#pragma once

#include <cstdint>

#include "foundation/value.h"

// Records the name and arguments from the program's argument vector (NUL-terminated UTF-8 texts, as main
// receives them). With no argument the name is empty; with one the arguments are the empty list. When an
// argument cannot be made into a string the previous arguments stay.
bool ZVSCommandLineCapture(uint32_t p_count, const char *const *p_arguments);
// The same from the running process's own command line (/proc/self/cmdline); false with no error when the
// system does not give it.
bool ZVSCommandLineCaptureProcess();

// Setters retain the new value and release the old; getters hand out a new reference.
bool ZVSCommandLineSetName(ZVStringRef p_name);
bool ZVSCommandLineGetName(ZVStringRef &r_name);
bool ZVSCommandLineSetArguments(ZVProperListRef p_arguments);
bool ZVSCommandLineGetArguments(ZVProperListRef &r_arguments);
bool ZVSCommandLineSetFilename(ZVStringRef p_filename);
bool ZVSCommandLineGetFilename(ZVStringRef &r_filename);
