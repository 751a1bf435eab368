// The browser library's own machinery, over a browser of the test's: the exported functions forward to the
// browser and refuse a null one, handlers are held with the browser's reference only and turn the seven
// navigation events into type and state numbers, and run-loop actions count their registrations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/browser.h"
#include "browser/browser_list.h"

namespace
{

// The smallest browser the library's functions can work on. The native layer, the rectangle and
// the visited URL carry data back to a test; the other methods give fixed answers.
class TestBrowser : public ZVBrowser
{
  public:
    void *GetNativeLayer() override { return this; }
    bool GetRect(ZVBrowserRect &r_rect) override
    {
        r_rect = rect;
        return true;
    }
    bool SetRect(const ZVBrowserRect &p_rect) override
    {
        rect = p_rect;
        return true;
    }
    // Answers true with the out value untouched, as GetIntegerProperty does, so a caller sees
    // whatever it passed in.
    bool GetBoolProperty(ZVBrowserProperty, bool &) override { return true; }
    bool SetBoolProperty(ZVBrowserProperty, bool) override { return true; }
    bool GetStringProperty(ZVBrowserProperty, char *&) override { return false; }
    bool SetStringProperty(ZVBrowserProperty, const char *) override { return false; }
    bool GetIntegerProperty(ZVBrowserProperty, int32_t &) override { return true; }
    bool SetIntegerProperty(ZVBrowserProperty, int32_t) override { return true; }
    bool GoBack() override { return true; }
    bool GoForward() override { return true; }
    bool GoToURL(const char *p_url) override
    {
        visited = p_url;
        return true;
    }
    bool LoadHTMLText(const char *, const char *) override { return true; }
    bool StopLoading() override { return true; }
    bool Reload() override { return true; }
    bool EvaluateJavaScript(const char *, char *&) override { return false; }
    ZVBrowserRect rect = {};
    std::string visited;
};

// Shared by the two recording callbacks below. It outlives a single test, so a test clears it
// before raising events.
std::vector<std::string> s_events;

void RecordNavigation(void *p_context, ZVBrowserRef, ZVBrowserNavigationEventType p_type,
                      ZVBrowserNavigationState p_state, bool p_frame, const char *p_url, const char *p_error)
{
    // The context is read as a C string, so this callback must be registered with one. A failed
    // load of u3 in the main frame becomes "nav 1/2 main u3 no host"; without an error the text
    // ends at the URL.
    s_events.push_back(std::string(static_cast<const char *>(p_context)) + " " + std::to_string(p_type) + "/" +
                       std::to_string(p_state) + (p_frame ? " frame " : " main ") + p_url +
                       (p_error != nullptr ? std::string(" ") + p_error : ""));
}

void RecordCall(void *, ZVBrowserRef, const char *p_handler, ZVBrowserListRef p_parameters)
{
    uint32_t t_count = 0;
    ZVBrowserListGetSize(p_parameters, t_count);
    s_events.push_back(std::string("call ") + p_handler + " " + std::to_string(t_count));
}

TEST(BrowserLibraryTest, NavigationEventsReachTheHandlerAsTypeAndStateInTheOrderRaised)
{
    s_events.clear();
    TestBrowser *t_browser = new TestBrowser;
    char t_context[] = "nav";
    ASSERT_TRUE(ZVBrowserSetNavigationHandler(t_browser, RecordNavigation, t_context));
    // The events come nested, a frame's document inside the main navigation, and then the
    // failures. In the numbers expected below, type 0 is a navigation and 1 a document load; state
    // 0 is begin, 1 complete, 2 failed and 3 unhandled.
    t_browser->OnNavigationBegin(false, "u1");
    t_browser->OnDocumentLoadBegin(true, "u2");
    t_browser->OnDocumentLoadComplete(true, "u2");
    t_browser->OnNavigationComplete(false, "u1");
    t_browser->OnDocumentLoadFailed(false, "u3", "no host");
    t_browser->OnNavigationFailed(false, "u3", "no host");
    t_browser->OnNavigationRequestUnhandled(false, "odd:x");
    std::vector<std::string> t_expected = {
        "nav 0/0 main u1",         "nav 1/0 frame u2",         "nav 1/1 frame u2", "nav 0/1 main u1",
        "nav 1/2 main u3 no host", "nav 0/2 main u3 no host", "nav 0/3 main odd:x",
    };
    EXPECT_EQ(s_events, t_expected);
    // A null callback removes the handler: later events go nowhere, without error.
    ASSERT_TRUE(ZVBrowserSetNavigationHandler(t_browser, nullptr, nullptr));
    t_browser->OnNavigationBegin(false, "dropped");
    EXPECT_EQ(s_events.size(), t_expected.size());
    // A new browser starts with one reference, the test's, and this gives it up.
    ZVBrowserRelease(t_browser);
}

TEST(BrowserLibraryTest, AJavaScriptCallReachesTheHandlerWithItsParameters)
{
    s_events.clear();
    TestBrowser *t_browser = new TestBrowser;
    // Raised before a handler is set: nothing may be recorded, which the single expected event at
    // the end confirms.
    t_browser->OnJavaScriptCall("before", nullptr);
    ASSERT_TRUE(ZVBrowserSetJavaScriptHandler(t_browser, RecordCall, nullptr));
    ZVBrowserListRef t_list;
    // Two elements that are never filled in are enough, because RecordCall looks at the size
    // alone.
    ASSERT_TRUE(ZVBrowserListCreate(t_list, 2));
    t_browser->OnJavaScriptCall("greet", t_list);
    // The list stays the test's through the call, so the test releases it.
    ZVBrowserListRelease(t_list);
    EXPECT_EQ(s_events, std::vector<std::string>{"call greet 2"});
    ZVBrowserRelease(t_browser);
}

TEST(BrowserLibraryTest, ExportedFunctionsForwardToTheBrowserAndRefuseANullOne)
{
    TestBrowser *t_browser = new TestBrowser;
    ZVBrowserRect t_rect = {1, 2, 30, 40};
    ASSERT_TRUE(ZVBrowserSetRect(t_browser, t_rect));
    ZVBrowserRect t_read = {};
    ASSERT_TRUE(ZVBrowserGetRect(t_browser, t_read));
    EXPECT_EQ(t_read.right, 30);
    EXPECT_EQ(t_read.bottom, 40);
    ASSERT_TRUE(ZVBrowserGoToURL(t_browser, "http://a.invalid/"));
    EXPECT_EQ(t_browser->visited, "http://a.invalid/");
    EXPECT_EQ(ZVBrowserGetNativeLayer(t_browser), t_browser);
    // An integer property the browser does not know answers true and leaves the caller's value.
    int32_t t_value = 77;
    EXPECT_TRUE(ZVBrowserGetIntegerProperty(t_browser, kZVBrowserPropertyDataDetectorTypes, t_value));
    EXPECT_EQ(t_value, 77);
    // A null browser is refused: false from the functions that answer a bool, null from those that
    // answer a pointer, and Release simply returns.
    EXPECT_FALSE(ZVBrowserGetRect(nullptr, t_read));
    EXPECT_FALSE(ZVBrowserGoToURL(nullptr, "x"));
    EXPECT_FALSE(ZVBrowserSetNavigationHandler(nullptr, RecordNavigation, nullptr));
    EXPECT_EQ(ZVBrowserGetNativeLayer(nullptr), nullptr);
    char *t_result = nullptr;
    EXPECT_FALSE(ZVBrowserEvaluateJavaScript(nullptr, "1", t_result));
    EXPECT_EQ(ZVBrowserRetain(nullptr), nullptr);
    ZVBrowserRelease(nullptr);
    // The browser holds the only reference to its handler, and lets it go with itself.
    ASSERT_TRUE(ZVBrowserSetProgressHandler(
        t_browser, [](void *, ZVBrowserRef, const char *, uint32_t) {}, nullptr));
    // Retain returns the browser it was given and the count goes from 1 to 2, so two releases are
    // needed to end it. Setting a handler did not add to the count.
    EXPECT_EQ(ZVBrowserRetain(t_browser), t_browser);
    EXPECT_EQ(t_browser->GetReferenceCount(), 2);
    ZVBrowserRelease(t_browser);
    ZVBrowserRelease(t_browser);
}

// The letters of the actions in the order they ran, cleared before a pass that is to be checked by
// itself.
std::vector<std::string> s_runs;
void ActionA(void *) { s_runs.push_back("a"); }
void ActionB(void *) { s_runs.push_back("b"); }
// Removes itself and A during a walk: both are only marked, and the walk goes on safely.
void ActionRemoving(void *)
{
    s_runs.push_back("r");
    ZVBrowserLibraryRemoveRunloopAction(ActionRemoving, nullptr);
    ZVBrowserLibraryRemoveRunloopAction(ActionA, nullptr);
}

TEST(BrowserLibraryTest, RunloopActionsCountRegistrationsAndMayBeRemovedDuringAWalk)
{
    ZVBrowserRunloopCallback t_callback = nullptr;
    // Starts non-null, so the null check below proves that the library wrote the context.
    void *t_context = this;
    ASSERT_TRUE(ZVBrowserLibraryGetRunloopCallback(t_callback, t_context));
    EXPECT_EQ(t_context, nullptr);
    s_runs.clear();
    ASSERT_TRUE(ZVBrowserLibraryAddRunloopAction(ActionA, nullptr));
    ASSERT_TRUE(ZVBrowserLibraryAddRunloopAction(ActionA, nullptr));
    ASSERT_TRUE(ZVBrowserLibraryAddRunloopAction(ActionB, nullptr));
    t_callback(nullptr);
    // A was added twice and B once, yet a pass runs each of them one time, the latest added first.
    EXPECT_EQ(s_runs, (std::vector<std::string>{"b", "a"}));
    // One removal of a twice-registered action keeps it.
    ZVBrowserLibraryRemoveRunloopAction(ActionA, nullptr);
    ASSERT_TRUE(ZVBrowserLibraryAddRunloopAction(ActionRemoving, nullptr));
    s_runs.clear();
    // A still has one registration and the order is r, b, a. The first action removes itself and
    // A, so A is skipped within this same pass and b alone follows.
    t_callback(nullptr);
    EXPECT_EQ(s_runs, (std::vector<std::string>{"r", "b"}));
    s_runs.clear();
    t_callback(nullptr);
    EXPECT_EQ(s_runs, std::vector<std::string>{"b"});
    ZVBrowserLibraryRemoveRunloopAction(ActionB, nullptr);
    s_runs.clear();
    t_callback(nullptr);
    EXPECT_TRUE(s_runs.empty());
}

TEST(BrowserLibraryTest, TheLibraryWaitAnswersTrueWithoutAHostWaitAndTheHostsOtherwise)
{
    EXPECT_TRUE(ZVBrowserLibraryWait());
    ZVBrowserLibrarySetWaitFunction([] { return false; });
    EXPECT_FALSE(ZVBrowserLibraryWait());
    // The hooks are shared by the whole process, so each is taken out again before another test
    // can meet it.
    ZVBrowserLibrarySetWaitFunction(nullptr);
    // Static because a lambda passed as a plain function pointer cannot capture a local.
    static int s_breaks = 0;
    ZVBrowserLibrarySetBreakWaitFunction([] { s_breaks++; });
    ZVBrowserLibraryBreakWait();
    ZVBrowserLibrarySetBreakWaitFunction(nullptr);
    // With the hook gone this call does not reach the lambda, and the count stays at 1.
    ZVBrowserLibraryBreakWait();
    EXPECT_EQ(s_breaks, 1);
}

} // namespace
