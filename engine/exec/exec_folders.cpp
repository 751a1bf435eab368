#include "engine/exec/exec_folders.h"

#include <cstdio>

#include "engine/exec/exec_files.h"
#include "engine/script/secure_mode.h"
#include "engine/objects/engine_globals.h"
#include "engine/script/exec_context.h"
#include "foundation/list.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "engine/runtime/system_front_end.h"
#include "engine/runtime/mode_services.h"

// The installer mode answers the special folder "resources" (installer/mode_hooks.h).
bool ZVModeGetResourcesFolder(ZVStringRef &r_folder);

namespace
{

void SetEmpty(ZVStringRef &r_string)
{
    r_string = ZVValueRetain(kZVEmptyString);
}

bool CanAccessRegistry(ZVExecContext &x_context, uint32_t p_category)
{
    if ((g_engine.security & p_category) == 0)
        return true;
    x_context.Throw(kZVErrorSecureRegistry);
    return false;
}

// The common end of the registry and resource bodies: an error text goes into the result and empties the
// answer; no text clears the result; a failure without text is an error status.
bool ServiceOutcome(ZVExecContext &x_context, bool p_ok, ZVStringRef p_error)
{
    if (p_error != nullptr && !ZVStringIsEmpty(p_error))
    {
        x_context.SetResult(p_error);
        return false;
    }
    if (!p_ok)
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    x_context.ClearResult();
    return true;
}

void ResourceNotSupported(ZVExecContext &x_context, bool (*p_service)(ZVStringRef &), ZVStringRef &r_result)
{
    SetEmpty(r_result);
    if (!x_context.CheckDiskAccess())
        return;
    ZVAutoRelease<ZVStringRef> t_error;
    bool t_ok = p_service(t_error.Out());
    ServiceOutcome(x_context, t_ok, t_error.Get());
}

void StandardFolder(ZVExecContext &x_context, const char *p_name, ZVStringRef &r_path)
{
    ZVAutoRelease<ZVStringRef> t_name;
    if (!ZVStringCreateWithCString(p_name, t_name.Out()) || !ZVSystemGetStandardFolder(t_name.Get(), r_path))
    {
        SetEmpty(r_path);
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    x_context.ClearResult();
}

void CopyStored(ZVStringRef p_value, ZVStringRef &r_value)
{
    r_value = ZVValueRetain(p_value != nullptr ? p_value : kZVEmptyString);
}

void Store(ZVStringRef &x_slot, ZVStringRef p_value)
{
    ZVStringRef t_old = x_slot;
    x_slot = ZVValueRetain(p_value != nullptr ? p_value : kZVEmptyString);
    ZVValueRelease(t_old);
}

} // namespace

// ---- Listings and lists.

void ZVFilesEvalFolders(ZVExecContext &x_context, ZVStringRef p_folder, bool p_files, bool p_detailed, bool p_utf8,
                        ZVStringRef &r_list)
{
    SetEmpty(r_list);
    if (!x_context.CheckDiskAccess())
        return;
    ZVStringRef t_folder = p_folder != nullptr && !ZVStringIsEmpty(p_folder) ? p_folder : nullptr;
    ZVListRef t_list = nullptr;
    if (!ZVSystemListFolderEntries(t_folder, p_files, p_detailed, p_utf8, t_list))
    {
        // A folder that cannot be listed gives the empty list; the property forms report it.
        if (t_folder == nullptr)
            x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVStringRef t_text;
    if (ZVListCopyAsStringAndRelease(t_list, t_text))
    {
        ZVValueRelease(r_list);
        r_list = t_text;
    }
    else
        ZVValueRelease(t_list);
}

void ZVFilesEvalDiskSpace(ZVExecContext &, double &r_space)
{
    r_space = ZVSystemGetFreeDiskSpace();
}

void ZVFilesEvalDriverNames(ZVExecContext &x_context, ZVStringRef &r_names)
{
    if (!x_context.CheckDiskAccess() || !ZVSystemGetDevices(r_names))
        SetEmpty(r_names);
}

void ZVFilesEvalVolumes(ZVExecContext &x_context, ZVStringRef &r_volumes)
{
    if (!x_context.CheckDiskAccess() || !ZVSystemGetDrives(r_volumes))
        SetEmpty(r_volumes);
}

void ZVFilesEvalOpenFiles(ZVExecContext &, ZVStringRef &r_list)
{
    ZVListRef t_list = nullptr;
    if (!ZVListCreateMutable('\n', t_list))
    {
        SetEmpty(r_list);
        return;
    }
    for (uint32_t i = 0; i < ZVOpenFilesGetCount(); i++)
        ZVListAppend(t_list, ZVNameGetString(ZVOpenFilesGet(i).name));
    if (!ZVListCopyAsStringAndRelease(t_list, r_list))
    {
        ZVValueRelease(t_list);
        SetEmpty(r_list);
    }
}

void ZVFilesEvalTempName(ZVExecContext &x_context, ZVStringRef &r_path)
{
    if (!ZVSystemGetTemporaryFileName(r_path))
    {
        SetEmpty(r_path);
        x_context.SetStatus(kZVExecStatusError);
    }
}

void ZVFilesEvalSpecialFolderPath(ZVExecContext &x_context, ZVStringRef p_name, ZVStringRef &r_path)
{
    r_path = nullptr;
    if (!x_context.CheckDiskAccess())
    {
        SetEmpty(r_path);
        return;
    }
    bool t_ok = ZVStringIsEqualToCString(p_name, "resources", kZVStringOptionCaseless)
                    ? ZVModeGetResourcesFolder(r_path)
                    : ZVSystemGetStandardFolder(p_name, r_path);
    if (!t_ok || r_path == nullptr || ZVStringIsEmpty(r_path))
    {
        ZVValueRelease(r_path);
        SetEmpty(r_path);
        x_context.SetResultNativeString("folder not found");
        return;
    }
    x_context.ClearResult();
}

void ZVFilesEvalLongFilePath(ZVExecContext &x_context, ZVStringRef p_path, ZVStringRef &r_path)
{
    r_path = nullptr;
    if (!x_context.CheckDiskAccess())
    {
        SetEmpty(r_path);
        return;
    }
    if (!ZVSystemGetLongFilePath(p_path, r_path))
    {
        SetEmpty(r_path);
        x_context.SetResultNativeString("can't get");
        return;
    }
    x_context.ClearResult();
}

void ZVFilesEvalShortFilePath(ZVExecContext &x_context, ZVStringRef p_path, ZVStringRef &r_path)
{
    r_path = nullptr;
    if (!x_context.CheckDiskAccess())
    {
        SetEmpty(r_path);
        return;
    }
    if (!ZVSystemGetShortFilePath(p_path, r_path))
    {
        SetEmpty(r_path);
        x_context.SetResultNativeString("can't get");
        return;
    }
    x_context.ClearResult();
}

void ZVFilesEvalAliasReference(ZVExecContext &x_context, ZVStringRef p_path, ZVStringRef &r_target)
{
    r_target = nullptr;
    if (!x_context.CheckDiskAccess() || !ZVSystemResolveAlias(p_path, r_target))
    {
        ZVValueRelease(r_target);
        SetEmpty(r_target);
    }
}

void ZVFilesEvalThereIsAFile(ZVExecContext &x_context, ZVStringRef p_path, bool &r_result)
{
    r_result = false;
    if (!x_context.CheckDiskAccess())
        return;
    r_result = ZVSystemExists(p_path, true);
}

void ZVFilesEvalThereIsNotAFile(ZVExecContext &x_context, ZVStringRef p_path, bool &r_result)
{
    ZVFilesEvalThereIsAFile(x_context, p_path, r_result);
    r_result = !r_result;
}

void ZVFilesEvalThereIsAFolder(ZVExecContext &x_context, ZVStringRef p_path, bool &r_result)
{
    r_result = false;
    if (!x_context.CheckDiskAccess())
        return;
    r_result = ZVSystemExists(p_path, false);
}

void ZVFilesEvalThereIsNotAFolder(ZVExecContext &x_context, ZVStringRef p_path, bool &r_result)
{
    ZVFilesEvalThereIsAFolder(x_context, p_path, r_result);
    r_result = !r_result;
}

// ---- Changing the file system.

void ZVFilesExecDeleteFile(ZVExecContext &x_context, ZVStringRef p_path)
{
    if (!x_context.CheckDiskAccess())
        return;
    bool t_ok = false;
    if (ZVSystemExists(p_path, true))
    {
        // An open file is closed first: its entry must not outlive the file.
        ZVAutoRelease<ZVNameRef> t_name;
        if (ZVNameCreate(p_path, t_name.Out()))
            ZVOpenFilesCloseByName(t_name.Get());
        t_ok = ZVSystemDeleteFile(p_path);
    }
    else if (ZVSystemExists(p_path, false))
        t_ok = ZVSystemDeleteFolder(p_path);
    else
        // An alias whose target is gone is neither a file nor a folder, but is still there to remove.
        t_ok = ZVSystemDeleteFile(p_path);
    if (!t_ok)
        x_context.SetResultNativeString("can't delete that file");
    else
        x_context.ClearResult();
}

void ZVFilesExecRename(ZVExecContext &x_context, ZVStringRef p_old, ZVStringRef p_new)
{
    if (!x_context.CheckDiskAccess())
        return;
    if (!ZVSystemRenameFile(p_old, p_new))
        x_context.SetResultNativeString("can't rename file");
    else
        x_context.ClearResult();
}

void ZVFilesExecCreateFolder(ZVExecContext &x_context, ZVStringRef p_path)
{
    if (!x_context.CheckDiskAccess())
        return;
    if (!ZVSystemCreateFolder(p_path))
        x_context.SetResultNativeString("can't create that directory");
    else
        x_context.ClearResult();
}

void ZVFilesExecCreateAlias(ZVExecContext &x_context, ZVStringRef p_target, ZVStringRef p_alias)
{
    if (!x_context.CheckDiskAccess())
        return;
    if (!ZVSystemCreateAlias(p_target, p_alias))
        x_context.SetResultNativeString("can't create that alias");
    else
        x_context.ClearResult();
}

// ---- Folder properties and settings.

void ZVFilesGetDefaultFolder(ZVExecContext &x_context, void *, ZVStringRef &r_path)
{
    r_path = nullptr;
    if (!x_context.CheckDiskAccess())
    {
        SetEmpty(r_path);
        return;
    }
    if (!ZVSystemGetCurrentFolder(r_path) || ZVStringIsEmpty(r_path))
    {
        ZVValueRelease(r_path);
        SetEmpty(r_path);
        x_context.SetStatus(kZVExecStatusError);
    }
}

void ZVFilesSetDefaultFolder(ZVExecContext &x_context, void *, ZVStringRef p_path)
{
    if (!x_context.CheckDiskAccess())
        return;
    if (!ZVSystemSetCurrentFolder(p_path))
        x_context.SetResultNativeString("can't open directory");
    else
        x_context.ClearResult();
}

void ZVFilesGetEngineFolder(ZVExecContext &x_context, ZVStringRef &r_path)
{
    StandardFolder(x_context, "engine", r_path);
}

void ZVFilesGetHomeFolder(ZVExecContext &x_context, ZVStringRef &r_path)
{
    StandardFolder(x_context, "home", r_path);
}

void ZVFilesGetDocumentsFolder(ZVExecContext &x_context, ZVStringRef &r_path)
{
    StandardFolder(x_context, "documents", r_path);
}

void ZVFilesGetDesktopFolder(ZVExecContext &x_context, ZVStringRef &r_path)
{
    StandardFolder(x_context, "desktop", r_path);
}

void ZVFilesGetTemporaryFolder(ZVExecContext &x_context, ZVStringRef &r_path)
{
    StandardFolder(x_context, "temporary", r_path);
}

void ZVFilesGetUmask(ZVExecContext &, void *, uint32_t &r_mask)
{
    r_mask = ZVSystemGetUmask();
}

void ZVFilesSetUmask(ZVExecContext &, void *, uint32_t p_mask)
{
    ZVSystemSetUmask(p_mask);
}

void ZVFilesGetFileType(ZVExecContext &, void *, ZVStringRef &r_type)
{
    CopyStored(g_engine.text_file_type, r_type);
}

void ZVFilesSetFileType(ZVExecContext &, void *, ZVStringRef p_type)
{
    Store(g_engine.text_file_type, p_type);
}

void ZVFilesGetSerialControlString(ZVExecContext &, void *, ZVStringRef &r_value)
{
    CopyStored(g_engine.serial_control_string, r_value);
}

void ZVFilesSetSerialControlString(ZVExecContext &, void *, ZVStringRef p_value)
{
    Store(g_engine.serial_control_string, p_value);
}

// ---- Resources: no resource forks on this host.

void ZVFilesEvalCopyResource(ZVExecContext &x_context, ZVStringRef, ZVStringRef, ZVStringRef, ZVStringRef,
                             ZVStringRef &r_result)
{
    ResourceNotSupported(x_context, ZVSystemCopyResource, r_result);
}

void ZVFilesEvalCopyResourceWithNewId(ZVExecContext &x_context, ZVStringRef, ZVStringRef, ZVStringRef, ZVStringRef,
                                      ZVStringRef, ZVStringRef &r_result)
{
    ResourceNotSupported(x_context, ZVSystemCopyResource, r_result);
}

void ZVFilesEvalDeleteResource(ZVExecContext &x_context, ZVStringRef, ZVStringRef, ZVStringRef,
                               ZVStringRef &r_result)
{
    ResourceNotSupported(x_context, ZVSystemDeleteResource, r_result);
}

void ZVFilesEvalGetResource(ZVExecContext &x_context, ZVStringRef, ZVStringRef, ZVStringRef, ZVStringRef &r_result)
{
    ResourceNotSupported(x_context, ZVSystemGetResource, r_result);
}

void ZVFilesEvalGetResources(ZVExecContext &x_context, ZVStringRef, ZVStringRef &r_result)
{
    ResourceNotSupported(x_context, ZVSystemGetResources, r_result);
}

void ZVFilesEvalGetResourcesWithType(ZVExecContext &x_context, ZVStringRef, ZVStringRef, ZVStringRef &r_result)
{
    ResourceNotSupported(x_context, ZVSystemGetResources, r_result);
}

void ZVFilesEvalSetResource(ZVExecContext &x_context, ZVStringRef, ZVStringRef, ZVStringRef, ZVStringRef,
                            ZVStringRef, ZVStringRef, ZVStringRef &r_result)
{
    ResourceNotSupported(x_context, ZVSystemSetResource, r_result);
}

// ---- Registry.

void ZVFilesEvalQueryRegistry(ZVExecContext &x_context, ZVStringRef p_key, ZVStringRef &r_value)
{
    ZVAutoRelease<ZVStringRef> t_type;
    ZVFilesEvalQueryRegistryWithType(x_context, p_key, t_type.Out(), r_value);
}

void ZVFilesEvalQueryRegistryWithType(ZVExecContext &x_context, ZVStringRef p_key, ZVStringRef &r_type,
                                      ZVStringRef &r_value)
{
    SetEmpty(r_type);
    SetEmpty(r_value);
    if (!CanAccessRegistry(x_context, kZVSecurityCategoryRegistryRead))
        return;
    ZVAutoRelease<ZVValueRef> t_value;
    ZVAutoRelease<ZVStringRef> t_type, t_error;
    bool t_ok = ZVSystemQueryRegistry(p_key, t_value.Out(), t_type.Out(), t_error.Out());
    if (!ServiceOutcome(x_context, t_ok, t_error.Get()))
        return;
    ZVStringRef t_text = nullptr;
    if (t_value.Get() != nullptr && x_context.ConvertToString(t_value.Get(), t_text))
    {
        ZVValueRelease(r_value);
        r_value = t_text;
    }
    if (t_type.Get() != nullptr)
    {
        ZVValueRelease(r_type);
        r_type = ZVValueRetain(t_type.Get());
    }
}

void ZVFilesEvalSetRegistry(ZVExecContext &x_context, ZVStringRef p_key, ZVStringRef p_value, bool &r_result)
{
    ZVFilesEvalSetRegistryWithType(x_context, p_key, p_value, nullptr, r_result);
}

// Registry type numbers by name: 0 none, 1 string, 2 expandable string, 3 binary, 4 dword, 5 dword
// big-endian, 6 link, 7 multi-string, 8 resource list, 11 qword.
static uint32_t RegistryTypeFromName(ZVStringRef p_name)
{
    static const struct
    {
        const char *name;
        uint32_t type;
    } kTypes[] = {{"binary", 3}, {"dword", 4}, {"dwordbigendian", 5}, {"dwordlittleendian", 4},
                  {"expandsz", 2}, {"link", 6}, {"multisz", 7}, {"none", 0}, {"qword", 11},
                  {"resourcelist", 8}, {"string", 1}, {"sz", 1}};
    if (p_name == nullptr || ZVStringIsEmpty(p_name))
        return 1;
    for (const auto &t_row : kTypes)
        if (ZVStringIsEqualToCString(p_name, t_row.name, kZVStringOptionCaseless))
            return t_row.type;
    return 1;
}

void ZVFilesEvalSetRegistryWithType(ZVExecContext &x_context, ZVStringRef p_key, ZVStringRef p_value,
                                    ZVStringRef p_type, bool &r_result)
{
    r_result = false;
    if (!CanAccessRegistry(x_context, kZVSecurityCategoryRegistryWrite))
        return;
    uint32_t t_type = RegistryTypeFromName(p_type);
    ZVAutoRelease<ZVValueRef> t_value;
    if (t_type == 0 || t_type == 1 || t_type == 2 || t_type == 6 || t_type == 7)
        t_value.Reset(ZVValueRetain(p_value));
    else
    {
        // The other types take the value's bytes unchanged.
        ZVDataRef t_data = nullptr;
        if (!x_context.ConvertToData(p_value, t_data))
            return;
        t_value.Reset(t_data);
    }
    ZVAutoRelease<ZVStringRef> t_error;
    bool t_ok = ZVSystemSetRegistry(p_key, t_value.Get(), t_type, t_error.Out());
    r_result = ServiceOutcome(x_context, t_ok, t_error.Get());
}

void ZVFilesEvalDeleteRegistry(ZVExecContext &x_context, ZVStringRef p_key, bool &r_result)
{
    r_result = false;
    if (!CanAccessRegistry(x_context, kZVSecurityCategoryRegistryWrite))
        return;
    ZVAutoRelease<ZVStringRef> t_error;
    bool t_ok = ZVSystemDeleteRegistry(p_key, t_error.Out());
    r_result = ServiceOutcome(x_context, t_ok, t_error.Get());
}

void ZVFilesEvalListRegistry(ZVExecContext &x_context, ZVStringRef p_key, ZVStringRef &r_list)
{
    SetEmpty(r_list);
    if (!CanAccessRegistry(x_context, kZVSecurityCategoryRegistryRead))
        return;
    ZVAutoRelease<ZVListRef> t_list;
    ZVAutoRelease<ZVStringRef> t_error;
    bool t_ok = ZVSystemListRegistry(p_key, t_list.Out(), t_error.Out());
    if (!ServiceOutcome(x_context, t_ok, t_error.Get()) || t_list.Get() == nullptr)
        return;
    ZVStringRef t_text;
    if (ZVListCopyAsString(t_list.Get(), t_text))
    {
        ZVValueRelease(r_list);
        r_list = t_text;
    }
}
