// Test links: the whole engine
// The card gallery: a stack made by a script (tests/engine/drawing/gallery/card_gallery.sov) with one card
// per kind of control and look, saved as a stack file and read back, each card exported by `export
// snapshot` as a PNG and compared with its reference in gallery/references. Pictures match when no channel
// of any pixel differs by more than 48 and at most 0.5% of the channels differ by more than 8 (text edges
// may move by a shade between font library builds). QV_WRITE_REFERENCES=1 writes the references instead
// (`make references`): look at every changed picture before committing it.
#include <gtest/gtest.h>

#include <cairo.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/engine/commands/script_fixture.h"

namespace
{

const char *const kCards[] = {"buttons",     "fields",        "graphics",        "bars",
                              "groups",      "images",        "effects",         "patterns",      "field_marks",
                              "looks_motif", "looks_windows", "looks_macintosh", "menus_motif",
                              "menus_windows", "menus_macintosh", "progress_motif", "progress_windows",
                              "progress_macintosh", "sizes_motif", "sizes_windows", "sizes_macintosh"};

std::filesystem::path GalleryDir()
{
    return std::filesystem::path(QV_DRAWING_GALLERY_DIR);
}

class CardGalleryTest : public ScriptTest
{
};

uint32_t PixelOf(cairo_surface_t *p_surface, int x, int y)
{
    const unsigned char *t_row = cairo_image_surface_get_data(p_surface) + y * cairo_image_surface_get_stride(p_surface);
    return reinterpret_cast<const uint32_t *>(t_row)[x] & 0xFFFFFFu;
}

// What the small-size card fixes whatever the look: the card's corner is white (its effective back colour),
// and the 9-pixel label "Help 9" of its first button (4, 8, 70 x 24) is drawn in shades: more than four
// greys between its dark stems and the face, and at least one stem column dark enough to read.
void CheckSmallLabels(cairo_surface_t *p_surface)
{
    cairo_surface_flush(p_surface);
    EXPECT_EQ(PixelOf(p_surface, 319, 239), 0xFFFFFFu);
    std::set<uint32_t> t_shades;
    int t_dark_columns = 0;
    for (int x = 10; x < 68; x++)
    {
        bool t_dark = false;
        for (int y = 12; y < 29; y++)
        {
            uint32_t t_pixel = PixelOf(p_surface, x, y);
            uint32_t t_grey = ((t_pixel >> 16 & 0xFF) + (t_pixel >> 8 & 0xFF) + (t_pixel & 0xFF)) / 3;
            t_shades.insert(t_grey);
            t_dark = t_dark || t_grey < 100;
        }
        t_dark_columns += t_dark;
    }
    EXPECT_GT(t_shades.size(), 6u);
    EXPECT_GE(t_dark_columns, 6);
}

// The arrow heads of the level line from (20, 210) to (120, 210) on the graphics card, arrow size 10 and line
// size 1: each is a triangle with one corner 14 pixels beyond the line's end and two 14 pixels back at 135
// degrees, (134, 210), (111, 219), (111, 201) at the end, (6, 210), (29, 219), (29, 201) at the start.
void CheckArrowHeads(cairo_surface_t *p_surface)
{
    cairo_surface_flush(p_surface);
    struct Case
    {
        int x, y;
        bool dark;
    };
    const Case kCases[] = {
        {129, 210, true},  // beyond the line's end, inside the head's point
        {116, 216, true},  // near a back corner
        {112, 210, true},  // at the head's back edge
        {137, 210, false}, // beyond the point
        {108, 214, false}, // behind the back edge
        {124, 216, false}, // outside the slanted side
        {10, 210, true},   // the start's head, beyond the line's start
        {24, 204, true},
        {3, 210, false},
        {32, 214, false},
    };
    for (const Case &t_case : kCases)
    {
        uint32_t t_pixel = PixelOf(p_surface, t_case.x, t_case.y);
        uint32_t t_grey = ((t_pixel >> 16 & 0xFF) + (t_pixel >> 8 & 0xFF) + (t_pixel & 0xFF)) / 3;
        EXPECT_EQ(t_grey < 64, t_case.dark) << "at " << t_case.x << "," << t_case.y << ": " << std::hex << t_pixel;
        EXPECT_TRUE(t_grey < 64 || t_grey > 191) << "a head's inside and outside are whole pixels at "
                                                  << t_case.x << "," << t_case.y;
    }
}

// The group "Scrolling" on the groups card (26, 116, 180 x 110, border 2) scrolled down by 30 of its 188
// rows of content: its vertical bar (184, 118, 20 x 87) shows its thumb near the top over the trough, its
// horizontal bar (28, 204, 157 x 20) its thumb at the left, and the corner between them stays the card's.
void CheckGroupBars(cairo_surface_t *p_surface)
{
    cairo_surface_flush(p_surface);
    struct Case
    {
        const char *what;
        int x, y;
        uint32_t pixel;
    };
    const Case kCases[] = {
        {"vertical thumb's face", 194, 150, 0xDCDCDCu},
        {"vertical thumb's dark edge", 200, 160, 0x000000u},
        {"vertical trough below the thumb", 194, 175, 0xBBBBBBu},
        {"horizontal thumb's face", 70, 214, 0xDCDCDCu},
        {"horizontal trough right of the thumb", 140, 214, 0xBBBBBBu},
        {"the corner between the bars", 195, 215, 0xFFFFFFu},
    };
    for (const Case &t_case : kCases)
        EXPECT_EQ(PixelOf(p_surface, t_case.x, t_case.y), t_case.pixel) << t_case.what << std::hex;
}

// A picture matches its reference when no channel of any pixel differs by more than 48 and at most 0.5% of
// the channels differ by more than 8.
void ExpectLooksAsItsReference(const std::filesystem::path &p_made, const std::filesystem::path &p_reference)
{
    cairo_surface_t *t_ours = cairo_image_surface_create_from_png(p_made.c_str());
    cairo_surface_t *t_theirs = cairo_image_surface_create_from_png(p_reference.c_str());
    EXPECT_EQ(cairo_surface_status(t_ours), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_surface_status(t_theirs), CAIRO_STATUS_SUCCESS) << "no reference " << p_reference;
    if (cairo_surface_status(t_ours) == CAIRO_STATUS_SUCCESS && cairo_surface_status(t_theirs) == CAIRO_STATUS_SUCCESS)
    {
        int t_width = cairo_image_surface_get_width(t_ours), t_height = cairo_image_surface_get_height(t_ours);
        EXPECT_EQ(t_width, cairo_image_surface_get_width(t_theirs));
        EXPECT_EQ(t_height, cairo_image_surface_get_height(t_theirs));
        if (t_width == cairo_image_surface_get_width(t_theirs) && t_height == cairo_image_surface_get_height(t_theirs))
        {
            int t_worst = 0;
            long t_beyond = 0, t_channels = long(t_width) * t_height * 4;
            for (int y = 0; y < t_height; y++)
            {
                const uint32_t *a = reinterpret_cast<const uint32_t *>(cairo_image_surface_get_data(t_ours) +
                                                                       y * cairo_image_surface_get_stride(t_ours));
                const uint32_t *b = reinterpret_cast<const uint32_t *>(cairo_image_surface_get_data(t_theirs) +
                                                                       y * cairo_image_surface_get_stride(t_theirs));
                for (int x = 0; x < t_width; x++)
                    for (int i = 0; i < 32; i += 8)
                    {
                        int d = std::abs(int((a[x] >> i) & 0xFF) - int((b[x] >> i) & 0xFF));
                        t_worst = std::max(t_worst, d);
                        t_beyond += d > 8;
                    }
            }
            EXPECT_LE(t_worst, 48);
            EXPECT_LE(t_beyond * 200, t_channels) << t_beyond << " channels differ by more than 8";
        }
    }
    cairo_surface_destroy(t_ours);
    cairo_surface_destroy(t_theirs);
}

bool WritingReferences()
{
    const char *t_write = std::getenv("QV_WRITE_REFERENCES");
    return t_write != nullptr && std::string(t_write) == "1";
}

} // namespace

TEST_F(CardGalleryTest, EveryCardLooksAsItsReference)
{
    std::filesystem::path t_gallery = std::filesystem::absolute(GalleryDir());
    ASSERT_TRUE(std::filesystem::exists(t_gallery / "card_gallery.sov")) << t_gallery;
    char t_template[] = "/tmp/qv_gallery_XXXXXX";
    ASSERT_NE(mkdtemp(t_template), nullptr);
    std::filesystem::path t_scratch = t_template, t_previous = std::filesystem::current_path();
    std::filesystem::current_path(t_scratch);

    ZVStack *t_stack = nullptr;
    testing::internal::CaptureStdout();
    ZVExecStatus t_status = RunStackFile((t_gallery / "card_gallery.sov").string(), t_stack);
    std::string t_output = testing::internal::GetCapturedStdout();
    std::filesystem::current_path(t_previous);
    EXPECT_NE(t_status, kZVExecStatusError);
    EXPECT_EQ(t_output, "saved: []\nread back: false\ncards: 13\n");
    EXPECT_TRUE(std::filesystem::exists(t_scratch / "card_gallery.stack"));

    bool t_writing = WritingReferences();
    for (const char *t_card : kCards)
    {
        SCOPED_TRACE(t_card);
        std::filesystem::path t_made = t_scratch / (std::string(t_card) + ".png");
        std::filesystem::path t_reference = t_gallery / "references" / (std::string(t_card) + ".png");
        ASSERT_TRUE(std::filesystem::exists(t_made));
        if (t_writing)
        {
            std::filesystem::create_directories(t_reference.parent_path());
            std::filesystem::copy_file(t_made, t_reference, std::filesystem::copy_options::overwrite_existing);
            continue;
        }
        cairo_surface_t *t_ours = cairo_image_surface_create_from_png(t_made.c_str());
        ASSERT_EQ(cairo_surface_status(t_ours), CAIRO_STATUS_SUCCESS);
        if (std::string(t_card).rfind("sizes", 0) == 0)
            CheckSmallLabels(t_ours);
        if (std::string(t_card) == "graphics")
            CheckArrowHeads(t_ours);
        if (std::string(t_card) == "groups")
            CheckGroupBars(t_ours);
        cairo_surface_destroy(t_ours);
        ExpectLooksAsItsReference(t_made, t_reference);
    }
    std::error_code t_error;
    std::filesystem::remove_all(t_scratch, t_error);
}

// The cards of three stacks made by the real HyperCard (tests/scripts/hypercard/fixtures, the project's copies of
// the shared fixtures) as the importer converts and the engine draws them: every button style and flag, every
// field style. What every card fixes exactly: its corner is the white of the card.
TEST_F(CardGalleryTest, TheCardsOfRealHyperCardStacksLookAsTheirReferences)
{
    std::filesystem::path t_gallery = std::filesystem::absolute(GalleryDir());
    std::filesystem::path t_fixtures = t_gallery / ".." / ".." / ".." / "scripts" / "hypercard" / "fixtures";
    ASSERT_TRUE(std::filesystem::exists(t_fixtures / "TestButtonProperties.stack")) << t_fixtures;
    char t_template[] = "/tmp/qv_hypercard_cards_XXXXXX";
    ASSERT_NE(mkdtemp(t_template), nullptr);
    std::filesystem::path t_scratch = t_template, t_previous = std::filesystem::current_path();
    const char *const kStacks[] = {"TestCardsBackgrounds", "TestButtonProperties", "TestFieldProperties"};
    for (const char *t_name : kStacks)
        std::filesystem::copy_file(t_fixtures / (std::string(t_name) + ".stack"),
                                   t_scratch / (std::string(t_name) + ".stack"));
    std::filesystem::current_path(t_scratch);
    ZVStack *t_stack = nullptr;
    testing::internal::CaptureStdout();
    ZVExecStatus t_status = RunStackFile((t_gallery / "hypercard_cards.sov").string(), t_stack);
    std::string t_output = testing::internal::GetCapturedStdout();
    std::filesystem::current_path(t_previous);
    EXPECT_NE(t_status, kZVExecStatusError);
    EXPECT_EQ(t_output, "TestCardsBackgrounds: 6 cards\nTestButtonProperties: 4 cards\nTestFieldProperties: 4 cards\n");

    bool t_writing = WritingReferences();
    const std::pair<const char *, int> kCardCounts[] = {
        {"TestCardsBackgrounds", 6}, {"TestButtonProperties", 4}, {"TestFieldProperties", 4}};
    for (const auto &[t_name, t_count] : kCardCounts)
        for (int i = 1; i <= t_count; i++)
        {
            std::string t_file = "hypercard_" + std::string(t_name) + "_" + std::to_string(i) + ".png";
            SCOPED_TRACE(t_file);
            std::filesystem::path t_made = t_scratch / t_file, t_reference = t_gallery / "references" / t_file;
            ASSERT_TRUE(std::filesystem::exists(t_made));
            if (t_writing)
            {
                std::filesystem::copy_file(t_made, t_reference, std::filesystem::copy_options::overwrite_existing);
                continue;
            }
            cairo_surface_t *t_ours = cairo_image_surface_create_from_png(t_made.c_str());
            ASSERT_EQ(cairo_surface_status(t_ours), CAIRO_STATUS_SUCCESS);
            cairo_surface_flush(t_ours);
            EXPECT_EQ(PixelOf(t_ours, 0, 0), 0xFFFFFFu);
            EXPECT_EQ(PixelOf(t_ours, cairo_image_surface_get_width(t_ours) - 1,
                              cairo_image_surface_get_height(t_ours) - 1),
                      0xFFFFFFu);
            cairo_surface_destroy(t_ours);
            ExpectLooksAsItsReference(t_made, t_reference);
        }
    std::error_code t_error;
    std::filesystem::remove_all(t_scratch, t_error);
}
