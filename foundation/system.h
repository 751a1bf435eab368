// The system layer: the foundation's thin interface to the operating system (ZVS + area + verb). The program
// starts it after the foundation and ends it before the foundation ends.
#pragma once

#include "foundation/system_command_line.h"
#include "foundation/system_error.h"
#include "foundation/system_file.h"
#include "foundation/system_library.h"
#include "foundation/system_random.h"
#include "foundation/system_stream.h"

// Clears the command line, registers the file and stream error types and the library type; stops at the
// first failure, undoing what it made. When the layer is already started it answers true and changes nothing.
bool ZVSInitialize();
// Releases what ZVSInitialize made, the cached standard streams and the recorded command line.
void ZVSFinalize();

// The processor architecture this build runs on ("x86_64").
bool ZVSInfoGetArchitecture(ZVStringRef &r_architecture);
