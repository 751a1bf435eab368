// The import of a stack of the classic Mac stack program by a script ("import stack from file").
#pragma once

#include "foundation/value.h"

class ZVExecContext;

// Converts the file into a new stack among the main stacks and opens it; the import errors of
// exec_images.h when the file cannot be opened (262) or is no such stack (263).
void ZVInterfaceExecImportHyperCardStack(ZVExecContext &x_context, ZVStringRef p_path);
