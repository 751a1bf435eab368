// The node factories: new, empty nodes for the ids of the token tables, which the caller then asks to
// parse themselves. Statements and built-in functions come from the exec layer's tables, reached through
// the script tables seam (script_tables.h); operators are the core's own.
#pragma once

#include <cstdint>

class ZVStatement;
class ZVExpression;

constexpr uint32_t kZVCommandIdCount = 136;
constexpr uint32_t kZVFunctionIdCount = 280;

// The statement for a command id; null only when memory runs out.
ZVStatement *ZVNewStatement(int16_t p_command);
// The node of a built-in function id; null for ids without a node class.
ZVExpression *ZVNewFunction(uint32_t p_function);
// The operator node with its rank; for 0 or an unknown id a plain operand-rank node.
ZVExpression *ZVNewOperator(uint32_t p_operator);
