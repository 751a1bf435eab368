#include "engine/exec/exec_arrays.h"

#include <algorithm>
#include <vector>

#include "engine/script/exec_context.h"
#include "foundation/array.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/type_conversion.h"

namespace
{

struct Entry
{
    ZVNameRef key;
    ZVValueRef value;
    double number;
};

// The entries in the order combine writes them: by number when every key is a number, else as stored.
std::vector<Entry> SortedEntries(ZVArrayRef p_array)
{
    std::vector<Entry> t_entries;
    bool t_numeric = true;
    uint32_t t_position = 0;
    Entry t_entry;
    while (ZVArrayIterate(p_array, t_position, t_entry.key, t_entry.value))
    {
        t_entry.number = 0;
        if (t_numeric && !ZVTypeConvertStringToReal(ZVNameGetString(t_entry.key), t_entry.number, false))
            t_numeric = false;
        t_entries.push_back(t_entry);
    }
    if (t_numeric)
        std::stable_sort(t_entries.begin(), t_entries.end(),
                         [](const Entry &a, const Entry &b) { return a.number < b.number; });
    return t_entries;
}

bool Fail(ZVExecContext &x_context)
{
    x_context.SetStatus(kZVExecStatusError);
    return false;
}

// Calls p_piece for every piece of the text between delimiters; a delimiter at the end opens no piece.
template <typename F> bool ForEachPiece(ZVStringRef p_text, ZVStringRef p_delimiter, F p_piece)
{
    uint32_t t_length = ZVStringGetLength(p_text);
    uint32_t t_delimiter_length = ZVStringGetLength(p_delimiter);
    uint32_t t_start = 0;
    while (t_start < t_length)
    {
        uint32_t t_end;
        if (t_delimiter_length == 0 ||
            !ZVStringFirstIndexOf(p_text, p_delimiter, t_start, ZVStringOptions(0), t_end))
            t_end = t_length;
        if (!p_piece(ZVRange{t_start, t_end - t_start}))
            return false;
        t_start = t_end + t_delimiter_length;
    }
    return true;
}

} // namespace

void ZVArraysExecCombine(ZVExecContext &x_context, ZVArrayRef p_array, ZVStringRef p_delimiter,
                         ZVStringRef p_second, ZVStringRef &r_text)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateMutable(0, t_text.Out()))
    {
        Fail(x_context);
        return;
    }
    bool t_first = true;
    for (const Entry &t_entry : SortedEntries(p_array))
    {
        ZVAutoRelease<ZVStringRef> t_element;
        if (!x_context.ConvertToString(t_entry.value, t_element.Out()))
            return;
        if ((!t_first && !ZVStringAppend(t_text.Get(), p_delimiter)) ||
            (p_second != nullptr && (!ZVStringAppend(t_text.Get(), ZVNameGetString(t_entry.key)) ||
                                     !ZVStringAppend(t_text.Get(), p_second))) ||
            !ZVStringAppend(t_text.Get(), t_element.Get()))
        {
            Fail(x_context);
            return;
        }
        t_first = false;
    }
    r_text = t_text.Take();
}

void ZVArraysExecCombineAsSet(ZVExecContext &x_context, ZVArrayRef p_array, ZVStringRef p_delimiter,
                              ZVStringRef &r_text)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateMutable(0, t_text.Out()))
    {
        Fail(x_context);
        return;
    }
    bool t_first = true;
    for (const Entry &t_entry : SortedEntries(p_array))
    {
        if ((!t_first && !ZVStringAppend(t_text.Get(), p_delimiter)) ||
            !ZVStringAppend(t_text.Get(), ZVNameGetString(t_entry.key)))
        {
            Fail(x_context);
            return;
        }
        t_first = false;
    }
    r_text = t_text.Take();
}

void ZVArraysExecSplit(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_delimiter, ZVStringRef p_second,
                       ZVArrayRef &r_array)
{
    ZVAutoRelease<ZVArrayRef> t_array;
    if (!ZVArrayCreateMutable(t_array.Out()))
    {
        Fail(x_context);
        return;
    }
    bool t_case_sensitive = x_context.GetCaseSensitive();
    int32_t t_index = 0;
    bool t_ok = ForEachPiece(p_text, p_delimiter, [&](ZVRange p_range) {
        ZVAutoRelease<ZVStringRef> t_piece;
        if (!ZVStringCopySubstring(p_text, p_range, t_piece.Out()))
            return false;
        if (p_second == nullptr)
            return ZVArrayStoreValueAtIndex(t_array.Get(), ++t_index, t_piece.Get());
        // Key before the first second delimiter, element after it (empty when there is none).
        uint32_t t_split;
        uint32_t t_piece_length = ZVStringGetLength(t_piece.Get());
        if (ZVStringGetLength(p_second) == 0 ||
            !ZVStringFirstIndexOf(t_piece.Get(), p_second, 0, ZVStringOptions(0), t_split))
            t_split = t_piece_length;
        uint32_t t_value_start = std::min(t_piece_length, t_split + ZVStringGetLength(p_second));
        ZVAutoRelease<ZVStringRef> t_key_text, t_value;
        ZVAutoRelease<ZVNameRef> t_key;
        return ZVStringCopySubstring(t_piece.Get(), ZVRange{0, t_split}, t_key_text.Out()) &&
               ZVStringCopySubstring(t_piece.Get(), ZVRange{t_value_start, t_piece_length - t_value_start},
                                     t_value.Out()) &&
               ZVNameCreate(t_key_text.Get(), t_key.Out()) &&
               ZVArrayStoreValue(t_array.Get(), t_case_sensitive, t_key.Get(), t_value.Get());
    });
    if (!t_ok)
    {
        Fail(x_context);
        return;
    }
    r_array = t_array.Take();
}

void ZVArraysExecSplitAsSet(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_delimiter,
                            ZVArrayRef &r_array)
{
    ZVAutoRelease<ZVArrayRef> t_array;
    if (!ZVArrayCreateMutable(t_array.Out()))
    {
        Fail(x_context);
        return;
    }
    bool t_case_sensitive = x_context.GetCaseSensitive();
    bool t_ok = ForEachPiece(p_text, p_delimiter, [&](ZVRange p_range) {
        ZVAutoRelease<ZVStringRef> t_piece;
        ZVAutoRelease<ZVNameRef> t_key;
        return ZVStringCopySubstring(p_text, p_range, t_piece.Out()) && ZVNameCreate(t_piece.Get(), t_key.Out()) &&
               ZVArrayStoreValue(t_array.Get(), t_case_sensitive, t_key.Get(), kZVTrue);
    });
    if (!t_ok)
    {
        Fail(x_context);
        return;
    }
    r_array = t_array.Take();
}
