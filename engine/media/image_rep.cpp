// The representation cache and the decoding kinds: encoded bytes, referenced files, vector drawings, the
// engine's own stored compression and raw pixels.
#include "engine/media/image_rep.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/media/image_compression.h"
#include "engine/objects/engine_globals.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

// ---- The cache list: newest first; eviction walks from the oldest.

ZVCachedImageRep *ZVImageRepCache::s_newest = nullptr;
// Eviction starts at this end and follows m_newer. With an empty list both ends are null.
ZVCachedImageRep *ZVImageRepCache::s_oldest = nullptr;
// Grows in AccountFrames and shrinks in FlushCache. A representation without decoded frames stays
// in the list but adds nothing.
uint64_t ZVImageRepCache::s_total = 0;
uint64_t ZVImageRepCache::s_budget = kZVImageRepCacheBudget;

// Puts a representation at the newest end. It must not be in the list already, because its links
// are overwritten.
void ZVImageRepCache::Insert(ZVCachedImageRep *p_rep)
{
    p_rep->m_older = s_newest;
    p_rep->m_newer = nullptr;
    if (s_newest != nullptr)
        s_newest->m_newer = p_rep;
    s_newest = p_rep;
    if (s_oldest == nullptr)
        s_oldest = p_rep;
}

// Closes the gap and moves an end of the list when the representation was there; removing the only
// one leaves both ends null. It must be in the list: with null links it would be taken for both
// ends.
void ZVImageRepCache::Remove(ZVCachedImageRep *p_rep)
{
    if (p_rep->m_newer != nullptr)
        p_rep->m_newer->m_older = p_rep->m_older;
    else
        s_newest = p_rep->m_older;
    if (p_rep->m_older != nullptr)
        p_rep->m_older->m_newer = p_rep->m_newer;
    else
        s_oldest = p_rep->m_newer;
    p_rep->m_newer = p_rep->m_older = nullptr;
}

void ZVImageRepCache::Evict()
{
    // Flushing frees frames but leaves the list alone, so m_newer stays valid during the walk.
    // Pinned representations refuse to flush, and the total can then stay over budget. With a
    // budget of 100 and sizes 60, 50 and 40 from the oldest, only the 60 goes, leaving 90.
    for (ZVCachedImageRep *t_rep = s_oldest; t_rep != nullptr && s_total > s_budget; t_rep = t_rep->m_newer)
        t_rep->FlushCache();
}

void ZVImageRepCache::FlushAll()
{
    for (ZVCachedImageRep *t_rep = s_oldest; t_rep != nullptr; t_rep = t_rep->m_newer)
        t_rep->FlushCache();
}

// Searches from the newest end and skips representations without a key. The result is not
// retained, so the caller must do that before anything can release it.
ZVCachedImageRep *ZVImageRepCache::Find(ZVStringRef p_key)
{
    for (ZVCachedImageRep *t_rep = s_newest; t_rep != nullptr; t_rep = t_rep->m_older)
    {
        ZVStringRef t_key = t_rep->GetSearchKey();
        if (t_key != nullptr && ZVStringIsEqualTo(t_key, p_key, kZVStringOptionExact))
            return t_rep;
    }
    return nullptr;
}

uint64_t ZVImageRepCache::GetTotal()
{
    return s_total;
}

void ZVImageRepCache::SetBudget(uint64_t p_budget)
{
    // Takes effect at once: a smaller budget flushes frames before the call returns.
    s_budget = p_budget;
    Evict();
}

uint64_t ZVImageRepCache::GetBudget()
{
    return s_budget;
}

ZVCachedImageRep::ZVCachedImageRep()
{
    // The list holds plain pointers without a reference, so membership lasts from constructor to
    // destructor and keeps nothing alive.
    ZVImageRepCache::Insert(this);
}

ZVCachedImageRep::~ZVCachedImageRep()
{
    ZVImageRepCache::Remove(this);
}

// Moves the representation to the newest end, so that it is among the last to be evicted.
void ZVCachedImageRep::Touch()
{
    ZVImageRepCache::Remove(this);
    ZVImageRepCache::Insert(this);
}

// Adds the frames just decoded to the total and makes room if needed. Call it once for each
// decode, after the frames are in place, because the size is worked out from them.
void ZVCachedImageRep::AccountFrames()
{
    ZVImageRepCache::s_total += GetCachedByteSize();
    if (ZVImageRepCache::s_total <= ZVImageRepCache::s_budget)
        return;
    // The pin keeps eviction from freeing the very frames the caller has just decoded, even when
    // they alone exceed the budget.
    m_pin_count += 1;
    ZVImageRepCache::Evict();
    m_pin_count -= 1;
}

// ---- Loadable representations.

ZVLoadableImageRep::~ZVLoadableImageRep()
{
    // FlushCache does nothing while a pin is held, so the count is cleared first. Where a derived
    // destructor has already flushed, m_frames is null and the second call returns at once.
    m_pin_count = 0;
    FlushCache();
    delete[] m_durations;
}

// Loads the header once. The members change only on success, and a failure is not remembered, so
// the next call tries again.
bool ZVLoadableImageRep::EnsureHeader()
{
    if (m_header_loaded)
        return true;
    uint32_t t_width, t_height, t_count;
    if (!LoadHeader(t_width, t_height, t_count))
        return false;
    m_width = t_width;
    m_height = t_height;
    m_frame_count = t_count;
    m_header_loaded = true;
    return true;
}

// Decodes on demand, and again after a flush. The header comes first, since its frame count is
// replaced by the decoded one.
bool ZVLoadableImageRep::EnsureFrames()
{
    if (m_frames != nullptr)
        return true;
    if (!EnsureHeader())
        return false;
    ZVImageFrame *t_frames = nullptr;
    uint32_t t_count = 0;
    if (!LoadFrames(t_frames, t_count) || t_count == 0)
    {
        ZVImageFramesFree(t_frames, t_count);
        return false;
    }
    m_frames = t_frames;
    // The decoded count replaces the header's (a GIF's is known only now).
    m_frame_count = t_count;
    // Durations are copied out of the frames and survive a flush, so asking for them later needs
    // no new decode. If the allocation fails they stay unknown and are reported as 0.
    if (!m_durations_known && t_count >= 2)
    {
        m_durations = new (std::nothrow) uint32_t[t_count];
        if (m_durations != nullptr)
        {
            for (uint32_t i = 0; i < t_count; i++)
                m_durations[i] = t_frames[i].duration;
            m_durations_known = true;
        }
    }
    // Must follow the assignments of m_frames and m_frame_count, as the accounted size is computed
    // from both.
    AccountFrames();
    return true;
}

bool ZVLoadableImageRep::GetFrameCount(uint32_t &r_count)
{
    if (!EnsureHeader())
        return false;
    // A GIF tells its count only when decoded.
    if (m_frame_count == 0 && !EnsureFrames())
        return false;
    r_count = m_frame_count;
    return true;
}

bool ZVLoadableImageRep::GetFrameDuration(uint32_t p_index, uint32_t &r_milliseconds)
{
    uint32_t t_count;
    if (!GetFrameCount(t_count) || p_index >= t_count)
        return false;
    // A single frame is reported as 0 milliseconds without being decoded for it.
    if (t_count == 1)
    {
        r_milliseconds = 0;
        return true;
    }
    if (!m_durations_known && !EnsureFrames())
        return false;
    r_milliseconds = m_durations != nullptr && p_index < m_frame_count ? m_durations[p_index] : 0;
    return true;
}

// Lends the cached bitmap itself, not a copy. Each successful lock must be matched by one unlock
// with the same index and bitmap, or the frames stay pinned and the representation retained.
bool ZVLoadableImageRep::LockBitmapFrame(uint32_t p_index, float, ZVImageBitmap *&r_bitmap)
{
    if (!EnsureFrames() || p_index >= m_frame_count)
        return false;
    // Pinned while locked, so that no flush frees the bitmap under its user.
    m_pin_count += 1;
    Retain();
    r_bitmap = m_frames[p_index].bitmap;
    return true;
}

void ZVLoadableImageRep::UnlockBitmapFrame(uint32_t p_index, ZVImageBitmap *p_bitmap)
{
    // A call that does not match a held frame is ignored, so it cannot lower the pin count for
    // another user.
    if (p_bitmap == nullptr || m_frames == nullptr || p_index >= m_frame_count || m_frames[p_index].bitmap != p_bitmap)
        return;
    m_pin_count -= 1;
    Touch();
    // Release comes last because it may drop the final reference, after which no member can be
    // touched.
    Release();
}

bool ZVLoadableImageRep::GetGeometry(uint32_t &r_width, uint32_t &r_height)
{
    if (!EnsureHeader())
        return false;
    r_width = m_width;
    r_height = m_height;
    return true;
}

bool ZVLoadableImageRep::GetMetadata(ZVImageMetadata &r_metadata)
{
    if (!EnsureHeader())
        return false;
    r_metadata = m_metadata;
    return true;
}

// Multiplies the first frame's size by the count, plus 32 bytes a frame: stride 400, height 100
// and 3 frames give (40000 + 32) * 3 = 120096.
uint64_t ZVLoadableImageRep::GetCachedByteSize() const
{
    if (m_frames == nullptr || m_frames[0].bitmap == nullptr)
        return 0;
    return (uint64_t(m_frames[0].bitmap->stride) * m_frames[0].bitmap->height + 32) * m_frame_count;
}

void ZVLoadableImageRep::FlushCache()
{
    if (m_pin_count != 0 || m_frames == nullptr)
        return;
    // Measured before the frames are freed, since the size would read as 0 afterwards. The total
    // stops at 0 instead of wrapping. Header and durations stay loaded.
    uint64_t t_size = GetCachedByteSize();
    ZVImageRepCache::s_total = ZVImageRepCache::s_total >= t_size ? ZVImageRepCache::s_total - t_size : 0;
    ZVImageFramesFree(m_frames, m_frame_count);
    m_frames = nullptr;
}

// ---- Loader-backed representations.

uint32_t ZVLoaderBackedImageRep::GetCompression()
{
    // Uses the kind found by LoadHeader if there is one. Otherwise the bytes are examined for this
    // call only and nothing is remembered; an unreadable or unknown source gives 0.
    if (m_compression_known)
        return m_compression;
    const uint8_t *t_bytes;
    size_t t_length;
    if (!OpenSource(t_bytes, t_length))
        return 0;
    ZVImageFormat t_format;
    uint32_t t_compression = 0;
    if (ZVImageDetectFormat(t_bytes, t_length, t_format))
        ZVImageFormatToCompression(t_format, t_compression);
    CloseSource();
    return t_compression;
}

// Opens the source, asks a loader for size, metadata and count, and closes the source again. The
// detected compression is kept even when the loader then fails.
bool ZVLoaderBackedImageRep::LoadHeader(uint32_t &r_width, uint32_t &r_height, uint32_t &r_frame_count)
{
    const uint8_t *t_bytes;
    size_t t_length;
    if (!OpenSource(t_bytes, t_length))
        return false;
    ZVImageFormat t_format;
    ZVImageLoader *t_loader = nullptr;
    bool t_ok = ZVImageDetectFormat(t_bytes, t_length, t_format) &&
                ZVImageCreateLoaderForFormat(t_bytes, t_length, t_format, t_loader);
    if (t_ok)
    {
        // Cleared first, so that a format without a matching compression reads as 0.
        m_compression = 0;
        ZVImageFormatToCompression(t_format, m_compression);
        m_compression_known = true;
        // The GIF loader's count needs every frame decoded: 0 here tells the caller to decode first.
        t_ok = t_loader->GetGeometry(r_width, r_height) && t_loader->GetMetadata(m_metadata);
        if (t_ok && t_format != kZVImageFormatGIF)
            t_ok = t_loader->GetFrameCount(r_frame_count);
        else
            r_frame_count = 0;
    }
    // The loader was made over the source's bytes, so it goes before they are closed.
    delete t_loader;
    CloseSource();
    return t_ok;
}

bool ZVLoaderBackedImageRep::LoadFrames(ZVImageFrame *&r_frames, uint32_t &r_count)
{
    const uint8_t *t_bytes;
    size_t t_length;
    if (!OpenSource(t_bytes, t_length))
        return false;
    ZVImageLoader *t_loader = nullptr;
    bool t_ok = ZVImageCreateLoader(t_bytes, t_length, t_loader) && t_loader->TakeFrames(r_frames, r_count);
    delete t_loader;
    CloseSource();
    // A lone frame is always shown unscaled; with several, the scales from the loader are left as
    // they are.
    if (t_ok && r_count == 1)
        r_frames[0].x_scale = r_frames[0].y_scale = 1.0f;
    return t_ok;
}

ZVEncodedImageRep::~ZVEncodedImageRep()
{
    // The frames go before the bytes they came from.
    FlushCache();
    delete[] m_bytes;
}

bool ZVEncodedImageRep::Init(const uint8_t *p_bytes, uint32_t p_length)
{
    m_length = p_length;
    return ZVImageCopyBlock(p_bytes, p_length, m_bytes);
}

// Takes over the block and sets the caller's pointer to null, so that freeing the record it came
// from does not free the bytes twice. The block must come from new[], as the destructor uses
// delete[].
void ZVEncodedImageRep::InitTaking(uint8_t *&x_bytes, uint32_t p_length)
{
    m_length = p_length;
    m_bytes = x_bytes;
    x_bytes = nullptr;
}

// Lends the bytes held in memory, so opening cannot fail and costs no copy.
bool ZVEncodedImageRep::OpenSource(const uint8_t *&r_bytes, size_t &r_length)
{
    r_bytes = m_bytes;
    r_length = m_length;
    return true;
}

ZVReferencedImageRep::~ZVReferencedImageRep()
{
    FlushCache();
    CloseSource();
    if (m_path != nullptr)
        ZVValueRelease(m_path);
    if (m_key != nullptr)
        ZVValueRelease(m_key);
}

bool ZVReferencedImageRep::Init(ZVStringRef p_path, ZVStringRef p_key)
{
    m_path = ZVValueRetain(p_path);
    // Without a key the path serves as one. Each member holds its own reference, even when both
    // are the same string, and the destructor releases each.
    m_key = ZVValueRetain(p_key != nullptr ? p_key : p_path);
    return true;
}

// Files larger than this are not images this engine will read whole.
static constexpr long kMaxImageFileSize = long(1) << 30;

// Reads the whole file into m_bytes at each opening and lends it until CloseSource. A missing
// file, an oversized one, a short read or lack of memory all give false with no buffer left.
bool ZVReferencedImageRep::OpenSource(const uint8_t *&r_bytes, size_t &r_length)
{
    CloseSource();
    // In secure mode without disk access a file reference shows nothing.
    if ((g_engine.security & kZVSecurityCategoryDisk) != 0)
        return false;
    char *t_path = nullptr;
    if (!ZVStringConvertToUTF8String(m_path, t_path))
        return false;
    std::FILE *t_file = std::fopen(t_path, "rb");
    ZVMemoryDeallocate(t_path);
    if (t_file == nullptr)
        return false;
    bool t_ok = std::fseek(t_file, 0, SEEK_END) == 0;
    long t_size = t_ok ? std::ftell(t_file) : -1;
    t_ok = t_ok && t_size >= 0 && t_size <= kMaxImageFileSize && std::fseek(t_file, 0, SEEK_SET) == 0;
    if (t_ok)
    {
        // The extra byte is not counted in r_length.
        m_bytes = new (std::nothrow) uint8_t[size_t(t_size) + 1];
        t_ok = m_bytes != nullptr && std::fread(m_bytes, 1, size_t(t_size), t_file) == size_t(t_size);
    }
    std::fclose(t_file);
    if (!t_ok)
    {
        CloseSource();
        return false;
    }
    r_bytes = m_bytes;
    r_length = size_t(t_size);
    return true;
}

void ZVReferencedImageRep::CloseSource()
{
    delete[] m_bytes;
    // Set to null so that closing twice, as OpenSource and the destructor may do, frees nothing
    // again.
    m_bytes = nullptr;
}

// ---- Vector drawings.

ZVVectorImageRep::~ZVVectorImageRep()
{
    delete[] m_bytes;
}

bool ZVVectorImageRep::Init(const uint8_t *p_bytes, uint32_t p_length)
{
    m_length = p_length;
    return ZVImageCopyBlock(p_bytes, p_length, m_bytes);
}

bool ZVVectorImageRep::LoadHeader(uint32_t &r_width, uint32_t &r_height, uint32_t &r_frame_count)
{
    // A drawing counts as one frame, and its size is read from the drawing's own bytes.
    r_frame_count = 1;
    return ZVImageVectorDrawingGetSize(m_bytes, m_length, r_width, r_height);
}

// ---- The engine's own compression.

ZVResidentImageRep::~ZVResidentImageRep()
{
    FlushCache();
    ZVImageCompressedDataFree(m_record);
}

bool ZVResidentImageRep::Init(const ZVImageCompressedData *p_record)
{
    // Works on a copy, so the caller keeps its record and may free it afterwards.
    return ZVImageCompressedDataCopy(p_record, m_record);
}

bool ZVResidentImageRep::LoadHeader(uint32_t &r_width, uint32_t &r_height, uint32_t &r_frame_count)
{
    r_width = m_record->width;
    r_height = m_record->height;
    r_frame_count = 1;
    return true;
}

bool ZVResidentImageRep::LoadFrames(ZVImageFrame *&r_frames, uint32_t &r_count)
{
    ZVImageFrame *t_frames = new (std::nothrow) ZVImageFrame[1];
    if (t_frames == nullptr)
        return false;
    // Decodes the stored record into one frame. The outputs are set only on success; on failure
    // the array is freed here and the caller sees no frames.
    if (!ZVImageDecompress(m_record, t_frames[0].bitmap))
    {
        delete[] t_frames;
        return false;
    }
    t_frames[0].x_scale = t_frames[0].y_scale = 1.0f;
    r_frames = t_frames;
    r_count = 1;
    return true;
}

// ---- Raw pixels.

ZVRawPixelsImageRep::~ZVRawPixelsImageRep()
{
    if (m_pixels != nullptr)
        ZVValueRelease(m_pixels);
}

bool ZVRawPixelsImageRep::Init(ZVDataRef p_pixels, uint32_t p_width, uint32_t p_height, uint32_t p_byte_order)
{
    // Shares the pixel data by retaining it. The pixels are converted only when frames are asked
    // for.
    m_pixels = ZVValueRetain(p_pixels);
    m_raw_width = p_width;
    m_raw_height = p_height;
    m_byte_order = p_byte_order;
    return true;
}

bool ZVRawPixelsImageRep::LoadHeader(uint32_t &r_width, uint32_t &r_height, uint32_t &r_frame_count)
{
    r_width = m_raw_width;
    r_height = m_raw_height;
    r_frame_count = 1;
    return true;
}

// Converts the given bytes to 0xAARRGGBB pixels. Too little data is filled up and extra data is
// ignored.
bool ZVRawPixelsImageRep::LoadFrames(ZVImageFrame *&r_frames, uint32_t &r_count)
{
    ZVImageFrame *t_frames = new (std::nothrow) ZVImageFrame[1];
    if (t_frames == nullptr)
        return false;
    if (!ZVImageBitmapCreate(m_raw_width, m_raw_height, t_frames[0].bitmap))
    {
        delete[] t_frames;
        return false;
    }
    ZVImageBitmap *t_bitmap = t_frames[0].bitmap;
    uint64_t t_total = uint64_t(m_raw_width) * m_raw_height;
    // Whole pixels only: 10 bytes for a 2 by 2 image give 2 pixels, and the other two get the
    // filler, black with alpha 1.
    uint64_t t_given = ZVDataGetLength(m_pixels) / 4;
    uint64_t t_read = t_given < t_total ? t_given : t_total;
    const uint8_t *t_bytes = ZVDataGetBytePtr(m_pixels);
    for (uint64_t i = 0; i < t_total; i++)
    {
        uint32_t t_pixel = 0x01000000u;
        if (i < t_read)
        {
            const uint8_t *b = t_bytes + 4 * i;
            uint32_t r = 0, g = 0, bl = 0, a = 0;
            // Each case names the channel of every byte in file order. For an unknown order all
            // channels stay 0 and the pixel is fully transparent.
            switch (m_byte_order)
            {
            case 0: bl = b[0], g = b[1], r = b[2], a = b[3]; break;
            case 1: r = b[0], g = b[1], bl = b[2], a = b[3]; break;
            case 2: a = b[0], bl = b[1], g = b[2], r = b[3]; break;
            case 3: a = b[0], r = b[1], g = b[2], bl = b[3]; break;
            default: break;
            }
            t_pixel = a << 24 | r << 16 | g << 8 | bl;
        }
        // The running index is split into row and column: at width 5, pixel 7 is row 1, column 2.
        // At width 0 the loop body never runs, so there is no division by zero.
        t_bitmap->Row(uint32_t(i / m_raw_width))[i % m_raw_width] = t_pixel;
    }
    ZVImageBitmapCheckTransparency(t_bitmap);
    t_frames[0].x_scale = t_frames[0].y_scale = 1.0f;
    r_frames = t_frames;
    r_count = 1;
    return true;
}

// ---- Makers.

template <typename T> static bool s_hand_out(T *p_rep, bool p_ok, ZVImageRep *&r_rep)
{
    if (p_rep == nullptr)
        return false;
    // This is the reference the caller receives. When Init failed it is dropped again, which
    // disposes of the object through its usual release, and r_rep is left untouched.
    p_rep->Retain();
    if (!p_ok)
    {
        p_rep->Release();
        return false;
    }
    r_rep = p_rep;
    return true;
}

bool ZVImageRepCreateWithData(const uint8_t *p_bytes, uint32_t p_length, ZVImageRep *&r_rep)
{
    // Data starting with these three bytes is a vector drawing; anything else is kept as encoded
    // bytes and examined only when a header or frames are needed. The length test keeps the
    // comparison inside the data.
    if (p_length >= 3 && std::memcmp(p_bytes, "QVD", 3) == 0)
    {
        ZVVectorImageRep *t_rep = new (std::nothrow) ZVVectorImageRep();
        return s_hand_out(t_rep, t_rep != nullptr && t_rep->Init(p_bytes, p_length), r_rep);
    }
    ZVEncodedImageRep *t_rep = new (std::nothrow) ZVEncodedImageRep();
    return s_hand_out(t_rep, t_rep != nullptr && t_rep->Init(p_bytes, p_length), r_rep);
}

// Chooses the class by the record's compression and copies what it needs, so the record stays the
// caller's. An unknown compression gives false.
bool ZVImageRepCreateWithCompressed(const ZVImageCompressedData *p_record, ZVImageRep *&r_rep)
{
    switch (p_record->compression)
    {
    case kZVImageCompressionRLE:
    {
        ZVResidentImageRep *t_rep = new (std::nothrow) ZVResidentImageRep();
        return s_hand_out(t_rep, t_rep != nullptr && t_rep->Init(p_record), r_rep);
    }
    case kZVImageCompressionGIF:
    case kZVImageCompressionJPEG:
    case kZVImageCompressionPNG:
    {
        ZVEncodedImageRep *t_rep = new (std::nothrow) ZVEncodedImageRep();
        return s_hand_out(t_rep, t_rep != nullptr && t_rep->Init(p_record->data, p_record->size), r_rep);
    }
    case kZVImageCompressionVector:
    {
        ZVVectorImageRep *t_rep = new (std::nothrow) ZVVectorImageRep();
        return s_hand_out(t_rep, t_rep != nullptr && t_rep->Init(p_record->data, p_record->size), r_rep);
    }
    default:
        return false;
    }
}

// Spares the copy for the encoded kinds only: their bytes move and x_record->data becomes null.
// Other kinds are copied as usual. The caller still frees the record itself in both cases.
bool ZVImageRepCreateWithCompressedTaking(ZVImageCompressedData *x_record, ZVImageRep *&r_rep)
{
    switch (x_record->compression)
    {
    case kZVImageCompressionGIF:
    case kZVImageCompressionJPEG:
    case kZVImageCompressionPNG:
    {
        ZVEncodedImageRep *t_rep = new (std::nothrow) ZVEncodedImageRep();
        // If the allocation failed nothing is taken, and the record keeps its data.
        if (t_rep != nullptr)
            t_rep->InitTaking(x_record->data, x_record->size);
        return s_hand_out(t_rep, t_rep != nullptr, r_rep);
    }
    default:
        return ZVImageRepCreateWithCompressed(x_record, r_rep);
    }
}

bool ZVImageRepCreateWithPixels(ZVDataRef p_pixels, uint32_t p_width, uint32_t p_height, uint32_t p_byte_order,
                                ZVImageRep *&r_rep)
{
    // Refused here, so that a bad size fails at creation and not at the first decode.
    if (!ZVImageBitmapSizeIsValid(p_width, p_height))
        return false;
    ZVRawPixelsImageRep *t_rep = new (std::nothrow) ZVRawPixelsImageRep();
    return s_hand_out(t_rep, t_rep != nullptr && t_rep->Init(p_pixels, p_width, p_height, p_byte_order), r_rep);
}

// Hands out one shared representation for a path while it is alive, so its decoded frames are
// shared too. The path is not opened here; a missing file shows up only when the header or frames
// are loaded.
bool ZVImageRepGetReferenced(ZVStringRef p_path, ZVImageRep *&r_rep)
{
    if (ZVCachedImageRep *t_found = ZVImageRepCache::Find(p_path))
    {
        // Find returns a plain pointer, so the caller's reference is added here.
        r_rep = t_found->Retain();
        return true;
    }
    ZVReferencedImageRep *t_rep = new (std::nothrow) ZVReferencedImageRep();
    return s_hand_out(t_rep, t_rep != nullptr && t_rep->Init(p_path, nullptr), r_rep);
}

// Falls back to 72 when there is no representation, when its metadata cannot be read or when it
// states no density. Asking can load the header.
double ZVImageRepGetDensity(ZVImageRep *p_rep)
{
    ZVImageMetadata t_metadata;
    if (p_rep != nullptr && p_rep->GetMetadata(t_metadata) && (t_metadata.flags & kZVImageMetadataHasDensity) != 0)
        return t_metadata.density;
    return 72.0;
}
