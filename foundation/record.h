// Records: values of a record type, one slot per named, typed field.
//
// Field names match caselessly, the first matching field winning. Values must conform to their field's
// type; a mutable record starts with kZVNull in every field.
#pragma once

#include <cstdint>

#include "foundation/value.h"

// An immutable record from the first field-count values (retained); count may exceed the field count.
// Fails with a generic error when count is short or a value does not conform to its field's type.
bool ZVRecordCreate(ZVTypeInfoRef p_type, const ZVValueRef *p_values, uint32_t p_count, ZVRecordRef &r_record);
bool ZVRecordCreateMutable(ZVTypeInfoRef p_type, ZVRecordRef &r_record);

// Copies of a mutable record are made with ZVRecordCreate, so their values are validated again; the only
// reference to a mutable record becomes immutable in place without validation.
bool ZVRecordCopy(ZVRecordRef p_record, ZVRecordRef &r_copy);
bool ZVRecordCopyAndRelease(ZVRecordRef p_record, ZVRecordRef &r_copy);
bool ZVRecordMutableCopy(ZVRecordRef p_record, ZVRecordRef &r_copy);
bool ZVRecordMutableCopyAndRelease(ZVRecordRef p_record, ZVRecordRef &r_copy);

bool ZVRecordIsMutable(ZVRecordRef p_record);
// The record's type info, borrowed.
ZVTypeInfoRef ZVRecordGetTypeInfo(ZVRecordRef p_record);

// The field's value, borrowed; false with no error when the type has no such field.
bool ZVRecordFetchValue(ZVRecordRef p_record, ZVNameRef p_field, ZVValueRef &r_value);
// Stores into a mutable record (an immutable one gives false with no error pending); false with no error
// when there is no such field; a value that does not conform leaves a generic error with an empty message
// pending and the field unchanged.
bool ZVRecordStoreValue(ZVRecordRef p_record, ZVNameRef p_field, ZVValueRef p_value);

// An immutable array of the field values under the field names (stored caselessly).
bool ZVRecordEncodeAsArray(ZVRecordRef p_record, ZVArrayRef &r_array);
// An immutable record of the type from the values under its field names (looked up caselessly); a missing
// key fails with no error pending.
bool ZVRecordDecodeFromArray(ZVArrayRef p_array, ZVTypeInfoRef p_type, ZVRecordRef &r_record);

// The position starts at 0; gives the field name and value there (borrowed); false at the field count.
bool ZVRecordIterate(ZVRecordRef p_record, uint32_t &x_position, ZVNameRef &r_field, ZVValueRef &r_value);
