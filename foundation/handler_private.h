// The handler value record. Foundation-internal.
#pragma once

#include <cstddef>

#include <ffi.h>

#include "foundation/handler.h"
#include "foundation/value_private.h"

// A closure made for a calling convention other than the default one.
struct __ZVHandlerClosure
{
    __ZVHandlerClosure *next;
    // The convention's libffi ABI number, as the handler type's call interfaces are keyed.
    int abi;
    ffi_closure *closure;
    void *function;
};

// The context bytes follow the record, aligned for any scalar the maker may keep in them.
struct alignas(alignof(std::max_align_t)) __ZVHandler : __ZVValue
{
    ZVTypeInfoRef type;
    const ZVHandlerCallbacks *callbacks;
    ffi_closure *default_closure;
    void *default_function;
    __ZVHandlerClosure *closures;
};
