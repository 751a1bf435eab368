// The encoders of the three formats the engine both reads and writes (GIF, PNG, JPEG); each appends the
// file to r_output and answers false on any library or memory failure (r_output may then hold a part).
// Bitmaps are straight-alpha.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/media/image_bitmap.h"
#include "engine/media/image_loader.h"

// A palette PNG when the bitmap has at most 256 entries (transparency by a tRNS chunk), else RGBA when it
// has a mask and RGB when not. gAMA 1/2.2; a pHYs chunk when the metadata has a density.
bool ZVImageExportPNG(const ZVImageBitmap *p_bitmap, const ZVImageMetadata *p_metadata, std::vector<uint8_t> &r_output);
bool ZVImageWritePalettePNG(const ZVImageIndexedBitmap *p_indexed, const ZVImageMetadata *p_metadata,
                            std::vector<uint8_t> &r_output);
// GIF87a with a global colour map of 2^n entries; a graphic control extension for the transparent entry.
// A bitmap of more than 256 entries is mapped to the nearest colours of a fixed 6 × 6 × 6 cube.
bool ZVImageExportGIF(const ZVImageBitmap *p_bitmap, bool p_dither, std::vector<uint8_t> &r_output);
bool ZVImageWriteGIF(const ZVImageIndexedBitmap *p_indexed, std::vector<uint8_t> &r_output);
// Baseline RGB at the quality given (0-100), alpha discarded; a JFIF density in dots per inch when the
// metadata has one.
bool ZVImageExportJPEG(const ZVImageBitmap *p_bitmap, const ZVImageMetadata *p_metadata, uint32_t p_quality,
                       std::vector<uint8_t> &r_output);
