// The browser over WebKitGTK, headless under the test's own X server, on local pages the test writes: HTML
// text and files load with their navigation events in order, JavaScript runs and answers, the page's
// calls reach only the handlers the script named with their values nested as lists and dictionaries, the
// properties read back as set, a page from elsewhere opens no file and no window of its own, the script's
// request handler decides navigations, progress is reported, and an enabled context menu offers only
// editing and spelling.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "browser/browser.h"
#include "browser/browser_dictionary.h"
#include "browser/browser_list.h"
#include "browser/webkit_browser.h"
#include "browser/webkit_library.h"
#include "engine/objects/legacy_helpers.h"
#include "tests/support/x_session.h"

// WebKit's JavaScript engine runs threads that LeakSanitizer's tracer dies in, and releases its shared
// pointers through this program's instrumented libstdc++ code, whose vptr check cannot know its objects
// (webkit_ubsan.supp). The lists and dictionaries are leak-checked in their own test.
extern "C" const char *__lsan_default_options()
{
    // The sanitizer runtime looks this function up by name when it starts, before main, so the
    // option holds for the whole test process and not for single tests.
    return "detect_leaks=0";
}
extern "C" const char *__ubsan_default_options()
{
    // The macro must expand to a string literal, since it is joined to the one before it at
    // compile time.
    return "suppressions=" QV_WEBKIT_UBSAN_SUPPRESSIONS;
}

namespace
{

// Takes ownership of the text: it is copied, then freed, so the caller must not touch the pointer
// again. A null reads as "(null)", which keeps a missing string apart from an empty one in a
// comparison.
std::string TakeText(char *p_text)
{
    std::string t_text = p_text != nullptr ? p_text : "(null)";
    ZVCStringFree(p_text);
    return t_text;
}

// A value of a browser list or dictionary written out, so one comparison checks a whole nested call.
std::string Describe(ZVBrowserListRef p_list);
// Both overloads are declared ahead because DescribeElement calls them for nested values while
// they call DescribeElement for their elements.
std::string Describe(ZVBrowserDictionaryRef p_dictionary);

// Writes one element, whatever holds it: Get is any type with the six getters below, so lists and
// dictionaries share this switch. The type is asked first and just the matching getter runs, so a
// value is not read as something it is not.
template <typename Get> std::string DescribeElement(ZVBrowserValueType p_type, Get p_get)
{
    switch (p_type)
    {
    case kZVBrowserValueTypeBoolean:
        return p_get.Boolean() ? "true" : "false";
    case kZVBrowserValueTypeInteger:
        return std::to_string(p_get.Integer());
    case kZVBrowserValueTypeDouble:
        // The prefix keeps a double apart from an integer, and std::to_string writes six decimals:
        // 4.5 becomes "d4.500000".
        return "d" + std::to_string(p_get.Double());
    case kZVBrowserValueTypeUTF8String:
        // The quotes tell the string '1' from the integer 1. Quotes inside the text are not
        // escaped.
        return "'" + p_get.String() + "'";
    case kZVBrowserValueTypeList:
        return Describe(p_get.List());
    case kZVBrowserValueTypeDictionary:
        return Describe(p_get.Dictionary());
    default:
        return "none";
    }
}

// One element of a list, seen through the getters DescribeElement expects. It holds the bare
// reference, so the list must outlive it. The results of the browser's getters are not looked at:
// a getter that writes nothing leaves the starting value, such as 0 or "(null)", and the
// comparison in the test shows it.
struct ListGet
{
    ZVBrowserListRef list;
    uint32_t index;
    bool Boolean() const { bool v = false; ZVBrowserListGetBoolean(list, index, v); return v; }
    int32_t Integer() const { int32_t v = 0; ZVBrowserListGetInteger(list, index, v); return v; }
    double Double() const { double v = 0; ZVBrowserListGetDouble(list, index, v); return v; }
    std::string String() const { char *v = nullptr; ZVBrowserListGetUTF8String(list, index, v); return TakeText(v); }
    // The nested list goes straight to Describe and is not released here; it is treated as
    // belonging to the list around it.
    ZVBrowserListRef List() const { ZVBrowserListRef v = nullptr; ZVBrowserListGetList(list, index, v); return v; }
    ZVBrowserDictionaryRef Dictionary() const
    {
        ZVBrowserDictionaryRef v = nullptr;
        ZVBrowserListGetDictionary(list, index, v);
        return v;
    }
};

// The same getters as ListGet, by key in place of index. The key is a borrowed pointer, so the
// string it came from must stay alive and unchanged while this is used.
struct DictionaryGet
{
    ZVBrowserDictionaryRef dictionary;
    const char *key;
    bool Boolean() const { bool v = false; ZVBrowserDictionaryGetBoolean(dictionary, key, v); return v; }
    int32_t Integer() const { int32_t v = 0; ZVBrowserDictionaryGetInteger(dictionary, key, v); return v; }
    double Double() const { double v = 0; ZVBrowserDictionaryGetDouble(dictionary, key, v); return v; }
    std::string String() const
    {
        char *v = nullptr;
        ZVBrowserDictionaryGetUTF8String(dictionary, key, v);
        return TakeText(v);
    }
    ZVBrowserListRef List() const
    {
        ZVBrowserListRef v = nullptr;
        ZVBrowserDictionaryGetList(dictionary, key, v);
        return v;
    }
    ZVBrowserDictionaryRef Dictionary() const
    {
        ZVBrowserDictionaryRef v = nullptr;
        ZVBrowserDictionaryGetDictionary(dictionary, key, v);
        return v;
    }
};

// Recurses through DescribeElement for nested values. An empty list gives "[]", and so does a size
// that could not be read, because the count starts at 0.
std::string Describe(ZVBrowserListRef p_list)
{
    uint32_t t_count = 0;
    ZVBrowserListGetSize(p_list, t_count);
    std::string t_text = "[";
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVBrowserValueType t_type = kZVBrowserValueTypeNone;
        ZVBrowserListGetType(p_list, i, t_type);
        // The comma goes before every element but the first, so a list of 1 and "two" comes out as
        // [1,'two'].
        t_text += (i > 0 ? "," : "") + DescribeElement(t_type, ListGet{p_list, i});
    }
    return t_text + "]";
}

// Keys in sorted order: the order WebKit enumerates an object's properties in is its own.
std::string Describe(ZVBrowserDictionaryRef p_dictionary)
{
    char **t_keys = nullptr;
    uint32_t t_count = 0;
    ZVBrowserDictionaryGetKeys(p_dictionary, t_keys, t_count);
    // Copies the keys, so sorting leaves the dictionary's own array as it was. With no keys the
    // range is empty and the result is "{}". The sort is by byte, capitals first: Outer comes
    // before list, which is the order the expected texts below must use.
    std::vector<std::string> t_sorted(t_keys, t_keys + t_count);
    std::sort(t_sorted.begin(), t_sorted.end());
    std::string t_text = "{";
    for (size_t i = 0; i < t_sorted.size(); i++)
    {
        ZVBrowserValueType t_type = kZVBrowserValueTypeNone;
        ZVBrowserDictionaryGetType(p_dictionary, t_sorted[i].c_str(), t_type);
        // The key pointer handed to DictionaryGet points into t_sorted, which does not change
        // during the loop.
        t_text += (i > 0 ? "," : "") + t_sorted[i] + ":" +
                  DescribeElement(t_type, DictionaryGet{p_dictionary, t_sorted[i].c_str()});
    }
    return t_text + "}";
}

// Gives each test its own X server, folder and browser. GoogleTest makes a new fixture object for
// every test, so the recorded events and calls start empty. The browser's handlers hold a pointer
// to this object, so it must not outlive the browser's release in TearDown.
class WebKitBrowserTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string t_reason;
        // A failed assertion here returns from SetUp and the test body is skipped, but TearDown
        // still runs, with whatever members were set by then.
        ASSERT_TRUE(m_session.Start(640, 480, t_reason)) << t_reason;
        // Has to come before the factory is asked for, since GTK finds its X server through this
        // variable.
        setenv("DISPLAY", m_session.GetDisplay().c_str(), 1);
        // An array and not a pointer to a literal: mkdtemp writes the folder's real name over the
        // six X characters in place.
        char t_folder[] = "/tmp/qv-browser-XXXXXX";
        ASSERT_NE(mkdtemp(t_folder), nullptr);
        m_folder = t_folder;
        ZVBrowserFactoryRef t_factory = nullptr;
        ASSERT_TRUE(ZVBrowserFactoryGet("default", t_factory)) << ZVBrowserWebKitFailure();
        // The last null before the result means no parent view; the factory test below shows that
        // one is refused.
        ASSERT_TRUE(ZVBrowserFactoryCreateBrowser(t_factory, nullptr, nullptr, m_browser));
        // The handlers are static functions, so the fixture travels as their context pointer and
        // is cast back inside them.
        ASSERT_TRUE(ZVBrowserSetNavigationHandler(m_browser, RecordNavigation, this));
        ASSERT_TRUE(ZVBrowserSetJavaScriptHandler(m_browser, RecordCall, this));
    }

    void TearDown() override
    {
        // The browser goes before the library is finalized, and both while the fixture its
        // handlers point to still exists.
        ZVBrowserRelease(m_browser);
        ZVBrowserLibraryFinalize();
        // The folder is still empty if SetUp stopped before making it; then there is nothing to
        // delete.
        if (!m_folder.empty())
            RunCommand("rm -rf " + m_folder);
    }

    // Turns each event into one line of text, such as "documentLoad begin frame " and the address,
    // so a test can compare a whole load, its order and its count of events, with one vector.
    static void RecordNavigation(void *p_self, ZVBrowserRef, ZVBrowserNavigationEventType p_type,
                                 ZVBrowserNavigationState p_state, bool p_frame, const char *p_url, const char *p_error)
    {
        // Both tables are indexed by the enumerations' numeric values, so their order must follow
        // the enumerations.
        static const char *const kTypes[] = {"navigate", "documentLoad"};
        static const char *const kStates[] = {"begin", "complete", "failed", "unhandled"};
        std::string t_event = std::string(kTypes[p_type]) + " " + kStates[p_state] + (p_frame ? " frame " : " ") + p_url;
        // The error's wording is WebKit's, so the line notes just whether one came: null adds
        // nothing, an empty text adds " (empty error)", any other adds " (error)".
        if (p_error != nullptr)
            t_event += p_error[0] != '\0' ? " (error)" : " (empty error)";
        // The wording itself is kept here for the test that compares two errors. An event without
        // an error leaves the earlier one in place.
        if (p_error != nullptr)
            static_cast<WebKitBrowserTest *>(p_self)->m_last_error = p_error;
        static_cast<WebKitBrowserTest *>(p_self)->m_events.push_back(t_event);
    }

    // The parameters are written out while the call is still running, so nothing keeps the list
    // after the handler returns. A call looks like "greet [1,'two']".
    static void RecordCall(void *p_self, ZVBrowserRef, const char *p_handler, ZVBrowserListRef p_parameters)
    {
        static_cast<WebKitBrowserTest *>(p_self)->m_calls.push_back(std::string(p_handler) + " " + Describe(p_parameters));
    }

    // Turns the host's run loop, as the engine's would, until the condition holds or half a minute passed
    // (one second where the test shows that something does not happen).
    bool PumpUntil(const std::function<bool()> &p_condition, int p_rounds = 3000)
    {
        // The browser's events arrive while its run loop turns, so a test that waits must turn it
        // here; sleeping alone would bring nothing.
        ZVBrowserRunloopCallback t_callback;
        void *t_context;
        ZVBrowserLibraryGetRunloopCallback(t_callback, t_context);
        // The condition is tested before each turn, so one that already holds costs no wait. Each
        // round sleeps 10 ms: 3000 rounds take at least 30 seconds, 100 rounds at least one.
        for (int i = 0; i < p_rounds && !p_condition(); i++)
        {
            t_callback(t_context);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Asked once more, so a change made by the last turn still counts. This also runs after a
        // success, so a condition must give the same answer when repeated.
        return p_condition();
    }

    // Loads the page and waits for its last event.
    bool LoadFile(const std::string &p_name, const std::string &p_html)
    {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the browser is sent to it.
        std::ofstream(m_folder + "/" + p_name) << p_html;
        // Drops what earlier loads left, so that the wait below cannot be met by an old event and
        // the test sees this load's events alone.
        m_events.clear();
        std::string t_url = "file://" + m_folder + "/" + p_name;
        // A true from the first call means the load was started; whether it worked shows in the
        // events. A load that fails never raises the awaited line, so it waits the full time and
        // returns false.
        return ZVBrowserGoToURL(m_browser, t_url.c_str()) && PumpUntil([&] { return Has("navigate complete " + t_url); });
    }

    // Leaves the recorded events alone, unlike LoadFile, so a test can check afterwards that the
    // text raised none. The null stands in the place of a base address, and the wait expects the
    // default one.
    bool LoadText(const std::string &p_html)
    {
        if (!ZVBrowserLoadHTMLText(m_browser, p_html.c_str(), nullptr))
            return false;
        // HTML text raises no events: the page is there when its script answers from its own address (the
        // blank page before it is complete too).
        std::string t_loaded = std::string(kZVBrowserHTMLTextBaseURL) + " complete";
        return PumpUntil([&] { return Evaluate("location.href + ' ' + document.readyState") == t_loaded; });
    }

    // Compares whole lines, so a failed load is found only with its " (error)" ending included.
    bool Has(const std::string &p_event) const
    {
        for (const std::string &t_each : m_events)
            if (t_each == p_event)
                return true;
        return false;
    }

    // Gives the script's answer as text, or "(failed)" when it has none. Undefined counts as no
    // answer, which is why scripts run for their effect end in "; 0".
    std::string Evaluate(const char *p_script)
    {
        char *t_result = nullptr;
        if (!ZVBrowserEvaluateJavaScript(m_browser, p_script, t_result))
            return "(failed)";
        return TakeText(t_result);
    }

    // "(failed)" marks a property that could not be read, so it is not mistaken for one that is
    // empty.
    std::string StringProperty(ZVBrowserProperty p_property)
    {
        char *t_value = nullptr;
        if (!ZVBrowserGetStringProperty(m_browser, p_property, t_value))
            return "(failed)";
        return TakeText(t_value);
    }

    // Lives as long as the fixture, so the X server is still there when TearDown releases the
    // browser.
    XSession m_session;
    // Empty until mkdtemp has succeeded; TearDown relies on that.
    std::string m_folder;
    ZVBrowserRef m_browser = nullptr;
    // In order of arrival. LoadFile empties it; other ways of loading do not, so tests that use
    // them clear it themselves where it matters.
    std::vector<std::string> m_events;
    std::vector<std::string> m_calls;
    std::string m_last_error;
};

TEST_F(WebKitBrowserTest, AFileLoadsWithItsNavigationEventsInOrderAndAMissingOneFails)
{
    ASSERT_TRUE(LoadFile("page.html", "<html><head><title>Local</title></head><body>hi</body></html>"));
    std::string t_url = "file://" + m_folder + "/page.html";
    std::vector<std::string> t_expected = {"navigate begin " + t_url, "documentLoad begin " + t_url,
                                           "documentLoad complete " + t_url, "navigate complete " + t_url};
    // The whole list is compared, so an extra event fails the test as much as a missing or
    // misplaced one. The navigation's two events enclose the document's two.
    EXPECT_EQ(m_events, t_expected);
    EXPECT_EQ(StringProperty(kZVBrowserPropertyUrl), t_url);
    EXPECT_EQ(Evaluate("document.title"), "Local");

    m_events.clear();
    std::string t_missing = "file://" + m_folder + "/missing.html";
    // Going to a file that does not exist is still accepted; the failure comes later, as events.
    ASSERT_TRUE(ZVBrowserGoToURL(m_browser, t_missing.c_str()));
    ASSERT_TRUE(PumpUntil([&] { return Has("navigate failed " + t_missing + " (error)"); }));
    t_expected = {"navigate begin " + t_missing, "documentLoad begin " + t_missing,
                  "documentLoad failed " + t_missing + " (error)", "navigate failed " + t_missing + " (error)"};
    EXPECT_EQ(m_events, t_expected);
}

TEST_F(WebKitBrowserTest, SubFramesRaiseTheirDocumentLoadsAndAPageOfTextOnlyItsFrames)
{
    // Written before the page that names it, because the frame asks for it as soon as that page
    // loads.
    std::ofstream(m_folder + "/inner.html") << "<html><body>inner</body></html>";
    ASSERT_TRUE(LoadFile("outer.html", "<html><body><iframe src='inner.html'></iframe></body></html>"));
    std::string t_outer = "file://" + m_folder + "/outer.html", t_inner = "file://" + m_folder + "/inner.html";
    std::vector<std::string> t_expected = {"navigate begin " + t_outer,         "documentLoad begin " + t_outer,
                                           "documentLoad begin frame " + t_inner, "documentLoad complete frame " + t_inner,
                                           "documentLoad complete " + t_outer,  "navigate complete " + t_outer};
    // The frame's pair falls inside the page's pair: the page is complete only once its frame is.
    EXPECT_EQ(m_events, t_expected);

    // A frame whose document does not come fails with the error, the page around it completes.
    ASSERT_TRUE(LoadFile("holes.html", "<html><body><iframe src='inner.html'></iframe>"
                                       "<iframe src='missing.html'></iframe></body></html>"));
    std::string t_holes = "file://" + m_folder + "/holes.html", t_missing = "file://" + m_folder + "/missing.html";
    // The missing frame raises its failure with no begin before it, unlike a missing page, which
    // raises both.
    t_expected = {"navigate begin " + t_holes,
                  "documentLoad begin " + t_holes,
                  "documentLoad begin frame " + t_inner,
                  "documentLoad complete frame " + t_inner,
                  "documentLoad failed frame " + t_missing + " (error)",
                  "documentLoad complete " + t_holes,
                  "navigate complete " + t_holes};
    EXPECT_EQ(m_events, t_expected);
    // Its error is WebKit's, the one the same file gives when it is the page.
    std::string t_frame_error = m_last_error;
    // The frame's error is copied before this load, which overwrites m_last_error with its own.
    m_events.clear();
    ASSERT_TRUE(ZVBrowserGoToURL(m_browser, t_missing.c_str()));
    ASSERT_TRUE(PumpUntil([&] { return Has("navigate failed " + t_missing + " (error)"); }));
    EXPECT_EQ(t_frame_error, m_last_error);

    // The page's own script reaches no frame message of ours: it cannot make frames up.
    m_events.clear();
    // If the page has no such handler, reaching for it throws; the catch lets the script end
    // quietly and the real frame load after it.
    ASSERT_TRUE(LoadText("<html><body><script>try{window.webkit.messageHandlers.frame.postMessage("
                         "{event:'begin',url:'forged'})}catch(e){}</script>"
                         "<iframe srcdoc='<p>made here</p>'></iframe></body></html>"));
    // LoadText waits for the page's own state, so the frame's event is awaited separately.
    ASSERT_TRUE(PumpUntil([&] { return Has("documentLoad complete frame about:srcdoc"); }));
    t_expected = {"documentLoad begin frame about:srcdoc", "documentLoad complete frame about:srcdoc"};
    // Exactly the real frame's pair: neither the forged address nor an event for the page around
    // it.
    EXPECT_EQ(m_events, t_expected);
}

TEST_F(WebKitBrowserTest, HTMLTextLoadsWithoutEventsAndReadsBackAsItsSourceWithAnEmptyURL)
{
    const std::string t_html = "<html><head><title>Text</title></head><body><p id=p>six</p></body></html>";
    ASSERT_TRUE(LoadText(t_html));
    // The message is built only when the check fails, so m_events[0] is not read from an empty
    // vector.
    EXPECT_TRUE(m_events.empty()) << m_events[0];
    EXPECT_EQ(StringProperty(kZVBrowserPropertyUrl), "");
    // The id in the text has no quotes. A page written back out from its document would have them,
    // so equality shows that the source itself is returned.
    EXPECT_EQ(StringProperty(kZVBrowserPropertyHtmlText), t_html);
    // The empty text loads an empty page.
    ASSERT_TRUE(ZVBrowserSetStringProperty(m_browser, kZVBrowserPropertyHtmlText, ""));
    // The title goes from "Text" to empty, which tells the new page from the old one.
    ASSERT_TRUE(PumpUntil([&] { return Evaluate("document.title") == ""; }));
    // What reads back is the empty document's markup and not the empty text that was set.
    EXPECT_EQ(StringProperty(kZVBrowserPropertyHtmlText), "<html><head></head><body></body></html>");
}

TEST_F(WebKitBrowserTest, JavaScriptAnswersStringsAndNumbersAndFailsWithoutAValue)
{
    ASSERT_TRUE(LoadText("<html><head><title>T</title></head><body></body></html>"));
    // Numbers come back in their shortest form, 42 and 0.25. An empty string is an answer and
    // gives "", while undefined, null, an object, a thrown error and a syntax error all count as
    // failures.
    struct Case
    {
        const char *script;
        const char *expected;
    } const kCases[] = {
        {"6 * 7", "42"},
        {"'a' + 'b'", "ab"},
        {"''", ""},
        {"1 / 4", "0.25"},
        {"document.title", "T"},
        {"undefined", "(failed)"},
        {"null", "(failed)"},
        {"({})", "(failed)"},
        {"throw new Error('no')", "(failed)"},
        {"this is not JavaScript", "(failed)"},
    };
    for (const Case &t_case : kCases)
        EXPECT_EQ(Evaluate(t_case.script), t_case.expected) << t_case.script;
}

TEST_F(WebKitBrowserTest, PageCallsReachOnlyTheNamedHandlersWithNestedValuesAsListsAndDictionaries)
{
    ASSERT_TRUE(LoadText("<html><body></body></html>"));
    // The names are separated by line breaks, so this names two handlers.
    ASSERT_TRUE(ZVBrowserSetStringProperty(m_browser, kZVBrowserPropertyJavaScriptHandlers, "greet\nsum"));
    EXPECT_EQ(StringProperty(kZVBrowserPropertyJavaScriptHandlers), "greet\nsum");
    // Each name becomes a function on the page's object, and the page already loaded gets them
    // without a reload.
    EXPECT_EQ(Evaluate("typeof quorvane.greet + ' ' + typeof quorvane.sum + ' ' + typeof quorvane.other"),
              "function function undefined");
    // A handler not named, posted to straight, and a call with a null in it are dropped; the last call is
    // the one that arrives.
    Evaluate("window.webkit.messageHandlers.quorvane.postMessage({handler: 'secret', parameters: [1]}); 0");
    // The null makes the whole call disappear; it is not passed on with a gap in its list.
    Evaluate("quorvane.sum(1, null); 0");
    Evaluate("quorvane.greet(1, 'two', [3, [4.5, true]], {Outer: {n: 'v'}, list: []}); 0");
    ASSERT_TRUE(PumpUntil([&] { return !m_calls.empty(); }));
    // Comparing the whole vector also shows that neither dropped call was recorded. Whole numbers
    // arrive as integers, 4.5 as a double, and the empty list keeps its place as [].
    EXPECT_EQ(m_calls, std::vector<std::string>{"greet [1,'two',[3,[d4.500000,true]],{Outer:{n:'v'},list:[]}]"});
    // Handlers follow the page: a new page gets them, an empty list removes them.
    ASSERT_TRUE(LoadFile("next.html", "<html><body>next</body></html>"));
    EXPECT_EQ(Evaluate("typeof quorvane.sum"), "function");
    ASSERT_TRUE(ZVBrowserSetStringProperty(m_browser, kZVBrowserPropertyJavaScriptHandlers, ""));
    EXPECT_EQ(Evaluate("typeof quorvane.sum"), "undefined");
}

TEST_F(WebKitBrowserTest, PropertiesReadBackAsSet)
{
    ASSERT_TRUE(LoadText("<html><body style='height:3000px'>tall</body></html>"));
    // Starts as the opposite of the expected answer, so the check below passes only if the call
    // writes the value.
    bool t_value = false;
    ASSERT_TRUE(ZVBrowserGetBoolProperty(m_browser, kZVBrowserPropertyVerticalScrollbarEnabled, t_value));
    EXPECT_TRUE(t_value);
    ASSERT_TRUE(ZVBrowserSetBoolProperty(m_browser, kZVBrowserPropertyVerticalScrollbarEnabled, false));
    ASSERT_TRUE(ZVBrowserGetBoolProperty(m_browser, kZVBrowserPropertyVerticalScrollbarEnabled, t_value));
    EXPECT_FALSE(t_value);
    // Turning the scroll bar off is visible to the page as a style on its body.
    EXPECT_EQ(Evaluate("document.body.style.overflowY"), "hidden");
    // The two scroll bars are independent: turning one off leaves the other on.
    ASSERT_TRUE(ZVBrowserGetBoolProperty(m_browser, kZVBrowserPropertyHorizontalScrollbarEnabled, t_value));
    EXPECT_TRUE(t_value);

    // Left, top, right and bottom, so the view is 310 - 10 = 300 wide and 220 - 20 = 200 high, the
    // size the page must report below.
    ZVBrowserRect t_rect = {10, 20, 310, 220};
    ASSERT_TRUE(ZVBrowserSetRect(m_browser, t_rect));
    ZVBrowserRect t_read = {};
    ASSERT_TRUE(ZVBrowserGetRect(m_browser, t_read));
    EXPECT_EQ(t_read.left, 10);
    EXPECT_EQ(t_read.bottom, 220);
    // The rectangle reads back at once, but the page learns its new size later, so this has to be
    // awaited.
    EXPECT_TRUE(PumpUntil([&] { return Evaluate("window.innerWidth + 'x' + window.innerHeight") == "300x200"; }))
        << Evaluate("window.innerWidth + 'x' + window.innerHeight");

    // Until one is set, the property is empty and does not show WebKit's own user agent.
    EXPECT_EQ(StringProperty(kZVBrowserPropertyUserAgent), "");
    ASSERT_TRUE(ZVBrowserSetStringProperty(m_browser, kZVBrowserPropertyUserAgent, "QuorVaneTest/1.0"));
    EXPECT_EQ(StringProperty(kZVBrowserPropertyUserAgent), "QuorVaneTest/1.0");
    // The new value reaches the page that is already open.
    EXPECT_EQ(Evaluate("navigator.userAgent"), "QuorVaneTest/1.0");

    // Is secure is read, never set; a local page is not a secure connection.
    ASSERT_TRUE(ZVBrowserSetBoolProperty(m_browser, kZVBrowserPropertyIsSecure, true));
    ASSERT_TRUE(ZVBrowserGetBoolProperty(m_browser, kZVBrowserPropertyIsSecure, t_value));
    EXPECT_FALSE(t_value);
    // Pop-ups are off unless the script turns them on.
    ASSERT_TRUE(ZVBrowserGetBoolProperty(m_browser, kZVBrowserPropertyAllowNewWindows, t_value));
    EXPECT_FALSE(t_value);
}

TEST_F(WebKitBrowserTest, APageFromElsewhereOpensNoFileAndPopUpsOpenInTheBrowserOnlyWhenAllowed)
{
    std::ofstream(m_folder + "/local.html") << "<html><body>local</body></html>";
    std::string t_file = "file://" + m_folder + "/local.html";
    // HTML text has a remote base: its link to a file is refused, the page stays.
    ASSERT_TRUE(LoadText("<html><body><a id=a href='" + t_file + "'>file</a></body></html>"));
    // A click on the link and an assignment by script are two ways out of the page, and both must
    // be refused.
    Evaluate("document.getElementById('a').click(); 0");
    Evaluate(("location.href = '" + t_file + "'; 0").c_str());
    // This wait is meant to run out: it gives a wrongly allowed load a second to show itself, and
    // the check after it decides.
    PumpUntil([&] { return !m_events.empty(); }, 100);
    EXPECT_TRUE(m_events.empty()) << m_events[0];
    EXPECT_EQ(Evaluate("document.body.textContent"), "file");

    // So is text given a file's base address (its text may have come from anywhere), which WebKit alone
    // would let open the file.
    ASSERT_TRUE(ZVBrowserLoadHTMLText(m_browser, ("<html><body><a id=a href='" + t_file + "'>based</a></body></html>").c_str(),
                                      ("file://" + m_folder + "/").c_str()));
    // The base is the folder's address here, so LoadText and its fixed address do not fit; the
    // page's content tells when it has arrived.
    ASSERT_TRUE(PumpUntil([&] { return Evaluate("document.body.textContent") == "based"; }));
    Evaluate("document.getElementById('a').click(); 0");
    PumpUntil([&] { return !m_events.empty(); }, 100);
    EXPECT_TRUE(m_events.empty()) << m_events[0];
    EXPECT_EQ(Evaluate("document.body.textContent"), "based");

    // A pop-up opens no window; refused, the page stays.
    ASSERT_TRUE(LoadFile("opener.html", "<html><body>opener</body></html>"));
    std::string t_target = "file://" + m_folder + "/local.html";
    // String() turns the null that window.open returns into the text "null"; a bare null would
    // read as "(failed)".
    EXPECT_EQ(Evaluate(("String(window.open('" + t_target + "'))").c_str()), "null");
    // The result is ignored because no event is expected; the address checked next shows that the
    // page stayed.
    PumpUntil([&] { return Has("navigate complete " + t_target); }, 100);
    EXPECT_EQ(StringProperty(kZVBrowserPropertyUrl), "file://" + m_folder + "/opener.html");
    // Allowed, its page opens in this browser.
    ASSERT_TRUE(ZVBrowserSetBoolProperty(m_browser, kZVBrowserPropertyAllowNewWindows, true));
    // The answer is not checked: what counts is that the target loads in this same browser.
    Evaluate(("String(window.open('" + t_target + "'))").c_str());
    EXPECT_TRUE(PumpUntil([&] { return Has("navigate complete " + t_target); }));
    EXPECT_EQ(StringProperty(kZVBrowserPropertyUrl), t_target);
}

TEST_F(WebKitBrowserTest, TheSnapshotIsThePagesPicture)
{
    ZVBrowserRect t_rect = {0, 0, 200, 100};
    ASSERT_TRUE(ZVBrowserSetRect(m_browser, t_rect));
    ASSERT_TRUE(LoadText("<html><body style='margin:0;background:#ff0000'>"
                         "<div style='position:absolute;left:0;top:0;width:50px;height:100px;background:#0000ff'>"
                         "</div></body></html>"));
    uint32_t t_width = 0, t_height = 0;
    uint32_t *t_pixels = nullptr;
    // The picture is painted some time after the page has loaded, so snapshots are taken until the
    // red shows. Each round frees the one before it; the first free gets a null, which does
    // nothing.
    ASSERT_TRUE(PumpUntil([&] {
        free(t_pixels);
        t_pixels = nullptr;
        // The width is checked before the pixel is read, so the index fits the row length it
        // assumes. Index 50 * 200 + 150 = 10150 is row 50, column 150, to the right of the blue
        // strip. The mask drops the top byte and leaves red, green and blue.
        return ZVBrowserSnapshot(m_browser, t_width, t_height, t_pixels) && t_width == 200 &&
               (t_pixels[50 * 200 + 150] & 0xFFFFFF) == 0xFF0000;
    }));
    EXPECT_EQ(t_height, 100u);
    EXPECT_EQ(t_pixels[50 * 200 + 150] & 0xFFFFFF, 0xFF0000u);
    // Column 10 lies inside the strip, which is 50 pixels wide. Together with the red pixel it
    // shows that the picture is not mirrored.
    EXPECT_EQ(t_pixels[50 * 200 + 10] & 0xFFFFFF, 0x0000FFu);
    // The pixels belong to the caller and are released with free.
    free(t_pixels);
}

TEST_F(WebKitBrowserTest, TheFactoryAnswersByCaselessNameAndABrowserMadeAfterAnotherWentWorks)
{
    ZVBrowserFactoryRef t_default = nullptr, t_null = nullptr, t_named = nullptr, t_other = nullptr;
    ASSERT_TRUE(ZVBrowserFactoryGet("DEFAULT", t_default));
    ASSERT_TRUE(ZVBrowserFactoryGet(nullptr, t_null));
    ASSERT_TRUE(ZVBrowserFactoryGet("webkitgtk", t_named));
    // All three names lead to the same factory object, not to equal copies.
    EXPECT_EQ(t_default, t_null);
    EXPECT_EQ(t_default, t_named);
    EXPECT_FALSE(ZVBrowserFactoryGet("CEF", t_other));
    // A parent view needs the widget layer, which is not here.
    ZVBrowserRef t_browser = nullptr;
    int t_view = 0;
    // Any view that is not null is refused, so the address of an int is enough here.
    EXPECT_FALSE(ZVBrowserFactoryCreateBrowser(t_default, nullptr, &t_view, t_browser));
    ZVBrowserRelease(m_browser);
    // Set to null so that, if the next creation fails, TearDown does not release the old browser a
    // second time.
    m_browser = nullptr;
    ASSERT_TRUE(ZVBrowserFactoryCreateBrowser(t_default, nullptr, nullptr, m_browser));
    ASSERT_TRUE(LoadText("<html><head><title>again</title></head></html>"));
    EXPECT_EQ(Evaluate("document.title"), "again");
}

// A server on the loopback that asks for basic credentials (user "user", password "secret") and records
// the authorisation each request carried.
class AuthServer
{
  public:
    // Leaves the port at 0, so the system picks a free one, and getsockname reads back which. The
    // conditions are tried in order and the first failure stops there, with no thread started; the
    // destructor copes with that. The thread starts after listen, so a connection that comes early
    // waits in the queue.
    bool Start()
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in t_address = {};
        t_address.sin_family = AF_INET;
        t_address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t t_length = sizeof t_address;
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr *>(&t_address), sizeof t_address) != 0 ||
            listen(m_socket, 8) != 0 || getsockname(m_socket, reinterpret_cast<sockaddr *>(&t_address), &t_length) != 0)
            return false;
        m_port = ntohs(t_address.sin_port);
        m_thread = std::thread([this] { Serve(); });
        return true;
    }
    // The order matters: the flag ends the loop, the join waits for it, and only then is the
    // socket closed, since the thread uses it until it ends.
    ~AuthServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0)
            close(m_socket);
    }
    // Holds the real port only after Start has succeeded.
    std::string URL() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/private"; }
    // Returns a copy made under the lock, because the server's thread may be adding to the list at
    // the same time.
    std::vector<std::string> Authorisations()
    {
        std::lock_guard<std::mutex> t_lock(m_mutex);
        return m_authorisations;
    }

  private:
    // Runs on the server's thread and handles one connection at a time: it reads the request,
    // notes its authorisation, answers and closes.
    void Serve()
    {
        while (!m_stop)
        {
            pollfd t_poll = {m_socket, POLLIN, 0};
            // Waits 50 ms at most, so the stop flag is looked at often and the destructor is not
            // held up by an idle server.
            if (poll(&t_poll, 1, 50) <= 0)
                continue;
            int t_client = accept(m_socket, nullptr, nullptr);
            if (t_client < 0)
                continue;
            std::string t_request;
            char t_buffer[4096];
            // Headers may come in several pieces, so reading goes on to the blank line that ends
            // them. A client that closes or is silent for two seconds ends the loop too, and is
            // answered from what did arrive.
            while (t_request.find("\r\n\r\n") == std::string::npos)
            {
                pollfd t_wait = {t_client, POLLIN, 0};
                ssize_t t_read = poll(&t_wait, 1, 2000) > 0 ? read(t_client, t_buffer, sizeof t_buffer) : 0;
                if (t_read <= 0)
                    break;
                t_request.append(t_buffer, size_t(t_read));
            }
            size_t t_at = t_request.find("\r\nAuthorization: ");
            // The searched text is 17 characters long, line break included, so the value starts at
            // t_at + 17. The search for its end starts at t_at + 2, past that first line break.
            // With t_at at 40 and the next line break at 70, the value is the 13 characters from
            // 57.
            std::string t_authorisation =
                t_at == std::string::npos ? "none" : t_request.substr(t_at + 17, t_request.find("\r\n", t_at + 2) - t_at - 17);
            // Twelve characters are compared, so the address with a query after it counts too.
            // Other requests are answered but not recorded.
            if (t_request.compare(0, 12, "GET /private") == 0)
            {
                std::lock_guard<std::mutex> t_lock(m_mutex);
                m_authorisations.push_back(t_authorisation);
            }
            // Content-Length must match the body's length: 9 for "let in ok", 7 for "refused".
            // Anything but the one expected header value gets the 401 that makes the browser ask
            // for credentials.
            std::string t_response =
                t_authorisation == "Basic dXNlcjpzZWNyZXQ="
                    ? "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 9\r\nConnection: close\r\n\r\nlet in ok"
                    : "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"qv realm\"\r\n"
                      "Content-Type: text/html\r\nContent-Length: 7\r\nConnection: close\r\n\r\nrefused";
            ssize_t t_written = write(t_client, t_response.data(), t_response.size());
            (void)t_written;
            close(t_client);
        }
    }

    int m_socket = -1;
    uint16_t m_port = 0;
    // Set by the test's thread and read by the server's, hence atomic.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    // Guards m_authorisations, which both threads use.
    std::mutex m_mutex;
    std::vector<std::string> m_authorisations;
};

// Outside the fixture because GiveCredentials is registered without a context pointer. The test
// clears it before use.
std::vector<std::string> s_challenges;

// A menu as its items' words, a submenu's items in brackets after its label.
std::string DescribeMenu(WebKitContextMenu *p_menu)
{
    std::string t_text;
    for (guint i = 0; i < g_webkit.webkit_context_menu_get_n_items(p_menu); i++)
    {
        WebKitContextMenuItem *t_item = g_webkit.webkit_context_menu_get_item_at_position(p_menu, i);
        WebKitContextMenu *t_submenu = g_webkit.webkit_context_menu_item_get_submenu(t_item);
        if (!t_text.empty())
            t_text += " ";
        // A submenu is looked for first, then a separator; what is left is written as its stock
        // action's number. A separator followed by a submenu of one item reads "- sub(N)", with N
        // that item's number.
        if (t_submenu != nullptr)
            t_text += "sub(" + DescribeMenu(t_submenu) + ")";
        else if (g_webkit.webkit_context_menu_item_is_separator(t_item))
            t_text += "-";
        else
            t_text += std::to_string(int(g_webkit.webkit_context_menu_item_get_stock_action(t_item)));
    }
    return t_text;
}

TEST_F(WebKitBrowserTest, AnEnabledContextMenuKeepsOnlyEditingAndSpellingAndADisabledOneShowsNothing)
{
    auto t_stock = [](WebKitContextMenuAction p_action) {
        return g_webkit.webkit_context_menu_item_new_from_stock_action(p_action);
    };
    // New items come with floating references that the menu takes over when they are appended, so
    // the test does not release them one by one.
    auto t_menu_of = [](std::initializer_list<WebKitContextMenuItem *> p_items) {
        WebKitContextMenu *t_menu = g_webkit.webkit_context_menu_new();
        for (WebKitContextMenuItem *t_item : p_items)
            g_webkit.webkit_context_menu_append(t_menu, t_item);
        return t_menu;
    };
    auto t_separator = [] { return g_webkit.webkit_context_menu_item_new_separator(); };
    // What the page would offer on a misspelt word in a field: links, navigation, a submenu of nothing
    // kept, doubled separators and one at the end.
    WebKitContextMenu *t_menu = t_menu_of(
        {t_separator(), t_stock(WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS),
         t_stock(WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND), t_stock(WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK),
         t_separator(), t_separator(), t_stock(WEBKIT_CONTEXT_MENU_ACTION_GO_BACK),
         g_webkit.webkit_context_menu_item_new_with_submenu(
             "Media", t_menu_of({t_stock(WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY), t_separator()})),
         t_separator(), t_stock(WEBKIT_CONTEXT_MENU_ACTION_CUT), t_stock(WEBKIT_CONTEXT_MENU_ACTION_COPY),
         g_webkit.webkit_context_menu_item_new_with_submenu(
             "Edit", t_menu_of({t_stock(WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT), t_separator(),
                                t_stock(WEBKIT_CONTEXT_MENU_ACTION_PASTE), t_stock(WEBKIT_CONTEXT_MENU_ACTION_DELETE),
                                t_stock(WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL)})),
         t_stock(WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING), t_stock(WEBKIT_CONTEXT_MENU_ACTION_RELOAD),
         t_separator()});
    // The native layer is the WebKit view itself, so its signal can be raised directly and reaches
    // the browser's own handler without a mouse click.
    GObject *t_view = static_cast<GObject *>(ZVBrowserGetNativeLayer(m_browser));
    ASSERT_NE(t_view, nullptr);
    // Starts as the opposite of what is expected, so the handler has to write the answer.
    gboolean t_hidden = TRUE;
    // The two nulls are the signal's event and hit test arguments; the last argument receives the
    // handler's answer.
    g_webkit.g_signal_emit_by_name(t_view, "context-menu", t_menu, nullptr, nullptr, &t_hidden);
    // False lets WebKit go on and show the menu, which the handler has changed in place.
    EXPECT_FALSE(t_hidden);
    auto t_number = [](WebKitContextMenuAction p_action) { return std::to_string(int(p_action)); };
    // With the link, Back and Media gone, three separators meet in the middle and become one.
    // Media goes whole, because just a separator was left in it. The one at the end goes once
    // Reload before it is removed. A separator at the start stays, in the menu and in the Edit
    // submenu alike.
    EXPECT_EQ(DescribeMenu(t_menu),
              "- " + t_number(WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS) + " " +
                  t_number(WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND) + " - " +
                  t_number(WEBKIT_CONTEXT_MENU_ACTION_CUT) + " " + t_number(WEBKIT_CONTEXT_MENU_ACTION_COPY) +
                  " sub(- " + t_number(WEBKIT_CONTEXT_MENU_ACTION_PASTE) + " " +
                  t_number(WEBKIT_CONTEXT_MENU_ACTION_DELETE) + " " +
                  t_number(WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL) + ") " +
                  t_number(WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING));
    g_webkit.g_object_unref(t_menu);

    // Disabled, the menu is not shown at all.
    ASSERT_TRUE(ZVBrowserSetBoolProperty(m_browser, kZVBrowserPropertyEnableContextMenu, false));
    t_menu = t_menu_of({t_stock(WEBKIT_CONTEXT_MENU_ACTION_COPY)});
    t_hidden = FALSE;
    g_webkit.g_signal_emit_by_name(t_view, "context-menu", t_menu, nullptr, nullptr, &t_hidden);
    // True tells WebKit that the signal was dealt with, so no menu appears.
    EXPECT_TRUE(t_hidden);
    g_webkit.g_object_unref(t_menu);
}

TEST_F(WebKitBrowserTest, ProgressRisesToAHundredWithThePagesAddress)
{
    struct Seen
    {
        std::vector<uint32_t> values;
        std::string url;
    } t_seen;
    // A lambda without captures converts to the plain function pointer the call takes, so the
    // record reaches it through the context pointer.
    ASSERT_TRUE(ZVBrowserSetProgressHandler(
        m_browser,
        [](void *p_seen, ZVBrowserRef, const char *p_url, uint32_t p_progress) {
            static_cast<Seen *>(p_seen)->values.push_back(p_progress);
            static_cast<Seen *>(p_seen)->url = p_url;
        },
        &t_seen));
    ASSERT_TRUE(LoadFile("page.html", "<html><body>progress</body></html>"));
    // The load's last event and the report of 100 need not come together, so the second is awaited
    // too.
    ASSERT_TRUE(PumpUntil([&] { return !t_seen.values.empty() && t_seen.values.back() == 100; }));
    // Equal neighbours pass: 10, 10, 100 is in order, while 50, 40 is not.
    EXPECT_TRUE(std::is_sorted(t_seen.values.begin(), t_seen.values.end()));
    EXPECT_EQ(t_seen.url, "file://" + m_folder + "/page.html");
    // Cleared, a load reports nothing.
    ASSERT_TRUE(ZVBrowserSetProgressHandler(m_browser, nullptr, nullptr));
    t_seen.values.clear();
    ASSERT_TRUE(LoadFile("again.html", "<html><body>again</body></html>"));
    EXPECT_TRUE(t_seen.values.empty());
}

// The request handler's way with navigations, by the page's last word: take and cancel ("stop"), take and
// continue ("go"), take and let go undecided ("drop"), or leave it to the browser ("pass").
struct Requests
{
    // One line for each request, such as "start.html type 5", with " frame" added for a frame's.
    std::vector<std::string> seen;
    // The return value says who decides: true means the handler has taken the request, false
    // leaves it to the browser.
    static bool Decide(void *p_self, ZVBrowserRef, ZVBrowserNavigationRequestRef p_request)
    {
        char *t_url = nullptr;
        ZVBrowserNavigationType t_type = kZVBrowserNavigationTypeOther;
        // Starts true, so a page's own navigation is recorded without " frame" only if the call
        // wrote false.
        bool t_frame = true;
        // If anything about the request cannot be read, it is left to the browser and nothing is
        // recorded.
        if (!ZVBrowserNavigationRequestGetURL(p_request, t_url) ||
            !ZVBrowserNavigationRequestGetNavigationType(p_request, t_type) ||
            !ZVBrowserNavigationRequestIsFrame(p_request, t_frame))
            return false;
        std::string t_address = TakeText(t_url);
        // The part after the last slash, so an address ending in /go.html gives "go.html".
        std::string t_name = t_address.substr(t_address.rfind('/') + 1);
        static_cast<Requests *>(p_self)->seen.push_back(t_name + " type " + std::to_string(t_type) +
                                                         (t_frame ? " frame" : ""));
        // rfind from position 0 tests how the name starts. A request can be decided once: after
        // the cancel, Continue must fail. If it succeeded, this would return false and leave the
        // request to the browser.
        if (t_name.rfind("stop", 0) == 0)
            return ZVBrowserNavigationRequestCancel(p_request) && !ZVBrowserNavigationRequestContinue(p_request);
        if (t_name.rfind("go", 0) == 0)
            return ZVBrowserNavigationRequestContinue(p_request);
        // True for "drop" takes the request without deciding it; other names, such as start.html
        // and pass.html, give false.
        return t_name.rfind("drop", 0) == 0;
    }
};

TEST_F(WebKitBrowserTest, ARequestHandlerAllowsOrRefusesEachNavigationAndOneLetGoUndecidedIsRefused)
{
    // Each page's body is its own file name, which the loop below uses to tell which page is open.
    for (const char *t_name : {"stop.html", "go.html", "drop.html", "pass.html"})
        std::ofstream(m_folder + "/" + t_name) << "<html><body>" << t_name << "</body></html>";
    Requests t_requests;
    ASSERT_TRUE(ZVBrowserSetNavigationRequestHandler(m_browser, Requests::Decide, &t_requests));
    ASSERT_TRUE(LoadFile("start.html", "<html><body>start</body></html>"));
    // A load started by the program is reported with type 5; the clicked links below come with
    // type 0.
    EXPECT_EQ(t_requests.seen, std::vector<std::string>{"start.html type 5"});

    struct Case
    {
        const char *target;
        bool opens;
    } const kCases[] = {{"stop.html", false}, {"drop.html", false}, {"go.html", true}, {"pass.html", true}};
    for (const Case &t_case : kCases)
    {
        // Loaded afresh for each case, since an allowed link has taken the browser to another
        // page.
        ASSERT_TRUE(LoadFile("start.html", std::string("<html><body><a id=a href='") + t_case.target +
                                               "'>link</a></body></html>"));
        // Loading the start page went through the handler too, so its line is dropped before the
        // click.
        t_requests.seen.clear();
        Evaluate("document.getElementById('a').click(); 0");
        std::string t_target = "file://" + m_folder + "/" + t_case.target;
        // A page that should open gets the full half minute. One that should not is given a
        // second, and the wait has to run out.
        EXPECT_EQ(PumpUntil([&] { return Has("navigate complete " + t_target); }, t_case.opens ? 3000 : 100),
                  t_case.opens)
            << t_case.target;
        EXPECT_EQ(t_requests.seen, std::vector<std::string>{std::string(t_case.target) + " type 0"}) << t_case.target;
        // An opened page shows its file name; after a refusal the start page and its "link" are
        // still there.
        EXPECT_EQ(Evaluate("document.body.textContent"), t_case.opens ? t_case.target : "link") << t_case.target;
    }
}

// Records the challenge, then answers it with copies that pass to the browser. True only if both
// copies were made.
bool GiveCredentials(void *, ZVBrowserRef, bool p_proxy, const char *, const char *p_realm, int32_t p_scheme,
                     char **r_user, char **r_password)
{
    s_challenges.push_back(std::string(p_realm) + " scheme " + std::to_string(p_scheme) + (p_proxy ? " proxy" : ""));
    return ZVCStringClone("user", *r_user) && ZVCStringClone("secret", *r_password);
}

TEST_F(WebKitBrowserTest, CredentialsAPageAsksForComeFromTheHandlerAndAreRefusedWithoutOne)
{
    AuthServer t_server;
    ASSERT_TRUE(t_server.Start());
    // Without a handler the challenge is refused: the load ends without a page and raises no end event.
    m_events.clear();
    ASSERT_TRUE(ZVBrowserGoToURL(m_browser, t_server.URL().c_str()));
    // The server having seen the request proves that the challenge was sent; no event would tell.
    ASSERT_TRUE(PumpUntil([&] { return !t_server.Authorisations().empty(); }));
    // Waits a second for a third event, which must not come.
    PumpUntil([&] { return m_events.size() > 2; }, 100);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(m_events, (std::vector<std::string>{"navigate begin " + t_server.URL(), "documentLoad begin " + t_server.URL()}));
    EXPECT_EQ(t_server.Authorisations(), std::vector<std::string>{"none"});
    EXPECT_NE(Evaluate("document.body ? document.body.textContent : ''"), "let in ok");

    s_challenges.clear();
    ASSERT_TRUE(ZVBrowserSetCredentialsHandler(m_browser, GiveCredentials, nullptr));
    // The query makes the two addresses differ, so each wait matches its own load. The second load
    // shows that the handler is not asked again.
    for (int t_load = 0; t_load < 2; t_load++)
    {
        m_events.clear();
        ASSERT_TRUE(ZVBrowserGoToURL(m_browser, (t_server.URL() + "?" + std::to_string(t_load)).c_str()));
        ASSERT_TRUE(PumpUntil([&] { return Has("navigate complete " + t_server.URL() + "?" + std::to_string(t_load)); }));
        EXPECT_EQ(Evaluate("document.body.textContent"), "let in ok");
    }
    // The handler answered the one challenge (the network session reuses the credential for the realm while
    // it runs; it is not saved).
    EXPECT_EQ(s_challenges, std::vector<std::string>{"qv realm scheme 0"});
    std::vector<std::string> t_seen = t_server.Authorisations();
    // At least three: the refused load's request and one accepted request for each of the two
    // loads. The request that was challenged in between may add another.
    ASSERT_GE(t_seen.size(), 3u);
    EXPECT_EQ(t_seen.back(), "Basic dXNlcjpzZWNyZXQ=");
}

// Does without the fixture, whose SetUp needs a factory that works.
TEST(WebKitLibraryTest, AMissingWebKitFailsTheFactoryWithAReasonNamingTheLibrary)
{
    // The name has to be set before the factory is asked, since that is when the library is
    // loaded.
    ZVBrowserSetWebKitFileForTesting("libwebkit2gtk-missing.so.0");
    ZVBrowserFactoryRef t_factory = nullptr;
    EXPECT_FALSE(ZVBrowserFactoryGet("default", t_factory));
    // The library's own name fails like "default" does, so neither way round reaches a factory.
    EXPECT_FALSE(ZVBrowserFactoryGet("WebKitGTK", t_factory));
    EXPECT_STREQ(ZVBrowserWebKitFailure(), "could not load libwebkit2gtk-missing.so.0");
}

} // namespace
