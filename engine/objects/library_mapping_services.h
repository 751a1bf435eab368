// Where the engine finds its libraries: the mapping of library names (sovlibrarymapping) and the folder of
// the engine's file, which the program start knows. Without it there is no mapping and the engine's folder
// is the current folder.
#pragma once

#include "engine/objects/seam.h"
#include "foundation/value.h"

struct ZVLibraryMappingServices
{
    // The mapping entry for a name; false when there is none.
    bool (*get_library_mapping)(ZVStringRef p_name, ZVStringRef &r_path);
    // The folder that holds the engine's file; false when it cannot be read.
    bool (*get_engine_folder)(ZVStringRef &r_folder);
};

extern ZVSeam<ZVLibraryMappingServices> g_zv_library_mapping_services;
