// Execution values, the conversion routine between any two kinds, and the per-kind conversions of the
// execution context that it goes through.
#include "engine/script/exec_value.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/objects/engine_utilities.h"
#include "engine/objects/legacy_helpers.h"
#include "engine/script/exec_context.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/list.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/type_conversion.h"
#include "engine/runtime/screen.h"

// A null pointer reads as the null value wherever a value is expected.
static ZVValueTypeCode TypeCodeOf(ZVValueRef p_value)
{
    // The per-kind conversions switch on this result, so a null pointer takes their null case, or
    // their default where they have none, without a check of its own.
    return p_value == nullptr ? kZVValueTypeCodeNull : ZVValueGetTypeCode(p_value);
}

// ---- Slot operations.

void ZVExecValueFromValueRef(ZVExecValue &r_value, ZVValueRef p_value)
{
    // The kind of each type code up to arrays; every later code is kind 1.
    static constexpr ZVExecValueType kKinds[] = {
        kZVExecValueTypeNone,    kZVExecValueTypeBooleanRef, kZVExecValueTypeNumberRef, kZVExecValueTypeNameRef,
        kZVExecValueTypeStringRef, kZVExecValueTypeDataRef,  kZVExecValueTypeArrayRef,
    };
    // The table is indexed directly by type code, so its order has to follow the numbering of the
    // codes. The assert stops the build if a code is renumbered without the table being changed
    // with it.
    static_assert(kZVValueTypeCodeNull == 0 && kZVValueTypeCodeBoolean == 1 && kZVValueTypeCodeNumber == 2 &&
                  kZVValueTypeCodeName == 3 && kZVValueTypeCodeString == 4 && kZVValueTypeCodeData == 5 &&
                  kZVValueTypeCodeArray == 6);
    // The slot takes over the caller's reference: nothing is retained here. The storage is cleared
    // first so that no bits of an earlier value stay beside the pointer.
    r_value.storage_bits = 0;
    r_value.valueref_value = p_value;
    // A string has code 4 and lands on the string kind. Code 7 is past the seven entries of the
    // table and becomes the general reference kind.
    uint32_t t_code = TypeCodeOf(p_value);
    r_value.type = t_code < sizeof(kKinds) / sizeof(kKinds[0]) ? kKinds[t_code] : kZVExecValueTypeValueRef;
    if (r_value.type == kZVExecValueTypeNone)
    {
        // The slot of kind 0 owns nothing: the null value's reference is dropped here.
        ZVValueRelease(p_value);
        // With the reference gone the pointer has to go too, or a later reader of the slot would
        // find a value it no longer owns.
        r_value.valueref_value = nullptr;
    }
}

// The reference kinds of ZVExecValueCopy: a reference kind, or kind 0 holding a non-null value.
bool ZVExecValueCopyReference(const ZVExecValue &p_source, ZVExecValue &r_destination)
{
    // The destination's earlier content is overwritten, not released, so the caller must not pass
    // a slot that still owns a value.
    ZVValueRef t_copy;
    if (!ZVValueCopy(p_source.valueref_value, t_copy))
    {
        // On failure the destination is a valid slot of kind 0, so it can be released or
        // overwritten like any other.
        r_destination = ZVExecValueMakeNone();
        return false;
    }
    r_destination.storage_bits = 0;
    r_destination.valueref_value = t_copy;
    r_destination.type = p_source.type;
    return true;
}

// The slot owns one reference to what it holds. The caller keeps its own reference to p_value,
// because the slot retains a separate one; a null p_value empties the slot.
void ZVValueAssign(ZVValueRef &x_slot, ZVValueRef p_value)
{
    if (x_slot == p_value)
        return;
    // The new value is retained and stored before the old one is released. The old value may be
    // all that keeps the new one alive, and a release that runs first could destroy it.
    ZVValueRef t_old = x_slot;
    x_slot = p_value != nullptr ? ZVValueRetain(p_value) : nullptr;
    if (t_old != nullptr)
        ZVValueRelease(t_old);
}

ZVExecValue ZVExecValueMakeString(ZVStringRef p_string)
{
    // The result holds its own reference, so the caller still owns p_string and has to release the
    // slot separately. A null pointer gives a slot with the empty string, not a slot of kind 0.
    ZVExecValue t_value = ZVExecValueMakeNone();
    t_value.stringref_value = ZVValueRetain(p_string != nullptr ? p_string : kZVEmptyString);
    t_value.type = kZVExecValueTypeStringRef;
    return t_value;
}


// ---- Number rules.

int32_t ZVExecDoubleToInt(double p_value)
{
    // A NaN fails every comparison below and would reach the cast, which is undefined for it.
    if (std::isnan(p_value))
        return 0;
    // Halves round away from zero: 2.5 becomes 3.0 and then 3, while -2.5 becomes -3.0 and then
    // -3.
    double t_rounded = p_value < 0.0 ? p_value - 0.5 : p_value + 0.5;
    t_rounded = std::trunc(t_rounded);
    // The limits are tested after rounding, since rounding can move a value onto them:
    // 2147483647.5 becomes 2147483648.0, which has no int32_t and saturates to INT32_MAX. Casting
    // it unchecked would be undefined.
    if (t_rounded <= -2147483648.0)
        return INT32_MIN;
    if (t_rounded >= 2147483647.0)
        return INT32_MAX;
    return int32_t(t_rounded);
}

// Unlike the signed conversion this one wraps large values: 4294967301.0 gives 5. Negative numbers
// give 0, they do not wrap.
uint32_t ZVExecDoubleToUInt(double p_value)
{
    if (std::isnan(p_value) || p_value < 0.0)
        return 0;
    // Only positive infinity gets this far, as the negative one has already answered 0. It needs
    // its own answer because fmod of an infinity is a NaN, which cannot be cast.
    if (std::isinf(p_value))
        return UINT32_MAX;
    // fmod is exact, so this is the low 32 bits of the whole number for every magnitude.
    double t_whole = std::trunc(p_value + 0.5);
    // The remainder is below 4294967296, so the cast is in range for every input that reaches it.
    return uint32_t(std::fmod(t_whole, 4294967296.0));
}

// Narrowing beyond the float range is undefined in C++: it is made explicit as an infinity.
static float DoubleToFloat(double p_value)
{
    // 1e39 becomes infinity, and -1e39 negative infinity. A NaN fails both tests and passes
    // through the cast as a NaN.
    if (p_value > double(FLT_MAX))
        return INFINITY;
    if (p_value < -double(FLT_MAX))
        return -INFINITY;
    return float(p_value);
}

// This is where a real takes the form of a native number kind, and the rounding rules above apply
// here. The storage must have the size of p_to_type; for a kind that is not listed it is left
// untouched, so callers check for a number kind first.
static void StoreReal(double p_real, ZVExecValueType p_to_type, void *r_storage)
{
    switch (p_to_type)
    {
    case kZVExecValueTypeDouble:
        *static_cast<double *>(r_storage) = p_real;
        break;
    case kZVExecValueTypeFloat:
        *static_cast<float *>(r_storage) = DoubleToFloat(p_real);
        break;
    case kZVExecValueTypeInt:
        *static_cast<int32_t *>(r_storage) = ZVExecDoubleToInt(p_real);
        break;
    case kZVExecValueTypeUInt:
        *static_cast<uint32_t *>(r_storage) = ZVExecDoubleToUInt(p_real);
        break;
    default:
        break;
    }
}

// Int and UInt convert into each other by their bits; every other pair goes through a double,
// which holds each 32-bit integer and each float exactly. The caller deals with equal kinds
// beforehand.
static void ConvertNumberToNumber(ZVExecValueType p_from_type, const void *p_from, ZVExecValueType p_to_type,
                                  void *r_to)
{
    switch (p_from_type)
    {
    case kZVExecValueTypeUInt:
    {
        uint32_t t_value = *static_cast<const uint32_t *>(p_from);
        if (p_to_type == kZVExecValueTypeInt)
        {
            // The bits are kept, so 4294967295 becomes -1. Going through StoreReal would saturate
            // it to 2147483647 instead.
            int32_t t_bits;
            std::memcpy(&t_bits, &t_value, sizeof(t_bits));
            *static_cast<int32_t *>(r_to) = t_bits;
        }
        else
            StoreReal(double(t_value), p_to_type, r_to);
        break;
    }
    case kZVExecValueTypeInt:
    {
        int32_t t_value = *static_cast<const int32_t *>(p_from);
        if (p_to_type == kZVExecValueTypeUInt)
        {
            // The bits are kept here as well, so -1 becomes 4294967295, although the double -1.0
            // converts to the unsigned 0.
            uint32_t t_bits;
            std::memcpy(&t_bits, &t_value, sizeof(t_bits));
            *static_cast<uint32_t *>(r_to) = t_bits;
        }
        else
            StoreReal(double(t_value), p_to_type, r_to);
        break;
    }
    case kZVExecValueTypeDouble:
        StoreReal(*static_cast<const double *>(p_from), p_to_type, r_to);
        break;
    case kZVExecValueTypeFloat:
        StoreReal(double(*static_cast<const float *>(p_from)), p_to_type, r_to);
        break;
    default:
        break;
    }
}

// The number of bytes a kind occupies in raw storage. Kinds that are not listed are taken to be
// references and have the size of one pointer, so a new native kind needs a case of its own here.
static size_t StorageSize(ZVExecValueType p_type)
{
    switch (p_type)
    {
    case kZVExecValueTypeNone:
        return 0;
    case kZVExecValueTypeBool:
        return sizeof(bool);
    case kZVExecValueTypeChar:
        return sizeof(char_t);
    case kZVExecValueTypeDouble:
        return sizeof(double);
    case kZVExecValueTypeFloat:
        return sizeof(float);
    case kZVExecValueTypeUInt:
    case kZVExecValueTypeInt:
        return sizeof(uint32_t);
    case kZVExecValueTypePoint:
        return sizeof(ZVPoint);
    case kZVExecValueTypeColor:
        return sizeof(ZVColor);
    case kZVExecValueTypeRectangle:
        return sizeof(ZVRectangle);
    default:
        return sizeof(ZVValueRef);
    }
}

// ---- The conversion routine.

bool ZVExecTypeConvert(ZVExecContext &x_context, ZVExecValueType p_from_type, void *p_from_storage,
                       ZVExecValueType p_to_type, void *r_to_storage)
{
    // Equal kinds move bit for bit. For a reference kind the ownership moves with the pointer:
    // nothing is retained, and the source must not be released afterwards. The memmove also allows
    // both storages to be the same or to overlap.
    if (p_from_type == p_to_type)
    {
        size_t t_size = StorageSize(p_from_type);
        if (t_size != 0)
            std::memmove(r_to_storage, p_from_storage, t_size);
        return true;
    }

    // Two native numbers convert directly, without a number object being created on the way.
    if (ZVExecTypeIsNumber(p_from_type) && ZVExecTypeIsNumber(p_to_type))
    {
        ConvertNumberToNumber(p_from_type, p_from_storage, p_to_type, r_to_storage);
        return true;
    }

    // Text to a native number is handled apart from the general route so that a number cached on
    // the string can be used without creating a number object.
    if (ZVExecTypeIsNumber(p_to_type) &&
        (p_from_type == kZVExecValueTypeStringRef || p_from_type == kZVExecValueTypeNameRef))
    {
        // The routine consumes its source, so this reference is now owned here and has to be
        // released on success and on failure alike.
        ZVValueRef t_text = *static_cast<ZVValueRef *>(p_from_storage);
        ZVStringRef t_string = p_from_type == kZVExecValueTypeNameRef ? ZVNameGetString(ZVNameRef(t_text))
                                                                      : ZVStringRef(t_text);
        double t_real = 0.0;
        bool t_success;
        if (ZVStringGetNumericValue(t_string, t_real))
            t_success = true;
        else
        {
            // The parse caches the full real on the string; the integer result never goes there.
            ZVNumberRef t_number;
            t_success = x_context.ConvertToNumber(t_string, t_number);
            if (t_success)
            {
                t_real = ZVNumberFetchAsReal(t_number);
                ZVValueRelease(t_number);
            }
        }
        // The release waits until the real has been read, because the string of a name is borrowed
        // from that name and may not outlive it.
        ZVValueRelease(t_text);
        if (!t_success)
        {
            x_context.SetStatus(kZVExecStatusError);
            return false;
        }
        // The target's rounding rule applies to the full real: a text with the number 2.5 gives 3
        // as an Int and stays 2.5 as a Double.
        StoreReal(t_real, p_to_type, r_to_storage);
        return true;
    }

    // The general route has two steps: the source becomes an owned value, then the value becomes
    // the target kind. A Point headed for a string first becomes a text such as "3,4". The second
    // step consumes t_value whether it succeeds or not, so there is nothing to release here.
    ZVValueRef t_value;
    if (!ZVExecTypeConvertToValueRef(x_context, p_from_type, p_from_storage, t_value))
        return false;
    return ZVExecTypeConvertFromValueRef(x_context, t_value, p_to_type, r_to_storage);
}

bool ZVExecValueConvertCopy(ZVExecContext &x_context, const ZVExecValue &p_value, ZVExecValueType p_to_type,
                            void *r_to_storage)
{
    // The conversion consumes its source, so it is given a copy and p_value stays intact and owned
    // by the caller.
    ZVExecValue t_copy;
    if (!ZVExecValueCopy(p_value, t_copy))
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    // The address of the slot is passed as the address of its storage. This holds only while the
    // storage sits at the very start of ZVExecValue; ZVExecValueConvertInPlace relies on the same
    // layout.
    return ZVExecTypeConvert(x_context, t_copy.type, &t_copy, p_to_type, r_to_storage);
}

bool ZVExecValueConvertInPlace(ZVExecContext &x_context, ZVExecValue &x_value, ZVExecValueType p_to_type)
{
    if (x_value.type == p_to_type)
        return true;
    ZVExecValue t_result = ZVExecValueMakeNone();
    ZVExecValueType t_from = x_value.type;
    ZVExecValue t_source = x_value;
    // The conversion consumes t_source, even when it fails. Emptying the slot first means a
    // failure leaves it as kind 0 and not with a reference that was already given away. The old
    // value is lost in that case.
    x_value = ZVExecValueMakeNone();
    if (!ZVExecTypeConvert(x_context, t_from, &t_source, p_to_type, &t_result))
        return false;
    // The conversion writes only the storage, so the kind has to be set afterwards for the slot to
    // be read correctly.
    t_result.type = p_to_type;
    x_value = t_result;
    return true;
}

// The attribute sits on a separate declaration because GCC does not accept it in this position on
// a definition. It lets the compiler check the arguments from the third parameter on against the
// format.
static bool FormatNative(const char *p_format, ZVStringRef &r_string, ...) __attribute__((format(printf, 1, 3)));
static bool FormatNative(const char *p_format, ZVStringRef &r_string, ...)
{
    char t_buffer[96];
    va_list t_args;
    va_start(t_args, r_string);
    int t_length = vsnprintf(t_buffer, sizeof(t_buffer), p_format, t_args);
    va_end(t_args);
    if (t_length < 0)
        t_length = 0;
    // vsnprintf returns the length the full text would have had, which can exceed what was
    // written. The cut keeps the length at no more than 95, the characters before the terminator.
    // Four 32-bit integers with three commas need at most 47.
    if (size_t(t_length) >= sizeof(t_buffer))
        t_length = int(sizeof(t_buffer) - 1);
    return ZVStringCreateWithNativeChars(t_buffer, uint32_t(t_length), r_string);
}

bool ZVExecTypeConvertToValueRef(ZVExecContext &x_context, ZVExecValueType p_from_type, void *p_from_storage,
                                 ZVValueRef &r_value)
{
    // On success r_value holds a reference that the caller owns, whichever kind it came from.
    // Reference kinds hand over the one they had; the other kinds create a value or retain a
    // shared one.
    bool t_success = true;
    switch (p_from_type)
    {
    case kZVExecValueTypeNone:
        r_value = ZVValueRetain(kZVNull);
        break;
    case kZVExecValueTypeValueRef:
    case kZVExecValueTypeBooleanRef:
    case kZVExecValueTypeStringRef:
    case kZVExecValueTypeNameRef:
    case kZVExecValueTypeDataRef:
    case kZVExecValueTypeArrayRef:
    case kZVExecValueTypeNumberRef:
        // The reference moves out of the storage without a retain, so the source must be treated
        // as empty from here on.
        r_value = *static_cast<ZVValueRef *>(p_from_storage);
        // A null pointer is replaced by a retained null value, so callers of a successful
        // conversion do not receive a null pointer from a reference kind.
        if (r_value == nullptr)
            r_value = ZVValueRetain(kZVNull);
        break;
    case kZVExecValueTypeUInt:
    {
        ZVNumberRef t_number;
        t_success = ZVNumberCreateWithUnsignedInteger(*static_cast<uint32_t *>(p_from_storage), t_number);
        r_value = t_number;
        break;
    }
    case kZVExecValueTypeInt:
    {
        ZVNumberRef t_number;
        t_success = ZVNumberCreateWithInteger(*static_cast<int32_t *>(p_from_storage), t_number);
        r_value = t_number;
        break;
    }
    case kZVExecValueTypeBool:
        r_value = ZVValueRetain(*static_cast<bool *>(p_from_storage) ? kZVTrue : kZVFalse);
        break;
    case kZVExecValueTypeDouble:
    case kZVExecValueTypeFloat:
    {
        // A float widens to a double without loss, so both kinds can share one way of creating the
        // number.
        double t_real = p_from_type == kZVExecValueTypeDouble ? *static_cast<double *>(p_from_storage)
                                                               : double(*static_cast<float *>(p_from_storage));
        ZVNumberRef t_number;
        t_success = ZVNumberCreateWithReal(t_real, t_number);
        r_value = t_number;
        break;
    }
    case kZVExecValueTypeChar:
    {
        ZVStringRef t_string;
        t_success = ZVStringCreateWithNativeChars(static_cast<char_t *>(p_from_storage), 1, t_string);
        r_value = t_string;
        break;
    }
    case kZVExecValueTypePoint:
    {
        const ZVPoint &t_point = *static_cast<ZVPoint *>(p_from_storage);
        ZVStringRef t_string;
        t_success = FormatNative("%d,%d", t_string, t_point.x, t_point.y);
        r_value = t_string;
        break;
    }
    case kZVExecValueTypeColor:
    {
        ZVStringRef t_string;
        t_success = ZVU_format_color(*static_cast<ZVColor *>(p_from_storage), t_string);
        r_value = t_string;
        break;
    }
    case kZVExecValueTypeRectangle:
    {
        // The text holds the corners, not the size: x 10, y 20, width 30 and height 40 give
        // "10,20,40,60". TextToRectangle takes the differences again when it reads such a text.
        const ZVRectangle &t_rect = *static_cast<ZVRectangle *>(p_from_storage);
        ZVStringRef t_string;
        t_success = FormatNative("%d,%d,%d,%d", t_string, t_rect.x, t_rect.y, int32_t(t_rect.x) + t_rect.width,
                                 int32_t(t_rect.y) + t_rect.height);
        r_value = t_string;
        break;
    }
    default:
        t_success = false;
        break;
    }
    if (!t_success)
    {
        // The number and string cases may have copied an unset pointer into r_value after a failed
        // creation, so it is cleared here.
        r_value = nullptr;
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    return true;
}

bool ZVExecTypeConvertFromValueRef(ZVExecContext &x_context, ZVValueRef p_value, ZVExecValueType p_to_type,
                                   void *r_to_storage)
{
    // The value is handed on as it is, together with its reference, so this path must return
    // before the release further down.
    if (p_to_type == kZVExecValueTypeValueRef)
    {
        *static_cast<ZVValueRef *>(r_to_storage) = p_value;
        return true;
    }

    bool t_success;
    switch (p_to_type)
    {
    // Nothing is written for kind 0; the value is simply dropped by the release below.
    case kZVExecValueTypeNone:
        t_success = true;
        break;
    case kZVExecValueTypeBooleanRef:
        t_success = x_context.ConvertToBoolean(p_value, *static_cast<ZVBooleanRef *>(r_to_storage));
        break;
    case kZVExecValueTypeStringRef:
        t_success = x_context.ConvertToString(p_value, *static_cast<ZVStringRef *>(r_to_storage));
        break;
    case kZVExecValueTypeNameRef:
        t_success = x_context.ConvertToName(p_value, *static_cast<ZVNameRef *>(r_to_storage));
        break;
    case kZVExecValueTypeDataRef:
        t_success = x_context.ConvertToData(p_value, *static_cast<ZVDataRef *>(r_to_storage));
        break;
    case kZVExecValueTypeArrayRef:
        // The lenient form is used: a value that is no array but has a text form gives the empty
        // array and does not fail.
        t_success = x_context.ConvertToArray(p_value, *static_cast<ZVArrayRef *>(r_to_storage), false);
        break;
    case kZVExecValueTypeNumberRef:
        t_success = x_context.ConvertToNumber(p_value, *static_cast<ZVNumberRef *>(r_to_storage));
        break;
    case kZVExecValueTypeUInt:
        t_success = x_context.ConvertToUnsignedInteger(p_value, *static_cast<uint32_t *>(r_to_storage));
        break;
    case kZVExecValueTypeInt:
        t_success = x_context.ConvertToInteger(p_value, *static_cast<int32_t *>(r_to_storage));
        break;
    case kZVExecValueTypeBool:
        t_success = x_context.ConvertToBool(p_value, *static_cast<bool *>(r_to_storage));
        break;
    case kZVExecValueTypeDouble:
        t_success = x_context.ConvertToReal(p_value, *static_cast<double *>(r_to_storage));
        break;
    case kZVExecValueTypeFloat:
    {
        // The real goes into a local first, because writing a double straight into the storage of
        // a float would run past its end.
        double t_real = 0.0;
        t_success = x_context.ConvertToReal(p_value, t_real);
        if (t_success)
            *static_cast<float *>(r_to_storage) = DoubleToFloat(t_real);
        break;
    }
    case kZVExecValueTypeChar:
        t_success = x_context.ConvertToChar(p_value, *static_cast<char_t *>(r_to_storage));
        break;
    case kZVExecValueTypePoint:
        t_success = x_context.ConvertToPoint(p_value, *static_cast<ZVPoint *>(r_to_storage));
        break;
    case kZVExecValueTypeColor:
        t_success = x_context.ConvertToColor(p_value, *static_cast<ZVColor *>(r_to_storage));
        break;
    case kZVExecValueTypeRectangle:
        t_success = x_context.ConvertToRectangle(p_value, *static_cast<ZVRectangle *>(r_to_storage));
        break;
    default:
        t_success = false;
        break;
    }
    // The value is consumed on both outcomes. A reference result stays valid because the
    // converters retain what they return, even when it is the same object as p_value.
    ZVValueRelease(p_value);
    if (!t_success)
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    return true;
}

// ---- Per-kind conversions of the context.

// Every failure of a conversion is reported the same way: the status and the answer, no error line.
static bool ConversionFailed(ZVExecContext &x_context)
{
    x_context.SetStatus(kZVExecStatusError);
    return false;
}

bool ZVExecContext::ConvertToBoolean(ZVValueRef p_value, ZVBooleanRef &r_boolean)
{
    // This borrows the string of the value, of its name or of t_decoded, and is not released here.
    ZVStringRef t_text = nullptr;
    // Declared outside the switch so that the decoded string lives until the comparisons are done;
    // t_text points into it for data.
    ZVAutoRelease<ZVStringRef> t_decoded;
    switch (TypeCodeOf(p_value))
    {
    case kZVValueTypeCodeBoolean:
        r_boolean = ZVValueRetain(ZVBooleanRef(p_value));
        return true;
    case kZVValueTypeCodeString:
        t_text = ZVStringRef(p_value);
        break;
    case kZVValueTypeCodeName:
        t_text = ZVNameGetString(ZVNameRef(p_value));
        break;
    case kZVValueTypeCodeData:
        if (!ZVStringDecode(ZVDataRef(p_value), kZVStringEncodingNative, false, t_decoded.Out()))
            return ConversionFailed(*this);
        t_text = t_decoded.Get();
        break;
    // Null, numbers, arrays and lists have no truth value here: the number 1 fails, it does not
    // count as true.
    default:
        return ConversionFailed(*this);
    }
    // The whole text has to match one of the two words, in any mix of cases; any other text, the
    // empty one included, fails.
    if (ZVStringIsEqualTo(t_text, kZVTrueString, kZVStringOptionCaseless))
        r_boolean = ZVValueRetain(kZVTrue);
    else if (ZVStringIsEqualTo(t_text, kZVFalseString, kZVStringOptionCaseless))
        r_boolean = ZVValueRetain(kZVFalse);
    else
        return ConversionFailed(*this);
    return true;
}

bool ZVExecContext::ConvertToString(ZVValueRef p_value, ZVStringRef &r_string)
{
    bool t_success;
    switch (TypeCodeOf(p_value))
    {
    // Null and arrays convert successfully to the empty string, so success does not mean that the
    // content of an array is in the text.
    case kZVValueTypeCodeNull:
    case kZVValueTypeCodeArray:
        r_string = ZVValueRetain(kZVEmptyString);
        return true;
    case kZVValueTypeCodeBoolean:
        // Booleans are compared by identity with kZVTrue, here and in ConvertToBool, so one that
        // is not this very object reads as false.
        r_string = ZVValueRetain(p_value == kZVTrue ? kZVTrueString : kZVFalseString);
        return true;
    case kZVValueTypeCodeNumber:
    {
        ZVNumberRef t_number = ZVNumberRef(p_value);
        // Only integers leave their number on the text. The text of a real follows the number
        // format of the context and may hold fewer digits than the real, so caching the real could
        // make a text and its number disagree.
        if (ZVNumberIsInteger(t_number))
        {
            int32_t t_integer = ZVNumberFetchAsInteger(t_number);
            t_success = FormatInteger(t_integer, r_string);
            // With the number cached, converting the text back needs no parse: the integer 7
            // becomes "7" and carries 7.0 with it.
            if (t_success)
                ZVStringSetNumericValue(r_string, double(t_integer));
        }
        else
            t_success = FormatReal(ZVNumberFetchAsReal(t_number), r_string);
        break;
    }
    case kZVValueTypeCodeName:
        r_string = ZVValueRetain(ZVNameGetString(ZVNameRef(p_value)));
        return true;
    case kZVValueTypeCodeString:
        r_string = ZVValueRetain(ZVStringRef(p_value));
        return true;
    case kZVValueTypeCodeData:
    {
        // The bytes are taken as native characters one for one, so the string is as long as the
        // data.
        ZVDataRef t_data = ZVDataRef(p_value);
        t_success = ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(ZVDataGetBytePtr(t_data)),
                                                  ZVDataGetLength(t_data), r_string);
        break;
    }
    case kZVValueTypeCodeList:
        t_success = ZVListCopyAsString(ZVListRef(p_value), r_string);
        break;
    default:
        t_success = false;
        break;
    }
    if (!t_success)
        return ConversionFailed(*this);
    return true;
}

bool ZVExecContext::ConvertToMutableString(ZVValueRef p_value, ZVStringRef &r_string)
{
    ZVStringRef t_string;
    if (!ConvertToString(p_value, t_string))
        return false;
    // The call takes over t_string only when it succeeds, so the failure path has to release it.
    if (!ZVStringMutableCopyAndRelease(t_string, r_string))
    {
        ZVValueRelease(t_string);
        return ConversionFailed(*this);
    }
    return true;
}

bool ZVExecContext::ConvertToData(ZVValueRef p_value, ZVDataRef &r_data)
{
    if (TypeCodeOf(p_value) == kZVValueTypeCodeData)
    {
        r_data = ZVValueRetain(ZVDataRef(p_value));
        return true;
    }
    // The intermediate string is released by its holder on every return, including the one after a
    // failed encoding.
    ZVAutoRelease<ZVStringRef> t_string;
    if (!ConvertToString(p_value, t_string.Out()))
        return false;
    if (!ZVDataConvertStringToData(t_string, r_data))
        return ConversionFailed(*this);
    return true;
}

bool ZVExecContext::ConvertToName(ZVValueRef p_value, ZVNameRef &r_name)
{
    switch (TypeCodeOf(p_value))
    {
    case kZVValueTypeCodeName:
        r_name = ZVValueRetain(ZVNameRef(p_value));
        return true;
    case kZVValueTypeCodeString:
        if (!ZVNameCreate(ZVStringRef(p_value), r_name))
            return ConversionFailed(*this);
        return true;
    case kZVValueTypeCodeNumber:
    {
        // A number that the strict fetch accepts as an index becomes a name directly, without a
        // text in between. Other numbers leave the switch and are named by their formatted text,
        // which then depends on the number format.
        int32_t t_index;
        if (ZVNumberStrictFetchAsIndex(ZVNumberRef(p_value), t_index))
        {
            if (!ZVNameCreateWithIndex(t_index, r_name))
                return ConversionFailed(*this);
            return true;
        }
        break;
    }
    default:
        break;
    }
    ZVStringRef t_string;
    if (!ConvertToString(p_value, t_string))
        return false;
    // As with the mutable copy, the string is consumed only on success and must be released here
    // otherwise.
    if (!ZVNameCreateAndRelease(t_string, r_name))
    {
        ZVValueRelease(t_string);
        return ConversionFailed(*this);
    }
    return true;
}

bool ZVExecContext::ConvertToArray(ZVValueRef p_value, ZVArrayRef &r_array, bool p_strict)
{
    // This comes before the strict test, so a null pointer or an empty value gives the empty array
    // even in strict mode.
    if (p_value == nullptr || ZVValueIsEmpty(p_value))
    {
        r_array = ZVValueRetain(kZVEmptyArray);
        return true;
    }
    if (TypeCodeOf(p_value) == kZVValueTypeCodeArray)
    {
        r_array = ZVValueRetain(ZVArrayRef(p_value));
        return true;
    }
    if (p_strict)
        return ConversionFailed(*this);
    // The text itself is not used. The conversion only decides whether the value has a text form
    // at all: if it has, the result is the empty array, and if not, the call fails with the status
    // already set.
    ZVStringRef t_string;
    if (!ConvertToString(p_value, t_string))
        return false;
    ZVValueRelease(t_string);
    r_array = ZVValueRetain(kZVEmptyArray);
    return true;
}

// The real of a text: its cache, else the script parse (cached only when octals are off, so that the
// cache never holds a value that depends on a setting).
static bool TextToReal(ZVExecContext &x_context, ZVStringRef p_string, double &r_real)
{
    // An empty text counts as 0 and succeeds without touching the cache, so the caller cannot tell
    // it from a text that holds 0.
    if (ZVStringIsEmpty(p_string))
    {
        r_real = 0.0;
        return true;
    }
    if (ZVStringGetNumericValue(p_string, r_real))
        return true;
    bool t_octals = x_context.GetConvertOctals();
    if (!ZVTypeConvertStringToReal(p_string, r_real, t_octals))
        return false;
    if (!t_octals)
        ZVStringSetNumericValue(p_string, r_real);
    return true;
}

bool ZVExecContext::ConvertToNumber(ZVValueRef p_value, ZVNumberRef &r_number)
{
    // Texts and data are parsed into this real and become a number at the end; null and numbers
    // return early with a retained object.
    double t_real = 0.0;
    switch (TypeCodeOf(p_value))
    {
    case kZVValueTypeCodeNull:
        r_number = ZVValueRetain(kZVZero);
        return true;
    case kZVValueTypeCodeNumber:
        r_number = ZVValueRetain(ZVNumberRef(p_value));
        return true;
    case kZVValueTypeCodeString:
        if (!TextToReal(*this, ZVStringRef(p_value), t_real))
            return ConversionFailed(*this);
        break;
    case kZVValueTypeCodeName:
        if (!TextToReal(*this, ZVNameGetString(ZVNameRef(p_value)), t_real))
            return ConversionFailed(*this);
        break;
    case kZVValueTypeCodeData:
        // Data has no cache to read or fill, so it is parsed again on each conversion.
        if (!ZVTypeConvertDataToReal(ZVDataRef(p_value), t_real, GetConvertOctals()))
            return ConversionFailed(*this);
        break;
    // Booleans, arrays and lists are not numbers here, not even a boolean as 0 or 1.
    default:
        return ConversionFailed(*this);
    }
    if (!ZVNumberCreateWithReal(t_real, r_number))
        return ConversionFailed(*this);
    return true;
}

// A number that holds 2.5 gives 3, and one that holds 3000000000.0 gives 2147483647. When the
// conversion fails, r_integer keeps what it had.
bool ZVExecContext::ConvertToInteger(ZVValueRef p_value, int32_t &r_integer)
{
    ZVNumberRef t_number;
    if (!ConvertToNumber(p_value, t_number))
        return false;
    // Reals saturate here, as every double-to-integer conversion of the engine does.
    if (ZVNumberIsInteger(t_number))
        r_integer = ZVNumberFetchAsInteger(t_number);
    else
        r_integer = ZVExecDoubleToInt(ZVNumberFetchAsReal(t_number));
    ZVValueRelease(t_number);
    return true;
}

bool ZVExecContext::ConvertToUnsignedInteger(ZVValueRef p_value, uint32_t &r_integer)
{
    ZVNumberRef t_number;
    if (!ConvertToNumber(p_value, t_number))
        return false;
    // The narrowing is left to the number's own fetch, not to ZVExecDoubleToUInt, so a change to
    // one does not carry over to the other.
    r_integer = ZVNumberFetchAsUnsignedInteger(t_number);
    ZVValueRelease(t_number);
    return true;
}

// The same answers as ConvertToNumber followed by a fetch of the real (a number made from a real gives it
// back exactly), without making the number.
bool ZVExecContext::ConvertToReal(ZVValueRef p_value, double &r_real)
{
    // The result is collected in a local and stored only on success, so a default that the caller
    // put into r_real survives a failure. The cases have to stay in step with those of
    // ConvertToNumber.
    double t_real = 0.0;
    bool t_converted;
    switch (TypeCodeOf(p_value))
    {
    case kZVValueTypeCodeNull:
        t_real = ZVNumberFetchAsReal(kZVZero);
        t_converted = true;
        break;
    case kZVValueTypeCodeNumber:
        t_real = ZVNumberFetchAsReal(ZVNumberRef(p_value));
        t_converted = true;
        break;
    case kZVValueTypeCodeString:
        t_converted = TextToReal(*this, ZVStringRef(p_value), t_real);
        break;
    case kZVValueTypeCodeName:
        t_converted = TextToReal(*this, ZVNameGetString(ZVNameRef(p_value)), t_real);
        break;
    case kZVValueTypeCodeData:
        t_converted = ZVTypeConvertDataToReal(ZVDataRef(p_value), t_real, GetConvertOctals());
        break;
    default:
        t_converted = false;
        break;
    }
    if (!t_converted)
        return ConversionFailed(*this);
    r_real = t_real;
    return true;
}

bool ZVExecContext::ConvertToBool(ZVValueRef p_value, bool &r_bool)
{
    // The true value is answered without a retain and release. Every other value, false included,
    // goes through ConvertToBoolean.
    if (p_value == kZVTrue)
    {
        r_bool = true;
        return true;
    }
    ZVBooleanRef t_boolean;
    if (!ConvertToBoolean(p_value, t_boolean))
        return false;
    r_bool = t_boolean == kZVTrue;
    ZVValueRelease(t_boolean);
    return true;
}

bool ZVExecContext::ConvertToChar(ZVValueRef p_value, char_t &r_char)
{
    ZVAutoRelease<ZVStringRef> t_string;
    if (!ConvertToString(p_value, t_string.Out()))
        return false;
    uint32_t t_length = ZVStringGetLength(t_string);
    // A character needs a text of at most one character: the empty text gives the character 0, and
    // two or more fail. The number 7 works through its text, while 12 does not.
    if (t_length > 1)
        return ConversionFailed(*this);
    r_char = t_length == 0 ? char_t(0) : ZVStringGetNativeCharAtIndex(t_string, 0);
    return true;
}

bool ZVExecContext::ConvertToPoint(ZVValueRef p_value, ZVPoint &r_point)
{
    ZVAutoRelease<ZVStringRef> t_string;
    if (!ConvertToString(p_value, t_string.Out()))
        return false;
    // The coordinates are parsed into locals so that r_point is changed only when the whole text
    // was valid.
    int16_t t_x, t_y;
    if (!ZVU_string_to_point(t_string, t_x, t_y))
        return ConversionFailed(*this);
    r_point.x = t_x;
    r_point.y = t_y;
    return true;
}

// The rectangle of a text of four integers, width and height as differences kept to 16 bits.
static bool TextToRectangle(ZVStringRef p_string, bool p_at_least_one, ZVRectangle &r_rectangle)
{
    int16_t t_left, t_top, t_right, t_bottom;
    if (!ZVU_string_to_rect_coords(p_string, t_left, t_top, t_right, t_bottom))
        return false;
    // The difference is taken in 32 bits because it can leave the 16-bit range: from -32768 to
    // 32767 it is 65535, which still fits the unsigned width.
    int32_t t_width = int32_t(t_right) - t_left;
    int32_t t_height = int32_t(t_bottom) - t_top;
    // With the flag set, the corners "10,10,10,5" give a width of 0 and a height of -5, and both
    // are raised to 1.
    if (p_at_least_one)
    {
        if (t_width < 1)
            t_width = 1;
        if (t_height < 1)
            t_height = 1;
    }
    r_rectangle.x = t_left;
    r_rectangle.y = t_top;
    // Without the flag a negative difference wraps into 16 bits: -5 is stored as 65531.
    r_rectangle.width = uint16_t(t_width);
    r_rectangle.height = uint16_t(t_height);
    return true;
}

bool ZVExecContext::ConvertToRectangle(ZVValueRef p_value, ZVRectangle &r_rectangle)
{
    ZVAutoRelease<ZVStringRef> t_string;
    if (!ConvertToString(p_value, t_string.Out()))
        return false;
    // The size is forced to at least 1 by 1 here, which TryConvertToRectangle does not do.
    if (!TextToRectangle(t_string, true, r_rectangle))
        return ConversionFailed(*this);
    return true;
}

bool ZVExecContext::ConvertToColor(ZVValueRef p_value, ZVColor &r_color)
{
    ZVAutoRelease<ZVStringRef> t_string;
    if (!ConvertToString(p_value, t_string.Out()))
        return false;
    if (!ZVScreen::ParseColor(t_string, r_color))
        return ConversionFailed(*this);
    return true;
}

// The Try forms must leave the status as they found it, whatever the conversion did to it.
void ZVExecContext::TryConvertToUnsignedInteger(ZVValueRef p_value, bool &r_converted, uint32_t &r_integer)
{
    // Saved and restored around the call because a failed conversion sets the error status. The
    // answer reaches the caller through r_converted alone.
    ZVExecStatus t_status = m_status;
    r_converted = ConvertToUnsignedInteger(p_value, r_integer);
    m_status = t_status;
}

void ZVExecContext::TryConvertToReal(ZVValueRef p_value, bool &r_converted, double &r_real)
{
    ZVExecStatus t_status = m_status;
    r_converted = ConvertToReal(p_value, r_real);
    m_status = t_status;
}

void ZVExecContext::TryConvertToPoint(ZVValueRef p_value, bool &r_converted, ZVPoint &r_point)
{
    ZVExecStatus t_status = m_status;
    r_converted = ConvertToPoint(p_value, r_point);
    m_status = t_status;
}

void ZVExecContext::TryConvertToRectangle(ZVValueRef p_value, bool &r_converted, ZVRectangle &r_rectangle)
{
    ZVExecStatus t_status = m_status;
    ZVStringRef t_string;
    // This does not go through ConvertToRectangle, because the size must stay as the text gives
    // it: "5,5,5,5" has width and height 0 here but 1 there.
    r_converted = ConvertToString(p_value, t_string);
    if (r_converted)
    {
        r_converted = TextToRectangle(t_string, false, r_rectangle);
        ZVValueRelease(t_string);
    }
    m_status = t_status;
}

void ZVExecContext::TryConvertToColor(ZVValueRef p_value, bool &r_converted, ZVColor &r_color)
{
    ZVExecStatus t_status = m_status;
    r_converted = ConvertToColor(p_value, r_color);
    m_status = t_status;
}

// Answers only when the real is at hand, in a number or cached on a text, and does not parse.
// False therefore means "not ready", not "no number". The pointer must not be null, since the type
// code is read without the null check of TypeCodeOf.
bool ZVExecValueFetchReadyReal(ZVValueRef p_value, double &r_real)
{
    ZVStringRef t_string;
    switch (ZVValueGetTypeCode(p_value))
    {
    case kZVValueTypeCodeNumber:
        r_real = ZVNumberFetchAsReal(ZVNumberRef(p_value));
        return true;
    case kZVValueTypeCodeString:
        t_string = ZVStringRef(p_value);
        break;
    case kZVValueTypeCodeName:
        t_string = ZVNameGetString(ZVNameRef(p_value));
        break;
    default:
        return false;
    }
    // An empty text is turned away here and reaches the general conversion, where it counts as 0.
    return !ZVStringIsEmpty(t_string) && ZVStringGetNumericValue(t_string, r_real);
}

// Every kind that holds no ready real. Kept apart so that the ready cases run without this one's frame.
static bool __attribute__((noinline)) ConvertGeneralSlotToDoubleOrArray(ZVExecContext &x_context, ZVExecValue &x_value)
{
    switch (x_value.type)
    {
    case kZVExecValueTypeNone:
        x_value = ZVExecValueMakeDouble(0.0);
        return true;
    // These two are the kinds the caller wants, so the slot stays as it is.
    case kZVExecValueTypeArrayRef:
    case kZVExecValueTypeDouble:
        return true;
    case kZVExecValueTypeUInt:
    case kZVExecValueTypeInt:
    case kZVExecValueTypeFloat:
    {
        double t_real = 0.0;
        // The result goes into a separate local, as the slot itself is the source and must be read
        // before it is overwritten.
        ConvertNumberToNumber(x_value.type, &x_value, kZVExecValueTypeDouble, &t_real);
        x_value = ZVExecValueMakeDouble(t_real);
        return true;
    }
    default:
        break;
    }
    // A native kind that the switch did not handle cannot become a number or an array. The slot
    // keeps its content.
    if (!ZVExecTypeIsValueRef(x_value.type))
        return ConversionFailed(x_context);

    ZVValueRef t_value = x_value.valueref_value;
    double t_real;
    bool t_converted;
    // The Try form is needed because not being a number is no error yet: the array conversion may
    // still succeed, and the status must not show the first attempt.
    x_context.TryConvertToReal(t_value, t_converted, t_real);
    if (t_converted)
    {
        // t_value is only borrowed from the slot, so the slot is released once the real has been
        // read and not before.
        ZVExecValueRelease(x_value);
        x_value = ZVExecValueMakeDouble(t_real);
        return true;
    }
    ZVArrayRef t_array;
    // The strict form makes a text such as "abc" fail; the lenient one would turn it into an empty
    // array. After a failure the slot still owns its value.
    if (!x_context.ConvertToArray(t_value, t_array, true))
        return false;
    // t_array holds its own reference, so it survives this release even when it is the same array
    // the slot held.
    ZVExecValueRelease(x_value);
    x_value.storage_bits = 0;
    x_value.arrayref_value = t_array;
    x_value.type = kZVExecValueTypeArrayRef;
    return true;
}

bool ZVExecContext::ConvertSlotToDoubleOrArray(ZVExecValue &x_value)
{
    // Numbers and texts that hold their number (literals, numbers turned into text) need no conversion.
    double t_real;
    // The order of the tests matters: the pointer means something only for a reference kind, and
    // ZVExecValueFetchReadyReal needs one that is not null.
    if (ZVExecTypeIsValueRef(x_value.type) && x_value.valueref_value != nullptr &&
        ZVExecValueFetchReadyReal(x_value.valueref_value, t_real))
    {
        ZVExecValueRelease(x_value);
        x_value = ZVExecValueMakeDouble(t_real);
        return true;
    }
    return ConvertGeneralSlotToDoubleOrArray(*this, x_value);
}

// ---- Formatting.

bool ZVExecContext::FormatReal(double p_real, ZVStringRef &r_string)
{
    // The text depends on the three number format settings of the context, so the same real can
    // give different texts. FormatInteger does not use them.
    if (!ZVU_format_real(p_real, m_nf_width, m_nf_trailing, m_nf_forced, r_string))
        return ConversionFailed(*this);
    return true;
}

// The decimal digits of a whole number, with a minus when it is negative: what "%d" and "%u" print,
// without the general formatter's cost on the path every number-to-text conversion of a counter takes.
static bool FormatDecimal(uint32_t p_magnitude, bool p_negative, ZVStringRef &r_string)
{
    // Room for the ten digits of 4294967295 and a minus. No terminator is written, since the
    // string is created from a pointer and a length.
    char t_buffer[12];
    // The digits come out lowest first, so the buffer is filled from its end: 305 writes 5, then
    // 0, then 3, and t_at ends on the first character.
    char *t_at = t_buffer + sizeof(t_buffer);
    // The loop body runs at least once, so that 0 gives "0" and not an empty text.
    do
    {
        *--t_at = char('0' + p_magnitude % 10);
        p_magnitude /= 10;
    } while (p_magnitude != 0);
    if (p_negative)
        *--t_at = '-';
    // The length is the distance from the first character to the end of the buffer: 3 for "-42".
    return ZVStringCreateWithNativeChars(t_at, uint32_t(t_buffer + sizeof(t_buffer) - t_at), r_string);
}

bool ZVExecContext::FormatInteger(int32_t p_integer, ZVStringRef &r_string)
{
    // The sign is removed in unsigned arithmetic, because negating INT32_MIN as a signed integer
    // would overflow. For -5 the cast gives 4294967291 and the subtraction 5; for INT32_MIN it
    // gives 2147483648.
    uint32_t t_magnitude = p_integer < 0 ? 0u - uint32_t(p_integer) : uint32_t(p_integer);
    if (!FormatDecimal(t_magnitude, p_integer < 0, r_string))
        return ConversionFailed(*this);
    return true;
}

bool ZVExecContext::FormatUnsignedInteger(uint32_t p_integer, ZVStringRef &r_string)
{
    if (!FormatDecimal(p_integer, false, r_string))
        return ConversionFailed(*this);
    return true;
}

bool ZVExecContext::FormatColor(const ZVColor &p_color, ZVStringRef &r_string)
{
    // The same formatter serves ZVExecTypeConvertToValueRef, so a color gets the same text on
    // either way.
    if (!ZVU_format_color(p_color, r_string))
        return ConversionFailed(*this);
    return true;
}
