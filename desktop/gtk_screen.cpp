#include "desktop/gtk_screen.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>

#include "desktop/gtk_backdrop.h"
#include "desktop/gtk_clipboard.h"
#include "desktop/gtk_display_loss.h"
#include "desktop/gtk_drag_source.h"
#include "desktop/gtk_drop_target.h"
#include "desktop/gtk_input_method.h"
#include "desktop/gtk_library.h"
#include "desktop/gtk_native_theme.h"
#include "desktop/gtk_print_dialogs.h"
#include "desktop/gtk_root_visual.h"
#include "desktop/gtk_native_view.h"
#include "desktop/gtk_status_icon.h"
#include "desktop/gtk_window_hints.h"
#include "desktop/gtk_window_shape.h"
#include "desktop/stack_window_paint.h"
#include "engine/script/exec_context.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object_handle.h"
#include "engine/objects/windowed_screen_services.h"
#include "engine/runtime/event_queue.h"
#include "engine/script/variable.h"
#include "engine/media/image_bitmap.h"
#include "engine/stacks/card.h"
#include "engine/stacks/card_drawing.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_visual_effects.h"
#include "engine/stacks/tooltip_stack.h"
#include "platform/fiber.h"
#include "foundation/memory.h"
#include "foundation/string.h"

namespace
{

// One stack's window: the toolkit's widget and the stack it shows (a handle, so that an event for a stack
// deleted meanwhile finds nothing).
struct StackWindow
{
    GtkWidget *widget = nullptr;
    // Where the card is drawn and the pointer's events come: the window itself, or under Wayland a child
    // below the title bar GTK draws (the window's frame is the client's own there).
    GtkWidget *content = nullptr;
    ZVObjectHandle stack;
    // The content rectangle last asked for, in screen coordinates; the window system may place it
    // elsewhere, and the configure events tell where.
    ZVRectangle rect = {0, 0, 0, 0};
    bool known = false;
    ZVRectangle actual = {0, 0, 0, 0};
    // The style and shape the stack last gave.
    ZVScreenWindowStyle style = {};
    bool styled = false;
    bool popup = false;
    ZVDWindowShape shape;
    // The rows of the card shown as the menu bar above the content (window y 0 is card y 0).
    uint16_t bar = 0;
    // The window's opacity, which under Wayland the window's own pixels carry.
    uint8_t opacity = 255;
    // Under Wayland a popup is placed within another window of the program, this one.
    StackWindow *parent = nullptr;
};

bool SetResult(const char *p_text)
{
    if (ZVVariable *t_result = ZVExecGetResultVariable())
        t_result->SetNativeCharsFromString(p_text);
    return false;
}

uint32_t EventTime(uint32_t p_time)
{
    // The engine's own clock, as the simulated input uses, so that double clicks count across both.
    (void)p_time;
    return uint32_t(uint64_t(ZVSystemGetTime() * 1000.0));
}

uint32_t Modifiers(guint p_state)
{
    uint32_t t_modifiers = 0;
    if (p_state & GDK_SHIFT_MASK)
        t_modifiers |= 1;
    if (p_state & GDK_CONTROL_MASK)
        t_modifiers |= 2;
    if (p_state & GDK_MOD1_MASK)
        t_modifiers |= 4;
    if (p_state & GDK_LOCK_MASK)
        t_modifiers |= 128;
    return t_modifiers;
}

// The toolkit's checked casts would call into it by name; a window made here is a window.
GtkWindow *AsWindow(GtkWidget *p_widget)
{
    return reinterpret_cast<GtkWindow *>(p_widget);
}

ZVStack *StackOf(gpointer p_data)
{
    return ZVStackFromObject(static_cast<StackWindow *>(p_data)->stack.Get());
}

// Stack windows are never resized to nothing, nor past what the window system takes.
uint16_t ClampSide(uint32_t p_side)
{
    return uint16_t(std::clamp<uint32_t>(p_side, 1, 32767));
}

// The window's own area on the screen: the stack's rectangle with its menu bar above it.
ZVRectangle WindowArea(const StackWindow *p_window)
{
    ZVRectangle t_area = p_window->rect;
    t_area.y = int16_t(std::max(int32_t(t_area.y) - p_window->bar, -32768));
    t_area.height = ClampSide(uint32_t(t_area.height) + p_window->bar);
    return t_area;
}

gboolean OnDraw(GtkWidget *p_widget, cairo_t *p_cairo, gpointer p_data)
{
    ZVStack *t_stack = StackOf(p_data);
    if (t_stack == nullptr || t_stack->GetCurrentCard() == nullptr)
        return TRUE;
    double t_x1, t_y1, t_x2, t_y2;
    g_gtk.cairo_clip_extents(p_cairo, &t_x1, &t_y1, &t_x2, &t_y2);
    int32_t t_left = int32_t(std::floor(t_x1)), t_top = int32_t(std::floor(t_y1));
    int32_t t_right = int32_t(std::ceil(t_x2)), t_bottom = int32_t(std::ceil(t_y2));
    if (t_right <= t_left || t_bottom <= t_top)
        return TRUE;
    ZVRectangle t_area = {int16_t(t_left), int16_t(t_top), uint16_t(t_right - t_left), uint16_t(t_bottom - t_top)};
    // An effect's frame, the tile cache's composite or the card; premultiplied, as cairo takes them. The tip
    // draws itself.
    bool t_cached = false;
    // A window of a device scale above 1 (GDK's scale factor) is drawn at that scale, not enlarged.
    uint32_t t_scale = uint32_t(std::max(g_gtk.gtk_widget_get_scale_factor(p_widget), 1));
    ZVTooltipStack *t_tip = ZVTooltipStackGet();
    ZVImageBitmap *t_bitmap = nullptr;
    if (t_stack == t_tip)
    {
        t_bitmap = t_tip->RenderTip(t_area);
        if (t_bitmap != nullptr)
            ZVImageBitmapPremultiply(t_bitmap);
    }
    else
        t_bitmap = ZVDesktopPaintStackArea(t_stack, t_area, t_scale, t_cached);
    if (t_bitmap == nullptr)
        return TRUE;
    double t_device = double(t_bitmap->width) / t_area.width;
    const StackWindow *t_window = static_cast<StackWindow *>(p_data);
    const ZVDWindowShape &t_shape = t_window->shape;
    // Under Wayland a window has no opacity nor shape of its own: its pixels carry them, over what was
    // cleared (the window is of an alpha visual there).
    bool t_blended = !ZVDesktopDisplayIsX11() && (t_shape.is_mask || t_window->opacity < 255);
    if (t_shape.is_mask && t_bitmap->width % t_area.width == 0)
    {
        // Blended through the mask, each of its bytes over the device pixels of one of the window's; the
        // window's own pixels are replaced, not drawn over.
        ZVDesktopApplyMaskToBitmap(t_bitmap->pixels, t_bitmap->width, t_bitmap->height, t_bitmap->stride,
                                   t_shape.alpha.data(), t_shape.width, t_shape.height, t_shape.stride, -t_left,
                                   -t_top, t_bitmap->width / t_area.width);
        g_gtk.cairo_set_operator(p_cairo, CAIRO_OPERATOR_SOURCE);
    }
    cairo_surface_t *t_surface = g_gtk.cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char *>(t_bitmap->pixels), CAIRO_FORMAT_ARGB32, int(t_bitmap->width),
        int(t_bitmap->height), int(t_bitmap->stride));
    g_gtk.cairo_surface_set_device_scale(t_surface, t_device, t_device);
    if (t_blended)
    {
        g_gtk.cairo_set_operator(p_cairo, CAIRO_OPERATOR_CLEAR);
        g_gtk.cairo_paint(p_cairo);
        g_gtk.cairo_set_operator(p_cairo, CAIRO_OPERATOR_OVER);
    }
    g_gtk.cairo_set_source_surface(p_cairo, t_surface, t_left, t_top);
    if (t_blended)
        g_gtk.cairo_paint_with_alpha(p_cairo, t_window->opacity / 255.0);
    else
        g_gtk.cairo_paint(p_cairo);
    g_gtk.cairo_surface_destroy(t_surface);
    ZVImageBitmapDestroy(t_bitmap);
    // Views shown in the window (a browser's) lie over the card.
    g_gtk.cairo_set_operator(p_cairo, CAIRO_OPERATOR_OVER);
    ZVGtkNativeViewDraw(p_widget, p_cairo);
    return TRUE;
}

gboolean OnCrossing(GtkWidget *, GdkEventCrossing *p_event, gpointer p_data)
{
    ZVStack *t_stack = StackOf(p_data);
    if (t_stack != nullptr && p_event->mode == GDK_CROSSING_NORMAL)
    {
        ZVEventQueuePostMouseFocus(t_stack, EventTime(p_event->time), p_event->type == GDK_ENTER_NOTIFY);
        if (p_event->type == GDK_ENTER_NOTIFY)
            ZVEventQueuePostMousePosition(t_stack, EventTime(p_event->time), Modifiers(p_event->state),
                                          int32_t(p_event->x), int32_t(p_event->y));
    }
    return FALSE;
}

gboolean OnMotion(GtkWidget *, GdkEventMotion *p_event, gpointer p_data)
{
    if (ZVStack *t_stack = StackOf(p_data))
        ZVEventQueuePostMousePosition(t_stack, EventTime(p_event->time), Modifiers(p_event->state),
                                      int32_t(p_event->x), int32_t(p_event->y));
    return TRUE;
}

gboolean OnButton(GtkWidget *, GdkEventButton *p_event, gpointer p_data)
{
    ZVStack *t_stack = StackOf(p_data);
    // The engine counts double and triple clicks itself, from its own interval and distance.
    if (t_stack == nullptr || p_event->button < 1 || p_event->button > 3 ||
        p_event->type == GDK_2BUTTON_PRESS || p_event->type == GDK_3BUTTON_PRESS)
        return TRUE;
    uint32_t t_time = EventTime(p_event->time);
    // A press arrives where the pointer is: the window may not have seen it enter (a window mapped under it).
    if (ZVEngineGetMouseState().mouse_stack.Get() != t_stack)
        ZVEventQueuePostMouseFocus(t_stack, t_time, true);
    ZVEventQueuePostMousePosition(t_stack, t_time, Modifiers(p_event->state), int32_t(p_event->x),
                                  int32_t(p_event->y));
    ZVEventQueuePostMousePress(t_stack, t_time, Modifiers(p_event->state),
                               p_event->type == GDK_BUTTON_PRESS ? kZVMouseStatePress : kZVMouseStateRelease,
                               uint8_t(p_event->button - 1));
    return TRUE;
}

gboolean OnKey(GtkWidget *p_widget, GdkEventKey *p_event, gpointer p_data)
{
    ZVStack *t_stack = StackOf(p_data);
    if (t_stack == nullptr)
        return TRUE;
    // Dead keys and compose sequences go to the input method, which posts what they compose.
    if (ZVGtkInputMethodFilter(p_widget, t_stack, p_event))
        return TRUE;
    // Engine key codes are the window system's key symbols; the character is what the key types.
    uint32_t t_character = g_gtk.gdk_keyval_to_unicode(p_event->keyval);
    ZVEventQueuePostKeyPress(t_stack, Modifiers(p_event->state), t_character, p_event->keyval,
                             p_event->type == GDK_KEY_PRESS ? kZVKeyStateDown : kZVKeyStateUp);
    return TRUE;
}

gboolean OnFocus(GtkWidget *p_widget, GdkEventFocus *p_event, gpointer p_data)
{
    ZVGtkInputMethodFocus(p_widget, p_event->in != 0);
    if (ZVStack *t_stack = StackOf(p_data))
        ZVEventQueuePostKeyFocus(t_stack, p_event->in != 0);
    return FALSE;
}

gboolean OnConfigure(GtkWidget *p_widget, GdkEventConfigure *, gpointer p_data)
{
    StackWindow *t_window = static_cast<StackWindow *>(p_data);
    GdkWindow *t_gdk = g_gtk.gtk_widget_get_window(p_widget);
    // A window with a frame of its own hears its content's size from the content (OnContentAllocated).
    if (t_gdk == nullptr || t_window->content != t_window->widget)
        return FALSE;
    // A Wayland client is never told where its windows are (GDK answers 0, 0): only the size is the window
    // system's there, and the place stays the one asked for (GetStackWindowRect).
    int t_x = 0, t_y = 0;
    g_gtk.gdk_window_get_origin(t_gdk, &t_x, &t_y);
    t_window->actual = ZVRectangle{int16_t(t_x), int16_t(t_y), ClampSide(uint32_t(g_gtk.gdk_window_get_width(t_gdk))),
                                   ClampSide(uint32_t(g_gtk.gdk_window_get_height(t_gdk)))};
    t_window->known = true;
    if (ZVStack *t_stack = StackOf(p_data))
        ZVEventQueuePostWindowReshape(t_stack, 1.0f);
    return FALSE;
}

// The content below a frame the client draws is the stack's rectangle: its size is the window's as the
// stack sees it (the frame's title bar and shadow being GTK's).
void OnContentAllocated(GtkWidget *p_widget, GdkRectangle *, gpointer p_data)
{
    StackWindow *t_window = static_cast<StackWindow *>(p_data);
    ZVRectangle t_size = {0, 0, ClampSide(uint32_t(std::max(g_gtk.gtk_widget_get_allocated_width(p_widget), 1))),
                          ClampSide(uint32_t(std::max(g_gtk.gtk_widget_get_allocated_height(p_widget), 1)))};
    if (t_window->known && t_window->actual.width == t_size.width && t_window->actual.height == t_size.height)
        return;
    t_window->actual = t_size;
    t_window->known = true;
    if (ZVStack *t_stack = StackOf(p_data))
        ZVEventQueuePostWindowReshape(t_stack, 1.0f);
}

void CloseRequested(void *p_context, int p_completed)
{
    ZVObjectHandle *t_handle = static_cast<ZVObjectHandle *>(p_context);
    ZVStack *t_stack = ZVStackFromObject(t_handle->Get());
    delete t_handle;
    if (!p_completed || t_stack == nullptr || t_stack->GetCurrentCard() == nullptr)
        return;
    ZVExecStatus t_status = t_stack->GetCurrentCard()->Message(ZVNAME("closeStackRequest"));
    // A handler that neither passed nor was missing keeps the stack open.
    if (t_status != kZVExecStatusPass && t_status != kZVExecStatusNotHandled)
        return;
    t_stack->Close();
}

gboolean OnDelete(GtkWidget *, GdkEvent *, gpointer p_data)
{
    StackWindow *t_window = static_cast<StackWindow *>(p_data);
    if (t_window->stack.IsValid())
    {
        ZVObjectHandle *t_handle = new (std::nothrow) ZVObjectHandle(t_window->stack);
        if (t_handle != nullptr && !ZVEventQueuePostCallback(CloseRequested, t_handle))
            delete t_handle;
    }
    // The engine decides: the window goes when the stack closes.
    return TRUE;
}

// A window manager hears of an input shape through the shape's change events, which it takes only once it
// manages the window: an empty input shape set before the window was mapped is set again now.
gboolean OnMapped(GtkWidget *p_widget, GdkEvent *, gpointer p_data)
{
    StackWindow *t_window = static_cast<StackWindow *>(p_data);
    if (t_window->style.ignore_mouse_events)
        ZVDesktopApplyWindowShape(g_gtk.gtk_widget_get_window(p_widget), t_window->shape, true);
    return FALSE;
}

void Connect(GtkWidget *p_widget, const char *p_signal, GCallback p_handler, StackWindow *p_window)
{
    g_gtk.g_signal_connect_data(p_widget, p_signal, p_handler, p_window, nullptr, GConnectFlags(0));
}

ZVScreen *CreatePlatformScreen()
{
    return new (std::nothrow) ZVGtkScreen();
}

} // namespace

ZVGtkScreen::ZVGtkScreen() = default;

ZVGtkScreen::~ZVGtkScreen()
{
    if (m_open)
        Close();
}

bool ZVGtkScreen::Open()
{
    if (m_open)
        return true;
    if (!ZVDesktopOpenGtk())
        return SetResult(ZVDesktopGtkFailure());
    // An X server (XWayland on a Wayland desktop, too) comes first: only there does the window manager frame
    // the windows and may a client read the screen, warp the pointer or show a status icon. A backend the
    // user names wins.
    const char *t_backend = getenv("GDK_BACKEND");
    if (t_backend == nullptr || *t_backend == '\0')
        g_gtk.gdk_set_allowed_backends("x11,wayland");
    int t_argc = 0;
    char **t_argv = nullptr;
    if (!g_gtk.gtk_init_check(&t_argc, &t_argv) || g_gtk.gdk_display_get_default() == nullptr)
        return SetResult("cannot open display");
    ZVDesktopWatchDisplayLoss(g_gtk.gdk_display_get_default());
    m_open = true;
    return true;
}

bool ZVGtkScreen::IsLive()
{
    if (m_open && ZVDesktopDisplayLost())
    {
        // The windows went with the display: from here on the stacks keep them as data, as on the plain
        // screen, and nothing more is asked of the toolkit.
        m_open = false;
        fputs("lost the display: going on without a user interface\n", stderr);
    }
    return m_open;
}

bool ZVGtkScreen::Close()
{
    if (m_open)
        ZVDesktopDestroyBackdrop();
    if (m_open && m_prepared)
    {
        g_gtk.g_main_context_release(g_gtk.g_main_context_default());
        m_prepared = false;
    }
    m_open = false;
    return true;
}

uint32_t ZVGtkScreen::GetWidth()
{
    // Without a display (closed, or lost) the plain screen's one pixel: the display list falls back on it.
    if (!IsLive())
        return 1;
    const std::vector<ZVDisplayInfo> &t_displays = GetDisplays(false);
    return t_displays.empty() ? 1 : t_displays[0].viewport.width;
}

uint32_t ZVGtkScreen::GetHeight()
{
    if (!IsLive())
        return 1;
    const std::vector<ZVDisplayInfo> &t_displays = GetDisplays(false);
    return t_displays.empty() ? 1 : t_displays[0].viewport.height;
}

bool ZVGtkScreen::CachesDisplayInfo()
{
    // The display list is read anew each time: monitors come and go without this screen being told yet.
    return false;
}

bool ZVGtkScreen::ListDisplays(bool, std::vector<ZVDisplayInfo> &r_displays)
{
    r_displays.clear();
    if (!IsLive())
        return false;
    GdkDisplay *t_display = g_gtk.gdk_display_get_default();
    int t_count = g_gtk.gdk_display_get_n_monitors(t_display);
    GdkMonitor *t_primary = g_gtk.gdk_display_get_primary_monitor(t_display);
    auto t_info = [](GdkMonitor *p_monitor, uint32_t p_index) {
        GdkRectangle t_geometry, t_work;
        g_gtk.gdk_monitor_get_geometry(p_monitor, &t_geometry);
        g_gtk.gdk_monitor_get_workarea(p_monitor, &t_work);
        auto t_rect = [](const GdkRectangle &p) {
            return ZVRectangle{int16_t(p.x), int16_t(p.y), ClampSide(uint32_t(p.width)), ClampSide(uint32_t(p.height))};
        };
        return ZVDisplayInfo{p_index, t_rect(t_geometry), t_rect(t_work),
                             float(g_gtk.gdk_monitor_get_scale_factor(p_monitor))};
    };
    // The primary display comes first, the others in the window system's order.
    if (t_primary != nullptr)
        r_displays.push_back(t_info(t_primary, 0));
    for (int i = 0; i < t_count; i++)
    {
        GdkMonitor *t_monitor = g_gtk.gdk_display_get_monitor(t_display, i);
        if (t_monitor != nullptr && t_monitor != t_primary)
            r_displays.push_back(t_info(t_monitor, uint32_t(r_displays.size())));
    }
    return !r_displays.empty();
}

bool ZVGtkScreen::ScalesPixels()
{
    return IsLive();
}

double ZVGtkScreen::GetSystemPixelScale()
{
    if (!IsLive())
        return 1.0;
    return m_scale_set ? double(m_display_scale) : GetMaxDisplayScale();
}

namespace
{

using SetWindowScale = void (*)(GdkDisplay *, gint);

// GDK's X11 call that fixes the scale of every window of the display; null under another window system.
SetWindowScale FindSetWindowScale()
{
    if (!ZVDesktopDisplayIsX11())
        return nullptr;
    return reinterpret_cast<SetWindowScale>(ZVDesktopFindGtkSymbol("gdk_x11_display_set_window_scale"));
}

} // namespace

bool ZVGtkScreen::CanSetPixelScaling()
{
    return IsLive() && FindSetWindowScale() != nullptr;
}

bool ZVGtkScreen::SetPixelScaling(bool p_use)
{
    SetWindowScale t_set = IsLive() ? FindSetWindowScale() : nullptr;
    if (t_set == nullptr)
        return false;
    if (!m_scale_set)
        m_display_scale = std::max(int(std::lround(GetMaxDisplayScale())), 1);
    m_scale_set = true;
    t_set(g_gtk.gdk_display_get_default(), p_use ? m_display_scale : 1);
    // GDK keeps each window's place in device pixels and its size in the old scale's: the content goes back
    // to its stack's rectangle. The toolkit's own records of where its windows are asked to be have not
    // changed, so the window system's windows are placed directly.
    for (void *t_entry : m_windows)
    {
        StackWindow *t_window = static_cast<StackWindow *>(t_entry);
        if (t_window->styled)
            ApplyStyle(t_window);
        ZVRectangle t_area = WindowArea(t_window);
        if (GdkWindow *t_gdk = g_gtk.gtk_widget_get_window(t_window->widget))
            g_gtk.gdk_window_move_resize(t_gdk, t_area.x, t_area.y, ClampSide(t_area.width), ClampSide(t_area.height));
        g_gtk.gtk_widget_queue_draw_area(t_window->widget, 0, 0, 32767, 32767);
    }
    ZVDesktopPlaceBackdrop(BackdropRect());
    return true;
}

double ZVGtkScreen::PreparePlatformPoll(std::vector<pollfd> &x_set, double p_now, bool)
{
    m_polled = 0;
    if (!IsLive())
        return std::numeric_limits<double>::infinity();
    ZVGtkClipboardFlush();
    // The toolkit's main context runs on every pass, dispatching or not: its input only posts engine events,
    // which wait in the engine's queue until a dispatching wait performs them, and drawing goes on meanwhile.
    GMainContext *t_context = g_gtk.g_main_context_default();
    if (!m_prepared)
    {
        if (!g_gtk.g_main_context_acquire(t_context))
            return std::numeric_limits<double>::infinity();
        m_prepared = true;
    }
    bool t_ready = g_gtk.g_main_context_prepare(t_context, &m_priority);
    GPollFD t_fds[16];
    gint t_timeout = -1;
    gint t_count = g_gtk.g_main_context_query(t_context, m_priority, &t_timeout, t_fds, 16);
    if (t_count > 16)
        t_count = 16;
    for (gint i = 0; i < t_count; i++)
        x_set.push_back(pollfd{t_fds[i].fd, short(t_fds[i].events), 0});
    m_polled = uint32_t(t_count);
    if (t_ready || t_timeout == 0)
        return p_now;
    return t_timeout < 0 ? std::numeric_limits<double>::infinity() : p_now + t_timeout / 1000.0;
}

bool ZVGtkScreen::HandlePlatformPoll(const pollfd *p_set, uint32_t p_count, bool)
{
    if (!IsLive() || !m_prepared)
        return false;
    GMainContext *t_context = g_gtk.g_main_context_default();
    GPollFD t_fds[16];
    uint32_t t_count = std::min(std::min(p_count, m_polled), 16u);
    for (uint32_t i = 0; i < t_count; i++)
        t_fds[i] = GPollFD{p_set[i].fd, gushort(p_set[i].events), gushort(p_set[i].revents)};
    if (!g_gtk.g_main_context_check(t_context, m_priority, t_fds, gint(t_count)))
        return false;
    // On the thread's own stack: a library that checks its stack against the thread's bounds (the web
    // engine's JavaScript, which makes the values a page hands over) may run in what is dispatched.
    ZVFiberCallOnThreadStack(
        [](void *p_context) { g_gtk.g_main_context_dispatch(static_cast<GMainContext *>(p_context)); }, t_context);
    return true;
}

void *ZVGtkScreen::CreateStackWindow(ZVObject *p_stack, const ZVRectangle &p_rect, uint32_t p_mode)
{
    if (!IsLive())
        return nullptr;
    bool t_tip = p_stack == ZVTooltipStackGet();
    StackWindow *t_window = new (std::nothrow) StackWindow;
    if (t_window == nullptr)
        return nullptr;
    // Menus, lists and tips are the engine's own popups: placed exactly, without the window manager's frame.
    bool t_popup = p_mode == kZVWindowModePulldown || p_mode == kZVWindowModePopup || p_mode == kZVWindowModeOption ||
                   p_mode == kZVWindowModeCascade || p_mode == kZVWindowModeCombobox ||
                   p_mode == kZVWindowModeMenuLike || t_tip;
    GtkWidget *t_widget = g_gtk.gtk_window_new(t_popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
    if (t_widget == nullptr)
    {
        delete t_window;
        return nullptr;
    }
    t_window->widget = t_widget;
    t_window->popup = t_popup;
    t_window->stack = p_stack->GetHandle();
    t_window->rect = p_rect;
    // The stack's rectangle is its content's: static gravity places the content, not the frame.
    g_gtk.gtk_window_set_gravity(AsWindow(t_widget), GDK_GRAVITY_STATIC);
    g_gtk.gtk_window_set_default_size(AsWindow(t_widget), ClampSide(p_rect.width), ClampSide(p_rect.height));
    g_gtk.gtk_window_move(AsWindow(t_widget), p_rect.x, p_rect.y);
    GdkWindowTypeHint t_hint = GDK_WINDOW_TYPE_HINT_NORMAL;
    switch (p_mode)
    {
    case kZVWindowModePalette:
        t_hint = GDK_WINDOW_TYPE_HINT_UTILITY;
        break;
    case kZVWindowModeModal:
    case kZVWindowModeSheet:
        t_hint = GDK_WINDOW_TYPE_HINT_DIALOG;
        break;
    case kZVWindowModePulldown:
    case kZVWindowModeCascade:
        t_hint = GDK_WINDOW_TYPE_HINT_DROPDOWN_MENU;
        break;
    case kZVWindowModePopup:
    case kZVWindowModeOption:
        t_hint = GDK_WINDOW_TYPE_HINT_POPUP_MENU;
        break;
    case kZVWindowModeCombobox:
        t_hint = GDK_WINDOW_TYPE_HINT_COMBO;
        break;
    case kZVWindowModeMenuLike:
        t_hint = GDK_WINDOW_TYPE_HINT_POPUP_MENU;
        break;
    default:
        break;
    }
    g_gtk.gtk_window_set_type_hint(AsWindow(t_widget), t_tip ? GDK_WINDOW_TYPE_HINT_TOOLTIP : t_hint);
    // Under Wayland GTK draws a window's frame itself, inside the window: a stack window's card goes in a
    // child of its own below the title bar, so that the frame neither covers nor moves it. Popups have no
    // frame.
    GtkWidget *t_content = t_widget;
    if (!ZVDesktopDisplayIsX11() && !t_popup)
    {
        t_content = g_gtk.gtk_fixed_new();
        if (t_content == nullptr)
        {
            g_gtk.gtk_widget_destroy(t_widget);
            delete t_window;
            return nullptr;
        }
        g_gtk.gtk_widget_set_has_window(t_content, TRUE);
        g_gtk.gtk_container_add(reinterpret_cast<GtkContainer *>(t_widget), t_content);
        g_gtk.gtk_widget_show(t_content);
        Connect(t_content, "size-allocate", G_CALLBACK(OnContentAllocated), t_window);
    }
    else if (!ZVDesktopDisplayIsX11())
        g_gtk.gtk_window_set_decorated(AsWindow(t_widget), FALSE);
    t_window->content = t_content;
    g_gtk.gtk_widget_set_app_paintable(t_widget, TRUE);
    g_gtk.gtk_widget_set_app_paintable(t_content, TRUE);
    g_gtk.gtk_widget_set_can_focus(t_widget, TRUE);
    g_gtk.gtk_widget_add_events(t_widget, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                              GDK_BUTTON_RELEASE_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                              GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK |
                                              GDK_FOCUS_CHANGE_MASK | GDK_STRUCTURE_MASK);
    if (t_content != t_widget)
        g_gtk.gtk_widget_add_events(t_content, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                                   GDK_BUTTON_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK |
                                                   GDK_LEAVE_NOTIFY_MASK);
    Connect(t_content, "draw", G_CALLBACK(OnDraw), t_window);
    Connect(t_content, "motion-notify-event", G_CALLBACK(OnMotion), t_window);
    Connect(t_content, "button-press-event", G_CALLBACK(OnButton), t_window);
    Connect(t_content, "button-release-event", G_CALLBACK(OnButton), t_window);
    Connect(t_widget, "key-press-event", G_CALLBACK(OnKey), t_window);
    Connect(t_widget, "key-release-event", G_CALLBACK(OnKey), t_window);
    Connect(t_content, "enter-notify-event", G_CALLBACK(OnCrossing), t_window);
    Connect(t_content, "leave-notify-event", G_CALLBACK(OnCrossing), t_window);
    Connect(t_widget, "focus-in-event", G_CALLBACK(OnFocus), t_window);
    Connect(t_widget, "focus-out-event", G_CALLBACK(OnFocus), t_window);
    Connect(t_widget, "configure-event", G_CALLBACK(OnConfigure), t_window);
    Connect(t_widget, "delete-event", G_CALLBACK(OnDelete), t_window);
    Connect(t_widget, "map-event", G_CALLBACK(OnMapped), t_window);
    ZVGtkDropTargetAttach(t_content, p_stack);
    ZVGtkDragSourceAttach(t_content, p_stack);
    ZVDesktopUseRootVisual(t_widget);
    // Under Wayland every window is of an alpha visual, so that its opacity and shape can be drawn.
    if (!ZVDesktopDisplayIsX11())
        if (GdkVisual *t_rgba = g_gtk.gdk_screen_get_rgba_visual(g_gtk.gtk_widget_get_screen(t_widget)))
            g_gtk.gtk_widget_set_visual(t_widget, t_rgba);
    // Realised now, so that what is set before it shows (its opacity) lands on the window system's window.
    g_gtk.gtk_widget_realize(t_widget);
    m_windows.push_back(t_window);
    return t_window;
}

void ZVGtkScreen::DestroyStackWindow(void *p_window)
{
    StackWindow *t_window = static_cast<StackWindow *>(p_window);
    if (t_window == nullptr)
        return;
    m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), p_window), m_windows.end());
    for (void *t_other : m_windows)
        if (static_cast<StackWindow *>(t_other)->parent == t_window)
            static_cast<StackWindow *>(t_other)->parent = nullptr;
    // Destroying the widget drops its signal connections, so nothing reaches the record after it is freed.
    ZVGtkInputMethodForget(t_window->widget);
    if (IsLive())
    {
        // The views shown here belong to others and outlive the window.
        ZVGtkNativeViewReleaseAll(t_window->content);
        g_gtk.gtk_widget_destroy(t_window->widget);
    }
    delete t_window;
}

bool ZVGtkScreen::PlaceNativeView(void *p_window, void *p_view, const ZVRectangle &p_rect, const ZVRectangle &p_clip,
                                  bool p_visible)
{
    StackWindow *t_window = static_cast<StackWindow *>(p_window);
    return t_window != nullptr && IsLive() &&
           ZVGtkNativeViewPlace(t_window->content, static_cast<GtkWidget *>(p_view), p_rect, p_clip, p_visible);
}

void ZVGtkScreen::RemoveNativeView(void *p_view)
{
    if (IsLive())
        ZVGtkNativeViewRemove(static_cast<GtkWidget *>(p_view));
}

bool ZVGtkScreen::RestackNativeView(void *p_view, void *p_below)
{
    return IsLive() && ZVGtkNativeViewRestack(static_cast<GtkWidget *>(p_view), static_cast<GtkWidget *>(p_below));
}

bool ZVGtkScreen::SnapshotNativeView(void *p_view, uint32_t p_width, uint32_t p_height, ZVImageBitmap *&r_bitmap)
{
    return IsLive() && ZVGtkNativeViewSnapshot(static_cast<GtkWidget *>(p_view), p_width, p_height, r_bitmap);
}

bool ZVGtkScreen::GetNativeDisplay(void *&r_display)
{
    r_display = IsLive() ? ZVGtkNativeDisplay() : nullptr;
    return r_display != nullptr;
}

void ZVGtkScreen::ShowStackWindow(void *p_window)
{
    StackWindow *t_window = static_cast<StackWindow *>(p_window);
    if (t_window == nullptr || !IsLive())
        return;
    // A Wayland compositor shows a popup only within a window of its client, at a place relative to that
    // window: the newest stack window shown is taken, and the popup is put at the place asked for within the
    // place that window was asked to have.
    if (t_window->popup && !ZVDesktopDisplayIsX11())
    {
        t_window->parent = nullptr;
        for (auto t_other = m_windows.rbegin(); t_other != m_windows.rend() && t_window->parent == nullptr; ++t_other)
        {
            StackWindow *t_candidate = static_cast<StackWindow *>(*t_other);
            if (!t_candidate->popup && g_gtk.gtk_widget_get_mapped(t_candidate->widget))
                t_window->parent = t_candidate;
        }
        g_gtk.gtk_window_set_transient_for(AsWindow(t_window->widget),
                                           t_window->parent != nullptr ? AsWindow(t_window->parent->widget) : nullptr);
        MoveWindow(t_window);
    }
    g_gtk.gtk_widget_show(t_window->widget);
}

void ZVGtkScreen::MoveWindow(void *p_window)
{
    StackWindow *t_window = static_cast<StackWindow *>(p_window);
    ZVRectangle t_area = WindowArea(t_window);
    int32_t t_x = t_area.x, t_y = t_area.y;
    if (t_window->parent != nullptr && !ZVDesktopDisplayIsX11())
    {
        t_x -= WindowArea(t_window->parent).x;
        t_y -= WindowArea(t_window->parent).y;
    }
    g_gtk.gtk_window_move(AsWindow(t_window->widget), t_x, t_y);
}

void ZVGtkScreen::HideStackWindow(void *p_window)
{
    StackWindow *t_window = static_cast<StackWindow *>(p_window);
    if (t_window != nullptr && IsLive())
        g_gtk.gtk_widget_hide(t_window->widget);
}

void ZVGtkScreen::SetStackWindowTitle(void *p_window, ZVStringRef p_title)
{
    StackWindow *t_window = static_cast<StackWindow *>(p_window);
    if (t_window == nullptr || p_title == nullptr || !IsLive())
        return;
    char *t_utf8 = nullptr;
    if (!ZVStringConvertToUTF8String(p_title, t_utf8))
        return;
    g_gtk.gtk_window_set_title(AsWindow(t_window->widget), t_utf8);
    ZVMemoryDeleteArray(t_utf8);
}

void ZVGtkScreen::SetStackWindowRect(void *p_window, const ZVRectangle &p_rect)
{
    StackWindow *t_window = static_cast<StackWindow *>(p_window);
    if (t_window == nullptr)
        return;
    t_window->rect = p_rect;
    if (!IsLive())
        return;
    // A window the user may not size is held to its size: the new one comes first.
    if (t_window->styled)
        ApplyStyle(t_window);
    ZVRectangle t_area = WindowArea(t_window);
    MoveWindow(t_window);
    g_gtk.gtk_window_resize(AsWindow(t_window->widget), ClampSide(t_area.width), ClampSide(t_area.height));
}

void ZVGtkScreen::SetStackWindowMenuBar(void *p_window, uint16_t p_height)
{
    // The rectangle that follows places the window; the bar's rows are drawn as the card has them.
    if (StackWindow *t_window = static_cast<StackWindow *>(p_window))
        t_window->bar = p_height;
}

bool ZVGtkScreen::GetStackWindowRect(void *p_window, ZVRectangle &r_rect)
{
    StackWindow *t_window = static_cast<StackWindow *>(p_window);
    if (t_window == nullptr)
        return false;
    // Until the window system has said where the window went, it is where it was asked to be. The content
    // lies below the menu bar.
    if (!t_window->known)
    {
        r_rect = t_window->rect;
        return true;
    }
    r_rect = t_window->actual;
    r_rect.y = int16_t(std::min(int32_t(r_rect.y) + t_window->bar, 32767));
    r_rect.height = ClampSide(uint32_t(std::max(int32_t(r_rect.height) - t_window->bar, 1)));
    // Under Wayland the place is the one asked for, whenever it was asked (a move alone brings no news).
    if (!ZVDesktopDisplayIsX11())
    {
        r_rect.x = t_window->rect.x;
        r_rect.y = t_window->rect.y;
    }
    return true;
}

void ZVGtkScreen::SetStackWindowOpacity(void *p_window, uint8_t p_opacity)
{
    StackWindow *t_window = static_cast<StackWindow *>(p_window);
    if (t_window == nullptr || !IsLive())
        return;
    t_window->opacity = p_opacity;
    if (!ZVDesktopDisplayIsX11())
        g_gtk.gtk_widget_queue_draw_area(t_window->widget, 0, 0, 32767, 32767);
    else if (GdkWindow *t_gdk = g_gtk.gtk_widget_get_window(t_window->widget))
        g_gtk.gdk_window_set_opacity(t_gdk, p_opacity / 255.0);
}

void ZVGtkScreen::ApplyStyle(void *p_window)
{
    StackWindow *t_window = static_cast<StackWindow *>(p_window);
    // Menus and lists are the engine's own popups: the window manager never sees them.
    if (!t_window->popup)
    {
        ZVDWindowHints t_hints = ZVDesktopComputeWindowHints(t_window->style, t_window->shape.is_mask,
                                                             ClampSide(t_window->rect.width),
                                                             ClampSide(WindowArea(t_window).height));
        StackWindow *t_owner = static_cast<StackWindow *>(t_window->style.owner);
        ZVDesktopApplyWindowHints(t_window->widget, t_hints, t_owner != nullptr ? t_owner->widget : nullptr);
        // GTK's own frame under Wayland: a title bar (with the close box) when the decorations ask for a title.
        // The window is made again with or without it: one changed in place keeps the old frame's extents,
        // which then cut the card.
        gboolean t_titled = (t_hints.frame & kZVDFrameTitle) != 0;
        if (t_window->content != t_window->widget &&
            g_gtk.gtk_window_get_decorated(AsWindow(t_window->widget)) != t_titled)
        {
            bool t_shown = g_gtk.gtk_widget_get_mapped(t_window->widget);
            if (t_shown)
                g_gtk.gtk_widget_hide(t_window->widget);
            g_gtk.gtk_widget_unrealize(t_window->widget);
            g_gtk.gtk_window_set_decorated(AsWindow(t_window->widget), t_titled);
            g_gtk.gtk_widget_realize(t_window->widget);
            if (t_shown)
                g_gtk.gtk_widget_show(t_window->widget);
        }
    }
    ZVDesktopApplyWindowShape(g_gtk.gtk_widget_get_window(t_window->widget), t_window->shape,
                              t_window->style.ignore_mouse_events);
}

void ZVGtkScreen::SetStackWindowStyle(void *p_window, const ZVScreenWindowStyle &p_style)
{
    StackWindow *t_window = static_cast<StackWindow *>(p_window);
    if (t_window == nullptr)
        return;
    t_window->style = p_style;
    t_window->styled = true;
    if (IsLive())
        ApplyStyle(t_window);
}

void ZVGtkScreen::SetStackWindowShape(void *p_window, const ZVScreenRegion *p_region, const uint8_t *p_alpha,
                                      uint32_t p_width, uint32_t p_height, uint32_t p_stride)
{
    StackWindow *t_window = static_cast<StackWindow *>(p_window);
    if (t_window == nullptr || !ZVDesktopSetWindowShape(p_region, p_alpha, p_width, p_height, p_stride, t_window->shape) ||
        !IsLive())
        return;
    // GDK gives Wayland windows no shape: a region is drawn as a mask of the window's own pixels.
    if (!ZVDesktopDisplayIsX11())
        ZVDesktopShapeRegionAsMask(t_window->shape);
    // A mask blends the window with what lies below: it needs a visual with alpha, which a window takes
    // only before it is made on the server (one not shown yet is made again).
    GdkScreen *t_screen = g_gtk.gtk_widget_get_screen(t_window->widget);
    GdkVisual *t_rgba = t_screen != nullptr ? g_gtk.gdk_screen_get_rgba_visual(t_screen) : nullptr;
    if (t_window->shape.is_mask && t_rgba != nullptr && g_gtk.gtk_widget_get_visual(t_window->widget) != t_rgba &&
        !g_gtk.gtk_widget_get_mapped(t_window->widget))
    {
        g_gtk.gtk_widget_unrealize(t_window->widget);
        g_gtk.gtk_widget_set_visual(t_window->widget, t_rgba);
        g_gtk.gtk_widget_realize(t_window->widget);
    }
    if (t_window->styled)
        ApplyStyle(t_window);
    else
        ZVDesktopApplyWindowShape(g_gtk.gtk_widget_get_window(t_window->widget), t_window->shape, false);
    g_gtk.gtk_widget_queue_draw_area(t_window->widget, 0, 0, 32767, 32767);
}

void ZVGtkScreen::SetBackdrop(bool p_shown, const ZVColor &p_color, const ZVImageBitmap *p_pattern)
{
    if (!IsLive())
        return;
    // The backdrop is a window of the desktop type kept below the others, which only an X11 window manager
    // keeps there; a Wayland compositor would show it as any other window, over the stacks.
    if (!ZVDesktopDisplayIsX11())
    {
        if (p_shown)
            SetResult("the backdrop is not supported under Wayland");
        return;
    }
    ZVDesktopSetBackdrop(p_shown, p_color, p_pattern, BackdropRect());
}

ZVRectangle ZVGtkScreen::BackdropRect()
{
    // One as tall as the whole display leaves a strip for a panel that hides.
    const ZVDisplayInfo &t_display = GetDisplays(false).front();
    ZVRectangle t_rect = {0, 0, t_display.workarea.width, t_display.workarea.height};
    if (t_rect.height == t_display.viewport.height && t_rect.height > 2)
        t_rect.height -= 2;
    return t_rect;
}

void ZVGtkScreen::InvalidateStackWindow(void *p_window, const ZVRectangle &p_area)
{
    StackWindow *t_window = static_cast<StackWindow *>(p_window);
    if (t_window != nullptr && IsLive())
        g_gtk.gtk_widget_queue_draw_area(t_window->content, p_area.x, p_area.y, p_area.width, p_area.height);
}

bool ZVGtkScreen::QueryPointer(ZVPoint &r_point, uint32_t &r_buttons, uint32_t &r_modifiers)
{
    // Under Wayland the pointer has no place on the screen a client may know: the engine goes by where its
    // windows' events last put it.
    if (!IsLive() || !ZVDesktopDisplayIsX11())
        return false;
    GdkSeat *t_seat = g_gtk.gdk_display_get_default_seat(g_gtk.gdk_display_get_default());
    GdkDevice *t_pointer = t_seat != nullptr ? g_gtk.gdk_seat_get_pointer(t_seat) : nullptr;
    if (t_pointer == nullptr)
        return false;
    gint t_x = 0, t_y = 0;
    GdkModifierType t_state = GdkModifierType(0);
    g_gtk.gdk_window_get_device_position(g_gtk.gdk_get_default_root_window(), t_pointer, &t_x, &t_y, &t_state);
    r_point = ZVPoint{int16_t(std::clamp(t_x, -32768, 32767)), int16_t(std::clamp(t_y, -32768, 32767))};
    r_buttons = (t_state & GDK_BUTTON1_MASK ? 1u : 0u) | (t_state & GDK_BUTTON2_MASK ? 2u : 0u) |
                (t_state & GDK_BUTTON3_MASK ? 4u : 0u);
    r_modifiers = Modifiers(t_state);
    return true;
}

bool ZVGtkScreen::QueryKeysDown(std::vector<uint32_t> &r_keys)
{
    r_keys.clear();
    if (!IsLive())
        return false;
    // Which keys are down is a question only the X server answers (GDK has no call for it): its keymap, by
    // key code, each code turned into the symbol its first level (or, with Shift, its second) gives.
    // Elsewhere the engine goes by the key events its windows had.
    GdkDisplay *t_display = g_gtk.gdk_display_get_default();
    using XDisplayOf = void *(*)(GdkDisplay *);
    using QueryKeymap = int (*)(void *, char[32]);
    XDisplayOf t_xdisplay_of = reinterpret_cast<XDisplayOf>(ZVDesktopFindGtkSymbol("gdk_x11_display_get_xdisplay"));
    QueryKeymap t_query = reinterpret_cast<QueryKeymap>(ZVDesktopFindGtkSymbol("XQueryKeymap"));
    if (!ZVDesktopDisplayIsX11() || t_xdisplay_of == nullptr || t_query == nullptr)
        return false;
    char t_bits[32] = {};
    t_query(t_xdisplay_of(t_display), t_bits);
    ZVPoint t_point;
    uint32_t t_buttons, t_modifiers = 0;
    QueryPointer(t_point, t_buttons, t_modifiers);
    GdkKeymap *t_keymap = g_gtk.gdk_keymap_get_for_display(t_display);
    for (guint t_code = 8; t_code < 256; t_code++)
    {
        if ((t_bits[t_code / 8] & (1 << (t_code % 8))) == 0)
            continue;
        GdkKeymapKey *t_entries = nullptr;
        guint *t_values = nullptr;
        gint t_count = 0;
        if (!g_gtk.gdk_keymap_get_entries_for_keycode(t_keymap, t_code, &t_entries, &t_values, &t_count))
            continue;
        gint t_wanted = (t_modifiers & 1) != 0 ? 1 : 0;
        guint t_value = 0;
        for (gint i = 0; i < t_count; i++)
            if (t_entries[i].group == 0 && t_entries[i].level == t_wanted)
                t_value = t_values[i];
        if (t_value == 0 && t_count > 0)
            t_value = t_values[0];
        g_gtk.g_free(t_entries);
        g_gtk.g_free(t_values);
        if (t_value != 0)
            r_keys.push_back(t_value);
    }
    return true;
}

bool ZVGtkScreen::SnapshotScreen(const ZVRectangle *p_area, ZVImageBitmap *&r_bitmap)
{
    if (!IsLive())
        return false;
    // Only an X server lets a client read the screen; a Wayland root window is a stand-in without pixels.
    if (!ZVDesktopDisplayIsX11())
        return SetResult("screen snapshots are not supported under Wayland");
    // What the engine asked its windows to show is on the screen first.
    GMainContext *t_context = g_gtk.g_main_context_default();
    for (int i = 0; i < 100 && g_gtk.g_main_context_pending(t_context); i++)
        g_gtk.g_main_context_iteration(t_context, FALSE);
    g_gtk.gdk_display_sync(g_gtk.gdk_display_get_default());
    ZVRectangle t_area = p_area != nullptr ? *p_area : ZVRectangle{0, 0, uint16_t(GetWidth()), uint16_t(GetHeight())};
    if (t_area.width == 0 || t_area.height == 0)
        return false;
    GdkPixbuf *t_pixbuf = g_gtk.gdk_pixbuf_get_from_window(g_gtk.gdk_get_default_root_window(), t_area.x, t_area.y,
                                                           t_area.width, t_area.height);
    if (t_pixbuf == nullptr)
        return false;
    uint32_t t_width = uint32_t(g_gtk.gdk_pixbuf_get_width(t_pixbuf));
    uint32_t t_height = uint32_t(g_gtk.gdk_pixbuf_get_height(t_pixbuf));
    uint32_t t_channels = uint32_t(g_gtk.gdk_pixbuf_get_n_channels(t_pixbuf));
    uint32_t t_stride = uint32_t(g_gtk.gdk_pixbuf_get_rowstride(t_pixbuf));
    const guchar *t_pixels = g_gtk.gdk_pixbuf_get_pixels(t_pixbuf);
    ZVImageBitmap *t_bitmap = nullptr;
    if ((t_channels != 3 && t_channels != 4) || !ZVImageBitmapCreate(t_width, t_height, t_bitmap))
    {
        g_gtk.g_object_unref(t_pixbuf);
        return false;
    }
    // The screen is opaque: its pixels come as RGB bytes (RGBA with an alpha of 255).
    for (uint32_t y = 0; y < t_height; y++)
    {
        const guchar *t_in = t_pixels + size_t(y) * t_stride;
        uint32_t *t_out = t_bitmap->Row(y);
        for (uint32_t x = 0; x < t_width; x++, t_in += t_channels)
            t_out[x] = 0xFF000000u | uint32_t(t_in[0]) << 16 | uint32_t(t_in[1]) << 8 | uint32_t(t_in[2]);
    }
    g_gtk.g_object_unref(t_pixbuf);
    r_bitmap = t_bitmap;
    return true;
}

namespace
{

// UTF-8 text of a string for the toolkit, empty for none.
std::string Utf8(ZVStringRef p_string)
{
    char *t_utf8 = nullptr;
    if (p_string == nullptr || !ZVStringConvertToUTF8String(p_string, t_utf8))
        return std::string();
    std::string t_text = t_utf8;
    ZVMemoryDeleteArray(t_utf8);
    return t_text;
}

// The dialog's title: the script's title, else its prompt.
std::string DialogTitle(ZVStringRef p_title, ZVStringRef p_prompt, const char *p_default)
{
    std::string t_title = Utf8(p_title);
    if (t_title.empty())
        t_title = Utf8(p_prompt);
    return t_title.empty() ? p_default : t_title;
}

} // namespace

ZVScreenChooserOutcome ZVGtkScreen::ChooseFiles(ZVScreenChooserKind p_kind, ZVStringRef p_title, ZVStringRef p_prompt,
                                                ZVStringRef p_initial, ZVStringRef &r_paths)
{
    if (!IsLive())
        return kZVScreenChooserNone;
    bool t_folder = p_kind == kZVScreenChooseFolder || p_kind == kZVScreenChooseFolders;
    bool t_save = p_kind == kZVScreenChooseSaveFile;
    GtkFileChooserAction t_action = t_save     ? GTK_FILE_CHOOSER_ACTION_SAVE
                                    : t_folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                               : GTK_FILE_CHOOSER_ACTION_OPEN;
    std::string t_title = DialogTitle(p_title, p_prompt, t_save ? "Save" : t_folder ? "Choose a folder" : "Open");
    GtkWidget *t_dialog = g_gtk.gtk_file_chooser_dialog_new(t_title.c_str(), nullptr, t_action, "_Cancel",
                                                            GTK_RESPONSE_CANCEL, t_save ? "_Save" : "_Open",
                                                            GTK_RESPONSE_ACCEPT, nullptr);
    if (t_dialog == nullptr)
        return kZVScreenChooserNone;
    GtkFileChooser *t_chooser = reinterpret_cast<GtkFileChooser *>(t_dialog);
    g_gtk.gtk_file_chooser_set_select_multiple(t_chooser,
                                               p_kind == kZVScreenChooseFiles || p_kind == kZVScreenChooseFolders);
    g_gtk.gtk_file_chooser_set_do_overwrite_confirmation(t_chooser, TRUE);
    // The initial path: a folder opens there; a file is chosen already (a save offers its name).
    std::string t_initial = Utf8(p_initial);
    if (!t_initial.empty())
    {
        if (g_gtk.g_file_test(t_initial.c_str(), G_FILE_TEST_IS_DIR))
            g_gtk.gtk_file_chooser_set_current_folder(t_chooser, t_initial.c_str());
        else if (t_save)
        {
            size_t t_slash = t_initial.rfind('/');
            if (t_slash != std::string::npos)
                g_gtk.gtk_file_chooser_set_current_folder(t_chooser, t_initial.substr(0, t_slash + 1).c_str());
            g_gtk.gtk_file_chooser_set_current_name(
                t_chooser, t_slash == std::string::npos ? t_initial.c_str() : t_initial.c_str() + t_slash + 1);
        }
        else
            g_gtk.gtk_file_chooser_set_filename(t_chooser, t_initial.c_str());
    }
    gint t_response = g_gtk.gtk_dialog_run(reinterpret_cast<GtkDialog *>(t_dialog));
    std::string t_paths;
    if (t_response == GTK_RESPONSE_ACCEPT)
    {
        GSList *t_names = g_gtk.gtk_file_chooser_get_filenames(t_chooser);
        for (GSList *t_name = t_names; t_name != nullptr; t_name = t_name->next)
        {
            if (!t_paths.empty())
                t_paths += '\n';
            t_paths += static_cast<const char *>(t_name->data);
        }
        g_gtk.g_slist_free_full(t_names, g_gtk.g_free);
    }
    g_gtk.gtk_widget_destroy(t_dialog);
    if (t_paths.empty())
        return kZVScreenChooserCancelled;
    if (!ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(t_paths.data()), uint32_t(t_paths.size()),
                                 kZVStringEncodingUTF8, false, r_paths))
        return kZVScreenChooserCancelled;
    return kZVScreenChooserChosen;
}

ZVScreenChooserOutcome ZVGtkScreen::ChooseColor(ZVStringRef p_title, const ZVColor &p_initial, ZVColor &r_color)
{
    if (!IsLive())
        return kZVScreenChooserNone;
    std::string t_title = DialogTitle(p_title, nullptr, "Choose a colour");
    GtkWidget *t_dialog = g_gtk.gtk_color_chooser_dialog_new(t_title.c_str(), nullptr);
    if (t_dialog == nullptr)
        return kZVScreenChooserNone;
    GtkColorChooser *t_chooser = reinterpret_cast<GtkColorChooser *>(t_dialog);
    g_gtk.gtk_color_chooser_set_use_alpha(t_chooser, FALSE);
    GdkRGBA t_rgba = {p_initial.red / 65535.0, p_initial.green / 65535.0, p_initial.blue / 65535.0, 1.0};
    g_gtk.gtk_color_chooser_set_rgba(t_chooser, &t_rgba);
    gint t_response = g_gtk.gtk_dialog_run(reinterpret_cast<GtkDialog *>(t_dialog));
    if (t_response == GTK_RESPONSE_OK)
    {
        g_gtk.gtk_color_chooser_get_rgba(t_chooser, &t_rgba);
        auto t_channel = [](double p_value) { return uint16_t(std::lround(std::clamp(p_value, 0.0, 1.0) * 255) * 257); };
        r_color.red = t_channel(t_rgba.red);
        r_color.green = t_channel(t_rgba.green);
        r_color.blue = t_channel(t_rgba.blue);
    }
    g_gtk.gtk_widget_destroy(t_dialog);
    return t_response == GTK_RESPONSE_OK ? kZVScreenChooserChosen : kZVScreenChooserCancelled;
}

void ZVGtkScreen::SetStatusIcon(const ZVImageBitmap *p_icon, ZVStringRef p_menu, ZVStringRef p_tooltip)
{
    if (!IsLive())
        return;
    // A status icon lives in an X11 notification area (an embedded window); Wayland has none of those.
    if (!ZVDesktopDisplayIsX11())
    {
        if (p_icon != nullptr)
            SetResult("status icons are not supported under Wayland");
        return;
    }
    ZVDesktopSetStatusIcon(p_icon, Utf8(p_menu), Utf8(p_tooltip));
}

void *ZVDesktopGetStackWindowWidget(void *p_window)
{
    return p_window != nullptr ? static_cast<StackWindow *>(p_window)->widget : nullptr;
}

void ZVDesktopInstallSeams()
{
    static ZVWindowedScreenServices s_services;
    s_services = g_zv_windowed_screen_services.Get();
    s_services.create_platform_screen = CreatePlatformScreen;
    g_zv_windowed_screen_services.Install(s_services);
    ZVGtkClipboardInstallSeam();
    ZVGtkInputMethodInstallSeam();
    ZVGtkNativeThemeInstallSeam();
    ZVGtkPrintDialogsInstallSeam();
}
