// Native libraries as foundation values of the custom type "quorvane.system.Library". A value holds one
// loaded module and keeps it loaded until the value goes; two values of the same module are equal.
// Loading, path and symbol failures record no error: callers report them in their own words.
#pragma once

#include "foundation/value.h"

// Registered by ZVSInitialize, released by ZVSFinalize.
extern ZVTypeInfoRef kZVSLibraryTypeInfo;

// Loads the library file of the engine path. A name whose last part has no "." is also tried with ".so".
// False with the invalid-path error pending for an unconvertible path, with no error when loading fails.
bool ZVSLibraryCreateWithPath(ZVStringRef p_path, ZVCustomValueRef &r_library);
// The library value of the loaded module containing the address (the program itself included).
bool ZVSLibraryCreateWithAddress(const void *p_address, ZVCustomValueRef &r_library);
// The program itself: its symbols and those of every library it loaded into the global scope.
bool ZVSLibraryCreateForProgram(ZVCustomValueRef &r_library);
// The module's full file path in native form, and in engine form.
bool ZVSLibraryCopyNativePath(ZVCustomValueRef p_library, ZVStringRef &r_path);
bool ZVSLibraryCopyPath(ZVCustomValueRef p_library, ZVStringRef &r_path);
// The address of the exported symbol, or null.
void *ZVSLibraryLookupSymbol(ZVCustomValueRef p_library, ZVStringRef p_symbol);
