// The 100 pixel combiners against a plain per-channel reference written from the ink rules, over a set of
// premultiplied pixels that crosses every case (transparent, translucent, opaque, black, white, keyed), at
// several opacities; and the edge cases of the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/pixel_combiner.h"

namespace
{
// Computes the expected pixel of each table entry a second way, one channel at a time, and demands
// exact equality. Reference splits source and destination and picks a formula by ink;
// ReferenceCombine then applies the opacity and packs the bytes. Rounding is part of what is
// compared: D divides by 255 to the nearest, so D(127) is 0 and D(128) is 1, and it matters
// whether a formula rounds once or twice. Samples supplies the pixels, and two smaller tests pin
// strides and single results to literal values.
uint32_t D(uint32_t x)
{
    return (x + 128 + ((x + 128) >> 8)) >> 8;
}

struct Px
{
    int c[4]; // blue, green, red, alpha
};

Px Split(uint32_t p)
{
    return {{int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF), int(p >> 24)}};
}

// Nothing is masked here, so each channel must already be within 0 to 255; a larger one would
// spill into its neighbour.
uint32_t Join(const Px &p)
{
    return uint32_t(p.c[0]) | uint32_t(p.c[1]) << 8 | uint32_t(p.c[2]) << 16 | uint32_t(p.c[3]) << 24;
}

// Undoes premultiplication, truncating: 32 at alpha 128 gives 8160 / 128 = 63. Alpha must not be
// 0, which Reference ensures by returning early. A channel no greater than its alpha stays within
// 255.
int Un(int c, int a)
{
    return a == 255 ? c : c * 255 / a;
}

// Complement within a byte, used in place of ~ so that the bitwise inks never set bits above the
// low eight.
int N(int x)
{
    return 255 - x;
}

// B of the separable inks (rule 1 with Cd, rule 2 with d).
int B(int ink, int cs, int cd)
{
    switch (ink)
    {
    case 0: return 0;
    case 1: case 17: return cs & cd;
    case 2: case 16: return cs & N(cd);
    case 4: return N(cs) & cd;
    case 5: return cd;
    case 6: return cs ^ cd;
    case 7: return cs | cd;
    case 8: return N(cs) & N(cd);
    case 9: return N(cs) ^ cd;
    case 10: return N(cd);
    case 11: return cs | N(cd);
    case 12: return N(cs);
    case 13: return N(cs) | cd;
    case 14: return N(cs) | N(cd);
    case 15: return 255;
    case 18: return (cs + cd) / 2;
    case 19: return std::min(cs + cd, 255);
    case 20: return (cs + cd) % 256;
    case 21: return std::max(cs - cd, 0);
    case 23: return std::max(cs, cd);
    case 24: return (cs - cd + 256) % 256;
    case 25: return std::min(cs, cd);
    }
    // Inks 3 and 22 have no case because Reference works them out itself; they must not be sent
    // here.
    return -1;
}

// The blend term for premultiplied channels, left scaled by as * ad so that the caller divides by
// 255 just once, after adding the uncovered parts. It relies on s <= as and d <= ad.
long T(int ink, long s, long d, long as, long ad)
{
    switch (ink)
    {
    case 41: return 2 * d < ad ? 2 * s * d : as * ad - 2 * (ad - d) * (as - s);
    case 42: return std::min(s * ad, d * as);
    case 43: return std::max(s * ad, d * as);
    case 44: return s * ad + d * as < as * ad ? as * as * d / (as - s) : as * ad;
    // The condition can hold only when s < as, so the divisor is above 0. With both alphas 255, s
    // = 128 and d = 64, the term is 4161600 / 127 = 32768, which D brings to 129.
    case 45: return as * ad < s * ad + d * as ? as * (s * ad + d * as - as * ad) / s : 0;
    // As d * as never exceeds as * ad, the condition implies s > 0 and the division is defined.
    case 46: return 2 * s < as ? 2 * s * d : as * ad - 2 * (ad - d) * (as - s);
    case 47:
    {
        // The ratios below divide by both alphas.
        if (as == 0 || ad == 0)
            return 0;
        double cs = double(s) / as, cb = double(d) / ad, b;
        if (2 * s < as)
            b = cb - (1 - 2 * cs) * cb * (1 - cb);
        else if (8 * d < ad)
            b = cb + (2 * cs - 1) * (((16 * cb - 12) * cb + 4) * cb - cb);
        else
            b = cb + (2 * cs - 1) * (std::sqrt(cb) - cb);
        return long(std::floor(b * as * ad + 0.5));
    }
    }
    return 0;
}

// The result of ink k over destination d, before the opacity mix; `mixed` says whether the mix follows.
Px Reference(int entry, uint32_t sp, uint32_t dp, int o, bool &mixed)
{
    // Entries 50 to 99 repeat inks 0 to 49 for a destination taken as opaque.
    bool opaque = entry >= 50;
    int ink = entry % 50;
    Px s = Split(sp), d = Split(dp), r = d;
    int as = s.c[3], ad = d.c[3];
    mixed = true;
    if (ink == 3 || ink == 29)
    {
        // Opacity scales the source before the composition here, so mixing again afterwards would
        // apply it twice.
        mixed = false;
        if (sp == 0)
            return d;
        if (o < 255)
            for (int i = 0; i < 4; i++)
                s.c[i] = int(D(uint32_t(s.c[i] * o)));
        for (int i = 0; i < 4; i++)
            r.c[i] = s.c[i] + int(D(uint32_t(d.c[i] * (255 - s.c[3]))));
        return r;
    }
    if (ink <= 25)
    {
        if (as == 0)
            return d;
        // A translucent source with no colour lets the destination's colour through for ink 22;
        // opaque black is still drawn as black.
        bool keyed = ink == 22 && as != 255 && Un(s.c[0], as) == 0 && Un(s.c[1], as) == 0 && Un(s.c[2], as) == 0;
        auto b = [&](int i, int cd) { return ink == 22 ? (keyed ? cd : Un(s.c[i], as)) : B(ink, Un(s.c[i], as), cd); };
        if (!opaque)
        {
            if (ad == 0)
                return s;
            // The share covered by both pixels. It is rounded before it weights the blended
            // colour, and that product is rounded apart from the uncovered parts.
            int t = int(D(uint32_t(as * ad)));
            for (int i = 0; i < 3; i++)
                r.c[i] = int(D(uint32_t((255 - as) * d.c[i] + (255 - ad) * s.c[i]))) +
                         int(D(uint32_t(b(i, Un(d.c[i], ad)) * t)));
            r.c[3] = int(D(uint32_t((255 - as) * ad + (255 - ad) * as))) + t;
        }
        else
        {
            // An opaque destination needs no unpremultiplying, and one rounding covers the whole
            // sum.
            for (int i = 0; i < 3; i++)
                r.c[i] = int(D(uint32_t((255 - as) * d.c[i] + as * b(i, d.c[i]))));
            r.c[3] = int(D(uint32_t((255 - as) * ad + as * 255)));
        }
        return r;
    }
    // Rounds the two products separately, unlike pd_once: products of 100 and 100 give 0 + 0 here
    // but D(200) = 1 there.
    auto pd = [&](int fs, int fd) {
        for (int i = 0; i < 4; i++)
            r.c[i] = int(D(uint32_t(s.c[i] * fs))) + int(D(uint32_t(d.c[i] * fd)));
    };
    auto pd_once = [&](int fs, int fd) {
        for (int i = 0; i < 4; i++)
            r.c[i] = int(D(uint32_t(s.c[i] * fs + d.c[i] * fd)));
    };
    if (ink <= 38)
    {
        // With ad at 255, a factor of 255 - ad vanishes and a factor of ad keeps the channel
        // whole, which is why some opaque forms reduce to d, s or clear.
        switch (ink)
        {
        case 26: r = {{0, 0, 0, 0}}; break;
        case 27: r = s; break;
        case 28: r = d; break;
        case 30: opaque ? (void)(r = d) : pd(255 - ad, 255); break;
        case 31: opaque ? (void)(r = s) : pd(ad, 0); break;
        case 32: pd(0, as); break;
        case 33: opaque ? (void)(r = {{0, 0, 0, 0}}) : pd(255 - ad, 0); break;
        case 34: pd(0, 255 - as); break;
        case 35: opaque ? pd(255, 255 - as) : pd_once(ad, 255 - as); break;
        case 36: opaque ? pd(0, as) : pd_once(255 - ad, as); break;
        case 37: opaque ? pd(0, 255 - as) : pd_once(255 - ad, 255 - as); break;
        case 38:
            for (int i = 0; i < 4; i++)
                r.c[i] = std::min(s.c[i] + d.c[i], 255);
            break;
        }
        return r;
    }
    if (ink == 39)
    {
        for (int i = 0; i < 4; i++)
            r.c[i] = opaque ? int(D(uint32_t(s.c[i] * d.c[i])) + D(uint32_t(d.c[i] * (255 - as))))
                            : int(D(uint32_t(s.c[i] * (255 - ad) + d.c[i] * (255 - as))) +
                                  D(uint32_t(s.c[i] * d.c[i])));
        return r;
    }
    if (ink == 40)
    {
        for (int i = 0; i < 4; i++)
            r.c[i] = d.c[i] + int(D(uint32_t(s.c[i] * (255 - d.c[i]))));
        return r;
    }
    int ad4 = opaque ? 255 : ad;
    // The opaque forms of inks 41 to 49 give alpha 0 before the opacity mix, while their colours
    // are computed as if ad were 255.
    r.c[3] = opaque ? 0 : as + ad - int(D(uint32_t(as * ad)));
    for (int i = 0; i < 3; i++)
    {
        int sc = s.c[i], dc = d.c[i];
        if (ink == 48)
            r.c[i] = (sc + dc - 2 * int(D(uint32_t(std::min(sc * ad4, dc * as))))) & 0xFF;
        else if (ink == 49)
            r.c[i] = int(D(uint32_t(sc * (255 - dc) + dc * (255 - sc))));
        else
        {
            long sum = long(sc) * (255 - ad4) + long(dc) * (255 - as) + T(ink, sc, dc, as, ad4);
            // The inner clamp comes before the cast because a negative sum would become a huge
            // unsigned number.
            r.c[i] = std::clamp(int(D(uint32_t(std::clamp(sum, 0L, 0xFFFFFFL)))), 0, 255);
        }
    }
    return r;
}

uint32_t ReferenceCombine(int entry, uint32_t s, uint32_t d, int o)
{
    // Opacity 0 leaves the destination as it was for every ink, including those that clear or
    // copy.
    if (o == 0)
        return d;
    bool mixed;
    Px r = Reference(entry, s, d, o, mixed);
    if (!mixed || o == 255)
        return Join(r);
    Px dd = Split(d);
    // Alpha is mixed like the colours: at opacity 128, a result of 0 over 255 gives D(127 * 255) =
    // 127.
    for (int i = 0; i < 4; i++)
        r.c[i] = int(D(uint32_t(o * r.c[i] + (255 - o) * dd.c[i])));
    return Join(r);
}

// Premultiplied samples: every channel at most its alpha.
std::vector<uint32_t> Samples(bool p_opaque)
{
    std::vector<uint32_t> t_samples = {0x00000000, 0xFF000000, 0xFFFFFFFF, 0xFF804020, 0x80000000, 0x80808080,
                                       0x80402010, 0x01010000, 0xC0C00060, 0x40103F00, 0xFE0080FE, 0x7F7F7F7F};
    for (uint32_t i = 0; i < 24; i++)
    {
        // Scaling each colour by a / 255 keeps it no greater than alpha. For i = 0, a is 11 and
        // the pixel is 0x0B000008.
        uint32_t a = (i * 37 + 11) % 256, r = a * ((i * 53) % 256) / 255, g = a * ((i * 97 + 5) % 256) / 255,
                 b = a * ((i * 13 + 200) % 256) / 255;
        t_samples.push_back(a << 24 | r << 16 | g << 8 | b);
    }
    if (p_opaque)
        for (uint32_t &t_sample : t_samples)
        {
            // An opaque destination: alpha 255 and its colours as they are.
            t_sample |= 0xFF000000;
        }
    return t_samples;
}

TEST(PixelCombinerTest, EveryEntryMatchesThePerChannelReference)
{
    std::vector<uint32_t> t_sources = Samples(false);
    for (int entry = 0; entry < kZVPixelCombinerCount; entry++)
    {
        // Entries from 50 up are compared only over destinations with alpha 255, the case they are
        // made for.
        std::vector<uint32_t> t_destinations = Samples(entry >= 50);
        for (int o : {255, 128, 1, 0})
        {
            // One row: every source against every destination, in one call.
            std::vector<uint32_t> t_s, t_d;
            for (uint32_t s : t_sources)
                for (uint32_t d : t_destinations)
                {
                    t_s.push_back(s);
                    t_d.push_back(d);
                }
            // The combiner writes over its destination, so t_d stays untouched for the reference
            // to read.
            std::vector<uint32_t> t_out = t_d;
            ZVPixelCombinerTable[entry](t_out.data(), 0, t_s.data(), 0, uint32_t(t_out.size()), 1, uint32_t(o));
            int t_failures = 0;
            // Stops after three mismatches for each entry and opacity, to keep a broken ink's
            // output readable.
            for (size_t i = 0; i < t_out.size() && t_failures < 3; i++)
            {
                uint32_t t_expected = ReferenceCombine(entry, t_s[i], t_d[i], o);
                if (t_out[i] != t_expected)
                {
                    t_failures++;
                    ADD_FAILURE() << "entry " << entry << " opacity " << o << std::hex << " source " << t_s[i]
                                  << " destination " << t_d[i] << ": " << t_out[i] << ", expected " << t_expected;
                }
            }
        }
    }
}

TEST(PixelCombinerTest, RowsAdvanceByTheirStrides)
{
    uint32_t t_source[2 * 3] = {0xFF0000FF, 0xFF00FF00, 0, 0xFFFF0000, 0xFFFFFFFF, 0};
    uint32_t t_destination[2 * 4] = {};
    // Strides are in bytes: 16 is four destination pixels and 12 is three source pixels, for rows
    // two pixels wide. Entry 77 is ink 27, which copies the source, so source pixel 3 must land at
    // destination pixel 4.
    ZVPixelCombinerTable[77](t_destination, 16, t_source, 12, 2, 2, 255);
    EXPECT_EQ(t_destination[0], 0xFF0000FFu);
    EXPECT_EQ(t_destination[4], 0xFFFF0000u);
    EXPECT_EQ(t_destination[5], 0xFFFFFFFFu);
    EXPECT_EQ(t_destination[2], 0u);
}

TEST(PixelCombinerTest, RulesEdgeCases)
{
    for (uint32_t x = 0; x < 256; x++)
        EXPECT_EQ(ZVPixelDiv255(x * 255), x);
    uint32_t d = 0xFF102030, s = 0xFF0A0A0A;
    // subPin of source channels below the destination's gives 0; subOver of 0 - 10 gives 246 in that
    // channel only.
    uint32_t t_out = d;
    uint32_t t_dark = 0xFF000A00;
    ZVPixelCombinerTable[50 + 21](&t_out, 0, &s, 0, 1, 1, 255);
    EXPECT_EQ(t_out, 0xFF000000u);
    t_out = t_dark;
    uint32_t t_ten = 0xFF000000;
    ZVPixelCombinerTable[50 + 24](&t_out, 0, &t_ten, 0, 1, 1, 255);
    EXPECT_EQ(t_out, 0xFF00F600u);
    // The opaque blend entries leave alpha 0.
    for (int entry = 91; entry < 100; entry++)
    {
        t_out = d;
        ZVPixelCombinerTable[entry](&t_out, 0, &s, 0, 1, 1, 255);
        EXPECT_EQ(t_out >> 24, 0u) << entry;
    }
    // srcBic is srcAndReverse and notSrcBic is srcAnd.
    EXPECT_EQ(ZVPixelCombinerTable[16], ZVPixelCombinerTable[2]);
    EXPECT_EQ(ZVPixelCombinerTable[17], ZVPixelCombinerTable[1]);
    // Straight-alpha over: an unpremultiplied half-red over white.
    uint32_t t_white = 0xFFFFFFFF, t_red = 0x80FF0000;
    // The source is multiplied by its alpha first: red becomes 128 and gains 127 from the white,
    // making 255, while green and blue get only the 127, or 0x7F.
    ZVPixelCombineStraightOver(&t_white, 0, &t_red, 0, 1, 1, 255);
    EXPECT_EQ(t_white, 0xFFFF7F7Fu);
}
} // namespace
