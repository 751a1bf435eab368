// Externals: native libraries that add commands and functions to the script language, named one a line
// by a stack's externals string. Without the externals host nothing loads: a stack's list stays null and
// its messages go on as for a stack whose externals all failed to load.
#pragma once

#include "engine/objects/exec_status.h"
#include "engine/objects/seam.h"
#include "foundation/value.h"

class ZVObject;
class ZVParameter;

// What the externals lists tell of themselves.
enum ZVExternalListing : uint32_t
{
    kZVExternalListingPackages = 0,
    kZVExternalListingCommands = 1,
    kZVExternalListingFunctions = 2,
};

struct ZVExternalServices
{
    // Loads each line of the externals string as a library into a new list; false (and a null list) when
    // none loaded. Each library refused is reported on standard error with its reason.
    bool (*create_list)(ZVStringRef p_externals, void *&r_list);
    // A message the stack did not handle: 10 not handled, 1 handled, 0 error, 8 passed.
    ZVExecStatus (*handle)(void *p_list, ZVObject *p_object, uint32_t p_kind, ZVNameRef p_name,
                           ZVParameter *p_parameters);
    // The list's package names, commands or functions, one a line.
    bool (*describe)(void *p_list, ZVExternalListing p_what, ZVStringRef &r_text);
    // Releases the list's externals (finalising those no other list uses).
    void (*destroy)(void *p_list);
    // Destroys every loaded external at shut-down.
    void (*finalize)();
};

extern ZVSeam<ZVExternalServices> g_zv_external_services;
