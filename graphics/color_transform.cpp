// Colour transforms to sRGB over Little CMS.
#include "graphics/color_transform.h"

#include <cmath>
#include <new>

#include "foundation/error.h"
#include "foundation/string.h"
#include "graphics/shared_libraries.h"

struct ZVGColorTransform
{
    // None for an sRGB source.
    cmsHTRANSFORM transform;
    bool cmyk;
};

namespace
{

// Pixels as the library stores them: 0xAARRGGBB words are B, G, R, A in memory; a grey profile reads the
// first of the three equal colour bytes and skips the rest; CMYK words are C, M, Y, K.
constexpr cmsUInt32Number kFormatBGRA = TYPE_BGRA_8;
constexpr cmsUInt32Number kFormatGreyInBGRA = COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(3);
constexpr cmsUInt32Number kFormatCMYK = TYPE_CMYK_8;

bool Fail(const char *p_why)
{
    return ZVErrorThrowGeneric(ZVSTR(p_why));
}

// The primaries' chromaticities (z = 1 - x - y) as columns must be independent for the three scale factors
// that sum them to the white point to exist; the check is made in single precision, as the colour space
// stores them.
bool PrimariesAreIndependent(const double *p_chromaticities)
{
    float m[3][3];
    for (int c = 0; c < 3; c++)
    {
        float x = float(p_chromaticities[2 + 2 * c]), y = float(p_chromaticities[3 + 2 * c]);
        m[0][c] = x;
        m[1][c] = y;
        m[2][c] = 1.0f - x - y;
    }
    float t_determinant = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                          m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                          m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    return t_determinant != 0.0f && std::isfinite(t_determinant);
}

cmsHPROFILE CreateCalibratedProfile(const ZVGColorSpace &p_space)
{
    const double *c = p_space.chromaticities;
    if (!(p_space.gamma > 0) || !std::isfinite(p_space.gamma) || !(c[1] > 0))
        return nullptr;
    cmsCIExyY t_white = {c[0], c[1], 1.0};
    cmsCIExyYTRIPLE t_primaries = {{c[2], c[3], 1.0}, {c[4], c[5], 1.0}, {c[6], c[7], 1.0}};
    // Samples were encoded with the file's gamma; the curve that decodes them is its reciprocal.
    cmsToneCurve *t_curve = g_lcms.cmsBuildGamma(nullptr, 1.0 / p_space.gamma);
    if (t_curve == nullptr)
        return nullptr;
    cmsToneCurve *t_curves[3] = {t_curve, t_curve, t_curve};
    cmsHPROFILE t_profile = g_lcms.cmsCreateRGBProfile(&t_white, &t_primaries, t_curves);
    g_lcms.cmsFreeToneCurve(t_curve);
    return t_profile;
}

} // namespace

bool ZVGColorTransformLibraryOpen()
{
    return ZVGSharedLibraryOpen(kZVGSharedLibraryLittleCMS);
}

bool ZVGColorTransformCreate(const ZVGColorSpace &p_space, ZVGColorTransformRef &r_transform)
{
    if (p_space.kind == kZVGColorSpaceSRGB)
    {
        ZVGColorTransform *t_transform = new (std::nothrow) ZVGColorTransform{nullptr, false};
        if (t_transform == nullptr)
            return Fail("out of memory");
        r_transform = t_transform;
        return true;
    }
    if (p_space.kind != kZVGColorSpaceCalibratedRGB && p_space.kind != kZVGColorSpaceICCProfile)
        return Fail("unknown colour space kind");
    if (p_space.kind == kZVGColorSpaceCalibratedRGB && !PrimariesAreIndependent(p_space.chromaticities))
        return Fail("the colour space's primaries are collinear");
    if (p_space.kind == kZVGColorSpaceICCProfile &&
        (p_space.profile == nullptr || p_space.profile_size == 0 || p_space.profile_size > UINT32_MAX))
        return Fail("the colour profile is empty");
    if (!ZVGColorTransformLibraryOpen())
        return false;

    cmsHPROFILE t_source = p_space.kind == kZVGColorSpaceCalibratedRGB
                               ? CreateCalibratedProfile(p_space)
                               : g_lcms.cmsOpenProfileFromMem(p_space.profile, cmsUInt32Number(p_space.profile_size));
    if (t_source == nullptr)
        return Fail(p_space.kind == kZVGColorSpaceCalibratedRGB ? "the calibrated colour space cannot be made"
                                                                 : "the colour profile cannot be read");
    cmsUInt32Number t_format;
    switch (g_lcms.cmsGetColorSpace(t_source))
    {
    case cmsSigRgbData:
        t_format = kFormatBGRA;
        break;
    case cmsSigGrayData:
        t_format = kFormatGreyInBGRA;
        break;
    case cmsSigCmykData:
        t_format = kFormatCMYK;
        break;
    default:
        g_lcms.cmsCloseProfile(t_source);
        return Fail("the colour profile is not of RGB, grey or CMYK data");
    }
    cmsHPROFILE t_srgb = g_lcms.cmsCreate_sRGBProfile();
    cmsHTRANSFORM t_handle = nullptr;
    if (t_srgb != nullptr)
        t_handle = g_lcms.cmsCreateTransform(t_source, t_format, t_srgb, kFormatBGRA, INTENT_RELATIVE_COLORIMETRIC, 0);
    // The transform keeps what it needs of both profiles.
    g_lcms.cmsCloseProfile(t_source);
    if (t_srgb != nullptr)
        g_lcms.cmsCloseProfile(t_srgb);
    if (t_handle == nullptr)
        return Fail("no colour transform can be made from the colour profile");
    ZVGColorTransform *t_transform = new (std::nothrow) ZVGColorTransform{t_handle, t_format == kFormatCMYK};
    if (t_transform == nullptr)
    {
        g_lcms.cmsDeleteTransform(t_handle);
        return Fail("out of memory");
    }
    r_transform = t_transform;
    return true;
}

bool ZVGColorTransformIsCMYK(ZVGColorTransformRef p_transform)
{
    return p_transform != nullptr && p_transform->cmyk;
}

bool ZVGColorTransformApply(ZVGColorTransformRef p_transform, uint32_t *x_pixels, uint32_t p_width,
                            uint32_t p_height, size_t p_stride)
{
    if (p_transform == nullptr || p_transform->transform == nullptr)
        return Fail("an sRGB source has nothing to convert");
    if (p_width == 0 || p_height == 0)
        return true;
    if (p_stride < size_t(p_width) * 4 || p_stride > UINT32_MAX)
        return Fail("bad pixel rows");
    // In place: each pixel is read whole before its four bytes are written, and extra bytes of the output
    // (alpha) are left as they are.
    g_lcms.cmsDoTransformLineStride(p_transform->transform, x_pixels, x_pixels, p_width, p_height,
                                    cmsUInt32Number(p_stride), cmsUInt32Number(p_stride), 0, 0);
    if (p_transform->cmyk)
        for (uint32_t y = 0; y < p_height; y++)
        {
            uint32_t *t_row = reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(x_pixels) + y * p_stride);
            for (uint32_t x = 0; x < p_width; x++)
                t_row[x] |= 0xFF000000u;
        }
    return true;
}

void ZVGColorTransformRelease(ZVGColorTransformRef p_transform)
{
    if (p_transform == nullptr)
        return;
    if (p_transform->transform != nullptr)
        g_lcms.cmsDeleteTransform(p_transform->transform);
    delete p_transform;
}
