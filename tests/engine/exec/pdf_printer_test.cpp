// Test links: the whole engine
// Printing to PDF against the card's own picture: every card of the drawing gallery (one card per kind
// of control and look) is printed at print scale 1 with no margins on paper of the card's size, the pages
// are rendered by pdftocairo (poppler-utils) at 72 pixels an inch, and each page is compared with the card's snapshot made
// in the same run. Text is drawn by another rasteriser there (and stays text in the file), hairlines are
// a point wide on paper and effects are drawn at four times the resolution, so edges may differ: a page
// matches when at most 4% of its pixels differ by more than 64 in some channel and the mean difference of
// all channels stays under 8 (a control left out or a wrong fill is far beyond both). Besides, a few
// pixels that the cards fix exactly are checked: the corners, which the card's own fill colour covers.
#include <gtest/gtest.h>

#include <cairo.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/exec/pdf_printer.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

namespace fs = std::filesystem;

class PdfPrinterTest : public ScriptTest
{
  protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        char t_template[] = "/tmp/qv_print_XXXXXX";
        ASSERT_NE(mkdtemp(t_template), nullptr);
        m_scratch = t_template;
        m_previous = fs::current_path();
        fs::current_path(m_scratch);
    }
    void TearDown() override
    {
        fs::current_path(m_previous);
        std::error_code t_error;
        fs::remove_all(m_scratch, t_error);
        ScriptTest::TearDown();
    }

    fs::path m_scratch, m_previous;
};

struct Difference
{
    long beyond = 0, pixels = 0;
    double mean = 0;
};

Difference Compare(cairo_surface_t *p_a, cairo_surface_t *p_b)
{
    Difference t_result;
    int t_width = cairo_image_surface_get_width(p_a), t_height = cairo_image_surface_get_height(p_a);
    double t_sum = 0;
    for (int y = 0; y < t_height; y++)
    {
        const uint32_t *a = reinterpret_cast<const uint32_t *>(cairo_image_surface_get_data(p_a) +
                                                               y * cairo_image_surface_get_stride(p_a));
        const uint32_t *b = reinterpret_cast<const uint32_t *>(cairo_image_surface_get_data(p_b) +
                                                               y * cairo_image_surface_get_stride(p_b));
        for (int x = 0; x < t_width; x++)
        {
            int t_worst = 0;
            for (int i = 0; i < 24; i += 8)
            {
                int d = std::abs(int((a[x] >> i) & 0xFF) - int((b[x] >> i) & 0xFF));
                t_worst = std::max(t_worst, d);
                t_sum += d;
            }
            t_result.beyond += t_worst > 64;
        }
    }
    t_result.pixels = long(t_width) * t_height;
    t_result.mean = t_sum / (3.0 * double(t_result.pixels));
    return t_result;
}

uint32_t PixelAt(cairo_surface_t *p_surface, int x, int y)
{
    return reinterpret_cast<const uint32_t *>(cairo_image_surface_get_data(p_surface) +
                                              y * cairo_image_surface_get_stride(p_surface))[x] & 0xFFFFFF;
}

} // namespace

TEST_F(PdfPrinterTest, EveryGalleryCardPrintsAsItsSnapshot)
{
    fs::path t_gallery = fs::absolute(fs::path(QV_DRAWING_GALLERY_DIR));
    ZVStack *t_stack = nullptr;
    testing::internal::CaptureStdout();
    RunStackFile((t_gallery / "card_gallery.sov").string(), t_stack);
    testing::internal::GetCapturedStdout();
    // Each card is shown, its snapshot taken, and the card printed on a page of its own.
    Run("  toplevel stack \"Gallery\"\n"
        "  set the printMargins to \"0,0,0,0\"\n"
        "  set the printPaperSize to (the width of stack \"Gallery\") & \",\" & (the height of stack \"Gallery\")\n"
        "  open printing to pdf \"gallery.pdf\"\n"
        "  put the result into gS\n"
        "  repeat with i = 1 to the number of cards of stack \"Gallery\"\n"
        "    go card i of stack \"Gallery\"\n"
        "    export snapshot from card i of stack \"Gallery\" to file (\"card-\" & i & \".png\") as png\n"
        "    print card i of stack \"Gallery\"\n"
        "    put the short name of card i of stack \"Gallery\" & cr after gT\n"
        "  end repeat\n"
        "  close printing\n"
        "  put the result into gR\n");
    ASSERT_EQ(Global("gS"), "");
    ASSERT_EQ(Global("gR"), "");
    std::string t_names = Global("gT");
    ASSERT_EQ(std::system("pdftocairo -r 72 -png gallery.pdf page > /dev/null 2>&1"), 0);
    int t_card = 0;
    size_t t_at = 0;
    while (t_at < t_names.size())
    {
        size_t t_end = t_names.find('\n', t_at);
        std::string t_name = t_names.substr(t_at, t_end - t_at);
        t_at = t_end + 1;
        t_card++;
        SCOPED_TRACE(t_name);
        // Pages are numbered with as many digits as the last page needs.
        fs::path t_page;
        for (const auto &t_entry : fs::directory_iterator(m_scratch))
        {
            std::string t_file = t_entry.path().filename().string();
            if (t_file.rfind("page-", 0) == 0 && std::stoi(t_file.substr(5)) == t_card)
                t_page = t_entry.path();
        }
        ASSERT_FALSE(t_page.empty()) << "no page " << t_card;
        cairo_surface_t *t_printed = cairo_image_surface_create_from_png(t_page.c_str());
        cairo_surface_t *t_snapshot =
            cairo_image_surface_create_from_png((m_scratch / ("card-" + std::to_string(t_card) + ".png")).c_str());
        ASSERT_EQ(cairo_surface_status(t_printed), CAIRO_STATUS_SUCCESS);
        ASSERT_EQ(cairo_surface_status(t_snapshot), CAIRO_STATUS_SUCCESS);
        int t_width = cairo_image_surface_get_width(t_snapshot), t_height = cairo_image_surface_get_height(t_snapshot);
        ASSERT_EQ(cairo_image_surface_get_width(t_printed), t_width);
        ASSERT_EQ(cairo_image_surface_get_height(t_printed), t_height);
        Difference t_difference = Compare(t_printed, t_snapshot);
        EXPECT_LE(t_difference.beyond * 25, t_difference.pixels) << t_difference.beyond << " pixels differ by more than 64";
        EXPECT_LT(t_difference.mean, 8.0);
        for (auto [x, y] : {std::pair{0, 0}, {t_width - 1, 0}, {0, t_height - 1}, {t_width - 1, t_height - 1}})
            EXPECT_EQ(PixelAt(t_printed, x, y), PixelAt(t_snapshot, x, y)) << x << "," << y;
        cairo_surface_destroy(t_printed);
        cairo_surface_destroy(t_snapshot);
    }
    EXPECT_GE(t_card, 12);
}

// A disk that fills up while the pages are written (a file size limit in a child process) fails the job:
// the result says why and nothing stays under the destination's name.
TEST_F(PdfPrinterTest, AJobThatFillsTheDiskSaysWhyAndLeavesNoFile)
{
    fs::path t_gallery = fs::absolute(fs::path(QV_DRAWING_GALLERY_DIR));
    ZVStack *t_stack = nullptr;
    testing::internal::CaptureStdout();
    RunStackFile((t_gallery / "card_gallery.sov").string(), t_stack);
    testing::internal::GetCapturedStdout();
    int t_pipe[2];
    ASSERT_EQ(pipe(t_pipe), 0);
    pid_t t_child = fork();
    ASSERT_GE(t_child, 0);
    if (t_child == 0)
    {
        close(t_pipe[0]);
        signal(SIGXFSZ, SIG_IGN);
        // The gallery's pictures and fonts take far more than this.
        rlimit t_limit = {16384, 16384};
        setrlimit(RLIMIT_FSIZE, &t_limit);
        Run("  toplevel stack \"Gallery\"\n"
            "  open printing to pdf \"full.pdf\"\n"
            "  repeat with i = 1 to the number of cards of stack \"Gallery\"\n"
            "    print card i of stack \"Gallery\"\n"
            "  end repeat\n"
            "  close printing\n"
            "  put the result into gR\n");
        std::string t_result = Global("gR");
        ssize_t t_written = write(t_pipe[1], t_result.data(), t_result.size());
        (void)t_written;
        _exit(0);
    }
    close(t_pipe[1]);
    std::string t_result;
    char t_buffer[256];
    ssize_t t_read;
    while ((t_read = read(t_pipe[0], t_buffer, sizeof(t_buffer))) > 0)
        t_result.append(t_buffer, size_t(t_read));
    close(t_pipe[0]);
    int t_status = 0;
    waitpid(t_child, &t_status, 0);
    EXPECT_EQ(t_result, "cannot write full.pdf: File too large");
    for (const auto &t_entry : fs::directory_iterator(m_scratch))
        EXPECT_EQ(t_entry.path().filename().string().find("full.pdf"), std::string::npos) << t_entry.path();
}

// The module is opened on the first PDF job, from the program's folder: another destination never opens
// it, and without it a PDF job fails with the error that names it.
TEST_F(PdfPrinterTest, WithoutTheModulePrintingToPdfFailsNamingIt)
{
    if (ZVCustomPrinterModuleIsLoaded())
        GTEST_SKIP() << "an earlier test of this process loaded the module; run this test on its own";
    ZVCustomPrinterSetModuleFolder(m_scratch.c_str());
    Run("  try\n    open printing to postscript \"out.ps\"\n  catch tError\n    put line 1 of tError into gS\n  end try\n"
        "  try\n    open printing to pdf \"out.pdf\"\n  catch tError\n    put line 1 of tError into gR\n  end try\n");
    ZVCustomPrinterSetModuleFolder(nullptr);
    EXPECT_EQ(Global("gS").substr(0, 4), "709,") << Global("gS");
    EXPECT_NE(Global("gS").find("no printer for \"postscript\""), std::string::npos) << Global("gS");
    EXPECT_EQ(Global("gR").substr(0, 4), "709,") << Global("gR");
    EXPECT_NE(Global("gR").find("sovpdfprinter.so is missing"), std::string::npos) << Global("gR");
    EXPECT_FALSE(ZVCustomPrinterModuleIsLoaded());
    EXPECT_FALSE(fs::exists(m_scratch / "out.pdf"));
}
