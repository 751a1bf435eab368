// The gradient record: life, ramp steps, the ramp's text form and the stack-file form.
#include "engine/controls/gradient_fill.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/objects/object_stream.h"
#include "foundation/list.h"
#include "foundation/memory.h"
#include "foundation/string.h"

namespace
{
// The single-precision value nearest 0.000005: added before an offset is scaled or printed, so that the
// five printed decimals read back as the stored offset.
constexpr double kOffsetBias = 4.999999873689376e-6;

// Colours are packed as alpha, red, green, blue from the high byte down.
constexpr uint32_t kColorBlack = 0xFF000000;
constexpr uint32_t kColorWhite = 0xFFFFFFFF;

// The step is how far a 0 to 0xFF000000 blend advances per unit of offset: from 0 to 65535 it is
// 65280. Two stops at one offset give 0 instead of a division by zero. The subtraction is
// unsigned, so offsets are expected in ascending order.
uint32_t StepBetween(uint32_t p_offset, uint32_t p_next)
{
    return p_next != p_offset ? 0xFF000000u / (p_next - p_offset) : 0;
}
} // namespace

// The kind word packs four settings: kind in bits 0 to 3, quality in bits 4 and 5, mirror in bit 6
// and wrap in bit 7. Each setter clears and writes only its own bits, and a kind or quality too
// large for its field is masked.
void ZVGradientFillSetKind(ZVGradientFill *p_gradient, uint32_t p_kind)
{
    p_gradient->kind_word = (p_gradient->kind_word & ~0xfu) | (p_kind & 0xf);
}

void ZVGradientFillSetQuality(ZVGradientFill *p_gradient, uint32_t p_quality)
{
    p_gradient->kind_word = (p_gradient->kind_word & ~0x30u) | ((p_quality & 0x3) << 4);
}

void ZVGradientFillSetMirror(ZVGradientFill *p_gradient, bool p_on)
{
    p_gradient->kind_word = p_on ? (p_gradient->kind_word | 0x40) : (p_gradient->kind_word & ~0x40u);
}

void ZVGradientFillSetWrap(ZVGradientFill *p_gradient, bool p_on)
{
    p_gradient->kind_word = p_on ? (p_gradient->kind_word | 0x80) : (p_gradient->kind_word & ~0x80u);
}

// Marking the first reference point is enough here; the other reference offsets are not touched.
void ZVGradientFillClearReference(ZVGradientFill *p_gradient)
{
    p_gradient->reference_offsets[0] = ZVPoint{kZVGradientFillNoReference, kZVGradientFillNoReference};
}

// Each step leads to the following stop, so the last stop gets 0. Steps depend on neighbouring
// offsets and must be computed again whenever a stop is moved, added or removed.
void ZVGradientFillComputeSteps(ZVGradientStop *x_stops, uint32_t p_count)
{
    for (uint32_t i = 0; i < p_count; i++)
        x_stops[i].step = i + 1 < p_count ? StepBetween(x_stops[i].offset, x_stops[i + 1].offset) : 0;
}

ZVGradientFill *ZVGradientFillCreateDefault(const ZVRectangle &p_rect)
{
    ZVGradientFill *t_gradient = new (std::nothrow) ZVGradientFill();
    if (t_gradient == nullptr)
        return nullptr;
    // The zero steps are placeholders, filled in when SetRamp copies the stops.
    const ZVGradientStop kStops[2] = {{0, kColorBlack, kColorBlack, 0}, {65535, kColorWhite, kColorWhite, 0}};
    if (!ZVGradientFillSetRamp(t_gradient, kStops, 2))
    {
        // A plain delete is enough because a failed SetRamp has attached no ramp.
        delete t_gradient;
        return nullptr;
    }
    t_gradient->kind_word = kZVGradientFillKindLinear;
    t_gradient->repeat = 1;
    int32_t t_x = p_rect.x, t_y = p_rect.y, t_w = p_rect.width, t_h = p_rect.height;
    // The line starts at the centre and reaches seven eighths across and down. For a rectangle at
    // 0, 0 of 80 by 40, from is 40, 20, to is 70, 20 and via is 40, 35. The sums use 32 bits and
    // are narrowed last.
    t_gradient->from = ZVPoint{int16_t(t_x + (t_w >> 1)), int16_t(t_y + (t_h >> 1))};
    t_gradient->to = ZVPoint{int16_t(t_x + 7 * t_w / 8), int16_t(t_y + (t_h >> 1))};
    t_gradient->via = ZVPoint{int16_t(t_x + (t_w >> 1)), int16_t(t_y + 7 * t_h / 8)};
    ZVGradientFillClearReference(t_gradient);
    return t_gradient;
}

// Makes a deep copy with its own ramp; a null gradient gives null, as does a failed allocation.
// The reference is cleared rather than carried over.
ZVGradientFill *ZVGradientFillCopy(const ZVGradientFill *p_gradient)
{
    if (p_gradient == nullptr)
        return nullptr;
    ZVGradientFill *t_copy = new (std::nothrow) ZVGradientFill();
    if (t_copy == nullptr)
        return nullptr;
    if (!ZVGradientFillSetRamp(t_copy, p_gradient->ramp, p_gradient->stop_count))
    {
        delete t_copy;
        return nullptr;
    }
    t_copy->kind_word = p_gradient->kind_word;
    t_copy->repeat = p_gradient->repeat;
    t_copy->from = p_gradient->from;
    t_copy->to = p_gradient->to;
    t_copy->via = p_gradient->via;
    ZVGradientFillClearReference(t_copy);
    return t_copy;
}

// The ramp is freed separately with the array call that matches how SetRamp allocates it. Null is
// accepted.
void ZVGradientFillDelete(ZVGradientFill *p_gradient)
{
    if (p_gradient == nullptr)
        return;
    ZVMemoryDeleteArray(p_gradient->ramp);
    delete p_gradient;
}

// Replaces the ramp with a copy of the stops, cut to the maximum count, and computes the steps
// anew, ignoring those passed in. The order is kept as given. A count of 0 leaves a null ramp and
// does not read p_stops.
bool ZVGradientFillSetRamp(ZVGradientFill *p_gradient, const ZVGradientStop *p_stops, uint32_t p_count)
{
    if (p_count > kZVGradientFillMaxStops)
        p_count = kZVGradientFillMaxStops;
    ZVGradientStop *t_ramp = nullptr;
    if (p_count != 0)
    {
        if (!ZVMemoryNewArray(p_count, t_ramp))
            return false;
        memcpy(t_ramp, p_stops, p_count * sizeof(ZVGradientStop));
        ZVGradientFillComputeSteps(t_ramp, p_count);
    }
    // The old ramp goes only after the new one is complete, so a failure changes nothing, and
    // p_stops may even be the gradient's own ramp.
    ZVMemoryDeleteArray(p_gradient->ramp);
    p_gradient->ramp = t_ramp;
    p_gradient->stop_count = uint8_t(p_count);
    return true;
}

// ---- Ramp text.

bool ZVGradientFillFormatRamp(const ZVGradientFill *p_gradient, ZVStringRef &r_text)
{
    ZVListRef t_list;
    if (!ZVListCreateMutable('\n', t_list))
        return false;
    for (uint32_t i = 0; i < p_gradient->stop_count; i++)
    {
        const ZVGradientStop &t_stop = p_gradient->ramp[i];
        char t_line[80];
        // The bias is just under half of the fifth decimal, so 65535 still prints as 1.00000.
        // Offset 32768 becomes about 0.500013 and prints as 0.50001.
        double t_offset = t_stop.offset * (1.0 / 65535) + kOffsetBias;
        uint32_t t_alpha = t_stop.color >> 24;
        int t_red = int((t_stop.color >> 16) & 0xff), t_green = int((t_stop.color >> 8) & 0xff),
            t_blue = int(t_stop.color & 0xff);
        if (t_alpha == 255)
            snprintf(t_line, sizeof(t_line), "%.5f,%d,%d,%d", t_offset, t_red, t_green, t_blue);
        else
            snprintf(t_line, sizeof(t_line), "%.5f,%d,%d,%d,%d", t_offset, t_red, t_green, t_blue, int(t_alpha));
        if (!ZVListAppendFormat(t_list, "%s", t_line))
        {
            ZVValueRelease(t_list);
            return false;
        }
    }
    return ZVListCopyAsStringAndRelease(t_list, r_text);
}

namespace
{
// A value beyond 8 bits would spill into the neighbouring channel when the colour is packed, so
// 300 becomes 255 and -5 becomes 0.
int32_t ClampChannel(int32_t p_value)
{
    return p_value < 0 ? 0 : (p_value > 255 ? 255 : p_value);
}
} // namespace

// Replaces the ramp from lines of text. On a malformed line the stops read before it are still
// applied and the result is false, so false does not mean the gradient is unchanged. Null text
// gives an empty ramp and true. Reading ends at the maximum number of stops.
bool ZVGradientFillParseRamp(ZVGradientFill *p_gradient, ZVStringRef p_text)
{
    ZVAutoNativeChars t_lock;
    const char_t *t_chars = nullptr;
    uint32_t t_length = 0;
    if (p_text != nullptr && !t_lock.Lock(p_text, t_chars, t_length))
        return false;
    ZVCharCursor t_cursor = ZVCharCursorMake(t_chars, t_length);
    ZVGradientStop t_stops[kZVGradientFillMaxStops];
    uint32_t t_count = 0;
    bool t_ok = true;
    bool t_sorted = true;
    while (t_cursor.length != 0 && t_count < kZVGradientFillMaxStops)
    {
        double t_real;
        if (!ZVU_parse_real(t_cursor, ',', false, t_real))
        {
            t_ok = false;
            break;
        }
        t_real = t_real < 0.0 ? 0.0 : (t_real > 1.0 ? 1.0 : t_real);
        // The bias offsets the loss from printing before the fraction is dropped: 0.50001 gives
        // 32768.48, hence 32768, where the bare product would give 32768.16. At 1.0 the result is
        // 65535.33, which still stays in range.
        uint32_t t_offset = uint32_t((t_real + kOffsetBias) * 65535);
        // Alpha starts at 255, so a line with three channels is opaque.
        int32_t t_channels[4] = {0, 0, 0, 255};
        for (uint32_t c = 0; c < 3 && t_ok; c++)
            t_ok = ZVU_parse_integer(t_cursor, ',', false, false, t_channels[c]);
        // The alpha is there when the line did not end after blue.
        if (t_ok && t_cursor.length != 0 && t_cursor.chars[-1] != '\n')
            t_ok = ZVU_parse_integer(t_cursor, ',', false, false, t_channels[3]);
        if (!t_ok)
            break;
        // Moves on to the next digit or sign, so blank lines and spaces between stops are skipped
        // and trailing ones do not start another stop.
        while (t_cursor.length != 0 && !(t_cursor.chars[0] >= '0' && t_cursor.chars[0] <= '9') &&
               t_cursor.chars[0] != '-' && t_cursor.chars[0] != '+')
        {
            t_cursor.chars += 1;
            t_cursor.length -= 1;
        }
        uint32_t t_color = uint32_t(ClampChannel(t_channels[3])) << 24 | uint32_t(ClampChannel(t_channels[0])) << 16 |
                           uint32_t(ClampChannel(t_channels[1])) << 8 | uint32_t(ClampChannel(t_channels[2]));
        if (t_count != 0 && t_offset < t_stops[t_count - 1].offset)
            t_sorted = false;
        // The colour fills both colour fields of the stop; the step is left for SetRamp.
        t_stops[t_count++] = ZVGradientStop{t_offset, t_color, t_color, 0};
    }
    // Sorting waits until all stops are in, and must come before SetRamp computes the steps. It is
    // stable, so two stops at one offset, which make a hard edge, keep the order of the text.
    if (!t_sorted)
        std::stable_sort(t_stops, t_stops + t_count,
                         [](const ZVGradientStop &a, const ZVGradientStop &b) { return a.offset < b.offset; });
    if (!ZVGradientFillSetRamp(p_gradient, t_stops, t_count))
        return false;
    return t_ok;
}

// ---- Stack-file form.

uint32_t ZVGradientFillMeasure(const ZVGradientFill *p_gradient)
{
    return kZVGradientFillHeaderSize + 6 * p_gradient->stop_count;
}

namespace
{
// The stored byte orders the settings differently from the kind word: wrap in bit 0, mirror in bit
// 1, quality in bits 2 and 3, kind in bits 4 to 7. Kind 2 with quality 1 and mirror is 0x52 in the
// word and 0x26 here.
uint8_t FlagsByte(const ZVGradientFill *p_gradient)
{
    return uint8_t((ZVGradientFillGetWrap(p_gradient) ? 1 : 0) | (ZVGradientFillGetMirror(p_gradient) ? 2 : 0) |
                   (ZVGradientFillGetQuality(p_gradient) << 2) | (ZVGradientFillGetKind(p_gradient) << 4));
}

// The inverse of FlagsByte. The word is cleared first so that no bits outside the four settings
// survive from before.
void ApplyFlagsByte(ZVGradientFill *p_gradient, uint8_t p_flags)
{
    p_gradient->kind_word = 0;
    ZVGradientFillSetWrap(p_gradient, (p_flags & 1) != 0);
    ZVGradientFillSetMirror(p_gradient, (p_flags & 2) != 0);
    ZVGradientFillSetQuality(p_gradient, (p_flags >> 2) & 3);
    ZVGradientFillSetKind(p_gradient, p_flags >> 4);
}

uint16_t BigEndian16(const byte_t *p_bytes)
{
    return uint16_t(p_bytes[0] << 8 | p_bytes[1]);
}

uint32_t BigEndian32(const byte_t *p_bytes)
{
    return uint32_t(p_bytes[0]) << 24 | uint32_t(p_bytes[1]) << 16 | uint32_t(p_bytes[2]) << 8 | p_bytes[3];
}

// Fills the gradient from a whole stored form (header and stops), already checked for length.
bool ApplyStoredForm(ZVGradientFill *p_gradient, const byte_t *p_bytes)
{
    uint32_t t_count = p_bytes[2];
    ZVGradientStop t_stops[kZVGradientFillMaxStops];
    const byte_t *t_stop = p_bytes + kZVGradientFillHeaderSize;
    for (uint32_t i = 0; i < t_count; i++, t_stop += 6)
    {
        uint32_t t_color = BigEndian32(t_stop + 2);
        t_stops[i] = ZVGradientStop{BigEndian16(t_stop), t_color, t_color, 0};
    }
    // The ramp is the only step that can fail, so it goes first: on failure the other fields keep
    // their values.
    if (!ZVGradientFillSetRamp(p_gradient, t_stops, t_count))
        return false;
    ApplyFlagsByte(p_gradient, p_bytes[0]);
    p_gradient->repeat = p_bytes[1];
    ZVPoint *t_points[3] = {&p_gradient->from, &p_gradient->to, &p_gradient->via};
    // The points start at byte 3, four bytes each, x before y; via, the third, has x at 11 and y
    // at 13. The int16_t cast restores the sign, so FF FE reads as -2.
    for (uint32_t i = 0; i < 3; i++)
        *t_points[i] = ZVPoint{int16_t(BigEndian16(p_bytes + 3 + 4 * i)), int16_t(BigEndian16(p_bytes + 5 + 4 * i))};
    return true;
}
} // namespace

ZVIOStatus ZVGradientFillWrite(const ZVGradientFill *p_gradient, ZVObjectOutputStream &x_stream)
{
    byte_t t_bytes[kZVGradientFillHeaderSize + 6 * kZVGradientFillMaxStops];
    t_bytes[0] = FlagsByte(p_gradient);
    t_bytes[1] = p_gradient->repeat;
    t_bytes[2] = p_gradient->stop_count;
    const ZVPoint t_points[3] = {p_gradient->from, p_gradient->to, p_gradient->via};
    // Three bytes of flags, repeat and count are followed by 12 bytes of points, so the stops
    // begin at byte 15.
    byte_t *t_at = t_bytes + 3;
    for (const ZVPoint &t_point : t_points)
    {
        *t_at++ = byte_t(uint16_t(t_point.x) >> 8);
        *t_at++ = byte_t(t_point.x);
        *t_at++ = byte_t(uint16_t(t_point.y) >> 8);
        *t_at++ = byte_t(t_point.y);
    }
    for (uint32_t i = 0; i < p_gradient->stop_count; i++)
    {
        // A stop takes six bytes: the low 16 bits of its offset, then its 32-bit colour. The step
        // is not stored, as SetRamp computes it on reading.
        uint32_t t_offset = p_gradient->ramp[i].offset, t_color = p_gradient->ramp[i].color;
        *t_at++ = byte_t(t_offset >> 8);
        *t_at++ = byte_t(t_offset);
        *t_at++ = byte_t(t_color >> 24);
        *t_at++ = byte_t(t_color >> 16);
        *t_at++ = byte_t(t_color >> 8);
        *t_at++ = byte_t(t_color);
    }
    return x_stream.Write(t_bytes, uint32_t(t_at - t_bytes));
}

// Reads in two parts, because the size of the second depends on the stop count in byte 2 of the
// header. Each part is checked against what remains first, and the gradient is not touched until
// both are in.
ZVIOStatus ZVGradientFillRead(ZVGradientFill *p_gradient, ZVObjectInputStream &x_stream)
{
    byte_t t_bytes[kZVGradientFillHeaderSize + 6 * kZVGradientFillMaxStops];
    if (x_stream.GetRemaining() < kZVGradientFillHeaderSize)
        return kZVIOStatusError;
    ZVIOStatus t_status = x_stream.Read(t_bytes, kZVGradientFillHeaderSize);
    if (t_status != kZVIOStatusNormal)
        return t_status;
    uint32_t t_stops_size = 6 * uint32_t(t_bytes[2]);
    if (x_stream.GetRemaining() < t_stops_size)
        return kZVIOStatusError;
    if (t_stops_size != 0)
    {
        t_status = x_stream.Read(t_bytes + kZVGradientFillHeaderSize, t_stops_size);
        if (t_status != kZVIOStatusNormal)
            return t_status;
    }
    return ApplyStoredForm(p_gradient, t_bytes) ? kZVIOStatusNormal : kZVIOStatusError;
}

// Does the same from memory, for a form that may be followed by other data: r_used tells the
// caller how far to advance, and is set only on success.
ZVIOStatus ZVGradientFillReadBytes(ZVGradientFill *p_gradient, const byte_t *p_bytes, uint32_t p_length,
                                   uint32_t &r_used)
{
    if (p_length < kZVGradientFillHeaderSize)
        return kZVIOStatusError;
    uint32_t t_size = kZVGradientFillHeaderSize + 6 * uint32_t(p_bytes[2]);
    if (p_length < t_size)
        return kZVIOStatusError;
    if (!ApplyStoredForm(p_gradient, p_bytes))
        return kZVIOStatusError;
    r_used = t_size;
    return kZVIOStatusNormal;
}
