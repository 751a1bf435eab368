// The print and page-setup dialogs of a program with a user interface are the desktop's: they open as
// windows of their own over the stack (as sheets, transient for the stack's window), show the printer's
// settings, and hand back what was chosen (Return) or nothing (Escape). The printers listed are those of a CUPS scheduler of the test's own.
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

#include "tests/desktop/desktop_program_fixture.h"
#include "tests/support/cups_scheduler.h"

namespace
{

using cups_scheduler::Scheduler;

// Each dialog reports its answer and the settings after it, one line each. The settings before are not
// those of any paper or queue default: A4 turned to landscape, three collated copies, pages 2 to 3.
const char kPrintScript[] = R"(on startUp
   set the rect of this stack to "100,120,400,320"
   show this stack
end startUp
on openStack
   put "open"
end openStack
on commandKeyDown pKey
   set the printPaperSize to "595,842"
   set the printPaperOrientation to "landscape"
   set the printCopies to 3
   set the printCollate to true
   set the printRanges to "2-3"
   if pKey is "p" then
      answer printer
      put "printer" && it & "|" & the result & "|" & settings()
   end if
   if pKey is "g" then
      answer page setup
      put "setup" && it & "|" & the result & "|" & settings()
   end if
   if pKey is "s" then
      answer printer as sheet
      put "sheet printer" && it
   end if
   if pKey is "t" then
      answer page setup as sheet
      put "sheet setup" && it
   end if
end commandKeyDown
function settings
   return the printerName & "|" & the printPaperSize & "|" & the printPaperOrientation & "|" & \
      the printCopies & "|" & the printCollate & "|" & the printRanges & "|" & the printerOutput
end settings
)";

class GtkPrintDialogsTest : public DesktopProgramTest
{
  protected:
    static void SetUpTestSuite()
    {
        // The scheduler first: the engine started later finds it through CUPS_SERVER.
        if (!Scheduler::Get().IsRunning())
            return;
        Scheduler::Get().AddQueue("Desk");
        Scheduler::Get().Admin("-d Desk");
        StartSuite(std::string("script \"Print Test\"\n") + kPrintScript, "put \"loaded\"\n", "");
    }

    static void TearDownTestSuite()
    {
        EndSuite();
        Scheduler::Get().Stop();
    }

    void SetUp() override
    {
        if (!Scheduler::Get().IsRunning())
            GTEST_SKIP() << "no CUPS scheduler for the print dialogs: " << Scheduler::Get().Why();
        DesktopProgramTest::SetUp();
    }

    // Opens the dialog with the stack's command key and waits until the window titled so has the focus.
    bool OpenDialog(const std::string &p_key, const std::string &p_title)
    {
        s_session->Run("xdotool search --name '^Print Test' windowfocus --sync");
        s_session->Run("xdotool key ctrl+" + p_key);
        if (!WaitForFocus(p_title + "\n"))
            return false;
        // The printers come in from the scheduler after the window shows.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return true;
    }
};

TEST_F(GtkPrintDialogsTest, TheDialogsShowThePrintersSettingsAndHandBackWhatWasChosen)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("open")) << Output();
    // The stack's window is shown after its openStack.
    ASSERT_FALSE(WaitForWindow("^Print Test").empty());
    // The dialog's key, its title, what is done in it and what the handler reports. The print dialog starts
    // in its page range field.
    struct Case
    {
        const char *key, *title, *answer, *expected;
    };
    std::string t_to_file = "printer ||Desk|595,842|landscape|1|false|2-3|file:" + m_folder + "/output.pdf";
    const Case t_cases[] = {
        {"p", "Print", "Escape", "printer cancel|Cancel|Desk|595,842|landscape|3|true|2-3|device"},
        {"p", "Print", "Return", "printer ||Desk|595,842|landscape|3|true|2-3|device"},
        {"p", "Print", "ctrl+a type:1,4-5 Return", "printer ||Desk|595,842|landscape|3|true|1,4-5|device"},
        {"g", "Page Setup", "Escape", "setup cancel|Cancel|Desk|595,842|landscape|3|true|2-3|device"},
        {"g", "Page Setup", "Return", "setup ||Desk|595,842|landscape|3|true|2-3|device"},
        // The desktop's printing to a file (the first printer listed) keeps the queue and makes the output
        // that file, in the program's folder; it prints one uncollated copy.
        {"p", "Print", "click:84,88 Return", t_to_file.c_str()},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(std::string(t_case.title) + ", " + t_case.answer);
        size_t t_before = Output().size();
        ASSERT_TRUE(OpenDialog(t_case.key, t_case.title)) << "no dialog titled " << t_case.title << Output();
        // Keys, text typed ("type:") and clicks at points of the dialog ("click:x,y"), one after the other.
        std::istringstream t_steps(t_case.answer);
        for (std::string t_step; t_steps >> t_step;)
        {
            if (t_step.rfind("type:", 0) == 0)
                s_session->Run("xdotool type --delay 50 '" + t_step.substr(5) + "'");
            else if (t_step.rfind("click:", 0) == 0)
            {
                std::string t_dialog = s_session->Run("xdotool getwindowfocus").output;
                t_dialog = t_dialog.substr(0, t_dialog.find('\n'));
                std::string t_point = t_step.substr(6);
                t_point[t_point.find(',')] = ' ';
                s_session->Run("xdotool mousemove --window " + t_dialog + " " + t_point + " click 1");
            }
            else
                s_session->Run("xdotool key " + t_step);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        EXPECT_TRUE(WaitForOutput(t_case.expected, 20)) << Output().substr(t_before);
    }
}

// A dialog asked for as a sheet is transient for the stack's window (the window manager keeps it over that
// window); one asked for plainly is a window of its own.
TEST_F(GtkPrintDialogsTest, ADialogAsASheetIsTransientForTheStacksWindow)
{
    StartEngine();
    ASSERT_TRUE(WaitForOutput("open")) << Output();
    std::string t_stack = WaitForWindow("^Print Test");
    ASSERT_FALSE(t_stack.empty());
    char t_hex[32];
    snprintf(t_hex, sizeof t_hex, "0x%lx", std::stoul(t_stack));
    auto t_transient_for = [&]() {
        std::string t_focus = s_session->Run("xdotool getwindowfocus").output;
        t_focus = t_focus.substr(0, t_focus.find('\n'));
        std::string t_info = s_session->Run("xprop -id " + t_focus + " WM_TRANSIENT_FOR").output;
        size_t t_at = t_info.find("window id # ");
        return t_at == std::string::npos ? std::string("none") : t_info.substr(t_at + 12, t_info.find('\n', t_at) - t_at - 12);
    };
    struct Case
    {
        const char *key, *title, *transient, *reply;
    } const t_cases[] = {
        {"s", "Print", t_hex, "sheet printer cancel"},
        {"t", "Page Setup", t_hex, "sheet setup cancel"},
        {"p", "Print", "none", "printer cancel|Cancel|Desk|595,842|landscape|3|true|2-3|device"},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(std::string(t_case.key) + " " + t_case.title);
        size_t t_before = Output().size();
        ASSERT_TRUE(OpenDialog(t_case.key, t_case.title)) << Output();
        EXPECT_EQ(t_transient_for(), t_case.transient);
        s_session->Run("xdotool key Escape");
        EXPECT_TRUE(WaitForOutput(t_case.reply, 20)) << Output().substr(t_before);
    }
}

} // namespace
