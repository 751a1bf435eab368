// The root window's visual.
#include "desktop/gtk_root_visual.h"

#include <cstring>

#include "desktop/gtk_library.h"

// Asks the X server's default screen for its root visual and turns it into GDK's own object for
// it, using X11 calls looked up at run time. Each step that yields nothing ends in null, and the
// setter below then leaves the widget's visual alone.
GdkVisual *ZVDesktopRootVisual(GtkWidget *p_widget)
{
    GdkScreen *t_screen = g_gtk.gtk_widget_get_screen(p_widget);
    if (t_screen == nullptr)
        return nullptr;
    // Comparing the type's name needs no X11 symbol, so a screen of another window system is
    // turned away before any X11 call.
    const char *t_type = g_gtk.g_type_name(G_TYPE_FROM_INSTANCE(t_screen));
    if (t_type == nullptr || std::strcmp(t_type, "GdkX11Screen") != 0)
        return nullptr;
    // Xlib's and GDK's X11 calls, found by name: the table holds only what every window system has.
    using XScreenOf = void *(*)(GdkScreen *);
    using DefaultVisualOf = void *(*)(void *);
    using VisualIdOf = unsigned long (*)(void *);
    using LookupVisual = GdkVisual *(*)(GdkScreen *, unsigned long);
    XScreenOf t_xscreen_of = reinterpret_cast<XScreenOf>(ZVDesktopFindGtkSymbol("gdk_x11_screen_get_xscreen"));
    DefaultVisualOf t_default_visual =
        reinterpret_cast<DefaultVisualOf>(ZVDesktopFindGtkSymbol("XDefaultVisualOfScreen"));
    VisualIdOf t_visual_id = reinterpret_cast<VisualIdOf>(ZVDesktopFindGtkSymbol("XVisualIDFromVisual"));
    LookupVisual t_lookup = reinterpret_cast<LookupVisual>(ZVDesktopFindGtkSymbol("gdk_x11_screen_lookup_visual"));
    if (t_xscreen_of == nullptr || t_default_visual == nullptr || t_visual_id == nullptr || t_lookup == nullptr)
        return nullptr;
    void *t_xscreen = t_xscreen_of(t_screen);
    void *t_xvisual = t_xscreen != nullptr ? t_default_visual(t_xscreen) : nullptr;
    // An Xlib visual is not a GdkVisual; the numeric ID links the two. The result belongs to GDK,
    // so callers must not unref it.
    return t_xvisual != nullptr ? t_lookup(t_screen, t_visual_id(t_xvisual)) : nullptr;
}

void ZVDesktopUseRootVisual(GtkWidget *p_widget)
{
    // Must run before the widget is realised, since its window is created with the visual set by
    // then; CreateStackWindow keeps this order.
    if (GdkVisual *t_visual = ZVDesktopRootVisual(p_widget))
        g_gtk.gtk_widget_set_visual(p_widget, t_visual);
}
