// The paragraph attribute record's lifetime, packed colours and list labels.

#include "engine/text/paragraph_attributes.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/memory.h"

bool ZVParagraphAttrsCopy(const ZVParagraphAttrs *p_source, ZVParagraphAttrs *&r_copy)
{
    ZVParagraphAttrs *t_copy = new (std::nothrow) ZVParagraphAttrs(*p_source);
    if (t_copy == nullptr)
        return false;
    // The copy constructor has duplicated the source's pointers. They are cleared before anything
    // can fail, because ZVParagraphAttrsFree on a half-made copy would otherwise release arrays
    // and metadata that belong to the source.
    t_copy->tabs = nullptr;
    t_copy->tab_alignments = nullptr;
    t_copy->metadata = nullptr;
    bool t_ok = true;
    if (p_source->tab_count != 0)
        t_ok = ZVMemoryAllocateCopy(p_source->tabs, p_source->tab_count * sizeof(uint16_t), t_copy->tabs);
    if (t_ok && p_source->tab_alignment_count != 0)
        t_ok = ZVMemoryAllocateCopy(p_source->tab_alignments, p_source->tab_alignment_count * sizeof(int32_t),
                                    t_copy->tab_alignments);
    if (!t_ok)
    {
        ZVParagraphAttrsFree(t_copy);
        return false;
    }
    // The metadata string is shared: the copy takes a reference of its own, which
    // ZVParagraphAttrsFree gives back.
    if (p_source->metadata != nullptr)
        t_copy->metadata = static_cast<ZVStringRef>(ZVValueRetain(p_source->metadata));
    r_copy = t_copy;
    return true;
}

void ZVParagraphAttrsFree(ZVParagraphAttrs *p_attrs)
{
    if (p_attrs == nullptr)
        return;
    ZVMemoryDeallocate(p_attrs->tabs);
    ZVMemoryDeallocate(p_attrs->tab_alignments);
    ZVValueRelease(p_attrs->metadata);
    delete p_attrs;
}

// The low byte of a channel is lost, so packing and unpacking is not exact: red 0x12FF packs as
// 0x12 and comes back as 0x1212.
uint32_t ZVParagraphPackColor(const ZVColor &p_color)
{
    return 0xFF000000u | (uint32_t(p_color.red >> 8) << 16) | (uint32_t(p_color.green >> 8) << 8) |
           uint32_t(p_color.blue >> 8);
}

// Multiplying by 257 repeats the byte in both halves of the channel, so 0xFF becomes the full
// 0xFFFF and 0x80 becomes 0x8080. The top byte of the packed value is ignored.
ZVColor ZVParagraphUnpackColor(uint32_t p_packed)
{
    ZVColor t_color;
    t_color.red = uint16_t(((p_packed >> 16) & 0xFF) * 257);
    t_color.green = uint16_t(((p_packed >> 8) & 0xFF) * 257);
    t_color.blue = uint16_t((p_packed & 0xFF) * 257);
    return t_color;
}

unichar_t ZVFieldListBulletChar(uint32_t p_style, bool p_unicode)
{
    if (!p_unicode)
        return 0x95;
    switch (p_style)
    {
    case kZVListStyleCircle:
        return 0x25E6;
    case kZVListStyleSquare:
        return 0x25AA;
    default:
        return 0x2022;
    }
}

// Greedy roman numerals; numbers above 4000 are shown as 4000 so the label stays within the buffer.
static const uint32_t kRomanValues[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
// Entry i is the numeral for kRomanValues[i], so the three tables must keep the same order. Pairs
// such as "cm" and "iv" are entries of their own, which lets the greedy loop write 4 as "iv".
static const char *const kRomanLower[] = {"m", "cm", "d", "cd", "c", "xc", "l", "xl", "x", "ix", "v", "iv", "i"};
static const char *const kRomanUpper[] = {"M", "CM", "D", "CD", "C", "XC", "L", "XL", "X", "IX", "V", "IV", "I"};

const char *ZVFieldFormatListLabel(uint32_t p_style, uint32_t p_number, char *r_buffer, uint32_t &r_length)
{
    if (p_style == kZVListStyleDecimal)
    {
        // 10 digits at most, the full stop and the NUL fit the 18 bytes.
        int t_count = snprintf(r_buffer, kZVListLabelBufferSize, "%u.", p_number);
        r_length = uint32_t(t_count);
        return r_buffer;
    }
    if (p_style == kZVListStyleLowerLatin || p_style == kZVListStyleUpperLatin)
    {
        // Bijective base 26, written backwards from position 15; a 32-bit number needs at most 7 letters.
        char t_base = p_style == kZVListStyleLowerLatin ? 'a' : 'A';
        // Taking 1 off before each division makes the digits run from 1 to 26. For 28: 27 % 26 = 1
        // writes 'b', 27 / 26 = 1 goes round again and writes 'a'. The text "ab." starts at
        // position 14 and its length is 17 - 14 = 3. Zero gives just ".".
        uint32_t t_position = 16;
        uint32_t t_number = p_number;
        while (t_number > 0 && t_position > 0)
        {
            t_number -= 1;
            r_buffer[--t_position] = char(t_base + t_number % 26);
            t_number /= 26;
        }
        r_buffer[16] = '.';
        r_buffer[17] = 0;
        r_length = 17 - t_position;
        return r_buffer + t_position;
    }
    // Whatever is not lower roman ends up with the upper numerals, so styles outside 4 to 8 must
    // be dealt with before the call.
    const char *const *t_numerals = p_style == kZVListStyleLowerRoman ? kRomanLower : kRomanUpper;
    uint32_t t_number = p_number > 4000 ? 4000 : p_number;
    uint32_t t_length = 0;
    // For 1994 the loop takes 1000, 900, 90 and 4 and writes "mcmxciv". The longest numeral up to
    // 4000 is 3888 with 15 letters, which leaves room for the full stop and the NUL. Zero gives
    // just ".".
    for (uint32_t i = 0; i < 13; i++)
        while (t_number >= kRomanValues[i])
        {
            for (const char *c = t_numerals[i]; *c != 0; c++)
                r_buffer[t_length++] = *c;
            t_number -= kRomanValues[i];
        }
    r_buffer[t_length++] = '.';
    r_buffer[t_length] = 0;
    r_length = t_length;
    return r_buffer;
}
