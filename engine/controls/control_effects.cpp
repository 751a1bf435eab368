// The layer effects of controls in stack files, and reading them from script. A control keeps the block of
// its effects exactly as it was read and writes it back unchanged, so that a file's drop shadows and glows
// survive a load and a save; the properties decode the block when they are read.
//
// Block (big-endian, inside the object's extended part when its bit 4 is set):
//   length u16 (the whole block, this field and the flags included) | flags u16 | the present effects, in the
//   order drop shadow, outer glow, inner shadow, inner glow, colour overlay (not the order of the flag bits)
// Shadow (10 bytes): colour u32 | blend 28-31, filter 25-27, size 17-24, spread 9-16, angle 0-8 |
//   u16 distance * 2 + knockout
// Glow (8 bytes): colour u32 | blend 28-31, filter 25-27, size 17-24, spread 9-16, range 1-8, source 0
// Overlay (5 bytes): colour u32 | blend in the high four bits of one byte
// The colour word is opacity in bits 24-31, then red, green and blue.
#include "engine/controls/control.h"

#include <algorithm>
#include <cmath>

#include "engine/controls/control_layer_effects.h"
#include "engine/objects/property_table.h"
#include "engine/script/exec_context.h"
#include "engine/objects/object_record.h"
#include "engine/objects/object_stream.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/string_compare.h"

// The error ids raised here.
constexpr uint32_t kZVExecErrorEffectValue = 688;

namespace
{
// The length and flags words.
constexpr uint16_t kBlockHeaderSize = kZVBitmapEffectsHeaderSize;

// Effects by index, which is also the flag bit and the property id less 656.
enum Effect : uint32_t
{
    kDropShadow = 0,
    kInnerShadow = 1,
    kOuterGlow = 2,
    kInnerGlow = 3,
    kColorOverlay = 4,
    kEffectCount = 5,
};
constexpr uint32_t kFirstEffectProperty = 656;

// Unknown key, and a key the effect does not have; the key is the hint.
constexpr uint32_t kErrorEffectKeyUnknown = 686;
constexpr uint32_t kErrorEffectKeyNotOfEffect = 687;

// The effects in the order of the block, with the bytes each takes there.
constexpr Effect kBlockOrder[kEffectCount] = {kDropShadow, kOuterGlow, kInnerShadow, kInnerGlow, kColorOverlay};

uint32_t BlockSizeOf(Effect p_effect)
{
    return ZVBitmapEffectSize(p_effect);
}

struct EffectParameters
{
    uint32_t color = 0;
    uint8_t blend_mode = 0;
    uint8_t filter = 0;
    uint8_t size = 0;
    uint8_t spread = 0;
    uint16_t angle = 0;
    uint8_t range = 0;
    uint8_t source = 0;
    uint16_t distance = 0;
    bool knockout = false;
};

struct DecodedEffects
{
    uint16_t flags = 0;
    EffectParameters effects[kEffectCount];
};

uint32_t ReadWord(const byte_t *p_bytes)
{
    return (uint32_t(p_bytes[0]) << 24) | (uint32_t(p_bytes[1]) << 16) | (uint32_t(p_bytes[2]) << 8) | p_bytes[3];
}

// The block as the loader kept it; false when the present effects do not fit in it (the loader refuses
// such a block, so only a block made elsewhere can be short).
bool DecodeBlock(ZVDataRef p_block, DecodedEffects &r_effects)
{
    r_effects = DecodedEffects();
    uint32_t t_length = ZVDataGetLength(p_block);
    const byte_t *t_bytes = ZVDataGetBytePtr(p_block);
    if (t_length < kBlockHeaderSize)
        return false;
    uint16_t t_flags = uint16_t((t_bytes[2] << 8) | t_bytes[3]);
    if (ZVBitmapEffectsBodySize(t_flags) > t_length - kBlockHeaderSize)
        return false;
    r_effects.flags = t_flags & ((1u << kEffectCount) - 1);
    const byte_t *t_at = t_bytes + kBlockHeaderSize;
    for (Effect t_effect : kBlockOrder)
    {
        if ((t_flags & (1u << t_effect)) == 0)
            continue;
        EffectParameters &t_out = r_effects.effects[t_effect];
        t_out.color = ReadWord(t_at);
        if (t_effect == kColorOverlay)
            t_out.blend_mode = uint8_t(t_at[4] >> 4);
        else
        {
            uint32_t t_packed = ReadWord(t_at + 4);
            t_out.blend_mode = uint8_t(t_packed >> 28);
            t_out.filter = uint8_t((t_packed >> 25) & 0x7);
            t_out.size = uint8_t((t_packed >> 17) & 0xff);
            t_out.spread = uint8_t((t_packed >> 9) & 0xff);
            if (t_effect == kDropShadow || t_effect == kInnerShadow)
            {
                t_out.angle = uint16_t(t_packed & 0x1ff);
                uint16_t t_word = uint16_t((t_at[8] << 8) | t_at[9]);
                t_out.distance = uint16_t(t_word >> 1);
                t_out.knockout = (t_word & 1) != 0;
            }
            else
            {
                t_out.range = uint8_t((t_packed >> 1) & 0xff);
                t_out.source = uint8_t(t_packed & 1);
            }
        }
        t_at += BlockSizeOf(t_effect);
    }
    return true;
}

// ---- Keys.

enum Key : uint32_t
{
    kKeyColor,
    kKeyOpacity,
    kKeyBlendMode,
    kKeyFilter,
    kKeySize,
    kKeySpread,
    kKeyRange,
    kKeyKnockout,
    kKeyDistance,
    kKeyAngle,
    kKeySource,
    kKeyCount,
};

struct KeyRow
{
    const char *name;
    // The effects that have the key, a bit per effect index.
    uint32_t effects;
};

constexpr uint32_t kAll = 0x1f, kShadowsAndGlows = 0xf, kShadows = 0x3, kGlows = 0xc;
const KeyRow kKeyRows[kKeyCount] = {
    {"color", kAll},     {"opacity", kAll},          {"blendmode", kAll}, {"filter", kShadowsAndGlows},
    {"size", kShadowsAndGlows}, {"spread", kShadowsAndGlows}, {"range", kGlows},
    {"knockout", 1u << kDropShadow}, {"distance", kShadows}, {"angle", kShadows}, {"source", 1u << kInnerGlow},
};

const ZVExecEnumTypeElement kBlendModeElements[] = {
    {"normal", 0, false},
    {"multiply", 1, false},
    {"colordodge", 6, false},
};
const ZVExecEnumTypeElement kFilterElements[] = {
    {"gaussian", 0, false},
    {"box1pass", 1, false},
    {"box2pass", 2, false},
    {"box3pass", 3, false},
};
const ZVExecEnumTypeElement kSourceElements[] = {
    {"edge", 0, false},
    {"center", 1, false},
};

// The key of the name for the effect; false (error thrown) for a name that is no key, or a key the effect
// does not have.
bool FindKey(ZVExecContext &x_context, ZVNameRef p_name, Effect p_effect, Key &r_key)
{
    ZVStringRef t_name = ZVNameGetString(p_name);
    for (uint32_t i = 0; i < kKeyCount; i++)
    {
        ZVStringRef t_row = ZVSTR(kKeyRows[i].name);
        if (!ZVStringIsEqualTo(t_name, t_row, kZVStringOptionCaseless))
            continue;
        if ((kKeyRows[i].effects & (1u << p_effect)) == 0)
        {
            x_context.Throw(kErrorEffectKeyNotOfEffect, t_name);
            return false;
        }
        r_key = Key(i);
        return true;
    }
    x_context.Throw(kErrorEffectKeyUnknown, t_name);
    return false;
}

bool GetKeyValue(ZVExecContext &x_context, const EffectParameters &p_effect, Key p_key, ZVExecValue &r_value)
{
    r_value = ZVExecValueMakeNone();
    switch (p_key)
    {
    case kKeyColor:
        r_value.type = kZVExecValueTypeColor;
        r_value.color_value.red = uint16_t(((p_effect.color >> 16) & 0xff) * 257);
        r_value.color_value.green = uint16_t(((p_effect.color >> 8) & 0xff) * 257);
        r_value.color_value.blue = uint16_t((p_effect.color & 0xff) * 257);
        return true;
    case kKeyOpacity:
        r_value = ZVExecValueMakeUInt(p_effect.color >> 24);
        return true;
    case kKeyBlendMode:
        return ZVExecFormatEnum(x_context, &kZVInterfaceBitmapEffectBlendModeTypeInfo, p_effect.blend_mode,
                                r_value);
    case kKeyFilter:
        return ZVExecFormatEnum(x_context, &kZVInterfaceBitmapEffectFilterTypeInfo, p_effect.filter, r_value);
    case kKeySource:
        return ZVExecFormatEnum(x_context, &kZVInterfaceBitmapEffectSourceTypeInfo, p_effect.source, r_value);
    case kKeySize:
        r_value = ZVExecValueMakeUInt(p_effect.size);
        return true;
    case kKeySpread:
        r_value = ZVExecValueMakeUInt(p_effect.spread);
        return true;
    case kKeyRange:
        r_value = ZVExecValueMakeUInt(p_effect.range);
        return true;
    case kKeyDistance:
        r_value = ZVExecValueMakeUInt(p_effect.distance);
        return true;
    case kKeyAngle:
        r_value = ZVExecValueMakeUInt(p_effect.angle);
        return true;
    default:
        r_value = ZVExecValueMakeBool(p_effect.knockout);
        return true;
    }
}

// Every key of the effect, in the order of the key table.
bool GetEffectArray(ZVExecContext &x_context, const EffectParameters &p_effect, Effect p_index,
                    ZVArrayRef &r_array)
{
    ZVAutoRelease<ZVArrayRef> t_array;
    if (!ZVArrayCreateMutable(t_array.Out()))
        return false;
    for (uint32_t i = 0; i < kKeyCount; i++)
    {
        if ((kKeyRows[i].effects & (1u << p_index)) == 0)
            continue;
        ZVExecValue t_value;
        if (!GetKeyValue(x_context, p_effect, Key(i), t_value))
            return false;
        ZVValueRef t_ref = nullptr;
        if (!ZVExecTypeConvertToValueRef(x_context, t_value.type, &t_value, t_ref))
            return false;
        bool t_stored = ZVArrayStoreValue(t_array.Get(), false, ZVNAME(kKeyRows[i].name), t_ref);
        ZVValueRelease(t_ref);
        if (!t_stored)
            return false;
    }
    r_array = t_array.Take();
    return true;
}
} // namespace

extern const ZVExecEnumTypeInfo kZVInterfaceBitmapEffectBlendModeTypeInfo = {"Interface.BitmapEffectBlendMode", 3,
                                                                            kBlendModeElements};
extern const ZVExecEnumTypeInfo kZVInterfaceBitmapEffectFilterTypeInfo = {"Interface.BitmapEffectFilter", 4,
                                                                         kFilterElements};
extern const ZVExecEnumTypeInfo kZVInterfaceBitmapEffectSourceTypeInfo = {"Interface.BitmapEffectSource", 2,
                                                                         kSourceElements};

void ZVControlGetEffectProperty(ZVExecContext &x_context, uint32_t p_property, void *p_target,
                                ZVExecValue &r_value)
{
    r_value = ZVExecValueMakeNone();
    ZVObjectPropertyTarget *t_target = static_cast<ZVObjectPropertyTarget *>(p_target);
    ZVControl *t_control = ZVControlCast(t_target->object);
    if (t_control == nullptr || p_property < kFirstEffectProperty ||
        p_property >= kFirstEffectProperty + kEffectCount)
        return x_context.SetStatus(kZVExecStatusError);
    Effect t_effect = Effect(p_property - kFirstEffectProperty);
    DecodedEffects t_effects;
    if (t_control->GetEffectsBlock() != nullptr && !DecodeBlock(t_control->GetEffectsBlock(), t_effects))
        return x_context.SetStatus(kZVExecStatusError);
    bool t_present = (t_effects.flags & (1u << t_effect)) != 0;
    if (t_target->index != nullptr && !ZVNameIsEmpty(t_target->index))
    {
        Key t_key;
        if (!FindKey(x_context, t_target->index, t_effect, t_key))
            return;
        if (!t_present)
        {
            r_value = ZVExecValueMakeString(kZVEmptyString);
            return;
        }
        if (!GetKeyValue(x_context, t_effects.effects[t_effect], t_key, r_value))
            x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // A control without the effect answers empty.
    if (!t_present)
    {
        r_value = ZVExecValueMakeString(kZVEmptyString);
        return;
    }
    ZVArrayRef t_array = nullptr;
    if (!GetEffectArray(x_context, t_effects.effects[t_effect], t_effect, t_array))
        return x_context.SetStatus(kZVExecStatusError);
    r_value = ZVExecValueMakeValueRef(t_array);
    ZVValueRelease(t_array);
}


// ---- As the graphics library composites them.

namespace
{

// The effects' blend modes: normal, multiply and colour dodge are the ones scripts name.
ZVGBlendMode EffectBlendMode(uint8_t p_mode)
{
    switch (p_mode)
    {
    case 1:
        return kZVGBlendModeMultiply;
    case 6:
        return kZVGBlendModeColorDodge;
    default:
        return kZVGBlendModeNormal;
    }
}

// A shadow falls distance away along its angle (degrees, counter-clockwise from the x axis; y grows down).
void ShadowOffset(const EffectParameters &p_effect, float &r_x, float &r_y)
{
    double t_radians = p_effect.angle * 3.14159265358979323846 / 180;
    r_x = float(p_effect.distance * std::cos(t_radians));
    r_y = float(p_effect.distance * std::sin(t_radians));
}

} // namespace

bool ZVControlGetLayerEffects(const ZVControl *p_control, ZVGLayerEffects &r_effects)
{
    r_effects = ZVGLayerEffects();
    ZVDataRef t_block = p_control->GetEffectsBlock();
    DecodedEffects t_decoded;
    if (t_block == nullptr || !DecodeBlock(t_block, t_decoded) || t_decoded.flags == 0)
        return false;
    auto t_has = [&](Effect p_effect) { return (t_decoded.flags & (1u << p_effect)) != 0; };
    if (t_has(kColorOverlay))
    {
        const EffectParameters &e = t_decoded.effects[kColorOverlay];
        r_effects.has_color_overlay = true;
        r_effects.color_overlay = {e.color, EffectBlendMode(e.blend_mode)};
    }
    if (t_has(kInnerGlow))
    {
        const EffectParameters &e = t_decoded.effects[kInnerGlow];
        r_effects.has_inner_glow = true;
        r_effects.inner_glow = {e.color, EffectBlendMode(e.blend_mode), float(e.size), e.spread / 255.0f, e.source == 0};
    }
    if (t_has(kOuterGlow))
    {
        const EffectParameters &e = t_decoded.effects[kOuterGlow];
        r_effects.has_outer_glow = true;
        r_effects.outer_glow = {e.color, EffectBlendMode(e.blend_mode), float(e.size), e.spread / 255.0f, true};
    }
    for (Effect t_effect : {kDropShadow, kInnerShadow})
    {
        if (!t_has(t_effect))
            continue;
        const EffectParameters &e = t_decoded.effects[t_effect];
        float x, y;
        ShadowOffset(e, x, y);
        if (t_effect == kDropShadow)
        {
            r_effects.has_drop_shadow = true;
            r_effects.drop_shadow = {e.color, EffectBlendMode(e.blend_mode), float(e.size), e.spread / 255.0f, x, y,
                                     e.knockout};
        }
        else
        {
            r_effects.has_inner_shadow = true;
            r_effects.inner_shadow = {e.color, EffectBlendMode(e.blend_mode), float(e.size), e.spread / 255.0f, x, y,
                                      e.knockout};
        }
    }
    return true;
}

ZVRectangle ZVControlGrowRectForEffects(const ZVControl *p_control, const ZVRectangle &p_rect)
{
    ZVGLayerEffects t_effects;
    if (!ZVControlGetLayerEffects(p_control, t_effects))
        return p_rect;
    int32_t l = p_rect.x, t = p_rect.y, r = p_rect.x + int32_t(p_rect.width), b = p_rect.y + int32_t(p_rect.height);
    int32_t nl = l, nt = t, nr = r, nb = b;
    if (t_effects.has_drop_shadow)
    {
        int32_t s = int32_t(std::ceil(t_effects.drop_shadow.size));
        int32_t dx = int32_t(std::floor(t_effects.drop_shadow.x_offset)), dy = int32_t(std::floor(t_effects.drop_shadow.y_offset));
        nl = std::min(nl, l + dx - s);
        nt = std::min(nt, t + dy - s);
        nr = std::max(nr, r + dx + s + 1);
        nb = std::max(nb, b + dy + s + 1);
    }
    if (t_effects.has_outer_glow)
    {
        int32_t s = int32_t(std::ceil(t_effects.outer_glow.size));
        nl = std::min(nl, l - s);
        nt = std::min(nt, t - s);
        nr = std::max(nr, r + s);
        nb = std::max(nb, b + s);
    }
    nl = std::max(nl, -32768);
    nt = std::max(nt, -32768);
    return {int16_t(std::min(nl, 32767)), int16_t(std::min(nt, 32767)), uint16_t(std::clamp(nr - nl, 0, 65535)),
            uint16_t(std::clamp(nb - nt, 0, 65535))};
}

// ---- Setting them from script.

namespace
{

// What a newly set effect starts from: opaque black shadows, pale yellow glows, a black overlay; normal
// blending, gaussian filter, size 5, no spread; shadows 5 away at 60 degrees with knockout; glows from the
// edge over the whole range.
EffectParameters DefaultEffect(Effect p_effect)
{
    EffectParameters t_effect;
    t_effect.color = (p_effect == kOuterGlow || p_effect == kInnerGlow) ? 0xFFFFFFBE : 0xFF000000;
    t_effect.size = 5;
    t_effect.range = 255;
    if (p_effect == kDropShadow || p_effect == kInnerShadow)
    {
        t_effect.distance = 5;
        t_effect.angle = 60;
        t_effect.knockout = p_effect == kDropShadow;
    }
    return t_effect;
}

void WriteWord(byte_t *p_bytes, uint32_t p_word)
{
    p_bytes[0] = byte_t(p_word >> 24);
    p_bytes[1] = byte_t(p_word >> 16);
    p_bytes[2] = byte_t(p_word >> 8);
    p_bytes[3] = byte_t(p_word);
}

// The block of the effects (null when none is present).
bool EncodeBlock(const DecodedEffects &p_effects, ZVDataRef &r_block)
{
    r_block = nullptr;
    if (p_effects.flags == 0)
        return true;
    uint32_t t_length = kBlockHeaderSize + ZVBitmapEffectsBodySize(p_effects.flags);
    byte_t t_bytes[64] = {};
    t_bytes[0] = byte_t(t_length >> 8);
    t_bytes[1] = byte_t(t_length);
    t_bytes[2] = byte_t(p_effects.flags >> 8);
    t_bytes[3] = byte_t(p_effects.flags);
    byte_t *t_at = t_bytes + kBlockHeaderSize;
    for (Effect t_effect : kBlockOrder)
    {
        if ((p_effects.flags & (1u << t_effect)) == 0)
            continue;
        const EffectParameters &e = p_effects.effects[t_effect];
        WriteWord(t_at, e.color);
        if (t_effect == kColorOverlay)
            t_at[4] = byte_t(e.blend_mode << 4);
        else
        {
            uint32_t t_packed = (uint32_t(e.blend_mode & 0xf) << 28) | (uint32_t(e.filter & 0x7) << 25) |
                                (uint32_t(e.size) << 17) | (uint32_t(e.spread) << 9);
            if (t_effect == kDropShadow || t_effect == kInnerShadow)
            {
                t_packed |= e.angle & 0x1ff;
                uint16_t t_word = uint16_t((std::min<uint32_t>(e.distance, 0x7fff) << 1) | (e.knockout ? 1 : 0));
                t_at[8] = byte_t(t_word >> 8);
                t_at[9] = byte_t(t_word);
            }
            else
                t_packed |= (uint32_t(e.range) << 1) | (e.source & 1);
            WriteWord(t_at + 4, t_packed);
        }
        t_at += BlockSizeOf(t_effect);
    }
    return ZVDataCreateWithBytes(t_bytes, t_length, r_block);
}

// Stores one key's value into the effect; false with the error thrown for a value of the wrong kind.
bool SetKeyValue(ZVExecContext &x_context, EffectParameters &x_effect, Key p_key, ZVValueRef p_value)
{
    constexpr uint32_t kErrorEffectValue = 688;
    uint32_t t_number = 0;
    switch (p_key)
    {
    case kKeyColor:
    {
        ZVColor t_color;
        if (!x_context.ConvertToColor(p_value, t_color))
            break;
        x_effect.color = (x_effect.color & 0xFF000000) | (uint32_t(t_color.red >> 8) << 16) |
                         (uint32_t(t_color.green >> 8) << 8) | uint32_t(t_color.blue >> 8);
        return true;
    }
    case kKeyBlendMode:
    case kKeyFilter:
    case kKeySource:
    {
        ZVExecValue t_value = ZVExecValueMakeValueRef(p_value);
        const ZVExecEnumTypeInfo *t_info = p_key == kKeyBlendMode ? &kZVInterfaceBitmapEffectBlendModeTypeInfo
                                           : p_key == kKeyFilter  ? &kZVInterfaceBitmapEffectFilterTypeInfo
                                                                  : &kZVInterfaceBitmapEffectSourceTypeInfo;
        int32_t t_enum;
        bool t_parsed = ZVExecParseEnum(x_context, t_info, t_value, t_enum);
        ZVExecValueRelease(t_value);
        if (!t_parsed)
            return false;
        if (p_key == kKeyBlendMode)
            x_effect.blend_mode = uint8_t(t_enum);
        else if (p_key == kKeyFilter)
            x_effect.filter = uint8_t(t_enum);
        else
            x_effect.source = uint8_t(t_enum);
        return true;
    }
    case kKeyKnockout:
    {
        bool t_flag;
        if (!x_context.ConvertToBool(p_value, t_flag))
            break;
        x_effect.knockout = t_flag;
        return true;
    }
    default:
        if (!x_context.ConvertToUnsignedInteger(p_value, t_number))
            break;
        // Every number is held to what its field stores.
        switch (p_key)
        {
        case kKeyOpacity:
            x_effect.color = (x_effect.color & 0x00FFFFFF) | (std::min<uint32_t>(t_number, 255) << 24);
            break;
        case kKeySize:
            x_effect.size = uint8_t(std::min<uint32_t>(t_number, 255));
            break;
        case kKeySpread:
            x_effect.spread = uint8_t(std::min<uint32_t>(t_number, 255));
            break;
        case kKeyRange:
            x_effect.range = uint8_t(std::min<uint32_t>(t_number, 255));
            break;
        case kKeyDistance:
            x_effect.distance = uint16_t(std::min<uint32_t>(t_number, 0x7fff));
            break;
        default:
            x_effect.angle = uint16_t(t_number % 360);
            break;
        }
        return true;
    }
    x_context.Throw(kErrorEffectValue);
    return false;
}

} // namespace

void ZVControlSetEffectProperty(ZVExecContext &x_context, uint32_t p_property, void *p_target, ZVExecValue p_value)
{
    ZVObjectPropertyTarget *t_target = static_cast<ZVObjectPropertyTarget *>(p_target);
    ZVControl *t_control = ZVControlCast(t_target->object);
    if (t_control == nullptr || p_property < kFirstEffectProperty || p_property >= kFirstEffectProperty + kEffectCount)
        return x_context.SetStatus(kZVExecStatusError);
    Effect t_effect = Effect(p_property - kFirstEffectProperty);
    DecodedEffects t_effects;
    if (t_control->GetEffectsBlock() != nullptr && !DecodeBlock(t_control->GetEffectsBlock(), t_effects))
        return x_context.SetStatus(kZVExecStatusError);
    bool t_present = (t_effects.flags & (1u << t_effect)) != 0;
    EffectParameters t_params = t_present ? t_effects.effects[t_effect] : DefaultEffect(t_effect);
    ZVAutoRelease<ZVValueRef> t_ref;
    // The caller keeps the value: a copy is converted.
    if (!ZVExecValueConvertCopy(x_context, p_value, kZVExecValueTypeValueRef, &t_ref.Out()))
        return x_context.SetStatus(kZVExecStatusError);
    bool t_keep = true;
    if (t_target->index != nullptr && !ZVNameIsEmpty(t_target->index))
    {
        Key t_key;
        if (!FindKey(x_context, t_target->index, t_effect, t_key) ||
            !SetKeyValue(x_context, t_params, t_key, t_ref.Get()))
            return;
    }
    else if (ZVValueGetTypeCode(t_ref.Get()) == kZVValueTypeCodeArray)
    {
        // Each key of the array; keys the effect does not have are refused.
        ZVArrayRef t_array = static_cast<ZVArrayRef>(t_ref.Get());
        uint32_t t_iterator = 0;
        ZVNameRef t_name;
        ZVValueRef t_element;
        while (ZVArrayIterate(t_array, t_iterator, t_name, t_element))
        {
            Key t_key;
            if (!FindKey(x_context, t_name, t_effect, t_key) || !SetKeyValue(x_context, t_params, t_key, t_element))
                return;
        }
    }
    else
    {
        // Anything else (empty) removes the effect.
        ZVAutoRelease<ZVStringRef> t_text;
        if (!x_context.ConvertToString(t_ref.Get(), t_text.Out()))
            return x_context.SetStatus(kZVExecStatusError);
        if (!ZVStringIsEmpty(t_text.Get()))
        {
            x_context.Throw(kZVExecErrorEffectValue);
            return;
        }
        t_keep = false;
    }
    t_effects.effects[t_effect] = t_params;
    t_effects.flags = uint16_t(t_keep ? (t_effects.flags | (1u << t_effect)) : (t_effects.flags & ~(1u << t_effect)));
    ZVAutoRelease<ZVDataRef> t_block;
    if (!EncodeBlock(t_effects, t_block.Out()))
        return x_context.SetStatus(kZVExecStatusError);
    ZVRectangle t_old = ZVControlGrowRectForEffects(t_control, t_control->GetRect());
    t_control->SetEffectsBlock(t_block.Get());
    t_control->RedrawEffectArea(t_old);
}
