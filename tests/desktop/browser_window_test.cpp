// The browser widget as a person meets it: an installer with a user interface puts a browser on its card,
// and the page (a local file the test writes) shows in the stack's window at the widget's rectangle,
// moving and hiding with it; the page's loading reaches the script as messages in order with their
// values, its properties read back as set, the page's JavaScript values come through both ways (do in
// browser too), nothing is dropped onto the page, and the browser goes with its stack and comes back
// with it.
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/desktop/desktop_program_fixture.h"

namespace
{

// The card runs the commands the test writes (kCommandPollHandler); every message of the browser is one
// line.
const char kBrowserScript[] = R"SOV(on startUp
   set the rect of this stack to "100,120,500,420"
   set the backColor of this card to "255,0,0"
   show this stack
   create widget "B" as "com.quorvane.widget.browser"
   set the rect of widget "B" to "50,50,250,200"
   put "kind " & the kind of widget "B"
   send "poll" to this card in 50 milliseconds
end startUp
function page pName
   return "file://" & the defaultFolder & "/" & pName
end page
command report pWhat, pUrl, pError
   set the itemDelimiter to "/"
   if pError is empty then
      put pWhat && item -1 of pUrl
   else
      put pWhat && item -1 of pUrl && "(failed)"
   end if
end report
on browserNavigateBegin pUrl
   report "navigate begin", pUrl
end browserNavigateBegin
on browserNavigateComplete pUrl
   report "navigate complete", pUrl
end browserNavigateComplete
on browserNavigateFailed pUrl, pError
   report "navigate failed", pUrl, pError
end browserNavigateFailed
on browserDocumentLoadBegin pUrl
   report "document begin", pUrl
end browserDocumentLoadBegin
on browserDocumentLoadComplete pUrl
   report "document complete", pUrl
end browserDocumentLoadComplete
on browserDocumentLoadFailed pUrl, pError
   report "document failed", pUrl, pError
end browserDocumentLoadFailed
on dragMove
   if the dragData["files"] is not empty then set the dragAction to "copy"
end dragMove
on dragDrop
   put "card took a drop"
end dragDrop
on dropped pText
   put "page took a drop: " & pText
end dropped
on reported pWhat, pList
   put "reported" && pWhat && pList[1] && pList[2][1] && pList[2][2]
end reported
)SOV";

const char kGreenPage[] = "<html><body style='margin:0;background:#00ff00'></body></html>";
class BrowserWindowTest : public DesktopProgramTest
{
  protected:
    static void SetUpTestSuite()
    {
        StartSuite(std::string("script \"Browser Test\"\n") + kBrowserScript + kCommandPollHandler,
                   "put \"loaded\"\n", "");
    }

    static void TearDownTestSuite() { EndSuite(); }

    void SetUp() override
    {
        DesktopProgramTest::SetUp();
        std::ofstream(m_folder + "/green.html") << kGreenPage;
        // WebKit's own processes keep what the toolkit keeps.
        std::ofstream(m_folder + "/leaks.supp", std::ios::app)
            << "leak:libwebkit2gtk-4.1.so\nleak:libjavascriptcoregtk-4.1.so\nleak:libsoup-3.0.so\n";
    }

    // The lines of the output after the first line that is the marker.
    std::string LinesAfter(const std::string &p_marker)
    {
        std::string t_output = "\n" + Output();
        size_t t_at = t_output.find("\n" + p_marker + "\n");
        return t_at == std::string::npos ? "" : t_output.substr(t_at + p_marker.size() + 2);
    }
};

TEST_F(BrowserWindowTest, ThePageShowsInTheStacksWindowAtTheWidgetAndMovesAndHidesWithIt)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("kind com.quorvane.widget.browser")) << Output();
    ASSERT_TRUE(Command("set the url of widget \"B\" to page(\"green.html\")", "")) << Output();
    ASSERT_TRUE(WaitForOutput("navigate complete green.html")) << Output();
    // The widget's rectangle 50,50,250,200 of the card at 100,120 on the screen: the page's green there,
    // the card's red around it.
    ASSERT_TRUE(WaitForPixel(200, 220, 0x00FF00)) << std::hex << PixelAt(200, 220);
    EXPECT_EQ(PixelAt(151, 171), 0x00FF00u);
    EXPECT_EQ(PixelAt(349, 319), 0x00FF00u);
    EXPECT_EQ(PixelAt(148, 220), 0xFF0000u);
    EXPECT_EQ(PixelAt(352, 220), 0xFF0000u);
    EXPECT_EQ(PixelAt(200, 322), 0xFF0000u);

    // Moved: the page follows, the card shows again where it was.
    ASSERT_TRUE(Command("set the rect of widget \"B\" to \"200,100,300,250\"", "")) << Output();
    EXPECT_TRUE(WaitForPixel(350, 300, 0x00FF00)) << std::hex << PixelAt(350, 300);
    EXPECT_TRUE(WaitForPixel(200, 220, 0xFF0000)) << std::hex << PixelAt(200, 220);
    EXPECT_EQ(PixelAt(298, 300), 0xFF0000u);

    // Hidden, then shown again.
    ASSERT_TRUE(Command("hide widget \"B\"", "")) << Output();
    EXPECT_TRUE(WaitForPixel(350, 300, 0xFF0000)) << std::hex << PixelAt(350, 300);
    ASSERT_TRUE(Command("show widget \"B\"", "")) << Output();
    EXPECT_TRUE(WaitForPixel(350, 300, 0x00FF00)) << std::hex << PixelAt(350, 300);
}

TEST_F(BrowserWindowTest, LoadingReachesTheScriptInOrderAndThePropertiesReadBackAsSet)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("kind com.quorvane.widget.browser")) << Output();
    ASSERT_TRUE(Command("put \"loading\"\nset the url of widget \"B\" to page(\"green.html\")", "")) << Output();
    ASSERT_TRUE(WaitForOutput("navigate complete green.html")) << Output();
    EXPECT_EQ(LinesAfter("loading"), "done \nnavigate begin green.html\ndocument begin green.html\n"
                                     "document complete green.html\nnavigate complete green.html\n");

    // A missing file fails with the error after the begin events.
    ASSERT_TRUE(Command("put \"missing\"\nset the url of widget \"B\" to page(\"missing.html\")", "")) << Output();
    ASSERT_TRUE(WaitForOutput("navigate failed missing.html (failed)")) << Output();
    EXPECT_EQ(LinesAfter("missing"), "done \nnavigate begin missing.html\ndocument begin missing.html\n"
                                     "document failed missing.html (failed)\nnavigate failed missing.html (failed)\n");

    // The page's values are WebKit's JavaScript engine's, which takes only the thread's own stack, while the
    // engine's scripts run on stacks of their own: a page's call of a handler the script named arrives with
    // its nested list as arrays, and a script's evaluation answers in the result.
    ASSERT_TRUE(Command("set the javaScriptHandlers of widget \"B\" to \"reported\"", "")) << Output();
    ASSERT_TRUE(Command("set the htmlText of widget \"B\" to \"<title>Made</title><script>"
                        "window.quorvane.reported('hi',[1,[2,3]])</script>\"",
                        ""))
        << Output();
    EXPECT_TRUE(WaitForOutput("reported hi 1 2 3")) << Output();
    EXPECT_TRUE(Command("do \"document.title + ' ' + (6 * 7)\" in widget \"B\"", "Made 42")) << Output();
    EXPECT_TRUE(Command("do \"nothing.here()\" in widget \"B\"\nput \"after a failed do\"", "with error 162"))
        << Output();
    EXPECT_EQ(Output().find("after a failed do"), std::string::npos) << Output();

    // The properties read back as set.
    EXPECT_TRUE(Command("set the userAgent of widget \"B\" to \"Tester/1.0\"\n"
                        "set the allowNewWindows of widget \"B\" to true\n"
                        "return the userAgent of widget \"B\" && the allowNewWindows of widget \"B\" && "
                        "the enableContextMenu of widget \"B\" && the rect of widget \"B\"",
                        "Tester/1.0 true true 50,50,250,200"))
        << Output();
    EXPECT_TRUE(Command("set the htmlText of widget \"B\" to \"<p>Made here</p>\"\n"
                        "wait 1 second with messages\n"
                        "return (the htmlText of widget \"B\" contains \"Made here\") && \"[\" & the url of widget \"B\" & \"]\"",
                        "true []"))
        << Output();
}

TEST_F(BrowserWindowTest, TheBrowserGoesWithItsStackAndComesBackWithItsPage)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("kind com.quorvane.widget.browser")) << Output();
    ASSERT_TRUE(Command("set the url of widget \"B\" to page(\"green.html\")", "")) << Output();
    ASSERT_TRUE(WaitForPixel(200, 220, 0x00FF00)) << std::hex << PixelAt(200, 220);
    // Closed, its browser goes (the view leaves the window before the window does); opened again, a new
    // browser shows the page it had.
    ASSERT_TRUE(Command("close this stack\nwait 500 milliseconds with messages\n"
                        "put \"closed, url \" & the url of widget \"B\"",
                        ""))
        << Output();
    EXPECT_NE(Output().find("closed, url file://" + m_folder + "/green.html"), std::string::npos) << Output();
    EXPECT_TRUE(WaitForPixel(200, 220, 0x000000)) << std::hex << PixelAt(200, 220);
    ASSERT_TRUE(Command("put \"reopened\"\ngo stack \"Browser Test\"", "")) << Output();
    EXPECT_TRUE(WaitForPixel(200, 220, 0x00FF00)) << std::hex << PixelAt(200, 220);
    // The new browser's loading reaches the script as the first one's did.
    ASSERT_TRUE(WaitForOutput("navigate complete green.html")) << Output();
    EXPECT_EQ(LinesAfter("reopened"), "done \nnavigate begin green.html\ndocument begin green.html\n"
                                      "document complete green.html\nnavigate complete green.html\n");
    EXPECT_TRUE(Command("do \"String(6 * 7) + ' ' + location.pathname.split('/').pop()\" in browser",
                        "42 green.html"))
        << Output();
}

// Another program drags a file onto the page, which would take it (and WebKit would open a file dropped
// on a page that does not): the browser refuses the drop, and it does not fall through to the card, which
// takes files.
TEST_F(BrowserWindowTest, NothingIsDroppedOntoThePageNorThroughItOntoTheCard)
{
    std::ofstream(m_folder + "/drop.html")
        << "<html><body style='margin:0;background:#00ff00;height:100%'><script>"
           "document.addEventListener('dragover',function(e){e.preventDefault();});"
           "document.addEventListener('drop',function(e){e.preventDefault();"
           "window.quorvane.dropped(e.dataTransfer.getData('text/uri-list'));});</script></body></html>";
    std::ofstream(m_folder + "/offer.bin") << "file://" << m_folder << "/green.html\r\n";
    StartEngine();
    ASSERT_TRUE(WaitForOutput("kind com.quorvane.widget.browser")) << Output();
    ASSERT_TRUE(Command("set the javaScriptHandlers of widget \"B\" to \"dropped\"\n"
                        "set the url of widget \"B\" to page(\"drop.html\")",
                        ""))
        << Output();
    ASSERT_TRUE(WaitForOutput("navigate complete drop.html")) << Output();
    ASSERT_TRUE(WaitForPixel(250, 250, 0x00FF00)) << std::hex << PixelAt(250, 250);

    pid_t t_client = 0;
    std::string t_command = "DISPLAY=" + s_session->GetDisplay() + " GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 exec '" +
                            QV_DRAG_CLIENT + "' 600 100 text/uri-list '" + m_folder + "/offer.bin' >'" + m_folder +
                            "/client.txt' 2>&1";
    const char *t_argv[] = {"/bin/sh", "-c", t_command.c_str(), nullptr};
    ASSERT_EQ(posix_spawn(&t_client, "/bin/sh", nullptr, nullptr, const_cast<char **>(t_argv), environ), 0);
    auto t_client_says = [&](const std::string &p_text) {
        auto t_end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (ReadFile(m_folder + "/client.txt").find(p_text) == std::string::npos &&
               std::chrono::steady_clock::now() < t_end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return ReadFile(m_folder + "/client.txt").find(p_text) != std::string::npos;
    };
    EXPECT_TRUE(t_client_says("ready"));
    // A press in the other program's window, a slow move onto the page and a release there.
    s_session->Run("xdotool mousemove 700 150 mousedown 1");
    for (int i = 1; i <= 12; i++)
    {
        int t_x = 700 + (250 - 700) * i / 12, t_y = 150 + (250 - 150) * i / 12;
        s_session->Run("xdotool mousemove " + std::to_string(t_x) + " " + std::to_string(t_y));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    s_session->Run("xdotool mouseup 1");
    // The drag ends with no action taken.
    EXPECT_TRUE(t_client_says("drag ended: action 0")) << ReadFile(m_folder + "/client.txt");
    kill(t_client, SIGKILL);
    waitpid(t_client, nullptr, 0);
    EXPECT_TRUE(Command("wait 500 milliseconds with messages\nreturn \"after the drag\"", "after the drag"))
        << Output();
    EXPECT_EQ(Output().find("took a drop"), std::string::npos) << Output();
    EXPECT_EQ(Output().find("green.html"), std::string::npos) << Output();
}

TEST_F(BrowserWindowTest, DoInBrowserRunsInTheCardsBrowserAndFailsOnACardWithout)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("kind com.quorvane.widget.browser")) << Output();
    // The page loads in its own time: the script asks until the title is there.
    const std::string t_await_title = "repeat 200 times\ndo \"document.title\" in browser\n"
                                      "if the result is \"Made\" then exit repeat\n"
                                      "wait 100 milliseconds with messages\nend repeat\nreturn empty";
    ASSERT_TRUE(Command("set the htmlText of widget \"B\" to \"<title>Made</title>\"\n" + t_await_title, ""))
        << Output();
    EXPECT_TRUE(Command("do \"document.title + ' ' + (6 * 7)\" in browser", "Made 42")) << Output();
    // The page's own error stops the script, as in the widget form.
    EXPECT_TRUE(Command("do \"nothing.here()\" in browser\nput \"after a failed do\"", "with error 162"))
        << Output();
    EXPECT_EQ(Output().find("after a failed do"), std::string::npos) << Output();
    // A browser inside a group is found as well; a card without one refuses the text.
    // Grouped, the widget's page loads again, in its own time too.
    ASSERT_TRUE(Command("group widget \"B\"\n" + t_await_title, "")) << Output();
    EXPECT_TRUE(Command("do \"document.title\" in browser", "Made")) << Output();
    EXPECT_TRUE(Command("create card\ndo \"1\" in browser", "with error 702")) << Output();
}

} // namespace
