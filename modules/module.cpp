// Reading compiled module files, the list of loaded modules, and destroying a module.
//
// File layout: "QV", the format version 2, a 0 byte, then one pickled module record. Several files may lie
// back to back in one stream.
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/foreign.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "modules/script_private.h"

namespace
{

constexpr uint8_t kFormatVersion = 2;

// Newest first; the list holds no references.
ZVScriptModuleRef s_loaded_modules = nullptr;

void Unlink(ZVScriptModuleRef p_module)
{
    for (ZVScriptModuleRef *t_link = &s_loaded_modules; *t_link != nullptr; t_link = &(*t_link)->next)
        if (*t_link == p_module)
        {
            *t_link = p_module->next;
            p_module->next = nullptr;
            return;
        }
}

bool Fail(const char *p_message)
{
    return ZVErrorThrowGeneric(ZVSTR(p_message));
}

// A record that could not be read is reported as such: what the pickle says about it (a tag it does not
// know, data ending early) is no text for the module's reader. Running out of memory stays what it is.
bool FailReadingRecord()
{
    ZVErrorRef t_error = ZVErrorPeek();
    if (t_error != nullptr && ZVErrorGetTypeInfo(t_error) == kZVOutOfMemoryErrorTypeInfo)
        return false;
    ZVErrorReset();
    return Fail("error reading module");
}

} // namespace

bool ZVScriptReadModule(ZVStreamRef p_stream, ZVScriptModuleRef &r_module)
{
    // The interpreter and the foreign binding compare types with the primitive foreign types directly: they
    // exist from the first module on.
    if (!ZVForeignPrimitivesEnsure())
        return false;
    // A stream too short for the header fails with the stream's own error, which a memory stream does not
    // record: the caller then gives its own text.
    uint8_t t_header[4];
    if (!ZVStreamRead(p_stream, t_header, 4))
        return false;
    if (t_header[0] != 'Q' || t_header[1] != 'V')
        return Fail("not a module");
    if (t_header[2] != kFormatVersion || t_header[3] != 0)
        return Fail("module format not supported");

    ZVScriptObjectRef t_object = nullptr;
    if (!ZVScriptCreateObject(kZVScriptObjectKindModule, sizeof(__ZVScriptModule), t_object))
        return false;
    ZVScriptModuleRef t_module = reinterpret_cast<ZVScriptModuleRef>(t_object);
    if (!ZVPickleRead(p_stream, &kZVScriptModuleDescriptor, t_module))
    {
        ZVScriptDestroyObject(t_object);
        return FailReadingRecord();
    }
    ZVScriptModuleRef t_existing = nullptr;
    if (t_module->name == nullptr || ZVScriptLookupModule(t_module->name, t_existing))
    {
        ZVScriptDestroyObject(t_object);
        return Fail(t_existing != nullptr ? "module already loaded" : "error reading module");
    }
    t_module->next = s_loaded_modules;
    s_loaded_modules = t_module;
    r_module = t_module;
    return true;
}

bool ZVScriptCreateModuleFromBytes(const void *p_bytes, size_t p_length, ZVScriptModuleRef &r_module)
{
    ZVStreamRef t_stream = nullptr;
    if (!ZVMemoryInputStreamCreate(p_bytes, p_length, t_stream))
        return false;
    bool t_success = ZVScriptReadModule(t_stream, r_module);
    ZVValueRelease(t_stream);
    return t_success;
}

bool ZVScriptCreateModuleFromData(ZVDataRef p_data, ZVScriptModuleRef &r_module)
{
    return ZVScriptCreateModuleFromBytes(ZVDataGetBytePtr(p_data), ZVDataGetLength(p_data), r_module);
}

bool ZVScriptCreateModulesFromStream(ZVStreamRef p_stream, ZVScriptModuleRef *&r_modules, uint32_t &r_count)
{
    r_modules = nullptr;
    r_count = 0;
    for (;;)
    {
        bool t_finished = false;
        if (!ZVStreamIsFinished(p_stream, t_finished))
            return false;
        if (t_finished)
            return true;
        ZVScriptModuleRef t_module = nullptr;
        if (!ZVScriptReadModule(p_stream, t_module))
            return false;
        uint32_t t_count = r_count;
        if (!ZVMemoryResizeArray(t_count + 1, r_modules, r_count))
        {
            ZVScriptReleaseModule(t_module);
            return false;
        }
        r_modules[t_count] = t_module;
    }
}

bool ZVScriptCreateModulesFromData(ZVDataRef p_data, ZVScriptModuleRef *&r_modules, uint32_t &r_count)
{
    ZVStreamRef t_stream = nullptr;
    if (!ZVMemoryInputStreamCreate(ZVDataGetBytePtr(p_data), ZVDataGetLength(p_data), t_stream))
        return false;
    bool t_success = ZVScriptCreateModulesFromStream(t_stream, r_modules, r_count);
    ZVValueRelease(t_stream);
    return t_success;
}

bool ZVScriptWriteModule(ZVStreamRef p_stream, ZVScriptModuleRef p_module)
{
    return ZVPickleWrite(p_stream, &kZVScriptModuleDescriptor, p_module);
}

bool ZVScriptLookupModule(ZVNameRef p_name, ZVScriptModuleRef &r_module)
{
    ZVScriptReadBuiltinModules();
    for (ZVScriptModuleRef t_module = s_loaded_modules; t_module != nullptr; t_module = t_module->next)
        if (ZVNameIsEqualToCaseless(t_module->name, p_name))
        {
            r_module = t_module;
            return true;
        }
    return false;
}

void ZVScriptModuleDestroy(ZVScriptModuleRef p_module)
{
    if (p_module->finalizer != nullptr)
        p_module->finalizer();
    for (uint32_t i = 0; i < p_module->dependency_count; i++)
    {
        ZVScriptInstanceRef t_instance = p_module->dependencies[i].instance;
        p_module->dependencies[i].instance = nullptr;
        ZVScriptReleaseInstance(t_instance);
    }
    for (uint32_t i = 0; i < p_module->type_count; i++)
        if (p_module->types[i] != nullptr)
        {
            ZVValueRelease(p_module->types[i]->typeinfo);
            p_module->types[i]->typeinfo = nullptr;
        }
    for (uint32_t i = 0; i < p_module->definition_count; i++)
        if (p_module->definitions[i] != nullptr &&
            p_module->definitions[i]->kind == kZVScriptDefinitionKindForeignHandler)
            ZVScriptForeignHandlerFreePlan(reinterpret_cast<ZVScriptForeignHandlerDefinition *>(p_module->definitions[i]));
        else if (p_module->definitions[i] != nullptr && p_module->definitions[i]->kind == kZVScriptDefinitionKindHandler)
            ZVScriptHandlerFreeDecoded(reinterpret_cast<ZVScriptHandlerDefinition *>(p_module->definitions[i]));
    Unlink(p_module);
    ZVValueRelease(p_module->library_cache);
    p_module->library_cache = nullptr;
    ZVPickleRelease(&kZVScriptModuleDescriptor, p_module);
}
