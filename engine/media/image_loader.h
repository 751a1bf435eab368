// Format detection and the decoders of image data: a loader looks at data in memory once, answering a
// cheap header stage (size, hot spot, name, frame count, density) and an expensive frame stage (decoded
// straight-alpha ARGB bitmaps with their durations). Each stage runs at most once; a failed stage leaves
// the loader invalid, and every later request then fails without reading again.
//
// The decoders read from a byte range that the creator keeps alive for the loader's life. Every format but
// the vector drawing has a decoder; data no signature recognises is tried as an X Window Dump.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/media/image_bitmap.h"
#include "engine/media/image_compressed_data.h"
#include "foundation/value.h"

enum ZVImageFormat : uint32_t
{
    kZVImageFormatUnknown = 0,
    kZVImageFormatGIF = 1,
    kZVImageFormatPNG = 2,
    kZVImageFormatJPEG = 3,
    kZVImageFormatVector = 4,
    kZVImageFormatBMP = 5,
    kZVImageFormatXBM = 6,
    kZVImageFormatXPM = 7,
    kZVImageFormatNetPBM = 8,
    kZVImageFormatXWD = 9,
};

// Bit 0 of the flags: a density (dots per inch) is present.
struct ZVImageMetadata
{
    uint32_t flags = 0;
    double density = 0.0;
};
constexpr uint32_t kZVImageMetadataHasDensity = 0x1;

// One decoded frame; the bitmap is owned. Durations are milliseconds; scales are pixels per logical unit.
struct ZVImageFrame
{
    ZVImageBitmap *bitmap = nullptr;
    uint32_t duration = 0;
    float x_scale = 0.0f;
    float y_scale = 0.0f;
};

// Every bitmap, then the array (new[]); null allowed.
void ZVImageFramesFree(ZVImageFrame *p_frames, uint32_t p_count);

class ZVImageLoader
{
  public:
    ZVImageLoader(const uint8_t *p_bytes, size_t p_length);
    virtual ~ZVImageLoader();
    ZVImageLoader(const ZVImageLoader &) = delete;
    ZVImageLoader &operator=(const ZVImageLoader &) = delete;

    virtual ZVImageFormat GetFormat() const = 0;
    // Ensures the header; GIF decodes every frame first, since only that tells its count.
    virtual bool GetFrameCount(uint32_t &r_count);

    bool GetGeometry(uint32_t &r_width, uint32_t &r_height);
    bool GetHotSpot(int32_t &r_x, int32_t &r_y);
    // A retained string (empty when the file names none).
    bool GetName(ZVStringRef &r_name);
    bool GetMetadata(ZVImageMetadata &r_metadata);
    // Moves the frames to the caller (ZVImageFramesFree), leaving the loader with none.
    bool TakeFrames(ZVImageFrame *&r_frames, uint32_t &r_count);

  protected:
    virtual bool LoadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y,
                            uint32_t &r_frame_count, ZVImageMetadata &r_metadata) = 0;
    virtual bool LoadFrames(ZVImageFrame *&r_frames, uint32_t &r_count) = 0;
    bool EnsureHeader();
    bool EnsureFrames();

    const uint8_t *m_bytes;
    size_t m_length;
    bool m_header_loaded = false;
    bool m_frames_loaded = false;
    bool m_valid = true;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    int32_t m_hot_x = 0;
    int32_t m_hot_y = 0;
    ZVImageFrame *m_frames = nullptr;
    uint32_t m_frame_count = 0;
    ZVImageMetadata m_metadata;
    ZVStringRef m_name = nullptr;
};

// The format by the first eight bytes; false when fewer than eight exist, so short data is never an image.
bool ZVImageDetectFormat(const uint8_t *p_bytes, size_t p_length, ZVImageFormat &r_format);
// "QVD", version 0, then width and height as little-endian floats, each rounded up.
bool ZVImageVectorDrawingGetSize(const uint8_t *p_bytes, size_t p_length, uint32_t &r_width, uint32_t &r_height);
// The decoder of the format (an X Window Dump for unknown data); false for a vector drawing.
bool ZVImageCreateLoaderForFormat(const uint8_t *p_bytes, size_t p_length, ZVImageFormat p_format,
                                  ZVImageLoader *&r_loader);
bool ZVImageCreateLoader(const uint8_t *p_bytes, size_t p_length, ZVImageLoader *&r_loader);
// GIF 0x20000, PNG 0x60000, JPEG 0x40000, vector 0x400000; false for the others.
bool ZVImageFormatToCompression(ZVImageFormat p_format, uint32_t &r_compression);
// The one-shot decoder: data of a stored format gives a record holding the bytes as they are (r_record);
// any other decodable format its first frame (r_bitmap) with its hot spot and name. Exactly one of the two
// is set on success.
bool ZVImageDecode(const uint8_t *p_bytes, size_t p_length, int32_t &r_hot_x, int32_t &r_hot_y,
                   ZVStringRef &r_name, ZVImageCompressedData *&r_record, ZVImageBitmap *&r_bitmap);
// ZVImageDecode with an optional mask: for netpbm data the mask (netpbm too, of the same size) makes every
// pixel transparent where it is not white; a mask given with any other format is ignored.
bool ZVImageDecodeWithMask(const uint8_t *p_bytes, size_t p_length, const uint8_t *p_mask, size_t p_mask_length,
                           int32_t &r_hot_x, int32_t &r_hot_y, ZVStringRef &r_name, ZVImageCompressedData *&r_record,
                           ZVImageBitmap *&r_bitmap);
bool ZVImageDecodeFrames(const uint8_t *p_bytes, size_t p_length, ZVImageFrame *&r_frames, uint32_t &r_count);

// The concrete decoders (image_gif.cpp, image_png.cpp, image_jpeg.cpp, image_bmp.cpp, image_netpbm.cpp,
// image_xbm.cpp, image_xpm.cpp, image_xwd.cpp).
ZVImageLoader *ZVGIFImageLoaderCreate(const uint8_t *p_bytes, size_t p_length);
ZVImageLoader *ZVPNGImageLoaderCreate(const uint8_t *p_bytes, size_t p_length);
ZVImageLoader *ZVJPEGImageLoaderCreate(const uint8_t *p_bytes, size_t p_length);
ZVImageLoader *ZVBMPImageLoaderCreate(const uint8_t *p_bytes, size_t p_length);
ZVImageLoader *ZVNetPBMImageLoaderCreate(const uint8_t *p_bytes, size_t p_length);
ZVImageLoader *ZVXBMImageLoaderCreate(const uint8_t *p_bytes, size_t p_length);
ZVImageLoader *ZVXPMImageLoaderCreate(const uint8_t *p_bytes, size_t p_length);
ZVImageLoader *ZVXWDImageLoaderCreate(const uint8_t *p_bytes, size_t p_length);
