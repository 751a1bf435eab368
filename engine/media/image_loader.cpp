// The loader base's two stages, format detection, the loader factory and the one-shot decoders.
#include "engine/media/image_loader.h"

#include <cmath>
#include <cstring>

#include "engine/media/image_formats.h"
#include "foundation/string.h"

// Recognises an image's format from its leading bytes, makes the matching decoder and runs it in
// stages on demand. The getters go through EnsureHeader and TakeFrames goes through EnsureFrames,
// which runs the header first; both stages share m_valid and cache their results in the loader.
// ZVImageDecode sits on top: formats with a compression code are kept as bytes once their size
// reads, the others are decoded to their first frame. ZVImageDecodeWithMask adds a transparency
// step to that. Ownership moves outward: frames are taken from a loader before it is deleted, and
// its destructor frees whatever was not taken.
void ZVImageFramesFree(ZVImageFrame *p_frames, uint32_t p_count)
{
    if (p_frames == nullptr)
        return;
    for (uint32_t i = 0; i < p_count; i++)
        ZVImageBitmapDestroy(p_frames[i].bitmap);
    delete[] p_frames;
}

ZVImageLoader::ZVImageLoader(const uint8_t *p_bytes, size_t p_length) : m_bytes(p_bytes), m_length(p_length) {}

ZVImageLoader::~ZVImageLoader()
{
    // After TakeFrames, or when only the header was read, m_frames is null. The count may still be
    // the header's then, so the null test in ZVImageFramesFree is what keeps this from walking a
    // missing array.
    ZVImageFramesFree(m_frames, m_frame_count);
    if (m_name != nullptr)
        ZVValueRelease(m_name);
}

bool ZVImageLoader::EnsureHeader()
{
    // Tested before m_valid on purpose: when the frame stage fails it clears m_valid, but size,
    // hot spot and name from a good header stay readable.
    if (m_header_loaded)
        return true;
    if (!m_valid)
        return false;
    // The decoder writes straight into the members. After a failure they may be half filled, which
    // does no harm because the getters return false before reading them.
    m_header_loaded = LoadHeader(m_width, m_height, m_hot_x, m_hot_y, m_frame_count, m_metadata);
    m_valid = m_header_loaded;
    return m_header_loaded;
}

bool ZVImageLoader::EnsureFrames()
{
    if (m_frames_loaded)
        return true;
    // A frame stage that failed is not run again: a decoder is not made to read its data twice (giflib's
    // slurp would drop the extensions of the first attempt).
    if (!EnsureHeader() || !m_valid)
        return false;
    // Locals keep a failed attempt from touching the header's frame count. Nothing here frees
    // t_frames after a failure, so LoadFrames has to clean up its own partial work.
    ZVImageFrame *t_frames = nullptr;
    uint32_t t_count = 0;
    m_frames_loaded = LoadFrames(t_frames, t_count);
    m_valid = m_frames_loaded;
    if (m_frames_loaded)
    {
        m_frames = t_frames;
        // The number of frames really decoded replaces the one the header announced.
        m_frame_count = t_count;
    }
    return m_frames_loaded;
}

bool ZVImageLoader::GetFrameCount(uint32_t &r_count)
{
    if (!EnsureHeader())
        return false;
    // Ask before TakeFrames: taking the frames sets the count to 0, and this would then report 0.
    r_count = m_frame_count;
    return true;
}

bool ZVImageLoader::GetGeometry(uint32_t &r_width, uint32_t &r_height)
{
    if (!EnsureHeader())
        return false;
    r_width = m_width;
    r_height = m_height;
    return true;
}

bool ZVImageLoader::GetHotSpot(int32_t &r_x, int32_t &r_y)
{
    if (!EnsureHeader())
        return false;
    r_x = m_hot_x;
    r_y = m_hot_y;
    return true;
}

bool ZVImageLoader::GetName(ZVStringRef &r_name)
{
    if (!EnsureHeader())
        return false;
    r_name = ZVValueRetain(m_name != nullptr ? m_name : kZVEmptyString);
    return true;
}

bool ZVImageLoader::GetMetadata(ZVImageMetadata &r_metadata)
{
    if (!EnsureHeader())
        return false;
    r_metadata = m_metadata;
    return true;
}

bool ZVImageLoader::TakeFrames(ZVImageFrame *&r_frames, uint32_t &r_count)
{
    // Once the frames are taken, EnsureFrames still answers true because its stage did run. The
    // null test makes a second call fail instead of handing out nothing.
    if (!EnsureFrames() || m_frames == nullptr)
        return false;
    r_frames = m_frames;
    r_count = m_frame_count;
    m_frames = nullptr;
    m_frame_count = 0;
    return true;
}

bool ZVImageVectorDrawingGetSize(const uint8_t *p_bytes, size_t p_length, uint32_t &r_width, uint32_t &r_height)
{
    // Twelve bytes are the four of the signature and two four-byte floats. The length is tested
    // first, so the later reads stay in range.
    if (p_length < 12 || std::memcmp(p_bytes, "QVD", 3) != 0 || p_bytes[3] != 0)
        return false;
    float t_sides[2];
    for (int i = 0; i < 2; i++)
    {
        // Built byte by byte, so the result does not depend on the machine's byte order: bytes 00
        // 00 20 41 give 0x41200000, which is 10.0 as a float.
        uint32_t t_word = uint32_t(p_bytes[4 + 4 * i]) | uint32_t(p_bytes[5 + 4 * i]) << 8 |
                          uint32_t(p_bytes[6 + 4 * i]) << 16 | uint32_t(p_bytes[7 + 4 * i]) << 24;
        std::memcpy(&t_sides[i], &t_word, 4);
    }
    // A drawing's size must be a real side: NaN, negative or huge sizes are not a drawing.
    for (float t_side : t_sides)
        if (!(t_side >= 0.0f && t_side <= float(kZVImageBitmapMaxSide)))
            return false;
    // NaN fails both comparisons above and is refused there, so these conversions get only values
    // in range. A side of 10.25 becomes 11, and a side of 0 is accepted.
    r_width = uint32_t(std::ceil(t_sides[0]));
    r_height = uint32_t(std::ceil(t_sides[1]));
    return true;
}

bool ZVImageDetectFormat(const uint8_t *p_bytes, size_t p_length, ZVImageFormat &r_format)
{
    // Eight bytes cover the longest signature compared directly below, the seven of "#define". The
    // vector test needs twelve and checks that itself.
    if (p_length < 8)
        return false;
    const char *t_text = reinterpret_cast<const char *>(p_bytes);
    // The size is discarded; the call serves as the test. "QVD" data with a NaN side is therefore
    // not a vector drawing, matches nothing else and ends as unknown.
    uint32_t t_width, t_height;
    if (std::memcmp(t_text, "GIF8", 4) == 0 &&
        (std::memcmp(t_text + 4, "7a", 2) == 0 || std::memcmp(t_text + 4, "9a", 2) == 0))
        r_format = kZVImageFormatGIF;
    else if (std::memcmp(p_bytes, "\x89PNG", 4) == 0)
        r_format = kZVImageFormatPNG;
    else if (p_bytes[0] == 0xFF && p_bytes[1] == 0xD8)
        r_format = kZVImageFormatJPEG;
    else if (ZVImageVectorDrawingGetSize(p_bytes, p_length, t_width, t_height))
        r_format = kZVImageFormatVector;
    else if (std::memcmp(t_text, "BM", 2) == 0)
        r_format = kZVImageFormatBMP;
    else if (std::memcmp(t_text, "#define", 7) == 0)
        r_format = kZVImageFormatXBM;
    else if (std::memcmp(t_text, "/* XPM", 6) == 0)
        r_format = kZVImageFormatXPM;
    else if (t_text[0] == 'P' && t_text[1] >= '1' && t_text[1] <= '6')
        r_format = kZVImageFormatNetPBM;
    else
        r_format = kZVImageFormatUnknown;
    // True means only that there was enough data to look at; an unknown format is a success too.
    return true;
}

bool ZVImageCreateLoaderForFormat(const uint8_t *p_bytes, size_t p_length, ZVImageFormat p_format,
                                  ZVImageLoader *&r_loader)
{
    ZVImageLoader *t_loader = nullptr;
    switch (p_format)
    {
    case kZVImageFormatGIF:
        t_loader = ZVGIFImageLoaderCreate(p_bytes, p_length);
        break;
    case kZVImageFormatPNG:
        t_loader = ZVPNGImageLoaderCreate(p_bytes, p_length);
        break;
    case kZVImageFormatJPEG:
        t_loader = ZVJPEGImageLoaderCreate(p_bytes, p_length);
        break;
    case kZVImageFormatBMP:
        t_loader = ZVBMPImageLoaderCreate(p_bytes, p_length);
        break;
    case kZVImageFormatNetPBM:
        t_loader = ZVNetPBMImageLoaderCreate(p_bytes, p_length);
        break;
    case kZVImageFormatXBM:
        t_loader = ZVXBMImageLoaderCreate(p_bytes, p_length);
        break;
    case kZVImageFormatXPM:
        t_loader = ZVXPMImageLoaderCreate(p_bytes, p_length);
        break;
    case kZVImageFormatXWD:
    case kZVImageFormatUnknown:
        // The dump has no signature: whatever nothing else claims is tried as one.
        t_loader = ZVXWDImageLoaderCreate(p_bytes, p_length);
        break;
    default:
        // Vector drawings are played, not decoded.
        return false;
    }
    // r_loader is written only on success, so a caller that deletes it regardless must set it to
    // null first.
    if (t_loader == nullptr)
        return false;
    r_loader = t_loader;
    return true;
}

bool ZVImageCreateLoader(const uint8_t *p_bytes, size_t p_length, ZVImageLoader *&r_loader)
{
    ZVImageFormat t_format;
    return ZVImageDetectFormat(p_bytes, p_length, t_format) &&
           ZVImageCreateLoaderForFormat(p_bytes, p_length, t_format, r_loader);
}

bool ZVImageFormatToCompression(ZVImageFormat p_format, uint32_t &r_compression)
{
    switch (p_format)
    {
    case kZVImageFormatGIF:
        r_compression = kZVImageCompressionGIF;
        return true;
    case kZVImageFormatPNG:
        r_compression = kZVImageCompressionPNG;
        return true;
    case kZVImageFormatJPEG:
        r_compression = kZVImageCompressionJPEG;
        return true;
    case kZVImageFormatVector:
        r_compression = kZVImageCompressionVector;
        return true;
    // These formats have no stored form, which is what sends them down the decoding path of
    // ZVImageDecode.
    default:
        return false;
    }
}

bool ZVImageDecode(const uint8_t *p_bytes, size_t p_length, int32_t &r_hot_x, int32_t &r_hot_y,
                   ZVStringRef &r_name, ZVImageCompressedData *&r_record, ZVImageBitmap *&r_bitmap)
{
    // Cleared first, so every failure leaves both null. The hot spot and name are not cleared: a
    // record leaves them untouched, and a failed decode may already have written the hot spot.
    r_record = nullptr;
    r_bitmap = nullptr;
    ZVImageFormat t_format;
    // The record keeps its size in 32 bits, hence the upper limit.
    if (!ZVImageDetectFormat(p_bytes, p_length, t_format) || p_length > UINT32_MAX)
        return false;
    uint32_t t_compression;
    if (ZVImageFormatToCompression(t_format, t_compression))
    {
        // Kept as they came, but only when their header reads: a picture that claims a size no bitmap
        // may have (or whose header is broken) does not decode, and is refused now rather than shown as
        // nothing later.
        if (t_format != kZVImageFormatVector)
        {
            ZVImageLoader *t_loader = nullptr;
            uint32_t t_width = 0, t_height = 0;
            bool t_reads = ZVImageCreateLoaderForFormat(p_bytes, p_length, t_format, t_loader) &&
                           t_loader->GetGeometry(t_width, t_height);
            delete t_loader;
            if (!t_reads)
                return false;
        }
        ZVImageCompressedData *t_record;
        if (!ZVImageCompressedDataCreate(t_compression, t_record))
            return false;
        // Only a vector drawing has its width and height written into the record here. The record
        // is not yet handed out, so either failure must free it.
        if ((t_format == kZVImageFormatVector &&
             !ZVImageVectorDrawingGetSize(p_bytes, p_length, t_record->width, t_record->height)) ||
            !ZVImageCopyBlock(p_bytes, uint32_t(p_length), t_record->data))
        {
            ZVImageCompressedDataFree(t_record);
            return false;
        }
        t_record->size = uint32_t(p_length);
        r_record = t_record;
        return true;
    }
    ZVImageLoader *t_loader;
    if (!ZVImageCreateLoaderForFormat(p_bytes, p_length, t_format, t_loader))
        return false;
    ZVImageFrame *t_frames = nullptr;
    uint32_t t_count = 0;
    ZVStringRef t_name = nullptr;
    // The name is retained before the frames are taken, so a later failure has to release it. A
    // count of zero is refused because frame 0 is read below.
    bool t_ok = t_loader->GetHotSpot(r_hot_x, r_hot_y) && t_loader->GetName(t_name) &&
                t_loader->TakeFrames(t_frames, t_count) && t_count != 0;
    delete t_loader;
    if (!t_ok)
    {
        if (t_name != nullptr)
            ZVValueRelease(t_name);
        ZVImageFramesFree(t_frames, t_count);
        return false;
    }
    r_bitmap = t_frames[0].bitmap;
    // Detached so that freeing the array does not destroy the bitmap the caller now owns; the
    // remaining frames go with the array.
    t_frames[0].bitmap = nullptr;
    ZVImageFramesFree(t_frames, t_count);
    r_name = t_name;
    return true;
}

bool ZVImageDecodeFrames(const uint8_t *p_bytes, size_t p_length, ZVImageFrame *&r_frames, uint32_t &r_count)
{
    ZVImageLoader *t_loader;
    if (!ZVImageCreateLoader(p_bytes, p_length, t_loader))
        return false;
    // Hands over all frames of any format with a decoder, including those ZVImageDecode would keep
    // as a record.
    bool t_ok = t_loader->TakeFrames(r_frames, r_count);
    delete t_loader;
    return t_ok;
}

bool ZVImageDecodeWithMask(const uint8_t *p_bytes, size_t p_length, const uint8_t *p_mask, size_t p_mask_length,
                           int32_t &r_hot_x, int32_t &r_hot_y, ZVStringRef &r_name, ZVImageCompressedData *&r_record,
                           ZVImageBitmap *&r_bitmap)
{
    if (!ZVImageDecode(p_bytes, p_length, r_hot_x, r_hot_y, r_name, r_record, r_bitmap))
        return false;
    ZVImageFormat t_format;
    if (p_mask == nullptr || r_bitmap == nullptr || !ZVImageDetectFormat(p_bytes, p_length, t_format) ||
        t_format != kZVImageFormatNetPBM)
        return true;
    ZVImageBitmap *t_mask = nullptr;
    // The sizes must match because the loops use the same x and y in both bitmaps.
    bool t_ok = ZVNetPBMReadMask(p_mask, p_mask_length, t_mask) && t_mask->width == r_bitmap->width &&
                t_mask->height == r_bitmap->height;
    if (t_ok)
    {
        for (uint32_t y = 0; y < t_mask->height; y++)
            for (uint32_t x = 0; x < t_mask->width; x++)
                if (t_mask->Row(y)[x] != 0xFFFFFFFFu)
                    r_bitmap->Row(y)[x] &= 0x00FFFFFFu;
        // Clearing alpha keeps the colour, so 0xFF336699 becomes 0x00336699; the bitmap's
        // transparency is then checked anew.
        ZVImageBitmapCheckTransparency(r_bitmap);
    }
    ZVImageBitmapDestroy(t_mask);
    if (!t_ok)
    {
        // An unusable mask fails the whole call, so the finished decode is undone and the outputs
        // nulled, leaving the caller nothing to free.
        ZVImageBitmapDestroy(r_bitmap);
        r_bitmap = nullptr;
        if (r_name != nullptr)
            ZVValueRelease(r_name);
        r_name = nullptr;
    }
    return t_ok;
}
