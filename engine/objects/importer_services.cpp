/*
 * Supplies the importer seam's default, which reads nothing, nulls the result and reports an
 * error.
 */
#include "engine/objects/importer_services.h"

static ZVIOStatus DefaultImportStack(ZVStringRef, ZVSystemFileHandle *, ZVStack *&r_stack)
{
    r_stack = nullptr;
    return kZVIOStatusError;
}

static constexpr ZVImporterServices kDefaults = {
    DefaultImportStack,
};

constinit ZVSeam<ZVImporterServices> g_zv_importer_services("importer", kDefaults);
