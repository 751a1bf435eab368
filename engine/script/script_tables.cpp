#include "engine/script/script_tables.h"

#include <new>

#include "engine/script/exec_context.h"
#include "engine/script/factories.h"
#include "engine/script/global_properties.h"
#include "engine/script/property_ref.h"
#include "engine/script/statement.h"

namespace
{

// No commands: the word parses as a statement of its own that runs as an unknown command.
ZVStatement *DefaultNewStatement(int16_t)
{
    return new (std::nothrow) ZVStatement();
}

// No function nodes: the parser reports the function word as an error.
ZVExpression *DefaultNewFunction(uint32_t)
{
    return nullptr;
}

// No global property rows: the property reference answers as for a property nobody has.
const ZVPropertyInfo *DefaultFindGlobalProperty(uint32_t, bool, bool)
{
    return nullptr;
}

// No function bodies: the modifier form fails like any body this build lacks.
void DefaultEvalModifiedFunction(ZVExecContext &x_context, uint32_t, uint32_t, uint32_t, bool, ZVExecValue &)
{
    x_context.SetStatus(kZVExecStatusError);
}

constexpr ZVScriptTablesServices kDefaults = {
    DefaultNewStatement,
    DefaultNewFunction,
    DefaultFindGlobalProperty,
    DefaultEvalModifiedFunction,
};

} // namespace

constinit ZVSeam<ZVScriptTablesServices> g_zv_script_tables_services("script tables", kDefaults);

ZVStatement *ZVNewStatement(int16_t p_command)
{
    return g_zv_script_tables_services->new_statement(p_command);
}

ZVExpression *ZVNewFunction(uint32_t p_function)
{
    return g_zv_script_tables_services->new_function(p_function);
}

const ZVPropertyInfo *ZVGlobalPropertyFind(uint32_t p_property, bool p_effective, bool p_array)
{
    return g_zv_script_tables_services->find_global_property(p_property, p_effective, p_array);
}

void ZVExecModifiedFunction(ZVExecContext &x_context, uint32_t p_function, uint32_t p_modifier, uint32_t p_property,
                            bool p_effective, ZVExecValue &r_value)
{
    g_zv_script_tables_services->eval_modified_function(x_context, p_function, p_modifier, p_property, p_effective,
                                                        r_value);
}
