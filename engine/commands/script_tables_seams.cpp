#include "engine/commands/script_tables_seams.h"

#include "engine/commands/statement_factory.h"
#include "engine/exec/functions/function_table.h"
#include "engine/exec/global_property_table.h"
#include "engine/script/script_tables.h"

namespace
{

constexpr ZVScriptTablesServices kScriptTables = {
    ZVStatementFactoryCreate,
    ZVFunctionTableCreate,
    ZVGlobalPropertyTableFind,
    ZVFunctionTableEvalModified,
};

} // namespace

void ZVScriptTablesInstallSeams()
{
    g_zv_script_tables_services.Install(kScriptTables);
}
