// Test links: the whole engine
// The test widgets as pictures: tests/engine/controls/widget_pictures/widget_pictures.sov places a counter,
// a clock face and a list on a card, drives them with clicks and exports each with `export snapshot`. Each
// picture must match its reference in widget_pictures/references (no channel of any pixel more than 48
// apart, at most 0.5% of the channels more than 8 apart: antialiased edges may move by a shade between
// library builds), and a few pixels that the widgets fix exactly are checked by value. The pictures hold
// no text. QV_WRITE_REFERENCES=1 writes the references instead (`make references`): look at every changed
// picture before committing it.
#include <gtest/gtest.h>

#include <cairo.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/engine/commands/script_fixture.h"

namespace
{

struct Picture
{
    cairo_surface_t *surface = nullptr;
    ~Picture()
    {
        if (surface != nullptr)
            cairo_surface_destroy(surface);
    }
    bool Load(const std::filesystem::path &p_path)
    {
        surface = cairo_image_surface_create_from_png(p_path.c_str());
        return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    }
    int Width() const { return cairo_image_surface_get_width(surface); }
    int Height() const { return cairo_image_surface_get_height(surface); }
    // 0xRRGGBB of an opaque pixel.
    uint32_t RGB(int p_x, int p_y) const
    {
        const uint8_t *t_row = cairo_image_surface_get_data(surface) + p_y * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const uint32_t *>(t_row)[p_x] & 0xFFFFFF;
    }
};

// Whether every channel of the pixel is within one of the colour (a fill of a fraction of 255 rounds
// either way).
bool Near(uint32_t p_pixel, uint32_t p_colour)
{
    for (int i = 0; i < 24; i += 8)
        if (std::abs(int((p_pixel >> i) & 0xFF) - int((p_colour >> i) & 0xFF)) > 1)
            return false;
    return true;
}

void ExpectLikeReference(const Picture &p_ours, const std::filesystem::path &p_reference)
{
    Picture t_theirs;
    ASSERT_TRUE(t_theirs.Load(p_reference)) << "no reference " << p_reference;
    ASSERT_EQ(p_ours.Width(), t_theirs.Width());
    ASSERT_EQ(p_ours.Height(), t_theirs.Height());
    int t_worst = 0;
    long t_beyond = 0, t_channels = long(p_ours.Width()) * p_ours.Height() * 3;
    for (int y = 0; y < p_ours.Height(); y++)
        for (int x = 0; x < p_ours.Width(); x++)
            for (int i = 0; i < 24; i += 8)
            {
                int d = std::abs(int((p_ours.RGB(x, y) >> i) & 0xFF) - int((t_theirs.RGB(x, y) >> i) & 0xFF));
                t_worst = std::max(t_worst, d);
                t_beyond += d > 8;
            }
    EXPECT_LE(t_worst, 48);
    EXPECT_LE(t_beyond * 200, t_channels) << t_beyond << " channels differ by more than 8";
}

class WidgetPicturesTest : public ScriptTest
{
};

} // namespace

TEST_F(WidgetPicturesTest, TheTestWidgetsLookAsTheirReferences)
{
    std::filesystem::path t_source = std::filesystem::absolute(QV_WIDGET_PICTURES_DIR);
    setenv("QV_WIDGET_MODULES", QV_WIDGET_MODULES_DIR, 1);
    char t_template[] = "/tmp/qv_widget_pictures_XXXXXX";
    ASSERT_NE(mkdtemp(t_template), nullptr);
    std::filesystem::path t_scratch = t_template, t_previous = std::filesystem::current_path();
    std::filesystem::current_path(t_scratch);
    ZVStack *t_stack = nullptr;
    testing::internal::CaptureStdout();
    ZVExecStatus t_status = RunStackFile((t_source / "widget_pictures.sov").string(), t_stack);
    std::string t_output = testing::internal::GetCapturedStdout();
    std::filesystem::current_path(t_previous);
    EXPECT_NE(t_status, kZVExecStatusError);
    EXPECT_EQ(t_output, "counted: 2 picked: 3\n");

    const char *t_write = std::getenv("QV_WRITE_REFERENCES");
    bool t_writing = t_write != nullptr && std::string(t_write) == "1";
    for (const char *t_name : {"counter", "clock", "list"})
    {
        SCOPED_TRACE(t_name);
        std::filesystem::path t_made = t_scratch / (std::string(t_name) + ".png");
        std::filesystem::path t_reference = t_source / "references" / (std::string(t_name) + ".png");
        Picture t_ours;
        ASSERT_TRUE(t_ours.Load(t_made)) << t_made;
        if (t_writing)
        {
            std::filesystem::copy_file(t_made, t_reference, std::filesystem::copy_options::overwrite_existing);
            continue;
        }
        ExpectLikeReference(t_ours, t_reference);
    }

    // Pixels the widgets fix: the counter's face (0.2, 0.5, 0.9) and its bar of two clicks (16 points long
    // from x 8, white), then its face again past the bar; the list's third row orange, the others grey, and
    // the list's own dark back between rows.
    Picture t_counter, t_clock, t_list;
    ASSERT_TRUE(t_counter.Load(t_scratch / "counter.png"));
    ASSERT_TRUE(t_clock.Load(t_scratch / "clock.png"));
    ASSERT_TRUE(t_list.Load(t_scratch / "list.png"));
    EXPECT_PRED2(Near, t_counter.RGB(60, 4), 0x3380E6u);
    EXPECT_PRED2(Near, t_counter.RGB(12, 20), 0xFFFFFFu);
    EXPECT_PRED2(Near, t_counter.RGB(22, 20), 0xFFFFFFu);
    EXPECT_PRED2(Near, t_counter.RGB(30, 20), 0x3380E6u);
    // Between the hands' tails near the centre the face is mostly white; near the rim, between two ticks,
    // it is steel blue.
    EXPECT_GT(t_clock.RGB(60, 75) & 0xFF0000, 0xB00000u) << std::hex << t_clock.RGB(60, 75);
    EXPECT_LT(t_clock.RGB(73, 10) & 0xFF0000, 0x600000u) << std::hex << t_clock.RGB(73, 10);
    EXPECT_PRED2(Near, t_list.RGB(60, 58), 0xFF9900u);
    EXPECT_PRED2(Near, t_list.RGB(60, 10), 0xCCCCCCu);
    EXPECT_PRED2(Near, t_list.RGB(60, 82), 0xCCCCCCu);
    EXPECT_PRED2(Near, t_list.RGB(60, 22), 0x333340u);
    std::error_code t_error;
    std::filesystem::remove_all(t_scratch, t_error);
}
