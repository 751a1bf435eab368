// The import of a stack of the classic Mac stack program by a script ("import stack from file").
#pragma once

#include "foundation/value.h"

class ZVExecContext;

// The file could not be opened; the file is no such stack or is damaged.
constexpr uint32_t kZVExecErrorImportCantOpen = 262;
constexpr uint32_t kZVExecErrorImportFailed = 263;

// Converts the file into a new stack among the main stacks and opens it.
void ZVInterfaceExecImportHyperCardStack(ZVExecContext &x_context, ZVStringRef p_path);
