// The 100 pixel combiners. Four rules cover the inks: a separable per-channel function on unpremultiplied
// colours (for destinations with alpha and for opaque ones), the Porter-Duff factors, and the blend rule of
// the separable blend modes. The Porter-Duff and source-over loops work on two channels per 32-bit word;
// the others per channel, as they need the unpremultiplied colours.
#include "graphics/pixel_combiner.h"

#include <algorithm>
#include <cmath>

namespace
{
// Combines a rectangle of 32-bit pixels, alpha in the top byte, into a destination in place. Most
// inks are a function from a source and a destination pixel to the new pixel; Combine turns such a
// function into the row loop and fades its result by the opacity, while source-over has loops of
// its own. Pixels are premultiplied, apart from the source of ZVPixelCombineStraightOver. Callers
// pick a loop by its position in ZVPixelCombinerTable, whose second half holds the same inks for
// opaque destinations.
inline uint32_t Channel(uint32_t p_pixel, int p_index)
{
    return (p_pixel >> (8 * p_index)) & 0xFF;
}

inline uint32_t Div255(uint32_t x)
{
    return ZVPixelDiv255(x);
}

// x · f / 255 rounded, on the two channels of each half (red and blue, alpha and green) at once; exact
// while every product stays below 65536 - 128.
inline uint32_t ScalePixel(uint32_t p_pixel, uint32_t p_factor)
{
    // The two channels sit 16 bits apart, so a product of at most 255 · 255 = 65025, plus 128 for
    // rounding, cannot spill into its neighbour. Adding the high byte before the final shift turns
    // a division by 256 into one by 255: 200 · 128 gives 25728, then 25828, then 100.
    uint32_t rb = (p_pixel & 0x00FF00FF) * p_factor + 0x00800080;
    uint32_t ag = ((p_pixel >> 8) & 0x00FF00FF) * p_factor + 0x00800080;
    rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
    ag = ((ag + ((ag >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
    return rb | (ag << 8);
}

// The alpha must not be zero; the callers return early on that. The division truncates: channel 64
// at alpha 128 gives 127.
inline uint32_t Unpremultiply(uint32_t p_channel, uint32_t p_alpha)
{
    return p_alpha == 255 ? p_channel : p_channel * 255 / p_alpha;
}

// Fades the finished pixel, alpha included, towards the old destination. A result of 200 over 100
// at opacity 51 gives (51 · 200 + 204 · 100) / 255 = 120.
inline uint32_t Mix(uint32_t p_result, uint32_t p_destination, uint32_t p_opacity)
{
    if (p_opacity == 255)
        return p_result;
    uint32_t t_out = 0;
    for (int i = 0; i < 4; i++)
        t_out |= Div255(p_opacity * Channel(p_result, i) + (255 - p_opacity) * Channel(p_destination, i)) << (8 * i);
    return t_out;
}

typedef uint32_t (*PixelFunction)(uint32_t s, uint32_t d);

// The pixel function is a template argument, so it can be inlined into the loop instead of being
// called through a pointer for each pixel.
template <PixelFunction F, bool kMix>
void Combine(uint32_t *p_destination, int32_t p_destination_stride, const uint32_t *p_source, int32_t p_source_stride,
             uint32_t p_width, uint32_t p_height, uint32_t p_opacity)
{
    // The low byte alone counts. Opacity zero leaves the destination untouched even for inks that
    // would clear it.
    uint32_t o = p_opacity & 0xFF;
    if (o == 0)
        return;
    for (uint32_t y = 0; y < p_height; y++)
    {
        // Strides are in bytes, hence the char pointer. The signed, pointer-wide product lets a
        // negative stride walk the rows upwards.
        uint32_t *t_d = reinterpret_cast<uint32_t *>(reinterpret_cast<char *>(p_destination) +
                                                     intptr_t(p_destination_stride) * intptr_t(y));
        const uint32_t *t_s = reinterpret_cast<const uint32_t *>(reinterpret_cast<const char *>(p_source) +
                                                                 intptr_t(p_source_stride) * intptr_t(y));
        for (uint32_t x = 0; x < p_width; x++)
            t_d[x] = kMix ? Mix(F(t_s[x], t_d[x]), t_d[x], o) : F(t_s[x], t_d[x]);
    }
}

// Rule 1 and rule 2, with B given per channel on unpremultiplied values.
typedef uint32_t (*Separable)(uint32_t cs, uint32_t cd);

template <Separable B> uint32_t SeparableAlpha(uint32_t s, uint32_t d)
{
    uint32_t as = s >> 24, ad = d >> 24;
    // The two early returns give the right answer when one side is transparent, and also keep zero
    // away from the divisions in Unpremultiply.
    if (as == 0)
        return d;
    if (ad == 0)
        return s;
    // The weight of the area both pixels cover, where B decides the colour; outside it each pixel
    // keeps its own.
    uint32_t t = Div255(as * ad);
    // The parts covered by one pixel alone plus the shared part. With both alphas 128 that is 127
    // + 64 = 191.
    uint32_t r = (Div255((255 - as) * ad + (255 - ad) * as) + t) << 24;
    for (int i = 0; i < 3; i++)
    {
        uint32_t sc = Channel(s, i), dc = Channel(d, i);
        uint32_t b = B(Unpremultiply(sc, as), Unpremultiply(dc, ad)) & 0xFF;
        r += (Div255((255 - as) * dc + (255 - ad) * sc) + Div255(b * t)) << (8 * i);
    }
    return r;
}

// With an opaque destination the formula shrinks to a blend from the old colour to B's by the
// source alpha: 100 towards 200 at alpha 128 gives 150. The destination needs no unpremultiplying,
// and the source still does, hence the early return for alpha 0.
template <Separable B> uint32_t SeparableOpaque(uint32_t s, uint32_t d)
{
    uint32_t as = s >> 24, ad = d >> 24;
    if (as == 0)
        return d;
    uint32_t r = Div255((255 - as) * ad + as * 255) << 24;
    for (int i = 0; i < 3; i++)
    {
        uint32_t dc = Channel(d, i);
        uint32_t b = B(Unpremultiply(Channel(s, i), as), dc) & 0xFF;
        r |= Div255((255 - as) * dc + as * b) << (8 * i);
    }
    return r;
}

// With this as B, the shared area keeps the destination's colour; with KeySource it takes the
// source's.
uint32_t KeyDestination(uint32_t, uint32_t cd)
{
    return cd;
}

uint32_t KeySource(uint32_t cs, uint32_t)
{
    return cs;
}

// The colour-key ink: a translucent source whose colour is black shows the destination's colour.
uint32_t KeyedAlpha(uint32_t s, uint32_t d)
{
    uint32_t as = s >> 24;
    // Alphas 0 and 255 are ruled out first: the one would divide by zero, and opaque black is to
    // be drawn as black. For the alphas left, the quotient is zero just when all three channels
    // are zero.
    bool t_keyed = as != 255 && as != 0 && (Channel(s, 0) | Channel(s, 1) | Channel(s, 2)) * 255 / as == 0;
    return t_keyed ? SeparableAlpha<KeyDestination>(s, d)
                   : SeparableAlpha<KeySource>(s, d);
}

uint32_t KeyedOpaque(uint32_t s, uint32_t d)
{
    uint32_t as = s >> 24;
    bool t_keyed = as != 255 && as != 0 && (Channel(s, 0) | Channel(s, 1) | Channel(s, 2)) * 255 / as == 0;
    return t_keyed ? SeparableOpaque<KeyDestination>(s, d)
                   : SeparableOpaque<KeySource>(s, d);
}

void SourceOver(uint32_t *p_destination, int32_t p_destination_stride, const uint32_t *p_source,
                int32_t p_source_stride, uint32_t p_width, uint32_t p_height, uint32_t p_opacity)
{
    uint32_t o = p_opacity & 0xFF;
    if (o == 0)
        return;
    for (uint32_t y = 0; y < p_height; y++)
    {
        uint32_t *t_d = reinterpret_cast<uint32_t *>(reinterpret_cast<char *>(p_destination) +
                                                     intptr_t(p_destination_stride) * intptr_t(y));
        const uint32_t *t_s = reinterpret_cast<const uint32_t *>(reinterpret_cast<const char *>(p_source) +
                                                                 intptr_t(p_source_stride) * intptr_t(y));
        auto t_over = [&](uint32_t x) {
            uint32_t s = t_s[x];
            // An all-zero pixel would add nothing and scale the destination by 255, so it is
            // skipped.
            if (s == 0)
                return;
            // Opacity scales all four channels before the alpha is read, so that the destination
            // is weakened by the reduced alpha and not by the original one.
            if (o != 255)
                s = ScalePixel(s, o);
            // A plain 32-bit addition does for all channels because the source is premultiplied: a
            // channel is at most its alpha, the scaled destination at most 255 minus it, and no
            // sum carries. Half-transparent white over white gives 128 + 127 = 255.
            t_d[x] = s + ScalePixel(t_d[x], 255 - (s >> 24));
        };
        uint32_t x = 0;
        // At full opacity an opaque source pixel replaces the destination (its factor 0 scales that to 0):
        // eight opaque pixels, told at once by anding their alphas, are copied whole.
        if (o == 255)
            for (; x + 8 <= p_width; x += 8)
            {
                const uint32_t *q = t_s + x;
                // The joint alpha is 255 just when all eight are; one lesser pixel sends the whole
                // group through the general step.
                if ((((q[0] & q[1]) & (q[2] & q[3]) & (q[4] & q[5]) & (q[6] & q[7])) >> 24) == 255)
                    std::copy_n(q, 8, t_d + x);
                else
                    for (uint32_t i = 0; i < 8; i++)
                        t_over(x + i);
            }
        // Handles the up to seven pixels left over, or the full row when the opacity is below 255.
        for (; x < p_width; x++)
            t_over(x);
    }
}

// Rule 3: r = div255(s · Fs) + div255(d · Fd), each term rounded on its own.
template <uint32_t (*Fs)(uint32_t as, uint32_t ad), uint32_t (*Fd)(uint32_t as, uint32_t ad)>
uint32_t PorterDuff(uint32_t s, uint32_t d)
{
    uint32_t as = s >> 24, ad = d >> 24;
    // The words are added without clamping, so the factors must keep each channel's sum within 255
    // for premultiplied pixels.
    return ScalePixel(s, Fs(as, ad)) + ScalePixel(d, Fd(as, ad));
}

// The atop and xor operators over destinations with alpha round the sum once.
template <uint32_t (*Fs)(uint32_t as, uint32_t ad), uint32_t (*Fd)(uint32_t as, uint32_t ad)>
uint32_t PorterDuffOnce(uint32_t s, uint32_t d)
{
    // Rounding once avoids adding up two errors: terms of 130 and 130 would round to 1 each and
    // make 2, while 260 / 255 rounds to 1.
    uint32_t as = s >> 24, ad = d >> 24, fs = Fs(as, ad), fd = Fd(as, ad), r = 0;
    for (int i = 0; i < 4; i++)
        r |= Div255(Channel(s, i) * fs + Channel(d, i) * fd) << (8 * i);
    return r;
}

// The factors for the two templates above: the share of a pixel to keep, from 0 to 255, chosen
// from the two alphas.
uint32_t Zero(uint32_t, uint32_t)
{
    return 0;
}
uint32_t Full(uint32_t, uint32_t)
{
    return 255;
}
uint32_t SourceAlpha(uint32_t as, uint32_t)
{
    return as;
}
uint32_t DestinationAlpha(uint32_t, uint32_t ad)
{
    return ad;
}
uint32_t InverseSourceAlpha(uint32_t as, uint32_t)
{
    return 255 - as;
}
uint32_t InverseDestinationAlpha(uint32_t, uint32_t ad)
{
    return 255 - ad;
}

uint32_t Clear(uint32_t, uint32_t)
{
    return 0;
}
uint32_t Source(uint32_t s, uint32_t)
{
    return s;
}
uint32_t Destination(uint32_t, uint32_t d)
{
    return d;
}

// Each channel is capped before it is shifted into place; 200 + 100 would otherwise carry into the
// next channel.
uint32_t Plus(uint32_t s, uint32_t d)
{
    uint32_t r = 0;
    for (int i = 0; i < 4; i++)
        r |= std::min<uint32_t>(Channel(s, i) + Channel(d, i), 255) << (8 * i);
    return r;
}

uint32_t MultiplyAlpha(uint32_t s, uint32_t d)
{
    uint32_t as = s >> 24, ad = d >> 24, r = 0;
    // Alpha goes through the same formula as the colours: with the alphas as channels it gives
    // their union, so no separate step is needed. The cap covers the two roundings.
    for (int i = 0; i < 4; i++)
    {
        uint32_t sc = Channel(s, i), dc = Channel(d, i);
        r |= std::min<uint32_t>(Div255(sc * (255 - ad) + dc * (255 - as)) + Div255(sc * dc), 255) << (8 * i);
    }
    return r;
}

// The general formula with a destination alpha of 255, where the term for source alone is zero.
uint32_t MultiplyOpaque(uint32_t s, uint32_t d)
{
    uint32_t as = s >> 24, r = 0;
    for (int i = 0; i < 4; i++)
    {
        uint32_t sc = Channel(s, i), dc = Channel(d, i);
        r |= std::min<uint32_t>(Div255(sc * dc) + Div255(dc * (255 - as)), 255) << (8 * i);
    }
    return r;
}

// Source plus destination minus their product. It needs neither alpha, which lets both halves of
// the table use it.
uint32_t Screen(uint32_t s, uint32_t d)
{
    uint32_t r = 0;
    for (int i = 0; i < 4; i++)
    {
        uint32_t sc = Channel(s, i), dc = Channel(d, i);
        r |= std::min<uint32_t>(dc + Div255(sc * (255 - dc)), 255) << (8 * i);
    }
    return r;
}

// Rule 4: T in 255² units from the premultiplied channels and alphas.
typedef int64_t (*BlendTerm)(int64_t s, int64_t d, int64_t as, int64_t ad);

int64_t OverlayTerm(int64_t s, int64_t d, int64_t as, int64_t ad)
{
    // Comparing 2 · d with ad asks whether the destination's colour is below one half without
    // dividing. HardLightTerm is the same with the test made on the source.
    return 2 * d < ad ? 2 * s * d : as * ad - 2 * (ad - d) * (as - s);
}
int64_t DarkenTerm(int64_t s, int64_t d, int64_t as, int64_t ad)
{
    // Cross-multiplying compares the unpremultiplied colours. For 50 at alpha 100 against 100 at
    // alpha 255 it is 12750 against 10000, so the destination is the darker one.
    return std::min(s * ad, d * as);
}
int64_t LightenTerm(int64_t s, int64_t d, int64_t as, int64_t ad)
{
    return std::max(s * ad, d * as);
}
int64_t DodgeTerm(int64_t s, int64_t d, int64_t as, int64_t ad)
{
    // The condition says that the two colours add up to less than 1. It cannot hold when s equals
    // as, so the divisor is never zero there.
    return s * ad + d * as < as * ad ? as * as * d / (as - s) : as * ad;
}
int64_t BurnTerm(int64_t s, int64_t d, int64_t as, int64_t ad)
{
    // For a premultiplied destination the condition cannot hold with s at zero, which keeps the
    // division valid.
    return as * ad < s * ad + d * as ? as * (s * ad + d * as - as * ad) / s : 0;
}
int64_t HardLightTerm(int64_t s, int64_t d, int64_t as, int64_t ad)
{
    return 2 * s < as ? 2 * s * d : as * ad - 2 * (ad - d) * (as - s);
}
// Soft light of the unpremultiplied colours (the compositing standard's function), scaled by both alphas.
int64_t SoftLightTerm(int64_t s, int64_t d, int64_t as, int64_t ad)
{
    if (as == 0 || ad == 0)
        return 0;
    double cs = double(s) / double(as), cb = double(d) / double(ad), b;
    if (2 * s < as)
        b = cb - (1 - 2 * cs) * cb * (1 - cb);
    else if (8 * d < ad)
        b = cb + (2 * cs - 1) * ((((16 * cb - 12) * cb + 4) * cb) - cb);
    else
        b = cb + (2 * cs - 1) * (std::sqrt(cb) - cb);
    // Brings the colour, 0 to 1, to the 255² units of the other terms, rounded to the nearest
    // integer.
    return int64_t(std::floor(b * double(as) * double(ad) + 0.5));
}

inline uint32_t ClampByte(int64_t p_value)
{
    return uint32_t(std::clamp<int64_t>(p_value, 0, 255));
}

template <BlendTerm T, bool kOpaque> uint32_t Blend(uint32_t s, uint32_t d)
{
    // For an opaque destination the alpha is taken as 255 whatever the top byte holds, and the top
    // byte of the result is left at 0.
    int64_t as = s >> 24, ad = kOpaque ? 255 : d >> 24;
    uint32_t r = kOpaque ? 0 : uint32_t(as + ad - Div255(uint32_t(as * ad))) << 24;
    for (int i = 0; i < 3; i++)
    {
        int64_t sc = Channel(s, i), dc = Channel(d, i);
        // The source outside the destination, the destination outside the source, and the term for
        // the area they share, all in 255² units so that one division finishes the channel.
        int64_t t_sum = sc * (255 - ad) + dc * (255 - as) + T(sc, dc, as, ad);
        // Negative sums become 0 and large ones are cut before the narrowing to 32 bits, so a term
        // out of range ends as 0 or 255 and does not wrap.
        r |= ClampByte(t_sum < 0 ? 0 : Div255(uint32_t(std::min<int64_t>(t_sum, 0xFFFFFF)))) << (8 * i);
    }
    return r;
}

template <bool kOpaque> uint32_t Difference(uint32_t s, uint32_t d)
{
    uint32_t as = s >> 24, ad = kOpaque ? 255 : d >> 24;
    uint32_t r = kOpaque ? 0 : (as + ad - Div255(as * ad)) << 24;
    for (int i = 0; i < 3; i++)
    {
        uint32_t sc = Channel(s, i), dc = Channel(d, i);
        // With both pixels opaque this is the distance between the colours: 200 and 50 give 250 -
        // 2 · 50 = 150. The mask keeps a rounding excess out of the next channel.
        r |= ((sc + dc - 2 * Div255(std::min(sc * ad, dc * as))) & 0xFF) << (8 * i);
    }
    return r;
}

template <bool kOpaque> uint32_t Exclusion(uint32_t s, uint32_t d)
{
    uint32_t as = s >> 24, ad = kOpaque ? 255 : d >> 24;
    uint32_t r = kOpaque ? 0 : (as + ad - Div255(as * ad)) << 24;
    for (int i = 0; i < 3; i++)
    {
        uint32_t sc = Channel(s, i), dc = Channel(d, i);
        // Full source turns the destination round: 255 against 100 gives 155.
        r |= ClampByte(Div255(sc * (255 - dc) + dc * (255 - sc))) << (8 * i);
    }
    return r;
}

// The separable functions of inks 0-25.
uint32_t BClear(uint32_t, uint32_t)
{
    return 0;
}
uint32_t BAnd(uint32_t cs, uint32_t cd)
{
    return cs & cd;
}
uint32_t BAndReverse(uint32_t cs, uint32_t cd)
{
    return cs & (255 - cd);
}
uint32_t BNotAnd(uint32_t cs, uint32_t cd)
{
    return (255 - cs) & cd;
}
// Keeping the destination's colour does not mean keeping the pixel: over a translucent destination
// SeparableAlpha still adds the source where it is alone and raises the alpha.
uint32_t BNoop(uint32_t, uint32_t cd)
{
    return cd;
}
uint32_t BXor(uint32_t cs, uint32_t cd)
{
    return cs ^ cd;
}
uint32_t BOr(uint32_t cs, uint32_t cd)
{
    return cs | cd;
}
uint32_t BNotAndReverse(uint32_t cs, uint32_t cd)
{
    return (255 - cs) & (255 - cd);
}
uint32_t BNotXor(uint32_t cs, uint32_t cd)
{
    return (255 - cs) ^ cd;
}
uint32_t BReverse(uint32_t, uint32_t cd)
{
    return 255 - cd;
}
uint32_t BOrReverse(uint32_t cs, uint32_t cd)
{
    return cs | (255 - cd);
}
uint32_t BNotCopy(uint32_t cs, uint32_t)
{
    return 255 - cs;
}
uint32_t BNotOr(uint32_t cs, uint32_t cd)
{
    return (255 - cs) | cd;
}
uint32_t BNotOrReverse(uint32_t cs, uint32_t cd)
{
    return (255 - cs) | (255 - cd);
}
uint32_t BSet(uint32_t, uint32_t)
{
    return 255;
}
uint32_t BBlend(uint32_t cs, uint32_t cd)
{
    return (cs + cd) / 2;
}
uint32_t BAddPin(uint32_t cs, uint32_t cd)
{
    return std::min<uint32_t>(cs + cd, 255);
}
uint32_t BAddOver(uint32_t cs, uint32_t cd)
{
    // Wraps round, where BAddPin stops at 255: 200 + 100 gives 44.
    return (cs + cd) & 0xFF;
}
uint32_t BSubPin(uint32_t cs, uint32_t cd)
{
    // Compared first, as the unsigned difference would wrap to a huge value.
    return cs > cd ? cs - cd : 0;
}
uint32_t BAddMax(uint32_t cs, uint32_t cd)
{
    return std::max(cs, cd);
}
uint32_t BSubOver(uint32_t cs, uint32_t cd)
{
    // Wraps on purpose: 50 - 100 gives 206.
    return (cs - cd) & 0xFF;
}
uint32_t BAdMin(uint32_t cs, uint32_t cd)
{
    return std::min(cs, cd);
}

#define ZV_SEPARABLE(B) Combine<SeparableAlpha<B>, true>
#define ZV_SEPARABLE_OPAQUE(B) Combine<SeparableOpaque<B>, true>
#define ZV_PD(Fs, Fd) Combine<PorterDuff<Fs, Fd>, true>
#define ZV_PD_ONCE(Fs, Fd) Combine<PorterDuffOnce<Fs, Fd>, true>
// Arguments with a comma of their own, such as a Blend with two template parameters, need extra
// parentheses in the table, or the preprocessor would split them.
#define ZV_PIXEL(F) Combine<F, true>
} // namespace

// The position is the ink number, so entries must not be reordered; the opaque version of an ink
// stands 50 places later. Some operators become simpler there: entry 30 scales the source by the
// inverse destination alpha, which is 0 for an opaque destination, so entry 80 is plain
// Destination.
const ZVPixelCombiner ZVPixelCombinerTable[kZVPixelCombinerCount] = {
    // Destinations with alpha.
    ZV_SEPARABLE(BClear), ZV_SEPARABLE(BAnd), ZV_SEPARABLE(BAndReverse), SourceOver, ZV_SEPARABLE(BNotAnd),
    ZV_SEPARABLE(BNoop), ZV_SEPARABLE(BXor), ZV_SEPARABLE(BOr), ZV_SEPARABLE(BNotAndReverse), ZV_SEPARABLE(BNotXor),
    ZV_SEPARABLE(BReverse), ZV_SEPARABLE(BOrReverse), ZV_SEPARABLE(BNotCopy), ZV_SEPARABLE(BNotOr),
    ZV_SEPARABLE(BNotOrReverse), ZV_SEPARABLE(BSet), ZV_SEPARABLE(BAndReverse), ZV_SEPARABLE(BAnd),
    ZV_SEPARABLE(BBlend), ZV_SEPARABLE(BAddPin), ZV_SEPARABLE(BAddOver), ZV_SEPARABLE(BSubPin), ZV_PIXEL(KeyedAlpha),
    ZV_SEPARABLE(BAddMax), ZV_SEPARABLE(BSubOver), ZV_SEPARABLE(BAdMin),
    // 26-38: the Porter-Duff operators.
    ZV_PIXEL(Clear), ZV_PIXEL(Source), ZV_PIXEL(Destination), SourceOver,
    ZV_PD(InverseDestinationAlpha, Full), ZV_PD(DestinationAlpha, Zero), ZV_PD(Zero, SourceAlpha),
    ZV_PD(InverseDestinationAlpha, Zero), ZV_PD(Zero, InverseSourceAlpha),
    ZV_PD_ONCE(DestinationAlpha, InverseSourceAlpha), ZV_PD_ONCE(InverseDestinationAlpha, SourceAlpha),
    ZV_PD_ONCE(InverseDestinationAlpha, InverseSourceAlpha), ZV_PIXEL(Plus),
    // 39-49: the blend modes.
    ZV_PIXEL(MultiplyAlpha), ZV_PIXEL(Screen), ZV_PIXEL((Blend<OverlayTerm, false>)),
    ZV_PIXEL((Blend<DarkenTerm, false>)), ZV_PIXEL((Blend<LightenTerm, false>)), ZV_PIXEL((Blend<DodgeTerm, false>)),
    ZV_PIXEL((Blend<BurnTerm, false>)), ZV_PIXEL((Blend<HardLightTerm, false>)),
    ZV_PIXEL((Blend<SoftLightTerm, false>)), ZV_PIXEL(Difference<false>), ZV_PIXEL(Exclusion<false>),

    // Opaque destinations.
    ZV_SEPARABLE_OPAQUE(BClear), ZV_SEPARABLE_OPAQUE(BAnd), ZV_SEPARABLE_OPAQUE(BAndReverse), SourceOver,
    ZV_SEPARABLE_OPAQUE(BNotAnd), ZV_SEPARABLE_OPAQUE(BNoop), ZV_SEPARABLE_OPAQUE(BXor), ZV_SEPARABLE_OPAQUE(BOr),
    ZV_SEPARABLE_OPAQUE(BNotAndReverse), ZV_SEPARABLE_OPAQUE(BNotXor), ZV_SEPARABLE_OPAQUE(BReverse),
    ZV_SEPARABLE_OPAQUE(BOrReverse), ZV_SEPARABLE_OPAQUE(BNotCopy), ZV_SEPARABLE_OPAQUE(BNotOr),
    ZV_SEPARABLE_OPAQUE(BNotOrReverse), ZV_SEPARABLE_OPAQUE(BSet), ZV_SEPARABLE_OPAQUE(BAndReverse),
    ZV_SEPARABLE_OPAQUE(BAnd), ZV_SEPARABLE_OPAQUE(BBlend), ZV_SEPARABLE_OPAQUE(BAddPin),
    ZV_SEPARABLE_OPAQUE(BAddOver), ZV_SEPARABLE_OPAQUE(BSubPin), ZV_PIXEL(KeyedOpaque), ZV_SEPARABLE_OPAQUE(BAddMax),
    ZV_SEPARABLE_OPAQUE(BSubOver), ZV_SEPARABLE_OPAQUE(BAdMin),
    // 76-88.
    ZV_PIXEL(Clear), ZV_PIXEL(Source), ZV_PIXEL(Destination), SourceOver, ZV_PIXEL(Destination), ZV_PIXEL(Source),
    ZV_PD(Zero, SourceAlpha), ZV_PIXEL(Clear), ZV_PD(Zero, InverseSourceAlpha), ZV_PD(Full, InverseSourceAlpha),
    ZV_PD(Zero, SourceAlpha), ZV_PD(Zero, InverseSourceAlpha), ZV_PIXEL(Plus),
    // 89-99.
    ZV_PIXEL(MultiplyOpaque), ZV_PIXEL(Screen), ZV_PIXEL((Blend<OverlayTerm, true>)),
    ZV_PIXEL((Blend<DarkenTerm, true>)), ZV_PIXEL((Blend<LightenTerm, true>)), ZV_PIXEL((Blend<DodgeTerm, true>)),
    ZV_PIXEL((Blend<BurnTerm, true>)), ZV_PIXEL((Blend<HardLightTerm, true>)), ZV_PIXEL((Blend<SoftLightTerm, true>)),
    ZV_PIXEL(Difference<true>), ZV_PIXEL(Exclusion<true>),
};

// Source-over for a source whose colours are not yet multiplied by its alpha; that product is
// taken here, in the same division that adds the destination.
void ZVPixelCombineStraightOver(uint32_t *p_destination, int32_t p_destination_stride, const uint32_t *p_source,
                                int32_t p_source_stride, uint32_t p_width, uint32_t p_height, uint32_t p_opacity)
{
    uint32_t o = p_opacity & 0xFF;
    if (o == 0)
        return;
    for (uint32_t y = 0; y < p_height; y++)
    {
        uint32_t *t_d = reinterpret_cast<uint32_t *>(reinterpret_cast<char *>(p_destination) +
                                                     intptr_t(p_destination_stride) * intptr_t(y));
        const uint32_t *t_s = reinterpret_cast<const uint32_t *>(reinterpret_cast<const char *>(p_source) +
                                                                 intptr_t(p_source_stride) * intptr_t(y));
        for (uint32_t x = 0; x < p_width; x++)
        {
            uint32_t s = t_s[x], d = t_d[x], as = s >> 24;
            if (as == 0)
                continue;
            // Opacity is folded into the alpha once, and this one weight then serves every
            // channel. An opaque source at opacity 128 gets weight 128, so 200 over 100 gives 150.
            uint32_t a = o == 255 ? as : Div255(as * o);
            // The alpha is blended towards 255 by that weight, so an opaque destination stays
            // opaque.
            uint32_t r = Div255(a * 255 + (255 - a) * (d >> 24)) << 24;
            for (int i = 0; i < 3; i++)
                r |= Div255(a * Channel(s, i) + (255 - a) * Channel(d, i)) << (8 * i);
            t_d[x] = r;
        }
    }
}
