// The browser over WebKitGTK. WebKit runs on the main thread's GLib loop: its answers (script results, page
// sources) arrive as callbacks of that loop, so a wait for one turns the loop until it came or the wait
// limit passed; the engine's run loop turns it too (the factory's run-loop action), so navigation events
// and page messages reach their handlers while scripts run.
#include "browser/webkit_browser.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "browser/browser_dictionary.h"
#include "browser/browser_list.h"
#include "browser/webkit_library.h"
#include "engine/objects/legacy_helpers.h"
#include "platform/fiber.h"

namespace
{

// GObject's checked casts call type functions of the libraries, which are not linked; each object here is
// of the type its signal or maker says.
template <typename To, typename From> To *Cast(From *p_object)
{
    return reinterpret_cast<To *>(p_object);
}

// The one script message handler the page can reach; the names of the script's handlers are checked on
// this side, since a page can post anything to it.
constexpr const char *kMessageHandler = "quorvane";
// WebKit tells of the main frame's loads only. A script in a world of its own, which the page's scripts
// cannot reach (so cannot forge its messages), runs in every frame, through a message handler of that
// world: a sub-frame says when its document begins and when it has loaded, and a document says which of
// its frames finished loading without a document of their own (the frame keeps the empty one it started
// with, whose address is about:blank; a frame of another origin cannot be looked into and counts as loaded).
constexpr const char *kFrameWorld = "quorvane-frames";
constexpr const char *kFrameHandler = "frame";
constexpr const char *kFrameScript =
    "(function(){var h=window.webkit&&window.webkit.messageHandlers&&window.webkit.messageHandlers.frame;"
    "if(!h)return;"
    "if(window!==window.top){h.postMessage({event:'begin',url:String(location.href)});"
    "window.addEventListener('load',function(){h.postMessage({event:'complete',url:String(location.href)});});}"
    "function c(f){if(!f||f.qvSeen||(f.tagName!=='IFRAME'&&f.tagName!=='FRAME'))return;var w=String(f.src||'');"
    "if(w===''||w.indexOf('about:')===0||w.indexOf('javascript:')===0)return;var g;"
    "try{g=String(f.contentWindow.location.href);}catch(x){return;}"
    "if(g!=='about:blank')return;f.qvSeen=true;h.postMessage({event:'failed',url:w});}"
    "document.addEventListener('load',function(e){c(e.target);},true);"
    "window.addEventListener('load',function(){var l=document.querySelectorAll('iframe,frame');"
    "for(var i=0;i<l.length;i++)c(l[i]);});})();";
// The error of a sub-frame whose document did not come, when WebKit gave none for its address.
constexpr const char *kFrameFailedText = "the frame's document could not be loaded";
// The view's datum naming its browser, cleared when the browser goes.
constexpr const char *kBrowserKey = "quorvane-browser";
// How many failed loads' errors are kept for the frames that report them later.
constexpr size_t kKeptResourceErrors = 16;
// Deeper values (a cyclic object, say) fail their conversion instead of exhausting the stack.
constexpr int kMaxValueDepth = 64;

enum LoadKind
{
    kLoadUnknown = 0,
    kLoadURL = 1,
    kLoadHTMLText = 2,
};

// The answer of one asynchronous request. Shared with the callback, which frees it when the waiter gave
// up first.
struct Answer
{
    bool ready = false;
    bool abandoned = false;
    bool success = false;
    std::string text;
    cairo_surface_t *surface = nullptr;
};

int64_t NowMilliseconds()
{
    timespec t_now;
    clock_gettime(CLOCK_MONOTONIC, &t_now);
    return int64_t(t_now.tv_sec) * 1000 + t_now.tv_nsec / 1000000;
}

gboolean WakeLoop(gpointer)
{
    return G_SOURCE_CONTINUE;
}

// Turns the loop until the answer is ready (true) or the limit passed; an answer given up on is freed by
// its callback.
bool WaitFor(Answer *p_answer)
{
    int64_t t_deadline = NowMilliseconds() + kZVBrowserWaitLimitMilliseconds;
    guint t_timer = g_webkit.g_timeout_add(50, WakeLoop, nullptr);
    // The loop turns on the thread's stack: what it dispatches may make the page's JavaScript values.
    struct Turn
    {
        Answer *answer;
        int64_t deadline;
    } t_turn{p_answer, t_deadline};
    ZVFiberCallOnThreadStack(
        [](void *p_turn) {
            Turn *t_turn = static_cast<Turn *>(p_turn);
            while (!t_turn->answer->ready && NowMilliseconds() < t_turn->deadline)
                g_webkit.g_main_context_iteration(nullptr, TRUE);
        },
        &t_turn);
    g_webkit.g_source_remove(t_timer);
    if (!p_answer->ready)
    {
        p_answer->abandoned = true;
        return false;
    }
    return true;
}

// Finishes an answer on the callback's side: false when nobody waits for it any more (it is then freed).
bool Deliver(Answer *p_answer)
{
    if (p_answer->abandoned)
    {
        if (p_answer->surface != nullptr)
            g_webkit.cairo_surface_destroy(p_answer->surface);
        delete p_answer;
        return false;
    }
    p_answer->ready = true;
    ZVBrowserLibraryBreakWait();
    return true;
}

bool IsInteger(double p_number)
{
    return std::isfinite(p_number) && p_number == std::floor(p_number) && p_number >= INT32_MIN &&
           p_number <= INT32_MAX;
}

bool TakeString(char *p_string, std::string &r_text)
{
    if (p_string == nullptr)
        return false;
    r_text = p_string;
    g_webkit.g_free(p_string);
    return true;
}

bool ConvertList(JSCValue *p_array, int p_depth, ZVBrowserListRef &r_list);
bool ConvertDictionary(JSCValue *p_object, int p_depth, ZVBrowserDictionaryRef &r_dictionary);

// Stores one JavaScript value through the setter: booleans, numbers (integral ones in range as integers),
// strings, arrays as lists and other objects as dictionaries; null, undefined and functions fail.
template <typename Store>
bool ConvertElement(JSCValue *p_value, int p_depth, Store p_store)
{
    if (g_webkit.jsc_value_is_boolean(p_value))
        return p_store.Boolean(g_webkit.jsc_value_to_boolean(p_value));
    if (g_webkit.jsc_value_is_number(p_value))
    {
        double t_number = g_webkit.jsc_value_to_double(p_value);
        return IsInteger(t_number) ? p_store.Integer(int32_t(t_number)) : p_store.Double(t_number);
    }
    if (g_webkit.jsc_value_is_string(p_value))
    {
        std::string t_text;
        return TakeString(g_webkit.jsc_value_to_string(p_value), t_text) && p_store.String(t_text.c_str());
    }
    if (g_webkit.jsc_value_is_function(p_value))
        return false;
    if (g_webkit.jsc_value_is_array(p_value))
    {
        ZVBrowserListRef t_list;
        if (!ConvertList(p_value, p_depth + 1, t_list))
            return false;
        bool t_stored = p_store.List(t_list);
        ZVBrowserListRelease(t_list);
        return t_stored;
    }
    if (g_webkit.jsc_value_is_object(p_value))
    {
        ZVBrowserDictionaryRef t_dictionary;
        if (!ConvertDictionary(p_value, p_depth + 1, t_dictionary))
            return false;
        bool t_stored = p_store.Dictionary(t_dictionary);
        ZVBrowserDictionaryRelease(t_dictionary);
        return t_stored;
    }
    return false;
}

struct ListAppender
{
    ZVBrowserListRef list;
    bool Boolean(bool p_value) const { return ZVBrowserListAppendBoolean(list, p_value); }
    bool Integer(int32_t p_value) const { return ZVBrowserListAppendInteger(list, p_value); }
    bool Double(double p_value) const { return ZVBrowserListAppendDouble(list, p_value); }
    bool String(const char *p_value) const { return ZVBrowserListAppendUTF8String(list, p_value); }
    bool List(ZVBrowserListRef p_value) const { return ZVBrowserListAppendList(list, p_value); }
    bool Dictionary(ZVBrowserDictionaryRef p_value) const { return ZVBrowserListAppendDictionary(list, p_value); }
};

struct DictionaryStorer
{
    ZVBrowserDictionaryRef dictionary;
    const char *key;
    bool Boolean(bool p_value) const { return ZVBrowserDictionarySetBoolean(dictionary, key, p_value); }
    bool Integer(int32_t p_value) const { return ZVBrowserDictionarySetInteger(dictionary, key, p_value); }
    bool Double(double p_value) const { return ZVBrowserDictionarySetDouble(dictionary, key, p_value); }
    bool String(const char *p_value) const { return ZVBrowserDictionarySetUTF8String(dictionary, key, p_value); }
    bool List(ZVBrowserListRef p_value) const { return ZVBrowserDictionarySetList(dictionary, key, p_value); }
    bool Dictionary(ZVBrowserDictionaryRef p_value) const
    {
        return ZVBrowserDictionarySetDictionary(dictionary, key, p_value);
    }
};

bool ConvertList(JSCValue *p_array, int p_depth, ZVBrowserListRef &r_list)
{
    if (p_depth > kMaxValueDepth)
        return false;
    JSCValue *t_length = g_webkit.jsc_value_object_get_property(p_array, "length");
    int32_t t_count = g_webkit.jsc_value_to_int32(t_length);
    g_webkit.g_object_unref(t_length);
    if (t_count < 0 || !ZVBrowserListCreate(r_list, 0))
        return false;
    for (int32_t i = 0; i < t_count; i++)
    {
        JSCValue *t_element = g_webkit.jsc_value_object_get_property_at_index(p_array, guint(i));
        bool t_stored = ConvertElement(t_element, p_depth, ListAppender{r_list});
        g_webkit.g_object_unref(t_element);
        if (!t_stored)
        {
            ZVBrowserListRelease(r_list);
            return false;
        }
    }
    return true;
}

bool ConvertDictionary(JSCValue *p_object, int p_depth, ZVBrowserDictionaryRef &r_dictionary)
{
    if (p_depth > kMaxValueDepth)
        return false;
    gchar **t_keys = g_webkit.jsc_value_object_enumerate_properties(p_object);
    uint32_t t_count = 0;
    while (t_keys != nullptr && t_keys[t_count] != nullptr)
        t_count++;
    bool t_ok = ZVBrowserDictionaryCreate(r_dictionary, t_count);
    for (uint32_t i = 0; t_ok && i < t_count; i++)
    {
        JSCValue *t_element = g_webkit.jsc_value_object_get_property(p_object, t_keys[i]);
        t_ok = ConvertElement(t_element, p_depth, DictionaryStorer{r_dictionary, t_keys[i]});
        g_webkit.g_object_unref(t_element);
        if (!t_ok)
            ZVBrowserDictionaryRelease(r_dictionary);
    }
    if (t_keys != nullptr)
        g_webkit.g_strfreev(t_keys);
    return t_ok;
}

// A text as a JavaScript string literal, safe inside a script element too.
std::string Quote(const std::string &p_text)
{
    std::string t_quoted = "\"";
    for (unsigned char t_char : p_text)
    {
        if (t_char == '"' || t_char == '\\')
            t_quoted += '\\', t_quoted += char(t_char);
        else if (t_char < 0x20 || t_char == '<' || t_char == '>')
        {
            char t_escape[8];
            snprintf(t_escape, sizeof t_escape, "\\u%04x", t_char);
            t_quoted += t_escape;
        }
        else
            t_quoted += char(t_char);
    }
    return t_quoted + "\"";
}

bool IsFileURL(const char *p_url)
{
    return p_url != nullptr && strncasecmp(p_url, "file:", 5) == 0;
}

// The editing and spelling commands of a page's context menu; WebKit's menus have no undo and redo.
bool KeepsMenuCommand(WebKitContextMenuAction p_action)
{
    switch (p_action)
    {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
        return true;
    default:
        return false;
    }
}

// Leaves only editing and spelling commands, and the submenus still holding some, with no separator next
// to another and none at the end (one at the start stays).
void TrimContextMenu(WebKitContextMenu *x_menu)
{
    enum Kept
    {
        kNothing,
        kSeparator,
        kItem,
    } t_last = kNothing;
    guint t_index = 0;
    while (t_index < g_webkit.webkit_context_menu_get_n_items(x_menu))
    {
        WebKitContextMenuItem *t_item = g_webkit.webkit_context_menu_get_item_at_position(x_menu, t_index);
        WebKitContextMenu *t_submenu = g_webkit.webkit_context_menu_item_get_submenu(t_item);
        Kept t_kind = kItem;
        bool t_keep;
        if (t_submenu != nullptr)
        {
            TrimContextMenu(t_submenu);
            t_keep = g_webkit.webkit_context_menu_get_n_items(t_submenu) > 0;
        }
        else if (g_webkit.webkit_context_menu_item_is_separator(t_item))
        {
            t_kind = kSeparator;
            t_keep = t_last != kSeparator;
        }
        else
            t_keep = KeepsMenuCommand(g_webkit.webkit_context_menu_item_get_stock_action(t_item));
        if (t_keep)
        {
            t_last = t_kind;
            t_index++;
        }
        else
            g_webkit.webkit_context_menu_remove(x_menu, t_item);
    }
    if (t_last == kSeparator)
        g_webkit.webkit_context_menu_remove(x_menu,
                                            g_webkit.webkit_context_menu_get_item_at_position(x_menu, t_index - 1));
}

ZVBrowserNavigationType NavigationTypeOf(WebKitNavigationType p_type)
{
    switch (p_type)
    {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
        return kZVBrowserNavigationTypeFollowLink;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
        return kZVBrowserNavigationTypeSubmitForm;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
        return kZVBrowserNavigationTypeBackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
        return kZVBrowserNavigationTypeReload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
        return kZVBrowserNavigationTypeResubmitForm;
    default:
        return kZVBrowserNavigationTypeOther;
    }
}

// A navigation offered to the script's request handler, holding WebKit's decision. A handler that takes
// the request (answers true) decides it now or later; one it lets go undecided is cancelled, so a
// navigation never proceeds that nobody allowed. A request the handler did not take answers false to
// both, since the browser has decided it.
class ZVWebKitNavigationRequest : public ZVBrowserNavigationRequest
{
  public:
    ZVWebKitNavigationRequest(const char *p_url, ZVBrowserNavigationType p_type, WebKitPolicyDecision *p_decision)
        : ZVBrowserNavigationRequest(p_url, false, p_type),
          m_decision(static_cast<WebKitPolicyDecision *>((g_webkit.g_object_ref)(p_decision)))
    {
    }
    ~ZVWebKitNavigationRequest() override
    {
        if (!m_decided)
            g_webkit.webkit_policy_decision_ignore(m_decision);
        g_webkit.g_object_unref(m_decision);
    }
    bool Continue() override { return Decide(true); }
    bool Cancel() override { return Decide(false); }
    bool IsDecided() const { return m_decided; }
    void GiveBack() { m_decided = true; }

  private:
    bool Decide(bool p_use)
    {
        if (m_decided)
            return false;
        m_decided = true;
        if (p_use)
            g_webkit.webkit_policy_decision_use(m_decision);
        else
            g_webkit.webkit_policy_decision_ignore(m_decision);
        return true;
    }

    WebKitPolicyDecision *m_decision;
    bool m_decided = false;
};

class ZVWebKitBrowser : public ZVBrowser
{
  public:
    ~ZVWebKitBrowser() override;
    bool Create();

    void *GetNativeLayer() override { return m_view; }
    bool GetRect(ZVBrowserRect &r_rect) override
    {
        r_rect = m_rect;
        return true;
    }
    bool SetRect(const ZVBrowserRect &p_rect) override;
    bool GetBoolProperty(ZVBrowserProperty p_property, bool &r_value) override;
    bool SetBoolProperty(ZVBrowserProperty p_property, bool p_value) override;
    bool GetStringProperty(ZVBrowserProperty p_property, char *&r_utf8) override;
    bool SetStringProperty(ZVBrowserProperty p_property, const char *p_utf8) override;
    // No property of this browser is an integer: each answers true and leaves the value as it was.
    bool GetIntegerProperty(ZVBrowserProperty, int32_t &) override { return true; }
    bool SetIntegerProperty(ZVBrowserProperty, int32_t) override { return true; }
    bool GoBack() override
    {
        g_webkit.webkit_web_view_go_back(m_view);
        return true;
    }
    bool GoForward() override
    {
        g_webkit.webkit_web_view_go_forward(m_view);
        return true;
    }
    bool GoToURL(const char *p_url) override;
    bool LoadHTMLText(const char *p_html, const char *p_base_url) override;
    bool StopLoading() override
    {
        g_webkit.webkit_web_view_stop_loading(m_view);
        return true;
    }
    bool Reload() override
    {
        g_webkit.webkit_web_view_reload(m_view);
        return true;
    }
    bool EvaluateJavaScript(const char *p_script, char *&r_result) override;
    bool Snapshot(uint32_t &r_width, uint32_t &r_height, uint32_t *&r_pixels);

  private:
    // A page from elsewhere (HTML text counts as remote) never opens a local file; the script may.
    bool RefusesFile(const char *p_target)
    {
        if (!IsFileURL(p_target) || m_script_file_url == p_target)
            return false;
        return !IsFileURL(g_webkit.webkit_web_view_get_uri(m_view)) || m_current_kind == kLoadHTMLText;
    }
    bool Evaluate(const char *p_script, std::string &r_result);
    bool EvaluateHere(const char *p_script, std::string &r_result);
    bool GetScrollbar(const char *p_expression);
    void SetJavaScriptHandlers(const char *p_text);
    void InstallHandlerScript(bool p_run_now);
    bool GetHTMLText(char *&r_utf8);

    static void OnLoadChanged(WebKitWebView *, WebKitLoadEvent p_event, gpointer p_self);
    static gboolean OnLoadFailed(WebKitWebView *, WebKitLoadEvent, gchar *p_uri, GError *p_error, gpointer p_self);
    static gboolean OnDecidePolicy(WebKitWebView *, WebKitPolicyDecision *p_decision, WebKitPolicyDecisionType p_type,
                                   gpointer p_self);
    static GtkWidget *OnCreate(WebKitWebView *, WebKitNavigationAction *p_action, gpointer p_self);
    static gboolean OnAuthenticate(WebKitWebView *, WebKitAuthenticationRequest *p_request, gpointer p_self);
    static gboolean OnContextMenu(WebKitWebView *, WebKitContextMenu *, GdkEvent *, WebKitHitTestResult *,
                                  gpointer p_self);
    static void OnProgress(GObject *, GParamSpec *, gpointer p_self);
    static void OnResourceStarted(WebKitWebView *, WebKitWebResource *p_resource, WebKitURIRequest *, gpointer p_self);
    static void OnResourceFailed(WebKitWebResource *p_resource, GError *p_error, gpointer p_view);
    static gboolean OnDragMotion(GtkWidget *, GdkDragContext *p_context, gint, gint, guint p_time, gpointer);
    static gboolean OnDragDrop(GtkWidget *, GdkDragContext *p_context, gint, gint, guint p_time, gpointer);
    static void OnScriptMessage(WebKitUserContentManager *, WebKitJavascriptResult *p_result, gpointer p_self);
    static void OnFrameMessage(WebKitUserContentManager *, WebKitJavascriptResult *p_result, gpointer p_self);
    void AddFrameScript();

    GtkWidget *m_window = nullptr;
    WebKitWebView *m_view = nullptr;
    WebKitUserContentManager *m_manager = nullptr;
    ZVBrowserRect m_rect = {0, 0, 800, 600};
    std::string m_user_agent;
    std::string m_handler_text;
    std::vector<std::string> m_handlers;
    bool m_enable_context_menu = true;
    bool m_allow_new_windows = false;
    // The kind of the load the script asked for last, taken by the next load start; the kind of the page.
    LoadKind m_pending_kind = kLoadUnknown;
    LoadKind m_current_kind = kLoadHTMLText;
    // The file address the script itself asked to load (or gave HTML text as its base), allowed from any page.
    std::string m_script_file_url;
    bool m_failed = false;
    // The load ended without a page of its own (unknown scheme, cancelled): it raises no end events.
    bool m_unhandled = false;
    std::string m_failed_url;
    std::string m_failed_text;
    // The latest failed loads as {address, WebKit's error}, newest last: a frame that reports its document
    // missing takes its error from here.
    std::vector<std::pair<std::string, std::string>> m_resource_errors;
    // The progress last reported, in percent (none yet: above 100).
    uint32_t m_progress = 101;
};

ZVWebKitBrowser::~ZVWebKitBrowser()
{
    if (m_view != nullptr)
    {
        // The view outlives nothing of ours that its signals could reach.
        g_webkit.g_signal_handlers_disconnect_matched(m_view, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
        g_webkit.g_signal_handlers_disconnect_matched(m_manager, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
        g_webkit.g_object_set_data(Cast<GObject>(m_view), kBrowserKey, nullptr);
        g_webkit.webkit_web_view_stop_loading(m_view);
    }
    if (m_window != nullptr)
        g_webkit.gtk_widget_destroy(m_window);
    if (m_manager != nullptr)
        g_webkit.g_object_unref(m_manager);
}

bool ZVWebKitBrowser::Create()
{
    m_manager = g_webkit.webkit_user_content_manager_new();
    if (m_manager == nullptr)
        return false;
    m_window = g_webkit.gtk_offscreen_window_new();
    m_view = Cast<WebKitWebView>(g_webkit.webkit_web_view_new_with_user_content_manager(m_manager));
    if (m_window == nullptr || m_view == nullptr)
        return false;
    g_webkit.gtk_container_add(Cast<GtkContainer>(m_window), Cast<GtkWidget>(m_view));
    g_webkit.gtk_widget_set_size_request(Cast<GtkWidget>(m_view), m_rect.right - m_rect.left, m_rect.bottom - m_rect.top);
    // Windows a page opens are decided here (OnCreate), not by WebKit's gesture rule.
    g_webkit.webkit_settings_set_javascript_can_open_windows_automatically(
        g_webkit.webkit_web_view_get_settings(m_view), TRUE);
    g_webkit.webkit_user_content_manager_register_script_message_handler(m_manager, kMessageHandler);
    g_webkit.g_signal_connect_data(m_manager, "script-message-received::quorvane", G_CALLBACK(OnScriptMessage),
                                   this, nullptr, GConnectFlags(0));
    g_webkit.webkit_user_content_manager_register_script_message_handler_in_world(m_manager, kFrameHandler,
                                                                                  kFrameWorld);
    g_webkit.g_signal_connect_data(m_manager, "script-message-received::frame", G_CALLBACK(OnFrameMessage), this,
                                   nullptr, GConnectFlags(0));
    AddFrameScript();
    g_webkit.g_signal_connect_data(m_view, "load-changed", G_CALLBACK(OnLoadChanged), this, nullptr, GConnectFlags(0));
    g_webkit.g_signal_connect_data(m_view, "load-failed", G_CALLBACK(OnLoadFailed), this, nullptr, GConnectFlags(0));
    g_webkit.g_signal_connect_data(m_view, "decide-policy", G_CALLBACK(OnDecidePolicy), this, nullptr,
                                   GConnectFlags(0));
    g_webkit.g_signal_connect_data(m_view, "create", G_CALLBACK(OnCreate), this, nullptr, GConnectFlags(0));
    g_webkit.g_signal_connect_data(m_view, "authenticate", G_CALLBACK(OnAuthenticate), this, nullptr,
                                   GConnectFlags(0));
    g_webkit.g_signal_connect_data(m_view, "context-menu", G_CALLBACK(OnContextMenu), this, nullptr,
                                   GConnectFlags(0));
    g_webkit.g_signal_connect_data(m_view, "notify::estimated-load-progress", G_CALLBACK(OnProgress), this, nullptr,
                                   GConnectFlags(0));
    g_webkit.g_object_set_data(Cast<GObject>(m_view), kBrowserKey, this);
    g_webkit.g_signal_connect_data(m_view, "resource-load-started", G_CALLBACK(OnResourceStarted), this, nullptr,
                                   GConnectFlags(0));
    // Nothing is dropped onto a page: not into the page, nor through it onto the card.
    g_webkit.g_signal_connect_data(m_view, "drag-motion", G_CALLBACK(OnDragMotion), this, nullptr, GConnectFlags(0));
    g_webkit.g_signal_connect_data(m_view, "drag-drop", G_CALLBACK(OnDragDrop), this, nullptr, GConnectFlags(0));
    g_webkit.gtk_widget_show_all(m_window);
    return true;
}

bool ZVWebKitBrowser::SetRect(const ZVBrowserRect &p_rect)
{
    if (p_rect.right < p_rect.left || p_rect.bottom < p_rect.top)
        return false;
    m_rect = p_rect;
    int t_width = p_rect.right - p_rect.left;
    int t_height = p_rect.bottom - p_rect.top;
    g_webkit.gtk_widget_set_size_request(Cast<GtkWidget>(m_view), t_width, t_height);
    g_webkit.gtk_window_resize(Cast<GtkWindow>(m_window), t_width > 0 ? t_width : 1, t_height > 0 ? t_height : 1);
    return true;
}

bool ZVWebKitBrowser::GoToURL(const char *p_url)
{
    m_pending_kind = kLoadURL;
    m_script_file_url = IsFileURL(p_url) ? p_url : "";
    g_webkit.webkit_web_view_load_uri(m_view, p_url);
    return true;
}

bool ZVWebKitBrowser::LoadHTMLText(const char *p_html, const char *p_base_url)
{
    if (p_html == nullptr || *p_html == '\0')
        p_html = "<html><head></head><body></body></html>";
    if (p_base_url == nullptr || *p_base_url == '\0')
        p_base_url = kZVBrowserHTMLTextBaseURL;
    m_pending_kind = kLoadHTMLText;
    m_script_file_url = IsFileURL(p_base_url) ? p_base_url : "";
    g_webkit.webkit_web_view_load_html(m_view, p_html, p_base_url);
    return true;
}

void EvaluateFinished(GObject *p_view, GAsyncResult *p_result, gpointer p_answer)
{
    Answer *t_answer = static_cast<Answer *>(p_answer);
    GError *t_error = nullptr;
    JSCValue *t_value = g_webkit.webkit_web_view_evaluate_javascript_finish(Cast<WebKitWebView>(p_view), p_result, &t_error);
    if (t_value != nullptr)
    {
        // A string as it is, a number in decimal (integral ones without a fraction), a boolean as true or
        // false; anything else (undefined, null, objects) gives no result.
        if (g_webkit.jsc_value_is_string(t_value))
            t_answer->success = TakeString(g_webkit.jsc_value_to_string(t_value), t_answer->text);
        else if (g_webkit.jsc_value_is_number(t_value))
        {
            double t_number = g_webkit.jsc_value_to_double(t_value);
            char t_text[40];
            if (IsInteger(t_number))
                snprintf(t_text, sizeof t_text, "%d", int32_t(t_number));
            else
                snprintf(t_text, sizeof t_text, "%.17g", t_number);
            t_answer->text = t_text;
            t_answer->success = true;
        }
        else if (g_webkit.jsc_value_is_boolean(t_value))
        {
            t_answer->text = g_webkit.jsc_value_to_boolean(t_value) ? "true" : "false";
            t_answer->success = true;
        }
        g_webkit.g_object_unref(t_value);
    }
    if (t_error != nullptr)
        g_webkit.g_error_free(t_error);
    Deliver(t_answer);
}

// WebKit's JavaScript engine runs in this process too (every value a page hands over, every script's
// answer, is one of its values), and it accepts only the thread's own stack: on another it ends the
// process. The engine runs its scripts on fibers of their own, so an evaluation, and the loop turned while
// it waits, run on the thread's stack.
bool ZVWebKitBrowser::Evaluate(const char *p_script, std::string &r_result)
{
    struct Call
    {
        ZVWebKitBrowser *browser;
        const char *script;
        std::string result;
        bool success;
    } t_call{this, p_script, std::string(), false};
    ZVFiberCallOnThreadStack(
        [](void *p_call) {
            Call *t_call = static_cast<Call *>(p_call);
            t_call->success = t_call->browser->EvaluateHere(t_call->script, t_call->result);
        },
        &t_call);
    r_result = t_call.result;
    return t_call.success;
}

bool ZVWebKitBrowser::EvaluateHere(const char *p_script, std::string &r_result)
{
    Answer *t_answer = new (std::nothrow) Answer;
    if (t_answer == nullptr)
        return false;
    g_webkit.webkit_web_view_evaluate_javascript(m_view, p_script, -1, nullptr, nullptr, nullptr, EvaluateFinished,
                                                 t_answer);
    if (!WaitFor(t_answer))
        return false;
    bool t_success = t_answer->success;
    r_result = t_answer->text;
    delete t_answer;
    return t_success;
}

bool ZVWebKitBrowser::EvaluateJavaScript(const char *p_script, char *&r_result)
{
    std::string t_result;
    return Evaluate(p_script, t_result) && ZVCStringClone(t_result.c_str(), r_result);
}

bool ZVWebKitBrowser::GetScrollbar(const char *p_expression)
{
    std::string t_result;
    return Evaluate(p_expression, t_result) && t_result != "hidden";
}

void SourceFinished(GObject *p_resource, GAsyncResult *p_result, gpointer p_answer)
{
    Answer *t_answer = static_cast<Answer *>(p_answer);
    gsize t_length = 0;
    guchar *t_data =
        g_webkit.webkit_web_resource_get_data_finish(Cast<WebKitWebResource>(p_resource), p_result, &t_length, nullptr);
    if (t_data != nullptr)
    {
        t_answer->text.assign(reinterpret_cast<const char *>(t_data), t_length);
        t_answer->success = true;
        g_webkit.g_free(t_data);
    }
    Deliver(t_answer);
}

bool ZVWebKitBrowser::GetHTMLText(char *&r_utf8)
{
    // An unusable answer gives no text, and the property still answers.
    r_utf8 = nullptr;
    WebKitWebResource *t_resource = g_webkit.webkit_web_view_get_main_resource(m_view);
    if (t_resource == nullptr)
        return true;
    Answer *t_answer = new (std::nothrow) Answer;
    if (t_answer == nullptr)
        return false;
    g_webkit.webkit_web_resource_get_data(t_resource, nullptr, SourceFinished, t_answer);
    if (!WaitFor(t_answer))
        return true;
    if (t_answer->success)
        ZVCStringClone(t_answer->text.c_str(), r_utf8);
    delete t_answer;
    return true;
}

void ZVWebKitBrowser::InstallHandlerScript(bool p_run_now)
{
    // Each handler the script named becomes quorvane.<name>(...) in the page; the arguments cross as one
    // array, checked against the names again on arrival.
    std::string t_names = "[";
    for (size_t i = 0; i < m_handlers.size(); i++)
        t_names += (i > 0 ? "," : "") + Quote(m_handlers[i]);
    t_names += "]";
    std::string t_source = "(function(){var h=window.webkit&&window.webkit.messageHandlers&&"
                           "window.webkit.messageHandlers.quorvane;if(!h)return;var o={};" +
                           t_names +
                           ".forEach(function(n){o[n]=function(){h.postMessage({handler:n,parameters:"
                           "Array.prototype.slice.call(arguments)});};});window.quorvane=o;})();";
    g_webkit.webkit_user_content_manager_remove_all_scripts(m_manager);
    AddFrameScript();
    WebKitUserScript *t_script =
        g_webkit.webkit_user_script_new(t_source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    g_webkit.webkit_user_content_manager_add_script(m_manager, t_script);
    g_webkit.webkit_user_script_unref(t_script);
    if (p_run_now)
    {
        std::string t_ignored;
        Evaluate((t_source + "0").c_str(), t_ignored);
    }
}

void ZVWebKitBrowser::AddFrameScript()
{
    WebKitUserScript *t_script =
        g_webkit.webkit_user_script_new_for_world(kFrameScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kFrameWorld, nullptr,
                                                  nullptr);
    g_webkit.webkit_user_content_manager_add_script(m_manager, t_script);
    g_webkit.webkit_user_script_unref(t_script);
}

void ZVWebKitBrowser::SetJavaScriptHandlers(const char *p_text)
{
    m_handler_text = p_text != nullptr ? p_text : "";
    m_handlers.clear();
    size_t t_start = 0;
    while (t_start < m_handler_text.size())
    {
        size_t t_end = m_handler_text.find('\n', t_start);
        if (t_end == std::string::npos)
            t_end = m_handler_text.size();
        m_handlers.push_back(m_handler_text.substr(t_start, t_end - t_start));
        t_start = t_end + 1;
    }
    InstallHandlerScript(true);
}

bool ZVWebKitBrowser::GetBoolProperty(ZVBrowserProperty p_property, bool &r_value)
{
    switch (p_property)
    {
    case kZVBrowserPropertyVerticalScrollbarEnabled:
        r_value = GetScrollbar("document.body.style.overflowY");
        return true;
    case kZVBrowserPropertyHorizontalScrollbarEnabled:
        r_value = GetScrollbar("document.body.style.overflowX");
        return true;
    case kZVBrowserPropertyAllowNewWindows:
        r_value = m_allow_new_windows;
        return true;
    case kZVBrowserPropertyEnableContextMenu:
        r_value = m_enable_context_menu;
        return true;
    case kZVBrowserPropertyAllowUserInteraction:
        r_value = g_webkit.gtk_widget_get_sensitive(Cast<GtkWidget>(m_view));
        return true;
    case kZVBrowserPropertyIsSecure:
    {
        GTlsCertificate *t_certificate = nullptr;
        GTlsCertificateFlags t_errors = GTlsCertificateFlags(0);
        r_value = g_webkit.webkit_web_view_get_tls_info(m_view, &t_certificate, &t_errors) && t_errors == 0;
        return true;
    }
    case kZVBrowserPropertyCanGoBack:
        r_value = g_webkit.webkit_web_view_can_go_back(m_view);
        return true;
    case kZVBrowserPropertyCanGoForward:
        r_value = g_webkit.webkit_web_view_can_go_forward(m_view);
        return true;
    default:
        return true;
    }
}

bool ZVWebKitBrowser::SetBoolProperty(ZVBrowserProperty p_property, bool p_value)
{
    switch (p_property)
    {
    case kZVBrowserPropertyVerticalScrollbarEnabled:
    case kZVBrowserPropertyHorizontalScrollbarEnabled:
    {
        std::string t_script = p_property == kZVBrowserPropertyVerticalScrollbarEnabled
                                   ? "document.body.style.overflowY"
                                   : "document.body.style.overflowX";
        t_script += p_value ? " = \"\"" : " = \"hidden\"";
        std::string t_ignored;
        return Evaluate(t_script.c_str(), t_ignored);
    }
    case kZVBrowserPropertyAllowNewWindows:
        m_allow_new_windows = p_value;
        return true;
    case kZVBrowserPropertyEnableContextMenu:
        m_enable_context_menu = p_value;
        return true;
    case kZVBrowserPropertyAllowUserInteraction:
        g_webkit.gtk_widget_set_sensitive(Cast<GtkWidget>(m_view), p_value);
        return true;
    default:
        // Is secure and the properties this browser does not serve change nothing.
        return true;
    }
}

bool ZVWebKitBrowser::GetStringProperty(ZVBrowserProperty p_property, char *&r_utf8)
{
    switch (p_property)
    {
    case kZVBrowserPropertyUrl:
    {
        const char *t_url = m_current_kind == kLoadHTMLText ? "" : g_webkit.webkit_web_view_get_uri(m_view);
        return ZVCStringClone(t_url != nullptr ? t_url : "", r_utf8);
    }
    case kZVBrowserPropertyHtmlText:
        return GetHTMLText(r_utf8);
    case kZVBrowserPropertyUserAgent:
        return ZVCStringClone(m_user_agent.c_str(), r_utf8);
    case kZVBrowserPropertyJavaScriptHandlers:
        return ZVCStringClone(m_handler_text.c_str(), r_utf8);
    default:
        return true;
    }
}

bool ZVWebKitBrowser::SetStringProperty(ZVBrowserProperty p_property, const char *p_utf8)
{
    switch (p_property)
    {
    case kZVBrowserPropertyHtmlText:
        return LoadHTMLText(p_utf8, kZVBrowserHTMLTextBaseURL);
    case kZVBrowserPropertyUserAgent:
        m_user_agent = p_utf8 != nullptr ? p_utf8 : "";
        // WebKit sends the text as the one User-Agent header of every request; none puts its own back.
        g_webkit.webkit_settings_set_user_agent(g_webkit.webkit_web_view_get_settings(m_view),
                                                m_user_agent.empty() ? nullptr : m_user_agent.c_str());
        return true;
    case kZVBrowserPropertyJavaScriptHandlers:
        SetJavaScriptHandlers(p_utf8);
        return true;
    default:
        // The url is set by loading it; the other properties are not served here.
        return true;
    }
}

void ZVWebKitBrowser::OnLoadChanged(WebKitWebView *p_view, WebKitLoadEvent p_event, gpointer p_self)
{
    ZVWebKitBrowser *t_self = static_cast<ZVWebKitBrowser *>(p_self);
    if (p_event == WEBKIT_LOAD_STARTED)
    {
        t_self->m_current_kind = t_self->m_pending_kind;
        t_self->m_pending_kind = kLoadUnknown;
        t_self->m_failed = false;
        t_self->m_unhandled = false;
        // Pages of HTML text raise no events of their own.
        if (t_self->m_current_kind == kLoadHTMLText)
            return;
        const char *t_url = g_webkit.webkit_web_view_get_uri(p_view);
        t_self->Retain();
        t_self->OnNavigationBegin(false, t_url);
        t_self->OnDocumentLoadBegin(false, t_url);
        t_self->Release();
        return;
    }
    if (p_event != WEBKIT_LOAD_FINISHED || t_self->m_current_kind == kLoadHTMLText || t_self->m_unhandled)
        return;
    // The handlers may release the browser: it stays until they are done.
    t_self->Retain();
    if (t_self->m_failed)
    {
        std::string t_url = t_self->m_failed_url, t_text = t_self->m_failed_text;
        t_self->OnDocumentLoadFailed(false, t_url.c_str(), t_text.c_str());
        t_self->OnNavigationFailed(false, t_url.c_str(), t_text.c_str());
    }
    else
    {
        std::string t_url = g_webkit.webkit_web_view_get_uri(p_view);
        t_self->OnDocumentLoadComplete(false, t_url.c_str());
        t_self->OnNavigationComplete(false, t_url.c_str());
    }
    t_self->Release();
}

gboolean ZVWebKitBrowser::OnLoadFailed(WebKitWebView *, WebKitLoadEvent, gchar *p_uri, GError *p_error,
                                       gpointer p_self)
{
    ZVWebKitBrowser *t_self = static_cast<ZVWebKitBrowser *>(p_self);
    bool t_network = p_error->domain == g_webkit.webkit_network_error_quark();
    bool t_policy = p_error->domain == g_webkit.webkit_policy_error_quark();
    // A load stopped by another (or refused here) is no failure of the page.
    if ((t_network && p_error->code == WEBKIT_NETWORK_ERROR_CANCELLED) ||
        (t_policy && p_error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
    {
        // Nor does it complete: the page stays what it was.
        t_self->m_unhandled = true;
        return TRUE;
    }
    if ((t_network && p_error->code == WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL) ||
        (t_policy && p_error->code == WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI))
    {
        t_self->m_unhandled = true;
        t_self->OnNavigationRequestUnhandled(false, p_uri);
        return TRUE;
    }
    t_self->m_failed = true;
    t_self->m_failed_url = p_uri != nullptr ? p_uri : "";
    t_self->m_failed_text = p_error->message != nullptr ? p_error->message : "";
    return TRUE;
}

gboolean ZVWebKitBrowser::OnDecidePolicy(WebKitWebView *p_view, WebKitPolicyDecision *p_decision,
                                         WebKitPolicyDecisionType p_type, gpointer p_self)
{
    ZVWebKitBrowser *t_self = static_cast<ZVWebKitBrowser *>(p_self);
    if (p_type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return FALSE;
    WebKitNavigationAction *t_action = g_webkit.webkit_navigation_policy_decision_get_navigation_action(
        Cast<WebKitNavigationPolicyDecision>(p_decision));
    const char *t_target = g_webkit.webkit_uri_request_get_uri(g_webkit.webkit_navigation_action_get_request(t_action));
    if (t_self->RefusesFile(t_target))
    {
        g_webkit.webkit_policy_decision_ignore(p_decision);
        return TRUE;
    }
    t_self->m_script_file_url.clear();
    // The script's request handler may take the navigation and decide it; otherwise WebKit goes on.
    ZVWebKitNavigationRequest *t_request = new (std::nothrow) ZVWebKitNavigationRequest(
        t_target, NavigationTypeOf(g_webkit.webkit_navigation_action_get_navigation_type(t_action)), p_decision);
    if (t_request == nullptr)
        return FALSE;
    t_self->Retain();
    bool t_taken = t_self->OnNavigationRequest(t_request);
    t_self->Release();
    bool t_decided = t_request->IsDecided();
    if (!t_taken && !t_decided)
        t_request->GiveBack();
    t_request->Release();
    return t_taken || t_decided;
}

GtkWidget *ZVWebKitBrowser::OnCreate(WebKitWebView *, WebKitNavigationAction *p_action, gpointer p_self)
{
    // No second window ever opens: an allowed pop-up's page opens in this browser, another is refused.
    ZVWebKitBrowser *t_self = static_cast<ZVWebKitBrowser *>(p_self);
    if (t_self->m_allow_new_windows)
    {
        const char *t_url = g_webkit.webkit_uri_request_get_uri(g_webkit.webkit_navigation_action_get_request(p_action));
        if (t_url != nullptr && *t_url != '\0' && !t_self->RefusesFile(t_url))
            t_self->GoToURL(t_url);
    }
    return nullptr;
}

gboolean ZVWebKitBrowser::OnAuthenticate(WebKitWebView *p_view, WebKitAuthenticationRequest *p_request,
                                         gpointer p_self)
{
    ZVWebKitBrowser *t_self = static_cast<ZVWebKitBrowser *>(p_self);
    // The scheme numbers of the credentials handler: basic 0, digest 1, ntlm 2, negotiate 3; another
    // scheme is refused.
    int32_t t_scheme;
    switch (g_webkit.webkit_authentication_request_get_scheme(p_request))
    {
    case WEBKIT_AUTHENTICATION_SCHEME_HTTP_BASIC:
        t_scheme = 0;
        break;
    case WEBKIT_AUTHENTICATION_SCHEME_HTTP_DIGEST:
        t_scheme = 1;
        break;
    case WEBKIT_AUTHENTICATION_SCHEME_NTLM:
        t_scheme = 2;
        break;
    case WEBKIT_AUTHENTICATION_SCHEME_NEGOTIATE:
        t_scheme = 3;
        break;
    default:
        g_webkit.webkit_authentication_request_cancel(p_request);
        return TRUE;
    }
    char *t_user = nullptr;
    char *t_password = nullptr;
    const char *t_url = g_webkit.webkit_web_view_get_uri(p_view);
    bool t_given = t_self->OnCredentialsRequest(g_webkit.webkit_authentication_request_is_for_proxy(p_request),
                                                t_url != nullptr ? t_url : "",
                                                g_webkit.webkit_authentication_request_get_realm(p_request),
                                                t_scheme, t_user, t_password);
    if (t_given && !ZVCStringIsEmpty(t_user) && !ZVCStringIsEmpty(t_password))
    {
        // For this challenge only: WebKit keeps the credential neither in memory nor in a keyring.
        WebKitCredential *t_credential =
            g_webkit.webkit_credential_new(t_user, t_password, WEBKIT_CREDENTIAL_PERSISTENCE_NONE);
        g_webkit.webkit_authentication_request_authenticate(p_request, t_credential);
        g_webkit.webkit_credential_free(t_credential);
    }
    else
        g_webkit.webkit_authentication_request_cancel(p_request);
    if (t_password != nullptr)
        explicit_bzero(t_password, strlen(t_password));
    ZVCStringFree(t_user);
    ZVCStringFree(t_password);
    return TRUE;
}

gboolean ZVWebKitBrowser::OnContextMenu(WebKitWebView *, WebKitContextMenu *p_menu, GdkEvent *, WebKitHitTestResult *,
                                        gpointer p_self)
{
    // Disabled, no menu shows; enabled, only what edits the page's text is offered.
    if (!static_cast<ZVWebKitBrowser *>(p_self)->m_enable_context_menu)
        return TRUE;
    TrimContextMenu(p_menu);
    return FALSE;
}

void ZVWebKitBrowser::OnProgress(GObject *, GParamSpec *, gpointer p_self)
{
    ZVWebKitBrowser *t_self = static_cast<ZVWebKitBrowser *>(p_self);
    uint32_t t_progress =
        uint32_t(std::lround(g_webkit.webkit_web_view_get_estimated_load_progress(t_self->m_view) * 100.0));
    if (t_progress > 100 || t_progress == t_self->m_progress)
        return;
    t_self->m_progress = t_progress;
    const char *t_url = g_webkit.webkit_web_view_get_uri(t_self->m_view);
    std::string t_address = t_url != nullptr ? t_url : "";
    t_self->Retain();
    t_self->OnProgressChanged(t_address.c_str(), t_progress);
    t_self->Release();
}

void ZVWebKitBrowser::OnResourceStarted(WebKitWebView *, WebKitWebResource *p_resource, WebKitURIRequest *,
                                        gpointer p_self)
{
    // A resource may outlive the view, and the view the browser: the handler goes with the view, and finds
    // the browser through the view while there is one.
    ZVWebKitBrowser *t_self = static_cast<ZVWebKitBrowser *>(p_self);
    g_webkit.g_signal_connect_object(p_resource, "failed", G_CALLBACK(OnResourceFailed), t_self->m_view,
                                     GConnectFlags(0));
}

void ZVWebKitBrowser::OnResourceFailed(WebKitWebResource *p_resource, GError *p_error, gpointer p_view)
{
    ZVWebKitBrowser *t_self =
        static_cast<ZVWebKitBrowser *>(g_webkit.g_object_get_data(static_cast<GObject *>(p_view), kBrowserKey));
    if (t_self == nullptr)
        return;
    const char *t_uri = g_webkit.webkit_web_resource_get_uri(p_resource);
    if (t_uri == nullptr || p_error == nullptr || p_error->message == nullptr)
        return;
    if (t_self->m_resource_errors.size() >= kKeptResourceErrors)
        t_self->m_resource_errors.erase(t_self->m_resource_errors.begin());
    t_self->m_resource_errors.emplace_back(t_uri, p_error->message);
}

gboolean ZVWebKitBrowser::OnDragMotion(GtkWidget *, GdkDragContext *p_context, gint, gint, guint p_time, gpointer)
{
    g_webkit.gdk_drag_status(p_context, GdkDragAction(0), p_time);
    return TRUE;
}

gboolean ZVWebKitBrowser::OnDragDrop(GtkWidget *, GdkDragContext *p_context, gint, gint, guint p_time, gpointer)
{
    g_webkit.gtk_drag_finish(p_context, FALSE, FALSE, p_time);
    return TRUE;
}

void ZVWebKitBrowser::OnScriptMessage(WebKitUserContentManager *, WebKitJavascriptResult *p_result, gpointer p_self)
{
    ZVWebKitBrowser *t_self = static_cast<ZVWebKitBrowser *>(p_self);
    JSCValue *t_message = g_webkit.webkit_javascript_result_get_js_value(p_result);
    if (t_message == nullptr || !g_webkit.jsc_value_is_object(t_message))
        return;
    JSCValue *t_name = g_webkit.jsc_value_object_get_property(t_message, "handler");
    JSCValue *t_parameters = g_webkit.jsc_value_object_get_property(t_message, "parameters");
    std::string t_handler;
    bool t_named = g_webkit.jsc_value_is_string(t_name) && TakeString(g_webkit.jsc_value_to_string(t_name), t_handler);
    bool t_known = false;
    for (const std::string &t_each : t_self->m_handlers)
        t_known = t_known || (t_named && t_each == t_handler);
    ZVBrowserListRef t_list = nullptr;
    // A call of a handler the script did not name, or with a value that does not cross, is dropped.
    if (t_known && g_webkit.jsc_value_is_array(t_parameters) && ConvertList(t_parameters, 0, t_list))
    {
        t_self->Retain();
        t_self->OnJavaScriptCall(t_handler.c_str(), t_list);
        t_self->Release();
        ZVBrowserListRelease(t_list);
    }
    g_webkit.g_object_unref(t_name);
    g_webkit.g_object_unref(t_parameters);
}

void ZVWebKitBrowser::OnFrameMessage(WebKitUserContentManager *, WebKitJavascriptResult *p_result, gpointer p_self)
{
    ZVWebKitBrowser *t_self = static_cast<ZVWebKitBrowser *>(p_self);
    JSCValue *t_message = g_webkit.webkit_javascript_result_get_js_value(p_result);
    if (t_message == nullptr || !g_webkit.jsc_value_is_object(t_message))
        return;
    JSCValue *t_event = g_webkit.jsc_value_object_get_property(t_message, "event");
    JSCValue *t_url = g_webkit.jsc_value_object_get_property(t_message, "url");
    std::string t_kind, t_address;
    if (g_webkit.jsc_value_is_string(t_event) && g_webkit.jsc_value_is_string(t_url) &&
        TakeString(g_webkit.jsc_value_to_string(t_event), t_kind) &&
        TakeString(g_webkit.jsc_value_to_string(t_url), t_address))
    {
        t_self->Retain();
        if (t_kind == "begin")
            t_self->OnDocumentLoadBegin(true, t_address.c_str());
        else if (t_kind == "complete")
            t_self->OnDocumentLoadComplete(true, t_address.c_str());
        else if (t_kind == "failed")
        {
            std::string t_error = kFrameFailedText;
            for (const auto &t_failure : t_self->m_resource_errors)
                if (t_failure.first == t_address)
                    t_error = t_failure.second;
            t_self->OnDocumentLoadFailed(true, t_address.c_str(), t_error.c_str());
        }
        t_self->Release();
    }
    g_webkit.g_object_unref(t_event);
    g_webkit.g_object_unref(t_url);
}

void SnapshotFinished(GObject *p_view, GAsyncResult *p_result, gpointer p_answer)
{
    Answer *t_answer = static_cast<Answer *>(p_answer);
    t_answer->surface = g_webkit.webkit_web_view_get_snapshot_finish(Cast<WebKitWebView>(p_view), p_result, nullptr);
    Deliver(t_answer);
}

bool ZVWebKitBrowser::Snapshot(uint32_t &r_width, uint32_t &r_height, uint32_t *&r_pixels)
{
    Answer *t_answer = new (std::nothrow) Answer;
    if (t_answer == nullptr)
        return false;
    g_webkit.webkit_web_view_get_snapshot(m_view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                                          SnapshotFinished, t_answer);
    if (!WaitFor(t_answer))
        return false;
    cairo_surface_t *t_surface = t_answer->surface;
    delete t_answer;
    if (t_surface == nullptr)
        return false;
    bool t_ok = false;
    if (g_webkit.cairo_surface_get_type(t_surface) == CAIRO_SURFACE_TYPE_IMAGE &&
        (g_webkit.cairo_image_surface_get_format(t_surface) == CAIRO_FORMAT_ARGB32 ||
         g_webkit.cairo_image_surface_get_format(t_surface) == CAIRO_FORMAT_RGB24))
    {
        g_webkit.cairo_surface_flush(t_surface);
        int t_width = g_webkit.cairo_image_surface_get_width(t_surface);
        int t_height = g_webkit.cairo_image_surface_get_height(t_surface);
        int t_stride = g_webkit.cairo_image_surface_get_stride(t_surface);
        const unsigned char *t_data = g_webkit.cairo_image_surface_get_data(t_surface);
        uint32_t *t_pixels = static_cast<uint32_t *>(malloc(size_t(t_width) * size_t(t_height) * 4 + 4));
        if (t_pixels != nullptr && t_data != nullptr)
        {
            for (int y = 0; y < t_height; y++)
                memcpy(t_pixels + size_t(y) * t_width, t_data + size_t(y) * t_stride, size_t(t_width) * 4);
            r_width = uint32_t(t_width);
            r_height = uint32_t(t_height);
            r_pixels = t_pixels;
            t_ok = true;
        }
        else
            free(t_pixels);
    }
    g_webkit.cairo_surface_destroy(t_surface);
    return t_ok;
}

// Turns WebKit's part of the main loop on every pass of the host's run loop, without blocking.
void PumpWebKit(void *)
{
    ZVFiberCallOnThreadStack(
        [](void *) {
            for (int i = 0; i < 64 && g_webkit.g_main_context_pending(nullptr); i++)
                g_webkit.g_main_context_iteration(nullptr, FALSE);
        },
        nullptr);
}

class ZVWebKitBrowserFactory : public ZVBrowserFactory
{
  public:
    ~ZVWebKitBrowserFactory() override
    {
        ZVBrowserLibraryRemoveRunloopAction(PumpWebKit, nullptr);
        if (engine_loop)
            ZVEngineBrowserLibraryTeardownRunloop();
    }
    // Whether the engine's run loop turns the library's (it has none before its screen exists, and a
    // program of the tests none at all: waits then turn WebKit's loop themselves).
    bool engine_loop = false;

    bool CreateBrowser(void *, void *p_parent_view, ZVBrowserRef &r_browser) override
    {
        // Only headless browsers are made here: showing one inside a stack's window needs the widget
        // layer, which is not built.
        if (p_parent_view != nullptr)
            return false;
        ZVWebKitBrowser *t_browser = new (std::nothrow) ZVWebKitBrowser;
        if (t_browser == nullptr)
            return false;
        if (!t_browser->Create())
        {
            t_browser->Release();
            return false;
        }
        r_browser = t_browser;
        return true;
    }
};

} // namespace

bool ZVWebKitBrowserFactoryStart(ZVBrowserFactoryRef &r_factory)
{
    if (!ZVBrowserOpenWebKit())
        return false;
    ZVWebKitBrowserFactory *t_factory = new (std::nothrow) ZVWebKitBrowserFactory;
    if (t_factory == nullptr || !ZVBrowserLibraryAddRunloopAction(PumpWebKit, nullptr))
    {
        delete t_factory;
        return false;
    }
    t_factory->engine_loop = ZVEngineBrowserLibrarySetupRunloop();
    r_factory = t_factory;
    return true;
}

extern "C" bool ZVBrowserSnapshot(ZVBrowserRef p_browser, uint32_t &r_width, uint32_t &r_height, uint32_t *&r_pixels)
{
    // Every browser of this library is a WebKit one.
    return p_browser != nullptr &&
           static_cast<ZVWebKitBrowser *>(p_browser)->Snapshot(r_width, r_height, r_pixels);
}
