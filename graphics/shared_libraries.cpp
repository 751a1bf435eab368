// Opening the renderer, text and colour-management libraries on first use.
#include "graphics/shared_libraries.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <type_traits>

#include "foundation/error.h"
#include "foundation/string.h"
#include "foundation/value.h"

// Loads each graphics library when it is first asked for and fills a global table of function
// pointers for callers to go through. ZVGSharedLibraryOpen looks at the library's record and, if
// it is unopened, opens the file and has ResolveLibrary choose the table that Resolve fills by
// name. One mutex serialises the attempts, while an atomic state lets callers skip it once a table
// is ready. Each library gets a single attempt, whose outcome lasts for the process. A table may
// be used only after its open has answered true.
ZVGCairoFunctions g_cairo;
ZVGPixmanFunctions g_pixman;
ZVGFreeTypeFunctions g_freetype;
ZVGHarfBuzzFunctions g_harfbuzz;
ZVGFontconfigFunctions g_fontconfig;
ZVGLittleCMSFunctions g_lcms;

namespace
{

enum State : int
{
    kUnopened,
    kOpened,
    kFailed,
};

// Each library's name for errors, its file (the soname: the major version the headers were written for),
// the table it fills, and how far it got. The names of a table's functions follow from its list.
struct Library
{
    const char *name;
    const char *file;
    // Atomic because it is first read without the lock. The reason below needs no such care: it is
    // written and read with s_opening held.
    std::atomic<int> state;
    // Why the one attempt failed, kept to report it again on every later call.
    char reason[256];
};

// Indexed by ZVGSharedLibrary, so the rows must keep the order of that enum.
Library s_libraries[kZVGSharedLibraryCount] = {
    {"cairo", "libcairo.so.2", kUnopened, {}},
    {"pixman", "libpixman-1.so.0", kUnopened, {}},
    {"FreeType", "libfreetype.so.6", kUnopened, {}},
    {"HarfBuzz", "libharfbuzz.so.0", kUnopened, {}},
    {"fontconfig", "libfontconfig.so.1", kUnopened, {}},
    {"Little CMS", "liblcms2.so.2", kUnopened, {}},
};

// Shared by all the libraries; it also keeps a file name from changing while an attempt is using
// it.
std::mutex s_opening;

// Looks up every function of a table; on the first one missing, names it and leaves the table untouched.
template <typename Table> bool Resolve(void *p_handle, Table &r_table, const char *&r_missing)
{
    Table t_table;
    r_missing = nullptr;
// Expanded once for each name in a list: cairo_fill looks up "cairo_fill" and stores it with the
// type of that slot. After a miss the remaining expansions do nothing, so the first missing name
// is the one reported.
#define ZVG_RESOLVE(function)                                                                                  \
    if (r_missing == nullptr)                                                                                  \
    {                                                                                                          \
        t_table.function = reinterpret_cast<decltype(t_table.function)>(dlsym(p_handle, #function));           \
        if (t_table.function == nullptr)                                                                       \
            r_missing = #function;                                                                             \
    }
    // Only the branch for this Table is compiled; the others name slots it does not have.
    if constexpr (std::is_same_v<Table, ZVGCairoFunctions>)
    {
        ZVG_CAIRO_FUNCTIONS(ZVG_RESOLVE)
    }
    else if constexpr (std::is_same_v<Table, ZVGPixmanFunctions>)
    {
        ZVG_PIXMAN_FUNCTIONS(ZVG_RESOLVE)
    }
    else if constexpr (std::is_same_v<Table, ZVGFreeTypeFunctions>)
    {
        ZVG_FREETYPE_FUNCTIONS(ZVG_RESOLVE)
    }
    else if constexpr (std::is_same_v<Table, ZVGHarfBuzzFunctions>)
    {
        ZVG_HARFBUZZ_FUNCTIONS(ZVG_RESOLVE)
    }
    else if constexpr (std::is_same_v<Table, ZVGFontconfigFunctions>)
    {
        ZVG_FONTCONFIG_FUNCTIONS(ZVG_RESOLVE)
    }
    else
    {
        // Stops the build if a new table type is added without a branch of its own.
        static_assert(std::is_same_v<Table, ZVGLittleCMSFunctions>);
        ZVG_LITTLE_CMS_FUNCTIONS(ZVG_RESOLVE)
    }
#undef ZVG_RESOLVE
    if (r_missing != nullptr)
        return false;
    r_table = t_table;
    return true;
}

bool ResolveLibrary(ZVGSharedLibrary p_library, void *p_handle, const char *&r_missing)
{
    switch (p_library)
    {
    case kZVGSharedLibraryCairo:
        return Resolve(p_handle, g_cairo, r_missing);
    case kZVGSharedLibraryPixman:
        return Resolve(p_handle, g_pixman, r_missing);
    case kZVGSharedLibraryFreeType:
        return Resolve(p_handle, g_freetype, r_missing);
    case kZVGSharedLibraryHarfBuzz:
        return Resolve(p_handle, g_harfbuzz, r_missing);
    case kZVGSharedLibraryFontconfig:
        return Resolve(p_handle, g_fontconfig, r_missing);
    // Little CMS lands here. The caller has already checked the range, but a library added to the
    // enum needs its own case or it would fill g_lcms.
    default:
        return Resolve(p_handle, g_lcms, r_missing);
    }
}

bool ThrowFailure(const Library &p_library)
{
    ZVStringRef t_reason;
    if (!ZVStringCreateWithCString(p_library.reason, t_reason))
        return false;
    // The string is released only after the throw has used it. The result is false on both paths,
    // so callers can return it directly.
    ZVErrorThrowGeneric(t_reason);
    ZVValueRelease(t_reason);
    return false;
}

} // namespace

bool ZVGSharedLibraryOpen(ZVGSharedLibrary p_library)
{
    if (p_library < 0 || p_library >= kZVGSharedLibraryCount)
        return ZVErrorThrowGeneric(ZVSTR("no such graphics library"));
    Library &t_library = s_libraries[p_library];
    // Acquire pairs with the release store made after the table is filled, so a thread that sees
    // kOpened here also sees every pointer in the table.
    int t_state = t_library.state.load(std::memory_order_acquire);
    if (t_state == kOpened)
        return true;
    std::lock_guard<std::mutex> t_lock(s_opening);
    // Another thread may have finished the attempt while this one waited for the lock; without a
    // second look the library would be opened again. The lock already orders this read, so relaxed
    // is enough.
    t_state = t_library.state.load(std::memory_order_relaxed);
    if (t_state == kOpened)
        return true;
    if (t_state == kFailed)
        return ThrowFailure(t_library);

    // Local binding: the program's own symbols stay its own; the handle is kept for the process's life.
    void *t_handle = dlopen(t_library.file, RTLD_NOW | RTLD_LOCAL);
    const char *t_missing = nullptr;
    if (t_handle == nullptr)
    {
        // Read at once, since a later dl call could replace the message. If there is none, the
        // file name stands in for it.
        const char *t_why = dlerror();
        snprintf(t_library.reason, sizeof t_library.reason, "cannot open the %s library (%s)", t_library.name,
                 t_why != nullptr ? t_why : t_library.file);
    }
    else if (!ResolveLibrary(p_library, t_handle, t_missing))
    {
        snprintf(t_library.reason, sizeof t_library.reason, "the %s library (%s) has no function %s",
                 t_library.name, t_library.file, t_missing);
        // Resolve left the global table untouched, so no pointer into the library remains when it
        // is closed.
        dlclose(t_handle);
    }
    else
    {
        t_library.state.store(kOpened, std::memory_order_release);
        return true;
    }
    t_library.state.store(kFailed, std::memory_order_release);
    return ThrowFailure(t_library);
}

bool ZVGTextLibrariesOpen()
{
    // Stops at the first library that fails, so the later ones are not tried and only that failure
    // is thrown.
    return ZVGSharedLibraryOpen(kZVGSharedLibraryFreeType) && ZVGSharedLibraryOpen(kZVGSharedLibraryHarfBuzz) &&
           ZVGSharedLibraryOpen(kZVGSharedLibraryFontconfig);
}

const char *ZVGSharedLibraryGetFileName(ZVGSharedLibrary p_library)
{
    return p_library >= 0 && p_library < kZVGSharedLibraryCount ? s_libraries[p_library].file : nullptr;
}

void ZVGSharedLibrarySetFileName(ZVGSharedLibrary p_library, const char *p_file)
{
    std::lock_guard<std::mutex> t_lock(s_opening);
    if (p_library >= 0 && p_library < kZVGSharedLibraryCount &&
        s_libraries[p_library].state.load(std::memory_order_relaxed) == kUnopened)
        s_libraries[p_library].file = p_file;
}
