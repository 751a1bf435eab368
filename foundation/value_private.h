// The value header and the per-type operations behind the generic value calls. Foundation-internal.
#pragma once

#include "foundation/value.h"

// The first two words of every value: reference count, and flags whose top four bits hold the type code.
struct __ZVValue
{
    uint32_t references;
    uint32_t flags;
};

constexpr uint32_t kZVValueTypeCodeShift = 28;
constexpr uint32_t kZVValueFlagInterned = 1u << 27;
constexpr uint32_t kZVValueTypeFlagsMask = (1u << 27) - 1;

inline __ZVValue *ZVValueHeader(ZVValueRef p_value)
{
    return static_cast<__ZVValue *>(p_value);
}

// What the generic calls dispatch to, one entry per type code; a type registers its entry when it is
// initialised. A null operation takes the generic default (identity equality, pointer hash, the value is
// its own copy, no clean-up).
struct ZVValueTypeOps
{
    void (*destroy)(ZVValueRef p_value);
    bool (*immutable_copy)(ZVValueRef p_value, bool p_release, ZVValueRef &r_copy);
    bool (*is_equal_to)(ZVValueRef p_left, ZVValueRef p_right);
    uint32_t (*hash)(ZVValueRef p_value);
    bool (*copy_description)(ZVValueRef p_value, ZVStringRef &r_description);
    bool (*is_mutable)(ZVValueRef p_value);
    bool (*mutable_copy)(ZVValueRef p_value, bool p_release, ZVValueRef &r_copy);
};

void ZVValueSetTypeOps(ZVValueTypeCode p_code, const ZVValueTypeOps *p_ops);

bool ZVValueCreate(ZVValueTypeCode p_code, size_t p_record_size, ZVValueRef &r_value);
void ZVValueDestroy(ZVValueRef p_value);
bool ZVValueImmutableCopy(ZVValueRef p_value, bool p_release, ZVValueRef &r_copy);

bool ZVValueInitialize();
void ZVValueFinalize();

// Custom, record, handler, error and foreign values keep their type info in the word right after the header;
// ZVValueGetTypeInfo reads it there.
struct __ZVTypedValue : __ZVValue
{
    ZVTypeInfoRef type;
};

// Inspection for tests: the records kept on a code's free list, and the uniquing table's count, capacity
// and slots (a slot holds null when empty, kZVValueUniquingTombstone once its value has gone).
extern ZVValueRef const kZVValueUniquingTombstone;
uint32_t ZVValueGetPoolCount(ZVValueTypeCode p_code);
uint32_t ZVValueGetUniquingCount();
uint32_t ZVValueGetUniquingCapacity();
ZVValueRef ZVValueGetUniquingSlot(uint32_t p_index);
// The capacity index the table takes to hold the count (the smallest from 1 whose load limit reaches it).
uint8_t ZVValueUniquingIndexForCount(uint64_t p_count);
uint32_t ZVValueUniquingCapacityAtIndex(uint8_t p_index);
uint32_t ZVValueUniquingLoadLimitAtIndex(uint8_t p_index);
