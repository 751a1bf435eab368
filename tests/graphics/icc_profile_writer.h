// A small RGB display profile written byte by byte, so that the colour tests know exactly what it does:
// matrix and tone-curve tags over the D50 connection space. The swapped profile below has sRGB's red and
// green colorants exchanged and linear curves, so a sample (r, g, b) in it is the sRGB colour whose linear
// values are (g, r, b): its pixels convert to (enc(g), enc(r), enc(b)) with enc the sRGB encoding.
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

// A version 2 display profile with the colorants given and every curve the gamma given (1 is linear).
inline std::vector<uint8_t> MakeRGBProfile(XYZ p_red, XYZ p_green, XYZ p_blue, double p_gamma)
{
    struct Tag
    {
        const char *signature;
        std::vector<uint8_t> data;
    };
    auto t_xyz = [](XYZ p_value) {
        std::vector<uint8_t> t_data(20, 0);
        Put32(t_data, 0, Signature("XYZ "));
        Put32(t_data, 8, Fixed16(p_value.x));
        Put32(t_data, 12, Fixed16(p_value.y));
        Put32(t_data, 16, Fixed16(p_value.z));
        return t_data;
    };
    std::vector<uint8_t> t_curve(16, 0);
    Put32(t_curve, 0, Signature("curv"));
    Put32(t_curve, 8, 1);
    uint16_t t_gamma = uint16_t(std::lround(p_gamma * 256.0));
    t_curve[12] = uint8_t(t_gamma >> 8);
    t_curve[13] = uint8_t(t_gamma);
    Tag t_tags[] = {{"wtpt", t_xyz(kD50)}, {"rXYZ", t_xyz(p_red)},  {"gXYZ", t_xyz(p_green)},
                    {"bXYZ", t_xyz(p_blue)}, {"rTRC", t_curve},      {"gTRC", t_curve},
                    {"bTRC", t_curve}};
    size_t t_count = sizeof t_tags / sizeof t_tags[0];
    size_t t_offset = 128 + 4 + 12 * t_count;
    std::vector<uint8_t> t_bytes(t_offset, 0);
    Put32(t_bytes, 128, uint32_t(t_count));
    for (size_t i = 0; i < t_count; i++)
    {
        Put32(t_bytes, 132 + 12 * i, Signature(t_tags[i].signature));
        Put32(t_bytes, 136 + 12 * i, uint32_t(t_bytes.size()));
        Put32(t_bytes, 140 + 12 * i, uint32_t(t_tags[i].data.size()));
        t_bytes.insert(t_bytes.end(), t_tags[i].data.begin(), t_tags[i].data.end());
    }
    Put32(t_bytes, 0, uint32_t(t_bytes.size()));
    Put32(t_bytes, 8, 0x02100000);
    Put32(t_bytes, 12, Signature("mntr"));
    Put32(t_bytes, 16, Signature("RGB "));
    Put32(t_bytes, 20, Signature("XYZ "));
    Put32(t_bytes, 36, Signature("acsp"));
    Put32(t_bytes, 68, Fixed16(kD50.x));
    Put32(t_bytes, 72, Fixed16(kD50.y));
    Put32(t_bytes, 76, Fixed16(kD50.z));
    return t_bytes;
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

} // namespace icc_profile_writer
