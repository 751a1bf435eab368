// The reference-counted runtime objects: packages, modules and instances share one header.
#include "foundation/memory.h"
#include "modules/script_private.h"

namespace
{

// Packages are read by no operation of this runtime; their layout is kept so that destroying one is sound.
struct ZVScriptPackage
{
    // The header has to stay the first member, because ZVScriptDestroyObject casts the shared
    // object pointer straight to this type.
    __ZVScriptObject header;
    ZVValueRef name;
    ZVValueRef path;
    ZVScriptModuleRef *modules;
    uint32_t module_count;
};

} // namespace

// p_size covers the whole concrete struct, header included. The caller receives the single initial
// reference; on failure r_object is left as it was.
bool ZVScriptCreateObject(ZVScriptObjectKind p_kind, size_t p_size, ZVScriptObjectRef &r_object)
{
    void *t_block = nullptr;
    // ZVMemoryNew zero-fills.
    if (!ZVMemoryNew(p_size, t_block))
        return false;
    r_object = static_cast<ZVScriptObjectRef>(t_block);
    r_object->references = 1;
    r_object->kind = p_kind;
    return true;
}

ZVScriptObjectRef ZVScriptRetainObject(ZVScriptObjectRef p_object)
{
    p_object->references++;
    return p_object;
}

void ZVScriptReleaseObject(ZVScriptObjectRef p_object)
{
    if (p_object == nullptr)
        return;
    // A count of 2 drops to 1 and the object stays; a count of 1 drops to 0 and it is destroyed at
    // once.
    if (--p_object->references == 0)
        ZVScriptDestroyObject(p_object);
}

// Does not look at the count. The kind picks what held contents are let go first; the block itself
// is freed last, for every kind.
void ZVScriptDestroyObject(ZVScriptObjectRef p_object)
{
    switch (p_object->kind)
    {
    case kZVScriptObjectKindPackage:
    {
        ZVScriptPackage *t_package = reinterpret_cast<ZVScriptPackage *>(p_object);
        ZVValueRelease(t_package->name);
        ZVValueRelease(t_package->path);
        for (uint32_t i = 0; i < t_package->module_count; i++)
            ZVScriptReleaseModule(t_package->modules[i]);
        ZVMemoryDeleteArray(t_package->modules);
        break;
    }
    case kZVScriptObjectKindModule:
        ZVScriptModuleDestroy(reinterpret_cast<ZVScriptModuleRef>(p_object));
        break;
    case kZVScriptObjectKindInstance:
        ZVScriptInstanceDestroy(reinterpret_cast<ZVScriptInstanceRef>(p_object));
        break;
    default:
        break;
    }
    ZVMemoryDelete(p_object);
}

// Null entries are skipped. The array's memory and its now stale pointers remain the caller's
// concern.
void ZVScriptReleaseObjectArray(ZVScriptObjectRef *p_objects, uint32_t p_count)
{
    for (uint32_t i = 0; i < p_count; i++)
        ZVScriptReleaseObject(p_objects[i]);
}

uint32_t ZVScriptGetObjectRetainCount(ZVScriptObjectRef p_object)
{
    return p_object->references;
}

ZVScriptModuleRef ZVScriptRetainModule(ZVScriptModuleRef p_module)
{
    ZVScriptRetainObject(&p_module->header);
    return p_module;
}

// Accepts null, which ZVScriptFinalize relies on for records whose module was never read.
void ZVScriptReleaseModule(ZVScriptModuleRef p_module)
{
    if (p_module != nullptr)
        ZVScriptReleaseObject(&p_module->header);
}

uint32_t ZVScriptGetModuleRetainCount(ZVScriptModuleRef p_module)
{
    return p_module == nullptr ? 0 : p_module->header.references;
}
