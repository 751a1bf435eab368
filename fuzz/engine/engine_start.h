// The part of engine start-up that the engine's fuzz targets share: the foundation, the object classes'
// seams, the engine's globals, the deleted-object pool and the name constants, a plain screen, no user
// interface. Any failure aborts: a target that cannot start has nothing to test.
#pragma once

#include <cstdlib>

#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/runtime/command_line.h"
#include "engine/runtime/screen.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/object_class_seams.h"
#include "foundation/foundation.h"

inline void ZVFuzzStartEngine()
{
    if (!ZVFoundationInitialize())
        abort();
    ZVObjectClassesInstallSeams();
    ZVEngineSetGlobalDefaults();
    if (!ZVDeletedObjectsInitialize() || !ZVNameConstantTableCreate())
        abort();
    g_engine.screen = new ZVScreen();
    ZVEngineSetNoUserInterface(true);
}
