// Drags between the engine's windows and another program's: a file list or text dragged from another
// program's window onto a card or a field reaches the scripts as dragEnter, dragMove and dragDrop with the
// dragged data, and dropped text goes into the field where nothing handles the drop.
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

// The engine's window at (100, 100), 300 by 200, with a field at the top; another program's at (600, 100).
const char kDropScript[] = R"(on startUp
   set the rect of this stack to "100,100,400,300"
   set the backColor of this card to "255,255,255"
   create field "Drop"
   set the rect of field "Drop" to "10,10,290,60"
   put "before" into field "Drop"
   show this stack
   put "ready"
end startUp
on dragEnter
   put "enter " & word 1 of the name of the target
   set the dragAction to "copy"
   pass dragEnter
end dragEnter
on dragMove pX, pY
   -- Over the card itself nothing chose an action yet: the card takes file lists.
   if word 1 of the name of the target is "card" and the dragData["files"] is not empty then
      if the dragAction is not "copy" then put "move over card at " & pX & "," & pY
      set the dragAction to "copy"
   end if
end dragMove
on dragDrop
   if word 1 of the name of the target is "card" then
      put "drop files: " & replaceText(the dragData["files"], return, "|") & ", action " & the dragAction
   else
      pass dragDrop
   end if
end dragDrop
on mouseUp
   put "field now: " & field "Drop"
end mouseUp
)";

class GtkDragAndDropTest : public DesktopProgramTest
{
  protected:
    static void SetUpTestSuite()
    {
        StartSuite(std::string("script \"Drop Test\"\n") + kDropScript, "put \"loaded\"\n", "");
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

    // The other program, offering a drag of the bytes under the type.
    bool StartClient(const std::string &p_type, const std::string &p_bytes)
    {
        std::ofstream(m_folder + "/offer.bin", std::ios::binary) << p_bytes;
        std::string t_command = "DISPLAY=" + s_session->GetDisplay() + " GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 exec '" +
                                QV_DRAG_CLIENT + "' 600 100 '" + p_type + "' '" + m_folder + "/offer.bin' >'" +
                                m_folder + "/client.txt' 2>&1";
        const char *t_argv[] = {"/bin/sh", "-c", t_command.c_str(), nullptr};
        if (posix_spawn(&m_client, "/bin/sh", nullptr, nullptr, const_cast<char **>(t_argv), environ) != 0)
            return false;
        auto t_end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (ReadFile(m_folder + "/client.txt").find("ready") == std::string::npos &&
               std::chrono::steady_clock::now() < t_end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return ReadFile(m_folder + "/client.txt").find("ready") != std::string::npos;
    }

    // A press in the other program's window, a slow move to the point and a release there.
    void DragTo(int p_x, int p_y)
    {
        s_session->Run("xdotool mousemove 700 150 mousedown 1");
        for (int i = 1; i <= 12; i++)
        {
            int t_x = 700 + (p_x - 700) * i / 12, t_y = 150 + (p_y - 150) * i / 12;
            s_session->Run("xdotool mousemove " + std::to_string(t_x) + " " + std::to_string(t_y));
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        s_session->Run("xdotool mouseup 1");
    }

    pid_t m_client = 0;
};

} // namespace

TEST_F(GtkDragAndDropTest, AFileListDraggedFromAnotherProgramDropsOnTheCard)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("ready")) << Output();
    ASSERT_TRUE(WaitForPixel(300, 250, 0xFFFFFF));
    ASSERT_TRUE(StartClient("text/uri-list", "file:///tmp/one%20file\r\nfile:///tmp/two\r\n"));
    DragTo(250, 250);
    EXPECT_TRUE(WaitForOutput("drop files: /tmp/one file|/tmp/two, action copy")) << Output();
    EXPECT_NE(Output().find("move over card at "), std::string::npos) << Output();
    // The other program hears the action the card chose (the toolkit's copy).
    auto t_end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ReadFile(m_folder + "/client.txt").find("drag ended") == std::string::npos &&
           std::chrono::steady_clock::now() < t_end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NE(ReadFile(m_folder + "/client.txt").find("drag ended: action 2"), std::string::npos)
        << ReadFile(m_folder + "/client.txt");
}

TEST_F(GtkDragAndDropTest, TextDraggedFromAnotherProgramGoesIntoTheField)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("ready")) << Output();
    ASSERT_TRUE(WaitForPixel(300, 250, 0xFFFFFF));
    ASSERT_TRUE(StartClient("UTF8_STRING", "dragged words "));
    // Into the field, before its text.
    DragTo(119, 125);
    EXPECT_TRUE(WaitForOutput("enter field")) << Output();
    s_session->Run("xdotool mousemove 300 250 click 1");
    EXPECT_TRUE(WaitForOutput("field now: dragged words before")) << Output();
}
