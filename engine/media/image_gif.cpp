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

struct MemoryReader
{
    const uint8_t *bytes;
    size_t length;
    size_t position;
};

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
    bool GetFrameCount(uint32_t &r_count) override
    {
        if (!EnsureFrames())
            return false;
        r_count = m_frame_count;
        return true;
    }

  protected:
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

struct Rect
{
    int left, top, width, height;
    bool operator==(const Rect &p_other) const
    {
        return left == p_other.left && top == p_other.top && width == p_other.width && height == p_other.height;
    }
};

bool LoadFramesInto(GifFileType *p_gif, uint32_t p_width, uint32_t p_height, std::vector<ZVImageFrame> &x_frames)
{
    if (DGifSlurp(p_gif) != GIF_OK || p_gif->ImageCount <= 0)
        return false;
    if (uint64_t(p_width) * p_height * uint64_t(p_gif->ImageCount) > kMaxTotalPixels)
        return false;
    ZVImageBitmap *t_canvas;
    if (!ZVImageBitmapCreate(p_width, p_height, t_canvas))
        return false;
    ZVImageBitmapClear(t_canvas);
    auto t_within = [p_width, p_height](const Rect &r) {
        return r.left >= 0 && r.top >= 0 && r.width >= 0 && r.height >= 0 && uint32_t(r.left + r.width) <= p_width &&
               uint32_t(r.top + r.height) <= p_height;
    };
    std::vector<uint32_t> t_saved;
    Rect t_saved_rect{0, 0, 0, 0};
    bool t_have_saved = false;
    int t_previous_disposal = -1;
    Rect t_previous_rect{0, 0, 0, 0};
    bool t_leave_transparent = false;
    bool t_ok = true;
    for (int i = 0; t_ok && i < p_gif->ImageCount; i++)
    {
        const SavedImage &t_image = p_gif->SavedImages[i];
        Rect t_rect{t_image.ImageDesc.Left, t_image.ImageDesc.Top, t_image.ImageDesc.Width, t_image.ImageDesc.Height};
        // a. The previous image's disposal.
        if (t_previous_disposal == DISPOSE_DO_NOT)
            t_leave_transparent = true;
        else if (t_previous_disposal == DISPOSE_BACKGROUND)
        {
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
        // b. The graphic control block.
        GraphicsControlBlock t_gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        if (DGifSavedExtensionToGCB(p_gif, i, &t_gcb) != GIF_OK)
            t_gcb = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        // c. What a restore-to-previous will bring back.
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
        // d. The image itself, when it lies within the canvas.
        const ColorMapObject *t_map =
            t_image.ImageDesc.ColorMap != nullptr ? t_image.ImageDesc.ColorMap : p_gif->SColorMap;
        int t_map_count = t_map != nullptr ? t_map->ColorCount : 0;
        if (t_within(t_rect) && t_image.RasterBits != nullptr)
            for (int y = 0; y < t_rect.height; y++)
            {
                uint32_t *t_row = t_canvas->Row(uint32_t(t_rect.top + y)) + t_rect.left;
                const GifByteType *t_bits = t_image.RasterBits + size_t(y) * t_rect.width;
                for (int x = 0; x < t_rect.width; x++)
                {
                    int t_index = t_bits[x];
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
        // e. A frame: the whole canvas.
        ZVImageFrame t_frame;
        t_ok = ZVImageBitmapCopy(t_canvas, t_frame.bitmap);
        if (t_ok)
        {
            ZVImageBitmapCheckTransparency(t_frame.bitmap);
            t_frame.duration = uint32_t(t_gcb.DelayTime < 0 ? 0 : t_gcb.DelayTime) * 10;
            t_frame.x_scale = t_frame.y_scale = 1.0f;
            x_frames.push_back(t_frame);
        }
        t_previous_disposal = t_gcb.DisposalMode;
        t_previous_rect = t_rect;
    }
    ZVImageBitmapDestroy(t_canvas);
    return t_ok;
}

bool GIFImageLoader::LoadFrames(ZVImageFrame *&r_frames, uint32_t &r_count)
{
    std::vector<ZVImageFrame> t_frames;
    bool t_ok = LoadFramesInto(m_gif, m_width, m_height, t_frames);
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

bool ZVImageWriteGIF(const ZVImageIndexedBitmap *p_indexed, std::vector<uint8_t> &r_output)
{
    if (p_indexed->width == 0 || p_indexed->height == 0 || p_indexed->width > 65535 || p_indexed->height > 65535)
        return false;
    int n = 1;
    while ((1u << n) < p_indexed->palette_count && n < 8)
        n++;
    ColorMapObject *t_map = GifMakeMapObject(1 << n, nullptr);
    if (t_map == nullptr)
        return false;
    for (int i = 0; i < (1 << n); i++)
    {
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
    if (t_ok && p_indexed->HasTransparency())
    {
        GifByteType t_extension[4] = {0x01, 0, 0, GifByteType(p_indexed->transparent_index)};
        t_ok = EGifPutExtension(t_gif, GRAPHICS_EXT_FUNC_CODE, 4, t_extension) == GIF_OK;
    }
    t_ok = t_ok &&
           EGifPutImageDesc(t_gif, 0, 0, int(p_indexed->width), int(p_indexed->height), false, nullptr) == GIF_OK;
    for (uint32_t y = 0; t_ok && y < p_indexed->height; y++)
        t_ok = EGifPutLine(t_gif, p_indexed->indices + size_t(y) * p_indexed->stride, int(p_indexed->width)) == GIF_OK;
    if (t_gif != nullptr && EGifCloseFile(t_gif, &t_error) != GIF_OK)
        t_ok = false;
    GifFreeMapObject(t_map);
    return t_ok;
}

bool ZVImageExportGIF(const ZVImageBitmap *p_bitmap, bool, std::vector<uint8_t> &r_output)
{
    ZVImageIndexedBitmap *t_indexed = nullptr;
    if (!ZVImageBitmapConvertToIndexed(p_bitmap, t_indexed))
    {
        // More than 256 entries: the nearest colours of a 6 × 6 × 6 cube, index 216 for transparency.
        t_indexed = new (std::nothrow) ZVImageIndexedBitmap();
        if (t_indexed == nullptr)
            return false;
        t_indexed->width = p_bitmap->width;
        t_indexed->height = p_bitmap->height;
        t_indexed->stride = p_bitmap->width;
        t_indexed->indices = new (std::nothrow) uint8_t[size_t(p_bitmap->width) * p_bitmap->height];
        if (t_indexed->indices == nullptr)
        {
            ZVImageIndexedBitmapDestroy(t_indexed);
            return false;
        }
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
