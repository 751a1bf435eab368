// Surviving the loss of the display.
#include "desktop/gtk_display_loss.h"

#include <atomic>
#include <cstring>

#include "desktop/gtk_library.h"

namespace
{

std::atomic<bool> s_lost{false};

// Called by Xlib on a fatal error of the connection; returning lets it go on to the exit handler.
int OnIOError(void *)
{
    s_lost = true;
    return 0;
}

// Called in place of exit(): returning marks the connection dead, and Xlib does no more I/O on it.
void OnIOErrorExit(void *, void *)
{
    s_lost = true;
}

} // namespace

bool ZVDesktopWatchDisplayLoss(GdkDisplay *p_display)
{
    const char *t_type = g_gtk.g_type_name(G_TYPE_FROM_INSTANCE(p_display));
    if (t_type == nullptr || std::strcmp(t_type, "GdkX11Display") != 0)
        return true;
    using XDisplayOf = void *(*)(GdkDisplay *);
    using SetHandler = void *(*)(int (*)(void *));
    using SetExitHandler = void (*)(void *, void (*)(void *, void *), void *);
    XDisplayOf t_xdisplay_of = reinterpret_cast<XDisplayOf>(ZVDesktopFindGtkSymbol("gdk_x11_display_get_xdisplay"));
    SetHandler t_set_handler = reinterpret_cast<SetHandler>(ZVDesktopFindGtkSymbol("XSetIOErrorHandler"));
    SetExitHandler t_set_exit = reinterpret_cast<SetExitHandler>(ZVDesktopFindGtkSymbol("XSetIOErrorExitHandler"));
    // Without the exit handler (an X library before 1.7) the toolkit's own handler stays: it ends the
    // process with its message.
    if (t_xdisplay_of == nullptr || t_set_handler == nullptr || t_set_exit == nullptr)
        return false;
    t_set_handler(OnIOError);
    t_set_exit(t_xdisplay_of(p_display), OnIOErrorExit, nullptr);
    return true;
}

bool ZVDesktopDisplayLost()
{
    return s_lost;
}
