// Brings the foundation up and down in dependency order: each step may use what the earlier ones made.
#include "foundation/foundation.h"

#include "foundation/array_private.h"
#include "foundation/data_private.h"
#include "foundation/error_private.h"
#include "foundation/list_private.h"
#include "foundation/locale_private.h"
#include "foundation/name_private.h"
#include "foundation/number_private.h"
#include "foundation/proper_list_private.h"
#include "foundation/record_private.h"
#include "foundation/set_private.h"
#include "foundation/string_private.h"
#include "foundation/typeinfo_private.h"
#include "foundation/unicode_private.h"
#include "foundation/value_private.h"

bool ZVFoundationInitialize()
{
    return ZVUnicodeInitialize() && ZVValueInitialize() && ZVStringInitialize() && ZVNameInitialize() &&
           ZVErrorInitialize() && ZVTypeInfoInitialize() && ZVNumberInitialize() && ZVArrayInitialize() &&
           ZVListInitialize() && ZVSetInitialize() && ZVDataInitialize() && ZVRecordInitialize() &&
           ZVLocaleInitialize() && ZVProperListInitialize();
}

void ZVFoundationFinalize()
{
    ZVProperListFinalize();
    ZVLocaleFinalize();
    ZVRecordFinalize();
    ZVDataFinalize();
    ZVSetFinalize();
    ZVListFinalize();
    ZVArrayFinalize();
    ZVNumberFinalize();
    ZVTypeInfoFinalize();
    ZVErrorFinalize();
    ZVNameFinalize();
    ZVStringFinalize();
    ZVUnicodeFinalize();
    ZVValueFinalize();
}
