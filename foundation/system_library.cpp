// Native libraries through the dynamic loader. A library value holds one reference on its module, taken
// when it is made and given back when it goes.
#include "foundation/system_library.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include "foundation/custom_value.h"
#include "foundation/hash.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/system_private.h"
#include "foundation/typeinfo.h"

ZVTypeInfoRef kZVSLibraryTypeInfo = nullptr;

namespace
{
struct LibraryContents
{
    // The loader's handle, null until loaded.
    void *handle;
};

LibraryContents *Contents(ZVValueRef p_library)
{
    return static_cast<LibraryContents *>(ZVCustomValueGetContentsPtr(static_cast<ZVCustomValueRef>(p_library)));
}

bool IsLibrary(ZVValueRef p_value)
{
    return p_value != nullptr && ZVValueGetTypeCode(p_value) == kZVValueTypeCodeCustom &&
           ZVCustomValueGetTypeInfo(static_cast<ZVCustomValueRef>(p_value)) == kZVSLibraryTypeInfo;
}

void LibraryDestroy(ZVValueRef p_library)
{
    LibraryContents *t_contents = Contents(p_library);
    if (t_contents->handle != nullptr)
        dlclose(t_contents->handle);
    t_contents->handle = nullptr;
}

bool LibraryCopy(ZVValueRef p_library, bool p_release, ZVValueRef &r_copy)
{
    r_copy = p_release ? p_library : ZVValueRetain(p_library);
    return true;
}

// The loader hands out one handle per loaded module, so equal handles mean one module.
bool LibraryEqual(ZVValueRef p_library, ZVValueRef p_other)
{
    return IsLibrary(p_other) && Contents(p_library)->handle == Contents(p_other)->handle;
}

uint32_t LibraryHash(ZVValueRef p_library)
{
    return ZVHashPointer(Contents(p_library)->handle);
}

bool LibraryDescribe(ZVValueRef, ZVStringRef &)
{
    return false;
}

const ZVCustomTypeCallbacks kLibraryCallbacks = {
    0, LibraryDestroy, LibraryCopy, LibraryEqual, LibraryHash, LibraryDescribe, nullptr, nullptr,
};

bool CreateWithHandle(void *p_handle, ZVCustomValueRef &r_library)
{
    if (!ZVValueCreateCustom(kZVSLibraryTypeInfo, sizeof(LibraryContents), r_library))
    {
        dlclose(p_handle);
        return false;
    }
    Contents(r_library)->handle = p_handle;
    return true;
}

// A name whose last part has no "." is also tried in the host's shared-object form.
void *OpenLibrary(const char *p_path)
{
    void *t_handle = dlopen(p_path, RTLD_LAZY | RTLD_LOCAL);
    if (t_handle != nullptr)
        return t_handle;
    const char *t_slash = strrchr(p_path, '/');
    if (strchr(t_slash != nullptr ? t_slash + 1 : p_path, '.') != nullptr)
        return nullptr;
    size_t t_length = strlen(p_path);
    char *t_suffixed;
    if (!ZVMemoryAllocate(t_length + 4, t_suffixed))
        return nullptr;
    memcpy(t_suffixed, p_path, t_length);
    memcpy(t_suffixed + t_length, ".so", 4);
    t_handle = dlopen(t_suffixed, RTLD_LAZY | RTLD_LOCAL);
    ZVMemoryDeallocate(t_suffixed);
    return t_handle;
}

// The program's own file: the loader knows it only by the name it was started with.
bool CopyProgramPath(ZVStringRef &r_path)
{
    size_t t_size = 256;
    char *t_buffer = nullptr;
    for (;;)
    {
        if (!ZVMemoryReallocate(t_buffer, t_size, t_buffer))
        {
            ZVMemoryDeallocate(t_buffer);
            return false;
        }
        ssize_t t_length = readlink("/proc/self/exe", t_buffer, t_size);
        if (t_length < 0)
        {
            ZVMemoryDeallocate(t_buffer);
            return false;
        }
        // A link that filled the buffer may have been cut short.
        if (size_t(t_length) < t_size)
        {
            bool t_success = ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(t_buffer), uint32_t(t_length),
                                                     kZVStringEncodingUTF8, false, r_path);
            ZVMemoryDeallocate(t_buffer);
            return t_success;
        }
        t_size *= 2;
    }
}
} // namespace

bool ZVSLibraryInitialize()
{
    ZVAutoRelease<ZVNameRef> t_name;
    if (!ZVNameCreateWithNativeChars("quorvane.system.Library", 23, t_name.Out()))
        return false;
    return ZVNamedCustomTypeInfoCreate(t_name, kZVNullTypeInfo, &kLibraryCallbacks, kZVSLibraryTypeInfo);
}

void ZVSLibraryFinalize()
{
    ZVSErrorTypeUnregister(kZVSLibraryTypeInfo);
}

bool ZVSLibraryCreateWithPath(ZVStringRef p_path, ZVCustomValueRef &r_library)
{
    char *t_native;
    if (!ZVSFileConvertPathToNative(p_path, t_native))
        return false;
    void *t_handle = OpenLibrary(t_native);
    ZVMemoryDeallocate(t_native);
    if (t_handle == nullptr)
        return false;
    return CreateWithHandle(t_handle, r_library);
}

bool ZVSLibraryCreateWithAddress(const void *p_address, ZVCustomValueRef &r_library)
{
    Dl_info t_info;
    struct link_map *t_map = nullptr;
    if (dladdr1(p_address, &t_info, reinterpret_cast<void **>(&t_map), RTLD_DL_LINKMAP) == 0 || t_map == nullptr)
        return false;
    // Opening the module again by the name the loader knows it under raises its reference count without
    // loading anything; the program itself has no such name and is opened as the null name.
    void *t_handle = t_map->l_name[0] == '\0' ? dlopen(nullptr, RTLD_LAZY)
                                              : dlopen(t_map->l_name, RTLD_LAZY | RTLD_NOLOAD);
    if (t_handle == nullptr)
        return false;
    return CreateWithHandle(t_handle, r_library);
}

bool ZVSLibraryCreateForProgram(ZVCustomValueRef &r_library)
{
    void *t_handle = dlopen(nullptr, RTLD_LAZY);
    if (t_handle == nullptr)
        return false;
    return CreateWithHandle(t_handle, r_library);
}

bool ZVSLibraryCopyNativePath(ZVCustomValueRef p_library, ZVStringRef &r_path)
{
    if (!IsLibrary(p_library) || Contents(p_library)->handle == nullptr)
        return false;
    struct link_map *t_map = nullptr;
    if (dlinfo(Contents(p_library)->handle, RTLD_DI_LINKMAP, &t_map) != 0 || t_map == nullptr)
        return false;
    if (t_map->l_name[0] == '\0')
        return CopyProgramPath(r_path);
    // A library opened by a relative path is known by that path; the full one is asked for.
    char *t_full = t_map->l_name[0] != '/' ? realpath(t_map->l_name, nullptr) : nullptr;
    const char *t_path = t_full != nullptr ? t_full : t_map->l_name;
    bool t_success = ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(t_path), uint32_t(strlen(t_path)),
                                             kZVStringEncodingUTF8, false, r_path);
    free(t_full);
    return t_success;
}

bool ZVSLibraryCopyPath(ZVCustomValueRef p_library, ZVStringRef &r_path)
{
    // The native form is the engine form on this host.
    return ZVSLibraryCopyNativePath(p_library, r_path);
}

void *ZVSLibraryLookupSymbol(ZVCustomValueRef p_library, ZVStringRef p_symbol)
{
    if (!IsLibrary(p_library) || Contents(p_library)->handle == nullptr)
        return nullptr;
    char *t_name;
    if (!ZVStringConvertToCString(p_symbol, t_name))
        return nullptr;
    void *t_address = dlsym(Contents(p_library)->handle, t_name);
    ZVMemoryDeallocate(t_name);
    return t_address;
}
