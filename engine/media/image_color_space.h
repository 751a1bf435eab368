// The colour space a decoded image carries, turned into the screen's transform to sRGB and applied to the
// decoded bitmap. A screen that makes no transform (the plain screen) leaves the pixels as decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/media/image_bitmap.h"
#include "engine/runtime/screen.h"

// The screen's transform for the colour space, or null when there is no screen or it makes none.
void *ZVImageCreateColorTransform(const ZVColorSpaceInfo &p_space);
// Converts the bitmap's pixels in place; false, pixels unchanged, when the transform converted nothing.
bool ZVImageApplyColorTransform(ZVImageBitmap *p_bitmap, void *p_transform);
// Null is allowed.
void ZVImageReleaseColorTransform(void *p_transform);

// The colour space of an ICC profile's header ("RGB ", "GRAY", "CMYK", ...) as its four bytes; 0 when the
// data is too short to be a profile.
uint32_t ZVImageProfileColorSpace(const uint8_t *p_profile, size_t p_length);
constexpr uint32_t kZVImageProfileCMYK = 0x434D594B;

// The profile a JPEG file embeds in its APP2 markers ("ICC_PROFILE", a zero byte, the 1-based sequence
// number, the marker count, then the data): every marker must give the same count, each sequence number
// from 1 to the count must come exactly once, and the whole must not be empty; else there is none (false).
struct ZVJPEGMarkerData
{
    const uint8_t *data;
    size_t length;
};
bool ZVImageAssembleJPEGProfile(const std::vector<ZVJPEGMarkerData> &p_app2_markers, std::vector<uint8_t> &r_profile);
