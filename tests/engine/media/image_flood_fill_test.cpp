// The bucket's span fill: the whole 4-connected region of exactly equal pixels, whatever its size or shape,
// without recursion (a 4000 × 4000 fill runs on a thread of 64 KiB of stack) and with work bounded by the
// pixels it covers.
#include <gtest/gtest.h>

#include <pthread.h>

#include <string>
#include <vector>

#include "engine/media/image_flood_fill.h"

namespace
{

struct Picture
{
    ZVImageBitmap *bitmap = nullptr;
    std::vector<uint8_t> mask;
    Picture(uint32_t p_width, uint32_t p_height, uint32_t p_pixel)
    {
        EXPECT_TRUE(ZVImageBitmapCreate(p_width, p_height, bitmap));
        ZVImageBitmapFill(bitmap, p_pixel);
        mask.assign(size_t(p_width) * p_height, 0);
    }
    // Rows of text: '#' a wall pixel, anything else the background.
    explicit Picture(const std::vector<std::string> &p_rows)
        : Picture(uint32_t(p_rows[0].size()), uint32_t(p_rows.size()), 0xFFFFFFFF)
    {
        for (uint32_t y = 0; y < p_rows.size(); y++)
            for (uint32_t x = 0; x < p_rows[y].size(); x++)
                bitmap->Row(y)[x] = p_rows[y][x] == '#' ? 0xFF000000 : p_rows[y][x] == 'a' ? 0xFEFFFFFF : 0xFFFFFFFF;
    }
    ~Picture() { ZVImageBitmapDestroy(bitmap); }
    size_t Filled() const
    {
        size_t n = 0;
        for (uint8_t m : mask)
            n += m == 255;
        return n;
    }
    std::string Row(uint32_t y) const
    {
        std::string t_row;
        for (uint32_t x = 0; x < bitmap->width; x++)
            t_row += mask[y * bitmap->width + x] == 255 ? '*' : '.';
        return t_row;
    }
};

struct FillJob
{
    Picture *picture;
    int32_t x, y;
    ZVImageFloodFillStats stats;
    bool ok;
};

void *RunFill(void *p_job)
{
    FillJob *t_job = static_cast<FillJob *>(p_job);
    t_job->ok = ZVImageFloodFillMask(t_job->picture->bitmap, t_job->x, t_job->y, t_job->picture->mask.data(),
                                     &t_job->stats);
    return nullptr;
}

} // namespace

TEST(ImageFloodFillTest, AHugeRegionFillsOnASmallStackWithBoundedWork)
{
    Picture t_picture(4000, 4000, 0xFF336699);
    FillJob t_job{&t_picture, 1999, 2001, {}, false};
    pthread_attr_t t_attributes;
    pthread_attr_init(&t_attributes);
    // A fill that recursed per pixel would need millions of frames; 64 KiB holds a few hundred.
    ASSERT_EQ(pthread_attr_setstacksize(&t_attributes, 64 * 1024), 0);
    pthread_t t_thread;
    ASSERT_EQ(pthread_create(&t_thread, &t_attributes, RunFill, &t_job), 0);
    pthread_join(t_thread, nullptr);
    pthread_attr_destroy(&t_attributes);
    EXPECT_TRUE(t_job.ok);
    EXPECT_EQ(t_picture.Filled(), size_t(4000) * 4000);
    // One span per row; each pixel compared a few times at most (its own row and its two neighbours').
    EXPECT_EQ(t_job.stats.spans, 4000u);
    EXPECT_LE(t_job.stats.pixels_read, uint64_t(4) * 4000 * 4000);
    EXPECT_LE(t_job.stats.most_pending, 4u);
}

TEST(ImageFloodFillTest, AWindingCorridorIsFilledToItsEnd)
{
    // A serpentine of 200 turns: every turn needs a span found against the scan's direction.
    std::vector<std::string> t_rows;
    const int kWidth = 40;
    for (int i = 0; i < 200; i++)
    {
        t_rows.push_back(std::string(kWidth, ' '));
        std::string t_wall(kWidth, '#');
        t_wall[i % 2 == 0 ? kWidth - 1 : 0] = ' ';
        t_rows.push_back(t_wall);
    }
    t_rows.push_back(std::string(kWidth, ' '));
    Picture t_picture(t_rows);
    ZVImageFloodFillStats t_stats;
    ASSERT_TRUE(ZVImageFloodFillMask(t_picture.bitmap, 0, 0, t_picture.mask.data(), &t_stats));
    EXPECT_EQ(t_picture.Filled(), size_t(201) * kWidth + 200);
    EXPECT_EQ(t_picture.Row(400), std::string(kWidth, '*'));
}

TEST(ImageFloodFillTest, ACombOfMoreTeethThanAFixedTableHoldsIsFilledWhole)
{
    // A spine along the top and 5000 teeth hanging from it: scanning the spine finds every tooth at once.
    const int kTeeth = 5000, kWidth = 2 * kTeeth - 1, kDepth = 6;
    std::vector<std::string> t_rows(1, std::string(kWidth, ' '));
    std::string t_teeth(kWidth, ' ');
    for (int x = 1; x < kWidth; x += 2)
        t_teeth[x] = '#';
    for (int i = 0; i < kDepth; i++)
        t_rows.push_back(t_teeth);
    Picture t_picture(t_rows);
    ZVImageFloodFillStats t_stats;
    ASSERT_TRUE(ZVImageFloodFillMask(t_picture.bitmap, 0, 0, t_picture.mask.data(), &t_stats));
    EXPECT_EQ(t_picture.Filled(), size_t(kWidth) + size_t(kTeeth) * kDepth);
    EXPECT_GT(t_stats.most_pending, 4096u);
}

TEST(ImageFloodFillTest, OnlyExactlyEqualFourConnectedPixelsJoin)
{
    struct Case
    {
        const char *what;
        std::vector<std::string> rows;
        int32_t x, y;
        std::vector<std::string> filled;
    } kCases[] = {
        {"a diagonal wall keeps the sides apart",
         {"  # ", " #  ", "#   "},
         0,
         0,
         {"**..", "*...", "...."}},
        {"a pixel differing only in alpha is a wall",
         {"  a ", "  a ", "  a "},
         0,
         1,
         {"**..", "**..", "**.."}},
        {"a seed on a wall fills that wall only",
         {"## #", "  # ", "  ##"},
         2,
         1,
         {"....", "..*.", "..**"}},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.what);
        Picture t_picture(t_case.rows);
        ASSERT_TRUE(ZVImageFloodFillMask(t_picture.bitmap, t_case.x, t_case.y, t_picture.mask.data(), nullptr));
        for (uint32_t y = 0; y < t_case.filled.size(); y++)
            EXPECT_EQ(t_picture.Row(y), t_case.filled[y]) << "row " << y;
    }
}

TEST(ImageFloodFillTest, ASeedOutsideTheBitmapFillsNothing)
{
    Picture t_picture(8, 8, 0xFF000000);
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{8, 0}, std::pair{0, 8}})
    {
        ASSERT_TRUE(ZVImageFloodFillMask(t_picture.bitmap, x, y, t_picture.mask.data(), nullptr));
        EXPECT_EQ(t_picture.Filled(), 0u);
    }
}
