// Layer effect values: a colour overlay, an inner or outer shadow, or an inner or outer glow, each with the
// properties its type has.
#include <cmath>

#include "foundation/array.h"
#include "foundation/error.h"
#include "foundation/hash.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "modules/canvas/canvas_private.h"

namespace
{

// Builds, reads and edits effect values, and writes them into the layer settings the graphics
// library draws with. Defaults fills a payload for a type, Apply may overlay entries of a property
// array on it, and Make interns the result. HasProperty decides which fields a type has; getters
// and setters of fields that some types lack go through Readable, which raises an error when the
// field is missing. A setter edits a copy of the payload and swaps a new value into the variable
// through Replace. ZVCanvasEffectFillLayerEffects turns one finished value into drawing
// parameters.
enum : int32_t
{
    kColorOverlay = 0,
    kInnerShadow = 1,
    kOuterShadow = 2,
    kInnerGlow = 3,
    kOuterGlow = 4,
};

// Apply casts an index from the effect property name table straight to this enum, and the error
// helpers use the enumerators as indexes into that table, so the order here and the order there
// must stay the same.
enum Property : int32_t
{
    kPropertyColor,
    kPropertyBlendMode,
    kPropertySize,
    kPropertySpread,
    kPropertyDistance,
    kPropertyAngle,
    kPropertyKnockout,
    kPropertySource,
};

// The range tests depend on the numeric order of the type constants. An outer glow (4) falls
// within 1 to 4 and so has size and spread, but it is neither shadow, so it has no distance or
// angle.
bool HasProperty(int32_t p_type, Property p_property)
{
    switch (p_property)
    {
    case kPropertyColor:
    case kPropertyBlendMode:
        return p_type >= kColorOverlay && p_type <= kOuterGlow;
    case kPropertySize:
    case kPropertySpread:
        return p_type >= kInnerShadow && p_type <= kOuterGlow;
    case kPropertyDistance:
    case kPropertyAngle:
        return p_type == kInnerShadow || p_type == kOuterShadow;
    case kPropertyKnockout:
        return p_type == kOuterShadow;
    // What is left here is the source property, which belongs to the inner glow alone. A new
    // enumerator without a case of its own would land here too.
    default:
        return p_type == kInnerGlow;
    }
}

// Gives back the colour reference that RetainPayload takes; the two must cover the same fields.
void Destroy(ZVValueRef p_value)
{
    ZVValueRelease(ZVCanvasPayload<ZVCanvasEffectPayload>(p_value).color);
}

bool Equal(ZVValueRef p_value, ZVValueRef p_other)
{
    const ZVCanvasEffectPayload &t_a = ZVCanvasPayload<ZVCanvasEffectPayload>(p_value);
    const ZVCanvasEffectPayload &t_b = ZVCanvasPayload<ZVCanvasEffectPayload>(p_other);
    if (t_a.type != t_b.type || t_a.blend_mode != t_b.blend_mode || !ZVValueIsEqualTo(t_a.color, t_b.color))
        return false;
    // Fields a type lacks stay zero, so comparing them all agrees with comparing those it has.
    return t_a.size == t_b.size && t_a.spread == t_b.spread && t_a.distance == t_b.distance &&
           t_a.angle == t_b.angle && t_a.knockout == t_b.knockout && t_a.source == t_b.source;
}

uint32_t Hash(ZVValueRef p_value)
{
    const ZVCanvasEffectPayload &t_effect = ZVCanvasPayload<ZVCanvasEffectPayload>(p_value);
    // The floats are gathered into a local array so that their bytes can be hashed as one block.
    // Knockout and source are left out: effects differing just in those share a hash, and Equal
    // tells them apart.
    float t_floats[4] = {t_effect.size, t_effect.spread, t_effect.distance, t_effect.angle};
    return ZVValueHash(t_effect.color) ^ uint32_t(t_effect.type) ^ uint32_t(t_effect.blend_mode) << 4 ^
           ZVHashBytes(t_floats, sizeof(t_floats));
}

void RetainPayload(void *p_payload)
{
    ZVValueRetain(static_cast<ZVCanvasEffectPayload *>(p_payload)->color);
}

// Fills the payload a new effect of this type starts from, and refuses a type outside 0 to 4
// before touching r_effect.
bool Defaults(int32_t p_type, ZVCanvasEffectPayload &r_effect)
{
    if (p_type < kColorOverlay || p_type > kOuterGlow)
        return ZVErrorThrowGeneric(ZVSTR("unknown effect type"));
    // Clearing everything first keeps the fields a type lacks at zero, which Equal depends on.
    // Spread and source have no other default, so they start at zero for the types that have them
    // as well.
    r_effect = {};
    r_effect.type = p_type;
    r_effect.blend_mode = 2;
    r_effect.color = ZVCanvasDefaultColor();
    // For example, an inner glow gets size 5 but no distance or angle, while an outer shadow gets
    // size 5, distance 5, angle 60 and knockout on.
    if (HasProperty(p_type, kPropertySize))
        r_effect.size = 5;
    if (HasProperty(p_type, kPropertyDistance))
    {
        r_effect.distance = 5;
        r_effect.angle = 60;
    }
    r_effect.knockout = p_type == kOuterShadow;
    return true;
}

// The payload passed in merely borrows its colour. RetainPayload is handed along so that the
// effect value can hold a reference of its own.
bool Make(const ZVCanvasEffectPayload &p_effect, ZVValueRef &r_effect)
{
    return ZVCanvasMakeInterned(kZVCanvasEffectTypeInfo, &p_effect, sizeof(p_effect), RetainPayload, r_effect);
}

// Raises the error naming both the property and the type. Readable and Apply return its result as
// their own failure.
bool NotAvailable(int32_t p_type, Property p_property)
{
    return ZVCanvasThrowWithInfo(kZVCanvasErrorEffectPropertyNotAvailable, "property",
                                 ZVCanvasNameOf(kZVCanvasNamesEffectProperty, p_property), "type",
                                 ZVCanvasNameOf(kZVCanvasNamesEffectType, p_type), nullptr);
}

// The effect of the variable, when its type has the property.
bool Readable(ZVValueRef p_effect, Property p_property, ZVCanvasEffectPayload &r_effect)
{
    // The payload is copied out before the check, because the type inside it decides the answer
    // and is named in the error. Callers get a copy they can edit without changing the shared
    // value.
    r_effect = ZVCanvasPayload<ZVCanvasEffectPayload>(p_effect);
    return HasProperty(r_effect.type, p_property) || NotAvailable(r_effect.type, p_property);
}

// The edited copy may still borrow its colour from the value in x_effect, so the new effect is
// made first and the variable is overwritten after that. If making it fails, the variable keeps
// the old effect.
void Replace(const ZVCanvasEffectPayload &p_effect, ZVValueRef &x_effect)
{
    ZVValueRef t_effect = nullptr;
    if (Make(p_effect, t_effect))
        ZVCanvasStore(t_effect, x_effect);
}

// The property drives the availability check and the member pointer picks the field read, so each
// caller must pass a matching pair. When the type lacks the property, r_value is left as it was.
void GetFloat(ZVValueRef p_effect, Property p_property, float ZVCanvasEffectPayload::*p_field, float &r_value)
{
    ZVCanvasEffectPayload t_effect;
    if (Readable(p_effect, p_property, t_effect))
        r_value = t_effect.*p_field;
}

// The number is stored as given, with no range check; a spread outside 0 to 1 is limited when the
// layer settings are filled, not here.
void SetFloat(float p_value, Property p_property, float ZVCanvasEffectPayload::*p_field, ZVValueRef &x_effect)
{
    ZVCanvasEffectPayload t_effect;
    if (!Readable(x_effect, p_property, t_effect))
        return;
    t_effect.*p_field = p_value;
    Replace(t_effect, x_effect);
}

void GiveString(ZVStringRef p_string, ZVStringRef &r_string)
{
    // ZVCanvasGive works on a ZVValueRef variable and a ZVStringRef can't bind to that reference,
    // so the string goes through a temporary and is copied back afterwards. A null name is given
    // as the empty string.
    ZVValueRef t_result = r_string;
    ZVCanvasGive(ZVValueRetain(p_string != nullptr ? p_string : kZVEmptyString), t_result);
    r_string = static_cast<ZVStringRef>(t_result);
}

bool InvalidValue(Property p_property, ZVValueRef p_value)
{
    return ZVCanvasThrowWithInfo(kZVCanvasErrorEffectPropertyInvalidValue, "property",
                                 ZVCanvasNameOf(kZVCanvasNamesEffectProperty, p_property), "value", p_value, nullptr);
}

// One entry of a property array applied to the collected fields.
bool Apply(ZVCanvasEffectPayload &x_effect, ZVNameRef p_key, ZVValueRef p_value)
{
    int32_t t_index = 0;
    if (!ZVCanvasNameLookup(kZVCanvasNamesEffectProperty, ZVNameGetString(p_key), t_index))
        return ZVCanvasThrowWithInfo(kZVCanvasErrorEffectInvalidProperty, "property", ZVNameGetString(p_key), nullptr);
    Property t_property = Property(t_index);
    // The number is fetched ahead of the switch so that the numeric properties can share the
    // default case; for other values t_real stays 0 and is not used.
    bool t_number = ZVValueGetTypeCode(p_value) == kZVValueTypeCodeNumber;
    double t_real = t_number ? ZVNumberFetchAsReal(static_cast<ZVNumberRef>(p_value)) : 0;
    int32_t t_named = 0;
    // The first switch checks the value and the second one stores it, with the availability test
    // between them. An outer glow given text for its distance therefore reports an invalid value,
    // while one given a number reports that the property isn't available. Nothing is written to
    // x_effect until both checks pass.
    switch (t_property)
    {
    case kPropertyColor:
        if (!ZVCanvasValueIsOfType(p_value, kZVCanvasColorTypeInfo))
            return InvalidValue(t_property, p_value);
        break;
    // The type code is tested first because the cast to a string is valid just for string values;
    // the lookup then leaves the mode's index in t_named for the second switch.
    case kPropertyBlendMode:
        if (ZVValueGetTypeCode(p_value) != kZVValueTypeCodeString ||
            !ZVCanvasNameLookup(kZVCanvasNamesBlendMode, static_cast<ZVStringRef>(p_value), t_named))
            return InvalidValue(t_property, p_value);
        break;
    case kPropertyKnockout:
        if (ZVValueGetTypeCode(p_value) != kZVValueTypeCodeBoolean)
            return InvalidValue(t_property, p_value);
        break;
    case kPropertySource:
        if (ZVValueGetTypeCode(p_value) != kZVValueTypeCodeString ||
            !ZVCanvasNameLookup(kZVCanvasNamesEffectSource, static_cast<ZVStringRef>(p_value), t_named))
            return InvalidValue(t_property, p_value);
        break;
    default:
        if (!t_number)
            return InvalidValue(t_property, p_value);
        break;
    }
    if (!HasProperty(x_effect.type, t_property))
        return NotAvailable(x_effect.type, t_property);
    switch (t_property)
    {
    // The colour is stored without a retain, so the array's value has to stay alive until Make has
    // run.
    case kPropertyColor: x_effect.color = p_value; break;
    case kPropertyBlendMode: x_effect.blend_mode = t_named; break;
    case kPropertySize: x_effect.size = float(t_real); break;
    case kPropertySpread: x_effect.spread = float(t_real); break;
    case kPropertyDistance: x_effect.distance = float(t_real); break;
    case kPropertyAngle: x_effect.angle = float(t_real); break;
    // The value is known to be a boolean by now, so comparing it with the kZVTrue object is
    // enough.
    case kPropertyKnockout: x_effect.knockout = p_value == kZVTrue; break;
    case kPropertySource: x_effect.source = t_named; break;
    }
    return true;
}

} // namespace

const ZVCustomTypeCallbacks kZVCanvasEffectCallbacks = {0, Destroy, ZVCanvasCopySame, Equal, Hash, nullptr, nullptr,
                                                        nullptr};

// Hands the number on unchanged and unchecked; Defaults rejects an unknown type when an effect is
// made.
void ZVCanvasEffectEvaluateType(int32_t p_type, int32_t &r_type)
{
    r_type = p_type;
}

void ZVCanvasEffectMake(int32_t p_type, ZVValueRef &r_effect)
{
    ZVCanvasEffectPayload t_effect;
    ZVValueRef t_value = nullptr;
    if (Defaults(p_type, t_effect) && Make(t_effect, t_value))
        ZVCanvasGive(t_value, r_effect);
}

// Starts from the type's defaults, so properties absent from the array keep them: an outer shadow
// given just a size of 8 still has distance 5 and angle 60.
void ZVCanvasEffectMakeWithPropertyArray(int32_t p_type, ZVArrayRef p_properties, ZVValueRef &r_effect)
{
    ZVCanvasEffectPayload t_effect;
    if (!Defaults(p_type, t_effect))
        return;
    uint32_t t_position = 0;
    ZVNameRef t_key = nullptr;
    ZVValueRef t_value = nullptr;
    // The first bad entry ends the work with its error raised. Entries applied before it changed
    // just the local payload, so r_effect is untouched.
    while (ZVArrayIterate(p_properties, t_position, t_key, t_value))
        if (!Apply(t_effect, t_key, t_value))
            return;
    ZVValueRef t_made = nullptr;
    if (Make(t_effect, t_made))
        ZVCanvasGive(t_made, r_effect);
}

void ZVCanvasEffectGetTypeAsString(ZVValueRef p_effect, ZVStringRef &r_type)
{
    GiveString(ZVCanvasNameOf(kZVCanvasNamesEffectType, ZVCanvasPayload<ZVCanvasEffectPayload>(p_effect).type), r_type);
}

// The colour is retained before it is given, so the caller's variable has its own reference and
// doesn't depend on the effect staying alive.
void ZVCanvasEffectGetColor(ZVValueRef p_effect, ZVValueRef &r_color)
{
    ZVCanvasGive(ZVValueRetain(ZVCanvasPayload<ZVCanvasEffectPayload>(p_effect).color), r_color);
}

// There is no Readable check because HasProperty grants colour to all five types; the same holds
// for the blend mode.
void ZVCanvasEffectSetColor(ZVValueRef p_color, ZVValueRef &x_effect)
{
    ZVCanvasEffectPayload t_effect = ZVCanvasPayload<ZVCanvasEffectPayload>(x_effect);
    t_effect.color = p_color;
    Replace(t_effect, x_effect);
}

void ZVCanvasEffectGetBlendModeAsString(ZVValueRef p_effect, ZVStringRef &r_mode)
{
    GiveString(ZVCanvasNameOf(kZVCanvasNamesBlendMode, ZVCanvasPayload<ZVCanvasEffectPayload>(p_effect).blend_mode),
               r_mode);
}

void ZVCanvasEffectSetBlendModeAsString(ZVStringRef p_mode, ZVValueRef &x_effect)
{
    int32_t t_mode = 0;
    // An unknown mode name raises the error before a payload is copied, and the variable keeps its
    // effect.
    if (!ZVCanvasNameLookup(kZVCanvasNamesBlendMode, p_mode, t_mode))
    {
        InvalidValue(kPropertyBlendMode, p_mode);
        return;
    }
    ZVCanvasEffectPayload t_effect = ZVCanvasPayload<ZVCanvasEffectPayload>(x_effect);
    t_effect.blend_mode = t_mode;
    Replace(t_effect, x_effect);
}

void ZVCanvasEffectGetSize(ZVValueRef p_effect, float &r_value)
{
    GetFloat(p_effect, kPropertySize, &ZVCanvasEffectPayload::size, r_value);
}

void ZVCanvasEffectSetSize(float p_value, ZVValueRef &x_effect)
{
    SetFloat(p_value, kPropertySize, &ZVCanvasEffectPayload::size, x_effect);
}

void ZVCanvasEffectGetSpread(ZVValueRef p_effect, float &r_value)
{
    GetFloat(p_effect, kPropertySpread, &ZVCanvasEffectPayload::spread, r_value);
}

void ZVCanvasEffectSetSpread(float p_value, ZVValueRef &x_effect)
{
    SetFloat(p_value, kPropertySpread, &ZVCanvasEffectPayload::spread, x_effect);
}

void ZVCanvasEffectGetDistance(ZVValueRef p_effect, float &r_value)
{
    GetFloat(p_effect, kPropertyDistance, &ZVCanvasEffectPayload::distance, r_value);
}

void ZVCanvasEffectSetDistance(float p_value, ZVValueRef &x_effect)
{
    SetFloat(p_value, kPropertyDistance, &ZVCanvasEffectPayload::distance, x_effect);
}

void ZVCanvasEffectGetAngle(ZVValueRef p_effect, float &r_value)
{
    GetFloat(p_effect, kPropertyAngle, &ZVCanvasEffectPayload::angle, r_value);
}

void ZVCanvasEffectSetAngle(float p_value, ZVValueRef &x_effect)
{
    SetFloat(p_value, kPropertyAngle, &ZVCanvasEffectPayload::angle, x_effect);
}

void ZVCanvasEffectGetKnockOut(ZVValueRef p_effect, bool &r_value)
{
    ZVCanvasEffectPayload t_effect;
    if (Readable(p_effect, kPropertyKnockout, t_effect))
        r_value = t_effect.knockout;
}

// Has the same shape as SetFloat, written out because the field is not a float. An outer shadow is
// the one type that passes the check.
void ZVCanvasEffectSetKnockOut(bool p_value, ZVValueRef &x_effect)
{
    ZVCanvasEffectPayload t_effect;
    if (!Readable(x_effect, kPropertyKnockout, t_effect))
        return;
    t_effect.knockout = p_value;
    Replace(t_effect, x_effect);
}

void ZVCanvasEffectGetSourceAsString(ZVValueRef p_effect, ZVStringRef &r_source)
{
    ZVCanvasEffectPayload t_effect;
    if (Readable(p_effect, kPropertySource, t_effect))
        GiveString(ZVCanvasNameOf(kZVCanvasNamesEffectSource, t_effect.source), r_source);
}

void ZVCanvasEffectSetSourceAsString(ZVStringRef p_source, ZVValueRef &x_effect)
{
    ZVCanvasEffectPayload t_effect;
    // Availability is tested before the name, so a type without a source reports that even when
    // the name is unknown too. Apply checks in the opposite order.
    if (!Readable(x_effect, kPropertySource, t_effect))
        return;
    int32_t t_source = 0;
    if (!ZVCanvasNameLookup(kZVCanvasNamesEffectSource, p_source, t_source))
    {
        InvalidValue(kPropertySource, p_source);
        return;
    }
    t_effect.source = t_source;
    Replace(t_effect, x_effect);
}

// Sets the block and flag for this effect's type and leaves the other types' blocks alone, so
// calls for several effects add up in one x_effects. A second effect of the same type replaces the
// first.
void ZVCanvasEffectFillLayerEffects(ZVValueRef p_effect, bool p_effect_only, ZVGLayerEffects &x_effects)
{
    const ZVCanvasEffectPayload &t_effect = ZVCanvasPayload<ZVCanvasEffectPayload>(p_effect);
    uint32_t t_color = ZVCanvasColorToARGB(t_effect.color);
    // Limits the spread to 0 to 1 for drawing: 1.5 is used as 1 and -0.2 as 0. The effect value
    // itself keeps the number it was given.
    float t_spread = t_effect.spread < 0 ? 0 : t_effect.spread > 1 ? 1 : t_effect.spread;
    // Converts angle and distance to an offset; the default shadow, 60 degrees at distance 5,
    // gives about 2.5 across and 4.33 along y. Types without these properties have zeros here and
    // don't use the result.
    double t_radians = double(t_effect.angle) * 3.14159265358979323846 / 180.0;
    float t_dx = float(std::cos(t_radians) * t_effect.distance);
    float t_dy = float(std::sin(t_radians) * t_effect.distance);
    switch (t_effect.type)
    {
    case kColorOverlay:
        x_effects.has_color_overlay = true;
        x_effects.color_overlay = {t_color, t_effect.blend_mode};
        break;
    case kInnerShadow:
        x_effects.has_inner_shadow = true;
        x_effects.inner_shadow = {t_color, t_effect.blend_mode, t_effect.size, t_spread, t_dx, t_dy, false};
        break;
    case kOuterShadow:
        x_effects.has_drop_shadow = true;
        x_effects.drop_shadow = {t_color, t_effect.blend_mode, t_effect.size, t_spread, t_dx, t_dy, t_effect.knockout};
        break;
    case kInnerGlow:
        x_effects.has_inner_glow = true;
        // The source reaches the drawing side as a flag that is true for index 0 of the source
        // name table, so reordering that table would change which glow is drawn.
        x_effects.inner_glow = {t_color, t_effect.blend_mode, t_effect.size, t_spread, t_effect.source == 0};
        break;
    default:
        x_effects.has_outer_glow = true;
        x_effects.outer_glow = {t_color, t_effect.blend_mode, t_effect.size, t_spread, false};
        break;
    }
    // This is assigned on each call, so after several calls the last one decides it.
    x_effects.effects_only = p_effect_only;
}
