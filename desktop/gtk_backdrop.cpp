// The backdrop window.
#include "desktop/gtk_backdrop.h"

#include <vector>

#include "desktop/gtk_library.h"
#include "desktop/gtk_root_visual.h"
#include "engine/media/image_bitmap.h"
#include "engine/objects/engine_globals.h"
#include "engine/runtime/event_queue.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"

namespace
{

// Made by the first ZVDesktopSetBackdrop that shows the backdrop and kept while it is hidden; null
// before that and after ZVDesktopDestroyBackdrop.
GtkWidget *s_window = nullptr;
ZVColor s_color = {0xFFFF, 0xFFFF, 0xFFFF};
// The pattern's tile (its own copy of the pixels), empty for none.
std::vector<uint32_t> s_tile;
// In pixels. Both are zero when s_tile is empty, and otherwise s_tile holds exactly width times
// height pixels, row after row without gaps.
uint32_t s_tile_width = 0, s_tile_height = 0;

gboolean OnDraw(GtkWidget *, cairo_t *p_cairo, gpointer)
{
    // Channels run from 0 to 65535 and cairo wants 0.0 to 1.0, so 0xFFFF gives 1.0. The colour is
    // painted even under a pattern, where it shows through the tile's translucent pixels.
    g_gtk.cairo_set_source_rgb(p_cairo, s_color.red / 65535.0, s_color.green / 65535.0, s_color.blue / 65535.0);
    g_gtk.cairo_paint(p_cairo);
    if (s_tile.empty())
        return TRUE;
    // The tile repeats from the window's top-left over the whole of it.
    using GetSource = cairo_pattern_t *(*)(cairo_t *);
    using SetExtend = void (*)(cairo_pattern_t *, cairo_extend_t);
    GetSource t_get_source = reinterpret_cast<GetSource>(ZVDesktopFindGtkSymbol("cairo_get_source"));
    SetExtend t_set_extend = reinterpret_cast<SetExtend>(ZVDesktopFindGtkSymbol("cairo_pattern_set_extend"));
    // Without these two functions the tile could be drawn only once, in the corner, so the plain
    // colour stays instead.
    if (t_get_source == nullptr || t_set_extend == nullptr)
        return TRUE;
    // The surface borrows the pixels of s_tile and copies nothing, so it is made anew for each
    // draw and s_tile must not change before the paint below. A row takes four bytes a pixel: a
    // tile 8 wide has a stride of 32.
    cairo_surface_t *t_surface = g_gtk.cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char *>(s_tile.data()), CAIRO_FORMAT_ARGB32, int(s_tile_width),
        int(s_tile_height), int(s_tile_width * 4));
    g_gtk.cairo_set_source_surface(p_cairo, t_surface, 0, 0);
    // The extend mode belongs to the source pattern, so it can be set only after the surface has
    // become the source.
    t_set_extend(t_get_source(p_cairo), CAIRO_EXTEND_REPEAT);
    g_gtk.cairo_paint(p_cairo);
    g_gtk.cairo_surface_destroy(t_surface);
    return TRUE;
}

// The button's number in the message: 1 for the first, 2 for the others.
void SendBackdropMessage(void *p_context, int p_completed)
{
    // The word is the one packed by OnButton: the low two bits are the button's number, and bit 4
    // is set for a press.
    uintptr_t t_word = reinterpret_cast<uintptr_t>(p_context);
    if (!p_completed)
        return;
    // The stack and card are looked up when the callback runs, not at the click, so a card change
    // queued ahead decides who gets the message.
    ZVStack *t_stack = ZVStackFromObject(ZVEngineGetDefaultStack());
    if (t_stack == nullptr || t_stack->GetCurrentCard() == nullptr)
        return;
    t_stack->GetCurrentCard()->MessageWithNumber(ZVNAME((t_word & 4) != 0 ? "mouseDownInBackdrop" : "mouseUpInBackdrop"),
                                                 double(t_word & 3));
}

gboolean OnButton(GtkWidget *, GdkEventButton *p_event, gpointer)
{
    // GDK reports a double click as an extra event besides the ordinary presses; letting it
    // through would send one mouseDownInBackdrop too many.
    if (p_event->type != GDK_BUTTON_PRESS && p_event->type != GDK_BUTTON_RELEASE)
        return TRUE;
    // Posted, so that the message goes in order with the stacks' input.
    uintptr_t t_word = (p_event->button == 1 ? 1u : 2u) | (p_event->type == GDK_BUTTON_PRESS ? 4u : 0u);
    // The word itself travels in the pointer, so there is nothing to allocate or free. A press of
    // the first button is 1 + 4 = 5 and its release 1; a press of the third is 2 + 4 = 6.
    ZVEventQueuePostCallback(SendBackdropMessage, reinterpret_cast<void *>(t_word));
    return TRUE;
}

} // namespace

// Colour and tile are replaced before anything else, even when hiding, so a later draw finds no
// trace of the old pattern. A null pattern or one without pixels leaves the plain colour.
void ZVDesktopSetBackdrop(bool p_shown, const ZVColor &p_color, const ZVImageBitmap *p_pattern,
                          const ZVRectangle &p_rect)
{
    s_color = p_color;
    s_tile.clear();
    s_tile_width = s_tile_height = 0;
    if (p_pattern != nullptr && p_pattern->width != 0 && p_pattern->height != 0)
    {
        s_tile_width = p_pattern->width;
        s_tile_height = p_pattern->height;
        // Widened to size_t before multiplying, as 65536 by 65536 would wrap to 0 in 32 bits. Rows
        // are copied one by one, so the bitmap's rows need not adjoin in memory.
        s_tile.reserve(size_t(s_tile_width) * s_tile_height);
        for (uint32_t y = 0; y < s_tile_height; y++)
            s_tile.insert(s_tile.end(), p_pattern->Row(y), p_pattern->Row(y) + s_tile_width);
    }
    if (!p_shown)
    {
        if (s_window != nullptr)
            g_gtk.gtk_widget_hide(s_window);
        return;
    }
    if (s_window == nullptr)
    {
        s_window = g_gtk.gtk_window_new(GTK_WINDOW_TOPLEVEL);
        if (s_window == nullptr)
            return;
        GtkWindow *t_window = reinterpret_cast<GtkWindow *>(s_window);
        // The hints, the visual and the handlers are set before the first show, as the window
        // manager reads the type when the window is mapped and a visual must be chosen before the
        // window is realized.
        g_gtk.gtk_window_set_type_hint(t_window, GDK_WINDOW_TYPE_HINT_DESKTOP);
        g_gtk.gtk_window_set_decorated(t_window, FALSE);
        g_gtk.gtk_window_set_skip_taskbar_hint(t_window, TRUE);
        g_gtk.gtk_window_set_skip_pager_hint(t_window, TRUE);
        // Keeps GTK from painting the theme's background, leaving the whole window to OnDraw.
        g_gtk.gtk_widget_set_app_paintable(s_window, TRUE);
        ZVDesktopUseRootVisual(s_window);
        g_gtk.gtk_widget_add_events(s_window, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
        g_gtk.g_signal_connect_data(s_window, "draw", G_CALLBACK(OnDraw), nullptr, nullptr, GConnectFlags(0));
        g_gtk.g_signal_connect_data(s_window, "button-press-event", G_CALLBACK(OnButton), nullptr, nullptr,
                                    GConnectFlags(0));
        g_gtk.g_signal_connect_data(s_window, "button-release-event", G_CALLBACK(OnButton), nullptr, nullptr,
                                    GConnectFlags(0));
    }
    GtkWindow *t_window = reinterpret_cast<GtkWindow *>(s_window);
    // The default size matters only until the window is first shown; the resize is what changes
    // one already up.
    g_gtk.gtk_window_set_default_size(t_window, p_rect.width, p_rect.height);
    g_gtk.gtk_window_resize(t_window, p_rect.width, p_rect.height);
    g_gtk.gtk_window_move(t_window, p_rect.x, p_rect.y);
    g_gtk.gtk_widget_show(s_window);
    // A new colour or pattern in the same rectangle changes no geometry, so the redraw has to be
    // asked for.
    g_gtk.gtk_widget_queue_draw_area(s_window, 0, 0, p_rect.width, p_rect.height);
}

void ZVDesktopPlaceBackdrop(const ZVRectangle &p_rect)
{
    // A hidden window can be passed over, because ZVDesktopSetBackdrop gives the rectangle again
    // when it shows it.
    if (s_window == nullptr || !g_gtk.gtk_widget_get_visible(s_window))
        return;
    GtkWindow *t_window = reinterpret_cast<GtkWindow *>(s_window);
    g_gtk.gtk_window_resize(t_window, p_rect.width, p_rect.height);
    g_gtk.gtk_window_move(t_window, p_rect.x, p_rect.y);
    g_gtk.gtk_widget_queue_draw_area(s_window, 0, 0, p_rect.width, p_rect.height);
}

void ZVDesktopDestroyBackdrop()
{
    if (s_window != nullptr)
        g_gtk.gtk_widget_destroy(s_window);
    // Cleared so that the next show makes a new window and connects its handlers again, rather
    // than using the destroyed one.
    s_window = nullptr;
}
