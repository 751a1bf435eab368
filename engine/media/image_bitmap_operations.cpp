/*
 * Edits and copies rectangles of bitmap pixels and recognises encoded image data by its leading
 * bytes. The clear, the premultiplied copy and the area copy trim their rectangle through one
 * shared clip, while the plain buffer copies refuse a rectangle that does not fit. Pixels move row
 * by row through Row(), so a stride wider than the row is respected. Operations that may change
 * transparency then bring the bitmap's flags up to date; storing a single pixel does not.
 */
#include "engine/media/image_bitmap_operations.h"

#include <algorithm>
#include <cstring>

// A null bitmap counts as 0 by 0, so the size comes out 0 and callers that test it never touch the
// pointer.
void ZVImageBitmapClipRect(const ZVImageBitmap *p_bitmap, int32_t &x_x, int32_t &x_y, int32_t &x_width,
                           int32_t &x_height)
{
    int64_t t_width = p_bitmap != nullptr ? p_bitmap->width : 0, t_height = p_bitmap != nullptr ? p_bitmap->height : 0;
    int64_t l = std::clamp<int64_t>(x_x, 0, t_width), t = std::clamp<int64_t>(x_y, 0, t_height);
    // The far edge is taken from the unclipped x, in 64 bits so that x + width cannot overflow.
    // With a bitmap 100 wide, x = -10 and width 30 give edges 0 and 20, hence width 20. A negative
    // width counts as 0.
    int64_t r = std::clamp<int64_t>(int64_t(x_x) + std::max(0, x_width), 0, t_width);
    int64_t b = std::clamp<int64_t>(int64_t(x_y) + std::max(0, x_height), 0, t_height);
    x_x = int32_t(l);
    x_y = int32_t(t);
    x_width = r > l ? int32_t(r - l) : 0;
    x_height = b > t ? int32_t(b - t) : 0;
}

void ZVImageBitmapClearRect(ZVImageBitmap *p_bitmap, int32_t p_x, int32_t p_y, int32_t p_width, int32_t p_height)
{
    ZVImageBitmapClipRect(p_bitmap, p_x, p_y, p_width, p_height);
    if (p_width == 0 || p_height == 0)
        return;
    for (int32_t y = 0; y < p_height; y++)
        std::memset(p_bitmap->Row(uint32_t(p_y + y)) + p_x, 0, size_t(p_width) * 4);
    // Cleared pixels have alpha 0, which sets has-mask but is no reason to set has-alpha. That
    // flag keeps its value, even if the last partly transparent pixel was just cleared.
    p_bitmap->has_mask = true;
}

uint32_t ZVImageBitmapGetPixel(const ZVImageBitmap *p_bitmap, int32_t p_x, int32_t p_y)
{
    // The negative tests come before the casts to unsigned, and both before Row(), which checks
    // nothing itself.
    if (p_bitmap == nullptr || p_x < 0 || p_y < 0 || uint32_t(p_x) >= p_bitmap->width ||
        uint32_t(p_y) >= p_bitmap->height)
        return 0;
    return p_bitmap->Row(uint32_t(p_y))[p_x];
}

// The flags stay as they were, whatever alpha is stored; a caller that depends on them rescans
// after its last store.
bool ZVImageBitmapSetPixel(ZVImageBitmap *p_bitmap, int32_t p_x, int32_t p_y, uint32_t p_pixel)
{
    if (p_bitmap == nullptr || p_x < 0 || p_y < 0 || uint32_t(p_x) >= p_bitmap->width ||
        uint32_t(p_y) >= p_bitmap->height)
        return false;
    p_bitmap->Row(uint32_t(p_y))[p_x] = p_pixel;
    return true;
}

bool ZVImageBitmapCopyRectToBuffer(const ZVImageBitmap *p_bitmap, int32_t p_x, int32_t p_y, int32_t p_width,
                                   int32_t p_height, void *p_buffer, uint32_t p_stride)
{
    // The sums are 64-bit, so a large x plus width cannot wrap and pass. An empty rectangle is
    // accepted and copies nothing.
    if (p_bitmap == nullptr || p_buffer == nullptr || p_x < 0 || p_y < 0 || p_width < 0 || p_height < 0 ||
        int64_t(p_x) + p_width > int64_t(p_bitmap->width) || int64_t(p_y) + p_height > int64_t(p_bitmap->height) ||
        uint64_t(p_stride) < uint64_t(p_width) * 4)
        return false;
    // Only width × 4 bytes of each buffer row are written; any padding up to the stride keeps its
    // contents.
    uint8_t *t_out = static_cast<uint8_t *>(p_buffer);
    for (int32_t y = 0; y < p_height; y++)
        std::memcpy(t_out + size_t(y) * p_stride, p_bitmap->Row(uint32_t(p_y + y)) + p_x, size_t(p_width) * 4);
    return true;
}

bool ZVImageBitmapCopyRectFromBuffer(ZVImageBitmap *p_bitmap, int32_t p_x, int32_t p_y, int32_t p_width,
                                     int32_t p_height, const void *p_buffer, uint32_t p_stride)
{
    if (p_bitmap == nullptr || p_buffer == nullptr || p_x < 0 || p_y < 0 || p_width < 0 || p_height < 0 ||
        int64_t(p_x) + p_width > int64_t(p_bitmap->width) || int64_t(p_y) + p_height > int64_t(p_bitmap->height) ||
        uint64_t(p_stride) < uint64_t(p_width) * 4)
        return false;
    const uint8_t *t_in = static_cast<const uint8_t *>(p_buffer);
    for (int32_t y = 0; y < p_height; y++)
        std::memcpy(p_bitmap->Row(uint32_t(p_y + y)) + p_x, t_in + size_t(y) * p_stride, size_t(p_width) * 4);
    // The whole bitmap is scanned, not just the rectangle: the copy may have covered the last
    // transparent pixel, and only a full scan can tell.
    ZVImageBitmapCheckTransparency(p_bitmap);
    return true;
}

bool ZVImageBitmapCopyRectPremultiplied(const ZVImageBitmap *p_bitmap, int32_t p_x, int32_t p_y, int32_t p_width,
                                        int32_t p_height, void *r_buffer, uint32_t p_stride)
{
    if (p_bitmap == nullptr || r_buffer == nullptr || p_width < 0 || p_height < 0 ||
        uint64_t(p_stride) < uint64_t(p_width) * 4)
        return false;
    // Clipping works on copies because the requested corner is still needed to place the output.
    int32_t t_x = p_x, t_y = p_y, t_width = p_width, t_height = p_height;
    ZVImageBitmapClipRect(p_bitmap, t_x, t_y, t_width, t_height);
    // For a corner at (-3, -2) and a stride of 64, clipping moves the corner to (0, 0), so writing
    // starts 2 × 64 + 3 × 4 = 140 bytes in. The buffer's cut-off part is not written, so a caller
    // wanting it transparent clears it beforehand.
    uint8_t *t_out = static_cast<uint8_t *>(r_buffer) + size_t(int64_t(t_y) - p_y) * p_stride +
                     size_t(int64_t(t_x) - p_x) * 4;
    for (int32_t y = 0; y < t_height; y++)
    {
        const uint32_t *t_row = p_bitmap->Row(uint32_t(t_y + y)) + t_x;
        uint8_t *t_to = t_out + size_t(y) * p_stride;
        for (int32_t x = 0; x < t_width; x++)
        {
            uint32_t t_pixel = ZVImagePremultiplyPixel(t_row[x]);
            // Copied as bytes, so the caller's buffer needs no 4-byte alignment.
            std::memcpy(t_to + size_t(x) * 4, &t_pixel, 4);
        }
    }
    return true;
}

void ZVImageBitmapCopyArea(const ZVImageBitmap *p_source, int32_t p_sx, int32_t p_sy, int32_t p_width,
                           int32_t p_height, ZVImageBitmap *p_destination, int32_t p_dx, int32_t p_dy)
{
    if (p_source == nullptr || p_destination == nullptr)
        return;
    int32_t t_sx = p_sx, t_sy = p_sy, t_width = p_width, t_height = p_height;
    ZVImageBitmapClipRect(p_source, t_sx, t_sy, t_width, t_height);
    // The destination moves with what the source's clipping cut from the left and top.
    int32_t t_dx = p_dx + (t_sx - p_sx), t_dy = p_dy + (t_sy - p_sy);
    // The second clip may shrink the size again. What it cuts from the left or top is then added
    // to the source corner, keeping pixels paired: a destination x of -4 becomes 0 and the source
    // x advances by 4.
    int32_t t_cut_x = t_dx, t_cut_y = t_dy;
    ZVImageBitmapClipRect(p_destination, t_cut_x, t_cut_y, t_width, t_height);
    t_sx += t_cut_x - t_dx;
    t_sy += t_cut_y - t_dy;
    if (t_width == 0 || t_height == 0)
        return;
    for (int32_t y = 0; y < t_height; y++)
        std::memmove(p_destination->Row(uint32_t(t_cut_y + y)) + t_cut_x, p_source->Row(uint32_t(t_sy + y)) + t_sx,
                     size_t(t_width) * 4);
    // With no mask on either side, opaque pixels replaced opaque ones and the flags still hold, so
    // the scan is saved.
    if (p_source->has_mask || p_destination->has_mask)
        ZVImageBitmapCheckTransparency(p_destination);
}

void ZVImageBitmapCopyRegion(const ZVImageBitmap *p_source, int32_t p_sx, int32_t p_sy, int32_t p_width,
                             int32_t p_height, ZVImageBitmap *p_destination, int32_t p_dx, int32_t p_dy)
{
    if (p_source == nullptr || p_destination == nullptr)
        return;
    // Unlike ZVImageBitmapCopyArea, raising one corner does not shift the other. Source x -5,
    // destination x 10 and width 20 copy 20 pixels to x 10 here, but 15 pixels to x 15 there,
    // given room.
    int64_t sx = std::max(0, p_sx), sy = std::max(0, p_sy), dx = std::max(0, p_dx), dy = std::max(0, p_dy);
    int64_t t_width = std::min<int64_t>({p_width, int64_t(p_source->width) - sx, int64_t(p_destination->width) - dx});
    int64_t t_height =
        std::min<int64_t>({p_height, int64_t(p_source->height) - sy, int64_t(p_destination->height) - dy});
    // A corner beyond either bitmap makes the 64-bit remainder negative, which ends here as well.
    if (t_width <= 0 || t_height <= 0)
        return;
    for (int64_t y = 0; y < t_height; y++)
        std::memmove(p_destination->Row(uint32_t(dy + y)) + dx, p_source->Row(uint32_t(sy + y)) + sx,
                     size_t(t_width) * 4);
    if (p_source->has_mask || p_destination->has_mask)
        ZVImageBitmapCheckTransparency(p_destination);
}

bool ZVImageBitmapCopyRect(const ZVImageBitmap *p_source, const ZVRectangle &p_rect, ZVImageBitmap *&r_copy)
{
    if (p_source == nullptr)
        return false;
    if (p_rect.x == 0 && p_rect.y == 0 && p_rect.width == p_source->width && p_rect.height == p_source->height)
        return ZVImageBitmapCopy(p_source, r_copy);
    ZVImageBitmap *t_copy = nullptr;
    if (!ZVImageBitmapCreate(p_rect.width, p_rect.height, t_copy))
        return false;
    // Cleared first, so that a rectangle reaching past the source leaves no pixel unset; the flags are then
    // those of what was copied and what was left clear.
    ZVImageBitmapClear(t_copy);
    ZVImageBitmapCopyRegion(p_source, p_rect.x, p_rect.y, p_rect.width, p_rect.height, t_copy, 0, 0);
    // Needed even after the region copy, which returns before its own scan when the rectangle
    // misses the source.
    ZVImageBitmapCheckTransparency(t_copy);
    // Handed over only once complete; a failed creation above leaves the caller's pointer alone.
    r_copy = t_copy;
    return true;
}

bool ZVImageDataIsJPEG(const uint8_t *p_bytes, size_t p_length)
{
    // The length is tested before any byte is read, as in the other signature tests.
    return p_bytes != nullptr && p_length > 8 && p_bytes[0] == 0xFF && p_bytes[1] == 0xD8 && p_bytes[2] == 0xFF &&
           (p_bytes[3] == 0xDB || p_bytes[3] == 0xE0);
}

bool ZVImageDataIsPNG(const uint8_t *p_bytes, size_t p_length)
{
    return p_bytes != nullptr && p_length > 7 && std::memcmp(p_bytes, "\x89PNG\r\n\x1A\n", 8) == 0;
}

bool ZVImageDataIsGIF(const uint8_t *p_bytes, size_t p_length)
{
    return p_bytes != nullptr && p_length > 5 &&
           (std::memcmp(p_bytes, "GIF87a", 6) == 0 || std::memcmp(p_bytes, "GIF89a", 6) == 0);
}

bool ZVImageDataIsBMP(const uint8_t *p_bytes, size_t p_length)
{
    // Two letters are the whole test, so any data starting with "BM" passes.
    return p_bytes != nullptr && p_length >= 2 && p_bytes[0] == 'B' && p_bytes[1] == 'M';
}
