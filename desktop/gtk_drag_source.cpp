#include "desktop/gtk_drag_source.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "desktop/gtk_clipboard_forms.h"
#include "engine/exec/clipboard.h"
#include "engine/media/image.h"
#include "engine/media/image_bitmap.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/interface_settings.h"
#include "engine/objects/object_handle.h"
#include "engine/runtime/event_queue.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack.h"

namespace
{

#define ZVD_DRAG_SOURCE_FUNCTIONS(X)                                                                           \
    X(gtk_drag_begin_with_coordinates) X(gtk_target_list_new) X(gtk_target_list_unref)                        \
    X(gtk_drag_get_source_widget) X(gdk_drag_context_get_selected_action) X(gtk_drag_set_icon_surface)        \
    X(gtk_selection_data_get_target) X(gtk_selection_data_set) X(gdk_event_copy) X(gdk_event_free)            \
    X(g_signal_connect_data) X(cairo_image_surface_create) X(cairo_image_surface_get_data)                    \
    X(cairo_image_surface_get_stride) X(cairo_surface_flush) X(cairo_surface_mark_dirty)                      \
    X(cairo_surface_set_device_offset) X(cairo_surface_destroy) X(gdk_display_get_default)                   \
    X(gdk_display_get_default_seat) X(gdk_seat_get_pointer) X(gdk_window_get_device_position)                \
    X(gtk_widget_get_window)

struct Functions
{
    ZVD_DRAG_SOURCE_FUNCTIONS(ZVD_FUNCTION_SLOT)
};

Functions f;
ZVDesktopTableState s_table;

bool Find()
{
    return ZVDesktopFindTableOnce(s_table, [] {
        bool t_found = true;
        ZVD_DRAG_SOURCE_FUNCTIONS(ZVD_FIND_INTO_F)
        return t_found && ZVDesktopClipboardFormsReady();
    });
}

// Every drag the engine begins offers this target to its own windows only, so that a drag of private data
// alone (which no other program may read) still has a target there.
const char kOwnType[] = "application/x-quorvane-drag";
constexpr guint kOwnForm = 0xFFFF;

// The last move with the first button down in a window, for the engine to look at once it has seen the
// move; and whether this press was looked at already (a press is looked at once).
struct Motion
{
    GtkWidget *widget = nullptr;
    ZVObjectHandle stack;
    GdkEvent *event = nullptr;
};
Motion s_motion;
bool s_posted = false;
bool s_checked = false;
// The drag under way (the toolkit's; valid until drag-end) and whether the toolkit said it failed.
GdkDragContext *s_context = nullptr;
bool s_failed = false;

void ForgetMotion()
{
    if (s_motion.event != nullptr)
        f.gdk_event_free(s_motion.event);
    s_motion = Motion();
}

GdkDragAction AllowedActions()
{
    uint32_t t_allowed = g_interface_settings.allowable_drag_actions;
    int t_actions = 0;
    if (t_allowed & 1)
        t_actions |= GDK_ACTION_MOVE;
    if (t_allowed & 2)
        t_actions |= GDK_ACTION_COPY;
    if (t_allowed & 4)
        t_actions |= GDK_ACTION_LINK;
    return GdkDragAction(t_actions);
}

uint32_t EngineAction(GdkDragAction p_action)
{
    if (p_action & GDK_ACTION_MOVE)
        return 1;
    if (p_action & GDK_ACTION_COPY)
        return 2;
    if (p_action & GDK_ACTION_LINK)
        return 4;
    return 0;
}

// The drag image under the pointer: the image's current picture, the offset point where the pointer holds
// it (its top left without one). An image that cannot be had drops only the picture.
void SetDragIcon(GdkDragContext *p_context)
{
    ZVImage *t_image = ZVImageCast(g_dispatcher->GetDragImage());
    ZVImageBitmap *t_bitmap = nullptr;
    if (t_image == nullptr || !t_image->CopyBitmap(t_bitmap) || t_bitmap == nullptr || t_bitmap->width == 0 ||
        t_bitmap->height == 0 || t_bitmap->width > 4096 || t_bitmap->height > 4096)
    {
        ZVImageBitmapDestroy(t_bitmap);
        return;
    }
    cairo_surface_t *t_surface =
        f.cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(t_bitmap->width), int(t_bitmap->height));
    unsigned char *t_pixels = f.cairo_image_surface_get_data(t_surface);
    if (t_pixels != nullptr)
    {
        // cairo's pixels are premultiplied, the image's are not.
        ZVImageBitmapPremultiply(t_bitmap);
        f.cairo_surface_flush(t_surface);
        size_t t_stride = size_t(f.cairo_image_surface_get_stride(t_surface));
        for (uint32_t y = 0; y < t_bitmap->height; y++)
            memcpy(t_pixels + y * t_stride, t_bitmap->Row(y), size_t(t_bitmap->width) * 4);
        f.cairo_surface_mark_dirty(t_surface);
        double t_x = 0, t_y = 0;
        if (g_interface_settings.has_drag_image_offset)
        {
            t_x = g_interface_settings.drag_image_offset.x;
            t_y = g_interface_settings.drag_image_offset.y;
        }
        // The pointer holds the surface at its (0, 0): the offset point is moved there.
        f.cairo_surface_set_device_offset(t_surface, -t_x, -t_y);
        f.gtk_drag_set_icon_surface(p_context, t_surface);
    }
    f.cairo_surface_destroy(t_surface);
    ZVImageBitmapDestroy(t_bitmap);
}

void EndInEngine(void *p_action, int)
{
    // The toolkit held the pointer for the drag: the release that dropped never reached the window.
    ZVEngineGetMouseState().buttons_down &= ~1u;
    if (g_dispatcher != nullptr)
        g_dispatcher->EndDragAsSource(uint32_t(reinterpret_cast<uintptr_t>(p_action)));
}

void Begin(GtkWidget *p_widget, GdkEvent *p_event)
{
    ZVDesktopOfferedForms t_forms;
    ZVDesktopListOfferedForms(ZVClipboardGetDragBoard(), t_forms);
    std::vector<GtkTargetEntry> &t_entries = t_forms.entries;
    t_entries.push_back(GtkTargetEntry{const_cast<gchar *>(kOwnType), GTK_TARGET_SAME_APP, kOwnForm});
    GtkTargetList *t_targets = f.gtk_target_list_new(t_entries.data(), guint(t_entries.size()));
    s_failed = false;
    s_context = f.gtk_drag_begin_with_coordinates(p_widget, t_targets, AllowedActions(), 1, p_event, -1, -1);
    f.gtk_target_list_unref(t_targets);
    if (s_context == nullptr)
    {
        EndInEngine(nullptr, 1);
        return;
    }
    SetDragIcon(s_context);
}

// Whether the first button is down now, as the window system has it.
bool ButtonIsDown(GtkWidget *p_widget)
{
    GdkSeat *t_seat = f.gdk_display_get_default_seat(f.gdk_display_get_default());
    GdkDevice *t_pointer = t_seat != nullptr ? f.gdk_seat_get_pointer(t_seat) : nullptr;
    GdkWindow *t_window = f.gtk_widget_get_window(p_widget);
    if (t_pointer == nullptr || t_window == nullptr)
        return false;
    GdkModifierType t_state = GdkModifierType(0);
    f.gdk_window_get_device_position(t_window, t_pointer, nullptr, nullptr, &t_state);
    return (t_state & GDK_BUTTON1_MASK) != 0;
}

// From the engine's queue, after the move it follows: the press has gone the drag distance once the engine
// has seen it go there.
void Check(void *, int p_completed)
{
    s_posted = false;
    Motion t_motion = s_motion;
    s_motion = Motion();
    struct Free
    {
        GdkEvent *event;
        ~Free()
        {
            if (event != nullptr)
                f.gdk_event_free(event);
        }
    } t_free{t_motion.event};
    ZVStack *t_stack = ZVStackFromObject(t_motion.stack.Get());
    if (!p_completed || s_checked || s_context != nullptr || t_stack == nullptr || g_dispatcher == nullptr ||
        g_dispatcher->IsDragging())
        return;
    const ZVEngineMouseState &t_mouse = ZVEngineGetMouseState();
    int32_t t_delta = g_engine.drag_delta;
    if ((t_mouse.buttons_down & 1) == 0 || (std::abs(t_mouse.mouse_x - t_mouse.click_x) < t_delta &&
                                            std::abs(t_mouse.mouse_y - t_mouse.click_y) < t_delta))
        return;
    s_checked = true;
    // A release the engine has not seen yet ends the press: a drag begun now would wait for another.
    if (!ButtonIsDown(t_motion.widget) || !g_dispatcher->OnDragStart(t_stack))
        return;
    Begin(t_motion.widget, t_motion.event);
}

// ---- The toolkit's signals.

gboolean OnEvent(GtkWidget *p_widget, GdkEvent *p_event, gpointer p_stack)
{
    if (p_event->type == GDK_BUTTON_PRESS)
        s_checked = false;
    else if (p_event->type == GDK_MOTION_NOTIFY && (p_event->motion.state & GDK_BUTTON1_MASK) != 0 && !s_checked &&
             s_context == nullptr)
    {
        // Only the latest move is kept: the engine looks once it has seen the moves before it.
        ForgetMotion();
        s_motion.widget = p_widget;
        s_motion.stack = ZVObjectHandle(static_cast<ZVObject *>(p_stack));
        s_motion.event = f.gdk_event_copy(p_event);
        if (!s_posted)
            s_posted = ZVEventQueuePostCallback(Check, nullptr);
    }
    // The window's own handlers see every event as before.
    return FALSE;
}

void OnDataGet(GtkWidget *, GdkDragContext *, GtkSelectionData *p_data, guint p_form, guint, gpointer)
{
    if (p_form == kOwnForm)
    {
        // The engine's own windows read the drag board itself; the target only says the drag is its own.
        static const guchar kMark = '1';
        f.gtk_selection_data_set(p_data, f.gtk_selection_data_get_target(p_data), 8, &kMark, 1);
        return;
    }
    ZVDesktopProvideForm(ZVClipboardGetDragBoard(), p_data, p_form);
}

gboolean OnFailed(GtkWidget *, GdkDragContext *p_context, GtkDragResult, gpointer)
{
    if (p_context == s_context)
        s_failed = true;
    // No animation of the image going back: the drag ends at once.
    return TRUE;
}

void OnEnd(GtkWidget *, GdkDragContext *p_context, gpointer)
{
    if (p_context != s_context)
        return;
    uint32_t t_action = s_failed ? 0 : EngineAction(f.gdk_drag_context_get_selected_action(p_context));
    s_context = nullptr;
    s_failed = false;
    // In the engine's order: a drop on one of its own windows is handled there first.
    if (!ZVEventQueuePostCallback(EndInEngine, reinterpret_cast<void *>(uintptr_t(t_action))))
        EndInEngine(reinterpret_cast<void *>(uintptr_t(t_action)), 1);
}

} // namespace

void ZVGtkDragSourceAttach(GtkWidget *p_window, ZVObject *p_stack)
{
    if (!Find())
        return;
    auto t_connect = [&](const char *p_signal, GCallback p_handler) {
        f.g_signal_connect_data(p_window, p_signal, p_handler, p_stack, nullptr, GConnectFlags(0));
    };
    t_connect("event", G_CALLBACK(OnEvent));
    t_connect("drag-data-get", G_CALLBACK(OnDataGet));
    t_connect("drag-failed", G_CALLBACK(OnFailed));
    t_connect("drag-end", G_CALLBACK(OnEnd));
}

bool ZVGtkDragSourceIsOwnDrag(GdkDragContext *p_context)
{
    return Find() && p_context != nullptr && f.gtk_drag_get_source_widget(p_context) != nullptr;
}
