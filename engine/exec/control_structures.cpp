/*
 * Carries out the control statements of a script: if, switch, the repeat forms, try, throw and the
 * statements that leave a block early. Control travels as a status in the execution context: a
 * statement such as break or next repeat merely sets it, the running statement list stops there,
 * and the enclosing switch, loop or try takes it up or hands it on. The loops share one
 * end-of-pass rule, ZVEngineEndLoopPass, whether the body runs from its statement tree or in
 * compiled form. Where a value, variable or condition is simple enough, a shortcut is tried first
 * and the general evaluation is the fallback. A try also works on the global error lists and the
 * global try depth, so its parts, its clearing of errors and its exits must keep their order.
 */
#include "engine/exec/control_structures.h"

#include "engine/exec/compiled_block.h"
#include "engine/exec/exec_operators.h"
#include "engine/exec/loop_pass.h"
#include "engine/objects/deferred_actions.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/legacy_helpers.h"
#include "engine/script/debugger.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/marked_text.h"
#include "engine/script/message_path.h"
#include "engine/script/operator.h"
#include "engine/script/script_hooks.h"
#include "engine/script/statement.h"
#include "engine/script/statement_runner.h"
#include "engine/script/var_ref.h"
#include "engine/script/variable.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/text_chunk.h"
#include "engine/runtime/screen.h"

namespace
{

// Only a condition of the equality operators' rank can be decided at hand: the rank sorts out any other
// without a call.
const uint32_t s_equality_rank = ZVOperatorGetRank(kZVOperatorEqual);

// The runner of a try's parts: like ZVEngineExecStatements, but a failure is handed back without a line of
// its own, because the try decides what becomes of the error. Inside a try the debugger is never offered
// the failure.
ZVExecStatus RunPart(ZVExecContext &x_context, ZVStatement *p_list)
{
    for (ZVStatement *t_statement = p_list; t_statement != nullptr; t_statement = t_statement->GetNext())
    {
        // The trace call comes before the statement runs. An abort may be under way when it
        // returns, so that is asked at once and the statement is then left undone.
        if (ZVDebugIsTracingOrBreakpointSet())
        {
            ZVDebugTrace(x_context, t_statement->GetLine(), t_statement->GetColumn());
            if (ZVEngineIsAborting())
                return kZVExecStatusNormal;
        }
        ZVExecStatus t_status = ZVStatementRunOne(x_context, t_statement);
        if (t_status == kZVExecStatusNormal)
        {
            // An abort is reported as a normal status, so a caller cannot tell it from a completed
            // part by the result and must ask ZVEngineIsAborting itself, as ZVEngineExecTry does
            // after each part it goes on from.
            if (ZVEngineIsAborting())
                return kZVExecStatusNormal;
            continue;
        }
        // Errors and control statuses both end the part at this statement. Telling them apart is
        // left to the caller.
        return t_status;
    }
    return kZVExecStatusNormal;
}

// The byte, element and key units never get this far in ZVEngineExecRepeatForEach, which finishes
// them in its switch before it asks for a chunk type. A unit without a case of its own is walked
// as characters.
ZVChunkType ChunkTypeOfUnit(uint32_t p_unit)
{
    switch (p_unit)
    {
    case kZVRepeatUnitCodepoint:
        return kZVChunkTypeCodepoint;
    case kZVRepeatUnitCodeunit:
        return kZVChunkTypeCodeunit;
    case kZVRepeatUnitItem:
        return kZVChunkTypeItem;
    case kZVRepeatUnitLine:
        return kZVChunkTypeLine;
    case kZVRepeatUnitParagraph:
        return kZVChunkTypeParagraph;
    case kZVRepeatUnitToken:
        return kZVChunkTypeToken;
    case kZVRepeatUnitSentence:
        return kZVChunkTypeSentence;
    case kZVRepeatUnitWord:
        return kZVChunkTypeWord;
    case kZVRepeatUnitTrueWord:
        return kZVChunkTypeTrueWord;
    default:
        // Characters, and the binary units, which have no text chunks of their own.
        return kZVChunkTypeCharacter;
    }
}

// Stores the value (not consumed) into the loop variable, then runs one pass; true when the loop stops.
// With p_direct (DirectLoopVariable) an unchanging string goes into that variable at once.
bool StoreAndPass(ZVExecContext &x_context, ZVVarRef *p_variable, ZVValueRef p_value, ZVStatement *p_body,
                  uint32_t p_line, uint32_t p_column, ZVVariable *p_direct = nullptr)
{
    // The type code must be tested before the cast, since p_value may be data or another kind of
    // value. A mutable string takes the general store below even when a direct variable was given.
    if (p_direct != nullptr && ZVValueGetTypeCode(p_value) == kZVValueTypeCodeString &&
        !ZVStringIsMutable(static_cast<ZVStringRef>(p_value)))
    {
        p_direct->ReplaceWithImmutableString(x_context, static_cast<ZVStringRef>(p_value));
        // The direct store returns no result, so the context's error state is the only sign that
        // it failed.
        if (x_context.HasError())
        {
            x_context.SetLineAndColumn(p_line, p_column);
            x_context.Throw(kZVExecErrorRepeatVariable);
            return true;
        }
        return ZVEngineExecLoopBody(x_context, p_body, p_line, p_column);
    }
    // The release of t_value follows the store whether or not it worked. The caller still holds
    // p_value and releases it where it owns it.
    ZVExecValue t_value = ZVExecValueMakeValueRef(p_value);
    bool t_stored = p_variable->SetExecValue(x_context, t_value, kZVVariableModeReplace) && !x_context.HasError();
    ZVExecValueRelease(t_value);
    if (!t_stored)
    {
        // The body of an earlier pass may have moved the context's position, so the loop's own
        // line and column are set again before the error is thrown.
        x_context.SetLineAndColumn(p_line, p_column);
        x_context.Throw(kZVExecErrorRepeatVariable);
        return true;
    }
    return ZVEngineExecLoopBody(x_context, p_body, p_line, p_column);
}

// The loop variable to store into directly: a handler local or a global named without subscripts, outside
// the debugger (the same variable object for the whole loop, as in "repeat with"); null for anything else.
ZVVariable *DirectLoopVariable(ZVExecContext &x_context, ZVVarRef *p_variable)
{
    // This is asked once before the passes, so the choice of store holds for the whole loop, even
    // if the body turns tracing on. A null result is no failure: StoreAndPass then stores through
    // the variable reference.
    if (p_variable->GetSubscriptCount() != 0 || p_variable->IsParameter() || p_variable->IsScriptLocal() ||
        ZVDebugIsTracingOrBreakpointSet())
        return nullptr;
    return p_variable->GetWholeVariable(x_context);
}

// The passes over the characters of a native text with a direct loop variable: each character is the
// shared one-character string a copy of it gives, stored as StoreAndPass stores an unchanging string.
void PassOverNativeChars(ZVExecContext &x_context, ZVVariable *p_variable, ZVStringRef p_text, ZVStatement *p_body,
                         uint32_t p_line, uint32_t p_column)
{
    // An unchanging text is read through its characters.
    uint32_t t_length = 0;
    const char_t *t_chars = nullptr;
    // The body runs between two reads, and a pointer into a mutable text might not outlive a
    // change to it, so such a text is read by index each time. The length is taken once in both
    // cases.
    if (ZVStringIsMutable(p_text))
        t_length = ZVStringGetLength(p_text);
    else
        t_chars = ZVStringGetNativeCharPtrAndLength(p_text, t_length);
    for (uint32_t i = 0; i < t_length; i++)
    {
        // The string is only borrowed, so nothing is released in this loop, unlike the loops that
        // make a new string for each pass.
        ZVStringRef t_char =
            ZVStringPeekNativeChar(t_chars != nullptr ? t_chars[i] : ZVStringGetNativeCharAtIndex(p_text, i));
        // A missing string sets the error status without throwing an error of the loop's own, as
        // the failed copies in ZVEngineExecRepeatForEach do.
        if (t_char == nullptr)
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        p_variable->ReplaceWithImmutableString(x_context, t_char);
        if (x_context.HasError())
        {
            x_context.SetLineAndColumn(p_line, p_column);
            x_context.Throw(kZVExecErrorRepeatVariable);
            return;
        }
        if (ZVEngineExecLoopBody(x_context, p_body, p_line, p_column))
            return;
    }
}

} // namespace

// Runs one pass and returns true when the loop must stop. The status of the body goes straight to
// ZVEngineEndLoopPass, which judges it. The reason for a stop stays in the context, so callers
// simply return or clean up without asking whether it was an exit or a failure.
bool ZVEngineExecLoopBody(ZVExecContext &x_context, ZVStatement *p_body, uint32_t p_line, uint32_t p_column)
{
    return ZVEngineEndLoopPass(x_context, ZVEngineExecStatements(x_context, p_body, kZVExecErrorLoopStatement), p_line,
                   p_column);
}

// Decides the condition by the cheapest means that applies, then runs one branch. The two
// shortcuts report whether they could decide, apart from the answer in t_true: an undecided
// condition is not a false one and goes to the full evaluation.
void ZVEngineExecIf(ZVExecContext &x_context, ZVExpression *p_condition, ZVStatement *p_then, ZVStatement *p_else,
                    uint32_t p_line, uint32_t p_column, const ZVLetterCondition *p_letter)
{
    // A letter form that cannot be decided at hand could not be by ZVOperatorDecideConditionAtHand either.
    bool t_true = false;
    bool t_decided = p_letter != nullptr ? ZVOperatorDecideLetterCondition(x_context, *p_letter, t_true)
                                         : p_condition->GetRank() == s_equality_rank &&
                                               ZVOperatorDecideConditionAtHand(x_context, p_condition, t_true);
    // When a shortcut has decided, the condition is not evaluated again. When the evaluation
    // fails, neither branch runs and the error stays in the context.
    if (!t_decided &&
        !x_context.EvalExprAsTrueWithRetry(p_condition, p_line, p_column, kZVExecErrorIfCondition, t_true))
        return;
    ZVEngineExecIfBranch(x_context, t_true ? p_then : p_else);
}

// Finds the first case whose text equals the switch value, then runs the body from that case's
// offset. Case expressions are evaluated in order and only up to the match, so later ones have no
// effect. An offset counts statements from p_body: with offsets 0 and 2, a match on the second
// case starts at the third statement.
void ZVEngineExecSwitch(ZVExecContext &x_context, ZVExpression *p_value, ZVExpression *const *p_cases,
                        const uint16_t *p_offsets, uint16_t p_count, int16_t p_default, ZVStatement *p_body,
                        uint32_t p_line, uint32_t p_column)
{
    ZVStringRef t_switch = nullptr;
    // Without a value the cases are compared with the text of kZVTrueString, so the first case
    // giving that text is taken. It is retained because the exits below release t_switch in either
    // form.
    if (p_value == nullptr)
        t_switch = ZVValueRetain(kZVTrueString);
    else
    {
        ZVValueRef t_value = nullptr;
        if (!x_context.EvalExprAsValueWithRetry(p_value, p_line, p_column, kZVExecErrorSwitchValue, t_value))
            return;
        // Both sides are compared as text and not as numbers: the strings "1" and "1.0" are
        // different cases.
        bool t_converted = x_context.ConvertToString(t_value, t_switch);
        ZVValueRelease(t_value);
        if (!t_converted)
        {
            x_context.Throw(kZVExecErrorSwitchValue);
            return;
        }
    }

    // The wider signed type holds both a negative default, which means that there is none, and the
    // full unsigned range of the offsets: 40000 would not fit the int16_t of p_default.
    int32_t t_offset = p_default;
    for (uint16_t i = 0; i < p_count; i++)
    {
        ZVValueRef t_value = nullptr;
        if (!x_context.EvalExprAsValueWithRetry(p_cases[i], p_line, p_column, kZVExecErrorCaseValue, t_value))
        {
            ZVValueRelease(t_switch);
            return;
        }
        ZVStringRef t_case = nullptr;
        bool t_converted = x_context.ConvertToString(t_value, t_case);
        ZVValueRelease(t_value);
        if (!t_converted)
        {
            ZVValueRelease(t_switch);
            x_context.Throw(kZVExecErrorCaseValue);
            return;
        }
        // The comparison options are read from the context for each case, so a case expression
        // that changes them affects its own comparison.
        bool t_match = ZVStringIsEqualTo(t_switch, t_case, x_context.GetStringComparisonOptions());
        ZVValueRelease(t_case);
        if (t_match)
        {
            t_offset = p_offsets[i];
            break;
        }
    }
    ZVValueRelease(t_switch);
    // No case matched and there is no default: the body is not run and the context's status is not
    // touched.
    if (t_offset < 0)
        return;

    // An offset beyond the end of the list leaves t_start null rather than walking past the last
    // statement.
    ZVStatement *t_start = p_body;
    for (int32_t i = 0; i < t_offset && t_start != nullptr; i++)
        t_start = t_start->GetNext();
    // The run goes on to the end of the list, so a case without a break falls through into the
    // statements of the next one.
    ZVExecStatus t_status = ZVEngineExecStatements(x_context, t_start, kZVExecErrorSwitchStatement);
    // Only the break status is used up here. Others, such as next repeat, are put back into the
    // context for the enclosing loop or handler.
    x_context.SetStatus(t_status == kZVExecStatusExitSwitch ? kZVExecStatusNormal : t_status);
}

// There is no condition to test, so the only way out is a pass after which ZVEngineExecLoopBody
// returns true.
void ZVEngineExecRepeatForever(ZVExecContext &x_context, ZVStatement *p_body, uint32_t p_line, uint32_t p_column)
{
    while (!ZVEngineExecLoopBody(x_context, p_body, p_line, p_column))
        ;
}

void ZVEngineExecRepeatTimes(ZVExecContext &x_context, ZVExpression *p_count, ZVStatement *p_body,
                             uint32_t p_line, uint32_t p_column)
{
    ZVValueRef t_value = nullptr;
    if (!x_context.EvalExprAsValueWithRetry(p_count, p_line, p_column, kZVExecErrorRepeatCount, t_value))
        return;
    int32_t t_count = 0;
    // The count is evaluated and converted once before the first pass, so the body cannot change
    // how many passes are made.
    bool t_converted = x_context.ConvertToInteger(t_value, t_count);
    ZVValueRelease(t_value);
    if (!t_converted)
    {
        x_context.SetLineAndColumn(p_line, p_column);
        x_context.Throw(kZVExecErrorRepeatCount);
        return;
    }
    // A count of 3 runs with 3, 2 and 1 left. Zero or a negative count makes no pass and is no
    // error.
    for (; t_count > 0; t_count--)
        if (ZVEngineExecLoopBody(x_context, p_body, p_line, p_column))
            return;
}

// Serves both the while and the until form: p_go_on_while is the answer that lets the loop
// continue. The condition is evaluated before each pass, so the body may not run at all: for an
// until loop whose condition is true at the start, t_true differs from false and the loop returns
// at once.
static void RepeatWhileCondition(ZVExecContext &x_context, ZVExpression *p_condition, bool p_go_on_while,
                                 ZVStatement *p_body, uint32_t p_line, uint32_t p_column)
{
    for (;;)
    {
        bool t_true = false;
        if (!x_context.EvalExprAsTrueWithRetry(p_condition, p_line, p_column, kZVExecErrorLoopCondition, t_true))
            return;
        if (t_true != p_go_on_while)
            return;
        if (ZVEngineExecLoopBody(x_context, p_body, p_line, p_column))
            return;
    }
}

void ZVEngineExecRepeatUntil(ZVExecContext &x_context, ZVExpression *p_condition, ZVStatement *p_body,
                             uint32_t p_line, uint32_t p_column)
{
    RepeatWhileCondition(x_context, p_condition, false, p_body, p_line, p_column);
}

void ZVEngineExecRepeatWhile(ZVExecContext &x_context, ZVExpression *p_condition, ZVStatement *p_body,
                             uint32_t p_line, uint32_t p_column)
{
    RepeatWhileCondition(x_context, p_condition, true, p_body, p_line, p_column);
}

// The with form, its body compiled (p_compiled and x_frame) or not (both null).
static void RepeatWith(ZVExecContext &x_context, ZVVarRef *p_variable, ZVExpression *p_start, ZVExpression *p_end,
                       ZVExpression *p_step, double p_default_step, ZVStatement *p_body,
                       const ZVCompiledBlock *p_compiled, ZVCompiledFrame *x_frame, uint32_t p_line,
                       uint32_t p_column)
{
    double t_step = p_default_step;
    if (p_step != nullptr)
    {
        if (!x_context.EvalExprAsDoubleWithRetry(p_step, p_line, p_column, kZVExecErrorRepeatStep, t_step))
            return;
        // A zero step would never reach the end.
        if (t_step == 0.0)
        {
            x_context.SetLineAndColumn(p_line, p_column);
            x_context.Throw(kZVExecErrorRepeatStep);
            return;
        }
    }
    double t_start = 0.0, t_end = 0.0;
    if (!x_context.EvalExprAsDoubleWithRetry(p_start, p_line, p_column, kZVExecErrorRepeatBounds, t_start))
        return;
    // The variable is first set one step before the start, because each pass begins by adding the
    // step. From 1 by 2 it is set to -1, and the first pass makes it 1.
    ZVExecValue t_first = ZVExecValueMakeDouble(t_start - t_step);
    if (!x_context.StoreIntoContainerWithRetry(p_variable, t_first, p_line, p_column, kZVExecErrorRepeatVariable))
        return;
    // The end is evaluated after the variable has been stored, so an end expression that uses the
    // loop variable sees start minus step. Moving this line up would change such loops.
    if (!x_context.EvalExprAsDoubleWithRetry(p_end, p_line, p_column, kZVExecErrorRepeatBounds, t_end))
        return;

    // A plain variable (no subscripts) outside the debugger is read and stored directly: the variable of
    // a running handler stays the same object for the whole loop.
    ZVVariable *t_direct = nullptr;
    // When a direct variable is not to be had, t_direct stays null and the slower passes at the
    // end do the same work through the variable reference.
    if (p_variable->GetSubscriptCount() == 0 && !ZVDebugIsTracingOrBreakpointSet())
        t_direct = p_variable->GetVariable(x_context);
    if (t_direct != nullptr)
    {
        // x_frame is used only where p_compiled is set, so the two must be given together or both
        // be null.
        if (p_compiled != nullptr)
            ZVCompiledRunRepeatWithPasses(x_context, t_direct, t_step, t_end, p_compiled, *x_frame, p_line, p_column);
        else
            ZVEngineRunRepeatWithPasses(x_context, t_direct, t_step, t_end, p_line, p_column, [&]() {
                return ZVEngineExecStatements(x_context, p_body, kZVExecErrorLoopStatement);
            });
        return;
    }

    // Each pass reads the variable, adds the step, tests the end, stores and runs the body. If the
    // body leaves 5 in the variable and the step is 1, the next value tried is 6, whatever the
    // pass had started with.
    for (;;)
    {
        // Read back every pass: the body may move the variable.
        double t_current = 0.0;
        if (!x_context.EvalExprAsDoubleWithRetry(p_variable, p_line, p_column, kZVExecErrorRepeatVariable,
                                                 t_current))
            return;
        // The test comes before the store, so when the loop runs out the variable keeps what the
        // last pass left in it, not the value that went beyond the end.
        if (ZVEngineRepeatPassesEnd(t_current + t_step, t_step, t_end))
            return;
        ZVExecValue t_next = ZVExecValueMakeDouble(t_current + t_step);
        if (!x_context.StoreIntoContainerWithRetry(p_variable, t_next, p_line, p_column, kZVExecErrorRepeatVariable))
            return;
        ZVExecStatus t_status = p_compiled != nullptr
                                    ? ZVCompiledBlockRun(x_context, p_compiled, *x_frame, kZVExecErrorLoopStatement)
                                    : ZVEngineExecStatements(x_context, p_body, kZVExecErrorLoopStatement);
        if (ZVEngineEndLoopPass(x_context, t_status, p_line, p_column))
            return;
    }
}

void ZVEngineExecRepeatWith(ZVExecContext &x_context, ZVVarRef *p_variable, ZVExpression *p_start,
                            ZVExpression *p_end, ZVExpression *p_step, double p_default_step, ZVStatement *p_body,
                            uint32_t p_line, uint32_t p_column, ZVCompiledBody *x_compiled)
{
    // A null block means that the body has to run from its statement tree, either because the
    // caller offers no compiled body or because Get returned none.
    const ZVCompiledBlock *t_compiled = x_compiled != nullptr ? x_compiled->Get(x_context, p_body) : nullptr;
    // Near the end of the stack the tree's body reports the limit where it always did.
    if (t_compiled == nullptr || !ZVCompiledHasStackRoom(x_context))
    {
        RepeatWith(x_context, p_variable, p_start, p_end, p_step, p_default_step, p_body, nullptr, nullptr, p_line,
                   p_column);
        return;
    }
    // The frame is a local of this call, so a nested or recursive run of the same loop works on a
    // frame of its own.
    ZVCompiledFrame t_frame;
    ZVCompiledFrameInit(t_frame, t_compiled);
    RepeatWith(x_context, p_variable, p_start, p_end, p_step, p_default_step, p_body, t_compiled, &t_frame, p_line,
               p_column);
}

// Entry for a caller that already has the compiled block and a frame for it. Unlike
// ZVEngineExecRepeatWith, it neither initialises the frame nor tests the room left on the stack:
// both must be done before the call.
void ZVEngineExecCompiledRepeatWith(ZVExecContext &x_context, ZVVarRef *p_variable, ZVExpression *p_start,
                                    ZVExpression *p_end, ZVExpression *p_step, double p_default_step,
                                    ZVStatement *p_body, const ZVCompiledBlock *p_compiled, ZVCompiledFrame &x_frame,
                                    uint32_t p_line, uint32_t p_column)
{
    RepeatWith(x_context, p_variable, p_start, p_end, p_step, p_default_step, p_body, p_compiled, &x_frame, p_line,
               p_column);
}

// Evaluates the container, converts it to what the unit walks over (data, an array or text) and
// runs one pass for each piece. Each branch releases t_value right after its conversion and from
// then on owns only the converted value, so a stop inside a loop must break to the release below
// it and not return.
void ZVEngineExecRepeatForEach(ZVExecContext &x_context, uint32_t p_unit, ZVVarRef *p_variable,
                               ZVExpression *p_container, ZVStatement *p_body, uint32_t p_line, uint32_t p_column,
                               ZVCompiledBody *x_compiled)
{
    // The container is read once: changes the body makes to it do not change the passes.
    ZVValueRef t_value = nullptr;
    if (!x_context.EvalExprAsValueWithRetry(p_container, p_line, p_column, kZVExecErrorRepeatCount, t_value))
        return;

    switch (p_unit)
    {
    case kZVRepeatUnitByte:
    {
        ZVDataRef t_data = nullptr;
        bool t_converted = x_context.ConvertToData(t_value, t_data);
        ZVValueRelease(t_value);
        if (!t_converted)
        {
            x_context.Throw(kZVExecErrorRepeatCount);
            return;
        }
        // Each byte becomes a data value of length 1. As it is not a string, StoreAndPass is
        // called without a direct variable.
        uint32_t t_length = ZVDataGetLength(t_data);
        for (uint32_t i = 0; i < t_length; i++)
        {
            ZVDataRef t_byte = nullptr;
            if (!ZVDataCreateWithBytes(ZVDataGetBytePtr(t_data) + i, 1, t_byte))
            {
                x_context.SetStatus(kZVExecStatusError);
                break;
            }
            bool t_stop = StoreAndPass(x_context, p_variable, t_byte, p_body, p_line, p_column);
            ZVValueRelease(t_byte);
            if (t_stop)
                break;
        }
        ZVValueRelease(t_data);
        return;
    }
    case kZVRepeatUnitElement:
    case kZVRepeatUnitKey:
    {
        ZVArrayRef t_array = nullptr;
        // A failed conversion is no error for these units, unlike the byte and text units, which
        // throw. The status is set back to normal so that nothing of the failed conversion stops
        // the script.
        bool t_converted = x_context.ConvertToArray(t_value, t_array);
        ZVValueRelease(t_value);
        if (!t_converted)
        {
            // Anything that is not an array iterates as the empty array.
            x_context.SetStatus(kZVExecStatusNormal);
            return;
        }
        int32_t t_first = 0;
        // When the array's keys form a run of indexes, its elements are visited in index order.
        // Other arrays, and the key unit in every case, follow the order of ZVArrayIterate.
        if (p_unit == kZVRepeatUnitElement && ZVArrayIsIndexRun(t_array, t_first))
        {
            ZVValueRef t_element = nullptr;
            // The first index that is not found ends the loop: a run of 3, 4 and 5 starts at 3 and
            // stops when 6 is fetched. The counter is 64 bits wide so that stepping past INT32_MAX
            // ends the loop instead of overflowing.
            for (int64_t i = t_first; i <= INT32_MAX && ZVArrayFetchValueAtIndex(t_array, int32_t(i), t_element);
                 i++)
                if (StoreAndPass(x_context, p_variable, t_element, p_body, p_line, p_column))
                    break;
        }
        else
        {
            uint32_t t_position = 0;
            ZVNameRef t_key = nullptr;
            ZVValueRef t_element = nullptr;
            // Only keys are offered the direct store. Elements may be values of other kinds and go
            // through StoreAndPass in the general way.
            ZVVariable *t_direct = p_unit == kZVRepeatUnitKey ? DirectLoopVariable(x_context, p_variable) : nullptr;
            if (t_direct != nullptr)
            {
                const ZVCompiledBlock *t_compiled =
                    x_compiled != nullptr ? x_compiled->Get(x_context, p_body) : nullptr;
                // Near the end of the stack the tree's body reports the limit where it always did.
                if (t_compiled != nullptr && ZVCompiledHasStackRoom(x_context))
                {
                    ZVCompiledFrame t_frame;
                    ZVCompiledFrameInit(t_frame, t_compiled);
                    // The compiled passes work on t_array, which is still owned here and is
                    // released once they are done, however they ended.
                    ZVCompiledRunForEachKeyPasses(x_context, t_direct, t_array, t_compiled, t_frame, p_line,
                                                  p_column);
                    ZVValueRelease(t_array);
                    return;
                }
                // Each key goes into the variable as it is: no exec value is made for it.
                while (ZVArrayIterate(t_array, t_position, t_key, t_element))
                {
                    // A false result means that the key could not be stored. The loop then stops
                    // before the body runs with an old key.
                    if (!ZVEngineSetLoopKey(x_context, t_direct, t_key, p_line, p_column))
                        break;
                    if (ZVEngineExecLoopBody(x_context, p_body, p_line, p_column))
                        break;
                }
                ZVValueRelease(t_array);
                return;
            }
            // Key and element are borrowed from the array, which stays held until the loop is
            // over, so neither is released in a pass.
            while (ZVArrayIterate(t_array, t_position, t_key, t_element))
                if (StoreAndPass(x_context, p_variable, p_unit == kZVRepeatUnitKey ? ZVValueRef(t_key) : t_element,
                                 p_body, p_line, p_column))
                    break;
        }
        ZVValueRelease(t_array);
        return;
    }
    default:
        break;
    }

    ZVStringRef t_text = nullptr;
    bool t_converted = x_context.ConvertToString(t_value, t_text);
    ZVValueRelease(t_value);
    if (!t_converted)
    {
        x_context.Throw(kZVExecErrorRepeatCount);
        return;
    }
    // Characters of a text of one unit per character are its units: taken by offset, without an iterator.
    if (ChunkTypeOfUnit(p_unit) == kZVChunkTypeCharacter &&
        ZVChunkTypeForString(t_text, kZVTextChunkTypeCharacter) == kZVTextChunkTypeCodeunit)
    {
        uint32_t t_length = ZVStringGetLength(t_text);
        // The direct variable is still of use when the text is not native: it is passed to
        // StoreAndPass below, which checks each copied character itself.
        ZVVariable *t_direct = DirectLoopVariable(x_context, p_variable);
        if (t_direct != nullptr && ZVStringIsNative(t_text))
        {
            PassOverNativeChars(x_context, t_direct, t_text, p_body, p_line, p_column);
            ZVValueRelease(t_text);
            return;
        }
        for (uint32_t i = 0; i < t_length; i++)
        {
            ZVStringRef t_char = nullptr;
            // A failed copy breaks instead of returning, so that the text is still released below.
            if (!ZVStringCopySubstring(t_text, ZVRangeMake(i, 1), t_char))
            {
                x_context.SetStatus(kZVExecStatusError);
                break;
            }
            bool t_stop = StoreAndPass(x_context, p_variable, t_char, p_body, p_line, p_column, t_direct);
            ZVValueRelease(t_char);
            if (t_stop)
                break;
        }
        ZVValueRelease(t_text);
        return;
    }
    // The other units, and characters that may take more than one unit, need an iterator to find
    // where each chunk begins and ends.
    ZVTextChunkIterator *t_iterator = ZVExecCreateChunkIterator(x_context, t_text, ChunkTypeOfUnit(p_unit));
    if (t_iterator == nullptr)
    {
        ZVValueRelease(t_text);
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVVariable *t_direct = DirectLoopVariable(x_context, p_variable);
    while (ZVExecChunkIteratorNext(x_context, t_iterator))
    {
        ZVStringRef t_chunk = nullptr;
        // The iterator gives only a range. The chunk is copied from t_text, which this method
        // holds, so the body cannot disturb the walk by changing the container.
        if (!ZVStringCopySubstring(t_text, t_iterator->GetRange(), t_chunk))
        {
            x_context.SetStatus(kZVExecStatusError);
            break;
        }
        bool t_stop = StoreAndPass(x_context, p_variable, t_chunk, p_body, p_line, p_column, t_direct);
        ZVValueRelease(t_chunk);
        if (t_stop)
            break;
    }
    // The iterator is deleted first, while the text it walks over is still held.
    delete t_iterator;
    ZVValueRelease(t_text);
}

// Runs the try-part, the catch-part after a failure, and then the finally-part, keeping in
// t_outcome the status to hand on. For example, a next repeat in the try-part is remembered, the
// finally-part runs, and if that ends normally the enclosing loop receives the next repeat.
void ZVEngineExecTry(ZVExecContext &x_context, ZVStatement *p_try, ZVStatement *p_catch, ZVVarRef *p_catch_variable,
                     ZVStatement *p_finally, uint32_t p_line, uint32_t p_column)
{
    // While the depth is above 0 failures are not offered to the debugger; every way out lowers it.
    g_exec_try_depth++;
    // The last step on each path: it overwrites whatever status the parts left in the context, so
    // nothing that may set a status should follow it.
    auto t_leave = [&](ZVExecStatus p_status) {
        g_exec_try_depth--;
        x_context.SetStatus(p_status);
    };

    ZVExecStatus t_outcome = kZVExecStatusNormal;
    ZVExecStatus t_status = RunPart(x_context, p_try);
    // The abort must be asked for before the status is looked at, because RunPart reports it as
    // normal. The finally-part is still started, but while the abort stays set RunPart gets no
    // further than its first statement, and its result is not used.
    if (ZVEngineIsAborting())
    {
        RunPart(x_context, p_finally);
        t_leave(kZVExecStatusNormal);
        return;
    }
    if (t_status == kZVExecStatusError)
    {
        if (p_catch_variable != nullptr)
        {
            ZVStringRef t_text = nullptr;
            // The text has to be copied before the lists are cleared below, or the catch variable
            // would receive nothing of the error.
            if (g_exec_errors.CopyAsString(t_text))
            {
                ZVExecValue t_value = ZVExecValueMakeString(t_text);
                p_catch_variable->SetExecValue(x_context, t_value, kZVVariableModeReplace);
                ZVExecValueRelease(t_value);
                ZVValueRelease(t_text);
            }
            // This also drops a failure to store the text: the catch-part runs all the same.
            x_context.SetStatus(kZVExecStatusNormal);
        }
        g_exec_errors.Clear();
        g_parse_errors.Clear();
        // Without a catch-part the error ends here: the lists are already empty and t_outcome is
        // still normal.
        if (p_catch != nullptr)
        {
            t_status = RunPart(x_context, p_catch);
            if (ZVEngineIsAborting())
            {
                g_exec_errors.Clear();
                t_leave(kZVExecStatusNormal);
                return;
            }
            // A new failure in the catch-part leaves at once, without the finally-part. Its errors
            // stay in the list for whoever handles the status.
            if (t_status == kZVExecStatusError)
            {
                t_leave(kZVExecStatusError);
                return;
            }
            if (t_status == kZVExecStatusPass)
            {
                // Rethrow: what the catch variable holds now becomes the error text, with the try's own line.
                ZVStringRef t_text = nullptr;
                if (p_catch_variable != nullptr)
                {
                    // The variable is evaluated anew, so a text that the catch-part has changed is
                    // the one thrown on. A failed evaluation is forgotten by the status reset
                    // below.
                    ZVExecValue t_value = ZVExecValueMakeNone();
                    p_catch_variable->Eval(x_context, t_value);
                    if (!x_context.HasError())
                        ZVExecValueConvertCopy(x_context, t_value, kZVExecValueTypeStringRef, &t_text);
                    ZVExecValueRelease(t_value);
                    x_context.SetStatus(kZVExecStatusNormal);
                }
                // Without a catch variable, or when its value gives no string, t_text is still
                // null and the rethrown error has an empty message.
                g_exec_errors.SetMessage(t_text != nullptr ? t_text : kZVEmptyString, false);
                ZVValueRelease(t_text);
                g_exec_errors.Add(uint16_t(kZVExecErrorRethrow), p_line, p_column);
                // The rethrow is only remembered, so the finally-part still runs, unlike after a
                // new failure in the catch-part.
                t_outcome = kZVExecStatusError;
            }
            else if (t_status == kZVExecStatusNormal)
                g_exec_errors.Clear();
            else
                t_outcome = t_status;
        }
    }
    else if (t_status == kZVExecStatusNormal)
        g_exec_errors.Clear();
    else
        t_outcome = t_status;

    t_status = RunPart(x_context, p_finally);
    // A failure in the finally-part takes the place of the remembered outcome, and the error list
    // is kept for it.
    if (t_status == kZVExecStatusError)
    {
        t_leave(kZVExecStatusError);
        return;
    }
    if (t_status != kZVExecStatusNormal || ZVEngineIsAborting())
    {
        // A control status in the finally-part drops both its own status and the remembered one.
        g_exec_errors.Clear();
        t_leave(kZVExecStatusNormal);
        return;
    }
    // The finally-part ended normally, so the try ends as its earlier parts decided: normally,
    // with a control status or with the rethrown error.
    t_leave(t_outcome);
}

void ZVEngineExecThrow(ZVExecContext &x_context, ZVExpression *p_value)
{
    ZVStringRef t_text = nullptr;
    // If the value cannot be evaluated to a string, that failure is the error the script gets and
    // nothing is thrown on top of it.
    if (!x_context.EvalExprAsString(p_value, kZVExecErrorThrowValue, t_text))
        return;
    x_context.UserThrow(t_text);
    ZVValueRelease(t_text);
}

void ZVEngineExecExit(ZVExecContext &x_context, ZVExecStatus p_status)
{
    // Leaving all handlers is signalled by the exit-to-top flag and not by a status: the status is
    // set to normal. The other kinds of exit travel as the status given.
    if (p_status == kZVExecStatusExitAllHandlers)
    {
        ZVEngineSetExitToTop(true);
        x_context.SetStatus(kZVExecStatusNormal);
        return;
    }
    x_context.SetStatus(p_status);
}

// Sets the status only. The statement list of the body stops on it, and ZVEngineEndLoopPass judges
// it at the end of the pass.
void ZVEngineExecNextRepeat(ZVExecContext &x_context)
{
    x_context.SetStatus(kZVExecStatusNextRepeat);
}

// ZVEngineExecSwitch turns this status back to normal, so it ends the switch and does not reach
// the loop or handler around it.
void ZVEngineExecBreak(ZVExecContext &x_context)
{
    x_context.SetStatus(kZVExecStatusExitSwitch);
}

// Directly in a catch-part this status means a rethrow to ZVEngineExecTry. From a try-part it is
// an ordinary control status, handed on after the finally-part.
void ZVEngineExecPass(ZVExecContext &x_context)
{
    x_context.SetStatus(kZVExecStatusPass);
}

// ZVEngineExecTry has no special case for this status, so even in a catch-part it is remembered
// and handed on instead of rethrowing the error.
void ZVEngineExecPassToTop(ZVExecContext &x_context)
{
    x_context.SetStatus(kZVExecStatusPassAll);
}
