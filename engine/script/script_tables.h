// The script tables: the places that name every class of a kind (the statement factory, the built-in function table,
// the global property table). They belong to the exec layer, which knows those classes; the core's parser and property
// references reach them through this seam, which the exec layer installs (ZVScriptTablesInstallSeams). The defaults
// answer as a core without commands: every command word makes a plain statement (which runs as an unknown command), no
// function word makes a node (a parse error), and no global property has a row.
#pragma once

#include <cstdint>

#include "engine/objects/seam.h"

class ZVExecContext;
class ZVExpression;
class ZVStatement;
struct ZVExecValue;
struct ZVPropertyInfo;

struct ZVScriptTablesServices
{
    // The statement for a command id; null only when memory runs out.
    ZVStatement *(*new_statement)(int16_t p_command);
    // The node of a built-in function id; null for ids without a node class.
    ZVExpression *(*new_function)(uint32_t p_function);
    // The global property row that serves a property in the form asked for; null when there is none.
    const ZVPropertyInfo *(*find_global_property)(uint32_t p_property, bool p_effective, bool p_array);
    // The modifier form of a built-in function ("the long date", "the detailed files").
    void (*eval_modified_function)(ZVExecContext &x_context, uint32_t p_function, uint32_t p_modifier,
                                   uint32_t p_property, bool p_effective, ZVExecValue &r_value);
};

extern ZVSeam<ZVScriptTablesServices> g_zv_script_tables_services;
