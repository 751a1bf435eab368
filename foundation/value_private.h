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

// ZVValueRetain and ZVValueGetTypeCode made where they are called, for the foundation's paths of every key
// (a call each would cost more than the work). The retain gives back the reference as the type it was given.
template <typename T> inline T ZVValueRetainInPlace(T p_value)
{
    ZVValueHeader(p_value)->references++;
    return p_value;
}

inline ZVValueTypeCode ZVValueTypeCodeInPlace(ZVValueRef p_value)
{
    return ZVValueTypeCode(ZVValueHeader(p_value)->flags >> kZVValueTypeCodeShift);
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

// Numbers, names and strings are made and released by the million (the keys and values of a large array):
// their records are cut in turn from blocks instead of coming one by one from the C library, whose work per
// block and per release was a fifth of filling and emptying such an array, and a released record waits on
// its type's list for the next one made. Records of one type have one size. The blocks are kept for the
// life of the process (a record may be released after the foundation is finalised): the memory a peak of
// records took stays for the records made later. A build that checks memory takes every record from the
// allocator as before, so that a record used after its release or never released is still reported.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kZVValueBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kZVValueBlocks = false;
#else
constexpr bool kZVValueBlocks = true;
#endif
#else
constexpr bool kZVValueBlocks = true;
#endif

// Arrays' records too: a stack file holds an array for every object with properties, ten thousand at a
// load, whose records cost as much again from the C library as the rest of their making.
constexpr bool ZVValueCodeUsesBlocks(uint32_t p_code)
{
    return kZVValueBlocks && (p_code == kZVValueTypeCodeNumber || p_code == kZVValueTypeCodeName ||
                              p_code == kZVValueTypeCodeString || p_code == kZVValueTypeCodeArray);
}

// A free record keeps its link to the next one in the word after the header, which is why every record has
// room for a pointer there.
struct ZVValueFreeRecord : __ZVValue
{
    ZVValueFreeRecord *next;
};

// A block type's released records and what is left of its current block, by type code.
struct ZVValueBlockPool
{
    ZVValueFreeRecord *free;
    uint32_t free_count;
    char *next;
    char *end;
};
constexpr uint32_t kZVValueBlockPoolCount = 8;
extern ZVValueBlockPool g_zv_value_block_pools[kZVValueBlockPoolCount];

bool ZVValueCreateOutOfLine(ZVValueTypeCode p_code, size_t p_record_size, ZVValueRef &r_value);

// The next record of a block pool, its bytes as they were left: from the list of released ones, else from the
// current block; false when both are spent.
inline bool ZVValueTakeFromBlocks(ZVValueBlockPool &x_pool, size_t p_record_size, __ZVValue *&r_record)
{
    if (ZVValueFreeRecord *t_free = x_pool.free; t_free != nullptr)
    {
        x_pool.free = t_free->next;
        x_pool.free_count--;
        // The list is a chain through the records: the next one's link is fetched now, so that taking
        // it later does not wait for memory released long ago.
        if (x_pool.free != nullptr)
            __builtin_prefetch(x_pool.free, 1);
        r_record = t_free;
        return true;
    }
    if (size_t(x_pool.end - x_pool.next) >= p_record_size)
    {
        r_record = reinterpret_cast<__ZVValue *>(x_pool.next);
        x_pool.next += p_record_size;
        return true;
    }
    return false;
}

// Whether records of the code and size are taken where the maker is called (see ZVValueCreate).
constexpr bool ZVValueTakesInPlace(ZVValueTypeCode p_code, size_t p_record_size)
{
    return ZVValueCodeUsesBlocks(p_code) && p_record_size >= sizeof(ZVValueFreeRecord) && p_record_size <= 64 &&
           p_record_size % 8 == 0;
}

// Makes a record of the code with one reference, zero-filled past the header. Where the code and size are
// known where it is called (every type's own maker) and the code's records come from blocks, the record
// is taken there from the list or the block: a call for each number, name and string cost as much again.
inline bool ZVValueCreate(ZVValueTypeCode p_code, size_t p_record_size, ZVValueRef &r_value)
{
    if (__builtin_constant_p(p_code) && __builtin_constant_p(p_record_size) && ZVValueTakesInPlace(p_code, p_record_size))
    {
        __ZVValue *t_record;
        if (!ZVValueTakeFromBlocks(g_zv_value_block_pools[p_code], p_record_size, t_record))
            return ZVValueCreateOutOfLine(p_code, p_record_size, r_value);
        __builtin_memset(static_cast<void *>(t_record), 0, p_record_size);
        t_record->references = 1;
        t_record->flags = uint32_t(p_code) << kZVValueTypeCodeShift;
        r_value = t_record;
        return true;
    }
    return ZVValueCreateOutOfLine(p_code, p_record_size, r_value);
}

// A record for a maker that writes every byte of it, header included: taken as ZVValueCreate takes it, its
// bytes left as they were; where records of the code are not taken in place, or the blocks are spent,
// ZVValueCreate's record, which the maker's writes then replace.
template <ZVValueTypeCode Code, size_t Size> inline bool ZVValueCreateUnfilled(ZVValueRef &r_value)
{
    if constexpr (ZVValueTakesInPlace(Code, Size))
    {
        __ZVValue *t_record;
        if (ZVValueTakeFromBlocks(g_zv_value_block_pools[Code], Size, t_record))
        {
            r_value = t_record;
            return true;
        }
    }
    return ZVValueCreateOutOfLine(Code, Size, r_value);
}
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
