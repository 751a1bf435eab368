// The in-memory forms of modules and instances, shared by the runtime's sources.
#pragma once

#include <ffi.h>

#include "foundation/pickle.h"
#include "modules/script.h"

struct __ZVScriptObject
{
    uint32_t references;
    uint32_t kind;
};

enum ZVScriptTypeKind : uint32_t
{
    kZVScriptTypeKindDefined = 0,
    kZVScriptTypeKindForeign = 1,
    kZVScriptTypeKindOptional = 2,
    kZVScriptTypeKindHandler = 3,
    kZVScriptTypeKindRecord = 4,
    kZVScriptTypeKindForeignHandler = 5,
};

enum ZVScriptDefinitionKind : uint32_t
{
    kZVScriptDefinitionKindNone = 0,
    kZVScriptDefinitionKindExternal = 1,
    kZVScriptDefinitionKindType = 2,
    kZVScriptDefinitionKindConstant = 3,
    kZVScriptDefinitionKindVariable = 4,
    kZVScriptDefinitionKindHandler = 5,
    kZVScriptDefinitionKindForeignHandler = 6,
    kZVScriptDefinitionKindProperty = 7,
    kZVScriptDefinitionKindEvent = 8,
    kZVScriptDefinitionKindSyntax = 9,
    kZVScriptDefinitionKindGroup = 10,
};

enum ZVScriptOpcode : uint8_t
{
    kZVScriptOpcodeJump = 0,
    kZVScriptOpcodeJumpIfFalse = 1,
    kZVScriptOpcodeJumpIfTrue = 2,
    kZVScriptOpcodeAssignConstant = 3,
    kZVScriptOpcodeAssign = 4,
    kZVScriptOpcodeReturn = 5,
    kZVScriptOpcodeInvoke = 6,
    kZVScriptOpcodeInvokeIndirect = 7,
    kZVScriptOpcodeFetch = 8,
    kZVScriptOpcodeStore = 9,
    kZVScriptOpcodeAssignList = 10,
    kZVScriptOpcodeAssignArray = 11,
    kZVScriptOpcodeReset = 12,
    kZVScriptOpcodeLast = kZVScriptOpcodeReset,
};

// An operation holds at most this many operands; the encoding can say up to 270, which validation refuses.
constexpr uint32_t kZVScriptMaxOperands = 256;
// The most registers a handler may use. Each call allocates and clears every register of its frame, so a
// single operand naming register 2,000,000,000 would otherwise cost gigabytes a call.
constexpr uint32_t kZVScriptMaxRegisters = 65536;

enum ZVScriptModuleKind : uint32_t
{
    kZVScriptModuleKindNone = 0,
    kZVScriptModuleKindLibrary = 2,
    kZVScriptModuleKindWidget = 3,
};

constexpr uint32_t kZVScriptModuleFlagUsable = 1u << 0;
constexpr uint32_t kZVScriptModuleFlagInProgress = 1u << 1;

struct ZVScriptDependency
{
    ZVNameRef name;
    uint32_t version;
    ZVScriptInstanceRef instance;
};

struct ZVScriptExportedDefinition
{
    ZVNameRef name;
    uint32_t index;
};

struct ZVScriptImportedDefinition
{
    uint32_t module;
    uint32_t kind;
    ZVNameRef name;
    ZVScriptModuleRef resolved_module;
    ZVScriptDefinition *resolved_definition;
};

struct ZVScriptPosition
{
    uint32_t address;
    uint32_t file;
    uint32_t line;
};

// Every type variant begins with these two fields.
struct ZVScriptType
{
    uint32_t kind;
    ZVTypeInfoRef typeinfo;
};

struct ZVScriptDefinedType
{
    uint32_t kind;
    ZVTypeInfoRef typeinfo;
    uint32_t index;
};

struct ZVScriptForeignType
{
    uint32_t kind;
    ZVTypeInfoRef typeinfo;
    ZVStringRef binding;
};

struct ZVScriptOptionalType
{
    uint32_t kind;
    ZVTypeInfoRef typeinfo;
    uint32_t type;
};

struct ZVScriptHandlerTypeParameter
{
    uint32_t mode;
    uint32_t type;
};

struct ZVScriptHandlerType
{
    uint32_t kind;
    ZVTypeInfoRef typeinfo;
    ZVScriptHandlerTypeParameter *parameters;
    uint32_t parameter_count;
    uint32_t return_type;
    ZVNameRef *parameter_names;
    uint32_t parameter_name_count;
};

struct ZVScriptRecordTypeField
{
    ZVNameRef name;
    uint32_t type;
};

struct ZVScriptRecordType
{
    uint32_t kind;
    ZVTypeInfoRef typeinfo;
    ZVScriptRecordTypeField *fields;
    uint32_t field_count;
};

// Every definition variant begins with its kind.
struct ZVScriptDefinition
{
    uint32_t kind;
};

struct ZVScriptExternalDefinition
{
    uint32_t kind;
    uint32_t index;
};

struct ZVScriptTypeDefinition
{
    uint32_t kind;
    uint32_t type;
};

struct ZVScriptConstantDefinition
{
    uint32_t kind;
    uint32_t value;
};

struct ZVScriptVariableDefinition
{
    uint32_t kind;
    uint32_t type;
    uint32_t slot_index;
};

struct ZVScriptHandlerDefinition
{
    uint32_t kind;
    uint32_t type;
    uint32_t *local_types;
    uint32_t local_type_count;
    ZVNameRef *local_names;
    uint32_t local_name_count;
    uint32_t start_address;
    uint32_t finish_address;
    uint32_t attributes;
    uint32_t register_count;
    // The code decoded once, on the first call, and kept with the handler (ZVScriptHandlerFreeDecoded).
    struct ZVScriptDecodedHandler *decoded;
};

void ZVScriptHandlerFreeDecoded(ZVScriptHandlerDefinition *p_handler);

// A register of a running handler. A value of one of the plain scalar foreign types (32-bit integers, reals,
// C booleans), or a Number, is kept unboxed: scalar names its type and bits its contents, and value, when not
// null, is a box of the same made on demand. Otherwise scalar is null and value is the register's value (null
// when unassigned).
struct ZVScriptRegister
{
    ZVValueRef value;
    ZVTypeInfoRef scalar;
    uint64_t bits;
};

// The bits of an unboxed Number (scalar kZVNumberTypeInfo). A Number remembers whether it is an integer, so
// an integer is held as its 32 bits under a high word of all ones, and a real as its own bits. That high word
// is a NaN of a payload no arithmetic makes from ordinary values; a real that has it stays boxed.
constexpr uint64_t kZVScriptNumberIntegerTag = 0xFFFFFFFF00000000ull;
inline bool ZVScriptNumberBitsAreInteger(uint64_t p_bits)
{
    return (p_bits & kZVScriptNumberIntegerTag) == kZVScriptNumberIntegerTag;
}
inline uint64_t ZVScriptNumberBitsOfInteger(int32_t p_value)
{
    return kZVScriptNumberIntegerTag | uint32_t(p_value);
}
// False for the one kind of real that cannot be held unboxed.
inline bool ZVScriptNumberBitsOfReal(double p_value, uint64_t &r_bits)
{
    __builtin_memcpy(&r_bits, &p_value, sizeof r_bits);
    return !ZVScriptNumberBitsAreInteger(r_bits);
}
inline double ZVScriptNumberBitsAsReal(uint64_t p_bits)
{
    if (ZVScriptNumberBitsAreInteger(p_bits))
        return double(int32_t(uint32_t(p_bits)));
    double t_value;
    __builtin_memcpy(&t_value, &p_bits, sizeof t_value);
    return t_value;
}
// The bits of a boxed number; false when it cannot be held unboxed.
bool ZVScriptNumberBitsOf(ZVNumberRef p_number, uint64_t &r_bits);

// True for the foreign types registers keep unboxed.
bool ZVScriptIsScalarType(ZVTypeInfoRef p_type);
// The scalar type a declared type is, or is a name for; null when it is none.
ZVTypeInfoRef ZVScriptScalarTypeOf(ZVTypeInfoRef p_type);
// The register's value, boxing an unboxed scalar (the box is kept); null when unassigned or on failure
// (an error is then pending).
bool ZVScriptRegisterGetValue(ZVScriptRegister &x_register, ZVValueRef &r_value);
inline bool ZVScriptRegisterIsAssigned(const ZVScriptRegister &p_register)
{
    return p_register.value != nullptr || p_register.scalar != nullptr;
}
inline ZVTypeInfoRef ZVScriptRegisterGetType(const ZVScriptRegister &p_register)
{
    return p_register.scalar != nullptr ? p_register.scalar : ZVValueGetTypeInfo(p_register.value);
}
inline void ZVScriptRegisterClear(ZVScriptRegister &x_register)
{
    ZVValueRelease(x_register.value);
    x_register.value = nullptr;
    x_register.scalar = nullptr;
}
// Takes the value's reference.
inline void ZVScriptRegisterSetValue(ZVScriptRegister &x_register, ZVValueRef p_value)
{
    if (x_register.value != p_value)
        ZVValueRelease(x_register.value);
    else
        ZVValueRelease(p_value);
    x_register.value = p_value;
    x_register.scalar = nullptr;
}
inline void ZVScriptRegisterSetScalar(ZVScriptRegister &x_register, ZVTypeInfoRef p_type, uint64_t p_bits)
{
    if (x_register.value != nullptr)
    {
        ZVValueRelease(x_register.value);
        x_register.value = nullptr;
    }
    x_register.scalar = p_type;
    x_register.bits = p_bits;
}

enum ZVScriptBindingKind : uint8_t
{
    kZVScriptBindingKindUnbound = 0,
    kZVScriptBindingKindC = 1,
    kZVScriptBindingKindBuiltin = 2,
    kZVScriptBindingKindObjC = 3,
    kZVScriptBindingKindJava = 4,
};

struct ZVScriptForeignHandlerDefinition
{
    uint32_t kind;
    uint32_t type;
    ZVStringRef binding;
    uint8_t bound_kind;
    uint8_t thread;
    void *function;
    ffi_cif *cif;
    int abi;
    // What every call needs to know of the handler's signature, worked out on the first call and kept with
    // the definition (ZVScriptForeignHandlerFreePlan releases it).
    struct ZVScriptForeignCallPlan *plan;
};

void ZVScriptForeignHandlerFreePlan(ZVScriptForeignHandlerDefinition *p_definition);

struct ZVScriptPropertyDefinition
{
    uint32_t kind;
    uint32_t getter;
    uint32_t setter;
};

struct ZVScriptEventDefinition
{
    uint32_t kind;
    uint32_t type;
};

struct ZVScriptSyntaxMethod
{
    uint32_t handler;
    uint32_t *arguments;
    uint32_t argument_count;
};

struct ZVScriptSyntaxDefinition
{
    uint32_t kind;
    uint32_t variable_count;
    ZVScriptSyntaxMethod *methods;
    uint32_t method_count;
};

struct ZVScriptGroupDefinition
{
    uint32_t kind;
    uint32_t *handlers;
    uint32_t handler_count;
};

struct __ZVScriptModule
{
    __ZVScriptObject header;
    // The record read from the file.
    uint32_t module_kind;
    ZVNameRef name;
    ZVScriptDependency *dependencies;
    uint32_t dependency_count;
    ZVValueRef *values;
    uint32_t value_count;
    ZVScriptType **types;
    uint32_t type_count;
    ZVScriptExportedDefinition *exported_definitions;
    uint32_t exported_definition_count;
    ZVScriptImportedDefinition *imported_definitions;
    uint32_t imported_definition_count;
    ZVScriptDefinition **definitions;
    uint32_t definition_count;
    uint8_t *bytecode;
    uint32_t bytecode_count;
    ZVNameRef *definition_names;
    uint32_t definition_name_count;
    ZVNameRef *source_files;
    uint32_t source_file_count;
    ZVScriptPosition *positions;
    uint32_t position_count;
    // Run-time state.
    uint32_t flags;
    uint32_t variable_count;
    ZVScriptInstanceRef shared_instance;
    __ZVScriptModule *next;
    bool (*initializer)();
    void (*finalizer)();
    const ZVScriptBuiltinShim *builtins;
    uint32_t builtin_count;
    ZVArrayRef library_cache;
};

struct ZVScriptHandlerValueEntry
{
    ZVScriptDefinition *definition;
    ZVHandlerRef value;
};

struct __ZVScriptInstance
{
    __ZVScriptObject header;
    ZVScriptModuleRef module;
    ZVValueRef *slots;
    uint32_t slot_count;
    ZVScriptHandlerValueEntry *handlers;
    uint32_t handler_count;
    void *host;
};

// The serialiser's schema of the module record (module_format.cpp).
extern const ZVPickleDescriptor kZVScriptModuleDescriptor;

// Shared pieces of the runtime.
void ZVScriptModuleDestroy(ZVScriptModuleRef p_module);
void ZVScriptInstanceDestroy(ZVScriptInstanceRef p_instance);
bool ZVScriptModuleIsReadable(ZVScriptModuleRef p_module);
// Leaves the runtime's error types to be made when first thrown, asked for or looked up by name.
bool ZVScriptDeferErrorTypes();
// Reads the registered built-in modules once the runtime is started, the first time any is needed; a record
// that cannot be read is left out, and one that cannot become usable stays unusable (each use says why).
void ZVScriptReadBuiltinModules();

// Decoding one operation; false when it is malformed (validation refuses, the interpreter never sees it).
bool ZVScriptDecodeOperation(const uint8_t *p_bytes, uint32_t p_limit, uint32_t &x_address, uint8_t &r_opcode,
                             uint32_t *r_operands, uint32_t &r_count);
int32_t ZVScriptDecodeJumpOffset(uint32_t p_operand);

// Definitions and their names and types.
ZVScriptDefinition *ZVScriptLookupDefinition(ZVScriptModuleRef p_module, ZVNameRef p_name, uint32_t p_kind);
ZVNameRef ZVScriptGetDefinitionName(ZVScriptModuleRef p_module, ZVScriptDefinition *p_definition);
uint32_t ZVScriptGetDefinitionIndex(ZVScriptModuleRef p_module, ZVScriptDefinition *p_definition);
ZVScriptHandlerType *ZVScriptGetHandlerTypeOfDefinition(ZVScriptModuleRef p_module,
                                                        ZVScriptDefinition *p_definition);
ZVNameRef ZVScriptGetRegisterName(ZVScriptModuleRef p_module, ZVScriptHandlerDefinition *p_handler,
                                  uint32_t p_register);
ZVTypeInfoRef ZVScriptGetRegisterType(ZVScriptModuleRef p_module, ZVScriptHandlerDefinition *p_handler,
                                      uint32_t p_register);
// An external definition stands for the one its import was bound to.
void ZVScriptResolveDefinition(ZVScriptModuleRef &x_module, ZVScriptDefinition *&x_definition);

// Conversion of a value to a declared type: r_conforms false when it does not conform (no error); false
// return on a failure with an error pending.
bool ZVScriptConvertValue(ZVValueRef p_value, ZVTypeInfoRef p_type, bool &r_conforms, ZVValueRef &r_converted);

// Raising the runtime errors; each returns false.
bool ZVScriptThrowError(ZVScriptErrorType p_type, ...);

// Foreign handlers.
bool ZVScriptBindForeignHandler(ZVScriptInstanceRef p_instance, ZVScriptForeignHandlerDefinition *p_definition,
                                bool *r_available);
// Calls with values: arguments holds the parameter values (out parameters ignored on entry, replaced on
// return). The result is retained.
bool ZVScriptCallForeignHandlerWithValues(ZVScriptInstanceRef p_instance,
                                          ZVScriptForeignHandlerDefinition *p_definition, ZVValueRef *x_arguments,
                                          uint32_t p_count, ZVValueRef &r_result);
// A call of a built-in shim straight from registers, when every parameter and the result is a plain scalar
// or a value the shim takes as it is: scalars go in and come out unboxed. r_done false (and true returned)
// when the call needs the general path; nothing was done then. On success r_result and r_outs (one per
// argument; only out and inout ones are set) hold what the interpreter assigns, and the caller clears them.
bool ZVScriptCallBuiltinFromRegisters(ZVScriptInstanceRef p_instance, ZVScriptForeignHandlerDefinition *p_definition,
                                      ZVScriptRegister *const *p_arguments, uint32_t p_count,
                                      ZVScriptRegister &r_result, ZVScriptRegister *r_outs, bool &r_done);
// The quickest call of a C function whose parameters are all in 32-bit integers, given them in registers as
// unboxed scalars (or the numbers last exported into them): called straight with their bits. r_done false (and
// true returned) when the call does not qualify; nothing was done then.
bool ZVScriptCallDirectFromRegisters(ZVScriptForeignHandlerDefinition *p_definition, ZVScriptRegister *p_registers,
                                     const uint32_t *p_arguments, uint32_t p_count, ZVScriptRegister &r_result,
                                     bool &r_done);
// The quickest call of a built-in shim, when every in argument already has its parameter's type: an unboxed
// scalar of it (or the number last exported into that parameter), or a value of the very type the shim
// takes as it is. r_done false (and true returned) when the call does not qualify; nothing was done then.
// On success r_result and r_outs (out and inout arguments only) hold what the interpreter assigns; their
// values are owned by the caller. On failure nothing is left to release.
bool ZVScriptCallQuickBuiltin(ZVScriptForeignHandlerDefinition *p_definition, ZVScriptRegister *p_registers,
                              const uint32_t *p_arguments, uint32_t p_count, ZVScriptRegister *r_outs,
                              ZVScriptRegister &r_result, bool &r_done);
bool ZVScriptAbortRequested();
uint64_t ZVScriptGetRecursionLimit();
void *ZVScriptWidgetBeforeRun(ZVScriptInstanceRef p_instance);
void ZVScriptWidgetAfterRun(ZVScriptInstanceRef p_instance, void *p_token);
