// Image representations: what an image control (and a canvas value) shows, shared and reference-counted,
// producing its frames on demand from a file, encoded bytes, a vector drawing, the engine's own stored
// compression or raw pixels. Decoded frames are kept in a process-wide cache with a byte budget and
// least-recently-used eviction; flushing keeps the header (size, frame count, metadata).
//
// The graphics library is not in this build, so decoded bitmaps are the cached form: a representation's
// frames stay after a bitmap lock is given back, count against the budget and go when it is flushed.
#pragma once

#include <cstdint>

#include "engine/media/image_bitmap.h"
#include "engine/media/image_compressed_data.h"
#include "engine/media/image_loader.h"
#include "foundation/value.h"

enum ZVImageRepKind : uint32_t
{
    kZVImageRepKindMutable = 1,
    kZVImageRepKindReferenced = 2,
    kZVImageRepKindEncoded = 3,
    kZVImageRepKindVector = 4,
    kZVImageRepKindResident = 5,
    kZVImageRepKindRawPixels = 6,
    kZVImageRepKindResampled = 8,
};

// The cache's byte budget.
constexpr uint64_t kZVImageRepCacheBudget = uint64_t(256) << 20;

class ZVImageRep
{
  public:
    ZVImageRep() = default;
    virtual ~ZVImageRep() = default;
    ZVImageRep(const ZVImageRep &) = delete;
    ZVImageRep &operator=(const ZVImageRep &) = delete;

    virtual ZVImageRepKind GetKind() const = 0;
    // 0, or the compression flag of the source's format.
    virtual uint32_t GetCompression() = 0;
    virtual bool GetFrameCount(uint32_t &r_count) = 0;
    virtual bool GetFrameDuration(uint32_t p_index, uint32_t &r_milliseconds) = 0;
    // The bitmap stays the representation's; valid until unlocked.
    virtual bool LockBitmapFrame(uint32_t p_index, float p_density, ZVImageBitmap *&r_bitmap) = 0;
    virtual void UnlockBitmapFrame(uint32_t p_index, ZVImageBitmap *p_bitmap) = 0;
    virtual bool GetGeometry(uint32_t &r_width, uint32_t &r_height) = 0;
    virtual bool GetMetadata(ZVImageMetadata &r_metadata) = 0;
    virtual bool IsBusy() { return false; }

    ZVImageRep *Retain()
    {
        m_references += 1;
        return this;
    }
    void Release()
    {
        if (--m_references == 0)
            delete this;
    }
    uint32_t GetReferenceCount() const { return m_references; }

  protected:
    ZVImageMetadata m_metadata;

  private:
    uint32_t m_references = 0;
};

// A representation in the global cache list, findable again by its search key.
class ZVCachedImageRep : public ZVImageRep
{
  public:
    ZVCachedImageRep();
    ~ZVCachedImageRep() override;

    virtual ZVStringRef GetSearchKey() const { return nullptr; }
    virtual uint64_t GetCachedByteSize() const = 0;
    virtual void FlushCache() = 0;
    // Moves the representation to the front (most recently used).
    void Touch();

  protected:
    // After frames were made: counts them and evicts others while over budget (this one pinned).
    void AccountFrames();
    uint32_t m_pin_count = 0;

  private:
    friend class ZVImageRepCache;
    ZVCachedImageRep *m_newer = nullptr;
    ZVCachedImageRep *m_older = nullptr;
};

// The header and decoded frames of a representation that decodes.
class ZVLoadableImageRep : public ZVCachedImageRep
{
  public:
    ~ZVLoadableImageRep() override;

    bool GetFrameCount(uint32_t &r_count) override;
    bool GetFrameDuration(uint32_t p_index, uint32_t &r_milliseconds) override;
    bool LockBitmapFrame(uint32_t p_index, float p_density, ZVImageBitmap *&r_bitmap) override;
    void UnlockBitmapFrame(uint32_t p_index, ZVImageBitmap *p_bitmap) override;
    bool GetGeometry(uint32_t &r_width, uint32_t &r_height) override;
    bool GetMetadata(ZVImageMetadata &r_metadata) override;
    uint64_t GetCachedByteSize() const override;
    void FlushCache() override;
    bool HasFrames() const { return m_frames != nullptr; }

  protected:
    virtual bool LoadHeader(uint32_t &r_width, uint32_t &r_height, uint32_t &r_frame_count) = 0;
    virtual bool LoadFrames(ZVImageFrame *&r_frames, uint32_t &r_count) = 0;
    bool EnsureHeader();
    bool EnsureFrames();

    bool m_header_loaded = false;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_frame_count = 0;
    ZVImageFrame *m_frames = nullptr;
    // Durations survive a flush; known once frames were decoded (or for a single frame).
    uint32_t *m_durations = nullptr;
    bool m_durations_known = false;
};

// Kinds 2 and 3: the frames come from a loader over the source bytes.
class ZVLoaderBackedImageRep : public ZVLoadableImageRep
{
  public:
    uint32_t GetCompression() override;

  protected:
    // The bytes of the source for the length of one operation (null when it cannot be had).
    virtual bool OpenSource(const uint8_t *&r_bytes, size_t &r_length) = 0;
    virtual void CloseSource() {}
    bool LoadHeader(uint32_t &r_width, uint32_t &r_height, uint32_t &r_frame_count) override;
    bool LoadFrames(ZVImageFrame *&r_frames, uint32_t &r_count) override;

    bool m_compression_known = false;
    uint32_t m_compression = 0;
};

// Kind 3: a private copy of encoded bytes.
class ZVEncodedImageRep : public ZVLoaderBackedImageRep
{
  public:
    ~ZVEncodedImageRep() override;
    bool Init(const uint8_t *p_bytes, uint32_t p_length);
    // Takes the block (from new[]), which is then null.
    void InitTaking(uint8_t *&x_bytes, uint32_t p_length);
    ZVImageRepKind GetKind() const override { return kZVImageRepKindEncoded; }
    const uint8_t *GetBytes() const { return m_bytes; }
    uint32_t GetLength() const { return m_length; }

  protected:
    bool OpenSource(const uint8_t *&r_bytes, size_t &r_length) override;

  private:
    uint8_t *m_bytes = nullptr;
    uint32_t m_length = 0;
};

// Kind 2: a file, read whole for each operation; keyed by its name.
class ZVReferencedImageRep : public ZVLoaderBackedImageRep
{
  public:
    ~ZVReferencedImageRep() override;
    // p_key null: the path itself.
    bool Init(ZVStringRef p_path, ZVStringRef p_key);
    ZVImageRepKind GetKind() const override { return kZVImageRepKindReferenced; }
    ZVStringRef GetSearchKey() const override { return m_key; }
    ZVStringRef GetPath() const { return m_path; }

  protected:
    bool OpenSource(const uint8_t *&r_bytes, size_t &r_length) override;
    void CloseSource() override;

  private:
    ZVStringRef m_path = nullptr;
    ZVStringRef m_key = nullptr;
    uint8_t *m_bytes = nullptr;
};

// Kind 4: a compiled vector drawing; its size from the header, never decoded to frames here.
class ZVVectorImageRep : public ZVLoadableImageRep
{
  public:
    ~ZVVectorImageRep() override;
    bool Init(const uint8_t *p_bytes, uint32_t p_length);
    ZVImageRepKind GetKind() const override { return kZVImageRepKindVector; }
    uint32_t GetCompression() override { return kZVImageCompressionVector; }
    const uint8_t *GetBytes() const { return m_bytes; }
    uint32_t GetLength() const { return m_length; }

  protected:
    bool LoadHeader(uint32_t &r_width, uint32_t &r_height, uint32_t &r_frame_count) override;
    bool LoadFrames(ZVImageFrame *&, uint32_t &) override { return false; }

  private:
    uint8_t *m_bytes = nullptr;
    uint32_t m_length = 0;
};

// Kind 5: a private copy of a record in the engine's own compression.
class ZVResidentImageRep : public ZVLoadableImageRep
{
  public:
    ~ZVResidentImageRep() override;
    bool Init(const ZVImageCompressedData *p_record);
    ZVImageRepKind GetKind() const override { return kZVImageRepKindResident; }
    uint32_t GetCompression() override { return 0; }
    const ZVImageCompressedData *GetRecord() const { return m_record; }

  protected:
    bool LoadHeader(uint32_t &r_width, uint32_t &r_height, uint32_t &r_frame_count) override;
    bool LoadFrames(ZVImageFrame *&r_frames, uint32_t &r_count) override;

  private:
    ZVImageCompressedData *m_record = nullptr;
};

// Kind 6: packed 32-bit pixels in one of four byte orders.
class ZVRawPixelsImageRep : public ZVLoadableImageRep
{
  public:
    ~ZVRawPixelsImageRep() override;
    bool Init(ZVDataRef p_pixels, uint32_t p_width, uint32_t p_height, uint32_t p_byte_order);
    ZVImageRepKind GetKind() const override { return kZVImageRepKindRawPixels; }
    uint32_t GetCompression() override { return 0; }

  protected:
    bool LoadHeader(uint32_t &r_width, uint32_t &r_height, uint32_t &r_frame_count) override;
    bool LoadFrames(ZVImageFrame *&r_frames, uint32_t &r_count) override;

  private:
    ZVDataRef m_pixels = nullptr;
    uint32_t m_raw_width = 0;
    uint32_t m_raw_height = 0;
    uint32_t m_byte_order = 0;
};

// Kind 8: another representation resampled to a fixed size and optionally mirrored; what an image at
// resize quality best draws 1:1. Each frame is resampled at quality best (the cubic spline) from the
// source frame locked at the density the target needs.
class ZVResampledImageRep : public ZVLoadableImageRep
{
  public:
    ~ZVResampledImageRep() override;
    bool Init(uint32_t p_width, uint32_t p_height, bool p_flip_horizontal, bool p_flip_vertical, ZVImageRep *p_source);
    ZVImageRepKind GetKind() const override { return kZVImageRepKindResampled; }
    uint32_t GetCompression() override { return m_source->GetCompression(); }
    // Whether it was made from exactly these values (the source by identity).
    bool Matches(uint32_t p_width, uint32_t p_height, bool p_flip_horizontal, bool p_flip_vertical,
                 const ZVImageRep *p_source) const
    {
        return p_width == m_target_width && p_height == m_target_height && p_flip_horizontal == m_flip_horizontal &&
               p_flip_vertical == m_flip_vertical && p_source == m_source;
    }

  protected:
    bool LoadHeader(uint32_t &r_width, uint32_t &r_height, uint32_t &r_frame_count) override;
    bool LoadFrames(ZVImageFrame *&r_frames, uint32_t &r_count) override;

  private:
    uint32_t m_target_width = 0;
    uint32_t m_target_height = 0;
    bool m_flip_horizontal = false;
    bool m_flip_vertical = false;
    ZVImageRep *m_source = nullptr;
};

// Makers: each hands out one reference. Data beginning with "QVD" gives a vector representation.
bool ZVImageRepCreateWithData(const uint8_t *p_bytes, uint32_t p_length, ZVImageRep *&r_rep);
bool ZVImageRepCreateWithCompressed(const ZVImageCompressedData *p_record, ZVImageRep *&r_rep);
// The same, an encoded file's bytes taken from the record (its data is then null) rather than copied.
bool ZVImageRepCreateWithCompressedTaking(ZVImageCompressedData *x_record, ZVImageRep *&r_rep);
bool ZVImageRepCreateWithPixels(ZVDataRef p_pixels, uint32_t p_width, uint32_t p_height, uint32_t p_byte_order,
                                ZVImageRep *&r_rep);
bool ZVImageRepCreateResampled(uint32_t p_width, uint32_t p_height, bool p_flip_horizontal, bool p_flip_vertical,
                               ZVImageRep *p_source, ZVImageRep *&r_rep);
// The cached representation of the key (retained), else a new referenced one for the path.
bool ZVImageRepGetReferenced(ZVStringRef p_path, ZVImageRep *&r_rep);
// The density of the metadata, 72 when none is known.
double ZVImageRepGetDensity(ZVImageRep *p_rep);

// ---- The cache.

class ZVImageRepCache
{
  public:
    static ZVCachedImageRep *Find(ZVStringRef p_key);
    static uint64_t GetTotal();
    static void SetBudget(uint64_t p_budget);
    static uint64_t GetBudget();
    static void FlushAll();

  private:
    friend class ZVCachedImageRep;
    friend class ZVLoadableImageRep;
    static void Insert(ZVCachedImageRep *p_rep);
    static void Remove(ZVCachedImageRep *p_rep);
    static void Evict();
    static ZVCachedImageRep *s_newest;
    static ZVCachedImageRep *s_oldest;
    static uint64_t s_total;
    static uint64_t s_budget;
};

// ---- File references and density variants (image_rep_file.cpp).

// Splits a path into base, extension (with its point) and a known density suffix ("@2x" ...).
bool ZVImageParseDensityPath(ZVStringRef p_path, ZVStringRef &r_base, ZVStringRef &r_extension, bool &r_has_suffix,
                             double &r_density);
bool ZVImageRepGetForPath(ZVStringRef p_path, ZVImageRep *&r_rep);
// True with a null rep when no file of the variant exists.
bool ZVImageRepGetForDensity(ZVStringRef p_base, ZVStringRef p_extension, double p_density, ZVImageRep *&r_rep);
bool ZVImageRepGetForFile(ZVStringRef p_path, class ZVObject *p_stack, ZVImageRep *&r_rep);
// "file:" and "binfile:" removed; URLs; relative paths against the stack's folder and the current one.
bool ZVImageRepGetForFileReference(ZVStringRef p_name, class ZVObject *p_stack, ZVImageRep *&r_rep);
