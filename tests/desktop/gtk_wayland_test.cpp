// Stack windows under Wayland: the engine as a client of a compositor of the test's own (weston, headless,
// without input devices), what it shows read back with the compositor's screenshooter, and what only an X
// server can do refused with an error that names it.
#include <cairo.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/desktop/desktop_program_fixture.h"
#include "tests/support/wayland_session.h"
#include "tests/support/x_session.h"

namespace
{

// A red card 400 by 300 with a black line one pixel wide at card x 100; it says what it hears.
const char kWaylandScript[] = R"(on startUp
   set the rect of this stack to "100,120,500,420"
   set the backColor of this card to "255,0,0"
   create graphic "Line"
   set the style of graphic "Line" to "rectangle"
   set the filled of graphic "Line" to true
   set the lineSize of graphic "Line" to 0
   set the backColor of graphic "Line" to "0,0,0"
   set the rect of graphic "Line" to "100,0,101,300"
   show this stack
end startUp
on openStack
   if the short name of this stack is not "Wayland Test" then exit openStack
   put "open " & the usePixelScaling && the pixelScale && the systemPixelScale & "; " & the screenRect
   send "poll" to this card in 50 milliseconds
end openStack
on resizeStack pWidth, pHeight
   put "resizeStack " & pWidth & "," & pHeight & "; " & the rect of this stack
end resizeStack
on closeStack
   put "closeStack " & the short name of this stack
end closeStack
on closeStackRequest
   put "closeStackRequest " & the short name of this stack
   pass closeStackRequest
end closeStackRequest
-- The left half of the window clear, the right half shown.
command shapeHalf
   repeat 200 times
      put numToByte(0) after tClear
   end repeat
   repeat 200 times
      put numToByte(255) after tShown
   end repeat
   repeat 1600 times
      put numToByte(0) after tRow
   end repeat
   repeat 300 times
      put tClear & tShown after tAlpha
      put tRow after tPixels
   end repeat
   create image "Shape"
   set the width of image "Shape" to 400
   set the height of image "Shape" to 300
   set the imageData of image "Shape" to tPixels
   set the alphaData of image "Shape" to tAlpha
   hide image "Shape"
   set the windowShape of this stack to the id of image "Shape"
end shapeHalf
)";

class GtkWaylandTest : public DesktopProgramTest
{
  protected:
    static void SetUpTestSuite()
    {
        StartSuite(std::string("script \"Wayland Test\"\n") + kWaylandScript + kCommandPollHandler, "", "", false);
    }
    static void TearDownTestSuite() { EndSuite(); }

    void TearDown() override
    {
        DesktopProgramTest::TearDown();
        m_compositor.Stop();
        m_x.reset();
    }

    // The compositor (with the shell and the output's scale; 1024 by 768 device pixels) and the engine as
    // its client, its stack open.
    void Open(const std::string &p_shell, uint32_t p_scale, const std::string &p_line)
    {
        std::string t_failure;
        ASSERT_TRUE(m_compositor.Start(1024 / p_scale, 768 / p_scale, t_failure, p_shell, p_scale)) << t_failure;
        m_environment = m_compositor.Environment() + m_client;
        StartEngine();
        ASSERT_TRUE(WaitForOutput(p_line)) << Output();
    }

    // The compositor's output as 0xRRGGBB pixels.
    bool Screenshot(uint32_t &r_width, uint32_t &r_height, std::vector<uint32_t> &r_pixels)
    {
        std::string t_folder = m_compositor.GetRuntimeFolder();
        RunCommand("rm -f '" + t_folder + "'/wayland-screenshot*.png");
        m_compositor.Run("weston-screenshooter");
        std::string t_file = RunCommand("ls '" + t_folder + "'/wayland-screenshot*.png 2>/dev/null").output;
        t_file = t_file.substr(0, t_file.find('\n'));
        if (t_file.empty())
            return false;
        cairo_surface_t *t_surface = cairo_image_surface_create_from_png(t_file.c_str());
        if (cairo_surface_status(t_surface) != CAIRO_STATUS_SUCCESS)
        {
            cairo_surface_destroy(t_surface);
            return false;
        }
        r_width = uint32_t(cairo_image_surface_get_width(t_surface));
        r_height = uint32_t(cairo_image_surface_get_height(t_surface));
        int t_stride = cairo_image_surface_get_stride(t_surface);
        const unsigned char *t_data = cairo_image_surface_get_data(t_surface);
        r_pixels.resize(size_t(r_width) * r_height);
        for (uint32_t y = 0; y < r_height; y++)
            for (uint32_t x = 0; x < r_width; x++)
                r_pixels[size_t(y) * r_width + x] =
                    reinterpret_cast<const uint32_t *>(t_data + size_t(y) * t_stride)[x] & 0xFFFFFF;
        cairo_surface_destroy(t_surface);
        return true;
    }

    // The box the card's red pixels fill on the output (left, top, width, height) and how many black columns
    // cross it, once it is the size wanted (the compositor shows a window when it gets to it).
    std::string CardOnOutput(uint32_t p_width, uint32_t p_height)
    {
        std::string t_seen = "no screenshot";
        auto t_end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < t_end)
        {
            uint32_t t_width = 0, t_height = 0;
            std::vector<uint32_t> t_pixels;
            if (Screenshot(t_width, t_height, t_pixels))
            {
                uint32_t t_left = t_width, t_top = t_height, t_right = 0, t_bottom = 0;
                for (uint32_t y = 0; y < t_height; y++)
                    for (uint32_t x = 0; x < t_width; x++)
                        if (t_pixels[size_t(y) * t_width + x] == 0xFF0000)
                        {
                            t_left = std::min(t_left, x), t_top = std::min(t_top, y);
                            t_right = std::max(t_right, x + 1), t_bottom = std::max(t_bottom, y + 1);
                        }
                uint32_t t_black = 0;
                for (uint32_t x = t_left; t_right > t_left && x < t_right; x++)
                    t_black += t_pixels[size_t(t_top + (t_bottom - t_top) / 2) * t_width + x] == 0;
                t_seen = t_right <= t_left ? "no card"
                                           : std::to_string(t_right - t_left) + " by " +
                                                 std::to_string(t_bottom - t_top) + ", " + std::to_string(t_black) +
                                                 " black columns";
                if (t_right <= t_left ? p_width == 0 : t_right - t_left == p_width && t_bottom - t_top == p_height)
                    return t_seen;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return t_seen;
    }

    // The pixel of the output at the point, from a fresh screenshot (0xFFFFFFFF without one).
    uint32_t OutputPixel(uint32_t p_x, uint32_t p_y)
    {
        uint32_t t_width = 0, t_height = 0;
        std::vector<uint32_t> t_pixels;
        if (!Screenshot(t_width, t_height, t_pixels) || p_x >= t_width || p_y >= t_height)
            return 0xFFFFFFFF;
        return t_pixels[size_t(p_y) * t_width + p_x];
    }

    // The output's pixel at the point once it is no longer the old colour and two screenshots agree on it.
    uint32_t SettledPixel(uint32_t p_x, uint32_t p_y, uint32_t p_old)
    {
        uint32_t t_last = p_old;
        for (int i = 0; i < 150; i++)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            uint32_t t_pixel = OutputPixel(p_x, p_y);
            if (t_pixel != p_old && t_pixel == t_last)
                return t_pixel;
            t_last = t_pixel;
        }
        return t_last;
    }

    // Where the card's red box lies on the output: its left and top.
    bool CardCorner(uint32_t &r_x, uint32_t &r_y)
    {
        uint32_t t_width = 0, t_height = 0;
        std::vector<uint32_t> t_pixels;
        if (!Screenshot(t_width, t_height, t_pixels))
            return false;
        for (size_t i = 0; i < t_pixels.size(); i++)
            if (t_pixels[i] == 0xFF0000)
            {
                r_x = uint32_t(i % t_width), r_y = uint32_t(i / t_width);
                return true;
            }
        return false;
    }

    WaylandSession m_compositor;
    // More of the engine's environment.
    std::string m_client;
    // An X server beside the compositor, for the tests that have both.
    std::unique_ptr<XSession> m_x;
};

// The stack's window shows its card, at the stack's size; the script sizes it and the window follows, its
// place staying the one asked for (a Wayland client is not told where its windows are); closing it sends
// closeStack and the window goes.
TEST_F(GtkWaylandTest, AStackWindowShowsItsCardIsSizedAndCloses)
{
    Open("desktop-shell.so", 1, "open true 1 1; 0,0,1024,768");
    EXPECT_EQ(CardOnOutput(400, 300), "400 by 300, 1 black columns");
    ASSERT_TRUE(Command("set the rect of this stack to \"100,120,400,320\"")) << Output();
    EXPECT_EQ(CardOnOutput(300, 200), "300 by 200, 1 black columns");
    ASSERT_TRUE(Command("put \"rect \" & the rect of this stack")) << Output();
    EXPECT_TRUE(WaitForOutput("rect 100,120,400,320")) << Output();
    ASSERT_TRUE(Command("close this stack")) << Output();
    EXPECT_TRUE(WaitForOutput("closeStack Wayland Test")) << Output();
    EXPECT_EQ(CardOnOutput(0, 0), "no card");
}

// A compositor that sizes its windows itself (the kiosk shell fills the output with each) sizes the stack:
// resizeStack reaches the script with the window's new size, and the card is drawn at it (read back with
// the engine's own snapshot: this shell shows nothing to its screenshooter without a seat).
TEST_F(GtkWaylandTest, TheCompositorSizingTheWindowSendsResizeStack)
{
    Open("kiosk-shell.so", 1, "resizeStack 1024,768; 100,120,1124,888");
    ASSERT_TRUE(Command("export snapshot from this card to file \"card.png\" as PNG")) << Output();
    cairo_surface_t *t_card = cairo_image_surface_create_from_png((m_folder + "/card.png").c_str());
    ASSERT_EQ(cairo_surface_status(t_card), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(t_card), 1024);
    EXPECT_EQ(cairo_image_surface_get_height(t_card), 768);
    auto t_pixel = [&](int x, int y) {
        const unsigned char *t_row = cairo_image_surface_get_data(t_card) + size_t(y) * cairo_image_surface_get_stride(t_card);
        return reinterpret_cast<const uint32_t *>(t_row)[x] & 0xFFFFFF;
    };
    EXPECT_EQ(t_pixel(100, 200), 0x000000u);
    EXPECT_EQ(t_pixel(1000, 700), 0xFF0000u);
    cairo_surface_destroy(t_card);
}

// An output of scale 2: pixel scaling is on at that scale, the card is drawn at it (its line two device
// columns wide), and the scale is the compositor's, which no client can switch.
TEST_F(GtkWaylandTest, AtAnOutputScaleOf2TheCardIsDrawnAtThatScale)
{
    Open("desktop-shell.so", 2, "open true 2 2; 0,0,512,384");
    // Small enough for its window, title bar and all, to fit on the output.
    ASSERT_TRUE(Command("set the rect of this stack to \"100,120,300,270\"")) << Output();
    EXPECT_EQ(CardOnOutput(400, 300), "400 by 300, 2 black columns");
    EXPECT_TRUE(Command("set the usePixelScaling to true")) << Output();
    EXPECT_TRUE(Command("set the usePixelScaling to false", "with error 804")) << Output();
}

// GDK's Wayland windows have no opacity of their own: the window's pixels carry it. At a blendLevel of 50 the
// card is half over what lies beneath (seen once the stack has closed).
TEST_F(GtkWaylandTest, BlendLevelIsDrawnIntoTheWindow)
{
    Open("desktop-shell.so", 1, "open true 1 1; 0,0,1024,768");
    ASSERT_EQ(CardOnOutput(400, 300), "400 by 300, 1 black columns");
    uint32_t t_x = 0, t_y = 0;
    ASSERT_TRUE(CardCorner(t_x, t_y));
    ASSERT_TRUE(Command("set the blendLevel of this stack to 50")) << Output();
    uint32_t t_blended = SettledPixel(t_x + 250, t_y + 150, 0xFF0000);
    ASSERT_TRUE(Command("close this stack")) << Output();
    uint32_t t_beneath = SettledPixel(t_x + 250, t_y + 150, t_blended);
    for (uint32_t t_shift : {16u, 8u, 0u})
    {
        int t_card = int((0xFF0000u >> t_shift) & 0xFF), t_under = int((t_beneath >> t_shift) & 0xFF);
        EXPECT_NEAR(int((t_blended >> t_shift) & 0xFF), (t_card + t_under) / 2, 3)
            << std::hex << t_blended << " over " << t_beneath;
    }
}

// Nor has a Wayland window a shape: a windowShape whose left half is clear shows only the right half, drawn
// as the window's clear pixels.
TEST_F(GtkWaylandTest, AWindowShapeIsDrawnIntoTheWindow)
{
    Open("desktop-shell.so", 1, "open true 1 1; 0,0,1024,768");
    ASSERT_TRUE(Command("shapeHalf")) << Output();
    EXPECT_EQ(CardOnOutput(200, 300), "200 by 300, 0 black columns");
}

// What only an X server does: reading the screen fails, warping the pointer, the backdrop and the status
// icon say they are not supported, and the live pointer and keys are the ones the windows' events gave.
TEST_F(GtkWaylandTest, WhatOnlyAnXServerDoesIsRefusedByName)
{
    Open("desktop-shell.so", 1, "open true 1 1; 0,0,1024,768");
    EXPECT_TRUE(Command("export snapshot from rect \"0,0,10,10\" to tPicture as PNG", "with error 191"))
        << Output();
    EXPECT_TRUE(Command("set the screenMouseLoc to \"10,10\"", "pointer warping is not supported under Wayland"))
        << Output();
    EXPECT_TRUE(Command("set the backdrop to \"0,128,0\"", "the backdrop is not supported under Wayland")) << Output();
    EXPECT_TRUE(Command("create image \"Icon\"\nset the width of image \"Icon\" to 2\nset the height of image "
                        "\"Icon\" to 2\nset the imageData of image \"Icon\" to binaryEncode(\"x16\", 0)\nhide image "
                        "\"Icon\"\nset the statusIcon to the id of image \"Icon\"",
                        "status icons are not supported under Wayland"))
        << Output();
    ASSERT_TRUE(Command("put \"live [\" & the keysDown & \"] \" & the mouse")) << Output();
    EXPECT_TRUE(WaitForOutput("live [] up")) << Output();
    // Nothing of this took the engine down: its card is still there.
    EXPECT_EQ(CardOnOutput(400, 300), "400 by 300, 1 black columns");
}

// With an X display there as well (XWayland on a Wayland desktop), the windows are the X server's: its window
// manager frames them and what only X11 does works; nothing shows on the compositor.
TEST_F(GtkWaylandTest, WithAnXDisplayTooTheWindowsAreTheXServers)
{
    std::string t_failure;
    m_x = std::make_unique<XSession>();
    ASSERT_TRUE(m_x->Start(1024, 768, t_failure)) << t_failure;
    ASSERT_TRUE(m_compositor.Start(1024, 768, t_failure)) << t_failure;
    m_environment = m_compositor.Socket() + " DISPLAY=" + m_x->GetDisplay();
    StartEngine();
    ASSERT_TRUE(WaitForOutput("open true 1 1; 0,0,1024,768")) << Output();
    // The window manager's frame holds the stack's window, its content at the stack's rect.
    std::string t_tree = m_x->Run("xwininfo -tree -root").output;
    size_t t_at = t_tree.find("\"Wayland Test");
    ASSERT_NE(t_at, std::string::npos) << t_tree;
    std::string t_line = t_tree.substr(t_at, t_tree.find('\n', t_at) - t_at);
    EXPECT_NE(t_line.find("400x300+"), std::string::npos) << t_line;
    EXPECT_NE(t_line.find(" +100+120"), std::string::npos) << t_line;
    EXPECT_TRUE(Command("set the screenMouseLoc to \"10,10\"")) << Output();
    EXPECT_EQ(CardOnOutput(0, 0), "no card");
}

// Under Wayland the client draws the frame: a stack whose decorations ask for a title has GTK's title bar
// (the stack's title and a close box) above its card, and the card fills the content below it whole, its
// origin the content's (the line at card x 100 is 100 columns into the red). Decorations without a title leave
// the window frameless.
TEST_F(GtkWaylandTest, ATitledWindowHasGtksTitleBarAboveItsWholeCard)
{
    Open("desktop-shell.so", 1, "open true 1 1; 0,0,1024,768");
    ASSERT_EQ(CardOnOutput(400, 300), "400 by 300, 1 black columns");
    ASSERT_TRUE(Command("put \"content \" & the width of this stack & \",\" & the height of this stack")) << Output();
    EXPECT_TRUE(WaitForOutput("content 400,300")) << Output();
    uint32_t t_x = 0, t_y = 0;
    ASSERT_TRUE(CardCorner(t_x, t_y));
    EXPECT_EQ(OutputPixel(t_x + 99, t_y + 150), 0xFF0000u);
    EXPECT_EQ(OutputPixel(t_x + 100, t_y + 150), 0x000000u);
    EXPECT_EQ(OutputPixel(t_x + 101, t_y + 150), 0xFF0000u);
    // The title bar: light rows above the card.
    uint32_t t_bar = OutputPixel(t_x + 20, t_y - 10);
    EXPECT_GT(t_bar & 0xFF, 0xD0u) << std::hex << t_bar;
    EXPECT_GT((t_bar >> 8) & 0xFF, 0xD0u) << std::hex << t_bar;
    ASSERT_TRUE(Command("set the decorations of this stack to \"system\"")) << Output();
    EXPECT_EQ(CardOnOutput(400, 300), "400 by 300, 1 black columns");
    ASSERT_TRUE(CardCorner(t_x, t_y));
    uint32_t t_above = OutputPixel(t_x + 20, t_y - 10);
    EXPECT_LT(t_above & 0xFF, 0xD0u) << std::hex << t_above;
}

// The title bar shows the stack's title, and its close box asks the stack as the window manager's does under
// X11: closeStackRequest, then the stack closes (its handler passes). The title bar is read and clicked by a
// GTK module of the test's own, the headless compositor having no pointer.
TEST_F(GtkWaylandTest, TheTitleBarsCloseBoxSendsCloseStackRequest)
{
    std::string t_probe = m_folder + "/probe";
    m_client = std::string(" GTK_MODULES=") + QV_TITLE_BAR_PROBE + " QV_TITLE_BAR_PROBE_FILE=" + t_probe;
    Open("desktop-shell.so", 1, "open true 1 1; 0,0,1024,768");
    ASSERT_TRUE(Command("set the label of this stack to \"Setup\"")) << Output();
    ASSERT_EQ(CardOnOutput(400, 300), "400 by 300, 1 black columns");
    std::ofstream(t_probe) << "";
    std::string t_seen;
    for (int i = 0; i < 200 && t_seen.empty(); i++)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        t_seen = ReadFile(t_probe + ".seen");
    }
    EXPECT_EQ(t_seen, "title bar \"Setup\"\nclose box\n");
    EXPECT_TRUE(WaitForOutput("closeStackRequest Wayland Test")) << Output();
    EXPECT_TRUE(WaitForOutput("closeStack Wayland Test")) << Output();
    EXPECT_EQ(CardOnOutput(0, 0), "no card");
}

} // namespace
