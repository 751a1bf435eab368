// Image values: one graphics image each. Module code makes them from pixel data; the pixels come back as
// rows of alpha, red, green, blue bytes.
#include <cstring>

#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/hash.h"
#include "foundation/memory.h"
#include "foundation/proper_list.h"
#include "foundation/string_format.h"
#include "graphics/raster.h"
#include "modules/canvas/canvas_private.h"

namespace
{

void Destroy(ZVValueRef p_value)
{
    ZVGImageRelease(ZVCanvasPayload<ZVCanvasImagePayload>(p_value).image);
}

bool Equal(ZVValueRef p_value, ZVValueRef p_other)
{
    return ZVCanvasPayload<ZVCanvasImagePayload>(p_value).image == ZVCanvasPayload<ZVCanvasImagePayload>(p_other).image;
}

uint32_t Hash(ZVValueRef p_value)
{
    ZVGImageRef t_image = ZVCanvasPayload<ZVCanvasImagePayload>(p_value).image;
    return ZVHashBytes(&t_image, sizeof(t_image));
}

bool Describe(ZVValueRef p_value, ZVStringRef &r_description)
{
    ZVGSize t_size = ZVGImageGetSize(ZVCanvasPayload<ZVCanvasImagePayload>(p_value).image);
    return ZVStringFormat(r_description, "<image %ux%u>", uint32_t(t_size.width), uint32_t(t_size.height));
}

void RetainPayload(void *p_payload)
{
    ZVGImageRetain(static_cast<ZVCanvasImagePayload *>(p_payload)->image);
}

} // namespace

const ZVCustomTypeCallbacks kZVCanvasImageCallbacks = {0, Destroy, ZVCanvasCopySame, Equal, Hash, Describe, nullptr,
                                                       nullptr};

bool ZVCanvasImageCreateWithZVGImage(ZVGImageRef p_image, ZVValueRef &r_image)
{
    ZVCanvasImagePayload t_payload = {p_image};
    return ZVCanvasMakeInterned(kZVCanvasImageTypeInfo, &t_payload, sizeof(t_payload), RetainPayload, r_image);
}

bool ZVCanvasThrowImageRepReferenced()
{
    return ZVCanvasThrow(kZVCanvasErrorImageRepReferenced);
}

bool ZVCanvasThrowImageRepData()
{
    return ZVCanvasThrow(kZVCanvasErrorImageRepData);
}

ZVGImageRef ZVCanvasImageGetZVGImage(ZVValueRef p_image)
{
    return ZVCanvasPayload<ZVCanvasImagePayload>(p_image).image;
}

// The pixels are rows of 4-byte pixels, not premultiplied, exactly width × height of them (checked before
// anything is read), their bytes in the format's memory order: 0 blue, green, red, alpha; 1 red, green,
// blue, alpha; 2 alpha, blue, green, red; 3 alpha, red, green, blue. Another format reads every channel as 0,
// as the engine's raw pixels do.
void ZVCanvasImageMakeWithPixelsInFormat(int32_t p_width, int32_t p_height, ZVDataRef p_pixels, int32_t p_format,
                                         ZVValueRef &r_image)
{
    if (p_width <= 0 || p_height <= 0 || uint64_t(p_width) * uint64_t(p_height) * 4 != ZVDataGetLength(p_pixels))
    {
        ZVCanvasThrow(kZVCanvasErrorImageRepPixels);
        return;
    }
    // For each format, the byte offsets of alpha, red, green and blue within a pixel.
    static constexpr uint8_t kOffsets[4][4] = {{3, 2, 1, 0}, {3, 0, 1, 2}, {0, 3, 2, 1}, {0, 1, 2, 3}};
    bool t_known = p_format >= 0 && p_format < 4;
    uint32_t t_count = uint32_t(p_width) * uint32_t(p_height);
    uint32_t *t_words = nullptr;
    if (!ZVMemoryNewArray(t_count, t_words))
        return;
    const byte_t *t_bytes = ZVDataGetBytePtr(p_pixels);
    for (uint32_t i = 0; t_known && i < t_count; i++)
    {
        const uint8_t *t_at = kOffsets[p_format];
        const byte_t *t_pixel = t_bytes + 4 * size_t(i);
        t_words[i] = uint32_t(t_pixel[t_at[0]]) << 24 | uint32_t(t_pixel[t_at[1]]) << 16 |
                     uint32_t(t_pixel[t_at[2]]) << 8 | uint32_t(t_pixel[t_at[3]]);
    }
    ZVGRaster t_raster = {kZVGRasterFormatUnpremultipliedARGB, uint32_t(p_width), uint32_t(p_height),
                          uint32_t(p_width) * 4, t_words};
    ZVGImageRef t_image = nullptr;
    bool t_made = ZVGImageCreateWithRaster(t_raster, t_image);
    ZVMemoryDeleteArray(t_words);
    if (!t_made)
    {
        ZVCanvasThrow(kZVCanvasErrorImageRepPixels);
        return;
    }
    ZVValueRef t_value = nullptr;
    if (ZVCanvasImageCreateWithZVGImage(t_image, t_value))
        ZVCanvasGive(t_value, r_image);
    ZVGImageRelease(t_image);
}

void ZVCanvasImageMakeWithPixels(int32_t p_width, int32_t p_height, ZVDataRef p_pixels, ZVValueRef &r_image)
{
    ZVCanvasImageMakeWithPixelsInFormat(p_width, p_height, p_pixels, 3, r_image);
}

void ZVCanvasImageMakeWithPixelsWithSizeAsList(ZVProperListRef p_size, ZVDataRef p_pixels, ZVValueRef &r_image)
{
    double t_size[2];
    if (!ZVCanvasReadNumberList(p_size, 2, kZVCanvasErrorImageSizeListFormat, t_size))
        return;
    if (t_size[0] != double(int32_t(t_size[0])) || t_size[1] != double(int32_t(t_size[1])))
    {
        ZVCanvasThrow(kZVCanvasErrorImageSizeListFormat);
        return;
    }
    ZVCanvasImageMakeWithPixels(int32_t(t_size[0]), int32_t(t_size[1]), p_pixels, r_image);
}

void ZVCanvasImageGetWidth(ZVValueRef p_image, uint32_t &r_width)
{
    r_width = uint32_t(ZVGImageGetSize(ZVCanvasImageGetZVGImage(p_image)).width);
}

void ZVCanvasImageGetHeight(ZVValueRef p_image, uint32_t &r_height)
{
    r_height = uint32_t(ZVGImageGetSize(ZVCanvasImageGetZVGImage(p_image)).height);
}

// Images made from pixels have no density of their own.
void ZVCanvasImageGetDensity(ZVValueRef, double &r_density)
{
    r_density = 72.0;
}

// An image holds its decoded frame and no density of its own, so its metadata has no "density" key.
void ZVCanvasImageGetMetadata(ZVValueRef, ZVArrayRef &r_metadata)
{
    ZVArrayRef t_metadata = nullptr;
    if (!ZVArrayCreateMutable(t_metadata))
        return;
    ZVValueRelease(r_metadata);
    r_metadata = t_metadata;
}

void ZVCanvasImageGetPixels(ZVValueRef p_image, ZVDataRef &r_pixels)
{
    ZVGImageRef t_image = ZVCanvasImageGetZVGImage(p_image);
    ZVGSize t_size = ZVGImageGetSize(t_image);
    uint32_t t_width = uint32_t(t_size.width), t_height = uint32_t(t_size.height);
    byte_t *t_bytes = nullptr;
    if (!ZVMemoryAllocate(size_t(t_width) * t_height * 4 + 1, t_bytes))
        return;
    for (uint32_t y = 0; y < t_height; y++)
        for (uint32_t x = 0; x < t_width; x++)
        {
            uint32_t t_pixel = 0;
            if (!ZVGImageGetPixel(t_image, int32_t(x), int32_t(y), t_pixel))
            {
                ZVMemoryDeallocate(t_bytes);
                ZVCanvasThrow(kZVCanvasErrorImageRepLock);
                return;
            }
            // The image keeps premultiplied words; the pixels are given back as they were made.
            byte_t *t_out = t_bytes + 4 * (size_t(y) * t_width + x);
            uint32_t t_alpha = t_pixel >> 24;
            t_out[0] = byte_t(t_alpha);
            for (int c = 0; c < 3; c++)
            {
                uint32_t t_channel = (t_pixel >> (16 - 8 * c)) & 0xFF;
                t_out[1 + c] = t_alpha == 0 ? 0 : byte_t((t_channel * 255 + t_alpha / 2) / t_alpha);
            }
        }
    ZVDataRef t_data = nullptr;
    if (!ZVDataCreateWithBytesAndRelease(t_bytes, uint32_t(size_t(t_width) * t_height * 4), t_data))
    {
        ZVMemoryDeallocate(t_bytes);
        return;
    }
    ZVValueRef t_old = r_pixels;
    r_pixels = t_data;
    ZVValueRelease(t_old);
}
