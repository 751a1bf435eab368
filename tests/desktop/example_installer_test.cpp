// The example installer on the desktop, as a person runs it: its window lists the payload and the
// destination, a click on Install extracts every entry there while the progress bar fills, and the close
// box quits.
#include <chrono>
#include <string>

#include "tests/desktop/desktop_program_fixture.h"

namespace
{

class ExampleInstallerTest : public DesktopProgramTest
{
  protected:
    static void SetUpTestSuite()
    {
        std::string t_example = std::string(QV_EXAMPLES_DIR) + "/payload_installer";
        StartSuite(ReadFile(t_example + "/project.sov"), ReadFile(t_example + "/startup.txt"), t_example + "/payload");
    }

    static void TearDownTestSuite() { EndSuite(); }
};

// The window's content is at (200, 150); the progress bar spans card x 20-460 at y 282-300 and the
// Install button card (360, 240)-(460, 268).
constexpr uint32_t kLeft = 200, kTop = 150;

TEST_F(ExampleInstallerTest, InstallExtractsThePayloadIntoTheDestinationWhileTheBarFills)
{
    std::string t_target = m_folder + "/target";
    ASSERT_EQ(RunCommand("mkdir '" + t_target + "'").exit_code, 0);
    StartEngine("'" + t_target + "'");
    ASSERT_TRUE(WaitForOutput("payload installer: project loaded")) << Output();
    // The window with the card's white, and the bar still empty at its right end.
    ASSERT_TRUE(WaitForPixel(kLeft + 10, kTop + 10, 0xFFFFFF)) << std::hex << PixelAt(kLeft + 10, kTop + 10);
    EXPECT_EQ(WindowGeometry("Payload Installer"), "200,150,480,360");
    uint32_t t_empty = PixelAt(kLeft + 450, kTop + 291);
    s_session->Run("xdotool mousemove " + std::to_string(kLeft + 410) + " " + std::to_string(kTop + 254) +
                   " click 1");
    EXPECT_TRUE(WaitForOutput("payload installer: extracted 5 files, 17028 bytes into " + t_target)) << Output();
    // Every entry byte for byte where the destination said.
    ProcessResult t_compare =
        RunCommand("diff -r '" + std::string(QV_EXAMPLES_DIR) + "/payload_installer/payload' '" + t_target + "' 2>&1");
    EXPECT_EQ(t_compare.exit_code, 0) << t_compare.output;
    // The bar has filled to its end.
    auto t_end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (PixelAt(kLeft + 450, kTop + 291) == t_empty && std::chrono::steady_clock::now() < t_end)
        ;
    EXPECT_NE(PixelAt(kLeft + 450, kTop + 291), t_empty);
    EXPECT_EQ(CloseWithShortcut("Payload Installer"), 0) << Output();
}

} // namespace
