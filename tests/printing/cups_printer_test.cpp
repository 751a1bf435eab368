// The system printer over CUPS, against a scheduler of the test's own: a private cupsd (its configuration,
// socket, spool and logs in a temporary folder, started and stopped by its process id) with queues made by
// lpadmin and stopped, so that a job stays in the spool where the test can read it. Without cupsd the
// tests are skipped with the reason.
// Test links: the whole engine
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "engine/exec/printer.h"
#include "printing/printing_seams.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

namespace fs = std::filesystem;

std::string Shell(const std::string &p_command)
{
    std::string t_output;
    FILE *t_pipe = popen((p_command + " 2>&1").c_str(), "r");
    if (t_pipe == nullptr)
        return "<no shell>";
    char t_buffer[512];
    while (fgets(t_buffer, sizeof(t_buffer), t_pipe) != nullptr)
        t_output += t_buffer;
    pclose(t_pipe);
    return t_output;
}

// One scheduler for the whole program: libcups reads the server's address once.
class Scheduler
{
  public:
    static Scheduler &Get()
    {
        static Scheduler *s_scheduler = new Scheduler;
        return *s_scheduler;
    }
    const std::string &Why() const { return m_why; }
    bool IsRunning() const { return m_pid > 0 && m_why.empty(); }
    const std::string &Folder() const { return m_folder; }
    std::string Admin(const std::string &p_arguments) { return Shell("lpadmin -h " + m_socket + " " + p_arguments); }
    std::string Client(const std::string &p_command) { return Shell(p_command + " -h " + m_socket); }
    // Makes a queue that accepts jobs and holds them (the printer is stopped).
    bool AddQueue(const std::string &p_name)
    {
        std::string t_out = Admin("-p " + p_name + " -v file:/dev/null -E");
        Shell("cupsdisable -h " + m_socket + " " + p_name);
        return t_out.find("rror") == std::string::npos;
    }
    // Makes a queue whose printer describes its media (sizes and printable areas) in a PPD of the test's own,
    // with the default paper given (the scheduler puts its own default paper into an installed PPD).
    bool AddQueueWithPpd(const std::string &p_name, const std::string &p_ppd, const std::string &p_paper)
    {
        std::string t_file = m_folder + "/" + p_name + ".ppd";
        std::ofstream(t_file) << p_ppd;
        std::string t_out = Admin("-p " + p_name + " -v file:/dev/null -P " + t_file + " -o PageSize=" + p_paper + " -E");
        return t_out.find("rror") == std::string::npos;
    }
    // The job's data files in the spool.
    std::vector<fs::path> SpoolData()
    {
        std::vector<fs::path> t_files;
        for (const auto &t_entry : fs::directory_iterator(m_folder + "/spool"))
            if (t_entry.path().filename().string().rfind("d", 0) == 0)
                t_files.push_back(t_entry.path());
        std::sort(t_files.begin(), t_files.end());
        return t_files;
    }
    void Stop()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        if (!m_folder.empty())
            fs::remove_all(m_folder);
    }

  private:
    Scheduler()
    {
        if (access("/usr/sbin/cupsd", X_OK) != 0 || Shell("command -v lpadmin").empty())
        {
            m_why = "cupsd or lpadmin is not installed";
            return;
        }
        char t_template[] = "/tmp/qv-cupsd-XXXXXX";
        if (mkdtemp(t_template) == nullptr)
        {
            m_why = "no folder for the scheduler";
            return;
        }
        m_folder = t_template;
        for (const char *t_sub : {"spool", "tmp", "state", "cache", "log", "ppd"})
            fs::create_directories(m_folder + "/" + t_sub);
        m_socket = m_folder + "/cups.sock";
        std::ofstream(m_folder + "/cupsd.conf")
            << "Listen " << m_socket << "\nLogLevel warn\nBrowsing No\nDefaultAuthType None\nWebInterface No\n"
            << "PreserveJobFiles Yes\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            << "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
            << "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n";
        std::ofstream t_files(m_folder + "/cups-files.conf");
        t_files << "ServerRoot " << m_folder << "\nRequestRoot " << m_folder << "/spool\nTempDir " << m_folder
                << "/tmp\nStateDir " << m_folder << "/state\nCacheDir " << m_folder << "/cache\nErrorLog " << m_folder
                << "/log/error_log\nAccessLog " << m_folder << "/log/access_log\nPageLog " << m_folder
                << "/log/page_log\nFileDevice Yes\nPrintcap /dev/null\n";
        // A scheduler run by a user other than root runs its filters as that user.
        if (getuid() != 0)
            t_files << "User " << getuid() << "\nGroup " << getgid() << "\n";
        t_files.close();
        m_pid = fork();
        if (m_pid == 0)
        {
            execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (m_folder + "/cupsd.conf").c_str(), "-s",
                  (m_folder + "/cups-files.conf").c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        // Ready when its socket answers.
        for (int i = 0; i < 100 && !Answers(); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!Answers())
        {
            std::ifstream t_log(m_folder + "/log/error_log");
            std::stringstream t_text;
            t_text << t_log.rdbuf();
            m_why = "cupsd did not start: " + t_text.str();
            Stop();
            return;
        }
        setenv("CUPS_SERVER", m_socket.c_str(), 1);
    }

    bool Answers()
    {
        int t_socket = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un t_address = {};
        t_address.sun_family = AF_UNIX;
        strncpy(t_address.sun_path, m_socket.c_str(), sizeof(t_address.sun_path) - 1);
        bool t_ok = connect(t_socket, reinterpret_cast<sockaddr *>(&t_address), sizeof(t_address)) == 0;
        close(t_socket);
        return t_ok;
    }

    pid_t m_pid = -1;
    std::string m_folder, m_socket, m_why;
};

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
