/*
 * Backs the sovlibrarymapping property with the dispatcher's own table. The get and set calls take
 * the key from the property target, ask the dispatcher, and throw error 907 when any step fails.
 * The same lookup, with the engine folder, is handed out as a table of functions by the install
 * call, so other code can reach it through that seam.
 */
#include "engine/exec/library_mapping.h"

#include "engine/objects/library_mapping_services.h"
#include "engine/script/exec_context.h"
#include "engine/script/global_properties.h"
#include "engine/stacks/dispatcher.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/system_file.h"

namespace
{

constexpr uint32_t kExecErrorLibraryMapping = 907;

ZVNameRef KeyOf(void *p_target)
{
    ZVGlobalPropertyTarget *t_target = static_cast<ZVGlobalPropertyTarget *>(p_target);
    return t_target != nullptr ? t_target->index : nullptr;
}

bool LookUp(ZVStringRef p_name, ZVStringRef &r_path)
{
    // Without a dispatcher nothing counts as mapped, and r_path is left untouched.
    return g_dispatcher != nullptr && g_dispatcher->LookUpLibraryMapping(p_name, r_path);
}

// The folder the program start recorded, else the current folder.
bool EngineFolder(ZVStringRef &r_folder)
{
    if (g_dispatcher != nullptr && g_dispatcher->GetEngineFolder() != nullptr &&
        !ZVStringIsEmpty(g_dispatcher->GetEngineFolder()))
    {
        // Retained because the dispatcher keeps its own reference; the caller owns this one.
        r_folder = static_cast<ZVStringRef>(ZVValueRetain(g_dispatcher->GetEngineFolder()));
        return true;
    }
    return ZVSFileGetCurrentDirectory(r_folder);
}

constexpr ZVLibraryMappingServices kServices = {LookUp, EngineFolder};

} // namespace

void ZVEngineGetSovLibraryMapping(ZVExecContext &x_context, void *p_target, ZVStringRef &r_value)
{
    ZVNameRef t_key = KeyOf(p_target);
    r_value = nullptr;
    // The null test comes first, since ZVNameGetString needs a name.
    if (t_key == nullptr || !LookUp(ZVNameGetString(t_key), r_value))
        x_context.Throw(kExecErrorLibraryMapping);
}

void ZVEngineSetSovLibraryMapping(ZVExecContext &x_context, void *p_target, ZVStringRef p_value)
{
    ZVNameRef t_key = KeyOf(p_target);
    if (t_key == nullptr || g_dispatcher == nullptr || !g_dispatcher->SetLibraryMapping(ZVNameGetString(t_key), p_value))
        x_context.Throw(kExecErrorLibraryMapping);
}

void ZVLibraryMappingInstallSeam()
{
    g_zv_library_mapping_services.Install(kServices);
}
