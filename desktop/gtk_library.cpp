// Opening GTK on first use.
#include "desktop/gtk_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "foundation/error.h"
#include "foundation/string.h"
#include "foundation/system_locale.h"
#include "foundation/value.h"

ZVDGtkFunctions g_gtk;

namespace
{

constexpr const char *kGtkFile = "libgtk-3.so.0";

enum State
{
    kUnopened,
    kOpened,
    kFailed,
};

State s_state = kUnopened;
void *s_handle = nullptr;
// Why the one attempt failed, reported again on every later call.
char s_reason[256];

bool ThrowReason()
{
    ZVStringRef t_reason;
    if (!ZVStringCreateWithCString(s_reason, t_reason))
        return false;
    ZVErrorThrowGeneric(t_reason);
    ZVValueRelease(t_reason);
    return false;
}

} // namespace

void *ZVDesktopFindGtkSymbol(const char *p_name)
{
    return s_state == kOpened ? dlsym(s_handle, p_name) : nullptr;
}

bool ZVDesktopGtkIsOpen()
{
    return s_state == kOpened;
}

const char *ZVDesktopGtkFailure()
{
    return s_reason;
}

bool ZVDesktopOpenGtk()
{
    if (s_state == kOpened)
        return true;
    if (s_state == kFailed)
        return ThrowReason();
    s_state = kFailed;
    // GLib takes its character set from the C library's locale when it starts.
    ZVSLocaleMakeReady();
    void *t_handle = dlopen(kGtkFile, RTLD_NOW | RTLD_LOCAL);
    if (t_handle == nullptr)
    {
        snprintf(s_reason, sizeof s_reason, "could not load %s", kGtkFile);
        return ThrowReason();
    }
    ZVDGtkFunctions t_table;
    const char *t_missing = nullptr;
#define ZVD_RESOLVE(function)                                                                                  \
    if (t_missing == nullptr)                                                                                  \
    {                                                                                                          \
        t_table.function = reinterpret_cast<decltype(t_table.function)>(dlsym(t_handle, #function));           \
        if (t_table.function == nullptr)                                                                       \
            t_missing = #function;                                                                             \
    }
    ZVD_GTK_FUNCTIONS(ZVD_RESOLVE)
#undef ZVD_RESOLVE
    if (t_missing != nullptr)
    {
        // The handle stays open: what it mapped may already be referenced by nothing, but closing a
        // toolkit that ran its constructors is not safe.
        snprintf(s_reason, sizeof s_reason, "%s has no function %s", kGtkFile, t_missing);
        return ThrowReason();
    }
    g_gtk = t_table;
    s_handle = t_handle;
    s_state = kOpened;
    return true;
}

bool ZVDesktopDisplayIsX11()
{
    GdkDisplay *t_display = ZVDesktopGtkIsOpen() ? g_gtk.gdk_display_get_default() : nullptr;
    const char *t_type = t_display != nullptr ? g_gtk.g_type_name(G_TYPE_FROM_INSTANCE(t_display)) : nullptr;
    return t_type != nullptr && std::strcmp(t_type, "GdkX11Display") == 0;
}
