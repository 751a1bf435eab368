// What the system layer's files share among themselves. Foundation-internal.
#pragma once

#include <cstdint>
#include <cstdio>

#include "foundation/system.h"

// The stream error types ("com.quorvane.stream.IOError", "com.quorvane.stream.EndOfFileError"), registered
// with the standard streams.
extern ZVTypeInfoRef kZVSStreamIOErrorTypeInfo;
extern ZVTypeInfoRef kZVSStreamEndOfFileErrorTypeInfo;

// The start and end of each area, in the order ZVSInitialize runs them.
void ZVSCommandLineClear();
bool ZVSFileInitialize();
void ZVSFileFinalize();
bool ZVSStreamInitialize();
void ZVSStreamFinalize();
bool ZVSLibraryInitialize();
void ZVSLibraryFinalize();

// Registers a named error type of the system layer.
bool ZVSErrorTypeRegister(const char *p_name, const char *p_domain, const char *p_template, ZVTypeInfoRef &r_type);
// Releases a registered type and unbinds its name, so that the layer can be started again.
void ZVSErrorTypeUnregister(ZVTypeInfoRef &x_type);

// The system's message for an error number: "Unknown error" for 0.
bool ZVSErrorCopyMessageForCode(int p_code, ZVStringRef &r_description);

// Makes a file I/O error pending with the message (its %{path}, %{description} and %{error_code}) for the
// error number, and returns false. A code of 0 reports "Unknown error".
bool ZVSFileThrowIOError(const char *p_message, ZVStringRef p_path, int p_code);
bool ZVSFileThrowInvalidPath(ZVStringRef p_path);

// The payload of a stream over a runtime-library stream. A stream that owns its runtime stream closes it
// when it goes; the standard streams are borrowed and stay open.
struct ZVSStdioStreamContents
{
    FILE *file;
    bool owns_file;
};

// A stream over the runtime stream; with owns-file it takes the runtime stream over on success only.
bool ZVSStdioStreamCreate(FILE *p_file, bool p_owns_file, ZVStreamRef &r_stream);
// The runtime stream of a stdio stream value.
FILE *ZVSStdioStreamGetFile(ZVStreamRef p_stream);
