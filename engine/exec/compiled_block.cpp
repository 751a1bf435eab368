#include "engine/exec/compiled_block.h"
#include "engine/exec/compiled_handler.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/commands/arithmetic_statements.h"
#include "engine/commands/container_statements.h"
#include "engine/commands/if_statement.h"
#include "engine/commands/put_statement.h"
#include "engine/commands/repeat_statement.h"
#include "engine/exec/control_structures.h"
#include "engine/exec/ready_numbers.h"
#include "engine/exec/whole_numbers.h"
#include "engine/exec/exec_compare.h"
#include "engine/exec/exec_operators.h"
#include "engine/exec/exec_put.h"
#include "engine/exec/loop_pass.h"
#include "engine/objects/deferred_actions.h"
#include "engine/objects/engine_utilities.h"
#include "engine/script/chunk.h"
#include "engine/script/debugger.h"
#include "engine/script/exec_context.h"
#include "engine/script/handler_call.h"
#include "engine/script/literal.h"
#include "engine/script/message_path.h"
#include "engine/script/operator.h"
#include "engine/script/recursion.h"
#include "engine/script/statement_runner.h"
#include "engine/script/var_ref.h"
#include "engine/script/variable.h"
#include "foundation/array.h"
#include "foundation/name.h"
#include "foundation/number.h"

namespace
{

// A number program runs on an accumulator, with a small stack for the left operands waiting on a right
// operand that is not a leaf. An operand that is a leaf (a constant, a variable, a literal whose number was
// not known when the block was compiled) is read by the operation itself.
enum Form : uint8_t
{
    // accumulator = leaf
    kFormLoad,
    // push the accumulator
    kFormPush,
    // accumulator = accumulator <op> leaf
    kFormRight,
    // accumulator = leaf <op> accumulator
    kFormLeft,
    // accumulator = popped <op> accumulator
    kFormPopped,
    // accumulator = leaf <op> leaf: a load and the operation on it in one step (see Pair)
    kFormPair,
    // the end of the program
    kFormDone,
    // a pass program's store of the accumulator into the put's destination (see PassProgramOf); with the
    // operation minus, the last store, which ends the program
    kFormStore,
};

enum Leaf : uint8_t
{
    kLeafConstant,
    kLeafVariable,
    // Asked each time, as the tree asks.
    kLeafLiteral,
    // A function call made at once when its handler's compiled body allows (ZVFunctionCall::EvalCalledReal):
    // one per statement, so that its effect is the statement's only one whatever order the leaves are read in;
    // only loaded into the accumulator.
    kLeafCall,
};

enum Operation : uint8_t
{
    kOperationPlus,
    kOperationMinus,
    kOperationTimes,
    kOperationOver,
    kOperationDiv,
    kOperationMod,
    // mod by a constant whole number the remainder can work out exactly on integers (made by Copy only)
    kOperationModWhole,
};

// The two leaves of a pair, in the leaf's place of the code: a variable and a constant are what a
// statement worth compiling mostly combines (i * 3, n - 1, a + b).
enum Pair : uint8_t
{
    kPairVariableConstant,
    kPairConstantVariable,
    kPairVariableVariable,
};

constexpr uint32_t kOperationCount = 7;
constexpr uint32_t kLeafCount = 4;
constexpr uint32_t kFormCount = 8;
// Every code fits the op's byte.
static_assert(kFormCount * kLeafCount * kOperationCount <= 256);

// The one switch value of an op: its form, leaf and operation together, so that each case is straight code.
constexpr uint8_t CodeOf(Form p_form, Leaf p_leaf, Operation p_operation)
{
    return uint8_t((uint32_t(p_form) * kLeafCount + uint32_t(p_leaf)) * kOperationCount + uint32_t(p_operation));
}

struct Op
{
    Form form;
    Leaf leaf;
    Operation operation;
    uint8_t slot;
    uint8_t code;
    // A pair's second variable; a store's step.
    uint8_t other_slot = 0;
    // A remainder by a whole constant: the reciprocal of the divisor (see RemainderByWhole).
    double inverse = 0.0;
    union
    {
        double constant;
        ZVExpression *node;
        // A store's statement.
        struct
        {
            uint32_t line;
            uint32_t column;
        } position;
    };
};

// A step of the form that reads no operand of its own: its leaf is the constant 0 (a load of 0 stands in
// for a missing left side, a push only moves the accumulator).
Op OperandFreeOp(Form p_form)
{
    Op t_op;
    t_op.form = p_form;
    t_op.leaf = kLeafConstant;
    t_op.operation = kOperationPlus;
    t_op.slot = 0;
    t_op.constant = 0.0;
    return t_op;
}

// Bounds of one number program. An expression beyond them runs through its node: the ready-number walk of
// the tree goes 64 operators deep, far more than a statement worth compiling holds.
constexpr uint32_t kMostOps = 32;
constexpr uint32_t kMostStack = 8;
constexpr uint32_t kMostExpressionDepth = 16;
// Compiled blocks nested in one another (if inside repeat inside if ...); deeper ones run through the tree.
constexpr uint32_t kMostBlockDepth = 8;

enum StepKind : uint8_t
{
    kStepNode,
    kStepPut,
    kStepArithmetic,
    kStepIf,
    kStepRepeatWith,
    // A command call taken straight to its handler's compiled body when the call allows
    // (ZVCompiledCallRun); it does not count as compiled: a body of calls alone stays on the tree.
    kStepCall,
    // put <variable> into <array>[<variable>], and delete variable <array>[<variable>]: one element of an
    // array the variable alone holds, under a whole-number index, stored or removed as the element store
    // and removal of the tree do it (see RunElement).
    kStepElementPut,
    kStepElementDelete,
    // add, subtract, multiply or divide of <array>[<variable>] into a whole variable: the element read as
    // the element's ready number is read (see ReadElement), the rest as kStepArithmetic.
    kStepElementArithmetic,
    // put <variable> into <array>[<literal> & <variable>] (or &&): the same store under the key made from the
    // literal's text and the number of the second variable, as the tree's put makes it
    // (ZVEngineMakeJoinedElementKey); key_slot is the second variable's.
    kStepJoinedElementPut,
    // The two element puts with arithmetic as the value (first: its program, without a call): the number
    // the tree's walk works out, stored as theirs is.
    kStepElementPutNumber,
    kStepJoinedElementPutNumber,
    // put <literal text> after <variable>: the literal's native text onto the variable's own native text, in
    // place, as the tree's put appends it (ZVVariable::AppendNativeChars); a variable holding anything else
    // runs the statement through its node.
    kStepAppendText,
    // put <arithmetic> after <variable> (first: its program, without a call), or put <variable> after
    // <variable> when the first holds a plain number: the number's text under the numberFormat appended as
    // the tree's put appends it (ZVEngineExecPutIntoVariable); any other value runs through the node.
    kStepAppendNumber,
};

constexpr uint8_t kNoArray = 0xFF;

struct Step
{
    StepKind kind = kStepNode;
    // Arithmetic: the statement's operator id; if: the comparison's (0 when the condition runs through its
    // node).
    uint8_t operation = 0;
    // The destination of put and arithmetic.
    uint8_t slot = 0;
    uint8_t first_count = 0;
    uint8_t second_count = 0;
    ZVStatement *statement = nullptr;
    // Put: the value; arithmetic: the operand; if: the left side of the comparison.
    Op *first = nullptr;
    // If: the right side.
    Op *second = nullptr;
    // If: then and else; repeat: the body.
    ZVCompiledBlock *blocks[2] = {nullptr, nullptr};
    // An element step's array reference (its one subscript is the variable of key_slot; a put's value is the
    // variable of slot).
    ZVVarRef *element = nullptr;
    uint8_t key_slot = 0;
    // An append of a variable's number: that variable's slot.
    uint8_t value_slot = 0;
    // A joined element put: the literal's text of the key; an append: the text appended (borrowed from the
    // literal either way).
    const char_t *literal_chars = nullptr;
    uint32_t literal_length = 0;
    // An element step's place for its array's variable in the frame (ZVCompiledFrame::arrays), or kNoArray.
    uint8_t array = kNoArray;
};

// An op of a pass program in the whole-number lane (see "Whole numbers" below): the same code as its op,
// its constant as an integer, and a remainder's divisor made ready.
struct WholeOp
{
    uint8_t code;
    uint8_t slot;
    uint8_t other_slot;
    int64_t constant;
    ZVWholeDivisor divisor;
};

// A div by a whole constant in the whole-number lane, through a multiplier: codes no op of a whole program
// has otherwise (a literal leaf, a fourth kind of pair).
constexpr uint8_t kWholeCodeDivRight = CodeOf(kFormRight, kLeafLiteral, kOperationDiv);
constexpr uint8_t kWholeCodeDivPair = CodeOf(kFormPair, kLeafCall, kOperationDiv);

// A pass program every op of which the whole-number lane can do, op for op.
struct WholeProgram
{
    WholeOp *ops = nullptr;
    // The slots the program reads.
    uint32_t reads = 0;
    // The last statement's place, which the pass program leaves as the current one.
    uint32_t line = 0;
    uint32_t column = 0;
    ~WholeProgram() { delete[] ops; }
};

} // namespace

class ZVCompiledBlock
{
  public:
    ~ZVCompiledBlock()
    {
        for (uint32_t i = 0; i < count; i++)
        {
            delete[] steps[i].first;
            delete[] steps[i].second;
            delete steps[i].blocks[0];
            delete steps[i].blocks[1];
        }
        delete[] steps;
        delete[] pass_program;
        delete whole_program;
    }

    Step *steps = nullptr;
    uint32_t count = 0;
    // Steps with a compiled form, here and in the blocks nested in them.
    uint32_t compiled = 0;
    // When every step is a compiled put: their programs one after the other, each followed by the store of
    // its number, for the passes in registers (null otherwise).
    Op *pass_program = nullptr;
    // The slots the pass program stores into.
    uint32_t pass_destinations = 0;
    // The pass program in whole numbers, when every op of it has a whole form (null otherwise).
    WholeProgram *whole_program = nullptr;
    // A call here or in a nested block: a called handler's compiled body reads and writes the caller's
    // variables themselves, so the passes do not keep their numbers in registers.
    bool calls = false;
    // The root block's: the variable reference of each slot.
    ZVVarRef *references[kZVCompiledMostVariables] = {};
};

namespace
{

// ---- Compiling.

struct Builder
{
    explicit Builder(ZVExecContext &x_context) : context(x_context) {}
    ZVExecContext &context;
    ZVVarRef *references[kZVCompiledMostVariables] = {};
    uint32_t reference_count = 0;
    // Function-call leaves in the statement being compiled.
    uint32_t calls = 0;
    // A call (a leaf or a command step) met in the list being compiled or one nested in it.
    bool any_call = false;
    // The places for arrays' variables given out.
    uint32_t array_count = 0;
};

// The slot of a reference to a whole variable a handler or the engine holds (a local, or a global): the
// references that name one variable share it. False for parameters, script locals (found per object),
// subscripts, and when the slots are used up.
bool SlotOf(Builder &x_builder, ZVVarRef *p_reference, uint8_t &r_slot)
{
    if (p_reference == nullptr || p_reference->GetSubscriptCount() != 0 || p_reference->IsParameter() ||
        p_reference->IsScriptLocal() ||
        (p_reference->GetOwner() == nullptr && p_reference->GetDirectVariable() == nullptr))
        return false;
    for (uint32_t i = 0; i < x_builder.reference_count; i++)
    {
        ZVVarRef *t_other = x_builder.references[i];
        bool t_same = p_reference->GetOwner() != nullptr
                          ? t_other->GetOwner() == p_reference->GetOwner() && t_other->GetIndex() == p_reference->GetIndex()
                          : t_other->GetOwner() == nullptr &&
                                t_other->GetDirectVariable() == p_reference->GetDirectVariable();
        if (t_same)
        {
            r_slot = uint8_t(i);
            return true;
        }
    }
    if (x_builder.reference_count == kZVCompiledMostVariables)
        return false;
    x_builder.references[x_builder.reference_count] = p_reference;
    r_slot = uint8_t(x_builder.reference_count++);
    return true;
}

bool IsArithmeticId(uint32_t p_id)
{
    return p_id == kZVOperatorTimes || p_id == kZVOperatorOver || p_id == kZVOperatorDiv || p_id == kZVOperatorMod ||
           p_id == kZVOperatorPlus || p_id == kZVOperatorMinus;
}

// An operator node of the arithmetic the ready-number walk works out (not "is" or "there", which share the
// class), else null.
ZVOperator *AsArithmetic(ZVExpression *p_node)
{
    ZVOperator *t_operator = dynamic_cast<ZVOperator *>(p_node);
    return t_operator != nullptr && IsArithmeticId(t_operator->GetOperatorId()) ? t_operator : nullptr;
}

// The node inside any groupings around it.
ZVExpression *Ungrouped(ZVExpression *p_node)
{
    for (;;)
    {
        ZVOperator *t_operator = dynamic_cast<ZVOperator *>(p_node);
        if (t_operator == nullptr || t_operator->GetOperatorId() != kZVOperatorGrouping || p_node->GetRight() == nullptr)
            return p_node;
        p_node = p_node->GetRight();
    }
}

// Below it every whole double is an int64_t exactly (the bound ZVOperatorReadyRemainder uses).
constexpr double kWholeExact = 9007199254740992.0;
// The bounds under which RemainderByWhole works on doubles.
constexpr double kSmallDividend = 4503599627370496.0;
constexpr double kSmallDivisor = 2147483648.0;

// A number program under construction: what EvalReadyReal walks, the same operations on the same operands.
// The order in which leaves are read may differ from the walk's: reading one has no effect the walk could
// tell apart (a local made on its first reach is made either way).
struct NumberProgram
{
    Op ops[kMostOps];
    uint32_t count = 0;
    uint32_t height = 0;
    uint32_t most_height = 0;

    bool Push(const Op &p_op)
    {
        if (count == kMostOps)
            return false;
        ops[count++] = p_op;
        return true;
    }

    // The leaf form of the node (a literal or a whole variable) into r_op, or false for any other node.
    bool LeafOf(Builder &x_builder, ZVExpression *p_node, Op &r_op)
    {
        r_op.slot = 0;
        r_op.constant = 0.0;
        if (ZVLiteral *t_literal = dynamic_cast<ZVLiteral *>(p_node))
        {
            double t_real;
            if (t_literal->EvalReadyReal(x_builder.context, t_real))
            {
                r_op.leaf = kLeafConstant;
                r_op.constant = t_real;
            }
            else
            {
                r_op.leaf = kLeafLiteral;
                r_op.node = t_literal;
            }
            return true;
        }
        if (ZVFunctionCall *t_call = dynamic_cast<ZVFunctionCall *>(p_node))
        {
            if (x_builder.calls != 0)
                return false;
            x_builder.calls++;
            x_builder.any_call = true;
            r_op.leaf = kLeafCall;
            r_op.node = t_call;
            return true;
        }
        ZVVarRef *t_reference = dynamic_cast<ZVVarRef *>(p_node);
        if (t_reference == nullptr || !SlotOf(x_builder, t_reference, r_op.slot))
            return false;
        r_op.leaf = kLeafVariable;
        return true;
    }

    // A call is no leaf an operation reads: it is only ever loaded (one case of the program's switch).
    bool IsLeafNode(ZVExpression *p_node)
    {
        return dynamic_cast<ZVLiteral *>(p_node) != nullptr || dynamic_cast<ZVVarRef *>(p_node) != nullptr;
    }

    // The node's number into the accumulator.
    bool Add(Builder &x_builder, ZVExpression *p_node, uint32_t p_depth)
    {
        if (p_node == nullptr || p_depth > kMostExpressionDepth)
            return false;
        Op t_op;
        if (IsLeafNode(p_node) || dynamic_cast<ZVFunctionCall *>(p_node) != nullptr)
        {
            if (!LeafOf(x_builder, p_node, t_op))
                return false;
            t_op.form = kFormLoad;
            t_op.operation = kOperationPlus;
            return Push(t_op);
        }
        ZVOperator *t_operator = dynamic_cast<ZVOperator *>(p_node);
        if (t_operator == nullptr)
            return false;
        if (t_operator->GetOperatorId() == kZVOperatorGrouping)
            return Add(x_builder, t_operator->GetRight(), p_depth + 1);
        if (!IsArithmeticId(t_operator->GetOperatorId()) || t_operator->GetRight() == nullptr)
            return false;
        switch (t_operator->GetOperatorId())
        {
        case kZVOperatorTimes:
            t_op.operation = kOperationTimes;
            break;
        case kZVOperatorOver:
            t_op.operation = kOperationOver;
            break;
        case kZVOperatorDiv:
            t_op.operation = kOperationDiv;
            break;
        case kZVOperatorMod:
            t_op.operation = kOperationMod;
            break;
        case kZVOperatorPlus:
            t_op.operation = kOperationPlus;
            break;
        default:
            t_op.operation = kOperationMinus;
            break;
        }
        // A sign, or a missing left operand, stands for 0 on the left.
        ZVExpression *t_left = t_operator->IsSign() ? nullptr : t_operator->GetLeft();
        ZVExpression *t_right = Ungrouped(t_operator->GetRight());
        if (t_left != nullptr)
            t_left = Ungrouped(t_left);
        if (IsLeafNode(t_right))
        {
            // left into the accumulator, the right leaf read by the operation.
            if (t_left == nullptr)
            {
                if (!Push(OperandFreeOp(kFormLoad)))
                    return false;
            }
            else if (!Add(x_builder, t_left, p_depth + 1))
                return false;
            if (!LeafOf(x_builder, t_right, t_op))
                return false;
            t_op.form = kFormRight;
            return Push(t_op);
        }
        if (t_left == nullptr || IsLeafNode(t_left))
        {
            // The right side into the accumulator, the left leaf (or 0) read by the operation.
            if (!Add(x_builder, t_right, p_depth + 1))
                return false;
            if (t_left == nullptr)
            {
                t_op.leaf = kLeafConstant;
                t_op.slot = 0;
                t_op.constant = 0.0;
            }
            else if (!LeafOf(x_builder, t_left, t_op))
                return false;
            t_op.form = kFormLeft;
            return Push(t_op);
        }
        // Both sides computed: the left waits on the stack.
        if (!Add(x_builder, t_left, p_depth + 1))
            return false;
        if (!Push(OperandFreeOp(kFormPush)))
            return false;
        if (++height > most_height)
            most_height = height;
        if (height > kMostStack || !Add(x_builder, t_right, p_depth + 1))
            return false;
        height--;
        t_op.form = kFormPopped;
        t_op.leaf = kLeafConstant;
        t_op.slot = 0;
        t_op.constant = 0.0;
        return Push(t_op);
    }

    static bool IsWholeDivisor(double p_real)
    {
        return p_real != 0.0 && std::fabs(p_real) < kWholeExact && std::trunc(p_real) == p_real;
    }

    // The pair a load of p_load followed by the operation p_right on a leaf makes, or false when the two
    // leaves are not a variable and a constant or two variables. The leaves are read in the same order.
    static bool PairOf(const Op &p_load, const Op &p_right, Op &r_pair)
    {
        if (p_load.form != kFormLoad || p_right.form != kFormRight || p_load.leaf == kLeafLiteral ||
            p_right.leaf == kLeafLiteral || p_load.leaf == kLeafCall || p_right.leaf == kLeafCall)
            return false;
        r_pair = p_right;
        r_pair.form = kFormPair;
        r_pair.slot = p_load.slot;
        r_pair.other_slot = p_right.slot;
        if (p_load.leaf == kLeafVariable && p_right.leaf == kLeafConstant)
            r_pair.code = CodeOf(kFormPair, Leaf(kPairVariableConstant), p_right.operation);
        else if (p_load.leaf == kLeafConstant && p_right.leaf == kLeafVariable)
        {
            r_pair.code = CodeOf(kFormPair, Leaf(kPairConstantVariable), p_right.operation);
            r_pair.slot = p_right.slot;
            r_pair.constant = p_load.constant;
        }
        else if (p_load.leaf == kLeafVariable && p_right.leaf == kLeafVariable)
            r_pair.code = CodeOf(kFormPair, Leaf(kPairVariableVariable), p_right.operation);
        else
            return false;
        return true;
    }

    // A copy of the finished program, its pairs joined and a done step at the end; false when memory runs
    // out.
    bool Copy(Op *&r_ops, uint8_t &r_count) const
    {
        r_ops = new (std::nothrow) Op[count + 1];
        if (r_ops == nullptr)
            return false;
        uint32_t t_count = 0;
        for (uint32_t i = 0; i < count; i++)
        {
            Op &t_op = r_ops[t_count++];
            if (i + 1 < count && PairOf(ops[i], ops[i + 1], t_op))
            {
                i++;
                continue;
            }
            t_op = ops[i];
            // The forms without a leaf or an operation are one case each.
            Form t_form = ops[i].form;
            t_op.code = t_form == kFormPush     ? CodeOf(t_form, kLeafConstant, kOperationPlus)
                        : t_form == kFormPopped ? CodeOf(t_form, kLeafConstant, ops[i].operation)
                        : t_form == kFormLoad   ? CodeOf(t_form, ops[i].leaf, kOperationPlus)
                                                : CodeOf(t_form, ops[i].leaf, ops[i].operation);
        }
        for (uint32_t i = 0; i < t_count; i++)
        {
            Op &t_op = r_ops[i];
            bool t_by_constant = (t_op.form == kFormRight && t_op.leaf == kLeafConstant) ||
                                 t_op.code == CodeOf(kFormPair, Leaf(kPairVariableConstant), kOperationMod);
            if (t_by_constant && t_op.operation == kOperationMod && IsWholeDivisor(t_op.constant))
            {
                t_op.code = t_op.form == kFormRight
                                ? CodeOf(kFormRight, kLeafConstant, kOperationModWhole)
                                : CodeOf(kFormPair, Leaf(kPairVariableConstant), kOperationModWhole);
                // The remainder's magnitude does not depend on the divisor's sign.
                t_op.constant = std::fabs(t_op.constant);
                t_op.inverse = t_op.constant < kSmallDivisor ? 1.0 / t_op.constant : 0.0;
            }
        }
        Op &t_done = r_ops[t_count];
        t_done.form = kFormDone;
        t_done.leaf = kLeafConstant;
        t_done.operation = kOperationPlus;
        t_done.slot = 0;
        t_done.other_slot = 0;
        t_done.constant = 0.0;
        t_done.code = CodeOf(kFormDone, kLeafConstant, kOperationPlus);
        r_count = uint8_t(t_count);
        return true;
    }
};

// The program of a number expression, or false (the statement then runs through its node).
bool CompileNumber(Builder &x_builder, ZVExpression *p_node, Op *&r_ops, uint8_t &r_count)
{
    NumberProgram t_program;
    return t_program.Add(x_builder, p_node, 0) && t_program.Copy(r_ops, r_count);
}

// The slot of the whole variable a destination chunk names, or false.
bool DestinationSlot(Builder &x_builder, ZVExpression *p_destination, uint8_t &r_slot)
{
    ZVChunk *t_chunk = dynamic_cast<ZVChunk *>(p_destination);
    return t_chunk != nullptr && t_chunk->IsPlainVariable() && SlotOf(x_builder, t_chunk->GetRootVarRef(), r_slot);
}

// The comparison id of a condition on numbers (<, <=, >=, >, =, <>, and "is" and "is not" in their plain
// form), else 0.
uint8_t ComparisonOf(ZVExpression *p_condition)
{
    ZVOperator *t_operator = dynamic_cast<ZVOperator *>(p_condition);
    if (t_operator == nullptr || t_operator->GetLeft() == nullptr || t_operator->GetRight() == nullptr)
        return 0;
    switch (t_operator->GetOperatorId())
    {
    case kZVOperatorLessThan:
    case kZVOperatorLessThanEqual:
    case kZVOperatorGreaterThanEqual:
    case kZVOperatorGreaterThan:
    case kZVOperatorNotEqual:
    case kZVOperatorEqual:
        return uint8_t(t_operator->GetOperatorId());
    case kZVOperatorIs:
    {
        ZVIsOperator *t_is = static_cast<ZVIsOperator *>(t_operator);
        if (t_is->GetForm() != kZVIsFormPlain)
            return 0;
        return uint8_t(t_is->IsNegated() ? kZVOperatorNotEqual : kZVOperatorEqual);
    }
    default:
        return 0;
    }
}

ZVCompiledBlock *CompileList(Builder &x_builder, ZVStatement *p_list, uint32_t p_depth);

// The most statements and ops a pass program holds; a longer body runs step by step.
constexpr uint32_t kMostPassStatements = 32;
constexpr uint32_t kMostPassOps = 256;

// The pass program of a block whose every step is a compiled put (in registers the whole pass then runs as
// one program, without a step's dispatch, set-up and end), or null.
Op *PassProgramOf(const ZVCompiledBlock *p_block)
{
    if (p_block->count == 0 || p_block->count > kMostPassStatements)
        return nullptr;
    uint32_t t_count = 0;
    for (uint32_t i = 0; i < p_block->count; i++)
    {
        if (p_block->steps[i].kind != kStepPut)
            return nullptr;
        t_count += p_block->steps[i].first_count + 1u;
    }
    if (t_count > kMostPassOps)
        return nullptr;
    Op *t_program = new (std::nothrow) Op[t_count];
    if (t_program == nullptr)
        return nullptr;
    Op *t_next = t_program;
    Op *t_store = nullptr;
    for (uint32_t i = 0; i < p_block->count; i++)
    {
        const Step &t_step = p_block->steps[i];
        for (uint32_t j = 0; j < t_step.first_count; j++)
            *t_next++ = t_step.first[j];
        t_store = t_next++;
        *t_store = OperandFreeOp(kFormStore);
        t_store->code = CodeOf(kFormStore, kLeafConstant, kOperationPlus);
        t_store->slot = t_step.slot;
        t_store->other_slot = uint8_t(i);
        t_store->position.line = t_step.statement->GetLine();
        t_store->position.column = t_step.statement->GetColumn();
    }
    // The last store ends the program.
    t_store->code = CodeOf(kFormStore, kLeafConstant, kOperationMinus);
    return t_program;
}

// The whole number a double holds exactly (|x| < 2^53, not -0), or false.
[[gnu::always_inline]] inline bool WholeOf(double p_real, int64_t &r_whole)
{
    if (!(std::fabs(p_real) < kWholeExact))
        return false;
    r_whole = int64_t(p_real);
    return double(r_whole) == p_real && (r_whole != 0 || !std::signbit(p_real));
}

// The whole-number form of a pass program, or null when an op reads a literal or a call, divides with /,
// or has a constant that is not a whole number below 2^53.
WholeProgram *WholeProgramOf(const Op *p_program)
{
    uint32_t t_count = 1;
    while (p_program[t_count - 1].code != CodeOf(kFormStore, kLeafConstant, kOperationMinus))
        t_count++;
    WholeOp *t_ops = new (std::nothrow) WholeOp[t_count];
    WholeProgram *t_whole = t_ops != nullptr ? new (std::nothrow) WholeProgram : nullptr;
    if (t_whole == nullptr)
    {
        delete[] t_ops;
        return nullptr;
    }
    t_whole->ops = t_ops;
    for (uint32_t i = 0; i < t_count; i++)
    {
        const Op &t_op = p_program[i];
        WholeOp &t_whole_op = t_ops[i];
        t_whole_op.code = t_op.code;
        t_whole_op.slot = t_op.slot;
        t_whole_op.other_slot = t_op.other_slot;
        t_whole_op.constant = 0;
        if (t_op.form == kFormStore)
        {
            t_whole->line = t_op.position.line;
            t_whole->column = t_op.position.column;
            continue;
        }
        if (t_op.form == kFormPush)
            continue;
        // A pair's leaves and a remainder by a whole constant are told by the code alone.
        Operation t_operation = Operation(t_op.code % kOperationCount);
        Pair t_pair = Pair((t_op.code / kOperationCount) % kLeafCount);
        if (t_operation == kOperationOver || (t_op.form != kFormPopped && t_op.form != kFormPair &&
                                              t_op.leaf != kLeafConstant && t_op.leaf != kLeafVariable))
        {
            delete t_whole;
            return nullptr;
        }
        bool t_reads_constant = t_op.form == kFormPair ? t_pair != kPairVariableVariable
                                                       : t_op.form != kFormPopped && t_op.leaf == kLeafConstant;
        if (t_reads_constant && !WholeOf(t_op.constant, t_whole_op.constant))
        {
            delete t_whole;
            return nullptr;
        }
        if (t_operation == kOperationModWhole)
            t_whole_op.divisor = ZVWholeDivisorMake(t_whole_op.constant);
        bool t_by_constant = (t_op.form == kFormRight && t_op.leaf == kLeafConstant) ||
                             (t_op.form == kFormPair && t_pair == kPairVariableConstant);
        if (t_operation == kOperationDiv && t_by_constant && t_whole_op.constant != 0)
        {
            t_whole_op.code = t_op.form == kFormRight ? kWholeCodeDivRight : kWholeCodeDivPair;
            t_whole_op.divisor = ZVWholeDivisorMake(t_whole_op.constant);
        }
        if (t_op.form == kFormPair)
        {
            t_whole->reads |= 1u << t_op.slot;
            if (t_pair == kPairVariableVariable)
                t_whole->reads |= 1u << t_op.other_slot;
        }
        else if (t_op.form != kFormPopped && t_op.leaf == kLeafVariable)
            t_whole->reads |= 1u << t_op.slot;
    }
    return t_whole;
}

// The slot of an expression that is a whole variable as it stands (not grouped), or false.
bool WholeVariableSlot(Builder &x_builder, ZVExpression *p_node, uint8_t &r_slot)
{
    ZVVarRef *t_reference = dynamic_cast<ZVVarRef *>(p_node);
    return t_reference != nullptr && t_reference->GetRootVarRef() == p_node && SlotOf(x_builder, t_reference, r_slot);
}

// An element reference whose one subscript is a whole variable, with the subscript's slot; null otherwise
// (a parameter's keys come first, so it is not one).
ZVVarRef *ElementReference(Builder &x_builder, ZVVarRef *p_reference, uint8_t &r_key_slot)
{
    if (p_reference == nullptr || p_reference->GetSubscriptCount() != 1 || p_reference->IsParameter() ||
        !WholeVariableSlot(x_builder, p_reference->GetSubscript(0), r_key_slot))
        return nullptr;
    return p_reference;
}

// An operand that is an element reference as it stands (not grouped), with its subscript's slot; null
// otherwise.
ZVVarRef *ElementOperand(Builder &x_builder, ZVExpression *p_operand, uint8_t &r_key_slot)
{
    ZVVarRef *t_reference = dynamic_cast<ZVVarRef *>(p_operand);
    if (t_reference == nullptr || t_reference->GetRootVarRef() != p_operand)
        return nullptr;
    return ElementReference(x_builder, t_reference, r_key_slot);
}

// The program of an element put's or an append's value into r_step when the value is arithmetic with no call
// in it, else false with nothing kept. A call is left to the tree: a put that cannot store (the array not one
// yet, a key that is no whole number, a variable without its own native text) runs through its node after
// the value was worked out, which would make the call again.
bool CompileElementValue(Builder &x_builder, ZVExpression *p_value, Step &r_step)
{
    if (AsArithmetic(Ungrouped(p_value)) == nullptr)
        return false;
    bool t_any_call = x_builder.any_call;
    if (CompileNumber(x_builder, p_value, r_step.first, r_step.first_count) && x_builder.calls == 0)
        return true;
    delete[] r_step.first;
    r_step.first = nullptr;
    r_step.first_count = 0;
    x_builder.calls = 0;
    x_builder.any_call = t_any_call;
    return false;
}

// Fills the step of one statement; a statement outside the subset stays a node step.
bool CompileStep(Builder &x_builder, ZVStatement *p_statement, uint32_t p_depth, Step &r_step)
{
    r_step.statement = p_statement;
    x_builder.calls = 0;
    if (ZVDelete *t_delete = dynamic_cast<ZVDelete *>(p_statement))
    {
        r_step.element = ElementReference(x_builder, t_delete->GetVariable(), r_step.key_slot);
        if (r_step.element != nullptr)
            r_step.kind = kStepElementDelete;
        return true;
    }
    if (ZVPut *t_put = dynamic_cast<ZVPut *>(p_statement))
    {
        ZVChunk *t_chunk = dynamic_cast<ZVChunk *>(t_put->GetDestination());
        if (t_put->GetTarget() == kZVPutTargetInto && t_chunk != nullptr && t_chunk->IsPlainVariable() &&
            (r_step.element = ElementReference(x_builder, t_chunk->GetDestination(), r_step.key_slot)) != nullptr)
        {
            if (WholeVariableSlot(x_builder, t_put->GetValue(), r_step.slot))
                r_step.kind = kStepElementPut;
            else if (CompileElementValue(x_builder, t_put->GetValue(), r_step))
                r_step.kind = kStepElementPutNumber;
            return true;
        }
        if (t_put->GetTarget() == kZVPutTargetInto && t_chunk != nullptr && t_chunk->IsPlainVariable())
        {
            ZVVarRef *t_element = t_chunk->GetDestination();
            ZVOperator *t_join =
                t_element != nullptr && t_element->GetSubscriptCount() == 1 && !t_element->IsParameter()
                    ? ZVOperatorAsJoin(t_element->GetSubscript(0))
                    : nullptr;
            if (t_join != nullptr &&
                (r_step.literal_chars = ZVEngineLiteralNativeChars(t_join->GetLeft(), r_step.literal_length)) != nullptr &&
                WholeVariableSlot(x_builder, t_join->GetRight(), r_step.key_slot))
            {
                if (WholeVariableSlot(x_builder, t_put->GetValue(), r_step.slot))
                    r_step.kind = kStepJoinedElementPut;
                else if (CompileElementValue(x_builder, t_put->GetValue(), r_step))
                    r_step.kind = kStepJoinedElementPutNumber;
                r_step.element = t_element;
                return true;
            }
        }
        if (t_put->GetTarget() == kZVPutTargetAfter &&
            (r_step.literal_chars = ZVEngineLiteralNativeChars(t_put->GetValue(), r_step.literal_length)) != nullptr &&
            DestinationSlot(x_builder, t_put->GetDestination(), r_step.slot))
        {
            r_step.kind = kStepAppendText;
            return true;
        }
        r_step.literal_chars = nullptr;
        r_step.literal_length = 0;
        if (t_put->GetTarget() == kZVPutTargetAfter && DestinationSlot(x_builder, t_put->GetDestination(), r_step.slot) &&
            (WholeVariableSlot(x_builder, t_put->GetValue(), r_step.value_slot) ||
             CompileElementValue(x_builder, t_put->GetValue(), r_step)))
        {
            r_step.kind = kStepAppendNumber;
            return true;
        }
        // Only arithmetic gives a number to put: a literal or a variable alone puts its value as it is.
        if (t_put->GetTarget() == kZVPutTargetInto && AsArithmetic(Ungrouped(t_put->GetValue())) != nullptr &&
            DestinationSlot(x_builder, t_put->GetDestination(), r_step.slot) &&
            CompileNumber(x_builder, t_put->GetValue(), r_step.first, r_step.first_count))
            r_step.kind = kStepPut;
        return true;
    }
    if (ZVArithmeticStatement *t_arithmetic = dynamic_cast<ZVArithmeticStatement *>(p_statement))
    {
        if (!DestinationSlot(x_builder, t_arithmetic->GetDestination(), r_step.slot))
            return true;
        r_step.operation = uint8_t(t_arithmetic->GetOperation());
        if (CompileNumber(x_builder, t_arithmetic->GetOperand(), r_step.first, r_step.first_count))
            r_step.kind = kStepArithmetic;
        else if ((r_step.element = ElementOperand(x_builder, t_arithmetic->GetOperand(), r_step.key_slot)) != nullptr)
            r_step.kind = kStepElementArithmetic;
        return true;
    }
    if (dynamic_cast<ZVHandlerCall *>(p_statement) != nullptr)
    {
        r_step.kind = kStepCall;
        x_builder.any_call = true;
        return true;
    }
    if (p_depth + 1 >= kMostBlockDepth)
        return true;
    if (ZVIf *t_if = dynamic_cast<ZVIf *>(p_statement))
    {
        ZVExpression *t_condition = Ungrouped(t_if->GetCondition());
        uint8_t t_comparison = ComparisonOf(t_condition);
        if (t_comparison != 0 &&
            (!CompileNumber(x_builder, t_condition->GetLeft(), r_step.first, r_step.first_count) ||
             !CompileNumber(x_builder, t_condition->GetRight(), r_step.second, r_step.second_count)))
        {
            delete[] r_step.first;
            r_step.first = nullptr;
            r_step.first_count = 0;
            t_comparison = 0;
        }
        r_step.blocks[0] = CompileList(x_builder, t_if->GetThen(), p_depth + 1);
        r_step.blocks[1] = CompileList(x_builder, t_if->GetElse(), p_depth + 1);
        if (r_step.blocks[0] == nullptr || r_step.blocks[1] == nullptr)
            return false;
        if (t_comparison != 0 || r_step.blocks[0]->compiled != 0 || r_step.blocks[1]->compiled != 0)
        {
            r_step.kind = kStepIf;
            r_step.operation = t_comparison;
        }
        return true;
    }
    ZVRepeat *t_repeat = dynamic_cast<ZVRepeat *>(p_statement);
    if (t_repeat != nullptr && t_repeat->GetForm() == kZVRepeatFormWith)
    {
        r_step.blocks[0] = CompileList(x_builder, t_repeat->GetBody(), p_depth + 1);
        if (r_step.blocks[0] == nullptr)
            return false;
        if (r_step.blocks[0]->compiled != 0)
            r_step.kind = kStepRepeatWith;
    }
    return true;
}

// Null only when memory runs out.
ZVCompiledBlock *CompileList(Builder &x_builder, ZVStatement *p_list, uint32_t p_depth)
{
    ZVCompiledBlock *t_block = new (std::nothrow) ZVCompiledBlock;
    if (t_block == nullptr)
        return nullptr;
    bool t_outer_call = x_builder.any_call;
    x_builder.any_call = false;
    uint32_t t_count = 0;
    for (ZVStatement *t_statement = p_list; t_statement != nullptr; t_statement = t_statement->GetNext())
        t_count++;
    if (t_count != 0)
    {
        t_block->steps = new (std::nothrow) Step[t_count];
        if (t_block->steps == nullptr)
        {
            delete t_block;
            return nullptr;
        }
    }
    t_block->count = t_count;
    uint32_t i = 0;
    for (ZVStatement *t_statement = p_list; t_statement != nullptr; t_statement = t_statement->GetNext(), i++)
    {
        Step &t_step = t_block->steps[i];
        if (!CompileStep(x_builder, t_statement, p_depth, t_step))
        {
            delete t_block;
            return nullptr;
        }
        if (t_step.kind == kStepCall)
            ;
        else if (t_step.kind != kStepNode)
        {
            // A script local's variable is found through the object the script runs for: it is looked for
            // each time, as the tree looks.
            if (t_step.element != nullptr && !t_step.element->IsScriptLocal() &&
                x_builder.array_count < kZVCompiledMostArrays)
                t_step.array = uint8_t(x_builder.array_count++);
            t_block->compiled++;
            for (ZVCompiledBlock *t_nested : t_step.blocks)
                if (t_nested != nullptr)
                    t_block->compiled += t_nested->compiled;
        }
        else
        {
            // A node step keeps nothing of what was tried for it.
            delete[] t_step.first;
            delete[] t_step.second;
            delete t_step.blocks[0];
            delete t_step.blocks[1];
            t_step = Step();
            t_step.statement = t_statement;
        }
    }
    t_block->calls = x_builder.any_call;
    x_builder.any_call = t_outer_call || t_block->calls;
    t_block->pass_program = PassProgramOf(t_block);
    for (uint32_t i = 0; t_block->pass_program != nullptr && i < t_block->count; i++)
        t_block->pass_destinations |= 1u << t_block->steps[i].slot;
    if (t_block->pass_program != nullptr)
        t_block->whole_program = WholeProgramOf(t_block->pass_program);
    return t_block;
}

// ---- Running.

// The whole variable of a slot, found on the first need in a run; null when the reference does not name a
// whole variable now (the step then runs through its node, which finds it its own way).
[[gnu::always_inline]] inline ZVVariable *Variable(ZVExecContext &x_context, ZVCompiledFrame &x_frame, uint8_t p_slot)
{
    ZVVariable *t_variable = x_frame.variables[p_slot];
    if (t_variable == nullptr) [[unlikely]]
    {
        t_variable = x_frame.references[p_slot]->GetWholeVariable(x_context);
        x_frame.variables[p_slot] = t_variable;
    }
    return t_variable;
}

// The variable holding an element step's array, kept in the frame from the first need in a run when the step
// has a place there (null, as from ZVVarRef::GetVariable, when there is none).
[[gnu::always_inline]] inline ZVVariable *ArrayVariable(ZVExecContext &x_context, ZVCompiledFrame &x_frame,
                                                        const Step &p_step)
{
    if (p_step.array == kNoArray)
        return p_step.element->GetVariable(x_context);
    ZVVariable *t_variable = x_frame.arrays[p_step.array];
    if (t_variable == nullptr) [[unlikely]]
    {
        t_variable = p_step.element->GetVariable(x_context);
        x_frame.arrays[p_step.array] = t_variable;
    }
    return t_variable;
}

// The variable's number as ZVVarRef::EvalReadyReal reads it.
[[gnu::always_inline]] inline bool ReadVariable(ZVExecContext &x_context, ZVCompiledFrame &x_frame, uint8_t p_slot, double &r_real)
{
    ZVVariable *t_variable = Variable(x_context, x_frame, p_slot);
    return t_variable != nullptr && t_variable->PeekReadyReal(r_real);
}

// A slot's number: from its variable, or, for a loop run in registers, from its register, which holds NaN
// until it is loaded (the NaN then shows in the program's finiteness check, and the slow path loads it).
template <bool kInRegisters>
[[gnu::always_inline]] inline bool ReadSlot(ZVExecContext &x_context, ZVCompiledFrame &x_frame,
                                            const double *p_registers, uint8_t p_slot, double &r_real)
{
    if constexpr (kInRegisters)
    {
        r_real = p_registers[p_slot];
        return true;
    }
    else
        return ReadVariable(x_context, x_frame, p_slot, r_real);
}

template <Leaf kLeaf, bool kInRegisters>
[[gnu::always_inline]] inline bool FetchLeaf(ZVExecContext &x_context, ZVCompiledFrame &x_frame,
                                             const double *p_registers, const Op *p_op, double &r_real)
{
    if constexpr (kLeaf == kLeafConstant)
    {
        r_real = p_op->constant;
        return true;
    }
    else if constexpr (kLeaf == kLeafVariable)
        return ReadSlot<kInRegisters>(x_context, x_frame, p_registers, p_op->slot, r_real);
    else if constexpr (kLeaf == kLeafLiteral)
    {
        // Through a local of its own: the accumulator, whose address would escape, stays in a register.
        double t_real;
        bool t_ready = p_op->node->EvalReadyReal(x_context, t_real);
        r_real = t_real;
        return t_ready;
    }
    else if constexpr (kInRegisters)
    {
        // Never met: a block with a call does not run its passes in registers.
        double t_real;
        bool t_ready = static_cast<ZVFunctionCall *>(p_op->node)->EvalCalledReal(x_context, t_real);
        r_real = t_real;
        return t_ready;
    }
    else
    {
        // ZVFunctionCall::EvalCalledReal, with the frame's quiet mark.
        ZVFunctionCall *t_call = static_cast<ZVFunctionCall *>(p_op->node);
        ZVCallSite *t_site = t_call->GetRememberedSite(x_context);
        double t_real;
        bool t_ready = t_site != nullptr && ZVCompiledCallReady(x_context, t_call->GetParameters(), t_call->GetLine(),
                                                                t_call->GetColumn(), *t_site, t_real, x_frame.calm);
        r_real = t_real;
        return t_ready;
    }
}

// The numbers of a loop run in registers (see "Passes in registers" below).
constexpr uint8_t kNoSlot = 0xFF;
// The abort key is looked at once every so many passes in registers: each look stores the registers
// first, as the key's handler may read the variables.
constexpr uint32_t kAbortCheckPasses = 128;

struct Registers
{
    double value[kZVCompiledMostVariables];
    // Slots whose register is newer than the variable.
    uint32_t dirty = 0;
    // Slots whose variable is found and may be kept in a register.
    uint32_t held = 0;
    // The slot that names the loop's own variable, once a step has found it.
    uint8_t loop_slot = kNoSlot;
    // Set when the debugger or a watch was engaged by code a pass ran: the rest of the loop runs as before.
    bool released = false;
    ZVVariable *loop_variable = nullptr;
};

// The store that ends the statement of a pass program's op.
[[gnu::noinline]] const Op *StoreAfter(const Op *p_op)
{
    while (p_op->form != kFormStore)
        p_op++;
    return p_op;
}

template <Operation kOperation> [[gnu::always_inline]] inline double Apply(double p_left, double p_right)
{
    if constexpr (kOperation == kOperationPlus)
        return p_left + p_right;
    else if constexpr (kOperation == kOperationMinus)
        return p_left - p_right;
    else if constexpr (kOperation == kOperationTimes)
        return p_left * p_right;
    else if constexpr (kOperation == kOperationOver)
        return p_left / p_right;
    else if constexpr (kOperation == kOperationDiv)
        return ZVOperatorReadyDiv(p_left, p_right);
    else if constexpr (kOperation == kOperationMod)
        return ZVOperatorReadyRemainder(p_left, p_right);
    else
    {
        // ZVOperatorReadyRemainder with its tests of the divisor made when the program was: the divisor is
        // whole, not 0 and within the exact bound.
        if (std::fabs(p_left) < kWholeExact)
        {
            int64_t t_left = int64_t(p_left);
            if (double(t_left) == p_left)
                return std::copysign(double(t_left % int64_t(p_right)), p_left);
        }
        return std::fmod(p_left, p_right);
    }
}

// ZVOperatorReadyRemainder by a whole constant: p_divisor is its magnitude (not 0, below 2^53), p_inverse
// the reciprocal of it, or 0 when it is 2^31 or more. Under those bounds, and with a dividend below 2^52,
// the product of the dividend's magnitude and the reciprocal is within 1/divisor of the true quotient
// (within a relative 2^-52 of it), so rounded to the nearest whole number it is the true quotient or one
// above it; that quotient times the divisor, the magnitude less that, and the one correction are all exact,
// so the remainder is the one fmod and the integer remainder give, with the dividend's sign, without a
// division on the loop's dependency chain. The rounding adds and takes away 2^52 (the product lies in
// [0, 2^52], where that is exact to the nearest whole number): shorter on the chain than a conversion to an
// integer and back.
[[gnu::always_inline]] inline double RemainderByWhole(double p_left, double p_divisor, double p_inverse)
{
    double t_magnitude = std::fabs(p_left);
    if (t_magnitude < kSmallDividend && p_inverse > 0.0) [[likely]]
    {
        double t_quotient = (t_magnitude * p_inverse + kSmallDividend) - kSmallDividend;
        double t_remainder = t_magnitude - t_quotient * p_divisor;
        if (t_remainder < 0.0)
            t_remainder += p_divisor;
        else if (t_remainder >= p_divisor)
            t_remainder -= p_divisor;
        // The remainder is +0 or above: its sign is the dividend's.
        return std::signbit(p_left) ? -t_remainder : t_remainder;
    }
    return Apply<kOperationModWhole>(p_left, p_divisor);
}

// The program's number, as EvalReadyReal of its expression gives it: every operator's result must be
// finite, as the tree's walk requires of each level. False when the tree must decide.
//
// The done step ends the program, so a step costs no loop test, and every code is one Copy makes, so the
// switch needs no range check. Finiteness is kept as a sum: each result minus itself is 0 when it is
// finite and NaN otherwise, and a NaN stays in the sum, so the one test at the end is the test of every
// result. A step after a result that is not finite still runs (it only reads leaves, as the steps before it
// did) and its number is not used.
//
// In registers the leaves are read from x_registers, and a pass program's stores write them: a statement
// whose number is not finite, or whose literal is not a number, stops the program at its store (false,
// r_stop the store: nothing of that statement was done); a finished pass program answers true.
template <bool kInRegisters = false>
[[gnu::always_inline]] inline bool EvalNumber(ZVExecContext &x_context, ZVCompiledFrame &x_frame, const Op *p_ops,
                                              double &r_real, Registers *x_registers = nullptr,
                                              const Op **r_stop = nullptr)
{
    const double *p_registers = kInRegisters ? x_registers->value : nullptr;
    double t_stack[kMostStack];
    uint32_t t_height = 0;
    double t_accumulator = 0.0;
    double t_finite = 0.0;
    for (const Op *t_op = p_ops;; t_op++)
    {
        double t_left, t_right;
        switch (t_op->code)
        {
// A leaf that is not a number at hand; in a pass program the statement it is in stops the program.
#define QV_FAIL                                                                                                    \
    {                                                                                                              \
        if constexpr (kInRegisters)                                                                                \
            if (r_stop != nullptr)                                                                                 \
                *r_stop = StoreAfter(t_op);                                                                        \
        return false;                                                                                              \
    }
#define QV_RESULT(OPERATION, LEFT, RIGHT)                                                                          \
    t_accumulator = Apply<OPERATION>(LEFT, RIGHT);                                                                 \
    t_finite += t_accumulator - t_accumulator;                                                                     \
    continue;
#define QV_LOAD(LEAF)                                                                                              \
    case CodeOf(kFormLoad, LEAF, kOperationPlus):                                                                  \
        if (!FetchLeaf<LEAF, kInRegisters>(x_context, x_frame, p_registers, t_op, t_accumulator))                  \
            QV_FAIL                                                                                                \
        continue;
#define QV_RIGHT(LEAF, OPERATION)                                                                                  \
    case CodeOf(kFormRight, LEAF, OPERATION):                                                                      \
        if (!FetchLeaf<LEAF, kInRegisters>(x_context, x_frame, p_registers, t_op, t_right))                        \
            QV_FAIL                                                                                                \
        QV_RESULT(OPERATION, t_accumulator, t_right)                                                               \
    case CodeOf(kFormLeft, LEAF, OPERATION):                                                                       \
        if (!FetchLeaf<LEAF, kInRegisters>(x_context, x_frame, p_registers, t_op, t_left))                         \
            QV_FAIL                                                                                                \
        QV_RESULT(OPERATION, t_left, t_accumulator)
#define QV_LEAF(LEAF)                                                                                              \
    QV_LOAD(LEAF)                                                                                                  \
    QV_RIGHT(LEAF, kOperationPlus)                                                                                 \
    QV_RIGHT(LEAF, kOperationMinus)                                                                                \
    QV_RIGHT(LEAF, kOperationTimes)                                                                                \
    QV_RIGHT(LEAF, kOperationOver)                                                                                 \
    QV_RIGHT(LEAF, kOperationDiv)                                                                                  \
    QV_RIGHT(LEAF, kOperationMod)
#define QV_OTHER(OPERATION)                                                                                        \
    case CodeOf(kFormPopped, kLeafConstant, OPERATION):                                                            \
        t_height--;                                                                                                \
        QV_RESULT(OPERATION, t_stack[t_height], t_accumulator)                                                     \
    case CodeOf(kFormPair, Leaf(kPairVariableConstant), OPERATION):                                                \
        if (!ReadSlot<kInRegisters>(x_context, x_frame, p_registers, t_op->slot, t_left))                          \
            QV_FAIL                                                                                                \
        QV_RESULT(OPERATION, t_left, t_op->constant)                                                               \
    case CodeOf(kFormPair, Leaf(kPairConstantVariable), OPERATION):                                                \
        if (!ReadSlot<kInRegisters>(x_context, x_frame, p_registers, t_op->slot, t_right))                         \
            QV_FAIL                                                                                                \
        QV_RESULT(OPERATION, t_op->constant, t_right)                                                              \
    case CodeOf(kFormPair, Leaf(kPairVariableVariable), OPERATION):                                                \
        if (!ReadSlot<kInRegisters>(x_context, x_frame, p_registers, t_op->slot, t_left) ||                        \
            !ReadSlot<kInRegisters>(x_context, x_frame, p_registers, t_op->other_slot, t_right))                   \
            QV_FAIL                                                                                                \
        QV_RESULT(OPERATION, t_left, t_right)
            QV_LEAF(kLeafConstant)
            QV_LEAF(kLeafVariable)
            QV_LEAF(kLeafLiteral)
            QV_LOAD(kLeafCall)
            QV_OTHER(kOperationPlus)
            QV_OTHER(kOperationMinus)
            QV_OTHER(kOperationTimes)
            QV_OTHER(kOperationOver)
            QV_OTHER(kOperationDiv)
            QV_OTHER(kOperationMod)
#undef QV_RESULT
#undef QV_LOAD
#undef QV_RIGHT
#undef QV_LEAF
#undef QV_OTHER
        case CodeOf(kFormRight, kLeafConstant, kOperationModWhole):
            t_accumulator = RemainderByWhole(t_accumulator, t_op->constant, t_op->inverse);
            // A remainder by a whole number is never infinite, and a NaN stays NaN through every later
            // operation: in registers the end's test of the accumulator sees it.
            if constexpr (!kInRegisters)
                t_finite += t_accumulator - t_accumulator;
            continue;
        case CodeOf(kFormPair, Leaf(kPairVariableConstant), kOperationModWhole):
            if (!ReadSlot<kInRegisters>(x_context, x_frame, p_registers, t_op->slot, t_left))
                QV_FAIL
            t_accumulator = RemainderByWhole(t_left, t_op->constant, t_op->inverse);
            if constexpr (!kInRegisters)
                t_finite += t_accumulator - t_accumulator;
            continue;
        case CodeOf(kFormPush, kLeafConstant, kOperationPlus):
            t_stack[t_height++] = t_accumulator;
            continue;
        case CodeOf(kFormStore, kLeafConstant, kOperationPlus):
            if constexpr (kInRegisters)
            {
                // The statements before stored finite numbers only: the sum is this statement's. Every
                // destination is held (the passes look before they run the program), and pending actions
                // and the abort flag only change when other code runs, which a pass program never does:
                // the passes look at them before too. Nothing can read the position before the program
                // ends, and the registers are marked as written where it ends (see RunPassProgram).
                t_finite += t_accumulator - t_accumulator;
                if (t_finite != 0.0) [[unlikely]]
                {
                    *r_stop = t_op;
                    return false;
                }
                x_registers->value[t_op->slot] = t_accumulator;
                continue;
            }
            else
                __builtin_unreachable();
        case CodeOf(kFormStore, kLeafConstant, kOperationMinus):
            // The last store of a pass program, which ends it.
            if constexpr (kInRegisters)
            {
                t_finite += t_accumulator - t_accumulator;
                if (t_finite != 0.0) [[unlikely]]
                {
                    *r_stop = t_op;
                    return false;
                }
                x_context.SetLineAndColumn(t_op->position.line, t_op->position.column);
                x_registers->value[t_op->slot] = t_accumulator;
                r_real = t_accumulator;
                return true;
            }
            else
                __builtin_unreachable();
        case CodeOf(kFormDone, kLeafConstant, kOperationPlus):
        // No code is above the last store's (Copy and PassProgramOf make only the codes here): the bytes
        // above are the done step's too, so that every byte is a case and the switch needs no range check.
        case CodeOf(kFormStore, kLeafConstant, kOperationMinus) + 1 ... 255:
            // A register not loaded yet is NaN: a program of one leaf (a comparison's side) shows it here.
            if constexpr (kInRegisters)
                t_finite += t_accumulator - t_accumulator;
            if (t_finite != 0.0)
                return false;
            r_real = t_accumulator;
            return true;
        default:
            // Copy and PassProgramOf make only the codes above.
            __builtin_unreachable();
        }
    }
}
#undef QV_FAIL

// The end of a statement as ZVStatementRunOne ends it.
[[gnu::always_inline]] inline ZVExecStatus Finish(ZVExecContext &x_context)
{
    ZVExecStatus t_status = x_context.GetStatus();
    x_context.SetStatus(kZVExecStatusNormal);
    if (ZVEngineGetPendingActions() != 0)
        ZVEngineRunPendingActions(0xFFFFFFFF);
    return t_status;
}

[[gnu::always_inline]] inline void Start(ZVExecContext &x_context, const ZVStatement *p_statement)
{
    x_context.SetLineAndColumn(p_statement->GetLine(), p_statement->GetColumn());
    x_context.SetStatus(kZVExecStatusNormal);
}

// put <arithmetic> into <variable>: the number goes in unboxed, as ZVEngineExecPutIntoVariable stores it.
[[gnu::always_inline]] inline bool RunPut(ZVExecContext &x_context, const Step &p_step, ZVCompiledFrame &x_frame)
{
    double t_real;
    if (!EvalNumber(x_context, x_frame, p_step.first, t_real))
        return false;
    ZVVariable *t_variable = Variable(x_context, x_frame, p_step.slot);
    if (t_variable == nullptr)
        return false;
    Start(x_context, p_step.statement);
    // As a container store does: the variable stops reading as its own name.
    if (t_variable->IsLiteralName())
    {
        t_variable->SetIsLiteralName(false);
        t_variable->Clear();
    }
    t_variable->SetExecValue(x_context, ZVExecValueMakeDouble(t_real), kZVVariableModeReplace);
    return true;
}

// The arithmetic of a step applied with its operand at hand to its variable, which must hold a plain
// number; a result that is not finite is the statement's to report.
[[gnu::always_inline]] inline bool ApplyToVariable(ZVExecContext &x_context, const Step &p_step,
                                                   ZVCompiledFrame &x_frame, double p_operand)
{
    ZVVariable *t_variable = Variable(x_context, x_frame, p_step.slot);
    double t_current;
    if (t_variable == nullptr || !t_variable->PeekPlainNumber(t_current))
        return false;
    double t_result = ZVReadyNumbersApply(p_step.operation, t_current, p_operand);
    if (!std::isfinite(t_result))
        return false;
    Start(x_context, p_step.statement);
    t_variable->SetExecValueAtPath(x_context, ZVExecValueMakeDouble(t_result), nullptr, 0, kZVVariableModeReplace);
    return true;
}

// add, subtract, multiply, divide of a number at hand into a variable holding a plain number, as the
// statement's own shortcut does; a result that is not finite is the statement's to report.
bool RunArithmetic(ZVExecContext &x_context, const Step &p_step, ZVCompiledFrame &x_frame)
{
    double t_operand;
    return EvalNumber(x_context, x_frame, p_step.first, t_operand) &&
           ApplyToVariable(x_context, p_step, x_frame, t_operand);
}

// The store of an element step once its key is made (taken over here): the number boxed and stored in the
// variable's array, the environment told. False, with nothing done but the key released, when the number
// cannot be made; a failed store is not the statement's error.
[[gnu::always_inline]] inline bool StoreNumberUnderKey(ZVExecContext &x_context, const Step &p_step,
                                                       ZVVariable *p_variable, ZVNameRef p_key, double p_value)
{
    ZVNumberRef t_number = nullptr;
    if (!ZVNumberCreateWithReal(p_value, t_number))
    {
        ZVValueRelease(p_key);
        return false;
    }
    Start(x_context, p_step.statement);
    bool t_stored =
        ZVArrayStoreValue(p_variable->GetExecValue().arrayref_value, x_context.GetCaseSensitive(), p_key, t_number);
    ZVValueRelease(t_number);
    if (t_stored)
        p_variable->SyncEnvironment(x_context);
    ZVValueRelease(p_key);
    return true;
}

// An element step once its numbers are at hand (p_value: a put's number). False, with nothing done, when
// the statement is the tree's to run: the index is not a whole number, the variable does not hold an array
// it alone holds and may change, or memory runs short before anything changed. Otherwise the element is
// stored or removed as the element store and removal do it: the index's name as the key, a put's number
// boxed, the environment told of a store; a failed removal is the statement's error, a failed store is not.
[[gnu::always_inline]] inline bool StoreOrRemoveElementHere(ZVExecContext &x_context, const Step &p_step,
                                                            ZVVariable *p_variable, double p_key, double p_value)
{
    // In the int32 range, the number is whole exactly when it comes back from its truncation to int32.
    if (!(p_key >= -2147483648.0 && p_key <= 2147483647.0) || double(int32_t(p_key)) != p_key ||
        p_variable == nullptr || !p_variable->IsArray() || p_variable->IsLiteralName())
        return false;
    ZVArrayRef t_array = p_variable->GetExecValue().arrayref_value;
    if (!ZVArrayIsMutable(t_array) || ZVValueGetRetainCount(t_array) != 1)
        return false;
    ZVNameRef t_key = nullptr;
    if (!ZVNameCreateWithIndex(int32_t(p_key), t_key))
        return false;
    if (p_step.kind == kStepElementDelete)
    {
        Start(x_context, p_step.statement);
        if (!ZVArrayRemoveValueOnPath(t_array, x_context.GetCaseSensitive(), &t_key, 1))
            x_context.SetStatus(kZVExecStatusError);
        ZVValueRelease(t_key);
        return true;
    }
    return StoreNumberUnderKey(x_context, p_step, p_variable, t_key, p_value);
}

// StoreOrRemoveElementHere for the steps run without registers; the steps in registers take it inline.
[[gnu::noinline]] bool StoreOrRemoveElement(ZVExecContext &x_context, const Step &p_step, ZVVariable *p_variable,
                                            double p_key, double p_value)
{
    return StoreOrRemoveElementHere(x_context, p_step, p_variable, p_key, p_value);
}

// An element step: its key a number at hand, a put's value a variable holding a plain number (which the
// tree would put unboxed).
bool RunElement(ZVExecContext &x_context, const Step &p_step, ZVCompiledFrame &x_frame)
{
    double t_value = 0.0;
    if (p_step.kind == kStepElementPut)
    {
        ZVVariable *t_source = Variable(x_context, x_frame, p_step.slot);
        if (t_source == nullptr || !t_source->PeekPlainNumber(t_value))
            return false;
    }
    double t_key;
    return ReadVariable(x_context, x_frame, p_step.key_slot, t_key) &&
           StoreOrRemoveElement(x_context, p_step, ArrayVariable(x_context, x_frame, p_step), t_key, t_value);
}

// The index name of a whole number in the int32 range, as an element's ready number takes its index; null
// for any other number, or when no such name lives (no element has it).
ZVNameRef KeyOfIndex(double p_real)
{
    if (!(p_real >= -2147483648.0 && p_real <= 2147483647.0) || double(int32_t(p_real)) != p_real)
        return nullptr;
    return ZVNameLookupIndex(int32_t(p_real));
}

// The key a subscript variable stands for, as the element's ready number takes it: the name the variable
// holds (a key loop's key), else the index name of the whole number in the int32 range it holds; null when
// neither (or when no such index name lives, so no element has it).
ZVNameRef KeyOfVariable(const ZVVariable *p_variable)
{
    if (ZVNameRef t_name = p_variable->PeekName())
        return t_name;
    double t_real;
    return p_variable->PeekReadyReal(t_real) ? KeyOfIndex(t_real) : nullptr;
}

// The number an element step's element holds, as ZVVarRef::EvalReadyElementReal reads it; false when it is
// not at hand (no array, no such element, not a number). The entry a key loop gave the pass is the element
// when the array still reads that loop's table under the pass's key: no search.
bool ReadElement(ZVExecContext &x_context, const Step &p_step, ZVCompiledFrame &p_frame, ZVNameRef p_key,
                 double &r_real)
{
    ZVVariable *t_variable = ArrayVariable(x_context, p_frame, p_step);
    if (p_key == nullptr || t_variable == nullptr || !t_variable->IsArray() || t_variable->IsLiteralName())
        return false;
    ZVArrayRef t_array = t_variable->GetExecValue().arrayref_value;
    ZVValueRef t_element;
    if (p_key == p_frame.entry_key && p_frame.entry_array != nullptr &&
        ZVArrayFetchMeetsOwnEntry(t_array, p_frame.entry_array, x_context.GetCaseSensitive(), p_key))
        t_element = p_frame.entry_value;
    else if (!ZVArrayFetchValue(t_array, x_context.GetCaseSensitive(), p_key, t_element))
        return false;
    if (ZVValueGetTypeCode(t_element) != kZVValueTypeCodeNumber)
        return false;
    r_real = ZVNumberFetchAsReal(ZVNumberRef(t_element));
    return true;
}

// RunArithmetic with an element as the operand.
bool RunElementArithmetic(ZVExecContext &x_context, const Step &p_step, ZVCompiledFrame &x_frame)
{
    ZVVariable *t_key_variable = Variable(x_context, x_frame, p_step.key_slot);
    double t_operand;
    return t_key_variable != nullptr &&
           ReadElement(x_context, p_step, x_frame, KeyOfVariable(t_key_variable), t_operand) &&
           ApplyToVariable(x_context, p_step, x_frame, t_operand);
}

// A joined element put once its numbers are at hand (the second operand's and the value): the key made as the
// tree's put makes it, the number boxed and stored, the environment told. False with nothing done when the
// tree is to run it.
[[gnu::always_inline]] inline bool StoreAtJoinedKey(ZVExecContext &x_context, const Step &p_step,
                                                    ZVVariable *p_variable, double p_key, double p_value)
{
    ZVNameRef t_key = nullptr;
    if (!ZVEngineMakeJoinedElementKey(x_context, p_variable,
                                      static_cast<ZVOperator *>(p_step.element->GetSubscript(0)), p_step.literal_chars,
                                      p_step.literal_length, &p_key, t_key))
        return false;
    return StoreNumberUnderKey(x_context, p_step, p_variable, t_key, p_value);
}

// The joined element put: the value and the second operand variables holding plain numbers (which the tree
// would put unboxed and join as their text).
bool RunJoinedElement(ZVExecContext &x_context, const Step &p_step, ZVCompiledFrame &x_frame)
{
    ZVVariable *t_source = Variable(x_context, x_frame, p_step.slot);
    ZVVariable *t_operand = Variable(x_context, x_frame, p_step.key_slot);
    double t_value, t_key;
    return t_source != nullptr && t_source->PeekPlainNumber(t_value) && t_operand != nullptr &&
           t_operand->PeekPlainNumber(t_key) &&
           StoreAtJoinedKey(x_context, p_step, ArrayVariable(x_context, x_frame, p_step), t_key, t_value);
}

// An element put of arithmetic: its number as RunPut works it out, then stored as RunElement stores a
// variable's plain number (the tree puts the number unboxed either way).
bool RunElementNumber(ZVExecContext &x_context, const Step &p_step, ZVCompiledFrame &x_frame)
{
    double t_value, t_key;
    return EvalNumber(x_context, x_frame, p_step.first, t_value) &&
           ReadVariable(x_context, x_frame, p_step.key_slot, t_key) &&
           StoreOrRemoveElement(x_context, p_step, ArrayVariable(x_context, x_frame, p_step), t_key, t_value);
}

// RunJoinedElement with arithmetic as the value.
bool RunJoinedElementNumber(ZVExecContext &x_context, const Step &p_step, ZVCompiledFrame &x_frame)
{
    double t_value, t_key;
    if (!EvalNumber(x_context, x_frame, p_step.first, t_value))
        return false;
    ZVVariable *t_operand = Variable(x_context, x_frame, p_step.key_slot);
    return t_operand != nullptr && t_operand->PeekPlainNumber(t_key) &&
           StoreAtJoinedKey(x_context, p_step, ArrayVariable(x_context, x_frame, p_step), t_key, t_value);
}

// The comparison of two numbers at hand.
bool Compare(ZVExecContext &x_context, const Step &p_step, ZVCompiledFrame &x_frame, bool &r_true)
{
    double t_left, t_right;
    if (!EvalNumber(x_context, x_frame, p_step.first, t_left) ||
        !EvalNumber(x_context, x_frame, p_step.second, t_right))
        return false;
    r_true = ZVReadyNumbersCompare(p_step.operation, t_left, t_right);
    return true;
}

// The if's condition in its letter form decided where its left operand is, as ZVIf::Exec decides it; false
// with nothing evaluated when it has another form or is not decided so.
[[gnu::always_inline]] inline bool DecideLetter(ZVExecContext &x_context, ZVIf *p_if, bool &r_true)
{
    const ZVLetterCondition &t_letter = p_if->GetLetterCondition();
    return t_letter.left != nullptr && ZVOperatorDecideLetterCondition(x_context, t_letter, r_true);
}

// ZVEngineExecIf with the condition compared here when it can be, and the branches compiled.
[[gnu::noinline]] ZVExecStatus RunIf(ZVExecContext &x_context, const Step &p_step, ZVCompiledFrame &x_frame)
{
    ZVIf *t_if = static_cast<ZVIf *>(p_step.statement);
    Start(x_context, t_if);
    bool t_true = false;
    if ((p_step.operation == 0 || !Compare(x_context, p_step, x_frame, t_true)) &&
        !DecideLetter(x_context, t_if, t_true))
    {
        if (!x_context.EvalExprAsTrueWithRetry(t_if->GetCondition(), t_if->GetLine(), t_if->GetColumn(),
                                               kZVExecErrorIfCondition, t_true))
            return Finish(x_context);
    }
    x_context.SetStatus(
        ZVCompiledBlockRun(x_context, p_step.blocks[t_true ? 0 : 1], x_frame, kZVExecErrorIfStatement));
    return Finish(x_context);
}

[[gnu::noinline]] ZVExecStatus RunRepeatWith(ZVExecContext &x_context, const Step &p_step, ZVCompiledFrame &x_frame)
{
    ZVRepeat *t_repeat = static_cast<ZVRepeat *>(p_step.statement);
    Start(x_context, t_repeat);
    ZVEngineExecCompiledRepeatWith(x_context, t_repeat->GetVariable(), t_repeat->GetStart(), t_repeat->GetEnd(),
                                   t_repeat->GetStep(), t_repeat->GetStepValue(), t_repeat->GetBody(),
                                   p_step.blocks[0], x_frame, t_repeat->GetLine(), t_repeat->GetColumn());
    return Finish(x_context);
}

// A command call through its handler's compiled body, as ZVHandlerCall::Exec makes it there (which leaves
// the return mode plain, so no "it" to set); false with nothing done.
[[gnu::always_inline]] inline bool RunCall(ZVExecContext &x_context, const Step &p_step,
                                           const ZVCompiledFrame &p_frame)
{
    ZVHandlerCall *t_call = static_cast<ZVHandlerCall *>(p_step.statement);
    ZVCallSite *t_site = t_call->GetRememberedSite(x_context);
    // The call leaves the statement's position and a normal status itself when it is made; when it is not,
    // the statement runs through its node, which sets them.
    return t_site != nullptr && ZVCompiledCallRun(x_context, *t_site, t_call->GetParameters(), t_call->GetLine(),
                                                t_call->GetColumn(), false, p_frame.calm);
}

// Text onto the variable's own native text, as the tree's put appends it; false, with nothing done, when
// the statement is the tree's to run (the variable holds anything else, memory runs short, the stack is near
// its end: the tree then reports what it must).
[[gnu::always_inline]] inline bool AppendCharsToVariable(ZVExecContext &x_context, const Step &p_step,
                                                         ZVVariable *p_variable, const char_t *p_chars,
                                                         uint32_t p_length)
{
    if (p_variable == nullptr || ZVStackIsNearlyExhausted())
        return false;
    Start(x_context, p_step.statement);
    bool t_done = false;
    return p_variable->AppendNativeChars(x_context, p_chars, p_length, t_done) && t_done;
}

// An append's literal text.
[[gnu::always_inline]] inline bool AppendToVariable(ZVExecContext &x_context, const Step &p_step, ZVVariable *p_variable)
{
    return AppendCharsToVariable(x_context, p_step, p_variable, p_step.literal_chars, p_step.literal_length);
}

bool RunAppend(ZVExecContext &x_context, const Step &p_step, ZVCompiledFrame &x_frame)
{
    return AppendToVariable(x_context, p_step, Variable(x_context, x_frame, p_step.slot));
}

// The number's text, as the tree's put after a variable makes it.
[[gnu::always_inline]] inline bool AppendNumberToVariable(ZVExecContext &x_context, const Step &p_step,
                                                          ZVVariable *p_variable, double p_number)
{
    ZVRealText t_text;
    return p_variable != nullptr &&
           ZVU_format_real_chars(t_text, p_number, x_context.GetNumberFormatWidth(),
                                 x_context.GetNumberFormatTrailing(), x_context.GetNumberFormatForced()) &&
           AppendCharsToVariable(x_context, p_step, p_variable, t_text.GetChars(), t_text.GetLength());
}

bool RunAppendNumber(ZVExecContext &x_context, const Step &p_step, ZVCompiledFrame &x_frame)
{
    double t_number;
    if (p_step.first != nullptr)
    {
        if (!EvalNumber(x_context, x_frame, p_step.first, t_number))
            return false;
    }
    else
    {
        ZVVariable *t_value = Variable(x_context, x_frame, p_step.value_slot);
        if (t_value == nullptr || !t_value->PeekPlainNumber(t_number))
            return false;
    }
    return AppendNumberToVariable(x_context, p_step, Variable(x_context, x_frame, p_step.slot), t_number);
}

// Finish after a compiled step: pending actions run other code, which ends the frame's quiet mark.
[[gnu::always_inline]] inline ZVExecStatus FinishCompiled(ZVExecContext &x_context, ZVCompiledFrame &x_frame)
{
    if (ZVEngineGetPendingActions() != 0) [[unlikely]]
        x_frame.calm = 0;
    return Finish(x_context);
}

// One statement, as ZVStatementRunOne runs it.
[[gnu::always_inline]] inline ZVExecStatus RunStep(ZVExecContext &x_context, const Step &p_step, ZVCompiledFrame &x_frame)
{
    // Whether a compiled step did the statement's work.
    bool t_ran = false;
    switch (p_step.kind)
    {
    case kStepPut:
        t_ran = RunPut(x_context, p_step, x_frame);
        break;
    case kStepArithmetic:
        t_ran = RunArithmetic(x_context, p_step, x_frame);
        break;
    case kStepIf:
        // A condition or branch may run other code.
        x_frame.calm = 0;
        return RunIf(x_context, p_step, x_frame);
    case kStepRepeatWith:
        x_frame.calm = 0;
        return RunRepeatWith(x_context, p_step, x_frame);
    case kStepCall:
        t_ran = RunCall(x_context, p_step, x_frame);
        break;
    case kStepElementPut:
    case kStepElementDelete:
        t_ran = RunElement(x_context, p_step, x_frame);
        break;
    case kStepElementArithmetic:
        t_ran = RunElementArithmetic(x_context, p_step, x_frame);
        break;
    case kStepJoinedElementPut:
        t_ran = RunJoinedElement(x_context, p_step, x_frame);
        break;
    case kStepElementPutNumber:
        t_ran = RunElementNumber(x_context, p_step, x_frame);
        break;
    case kStepJoinedElementPutNumber:
        t_ran = RunJoinedElementNumber(x_context, p_step, x_frame);
        break;
    case kStepAppendText:
        t_ran = RunAppend(x_context, p_step, x_frame);
        break;
    case kStepAppendNumber:
        t_ran = RunAppendNumber(x_context, p_step, x_frame);
        break;
    case kStepNode:
        break;
    }
    if (t_ran)
        return FinishCompiled(x_context, x_frame);
    x_frame.calm = 0;
    return ZVStatementRunOne(x_context, p_step.statement);
}

// Room below a compiled loop's frame for every compiled step nested in it: blocks nest at most
// kMostBlockDepth deep, each level a few frames of the runner, several times larger under AddressSanitizer.
constexpr uintptr_t kStackRoom = 64 * 1024;

} // namespace

ZVCompiledBody::~ZVCompiledBody()
{
    delete m_block;
}

void ZVCompiledBody::Compile(ZVExecContext &x_context, ZVStatement *p_body)
{
    m_tried = true;
    Builder t_builder(x_context);
    ZVCompiledBlock *t_block = CompileList(t_builder, p_body, 0);
    if (t_block == nullptr || t_block->compiled == 0)
    {
        delete t_block;
        return;
    }
    for (uint32_t i = 0; i < t_builder.reference_count; i++)
        t_block->references[i] = t_builder.references[i];
    m_block = t_block;
}

void ZVCompiledFrameInit(ZVCompiledFrame &r_frame, const ZVCompiledBlock *p_block)
{
    r_frame.references = p_block->references;
    for (ZVVariable *&t_variable : r_frame.variables)
        t_variable = nullptr;
    for (ZVVariable *&t_variable : r_frame.arrays)
        t_variable = nullptr;
}

bool ZVCompiledHasStackRoom(ZVExecContext &x_context)
{
    uintptr_t t_here = ZVExecCurrentStackPointer();
    uintptr_t t_low, t_high;
    if (!ZVStackGetSafeBand(t_here, t_low, t_high))
    {
        // The last full check was on another stack: check this one, which records its bound.
        if (x_context.IsStackNearlyExhausted() || ZVStackIsNearlyExhausted() ||
            !ZVStackGetSafeBand(t_here, t_low, t_high))
            return false;
    }
    return t_here >= t_low + kStackRoom && t_here < t_high;
}

namespace
{

// kCheckStack false for the body of a compiled loop's passes: each pass starts at the stack position
// ZVCompiledHasStackRoom found room below before the first, and the check depends on that position only.
template <bool kCheckStack = true>
[[gnu::always_inline]] inline ZVExecStatus RunBlock(ZVExecContext &x_context, const ZVCompiledBlock *p_block,
                                                    ZVCompiledFrame &x_frame, uint32_t p_error)
{
    // Blocks nest through here, as through the tree's runner.
    if (kCheckStack && x_context.ThrowIfStackExhausted())
        return kZVExecStatusError;
    for (const Step *t_step = p_block->steps, *t_end = p_block->steps + p_block->count; t_step < t_end; t_step++)
    {
        // The debugger sees every statement of the tree: the rest of the list runs there. (Under a quiet
        // mark it was not engaged when the pass began, and only compiled steps ran since.)
        if (x_frame.calm == 0 && ZVDebugIsTracingOrBreakpointSet())
            return ZVEngineExecStatementsFrom(x_context, t_step->statement, p_error);
        ZVExecStatus t_status = RunStep(x_context, *t_step, x_frame);
        if (t_status == kZVExecStatusNormal) [[likely]]
        {
            if (ZVEngineIsAborting())
            {
                x_frame.calm = 0;
                return kZVExecStatusNormal;
            }
            continue;
        }
        x_frame.calm = 0;
        t_status = ZVStatementOfferFailure(x_context, t_step->statement, p_error, t_status);
        if (!ZVStatementListGoesOn(x_context, t_status, p_error, nullptr, t_status))
            return t_status;
    }
    return kZVExecStatusNormal;
}

// ---- Passes in registers.
//
// The passes of a compiled "repeat with" keep the numbers of the loop's variables in registers of their own
// (one per slot, on the machine stack of the loop), and store them into the variables only where something
// else could look at them: before any statement, condition or nested loop that runs through the tree (and
// before a compiled step falls back to its node), before pending engine actions, the abort key's check,
// the debugger and the loop's end. In between only compiled steps run, and they read and write nothing but
// the registers: no other code runs that could see a variable or change one. A register not loaded holds
// NaN; a program that reads it gives NaN, fails the finiteness test, and the slow path loads what it needs
// and tries again.
//
// Variables a store must tell someone of stay out of the registers: the environment's and the message
// box's (their steps run through their nodes), and every variable while a watch is set (the loop then runs
// as it did before).

[[gnu::always_inline]] inline void Invalidate(Registers &x_registers)
{
    for (double &t_value : x_registers.value)
        t_value = __builtin_nan("");
}

// The registers newer than their variables go into them, as the put that wrote each would have stored it.
[[gnu::noinline]] void StoreRegisters(ZVExecContext &x_context, ZVCompiledFrame &x_frame, Registers &x_registers)
{
    for (uint32_t t_dirty = x_registers.dirty; t_dirty != 0; t_dirty &= t_dirty - 1)
    {
        uint32_t t_slot = uint32_t(__builtin_ctz(t_dirty));
        ZVVariable *t_variable = x_frame.variables[t_slot];
        if (t_variable->IsLiteralName())
        {
            t_variable->SetIsLiteralName(false);
            t_variable->Clear();
        }
        t_variable->SetExecValue(x_context, ZVExecValueMakeDouble(x_registers.value[t_slot]), kZVVariableModeReplace);
    }
    x_registers.dirty = 0;
}

[[gnu::always_inline]] inline void Store(ZVExecContext &x_context, ZVCompiledFrame &x_frame, Registers &x_registers)
{
    if (x_registers.dirty != 0)
        StoreRegisters(x_context, x_frame, x_registers);
}

// The slot's variable found, and kept in a register from now on: false when the reference names no whole
// variable now, when a store to the variable must be told (the environment, the message box), or when
// another slot already holds it.
[[gnu::noinline]] bool Hold(ZVExecContext &x_context, ZVCompiledFrame &x_frame, Registers &x_registers, uint8_t p_slot)
{
    ZVVariable *t_variable = Variable(x_context, x_frame, p_slot);
    if (t_variable == nullptr || t_variable->IsEnvironment() || t_variable->IsMessage())
        return false;
    for (uint32_t t_held = x_registers.held; t_held != 0; t_held &= t_held - 1)
        if (x_frame.variables[__builtin_ctz(t_held)] == t_variable)
            return false;
    if (t_variable == x_registers.loop_variable)
        x_registers.loop_slot = p_slot;
    x_registers.held |= 1u << p_slot;
    return true;
}

[[gnu::always_inline]] inline bool IsHeld(ZVExecContext &x_context, ZVCompiledFrame &x_frame, Registers &x_registers,
                                          uint8_t p_slot)
{
    return (x_registers.held & (1u << p_slot)) != 0 || Hold(x_context, x_frame, x_registers, p_slot);
}

bool LoadSlot(ZVExecContext &x_context, ZVCompiledFrame &x_frame, Registers &x_registers, uint8_t p_slot)
{
    if (!std::isnan(x_registers.value[p_slot]))
        return true;
    return IsHeld(x_context, x_frame, x_registers, p_slot) &&
           x_frame.variables[p_slot]->PeekReadyReal(x_registers.value[p_slot]);
}

// Every register the program reads loaded from its variable; false when one is not a number at hand.
[[gnu::noinline]] bool LoadProgram(ZVExecContext &x_context, ZVCompiledFrame &x_frame, Registers &x_registers,
                                   const Op *p_ops)
{
    for (const Op *t_op = p_ops; t_op->form != kFormDone; t_op++)
    {
        if (t_op->form == kFormPair)
        {
            Pair t_pair = Pair((t_op->code / kOperationCount) % kLeafCount);
            if (!LoadSlot(x_context, x_frame, x_registers, t_op->slot) ||
                (t_pair == kPairVariableVariable && !LoadSlot(x_context, x_frame, x_registers, t_op->other_slot)))
                return false;
        }
        else if (t_op->leaf == kLeafVariable && t_op->form != kFormPush && t_op->form != kFormPopped &&
                 !LoadSlot(x_context, x_frame, x_registers, t_op->slot))
            return false;
    }
    return true;
}

[[gnu::always_inline]] inline bool EvalInRegisters(ZVExecContext &x_context, ZVCompiledFrame &x_frame,
                                                   Registers &x_registers, const Op *p_ops, double &r_real)
{
    if (EvalNumber<true>(x_context, x_frame, p_ops, r_real, &x_registers)) [[likely]]
        return true;
    return LoadProgram(x_context, x_frame, x_registers, p_ops) &&
           EvalNumber<true>(x_context, x_frame, p_ops, r_real, &x_registers);
}

[[gnu::always_inline]] inline void Write(Registers &x_registers, uint8_t p_slot, double p_real)
{
    x_registers.value[p_slot] = p_real;
    x_registers.dirty |= 1u << p_slot;
}

// RunPut in registers.
[[gnu::always_inline]] inline bool PutInRegisters(ZVExecContext &x_context, const Step &p_step,
                                                  ZVCompiledFrame &x_frame, Registers &x_registers)
{
    double t_real;
    if (!EvalInRegisters(x_context, x_frame, x_registers, p_step.first, t_real) ||
        !IsHeld(x_context, x_frame, x_registers, p_step.slot))
        return false;
    x_context.SetLineAndColumn(p_step.statement->GetLine(), p_step.statement->GetColumn());
    Write(x_registers, p_step.slot, t_real);
    return true;
}

// Whether a register newer than its variable is the array variable's: the register is then what the
// variable holds.
[[gnu::always_inline]] inline bool HoldsInRegister(const ZVCompiledFrame &p_frame, const Registers &p_registers,
                                                   const ZVVariable *p_variable)
{
    for (uint32_t t_dirty = p_registers.dirty; t_dirty != 0; t_dirty &= t_dirty - 1)
        if (p_frame.variables[__builtin_ctz(t_dirty)] == p_variable)
            return true;
    return false;
}

// A slot's plain number in registers: its register when written here (its variable would hold it plainly), or
// its variable's plain number.
bool PlainInRegisters(ZVExecContext &x_context, ZVCompiledFrame &x_frame, Registers &x_registers, uint8_t p_slot,
                      double &r_real)
{
    if (!IsHeld(x_context, x_frame, x_registers, p_slot))
        return false;
    if ((x_registers.dirty & (1u << p_slot)) != 0)
    {
        r_real = x_registers.value[p_slot];
        return true;
    }
    return x_frame.variables[p_slot]->PeekPlainNumber(r_real);
}

// An element step in registers, as RunElement, RunJoinedElement, RunElementNumber and RunJoinedElementNumber
// do it: the value (a slot's plain number, or the expression's number from its leaves' registers) and the key
// from their registers. Not when the array's variable has a register newer than it: the register is what the
// variable holds.
[[gnu::always_inline]] inline bool ElementStepInRegisters(ZVExecContext &x_context, const Step &p_step,
                                                          ZVCompiledFrame &x_frame, Registers &x_registers)
{
    bool t_joined = p_step.kind == kStepJoinedElementPut || p_step.kind == kStepJoinedElementPutNumber;
    double t_value = 0.0, t_key;
    if (p_step.kind == kStepElementPutNumber || p_step.kind == kStepJoinedElementPutNumber)
    {
        if (!EvalInRegisters(x_context, x_frame, x_registers, p_step.first, t_value))
            return false;
    }
    else if (p_step.kind != kStepElementDelete && !PlainInRegisters(x_context, x_frame, x_registers, p_step.slot, t_value))
        return false;
    if (t_joined)
    {
        if (!PlainInRegisters(x_context, x_frame, x_registers, p_step.key_slot, t_key))
            return false;
    }
    else
    {
        if (!LoadSlot(x_context, x_frame, x_registers, p_step.key_slot))
            return false;
        t_key = x_registers.value[p_step.key_slot];
    }
    ZVVariable *t_variable = ArrayVariable(x_context, x_frame, p_step);
    if (HoldsInRegister(x_frame, x_registers, t_variable))
        return false;
    return t_joined ? StoreAtJoinedKey(x_context, p_step, t_variable, t_key, t_value)
                    : StoreOrRemoveElementHere(x_context, p_step, t_variable, t_key, t_value);
}

// RunAppend in registers: a register newer than the variable leaves the statement to the tree (which finds
// it stored); after the append, no register keeps a number read from the variable's old text.
bool AppendInRegisters(ZVExecContext &x_context, const Step &p_step, ZVCompiledFrame &x_frame, Registers &x_registers)
{
    ZVVariable *t_variable = Variable(x_context, x_frame, p_step.slot);
    if (t_variable == nullptr || HoldsInRegister(x_frame, x_registers, t_variable))
        return false;
    if (p_step.kind == kStepAppendText)
    {
        if (!AppendToVariable(x_context, p_step, t_variable))
            return false;
    }
    else
    {
        double t_number;
        if (!(p_step.first != nullptr ? EvalInRegisters(x_context, x_frame, x_registers, p_step.first, t_number)
                                      : PlainInRegisters(x_context, x_frame, x_registers, p_step.value_slot, t_number)) ||
            !AppendNumberToVariable(x_context, p_step, t_variable, t_number))
            return false;
    }
    for (uint32_t t_held = x_registers.held; t_held != 0; t_held &= t_held - 1)
        if (x_frame.variables[__builtin_ctz(t_held)] == t_variable)
            x_registers.value[__builtin_ctz(t_held)] = __builtin_nan("");
    return true;
}

// RunArithmetic in registers: the destination holds a plain number (its register was written, or its
// variable holds one).
bool ArithmeticInRegisters(ZVExecContext &x_context, const Step &p_step, ZVCompiledFrame &x_frame,
                           Registers &x_registers)
{
    double t_operand;
    if (!EvalInRegisters(x_context, x_frame, x_registers, p_step.first, t_operand) ||
        !IsHeld(x_context, x_frame, x_registers, p_step.slot))
        return false;
    if ((x_registers.dirty & (1u << p_step.slot)) == 0)
    {
        if (!x_frame.variables[p_step.slot]->PeekPlainNumber(x_registers.value[p_step.slot]))
            return false;
    }
    double t_current = x_registers.value[p_step.slot];
    double t_result = ZVReadyNumbersApply(p_step.operation, t_current, t_operand);
    if (!std::isfinite(t_result))
        return false;
    x_context.SetLineAndColumn(p_step.statement->GetLine(), p_step.statement->GetColumn());
    Write(x_registers, p_step.slot, t_result);
    return true;
}

// RunElementArithmetic in registers: the key from its register when that is newer than its variable, the
// destination as ArithmeticInRegisters has it. Not when the array's variable has a register newer than it.
bool ElementArithmeticInRegisters(ZVExecContext &x_context, const Step &p_step, ZVCompiledFrame &x_frame,
                                  Registers &x_registers)
{
    if (!IsHeld(x_context, x_frame, x_registers, p_step.key_slot))
        return false;
    ZVNameRef t_key = (x_registers.dirty & (1u << p_step.key_slot)) != 0
                          ? KeyOfIndex(x_registers.value[p_step.key_slot])
                          : KeyOfVariable(x_frame.variables[p_step.key_slot]);
    if (HoldsInRegister(x_frame, x_registers, ArrayVariable(x_context, x_frame, p_step)))
        return false;
    double t_operand;
    if (!ReadElement(x_context, p_step, x_frame, t_key, t_operand) ||
        !IsHeld(x_context, x_frame, x_registers, p_step.slot))
        return false;
    if ((x_registers.dirty & (1u << p_step.slot)) == 0)
    {
        if (!x_frame.variables[p_step.slot]->PeekPlainNumber(x_registers.value[p_step.slot]))
            return false;
    }
    double t_result = ZVReadyNumbersApply(p_step.operation, x_registers.value[p_step.slot], t_operand);
    if (!std::isfinite(t_result))
        return false;
    x_context.SetLineAndColumn(p_step.statement->GetLine(), p_step.statement->GetColumn());
    Write(x_registers, p_step.slot, t_result);
    return true;
}

// Compare in registers.
bool CompareInRegisters(ZVExecContext &x_context, const Step &p_step, ZVCompiledFrame &x_frame,
                        Registers &x_registers, bool &r_true)
{
    double t_left, t_right;
    if (!EvalInRegisters(x_context, x_frame, x_registers, p_step.first, t_left) ||
        !EvalInRegisters(x_context, x_frame, x_registers, p_step.second, t_right))
        return false;
    r_true = ZVReadyNumbersCompare(p_step.operation, t_left, t_right);
    return true;
}

// Whether the registers may still stand for the variables after code that is not compiled ran: not once the
// debugger traces, stops at breakpoints or watches variables.
[[gnu::always_inline]] inline bool RegistersStillHold()
{
    return g_debug_watch_count == 0 && !ZVDebugIsTracingOrBreakpointSet();
}

// Finish, with the registers stored before pending actions run.
[[gnu::always_inline]] inline ZVExecStatus FinishInRegisters(ZVExecContext &x_context, ZVCompiledFrame &x_frame,
                                                             Registers &x_registers)
{
    ZVExecStatus t_status = x_context.GetStatus();
    x_context.SetStatus(kZVExecStatusNormal);
    if (ZVEngineGetPendingActions() != 0) [[unlikely]]
    {
        Store(x_context, x_frame, x_registers);
        ZVEngineRunPendingActions(0xFFFFFFFF);
        Invalidate(x_registers);
    }
    return t_status;
}

ZVExecStatus RunBlockInRegisters(ZVExecContext &x_context, const ZVCompiledBlock *p_block, ZVCompiledFrame &x_frame,
                                 Registers &x_registers, uint32_t p_error);

// RunIf in registers: a condition that is not compared here is evaluated by its node with the registers
// stored; when the debugger or a watch is engaged after it, the branch runs as it did before.
[[gnu::noinline]] ZVExecStatus IfInRegisters(ZVExecContext &x_context, const Step &p_step, ZVCompiledFrame &x_frame,
                                             Registers &x_registers)
{
    ZVIf *t_if = static_cast<ZVIf *>(p_step.statement);
    Start(x_context, t_if);
    bool t_true = false;
    if (p_step.operation == 0 || !CompareInRegisters(x_context, p_step, x_frame, x_registers, t_true))
    {
        Store(x_context, x_frame, x_registers);
        // A letter condition only peeks at its operand: no code runs, the registers still hold.
        if (!DecideLetter(x_context, t_if, t_true))
        {
            bool t_evaluated = x_context.EvalExprAsTrueWithRetry(t_if->GetCondition(), t_if->GetLine(),
                                                                 t_if->GetColumn(), kZVExecErrorIfCondition, t_true);
            Invalidate(x_registers);
            if (!t_evaluated)
                return Finish(x_context);
            if (!RegistersStillHold())
            {
                x_registers.released = true;
                x_context.SetStatus(ZVCompiledBlockRun(x_context, p_step.blocks[t_true ? 0 : 1], x_frame,
                                                       kZVExecErrorIfStatement));
                return Finish(x_context);
            }
        }
    }
    // Blocks nest through here, as through the tree's runner.
    x_context.SetStatus(x_context.ThrowIfStackExhausted()
                            ? kZVExecStatusError
                            : RunBlockInRegisters(x_context, p_step.blocks[t_true ? 0 : 1], x_frame, x_registers,
                                                  kZVExecErrorIfStatement));
    return FinishInRegisters(x_context, x_frame, x_registers);
}

// RunBlock in registers. The debugger's state, the watches and the abort flag change only when code that
// is not compiled runs: they are looked at after it. Inline in the passes; nested blocks go through
// RunBlockInRegisters.
//
// From the step p_start on.
[[gnu::always_inline]] inline ZVExecStatus RunBlockInRegistersInline(ZVExecContext &x_context,
                                                                     const ZVCompiledBlock *p_block,
                                                                     ZVCompiledFrame &x_frame,
                                                                     Registers &x_registers, uint32_t p_error,
                                                                     uint32_t p_start = 0)
{
    for (const Step *t_step = p_block->steps + p_start, *t_end = p_block->steps + p_block->count; t_step < t_end;
         t_step++)
    {
        ZVExecStatus t_status;
        switch (t_step->kind)
        {
        bool t_stored;
        case kStepPut:
            t_stored = PutInRegisters(x_context, *t_step, x_frame, x_registers);
            goto stored;
        case kStepArithmetic:
            t_stored = ArithmeticInRegisters(x_context, *t_step, x_frame, x_registers);
            goto stored;
        case kStepElementArithmetic:
            t_stored = ElementArithmeticInRegisters(x_context, *t_step, x_frame, x_registers);
            goto stored;
        case kStepAppendText:
        case kStepAppendNumber:
            t_stored = AppendInRegisters(x_context, *t_step, x_frame, x_registers);
        stored:
            // A step that stores and runs nothing else: the next one follows unless actions wait or an abort.
            if (t_stored) [[likely]]
            {
                if (ZVEngineGetPendingActions() != 0 || ZVEngineIsAborting()) [[unlikely]]
                    break;
                continue;
            }
            goto through_node;
        case kStepIf:
            t_status = IfInRegisters(x_context, *t_step, x_frame, x_registers);
            goto ended;
        case kStepElementPut:
        case kStepElementDelete:
        case kStepJoinedElementPut:
        case kStepElementPutNumber:
        case kStepJoinedElementPutNumber:
            if (!ElementStepInRegisters(x_context, *t_step, x_frame, x_registers))
                goto through_node;
            // A failed store or removal is the statement's error.
            t_status = FinishInRegisters(x_context, x_frame, x_registers);
            goto ended;
        default:
        through_node:
            Store(x_context, x_frame, x_registers);
            t_status = t_step->kind == kStepRepeatWith ? RunStep(x_context, *t_step, x_frame)
                                                       : ZVStatementRunOne(x_context, t_step->statement);
            Invalidate(x_registers);
            goto ended;
        }
        // A compiled step ended with pending actions or an abort.
        t_status = FinishInRegisters(x_context, x_frame, x_registers);
    ended:
        if (t_status == kZVExecStatusNormal) [[likely]]
        {
            if (ZVEngineIsAborting())
            {
                Store(x_context, x_frame, x_registers);
                return kZVExecStatusNormal;
            }
            if (!RegistersStillHold())
            {
                Store(x_context, x_frame, x_registers);
                x_registers.released = true;
                return t_step + 1 < t_end ? ZVEngineExecStatementsFrom(x_context, t_step[1].statement, p_error)
                                          : kZVExecStatusNormal;
            }
            continue;
        }
        Store(x_context, x_frame, x_registers);
        t_status = ZVStatementOfferFailure(x_context, t_step->statement, p_error, t_status);
        Invalidate(x_registers);
        if (!ZVStatementListGoesOn(x_context, t_status, p_error, nullptr, t_status))
            return t_status;
    }
    return kZVExecStatusNormal;
}

ZVExecStatus RunBlockInRegisters(ZVExecContext &x_context, const ZVCompiledBlock *p_block, ZVCompiledFrame &x_frame,
                                 Registers &x_registers, uint32_t p_error)
{
    return RunBlockInRegistersInline(x_context, p_block, x_frame, x_registers, p_error);
}

// A pass of a block of puts as one program (its destinations held): the registers each store wrote are
// marked when the program stops or ends; a statement that stopped it, and those after it, run step by step.
// Pending actions wait after the first statement: that pass runs step by step too.
[[gnu::always_inline]] inline ZVExecStatus RunPassProgram(ZVExecContext &x_context, const ZVCompiledBlock *p_block,
                                                          ZVCompiledFrame &x_frame, Registers &x_registers)
{
    if (ZVEngineGetPendingActions() != 0) [[unlikely]]
        return RunBlockInRegistersInline(x_context, p_block, x_frame, x_registers, kZVExecErrorLoopStatement);
    const Op *t_stop = nullptr;
    double t_last;
    if (EvalNumber<true>(x_context, x_frame, p_block->pass_program, t_last, &x_registers, &t_stop) ||
        t_stop == nullptr) [[likely]]
    {
        x_registers.dirty |= p_block->pass_destinations;
        return kZVExecStatusNormal;
    }
    for (uint32_t i = 0; i < t_stop->other_slot; i++)
        x_registers.dirty |= 1u << p_block->steps[i].slot;
    return RunBlockInRegistersInline(x_context, p_block, x_frame, x_registers, kZVExecErrorLoopStatement,
                                     t_stop->other_slot);
}

// ---- Whole numbers.
//
// While every number a pass program reads is whole and below 2^53, the passes run on 64-bit integers kept
// aside from the registers, which get the numbers written when the lane ends. Every operation either gives
// exactly the double the program would (see whole_numbers.h) or stops the statement it is in, which then
// runs as the double path runs it. An integer add and a remainder through a multiplier are far shorter on
// the chain from one pass to the next than their double forms.

template <Operation kOperation>
[[gnu::always_inline]] inline bool WholeApply(int64_t p_left, int64_t p_right, int64_t &r_result)
{
    if constexpr (kOperation == kOperationPlus)
        return ZVWholePlus(p_left, p_right, r_result);
    else if constexpr (kOperation == kOperationMinus)
        return ZVWholeMinus(p_left, p_right, r_result);
    else if constexpr (kOperation == kOperationTimes)
        return ZVWholeTimes(p_left, p_right, r_result);
    else if constexpr (kOperation == kOperationDiv)
        return ZVWholeDiv(p_left, p_right, r_result);
    else
        return ZVWholeMod(p_left, p_right, r_result);
}

enum WholeEnd : uint8_t
{
    // Not started: pending actions wait, which the pass program's start runs.
    kWholeNotNow,
    // Not started: a number read is not whole, or the loop's step is not.
    kWholeNotEntered,
    // Ended after a whole pass, where the passes look at the abort key, the abort flag or pending actions,
    // or before a loop variable out of the lane's range.
    kWholePaused,
    // Ended after a whole pass, the loop being over.
    kWholeOver,
    // Stopped in a pass at a statement, which runs from there step by step.
    kWholeStopped,
};

// The loop's end as a whole number the loop variable is compared with: kUp, a value above it ends the loop
// as a double above p_end does (for every whole number below 2^53, which the lane's loop variable is);
// otherwise a value below it.
template <bool kUp> int64_t WholeEndOf(double p_end)
{
    constexpr double kFar = 18014398509481984.0;
    if (std::isnan(p_end))
        return kUp ? INT64_MAX : INT64_MIN;
    if (p_end >= kFar)
        return kUp ? int64_t(kFar) : int64_t(kFar) + 1;
    if (p_end <= -kFar)
        return kUp ? -int64_t(kFar) - 1 : -int64_t(kFar);
    return int64_t(kUp ? std::floor(p_end) : std::ceil(p_end));
}

// Passes of the block's whole program from the current one (its loop variable stepped), as
// RunPassesInRegisters and RunPassProgram run them: x_countdown is what is left to the next look at the abort
// key, counted down for every pass after the first; r_statement the statement a pass stopped at. The
// registers get the numbers of the slots written when the lane ends.
template <bool kUp>
[[gnu::noinline]] WholeEnd RunWholePasses(ZVExecContext &x_context, ZVCompiledFrame &x_frame,
                                          const ZVCompiledBlock *p_block, Registers &x_registers, double p_step,
                                          double p_end, uint32_t &x_countdown, uint32_t &r_statement)
{
    if (ZVEngineGetPendingActions() != 0)
        return kWholeNotNow;
    const WholeProgram *t_program = p_block->whole_program;
    int64_t t_step;
    if (!WholeOf(p_step, t_step))
        return kWholeNotEntered;
    // One more for a loop variable no statement reads: its number is kept here, and stored when the lane
    // ends, as no code between can see it.
    int64_t t_wholes[kZVCompiledMostVariables + 1];
    for (uint32_t t_reads = t_program->reads; t_reads != 0; t_reads &= t_reads - 1)
    {
        uint8_t t_slot = uint8_t(__builtin_ctz(t_reads));
        if (!LoadSlot(x_context, x_frame, x_registers, t_slot) ||
            !WholeOf(x_registers.value[t_slot], t_wholes[t_slot]))
            return kWholeNotEntered;
    }
    // Every slot the program reads or writes is held now: a slot of the loop variable is found.
    const bool t_own_loop = x_registers.loop_slot == kNoSlot;
    const uint8_t t_loop = t_own_loop ? uint8_t(kZVCompiledMostVariables) : x_registers.loop_slot;
    if (t_own_loop)
    {
        ZVVariable *t_variable = x_registers.loop_variable;
        const ZVExecValue &t_held = t_variable->GetExecValue();
        if (t_held.type != kZVExecValueTypeDouble || t_variable->IsLiteralName() ||
            !WholeOf(t_held.double_value, t_wholes[t_loop]))
            return kWholeNotEntered;
    }
    else if (!LoadSlot(x_context, x_frame, x_registers, t_loop) ||
             !WholeOf(x_registers.value[t_loop], t_wholes[t_loop]))
        return kWholeNotEntered;
    const int64_t t_end_whole = WholeEndOf<kUp>(p_end);
    // Within it the next loop variable is both before the end and in range (it only moves away from the
    // other bound).
    const int64_t t_bound = kUp ? std::min(t_end_whole, kZVWholeLimit - 1) : std::max(t_end_whole, 1 - kZVWholeLimit);
    const uint32_t t_first_countdown = x_countdown;
    uint32_t t_countdown = t_first_countdown;
    // The destinations a pass that stopped wrote.
    uint32_t t_written = 0;
    WholeEnd t_end;

    // Each op jumps straight to the next one's code: the table holds the code of each op code
    // WholeProgramOf takes.
    static const void *s_labels[256];
    static bool s_labels_made = false;
    // The ops: a name, the code and what it does.
#define QV_READ(LEAF) (LEAF == kLeafConstant ? t_op->constant : t_wholes[t_op->slot])
#define QV_NEXT                                                                                                    \
    t_op++;                                                                                                        \
    goto *s_labels[t_op->code];
#define QV_RESULT(OPERATION, LEFT, RIGHT)                                                                          \
    if (!WholeApply<OPERATION>(LEFT, RIGHT, t_accumulator)) [[unlikely]]                                           \
        goto stopped;                                                                                              \
    QV_NEXT
#define QV_SIDES(X, LEAF, LEAF_NAME, OPERATION, OPERATION_NAME)                                                    \
    X(right_##LEAF_NAME##_##OPERATION_NAME, CodeOf(kFormRight, LEAF, OPERATION),                                   \
      QV_RESULT(OPERATION, t_accumulator, QV_READ(LEAF)))                                                          \
    X(left_##LEAF_NAME##_##OPERATION_NAME, CodeOf(kFormLeft, LEAF, OPERATION),                                     \
      QV_RESULT(OPERATION, QV_READ(LEAF), t_accumulator))
#define QV_LEAF(X, LEAF, LEAF_NAME)                                                                                \
    X(load_##LEAF_NAME, CodeOf(kFormLoad, LEAF, kOperationPlus), t_accumulator = QV_READ(LEAF); QV_NEXT)          \
    QV_SIDES(X, LEAF, LEAF_NAME, kOperationPlus, plus)                                                             \
    QV_SIDES(X, LEAF, LEAF_NAME, kOperationMinus, minus)                                                           \
    QV_SIDES(X, LEAF, LEAF_NAME, kOperationTimes, times)                                                           \
    QV_SIDES(X, LEAF, LEAF_NAME, kOperationDiv, div)                                                               \
    QV_SIDES(X, LEAF, LEAF_NAME, kOperationMod, mod)
#define QV_OTHER(X, OPERATION, OPERATION_NAME)                                                                     \
    X(popped_##OPERATION_NAME, CodeOf(kFormPopped, kLeafConstant, OPERATION), t_height--;                          \
      QV_RESULT(OPERATION, t_stack[t_height], t_accumulator))                                                      \
    X(pair_vc_##OPERATION_NAME, CodeOf(kFormPair, Leaf(kPairVariableConstant), OPERATION),                        \
      QV_RESULT(OPERATION, t_wholes[t_op->slot], t_op->constant))                                                  \
    X(pair_cv_##OPERATION_NAME, CodeOf(kFormPair, Leaf(kPairConstantVariable), OPERATION),                        \
      QV_RESULT(OPERATION, t_op->constant, t_wholes[t_op->slot]))                                                  \
    X(pair_vv_##OPERATION_NAME, CodeOf(kFormPair, Leaf(kPairVariableVariable), OPERATION),                        \
      QV_RESULT(OPERATION, t_wholes[t_op->slot], t_wholes[t_op->other_slot]))
#define QV_OPS(X)                                                                                                  \
    QV_LEAF(X, kLeafConstant, constant)                                                                            \
    QV_LEAF(X, kLeafVariable, variable)                                                                            \
    QV_OTHER(X, kOperationPlus, plus)                                                                              \
    QV_OTHER(X, kOperationMinus, minus)                                                                            \
    QV_OTHER(X, kOperationTimes, times)                                                                            \
    QV_OTHER(X, kOperationDiv, div)                                                                                \
    QV_OTHER(X, kOperationMod, mod)                                                                                \
    X(mod_whole_right, CodeOf(kFormRight, kLeafConstant, kOperationModWhole),                                      \
      if (!ZVWholeModBy(t_accumulator, t_op->divisor, t_accumulator)) [[unlikely]] goto stopped; QV_NEXT)          \
    X(mod_whole_pair, CodeOf(kFormPair, Leaf(kPairVariableConstant), kOperationModWhole),                          \
      if (!ZVWholeModBy(t_wholes[t_op->slot], t_op->divisor, t_accumulator)) [[unlikely]] goto stopped; QV_NEXT)   \
    X(div_whole_right, kWholeCodeDivRight,                                                                         \
      if (!ZVWholeDivBy(t_accumulator, t_op->divisor, t_op->constant, t_accumulator)) [[unlikely]] goto stopped;   \
      QV_NEXT)                                                                                                     \
    X(div_whole_pair, kWholeCodeDivPair,                                                                           \
      if (!ZVWholeDivBy(t_wholes[t_op->slot], t_op->divisor, t_op->constant, t_accumulator)) [[unlikely]]          \
          goto stopped;                                                                                            \
      QV_NEXT)                                                                                                     \
    X(push, CodeOf(kFormPush, kLeafConstant, kOperationPlus), t_stack[t_height++] = t_accumulator; QV_NEXT)        \
    X(store, CodeOf(kFormStore, kLeafConstant, kOperationPlus), t_wholes[t_op->slot] = t_accumulator; QV_NEXT)     \
    X(store_last, CodeOf(kFormStore, kLeafConstant, kOperationMinus), t_wholes[t_op->slot] = t_accumulator;       \
      goto passed;)
#define QV_TABLE(NAME, CODE, ...) s_labels[CODE] = &&NAME;
#define QV_CODE(NAME, CODE, ...)                                                                                   \
    NAME:                                                                                                          \
    __VA_ARGS__
    if (!s_labels_made) [[unlikely]]
    {
        for (const void *&t_label : s_labels)
            t_label = &&never;
        QV_OPS(QV_TABLE)
        s_labels_made = true;
    }
    for (;;)
    {
        const WholeOp *t_op = t_program->ops;
        int64_t t_stack[kMostStack];
        uint32_t t_height = 0;
        int64_t t_accumulator = 0;
        goto *s_labels[t_op->code];
        QV_OPS(QV_CODE)
    never:
        // WholeProgramOf takes only programs of the codes above.
        __builtin_unreachable();
    stopped:
        r_statement = StoreAfter(p_block->pass_program + (t_op - t_program->ops))->other_slot;
        for (uint32_t i = 0; i < r_statement; i++)
            t_written |= 1u << p_block->steps[i].slot;
        t_end = kWholeStopped;
        break;
    passed:
        t_end = kWholePaused;
        if (t_countdown == 1 || ZVEngineIsAborting() || ZVEngineGetPendingActions() != 0) [[unlikely]]
            break;
        int64_t t_next = t_wholes[t_loop] + t_step;
        if (kUp ? t_next > t_bound : t_next < t_bound) [[unlikely]]
        {
            if (kUp ? t_next > t_end_whole : t_next < t_end_whole)
                t_end = kWholeOver;
            break;
        }
        t_countdown--;
        t_wholes[t_loop] = t_next;
    }
#undef QV_READ
#undef QV_NEXT
#undef QV_RESULT
#undef QV_SIDES
#undef QV_LEAF
#undef QV_OTHER
#undef QV_OPS
#undef QV_TABLE
#undef QV_CODE
    // Every pass but the last stepped the loop variable after it; a pass was whole when the lane did not
    // stop in its first.
    bool t_stepped = t_countdown != t_first_countdown;
    bool t_passed = t_stepped || t_end != kWholeStopped;
    if (t_passed)
        t_written |= p_block->pass_destinations;
    if (t_stepped && t_own_loop)
        // As the passes store it when no slot names it.
        x_registers.loop_variable->SetExecValue(x_context, ZVExecValueMakeDouble(double(t_wholes[t_loop])),
                                                kZVVariableModeReplace);
    else if (t_stepped)
        t_written |= 1u << t_loop;
    for (uint32_t t_slots = t_written; t_slots != 0; t_slots &= t_slots - 1)
    {
        uint32_t t_slot = uint32_t(__builtin_ctz(t_slots));
        x_registers.value[t_slot] = double(t_wholes[t_slot]);
    }
    x_registers.dirty |= t_written;
    x_countdown = t_countdown;
    // As the pass program's last store leaves it.
    if (t_passed)
        x_context.SetLineAndColumn(t_program->line, t_program->column);
    return t_end;
}

// The passes in registers, as ZVEngineRunRepeatWithPasses runs them (kUp: the step is positive); true when
// the loop is over, false when the debugger or a watch was engaged during a pass: the variables then hold
// every number and the passes go on as before.
template <bool kUp>
bool RunPassesInRegisters(ZVExecContext &x_context, ZVVariable *p_variable, double p_step, double p_end,
                          const ZVCompiledBlock *p_block, ZVCompiledFrame &x_frame, uint32_t p_line,
                          uint32_t p_column)
{
    Registers t_registers;
    t_registers.loop_variable = p_variable;
    Invalidate(t_registers);
    // Slots found before (by an outer loop's passes of the same frame) are found again as they are needed.
    uint32_t t_countdown = kAbortCheckPasses;
    bool t_program_ready = false;
    // The whole-number lane was tried and could not start.
    bool t_whole_tried = false;
    for (;;)
    {
        double t_current;
        if (t_registers.loop_slot == kNoSlot || std::isnan(t_current = t_registers.value[t_registers.loop_slot]))
        {
            // The variable holds the loop's number (its register was not written since it was stored).
            const ZVExecValue &t_held = p_variable->GetExecValue();
            if (t_held.type == kZVExecValueTypeDouble && !p_variable->IsLiteralName())
                t_current = t_held.double_value;
            else
            {
                Store(x_context, x_frame, t_registers);
                if (!x_context.ConvertToReal(p_variable->GetValueRef(), t_current))
                {
                    x_context.SetLineAndColumn(p_line, p_column);
                    x_context.Throw(kZVExecErrorRepeatVariable);
                    return true;
                }
            }
        }
        double t_next = t_current + p_step;
        if (kUp ? t_next > p_end : t_next < p_end)
        {
            Store(x_context, x_frame, t_registers);
            return true;
        }
        if (t_registers.loop_slot != kNoSlot) [[likely]]
            Write(t_registers, t_registers.loop_slot, t_next);
        else if (!p_variable->SetExecValue(x_context, ZVExecValueMakeDouble(t_next), kZVVariableModeReplace) ||
                 x_context.HasError())
        {
            Store(x_context, x_frame, t_registers);
            x_context.SetLineAndColumn(p_line, p_column);
            x_context.Throw(kZVExecErrorRepeatVariable);
            return true;
        }
        ZVExecStatus t_status = kZVExecStatusNormal;
        if (p_block->pass_program == nullptr)
            t_status = RunBlockInRegistersInline(x_context, p_block, x_frame, t_registers, kZVExecErrorLoopStatement);
        else if (!t_program_ready && (t_registers.held & p_block->pass_destinations) != p_block->pass_destinations)
            [[unlikely]]
            // A destination not found yet: step by step (which finds it).
            t_status = RunBlockInRegistersInline(x_context, p_block, x_frame, t_registers, kZVExecErrorLoopStatement);
        else
        {
            // Slots stay held once they are.
            t_program_ready = true;
            uint32_t t_statement = 0;
            switch (t_whole_tried || p_block->whole_program == nullptr
                        ? kWholeNotEntered
                        : RunWholePasses<kUp>(x_context, x_frame, p_block, t_registers, p_step, p_end, t_countdown,
                                              t_statement))
            {
            case kWholeOver:
                Store(x_context, x_frame, t_registers);
                return true;
            case kWholePaused:
                break;
            case kWholeStopped:
                t_status = RunBlockInRegistersInline(x_context, p_block, x_frame, t_registers,
                                                     kZVExecErrorLoopStatement, t_statement);
                break;
            case kWholeNotEntered:
                // Not again until the next look at the abort key.
                t_whole_tried = true;
                [[fallthrough]];
            default:
                t_status = RunPassProgram(x_context, p_block, x_frame, t_registers);
                break;
            }
        }
        if (t_status == kZVExecStatusNormal && --t_countdown != 0 && !t_registers.released && !ZVEngineIsAborting())
            [[likely]]
            continue;
        // The end of the pass as every loop ends it, the variables holding their numbers.
        Store(x_context, x_frame, t_registers);
        t_countdown = kAbortCheckPasses;
        t_whole_tried = false;
        if (ZVEngineEndLoopPass(x_context, t_status, p_line, p_column))
            return true;
        Invalidate(t_registers);
        if (t_registers.released || !RegistersStillHold())
            return false;
    }
}

// The last quiet mark made (ZVCompiledFrame::calm).
uint64_t g_last_calm = 0;

// The frame's quiet mark at the start of a pass of a loop with calls: kept while nothing ran but compiled
// steps and calls since it was made, made afresh when it was lost, none while something is engaged that the
// calls' checks give way to. The rest of what they check changes only when other code runs.
[[gnu::always_inline]] inline void QuietenCalls(ZVCompiledFrame &x_frame)
{
    if (ZVDebugIsTracingOrBreakpointSet() || g_debug_watch_count != 0 || ZVEngineIsAborting() ||
        ZVEngineGetPendingActions() != 0 || ZVEngineGetMessageMessages() || g_debug.trace_stack.IsBound())
        [[unlikely]]
        x_frame.calm = 0;
    else if (x_frame.calm == 0) [[unlikely]]
        x_frame.calm = ++g_last_calm;
}

} // namespace

ZVExecStatus ZVCompiledBlockRun(ZVExecContext &x_context, const ZVCompiledBlock *p_block, ZVCompiledFrame &x_frame,
                                uint32_t p_error)
{
    return RunBlock(x_context, p_block, x_frame, p_error);
}

void ZVCompiledRunRepeatWithPasses(ZVExecContext &x_context, ZVVariable *p_variable, double p_step, double p_end,
                                   const ZVCompiledBlock *p_block, ZVCompiledFrame &x_frame, uint32_t p_line,
                                   uint32_t p_column)
{
    // A mark left by an outer loop's passes does not hold here: the loop's start ran other code.
    x_frame.calm = 0;
    if (!p_block->calls && RegistersStillHold() &&
        (p_step > 0 ? RunPassesInRegisters<true>(x_context, p_variable, p_step, p_end, p_block, x_frame, p_line,
                                                 p_column)
                    : RunPassesInRegisters<false>(x_context, p_variable, p_step, p_end, p_block, x_frame, p_line,
                                                  p_column)))
        return;
    if (!p_block->calls)
        ZVEngineRunRepeatWithPasses(x_context, p_variable, p_step, p_end, p_line, p_column, [&]() {
            return RunBlock<false>(x_context, p_block, x_frame, kZVExecErrorLoopStatement);
        });
    else
        ZVEngineRunRepeatWithPasses(x_context, p_variable, p_step, p_end, p_line, p_column, [&]() {
            QuietenCalls(x_frame);
            return RunBlock<false>(x_context, p_block, x_frame, kZVExecErrorLoopStatement);
        });
    x_frame.calm = 0;
}

void ZVCompiledRunForEachKeyPasses(ZVExecContext &x_context, ZVVariable *p_variable, ZVArrayRef p_array,
                                   const ZVCompiledBlock *p_block, ZVCompiledFrame &x_frame, uint32_t p_line,
                                   uint32_t p_column)
{
    x_frame.calm = 0;
    x_frame.entry_array = ZVArrayIsMutable(p_array) ? nullptr : p_array;
    uint32_t t_position = 0;
    ZVNameRef t_key = nullptr;
    ZVValueRef t_value = nullptr;
    while (ZVArrayIterate(p_array, t_position, t_key, t_value))
    {
        if (!ZVEngineSetLoopKey(x_context, p_variable, t_key, p_line, p_column))
            break;
        x_frame.entry_key = t_key;
        x_frame.entry_value = t_value;
        if (p_block->calls)
            QuietenCalls(x_frame);
        if (ZVEngineEndLoopPass(x_context, RunBlock<false>(x_context, p_block, x_frame, kZVExecErrorLoopStatement),
                                p_line, p_column))
            break;
    }
    x_frame.entry_array = nullptr;
    x_frame.entry_key = nullptr;
    x_frame.entry_value = nullptr;
    x_frame.calm = 0;
}

uint32_t ZVCompiledBlockCountCompiledSteps(const ZVCompiledBlock *p_block)
{
    return p_block != nullptr ? p_block->compiled : 0;
}
