// Proper lists: an array of retained values with room to grow, shared copy-on-write between a mutable list
// and its immutable copies.
#include "foundation/proper_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/array.h"
#include "foundation/error.h"
#include "foundation/foreign.h"
#include "foundation/list.h"
#include "foundation/memory.h"
#include "foundation/proper_list_private.h"
#include "foundation/string.h"
#include "foundation/string_format.h"
#include "foundation/typeinfo.h"

// Keeps elements in a growable array and makes copies cheap: copying a mutable list moves its
// array into an immutable target, leaves the list indirect and hands out another reference to that
// target. Reads go through the contents helpers, so they serve direct and indirect lists alike.
// Changes first pass ZVProperListPrepareChange, which refuses an immutable list and gives an
// indirect one its own array. Elements are owned references: fetches lend them, pops hand them
// over. The shared empty list declared here is what the creating functions return for no values,
// so ZVProperListInitialize must run before them.
ZVProperListRef kZVEmptyProperList = nullptr;

static inline ZVProperListRef ZVProperListRetain(ZVProperListRef p_list)
{
    return static_cast<ZVProperListRef>(ZVValueRetain(static_cast<ZVValueRef>(p_list)));
}

// While this flag is set the list's own length and capacity are 0 and the real ones are in the
// target. Code that has not resolved the list must therefore read through ZVProperListContents.
static inline bool ZVProperListIsIndirect(ZVProperListRef p_list)
{
    return (p_list->flags & kZVProperListFlagIndirect) != 0;
}

// The list that holds the elements: the target of an indirect list, else the list itself.
static inline ZVProperListRef ZVProperListContents(ZVProperListRef p_list)
{
    // One step is enough. A target is an immutable list, and the mutable flag is dropped only from
    // a direct list (in ZVProperListCopyAndRelease), so a target is never indirect itself.
    return ZVProperListIsIndirect(p_list) ? p_list->target : p_list;
}

// The pointer is borrowed from the list or its target. Resolving, growing or trimming can replace
// the array, so fetch the pointer again after a call that may do one of these.
static inline ZVValueRef *ZVProperListElements(ZVProperListRef p_list)
{
    return ZVProperListContents(p_list)->elements;
}

// Clamps [start, start + count) to a length, the end saturating.
static inline void ZVProperListClampRange(uint32_t p_length, uint32_t p_start, uint32_t p_count,
                                          uint32_t &r_start, uint32_t &r_end)
{
    // A start beyond the end becomes the length, which gives an empty range instead of an error.
    // The result keeps start <= end <= length, so callers can subtract the two without wrapping.
    r_start = p_start < p_length ? p_start : p_length;
    // The sum needs 64 bits because callers pass UINT32_MAX for "to the end". With length 5, start
    // 3 and that count, it is 4294967298 and is cut to 5; in 32 bits it would wrap to 2, below the
    // start.
    uint64_t t_end = uint64_t(r_start) + p_count;
    r_end = t_end < p_length ? uint32_t(t_end) : p_length;
}

// Sets nothing but the flags. An empty list is used just as it comes from here, so the code
// depends on ZVValueCreate handing out a record whose elements, length and capacity start at zero.
static bool ZVProperListCreateRecord(uint32_t p_flags, ZVProperListRef &r_list)
{
    ZVValueRef t_value;
    if (!ZVValueCreate(kZVValueTypeCodeProperList, sizeof(__ZVProperList), t_value))
        return false;
    r_list = static_cast<ZVProperListRef>(t_value);
    r_list->flags |= p_flags;
    return true;
}

// Drops the references only. The array and the owning list's length are left to the caller, so the
// slots must not be read as elements afterwards.
static void ZVProperListReleaseValues(ZVValueRef *p_values, uint32_t p_count)
{
    for (uint32_t i = 0; i < p_count; i++)
        ZVValueRelease(p_values[i]);
}

// Sets the element array to exactly capacity slots (null for none); on failure it stays as it was.
static bool ZVProperListSetCapacity(ZVProperListRef p_list, uint32_t p_capacity)
{
    // The length is not looked at here, so callers must ask for a capacity no smaller than the
    // length. This branch cannot fail, which is why emptying a list needs no error handling.
    if (p_capacity == 0)
    {
        ZVMemoryDeallocate(p_list->elements);
        p_list->elements = nullptr;
        p_list->capacity = 0;
        return true;
    }
    ZVValueRef *t_elements;
    size_t t_size = size_t(p_capacity) * sizeof(ZVValueRef);
    if (p_list->elements == nullptr ? !ZVMemoryAllocate(t_size, t_elements)
                                    : !ZVMemoryReallocate(p_list->elements, t_size, t_elements))
        return false;
    // The fields change only after the allocation has succeeded, so that a failure leaves the old
    // array, its capacity and the elements usable.
    p_list->elements = t_elements;
    p_list->capacity = p_capacity;
    return true;
}

// Room for at least count elements. The array grows by half again (never to fewer than four slots) so that
// a run of pushes costs a constant per element rather than a reallocation each.
static bool ZVProperListReserve(ZVProperListRef p_list, uint32_t p_count)
{
    if (p_count <= p_list->capacity)
        return true;
    // From capacity 10, a request for 11 gives 15 and a request for 40 gives 40; from capacity 0,
    // a request for 1 gives 4. The sum is 64-bit because half again of a large capacity can pass
    // 32 bits.
    uint64_t t_grown = uint64_t(p_list->capacity) + p_list->capacity / 2;
    if (t_grown < p_count)
        t_grown = p_count;
    if (t_grown < 4)
        t_grown = 4;
    // The cut still leaves enough room, since the requested count is itself a 32-bit number.
    // Capacity 3000000000 would grow to 4500000000 and is held at 4294967295.
    if (t_grown > UINT32_MAX)
        t_grown = UINT32_MAX;
    return ZVProperListSetCapacity(p_list, uint32_t(t_grown));
}

// Shrinks the array to the capacity; a refusal keeps it as it was and leaves no new error behind, since the
// caller's operation still succeeds.
static void ZVProperListShrink(ZVProperListRef p_list, uint32_t p_capacity)
{
    // An error that was pending before the attempt belongs to someone else and must survive, so
    // the reset happens only when the failed shrink is what raised it.
    bool t_was_pending = ZVErrorIsPending();
    if (!ZVProperListSetCapacity(p_list, p_capacity) && !t_was_pending)
        ZVErrorReset();
}

// After removals: an emptied list gives its array back, and one down to a quarter of its room keeps half as
// much again as its length, so that memory stays within a small multiple of the length while alternating
// pops and pushes never reallocate at every step. A failed shrink keeps the larger array, which is harmless.
static void ZVProperListTrimAfterRemoval(ZVProperListRef p_list)
{
    // With capacity 40, length 10 keeps the array, as 10 is not below 40 / 4, while length 9
    // shrinks it to 9 + 4 = 13 slots. Four more pushes then fit before the array has to grow.
    uint32_t t_length = p_list->length;
    if (t_length == 0)
        ZVProperListSetCapacity(p_list, 0);
    else if (t_length < p_list->capacity / 4)
        ZVProperListShrink(p_list, t_length + t_length / 2);
}

// Gives back the spare room of a list that will not grow again (it is immutable).
static void ZVProperListTrimToLength(ZVProperListRef p_list)
{
    // Only the capacity and perhaps the array's address change. The elements, length and hash stay
    // the same, so this can be done to a list that others hold.
    if (p_list->capacity > p_list->length)
        ZVProperListShrink(p_list, p_list->length);
}

// ---- Sharing.

// Before a mutable list's elements are shared, each becomes its immutable copy, so that no holder of the
// shared array can change what another sees.
static bool ZVProperListMakeElementsImmutable(ZVProperListRef p_list)
{
    for (uint32_t i = 0; i < p_list->length; i++)
    {
        ZVValueRef t_copy;
        // On success the old reference has been exchanged for the copy's, so the slot is simply
        // overwritten. Stopping halfway leaves a valid list in which the earlier elements are
        // already immutable copies, and a later attempt can run over them again.
        if (!ZVValueCopyAndRelease(p_list->elements[i], t_copy))
        {
            // The reference was not consumed; the slot keeps it.
            return false;
        }
        p_list->elements[i] = t_copy;
    }
    return true;
}

// Moves the elements of a direct mutable list into a new immutable list and makes the mutable list
// indirect to it.
static bool ZVProperListShare(ZVProperListRef p_list)
{
    // This comes first because it can fail. The list is still direct and keeps its elements if
    // either this step or the creation of the target fails.
    if (!ZVProperListMakeElementsImmutable(p_list))
        return false;
    ZVProperListRef t_target;
    if (p_list->length == 0)
    {
        // An empty list needs no target of its own. Its spare room is freed, and it points to the
        // shared empty list, whose capacity is 0.
        ZVMemoryDeallocate(p_list->elements);
        t_target = ZVProperListRetain(kZVEmptyProperList);
    }
    else
    {
        if (!ZVProperListCreateRecord(0, t_target))
            return false;
        // The spare room goes too: when the copy is let go first, the list takes its array back whole.
        t_target->elements = p_list->elements;
        t_target->length = p_list->length;
        t_target->capacity = p_list->capacity;
    }
    // The list's own counts must read 0 while it is indirect. ZVProperListPushElementOntoBack also
    // tests the flag, so a push cannot write into the shared array.
    p_list->length = 0;
    p_list->capacity = 0;
    p_list->target = t_target;
    p_list->flags |= kZVProperListFlagIndirect;
    return true;
}

// Before a change: an indirect list takes its own copy of the elements.
static bool ZVProperListResolve(ZVProperListRef p_list)
{
    if (!ZVProperListIsIndirect(p_list))
        return true;
    ZVProperListRef t_target = p_list->target;
    // An interned target must keep its elements: the uniquing table finds it again by its hash.
    if (t_target->references == 1 && (t_target->flags & kZVValueFlagInterned) == 0)
    {
        // Nobody else holds the target, so its array is moved over whole, without touching the
        // elements' reference counts. The target is emptied so that its release below does not
        // free what the list now owns.
        p_list->elements = t_target->elements;
        p_list->length = t_target->length;
        p_list->capacity = t_target->capacity;
        t_target->elements = nullptr;
        t_target->length = 0;
        t_target->capacity = 0;
    }
    else
    {
        uint32_t t_length = t_target->length;
        ZVValueRef *t_elements = nullptr;
        if (t_length != 0)
        {
            // The new array is a second holder of the same elements, so each gets one more
            // reference. The allocation is the only step that can fail, and it comes before the
            // list or its target has been altered.
            if (!ZVMemoryAllocateCopy(t_target->elements, size_t(t_length) * sizeof(ZVValueRef), t_elements))
                return false;
            for (uint32_t i = 0; i < t_length; i++)
                ZVValueRetain(t_elements[i]);
        }
        if (t_target->capacity > t_length && (t_target->flags & kZVValueFlagInterned) == 0)
        {
            // The target holds the array (with its spare room) this list had before it was copied: take it
            // back, leaving the target the exact copy, which is all an immutable list needs.
            p_list->elements = t_target->elements;
            // Take a list of length 3 and capacity 8 that is copied and then pushed to. It gets
            // its 8-slot array back, the copy keeps a new 3-slot one, and the push needs no
            // reallocation. Both arrays hold the same retained elements, so swapping them needs no
            // counting. The target's element pointer changes here although its contents do not, so
            // pointers fetched from it earlier now lead into the mutable list's array.
            p_list->capacity = t_target->capacity;
            t_target->elements = t_elements;
            t_target->capacity = t_length;
        }
        else
        {
            p_list->elements = t_elements;
            p_list->capacity = t_length;
        }
        p_list->length = t_length;
    }
    p_list->flags &= ~kZVProperListFlagIndirect;
    // Gives up the reference the list held through its target field. It comes last because the
    // target's elements and counts are read above.
    ZVValueRelease(t_target);
    return true;
}

// A mutable list ready for a change.
static bool ZVProperListPrepareChange(ZVProperListRef p_list)
{
    // A false result for an immutable list raises no error here; a failed resolve leaves the list
    // indirect and unchanged. After success the list's own elements, length and capacity may be
    // used directly.
    return ZVProperListIsMutable(p_list) && ZVProperListResolve(p_list);
}

// ---- Creating and copying.

bool ZVProperListCreate(const ZVValueRef *p_values, uint32_t p_count, ZVProperListRef &r_list)
{
    if (p_count == 0)
    {
        // The shared empty list is retained like a new one, so the caller releases the result in
        // the same way whatever the count was.
        r_list = ZVProperListRetain(kZVEmptyProperList);
        return true;
    }
    ZVValueRef *t_values;
    if (!ZVMemoryAllocateCopy(p_values, size_t(p_count) * sizeof(ZVValueRef), t_values))
        return false;
    ZVProperListRef t_list;
    if (!ZVProperListCreateRecord(0, t_list))
    {
        ZVMemoryDeallocate(t_values);
        return false;
    }
    // The values are retained only after both allocations have succeeded, so the failure path
    // above has no references to give back.
    for (uint32_t i = 0; i < p_count; i++)
        ZVValueRetain(t_values[i]);
    t_list->elements = t_values;
    t_list->length = p_count;
    t_list->capacity = p_count;
    r_list = t_list;
    return true;
}

bool ZVProperListCreateMutable(ZVProperListRef &r_list)
{
    return ZVProperListCreateRecord(kZVProperListFlagMutable, r_list);
}

// Takes over both the array and one reference to each value, without copying. This happens only on
// success: when it returns false, the caller still owns the array and the values and must free
// them.
bool ZVProperListCreateWithValuesAndRelease(ZVValueRef *p_values, uint32_t p_count, ZVProperListRef &r_list)
{
    // With no values the array is still consumed, so that the caller can treat this success like
    // the others.
    if (p_count == 0)
    {
        ZVMemoryDeallocate(p_values);
        r_list = ZVProperListRetain(kZVEmptyProperList);
        return true;
    }
    ZVProperListRef t_list;
    if (!ZVProperListCreateRecord(0, t_list))
        return false;
    t_list->elements = p_values;
    t_list->length = p_count;
    t_list->capacity = p_count;
    r_list = t_list;
    return true;
}

bool ZVProperListCreateWithForeignValues(ZVTypeInfoRef p_type, const void *p_contents, uint32_t p_count,
                                         ZVProperListRef &r_list)
{
    const ZVForeignTypeDescriptor *t_descriptor = ZVForeignTypeInfoGetDescriptor(p_type);
    if (t_descriptor == nullptr)
        return ZVErrorThrowGeneric(ZVSTR("not a foreign type"));
    ZVValueRef *t_values;
    if (!ZVMemoryNewArray(p_count, t_values))
        return false;
    const byte_t *t_item = static_cast<const byte_t *>(p_contents);
    // The contents are items laid end to end, stepped by the descriptor's size. A type with an
    // import function yields its bridged value; the others are boxed as foreign values.
    for (uint32_t i = 0; i < p_count; i++, t_item += t_descriptor->size)
    {
        bool t_made;
        if (t_descriptor->import_value != nullptr)
            t_made = t_descriptor->import_value(t_descriptor, const_cast<byte_t *>(t_item), false, t_values[i]);
        else
        {
            ZVForeignValueRef t_boxed;
            t_made = ZVForeignValueCreate(p_type, t_item, t_boxed);
            if (t_made)
                t_values[i] = t_boxed;
        }
        if (!t_made)
        {
            // Only the values before the failing item exist, so exactly those i references are
            // released.
            for (uint32_t j = 0; j < i; j++)
                ZVValueRelease(t_values[j]);
            ZVMemoryDeleteArray(t_values);
            return false;
        }
    }
    if (!ZVProperListCreateWithValuesAndRelease(t_values, p_count, r_list))
    {
        // The list did not take ownership, so the values and their array must be given back here.
        for (uint32_t i = 0; i < p_count; i++)
            ZVValueRelease(t_values[i]);
        ZVMemoryDeleteArray(t_values);
        return false;
    }
    return true;
}

bool ZVProperListConvertToForeignValues(ZVProperListRef p_list, ZVTypeInfoRef p_type, void *&r_contents,
                                        uint32_t &r_count)
{
    const ZVForeignTypeDescriptor *t_descriptor = ZVForeignTypeInfoGetDescriptor(p_type);
    if (t_descriptor == nullptr)
        return ZVErrorThrowGeneric(ZVSTR("not a foreign type"));
    uint32_t t_count = ZVProperListGetLength(p_list);
    void *t_block;
    if (!ZVMemoryNewArray(size_t(t_count), t_descriptor->size, t_block))
        return false;
    byte_t *t_items = static_cast<byte_t *>(t_block);
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVValueRef t_element = ZVProperListFetchElementAtIndex(p_list, i);
        byte_t *t_item = t_items + size_t(i) * t_descriptor->size;
        bool t_done = false;
        // An element is accepted in two forms: a boxed foreign value of the same descriptor, whose
        // contents are copied, or a value of the type's bridge type, which is exported. Anything
        // else leaves t_done false and fails the whole conversion.
        if (ZVValueGetTypeCode(t_element) == kZVValueTypeCodeForeignValue &&
            ZVForeignTypeInfoGetDescriptor(ZVValueGetTypeInfo(t_element)) == t_descriptor)
            t_done = t_descriptor->copy(t_descriptor,
                                        ZVForeignValueGetContentsPtr(static_cast<ZVForeignValueRef>(t_element)), t_item);
        else if (ZVValueGetTypeInfo(t_element) == t_descriptor->bridge_type && t_descriptor->export_value != nullptr)
            t_done = t_descriptor->export_value(t_descriptor, t_element, false, t_item);
        if (!t_done)
        {
            // The items made so far may hold what their type must release.
            for (uint32_t j = 0; j < i && t_descriptor->finalize != nullptr; j++)
                t_descriptor->finalize(t_items + size_t(j) * t_descriptor->size);
            ZVMemoryDeleteArray(t_items);
            return false;
        }
    }
    // The outputs are set only now, so a failed call leaves the caller's variables alone. The
    // block and the items in it pass to the caller.
    r_contents = t_items;
    r_count = t_count;
    return true;
}

// For an immutable list a copy is one more reference. For a mutable one the first copy shares the
// array and turns the elements into immutable copies; further copies before the next change just
// retain the same target.
bool ZVProperListCopy(ZVProperListRef p_list, ZVProperListRef &r_copy)
{
    if (!ZVProperListIsMutable(p_list))
    {
        r_copy = ZVProperListRetain(p_list);
        return true;
    }
    if (!ZVProperListIsIndirect(p_list) && !ZVProperListShare(p_list))
        return false;
    r_copy = ZVProperListRetain(p_list->target);
    return true;
}

bool ZVProperListCopyAndRelease(ZVProperListRef p_list, ZVProperListRef &r_copy)
{
    // An immutable list is its own copy, so the caller's reference simply becomes the result. On
    // failure the reference is not consumed and the caller still has to release it.
    if (!ZVProperListIsMutable(p_list))
    {
        r_copy = p_list;
        return true;
    }
    // The sole holder of a direct list can have it turned immutable in place, with no new record.
    // An empty list converted this way is not kZVEmptyProperList, so test for emptiness by length
    // and not by comparing pointers.
    if (!ZVProperListIsIndirect(p_list) && p_list->references == 1)
    {
        if (!ZVProperListMakeElementsImmutable(p_list))
            return false;
        ZVProperListTrimToLength(p_list);
        p_list->flags &= ~kZVProperListFlagMutable;
        r_copy = p_list;
        return true;
    }
    if (!ZVProperListCopy(p_list, r_copy))
        return false;
    // The copy holds its own reference to the target by now. If this was the list's last
    // reference, the destroy operation sees the target held twice and trims its spare room.
    ZVValueRelease(p_list);
    return true;
}

bool ZVProperListMutableCopy(ZVProperListRef p_list, ZVProperListRef &r_copy)
{
    ZVProperListRef t_target;
    if (!ZVProperListCopy(p_list, t_target))
        return false;
    ZVProperListRef t_copy;
    // The new list starts out indirect, so the elements are not copied until it is first changed.
    // Its target is the immutable copy made above, whose reference it takes over.
    if (!ZVProperListCreateRecord(kZVProperListFlagMutable | kZVProperListFlagIndirect, t_copy))
    {
        ZVValueRelease(t_target);
        return false;
    }
    t_copy->target = t_target;
    r_copy = t_copy;
    return true;
}

bool ZVProperListMutableCopyAndRelease(ZVProperListRef p_list, ZVProperListRef &r_copy)
{
    // An interned list must never change, even when nobody else holds it.
    if (p_list->references == 1 && (p_list->flags & kZVValueFlagInterned) == 0)
    {
        // With a single holder nobody can notice the change, so the flag alone makes the list
        // mutable and its array is kept.
        p_list->flags |= kZVProperListFlagMutable;
        r_copy = p_list;
        return true;
    }
    if (!ZVProperListMutableCopy(p_list, r_copy))
        return false;
    ZVValueRelease(p_list);
    return true;
}

bool ZVProperListCopySublist(ZVProperListRef p_list, uint32_t p_start, uint32_t p_count,
                             ZVProperListRef &r_sublist)
{
    uint32_t t_start, t_end;
    ZVProperListClampRange(ZVProperListGetLength(p_list), p_start, p_count, t_start, t_end);
    // Only an immutable list can stand for its own full range. A mutable one would change under
    // the holder of the sublist, so it gets a new list even when the whole of it is asked for.
    if (t_start == 0 && t_end == ZVProperListGetLength(p_list) && !ZVProperListIsMutable(p_list))
    {
        r_sublist = ZVProperListRetain(p_list);
        return true;
    }
    return ZVProperListCreate(ZVProperListElements(p_list) + t_start, t_end - t_start, r_sublist);
}

bool ZVProperListConvertToArray(ZVProperListRef p_list, ZVArrayRef &r_array)
{
    uint32_t t_length = ZVProperListGetLength(p_list);
    // Keys are signed 32-bit index names.
    if (t_length > uint32_t(INT32_MAX))
        return ZVErrorThrowOutOfMemory();
    ZVArrayRef t_array;
    if (!ZVArrayCreateMutable(t_array))
        return false;
    ZVValueRef *t_elements = ZVProperListElements(p_list);
    // Array keys count from 1, so element 0 is stored under key 1. The length limit above keeps i
    // + 1 within a signed 32-bit key.
    for (uint32_t i = 0; i < t_length; i++)
        if (!ZVArrayStoreValueAtIndex(t_array, int32_t(i + 1), t_elements[i]))
        {
            ZVValueRelease(t_array);
            return false;
        }
    // A failed copy does not consume the mutable array, so it is released here.
    if (!ZVArrayCopyAndRelease(t_array, r_array))
    {
        ZVValueRelease(t_array);
        return false;
    }
    return true;
}

// ---- Reading.

bool ZVProperListIsMutable(ZVProperListRef p_list)
{
    return (p_list->flags & kZVProperListFlagMutable) != 0;
}

uint32_t ZVProperListGetLength(ZVProperListRef p_list)
{
    return ZVProperListContents(p_list)->length;
}

bool ZVProperListIsEmpty(ZVProperListRef p_list)
{
    return ZVProperListGetLength(p_list) == 0;
}

// The list must not be empty, as there is no check here. The element is lent, not retained.
ZVValueRef ZVProperListFetchHead(ZVProperListRef p_list)
{
    return ZVProperListElements(p_list)[0];
}

// The list must not be empty: with length 0 the index would wrap to 4294967295.
ZVValueRef ZVProperListFetchTail(ZVProperListRef p_list)
{
    return ZVProperListElements(p_list)[ZVProperListGetLength(p_list) - 1];
}

ZVValueRef ZVProperListFetchElementAtIndex(ZVProperListRef p_list, uint32_t p_index)
{
    // An index past the end yields the null value instead of failing, so a caller that must tell
    // it from a stored null has to compare the index with the length. The result is lent.
    if (p_index >= ZVProperListGetLength(p_list))
        return kZVNull;
    return ZVProperListElements(p_list)[p_index];
}

// The caller starts the position at 0 and passes it back unchanged. It is the index of the next
// element: with two elements the calls leave it at 1 and 2, and the third returns false.
bool ZVProperListIterate(ZVProperListRef p_list, uint32_t &x_position, ZVValueRef &r_element)
{
    if (x_position >= ZVProperListGetLength(p_list))
        return false;
    r_element = ZVProperListElements(p_list)[x_position++];
    return true;
}

bool ZVProperListApply(ZVProperListRef p_list, ZVProperListApplyCallback p_callback, void *p_context)
{
    // The length is read afresh each step: a callback may change a mutable list.
    for (uint32_t i = 0; i < ZVProperListGetLength(p_list); i++)
        if (!p_callback(p_context, ZVProperListElements(p_list)[i]))
            return false;
    return true;
}

bool ZVProperListMap(ZVProperListRef p_list, ZVProperListMapCallback p_callback, ZVProperListRef &r_list,
                     void *p_context)
{
    // The length is fixed here because it sizes the result array. Elements added by the callback
    // are not visited, and a list that becomes shorter than the index makes the map fail instead
    // of reading past its end.
    uint32_t t_length = ZVProperListGetLength(p_list);
    if (t_length == 0)
        return ZVProperListCreate(nullptr, 0, r_list);
    ZVValueRef *t_results;
    if (!ZVMemoryAllocate(size_t(t_length) * sizeof(ZVValueRef), t_results))
        return false;
    for (uint32_t i = 0; i < t_length; i++)
        if (i >= ZVProperListGetLength(p_list) || !p_callback(p_context, ZVProperListElements(p_list)[i], t_results[i]))
        {
            // Each successful callback gave one reference, so the first i results are released;
            // slot i was not filled.
            ZVProperListReleaseValues(t_results, i);
            ZVMemoryDeallocate(t_results);
            return false;
        }
    if (!ZVProperListCreateWithValuesAndRelease(t_results, t_length, r_list))
    {
        ZVProperListReleaseValues(t_results, t_length);
        ZVMemoryDeallocate(t_results);
        return false;
    }
    return true;
}

// Whether the runs of two element arrays hold pairwise equal values.
static bool ZVProperListRunsAreEqual(const ZVValueRef *p_left, const ZVValueRef *p_right, uint32_t p_count)
{
    for (uint32_t i = 0; i < p_count; i++)
        if (!ZVValueIsEqualTo(p_left[i], p_right[i]))
            return false;
    return true;
}

bool ZVProperListIsEqualTo(ZVProperListRef p_left, ZVProperListRef p_right)
{
    // Comparing contents lets a mutable list equal an immutable one, and a list and its unchanged
    // copy match at once because they share a target.
    ZVProperListRef t_left = ZVProperListContents(p_left);
    ZVProperListRef t_right = ZVProperListContents(p_right);
    if (t_left == t_right)
        return true;
    return t_left->length == t_right->length &&
           ZVProperListRunsAreEqual(t_left->elements, t_right->elements, t_left->length);
}

bool ZVProperListBeginsWithList(ZVProperListRef p_list, ZVProperListRef p_prefix)
{
    // The lengths are compared first, so the run never goes past the end of the list. An empty
    // prefix is found at the start of every list.
    uint32_t t_count = ZVProperListGetLength(p_prefix);
    return t_count <= ZVProperListGetLength(p_list) &&
           ZVProperListRunsAreEqual(ZVProperListElements(p_list), ZVProperListElements(p_prefix), t_count);
}

bool ZVProperListEndsWithList(ZVProperListRef p_list, ZVProperListRef p_suffix)
{
    uint32_t t_length = ZVProperListGetLength(p_list);
    uint32_t t_count = ZVProperListGetLength(p_suffix);
    return t_count <= t_length && ZVProperListRunsAreEqual(ZVProperListElements(p_list) + t_length - t_count,
                                                           ZVProperListElements(p_suffix), t_count);
}

// An empty list counts as a list of whatever type is asked for; ZVProperListIsHomogeneous handles
// that case itself, before it fetches the head.
bool ZVProperListIsListOfType(ZVProperListRef p_list, ZVValueTypeCode p_code)
{
    uint32_t t_length = ZVProperListGetLength(p_list);
    ZVValueRef *t_elements = ZVProperListElements(p_list);
    for (uint32_t i = 0; i < t_length; i++)
        if (ZVValueGetTypeCode(t_elements[i]) != p_code)
            return false;
    return true;
}

bool ZVProperListIsHomogeneous(ZVProperListRef p_list, ZVValueTypeCode &r_code)
{
    if (ZVProperListIsEmpty(p_list))
    {
        r_code = kZVValueTypeCodeNull;
        return true;
    }
    ZVValueTypeCode t_code = ZVValueGetTypeCode(ZVProperListFetchHead(p_list));
    if (!ZVProperListIsListOfType(p_list, t_code))
        return false;
    r_code = t_code;
    return true;
}

bool ZVProperListFirstIndexOfElement(ZVProperListRef p_list, ZVValueRef p_value, uint32_t p_start,
                                     uint32_t &r_offset)
{
    // The reported offset counts from p_start, not from the list's beginning: in a list of 5
    // searched from 2, a match at index 4 gives 2. Add the start before using it as an index.
    return ZVProperListFirstIndexOfElementInRange(p_list, p_value, p_start, UINT32_MAX, r_offset);
}

// The offset, from the range's start, of the first (or the last) element in the range equal to the value.
static bool ZVProperListIndexOfElementInRange(ZVProperListRef p_list, ZVValueRef p_value, uint32_t p_start,
                                              uint32_t p_count, bool p_last, uint32_t &r_offset)
{
    uint32_t t_start, t_end;
    ZVProperListClampRange(ZVProperListGetLength(p_list), p_start, p_count, t_start, t_end);
    ZVValueRef *t_elements = ZVProperListElements(p_list);
    for (uint32_t n = 0; n < t_end - t_start; n++)
    {
        // Searching for the last match walks down from the end of the range. With the range 2 to 5
        // it visits 4, 3 and 2. Only the direction differs: the offset is still counted from the
        // start of the range.
        uint32_t i = p_last ? t_end - 1 - n : t_start + n;
        if (ZVValueIsEqualTo(t_elements[i], p_value))
        {
            r_offset = i - t_start;
            return true;
        }
    }
    return false;
}

bool ZVProperListFirstIndexOfElementInRange(ZVProperListRef p_list, ZVValueRef p_value, uint32_t p_start,
                                            uint32_t p_count, uint32_t &r_offset)
{
    return ZVProperListIndexOfElementInRange(p_list, p_value, p_start, p_count, false, r_offset);
}

bool ZVProperListLastIndexOfElementInRange(ZVProperListRef p_list, ZVValueRef p_value, uint32_t p_start,
                                           uint32_t p_count, uint32_t &r_offset)
{
    return ZVProperListIndexOfElementInRange(p_list, p_value, p_start, p_count, true, r_offset);
}

bool ZVProperListFirstOffsetOfList(ZVProperListRef p_list, ZVProperListRef p_sublist, uint32_t p_start,
                                   uint32_t &r_offset)
{
    return ZVProperListFirstOffsetOfListInRange(p_list, p_sublist, p_start, UINT32_MAX, r_offset);
}

bool ZVProperListFirstOffsetOfListInRange(ZVProperListRef p_list, ZVProperListRef p_sublist, uint32_t p_start,
                                          uint32_t p_count, uint32_t &r_offset)
{
    uint32_t t_start, t_end;
    ZVProperListClampRange(ZVProperListGetLength(p_list), p_start, p_count, t_start, t_end);
    uint32_t t_count = ZVProperListGetLength(p_sublist);
    // An empty sublist is reported as not found, unlike in the prefix and suffix tests, where it
    // matches. The second test keeps t_end - t_count in the loop below from falling under the
    // start.
    if (t_count == 0 || t_count > t_end - t_start)
        return false;
    ZVValueRef *t_elements = ZVProperListElements(p_list);
    ZVValueRef *t_needle = ZVProperListElements(p_sublist);
    for (uint32_t t_at = t_start; t_at <= t_end - t_count; t_at++)
    {
        // From the sublist's last element backwards.
        uint32_t t_matched = t_count;
        // The matched count reaches 0 only when all elements agree. The test for 0 comes first, so
        // the index t_matched - 1 does not wrap.
        while (t_matched > 0 && ZVValueIsEqualTo(t_elements[t_at + t_matched - 1], t_needle[t_matched - 1]))
            t_matched--;
        if (t_matched == 0)
        {
            r_offset = t_at - t_start;
            return true;
        }
    }
    return false;
}

bool ZVProperListLastOffsetOfListInRange(ZVProperListRef p_list, ZVProperListRef p_sublist, uint32_t p_start,
                                         uint32_t p_count, uint32_t &r_offset)
{
    uint32_t t_start, t_end;
    ZVProperListClampRange(ZVProperListGetLength(p_list), p_start, p_count, t_start, t_end);
    uint32_t t_count = ZVProperListGetLength(p_sublist);
    if (t_count == 0 || t_count > t_end - t_start)
        return false;
    ZVValueRef *t_elements = ZVProperListElements(p_list);
    ZVValueRef *t_needle = ZVProperListElements(p_sublist);
    // The decrement inside the test lets the unsigned index reach the start without wrapping below
    // 0. With range 0 to 5 and a sublist of 2, t_at begins at 4, the body runs for 3, 2, 1 and 0,
    // and then the test 0 > 0 ends the loop.
    for (uint32_t t_at = t_end - t_count + 1; t_at-- > t_start;)
        if (ZVProperListRunsAreEqual(t_elements + t_at, t_needle, t_count))
        {
            r_offset = t_at - t_start;
            return true;
        }
    return false;
}

// ---- Changing.

bool ZVProperListInsertElements(ZVProperListRef p_list, const ZVValueRef *p_values, uint32_t p_count,
                                uint32_t p_index)
{
    // This must come before the overlap test below, because resolving can change which array the
    // list owns.
    if (!ZVProperListPrepareChange(p_list))
        return false;
    if (p_count == 0)
        return true;
    uint32_t t_length = p_list->length;
    // The check must be done in 64 bits. Once it has passed, t_length + p_count further down
    // cannot wrap and ask for too little room.
    if (uint64_t(t_length) + p_count > UINT32_MAX)
        return ZVErrorThrowOutOfMemory();
    // An index past the end means appending, and the functions that push onto the back pass
    // UINT32_MAX for this.
    if (p_index > t_length)
        p_index = t_length;

    // Values taken from the list's own array would move under the resize: keep a copy of them.
    ZVValueRef *t_copy = nullptr;
    // Besides values the caller took from this list, this catches ZVProperListInsertList inserting
    // a list into itself. There the values start in the shared target, and resolving may just have
    // handed that very array to the list.
    uintptr_t t_array = uintptr_t(p_list->elements);
    if (p_list->elements != nullptr && uintptr_t(p_values) < t_array + t_length * sizeof(ZVValueRef) &&
        uintptr_t(p_values + p_count) > t_array)
    {
        if (!ZVMemoryAllocateCopy(p_values, size_t(p_count) * sizeof(ZVValueRef), t_copy))
            return false;
        p_values = t_copy;
    }

    // If growing fails, no element has been moved or retained, so the list is as it was. The
    // temporary copy holds no references of its own and is freed either way.
    bool t_success = ZVProperListReserve(p_list, t_length + p_count);
    if (t_success)
    {
        ZVValueRef *t_elements = p_list->elements;
        // Opens the gap before it is filled. Inserting 2 values at index 1 of a list of 4 moves 3
        // elements from index 1 to index 3; memmove is needed because the two runs overlap.
        memmove(t_elements + p_index + p_count, t_elements + p_index, size_t(t_length - p_index) * sizeof(ZVValueRef));
        for (uint32_t i = 0; i < p_count; i++)
            t_elements[p_index + i] = ZVValueRetain(p_values[i]);
        p_list->length = t_length + p_count;
    }
    ZVMemoryDeallocate(t_copy);
    return t_success;
}

bool ZVProperListInsertElement(ZVProperListRef p_list, ZVValueRef p_value, uint32_t p_index)
{
    return ZVProperListInsertElements(p_list, &p_value, 1, p_index);
}

bool ZVProperListPushElementOntoFront(ZVProperListRef p_list, ZVValueRef p_value)
{
    return ZVProperListInsertElements(p_list, &p_value, 1, 0);
}

bool ZVProperListPushElementOntoBack(ZVProperListRef p_list, ZVValueRef p_value)
{
    // A direct mutable list with room, the usual case of a run of pushes, needs none of the insertion's
    // checks: no copy to resolve, no overlap, nothing to move.
    if ((p_list->flags & (kZVProperListFlagMutable | kZVProperListFlagIndirect)) == kZVProperListFlagMutable &&
        p_list->length < p_list->capacity)
    {
        // The length is below the capacity, so the slot exists and the increment cannot overflow.
        // Lists that are immutable, indirect or full go through the general insertion below.
        p_list->elements[p_list->length++] = ZVValueRetainInPlace(p_value);
        return true;
    }
    return ZVProperListInsertElements(p_list, &p_value, 1, UINT32_MAX);
}

bool ZVProperListPushElementsOntoFront(ZVProperListRef p_list, const ZVValueRef *p_values, uint32_t p_count)
{
    return ZVProperListInsertElements(p_list, p_values, p_count, 0);
}

bool ZVProperListPushElementsOntoBack(ZVProperListRef p_list, const ZVValueRef *p_values, uint32_t p_count)
{
    return ZVProperListInsertElements(p_list, p_values, p_count, UINT32_MAX);
}

bool ZVProperListInsertList(ZVProperListRef p_list, ZVProperListRef p_other, uint32_t p_index)
{
    // Tested before the copy, because copying a mutable p_other makes it indirect and replaces its
    // elements by immutable copies, which a refused insertion should not cause.
    if (!ZVProperListIsMutable(p_list))
        return false;
    // The immutable copy keeps the elements still while the list itself grows (also when it is the list).
    ZVProperListRef t_other;
    if (!ZVProperListCopy(p_other, t_other))
        return false;
    // The fields can be read directly because a copy is immutable and so never indirect.
    bool t_success = ZVProperListInsertElements(p_list, t_other->elements, t_other->length, p_index);
    ZVValueRelease(t_other);
    return t_success;
}

bool ZVProperListAppendList(ZVProperListRef p_list, ZVProperListRef p_other)
{
    return ZVProperListInsertList(p_list, p_other, UINT32_MAX);
}

bool ZVProperListRemoveElements(ZVProperListRef p_list, uint32_t p_start, uint32_t p_count)
{
    if (!ZVProperListPrepareChange(p_list))
        return false;
    uint32_t t_length = p_list->length;
    uint32_t t_start, t_end;
    // A range outside the list shrinks to nothing and the call succeeds without a change, so
    // success does not prove that something was removed.
    ZVProperListClampRange(t_length, p_start, p_count, t_start, t_end);
    uint32_t t_removed = t_end - t_start;
    if (t_removed == 0)
        return true;
    // The removed run is rotated to the end and the length cut before any of it is released, so that a
    // release that runs code reading the list finds it whole.
    ZVValueRef *t_elements = p_list->elements;
    // Removing 2 elements at index 1 from a, b, c, d, e gives a, d, e, b, c. The length is then
    // cut to 3 and the last two are released.
    std::rotate(t_elements + t_start, t_elements + t_end, t_elements + t_length);
    p_list->length = t_length - t_removed;
    ZVProperListReleaseValues(t_elements + p_list->length, t_removed);
    ZVProperListTrimAfterRemoval(p_list);
    return true;
}

bool ZVProperListRemoveElement(ZVProperListRef p_list, uint32_t p_index)
{
    return ZVProperListRemoveElements(p_list, p_index, 1);
}

// Takes the element at the index out of the list, handing its reference to the caller.
static bool ZVProperListTakeElement(ZVProperListRef p_list, uint32_t p_index, ZVValueRef &r_value)
{
    // The index must lie within the list. Both callers see to it: the front uses 0, which this
    // length test covers, and the back checks the length before subtracting 1.
    if (!ZVProperListPrepareChange(p_list) || p_list->length == 0)
        return false;
    ZVValueRef *t_elements = p_list->elements;
    uint32_t t_length = p_list->length;
    // The list's reference moves to the caller, so it is neither retained nor released. Closing
    // the gap overwrites the slot or, for the last element, the shorter length leaves it out.
    r_value = t_elements[p_index];
    memmove(t_elements + p_index, t_elements + p_index + 1, size_t(t_length - p_index - 1) * sizeof(ZVValueRef));
    p_list->length = t_length - 1;
    ZVProperListTrimAfterRemoval(p_list);
    return true;
}

bool ZVProperListPopFront(ZVProperListRef p_list, ZVValueRef &r_value)
{
    return ZVProperListTakeElement(p_list, 0, r_value);
}

bool ZVProperListPopBack(ZVProperListRef p_list, ZVValueRef &r_value)
{
    // The length is tested first since an empty list would turn t_length - 1 into the largest
    // index.
    uint32_t t_length = ZVProperListGetLength(p_list);
    return t_length != 0 && ZVProperListTakeElement(p_list, t_length - 1, r_value);
}

bool ZVProperListReverse(ZVProperListRef p_list)
{
    if (!ZVProperListPrepareChange(p_list))
        return false;
    ZVValueRef *t_elements = p_list->elements;
    // t_high is one past the last slot not yet swapped. With 5 elements the swaps are 0 with 4 and
    // 1 with 3, and the middle one stays. Writing the test as t_low + 1 avoids subtracting from a
    // length of 0.
    for (uint32_t t_low = 0, t_high = p_list->length; t_high > t_low + 1;)
    {
        t_high--;
        ZVValueRef t_value = t_elements[t_low];
        t_elements[t_low] = t_elements[t_high];
        t_elements[t_high] = t_value;
        t_low++;
    }
    return true;
}

bool ZVProperListSort(ZVProperListRef p_list, bool p_flag, ZVProperListCompareCallback p_compare)
{
    (void)p_flag;
    if (!ZVProperListPrepareChange(p_list))
        return false;
    // The callback goes straight to qsort, so it receives the addresses of two slots and not the
    // values themselves. qsort does not promise to keep equal elements in order;
    // ZVProperListStableSort does.
    if (p_list->length > 1)
        qsort(p_list->elements, p_list->length, sizeof(ZVValueRef), p_compare);
    return true;
}

// Top-down merge sort of a run, merging through the work array. In both directions the head of the first
// half wins ties, which keeps equal elements in their order.
static void ZVProperListMergeSort(ZVValueRef *x_run, uint32_t p_count, ZVValueRef *p_work, bool p_descending,
                                  ZVProperListStableCompareCallback p_compare, void *p_context)
{
    if (p_count < 2)
        return;
    // The halves are sorted one after the other and each is finished with the work array before
    // the merge here uses it, so one array as long as the whole list serves all levels.
    uint32_t t_half = p_count / 2;
    ZVProperListMergeSort(x_run, t_half, p_work, p_descending, p_compare, p_context);
    ZVProperListMergeSort(x_run + t_half, p_count - t_half, p_work, p_descending, p_compare, p_context);
    uint32_t t_first = 0, t_second = t_half, t_merged = 0;
    while (t_first < t_half && t_second < p_count)
    {
        // The run is not written until the merge ends, so while the callback runs the list still
        // holds each of its elements once. The callback must not change the list, as the sort
        // keeps working on the array it was given.
        int t_order = p_compare(p_context, x_run[t_first], x_run[t_second]);
        // Descending order is decided here and not by reversing an ascending result, which would
        // also reverse equal elements.
        if (p_descending ? t_order >= 0 : t_order <= 0)
            p_work[t_merged++] = x_run[t_first++];
        else
            p_work[t_merged++] = x_run[t_second++];
    }
    // With the halves 3, 5 and 1, 9 the merge writes 1, 3, 5 and stops with 9 left over. Only
    // those three are copied back, and 9 is already in its place.
    while (t_first < t_half)
        p_work[t_merged++] = x_run[t_first++];
    // What is left of the second half already sits at the end of the run.
    memcpy(x_run, p_work, size_t(t_merged) * sizeof(ZVValueRef));
}

bool ZVProperListStableSort(ZVProperListRef p_list, bool p_descending, ZVProperListStableCompareCallback p_compare,
                            void *p_context)
{
    if (!ZVProperListPrepareChange(p_list))
        return false;
    uint32_t t_length = p_list->length;
    if (t_length < 2)
        return true;
    ZVValueRef *t_work;
    // If there is no memory for the work array, the order of the elements is left as it was. The
    // array only carries pointers during merges, so it is freed without releasing them.
    if (!ZVMemoryAllocate(size_t(t_length) * sizeof(ZVValueRef), t_work))
        return false;
    ZVProperListMergeSort(p_list->elements, t_length, t_work, p_descending, p_compare, p_context);
    ZVMemoryDeallocate(t_work);
    return true;
}

// ---- As a value.

static void ZVProperListDestroyOp(ZVValueRef p_value)
{
    ZVProperListRef t_list = static_cast<ZVProperListRef>(p_value);
    if (ZVProperListIsIndirect(t_list))
    {
        // The target may hold this list's spare room; while others keep it, no list will take the room back.
        ZVProperListRef t_target = t_list->target;
        // More than one reference means that someone besides this list keeps the target. Were this
        // the only one, the release below would free the whole array and shrinking it first would
        // be wasted work.
        if (t_target->references > 1)
            ZVProperListTrimToLength(t_target);
        ZVValueRelease(t_target);
        // An indirect list owns no elements itself, so the direct path below must not run for it.
        return;
    }
    ZVProperListReleaseValues(t_list->elements, t_list->length);
    ZVMemoryDeallocate(t_list->elements);
}

static bool ZVProperListImmutableCopyOp(ZVValueRef p_value, bool p_release, ZVValueRef &r_copy)
{
    // The release flag picks the form that consumes the caller's reference. Both report failure
    // with the reference still in the caller's hands.
    ZVProperListRef t_copy;
    if (!(p_release ? ZVProperListCopyAndRelease(static_cast<ZVProperListRef>(p_value), t_copy)
                    : ZVProperListCopy(static_cast<ZVProperListRef>(p_value), t_copy)))
        return false;
    r_copy = t_copy;
    return true;
}

static bool ZVProperListIsEqualToOp(ZVValueRef p_left, ZVValueRef p_right)
{
    return ZVProperListIsEqualTo(static_cast<ZVProperListRef>(p_left), static_cast<ZVProperListRef>(p_right));
}

static uint32_t ZVProperListHashOp(ZVValueRef p_value)
{
    // Equal lists have equal lengths, so they also hash alike, as the uniquing table needs. Lists
    // of one length share a hash and are told apart by the equality operation.
    return ZVProperListGetLength(static_cast<ZVProperListRef>(p_value));
}

static bool ZVProperListCopyDescriptionOp(ZVValueRef p_value, ZVStringRef &r_description)
{
    ZVProperListRef t_list = static_cast<ZVProperListRef>(p_value);
    if (ZVProperListIsEmpty(t_list))
        return ZVStringFormat(r_description, "[]");
    ZVStringRef t_separator;
    if (!ZVStringCreateWithNativeChars(", ", 2, t_separator))
        return false;
    ZVListRef t_joined;
    bool t_success = ZVListCreateMutable(t_separator, t_joined);
    // The separator is released whether or not the joined list was created, so neither outcome
    // needs to deal with it later.
    ZVValueRelease(t_separator);
    if (!t_success)
        return false;
    // Each element is described by its own type, so nested lists come out in nested brackets. The
    // first failure ends the loop, and the cleanup below runs in both cases.
    for (uint32_t i = 0; t_success && i < ZVProperListGetLength(t_list); i++)
    {
        ZVStringRef t_element;
        t_success = ZVValueCopyDescription(ZVProperListElements(t_list)[i], t_element);
        if (t_success)
        {
            t_success = ZVListAppend(t_joined, t_element);
            ZVValueRelease(t_element);
        }
    }
    ZVStringRef t_text = nullptr;
    // The chain stops at the first failure, so the final text is only made from a complete list of
    // descriptions.
    t_success = t_success && ZVListCopyAsString(t_joined, t_text) && ZVStringFormat(r_description, "[%@]", t_text);
    ZVValueRelease(t_text);
    ZVValueRelease(t_joined);
    return t_success;
}

static const ZVValueTypeOps s_proper_list_ops = {
    ZVProperListDestroyOp, ZVProperListImmutableCopyOp, ZVProperListIsEqualToOp, ZVProperListHashOp,
    ZVProperListCopyDescriptionOp, nullptr, nullptr,
};

bool ZVProperListInitialize()
{
    ZVValueSetTypeOps(kZVValueTypeCodeProperList, &s_proper_list_ops);
    // Made directly from a record because ZVProperListCreate answers an empty request with this
    // very list, which does not exist yet. The operations are registered first, before a list
    // exists that could need them.
    return ZVProperListCreateRecord(0, kZVEmptyProperList);
}

void ZVProperListFinalize()
{
    // Drops the module's own reference. No function that may return or share the empty list can be
    // used after this until ZVProperListInitialize has run again.
    ZVValueRelease(kZVEmptyProperList);
    kZVEmptyProperList = nullptr;
}
