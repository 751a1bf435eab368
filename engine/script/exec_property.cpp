// The generic property fetch and store, the enumeration and set conversions, and the list encodings of
// list-valued properties.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "engine/objects/engine_utilities.h"
#include "engine/objects/legacy_helpers.h"
#include "engine/script/exec_context.h"
#include "engine/script/property_type.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/type_conversion.h"

// ---- Accessor shapes.

template <typename T> using PlainGetter = void (*)(ZVExecContext &, void *, T &);
// T is passed by value, and for a reference type that passes no ownership: the store releases its
// own reference after the call, so a setter that keeps the value must retain it.
template <typename T> using PlainSetter = void (*)(ZVExecContext &, void *, T);
// The pointer arrives aimed at the caller's storage. The getter either writes the value through it
// or sets it to null to say that the property has none.
template <typename T> using OptionalGetter = void (*)(ZVExecContext &, void *, T *&);
// A null pointer clears the property; otherwise the pointer is to a local of the store and is good
// only during the call.
template <typename T> using OptionalSetter = void (*)(ZVExecContext &, void *, T *);
// The flag comes before the value in the argument list. When the getter sets it, the value is not
// shown to the script.
template <typename T> using MixedGetter = void (*)(ZVExecContext &, void *, bool &, T &);
// Joins both extras: the flag for a selection whose objects differ, and a pointer that may be set
// to null for no value.
template <typename T> using MixedOptionalGetter = void (*)(ZVExecContext &, void *, bool &, T *&);
// The getter hands over an array that the fetch then frees, so it must be a fresh allocation and
// not the object's own storage.
template <typename E> using ListGetter = void (*)(ZVExecContext &, void *, uint32_t &, E *&);
// The setter borrows the array. The store frees it right after the call, so whatever is kept must
// be copied.
template <typename E> using ListSetter = void (*)(ZVExecContext &, void *, uint32_t, E *);
// The array belongs to the fetch even when the flag is set, and is freed without being formatted.
template <typename E> using MixedListGetter = void (*)(ZVExecContext &, void *, bool &, uint32_t &, E *&);
// The array is the caller's and has room for four integers; there is no count argument.
typedef void (*ValuesGetter)(ZVExecContext &, void *, int32_t *);
typedef void (*ValuesSetter)(ZVExecContext &, void *, const int32_t *);
// One shape serves both directions. The last argument is a block of the size given by the custom
// type: the getter fills it, the setter reads it.
typedef void (*CustomAccessor)(ZVExecContext &, void *, void *);
typedef void (*MixedCustomGetter)(ZVExecContext &, void *, bool &, void *);

// Turns the untyped accessor of the table back into its real signature. The compiler cannot check
// this, so the type code in the table and the signature of the accessor must agree exactly; a
// wrong pair is undefined behaviour.
template <typename F> static F Cast(ZVPropertyAccessor p_accessor)
{
    return reinterpret_cast<F>(p_accessor);
}

// For failures without an error code of their own, such as a missing accessor or a failed
// allocation. Returning false lets a caller report and leave in one statement.
static bool Failed(ZVExecContext &x_context)
{
    x_context.SetStatus(kZVExecStatusError);
    return false;
}

// For bad input from the script, where a specific code says what was wrong with the value. Like
// Failed it returns false for use in a return statement.
static bool Fail(ZVExecContext &x_context, uint32_t p_error)
{
    x_context.Throw(p_error);
    return false;
}

// ---- Output helpers of the fetch.

static void SetString(ZVExecValue &r_value, ZVStringRef p_string)
{
    // The old content is overwritten, not released, so r_value must hold no reference on entry.
    // The reference in p_string moves into r_value without another retain, and the caller must not
    // release it afterwards. Null stands for the empty string, which is retained because r_value
    // owns what it holds.
    r_value = ZVExecValueMakeNone();
    r_value.stringref_value = p_string != nullptr ? p_string : ZVValueRetain(kZVEmptyString);
    r_value.type = kZVExecValueTypeStringRef;
}

// The attribute makes the compiler check the arguments against the format, which is the third
// parameter, with the values starting at the fourth.
static bool SetFormatted(ZVExecContext &x_context, ZVExecValue &r_value, const char *p_format, ...)
    __attribute__((format(printf, 3, 4)));
static bool SetFormatted(ZVExecContext &x_context, ZVExecValue &r_value, const char *p_format, ...)
{
    // The callers here print at most four numbers with commas between them. The longest such
    // number takes 11 characters, as in -2147483648, so 4 * 11 + 3 = 47 characters fit with room
    // to spare.
    char t_buffer[128];
    va_list t_args;
    va_start(t_args, p_format);
    int t_length = vsnprintf(t_buffer, sizeof(t_buffer), p_format, t_args);
    va_end(t_args);
    // vsnprintf returns the length the full text would have had, so a result of 128 or more means
    // it was cut. That is reported as a failure: a shortened list of coordinates would read as a
    // different value.
    if (t_length < 0 || size_t(t_length) >= sizeof(t_buffer))
        return Failed(x_context);
    ZVStringRef t_string;
    if (!ZVStringCreateWithNativeChars(t_buffer, uint32_t(t_length), t_string))
        return Failed(x_context);
    SetString(r_value, t_string);
    return true;
}

// The shared constant is retained because SetString takes over one reference, which is dropped
// again when the script value is released.
static void SetMixed(ZVExecValue &r_value)
{
    SetString(r_value, ZVValueRetain(kZVMixedString));
}

// The plain twin of a mixed code.
static ZVPropertyType PlainTwin(ZVPropertyType p_type)
{
    // Codes without a mixed form fall to the default and come back unchanged, which is what
    // IsMixed relies on. A new mixed code must be added here: without its case it would count as
    // plain, and its getter would be called through a signature that lacks the flag.
    switch (p_type)
    {
    case kZVPropertyTypeMixedBool:
        return kZVPropertyTypeBool;
    case kZVPropertyTypeMixedInt16:
        return kZVPropertyTypeInt16;
    case kZVPropertyTypeMixedUInt32:
        return kZVPropertyTypeUInt32;
    case kZVPropertyTypeMixedUInt16:
        return kZVPropertyTypeUInt16;
    case kZVPropertyTypeMixedOptionalBool:
        return kZVPropertyTypeOptionalBool;
    case kZVPropertyTypeMixedOptionalInt16:
        return kZVPropertyTypeOptionalInt16;
    // The 8-bit and 16-bit codes can share a twin because both getters deliver a uint32_t. The
    // twin is used for fetching; the store looks at the real code and so still keeps their limits
    // of 255 and 65535 apart.
    case kZVPropertyTypeMixedOptionalUInt8:
    case kZVPropertyTypeMixedOptionalUInt16:
        return kZVPropertyTypeOptionalUInt16;
    case kZVPropertyTypeMixedOptionalString:
        return kZVPropertyTypeOptionalString;
    case kZVPropertyTypeMixedCustom:
        return kZVPropertyTypeCustom;
    case kZVPropertyTypeMixedEnum:
        return kZVPropertyTypeEnum;
    case kZVPropertyTypeMixedOptionalEnum:
        return kZVPropertyTypeOptionalEnum;
    case kZVPropertyTypeMixedItemsOfInteger:
        return kZVPropertyTypeItemsOfInteger;
    default:
        return p_type;
    }
}

static bool IsMixed(ZVPropertyType p_type)
{
    // Works by comparison: a mixed code maps to something else, a plain one to itself. For example
    // the mixed bool maps to the bool code and gives true, while the bool code gives false.
    return PlainTwin(p_type) != p_type;
}

// ---- Fetch.

template <typename T> static void MakePlain(ZVExecValue &r_value, ZVExecValueType p_type, const T &p_native)
{
    // Resetting first clears the bytes that a small T does not cover, and the type is set last
    // because the reset would wipe it. The copy goes to the start of the value, so this relies on
    // the storage lying at the front of ZVExecValue.
    r_value = ZVExecValueMakeNone();
    static_assert(sizeof(T) <= sizeof(r_value.storage_bits));
    std::memcpy(&r_value, &p_native, sizeof(T));
    r_value.type = p_type;
}

// Reads a plain native value through the getter (or, for a mixed code, the mixed getter).
template <typename T>
static bool GetPlain(ZVExecContext &x_context, const ZVPropertyInfo *p_info, void *p_target, T &r_native,
                     bool &r_mixed)
{
    // Cleared first because a plain getter has no flag argument and would leave it unset. The
    // choice below must look at the real code in the table, not at its plain twin, since the code
    // decides the signature.
    r_mixed = false;
    if (IsMixed(p_info->type))
        Cast<MixedGetter<T>>(p_info->getter)(x_context, p_target, r_mixed, r_native);
    else
        Cast<PlainGetter<T>>(p_info->getter)(x_context, p_target, r_native);
    // Accessors return nothing and report failure through the context. An error that was pending
    // before the call would therefore be taken for a failure of this getter, so the context must
    // be free of errors on entry.
    return !x_context.HasError();
}

// GetPlain for a value reference: a getter that fails after making its value leaves nothing behind.
template <typename T>
static bool GetReference(ZVExecContext &x_context, const ZVPropertyInfo *p_info, void *p_target, T &r_native,
                         bool &r_mixed)
{
    if (GetPlain(x_context, p_info, p_target, r_native, r_mixed))
        return true;
    // The caller returns at once on false and does not look at the reference again, so it has to
    // be dropped here. It is set to null afterwards so that no stale pointer is left in the
    // caller's variable.
    ZVValueRelease(r_native);
    r_native = nullptr;
    return false;
}

// Reads an optional native value; r_present is false when the property has none.
template <typename T>
static bool GetOptional(ZVExecContext &x_context, const ZVPropertyInfo *p_info, void *p_target, T &r_native,
                        bool &r_present, bool &r_mixed)
{
    // Presence is read from the pointer alone. A getter that aims it at other storage would count
    // as present, yet the callers read r_native, so the value has to be written through the
    // pointer it was given.
    T *t_pointer = &r_native;
    r_mixed = false;
    if (IsMixed(p_info->type))
        Cast<MixedOptionalGetter<T>>(p_info->getter)(x_context, p_target, r_mixed, t_pointer);
    else
        Cast<OptionalGetter<T>>(p_info->getter)(x_context, p_target, t_pointer);
    r_present = t_pointer != nullptr;
    return !x_context.HasError();
}

// A plain native value as a script sees it; "mixed" where the objects of a selection differ (only the
// codes with a mixed twin can be).
template <typename T>
static bool FetchPlain(ZVExecContext &x_context, const ZVPropertyInfo *p_info, void *p_target, ZVExecValueType p_kind,
                       ZVExecValue &r_value)
{
    // T is the type the getter writes, not the width in the property code: 16-bit codes come
    // through here as int32_t or uint32_t. Starting from a zero value keeps a getter that writes
    // nothing from exposing stack content.
    T t_native{};
    bool t_mixed;
    if (!GetPlain(x_context, p_info, p_target, t_native, t_mixed))
        return false;
    if (t_mixed)
        SetMixed(r_value);
    else
        MakePlain(r_value, p_kind, t_native);
    return true;
}

// An optional native value: as a plain one, or empty when the property has none.
template <typename T>
static bool FetchOptional(ZVExecContext &x_context, const ZVPropertyInfo *p_info, void *p_target,
                          ZVExecValueType p_kind, ZVExecValue &r_value)
{
    T t_native{};
    bool t_present, t_mixed;
    if (!GetOptional(x_context, p_info, p_target, t_native, t_present, t_mixed))
        return false;
    // The flag is tested before presence because a getter that reports differing objects may leave
    // the pointer either way. Mixed reads as the mixed string, absent as the empty string, and a
    // present zero or false as a real value of kind p_kind.
    if (t_mixed)
        SetMixed(r_value);
    else if (!t_present)
        SetString(r_value, nullptr);
    else
        MakePlain(r_value, p_kind, t_native);
    return true;
}

// On return the caller owns r_elements whatever the result, and must free it on failure and on
// mixed too. Setting count and pointer before the call makes that free well defined when the
// getter stops early.
template <typename E>
static bool GetList(ZVExecContext &x_context, const ZVPropertyInfo *p_info, void *p_target, uint32_t &r_count,
                    E *&r_elements, bool &r_mixed)
{
    r_count = 0;
    r_elements = nullptr;
    r_mixed = false;
    if (IsMixed(p_info->type))
        Cast<MixedListGetter<E>>(p_info->getter)(x_context, p_target, r_mixed, r_count, r_elements);
    else
        Cast<ListGetter<E>>(p_info->getter)(x_context, p_target, r_count, r_elements);
    return !x_context.HasError();
}

// A list of plain elements as lines made by p_format; the elements are freed either way.
template <typename E>
static bool FetchLines(ZVExecContext &x_context, const ZVPropertyInfo *p_info, void *p_target,
                       bool (*p_format)(const E *, uint32_t, char_t, ZVStringRef &), ZVExecValue &r_value)
{
    // The mixed flag is not looked at here: the codes that come this way, lines of doubles and of
    // points, have no mixed twin, so it stays false.
    uint32_t t_count;
    E *t_elements;
    bool t_mixed;
    if (!GetList(x_context, p_info, p_target, t_count, t_elements, t_mixed))
    {
        ZVMemoryDeleteArray(t_elements);
        return false;
    }
    ZVStringRef t_string;
    // The text is complete once p_format returns, so the elements can go before the result is
    // checked, and one free serves success and failure alike.
    bool t_success = p_format(t_elements, t_count, '\n', t_string);
    ZVMemoryDeleteArray(t_elements);
    if (!t_success)
        return Failed(x_context);
    SetString(r_value, t_string);
    return true;
}

// The value lives in a raw block described by the type info. The getter fills the block, format
// turns it into a string, free drops what the block refers to, and the block itself is deleted
// last. Changing that order would leak the contents or read deleted memory.
static bool FetchCustom(ZVExecContext &x_context, const ZVPropertyInfo *p_info, void *p_target, ZVExecValue &r_value)
{
    const ZVExecCustomTypeInfo *t_type = static_cast<const ZVExecCustomTypeInfo *>(p_info->type_info);
    void *t_native;
    if (!ZVMemoryNew(t_type->size, t_native))
        return Failed(x_context);
    bool t_mixed = false;
    if (IsMixed(p_info->type))
        Cast<MixedCustomGetter>(p_info->getter)(x_context, p_target, t_mixed, t_native);
    else
        Cast<CustomAccessor>(p_info->getter)(x_context, p_target, t_native);
    // After a failed getter the block is deleted without calling the type's free, so a getter that
    // fails must clean up what it had already put in there.
    bool t_success = !x_context.HasError();
    if (t_success)
    {
        // Free runs in the mixed case as well, so a mixed getter must leave the block in a state
        // that free accepts even though it is not formatted.
        if (t_mixed)
            SetMixed(r_value);
        else
        {
            // Null at first, so that after a failing format it is clear whether a string was made.
            // On success the reference moves into r_value, otherwise it is released here.
            ZVStringRef t_string = nullptr;
            t_type->format(x_context, t_native, t_string);
            t_success = !x_context.HasError();
            if (t_success)
                SetString(r_value, t_string);
            else if (t_string != nullptr)
                ZVValueRelease(t_string);
        }
        t_type->free(x_context, t_native);
    }
    ZVMemoryDelete(t_native);
    return t_success;
}

// Scripts see a proper list as text, one element to a line: the elements "a" and "b" give "a", a
// newline and "b". The list is borrowed, the caller releases it, and a null list gives the empty
// string like a list of length 0.
static bool FetchProperList(ZVExecContext &x_context, ZVProperListRef p_list, ZVExecValue &r_value)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateMutable(0, t_text.Out()))
        return Failed(x_context);
    uint32_t t_length = p_list != nullptr ? ZVProperListGetLength(p_list) : 0;
    for (uint32_t i = 0; i < t_length; i++)
    {
        // Released at the end of each round, after its characters were appended, so a long list
        // holds one converted element at a time.
        ZVAutoRelease<ZVStringRef> t_element;
        if (!x_context.ConvertToString(ZVProperListFetchElementAtIndex(p_list, i), t_element.Out()))
            return false;
        if ((i > 0 && !ZVStringAppendNativeChar(t_text, '\n')) || !ZVStringAppend(t_text, t_element))
            return Failed(x_context);
    }
    // The mutable text is released when the function returns, so r_value needs a reference of its
    // own, which the copy provides.
    ZVStringRef t_immutable;
    if (!ZVStringCopy(t_text, t_immutable))
        return Failed(x_context);
    SetString(r_value, t_immutable);
    return true;
}

// Reads one property of p_target into r_value. The type code selects the getter's signature and
// the conversion. On success the caller owns r_value and must release it; a getter's error stays
// in the context and the result is false. Absent values become an empty string, an empty constant
// or null, depending on the code.
bool ZVExecFetchProperty(ZVExecContext &x_context, const ZVPropertyInfo *p_info, void *p_target,
                         ZVExecValue &r_value)
{
    r_value = ZVExecValueMakeNone();
    // A property without a getter cannot be read, and the test has to come before any cast and
    // call of the pointer.
    if (p_info->getter == nullptr)
        return Failed(x_context);

    ZVPropertyType t_type = p_info->type;
    // Mixed and plain codes share one case this way. The helpers go back to p_info->type to choose
    // the signature, so the twin must not be written into the info or passed on in its place.
    ZVPropertyType t_plain = PlainTwin(t_type);
    bool t_mixed = false;
    switch (t_plain)
    {
    case kZVPropertyTypeAny:
    {
        // Does the work of GetReference by hand because this code has no mixed form. A getter that
        // leaves null gives the null value, so the script value never carries a null pointer under
        // a reference type.
        ZVValueRef t_value = nullptr;
        Cast<PlainGetter<ZVValueRef>>(p_info->getter)(x_context, p_target, t_value);
        if (x_context.HasError())
        {
            if (t_value != nullptr)
                ZVValueRelease(t_value);
            return false;
        }
        r_value.valueref_value = t_value != nullptr ? t_value : ZVValueRetain(kZVNull);
        r_value.type = kZVExecValueTypeValueRef;
        return true;
    }
    case kZVPropertyTypeBool:
        return FetchPlain<bool>(x_context, p_info, p_target, kZVExecValueTypeBool, r_value);
    case kZVPropertyTypeInt16:
    case kZVPropertyTypeInt32:
        return FetchPlain<int32_t>(x_context, p_info, p_target, kZVExecValueTypeInt, r_value);
    case kZVPropertyTypeUInt16:
    case kZVPropertyTypeUInt32:
        return FetchPlain<uint32_t>(x_context, p_info, p_target, kZVExecValueTypeUInt, r_value);
    case kZVPropertyTypeDouble:
        return FetchPlain<double>(x_context, p_info, p_target, kZVExecValueTypeDouble, r_value);
    case kZVPropertyTypeString:
    case kZVPropertyTypeOptionalString:
    {
        // An optional string has no pointer to a pointer: a null reference already says that there
        // is none, so it shares the shape of a plain string and ends up as the empty string.
        ZVStringRef t_native = nullptr;
        if (!GetReference(x_context, p_info, p_target, t_native, t_mixed))
            return false;
        if (t_mixed)
        {
            // A mixed getter may still have made a string, for instance that of the first object.
            // It is owned here and must go before the mixed text replaces it.
            if (t_native != nullptr)
                ZVValueRelease(t_native);
            SetMixed(r_value);
        }
        else
            SetString(r_value, t_native);
        return true;
    }
    case kZVPropertyTypeBinaryString:
    {
        ZVDataRef t_native = nullptr;
        if (!GetReference(x_context, p_info, p_target, t_native, t_mixed))
            return false;
        r_value.dataref_value = t_native != nullptr ? t_native : ZVValueRetain(kZVEmptyData);
        r_value.type = kZVExecValueTypeDataRef;
        return true;
    }
    case kZVPropertyTypeName:
    {
        ZVNameRef t_native = nullptr;
        if (!GetReference(x_context, p_info, p_target, t_native, t_mixed))
            return false;
        r_value.nameref_value = t_native != nullptr ? t_native : ZVValueRetain(kZVEmptyName);
        r_value.type = kZVExecValueTypeNameRef;
        return true;
    }
    case kZVPropertyTypeArray:
    {
        ZVArrayRef t_native = nullptr;
        if (!GetReference(x_context, p_info, p_target, t_native, t_mixed))
            return false;
        // A missing array reads as the empty string, not as an array reference, so code that
        // receives the value must not assume the array type.
        if (t_native == nullptr)
            SetString(r_value, nullptr);
        else
        {
            r_value.arrayref_value = t_native;
            r_value.type = kZVExecValueTypeArrayRef;
        }
        return true;
    }
    case kZVPropertyTypeProperList:
    {
        ZVProperListRef t_native = nullptr;
        if (!GetReference(x_context, p_info, p_target, t_native, t_mixed))
            return false;
        // The list is used only as a source of text, so it is released whether or not the
        // conversion succeeded.
        bool t_success = FetchProperList(x_context, t_native, r_value);
        if (t_native != nullptr)
            ZVValueRelease(t_native);
        return t_success;
    }
    case kZVPropertyTypeRectangle:
        return FetchPlain<ZVRectangle>(x_context, p_info, p_target, kZVExecValueTypeRectangle, r_value);
    case kZVPropertyTypeRectangle32:
    {
        // The object keeps a size while the script sees edges: x 10, y 20, width 100 and height 50
        // read as "10,20,110,70". The store reverses this by subtraction.
        ZVRectangle32 t_native = {};
        if (!GetPlain(x_context, p_info, p_target, t_native, t_mixed))
            return false;
        // Right and bottom are formed in 64 bits: a far rectangle must not overflow.
        return SetFormatted(x_context, r_value, "%d,%d,%" PRId64 ",%" PRId64, t_native.x, t_native.y,
                            int64_t(t_native.x) + t_native.width, int64_t(t_native.y) + t_native.height);
    }
    case kZVPropertyTypePoint:
        return FetchPlain<ZVPoint>(x_context, p_info, p_target, kZVExecValueTypePoint, r_value);
    case kZVPropertyTypePoint32:
    {
        ZVPoint32 t_native = {};
        if (!GetPlain(x_context, p_info, p_target, t_native, t_mixed))
            return false;
        return SetFormatted(x_context, r_value, "%d,%d", t_native.x, t_native.y);
    }
    case kZVPropertyTypeInt16X4:
    {
        // The getter fills the array without being told its size, so four elements is part of the
        // contract of this code. The zeros cover places that a getter leaves alone.
        int32_t t_native[4] = {0, 0, 0, 0};
        Cast<ValuesGetter>(p_info->getter)(x_context, p_target, t_native);
        if (x_context.HasError())
            return false;
        return SetFormatted(x_context, r_value, "%d,%d,%d,%d", t_native[0], t_native[1], t_native[2], t_native[3]);
    }
    case kZVPropertyTypeSet:
    {
        uint32_t t_native = 0;
        if (!GetPlain(x_context, p_info, p_target, t_native, t_mixed))
            return false;
        return ZVExecFormatSet(x_context, static_cast<const ZVExecSetTypeInfo *>(p_info->type_info), t_native,
                               r_value);
    }
    case kZVPropertyTypeEnum:
    {
        int32_t t_native = 0;
        if (!GetPlain(x_context, p_info, p_target, t_native, t_mixed))
            return false;
        if (t_mixed)
        {
            SetMixed(r_value);
            return true;
        }
        return ZVExecFormatEnum(x_context, static_cast<const ZVExecEnumTypeInfo *>(p_info->type_info), t_native,
                                r_value);
    }
    case kZVPropertyTypeCustom:
        return FetchCustom(x_context, p_info, p_target, r_value);
    case kZVPropertyTypeOptionalBool:
        return FetchOptional<bool>(x_context, p_info, p_target, kZVExecValueTypeBool, r_value);
    case kZVPropertyTypeOptionalInt16:
        return FetchOptional<int32_t>(x_context, p_info, p_target, kZVExecValueTypeInt, r_value);
    case kZVPropertyTypeOptionalUInt16:
    case kZVPropertyTypeOptionalUInt32:
        return FetchOptional<uint32_t>(x_context, p_info, p_target, kZVExecValueTypeUInt, r_value);
    case kZVPropertyTypeOptionalDouble:
        return FetchOptional<double>(x_context, p_info, p_target, kZVExecValueTypeDouble, r_value);
    case kZVPropertyTypeOptionalRectangle:
        return FetchOptional<ZVRectangle>(x_context, p_info, p_target, kZVExecValueTypeRectangle, r_value);
    case kZVPropertyTypeOptionalPoint:
        return FetchOptional<ZVPoint>(x_context, p_info, p_target, kZVExecValueTypePoint, r_value);
    case kZVPropertyTypeOptionalEnum:
    {
        // The getter delivers the number of the enumeration, and ZVExecFormatEnum turns it into a
        // tag. Mixed and absent values leave before that, since neither has a number to look up.
        int32_t t_native = 0;
        bool t_present;
        if (!GetOptional(x_context, p_info, p_target, t_native, t_present, t_mixed))
            return false;
        if (t_mixed)
            SetMixed(r_value);
        else if (!t_present)
            SetString(r_value, nullptr);
        else
            return ZVExecFormatEnum(x_context, static_cast<const ZVExecEnumTypeInfo *>(p_info->type_info), t_native,
                                    r_value);
        return true;
    }
    case kZVPropertyTypeLinesOfString:
    {
        uint32_t t_count;
        ZVStringRef *t_elements;
        if (!GetList(x_context, p_info, p_target, t_count, t_elements, t_mixed))
        {
            // The elements are references, so they are released one by one before the array. The
            // count was set to 0 before the getter ran, which keeps this free within what the
            // getter reported.
            ZVExecStringListFree(t_elements, t_count);
            return false;
        }
        ZVStringRef t_string;
        bool t_success = ZVExecFormatStringList(t_elements, t_count, '\n', t_string);
        ZVExecStringListFree(t_elements, t_count);
        if (!t_success)
            return Failed(x_context);
        SetString(r_value, t_string);
        return true;
    }
    case kZVPropertyTypeLinesOfInteger:
    case kZVPropertyTypeItemsOfInteger:
    {
        uint32_t t_count;
        int32_t *t_elements;
        bool t_got = GetList(x_context, p_info, p_target, t_count, t_elements, t_mixed);
        // Failure and mixed both leave the list unformatted but still owned, so they share the
        // free. The value returned tells them apart: false for a failure, true for the mixed text.
        if (!t_got || t_mixed)
        {
            ZVMemoryDeleteArray(t_elements);
            if (t_got)
                SetMixed(r_value);
            return t_got;
        }
        ZVStringRef t_string;
        // The delimiter follows the plain twin, so the mixed items code also gets a comma. The
        // numbers 1, 2 and 3 read as "1,2,3" for items and as three lines for the lines code.
        bool t_success = ZVExecFormatIntegerList(t_elements, t_count,
                                                 t_plain == kZVPropertyTypeItemsOfInteger ? ',' : '\n', t_string);
        ZVMemoryDeleteArray(t_elements);
        if (!t_success)
            return Failed(x_context);
        SetString(r_value, t_string);
        return true;
    }
    case kZVPropertyTypeLinesOfDouble:
        return FetchLines<double>(x_context, p_info, p_target, ZVExecFormatRealList, r_value);
    case kZVPropertyTypeLinesOfPoint:
        return FetchLines<ZVPoint>(x_context, p_info, p_target, ZVExecFormatPointList, r_value);
    case kZVPropertyTypeExecValue:
        // The getter writes the script value itself, type included. r_value was set to none at the
        // top, so the release after an error also works when the getter had not written anything.
        Cast<PlainGetter<ZVExecValue>>(p_info->getter)(x_context, p_target, r_value);
        if (x_context.HasError())
        {
            ZVExecValueRelease(r_value);
            return false;
        }
        return true;
    default:
        // A code no table uses: a programming error in the table.
        return Failed(x_context);
    }
}

// ---- Store.

// The incoming value converted to one kind; the caller's value is left as it was.
template <typename T>
static bool ConvertIncoming(ZVExecContext &x_context, const ZVExecValue &p_value, ZVExecValueType p_kind,
                            T &r_native)
{
    // T must be the native type that belongs to p_kind, because the result is written through a
    // pointer to it. For reference kinds the caller receives a reference that it must release;
    // StoreReference does so by hand, users of IncomingText through ZVAutoRelease.
    return ZVExecValueConvertCopy(x_context, p_value, p_kind, &r_native);
}

// An optional property receives no value for an empty value reference.
static bool IsNoValue(const ZVExecValue &p_value)
{
    // The type is tested first because valueref_value has meaning only for reference kinds. A
    // number such as 0 or a false bool is therefore a value and is stored, not taken as a wish to
    // clear the property.
    return ZVExecTypeIsValueRef(p_value.type) &&
           (p_value.valueref_value == nullptr || ZVValueIsEmpty(p_value.valueref_value));
}

// Clears the property for an empty value and otherwise converts, checks the range and passes a
// pointer to the local. The setter must copy what it points to. The limits matter for integers
// only; callers with other types pass 0 and 0, which are not looked at.
template <typename T>
static bool StoreOptional(ZVExecContext &x_context, const ZVPropertyInfo *p_info, void *p_target,
                          const ZVExecValue &p_value, ZVExecValueType p_kind, int64_t p_min, int64_t p_max)
{
    OptionalSetter<T> t_setter = Cast<OptionalSetter<T>>(p_info->setter);
    if (IsNoValue(p_value))
    {
        t_setter(x_context, p_target, nullptr);
        return !x_context.HasError();
    }
    T t_native;
    if (!ConvertIncoming(x_context, p_value, p_kind, t_native))
        return false;
    // Both sides are compared in 64 bits so that one test serves int32_t and uint32_t: the limit
    // 4294967295 and the limit -32768 both fit. Bool is integral in C++ too and is left out
    // because its two values need no check.
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
    {
        if (int64_t(t_native) < p_min || int64_t(t_native) > p_max)
            return Fail(x_context, kZVExecErrorPropertyBadInteger);
    }
    t_setter(x_context, p_target, &t_native);
    return !x_context.HasError();
}

// For types that own nothing, so there is nothing to release after the setter. No range is checked
// beyond what the conversion does; codes narrower than T make their own check before calling the
// setter.
template <typename T>
static bool StorePlain(ZVExecContext &x_context, const ZVPropertyInfo *p_info, void *p_target,
                       const ZVExecValue &p_value, ZVExecValueType p_kind)
{
    T t_native;
    if (!ConvertIncoming(x_context, p_value, p_kind, t_native))
        return false;
    Cast<PlainSetter<T>>(p_info->setter)(x_context, p_target, t_native);
    return !x_context.HasError();
}

// Reference kinds: the setter borrows the converted value, which is released afterwards.
template <typename T>
static bool StoreReference(ZVExecContext &x_context, const ZVPropertyInfo *p_info, void *p_target,
                           const ZVExecValue &p_value, ZVExecValueType p_kind)
{
    T t_native = nullptr;
    if (!ConvertIncoming(x_context, p_value, p_kind, t_native))
        return false;
    // The reference is released on success and on error alike, and before the status is returned.
    // Leaving early on a setter error would leak it.
    Cast<PlainSetter<T>>(p_info->setter)(x_context, p_target, t_native);
    ZVValueRelease(t_native);
    return !x_context.HasError();
}

// Passes the elements on without taking them over. The caller frees them afterwards with the
// function that matches how they were made, which differs between strings, numbers and points.
template <typename E>
static bool StoreList(ZVExecContext &x_context, const ZVPropertyInfo *p_info, void *p_target, uint32_t p_count,
                      E *p_elements)
{
    Cast<ListSetter<E>>(p_info->setter)(x_context, p_target, p_count, p_elements);
    return !x_context.HasError();
}

static bool IncomingText(ZVExecContext &x_context, const ZVExecValue &p_value, ZVStringRef &r_text)
{
    return ConvertIncoming(x_context, p_value, kZVExecValueTypeStringRef, r_text);
}

// Keeps a size that is too large at the limit and not wrapped to the other sign: 4294967295
// becomes 2147483647, where a plain cast would commonly give -1.
static int32_t SaturateToInt32(int64_t p_value)
{
    if (p_value < INT32_MIN)
        return INT32_MIN;
    if (p_value > INT32_MAX)
        return INT32_MAX;
    return int32_t(p_value);
}

// Writes p_value to one property of p_target. The value is converted to the native type of the
// code, checked where the code is narrower than that type, and lent to the setter. Bad input stops
// before the setter runs, so the object is not touched. The caller keeps ownership of p_value.
bool ZVExecStoreProperty(ZVExecContext &x_context, const ZVPropertyInfo *p_info, void *p_target,
                         const ZVExecValue &p_value)
{
    // A property without a setter is read-only, and the attempt fails before any conversion is
    // made.
    if (p_info->setter == nullptr)
        return Failed(x_context);

    // Switches on the real code, not on the plain twin. The twin would hide the 255 limit of the
    // 8-bit code and would let the mixed unsigned integer, which has no case here, be stored.
    // Mixed codes use the plain setters because a store brings one value for the whole selection.
    switch (p_info->type)
    {
    case kZVPropertyTypeAny:
        return StoreReference<ZVValueRef>(x_context, p_info, p_target, p_value, kZVExecValueTypeValueRef);
    case kZVPropertyTypeBool:
    case kZVPropertyTypeMixedBool:
        return StorePlain<bool>(x_context, p_info, p_target, p_value, kZVExecValueTypeBool);
    case kZVPropertyTypeInt16:
    case kZVPropertyTypeMixedInt16:
    {
        int32_t t_native;
        if (!ConvertIncoming(x_context, p_value, kZVExecValueTypeInt, t_native))
            return false;
        // The setter takes an int32_t, so the 16-bit limit is kept here: 32767 is passed on, 32768
        // raises the bad integer error and does not wrap to -32768.
        if (t_native < -32768 || t_native > 32767)
            return Fail(x_context, kZVExecErrorPropertyBadInteger);
        Cast<PlainSetter<int32_t>>(p_info->setter)(x_context, p_target, t_native);
        return !x_context.HasError();
    }
    case kZVPropertyTypeInt32:
        return StorePlain<int32_t>(x_context, p_info, p_target, p_value, kZVExecValueTypeInt);
    case kZVPropertyTypeUInt16:
    case kZVPropertyTypeMixedUInt16:
    {
        uint32_t t_native;
        if (!ConvertIncoming(x_context, p_value, kZVExecValueTypeUInt, t_native))
            return false;
        // The conversion to an unsigned kind has already dealt with the lower end, so the upper
        // limit is enough: 65535 passes and 65536 is an error.
        if (t_native > 65535)
            return Fail(x_context, kZVExecErrorPropertyBadInteger);
        Cast<PlainSetter<uint32_t>>(p_info->setter)(x_context, p_target, t_native);
        return !x_context.HasError();
    }
    case kZVPropertyTypeUInt32:
        return StorePlain<uint32_t>(x_context, p_info, p_target, p_value, kZVExecValueTypeUInt);
    case kZVPropertyTypeDouble:
        return StorePlain<double>(x_context, p_info, p_target, p_value, kZVExecValueTypeDouble);
    case kZVPropertyTypeString:
    case kZVPropertyTypeOptionalString:
    case kZVPropertyTypeMixedOptionalString:
        // Optional strings have no separate way to say none: the setter is called with the
        // converted string and not with a null pointer, so clearing the property arrives as an
        // empty string.
        return StoreReference<ZVStringRef>(x_context, p_info, p_target, p_value, kZVExecValueTypeStringRef);
    case kZVPropertyTypeBinaryString:
        return StoreReference<ZVDataRef>(x_context, p_info, p_target, p_value, kZVExecValueTypeDataRef);
    case kZVPropertyTypeName:
        return StoreReference<ZVNameRef>(x_context, p_info, p_target, p_value, kZVExecValueTypeNameRef);
    case kZVPropertyTypeArray:
        return StoreReference<ZVArrayRef>(x_context, p_info, p_target, p_value, kZVExecValueTypeArrayRef);
    case kZVPropertyTypeRectangle:
        return StorePlain<ZVRectangle>(x_context, p_info, p_target, p_value, kZVExecValueTypeRectangle);
    case kZVPropertyTypePoint:
        return StorePlain<ZVPoint>(x_context, p_info, p_target, p_value, kZVExecValueTypePoint);
    case kZVPropertyTypeRectangle32:
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (!IncomingText(x_context, p_value, t_text.Out()))
            return false;
        int32_t t_left, t_top, t_right, t_bottom;
        if (!ZVU_string_to_rect_coords32(t_text, t_left, t_top, t_right, t_bottom))
            return Fail(x_context, kZVExecErrorPropertyBadRectangle);
        // Edges become a size: "10,20,110,70" gives width 100 and height 50. The subtraction runs
        // in 64 bits because -2147483648 to 2147483647 spans 4294967295, which the saturation then
        // brings down to 2147483647. A right edge left of the left one gives a negative width,
        // which is passed on.
        ZVRectangle32 t_rect = {t_left, t_top, SaturateToInt32(int64_t(t_right) - t_left),
                                SaturateToInt32(int64_t(t_bottom) - t_top)};
        Cast<PlainSetter<ZVRectangle32>>(p_info->setter)(x_context, p_target, t_rect);
        return !x_context.HasError();
    }
    case kZVPropertyTypePoint32:
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (!IncomingText(x_context, p_value, t_text.Out()))
            return false;
        int16_t t_x, t_y;
        if (!ZVU_string_to_point(t_text, t_x, t_y))
            return Fail(x_context, kZVExecErrorPropertyBadPoint);
        ZVPoint32 t_point = {t_x, t_y};
        Cast<PlainSetter<ZVPoint32>>(p_info->setter)(x_context, p_target, t_point);
        return !x_context.HasError();
    }
    case kZVPropertyTypeInt16X4:
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (!IncomingText(x_context, p_value, t_text.Out()))
            return false;
        int16_t t_a, t_b, t_c, t_d;
        if (!ZVU_string_to_rect_coords(t_text, t_a, t_b, t_c, t_d))
            return Fail(x_context, kZVExecErrorPropertyBadRectangle);
        // Widened from 16 to 32 bits because the setter reads four int32_t, the same layout that
        // the getter of this code fills.
        int32_t t_values[4] = {t_a, t_b, t_c, t_d};
        Cast<ValuesSetter>(p_info->setter)(x_context, p_target, t_values);
        return !x_context.HasError();
    }
    case kZVPropertyTypeSet:
    {
        uint32_t t_set;
        // ZVExecParseSet does not reject unknown names, so text with no known tag arrives here as
        // 0 and the setter is called with an empty set.
        if (!ZVExecParseSet(x_context, static_cast<const ZVExecSetTypeInfo *>(p_info->type_info), p_value, t_set))
            return false;
        Cast<PlainSetter<uint32_t>>(p_info->setter)(x_context, p_target, t_set);
        return !x_context.HasError();
    }
    case kZVPropertyTypeEnum:
    case kZVPropertyTypeMixedEnum:
    {
        int32_t t_enum;
        if (!ZVExecParseEnum(x_context, static_cast<const ZVExecEnumTypeInfo *>(p_info->type_info), p_value, t_enum))
            return false;
        Cast<PlainSetter<int32_t>>(p_info->setter)(x_context, p_target, t_enum);
        return !x_context.HasError();
    }
    case kZVPropertyTypeOptionalEnum:
    case kZVPropertyTypeMixedOptionalEnum:
    {
        OptionalSetter<int32_t> t_setter = Cast<OptionalSetter<int32_t>>(p_info->setter);
        // Tested before parsing: the empty text is not normally a tag, and ZVExecParseEnum would
        // raise the bad enumeration error where the script wants to clear the property.
        if (IsNoValue(p_value))
        {
            t_setter(x_context, p_target, nullptr);
            return !x_context.HasError();
        }
        int32_t t_enum;
        if (!ZVExecParseEnum(x_context, static_cast<const ZVExecEnumTypeInfo *>(p_info->type_info), p_value, t_enum))
            return false;
        t_setter(x_context, p_target, &t_enum);
        return !x_context.HasError();
    }
    case kZVPropertyTypeCustom:
    case kZVPropertyTypeMixedCustom:
    {
        // Mirror of FetchCustom: parse fills the block, the setter reads it, free drops its
        // contents and the block is deleted last. The setter borrows the block, so it must copy or
        // retain whatever it keeps.
        const ZVExecCustomTypeInfo *t_type = static_cast<const ZVExecCustomTypeInfo *>(p_info->type_info);
        ZVAutoRelease<ZVStringRef> t_text;
        if (!IncomingText(x_context, p_value, t_text.Out()))
            return false;
        void *t_native;
        if (!ZVMemoryNew(t_type->size, t_native))
            return Failed(x_context);
        t_type->parse(x_context, t_text, t_native);
        bool t_success = !x_context.HasError();
        // After a failed parse the type's free is not called, so parse must clean up its own
        // partial result. Once parse has succeeded, free runs even if the setter reports an error.
        if (t_success)
        {
            Cast<CustomAccessor>(p_info->setter)(x_context, p_target, t_native);
            t_success = !x_context.HasError();
            t_type->free(x_context, t_native);
        }
        ZVMemoryDelete(t_native);
        return t_success;
    }
    case kZVPropertyTypeOptionalBool:
    case kZVPropertyTypeMixedOptionalBool:
        return StoreOptional<bool>(x_context, p_info, p_target, p_value, kZVExecValueTypeBool, 0, 1);
    case kZVPropertyTypeOptionalInt16:
    case kZVPropertyTypeMixedOptionalInt16:
        return StoreOptional<int32_t>(x_context, p_info, p_target, p_value, kZVExecValueTypeInt, -32768, 32767);
    case kZVPropertyTypeOptionalUInt16:
    case kZVPropertyTypeMixedOptionalUInt16:
        return StoreOptional<uint32_t>(x_context, p_info, p_target, p_value, kZVExecValueTypeUInt, 0, 65535);
    case kZVPropertyTypeMixedOptionalUInt8:
        // The one code with an 8-bit limit: 255 is stored and 256 raises the bad integer error.
        // The setter still takes a uint32_t pointer.
        return StoreOptional<uint32_t>(x_context, p_info, p_target, p_value, kZVExecValueTypeUInt, 0, 255);
    case kZVPropertyTypeOptionalUInt32:
        return StoreOptional<uint32_t>(x_context, p_info, p_target, p_value, kZVExecValueTypeUInt, 0, UINT32_MAX);
    case kZVPropertyTypeOptionalDouble:
        return StoreOptional<double>(x_context, p_info, p_target, p_value, kZVExecValueTypeDouble, 0, 0);
    case kZVPropertyTypeOptionalRectangle:
        return StoreOptional<ZVRectangle>(x_context, p_info, p_target, p_value, kZVExecValueTypeRectangle, 0, 0);
    case kZVPropertyTypeOptionalPoint:
        return StoreOptional<ZVPoint>(x_context, p_info, p_target, p_value, kZVExecValueTypePoint, 0, 0);
    case kZVPropertyTypeLinesOfString:
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (!IncomingText(x_context, p_value, t_text.Out()))
            return false;
        uint32_t t_count;
        ZVStringRef *t_elements;
        if (!ZVExecParseStringList(t_text, '\n', t_count, t_elements))
            return Fail(x_context, kZVExecErrorPropertyBadList);
        bool t_success = StoreList(x_context, p_info, p_target, t_count, t_elements);
        // The setter has retained or copied what it needs by now, so the strings and their array
        // are freed whether or not it reported an error.
        ZVExecStringListFree(t_elements, t_count);
        return t_success;
    }
    case kZVPropertyTypeLinesOfInteger:
    case kZVPropertyTypeItemsOfInteger:
    case kZVPropertyTypeMixedItemsOfInteger:
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (!IncomingText(x_context, p_value, t_text.Out()))
            return false;
        uint32_t t_count;
        int32_t *t_elements;
        // Lines are cut at newlines; items, mixed or not, at commas. This must match the delimiter
        // used by the fetch, or a value read from a property could not be stored back.
        char_t t_delimiter = p_info->type == kZVPropertyTypeLinesOfInteger ? '\n' : ',';
        if (!ZVExecParseIntegerList(t_text, t_delimiter, t_count, t_elements))
            return Fail(x_context, kZVExecErrorPropertyBadInteger);
        bool t_success = StoreList(x_context, p_info, p_target, t_count, t_elements);
        ZVMemoryDeleteArray(t_elements);
        return t_success;
    }
    case kZVPropertyTypeLinesOfDouble:
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (!IncomingText(x_context, p_value, t_text.Out()))
            return false;
        uint32_t t_count;
        double *t_elements;
        if (!ZVExecParseRealList(t_text, '\n', t_count, t_elements))
            return Fail(x_context, kZVExecErrorPropertyBadInteger);
        bool t_success = StoreList(x_context, p_info, p_target, t_count, t_elements);
        ZVMemoryDeleteArray(t_elements);
        return t_success;
    }
    case kZVPropertyTypeLinesOfPoint:
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (!IncomingText(x_context, p_value, t_text.Out()))
            return false;
        ZVPoint *t_points = nullptr;
        uint32_t t_count = 0;
        // Lines that are no point (and empty lines) come back as break points, which is what the list
        // means by them; only a list that cannot be built at all fails.
        if (!ZVU_parse_points(t_text, t_points, t_count) && ZVErrorIsPending())
        {
            ZVMemoryDeallocate(t_points);
            return Fail(x_context, kZVExecErrorPropertyBadList);
        }
        // The list is not empty-checked: a null pointer with a count of 0 reaches the setter as an
        // empty list. The points come from ZVU_parse_points and not from ZVMemoryNewArray, which
        // is why they are given back with ZVMemoryDeallocate.
        bool t_success = StoreList(x_context, p_info, p_target, t_count, t_points);
        ZVMemoryDeallocate(t_points);
        return t_success;
    }
    case kZVPropertyTypeExecValue:
        // Handed over as it came, without conversion, retain or release. The setter receives a
        // copy of the structure whose references still belong to the caller.
        Cast<PlainSetter<ZVExecValue>>(p_info->setter)(x_context, p_target, p_value);
        return !x_context.HasError();
    default:
        // Read-only codes (proper lists, the mixed unsigned integer) and codes no table uses.
        return Failed(x_context);
    }
}

// ---- Enumerations and sets.

bool ZVExecParseEnum(ZVExecContext &x_context, const ZVExecEnumTypeInfo *p_info, const ZVExecValue &p_value,
                     int32_t &r_value)
{
    // Finds the first tag equal to the text, ignoring case. Several tags may carry the same
    // number, and then each is accepted as input. r_value is written only on a match, so a caller
    // must not read it after false.
    ZVAutoRelease<ZVStringRef> t_text;
    if (!IncomingText(x_context, p_value, t_text.Out()))
        return false;
    for (uint32_t i = 0; i < p_info->count; i++)
    {
        const ZVExecEnumTypeElement &t_element = p_info->elements[i];
        // Such tags can be read from a property but not written: they are skipped here, while
        // ZVExecFormatEnum does not look at the flag.
        if (t_element.output_only)
            continue;
        if (ZVStringIsEqualToCString(t_text, t_element.tag, kZVStringOptionCaselessNormalised))
        {
            r_value = t_element.value;
            return true;
        }
    }
    return Fail(x_context, kZVExecErrorPropertyBadEnum);
}

bool ZVExecFormatEnum(ZVExecContext &x_context, const ZVExecEnumTypeInfo *p_info, int32_t p_value,
                      ZVExecValue &r_value)
{
    // The first element with the number wins, so where two tags share a number the order of the
    // table decides which one scripts read back. Output-only tags take part.
    for (uint32_t i = 0; i < p_info->count; i++)
        if (p_info->elements[i].value == p_value)
        {
            ZVStringRef t_string;
            if (!ZVStringCreateWithCString(p_info->elements[i].tag, t_string))
                return Failed(x_context);
            SetString(r_value, t_string);
            return true;
        }
    // A number without a tag is not an error: the property reads as empty.
    SetString(r_value, nullptr);
    return true;
}

// Turns a comma-separated list of tags into a bit mask. With tags "a" at bit 0 and "c" at bit 2,
// the text "a,c" gives 1 | 4 = 5. Repeated tags change nothing, empty text gives 0, and items
// without a matching tag are skipped.
bool ZVExecParseSet(ZVExecContext &x_context, const ZVExecSetTypeInfo *p_info, const ZVExecValue &p_value,
                    uint32_t &r_set)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!IncomingText(x_context, p_value, t_text.Out()))
        return false;
    uint32_t t_count;
    ZVStringRef *t_items;
    if (!ZVExecParseStringList(t_text, ',', t_count, t_items))
        return Failed(x_context);
    uint32_t t_set = 0;
    // The comparison is exact, unlike the one for enumerations: case counts, and a space after a
    // comma is part of the item, so "a, c" does not match the tag "c".
    for (uint32_t i = 0; i < t_count; i++)
        for (uint32_t j = 0; j < p_info->count; j++)
            if (ZVStringIsEqualToCString(t_items[i], p_info->elements[j].tag, kZVStringOptionExact))
            {
                // The mask keeps the shift inside 32 bits, since a shift by 32 or more is
                // undefined in C++. Bit numbers in the table must stay in 0 to 31; ZVExecFormatSet
                // applies the same mask, so both directions agree.
                t_set |= 1u << (p_info->elements[j].bit & 31);
                break;
            }
    ZVExecStringListFree(t_items, t_count);
    r_set = t_set;
    return true;
}

// Lists the tags of the bits that are set, in table order and not in the order they were written:
// storing "c,a" reads back as "a,c" if "a" comes first in the table. Bits without a tag are left
// out, and an empty set gives the empty string.
bool ZVExecFormatSet(ZVExecContext &x_context, const ZVExecSetTypeInfo *p_info, uint32_t p_set,
                     ZVExecValue &r_value)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateMutable(0, t_text.Out()))
        return Failed(x_context);
    // The index cannot tell whether a comma is due, because earlier elements may have been
    // skipped. The flag drops with the first tag that is really written.
    bool t_first = true;
    for (uint32_t i = 0; i < p_info->count; i++)
    {
        if ((p_set & (1u << (p_info->elements[i].bit & 31))) == 0)
            continue;
        if ((!t_first && !ZVStringAppendNativeChar(t_text, ',')) ||
            !ZVStringAppendNativeChars(t_text, p_info->elements[i].tag, uint32_t(strlen(p_info->elements[i].tag))))
            return Failed(x_context);
        t_first = false;
    }
    ZVStringRef t_string;
    if (!ZVStringCopy(t_text, t_string))
        return Failed(x_context);
    SetString(r_value, t_string);
    return true;
}

// ---- List encodings.

// Joins the texts the element writer appends, the delimiter between them.
template <typename E, typename W>
static bool FormatList(const E *p_elements, uint32_t p_count, char_t p_delimiter, W p_write, ZVStringRef &r_string)
{
    // The empty list gets the shared empty string, retained because the caller owns r_string in
    // this case as in the other. A list with one empty text gives the same result.
    if (p_count == 0)
    {
        r_string = ZVValueRetain(kZVEmptyString);
        return true;
    }
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateMutable(0, t_text.Out()))
        return false;
    for (uint32_t i = 0; i < p_count; i++)
    {
        // The delimiter goes before each element but the first, so there is none at the end, and
        // an element that writes nothing still keeps its place between two delimiters.
        if (i > 0 && !ZVStringAppendNativeChar(t_text, p_delimiter))
            return false;
        if (!p_write(t_text.Get(), p_elements[i]))
            return false;
    }
    return ZVStringCopy(t_text, r_string);
}

static bool AppendFormatted(ZVStringRef x_text, const char *p_format, ...) __attribute__((format(printf, 2, 3)));
static bool AppendFormatted(ZVStringRef x_text, const char *p_format, ...)
{
    // Large enough for a double printed with "%f": the biggest has 309 digits before the point,
    // and with a sign, the point and six decimals that makes 317 characters.
    char t_buffer[400];
    va_list t_args;
    va_start(t_args, p_format);
    int t_length = vsnprintf(t_buffer, sizeof(t_buffer), p_format, t_args);
    va_end(t_args);
    if (t_length < 0)
        return false;
    // vsnprintf reports the length the text wanted, not what it wrote. Reducing it to 399 keeps
    // the append below from reading past the buffer, whose last byte is the terminator.
    if (size_t(t_length) >= sizeof(t_buffer))
        t_length = int(sizeof(t_buffer) - 1);
    return ZVStringAppendNativeChars(x_text, t_buffer, uint32_t(t_length));
}

bool ZVExecFormatStringList(const ZVStringRef *p_elements, uint32_t p_count, char_t p_delimiter,
                            ZVStringRef &r_string)
{
    return FormatList(p_elements, p_count, p_delimiter,
                      [](ZVStringRef x_text, ZVStringRef p_element) {
                          // A null element counts as an empty text: it adds no characters but its
                          // delimiter stays, so "a", null and "b" joined with commas give "a,,b".
                          return p_element == nullptr || ZVStringAppend(x_text, p_element);
                      },
                      r_string);
}

bool ZVExecFormatIntegerList(const int32_t *p_elements, uint32_t p_count, char_t p_delimiter,
                             ZVStringRef &r_string)
{
    return FormatList(p_elements, p_count, p_delimiter,
                      [](ZVStringRef x_text, int32_t p_element) { return AppendFormatted(x_text, "%d", p_element); },
                      r_string);
}

// Uses six decimals whatever the size of the number, so 1.5 becomes "1.500000", and a magnitude
// below 0.0000005 is written as zero.
bool ZVExecFormatRealList(const double *p_elements, uint32_t p_count, char_t p_delimiter, ZVStringRef &r_string)
{
    return FormatList(p_elements, p_count, p_delimiter,
                      [](ZVStringRef x_text, double p_element) { return AppendFormatted(x_text, "%f", p_element); },
                      r_string);
}

bool ZVExecFormatPointList(const ZVPoint *p_elements, uint32_t p_count, char_t p_delimiter, ZVStringRef &r_string)
{
    return FormatList(p_elements, p_count, p_delimiter,
                      [](ZVStringRef x_text, const ZVPoint &p_element) {
                          // A break point separates runs of points and is written as an empty
                          // piece: the point 1,2, a break and the point 3,4 give "1,2", an empty
                          // line and "3,4". Both coordinates must match, so a real point may hold
                          // the special number in one of them.
                          if (p_element.x == kZVPointBreakCoordinate && p_element.y == kZVPointBreakCoordinate)
                              return true;
                          return AppendFormatted(x_text, "%d,%d", p_element.x, p_element.y);
                      },
                      r_string);
}

// Cuts the text at every delimiter and converts each piece; p_trailing_empty says whether a delimiter at
// the very end adds an empty last piece.
template <typename E, typename C>
static bool ParseList(ZVStringRef p_string, char_t p_delimiter, bool p_trailing_empty, C p_convert,
                      uint32_t &r_count, E *&r_elements)
{
    // Set before anything can fail, so after false the caller holds a count of 0 and a null
    // pointer and has nothing to free. Empty text ends here as well, as a successful list without
    // elements.
    r_count = 0;
    r_elements = nullptr;
    uint32_t t_length = ZVStringGetLength(p_string);
    if (t_length == 0)
        return true;

    // A first pass counts the pieces so that the array is allocated once at its final size: one
    // more than the number of delimiters, so "a,b,c" with two commas has 3. Going through uint8_t
    // keeps a character above 127 from being sign-extended where char_t is signed.
    uint32_t t_pieces = 1;
    for (uint32_t i = 0; i < t_length; i++)
        if (ZVStringGetCharAtIndex(p_string, i) == unichar_t(uint8_t(p_delimiter)))
            t_pieces++;
    // Takes off one piece for a delimiter at the very end, so "1,2," has 2 pieces and not 3. Just
    // one is dropped: "1,2,," has 3, the last of them empty. The length is known to be above 0
    // here, so the index is valid.
    if (!p_trailing_empty && ZVStringGetCharAtIndex(p_string, t_length - 1) == unichar_t(uint8_t(p_delimiter)))
        t_pieces--;

    E *t_elements;
    if (!ZVMemoryNewArray(t_pieces, t_elements))
        return false;
    uint32_t t_start = 0;
    for (uint32_t t_index = 0; t_index < t_pieces; t_index++)
    {
        // Both passes look for the same delimiter, so the loop ends exactly at the counted pieces.
        // For "a,b," with a trailing piece wanted, the starts are 0, 2 and 4; the last equals the
        // length and yields an empty range.
        uint32_t t_end = t_start;
        while (t_end < t_length && ZVStringGetCharAtIndex(p_string, t_end) != unichar_t(uint8_t(p_delimiter)))
            t_end++;
        ZVAutoRelease<ZVStringRef> t_piece;
        bool t_ok = ZVStringCopySubstring(p_string, ZVRangeMakeFromBounds(t_start, t_end), t_piece.Out()) &&
                    p_convert(t_piece.Get(), t_elements[t_index]);
        if (!t_ok)
        {
            // For strings the elements before t_index hold references that must be released; the
            // one at t_index was not set and is left out by the count. Numbers and points own
            // nothing, so deleting the array is enough.
            if constexpr (std::is_same_v<E, ZVStringRef>)
                ZVExecStringListFree(t_elements, t_index);
            else
                ZVMemoryDeleteArray(t_elements);
            return false;
        }
        t_start = t_end + 1;
    }
    r_count = t_pieces;
    r_elements = t_elements;
    return true;
}

// Here a delimiter at the end does add an empty last string, so "a,b," gives 3 elements and the
// text can be rebuilt by ZVExecFormatStringList. The result must be freed with
// ZVExecStringListFree.
bool ZVExecParseStringList(ZVStringRef p_string, char_t p_delimiter, uint32_t &r_count, ZVStringRef *&r_elements)
{
    return ParseList(p_string, p_delimiter, true,
                     [](ZVStringRef p_piece, ZVStringRef &r_element) {
                         // The piece is released by its ZVAutoRelease at the end of the round in
                         // ParseList, so the array needs a reference of its own.
                         r_element = ZVValueRetain(p_piece);
                         return true;
                     },
                     r_count, r_elements);
}

bool ZVExecParseIntegerList(ZVStringRef p_string, char_t p_delimiter, uint32_t &r_count, int32_t *&r_elements)
{
    return ParseList(p_string, p_delimiter, false,
                     [](ZVStringRef p_piece, int32_t &r_element) {
                         // An empty piece counts as 0, so "1,,3" gives 1, 0 and 3. A piece that is
                         // not empty and not a number fails the whole list, and ParseList then
                         // frees what was converted so far.
                         if (ZVStringIsEmpty(p_piece))
                         {
                             r_element = 0;
                             return true;
                         }
                         return ZVU_string_to_int32(p_piece, r_element);
                     },
                     r_count, r_elements);
}

// Follows the rules of the integer list: an empty piece is 0.0, one delimiter at the end is
// ignored, and a piece that cannot be converted fails the list. The caller frees the elements with
// ZVMemoryDeleteArray.
bool ZVExecParseRealList(ZVStringRef p_string, char_t p_delimiter, uint32_t &r_count, double *&r_elements)
{
    return ParseList(p_string, p_delimiter, false,
                     [](ZVStringRef p_piece, double &r_element) {
                         if (ZVStringIsEmpty(p_piece))
                         {
                             r_element = 0.0;
                             return true;
                         }
                         return ZVTypeConvertStringToReal(p_piece, r_element, false);
                     },
                     r_count, r_elements);
}

// An empty piece becomes a break point, the reverse of ZVExecFormatPointList. A piece with text
// that is no point fails the list here, unlike in the store of lines of points. The delimiter must
// not be a comma, which already separates x from y.
bool ZVExecParsePointList(ZVStringRef p_string, char_t p_delimiter, uint32_t &r_count, ZVPoint *&r_elements)
{
    return ParseList(p_string, p_delimiter, false,
                     [](ZVStringRef p_piece, ZVPoint &r_element) {
                         if (ZVStringIsEmpty(p_piece))
                         {
                             r_element = ZVPoint{kZVPointBreakCoordinate, kZVPointBreakCoordinate};
                             return true;
                         }
                         return ZVU_string_to_point(p_piece, r_element.x, r_element.y);
                     },
                     r_count, r_elements);
}

// Releases the strings and the array itself. A null array is accepted, so failure paths may call
// it before anything was allocated, and null elements are skipped. p_count must not exceed the
// number of elements that were set, since the rest may hold no valid pointer.
void ZVExecStringListFree(ZVStringRef *p_elements, uint32_t p_count)
{
    if (p_elements == nullptr)
        return;
    for (uint32_t i = 0; i < p_count; i++)
        if (p_elements[i] != nullptr)
            ZVValueRelease(p_elements[i]);
    ZVMemoryDeleteArray(p_elements);
}
