// The native look under a display: with lookAndFeel "Appearance Manager" the gallery card's push button,
// check boxes, radio button, field, scroll bar, tabs, option menu, group box, progress bar, slider and
// spinner are drawn by the desktop theme (Adwaita, fixed by GTK_THEME so that the desktop's own choice
// does not matter), the labels and text by the engine over them; so are an open menu and a menu bar.
// The card's snapshot must match tests/desktop/native_theme/gallery.png (no channel of any pixel more than
// 48 apart, at most 1% of the channels more than 8 apart: the theme's antialiasing may move by a shade
// between library builds), and pixels the theme fixes are checked by value. QV_WRITE_REFERENCES=1 writes
// the reference instead: look at it before committing it.
#include <cairo.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/desktop/desktop_program_fixture.h"

namespace
{

// The gallery card, 400 by 300, white; each widget's place is named in the checks below.
const char kGalleryScript[] = R"(on startUp
   set the rect of this stack to "100,100,500,400"
   set the backColor of this card to "255,255,255"
   create button "Push"
   set the rect of button "Push" to "10,10,110,40"
   set the toolTip of button "Push" to "Tip text here"
   create button "Checked"
   set the style of button "Checked" to "checkbox"
   set the rect of button "Checked" to "10,50,110,70"
   set the hilite of button "Checked" to true
   create button "Unchecked"
   set the style of button "Unchecked" to "checkbox"
   set the rect of button "Unchecked" to "120,50,220,70"
   create button "Radio"
   set the style of button "Radio" to "radioButton"
   set the rect of button "Radio" to "10,80,110,100"
   set the hilite of button "Radio" to true
   create field "Entry"
   set the rect of field "Entry" to "10,110,200,140"
   put "field text" into field "Entry"
   create scrollbar "Bar"
   set the rect of scrollbar "Bar" to "360,10,376,200"
   set the endValue of scrollbar "Bar" to 100
   set the thumbSize of scrollbar "Bar" to 20
   set the thumbPosition of scrollbar "Bar" to 40
   create button "Tabs"
   set the style of button "Tabs" to "menu"
   set the menuMode of button "Tabs" to "tabbed"
   set the text of button "Tabs" to "One" & return & "Two"
   set the menuHistory of button "Tabs" to 1
   set the rect of button "Tabs" to "10,160,230,280"
   create button "Option"
   set the style of button "Option" to "menu"
   set the menuMode of button "Option" to "option"
   set the text of button "Option" to "First" & return & "Second"
   set the rect of button "Option" to "240,150,350,176"
   create button "Inside"
   set the style of button "Inside" to "checkbox"
   set the rect of button "Inside" to "250,70,330,90"
   group button "Inside"
   set the name of group 1 to "Box"
   set the showBorder of group "Box" to true
   set the lockLocation of group "Box" to true
   set the rect of group "Box" to "240,50,340,110"
   create scrollbar "Progress"
   set the style of scrollbar "Progress" to "progress"
   set the rect of scrollbar "Progress" to "240,220,350,232"
   set the endValue of scrollbar "Progress" to 100
   set the thumbPosition of scrollbar "Progress" to 50
   create scrollbar "Slider"
   set the style of scrollbar "Slider" to "scale"
   set the rect of scrollbar "Slider" to "240,250,350,280"
   set the endValue of scrollbar "Slider" to 100
   set the thumbPosition of scrollbar "Slider" to 30
   create scrollbar "Spin"
   set the rect of scrollbar "Spin" to "364,220,380,250"
   set the endValue of scrollbar "Spin" to 10
   set the thumbSize of scrollbar "Spin" to 1
   set the thumbPosition of scrollbar "Spin" to 5
   show this stack
   send "snap" to me in 300 milliseconds
end startUp
on snap
   export snapshot from this card to file "engine.png" as png
   set the lookAndFeel to "Appearance Manager"
   put "look: " & the lookAndFeel
   export snapshot from this card to file "native.png" as png
   put "done"
end snap
)";

struct Picture
{
    cairo_surface_t *surface = nullptr;
    ~Picture()
    {
        if (surface != nullptr)
            cairo_surface_destroy(surface);
    }
    bool Load(const std::string &p_path)
    {
        surface = cairo_image_surface_create_from_png(p_path.c_str());
        return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    }
    int Width() const { return cairo_image_surface_get_width(surface); }
    int Height() const { return cairo_image_surface_get_height(surface); }
    uint32_t RGB(int p_x, int p_y) const
    {
        const uint8_t *t_row = cairo_image_surface_get_data(surface) + p_y * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const uint32_t *>(t_row)[p_x] & 0xFFFFFF;
    }
};

class GtkNativeThemeTest : public DesktopProgramTest
{
  protected:
    static void SetUpTestSuite()
    {
        StartSuite(std::string("script \"Gallery\"\n") + kGalleryScript, "put \"loaded\"\n", "");
    }
    static void TearDownTestSuite() { EndSuite(); }
};

} // namespace

TEST_F(GtkNativeThemeTest, TheGalleryCardIsDrawnByTheDesktopTheme)
{
    m_environment = "GTK_THEME=Adwaita";
    StartEngine();
    ASSERT_TRUE(WaitForOutput("done")) << Output();
    EXPECT_TRUE(WaitForOutput("look: Appearance Manager")) << Output();
    Picture t_engine, t_native;
    ASSERT_TRUE(t_engine.Load(m_folder + "/engine.png"));
    ASSERT_TRUE(t_native.Load(m_folder + "/native.png"));
    ASSERT_EQ(t_native.Width(), 400);
    ASSERT_EQ(t_native.Height(), 300);

    std::filesystem::path t_reference = std::filesystem::path(QV_DESKTOP_REFERENCES_DIR) / "gallery.png";
    const char *t_write = std::getenv("QV_WRITE_REFERENCES");
    if (t_write != nullptr && std::string(t_write) == "1")
        std::filesystem::copy_file(m_folder + "/native.png", t_reference,
                                   std::filesystem::copy_options::overwrite_existing);
    Picture t_theirs;
    ASSERT_TRUE(t_theirs.Load(t_reference.string())) << "no reference " << t_reference;
    ASSERT_EQ(t_theirs.Width(), 400);
    ASSERT_EQ(t_theirs.Height(), 300);
    int t_worst = 0;
    long t_beyond = 0;
    for (int y = 0; y < 300; y++)
        for (int x = 0; x < 400; x++)
            for (int i = 0; i < 24; i += 8)
            {
                int d = std::abs(int((t_native.RGB(x, y) >> i) & 0xFF) - int((t_theirs.RGB(x, y) >> i) & 0xFF));
                t_worst = std::max(t_worst, d);
                t_beyond += d > 8;
            }
    EXPECT_LE(t_worst, 48);
    EXPECT_LE(t_beyond * 100, 400L * 300 * 3) << t_beyond << " channels differ by more than 8";

    // What the theme fixes: its border colour round the push button and the field, the checked box filled
    // with its selection blue and the unchecked one white, the chosen tab underlined in that blue and the
    // other not, the scroll bar's thumb darker than its trough.
    EXPECT_EQ(t_native.RGB(60, 10), 0xCDC7C2u);
    EXPECT_EQ(t_native.RGB(10, 125), 0xCDC7C2u);
    // The same colour round the group box and the option menu, whose face is the buttons' light grey.
    EXPECT_EQ(t_native.RGB(240, 80), 0xCDC7C2u);
    EXPECT_EQ(t_native.RGB(339, 80), 0xCDC7C2u);
    EXPECT_EQ(t_native.RGB(300, 150), 0xCDC7C2u);
    for (uint32_t t_face : {t_native.RGB(300, 152), t_native.RGB(30, 15)})
        for (int i = 0; i < 24; i += 8)
            EXPECT_TRUE(((t_face >> i) & 0xFF) >= 0xE8 && ((t_face >> i) & 0xFF) < 0xFF) << std::hex << t_face;
    EXPECT_EQ(t_native.RGB(150, 125), 0xFFFFFFu);
    uint32_t t_checked = t_native.RGB(13, 56);
    EXPECT_GT(int(t_checked & 0xFF), int(t_checked >> 16) + 100) << std::hex << t_checked;
    EXPECT_EQ(t_native.RGB(128, 60), 0xFFFFFFu);
    EXPECT_EQ(t_native.RGB(25, 181), 0x3584E4u);
    EXPECT_EQ(t_native.RGB(68, 181), 0xFFFFFFu);
    EXPECT_LT(t_native.RGB(370, 105) & 0xFF, t_native.RGB(368, 60) & 0xFF);
    // The progress bar half filled in the blue, its trough grey past it; the slider's groove grey too.
    EXPECT_EQ(t_native.RGB(260, 226), 0x3584E4u);
    EXPECT_EQ(t_native.RGB(330, 226), 0xE1DEDBu);
    EXPECT_EQ(t_native.RGB(340, 265), 0xE1DEDBu);
    // The spinner (a bar too short for a track) is the theme's spin button: its border at the left, an
    // arrow pointing up in the top half (its tip above its wider base) and one pointing down below it.
    EXPECT_EQ(t_native.RGB(364, 232), 0xCDC7C2u);
    EXPECT_EQ(t_native.RGB(373, 226), 0x2E3436u);
    EXPECT_GT(t_native.RGB(371, 226) & 0xFF, 0xE0u);
    EXPECT_LT(t_native.RGB(371, 228) & 0xFF, 0x60u);
    EXPECT_EQ(t_native.RGB(373, 243), 0x2E3436u);
    EXPECT_GT(t_native.RGB(371, 243) & 0xFF, 0xE0u);
    EXPECT_LT(t_native.RGB(371, 241) & 0xFF, 0x60u);
    // The engine's own look drew the same card before: none of that is there.
    EXPECT_NE(t_engine.RGB(13, 56), t_checked);
    EXPECT_NE(t_engine.RGB(25, 181), 0x3584E4u);
    EXPECT_NE(t_engine.RGB(364, 232), 0xCDC7C2u);
    // And the window on the screen shows the theme's drawing (card (25, 181) is screen (125, 281)).
    EXPECT_TRUE(WaitForPixel(125, 281, 0x3584E4, 10)) << std::hex << PixelAt(125, 281);
}

TEST_F(GtkNativeThemeTest, ATipIsDrawnByTheThemeWithItsTextColour)
{
    m_environment = "GTK_THEME=Adwaita";
    StartEngine();
    ASSERT_TRUE(WaitForOutput("done")) << Output();
    // Over the push button (card 60, 25): the tip opens below the pointer's 16-pixel square.
    s_session->Run("xdotool mousemove 150 120 sleep 0.1 mousemove 160 125");
    uint32_t t_width = 0, t_height = 0;
    std::vector<uint32_t> t_screen;
    auto t_inside = [&]() { return t_screen[size_t(125 + 16 + 6) * t_width + 160 + 6] & 0xFFFFFF; };
    // The tip waits for the tooltip delay and then for its window: on a loaded machine that takes a while.
    auto t_end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool t_dark = false;
    while (!t_dark && std::chrono::steady_clock::now() < t_end)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        t_dark = s_session->Capture(t_width, t_height, t_screen) && t_width > 300 &&
                 ((t_inside() >> 16) & 0xFF) < 0x60 && ((t_inside() >> 8) & 0xFF) < 0x60 && (t_inside() & 0xFF) < 0x60;
    }
    // The theme's dark background, not the engine's pale yellow, with light text on it.
    ASSERT_TRUE(t_dark) << std::hex << (t_screen.empty() ? 0 : t_inside());
    bool t_light = false;
    for (uint32_t y = 125 + 16; y < 125 + 16 + 20 && !t_light; y++)
        for (uint32_t x = 160; x < 160 + 80 && !t_light; x++)
        {
            uint32_t t_pixel = t_screen[size_t(y) * t_width + x];
            t_light = ((t_pixel >> 16) & 0xFF) > 0xC0 && ((t_pixel >> 8) & 0xFF) > 0xC0 && (t_pixel & 0xFF) > 0xC0;
        }
    EXPECT_TRUE(t_light);
}

namespace
{

// A blue card under a menu bar of its own (the group "Menus": "File" and "Edit", 24 high) in the native
// look. File's menu: "New", a separator, "More" (a submenu), "Quit", items 20 high. A combo box below.
const char kMenusScript[] = R"(on startUp
   set the rect of this stack to "100,120,500,420"
   set the backColor of this card to "0,0,255"
   create button "File"
   set the style of button "File" to "menu"
   set the menuMode of button "File" to "pulldown"
   set the textHeight of button "File" to 16
   set the rect of button "File" to "0,0,60,24"
   set the text of button "File" to "New" & return & "-" & return & "More" & return & tab & "One" & return & "Quit"
   create button "Edit"
   set the style of button "Edit" to "menu"
   set the menuMode of button "Edit" to "pulldown"
   set the textHeight of button "Edit" to 16
   set the rect of button "Edit" to "60,0,120,24"
   set the text of button "Edit" to "Cut" & return & "Copy"
   group button "File" and button "Edit"
   set the name of last group to "Menus"
   set the menubar of this stack to "Menus"
   create button "Combo"
   set the style of button "Combo" to "menu"
   set the menuMode of button "Combo" to "comboBox"
   set the text of button "Combo" to "Alpha" & return & "Beta" & return & "Gamma"
   set the rect of button "Combo" to "200,100,320,126"
   show this stack
   set the lookAndFeel to "Appearance Manager"
   put "look: " & the lookAndFeel
end startUp
)";

class GtkNativeMenuTest : public DesktopProgramTest
{
  protected:
    static void SetUpTestSuite() { StartSuite(std::string("script \"Menus\"\n") + kMenusScript, "", ""); }
    static void TearDownTestSuite() { EndSuite(); }

    // How many pixels of the screen's rectangle pass the test, from one picture.
    uint32_t CountIn(uint32_t p_left, uint32_t p_top, uint32_t p_right, uint32_t p_bottom, bool (*p_test)(uint32_t))
    {
        uint32_t t_width = 0, t_height = 0, t_count = 0;
        std::vector<uint32_t> t_pixels;
        if (!s_session->Capture(t_width, t_height, t_pixels) || p_right > t_width || p_bottom > t_height)
            return 0;
        for (uint32_t y = p_top; y < p_bottom; y++)
            for (uint32_t x = p_left; x < p_right; x++)
                t_count += p_test(t_pixels[size_t(y) * t_width + x] & 0xFFFFFF) ? 1 : 0;
        return t_count;
    }
};

} // namespace

// On the screen: the window's content at (100, 120), the bar's group 28 high over it (its buttons 24).
// The menu opens below File at (100, 144), 71 wide: its items 20 high from 2 inside it ("New" rows
// 146-165, the separator 168-169, "More" 172-191, "Quit" 192-211).
TEST_F(GtkNativeMenuTest, AnOpenMenuAndTheMenuBarAreTheThemes)
{
    m_environment = "GTK_THEME=Adwaita";
    StartEngine();
    ASSERT_TRUE(WaitForOutput("look: Appearance Manager")) << Output();
    ASSERT_TRUE(WaitForPixel(300, 300, 0x0000FF));
    // The bar is the theme's: the window's background with the bar's shaded bottom row.
    EXPECT_TRUE(WaitForPixel(200, 140, 0xF6F5F4)) << std::hex << PixelAt(200, 140);
    EXPECT_EQ(PixelAt(200, 147), 0xDEDDDCu);
    EXPECT_EQ(PixelAt(130, 142), 0xF6F5F4u);

    s_session->Run("xdotool mousemove 130 132 click 1");
    ASSERT_TRUE(WaitForPixel(100, 180, 0xCDC7C2)) << "no menu framed in the theme's border colour";
    s_session->Run("xdotool mousemove 140 156");
    // The item under the pointer is the theme's highlight with its label in white.
    ASSERT_TRUE(WaitForPixel(150, 150, 0x3584E4)) << std::hex << PixelAt(150, 150);
    auto t_white = [](uint32_t p) { return p == 0xFFFFFF; };
    auto t_dark = [](uint32_t p) { return (p >> 16) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60; };
    EXPECT_GT(CountIn(102, 146, 140, 166, t_white), 10u);
    // The menu's own white round the items, its top border, the separator's line, the other items' dark
    // labels and the submenu's arrow at the right end of "More".
    EXPECT_EQ(PixelAt(168, 200), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(130, 144), 0xCDC7C2u);
    EXPECT_EQ(PixelAt(130, 168), 0xE6E6E6u);
    EXPECT_GT(CountIn(102, 192, 140, 212, t_dark), 10u);
    EXPECT_EQ(PixelAt(161, 182), 0x2E3436u);
    EXPECT_EQ(CountIn(102, 192, 168, 212, [](uint32_t p) { return p == 0x3584E4; }), 0u);
    // The bar's File, whose menu is open, is underlined in the highlight blue and named in the link blue.
    EXPECT_EQ(PixelAt(130, 142), 0x3584E4u);
    EXPECT_GT(CountIn(104, 124, 140, 140, [](uint32_t p) { return (p & 0xFF) > ((p >> 16) & 0xFF) + 0x60; }), 10u);
    s_session->Run("xdotool key Escape");
}

// The combo box at card (200, 100) is on the screen at (300, 220); its list opens below it, (300, 246)
// to (419, 303), its current row ("Alpha") at the top.
TEST_F(GtkNativeMenuTest, AComboBoxsListIsTheThemesMenuWithItsRowHighlighted)
{
    m_environment = "GTK_THEME=Adwaita";
    StartEngine();
    ASSERT_TRUE(WaitForOutput("look: Appearance Manager")) << Output();
    ASSERT_TRUE(WaitForPixel(300, 300, 0x0000FF));
    s_session->Run("xdotool mousemove 410 233 click 1");
    ASSERT_TRUE(WaitForPixel(300, 270, 0xCDC7C2)) << "no list framed in the theme's border colour";
    // The list lies bare on the menu's white; its current row is the theme's highlight, its text white.
    EXPECT_EQ(PixelAt(419, 270), 0xCDC7C2u);
    EXPECT_EQ(PixelAt(390, 280), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(390, 250), 0x3584E4u);
    EXPECT_GT(CountIn(301, 247, 360, 259, [](uint32_t p) { return p == 0xFFFFFF; }), 5u);
    EXPECT_GT(CountIn(301, 260, 360, 300, [](uint32_t p) { return (p & 0xFF) < 0x60 && (p >> 16) < 0x60; }), 10u);
    s_session->Run("xdotool key Escape");
}
