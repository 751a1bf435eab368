// The windowed screen under an X server of the bench's own (Xvfb, started here and stopped by its process
// id): redrawing a card of 200 controls in a window, through the tile cache and directly, each beside cairo
// filling a window of the same size with the same shapes and labels in its draw handler; and the time from
// an X event (a button press sent to the window) to its handling (the engine's wait hearing it from the
// display and dispatching the press), beside a bare toolkit window whose handler only notes it. A frame is a full invalidation, the toolkit's
// paint and a round trip to the server.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "bench/engine/drawing/card_of_controls.h"
#include "desktop/gtk_library.h"
#include "desktop/gtk_screen.h"
#include "engine/objects/engine_globals.h"
#include "engine/runtime/event_queue.h"
#include "engine/runtime/screen.h"
#include "engine/stacks/stack_tile_cache.h"

extern char **environ;

namespace
{

constexpr int kWidth = kCardOfControlsWidth, kHeight = kCardOfControlsHeight;

using ProcessUpdates = void (*)(GdkWindow *, gboolean);
using XidOf = unsigned long (*)(GdkWindow *);
using XDisplayOf = Display *(*)(GdkDisplay *);
using SendEvent = int (*)(Display *, Window, int, long, XEvent *);
using Flush = int (*)(Display *);

struct Desk
{
    pid_t server = 0;
    bool ready = false;
    ZVGtkScreen *screen = nullptr;
    ZVStack *cached = nullptr;
    ZVStack *direct = nullptr;
    void *cached_window = nullptr;
    void *direct_window = nullptr;
    GtkWidget *cairo_window = nullptr;
    bool cairo_pressed = false;
    ProcessUpdates process_updates = nullptr;
    XidOf xid_of = nullptr;
    XDisplayOf xdisplay_of = nullptr;
    SendEvent send_event = nullptr;
    Flush flush = nullptr;

    ~Desk()
    {
        if (server > 0)
        {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }
};

gboolean DrawWithCairo(GtkWidget *, cairo_t *p_cr, gpointer)
{
    CardOfControlsDrawWithCairo(p_cr);
    return TRUE;
}

gboolean NotePress(GtkWidget *, GdkEventButton *, gpointer p_desk)
{
    static_cast<Desk *>(p_desk)->cairo_pressed = true;
    return TRUE;
}

// The X server on a display it picks; false when it does not start.
bool StartServer(Desk &x_desk)
{
    int t_pipe[2];
    if (pipe(t_pipe) != 0)
        return false;
    std::string t_fd = std::to_string(t_pipe[1]);
    const char *t_argv[] = {"Xvfb", "-displayfd", t_fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                            nullptr};
    posix_spawn_file_actions_t t_actions;
    posix_spawn_file_actions_init(&t_actions);
    posix_spawn_file_actions_addopen(&t_actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&t_actions, t_pipe[0]);
    int t_spawned = posix_spawnp(&x_desk.server, "Xvfb", &t_actions, nullptr, const_cast<char **>(t_argv), environ);
    posix_spawn_file_actions_destroy(&t_actions);
    close(t_pipe[1]);
    std::string t_number;
    char t_char;
    while (t_spawned == 0 && read(t_pipe[0], &t_char, 1) == 1 && t_char != '\n')
        t_number += t_char;
    close(t_pipe[0]);
    if (t_spawned != 0 || t_number.empty())
        return false;
    setenv("DISPLAY", (":" + t_number).c_str(), 1);
    return true;
}

void Settle()
{
    for (int i = 0; i < 1000 && g_gtk.g_main_context_pending(nullptr); i++)
        g_gtk.g_main_context_iteration(nullptr, FALSE);
    g_gtk.gdk_display_sync(g_gtk.gdk_display_get_default());
}

Desk &GetDesk()
{
    static Desk s_desk;
    static bool s_made = false;
    if (s_made)
        return s_desk;
    s_made = true;
    ZVCard *t_card = nullptr;
    if (!StartServer(s_desk) || !ZVEventQueueInitialize() || !CardOfControlsMake("Cached", s_desk.cached, t_card) ||
        !CardOfControlsMake("Direct", s_desk.direct, t_card))
        return s_desk;
    ZVStackSetAcceleratedRendering(s_desk.cached, true);
    // Core pointer events, which a press sent through the server (XSendEvent) is.
    setenv("GDK_CORE_DEVICE_EVENTS", "1", 1);
    s_desk.screen = new ZVGtkScreen();
    if (!s_desk.screen->Open())
        return s_desk;
    s_desk.process_updates = reinterpret_cast<ProcessUpdates>(ZVDesktopFindGtkSymbol("gdk_window_process_updates"));
    s_desk.xid_of = reinterpret_cast<XidOf>(ZVDesktopFindGtkSymbol("gdk_x11_window_get_xid"));
    s_desk.xdisplay_of = reinterpret_cast<XDisplayOf>(ZVDesktopFindGtkSymbol("gdk_x11_display_get_xdisplay"));
    s_desk.send_event = reinterpret_cast<SendEvent>(ZVDesktopFindGtkSymbol("XSendEvent"));
    s_desk.flush = reinterpret_cast<Flush>(ZVDesktopFindGtkSymbol("XFlush"));
    ZVRectangle t_rect = {0, 0, kWidth, kHeight};
    s_desk.cached_window = s_desk.screen->CreateStackWindow(s_desk.cached, t_rect, 1);
    s_desk.direct_window = s_desk.screen->CreateStackWindow(s_desk.direct, t_rect, 1);
    s_desk.cairo_window = g_gtk.gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (s_desk.cached_window == nullptr || s_desk.direct_window == nullptr || s_desk.cairo_window == nullptr ||
        s_desk.process_updates == nullptr || s_desk.xid_of == nullptr || s_desk.send_event == nullptr)
        return s_desk;
    GtkWindow *t_window = reinterpret_cast<GtkWindow *>(s_desk.cairo_window);
    g_gtk.gtk_window_set_default_size(t_window, kWidth, kHeight);
    g_gtk.gtk_widget_set_app_paintable(s_desk.cairo_window, TRUE);
    g_gtk.gtk_widget_add_events(s_desk.cairo_window, GDK_BUTTON_PRESS_MASK);
    g_gtk.g_signal_connect_data(s_desk.cairo_window, "draw", G_CALLBACK(DrawWithCairo), nullptr, nullptr,
                                GConnectFlags(0));
    g_gtk.g_signal_connect_data(s_desk.cairo_window, "button-press-event", G_CALLBACK(NotePress), &s_desk, nullptr,
                                GConnectFlags(0));
    s_desk.screen->ShowStackWindow(s_desk.cached_window);
    s_desk.screen->ShowStackWindow(s_desk.direct_window);
    g_gtk.gtk_widget_show(s_desk.cairo_window);
    Settle();
    s_desk.ready = true;
    return s_desk;
}

GtkWidget *WidgetOf(void *p_window)
{
    return static_cast<GtkWidget *>(ZVDesktopGetStackWindowWidget(p_window));
}

// One frame of the widget: everything invalidated, painted now, and the server caught up.
void Frame(Desk &p_desk, GtkWidget *p_widget)
{
    g_gtk.gtk_widget_queue_draw_area(p_widget, 0, 0, kWidth, kHeight);
    p_desk.process_updates(g_gtk.gtk_widget_get_window(p_widget), TRUE);
    g_gtk.gdk_display_sync(g_gtk.gdk_display_get_default());
}

void RedrawWindow(benchmark::State &p_state, int p_which)
{
    Desk &t_desk = GetDesk();
    if (!t_desk.ready)
    {
        p_state.SkipWithError("no X server or window (are xvfb and libgtk-3-0 installed?)");
        return;
    }
    GtkWidget *t_widget = p_which == 0   ? WidgetOf(t_desk.cached_window)
                          : p_which == 1 ? WidgetOf(t_desk.direct_window)
                                         : t_desk.cairo_window;
    for (auto _ : p_state)
        Frame(t_desk, t_widget);
}

void WindowRedrawTiled_Ours(benchmark::State &p_state)
{
    RedrawWindow(p_state, 0);
}
void WindowRedrawUntiled_Ours(benchmark::State &p_state)
{
    RedrawWindow(p_state, 1);
}
void WindowRedraw_Baseline(benchmark::State &p_state)
{
    RedrawWindow(p_state, 2);
}

// A press at (10, 10) of the widget's window, sent through the server.
void SendPress(Desk &p_desk, GtkWidget *p_widget)
{
    Display *t_display = p_desk.xdisplay_of(g_gtk.gdk_display_get_default());
    XEvent t_event = {};
    t_event.xbutton.type = ButtonPress;
    t_event.xbutton.display = t_display;
    t_event.xbutton.window = p_desk.xid_of(g_gtk.gtk_widget_get_window(p_widget));
    t_event.xbutton.root = DefaultRootWindow(t_display);
    t_event.xbutton.x = t_event.xbutton.y = 10;
    t_event.xbutton.button = 1;
    t_event.xbutton.same_screen = True;
    // No event mask: the event goes to the window's maker, whatever input it selected.
    p_desk.send_event(t_display, t_event.xbutton.window, False, 0, &t_event);
    p_desk.flush(t_display);
}

void XEventToHandler_Ours(benchmark::State &p_state)
{
    Desk &t_desk = GetDesk();
    if (!t_desk.ready)
    {
        p_state.SkipWithError("no X server or window (are xvfb and libgtk-3-0 installed?)");
        return;
    }
    GtkWidget *t_widget = WidgetOf(t_desk.direct_window);
    // The toolkit hands a press to the window under the pointer: the cairo window, made last, is hidden
    // meanwhile, and the cached one (below it) is lowered.
    g_gtk.gtk_widget_hide(t_desk.cairo_window);
    g_gtk.gtk_widget_hide(WidgetOf(t_desk.cached_window));
    Settle();
    // The press goes the way of every event of the program: the engine's wait polls the display beside its
    // own sources, the toolkit's handler posts the press, and the next passes of the wait dispatch what was
    // posted, one event each, as the main loop's step does.
    ZVScreen *t_plain = g_engine.screen;
    g_engine.screen = t_desk.screen;
    for (auto _ : p_state)
    {
        SendPress(t_desk, t_widget);
        // Until the press has reached the engine and been dispatched there.
        bool t_posted = false, t_dispatched = false;
        for (uint32_t i = 0; !t_dispatched && i < 100000; i++)
        {
            g_engine.screen->Wait(0, true, true);
            t_dispatched = t_posted && ZVEventQueueGetHead() == nullptr;
            t_posted = t_posted || ZVEventQueueGetHead() != nullptr;
        }
        if (!t_dispatched)
        {
            p_state.SkipWithError("the press did not arrive");
            break;
        }
    }
    g_engine.screen = t_plain;
    g_gtk.gtk_widget_show(WidgetOf(t_desk.cached_window));
    g_gtk.gtk_widget_show(t_desk.cairo_window);
    Settle();
}

void XEventToHandler_Baseline(benchmark::State &p_state)
{
    Desk &t_desk = GetDesk();
    if (!t_desk.ready)
    {
        p_state.SkipWithError("no X server or window (are xvfb and libgtk-3-0 installed?)");
        return;
    }
    for (auto _ : p_state)
    {
        t_desk.cairo_pressed = false;
        SendPress(t_desk, t_desk.cairo_window);
        for (uint32_t i = 0; !t_desk.cairo_pressed && i < 100000; i++)
            g_gtk.g_main_context_iteration(nullptr, FALSE);
        if (!t_desk.cairo_pressed)
        {
            p_state.SkipWithError("the press did not arrive");
            break;
        }
    }
}

} // namespace

BENCHMARK(WindowRedrawTiled_Ours)->Name("WindowRedrawTiled/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(WindowRedraw_Baseline)->Name("WindowRedrawTiled/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(WindowRedrawUntiled_Ours)->Name("WindowRedrawUntiled/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(WindowRedraw_Baseline)->Name("WindowRedrawUntiled/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(XEventToHandler_Ours)->Name("XEventToHandler/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(XEventToHandler_Baseline)->Name("XEventToHandler/baseline")->Unit(benchmark::kMicrosecond);
