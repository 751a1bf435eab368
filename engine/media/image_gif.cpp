// The GIF decoder (every frame composed on one canvas by the disposal methods) and encoder, over giflib.
#include <gif_lib.h>

#include <cstring>
#include <new>
#include <vector>

#include "engine/media/image_codecs.h"

namespace
{
// All frames of one file together may hold at most this many pixels: a small file can ask for thousands
// of full-screen frames.
constexpr uint64_t kMaxTotalPixels = uint64_t(1) << 27;

// A read cursor over borrowed bytes. The position never passes the length, so the subtraction in
// ReadCallback cannot wrap.
struct MemoryReader
{
    const uint8_t *bytes;
    size_t length;
    size_t position;
};

// Gives giflib what is left when it asks for more than that. The short count is how the library
// learns that the data ended early, and it then reports a read error.
int ReadCallback(GifFileType *p_gif, GifByteType *r_bytes, int p_count)
{
    MemoryReader *t_reader = static_cast<MemoryReader *>(p_gif->UserData);
    size_t t_count = p_count < 0 ? 0 : size_t(p_count);
    if (t_count > t_reader->length - t_reader->position)
        t_count = t_reader->length - t_reader->position;
    std::memcpy(r_bytes, t_reader->bytes + t_reader->position, t_count);
    t_reader->position += t_count;
    return int(t_count);
}

// Appends to the vector passed as the user data. An exception must not unwind through the C
// library, so a failed allocation is turned into a count of 0, which giflib takes as a write
// error.
int WriteCallback(GifFileType *p_gif, const GifByteType *p_bytes, int p_count)
{
    std::vector<uint8_t> *t_output = static_cast<std::vector<uint8_t> *>(p_gif->UserData);
    try
    {
        t_output->insert(t_output->end(), p_bytes, p_bytes + p_count);
    }
    catch (...)
    {
        return 0;
    }
    return p_count;
}

// The handle in m_gif serves the header and then the counting pass, which reads it to its end.
// Decoding therefore opens a second handle over the same bytes, in LoadFramesInto.
class GIFImageLoader : public ZVImageLoader
{
  public:
    GIFImageLoader(const uint8_t *p_bytes, size_t p_length)
        : ZVImageLoader(p_bytes, p_length), m_reader{p_bytes, p_length, 0}
    {
    }
    ~GIFImageLoader() override
    {
        if (m_gif != nullptr)
        {
            int t_error;
            DGifCloseFile(m_gif, &t_error);
        }
    }
    ZVImageFormat GetFormat() const override { return kZVImageFormatGIF; }
    // The header does not state how many images follow, so the count is known only once the frames
    // are loaded.
    bool GetFrameCount(uint32_t &r_count) override
    {
        if (!EnsureFrames())
            return false;
        r_count = m_frame_count;
        return true;
    }

  protected:
    // Opening the handle already reads the screen size, which becomes the size of every frame. The
    // frame count is reported as 0 here and found later by GetFrameCount. When the size is refused
    // the handle stays in m_gif, and the destructor closes it.
    bool LoadHeader(uint32_t &r_width, uint32_t &r_height, int32_t &r_hot_x, int32_t &r_hot_y,
                    uint32_t &r_frame_count, ZVImageMetadata &) override
    {
        int t_error;
        m_gif = DGifOpen(&m_reader, ReadCallback, &t_error);
        if (m_gif == nullptr || m_gif->SWidth < 0 || m_gif->SHeight < 0 ||
            !ZVImageBitmapSizeIsValid(uint32_t(m_gif->SWidth), uint32_t(m_gif->SHeight)))
            return false;
        r_width = uint32_t(m_gif->SWidth);
        r_height = uint32_t(m_gif->SHeight);
        r_hot_x = r_hot_y = 0;
        r_frame_count = 0;
        return true;
    }

    bool LoadFrames(ZVImageFrame *&r_frames, uint32_t &r_count) override;

  private:
    MemoryReader m_reader;
    GifFileType *m_gif = nullptr;
};

// The area of an image on the canvas. A file may place it partly or wholly outside, so it is
// tested against the canvas before it is used to address pixels.
struct Rect
{
    int left, top, width, height;
    bool operator==(const Rect &p_other) const
    {
        return left == p_other.left && top == p_other.top && width == p_other.width && height == p_other.height;
    }
};

// Skips the rest of an extension, or the coded data of an image, without decoding it.
bool SkipExtensionBlocks(GifFileType *p_gif, GifByteType *p_block)
{
    // The library sets the block pointer to null at the terminator of the extension, which ends
    // the loop; an extension without data starts out null and is finished at once.
    while (p_block != nullptr)
        if (DGifGetExtensionNext(p_gif, &p_block) != GIF_OK)
            return false;
    return true;
}

// The coded data has to be consumed to its terminator, because the next record type is read from
// the byte that follows it.
bool SkipCodeBlocks(GifFileType *p_gif)
{
    int t_code_size;
    GifByteType *t_block;
    if (DGifGetCode(p_gif, &t_code_size, &t_block) != GIF_OK)
        return false;
    while (t_block != nullptr)
        if (DGifGetCodeNext(p_gif, &t_block) != GIF_OK)
            return false;
    return true;
}

// An image of no pixels, or of more than a bitmap may hold, fails the file.
bool ImageSizeIsValid(const GifImageDesc &p_image)
{
    return p_image.Width > 0 && p_image.Height > 0 &&
           ZVImageBitmapSizeIsValid(uint64_t(p_image.Width), uint64_t(p_image.Height));
}

// The first pass walks the records without decoding any image: every image is checked against the caps,
// and the frames (each a copy of the whole canvas) against the cap of the file, before a single raster or
// frame is made. A small file can otherwise claim one huge image, or thousands of full-screen ones.
bool ScanFrames(GifFileType *p_gif, uint64_t p_canvas_pixels, uint32_t &r_count)
{
    uint32_t t_count = 0;
    for (;;)
    {
        GifRecordType t_type;
        if (DGifGetRecordType(p_gif, &t_type) != GIF_OK)
            return false;
        if (t_type == TERMINATE_RECORD_TYPE)
            break;
        if (t_type == IMAGE_DESC_RECORD_TYPE)
        {
            if (DGifGetImageDesc(p_gif) != GIF_OK || !ImageSizeIsValid(p_gif->Image))
                return false;
            t_count += 1;
            // The product is checked at each image, so the walk stops at the first one too many.
            // The cap is 134217728 pixels: a canvas of 1000 × 1000 allows 134 frames and fails at
            // the 135th.
            if (uint64_t(t_count) * p_canvas_pixels > kMaxTotalPixels || !SkipCodeBlocks(p_gif))
                return false;
        }
        else if (t_type == EXTENSION_RECORD_TYPE)
        {
            int t_code;
            GifByteType *t_block;
            if (DGifGetExtension(p_gif, &t_code, &t_block) != GIF_OK || !SkipExtensionBlocks(p_gif, t_block))
                return false;
        }
    }
    r_count = t_count;
    // A file that ends properly but holds no image is a failure too.
    return t_count > 0;
}

// The second pass decodes the images one row at a time straight onto the canvas, and copies the canvas
// after each image as its frame.
bool LoadFramesInto(const uint8_t *p_bytes, size_t p_length, uint32_t p_width, uint32_t p_height,
                    std::vector<ZVImageFrame> &x_frames)
{
    // A fresh reader at position 0, since the counting pass has used up the loader's own.
    MemoryReader t_reader{p_bytes, p_length, 0};
    int t_error;
    GifFileType *t_gif = DGifOpen(&t_reader, ReadCallback, &t_error);
    if (t_gif == nullptr)
        return false;
    ZVImageBitmap *t_canvas;
    if (!ZVImageBitmapCreate(p_width, p_height, t_canvas))
    {
        DGifCloseFile(t_gif, &t_error);
        return false;
    }
    // The canvas starts fully transparent, so areas that no image covers stay so in the frames.
    ZVImageBitmapClear(t_canvas);
    auto t_within = [p_width, p_height](const Rect &r) {
        return r.left >= 0 && r.top >= 0 && r.width >= 0 && r.height >= 0 && uint32_t(r.left + r.width) <= p_width &&
               uint32_t(r.top + r.height) <= p_height;
    };
    // The pixels under an image that asks to be undone, packed without gaps at the width of
    // t_saved_rect. They outlive one turn of the loop, as they are put back only when the next
    // image arrives.
    std::vector<uint32_t> t_saved;
    std::vector<GifPixelType> t_line;
    Rect t_saved_rect{0, 0, 0, 0};
    bool t_have_saved = false;
    // The value -1 means that no image has been drawn yet, so the first one has nothing to dispose
    // of.
    int t_previous_disposal = -1;
    Rect t_previous_rect{0, 0, 0, 0};
    // Whether a transparent pixel keeps what is on the canvas (true) or clears it to 0 (false). It
    // carries over from image to image: a previous disposal of "do not dispose" turns it on, an
    // unspecified or unknown one turns it off, and the background and previous disposals leave it
    // as it was.
    bool t_leave_transparent = false;
    // The graphic control block of the next image: the first since the image before it.
    const GraphicsControlBlock kNoControl{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    GraphicsControlBlock t_gcb = kNoControl;
    bool t_have_gcb = false;
    bool t_ok = true;
    for (;;)
    {
        GifRecordType t_type;
        if (DGifGetRecordType(t_gif, &t_type) != GIF_OK)
        {
            t_ok = false;
            break;
        }
        if (t_type == TERMINATE_RECORD_TYPE)
            break;
        if (t_type == EXTENSION_RECORD_TYPE)
        {
            int t_code;
            GifByteType *t_block;
            if (DGifGetExtension(t_gif, &t_code, &t_block) != GIF_OK)
            {
                t_ok = false;
                break;
            }
            // A block of another length than four gives no control at all, as a later one would not.
            if (t_code == GRAPHICS_EXT_FUNC_CODE && t_block != nullptr && !t_have_gcb)
            {
                t_have_gcb = true;
                if (DGifExtensionToGCB(t_block[0], t_block + 1, &t_gcb) != GIF_OK)
                    t_gcb = kNoControl;
            }
            // The remaining blocks are read even for extensions of no interest, or the next record
            // would be looked for in the middle of their data.
            if (!SkipExtensionBlocks(t_gif, t_block))
            {
                t_ok = false;
                break;
            }
            continue;
        }
        if (t_type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(t_gif) != GIF_OK || !ImageSizeIsValid(t_gif->Image))
        {
            t_ok = false;
            break;
        }
        const GifImageDesc &t_image = t_gif->Image;
        // A copy, because t_gif->Image is overwritten by the next descriptor while this rectangle
        // is still needed for the disposal.
        Rect t_rect{t_image.Left, t_image.Top, t_image.Width, t_image.Height};
        // a. The previous image's disposal.
        if (t_previous_disposal == DISPOSE_DO_NOT)
            t_leave_transparent = true;
        else if (t_previous_disposal == DISPOSE_BACKGROUND)
        {
            // The area is cleared to transparent pixels, not to the file's background colour. A
            // rectangle outside the canvas was never drawn, so there is nothing to clear.
            if (t_within(t_previous_rect))
                for (int y = 0; y < t_previous_rect.height; y++)
                    std::memset(t_canvas->Row(uint32_t(t_previous_rect.top + y)) + t_previous_rect.left, 0,
                                size_t(t_previous_rect.width) * 4);
        }
        else if (t_previous_disposal == DISPOSE_PREVIOUS)
        {
            if (t_have_saved && t_within(t_saved_rect))
                for (int y = 0; y < t_saved_rect.height; y++)
                    std::memcpy(t_canvas->Row(uint32_t(t_saved_rect.top + y)) + t_saved_rect.left,
                                t_saved.data() + size_t(y) * t_saved_rect.width, size_t(t_saved_rect.width) * 4);
        }
        else if (t_previous_disposal != -1)
            t_leave_transparent = false;
        // b. What a restore-to-previous will bring back.
        try
        {
            // Saving comes after the previous disposal and before the drawing, so that it holds
            // the canvas this image is drawn over. When the image before also restored the same
            // rectangle, step a has just put those very pixels back, and the copy already held is
            // still right.
            if (t_gcb.DisposalMode == DISPOSE_PREVIOUS && t_within(t_rect) &&
                !(t_have_saved && t_previous_disposal == DISPOSE_PREVIOUS && t_saved_rect == t_rect))
            {
                t_saved.assign(size_t(t_rect.width) * t_rect.height, 0);
                for (int y = 0; y < t_rect.height; y++)
                    std::memcpy(t_saved.data() + size_t(y) * t_rect.width,
                                t_canvas->Row(uint32_t(t_rect.top + y)) + t_rect.left, size_t(t_rect.width) * 4);
                t_saved_rect = t_rect;
                t_have_saved = true;
            }
            // The line has the width of the image, which may be larger than the canvas, because
            // the library writes that many indices for each row.
            t_line.resize(size_t(t_rect.width));
        }
        catch (const std::bad_alloc &)
        {
            t_ok = false;
            break;
        }
        // c. The image itself, row by row (interlaced rows in their four passes), drawn when it lies
        // within the canvas.
        const ColorMapObject *t_map = t_image.ColorMap != nullptr ? t_image.ColorMap : t_gif->SColorMap;
        int t_map_count = t_map != nullptr ? t_map->ColorCount : 0;
        bool t_draw = t_within(t_rect);
        static const int kPassStart[4] = {0, 4, 2, 1}, kPassStep[4] = {8, 8, 4, 2};
        // Rows arrive in storage order and y is where they belong. For an interlaced image 10 rows
        // high the passes give 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
        for (int t_pass = 0; t_ok && t_pass < (t_image.Interlace ? 4 : 1); t_pass++)
            for (int y = t_image.Interlace ? kPassStart[t_pass] : 0; t_ok && y < t_rect.height;
                 y += t_image.Interlace ? kPassStep[t_pass] : 1)
            {
                if (DGifGetLine(t_gif, t_line.data(), t_rect.width) != GIF_OK)
                {
                    t_ok = false;
                    break;
                }
                // An image that does not fit is still decoded row by row, to move the stream on to
                // the next record. It adds a frame that shows the canvas unchanged by it.
                if (!t_draw)
                    continue;
                uint32_t *t_row = t_canvas->Row(uint32_t(t_rect.top + y)) + t_rect.left;
                for (int x = 0; x < t_rect.width; x++)
                {
                    int t_index = t_line[size_t(x)];
                    // The transparent index is tested before the colour table, so it works even
                    // when it lies beyond the table. Without one the value is -1, which no index
                    // equals.
                    if (t_index == t_gcb.TransparentColor)
                    {
                        if (!t_leave_transparent)
                            t_row[x] = 0;
                    }
                    else if (t_index < t_map_count)
                    {
                        const GifColorType &c = t_map->Colors[t_index];
                        t_row[x] = 0xFF000000u | uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
                    }
                    else
                        t_row[x] = 0;
                }
            }
        if (!t_ok)
            break;
        // d. A frame: the whole canvas.
        ZVImageFrame t_frame;
        // The frame needs a bitmap of its own, as the canvas goes on changing with the images that
        // follow.
        if (!ZVImageBitmapCopy(t_canvas, t_frame.bitmap))
        {
            t_ok = false;
            break;
        }
        ZVImageBitmapCheckTransparency(t_frame.bitmap);
        // The file counts in hundredths of a second; a delay of 7 becomes 70 milliseconds.
        t_frame.duration = uint32_t(t_gcb.DelayTime < 0 ? 0 : t_gcb.DelayTime) * 10;
        t_frame.x_scale = t_frame.y_scale = 1.0f;
        try
        {
            x_frames.push_back(t_frame);
        }
        catch (const std::bad_alloc &)
        {
            // This bitmap did not get into the list, so it is freed here. The ones already in the
            // list are left to the caller, also when the function fails.
            ZVImageBitmapDestroy(t_frame.bitmap);
            t_ok = false;
            break;
        }
        // The disposal takes effect only when another image follows, so it is kept until then. The
        // control block applies to one image and is reset.
        t_previous_disposal = t_gcb.DisposalMode;
        t_previous_rect = t_rect;
        t_gcb = kNoControl;
        t_have_gcb = false;
    }
    ZVImageBitmapDestroy(t_canvas);
    DGifCloseFile(t_gif, &t_error);
    return t_ok && !x_frames.empty();
}

// Runs the counting pass and, only if it accepts the whole file, the decoding pass. Both must
// agree on the number of frames. The result is all or nothing: a failure in a late frame destroys
// the earlier ones as well.
bool GIFImageLoader::LoadFrames(ZVImageFrame *&r_frames, uint32_t &r_count)
{
    std::vector<ZVImageFrame> t_frames;
    uint32_t t_expected = 0;
    bool t_ok = ScanFrames(m_gif, uint64_t(m_width) * m_height, t_expected) &&
                LoadFramesInto(m_bytes, m_length, m_width, m_height, t_frames) && t_frames.size() == t_expected;
    ZVImageFrame *t_array = nullptr;
    if (t_ok)
    {
        t_array = new (std::nothrow) ZVImageFrame[t_frames.size()];
        t_ok = t_array != nullptr;
    }
    if (!t_ok)
    {
        for (ZVImageFrame &t_frame : t_frames)
            ZVImageBitmapDestroy(t_frame.bitmap);
        return false;
    }
    // The bitmaps pass to the array with the copied frames, so the list must not destroy them on
    // this path.
    for (size_t i = 0; i < t_frames.size(); i++)
        t_array[i] = t_frames[i];
    r_frames = t_array;
    r_count = uint32_t(t_frames.size());
    return true;
}
} // namespace

ZVImageLoader *ZVGIFImageLoaderCreate(const uint8_t *p_bytes, size_t p_length)
{
    return new (std::nothrow) GIFImageLoader(p_bytes, p_length);
}

// Writes a single image that fills the screen, with one global colour table. The format stores
// sizes in 16 bits, hence the limit of 65535. After a failure r_output may hold the beginning of a
// file.
bool ZVImageWriteGIF(const ZVImageIndexedBitmap *p_indexed, std::vector<uint8_t> &r_output)
{
    if (p_indexed->width == 0 || p_indexed->height == 0 || p_indexed->width > 65535 || p_indexed->height > 65535)
        return false;
    // Finds the bits per index, from 1 to 8. A colour table must have a power of two entries: 5
    // colours give n = 3 and a table of 8.
    int n = 1;
    while ((1u << n) < p_indexed->palette_count && n < 8)
        n++;
    ColorMapObject *t_map = GifMakeMapObject(1 << n, nullptr);
    if (t_map == nullptr)
        return false;
    for (int i = 0; i < (1 << n); i++)
    {
        // Entries beyond the palette stay black, and the transparent entry is white whatever the
        // palette says. Palette components have 16 bits, of which the high byte is kept.
        GifColorType t_color{0, 0, 0};
        if (uint32_t(i) == p_indexed->transparent_index)
            t_color = GifColorType{255, 255, 255};
        else if (uint32_t(i) < p_indexed->palette_count)
        {
            const ZVColor &c = p_indexed->palette[i];
            t_color = GifColorType{GifByteType(c.red >> 8), GifByteType(c.green >> 8), GifByteType(c.blue >> 8)};
        }
        t_map->Colors[i] = t_color;
    }
    int t_error;
    GifFileType *t_gif = EGifOpen(&r_output, WriteCallback, &t_error);
    bool t_ok = t_gif != nullptr;
    // The screen descriptor goes first, before any extension exists, so the stamp is "GIF87a".
    t_ok = t_ok && EGifPutScreenDesc(t_gif, int(p_indexed->width), int(p_indexed->height), n, 0, t_map) == GIF_OK;
    if (t_ok && ZVImageIndexedBitmapHasTransparentIndex(p_indexed))
    {
        // The low bit of the first byte says that the last byte names a transparent index; the two
        // bytes between are the delay, here zero. The extension has to come before the image it
        // applies to.
        GifByteType t_extension[4] = {0x01, 0, 0, GifByteType(p_indexed->transparent_index)};
        t_ok = EGifPutExtension(t_gif, GRAPHICS_EXT_FUNC_CODE, 4, t_extension) == GIF_OK;
    }
    t_ok = t_ok &&
           EGifPutImageDesc(t_gif, 0, 0, int(p_indexed->width), int(p_indexed->height), false, nullptr) == GIF_OK;
    for (uint32_t y = 0; t_ok && y < p_indexed->height; y++)
        t_ok = EGifPutLine(t_gif, p_indexed->indices + size_t(y) * p_indexed->stride, int(p_indexed->width)) == GIF_OK;
    // The handle is closed after a failure too, because closing also frees it. It writes the
    // trailer as well, so its own failure spoils the file.
    if (t_gif != nullptr && EGifCloseFile(t_gif, &t_error) != GIF_OK)
        t_ok = false;
    // The library made its own copy of the table for the screen descriptor, so this one is freed
    // in every case.
    GifFreeMapObject(t_map);
    return t_ok;
}

bool ZVImageExportGIF(const ZVImageBitmap *p_bitmap, bool, std::vector<uint8_t> &r_output)
{
    ZVImageIndexedBitmap *t_indexed = nullptr;
    // An exact palette is tried first. The colours are approximated only when the bitmap cannot be
    // converted without loss.
    if (!ZVImageBitmapConvertToIndexed(p_bitmap, false, t_indexed))
    {
        // More than 256 entries: the nearest colours of a 6 × 6 × 6 cube, index 216 for transparency.
        if (!ZVImageIndexedBitmapCreate(p_bitmap->width, p_bitmap->height, t_indexed))
            return false;
        // The index is 36 × red + 6 × green + blue, with levels from 0 to 5. Index 100 splits into
        // 2, 4 and 4, which is the colour 0x6666, 0xCCCC, 0xCCCC.
        for (uint32_t i = 0; i < 216; i++)
        {
            t_indexed->palette[i] = ZVColor{uint16_t((i / 36) * 0x3333), uint16_t(((i / 6) % 6) * 0x3333),
                                            uint16_t((i % 6) * 0x3333)};
        }
        t_indexed->palette_count = 216;
        for (uint32_t y = 0; y < p_bitmap->height; y++)
            for (uint32_t x = 0; x < p_bitmap->width; x++)
            {
                uint32_t p = p_bitmap->Row(y)[x];
                uint8_t t_index;
                // Alpha becomes all or nothing: below 128 the pixel takes the transparent entry,
                // which is added only when first needed, and from 128 it is opaque. Each component
                // goes to the nearest multiple of 51: 76 gives (76 + 25) / 51 = 1 and 77 gives 2.
                if ((p >> 24) < 128)
                {
                    t_indexed->palette_count = 217;
                    t_indexed->palette[216] = ZVColor{0xFFFF, 0xFFFF, 0xFFFF};
                    t_indexed->transparent_index = 216;
                    t_index = 216;
                }
                else
                    t_index = uint8_t((((p >> 16) & 0xff) + 25) / 51 * 36 + (((p >> 8) & 0xff) + 25) / 51 * 6 +
                                      ((p & 0xff) + 25) / 51);
                t_indexed->indices[size_t(y) * t_indexed->stride + x] = t_index;
            }
    }
    bool t_ok = ZVImageWriteGIF(t_indexed, r_output);
    ZVImageIndexedBitmapDestroy(t_indexed);
    return t_ok;
}
