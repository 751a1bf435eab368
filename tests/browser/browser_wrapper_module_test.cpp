// Test links: the whole engine
// The browser wrapper module of the module language, called as module code calls it, over a browser of
// the test's own: properties go to the getter and setter of their kind by number, unknown and refused ones
// throw naming the property, browser lists and dictionaries become lists and arrays (a failure is one line
// of the engine log), and the engine's run loop is set up once however often the module starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "browser/browser.h"
#include "browser/browser_dictionary.h"
#include "browser/browser_list.h"
#include "engine/exec/extension_loader.h"
#include "engine/objects/legacy_helpers.h"
#include "engine/runtime/event_queue.h"
#include "engine/runtime/screen.h"
#include "foundation/array.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/foreign.h"
#include "foundation/proper_list.h"
#include "modules/script.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

// Records the property calls that reach it; each answers as `answer` says.
class RecordingBrowser : public ZVBrowser
{
  public:
    void *GetNativeLayer() override { return nullptr; }
    bool GetRect(ZVBrowserRect &) override { return true; }
    bool SetRect(const ZVBrowserRect &) override { return true; }
    bool GetBoolProperty(ZVBrowserProperty p_property, bool &r_value) override
    {
        calls += "get bool " + std::to_string(p_property) + ";";
        // Written even when the call is to be refused, so the module has to go by the returned
        // answer and not by the value.
        r_value = true;
        return answer;
    }
    bool SetBoolProperty(ZVBrowserProperty p_property, bool p_value) override
    {
        calls += "set bool " + std::to_string(p_property) + " " + (p_value ? "true" : "false") + ";";
        return answer;
    }
    bool GetStringProperty(ZVBrowserProperty p_property, char *&r_utf8) override
    {
        calls += "get string " + std::to_string(p_property) + ";";
        // A refusal makes no copy; otherwise the string is a fresh one that the receiver has to
        // free.
        return answer && ZVCStringClone("<p>page</p>", r_utf8);
    }
    bool SetStringProperty(ZVBrowserProperty p_property, const char *p_utf8) override
    {
        calls += "set string " + std::to_string(p_property) + " " + p_utf8 + ";";
        return answer;
    }
    bool GetIntegerProperty(ZVBrowserProperty p_property, int32_t &r_value) override
    {
        calls += "get integer " + std::to_string(p_property) + ";";
        r_value = 5;
        return answer;
    }
    bool SetIntegerProperty(ZVBrowserProperty p_property, int32_t p_value) override
    {
        calls += "set integer " + std::to_string(p_property) + " " + std::to_string(p_value) + ";";
        return answer;
    }
    bool GoBack() override { return true; }
    bool GoForward() override { return true; }
    bool GoToURL(const char *) override { return true; }
    bool LoadHTMLText(const char *, const char *) override { return true; }
    bool StopLoading() override { return true; }
    bool Reload() override { return true; }
    bool EvaluateJavaScript(const char *, char *&) override { return false; }

    std::string calls;
    bool answer = true;
};

// Boxes the address as the module language's pointer value, the form in which the handlers are
// given a browser, list or dictionary. The new reference goes to the caller, in practice to Call,
// which releases it.
ZVValueRef PointerValue(void *p_pointer)
{
    ZVForeignValueRef t_value = nullptr;
    EXPECT_TRUE(ZVForeignValueCreate(kZVPointerTypeInfo, &p_pointer, t_value));
    return t_value;
}

class BrowserWrapperModuleTest : public ScriptTest
{
  protected:
    // Order matters: the script engine comes up first, then the extensions, then the module is
    // looked up, and last comes the instance that Call works on.
    void SetUp() override
    {
        ScriptTest::SetUp();
        ASSERT_TRUE(ZVExtensionEnsureStarted());
        ZVScriptModuleRef t_module = nullptr;
        ASSERT_TRUE(ZVScriptLookupModule(ZVNAME("com.quorvane.extensions.webtrellis"), t_module)) << Error();
        ASSERT_TRUE(ZVScriptCreateInstanceOfModule(t_module, m_instance)) << Error();
    }

    void TearDown() override
    {
        // The instance goes while the engine is still up, and a pending error is dropped so that
        // the next test does not find it.
        ZVScriptReleaseInstance(m_instance);
        ZVErrorReset();
        ScriptTest::TearDown();
    }

    static std::string Error()
    {
        // Peeking leaves the error pending, so the reset below is what clears it. A second call in
        // a row therefore reads "<no error>".
        ZVErrorRef t_error = ZVErrorPeek();
        std::string t_text = "<no error>";
        char *t_utf8 = nullptr;
        if (t_error != nullptr && ZVStringConvertToUTF8String(ZVErrorGetMessage(t_error), t_utf8))
        {
            t_text = t_utf8;
            ZVMemoryDeallocate(t_utf8);
        }
        ZVErrorReset();
        return t_text;
    }

    // Calls the handler; its result (or "error: MESSAGE") as the script would see it.
    std::string Call(const char *p_handler, std::vector<ZVValueRef> p_arguments, ZVValueRef *r_out = nullptr)
    {
        ZVValueRef t_result = nullptr;
        // The arguments are handed over as an array the callee may write into: an out parameter's
        // new value replaces the slot that was passed in.
        bool t_ok = ZVScriptCallHandlerOfInstanceByName(m_instance, ZVNAME(p_handler), p_arguments.data(),
                                                        uint32_t(p_arguments.size()), t_result);
        std::string t_text = t_ok ? Script(t_result) : "error: " + Error();
        ZVValueRelease(t_result);
        // The last argument is the out value the caller asked for, and the caller's to release.
        if (r_out != nullptr)
        {
            *r_out = p_arguments.back();
            p_arguments.pop_back();
        }
        // Call uses up one reference to each argument, which is why the tests retain shared
        // constants before passing them and do not release what they passed.
        for (ZVValueRef t_each : p_arguments)
            ZVValueRelease(t_each);
        return t_text;
    }

    // A module value as the script sees it, arrays written out with their keys in order.
    std::string Script(ZVValueRef p_value)
    {
        ZVExecContext t_context(nullptr, nullptr, nullptr);
        // Conversion works on t_value in place, so it gets a reference of its own and p_value
        // remains the caller's. A missing result is shown as null.
        ZVValueRef t_value = ZVValueRetain(p_value != nullptr ? p_value : kZVNull);
        if (!ZVExtensionConvertToScriptValue(t_context, t_value))
        {
            ZVValueRelease(t_value);
            return "unconvertible: " + Error();
        }
        std::string t_text = Describe(t_value);
        ZVValueRelease(t_value);
        return t_text;
    }

    // Writes an array as {key:value,...}, calling itself for the elements, and other values in the
    // script's string form. A list of 1 and "two" reads {1:1,2:two}.
    std::string Describe(ZVValueRef p_value)
    {
        if (ZVValueGetTypeCode(p_value) == kZVValueTypeCodeArray)
        {
            std::vector<std::string> t_pairs;
            uint32_t t_position = 0;
            ZVNameRef t_key = nullptr;
            ZVValueRef t_element = nullptr;
            while (ZVArrayIterate(static_cast<ZVArrayRef>(p_value), t_position, t_key, t_element))
                t_pairs.push_back(std::string(ZVStringGetCString(ZVNameGetString(t_key))) + ":" + Describe(t_element));
            // Sorting makes the text independent of the order in which the array yields its keys.
            // It compares text, not numbers: with ten elements "10:" would come before "1:", since
            // the digit 0 sorts before the colon.
            std::sort(t_pairs.begin(), t_pairs.end());
            std::string t_text = "{";
            // A length above 1 means a pair already follows the brace, so a comma is due; an empty
            // array gives {}.
            for (const std::string &t_pair : t_pairs)
                t_text += (t_text.size() > 1 ? "," : "") + t_pair;
            return t_text + "}";
        }
        ZVExecContext t_context(nullptr, nullptr, nullptr);
        ZVAutoRelease<ZVStringRef> t_text;
        if (!t_context.ConvertToString(p_value, t_text.Out()))
            return "<undescribable>";
        return ZVStringGetCString(t_text.Get());
    }

    ZVScriptInstanceRef m_instance = nullptr;
};

TEST_F(BrowserWrapperModuleTest, PropertiesReachTheAccessorOfTheirKindByNumber)
{
    // The name to ask for, the text the script should get, and the one call the browser should
    // see. The values are RecordingBrowser's fixed answers.
    struct Case
    {
        const char *name;
        const char *value;
        const char *calls;
    } const kCases[] = {
        {"htmlText", "<p>page</p>", "get string 7;"},
        {"dataDetectorTypes", "5", "get integer 16;"},
        {"verticalScrollbarEnabled", "true", "get bool 0;"},
        {"canGoBack", "true", "get bool 15;"},
        {"javaScriptHandlers", "<p>page</p>", "get string 9;"},
    };
    // Asked again at the end of the test: the number must be the same after the gets and sets in
    // between.
    EXPECT_EQ(Call("browserLookupProperty", {ZVValueRetain(ZVSTR("scrollCanBounce"))}), "18");
    for (const Case &t_case : kCases)
    {
        RecordingBrowser *t_browser = new RecordingBrowser;
        EXPECT_EQ(Call("browserGetProperty", {PointerValue(t_browser), ZVValueRetain(ZVSTR(t_case.name))}),
                  t_case.value)
            << t_case.name;
        EXPECT_EQ(t_browser->calls, t_case.calls) << t_case.name;
        t_browser->Release();
    }
    RecordingBrowser *t_browser = new RecordingBrowser;
    EXPECT_EQ(Call("browserSetProperty", {PointerValue(t_browser), ZVValueRetain(ZVSTR("userAgent")),
                                          ZVValueRetain(ZVSTR("Agent 1"))}),
              "");
    EXPECT_EQ(Call("browserSetProperty",
                   {PointerValue(t_browser), ZVValueRetain(ZVSTR("allowNewWindows")), ZVValueRetain(kZVTrue)}),
              "");
    // The number is handed over to Call with the reference made here, so the test does not release
    // it.
    ZVNumberRef t_number = nullptr;
    ASSERT_TRUE(ZVNumberCreateWithInteger(3, t_number));
    EXPECT_EQ(Call("browserSetProperty", {PointerValue(t_browser), ZVValueRetain(ZVSTR("dataDetectorTypes")), t_number}),
              "");
    // Three sets of three kinds, a string, a boolean and an integer, each passed to the setter of
    // its own kind and to no other.
    EXPECT_EQ(t_browser->calls, "set string 8 Agent 1;set bool 2 true;set integer 16 3;");
    EXPECT_EQ(Call("browserLookupProperty", {ZVValueRetain(ZVSTR("scrollCanBounce"))}), "18");
    t_browser->Release();
}

TEST_F(BrowserWrapperModuleTest, UnknownAndRefusedPropertiesThrowNamingTheProperty)
{
    RecordingBrowser *t_browser = new RecordingBrowser;
    EXPECT_EQ(Call("browserGetProperty", {PointerValue(t_browser), ZVValueRetain(ZVSTR("colour"))}),
              "error: Unknown property: colour");
    EXPECT_EQ(t_browser->calls, "");
    // From here the browser is asked for a property the module knows but refuses it, which gives a
    // different message and, as the log below shows, one call for each attempt.
    t_browser->answer = false;
    EXPECT_EQ(Call("browserGetProperty", {PointerValue(t_browser), ZVValueRetain(ZVSTR("url"))}),
              "error: Error retrieving browser property: url");
    EXPECT_EQ(Call("browserSetProperty",
                   {PointerValue(t_browser), ZVValueRetain(ZVSTR("url")), ZVValueRetain(ZVSTR("http://x.invalid/"))}),
              "error: Error setting browser property: url");
    EXPECT_EQ(t_browser->calls, "get string 6;set string 6 http://x.invalid/;");
    t_browser->Release();
}

TEST_F(BrowserWrapperModuleTest, ListsAndDictionariesBecomeListsAndArraysAndANoneElementIsOneLogLine)
{
    // Scripts hear the log as "logChanged" at the default stack's card.
    char t_template[] = "/tmp/qv_wrapper_XXXXXX";
    // mkdtemp writes the final name over the X's, so the template has to be a writable array.
    ASSERT_NE(mkdtemp(t_template), nullptr);
    std::filesystem::path t_path = std::filesystem::path(t_template) / "log.sov";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is run. The handler adds a bar after each message, which lets the test count
    // messages as well as lines.
    std::ofstream(t_path) << "script \"Log\"\non test\nend test\non logChanged pText\n  global gLog\n"
                             "  put pText & \"|\" after gLog\nend logChanged\n";
    ZVStack *t_stack = nullptr;
    ASSERT_NE(RunStackFile(t_path.string(), t_stack), kZVExecStatusError);

    ZVBrowserListRef t_inner = nullptr, t_list = nullptr;
    ZVBrowserDictionaryRef t_dictionary = nullptr;
    ASSERT_TRUE(ZVBrowserListCreate(t_list, 0) && ZVBrowserListCreate(t_inner, 0) &&
                ZVBrowserDictionaryCreate(t_dictionary, 0));
    // t_inner is stored twice, in the dictionary and in the list, so the expected text has it at
    // key 5 and again under tags at key 6.
    ZVBrowserListAppendInteger(t_inner, 1);
    ZVBrowserListAppendUTF8String(t_inner, "two");
    ZVBrowserDictionarySetUTF8String(t_dictionary, "Name", "Ann");
    ZVBrowserDictionarySetList(t_dictionary, "tags", t_inner);
    ZVBrowserListAppendBoolean(t_list, true);
    ZVBrowserListAppendInteger(t_list, 42);
    ZVBrowserListAppendDouble(t_list, 2.5);
    ZVBrowserListAppendUTF8String(t_list, "text");
    ZVBrowserListAppendList(t_list, t_inner);
    ZVBrowserListAppendDictionary(t_list, t_dictionary);
    ZVValueRef t_out = nullptr;
    // The null is the slot for the out value. Passing &t_out has Call hand that value over instead
    // of releasing it, so the test must release it.
    EXPECT_EQ(Call("browserListToQVBList", {PointerValue(t_list), nullptr}, &t_out), "true");
    // Scripts see lists as arrays keyed from 1.
    EXPECT_EQ(Script(t_out), "{1:true,2:42,3:2.5,4:text,5:{1:1,2:two},6:{Name:Ann,tags:{1:1,2:two}}}");
    ZVValueRelease(t_out);
    t_out = nullptr;
    EXPECT_EQ(Call("browserDictionaryToQVBArray", {PointerValue(t_dictionary), nullptr}, &t_out), "true");
    EXPECT_EQ(Script(t_out), "{Name:Ann,tags:{1:1,2:two}}");
    ZVValueRelease(t_out);

    // A list grown past what was stored holds elements of no type, which do not cross.
    ZVBrowserListRef t_holey = nullptr;
    ASSERT_TRUE(ZVBrowserListCreate(t_holey, 2));
    // Index 1 is left without a type, and that alone makes the conversion fail.
    ZVBrowserListSetInteger(t_holey, 0, 7);
    EXPECT_EQ(Call("browserListToQVBList", {PointerValue(t_holey), nullptr}), "false");
    // A list holding a list with a hole fails where the inner conversion failed.
    ZVBrowserListAppendList(t_list, t_holey);
    // t_list had six elements, so the list with the hole sits at index 6 counted from 0, the
    // number the log line gives.
    EXPECT_EQ(Call("browserListToQVBList", {PointerValue(t_list), nullptr}), "false");
    // The log reaches the script through the event queue, so the queue is drained before gLog is
    // read.
    while (ZVEventQueueDispatchOne())
        ;
    // The first failure gives one line, the second two: the inner list's and the outer's. The
    // single bar at the end shows that all three came in one logChanged.
    EXPECT_EQ(Global("gLog"), "unrecognised type 0\nunrecognised type 0\ncouldn't convert list 6|");
    ZVBrowserListRelease(t_holey);
    ZVBrowserListRelease(t_inner);
    ZVBrowserDictionaryRelease(t_dictionary);
    ZVBrowserListRelease(t_list);
    std::filesystem::remove_all(t_template);
}

int s_library_passes = 0;
void CountPass(void *)
{
    s_library_passes += 1;
}

TEST_F(BrowserWrapperModuleTest, StartingTheModuleTwiceSetsTheEngineRunLoopUpOnce)
{
    ASSERT_TRUE(ZVBrowserLibraryAddRunloopAction(CountPass, nullptr));
    EXPECT_EQ(Call("webtrellisInit", {}), "");
    EXPECT_EQ(Call("webtrellisInit", {}), "");
    // One pass of the engine's loop gives one library pass, although the module was started twice.
    g_engine.screen->RunRunloopActions();
    EXPECT_EQ(s_library_passes, 1);
    // One teardown balances the one setup: the engine's loop no longer drives the library's.
    ZVEngineBrowserLibraryTeardownRunloop();
    g_engine.screen->RunRunloopActions();
    EXPECT_EQ(s_library_passes, 1);
    // The library's actions are not tied to the fixture, so the test takes its own out.
    ZVBrowserLibraryRemoveRunloopAction(CountPass, nullptr);
}

} // namespace
