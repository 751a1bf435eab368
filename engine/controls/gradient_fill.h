// The engine's gradient: a graphic holds one for its fill and one for its stroke. This file holds the
// record, its colour ramp, the default gradient and the copy, the ramp's text form and the stack-file form
// (kept in the graphic's extended data), and the keyed script form of the fill and stroke gradient
// properties.
//
// Stack-file form (big-endian), 15 + 6 n bytes:
//   flags u8 (bit 0 wrap, bit 1 mirror, bits 2-3 quality, bits 4-7 kind) | repeat u8 | stop count n u8 |
//   from x, from y, to x, to y, via x, via y (i16 each) | n x {offset u16, colour u32 0xAARRGGBB}
#pragma once

#include <cstdint>

#include "engine/objects/engine_utilities.h"
#include "engine/objects/geometry.h"
#include "engine/script/exec_value.h"
#include "engine/script/property_type.h"
#include "foundation/value.h"

class ZVExecContext;
class ZVObjectOutputStream;
class ZVObjectInputStream;

// The gradient kinds and qualities (the values of their script enumerations).
enum ZVGradientFillKind : uint32_t
{
    kZVGradientFillKindNone = 0,
    kZVGradientFillKindLinear = 3,
    kZVGradientFillKindRadial = 4,
    kZVGradientFillKindConical = 5,
    kZVGradientFillKindDiamond = 6,
    kZVGradientFillKindSpiral = 7,
    kZVGradientFillKindXY = 8,
    kZVGradientFillKindSqrtXY = 9,
};

constexpr uint32_t kZVGradientFillQualityNormal = 0;
constexpr uint32_t kZVGradientFillQualityGood = 1;

// The most stops a ramp holds, and the bytes of a stored gradient without its stops.
constexpr uint32_t kZVGradientFillMaxStops = 255;
constexpr uint32_t kZVGradientFillHeaderSize = 15;

// The x of the from offset that marks "no scaling reference".
constexpr int16_t kZVGradientFillNoReference = -32768;

// Execution errors of the gradient properties.
constexpr uint32_t kZVExecErrorGradientBadRamp = 661;
constexpr uint32_t kZVExecErrorGradientBadKey = 664;

extern const ZVExecEnumTypeInfo kZVInterfaceGradientFillKindTypeInfo;
extern const ZVExecEnumTypeInfo kZVInterfaceGradientFillQualityTypeInfo;

// One stop: offset 0-65535 along the axis, the colour (0xAARRGGBB) twice, and the step 0xFF000000 /
// (next offset - offset) when a following stop lies at a different offset (0 otherwise).
struct ZVGradientStop
{
    uint32_t offset;
    uint32_t color;
    uint32_t color_again;
    uint32_t step;
};

struct ZVGradientFill
{
    // Bits 0-3 kind, 4-5 quality, 6 mirror, 7 wrap.
    uint32_t kind_word;
    uint8_t repeat;
    uint8_t stop_count;
    ZVPoint from;
    ZVPoint to;
    ZVPoint via;
    // from, to and via relative to the reference rectangle; from x = -32768 means no reference.
    ZVPoint reference_offsets[3];
    ZVRectangle reference_rect;
    ZVGradientStop *ramp;
};

// ---- Fields of the kind word.

inline uint32_t ZVGradientFillGetKind(const ZVGradientFill *p_gradient)
{
    return p_gradient->kind_word & 0xf;
}
inline uint32_t ZVGradientFillGetQuality(const ZVGradientFill *p_gradient)
{
    return (p_gradient->kind_word >> 4) & 0x3;
}
inline bool ZVGradientFillGetMirror(const ZVGradientFill *p_gradient)
{
    return (p_gradient->kind_word & 0x40) != 0;
}
inline bool ZVGradientFillGetWrap(const ZVGradientFill *p_gradient)
{
    return (p_gradient->kind_word & 0x80) != 0;
}
void ZVGradientFillSetKind(ZVGradientFill *p_gradient, uint32_t p_kind);
void ZVGradientFillSetQuality(ZVGradientFill *p_gradient, uint32_t p_quality);
void ZVGradientFillSetMirror(ZVGradientFill *p_gradient, bool p_on);
void ZVGradientFillSetWrap(ZVGradientFill *p_gradient, bool p_on);

inline bool ZVGradientFillHasReference(const ZVGradientFill *p_gradient)
{
    return p_gradient->reference_offsets[0].x != kZVGradientFillNoReference ||
           p_gradient->reference_offsets[0].y != kZVGradientFillNoReference;
}
void ZVGradientFillClearReference(ZVGradientFill *p_gradient);

// ---- Life.

// Linear, normal, repeat 1, black at 0 to white at 65535; from the centre of the rectangle, to 7/8 across,
// via 7/8 down; no reference. Null when memory runs out.
ZVGradientFill *ZVGradientFillCreateDefault(const ZVRectangle &p_rect);
// Kind, quality, mirror, wrap, repeat, ramp and the three points; the reference is cleared.
ZVGradientFill *ZVGradientFillCopy(const ZVGradientFill *p_gradient);
// Null is allowed.
void ZVGradientFillDelete(ZVGradientFill *p_gradient);

// Replaces the ramp by a copy of the stops (steps recomputed); false when memory runs out.
bool ZVGradientFillSetRamp(ZVGradientFill *p_gradient, const ZVGradientStop *p_stops, uint32_t p_count);
// The steps of every stop from the offsets.
void ZVGradientFillComputeSteps(ZVGradientStop *x_stops, uint32_t p_count);

// ---- Ramp text: one "offset,red,green,blue[,alpha]" line per stop.

bool ZVGradientFillFormatRamp(const ZVGradientFill *p_gradient, ZVStringRef &r_text);
// Replaces the ramp by the stops of the text (at most 255, sorted by offset). False when a number could not
// be read: the stops before it are kept all the same.
bool ZVGradientFillParseRamp(ZVGradientFill *p_gradient, ZVStringRef p_text);

// ---- Stack-file form.

uint32_t ZVGradientFillMeasure(const ZVGradientFill *p_gradient);
ZVIOStatus ZVGradientFillWrite(const ZVGradientFill *p_gradient, ZVObjectOutputStream &x_stream);
// The stop count is checked against what the stream still holds before anything is allocated.
ZVIOStatus ZVGradientFillRead(ZVGradientFill *p_gradient, ZVObjectInputStream &x_stream);
// The same layout from memory; the bytes used are counted in r_used.
ZVIOStatus ZVGradientFillReadBytes(ZVGradientFill *p_gradient, const byte_t *p_bytes, uint32_t p_length,
                                   uint32_t &r_used);

// ---- Keyed script form (keys type, ramp, from, to, via, quality, mirror, repeat, wrap; caseless).

// The value of one key; an unknown key is error 664.
bool ZVGradientFillGetKey(ZVExecContext &x_context, const ZVGradientFill *p_gradient, ZVNameRef p_key,
                          ZVExecValue &r_value);
// Sets one key; r_changed tells whether the gradient changed. False on failure (the error thrown, the
// gradient as it was except for a partly read ramp).
bool ZVGradientFillSetKey(ZVExecContext &x_context, ZVGradientFill *p_gradient, ZVNameRef p_key,
                          const ZVExecValue &p_value, bool &r_changed);
// All nine keys.
bool ZVGradientFillGetArray(ZVExecContext &x_context, const ZVGradientFill *p_gradient, ZVArrayRef &r_array);
// Each key present, in the order wrap, repeat, mirror, quality, via, to, from, ramp, type; keys whose value
// cannot be used are passed over.
void ZVGradientFillSetArray(ZVExecContext &x_context, ZVGradientFill *p_gradient, ZVArrayRef p_array,
                            bool &r_changed);
