// The foreign module: zero-terminated C strings as foreign types (native single-byte, UTF-16 and UTF-8), so
// that foreign handlers take and give C strings while scripts see strings. Each value is one pointer to a
// heap buffer of its own, null allowed.
#include <cstring>

#include "foundation/error.h"
#include "foundation/hash.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/typeinfo.h"
#include "modules/standard/standard.h"

namespace
{

// These values index s_types, so that array needs one slot for each encoding, in this order.
enum Encoding
{
    kNative,
    kWide,
    kUTF8,
};

// Filled on first use by Make and set back to null by ZVForeignModuleFinalize, so null means not
// made yet.
ZVTypeInfoRef s_types[3] = {nullptr, nullptr, nullptr};
ZVTypeInfoRef s_null_error = nullptr;

// p_contents is the slot holding the pointer, not the character buffer itself. Returning a
// reference lets the callbacks below both read the slot and assign to it.
void *&Buffer(void *p_contents)
{
    return *static_cast<void **>(p_contents);
}

// Bytes per code unit, not per character: a UTF-8 character may take several units of one byte.
size_t UnitSize(Encoding p_encoding)
{
    return p_encoding == kWide ? sizeof(unichar_t) : 1;
}

// The units before the terminator.
size_t UnitCount(Encoding p_encoding, const void *p_buffer)
{
    // strlen can't be used for wide text, where the zero byte inside a unit such as U+0041 would
    // end the count early. The loop stops at a unit that is zero as a whole. The buffer must not
    // be null in either branch.
    if (p_encoding == kWide)
    {
        const unichar_t *t_units = static_cast<const unichar_t *>(p_buffer);
        size_t t_count = 0;
        while (t_units[t_count] != 0)
            t_count++;
        return t_count;
    }
    return strlen(static_cast<const char *>(p_buffer));
}

bool Initialize(void *p_contents)
{
    // Gives the slot a known null, which the other callbacks accept as a value without a buffer.
    Buffer(p_contents) = nullptr;
    return true;
}

void Finalize(void *p_contents)
{
    ZVMemoryDeallocate(Buffer(p_contents));
    // Cleared after freeing so that the slot doesn't keep a dangling pointer; Import relies on
    // this when it releases the contents.
    Buffer(p_contents) = nullptr;
}

bool Defined(void *p_contents)
{
    return Buffer(p_contents) != nullptr;
}

bool Move(const ZVForeignTypeDescriptor *, void *p_from, void *p_to)
{
    // Ownership passes to p_to without copying the text, and the source is cleared so that the two
    // slots don't both own the buffer. The pointer formerly in p_to is overwritten without being
    // freed, so that slot must not own a buffer.
    Buffer(p_to) = Buffer(p_from);
    Buffer(p_from) = nullptr;
    return true;
}

template <Encoding E> bool Copy(const ZVForeignTypeDescriptor *, void *p_from, void *p_to)
{
    // Null is copied as null, since counting units would read through the pointer.
    if (Buffer(p_from) == nullptr)
    {
        Buffer(p_to) = nullptr;
        return true;
    }
    // The extra unit carries the terminator: "ab" takes 3 bytes in the single-byte encodings and 3
    // units of unichar_t in the wide one.
    size_t t_bytes = (UnitCount(E, Buffer(p_from)) + 1) * UnitSize(E);
    return ZVMemoryAllocateCopy(Buffer(p_from), t_bytes, Buffer(p_to));
}

template <Encoding E> bool Equal(const ZVForeignTypeDescriptor *, void *p_left, void *p_right, bool &r_equal)
{
    void *t_left = Buffer(p_left);
    void *t_right = Buffer(p_right);
    // Two nulls are equal, but null differs from an empty buffer, even though Import turns both
    // into the empty string.
    if (t_left == nullptr || t_right == nullptr)
    {
        r_equal = t_left == t_right;
        return true;
    }
    size_t t_count = UnitCount(E, t_left);
    // The counts are compared first, so memcmp stays within both buffers. The comparison is by
    // exact units, with no case folding or normalization.
    r_equal = t_count == UnitCount(E, t_right) && memcmp(t_left, t_right, t_count * UnitSize(E)) == 0;
    return true;
}

template <Encoding E> bool Hash(const ZVForeignTypeDescriptor *, void *p_contents, uint32_t &r_hash)
{
    void *t_buffer = Buffer(p_contents);
    // Hashes the same units that Equal compares, without the terminator, so equal buffers give
    // equal hashes. Null has no bytes to read and hashes to 0.
    r_hash = t_buffer == nullptr ? 0 : ZVHashBytes(t_buffer, UnitCount(E, t_buffer) * UnitSize(E));
    return true;
}

// Buffer to string; the releasing form frees the buffer once the string is made.
template <Encoding E> bool Import(const ZVForeignTypeDescriptor *, void *p_contents, bool p_release, ZVValueRef &r_value)
{
    void *t_buffer = Buffer(p_contents);
    ZVStringRef t_string = nullptr;
    bool t_ok;
    // A null pointer becomes the empty string, so a script gets a string either way. The constant
    // is retained because r_value is handed over as an owned reference in the other branches too.
    if (t_buffer == nullptr)
        t_ok = (t_string = static_cast<ZVStringRef>(ZVValueRetain(kZVEmptyString))) != nullptr;
    else if (E == kWide)
        t_ok = ZVStringCreateWithChars(static_cast<const unichar_t *>(t_buffer), uint32_t(UnitCount(E, t_buffer)),
                                       t_string);
    else if (E == kUTF8)
        t_ok = ZVStringCreateWithBytes(static_cast<const byte_t *>(t_buffer), uint32_t(UnitCount(E, t_buffer)),
                                       kZVStringEncodingUTF8, false, t_string);
    else
        t_ok = ZVStringCreateWithNativeChars(static_cast<const char_t *>(t_buffer), uint32_t(UnitCount(E, t_buffer)),
                                             t_string);
    if (!t_ok)
        return false;
    // Done after the string exists, so a failed conversion leaves the buffer with its owner.
    // Finalize also nulls the slot, which keeps the buffer from being freed again through it.
    if (p_release)
        Finalize(p_contents);
    r_value = t_string;
    return true;
}

// String to buffer: a string holding U+0000 has no zero-terminated form and is refused.
template <Encoding E> bool Export(const ZVForeignTypeDescriptor *, ZVValueRef p_value, bool p_release, void *p_contents)
{
    ZVStringRef t_string = static_cast<ZVStringRef>(p_value);
    uint32_t t_nul = 0;
    // Searched before conversion, because C code would take an embedded zero for the end of the
    // text: "a", U+0000, "b" would be read as "a".
    if (ZVStringFirstIndexOfChar(t_string, 0, 0, kZVStringOptionExact, t_nul))
    {
        // The specific error type exists once the module has been initialized. The string types
        // can be made earlier than that, so the generic type stands in until then.
        ZVErrorCreateAndThrow(s_null_error != nullptr ? s_null_error : kZVGenericErrorTypeInfo, nullptr);
        return false;
    }
    bool t_ok;
    if (E == kWide)
    {
        unichar_t *t_units = nullptr;
        t_ok = ZVStringConvertToWString(t_string, t_units);
        // The converted text becomes the slot's own buffer, which Finalize later frees.
        Buffer(p_contents) = t_units;
    }
    else if (E == kUTF8)
    {
        char *t_bytes = nullptr;
        t_ok = ZVStringConvertToUTF8String(t_string, t_bytes);
        Buffer(p_contents) = t_bytes;
    }
    else
    {
        char *t_bytes = nullptr;
        t_ok = ZVStringConvertToCString(t_string, t_bytes);
        Buffer(p_contents) = t_bytes;
    }
    // The string is released after a successful conversion; on failure the caller still holds its
    // reference.
    if (t_ok && p_release)
        ZVValueRelease(p_value);
    return t_ok;
}

template <Encoding E> bool Describe(const ZVForeignTypeDescriptor *p_descriptor, void *p_contents, ZVStringRef &r_string)
{
    ZVValueRef t_value = nullptr;
    // Describing reuses the import without the release flag, so the C string stays in place and
    // the description is simply its text. Null is described as the empty string.
    if (!Import<E>(p_descriptor, p_contents, false, t_value))
        return false;
    r_string = static_cast<ZVStringRef>(t_value);
    return true;
}

const ZVForeignPrimitiveType kLayout[] = {kZVForeignPrimitiveTypePointer};

// Builds the type for one encoding around the shared callbacks and those instantiated for E.
// r_type is the slot in s_types, and a filled slot returns at once, so repeated calls give the
// same type.
template <Encoding E> bool Make(const char *p_name, ZVTypeInfoRef &r_type)
{
    if (r_type != nullptr)
        return true;
    ZVForeignTypeDescriptor t_descriptor = {};
    // A value is a single pointer whatever the encoding, which is why the size and the one-entry
    // layout are the same for the three types.
    t_descriptor.size = sizeof(void *);
    t_descriptor.base_type = kZVNullTypeInfo;
    // Names the string type as the script-side counterpart that Import produces and Export takes.
    t_descriptor.bridge_type = kZVStringTypeInfo;
    t_descriptor.layout = kLayout;
    t_descriptor.layout_count = 1;
    t_descriptor.initialize = Initialize;
    t_descriptor.finalize = Finalize;
    t_descriptor.defined = Defined;
    t_descriptor.move = Move;
    t_descriptor.copy = Copy<E>;
    t_descriptor.equal = Equal<E>;
    t_descriptor.hash = Hash<E>;
    t_descriptor.import_value = Import<E>;
    t_descriptor.export_value = Export<E>;
    t_descriptor.describe = Describe<E>;
    t_descriptor.promoted_type = kZVNullTypeInfo;
    return ZVNamedForeignTypeInfoCreate(ZVNAME(p_name), &t_descriptor, r_type);
}

} // namespace

bool ZVForeignModuleInitialize()
{
    // Each step is skipped when its type is already there, so calling this again is harmless. The
    // chain stops at the first failure and returns false, leaving what was made so far in the
    // static variables for ZVForeignModuleFinalize.
    return (s_null_error != nullptr ||
            ZVNamedErrorTypeInfoCreate(ZVNAME("com.quorvane.foreign.NullInZStringError"), ZVNAME("foreign"),
                                       ZVSTR("cannot export char U+0000 in nul-terminated string buffer"),
                                       s_null_error)) &&
           ZVNativeCStringTypeInfo() != nullptr && ZVWStringTypeInfo() != nullptr && ZVUTF8StringTypeInfo() != nullptr;
}

void ZVForeignModuleFinalize()
{
    // Iterates by reference so that the static slots themselves are set to null; with a copy, Make
    // would later find the old pointer and return a released type.
    for (ZVTypeInfoRef &t_type : s_types)
        ZVStandardReleaseNamedType(t_type);
    ZVStandardReleaseNamedType(s_null_error);
}

// Made on first use, so that a module binding the types before the foreign module starts finds them.
ZVTypeInfoRef ZVNativeCStringTypeInfo()
{
    // Returns the pointer held in s_types without retaining it, or null if the type couldn't be
    // made. A failed attempt returns false from Make, so callers must allow for null.
    return Make<kNative>("com.quorvane.foreign.NativeCString", s_types[kNative]) ? s_types[kNative] : nullptr;
}

ZVTypeInfoRef ZVWStringTypeInfo()
{
    return Make<kWide>("com.quorvane.foreign.WString", s_types[kWide]) ? s_types[kWide] : nullptr;
}

ZVTypeInfoRef ZVUTF8StringTypeInfo()
{
    return Make<kUTF8>("com.quorvane.foreign.UTF8String", s_types[kUTF8]) ? s_types[kUTF8] : nullptr;
}
