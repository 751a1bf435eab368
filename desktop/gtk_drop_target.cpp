/*
 * Turns the toolkit's drag signals on a stack window into calls on the engine's dispatcher. The
 * signal handlers record the newest state in the one shared s_drag and post callbacks, which do
 * the engine's part later from its event queue and send its answer to the source. For another
 * program's drag a motion first asks for the data, its arrival fills the drag board, and only then
 * does the engine hear of the drag; a drag of the engine's own skips that request. Callbacks carry
 * the context pointer and do nothing once s_drag holds a different one.
 */
#include "desktop/gtk_drop_target.h"

#include <cstring>
#include <string>

#include "desktop/gtk_drag_source.h"
#include "desktop/gtk_library.h"
#include "engine/exec/uri_list.h"
#include "engine/exec/clipboard.h"
#include "engine/objects/object_handle.h"
#include "engine/runtime/event_queue.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack.h"
#include "foundation/data.h"
#include "foundation/string.h"

namespace
{

#define ZVD_DROP_FUNCTIONS(X)                                                                                  \
    X(gtk_drag_dest_set) X(gtk_drag_get_data) X(gtk_drag_finish) X(gdk_drag_status)                           \
    X(gdk_drag_context_list_targets) X(gdk_drag_context_get_actions) X(gdk_atom_name) X(gdk_atom_intern)       \
    X(gtk_selection_data_get_data) X(gtk_selection_data_get_length) X(g_free) X(g_signal_connect_data)        \
    X(g_object_unref)

struct Functions
{
    ZVD_DROP_FUNCTIONS(ZVD_FUNCTION_SLOT)
    // A macro of GLib's headers, so named here by hand.
    gpointer (*object_ref)(gpointer) = nullptr;
};

Functions f;
ZVDesktopTableState s_table;

bool Find()
{
    return ZVDesktopFindTableOnce(s_table, [] {
        bool t_found = true;
        ZVD_DROP_FUNCTIONS(ZVD_FIND_INTO_F)
        f.object_ref = reinterpret_cast<gpointer (*)(gpointer)>(ZVDesktopFindGtkSymbol("g_object_ref"));
        // object_ref is looked up apart from the macro's list, so it needs its own check; without
        // either, ZVGtkDropTargetAttach leaves the window as it was.
        return t_found && f.object_ref != nullptr;
    });
}

// The forms taken from a drag, the first the source offers.
const char *const kWanted[] = {"text/uri-list", "image/png", "image/jpeg", "image/gif", "text/html",
                               "UTF8_STRING", "text/plain;charset=utf-8", "text/plain"};
// 64 MiB, or 67108864 bytes. Longer content is not cut short: OnReceived then fills the board from
// an empty string.
constexpr int kLargestDrop = 64 << 20;

// The drag over one of the engine's windows: one at a time.
struct Drag
{
    // Holds a reference from OnMotion until Forget, so the context stays valid while callbacks
    // wait in the queue.
    GdkDragContext *context = nullptr;
    ZVObjectHandle stack;
    // True once the board holds this drag's data. Until then motions post no EngineMove and a drop
    // is refused.
    bool has_data = false;
    // A drag the engine began: its data is the drag board as the source filled it.
    bool own = false;
    // Set when OnDragEnter is called, so that it comes once per drag and EngineLeave calls
    // OnDragLeave only after it.
    bool entered = false;
    bool dropping = false;
    int x = 0, y = 0;
    guint time = 0;
};
Drag s_drag;

// Engine actions: move 1, copy 2, link 4.
GdkDragAction ToGdk(uint32_t p_action, GdkDragAction p_allowed)
{
    // A move or link the source does not offer becomes a copy: action 1 with only GDK_ACTION_COPY
    // allowed gives GDK_ACTION_COPY. An action of 0 stays 0, which refuses the drag.
    switch (p_action)
    {
    case 1:
        return (p_allowed & GDK_ACTION_MOVE) != 0 ? GDK_ACTION_MOVE : GDK_ACTION_COPY;
    case 2:
        return GDK_ACTION_COPY;
    case 4:
        return (p_allowed & GDK_ACTION_LINK) != 0 ? GDK_ACTION_LINK : GDK_ACTION_COPY;
    default:
        return GdkDragAction(0);
    }
}

// The drag board holds what the drag carries, as data only.
void FillDragBoard(const std::string &p_type, const std::string &p_bytes)
{
    ZVClipboard &t_board = ZVClipboardGetDragBoard();
    t_board.Clear();
    // Text stops at its first NUL, so a terminator sent with the data does not become part of the
    // string: the three bytes a, b, NUL give "ab".
    auto t_string = [](const std::string &p_utf8, ZVStringRef &r_string) {
        return ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(p_utf8.data()),
                                       uint32_t(strnlen(p_utf8.data(), p_utf8.size())), kZVStringEncodingUTF8, false,
                                       r_string);
    };
    ZVAutoRelease<ZVStringRef> t_text;
    ZVAutoRelease<ZVDataRef> t_data;
    if (p_type == "text/uri-list")
    {
        // A list that yields no paths adds nothing, and the board stays empty.
        std::string t_paths = ZVPathsOfURIList(p_bytes);
        if (!t_paths.empty() && t_string(t_paths, t_text.Out()))
            t_board.AddFileList(t_text.Get());
    }
    else if (p_type.compare(0, 6, "image/") == 0)
    {
        if (ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>(p_bytes.data()), uint32_t(p_bytes.size()),
                                  t_data.Out()))
            t_board.AddImage(t_data.Get());
    }
    else if (p_type == "text/html")
    {
        if (t_string(p_bytes, t_text.Out()))
            t_board.AddHTMLText(t_text.Get());
    }
    else if (t_string(p_bytes, t_text.Out()))
        t_board.AddText(t_text.Get());
}

// Gives back the reference taken in OnMotion and resets every field, so callbacks still queued for
// that context fail their comparison. With no drag there is nothing to release.
void Forget()
{
    if (s_drag.context != nullptr)
        f.g_object_unref(s_drag.context);
    s_drag = Drag();
}

// ---- What the engine does, from its event queue.

ZVStack *DragStack()
{
    return ZVStackFromObject(s_drag.stack.Get());
}

void EngineMove(void *p_context, int p_completed)
{
    // Position and time come from s_drag, not from the post: when several moves are queued, each
    // one reports the newest place.
    GdkDragContext *t_context = static_cast<GdkDragContext *>(p_context);
    if (!p_completed || t_context != s_drag.context || g_dispatcher == nullptr || DragStack() == nullptr)
        return;
    if (!s_drag.entered)
    {
        s_drag.entered = true;
        g_dispatcher->OnDragEnter(DragStack());
    }
    uint32_t t_action = g_dispatcher->OnDragMove(DragStack(), s_drag.x, s_drag.y);
    if (!s_drag.dropping)
        f.gdk_drag_status(t_context, ToGdk(t_action, f.gdk_drag_context_get_actions(t_context)), s_drag.time);
}

void EngineLeave(void *p_context, int p_completed)
{
    GdkDragContext *t_context = static_cast<GdkDragContext *>(p_context);
    // The toolkit leaves before it drops: a drop that follows keeps the drag.
    if (!p_completed || t_context != s_drag.context || s_drag.dropping)
        return;
    // Leaving before the engine heard of the drag needs no OnDragLeave, as no OnDragEnter went
    // before it.
    if (s_drag.entered && g_dispatcher != nullptr && DragStack() != nullptr)
        g_dispatcher->OnDragLeave(DragStack());
    // Leaving one of its windows, the engine's own drag goes on with its data.
    if (!s_drag.own)
        ZVClipboardGetDragBoard().Clear();
    Forget();
}

void EngineDrop(void *p_context, int p_completed)
{
    GdkDragContext *t_context = static_cast<GdkDragContext *>(p_context);
    if (t_context != s_drag.context)
        return;
    uint32_t t_action = 0;
    // If this fails the action stays 0, but the drag is still finished below, because the source
    // waits for that answer.
    if (p_completed && g_dispatcher != nullptr && DragStack() != nullptr)
    {
        if (!s_drag.entered)
        {
            s_drag.entered = true;
            g_dispatcher->OnDragEnter(DragStack());
        }
        // The drop signal brings its own position, which no earlier move need have reported, so
        // the engine is moved there before OnDrop.
        g_dispatcher->OnDragMove(DragStack(), s_drag.x, s_drag.y);
        t_action = g_dispatcher->OnDrop(DragStack());
    }
    GdkDragAction t_chosen = ToGdk(t_action, f.gdk_drag_context_get_actions(t_context));
    // Any nonzero action counts as success, but the source is told to delete its data only for a
    // real move. If OnDrop answers 1 and the source offers only copying, t_chosen is a copy and
    // the source keeps its data.
    f.gtk_drag_finish(t_context, t_chosen != 0, t_chosen == GDK_ACTION_MOVE, s_drag.time);
    // The engine's own drag is ended by its source, which clears the board then.
    if (!s_drag.own)
        ZVClipboardGetDragBoard().Clear();
    Forget();
}

// The post takes no reference of its own; the pointer is there to be compared with s_drag.context.
void Post(ZVEngineEventCallback p_callback)
{
    ZVEventQueuePostCallback(p_callback, s_drag.context);
}

// ---- The toolkit's signals.

const char *BestTarget(GdkDragContext *p_context, std::string &r_name)
{
    // The outer loop runs over kWanted, so its order decides and not the source's: a source
    // listing text/plain before image/png still gives image/png.
    for (const char *t_wanted : kWanted)
        for (GList *t_item = f.gdk_drag_context_list_targets(p_context); t_item != nullptr; t_item = t_item->next)
        {
            gchar *t_name = f.gdk_atom_name(GDK_POINTER_TO_ATOM(t_item->data));
            bool t_match = t_name != nullptr && strcasecmp(t_name, t_wanted) == 0;
            f.g_free(t_name);
            if (t_match)
            {
                // The name is handed back in kWanted's spelling, since the match ignores case but
                // FillDragBoard compares exactly.
                r_name = t_wanted;
                return t_wanted;
            }
        }
    return nullptr;
}

gboolean OnMotion(GtkWidget *p_widget, GdkDragContext *p_context, gint p_x, gint p_y, guint p_time, gpointer p_stack)
{
    // A new context means a new drag, whose state must not mix with what the last one left behind.
    if (s_drag.context != p_context)
    {
        Forget();
        s_drag.context = static_cast<GdkDragContext *>(f.object_ref(p_context));
        s_drag.stack = ZVObjectHandle(static_cast<ZVObject *>(p_stack));
        s_drag.own = ZVGtkDragSourceIsOwnDrag(p_context);
        // The engine's own drag needs no request: the board is already filled, and its first
        // motion goes straight to EngineMove.
        s_drag.has_data = s_drag.own;
    }
    s_drag.x = p_x;
    s_drag.y = p_y;
    s_drag.time = p_time;
    if (!s_drag.has_data)
    {
        std::string t_name;
        if (BestTarget(p_context, t_name) == nullptr)
        {
            f.gdk_drag_status(p_context, GdkDragAction(0), p_time);
            return TRUE;
        }
        // The data comes back in drag-data-received; the engine hears of the drag then.
        f.gtk_drag_get_data(p_widget, p_context, f.gdk_atom_intern(t_name.c_str(), FALSE), p_time);
        return TRUE;
    }
    // TRUE keeps the window as a drop site although no status is sent yet; EngineMove sends it
    // after the dispatcher has chosen an action.
    Post(EngineMove);
    return TRUE;
}

void OnReceived(GtkWidget *, GdkDragContext *p_context, gint, gint, GtkSelectionData *p_data, guint, guint,
                gpointer)
{
    // Each motion before the data arrives asks for it again, so several answers can come; only the
    // first fills the board.
    if (p_context != s_drag.context || s_drag.has_data)
        return;
    std::string t_name;
    BestTarget(p_context, t_name);
    int t_length = f.gtk_selection_data_get_length(p_data);
    const guchar *t_bytes = f.gtk_selection_data_get_data(p_data);
    std::string t_content;
    if (t_length > 0 && t_length <= kLargestDrop && t_bytes != nullptr)
        t_content.assign(reinterpret_cast<const char *>(t_bytes), size_t(t_length));
    FillDragBoard(t_name, t_content);
    s_drag.has_data = true;
    Post(EngineMove);
}

void OnLeave(GtkWidget *, GdkDragContext *p_context, guint, gpointer)
{
    if (p_context == s_drag.context)
        Post(EngineLeave);
}

gboolean OnDrop(GtkWidget *, GdkDragContext *p_context, gint p_x, gint p_y, guint p_time, gpointer)
{
    if (p_context != s_drag.context || !s_drag.has_data)
    {
        f.gtk_drag_finish(p_context, FALSE, FALSE, p_time);
        return TRUE;
    }
    // Set here and not in EngineDrop: the leave that came just before may still be queued, and
    // EngineLeave would forget the drag if it ran with this unset.
    s_drag.dropping = true;
    s_drag.x = p_x;
    s_drag.y = p_y;
    s_drag.time = p_time;
    Post(EngineDrop);
    return TRUE;
}

} // namespace

void ZVGtkDropTargetAttach(GtkWidget *p_window, ZVObject *p_stack)
{
    if (!Find())
        return;
    // No targets of the toolkit's own choosing: the motion handler asks for the form it wants.
    f.gtk_drag_dest_set(p_window, GtkDestDefaults(0), nullptr, 0,
                        GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
    // p_stack reaches the handlers as a plain pointer, and OnMotion makes a handle from it at each
    // new drag, so the object must be alive whenever the window gets one.
    auto t_connect = [&](const char *p_signal, GCallback p_handler) {
        f.g_signal_connect_data(p_window, p_signal, p_handler, p_stack, nullptr, GConnectFlags(0));
    };
    t_connect("drag-motion", G_CALLBACK(OnMotion));
    t_connect("drag-data-received", G_CALLBACK(OnReceived));
    t_connect("drag-leave", G_CALLBACK(OnLeave));
    t_connect("drag-drop", G_CALLBACK(OnDrop));
}
