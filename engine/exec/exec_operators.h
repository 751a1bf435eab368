// The evaluation of the operator nodes: each evaluates its operands in order with the operator's error
// codes and stores the result only when the context's status stays normal. A null left operand of an
// arithmetic operator is a sign: the left value is 0.
#pragma once

#include <cstdint>

#include "engine/exec/exec_compare.h"
#include "engine/script/exec_context.h"
#include "engine/script/exec_value.h"
#include "engine/script/expression.h"
#include "engine/script/operator_services.h"

class ZVExecContext;
class ZVExpression;
class ZVOperator;

void ZVOperatorEvalArithmetic(ZVExecContext &x_context, uint32_t p_operator, ZVExpression *p_left,
                              ZVExpression *p_right, ZVExecValue &r_value);
void ZVOperatorEvalPower(ZVExecContext &x_context, ZVExpression *p_left, ZVExpression *p_right,
                         ZVExecValue &r_value);
void ZVOperatorEvalConcat(ZVExecContext &x_context, bool p_space, ZVExpression *p_left, ZVExpression *p_right,
                          ZVExecValue &r_value);
// Whether the node is a plain "&" or "&&" join of two operands.
bool ZVOperatorIsJoin(ZVExpression *p_node);
// The node as such a join, or null.
ZVOperator *ZVOperatorAsJoin(ZVExpression *p_node);
// Evaluates a join node (ZVOperatorIsJoin) as its own evaluation would, with the same order of work and
// errors. When the joined text is native it goes to the sink, without a string made of it (r_sunk, r_value
// empty); otherwise r_value holds the joined value (data, or a UTF-16 text) as the evaluation gives it.
void ZVOperatorEvalJoinToSink(ZVExecContext &x_context, ZVExpression *p_join, ZVJoinTextSink p_sink,
                              void *p_sink_context, ZVExecValue &r_value, bool &r_sunk);
// < <= >= > = <>.
void ZVOperatorEvalComparison(ZVExecContext &x_context, uint32_t p_operator, ZVExpression *p_left,
                              ZVExpression *p_right, ZVExecValue &r_value);
// A condition "a is b", "a = b", "a is not b" or "a <> b" decided where its operands are: both are texts
// at hand of one code unit each that compare by their units (ZVOperatorSingleUnitsEqual). True with r_true;
// false when that does not apply, nothing evaluated: the condition is then evaluated as usual.
bool ZVOperatorDecideConditionAtHand(ZVExecContext &x_context, ZVExpression *p_condition, bool &r_true);
// A condition "x is "a"", "x = "a"", "x is not "a"" or "x <> "a"" whose right operand is a literal of one
// letter (ZVLiteral::PeekSoleLetter), as a statement keeps it: its form is looked at once, and each run
// decides it as ZVOperatorDecideConditionAtHand would.
struct ZVLetterCondition
{
    // Null when the condition has any other form.
    ZVExpression *left = nullptr;
    // The literal's text (borrowed from it) and its letter.
    ZVValueRef letter_text = nullptr;
    unichar_t letter = 0;
    bool negated = false;
};
void ZVOperatorGetLetterCondition(ZVExpression *p_condition, ZVLetterCondition &r_condition);
// True with r_true when the condition is decided where its left operand is; false when it must be evaluated
// (nothing evaluated). Inline: it is the whole condition of a loop over characters.
inline bool ZVOperatorDecideLetterCondition(ZVExecContext &x_context, const ZVLetterCondition &p_condition,
                                            bool &r_true)
{
    // As ZVOperatorDecideConditionAtHand decides it: near the stack's end the general path reports the limit,
    // and the same string on both sides is left to it.
    if (x_context.IsStackNearlyExhausted())
        return false;
    ZVValueRef t_left_text = p_condition.left->PeekText(x_context);
    bool t_equal;
    if (t_left_text == nullptr || t_left_text == p_condition.letter_text ||
        !ZVOperatorUnitEqualsLetter(x_context, t_left_text, p_condition.letter, t_equal))
        return false;
    r_true = t_equal != p_condition.negated;
    return true;
}
// and, or (the right operand only when the left does not decide), not (right only).
void ZVOperatorEvalLogical(ZVExecContext &x_context, uint32_t p_operator, ZVExpression *p_left,
                           ZVExpression *p_right, ZVExecValue &r_value);
// contains, begins with, ends with; p_swapped for "is in" (the needle on the left), with its own codes.
void ZVOperatorEvalTextTest(ZVExecContext &x_context, uint32_t p_operator, bool p_swapped, ZVExpression *p_left,
                            ZVExpression *p_right, ZVExecValue &r_value);
void ZVOperatorEvalBits(ZVExecContext &x_context, uint32_t p_operator, ZVExpression *p_left,
                        ZVExpression *p_right, ZVExecValue &r_value);
// is a <type> with the type ids of the is-a table (the operand in the right slot).
void ZVOperatorEvalIsA(ZVExecContext &x_context, uint32_t p_type, bool p_negated, ZVExpression *p_operand,
                       ZVExecValue &r_value);

// is [not] among the keys (74), the bytes (71) or the text chunks (61 to 70) of.
void ZVOperatorEvalIsAmong(ZVExecContext &x_context, uint32_t p_chunk, bool p_negated, ZVExpression *p_left,
                           ZVExpression *p_right, ZVExecValue &r_value);

// is [not] strictly <type> (the strict type ids of operator.h; the operand in the right slot).
void ZVOperatorEvalIsStrictly(ZVExecContext &x_context, uint32_t p_type, bool p_negated, ZVExpression *p_operand,
                              ZVExecValue &r_value);
// is [not] among the keys of the clipboard property (118 dragdata, 123 clipboarddata, 736 to 739 the raw and
// full forms); the operand, a key name, in the right slot.
void ZVOperatorEvalIsAmongClipboardKeys(ZVExecContext &x_context, uint32_t p_property, bool p_negated,
                                        ZVExpression *p_operand, ZVExecValue &r_value);
// point is [not] within rectangle.
void ZVOperatorEvalIsWithin(ZVExecContext &x_context, bool p_negated, ZVExpression *p_left, ZVExpression *p_right,
                            ZVExecValue &r_value);
// there is [not] a <noun> (1 folder, 2 file, 3 process, 4 url; 0 for an object reference in p_operand).
// A "file:" or "binfile:" URL names a file, which must exist; other URLs go to the network layer.
void ZVOperatorEvalThereIs(ZVExecContext &x_context, uint32_t p_noun, bool p_negated, ZVExpression *p_operand,
                           ZVExecValue &r_value);
