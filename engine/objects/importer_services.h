// The importer of the foreign stack format. Until it lands no file is such a stack: status 2 (the caller
// then reports the file as no stack).
#pragma once

#include "engine/objects/engine_utilities.h"
#include "engine/objects/seam.h"
#include "foundation/value.h"

class ZVStack;
class ZVSystemFileHandle;

struct ZVImporterServices
{
    // Reads a stack of the foreign format from the stream; status 2 when the file is no such stack.
    ZVIOStatus (*import_stack)(ZVStringRef p_path, ZVSystemFileHandle *p_stream, ZVStack *&r_stack);
};

extern ZVSeam<ZVImporterServices> g_zv_importer_services;
