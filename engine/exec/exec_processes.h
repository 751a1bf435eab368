// The bodies over the engine's open-processes table (platform/open_processes.h, filled by the system
// interface): open, close, read from and write to a process by name, kill, the shell function, launching
// documents and URLs, and the lists and settings around them. All but shell() pass the secure-mode process
// check first (error 681).
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVExecContext;

void ZVFilesExecOpenProcess(ZVExecContext &x_context, ZVNameRef p_name, uint32_t p_mode, uint32_t p_encoding);
void ZVFilesExecOpenElevatedProcess(ZVExecContext &x_context, ZVNameRef p_name, uint32_t p_mode,
                                    uint32_t p_encoding);
void ZVFilesExecCloseProcess(ZVExecContext &x_context, ZVNameRef p_name);
// Time-outs in seconds.
void ZVFilesExecReadFromProcessFor(ZVExecContext &x_context, ZVNameRef p_name, uint32_t p_count, uint32_t p_unit,
                                   double p_timeout);
void ZVFilesExecReadFromProcessUntil(ZVExecContext &x_context, ZVNameRef p_name, ZVStringRef p_terminator,
                                     double p_timeout);
void ZVFilesExecWriteToProcess(ZVExecContext &x_context, ZVNameRef p_name, ZVStringRef p_data, uint32_t p_unit);
// p_signal null or empty: 15.
void ZVFilesExecKill(ZVExecContext &x_context, ZVStringRef p_process, ZVStringRef p_signal);
void ZVFilesExecLaunchApp(ZVExecContext &x_context, ZVNameRef p_application, ZVStringRef p_document);
void ZVFilesExecLaunchDocument(ZVExecContext &x_context, ZVStringRef p_document);
void ZVFilesExecLaunchUrl(ZVExecContext &x_context, ZVStringRef p_url);
// The percent-encoded form launch URL hands to the system ("file:" URLs unchanged).
bool ZVFilesEncodeLaunchUrl(ZVStringRef p_url, ZVStringRef &r_encoded);

void ZVFilesEvalShell(ZVExecContext &x_context, ZVStringRef p_command, ZVStringRef &r_output);
void ZVFilesEvalOpenProcesses(ZVExecContext &x_context, ZVStringRef &r_list);
void ZVFilesEvalOpenProcessIds(ZVExecContext &x_context, ZVStringRef &r_list);
void ZVFilesEvalProcessId(ZVExecContext &x_context, int32_t &r_pid);
void ZVFilesEvalThereIsAProcess(ZVExecContext &x_context, ZVStringRef p_name, bool &r_result);
void ZVFilesEvalThereIsNotAProcess(ZVExecContext &x_context, ZVStringRef p_name, bool &r_result);

// In the global property rows' form.
void ZVFilesGetHideConsoleWindows(ZVExecContext &x_context, void *p_target, bool &r_value);
void ZVFilesSetHideConsoleWindows(ZVExecContext &x_context, void *p_target, bool p_value);
void ZVFilesGetShellCommand(ZVExecContext &x_context, void *p_target, ZVStringRef &r_value);
void ZVFilesSetShellCommand(ZVExecContext &x_context, void *p_target, ZVStringRef p_value);
