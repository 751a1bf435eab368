// The error record. Foundation-internal.
#pragma once

#include "foundation/error.h"
#include "foundation/value_private.h"

// An error's backtrace is a singly linked list running from the innermost frame outwards, with
// each level owned by its error.
struct __ZVErrorLevel
{
    __ZVErrorLevel *next;
    ZVValueRef target;
    uint32_t row;
    uint32_t column;
};

struct __ZVError : __ZVValue
{
    ZVTypeInfoRef type;
    ZVStringRef message;
    ZVArrayRef info;
    __ZVErrorLevel *backtrace;
};

bool ZVErrorInitialize();
void ZVErrorFinalize();
