// The browser class's handlers and events, navigation requests, and the exported browser functions.
#include "browser/browser.h"

#include <new>

#include "engine/objects/legacy_helpers.h"

// Connects browser implementations to client callbacks, and exported C functions to browser
// objects. A client's callback is wrapped in a counted handler by InstallHandler and stored
// through a browser setter; an implementation later raises an On… event, which looks up the stored
// handler and calls it with the client's context. Credentials take the same route without a
// handler object, as a plain callback and context. In the other direction the exported functions
// check their object for null and forward to its methods. Handler lifetime rests on Replace, which
// the four handler setters and the browser's destructor share.
ZVBrowserNavigationRequest::ZVBrowserNavigationRequest(const char *p_url, bool p_frame, ZVBrowserNavigationType p_type)
    : m_frame(p_frame), m_type(p_type)
{
    ZVCStringClone(p_url, m_url);
}

ZVBrowserNavigationRequest::~ZVBrowserNavigationRequest()
{
    ZVCStringFree(m_url);
}

namespace
{

// Puts a handler in a slot that owns one reference to its content. The slot gains its own
// reference, so the caller still has to release the one it holds. Null empties the slot.
template <typename Handler> void Replace(Handler *&x_slot, Handler *p_handler)
{
    // Retaining comes before the old handler's release because both may be the same object. With a
    // count of 1, setting it again goes 1, 2, 1; the other order would destroy it and then store
    // the dead pointer.
    if (p_handler != nullptr)
        p_handler->Retain();
    Handler *t_old = x_slot;
    // The slot changes before the release, so whatever runs while the old handler is destroyed
    // finds the new one in place.
    x_slot = p_handler;
    if (t_old != nullptr)
        t_old->Release();
}

} // namespace

// Gives up the browser's reference to each handler. A handler that someone else has retained
// outlives the browser; the contexts belong to the clients and are not freed here.
ZVBrowser::~ZVBrowser()
{
    // The casts are needed because Replace deduces Handler from both arguments, and a bare nullptr
    // has no handler type to deduce.
    Replace(m_navigation_request_handler, static_cast<ZVBrowserNavigationRequestHandler *>(nullptr));
    Replace(m_navigation_handler, static_cast<ZVBrowserNavigationHandler *>(nullptr));
    Replace(m_javascript_handler, static_cast<ZVBrowserJavaScriptHandler *>(nullptr));
    Replace(m_progress_handler, static_cast<ZVBrowserProgressHandler *>(nullptr));
}

void ZVBrowser::SetNavigationRequestHandler(ZVBrowserNavigationRequestHandler *p_handler)
{
    Replace(m_navigation_request_handler, p_handler);
}

void ZVBrowser::SetNavigationHandler(ZVBrowserNavigationHandler *p_handler)
{
    Replace(m_navigation_handler, p_handler);
}

void ZVBrowser::SetJavaScriptHandler(ZVBrowserJavaScriptHandler *p_handler)
{
    Replace(m_javascript_handler, p_handler);
}

void ZVBrowser::SetProgressHandler(ZVBrowserProgressHandler *p_handler)
{
    Replace(m_progress_handler, p_handler);
}

// Callback and context are stored as they come, with no counting, so the client must keep the
// context usable until it sets another handler or the browser goes.
void ZVBrowser::SetCredentialsHandler(ZVBrowserCredentialsCallback p_callback, void *p_context)
{
    m_credentials_callback = p_callback;
    // Removing the callback also drops the context, so that no pointer to client data stays
    // behind.
    m_credentials_context = p_callback != nullptr ? p_context : nullptr;
}

// Returns the callback's own answer, or false when no handler is set, so an implementation can't
// tell a missing handler from one that answered false.
bool ZVBrowser::OnNavigationRequest(ZVBrowserNavigationRequestRef p_request)
{
    return m_navigation_request_handler != nullptr && m_navigation_request_handler->Call(this, p_request);
}

// The one way out for all seven navigation events: the public methods differ only in the type,
// state and error they pass here.
void ZVBrowser::Navigation(ZVBrowserNavigationEventType p_type, ZVBrowserNavigationState p_state, bool p_frame,
                           const char *p_url, const char *p_error)
{
    if (m_navigation_handler == nullptr)
        return;
    // The handler may replace itself during the call.
    ZVBrowserNavigationHandler *t_handler = m_navigation_handler;
    // The extra reference keeps the handler alive while its callback runs. If the callback
    // installs another handler, Replace takes the count from 2 to 1, and the release after the
    // call destroys the old one; without it the object would go while its Call was still running.
    t_handler->Retain();
    t_handler->Call(this, p_type, p_state, p_frame, p_url, p_error);
    t_handler->Release();
}

void ZVBrowser::OnNavigationBegin(bool p_frame, const char *p_url)
{
    Navigation(kZVBrowserNavigationEventTypeNavigate, kZVBrowserNavigationStateBegin, p_frame, p_url, nullptr);
}

void ZVBrowser::OnNavigationComplete(bool p_frame, const char *p_url)
{
    Navigation(kZVBrowserNavigationEventTypeNavigate, kZVBrowserNavigationStateComplete, p_frame, p_url, nullptr);
}

// A failure is the one state that carries an error text; the other events pass null for it.
void ZVBrowser::OnNavigationFailed(bool p_frame, const char *p_url, const char *p_error)
{
    Navigation(kZVBrowserNavigationEventTypeNavigate, kZVBrowserNavigationStateFailed, p_frame, p_url, p_error);
}

// Document loads use the same three states as navigations, so a client has to look at the event
// type to tell the two apart.
void ZVBrowser::OnDocumentLoadBegin(bool p_frame, const char *p_url)
{
    Navigation(kZVBrowserNavigationEventTypeDocumentLoad, kZVBrowserNavigationStateBegin, p_frame, p_url, nullptr);
}

void ZVBrowser::OnDocumentLoadComplete(bool p_frame, const char *p_url)
{
    Navigation(kZVBrowserNavigationEventTypeDocumentLoad, kZVBrowserNavigationStateComplete, p_frame, p_url, nullptr);
}

void ZVBrowser::OnDocumentLoadFailed(bool p_frame, const char *p_url, const char *p_error)
{
    Navigation(kZVBrowserNavigationEventTypeDocumentLoad, kZVBrowserNavigationStateFailed, p_frame, p_url, p_error);
}

// Unhandled is reported under the navigate type; there is no document load counterpart.
void ZVBrowser::OnNavigationRequestUnhandled(bool p_frame, const char *p_url)
{
    Navigation(kZVBrowserNavigationEventTypeNavigate, kZVBrowserNavigationStateUnhandled, p_frame, p_url, nullptr);
}

void ZVBrowser::OnJavaScriptCall(const char *p_handler, ZVBrowserListRef p_parameters)
{
    if (m_javascript_handler == nullptr)
        return;
    // Held over the call for the same reason as in Navigation: the script callback may set or
    // remove the JavaScript handler.
    ZVBrowserJavaScriptHandler *t_handler = m_javascript_handler;
    t_handler->Retain();
    t_handler->Call(this, p_handler, p_parameters);
    t_handler->Release();
}

void ZVBrowser::OnProgressChanged(const char *p_url, uint32_t p_progress)
{
    if (m_progress_handler != nullptr)
        m_progress_handler->Call(this, p_url, p_progress);
}

// Passes the challenge to the client and returns its answer unchanged. The strings are not checked
// here, so a true answer does not itself prove that both were filled in.
bool ZVBrowser::OnCredentialsRequest(bool p_proxy, const char *p_url, const char *p_realm, int32_t p_scheme,
                                     char *&r_user, char *&r_password)
{
    // Both results are cleared before the first return, so a refusal for lack of a callback leaves
    // null pointers and not the caller's old values.
    r_user = nullptr;
    r_password = nullptr;
    if (m_credentials_callback == nullptr)
        return false;
    // The addresses of the references are those of the caller's own pointers, so the callback
    // writes its strings straight to them with no copy between.
    return m_credentials_callback(m_credentials_context, this, p_proxy, p_url, p_realm, p_scheme, &r_user,
                                  &r_password);
}

namespace
{

// Shared by the four counted handler kinds: p_set selects the browser's setter, and Handler the
// class that wraps the callback. False means a null browser or no memory, and in both cases the
// handlers stay as they were.
template <typename Handler, typename Callback>
bool InstallHandler(ZVBrowserRef p_browser, Callback p_callback, void *p_context,
                    void (ZVBrowser::*p_set)(Handler *))
{
    if (p_browser == nullptr)
        return false;
    // A null callback means removal and counts as success. No handler is ever built around it
    // here, which matters because the handlers call their callback without a test.
    if (p_callback == nullptr)
    {
        (p_browser->*p_set)(nullptr);
        return true;
    }
    // The nothrow form turns lack of memory into a false result, so no exception from this
    // allocation leaves the exported functions.
    Handler *t_handler = new (std::nothrow) Handler(p_callback, p_context);
    if (t_handler == nullptr)
        return false;
    (p_browser->*p_set)(t_handler);
    // Drops the creation reference: the count is 1 from new, 2 after the setter, and 1 here, owned
    // by the browser alone. Replacing the handler or destroying the browser then frees it.
    t_handler->Release();
    return true;
}

} // namespace

extern "C" {

// Hands back its argument, null included, so a caller can retain and store in one expression.
ZVBrowserRef ZVBrowserRetain(ZVBrowserRef p_browser)
{
    if (p_browser != nullptr)
        p_browser->Retain();
    return p_browser;
}

void ZVBrowserRelease(ZVBrowserRef p_browser)
{
    if (p_browser != nullptr)
        p_browser->Release();
}

void *ZVBrowserGetNativeLayer(ZVBrowserRef p_browser)
{
    return p_browser != nullptr ? p_browser->GetNativeLayer() : nullptr;
}

// A null browser ends the test before the virtual call, so r_rect keeps what the caller had in it;
// the property getters below treat their results the same way.
bool ZVBrowserGetRect(ZVBrowserRef p_browser, ZVBrowserRect &r_rect)
{
    return p_browser != nullptr && p_browser->GetRect(r_rect);
}

bool ZVBrowserSetRect(ZVBrowserRef p_browser, const ZVBrowserRect &p_rect)
{
    return p_browser != nullptr && p_browser->SetRect(p_rect);
}

bool ZVBrowserGetBoolProperty(ZVBrowserRef p_browser, ZVBrowserProperty p_property, bool &r_value)
{
    return p_browser != nullptr && p_browser->GetBoolProperty(p_property, r_value);
}

bool ZVBrowserSetBoolProperty(ZVBrowserRef p_browser, ZVBrowserProperty p_property, bool p_value)
{
    return p_browser != nullptr && p_browser->SetBoolProperty(p_property, p_value);
}

bool ZVBrowserGetStringProperty(ZVBrowserRef p_browser, ZVBrowserProperty p_property, char *&r_utf8)
{
    return p_browser != nullptr && p_browser->GetStringProperty(p_property, r_utf8);
}

bool ZVBrowserSetStringProperty(ZVBrowserRef p_browser, ZVBrowserProperty p_property, const char *p_utf8)
{
    return p_browser != nullptr && p_browser->SetStringProperty(p_property, p_utf8);
}

bool ZVBrowserGetIntegerProperty(ZVBrowserRef p_browser, ZVBrowserProperty p_property, int32_t &r_value)
{
    return p_browser != nullptr && p_browser->GetIntegerProperty(p_property, r_value);
}

bool ZVBrowserSetIntegerProperty(ZVBrowserRef p_browser, ZVBrowserProperty p_property, int32_t p_value)
{
    return p_browser != nullptr && p_browser->SetIntegerProperty(p_property, p_value);
}

bool ZVBrowserGoBack(ZVBrowserRef p_browser)
{
    return p_browser != nullptr && p_browser->GoBack();
}

bool ZVBrowserGoForward(ZVBrowserRef p_browser)
{
    return p_browser != nullptr && p_browser->GoForward();
}

// The URL is checked as well as the browser, so an implementation's GoToURL is not reached from
// here with null.
bool ZVBrowserGoToURL(ZVBrowserRef p_browser, const char *p_url)
{
    return p_browser != nullptr && p_url != nullptr && p_browser->GoToURL(p_url);
}

// Only the browser is checked; the text and the base URL go on as given, so an implementation has
// to be ready for null in either.
bool ZVBrowserLoadHTMLText(ZVBrowserRef p_browser, const char *p_html, const char *p_base_url)
{
    return p_browser != nullptr && p_browser->LoadHTMLText(p_html, p_base_url);
}

bool ZVBrowserStopLoading(ZVBrowserRef p_browser)
{
    return p_browser != nullptr && p_browser->StopLoading();
}

bool ZVBrowserReload(ZVBrowserRef p_browser)
{
    return p_browser != nullptr && p_browser->Reload();
}

bool ZVBrowserEvaluateJavaScript(ZVBrowserRef p_browser, const char *p_script, char *&r_result)
{
    return p_browser != nullptr && p_script != nullptr && p_browser->EvaluateJavaScript(p_script, r_result);
}

bool ZVBrowserSetNavigationRequestHandler(ZVBrowserRef p_browser, ZVBrowserNavigationRequestCallback p_callback,
                                          void *p_context)
{
    return InstallHandler<ZVBrowserNavigationRequestHandler>(p_browser, p_callback, p_context,
                                                             &ZVBrowser::SetNavigationRequestHandler);
}

bool ZVBrowserSetNavigationHandler(ZVBrowserRef p_browser, ZVBrowserNavigationCallback p_callback, void *p_context)
{
    return InstallHandler<ZVBrowserNavigationHandler>(p_browser, p_callback, p_context,
                                                      &ZVBrowser::SetNavigationHandler);
}

bool ZVBrowserSetJavaScriptHandler(ZVBrowserRef p_browser, ZVBrowserJavaScriptCallback p_callback, void *p_context)
{
    return InstallHandler<ZVBrowserJavaScriptHandler>(p_browser, p_callback, p_context,
                                                      &ZVBrowser::SetJavaScriptHandler);
}

bool ZVBrowserSetProgressHandler(ZVBrowserRef p_browser, ZVBrowserProgressCallback p_callback, void *p_context)
{
    return InstallHandler<ZVBrowserProgressHandler>(p_browser, p_callback, p_context, &ZVBrowser::SetProgressHandler);
}

// Bypasses InstallHandler because the browser keeps the bare pair, with nothing to allocate or
// count. Any browser that is not null therefore gives true, also when a null callback removes the
// handler.
bool ZVBrowserSetCredentialsHandler(ZVBrowserRef p_browser, ZVBrowserCredentialsCallback p_callback,
                                    void *p_context)
{
    if (p_browser == nullptr)
        return false;
    p_browser->SetCredentialsHandler(p_callback, p_context);
    return true;
}

ZVBrowserNavigationRequestRef ZVBrowserNavigationRequestRetain(ZVBrowserNavigationRequestRef p_request)
{
    if (p_request != nullptr)
        p_request->Retain();
    return p_request;
}

void ZVBrowserNavigationRequestRelease(ZVBrowserNavigationRequestRef p_request)
{
    if (p_request != nullptr)
        p_request->Release();
}

// Gives out a copy, since the request frees its own URL when it is destroyed; the copy may outlive
// the request. A failed copy also answers false.
bool ZVBrowserNavigationRequestGetURL(ZVBrowserNavigationRequestRef p_request, char *&r_url)
{
    return p_request != nullptr && ZVCStringClone(p_request->GetURL(), r_url);
}

bool ZVBrowserNavigationRequestGetNavigationType(ZVBrowserNavigationRequestRef p_request,
                                                 ZVBrowserNavigationType &r_type)
{
    if (p_request == nullptr)
        return false;
    r_type = p_request->GetNavigationType();
    return true;
}

bool ZVBrowserNavigationRequestIsFrame(ZVBrowserNavigationRequestRef p_request, bool &r_frame)
{
    if (p_request == nullptr)
        return false;
    r_frame = p_request->IsFrame();
    return true;
}

// Forwards to the implementation's decision method. Nothing here records that a request was
// already continued or cancelled, so repeated calls reach the implementation each time.
bool ZVBrowserNavigationRequestContinue(ZVBrowserNavigationRequestRef p_request)
{
    return p_request != nullptr && p_request->Continue();
}

bool ZVBrowserNavigationRequestCancel(ZVBrowserNavigationRequestRef p_request)
{
    return p_request != nullptr && p_request->Cancel();
}
}
