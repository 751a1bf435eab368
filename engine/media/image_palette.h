// Mapping straight-alpha bitmaps to palettes of at most 256 colours: the nearest colour by squared RGB
// distance, optionally with serpentine Floyd–Steinberg error diffusion; the ready-made palettes (web-safe,
// optimised by median cut, a bitmap's own by a median cut weighted by pixel counts, given as text); and the
// one-bit alpha dithering of cursors.
#pragma once

#include <cstdint>

#include "engine/media/image_bitmap.h"
#include "foundation/value.h"

// The palette's index nearest the pixel's colour (the lowest on a tie); 0 for an empty palette.
uint32_t ZVImageNearestColor(uint32_t p_pixel, const ZVColor *p_palette, uint32_t p_count);
// A white transparent entry is appended when a fully transparent pixel occurs and transparency is allowed
// (false when the palette then has no room).
bool ZVImageMapToPalette(const ZVImageBitmap *p_bitmap, const ZVColor *p_palette, uint32_t p_count, bool p_dither,
                         bool p_allow_transparency, ZVImageIndexedBitmap *&r_indexed);
// 216 colours, red outermost, from 255 down to 0 in steps of 51.
void ZVImageWebPalette(ZVColor (&r_palette)[256], uint32_t &r_count);
// At most p_count colours that represent the bitmap's opaque pixels (median cut on the 8-bit channels).
bool ZVImageOptimizedPalette(const ZVImageBitmap *p_bitmap, uint32_t p_count, ZVColor (&r_palette)[256],
                             uint32_t &r_count);
// Exactly p_count entries (1 to 256) for the bitmap's pixels that are not fully transparent: its distinct
// colours in the order of their red + green × 256 + blue × 65536 when there are at most p_count, else the
// means of the boxes of a median cut weighted by pixel counts; entries left over are black. False for a
// count out of range or when memory runs out.
bool ZVImageBitmapBuildPalette(const ZVImageBitmap *p_bitmap, uint32_t p_count, ZVColor *r_palette);
// One colour per line (three numbers, a palette number or a name); false when a line is none, or empty.
bool ZVImageParsePalette(ZVStringRef p_text, ZVColor (&r_palette)[256], uint32_t &r_count);
// Every alpha becomes 0 or 255 by error diffusion; the has-alpha flag is cleared.
void ZVImageDitherAlpha(ZVImageBitmap *p_bitmap);
