// The browser library's interface: one embedded web browser behind exported functions with unmangled
// names, so that externals and modules reach it by name and never see the web engine underneath. Every
// object handed across starts with its virtual table and a reference count that is 1 after creation; every
// function accepts a null object and then answers false. Strings handed out are the caller's, freed with
// ZVCStringFree; strings and lists given to callbacks are valid for the call only.
#pragma once

#include <cstddef>
#include <cstdint>

// Defines the contract between clients, which use exported functions and callbacks, and the
// implementations that embed a real web engine. An implementation derives from the browser,
// request and factory classes; clients get a factory, have it create a browser, and then work
// through opaque pointers. Calls go down through the pure virtual methods, and events come back up
// through the On… methods to the stored handlers. Lifetimes follow one shared reference count, in
// which a stored handler is held by its browser. Further hooks let the host supply waiting, its
// run loop and memory.
struct ZVBrowserRect
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Keys for the typed property getters and setters. The enumeration doesn't tie a key to a type:
// the caller picks the boolean, string or integer function, and the implementation answers false
// for a pair it does not support. The fixed underlying type and written-out values keep the
// numbers the same for clients built separately, so add new keys at the end and don't renumber.
enum ZVBrowserProperty : int32_t
{
    kZVBrowserPropertyVerticalScrollbarEnabled = 0,
    kZVBrowserPropertyHorizontalScrollbarEnabled = 1,
    kZVBrowserPropertyAllowNewWindows = 2,
    kZVBrowserPropertyEnableContextMenu = 3,
    kZVBrowserPropertyAllowUserInteraction = 4,
    kZVBrowserPropertyIsSecure = 5,
    kZVBrowserPropertyUrl = 6,
    kZVBrowserPropertyHtmlText = 7,
    kZVBrowserPropertyUserAgent = 8,
    kZVBrowserPropertyJavaScriptHandlers = 9,
    kZVBrowserPropertyiOSDelayRequests = 10,
    kZVBrowserPropertyiOSAllowsInlineMediaPlayback = 11,
    kZVBrowserPropertyiOSMediaPlaybackRequiresUserAction = 12,
    kZVBrowserPropertyiOSAutoFit = 13,
    kZVBrowserPropertyCanGoForward = 14,
    kZVBrowserPropertyCanGoBack = 15,
    kZVBrowserPropertyDataDetectorTypes = 16,
    kZVBrowserPropertyScrollEnabled = 17,
    kZVBrowserPropertyScrollCanBounce = 18,
};

// Tags for the kinds of value a list or dictionary can hold; lists and dictionaries are themselves
// values, so they can nest.
enum ZVBrowserValueType : int32_t
{
    kZVBrowserValueTypeNone = 0,
    kZVBrowserValueTypeBoolean = 1,
    kZVBrowserValueTypeInteger = 2,
    kZVBrowserValueTypeDouble = 3,
    kZVBrowserValueTypeUTF8String = 4,
    kZVBrowserValueTypeList = 5,
    kZVBrowserValueTypeDictionary = 6,
};

// What led to a navigation. It is set when the request is constructed and does not change
// afterwards.
enum ZVBrowserNavigationType : int32_t
{
    kZVBrowserNavigationTypeFollowLink = 0,
    kZVBrowserNavigationTypeSubmitForm = 1,
    kZVBrowserNavigationTypeBackForward = 2,
    kZVBrowserNavigationTypeReload = 3,
    kZVBrowserNavigationTypeResubmitForm = 4,
    kZVBrowserNavigationTypeOther = 5,
};

// Tells the two event families apart, as both reach a client through one navigation callback.
enum ZVBrowserNavigationEventType : int32_t
{
    kZVBrowserNavigationEventTypeNavigate = 0,
    kZVBrowserNavigationEventTypeDocumentLoad = 1,
};

// The stage of an event, read together with its type: navigate with failed comes from
// OnNavigationFailed, document load with failed from OnDocumentLoadFailed. Unhandled is raised by
// this library's browser class for navigate only.
enum ZVBrowserNavigationState : int32_t
{
    kZVBrowserNavigationStateBegin = 0,
    kZVBrowserNavigationStateComplete = 1,
    kZVBrowserNavigationStateFailed = 2,
    kZVBrowserNavigationStateUnhandled = 3,
};

// Base of the objects handed across the library's boundary. Whoever creates one owns the first
// reference and ends it with Release, not with delete. The count is a plain integer, so calls from
// several threads need ordering by the caller.
class ZVBrowserRefCounted
{
  public:
    ZVBrowserRefCounted() = default;
    // A copy would take over the count and the raw pointers of a derived object; two requests
    // sharing one URL pointer, for instance, would both free it.
    ZVBrowserRefCounted(const ZVBrowserRefCounted &) = delete;
    ZVBrowserRefCounted &operator=(const ZVBrowserRefCounted &) = delete;
    // Virtual so that deleting through this base runs the derived destructor, which is where
    // requests free their URL and browsers drop their handlers.
    virtual ~ZVBrowserRefCounted() = default;
    // Release ends an object through this method, so a derived class can replace the way it is
    // disposed of. It is also part of the virtual table that clients share, so the order of the
    // virtual methods has to stay stable.
    virtual void Destroy() { delete this; }

    void Retain() { m_references += 1; }
    // A count of 1 or less destroys: a release too many never leaves a live object behind a freed one.
    void Release()
    {
        // The last release destroys without counting down: from 2 the count goes to 1, and the
        // next call destroys while it still reads 1. Nothing may touch the object after Destroy,
        // which is why the subtraction is in the other branch.
        if (m_references <= 1)
            Destroy();
        else
            m_references -= 1;
    }
    int32_t GetReferenceCount() const { return m_references; }

  private:
    // Starts at 1 for the creator, so a new object needs no Retain of its own; an extra one would
    // keep it from ever being destroyed.
    int32_t m_references = 1;
};

class ZVBrowser;
class ZVBrowserList;
class ZVBrowserDictionary;
class ZVBrowserNavigationRequest;

// These are plain pointers: copying one does not retain the object. Code that keeps one beyond a
// callback has to call the matching Retain function.
typedef ZVBrowser *ZVBrowserRef;
typedef ZVBrowserList *ZVBrowserListRef;
typedef ZVBrowserDictionary *ZVBrowserDictionaryRef;
typedef ZVBrowserNavigationRequest *ZVBrowserNavigationRequestRef;

// The context given at installation comes first in every callback. The result of this one goes
// back unchanged to the implementation that raised the request.
typedef bool (*ZVBrowserNavigationRequestCallback)(void *p_context, ZVBrowserRef p_browser,
                                                   ZVBrowserNavigationRequestRef p_request);
// Receives all seven navigation events. The error is null except when the state is failed.
typedef void (*ZVBrowserNavigationCallback)(void *p_context, ZVBrowserRef p_browser,
                                            ZVBrowserNavigationEventType p_type, ZVBrowserNavigationState p_state,
                                            bool p_frame, const char *p_url, const char *p_error);
typedef void (*ZVBrowserJavaScriptCallback)(void *p_context, ZVBrowserRef p_browser, const char *p_handler,
                                            ZVBrowserListRef p_parameters);
typedef void (*ZVBrowserProgressCallback)(void *p_context, ZVBrowserRef p_browser, const char *p_url,
                                          uint32_t p_progress);
// Asked when a page wants credentials (an HTTP authentication challenge): true with a user name and a
// password (the caller's, freed with ZVCStringFree) continues the challenge; the browser keeps neither.
typedef bool (*ZVBrowserCredentialsCallback)(void *p_context, ZVBrowserRef p_browser, bool p_proxy,
                                             const char *p_url, const char *p_realm, int32_t p_scheme,
                                             char **r_user, char **r_password);

// One pending navigation, for the client to inspect and decide on. This class holds the
// description; an implementation supplies Continue and Cancel, since only it can resume or drop
// the engine's navigation. Being counted, a request can be retained by a client that wants to
// decide after its callback has returned.
class ZVBrowserNavigationRequest : public ZVBrowserRefCounted
{
  public:
    ZVBrowserNavigationRequest(const char *p_url, bool p_frame, ZVBrowserNavigationType p_type);
    ~ZVBrowserNavigationRequest() override;
    // The pointer belongs to the request and is good only as long as the request lives; the
    // exported getter gives out a copy instead.
    virtual const char *GetURL() { return m_url; }
    virtual bool IsFrame() { return m_frame; }
    virtual ZVBrowserNavigationType GetNavigationType() { return m_type; }
    virtual bool Continue() = 0;
    virtual bool Cancel() = 0;

  private:
    // Owned: cloned in the constructor and freed in the destructor.
    char *m_url = nullptr;
    bool m_frame;
    ZVBrowserNavigationType m_type;
};

// One class per callback kind; the JavaScript and progress handlers share one (two arguments after the
// browser), the navigation handler turns the seven navigation events into one call with type and state.
class ZVBrowserNavigationRequestHandler : public ZVBrowserRefCounted
{
  public:
    ZVBrowserNavigationRequestHandler(ZVBrowserNavigationRequestCallback p_callback, void *p_context)
        : m_callback(p_callback), m_context(p_context)
    {
    }
    // Calls without testing the callback, so a handler must not be built with null. The exported
    // setters keep this rule by treating a null callback as removal.
    bool Call(ZVBrowserRef p_browser, ZVBrowserNavigationRequestRef p_request)
    {
        return m_callback(m_context, p_browser, p_request);
    }

  private:
    ZVBrowserNavigationRequestCallback m_callback;
    // Borrowed from the client and never freed here. It must stay usable until the handler is
    // replaced or removed and any call in progress has returned.
    void *m_context;
};

class ZVBrowserNavigationHandler : public ZVBrowserRefCounted
{
  public:
    ZVBrowserNavigationHandler(ZVBrowserNavigationCallback p_callback, void *p_context)
        : m_callback(p_callback), m_context(p_context)
    {
    }
    // Adds nothing but the context in front. Keeping the handler alive during the call is the
    // business of the browser, which retains it around this.
    void Call(ZVBrowserRef p_browser, ZVBrowserNavigationEventType p_type, ZVBrowserNavigationState p_state,
              bool p_frame, const char *p_url, const char *p_error)
    {
        m_callback(m_context, p_browser, p_type, p_state, p_frame, p_url, p_error);
    }

  private:
    ZVBrowserNavigationCallback m_callback;
    void *m_context;
};

// Callback has to accept the context, the browser, a First and a Second, in that order. For
// progress that makes the context, the browser, a URL and a uint32_t.
template <typename Callback, typename First, typename Second>
class ZVBrowserTwoArgumentHandler : public ZVBrowserRefCounted
{
  public:
    ZVBrowserTwoArgumentHandler(Callback p_callback, void *p_context) : m_callback(p_callback), m_context(p_context)
    {
    }
    void Call(ZVBrowserRef p_browser, First p_first, Second p_second)
    {
        m_callback(m_context, p_browser, p_first, p_second);
    }

  private:
    Callback m_callback;
    void *m_context;
};
// The two instantiations are separate types, so the compiler rejects a progress handler passed to
// the JavaScript setter and the reverse.
typedef ZVBrowserTwoArgumentHandler<ZVBrowserJavaScriptCallback, const char *, ZVBrowserListRef>
    ZVBrowserJavaScriptHandler;
typedef ZVBrowserTwoArgumentHandler<ZVBrowserProgressCallback, const char *, uint32_t> ZVBrowserProgressHandler;

// Base class of an embedded browser. It keeps the client's handlers and delivers events to them;
// the derived class does the actual work in the pure virtual methods and calls the On… methods
// when its web engine reports something. A derived class need not know whether a handler is set,
// because events without one end here.
class ZVBrowser : public ZVBrowserRefCounted
{
  public:
    ~ZVBrowser() override;

    // The four handler setters take a reference of their own and release the handler they replace;
    // null removes it. The caller keeps its reference and has to release it.
    void SetNavigationRequestHandler(ZVBrowserNavigationRequestHandler *p_handler);
    void SetNavigationHandler(ZVBrowserNavigationHandler *p_handler);
    void SetJavaScriptHandler(ZVBrowserJavaScriptHandler *p_handler);
    void SetProgressHandler(ZVBrowserProgressHandler *p_handler);
    // Takes a bare callback and context, so there is no handler object that could be retained over
    // a call.
    void SetCredentialsHandler(ZVBrowserCredentialsCallback p_callback, void *p_context);

    // From here to EvaluateJavaScript is the part an implementation must supply. The exported
    // functions call these methods after their null check, and pass the bool results on unchanged.
    virtual void *GetNativeLayer() = 0;
    virtual bool GetRect(ZVBrowserRect &r_rect) = 0;
    virtual bool SetRect(const ZVBrowserRect &p_rect) = 0;
    virtual bool GetBoolProperty(ZVBrowserProperty p_property, bool &r_value) = 0;
    virtual bool SetBoolProperty(ZVBrowserProperty p_property, bool p_value) = 0;
    // On success the implementation hands over a string the caller will free with ZVCStringFree,
    // so it must not return a pointer it keeps itself.
    virtual bool GetStringProperty(ZVBrowserProperty p_property, char *&r_utf8) = 0;
    virtual bool SetStringProperty(ZVBrowserProperty p_property, const char *p_utf8) = 0;
    virtual bool GetIntegerProperty(ZVBrowserProperty p_property, int32_t &r_value) = 0;
    virtual bool SetIntegerProperty(ZVBrowserProperty p_property, int32_t p_value) = 0;
    virtual bool GoBack() = 0;
    virtual bool GoForward() = 0;
    virtual bool GoToURL(const char *p_url) = 0;
    virtual bool LoadHTMLText(const char *p_html, const char *p_base_url) = 0;
    virtual bool StopLoading() = 0;
    virtual bool Reload() = 0;
    virtual bool EvaluateJavaScript(const char *p_script, char *&r_result) = 0;

    // The events an implementation raises; each goes to the stored handler, or nowhere without one.
    virtual bool OnNavigationRequest(ZVBrowserNavigationRequestRef p_request);
    // Virtual, so a derived class can step in before the client hears of an event; an override
    // that doesn't call the base version keeps the event from the handler.
    virtual void OnNavigationBegin(bool p_frame, const char *p_url);
    virtual void OnNavigationComplete(bool p_frame, const char *p_url);
    virtual void OnNavigationFailed(bool p_frame, const char *p_url, const char *p_error);
    virtual void OnDocumentLoadBegin(bool p_frame, const char *p_url);
    virtual void OnDocumentLoadComplete(bool p_frame, const char *p_url);
    virtual void OnDocumentLoadFailed(bool p_frame, const char *p_url, const char *p_error);
    virtual void OnNavigationRequestUnhandled(bool p_frame, const char *p_url);
    virtual void OnJavaScriptCall(const char *p_handler, ZVBrowserListRef p_parameters);
    virtual void OnProgressChanged(const char *p_url, uint32_t p_progress);
    // Without a credentials handler a challenge is refused.
    bool OnCredentialsRequest(bool p_proxy, const char *p_url, const char *p_realm, int32_t p_scheme,
                              char *&r_user, char *&r_password);

  private:
    // Turns the seven navigation events into one handler call and keeps the handler alive during
    // it.
    void Navigation(ZVBrowserNavigationEventType p_type, ZVBrowserNavigationState p_state, bool p_frame,
                    const char *p_url, const char *p_error);

    // Each of the four pointers owns one reference, or is null when no handler is set. They should
    // change only through the setters, which keep the counts right.
    ZVBrowserNavigationRequestHandler *m_navigation_request_handler = nullptr;
    ZVBrowserNavigationHandler *m_navigation_handler = nullptr;
    ZVBrowserJavaScriptHandler *m_javascript_handler = nullptr;
    ZVBrowserProgressHandler *m_progress_handler = nullptr;
    // Callback and context are set together, and the context is null whenever the callback is.
    ZVBrowserCredentialsCallback m_credentials_callback = nullptr;
    void *m_credentials_context = nullptr;
};

// Creates browsers for one kind of web engine, so that clients choose an engine by factory and not
// by class.
class ZVBrowserFactory : public ZVBrowserRefCounted
{
  public:
    // The result comes back through r_browser, with its creation reference passing to the caller,
    // who ends it with ZVBrowserRelease. Display and parent view are untyped so that this header
    // needs no window system types.
    virtual bool CreateBrowser(void *p_display, void *p_parent_view, ZVBrowserRef &r_browser) = 0;
};
typedef ZVBrowserFactory *ZVBrowserFactoryRef;

typedef bool (*ZVBrowserWaitFunction)();
typedef void (*ZVBrowserBreakWaitFunction)();
typedef void (*ZVBrowserRunloopCallback)(void *p_context);
// The hooks report success in their result and give the memory through r_pointer, so a failure is
// not read from the pointer.
typedef bool (*ZVBrowserAllocateFunction)(size_t p_size, void *&r_pointer);
typedef bool (*ZVBrowserReallocateFunction)(void *p_pointer, size_t p_new_size, void *&r_pointer);
typedef void (*ZVBrowserFreeFunction)(void *p_pointer);

extern "C" {

bool ZVBrowserLibraryInitialize();
void ZVBrowserLibraryFinalize();
void ZVBrowserLibrarySetWaitFunction(ZVBrowserWaitFunction p_wait);
void ZVBrowserLibrarySetBreakWaitFunction(ZVBrowserBreakWaitFunction p_break_wait);
// Callback and context belong together: the host has to pass this context each time it calls the
// callback.
bool ZVBrowserLibraryGetRunloopCallback(ZVBrowserRunloopCallback &r_callback, void *&r_context);
void ZVBrowserLibrarySetAllocator(ZVBrowserAllocateFunction p_allocate);
void ZVBrowserLibrarySetDeallocator(ZVBrowserFreeFunction p_free);
void ZVBrowserLibrarySetReallocator(ZVBrowserReallocateFunction p_reallocate);

// The factory is chosen by a text identifier; the result tells whether r_factory was set.
bool ZVBrowserFactoryGet(const char *p_factory_id, ZVBrowserFactoryRef &r_factory);
bool ZVBrowserFactoryCreateBrowser(ZVBrowserFactoryRef p_factory, void *p_display, void *p_parent_view,
                                   ZVBrowserRef &r_browser);

// Returns the same pointer it was given, so the result is not a second object but the same one
// with one more reference.
ZVBrowserRef ZVBrowserRetain(ZVBrowserRef p_browser);
void ZVBrowserRelease(ZVBrowserRef p_browser);
void *ZVBrowserGetNativeLayer(ZVBrowserRef p_browser);
bool ZVBrowserGetRect(ZVBrowserRef p_browser, ZVBrowserRect &r_rect);
bool ZVBrowserSetRect(ZVBrowserRef p_browser, const ZVBrowserRect &p_rect);
bool ZVBrowserGetBoolProperty(ZVBrowserRef p_browser, ZVBrowserProperty p_property, bool &r_value);
bool ZVBrowserSetBoolProperty(ZVBrowserRef p_browser, ZVBrowserProperty p_property, bool p_value);
bool ZVBrowserGetStringProperty(ZVBrowserRef p_browser, ZVBrowserProperty p_property, char *&r_utf8);
bool ZVBrowserSetStringProperty(ZVBrowserRef p_browser, ZVBrowserProperty p_property, const char *p_utf8);
bool ZVBrowserGetIntegerProperty(ZVBrowserRef p_browser, ZVBrowserProperty p_property, int32_t &r_value);
bool ZVBrowserSetIntegerProperty(ZVBrowserRef p_browser, ZVBrowserProperty p_property, int32_t p_value);
bool ZVBrowserGoBack(ZVBrowserRef p_browser);
bool ZVBrowserGoForward(ZVBrowserRef p_browser);
bool ZVBrowserGoToURL(ZVBrowserRef p_browser, const char *p_url);
bool ZVBrowserLoadHTMLText(ZVBrowserRef p_browser, const char *p_html, const char *p_base_url);
bool ZVBrowserStopLoading(ZVBrowserRef p_browser);
bool ZVBrowserReload(ZVBrowserRef p_browser);
// Also answers false for a null script, without reaching the implementation.
bool ZVBrowserEvaluateJavaScript(ZVBrowserRef p_browser, const char *p_script, char *&r_result);

// For each of the handler setters a null callback removes the current handler and answers true.
// Otherwise a new one takes its place, and if that can't be allocated the answer is false and the
// old one stays.
bool ZVBrowserSetNavigationRequestHandler(ZVBrowserRef p_browser, ZVBrowserNavigationRequestCallback p_callback,
                                          void *p_context);
bool ZVBrowserSetNavigationHandler(ZVBrowserRef p_browser, ZVBrowserNavigationCallback p_callback, void *p_context);
bool ZVBrowserSetJavaScriptHandler(ZVBrowserRef p_browser, ZVBrowserJavaScriptCallback p_callback, void *p_context);
bool ZVBrowserSetProgressHandler(ZVBrowserRef p_browser, ZVBrowserProgressCallback p_callback, void *p_context);
bool ZVBrowserSetCredentialsHandler(ZVBrowserRef p_browser, ZVBrowserCredentialsCallback p_callback,
                                    void *p_context);

ZVBrowserNavigationRequestRef ZVBrowserNavigationRequestRetain(ZVBrowserNavigationRequestRef p_request);
void ZVBrowserNavigationRequestRelease(ZVBrowserNavigationRequestRef p_request);
bool ZVBrowserNavigationRequestGetURL(ZVBrowserNavigationRequestRef p_request, char *&r_url);
bool ZVBrowserNavigationRequestGetNavigationType(ZVBrowserNavigationRequestRef p_request,
                                                 ZVBrowserNavigationType &r_type);
bool ZVBrowserNavigationRequestIsFrame(ZVBrowserNavigationRequestRef p_request, bool &r_frame);
bool ZVBrowserNavigationRequestContinue(ZVBrowserNavigationRequestRef p_request);
bool ZVBrowserNavigationRequestCancel(ZVBrowserNavigationRequestRef p_request);

// The engine's run loop drives the library's: the first setup installs the engine's wait and break-wait
// and registers the library's run-loop callback as an engine run-loop action; each caller tears down once.
bool ZVEngineBrowserLibrarySetupRunloop();
// Calls have to balance with the setup calls, since several callers can share the one
// registration.
void ZVEngineBrowserLibraryTeardownRunloop();
}

// The library's own wait and break-wait (used while an implementation waits for the web engine): the
// installed functions, or true at once and nothing without them.
bool ZVBrowserLibraryWait();
void ZVBrowserLibraryBreakWait();
// Run-loop actions of implementations that need the host's loop to drive them.
bool ZVBrowserLibraryAddRunloopAction(ZVBrowserRunloopCallback p_callback, void *p_context);
// An action is named by callback and context together, so pass the same pair that was added.
void ZVBrowserLibraryRemoveRunloopAction(ZVBrowserRunloopCallback p_callback, void *p_context);
// The memory hooks, for the element and key arrays of lists and dictionaries.
bool ZVBrowserMemoryAllocate(size_t p_size, void *&r_pointer);
bool ZVBrowserMemoryReallocate(void *p_pointer, size_t p_new_size, void *&r_pointer);
// Memory from the two functions above goes back through here and not through free, since the host
// may have installed its own allocator.
void ZVBrowserMemoryFree(void *p_pointer);
