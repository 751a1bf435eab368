// The file-system bodies of the script language: folder listings, the current folder, special folders,
// path forms, deleting, renaming and creating files, folders and aliases (symbolic links here), existence
// tests, volumes and devices, temporary names, the umask and a few stored settings, the resource functions
// (absent on this host) and the registry functions (answered by the system interface). Each checks secure
// mode (disk: error 679; registry: 682), calls one front-end service and turns the outcome into the
// script's conventions.
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVExecContext;

// Execution error of a refused registry access.
constexpr uint16_t kZVErrorSecureRegistry = 682;

void ZVFilesEvalFolders(ZVExecContext &x_context, ZVStringRef p_folder, bool p_files, bool p_detailed, bool p_utf8,
                        ZVStringRef &r_list);
void ZVFilesEvalDiskSpace(ZVExecContext &x_context, double &r_space);
void ZVFilesEvalDriverNames(ZVExecContext &x_context, ZVStringRef &r_names);
void ZVFilesEvalVolumes(ZVExecContext &x_context, ZVStringRef &r_volumes);
void ZVFilesEvalOpenFiles(ZVExecContext &x_context, ZVStringRef &r_list);
void ZVFilesEvalTempName(ZVExecContext &x_context, ZVStringRef &r_path);
void ZVFilesEvalSpecialFolderPath(ZVExecContext &x_context, ZVStringRef p_name, ZVStringRef &r_path);
void ZVFilesEvalLongFilePath(ZVExecContext &x_context, ZVStringRef p_path, ZVStringRef &r_path);
void ZVFilesEvalShortFilePath(ZVExecContext &x_context, ZVStringRef p_path, ZVStringRef &r_path);
void ZVFilesEvalAliasReference(ZVExecContext &x_context, ZVStringRef p_path, ZVStringRef &r_target);
void ZVFilesEvalThereIsAFile(ZVExecContext &x_context, ZVStringRef p_path, bool &r_result);
void ZVFilesEvalThereIsNotAFile(ZVExecContext &x_context, ZVStringRef p_path, bool &r_result);
void ZVFilesEvalThereIsAFolder(ZVExecContext &x_context, ZVStringRef p_path, bool &r_result);
void ZVFilesEvalThereIsNotAFolder(ZVExecContext &x_context, ZVStringRef p_path, bool &r_result);

void ZVFilesExecDeleteFile(ZVExecContext &x_context, ZVStringRef p_path);
void ZVFilesExecRename(ZVExecContext &x_context, ZVStringRef p_old, ZVStringRef p_new);
void ZVFilesExecCreateFolder(ZVExecContext &x_context, ZVStringRef p_path);
// A symbolic link at p_alias pointing to p_target.
void ZVFilesExecCreateAlias(ZVExecContext &x_context, ZVStringRef p_target, ZVStringRef p_alias);

// The property bodies take the global property rows' form: the context, the (unused) target, the value.
void ZVFilesGetDefaultFolder(ZVExecContext &x_context, void *p_target, ZVStringRef &r_path);
void ZVFilesSetDefaultFolder(ZVExecContext &x_context, void *p_target, ZVStringRef p_path);
void ZVFilesGetEngineFolder(ZVExecContext &x_context, ZVStringRef &r_path);
void ZVFilesGetHomeFolder(ZVExecContext &x_context, ZVStringRef &r_path);
void ZVFilesGetDocumentsFolder(ZVExecContext &x_context, ZVStringRef &r_path);
void ZVFilesGetDesktopFolder(ZVExecContext &x_context, ZVStringRef &r_path);
void ZVFilesGetTemporaryFolder(ZVExecContext &x_context, ZVStringRef &r_path);
void ZVFilesGetUmask(ZVExecContext &x_context, void *p_target, uint32_t &r_mask);
void ZVFilesSetUmask(ZVExecContext &x_context, void *p_target, uint32_t p_mask);
void ZVFilesGetFileType(ZVExecContext &x_context, void *p_target, ZVStringRef &r_type);
void ZVFilesSetFileType(ZVExecContext &x_context, void *p_target, ZVStringRef p_type);
void ZVFilesGetSerialControlString(ZVExecContext &x_context, void *p_target, ZVStringRef &r_value);
void ZVFilesSetSerialControlString(ZVExecContext &x_context, void *p_target, ZVStringRef p_value);

// The resource functions: "not supported" in the result, the answer empty.
void ZVFilesEvalCopyResource(ZVExecContext &x_context, ZVStringRef p_source, ZVStringRef p_destination,
                             ZVStringRef p_type, ZVStringRef p_name, ZVStringRef &r_result);
void ZVFilesEvalCopyResourceWithNewId(ZVExecContext &x_context, ZVStringRef p_source, ZVStringRef p_destination,
                                      ZVStringRef p_type, ZVStringRef p_name, ZVStringRef p_new_id,
                                      ZVStringRef &r_result);
void ZVFilesEvalDeleteResource(ZVExecContext &x_context, ZVStringRef p_file, ZVStringRef p_type, ZVStringRef p_name,
                               ZVStringRef &r_result);
void ZVFilesEvalGetResource(ZVExecContext &x_context, ZVStringRef p_file, ZVStringRef p_type, ZVStringRef p_name,
                            ZVStringRef &r_result);
void ZVFilesEvalGetResources(ZVExecContext &x_context, ZVStringRef p_file, ZVStringRef &r_result);
void ZVFilesEvalGetResourcesWithType(ZVExecContext &x_context, ZVStringRef p_file, ZVStringRef p_type,
                                     ZVStringRef &r_result);
void ZVFilesEvalSetResource(ZVExecContext &x_context, ZVStringRef p_file, ZVStringRef p_type, ZVStringRef p_id,
                            ZVStringRef p_name, ZVStringRef p_flags, ZVStringRef p_value, ZVStringRef &r_result);

// The registry functions over the system interface's registry service.
void ZVFilesEvalQueryRegistry(ZVExecContext &x_context, ZVStringRef p_key, ZVStringRef &r_value);
void ZVFilesEvalQueryRegistryWithType(ZVExecContext &x_context, ZVStringRef p_key, ZVStringRef &r_type,
                                      ZVStringRef &r_value);
void ZVFilesEvalSetRegistry(ZVExecContext &x_context, ZVStringRef p_key, ZVStringRef p_value, bool &r_result);
void ZVFilesEvalSetRegistryWithType(ZVExecContext &x_context, ZVStringRef p_key, ZVStringRef p_value,
                                    ZVStringRef p_type, bool &r_result);
void ZVFilesEvalDeleteRegistry(ZVExecContext &x_context, ZVStringRef p_key, bool &r_result);
void ZVFilesEvalListRegistry(ZVExecContext &x_context, ZVStringRef p_key, ZVStringRef &r_list);
