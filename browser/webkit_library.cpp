// Opening WebKitGTK on first use.
#include "browser/webkit_library.h"

#include <dlfcn.h>

#include <cstdio>

#include "foundation/system_locale.h"

ZVBWebKitFunctions g_webkit;

namespace
{

enum State
{
    kUnopened,
    kOpened,
    kFailed,
};

State s_state = kUnopened;
const char *s_file = kZVBWebKitFile;
// Why the one attempt failed, answered again on every later call.
char s_reason[256];

bool Open();

} // namespace

const char *ZVBrowserWebKitFailure()
{
    return s_reason;
}

void ZVBrowserSetWebKitFileForTesting(const char *p_file)
{
    s_file = p_file;
}

bool ZVBrowserOpenWebKit()
{
    if (s_state != kUnopened)
        return s_state == kOpened;
    s_state = kFailed;
    if (!Open())
    {
        // The library's functions answer only true or false: the one line says why no browser exists.
        fprintf(stderr, "browser: %s\n", s_reason);
        return false;
    }
    s_state = kOpened;
    return true;
}

namespace
{

bool Open()
{
    // GLib takes its character set from the C library's locale when it starts.
    ZVSLocaleMakeReady();
    void *t_handle = dlopen(s_file, RTLD_NOW | RTLD_LOCAL);
    if (t_handle == nullptr)
    {
        snprintf(s_reason, sizeof s_reason, "could not load %s", s_file);
        return false;
    }
    ZVBWebKitFunctions t_table;
    const char *t_missing = nullptr;
#define ZVB_RESOLVE(function)                                                                                  \
    if (t_missing == nullptr)                                                                                  \
    {                                                                                                          \
        t_table.function = reinterpret_cast<decltype(t_table.function)>(dlsym(t_handle, #function));           \
        if (t_table.function == nullptr)                                                                       \
            t_missing = #function;                                                                             \
    }
    ZVB_WEBKIT_FUNCTIONS(ZVB_RESOLVE)
#undef ZVB_RESOLVE
    // The handle stays open on failure too: a toolkit that ran its constructors is not safe to close.
    if (t_missing != nullptr)
    {
        snprintf(s_reason, sizeof s_reason, "%s has no function %s", s_file, t_missing);
        return false;
    }
    // A second start of GTK (the desktop's screen started it first) answers at once.
    if (!t_table.gtk_init_check(nullptr, nullptr) || t_table.gdk_display_get_default() == nullptr)
    {
        snprintf(s_reason, sizeof s_reason, "%s needs a display, and none could be opened", s_file);
        return false;
    }
    g_webkit = t_table;
    return true;
}

} // namespace
