// The keyed sort that stacks and fields use to reorder their cards and lines. Its engine (the keys of each
// sort type, collation, dates) is the sort command's, in the exec layer, which installs it here.
#pragma once

#include <cstdint>

#include "engine/objects/seam.h"
#include "foundation/value.h"

class ZVExecContext;
class ZVExpression;

// Directions are the ids of the sort table's words.
enum ZVSortDirection : uint32_t
{
    kZVSortAscending = 12,
    kZVSortDescending = 13,
};
// Units of the sort command.
enum ZVSortUnit : uint32_t
{
    kZVSortUnitNone = 60,
    kZVSortUnitLine = 61,
    kZVSortUnitItem = 64,
    kZVSortUnitCard = 46,
    kZVSortUnitMarkedCard = 47,
};

// One item of the keyed sort; the key is a string, data or a number by type (owned until sort_items
// releases it).
struct ZVSortItem
{
    ZVValueRef key;
    double number;
    void *payload;
};

struct ZVSortServices
{
    // Computes one item's key into p_items[x_index] and increments the index.
    void (*add_item)(ZVExecContext &x_context, ZVSortItem *p_items, uint32_t &x_index, uint32_t p_type,
                     ZVValueRef p_value, ZVExpression *p_key, void *p_payload);
    // Sorts in place (stable) and releases the keys.
    void (*sort_items)(ZVSortItem *p_items, uint32_t p_count, uint32_t p_direction, uint32_t p_type,
                       uint32_t p_options);
    // The text with its chunks of p_unit (lines, items, ...) reordered.
    void (*sort_text)(ZVExecContext &x_context, ZVStringRef p_text, uint32_t p_unit, bool p_ascending,
                      uint32_t p_type, ZVExpression *p_key, ZVStringRef &r_sorted);
};

extern ZVSeam<ZVSortServices> g_zv_sort_services;
