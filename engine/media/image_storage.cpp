// The storage dispatcher between the image object and the codecs.
#include "engine/media/image_storage.h"

#include <vector>

#include "engine/media/image_codecs.h"
#include "engine/media/image_compression.h"
#include "foundation/data.h"

namespace
{
// Turns a bitmap into a compressed record, in a format chosen by process-wide settings.
// ZVImageCompressForStorage reads both settings at each call, so a change affects later records
// only. ZVImageEncodePNGData ignores them and always writes PNG.
uint32_t s_paint_compression = kZVPaintCompressionRLE;
uint32_t s_jpeg_quality = 100;

bool HasPartialAlpha(const ZVImageBitmap *p_bitmap)
{
    for (uint32_t y = 0; y < p_bitmap->height; y++)
        for (uint32_t x = 0; x < p_bitmap->width; x++)
        {
            uint32_t a = p_bitmap->Row(y)[x] >> 24;
            // One pixel that is neither clear nor opaque decides the answer, so the scan ends
            // there.
            if (a != 0 && a != 255)
                return true;
        }
    return false;
}
} // namespace

uint32_t ZVImageGetGlobalPaintCompression()
{
    return s_paint_compression;
}

void ZVImageSetGlobalPaintCompression(uint32_t p_value)
{
    // Stored unchecked; a value that matches none of the tests in ZVImageCompressForStorage leads
    // to PNG.
    s_paint_compression = p_value;
}

uint32_t ZVImageGetJPEGQuality()
{
    return s_jpeg_quality;
}

void ZVImageSetJPEGQuality(uint32_t p_quality)
{
    s_jpeg_quality = p_quality > 100 ? 100 : p_quality;
}

bool ZVImageCompressForStorage(const ZVImageBitmap *p_bitmap, bool p_dither, ZVImageCompressedData *&r_record)
{
    // Partial alpha under this setting falls through to the PNG branch below. The pixels are
    // scanned only when the setting is RLE.
    if (s_paint_compression == kZVPaintCompressionRLE && !HasPartialAlpha(p_bitmap))
        return ZVImageCompressRLE(p_bitmap, r_record);
    std::vector<uint8_t> t_bytes;
    uint32_t t_compression;
    bool t_ok;
    if (s_paint_compression == kZVPaintCompressionGIF)
    {
        t_compression = kZVImageCompressionGIF;
        t_ok = ZVImageExportGIF(p_bitmap, p_dither, t_bytes);
    }
    else if (s_paint_compression == kZVPaintCompressionJPEG)
    {
        t_compression = kZVImageCompressionJPEG;
        t_ok = ZVImageExportJPEG(p_bitmap, nullptr, s_jpeg_quality, t_bytes);
    }
    else
    {
        t_compression = kZVImageCompressionPNG;
        t_ok = ZVImageExportPNG(p_bitmap, nullptr, t_bytes);
    }
    ZVImageCompressedData *t_record;
    // The record keeps its size in 32 bits, so longer output is refused rather than cut short.
    if (!t_ok || t_bytes.size() > UINT32_MAX || !ZVImageCompressedDataCreate(t_compression, t_record))
        return false;
    t_record->size = uint32_t(t_bytes.size());
    if (!ZVImageCopyBlock(t_bytes.data(), t_record->size, t_record->data))
    {
        // The record isn't handed out yet, so it has to be freed here.
        ZVImageCompressedDataFree(t_record);
        return false;
    }
    r_record = t_record;
    return true;
}

bool ZVImageEncodePNGData(const ZVImageBitmap *p_bitmap, ZVDataRef &r_data)
{
    std::vector<uint8_t> t_bytes;
    return ZVImageExportPNG(p_bitmap, nullptr, t_bytes) && t_bytes.size() <= UINT32_MAX &&
           ZVDataCreateWithBytes(t_bytes.data(), uint32_t(t_bytes.size()), r_data);
}
