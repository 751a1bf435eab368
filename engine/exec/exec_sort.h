// The two sorting engines of the sort command: the keyed item sort (cards, lines and items of fields)
// and the index sort of the chunks of a text. Both are stable merge sorts: keys are computed once per item
// and equal keys keep their order of arrival.
#pragma once

#include <cstdint>

#include "engine/exec/exec_navigation.h"
#include "engine/stacks/sort_services.h"
#include "foundation/value.h"

class ZVExecContext;
class ZVExpression;
class ZVObject;

// Sort types (ZVSortType) come with the card sort; directions, units and items with the keyed sort.

// The key of values that are not numbers.
constexpr double kZVSortLowestNumber = -1.7976931348623157e308;

// Computes one item's key into p_items[x_index] and increments the index.
void ZVStringsSortAddItem(ZVExecContext &x_context, ZVSortItem *p_items, uint32_t &x_index, uint32_t p_type,
                          ZVValueRef p_value, ZVExpression *p_key, void *p_payload);
// Sorts in place and releases the keys.
void ZVStringsSortItems(ZVSortItem *p_items, uint32_t p_count, uint32_t p_direction, uint32_t p_type,
                        uint32_t p_options);
void ZVStringsSortMerge(ZVSortItem *p_items, uint32_t p_count, ZVSortItem *p_scratch, uint32_t p_type,
                        bool p_descending, uint32_t p_options);

// The chunks in sorted order: r_sorted receives the same (retained) strings reordered.
bool ZVStringsSortChunks(ZVExecContext &x_context, uint32_t p_direction, uint32_t p_type,
                         ZVStringRef *p_chunks, uint32_t p_count, ZVExpression *p_key, ZVStringRef *&r_sorted,
                         uint32_t &r_count);
// p_compare answers <0, 0, >0 for the keys of two indices.
void ZVStringsMergeSortIndices(uint32_t *p_indices, uint32_t p_count, uint32_t *p_scratch,
                               int (*p_compare)(const void *p_keys, uint32_t p_left, uint32_t p_right),
                               const void *p_keys, bool p_descending);

// sort [lines | items of] a text: r_sorted is the text with its chunks reordered.
void ZVInterfaceExecSortContainer(ZVExecContext &x_context, ZVStringRef p_text, uint32_t p_unit, bool p_ascending,
                                  uint32_t p_type, ZVExpression *p_key, ZVStringRef &r_sorted);
// The field sorts its own lines (its text for other units); an object that is no field fails with 551.
void ZVInterfaceExecSortField(ZVExecContext &x_context, ZVObject *p_field, uint32_t p_part, uint32_t p_unit,
                              bool p_ascending, uint32_t p_type, ZVExpression *p_key);
