/*
 * Draws single frames of a transition from a start image to an end image into a bitmap.
 * ZVVisualEffectDrawFrame turns elapsed time over duration into source and destination boxes for
 * the chosen effect, and Composite scales, clips and mixes the pixels. Nothing is kept between
 * calls, so a frame depends only on its own data and frames may be skipped. ZVVisualEffectDuration
 * works out separately how long an effect runs from its speed code and a rate.
 */
#include "engine/stacks/visual_effect.h"

#include <algorithm>
#include <cmath>

#include "engine/media/image_bitmap.h"

namespace
{

// Signed, because effects place images partly left of or above the target and leave the cutting to
// Composite. The right and bottom edges are exclusive.
struct Box
{
    int32_t x, y, w, h;
};

// Boxes that only touch give an empty box at the origin. {0, 0, 10, 10} and {6, 4, 10, 10} give
// {6, 4, 4, 6}.
Box Intersect(const Box &a, const Box &b)
{
    int32_t t_left = std::max(a.x, b.x), t_top = std::max(a.y, b.y);
    int32_t t_right = std::min(a.x + a.w, b.x + b.w), t_bottom = std::min(a.y + a.h, b.y + b.h);
    if (t_right <= t_left || t_bottom <= t_top)
        return {0, 0, 0, 0};
    return {t_left, t_top, t_right - t_left, t_bottom - t_top};
}

// Treats all four bytes alike, so the channel order does not matter. Adding 127 rounds to the
// nearest value: 100 under 200 at opacity 128 gives (12700 + 25600 + 127) / 255 = 150. The opacity
// must not exceed 255, or the subtraction wraps.
uint32_t Mix(uint32_t p_under, uint32_t p_over, uint32_t p_opacity)
{
    uint32_t t_result = 0;
    for (uint32_t t_shift = 0; t_shift < 32; t_shift += 8)
    {
        uint32_t u = (p_under >> t_shift) & 0xFF, o = (p_over >> t_shift) & 0xFF;
        t_result |= ((u * (255 - p_opacity) + o * p_opacity + 127) / 255) << t_shift;
    }
    return t_result;
}

// The surface's composite: the source rectangle of the image drawn into the destination rectangle (scaled
// by nearest pixel when the sizes differ) at an opacity of 0-255, cut to the effect rectangle and to the
// image. The images of an effect are opaque, so drawing over is mixing by the opacity.
void Composite(ZVImageBitmap *x_destination, const Box &p_clip, const Box &p_to, const ZVImageBitmap *p_image,
               const Box &p_from, uint32_t p_opacity = 255)
{
    // Effects pass empty boxes at their first or last frame; they end here, which also keeps the
    // divisions by p_to.w and p_to.h below from dividing by zero.
    if (p_image == nullptr || p_to.w <= 0 || p_to.h <= 0 || p_from.w <= 0 || p_from.h <= 0 || p_opacity == 0)
        return;
    Box t_bounds = {0, 0, int32_t(x_destination->width), int32_t(x_destination->height)};
    Box t_area = Intersect(Intersect(p_clip, t_bounds), p_to);
    for (int32_t y = t_area.y; y < t_area.y + t_area.h; y++)
    {
        // Measured from the top of p_to, not of the clipped area, so clipping cuts the picture
        // without shifting it. With 100 source rows drawn into 50, row 10 reads source row 20.
        int64_t t_sy = p_from.y + (int64_t(y - p_to.y) * p_from.h) / p_to.h;
        // Rows outside the image leave the destination as it was, as do columns below.
        if (t_sy < 0 || t_sy >= int64_t(p_image->height))
            continue;
        const uint32_t *t_source = p_image->Row(uint32_t(t_sy));
        uint32_t *t_row = x_destination->Row(uint32_t(y));
        for (int32_t x = t_area.x; x < t_area.x + t_area.w; x++)
        {
            int64_t t_sx = p_from.x + (int64_t(x - p_to.x) * p_from.w) / p_to.w;
            if (t_sx < 0 || t_sx >= int64_t(p_image->width))
                continue;
            // Full opacity copies the pixel, the same result Mix would give without its
            // arithmetic.
            t_row[x] = p_opacity == 255 ? t_source[t_sx] : Mix(t_row[x], t_source[t_sx], p_opacity);
        }
    }
}

// The distance a boundary has moved: elapsed × extent / duration, cut to 16 bits as the rectangles hold it.
int32_t Travel(const ZVVisualEffectFrame &p_frame, int32_t p_extent)
{
    // The 64-bit product cannot overflow. The duration must not be 0, which the caller ensures.
    // 250 of 1000 elapsed over an extent of 400 gives 100.
    return int32_t(uint16_t(uint64_t(p_frame.elapsed) * uint32_t(p_extent) / p_frame.duration));
}

// Chooses the extent to travel: the width for left and right, the height for any other word.
bool IsHorizontal(uint32_t p_direction)
{
    return p_direction == kZVVisualEffectWordLeft || p_direction == kZVVisualEffectWordRight;
}

} // namespace

// Returns at least 1, so a frame can be divided by it.
uint32_t ZVVisualEffectDuration(uint32_t p_effect, uint32_t p_speed, uint32_t p_effect_rate)
{
    if (p_speed == 0)
        p_speed = kZVVisualEffectSpeedNormal;
    // The divisor of a bare "very" would be 0: it is taken as the slowest speed, as "very" before any word
    // but "fast" is.
    if (p_speed <= kZVVisualEffectWordVery || p_speed > kZVVisualEffectSpeedVeryFast)
        p_speed = p_speed > kZVVisualEffectSpeedVeryFast ? kZVVisualEffectSpeedNormal : kZVVisualEffectSpeedVerySlow;
    // The speed code's distance from kZVVisualEffectWordVery is the divisor, so the order of those
    // constants matters. A rate of 2000 and a distance of 2 give 1000, or 2000 for a dissolve.
    uint32_t t_duration = std::max<uint32_t>(1, p_effect_rate / (p_speed - kZVVisualEffectWordVery));
    if (p_effect == kZVVisualEffectDissolve)
        t_duration *= 2;
    return t_duration;
}

// Image coordinates start at 0, 0 in the corner of the effect rectangle, so the source box has no
// offset.
void ZVVisualEffectDrawStart(ZVImageBitmap *x_destination, const ZVVisualEffectFrame &p_frame)
{
    Box R = {p_frame.rect.x, p_frame.rect.y, p_frame.rect.width, p_frame.rect.height};
    Composite(x_destination, R, R, p_frame.start, {0, 0, R.w, R.h});
}

// Returns false, with nothing drawn, for an effect it does not know. Where an effect switches on
// the direction, an unlisted word adds no drawing but still returns true.
bool ZVVisualEffectDrawFrame(ZVImageBitmap *x_destination, const ZVVisualEffectFrame &p_frame)
{
    const int32_t x = p_frame.rect.x, y = p_frame.rect.y, w = p_frame.rect.width, h = p_frame.rect.height;
    const Box R = {x, y, w, h};
    const Box t_full = {0, 0, w, h};
    const ZVImageBitmap *A = p_frame.start, *B = p_frame.end;
    // Time past the end holds the last state. A duration of 0 becomes 0 of 1, the first state.
    const uint32_t t = std::min(p_frame.elapsed, p_frame.duration), T = std::max<uint32_t>(1, p_frame.duration);
    const int64_t it = t, iT = T;
    const double p = double(t) / double(T);
    const uint32_t t_dir = p_frame.direction;
    // The source box is in image coordinates and the destination box in those of the target, so
    // only the latter adds x and y. Everything is clipped to R.
    auto Draw = [&](const ZVImageBitmap *p_image, const Box &p_from, const Box &p_to, uint32_t p_opacity = 255) {
        Composite(x_destination, R, p_to, p_image, p_from, p_opacity);
    };
    // Travel reads the times from the frame, so it gets a copy with the clamped values.
    ZVVisualEffectFrame t_frame = p_frame;
    t_frame.elapsed = t;
    t_frame.duration = T;

    switch (p_frame.effect)
    {
    case kZVVisualEffectBarnDoor:
    {
        // Any direction but close opens. With a width of 400 a quarter of the way through, opening
        // shows B in columns 150 to 249, and closing still shows A in 50 to 349.
        bool t_open = t_dir != kZVVisualEffectWordClose;
        int32_t g = int32_t((w / 2) * (t_open ? iT - it : it) / iT);
        int32_t s = int32_t((t_open ? it : iT - it) * w / iT);
        Draw(t_open ? A : B, t_full, R);
        Draw(t_open ? B : A, {g, 0, s, h}, {x + g, y, s, h});
        return true;
    }
    case kZVVisualEffectCheckerboard:
    {
        Draw(A, t_full, R);
        const int32_t t_square = 64;
        // Grows to 128, twice the square, because the squares in a column start 128 apart. Odd
        // columns start 64 higher, so their first square stays hidden until v passes 64; halfway,
        // at v 64, the picture is a checkerboard.
        int32_t v = int32_t(t_square * 2 * it / iT);
        bool t_odd = false;
        for (int32_t c = 0; c < w; c += t_square, t_odd = !t_odd)
            for (int32_t r = t_odd ? -t_square : 0; r < h; r += 2 * t_square)
                Draw(B, {c, r, t_square, v}, {x + c, y + r, t_square, v});
        return true;
    }
    case kZVVisualEffectDissolve:
        Draw(A, t_full, R);
        // Rounded to the nearest step, so halfway gives 128. At 0 nothing is drawn over A, and at
        // 255 B replaces it.
        Draw(B, t_full, R, uint32_t(std::lround(p * 255)));
        return true;
    case kZVVisualEffectIris:
    {
        bool t_closing = t_dir == kZVVisualEffectWordClose;
        // The share of the half-size still left as margin. For 400 by 200, opening at a quarter, q
        // is 0.75: the margins are 150 and 75 and the window onto B is 100 by 50.
        double q = t_closing ? p : 1 - p;
        int32_t m = int32_t((w / 2) * q), n = int32_t((h / 2) * q);
        int32_t rw = int32_t(w * (1 - q)), rh = int32_t(h * (1 - q));
        Draw(t_closing ? B : A, t_full, R);
        Draw(t_closing ? A : B, {m, n, rw, rh}, {x + m, y + n, rw, rh});
        return true;
    }
    case kZVVisualEffectPush:
    {
        // Both images move as one strip, with B's box always adjoining A's. Down with h 300 and d
        // 100, A starts at row 100 and B's last 100 rows fill the space above.
        int32_t d = Travel(t_frame, IsHorizontal(t_dir) ? w : h);
        switch (t_dir)
        {
        case kZVVisualEffectWordDown:
            Draw(A, t_full, {x, y + d, w, h}), Draw(B, t_full, {x, y + d - h, w, h});
            break;
        case kZVVisualEffectWordUp:
            Draw(A, t_full, {x, y - d, w, h}), Draw(B, t_full, {x, y + h - d, w, h});
            break;
        case kZVVisualEffectWordRight:
            Draw(A, t_full, {x + d, y, w, h}), Draw(B, t_full, {x + d - w, y, w, h});
            break;
        case kZVVisualEffectWordLeft:
            Draw(A, t_full, {x - d, y, w, h}), Draw(B, t_full, {x + w - d, y, w, h});
            break;
        }
        return true;
    }
    case kZVVisualEffectReveal:
    {
        // Only A moves. B is copied from the same place it is drawn to, so it appears to lie still
        // underneath.
        int32_t d = Travel(t_frame, IsHorizontal(t_dir) ? w : h);
        switch (t_dir)
        {
        case kZVVisualEffectWordDown:
            Draw(A, t_full, {x, y + d, w, h}), Draw(B, {0, 0, w, d}, {x, y, w, d});
            break;
        case kZVVisualEffectWordUp:
            Draw(A, t_full, {x, y - d, w, h}), Draw(B, {0, h - d, w, d}, {x, y + h - d, w, d});
            break;
        case kZVVisualEffectWordRight:
            Draw(A, t_full, {x + d, y, w, h}), Draw(B, {0, 0, d, h}, {x, y, d, h});
            break;
        case kZVVisualEffectWordLeft:
            Draw(A, t_full, {x - d, y, w, h}), Draw(B, {w - d, 0, d, h}, {x + w - d, y, d, h});
            break;
        }
        return true;
    }
    case kZVVisualEffectScroll:
    {
        Draw(A, t_full, R);
        // A lies still and B slides in over it, so B must be drawn second.
        int32_t dh = int32_t(h * p), dw = int32_t(w * p);
        switch (t_dir)
        {
        case kZVVisualEffectWordDown:
            Draw(B, t_full, {x, y + dh - h, w, h});
            break;
        case kZVVisualEffectWordUp:
            Draw(B, t_full, {x, y + h - dh, w, h});
            break;
        case kZVVisualEffectWordRight:
            Draw(B, t_full, {x + dw - w, y, w, h});
            break;
        case kZVVisualEffectWordLeft:
            Draw(B, t_full, {x + w - dw, y, w, h});
            break;
        }
        return true;
    }
    case kZVVisualEffectShrink:
    {
        // A is squeezed into the h - k rows that remain, and B fills the freed strips unscaled.
        // With h 300 and k 100, A starts at row 100 for bottom, 0 for top and 50 otherwise.
        int32_t k = int32_t(it * h / iT);
        int32_t t_rest = int32_t(uint16_t(h - k));
        // A direction other than top or bottom squeezes towards the centre.
        int32_t f = t_dir == kZVVisualEffectWordBottom ? k : t_dir == kZVVisualEffectWordTop ? 0 : k / 2;
        Draw(A, t_full, {x, y + f, w, t_rest});
        if (f > 0)
            Draw(B, {0, 0, w, f}, {x, y, w, f});
        if (f + t_rest < h)
            Draw(B, {0, f + t_rest, w, h - f - t_rest}, {x, y + f + t_rest, w, h - f - t_rest});
        return true;
    }
    case kZVVisualEffectStretch:
    {
        // B is squeezed into k rows and grows to full height. With h 300 and k 100 it starts at
        // row 200 for bottom, 0 for top and 100 otherwise.
        int32_t k = int32_t(it * h / iT);
        int32_t g = t_dir == kZVVisualEffectWordBottom ? h - k : t_dir == kZVVisualEffectWordTop ? 0 : (h - k) / 2;
        Draw(A, t_full, R);
        Draw(B, t_full, {x, y + g, w, k});
        return true;
    }
    case kZVVisualEffectVenetianBlinds:
    {
        Draw(A, t_full, R);
        const int32_t t_slat = 64;
        // Each slat of 64 rows uncovers its first v rows of B, 32 of them halfway. A slat that
        // runs past the bottom is cut by the clip.
        int32_t v = int32_t(it * t_slat / iT);
        for (int32_t r = 0; r <= h; r += t_slat)
            Draw(B, {0, r, w, v}, {x, y + r, w, v});
        return true;
    }
    case kZVVisualEffectWipe:
    {
        // Neither image moves, only the boundary between them. Right with d 100 shows B in columns
        // 0 to 99 and A in its own place beyond.
        int32_t d = Travel(t_frame, IsHorizontal(t_dir) ? w : h);
        switch (t_dir)
        {
        case kZVVisualEffectWordDown:
            Draw(A, {0, d, w, h - d}, {x, y + d, w, h - d}), Draw(B, {0, 0, w, d}, {x, y, w, d});
            break;
        case kZVVisualEffectWordUp:
            Draw(A, {0, 0, w, h - d}, {x, y, w, h - d}), Draw(B, {0, h - d, w, d}, {x, y + h - d, w, d});
            break;
        case kZVVisualEffectWordRight:
            Draw(A, {d, 0, w - d, h}, {x + d, y, w - d, h}), Draw(B, {0, 0, d, h}, {x, y, d, h});
            break;
        case kZVVisualEffectWordLeft:
            Draw(A, {0, 0, w - d, h}, {x, y, w - d, h}), Draw(B, {w - d, 0, d, h}, {x + w - d, y, d, h});
            break;
        }
        return true;
    }
    case kZVVisualEffectZoom:
    {
        // Open and out grow B over A; any other direction shrinks A over B. The whole image is
        // scaled: with w 400 and q 0.25 it is 100 wide and starts at column 150.
        bool t_growing = t_dir == kZVVisualEffectWordOpen || t_dir == kZVVisualEffectWordOut;
        double q = t_growing ? p : 1 - p;
        int32_t zw = int32_t(w * q), zh = int32_t(h * q);
        Draw(t_growing ? A : B, t_full, R);
        Draw(t_growing ? B : A, t_full, {x + (w - zw) / 2, y + (h - zh) / 2, zw, zh});
        return true;
    }
    default:
        return false;
    }
}
