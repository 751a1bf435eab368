/*
 * Passes a window's key presses through a GTK input method and posts the text it composes to the
 * engine's event queue. The first key in a window creates its entry in s_contexts; while
 * ZVGtkInputMethodFilter runs, the commit and preedit handlers can fire and tell it through shared
 * flags whether the key was ordinary typing. Focus changes and the caret's place are passed on to
 * contexts that already exist. ZVGtkInputMethodForget must be called to release a window's
 * context, as nothing else here does.
 */
#include "desktop/gtk_input_method.h"

#include <cstring>
#include <map>
#include <vector>

#include "desktop/gtk_library.h"
#include "engine/objects/object_handle.h"
#include "engine/runtime/event_queue.h"
#include "engine/runtime/mode_services.h"
#include "engine/stacks/stack.h"

namespace
{

#define ZVD_INPUT_FUNCTIONS(X)                                                                                 \
    X(gtk_im_multicontext_new) X(gtk_im_context_set_client_window) X(gtk_im_context_filter_keypress)       \
    X(gtk_im_context_focus_in) X(gtk_im_context_focus_out) X(gtk_im_context_get_preedit_string)              \
    X(gtk_im_context_set_cursor_location) X(gtk_im_context_reset) X(gtk_widget_get_window) X(g_free)         \
    X(g_object_unref) X(g_signal_connect_data) X(pango_attr_list_unref) X(g_utf8_to_utf16) X(g_unichar_to_utf8) X(gdk_keyval_to_unicode)

struct Functions
{
    ZVD_INPUT_FUNCTIONS(ZVD_FUNCTION_SLOT)
};

Functions f;
ZVDesktopTableState s_table;

bool Find()
{
    return ZVDesktopFindTableOnce(s_table, [] {
        bool t_found = true;
        ZVD_INPUT_FUNCTIONS(ZVD_FIND_INTO_F)
        return t_found;
    });
}

struct Context
{
    // Owned by this entry from creation in ContextOf until ZVGtkInputMethodForget drops the
    // reference.
    GtkIMContext *context = nullptr;
    ZVObjectHandle stack;
    bool attached = false;
};

// ContextOf hands out pointers into this map; they survive other windows being added, but not the
// erasing of their own entry.
std::map<GtkWidget *, Context> s_contexts;

// The key being filtered, and whether the input method only committed that key's own character: such a
// key is an ordinary key press (keyDown reaches the scripts), not a composition.
GdkEventKey *s_filtering = nullptr;
bool s_plain_commit = false;
// One flag for all windows: set while the latest preedit text is not empty, cleared by a commit
// that is posted.
bool s_composing = false;

// UTF-8 text as UTF-16 units for the engine's composition events.
std::vector<uint16_t> UTF16(const char *p_text, long *r_prefix_chars = nullptr, long p_prefix = -1)
{
    // Text that cannot be converted gives no units and leaves r_prefix_chars as the caller set it.
    std::vector<uint16_t> t_units;
    glong t_count = 0;
    gunichar2 *t_converted = f.g_utf8_to_utf16(p_text, -1, nullptr, &t_count, nullptr);
    if (t_converted == nullptr)
        return t_units;
    t_units.assign(t_converted, t_converted + t_count);
    f.g_free(t_converted);
    if (r_prefix_chars != nullptr)
    {
        // The caret counts characters; the engine counts UTF-16 units.
        long t_units_before = 0, t_chars = 0;
        // A high surrogate is passed without being counted, so a pair counts as one character at
        // its second half. With "a", a pair and "b", a caret after 2 characters becomes 3 units.
        for (size_t i = 0; i < t_units.size() && t_chars < p_prefix; i++, t_units_before++)
            if (!(t_units[i] >= 0xD800 && t_units[i] < 0xDC00))
                t_chars++;
        *r_prefix_chars = t_units_before;
    }
    return t_units;
}

ZVStack *StackOf(GtkIMContext *p_context)
{
    for (auto &t_entry : s_contexts)
        if (t_entry.second.context == p_context)
            return ZVStackFromObject(t_entry.second.stack.Get());
    return nullptr;
}

void OnCommit(GtkIMContext *p_context, gchar *p_text, gpointer)
{
    ZVStack *t_stack = StackOf(p_context);
    if (t_stack == nullptr || p_text == nullptr)
        return;
    // A commit outside the filter call, or one that ends a composition, is always posted, even if
    // its text equals the key's own character.
    if (s_filtering != nullptr && !s_composing)
    {
        gunichar t_own = f.gdk_keyval_to_unicode(s_filtering->keyval);
        // g_unichar_to_utf8 writes at most 6 bytes and no terminator, so the NUL is put at the
        // length it returns.
        char t_own_text[8] = {0};
        if (t_own != 0)
            t_own_text[f.g_unichar_to_utf8(t_own, t_own_text)] = '\0';
        // Typing "a" that commits "a" is left to the ordinary key path, while a dead acute
        // followed by "e" commits "é", which differs from the key's "e" and is posted.
        if (t_own != 0 && strcmp(t_own_text, p_text) == 0)
        {
            s_plain_commit = true;
            return;
        }
    }
    s_composing = false;
    std::vector<uint16_t> t_units = UTF16(p_text);
    ZVEventQueuePostImeCompose(t_stack, false, 0, t_units.data(), uint32_t(t_units.size()));
}

void OnPreedit(GtkIMContext *p_context, gpointer)
{
    ZVStack *t_stack = StackOf(p_context);
    if (t_stack == nullptr)
        return;
    gchar *t_text = nullptr;
    PangoAttrList *t_attributes = nullptr;
    gint t_cursor = 0;
    // The text and the attributes become the caller's to release, which is done after the post.
    f.gtk_im_context_get_preedit_string(p_context, &t_text, &t_attributes, &t_cursor);
    long t_caret = 0;
    std::vector<uint16_t> t_units = UTF16(t_text != nullptr ? t_text : "", &t_caret, t_cursor);
    s_composing = !t_units.empty();
    // An empty preedit is the composition's end without a commit: the field shows nothing composed.
    ZVEventQueuePostImeCompose(t_stack, true, uint32_t(t_caret), t_units.data(), uint32_t(t_units.size()));
    f.g_free(t_text);
    if (t_attributes != nullptr)
        f.pango_attr_list_unref(t_attributes);
}

Context *ContextOf(GtkWidget *p_window, ZVStack *p_stack)
{
    auto t_found = s_contexts.find(p_window);
    if (t_found != s_contexts.end())
        return &t_found->second;
    // Only a window without an entry needs a stack; for a known window p_stack is ignored and the
    // stack it was created with stays.
    if (p_stack == nullptr)
        return nullptr;
    Context &t_new = s_contexts[p_window];
    // The desktop's input method (GTK_IM_MODULE, the toolkit's setting, the locale's default), which is
    // GTK's simple one (dead keys and compose sequences) where nothing else is chosen.
    t_new.context = f.gtk_im_multicontext_new();
    t_new.stack = ZVObjectHandle(p_stack);
    f.g_signal_connect_data(t_new.context, "commit", G_CALLBACK(OnCommit), nullptr, nullptr, GConnectFlags(0));
    f.g_signal_connect_data(t_new.context, "preedit-changed", G_CALLBACK(OnPreedit), nullptr, nullptr,
                            GConnectFlags(0));
    return &t_new;
}

// The handler that was installed before ConfigureIme, which still gets every call first; null if
// there was none.
void (*s_mode_configure)(ZVObject *, bool, int32_t, int32_t) = nullptr;

// The candidate window's place: just below the composition. It comes on the screen (at the stack's
// rectangle); the input method takes it in the window's coordinates, which are the card's.
void ConfigureIme(ZVObject *p_stack, bool p_set, int32_t p_x, int32_t p_y)
{
    if (s_mode_configure != nullptr)
        s_mode_configure(p_stack, p_set, p_x, p_y);
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    if (!p_set || !s_table.found || t_stack == nullptr)
        return;
    for (auto &t_entry : s_contexts)
        if (t_entry.second.stack.Get() == p_stack && t_entry.second.context != nullptr)
        {
            // With the stack's rectangle at (100, 50), a caret at (130, 90) on the screen becomes
            // (30, 40) in the window.
            GdkRectangle t_place = {p_x - t_stack->GetRect().x, p_y - t_stack->GetRect().y, 1, 1};
            f.gtk_im_context_set_cursor_location(t_entry.second.context, &t_place);
        }
}

} // namespace

bool ZVGtkInputMethodFilter(GtkWidget *p_window, ZVStack *p_stack, GdkEventKey *p_event)
{
    if (!Find())
        return false;
    Context *t_context = ContextOf(p_window, p_stack);
    if (t_context == nullptr || t_context->context == nullptr)
        return false;
    // Done at the first key and not at creation, since the context needs the window's GdkWindow.
    // The focus is given here too, because ZVGtkInputMethodFocus ignores windows that are not
    // attached yet.
    if (!t_context->attached)
    {
        f.gtk_im_context_set_client_window(t_context->context, f.gtk_widget_get_window(p_window));
        f.gtk_im_context_focus_in(t_context->context);
        t_context->attached = true;
    }
    s_filtering = p_event;
    // Cleared for each key, or a plain commit from the last one would make this key look ordinary.
    s_plain_commit = false;
    // OnCommit and OnPreedit can run inside this call, so s_filtering must be set before it and
    // cleared after it.
    bool t_taken = f.gtk_im_context_filter_keypress(t_context->context, p_event) != FALSE;
    s_filtering = nullptr;
    // True means the input method used the key up. A key that only committed its own character
    // gives false although the method took it.
    return t_taken && !s_plain_commit;
}

void ZVGtkInputMethodFocus(GtkWidget *p_window, bool p_in)
{
    if (!s_table.found)
        return;
    auto t_found = s_contexts.find(p_window);
    if (t_found == s_contexts.end() || !t_found->second.attached)
        return;
    if (p_in)
        f.gtk_im_context_focus_in(t_found->second.context);
    else
    {
        // A composition does not follow the focus out of the window.
        f.gtk_im_context_reset(t_found->second.context);
        f.gtk_im_context_focus_out(t_found->second.context);
    }
}

void ZVGtkInputMethodForget(GtkWidget *p_window)
{
    auto t_found = s_contexts.find(p_window);
    if (t_found == s_contexts.end())
        return;
    if (s_table.found && t_found->second.context != nullptr)
    {
        // The context lets go of the window before the reference is dropped, so it keeps no window
        // that is going away if something else still holds it.
        f.gtk_im_context_set_client_window(t_found->second.context, nullptr);
        f.g_object_unref(t_found->second.context);
    }
    s_contexts.erase(t_found);
}

// Changes only configure_ime and installs the other services as they were. Call it once: if a
// second call got the installed table back, ConfigureIme would be saved as its own predecessor and
// call itself without end.
void ZVGtkInputMethodInstallSeam()
{
    static ZVModeServices s_services;
    s_services = g_zv_mode_services.Get();
    s_mode_configure = s_services.configure_ime;
    s_services.configure_ime = ConfigureIme;
    g_zv_mode_services.Install(s_services);
}
