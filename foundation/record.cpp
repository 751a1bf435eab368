// Records: a value per field of a record type, each conforming to its field's type.
#include "foundation/record.h"

#include "foundation/array.h"
#include "foundation/error.h"
#include "foundation/hash.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/record_private.h"
#include "foundation/string.h"
#include "foundation/typeinfo.h"

// Builds, copies, reads and changes values that hold one retained value per field of a type, and
// registers the operations that let the value layer handle them. Creation checks the given values
// against the type, then allocates through one shared helper; a mutable record starts out filled
// with nulls and is changed by field name. An immutable copy shares an immutable source by
// retaining it and builds a new record from a mutable one, unless a releasing copy holds the sole
// reference and can drop the mutable flag in place.
static bool ZVRecordCreateRecord(uint32_t p_flags, ZVTypeInfoRef p_type, ZVRecordRef &r_record)
{
    uint32_t t_count = ZVRecordTypeInfoGetFieldCount(p_type);
    ZVValueRef *t_values;
    if (!ZVMemoryNewArray(size_t(t_count), t_values))
        return false;
    ZVValueRef t_value;
    // The slot array is made first, so a failure here has only that array to undo, and no record
    // without slots ever reaches the destroy operation.
    if (!ZVValueCreate(kZVValueTypeCodeRecord, sizeof(__ZVRecord), t_value))
    {
        ZVMemoryDeleteArray(t_values);
        return false;
    }
    ZVRecordRef t_record = static_cast<ZVRecordRef>(t_value);
    t_record->flags |= p_flags;
    t_record->type = static_cast<ZVTypeInfoRef>(ZVValueRetain(static_cast<ZVValueRef>(p_type)));
    t_record->values = t_values;
    t_record->field_count = t_count;
    r_record = t_record;
    return true;
}

// The index of the first field whose name matches caselessly.
static bool ZVRecordFindField(ZVRecordRef p_record, ZVNameRef p_field, uint32_t &r_index)
{
    // Field order decides between names that differ only in case: with fields "Size" and "size",
    // either spelling finds index 0. The index is written only on a match.
    for (uint32_t i = 0; i < p_record->field_count; i++)
        if (ZVNameIsEqualToCaseless(ZVRecordTypeInfoGetFieldName(p_record->type, i), p_field))
        {
            r_index = i;
            return true;
        }
    return false;
}

bool ZVRecordCreate(ZVTypeInfoRef p_type, const ZVValueRef *p_values, uint32_t p_count, ZVRecordRef &r_record)
{
    uint32_t t_count = ZVRecordTypeInfoGetFieldCount(p_type);
    if (p_count < t_count)
        return ZVErrorCreateAndThrowWithMessage(
            kZVGenericErrorTypeInfo, ZVSTR("record does not conform to target type: not enough fields"), nullptr);
    // Each value is checked before anything is allocated or retained, so a refusal leaves nothing
    // to undo. With two fields and three values, the third value is neither checked nor kept.
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVTypeInfoRef t_field_type = ZVRecordTypeInfoGetFieldType(p_type, i);
        if (!ZVTypeInfoConforms(ZVValueGetTypeInfo(p_values[i]), t_field_type))
            return ZVErrorCreateAndThrowWithMessage(
                kZVGenericErrorTypeInfo, ZVSTR("record field %{field} does not conform to target type %{type}"),
                "field", p_values[i], "type", static_cast<ZVValueRef>(t_field_type), nullptr);
    }
    ZVRecordRef t_record;
    if (!ZVRecordCreateRecord(0, p_type, t_record))
        return false;
    for (uint32_t i = 0; i < t_count; i++)
        t_record->values[i] = ZVValueRetain(p_values[i]);
    r_record = t_record;
    return true;
}

bool ZVRecordCreateMutable(ZVTypeInfoRef p_type, ZVRecordRef &r_record)
{
    ZVRecordRef t_record;
    if (!ZVRecordCreateRecord(kZVRecordFlagMutable, p_type, t_record))
        return false;
    // Every slot must hold a value, because destroying the record releases them all. Null goes in
    // without a conformance check, so a field may hold it even when its type would refuse it;
    // copying such a record through ZVRecordCreate then fails until the field has been given a
    // conforming value.
    for (uint32_t i = 0; i < t_record->field_count; i++)
        t_record->values[i] = ZVValueRetain(kZVNull);
    r_record = t_record;
    return true;
}

bool ZVRecordIsMutable(ZVRecordRef p_record)
{
    return (p_record->flags & kZVRecordFlagMutable) != 0;
}

ZVTypeInfoRef ZVRecordGetTypeInfo(ZVRecordRef p_record)
{
    return p_record->type;
}

bool ZVRecordCopy(ZVRecordRef p_record, ZVRecordRef &r_copy)
{
    if (!ZVRecordIsMutable(p_record))
    {
        r_copy = static_cast<ZVRecordRef>(ZVValueRetain(static_cast<ZVValueRef>(p_record)));
        return true;
    }
    return ZVRecordCreate(p_record->type, p_record->values, p_record->field_count, r_copy);
}

bool ZVRecordCopyAndRelease(ZVRecordRef p_record, ZVRecordRef &r_copy)
{
    // With one reference left, the caller's is the only one, so nobody else can see the record
    // change its nature. That reference passes to the result and the count stays as it was.
    if (!ZVRecordIsMutable(p_record) || p_record->references == 1)
    {
        p_record->flags &= ~kZVRecordFlagMutable;
        r_copy = p_record;
        return true;
    }
    // On failure the caller still owns its reference to the source; it is given up only once the
    // copy exists.
    if (!ZVRecordCopy(p_record, r_copy))
        return false;
    ZVValueRelease(p_record);
    return true;
}

bool ZVRecordMutableCopy(ZVRecordRef p_record, ZVRecordRef &r_copy)
{
    if (!ZVRecordCreate(p_record->type, p_record->values, p_record->field_count, r_copy))
        return false;
    // The new record has no other holder yet, so turning it mutable after creation cannot affect
    // anyone.
    r_copy->flags |= kZVRecordFlagMutable;
    return true;
}

bool ZVRecordMutableCopyAndRelease(ZVRecordRef p_record, ZVRecordRef &r_copy)
{
    // A new record is built even when the caller holds the sole reference, so the values are
    // checked again here too.
    if (!ZVRecordMutableCopy(p_record, r_copy))
        return false;
    ZVValueRelease(p_record);
    return true;
}

bool ZVRecordFetchValue(ZVRecordRef p_record, ZVNameRef p_field, ZVValueRef &r_value)
{
    uint32_t t_index;
    if (!ZVRecordFindField(p_record, p_field, t_index))
        return false;
    // No reference is added: a caller that keeps the value past a later store into this field must
    // retain it first.
    r_value = p_record->values[t_index];
    return true;
}

bool ZVRecordStoreValue(ZVRecordRef p_record, ZVNameRef p_field, ZVValueRef p_value)
{
    // Immutable records are shared by retaining them: a store would change every holder's value.
    if (!ZVRecordIsMutable(p_record))
        return false;
    uint32_t t_index;
    if (!ZVRecordFindField(p_record, p_field, t_index))
        return false;
    if (!ZVTypeInfoConforms(ZVValueGetTypeInfo(p_value), ZVRecordTypeInfoGetFieldType(p_record->type, t_index)))
        return ZVErrorCreateAndThrow(kZVGenericErrorTypeInfo, nullptr);
    // The new value is retained before the old one is released. If both are the same value and
    // this slot holds its last reference, the other order would destroy it before it was stored.
    ZVValueRef t_old = p_record->values[t_index];
    p_record->values[t_index] = ZVValueRetain(p_value);
    ZVValueRelease(t_old);
    return true;
}

bool ZVRecordEncodeAsArray(ZVRecordRef p_record, ZVArrayRef &r_array)
{
    ZVArrayRef t_array;
    if (!ZVArrayCreateMutable(t_array))
        return false;
    // The array is keyed by field name, in field order, which is what ZVRecordDecodeFromArray
    // looks up to rebuild the record.
    for (uint32_t i = 0; i < p_record->field_count; i++)
        if (!ZVArrayStoreValue(t_array, false, ZVRecordTypeInfoGetFieldName(p_record->type, i), p_record->values[i]))
        {
            ZVValueRelease(t_array);
            return false;
        }
    if (!ZVArrayCopyAndRelease(t_array, r_array))
    {
        ZVValueRelease(t_array);
        return false;
    }
    return true;
}

bool ZVRecordDecodeFromArray(ZVArrayRef p_array, ZVTypeInfoRef p_type, ZVRecordRef &r_record)
{
    ZVRecordRef t_record;
    if (!ZVRecordCreateMutable(p_type, t_record))
        return false;
    // The type drives the walk, so keys in the array that match no field are ignored. Going
    // through ZVRecordStoreValue gives each value its conformance check and its own reference.
    for (uint32_t i = 0; i < t_record->field_count; i++)
    {
        ZVNameRef t_name = ZVRecordTypeInfoGetFieldName(p_type, i);
        ZVValueRef t_value;
        if (!ZVArrayFetchValue(p_array, false, t_name, t_value) || !ZVRecordStoreValue(t_record, t_name, t_value))
        {
            ZVValueRelease(t_record);
            return false;
        }
    }
    // The only reference: this makes the record immutable in place.
    return ZVRecordCopyAndRelease(t_record, r_record);
}

bool ZVRecordIterate(ZVRecordRef p_record, uint32_t &x_position, ZVNameRef &r_field, ZVValueRef &r_value)
{
    // The position moves only when a field is returned, so calls made after the end keep giving
    // false.
    if (x_position >= p_record->field_count)
        return false;
    r_field = ZVRecordTypeInfoGetFieldName(p_record->type, x_position);
    r_value = p_record->values[x_position];
    x_position++;
    return true;
}

// ---- As a value.

static void ZVRecordDestroyOp(ZVValueRef p_value)
{
    ZVRecordRef t_record = static_cast<ZVRecordRef>(p_value);
    // The count comes from the record itself, and the type is released last, after the slots are
    // done with.
    for (uint32_t i = 0; i < t_record->field_count; i++)
        ZVValueRelease(t_record->values[i]);
    ZVMemoryDeleteArray(t_record->values);
    ZVValueRelease(t_record->type);
}

static bool ZVRecordImmutableCopyOp(ZVValueRef p_value, bool p_release, ZVValueRef &r_copy)
{
    // A local of the record's own pointer type is needed because the result parameter is a
    // reference to a generic pointer; the result is left untouched on failure.
    ZVRecordRef t_copy;
    if (!(p_release ? ZVRecordCopyAndRelease(static_cast<ZVRecordRef>(p_value), t_copy)
                    : ZVRecordCopy(static_cast<ZVRecordRef>(p_value), t_copy)))
        return false;
    r_copy = t_copy;
    return true;
}

static bool ZVRecordIsEqualToOp(ZVValueRef p_left, ZVValueRef p_right)
{
    ZVRecordRef t_left = static_cast<ZVRecordRef>(p_left);
    ZVRecordRef t_right = static_cast<ZVRecordRef>(p_right);
    // Types are compared by identity: two records with equal values but different type objects are
    // unequal.
    if (t_left->type != t_right->type || t_left->field_count != t_right->field_count)
        return false;
    for (uint32_t i = 0; i < t_left->field_count; i++)
        if (!ZVValueIsEqualTo(t_left->values[i], t_right->values[i]))
            return false;
    return true;
}

static uint32_t ZVRecordHashOp(ZVValueRef p_value)
{
    ZVRecordRef t_record = static_cast<ZVRecordRef>(p_value);
    // The hash starts from the type's address and then takes in each value's hash in field order,
    // so it agrees with equality: same type object and equal values give the same words. A record
    // of two fields feeds in three words.
    uint32_t t_word = ZVHashPointer(t_record->type);
    uint32_t t_hash = ZVHashBytesStream(0, &t_word, sizeof(t_word));
    for (uint32_t i = 0; i < t_record->field_count; i++)
    {
        t_word = ZVValueHash(t_record->values[i]);
        t_hash = ZVHashBytesStream(t_hash, &t_word, sizeof(t_word));
    }
    return t_hash;
}

// Records have no readable form: asking for one is an answer of no, not a failure.
static bool ZVRecordCopyDescriptionOp(ZVValueRef, ZVStringRef &)
{
    return false;
}

// The entries are positional, and the last two operations are left unset for records.
static const ZVValueTypeOps s_record_ops = {
    ZVRecordDestroyOp, ZVRecordImmutableCopyOp, ZVRecordIsEqualToOp, ZVRecordHashOp, ZVRecordCopyDescriptionOp,
    nullptr, nullptr,
};

bool ZVRecordInitialize()
{
    ZVValueSetTypeOps(kZVValueTypeCodeRecord, &s_record_ops);
    return true;
}

void ZVRecordFinalize()
{
}
