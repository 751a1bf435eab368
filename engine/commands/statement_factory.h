// The statement factory: the statement class of every command id. The core's parser reaches it through the script
// tables seam (engine/script/script_tables.h), which ZVScriptTablesInstallSeams (script_tables_seams.h) installs.
#pragma once

#include <cstdint>

class ZVStatement;
class ZVExpression;

// The statement for a command id; null only when memory runs out.
ZVStatement *ZVStatementFactoryCreate(int16_t p_command);
