// The built-in primitive foreign types: one row per C scalar, registered under "__builtin__.<name>" when
// first needed (a module read, an accessor, a lookup by name), with the callbacks that copy, compare, hash,
// convert, promote and describe it.
//
// The callbacks other than describe work from the descriptor's one layout code, so that types of the same
// representation (uint64, uintsize, culong, ...) share them; describe differs per row.
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>
#include <sys/types.h>
#include <utility>

#include "foundation/error.h"
#include "foundation/foreign_private.h"
#include "foundation/hash.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_format.h"

// Keeps the C scalar types as rows of one constant table and turns them into named foreign types
// on demand. Starting the layer only sets a pending flag and installs a hook; the first accessor
// call, ensure call or lookup of a row's name then registers all the rows together and fills the
// globals below. Each registration builds a descriptor whose shared callbacks read the C data by
// its layout code, while describe is picked by row index. Conversions go through foundation
// numbers and booleans, and fail with a thrown error when a value does not fit. Releasing clears
// both the flag and the globals, so a later start begins from the same state.
ZVTypeInfoRef kZVBoolTypeInfo = nullptr;
ZVTypeInfoRef kZVUInt8TypeInfo = nullptr;
ZVTypeInfoRef kZVSInt8TypeInfo = nullptr;
ZVTypeInfoRef kZVUInt16TypeInfo = nullptr;
ZVTypeInfoRef kZVSInt16TypeInfo = nullptr;
ZVTypeInfoRef kZVUInt32TypeInfo = nullptr;
ZVTypeInfoRef kZVSInt32TypeInfo = nullptr;
ZVTypeInfoRef kZVUInt64TypeInfo = nullptr;
ZVTypeInfoRef kZVSInt64TypeInfo = nullptr;
ZVTypeInfoRef kZVFloatTypeInfo = nullptr;
ZVTypeInfoRef kZVDoubleTypeInfo = nullptr;
ZVTypeInfoRef kZVPointerTypeInfo = nullptr;
ZVTypeInfoRef kZVUIntSizeTypeInfo = nullptr;
ZVTypeInfoRef kZVSIntSizeTypeInfo = nullptr;
ZVTypeInfoRef kZVUIntPtrTypeInfo = nullptr;
ZVTypeInfoRef kZVSIntPtrTypeInfo = nullptr;
ZVTypeInfoRef kZVNaturalUIntTypeInfo = nullptr;
ZVTypeInfoRef kZVNaturalSIntTypeInfo = nullptr;
ZVTypeInfoRef kZVNaturalFloatTypeInfo = nullptr;
ZVTypeInfoRef kZVCBoolTypeInfo = nullptr;
ZVTypeInfoRef kZVCCharTypeInfo = nullptr;
ZVTypeInfoRef kZVCUCharTypeInfo = nullptr;
ZVTypeInfoRef kZVCSCharTypeInfo = nullptr;
ZVTypeInfoRef kZVCUShortTypeInfo = nullptr;
ZVTypeInfoRef kZVCSShortTypeInfo = nullptr;
ZVTypeInfoRef kZVCUIntTypeInfo = nullptr;
ZVTypeInfoRef kZVCSIntTypeInfo = nullptr;
ZVTypeInfoRef kZVCULongTypeInfo = nullptr;
ZVTypeInfoRef kZVCSLongTypeInfo = nullptr;
ZVTypeInfoRef kZVCULongLongTypeInfo = nullptr;
ZVTypeInfoRef kZVCSLongLongTypeInfo = nullptr;
ZVTypeInfoRef kZVUIntTypeInfo = nullptr;
ZVTypeInfoRef kZVSIntTypeInfo = nullptr;

namespace
{
// Integers beyond this magnitude have no exact double, so they cannot travel as numbers.
constexpr double kZVForeignExactIntegerLimit = 9007199254740992.0;

// Picks the foundation type a row converts to, and with it whether the descriptor gets import and
// export callbacks at all.
enum class Bridge : uint8_t
{
    // Used by the pointer row alone: its descriptor has a null bridge type and no import or
    // export.
    None,
    Boolean,
    Number,
};

// How describe hands the C data to its format: the C type its directive expects.
enum class FormatArgument : uint8_t
{
    // The data is tested against zero and passed as the string "true" or "false", hence %s in the
    // format.
    BoolWord,
    // Read as a plain char and widened to int, which is what %c takes from a variadic call.
    Char,
    Int,
    UInt,
    Long,
    ULong,
    LongLong,
    ULongLong,
    SSize,
    Size,
    // Serves float as well as double: a float is widened first, since a variadic call can only
    // carry the double.
    Real,
    Pointer,
};

// All that differs between two primitive types. The table is constexpr with static storage, so
// descriptors may keep pointers into it for as long as the program runs.
struct PrimitiveRow
{
    // The part after "__builtin__."; the full name is joined from the two when registering and
    // when matching a lookup.
    const char *name;
    // Where the registered type is stored. Null here means the row is not registered, which is how
    // a repeated attempt knows what is left to do.
    ZVTypeInfoRef *global;
    // Must equal the width of the layout code's scalar: copying and comparing use this size, while
    // reading and writing go by the layout.
    uint32_t size;
    // Selects the branch in the shared callbacks. The descriptor points at this very field as its
    // one-element layout array.
    ZVForeignPrimitiveType layout;
    Bridge bridge;
    // Must hold exactly one directive, and it must agree with the argument kind beside it: the
    // pair meets in a variadic call, where the types are not converted to fit.
    const char *format;
    FormatArgument argument;
};

using enum FormatArgument;

// In registration order: each promoted type (uint32, sint32, double) is made before the types promoted to it.
constexpr PrimitiveRow kZVPrimitiveRows[] = {
    {"uint32", &kZVUInt32TypeInfo, 4, kZVForeignPrimitiveTypeUInt32, Bridge::Number,
     "<foreign 32-bit unsigned integer %u>", UInt},
    {"sint32", &kZVSInt32TypeInfo, 4, kZVForeignPrimitiveTypeSInt32, Bridge::Number,
     "<foreign 32-bit signed integer %d>", Int},
    {"double", &kZVDoubleTypeInfo, 8, kZVForeignPrimitiveTypeDouble, Bridge::Number, "<foreign double %lg>", Real},
    {"bool", &kZVBoolTypeInfo, 1, kZVForeignPrimitiveTypeBool, Bridge::Boolean, "<foreign bool %s>", BoolWord},
    {"float", &kZVFloatTypeInfo, 4, kZVForeignPrimitiveTypeFloat, Bridge::Number, "<foreign float %lg>", Real},
    {"uint8", &kZVUInt8TypeInfo, 1, kZVForeignPrimitiveTypeUInt8, Bridge::Number,
     "<foreign 8-bit unsigned integer %u>", UInt},
    {"sint8", &kZVSInt8TypeInfo, 1, kZVForeignPrimitiveTypeSInt8, Bridge::Number,
     "<foreign 8-bit signed integer %d>", Int},
    {"uint16", &kZVUInt16TypeInfo, 2, kZVForeignPrimitiveTypeUInt16, Bridge::Number,
     "<foreign 16-bit unsigned integer %u>", UInt},
    {"sint16", &kZVSInt16TypeInfo, 2, kZVForeignPrimitiveTypeSInt16, Bridge::Number,
     "<foreign 16-bit signed integer %d>", Int},
    {"uint64", &kZVUInt64TypeInfo, 8, kZVForeignPrimitiveTypeUInt64, Bridge::Number,
     "<foreign 64-bit unsigned integer %llu>", ULongLong},
    {"sint64", &kZVSInt64TypeInfo, 8, kZVForeignPrimitiveTypeSInt64, Bridge::Number,
     "<foreign 64-bit signed integer %lld>", LongLong},
    {"uintsize", &kZVUIntSizeTypeInfo, sizeof(size_t), kZVForeignPrimitiveTypeUInt64, Bridge::Number,
     "<foreign unsigned size %zu>", Size},
    {"sintsize", &kZVSIntSizeTypeInfo, sizeof(ssize_t), kZVForeignPrimitiveTypeSInt64, Bridge::Number,
     "<foreign signed size %zd>", SSize},
    {"uintptr", &kZVUIntPtrTypeInfo, sizeof(uintptr_t), kZVForeignPrimitiveTypeUInt64, Bridge::Number,
     "<foreign unsigned intptr %zu>", Size},
    {"sintptr", &kZVSIntPtrTypeInfo, sizeof(intptr_t), kZVForeignPrimitiveTypeSInt64, Bridge::Number,
     "<foreign signed intptr %zd>", SSize},
    {"pointer", &kZVPointerTypeInfo, sizeof(void *), kZVForeignPrimitiveTypePointer, Bridge::None,
     "<foreign pointer %p>", Pointer},
    {"naturaluint", &kZVNaturalUIntTypeInfo, sizeof(size_t), kZVForeignPrimitiveTypeUInt64, Bridge::Number,
     "<foreign natural unsigned integer %zu>", Size},
    {"naturalsint", &kZVNaturalSIntTypeInfo, sizeof(ssize_t), kZVForeignPrimitiveTypeSInt64, Bridge::Number,
     "<foreign natural signed integer %zd>", SSize},
    // The natural float is the float of the host's word size: a double on a 64-bit host.
    {"naturalfloat", &kZVNaturalFloatTypeInfo, sizeof(double), kZVForeignPrimitiveTypeDouble, Bridge::Number,
     "<foreign natural float %lg>", Real},
    {"cbool", &kZVCBoolTypeInfo, sizeof(bool), kZVForeignPrimitiveTypeBool, Bridge::Boolean,
     "<foreign c bool %s>", BoolWord},
    {"cuchar", &kZVCUCharTypeInfo, 1, kZVForeignPrimitiveTypeUInt8, Bridge::Number,
     "<foreign c unsigned char %u>", UInt},
    {"cschar", &kZVCSCharTypeInfo, 1, kZVForeignPrimitiveTypeSInt8, Bridge::Number,
     "<foreign c signed char %d>", Int},
    {"cchar", &kZVCCharTypeInfo, 1, kZVForeignPrimitiveTypeSInt8, Bridge::Number, "<foreign c char '%c'>", Char},
    {"cushort", &kZVCUShortTypeInfo, sizeof(unsigned short), kZVForeignPrimitiveTypeUInt16, Bridge::Number,
     "<foreign c unsigned short %u>", UInt},
    {"csshort", &kZVCSShortTypeInfo, sizeof(short), kZVForeignPrimitiveTypeSInt16, Bridge::Number,
     "<foreign c signed short %d>", Int},
    {"cuint", &kZVCUIntTypeInfo, sizeof(unsigned int), kZVForeignPrimitiveTypeUInt32, Bridge::Number,
     "<foreign c unsigned int %u>", UInt},
    {"csint", &kZVCSIntTypeInfo, sizeof(int), kZVForeignPrimitiveTypeSInt32, Bridge::Number,
     "<foreign c signed int %d>", Int},
    {"culong", &kZVCULongTypeInfo, sizeof(unsigned long), kZVForeignPrimitiveTypeUInt64, Bridge::Number,
     "<foreign c unsigned long %lu>", ULong},
    {"cslong", &kZVCSLongTypeInfo, sizeof(long), kZVForeignPrimitiveTypeSInt64, Bridge::Number,
     "<foreign c signed long %ld>", Long},
    {"culonglong", &kZVCULongLongTypeInfo, sizeof(unsigned long long), kZVForeignPrimitiveTypeUInt64,
     Bridge::Number, "<foreign c unsigned long long %llu>", ULongLong},
    {"cslonglong", &kZVCSLongLongTypeInfo, sizeof(long long), kZVForeignPrimitiveTypeSInt64, Bridge::Number,
     "<foreign c signed long long %lld>", LongLong},
    {"uint", &kZVUIntTypeInfo, 4, kZVForeignPrimitiveTypeUInt32, Bridge::Number, "<foreign unsigned integer %u>",
     UInt},
    {"sint", &kZVSIntTypeInfo, 4, kZVForeignPrimitiveTypeSInt32, Bridge::Number, "<foreign signed integer %d>",
     Int},
};
// Also the length of the describer array, so adding a row extends registration and describing
// together.
constexpr size_t kZVPrimitiveRowCount = sizeof(kZVPrimitiveRows) / sizeof(kZVPrimitiveRows[0]);

// A primitive type's registered name: "__builtin__." and the row's name.
constexpr char kPrimitivePrefix[] = "__builtin__.";
// Room for the joined name without a terminator, since names are passed with a length. The prefix
// takes 12 characters, which leaves 20 for the row's name; the longest now, "naturalfloat", makes
// 24 in all.
constexpr size_t kPrimitiveNameSize = 32;
static_assert(
    [] {
        // Runs at compile time over the whole table, so a row with too long a name stops the build
        // instead of overrunning the two buffers that join names. The subtracted 1 is the prefix's
        // terminator.
        for (const PrimitiveRow &t_row : kZVPrimitiveRows)
            if (sizeof(kPrimitivePrefix) - 1 + std::string_view(t_row.name).size() > kPrimitiveNameSize)
                return false;
        return true;
    }(),
    "a primitive type's name is longer than its buffer");

// Rows such as uintsize, culong and pointer take their size from sizeof but have a fixed 64-bit
// layout code. With a 4-byte long, culong would have size 4 while the readers fetched 8 bytes.
static_assert(sizeof(size_t) == 8 && sizeof(long) == 8 && sizeof(void *) == 8,
              "the 64-bit rows assume an LP64 host");

// ---- Reading and writing the scalar of a layout code

int64_t ReadSigned(ZVForeignPrimitiveType p_layout, const void *p_contents)
{
    // Each case widens with sign extension: the byte 0xFF under the sint8 code comes back as -1.
    switch (p_layout)
    {
    case kZVForeignPrimitiveTypeSInt8:
        return *static_cast<const int8_t *>(p_contents);
    case kZVForeignPrimitiveTypeSInt16:
        return *static_cast<const int16_t *>(p_contents);
    case kZVForeignPrimitiveTypeSInt32:
        return *static_cast<const int32_t *>(p_contents);
    // Meant for the sint64 code, but any code not listed also reads eight bytes here, so callers
    // must choose a signed layout first.
    default:
        return *static_cast<const int64_t *>(p_contents);
    }
}

// The zero-extending twin of ReadSigned: the byte 0xFF comes back as 255. It accepts the bool code
// too, as one byte. Any code not listed reads eight bytes.
uint64_t ReadUnsigned(ZVForeignPrimitiveType p_layout, const void *p_contents)
{
    switch (p_layout)
    {
    case kZVForeignPrimitiveTypeBool:
    case kZVForeignPrimitiveTypeUInt8:
        return *static_cast<const uint8_t *>(p_contents);
    case kZVForeignPrimitiveTypeUInt16:
        return *static_cast<const uint16_t *>(p_contents);
    case kZVForeignPrimitiveTypeUInt32:
        return *static_cast<const uint32_t *>(p_contents);
    default:
        return *static_cast<const uint64_t *>(p_contents);
    }
}

// Only the float code reads four bytes; anything else reads eight as a double, so callers check
// IsReal or a row's argument kind first. Widening a float to double is exact.
double ReadReal(ZVForeignPrimitiveType p_layout, const void *p_contents)
{
    if (p_layout == kZVForeignPrimitiveTypeFloat)
        return *static_cast<const float *>(p_contents);
    return *static_cast<const double *>(p_contents);
}

bool IsSigned(ZVForeignPrimitiveType p_layout)
{
    return p_layout == kZVForeignPrimitiveTypeSInt8 || p_layout == kZVForeignPrimitiveTypeSInt16 ||
           p_layout == kZVForeignPrimitiveTypeSInt32 || p_layout == kZVForeignPrimitiveTypeSInt64;
}

// Leaves out bool, although ReadUnsigned can read it, because a bool bridges to a boolean and
// import deals with it before asking this.
bool IsUnsigned(ZVForeignPrimitiveType p_layout)
{
    return p_layout == kZVForeignPrimitiveTypeUInt8 || p_layout == kZVForeignPrimitiveTypeUInt16 ||
           p_layout == kZVForeignPrimitiveTypeUInt32 || p_layout == kZVForeignPrimitiveTypeUInt64;
}

bool IsReal(ZVForeignPrimitiveType p_layout)
{
    return p_layout == kZVForeignPrimitiveTypeFloat || p_layout == kZVForeignPrimitiveTypeDouble;
}

// The inclusive range an exported number must lie in. The 64-bit types are bounded by the doubles that are
// still exact integers.
void RangeOf(ZVForeignPrimitiveType p_layout, double &r_min, double &r_max)
{
    // Only integer codes belong here: export has already dealt with bool, float and double when it
    // calls this.
    switch (p_layout)
    {
    case kZVForeignPrimitiveTypeUInt8:
        r_min = 0, r_max = 255;
        break;
    case kZVForeignPrimitiveTypeSInt8:
        r_min = -128, r_max = 127;
        break;
    case kZVForeignPrimitiveTypeUInt16:
        r_min = 0, r_max = 65535;
        break;
    case kZVForeignPrimitiveTypeSInt16:
        r_min = -32768, r_max = 32767;
        break;
    case kZVForeignPrimitiveTypeUInt32:
        r_min = 0, r_max = 4294967295.0;
        break;
    case kZVForeignPrimitiveTypeSInt32:
        r_min = -2147483648.0, r_max = 2147483647.0;
        break;
    // The upper bound is 2 to the 53rd, not the type's own maximum. One above it,
    // 9007199254740993, has no exact double, so a larger number may no longer be the integer that
    // was meant.
    case kZVForeignPrimitiveTypeUInt64:
        r_min = 0, r_max = kZVForeignExactIntegerLimit;
        break;
    // The sint64 case, bounded the same way on both sides of zero.
    default:
        r_min = -kZVForeignExactIntegerLimit, r_max = kZVForeignExactIntegerLimit;
        break;
    }
}

// The registered type whose copy the descriptor is, for the "type" of conversion errors; null when the
// descriptor belongs to no primitive row.
ZVTypeInfoRef TypeOfDescriptor(const ZVForeignTypeDescriptor *p_descriptor)
{
    // Matches by the descriptor's address, not its contents, because types such as uint64 and
    // culong have descriptors that differ in little but describe. Rows not registered yet are
    // skipped.
    for (const PrimitiveRow &t_row : kZVPrimitiveRows)
        if (*t_row.global != nullptr && ZVForeignTypeInfoGetDescriptor(*t_row.global) == p_descriptor)
            return *t_row.global;
    return nullptr;
}

// Callers return this call's result as their own, so the thrown error and the failed conversion
// travel together. The final null ends the list of key and value pairs.
bool ThrowConversionError(ZVTypeInfoRef p_error_type, const ZVForeignTypeDescriptor *p_descriptor,
                          const char *p_reason)
{
    return ZVErrorCreateAndThrow(p_error_type, "type", TypeOfDescriptor(p_descriptor), "reason", ZVSTR(p_reason),
                                 nullptr);
}

// ---- The callbacks

void PrimitiveFinalize(void *) {}

// Serves as both the copy and the move callback: a scalar owns nothing, so taking it over is the
// same as copying its bytes, and the source needs no clearing.
bool PrimitiveCopy(const ZVForeignTypeDescriptor *p_descriptor, void *p_from, void *p_to)
{
    memcpy(p_to, p_from, p_descriptor->size);
    return true;
}

// Reals are compared as numbers, so 0.0 equals -0.0 although their bytes differ, and a NaN is not
// equal even to itself. The other scalars are compared byte by byte over the descriptor's size.
bool PrimitiveEqual(const ZVForeignTypeDescriptor *p_descriptor, void *p_left, void *p_right, bool &r_equal)
{
    ZVForeignPrimitiveType t_layout = p_descriptor->layout[0];
    if (IsReal(t_layout))
        r_equal = ReadReal(t_layout, p_left) == ReadReal(t_layout, p_right);
    else
        r_equal = memcmp(p_left, p_right, p_descriptor->size) == 0;
    return true;
}

// Hashes the value, not the raw bytes, in the widest form of its family: the smaller integers as
// 32 bits, a float as a double. So uint8 7 and uint32 7 hash alike, as do float 0.5 and double
// 0.5.
bool PrimitiveHash(const ZVForeignTypeDescriptor *p_descriptor, void *p_contents, uint32_t &r_hash)
{
    ZVForeignPrimitiveType t_layout = p_descriptor->layout[0];
    switch (t_layout)
    {
    case kZVForeignPrimitiveTypeBool:
        r_hash = ZVHashBool(*static_cast<const uint8_t *>(p_contents) != 0);
        break;
    case kZVForeignPrimitiveTypeUInt8:
    case kZVForeignPrimitiveTypeUInt16:
    case kZVForeignPrimitiveTypeUInt32:
        r_hash = ZVHashUInteger(uint32_t(ReadUnsigned(t_layout, p_contents)));
        break;
    case kZVForeignPrimitiveTypeSInt8:
    case kZVForeignPrimitiveTypeSInt16:
    case kZVForeignPrimitiveTypeSInt32:
        // The absolute value within the type's own width: the most negative value stays its own magnitude.
        r_hash = ZVHashInteger(int32_t(ReadSigned(t_layout, p_contents)));
        break;
    case kZVForeignPrimitiveTypeUInt64:
        r_hash = ZVHashUInt64(ReadUnsigned(t_layout, p_contents));
        break;
    case kZVForeignPrimitiveTypeSInt64:
        r_hash = ZVHashInt64(ReadSigned(t_layout, p_contents));
        break;
    case kZVForeignPrimitiveTypeFloat:
    case kZVForeignPrimitiveTypeDouble:
        r_hash = ZVHashDouble(ReadReal(t_layout, p_contents));
        break;
    // Of the layouts in the table only pointer arrives here. The address is hashed, not what it
    // points to.
    default:
        r_hash = ZVHashPointer(*static_cast<void *const *>(p_contents));
        break;
    }
    return true;
}

// Makes a new foundation value from the C data, which is left as it was; the unnamed flag is not
// used. The result is written only on success.
bool PrimitiveImport(const ZVForeignTypeDescriptor *p_descriptor, void *p_contents, bool, ZVValueRef &r_value)
{
    ZVForeignPrimitiveType t_layout = p_descriptor->layout[0];
    ZVNumberRef t_number = nullptr;
    bool t_made;
    if (t_layout == kZVForeignPrimitiveTypeBool)
    {
        // Booleans are the two shared constants, so the caller is given a new reference to one of
        // them and nothing is allocated.
        r_value = ZVValueRetain(*static_cast<const uint8_t *>(p_contents) != 0 ? kZVTrue : kZVFalse);
        return true;
    }
    else if (IsReal(t_layout))
        t_made = ZVNumberCreateWithReal(ReadReal(t_layout, p_contents), t_number);
    else if (t_layout == kZVForeignPrimitiveTypeSInt64)
    {
        // Takes the narrowest form that holds the value exactly. 5 becomes an integer number,
        // 3000000000 is above INT32_MAX and becomes a real, and 9007199254740993 is beyond the
        // exact range and throws "numeric overflow" instead of being rounded.
        int64_t t_value = ReadSigned(t_layout, p_contents);
        if (t_value >= INT32_MIN && t_value <= INT32_MAX)
            t_made = ZVNumberCreateWithInteger(int32_t(t_value), t_number);
        else if (t_value >= -int64_t(kZVForeignExactIntegerLimit) && t_value <= int64_t(kZVForeignExactIntegerLimit))
            t_made = ZVNumberCreateWithReal(double(t_value), t_number);
        else
            return ThrowConversionError(kZVForeignImportErrorTypeInfo, p_descriptor, "numeric overflow");
    }
    else if (t_layout == kZVForeignPrimitiveTypeUInt64)
    {
        // The same steps without a sign: 4294967295 still fits an unsigned integer number,
        // 4294967296 becomes a real, and anything above 2 to the 53rd throws.
        uint64_t t_value = ReadUnsigned(t_layout, p_contents);
        if (t_value <= UINT32_MAX)
            t_made = ZVNumberCreateWithUnsignedInteger(uint32_t(t_value), t_number);
        else if (t_value <= uint64_t(kZVForeignExactIntegerLimit))
            t_made = ZVNumberCreateWithReal(double(t_value), t_number);
        else
            return ThrowConversionError(kZVForeignImportErrorTypeInfo, p_descriptor, "numeric overflow");
    }
    else if (IsSigned(t_layout))
        t_made = ZVNumberCreateWithInteger(int32_t(ReadSigned(t_layout, p_contents)), t_number);
    else if (IsUnsigned(t_layout))
        t_made = ZVNumberCreateWithUnsignedInteger(uint32_t(ReadUnsigned(t_layout, p_contents)), t_number);
    else
        return false;
    // The number could not be made, so the caller's result is not touched.
    if (!t_made)
        return false;
    r_value = t_number;
    return true;
}

// Writes the scalar for a foundation value into storage the caller provides. The value is released
// only at the end, after a successful write; on a type mismatch or overflow it still belongs to
// the caller, even with p_release set.
bool PrimitiveExport(const ZVForeignTypeDescriptor *p_descriptor, ZVValueRef p_value, bool p_release,
                     void *p_contents)
{
    // A boolean is recognised by identity with the shared constant kZVTrue, so no contents are
    // read in that branch.
    ZVForeignPrimitiveType t_layout = p_descriptor->layout[0];
    if (t_layout == kZVForeignPrimitiveTypeBool)
        *static_cast<uint8_t *>(p_contents) = p_value == kZVTrue ? 1 : 0;
    else
    {
        // Reading another kind of value as a number would read the wrong record.
        if (ZVValueGetTypeCode(p_value) != kZVValueTypeCodeNumber)
            return ThrowConversionError(kZVForeignExportErrorTypeInfo, p_descriptor, "type mismatch");
        // One double serves all the numeric layouts: it holds every 32-bit integer exactly, so
        // nothing is lost before the range check.
        double t_real = ZVNumberFetchAsReal(static_cast<ZVNumberRef>(p_value));
        if (t_layout == kZVForeignPrimitiveTypeFloat)
            *static_cast<float *>(p_contents) = static_cast<float>(t_real);
        else if (t_layout == kZVForeignPrimitiveTypeDouble)
            *static_cast<double *>(p_contents) = t_real;
        else
        {
            // The range is checked before the fraction is dropped. For uint8, 3.7 passes and is
            // stored as 3, while 255.5 and -0.5 are refused even though truncating them would give
            // 255 and 0.
            double t_min, t_max;
            RangeOf(t_layout, t_min, t_max);
            // A NaN lies in no range; truncating it would be undefined.
            if (!(t_real >= t_min && t_real <= t_max))
                return ThrowConversionError(kZVForeignExportErrorTypeInfo, p_descriptor, "numeric overflow");
            // The range check above must stay ahead of these casts: converting a double whose
            // truncated value does not fit the integer type is undefined in C++.
            switch (t_layout)
            {
            case kZVForeignPrimitiveTypeUInt8:
                *static_cast<uint8_t *>(p_contents) = uint8_t(t_real);
                break;
            case kZVForeignPrimitiveTypeSInt8:
                *static_cast<int8_t *>(p_contents) = int8_t(t_real);
                break;
            case kZVForeignPrimitiveTypeUInt16:
                *static_cast<uint16_t *>(p_contents) = uint16_t(t_real);
                break;
            case kZVForeignPrimitiveTypeSInt16:
                *static_cast<int16_t *>(p_contents) = int16_t(t_real);
                break;
            case kZVForeignPrimitiveTypeUInt32:
                *static_cast<uint32_t *>(p_contents) = uint32_t(t_real);
                break;
            case kZVForeignPrimitiveTypeSInt32:
                *static_cast<int32_t *>(p_contents) = int32_t(t_real);
                break;
            case kZVForeignPrimitiveTypeUInt64:
                *static_cast<uint64_t *>(p_contents) = uint64_t(t_real);
                break;
            // The sint64 case, the one integer layout not named above.
            default:
                *static_cast<int64_t *>(p_contents) = int64_t(t_real);
                break;
            }
        }
    }
    // Reached only when the scalar has been written, which keeps ownership simple: failure leaves
    // the value with the caller, success with p_release consumes it.
    if (p_release)
        ZVValueRelease(p_value);
    return true;
}

// Formats the scalar with the row's own text. Each branch casts to exactly the C type its
// directive expects, because the argument passes through "..." where a wrong width would be
// misread.
bool DescribeRow(const PrimitiveRow &p_row, const void *p_contents, ZVStringRef &r_string)
{
    ZVForeignPrimitiveType t_layout = p_row.layout;
    switch (p_row.argument)
    {
    case BoolWord:
        return ZVStringFormat(r_string, p_row.format, *static_cast<const uint8_t *>(p_contents) != 0 ? "true" : "false");
    case Char:
        return ZVStringFormat(r_string, p_row.format, int(*static_cast<const char *>(p_contents)));
    // Covers the signed layouts of up to 32 bits, so the narrowing from int64_t loses nothing.
    case Int:
        return ZVStringFormat(r_string, p_row.format, int(ReadSigned(t_layout, p_contents)));
    // Likewise for the unsigned layouts of up to 32 bits.
    case UInt:
        return ZVStringFormat(r_string, p_row.format, unsigned(ReadUnsigned(t_layout, p_contents)));
    case Long:
        return ZVStringFormat(r_string, p_row.format, long(ReadSigned(t_layout, p_contents)));
    case ULong:
        return ZVStringFormat(r_string, p_row.format, static_cast<unsigned long>(ReadUnsigned(t_layout, p_contents)));
    // Same bits as the Long case on this host, but long and long long are distinct types with
    // distinct directives, %ld and %lld.
    case LongLong:
        return ZVStringFormat(r_string, p_row.format, static_cast<long long>(ReadSigned(t_layout, p_contents)));
    case ULongLong:
        return ZVStringFormat(r_string, p_row.format,
                              static_cast<unsigned long long>(ReadUnsigned(t_layout, p_contents)));
    case SSize:
        return ZVStringFormat(r_string, p_row.format, static_cast<ssize_t>(ReadSigned(t_layout, p_contents)));
    case Size:
        return ZVStringFormat(r_string, p_row.format, static_cast<size_t>(ReadUnsigned(t_layout, p_contents)));
    case Real:
        return ZVStringFormat(r_string, p_row.format, ReadReal(t_layout, p_contents));
    // Prints the stored address itself; the memory it refers to is not read.
    case Pointer:
        return ZVStringFormat(r_string, p_row.format, *static_cast<void *const *>(p_contents));
    }
    // Each argument kind returns from its own case, so this is reached only by a value outside the
    // enumeration.
    return false;
}

// One describe callback per row: the callback is given only the descriptor, which several rows share in shape.
template <size_t N> bool DescribePrimitive(const ZVForeignTypeDescriptor *, void *p_contents, ZVStringRef &r_string)
{
    // The row number is baked into each instance, which is how culong 7 prints as "<foreign c
    // unsigned long 7>" and uint64 7 as "<foreign 64-bit unsigned integer 7>" although both have
    // the same layout.
    return DescribeRow(kZVPrimitiveRows[N], p_contents, r_string);
}

using DescribeCallback = bool (*)(const ZVForeignTypeDescriptor *, void *, ZVStringRef &);

// Expands the index sequence into one function pointer per index, so element i describes row i.
template <size_t... N> constexpr std::array<DescribeCallback, sizeof...(N)> MakeDescribers(std::index_sequence<N...>)
{
    return {&DescribePrimitive<N>...};
}
// Built at compile time and indexed by the same number as the rows. Reordering the table therefore
// needs no change here.
constexpr std::array<DescribeCallback, kZVPrimitiveRowCount> kZVPrimitiveDescribers =
    MakeDescribers(std::make_index_sequence<kZVPrimitiveRowCount>());

// Promotion widens in place, as a variadic C call passes the value: the storage holds the wider type.
bool PromoteUInt8(void *p_contents)
{
    // The value is read out before anything is written, because source and target are the same
    // storage. The caller must provide at least four bytes, although the type itself fills only
    // one. Bools are promoted by this function too.
    uint32_t t_value = *static_cast<const uint8_t *>(p_contents);
    memcpy(p_contents, &t_value, sizeof(t_value));
    return true;
}

// Sign-extends: -1 is one byte 0xFF before and four bytes 0xFF after. Going through the unsigned
// version would turn it into 255.
bool PromoteSInt8(void *p_contents)
{
    int32_t t_value = *static_cast<const int8_t *>(p_contents);
    memcpy(p_contents, &t_value, sizeof(t_value));
    return true;
}

// Needs four bytes of storage for a two-byte value; 65535 stays 65535.
bool PromoteUInt16(void *p_contents)
{
    uint32_t t_value = *static_cast<const uint16_t *>(p_contents);
    memcpy(p_contents, &t_value, sizeof(t_value));
    return true;
}

// Needs four bytes of storage, and keeps the sign: -2 stays -2.
bool PromoteSInt16(void *p_contents)
{
    int32_t t_value = *static_cast<const int16_t *>(p_contents);
    memcpy(p_contents, &t_value, sizeof(t_value));
    return true;
}

// Needs eight bytes of storage for a four-byte value. The bit pattern changes as well as the
// width, so the value must be converted, not just extended.
bool PromoteFloat(void *p_contents)
{
    double t_value = *static_cast<const float *>(p_contents);
    memcpy(p_contents, &t_value, sizeof(t_value));
    return true;
}

// Gives fresh pointer storage a known value, the one PointerDefined reports as not defined.
bool PointerInitialize(void *p_contents)
{
    *static_cast<void **>(p_contents) = nullptr;
    return true;
}

// A null pointer counts as no value. Only the pointer type has this callback; for a number, zero
// is a value like any other.
bool PointerDefined(void *p_contents)
{
    return *static_cast<void *const *>(p_contents) != nullptr;
}

// What the C data widens to when passed through "...": small integers to 32 bits, float to double.
void PromotionOf(ZVForeignPrimitiveType p_layout, ZVTypeInfoRef &r_type, bool (*&r_promote)(void *))
{
    // The answer for types that "..." passes unchanged, namely 32-bit and 64-bit integers, double
    // and pointer: no promoted type and no callback.
    r_type = kZVNullTypeInfo;
    r_promote = nullptr;
    switch (p_layout)
    {
    // Reads the globals as they are now, which is why the uint32, sint32 and double rows come
    // first in the table: a row placed before its promoted type would record null for it.
    case kZVForeignPrimitiveTypeBool:
    case kZVForeignPrimitiveTypeUInt8:
        r_type = kZVUInt32TypeInfo, r_promote = PromoteUInt8;
        break;
    case kZVForeignPrimitiveTypeSInt8:
        r_type = kZVSInt32TypeInfo, r_promote = PromoteSInt8;
        break;
    case kZVForeignPrimitiveTypeUInt16:
        r_type = kZVUInt32TypeInfo, r_promote = PromoteUInt16;
        break;
    case kZVForeignPrimitiveTypeSInt16:
        r_type = kZVSInt32TypeInfo, r_promote = PromoteSInt16;
        break;
    case kZVForeignPrimitiveTypeFloat:
        r_type = kZVDoubleTypeInfo, r_promote = PromoteFloat;
        break;
    default:
        break;
    }
}

// Builds the descriptor for one row and creates its named type, storing it in the row's global.
// Rows must be registered in table order, since a promoted type has to exist before the types that
// refer to it.
bool RegisterRow(size_t p_index)
{
    const PrimitiveRow &t_row = kZVPrimitiveRows[p_index];
    // Zeroed first, so that callbacks a row does not set stay null and read as not provided.
    ZVForeignTypeDescriptor t_descriptor = {};
    t_descriptor.size = t_row.size;
    t_descriptor.base_type = kZVNullTypeInfo;
    t_descriptor.bridge_type = t_row.bridge == Bridge::Boolean  ? kZVBooleanTypeInfo
                               : t_row.bridge == Bridge::Number ? kZVNumberTypeInfo
                                                                : kZVNullTypeInfo;
    // Points into the static table, not at a local, so the address stays valid after this function
    // returns.
    t_descriptor.layout = &t_row.layout;
    t_descriptor.layout_count = 1;
    t_descriptor.finalize = PrimitiveFinalize;
    t_descriptor.move = PrimitiveCopy;
    t_descriptor.copy = PrimitiveCopy;
    t_descriptor.equal = PrimitiveEqual;
    t_descriptor.hash = PrimitiveHash;
    // The only callback chosen by row instead of by layout.
    t_descriptor.describe = kZVPrimitiveDescribers[p_index];
    // Without a bridge type there is nothing to convert to, so both callbacks are left null for
    // the pointer row.
    if (t_row.bridge != Bridge::None)
    {
        t_descriptor.import_value = PrimitiveImport;
        t_descriptor.export_value = PrimitiveExport;
    }
    // The numeric and boolean rows leave these two null.
    if (t_row.layout == kZVForeignPrimitiveTypePointer)
    {
        t_descriptor.initialize = PointerInitialize;
        t_descriptor.defined = PointerDefined;
    }
    // Called for every row; most of the integer rows get the null type and no callback back.
    PromotionOf(t_row.layout, t_descriptor.promoted_type, t_descriptor.promote);

    // The prefix and the row's name joined directly: formatting them was a fifth of registering a type.
    char t_name[kPrimitiveNameSize];
    // For "uint32" the length goes from 6 to 18 once the 12 characters of the prefix are counted.
    // The buffer is not terminated, so the length must go along with it.
    size_t t_length = strlen(t_row.name);
    memcpy(t_name, kPrimitivePrefix, sizeof(kPrimitivePrefix) - 1);
    memcpy(t_name + sizeof(kPrimitivePrefix) - 1, t_row.name, t_length);
    t_length += sizeof(kPrimitivePrefix) - 1;
    // Holds the name only for this call and releases it on either way out.
    ZVAutoRelease<ZVNameRef> t_type_name;
    return ZVNameCreateWithNativeChars(t_name, uint32_t(t_length), t_type_name.Out()) &&
           ZVNamedForeignTypeInfoCreate(t_type_name, &t_descriptor, *t_row.global);
}
} // namespace

namespace
{
// Set while the foreign layer is started and some row is not registered yet. Registering them was a
// twentieth of an empty start, which reads no module and converts no foreign value.
bool s_primitives_pending = false;

// Registers whatever rows are still missing. After a failure the rows already made are kept, and
// the flag is set again so that the next request carries on with the rest.
bool RegisterPendingRows()
{
    // Registering asks for the rows' named types, which the hook is not told of.
    s_primitives_pending = false;
    // The null test makes a second attempt skip finished rows, so their globals are not
    // overwritten. The walk follows table order, as promotion needs.
    for (size_t i = 0; i < kZVPrimitiveRowCount; i++)
        if (*kZVPrimitiveRows[i].global == nullptr && !RegisterRow(i))
        {
            s_primitives_pending = true;
            return false;
        }
    return true;
}

// Told each name a named type is about to be made for: a row's name (matched as named types match,
// caselessly) registers the rows first, so that it is found bound as when they were registered at start-up.
bool PrimitivesBeforeNamedType(ZVNameRef p_name)
{
    // Also ends the recursion: creating a row's named type can bring control back to this hook,
    // and the flag is already clear by then.
    if (!s_primitives_pending)
        return true;
    // Most names do not start with the prefix, so this one test spares them the loop over the
    // rows.
    ZVStringRef t_text = ZVNameGetString(p_name);
    if (!ZVStringBeginsWithCString(t_text, kPrimitivePrefix, kZVStringOptionCaselessNormalised))
        return true;
    for (const PrimitiveRow &t_row : kZVPrimitiveRows)
    {
        // Joined in the same way as in RegisterRow; the two must agree, or a lookup would miss its
        // row and find the name unbound.
        char t_name[kPrimitiveNameSize];
        size_t t_length = strlen(t_row.name);
        memcpy(t_name, kPrimitivePrefix, sizeof(kPrimitivePrefix) - 1);
        memcpy(t_name + sizeof(kPrimitivePrefix) - 1, t_row.name, t_length);
        t_length += sizeof(kPrimitivePrefix) - 1;
        // One match registers all the rows, not just the one asked for. If that fails, the failure
        // is passed on to whoever is making the named type.
        if (ZVStringIsEqualToNativeChars(t_text, reinterpret_cast<const char_t *>(t_name), uint32_t(t_length),
                                         kZVStringOptionCaselessNormalised))
            return RegisterPendingRows();
    }
    // A name with the prefix that belongs to no row, such as "__builtin__.other", goes ahead
    // without registering anything.
    return true;
}
} // namespace

// Costs a flag and a hook at start-up, and creates no type. The result is that of adding the hook.
bool ZVForeignPrimitivesDefer()
{
    s_primitives_pending = true;
    return ZVNamedTypeInfoAddPendingHook(PrimitivesBeforeNamedType);
}

// Once the rows exist this is a single flag test, cheap enough for each accessor call. True means
// only that nothing is pending: before the layer is started, or after it is released, it also
// returns true while the globals are null.
bool ZVForeignPrimitivesEnsure()
{
    return !s_primitives_pending || RegisterPendingRows();
}

// Ends the life of the types that the accessors lend out, so borrowed pointers must not be used
// after it.
void ZVForeignPrimitivesRelease()
{
    // Cleared first, so that nothing asked for during or after the release registers the rows
    // again.
    s_primitives_pending = false;
    for (const PrimitiveRow &t_row : kZVPrimitiveRows)
    {
        // The global is nulled as well as released: a left-over pointer would dangle, and the next
        // start would take the row for one already registered.
        ZVValueRelease(*t_row.global);
        *t_row.global = nullptr;
    }
}

// Several rows can share one code, and the fixed-width type is the one returned: the uint64 code
// gives uint64, never uintsize or culong. The reference is borrowed. Null also results when
// registering the rows fails.
ZVTypeInfoRef ZVForeignPrimitiveTypeInfoForLayout(ZVForeignPrimitiveType p_code)
{
    if (!ZVForeignPrimitivesEnsure())
        return nullptr;
    // Reads the globals only after the rows have been ensured; earlier they would still be null.
    switch (p_code)
    {
    case kZVForeignPrimitiveTypeBool:
        return kZVBoolTypeInfo;
    case kZVForeignPrimitiveTypeUInt8:
        return kZVUInt8TypeInfo;
    case kZVForeignPrimitiveTypeSInt8:
        return kZVSInt8TypeInfo;
    case kZVForeignPrimitiveTypeUInt16:
        return kZVUInt16TypeInfo;
    case kZVForeignPrimitiveTypeSInt16:
        return kZVSInt16TypeInfo;
    case kZVForeignPrimitiveTypeUInt32:
        return kZVUInt32TypeInfo;
    case kZVForeignPrimitiveTypeSInt32:
        return kZVSInt32TypeInfo;
    case kZVForeignPrimitiveTypeUInt64:
        return kZVUInt64TypeInfo;
    case kZVForeignPrimitiveTypeSInt64:
        return kZVSInt64TypeInfo;
    case kZVForeignPrimitiveTypeFloat:
        return kZVFloatTypeInfo;
    case kZVForeignPrimitiveTypeDouble:
        return kZVDoubleTypeInfo;
    case kZVForeignPrimitiveTypePointer:
        return kZVPointerTypeInfo;
    default:
        return nullptr;
    }
}

namespace
{
// The global once the rows are registered (read after registering them, which fills it).
ZVTypeInfoRef Ensured(const ZVTypeInfoRef &p_global)
{
    // The parameter is a reference for this reason: on the first call a copy taken by the caller
    // would hold the null from before registration. A failed registration gives null.
    return ZVForeignPrimitivesEnsure() ? p_global : nullptr;
}
} // namespace

// The first call to any of these accessors registers the whole table, and later calls just read a
// global. Callers must not release the result, and must expect null if registration fails.
ZVTypeInfoRef ZVForeignBoolTypeInfo() { return Ensured(kZVBoolTypeInfo); }
ZVTypeInfoRef ZVForeignUInt8TypeInfo() { return Ensured(kZVUInt8TypeInfo); }
ZVTypeInfoRef ZVForeignSInt8TypeInfo() { return Ensured(kZVSInt8TypeInfo); }
ZVTypeInfoRef ZVForeignUInt16TypeInfo() { return Ensured(kZVUInt16TypeInfo); }
ZVTypeInfoRef ZVForeignSInt16TypeInfo() { return Ensured(kZVSInt16TypeInfo); }
ZVTypeInfoRef ZVForeignUInt32TypeInfo() { return Ensured(kZVUInt32TypeInfo); }
ZVTypeInfoRef ZVForeignSInt32TypeInfo() { return Ensured(kZVSInt32TypeInfo); }
ZVTypeInfoRef ZVForeignUInt64TypeInfo() { return Ensured(kZVUInt64TypeInfo); }
ZVTypeInfoRef ZVForeignSInt64TypeInfo() { return Ensured(kZVSInt64TypeInfo); }
ZVTypeInfoRef ZVForeignFloatTypeInfo() { return Ensured(kZVFloatTypeInfo); }
ZVTypeInfoRef ZVForeignDoubleTypeInfo() { return Ensured(kZVDoubleTypeInfo); }
ZVTypeInfoRef ZVForeignPointerTypeInfo() { return Ensured(kZVPointerTypeInfo); }
// Distinct from uint64 although size and layout match: each row is a named type of its own, with
// its own description.
ZVTypeInfoRef ZVForeignUIntSizeTypeInfo() { return Ensured(kZVUIntSizeTypeInfo); }
ZVTypeInfoRef ZVForeignSIntSizeTypeInfo() { return Ensured(kZVSIntSizeTypeInfo); }
ZVTypeInfoRef ZVForeignUIntPtrTypeInfo() { return Ensured(kZVUIntPtrTypeInfo); }
ZVTypeInfoRef ZVForeignSIntPtrTypeInfo() { return Ensured(kZVSIntPtrTypeInfo); }
ZVTypeInfoRef ZVForeignNaturalUIntTypeInfo() { return Ensured(kZVNaturalUIntTypeInfo); }
ZVTypeInfoRef ZVForeignNaturalSIntTypeInfo() { return Ensured(kZVNaturalSIntTypeInfo); }
ZVTypeInfoRef ZVForeignNaturalFloatTypeInfo() { return Ensured(kZVNaturalFloatTypeInfo); }
ZVTypeInfoRef ZVForeignCBoolTypeInfo() { return Ensured(kZVCBoolTypeInfo); }
// Shares the signed 8-bit layout with cschar, so it converts to numbers from -128 to 127, but it
// describes itself as a character.
ZVTypeInfoRef ZVForeignCCharTypeInfo() { return Ensured(kZVCCharTypeInfo); }
ZVTypeInfoRef ZVForeignCUCharTypeInfo() { return Ensured(kZVCUCharTypeInfo); }
ZVTypeInfoRef ZVForeignCSCharTypeInfo() { return Ensured(kZVCSCharTypeInfo); }
ZVTypeInfoRef ZVForeignCUShortTypeInfo() { return Ensured(kZVCUShortTypeInfo); }
ZVTypeInfoRef ZVForeignCSShortTypeInfo() { return Ensured(kZVCSShortTypeInfo); }
ZVTypeInfoRef ZVForeignCUIntTypeInfo() { return Ensured(kZVCUIntTypeInfo); }
ZVTypeInfoRef ZVForeignCSIntTypeInfo() { return Ensured(kZVCSIntTypeInfo); }
ZVTypeInfoRef ZVForeignCULongTypeInfo() { return Ensured(kZVCULongTypeInfo); }
ZVTypeInfoRef ZVForeignCSLongTypeInfo() { return Ensured(kZVCSLongTypeInfo); }
ZVTypeInfoRef ZVForeignCULongLongTypeInfo() { return Ensured(kZVCULongLongTypeInfo); }
ZVTypeInfoRef ZVForeignCSLongLongTypeInfo() { return Ensured(kZVCSLongLongTypeInfo); }
ZVTypeInfoRef ZVForeignUIntTypeInfo() { return Ensured(kZVUIntTypeInfo); }
ZVTypeInfoRef ZVForeignSIntTypeInfo() { return Ensured(kZVSIntTypeInfo); }
