// Views inside a stack's window, each in a clipping box of a fixed container of the window's.
#include "desktop/gtk_native_view.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "desktop/gtk_library.h"
#include "engine/media/image_bitmap.h"
#include "engine/objects/engine_utilities.h"

namespace
{

#define ZVD_VIEW_FUNCTIONS(X)                                                                                  \
    X(gtk_fixed_new) X(gtk_fixed_put) X(gtk_fixed_move) X(gtk_container_add) X(gtk_container_remove)          \
    X(gtk_container_get_children) X(gtk_container_propagate_draw) X(gtk_bin_get_child) X(gtk_widget_get_parent) \
    X(gtk_widget_set_size_request) X(gtk_widget_show) X(gtk_widget_hide) X(gtk_widget_destroy)               \
    X(gtk_layout_new) X(gtk_layout_put) X(gtk_layout_move) X(g_object_set_data) X(g_object_get_data)           \
    X(g_object_unref) X(g_list_free) X(gdk_display_get_default) X(g_type_name) X(gtk_widget_get_window)       \
    X(gtk_widget_get_realized) X(gdk_window_restack) X(gdk_window_lower)                \
    X(gtk_container_child_get)

struct Functions
{
    ZVD_VIEW_FUNCTIONS(ZVD_FUNCTION_SLOT)
    // A macro of GLib's headers, so named here by hand.
    gpointer (*object_ref)(gpointer) = nullptr;
};

Functions f;
bool s_found = false;

// The data keys: a window's container, a view's parent from before it came here and a view's clipping box.
constexpr const char *kContainerKey = "quorvane-native-views";
constexpr const char *kHomeKey = "quorvane-view-home";
constexpr const char *kBoxKey = "quorvane-view-box";

bool Find()
{
    if (s_found)
        return true;
    if (ZVDesktopFindGtkSymbol("gtk_init_check") == nullptr)
        return false;
    bool t_found = true;
    ZVD_VIEW_FUNCTIONS(ZVD_FIND_INTO_F)
    f.object_ref = reinterpret_cast<gpointer (*)(gpointer)>(ZVDesktopFindGtkSymbol("g_object_ref"));
    t_found = t_found && f.object_ref != nullptr;
    s_found = t_found;
    return s_found;
}

GtkWidget *ContainerOf(GtkWidget *p_window)
{
    return static_cast<GtkWidget *>(f.g_object_get_data(reinterpret_cast<GObject *>(p_window), kContainerKey));
}

// Moves the view from its parent into the new one (null: none), holding it meanwhile.
void Reparent(GtkWidget *p_view, GtkWidget *p_parent)
{
    f.object_ref(p_view);
    if (GtkWidget *t_old = f.gtk_widget_get_parent(p_view))
        f.gtk_container_remove(reinterpret_cast<GtkContainer *>(t_old), p_view);
    if (p_parent != nullptr)
        f.gtk_container_add(reinterpret_cast<GtkContainer *>(p_parent), p_view);
    f.g_object_unref(p_view);
}

GtkWidget *BoxOf(GtkWidget *p_view)
{
    return static_cast<GtkWidget *>(f.g_object_get_data(reinterpret_cast<GObject *>(p_view), kBoxKey));
}

// The view goes back to its old parent and its box goes.
void SendHome(GtkWidget *p_view)
{
    GtkWidget *t_home = static_cast<GtkWidget *>(f.g_object_get_data(reinterpret_cast<GObject *>(p_view), kHomeKey));
    GtkWidget *t_box = BoxOf(p_view);
    f.g_object_set_data(reinterpret_cast<GObject *>(p_view), kHomeKey, nullptr);
    f.g_object_set_data(reinterpret_cast<GObject *>(p_view), kBoxKey, nullptr);
    Reparent(p_view, t_home);
    if (t_box != nullptr)
        f.gtk_widget_destroy(t_box);
}

} // namespace

bool ZVGtkNativeViewPlace(GtkWidget *p_window, GtkWidget *p_view, const ZVRectangle &p_rect, const ZVRectangle &p_clip,
                          bool p_visible)
{
    if (!Find() || p_window == nullptr || p_view == nullptr)
        return false;
    GtkWidget *t_container = ContainerOf(p_window);
    if (t_container == nullptr)
    {
        // The window draws the card itself; the container only holds the views, drawn after the card.
        t_container = f.gtk_fixed_new();
        f.gtk_container_add(reinterpret_cast<GtkContainer *>(p_window), t_container);
        f.gtk_widget_show(t_container);
        f.g_object_set_data(reinterpret_cast<GObject *>(p_window), kContainerKey, t_container);
    }
    GtkWidget *t_box = BoxOf(p_view);
    if (t_box == nullptr || f.gtk_widget_get_parent(p_view) != t_box)
    {
        if (t_box == nullptr)
        {
            // A layout asks for no more room than it is given (a fixed one would ask for the whole view and
            // grow the window) and clips its children to its own window.
            t_box = f.gtk_layout_new(nullptr, nullptr);
            f.gtk_fixed_put(reinterpret_cast<GtkFixed *>(t_container), t_box, 0, 0);
            f.g_object_set_data(reinterpret_cast<GObject *>(p_view), kBoxKey, t_box);
        }
        f.g_object_set_data(reinterpret_cast<GObject *>(p_view), kHomeKey, f.gtk_widget_get_parent(p_view));
        f.object_ref(p_view);
        if (GtkWidget *t_old = f.gtk_widget_get_parent(p_view))
            f.gtk_container_remove(reinterpret_cast<GtkContainer *>(t_old), p_view);
        f.gtk_layout_put(reinterpret_cast<GtkLayout *>(t_box), p_view, 0, 0);
        f.g_object_unref(p_view);
    }
    // The box covers the visible part; the view keeps its whole size, placed so its part outside the box is
    // cut off by the box's window.
    ZVRectangle t_shown = ZVU_intersect_rect(p_rect, p_clip);
    f.gtk_fixed_move(reinterpret_cast<GtkFixed *>(t_container), t_box, t_shown.x, t_shown.y);
    f.gtk_widget_set_size_request(t_box, t_shown.width, t_shown.height);
    f.gtk_layout_move(reinterpret_cast<GtkLayout *>(t_box), p_view, p_rect.x - t_shown.x, p_rect.y - t_shown.y);
    f.gtk_widget_set_size_request(p_view, p_rect.width, p_rect.height);
    if (p_visible)
        f.gtk_widget_show(p_view);
    else
        f.gtk_widget_hide(p_view);
    if (p_visible && t_shown.width != 0 && t_shown.height != 0)
        f.gtk_widget_show(t_box);
    else
        f.gtk_widget_hide(t_box);
    return true;
}

void ZVGtkNativeViewRemove(GtkWidget *p_view)
{
    if (!Find() || p_view == nullptr || BoxOf(p_view) == nullptr)
        return;
    SendHome(p_view);
}

bool ZVGtkNativeViewRestack(GtkWidget *p_view, GtkWidget *p_below)
{
    if (!Find() || p_view == nullptr)
        return false;
    GtkWidget *t_box = BoxOf(p_view);
    GtkWidget *t_below_box = p_below != nullptr ? BoxOf(p_below) : nullptr;
    GtkWidget *t_container = t_box != nullptr ? f.gtk_widget_get_parent(t_box) : nullptr;
    if (t_container == nullptr || (p_below != nullptr && (t_below_box == nullptr || t_below_box == t_box ||
                                                          f.gtk_widget_get_parent(t_below_box) != t_container)))
        return false;
    // The container draws its boxes in the order of its children, and makes their windows in that order
    // when it is made again: the boxes from the new place on are put back in the new order (a fixed
    // container has no way to move a child in its list).
    GList *t_children = f.gtk_container_get_children(reinterpret_cast<GtkContainer *>(t_container));
    std::vector<GtkWidget *> t_old, t_new;
    for (GList *t_each = t_children; t_each != nullptr; t_each = t_each->next)
        t_old.push_back(static_cast<GtkWidget *>(t_each->data));
    f.g_list_free(t_children);
    for (GtkWidget *t_each : t_old)
        if (t_each != t_box)
            t_new.push_back(t_each);
    size_t t_at = 0;
    if (t_below_box != nullptr)
    {
        while (t_at < t_new.size() && t_new[t_at] != t_below_box)
            t_at++;
        t_at++;
    }
    t_new.insert(t_new.begin() + std::ptrdiff_t(std::min(t_at, t_new.size())), t_box);
    size_t t_first = 0;
    while (t_first < t_new.size() && t_first < t_old.size() && t_new[t_first] == t_old[t_first])
        t_first++;
    if (t_first == t_new.size())
        return true;
    struct Put
    {
        GtkWidget *box;
        gint x, y;
    };
    std::vector<Put> t_puts;
    for (size_t i = t_first; i < t_new.size(); i++)
    {
        Put t_put = {t_new[i], 0, 0};
        f.gtk_container_child_get(reinterpret_cast<GtkContainer *>(t_container), t_put.box, "x", &t_put.x, "y",
                                  &t_put.y, nullptr);
        f.object_ref(t_put.box);
        t_puts.push_back(t_put);
    }
    for (const Put &t_put : t_puts)
        f.gtk_container_remove(reinterpret_cast<GtkContainer *>(t_container), t_put.box);
    for (const Put &t_put : t_puts)
    {
        f.gtk_fixed_put(reinterpret_cast<GtkFixed *>(t_container), t_put.box, t_put.x, t_put.y);
        f.g_object_unref(t_put.box);
    }
    // The window system stacks the boxes' own windows: those made again come up in the new order, over the
    // others; the one placed is put just above the one below it (or at the bottom) in case it was not.
    if (!f.gtk_widget_get_realized(t_container) || !f.gtk_widget_get_realized(t_box))
        return true;
    GdkWindow *t_window = f.gtk_widget_get_window(t_box);
    GdkWindow *t_below_window = t_below_box != nullptr && f.gtk_widget_get_realized(t_below_box)
                                    ? f.gtk_widget_get_window(t_below_box)
                                    : nullptr;
    if (t_window == nullptr)
        return true;
    if (t_below_box == nullptr)
        f.gdk_window_lower(t_window);
    else if (t_below_window != nullptr)
        f.gdk_window_restack(t_window, t_below_window, TRUE);
    return true;
}

void ZVGtkNativeViewReleaseAll(GtkWidget *p_window)
{
    if (!Find() || p_window == nullptr)
        return;
    GtkWidget *t_container = ContainerOf(p_window);
    if (t_container == nullptr)
        return;
    GList *t_children = f.gtk_container_get_children(reinterpret_cast<GtkContainer *>(t_container));
    // The container holds the views' boxes; each box goes with its view, or alone when its view was destroyed
    // meanwhile (the box is asked, not a pointer kept to a view that may be gone).
    for (GList *t_each = t_children; t_each != nullptr; t_each = t_each->next)
    {
        GtkWidget *t_box = static_cast<GtkWidget *>(t_each->data);
        GList *t_held = f.gtk_container_get_children(reinterpret_cast<GtkContainer *>(t_box));
        if (t_held != nullptr)
            SendHome(static_cast<GtkWidget *>(t_held->data));
        else
            f.gtk_widget_destroy(t_box);
        f.g_list_free(t_held);
    }
    f.g_list_free(t_children);
}

void ZVGtkNativeViewDraw(GtkWidget *p_window, cairo_t *p_cairo)
{
    if (!s_found || p_window == nullptr)
        return;
    if (GtkWidget *t_container = ContainerOf(p_window))
        f.gtk_container_propagate_draw(reinterpret_cast<GtkContainer *>(p_window), t_container, p_cairo);
}

void *ZVGtkNativeDisplay()
{
    if (!Find())
        return nullptr;
    // Only an X display has an X connection to give (the X11 call is not made on another).
    GdkDisplay *t_display = f.gdk_display_get_default();
    const char *t_type = t_display != nullptr ? f.g_type_name(G_TYPE_FROM_INSTANCE(t_display)) : nullptr;
    using XDisplayOf = void *(*)(GdkDisplay *);
    XDisplayOf t_xdisplay_of = reinterpret_cast<XDisplayOf>(ZVDesktopFindGtkSymbol("gdk_x11_display_get_xdisplay"));
    if (t_type == nullptr || std::strcmp(t_type, "GdkX11Display") != 0 || t_xdisplay_of == nullptr)
        return nullptr;
    return t_xdisplay_of(t_display);
}

namespace
{

// What a picture of a view takes: the toolkit draws the widget into an image surface of cairo's.
#define ZVD_SNAPSHOT_FUNCTIONS(X)                                                                              \
    X(gtk_widget_draw) X(cairo_image_surface_create) X(cairo_create) X(cairo_destroy) X(cairo_surface_flush)  \
    X(cairo_surface_destroy) X(cairo_image_surface_get_data) X(cairo_image_surface_get_stride)               \
    X(cairo_surface_status)

struct SnapshotFunctions
{
    ZVD_SNAPSHOT_FUNCTIONS(ZVD_FUNCTION_SLOT)
};

SnapshotFunctions sf;
bool s_snapshot_found = false;

bool FindSnapshot()
{
    if (s_snapshot_found)
        return true;
    if (ZVDesktopFindGtkSymbol("gtk_init_check") == nullptr)
        return false;
    bool t_found = true;
#define ZVD_FIND_SNAPSHOT(name)                                                                                \
    sf.name = reinterpret_cast<decltype(sf.name)>(ZVDesktopFindGtkSymbol(#name));                             \
    t_found = t_found && sf.name != nullptr;
    ZVD_SNAPSHOT_FUNCTIONS(ZVD_FIND_SNAPSHOT)
#undef ZVD_FIND_SNAPSHOT
    s_snapshot_found = t_found;
    return s_snapshot_found;
}

} // namespace

bool ZVGtkNativeViewSnapshot(GtkWidget *p_view, uint32_t p_width, uint32_t p_height, ZVImageBitmap *&r_bitmap)
{
    if (p_view == nullptr || p_width == 0 || p_height == 0 || !ZVImageBitmapSizeIsValid(p_width, p_height) ||
        !FindSnapshot())
        return false;
    cairo_surface_t *t_surface = sf.cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(p_width), int(p_height));
    if (sf.cairo_surface_status(t_surface) != CAIRO_STATUS_SUCCESS)
    {
        sf.cairo_surface_destroy(t_surface);
        return false;
    }
    cairo_t *t_cairo = sf.cairo_create(t_surface);
    sf.gtk_widget_draw(p_view, t_cairo);
    sf.cairo_destroy(t_cairo);
    sf.cairo_surface_flush(t_surface);
    ZVImageBitmap *t_bitmap = nullptr;
    if (!ZVImageBitmapCreate(p_width, p_height, t_bitmap))
    {
        sf.cairo_surface_destroy(t_surface);
        return false;
    }
    const unsigned char *t_data = sf.cairo_image_surface_get_data(t_surface);
    int t_stride = sf.cairo_image_surface_get_stride(t_surface);
    // A window's picture is opaque: what the view left clear is black, as the window system would show it.
    for (uint32_t y = 0; y < p_height; y++)
    {
        const uint32_t *t_in = reinterpret_cast<const uint32_t *>(t_data + size_t(y) * size_t(t_stride));
        uint32_t *t_out = t_bitmap->Row(y);
        for (uint32_t x = 0; x < p_width; x++)
            t_out[x] = t_in[x] | 0xFF000000u;
    }
    sf.cairo_surface_destroy(t_surface);
    r_bitmap = t_bitmap;
    return true;
}
