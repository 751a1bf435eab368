// Writing a bitmap in the format a script asked for, optionally reduced to a palette first. Format numbers
// are the script's media-format keyword ids.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/media/image_bitmap.h"
#include "engine/media/image_loader.h"

constexpr uint32_t kZVImageExportGIF = 4;
constexpr uint32_t kZVImageExportJPEG = 5;
constexpr uint32_t kZVImageExportPaint = 6;
constexpr uint32_t kZVImageExportPNG = 7;
constexpr uint32_t kZVImageExportRaw = 17;
constexpr uint32_t kZVImageExportIndexed = 26;
constexpr uint32_t kZVImageExportBMP = 27;

enum ZVImagePaletteKind : uint32_t
{
    kZVImagePaletteNone = 0,
    kZVImagePaletteWeb = 1,
    kZVImagePaletteOptimized = 2,
    kZVImagePaletteCustom = 3,
};

struct ZVImagePaletteSettings
{
    ZVImagePaletteKind kind = kZVImagePaletteNone;
    // Custom colours (kind 3) and the colour count asked for (kinds 2 and 3).
    ZVColor colors[256]{};
    uint32_t count = 256;
};

// The header-less forms (17 to 21 and 26).
bool ZVImageExportFormatIsRaw(uint32_t p_format);
// The file appended to r_output; with r_mask the transparency as netpbm "P4" appended there as well.
bool ZVImageExport(const ZVImageBitmap *p_bitmap, uint32_t p_format, const ZVImagePaletteSettings *p_palette,
                   bool p_dither, const ZVImageMetadata *p_metadata, uint32_t p_jpeg_quality,
                   std::vector<uint8_t> &r_output, std::vector<uint8_t> *r_mask);
