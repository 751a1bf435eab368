// The registry of built-in modules, start-up and shut-down, and the process-wide hooks of the runtime.
#include "foundation/error.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/system_library.h"
#include "modules/builtin_table.h"
#include "modules/script_private.h"

namespace
{

ZVScriptBuiltinModuleRecord *s_registry = nullptr;
ZVCustomValueRef s_engine_library = nullptr;
ZVScriptLoadLibraryCallback s_load_library = nullptr;
ZVScriptWidgetBeforeRunCallback s_before_run = nullptr;
ZVScriptWidgetAfterRunCallback s_after_run = nullptr;
ZVScriptModuleRef s_current_module = nullptr;
ZVScriptAbortCallback s_abort = nullptr;
ZVScriptRecursionLimitCallback s_recursion_limit = nullptr;
bool s_initialized = false;
// The built-in modules are read when first needed rather than at start-up, where reading them was about a
// quarter of the time of a script that only prints.
bool s_builtins_read = false;
bool s_reading_builtins = false;

// A module's kind, from the varint that follows the four bytes of its format mark, without reading it.
uint32_t BuiltinModuleKind(const ZVScriptBuiltinModuleRecord *p_record)
{
    uint32_t t_kind = 0;
    for (size_t i = 4, t_shift = 0; i < p_record->length && t_shift < 32; i++, t_shift += 7)
    {
        t_kind |= uint32_t(p_record->bytecode[i] & 0x7F) << t_shift;
        if ((p_record->bytecode[i] & 0x80) == 0)
            break;
    }
    return t_kind;
}

} // namespace

void ZVScriptRegisterBuiltinModule(ZVScriptBuiltinModuleRecord *p_record)
{
    // A record already in the list (or at its end) is left alone.
    if (p_record->next != nullptr || p_record == s_registry)
        return;
    for (ZVScriptBuiltinModuleRecord *t_record = s_registry; t_record != nullptr; t_record = t_record->next)
        if (t_record == p_record)
            return;
    p_record->next = s_registry;
    s_registry = p_record;
}

bool ZVScriptLoadBuiltinModuleRecord(ZVScriptBuiltinModuleRecord *p_record)
{
    // The shims a built-in module's foreign handlers bind to by index are filled in before the first is read.
    static bool s_shims_filled = false;
    if (!s_shims_filled)
    {
        ZVScriptFillBuiltinShims();
        s_shims_filled = true;
    }
    ZVScriptModuleRef t_module = nullptr;
    if (!ZVScriptCreateModuleFromBytes(p_record->bytecode, p_record->length, t_module))
        return false;
    t_module->initializer = p_record->initializer;
    t_module->finalizer = p_record->finalizer;
    t_module->builtins = p_record->builtins;
    t_module->builtin_count = p_record->builtins != nullptr ? p_record->builtin_count : 0;
    p_record->module = t_module;
    return true;
}

bool ZVScriptInitialize()
{
    if (s_initialized)
        return true;
    ZVScriptRegisterBuiltinModules();
    // The program's own scope: the engine's functions and those of the layers above it (the browser
    // library's, say), wherever a build put them.
    if (!ZVSLibraryCreateForProgram(s_engine_library))
    {
        if (!ZVErrorIsPending())
            ZVErrorThrowGeneric(ZVSTR("unable to open the engine library"));
        return false;
    }
    if (!ZVScriptDeferErrorTypes())
        return false;
    s_load_library = nullptr;
    s_initialized = true;
    return true;
}

void ZVScriptReadBuiltinModules()
{
    // Reading a module looks the others up (its name must be new, its dependencies found): those lookups
    // see the modules read so far.
    if (!s_initialized || s_builtins_read || s_reading_builtins)
        return;
    s_reading_builtins = true;
    for (ZVScriptBuiltinModuleRecord *t_record = s_registry; t_record != nullptr; t_record = t_record->next)
        if (t_record->module == nullptr && !ZVScriptLoadBuiltinModuleRecord(t_record))
            ZVErrorReset();
    // A built-in module that cannot become usable stays unusable; each later use reports why.
    for (ZVScriptBuiltinModuleRecord *t_record = s_registry; t_record != nullptr; t_record = t_record->next)
        if (t_record->module != nullptr && !ZVScriptEnsureModuleIsUsable(t_record->module))
            ZVErrorReset();
    s_reading_builtins = false;
    s_builtins_read = true;
}

void ZVScriptFinalize()
{
    for (ZVScriptBuiltinModuleRecord *t_record = s_registry; t_record != nullptr; t_record = t_record->next)
    {
        ZVScriptModuleRef t_module = t_record->module;
        t_record->module = nullptr;
        ZVScriptReleaseModule(t_module);
    }
    ZVValueRelease(s_engine_library);
    s_engine_library = nullptr;
    s_initialized = false;
    s_builtins_read = false;
}

uint32_t ZVScriptCountBuiltinModules()
{
    ZVScriptReadBuiltinModules();
    uint32_t t_count = 0;
    for (ZVScriptBuiltinModuleRecord *t_record = s_registry; t_record != nullptr; t_record = t_record->next)
        if (t_record->module != nullptr)
            t_count++;
    return t_count;
}

bool ZVScriptForEachBuiltinModule(bool (*p_callback)(void *p_context, ZVScriptModuleRef p_module),
                                  void *p_context)
{
    ZVScriptReadBuiltinModules();
    for (ZVScriptBuiltinModuleRecord *t_record = s_registry; t_record != nullptr; t_record = t_record->next)
        if (!p_callback(p_context, t_record->module))
            return false;
    return true;
}

namespace
{

// The records of the kinds asked for, read (all of them) only when one of those is there.
bool ForEachBuiltinOfKinds(bool p_libraries, bool p_widgets,
                           bool (*p_callback)(void *p_context, ZVScriptModuleRef p_module), void *p_context)
{
    for (ZVScriptBuiltinModuleRecord *t_record = s_registry; t_record != nullptr; t_record = t_record->next)
    {
        uint32_t t_kind = BuiltinModuleKind(t_record);
        if (!(p_libraries && t_kind == kZVScriptModuleKindLibrary) && !(p_widgets && t_kind == kZVScriptModuleKindWidget))
            continue;
        ZVScriptReadBuiltinModules();
        if (!p_callback(p_context, t_record->module))
            return false;
    }
    return true;
}

} // namespace

bool ZVScriptForEachBuiltinExtension(bool (*p_callback)(void *p_context, ZVScriptModuleRef p_module),
                                     void *p_context)
{
    return ForEachBuiltinOfKinds(true, true, p_callback, p_context);
}

bool ZVScriptForEachBuiltinLibrary(bool (*p_callback)(void *p_context, ZVScriptModuleRef p_module),
                                   void *p_context)
{
    return ForEachBuiltinOfKinds(true, false, p_callback, p_context);
}

void ZVScriptSetLoadLibraryCallback(ZVScriptLoadLibraryCallback p_callback)
{
    s_load_library = p_callback;
}

ZVCustomValueRef ZVScriptGetEngineLibrary()
{
    return s_engine_library;
}

bool ZVScriptLoadLibrary(ZVScriptModuleRef p_module, ZVStringRef p_name, ZVCustomValueRef &r_library)
{
    if (ZVStringGetLength(p_name) == 0)
    {
        if (s_engine_library == nullptr)
            return false;
        r_library = static_cast<ZVCustomValueRef>(ZVValueRetain(static_cast<ZVValueRef>(s_engine_library)));
        return true;
    }
    if (s_load_library != nullptr)
        return s_load_library(p_module, p_name, r_library);
    return ZVSLibraryCreateWithPath(p_name, r_library);
}

void ZVScriptSetWidgetCallbacks(ZVScriptWidgetBeforeRunCallback p_before, ZVScriptWidgetAfterRunCallback p_after)
{
    s_before_run = p_before;
    s_after_run = p_after;
}

void *ZVScriptWidgetBeforeRun(ZVScriptInstanceRef p_instance)
{
    return s_before_run != nullptr ? s_before_run(p_instance, p_instance->host) : nullptr;
}

void ZVScriptWidgetAfterRun(ZVScriptInstanceRef p_instance, void *p_token)
{
    if (s_after_run != nullptr)
        s_after_run(p_instance, p_instance->host, p_token);
}

ZVScriptModuleRef ZVScriptGetCurrentModule()
{
    return s_current_module;
}

ZVScriptModuleRef ZVScriptSetCurrentModule(ZVScriptModuleRef p_module)
{
    ZVScriptModuleRef t_previous = s_current_module;
    s_current_module = p_module;
    return t_previous;
}

void ZVScriptSetAbortCallback(ZVScriptAbortCallback p_callback)
{
    s_abort = p_callback;
}

bool ZVScriptAbortRequested()
{
    return s_abort != nullptr && s_abort();
}

void ZVScriptSetRecursionLimitCallback(ZVScriptRecursionLimitCallback p_callback)
{
    s_recursion_limit = p_callback;
}

uint64_t ZVScriptGetRecursionLimit()
{
    return s_recursion_limit != nullptr ? s_recursion_limit() : kZVScriptDefaultRecursionLimit;
}
