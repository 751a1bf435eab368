/*
 * Parses and runs the four arithmetic statements from one table that gives each its word order and
 * error numbers. Parse leaves an operand expression and a destination chunk in the statement,
 * which owns both. Exec first tries a short path for a ready number and a variable already holding
 * a plain number, and hands every other case to ExecGeneral. There both sides are brought to a
 * number or an array, combined with the destination on the left, and written back the way the
 * destination was read. A failure before the store leaves the destination as it was.
 */
#include "engine/commands/arithmetic_statements.h"

#include "engine/exec/exec_arithmetic.h"
#include "engine/script/chunk.h"
#include "engine/script/container.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/operator.h"
#include "engine/script/script_hooks.h"
#include "engine/script/script_point.h"
#include "engine/script/var_ref.h"
#include "foundation/array.h"
#include "foundation/number.h"

namespace
{

// One statement's wording and error numbers: the parse_ numbers go to the parse error list, the
// exec_ numbers are thrown while running.
struct ArithmeticRow
{
    uint32_t operation;
    // add and subtract name the operand first; multiply and divide the destination.
    bool operand_first;
    // The word class expected between the two parts; the general preposition class also needs a
    // row number, which Parse supplies.
    ZVTokenClass preposition_class;
    uint16_t parse_operand, parse_preposition, parse_destination;
    // exec_mismatch is for an array operand meeting a number destination; exec_store is thrown
    // only when storing into a destination that is not a plain variable.
    uint32_t exec_operand, exec_destination, exec_mismatch, exec_store;
};

// The numbers follow the field order. For add: 7 operand, 8 preposition and 6 destination while
// parsing; 10 operand, 9 destination, 12 mismatch and 11 store while running.
const ArithmeticRow kRows[] = {
    {kZVOperatorPlus, true, kZVTokenClassTo, 7, 8, 6, 10, 9, 12, 11},
    {kZVOperatorMinus, true, kZVTokenClassFrom, 405, 406, 404, 579, 578, 581, 580},
    {kZVOperatorTimes, false, kZVTokenClassPreposition, 81, 82, 80, 334, 333, 336, 335},
    {kZVOperatorOver, false, kZVTokenClassPreposition, 253, 254, 252, 149, 148, 151, 150},
};

// An operation without a row of its own gets the first row, so a new operation needs its row here.
const ArithmeticRow &RowFor(uint32_t p_operation)
{
    for (const ArithmeticRow &t_row : kRows)
        if (t_row.operation == p_operation)
            return t_row;
    return kRows[0];
}

// Owns the value in its slot and releases it on every way out, which lets ExecGeneral return early
// anywhere. It must not be copied, as both copies would release the same value.
struct SlotGuard
{
    ZVExecValue value = ZVExecValueMakeNone();
    ~SlotGuard() { ZVExecValueRelease(value); }
};

// The slot's number or array as a value of its own.
bool SlotToValue(const ZVExecValue &p_slot, ZVValueRef &r_value)
{
    // The slot keeps its own reference and the caller gets another, so both can be released
    // independently.
    if (p_slot.type == kZVExecValueTypeArrayRef)
    {
        r_value = ZVValueRetain(p_slot.arrayref_value);
        return true;
    }
    ZVNumberRef t_number;
    if (!ZVNumberCreateWithReal(p_slot.double_value, t_number))
        return false;
    r_value = t_number;
    return true;
}

} // namespace

// Also frees what a failed Parse left behind, since the destination is stored in the member before
// it is parsed.
ZVArithmeticStatement::~ZVArithmeticStatement()
{
    delete m_operand;
    delete m_destination;
}

// Reads the two parts in the order the row asks for, with the preposition between them: "add 5 to
// x" takes the operand first, "multiply x by 5" the destination. Each part that fails adds its own
// error number on top of what its parser reported.
ZVParseStatus ZVArithmeticStatement::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    const ArithmeticRow &t_row = RowFor(m_operation);

    auto t_parse_operand = [&]() {
        if (ZVScriptPointParseExpression(x_point, false, false, m_operand) == kZVParseStatusNormal)
            return true;
        g_parse_errors.AddAtPoint(t_row.parse_operand, x_point);
        return false;
    };
    auto t_parse_destination = [&]() {
        m_destination = ZVNewChunk(true);
        if (m_destination != nullptr && m_destination->Parse(x_point, false) == kZVParseStatusNormal)
            return true;
        g_parse_errors.AddAtPoint(t_row.parse_destination, x_point);
        return false;
    };

    if (!(t_row.operand_first ? t_parse_operand() : t_parse_destination()))
        return kZVParseStatusError;
    // "by" is the preposition row 13; "to" and "from" are classes of their own.
    if (x_point.Skip(kZVTokenTableFactors, t_row.preposition_class,
                     t_row.preposition_class == kZVTokenClassPreposition ? 13 : 0) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(t_row.parse_preposition, x_point);
        return kZVParseStatusError;
    }
    if (!(t_row.operand_first ? t_parse_destination() : t_parse_operand()))
        return kZVParseStatusError;
    return kZVParseStatusNormal;
}

ZVVarRef *ZVArithmeticStatement::PlainVariable()
{
    if (!m_destination_checked)
    {
        // Parse creates the destination only through ZVNewChunk, which is what makes this cast
        // valid.
        ZVChunk *t_chunk = static_cast<ZVChunk *>(m_destination);
        // The reference is borrowed from the chunk and is not deleted here. Null is a valid
        // answer, hence the separate flag that says the check was made.
        m_plain_variable = t_chunk->IsPlainVariable() ? t_chunk->GetRootVarRef() : nullptr;
        m_destination_checked = true;
    }
    return m_plain_variable;
}

// The operand is tried first. Once its number is known it is passed on to ExecGeneral, so falling
// back does not evaluate it a second time.
void ZVArithmeticStatement::Exec(ZVExecContext &x_context)
{
    double t_operand;
    if (!m_operand->EvalReadyReal(x_context, t_operand))
    {
        ExecGeneral(x_context, false, 0.0);
        return;
    }
    // A ready number and a whole variable holding a plain number, the commonest form: no slots, and the
    // store of a plain number into a whole variable cannot be refused.
    ZVVarRef *t_variable = PlainVariable();
    ZVVariable *t_whole = t_variable != nullptr ? t_variable->GetWholeVariable(x_context) : nullptr;
    // A variable that still reads as its own name, or holds anything but a plain double, needs the
    // conversions and the clearing done in ExecGeneral.
    if (t_whole == nullptr || t_whole->IsLiteralName() || t_whole->GetExecValue().type != kZVExecValueTypeDouble)
    {
        ExecGeneral(x_context, true, t_operand);
        return;
    }
    double t_real;
    // The destination is the left side: with x at 10, "subtract 3 from x" computes 10 - 3 and
    // stores 7. When the calculation fails, x keeps its value.
    if (ZVMathEvalNumbers(x_context, m_operation, t_whole->GetExecValue().double_value, t_operand, t_real))
        t_whole->SetExecValueAtPath(x_context, ZVExecValueMakeDouble(t_real), nullptr, 0, kZVVariableModeReplace);
}

// Kept out of line so that its slots and container take no room in Exec's stack frame. It runs in
// a fixed order: operand, destination, calculation, store.
__attribute__((noinline)) void ZVArithmeticStatement::ExecGeneral(ZVExecContext &x_context, bool p_ready,
                                                                  double p_real)
{
    const ArithmeticRow &t_row = RowFor(m_operation);

    SlotGuard t_operand;
    if (p_ready)
        t_operand.value = ZVExecValueMakeDouble(p_real);
    else
    {
        // The operand is evaluated before the destination is read, so a change the operand makes
        // to the destination counts in the result.
        if (!x_context.EvalExprAsExecValue(m_operand, t_row.exec_operand, t_operand.value))
            return;
        if (!x_context.ConvertExecValueToDoubleOrArray(t_operand.value))
        {
            x_context.Throw(t_row.exec_operand);
            return;
        }
    }

    // A plain variable is read and written as a container, so that array elements keep their path.
    ZVChunk *t_chunk = static_cast<ZVChunk *>(m_destination);
    // From here there are three kinds of destination: a whole variable (t_whole set), a variable
    // reached through a container (only t_variable set), and any other chunk (both null). The
    // store below tests them in the same order.
    ZVVarRef *t_variable = PlainVariable();
    // A whole variable is read and written in place; a plain number in it stays plain.
    ZVVariable *t_whole = t_variable != nullptr ? t_variable->GetWholeVariable(x_context) : nullptr;
    ZVContainer t_container;
    SlotGuard t_destination;
    if (t_whole != nullptr)
    {
        const ZVExecValue &t_current = t_whole->GetExecValue();
        // A number can be taken by plain assignment. Any other value needs a copy of its own, or
        // the guard would release the reference the variable still holds.
        if (!t_whole->IsLiteralName() && ZVExecTypeIsNumber(t_current.type))
            t_destination.value = t_current;
        else
        {
            ZVValueRef t_copy = nullptr;
            if (!t_whole->CopyValueRef(t_copy))
            {
                x_context.Throw(t_row.exec_destination);
                return;
            }
            ZVExecValueFromValueRef(t_destination.value, t_copy);
        }
    }
    else if (t_variable != nullptr)
    {
        ZVValueRef t_current = nullptr;
        // The container resolved here is kept for the store, so the value goes back to the very
        // place it was read from.
        if (!t_variable->EvalContainer(x_context, t_container) || !t_container.CopyValue(x_context, t_current))
        {
            x_context.Throw(t_row.exec_destination);
            return;
        }
        ZVExecValueFromValueRef(t_destination.value, t_current);
    }
    else if (!x_context.EvalExprAsDoubleOrArray(m_destination, t_row.exec_destination, t_destination.value))
        return;
    // After this the slot holds either a double or an array, the two types that the cases below
    // tell apart.
    if (!x_context.ConvertExecValueToDoubleOrArray(t_destination.value))
    {
        x_context.Throw(t_row.exec_destination);
        return;
    }

    bool t_operand_number = t_operand.value.type == kZVExecValueTypeDouble;
    bool t_destination_number = t_destination.value.type == kZVExecValueTypeDouble;
    SlotGuard t_result;
    // An array operand needs an array destination: adding an array to 5 is a mismatch, while
    // adding 5 to an array is handled in the next branch.
    if (!t_operand_number)
    {
        if (t_destination_number)
        {
            x_context.Throw(t_row.exec_mismatch);
            return;
        }
        ZVArrayRef t_array;
        if (!ZVMathEvalArrayWithArray(x_context, m_operation, t_destination.value.arrayref_value,
                                      t_operand.value.arrayref_value, t_array))
            return;
        // The slot takes over the new array's reference, and its guard releases it after the
        // store.
        t_result.value.arrayref_value = t_array;
        t_result.value.type = kZVExecValueTypeArrayRef;
    }
    else if (!t_destination_number)
    {
        ZVArrayRef t_array;
        if (!ZVMathEvalArrayWithNumber(x_context, m_operation, t_destination.value.arrayref_value,
                                       t_operand.value.double_value, false, t_array))
            return;
        t_result.value.arrayref_value = t_array;
        t_result.value.type = kZVExecValueTypeArrayRef;
    }
    else
    {
        double t_real;
        if (!ZVMathEvalNumbers(x_context, m_operation, t_destination.value.double_value,
                               t_operand.value.double_value, t_real))
            return;
        t_result.value = ZVExecValueMakeDouble(t_real);
    }

    if (t_whole != nullptr)
    {
        // As a container store does: the variable stops reading as its own name.
        if (t_whole->IsLiteralName())
        {
            t_whole->SetIsLiteralName(false);
            t_whole->Clear();
        }
        // The null path of length 0 names the variable itself, not an element. A number is stored
        // as an exec value, without first being made into a number object.
        bool t_stored = t_result.value.type == kZVExecValueTypeArrayRef
                            ? t_whole->SetAtPath(x_context, t_result.value.arrayref_value, nullptr, 0,
                                                 kZVVariableModeReplace)
                            : t_whole->SetExecValueAtPath(x_context, t_result.value, nullptr, 0,
                                                          kZVVariableModeReplace);
        // A refused store leaves the status error without a line of its own.
        if (!t_stored)
            x_context.SetStatus(kZVExecStatusError);
        return;
    }

    ZVAutoRelease<ZVValueRef> t_stored;
    // The container and the chunk take a value reference, so a plain number must become a number
    // object here; that can run out of memory.
    if (!SlotToValue(t_result.value, t_stored.Out()))
    {
        x_context.Throw(kZVExecErrorOutOfMemory);
        return;
    }
    if (t_variable != nullptr)
    {
        // A refused store leaves the status error without a line of its own.
        if (!t_container.SetValue(x_context, t_stored.Get(), kZVVariableModeReplace))
            x_context.SetStatus(kZVExecStatusError);
    }
    else if (!t_chunk->Set(x_context, 7, t_stored.Get(), false))
        x_context.Throw(t_row.exec_store);
}
