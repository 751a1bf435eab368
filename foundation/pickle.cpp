// The pickle: reading, writing and releasing records by their descriptors.
//
// The reader takes module files from outside, so it trusts nothing it reads: every count is checked against
// what the stream can still deliver before anything is allocated for it, blocks grow only as their elements
// arrive, nesting is bounded, and whatever was built before a failure is released again.
#include "foundation/pickle.h"

#include <cstring>

#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/stream_private.h"
#include "foundation/string.h"
#include "foundation/typeinfo.h"

// Moves records to and from a stream by walking a descriptor's rows in order, and releases what
// those records own by the same walk. ReadRecord, WriteRecord and ZVPickleRelease dispatch on each
// row's kind; array, value and type info rows recurse. Rows put no name or kind in the stream, so
// reader and writer need descriptors that agree row by row, while values and type infos open with
// a tag byte. A read fills the caller's record in place and on failure runs the release over all
// of it, so its owning fields must be null beforehand. Fields are found by byte offset alone.
template <typename T> static T &Field(void *p_record, uint32_t p_offset)
{
    return *reinterpret_cast<T *>(static_cast<uint8_t *>(p_record) + p_offset);
}

// Read-only counterpart for the writers. The offset must be that of a T inside the record; neither
// type nor range is checked.
template <typename T> static const T &Field(const void *p_record, uint32_t p_offset)
{
    return *reinterpret_cast<const T *>(static_cast<const uint8_t *>(p_record) + p_offset);
}

// Relies on the array kinds standing in one unbroken stretch of the enumeration. A new array kind
// must lie inside it, or ReadRow, WriteRow and ZVPickleRelease would pass over its rows; it also
// needs its own case in the element switches, whose default when reading and writing is the
// variant array.
static bool IsArrayKind(ZVPickleFieldKind p_kind)
{
    return p_kind >= kZVPickleFieldKindBytes && p_kind <= kZVPickleFieldKindVariantArray;
}

// Searches a table closed by kZVPickleVariantTagEnd; the first entry with the tag wins. Gives null
// for a missing table or an unlisted tag. The entry found may itself have a null descriptor, which
// is why callers test both.
static const ZVPickleVariant *FindVariant(const ZVPickleVariantDescriptor *p_variants, uint32_t p_tag)
{
    if (p_variants == nullptr || p_variants->variants == nullptr)
        return nullptr;
    // Entries with tags at or above kZVPickleVariantTagLimit are passed over, so a stream tag
    // equal to one of them counts as unknown.
    for (const ZVPickleVariant *t_variant = p_variants->variants; t_variant->tag != kZVPickleVariantTagEnd;
         t_variant++)
        if (t_variant->tag < kZVPickleVariantTagLimit && t_variant->tag == p_tag)
            return t_variant;
    return nullptr;
}

// ---- Reading

static bool Refuse(const char *p_reason)
{
    // Callers return this result as their own failure, so it has to be false.
    return ZVErrorThrowGeneric(ZVSTR(p_reason));
}

// A stream that failed without saying why ran out of data.
static bool Truncated()
{
    // An error already pending is more exact than the general text below and is kept; both ways
    // out give false.
    if (ZVErrorIsPending())
        return false;
    return Refuse("pickle data ends early");
}

// Truncated runs only when the stream read fails and gives false, so the result is that of the
// read, and a failure leaves an error pending.
static bool ReadByte(ZVStreamRef p_stream, uint8_t &r_byte)
{
    return ZVStreamReadUInt8(p_stream, r_byte) || Truncated();
}

// Reads a number in groups of seven bits, lowest first; a set top bit says that another byte
// follows. The bytes AC 02 give 44 from the first and 2 shifted by 7, which is 256, from the
// second: 300. A padded form such as 80 00 for zero is accepted too. r_value is written only on
// success.
bool ZVPickleReadVarint(ZVStreamRef p_stream, uint32_t &r_value)
{
    uint32_t t_value = 0;
    // Needs no loop condition: a clear top bit ends the number, and a fifth byte with its top bit
    // set is refused, so the shift never goes past 28.
    for (uint32_t t_shift = 0;; t_shift += 7)
    {
        uint8_t t_byte;
        if (!ReadByte(p_stream, t_byte))
            return false;
        // The fifth group holds the top four bits and must end the number.
        if (t_shift == 28 && (t_byte & 0xF0) != 0)
            return Refuse("pickle varint does not fit 32 bits");
        // The cast comes before the shift so that the top group moves up as unsigned. The largest
        // number, 4294967295, arrives as FF FF FF FF 0F.
        t_value |= uint32_t(t_byte & 0x7F) << t_shift;
        if ((t_byte & 0x80) == 0)
            break;
    }
    r_value = t_value;
    return true;
}

// A count of elements each taking at least the given number of stream bytes.
static bool ReadCount(ZVStreamRef p_stream, uint32_t p_least_element_bytes, uint32_t &r_count)
{
    uint32_t t_count;
    if (!ZVPickleReadVarint(p_stream, t_count))
        return false;
    // The product is taken in 64 bits: 3000000000 elements of 2 bytes would wrap to 1705032704 in
    // 32. A stream not known to be shorter passes, so a count that gets through is plausible but
    // not proven, and callers still grow their blocks step by step.
    if (ZVStreamIsKnownShorterThan(p_stream, uint64_t(t_count) * p_least_element_bytes))
        return Refuse("pickle count exceeds the data left");
    r_count = t_count;
    return true;
}

// The block belongs to the caller, who must free it or hand it on.
static bool ReadBytes(ZVStreamRef p_stream, uint32_t p_count, uint8_t *&r_bytes)
{
    return ZVStreamReadNewBlock(p_stream, p_count, r_bytes) || Truncated();
}

static bool ReadStringForm(ZVStreamRef p_stream, ZVStringRef &r_string)
{
    uint32_t t_count;
    if (!ReadCount(p_stream, 1, t_count))
        return false;
    // The shared empty string is retained because the caller releases this result like any other.
    if (t_count == 0)
    {
        r_string = ZVValueRetain(kZVEmptyString);
        return true;
    }
    uint8_t *t_bytes;
    if (!ReadBytes(p_stream, t_count, t_bytes))
        return false;
    // The string takes the block over only when it is created; on failure the block is still ours
    // to free.
    if (!ZVStringCreateWithBytesAndRelease(t_bytes, t_count, kZVStringEncodingUTF8, false, r_string))
    {
        ZVMemoryDeallocate(t_bytes);
        return false;
    }
    return true;
}

// A name has the same stream form as a string. The string is consumed only on success, hence the
// release on the failing branch alone.
static bool ReadNameForm(ZVStreamRef p_stream, ZVNameRef &r_name)
{
    ZVStringRef t_string;
    if (!ReadStringForm(p_stream, t_string))
        return false;
    if (!ZVNameCreateAndRelease(t_string, r_name))
    {
        ZVValueRelease(t_string);
        return false;
    }
    return true;
}

// Declared ahead because compound types recurse through the two functions below. The tag is passed
// in rather than read, since ReadValueBody has already taken it from the stream when it meets a
// type tag.
static bool ReadTypeInfoBody(ZVStreamRef p_stream, uint8_t p_tag, uint32_t p_depth, ZVTypeInfoRef &r_type);

// A type info that must be there: the record and error tags, which read as nothing, are refused.
static bool ReadRequiredTypeInfo(ZVStreamRef p_stream, uint32_t p_depth, ZVTypeInfoRef &r_type)
{
    uint8_t t_tag;
    if (!ReadByte(p_stream, t_tag))
        return false;
    ZVTypeInfoRef t_type;
    if (!ReadTypeInfoBody(p_stream, t_tag, p_depth, t_type))
        return false;
    if (t_type == nullptr)
        return Refuse("pickle type info stands where a type is needed");
    // Set only here, so a failed read leaves the caller's slot as it was. ReadHandlerTypeInfo
    // counts on that when it releases its whole array.
    r_type = t_type;
    return true;
}

// The form is a parameter count, a mode byte and a type for each parameter, then the return type.
// The array and the references gathered in it are released on success as well as on failure.
static bool ReadHandlerTypeInfo(ZVStreamRef p_stream, uint32_t p_depth, ZVTypeInfoRef &r_type)
{
    uint32_t t_count;
    // A parameter takes at least its mode byte and a tag byte.
    if (!ReadCount(p_stream, 2, t_count))
        return false;
    // The array grows as the parameters arrive, so that a count that lies cannot claim a large block.
    ZVHandlerTypeFieldInfo *t_parameters = nullptr;
    // The number of elements the block has room for, as against t_count, the number announced. The
    // final release loop runs over the room.
    uint32_t t_room = 0;
    if (!ZVMemoryNewArray(t_count < 16 ? t_count : 16, t_parameters, t_room))
        return false;
    // From here on failures are noted rather than returned, so that they all pass through the
    // releases at the end.
    bool t_success = true;
    for (uint32_t i = 0; t_success && i < t_count; i++)
    {
        // Comparing by subtraction keeps the doubling from overflowing, and the last step stops at
        // the count itself: for 40 parameters the room goes 16, 32, 40.
        if (i == t_room && !ZVMemoryResizeArray(t_room <= t_count - t_room ? t_room * 2 : t_count, t_parameters, t_room))
        {
            t_success = false;
            break;
        }
        // Stays a plain byte until it has been checked against the last known mode; only then is
        // it cast to the enumeration.
        uint8_t t_mode;
        t_success = ReadByte(p_stream, t_mode);
        if (t_success && t_mode > kZVHandlerTypeFieldModeVariadic)
            t_success = Refuse("unknown pickle parameter mode");
        if (t_success)
        {
            t_parameters[i].mode = ZVHandlerTypeFieldMode(t_mode);
            t_success = ReadRequiredTypeInfo(p_stream, p_depth, t_parameters[i].type);
        }
    }
    // Null until read, so that the release at the end can run whether or not the return type was
    // reached.
    ZVTypeInfoRef t_return = nullptr;
    if (t_success)
        t_success = ReadRequiredTypeInfo(p_stream, p_depth, t_return);
    if (t_success)
        t_success = ZVHandlerTypeInfoCreate(t_parameters, int32_t(t_count), t_return, r_type);
    // Types that were not read are still null.
    for (uint32_t i = 0; i < t_room; i++)
        ZVValueRelease(t_parameters[i].type);
    ZVMemoryDeleteArray(t_parameters);
    ZVValueRelease(t_return);
    return t_success;
}

// Reads what follows a type tag. Success with a null r_type is a regular outcome for the record
// and error tags, so each caller has to allow for it or go through ReadRequiredTypeInfo.
static bool ReadTypeInfoBody(ZVStreamRef p_stream, uint8_t p_tag, uint32_t p_depth, ZVTypeInfoRef &r_type)
{
    // Accepts depths 0 to kZVPickleMaxDepth - 1. The limit bounds the recursion, and so the stack,
    // which the count checks cannot do: a chain of optional tags costs only one byte a level.
    if (p_depth >= kZVPickleMaxDepth)
        return Refuse("pickle data nested too deeply");
    p_depth++;

    // Compound cases return from inside the switch; only the shared constants fall out of it, to
    // be retained once at the bottom.
    ZVTypeInfoRef t_builtin = nullptr;
    switch (p_tag)
    {
    // The name comes first and is held while the target is read, so a failure there must release
    // it. After the create call both are released whatever its result.
    case kZVPickleTypeTagAlias: {
        ZVNameRef t_name;
        if (!ReadNameForm(p_stream, t_name))
            return false;
        ZVTypeInfoRef t_target;
        if (!ReadRequiredTypeInfo(p_stream, p_depth, t_target))
        {
            ZVValueRelease(t_name);
            return false;
        }
        bool t_success = ZVAliasTypeInfoCreate(t_name, t_target, r_type);
        ZVValueRelease(t_name);
        ZVValueRelease(t_target);
        return t_success;
    }
    // Only the name is in the stream; there is no body to recurse into.
    case kZVPickleTypeTagNamed: {
        ZVNameRef t_name;
        if (!ReadNameForm(p_stream, t_name))
            return false;
        bool t_success = ZVNamedTypeInfoCreate(t_name, r_type);
        ZVValueRelease(t_name);
        return t_success;
    }
    // The base must be an actual type: an optional around a record or error tag is refused by
    // ReadRequiredTypeInfo.
    case kZVPickleTypeTagOptional: {
        ZVTypeInfoRef t_base;
        if (!ReadRequiredTypeInfo(p_stream, p_depth, t_base))
            return false;
        bool t_success = ZVOptionalTypeInfoCreate(t_base, r_type);
        ZVValueRelease(t_base);
        return t_success;
    }
    case kZVPickleTypeTagAny:
        t_builtin = kZVAnyTypeInfo;
        break;
    case kZVPickleTypeTagNull:
        t_builtin = kZVNullTypeInfo;
        break;
    case kZVPickleTypeTagBoolean:
        t_builtin = kZVBooleanTypeInfo;
        break;
    case kZVPickleTypeTagNumber:
        t_builtin = kZVNumberTypeInfo;
        break;
    case kZVPickleTypeTagName:
        t_builtin = kZVNameTypeInfo;
        break;
    case kZVPickleTypeTagString:
        t_builtin = kZVStringTypeInfo;
        break;
    case kZVPickleTypeTagData:
        t_builtin = kZVDataTypeInfo;
        break;
    case kZVPickleTypeTagArray:
        t_builtin = kZVArrayTypeInfo;
        break;
    case kZVPickleTypeTagProperList:
        t_builtin = kZVProperListTypeInfo;
        break;
    case kZVPickleTypeTagRecord:
    case kZVPickleTypeTagError:
        // Record and error types are described by the module itself; the tag only holds their place.
        r_type = nullptr;
        return true;
    case kZVPickleTypeTagHandler:
        return ReadHandlerTypeInfo(p_stream, p_depth, r_type);
    default:
        return Refuse("unknown pickle type tag");
    }
    // The constants are shared, so a reference is added for the caller, who releases this result
    // as if it were newly made.
    r_type = ZVValueRetain(t_builtin);
    return true;
}

// Declared ahead because arrays and lists hold values, which may be arrays and lists again.
static bool ReadValueBody(ZVStreamRef p_stream, uint32_t p_depth, ZVValueRef &r_value);

// The form is an entry count, then a key and a tagged value for each entry. p_depth is already the
// depth of the elements, since ReadValueBody raised it before the call.
static bool ReadArrayValue(ZVStreamRef p_stream, uint32_t p_depth, ZVValueRef &r_value)
{
    uint32_t t_count;
    // An entry takes at least a key count and a tag byte.
    if (!ReadCount(p_stream, 2, t_count))
        return false;
    ZVArrayRef t_array;
    if (!ZVArrayCreateMutable(t_array))
        return false;
    // The array starts empty and grows by storing, so the announced count claims no memory by
    // itself.
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVNameRef t_key;
        if (!ReadNameForm(p_stream, t_key))
        {
            ZVValueRelease(t_array);
            return false;
        }
        ZVValueRef t_element;
        // t_element has no value after a failed read, so t_success must be tested before the
        // pointer is looked at.
        bool t_success = ReadValueBody(p_stream, p_depth, t_element);
        // A type info read as nothing has no value to store.
        if (t_success && t_element != nullptr)
        {
            t_success = ZVArrayStoreValue(t_array, true, t_key, t_element);
            ZVValueRelease(t_element);
        }
        ZVValueRelease(t_key);
        if (!t_success)
        {
            ZVValueRelease(t_array);
            return false;
        }
    }
    r_value = t_array;
    return true;
}

// Elements have no keys, so the least each takes is one tag byte. An element that is a record or
// error type tag reads as null and is dropped, which leaves the list shorter than its count and
// moves later elements up.
static bool ReadProperListValue(ZVStreamRef p_stream, uint32_t p_depth, ZVValueRef &r_value)
{
    uint32_t t_count;
    if (!ReadCount(p_stream, 1, t_count))
        return false;
    ZVProperListRef t_list;
    if (!ZVProperListCreateMutable(t_list))
        return false;
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVValueRef t_element;
        bool t_success = ReadValueBody(p_stream, p_depth, t_element);
        if (t_success && t_element != nullptr)
        {
            t_success = ZVProperListPushElementOntoBack(t_list, t_element);
            ZVValueRelease(t_element);
        }
        if (!t_success)
        {
            ZVValueRelease(t_list);
            return false;
        }
    }
    r_value = t_list;
    return true;
}

// Picks a creator by p_real and ignores the argument meant for the other. The local is needed
// because the creators take a reference to a ZVNumberRef, which cannot bind to a ZVValueRef.
static bool MakeNumber(bool p_real, int32_t p_integer, double p_real_value, ZVValueRef &r_value)
{
    ZVNumberRef t_number;
    if (!(p_real ? ZVNumberCreateWithReal(p_real_value, t_number) : ZVNumberCreateWithInteger(p_integer, t_number)))
        return false;
    r_value = t_number;
    return true;
}

// Reads a tag byte and whatever that tag calls for. Shared constants are collected in t_constant
// and retained at the end, while the other cases return their own result from inside the switch.
static bool ReadValueBody(ZVStreamRef p_stream, uint32_t p_depth, ZVValueRef &r_value)
{
    if (p_depth >= kZVPickleMaxDepth)
        return Refuse("pickle data nested too deeply");
    p_depth++;

    uint8_t t_tag;
    if (!ReadByte(p_stream, t_tag))
        return false;
    ZVValueRef t_constant = nullptr;
    switch (t_tag)
    {
    case kZVPickleValueTagNull:
        t_constant = kZVNull;
        break;
    case kZVPickleValueTagTrue:
        t_constant = kZVTrue;
        break;
    case kZVPickleValueTagFalse:
        t_constant = kZVFalse;
        break;
    // The real tags for 0, 1 and -1 give the integer constants, so a real 1.0 written by
    // WriteNumber comes back as an integer. The two are equal with the same hash, but
    // ZVNumberIsReal tells them apart.
    case kZVPickleValueTagIntegerZero:
    case kZVPickleValueTagRealZero:
        t_constant = kZVZero;
        break;
    case kZVPickleValueTagIntegerOne:
    case kZVPickleValueTagRealOne:
        t_constant = kZVOne;
        break;
    case kZVPickleValueTagIntegerMinusOne:
    case kZVPickleValueTagRealMinusOne:
        t_constant = kZVMinusOne;
        break;
    case kZVPickleValueTagIntegerPositive:
    case kZVPickleValueTagIntegerNegative: {
        uint32_t t_magnitude;
        if (!ZVPickleReadVarint(p_stream, t_magnitude))
            return false;
        // Two's complement throughout, so that the magnitude 2147483648 negates to the least integer.
        uint32_t t_bits = t_tag == kZVPickleValueTagIntegerNegative ? 0u - t_magnitude : t_magnitude;
        // With the negative tag and magnitude 5, t_bits is 4294967291, which as a signed 32-bit
        // number is -5.
        return MakeNumber(false, int32_t(t_bits), 0, r_value);
    }
    case kZVPickleValueTagReal: {
        double t_real;
        if (!ZVStreamReadDouble(p_stream, t_real))
            return Truncated();
        return MakeNumber(true, 0, t_real, r_value);
    }
    case kZVPickleValueTagName: {
        ZVNameRef t_name;
        if (!ReadNameForm(p_stream, t_name))
            return false;
        r_value = t_name;
        return true;
    }
    case kZVPickleValueTagString: {
        ZVStringRef t_string;
        if (!ReadStringForm(p_stream, t_string))
            return false;
        r_value = t_string;
        return true;
    }
    // Laid out like a string but with no encoding. A zero count is not a special case here and
    // still goes through ReadBytes. As with strings, the block is ours to free if the data value
    // cannot be created.
    case kZVPickleValueTagData: {
        uint32_t t_count;
        if (!ReadCount(p_stream, 1, t_count))
            return false;
        uint8_t *t_bytes;
        if (!ReadBytes(p_stream, t_count, t_bytes))
            return false;
        ZVDataRef t_data;
        if (!ZVDataCreateWithBytesAndRelease(t_bytes, t_count, t_data))
        {
            ZVMemoryDeallocate(t_bytes);
            return false;
        }
        r_value = t_data;
        return true;
    }
    case kZVPickleValueTagArray:
        return ReadArrayValue(p_stream, p_depth, r_value);
    case kZVPickleValueTagProperList:
        return ReadProperListValue(p_stream, p_depth, r_value);
    default:
        // Value and type tags share one byte, so their numbers must not overlap. A tag up to
        // kZVPickleValueTagLast with no case above is tried as a type tag, and ReadTypeInfoBody
        // refuses those it does not know.
        if (t_tag > kZVPickleValueTagLast)
            return Refuse("unknown pickle value tag");
        ZVTypeInfoRef t_type;
        if (!ReadTypeInfoBody(p_stream, t_tag, p_depth, t_type))
            return false;
        r_value = t_type;
        return true;
    }
    r_value = ZVValueRetain(t_constant);
    return true;
}

// The caller owns the reference. Success with a null r_value means that a bare record or error
// type tag was read.
bool ZVPickleReadValue(ZVStreamRef p_stream, ZVValueRef &r_value)
{
    return ReadValueBody(p_stream, 0, r_value);
}

// Reads the tag itself because ReadTypeInfoBody expects it to be taken already. Here too, success
// may come with null.
bool ZVPickleReadTypeInfo(ZVStreamRef p_stream, ZVTypeInfoRef &r_type)
{
    uint8_t t_tag;
    return ReadByte(p_stream, t_tag) && ReadTypeInfoBody(p_stream, t_tag, 0, r_type);
}

// Declared ahead because record and variant arrays lead back to it. The record must be zeroed on
// entry, as a failure releases all its owning fields, including those not reached.
static bool ReadRecord(ZVStreamRef p_stream, const ZVPickleDescriptor *p_descriptor, void *x_record,
                       uint32_t p_depth);

// Whether a record of the descriptor takes any stream bytes: every row of a storing kind takes at least one.
static bool RecordTakesBytes(const ZVPickleDescriptor *p_descriptor)
{
    for (const ZVPickleField *t_row = p_descriptor->fields; t_row->kind != kZVPickleFieldKindNone; t_row++)
        if (t_row->kind <= kZVPickleFieldKindLast)
            return true;
    return false;
}

// The default covers the reference arrays and the variant array, whose elements are single
// pointers. Variant records differ in size and so live in blocks of their own.
static size_t ElementSize(const ZVPickleField &p_row)
{
    switch (p_row.kind)
    {
    case kZVPickleFieldKindBytes:
        return 1;
    case kZVPickleFieldKindUInt32Array:
        return sizeof(uint32_t);
    case kZVPickleFieldKindRecordArray:
        return p_row.auxiliary.record->record_size;
    default:
        return sizeof(void *);
    }
}

// Reads the tag, looks up its descriptor and fills a separate block of that record's size.
// r_element is set only on full success, so a failed element stays null in its array and
// ReleaseArrayField passes over it.
static bool ReadVariantElement(ZVStreamRef p_stream, const ZVPickleVariantDescriptor *p_variants, uint32_t p_depth,
                               void *&r_element)
{
    uint32_t t_tag;
    if (!ZVPickleReadVarint(p_stream, t_tag))
        return false;
    const ZVPickleVariant *t_variant = FindVariant(p_variants, t_tag);
    if (t_variant == nullptr || t_variant->descriptor == nullptr)
        return Refuse("unknown pickle variant tag");
    void *t_element;
    if (!ZVMemoryNew(t_variant->descriptor->record_size, t_element))
        return false;
    // A failed read has released the element's contents already.
    if (!ReadRecord(p_stream, t_variant->descriptor, t_element, p_depth))
    {
        ZVMemoryDelete(t_element);
        return false;
    }
    // The tag is stored here rather than by a row, so that ReleaseVariantElement and
    // WriteArrayField can find the descriptor again from the element alone.
    Field<uint32_t>(t_element, p_variants->tag_offset) = t_tag;
    r_element = t_element;
    return true;
}

// The array kinds. The count field always equals the number of elements the block has room for and the
// elements not read yet are zero, so a release at any point frees exactly what was made.
static bool ReadArrayField(ZVStreamRef p_stream, const ZVPickleField &p_row, void *x_record, uint32_t p_depth)
{
    // Both are references into the record, not copies: a new or resized block and its count show
    // there at once, where ZVPickleRelease looks for them if a later element fails.
    void *&t_block = Field<void *>(x_record, p_row.field_offset);
    uint32_t &t_count_field = Field<uint32_t>(x_record, p_row.count_offset);

    bool t_takes_bytes = p_row.kind != kZVPickleFieldKindRecordArray || RecordTakesBytes(p_row.auxiliary.record);
    uint32_t t_count;
    if (!ReadCount(p_stream, t_takes_bytes ? 1 : 0, t_count))
        return false;
    size_t t_element_size = ElementSize(p_row);
    // Worked out in 64 bits. With 8-byte elements a count of 536870911 passes, and 536870912,
    // exactly 4294967296 bytes, is refused.
    if (uint64_t(t_count) * t_element_size > UINT32_MAX)
        return Refuse("pickle array larger than 4 GiB");

    // Bytes arrive in a single read instead of the loop below, and the record is touched only once
    // that has succeeded.
    if (p_row.kind == kZVPickleFieldKindBytes)
    {
        uint8_t *t_bytes;
        if (!ReadBytes(p_stream, t_count, t_bytes))
            return false;
        t_block = t_bytes;
        t_count_field = t_count;
        return true;
    }

    // Records that take no bytes are all zero when read: the whole block at once, with nothing to loop over.
    if (!t_takes_bytes)
        return ZVMemoryNewArray(t_count, t_element_size, t_block, t_count_field);

    // Room for a first step of elements; the block doubles as they arrive, so a count that lies costs at
    // most twice what the data really holds.
    constexpr size_t kFirstStepBytes = 65536;
    // With 8-byte elements the first step is 65536 / 8 = 8192. A count of 20000 then goes 8192,
    // 16384, 20000, while a count of 100 gets its full room at once.
    uint32_t t_room = t_count;
    if (t_element_size != 0 && t_room > kFirstStepBytes / t_element_size)
        t_room = uint32_t(kFirstStepBytes / t_element_size);
    // An element larger than the first step gives a quotient of 0. One element must still fit,
    // since doubling a room of zero would never grow it.
    if (t_room == 0 && t_count != 0)
        t_room = 1;
    uint32_t t_have;
    if (!ZVMemoryNewArray(t_room, t_element_size, t_block, t_have))
        return false;
    t_count_field = t_have;

    for (uint32_t i = 0; i < t_count; i++)
    {
        if (i == t_count_field)
        {
            // Doubling is chosen only while it stays within t_count, so when the loop is done the
            // count field is exactly t_count.
            uint32_t t_grown = t_count_field <= t_count - t_count_field ? t_count_field * 2 : t_count;
            if (!ZVMemoryResizeArray(t_grown, t_element_size, t_block, t_count_field))
                return false;
        }
        bool t_success;
        // Elements are read straight into their slots. t_block is looked up afresh for each, as a
        // resize may have moved the block.
        switch (p_row.kind)
        {
        case kZVPickleFieldKindUInt32Array:
            t_success = ZVPickleReadVarint(p_stream, static_cast<uint32_t *>(t_block)[i]);
            break;
        case kZVPickleFieldKindValueRefArray:
            t_success = ReadValueBody(p_stream, p_depth, static_cast<ZVValueRef *>(t_block)[i]);
            break;
        case kZVPickleFieldKindNameRefArray:
            t_success = ReadNameForm(p_stream, static_cast<ZVNameRef *>(t_block)[i]);
            break;
        // A record or error tag leaves null in its slot and the element still counts, whereas
        // array and list values drop such elements.
        case kZVPickleFieldKindTypeInfoRefArray: {
            uint8_t t_tag;
            t_success = ReadByte(p_stream, t_tag) &&
                        ReadTypeInfoBody(p_stream, t_tag, p_depth, static_cast<ZVTypeInfoRef *>(t_block)[i]);
            break;
        }
        case kZVPickleFieldKindRecordArray:
            t_success = ReadRecord(p_stream, p_row.auxiliary.record,
                                   static_cast<uint8_t *>(t_block) + size_t(i) * t_element_size, p_depth);
            break;
        default:
            t_success = ReadVariantElement(p_stream, p_row.auxiliary.variant, p_depth,
                                           static_cast<void **>(t_block)[i]);
            break;
        }
        // Nothing is cleaned up here: ReadRecord releases the whole record, this block included.
        if (!t_success)
            return false;
    }
    return true;
}

// Fills the field directly without releasing what it held. A kind that is neither listed nor an
// array kind reads nothing and succeeds.
static bool ReadRow(ZVStreamRef p_stream, const ZVPickleField &p_row, void *x_record, uint32_t p_depth)
{
    switch (p_row.kind)
    {
    case kZVPickleFieldKindByte:
        return ReadByte(p_stream, Field<uint8_t>(x_record, p_row.field_offset));
    // An enum field must be 32 bits wide, as the varint is stored through a uint32_t reference.
    case kZVPickleFieldKindUInt32:
    case kZVPickleFieldKindEnum:
        return ZVPickleReadVarint(p_stream, Field<uint32_t>(x_record, p_row.field_offset));
    case kZVPickleFieldKindValueRef:
        return ReadValueBody(p_stream, p_depth, Field<ZVValueRef>(x_record, p_row.field_offset));
    case kZVPickleFieldKindStringRef:
        return ReadStringForm(p_stream, Field<ZVStringRef>(x_record, p_row.field_offset));
    case kZVPickleFieldKindNameRef:
        return ReadNameForm(p_stream, Field<ZVNameRef>(x_record, p_row.field_offset));
    case kZVPickleFieldKindTypeInfoRef: {
        uint8_t t_tag;
        return ReadByte(p_stream, t_tag) &&
               ReadTypeInfoBody(p_stream, t_tag, p_depth, Field<ZVTypeInfoRef>(x_record, p_row.field_offset));
    }
    default:
        if (IsArrayKind(p_row.kind))
            return ReadArrayField(p_stream, p_row, x_record, p_depth);
        return true;
    }
}

// Row order is stream order. When a nested record fails it releases itself, and each enclosing
// record then releases it again; this does no harm because ZVPickleRelease leaves null pointers
// and zero counts behind.
static bool ReadRecord(ZVStreamRef p_stream, const ZVPickleDescriptor *p_descriptor, void *x_record,
                       uint32_t p_depth)
{
    if (p_depth >= kZVPickleMaxDepth)
        return Refuse("pickle data nested too deeply");
    // Rows run one level deeper than their record, so nested records, values and types all draw on
    // the same depth limit.
    for (const ZVPickleField *t_row = p_descriptor->fields; t_row->kind != kZVPickleFieldKindNone; t_row++)
        if (!ReadRow(p_stream, *t_row, x_record, p_depth + 1))
        {
            ZVPickleRelease(p_descriptor, x_record);
            return false;
        }
    return true;
}

// Reads the outermost record. After a row fails, the owning fields are null again, but plain byte,
// integer and enum fields may keep what was read.
bool ZVPickleRead(ZVStreamRef p_stream, const ZVPickleDescriptor *p_descriptor, void *x_record)
{
    if (ReadRecord(p_stream, p_descriptor, x_record, 0))
        return true;
    // Every way of failing says why.
    if (!ZVErrorIsPending())
        Refuse("pickle data could not be read");
    return false;
}

// ---- Releasing

static void ReleaseVariantElement(const ZVPickleVariantDescriptor *p_variants, void *p_element)
{
    // The tag is taken from the element itself. ReadVariantElement stores it before handing the
    // element over, so what it puts in an array can be looked up here.
    const ZVPickleVariant *t_variant = FindVariant(p_variants, Field<uint32_t>(p_element, p_variants->tag_offset));
    if (t_variant != nullptr && t_variant->descriptor != nullptr)
        ZVPickleRelease(t_variant->descriptor, p_element);
    ZVMemoryDelete(p_element);
}

static void ReleaseArrayField(const ZVPickleField &p_row, void *x_record)
{
    void *&t_block = Field<void *>(x_record, p_row.field_offset);
    uint32_t &t_count = Field<uint32_t>(x_record, p_row.count_offset);
    // Bytes and integers own nothing.
    bool t_owns_elements = p_row.kind != kZVPickleFieldKindBytes && p_row.kind != kZVPickleFieldKindUInt32Array;
    if (t_block != nullptr && t_owns_elements)
        for (uint32_t i = 0; i < t_count; i++)
            switch (p_row.kind)
            {
            // All three hold references to values, so one release serves them; slots that were not
            // read yet are null.
            case kZVPickleFieldKindValueRefArray:
            case kZVPickleFieldKindNameRefArray:
            case kZVPickleFieldKindTypeInfoRefArray:
                ZVValueRelease(static_cast<ZVValueRef *>(t_block)[i]);
                break;
            case kZVPickleFieldKindRecordArray:
                ZVPickleRelease(p_row.auxiliary.record,
                                static_cast<uint8_t *>(t_block) + size_t(i) * p_row.auxiliary.record->record_size);
                break;
            case kZVPickleFieldKindVariantArray:
                // An array whose reading broke off still has null slots, and the tag cannot be
                // read through those.
                if (static_cast<void **>(t_block)[i] != nullptr)
                    ReleaseVariantElement(p_row.auxiliary.variant, static_cast<void **>(t_block)[i]);
                break;
            default:
                break;
            }
    ZVMemoryDeallocate(t_block);
    // Clearing block and count makes a second release of the same record do nothing, which
    // ReadRecord depends on when nested records fail.
    t_block = nullptr;
    t_count = 0;
}

// Releases what the record owns but not the record's own memory, which stays with the caller.
// Plain integers, bytes and enums are left as they are.
void ZVPickleRelease(const ZVPickleDescriptor *p_descriptor, void *x_record)
{
    for (const ZVPickleField *t_row = p_descriptor->fields; t_row->kind != kZVPickleFieldKindNone; t_row++)
        switch (t_row->kind)
        {
        case kZVPickleFieldKindValueRef:
        case kZVPickleFieldKindStringRef:
        case kZVPickleFieldKindNameRef:
        case kZVPickleFieldKindTypeInfoRef: {
            // The four reference kinds are handled alike as ZVValueRef, and the field is set to
            // null so that a second pass finds nothing to release.
            ZVValueRef &t_field = Field<ZVValueRef>(x_record, t_row->field_offset);
            ZVValueRelease(t_field);
            t_field = nullptr;
            break;
        }
        default:
            if (IsArrayKind(t_row->kind))
                ReleaseArrayField(*t_row, x_record);
            break;
        }
}

// ---- Writing

bool ZVPickleWriteVarint(ZVStreamRef p_stream, uint32_t p_value)
{
    // Five groups of seven bits hold 35, enough for 32-bit values; 4294967295 uses all five.
    uint8_t t_bytes[5];
    size_t t_length = 0;
    // The test comes last so that zero still gets its one byte. For 300 the first group is 44,
    // marked as AC because the shift leaves 2, and the second is 02.
    do
    {
        uint8_t t_group = p_value & 0x7F;
        p_value >>= 7;
        t_bytes[t_length++] = p_value != 0 ? uint8_t(t_group | 0x80) : t_group;
    } while (p_value != 0);
    return ZVStreamWrite(p_stream, t_bytes, t_length);
}

static bool WriteTag(ZVStreamRef p_stream, uint8_t p_tag)
{
    return ZVStreamWriteUInt8(p_stream, p_tag);
}

// Writes the form that ReadCount and ReadBytes take back: the count, then the bytes.
static bool WriteBytesForm(ZVStreamRef p_stream, const void *p_bytes, uint32_t p_count)
{
    return ZVPickleWriteVarint(p_stream, p_count) && ZVStreamWrite(p_stream, p_bytes, p_count);
}

// A missing string is written as the empty one.
static bool WriteStringForm(ZVStreamRef p_stream, ZVStringRef p_string)
{
    if (p_string == nullptr)
        return ZVPickleWriteVarint(p_stream, 0);
    // The count in front is that of the UTF-8 bytes, so the conversion must come before anything
    // is written. The converted block is ours and is freed whether or not the write succeeds.
    char *t_bytes;
    uint32_t t_count;
    if (!ZVStringConvertToUTF8(p_string, t_bytes, t_count))
        return false;
    bool t_success = WriteBytesForm(p_stream, t_bytes, t_count);
    ZVMemoryDeallocate(t_bytes);
    return t_success;
}

// A null name goes out as an empty string, so ReadNameForm gives a name made from the empty
// string, not null.
static bool WriteNameForm(ZVStreamRef p_stream, ZVNameRef p_name)
{
    return WriteStringForm(p_stream, p_name != nullptr ? ZVNameGetString(p_name) : nullptr);
}

static bool WriteTypeInfoForm(ZVStreamRef p_stream, ZVTypeInfoRef p_type, uint32_t p_depth);

static bool WriteHandlerTypeInfo(ZVStreamRef p_stream, ZVTypeInfoRef p_type, uint32_t p_depth)
{
    // The order must match ReadHandlerTypeInfo, which takes the return type last.
    uint32_t t_count = ZVHandlerTypeInfoGetParameterCount(p_type);
    if (!WriteTag(p_stream, kZVPickleTypeTagHandler) || !ZVPickleWriteVarint(p_stream, t_count))
        return false;
    for (uint32_t i = 0; i < t_count; i++)
        if (!WriteTag(p_stream, uint8_t(ZVHandlerTypeInfoGetParameterMode(p_type, i))) ||
            !WriteTypeInfoForm(p_stream, ZVHandlerTypeInfoGetParameterType(p_type, i), p_depth))
            return false;
    return WriteTypeInfoForm(p_stream, ZVHandlerTypeInfoGetReturnType(p_type), p_depth);
}

// Counterpart of ReadTypeInfoBody that also writes the tag. A null type or one without a stream
// form gives false with no error thrown here, while exceeding the depth limit throws one.
static bool WriteTypeInfoForm(ZVStreamRef p_stream, ZVTypeInfoRef p_type, uint32_t p_depth)
{
    if (p_type == nullptr)
        return false;
    if (p_depth >= kZVPickleMaxDepth)
        return Refuse("type info nested too deeply to pickle");
    p_depth++;

    // Compound and named types are recognised by these tests; whatever is left is compared by
    // identity with the shared built-in types.
    if (ZVTypeInfoIsAlias(p_type))
        return WriteTag(p_stream, kZVPickleTypeTagAlias) && WriteNameForm(p_stream, ZVAliasTypeInfoGetName(p_type)) &&
               WriteTypeInfoForm(p_stream, ZVAliasTypeInfoGetTarget(p_type), p_depth);
    if (ZVTypeInfoIsNamed(p_type))
        return WriteTag(p_stream, kZVPickleTypeTagNamed) && WriteNameForm(p_stream, ZVNamedTypeInfoGetName(p_type));
    if (ZVTypeInfoIsOptional(p_type))
        return WriteTag(p_stream, kZVPickleTypeTagOptional) &&
               WriteTypeInfoForm(p_stream, ZVOptionalTypeInfoGetBaseTypeInfo(p_type), p_depth);
    // Only the tag is written, and reading it back gives null in place of the type.
    if (ZVTypeInfoIsRecord(p_type))
        return WriteTag(p_stream, kZVPickleTypeTagRecord);
    if (ZVTypeInfoIsHandler(p_type))
        return WriteHandlerTypeInfo(p_stream, p_type, p_depth);
    if (ZVTypeInfoIsError(p_type))
        return WriteTag(p_stream, kZVPickleTypeTagError);

    // Holds the addresses of the global variables, not their values: the table is set up once, but
    // the variables are looked up on each call, so a value assigned later is still seen.
    static const struct
    {
        ZVTypeInfoRef *type;
        ZVPickleTypeTag tag;
    } kBuiltins[] = {
        {&kZVAnyTypeInfo, kZVPickleTypeTagAny},       {&kZVNullTypeInfo, kZVPickleTypeTagNull},
        {&kZVBooleanTypeInfo, kZVPickleTypeTagBoolean}, {&kZVNumberTypeInfo, kZVPickleTypeTagNumber},
        {&kZVStringTypeInfo, kZVPickleTypeTagString}, {&kZVNameTypeInfo, kZVPickleTypeTagName},
        {&kZVDataTypeInfo, kZVPickleTypeTagData},     {&kZVArrayTypeInfo, kZVPickleTypeTagArray},
        {&kZVProperListTypeInfo, kZVPickleTypeTagProperList},
    };
    for (const auto &t_builtin : kBuiltins)
        if (*t_builtin.type == p_type)
            return WriteTag(p_stream, t_builtin.tag);
    // Foreign, custom and the string-list, set and list types have no stream form.
    return false;
}

bool ZVPickleWriteTypeInfo(ZVStreamRef p_stream, ZVTypeInfoRef p_type)
{
    return WriteTypeInfoForm(p_stream, p_type, 0);
}

static bool WriteValueForm(ZVStreamRef p_stream, ZVValueRef p_value, uint32_t p_depth);

static bool WriteNumber(ZVStreamRef p_stream, ZVNumberRef p_number)
{
    if (ZVNumberIsInteger(p_number))
    {
        int32_t t_value = ZVNumberFetchAsInteger(p_number);
        // Negating as unsigned turns -5 into 5, and the least integer, whose opposite does not fit
        // a signed 32-bit number, into 2147483648.
        uint32_t t_magnitude = t_value < 0 ? 0u - uint32_t(t_value) : uint32_t(t_value);
        // Magnitudes 0 and 1 have one-byte tags of their own. From 2 on the tag carries the sign
        // and the varint the magnitude: -300 is the negative tag, then AC 02.
        if (t_magnitude > 1)
            return WriteTag(p_stream, t_value > 0 ? kZVPickleValueTagIntegerPositive : kZVPickleValueTagIntegerNegative) &&
                   ZVPickleWriteVarint(p_stream, t_magnitude);
        return WriteTag(p_stream, t_value == 0   ? kZVPickleValueTagIntegerZero
                                  : t_value == 1 ? kZVPickleValueTagIntegerOne
                                                 : kZVPickleValueTagIntegerMinusOne);
    }
    double t_real = ZVNumberFetchAsReal(p_number);
    // Negative zero compares equal to 0; a NaN matches nothing and keeps its bits.
    if (t_real == 0)
        return WriteTag(p_stream, kZVPickleValueTagRealZero);
    if (t_real == 1)
        return WriteTag(p_stream, kZVPickleValueTagRealOne);
    if (t_real == -1)
        return WriteTag(p_stream, kZVPickleValueTagRealMinusOne);
    // Other integral reals, such as 2.0, go out as full doubles and are read back as reals.
    return WriteTag(p_stream, kZVPickleValueTagReal) && ZVStreamWriteDouble(p_stream, t_real);
}

static bool WriteArray(ZVStreamRef p_stream, ZVArrayRef p_array, uint32_t p_depth)
{
    // There is no end mark, so the iteration below has to deliver exactly the number of entries
    // announced here.
    if (!WriteTag(p_stream, kZVPickleValueTagArray) || !ZVPickleWriteVarint(p_stream, ZVArrayGetCount(p_array)))
        return false;
    // The iterator keeps its place in t_position, which starts at 0. The key and element it yields
    // are not released here.
    uint32_t t_position = 0;
    ZVNameRef t_key;
    ZVValueRef t_element;
    while (ZVArrayIterate(p_array, t_position, t_key, t_element))
        if (!WriteNameForm(p_stream, t_key) || !WriteValueForm(p_stream, t_element, p_depth))
            return false;
    return true;
}

static bool WriteProperList(ZVStreamRef p_stream, ZVProperListRef p_list, uint32_t p_depth)
{
    uint32_t t_length = ZVProperListGetLength(p_list);
    if (!WriteTag(p_stream, kZVPickleValueTagProperList) || !ZVPickleWriteVarint(p_stream, t_length))
        return false;
    // Positions are not written; the reader pushes each element onto the back in the order it
    // arrives.
    for (uint32_t i = 0; i < t_length; i++)
        if (!WriteValueForm(p_stream, ZVProperListFetchElementAtIndex(p_list, i), p_depth))
            return false;
    return true;
}

// A missing value is written as null.
static bool WriteValueForm(ZVStreamRef p_stream, ZVValueRef p_value, uint32_t p_depth)
{
    if (p_value == nullptr)
        return WriteTag(p_stream, kZVPickleValueTagNull);
    if (p_depth >= kZVPickleMaxDepth)
        return Refuse("value nested too deeply to pickle");
    // Passed by value, so the rise counts only for what is nested in this value and not for its
    // neighbours.
    p_depth++;

    // The casts in the cases below rest on the type code alone.
    switch (ZVValueGetTypeCode(p_value))
    {
    case kZVValueTypeCodeNull:
        return WriteTag(p_stream, kZVPickleValueTagNull);
    case kZVValueTypeCodeBoolean:
        // Compared by identity: only kZVTrue itself is written as true.
        return WriteTag(p_stream, p_value == kZVTrue ? kZVPickleValueTagTrue : kZVPickleValueTagFalse);
    case kZVValueTypeCodeNumber:
        return WriteNumber(p_stream, static_cast<ZVNumberRef>(p_value));
    case kZVValueTypeCodeName:
        return WriteTag(p_stream, kZVPickleValueTagName) && WriteNameForm(p_stream, static_cast<ZVNameRef>(p_value));
    case kZVValueTypeCodeString:
        return WriteTag(p_stream, kZVPickleValueTagString) &&
               WriteStringForm(p_stream, static_cast<ZVStringRef>(p_value));
    case kZVValueTypeCodeData: {
        ZVDataRef t_data = static_cast<ZVDataRef>(p_value);
        return WriteTag(p_stream, kZVPickleValueTagData) &&
               WriteBytesForm(p_stream, ZVDataGetBytePtr(t_data), ZVDataGetLength(t_data));
    }
    case kZVValueTypeCodeArray:
        return WriteArray(p_stream, static_cast<ZVArrayRef>(p_value), p_depth);
    case kZVValueTypeCodeProperList:
        return WriteProperList(p_stream, static_cast<ZVProperListRef>(p_value), p_depth);
    // No value tag goes in front: the type's own tag takes that place, as the default case of
    // ReadValueBody expects.
    case kZVValueTypeCodeTypeInfo:
        return WriteTypeInfoForm(p_stream, static_cast<ZVTypeInfoRef>(p_value), p_depth);
    default:
        // String lists, sets, custom, record, handler, error and foreign values have no stream form.
        return false;
    }
}

// Output goes straight to the stream, so a false result may leave an incomplete value behind in
// it.
bool ZVPickleWriteValue(ZVStreamRef p_stream, ZVValueRef p_value)
{
    return WriteValueForm(p_stream, p_value, 0);
}

static bool WriteRecord(ZVStreamRef p_stream, const ZVPickleDescriptor *p_descriptor, const void *p_record);

static bool WriteArrayField(ZVStreamRef p_stream, const ZVPickleField &p_row, const void *p_record)
{
    const void *t_block = Field<void *>(p_record, p_row.field_offset);
    uint32_t t_count = Field<uint32_t>(p_record, p_row.count_offset);
    // A count without a block is refused before anything of this row is written; an empty array
    // may have a null block.
    if (t_count != 0 && t_block == nullptr)
        return false;
    // Comes before the count is written, because WriteBytesForm writes its own.
    if (p_row.kind == kZVPickleFieldKindBytes)
        return WriteBytesForm(p_stream, t_block, t_count);
    if (!ZVPickleWriteVarint(p_stream, t_count))
        return false;
    for (uint32_t i = 0; i < t_count; i++)
    {
        bool t_success;
        switch (p_row.kind)
        {
        case kZVPickleFieldKindUInt32Array:
            t_success = ZVPickleWriteVarint(p_stream, static_cast<const uint32_t *>(t_block)[i]);
            break;
        case kZVPickleFieldKindValueRefArray:
            t_success = WriteValueForm(p_stream, static_cast<const ZVValueRef *>(t_block)[i], 0);
            break;
        case kZVPickleFieldKindNameRefArray:
            t_success = WriteNameForm(p_stream, static_cast<const ZVNameRef *>(t_block)[i]);
            break;
        case kZVPickleFieldKindTypeInfoRefArray:
            t_success = WriteTypeInfoForm(p_stream, static_cast<const ZVTypeInfoRef *>(t_block)[i], 0);
            break;
        case kZVPickleFieldKindRecordArray:
            t_success = WriteRecord(p_stream, p_row.auxiliary.record,
                                    static_cast<const uint8_t *>(t_block) +
                                        size_t(i) * p_row.auxiliary.record->record_size);
            break;
        default: {
            // The variant kind. Its elements are pointers to separate records, and a missing one
            // has no stream form.
            const void *t_element = static_cast<void *const *>(t_block)[i];
            if (t_element == nullptr)
                return false;
            uint32_t t_tag = Field<uint32_t>(t_element, p_row.auxiliary.variant->tag_offset);
            const ZVPickleVariant *t_variant = FindVariant(p_row.auxiliary.variant, t_tag);
            // The descriptor is checked before the tag is written, so an unknown tag puts nothing
            // of this element in the stream. The tag goes ahead of the rows, where
            // ReadVariantElement looks for it.
            t_success = t_variant != nullptr && t_variant->descriptor != nullptr &&
                        ZVPickleWriteVarint(p_stream, t_tag) && WriteRecord(p_stream, t_variant->descriptor, t_element);
            break;
        }
        }
        if (!t_success)
            return false;
    }
    return true;
}

// Must treat each kind exactly as ReadRow does: rows carry no marker, so a difference would make
// the reader lose its place.
static bool WriteRow(ZVStreamRef p_stream, const ZVPickleField &p_row, const void *p_record)
{
    switch (p_row.kind)
    {
    case kZVPickleFieldKindByte:
        return ZVStreamWriteUInt8(p_stream, Field<uint8_t>(p_record, p_row.field_offset));
    case kZVPickleFieldKindUInt32:
    case kZVPickleFieldKindEnum:
        return ZVPickleWriteVarint(p_stream, Field<uint32_t>(p_record, p_row.field_offset));
    case kZVPickleFieldKindValueRef:
        return WriteValueForm(p_stream, Field<ZVValueRef>(p_record, p_row.field_offset), 0);
    case kZVPickleFieldKindStringRef:
        return WriteStringForm(p_stream, Field<ZVStringRef>(p_record, p_row.field_offset));
    case kZVPickleFieldKindNameRef:
        return WriteNameForm(p_stream, Field<ZVNameRef>(p_record, p_row.field_offset));
    case kZVPickleFieldKindTypeInfoRef:
        return WriteTypeInfoForm(p_stream, Field<ZVTypeInfoRef>(p_record, p_row.field_offset), 0);
    default:
        if (IsArrayKind(p_row.kind))
            return WriteArrayField(p_stream, p_row, p_record);
        return true;
    }
}

static bool WriteRecord(ZVStreamRef p_stream, const ZVPickleDescriptor *p_descriptor, const void *p_record)
{
    // Adding, removing or moving a storing row changes the stream layout and has to be matched by
    // the descriptor used for reading.
    for (const ZVPickleField *t_row = p_descriptor->fields; t_row->kind != kZVPickleFieldKindNone; t_row++)
        if (!WriteRow(p_stream, *t_row, p_record))
            return false;
    return true;
}

// Unlike ZVPickleRead, adds no error of its own, so false can come with none pending, and rows
// written before the failure stay in the stream.
bool ZVPickleWrite(ZVStreamRef p_stream, const ZVPickleDescriptor *p_descriptor, const void *p_record)
{
    return WriteRecord(p_stream, p_descriptor, p_record);
}
