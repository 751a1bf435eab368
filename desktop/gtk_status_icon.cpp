// The status icon.
#include "desktop/gtk_status_icon.h"

#include <vector>

#include "desktop/gtk_library.h"
#include "desktop/status_icon_menu.h"
#include "engine/media/image_bitmap.h"
#include "engine/objects/engine_globals.h"
#include "engine/runtime/event_queue.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "foundation/string.h"

namespace
{

// Keeps one tray icon with an optional menu and turns GTK events on it into messages for the
// engine. ZVDesktopSetStatusIcon builds or replaces the picture, the tooltip and the menu; the
// signal handlers then call Post, which queues a Message, and Send delivers it when the event
// queue runs it. The menu's entries hold indexes into s_items, so the menu and the items have to
// be replaced together. All state is file-wide, so there is one icon for the whole program.
GtkStatusIcon *s_icon = nullptr;
// Null while the icon has no menu; OnPress then opens nothing.
GtkWidget *s_menu = nullptr;
std::vector<ZVDStatusIconMenuItem> s_items;
// A double click's own release sends no click.
bool s_double_pending = false;

// A message to the current card of the default stack, with one text.
enum MessageKind
{
    kClick,
    kDoubleClick,
    kMenuOpening,
    kMenuPick,
};

// Made by Post and freed by Send, or by Post itself when the queue refuses it. An empty text means
// a message without a parameter.
struct Message
{
    MessageKind kind;
    std::string text;
};

ZVNameRef NameOf(MessageKind p_kind)
{
    switch (p_kind)
    {
    case kClick:
        return ZVNAME("statusIconClick");
    case kDoubleClick:
        return ZVNAME("statusIconDoubleClick");
    case kMenuOpening:
        return ZVNAME("statusIconMenuOpening");
    default:
        return ZVNAME("statusIconMenuPick");
    }
}

void Send(void *p_context, int p_completed)
{
    Message *t_message = static_cast<Message *>(p_context);
    // Looked up at delivery, not at the click, so the message goes to whichever card is current by
    // then.
    ZVStack *t_stack = ZVStackFromObject(ZVEngineGetDefaultStack());
    if (p_completed && t_stack != nullptr && t_stack->GetCurrentCard() != nullptr)
    {
        ZVStringRef t_text = nullptr;
        if (t_message->text.empty())
            t_stack->GetCurrentCard()->Message(NameOf(t_message->kind));
        else if (ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(t_message->text.data()),
                                         uint32_t(t_message->text.size()), kZVStringEncodingUTF8, false, t_text))
        {
            t_stack->GetCurrentCard()->MessageWithValue(NameOf(t_message->kind), t_text);
            ZVValueRelease(t_text);
        }
    }
    // Reached on every path, so an uncompleted callback frees its message too.
    delete t_message;
}

// Posted, so that the messages go in order with the stacks' input.
void Post(MessageKind p_kind, const std::string &p_text)
{
    Message *t_message = new Message{p_kind, p_text};
    if (!ZVEventQueuePostCallback(Send, t_message))
        delete t_message;
}

// The index travels in the pointer itself. The path is worked out before posting, so replacing
// s_items later cannot change a queued pick.
void OnPick(GtkMenuItem *, gpointer p_index)
{
    Post(kMenuPick, ZVDesktopStatusIconMenuPath(s_items, size_t(reinterpret_cast<uintptr_t>(p_index))));
}

// The menu of the items under the parent (-1: the top).
GtkWidget *BuildMenu(int32_t p_parent)
{
    // Each call scans the whole list for direct children and recurses for deeper ones. With
    // parents -1, 0, -1, the top call adds items 0 and 2, and item 0 gets a submenu holding item
    // 1.
    GtkWidget *t_menu = g_gtk.gtk_menu_new();
    for (size_t i = 0; i < s_items.size(); i++)
    {
        const ZVDStatusIconMenuItem &t_item = s_items[i];
        if (t_item.parent != p_parent)
            continue;
        GtkWidget *t_entry = t_item.separator ? g_gtk.gtk_separator_menu_item_new()
                                              : g_gtk.gtk_menu_item_new_with_label(t_item.label.c_str());
        g_gtk.gtk_widget_set_sensitive(t_entry, !t_item.disabled);
        // Looks only at the next item, so a parent's first child must follow it directly in
        // s_items.
        bool t_has_children = i + 1 < s_items.size() && s_items[i + 1].parent == int32_t(i);
        // An entry with a submenu gets no handler, so picks come from leaves only.
        if (t_has_children)
            g_gtk.gtk_menu_item_set_submenu(reinterpret_cast<GtkMenuItem *>(t_entry), BuildMenu(int32_t(i)));
        else if (!t_item.separator)
            g_gtk.g_signal_connect_data(t_entry, "activate", G_CALLBACK(OnPick), reinterpret_cast<gpointer>(i),
                                        nullptr, GConnectFlags(0));
        g_gtk.gtk_menu_shell_append(reinterpret_cast<GtkMenuShell *>(t_menu), t_entry);
    }
    return t_menu;
}

gboolean OnPress(GtkStatusIcon *, GdkEventButton *p_event, gpointer)
{
    // GDK's button 1 gives "1", button 3 gives "2", and the middle or any other button "3".
    std::string t_button = p_event->button == 1 ? "1" : p_event->button == 3 ? "2" : "3";
    if (p_event->type == GDK_2BUTTON_PRESS)
    {
        s_double_pending = true;
        Post(kDoubleClick, t_button);
    }
    else if (p_event->type == GDK_BUTTON_PRESS && p_event->button == 3 && s_menu != nullptr)
    {
        Post(kMenuOpening, "");
        // GTK creates widgets hidden, so the entries must be shown before the menu pops up.
        g_gtk.gtk_widget_show_all(s_menu);
        g_gtk.gtk_menu_popup_at_pointer(reinterpret_cast<GtkMenu *>(s_menu), reinterpret_cast<GdkEvent *>(p_event));
    }
    return TRUE;
}

// GDK reports a double click as press, release, press, double press, release. The first release
// sends a click; the second only clears the flag.
gboolean OnRelease(GtkStatusIcon *, GdkEventButton *p_event, gpointer)
{
    if (s_double_pending)
        s_double_pending = false;
    else
        Post(kClick, p_event->button == 1 ? "1" : p_event->button == 3 ? "2" : "3");
    return TRUE;
}

} // namespace

void ZVDesktopSetStatusIcon(const ZVImageBitmap *p_icon, const std::string &p_menu, const std::string &p_tooltip)
{
    // Goes before the items are cleared, as the old entries' indexes refer to them.
    if (s_menu != nullptr)
        g_gtk.gtk_widget_destroy(s_menu);
    s_menu = nullptr;
    s_items.clear();
    if (p_icon == nullptr)
    {
        if (s_icon != nullptr)
            g_gtk.g_object_unref(s_icon);
        s_icon = nullptr;
        return;
    }
    // The toolkit's pictures are RGBA bytes, not premultiplied.
    GdkPixbuf *t_pixbuf = g_gtk.gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, int(p_icon->width), int(p_icon->height));
    if (t_pixbuf == nullptr)
        return;
    guchar *t_pixels = g_gtk.gdk_pixbuf_get_pixels(t_pixbuf);
    // A row may be padded beyond width x 4 bytes, so rows are found by this stride.
    int t_stride = g_gtk.gdk_pixbuf_get_rowstride(t_pixbuf);
    for (uint32_t y = 0; y < p_icon->height; y++)
        for (uint32_t x = 0; x < p_icon->width; x++)
        {
            // For example, 0x80FF4020 is stored as the bytes FF, 40, 20, 80.
            uint32_t t_pixel = p_icon->Row(y)[x];
            guchar *t_out = t_pixels + size_t(y) * t_stride + size_t(x) * 4;
            t_out[0] = guchar(t_pixel >> 16);
            t_out[1] = guchar(t_pixel >> 8);
            t_out[2] = guchar(t_pixel);
            t_out[3] = guchar(t_pixel >> 24);
        }
    // Handlers are connected only at creation; connecting them on each update would post every
    // click several times.
    if (s_icon == nullptr)
    {
        s_icon = g_gtk.gtk_status_icon_new_from_pixbuf(t_pixbuf);
        g_gtk.g_signal_connect_data(s_icon, "button-press-event", G_CALLBACK(OnPress), nullptr, nullptr,
                                    GConnectFlags(0));
        g_gtk.g_signal_connect_data(s_icon, "button-release-event", G_CALLBACK(OnRelease), nullptr, nullptr,
                                    GConnectFlags(0));
    }
    else
        g_gtk.gtk_status_icon_set_from_pixbuf(s_icon, t_pixbuf);
    // The status icon holds its own reference to the picture.
    g_gtk.g_object_unref(t_pixbuf);
    g_gtk.gtk_status_icon_set_tooltip_text(s_icon, ZVDesktopStatusIconTooltip(p_tooltip).c_str());
    g_gtk.gtk_status_icon_set_visible(s_icon, TRUE);
    if (!p_menu.empty())
    {
        // Must come before BuildMenu, which reads s_items.
        s_items = ZVDesktopParseStatusIconMenu(p_menu);
        s_menu = BuildMenu(-1);
    }
}
