// Proper lists: ordered sequences of values indexed from 0.
//
// A mutable list shares the element array of an immutable one until its first change (copy on write);
// before a mutable list's contents are shared every element is replaced by its immutable copy.
#pragma once

#include <cstdint>

#include "foundation/value.h"

// The immutable empty list; the default value of the list type. Alive between the foundation's initialise
// and finalise.
extern ZVProperListRef kZVEmptyProperList;

typedef bool (*ZVProperListApplyCallback)(void *p_context, ZVValueRef p_element);
typedef bool (*ZVProperListMapCallback)(void *p_context, ZVValueRef p_element, ZVValueRef &r_value);
// The standard library's comparison: pointers to the two element slots (ZVValueRef *).
typedef int (*ZVProperListCompareCallback)(const void *p_left, const void *p_right);
typedef int (*ZVProperListStableCompareCallback)(void *p_context, ZVValueRef p_left, ZVValueRef p_right);

// Creating and copying (the caller owns the result).
// An immutable list of the values, each retained.
bool ZVProperListCreate(const ZVValueRef *p_values, uint32_t p_count, ZVProperListRef &r_list);
bool ZVProperListCreateMutable(ZVProperListRef &r_list);
// Takes over an array of retained values made by the foundation allocator (not on failure).
bool ZVProperListCreateWithValuesAndRelease(ZVValueRef *p_values, uint32_t p_count, ZVProperListRef &r_list);

// One element per item of a contiguous array of C items of the foreign type, stepping by its size: the
// type's import makes the element when it has one; otherwise the item is boxed as a foreign value.
bool ZVProperListCreateWithForeignValues(ZVTypeInfoRef p_type, const void *p_contents, uint32_t p_count,
                                         ZVProperListRef &r_list);
// A new zero-filled array (free it with ZVMemoryDeleteArray) of one item of the foreign type per element:
// a foreign value of exactly that type is copied, a value of its bridge type exported; any other element
// fails the call (the list adds no error of its own).
bool ZVProperListConvertToForeignValues(ZVProperListRef p_list, ZVTypeInfoRef p_type, void *&r_contents,
                                        uint32_t &r_count);

bool ZVProperListCopy(ZVProperListRef p_list, ZVProperListRef &r_copy);
bool ZVProperListCopyAndRelease(ZVProperListRef p_list, ZVProperListRef &r_copy);
bool ZVProperListMutableCopy(ZVProperListRef p_list, ZVProperListRef &r_copy);
bool ZVProperListMutableCopyAndRelease(ZVProperListRef p_list, ZVProperListRef &r_copy);
// The elements of the clamped range, as an immutable list.
bool ZVProperListCopySublist(ZVProperListRef p_list, uint32_t p_start, uint32_t p_count,
                             ZVProperListRef &r_sublist);
// An immutable array holding element i under the index name i + 1.
bool ZVProperListConvertToArray(ZVProperListRef p_list, ZVArrayRef &r_array);

// Reading (borrowed results; none can fail).
bool ZVProperListIsMutable(ZVProperListRef p_list);
uint32_t ZVProperListGetLength(ZVProperListRef p_list);
bool ZVProperListIsEmpty(ZVProperListRef p_list);
// The list must not be empty.
ZVValueRef ZVProperListFetchHead(ZVProperListRef p_list);
ZVValueRef ZVProperListFetchTail(ZVProperListRef p_list);
// kZVNull at or beyond the length.
ZVValueRef ZVProperListFetchElementAtIndex(ZVProperListRef p_list, uint32_t p_index);
// The position starts at 0; false when it has reached the length.
bool ZVProperListIterate(ZVProperListRef p_list, uint32_t &x_position, ZVValueRef &r_element);
// Stops with false at the first callback that answers false.
bool ZVProperListApply(ZVProperListRef p_list, ZVProperListApplyCallback p_callback, void *p_context);
// The callback's results form a new immutable list; a failing callback fails the call.
bool ZVProperListMap(ZVProperListRef p_list, ZVProperListMapCallback p_callback, ZVProperListRef &r_list,
                     void *p_context);
bool ZVProperListIsEqualTo(ZVProperListRef p_left, ZVProperListRef p_right);
// An empty prefix or suffix always matches.
bool ZVProperListBeginsWithList(ZVProperListRef p_list, ZVProperListRef p_prefix);
bool ZVProperListEndsWithList(ZVProperListRef p_list, ZVProperListRef p_suffix);
// Every element has the type code (true for an empty list).
bool ZVProperListIsListOfType(ZVProperListRef p_list, ZVValueTypeCode p_code);
// Code 0 and true for an empty list; the shared code, or false (no error) when the elements differ.
bool ZVProperListIsHomogeneous(ZVProperListRef p_list, ZVValueTypeCode &r_code);

// Searches answer offsets counted from the start (of the clamped range); false with no error when none.
bool ZVProperListFirstIndexOfElement(ZVProperListRef p_list, ZVValueRef p_value, uint32_t p_start,
                                     uint32_t &r_offset);
bool ZVProperListFirstIndexOfElementInRange(ZVProperListRef p_list, ZVValueRef p_value, uint32_t p_start,
                                            uint32_t p_count, uint32_t &r_offset);
bool ZVProperListLastIndexOfElementInRange(ZVProperListRef p_list, ZVValueRef p_value, uint32_t p_start,
                                           uint32_t p_count, uint32_t &r_offset);
// The sublist must lie wholly inside the range; an empty sublist is never found.
bool ZVProperListFirstOffsetOfList(ZVProperListRef p_list, ZVProperListRef p_sublist, uint32_t p_start,
                                   uint32_t &r_offset);
bool ZVProperListFirstOffsetOfListInRange(ZVProperListRef p_list, ZVProperListRef p_sublist, uint32_t p_start,
                                          uint32_t p_count, uint32_t &r_offset);
bool ZVProperListLastOffsetOfListInRange(ZVProperListRef p_list, ZVProperListRef p_sublist, uint32_t p_start,
                                         uint32_t p_count, uint32_t &r_offset);

// Changing. The list must be mutable (false with no error pending otherwise); each call otherwise fails
// only when memory runs out, leaving the list as it was. Inserted values are retained.
bool ZVProperListPushElementOntoFront(ZVProperListRef p_list, ZVValueRef p_value);
bool ZVProperListPushElementOntoBack(ZVProperListRef p_list, ZVValueRef p_value);
bool ZVProperListPushElementsOntoFront(ZVProperListRef p_list, const ZVValueRef *p_values, uint32_t p_count);
bool ZVProperListPushElementsOntoBack(ZVProperListRef p_list, const ZVValueRef *p_values, uint32_t p_count);
// The index must be at most the length.
bool ZVProperListInsertElement(ZVProperListRef p_list, ZVValueRef p_value, uint32_t p_index);
bool ZVProperListInsertElements(ZVProperListRef p_list, const ZVValueRef *p_values, uint32_t p_count,
                                uint32_t p_index);
// The other list may be the list itself.
bool ZVProperListAppendList(ZVProperListRef p_list, ZVProperListRef p_other);
bool ZVProperListInsertList(ZVProperListRef p_list, ZVProperListRef p_other, uint32_t p_index);
// The list must not be empty; the caller receives the element's reference.
bool ZVProperListPopFront(ZVProperListRef p_list, ZVValueRef &r_value);
bool ZVProperListPopBack(ZVProperListRef p_list, ZVValueRef &r_value);
// The range must lie inside the list.
bool ZVProperListRemoveElement(ZVProperListRef p_list, uint32_t p_index);
bool ZVProperListRemoveElements(ZVProperListRef p_list, uint32_t p_start, uint32_t p_count);
bool ZVProperListReverse(ZVProperListRef p_list);
// Ascending by compare with the standard library's quicksort (not stable); the flag is not consulted.
bool ZVProperListSort(ZVProperListRef p_list, bool p_flag, ZVProperListCompareCallback p_compare);
// Merge sort: equal elements keep their order, ascending or descending.
bool ZVProperListStableSort(ZVProperListRef p_list, bool p_descending, ZVProperListStableCompareCallback p_compare,
                            void *p_context);
