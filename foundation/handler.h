// Handler values: callable values made of a handler type, the maker's table of callbacks and a small context
// block copied into the value. Other code calls them with an argument array or a proper list; C code calls
// them through a function pointer made from a libffi closure.
#pragma once

#include <cstdint>

#include "foundation/value.h"

// What query may be asked. The module runtime answers only the bound C function of a foreign handler.
enum ZVHandlerQueryType : uint32_t
{
    kZVHandlerQueryTypeNone = 0,
    kZVHandlerQueryTypeForeignFunctionPtr = 1,
};

// Supplied by the maker and not owned by the value: it must outlive every handler made with it.
struct ZVHandlerCallbacks
{
    // How many context bytes the value copies from the maker's block.
    uint32_t context_size;
    void (*release)(void *p_context);
    // The argument slots hold values; for out and inout parameters the callee replaces a slot's value
    // (releasing the one it held). The result belongs to the caller.
    bool (*invoke)(void *p_context, ZVValueRef *x_arguments, uint32_t p_argument_count, ZVValueRef &r_result);
    // May be null: the description is then "<handler>".
    bool (*describe)(void *p_context, ZVStringRef &r_description);
    // May be null: every query is then answered no.
    bool (*query)(void *p_context, ZVHandlerQueryType p_what, void *r_answer);
};

// The calling conventions a function pointer can be asked for. Default and cdecl share one closure.
enum ZVHandlerCallingConvention : uint32_t
{
    kZVHandlerCallingConventionDefault = 0,
    kZVHandlerCallingConventionStdcall = 1,
    kZVHandlerCallingConventionThiscall = 2,
    kZVHandlerCallingConventionFastcall = 3,
    kZVHandlerCallingConventionCdecl = 4,
    kZVHandlerCallingConventionPascal = 5,
    kZVHandlerCallingConventionRegister = 6,
};

// The type must be a handler type (or a name bound to one); it is retained. The context block is copied.
bool ZVHandlerCreate(ZVTypeInfoRef p_type, const ZVHandlerCallbacks *p_callbacks, const void *p_context,
                     ZVHandlerRef &r_handler);

// The context bytes inside the value, and the maker's table.
void *ZVHandlerGetContext(ZVHandlerRef p_handler);
const ZVHandlerCallbacks *ZVHandlerGetCallbacks(ZVHandlerRef p_handler);

// Calls invoke with the argument slots. The external form is the same call.
bool ZVHandlerInvoke(ZVHandlerRef p_handler, ZVValueRef *x_arguments, uint32_t p_argument_count,
                     ZVValueRef &r_result);
bool ZVHandlerExternalInvoke(ZVHandlerRef p_handler, ZVValueRef *x_arguments, uint32_t p_argument_count,
                             ZVValueRef &r_result);

// Invokes with a copy of the list's elements. On success the caller's list is replaced (the old one released)
// by a new immutable list of the slots as the callee left them, so that out and inout values come back, and
// null is returned. On failure the result is null, the list is untouched and the error that was pending is
// returned (the caller owns it; null when there was none), leaving none pending.
ZVErrorRef ZVHandlerTryToInvokeWithList(ZVHandlerRef p_handler, ZVProperListRef &x_arguments,
                                        ZVValueRef &r_result);
ZVErrorRef ZVHandlerTryToExternalInvokeWithList(ZVHandlerRef p_handler, ZVProperListRef &x_arguments,
                                                ZVValueRef &r_result);

// A C function pointer that calls the handler with the handler type's C signature: foreign parameters and
// returns by value, others as value references. Made once per convention and valid while the handler lives.
// A convention above 6 fails with "invalid abi specified".
bool ZVHandlerGetFunctionPtr(ZVHandlerRef p_handler, void *&r_function);
bool ZVHandlerGetFunctionPtrWithAbi(ZVHandlerRef p_handler, uint32_t p_convention, void *&r_function);
