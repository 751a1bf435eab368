// The execution bodies of the control structures: one pass of a loop body, if, switch, the forms of repeat, try, throw and the statements that
// only set a status. They talk to their callers through the context's status alone.
#pragma once

#include <cstdint>

#include "engine/objects/exec_status.h"
#include "engine/script/statement_runner.h"
#include "foundation/value.h"

struct ZVLetterCondition;
class ZVCompiledBlock;
class ZVCompiledBody;
class ZVExecContext;
struct ZVCompiledFrame;
class ZVExpression;
class ZVStatement;
class ZVVarRef;

// Execution errors of the control structures.
enum : uint32_t
{
    kZVExecErrorIfCondition = 252,
    kZVExecErrorIfStatement = 253,
    kZVExecErrorLoopAbortKey = 488,
    kZVExecErrorRepeatCount = 489,
    kZVExecErrorLoopStatement = 490,
    kZVExecErrorLoopCondition = 491,
    kZVExecErrorRepeatBounds = 494,
    kZVExecErrorRepeatStep = 495,
    kZVExecErrorRepeatVariable = 496,
    kZVExecErrorReturnValue = 511,
    kZVExecErrorSwitchValue = 585,
    kZVExecErrorCaseValue = 586,
    kZVExecErrorSwitchStatement = 587,
    kZVExecErrorThrowValue = 592,
    kZVExecErrorRethrow = 603,
};

// The units of "repeat for each" (the ids of the unit words).
enum ZVRepeatUnit : uint32_t
{
    kZVRepeatUnitByte = 1,
    kZVRepeatUnitCharacter = 2,
    kZVRepeatUnitCodepoint = 3,
    kZVRepeatUnitCodeunit = 4,
    kZVRepeatUnitItem = 9,
    kZVRepeatUnitLine = 10,
    kZVRepeatUnitParagraph = 11,
    kZVRepeatUnitToken = 14,
    kZVRepeatUnitSentence = 15,
    kZVRepeatUnitWord = 16,
    kZVRepeatUnitTrueWord = 17,
    kZVRepeatUnitElement = 22,
    kZVRepeatUnitKey = 23,
};

// The statement runner itself (ZVExecStatements) is the core's: engine/script/statement_runner.h.

// One pass of a loop body; true when the loop must stop, with the loop's outcome in the context (exit
// repeat becomes normal).
bool ZVEngineExecLoopBody(ZVExecContext &x_context, ZVStatement *p_body, uint32_t p_line, uint32_t p_column);
inline bool ZVExecLoopBody(ZVExecContext &x_context, ZVStatement *p_body, uint32_t p_line, uint32_t p_column)
{
    return ZVEngineExecLoopBody(x_context, p_body, p_line, p_column);
}

// p_letter: the condition's letter form when it has one (ZVOperatorGetLetterCondition), else null.
void ZVEngineExecIf(ZVExecContext &x_context, ZVExpression *p_condition, ZVStatement *p_then, ZVStatement *p_else,
                    uint32_t p_line, uint32_t p_column, const ZVLetterCondition *p_letter = nullptr);
// The branch an if's condition chose (null when it was left out), run as ZVEngineExecIf runs it: a branch
// left out runs as the empty list does, only the nesting check.
inline void ZVEngineExecIfBranch(ZVExecContext &x_context, ZVStatement *p_branch)
{
    if (p_branch == nullptr)
    {
        x_context.SetStatus(x_context.ThrowIfStackExhausted() ? kZVExecStatusError : kZVExecStatusNormal);
        return;
    }
    x_context.SetStatus(ZVEngineExecStatements(x_context, p_branch, kZVExecErrorIfStatement));
}

// p_offsets[i] is the number of body statements before case i; p_default is -1 when there is no default.
void ZVEngineExecSwitch(ZVExecContext &x_context, ZVExpression *p_value, ZVExpression *const *p_cases,
                        const uint16_t *p_offsets, uint16_t p_count, int16_t p_default, ZVStatement *p_body,
                        uint32_t p_line, uint32_t p_column);

void ZVEngineExecRepeatForever(ZVExecContext &x_context, ZVStatement *p_body, uint32_t p_line, uint32_t p_column);
void ZVEngineExecRepeatTimes(ZVExecContext &x_context, ZVExpression *p_count, ZVStatement *p_body,
                             uint32_t p_line, uint32_t p_column);
void ZVEngineExecRepeatUntil(ZVExecContext &x_context, ZVExpression *p_condition, ZVStatement *p_body,
                             uint32_t p_line, uint32_t p_column);
void ZVEngineExecRepeatWhile(ZVExecContext &x_context, ZVExpression *p_condition, ZVStatement *p_body,
                             uint32_t p_line, uint32_t p_column);
// p_step null: p_default_step (+1 or -1, from "to" or "down to"). With x_compiled (the repeat node's), the
// body is compiled on the first run and runs compiled when it can (compiled_block.h).
void ZVEngineExecRepeatWith(ZVExecContext &x_context, ZVVarRef *p_variable, ZVExpression *p_start,
                            ZVExpression *p_end, ZVExpression *p_step, double p_default_step, ZVStatement *p_body,
                            uint32_t p_line, uint32_t p_column, ZVCompiledBody *x_compiled = nullptr);
// A repeat with nested in a compiled block: its body's compiled form runs with the block's frame.
void ZVEngineExecCompiledRepeatWith(ZVExecContext &x_context, ZVVarRef *p_variable, ZVExpression *p_start,
                                    ZVExpression *p_end, ZVExpression *p_step, double p_default_step,
                                    ZVStatement *p_body, const ZVCompiledBlock *p_compiled, ZVCompiledFrame &x_frame,
                                    uint32_t p_line, uint32_t p_column);
// With x_compiled (the repeat node's), the body of a loop over the keys of an array into a variable it stores
// directly is compiled on the first such run and runs compiled when it can.
void ZVEngineExecRepeatForEach(ZVExecContext &x_context, uint32_t p_unit, ZVVarRef *p_variable,
                               ZVExpression *p_container, ZVStatement *p_body, uint32_t p_line, uint32_t p_column,
                               ZVCompiledBody *x_compiled = nullptr);

// p_catch_variable may be null; so may every list.
void ZVEngineExecTry(ZVExecContext &x_context, ZVStatement *p_try, ZVStatement *p_catch, ZVVarRef *p_catch_variable,
                     ZVStatement *p_finally, uint32_t p_line, uint32_t p_column);
void ZVEngineExecThrow(ZVExecContext &x_context, ZVExpression *p_value);

// Exit to top sets the exit-to-top flag and leaves the status normal; every other status is set as given.
void ZVEngineExecExit(ZVExecContext &x_context, ZVExecStatus p_status);
void ZVEngineExecNextRepeat(ZVExecContext &x_context);
void ZVEngineExecBreak(ZVExecContext &x_context);
void ZVEngineExecPass(ZVExecContext &x_context);
void ZVEngineExecPassToTop(ZVExecContext &x_context);
