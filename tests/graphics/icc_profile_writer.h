// Small profiles written byte by byte, so that the colour tests know exactly what they do, over the D50
// connection space. An RGB display profile of matrix and tone-curve tags: the swapped one below has sRGB's
// red and green colorants exchanged and linear curves, so a sample (r, g, b) in it is the sRGB colour whose
// linear values are (g, r, b): its pixels convert to (enc(g), enc(r), enc(b)) with enc the sRGB encoding.
// A CMYK printer profile of one lookup table, of ideal inks (below).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace icc_profile_writer
{

inline void Put32(std::vector<uint8_t> &x_bytes, size_t p_at, uint32_t p_value)
{
    for (int i = 0; i < 4; i++)
        x_bytes[p_at + i] = uint8_t(p_value >> (24 - 8 * i));
}

inline uint32_t Signature(const char *p_four)
{
    return uint32_t(uint8_t(p_four[0])) << 24 | uint32_t(uint8_t(p_four[1])) << 16 |
           uint32_t(uint8_t(p_four[2])) << 8 | uint32_t(uint8_t(p_four[3]));
}

inline uint32_t Fixed16(double p_value)
{
    return uint32_t(int32_t(std::lround(p_value * 65536.0)));
}

struct XYZ
{
    double x, y, z;
};

// sRGB's colorants adapted to D50, as sRGB profiles carry them.
constexpr XYZ kSRGBRed = {0.4360747, 0.2225045, 0.0139322};
constexpr XYZ kSRGBGreen = {0.3850649, 0.7168786, 0.0971045};
constexpr XYZ kSRGBBlue = {0.1430804, 0.0606169, 0.7141733};
constexpr XYZ kD50 = {0.9642, 1.0, 0.8249};

struct Tag
{
    const char *signature;
    std::vector<uint8_t> data;
};

inline std::vector<uint8_t> XYZTag(XYZ p_value)
{
    std::vector<uint8_t> t_data(20, 0);
    Put32(t_data, 0, Signature("XYZ "));
    Put32(t_data, 8, Fixed16(p_value.x));
    Put32(t_data, 12, Fixed16(p_value.y));
    Put32(t_data, 16, Fixed16(p_value.z));
    return t_data;
}

// A version 2 profile of the class and data colour space given, over the XYZ connection space (D50), with
// the tags in the order given.
inline std::vector<uint8_t> MakeProfile(const char *p_class, const char *p_space, const std::vector<Tag> &p_tags)
{
    size_t t_offset = 128 + 4 + 12 * p_tags.size();
    std::vector<uint8_t> t_bytes(t_offset, 0);
    Put32(t_bytes, 128, uint32_t(p_tags.size()));
    for (size_t i = 0; i < p_tags.size(); i++)
    {
        Put32(t_bytes, 132 + 12 * i, Signature(p_tags[i].signature));
        Put32(t_bytes, 136 + 12 * i, uint32_t(t_bytes.size()));
        Put32(t_bytes, 140 + 12 * i, uint32_t(p_tags[i].data.size()));
        t_bytes.insert(t_bytes.end(), p_tags[i].data.begin(), p_tags[i].data.end());
        // Tags start on four-byte boundaries.
        t_bytes.resize((t_bytes.size() + 3) & ~size_t(3), 0);
    }
    Put32(t_bytes, 0, uint32_t(t_bytes.size()));
    Put32(t_bytes, 8, 0x02100000);
    Put32(t_bytes, 12, Signature(p_class));
    Put32(t_bytes, 16, Signature(p_space));
    Put32(t_bytes, 20, Signature("XYZ "));
    Put32(t_bytes, 36, Signature("acsp"));
    Put32(t_bytes, 68, Fixed16(kD50.x));
    Put32(t_bytes, 72, Fixed16(kD50.y));
    Put32(t_bytes, 76, Fixed16(kD50.z));
    return t_bytes;
}

// A display profile with the colorants given and every curve the gamma given (1 is linear).
inline std::vector<uint8_t> MakeRGBProfile(XYZ p_red, XYZ p_green, XYZ p_blue, double p_gamma)
{
    std::vector<uint8_t> t_curve(16, 0);
    Put32(t_curve, 0, Signature("curv"));
    Put32(t_curve, 8, 1);
    uint16_t t_gamma = uint16_t(std::lround(p_gamma * 256.0));
    t_curve[12] = uint8_t(t_gamma >> 8);
    t_curve[13] = uint8_t(t_gamma);
    return MakeProfile("mntr", "RGB ", {{"wtpt", XYZTag(kD50)}, {"rXYZ", XYZTag(p_red)}, {"gXYZ", XYZTag(p_green)},
                                       {"bXYZ", XYZTag(p_blue)}, {"rTRC", t_curve}, {"gTRC", t_curve},
                                       {"bTRC", t_curve}});
}

// A printer profile of half-strength inks: its one table (A2B0, a 16-bit lut of two grid points a side
// with straight input and output curves) gives each corner of the CMYK cube the XYZ of sRGB's colorants
// summed with the linear weights 1 - (c + k) / 2, 1 - (m + k) / 2 and 1 - (y + k) / 2. Those are affine in
// all four inks, which every interpolation the library may use (tetrahedral in three inks and linear in
// the fourth, or a finer grid resampled from this one) reproduces exactly between the corners, so any
// sample converts to the sRGB encoding of its weights (HalfInkChannel below). (Products of inks, as real
// inks have, are not: they would test the interpolation, not the conversion.)
inline std::vector<uint8_t> MakeHalfInkCMYKProfile()
{
    std::vector<uint8_t> t_lut(52, 0);
    Put32(t_lut, 0, Signature("mft2"));
    t_lut[8] = 4;
    t_lut[9] = 3;
    t_lut[10] = 2;
    // The matrix (used only for XYZ input) is the identity.
    for (int i = 0; i < 3; i++)
        Put32(t_lut, 12 + 16 * i, Fixed16(1.0));
    auto t_put16 = [&](uint32_t p_value) {
        t_lut.push_back(uint8_t(p_value >> 8));
        t_lut.push_back(uint8_t(p_value));
    };
    t_lut[48] = 0, t_lut[49] = 2;
    t_lut[50] = 0, t_lut[51] = 2;
    for (int i = 0; i < 4; i++)
        t_put16(0), t_put16(65535);
    // The grid: cyan varies slowest, black fastest; XYZ in 16 bits is 1.0 at 0x8000.
    for (int c = 0; c < 2; c++)
        for (int m = 0; m < 2; m++)
            for (int y = 0; y < 2; y++)
                for (int k = 0; k < 2; k++)
                {
                    double r = 1 - (c + k) / 2.0, g = 1 - (m + k) / 2.0, b = 1 - (y + k) / 2.0;
                    double t_xyz[3] = {r * kSRGBRed.x + g * kSRGBGreen.x + b * kSRGBBlue.x,
                                       r * kSRGBRed.y + g * kSRGBGreen.y + b * kSRGBBlue.y,
                                       r * kSRGBRed.z + g * kSRGBGreen.z + b * kSRGBBlue.z};
                    for (double v : t_xyz)
                        t_put16(uint32_t(std::lround(v * 32768.0)));
                }
    for (int i = 0; i < 3; i++)
        t_put16(0), t_put16(65535);
    return MakeProfile("prtr", "CMYK", {{"wtpt", XYZTag(kD50)}, {"A2B0", t_lut}});
}

inline std::vector<uint8_t> MakeSwappedLinearProfile()
{
    return MakeRGBProfile(kSRGBGreen, kSRGBRed, kSRGBBlue, 1.0);
}

// The sRGB encoding of a linear sample, both 0-255.
inline double EncodeSRGB(double p_linear)
{
    double v = p_linear / 255.0;
    v = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
    return v * 255.0;
}

// What the half-ink profile makes of a CMYK sample (each 0-255): its sRGB channel in 0-255 for the ink
// given (cyan for red, magenta for green, yellow for blue).
inline double HalfInkChannel(double p_ink, double p_black)
{
    return EncodeSRGB(255.0 - (p_ink + p_black) / 2.0);
}

} // namespace icc_profile_writer
