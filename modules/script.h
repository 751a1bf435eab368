// The module language runtime: compiled modules, their instances, the interpreter that runs their handlers
// and the foreign calls they make. C-style: every call answers a success flag, out-parameters last, and a
// failure leaves a foundation error pending.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/stream.h"
#include "foundation/value.h"

typedef struct __ZVScriptObject *ZVScriptObjectRef;
typedef struct __ZVScriptModule *ZVScriptModuleRef;
typedef struct __ZVScriptInstance *ZVScriptInstanceRef;
struct ZVScriptDefinition;

enum ZVScriptObjectKind : uint32_t
{
    kZVScriptObjectKindNone = 0,
    kZVScriptObjectKindPackage = 1,
    kZVScriptObjectKindModule = 2,
    kZVScriptObjectKindInstance = 3,
};

// A built-in shim: unpacks the argument block (one pointer per parameter, to its storage), calls one
// foundation function and stores its result in the result storage. Errors are left pending.
typedef void (*ZVScriptBuiltinShim)(void *r_result, void **p_arguments);

// The registration record of a module compiled into the program. The shim count bounds the integer
// bindings into the table.
struct ZVScriptBuiltinModuleRecord
{
    ZVScriptBuiltinModuleRecord *next;
    ZVScriptModuleRef module;
    const unsigned char *bytecode;
    size_t length;
    bool (*initializer)();
    void (*finalizer)();
    const ZVScriptBuiltinShim *builtins;
    uint32_t builtin_count;
};

// Runtime objects.
bool ZVScriptCreateObject(ZVScriptObjectKind p_kind, size_t p_size, ZVScriptObjectRef &r_object);
ZVScriptObjectRef ZVScriptRetainObject(ZVScriptObjectRef p_object);
void ZVScriptReleaseObject(ZVScriptObjectRef p_object);
void ZVScriptDestroyObject(ZVScriptObjectRef p_object);
void ZVScriptReleaseObjectArray(ZVScriptObjectRef *p_objects, uint32_t p_count);
uint32_t ZVScriptGetObjectRetainCount(ZVScriptObjectRef p_object);
ZVScriptModuleRef ZVScriptRetainModule(ZVScriptModuleRef p_module);
void ZVScriptReleaseModule(ZVScriptModuleRef p_module);
uint32_t ZVScriptGetModuleRetainCount(ZVScriptModuleRef p_module);

// Registry, start-up and shut-down.
void ZVScriptRegisterBuiltinModule(ZVScriptBuiltinModuleRecord *p_record);
bool ZVScriptInitialize();
// Reads the record's module and gives it the record's initialiser, finaliser and shim table; the record
// holds the module's reference. Every registered record is read the first time a module is looked up or
// the built-in modules are counted or listed (after start-up), not at start-up itself.
bool ZVScriptLoadBuiltinModuleRecord(ZVScriptBuiltinModuleRecord *p_record);
void ZVScriptFinalize();
uint32_t ZVScriptCountBuiltinModules();
bool ZVScriptForEachBuiltinModule(bool (*p_callback)(void *p_context, ZVScriptModuleRef p_module),
                                  void *p_context);
// The same for the built-in modules that are libraries or widgets only; the others are not read for it.
bool ZVScriptForEachBuiltinExtension(bool (*p_callback)(void *p_context, ZVScriptModuleRef p_module),
                                     void *p_context);
// The built-in libraries only: with none among the built-in modules (the program has only a widget), nothing
// is read, so that an engine registering them at start-up does not read every module.
bool ZVScriptForEachBuiltinLibrary(bool (*p_callback)(void *p_context, ZVScriptModuleRef p_module),
                                   void *p_context);
typedef bool (*ZVScriptLoadLibraryCallback)(ZVScriptModuleRef p_module, ZVStringRef p_name,
                                            ZVCustomValueRef &r_library);
void ZVScriptSetLoadLibraryCallback(ZVScriptLoadLibraryCallback p_callback);
ZVCustomValueRef ZVScriptGetEngineLibrary();
bool ZVScriptLoadLibrary(ZVScriptModuleRef p_module, ZVStringRef p_name, ZVCustomValueRef &r_library);
typedef void *(*ZVScriptWidgetBeforeRunCallback)(ZVScriptInstanceRef p_instance, void *p_host);
typedef void (*ZVScriptWidgetAfterRunCallback)(ZVScriptInstanceRef p_instance, void *p_host, void *p_token);
void ZVScriptSetWidgetCallbacks(ZVScriptWidgetBeforeRunCallback p_before, ZVScriptWidgetAfterRunCallback p_after);
ZVScriptModuleRef ZVScriptGetCurrentModule();
ZVScriptModuleRef ZVScriptSetCurrentModule(ZVScriptModuleRef p_module);
// Asked at every 256th backward jump or call: a true answer stops the run with the aborted error, so a
// handler that loops cannot hang its host. Null (the default) never aborts.
typedef bool (*ZVScriptAbortCallback)();
void ZVScriptSetAbortCallback(ZVScriptAbortCallback p_callback);
// Asked once as each outermost handler call begins: the bytes of frames (each frame and its registers) the
// interpreter may hold, counting those of the outer runs still under way. A call that needs more stops with
// the recursion error, so a handler that calls itself without end cannot take all memory. Null (the
// default) allows kZVScriptDefaultRecursionLimit bytes.
typedef uint64_t (*ZVScriptRecursionLimitCallback)();
void ZVScriptSetRecursionLimitCallback(ZVScriptRecursionLimitCallback p_callback);
constexpr uint64_t kZVScriptDefaultRecursionLimit = 400000;
// The reasons of the two errors that stop a run from outside its code.
constexpr const char *kZVScriptAbortedReason = "handler aborted";
constexpr const char *kZVScriptRecursionReason = "handler recursion limit exceeded";

// Reading modules. A stream too short for the 4-byte header fails with the stream's own error (none from a
// memory stream), so the caller's text stands; a record that cannot be read fails with "error reading
// module".
bool ZVScriptReadModule(ZVStreamRef p_stream, ZVScriptModuleRef &r_module);
bool ZVScriptCreateModuleFromData(ZVDataRef p_data, ZVScriptModuleRef &r_module);
bool ZVScriptCreateModuleFromBytes(const void *p_bytes, size_t p_length, ZVScriptModuleRef &r_module);
// Reads modules back to back; on failure the modules read so far stay in the array for the caller to
// release (ZVScriptReleaseModule each, then ZVMemoryDeleteArray).
bool ZVScriptCreateModulesFromStream(ZVStreamRef p_stream, ZVScriptModuleRef *&r_modules, uint32_t &r_count);
bool ZVScriptCreateModulesFromData(ZVDataRef p_data, ZVScriptModuleRef *&r_modules, uint32_t &r_count);
bool ZVScriptWriteModule(ZVStreamRef p_stream, ZVScriptModuleRef p_module);
bool ZVScriptLookupModule(ZVNameRef p_name, ZVScriptModuleRef &r_module);

// Linking and validation.
bool ZVScriptEnsureModuleIsUsable(ZVScriptModuleRef p_module);
bool ZVScriptIsModuleUsable(ZVScriptModuleRef p_module);

// Module facts and queries.
ZVNameRef ZVScriptGetNameOfModule(ZVScriptModuleRef p_module);
bool ZVScriptIsModuleALibrary(ZVScriptModuleRef p_module);
bool ZVScriptIsModuleAWidget(ZVScriptModuleRef p_module);
bool ZVScriptListDependencyNamesOfModule(ZVScriptModuleRef p_module, ZVProperListRef &r_list);
bool ZVScriptListConstantNamesOfModule(ZVScriptModuleRef p_module, ZVProperListRef &r_list);
bool ZVScriptListPropertyNamesOfModule(ZVScriptModuleRef p_module, ZVProperListRef &r_list);
bool ZVScriptListEventNamesOfModule(ZVScriptModuleRef p_module, ZVProperListRef &r_list);
bool ZVScriptListHandlerNamesOfModule(ZVScriptModuleRef p_module, ZVProperListRef &r_list);
bool ZVScriptQueryConstantOfModule(ZVScriptModuleRef p_module, ZVNameRef p_name, ZVValueRef &r_value);
bool ZVScriptQueryPropertyOfModule(ZVScriptModuleRef p_module, ZVNameRef p_name, ZVTypeInfoRef &r_getter,
                                   ZVTypeInfoRef &r_setter);
bool ZVScriptQueryEventOfModule(ZVScriptModuleRef p_module, ZVNameRef p_name, ZVTypeInfoRef &r_signature);
bool ZVScriptQueryHandlerSignatureOfModule(ZVScriptModuleRef p_module, ZVNameRef p_name,
                                           ZVTypeInfoRef &r_signature);
bool ZVScriptListHandlerParameterNamesOfModule(ZVScriptModuleRef p_module, ZVNameRef p_name,
                                               ZVProperListRef &r_list);
bool ZVScriptWriteModuleListing(ZVScriptModuleRef p_module, ZVStreamRef p_stream);
// The listing as one string, for callers that want text.
bool ZVScriptCopyModuleListing(ZVScriptModuleRef p_module, ZVStringRef &r_listing);

// Instances.
bool ZVScriptCreateInstanceOfModule(ZVScriptModuleRef p_module, ZVScriptInstanceRef &r_instance);
ZVScriptInstanceRef ZVScriptRetainInstance(ZVScriptInstanceRef p_instance);
void ZVScriptReleaseInstance(ZVScriptInstanceRef p_instance);
void ZVScriptSetInstanceHostPtr(ZVScriptInstanceRef p_instance, void *p_host);
void *ZVScriptGetInstanceHostPtr(ZVScriptInstanceRef p_instance);
ZVScriptModuleRef ZVScriptGetModuleOfInstance(ZVScriptInstanceRef p_instance);
bool ZVScriptGetPropertyOfInstance(ZVScriptInstanceRef p_instance, ZVNameRef p_property, ZVValueRef &r_value);
bool ZVScriptSetPropertyOfInstance(ZVScriptInstanceRef p_instance, ZVNameRef p_property, ZVValueRef p_value);
bool ZVScriptCallHandlerOfInstanceByName(ZVScriptInstanceRef p_instance, ZVNameRef p_handler,
                                         ZVValueRef *x_arguments, uint32_t p_count, ZVValueRef &r_result);
bool ZVScriptCallHandlerOfInstanceIfFound(ZVScriptInstanceRef p_instance, ZVNameRef p_handler,
                                          ZVValueRef *x_arguments, uint32_t p_count, ZVValueRef &r_result);
bool ZVScriptCallHandlerOfInstance(ZVScriptInstanceRef p_instance, ZVScriptDefinition *p_handler,
                                   ZVValueRef *x_arguments, uint32_t p_count, ZVValueRef &r_result);
bool ZVScriptGetHandlerValueOfInstance(ZVScriptInstanceRef p_instance, ZVScriptDefinition *p_definition,
                                       ZVHandlerRef &r_value);
bool ZVScriptIsModuleHandlerValue(ZVHandlerRef p_value);
bool ZVScriptGetInstanceAndDefinitionOfHandlerValue(ZVHandlerRef p_value, ZVScriptInstanceRef &r_instance,
                                                    ZVScriptDefinition *&r_definition);

// The sixteen error types of the runtime, created at start-up.
enum ZVScriptErrorType : uint32_t
{
    kZVScriptErrorVariableUsedBeforeAssigned,
    kZVScriptErrorReturnValueType,
    kZVScriptErrorVariableValueType,
    kZVScriptErrorArgumentValueType,
    kZVScriptErrorNotABooleanValue,
    kZVScriptErrorNotAStringValue,
    kZVScriptErrorWrongNumberOfArguments,
    kZVScriptErrorForeignHandlerBinding,
    kZVScriptErrorPolymorphicHandlerBinding,
    kZVScriptErrorNoMatchingHandler,
    kZVScriptErrorCannotSetReadOnlyProperty,
    kZVScriptErrorPropertyUsedBeforeAssigned,
    kZVScriptErrorPropertyValueType,
    kZVScriptErrorNotAHandlerValue,
    kZVScriptErrorHandlerNotFound,
    kZVScriptErrorPropertyNotFound,
    kZVScriptErrorTypeCount,
};
ZVTypeInfoRef ZVScriptGetErrorType(ZVScriptErrorType p_type);

// Module values handed to scripts: a foreign value becomes the ordinary value its type bridges to (a C
// integer a number, a C bool a boolean); other values are retained as they are.
bool ZVScriptBridgeValue(ZVValueRef p_value, ZVValueRef &r_bridged);

// Binding strings of foreign handlers.
enum ZVScriptForeignLanguage : uint32_t
{
    kZVScriptForeignLanguageBuiltin = 0,
    kZVScriptForeignLanguageC = 1,
    kZVScriptForeignLanguageObjC = 2,
    kZVScriptForeignLanguageJava = 3,
    kZVScriptForeignLanguageUnknown = 4,
};
struct ZVScriptForeignBinding
{
    ZVScriptForeignLanguage language;
    ZVStringRef library;
    ZVStringRef function;
    ZVStringRef class_name;
    // The calling convention index of the binding string (0-7), and the libffi ABI it maps to here.
    uint32_t convention;
    int abi;
    bool class_method;
    uint32_t java_call_type;
    // 0 any thread, 1 the user-interface thread.
    uint32_t thread;
};
bool ZVScriptParseForeignBinding(ZVStringRef p_binding, ZVScriptForeignBinding &r_binding);
void ZVScriptForeignBindingFinalize(ZVScriptForeignBinding &x_binding);
