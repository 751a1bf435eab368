// The built-in function table: the node of every function id. The core's parser reaches it through the script tables
// seam (engine/script/script_tables.h).
#pragma once

#include <cstdint>

#include "engine/script/functions/function.h"

// The row of a table-driven id; null for ids with classes of their own or without a node.
const ZVFunctionRow *ZVFunctionFindRow(uint32_t p_id);
// The thunks of a row ZVFunctionFindRow gave.
const ZVFunctionThunks &ZVFunctionGetThunks(const ZVFunctionRow &p_row);
// The node of a built-in function id (1 to 280); null for ids that have none (the template words, 106, 182, 257).
ZVExpression *ZVFunctionCreate(uint32_t p_id);
// The node for any function id: ids without a keyword and the template words (which name objects through object
// references) go to the running mode, the others to ZVFunctionCreate.
ZVExpression *ZVFunctionTableCreate(uint32_t p_function);
// The modifier form of a built-in function other than the three clocks (date, time, the long files, the working
// screenRect, ...): the function id, the modifier (1 short to 8 working, plus 1000 or 2000), the derived id the parse
// gave, and the effective flag.
void ZVFunctionTableEvalModified(ZVExecContext &x_context, uint32_t p_function, uint32_t p_modifier,
                                 uint32_t p_property, bool p_effective, ZVExecValue &r_value);
