// Drags that start in the engine's windows: selected field text, a file list a handler puts on the drag
// board, and the engine's own private data go to the program under the pointer in the forms it reads;
// dragEnd hears the action that program chose; the drag image follows the pointer while the drag is held.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/desktop/desktop_program_fixture.h"

namespace
{

// The engine's window at (100, 100), 300 by 200: a field whose first word is selected once the window is
// up, a field to drop on,
// a button that drags a file list with private data, a button that drags text with a red image held 5
// pixels in from its corner. Another program's window at (600, 100).
const char kDragScript[] = R"(on startUp
   set the rect of this stack to "100,100,400,300"
   set the backColor of this card to "255,255,255"
   create field "Source"
   set the rect of field "Source" to "10,10,290,40"
   put "these words" into field "Source"
   create field "Target"
   set the rect of field "Target" to "10,50,290,80"
   put "end" into field "Target"
   create button "Files"
   set the rect of button "Files" to "10,100,100,130"
   create button "Pictured"
   set the rect of button "Pictured" to "110,100,200,130"
   create image "Red"
   set the rect of image "Red" to "250,150,290,180"
   set the visible of image "Red" to false
   put empty into tPixels
   repeat 40 * 30
      put numToByte(0) & numToByte(255) & numToByte(0) & numToByte(0) after tPixels
   end repeat
   set the imageData of image "Red" to tPixels
   show this stack
   send "selectWord" to me in 200 milliseconds
end startUp
on selectWord
   select char 1 to 5 of field "Source"
   put "ready"
end selectWord
on dragStart
   if the short name of the target is "Files" then
      set the dragData["files"] to "/tmp/one file" & return & "/tmp/two"
      set the fullDragData["private"] to "kept inside"
      set the allowableDragActions to "copy"
   else if the short name of the target is "Pictured" then
      set the dragData["text"] to "pictured"
      set the dragImage to the id of image "Red"
      set the dragImageOffset to "5,5"
   else
      pass dragStart
   end if
end dragStart
on dragEnd
   put "drag ended: " & the short name of the target & ", action " & the dragAction
   pass dragEnd
end dragEnd
on mouseUp
   put "fields: " & field "Source" & "|" & field "Target"
end mouseUp
)";

class GtkDragSourceTest : public DesktopProgramTest
{
  protected:
    static void SetUpTestSuite()
    {
        StartSuite(std::string("script \"Drag Source Test\"\n") + kDragScript, "put \"loaded\"\n", "");
    }
    static void TearDownTestSuite() { EndSuite(); }

    void TearDown() override
    {
        if (m_client > 0)
        {
            kill(m_client, SIGKILL);
            waitpid(m_client, nullptr, 0);
        }
        DesktopProgramTest::TearDown();
    }

    void StartAll(const std::string &p_client_action)
    {
        StartEngine();
        ASSERT_TRUE(WaitForOutput("ready")) << Output();
        ASSERT_TRUE(WaitForPixel(300, 280, 0xFFFFFF));
        std::ofstream(m_folder + "/offer.bin") << "";
        std::string t_command = "DISPLAY=" + s_session->GetDisplay() +
                                " GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 exec '" + QV_DRAG_CLIENT +
                                "' 600 100 text/plain '" + m_folder + "/offer.bin' " + p_client_action + " >'" +
                                m_folder + "/client.txt' 2>&1";
        const char *t_argv[] = {"/bin/sh", "-c", t_command.c_str(), nullptr};
        ASSERT_EQ(posix_spawn(&m_client, "/bin/sh", nullptr, nullptr, const_cast<char **>(t_argv), environ), 0);
        ASSERT_TRUE(WaitForClient("ready")) << Client();
    }

    std::string Client() { return ReadFile(m_folder + "/client.txt"); }

    bool WaitForClient(const std::string &p_text, double p_seconds = 20)
    {
        auto t_end = std::chrono::steady_clock::now() + std::chrono::duration<double>(p_seconds);
        while (Client().find(p_text) == std::string::npos && std::chrono::steady_clock::now() < t_end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return Client().find(p_text) != std::string::npos;
    }

    // A press at the start, a move in steps to the end (each seen before the next), the button still down.
    void PressAndMove(int p_x0, int p_y0, int p_x1, int p_y1)
    {
        s_session->Run("xdotool mousemove " + std::to_string(p_x0) + " " + std::to_string(p_y0) + " mousedown 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (int i = 1; i <= 16; i++)
        {
            int t_x = p_x0 + (p_x1 - p_x0) * i / 16, t_y = p_y0 + (p_y1 - p_y0) * i / 16;
            s_session->Run("xdotool mousemove " + std::to_string(t_x) + " " + std::to_string(t_y));
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

    void DragAndDrop(int p_x0, int p_y0, int p_x1, int p_y1)
    {
        PressAndMove(p_x0, p_y0, p_x1, p_y1);
        s_session->Run("xdotool mouseup 1");
    }

    pid_t m_client = 0;
};

} // namespace

// The selected word, as the engine's window shows it: card (30, 25).
constexpr int kWordX = 130, kWordY = 125;

TEST_F(GtkDragSourceTest, SelectedTextDropsInAnotherProgramWhichChoosesMove)
{
    ASSERT_NO_FATAL_FAILURE(StartAll("move"));
    DragAndDrop(kWordX, kWordY, 700, 150);
    EXPECT_TRUE(WaitForClient("dropped: these, action move")) << Client();
    EXPECT_TRUE(WaitForOutput("drag ended: Source, action move")) << Output();
    // The styled text goes in the engine's own form too, and as HTML.
    EXPECT_NE(Client().find(" application/x-quorvane-styled-text"), std::string::npos) << Client();
    EXPECT_NE(Client().find(" text/html"), std::string::npos) << Client();
}

TEST_F(GtkDragSourceTest, AFileListGoesAsURIsAndThePrivateDataStaysInside)
{
    ASSERT_NO_FATAL_FAILURE(StartAll("copy"));
    DragAndDrop(150, 215, 700, 150);
    EXPECT_TRUE(WaitForClient("dropped: file:///tmp/one%20file|file:///tmp/two, action copy")) << Client();
    EXPECT_TRUE(WaitForOutput("drag ended: Files, action copy")) << Output();
    EXPECT_EQ(Client().find("kept inside"), std::string::npos) << Client();
    EXPECT_EQ(Client().find("private"), std::string::npos) << Client();
}

TEST_F(GtkDragSourceTest, ADropWhereNothingTakesItEndsWithNoAction)
{
    ASSERT_NO_FATAL_FAILURE(StartAll("copy"));
    DragAndDrop(kWordX, kWordY, 500, 600);
    EXPECT_TRUE(WaitForOutput("drag ended: Source, action none")) << Output();
    EXPECT_EQ(Client().find("dropped"), std::string::npos) << Client();
}

TEST_F(GtkDragSourceTest, TextDraggedBetweenTheEnginesFieldsMovesThere)
{
    ASSERT_NO_FATAL_FAILURE(StartAll("copy"));
    // Into the target field, before its text.
    DragAndDrop(kWordX, kWordY, 119, 165);
    EXPECT_TRUE(WaitForOutput("drag ended: Source, action move")) << Output();
    s_session->Run("xdotool mousemove 300 280 click 1");
    EXPECT_TRUE(WaitForOutput("fields:  words|theseend")) << Output();
}

TEST_F(GtkDragSourceTest, TheDragImageFollowsThePointerHeldAtItsOffset)
{
    ASSERT_NO_FATAL_FAILURE(StartAll("copy"));
    // Nothing red there before the drag.
    ASSERT_NE(PixelAt(615, 510), 0xFF0000u);
    PressAndMove(255, 215, 600, 500);
    // The 40 by 30 image with the pointer 5 pixels in from its top left corner.
    EXPECT_TRUE(WaitForPixel(615, 510, 0xFF0000, 10));
    EXPECT_EQ(PixelAt(596, 496), 0xFF0000u);
    EXPECT_EQ(PixelAt(633, 523), 0xFF0000u);
    EXPECT_NE(PixelAt(592, 510), 0xFF0000u);
    EXPECT_NE(PixelAt(637, 510), 0xFF0000u);
    s_session->Run("xdotool mouseup 1");
    EXPECT_TRUE(WaitForOutput("drag ended: Pictured, action none")) << Output();
    auto t_end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (PixelAt(615, 510) == 0xFF0000u && std::chrono::steady_clock::now() < t_end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NE(PixelAt(615, 510), 0xFF0000u);
}
