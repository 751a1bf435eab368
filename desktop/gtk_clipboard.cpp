#include "desktop/gtk_clipboard.h"

#include <cstring>
#include <string>
#include <vector>

#include "desktop/gtk_clipboard_forms.h"
#include "desktop/gtk_library.h"
#include "engine/exec/uri_list.h"
#include "engine/exec/clipboard.h"
#include "engine/exec/raw_clipboard_names.h"
#include "engine/objects/clipboard_services.h"
#include "engine/objects/interface_settings.h"
#include "engine/stacks/field_roles.h"
#include "engine/text/field.h"
#include "engine/text/field_mouse.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/string.h"

namespace
{

// The functions of GTK this bridge calls, found once GTK is open.
#define ZVD_CLIPBOARD_FUNCTIONS(X)                                                                             \
    X(gdk_display_get_default) X(gdk_atom_intern) X(gdk_atom_name) X(gtk_clipboard_get_for_display)           \
    X(gtk_clipboard_set_with_owner) X(gtk_clipboard_clear) X(gtk_clipboard_get_owner)                         \
    X(gtk_clipboard_wait_for_targets) X(gtk_clipboard_wait_for_contents) X(gtk_selection_data_get_data)       \
    X(gtk_selection_data_get_length) X(gtk_selection_data_get_target) X(gtk_selection_data_set)               \
    X(gtk_selection_data_set_text) X(gtk_selection_data_free) X(g_free) X(g_signal_connect_data)              \
    X(g_object_new) X(gtk_clipboard_wait_for_text) X(gdk_window_get_window_type)

struct Functions
{
    ZVD_CLIPBOARD_FUNCTIONS(ZVD_FUNCTION_SLOT)
};

Functions f;

// Other programs' data is brought in only up to this size a form.
constexpr int kLargestForm = 64 << 20;

bool s_started = false;
GtkClipboard *s_clipboard = nullptr;
// The X selection (PRIMARY): the engine's field selection is offered there, and a middle click pastes
// what another program selected.
GtkClipboard *s_primary = nullptr;
struct Selection
{
    const void *field = nullptr;
    int32_t start = 0;
    int32_t end = 0;
    bool operator==(const Selection &) const = default;
};
Selection s_offered_selection;
GObject *s_owner = nullptr;
// Set when another program took the clipboard since the engine last read it.
bool s_outside_changed = true;
bool s_refreshing = false;

// What the store held when it was last offered or brought in: any change of item, data or private data
// shows in it (data values are immutable, so a replaced form is a new pointer).
struct Fingerprint
{
    bool has_item = false;
    std::vector<const void *> parts;
    bool operator==(const Fingerprint &) const = default;
};
Fingerprint s_synced;

Fingerprint FingerprintOf(const ZVClipboardStore &p_store)
{
    Fingerprint t_print;
    t_print.has_item = p_store.has_item;
    for (uint32_t i = 0; i < p_store.count; i++)
        t_print.parts.push_back(p_store.representations[i].data);
    t_print.parts.push_back(p_store.private_data);
    return t_print;
}

bool Start()
{
    if (s_started)
        return s_clipboard != nullptr;
    if (ZVDesktopFindGtkSymbol("gtk_init_check") == nullptr)
        return false;
    s_started = true;
    bool t_found = true;
    ZVD_CLIPBOARD_FUNCTIONS(ZVD_FIND_INTO_F)
    if (!t_found)
        return false;
    GdkDisplay *t_display = f.gdk_display_get_default();
    if (t_display == nullptr)
        return false;
    s_clipboard = f.gtk_clipboard_get_for_display(t_display, f.gdk_atom_intern("CLIPBOARD", FALSE));
    s_primary = f.gtk_clipboard_get_for_display(t_display, f.gdk_atom_intern("PRIMARY", FALSE));
    s_owner = static_cast<GObject *>(f.g_object_new(G_TYPE_OBJECT, nullptr));
    auto t_changed = +[](GtkClipboard *p_clipboard, GdkEvent *, gpointer) {
        if (f.gtk_clipboard_get_owner(p_clipboard) != s_owner)
            s_outside_changed = true;
    };
    f.g_signal_connect_data(s_clipboard, "owner-change", G_CALLBACK(t_changed), nullptr, nullptr, GConnectFlags(0));
    return s_clipboard != nullptr;
}

// ---- Offering the engine's contents.

// Another program asks for one form of what the engine offered: made from the store as it is now.
void Provide(GtkClipboard *, GtkSelectionData *p_data, guint p_form, gpointer)
{
    ZVDesktopProvideForm(ZVClipboardGetSystem(), p_data, p_form);
}

void SetText(GtkSelectionData *p_data, ZVStringRef p_text)
{
    char *t_utf8 = nullptr;
    if (!ZVStringConvertToUTF8String(p_text, t_utf8) || t_utf8 == nullptr)
        return;
    f.gtk_selection_data_set_text(p_data, t_utf8, gint(strlen(t_utf8)));
    ZVMemoryDeallocate(t_utf8);
}

void Forget(GtkClipboard *, gpointer)
{
}

void ProvideSelection(GtkClipboard *, GtkSelectionData *p_data, guint, gpointer)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (ZVFieldCopyPrimarySelectionText(t_text.Out()) && t_text.Get() != nullptr)
        SetText(p_data, t_text.Get());
}

// The engine's text selection, offered in PRIMARY while it is not empty.
void FlushSelection()
{
    Selection t_now;
    ZVField *t_field = ZVFieldCast(ZVFieldRolesGetSelectedField());
    if (t_field != nullptr && ZVFieldGetSelectionRange(t_field, t_now.start, t_now.end) && t_now.start != t_now.end)
        t_now.field = t_field;
    else
        t_now = Selection();
    if (t_now == s_offered_selection)
        return;
    s_offered_selection = t_now;
    if (t_now.field == nullptr)
    {
        if (f.gtk_clipboard_get_owner(s_primary) == s_owner)
            f.gtk_clipboard_clear(s_primary);
        return;
    }
    static const GtkTargetEntry kText[] = {{const_cast<gchar *>("UTF8_STRING"), 0, 0},
                                           {const_cast<gchar *>("text/plain;charset=utf-8"), 0, 0},
                                           {const_cast<gchar *>("STRING"), 0, 0},
                                           {const_cast<gchar *>("TEXT"), 0, 0}};
    f.gtk_clipboard_set_with_owner(s_primary, kText, 4, ProvideSelection, Forget, s_owner);
}

bool CopySelectionText(ZVStringRef &r_text)
{
    r_text = nullptr;
    if (!Start() || f.gtk_clipboard_get_owner(s_primary) == s_owner)
        return false;
    gchar *t_text = f.gtk_clipboard_wait_for_text(s_primary);
    if (t_text == nullptr)
        return false;
    bool t_made = ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(t_text), uint32_t(strlen(t_text)),
                                          kZVStringEncodingUTF8, false, r_text);
    f.g_free(t_text);
    return t_made;
}

// ---- Bringing in another program's contents.

bool FetchForm(GdkAtom p_target, std::string &r_bytes)
{
    GtkSelectionData *t_data = f.gtk_clipboard_wait_for_contents(s_clipboard, p_target);
    if (t_data == nullptr)
        return false;
    int t_length = f.gtk_selection_data_get_length(t_data);
    const guchar *t_bytes = f.gtk_selection_data_get_data(t_data);
    bool t_ok = t_length >= 0 && t_length <= kLargestForm && (t_bytes != nullptr || t_length == 0);
    if (t_ok)
        r_bytes.assign(reinterpret_cast<const char *>(t_bytes), size_t(t_length));
    f.gtk_selection_data_free(t_data);
    return t_ok;
}

bool MakeString(const std::string &p_utf8, ZVStringRef &r_string)
{
    // A program may end its text with a NUL; nothing after one is text.
    size_t t_length = strnlen(p_utf8.data(), p_utf8.size());
    return ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(p_utf8.data()), uint32_t(t_length),
                                   kZVStringEncodingUTF8, false, r_string);
}

bool MakeData(const std::string &p_bytes, ZVDataRef &r_data)
{
    return ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>(p_bytes.data()), uint32_t(p_bytes.size()), r_data);
}

// The targets the typed forms read, and those of the selection protocol itself.
const char *const kKnownTargets[] = {
    "TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "DELETE", "INSERT_PROPERTY", "INSERT_SELECTION",
    "COMPOUND_TEXT", "UTF8_STRING", "STRING", "TEXT", "text/plain", "text/uri-list", "text/html", "text/rtf",
    "application/rtf", "image/png", "image/gif", "image/jpeg", "image/bmp",
};
constexpr size_t kOtherTargetCount = 32;

// What else another program offers goes into the store by its name, for the raw clipboard: at most a
// number of targets, and no more bytes in all than one form may have.
void BringInOthers(const std::vector<std::string> &p_offered)
{
    ZVClipboardStore &t_store = g_interface_settings.system_clipboard;
    size_t t_taken = 0, t_bytes_taken = 0;
    for (const std::string &t_name : p_offered)
    {
        bool t_known = t_name.empty() || strncasecmp(t_name.c_str(), "text/plain;", 11) == 0 ||
                       strcasecmp(t_name.c_str(), kZVDesktopObjectsType) == 0 ||
                       strcasecmp(t_name.c_str(), kZVDesktopStyledType) == 0;
        for (const char *t_target : kKnownTargets)
            t_known = t_known || strcasecmp(t_name.c_str(), t_target) == 0;
        if (t_known || t_taken == kOtherTargetCount)
            continue;
        std::string t_bytes;
        ZVAutoRelease<ZVStringRef> t_type;
        ZVAutoRelease<ZVDataRef> t_data;
        if (!FetchForm(f.gdk_atom_intern(t_name.c_str(), FALSE), t_bytes) ||
            t_bytes_taken + t_bytes.size() > size_t(kLargestForm))
            continue;
        t_taken++;
        t_bytes_taken += t_bytes.size();
        if (ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(t_name.data()), uint32_t(t_name.size()),
                                    kZVStringEncodingUTF8, false, t_type.Out()) &&
            MakeData(t_bytes, t_data.Out()))
            ZVRawClipboardWrite(t_store, t_type.Get(), t_data.Get());
    }
}

// The store gets the best forms another program offers, read as data only: nothing in them runs.
void BringIn()
{
    GdkAtom *t_atoms = nullptr;
    gint t_count = 0;
    ZVClipboard &t_board = ZVClipboardGetSystem();
    t_board.Clear();
    if (!f.gtk_clipboard_wait_for_targets(s_clipboard, &t_atoms, &t_count) || t_atoms == nullptr)
        return;
    std::vector<std::string> t_offered;
    for (gint i = 0; i < t_count; i++)
    {
        gchar *t_name = f.gdk_atom_name(t_atoms[i]);
        t_offered.push_back(t_name != nullptr ? t_name : "");
        f.g_free(t_name);
    }
    f.g_free(t_atoms);
    auto t_offers = [&](const char *p_type) {
        for (const std::string &t_name : t_offered)
            if (strcasecmp(t_name.c_str(), p_type) == 0)
                return true;
        return false;
    };
    auto t_fetch = [&](const char *p_type, std::string &r_bytes) {
        return t_offers(p_type) && FetchForm(f.gdk_atom_intern(p_type, FALSE), r_bytes);
    };
    std::string t_bytes;
    ZVAutoRelease<ZVDataRef> t_data;
    ZVAutoRelease<ZVStringRef> t_text;
    if (t_fetch(kZVDesktopObjectsType, t_bytes) && MakeData(t_bytes, t_data.Out()))
        t_board.AddKind(kZVRawClipboardKindObjects, t_data.Get());
    if (t_fetch(kZVDesktopStyledType, t_bytes) && MakeData(t_bytes, t_data.Out()))
        t_board.AddStyledText(t_data.Get());
    if (t_fetch("text/uri-list", t_bytes))
    {
        std::string t_paths = ZVPathsOfURIList(t_bytes);
        if (!t_paths.empty() && MakeString(t_paths, t_text.Out()))
            t_board.AddFileList(t_text.Get());
    }
    for (const char *t_image : {"image/png", "image/gif", "image/jpeg", "image/bmp"})
        if (t_fetch(t_image, t_bytes) && MakeData(t_bytes, t_data.Out()) && t_board.AddImage(t_data.Get()))
            break;
    if (!t_board.HasStyledTextOrConvertible())
    {
        // Styled text is read into the engine's own form, which gives its text too.
        if (t_fetch("text/html", t_bytes) && MakeString(t_bytes, t_text.Out()))
            t_board.AddHTMLText(t_text.Get());
        else if ((t_fetch("text/rtf", t_bytes) || t_fetch("application/rtf", t_bytes)) &&
                 MakeData(t_bytes, t_data.Out()))
            t_board.AddRTFText(t_data.Get());
    }
    for (const char *t_plain : {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT"})
        if (t_fetch(t_plain, t_bytes) && MakeString(t_bytes, t_text.Out()))
        {
            t_board.AddText(t_text.Get());
            break;
        }
    BringInOthers(t_offered);
}

// Whether another program holds the clipboard by the X server's word, though the toolkit still believes it
// the engine's: the server's notice that another program took it may wait behind other events when a script
// reads the board. False where the window system is not X (there the toolkit's word is all there is).
bool OthersHoldTheBoard()
{
    if (!ZVDesktopDisplayIsX11() || f.gtk_clipboard_get_owner(s_clipboard) != s_owner)
        return false;
    // The server itself is asked (the toolkit's own answer is what it last heard): the owner is a window
    // of the program's own only while the engine holds the board.
    using XDisplayOf = void *(*)(GdkDisplay *);
    using XAtomOf = unsigned long (*)(GdkDisplay *, const char *);
    using XOwnerOf = unsigned long (*)(void *, unsigned long);
    using WindowOf = GdkWindow *(*)(GdkDisplay *, unsigned long);
    static const auto s_display_of =
        reinterpret_cast<XDisplayOf>(ZVDesktopFindGtkSymbol("gdk_x11_display_get_xdisplay"));
    static const auto s_atom_of =
        reinterpret_cast<XAtomOf>(ZVDesktopFindGtkSymbol("gdk_x11_get_xatom_by_name_for_display"));
    static const auto s_owner_of = reinterpret_cast<XOwnerOf>(ZVDesktopFindGtkSymbol("XGetSelectionOwner"));
    static const auto s_window_of =
        reinterpret_cast<WindowOf>(ZVDesktopFindGtkSymbol("gdk_x11_window_lookup_for_display"));
    GdkDisplay *t_display = f.gdk_display_get_default();
    if (s_display_of == nullptr || s_atom_of == nullptr || s_owner_of == nullptr || s_window_of == nullptr ||
        t_display == nullptr)
        return false;
    unsigned long t_owner = s_owner_of(s_display_of(t_display), s_atom_of(t_display, "CLIPBOARD"));
    // The toolkit knows other programs' windows it has heard of too, as foreign ones.
    GdkWindow *t_window = t_owner != 0 ? s_window_of(t_display, t_owner) : nullptr;
    return t_window == nullptr || f.gdk_window_get_window_type(t_window) == GDK_WINDOW_FOREIGN;
}

void Refresh()
{
    if (s_refreshing || !Start())
        return;
    bool t_taken = OthersHoldTheBoard();
    if (!s_outside_changed && !t_taken)
        return;
    s_refreshing = true;
    s_outside_changed = false;
    if (t_taken || f.gtk_clipboard_get_owner(s_clipboard) != s_owner)
        BringIn();
    s_synced = FingerprintOf(g_interface_settings.system_clipboard);
    s_refreshing = false;
}

} // namespace

void ZVGtkClipboardFlush()
{
    if (s_refreshing || !Start() || !ZVDesktopClipboardFormsReady())
        return;
    FlushSelection();
    const ZVClipboardStore &t_store = g_interface_settings.system_clipboard;
    Fingerprint t_now = FingerprintOf(t_store);
    if (t_now == s_synced)
        return;
    s_synced = t_now;
    s_refreshing = true;
    const ZVClipboard &t_board = ZVClipboardGetSystem();
    ZVDesktopOfferedForms t_forms;
    ZVDesktopListOfferedForms(t_board, t_forms);
    std::vector<GtkTargetEntry> &t_entries = t_forms.entries;
    if (t_entries.empty())
    {
        if (f.gtk_clipboard_get_owner(s_clipboard) == s_owner)
            f.gtk_clipboard_clear(s_clipboard);
    }
    else
        f.gtk_clipboard_set_with_owner(s_clipboard, t_entries.data(), guint(t_entries.size()), Provide, Forget, s_owner);
    s_refreshing = false;
}

void ZVGtkClipboardInstallSeam()
{
    static ZVClipboardServices s_services;
    s_services = g_zv_clipboard_services.Get();
    s_services.refresh_system = Refresh;
    s_services.copy_selection_text = CopySelectionText;
    g_zv_clipboard_services.Install(s_services);
}
