// The writers of the engine's own export formats (BMP, the netpbm forms, raw pixels and packed indices),
// the netpbm mask reader used by import, and the packed device-independent bitmap. Each writer appends the
// file to r_output and answers false when the bitmap cannot be written that way (r_output may then hold a
// part).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/media/image_bitmap.h"
#include "foundation/value.h"

// Raw pixel orders, named by the bytes of each pixel in file order; the values are the export format words'.
enum ZVImageRawOrder : uint32_t
{
    kZVImageRawARGB = 18,
    kZVImageRawABGR = 19,
    kZVImageRawRGBA = 20,
    kZVImageRawBGRA = 21,
};

// An indexed BMP of 1, 4 or 8 bits when the bitmap has at most 256 colours (no partial alpha), else 24
// bits; rows bottom-up; transparency is not kept.
bool ZVImageExportBMP(const ZVImageBitmap *p_bitmap, std::vector<uint8_t> &r_output);
// "P6", 8-bit samples, alpha discarded.
bool ZVImageExportPPM(const ZVImageBitmap *p_bitmap, std::vector<uint8_t> &r_output);
// "P4" with a set (black) bit where the pixel's alpha is above 0.
bool ZVImageExportPBMMask(const ZVImageBitmap *p_bitmap, std::vector<uint8_t> &r_output);
// Four bytes per pixel in the order named, no header; false for any other value.
bool ZVImageExportRaw(const ZVImageBitmap *p_bitmap, uint32_t p_order, std::vector<uint8_t> &r_output);
// Rows of indices packed from the most significant bit at 1, 2, 4 or 8 bits; no header and no palette;
// false when the bitmap has more than 256 colours or partial alpha.
bool ZVImageExportIndices(const ZVImageBitmap *p_bitmap, std::vector<uint8_t> &r_output);

// The first frame of netpbm data, for import masks.
bool ZVNetPBMReadMask(const uint8_t *p_bytes, size_t p_length, ZVImageBitmap *&r_bitmap);

// A header (108 bytes with masks and straight alpha kept when p_keep_alpha, else 40 bytes with every pixel
// composited over white and fully transparent ones keyed as 0x010101) then the rows top-down, 32 bits per
// pixel; integers little-endian.
bool ZVImageBitmapToPackedDIB(const ZVImageBitmap *p_bitmap, bool p_keep_alpha, std::vector<uint8_t> &r_output);
// The same as a data value (image_window_shape.cpp).
bool ZVImageBitmapToPackedDIB(const ZVImageBitmap *p_bitmap, bool p_keep_alpha, ZVDataRef &r_data);
// The form this host's drag images take: every shell the engine hands them to here blends per-pixel alpha,
// so the 108-byte form; the keyed 40-byte form is for shells without alpha.
constexpr bool kZVImagePackedDIBKeepsAlpha = true;
