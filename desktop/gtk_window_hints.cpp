// The window-manager hints of a stack's window.
#include "desktop/gtk_window_hints.h"

#include <algorithm>

#include "engine/stacks/stack.h"

namespace
{

// The parts of an engine window style, before they become X11 hints.
struct Style
{
    // A caption, a menu or sizing is enough to give the window a frame; the minimize and maximize
    // boxes alone are not.
    bool caption = false;
    bool menu = false;
    bool minimize = false;
    bool maximize = false;
    // Also decides whether the window gets a range of sizes or one fixed size.
    bool sizing = false;
    // A bare window: no frame of its own.
    bool popup = false;
    // A tool window has no taskbar entry unless one is forced.
    bool tool = false;
    // Overrides tool when the taskbar hint is worked out.
    bool taskbar = false;
    bool topmost = false;
};

// Works in layers, each able to override the one before: the decoration word or the defaults, then
// the rules of the mode, then the system decoration, and last the frameless kinds of window.
// Moving a layer changes which one wins.
Style ComputeStyle(const ZVScreenWindowStyle &p_style, bool p_mask_shape)
{
    Style t_style;
    bool t_explicit = p_style.explicit_decorations;
    uint16_t t_word = p_style.decorations;
    bool t_mode_rules = true;
    if (t_explicit)
    {
        t_style.caption = (t_word & kZVDecorationTitle) != 0;
        // A minimize or maximize box brings the window menu with it: a word with only
        // kZVDecorationMinimize gives menu and minimize, but no caption.
        t_style.menu = (t_word & (kZVDecorationMenu | kZVDecorationMinimize | kZVDecorationMaximize)) != 0;
        t_style.minimize = (t_word & kZVDecorationMinimize) != 0;
        t_style.maximize = (t_word & kZVDecorationMaximize) != 0;
        t_style.topmost = (t_word & kZVDecorationSystem) != 0;
        t_style.taskbar = (t_word & kZVDecorationForceTaskbar) != 0;
        // Decorations of nothing: a bare tool window whatever the mode.
        if (!t_style.caption && !t_style.menu)
        {
            t_style.popup = true;
            t_style.tool = true;
            t_mode_rules = false;
        }
    }
    else
    {
        // Without explicit decorations a window starts with a title, a menu and a minimize box;
        // only the top-level modes below add maximize.
        t_style.caption = true;
        t_style.menu = true;
        t_style.minimize = true;
    }
    if (t_mode_rules)
    {
        switch (p_style.mode)
        {
        case kZVWindowModeTopLevel:
        case kZVWindowModeTopLevelLocked:
            if (!t_explicit)
                t_style.maximize = true;
            // The resizable test comes after maximize is set, so a window of fixed size loses the
            // box even when its decorations ask for it.
            t_style.sizing = p_style.resizable;
            if (!p_style.resizable)
                t_style.maximize = false;
            break;
        case kZVWindowModeModeless:
            t_style.sizing = p_style.resizable;
            if (!p_style.resizable)
                t_style.maximize = false;
            t_style.tool = true;
            break;
        case kZVWindowModePalette:
        case kZVWindowModeDrawer:
            t_style.sizing = p_style.resizable;
            // A tool window, unless explicit decorations leave out the title.
            t_style.tool = !(t_explicit && (t_word & kZVDecorationTitle) == 0);
            break;
        case kZVWindowModeModal:
        case kZVWindowModeSheet:
        {
            // A dialog frame: a title only, with neither menu nor boxes.
            bool t_titled = !t_explicit || (t_word & kZVDecorationTitle) != 0;
            t_style.caption = t_titled;
            t_style.menu = t_style.minimize = t_style.maximize = false;
            t_style.sizing = p_style.resizable;
            t_style.tool = t_titled;
            break;
        }
        default:
            // Menus, lists and the rest: bare windows above everything.
            t_style = Style();
            // The reset above also drops what the decoration word gave, including a forced taskbar
            // entry.
            t_style.popup = true;
            t_style.tool = true;
            t_style.topmost = true;
            break;
        }
    }
    // Runs even when the mode rules were skipped. A resizable window whose word is only
    // kZVDecorationSystem has no caption or menu, yet gets sizing back here, and with it a
    // resizable frame.
    if (t_explicit && (t_word & kZVDecorationSystem) != 0)
    {
        t_style.topmost = true;
        t_style.sizing = t_style.sizing || p_style.resizable;
    }
    // Windows drawn as a blended picture (a mask shape, or no standard window) have no frame.
    if (!p_style.standard_window || p_mask_shape)
    {
        // Only the frame goes: tool, taskbar and topmost keep their values, so such a window can
        // still float or stay off the taskbar.
        t_style.caption = t_style.menu = t_style.minimize = t_style.maximize = t_style.sizing = false;
        t_style.popup = true;
    }
    return t_style;
}

// Keeps a side within 1 to 32767, so it fits the 16-bit hint fields: 0 becomes 1 and 40000 becomes
// 32767.
uint16_t Side(uint32_t p_side)
{
    return uint16_t(std::clamp<uint32_t>(p_side, 1, 32767));
}

} // namespace

ZVDWindowHints ZVDesktopComputeWindowHints(const ZVScreenWindowStyle &p_style, bool p_mask_shape, uint16_t p_width,
                                          uint16_t p_height)
{
    Style t_style = ComputeStyle(p_style, p_mask_shape);
    ZVDWindowHints t_hints;
    // When this is false, frame and actions both stay 0: no decorations and no offered actions.
    bool t_framed = t_style.caption || t_style.menu || t_style.sizing;
    if (t_framed)
    {
        t_hints.frame = kZVDFrameBorder;
        t_hints.actions = kZVDActionMove;
        if (t_style.caption)
            t_hints.frame |= kZVDFrameTitle;
        if (t_style.menu)
            t_hints.frame |= kZVDFrameMenu;
        if (t_style.minimize)
        {
            t_hints.frame |= kZVDFrameMinimize;
            t_hints.actions |= kZVDActionMinimize;
        }
        if (t_style.maximize)
        {
            t_hints.frame |= kZVDFrameMaximize;
            t_hints.actions |= kZVDActionMaximize;
        }
        if (t_style.sizing)
        {
            t_hints.frame |= kZVDFrameResize;
            t_hints.actions |= kZVDActionResize;
        }
        // The close box comes with the window menu, unless explicit decorations leave it out.
        bool t_close_left_out = p_style.explicit_decorations &&
                                (p_style.decorations & (kZVDecorationClose | kZVDecorationShape)) == 0;
        // Explicit decorations of title and menu, with neither close nor shape, give a window menu
        // without the close action.
        if (t_style.menu && !t_close_left_out)
            t_hints.actions |= kZVDActionClose;
    }
    t_hints.keep_above = t_style.topmost;
    // A forced taskbar entry wins over the tool style.
    t_hints.skip_taskbar = t_style.tool && !t_style.taskbar;
    switch (p_style.mode)
    {
    case kZVWindowModeModeless:
    case kZVWindowModePalette:
    case kZVWindowModeModal:
    case kZVWindowModeSheet:
    case kZVWindowModeDrawer:
    // This mode has no case in ComputeStyle, so it is bare and topmost there, yet still placed
    // over its owner.
    case kZVWindowModeModalLike:
        t_hints.transient = p_style.owner != nullptr;
        break;
    default:
        break;
    }
    // Not read by ZVDesktopApplyWindowHints; clicks pass through by way of the input shape, which
    // ZVDesktopApplyWindowShape sets from its own flag.
    t_hints.pass_input = p_style.ignore_mouse_events;
    if (t_style.sizing)
    {
        t_hints.min_width = Side(p_style.min_width);
        t_hints.min_height = Side(p_style.min_height);
        // The maximum never falls below the minimum: limits of 300 and 200 give 300 for both.
        t_hints.max_width = std::max(t_hints.min_width, Side(p_style.max_width));
        t_hints.max_height = std::max(t_hints.min_height, Side(p_style.max_height));
    }
    else
    {
        // A window the user may not size keeps the size the engine gives it.
        t_hints.min_width = t_hints.max_width = Side(p_width);
        // These limits hold for the given content size only, so a new size needs new hints.
        t_hints.min_height = t_hints.max_height = Side(p_height);
    }
    return t_hints;
}

#include "desktop/gtk_library.h"

// ZVDesktopApplyWindowHints casts both masks straight to GDK's types, so the header's constants
// must keep GDK's values. The checks stand here because the header does not include GDK.
static_assert(kZVDFrameBorder == GDK_DECOR_BORDER && kZVDFrameResize == GDK_DECOR_RESIZEH &&
              kZVDFrameTitle == GDK_DECOR_TITLE && kZVDFrameMenu == GDK_DECOR_MENU &&
              kZVDFrameMinimize == GDK_DECOR_MINIMIZE && kZVDFrameMaximize == GDK_DECOR_MAXIMIZE);
static_assert(kZVDActionResize == GDK_FUNC_RESIZE && kZVDActionMove == GDK_FUNC_MOVE &&
              kZVDActionMinimize == GDK_FUNC_MINIMIZE && kZVDActionMaximize == GDK_FUNC_MAXIMIZE &&
              kZVDActionClose == GDK_FUNC_CLOSE);

void ZVDesktopApplyWindowHints(GtkWidget *p_window, const ZVDWindowHints &p_hints, GtkWidget *p_owner)
{
    GtkWindow *t_window = reinterpret_cast<GtkWindow *>(p_window);
    // A widget has a GdkWindow only once it is realized. Before that the frame and the actions are
    // skipped, while the calls further down still take effect.
    if (GdkWindow *t_gdk = g_gtk.gtk_widget_get_window(p_window))
    {
        g_gtk.gdk_window_set_decorations(t_gdk, GdkWMDecoration(p_hints.frame));
        g_gtk.gdk_window_set_functions(t_gdk, GdkWMFunction(p_hints.actions));
    }
    g_gtk.gtk_window_set_keep_above(t_window, p_hints.keep_above);
    g_gtk.gtk_window_set_skip_taskbar_hint(t_window, p_hints.skip_taskbar);
    // The pager follows the taskbar: a window is left out of both or of neither.
    g_gtk.gtk_window_set_skip_pager_hint(t_window, p_hints.skip_taskbar);
    // Null also clears an owner set by an earlier call.
    g_gtk.gtk_window_set_transient_for(t_window, p_hints.transient ? reinterpret_cast<GtkWindow *>(p_owner) : nullptr);
    GdkGeometry t_geometry = {};
    t_geometry.min_width = p_hints.min_width;
    t_geometry.min_height = p_hints.min_height;
    t_geometry.max_width = p_hints.max_width;
    t_geometry.max_height = p_hints.max_height;
    // The flags tell GTK which fields of the geometry count; equal minimum and maximum sides fix
    // the window's size.
    g_gtk.gtk_window_set_geometry_hints(t_window, nullptr, &t_geometry,
                                        GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}
