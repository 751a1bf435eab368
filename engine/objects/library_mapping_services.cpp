/*
 * Builds the library mapping seam on defaults that find no mapping entry, leaving r_path
 * unwritten, and answer the current directory as the engine's folder.
 */
#include "engine/objects/library_mapping_services.h"

#include "foundation/system_file.h"

static bool DefaultGetLibraryMapping(ZVStringRef, ZVStringRef &)
{
    return false;
}

static bool DefaultGetEngineFolder(ZVStringRef &r_folder)
{
    return ZVSFileGetCurrentDirectory(r_folder);
}

static constexpr ZVLibraryMappingServices kDefaults = {
    DefaultGetLibraryMapping,
    DefaultGetEngineFolder,
};

constinit ZVSeam<ZVLibraryMappingServices> g_zv_library_mapping_services("library mapping", kDefaults);
