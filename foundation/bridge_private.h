// The bridges' start and end. Foundation-internal.
#pragma once

#include "foundation/bridge.h"

// The Java error types (the Java object type is made later, by the Java module).
bool ZVJavaInitialize();
void ZVJavaFinalize();
// The object bridge's custom and foreign types.
bool ZVObjcInitialize();
void ZVObjcFinalize();
