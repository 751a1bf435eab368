#include "engine/stacks/sort_services.h"

// Without the sort engine no key is computed and everything keeps the order it came in.
static void DefaultAddItem(ZVExecContext &, ZVSortItem *p_items, uint32_t &x_index, uint32_t, ZVValueRef,
                           ZVExpression *, void *p_payload)
{
    p_items[x_index++] = ZVSortItem{nullptr, 0.0, p_payload};
}

static void DefaultSortItems(ZVSortItem *, uint32_t, uint32_t, uint32_t, uint32_t) {}

static void DefaultSortText(ZVExecContext &, ZVStringRef p_text, uint32_t, bool, uint32_t, ZVExpression *,
                            ZVStringRef &r_sorted)
{
    r_sorted = ZVValueRetain(p_text);
}

static constexpr ZVSortServices kDefaults = {DefaultAddItem, DefaultSortItems, DefaultSortText};
constinit ZVSeam<ZVSortServices> g_zv_sort_services("sort", kDefaults);
