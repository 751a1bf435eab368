// The JPEG decoder (RGB and CMYK, JFIF density, EXIF orientation, an embedded colour profile) and encoder,
// over libjpeg's IJG interface. A library error exits to the recovery point of the running stage (longjmp),
// which fails.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include "engine/media/image_codecs.h"
#include "engine/media/image_color_space.h"

namespace
{
// The base has to stay the first member, as ErrorExit turns the library's pointer to it back into
// the whole struct.
struct ErrorManager
{
    jpeg_error_mgr base;
    jmp_buf recovery;
};

// The library requires that this does not return. The jump lands in the function that last called
// setjmp on this object, which must still be running.
void ErrorExit(j_common_ptr p_info)
{
    longjmp(reinterpret_cast<ErrorManager *>(p_info->err)->recovery, 1);
}

// A progressive file may repeat a scan without end, and every scan costs a pass over the whole image: past
// this many scans the frame stage fails, the limit that libjpeg's own tools and fuzzers use.
constexpr int kMaxScans = 500;

// Called by the library as it reads; the scan number counts the start-of-scan markers read so far.
void MonitorProgress(j_common_ptr p_info)
{
    // Scan 500 still passes and scan 501 ends the decoding. Leaving through ErrorExit gives it the
    // same clean-up as an error of the library.
    if (p_info->is_decompressor && reinterpret_cast<j_decompress_ptr>(p_info)->input_scan_number > kMaxScans)
        ErrorExit(p_info);
}

// The end-of-image marker given to the library when the data runs dry, so that a truncated file ends early
// instead of reading past its buffer.
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

// The base comes first for the same cast as in ErrorManager. The flag tells whether the data has
// been handed over, which happens once and in one piece.
struct SourceManager
{
    jpeg_source_mgr base;
    const uint8_t *bytes;
    size_t length;
    bool given;
};

void InitSource(j_decompress_ptr) {}

// The first call hands over the whole data, and each later call the end marker again. Empty data
// goes straight to the marker. The answer is TRUE in every case, since FALSE would make the
// library suspend and wait for more input.
boolean FillInput(j_decompress_ptr p_info)
{
    SourceManager *t_source = reinterpret_cast<SourceManager *>(p_info->src);
    if (!t_source->given)
    {
        t_source->given = true;
        if (t_source->length != 0)
        {
            t_source->base.next_input_byte = t_source->bytes;
            t_source->base.bytes_in_buffer = t_source->length;
            return TRUE;
        }
    }
    t_source->base.next_input_byte = kEndOfImage;
    t_source->base.bytes_in_buffer = 2;
    return TRUE;
}

void SkipInput(j_decompress_ptr p_info, long p_count)
{
    if (p_count <= 0)
        return;
    SourceManager *t_source = reinterpret_cast<SourceManager *>(p_info->src);
    // A skip may come before anything was read; the data must be in the buffer before the count
    // can be compared with it.
    if (!t_source->given && t_source->base.bytes_in_buffer == 0)
        FillInput(p_info);
    if (size_t(p_count) <= t_source->base.bytes_in_buffer)
    {
        t_source->base.next_input_byte += p_count;
        t_source->base.bytes_in_buffer -= size_t(p_count);
        return;
    }
    // Past the end of the data (the whole of it is one buffer): only the end-of-image marker is left.
    t_source->given = true;
    // With the flag set, FillInput supplies the marker. A skip of 50 with 10 bytes left thus ends
    // the image and does not move the pointer beyond the data.
    t_source->base.bytes_in_buffer = 0;
    FillInput(p_info);
}

void TermSource(j_decompress_ptr) {}

// Returns the orientation as stored, without checking its range, or 0 when there is none or the
// block is malformed. Offsets inside the block count from the byte order mark, not from the start
// of the marker.
uint32_t ReadExifOrientation(j_decompress_ptr p_info)
{
    for (jpeg_saved_marker_ptr t_marker = p_info->marker_list; t_marker != nullptr; t_marker = t_marker->next)
    {
        if (t_marker->marker != JPEG_APP0 + 1)
            continue;
        // Only the first APP1 counts.
        const uint8_t *d = t_marker->data;
        uint32_t n = t_marker->data_length;
        // Fourteen bytes are the 6 of the identifier and the 8 of the header after it, so the
        // fixed reads up to t_u32(4) stay inside the data.
        if (n < 14 || std::memcmp(d, "Exif\0\0", 6) != 0)
            return 0;
        const uint8_t *t = d + 6;
        uint32_t t_length = n - 6;
        bool t_little;
        if (t[0] == 'I' && t[1] == 'I')
            t_little = true;
        else if (t[0] == 'M' && t[1] == 'M')
            t_little = false;
        else
            return 0;
        // Neither reader checks its offset; the tests on t_ifd and t_count have to come before
        // they are used on the directory.
        auto t_u16 = [t, t_little](uint32_t p_at) {
            return t_little ? uint32_t(t[p_at] | t[p_at + 1] << 8) : uint32_t(t[p_at] << 8 | t[p_at + 1]);
        };
        auto t_u32 = [t, t_little](uint32_t p_at) {
            return t_little ? uint32_t(t[p_at]) | uint32_t(t[p_at + 1]) << 8 | uint32_t(t[p_at + 2]) << 16 |
                                  uint32_t(t[p_at + 3]) << 24
                            : uint32_t(t[p_at]) << 24 | uint32_t(t[p_at + 1]) << 16 | uint32_t(t[p_at + 2]) << 8 |
                                  uint32_t(t[p_at + 3]);
        };
        if (t_u16(2) != 42)
            return 0;
        uint32_t t_ifd = t_u32(4);
        if (t_ifd > t_length || t_length - t_ifd < 2)
            return 0;
        uint32_t t_count = t_u16(t_ifd);
        // Dividing the space avoids a product that might overflow. With 34 bytes and the directory
        // at 8, (34 - 8 - 2) / 12 leaves room for 2 entries, so a count of 3 is refused.
        if ((t_length - t_ifd - 2) / 12 < t_count)
            return 0;
        for (uint32_t i = 0; i < t_count; i++)
        {
            uint32_t t_entry = t_ifd + 2 + 12 * i;
            // An entry has 12 bytes: tag, type, count and, at offset 8, the value. A 16-bit value
            // sits in the first two bytes of that field in both byte orders.
            if (t_u16(t_entry) == 274)
                return t_u16(t_entry + 8);
        }
        return 0;
    }
    return 0;
}

// Both stages share one decompressor: LoadHeader leaves it just after the header, and LoadFrames
// goes on from there. What a stage holds when an error jumps out is mostly kept in members, where
// the recovery code or the destructor can reach it.
class JPEGImageLoader : public ZVImageLoader
{
  public:
    JPEGImageLoader(const uint8_t *p_bytes, size_t p_length) : ZVImageLoader(p_bytes, p_length)
    {
        m_source.bytes = p_bytes;
        m_source.length = p_length;
    }
    ~JPEGImageLoader() override
    {
        // Without this flag a loader whose header was never read would pass an uninitialised
        // decompressor to the library.
        if (m_created)
            jpeg_destroy_decompress(&m_info);
        ZVImageBitmapDestroy(m_bitmap);
        ZVImageReleaseColorTransform(m_transform);
    }
    ZVImageFormat GetFormat() const override { return kZVImageFormatJPEG; }

  protected:
    bool LoadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y,
                    uint32_t &r_frame_count, ZVImageMetadata &r_metadata) override
    {
        // The error handler and the recovery point must be in place before the decompressor is
        // created, because creating it can already report an error.
        m_info.err = jpeg_std_error(&m_error.base);
        m_error.base.error_exit = ErrorExit;
        if (setjmp(m_error.recovery))
            return false;
        jpeg_create_decompress(&m_info);
        m_created = true;
        m_source.base.init_source = InitSource;
        m_source.base.fill_input_buffer = FillInput;
        m_source.base.skip_input_data = SkipInput;
        m_source.base.resync_to_restart = jpeg_resync_to_restart;
        m_source.base.term_source = TermSource;
        // An empty buffer makes the library call FillInput at its first read.
        m_source.base.bytes_in_buffer = 0;
        m_source.base.next_input_byte = nullptr;
        m_info.src = &m_source.base;
        m_progress.progress_monitor = MonitorProgress;
        m_info.progress = &m_progress;
        // Markers are dropped unless saving them is requested before the header is read. The limit
        // of 0xFFFF is above the longest marker, so none is cut short.
        jpeg_save_markers(&m_info, JPEG_APP0 + 1, 0xFFFF);
        jpeg_save_markers(&m_info, JPEG_APP0 + 2, 0xFFFF);
        jpeg_read_header(&m_info, TRUE);
        // The library turns YCCK into CMYK but goes no further; the step to RGB is done in
        // LoadFrames. All other files, grey ones included, come out as RGB.
        if (m_info.jpeg_color_space == JCS_CMYK || m_info.jpeg_color_space == JCS_YCCK)
            m_info.out_color_space = JCS_CMYK;
        else
            m_info.out_color_space = JCS_RGB;
        // This gives the output size without starting the decoder, so an oversized image is
        // refused before its memory is asked for.
        jpeg_calc_output_dimensions(&m_info);
        if (!ZVImageBitmapSizeIsValid(m_info.output_width, m_info.output_height))
            return false;
        // Unit 0 gives only the shape of a pixel, not a density. Unit 1 is dots per inch and is
        // taken as it is; otherwise the value is per centimetre: 118 × 2.54 + 0.5 is cut to 300.
        if (m_info.saw_JFIF_marker && m_info.density_unit != 0)
        {
            r_metadata.flags |= kZVImageMetadataHasDensity;
            r_metadata.density = m_info.density_unit == 1 ? double(m_info.X_density)
                                                          : double(uint32_t(m_info.X_density * 2.54 + 0.5));
        }
        m_orientation = ReadExifOrientation(&m_info);
        std::vector<ZVJPEGMarkerData> t_app2;
        for (jpeg_saved_marker_ptr t_marker = m_info.marker_list; t_marker != nullptr; t_marker = t_marker->next)
            if (t_marker->marker == JPEG_APP0 + 2)
                t_app2.push_back({t_marker->data, t_marker->data_length});
        // A profile that cannot be put together counts as none, and the image still loads.
        if (!ZVImageAssembleJPEGProfile(t_app2, m_profile))
            m_profile.clear();
        // Orientations 5 to 8 exchange rows and columns, so the reported size is exchanged too:
        // 4000 × 3000 with orientation 6 is reported as 3000 × 4000. The range must match the
        // transposing cases in Orient.
        bool t_swap = m_orientation >= 5 && m_orientation <= 8;
        r_width = t_swap ? m_info.output_height : m_info.output_width;
        r_height = t_swap ? m_info.output_width : m_info.output_height;
        r_hot_x = r_hot_y = 0;
        r_frame_count = 1;
        return true;
    }

    bool LoadFrames(ZVImageFrame *&r_frames, uint32_t &r_count) override
    {
        ZVImageFrame *t_frames = new (std::nothrow) ZVImageFrame[1];
        if (t_frames == nullptr)
            return false;
        // The recovery point is set anew, because the one from LoadHeader died when that function
        // returned. The array is allocated before this line and its pointer does not change
        // afterwards, so it can still be deleted after a jump.
        if (setjmp(m_error.recovery))
        {
            delete[] t_frames;
            ZVImageBitmapDestroy(m_bitmap);
            m_bitmap = nullptr;
            return false;
        }
        jpeg_start_decompress(&m_info);
        // Failures of the engine's own calls take the same jump as library errors, so the clean-up
        // is written once.
        if (!ZVImageBitmapCreate(m_info.output_width, m_info.output_height, m_bitmap))
            longjmp(m_error.recovery, 1);
        m_row.assign(size_t(m_info.output_width) * m_info.output_components, 0);
        bool t_cmyk = m_info.out_color_space == JCS_CMYK;
        // Files with the Adobe marker store CMYK inverted, with 255 for no ink; the loop below
        // turns it round so that 0 means no ink.
        bool t_inverted = t_cmyk && m_info.saw_Adobe_marker;
        // A profile of the samples' own kind (CMYK for CMYK samples, else RGB or grey) is converted by the
        // screen; CMYK samples then stay words of cyan (low byte), magenta, yellow and black until it has.
        bool t_cmyk_profile = ZVImageProfileColorSpace(m_profile.data(), m_profile.size()) == kZVImageProfileCMYK;
        if (!m_profile.empty() && t_cmyk_profile == t_cmyk)
        {
            ZVColorSpaceInfo t_space = {};
            t_space.kind = kZVGColorSpaceICCProfile;
            t_space.profile = m_profile.data();
            t_space.profile_size = m_profile.size();
            m_transform = ZVImageCreateColorTransform(t_space);
        }
        while (m_info.output_scanline < m_info.output_height)
        {
            // The row number is read before the call, as reading a row advances output_scanline.
            uint32_t y = m_info.output_scanline;
            JSAMPROW t_rows[1] = {m_row.data()};
            if (jpeg_read_scanlines(&m_info, t_rows, 1) != 1)
                longjmp(m_error.recovery, 1);
            uint32_t *t_out = m_bitmap->Row(y);
            const uint8_t *s = m_row.data();
            for (uint32_t x = 0; x < m_info.output_width; x++)
            {
                if (!t_cmyk)
                {
                    t_out[x] = 0xFF000000u | uint32_t(s[3 * x]) << 16 | uint32_t(s[3 * x + 1]) << 8 | s[3 * x + 2];
                    continue;
                }
                uint32_t c = s[4 * x], m = s[4 * x + 1], ye = s[4 * x + 2], k = s[4 * x + 3];
                if (t_inverted)
                    c = 255 - c, m = 255 - m, ye = 255 - ye, k = 255 - k;
                t_out[x] = k << 24 | ye << 16 | m << 8 | c;
            }
        }
        // The transform is released right after its one use, and the pointer is cleared so that
        // the destructor does not release it again.
        bool t_converted = m_transform != nullptr && ZVImageApplyColorTransform(m_bitmap, m_transform);
        ZVImageReleaseColorTransform(m_transform);
        m_transform = nullptr;
        // CMYK without a profile, or whose profile failed: the plain conversion.
        if (t_cmyk && !t_converted)
            for (uint32_t y = 0; y < m_bitmap->height; y++)
            {
                uint32_t *t_row = m_bitmap->Row(y);
                for (uint32_t x = 0; x < m_bitmap->width; x++)
                {
                    // Each ink takes away from what black leaves. Full cyan with black at 51 gives
                    // g = 204, so red is 0 and green and blue are 204.
                    uint32_t w = t_row[x], c = w & 0xFF, m = (w >> 8) & 0xFF, ye = (w >> 16) & 0xFF, k = w >> 24;
                    uint32_t g = 255 - k;
                    t_row[x] = 0xFF000000u | ((255 - c) * g / 255) << 16 | ((255 - m) * g / 255) << 8 |
                               ((255 - ye) * g / 255);
                }
            }
        jpeg_finish_decompress(&m_info);
        ZVImageBitmap *t_oriented;
        // Orient may mirror m_bitmap in place and may return either it or a new bitmap. When it
        // fails, m_bitmap is still owned here and the recovery code destroys it.
        if (!Orient(m_bitmap, m_orientation, t_oriented))
            longjmp(m_error.recovery, 1);
        if (t_oriented != m_bitmap)
            ZVImageBitmapDestroy(m_bitmap);
        // From here the frame owns the bitmap; clearing the member keeps the destructor from
        // destroying it too.
        m_bitmap = nullptr;
        t_frames[0].bitmap = t_oriented;
        r_frames = t_frames;
        r_count = 1;
        return true;
    }

  private:
    // Swaps pairs up to the middle, so the centre column or row of an odd size stays where it is.
    // Both flags together turn the image by 180 degrees.
    static void Mirror(ZVImageBitmap *p_bitmap, bool p_left_right, bool p_top_bottom)
    {
        uint32_t w = p_bitmap->width, h = p_bitmap->height;
        if (p_left_right)
            for (uint32_t y = 0; y < h; y++)
                for (uint32_t x = 0; x < w / 2; x++)
                    std::swap(p_bitmap->Row(y)[x], p_bitmap->Row(y)[w - 1 - x]);
        if (p_top_bottom)
            for (uint32_t y = 0; y < h / 2; y++)
                for (uint32_t x = 0; x < w; x++)
                    std::swap(p_bitmap->Row(y)[x], p_bitmap->Row(h - 1 - y)[x]);
    }

    // Builds every orientation from mirroring and then, for 5 to 8, a transposition. For
    // orientation 6 the rows abc, def become def, abc and then da, eb, fc, a quarter turn
    // clockwise. Any other value, 0 included, leaves the image alone. The source is not destroyed,
    // even when a new bitmap is returned.
    static bool Orient(ZVImageBitmap *p_bitmap, uint32_t p_orientation, ZVImageBitmap *&r_bitmap)
    {
        r_bitmap = p_bitmap;
        bool t_transpose = false;
        switch (p_orientation)
        {
        case 2: Mirror(p_bitmap, true, false); break;
        case 3: Mirror(p_bitmap, true, true); break;
        case 4: Mirror(p_bitmap, false, true); break;
        case 5: t_transpose = true; break;
        case 6: Mirror(p_bitmap, false, true); t_transpose = true; break;
        case 7: Mirror(p_bitmap, true, true); t_transpose = true; break;
        case 8: Mirror(p_bitmap, true, false); t_transpose = true; break;
        default: break;
        }
        if (!t_transpose)
            return true;
        ZVImageBitmap *t_result;
        if (!ZVImageBitmapCreate(p_bitmap->height, p_bitmap->width, t_result))
            return false;
        for (uint32_t y = 0; y < p_bitmap->height; y++)
            for (uint32_t x = 0; x < p_bitmap->width; x++)
                t_result->Row(x)[y] = p_bitmap->Row(y)[x];
        r_bitmap = t_result;
        return true;
    }

    jpeg_decompress_struct m_info{};
    ErrorManager m_error{};
    SourceManager m_source{};
    jpeg_progress_mgr m_progress{};
    bool m_created = false;
    uint32_t m_orientation = 0;
    // The profile the APP2 markers embed (empty without one), and the screen's transform of it while the
    // frame is decoded.
    std::vector<uint8_t> m_profile;
    void *m_transform = nullptr;
    std::vector<uint8_t> m_row;
    ZVImageBitmap *m_bitmap = nullptr;
};

// The base comes first, as the callbacks cast the library's pointer back to this struct. Output
// collects in the buffer and moves to the vector in blocks.
struct DestinationManager
{
    jpeg_destination_mgr base;
    std::vector<uint8_t> *output;
    JOCTET buffer[4096];
};

void InitDestination(j_compress_ptr p_info)
{
    DestinationManager *t_dest = reinterpret_cast<DestinationManager *>(p_info->dest);
    t_dest->base.next_output_byte = t_dest->buffer;
    t_dest->base.free_in_buffer = sizeof(t_dest->buffer);
}

// The library calls this only when the buffer is full, so all 4096 bytes are taken without looking
// at free_in_buffer.
boolean EmptyOutput(j_compress_ptr p_info)
{
    DestinationManager *t_dest = reinterpret_cast<DestinationManager *>(p_info->dest);
    t_dest->output->insert(t_dest->output->end(), t_dest->buffer, t_dest->buffer + sizeof(t_dest->buffer));
    t_dest->base.next_output_byte = t_dest->buffer;
    t_dest->base.free_in_buffer = sizeof(t_dest->buffer);
    return TRUE;
}

// Called when compression finishes, to move over the part in use: with 1000 bytes free, the first
// 3096.
void TermDestination(j_compress_ptr p_info)
{
    DestinationManager *t_dest = reinterpret_cast<DestinationManager *>(p_info->dest);
    t_dest->output->insert(t_dest->output->end(), t_dest->buffer,
                           t_dest->buffer + (sizeof(t_dest->buffer) - t_dest->base.free_in_buffer));
}

// Kept outside the function that calls setjmp, so that nothing it holds is clobbered by the jump.
struct CompressJob
{
    jpeg_compress_struct info{};
    ErrorManager error{};
    DestinationManager dest{};
    std::vector<JSAMPLE> row;
};

// The caller must have set the error handler, the destination callbacks and the output beforehand,
// and destroys the compressor whatever the result. After a failure the output may hold part of a
// file.
bool RunCompress(CompressJob &x_job, const ZVImageBitmap *p_bitmap, const ZVImageMetadata *p_metadata,
                 uint32_t p_quality)
{
    if (setjmp(x_job.error.recovery))
        return false;
    // Creating the compressor clears its struct except for the error handler, so the destination
    // is attached only afterwards.
    jpeg_create_compress(&x_job.info);
    x_job.info.dest = &x_job.dest.base;
    x_job.info.image_width = p_bitmap->width;
    x_job.info.image_height = p_bitmap->height;
    x_job.info.input_components = 3;
    x_job.info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, which must be set first, and they would
    // overwrite a quality or density set earlier.
    jpeg_set_defaults(&x_job.info);
    jpeg_set_quality(&x_job.info, int(p_quality > 100 ? 100 : p_quality), TRUE);
    if (p_metadata != nullptr && (p_metadata->flags & kZVImageMetadataHasDensity) != 0)
    {
        // The fraction is dropped, so 72.9 is written as 72. A result of 0 is not written and
        // leaves the library's default.
        uint16_t t_density = uint16_t(uint32_t(p_metadata->density));
        if (t_density != 0)
        {
            x_job.info.density_unit = 1;
            x_job.info.X_density = x_job.info.Y_density = t_density;
        }
    }
    jpeg_start_compress(&x_job.info, TRUE);
    x_job.row.assign(size_t(p_bitmap->width) * 3, 0);
    for (uint32_t y = 0; y < p_bitmap->height; y++)
    {
        const uint32_t *t_pixels = p_bitmap->Row(y);
        for (uint32_t x = 0; x < p_bitmap->width; x++)
        {
            // The cast keeps the low 8 bits, which picks out one component each time. Alpha is
            // dropped without blending, so a transparent pixel is written with the colour stored
            // under it.
            x_job.row[3 * x] = JSAMPLE(t_pixels[x] >> 16);
            x_job.row[3 * x + 1] = JSAMPLE(t_pixels[x] >> 8);
            x_job.row[3 * x + 2] = JSAMPLE(t_pixels[x]);
        }
        JSAMPROW t_rows[1] = {x_job.row.data()};
        jpeg_write_scanlines(&x_job.info, t_rows, 1);
    }
    jpeg_finish_compress(&x_job.info);
    return true;
}
} // namespace

ZVImageLoader *ZVJPEGImageLoaderCreate(const uint8_t *p_bytes, size_t p_length)
{
    return new (std::nothrow) JPEGImageLoader(p_bytes, p_length);
}

bool ZVImageExportJPEG(const ZVImageBitmap *p_bitmap, const ZVImageMetadata *p_metadata, uint32_t p_quality,
                       std::vector<uint8_t> &r_output)
{
    // The library itself refuses sizes above 65500; testing here avoids setting up a job that must
    // fail.
    if (p_bitmap->width == 0 || p_bitmap->height == 0 || p_bitmap->width > 65500 || p_bitmap->height > 65500)
        return false;
    CompressJob *t_job = new (std::nothrow) CompressJob();
    if (t_job == nullptr)
        return false;
    // This comes before RunCompress because creating the compressor keeps this pointer and may
    // already use it.
    t_job->info.err = jpeg_std_error(&t_job->error.base);
    t_job->error.base.error_exit = ErrorExit;
    t_job->dest.base.init_destination = InitDestination;
    t_job->dest.base.empty_output_buffer = EmptyOutput;
    t_job->dest.base.term_destination = TermDestination;
    t_job->dest.output = &r_output;
    bool t_ok = RunCompress(*t_job, p_bitmap, p_metadata, p_quality);
    // Runs after success and failure alike, as an error jump leaves the library's memory
    // allocated.
    jpeg_destroy_compress(&t_job->info);
    delete t_job;
    return t_ok;
}
