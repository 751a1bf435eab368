// The system printer over CUPS, against a scheduler of the test's own (tests/support/cups_scheduler.h) with
// queues made by lpadmin and stopped, so that a job stays in the spool where the test can read it. Without cupsd the
// tests are skipped with the reason.
// Test links: the whole engine
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/exec/printer.h"
#include "printing/printing_seams.h"
#include "tests/engine/commands/script_fixture.h"
#include "tests/support/cups_scheduler.h"

namespace
{

namespace fs = std::filesystem;
using cups_scheduler::Scheduler;
using cups_scheduler::Shell;

class CupsPrinterTest : public ScriptTest
{
  protected:
    static void TearDownTestSuite() { Scheduler::Get().Stop(); }

    void SetUp() override
    {
        if (!Scheduler::Get().IsRunning())
            GTEST_SKIP() << "no CUPS scheduler for the printing tests: " << Scheduler::Get().Why();
        ScriptTest::SetUp();
        ZVPrintingInstallSeams();
        // The job files go where the test can see that none is left.
        m_temp = Scheduler::Get().Folder() + "/jobs";
        fs::create_directories(m_temp);
        setenv("TMPDIR", m_temp.c_str(), 1);
    }
    void TearDown() override
    {
        if (!Scheduler::Get().IsRunning())
            return;
        // The next test makes its system printer afresh.
        ZVPrintingFinalize();
        g_zv_printer_services.Restore();
        unsetenv("TMPDIR");
        ScriptTest::TearDown();
    }

    // Runs the script as the test handler of a stack of its own (one card with a field).
    void RunStack(const std::string &p_body)
    {
        std::string t_file = m_temp + "/stack.sov";
        std::ofstream(t_file) << "script \"PrintQueue\"\non test\n  global gR, gS, gT\n  toplevel this stack\n"
                              << "  create field \"Name\"\n  set the rect of field \"Name\" to 10,10,200,40\n"
                              << "  put \"Queued card\" into field \"Name\"\n"
                              << p_body << "\nend test\n";
        ZVStack *t_stack = nullptr;
        RunStackFile(t_file, t_stack);
        fs::remove(t_file);
    }

    bool NoJobFileLeft() { return fs::is_empty(m_temp); }

    std::string m_temp;
};

} // namespace

TEST_F(CupsPrinterTest, AJobReachesTheQueueAsThePagesPrinted)
{
    ASSERT_TRUE(Scheduler::Get().AddQueue("Office"));
    size_t t_before = Scheduler::Get().SpoolData().size();
    RunStack("  put the availablePrinters into gS\n  put the printerName into gT\n  set the printCopies to 2\n"
             "  open printing\n  print this card\n  print break\n  print this card\n  close printing\n"
             "  put the result into gR");
    EXPECT_EQ(Global("gR"), "");
    EXPECT_NE(("\n" + Global("gS") + "\n").find("\nOffice\n"), std::string::npos) << Global("gS");
    EXPECT_FALSE(Global("gT").empty());
    std::vector<fs::path> t_data = Scheduler::Get().SpoolData();
    ASSERT_EQ(t_data.size(), t_before + 1);
    std::string t_info = Shell("pdfinfo " + t_data.back().string());
    size_t t_pages = t_info.find("Pages:");
    ASSERT_NE(t_pages, std::string::npos) << t_info;
    EXPECT_EQ(std::stoi(t_info.substr(t_pages + 6)), 2) << t_info;
    EXPECT_NE(Shell("pdftotext " + t_data.back().string() + " -").find("Queued card"), std::string::npos);
    // The job carries its options.
    std::string t_jobs = Scheduler::Get().Client("lpstat -o Office -l");
    EXPECT_NE(t_jobs.find("Office-"), std::string::npos) << t_jobs;
    EXPECT_TRUE(NoJobFileLeft());
}

TEST_F(CupsPrinterTest, SettingsNameTheQueueAndComeBackWhole)
{
    ASSERT_TRUE(Scheduler::Get().AddQueue("Office"));
    ASSERT_TRUE(Scheduler::Get().AddQueue("Hall"));
    RunStack("  set the printerName to \"Hall\"\n  set the printCopies to 3\n  set the printPaperSize to \"595,842\"\n"
             "  put the printerSettings into tBlob\n"
             "  set the printerName to \"Office\"\n  set the printCopies to 1\n"
             "  set the printerSettings to tBlob\n"
             "  put the result && the printerName && the printCopies && the printPaperSize into gR\n"
             "  put byte 1 to 4 of tBlob into gS\n"
             "  set the printerName to \"Office\"\n"
             "  put tBlob into tDamaged\n  put numToByte(byteToNum(byte 20 of tBlob) + 1) into byte 20 of tDamaged\n"
             "  set the printerSettings to tDamaged\n"
             "  put the result && the printerName into gT\n");
    EXPECT_EQ(Global("gR"), " Hall 3 595,842");
    EXPECT_EQ(Global("gS"), "QDCT");
    EXPECT_EQ(Global("gT"), "unknown printer Office");
}

// A printer with two papers, A4 by default; each with margins of its own (in points: left, bottom, right,
// top are 18, 36, 18, 36 on A4 and 12, 24, 12, 12 on Letter).
const char kTwoPaperPpd[] = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TWOPAPER.PPD"
*Manufacturer: "Test"
*Product: "(Two Paper)"
*ModelName: "Two Paper"
*ShortNickName: "Two Paper"
*NickName: "Two Paper"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Page Region: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 36 577 806"
*ImageableArea Letter/Letter: "12 24 600 780"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/Letter: "612 792"
)ppd";

// The paper comes from the queue when it is chosen, and the printable area from the queue's medium of the
// paper size, turned with the page; a size the queue does not list prints to its edges.
TEST_F(CupsPrinterTest, PaperAndPrintableAreaComeFromTheQueuesMedia)
{
    ASSERT_TRUE(Scheduler::Get().AddQueueWithPpd("TwoPaper", kTwoPaperPpd, "A4"));
    RunStack("  set the printerName to \"TwoPaper\"\n"
             "  put \"chosen:\" && the printPaperSize && the printRectangle & return into gR\n"
             "  set the printPaperSize to \"612,792\"\n"
             "  put \"letter:\" && the printRectangle & return after gR\n"
             "  set the printPaperOrientation to \"landscape\"\n"
             "  put \"landscape:\" && the printPaperRectangle && the printRectangle & return after gR\n"
             "  set the printPaperOrientation to \"portrait\"\n"
             "  set the printPaperSize to \"300,400\"\n"
             "  put \"unlisted:\" && the printRectangle & return after gR\n"
             "  set the printPaperSize to \"595,842\"\n  set the printPaperScale to 0.5\n"
             "  put \"half scale:\" && the printRectangle after gR\n");
    EXPECT_EQ(Global("gR"), "chosen: 595,842 18,36,577,806\n"
                            "letter: 12,12,600,768\n"
                            "landscape: 0,0,792,612 24,12,780,600\n"
                            "unlisted: 0,0,300,400\n"
                            "half scale: 36,72,1154,1612");
}

// With the output a file the pages go there and nothing to the queue; a file output naming no file fails.
TEST_F(CupsPrinterTest, AFileOutputTakesThePagesInsteadOfTheQueue)
{
    ASSERT_TRUE(Scheduler::Get().AddQueue("Office"));
    size_t t_before = Scheduler::Get().SpoolData().size();
    std::string t_file = Scheduler::Get().Folder() + "/out.pdf";
    RunStack("  set the printerName to \"Office\"\n  set the printerOutput to \"file:" + t_file + "\"\n"
             "  print this card\n  put the result into gR\n"
             "  set the printerOutput to \"file:\"\n  print this card\n  put the result into gS\n");
    EXPECT_EQ(Global("gR"), "");
    EXPECT_EQ(Global("gS"), "printing failed: the output is a file but names none");
    EXPECT_EQ(Scheduler::Get().SpoolData().size(), t_before);
    EXPECT_NE(Shell("pdftotext " + t_file + " -").find("Queued card"), std::string::npos);
    EXPECT_TRUE(NoJobFileLeft());
}

TEST_F(CupsPrinterTest, AQueueThatWentAwayFailsTheJobAndSaysWhy)
{
    ASSERT_TRUE(Scheduler::Get().AddQueue("Gone"));
    RunStack("  set the printerName to \"Gone\"\n  open printing\n  print this card\n"
             "  set the shellCommand to \"/bin/sh\"\n  get shell(\"lpadmin -x Gone\")\n"
             "  close printing\n  put the result into gR\n"
             "  set the printerName to \"Gone\"\n  put the result into gS\n");
    EXPECT_EQ(Global("gR").rfind("printing failed: Gone: ", 0), 0u) << Global("gR");
    EXPECT_GT(Global("gR").size(), std::string("printing failed: Gone: ").size()) << Global("gR");
    EXPECT_EQ(Global("gS"), "unknown printer");
    EXPECT_TRUE(NoJobFileLeft());
}
