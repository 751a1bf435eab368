// Test links: the whole engine
// The paint gallery: a script (tests/engine/media/paint_gallery/paint_gallery.sov) paints one image per
// group of paint tools with the simulated pointer (shapes, strokes, brushes, fills, the selection) and
// exports each as a PNG, compared with its reference in paint_gallery/references. Pictures match when no
// channel of any pixel differs by more than 16 and at most 0.5% of the channels differ by more than 4 (the
// antialiased edges of strokes may move by a shade between cairo builds); a few pixels that each scene
// fixes exactly are checked as well. QV_WRITE_REFERENCES=1 writes the references instead (`make
// references`): look at every changed picture before committing it.
#include <gtest/gtest.h>

#include <cairo.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/engine/commands/script_fixture.h"

namespace
{

const char *const kPictures[] = {"shapes", "strokes", "brushes", "fills", "selection"};

struct Fixed
{
    const char *picture;
    int x, y;
    // As cairo reads the PNG back: premultiplied 0xAARRGGBB.
    uint32_t pixel;
};

// Pixels each scene fixes exactly (image coordinates): inside fills, where no stroke reaches, what was
// cleared.
const Fixed kFixed[] = {
    {"shapes", 60, 18, 0xFF0000C8},    // inside the filled rectangle, within its 3-pixel outline
    {"shapes", 20, 18, 0x00000000},    // inside the outlined rectangle
    {"shapes", 60, 58, 0xFF0000C8},    // the rounded rectangle, filled without an outline
    {"strokes", 40, 55, 0xFFFAC800},   // inside the filled polygon
    {"strokes", 5, 5, 0xFF007800},     // where the pencil was pressed
    {"strokes", 78, 78, 0x00000000},   // where nothing was drawn
    {"brushes", 40, 10, 0xFF7800A0},   // along the brush stroke
    {"brushes", 30, 35, 0x00000000},   // the eraser's path across it
    {"fills", 20, 20, 0xFF009696},     // the ring between the two outlines
    {"fills", 40, 30, 0xFFFF8000},     // the pattern's first two columns ...
    {"fills", 42, 30, 0xFFFFFFFF},     // ... and its last two
    {"fills", 1, 1, 0x00000000},       // the outside, cleared by the right button
    {"selection", 5, 5, 0xFF0000B4},   // untouched background
    {"selection", 20, 20, 0x00000000}, // where the selection was lifted from
    {"selection", 60, 40, 0xFFF0C800}, // its yellow part, turned to the top where it was dropped
};

std::filesystem::path GalleryDir()
{
    return std::filesystem::path(QV_PAINT_GALLERY_DIR);
}

uint32_t PixelAt(cairo_surface_t *p_surface, int p_x, int p_y)
{
    const uint8_t *t_row = cairo_image_surface_get_data(p_surface) + p_y * cairo_image_surface_get_stride(p_surface);
    return reinterpret_cast<const uint32_t *>(t_row)[p_x];
}

class PaintGalleryTest : public ScriptTest
{
};

} // namespace

TEST_F(PaintGalleryTest, EveryToolGroupPaintsAsItsReference)
{
    std::filesystem::path t_gallery = std::filesystem::absolute(GalleryDir());
    ASSERT_TRUE(std::filesystem::exists(t_gallery / "paint_gallery.sov")) << t_gallery;
    char t_template[] = "/tmp/qv_paint_gallery_XXXXXX";
    ASSERT_NE(mkdtemp(t_template), nullptr);
    std::filesystem::path t_scratch = t_template, t_previous = std::filesystem::current_path();
    std::filesystem::current_path(t_scratch);
    ZVStack *t_stack = nullptr;
    testing::internal::CaptureStdout();
    ZVExecStatus t_status = RunStackFile((t_gallery / "paint_gallery.sov").string(), t_stack);
    std::string t_output = testing::internal::GetCapturedStdout();
    std::filesystem::current_path(t_previous);
    EXPECT_NE(t_status, kZVExecStatusError);
    EXPECT_EQ(t_output, "exported\n");

    const char *t_write = std::getenv("QV_WRITE_REFERENCES");
    bool t_writing = t_write != nullptr && std::string(t_write) == "1";
    for (const char *t_picture : kPictures)
    {
        SCOPED_TRACE(t_picture);
        std::filesystem::path t_made = t_scratch / (std::string(t_picture) + ".png");
        std::filesystem::path t_reference = t_gallery / "references" / (std::string(t_picture) + ".png");
        ASSERT_TRUE(std::filesystem::exists(t_made));
        cairo_surface_t *t_ours = cairo_image_surface_create_from_png(t_made.c_str());
        ASSERT_EQ(cairo_surface_status(t_ours), CAIRO_STATUS_SUCCESS);
        for (const Fixed &t_fixed : kFixed)
            if (std::string(t_fixed.picture) == t_picture)
                EXPECT_EQ(PixelAt(t_ours, t_fixed.x, t_fixed.y), t_fixed.pixel)
                    << "at " << t_fixed.x << "," << t_fixed.y;
        if (t_writing)
        {
            cairo_surface_destroy(t_ours);
            std::filesystem::create_directories(t_reference.parent_path());
            std::filesystem::copy_file(t_made, t_reference, std::filesystem::copy_options::overwrite_existing);
            continue;
        }
        cairo_surface_t *t_theirs = cairo_image_surface_create_from_png(t_reference.c_str());
        ASSERT_EQ(cairo_surface_status(t_theirs), CAIRO_STATUS_SUCCESS) << "no reference " << t_reference;
        int t_width = cairo_image_surface_get_width(t_ours), t_height = cairo_image_surface_get_height(t_ours);
        EXPECT_EQ(t_width, cairo_image_surface_get_width(t_theirs));
        EXPECT_EQ(t_height, cairo_image_surface_get_height(t_theirs));
        if (t_width == cairo_image_surface_get_width(t_theirs) && t_height == cairo_image_surface_get_height(t_theirs))
        {
            int t_worst = 0;
            long t_beyond = 0, t_channels = long(t_width) * t_height * 4;
            for (int y = 0; y < t_height; y++)
                for (int x = 0; x < t_width; x++)
                {
                    uint32_t a = PixelAt(t_ours, x, y), b = PixelAt(t_theirs, x, y);
                    for (int i = 0; i < 32; i += 8)
                    {
                        int d = std::abs(int((a >> i) & 0xFF) - int((b >> i) & 0xFF));
                        t_worst = std::max(t_worst, d);
                        t_beyond += d > 4;
                    }
                }
            EXPECT_LE(t_worst, 16);
            EXPECT_LE(t_beyond * 200, t_channels) << t_beyond << " channels differ by more than 4";
        }
        cairo_surface_destroy(t_ours);
        cairo_surface_destroy(t_theirs);
    }
    std::error_code t_error;
    std::filesystem::remove_all(t_scratch, t_error);
}
