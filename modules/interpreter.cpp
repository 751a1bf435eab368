// The bytecode interpreter: one explicit stack of frames per outermost call, so a module's recursion never
// recurses natively. The code passed validation, so operand counts and index ranges are trusted here.
// Each handler's code is decoded once into a compact table kept with the handler, with its registers'
// declared types beside it; registers keep plain scalars unboxed (see ZVScriptRegister).
#include <cmath>
#include <cstring>

#include "foundation/array.h"
#include "foundation/error.h"
#include "foundation/foreign.h"
#include "foundation/handler.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "foundation/typeinfo.h"
#include "modules/script_private.h"

// One operation of a handler, decoded.
struct ZVScriptDecodedOperation
{
    uint32_t address;
    uint32_t next_address;
    const uint32_t *operands;
    uint32_t count;
    // The first operands again (the rest zero), read by the quick loop from the operation itself: one load
    // fewer between an operation and the registers it names.
    uint32_t near_operands[5];
    uint8_t opcode;
    // For an invoke, its definition as linking resolved it, found on the first run of the operation.
    ZVScriptModuleRef target_module;
    ZVScriptDefinition *target;
    // For an invoke of one of the arithmetic shims the interpreter does itself (see kInlineShims), which;
    // kInlineUnknown until the target's shim is bound.
    uint8_t inline_kind;
    // How the operation runs in the quick loop (see RunQuickly); kQuickNone sends it to the general path.
    uint8_t quick;
    // For a jump or branch, the operation it goes to; null when the target is no operation of the handler.
    ZVScriptDecodedOperation *jump;
    // For an arithmetic operation the quick loop runs whose next operation is a jump it runs too, where that
    // jump goes: the quick loop takes both in one step. Null otherwise.
    ZVScriptDecodedOperation *onward;
    // For an inline integer kind, the boxed values last read as its two in arguments and the integers they
    // hold: a constant or a converted parameter is read once. Each is held, so no other value can come to
    // have its address, and released with the decoded handler.
    ZVValueRef held[2];
    int32_t held_integers[2];
    // For an inline number kind, the unboxed bits of the held values (see ZVScriptNumberBitsOf).
    uint64_t held_bits[2];
    // For a call of a module handler, the numbers last converted for its first arguments, the type each was
    // converted to and the value it became, all held: a constant argument is converted once.
    ZVValueRef converted_from[4];
    ZVTypeInfoRef converted_type[4];
    ZVValueRef converted[4];
    // How a parameter register holds each converted value: its unboxed scalar, if any, and bits.
    ZVTypeInfoRef converted_scalar[4];
    uint64_t converted_bits[4];
    // For a Number constant run as one step with the inline kind after it, which in argument of that kind it
    // is (0 or 1; 2 when both are, or when an integer kind could not take it plainly), and its value as
    // that kind reads it: the step takes the constant from here, not from its register.
    uint8_t constant_side;
    bool constant_is_integer;
    // For such a constant whose register nothing else reads or writes, that the step leaves the register as
    // it is (it takes the constant from here); the operation after it has constant_elided_before set, so
    // the general path, whenever it starts there, gives the register the constant first.
    bool constant_elided;
    bool constant_elided_before;
    // Whether a jump or branch goes to this operation.
    bool targeted;
    // For an invoke, that its result register is a temporary no operation reads: what it holds is never seen,
    // so the quick loop need not give it anything.
    bool result_unread;
    // For a comparison run as one step with the branch after it, which nothing jumps to, that the branch
    // alone reads the truth register: the step gives it the truth only when the branch is left to the
    // general path.
    bool truth_elided;
    int32_t constant_integer;
    double constant_real;
};

struct ZVScriptDecodedHandler
{
    uint32_t start;
    // Indexed by address minus start; an entry is set only where an operation begins.
    ZVScriptDecodedOperation **at;
    // The operations, then one more past the last that only ends the quick loop (see MarkPastEnd).
    ZVScriptDecodedOperation *operations;
    uint32_t operation_count;
    uint32_t *operands;
    // The declared type of each register; null for temporaries.
    ZVTypeInfoRef *register_types;
    // How many operands of the handler's operations may name each register (operands that name a definition,
    // a constant or a jump are not counted).
    uint32_t *register_uses;
    // How many of those operands may read the register (an invoke's result register is not counted).
    uint32_t *register_reads;
    // The scalar type each declared type stands for, when it stands for one exactly; null otherwise.
    ZVTypeInfoRef *register_scalars;
    ZVTypeInfoRef return_scalar;
    // The type of the last value returned that converted to the return type as itself, held: values of it
    // go back as they are.
    ZVTypeInfoRef return_passing;
    // The value the quick loop last saw go back as it is, held: the same value again needs no type check.
    ZVValueRef return_seen;
    bool has_out_parameters;
    uint32_t register_count;
    uint32_t parameter_count;
};

void ZVScriptHandlerFreeDecoded(ZVScriptHandlerDefinition *p_handler)
{
    ZVScriptDecodedHandler *t_decoded = p_handler->decoded;
    if (t_decoded == nullptr)
        return;
    for (uint32_t i = 0; i < t_decoded->operation_count; i++)
    {
        ZVValueRelease(t_decoded->operations[i].held[0]);
        ZVValueRelease(t_decoded->operations[i].held[1]);
        for (uint32_t j = 0; j < 4; j++)
        {
            ZVValueRelease(t_decoded->operations[i].converted_from[j]);
            ZVValueRelease(t_decoded->operations[i].converted[j]);
        }
    }
    ZVValueRelease(t_decoded->return_passing);
    ZVValueRelease(t_decoded->return_seen);
    ZVMemoryDeleteArray(t_decoded->at);
    ZVMemoryDeleteArray(t_decoded->operations);
    ZVMemoryDeleteArray(t_decoded->operands);
    ZVMemoryDeleteArray(t_decoded->register_types);
    ZVMemoryDeleteArray(t_decoded->register_scalars);
    ZVMemoryDeleteArray(t_decoded->register_uses);
    ZVMemoryDeleteArray(t_decoded->register_reads);
    ZVMemoryDelete(t_decoded);
    p_handler->decoded = nullptr;
}

namespace
{

constexpr uint32_t kNoRegister = 0xFFFFFFFFu;

struct Frame
{
    Frame *caller;
    ZVScriptInstanceRef instance;
    ZVScriptModuleRef module;
    ZVScriptHandlerDefinition *handler;
    ZVScriptHandlerType *type;
    ZVScriptDecodedHandler *decoded;
    uint32_t return_address;
    // The caller's operation at return_address, when the quick loop made the call; null otherwise (it is
    // then found from the address).
    ZVScriptDecodedOperation *resume;
    ZVScriptRegister *registers;
    uint32_t register_count;
    uint32_t register_capacity;
    uint32_t result_register;
    // The caller's argument registers, kept when the handler has out or inout parameters.
    uint32_t *argument_map;
};

struct State
{
    bool error;
    Frame *frame;
    // Frames of returned calls, kept for the next calls of this run.
    Frame *spare;
    uint32_t address;
    uint32_t next_address;
    uint8_t opcode;
    uint32_t count;
    const uint32_t *operands;
    ZVScriptDecodedOperation *operation;
    ZVValueRef *arguments;
    uint32_t argument_count;
    ZVValueRef *result;
    // The bytes of frames this run may reach (see s_frame_bytes).
    uint64_t frame_limit;
};

// The bytes held by the frames of every run under way (nested outermost calls included), each frame
// counted with its registers: the interpreter's own stack use, measured against the recursion limit.
uint64_t s_frame_bytes = 0;

// Abort checks between two questions to the host: asking costs a call into it, checking a decrement.
constexpr uint32_t kAbortCheckInterval = 256;
uint32_t s_abort_countdown = kAbortCheckInterval;

uint64_t FrameBytes(uint32_t p_register_count)
{
    return sizeof(Frame) + uint64_t(p_register_count) * sizeof(ZVScriptRegister);
}

bool HasOutParameters(ZVScriptHandlerType *p_type);
void MarkPastEnd(ZVScriptDecodedOperation *x_operation);

// The scalar a register of the type holds unboxed: a plain foreign scalar, or a Number for the Number type
// itself (a name for it would need converting).
ZVTypeInfoRef RegisterScalarOf(ZVTypeInfoRef p_type)
{
    if (p_type != nullptr && p_type == kZVNumberTypeInfo)
        return kZVNumberTypeInfo;
    return ZVScriptScalarTypeOf(p_type);
}

// Whether the value is a box of the scalar: a value of the scalar's type, or of the foreign type a scalar's
// name is bound to (a conversion to the scalar makes its value of that type), which holds the same data.
bool IsBoxOfScalar(ZVValueRef p_value, ZVTypeInfoRef p_scalar)
{
    ZVTypeInfoRef t_type = ZVValueGetTypeInfo(p_value);
    if (t_type == p_scalar)
        return true;
    if (p_scalar == kZVNumberTypeInfo || ZVValueGetTypeCode(p_value) != kZVValueTypeCodeForeignValue)
        return false;
    ZVResolvedTypeInfo t_resolved;
    if (!ZVTypeInfoResolve(p_scalar, t_resolved))
    {
        ZVErrorReset();
        return false;
    }
    return t_resolved.type == t_type;
}

// The bits a scalar converts to as a scalar of another type, exactly as converting its box would give them:
// integers, reals and Numbers cross through the number they bridge to, an integer that fits staying one.
// False when the conversion is not that plain (a value out of the target's range, a real that cannot be
// held unboxed, any other type): the boxed conversion then answers, with its own error.
bool ConvertScalar(ZVTypeInfoRef p_from, uint64_t p_bits, ZVTypeInfoRef p_to, uint64_t &r_bits)
{
    bool t_integer;
    int32_t t_integer_value = 0;
    double t_real = 0;
    if (p_from == kZVNumberTypeInfo)
    {
        t_integer = ZVScriptNumberBitsAreInteger(p_bits);
        if (t_integer)
            t_integer_value = int32_t(uint32_t(p_bits));
        else
            t_real = ZVScriptNumberBitsAsReal(p_bits);
    }
    else if (p_from == kZVSInt32TypeInfo)
    {
        t_integer = true;
        t_integer_value = int32_t(uint32_t(p_bits));
    }
    else if (p_from == kZVUInt32TypeInfo)
    {
        uint32_t t_unsigned = uint32_t(p_bits);
        t_integer = t_unsigned <= uint32_t(INT32_MAX);
        if (t_integer)
            t_integer_value = int32_t(t_unsigned);
        else
            t_real = double(t_unsigned);
    }
    else if (p_from == kZVDoubleTypeInfo)
    {
        t_integer = false;
        memcpy(&t_real, &p_bits, sizeof t_real);
    }
    else
        return false;
    if (p_to == kZVNumberTypeInfo)
    {
        if (!t_integer)
            return ZVScriptNumberBitsOfReal(t_real, r_bits);
        r_bits = ZVScriptNumberBitsOfInteger(t_integer_value);
        return true;
    }
    double t_value = t_integer ? double(t_integer_value) : t_real;
    if (p_to == kZVDoubleTypeInfo)
    {
        memcpy(&r_bits, &t_value, sizeof r_bits);
        return true;
    }
    // Integers truncate what lies in their range; a NaN lies in none.
    if (p_to == kZVSInt32TypeInfo && t_value >= -2147483648.0 && t_value <= 2147483647.0)
    {
        r_bits = uint32_t(int32_t(t_value));
        return true;
    }
    if (p_to == kZVUInt32TypeInfo && t_value >= 0 && t_value <= 4294967295.0)
    {
        r_bits = uint32_t(t_value);
        return true;
    }
    return false;
}

// Gives a register the value (whose reference is taken) and, when it is of the scalar the register holds
// unboxed, the scalar's bits as well, so that later operations and calls read them without the box.
void SetValueAndScalar(ZVScriptRegister &x_register, ZVTypeInfoRef p_scalar, ZVValueRef p_value)
{
    ZVScriptRegisterSetValue(x_register, p_value);
    if (p_scalar == nullptr || !IsBoxOfScalar(p_value, p_scalar))
        return;
    uint64_t t_bits = 0;
    if (p_scalar == kZVNumberTypeInfo)
    {
        if (!ZVScriptNumberBitsOf(static_cast<ZVNumberRef>(p_value), t_bits))
            return;
    }
    else
        memcpy(&t_bits, ZVForeignValueGetContentsPtr(static_cast<ZVForeignValueRef>(p_value)),
               ZVForeignTypeInfoGetDescriptor(p_scalar)->size);
    x_register.scalar = p_scalar;
    x_register.bits = t_bits;
}

bool Decode(ZVScriptModuleRef p_module, ZVScriptHandlerDefinition *p_handler)
{
    uint32_t t_start = p_handler->start_address;
    uint32_t t_finish = p_handler->finish_address;
    uint32_t t_size = t_finish - t_start;
    // First walk: how many operations and operands.
    uint32_t t_operations = 0;
    uint64_t t_operand_total = 0;
    uint32_t t_scratch[kZVScriptMaxOperands];
    for (uint32_t t_address = t_start; t_address < t_finish;)
    {
        uint8_t t_opcode = 0;
        uint32_t t_count = 0;
        if (!ZVScriptDecodeOperation(p_module->bytecode, t_finish, t_address, t_opcode, t_scratch, t_count))
            return ZVErrorThrowGeneric(ZVSTR("malformed operation"));
        t_operations++;
        t_operand_total += t_count;
    }
    ZVScriptDecodedHandler *t_decoded = nullptr;
    if (!ZVMemoryNew(t_decoded))
        return false;
    p_handler->decoded = t_decoded;
    t_decoded->start = t_start;
    t_decoded->register_count = p_handler->register_count;
    ZVScriptHandlerType *t_type = reinterpret_cast<ZVScriptHandlerType *>(p_module->types[p_handler->type]);
    t_decoded->has_out_parameters = HasOutParameters(t_type);
    t_decoded->parameter_count = t_type->parameter_count;
    if (!ZVMemoryNewArray(t_size, t_decoded->at) || !ZVMemoryNewArray(t_operations + 1, t_decoded->operations) ||
        !ZVMemoryNewArray(uint32_t(t_operand_total) + 1, t_decoded->operands) ||
        !ZVMemoryNewArray(p_handler->register_count + 1, t_decoded->register_types) ||
        !ZVMemoryNewArray(p_handler->register_count + 1, t_decoded->register_scalars) ||
        !ZVMemoryNewArray(p_handler->register_count + 1, t_decoded->register_uses) ||
        !ZVMemoryNewArray(p_handler->register_count + 1, t_decoded->register_reads))
    {
        ZVScriptHandlerFreeDecoded(p_handler);
        return false;
    }
    for (uint32_t i = 0; i < p_handler->register_count; i++)
    {
        t_decoded->register_types[i] = ZVScriptGetRegisterType(p_module, p_handler, i);
        // A scalar assigned to a register of its type, or of a name for it, stays as it is: the conversion
        // would give the same value back.
        t_decoded->register_scalars[i] = RegisterScalarOf(t_decoded->register_types[i]);
    }
    t_decoded->return_scalar = RegisterScalarOf(p_module->types[t_type->return_type]->typeinfo);
    t_decoded->return_passing = nullptr;
    t_decoded->return_seen = nullptr;
    uint32_t t_index = 0;
    t_decoded->operation_count = t_operations;
    uint32_t *t_operands = t_decoded->operands;
    for (uint32_t t_address = t_start; t_address < t_finish;)
    {
        ZVScriptDecodedOperation &t_operation = t_decoded->operations[t_index++];
        t_operation.address = t_address;
        ZVScriptDecodeOperation(p_module->bytecode, t_finish, t_address, t_operation.opcode, t_operands,
                                t_operation.count);
        t_operation.operands = t_operands;
        for (uint32_t j = 0; j < 5; j++)
            t_operation.near_operands[j] = j < t_operation.count ? t_operands[j] : 0;
        t_operation.next_address = t_address;
        t_operation.target_module = nullptr;
        t_operation.target = nullptr;
        t_operation.inline_kind = 0;
        t_operation.quick = 0;
        t_operation.jump = nullptr;
        t_operation.onward = nullptr;
        t_operation.held[0] = t_operation.held[1] = nullptr;
        t_operation.held_integers[0] = t_operation.held_integers[1] = 0;
        t_operation.held_bits[0] = t_operation.held_bits[1] = 0;
        t_operation.constant_side = 2;
        t_operation.constant_is_integer = false;
        t_operation.constant_elided = false;
        t_operation.constant_elided_before = false;
        t_operation.targeted = false;
        t_operation.result_unread = false;
        t_operation.truth_elided = false;
        t_operation.constant_integer = 0;
        t_operation.constant_real = 0;
        for (uint32_t j = 0; j < 4; j++)
        {
            t_operation.converted_from[j] = t_operation.converted[j] = nullptr;
            t_operation.converted_type[j] = nullptr;
            t_operation.converted_scalar[j] = nullptr;
            t_operation.converted_bits[j] = 0;
        }
        t_decoded->at[t_operation.address - t_start] = &t_operation;
        t_operands += t_operation.count;
        for (uint32_t j = 0; j < t_operation.count; j++)
        {
            uint8_t t_opcode = t_operation.opcode;
            bool t_other =
                (t_opcode == kZVScriptOpcodeJump && j == 0) ||
                ((t_opcode == kZVScriptOpcodeJumpIfFalse || t_opcode == kZVScriptOpcodeJumpIfTrue) && j == 1) ||
                (t_opcode == kZVScriptOpcodeAssignConstant && j == 1) ||
                (t_opcode == kZVScriptOpcodeInvoke && j == 0) ||
                ((t_opcode == kZVScriptOpcodeFetch || t_opcode == kZVScriptOpcodeStore) && j == 1);
            if (t_other || t_operation.operands[j] >= p_handler->register_count)
                continue;
            t_decoded->register_uses[t_operation.operands[j]]++;
            bool t_written = (t_opcode == kZVScriptOpcodeInvoke && j == 1) ||
                             ((t_opcode == kZVScriptOpcodeAssignConstant || t_opcode == kZVScriptOpcodeAssign ||
                               t_opcode == kZVScriptOpcodeFetch) &&
                              j == 0);
            if (!t_written)
                t_decoded->register_reads[t_operation.operands[j]]++;
        }
    }
    for (uint32_t i = 0; i < t_operations; i++)
    {
        ZVScriptDecodedOperation &t_operation = t_decoded->operations[i];
        if (t_operation.opcode == kZVScriptOpcodeInvoke && t_operation.count >= 2 &&
            t_operation.operands[1] < p_handler->register_count && t_operation.operands[1] >= t_type->parameter_count &&
            t_decoded->register_reads[t_operation.operands[1]] == 0)
            t_operation.result_unread = true;
    }
    MarkPastEnd(&t_decoded->operations[t_operations]);
    // Jumps and branches go straight to the operation they name.
    for (uint32_t i = 0; i < t_operations; i++)
    {
        ZVScriptDecodedOperation &t_operation = t_decoded->operations[i];
        uint32_t t_encoded = 0;
        if (t_operation.opcode == kZVScriptOpcodeJump && t_operation.count == 1)
            t_encoded = t_operation.operands[0];
        else if ((t_operation.opcode == kZVScriptOpcodeJumpIfFalse || t_operation.opcode == kZVScriptOpcodeJumpIfTrue) &&
                 t_operation.count == 2)
            t_encoded = t_operation.operands[1];
        else
            continue;
        int64_t t_target = int64_t(t_operation.address) + ZVScriptDecodeJumpOffset(t_encoded);
        if (t_target >= t_start && t_target < t_finish)
            t_operation.jump = t_decoded->at[t_target - t_start];
        if (t_operation.jump != nullptr)
            t_operation.jump->targeted = true;
    }
    return true;
}

ZVNameRef HandlerName(Frame *p_frame)
{
    return ZVScriptGetDefinitionName(p_frame->module, reinterpret_cast<ZVScriptDefinition *>(p_frame->handler));
}

bool Fail(State &x_state)
{
    x_state.error = true;
    return false;
}

ZVTypeInfoRef TypeOf(ZVScriptModuleRef p_module, uint32_t p_index)
{
    return p_module->types[p_index]->typeinfo;
}

} // namespace

namespace
{

bool HasOutParameters(ZVScriptHandlerType *p_type)
{
    for (uint32_t i = 0; i < p_type->parameter_count; i++)
        if (p_type->parameters[i].mode == 1 || p_type->parameters[i].mode == 2)
            return true;
    return false;
}

void Replace(ZVValueRef &x_slot, ZVValueRef p_value)
{
    if (x_slot == p_value)
    {
        ZVValueRelease(p_value);
        return;
    }
    ZVValueRelease(x_slot);
    x_slot = p_value;
}

// Takes the value's reference on success.
bool AssignRegister(State &x_state, Frame *p_frame, uint32_t p_register, ZVValueRef p_value)
{
    ZVTypeInfoRef t_type = p_frame->decoded->register_types[p_register];
    if (t_type == nullptr)
    {
        ZVScriptRegisterSetValue(p_frame->registers[p_register], ZVValueRetain(p_value));
        return true;
    }
    ZVTypeInfoRef t_scalar = p_frame->decoded->register_scalars[p_register];
    ZVTypeInfoRef t_value_type = ZVValueGetTypeInfo(p_value);
    if (t_value_type == t_type)
    {
        SetValueAndScalar(p_frame->registers[p_register], t_scalar, ZVValueRetain(p_value));
        return true;
    }
    // A number for a register of another scalar takes no box when it converts plainly.
    uint64_t t_bits = 0;
    if (t_scalar != nullptr && t_value_type == kZVNumberTypeInfo &&
        ZVScriptNumberBitsOf(static_cast<ZVNumberRef>(p_value), t_bits) &&
        ConvertScalar(kZVNumberTypeInfo, t_bits, t_scalar, t_bits))
    {
        ZVScriptRegisterSetScalar(p_frame->registers[p_register], t_scalar, t_bits);
        return true;
    }
    bool t_conforms = false;
    ZVValueRef t_converted = nullptr;
    if (!ZVScriptConvertValue(p_value, t_type, t_conforms, t_converted))
        return Fail(x_state);
    if (!t_conforms)
    {
        ZVScriptThrowError(kZVScriptErrorVariableValueType, "module", p_frame->module->name, "handler",
                           HandlerName(p_frame), "variable",
                           ZVScriptGetRegisterName(p_frame->module, p_frame->handler, p_register), "type", t_type,
                           "value", p_value, nullptr);
        return Fail(x_state);
    }
    SetValueAndScalar(p_frame->registers[p_register], t_scalar, t_converted);
    return true;
}

// Assigns what another register holds: a scalar stays unboxed when the target takes its very type.
bool AssignFromRegister(State &x_state, Frame *p_frame, uint32_t p_register, ZVScriptRegister &x_from)
{
    ZVTypeInfoRef t_type = p_frame->decoded->register_types[p_register];
    ZVScriptRegister &t_target = p_frame->registers[p_register];
    ZVTypeInfoRef t_scalar = p_frame->decoded->register_scalars[p_register];
    if (x_from.scalar != nullptr && (t_type == nullptr || t_scalar == x_from.scalar))
    {
        if (&t_target != &x_from)
            ZVScriptRegisterSetScalar(t_target, x_from.scalar, x_from.bits);
        return true;
    }
    // A scalar of another kind converts unboxed when it converts plainly.
    uint64_t t_bits = 0;
    if (x_from.scalar != nullptr && t_scalar != nullptr && ConvertScalar(x_from.scalar, x_from.bits, t_scalar, t_bits))
    {
        ZVScriptRegisterSetScalar(t_target, t_scalar, t_bits);
        return true;
    }
    ZVValueRef t_value = nullptr;
    if (!ZVScriptRegisterGetValue(x_from, t_value))
        return Fail(x_state);
    if (t_value == nullptr)
        t_value = kZVNull;
    return AssignRegister(x_state, p_frame, p_register, t_value);
}

// Assigns what a call gave back (a scalar, or a value whose reference is taken): a scalar stays unboxed
// when the register takes its very type.
bool TakeRegister(State &x_state, Frame *p_frame, uint32_t p_register, ZVScriptRegister &x_from)
{
    ZVTypeInfoRef t_type = p_frame->decoded->register_types[p_register];
    if (x_from.scalar != nullptr)
    {
        if (t_type == nullptr || p_frame->decoded->register_scalars[p_register] == x_from.scalar)
        {
            ZVScriptRegisterSetScalar(p_frame->registers[p_register], x_from.scalar, x_from.bits);
            return true;
        }
        bool t_success = AssignFromRegister(x_state, p_frame, p_register, x_from);
        ZVScriptRegisterClear(x_from);
        return t_success;
    }
    if (t_type == nullptr || ZVValueGetTypeInfo(x_from.value) == t_type)
    {
        ZVScriptRegisterSetValue(p_frame->registers[p_register], x_from.value);
        return true;
    }
    bool t_success = AssignRegister(x_state, p_frame, p_register, x_from.value);
    ZVValueRelease(x_from.value);
    return t_success;
}

bool ReadRegister(State &x_state, Frame *p_frame, uint32_t p_register, ZVValueRef &r_value)
{
    ZVScriptRegister &t_register = p_frame->registers[p_register];
    if (t_register.value != nullptr)
    {
        r_value = t_register.value;
        return true;
    }
    if (!ZVScriptRegisterGetValue(t_register, r_value))
        return Fail(x_state);
    if (r_value != nullptr)
        return true;
    ZVScriptThrowError(kZVScriptErrorVariableUsedBeforeAssigned, "module", p_frame->module->name, "handler",
                       HandlerName(p_frame), "variable",
                       ZVScriptGetRegisterName(p_frame->module, p_frame->handler, p_register), nullptr);
    return Fail(x_state);
}

// An assigned register, or the used-before-assigned error.
bool CheckAssigned(State &x_state, Frame *p_frame, uint32_t p_register)
{
    if (ZVScriptRegisterIsAssigned(p_frame->registers[p_register]))
        return true;
    ZVValueRef t_ignored = nullptr;
    return ReadRegister(x_state, p_frame, p_register, t_ignored);
}

void DestroyFrame(Frame *p_frame)
{
    ZVMemoryDeleteArray(p_frame->registers);
    ZVMemoryDelete(p_frame);
}

// Releases what the frame holds and keeps it for a later call of the run.
void FreeFrame(State &x_state, Frame *p_frame)
{
    // Most frames end holding scalars or nothing: one pass that calls nothing asks whether any register holds
    // a box, and only then are the boxes released. Emptying a register clears its value and scalar; its
    // bits mean nothing without them.
    ZVScriptRegister *t_registers = p_frame->registers;
    uint32_t t_count = p_frame->register_count;
    uintptr_t t_boxes = 0;
    for (uint32_t i = 0; i < t_count; i++)
        t_boxes |= reinterpret_cast<uintptr_t>(t_registers[i].value);
    if (t_boxes != 0)
        for (uint32_t i = 0; i < t_count; i++)
            ZVValueRelease(t_registers[i].value);
    for (uint32_t i = 0; i < t_count; i++)
    {
        t_registers[i].value = nullptr;
        t_registers[i].scalar = nullptr;
    }
    if (p_frame->argument_map != nullptr)
    {
        ZVMemoryDeleteArray(p_frame->argument_map);
        p_frame->argument_map = nullptr;
    }
    s_frame_bytes -= FrameBytes(p_frame->register_count);
    p_frame->caller = x_state.spare;
    x_state.spare = p_frame;
}

bool NewFrame(State &x_state, ZVScriptInstanceRef p_instance, ZVScriptHandlerDefinition *p_handler, Frame *&r_frame)
{
    ZVScriptModuleRef t_module = p_instance->module;
    uint64_t t_bytes = FrameBytes(p_handler->register_count);
    if (s_frame_bytes + t_bytes > x_state.frame_limit)
        return ZVErrorThrowGeneric(ZVSTR(kZVScriptRecursionReason));
    if (p_handler->decoded == nullptr && !Decode(t_module, p_handler))
        return false;
    Frame *t_frame = x_state.spare;
    if (t_frame != nullptr && t_frame->register_capacity >= p_handler->register_count)
        x_state.spare = t_frame->caller;
    else
    {
        t_frame = nullptr;
        if (!ZVMemoryNew(t_frame))
            return false;
        t_frame->register_capacity = p_handler->register_count < 8 ? 8 : p_handler->register_count;
        if (!ZVMemoryNewArray(t_frame->register_capacity, t_frame->registers))
        {
            ZVMemoryDelete(t_frame);
            return false;
        }
    }
    t_frame->caller = nullptr;
    t_frame->argument_map = nullptr;
    t_frame->instance = p_instance;
    t_frame->module = t_module;
    t_frame->handler = p_handler;
    t_frame->decoded = p_handler->decoded;
    t_frame->type = reinterpret_cast<ZVScriptHandlerType *>(t_module->types[p_handler->type]);
    t_frame->register_count = p_handler->register_count;
    t_frame->result_register = kNoRegister;
    t_frame->return_address = kNoRegister;
    t_frame->resume = nullptr;
    s_frame_bytes += t_bytes;
    r_frame = t_frame;
    return true;
}

ZVScriptInstanceRef SharedInstance(ZVScriptModuleRef p_module, ZVScriptInstanceRef p_fallback)
{
    return p_module->shared_instance != nullptr ? p_module->shared_instance : p_fallback;
}

// Gives a parameter register its converted argument (whose reference is taken); a scalar is kept unboxed as
// well, with its box, as the outermost call keeps its arguments.
void SetArgument(Frame *p_frame, uint32_t p_register, ZVValueRef p_converted)
{
    SetValueAndScalar(p_frame->registers[p_register], p_frame->decoded->register_scalars[p_register], p_converted);
}

// Pushes the callee's frame and continues at its start.
bool EnterHandler(State &x_state, ZVScriptInstanceRef p_instance, ZVScriptHandlerDefinition *p_handler,
                  uint32_t p_result, const uint32_t *p_arguments, uint32_t p_count)
{
    Frame *t_caller = x_state.frame;
    ZVScriptModuleRef t_module = p_instance->module;
    ZVScriptHandlerType *t_type = reinterpret_cast<ZVScriptHandlerType *>(t_module->types[p_handler->type]);
    if (p_count != t_type->parameter_count)
    {
        ZVScriptThrowError(kZVScriptErrorWrongNumberOfArguments, "module", t_module->name, "handler",
                           ZVScriptGetDefinitionName(t_module, reinterpret_cast<ZVScriptDefinition *>(p_handler)),
                           nullptr);
        return Fail(x_state);
    }
    Frame *t_frame = nullptr;
    if (!NewFrame(x_state, p_instance, p_handler, t_frame))
        return Fail(x_state);
    t_frame->caller = t_caller;
    t_frame->return_address = x_state.next_address;
    t_frame->result_register = p_result;
    ZVScriptSetCurrentModule(t_module);
    for (uint32_t i = 0; i < p_count; i++)
    {
        if (t_type->parameters[i].mode == 1)
            continue;
        ZVTypeInfoRef t_param_type = t_frame->decoded->register_types[i];
        ZVTypeInfoRef t_param_scalar = t_frame->decoded->register_scalars[i];
        ZVScriptRegister &t_source = t_caller->registers[p_arguments[i]];
        // A scalar passes unboxed to a parameter of its own scalar or an untyped one, and to one of another
        // scalar when it converts plainly.
        if (t_source.scalar != nullptr && (t_source.scalar == t_param_scalar || t_param_type == nullptr))
        {
            ZVScriptRegisterSetScalar(t_frame->registers[i], t_source.scalar, t_source.bits);
            continue;
        }
        uint64_t t_bits = 0;
        if (t_source.scalar != nullptr && t_param_scalar != nullptr &&
            ConvertScalar(t_source.scalar, t_source.bits, t_param_scalar, t_bits))
        {
            ZVScriptRegisterSetScalar(t_frame->registers[i], t_param_scalar, t_bits);
            continue;
        }
        ZVValueRef t_value = nullptr;
        if (!ReadRegister(x_state, t_caller, p_arguments[i], t_value))
        {
            FreeFrame(x_state, t_frame);
            ZVScriptSetCurrentModule(t_caller->module);
            return false;
        }
        // A value of the very type (or for an untyped parameter) passes as it is, and a number for a
        // parameter of another scalar goes in converted, without a box, when it converts plainly.
        ZVTypeInfoRef t_value_type = ZVValueGetTypeInfo(t_value);
        if (t_param_type == nullptr || t_value_type == t_param_type)
        {
            SetArgument(t_frame, i, ZVValueRetain(t_value));
            continue;
        }
        if (t_param_scalar != nullptr && t_value_type == kZVNumberTypeInfo &&
            ZVScriptNumberBitsOf(static_cast<ZVNumberRef>(t_value), t_bits) &&
            ConvertScalar(kZVNumberTypeInfo, t_bits, t_param_scalar, t_bits))
        {
            ZVScriptRegisterSetScalar(t_frame->registers[i], t_param_scalar, t_bits);
            continue;
        }
        // Numbers never change, so the one converted last time for this argument converts to the same value.
        ZVScriptDecodedOperation *t_operation = x_state.operation;
        bool t_number = i < 4 && ZVValueGetTypeCode(t_value) == kZVValueTypeCodeNumber;
        if (t_number && t_operation->converted_from[i] == t_value && t_operation->converted_type[i] == t_param_type)
        {
            SetArgument(t_frame, i, ZVValueRetain(t_operation->converted[i]));
            continue;
        }
        bool t_conforms = false;
        ZVValueRef t_converted = nullptr;
        if (!ZVScriptConvertValue(t_value, t_param_type, t_conforms, t_converted) || !t_conforms)
        {
            if (!ZVErrorIsPending())
                ZVScriptThrowError(kZVScriptErrorArgumentValueType, "module", t_module->name, "handler",
                                   ZVScriptGetDefinitionName(t_module, reinterpret_cast<ZVScriptDefinition *>(p_handler)),
                                   "parameter", ZVScriptGetRegisterName(t_module, p_handler, i), "type", t_param_type,
                                   "value", t_value, nullptr);
            FreeFrame(x_state, t_frame);
            ZVScriptSetCurrentModule(t_caller->module);
            return Fail(x_state);
        }
        if (t_number)
        {
            ZVValueRelease(t_operation->converted_from[i]);
            ZVValueRelease(t_operation->converted[i]);
            t_operation->converted_from[i] = ZVValueRetain(t_value);
            t_operation->converted_type[i] = t_param_type;
            t_operation->converted[i] = ZVValueRetain(t_converted);
        }
        SetArgument(t_frame, i, t_converted);
        if (t_number)
        {
            t_operation->converted_scalar[i] = t_frame->registers[i].scalar;
            t_operation->converted_bits[i] = t_frame->registers[i].bits;
        }
    }
    if (t_frame->decoded->has_out_parameters)
    {
        if (!ZVMemoryNewArray(p_count, t_frame->argument_map))
        {
            FreeFrame(x_state, t_frame);
            return Fail(x_state);
        }
        for (uint32_t i = 0; i < p_count; i++)
            t_frame->argument_map[i] = p_arguments[i];
    }
    x_state.frame = t_frame;
    x_state.next_address = p_handler->start_address;
    return true;
}

// A call of a foreign handler straight from registers (ZVScriptCallQuickBuiltin, else
// ZVScriptCallBuiltinFromRegisters) and the assignment of what it gives; r_done false (and true returned)
// when the call takes neither path and nothing was done.
bool CallForeignFromRegisters(State &x_state, ZVScriptInstanceRef p_instance, ZVScriptHandlerType *p_type,
                              ZVScriptForeignHandlerDefinition *p_definition, uint32_t p_result,
                              const uint32_t *p_arguments, uint32_t p_count, bool &r_done)
{
    Frame *t_frame = x_state.frame;
    if (p_definition->bound_kind == kZVScriptBindingKindC)
    {
        ZVScriptRegister t_returned = {};
        if (!ZVScriptCallDirectFromRegisters(p_definition, t_frame->registers, p_arguments, p_count, t_returned,
                                             r_done))
            return Fail(x_state);
        if (r_done)
        {
            if (p_result != kNoRegister)
                return TakeRegister(x_state, t_frame, p_result, t_returned) || Fail(x_state);
            ZVValueRelease(t_returned.value);
            return true;
        }
    }
    {
        ZVScriptRegister t_outs[16];
        ZVScriptRegister t_returned = {};
        if (!ZVScriptCallQuickBuiltin(p_definition, t_frame->registers, p_arguments, p_count, t_outs, t_returned,
                                      r_done))
            return Fail(x_state);
        if (r_done)
        {
            bool t_success = true;
            if (p_result != kNoRegister)
                t_success = TakeRegister(x_state, t_frame, p_result, t_returned);
            else
                ZVValueRelease(t_returned.value);
            for (uint32_t i = 0; i < p_count; i++)
                if (p_type->parameters[i].mode == 1 || p_type->parameters[i].mode == 2)
                {
                    if (t_success)
                        t_success = TakeRegister(x_state, t_frame, p_arguments[i], t_outs[i]);
                    else
                        ZVValueRelease(t_outs[i].value);
                }
            return t_success || Fail(x_state);
        }
    }
    ZVScriptRegister *t_registers[16];
    ZVScriptRegister t_outs[16];
    ZVScriptRegister t_returned = {};
    for (uint32_t i = 0; i < p_count; i++)
    {
        t_registers[i] = &t_frame->registers[p_arguments[i]];
        t_outs[i].value = nullptr;
        t_outs[i].scalar = nullptr;
    }
    bool t_success = ZVScriptCallBuiltinFromRegisters(p_instance, p_definition, t_registers, p_count, t_returned,
                                                      t_outs, r_done);
    if (t_success && r_done)
    {
        if (p_result != kNoRegister)
            t_success = AssignFromRegister(x_state, t_frame, p_result, t_returned);
        for (uint32_t i = 0; t_success && i < p_count; i++)
            if (p_type->parameters[i].mode == 1 || p_type->parameters[i].mode == 2)
                t_success = AssignFromRegister(x_state, t_frame, p_arguments[i], t_outs[i]);
    }
    ZVScriptRegisterClear(t_returned);
    for (uint32_t i = 0; i < p_count; i++)
        ZVScriptRegisterClear(t_outs[i]);
    return t_success || Fail(x_state);
}

bool CallForeign(State &x_state, ZVScriptInstanceRef p_instance, ZVScriptForeignHandlerDefinition *p_definition,
                 uint32_t p_result, const uint32_t *p_arguments, uint32_t p_count)
{
    Frame *t_frame = x_state.frame;
    ZVScriptModuleRef t_module = p_instance->module;
    ZVScriptHandlerType *t_type = reinterpret_cast<ZVScriptHandlerType *>(t_module->types[p_definition->type]);
    if (p_count <= 16 && p_count == t_type->parameter_count)
    {
        bool t_done = false;
        if (!CallForeignFromRegisters(x_state, p_instance, t_type, p_definition, p_result, p_arguments, p_count,
                                      t_done))
            return false;
        if (t_done)
            return true;
    }
    ZVValueRef t_inline[16];
    ZVValueRef *t_values = t_inline;
    if (p_count > 16 && !ZVMemoryNewArray(p_count, t_values))
        return Fail(x_state);
    bool t_success = true;
    for (uint32_t i = 0; i < p_count; i++)
    {
        t_values[i] = nullptr;
        bool t_out = i < t_type->parameter_count && t_type->parameters[i].mode == 1;
        if (t_out || !t_success)
            continue;
        ZVValueRef t_value = nullptr;
        t_success = ReadRegister(x_state, t_frame, p_arguments[i], t_value);
        if (t_success)
            t_values[i] = ZVValueRetain(t_value);
    }
    ZVValueRef t_result = nullptr;
    if (t_success)
        t_success = ZVScriptCallForeignHandlerWithValues(p_instance, p_definition, t_values, p_count, t_result);
    if (t_success && p_result != kNoRegister)
        t_success = AssignRegister(x_state, t_frame, p_result, t_result ? t_result : kZVNull);
    for (uint32_t i = 0; t_success && i < p_count && i < t_type->parameter_count; i++)
        if (t_type->parameters[i].mode == 1 || t_type->parameters[i].mode == 2)
            t_success = AssignRegister(x_state, t_frame, p_arguments[i], t_values[i] ? t_values[i] : kZVNull);
    ZVValueRelease(t_result);
    for (uint32_t i = 0; i < p_count; i++)
        ZVValueRelease(t_values[i]);
    if (t_values != t_inline)
        ZVMemoryDeleteArray(t_values);
    if (!t_success)
        return Fail(x_state);
    return true;
}

// Chooses the handler of a group with the fewest conversions; ties and no candidate fail.
bool ResolveGroup(State &x_state, ZVScriptModuleRef p_module, ZVScriptGroupDefinition *p_group,
                  const uint32_t *p_arguments, uint32_t p_count, ZVScriptModuleRef &r_module,
                  ZVScriptDefinition *&r_definition)
{
    Frame *t_frame = x_state.frame;
    uint32_t t_best_cost = 0xFFFFFFFFu;
    bool t_tied = false;
    r_definition = nullptr;
    for (uint32_t h = 0; h < p_group->handler_count; h++)
    {
        ZVScriptModuleRef t_module = p_module;
        ZVScriptDefinition *t_definition = p_module->definitions[p_group->handlers[h]];
        ZVScriptResolveDefinition(t_module, t_definition);
        ZVScriptHandlerType *t_type = ZVScriptGetHandlerTypeOfDefinition(t_module, t_definition);
        if (t_type == nullptr || t_type->parameter_count != p_count)
            continue;
        uint32_t t_cost = 0;
        bool t_ok = true;
        for (uint32_t i = 0; t_ok && i < p_count; i++)
        {
            if (t_type->parameters[i].mode == 1)
                continue;
            if (!CheckAssigned(x_state, t_frame, p_arguments[i]))
                return false;
            ZVTypeInfoRef t_param = TypeOf(t_module, t_type->parameters[i].type);
            ZVTypeInfoRef t_value_type = ZVScriptRegisterGetType(t_frame->registers[p_arguments[i]]);
            if (t_value_type == t_param)
                continue;
            if (!ZVTypeInfoConforms(t_value_type, t_param))
            {
                ZVErrorReset();
                t_ok = false;
            }
            else
                t_cost++;
        }
        if (!t_ok)
            continue;
        if (t_cost < t_best_cost)
        {
            t_best_cost = t_cost;
            t_tied = false;
            r_module = t_module;
            r_definition = t_definition;
        }
        else if (t_cost == t_best_cost)
            t_tied = true;
    }
    if (r_definition != nullptr && !t_tied)
        return true;
    ZVStringRef t_handlers = nullptr;
    ZVStringRef t_types = nullptr;
    if (ZVStringCreateMutable(0, t_handlers) && ZVStringCreateMutable(0, t_types))
    {
        for (uint32_t h = 0; h < p_group->handler_count; h++)
            ZVStringAppendFormat(t_handlers, h == 0 ? "%@" : ",%@",
                                 ZVScriptGetDefinitionName(p_module, p_module->definitions[p_group->handlers[h]]));
        for (uint32_t i = 0; i < p_count; i++)
        {
            ZVScriptRegister &t_register = t_frame->registers[p_arguments[i]];
            ZVTypeInfoRef t_value_type =
                ZVScriptRegisterIsAssigned(t_register) ? ZVScriptRegisterGetType(t_register) : ZVValueGetTypeInfo(kZVNull);
            ZVStringRef t_description = nullptr;
            if (ZVValueCopyDescription(t_value_type, t_description))
            {
                ZVStringAppendFormat(t_types, i == 0 ? "%@" : ",%@", t_description);
                ZVValueRelease(t_description);
            }
        }
        ZVScriptThrowError(kZVScriptErrorNoMatchingHandler, "handlers", t_handlers, "types", t_types, nullptr);
    }
    ZVValueRelease(t_handlers);
    ZVValueRelease(t_types);
    return Fail(x_state);
}

// The arithmetic shims of the standard modules that the interpreter does itself: on unboxed integers, and on
// numbers read straight from their boxes. Each gives exactly what its shim gives; a case the shim would treat
// otherwise (an argument of another kind, an overflow, a value that needs converting) takes the shim's path.
enum InlineKind : uint8_t
{
    kInlineUnknown = 0,
    kInlineNone,
    kInlineIntegerPlus,
    kInlineIntegerMinus,
    kInlineIntegerTimes,
    kInlineIntegerLess,
    kInlineIntegerEqual,
    kInlineNumberPlus,
    kInlineNumberMinus,
    kInlineNumberTimes,
    kInlineNumberLess,
    kInlineNumberGreater,
    kInlineNumberEqual,
};

struct InlineShim
{
    const char *handler;
    uint8_t kind;
};

// The handlers of com.quorvane.arithmetic done inline, sorted by name; each takes two in parameters and one
// out parameter, and returns nothing.
const InlineShim kInlineShims[] = {
    {"IntegerIsEqualToInteger", kInlineIntegerEqual},   {"IntegerIsLessThanInteger", kInlineIntegerLess},
    {"IntegerMinusInteger", kInlineIntegerMinus},       {"IntegerPlusInteger", kInlineIntegerPlus},
    {"IntegerTimesInteger", kInlineIntegerTimes},       {"NumberIsEqualToNumber", kInlineNumberEqual},
    {"NumberIsGreaterThanNumber", kInlineNumberGreater}, {"NumberIsLessThanNumber", kInlineNumberLess},
    {"NumberMinusNumber", kInlineNumberMinus},          {"NumberPlusNumber", kInlineNumberPlus},
    {"NumberTimesNumber", kInlineNumberTimes},
};

// Which inline kind a resolved invoke target is; unknown while its shim is not yet bound (the first call
// binds it on the usual path).
uint8_t InlineKindOf(ZVScriptModuleRef p_module, ZVScriptDefinition *p_definition)
{
    if (p_definition->kind != kZVScriptDefinitionKindForeignHandler)
        return kInlineNone;
    ZVScriptForeignHandlerDefinition *t_foreign = reinterpret_cast<ZVScriptForeignHandlerDefinition *>(p_definition);
    if (t_foreign->plan == nullptr)
        return kInlineUnknown;
    // Only the engine's own module binds these names to the shims they name.
    if (t_foreign->bound_kind != kZVScriptBindingKindBuiltin || p_module->builtins == nullptr ||
        !ZVNameIsEqualTo(p_module->name, ZVNAME("com.quorvane.arithmetic"), kZVStringOptionExact))
        return kInlineNone;
    ZVNameRef t_name = ZVScriptGetDefinitionName(p_module, p_definition);
    ZVScriptHandlerType *t_type = ZVScriptGetHandlerTypeOfDefinition(p_module, p_definition);
    if (t_name == nullptr || t_type == nullptr || t_type->parameter_count != 3)
        return kInlineNone;
    for (const InlineShim &t_shim : kInlineShims)
        if (ZVNameIsEqualTo(t_name, ZVNAME(t_shim.handler), kZVStringOptionExact))
            return t_shim.kind;
    return kInlineNone;
}

// The 32-bit integer an in argument passes to an Integer parameter, when it is plainly one: an unboxed
// integer, a foreign value of a name for the type (the same data), or a number holding an integer (which
// converts to itself).
inline bool InlineInteger(const ZVScriptRegister &p_register, int32_t &r_value)
{
    if (p_register.scalar == kZVSInt32TypeInfo)
    {
        r_value = int32_t(uint32_t(p_register.bits));
        return true;
    }
    if (p_register.scalar == kZVNumberTypeInfo)
    {
        if (!ZVScriptNumberBitsAreInteger(p_register.bits))
            return false;
        r_value = int32_t(uint32_t(p_register.bits));
        return true;
    }
    ZVValueRef t_value = p_register.value;
    if (p_register.scalar != nullptr || t_value == nullptr)
        return false;
    ZVValueTypeCode t_code = ZVValueGetTypeCode(t_value);
    if (t_code == kZVValueTypeCodeNumber)
    {
        ZVNumberRef t_number = static_cast<ZVNumberRef>(t_value);
        if (!ZVNumberIsInteger(t_number))
            return false;
        r_value = ZVNumberFetchAsInteger(t_number);
        return true;
    }
    if (t_code != kZVValueTypeCodeForeignValue ||
        ZVForeignTypeInfoGetDescriptor(ZVValueGetTypeInfo(t_value)) != ZVForeignTypeInfoGetDescriptor(kZVSInt32TypeInfo))
        return false;
    memcpy(&r_value, ZVForeignValueGetContentsPtr(static_cast<ZVForeignValueRef>(t_value)), sizeof r_value);
    return true;
}

// InlineInteger through the operation's held values.
inline bool HeldInteger(ZVScriptDecodedOperation *x_operation, uint32_t p_slot, const ZVScriptRegister &p_register,
                        int32_t &r_value)
{
    if (p_register.scalar == kZVSInt32TypeInfo)
    {
        r_value = int32_t(uint32_t(p_register.bits));
        return true;
    }
    if (p_register.scalar == nullptr && p_register.value != nullptr && p_register.value == x_operation->held[p_slot])
    {
        r_value = x_operation->held_integers[p_slot];
        return true;
    }
    if (!InlineInteger(p_register, r_value))
        return false;
    if (p_register.value != nullptr)
    {
        ZVValueRelease(x_operation->held[p_slot]);
        x_operation->held[p_slot] = ZVValueRetain(p_register.value);
        x_operation->held_integers[p_slot] = r_value;
    }
    return true;
}

// The number an in argument lends to a Number parameter, as a real and whether it is an integer: only a
// Number, unboxed or boxed, passes as it is.
inline bool InlineNumber(const ZVScriptRegister &p_register, double &r_value, bool &r_integer)
{
    if (p_register.scalar == kZVNumberTypeInfo)
    {
        r_integer = ZVScriptNumberBitsAreInteger(p_register.bits);
        r_value = ZVScriptNumberBitsAsReal(p_register.bits);
        return true;
    }
    if (p_register.scalar != nullptr || p_register.value == nullptr ||
        ZVValueGetTypeCode(p_register.value) != kZVValueTypeCodeNumber)
        return false;
    ZVNumberRef t_number = static_cast<ZVNumberRef>(p_register.value);
    r_integer = ZVNumberIsInteger(t_number);
    r_value = ZVNumberFetchAsReal(t_number);
    return true;
}

// Runs an inline kind; r_done false (and true returned) when the arguments are not plainly of their types or
// the result is not the plain one, and nothing was done. Results are assigned as a shim's would be: the
// result register takes nothing, then the out register takes the result.
inline bool RunInline(State &x_state, uint8_t p_kind, uint32_t p_result, const uint32_t *p_arguments, bool &r_done)
{
    Frame *t_frame = x_state.frame;
    ZVScriptRegister *t_registers = t_frame->registers;
    ZVScriptRegister t_out = {};
    r_done = false;
    if (p_kind <= kInlineIntegerEqual)
    {
        int32_t t_left, t_right, t_value = 0;
        if (!HeldInteger(x_state.operation, 0, t_registers[p_arguments[0]], t_left) ||
            !HeldInteger(x_state.operation, 1, t_registers[p_arguments[1]], t_right))
            return true;
        bool t_truth = false;
        switch (p_kind)
        {
        case kInlineIntegerPlus:
            if (__builtin_add_overflow(t_left, t_right, &t_value))
                return true;
            break;
        case kInlineIntegerMinus:
            if (__builtin_sub_overflow(t_left, t_right, &t_value))
                return true;
            break;
        case kInlineIntegerTimes:
            if (__builtin_mul_overflow(t_left, t_right, &t_value))
                return true;
            break;
        case kInlineIntegerLess:
            t_truth = t_left < t_right;
            break;
        default:
            t_truth = t_left == t_right;
            break;
        }
        if (p_kind >= kInlineIntegerLess)
        {
            t_out.scalar = kZVCBoolTypeInfo;
            t_out.bits = t_truth ? 1 : 0;
        }
        else
        {
            t_out.scalar = kZVSInt32TypeInfo;
            t_out.bits = uint32_t(t_value);
        }
    }
    else
    {
        double t_a, t_b;
        bool t_left_integer, t_right_integer;
        if (!InlineNumber(t_registers[p_arguments[0]], t_a, t_left_integer) ||
            !InlineNumber(t_registers[p_arguments[1]], t_b, t_right_integer))
            return true;
        // A boxed argument (a constant, most often) is held with its bits, for the quick loop to read.
        for (uint32_t i = 0; i < 2; i++)
        {
            const ZVScriptRegister &t_register = t_registers[p_arguments[i]];
            ZVScriptDecodedOperation *t_operation = x_state.operation;
            uint64_t t_bits = 0;
            if (t_register.scalar == nullptr && t_register.value != t_operation->held[i] &&
                ZVScriptNumberBitsOf(static_cast<ZVNumberRef>(t_register.value), t_bits))
            {
                ZVValueRelease(t_operation->held[i]);
                t_operation->held[i] = ZVValueRetain(t_register.value);
                t_operation->held_bits[i] = t_bits;
            }
        }
        if (p_kind >= kInlineNumberLess)
        {
            bool t_truth = p_kind == kInlineNumberLess ? t_a < t_b : p_kind == kInlineNumberGreater ? t_a > t_b : t_a == t_b;
            t_out.scalar = kZVCBoolTypeInfo;
            t_out.bits = t_truth ? 1 : 0;
        }
        else
        {
            double t_value = p_kind == kInlineNumberPlus ? t_a + t_b : p_kind == kInlineNumberMinus ? t_a - t_b : t_a * t_b;
            // A number keeps its integer nature while the result fits; otherwise it becomes real. It stays
            // unboxed unless it is the one real that cannot.
            bool t_integers = t_left_integer && t_right_integer;
            t_out.scalar = kZVNumberTypeInfo;
            if (t_integers && t_value >= INT32_MIN && t_value <= INT32_MAX && t_value == std::floor(t_value))
                t_out.bits = ZVScriptNumberBitsOfInteger(int32_t(t_value));
            else if (!ZVScriptNumberBitsOfReal(t_value, t_out.bits))
            {
                ZVNumberRef t_number = nullptr;
                if (!ZVNumberCreateWithReal(t_value, t_number))
                {
                    ZVErrorReset();
                    return true;
                }
                t_out.scalar = nullptr;
                t_out.value = t_number;
            }
        }
    }
    r_done = true;
    ZVScriptDecodedHandler *t_decoded = t_frame->decoded;
    bool t_success = true;
    // The result register takes nothing; an untyped one that holds it already is left as it is.
    if (p_result != kNoRegister &&
        (t_decoded->register_types[p_result] != nullptr || t_registers[p_result].value != kZVNull ||
         t_registers[p_result].scalar != nullptr))
    {
        ZVScriptRegister t_nothing = {};
        t_nothing.value = ZVValueRetain(kZVNull);
        t_success = TakeRegister(x_state, t_frame, p_result, t_nothing);
    }
    uint32_t t_target = p_arguments[2];
    if (!t_success)
        ZVValueRelease(t_out.value);
    else if (t_out.scalar != nullptr &&
             (t_decoded->register_types[t_target] == nullptr || t_decoded->register_scalars[t_target] == t_out.scalar))
        ZVScriptRegisterSetScalar(t_registers[t_target], t_out.scalar, t_out.bits);
    else
        t_success = TakeRegister(x_state, t_frame, t_target, t_out);
    return t_success || Fail(x_state);
}

bool CheckAbort(State &x_state)
{
    if (--s_abort_countdown != 0)
        return true;
    s_abort_countdown = kAbortCheckInterval;
    if (!ZVScriptAbortRequested())
        return true;
    ZVErrorThrowGeneric(ZVSTR(kZVScriptAbortedReason));
    return Fail(x_state);
}

// p_target_module and p_target are the definition as linking resolved it.
bool Invoke(State &x_state, ZVScriptModuleRef p_module, ZVScriptInstanceRef p_instance,
            ZVScriptModuleRef p_target_module, ZVScriptDefinition *p_target, uint32_t p_result,
            const uint32_t *p_arguments, uint32_t p_count)
{
    if (!CheckAbort(x_state))
        return false;
    ZVScriptModuleRef t_module = p_target_module;
    ZVScriptDefinition *t_definition = p_target;
    if (t_definition->kind == kZVScriptDefinitionKindGroup &&
        !ResolveGroup(x_state, t_module, reinterpret_cast<ZVScriptGroupDefinition *>(t_definition), p_arguments,
                      p_count, t_module, t_definition))
        return false;
    ZVScriptInstanceRef t_instance = t_module == p_module ? p_instance : SharedInstance(t_module, nullptr);
    if (t_instance == nullptr)
    {
        ZVErrorThrowGeneric(ZVSTR("module has no instance"));
        return Fail(x_state);
    }
    if (t_definition->kind == kZVScriptDefinitionKindForeignHandler)
        return CallForeign(x_state, t_instance, reinterpret_cast<ZVScriptForeignHandlerDefinition *>(t_definition),
                           p_result, p_arguments, p_count);
    return EnterHandler(x_state, t_instance, reinterpret_cast<ZVScriptHandlerDefinition *>(t_definition), p_result,
                        p_arguments, p_count);
}

bool InvokeIndirect(State &x_state)
{
    Frame *t_frame = x_state.frame;
    ZVValueRef t_value = nullptr;
    if (!ReadRegister(x_state, t_frame, x_state.operands[0], t_value))
        return false;
    if (ZVValueGetTypeCode(t_value) != kZVValueTypeCodeHandler)
    {
        ZVScriptThrowError(kZVScriptErrorNotAHandlerValue, "value", t_value, nullptr);
        return Fail(x_state);
    }
    ZVHandlerRef t_handler = static_cast<ZVHandlerRef>(t_value);
    uint32_t t_result = x_state.operands[1];
    const uint32_t *t_arguments = x_state.operands + 2;
    uint32_t t_count = x_state.count - 2;
    ZVScriptInstanceRef t_instance = nullptr;
    ZVScriptDefinition *t_definition = nullptr;
    if (ZVScriptGetInstanceAndDefinitionOfHandlerValue(t_handler, t_instance, t_definition))
    {
        if (!CheckAbort(x_state))
            return false;
        if (t_definition->kind == kZVScriptDefinitionKindForeignHandler)
            return CallForeign(x_state, t_instance,
                               reinterpret_cast<ZVScriptForeignHandlerDefinition *>(t_definition), t_result,
                               t_arguments, t_count);
        return EnterHandler(x_state, t_instance, reinterpret_cast<ZVScriptHandlerDefinition *>(t_definition),
                            t_result, t_arguments, t_count);
    }
    // A handler value of another kind is called through the foundation.
    ZVValueRef t_values[kZVScriptMaxOperands];
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVValueRef t_argument = nullptr;
        if (!ReadRegister(x_state, t_frame, t_arguments[i], t_argument))
        {
            for (uint32_t j = 0; j < i; j++)
                ZVValueRelease(t_values[j]);
            return false;
        }
        t_values[i] = ZVValueRetain(t_argument);
    }
    ZVValueRef t_returned = nullptr;
    bool t_success = ZVHandlerInvoke(t_handler, t_values, t_count, t_returned);
    ZVTypeInfoRef t_type = ZVValueGetTypeInfo(t_handler);
    for (uint32_t i = 0; t_success && i < t_count; i++)
        if (i < ZVHandlerTypeInfoGetParameterCount(t_type) &&
            ZVHandlerTypeInfoGetParameterMode(t_type, i) != kZVHandlerTypeFieldModeIn)
            t_success = AssignRegister(x_state, t_frame, t_arguments[i], t_values[i] ? t_values[i] : kZVNull);
    if (t_success)
        t_success = AssignRegister(x_state, t_frame, t_result, t_returned ? t_returned : kZVNull);
    ZVValueRelease(t_returned);
    for (uint32_t i = 0; i < t_count; i++)
        ZVValueRelease(t_values[i]);
    if (!t_success)
        return Fail(x_state);
    return true;
}

bool Fetch(State &x_state)
{
    Frame *t_frame = x_state.frame;
    ZVScriptModuleRef t_module = t_frame->module;
    ZVScriptDefinition *t_definition = t_module->definitions[x_state.operands[1]];
    ZVScriptResolveDefinition(t_module, t_definition);
    ZVScriptInstanceRef t_instance = t_module == t_frame->module ? t_frame->instance : SharedInstance(t_module, nullptr);
    ZVValueRef t_value = nullptr;
    switch (t_definition->kind)
    {
    case kZVScriptDefinitionKindConstant:
        t_value = t_module->values[reinterpret_cast<ZVScriptConstantDefinition *>(t_definition)->value];
        break;
    case kZVScriptDefinitionKindVariable:
    {
        ZVScriptVariableDefinition *t_variable = reinterpret_cast<ZVScriptVariableDefinition *>(t_definition);
        t_value = t_instance != nullptr ? t_instance->slots[t_variable->slot_index] : nullptr;
        if (t_value == nullptr)
        {
            ZVScriptThrowError(kZVScriptErrorVariableUsedBeforeAssigned, "module", t_module->name, "variable",
                               ZVScriptGetDefinitionName(t_module, t_definition), nullptr);
            return Fail(x_state);
        }
        break;
    }
    case kZVScriptDefinitionKindHandler:
    {
        ZVHandlerRef t_handler = nullptr;
        if (t_instance == nullptr || !ZVScriptGetHandlerValueOfInstance(t_instance, t_definition, t_handler))
            return Fail(x_state);
        t_value = t_handler;
        break;
    }
    case kZVScriptDefinitionKindForeignHandler:
    {
        bool t_available = false;
        if (t_instance == nullptr ||
            !ZVScriptBindForeignHandler(t_instance, reinterpret_cast<ZVScriptForeignHandlerDefinition *>(t_definition),
                                        &t_available))
            return Fail(x_state);
        if (!t_available)
        {
            t_value = kZVNull;
            break;
        }
        ZVHandlerRef t_handler = nullptr;
        if (!ZVScriptGetHandlerValueOfInstance(t_instance, t_definition, t_handler))
            return Fail(x_state);
        t_value = t_handler;
        break;
    }
    default:
        ZVErrorThrowGeneric(ZVSTR("fetch of a definition that holds no value"));
        return Fail(x_state);
    }
    return AssignRegister(x_state, t_frame, x_state.operands[0], t_value);
}

bool Store(State &x_state)
{
    Frame *t_frame = x_state.frame;
    ZVValueRef t_value = nullptr;
    if (!ReadRegister(x_state, t_frame, x_state.operands[0], t_value))
        return false;
    ZVScriptModuleRef t_module = t_frame->module;
    ZVScriptDefinition *t_definition = t_module->definitions[x_state.operands[1]];
    ZVScriptResolveDefinition(t_module, t_definition);
    ZVScriptInstanceRef t_instance = t_module == t_frame->module ? t_frame->instance : SharedInstance(t_module, nullptr);
    if (t_definition->kind != kZVScriptDefinitionKindVariable || t_instance == nullptr)
    {
        ZVErrorThrowGeneric(ZVSTR("store into a definition that is not a variable"));
        return Fail(x_state);
    }
    ZVScriptVariableDefinition *t_variable = reinterpret_cast<ZVScriptVariableDefinition *>(t_definition);
    ZVTypeInfoRef t_type = TypeOf(t_module, t_variable->type);
    bool t_conforms = false;
    ZVValueRef t_converted = nullptr;
    if (!ZVScriptConvertValue(t_value, t_type, t_conforms, t_converted))
        return Fail(x_state);
    if (!t_conforms)
    {
        ZVScriptThrowError(kZVScriptErrorVariableValueType, "module", t_module->name, "variable",
                           ZVScriptGetDefinitionName(t_module, t_definition), "type", t_type, "value", t_value,
                           nullptr);
        return Fail(x_state);
    }
    Replace(t_instance->slots[t_variable->slot_index], t_converted);
    return true;
}

bool Condition(State &x_state, bool &r_truth)
{
    ZVScriptRegister &t_register = x_state.frame->registers[x_state.operands[0]];
    if (t_register.scalar == kZVBoolTypeInfo || t_register.scalar == kZVCBoolTypeInfo)
    {
        r_truth = uint8_t(t_register.bits) != 0;
        return true;
    }
    ZVValueRef t_value = nullptr;
    if (!ReadRegister(x_state, x_state.frame, x_state.operands[0], t_value))
        return false;
    if (t_value == kZVTrue || t_value == kZVFalse)
    {
        r_truth = t_value == kZVTrue;
        return true;
    }
    if (ZVValueGetTypeCode(t_value) == kZVValueTypeCodeForeignValue)
    {
        // A value of a type derived from or named for a boolean (CBool as a module declares it) is one byte
        // of truth as well: what counts is its layout, one boolean.
        const ZVForeignTypeDescriptor *t_descriptor = ZVForeignTypeInfoGetDescriptor(ZVValueGetTypeInfo(t_value));
        if (t_descriptor != nullptr && t_descriptor->layout_count == 1 &&
            t_descriptor->layout[0] == kZVForeignPrimitiveTypeBool)
        {
            r_truth = *static_cast<uint8_t *>(ZVForeignValueGetContentsPtr(static_cast<ZVForeignValueRef>(t_value))) != 0;
            return true;
        }
    }
    ZVScriptThrowError(kZVScriptErrorNotABooleanValue, "value", t_value, nullptr);
    return Fail(x_state);
}

bool Return(State &x_state)
{
    Frame *t_frame = x_state.frame;
    bool t_outermost = t_frame->caller == nullptr;
    if (x_state.count == 1 && !CheckAssigned(x_state, t_frame, x_state.operands[0]))
        return false;
    if (t_frame->argument_map != nullptr || (t_outermost && x_state.argument_count > 0))
        for (uint32_t i = 0; i < t_frame->type->parameter_count; i++)
        {
            uint32_t t_mode = t_frame->type->parameters[i].mode;
            if ((t_mode == 1 || t_mode == 2) && !ZVScriptRegisterIsAssigned(t_frame->registers[i]))
                return CheckAssigned(x_state, t_frame, i);
        }
    ZVTypeInfoRef t_return_type = TypeOf(t_frame->module, t_frame->type->return_type);
    // A scalar of the declared type goes back to the caller unboxed.
    if (!t_outermost && x_state.count == 1 && t_frame->argument_map == nullptr)
    {
        ZVScriptRegister &t_register = t_frame->registers[x_state.operands[0]];
        ZVTypeInfoRef t_return_scalar = t_frame->decoded->return_scalar;
        ZVScriptRegister t_converted = {};
        if (t_register.scalar != nullptr && t_return_scalar != nullptr &&
            (t_register.scalar == t_return_scalar ||
             ConvertScalar(t_register.scalar, t_register.bits, t_return_scalar, t_converted.bits)))
        {
            if (t_register.scalar == t_return_scalar)
                t_converted.bits = t_register.bits;
            t_converted.scalar = t_return_scalar;
            Frame *t_caller = t_frame->caller;
            x_state.frame = t_caller;
            ZVScriptSetCurrentModule(t_caller->module);
            x_state.next_address = t_frame->return_address;
            bool t_success = AssignFromRegister(x_state, t_caller, t_frame->result_register, t_converted);
            // A box made of it on the way is the caller's register's own now.
            ZVValueRelease(t_converted.value);
            FreeFrame(x_state, t_frame);
            return t_success;
        }
    }
    ZVValueRef t_result = kZVNull;
    if (x_state.count == 1 && !ReadRegister(x_state, t_frame, x_state.operands[0], t_result))
        return false;
    // A value of the declared type, or of a type whose values converted to it as themselves, goes back as it is.
    ZVTypeInfoRef t_result_type = ZVValueGetTypeInfo(t_result);
    if (!t_outermost && t_frame->argument_map == nullptr && t_return_type != nullptr &&
        (t_result_type == t_return_type || t_result_type == t_frame->decoded->return_passing))
    {
        Frame *t_caller = t_frame->caller;
        x_state.frame = t_caller;
        ZVScriptSetCurrentModule(t_caller->module);
        x_state.next_address = t_frame->return_address;
        bool t_success = AssignRegister(x_state, t_caller, t_frame->result_register, t_result);
        FreeFrame(x_state, t_frame);
        return t_success;
    }
    bool t_conforms = false;
    ZVValueRef t_converted = nullptr;
    if (!ZVScriptConvertValue(t_result, t_return_type, t_conforms, t_converted))
        return Fail(x_state);
    if (!t_conforms)
    {
        ZVScriptThrowError(kZVScriptErrorReturnValueType, "module", t_frame->module->name, "handler",
                           HandlerName(t_frame), "type", t_return_type, "value", t_result, nullptr);
        return Fail(x_state);
    }
    if (t_converted == t_result && t_result_type != t_frame->decoded->return_passing)
    {
        ZVValueRelease(t_frame->decoded->return_passing);
        t_frame->decoded->return_passing = static_cast<ZVTypeInfoRef>(ZVValueRetain(t_result_type));
    }
    Frame *t_caller = t_frame->caller;
    if (t_outermost)
    {
        if (x_state.result != nullptr)
            *x_state.result = t_converted;
        else
            ZVValueRelease(t_converted);
        for (uint32_t i = 0; i < t_frame->type->parameter_count && i < x_state.argument_count; i++)
        {
            uint32_t t_mode = t_frame->type->parameters[i].mode;
            if (t_mode == 1 || t_mode == 2)
            {
                ZVValueRef t_value = nullptr;
                if (!ZVScriptRegisterGetValue(t_frame->registers[i], t_value))
                    return Fail(x_state);
                Replace(x_state.arguments[i], ZVValueRetain(t_value));
            }
        }
        x_state.frame = nullptr;
        FreeFrame(x_state, t_frame);
        return true;
    }
    x_state.frame = t_caller;
    ZVScriptSetCurrentModule(t_caller->module);
    bool t_success = AssignRegister(x_state, t_caller, t_frame->result_register, t_converted);
    ZVValueRelease(t_converted);
    for (uint32_t i = 0; t_success && t_frame->argument_map != nullptr && i < t_frame->type->parameter_count; i++)
    {
        uint32_t t_mode = t_frame->type->parameters[i].mode;
        if (t_mode == 1 || t_mode == 2)
            t_success = AssignFromRegister(x_state, t_caller, t_frame->argument_map[i], t_frame->registers[i]);
    }
    x_state.next_address = t_frame->return_address;
    // On failure the callee's frame is gone too; unwinding starts at the caller.
    FreeFrame(x_state, t_frame);
    return t_success;
}

bool Dispatch(State &x_state)
{
    Frame *t_frame = x_state.frame;
    const uint32_t *t_ops = x_state.operands;
    switch (x_state.opcode)
    {
    case kZVScriptOpcodeJump:
    {
        int32_t t_offset = ZVScriptDecodeJumpOffset(t_ops[0]);
        if (t_offset <= 0 && !CheckAbort(x_state))
            return false;
        x_state.next_address = uint32_t(int64_t(x_state.address) + t_offset);
        return true;
    }
    case kZVScriptOpcodeJumpIfFalse:
    case kZVScriptOpcodeJumpIfTrue:
    {
        bool t_truth = false;
        if (!Condition(x_state, t_truth))
            return false;
        if (t_truth == (x_state.opcode == kZVScriptOpcodeJumpIfTrue))
        {
            int32_t t_offset = ZVScriptDecodeJumpOffset(t_ops[1]);
            if (t_offset <= 0 && !CheckAbort(x_state))
                return false;
            x_state.next_address = uint32_t(int64_t(x_state.address) + t_offset);
        }
        return true;
    }
    case kZVScriptOpcodeAssignConstant:
        return AssignRegister(x_state, t_frame, t_ops[0], t_frame->module->values[t_ops[1]]);
    case kZVScriptOpcodeAssign:
    {
        ZVValueRef t_value = nullptr;
        return ReadRegister(x_state, t_frame, t_ops[1], t_value) && AssignRegister(x_state, t_frame, t_ops[0], t_value);
    }
    case kZVScriptOpcodeReturn:
        return Return(x_state);
    case kZVScriptOpcodeInvoke:
    {
        ZVScriptDecodedOperation *t_operation = x_state.operation;
        if (t_operation->target == nullptr)
        {
            ZVScriptModuleRef t_module = t_frame->module;
            ZVScriptDefinition *t_definition = t_module->definitions[t_ops[0]];
            ZVScriptResolveDefinition(t_module, t_definition);
            t_operation->target_module = t_module;
            t_operation->target = t_definition;
        }
        if (t_operation->inline_kind == kInlineUnknown && x_state.count == 5)
            t_operation->inline_kind = InlineKindOf(t_operation->target_module, t_operation->target);
        if (t_operation->inline_kind > kInlineNone)
        {
            if (!CheckAbort(x_state))
                return false;
            bool t_done = false;
            if (!RunInline(x_state, t_operation->inline_kind, t_ops[1], t_ops + 2, t_done))
                return false;
            if (t_done)
                return true;
            // The shim's own path; the abort check is not made twice for one call.
            s_abort_countdown++;
        }
        return Invoke(x_state, t_frame->module, t_frame->instance, t_operation->target_module, t_operation->target,
                      t_ops[1], t_ops + 2, x_state.count - 2);
    }
    case kZVScriptOpcodeInvokeIndirect:
        return InvokeIndirect(x_state);
    case kZVScriptOpcodeFetch:
        return Fetch(x_state);
    case kZVScriptOpcodeStore:
        return Store(x_state);
    case kZVScriptOpcodeAssignList:
    {
        ZVValueRef t_values[kZVScriptMaxOperands];
        uint32_t t_count = 0;
        bool t_success = true;
        for (uint32_t i = 1; t_success && i < x_state.count; i++)
        {
            ZVValueRef t_value = nullptr;
            t_success = ReadRegister(x_state, t_frame, t_ops[i], t_value) && ZVScriptBridgeValue(t_value, t_values[t_count]);
            if (t_success)
                t_count++;
        }
        ZVProperListRef t_list = nullptr;
        if (t_success)
            t_success = ZVProperListCreate(t_values, t_count, t_list);
        for (uint32_t i = 0; i < t_count; i++)
            ZVValueRelease(t_values[i]);
        if (t_success)
            t_success = AssignRegister(x_state, t_frame, t_ops[0], t_list);
        ZVValueRelease(t_list);
        return t_success || Fail(x_state);
    }
    case kZVScriptOpcodeAssignArray:
    {
        ZVArrayRef t_array = nullptr;
        if (!ZVArrayCreateMutable(t_array))
            return Fail(x_state);
        bool t_success = true;
        for (uint32_t i = 1; t_success && i + 1 < x_state.count; i += 2)
        {
            ZVValueRef t_key = nullptr;
            ZVValueRef t_value = nullptr;
            if (!ReadRegister(x_state, t_frame, t_ops[i], t_key))
            {
                t_success = false;
                break;
            }
            if (ZVValueGetTypeCode(t_key) != kZVValueTypeCodeString)
            {
                ZVScriptThrowError(kZVScriptErrorNotAStringValue, "value", t_key, nullptr);
                t_success = false;
                break;
            }
            ZVNameRef t_name = nullptr;
            ZVValueRef t_bridged = nullptr;
            t_success = ReadRegister(x_state, t_frame, t_ops[i + 1], t_value) &&
                        ZVNameCreate(static_cast<ZVStringRef>(t_key), t_name) &&
                        ZVScriptBridgeValue(t_value, t_bridged) &&
                        ZVArrayStoreValue(t_array, false, t_name, t_bridged);
            ZVValueRelease(t_name);
            ZVValueRelease(t_bridged);
        }
        ZVArrayRef t_copy = nullptr;
        if (t_success && ZVArrayCopyAndRelease(t_array, t_copy))
        {
            t_success = AssignRegister(x_state, t_frame, t_ops[0], t_copy);
            ZVValueRelease(t_copy);
            return t_success || Fail(x_state);
        }
        if (t_success)
            return Fail(x_state);
        ZVValueRelease(t_array);
        return Fail(x_state);
    }
    case kZVScriptOpcodeReset:
        for (uint32_t i = 0; i < x_state.count; i++)
        {
            ZVTypeInfoRef t_type = t_frame->decoded->register_types[t_ops[i]];
            ZVValueRef t_default = t_type != nullptr ? ZVTypeInfoGetDefault(t_type) : nullptr;
            // An untyped register, or one whose type has no default, becomes unassigned.
            if (t_default == nullptr)
                ZVScriptRegisterClear(t_frame->registers[t_ops[i]]);
            else
                ZVScriptRegisterSetValue(t_frame->registers[t_ops[i]], ZVValueRetain(t_default));
        }
        return true;
    default:
        ZVErrorThrowGeneric(ZVSTR("unknown operation"));
        return Fail(x_state);
    }
}

// The commonest operations in their plainest cases, run in one tight loop: a jump, a branch on an unboxed
// truth value, a constant assigned again to the register that already holds it, and an inline shim on
// unboxed (or held) arguments whose result and out registers take what it gives as it is; a comparison
// followed by a branch on its truth runs as one step. Anything else, and any case the shim would treat
// otherwise, leaves the loop before doing anything, for the general path (Dispatch) to run from the start.
// The abort countdown is taken by backward jumps and calls (Dispatch takes it for every invoke as well); the
// step that reaches zero (and asks the host) is left to Dispatch.
enum QuickKind : uint8_t
{
    // Not known until the general path has run the operation once.
    kQuickUnknown = 0,
    kQuickNone,
    kQuickJump,
    kQuickJumpIfFalse,
    kQuickJumpIfTrue,
    kQuickAssignConstant,
    // A Number constant into a register that may hold it unboxed: the constant is its box.
    kQuickAssignNumber,
    // One per inline kind, in the order of InlineKind.
    kQuickIntegerPlus,
    kQuickIntegerMinus,
    kQuickIntegerTimes,
    kQuickIntegerLess,
    kQuickIntegerEqual,
    kQuickNumberPlus,
    kQuickNumberMinus,
    kQuickNumberTimes,
    kQuickNumberLess,
    kQuickNumberGreater,
    kQuickNumberEqual,
    // A comparison whose next operation branches on the register it sets.
    kQuickIntegerCompareAndBranch,
    kQuickNumberCompareAndBranch,
    // A call of a handler of the same module whose parameters are all in ones, and a return of a value.
    kQuickCall,
    kQuickReturn,
    // A Number constant assigned to a register that holds it already, followed by an inline kind reading
    // that register: one step for both, going straight to the inline kind's code. One per inline quick kind
    // from kQuickIntegerPlus to kQuickNumberCompareAndBranch, in that order.
    kQuickConstantThenFirst,
    kQuickConstantThenLast = kQuickConstantThenFirst + (kQuickNumberCompareAndBranch - kQuickIntegerPlus),
    // A call of a foreign handler that may be made straight from registers (CallForeignFromRegisters).
    kQuickForeign,
    // The place past a handler's last operation: the handler ran to its end without returning.
    kQuickPastEnd,
    // A call of com.quorvane.list's PushSingleElementOnto and FetchElementOf, which the quick loop does
    // itself on their plainest arguments (see the list_push and list_fetch steps), and otherwise makes as
    // kQuickForeign does.
    kQuickListPush,
    kQuickListFetch,
    // The commonest steps of a loop in their leanest form, chosen once the flags they drop are known: a
    // literal added to a register (the literal's register elided, the result register unread, the literal
    // on the right) and an integer less-than branched on when false (the truth elided, the result register
    // unread). Any other case goes on as the step they stand for.
    kQuickLeanIntegerPlusConstant,
    kQuickLeanNumberPlusConstant,
    kQuickLeanIntegerLessBranch,
    // A Number constant into a register of another scalar it converts to plainly: the converted scalar
    // (converted_scalar[0], its bits held_bits[0]), made once.
    kQuickAssignScalar,
};

// Which list kind a resolved foreign target is, once its shim is bound; kQuickForeign otherwise.
uint8_t ListKindOf(ZVScriptModuleRef p_module, ZVScriptDefinition *p_definition)
{
    ZVScriptForeignHandlerDefinition *t_foreign = reinterpret_cast<ZVScriptForeignHandlerDefinition *>(p_definition);
    if (t_foreign->plan == nullptr || t_foreign->bound_kind != kZVScriptBindingKindBuiltin ||
        p_module->builtins == nullptr ||
        !ZVNameIsEqualTo(p_module->name, ZVNAME("com.quorvane.list"), kZVStringOptionExact))
        return kQuickForeign;
    ZVNameRef t_name = ZVScriptGetDefinitionName(p_module, p_definition);
    if (t_name == nullptr)
        return kQuickForeign;
    if (ZVNameIsEqualTo(t_name, ZVNAME("PushSingleElementOnto"), kZVStringOptionExact))
        return kQuickListPush;
    if (ZVNameIsEqualTo(t_name, ZVNAME("FetchElementOf"), kZVStringOptionExact))
        return kQuickListFetch;
    return kQuickForeign;
}

// The quick loop steps from one operation to the next without asking whether it was the last.
void MarkPastEnd(ZVScriptDecodedOperation *x_operation)
{
    x_operation->quick = kQuickPastEnd;
    x_operation->constant_side = 2;
}

enum PlainStep
{
    kPlainGeneral,
    kPlainFinished,
    // An operation failed; the error is pending and the state says where, as Dispatch leaves it.
    kPlainFailed,
};

// What a decoded operation runs as in the quick loop; an invoke is unknown until its inline kind is known.
uint8_t QuickKindOf(ZVScriptModuleRef p_module, ZVScriptDecodedHandler *p_decoded,
                    ZVScriptDecodedOperation *p_operation)
{
    const uint32_t *t_ops = p_operation->operands;
    switch (p_operation->opcode)
    {
    case kZVScriptOpcodeJump:
        return p_operation->jump != nullptr ? kQuickJump : kQuickNone;
    case kZVScriptOpcodeJumpIfFalse:
        return p_operation->jump != nullptr ? kQuickJumpIfFalse : kQuickNone;
    case kZVScriptOpcodeJumpIfTrue:
        return p_operation->jump != nullptr ? kQuickJumpIfTrue : kQuickNone;
    case kZVScriptOpcodeAssignConstant:
    {
        if (p_operation->count != 2 || t_ops[0] >= p_decoded->register_count || t_ops[1] >= p_module->value_count)
            return kQuickNone;
        ZVValueRef t_constant = p_module->values[t_ops[1]];
        uint32_t t_register = t_ops[0];
        if ((p_decoded->register_types[t_register] == nullptr ||
             p_decoded->register_scalars[t_register] == kZVNumberTypeInfo) &&
            ZVValueGetTypeCode(t_constant) == kZVValueTypeCodeNumber &&
            ZVScriptNumberBitsOf(static_cast<ZVNumberRef>(t_constant), p_operation->held_bits[0]))
            return kQuickAssignNumber;
        ZVTypeInfoRef t_scalar = p_decoded->register_scalars[t_register];
        uint64_t t_bits = 0;
        if (t_scalar != nullptr && p_decoded->register_types[t_register] != nullptr &&
            ZVValueGetTypeInfo(t_constant) == kZVNumberTypeInfo &&
            ZVScriptNumberBitsOf(static_cast<ZVNumberRef>(t_constant), t_bits) &&
            ConvertScalar(kZVNumberTypeInfo, t_bits, t_scalar, p_operation->held_bits[0]))
        {
            p_operation->converted_scalar[0] = t_scalar;
            return kQuickAssignScalar;
        }
        return kQuickAssignConstant;
    }
    case kZVScriptOpcodeReturn:
        return p_operation->count == 1 ? kQuickReturn : kQuickNone;
    case kZVScriptOpcodeInvoke:
    {
        uint8_t t_kind = p_operation->inline_kind;
        if (t_kind == kInlineUnknown && p_operation->count == 5)
            return kQuickUnknown;
        if ((t_kind == kInlineNone || p_operation->count != 5) && p_operation->target != nullptr &&
            p_operation->target_module == p_module &&
            p_operation->target->kind == kZVScriptDefinitionKindHandler && t_ops[1] < p_decoded->register_count)
        {
            ZVScriptHandlerDefinition *t_callee = reinterpret_cast<ZVScriptHandlerDefinition *>(p_operation->target);
            ZVScriptHandlerType *t_type = reinterpret_cast<ZVScriptHandlerType *>(p_module->types[t_callee->type]);
            if (t_callee->decoded == nullptr || t_callee->decoded->has_out_parameters ||
                t_type->parameter_count != p_operation->count - 2 || t_type->parameter_count > t_callee->register_count)
                return kQuickNone;
            return kQuickCall;
        }
        // A foreign handler of a module with an instance, as Invoke reaches it; its plan is made by the first
        // call, on the general path.
        if ((t_kind == kInlineNone || p_operation->count != 5) && p_operation->target != nullptr &&
            p_operation->target->kind == kZVScriptDefinitionKindForeignHandler &&
            (p_operation->target_module == p_module || p_operation->target_module->shared_instance != nullptr) &&
            (t_ops[1] < p_decoded->register_count || t_ops[1] == kNoRegister))
        {
            ZVScriptForeignHandlerDefinition *t_foreign =
                reinterpret_cast<ZVScriptForeignHandlerDefinition *>(p_operation->target);
            ZVScriptHandlerType *t_type =
                reinterpret_cast<ZVScriptHandlerType *>(p_operation->target_module->types[t_foreign->type]);
            uint32_t t_count = p_operation->count - 2;
            if (t_count > 16 || t_count != t_type->parameter_count)
                return kQuickNone;
            if (t_count == 3 && t_ops[4] < p_decoded->register_count && t_ops[2] < p_decoded->register_count &&
                t_ops[3] < p_decoded->register_count && t_ops[1] != kNoRegister &&
                p_decoded->register_types[t_ops[1]] == nullptr)
            {
                uint8_t t_list = ListKindOf(p_operation->target_module, p_operation->target);
                // A push onto the list an element is taken from is left to the shim.
                if (t_list == kQuickListPush && t_ops[2] != t_ops[4] && t_ops[3] != t_ops[4])
                    return kQuickListPush;
                if (t_list == kQuickListFetch)
                    return kQuickListFetch;
            }
            return kQuickForeign;
        }
        if (t_kind <= kInlineNone || p_operation->count != 5 || t_ops[1] >= p_decoded->register_count ||
            t_ops[4] >= p_decoded->register_count || p_decoded->register_types[t_ops[1]] != nullptr)
            return kQuickNone;
        // The out register must take the result unboxed, as it is.
        bool t_compare = t_kind == kInlineIntegerLess || t_kind == kInlineIntegerEqual || t_kind >= kInlineNumberLess;
        ZVTypeInfoRef t_out = t_compare ? kZVCBoolTypeInfo
                              : t_kind <= kInlineIntegerTimes ? kZVSInt32TypeInfo
                                                              : kZVNumberTypeInfo;
        uint32_t t_target = t_ops[4];
        if (p_decoded->register_types[t_target] != nullptr && p_decoded->register_scalars[t_target] != t_out)
            return kQuickNone;
        ZVScriptDecodedOperation *t_next = p_operation + 1;
        if (t_compare && t_next < p_decoded->operations + p_decoded->operation_count && t_next->jump != nullptr &&
            (t_next->opcode == kZVScriptOpcodeJumpIfFalse || t_next->opcode == kZVScriptOpcodeJumpIfTrue) &&
            t_next->operands[0] == t_target)
            return t_kind <= kInlineIntegerEqual ? kQuickIntegerCompareAndBranch : kQuickNumberCompareAndBranch;
        return uint8_t(kQuickIntegerPlus + (t_kind - kInlineIntegerPlus));
    }
    default:
        return kQuickNone;
    }
}

// Whether a constant assignment runs as one step with the inline kind after it (see kQuickConstantThenFirst):
// the inline kind reads the register as one of its in arguments, and neither gives it a value, so once
// the register holds the constant the assignment changes nothing.
void FuseConstant(ZVScriptDecodedHandler *p_decoded, ZVScriptDecodedOperation *p_operation)
{
    if (p_operation->quick != kQuickAssignNumber || p_operation + 1 >= p_decoded->operations + p_decoded->operation_count)
        return;
    ZVScriptDecodedOperation *t_next = p_operation + 1;
    if (t_next->quick < kQuickIntegerPlus || t_next->quick > kQuickNumberCompareAndBranch)
        return;
    uint32_t t_register = p_operation->operands[0];
    const uint32_t *t_ops = t_next->operands;
    if (t_ops[1] == t_register || t_ops[4] == t_register || (t_ops[2] != t_register && t_ops[3] != t_register))
        return;
    p_operation->quick = uint8_t(kQuickConstantThenFirst + (t_next->quick - kQuickIntegerPlus));
    uint64_t t_bits = p_operation->held_bits[0];
    bool t_integer_kind = t_next->quick <= kQuickIntegerEqual || t_next->quick == kQuickIntegerCompareAndBranch;
    p_operation->constant_is_integer = ZVScriptNumberBitsAreInteger(t_bits);
    p_operation->constant_integer = int32_t(uint32_t(t_bits));
    p_operation->constant_real = ZVScriptNumberBitsAsReal(t_bits);
    if ((t_ops[2] == t_register) != (t_ops[3] == t_register) && (!t_integer_kind || p_operation->constant_is_integer))
        p_operation->constant_side = t_ops[2] == t_register ? 0 : 1;
    // A temporary that only carries the constant to the next operation, which nothing jumps to: no other
    // operation can see whether it holds it.
    if (p_operation->constant_side != 2 && p_decoded->register_uses[t_register] == 2 && !t_next->targeted &&
        t_register >= p_decoded->parameter_count)
    {
        p_operation->constant_elided = true;
        t_next->constant_elided_before = true;
    }
}

// Joins an operation whose quick kind is now known with its neighbours where the quick loop can take two
// in one step: a constant assignment and the inline kind after it, an arithmetic kind and the jump after it.
void LinkOperation(ZVScriptDecodedHandler *p_decoded, ZVScriptDecodedOperation *p_operation)
{
    ZVScriptDecodedOperation *t_end = p_decoded->operations + p_decoded->operation_count;
    ZVScriptDecodedOperation *t_first = p_operation > p_decoded->operations ? p_operation - 1 : p_operation;
    for (ZVScriptDecodedOperation *t_operation = t_first; t_operation <= p_operation; t_operation++)
    {
        FuseConstant(p_decoded, t_operation);
        uint8_t t_kind = t_operation->quick;
        bool t_arithmetic = (t_kind >= kQuickIntegerPlus && t_kind <= kQuickIntegerTimes) ||
                            (t_kind >= kQuickNumberPlus && t_kind <= kQuickNumberTimes);
        if (t_arithmetic && t_operation + 1 < t_end && t_operation[1].quick == kQuickJump)
            t_operation->onward = t_operation[1].jump;
        if ((t_kind == kQuickIntegerCompareAndBranch || t_kind == kQuickNumberCompareAndBranch) &&
            !t_operation[1].targeted)
        {
            // Counted twice: as the comparison's out argument and as the branch's condition.
            uint32_t t_truth = t_operation->operands[4];
            t_operation->truth_elided =
                t_truth >= p_decoded->parameter_count && p_decoded->register_reads[t_truth] == 2;
        }
        if (t_kind == kQuickIntegerCompareAndBranch && t_operation->inline_kind == kInlineIntegerLess &&
            t_operation->truth_elided && t_operation->result_unread &&
            t_operation[1].opcode == kZVScriptOpcodeJumpIfFalse)
            t_operation->quick = kQuickLeanIntegerLessBranch;
        if ((t_kind == kQuickConstantThenFirst ||
             t_kind == kQuickConstantThenFirst + (kQuickNumberPlus - kQuickIntegerPlus)) &&
            t_operation->constant_elided && t_operation->constant_side == 1 && t_operation[1].result_unread)
            t_operation->quick =
                t_kind == kQuickConstantThenFirst ? kQuickLeanIntegerPlusConstant : kQuickLeanNumberPlusConstant;
    }
}

inline void SetScalarQuickly(ZVScriptRegister &x_register, ZVTypeInfoRef p_type, uint64_t p_bits)
{
    if (__builtin_expect(x_register.value != nullptr, 0))
    {
        ZVValueRelease(x_register.value);
        x_register.value = nullptr;
    }
    x_register.scalar = p_type;
    x_register.bits = p_bits;
}

// The arguments of a quick call from the first that is not a plain scalar (see EnterQuickly) on: each goes
// into its parameter as EnterHandler would put it, or, when one does not pass as it is, those filled are
// emptied and false is answered.
__attribute__((noinline)) bool EnterArgumentsSlowly(const Frame *p_frame, Frame *x_callee, ZVScriptDecodedHandler *p_decoded,
                                                    ZVScriptDecodedOperation *p_operation, uint32_t p_first)
{
    uint32_t t_count = p_operation->count - 2;
    const uint32_t *t_arguments = p_operation->operands + 2;
    const ZVScriptRegister *t_sources = p_frame->registers;
    ZVScriptRegister *t_targets = x_callee->registers;
    uint32_t i = p_first;
    for (; i < t_count; i++)
    {
        const ZVScriptRegister &t_source = t_sources[t_arguments[i]];
        ZVScriptRegister &t_target = t_targets[i];
        ZVTypeInfoRef t_scalar = p_decoded->register_scalars[i];
        ZVTypeInfoRef t_type = p_decoded->register_types[i];
        // A scalar of the parameter's own, or any scalar for an untyped parameter (as an untyped register
        // takes one), passes unboxed; one of another kind goes in converted when it converts plainly.
        if (t_source.scalar != nullptr && (t_source.scalar == t_scalar || t_type == nullptr))
        {
            t_target.scalar = t_source.scalar;
            t_target.bits = t_source.bits;
            continue;
        }
        if (t_source.scalar != nullptr && t_scalar != nullptr &&
            ConvertScalar(t_source.scalar, t_source.bits, t_scalar, t_target.bits))
        {
            t_target.scalar = t_scalar;
            continue;
        }
        ZVValueRef t_value = t_source.value;
        if (t_value == nullptr)
            break;
        // A value converted for this parameter before is of another type than the parameter's, so it is
        // asked first: the type need not be fetched. A converted scalar goes in without its box.
        if (i < 4 && t_type != nullptr && t_value == p_operation->converted_from[i] &&
            p_operation->converted_type[i] == t_type)
        {
            if (p_operation->converted_scalar[i] != nullptr)
            {
                t_target.scalar = p_operation->converted_scalar[i];
                t_target.bits = p_operation->converted_bits[i];
            }
            else
                t_target.value = ZVValueRetain(p_operation->converted[i]);
            continue;
        }
        ZVTypeInfoRef t_value_type = ZVValueGetTypeInfo(t_value);
        // A number for a parameter of another scalar goes in converted, without a box, when it converts
        // plainly.
        uint64_t t_bits = 0;
        if (t_type != nullptr && t_value_type != t_type && t_scalar != nullptr && t_value_type == kZVNumberTypeInfo &&
            ZVScriptNumberBitsOf(static_cast<ZVNumberRef>(t_value), t_bits) &&
            ConvertScalar(kZVNumberTypeInfo, t_bits, t_scalar, t_target.bits))
        {
            t_target.scalar = t_scalar;
            continue;
        }
        if (t_type != nullptr && t_value_type != t_type)
            break;
        SetValueAndScalar(t_target, t_scalar, ZVValueRetain(t_value));
    }
    if (i == t_count)
        return true;
    for (uint32_t j = 0; j < i; j++)
        ZVScriptRegisterClear(t_targets[j]);
    return false;
}

// Makes the kept frame x_callee, its arguments in place, the frame of the handler the call step p_operation
// names, called from p_frame: the end of the quick loop's own call and of EnterQuickly.
__attribute__((always_inline)) inline void LinkCalleeFrame(State &x_state, Frame *p_frame, Frame *x_callee,
                                                           ZVScriptDecodedOperation *p_operation, uint64_t p_bytes)
{
    ZVScriptHandlerDefinition *t_callee = reinterpret_cast<ZVScriptHandlerDefinition *>(p_operation->target);
    x_state.spare = x_callee->caller;
    x_callee->caller = p_frame;
    x_callee->argument_map = nullptr;
    x_callee->instance = p_frame->instance;
    x_callee->module = p_frame->module;
    x_callee->handler = t_callee;
    x_callee->decoded = t_callee->decoded;
    x_callee->type = reinterpret_cast<ZVScriptHandlerType *>(p_frame->module->types[t_callee->type]);
    x_callee->register_count = t_callee->register_count;
    x_callee->result_register = p_operation->near_operands[1];
    x_callee->return_address = p_operation->next_address;
    // The operation after the call, unless the call is the handler's last (the marker past the end is no
    // place to go on at).
    ZVScriptDecodedOperation *t_next = p_operation + 1;
    x_callee->resume = t_next->quick != kQuickPastEnd ? t_next : nullptr;
    s_frame_bytes += p_bytes;
    x_state.frame = x_callee;
}

// The call step of the quick loop (see its label), kept out of the loop so that its own calls spill none of
// the loop's registers: the callee's frame, entered and made the state's, or null (nothing done).
__attribute__((noinline)) Frame *EnterQuickly(State &x_state, Frame *p_frame, ZVScriptDecodedOperation *p_operation)
{
    ZVScriptHandlerDefinition *t_callee = reinterpret_cast<ZVScriptHandlerDefinition *>(p_operation->target);
    ZVScriptDecodedHandler *t_callee_decoded = t_callee->decoded;
    uint32_t t_register_count = t_callee->register_count;
    uint64_t t_frame_bytes = FrameBytes(t_register_count);
    Frame *t_frame = x_state.spare;
    if (t_frame == nullptr || t_frame->register_capacity < t_register_count ||
        s_frame_bytes + t_frame_bytes > x_state.frame_limit)
        return nullptr;
    uint32_t t_count = p_operation->count - 2;
    const uint32_t *t_arguments = p_operation->operands + 2;
    const ZVScriptRegister *t_sources = p_frame->registers;
    ZVScriptRegister *t_targets = t_frame->registers;
    const ZVTypeInfoRef t_sint32 = kZVSInt32TypeInfo, t_number = kZVNumberTypeInfo;
    // A kept frame's registers are empty, so each argument goes straight into its parameter. Scalars come
    // first, in a loop that calls nothing: one of the parameter's own scalar, any for an untyped parameter
    // (as an untyped register takes one), and an integer between a Number and an Integer, whose bits only
    // change their tag. Anything else is left to EnterArgumentsSlowly.
    uint32_t i = 0;
    for (; i < t_count; i++)
    {
        const ZVScriptRegister &t_source = t_sources[t_arguments[i]];
        ZVTypeInfoRef t_from = t_source.scalar;
        ZVTypeInfoRef t_scalar = t_callee_decoded->register_scalars[i];
        uint64_t t_bits = t_source.bits;
        if (t_from == nullptr)
            break;
        if (t_from != t_scalar && t_callee_decoded->register_types[i] != nullptr)
        {
            if (t_from == t_number && t_scalar == t_sint32 && ZVScriptNumberBitsAreInteger(t_bits))
                t_bits = uint32_t(t_bits);
            else if (t_from == t_sint32 && t_scalar == t_number)
                t_bits = ZVScriptNumberBitsOfInteger(int32_t(uint32_t(t_bits)));
            else
                break;
            t_from = t_scalar;
        }
        t_targets[i].scalar = t_from;
        t_targets[i].bits = t_bits;
    }
    if (i < t_count && !EnterArgumentsSlowly(p_frame, t_frame, t_callee_decoded, p_operation, i))
    {
        for (uint32_t j = 0; j < i; j++)
            t_targets[j].scalar = nullptr;
        return nullptr;
    }
    LinkCalleeFrame(x_state, p_frame, t_frame, p_operation, t_frame_bytes);
    return t_frame;
}

// The return step of the quick loop (see its label), kept out of the loop as EnterQuickly is: the operation
// the caller goes on at, its frame made the state's and the callee's freed, or null (nothing done).
__attribute__((noinline)) ZVScriptDecodedOperation *ReturnQuickly(State &x_state, Frame *p_frame, uint32_t p_register)
{
    Frame *t_caller = p_frame->caller;
    if (t_caller == nullptr || p_frame->argument_map != nullptr)
        return nullptr;
    ZVScriptRegister &t_register = p_frame->registers[p_register];
    uint32_t t_result = p_frame->result_register;
    ZVScriptDecodedHandler *t_caller_decoded = t_caller->decoded;
    ZVTypeInfoRef t_target_type = t_caller_decoded->register_types[t_result];
    ZVScriptDecodedOperation *t_resume = p_frame->resume;
    if (t_resume == nullptr)
    {
        uint32_t t_offset = p_frame->return_address - t_caller_decoded->start;
        if (t_offset >= t_caller->handler->finish_address - t_caller_decoded->start)
            return nullptr;
        t_resume = t_caller_decoded->at[t_offset];
        if (t_resume == nullptr)
            return nullptr;
    }
    ZVScriptRegister &t_target = t_caller->registers[t_result];
    if (t_register.scalar != nullptr)
    {
        // Converted to the return type, then to the caller's register, as Return converts the value; each
        // conversion is taken unboxed only when plain.
        ZVTypeInfoRef t_scalar = t_register.scalar;
        uint64_t t_bits = t_register.bits;
        ZVTypeInfoRef t_return_scalar = p_frame->decoded->return_scalar;
        if (t_scalar != t_return_scalar)
        {
            if (t_return_scalar == nullptr || !ConvertScalar(t_scalar, t_bits, t_return_scalar, t_bits))
                return nullptr;
            t_scalar = t_return_scalar;
        }
        ZVTypeInfoRef t_target_scalar = t_caller_decoded->register_scalars[t_result];
        if (t_target_type != nullptr && t_target_scalar != t_scalar)
        {
            if (t_target_scalar == nullptr || !ConvertScalar(t_scalar, t_bits, t_target_scalar, t_bits))
                return nullptr;
            t_scalar = t_target_scalar;
        }
        SetScalarQuickly(t_target, t_scalar, t_bits);
    }
    else
    {
        ZVTypeInfoRef t_return_type = p_frame->module->types[p_frame->type->return_type]->typeinfo;
        if (t_register.value == nullptr || t_target_type != nullptr || t_return_type == nullptr)
            return nullptr;
        ZVScriptDecodedHandler *t_decoded = p_frame->decoded;
        if (t_register.value != t_decoded->return_seen)
        {
            ZVTypeInfoRef t_value_type = ZVValueGetTypeInfo(t_register.value);
            if (t_value_type != t_return_type && t_value_type != t_decoded->return_passing)
                return nullptr;
            ZVValueRelease(t_decoded->return_seen);
            t_decoded->return_seen = ZVValueRetain(t_register.value);
        }
        // A register holding that very value already keeps it.
        if (t_target.value != t_register.value || t_target.scalar != nullptr)
            ZVScriptRegisterSetValue(t_target, ZVValueRetain(t_register.value));
    }
    x_state.frame = t_caller;
    if (t_caller->module != p_frame->module)
        ZVScriptSetCurrentModule(t_caller->module);
    FreeFrame(x_state, p_frame);
    return t_resume;
}

// A call of a C function of plain integers (ZVScriptCallDirectFromRegisters) for the quick loop, its scalar
// result going into a register that takes it unboxed as it is, anything else assigned as
// CallForeignFromRegisters assigns it: kPlainFinished when done, kPlainGeneral when the call does not
// qualify (nothing was done), kPlainFailed with the state set as Dispatch leaves it.
__attribute__((noinline)) PlainStep CallDirectStep(State &x_state, Frame *p_frame,
                                                   ZVScriptDecodedOperation *p_operation)
{
    ZVScriptForeignHandlerDefinition *t_foreign =
        reinterpret_cast<ZVScriptForeignHandlerDefinition *>(p_operation->target);
    ZVScriptRegister t_returned = {};
    bool t_done = false;
    bool t_success = ZVScriptCallDirectFromRegisters(t_foreign, p_frame->registers, p_operation->operands + 2,
                                                     p_operation->count - 2, t_returned, t_done);
    if (t_success && !t_done)
        return kPlainGeneral;
    uint32_t t_result = p_operation->near_operands[1];
    ZVScriptDecodedHandler *t_decoded = p_frame->decoded;
    if (t_success)
    {
        if (t_result == kNoRegister)
            ZVValueRelease(t_returned.value);
        else if (t_returned.scalar != nullptr && (t_decoded->register_types[t_result] == nullptr ||
                                                  t_decoded->register_scalars[t_result] == t_returned.scalar))
            SetScalarQuickly(p_frame->registers[t_result], t_returned.scalar, t_returned.bits);
        else
            t_success = TakeRegister(x_state, p_frame, t_result, t_returned);
    }
    if (t_success)
        return kPlainFinished;
    x_state.address = p_operation->address;
    x_state.next_address = p_operation->next_address;
    x_state.error = true;
    return kPlainFailed;
}

// Runs from x_operation until an operation needs the general path (kPlainGeneral, x_operation is it) or the
// handler's last operation ran and the next address is past it (kPlainFinished).
PlainStep RunQuickly(State &x_state, ZVScriptDecodedOperation *&x_operation)
{
    Frame *p_frame = x_state.frame;
    ZVScriptDecodedOperation *t_operation = x_operation;
    ZVScriptRegister *t_registers = p_frame->registers;
    ZVValueRef *t_values = p_frame->module->values;
    // Loaded once: the compiler cannot know that stores into registers leave these alone.
    const ZVTypeInfoRef t_sint32 = kZVSInt32TypeInfo, t_cbool = kZVCBoolTypeInfo, t_bool = kZVBoolTypeInfo,
                        t_number = kZVNumberTypeInfo;
    const ZVValueRef t_null = kZVNull;
    uint32_t t_countdown = s_abort_countdown;
    PlainStep t_step = kPlainGeneral;
    const uint32_t *t_ops;
    int32_t t_ia, t_ib, t_ivalue;
    double t_ra, t_rb;
    bool t_integers, t_truth;
    uint64_t t_bits;

// Whether an inline kind may run here: its result register takes nothing, holding it already or being empty
// (it is given it at once: the general path gives it the same, and an error on the way ends the run, frames
// and all), unless nothing reads it; else the general path. Only backward jumps and calls count towards the
// abort check here: any loop takes one of them, and straight-line steps need not pay for it.
#define QV_QUICK_OR_GENERAL()                                                                                  \
    if (!t_operation->result_unread)                                                                           \
    {                                                                                                          \
        ZVScriptRegister &t_result = t_registers[t_ops[1]];                                                    \
        if (__builtin_expect(t_result.scalar != nullptr || t_result.value != t_null, 0))                       \
        {                                                                                                      \
            if (t_result.scalar != nullptr || t_result.value != nullptr)                                       \
                goto general;                                                                                  \
            t_result.value = ZVValueRetain(t_null);                                                            \
        }                                                                                                      \
    }

// One in argument of an inline integer kind, the first or the second (p_side 0 or 1), or the general path.
#define QV_INTEGER_ARGUMENT(p_side, r_integer)                                                                 \
    {                                                                                                          \
        const ZVScriptRegister &t_argument = t_registers[t_ops[2 + (p_side)]];                                 \
        if (__builtin_expect(t_argument.scalar == t_sint32, 1))                                                \
            r_integer = int32_t(uint32_t(t_argument.bits));                                                    \
        else if (t_argument.scalar == t_number && ZVScriptNumberBitsAreInteger(t_argument.bits))               \
            r_integer = int32_t(uint32_t(t_argument.bits));                                                    \
        else if (t_argument.scalar == nullptr && t_argument.value != nullptr &&                                \
                 t_argument.value == t_operation->held[p_side])                                                \
            r_integer = t_operation->held_integers[p_side];                                                    \
        else                                                                                                   \
            goto general;                                                                                      \
    }

// The two in arguments of an inline integer kind, or the general path.
#define QV_INTEGER_ARGUMENTS()                                                                                 \
    {                                                                                                          \
        QV_QUICK_OR_GENERAL();                                                                                 \
        QV_INTEGER_ARGUMENT(0, t_ia);                                                                          \
        QV_INTEGER_ARGUMENT(1, t_ib);                                                                          \
    }

// One in argument of an inline number kind as its number bits, or the general path.
#define QV_NUMBER_ARGUMENT(p_side, r_bits)                                                                     \
    {                                                                                                          \
        const ZVScriptRegister &t_argument = t_registers[t_ops[2 + (p_side)]];                                 \
        if (t_argument.scalar == t_number)                                                                     \
            r_bits = t_argument.bits;                                                                          \
        else if (t_argument.scalar == nullptr && t_argument.value != nullptr &&                                \
                 t_argument.value == t_operation->held[p_side])                                                \
            r_bits = t_operation->held_bits[p_side];                                                           \
        else                                                                                                   \
            goto general;                                                                                      \
    }

// The two in arguments of an inline integer kind just after the constant step before it: the constant's side
// from that step, the other from its register (both from registers when the constant is on both sides).
#define QV_CONSTANT_INTEGER_ARGUMENTS()                                                                        \
    {                                                                                                          \
        QV_QUICK_OR_GENERAL();                                                                                 \
        const ZVScriptDecodedOperation &t_constant_step = t_operation[-1];                                     \
        if (__builtin_expect(t_constant_step.constant_side == 1, 1))                                           \
        {                                                                                                      \
            QV_INTEGER_ARGUMENT(0, t_ia);                                                                      \
            t_ib = t_constant_step.constant_integer;                                                           \
        }                                                                                                      \
        else if (t_constant_step.constant_side == 0)                                                           \
        {                                                                                                      \
            t_ia = t_constant_step.constant_integer;                                                           \
            QV_INTEGER_ARGUMENT(1, t_ib);                                                                      \
        }                                                                                                      \
        else                                                                                                   \
        {                                                                                                      \
            QV_INTEGER_ARGUMENT(0, t_ia);                                                                      \
            QV_INTEGER_ARGUMENT(1, t_ib);                                                                      \
        }                                                                                                      \
    }

// QV_CONSTANT_INTEGER_ARGUMENTS for an inline number kind.
#define QV_CONSTANT_NUMBER_ARGUMENTS()                                                                         \
    {                                                                                                          \
        QV_QUICK_OR_GENERAL();                                                                                 \
        const ZVScriptDecodedOperation &t_constant_step = t_operation[-1];                                     \
        uint64_t t_left_bits, t_right_bits;                                                                    \
        if (__builtin_expect(t_constant_step.constant_side == 1, 1))                                           \
        {                                                                                                      \
            QV_NUMBER_ARGUMENT(0, t_left_bits);                                                                \
            t_ra = ZVScriptNumberBitsAsReal(t_left_bits);                                                      \
            t_rb = t_constant_step.constant_real;                                                              \
            t_integers = t_constant_step.constant_is_integer && ZVScriptNumberBitsAreInteger(t_left_bits);     \
        }                                                                                                      \
        else if (t_constant_step.constant_side == 0)                                                           \
        {                                                                                                      \
            QV_NUMBER_ARGUMENT(1, t_right_bits);                                                               \
            t_ra = t_constant_step.constant_real;                                                              \
            t_rb = ZVScriptNumberBitsAsReal(t_right_bits);                                                     \
            t_integers = t_constant_step.constant_is_integer && ZVScriptNumberBitsAreInteger(t_right_bits);    \
        }                                                                                                      \
        else                                                                                                   \
        {                                                                                                      \
            QV_NUMBER_ARGUMENT(0, t_left_bits);                                                                \
            QV_NUMBER_ARGUMENT(1, t_right_bits);                                                               \
            t_ra = ZVScriptNumberBitsAsReal(t_left_bits);                                                      \
            t_rb = ZVScriptNumberBitsAsReal(t_right_bits);                                                     \
            t_integers = ZVScriptNumberBitsAreInteger(t_left_bits) && ZVScriptNumberBitsAreInteger(t_right_bits); \
        }                                                                                                      \
    }

// The two in arguments of an inline number kind as reals, and whether both are integers; or the general path.
#define QV_NUMBER_ARGUMENTS()                                                                                  \
    {                                                                                                          \
        QV_QUICK_OR_GENERAL();                                                                                 \
        uint64_t t_left_bits, t_right_bits;                                                                    \
        QV_NUMBER_ARGUMENT(0, t_left_bits);                                                                    \
        QV_NUMBER_ARGUMENT(1, t_right_bits);                                                                   \
        t_ra = ZVScriptNumberBitsAsReal(t_left_bits);                                                          \
        t_rb = ZVScriptNumberBitsAsReal(t_right_bits);                                                         \
        t_integers = ZVScriptNumberBitsAreInteger(t_left_bits) && ZVScriptNumberBitsAreInteger(t_right_bits);  \
    }

// An integer result, or the general path when the operation overflows (that path answers it as a real).
#define QV_INTEGER_RESULT(p_overflows)                                                                         \
    {                                                                                                          \
        if (p_overflows(t_ia, t_ib, &t_ivalue))                                                                \
            goto general;                                                                                      \
        SetScalarQuickly(t_registers[t_ops[4]], t_sint32, uint32_t(t_ivalue));                                 \
    }

// A comparison's result, a C boolean.
#define QV_TRUTH_RESULT(p_truth)                                                                               \
    {                                                                                                          \
        SetScalarQuickly(t_registers[t_ops[4]], t_cbool, (p_truth) ? 1 : 0);                                   \
    }

// A number result, as RunInline makes it: an integer while both were and the result fits, else a real.
#define QV_NUMBER_RESULT(p_value)                                                                              \
    {                                                                                                          \
        double t_value = (p_value);                                                                            \
        /* A sum, difference or product of integers is a whole number: it stays one while it fits. */          \
        if (t_integers && t_value >= INT32_MIN && t_value <= INT32_MAX)                                        \
            t_bits = ZVScriptNumberBitsOfInteger(int32_t(t_value));                                            \
        else if (!ZVScriptNumberBitsOfReal(t_value, t_bits))                                                   \
            goto general;                                                                                      \
        SetScalarQuickly(t_registers[t_ops[4]], t_number, t_bits);                                             \
    }

// The truth a comparison did not give its register (see truth_elided), given it for the general path.
#define QV_ELIDED_TRUTH()                                                                                      \
    {                                                                                                          \
        if (t_operation->truth_elided)                                                                         \
            SetScalarQuickly(t_registers[t_ops[4]], t_cbool, t_truth ? 1 : 0);                                 \
    }

// Goes to the branch's target when the truth is the one it jumps on, else past it; p_before_general runs
// before the branch is left to the general path.
#define QV_BRANCH(p_branch, p_before_general)                                                                  \
    {                                                                                                          \
        ZVScriptDecodedOperation *t_branch = (p_branch);                                                       \
        if (t_truth == (t_branch->opcode == kZVScriptOpcodeJumpIfTrue))                                        \
        {                                                                                                      \
            ZVScriptDecodedOperation *t_target = t_branch->jump;                                               \
            if (t_target <= t_branch)                                                                          \
            {                                                                                                  \
                if (t_countdown <= 1)                                                                          \
                {                                                                                              \
                    p_before_general;                                                                          \
                    t_operation = t_branch;                                                                    \
                    goto general;                                                                              \
                }                                                                                              \
                t_countdown--;                                                                                 \
            }                                                                                                  \
            t_operation = t_target;                                                                            \
            QV_DISPATCH();                                                                                     \
        }                                                                                                      \
        t_operation = t_branch;                                                                                \
    }

    // Each operation ends with its own jump to the next one's code, which branch prediction follows far
    // better than one shared switch.
    static void *const s_labels[] = {
        &&general,        &&general,       &&jump,          &&jump_if,      &&jump_if,       &&assign_constant,
        &&assign_number,
        &&integer_plus,   &&integer_minus, &&integer_times, &&integer_less, &&integer_equal, &&number_plus,
        &&number_minus,   &&number_times,  &&number_compare, &&number_compare, &&number_compare,
        &&integer_compare_and_branch, &&number_compare, &&call, &&return_value,
        &&constant_integer_plus, &&constant_integer_minus, &&constant_integer_times, &&constant_integer_less,
        &&constant_integer_equal, &&constant_number_plus, &&constant_number_minus, &&constant_number_times,
        &&constant_number_compare, &&constant_number_compare, &&constant_number_compare,
        &&constant_integer_compare_and_branch, &&constant_number_compare, &&foreign, &&past_end, &&list_push,
        &&list_fetch, &&lean_integer_plus_constant, &&lean_number_plus_constant, &&lean_integer_less_branch, &&assign_scalar, };
    static_assert(sizeof s_labels / sizeof s_labels[0] == kQuickAssignScalar + 1);
#define QV_DISPATCH()                                                                                          \
    do                                                                                                         \
    {                                                                                                          \
        t_ops = t_operation->near_operands;                                                                    \
        goto *s_labels[t_operation->quick];                                                                    \
    } while (0)
#define QV_NEXT()                                                                                              \
    do                                                                                                         \
    {                                                                                                          \
        t_operation++;                                                                                         \
        QV_DISPATCH();                                                                                         \
    } while (0)
// QV_NEXT, or the jump after the operation as the jump's own step would take it.
#define QV_ONWARD()                                                                                            \
    do                                                                                                         \
    {                                                                                                          \
        ZVScriptDecodedOperation *t_onward = t_operation->onward;                                              \
        if (t_onward != nullptr)                                                                               \
        {                                                                                                      \
            if (t_onward <= t_operation + 1)                                                                   \
            {                                                                                                  \
                if (t_countdown <= 1)                                                                          \
                {                                                                                              \
                    t_operation++;                                                                             \
                    goto general;                                                                              \
                }                                                                                              \
                t_countdown--;                                                                                 \
            }                                                                                                  \
            t_operation = t_onward;                                                                            \
            QV_DISPATCH();                                                                                     \
        }                                                                                                      \
        QV_NEXT();                                                                                             \
    } while (0)

// A Number constant held unboxed (its box made on demand, as for any unboxed number), then the inline kind
// after it.
#define QV_CONSTANT_THEN(p_arguments, p_label)                                                                 \
    {                                                                                                          \
        if (t_operation->constant_elided)                                                                      \
        {                                                                                                      \
            t_operation++;                                                                                     \
            t_ops = t_operation->near_operands;                                                                \
            p_arguments();                                                                                     \
            goto p_label;                                                                                      \
        }                                                                                                      \
        ZVScriptRegister &t_register = t_registers[t_ops[0]];                                                  \
        ZVValueRef t_constant = t_values[t_ops[1]];                                                            \
        /* The operation after reads it unboxed, so an empty register (a fresh frame's) takes no box: a     */ \
        /* call does not hold and release the constant. Anything reading it boxed has one made.             */ \
        if (__builtin_expect(t_register.value != t_constant && t_register.value != nullptr, 0))                \
        {                                                                                                      \
            ZVValueRelease(t_register.value);                                                                  \
            t_register.value = nullptr;                                                                        \
        }                                                                                                      \
        t_register.scalar = t_number;                                                                          \
        t_register.bits = t_operation->held_bits[0];                                                           \
        t_operation++;                                                                                         \
        t_ops = t_operation->near_operands;                                                                    \
        p_arguments();                                                                                         \
        goto p_label;                                                                                          \
    }

    QV_DISPATCH();
constant_integer_plus:
    QV_CONSTANT_THEN(QV_CONSTANT_INTEGER_ARGUMENTS, integer_plus_body);
constant_integer_minus:
    QV_CONSTANT_THEN(QV_CONSTANT_INTEGER_ARGUMENTS, integer_minus_body);
constant_integer_times:
    QV_CONSTANT_THEN(QV_CONSTANT_INTEGER_ARGUMENTS, integer_times_body);
constant_integer_less:
    QV_CONSTANT_THEN(QV_CONSTANT_INTEGER_ARGUMENTS, integer_less_body);
constant_integer_equal:
    QV_CONSTANT_THEN(QV_CONSTANT_INTEGER_ARGUMENTS, integer_equal_body);
constant_integer_compare_and_branch:
    QV_CONSTANT_THEN(QV_CONSTANT_INTEGER_ARGUMENTS, integer_compare_and_branch_body);
constant_number_plus:
    QV_CONSTANT_THEN(QV_CONSTANT_NUMBER_ARGUMENTS, number_plus_body);
constant_number_minus:
    QV_CONSTANT_THEN(QV_CONSTANT_NUMBER_ARGUMENTS, number_minus_body);
constant_number_times:
    QV_CONSTANT_THEN(QV_CONSTANT_NUMBER_ARGUMENTS, number_times_body);
constant_number_compare:
    QV_CONSTANT_THEN(QV_CONSTANT_NUMBER_ARGUMENTS, number_compare_body);
jump:
{
    ZVScriptDecodedOperation *t_target = t_operation->jump;
    if (t_target <= t_operation)
    {
        if (t_countdown <= 1)
            goto general;
        t_countdown--;
    }
    t_operation = t_target;
    QV_DISPATCH();
}
jump_if:
{
    ZVScriptRegister &t_register = t_registers[t_ops[0]];
    if (t_register.scalar != t_cbool && t_register.scalar != t_bool)
        goto general;
    t_truth = uint8_t(t_register.bits) != 0;
    QV_BRANCH(t_operation, (void)0);
    QV_NEXT();
}
assign_constant:
{
    // The register took this very value before, unconverted, so assigning it again changes nothing.
    ZVScriptRegister &t_register = t_registers[t_ops[0]];
    if (t_register.scalar != nullptr || t_register.value == nullptr || t_register.value != t_values[t_ops[1]])
        goto general;
    QV_NEXT();
}
assign_number:
{
    ZVScriptRegister &t_register = t_registers[t_ops[0]];
    ZVValueRef t_constant = t_values[t_ops[1]];
    if (t_register.value != t_constant)
    {
        ZVValueRef t_old = t_register.value;
        t_register.value = ZVValueRetain(t_constant);
        ZVValueRelease(t_old);
    }
    t_register.scalar = t_number;
    t_register.bits = t_operation->held_bits[0];
    QV_NEXT();
}
assign_scalar:
    // What AssignRegister gives the register for the constant, worked out once.
    SetScalarQuickly(t_registers[t_ops[0]], t_operation->converted_scalar[0], t_operation->held_bits[0]);
    QV_NEXT();
integer_plus:
    QV_INTEGER_ARGUMENTS();
integer_plus_body:
    QV_INTEGER_RESULT(__builtin_add_overflow);
    QV_ONWARD();
integer_minus:
    QV_INTEGER_ARGUMENTS();
integer_minus_body:
    QV_INTEGER_RESULT(__builtin_sub_overflow);
    QV_ONWARD();
integer_times:
    QV_INTEGER_ARGUMENTS();
integer_times_body:
    QV_INTEGER_RESULT(__builtin_mul_overflow);
    QV_ONWARD();
integer_less:
    QV_INTEGER_ARGUMENTS();
integer_less_body:
    QV_TRUTH_RESULT(t_ia < t_ib);
    QV_NEXT();
integer_equal:
    QV_INTEGER_ARGUMENTS();
integer_equal_body:
    QV_TRUTH_RESULT(t_ia == t_ib);
    QV_NEXT();
integer_compare_and_branch:
    QV_INTEGER_ARGUMENTS();
integer_compare_and_branch_body:
    t_truth = t_operation->inline_kind == kInlineIntegerLess ? t_ia < t_ib : t_ia == t_ib;
    if (!t_operation->truth_elided)
        QV_TRUTH_RESULT(t_truth);
    QV_BRANCH(t_operation + 1, QV_ELIDED_TRUTH());
    QV_NEXT();
number_plus:
    QV_NUMBER_ARGUMENTS();
number_plus_body:
    QV_NUMBER_RESULT(t_ra + t_rb);
    QV_ONWARD();
number_minus:
    QV_NUMBER_ARGUMENTS();
number_minus_body:
    QV_NUMBER_RESULT(t_ra - t_rb);
    QV_ONWARD();
number_times:
    QV_NUMBER_ARGUMENTS();
number_times_body:
    QV_NUMBER_RESULT(t_ra * t_rb);
    QV_ONWARD();
number_compare:
    QV_NUMBER_ARGUMENTS();
number_compare_body:
{
    uint8_t t_kind = t_operation->inline_kind;
    t_truth = t_kind == kInlineNumberLess ? t_ra < t_rb : t_kind == kInlineNumberGreater ? t_ra > t_rb : t_ra == t_rb;
    if (!t_operation->truth_elided)
        QV_TRUTH_RESULT(t_truth);
    if (t_operation->quick == kQuickNumberCompareAndBranch)
        QV_BRANCH(t_operation + 1, QV_ELIDED_TRUTH());
    QV_NEXT();
}
call:
{
    // As EnterHandler does it, when every argument passes as it is (a scalar of its parameter's, or a value
    // of its very type), converts plainly, or is the number this operation converted last for its parameter,
    // and a kept frame is large enough; the general path otherwise. The commonest case, every argument a
    // scalar of its parameter's own (or an integer Number for an Integer), is done here, the rest by
    // EnterQuickly.
    if (t_countdown <= 1)
        goto general;
    {
        ZVScriptHandlerDefinition *t_callee = reinterpret_cast<ZVScriptHandlerDefinition *>(t_operation->target);
        ZVScriptDecodedHandler *t_callee_decoded = t_callee->decoded;
        uint32_t t_register_count = t_callee->register_count;
        Frame *t_frame = x_state.spare;
        if (t_frame != nullptr && t_frame->register_capacity >= t_register_count &&
            s_frame_bytes + FrameBytes(t_register_count) <= x_state.frame_limit)
        {
            uint32_t t_count = t_operation->count - 2;
            const uint32_t *t_arguments = t_operation->operands + 2;
            ZVScriptRegister *t_targets = t_frame->registers;
            uint32_t i = 0;
            for (; i < t_count; i++)
            {
                const ZVScriptRegister &t_source = t_registers[t_arguments[i]];
                ZVTypeInfoRef t_scalar = t_callee_decoded->register_scalars[i];
                t_bits = t_source.bits;
                if (t_source.scalar != t_scalar || t_scalar == nullptr)
                {
                    if (t_source.scalar != t_number || t_scalar != t_sint32 || !ZVScriptNumberBitsAreInteger(t_bits))
                        break;
                    t_bits = uint32_t(t_bits);
                }
                t_targets[i].scalar = t_scalar;
                t_targets[i].bits = t_bits;
            }
            if (i == t_count)
            {
                LinkCalleeFrame(x_state, p_frame, t_frame, t_operation, FrameBytes(t_register_count));
                t_countdown--;
                p_frame = t_frame;
                t_registers = t_targets;
                t_operation = t_callee_decoded->operations;
                QV_DISPATCH();
            }
            for (uint32_t j = 0; j < i; j++)
                t_targets[j].scalar = nullptr;
        }
    }
    Frame *t_frame = EnterQuickly(x_state, p_frame, t_operation);
    if (t_frame == nullptr)
        goto general;
    t_countdown--;
    p_frame = t_frame;
    t_registers = t_frame->registers;
    t_operation = t_frame->decoded->operations;
    QV_DISPATCH();
}
return_value:
{
    // As Return does it for a call made in this run whose value goes back as it is: a scalar of the declared
    // return type that the caller's register takes unboxed, or a value of that very type into an untyped one.
    // The commonest case, a scalar of the return type from a frame the quick loop entered (so one with a
    // place to go on at and no out parameters) that holds no box, into a register of the same module that
    // takes it as it is, is done here, the rest by ReturnQuickly.
    {
        const ZVScriptRegister &t_returned = t_registers[t_ops[0]];
        ZVScriptDecodedOperation *t_resume = p_frame->resume;
        Frame *t_caller = p_frame->caller;
        if (t_resume != nullptr && t_returned.scalar != nullptr &&
            t_returned.scalar == p_frame->decoded->return_scalar && t_caller->module == p_frame->module)
        {
            uint32_t t_result = p_frame->result_register;
            ZVScriptDecodedHandler *t_caller_decoded = t_caller->decoded;
            ZVTypeInfoRef t_scalar = t_returned.scalar;
            if (t_caller_decoded->register_types[t_result] == nullptr ||
                t_caller_decoded->register_scalars[t_result] == t_scalar)
            {
                // One pass empties the scalars and asks whether any register holds a box; one that does keeps
                // it as its value (the box of the same), and the returned register its scalar, for
                // ReturnQuickly to release them.
                uint32_t t_count = p_frame->register_count;
                uintptr_t t_boxes = 0;
                for (uint32_t i = 0; i < t_count; i++)
                {
                    t_boxes |= reinterpret_cast<uintptr_t>(t_registers[i].value);
                    t_registers[i].scalar = nullptr;
                }
                if (__builtin_expect(t_boxes != 0, 0))
                {
                    t_registers[t_ops[0]].scalar = t_scalar;
                    goto return_slowly;
                }
                t_bits = t_registers[t_ops[0]].bits;
                s_frame_bytes -= FrameBytes(t_count);
                p_frame->caller = x_state.spare;
                x_state.spare = p_frame;
                x_state.frame = t_caller;
                p_frame = t_caller;
                t_registers = t_caller->registers;
                SetScalarQuickly(t_registers[t_result], t_scalar, t_bits);
                t_operation = t_resume;
                QV_DISPATCH();
            }
        }
    }
return_slowly:
    ZVScriptDecodedOperation *t_resume = ReturnQuickly(x_state, p_frame, t_ops[0]);
    if (t_resume == nullptr)
        goto general;
    p_frame = x_state.frame;
    t_registers = p_frame->registers;
    t_values = p_frame->module->values;
    t_operation = t_resume;
    QV_DISPATCH();
}
lean_integer_plus_constant:
{
    // The literal step (t_operation) and the addition after it, on an unboxed integer that does not overflow.
    ZVScriptDecodedOperation *t_invoke = t_operation + 1;
    const uint32_t *t_invoke_ops = t_invoke->near_operands;
    const ZVScriptRegister &t_argument = t_registers[t_invoke_ops[2]];
    if (__builtin_expect(t_argument.scalar != t_sint32, 0) ||
        __builtin_add_overflow(int32_t(uint32_t(t_argument.bits)), t_operation->constant_integer, &t_ivalue))
        goto constant_integer_plus;
    SetScalarQuickly(t_registers[t_invoke_ops[4]], t_sint32, uint32_t(t_ivalue));
    t_operation = t_invoke;
    QV_ONWARD();
}
lean_number_plus_constant:
{
    // The same for a real number (an integer one goes the full way, for its integer result).
    ZVScriptDecodedOperation *t_invoke = t_operation + 1;
    const uint32_t *t_invoke_ops = t_invoke->near_operands;
    const ZVScriptRegister &t_argument = t_registers[t_invoke_ops[2]];
    if (__builtin_expect(t_argument.scalar != t_number || ZVScriptNumberBitsAreInteger(t_argument.bits), 0))
        goto constant_number_plus;
    double t_value;
    __builtin_memcpy(&t_value, &t_argument.bits, sizeof t_value);
    t_value += t_operation->constant_real;
    if (!ZVScriptNumberBitsOfReal(t_value, t_bits))
        goto constant_number_plus;
    SetScalarQuickly(t_registers[t_invoke_ops[4]], t_number, t_bits);
    t_operation = t_invoke;
    QV_ONWARD();
}
lean_integer_less_branch:
{
    QV_INTEGER_ARGUMENT(0, t_ia);
    QV_INTEGER_ARGUMENT(1, t_ib);
    t_truth = t_ia < t_ib;
    if (t_truth)
    {
        t_operation += 2;
        QV_DISPATCH();
    }
    QV_BRANCH(t_operation + 1, QV_ELIDED_TRUTH());
    QV_NEXT();
}
list_push:
{
    // As the shim does it, when the element's register holds a value that is no foreign value (those may be
    // bridged on the way), the truth is a C boolean or a boolean, and the list is a changeable one that its
    // register alone holds: the element goes onto it in place. The result register takes nothing.
    if (t_countdown <= 1)
        goto general;
    const ZVScriptRegister &t_element = t_registers[t_ops[2]];
    const ZVScriptRegister &t_front = t_registers[t_ops[3]];
    ZVScriptRegister &t_target = t_registers[t_ops[4]];
    bool t_to_front;
    if (t_front.scalar == t_cbool)
        t_to_front = uint8_t(t_front.bits) != 0;
    else if (t_front.scalar == nullptr && (t_front.value == kZVFalse || t_front.value == kZVTrue))
        t_to_front = t_front.value == kZVTrue;
    else
        goto foreign;
    if (t_element.value == nullptr || t_target.scalar != nullptr || t_target.value == nullptr ||
        ZVValueGetTypeCode(t_target.value) != kZVValueTypeCodeProperList ||
        ZVValueGetTypeCode(t_element.value) == kZVValueTypeCodeForeignValue)
        goto foreign;
    ZVProperListRef t_list = static_cast<ZVProperListRef>(t_target.value);
    if (!ZVProperListIsMutable(t_list) || ZVValueGetRetainCount(t_list) != 1)
        goto foreign;
    ZVScriptRegister &t_result = t_registers[t_ops[1]];
    if (t_result.scalar != nullptr || (t_result.value != t_null && t_result.value != nullptr))
        goto foreign;
    if (!(t_to_front ? ZVProperListPushElementOntoFront(t_list, t_element.value)
                     : ZVProperListPushElementOntoBack(t_list, t_element.value)))
    {
        x_state.address = t_operation->address;
        x_state.next_address = t_operation->next_address;
        x_state.error = true;
        t_step = kPlainFailed;
        goto failed;
    }
    if (t_result.value == nullptr)
        t_result.value = ZVValueRetain(t_null);
    t_countdown--;
    QV_NEXT();
}
list_fetch:
{
    // As the shim does it, for an index from 1 to the list's length held as an integer and a list held as
    // a value: the out register, untyped or of the element's very type, takes the element (one that is no
    // foreign value); the result register takes nothing.
    if (t_countdown <= 1)
        goto general;
    const ZVScriptRegister &t_index = t_registers[t_ops[2]];
    const ZVScriptRegister &t_source = t_registers[t_ops[3]];
    int32_t t_at;
    if (t_index.scalar == t_sint32 || (t_index.scalar == t_number && ZVScriptNumberBitsAreInteger(t_index.bits)))
        t_at = int32_t(uint32_t(t_index.bits));
    else
        goto foreign;
    if (t_source.scalar != nullptr || t_source.value == nullptr ||
        ZVValueGetTypeCode(t_source.value) != kZVValueTypeCodeProperList)
        goto foreign;
    ZVProperListRef t_list = static_cast<ZVProperListRef>(t_source.value);
    if (t_at < 1 || uint32_t(t_at) > ZVProperListGetLength(t_list))
        goto foreign;
    ZVValueRef t_element = ZVProperListFetchElementAtIndex(t_list, uint32_t(t_at - 1));
    ZVTypeInfoRef t_type = p_frame->decoded->register_types[t_ops[4]];
    // A foreign element is the shim's to pass on as its out parameter says.
    if ((t_type != nullptr && ZVValueGetTypeInfo(t_element) != t_type) ||
        ZVValueGetTypeCode(t_element) == kZVValueTypeCodeForeignValue)
        goto foreign;
    ZVScriptRegister &t_result = t_registers[t_ops[1]];
    if (t_result.scalar != nullptr || (t_result.value != t_null && t_result.value != nullptr))
        goto foreign;
    if (t_result.value == nullptr)
        t_result.value = ZVValueRetain(t_null);
    ZVScriptRegisterSetValue(t_registers[t_ops[4]], ZVValueRetain(t_element));
    t_countdown--;
    QV_NEXT();
}
foreign:
{
    // As Invoke does it: the abort check, then the call, in place of the general path's. The call may run
    // handlers of its own, which keep the countdown as they go.
    if (t_countdown <= 1 || (t_operation->target_module != p_frame->module &&
                             t_operation->target_module->shared_instance == nullptr))
        goto general;
    ZVScriptForeignHandlerDefinition *t_foreign = reinterpret_cast<ZVScriptForeignHandlerDefinition *>(t_operation->target);
    if (t_foreign->bound_kind == kZVScriptBindingKindC)
    {
        PlainStep t_direct = CallDirectStep(x_state, p_frame, t_operation);
        if (t_direct == kPlainFinished)
        {
            t_countdown--;
            QV_NEXT();
        }
        if (t_direct == kPlainFailed)
        {
            t_step = kPlainFailed;
            goto failed;
        }
    }
    ZVScriptModuleRef t_module = t_operation->target_module;
    ZVScriptHandlerType *t_type = reinterpret_cast<ZVScriptHandlerType *>(t_module->types[t_foreign->type]);
    ZVScriptInstanceRef t_instance = t_module == p_frame->module ? p_frame->instance : t_module->shared_instance;
    s_abort_countdown = t_countdown - 1;
    bool t_done = false;
    bool t_success = CallForeignFromRegisters(x_state, t_instance, t_type, t_foreign, t_ops[1],
                                              t_operation->operands + 2, t_operation->count - 2, t_done);
    t_countdown = s_abort_countdown;
    if (!t_success)
    {
        x_state.address = t_operation->address;
        x_state.next_address = t_operation->next_address;
        t_step = kPlainFailed;
        goto failed;
    }
    if (!t_done)
    {
        // Nothing was done: the general path makes the call, and its own abort check.
        t_countdown++;
        goto general;
    }
    QV_NEXT();
}
past_end:
    t_operation--;
    x_state.next_address = t_operation->next_address;
    t_step = kPlainFinished;
    goto leave;
general:
    if (__builtin_expect(t_operation->constant_elided_before, 0))
    {
        // The general path reads the constant's register.
        ZVScriptDecodedOperation &t_constant_step = t_operation[-1];
        ZVScriptRegister &t_register = t_registers[t_constant_step.operands[0]];
        ZVValueRef t_constant = t_values[t_constant_step.operands[1]];
        if (t_register.value != t_constant && t_register.value != nullptr)
        {
            ZVValueRelease(t_register.value);
            t_register.value = nullptr;
        }
        t_register.scalar = t_number;
        t_register.bits = t_constant_step.held_bits[0];
    }
failed:
leave:
#undef QV_DISPATCH
#undef QV_NEXT
#undef QV_ONWARD
#undef QV_QUICK_OR_GENERAL
#undef QV_INTEGER_ARGUMENT
#undef QV_INTEGER_ARGUMENTS
#undef QV_NUMBER_ARGUMENT
#undef QV_NUMBER_ARGUMENTS
#undef QV_CONSTANT_INTEGER_ARGUMENTS
#undef QV_CONSTANT_NUMBER_ARGUMENTS
#undef QV_INTEGER_RESULT
#undef QV_TRUTH_RESULT
#undef QV_NUMBER_RESULT
#undef QV_BRANCH
#undef QV_ELIDED_TRUTH
#undef QV_CONSTANT_THEN
    s_abort_countdown = t_countdown;
    x_operation = t_operation;
    return t_step;
}

ZVScriptPosition *PositionAt(ZVScriptModuleRef p_module, uint32_t p_address)
{
    if (p_module->position_count == 0)
        return nullptr;
    ZVScriptPosition *t_found = nullptr;
    for (uint32_t i = 0; i < p_module->position_count; i++)
        if (p_module->positions[i].address < p_address)
            t_found = &p_module->positions[i];
    return t_found != nullptr ? t_found : &p_module->positions[0];
}

void Unwind(State &x_state)
{
    ZVErrorRef t_error = nullptr;
    if (!ZVErrorCatch(t_error))
    {
        ZVErrorThrowGeneric(ZVSTR("error propagated without error object"));
        ZVErrorCatch(t_error);
    }
    uint32_t t_address = x_state.next_address;
    bool t_innermost = true;
    while (x_state.frame != nullptr)
    {
        Frame *t_frame = x_state.frame;
        if (t_innermost)
            t_address = x_state.address + 1;
        ZVScriptPosition *t_position = PositionAt(t_frame->module, t_address);
        if (t_position != nullptr && t_error != nullptr)
            ZVErrorUnwind(t_error, t_frame->module->source_files[t_position->file], t_position->line, 1);
        t_address = t_frame->return_address;
        t_innermost = false;
        x_state.frame = t_frame->caller;
        FreeFrame(x_state, t_frame);
    }
    if (t_error != nullptr)
    {
        ZVErrorThrow(t_error);
        ZVValueRelease(t_error);
    }
}

} // namespace

int32_t ZVScriptDecodeJumpOffset(uint32_t p_operand)
{
    if ((p_operand & 1) == 0)
        return int32_t(p_operand >> 1);
    return -int32_t(p_operand >> 1);
}

bool ZVScriptDecodeOperation(const uint8_t *p_bytes, uint32_t p_limit, uint32_t &x_address, uint8_t &r_opcode,
                             uint32_t *r_operands, uint32_t &r_count)
{
    uint32_t t_address = x_address;
    if (t_address >= p_limit)
        return false;
    uint8_t t_byte = p_bytes[t_address++];
    r_opcode = t_byte & 0x0F;
    uint32_t t_count = t_byte >> 4;
    if (t_count == 15)
    {
        if (t_address >= p_limit)
            return false;
        t_count = uint32_t(p_bytes[t_address++]) + 15;
    }
    // The encoding reaches 270; an operation holds 256 at most.
    if (t_count > kZVScriptMaxOperands || r_opcode > kZVScriptOpcodeLast)
        return false;
    for (uint32_t i = 0; i < t_count; i++)
    {
        uint32_t t_value = 0;
        uint32_t t_shift = 0;
        for (;;)
        {
            if (t_address >= p_limit || t_shift > 28)
                return false;
            uint8_t t_part = p_bytes[t_address++];
            if (t_shift == 28 && (t_part & 0x70) != 0)
                return false;
            t_value |= uint32_t(t_part & 0x7F) << t_shift;
            t_shift += 7;
            if ((t_part & 0x80) == 0)
                break;
        }
        r_operands[i] = t_value;
    }
    r_count = t_count;
    x_address = t_address;
    return true;
}

bool ZVScriptCallHandlerOfInstance(ZVScriptInstanceRef p_instance, ZVScriptDefinition *p_definition,
                                   ZVValueRef *x_arguments, uint32_t p_count, ZVValueRef &r_result)
{
    ZVScriptModuleRef t_module = p_instance->module;
    if (p_definition->kind == kZVScriptDefinitionKindForeignHandler)
        return ZVScriptCallForeignHandlerWithValues(
            p_instance, reinterpret_cast<ZVScriptForeignHandlerDefinition *>(p_definition), x_arguments, p_count,
            r_result);
    ZVScriptHandlerDefinition *t_handler = reinterpret_cast<ZVScriptHandlerDefinition *>(p_definition);
    ZVScriptHandlerType *t_type = reinterpret_cast<ZVScriptHandlerType *>(t_module->types[t_handler->type]);
    if (p_count != t_type->parameter_count)
        return ZVScriptThrowError(kZVScriptErrorWrongNumberOfArguments, "module", t_module->name, "handler",
                                  ZVScriptGetDefinitionName(t_module, p_definition), nullptr);
    bool t_widget = t_module->module_kind == kZVScriptModuleKindWidget;
    void *t_token = t_widget ? ZVScriptWidgetBeforeRun(p_instance) : nullptr;
    ZVScriptModuleRef t_previous = ZVScriptSetCurrentModule(t_module);

    State t_state;
    t_state.error = false;
    t_state.arguments = x_arguments;
    t_state.argument_count = p_count;
    t_state.result = &r_result;
    r_result = nullptr;
    t_state.spare = nullptr;
    t_state.frame_limit = ZVScriptGetRecursionLimit();
    Frame *t_frame = nullptr;
    if (!NewFrame(t_state, p_instance, t_handler, t_frame))
        t_state.error = true;
    t_state.frame = t_frame;
    t_state.address = t_handler->start_address;
    t_state.next_address = t_handler->start_address;
    if (t_frame != nullptr)
    {
        t_frame->caller = nullptr;
        for (uint32_t i = 0; i < p_count; i++)
        {
            if (t_type->parameters[i].mode == 1)
                continue;
            ZVTypeInfoRef t_param_type = TypeOf(t_module, t_type->parameters[i].type);
            ZVValueRef t_argument = x_arguments[i] != nullptr ? x_arguments[i] : kZVNull;
            bool t_conforms = false;
            ZVValueRef t_converted = nullptr;
            if (!ZVScriptConvertValue(t_argument, t_param_type, t_conforms, t_converted) || !t_conforms)
            {
                if (!ZVErrorIsPending())
                    ZVScriptThrowError(kZVScriptErrorArgumentValueType, "module", t_module->name, "handler",
                                       ZVScriptGetDefinitionName(t_module, p_definition), "parameter",
                                       ZVScriptGetRegisterName(t_module, t_handler, i), "type", t_param_type, "value",
                                       t_argument, nullptr);
                t_state.error = true;
                break;
            }
            // A scalar argument is kept unboxed as well, with its box, so calls take its bits.
            SetArgument(t_frame, i, t_converted);
        }
    }
    while (!t_state.error && t_state.frame != nullptr)
    {
        // While operations run plainly the frame stays, and the next operation is found from this one.
        ZVScriptDecodedOperation *t_operation =
            t_state.frame->decoded->at[t_state.next_address - t_state.frame->decoded->start];
        PlainStep t_step = RunQuickly(t_state, t_operation);
        if (t_step == kPlainFinished || t_step == kPlainFailed)
            continue;
        // The quick loop may have entered or left handlers: the operation is the running frame's.
        Frame *t_running = t_state.frame;
        ZVScriptDecodedHandler *t_decoded = t_running->decoded;
        t_state.operation = t_operation;
        t_state.address = t_operation->address;
        t_state.opcode = t_operation->opcode;
        t_state.operands = t_operation->operands;
        t_state.count = t_operation->count;
        t_state.next_address = t_operation->next_address;
        Dispatch(t_state);
        // An operation the quick loop can run is known once the general path ran it.
        if (t_operation->quick == kQuickUnknown)
        {
            t_operation->quick = QuickKindOf(t_running->module, t_decoded, t_operation);
            LinkOperation(t_decoded, t_operation);
        }
    }
    if (t_widget)
        ZVScriptWidgetAfterRun(p_instance, t_token);
    ZVScriptSetCurrentModule(t_previous);
    if (t_state.error)
        Unwind(t_state);
    while (t_state.spare != nullptr)
    {
        Frame *t_spare = t_state.spare;
        t_state.spare = t_spare->caller;
        DestroyFrame(t_spare);
    }
    if (t_state.error)
    {
        ZVValueRelease(r_result);
        r_result = nullptr;
        return false;
    }
    return true;
}
