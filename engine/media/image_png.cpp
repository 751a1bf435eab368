// The PNG decoder and encoder over libpng. Any library error returns to the recovery point of the running
// stage (setjmp), which then fails; libpng's default handlers print its own texts.
#include <png.h>

#include <cmath>
#include <cstring>
#include <new>

#include "engine/media/image_codecs.h"
#include "engine/media/image_color_space.h"

namespace
{
// A cursor over bytes that it borrows, so the buffer must outlive the reader. ReadCallback relies
// on position staying at or below length: its subtraction then cannot wrap around.
struct MemoryReader
{
    const uint8_t *bytes;
    size_t length;
    size_t position;
};

// libpng asks for exact counts, so a short read is an error and not a partial copy. With length
// 100 and position 96, a request for 8 bytes finds 4 left and jumps to the setjmp of the running
// stage.
void ReadCallback(png_structp p_png, png_bytep r_bytes, png_size_t p_count)
{
    MemoryReader *t_reader = static_cast<MemoryReader *>(png_get_io_ptr(p_png));
    if (t_reader->length - t_reader->position < p_count)
        png_error(p_png, "pnglib read error");
    std::memcpy(r_bytes, t_reader->bytes + t_reader->position, p_count);
    t_reader->position += p_count;
}

void WriteCallback(png_structp p_png, png_bytep p_bytes, png_size_t p_count)
{
    std::vector<uint8_t> *t_output = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(p_png));
    // insert can throw when memory runs out, and a C++ exception must not unwind through libpng's
    // C frames. It becomes a libpng error instead, which makes WritePNG return false.
    try
    {
        t_output->insert(t_output->end(), p_bytes, p_bytes + p_count);
    }
    catch (...)
    {
        png_error(p_png, "pnglib write error");
    }
}

// A vector has nothing to flush, but the function must exist: given a null flush callback, libpng
// installs its default one, which treats the io pointer as a FILE.
void FlushCallback(png_structp) {}

class PNGImageLoader : public ZVImageLoader
{
  public:
    PNGImageLoader(const uint8_t *p_bytes, size_t p_length)
        : ZVImageLoader(p_bytes, p_length), m_reader{p_bytes, p_length, 0}
    {
    }
    // Cleans up after every exit of the two load stages. If LoadHeader stopped early, the info
    // pointers may still be null, which libpng accepts. m_transform is non-null here only when an
    // error jumped out of LoadFrames between creating the transform and releasing it.
    ~PNGImageLoader() override
    {
        if (m_png != nullptr)
            png_destroy_read_struct(&m_png, &m_info, &m_end_info);
        ZVImageReleaseColorTransform(m_transform);
    }
    ZVImageFormat GetFormat() const override { return kZVImageFormatPNG; }

  protected:
    // Must succeed before LoadFrames runs, which continues on the same m_png and reads m_depth and
    // m_color_type. On failure the structs stay in the members for the destructor.
    bool LoadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y,
                    uint32_t &r_frame_count, ZVImageMetadata &r_metadata) override
    {
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (m_png == nullptr)
            return false;
        m_info = png_create_info_struct(m_png);
        m_end_info = png_create_info_struct(m_png);
        if (m_info == nullptr || m_end_info == nullptr)
            return false;
        // This recovery point is valid only while LoadHeader is active, hence the separate setjmp
        // in LoadFrames. It has to precede the first read, since a broken signature or chunk jumps
        // here.
        if (setjmp(png_jmpbuf(m_png)))
            return false;
        png_set_read_fn(m_png, &m_reader, ReadCallback);
        png_read_info(m_png, m_info);
        png_uint_32 t_width, t_height;
        int t_depth, t_color_type, t_interlace;
        png_get_IHDR(m_png, m_info, &t_width, &t_height, &t_depth, &t_color_type, &t_interlace, nullptr, nullptr);
        if (!ZVImageBitmapSizeIsValid(t_width, t_height))
            return false;
        m_depth = t_depth;
        m_color_type = t_color_type;
        png_uint_32 t_x_ppu, t_y_ppu;
        int t_unit;
        // A pHYs chunk without the metre unit gives just an aspect ratio, so it sets no density.
        // Pixels per metre become rounded pixels per inch: 2835 * 0.0254 = 72.009, plus 0.5 and
        // floored gives 72.
        if (png_get_pHYs(m_png, m_info, &t_x_ppu, &t_y_ppu, &t_unit) != 0 && t_unit == PNG_RESOLUTION_METER)
        {
            r_metadata.flags |= kZVImageMetadataHasDensity;
            r_metadata.density = std::floor(t_x_ppu * 0.0254 + 0.5);
        }
        r_width = t_width;
        r_height = t_height;
        r_hot_x = r_hot_y = 0;
        r_frame_count = 1;
        return true;
    }

    // Asks libpng to turn every colour type into four bytes per pixel, reads the rows straight
    // into the bitmap, then applies the colour transform. r_frames and r_count are set only on
    // success, when the caller takes over the frame array and its bitmap.
    bool LoadFrames(ZVImageFrame *&r_frames, uint32_t &r_count) override
    {
        ZVImageBitmap *t_bitmap = nullptr;
        ZVImageFrame *t_frames = new (std::nothrow) ZVImageFrame[1];
        if (t_frames == nullptr || !ZVImageBitmapCreate(m_width, m_height, t_bitmap))
        {
            delete[] t_frames;
            return false;
        }
        // Everything that can longjmp sees only these, which live outside the jumping frame.
        m_bitmap = t_bitmap;
        // t_frames is not assigned after this point, so its value is still defined when an error
        // jumps back here.
        if (setjmp(png_jmpbuf(m_png)))
        {
            ZVImageBitmapDestroy(m_bitmap);
            m_bitmap = nullptr;
            delete[] t_frames;
            return false;
        }
        // Gives 7 passes for an interlaced file and 1 otherwise. Like the other png_set calls
        // below, it must come before png_read_update_info, which fixes the output row layout.
        int t_passes = png_set_interlace_handling(m_png);
        if (m_color_type == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(m_png);
        if (m_color_type == PNG_COLOR_TYPE_GRAY || m_color_type == PNG_COLOR_TYPE_GRAY_ALPHA)
        {
            if (m_depth < 8)
                png_set_expand_gray_1_2_4_to_8(m_png);
            png_set_gray_to_rgb(m_png);
        }
        bool t_trns = png_get_valid(m_png, m_info, PNG_INFO_tRNS) != 0;
        if (t_trns)
        {
            png_set_tRNS_to_alpha(m_png);
            m_bitmap->has_mask = true;
        }
        // The fourth byte comes from exactly one source: the file's alpha channel, the tRNS chunk
        // expanded above, or a filler of 0xFF that makes the pixel opaque.
        if ((m_color_type & PNG_COLOR_MASK_ALPHA) != 0)
            m_bitmap->has_mask = m_bitmap->has_alpha = true;
        else if (!t_trns)
            png_set_filler(m_png, 0xFF, PNG_FILLER_AFTER);
        if (m_depth == 16)
            png_set_strip_16(m_png);
        // Stores blue first, so a little-endian 32-bit read gives alpha in the top byte, then red,
        // green and blue. ZVImageExportPNG tests alpha with the same layout.
        png_set_bgr(m_png);
        // The file's colour space, as the screen converts it to sRGB; without a transform, libpng's own gamma
        // correction for a 2.2 display.
        m_transform = CreateColorTransform();
        if (m_transform == nullptr)
        {
            double t_gamma;
            // For a file without gAMA, 0.45 * 2.2 = 0.99, close enough to 1 that the samples stay
            // practically as they are.
            if (png_get_gAMA(m_png, m_info, &t_gamma) == 0)
                t_gamma = 0.45;
            png_set_gamma(m_png, 2.2, t_gamma);
        }
        png_read_update_info(m_png, m_info);
        // png_read_row writes this many bytes into a bitmap row without knowing its size. A width
        // of 100 must give 400; any other count would overrun the row or leave it partly unfilled,
        // so it is raised as an error and cleaned up above.
        if (png_get_rowbytes(m_png, m_info) != size_t(m_width) * 4)
            png_error(m_png, "pnglib read error");
        // Each interlace pass adds its pixels to what earlier passes left in the row, so all
        // passes must go over the same bitmap rows.
        for (int t_pass = 0; t_pass < t_passes; t_pass++)
            for (uint32_t y = 0; y < m_height; y++)
                png_read_row(m_png, reinterpret_cast<png_bytep>(m_bitmap->Row(y)), nullptr);
        // Reads the chunks after the pixels too, so data cut off before the end chunk fails the
        // load although the rows are complete.
        png_read_end(m_png, m_end_info);
        if (m_transform != nullptr)
        {
            ZVImageApplyColorTransform(m_bitmap, m_transform);
            ZVImageReleaseColorTransform(m_transform);
            // Cleared so that the destructor does not release the transform a second time.
            m_transform = nullptr;
        }
        t_frames[0].bitmap = m_bitmap;
        m_bitmap = nullptr;
        r_frames = t_frames;
        r_count = 1;
        return true;
    }

  private:
    // The first of the file's iCCP, sRGB and cHRM with gAMA chunks for which the screen makes a transform.
    void *CreateColorTransform()
    {
        ZVColorSpaceInfo t_space = {};
        png_charp t_name = nullptr;
        png_bytep t_profile = nullptr;
        png_uint_32 t_length = 0;
        int t_compression = 0;
        // The name and profile pointers belong to libpng's info struct and are not freed here. A
        // profile that yields no transform falls through to the sRGB and calibrated cases.
        if (png_get_iCCP(m_png, m_info, &t_name, &t_compression, &t_profile, &t_length) != 0 && t_length != 0)
        {
            t_space.kind = kZVGColorSpaceICCProfile;
            t_space.profile = t_profile;
            t_space.profile_size = t_length;
            // Samples are RGB by now (grey expanded): a CMYK profile cannot describe them.
            if (ZVImageProfileColorSpace(t_profile, t_length) != kZVImageProfileCMYK)
                if (void *t_transform = ZVImageCreateColorTransform(t_space))
                    return t_transform;
        }
        int t_intent = 0;
        if (png_get_sRGB(m_png, m_info, &t_intent) != 0)
        {
            t_space = {};
            t_space.kind = kZVGColorSpaceSRGB;
            t_space.intent = uint32_t(t_intent);
            if (void *t_transform = ZVImageCreateColorTransform(t_space))
                return t_transform;
        }
        double t_gamma = 0;
        ZVColorSpaceInfo t_calibrated = {};
        double *c = t_calibrated.chromaticities;
        // libpng fills the array as x, y pairs in the order white, red, green, blue.
        // Chromaticities without a gamma do not describe the space, so both chunks are required;
        // otherwise LoadFrames uses its gamma fallback.
        if (png_get_cHRM(m_png, m_info, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]) != 0 &&
            png_get_gAMA(m_png, m_info, &t_gamma) != 0)
        {
            t_calibrated.kind = kZVGColorSpaceCalibratedRGB;
            t_calibrated.gamma = t_gamma;
            return ZVImageCreateColorTransform(t_calibrated);
        }
        return nullptr;
    }

    MemoryReader m_reader;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    png_infop m_end_info = nullptr;
    int m_depth = 0;
    int m_color_type = 0;
    ZVImageBitmap *m_bitmap = nullptr;
    void *m_transform = nullptr;
};

// The common write: header fields set by the caller's callback, then rows.
struct PNGWriteJob
{
    uint32_t width;
    uint32_t height;
    int color_type;
    // Exactly one of indexed and bitmap is set: indexed goes with the palette colour type, bitmap
    // with RGB or RGBA. The job owns none of its pointers.
    const ZVImageIndexedBitmap *indexed;
    const ZVImageBitmap *bitmap;
    const ZVImageMetadata *metadata;
};

// Appends to r_output without clearing it, and a failure part way leaves the bytes written so far.
bool WritePNG(const PNGWriteJob &p_job, std::vector<uint8_t> &r_output)
{
    png_structp t_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (t_png == nullptr)
        return false;
    png_infop t_info = png_create_info_struct(t_png);
    if (t_info == nullptr || setjmp(png_jmpbuf(t_png)))
    {
        png_destroy_write_struct(&t_png, &t_info);
        return false;
    }
    png_set_write_fn(t_png, &r_output, WriteCallback, FlushCallback);
    png_set_IHDR(t_png, t_info, p_job.width, p_job.height, 8, p_job.color_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color t_palette[256];
    png_byte t_alphas[256];
    if (p_job.indexed != nullptr)
    {
        const ZVImageIndexedBitmap *t_indexed = p_job.indexed;
        for (uint32_t i = 0; i < t_indexed->palette_count; i++)
        {
            // Palette components are 16 bits wide and PNG takes 8, so the high byte is kept:
            // 0x80FF becomes 0x80.
            t_palette[i].red = png_byte(t_indexed->palette[i].red >> 8);
            t_palette[i].green = png_byte(t_indexed->palette[i].green >> 8);
            t_palette[i].blue = png_byte(t_indexed->palette[i].blue >> 8);
            t_alphas[i] = i == t_indexed->transparent_index ? 0 : 255;
        }
        // A palette PNG needs at least one entry even for an empty image.
        int t_count = t_indexed->palette_count != 0 ? int(t_indexed->palette_count) : 1;
        if (t_indexed->palette_count == 0)
            t_palette[0] = png_color{0, 0, 0};
        png_set_PLTE(t_png, t_info, t_palette, t_count);
        if (ZVImageIndexedBitmapHasTransparentIndex(t_indexed))
            png_set_tRNS(t_png, t_info, t_alphas, int(t_indexed->palette_count), nullptr);
    }
    png_set_gAMA(t_png, t_info, 1.0 / 2.2);
    if (p_job.metadata != nullptr && (p_job.metadata->flags & kZVImageMetadataHasDensity) != 0 &&
        p_job.metadata->density > 0)
    {
        // The cast truncates, yet LoadHeader's rounding restores the value: 72 / 0.0254 = 2834.6
        // is stored as 2834, and 2834 * 0.0254 = 71.98 reads back as 72.
        png_uint_32 t_ppm = png_uint_32(p_job.metadata->density / 0.0254);
        png_set_pHYs(t_png, t_info, t_ppm, t_ppm, PNG_RESOLUTION_METER);
    }
    png_write_info(t_png, t_info);
    if (p_job.indexed == nullptr)
    {
        // These describe the rows and not the header, so they follow png_write_info. Bitmap pixels
        // have four bytes; for plain RGB the filler setting makes libpng drop the fourth.
        png_set_bgr(t_png);
        if (p_job.color_type == PNG_COLOR_TYPE_RGB)
            png_set_filler(t_png, 0, PNG_FILLER_AFTER);
    }
    for (uint32_t y = 0; y < p_job.height; y++)
    {
        png_bytep t_row = p_job.indexed != nullptr
                              ? p_job.indexed->indices + size_t(y) * p_job.indexed->stride
                              : reinterpret_cast<png_bytep>(p_job.bitmap->Row(y));
        png_write_row(t_png, t_row);
    }
    png_write_end(t_png, t_info);
    png_destroy_write_struct(&t_png, &t_info);
    return true;
}
} // namespace

ZVImageLoader *ZVPNGImageLoaderCreate(const uint8_t *p_bytes, size_t p_length)
{
    return new (std::nothrow) PNGImageLoader(p_bytes, p_length);
}

bool ZVImageWritePalettePNG(const ZVImageIndexedBitmap *p_indexed, const ZVImageMetadata *p_metadata,
                            std::vector<uint8_t> &r_output)
{
    if (p_indexed->width == 0 || p_indexed->height == 0)
        return false;
    return WritePNG(PNGWriteJob{p_indexed->width, p_indexed->height, PNG_COLOR_TYPE_PALETTE, p_indexed, nullptr,
                                p_metadata},
                    r_output);
}

// Prefers a palette PNG when the bitmap converts to an indexed one, and then that write's result
// is final. Otherwise it writes RGB, or RGBA if a pixel is not fully opaque.
bool ZVImageExportPNG(const ZVImageBitmap *p_bitmap, const ZVImageMetadata *p_metadata, std::vector<uint8_t> &r_output)
{
    if (p_bitmap->width == 0 || p_bitmap->height == 0)
        return false;
    ZVImageIndexedBitmap *t_indexed = nullptr;
    if (ZVImageBitmapConvertToIndexed(p_bitmap, false, t_indexed))
    {
        bool t_ok = ZVImageWritePalettePNG(t_indexed, p_metadata, r_output);
        ZVImageIndexedBitmapDestroy(t_indexed);
        return t_ok;
    }
    // The pixels decide, not the flags: a stale flag must not drop an alpha channel.
    bool t_mask = false;
    // Both loops stop at the first pixel whose alpha is not 255; a fully opaque bitmap is scanned
    // to the end.
    for (uint32_t y = 0; y < p_bitmap->height && !t_mask; y++)
        for (uint32_t x = 0; x < p_bitmap->width && !t_mask; x++)
            t_mask = (p_bitmap->Row(y)[x] >> 24) != 255;
    int t_type = t_mask ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    return WritePNG(PNGWriteJob{p_bitmap->width, p_bitmap->height, t_type, nullptr, p_bitmap, p_metadata}, r_output);
}
