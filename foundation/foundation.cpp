// Brings the foundation up and down in dependency order: each step may use what the earlier ones made.
#include "foundation/foundation.h"

#include "foundation/error_private.h"
#include "foundation/name_private.h"
#include "foundation/string_private.h"
#include "foundation/typeinfo_private.h"
#include "foundation/value_private.h"

bool ZVFoundationInitialize()
{
    return ZVValueInitialize() && ZVStringInitialize() && ZVNameInitialize() && ZVErrorInitialize() &&
           ZVTypeInfoInitialize();
}

void ZVFoundationFinalize()
{
    ZVTypeInfoFinalize();
    ZVErrorFinalize();
    ZVNameFinalize();
    ZVStringFinalize();
    ZVValueFinalize();
}
