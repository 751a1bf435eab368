// Palette mapping and the ready-made palettes.
#include "engine/media/image_palette.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "engine/runtime/screen.h"
#include "foundation/string.h"

namespace
{
// Holds (i - j) squared for each pair of byte values at index i * 256 + j: 200 against 190 reads
// entry 51390 and gets 100. The largest entry is 65025, so the sum of three is at most 195075 and
// fits easily in 32 bits.
struct SquareTable
{
    uint32_t entries[256 * 256];
    SquareTable()
    {
        for (int i = 0; i < 256; i++)
            for (int j = 0; j < 256; j++)
                entries[i * 256 + j] = uint32_t((i - j) * (i - j));
    }
};

const uint32_t *Squares()
{
    // The table is built on the first call and is not deleted, so the pointer stays valid until
    // the program ends. The language guarantees that a local static is initialised once, even when
    // several threads arrive together.
    static const SquareTable *s_table = new SquareTable();
    return s_table->entries;
}

// Adds up the squared differences channel by channel and drops an entry as soon as its partial sum
// reaches the best so far, since the remaining terms cannot lower it. The three components index
// the table directly and so must lie in 0 to 255; the callers mask or clamp them. Palette channels
// have 16 bits, of which the high byte is compared.
uint32_t Nearest(uint32_t p_red, uint32_t p_green, uint32_t p_blue, const ZVColor *p_palette, uint32_t p_count)
{
    const uint32_t *t_squares = Squares();
    uint32_t t_best = 0, t_best_distance = UINT32_MAX;
    for (uint32_t i = 0; i < p_count && t_best_distance != 0; i++)
    {
        uint32_t t_distance = t_squares[p_red * 256 + (p_palette[i].red >> 8)];
        // An equal distance also skips the entry, which is what lets the lowest index win a tie.
        if (t_distance >= t_best_distance)
            continue;
        t_distance += t_squares[p_green * 256 + (p_palette[i].green >> 8)];
        if (t_distance >= t_best_distance)
            continue;
        t_distance += t_squares[p_blue * 256 + (p_palette[i].blue >> 8)];
        if (t_distance >= t_best_distance)
            continue;
        t_best = i;
        t_best_distance = t_distance;
    }
    return t_best;
}

// The diffusion share k/16 of an error, rounded toward zero.
inline int32_t Share(int32_t p_error, int32_t p_k)
{
    // The division truncates after 8 is added, so the sign matters: an error of 10 with k = 7
    // gives 78 / 16 = 4, while -10 gives -62 / 16 = -3.
    return (p_k * p_error + 8) / 16;
}
} // namespace

// The pixel is laid out as alpha, red, green, blue from the top byte down. Alpha is masked away,
// so 0x00FF0000 and 0xFFFF0000 get the same index.
uint32_t ZVImageNearestColor(uint32_t p_pixel, const ZVColor *p_palette, uint32_t p_count)
{
    return Nearest(p_pixel >> 16 & 0xFF, p_pixel >> 8 & 0xFF, p_pixel & 0xFF, p_palette, p_count);
}

// Writes one palette index per pixel, either straight from the nearest colour or after adding the
// error carried over from pixels already mapped. r_indexed is set only on success; each failure
// after the indexed bitmap exists destroys it first.
bool ZVImageMapToPalette(const ZVImageBitmap *p_bitmap, const ZVColor *p_palette, uint32_t p_count, bool p_dither,
                         bool p_allow_transparency, ZVImageIndexedBitmap *&r_indexed)
{
    if (p_count > 256)
        return false;
    const uint32_t w = p_bitmap->width, h = p_bitmap->height;
    ZVImageIndexedBitmap *t_indexed = nullptr;
    if (!ZVImageIndexedBitmapCreate(w, h, t_indexed))
        return false;
    std::vector<int32_t> t_errors;
    bool t_ok = true;
    if (p_dither)
    {
        try
        {
            // Two rows of three channel errors per pixel: one for the row being mapped and one for
            // the row below it.
            t_errors.assign(size_t(w) * 6, 0);
        }
        catch (const std::bad_alloc &)
        {
            t_ok = false;
        }
    }
    if (!t_ok)
    {
        ZVImageIndexedBitmapDestroy(t_indexed);
        return false;
    }
    // The palette is copied before the pixels are mapped, because a transparent entry may be
    // appended to the copy. Colour searches keep using p_palette and p_count, so that appended
    // entry is never picked for a coloured pixel.
    std::copy(p_palette, p_palette + p_count, t_indexed->palette);
    t_indexed->palette_count = p_count;
    for (uint32_t y = 0; y < h; y++)
    {
        const uint32_t *t_row = p_bitmap->Row(y);
        uint8_t *t_out = t_indexed->indices + size_t(y) * w;
        // The two halves of the buffer swap roles on each row: what row 0 wrote as its next row is
        // what row 1 reads as its current one.
        int32_t *t_current = p_dither ? t_errors.data() + (y % 2) * w * 3 : nullptr;
        int32_t *t_next = p_dither ? t_errors.data() + ((y + 1) % 2) * w * 3 : nullptr;
        // The half that becomes the next row still holds the errors of the row before this one, so
        // it must be cleared before anything is added to it.
        if (p_dither)
            std::fill(t_next, t_next + size_t(w) * 3, 0);
        // Odd rows run from right to left when dithering, so errors are not pushed in the same
        // direction on each row.
        const bool t_reverse = p_dither && y % 2 == 1;
        for (uint32_t i = 0; i < w; i++)
        {
            uint32_t x = t_reverse ? w - 1 - i : i;
            uint32_t t_pixel = t_row[x], t_index;
            // Only an alpha of exactly 0 counts as transparent; a pixel with alpha 1 is matched by
            // colour like an opaque one. A transparent pixel spreads no error, and the error that
            // had reached it is dropped.
            if ((t_pixel >> 24) == 0 && p_allow_transparency)
            {
                if (!ZVImageIndexedBitmapAddTransparentIndex(t_indexed))
                {
                    ZVImageIndexedBitmapDestroy(t_indexed);
                    return false;
                }
                t_index = t_indexed->transparent_index;
            }
            else if (!p_dither)
                t_index = ZVImageNearestColor(t_pixel, p_palette, p_count);
            else
            {
                int32_t t_value[3];
                // Clamping keeps the sum of channel and carried error within the range that
                // Nearest can index. It also limits the error passed on: a channel of 250 with 20
                // carried over becomes 255, not 270.
                for (int c = 0; c < 3; c++)
                    t_value[c] = std::clamp(int32_t(t_pixel >> (16 - 8 * c) & 0xFF) + t_current[x * 3 + c], 0, 255);
                t_index = Nearest(uint32_t(t_value[0]), uint32_t(t_value[1]), uint32_t(t_value[2]), p_palette, p_count);
                // With an empty palette Nearest answers 0 without there being an entry 0 to read,
                // so black is used in its place.
                const ZVColor t_color = p_count > 0 ? p_palette[t_index] : ZVColor{0, 0, 0};
                const int32_t t_entry[3] = {t_color.red >> 8, t_color.green >> 8, t_color.blue >> 8};
                // These tests use i, which counts steps along the direction of travel, so they
                // hold for both directions; x would need separate tests for odd rows.
                const bool t_has_ahead = i + 1 < w, t_has_behind = i > 0, t_has_next = y + 1 < h;
                // Adding -1 to the unsigned x wraps around to x - 1. The guards above keep the
                // result inside the row.
                const int32_t t_ahead = t_reverse ? -1 : 1;
                for (int c = 0; c < 3; c++)
                {
                    // Splits the error 7/16 ahead, 3/16 below and behind, 5/16 below and 1/16
                    // below and ahead. An error of 50 gives 22, 9, 16 and 3, which add up to 50
                    // again. Shares that would fall outside the bitmap are dropped.
                    int32_t e = t_value[c] - t_entry[c];
                    if (t_has_ahead)
                        t_current[(x + t_ahead) * 3 + c] += Share(e, 7);
                    if (t_has_next)
                    {
                        if (t_has_behind)
                            t_next[(x - t_ahead) * 3 + c] += Share(e, 3);
                        t_next[x * 3 + c] += Share(e, 5);
                        if (t_has_ahead)
                            t_next[(x + t_ahead) * 3 + c] += Share(e, 1);
                    }
                }
            }
            t_out[x] = uint8_t(t_index);
        }
    }
    r_indexed = t_indexed;
    return true;
}

void ZVImageWebPalette(ZVColor (&r_palette)[256], uint32_t &r_count)
{
    // Six levels per channel give 6 * 6 * 6 = 216 entries; the remaining 40 of the array are not
    // written. Multiplying by 257 repeats the byte in both halves of the 16-bit channel, so 204
    // (0xCC) becomes 0xCCCC and 255 becomes 65535.
    uint32_t n = 0;
    for (int r = 255; r >= 0; r -= 51)
        for (int g = 255; g >= 0; g -= 51)
            for (int b = 255; b >= 0; b -= 51)
                r_palette[n++] = ZVColor{uint16_t(r * 257), uint16_t(g * 257), uint16_t(b * 257)};
    r_count = n;
}

// Works on the set of distinct colours, so a colour used by one pixel weighs as much as one used
// by thousands. ZVImageBitmapBuildPalette is the variant that weighs colours by their pixels. The
// result can have fewer than p_count entries.
bool ZVImageOptimizedPalette(const ZVImageBitmap *p_bitmap, uint32_t p_count, ZVColor (&r_palette)[256],
                             uint32_t &r_count)
{
    if (p_count == 0 || p_count > 256)
        return false;
    std::vector<uint32_t> t_colors;
    try
    {
        t_colors.reserve(size_t(p_bitmap->width) * p_bitmap->height);
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    for (uint32_t y = 0; y < p_bitmap->height; y++)
        for (uint32_t x = 0; x < p_bitmap->width; x++)
            if ((p_bitmap->Row(y)[x] >> 24) != 0)
                t_colors.push_back(p_bitmap->Row(y)[x] & 0xFFFFFF);
    // std::unique removes only neighbouring duplicates, so the colours have to be sorted first.
    std::sort(t_colors.begin(), t_colors.end());
    t_colors.erase(std::unique(t_colors.begin(), t_colors.end()), t_colors.end());
    // A half-open range [from, to) of t_colors. The boxes together cover the whole vector without
    // overlapping.
    struct Box
    {
        size_t from, to;
    };
    std::vector<Box> t_boxes;
    if (!t_colors.empty())
        t_boxes.push_back({0, t_colors.size()});
    // Split the box with the widest channel range at its median until there are enough boxes.
    while (t_boxes.size() < p_count)
    {
        int t_best_box = -1, t_best_channel = 0;
        uint32_t t_best_range = 0;
        for (size_t b = 0; b < t_boxes.size(); b++)
        {
            // A box with one colour cannot be divided. Since the colours are distinct, a box with
            // two or more differs in at least one channel.
            if (t_boxes[b].to - t_boxes[b].from < 2)
                continue;
            for (int c = 0; c < 3; c++)
            {
                uint32_t t_low = 255, t_high = 0;
                for (size_t i = t_boxes[b].from; i < t_boxes[b].to; i++)
                {
                    uint32_t v = t_colors[i] >> (16 - 8 * c) & 0xFF;
                    t_low = std::min(t_low, v);
                    t_high = std::max(t_high, v);
                }
                // The first candidate is taken whatever its range; after that only a strictly
                // wider one replaces it. Ties therefore go to the earlier box and, within a box,
                // to red before green before blue.
                if (t_high - t_low >= t_best_range && (t_best_box < 0 || t_high - t_low > t_best_range))
                {
                    t_best_range = t_high - t_low;
                    t_best_box = int(b);
                    t_best_channel = c;
                }
            }
        }
        // Each box is down to one colour, or there is no box at all, so fewer than p_count entries
        // come out.
        if (t_best_box < 0)
            break;
        Box t_box = t_boxes[size_t(t_best_box)];
        int t_shift = 16 - 8 * t_best_channel;
        // Only the box's own range is reordered, so the bounds of the other boxes stay true.
        std::sort(t_colors.begin() + long(t_box.from), t_colors.begin() + long(t_box.to),
                  [t_shift](uint32_t a, uint32_t b) { return (a >> t_shift & 0xFF) < (b >> t_shift & 0xFF); });
        // The median is by number of colours, not by value: a box from 4 to 9 splits at 6 into two
        // and three colours. With at least two colours, neither half is empty.
        size_t t_middle = (t_box.from + t_box.to) / 2;
        t_boxes[size_t(t_best_box)] = {t_box.from, t_middle};
        t_boxes.push_back({t_middle, t_box.to});
    }
    r_count = 0;
    for (const Box &t_box : t_boxes)
    {
        uint64_t t_sum[3] = {0, 0, 0};
        for (size_t i = t_box.from; i < t_box.to; i++)
            for (int c = 0; c < 3; c++)
                t_sum[c] += t_colors[i] >> (16 - 8 * c) & 0xFF;
        uint64_t n = t_box.to - t_box.from;
        uint16_t t_channel[3];
        // Adding n / 2 rounds the mean to nearest: a sum of 301 over 2 colours gives 302 / 2 =
        // 151, stored as 151 * 257 = 38807.
        for (int c = 0; c < 3; c++)
            t_channel[c] = uint16_t((t_sum[c] + n / 2) / n * 257);
        r_palette[r_count++] = ZVColor{t_channel[0], t_channel[1], t_channel[2]};
    }
    // A bitmap with no pixels, or only fully transparent ones, still yields one entry, black.
    if (r_count == 0)
        r_palette[r_count++] = ZVColor{0, 0, 0};
    return true;
}

namespace
{

// A distinct colour of the median cut and the number of pixels of it.
struct CutEntry
{
    uint8_t channel[3];
    uint32_t count;
};

// A run of entries [first, last] with its pixel count, the pixels of the boxes before it in the running
// order (its offset) and its extent on each channel.
struct CutBox
{
    uint64_t count = 0, offset = 0;
    size_t first = 0, last = 0;
    // Starts inverted, so the first entry measured sets both bounds.
    uint8_t low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
    // The product of (extent + 1) over the channels. It is 1 exactly when the box spans a single
    // colour, which is how MedianCut recognises a box it cannot split.
    uint64_t volume = 1;
    int widest = 0;
};

// Both ends are inclusive, so the range must hold at least one entry. Extents of 3, 0 and 9 give a
// volume of 4 * 1 * 10 = 40 and make blue the widest channel; on a tie the earlier channel is
// kept.
CutBox MeasureBox(const std::vector<CutEntry> &p_entries, size_t p_first, size_t p_last, uint64_t p_offset)
{
    CutBox t_box;
    t_box.first = p_first;
    t_box.last = p_last;
    t_box.offset = p_offset;
    for (size_t i = p_first; i <= p_last; i++)
    {
        t_box.count += p_entries[i].count;
        for (int c = 0; c < 3; c++)
        {
            t_box.low[c] = std::min(t_box.low[c], p_entries[i].channel[c]);
            t_box.high[c] = std::max(t_box.high[c], p_entries[i].channel[c]);
        }
    }
    int t_span = -1;
    for (int c = 0; c < 3; c++)
    {
        int t_this = t_box.high[c] - t_box.low[c];
        t_box.volume *= uint64_t(t_this + 1);
        if (t_this > t_span)
        {
            t_span = t_this;
            t_box.widest = c;
        }
    }
    return t_box;
}

// The most populous, largest boxes are split first: a box goes before the first one whose weighed size is
// not greater than its own.
void InsertByPriority(std::vector<CutBox> &x_list, const CutBox &p_box)
{
    size_t i = 0;
    for (; i < x_list.size(); i++)
    {
        uint64_t t_most = std::max(p_box.count, x_list[i].count);
        // Two boxes without pixels would make the divisions below divide by zero.
        if (t_most == 0)
            break;
        // Counts are scaled to 0 to 255 against the larger of the two, then multiplied by volume.
        // A box of 50 pixels and volume 100 weighs 127 * 100 >> 8 = 49 and goes before one of 100
        // pixels and volume 40, which weighs 255 * 40 >> 8 = 39.
        uint64_t t_own = (p_box.count * 255 / t_most * p_box.volume) >> 8;
        uint64_t t_other = (x_list[i].count * 255 / t_most * x_list[i].volume) >> 8;
        if (t_other <= t_own)
            break;
    }
    x_list.insert(x_list.begin() + long(i), p_box);
}

// Splits into at most p_boxes boxes and answers their weighted mean colours, the box finished last first.
std::vector<CutEntry> MedianCut(std::vector<CutEntry> &x_entries, uint32_t p_boxes)
{
    // t_split holds boxes that can still be cut, in priority order; t_done holds finished ones.
    // x_entries must not be empty, or size() - 1 below would wrap around. Its entries are
    // reordered in place, and the boxes refer to them by index.
    std::vector<CutBox> t_split, t_done;
    CutBox t_all = MeasureBox(x_entries, 0, x_entries.size() - 1, 0);
    if (t_all.volume == 1)
        t_done.push_back(t_all);
    else
        t_split.push_back(t_all);
    uint32_t t_boxes = 1;
    while (t_boxes < p_boxes && !t_split.empty())
    {
        CutBox t_box = t_split.front();
        t_split.erase(t_split.begin());
        int ch = t_box.widest;
        auto t_begin = x_entries.begin() + long(t_box.first), t_end = x_entries.begin() + long(t_box.last) + 1;
        // Sorting stays within the box's own range, so the indices of other boxes remain valid.
        // Being stable, it gives the same order for equal channel values on each run.
        std::stable_sort(t_begin, t_end,
                         [ch](const CutEntry &a, const CutEntry &b) { return a.channel[ch] < b.channel[ch]; });
        // The entry holding the weighted median: where the running count passes the box's middle pixel.
        uint64_t t_target = ((t_box.count + 2 * t_box.offset - 1) >> 1) - t_box.offset;
        // The offset cancels out of the target, leaving (count - 1) / 2 rounded down. With a count
        // of 10 and an offset of 7 it is (23 >> 1) - 7 = 4, so the scan stops at the entry holding
        // the fifth pixel.
        size_t t_median = t_box.first;
        uint64_t t_running = 0;
        for (size_t i = t_box.first; i <= t_box.last; i++)
        {
            t_running += x_entries[i].count;
            t_median = i;
            if (t_running > t_target)
                break;
        }
        uint32_t c = x_entries[t_median].channel[ch], lo = t_box.low[ch], hi = t_box.high[ch];
        // The entries are in channel order, so the ones moved to the front of their range are already there:
        // the split point is the end of that run.
        size_t t_split_at;
        // The cut falls in the wider gap beside the median, halfway to that end. With lo = 10, hi
        // = 200 and c = 180 the limit is 95, and the median goes to the upper box; with c = 40 it
        // is 120, and the median goes to the lower one.
        if (hi - c < c - lo)
        {
            t_split_at = t_box.first;
            while (t_split_at <= t_median && x_entries[t_split_at].channel[ch] <= (c + lo) >> 1)
                t_split_at++;
        }
        else
        {
            // Entries before the median have values no greater than c, which is within the limit,
            // so the scan can start at the median.
            t_split_at = t_median;
            while (t_split_at <= t_box.last && x_entries[t_split_at].channel[ch] <= (c + hi) >> 1)
                t_split_at++;
        }
        // Both halves hold an entry whenever the box spans more than one value (see the conditions above);
        // a degenerate split ends the box.
        if (t_split_at <= t_box.first || t_split_at > t_box.last)
        {
            t_done.push_back(t_box);
            continue;
        }
        CutBox t_lower = MeasureBox(x_entries, t_box.first, t_split_at - 1, t_box.offset);
        // The upper box starts after the lower one's pixels in the running order, so the lower box
        // must be measured first.
        CutBox t_upper = MeasureBox(x_entries, t_split_at, t_box.last, t_box.offset + t_lower.count);
        if (t_lower.volume < 2)
            t_done.push_back(t_lower);
        else
            InsertByPriority(t_split, t_lower);
        if (t_upper.volume > 1)
            InsertByPriority(t_split, t_upper);
        else
            t_done.push_back(t_upper);
        // One box was replaced by two, a net gain of one across both lists.
        t_boxes++;
    }
    // Boxes still waiting when the count is reached join in priority order. As the loop below
    // walks backwards, the one with the lowest priority comes out first.
    for (const CutBox &t_box : t_split)
        t_done.push_back(t_box);
    std::vector<CutEntry> t_colors;
    for (size_t b = t_done.size(); b > 0; b--)
    {
        const CutBox &t_box = t_done[b - 1];
        uint64_t t_sum[3] = {0, 0, 0};
        for (size_t i = t_box.first; i <= t_box.last; i++)
            for (int c = 0; c < 3; c++)
                t_sum[c] += uint64_t(x_entries[i].count) * x_entries[i].channel[c];
        CutEntry t_mean{};
        // The mean is weighted by pixels and rounded to nearest: three pixels of 10 and one of 21
        // sum to 51, and (51 + 2) / 4 = 13.
        for (int c = 0; c < 3; c++)
            t_mean.channel[c] = uint8_t(t_box.count == 0 ? 0 : (t_sum[c] + t_box.count / 2) / t_box.count);
        t_mean.count = uint32_t(std::min<uint64_t>(t_box.count, UINT32_MAX));
        t_colors.push_back(t_mean);
    }
    return t_colors;
}

} // namespace

// r_palette needs room for p_count entries. It is written only after all the allocating work has
// succeeded, so on failure the caller's array is unchanged.
bool ZVImageBitmapBuildPalette(const ZVImageBitmap *p_bitmap, uint32_t p_count, ZVColor *r_palette)
{
    if (p_bitmap == nullptr || r_palette == nullptr || p_count == 0 || p_count > 256)
        return false;
    std::vector<CutEntry> t_entries;
    std::vector<CutEntry> t_colors;
    try
    {
        t_entries.reserve(size_t(p_bitmap->width) * p_bitmap->height);
        for (uint32_t y = 0; y < p_bitmap->height; y++)
        {
            const uint32_t *t_row = p_bitmap->Row(y);
            for (uint32_t x = 0; x < p_bitmap->width; x++)
                if ((t_row[x] >> 24) != 0)
                    t_entries.push_back(CutEntry{
                        {uint8_t(t_row[x] >> 16), uint8_t(t_row[x] >> 8), uint8_t(t_row[x])}, 1});
        }
        auto t_key = [](const CutEntry &e) {
            return uint32_t(e.channel[0]) | uint32_t(e.channel[1]) << 8 | uint32_t(e.channel[2]) << 16;
        };
        std::sort(t_entries.begin(), t_entries.end(),
                  [&t_key](const CutEntry &a, const CutEntry &b) { return t_key(a) < t_key(b); });
        // Merges equal neighbours in place. t_kept never passes i, so a write cannot overwrite an
        // entry that has not been read yet.
        size_t t_kept = 0;
        for (size_t i = 0; i < t_entries.size(); i++)
        {
            if (t_kept > 0 && t_key(t_entries[t_kept - 1]) == t_key(t_entries[i]))
                t_entries[t_kept - 1].count++;
            else
                t_entries[t_kept++] = t_entries[i];
        }
        t_entries.resize(t_kept);
        // The median cut runs only when there are more colours than p_count, which also guarantees
        // it a non-empty list.
        t_colors = t_entries.size() > p_count ? MedianCut(t_entries, p_count) : t_entries;
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    for (uint32_t i = 0; i < p_count; i++)
    {
        const uint8_t *t_rgb = i < t_colors.size() ? t_colors[i].channel : nullptr;
        r_palette[i] = t_rgb == nullptr ? ZVColor{0, 0, 0}
                                        : ZVColor{uint16_t(t_rgb[0] * 257), uint16_t(t_rgb[1] * 257),
                                                  uint16_t(t_rgb[2] * 257)};
    }
    return true;
}

// Only a newline ends a line; a carriage return stays part of it. On failure r_count is left as it
// was, but entries parsed before the bad line have already been written to r_palette.
bool ZVImageParsePalette(ZVStringRef p_text, ZVColor (&r_palette)[256], uint32_t &r_count)
{
    uint32_t t_length;
    const char_t *t_chars = ZVStringGetNativeCharPtrAndLength(p_text, t_length);
    if (t_chars == nullptr || t_length == 0)
        return false;
    uint32_t t_count = 0, t_start = 0;
    // The bound is inclusive so that text ending in a newline has a last, empty line: for four
    // characters ending in a newline, t_start becomes 4 and an empty string goes to the colour
    // parser.
    while (t_start <= t_length)
    {
        uint32_t t_end = t_start;
        while (t_end < t_length && t_chars[t_end] != '\n')
            t_end++;
        // Checked before parsing, so a 257th line fails instead of writing past the array.
        if (t_count == 256)
            return false;
        ZVStringRef t_line = nullptr;
        if (!ZVStringCreateWithNativeChars(t_chars + t_start, t_end - t_start, t_line))
            return false;
        bool t_ok = ZVScreen::ParseColor(t_line, r_palette[t_count]);
        ZVValueRelease(t_line);
        if (!t_ok)
            return false;
        t_count++;
        if (t_end == t_length)
            break;
        t_start = t_end + 1;
    }
    r_count = t_count;
    return true;
}

// Uses the same alternating rows and error shares as the palette mapping, but on the alpha byte
// alone; the colour bits of each pixel are kept, even where alpha becomes 0.
void ZVImageDitherAlpha(ZVImageBitmap *p_bitmap)
{
    const uint32_t w = p_bitmap->width, h = p_bitmap->height;
    std::vector<int32_t> t_errors(size_t(w) * 2, 0);
    bool t_mask = false;
    for (uint32_t y = 0; y < h; y++)
    {
        int32_t *t_current = t_errors.data() + (y % 2) * w, *t_next = t_errors.data() + ((y + 1) % 2) * w;
        std::fill(t_next, t_next + w, 0);
        const bool t_reverse = y % 2 == 1;
        const int32_t t_ahead = t_reverse ? -1 : 1;
        uint32_t *t_row = p_bitmap->Row(y);
        for (uint32_t i = 0; i < w; i++)
        {
            uint32_t x = t_reverse ? w - 1 - i : i;
            // The sum is not clamped, so the whole carried error counts. An alpha of 100 becomes 0
            // and passes 44 ahead; a second 100 then reaches 144 and becomes 255, leaving an error
            // of -111.
            int32_t t_h = int32_t(t_row[x] >> 24) + t_current[x];
            int32_t t_alpha = t_h >= 128 ? 255 : 0;
            t_mask = t_mask || t_alpha == 0;
            t_row[x] = uint32_t(t_alpha) << 24 | (t_row[x] & 0xFFFFFF);
            int32_t e = t_h - t_alpha;
            if (i + 1 < w)
                t_current[x + t_ahead] += Share(e, 7);
            if (y + 1 < h)
            {
                if (i > 0)
                    t_next[x - t_ahead] += Share(e, 3);
                t_next[x] += Share(e, 5);
                if (i + 1 < w)
                    t_next[x + t_ahead] += Share(e, 1);
            }
        }
    }
    // The mask flag is set only if at least one pixel ended up transparent.
    p_bitmap->has_mask = t_mask;
    p_bitmap->has_alpha = false;
}
