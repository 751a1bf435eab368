// The node factories: new, empty nodes for the ids of the token tables, which the caller then asks to
// parse themselves.
#pragma once

#include <cstdint>

class ZVStatement;
class ZVExpression;

constexpr uint32_t kZVCommandIdCount = 136;
constexpr uint32_t kZVFunctionIdCount = 280;

// Command ids the parsers name.
enum : int16_t
{
    kZVCommandBreak = 7,
    kZVCommandBreakpoint = 8,
    kZVCommandConstant = 17,
    kZVCommandTagText = 35,
    kZVCommandGlobal = 46,
    kZVCommandIf = 52,
    kZVCommandLocal = 61,
    kZVCommandRedo = 89,
    kZVCommandRepeat = 94,
    kZVCommandHandlerKeyword = 106,
    kZVCommandSwitch = 120,
    kZVCommandTry = 124,
    kZVCommandUndo = 127,
};

// The statement for a command id; null only when memory runs out.
ZVStatement *ZVNewStatement(int16_t p_command);
// The node of a built-in function id; null for ids without a node class.
ZVExpression *ZVNewFunction(uint32_t p_function);
// The operator node with its rank; for 0 or an unknown id a plain operand-rank node.
ZVExpression *ZVNewOperator(uint32_t p_operator);

