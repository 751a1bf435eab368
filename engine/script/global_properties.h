// The global properties of the script core: the settings that live in the running execution context (the
// four delimiters, numberFormat, centuryCutoff, the comparison options and the four flags) and the engine-wide
// settings beside them (interrupts, the variable rules, the stack and recursion limits, secure mode, the
// stacks in use, the engine's address).
//
// They are rows of the global property table (the exec layer's), which the property reference searches for
// every property that belongs to no object. A global row's accessors get nothing but the running context: the target they are
// handed is that same context. A change to a context setting therefore lasts until the handler that made it
// ends; a handler it calls starts again from the defaults.
#pragma once

#include <cstdint>

#include "engine/objects/property_table.h"
#include "engine/runtime/main_loop.h"
#include "engine/script/property_type.h"
#include "engine/script/used_stacks.h"
#include "foundation/value.h"

class ZVObject;
class ZVExecContext;

// The ids of the rows below (the ids of their keywords).
enum : uint32_t
{
    kZVGlobalPropertyCaseSensitive = 9,
    kZVGlobalPropertyFormSensitive = 10,
    kZVGlobalPropertyCenturyCutoff = 11,
    kZVGlobalPropertyConvertOctals = 12,
    kZVGlobalPropertyItemDelimiter = 13,
    kZVGlobalPropertyColumnDelimiter = 14,
    kZVGlobalPropertyLineDelimiter = 15,
    kZVGlobalPropertyRowDelimiter = 16,
    kZVGlobalPropertyNumberFormat = 17,
    kZVGlobalPropertyWholeMatches = 18,
    kZVGlobalPropertyUseSystemDate = 19,
    kZVGlobalPropertyUseUnicode = 20,
    kZVGlobalPropertyRecursionLimit = 50,
    kZVGlobalPropertyAllowInterrupts = 135,
    kZVGlobalPropertyExplicitVariables = 136,
    kZVGlobalPropertyPreserveVariables = 137,
    kZVGlobalPropertySecureMode = 145,
    kZVGlobalPropertyScriptExecutionErrors = 208,
    kZVGlobalPropertyScriptParsingErrors = 209,
    kZVGlobalPropertyAddress = 213,
    kZVGlobalPropertyStacksInUse = 214,
    kZVGlobalPropertySecurityPermissions = 621,
    kZVGlobalPropertySecurityCategories = 622,
    kZVGlobalPropertyStackLimit = 623,
};

// What a global row's accessors receive as their target: the running context once more, and for the element
// form of a property (a key in brackets) the key.
struct ZVGlobalPropertyTarget
{
    ZVExecContext *context;
    ZVNameRef index;
};

// The row that serves a global property in the form asked for (the effective flag, and whether a non-empty
// key was given); null when there is none. The rows are the exec layer's (engine/exec/global_property_table.h),
// reached through the script tables seam.
const ZVPropertyInfo *ZVGlobalPropertyFind(uint32_t p_property, bool p_effective, bool p_array);

// ---- Value types of the rows.

// The native value of numberFormat: the context's three numbers.
struct ZVEngineNumberFormat
{
    uint16_t width;
    uint16_t trailing;
    uint16_t forced;
};

// ---- What the rows need of other parts: the fiber's stack sizes are the main loop's
// (engine/runtime/main_loop.h), the stacks in use the message path's (engine/script/used_stacks.h).

// The engine's address: the host name, a colon and the engine's path; false when it cannot be made.
bool ZVSystemGetAddress(ZVStringRef &r_address);
