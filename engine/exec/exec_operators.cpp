#include "engine/script/error_list.h"
#include "engine/exec/exec_operators.h"

#include <cmath>
#include <cstring>
#include <typeinfo>

#include "engine/exec/exec_arithmetic.h"
#include "engine/exec/exec_arrays.h"
#include "engine/exec/exec_compare.h"
#include "engine/exec/exec_dates.h"
#include "engine/exec/exec_math.h"
#include "engine/exec/exec_strings.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/chunk_type.h"
#include "engine/script/chunk.h"
#include "engine/script/exec_context.h"
#include "engine/script/functions/function_bodies.h"
#include "engine/script/literal.h"
#include "engine/script/expression.h"
#include "engine/script/operator.h"
#include "engine/script/recursion.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"

// The error ids raised here.
constexpr uint32_t kZVExecErrorConcatSpaceLeft = 116;
constexpr uint32_t kZVExecErrorConcatSpaceRight = 117;
constexpr uint32_t kZVExecErrorConcatLeft = 118;
constexpr uint32_t kZVExecErrorConcatRight = 119;
constexpr uint32_t kZVExecErrorCompareLeft = 198;
constexpr uint32_t kZVExecErrorCompareRight = 199;
constexpr uint32_t kZVExecErrorIsLeft = 268;
constexpr uint32_t kZVExecErrorIsRight = 269;
constexpr uint32_t kZVExecErrorLogicalRight = 339;
constexpr uint32_t kZVExecErrorBitsRight = 340;
constexpr uint32_t kZVExecErrorPowerLeft = 400;
constexpr uint32_t kZVExecErrorPowerRight = 401;
constexpr uint32_t kZVExecErrorThereIsName = 591;

namespace
{

// Operand codes of the arithmetic operators: left, right, number left of an array.
struct ArithmeticCodes
{
    uint32_t op;
    uint32_t left, right, number_with_array;
};

const ArithmeticCodes kArithmeticCodes[] = {
    {kZVOperatorTimes, 594, 595, 0}, {kZVOperatorOver, 375, 376, 377}, {kZVOperatorDiv, 155, 156, 157},
    {kZVOperatorMod, 318, 319, 320}, {kZVOperatorPlus, 394, 395, 0},   {kZVOperatorMinus, 312, 313, 314},
    {kZVOperatorWrap, 643, 644, 645},
};

const ArithmeticCodes &CodesFor(uint32_t p_operator)
{
    for (const ArithmeticCodes &t_row : kArithmeticCodes)
        if (t_row.op == p_operator)
            return t_row;
    return kArithmeticCodes[0];
}

// Releases the slot it holds when it goes out of scope.
struct SlotGuard
{
    ZVExecValue value = ZVExecValueMakeNone();
    ~SlotGuard() { ZVExecValueRelease(value); }
};

bool EvalNumberOrArray(ZVExecContext &x_context, ZVExpression *p_expr, uint32_t p_error, ZVExecValue &r_value)
{
    return x_context.EvalExprAsDoubleOrArray(p_expr, p_error, r_value);
}

void StoreBool(ZVExecContext &x_context, bool p_flag, ZVExecValue &r_value)
{
    if (!x_context.HasError())
        r_value = ZVExecValueMakeBool(p_flag);
}

} // namespace

void ZVOperatorEvalArithmetic(ZVExecContext &x_context, uint32_t p_operator, ZVExpression *p_left,
                              ZVExpression *p_right, ZVExecValue &r_value)
{
    const ArithmeticCodes &t_codes = CodesFor(p_operator);
    SlotGuard t_left, t_right;
    if (p_left == nullptr)
        t_left.value = ZVExecValueMakeDouble(0.0);
    else if (!EvalNumberOrArray(x_context, p_left, t_codes.left, t_left.value))
        return;
    if (!EvalNumberOrArray(x_context, p_right, t_codes.right, t_right.value))
        return;

    bool t_left_number = t_left.value.type == kZVExecValueTypeDouble;
    bool t_right_number = t_right.value.type == kZVExecValueTypeDouble;
    if (t_left_number && t_right_number)
    {
        double t_result;
        if (ZVMathEvalNumbers(x_context, p_operator, t_left.value.double_value, t_right.value.double_value, t_result))
            r_value = ZVExecValueMakeDouble(t_result);
        return;
    }

    ZVArrayRef t_result = nullptr;
    bool t_done;
    if (!t_left_number && t_right_number)
        t_done = ZVMathEvalArrayWithNumber(x_context, p_operator, t_left.value.arrayref_value,
                                           t_right.value.double_value, false, t_result);
    else if (!t_left_number)
        t_done = ZVMathEvalArrayWithArray(x_context, p_operator, t_left.value.arrayref_value,
                                          t_right.value.arrayref_value, t_result);
    else if (t_codes.number_with_array == 0)
        // + and * commute: the number goes to every element.
        t_done = ZVMathEvalArrayWithNumber(x_context, p_operator, t_right.value.arrayref_value,
                                           t_left.value.double_value, true, t_result);
    else
    {
        x_context.Throw(t_codes.number_with_array);
        return;
    }
    if (!t_done)
        return;
    r_value.storage_bits = 0;
    r_value.arrayref_value = t_result;
    r_value.type = kZVExecValueTypeArrayRef;
}

void ZVOperatorEvalPower(ZVExecContext &x_context, ZVExpression *p_left, ZVExpression *p_right,
                         ZVExecValue &r_value)
{
    double t_left, t_right, t_result;
    if (!x_context.EvalExprAsDouble(p_left, kZVExecErrorPowerLeft, t_left) || !x_context.EvalExprAsDouble(p_right, kZVExecErrorPowerRight, t_right))
        return;
    if (ZVMathEvalNumbers(x_context, kZVOperatorPower, t_left, t_right, t_result))
        r_value = ZVExecValueMakeDouble(t_result);
}

namespace
{

// The longest text a string holds, in units.
constexpr uint64_t kJoinMostLength = 0x7FFFFFFE;
// The joins of one chain taken in one pass; a longer chain's deeper part is an operand evaluated as before
// (and itself taken in passes of this many). Kept small with the inline text below: the pass's frame is on
// the stack of every recursion that goes through a join, and the recursion limit is a stack size.
constexpr uint32_t kJoinChainMost = 16;

bool IsSpaceJoin(uint32_t p_operator)
{
    return p_operator == kZVOperatorConcatSpace;
}

// The node as a join the chain can take in: a plain "&" or "&&" node with both operands.
ZVOperator *AsJoin(ZVExpression *p_node)
{
    // The rank sorts out almost every other node before the type is looked at. The joins are plain
    // operator nodes: the subclasses are other operators.
    if (p_node == nullptr || p_node->GetRank() != ZVOperatorGetRank(kZVOperatorConcat) ||
        typeid(*p_node) != typeid(ZVOperator))
        return nullptr;
    ZVOperator *t_node = static_cast<ZVOperator *>(p_node);
    if ((t_node->GetOperatorId() != kZVOperatorConcat && !IsSpaceJoin(t_node->GetOperatorId())) ||
        t_node->GetLeft() == nullptr || t_node->GetRight() == nullptr)
        return nullptr;
    return t_node;
}

// The longest text a join copies out of its block rather than handing the block on.
constexpr uint32_t kJoinCopyMost = 4096;

// Native text of a join as it grows, on the heap: the frame of the join stays small (see kJoinChainMost).
class JoinBuffer
{
  public:
    JoinBuffer() = default;
    ~JoinBuffer() { Release(); }
    JoinBuffer(const JoinBuffer &) = delete;
    JoinBuffer &operator=(const JoinBuffer &) = delete;

    // False, with the foundation's out-of-memory error, when the text would pass the longest string.
    bool Append(const char_t *p_chars, uint32_t p_count, bool p_space)
    {
        uint64_t t_needed = uint64_t(m_length) + p_count + (p_space ? 1 : 0);
        if (t_needed > kJoinMostLength)
            return ZVErrorThrowOutOfMemory();
        if (t_needed + 1 > m_capacity && !Grow(t_needed + 1))
            return false;
        if (p_space)
            m_chars[m_length++] = ' ';
        if (p_count != 0)
            memcpy(m_chars + m_length, p_chars, p_count);
        m_length += p_count;
        return true;
    }

    // The text as an immutable native string (the shared empty one when there is none); the buffer is
    // empty after.
    bool Take(ZVStringRef &r_string)
    {
        char_t *t_chars = m_chars;
        uint32_t t_capacity = m_capacity;
        m_chars = nullptr;
        m_capacity = 0;
        uint32_t t_length = m_length;
        m_length = 0;
        // A short text is copied out and the block kept for the next join (or freed whole); trimming it in
        // place would split it and scatter the pieces.
        if (t_length < kJoinCopyMost)
        {
            bool t_done = ZVStringCreateWithNativeChars(t_chars, t_length, r_string);
            m_chars = t_chars;
            m_capacity = t_capacity;
            Release();
            return t_done;
        }
        if (ZVStringCreateWithNativeCharsAndRelease(t_chars, t_length, r_string))
            return true;
        ZVMemoryDeallocate(t_chars);
        return false;
    }

    // The text so far (not terminated).
    const char_t *Chars() const { return m_chars; }
    uint32_t Length() const { return m_length; }

  private:
    // A short join's block is kept for the next join (one block: a join inside an operand of another makes
    // its own), so that a loop of joins does not allocate and free a block at each pass.
    static inline char_t *s_spare = nullptr;
    static inline uint32_t s_spare_capacity = 0;

    void Release()
    {
        if (m_chars == nullptr)
            return;
        if (s_spare == nullptr && m_capacity <= kJoinCopyMost)
        {
            s_spare = m_chars;
            s_spare_capacity = m_capacity;
        }
        else
            ZVMemoryDeallocate(m_chars);
        m_chars = nullptr;
        m_capacity = 0;
    }

    bool Grow(uint64_t p_size)
    {
        if (m_chars == nullptr && s_spare != nullptr && s_spare_capacity >= p_size)
        {
            m_chars = s_spare;
            m_capacity = s_spare_capacity;
            s_spare = nullptr;
            return true;
        }
        // Room for a line or two at first; doubling after.
        uint64_t t_size = m_capacity == 0 ? 64 : uint64_t(m_capacity) * 2;
        if (t_size < p_size)
            t_size = p_size;
        if (t_size > kJoinMostLength + 1)
            t_size = kJoinMostLength + 1;
        char_t *t_chars;
        if (m_chars == nullptr ? !ZVMemoryAllocate(size_t(t_size), t_chars)
                               : !ZVMemoryReallocate(m_chars, size_t(t_size), t_chars))
            return false;
        m_chars = t_chars;
        m_capacity = uint32_t(t_size);
        return true;
    }

    char_t *m_chars = nullptr;
    uint32_t m_length = 0;
    uint32_t m_capacity = 0;
};

// An operand as the join reads it: a plain number stays a double (its text is written straight into the
// join), anything else is the value reference the typed evaluation would give.
struct JoinOperand
{
    union
    {
        double number;
        ZVValueRef value = nullptr;
    };
    bool real = false;

    JoinOperand() = default;
    JoinOperand(const JoinOperand &) = delete;
    JoinOperand &operator=(const JoinOperand &) = delete;
    ~JoinOperand() { Reset(nullptr); }
    void Reset(ZVValueRef p_value)
    {
        if (!real)
            ZVValueRelease(value);
        value = p_value;
        real = false;
    }
    void SetReal(double p_number)
    {
        Reset(nullptr);
        number = p_number;
        real = true;
    }
};

// The typed evaluation's work and errors, but a double is kept as it is.
bool EvalJoinOperand(ZVExecContext &x_context, ZVExpression *p_expr, uint32_t p_error, JoinOperand &r_operand)
{
    // A text at hand (a literal, a variable holding a string) is held as it is: reading it cannot fail or
    // change anything, and the reference keeps a variable's string from changing in place until it is
    // joined. Near the stack's end the evaluation reports the limit.
    ZVValueRef t_at_hand = p_expr->PeekText(x_context);
    if (t_at_hand != nullptr && !x_context.IsStackNearlyExhausted())
    {
        r_operand.Reset(ZVValueRetain(t_at_hand));
        return true;
    }
    ZVExecValue t_value;
    if (!x_context.EvalExprAsExecValue(p_expr, p_error, t_value))
        return false;
    if (t_value.type == kZVExecValueTypeDouble)
    {
        r_operand.SetReal(t_value.double_value);
        return true;
    }
    ZVValueRef t_ref = nullptr;
    // The conversion consumes the value, also when it fails.
    if (!ZVExecTypeConvert(x_context, t_value.type, &t_value, kZVExecValueTypeValueRef, &t_ref) ||
        x_context.HasError())
    {
        x_context.Throw(p_error);
        return false;
    }
    r_operand.Reset(t_ref);
    return true;
}

bool IsData(const JoinOperand &p_operand)
{
    return !p_operand.real && p_operand.value != nullptr && ZVValueGetTypeCode(p_operand.value) == kZVValueTypeCodeData;
}

// The text of an operand: a double formatted under the numberFormat as a boxed real would be.
bool JoinOperandText(ZVExecContext &x_context, const JoinOperand &p_operand, ZVStringRef &r_text)
{
    if (p_operand.real)
        return x_context.FormatReal(p_operand.number, r_text);
    return x_context.ConvertToString(p_operand.value, r_text);
}

// Writes the operand's text into the buffer when it is native; otherwise answers its text in r_text (a
// UTF-16 text). False, with the conversion's status, when the operand has no text; r_out_of_memory when
// the buffer could not take it.
[[gnu::noinline]] bool JoinOperandInto(ZVExecContext &x_context, const JoinOperand &p_operand, JoinBuffer &x_buffer, bool p_space,
                     ZVStringRef &r_text, bool &r_out_of_memory)
{
    r_text = nullptr;
    if (p_operand.real)
    {
        ZVRealText t_text;
        if (ZVU_format_real_chars(t_text, p_operand.number, x_context.GetNumberFormatWidth(),
                                  x_context.GetNumberFormatTrailing(), x_context.GetNumberFormatForced()))
        {
            if (!x_buffer.Append(reinterpret_cast<const char_t *>(t_text.GetChars()), t_text.GetLength(), p_space))
                r_out_of_memory = true;
            return true;
        }
        // The formatter could not: the string conversion fails the same way and sets the status.
        return JoinOperandText(x_context, p_operand, r_text);
    }
    // A native string or name is its own text: written from where it is.
    ZVValueTypeCode t_code = p_operand.value != nullptr ? ZVValueGetTypeCode(p_operand.value) : kZVValueTypeCodeNull;
    if (t_code == kZVValueTypeCodeString || t_code == kZVValueTypeCodeName)
    {
        ZVStringRef t_own = t_code == kZVValueTypeCodeString ? ZVStringRef(p_operand.value)
                                                             : ZVNameGetString(ZVNameRef(p_operand.value));
        if (ZVStringIsNative(t_own))
        {
            uint32_t t_length;
            const char_t *t_chars = ZVStringGetNativeCharPtrAndLength(t_own, t_length);
            if (!x_buffer.Append(t_chars, t_length, p_space))
                r_out_of_memory = true;
            return true;
        }
    }
    ZVAutoRelease<ZVStringRef> t_text;
    if (!x_context.ConvertToString(p_operand.value, t_text.Out()))
        return false;
    if (!ZVStringIsNative(t_text.Get()))
    {
        r_text = t_text.Take();
        return true;
    }
    uint32_t t_length;
    const char_t *t_chars = ZVStringGetNativeCharPtrAndLength(t_text.Get(), t_length);
    if (!x_buffer.Append(t_chars, t_length, p_space))
        r_out_of_memory = true;
    return true;
}

// One join of the chain once its right operand is at hand: data to data, or the two texts. Out of line, as
// its locals need not be on the stack while the operands are evaluated. False after adding the join's own
// error.
[[gnu::noinline]] bool JoinStep(ZVExecContext &x_context, bool p_space, JoinOperand &x_left, JoinOperand &p_right,
                                JoinBuffer &x_buffer, bool &x_in_buffer)
{
    if (!p_space && !x_in_buffer && IsData(x_left) && IsData(p_right))
    {
        ZVAutoRelease<ZVDataRef> t_joined;
        if (!ZVDataMutableCopy(ZVDataRef(x_left.value), t_joined.Out()) ||
            !ZVDataAppend(t_joined.Get(), ZVDataRef(p_right.value)))
        {
            x_context.Throw(kZVExecErrorOutOfMemory);
            return false;
        }
        x_left.Reset(t_joined.Take());
        return true;
    }

    // The left text.
    ZVAutoRelease<ZVStringRef> t_left_text, t_right_text;
    bool t_out_of_memory = false;
    if (!x_in_buffer)
    {
        ZVStringRef t_wide;
        if (!JoinOperandInto(x_context, x_left, x_buffer, false, t_wide, t_out_of_memory))
        {
            x_context.Throw(p_space ? kZVExecErrorConcatSpaceLeft : kZVExecErrorConcatLeft);
            return false;
        }
        t_left_text.Reset(t_wide);
        x_left.Reset(nullptr);
        x_in_buffer = t_wide == nullptr;
    }
    // The right text, straight into the buffer while both sides are native.
    if (!t_out_of_memory)
    {
        bool t_done;
        ZVStringRef t_wide = nullptr;
        if (x_in_buffer)
            t_done = JoinOperandInto(x_context, p_right, x_buffer, p_space, t_wide, t_out_of_memory);
        else
            t_done = JoinOperandText(x_context, p_right, t_wide);
        if (!t_done)
        {
            x_context.Throw(p_space ? kZVExecErrorConcatSpaceRight : kZVExecErrorConcatRight);
            return false;
        }
        t_right_text.Reset(t_wide);
    }
    // A UTF-16 side: the two texts join through the formatter; the next join reads the result again.
    if (!t_out_of_memory && t_right_text.Get() != nullptr)
    {
        if (x_in_buffer && !x_buffer.Take(t_left_text.Out()))
            t_out_of_memory = true;
        x_in_buffer = false;
    }
    if (!t_out_of_memory && !x_in_buffer)
    {
        ZVAutoRelease<ZVStringRef> t_joined;
        if (ZVStringFormat(t_joined.Out(), p_space ? "%@ %@" : "%@%@", t_left_text.Get(), t_right_text.Get()))
            x_left.Reset(t_joined.Take());
        else
            t_out_of_memory = true;
    }
    if (t_out_of_memory)
    {
        x_context.Throw(kZVExecErrorOutOfMemory);
        return false;
    }
    return true;
}

// The chain's value: the buffer's text, or the data or text left in the slot.
[[gnu::noinline]] void JoinResult(ZVExecContext &x_context, JoinOperand &x_left, JoinBuffer &x_buffer,
                                  bool p_in_buffer, ZVExecValue &r_value)
{
    r_value.storage_bits = 0;
    if (p_in_buffer)
    {
        ZVStringRef t_joined;
        if (!x_buffer.Take(t_joined))
        {
            x_context.Throw(kZVExecErrorOutOfMemory);
            return;
        }
        r_value.stringref_value = t_joined;
        r_value.type = kZVExecValueTypeStringRef;
        return;
    }
    ZVValueRef t_result = x_left.value;
    x_left.value = nullptr;
    x_left.real = false;
    if (ZVValueGetTypeCode(t_result) == kZVValueTypeCodeData)
    {
        r_value.dataref_value = ZVDataRef(t_result);
        r_value.type = kZVExecValueTypeDataRef;
    }
    else
    {
        r_value.stringref_value = ZVStringRef(t_result);
        r_value.type = kZVExecValueTypeStringRef;
    }
}

void JoinPair(ZVExecContext &x_context, bool p_space, const JoinOperand &p_left, const JoinOperand &p_right,
              ZVExecValue &r_value);

// A join whose left operand is no join: the two texts make the string in one allocation, a number's text
// made once without boxing it first.
[[gnu::noinline]] void EvalSingleJoin(ZVExecContext &x_context, bool p_space, ZVExpression *p_left,
                                      ZVExpression *p_right, ZVExecValue &r_value)
{
    JoinOperand t_left, t_right;
    if (EvalJoinOperand(x_context, p_left, p_space ? kZVExecErrorConcatSpaceLeft : kZVExecErrorConcatLeft, t_left) &&
        EvalJoinOperand(x_context, p_right, p_space ? kZVExecErrorConcatSpaceRight : kZVExecErrorConcatRight,
                        t_right))
        JoinPair(x_context, p_space, t_left, t_right, r_value);
}

// The native text of an operand read where it is: a native string's or name's own text, or a number's text
// under the numberFormat written into x_number. False when it has no such text (the general path decides).
bool PeekNativeJoinText(ZVExecContext &x_context, const JoinOperand &p_operand, ZVRealText &x_number,
                        const char_t *&r_chars, uint32_t &r_length)
{
    if (p_operand.real)
    {
        if (!ZVU_format_real_chars(x_number, p_operand.number, x_context.GetNumberFormatWidth(),
                                   x_context.GetNumberFormatTrailing(), x_context.GetNumberFormatForced()))
            return false;
        r_chars = reinterpret_cast<const char_t *>(x_number.GetChars());
        r_length = x_number.GetLength();
        return true;
    }
    ZVValueTypeCode t_code = p_operand.value != nullptr ? ZVValueGetTypeCode(p_operand.value) : kZVValueTypeCodeNull;
    if (t_code != kZVValueTypeCodeString && t_code != kZVValueTypeCodeName)
        return false;
    ZVStringRef t_own = t_code == kZVValueTypeCodeString ? ZVStringRef(p_operand.value)
                                                         : ZVNameGetString(ZVNameRef(p_operand.value));
    if (!ZVStringIsNative(t_own))
        return false;
    r_chars = ZVStringGetNativeCharPtrAndLength(t_own, r_length);
    return true;
}

// The longest single join of two native texts made from a buffer on the stack.
constexpr uint32_t kJoinPairStackLength = 256;

// Two short native texts (a key such as "k" & i) joined into a buffer on the stack: the text the general
// path makes. False when the pair is not such (nothing done).
inline bool JoinPairOnStack(ZVExecContext &x_context, bool p_space, const JoinOperand &p_left,
                            const JoinOperand &p_right, char_t (&r_chars)[kJoinPairStackLength], uint32_t &r_length)
{
    ZVRealText t_left_number, t_right_number;
    const char_t *t_left_chars, *t_right_chars;
    uint32_t t_left_length, t_right_length;
    if (!PeekNativeJoinText(x_context, p_left, t_left_number, t_left_chars, t_left_length) ||
        !PeekNativeJoinText(x_context, p_right, t_right_number, t_right_chars, t_right_length) ||
        uint64_t(t_left_length) + t_right_length + 1 > kJoinPairStackLength)
        return false;
    memcpy(r_chars, t_left_chars, t_left_length);
    uint32_t t_length = t_left_length;
    if (p_space)
        r_chars[t_length++] = ' ';
    memcpy(r_chars + t_length, t_right_chars, t_right_length);
    r_length = t_length + t_right_length;
    return true;
}

// Such a pair joined in one string made from their bytes, without a string for a number's text first.
bool JoinPairOfNativeTexts(ZVExecContext &x_context, bool p_space, const JoinOperand &p_left,
                           const JoinOperand &p_right, ZVExecValue &r_value)
{
    char_t t_chars[kJoinPairStackLength];
    uint32_t t_length;
    if (!JoinPairOnStack(x_context, p_space, p_left, p_right, t_chars, t_length))
        return false;
    ZVStringRef t_joined;
    if (!ZVStringCreateWithNativeChars(t_chars, t_length, t_joined))
    {
        x_context.Throw(kZVExecErrorOutOfMemory);
        return true;
    }
    r_value.storage_bits = 0;
    r_value.stringref_value = t_joined;
    r_value.type = kZVExecValueTypeStringRef;
    return true;
}

// Such a pair joined on the stack and handed to the sink.
[[gnu::noinline]] bool SinkPairOfNativeTexts(ZVExecContext &x_context, bool p_space, const JoinOperand &p_left,
                                             const JoinOperand &p_right, ZVJoinTextSink p_sink, void *p_sink_context)
{
    char_t t_chars[kJoinPairStackLength];
    uint32_t t_length;
    if (!JoinPairOnStack(x_context, p_space, p_left, p_right, t_chars, t_length))
        return false;
    p_sink(x_context, t_chars, t_length, p_sink_context);
    return true;
}

// The two operands of a single join, joined; out of line, as its locals need not be on the stack while the
// operands are evaluated.
[[gnu::noinline]] void JoinPair(ZVExecContext &x_context, bool p_space, const JoinOperand &p_left,
                                const JoinOperand &p_right, ZVExecValue &r_value)
{
    if (!p_space && IsData(p_left) && IsData(p_right))
    {
        ZVAutoRelease<ZVDataRef> t_joined;
        if (!ZVDataMutableCopy(ZVDataRef(p_left.value), t_joined.Out()) ||
            !ZVDataAppend(t_joined.Get(), ZVDataRef(p_right.value)))
        {
            x_context.Throw(kZVExecErrorOutOfMemory);
            return;
        }
        r_value.storage_bits = 0;
        r_value.dataref_value = t_joined.Take();
        r_value.type = kZVExecValueTypeDataRef;
        return;
    }
    if (JoinPairOfNativeTexts(x_context, p_space, p_left, p_right, r_value))
        return;
    ZVAutoRelease<ZVStringRef> t_left_text, t_right_text, t_joined;
    if (!JoinOperandText(x_context, p_left, t_left_text.Out()))
    {
        x_context.Throw(p_space ? kZVExecErrorConcatSpaceLeft : kZVExecErrorConcatLeft);
        return;
    }
    if (!JoinOperandText(x_context, p_right, t_right_text.Out()))
    {
        x_context.Throw(p_space ? kZVExecErrorConcatSpaceRight : kZVExecErrorConcatRight);
        return;
    }
    // The formatter decides the encoding of mixed texts.
    bool t_joined_ok;
    if (ZVStringIsNative(t_left_text.Get()) && ZVStringIsNative(t_right_text.Get()))
        t_joined_ok = p_space ? ZVStringCreateWithStringsAndSeparator(' ', t_left_text.Get(), t_right_text.Get(),
                                                                      t_joined.Out())
                              : ZVStringCreateWithStrings(t_left_text.Get(), t_right_text.Get(), t_joined.Out());
    else
        t_joined_ok =
            ZVStringFormat(t_joined.Out(), p_space ? "%@ %@" : "%@%@", t_left_text.Get(), t_right_text.Get());
    if (!t_joined_ok)
    {
        x_context.Throw(kZVExecErrorOutOfMemory);
        return;
    }
    r_value.storage_bits = 0;
    r_value.stringref_value = t_joined.Take();
    r_value.type = kZVExecValueTypeStringRef;
}

// A chain "a & b && c & d" is a tree leaning left: each join's left operand is the join before. The chain
// is taken here in one pass, its native text growing in one buffer, instead of a new string per join. The
// order of work is the nested one: the first operand, then at each join its right operand evaluated, the
// left text, the right text; a failure adds the error of its own join and then the left-operand error of
// every join around it, as the nested evaluation would. Data joined to data by "&" stays data, and a UTF-16
// text joins through the formatter, which decides the encoding: both as the single join does.
//
// The text ends in the buffer (x_in_buffer) or, for data or a UTF-16 text, in x_left; false after a failure.
[[gnu::noinline]] bool EvalJoinChainParts(ZVExecContext &x_context, bool p_space, ZVExpression *p_left,
                                          ZVExpression *p_right, JoinOperand &x_left, JoinBuffer &x_buffer,
                                          bool &x_in_buffer)
{
    // The joins of the chain, counted down the left side; level 0 is this one, level n the n-th join below.
    // The caller found p_left a join.
    uint32_t t_count = 2;
    ZVExpression *t_first = static_cast<ZVOperator *>(p_left)->GetLeft();
    while (t_count < kJoinChainMost)
    {
        ZVOperator *t_join = AsJoin(t_first);
        if (t_join == nullptr)
            break;
        t_count++;
        t_first = t_join->GetLeft();
    }
    // Found again by walking down, rather than kept in the frame: a chain is a handful of joins.
    auto t_level_of = [&](uint32_t p_level, bool &r_space) -> ZVExpression * {
        if (p_level == 0)
        {
            r_space = p_space;
            return p_right;
        }
        ZVOperator *t_join = static_cast<ZVOperator *>(p_left);
        while (--p_level != 0)
            t_join = static_cast<ZVOperator *>(t_join->GetLeft());
        r_space = IsSpaceJoin(t_join->GetOperatorId());
        return t_join->GetRight();
    };
    // After a failure at a level, each join around it fails on its left operand.
    auto t_fail_around = [&](uint32_t p_level) {
        for (uint32_t t_outer = p_level; t_outer-- > 0;)
        {
            bool t_space;
            t_level_of(t_outer, t_space);
            x_context.Throw(t_space ? kZVExecErrorConcatSpaceLeft : kZVExecErrorConcatLeft);
        }
    };

    // The left side is either in the buffer (native text) or a slot: the first operand, data joined to
    // data, or a text the formatter made.
    uint32_t t_level = t_count - 1;
    bool t_space;
    ZVExpression *t_right_expr = t_level_of(t_level, t_space);
    if (!EvalJoinOperand(x_context, t_first, t_space ? kZVExecErrorConcatSpaceLeft : kZVExecErrorConcatLeft,
                         x_left))
    {
        t_fail_around(t_level);
        return false;
    }
    for (t_level = t_count; t_level-- > 0;)
    {
        if (t_level != t_count - 1)
            t_right_expr = t_level_of(t_level, t_space);
        JoinOperand t_right;
        if (!EvalJoinOperand(x_context, t_right_expr,
                             t_space ? kZVExecErrorConcatSpaceRight : kZVExecErrorConcatRight, t_right))
        {
            t_fail_around(t_level);
            return false;
        }

        if (!JoinStep(x_context, t_space, x_left, t_right, x_buffer, x_in_buffer))
        {
            t_fail_around(t_level);
            return false;
        }
    }
    return true;
}

void EvalJoinChain(ZVExecContext &x_context, bool p_space, ZVExpression *p_left, ZVExpression *p_right,
                   ZVExecValue &r_value)
{
    JoinBuffer t_buffer;
    bool t_in_buffer = false;
    JoinOperand t_left;
    if (EvalJoinChainParts(x_context, p_space, p_left, p_right, t_left, t_buffer, t_in_buffer))
        JoinResult(x_context, t_left, t_buffer, t_in_buffer, r_value);
}

} // namespace

void ZVOperatorEvalConcat(ZVExecContext &x_context, bool p_space, ZVExpression *p_left, ZVExpression *p_right,
                          ZVExecValue &r_value)
{
    // Apart, so that neither frame is larger than it needs to be on the stack of a recursion through it.
    if (AsJoin(p_left) == nullptr)
        EvalSingleJoin(x_context, p_space, p_left, p_right, r_value);
    else
        EvalJoinChain(x_context, p_space, p_left, p_right, r_value);
}

bool ZVOperatorIsJoin(ZVExpression *p_node)
{
    return AsJoin(p_node) != nullptr;
}

ZVOperator *ZVOperatorAsJoin(ZVExpression *p_node)
{
    return AsJoin(p_node);
}

void ZVOperatorEvalJoinToSink(ZVExecContext &x_context, ZVExpression *p_join, ZVJoinTextSink p_sink,
                              void *p_sink_context, ZVExecValue &r_value, bool &r_sunk)
{
    r_sunk = false;
    r_value = ZVExecValueMakeNone();
    // The node's own check, as its evaluation would make it.
    if (x_context.ThrowIfStackExhausted())
        return;
    ZVOperator *t_join = static_cast<ZVOperator *>(p_join);
    bool t_space = IsSpaceJoin(t_join->GetOperatorId());
    JoinBuffer t_buffer;
    bool t_in_buffer = false;
    JoinOperand t_left;
    if (AsJoin(t_join->GetLeft()) != nullptr)
    {
        if (!EvalJoinChainParts(x_context, t_space, t_join->GetLeft(), t_join->GetRight(), t_left, t_buffer,
                                t_in_buffer))
            return;
    }
    else
    {
        // One join: the operands as the single join evaluates them; the texts then join as a chain's do
        // (the same text, number formatting and errors).
        JoinOperand t_right;
        if (!EvalJoinOperand(x_context, t_join->GetLeft(),
                             t_space ? kZVExecErrorConcatSpaceLeft : kZVExecErrorConcatLeft, t_left) ||
            !EvalJoinOperand(x_context, t_join->GetRight(),
                             t_space ? kZVExecErrorConcatSpaceRight : kZVExecErrorConcatRight, t_right))
            return;
        if (SinkPairOfNativeTexts(x_context, t_space, t_left, t_right, p_sink, p_sink_context))
        {
            r_sunk = true;
            return;
        }
        if (!JoinStep(x_context, t_space, t_left, t_right, t_buffer, t_in_buffer))
            return;
    }
    if (t_in_buffer)
    {
        r_sunk = true;
        p_sink(x_context, t_buffer.Chars(), t_buffer.Length(), p_sink_context);
        return;
    }
    JoinResult(x_context, t_left, t_buffer, false, r_value);
}

namespace
{

// The operand's text when it is a literal of one letter (ZVLiteral::PeekSoleLetter), with the letter; else
// null.
ZVValueRef SoleLetterOperand(ZVExpression *p_node, unichar_t &r_letter)
{
    if (typeid(*p_node) != typeid(ZVLiteral))
        return nullptr;
    return static_cast<ZVLiteral *>(p_node)->PeekSoleLetter(r_letter);
}

// An equality of a text at hand on the left and a literal of one letter on the right decided by units, as
// the comparison of the two texts at hand below decides it: true with r_equal, false when that does not
// apply (nothing evaluated). The same string on both sides is left to the general path.
bool DecideAgainstLetter(ZVExecContext &x_context, ZVExpression *p_left, ZVExpression *p_right, bool &r_equal)
{
    unichar_t t_letter;
    ZVValueRef t_letter_text = SoleLetterOperand(p_right, t_letter);
    if (t_letter_text == nullptr)
        return false;
    ZVValueRef t_left_text = p_left->PeekText(x_context);
    return t_left_text != nullptr && t_left_text != t_letter_text &&
           ZVOperatorUnitEqualsLetter(x_context, t_left_text, t_letter, r_equal);
}

// "=", "is", "<>" and "is not", once a one-letter literal has not decided them (ZVOperatorEvalComparison).
[[gnu::noinline]] void EvalEquality(ZVExecContext &x_context, bool p_equal, ZVExpression *p_left,
                                    ZVExpression *p_right, ZVExecValue &r_value)
{
    // A text at hand (a literal, a variable holding a string, a character of such a text) is read where it
    // is rather than copied: reading it cannot fail or change anything. The left one only when the right one
    // is at hand too, as evaluating the right could change it; near the stack's end the general path
    // reports the limit.
    bool t_at_hand = !x_context.IsStackNearlyExhausted();
    bool t_equal;
    ZVValueRef t_left_text = t_at_hand ? p_left->PeekText(x_context) : nullptr;
    ZVValueRef t_right_text = t_left_text != nullptr ? p_right->PeekText(x_context) : nullptr;
    // The same string on both sides is left to the general path, which compares two copies of it.
    if (t_right_text != nullptr && t_right_text != t_left_text)
    {
        if (!ZVOperatorEqualValues(x_context, t_left_text, t_right_text, t_equal))
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        StoreBool(x_context, t_equal == p_equal, r_value);
        return;
    }
    ZVAutoRelease<ZVValueRef> t_left, t_right;
    if (!x_context.EvalExprAsValue(p_left, kZVExecErrorCompareLeft, t_left.Out()))
        return;
    t_left_text = t_left.Get();
    t_right_text = t_at_hand ? p_right->PeekText(x_context) : nullptr;
    if (t_right_text == nullptr)
    {
        if (!x_context.EvalExprAsValue(p_right, kZVExecErrorCompareRight, t_right.Out()))
            return;
        t_right_text = t_right.Get();
    }
    if (!ZVOperatorEqualValues(x_context, t_left_text, t_right_text, t_equal))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    StoreBool(x_context, t_equal == p_equal, r_value);
}

} // namespace

namespace
{

// The left and right operands of an equality condition ("is", "=", "is not", "<>") and whether it is
// negated; false for any other condition.
bool EqualityOperands(ZVExpression *p_condition, ZVExpression *&r_left, ZVExpression *&r_right, bool &r_negated)
{
    // The rank sorts out most other nodes before the type is looked at.
    static const uint32_t s_rank = ZVOperatorGetRank(kZVOperatorEqual);
    if (p_condition == nullptr || p_condition->GetRank() != s_rank)
        return false;
    if (typeid(*p_condition) == typeid(ZVIsOperator))
    {
        ZVIsOperator *t_is = static_cast<ZVIsOperator *>(p_condition);
        if (t_is->GetForm() != kZVIsFormPlain)
            return false;
        r_negated = t_is->IsNegated();
    }
    else if (typeid(*p_condition) == typeid(ZVOperator))
    {
        uint32_t t_id = static_cast<ZVOperator *>(p_condition)->GetOperatorId();
        if (t_id != kZVOperatorEqual && t_id != kZVOperatorNotEqual)
            return false;
        r_negated = t_id == kZVOperatorNotEqual;
    }
    else
        return false;
    r_left = p_condition->GetLeft();
    r_right = p_condition->GetRight();
    return r_left != nullptr && r_right != nullptr;
}

} // namespace

void ZVOperatorGetLetterCondition(ZVExpression *p_condition, ZVLetterCondition &r_condition)
{
    r_condition = ZVLetterCondition();
    ZVExpression *t_left, *t_right;
    bool t_negated;
    unichar_t t_letter;
    if (!EqualityOperands(p_condition, t_left, t_right, t_negated))
        return;
    ZVValueRef t_letter_text = SoleLetterOperand(t_right, t_letter);
    if (t_letter_text == nullptr)
        return;
    r_condition.left = t_left;
    r_condition.letter_text = t_letter_text;
    r_condition.letter = t_letter;
    r_condition.negated = t_negated;
}

bool ZVOperatorDecideConditionAtHand(ZVExecContext &x_context, ZVExpression *p_condition, bool &r_true)
{
    ZVExpression *t_left, *t_right;
    bool t_negated;
    if (!EqualityOperands(p_condition, t_left, t_right, t_negated) || x_context.IsStackNearlyExhausted())
        return false;
    bool t_equal;
    if (DecideAgainstLetter(x_context, t_left, t_right, t_equal))
    {
        r_true = t_equal != t_negated;
        return true;
    }
    // As EvalEquality reads them; the same string on both sides is left to it.
    ZVValueRef t_left_text = t_left->PeekText(x_context);
    ZVValueRef t_right_text = t_left_text != nullptr ? t_right->PeekText(x_context) : nullptr;
    if (t_right_text == nullptr || t_right_text == t_left_text ||
        !ZVOperatorSingleUnitsEqual(x_context, t_left_text, t_right_text, t_equal))
        return false;
    r_true = t_equal != t_negated;
    return true;
}

namespace
{

// "<", "<=", ">=" and ">".
[[gnu::noinline]] void EvalOrdering(ZVExecContext &x_context, uint32_t p_operator, ZVExpression *p_left,
                                    ZVExpression *p_right, ZVExecValue &r_value)
{
    ZVAutoRelease<ZVValueRef> t_left, t_right;
    if (!x_context.EvalExprAsValue(p_left, kZVExecErrorCompareLeft, t_left.Out()) ||
        !x_context.EvalExprAsValue(p_right, kZVExecErrorCompareRight, t_right.Out()))
        return;

    int32_t t_order;
    if (!ZVOperatorCompareValues(x_context, t_left.Get(), t_right.Get(), t_order))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    bool t_result;
    switch (p_operator)
    {
    case kZVOperatorLessThan:
        t_result = t_order < 0;
        break;
    case kZVOperatorLessThanEqual:
        t_result = t_order <= 0;
        break;
    case kZVOperatorGreaterThanEqual:
        t_result = t_order >= 0;
        break;
    default:
        t_result = t_order > 0;
        break;
    }
    StoreBool(x_context, t_result, r_value);
}

} // namespace

void ZVOperatorEvalComparison(ZVExecContext &x_context, uint32_t p_operator, ZVExpression *p_left,
                              ZVExpression *p_right, ZVExecValue &r_value)
{
    if (p_operator == kZVOperatorEqual || p_operator == kZVOperatorNotEqual)
    {
        // A text at hand against a one-letter literal, the commonest comparison of a loop over characters, is
        // decided before anything of the general comparison is set up (near the stack's end the general
        // path reports the limit).
        bool t_equal;
        if (!x_context.IsStackNearlyExhausted() && DecideAgainstLetter(x_context, p_left, p_right, t_equal))
        {
            StoreBool(x_context, t_equal == (p_operator == kZVOperatorEqual), r_value);
            return;
        }
        EvalEquality(x_context, p_operator == kZVOperatorEqual, p_left, p_right, r_value);
        return;
    }
    EvalOrdering(x_context, p_operator, p_left, p_right, r_value);
}

void ZVOperatorEvalLogical(ZVExecContext &x_context, uint32_t p_operator, ZVExpression *p_left,
                           ZVExpression *p_right, ZVExecValue &r_value)
{
    bool t_left, t_right;
    if (p_operator == kZVOperatorNot)
    {
        if (x_context.EvalExprAsNonStrictBool(p_right, kZVExecErrorLogicalRight, t_right))
            StoreBool(x_context, !t_right, r_value);
        return;
    }
    bool t_and = p_operator == kZVOperatorAnd;
    if (!x_context.EvalExprAsNonStrictBool(p_left, t_and ? 14 : 370, t_left))
        return;
    // The left side decides alone when it can, so the right side's errors never show then.
    if (t_and != t_left)
    {
        StoreBool(x_context, t_left, r_value);
        return;
    }
    if (x_context.EvalExprAsNonStrictBool(p_right, t_and ? 15 : 371, t_right))
        StoreBool(x_context, t_right, r_value);
}

void ZVOperatorEvalTextTest(ZVExecContext &x_context, uint32_t p_operator, bool p_swapped, ZVExpression *p_left,
                            ZVExpression *p_right, ZVExecValue &r_value)
{
    uint32_t t_left_error, t_right_error;
    if (p_swapped)
        t_left_error = 268, t_right_error = 269;
    else if (p_operator == kZVOperatorContains)
        t_left_error = 120, t_right_error = 121;
    else
        t_left_error = 649, t_right_error = 648;

    ZVAutoRelease<ZVStringRef> t_left, t_right;
    if (!x_context.EvalExprAsString(p_left, t_left_error, t_left.Out()) ||
        !x_context.EvalExprAsString(p_right, t_right_error, t_right.Out()))
        return;
    ZVStringRef t_haystack = p_swapped ? t_right.Get() : t_left.Get();
    ZVStringRef t_needle = p_swapped ? t_left.Get() : t_right.Get();
    bool t_result = false;
    if (p_operator == kZVOperatorBeginsWith)
        ZVStringsEvalBeginsWith(x_context, t_haystack, t_needle, t_result);
    else if (p_operator == kZVOperatorEndsWith)
        ZVStringsEvalEndsWith(x_context, t_haystack, t_needle, t_result);
    else
        ZVStringsEvalContains(x_context, t_haystack, t_needle, t_result);
    StoreBool(x_context, t_result, r_value);
}

void ZVOperatorEvalBits(ZVExecContext &x_context, uint32_t p_operator, ZVExpression *p_left,
                        ZVExpression *p_right, ZVExecValue &r_value)
{
    uint32_t t_left = 0, t_right;
    if (p_operator == kZVOperatorBitNot)
    {
        if (x_context.EvalExprAsUInt(p_right, kZVExecErrorBitsRight, t_right) && !x_context.HasError())
            r_value = ZVExecValueMakeUInt(~t_right);
        return;
    }
    uint32_t t_left_error = p_operator == kZVOperatorBitAnd ? 16 : p_operator == kZVOperatorBitXor ? 630 : 372;
    if (!x_context.EvalExprAsUInt(p_left, t_left_error, t_left) ||
        !x_context.EvalExprAsUInt(p_right, t_left_error + 1, t_right))
        return;
    uint32_t t_result = p_operator == kZVOperatorBitAnd   ? (t_left & t_right)
                        : p_operator == kZVOperatorBitXor ? (t_left ^ t_right)
                                                          : (t_left | t_right);
    r_value = ZVExecValueMakeUInt(t_result);
}

void ZVOperatorEvalIsA(ZVExecContext &x_context, uint32_t p_type, bool p_negated, ZVExpression *p_operand,
                       ZVExecValue &r_value)
{
    ZVAutoRelease<ZVValueRef> t_value;
    if (!x_context.EvalExprAsValue(p_operand, kZVExecErrorIsLeft, t_value.Out()))
        return;
    using TypeTest = void (*)(ZVExecContext &, ZVValueRef, bool &);
    TypeTest t_test;
    switch (p_type)
    {
    case 2:
        t_test = ZVGraphicsEvalIsAColor;
        break;
    case 3:
        t_test = ZVDateTimeEvalIsADate;
        break;
    case 4:
        t_test = ZVMathEvalIsAnInteger;
        break;
    case 5:
        t_test = ZVOperatorEvalIsABoolean;
        break;
    case 6:
        t_test = ZVMathEvalIsANumber;
        break;
    case 7:
        t_test = ZVGraphicsEvalIsAPoint;
        break;
    case 8:
        t_test = ZVGraphicsEvalIsARectangle;
        break;
    case 9:
        t_test = ZVArraysEvalIsAnArray;
        break;
    default:
        t_test = ZVStringsEvalIsAscii;
        break;
    }
    bool t_result = false;
    t_test(x_context, t_value.Get(), t_result);
    StoreBool(x_context, t_result != p_negated, r_value);
}

void ZVOperatorEvalIsStrictly(ZVExecContext &x_context, uint32_t p_type, bool p_negated, ZVExpression *p_operand,
                              ZVExecValue &r_value)
{
    ZVAutoRelease<ZVValueRef> t_value;
    if (!x_context.EvalExprAsValue(p_operand, kZVExecErrorIsLeft, t_value.Out()))
        return;
    using TypeTest = void (*)(ZVExecContext &, ZVValueRef, bool &);
    TypeTest t_test;
    switch (p_type)
    {
    case kZVStrictNothing:
        t_test = ZVEngineEvalIsStrictlyNothing;
        break;
    case kZVStrictBoolean:
        t_test = ZVEngineEvalIsStrictlyABoolean;
        break;
    case kZVStrictInteger:
        t_test = ZVEngineEvalIsStrictlyAnInteger;
        break;
    case kZVStrictReal:
        t_test = ZVEngineEvalIsStrictlyAReal;
        break;
    case kZVStrictString:
        t_test = ZVEngineEvalIsStrictlyAString;
        break;
    case kZVStrictBinaryString:
        t_test = ZVEngineEvalIsStrictlyABinaryString;
        break;
    default:
        t_test = ZVEngineEvalIsStrictlyAnArray;
        break;
    }
    bool t_result = false;
    t_test(x_context, t_value.Get(), t_result);
    StoreBool(x_context, t_result != p_negated, r_value);
}

void ZVOperatorEvalIsAmongClipboardKeys(ZVExecContext &x_context, uint32_t p_property, bool p_negated,
                                        ZVExpression *p_operand, ZVExecValue &r_value)
{
    ZVAutoRelease<ZVNameRef> t_key;
    if (!x_context.EvalExprAsName(p_operand, kZVExecErrorIsLeft, t_key.Out()))
        return;
    using KeyTest = void (*)(ZVExecContext &, ZVNameRef, bool &);
    KeyTest t_test;
    switch (p_property)
    {
    case 118:
        t_test = p_negated ? ZVPasteboardEvalIsNotAmongDragboardKeys : ZVPasteboardEvalIsAmongDragboardKeys;
        break;
    case 123:
        t_test = p_negated ? ZVPasteboardEvalIsNotAmongClipboardKeys : ZVPasteboardEvalIsAmongClipboardKeys;
        break;
    case 736:
        t_test = p_negated ? ZVPasteboardEvalIsNotAmongRawClipboardKeys : ZVPasteboardEvalIsAmongRawClipboardKeys;
        break;
    case 737:
        t_test = p_negated ? ZVPasteboardEvalIsNotAmongRawDragboardKeys : ZVPasteboardEvalIsAmongRawDragboardKeys;
        break;
    case 738:
        t_test = p_negated ? ZVPasteboardEvalIsNotAmongFullClipboardKeys : ZVPasteboardEvalIsAmongFullClipboardKeys;
        break;
    default:
        t_test = p_negated ? ZVPasteboardEvalIsNotAmongFullDragboardKeys : ZVPasteboardEvalIsAmongFullDragboardKeys;
        break;
    }
    bool t_result = false;
    t_test(x_context, t_key.Get(), t_result);
    StoreBool(x_context, t_result, r_value);
}

void ZVOperatorEvalIsWithin(ZVExecContext &x_context, bool p_negated, ZVExpression *p_left, ZVExpression *p_right,
                            ZVExecValue &r_value)
{
    ZVPoint t_point;
    ZVRectangle t_rectangle;
    if (!x_context.EvalExprAsPoint(p_left, kZVExecErrorIsLeft, t_point) || !x_context.EvalExprAsRectangle(p_right, kZVExecErrorIsRight, t_rectangle))
        return;
    bool t_result = false;
    if (p_negated)
        ZVGraphicsEvalIsNotWithin(x_context, t_point, t_rectangle, t_result);
    else
        ZVGraphicsEvalIsWithin(x_context, t_point, t_rectangle, t_result);
    StoreBool(x_context, t_result, r_value);
}

void ZVOperatorEvalIsAmong(ZVExecContext &x_context, uint32_t p_chunk, bool p_negated, ZVExpression *p_left,
                           ZVExpression *p_right, ZVExecValue &r_value)
{
    bool t_found = false;
    if (p_chunk == kZVAmongKeys)
    {
        ZVAutoRelease<ZVNameRef> t_key;
        if (!x_context.EvalExprAsName(p_left, kZVExecErrorIsLeft, t_key.Out()))
            return;
        // Anything that is not an array has no keys: it is the empty array here, not an error.
        ZVAutoRelease<ZVArrayRef> t_array;
        x_context.EvalExprAsArrayOrEmpty(p_right, t_array.Out());
        ZVArraysEvalIsAmongTheKeysOf(x_context, t_key.Get(), t_array.Get(), t_found);
    }
    else if (p_chunk == kZVChunkTypeByte)
    {
        ZVAutoRelease<ZVDataRef> t_part, t_data;
        if (!x_context.EvalExprAsData(p_left, kZVExecErrorIsLeft, t_part.Out()) || !x_context.EvalExprAsData(p_right, kZVExecErrorIsRight, t_data.Out()))
            return;
        ZVStringsEvalIsAmongTheBytesOf(x_context, t_part.Get(), t_data.Get(), t_found);
    }
    else
    {
        ZVAutoRelease<ZVStringRef> t_needle, t_text;
        if (!x_context.EvalExprAsString(p_left, kZVExecErrorIsLeft, t_needle.Out()) ||
            !x_context.EvalExprAsString(p_right, kZVExecErrorIsRight, t_text.Out()))
            return;
        ZVStringsEvalIsAmongChunks(x_context, ZVChunkType(p_chunk), t_needle.Get(), t_text.Get(), t_found);
    }
    StoreBool(x_context, t_found != p_negated, r_value);
}

void ZVOperatorEvalThereIs(ZVExecContext &x_context, uint32_t p_noun, bool p_negated, ZVExpression *p_operand,
                           ZVExecValue &r_value)
{
    bool t_result = false;
    if (p_noun == 0)
    {
        ZVChunk *t_object = static_cast<ZVChunk *>(p_operand);
        if (p_negated)
            ZVInterfaceEvalThereIsNotAnObject(x_context, t_object, t_result);
        else
            ZVInterfaceEvalExists(x_context, t_object, t_result);
        StoreBool(x_context, t_result, r_value);
        return;
    }
    ZVAutoRelease<ZVStringRef> t_name;
    if (!x_context.EvalExprAsString(p_operand, kZVExecErrorThereIsName, t_name.Out()))
        return;
    switch (p_noun)
    {
    case 1: // folder, directory
        ZVFilesEvalThereIsAFolder(x_context, t_name.Get(), t_result);
        break;
    case 2: // file
        ZVFilesEvalThereIsAFile(x_context, t_name.Get(), t_result);
        break;
    case 3: // process
        ZVFilesEvalThereIsAProcess(x_context, t_name.Get(), t_result);
        break;
    default:
    {
        // A URL names a resource: for the file schemes that is the file the rest of the URL names.
        uint32_t t_prefix = 0;
        if (ZVStringBeginsWithCString(t_name.Get(), "file:", kZVStringOptionCaseless))
            t_prefix = 5;
        else if (ZVStringBeginsWithCString(t_name.Get(), "binfile:", kZVStringOptionCaseless))
            t_prefix = 8;
        if (t_prefix == 0)
        {
            ZVNetworkEvalThereIsAUrl(x_context, t_name.Get(), t_result);
            break;
        }
        ZVAutoRelease<ZVStringRef> t_path;
        if (!ZVStringCopySubstring(t_name.Get(), ZVRange{t_prefix, ZVStringGetLength(t_name.Get()) - t_prefix},
                                   t_path.Out()))
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        ZVFilesEvalThereIsAFile(x_context, t_path.Get(), t_result);
        break;
    }
    }
    StoreBool(x_context, t_result != p_negated, r_value);
}
