// Error values and the one pending-error slot through which every foundation call reports failure.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "foundation/value.h"

// The error types the foundation registers at start-up; each global holds the named type info.
extern ZVTypeInfoRef kZVOutOfMemoryErrorTypeInfo;
extern ZVTypeInfoRef kZVGenericErrorTypeInfo;
extern ZVTypeInfoRef kZVUnboundTypeErrorTypeInfo;
extern ZVTypeInfoRef kZVUnimplementedErrorTypeInfo;

// Makes the error type of the domain and template, makes or finds the named type info of the dotted name,
// binds the two (failing when the name is already bound) and hands out the named type info.
bool ZVNamedErrorTypeInfoCreate(ZVNameRef p_name, ZVNameRef p_domain, ZVStringRef p_message,
                                ZVTypeInfoRef &r_type);

// Creation. Messages are formed once, from the template's %{key} placeholders and the info array (looked up
// caselessly); a key with no value forms nothing. The key-and-value forms take pairs of a NUL-terminated
// native key (const char *) and a ZVValueRef, ended by a null key; a pair whose value is null is skipped.
bool ZVErrorCreate(ZVTypeInfoRef p_type, ZVArrayRef p_info, ZVErrorRef &r_error);
bool ZVErrorCreateWithMessage(ZVTypeInfoRef p_type, ZVStringRef p_message, ZVArrayRef p_info,
                              ZVErrorRef &r_error);
bool ZVErrorCreateS(ZVErrorRef &r_error, ZVTypeInfoRef p_type, ...);
bool ZVErrorCreateV(ZVErrorRef &r_error, ZVTypeInfoRef p_type, va_list p_args);
bool ZVErrorCreateWithMessageS(ZVErrorRef &r_error, ZVTypeInfoRef p_type, ZVStringRef p_message, ...);
bool ZVErrorCreateWithMessageV(ZVErrorRef &r_error, ZVTypeInfoRef p_type, ZVStringRef p_message,
                               va_list p_args);

// Create and throw in one step. Each always returns false, so a failing function can end with
// `return ZVErrorCreateAndThrow(...)`.
bool ZVErrorCreateAndThrow(ZVTypeInfoRef p_type, ...);
bool ZVErrorCreateAndThrowWithMessage(ZVTypeInfoRef p_type, ZVStringRef p_message, ...);
bool ZVErrorThrowGeneric(ZVStringRef p_reason);
bool ZVErrorThrowGenericWithMessage(ZVStringRef p_message, ...);
bool ZVErrorThrowUnimplemented(ZVStringRef p_reason);
bool ZVErrorThrowUnboundType(ZVTypeInfoRef p_named_type);
// Makes the pre-built out-of-memory error pending without allocating.
bool ZVErrorThrowOutOfMemory();

// The pending-error slot. Throw takes its own reference and always returns false; Catch hands the slot's
// reference to the caller; Peek lends it.
bool ZVErrorThrow(ZVErrorRef p_error);
bool ZVErrorCatch(ZVErrorRef &r_error);
ZVErrorRef ZVErrorPeek();
bool ZVErrorIsPending();
void ZVErrorReset();

// Reading (borrowed results).
ZVTypeInfoRef ZVErrorGetTypeInfo(ZVErrorRef p_error);
ZVNameRef ZVErrorGetDomain(ZVErrorRef p_error);
ZVArrayRef ZVErrorGetInfo(ZVErrorRef p_error);
ZVStringRef ZVErrorGetMessage(ZVErrorRef p_error);
uint32_t ZVErrorGetDepth(ZVErrorRef p_error);
// A level at or beyond the depth gives null and 0.
ZVValueRef ZVErrorGetTargetAtLevel(ZVErrorRef p_error, uint32_t p_level);
uint32_t ZVErrorGetRowAtLevel(ZVErrorRef p_error, uint32_t p_level);
uint32_t ZVErrorGetColumnAtLevel(ZVErrorRef p_error, uint32_t p_level);

// Appends a backtrace level (level 0 is the innermost frame, added first); false only when the level
// cannot be allocated, leaving the backtrace as it was.
bool ZVErrorUnwind(ZVErrorRef p_error, ZVValueRef p_target, uint32_t p_row, uint32_t p_column);
