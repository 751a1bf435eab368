// The interpreter over modules that pass validation. Arbitrary bytes rarely make a module the validator
// accepts, so this target starts from a few assembled modules that use every operation, typed scalar
// registers, direct built-in calls, recursion (reused frames), out and inout parameters, groups, handler
// values and module variables, and lets the input bend them before linking: operand and opcode bytes,
// jump targets and constants change in place (the code keeps its length, so handler ranges and positions
// stay whole). Whatever the validator then accepts is run, every handler with arguments the input picks,
// under a step budget (the abort check) so loops end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/error.h"
#include "foundation/foundation.h"
#include "foundation/memory.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/system.h"
#include "modules/script_private.h"

namespace
{

// Runs bent but valid modules through the script interpreter. Start assembles these sources once
// into s_seeds; each input then reads a fresh module from one of them, Mutate edits its code and
// constants in place, and if the validator accepts the result, RunHandlers calls its handlers
// twice on one instance. A single Input cursor feeds every choice, so the order in which bytes are
// taken is part of the corpus format. The seed count follows from this array, and adding a seed
// changes which one an existing input's first byte selects.
const char *const kSeeds[] = {
    "module fuzz.scalars\n"
    "use com.quorvane.arithmetic\n"
    "use com.quorvane.logic\n"
    "use __builtin__\n"
    "import handler IntegerPlusInteger from com.quorvane.arithmetic\n"
    "import handler IntegerMinusInteger from com.quorvane.arithmetic\n"
    "import handler IntegerOverInteger from com.quorvane.arithmetic\n"
    "import handler IntegerModInteger from com.quorvane.arithmetic\n"
    "import handler IntegerIsLessThanInteger from com.quorvane.arithmetic\n"
    "import handler AddIntegerToInteger from com.quorvane.arithmetic\n"
    "import handler NumberPlusNumber from com.quorvane.arithmetic\n"
    "import handler NumberMinusNumber from com.quorvane.arithmetic\n"
    "import handler NumberIsLessThanNumber from com.quorvane.arithmetic\n"
    "import handler NumberFormattedAsString from com.quorvane.arithmetic\n"
    "import handler RealPlusReal from com.quorvane.arithmetic\n"
    "import handler Not from com.quorvane.logic\n"
    "import handler RepeatUpToCondition from __builtin__\n"
    "import handler RepeatUpToIterate from __builtin__\n"
    "variable counter as Integer\n"
    "variable anything as any\n"
    "constant seven is 7\n"
    "public handler additions(in n as Integer) returns Integer\n"
    "  local total as Integer\n"
    "  local i as Integer\n"
    "  assign total, 0\n"
    "  assign i, 0\n"
    "top:\n"
    "  invoke IntegerIsLessThanInteger, x, i, n, more\n"
    "  jumpiffalse more, done\n"
    "  invoke IntegerPlusInteger, x, total, 3, total\n"
    "  invoke IntegerPlusInteger, x, i, 1, i\n"
    "  jump top\n"
    "done:\n"
    "  invoke IntegerOverInteger, x, total, n, q\n"
    "  invoke IntegerModInteger, x, total, i, m\n"
    "  invoke IntegerMinusInteger, x, q, m, total\n"
    "  return total\n"
    "end handler\n"
    "public handler fib(in n as Number) returns Number\n"
    "  invoke NumberIsLessThanNumber, x, n, 2, small\n"
    "  jumpiffalse small, recurse\n"
    "  return n\n"
    "recurse:\n"
    "  invoke NumberMinusNumber, x, n, 1, a\n"
    "  invoke fib, ra, a\n"
    "  invoke NumberMinusNumber, x, n, 2, b\n"
    "  invoke fib, rb, b\n"
    "  invoke NumberPlusNumber, x, ra, rb, sum\n"
    "  return sum\n"
    "end handler\n"
    "handler split(in n as Integer, out twice as Integer, inout total as Integer) returns Integer\n"
    "  invoke IntegerPlusInteger, x, n, n, twice\n"
    "  invoke AddIntegerToInteger, x, n, total\n"
    "  return n\n"
    "end handler\n"
    "public handler useSplit(in n as Integer) returns String\n"
    "  local total as Integer\n"
    "  local r as Number\n"
    "  assign total, 10\n"
    "  invoke split, r, n, t, total\n"
    "  invoke NumberFormattedAsString, x, r, text\n"
    "  return text\n"
    "end handler\n"
    "handler ofNumber(in x as Number) returns String\n"
    "  return \"number\"\n"
    "end handler\n"
    "handler ofInteger(in x as Integer) returns String\n"
    "  return \"integer\"\n"
    "end handler\n"
    "group kind is ofNumber, ofInteger\n"
    "public handler kindOf(in a as Integer, in b as Real) returns any\n"
    "  invoke IntegerPlusInteger, x, a, 1, s\n"
    "  invoke kind, k, s\n"
    "  list l, k, s, b\n"
    "  array m, \"k\", k, \"s\", s\n"
    "  invoke kind, j, b\n"
    "  return l\n"
    "end handler\n"
    "public handler realSteps(in limit as Real) returns Real\n"
    "  local c as Real\n"
    "  local flag as CBool\n"
    "  assign c, 1\n"
    "top:\n"
    "  invoke RepeatUpToCondition, go, c, limit\n"
    "  invoke Not, x, go, flag\n"
    "  jumpiftrue flag, done\n"
    "  invoke RealPlusReal, x, c, 0.25, c\n"
    "  invoke RepeatUpToIterate, c, c, 0.5\n"
    "  jump top\n"
    "done:\n"
    "  return c\n"
    "end handler\n"
    "public handler values(in v as any) returns any\n"
    "  local n as Integer\n"
    "  local b as Boolean\n"
    "  fetch h, ofInteger\n"
    "  invokeindirect h, r, v\n"
    "  store v, anything\n"
    "  fetch w, anything\n"
    "  fetch s, seven\n"
    "  store s, counter\n"
    "  fetch c, counter\n"
    "  invoke AddIntegerToInteger, x, c, c\n"
    "  list l, r, w, c\n"
    "  reset w, n, b\n"
    "  list m, b\n"
    "  assign n, 1\n"
    "  invoke IntegerPlusInteger, x, n, c, n\n"
    "  assign w, n\n"
    "  return l\n"
    "end handler\n",

    "module fuzz.mixed\n"
    "use com.quorvane.arithmetic\n"
    "use com.quorvane.string\n"
    "use com.quorvane.list\n"
    "import handler IntegerPlusInteger from com.quorvane.arithmetic\n"
    "import handler IntegerIsLessThanInteger from com.quorvane.arithmetic\n"
    "import handler NumberTimesNumber from com.quorvane.arithmetic\n"
    "import handler Concatenate from com.quorvane.string\n"
    "import handler PushSingleElementOnto from com.quorvane.list\n"
    "public handler triangle(in n as Integer) returns Integer\n"
    "  invoke IntegerIsLessThanInteger, x, n, 1, stop\n"
    "  jumpiftrue stop, bottom\n"
    "  invoke IntegerPlusInteger, x, n, -1, m\n"
    "  invoke triangle, r, m\n"
    "  invoke IntegerPlusInteger, x, r, n, s\n"
    "  return s\n"
    "bottom:\n"
    "  return 0\n"
    "end handler\n"
    "public handler words(in a as String, in b as any) returns any\n"
    "  local l as List\n"
    "  local f as CBool\n"
    "  list l\n"
    "  assign f, false\n"
    "  invoke Concatenate, x, a, \"-\", c\n"
    "  invoke Concatenate, x, c, a, c\n"
    "  invoke PushSingleElementOnto, x, c, f, l\n"
    "  invoke PushSingleElementOnto, x, b, true, l\n"
    "  return l\n"
    "end handler\n"
    "public handler product(in a as Number, in b as Number) returns any\n"
    "  local t as Number\n"
    "  invoke NumberTimesNumber, x, a, b, t\n"
    "  fetch h, triangle\n"
    "  invokeindirect h, r, 4\n"
    "  list l, t, r\n"
    "  return l\n"
    "end handler\n",
};
constexpr uint32_t kSeedCount = sizeof(kSeeds) / sizeof(kSeeds[0]);

// Assembled bytes, filled by Start and only read afterwards. Edits go to the module made from
// them, so one input's damage does not reach the next.
std::vector<uint8_t> s_seeds[kSeedCount];
// Steps left for the handler call in progress; RunHandlers sets it before each call and Abort
// counts it down.
uint32_t s_budget = 0;

// Returns true to stop the running script. A budget of 3 answers false, false, true. The test for
// zero comes first so that later calls keep answering true instead of wrapping the unsigned
// counter to a huge budget.
bool Abort()
{
    return s_budget == 0 || --s_budget == 0;
}

// Runs the external assembler over a temporary source file and reads back the module it writes. A
// failed command or an empty output gives false, and both files are removed either way.
bool Assemble(const char *p_source, std::vector<uint8_t> &r_bytes)
{
    // The process id keeps parallel fuzzing jobs off each other's files. Seeds share the name
    // within a process, which works because they are assembled one after another.
    std::string t_base = "/tmp/quorvane_interpreter_fuzz_" + std::to_string(getpid());
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the assembler opens it.
    std::ofstream(t_base + ".src") << p_source;
    std::string t_command = std::string(QV_ASSEMBLER) + " " + t_base + ".src -o " + t_base + ".qvm";
    bool t_ok = std::system(t_command.c_str()) == 0;
    std::ifstream t_in(t_base + ".qvm", std::ios::binary);
    r_bytes.assign(std::istreambuf_iterator<char>(t_in), std::istreambuf_iterator<char>());
    std::remove((t_base + ".src").c_str());
    std::remove((t_base + ".qvm").c_str());
    return t_ok && !r_bytes.empty();
}

// Prepares the libraries, the step limit and the seeds. A failed initialiser gives false, while a
// seed that does not assemble ends the process, since it means the sources above and the assembler
// disagree.
bool Start()
{
    if (!ZVFoundationInitialize() || !ZVSInitialize() || !ZVScriptInitialize())
        return false;
    // Installed before any module runs; without it, a bent jump that loops for ever would hang the
    // target.
    ZVScriptSetAbortCallback(Abort);
    for (uint32_t i = 0; i < kSeedCount; i++)
        if (!Assemble(kSeeds[i], s_seeds[i]))
        {
            std::fprintf(stderr, "interpreter fuzz: seed %u does not assemble\n", i);
            std::abort();
        }
    return true;
}

// Reads the input a byte at a time; zeros once it is used up.
struct Input
{
    // Borrowed from the fuzzer for the length of one call.
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    bool Empty() const { return at >= size; }
    // The position stops at the end rather than running on, so callers can ask for any number of
    // bytes without checking the length first.
    uint8_t Byte() { return at < size ? data[at++] : 0; }
};

// Where each operation of the module's code starts, and the offsets of its operands when each operand is a
// single byte (a byte replaced there keeps the code's length).
struct Operation
{
    // Offset of the operation's first byte from the start of the module's bytecode.
    uint32_t address;
    uint32_t count;
    bool single_byte_operands;
};

// Lists the operations in code order. The decoder moves t_address past each one; if it meets
// something it cannot decode, the walk ends and the operations found so far are returned.
std::vector<Operation> Operations(ZVScriptModuleRef p_module)
{
    std::vector<Operation> t_operations;
    uint32_t t_operands[kZVScriptMaxOperands];
    for (uint32_t t_address = 0; t_address < p_module->bytecode_count;)
    {
        uint32_t t_start = t_address;
        uint8_t t_opcode = 0;
        uint32_t t_count = 0;
        if (!ZVScriptDecodeOperation(p_module->bytecode, p_module->bytecode_count, t_address, t_opcode, t_operands,
                                     t_count))
            break;
        // The first byte holds the opcode in its low half and the operand count in its high half;
        // a high half of 15 means the head takes a second byte.
        uint32_t t_head = (p_module->bytecode[t_start] >> 4) == 15 ? 2 : 1;
        // The operands are single bytes exactly when the length is the head plus the count. With a
        // one-byte head and three operands, four bytes pass, while five mean that some operand
        // took two.
        t_operations.push_back({t_start, t_count, t_address - t_start == t_head + t_count});
    }
    return t_operations;
}

// Turns three input bytes into a value that the caller must release, or null if it could not be
// created. All three are taken whatever the kind, so changing one value's kind does not shift the
// bytes of those after it.
ZVValueRef MakeValue(Input &x_input)
{
    uint8_t t_kind = x_input.Byte();
    uint8_t t_a = x_input.Byte();
    uint8_t t_b = x_input.Byte();
    // Spreads two bytes over the whole 32-bit range: 0x12 and 0x34 give 0x12342634.
    int32_t t_integer = int32_t(uint32_t(t_a) << 24 | uint32_t(t_b) << 16 | uint32_t(t_a ^ t_b) << 8 | t_b);
    switch (t_kind % 10)
    {
    case 8:
        return ZVValueRetain(kZVNull);
    case 1:
        return ZVValueRetain((t_a & 1) != 0 ? kZVTrue : kZVFalse);
    // With all three bytes zero the result is 0 + 5 = 5, which takes the seeds' loops and
    // recursion through a few rounds and then ends.
    case 0: // what a used-up input gives: a small integer
    case 2:
    case 3:
    {
        // Small integers mostly, and the edges.
        int32_t t_value = t_kind % 10 != 3 ? int32_t(int8_t(t_a)) + 5 : t_integer;
        // The second byte can force either limit for all the kinds handled here, so that integer
        // overflow is reached often.
        if (t_b == 0xFF)
            t_value = INT32_MIN;
        else if (t_b == 0xFE)
            t_value = INT32_MAX;
        ZVNumberRef t_number = nullptr;
        return ZVNumberCreateWithInteger(t_value, t_number) ? t_number : nullptr;
    }
    case 4:
    {
        // Picks values where real handling tends to go wrong: negative zero, magnitudes near the
        // double limit, the first whole number above INT32_MAX, infinity and not-a-number.
        static const double kReals[] = {0.5, -0.0, 1e308, -1e308, 2147483648.0, 1.0 / 0.0, 0.0 / 0.0, 3.25};
        ZVNumberRef t_number = nullptr;
        // A second byte below 8 indexes the table, so 6 gives not-a-number; from 8 up, dividing by
        // 7 yields mostly fractional values.
        return ZVNumberCreateWithReal(t_b < 8 ? kReals[t_b] : double(t_integer) / 7, t_number) ? t_number : nullptr;
    }
    case 5:
    case 6:
    {
        // Makes a letter followed by a digit or z: 2 and 1 give "c1", 2 and 4 give "cz". Kind 6
        // then cuts the text to nothing.
        char t_text[4] = {char('a' + t_a % 26), char(t_b % 2 != 0 ? '1' : 'z'), 0, 0};
        if (t_kind % 10 == 6)
            t_text[0] = 0;
        ZVStringRef t_string = nullptr;
        return ZVStringCreateWithCString(t_text, t_string) ? t_string : nullptr;
    }
    case 7:
    {
        ZVNumberRef t_number = nullptr;
        if (!ZVNumberCreateWithInteger(t_a, t_number))
            return nullptr;
        ZVValueRef t_items[2] = {t_number, kZVTrue};
        ZVProperListRef t_list = nullptr;
        // The length is 0, 1 or 2, so the list is empty, holds the number, or holds the number and
        // true.
        bool t_ok = ZVProperListCreate(t_items, t_b % 3, t_list);
        // Drops the local reference whether or not the list was made.
        ZVValueRelease(t_number);
        return t_ok ? t_list : nullptr;
    }
    // Reached by kind 9 alone, as the cases above cover 0 to 8.
    default:
        return ZVValueRetain(kZVEmptyString);
    }
}

// Bends the module's code and constants as the input says, four bytes an edit.
void Mutate(ZVScriptModuleRef p_module, Input &x_input)
{
    // Found once, before any edit. The positions hold for the whole loop because an edit changes
    // neither an operation's length nor its operand count.
    std::vector<Operation> t_operations = Operations(p_module);
    if (t_operations.empty())
        return;
    // At most seven edits, and none once the input has run out; zero edits leave the seed as
    // assembled, so its own paths stay covered.
    uint32_t t_edits = x_input.Byte() % 8;
    for (uint32_t e = 0; e < t_edits && !x_input.Empty(); e++)
    {
        uint8_t t_kind = x_input.Byte();
        // The top two bits of the kind byte extend the index to 0 to 1023, as one byte cannot
        // reach every operation of a longer seed. Kind 0x41 with 0x10 gives 0x110, or 272, and
        // 0x41 % 4 selects the opcode edit.
        uint32_t t_which = uint32_t(x_input.Byte()) | uint32_t(t_kind >> 6) << 8;
        uint8_t t_slot = x_input.Byte();
        uint8_t t_value = x_input.Byte();
        Operation &t_operation = t_operations[t_which % t_operations.size()];
        uint8_t *t_code = p_module->bytecode + t_operation.address;
        switch (t_kind % 4)
        {
        case 0: // an operand: a register, constant, definition or jump offset
            // Clearing the top bit keeps the new operand one byte long: 0x85 is stored as 0x05.
            // Operations with a longer operand are passed over, since a write there could split
            // it.
            if (t_operation.count > 0 && t_operation.single_byte_operands)
                t_code[1 + t_slot % t_operation.count] = t_value & 0x7F;
            break;
        case 1: // the opcode, keeping the operand count
            // The high half, which holds the operand count, is kept so that the following
            // operations stay where they are. The remainder can reach one past the last opcode,
            // which gives the validator an unknown one to refuse.
            t_code[0] = uint8_t((t_code[0] & 0xF0) | (t_value % (kZVScriptOpcodeLast + 2)));
            break;
        case 2: // a jump to another operation near by
        {
            uint8_t t_opcode = t_code[0] & 0x0F;
            // The jump opcodes are the lowest numbered, up to kZVScriptOpcodeJumpIfTrue; an
            // operation with any other opcode is left alone.
            if (t_opcode > kZVScriptOpcodeJumpIfTrue || !t_operation.single_byte_operands)
                break;
            const Operation &t_to = t_operations[t_value % t_operations.size()];
            // Offsets count from the start of the jump itself, not from the operation after it.
            int64_t t_offset = int64_t(t_to.address) - int64_t(t_operation.address);
            // The sign goes in the lowest bit and the distance above it: 6 forward becomes 12, 6
            // back becomes 13.
            uint64_t t_encoded = t_offset >= 0 ? uint64_t(t_offset) * 2 : uint64_t(-t_offset) * 2 + 1;
            // Only distances up to 63 either way fit in one byte; a farther target leaves the jump
            // unchanged. The offset is the last operand, which is byte 1 of a plain jump and byte
            // 2 of a conditional one.
            if (t_encoded < 0x80)
                t_code[t_operation.count] = uint8_t(t_encoded);
            break;
        }
        default: // a constant
            if (p_module->value_count > 0)
            {
                // Takes three input bytes beyond the edit's own four.
                ZVValueRef t_new = MakeValue(x_input);
                if (t_new == nullptr)
                {
                    // The value could not be made, so the old constant stays and the error must
                    // not linger into validation.
                    ZVErrorReset();
                    break;
                }
                // A reference to the module's own slot, so the assignment below changes the
                // module. Two bytes form the index: 1 and 2 give 258, reduced to the number of
                // constants.
                ZVValueRef &t_old = p_module->values[(uint32_t(t_slot) << 8 | t_value) % p_module->value_count];
                ZVValueRelease(t_old);
                // The slot takes over the reference from MakeValue, so t_new is not released here.
                t_old = t_new;
            }
            break;
        }
    }
}

// INTERPRETER_FUZZ_TRACE=1 prints each call's outcome, to see which paths an input reaches.
const bool s_trace = std::getenv("INTERPRETER_FUZZ_TRACE") != nullptr;

// Prints nothing for null or for a value that cannot be described. Both locals start null because
// either conversion may be skipped, yet both are cleaned up.
void Print(ZVValueRef p_value)
{
    ZVStringRef t_text = nullptr;
    char *t_chars = nullptr;
    if (p_value != nullptr && ZVValueCopyDescription(p_value, t_text) && ZVStringConvertToUTF8String(t_text, t_chars))
        std::fprintf(stderr, "%s", t_chars);
    ZVMemoryDeallocate(t_chars);
    ZVValueRelease(t_text);
}

// Writes one line to stderr, with the handler's name and then its result or the pending error's
// message.
void Trace(ZVScriptModuleRef p_module, ZVScriptDefinition *p_definition, bool p_ok, ZVValueRef p_result)
{
    Print(ZVScriptGetDefinitionName(p_module, p_definition));
    std::fprintf(stderr, p_ok ? ": " : ": error: ");
    if (p_ok)
        Print(p_result);
    else if (ZVErrorPeek() != nullptr)
        Print(ZVErrorGetMessage(ZVErrorPeek()));
    std::fprintf(stderr, "\n");
    ZVErrorReset();
}

// Calls each handler of the module once, taking arguments from the input. The handlers share the
// instance, so a module variable stored by one is what a later one fetches.
void RunHandlers(ZVScriptModuleRef p_module, ZVScriptInstanceRef p_instance, Input &x_input)
{
    for (uint32_t i = 0; i < p_module->definition_count; i++)
    {
        ZVScriptDefinition *t_definition = p_module->definitions[i];
        // Only the kind is tested, not whether the handler is public, so the private split with
        // its out and inout parameters is tried as well.
        if (t_definition->kind != kZVScriptDefinitionKindHandler)
            continue;
        ZVScriptHandlerType *t_type = ZVScriptGetHandlerTypeOfDefinition(p_module, t_definition);
        // Now and then a wrong number of arguments.
        uint32_t t_count = t_type->parameter_count;
        // One byte decides both the argument count and the step budget: 0xFF adds an argument,
        // 0xFE drops one if there is any, and other values keep the declared number.
        uint8_t t_shape = x_input.Byte();
        if (t_shape == 0xFF)
            t_count++;
        else if (t_shape == 0xFE && t_count > 0)
            t_count--;
        // The spare slot keeps data() pointing at real storage for a handler without parameters,
        // and the nulls let the release loop run over slots that were not filled.
        std::vector<ZVValueRef> t_arguments(t_count + 1, nullptr);
        bool t_made = true;
        for (uint32_t a = 0; a < t_count; a++)
        {
            // The loop goes on after a failure, so the same number of input bytes is used whether
            // or not a value could be made.
            t_arguments[a] = MakeValue(x_input);
            t_made = t_made && t_arguments[a] != nullptr;
        }
        if (t_made)
        {
            // Set afresh for each call, so a handler that uses up its steps does not starve the
            // next. The budget runs from 1000 to 1000 + 255 * 16 = 5080.
            s_budget = 1000 + uint32_t(t_shape) * 16;
            ZVValueRef t_result = nullptr;
            bool t_ok = ZVScriptCallHandlerOfInstance(p_instance, t_definition, t_arguments.data(), t_count, t_result);
            if (s_trace)
                Trace(p_module, t_definition, t_ok, t_result);
            if (t_ok)
            {
                ZVValueRef t_bridged = nullptr;
                // Bridging is tried on each result to exercise that conversion too. A refusal is
                // acceptable, and the reset below clears any error it leaves.
                if (ZVScriptBridgeValue(t_result, t_bridged))
                    ZVValueRelease(t_bridged);
                ZVValueRelease(t_result);
            }
        }
        for (ZVValueRef t_argument : t_arguments)
            ZVValueRelease(t_argument);
        // Failed calls are expected here, for example on a wrong argument count or a spent budget,
        // and their errors must not reach the next handler.
        ZVErrorReset();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size)
{
    // Set-up runs on the first input and once per process, because it is the initialiser of a
    // function-level static.
    static bool s_started = Start();
    if (!s_started)
        return 0;
    Input t_input{p_data, p_size};
    // An even first byte picks the scalar module and an odd one the mixed module.
    const std::vector<uint8_t> &t_seed = s_seeds[t_input.Byte() % kSeedCount];
    ZVScriptModuleRef t_module = nullptr;
    if (!ZVScriptCreateModuleFromBytes(t_seed.data(), t_seed.size(), t_module))
    {
        std::fprintf(stderr, "interpreter fuzz: a seed does not read\n");
        // These bytes are still unedited, so a failure here is not due to the input and stops the
        // run.
        std::abort();
    }
    // Must come before the usability check, so that the validator judges the bent code and not the
    // seed.
    Mutate(t_module, t_input);
    // Refusal is the usual result of an edit and ends the input quietly.
    if (ZVScriptEnsureModuleIsUsable(t_module))
    {
        ZVScriptInstanceRef t_instance = nullptr;
        if (ZVScriptCreateInstanceOfModule(t_module, t_instance))
        {
            // Twice: the second run goes through the decoded tables and type caches the first one made.
            RunHandlers(t_module, t_instance, t_input);
            // The cursor carries on from the first run, so the arguments differ while input lasts;
            // after that, each argument is the integer 5.
            RunHandlers(t_module, t_instance, t_input);
            // The instance goes before the module it was made from.
            ZVScriptReleaseInstance(t_instance);
        }
    }
    ZVScriptReleaseModule(t_module);
    // Clears what a refused module or instance left pending, since the error state outlives this
    // call.
    ZVErrorReset();
    return 0;
}
