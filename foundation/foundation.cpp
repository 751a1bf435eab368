// Brings the foundation up and down in dependency order: each step may use what the earlier ones made.
#include "foundation/foundation.h"

#include "foundation/array_private.h"
#include "foundation/bridge_private.h"
#include "foundation/data_private.h"
#include "foundation/error_private.h"
#include "foundation/foreign_private.h"
#include "foundation/javascript_object.h"
#include "foundation/list_private.h"
#include "foundation/locale_private.h"
#include "foundation/memory_private.h"
#include "foundation/name_private.h"
#include "foundation/number_private.h"
#include "foundation/proper_list_private.h"
#include "foundation/record_private.h"
#include "foundation/set_private.h"
#include "foundation/stream_private.h"
#include "foundation/string_private.h"
#include "foundation/typeinfo_private.h"
#include "foundation/unicode_private.h"
#include "foundation/value_private.h"

bool ZVFoundationInitialize()
{
    return ZVMemoryInitialize() && ZVUnicodeInitialize() && ZVValueInitialize() && ZVStringInitialize() &&
           ZVNameInitialize() && ZVErrorInitialize() && ZVTypeInfoInitialize() && ZVForeignInitialize() && ZVNumberInitialize() &&
           ZVArrayInitialize() && ZVListInitialize() && ZVSetInitialize() && ZVDataInitialize() &&
           ZVRecordInitialize() && ZVLocaleInitialize() && ZVProperListInitialize() && ZVStreamInitialize() &&
           ZVJavaInitialize() && ZVObjcInitialize();
}

void ZVFoundationFinalize()
{
    // The bridges go first, the reverse of their start: their types hold names and strings, which must
    // still exist when the types are released.
    // The JavaScript object type exists only once a reference was made.
    ZVJSObjectFinalizeType();
    ZVObjcFinalize();
    ZVJavaFinalize();
    ZVStreamFinalize();
    ZVProperListFinalize();
    ZVLocaleFinalize();
    ZVRecordFinalize();
    ZVDataFinalize();
    ZVSetFinalize();
    ZVListFinalize();
    ZVArrayFinalize();
    ZVNumberFinalize();
    ZVForeignFinalize();
    ZVTypeInfoFinalize();
    ZVErrorFinalize();
    ZVNameFinalize();
    ZVStringFinalize();
    ZVUnicodeFinalize();
    ZVValueFinalize();
}
