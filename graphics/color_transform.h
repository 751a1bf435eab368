// Colour transforms from the colour space a decoded image carries to sRGB, over Little CMS (opened on first
// use). Pixels are converted in place: 32-bit little-endian 0xAARRGGBB words (alpha kept), or, from a CMYK
// source, words holding cyan in the low byte, then magenta, yellow and black, which become opaque xRGB.
#pragma once

#include <cstddef>
#include <cstdint>

typedef struct ZVGColorTransform *ZVGColorTransformRef;

enum ZVGColorSpaceKind : uint32_t
{
    // White point and red, green and blue primaries (x, y chromaticities) with the file's gamma: the
    // exponent a sample was encoded with (0.45455 for the usual 2.2 display curve).
    kZVGColorSpaceCalibratedRGB = 1,
    // Already sRGB: a transform is made, but applying it changes nothing and answers false.
    kZVGColorSpaceSRGB = 2,
    // An embedded ICC profile (RGB, grey or CMYK).
    kZVGColorSpaceICCProfile = 3,
};

struct ZVGColorSpace
{
    uint32_t kind;
    // White x, y; red x, y; green x, y; blue x, y.
    double chromaticities[8];
    double gamma;
    // The rendering intent of an sRGB source.
    uint32_t intent;
    const uint8_t *profile;
    size_t profile_size;
};

// Opens Little CMS the first time; false, with an error naming it pending, when it cannot be opened (now and
// on every later call).
bool ZVGColorTransformLibraryOpen();
// Makes the transform from the colour space to sRGB (relative colorimetric). Fails, with an error pending,
// when Little CMS cannot be opened (the error names it), the primaries are collinear, the gamma is not
// positive, or the profile cannot be read or converted from.
bool ZVGColorTransformCreate(const ZVGColorSpace &p_space, ZVGColorTransformRef &r_transform);
// Whether the source takes CMYK words.
bool ZVGColorTransformIsCMYK(ZVGColorTransformRef p_transform);
// Converts the rows in place (stride in bytes). Answers false, pixels unchanged and an error pending, for an
// sRGB source, which has nothing to convert.
bool ZVGColorTransformApply(ZVGColorTransformRef p_transform, uint32_t *x_pixels, uint32_t p_width,
                            uint32_t p_height, size_t p_stride);
// None is allowed.
void ZVGColorTransformRelease(ZVGColorTransformRef p_transform);
