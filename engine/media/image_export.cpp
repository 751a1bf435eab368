// The export dispatch: palette reduction when asked, then the writer of the format.
#include "engine/media/image_export.h"

#include <algorithm>

#include "engine/media/image_codecs.h"
#include "engine/media/image_formats.h"
#include "engine/media/image_palette.h"

// Writes a bitmap in a chosen file or raw format, optionally after reducing it to a palette.
// ZVImageExport sends it either straight to WriteBitmap or through WriteReduced, which maps the
// pixels to a small set of colours first. GIF and PNG then write the indexed result directly,
// while other formats expand it again and go back to WriteBitmap. A mask, when wanted, is made
// from the source bitmap once the main output has succeeded.
bool ZVImageExportFormatIsRaw(uint32_t p_format)
{
    return (p_format >= kZVImageExportRaw && p_format <= kZVImageRawBGRA) || p_format == kZVImageExportIndexed;
}

namespace
{
bool WriteBitmap(const ZVImageBitmap *p_bitmap, uint32_t p_format, bool p_dither, const ZVImageMetadata *p_metadata,
                 uint32_t p_quality, std::vector<uint8_t> &r_output)
{
    switch (p_format)
    {
    case kZVImageExportGIF:
        return ZVImageExportGIF(p_bitmap, p_dither, r_output);
    case kZVImageExportJPEG:
        return ZVImageExportJPEG(p_bitmap, p_metadata, p_quality, r_output);
    case kZVImageExportPNG:
        return ZVImageExportPNG(p_bitmap, p_metadata, r_output);
    case kZVImageRawARGB:
    case kZVImageRawABGR:
    case kZVImageRawRGBA:
    case kZVImageRawBGRA:
        return ZVImageExportRaw(p_bitmap, p_format, r_output);
    case kZVImageExportIndexed:
        return ZVImageExportIndices(p_bitmap, r_output);
    case kZVImageExportBMP:
        return ZVImageExportBMP(p_bitmap, r_output);
    // A format without a case of its own is written as PPM.
    default:
        return ZVImageExportPPM(p_bitmap, r_output);
    }
}

// Counts only alpha 0, so partly transparent pixels do not reserve a palette index.
bool HasTransparentPixel(const ZVImageBitmap *p_bitmap)
{
    for (uint32_t y = 0; y < p_bitmap->height; y++)
        for (uint32_t x = 0; x < p_bitmap->width; x++)
            if ((p_bitmap->Row(y)[x] >> 24) == 0)
                return true;
    return false;
}

bool WriteReduced(const ZVImageBitmap *p_bitmap, uint32_t p_format, const ZVImagePaletteSettings &p_palette,
                  bool p_dither, const ZVImageMetadata *p_metadata, uint32_t p_quality, std::vector<uint8_t> &r_output)
{
    const bool t_keeps_transparency = p_format == kZVImageExportGIF || p_format == kZVImageExportPNG;
    uint32_t n = std::clamp(p_palette.count, 1u, 256u);
    // The index depth the colour count needs: 5 colours take 4 bits, 17 take 8.
    uint32_t b = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
    uint32_t t = t_keeps_transparency && HasTransparentPixel(p_bitmap) ? 1 : 0;
    // Gives up a colour for transparency only where the depth has no index to spare: 4 colours in
    // 2 bits drop to 3, while 5 colours in 4 bits stay 5.
    uint32_t t_target = std::min((1u << b) - t, n);
    ZVColor t_colors[256];
    uint32_t t_count = 0;
    switch (p_palette.kind)
    {
    case kZVImagePaletteWeb:
        // The web palette brings its own count, so t_target does not apply to it.
        ZVImageWebPalette(t_colors, t_count);
        break;
    case kZVImagePaletteOptimized:
        if (!ZVImageOptimizedPalette(p_bitmap, t_target, t_colors, t_count))
            return false;
        break;
    default:
        // The count was raised to at least 1 for the sums above; the minimum with the given count
        // keeps an empty palette from being read.
        t_count = std::min(t_target, p_palette.count);
        std::copy(p_palette.colors, p_palette.colors + t_count, t_colors);
        break;
    }
    ZVImageIndexedBitmap *t_indexed = nullptr;
    if (!ZVImageMapToPalette(p_bitmap, t_colors, t_count, p_dither, t_keeps_transparency, t_indexed))
        return false;
    bool t_ok;
    if (p_format == kZVImageExportGIF)
        t_ok = ZVImageWriteGIF(t_indexed, r_output);
    else if (p_format == kZVImageExportPNG)
        t_ok = ZVImageWritePalettePNG(t_indexed, p_metadata, r_output);
    else
    {
        ZVImageBitmap *t_expanded = nullptr;
        // Dithering is off here because the mapping to the palette has already dealt with it.
        t_ok = ZVImageIndexedBitmapConvertToBitmap(t_indexed, t_expanded) &&
               WriteBitmap(t_expanded, p_format, false, p_metadata, p_quality, r_output);
        ZVImageBitmapDestroy(t_expanded);
    }
    ZVImageIndexedBitmapDestroy(t_indexed);
    return t_ok;
}
} // namespace

bool ZVImageExport(const ZVImageBitmap *p_bitmap, uint32_t p_format, const ZVImagePaletteSettings *p_palette,
                   bool p_dither, const ZVImageMetadata *p_metadata, uint32_t p_jpeg_quality,
                   std::vector<uint8_t> &r_output, std::vector<uint8_t> *r_mask)
{
    // A palette of kind kZVImagePaletteNone is treated like a null pointer, and the pixels go out
    // unreduced.
    bool t_ok = p_palette != nullptr && p_palette->kind != kZVImagePaletteNone
                    ? WriteReduced(p_bitmap, p_format, *p_palette, p_dither, p_metadata, p_jpeg_quality, r_output)
                    : WriteBitmap(p_bitmap, p_format, p_dither, p_metadata, p_jpeg_quality, r_output);
    if (t_ok && r_mask != nullptr)
        t_ok = ZVImageExportPBMMask(p_bitmap, *r_mask);
    return t_ok;
}
