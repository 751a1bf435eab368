// Foreign handlers: binding strings, binding on first use and calls through libffi or a built-in shim.
//
// Calling conventions. Binding strings number conventions as a 32-bit x86 libffi does (0 default, 1 sysv,
// 2 stdcall, 3 thiscall, 4 fastcall, 5 cdecl, 6 pascal, 7 register). This host has one C calling
// convention, the System V AMD64 one (libffi's FFI_DEFAULT_ABI, FFI_UNIX64): default and sysv become cdecl
// (5), and 2-7 are handed to the handler type's call interface, which prepares every one of them with the
// default ABI. A binding that names stdcall therefore calls the function the only way this host can.
#include <cstring>
#include <string>

#include "foundation/error.h"
#include "foundation/foreign.h"
#include "foundation/handler.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/array.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/system_library.h"
#include "foundation/number.h"
#include "foundation/typeinfo.h"
#include "modules/script_private.h"

namespace
{

// The position of a name is its convention number, which ParseC stores in the binding, so the
// order must not change. kConventionCdecl has to stay the position of "cdecl".
const char *const kConventions[] = {"default", "sysv", "stdcall", "thiscall", "fastcall", "cdecl", "pascal", "register"};
// Also stands for "no such name" while ParseC searches, since it is one past the last valid
// number.
constexpr uint32_t kConventionCount = 8;
constexpr uint32_t kConventionCdecl = 5;
// Bytes for one general call: every argument's storage, the extra pointers of the out and inout
// arguments, and the result all come out of it.
constexpr size_t kArgumentAreaSize = 4096;
// The most arguments a foreign call takes; the refusal message names the same number.
constexpr uint32_t kMaxArgumentSlots = 32;

bool Caseless(const std::string &p_left, const char *p_right)
{
    return strcasecmp(p_left.c_str(), p_right) == 0;
}

// Makes a string from a piece of the binding text. The reference belongs to the binding, and
// ZVScriptForeignBindingFinalize releases it.
bool MakeString(const std::string &p_text, ZVStringRef &r_string)
{
    return ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(p_text.data()), uint32_t(p_text.size()),
                                   kZVStringEncodingUTF8, false, r_string);
}

// Accepts decimal digits only, with no sign or space, and the value must fit 32 bits: "12" gives
// 12, while "4294967296" and "c:add" are refused. r_index is written only on success.
bool ReadsAsIndex(const std::string &p_text, uint32_t &r_index)
{
    // Ten digits are enough for the largest 32-bit number, and the limit keeps the sum below far
    // from overflowing 64 bits.
    if (p_text.empty() || p_text.size() > 10)
        return false;
    uint64_t t_value = 0;
    for (char c : p_text)
    {
        if (c < '0' || c > '9')
            return false;
        t_value = t_value * 10 + uint64_t(c - '0');
    }
    if (t_value > 0xFFFFFFFFu)
        return false;
    r_index = uint32_t(t_value);
    return true;
}

// No text means thread 0 and "ui", in any case, means 1. Other text throws instead of falling back
// to the default.
bool ThreadOf(const std::string &p_text, uint32_t &r_thread)
{
    if (p_text.empty())
        r_thread = 0;
    else if (Caseless(p_text, "ui"))
        r_thread = 1;
    else
        return ZVErrorThrowGeneric(ZVSTR("unknown thread affinity specified in binding string"));
    return true;
}

// Splits at the first occurrence of the mark: before goes to r_before (empty when absent) and the rest stays.
bool SplitBefore(std::string &x_rest, char p_mark, std::string &r_before)
{
    size_t t_at = x_rest.find(p_mark);
    if (t_at == std::string::npos)
    {
        r_before.clear();
        return false;
    }
    r_before = x_rest.substr(0, t_at);
    x_rest = x_rest.substr(t_at + 1);
    return true;
}

// Reads "library>function!convention?thread", where only the function is required.
// "mylib>add!stdcall?ui" splits into library mylib, function add, convention stdcall and thread
// ui. The text is taken by value because each split cuts the part it found off the front.
bool ParseC(std::string p_rest, ZVScriptForeignBinding &r_binding)
{
    std::string t_library, t_function, t_convention, t_thread;
    SplitBefore(p_rest, '>', t_library);
    SplitBefore(p_rest, '!', t_function);
    size_t t_question = p_rest.find('?');
    t_convention = p_rest.substr(0, t_question);
    if (t_question != std::string::npos)
        t_thread = p_rest.substr(t_question + 1);
    // Without a '!' the function name was read as the convention: "mylib>add" arrives here with an
    // empty function and the convention "add". The name is moved over and the convention becomes
    // the default.
    if (t_function.empty() && !t_convention.empty())
    {
        t_function = t_convention;
        t_convention.clear();
    }
    if (t_function.empty())
        return ZVErrorThrowGeneric(ZVSTR("no function specified in binding string"));
    uint32_t t_index = kConventionCount;
    if (t_convention.empty())
        t_index = 0;
    else
        for (uint32_t i = 0; i < kConventionCount; i++)
            if (Caseless(t_convention, kConventions[i]))
                t_index = i;
    if (t_index == kConventionCount)
        return ZVErrorThrowGeneric(ZVSTR("unknown calling convention"));
    if (!ThreadOf(t_thread, r_binding.thread))
        return false;
    // The binding keeps the named convention apart from the one used to prepare the call. No
    // convention gives 5 for both, "sysv" gives convention 1 with abi 5, and "stdcall" gives 2 for
    // both.
    r_binding.convention = t_index == 0 ? kConventionCdecl : t_index;
    // sysv is this host's only convention, which the call interfaces know as cdecl.
    r_binding.abi = int(r_binding.convention == 1 ? kConventionCdecl : r_binding.convention);
    r_binding.language = kZVScriptForeignLanguageC;
    // If the second string fails, the first has already been stored in r_binding.
    // ZVScriptParseForeignBinding finalises the binding whenever a parser returns false, so
    // nothing is released here.
    return MakeString(t_library, r_binding.library) && MakeString(t_function, r_binding.function);
}

// Reads "library>class.+method?thread", where the library and the thread may be left out.
// "Kit>Thing.-count" gives library Kit, class Thing and the instance method count.
bool ParseObjC(std::string p_rest, ZVScriptForeignBinding &r_binding)
{
    std::string t_library, t_class, t_thread;
    SplitBefore(p_rest, '>', t_library);
    SplitBefore(p_rest, '.', t_class);
    size_t t_question = p_rest.find('?');
    std::string t_method = p_rest.substr(0, t_question);
    if (t_question != std::string::npos)
        t_thread = p_rest.substr(t_question + 1);
    // The sign is required: it is the only thing that tells a class method ('+') from an instance
    // method ('-').
    if (t_method.empty() || (t_method[0] != '+' && t_method[0] != '-'))
        return ZVErrorThrowGeneric(ZVSTR("no function specified in binding string"));
    r_binding.class_method = t_method[0] == '+';
    t_method = t_method.substr(1);
    if (!ThreadOf(t_thread, r_binding.thread))
        return false;
    r_binding.language = kZVScriptForeignLanguageObjC;
    return MakeString(t_library, r_binding.library) && MakeString(t_class, r_binding.class_name) &&
           MakeString(t_method, r_binding.function);
}

// Reads "library>class.method(signature)!call?thread". The parts are cut from the back: first the
// thread, then the call mark, so that what remains is the method with its signature.
bool ParseJava(std::string p_rest, ZVScriptForeignBinding &r_binding)
{
    std::string t_library, t_class, t_thread, t_call;
    SplitBefore(p_rest, '>', t_library);
    size_t t_paren = p_rest.find('(');
    // Looks for the last dot before the signature, so package dots stay in the class and dots
    // inside the signature are ignored. "java.lang.String.length()I" gives the class
    // java.lang.String and the rest "length()I". Without a parenthesis the search starts at the
    // end of the text.
    size_t t_dot = p_rest.rfind('.', t_paren);
    if (t_dot == std::string::npos)
        return ZVErrorThrowGeneric(ZVSTR("no function specified in binding string"));
    t_class = p_rest.substr(0, t_dot);
    p_rest = p_rest.substr(t_dot + 1);
    size_t t_question = p_rest.find('?');
    if (t_question != std::string::npos)
    {
        t_thread = p_rest.substr(t_question + 1);
        p_rest = p_rest.substr(0, t_question);
    }
    size_t t_bang = p_rest.find('!');
    if (t_bang != std::string::npos)
    {
        t_call = p_rest.substr(t_bang + 1);
        p_rest = p_rest.substr(0, t_bang);
    }
    // The bare name only serves to choose the call type. The function stored in the binding is
    // p_rest, signature included.
    std::string t_method = p_rest.substr(0, p_rest.find('('));
    if (t_method.empty())
        return ZVErrorThrowGeneric(ZVSTR("no function specified in binding string"));
    // The special names are tested before the call mark, so "new" is call type 3 whatever mark
    // follows it. For "get" and "set" the mark picks the static or the instance form:
    // "get()I!static" is 7, and "get()I" is 5.
    if (t_method == "new")
        r_binding.java_call_type = 3;
    else if (t_method == "interface")
        r_binding.java_call_type = 4;
    else if (t_method == "get" || t_method == "set")
    {
        bool t_static = Caseless(t_call, "static");
        r_binding.java_call_type = t_method == "get" ? (t_static ? 7 : 5) : (t_static ? 8 : 6);
    }
    else if (Caseless(t_call, "static"))
        r_binding.java_call_type = 1;
    else if (Caseless(t_call, "nonvirtual"))
        r_binding.java_call_type = 2;
    else if (t_call.empty() || Caseless(t_call, "instance"))
        r_binding.java_call_type = 0;
    else
        return ZVErrorThrowGeneric(ZVSTR("unknown calling convention"));
    if (!ThreadOf(t_thread, r_binding.thread))
        return false;
    r_binding.language = kZVScriptForeignLanguageJava;
    return MakeString(t_library, r_binding.library) && MakeString(t_class, r_binding.class_name) &&
           MakeString(p_rest, r_binding.function);
}

// How one argument was passed and what must be cleaned after the call. At most one kind of
// cleaning applies: a foreign type's finalize, or the release of a value reference. An argument
// with neither holds nothing.
struct Slot
{
    void *storage;
    void (*finalize)(void *);
    bool release;
    // What the callee's argument is read from: the storage itself for an in argument, or a place
    // holding the storage's address for an out or inout one.
    void *pointer;
};

// The memory of one general call, kept on the stack. Its caller must set used and slot_count to 0
// before the first Reserve. The rest may start unset, because Reserve clears what it hands out and
// only the slots below slot_count are read.
struct ArgumentFrame
{
    alignas(16) uint8_t area[kArgumentAreaSize];
    size_t used;
    Slot slots[kMaxArgumentSlots];
    // The pointers of the slots again, as the plain array that both ffi_call and a built-in shim
    // take.
    void *values[kMaxArgumentSlots];
    uint32_t slot_count;
};

// Hands out the next piece of the area, aligned by its size up to 16. With 5 bytes used, a request
// for 8 starts at (5 + 7) & ~7 = 8 and leaves 16 used. Pieces are not given back one by one: they
// go with the frame.
bool Reserve(ArgumentFrame &x_frame, size_t p_size, void *&r_storage)
{
    size_t t_align = p_size >= 16 ? 16 : (p_size >= 8 ? 8 : (p_size >= 4 ? 4 : (p_size >= 2 ? 2 : 1)));
    size_t t_at = (x_frame.used + t_align - 1) & ~(t_align - 1);
    if (t_at + p_size > kArgumentAreaSize)
        return ZVErrorThrowOutOfMemory();
    r_storage = x_frame.area + t_at;
    // Storage starts as zero, so an out argument or a result that the callee never writes reads as
    // null and not as stray bytes.
    memset(r_storage, 0, p_size);
    x_frame.used = t_at + p_size;
    return true;
}

// Adds the next argument's slot and its entry in values together, so the two stay in step. CleanUp
// only sees storage that has been added here.
bool AddSlot(ArgumentFrame &x_frame, void *p_storage, void (*p_finalize)(void *), bool p_release, void *p_pointer)
{
    if (x_frame.slot_count == kMaxArgumentSlots)
        return ZVErrorThrowOutOfMemory();
    x_frame.slots[x_frame.slot_count] = {p_storage, p_finalize, p_release, p_pointer};
    x_frame.values[x_frame.slot_count] = p_pointer;
    x_frame.slot_count++;
    return true;
}

// The descriptor of a foreign type, also when p_type is an alias of it. Null means the type is
// passed as an ordinary value or a handler. A type that does not resolve counts as not foreign,
// and the error this raised is cleared because the callers only ask a question.
const ZVForeignTypeDescriptor *DescriptorOf(ZVTypeInfoRef p_type)
{
    ZVResolvedTypeInfo t_resolved;
    if (p_type == nullptr || !ZVTypeInfoResolve(p_type, t_resolved))
    {
        ZVErrorReset();
        return nullptr;
    }
    return ZVTypeInfoIsForeign(t_resolved.type) ? ZVForeignTypeInfoGetDescriptor(t_resolved.type) : nullptr;
}

// Handlers of a foreign type cross as bare function pointers, so they have to be told apart from
// ordinary values, which also have no descriptor. An unresolved type answers false with no error
// left behind.
bool IsForeignHandlerType(ZVTypeInfoRef p_type)
{
    ZVResolvedTypeInfo t_resolved;
    if (p_type == nullptr || !ZVTypeInfoResolve(p_type, t_resolved))
    {
        ZVErrorReset();
        return false;
    }
    return ZVTypeInfoIsHandler(t_resolved.type) && ZVHandlerTypeInfoIsForeign(t_resolved.type);
}

// A type without a descriptor travels as one pointer. Smaller foreign types are rounded up to a
// pointer's size, so a 4-byte integer gets 8 bytes here.
size_t StorageSize(ZVTypeInfoRef p_type)
{
    const ZVForeignTypeDescriptor *t_descriptor = DescriptorOf(p_type);
    size_t t_size = t_descriptor != nullptr ? t_descriptor->size : sizeof(void *);
    return t_size < sizeof(void *) ? sizeof(void *) : t_size;
}

// Fills the storage from the value; r_conforms false when the value does not fit the type.
bool Marshal(ZVValueRef p_value, ZVTypeInfoRef p_type, const ZVForeignTypeDescriptor *t_descriptor,
             bool p_handler_type, void *p_storage, bool &r_conforms)
{
    r_conforms = true;
    // The identity test is cheap and spares the conformance check. A misfit is not a failure: the
    // function returns true with r_conforms false so that the caller can name the argument in its
    // error, and returns false only when the check itself left an error.
    if (ZVValueGetTypeInfo(p_value) != p_type && !ZVTypeInfoConforms(ZVValueGetTypeInfo(p_value), p_type))
    {
        r_conforms = false;
        return !ZVErrorIsPending();
    }
    bool t_foreign_value = ZVValueGetTypeCode(p_value) == kZVValueTypeCodeForeignValue;
    if (t_descriptor != nullptr)
    {
        if (t_foreign_value)
        {
            const ZVForeignTypeDescriptor *t_source = DescriptorOf(ZVValueGetTypeInfo(p_value));
            void *t_contents = ZVForeignValueGetContentsPtr(static_cast<ZVForeignValueRef>(p_value));
            // Two type names can stand for the same data. When size, copy and export functions
            // agree, the contents are copied directly and no conversion is made.
            if (t_source != nullptr && t_source->size == t_descriptor->size && t_source->copy == t_descriptor->copy &&
                t_source->export_value == t_descriptor->export_value)
            {
                // Without a copy function the contents are plain bytes.
                if (t_descriptor->copy != nullptr)
                    return t_descriptor->copy(t_descriptor, t_contents, p_storage);
                memcpy(p_storage, t_contents, t_descriptor->size);
                return true;
            }
            // A different foreign type is converted in two steps: to the ordinary value it bridges
            // to, and from that into the parameter's type. The bridge value is temporary and is
            // released whether or not the export worked.
            ZVValueRef t_bridge = nullptr;
            if (!ZVScriptBridgeValue(p_value, t_bridge))
                return false;
            bool t_success = t_descriptor->export_value != nullptr &&
                             t_descriptor->export_value(t_descriptor, t_bridge, false, p_storage);
            ZVValueRelease(t_bridge);
            return t_success;
        }
        // Null gives a foreign parameter its initial state. When the type has no initialize
        // function, the zeroes already in the storage serve as that state.
        if (p_value == kZVNull)
            return t_descriptor->initialize == nullptr || t_descriptor->initialize(p_storage);
        if (t_descriptor->export_value == nullptr)
            return ZVErrorThrowGeneric(ZVSTR("foreign type has no import from this value"));
        return t_descriptor->export_value(t_descriptor, p_value, false, p_storage);
    }
    // No handler is no function: a null pointer, never the address of the null value.
    if (p_handler_type && p_value == kZVNull)
    {
        *static_cast<void **>(p_storage) = nullptr;
        return true;
    }
    // A handler passed for a foreign handler type crosses as a C function pointer. The storage
    // holds no reference to it, and the general call accordingly marks such arguments as needing
    // no release.
    if (p_handler_type && ZVValueGetTypeCode(p_value) == kZVValueTypeCodeHandler)
    {
        void *t_function = nullptr;
        if (!ZVHandlerGetFunctionPtr(static_cast<ZVHandlerRef>(p_value), t_function))
            return false;
        *static_cast<void **>(p_storage) = t_function;
        return true;
    }
    // Every other value crosses as a reference that the storage owns. CleanUp releases it later,
    // and for an inout argument the callee may replace it.
    ZVValueRef t_stored = nullptr;
    if (t_foreign_value && ZVValueGetTypeInfo(p_value) != p_type)
    {
        if (!ZVScriptBridgeValue(p_value, t_stored))
            return false;
    }
    else
        t_stored = ZVValueRetain(p_value);
    *static_cast<ZVValueRef *>(p_storage) = t_stored;
    return true;
}

// Turns storage back into a value; the storage's contents are taken over.
bool Unmarshal(ZVTypeInfoRef p_type, const ZVForeignTypeDescriptor *t_descriptor, bool p_handler_type,
               void *p_storage, ZVValueRef &r_value)
{
    if (t_descriptor != nullptr)
    {
        // The storage says it holds nothing, so the result is null. No value takes the contents
        // over in this case, which is why they are finalised here.
        if (t_descriptor->defined != nullptr && !t_descriptor->defined(p_storage))
        {
            if (t_descriptor->finalize != nullptr)
                t_descriptor->finalize(p_storage);
            r_value = ZVValueRetain(kZVNull);
            return true;
        }
        // A value is made of the foreign type an alias stands for: an alias has no descriptor of its own.
        ZVTypeInfoRef t_made = p_type;
        ZVResolvedTypeInfo t_resolved;
        if (ZVForeignTypeInfoGetDescriptor(p_type) == nullptr && ZVTypeInfoResolve(p_type, t_resolved))
            t_made = t_resolved.named_type != nullptr && ZVForeignTypeInfoGetDescriptor(t_resolved.named_type) != nullptr
                         ? t_resolved.named_type
                         : t_resolved.type;
        ZVForeignValueRef t_value = nullptr;
        if (!ZVForeignValueCreateAndRelease(t_made, p_storage, t_value))
            return false;
        r_value = t_value;
        return true;
    }
    if (p_handler_type)
    {
        r_value = ZVValueRetain(kZVNull);
        return true;
    }
    // The reference moves from the storage to r_value. Clearing the storage keeps a later cleaning
    // from releasing it a second time, and a null pointer from the callee becomes the null value.
    ZVValueRef t_value = *static_cast<ZVValueRef *>(p_storage);
    *static_cast<ZVValueRef *>(p_storage) = nullptr;
    r_value = t_value != nullptr ? t_value : ZVValueRetain(kZVNull);
    return true;
}

// True for the null type, and also when the return type is missing or does not resolve. In the
// last case the error is cleared and the call goes on without a result.
bool ReturnsNothing(ZVTypeInfoRef p_type)
{
    ZVResolvedTypeInfo t_resolved;
    if (p_type == nullptr || !ZVTypeInfoResolve(p_type, t_resolved))
    {
        ZVErrorReset();
        return true;
    }
    return ZVTypeInfoGetKind(t_resolved.type) == kZVTypeInfoKindNull;
}

} // namespace

// The parts of a signature every call reads: worked out once, since resolving types is most of a call's cost.
struct ZVScriptForeignCallPlan
{
    struct Parameter
    {
        ZVTypeInfoRef type;
        // Whether the argument goes in, comes out or both. Anything but in is passed as a pointer
        // to its storage and read back after the call.
        uint32_t mode;
        const ZVForeignTypeDescriptor *descriptor;
        size_t size;
        bool handler_type;
        // How a call from registers passes it: kFastScalar, kFastValue or kFastNone.
        uint8_t fast;
        // For a scalar, the foreign type the type stands for, which values of it are made of.
        ZVTypeInfoRef scalar;
        // The last value type found to conform (held), so a repeated call skips the check.
        ZVTypeInfoRef conforming;
        // For a scalar, the last ordinary value exported into it (held; such values never change) and its
        // bits: a constant passed on every pass of a loop is exported once.
        ZVValueRef exported;
        // Meaningful only while exported is set; the two are always replaced together.
        uint64_t exported_bits;
    };
    bool variadic;
    // Every parameter and the result can be passed from registers.
    bool fast;
    // Fast, with no scalar needing initialisation: a call whose arguments already have their parameters'
    // types needs no checks (ZVScriptCallQuickBuiltin).
    bool quick;
    // The same classification for the result. A handler that returns nothing counts as kFastValue,
    // so that it does not rule out a call from registers.
    uint8_t return_fast;
    ZVTypeInfoRef return_scalar;
    // The number of declared parameters and the length of the array at the end. The extra
    // arguments of a variadic call are not counted.
    uint32_t fixed;
    ZVTypeInfoRef return_type;
    const ZVForeignTypeDescriptor *return_descriptor;
    bool returns_nothing;
    bool return_handler_type;
    size_t return_size;
    // For a C function, whether CallDirectly takes it with every parameter an in scalar (and a scalar
    // result or none), so that a call from registers needs nothing else: 0 until known, 1 yes, 2 no.
    uint8_t direct;
    // Has to stay the last member: the plan is allocated with room for every parameter behind it,
    // and entries past the first live in that extra memory.
    Parameter parameters[1];
};

// Releases the value types and exported values the parameters hold before the block goes, since
// fixed and the parameters are inside it. With the pointer cleared, the next general call works
// out a new plan.
void ZVScriptForeignHandlerFreePlan(ZVScriptForeignHandlerDefinition *p_definition)
{
    if (p_definition->plan != nullptr)
        for (uint32_t i = 0; i < p_definition->plan->fixed; i++)
        {
            ZVValueRelease(p_definition->plan->parameters[i].conforming);
            ZVValueRelease(p_definition->plan->parameters[i].exported);
        }
    ZVMemoryDelete(p_definition->plan);
    p_definition->plan = nullptr;
}

namespace
{

// The type cannot be passed from registers, and one such parameter or result sends the call to the
// general path.
constexpr uint8_t kFastNone = 0;
// A primitive of at most 8 bytes, carried as the raw bits of a register.
constexpr uint8_t kFastScalar = 1;
// An ordinary value, carried as its reference.
constexpr uint8_t kFastValue = 2;

// Decides how a type crosses in a call from registers. r_scalar is set only for kFastScalar, and
// is then one of the plain scalar types with aliases removed, so that it can be compared with a
// register's scalar by pointer.
uint8_t FastKindOf(ZVTypeInfoRef p_type, const ZVForeignTypeDescriptor *p_descriptor, bool p_handler_type,
                  ZVTypeInfoRef &r_scalar)
{
    r_scalar = nullptr;
    if (p_handler_type)
        return kFastNone;
    if (p_descriptor == nullptr)
        return kFastValue;
    // The scalar types are the plain primitives: bytes with nothing to clean.
    ZVTypeInfoRef t_scalar = ZVScriptScalarTypeOf(p_type);
    // A type with a defined function can hold nothing at all, which raw bits have no way to say,
    // so it is left to the general path.
    if (t_scalar == nullptr || p_descriptor->size > sizeof(uint64_t) || p_descriptor->defined != nullptr)
        return kFastNone;
    r_scalar = t_scalar;
    return kFastScalar;
}

// Returns the definition's plan, building it on the first call. Null means the memory could not be
// had. The plan belongs to the definition and lives until ZVScriptForeignHandlerFreePlan.
ZVScriptForeignCallPlan *PlanOf(ZVScriptForeignHandlerDefinition *p_definition, ZVTypeInfoRef p_typeinfo)
{
    if (p_definition->plan != nullptr)
        return p_definition->plan;
    uint32_t t_fixed = ZVHandlerTypeInfoGetParameterCount(p_typeinfo);
    void *t_block = nullptr;
    // The struct already contains one Parameter, so the block has room for one more than needed:
    // three parameters get space for four, and a handler with none still has a whole struct.
    if (!ZVMemoryNew(sizeof(ZVScriptForeignCallPlan) + t_fixed * sizeof(ZVScriptForeignCallPlan::Parameter), t_block))
        return nullptr;
    ZVScriptForeignCallPlan *t_plan = static_cast<ZVScriptForeignCallPlan *>(t_block);
    t_plan->variadic = ZVHandlerTypeInfoIsVariadic(p_typeinfo);
    t_plan->fixed = t_fixed;
    t_plan->direct = 0;
    for (uint32_t i = 0; i < t_fixed; i++)
    {
        ZVScriptForeignCallPlan::Parameter &t_parameter = t_plan->parameters[i];
        t_parameter.type = ZVHandlerTypeInfoGetParameterType(p_typeinfo, i);
        t_parameter.mode = uint32_t(ZVHandlerTypeInfoGetParameterMode(p_typeinfo, i));
        t_parameter.descriptor = DescriptorOf(t_parameter.type);
        t_parameter.size = StorageSize(t_parameter.type);
        t_parameter.handler_type = IsForeignHandlerType(t_parameter.type);
        t_parameter.fast =
            FastKindOf(t_parameter.type, t_parameter.descriptor, t_parameter.handler_type, t_parameter.scalar);
        t_parameter.conforming = nullptr;
        t_parameter.exported = nullptr;
        t_parameter.exported_bits = 0;
    }
    t_plan->return_type = ZVHandlerTypeInfoGetReturnType(p_typeinfo);
    // Settled before the other return fields, because a handler that returns nothing must not have
    // its return type looked up for a descriptor or a size.
    t_plan->returns_nothing = ReturnsNothing(t_plan->return_type);
    t_plan->return_descriptor = t_plan->returns_nothing ? nullptr : DescriptorOf(t_plan->return_type);
    t_plan->return_handler_type = !t_plan->returns_nothing && IsForeignHandlerType(t_plan->return_type);
    t_plan->return_size = t_plan->returns_nothing ? 0 : StorageSize(t_plan->return_type);
    t_plan->return_scalar = nullptr;
    t_plan->return_fast = t_plan->returns_nothing ? kFastValue
                                                  : FastKindOf(t_plan->return_type, t_plan->return_descriptor,
                                                               t_plan->return_handler_type, t_plan->return_scalar);
    // The register paths index arrays of kMaxArgumentSlots entries by argument. They rely on fast
    // being false for longer parameter lists, so this limit must not be dropped.
    t_plan->fast = !t_plan->variadic && t_fixed <= kMaxArgumentSlots && t_plan->return_fast != kFastNone;
    for (uint32_t i = 0; i < t_fixed; i++)
        if (t_plan->parameters[i].fast == kFastNone)
            t_plan->fast = false;
    t_plan->quick = t_plan->fast;
    // The quick path gives out scalars plain zero bits and does not call initialize, so a scalar
    // type that has such a function excludes it.
    for (uint32_t i = 0; i < t_fixed; i++)
    {
        ZVScriptForeignCallPlan::Parameter &t_parameter = t_plan->parameters[i];
        if (t_parameter.fast == kFastScalar && t_parameter.descriptor->initialize != nullptr)
            t_plan->quick = false;
    }
    p_definition->plan = t_plan;
    return t_plan;
}

// Cleans each added slot once, by its type's finalize or by releasing the value in it. The general
// call runs this after success and failure alike; slots whose contents were handed on have had
// both marks removed by then.
void CleanUp(ArgumentFrame &x_frame)
{
    for (uint32_t i = 0; i < x_frame.slot_count; i++)
    {
        Slot &t_slot = x_frame.slots[i];
        if (t_slot.finalize != nullptr)
            t_slot.finalize(t_slot.storage);
        else if (t_slot.release)
        {
            ZVValueRelease(*static_cast<ZVValueRef *>(t_slot.storage));
            *static_cast<ZVValueRef *>(t_slot.storage) = nullptr;
        }
    }
}

} // namespace

// Splits a binding string into its parts. An optional prefix names the language, and without one
// the text is a C binding, so "mylib>add" and "c:mylib>add" mean the same. On success the caller
// must finalise the binding; on failure it has been finalised already.
bool ZVScriptParseForeignBinding(ZVStringRef p_binding, ZVScriptForeignBinding &r_binding)
{
    r_binding = ZVScriptForeignBinding{};
    char *t_text = nullptr;
    uint32_t t_count = 0;
    if (!ZVStringConvertToUTF8(p_binding, t_text, t_count))
        return false;
    std::string t_binding(t_text, t_count);
    ZVMemoryDeallocate(t_text);
    if (t_binding == "<builtin>")
    {
        r_binding.language = kZVScriptForeignLanguageBuiltin;
        return true;
    }
    std::string t_language;
    std::string t_rest = t_binding;
    size_t t_colon = t_binding.find(':');
    // A colon at the very end does not count as a language prefix, since nothing would be left to
    // bind. The whole text, colon included, is then read as a C binding.
    if (t_colon != std::string::npos && t_colon + 1 < t_binding.size())
    {
        t_language = t_binding.substr(0, t_colon);
        t_rest = t_binding.substr(t_colon + 1);
    }
    bool t_success;
    if (t_language.empty() || t_language == "c")
        t_success = ParseC(t_rest, r_binding);
    else if (t_language == "objc")
        t_success = ParseObjC(t_rest, r_binding);
    else if (t_language == "java")
        t_success = ParseJava(t_rest, r_binding);
    else
    {
        // An unknown prefix still parses. The refusal comes from ZVScriptBindForeignHandler, so
        // the string can be examined without raising an error.
        r_binding.language = kZVScriptForeignLanguageUnknown;
        t_success = true;
    }
    // A parser that fails may already have made some of the strings. They are released here, once
    // for all the parsers.
    if (!t_success)
        ZVScriptForeignBindingFinalize(r_binding);
    return t_success;
}

// The pointers are cleared after the release, so the binding does not keep references it no longer
// owns.
void ZVScriptForeignBindingFinalize(ZVScriptForeignBinding &x_binding)
{
    ZVValueRelease(x_binding.library);
    ZVValueRelease(x_binding.function);
    ZVValueRelease(x_binding.class_name);
    x_binding.library = x_binding.function = x_binding.class_name = nullptr;
}

namespace
{

// Finds the library for a binding. An empty name means the engine itself; other names are looked
// up in the module's cache and loaded the first time they are asked for. A library from the cache
// is borrowed: the caller must not release it.
bool LoadForeignLibrary(ZVScriptModuleRef p_module, ZVStringRef p_name, ZVCustomValueRef &r_library)
{
    if (ZVStringGetLength(p_name) == 0)
    {
        r_library = ZVScriptGetEngineLibrary();
        return r_library != nullptr;
    }
    if (p_module->library_cache == nullptr && !ZVArrayCreateMutable(p_module->library_cache))
        return false;
    // The cache is keyed by name, so the string is made into one first. The key is ours and is
    // released on the found path and on the load path.
    ZVNameRef t_key = nullptr;
    if (!ZVNameCreate(p_name, t_key))
        return false;
    ZVValueRef t_found = nullptr;
    if (ZVArrayFetchValue(p_module->library_cache, true, t_key, t_found))
    {
        ZVValueRelease(t_key);
        r_library = static_cast<ZVCustomValueRef>(t_found);
        return true;
    }
    ZVCustomValueRef t_library = nullptr;
    bool t_success = ZVScriptLoadLibrary(p_module, p_name, t_library) &&
                     ZVArrayStoreValue(p_module->library_cache, true, t_key, t_library);
    ZVValueRelease(t_key);
    // Our own reference goes, and the pointer returned below stays good through the one the cache
    // holds. That is why a library that could not be stored counts as a failure.
    ZVValueRelease(t_library);
    if (t_success)
        r_library = t_library;
    return t_success;
}

} // namespace

// Finds the function of a foreign handler and records it in the definition, so the work is done
// once and later calls return at the first test. Without r_available a handler that cannot be
// bound is an error. With it the caller is asking a question, and a missing library or function is
// answered with false in r_available and a successful return.
bool ZVScriptBindForeignHandler(ZVScriptInstanceRef p_instance, ZVScriptForeignHandlerDefinition *p_definition,
                                bool *r_available)
{
    if (p_definition->bound_kind != kZVScriptBindingKindUnbound)
    {
        if (r_available != nullptr)
            *r_available = true;
        return true;
    }
    ZVScriptModuleRef t_module = p_instance->module;
    ZVNameRef t_handler_name = ZVScriptGetDefinitionName(t_module, reinterpret_cast<ZVScriptDefinition *>(p_definition));
    // The shared answer for a function that cannot be had. Asked about availability, it clears the
    // pending error and succeeds; otherwise the error stays pending and the binding fails.
    auto t_unavailable = [&]() {
        if (r_available != nullptr)
        {
            ZVErrorReset();
            *r_available = false;
            return true;
        }
        return false;
    };
    char *t_text = nullptr;
    uint32_t t_length = 0;
    if (!ZVStringConvertToUTF8(p_definition->binding, t_text, t_length))
        return false;
    std::string t_binding(t_text, t_length);
    ZVMemoryDeallocate(t_text);
    uint32_t t_index = 0;
    // In a module that has a table of built-ins, a binding made up only of digits is a position in
    // that table: "12" is entry 12. Any other text, or a module without a table, goes on to the
    // parser.
    if (t_module->builtins != nullptr && ReadsAsIndex(t_binding, t_index))
    {
        // An index past the table's end is refused, never read.
        if (t_index >= t_module->builtin_count)
        {
            ZVScriptThrowError(kZVScriptErrorForeignHandlerBinding, "module", t_module->name, "handler",
                               t_handler_name, nullptr);
            return t_unavailable();
        }
        p_definition->function = reinterpret_cast<void *>(t_module->builtins[t_index]);
        p_definition->bound_kind = kZVScriptBindingKindBuiltin;
        if (r_available != nullptr)
            *r_available = true;
        return true;
    }
    ZVScriptForeignBinding t_parsed;
    if (!ZVScriptParseForeignBinding(p_definition->binding, t_parsed))
        return false;
    bool t_success = false;
    switch (t_parsed.language)
    {
    case kZVScriptForeignLanguageUnknown:
        t_success = ZVErrorThrowGeneric(ZVSTR("unknown language"));
        break;
    case kZVScriptForeignLanguageBuiltin:
        // The text "<builtin>" carries no position, so there is no function to find from it.
        t_success = ZVErrorThrowGeneric(ZVSTR("unable to bind <builtin> handler"));
        if (r_available != nullptr)
            t_success = t_unavailable();
        break;
    case kZVScriptForeignLanguageObjC:
        if (r_available != nullptr)
            t_success = t_unavailable();
        else
            t_success = ZVErrorThrowGeneric(ZVSTR("objc binding not supported on this platform"));
        break;
    case kZVScriptForeignLanguageJava:
        // No Java virtual machine exists on this host.
        ZVScriptThrowError(kZVScriptErrorForeignHandlerBinding, "module", t_module->name, "handler", t_handler_name,
                           nullptr);
        t_success = t_unavailable();
        break;
    case kZVScriptForeignLanguageC:
    {
        ZVCustomValueRef t_library = nullptr;
        if (!LoadForeignLibrary(t_module, t_parsed.library, t_library))
        {
            // The engine's library can be absent without an error having been raised. One is added
            // here so that a failed binding always has an error to report.
            if (!ZVErrorIsPending())
                ZVErrorThrowGeneric(ZVSTR("unable to load foreign library"));
            t_success = t_unavailable();
            break;
        }
        void *t_function = ZVSLibraryLookupSymbol(t_library, t_parsed.function);
        if (t_function == nullptr)
        {
            ZVScriptThrowError(kZVScriptErrorForeignHandlerBinding, "module", t_module->name, "handler",
                               t_handler_name, nullptr);
            t_success = t_unavailable();
            break;
        }
        ZVTypeInfoRef t_type = t_module->types[p_definition->type]->typeinfo;
        ffi_cif *t_cif = nullptr;
        // The call interface of a fixed signature is prepared once and kept. A variadic one
        // depends on the arguments of each call, so its cif stays null and the general call
        // prepares one every time. A failure here leaves t_success false and the definition
        // unbound.
        if (!ZVHandlerTypeInfoIsVariadic(t_type) && !ZVHandlerTypeInfoGetLayoutType(t_type, t_parsed.abi, t_cif))
            break;
        // The definition is written only now that every step has worked, so a failed attempt
        // leaves it unbound and a later call tries again.
        p_definition->function = t_function;
        p_definition->cif = t_cif;
        p_definition->abi = t_parsed.abi;
        p_definition->thread = uint8_t(t_parsed.thread);
        p_definition->bound_kind = kZVScriptBindingKindC;
        if (r_available != nullptr)
            *r_available = true;
        t_success = true;
        break;
    }
    }
    // Every language case leaves the switch with a break and not a return, so that the parsed
    // strings are released here.
    ZVScriptForeignBindingFinalize(t_parsed);
    return t_success;
}

// The general call, which handles every signature: it binds, moves the arguments into a frame on
// the stack, calls through libffi or a shim, then turns the result and the out arguments back into
// values. x_arguments holds references owned by the caller; those of out and inout parameters are
// replaced. r_result is set only on success.
bool ZVScriptCallForeignHandlerWithValues(ZVScriptInstanceRef p_instance,
                                          ZVScriptForeignHandlerDefinition *p_definition, ZVValueRef *x_arguments,
                                          uint32_t p_count, ZVValueRef &r_result)
{
    ZVScriptModuleRef t_module = p_instance->module;
    ZVScriptDefinition *t_as_definition = reinterpret_cast<ZVScriptDefinition *>(p_definition);
    if (!ZVScriptBindForeignHandler(p_instance, p_definition, nullptr))
        return false;
    ZVScriptHandlerType *t_type = reinterpret_cast<ZVScriptHandlerType *>(t_module->types[p_definition->type]);
    ZVTypeInfoRef t_typeinfo = t_type->typeinfo;
    ZVScriptForeignCallPlan *t_plan = PlanOf(p_definition, t_typeinfo);
    if (t_plan == nullptr)
        return false;
    bool t_variadic = t_plan->variadic;
    uint32_t t_fixed = t_plan->fixed;
    // A variadic handler takes its declared parameters and any number more, up to the slot limit;
    // the others take exactly what they declare.
    if (t_variadic ? p_count < t_fixed : p_count != t_fixed)
        return ZVScriptThrowError(kZVScriptErrorWrongNumberOfArguments, "module", t_module->name, "handler",
                                  ZVScriptGetDefinitionName(t_module, t_as_definition), nullptr);
    // Each argument takes one slot of the frame; more would run past its tables.
    if (p_count > kMaxArgumentSlots)
        return ZVErrorThrowGeneric(ZVSTR("a foreign call takes at most 32 arguments"));
    // The area is several kilobytes, so it is left unset and only the two counters are started;
    // Reserve clears each piece as it is used.
    ArgumentFrame t_frame;
    t_frame.used = 0;
    t_frame.slot_count = 0;
    // An entry is read only after the loop below has filled it for every argument, so nothing is cleared.
    void *t_storages[kMaxArgumentSlots];
    // The libffi types of the variadic extras, at the same index as the argument. Entries of
    // declared parameters stay unset and are not read.
    ffi_type *t_extra_types[kMaxArgumentSlots];
    bool t_success = true;
    for (uint32_t i = 0; t_success && i < p_count; i++)
    {
        bool t_extra = i >= t_fixed;
        // An extra has no declared type, so its value's own type is used, and a null entry counts
        // as the null value. Extras are in arguments.
        ZVTypeInfoRef t_param = t_extra ? ZVValueGetTypeInfo(x_arguments[i] ? x_arguments[i] : kZVNull)
                                        : t_plan->parameters[i].type;
        uint32_t t_mode = t_extra ? uint32_t(kZVHandlerTypeFieldModeIn) : t_plan->parameters[i].mode;
        const ZVForeignTypeDescriptor *t_descriptor = t_extra ? DescriptorOf(t_param) : t_plan->parameters[i].descriptor;
        bool t_handler_type = t_extra ? IsForeignHandlerType(t_param) : t_plan->parameters[i].handler_type;
        void *t_storage = nullptr;
        if (!Reserve(t_frame, t_extra ? StorageSize(t_param) : t_plan->parameters[i].size, t_storage))
        {
            t_success = false;
            break;
        }
        // The incoming value of an out argument is ignored. The callee finds the type's initial
        // state or, without an initialize function, zeroes.
        if (t_mode == kZVHandlerTypeFieldModeOut)
        {
            if (t_descriptor != nullptr && t_descriptor->initialize != nullptr && !t_descriptor->initialize(t_storage))
                t_success = false;
        }
        else
        {
            ZVValueRef t_value = x_arguments[i] != nullptr ? x_arguments[i] : kZVNull;
            bool t_conforms = true;
            if (!Marshal(t_value, t_param, t_descriptor, t_handler_type, t_storage, t_conforms))
                t_success = false;
            else if (!t_conforms)
            {
                ZVScriptThrowError(kZVScriptErrorArgumentValueType, "module", t_module->name, "handler",
                                   ZVScriptGetDefinitionName(t_module, t_as_definition), "parameter",
                                   i < t_type->parameter_name_count ? t_type->parameter_names[i] : ZVNAME(""), "type",
                                   t_param, "value", t_value, nullptr);
                t_success = false;
            }
            // A variadic extra is widened the way C promotes it.
            if (t_success && t_extra && t_descriptor != nullptr && t_descriptor->promote != nullptr &&
                t_descriptor->promoted_type != nullptr && t_descriptor->promoted_type != kZVNullTypeInfo)
                t_success = t_descriptor->promote(t_storage);
        }
        if (!t_success)
        {
            // A storage that was never filled has nothing to clean.
            break;
        }
        // Kept apart from the frame's values array: for an out or inout argument that array leads
        // to a pointer to the storage, while the conversion back after the call needs the storage
        // itself.
        t_storages[i] = t_storage;
        // Only ordinary values own a reference to release. Foreign data has its finalize, and a
        // handler's function pointer is not a reference.
        bool t_release = t_descriptor == nullptr && !t_handler_type;
        void (*t_finalize)(void *) = t_descriptor != nullptr ? t_descriptor->finalize : nullptr;
        if (t_mode == kZVHandlerTypeFieldModeIn)
            t_success = AddSlot(t_frame, t_storage, t_finalize, t_release, t_storage);
        else
        {
            // Both libffi and the shims are given the address of each argument. Here the argument
            // is itself a pointer, so it needs a place of its own: values leads to t_pointer,
            // which holds the address of t_storage.
            void *t_pointer = nullptr;
            t_success = Reserve(t_frame, sizeof(void *), t_pointer);
            if (t_success)
            {
                *static_cast<void **>(t_pointer) = t_storage;
                t_success = AddSlot(t_frame, t_storage, t_finalize, t_release, t_pointer);
            }
        }
        if (t_extra && t_success)
        {
            ffi_type *t_layout = nullptr;
            if (t_descriptor != nullptr)
            {
                // The layout has to agree with the widening done above. A type that C promotes in
                // a variadic call is described by its promoted type and any other by itself, while
                // a value without foreign data goes as a pointer.
                ZVTypeInfoRef t_promoted = t_descriptor->promoted_type != nullptr &&
                                                   t_descriptor->promoted_type != kZVNullTypeInfo
                                               ? t_descriptor->promoted_type
                                               : t_param;
                ZVResolvedTypeInfo t_resolved;
                if (ZVTypeInfoResolve(t_promoted, t_resolved))
                    t_layout = ZVForeignTypeInfoGetLayoutType(t_resolved.type);
            }
            t_extra_types[i] = t_layout != nullptr ? t_layout : &ffi_type_pointer;
        }
    }
    ZVTypeInfoRef t_return = t_plan->return_type;
    bool t_nothing = t_plan->returns_nothing;
    void *t_result_storage = nullptr;
    if (t_success && !t_nothing)
    {
        size_t t_size = t_plan->return_size;
        // libffi writes an integer result narrower than ffi_arg as a full ffi_arg, so a smaller
        // place would be written past its end.
        t_success = Reserve(t_frame, t_size < sizeof(ffi_arg) ? sizeof(ffi_arg) : t_size, t_result_storage);
    }
    if (t_success)
    {
        // Gives the callee a valid place to write to when there is no result to keep.
        ffi_arg t_ignored = 0;
        void *t_result_place = t_result_storage != nullptr ? t_result_storage : &t_ignored;
        if (p_definition->bound_kind == kZVScriptBindingKindBuiltin)
            reinterpret_cast<ZVScriptBuiltinShim>(p_definition->function)(t_result_place, t_frame.values);
        else if (p_definition->bound_kind == kZVScriptBindingKindC)
        {
            ffi_cif *t_cif = p_definition->cif;
            // Built for this call alone from the actual arguments. t_types must stay alive until
            // ffi_call returns, because the interface points to it.
            ffi_cif t_var_cif;
            ffi_type *t_types[kMaxArgumentSlots];
            if (t_variadic)
            {
                // The fixed part's layout comes from the prepared fixed call interface of the type.
                for (uint32_t i = 0; i < p_count; i++)
                {
                    // A declared parameter has its foreign layout only when it goes in; out and
                    // inout ones are addresses and so are pointers to libffi, as ordinary values
                    // are.
                    if (i < t_fixed)
                    {
                        const ZVForeignTypeDescriptor *t_descriptor =
                            DescriptorOf(ZVHandlerTypeInfoGetParameterType(t_typeinfo, i));
                        ffi_type *t_layout = nullptr;
                        if (t_descriptor != nullptr && ZVHandlerTypeInfoGetParameterMode(t_typeinfo, i) == 0)
                        {
                            ZVResolvedTypeInfo t_resolved;
                            if (ZVTypeInfoResolve(ZVHandlerTypeInfoGetParameterType(t_typeinfo, i), t_resolved))
                                t_layout = ZVForeignTypeInfoGetLayoutType(t_resolved.type);
                        }
                        t_types[i] = t_layout != nullptr ? t_layout : &ffi_type_pointer;
                    }
                    else
                        t_types[i] = t_extra_types[i];
                }
                ffi_type *t_return_layout = &ffi_type_void;
                if (!t_nothing)
                {
                    const ZVForeignTypeDescriptor *t_descriptor = DescriptorOf(t_return);
                    ZVResolvedTypeInfo t_resolved;
                    if (t_descriptor != nullptr && ZVTypeInfoResolve(t_return, t_resolved))
                        t_return_layout = ZVForeignTypeInfoGetLayoutType(t_resolved.type);
                    else
                        t_return_layout = &ffi_type_pointer;
                    if (t_return_layout == nullptr)
                        t_return_layout = &ffi_type_pointer;
                }
                // libffi is told how many arguments are fixed and how many there are in all, since
                // a platform may pass the variadic ones differently.
                if (ffi_prep_cif_var(&t_var_cif, FFI_DEFAULT_ABI, t_fixed, p_count, t_return_layout, t_types) != FFI_OK)
                    t_success = ZVErrorThrowGeneric(ZVSTR("unexpected libffi failure"));
                t_cif = &t_var_cif;
            }
            if (t_success)
                ffi_call(t_cif, reinterpret_cast<void (*)()>(p_definition->function), t_result_place, t_frame.values);
        }
        else
            t_success = ZVErrorThrowGeneric(ZVSTR("foreign handler cannot be called on this platform"));
        // A callee has no status to return. It reports failure by leaving an error pending, which
        // turns the whole call into a failure before its result is used.
        if (t_success && ZVErrorIsPending())
            t_success = false;
    }
    ZVValueRef t_result = nullptr;
    if (t_success)
        t_success = t_nothing ? (t_result = ZVValueRetain(kZVNull), true)
                              : Unmarshal(t_return, t_plan->return_descriptor, t_plan->return_handler_type,
                                          t_result_storage, t_result);
    else if (t_result_storage != nullptr && !t_nothing && t_plan->return_descriptor == nullptr)
    {
        ZVValueRelease(*static_cast<ZVValueRef *>(t_result_storage));
    }
    // Extras are in arguments, so only the declared parameters are looked at. Each out or inout
    // storage becomes a value again.
    for (uint32_t i = 0; t_success && i < t_fixed && i < p_count; i++)
    {
        const ZVScriptForeignCallPlan::Parameter &t_parameter = t_plan->parameters[i];
        if (t_parameter.mode == kZVHandlerTypeFieldModeIn)
            continue;
        ZVValueRef t_value = nullptr;
        if (!Unmarshal(t_parameter.type, t_parameter.descriptor, t_parameter.handler_type, t_storages[i], t_value))
        {
            t_success = false;
            break;
        }
        // The value took the contents over: the slot has nothing left to clean.
        for (uint32_t s = 0; s < t_frame.slot_count; s++)
            if (t_frame.slots[s].storage == t_storages[i])
            {
                t_frame.slots[s].finalize = nullptr;
                t_frame.slots[s].release = false;
            }
        // The caller's old reference is released and the new one put in its place, so x_arguments
        // goes on owning one reference per entry.
        ZVValueRelease(x_arguments[i]);
        x_arguments[i] = t_value;
    }
    // Runs for every outcome once the frame exists, releasing the references that in arguments
    // took and whatever storage was not converted back.
    CleanUp(t_frame);
    if (!t_success)
    {
        ZVValueRelease(t_result);
        return false;
    }
    r_result = t_result;
    return true;
}

// Compares by pointer, so an alias or an optional form of these types is not recognised;
// ZVScriptScalarTypeOf sees through aliases.
bool ZVScriptIsScalarType(ZVTypeInfoRef p_type)
{
    return p_type != nullptr && (p_type == kZVSInt32TypeInfo || p_type == kZVUInt32TypeInfo ||
                                 p_type == kZVDoubleTypeInfo || p_type == kZVCBoolTypeInfo || p_type == kZVBoolTypeInfo);
}

// Gives the plain scalar that a type is or stands for, or null when it is not one. Registers store
// this pointer, which lets the call paths compare types without resolving them again. A type that
// does not resolve gives null and leaves no error.
ZVTypeInfoRef ZVScriptScalarTypeOf(ZVTypeInfoRef p_type)
{
    if (p_type == nullptr || ZVScriptIsScalarType(p_type))
        return p_type;
    ZVResolvedTypeInfo t_resolved;
    if (!ZVTypeInfoResolve(p_type, t_resolved))
    {
        ZVErrorReset();
        return nullptr;
    }
    // An optional scalar can be nothing, which only a value says.
    return !t_resolved.is_optional && ZVScriptIsScalarType(t_resolved.named_type) ? t_resolved.named_type : nullptr;
}

// Encodes a boxed number as register bits. Integers always have an encoding; for a real the result
// says whether it could be given as bits.
bool ZVScriptNumberBitsOf(ZVNumberRef p_number, uint64_t &r_bits)
{
    if (ZVNumberIsInteger(p_number))
    {
        r_bits = ZVScriptNumberBitsOfInteger(ZVNumberFetchAsInteger(p_number));
        return true;
    }
    return ZVScriptNumberBitsOfReal(ZVNumberFetchAsReal(p_number), r_bits);
}

// Gives the register's content as a value, boxing raw bits when needed. The box is kept in the
// register, so asking again costs nothing, and r_value is borrowed from there. A register with
// neither scalar nor value gives null and still succeeds. False means a box could not be made.
bool ZVScriptRegisterGetValue(ZVScriptRegister &x_register, ZVValueRef &r_value)
{
    if (x_register.scalar == kZVNumberTypeInfo && x_register.value == nullptr)
    {
        ZVNumberRef t_box = nullptr;
        // The bits tell whether the number is an integer. If so its low 32 bits are the signed
        // value, so low bits of 0xFFFFFFFF box as -1.
        bool t_made = ZVScriptNumberBitsAreInteger(x_register.bits)
                          ? ZVNumberCreateWithInteger(int32_t(uint32_t(x_register.bits)), t_box)
                          : ZVNumberCreateWithReal(ZVScriptNumberBitsAsReal(x_register.bits), t_box);
        if (!t_made)
        {
            r_value = nullptr;
            return false;
        }
        x_register.value = t_box;
    }
    // A number has its box by now and skips this step. The other scalars become foreign values
    // whose contents are read from the bits.
    if (x_register.scalar != nullptr && x_register.value == nullptr)
    {
        ZVForeignValueRef t_box = nullptr;
        if (!ZVForeignValueCreate(x_register.scalar, &x_register.bits, t_box))
        {
            r_value = nullptr;
            return false;
        }
        x_register.value = t_box;
    }
    r_value = x_register.value;
    return true;
}

namespace
{

// A value the plan has seen conform, or the full check (whose answer is then kept).
bool Conforms(ZVScriptForeignCallPlan::Parameter &x_parameter, ZVValueRef p_value, bool &r_conforms)
{
    ZVTypeInfoRef t_type = ZVValueGetTypeInfo(p_value);
    r_conforms = true;
    if (t_type == x_parameter.type || t_type == x_parameter.conforming)
        return true;
    // A type that does not conform is an answer, not a failure: false is returned only when the
    // check itself left an error pending.
    if (!ZVTypeInfoConforms(t_type, x_parameter.type))
    {
        r_conforms = false;
        return !ZVErrorIsPending();
    }
    // Held, so a type freed and another made at its address is never taken for it.
    ZVValueRelease(x_parameter.conforming);
    x_parameter.conforming = ZVValueRetain(t_type);
    return true;
}

} // namespace

namespace
{

// Whether CallDirectly takes a function of the call interface: one of the default convention whose few
// parameters and result are all 32-bit integers, or that returns nothing.
bool TakesDirectly(ffi_cif *p_cif, uint32_t p_count, bool p_returns_nothing)
{
#if defined(__x86_64__) && !defined(_WIN64)
    // The integer kinds that fit the low half of a general register. Floating-point types travel
    // in other registers under this convention and so must go through libffi.
    auto t_plain = [](const ffi_type *p_type) {
        switch (p_type->type)
        {
        case FFI_TYPE_INT:
        case FFI_TYPE_SINT32:
        case FFI_TYPE_UINT32:
            return true;
        default:
            return false;
        }
    };
    // The limit of four is the number of arguments InvokeDirectly can pass and the size of the bit
    // array in ZVScriptCallDirectFromRegisters; the three have to change together.
    if (p_cif->abi != FFI_DEFAULT_ABI || p_count > 4 || p_cif->nargs != p_count ||
        (!p_returns_nothing && !t_plain(p_cif->rtype)) || (p_returns_nothing && p_cif->rtype->type != FFI_TYPE_VOID))
        return false;
    for (uint32_t i = 0; i < p_count; i++)
        if (!t_plain(p_cif->arg_types[i]))
            return false;
    return true;
#else
    (void)p_cif;
    (void)p_count;
    (void)p_returns_nothing;
    return false;
#endif
}

// Calls a function TakesDirectly took, each argument in a general register as its own low bits; the
// return register's bits.
uint64_t InvokeDirectly(void *p_function, const uint64_t *p_bits, uint32_t p_count)
{
    // The function pointer is cast to a type with the right number of 64-bit arguments. The
    // default case stands for four, the most that TakesDirectly lets through. After a function
    // that returns nothing the bits mean nothing, and the callers ignore them.
    switch (p_count)
    {
    case 0:
        return reinterpret_cast<uint64_t (*)()>(p_function)();
    case 1:
        return reinterpret_cast<uint64_t (*)(uint64_t)>(p_function)(p_bits[0]);
    case 2:
        return reinterpret_cast<uint64_t (*)(uint64_t, uint64_t)>(p_function)(p_bits[0], p_bits[1]);
    case 3:
        return reinterpret_cast<uint64_t (*)(uint64_t, uint64_t, uint64_t)>(p_function)(p_bits[0], p_bits[1],
                                                                                        p_bits[2]);
    default:
        return reinterpret_cast<uint64_t (*)(uint64_t, uint64_t, uint64_t, uint64_t)>(p_function)(
            p_bits[0], p_bits[1], p_bits[2], p_bits[3]);
    }
}

// A C function of the default convention whose few parameters and result are all 32-bit integers (or that
// returns nothing) is called directly: under the x86-64 System V convention each goes in a general register
// as its own low bits, just as the call interface would pass it, without its generic marshalling. r_result
// gets the return register, whose bits above the result the caller drops. False (and nothing called) for
// any other function.
bool CallDirectly(ffi_cif *p_cif, void *p_function, const uint64_t *p_bits, uint32_t p_count, bool p_returns_nothing,
                  uint64_t &r_result)
{
    if (!TakesDirectly(p_cif, p_count, p_returns_nothing))
        return false;
    r_result = InvokeDirectly(p_function, p_bits, p_count);
    return true;
}

} // namespace

// The shortest way to call a C function: raw bits go from the registers to the function with no
// storage, boxing or libffi. When it returns true with r_done false, nothing was called and the
// caller has to take another path. When it returns false, the function ran and left an error. A
// first call never ends here, because the plan does not exist yet.
bool ZVScriptCallDirectFromRegisters(ZVScriptForeignHandlerDefinition *p_definition, ZVScriptRegister *p_registers,
                                     const uint32_t *p_arguments, uint32_t p_count, ZVScriptRegister &r_result,
                                     bool &r_done)
{
    r_done = false;
    ZVScriptForeignCallPlan *t_plan = p_definition->plan;
    if (t_plan == nullptr || !t_plan->quick || p_count != t_plan->fixed || t_plan->direct == 2 ||
        p_definition->bound_kind != kZVScriptBindingKindC || p_definition->cif == nullptr)
        return true;
    // Worked out on the first attempt after binding and remembered in the plan, so later calls
    // test one byte. A signature found unsuitable is turned away at the top from then on.
    if (t_plan->direct == 0)
    {
        bool t_direct = (t_plan->returns_nothing || t_plan->return_fast == kFastScalar) &&
                        TakesDirectly(p_definition->cif, p_count, t_plan->returns_nothing);
        for (uint32_t i = 0; t_direct && i < p_count; i++)
            t_direct =
                t_plan->parameters[i].fast == kFastScalar && t_plan->parameters[i].mode == kZVHandlerTypeFieldModeIn;
        t_plan->direct = t_direct ? 1 : 2;
        if (!t_direct)
            return true;
    }
    // Four are enough: direct is 1 only when TakesDirectly accepted the count.
    uint64_t t_bits[4];
    for (uint32_t i = 0; i < p_count; i++)
    {
        const ZVScriptForeignCallPlan::Parameter &t_parameter = t_plan->parameters[i];
        const ZVScriptRegister &t_register = p_registers[p_arguments[i]];
        // Bits are usable in two cases: the register already holds the parameter's scalar type, or
        // its box is the very value exported last time, whose bits are remembered. In any other
        // case the function returns before the call, and since no reference has been taken there
        // is nothing to undo.
        if (t_register.scalar == t_parameter.scalar)
            t_bits[i] = t_register.bits;
        else if ((t_register.scalar == nullptr || t_register.scalar == kZVNumberTypeInfo) &&
                 t_register.value != nullptr && t_register.value == t_parameter.exported)
            t_bits[i] = t_parameter.exported_bits;
        else
            return true;
    }
    uint64_t t_result = InvokeDirectly(p_definition->function, t_bits, p_count);
    if (ZVErrorIsPending())
        return false;
    r_done = true;
    if (t_plan->returns_nothing)
    {
        // The register's fields are written without releasing what they held, so r_result must
        // come in holding nothing that needs a release.
        r_result.scalar = nullptr;
        r_result.value = ZVValueRetain(kZVNull);
        return true;
    }
    // Keeps only the result's own bytes. For a size of 4 the mask is 0xFFFFFFFF, so an upper half
    // left over in the register is dropped. The test for 8 bytes is needed because a shift by 64
    // is undefined.
    if (t_plan->return_descriptor->size < sizeof(uint64_t))
        t_result &= (uint64_t(1) << (8 * t_plan->return_descriptor->size)) - 1;
    r_result.scalar = t_plan->return_scalar;
    r_result.bits = t_result;
    r_result.value = nullptr;
    return true;
}

// Calls a bound built-in, or a C function of scalars, without conversions through the general
// frame. It covers arguments that already have their parameter's type or were seen to conform
// before. As in the direct call, true with r_done false means that nothing was called and another
// path must take over. r_outs receives the out and inout results at the index of their argument.
bool ZVScriptCallQuickBuiltin(ZVScriptForeignHandlerDefinition *p_definition, ZVScriptRegister *p_registers,
                              const uint32_t *p_arguments, uint32_t p_count, ZVScriptRegister *r_outs,
                              ZVScriptRegister &r_result, bool &r_done)
{
    r_done = false;
    ZVScriptForeignCallPlan *t_plan = p_definition->plan;
    // The plan is made by the first call, which takes the general path. A C function is called here too when
    // every parameter is an in scalar and it returns a scalar or nothing: its call interface takes the bits.
    bool t_c = p_definition->bound_kind == kZVScriptBindingKindC;
    if (t_plan == nullptr || !t_plan->quick || p_count != t_plan->fixed ||
        (p_definition->bound_kind != kZVScriptBindingKindBuiltin && !(t_c && p_definition->cif != nullptr)))
        return true;
    // A value returned by a C function is left to the general path; only a scalar or no result is
    // taken here.
    if (t_c && !t_plan->returns_nothing && t_plan->return_fast != kFastScalar)
        return true;
    // Four tables indexed by argument: scalar bits, value references, the addresses given to the
    // callee, and the extra level of address that out and inout arguments need.
    uint64_t t_bits[kMaxArgumentSlots];
    ZVValueRef t_values[kMaxArgumentSlots];
    void *t_pointers[kMaxArgumentSlots];
    void *t_indirect[kMaxArgumentSlots];
    // This pass takes no reference for the call and empties no register, so any return from it
    // leaves the arguments ready for another path. That is why the handing over of inout values
    // waits for a second loop.
    for (uint32_t i = 0; i < p_count; i++)
    {
        ZVScriptForeignCallPlan::Parameter &t_parameter = t_plan->parameters[i];
        ZVScriptRegister &t_register = p_registers[p_arguments[i]];
        if (t_c && (t_parameter.fast != kFastScalar || t_parameter.mode != kZVHandlerTypeFieldModeIn))
            return true;
        if (t_parameter.fast == kFastScalar)
        {
            t_pointers[i] = &t_bits[i];
            if (t_parameter.mode == kZVHandlerTypeFieldModeOut)
                t_bits[i] = 0;
            else if (t_register.scalar == t_parameter.scalar)
                t_bits[i] = t_register.bits;
            // A number or boolean register's box (a constant, most often) is exported as the register path
            // exports it, once: numbers and booleans never change.
            else if ((t_register.scalar == nullptr || t_register.scalar == kZVNumberTypeInfo) &&
                     t_register.value != nullptr && t_register.value == t_parameter.exported)
                t_bits[i] = t_parameter.exported_bits;
            else if ((t_register.scalar == nullptr || t_register.scalar == kZVNumberTypeInfo) && t_register.value != nullptr &&
                     (ZVValueGetTypeCode(t_register.value) == kZVValueTypeCodeNumber ||
                      ZVValueGetTypeCode(t_register.value) == kZVValueTypeCodeBoolean) &&
                     t_parameter.descriptor->export_value != nullptr)
            {
                // The first time a box is passed it is checked and exported, and then remembered
                // with its bits. The next call with the same box, such as a constant in a loop,
                // takes the branch above.
                bool t_conforms = false;
                t_bits[i] = 0;
                if (!Conforms(t_parameter, t_register.value, t_conforms) || !t_conforms ||
                    !t_parameter.descriptor->export_value(t_parameter.descriptor, t_register.value, false, &t_bits[i]))
                {
                    // The general path reports what went wrong, as it always has.
                    ZVErrorReset();
                    return true;
                }
                ZVValueRelease(t_parameter.exported);
                t_parameter.exported = ZVValueRetain(t_register.value);
                t_parameter.exported_bits = t_bits[i];
            }
            else if (t_register.scalar == nullptr && t_register.value != nullptr &&
                     ZVValueGetTypeInfo(t_register.value) == t_parameter.conforming &&
                     ZVValueGetTypeCode(t_register.value) == kZVValueTypeCodeForeignValue &&
                     ZVForeignTypeInfoGetDescriptor(t_parameter.conforming) == t_parameter.descriptor)
            {
                // A foreign value of another name for the type, already seen to conform: the same data.
                t_bits[i] = 0;
                memcpy(&t_bits[i], ZVForeignValueGetContentsPtr(static_cast<ZVForeignValueRef>(t_register.value)),
                       t_parameter.descriptor->size);
            }
            else
                return true;
        }
        else
        {
            // A value the shim takes as it is: lent when in, made by the shim when out, held for it (below)
            // when inout.
            t_pointers[i] = &t_values[i];
            // Null to begin with, so that an out argument the shim never sets is given back as the
            // null value.
            t_values[i] = nullptr;
            if (t_parameter.mode != kZVHandlerTypeFieldModeOut)
            {
                // An unboxed scalar's box, when it has one, is its value (an inout one must be the
                // register's only content, to be handed over).
                ZVValueRef t_value = t_register.value;
                if (t_value == nullptr ||
                    (t_register.scalar != nullptr && t_parameter.mode == kZVHandlerTypeFieldModeInOut))
                    return true;
                ZVTypeInfoRef t_type = ZVValueGetTypeInfo(t_value);
                // Any type other than the parameter's own must have been seen to conform by an
                // earlier call. Foreign values are turned away even then, because they have to be
                // bridged first.
                if (t_type != t_parameter.type &&
                    (t_type != t_parameter.conforming || ZVValueGetTypeCode(t_value) == kZVValueTypeCodeForeignValue))
                    return true;
                t_values[i] = t_value;
            }
        }
        if (t_parameter.mode != kZVHandlerTypeFieldModeIn)
        {
            // The callee expects the address of a pointer here: t_pointers leads to t_indirect,
            // which leads to the bits or the value.
            t_indirect[i] = t_pointers[i];
            t_pointers[i] = &t_indirect[i];
        }
    }
    // An inout value is the shim's to replace, so it is held for it; one that its register alone holds is
    // handed over, not shared, so that the shim may change it in place, as the register path does it (a
    // register passed twice keeps its hold: the shim would see its input change).
    bool t_handed[kMaxArgumentSlots];
    for (uint32_t i = 0; i < p_count; i++)
    {
        t_handed[i] = false;
        ZVScriptForeignCallPlan::Parameter &t_parameter = t_plan->parameters[i];
        if (t_parameter.fast == kFastScalar || t_parameter.mode != kZVHandlerTypeFieldModeInOut)
            continue;
        ZVScriptRegister &t_register = p_registers[p_arguments[i]];
        // A count of 1 means that the register is the only holder. With a count of 2, or when the
        // same register is passed twice, the value is retained for the shim and the register keeps
        // its own hold.
        bool t_shared = ZVValueGetRetainCount(t_values[i]) != 1;
        for (uint32_t j = 0; j < p_count && !t_shared; j++)
            t_shared = j != i && p_arguments[j] == p_arguments[i];
        if (t_shared)
            ZVValueRetain(t_values[i]);
        else
        {
            // Emptied before the call, since the shim may replace or free the value. The reference
            // now lives in t_values alone.
            t_register.value = nullptr;
            t_handed[i] = true;
        }
    }
    uint64_t t_result_bits = 0;
    ZVValueRef t_result_value = nullptr;
    void *t_result_place = t_plan->return_fast == kFastScalar ? static_cast<void *>(&t_result_bits)
                                                              : static_cast<void *>(&t_result_value);
    if (t_c)
    {
        // CallDirectly refuses a signature it cannot pass, and the prepared call interface then
        // does the same call the slower way. t_pointers holds the addresses of the bits, as
        // ffi_call wants them.
        if (!CallDirectly(p_definition->cif, p_definition->function, t_bits, p_count, t_plan->returns_nothing,
                          t_result_bits))
            ffi_call(p_definition->cif, reinterpret_cast<void (*)()>(p_definition->function), t_result_place,
                     t_pointers);
        // A narrow result is widened in the call's return register; only its own bytes are the value.
        if (!t_plan->returns_nothing && t_plan->return_descriptor->size < sizeof(uint64_t))
            t_result_bits &= (uint64_t(1) << (8 * t_plan->return_descriptor->size)) - 1;
    }
    else
        reinterpret_cast<ZVScriptBuiltinShim>(p_definition->function)(t_result_place, t_pointers);
    // Noted once straight after the call, because it decides for each value below whether it goes
    // to r_outs or has to be cleaned up.
    bool t_failed = ZVErrorIsPending();
    for (uint32_t i = 0; i < p_count; i++)
    {
        ZVScriptForeignCallPlan::Parameter &t_parameter = t_plan->parameters[i];
        if (t_parameter.mode == kZVHandlerTypeFieldModeIn)
            continue;
        if (t_parameter.fast == kFastScalar)
        {
            r_outs[i].scalar = t_parameter.scalar;
            r_outs[i].bits = t_bits[i];
            r_outs[i].value = nullptr;
        }
        else if (t_failed)
        {
            // A failed call gives a handed-over register back what the shim left.
            ZVScriptRegister &t_register = p_registers[p_arguments[i]];
            // Only a register that is still empty takes its value back. A value that was shared,
            // not handed over, was retained for the shim, and that reference is released instead.
            if (t_handed[i] && t_register.value == nullptr && t_register.scalar == nullptr)
                t_register.value = t_values[i];
            else
                ZVValueRelease(t_values[i]);
        }
        else
        {
            r_outs[i].scalar = nullptr;
            r_outs[i].value = t_values[i] != nullptr ? t_values[i] : ZVValueRetain(kZVNull);
        }
    }
    if (t_failed)
    {
        // A callee can make a result and still fail; the result then has no receiver.
        ZVValueRelease(t_result_value);
        return false;
    }
    r_done = true;
    if (t_plan->returns_nothing)
    {
        r_result.scalar = nullptr;
        r_result.value = ZVValueRetain(kZVNull);
    }
    else if (t_plan->return_fast == kFastScalar)
    {
        r_result.scalar = t_plan->return_scalar;
        r_result.bits = t_result_bits;
        r_result.value = nullptr;
    }
    else
    {
        r_result.scalar = nullptr;
        // A null reference from the shim stands for the null value.
        r_result.value = t_result_value != nullptr ? t_result_value : ZVValueRetain(kZVNull);
    }
    return true;
}

// The register path for built-ins that still need work: it can build the plan, bind the handler,
// box or convert arguments, and check types. It leaves the case to the general path by returning
// true with r_done false, while false means an error is pending. Besides making the call it
// records conforming types and exported numbers in the plan, which the quick path then relies on.
bool ZVScriptCallBuiltinFromRegisters(ZVScriptInstanceRef p_instance, ZVScriptForeignHandlerDefinition *p_definition,
                                      ZVScriptRegister *const *p_arguments, uint32_t p_count,
                                      ZVScriptRegister &r_result, ZVScriptRegister *r_outs, bool &r_done)
{
    r_done = false;
    ZVScriptModuleRef t_module = p_instance->module;
    ZVTypeInfoRef t_typeinfo = t_module->types[p_definition->type]->typeinfo;
    ZVScriptForeignCallPlan *t_plan = PlanOf(p_definition, t_typeinfo);
    if (t_plan == nullptr)
        return false;
    if (!t_plan->fast || p_count != t_plan->fixed)
        return true;
    // Every in argument must be assigned; the general path reports one that is not, before any binding error.
    for (uint32_t i = 0; i < p_count; i++)
        if (t_plan->parameters[i].mode != kZVHandlerTypeFieldModeOut && !ZVScriptRegisterIsAssigned(*p_arguments[i]))
            return true;
    if (p_definition->bound_kind == kZVScriptBindingKindUnbound && !ZVScriptBindForeignHandler(p_instance, p_definition, nullptr))
        return false;
    // The handler is bound by now, and a C function is passed on. The general call will find it
    // ready.
    if (p_definition->bound_kind != kZVScriptBindingKindBuiltin)
        return true;
    uint64_t t_scalars[kMaxArgumentSlots];
    ZVValueRef t_values[kMaxArgumentSlots];
    // Says which entries of t_values hold a reference that must be released or handed on. A
    // borrowed in value is not owned.
    bool t_owned[kMaxArgumentSlots];
    void *t_pointers[kMaxArgumentSlots];
    // Out and inout arguments are passed as a pointer to their storage.
    void *t_indirect[kMaxArgumentSlots];
    // Counts the arguments that were fully prepared. The cleaning at the end looks only at these,
    // because the entries beyond them are not set.
    uint32_t t_ready = 0;
    bool t_success = true;
    // Set when an argument does not fit this path. It is not an error: no call is made, the
    // references are released, and the general path repeats the work and reports any type
    // mismatch.
    bool t_general = false;
    for (; t_ready < p_count; t_ready++)
    {
        uint32_t i = t_ready;
        ZVScriptForeignCallPlan::Parameter &t_parameter = t_plan->parameters[i];
        ZVScriptRegister &t_register = *p_arguments[i];
        t_scalars[i] = 0;
        t_values[i] = nullptr;
        t_owned[i] = false;
        if (t_parameter.fast == kFastScalar)
        {
            t_pointers[i] = &t_scalars[i];
            if (t_parameter.mode == kZVHandlerTypeFieldModeOut)
            {
                if (t_parameter.descriptor->initialize != nullptr && !t_parameter.descriptor->initialize(&t_scalars[i]))
                    t_success = false;
            }
            else if (t_register.scalar == t_parameter.scalar)
                t_scalars[i] = t_register.bits;
            else
            {
                ZVValueRef t_value = nullptr;
                bool t_conforms = false;
                // Boxing can fail for want of memory and the check can fail with an error; both
                // count as failures. A value that merely does not conform is handled in the next
                // branch.
                if (!ZVScriptRegisterGetValue(t_register, t_value) || !Conforms(t_parameter, t_value, t_conforms))
                    t_success = false;
                else if (!t_conforms)
                    t_general = true;
                else if (ZVValueGetTypeInfo(t_value) == t_parameter.scalar ||
                         (ZVValueGetTypeCode(t_value) == kZVValueTypeCodeForeignValue &&
                          ZVForeignTypeInfoGetDescriptor(ZVValueGetTypeInfo(t_value)) == t_parameter.descriptor))
                    // The same foreign data, whatever name its type goes by.
                    memcpy(&t_scalars[i],
                           ZVForeignValueGetContentsPtr(static_cast<ZVForeignValueRef>(t_value)),
                           t_parameter.descriptor->size);
                else if (t_value != kZVNull && ZVValueGetTypeCode(t_value) != kZVValueTypeCodeForeignValue &&
                         t_parameter.descriptor->export_value != nullptr)
                {
                    // An ordinary value (a number for an integer) goes through the type's import from it.
                    t_success = t_parameter.descriptor->export_value(t_parameter.descriptor, t_value, false, &t_scalars[i]);
                    if (t_success && ZVValueGetTypeCode(t_value) == kZVValueTypeCodeNumber)
                    {
                        // ZVScriptCallDirectFromRegisters and ZVScriptCallQuickBuiltin compare a
                        // register's box with this pointer, so a number exported here once is
                        // passed by them as ready bits.
                        ZVValueRelease(t_parameter.exported);
                        t_parameter.exported = ZVValueRetain(t_value);
                        t_parameter.exported_bits = t_scalars[i];
                    }
                }
                else
                {
                    // What is left is the null value, a foreign value of different data, or a type
                    // without an export. Marshal applies the rules of the general call to them.
                    bool t_fits = true;
                    t_success = Marshal(t_value, t_parameter.type, t_parameter.descriptor, false, &t_scalars[i], t_fits);
                    t_general = t_success && !t_fits;
                }
            }
        }
        else
        {
            t_pointers[i] = &t_values[i];
            if (t_parameter.mode != kZVHandlerTypeFieldModeOut)
            {
                ZVValueRef t_value = nullptr;
                bool t_conforms = false;
                if (!ZVScriptRegisterGetValue(t_register, t_value) || !Conforms(t_parameter, t_value, t_conforms))
                    t_success = false;
                else if (!t_conforms)
                    t_general = true;
                else if (ZVValueGetTypeCode(t_value) == kZVValueTypeCodeForeignValue &&
                         ZVValueGetTypeInfo(t_value) != t_parameter.type)
                {
                    // A foreign value crosses through its bridge: an in one here, as the general path would
                    // bridge it (an integer pushed onto a list stays on this path, whose inout list is handed
                    // over); any other on the general path.
                    if (t_parameter.mode != kZVHandlerTypeFieldModeIn)
                        t_general = true;
                    else if (!ZVScriptBridgeValue(t_value, t_values[i]))
                        t_success = false;
                    else
                        t_owned[i] = true;
                }
                else
                {
                    // An in value is lent to the shim; an inout one is handed over and may be replaced.
                    t_values[i] = t_parameter.mode == kZVHandlerTypeFieldModeIn ? t_value : ZVValueRetain(t_value);
                    // Only an inout value was retained above, so only that one is ours to release
                    // or give back.
                    t_owned[i] = t_parameter.mode != kZVHandlerTypeFieldModeIn;
                }
            }
            else
                t_owned[i] = true;
        }
        if (t_parameter.mode != kZVHandlerTypeFieldModeIn)
        {
            t_indirect[i] = t_pointers[i];
            t_pointers[i] = &t_indirect[i];
        }
        // Leaves before the counter goes up, so the argument that stopped the loop is not cleaned.
        // It holds no reference at this point, because ownership is marked only where its
        // preparation succeeded.
        if (!t_success || t_general)
            break;
    }
    // An inout value that its register alone holds is handed over, not shared, so that the builtin may
    // change it in place (text appended to a string grows its own buffer instead of being copied whole on
    // every append). A register passed twice keeps its hold: the builtin would see its input change.
    bool t_handed[kMaxArgumentSlots] = {};
    if (t_success && !t_general)
        for (uint32_t i = 0; i < p_count; i++)
        {
            ZVScriptRegister &t_register = *p_arguments[i];
            // The count to look for is 2: the register's own hold and the one taken above. A
            // higher count means someone else can see the value, and it stays shared.
            if (t_plan->parameters[i].mode != kZVHandlerTypeFieldModeInOut || t_plan->parameters[i].fast == kFastScalar ||
                !t_owned[i] || t_values[i] == nullptr || t_register.scalar != nullptr ||
                t_register.value != t_values[i] || ZVValueGetRetainCount(t_values[i]) != 2)
                continue;
            bool t_shared = false;
            for (uint32_t j = 0; j < p_count && !t_shared; j++)
                t_shared = j != i && p_arguments[j] == p_arguments[i];
            if (t_shared)
                continue;
            // Dropping the register's hold leaves ours as the only one, so the builtin sees a
            // count of 1. The reference is not lost, as t_values still has it.
            ZVValueRelease(t_register.value);
            t_register.value = nullptr;
            t_handed[i] = true;
        }
    uint64_t t_result_scalar = 0;
    ZVValueRef t_result_value = nullptr;
    if (t_success && !t_general)
    {
        void *t_result_place = t_plan->return_fast == kFastScalar ? static_cast<void *>(&t_result_scalar)
                                                                  : static_cast<void *>(&t_result_value);
        // The shim gets the place for the result and the addresses of the arguments. It has no
        // status to return, so a pending error is what tells of a failure.
        reinterpret_cast<ZVScriptBuiltinShim>(p_definition->function)(t_result_place, t_pointers);
        t_ready = p_count;
        if (ZVErrorIsPending())
            t_success = false;
    }
    if (t_success && !t_general)
    {
        r_done = true;
        if (t_plan->returns_nothing)
            ZVScriptRegisterSetValue(r_result, ZVValueRetain(kZVNull));
        else if (t_plan->return_fast == kFastScalar)
            ZVScriptRegisterSetScalar(r_result, t_plan->return_scalar, t_result_scalar);
        else
            ZVScriptRegisterSetValue(r_result, t_result_value != nullptr ? t_result_value : ZVValueRetain(kZVNull));
        // The result register has taken the reference over, so it is cleared to keep the release
        // below from dropping it again.
        t_result_value = nullptr;
        for (uint32_t i = 0; i < p_count; i++)
        {
            ZVScriptForeignCallPlan::Parameter &t_parameter = t_plan->parameters[i];
            if (t_parameter.mode == kZVHandlerTypeFieldModeIn)
                continue;
            if (t_parameter.fast == kFastScalar)
                ZVScriptRegisterSetScalar(r_outs[i], t_parameter.scalar, t_scalars[i]);
            else
            {
                // Moves the reference into the out register. Clearing the entry and its owned mark
                // keeps the final loop away from it.
                ZVScriptRegisterSetValue(r_outs[i], t_values[i] != nullptr ? t_values[i] : ZVValueRetain(kZVNull));
                t_values[i] = nullptr;
                t_owned[i] = false;
            }
        }
    }
    ZVValueRelease(t_result_value);
    // A failed call gives a handed-over register back what the builtin left.
    for (uint32_t i = 0; i < p_count; i++)
        if (t_handed[i] && t_owned[i] && p_arguments[i]->value == nullptr && p_arguments[i]->scalar == nullptr)
        {
            // Only for a register that is still empty. On success the entry is no longer owned by
            // this point, so the branch applies to failed calls.
            p_arguments[i]->value = t_values[i];
            t_values[i] = nullptr;
            t_owned[i] = false;
        }
    // Releases the bridges made for in arguments and, when the call failed or never took place,
    // the holds on inout values and anything an out argument received.
    for (uint32_t i = 0; i < t_ready && i < p_count; i++)
        if (t_owned[i])
            ZVValueRelease(t_values[i]);
    // True also when the work was left to the general path; the caller has to look at r_done to
    // know whether the builtin ran.
    return t_success;
}
