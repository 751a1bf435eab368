#include "engine/exec/exec_sort.h"


#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "engine/exec/exec_containers.h"
#include "engine/exec/exec_dates.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/script_hooks.h"
#include "engine/script/variable.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/unicode.h"

namespace
{

// The collator of international sorts: the engine's locale, accents always counted, case only when the
// comparison is case-sensitive. Null when the locale has none.
struct CollatorDeleter
{
    void operator()(__ZVUnicodeCollator *p_collator) const
    {
        ZVUnicodeDestroyCollator(p_collator);
    }
};
using Collator = std::unique_ptr<__ZVUnicodeCollator, CollatorDeleter>;

Collator MakeCollator(uint32_t p_options)
{
    ZVUnicodeCollatorRef t_collator;
    if (!ZVUnicodeCreateProcessCollator((p_options & kZVStringOptionCaseless) != 0, t_collator))
    {
        // Without a collator (ICU has none for the locale, or no shared ICU) every text keys alike, as when
        // ICU cannot make one.
        ZVErrorReset();
        return nullptr;
    }
    return Collator(t_collator);
}

// The collation key of a text as data; empty data on failure.
ZVDataRef CollationKey(ZVUnicodeCollatorRef p_collator, ZVStringRef p_text)
{
    ZVDataRef t_key = nullptr;
    const unichar_t *t_chars = ZVStringGetCharPtr(p_text);
    byte_t *t_bytes;
    uint32_t t_size;
    if (p_collator != nullptr && t_chars != nullptr &&
        ZVUnicodeCollatorCreateSortKey(p_collator, t_chars, ZVStringGetLength(p_text), t_bytes, t_size))
    {
        // The key ends with a zero byte that is not part of it.
        if (!ZVDataCreateWithBytes(t_bytes, t_size - 1, t_key))
            t_key = nullptr;
        ZVMemoryDeallocate(t_bytes);
    }
    if (t_key == nullptr)
        t_key = ZVDataRef(ZVValueRetain(kZVEmptyData));
    return t_key;
}

// The numeric key of a value: its number, else the longest run of digits, signs and points after leading
// white space, else the lowest number.
double NumericKey(ZVExecContext &x_context, ZVValueRef p_value)
{
    // An empty value would convert to 0, but sorts with the values that are not numbers.
    ZVValueTypeCode t_code = p_value != nullptr ? ZVValueGetTypeCode(p_value) : kZVValueTypeCodeNull;
    if (t_code == kZVValueTypeCodeNull ||
        ((t_code == kZVValueTypeCodeString || t_code == kZVValueTypeCodeName) &&
         ZVStringIsEmpty(t_code == kZVValueTypeCodeName ? ZVNameGetString(ZVNameRef(p_value)) : ZVStringRef(p_value))))
        return kZVSortLowestNumber;
    ZVExecStatus t_status = x_context.GetStatus();
    double t_number = 0;
    bool t_converted;
    {
        ZVErrorSuppression t_suppress;
        t_converted = x_context.ConvertToReal(p_value, t_number);
    }
    x_context.SetStatus(t_status);
    if (t_converted)
        return t_number;
    ZVAutoRelease<ZVStringRef> t_text;
    if (!x_context.ConvertToString(p_value, t_text.Out()))
    {
        x_context.SetStatus(t_status);
        return kZVSortLowestNumber;
    }
    const char *t_chars = ZVStringGetCString(t_text.Get());
    if (t_chars == nullptr)
        return kZVSortLowestNumber;
    while (*t_chars != '\0' && std::isspace(static_cast<unsigned char>(*t_chars)))
        t_chars++;
    size_t t_run = 0;
    while (t_chars[t_run] != '\0' && (std::isdigit(static_cast<unsigned char>(t_chars[t_run])) ||
                                      t_chars[t_run] == '+' || t_chars[t_run] == '-' || t_chars[t_run] == '.'))
        t_run++;
    if (t_run == 0)
        return kZVSortLowestNumber;
    char t_buffer[64];
    if (t_run >= sizeof(t_buffer))
        t_run = sizeof(t_buffer) - 1;
    std::memcpy(t_buffer, t_chars, t_run);
    t_buffer[t_run] = '\0';
    char *t_end = nullptr;
    double t_value = std::strtod(t_buffer, &t_end);
    if (t_end == t_buffer)
        return kZVSortLowestNumber;
    return t_value;
}

double DateTimeKey(ZVExecContext &x_context, ZVValueRef p_value)
{
    if (p_value == nullptr)
        return kZVSortLowestNumber;
    ZVExecStatus t_status = x_context.GetStatus();
    ZVDateItems t_items;
    double t_seconds = 0;
    bool t_ok;
    {
        ZVErrorSuppression t_suppress;
        t_ok = ZVDateParseValue(x_context, p_value, 0, 0, t_items) && ZVDateItemsToSeconds(t_items, t_seconds);
    }
    x_context.SetStatus(t_status);
    return t_ok ? t_seconds : kZVSortLowestNumber;
}

// The text key: the value's text, folded when the comparison is not exact.
ZVStringRef TextKey(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_options)
{
    ZVExecStatus t_status = x_context.GetStatus();
    ZVStringRef t_text = nullptr;
    if (p_value == nullptr || !x_context.ConvertToString(p_value, t_text))
    {
        x_context.SetStatus(t_status);
        return ZVStringRef(ZVValueRetain(kZVEmptyString));
    }
    if (p_options == kZVStringOptionExact)
        return t_text;
    ZVStringRef t_folded = nullptr;
    if (!ZVStringMutableCopyAndRelease(t_text, t_folded) || !ZVStringFold(t_folded, ZVStringOptions(p_options)))
    {
        ZVValueRelease(t_folded);
        return ZVStringRef(ZVValueRetain(kZVEmptyString));
    }
    return t_folded;
}

ZVDataRef DataKey(ZVExecContext &x_context, ZVValueRef p_value)
{
    ZVExecStatus t_status = x_context.GetStatus();
    ZVDataRef t_data = nullptr;
    if (p_value == nullptr || !x_context.ConvertToData(p_value, t_data))
    {
        x_context.SetStatus(t_status);
        return ZVDataRef(ZVValueRetain(kZVEmptyData));
    }
    return t_data;
}

// The key source of one value: the key expression evaluated with "each" holding the value, or the value
// itself; null when the expression fails.
ZVValueRef KeySource(ZVExecContext &x_context, ZVValueRef p_value, ZVExpression *p_key, bool p_fallback)
{
    if (p_key == nullptr)
        return ZVValueRetain(p_value);
    ZVVariable *t_each = ZVEngineGetEachVariable();
    ZVExecStatus t_status = x_context.GetStatus();
    ZVValueRef t_key = nullptr;
    bool t_evaluated = false;
    if (t_each != nullptr && t_each->SetValue(p_value))
    {
        ZVErrorSuppression t_suppress;
        t_evaluated = x_context.EvalExprAsValue(p_key, 0, t_key);
    }
    x_context.SetStatus(t_status);
    if (t_evaluated)
        return t_key;
    return p_fallback ? ZVValueRetain(p_value) : nullptr;
}

bool IsNumericType(uint32_t p_type)
{
    return p_type == kZVSortTypeNumeric || p_type == kZVSortTypeDateTime;
}

int CompareItems(const ZVSortItem &p_left, const ZVSortItem &p_right, uint32_t p_type)
{
    if (IsNumericType(p_type))
        return p_left.number < p_right.number ? -1 : (p_left.number > p_right.number ? 1 : 0);
    if (p_type == kZVSortTypeBinary || p_type == kZVSortTypeInternational)
        return ZVDataCompareTo(ZVDataRef(p_left.key), ZVDataRef(p_right.key));
    return ZVStringCompareTo(ZVStringRef(p_left.key), ZVStringRef(p_right.key), kZVStringOptionExact);
}

// A key with the first eight bytes of its text or data cached beside it, so that most comparisons of a large
// sort read only the entry array and not the scattered key records. Bytes are packed first byte highest and
// padded with zeros: two prefixes that differ order as the whole keys do (a zero pad stands below any byte
// of a longer key, as the shorter key does). UTF-16 text orders by code point against native text, so it
// carries no prefix and is always compared whole.
struct SortEntry
{
    uint64_t prefix;
    double number;
    ZVValueRef key;
    uint32_t index;
    bool has_prefix;
};

uint64_t PackPrefix(const byte_t *p_bytes, uint32_t p_length)
{
    uint64_t t_prefix = 0;
    for (uint32_t i = 0; i < 8; i++)
        t_prefix = (t_prefix << 8) | (i < p_length ? p_bytes[i] : 0);
    return t_prefix;
}

void SetEntryKey(SortEntry &x_entry, ZVValueRef p_key, uint32_t p_type)
{
    x_entry.key = p_key;
    x_entry.has_prefix = false;
    x_entry.prefix = 0;
    if (p_key == nullptr || IsNumericType(p_type))
        return;
    if (p_type == kZVSortTypeBinary || p_type == kZVSortTypeInternational)
    {
        x_entry.prefix = PackPrefix(ZVDataGetBytePtr(ZVDataRef(p_key)), ZVDataGetLength(ZVDataRef(p_key)));
        x_entry.has_prefix = true;
        return;
    }
    const char_t *t_native = ZVStringIsNative(ZVStringRef(p_key)) ? ZVStringGetNativeCharPtr(ZVStringRef(p_key))
                                                                    : nullptr;
    uint32_t t_length = ZVStringGetLength(ZVStringRef(p_key));
    if (t_native == nullptr && t_length != 0)
        return;
    x_entry.prefix = PackPrefix(reinterpret_cast<const byte_t *>(t_native), t_length);
    x_entry.has_prefix = true;
}

int CompareEntries(const SortEntry &p_left, const SortEntry &p_right, uint32_t p_type)
{
    if (IsNumericType(p_type))
        return p_left.number < p_right.number ? -1 : (p_left.number > p_right.number ? 1 : 0);
    if (p_left.has_prefix && p_right.has_prefix && p_left.prefix != p_right.prefix)
        return p_left.prefix < p_right.prefix ? -1 : 1;
    if (p_type == kZVSortTypeBinary || p_type == kZVSortTypeInternational)
        return ZVDataCompareTo(ZVDataRef(p_left.key), ZVDataRef(p_right.key));
    return ZVStringCompareTo(ZVStringRef(p_left.key), ZVStringRef(p_right.key), kZVStringOptionExact);
}

void MergeSortEntries(SortEntry *p_entries, uint32_t p_count, SortEntry *p_scratch, uint32_t p_type,
                      bool p_descending)
{
    if (p_count < 2)
        return;
    uint32_t t_half = p_count / 2;
    MergeSortEntries(p_entries, t_half, p_scratch, p_type, p_descending);
    MergeSortEntries(p_entries + t_half, p_count - t_half, p_scratch, p_type, p_descending);
    uint32_t l = 0, r = t_half, o = 0;
    while (l < t_half && r < p_count)
    {
        int t_order = CompareEntries(p_entries[l], p_entries[r], p_type);
        // Ties take the left one: equal keys keep their order of arrival.
        bool t_left = p_descending ? t_order >= 0 : t_order <= 0;
        p_scratch[o++] = t_left ? p_entries[l++] : p_entries[r++];
    }
    while (l < t_half)
        p_scratch[o++] = p_entries[l++];
    // What is left of the right half is already in place.
    std::memcpy(p_entries, p_scratch, o * sizeof(SortEntry));
}

} // namespace

void ZVStringsSortAddItem(ZVExecContext &x_context, ZVSortItem *p_items, uint32_t &x_index, uint32_t p_type,
                          ZVValueRef p_value, ZVExpression *p_key, void *p_payload)
{
    ZVSortItem &t_item = p_items[x_index];
    t_item.key = nullptr;
    t_item.number = 0;
    t_item.payload = p_payload;
    ZVValueRef t_source = KeySource(x_context, p_value, p_key, false);
    uint32_t t_options = x_context.GetStringComparisonOptions();
    switch (p_type)
    {
    case kZVSortTypeBinary:
        t_item.key = DataKey(x_context, t_source);
        break;
    case kZVSortTypeNumeric:
        t_item.number = NumericKey(x_context, t_source);
        break;
    case kZVSortTypeDateTime:
        t_item.number = DateTimeKey(x_context, t_source);
        break;
    case kZVSortTypeInternational:
    {
        Collator t_collator = MakeCollator(t_options);
        ZVAutoRelease<ZVStringRef> t_text;
        t_text.Out() = TextKey(x_context, t_source, kZVStringOptionExact);
        t_item.key = CollationKey(t_collator.get(), t_text.Get());
        break;
    }
    default:
        t_item.key = TextKey(x_context, t_source, (t_options & kZVStringOptionCaseless) != 0 ? t_options : 0);
        break;
    }
    ZVValueRelease(t_source);
    x_index++;
}

void ZVStringsSortMerge(ZVSortItem *p_items, uint32_t p_count, ZVSortItem *p_scratch, uint32_t p_type,
                        bool p_descending, uint32_t p_options)
{
    if (p_count < 2)
        return;
    uint32_t t_half = p_count / 2;
    ZVStringsSortMerge(p_items, t_half, p_scratch, p_type, p_descending, p_options);
    ZVStringsSortMerge(p_items + t_half, p_count - t_half, p_scratch, p_type, p_descending, p_options);
    uint32_t l = 0, r = t_half, o = 0;
    while (l < t_half && r < p_count)
    {
        int t_order = CompareItems(p_items[l], p_items[r], p_type);
        // Ties take the left one: equal keys keep their order of arrival.
        bool t_left = p_descending ? t_order >= 0 : t_order <= 0;
        p_scratch[o++] = t_left ? p_items[l++] : p_items[r++];
    }
    while (l < t_half)
        p_scratch[o++] = p_items[l++];
    // What is left of the right half is already in place.
    for (uint32_t i = 0; i < o; i++)
        p_items[i] = p_scratch[i];
}

void ZVStringsSortItems(ZVSortItem *p_items, uint32_t p_count, uint32_t p_direction, uint32_t p_type,
                        uint32_t p_options)
{
    if (p_count >= 2)
    {
        SortEntry *t_entries = new (std::nothrow) SortEntry[p_count];
        SortEntry *t_scratch = t_entries != nullptr ? new (std::nothrow) SortEntry[p_count] : nullptr;
        ZVSortItem *t_order = t_scratch != nullptr ? new (std::nothrow) ZVSortItem[p_count] : nullptr;
        if (t_order != nullptr)
        {
            for (uint32_t i = 0; i < p_count; i++)
            {
                t_entries[i].number = p_items[i].number;
                t_entries[i].index = i;
                SetEntryKey(t_entries[i], p_items[i].key, p_type);
            }
            MergeSortEntries(t_entries, p_count, t_scratch, p_type, p_direction == kZVSortDescending);
            for (uint32_t i = 0; i < p_count; i++)
                t_order[i] = p_items[t_entries[i].index];
            std::memcpy(static_cast<void *>(p_items), t_order, p_count * sizeof(ZVSortItem));
        }
        else
        {
            // Short of memory for the entries: sort the items themselves.
            ZVSortItem *t_items_scratch = new (std::nothrow) ZVSortItem[p_count];
            if (t_items_scratch != nullptr)
                ZVStringsSortMerge(p_items, p_count, t_items_scratch, p_type, p_direction == kZVSortDescending,
                                   p_options);
            delete[] t_items_scratch;
        }
        delete[] t_order;
        delete[] t_scratch;
        delete[] t_entries;
    }
    for (uint32_t i = 0; i < p_count; i++)
    {
        ZVValueRelease(p_items[i].key);
        p_items[i].key = nullptr;
    }
}

void ZVStringsMergeSortIndices(uint32_t *p_indices, uint32_t p_count, uint32_t *p_scratch,
                               int (*p_compare)(const void *p_keys, uint32_t p_left, uint32_t p_right),
                               const void *p_keys, bool p_descending)
{
    if (p_count < 2)
        return;
    uint32_t t_half = p_count / 2;
    ZVStringsMergeSortIndices(p_indices, t_half, p_scratch, p_compare, p_keys, p_descending);
    ZVStringsMergeSortIndices(p_indices + t_half, p_count - t_half, p_scratch, p_compare, p_keys, p_descending);
    uint32_t l = 0, r = t_half, o = 0;
    while (l < t_half && r < p_count)
    {
        int t_order = p_compare(p_keys, p_indices[l], p_indices[r]);
        bool t_left = p_descending ? t_order >= 0 : t_order <= 0;
        p_scratch[o++] = t_left ? p_indices[l++] : p_indices[r++];
    }
    while (l < t_half)
        p_scratch[o++] = p_indices[l++];
    std::memcpy(p_indices, p_scratch, o * sizeof(uint32_t));
}

namespace
{

// The order of the chunks when sorted: r_order[i] is the arrival index of the i-th. The keys are made and
// let go in arrival order, the order they lie in memory, not in the scattered sorted order.
bool SortChunkOrder(ZVExecContext &x_context, uint32_t p_direction, uint32_t p_type, ZVStringRef *p_chunks,
                    uint32_t p_count, ZVExpression *p_key, uint32_t *&r_order)
{
    r_order = nullptr;
    SortEntry *t_entries = new (std::nothrow) SortEntry[p_count]();
    SortEntry *t_scratch = new (std::nothrow) SortEntry[p_count];
    ZVValueRef *t_keys = new (std::nothrow) ZVValueRef[p_count]();
    uint32_t *t_order = new (std::nothrow) uint32_t[p_count];
    bool t_ok = t_entries != nullptr && t_scratch != nullptr && t_keys != nullptr && t_order != nullptr;

    uint32_t t_options = x_context.GetStringComparisonOptions();
    Collator t_collator;
    if (t_ok && p_type == kZVSortTypeInternational)
        t_collator = MakeCollator(t_options);
    for (uint32_t i = 0; t_ok && i < p_count; i++)
    {
        SortEntry &t_entry = t_entries[i];
        t_entry.index = i;
        // A key that fails to evaluate is the chunk itself.
        ZVValueRef t_source = KeySource(x_context, p_chunks[i], p_key, true);
        switch (p_type)
        {
        case kZVSortTypeNumeric:
            t_entry.number = NumericKey(x_context, t_source);
            break;
        case kZVSortTypeDateTime:
            t_entry.number = DateTimeKey(x_context, t_source);
            break;
        case kZVSortTypeBinary:
            t_keys[i] = DataKey(x_context, t_source);
            break;
        case kZVSortTypeInternational:
        {
            ZVAutoRelease<ZVStringRef> t_text;
            t_text.Out() = TextKey(x_context, t_source, kZVStringOptionExact);
            t_keys[i] = CollationKey(t_collator.get(), t_text.Get());
            break;
        }
        default:
            t_keys[i] = TextKey(x_context, t_source, t_options);
            break;
        }
        SetEntryKey(t_entry, t_keys[i], p_type);
        ZVValueRelease(t_source);
    }
    if (t_ok)
    {
        MergeSortEntries(t_entries, p_count, t_scratch, p_type, p_direction == kZVSortDescending);
        for (uint32_t i = 0; i < p_count; i++)
            t_order[i] = t_entries[i].index;
        r_order = t_order;
        t_order = nullptr;
    }
    if (t_keys != nullptr)
        for (uint32_t i = 0; i < p_count; i++)
            ZVValueRelease(t_keys[i]);
    delete[] t_keys;
    delete[] t_entries;
    delete[] t_scratch;
    delete[] t_order;
    if (!t_ok)
        x_context.Throw(kZVExecErrorOutOfMemory);
    return t_ok;
}

// ---- Pieces of a native text sorted by their bytes.
//
// With no key expression, a text or binary sort of native text orders its pieces by their bytes (folded by
// the native case table when the comparison is caseless), which is what the keyed path computes from one
// string per piece. Here the keys are ranges of the text itself, or of one folded copy of it, so a large
// sort makes no string per piece.

// A piece: its first eight key bytes packed as in SortEntry, and its range in the text.
struct RangeEntry
{
    uint64_t prefix;
    uint32_t offset;
    uint32_t length;
};

int CompareRanges(const byte_t *p_keys, const RangeEntry &p_left, const RangeEntry &p_right)
{
    if (p_left.prefix != p_right.prefix)
        return p_left.prefix < p_right.prefix ? -1 : 1;
    // Equal prefixes: the first eight bytes both keys have are equal.
    uint32_t t_shorter = p_left.length < p_right.length ? p_left.length : p_right.length;
    if (t_shorter > 8)
    {
        int t_order = std::memcmp(p_keys + p_left.offset + 8, p_keys + p_right.offset + 8, t_shorter - 8);
        if (t_order != 0)
            return t_order;
    }
    return p_left.length < p_right.length ? -1 : (p_left.length > p_right.length ? 1 : 0);
}

// Whether the right entry goes before the left one; equal keys never do, so arrival order is kept.
template <bool kDescending> bool GoesBefore(const byte_t *p_keys, const RangeEntry &p_right, const RangeEntry &p_left)
{
    int t_order = CompareRanges(p_keys, p_right, p_left);
    return kDescending ? t_order > 0 : t_order < 0;
}

// Runs this short are sorted by insertion rather than split further.
constexpr uint32_t kInsertionRun = 12;

// Sorts p_source into p_target (both holding the same entries on entry); p_source is scratch. Stable.
template <bool kDescending>
void MergeRanges(const byte_t *p_keys, RangeEntry *p_source, RangeEntry *p_target, uint32_t p_count)
{
    if (p_count <= kInsertionRun)
    {
        for (uint32_t i = 1; i < p_count; i++)
        {
            RangeEntry t_entry = p_target[i];
            uint32_t j = i;
            for (; j > 0 && GoesBefore<kDescending>(p_keys, t_entry, p_target[j - 1]); j--)
                p_target[j] = p_target[j - 1];
            p_target[j] = t_entry;
        }
        return;
    }
    uint32_t t_half = p_count / 2;
    // Each half sorted into the source, then merged from there into the target.
    MergeRanges<kDescending>(p_keys, p_target, p_source, t_half);
    MergeRanges<kDescending>(p_keys, p_target + t_half, p_source + t_half, p_count - t_half);
    uint32_t l = 0, r = t_half, o = 0;
    while (l < t_half && r < p_count)
        p_target[o++] = GoesBefore<kDescending>(p_keys, p_source[r], p_source[l]) ? p_source[r++] : p_source[l++];
    while (l < t_half)
        p_target[o++] = p_source[l++];
    while (r < p_count)
        p_target[o++] = p_source[r++];
}

// The text with its pieces (r_ranges, in arrival order) in sorted order, joined by the delimiter, with a
// trailing delimiter when the text had one; false only when memory runs out.
bool SortNativePieces(const char_t *p_text, uint32_t p_length, const ZVRange *p_ranges, uint32_t p_count,
                      const char_t *p_delimiter, uint32_t p_delimiter_length, bool p_trailing, bool p_fold,
                      bool p_descending, ZVStringRef &r_sorted)
{
    const byte_t *t_text = reinterpret_cast<const byte_t *>(p_text);
    byte_t *t_folded = nullptr;
    if (p_fold)
    {
        if (!ZVMemoryAllocate(size_t(p_length) + 1, t_folded))
            return false;
        for (uint32_t i = 0; i < p_length; i++)
            t_folded[i] = kZVNativeLowerTable[t_text[i]];
    }
    const byte_t *t_keys = p_fold ? t_folded : t_text;
    RangeEntry *t_entries = new (std::nothrow) RangeEntry[p_count];
    RangeEntry *t_scratch = t_entries != nullptr ? new (std::nothrow) RangeEntry[p_count] : nullptr;
    size_t t_size = size_t(p_count - 1 + (p_trailing ? 1 : 0)) * p_delimiter_length;
    for (uint32_t i = 0; i < p_count; i++)
        t_size += p_ranges[i].length;
    char_t *t_result = nullptr;
    bool t_ok = t_scratch != nullptr && t_size <= UINT32_MAX && ZVMemoryAllocate(t_size + 1, t_result);
    if (t_ok)
    {
        for (uint32_t i = 0; i < p_count; i++)
        {
            t_entries[i].offset = p_ranges[i].offset;
            t_entries[i].length = p_ranges[i].length;
            t_entries[i].prefix = PackPrefix(t_keys + p_ranges[i].offset, p_ranges[i].length);
        }
        std::memcpy(t_scratch, t_entries, p_count * sizeof(RangeEntry));
        if (p_descending)
            MergeRanges<true>(t_keys, t_scratch, t_entries, p_count);
        else
            MergeRanges<false>(t_keys, t_scratch, t_entries, p_count);
        char_t *t_out = t_result;
        for (uint32_t i = 0; i < p_count; i++)
        {
            if (i != 0 && p_delimiter_length != 0)
            {
                std::memcpy(t_out, p_delimiter, p_delimiter_length);
                t_out += p_delimiter_length;
            }
            std::memcpy(t_out, p_text + t_entries[i].offset, t_entries[i].length);
            t_out += t_entries[i].length;
        }
        if (p_trailing)
            std::memcpy(t_out, p_delimiter, p_delimiter_length);
        t_ok = ZVStringCreateWithNativeCharsAndRelease(t_result, uint32_t(t_size), r_sorted);
        if (!t_ok)
            ZVMemoryDeallocate(t_result);
    }
    delete[] t_scratch;
    delete[] t_entries;
    ZVMemoryDeallocate(t_folded);
    return t_ok;
}

} // namespace

bool ZVStringsSortChunks(ZVExecContext &x_context, uint32_t p_direction, uint32_t p_type, ZVStringRef *p_chunks,
                         uint32_t p_count, ZVExpression *p_key, ZVStringRef *&r_sorted, uint32_t &r_count)
{
    r_sorted = nullptr;
    r_count = 0;
    if (p_count == 0)
        return true;
    ZVStringRef *t_sorted = new (std::nothrow) ZVStringRef[p_count];
    if (t_sorted == nullptr)
    {
        x_context.Throw(kZVExecErrorOutOfMemory);
        return false;
    }
    uint32_t *t_order = nullptr;
    if (!SortChunkOrder(x_context, p_direction, p_type, p_chunks, p_count, p_key, t_order))
    {
        delete[] t_sorted;
        return false;
    }
    for (uint32_t i = 0; i < p_count; i++)
        t_sorted[i] = ZVStringRef(ZVValueRetain(p_chunks[t_order[i]]));
    delete[] t_order;
    r_sorted = t_sorted;
    r_count = p_count;
    return true;
}

void ZVInterfaceExecSortContainer(ZVExecContext &x_context, ZVStringRef p_text, uint32_t p_unit, bool p_ascending,
                                  uint32_t p_type, ZVExpression *p_key, ZVStringRef &r_sorted)
{
    r_sorted = nullptr;
    ZVStringRef t_delimiter = p_unit == kZVSortUnitItem ? x_context.GetItemDelimiter() : x_context.GetLineDelimiter();
    uint32_t t_length = ZVStringGetLength(p_text);
    if (t_length == 0 || ZVStringIsEmpty(t_delimiter))
    {
        r_sorted = ZVStringRef(ZVValueRetain(p_text));
        return;
    }

    // The chunks; a delimiter at the very end ends the last chunk and comes back after the sorted text.
    // Each chunk's range is kept beside it: the sorted text is copied from the text itself, which lies in one
    // block, rather than from a million scattered chunk records.
    uint32_t t_capacity = 16, t_count = 0;
    ZVStringRef *t_chunks = new (std::nothrow) ZVStringRef[t_capacity];
    ZVRange *t_ranges = new (std::nothrow) ZVRange[t_capacity];
    bool t_ok = t_chunks != nullptr && t_ranges != nullptr;
    uint32_t t_start = 0;
    bool t_trailing = false;
    ZVStringOptions t_options = x_context.GetStringComparisonOptions();
    // Native text sorted by text or bytes with no key expression needs no string per piece.
    const char_t *t_native_text = ZVStringGetNativeCharPtr(p_text);
    const char_t *t_native_delimiter = ZVStringGetNativeCharPtr(t_delimiter);
    bool t_by_bytes = p_key == nullptr && (p_type == kZVSortTypeText || p_type == kZVSortTypeBinary) &&
                      t_native_text != nullptr && t_native_delimiter != nullptr;
    bool t_single_byte = t_by_bytes && ZVStringGetLength(t_delimiter) == 1 &&
                         static_cast<byte_t>(t_native_delimiter[0]) < byte_t('A');
    while (t_ok)
    {
        ZVRange t_found;
        bool t_has;
        if (t_single_byte)
        {
            // A byte below "A" has no case: the caseless search finds the same byte.
            const void *t_at = std::memchr(t_native_text + t_start, t_native_delimiter[0], t_length - t_start);
            t_has = t_at != nullptr;
            if (t_has)
                t_found = ZVRangeMake(uint32_t(static_cast<const char_t *>(t_at) - t_native_text), 1);
        }
        else
            t_has = ZVStringFind(p_text, ZVRangeMake(t_start, t_length - t_start), t_delimiter, t_options, t_found);
        uint32_t t_end = t_has ? t_found.offset : t_length;
        if (t_count == t_capacity)
        {
            ZVStringRef *t_grown = new (std::nothrow) ZVStringRef[t_capacity * 2];
            ZVRange *t_grown_ranges = t_grown != nullptr ? new (std::nothrow) ZVRange[t_capacity * 2] : nullptr;
            t_ok = t_grown_ranges != nullptr;
            if (!t_ok)
            {
                delete[] t_grown;
                break;
            }
            std::memcpy(t_grown, t_chunks, t_count * sizeof(ZVStringRef));
            std::memcpy(t_grown_ranges, t_ranges, t_count * sizeof(ZVRange));
            delete[] t_chunks;
            delete[] t_ranges;
            t_chunks = t_grown;
            t_ranges = t_grown_ranges;
            t_capacity *= 2;
        }
        t_ranges[t_count] = ZVRangeMake(t_start, t_end - t_start);
        t_chunks[t_count] = nullptr;
        t_ok = t_by_bytes || ZVStringCopySubstring(p_text, t_ranges[t_count], t_chunks[t_count]);
        if (!t_ok)
            break;
        t_count++;
        if (!t_has)
            break;
        t_start = t_found.offset + t_found.length;
        if (t_start >= t_length)
        {
            t_trailing = true;
            break;
        }
    }

    if (t_ok && t_by_bytes)
    {
        bool t_fold = p_type == kZVSortTypeText &&
                      (t_options == kZVStringOptionCaseless || t_options == kZVStringOptionCaselessNormalised);
        t_ok = SortNativePieces(t_native_text, t_length, t_ranges, t_count, t_native_delimiter,
                                ZVStringGetLength(t_delimiter), t_trailing, t_fold, !p_ascending, r_sorted);
        delete[] t_chunks;
        delete[] t_ranges;
        if (!t_ok)
            x_context.Throw(kZVExecErrorOutOfMemory);
        return;
    }

    // The sorted text is read from a copy taken before the key's script runs, which could change the text
    // (an immutable text is only retained).
    ZVAutoRelease<ZVStringRef> t_source;
    if (t_ok)
        t_ok = ZVStringCopy(p_text, t_source.Out());
    uint32_t *t_order = nullptr;
    if (t_ok)
        t_ok = SortChunkOrder(x_context, p_ascending ? kZVSortAscending : kZVSortDescending, p_type, t_chunks,
                              t_count, p_key, t_order);
    // The chunks go in arrival order, the order they were made in.
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVValueRelease(t_chunks[i]);
        t_chunks[i] = nullptr;
    }
    ZVStringRef t_result = nullptr;
    if (t_ok)
        t_ok = ZVStringCreateMutable(t_length, t_result);
    for (uint32_t i = 0; t_ok && i < t_count; i++)
        t_ok = (i == 0 || ZVStringAppend(t_result, t_delimiter)) &&
               ZVStringAppendSubstring(t_result, t_source.Get(), t_ranges[t_order[i]]);
    if (t_ok && t_trailing)
        t_ok = ZVStringAppend(t_result, t_delimiter);
    if (t_ok)
        t_ok = ZVStringCopyAndRelease(t_result, r_sorted);
    else
        ZVValueRelease(t_result);
    delete[] t_order;
    delete[] t_chunks;
    delete[] t_ranges;
    if (!t_ok && !x_context.HasError())
        x_context.Throw(kZVExecErrorOutOfMemory);
}
