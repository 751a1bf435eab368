/*
 * Converts arrays to and from text, encoded bytes and matrices, and carries out set operations on
 * them. Nothing is kept between calls: case sensitivity, comparison options and the row and column
 * delimiters are read from the execution context. Failures are also left there, as a bare error
 * status through Fail or an error number through Throw, so a caller has to look at the context
 * before it uses a result. Results are typically built in an auto-released local and handed out
 * with Take at the end, so an early return drops the partial work. Text is cut by ForEachPiece or
 * Pieces, integer keys are read by IndexKey, matrix arithmetic runs on the dense Matrix form, and
 * the set commands share CombineSets.
 */
#include "engine/exec/exec_arrays.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/objects/legacy_helpers.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/objects/typed_value.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "foundation/type_conversion.h"

namespace
{

// Holds plain references that are neither retained nor released here, so an entry is good only
// while the array it was read from keeps its key and value.
struct Entry
{
    ZVNameRef key;
    ZVValueRef value;
};

// The entries in the order combine writes them: by key under an exact string comparison, whatever the
// keys look like, so that storage order never shows through (keys 1, 2, 10 come as 1, 10, 2).
std::vector<Entry> SortedEntries(ZVArrayRef p_array)
{
    std::vector<Entry> t_entries;
    uint32_t t_position = 0;
    Entry t_entry;
    // ZVArrayIterate moves t_position on by itself; the cursor has to start at 0 and must not be
    // changed inside the loop.
    while (ZVArrayIterate(p_array, t_position, t_entry.key, t_entry.value))
        t_entries.push_back(t_entry);
    // The exact comparison also separates keys that differ only in case. Under a looser comparison
    // such keys would tie, and std::sort gives ties no fixed order.
    std::sort(t_entries.begin(), t_entries.end(), [](const Entry &a, const Entry &b) {
        return ZVStringCompareTo(ZVNameGetString(a.key), ZVNameGetString(b.key), kZVStringOptionExact) < 0;
    });
    return t_entries;
}

// Marks the context as failed without an error number of its own, where Throw passes one. The
// false it returns is a convenience; the void bodies call it and then return.
bool Fail(ZVExecContext &x_context)
{
    x_context.SetStatus(kZVExecStatusError);
    return false;
}

// Calls p_piece for every piece of the text between delimiters; a delimiter at the end opens no piece.
template <typename F> bool ForEachPiece(ZVStringRef p_text, ZVStringRef p_delimiter, F p_piece)
{
    // With the delimiter "," the text "a,,b," gives the pieces "a", "" and "b": an empty piece in
    // the middle counts. An empty text gives no piece at all.
    uint32_t t_length = ZVStringGetLength(p_text);
    uint32_t t_delimiter_length = ZVStringGetLength(p_delimiter);
    uint32_t t_start = 0;
    while (t_start < t_length)
    {
        uint32_t t_end;
        // An empty delimiter makes the whole text one piece. The length test has to come first,
        // because an empty match would leave t_start where it is and the loop would not end.
        if (t_delimiter_length == 0 ||
            !ZVStringFirstIndexOf(p_text, p_delimiter, t_start, ZVStringOptions(0), t_end))
            t_end = t_length;
        // A false from p_piece stops the walk and becomes the result, so the caller cannot tell
        // which piece failed, only that one did.
        if (!p_piece(ZVRange{t_start, t_end - t_start}))
            return false;
        // After the last piece t_end is the text length, so this reaches or passes the end and the
        // loop stops.
        t_start = t_end + t_delimiter_length;
    }
    return true;
}

} // namespace

// With the elements a = 1 and b = 2, the delimiter "," and the second delimiter ":", the text is
// "a:1,b:2"; with a null p_second the keys are left out and it is "1,2". An empty array gives an
// empty text. r_text is set only on success.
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
        // Unlike the exits around it, this one does not call Fail: the conversion is a method of
        // the context and is left to report its own failure.
        if (!x_context.ConvertToString(t_entry.value, t_element.Out()))
            return;
        // The delimiter goes in front of each element but the first, so none trails at the end.
        // The operands of || run in order, and that order is the layout of the text: delimiter,
        // key, second delimiter, element.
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

// Writes the keys alone and ignores the elements, so the elements need not be convertible to text.
// It is the counterpart of ZVArraysExecSplitAsSet.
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

// Without a second delimiter "a,b" becomes 1 = a and 2 = b. With ":" as the second, "a:1,b:2:3"
// becomes a = 1 and b = "2:3", since only the first ":" in a piece divides it. An empty text gives
// an empty array.
void ZVArraysExecSplit(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_delimiter, ZVStringRef p_second,
                       ZVArrayRef &r_array)
{
    ZVAutoRelease<ZVArrayRef> t_array;
    if (!ZVArrayCreateMutable(t_array.Out()))
    {
        Fail(x_context);
        return;
    }
    // Read once before the loop, so that all keys of one split are stored under the same case
    // rule.
    bool t_case_sensitive = x_context.GetCaseSensitive();
    int32_t t_index = 0;
    bool t_ok = ForEachPiece(p_text, p_delimiter, [&](ZVRange p_range) {
        ZVAutoRelease<ZVStringRef> t_piece;
        if (!ZVStringCopySubstring(p_text, p_range, t_piece.Out()))
            return false;
        // t_index is raised before it is used, so the numbering starts at 1 and counts empty
        // pieces too.
        if (p_second == nullptr)
            return ZVArrayStoreValueAtIndex(t_array.Get(), ++t_index, t_piece.Get());
        // Key before the first second delimiter, element after it (empty when there is none).
        uint32_t t_split;
        uint32_t t_piece_length = ZVStringGetLength(t_piece.Get());
        if (ZVStringGetLength(p_second) == 0 ||
            !ZVStringFirstIndexOf(t_piece.Get(), p_second, 0, ZVStringOptions(0), t_split))
            t_split = t_piece_length;
        // The clamp matters when the piece has no second delimiter. For "ab" and ":" t_split is 2
        // and the sum is 3; without std::min the unsigned length below, 2 - 3, would wrap to a
        // huge number instead of giving an empty value.
        uint32_t t_value_start = std::min(t_piece_length, t_split + ZVStringGetLength(p_second));
        ZVAutoRelease<ZVStringRef> t_key_text, t_value;
        ZVAutoRelease<ZVNameRef> t_key;
        // The steps depend on each other from left to right: the name needs the key text and the
        // store needs the name. The first failure skips the rest, and the auto-released locals
        // free what was made.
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

// Each piece becomes a key with the value true, so a repeated piece adds nothing: "a,b,a" gives
// the two keys a and b. Keys that differ only in case fall together unless the context is case
// sensitive.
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

// ---- The array functions.

namespace
{

// A key read as a list of integers separated by commas; false when a part is not an integer.
bool IndexKey(ZVNameRef p_key, std::vector<int64_t> &r_indices)
{
    // The list is emptied first because callers reuse one vector for many keys. After a false
    // result it may hold the parts read before the bad one.
    r_indices.clear();
    ZVStringRef t_text = ZVNameGetString(p_key);
    uint32_t t_length = ZVStringGetLength(t_text);
    if (t_length == 0)
        return false;
    uint32_t t_start = 0;
    for (;;)
    {
        uint32_t t_end;
        if (!ZVStringFirstIndexOfChar(t_text, ',', t_start, ZVStringOptions(0), t_end))
            t_end = t_length;
        ZVAutoRelease<ZVStringRef> t_part;
        double t_number;
        // An empty part is refused, so "1,,2" and "1," are not index keys. The comparison with
        // floor refuses fractions, and the bound of 2147483647 on either side of zero keeps the
        // cast to int64_t below within range.
        if (t_end == t_start || !ZVStringCopySubstring(t_text, ZVRange{t_start, t_end - t_start}, t_part.Out()) ||
            !ZVTypeConvertStringToReal(t_part.Get(), t_number, false) || t_number != floor(t_number) ||
            fabs(t_number) > 2147483647.0)
            return false;
        r_indices.push_back(int64_t(t_number));
        // When no further comma was found t_end equals the length, which marks the last part. A
        // comma in last place leaves t_end below the length, so the loop runs again and meets an
        // empty part.
        if (t_end >= t_length)
            return true;
        t_start = t_end + 1;
    }
}

// A dense matrix stored row after row in cells, with the lowest row and column index kept apart so
// that keys need not start at 1. The size of cells has to be rows * columns.
struct Matrix
{
    int64_t rows = 0, columns = 0, first_row = 0, first_column = 0;
    std::vector<double> cells;
    // Takes key indices, not offsets from zero, and does no range check. With first_row and
    // first_column 1 and three columns, At(2, 3) is cell (2 - 1) * 3 + 3 - 1 = 5, the last of a 2
    // by 3 matrix.
    double &At(int64_t p_row, int64_t p_column) { return cells[size_t((p_row - first_row) * columns + p_column - first_column)]; }
};

// A two-dimensional array keyed row,column whose elements are all numbers and fill the rectangle.
bool ArrayToMatrix(ZVExecContext &x_context, ZVArrayRef p_array, Matrix &r_matrix)
{
    // Runs over the array twice: the first pass finds the bounds, the second fills the cells,
    // which cannot be placed before the width is known. It throws nothing itself, so each caller
    // can raise its own error number.
    uint32_t t_count = ZVArrayGetCount(p_array);
    if (t_count == 0)
        return false;
    int64_t t_min_row = INT64_MAX, t_max_row = INT64_MIN, t_min_column = INT64_MAX, t_max_column = INT64_MIN;
    std::vector<int64_t> t_indices;
    uint32_t t_position = 0;
    ZVNameRef t_key;
    ZVValueRef t_element;
    while (ZVArrayIterate(p_array, t_position, t_key, t_element))
    {
        if (!IndexKey(t_key, t_indices) || t_indices.size() != 2)
            return false;
        t_min_row = std::min(t_min_row, t_indices[0]);
        t_max_row = std::max(t_max_row, t_indices[0]);
        t_min_column = std::min(t_min_column, t_indices[1]);
        t_max_column = std::max(t_max_column, t_indices[1]);
    }
    r_matrix.rows = t_max_row - t_min_row + 1;
    r_matrix.columns = t_max_column - t_min_column + 1;
    // The element count has to match the area between the bounds. The keys 1,1 and 1,2 and 2,1
    // span 2 by 2 = 4 cells but are only 3 elements, so the array is refused.
    if (r_matrix.rows * r_matrix.columns != int64_t(t_count))
        return false;
    r_matrix.first_row = t_min_row;
    r_matrix.first_column = t_min_column;
    r_matrix.cells.assign(size_t(t_count), 0.0);
    t_position = 0;
    while (ZVArrayIterate(p_array, t_position, t_key, t_element))
    {
        // The result can be ignored because the first pass has already accepted this same key; the
        // call is repeated only to get the indices back.
        IndexKey(t_key, t_indices);
        double t_number;
        bool t_converted = false;
        x_context.TryConvertToReal(t_element, t_converted, t_number);
        if (!t_converted)
            return false;
        r_matrix.At(t_indices[0], t_indices[1]) = t_number;
    }
    return true;
}

// The reverse of ArrayToMatrix: writes each cell under a "row,column" key, counting from first_row
// and first_column. r_array is set only when the whole array has been built.
bool MatrixToArray(Matrix &p_matrix, ZVArrayRef &r_array)
{
    ZVAutoRelease<ZVArrayRef> t_array;
    if (!ZVArrayCreateMutable(t_array.Out()))
        return false;
    for (int64_t r = p_matrix.first_row; r < p_matrix.first_row + p_matrix.rows; r++)
        for (int64_t c = p_matrix.first_column; c < p_matrix.first_column + p_matrix.columns; c++)
        {
            ZVAutoRelease<ZVStringRef> t_key_text;
            ZVAutoRelease<ZVNameRef> t_key;
            ZVAutoRelease<ZVNumberRef> t_number;
            if (!ZVStringFormat(t_key_text.Out(), "%lld,%lld", (long long)r, (long long)c) ||
                !ZVNameCreate(t_key_text.Get(), t_key.Out()) ||
                !ZVNumberCreateWithReal(p_matrix.At(r, c), t_number.Out()) ||
                !ZVArrayStoreValue(t_array.Get(), true, t_key.Get(), t_number.Get()))
                return false;
        }
    r_array = t_array.Take();
    return true;
}

// A stack-file version text as its number: 7.0 is 7000, 6.5.1 is 6510.
uint32_t VersionNumber(ZVStringRef p_version)
{
    // Parts that are absent stay 0, so "7" and "7.0.0" both give 7000. Reading stops at the first
    // character that is neither a digit nor a point, and at a third point.
    uint32_t t_parts[3] = {0, 0, 0};
    uint32_t t_part = 0;
    for (uint32_t i = 0; i < ZVStringGetLength(p_version) && t_part < 3; i++)
    {
        unichar_t c = ZVStringGetCharAtIndex(p_version, i);
        if (c == '.')
            t_part++;
        else if (c >= '0' && c <= '9' && t_parts[t_part] < 100000)
            t_parts[t_part] = t_parts[t_part] * 10 + (c - '0');
        else
            break;
    }
    return t_parts[0] * 1000 + t_parts[1] * 100 + t_parts[2] * 10;
}

} // namespace

// One key per line in the order the array yields them; unlike the combine bodies it does not sort.
// An empty array gives an empty text.
void ZVArraysEvalKeys(ZVExecContext &x_context, ZVArrayRef p_array, ZVStringRef &r_keys)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateMutable(0, t_text.Out()))
    {
        Fail(x_context);
        return;
    }
    uint32_t t_position = 0;
    ZVNameRef t_key;
    ZVValueRef t_element;
    bool t_first = true;
    while (ZVArrayIterate(p_array, t_position, t_key, t_element))
    {
        if ((!t_first && !ZVStringAppendChar(t_text.Get(), '\n')) ||
            !ZVStringAppend(t_text.Get(), ZVNameGetString(t_key)))
        {
            Fail(x_context);
            return;
        }
        t_first = false;
    }
    if (!ZVStringCopy(t_text.Get(), r_keys))
        Fail(x_context);
}

// Gives one "lowest,highest" line per dimension. The keys "1,5" and "3,2" give "1,3" and then
// "2,5". An empty array, a key that is not a list of integers, or keys with different numbers of
// parts give an empty text and no error.
void ZVArraysEvalExtents(ZVExecContext &x_context, ZVArrayRef p_array, ZVStringRef &r_extents)
{
    std::vector<int64_t> t_min, t_max, t_indices;
    bool t_ok = ZVArrayGetCount(p_array) > 0;
    uint32_t t_position = 0;
    ZVNameRef t_key;
    ZVValueRef t_element;
    while (t_ok && ZVArrayIterate(p_array, t_position, t_key, t_element))
    {
        if (!IndexKey(t_key, t_indices) || (!t_min.empty() && t_indices.size() != t_min.size()))
        {
            t_ok = false;
            break;
        }
        // The first key sets both bounds and with them the number of dimensions that later keys
        // have to match.
        if (t_min.empty())
        {
            t_min = t_indices;
            t_max = t_indices;
        }
        for (size_t i = 0; i < t_indices.size(); i++)
        {
            t_min[i] = std::min(t_min[i], t_indices[i]);
            t_max[i] = std::max(t_max[i], t_indices[i]);
        }
    }
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateMutable(0, t_text.Out()))
    {
        Fail(x_context);
        return;
    }
    for (size_t i = 0; t_ok && i < t_min.size(); i++)
        if (!ZVStringAppendFormat(t_text.Get(), i == 0 ? "%lld,%lld" : "\n%lld,%lld", (long long)t_min[i],
                                  (long long)t_max[i]))
        {
            Fail(x_context);
            return;
        }
    if (!ZVStringCopy(t_text.Get(), r_extents))
        Fail(x_context);
}

void ZVArraysEvalArrayEncode(ZVExecContext &x_context, ZVArrayRef p_array, ZVStringRef p_version, ZVDataRef &r_data)
{
    // A null or empty version selects the current format. "6.7" counts as 6700 and selects the
    // legacy one; "7.0" is 7000 and does not.
    bool t_legacy = p_version != nullptr && !ZVStringIsEmpty(p_version) && VersionNumber(p_version) < 7000;
    ZVAutoRelease<ZVStreamRef> t_stream;
    if (!ZVMemoryOutputStreamCreate(t_stream.Out()))
    {
        Fail(x_context);
        return;
    }
    // The leading byte tells ZVArraysEvalArrayDecode which reader to use: values above 5 go to
    // ZVIOReadValue, 5 to the legacy reader. It has to change together with the test there.
    ZVIOStatus t_status = ZVIOWriteUInt8(t_stream.Get(), t_legacy ? 5 : 6);
    if (t_status == kZVIOStatusNormal)
        t_status = t_legacy ? ZVArrayWriteLegacy(p_array, t_stream.Get()) : ZVIOWriteValue(t_stream.Get(), p_array);
    void *t_bytes = nullptr;
    size_t t_length = 0;
    if (t_status != kZVIOStatusNormal || !ZVMemoryOutputStreamFinish(t_stream.Get(), t_bytes, t_length))
    {
        // Clears the error left by the stream or value code, so that the failure is reported
        // through the context alone.
        ZVErrorReset();
        Fail(x_context);
        return;
    }
    bool t_ok = ZVDataCreateWithBytes(static_cast<const byte_t *>(t_bytes), uint32_t(t_length), r_data);
    // The finished buffer belongs to this function and is freed whether or not the data was
    // created, which is why t_ok is tested only afterwards.
    ZVMemoryDeallocate(t_bytes);
    if (!t_ok)
        Fail(x_context);
}

// Chooses a reader by the first byte and gives it the bytes that follow. Empty data is an error,
// since it has no such byte.
void ZVArraysEvalArrayDecode(ZVExecContext &x_context, ZVDataRef p_data, ZVArrayRef &r_array)
{
    uint32_t t_length = ZVDataGetLength(p_data);
    if (t_length == 0)
    {
        Fail(x_context);
        return;
    }
    const byte_t *t_bytes = ZVDataGetBytePtr(p_data);
    // This leading byte stands for an empty array by itself; whatever follows is not read.
    if (t_bytes[0] == 2)
    {
        r_array = ZVValueRetain(kZVEmptyArray);
        return;
    }
    ZVAutoRelease<ZVStreamRef> t_stream;
    if (!ZVMemoryInputStreamCreate(t_bytes + 1, t_length - 1, t_stream.Out()))
    {
        Fail(x_context);
        return;
    }
    if (t_bytes[0] > 5)
    {
        ZVValueRef t_value = nullptr;
        if (ZVIOReadValue(t_stream.Get(), t_value) != kZVIOStatusNormal)
        {
            ZVErrorReset();
            Fail(x_context);
            return;
        }
        // The bytes may hold a readable value of another type. It is released here, since no
        // auto-release wrapper owns t_value, and the call fails.
        if (ZVValueGetTypeCode(t_value) != kZVValueTypeCodeArray)
        {
            ZVValueRelease(t_value);
            Fail(x_context);
            return;
        }
        // The reference obtained from the reader passes to the caller as it is; a retain here
        // would leak it.
        r_array = ZVArrayRef(t_value);
        return;
    }
    ZVAutoRelease<ZVArrayRef> t_array;
    if (!ZVArrayCreateMutable(t_array.Out()) || ZVArrayReadLegacy(t_array.Get(), t_stream.Get()) != kZVIOStatusNormal)
    {
        ZVErrorReset();
        Fail(x_context);
        return;
    }
    r_array = t_array.Take();
}

// Both operands need the same first row and first column index, and the left has to have as many
// columns as the right has rows. A 2 by 3 matrix times a 3 by 2 one gives a 2 by 2 product, whose
// keys start where those of the left operand start.
void ZVArraysEvalMatrixMultiply(ZVExecContext &x_context, ZVArrayRef p_left, ZVArrayRef p_right,
                                ZVArrayRef &r_product)
{
    // Two empty arrays give an empty product. This has to come before the conversion, since
    // ArrayToMatrix refuses an empty array; if only one is empty, the error below is thrown.
    if (ZVArrayIsEmpty(p_left) && ZVArrayIsEmpty(p_right))
    {
        r_product = ZVValueRetain(kZVEmptyArray);
        return;
    }
    Matrix t_left, t_right;
    if (!ArrayToMatrix(x_context, p_left, t_left) || !ArrayToMatrix(x_context, p_right, t_right) ||
        t_left.columns != t_right.rows || t_left.first_row != t_right.first_row ||
        t_left.first_column != t_right.first_column)
    {
        x_context.Throw(kZVExecErrorMatrixMultiply);
        return;
    }
    Matrix t_product;
    t_product.rows = t_left.rows;
    t_product.columns = t_right.columns;
    t_product.first_row = t_left.first_row;
    t_product.first_column = t_left.first_column;
    t_product.cells.assign(size_t(t_product.rows * t_product.columns), 0.0);
    for (int64_t i = 0; i < t_product.rows; i++)
        for (int64_t j = 0; j < t_product.columns; j++)
        {
            double t_sum = 0;
            // Works on offsets from zero instead of At. For the 2 by 3 and 3 by 2 case with i = 1,
            // j = 0 and k = 2, it multiplies left cell 1 * 3 + 2 = 5 by right cell 2 * 2 + 0 = 4.
            for (int64_t k = 0; k < t_left.columns; k++)
                t_sum += t_left.cells[size_t(i * t_left.columns + k)] * t_right.cells[size_t(k * t_right.columns + j)];
            t_product.cells[size_t(i * t_product.columns + j)] = t_sum;
        }
    if (!MatrixToArray(t_product, r_product))
        Fail(x_context);
}

// Swaps the sizes and also the first indices, so an element under "2,5" ends up under "5,2". An
// empty array is refused by ArrayToMatrix and therefore throws.
void ZVArraysEvalTranspose(ZVExecContext &x_context, ZVArrayRef p_matrix, ZVArrayRef &r_transposed)
{
    Matrix t_matrix;
    if (!ArrayToMatrix(x_context, p_matrix, t_matrix))
    {
        x_context.Throw(kZVExecErrorTranspose);
        return;
    }
    Matrix t_result;
    t_result.rows = t_matrix.columns;
    t_result.columns = t_matrix.rows;
    t_result.first_row = t_matrix.first_column;
    t_result.first_column = t_matrix.first_row;
    t_result.cells.assign(t_matrix.cells.size(), 0.0);
    // In a 2 by 3 matrix the cell at row 0, column 2 is number 2; the result has two columns, so
    // it moves to 2 * 2 + 0 = 4.
    for (int64_t r = 0; r < t_matrix.rows; r++)
        for (int64_t c = 0; c < t_matrix.columns; c++)
            t_result.cells[size_t(c * t_result.columns + r)] = t_matrix.cells[size_t(r * t_matrix.columns + c)];
    if (!MatrixToArray(t_result, r_transposed))
        Fail(x_context);
}

// Walks the keys of the left array only. With a = 1, b = 2 on the left and a = 3, b = 4, c = 5 on
// the right the result is 3 + 8 = 11, and c plays no part. An empty left array gives 0.
void ZVArraysEvalVectorDotProduct(ZVExecContext &x_context, ZVArrayRef p_left, ZVArrayRef p_right, double &r_product)
{
    bool t_case_sensitive = x_context.GetCaseSensitive();
    double t_sum = 0;
    uint32_t t_position = 0;
    ZVNameRef t_key;
    ZVValueRef t_element;
    while (ZVArrayIterate(p_left, t_position, t_key, t_element))
    {
        ZVValueRef t_other;
        double t_a, t_b;
        // Both flags start as false, so a key missing on the right ends in the same error as an
        // element that is not a number, and t_a and t_b are not read unset.
        bool t_a_ok = false, t_b_ok = false;
        if (ZVArrayFetchValue(p_right, t_case_sensitive, t_key, t_other))
        {
            x_context.TryConvertToReal(t_element, t_a_ok, t_a);
            x_context.TryConvertToReal(t_other, t_b_ok, t_b);
        }
        if (!t_a_ok || !t_b_ok)
        {
            x_context.Throw(kZVExecErrorVectorDotProduct);
            return;
        }
        t_sum += t_a * t_b;
    }
    r_product = t_sum;
}

// An empty array does not count as an array here. The type test has to come first, as the cast is
// valid only for an array value.
void ZVArraysEvalIsAnArray(ZVExecContext &, ZVValueRef p_value, bool &r_result)
{
    r_result = ZVValueGetTypeCode(p_value) == kZVValueTypeCodeArray && !ZVArrayIsEmpty(ZVArrayRef(p_value));
}

void ZVArraysEvalIsNotAnArray(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result)
{
    ZVArraysEvalIsAnArray(x_context, p_value, r_result);
    r_result = !r_result;
}

// A null array has no keys, so the answer is false and the negated form below answers true. The
// element fetched is not used; only its presence counts.
void ZVArraysEvalIsAmongTheKeysOf(ZVExecContext &x_context, ZVNameRef p_key, ZVArrayRef p_array, bool &r_result)
{
    ZVValueRef t_element;
    r_result = p_array != nullptr && ZVArrayFetchValue(p_array, x_context.GetCaseSensitive(), p_key, t_element);
}

void ZVArraysEvalIsNotAmongTheKeysOf(ZVExecContext &x_context, ZVNameRef p_key, ZVArrayRef p_array, bool &r_result)
{
    ZVArraysEvalIsAmongTheKeysOf(x_context, p_key, p_array, r_result);
    r_result = !r_result;
}

// ---- Columns.

namespace
{

// The pieces of a text between delimiters, each a reference the list owns.
struct PieceList
{
    std::vector<ZVStringRef> items;
    PieceList() = default;
    // Lets a std::vector of lists grow by handing the references over. The moved-from vector is
    // left empty, so the old list releases nothing when it is destroyed.
    PieceList(PieceList &&p_other) noexcept : items(std::move(p_other.items)) {}
    // A copy would hold the same references without retaining them, and both destructors would
    // release them.
    PieceList(const PieceList &) = delete;
    ~PieceList()
    {
        for (ZVStringRef t_item : items)
            ZVValueRelease(t_item);
    }
};

// Splits under the given options; a delimiter at the end opens no piece.
bool Pieces(ZVStringRef p_text, ZVStringRef p_delimiter, ZVStringOptions p_options, PieceList &r_pieces)
{
    uint32_t t_length = ZVStringGetLength(p_text);
    uint32_t t_delimiter_length = ZVStringGetLength(p_delimiter);
    uint32_t t_start = 0;
    while (t_start < t_length)
    {
        uint32_t t_end;
        // The search follows the caller's comparison options, whereas ForEachPiece passes none. An
        // empty delimiter again makes the whole text one piece.
        if (t_delimiter_length == 0 || !ZVStringFirstIndexOf(p_text, p_delimiter, t_start, p_options, t_end))
            t_end = t_length;
        ZVStringRef t_piece;
        if (!ZVStringCopySubstring(p_text, ZVRange{t_start, t_end - t_start}, t_piece))
            return false;
        // From here the list owns the reference. If a later piece fails, those already added stay
        // in r_pieces and are released by its destructor.
        r_pieces.items.push_back(t_piece);
        t_start = t_end + t_delimiter_length;
    }
    return true;
}

} // namespace

// Each element is a column whose cells are parted by the row delimiter. With ";" between rows and
// "," between columns, 1 = "a;b" and 2 = "c" give "a,c;b,". Keys have to be single integers of at
// least 1; any other key is an error.
void ZVArraysExecCombineByColumn(ZVExecContext &x_context, ZVArrayRef p_array, ZVStringRef &r_text)
{
    struct Column
    {
        int64_t index;
        ZVValueRef value;
    };
    std::vector<Column> t_columns;
    std::vector<int64_t> t_indices;
    uint32_t t_position = 0;
    ZVNameRef t_key;
    ZVValueRef t_value;
    while (ZVArrayIterate(p_array, t_position, t_key, t_value))
    {
        if (!IndexKey(t_key, t_indices) || t_indices.size() != 1 || t_indices[0] < 1)
        {
            Fail(x_context);
            return;
        }
        t_columns.push_back(Column{t_indices[0], t_value});
    }
    std::sort(t_columns.begin(), t_columns.end(),
              [](const Column &a, const Column &b) { return a.index < b.index; });
    // The sorted indices have to follow one another without a gap, though they may start above 1:
    // 2, 3, 4 is accepted, while 1, 3 gives an empty text and no error.
    for (size_t i = 1; i < t_columns.size(); ++i)
        if (t_columns[i].index != t_columns[i - 1].index + 1)
        {
            r_text = ZVValueRetain(kZVEmptyString);
            return;
        }

    ZVStringOptions t_options = x_context.GetStringComparisonOptions();
    std::vector<PieceList> t_cells(t_columns.size());
    size_t t_rows = 0;
    for (size_t i = 0; i < t_columns.size(); ++i)
    {
        ZVAutoRelease<ZVStringRef> t_element;
        if (!x_context.ConvertToString(t_columns[i].value, t_element.Out()))
            return;
        if (!Pieces(t_element.Get(), x_context.GetRowDelimiter(), t_options, t_cells[i]))
        {
            Fail(x_context);
            return;
        }
        // The longest column decides the number of rows; shorter ones are filled up with empty
        // cells.
        t_rows = std::max(t_rows, t_cells[i].items.size());
    }

    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateMutable(0, t_text.Out()))
    {
        Fail(x_context);
        return;
    }
    for (size_t r = 0; r < t_rows; ++r)
    {
        if (r > 0 && !ZVStringAppend(t_text.Get(), x_context.GetRowDelimiter()))
        {
            Fail(x_context);
            return;
        }
        // The column delimiter is written even where a column has run out of cells, so that later
        // cells keep their place in the row.
        for (size_t i = 0; i < t_cells.size(); ++i)
            if ((i > 0 && !ZVStringAppend(t_text.Get(), x_context.GetColumnDelimiter())) ||
                (r < t_cells[i].items.size() && !ZVStringAppend(t_text.Get(), t_cells[i].items[r])))
            {
                Fail(x_context);
                return;
            }
    }
    r_text = t_text.Take();
}

// Turns rows into columns numbered from 1. With ";" between rows and "," between columns, "a,c;b"
// gives 1 = "a;b" and 2 = "c;", the missing cell being empty. An empty text gives an empty array.
void ZVArraysExecSplitByColumn(ZVExecContext &x_context, ZVStringRef p_text, ZVArrayRef &r_array)
{
    ZVStringOptions t_options = x_context.GetStringComparisonOptions();
    PieceList t_rows;
    std::vector<PieceList> t_cells;
    size_t t_width = 0;
    if (!Pieces(p_text, x_context.GetRowDelimiter(), t_options, t_rows))
    {
        Fail(x_context);
        return;
    }
    // One cell list per row has to exist before the loop fills them by index; t_rows keeps the row
    // texts alive while they are cut.
    t_cells.resize(t_rows.items.size());
    for (size_t r = 0; r < t_rows.items.size(); ++r)
    {
        if (!Pieces(t_rows.items[r], x_context.GetColumnDelimiter(), t_options, t_cells[r]))
        {
            Fail(x_context);
            return;
        }
        t_width = std::max(t_width, t_cells[r].items.size());
    }
    // The column number is stored as an int32_t, so a greater width is refused before c + 1 is
    // narrowed below.
    if (t_width > size_t(INT32_MAX))
    {
        Fail(x_context);
        return;
    }

    ZVAutoRelease<ZVArrayRef> t_array;
    if (!ZVArrayCreateMutable(t_array.Out()))
    {
        Fail(x_context);
        return;
    }
    for (size_t c = 0; c < t_width; ++c)
    {
        ZVAutoRelease<ZVStringRef> t_column;
        if (!ZVStringCreateMutable(0, t_column.Out()))
        {
            Fail(x_context);
            return;
        }
        // Each column gets a row delimiter for every row after the first, with or without a cell
        // there, so all columns have the same number of them.
        for (size_t r = 0; r < t_cells.size(); ++r)
            if ((r > 0 && !ZVStringAppend(t_column.Get(), x_context.GetRowDelimiter())) ||
                (c < t_cells[r].items.size() && !ZVStringAppend(t_column.Get(), t_cells[r].items[c])))
            {
                Fail(x_context);
                return;
            }
        if (!ZVArrayStoreValueAtIndex(t_array.Get(), int32_t(c + 1), t_column.Get()))
        {
            Fail(x_context);
            return;
        }
    }
    r_array = t_array.Take();
}

// ---- Set operations.

namespace
{

// Selects the rule in CombineSets. With left a = 1 and right a = 2, b = 3, union gives a = 1, b =
// 3, intersect gives a = 1, difference gives an empty array and symmetric difference gives b = 3.
enum class SetOperation
{
    kUnion,
    kIntersect,
    kDifference,
    kSymmetricDifference
};

// An empty array is treated like a plain value or null. CombineSets relies on this to settle such
// operands before it casts them to arrays.
bool IsFilledArray(ZVValueRef p_value)
{
    return p_value != nullptr && ZVValueGetTypeCode(p_value) == kZVValueTypeCodeArray &&
           !ZVArrayIsEmpty(ZVArrayRef(p_value));
}

// The new value of the left operand; false only when memory runs out. Nested elements recurse with the same
// operation, so the depth is that of the operands themselves.
bool CombineSets(ZVExecContext &x_context, SetOperation p_operation, bool p_recursive, ZVValueRef p_left,
                 ZVValueRef p_right, ZVValueRef &r_result)
{
    bool t_left_array = IsFilledArray(p_left);
    bool t_right_array = IsFilledArray(p_right);
    switch (p_operation)
    {
    case SetOperation::kUnion:
    case SetOperation::kSymmetricDifference:
        // If either side is not a filled array there is nothing to merge: the right one is the
        // result only when it is filled, otherwise the left is kept, even if it is a plain value.
        if (!t_right_array || !t_left_array)
        {
            r_result = ZVValueRetain(t_right_array ? p_right : p_left);
            return true;
        }
        break;
    case SetOperation::kIntersect:
        // A filled left array shares no key with an operand that has none, so the result is an
        // empty array; a left operand that is not a filled array stays as it is. In a recursive
        // intersect, an inner array on the left that meets a plain value on the right therefore
        // becomes empty.
        if (!t_left_array || !t_right_array)
        {
            r_result = ZVValueRetain(t_left_array ? ZVValueRef(kZVEmptyArray) : p_left);
            return true;
        }
        break;
    case SetOperation::kDifference:
        if (!t_left_array || !t_right_array)
        {
            r_result = ZVValueRetain(p_left);
            return true;
        }
        break;
    }

    ZVArrayRef t_left = ZVArrayRef(p_left), t_right = ZVArrayRef(p_right);
    bool t_case_sensitive = x_context.GetCaseSensitive();
    ZVAutoRelease<ZVArrayRef> t_result;
    // The result starts as a copy of the left operand and only the copy is changed, so the arrays
    // being walked below stay unmodified.
    if (!ZVArrayMutableCopy(t_left, t_result.Out()))
        return false;
    uint32_t t_position = 0;
    ZVNameRef t_key;
    ZVValueRef t_value, t_other;
    if (p_operation == SetOperation::kIntersect)
    {
        while (ZVArrayIterate(t_left, t_position, t_key, t_value))
        {
            if (!ZVArrayFetchValue(t_right, t_case_sensitive, t_key, t_other))
            {
                if (!ZVArrayRemoveValue(t_result.Get(), t_case_sensitive, t_key))
                    return false;
                continue;
            }
            ZVAutoRelease<ZVValueRef> t_inner;
            // Without recursion a shared key simply keeps the left value already in the copy. With
            // it, the two values are combined and the outcome replaces that value.
            if (p_recursive && (!CombineSets(x_context, p_operation, true, t_value, t_other, t_inner.Out()) ||
                                !ZVArrayStoreValue(t_result.Get(), t_case_sensitive, t_key, t_inner.Get())))
                return false;
        }
    }
    else
    {
        // The other three operations need to look only at the keys of the right operand, since
        // keys found on the left alone are already right in the copy.
        while (ZVArrayIterate(t_right, t_position, t_key, t_value))
        {
            bool t_shared = ZVArrayFetchValue(t_left, t_case_sensitive, t_key, t_other);
            bool t_ok = true;
            if (p_operation == SetOperation::kUnion)
            {
                ZVAutoRelease<ZVValueRef> t_inner;
                // A key new to the left is added, and a shared key keeps its left value. In the
                // recursive call t_other is the left value and t_value the right one, so the left
                // also wins further down.
                if (!t_shared)
                    t_ok = ZVArrayStoreValue(t_result.Get(), t_case_sensitive, t_key, t_value);
                else if (p_recursive)
                    t_ok = CombineSets(x_context, p_operation, true, t_other, t_value, t_inner.Out()) &&
                           ZVArrayStoreValue(t_result.Get(), t_case_sensitive, t_key, t_inner.Get());
            }
            else if (t_shared)
                t_ok = ZVArrayRemoveValue(t_result.Get(), t_case_sensitive, t_key);
            else if (p_operation == SetOperation::kSymmetricDifference)
                t_ok = ZVArrayStoreValue(t_result.Get(), t_case_sensitive, t_key, t_value);
            if (!t_ok)
                return false;
        }
    }
    r_result = t_result.Take();
    return true;
}

// Turns the one failure CombineSets can report into a thrown error. The public bodies below differ
// only in the operation and the recursion flag they pass; difference and symmetric difference are
// run without recursion.
void SetOperationBody(ZVExecContext &x_context, SetOperation p_operation, bool p_recursive, ZVValueRef p_left,
                      ZVValueRef p_right, ZVValueRef &r_result)
{
    if (!CombineSets(x_context, p_operation, p_recursive, p_left, p_right, r_result))
        x_context.Throw(kZVExecErrorOutOfMemory);
}

} // namespace

void ZVArraysExecUnion(ZVExecContext &x_context, ZVValueRef p_left, ZVValueRef p_right, ZVValueRef &r_result)
{
    SetOperationBody(x_context, SetOperation::kUnion, false, p_left, p_right, r_result);
}

void ZVArraysExecUnionRecursively(ZVExecContext &x_context, ZVValueRef p_left, ZVValueRef p_right,
                                  ZVValueRef &r_result)
{
    SetOperationBody(x_context, SetOperation::kUnion, true, p_left, p_right, r_result);
}

void ZVArraysExecIntersect(ZVExecContext &x_context, ZVValueRef p_left, ZVValueRef p_right, ZVValueRef &r_result)
{
    SetOperationBody(x_context, SetOperation::kIntersect, false, p_left, p_right, r_result);
}

void ZVArraysExecIntersectRecursively(ZVExecContext &x_context, ZVValueRef p_left, ZVValueRef p_right,
                                      ZVValueRef &r_result)
{
    SetOperationBody(x_context, SetOperation::kIntersect, true, p_left, p_right, r_result);
}

void ZVArraysExecDifference(ZVExecContext &x_context, ZVValueRef p_left, ZVValueRef p_right, ZVValueRef &r_result)
{
    SetOperationBody(x_context, SetOperation::kDifference, false, p_left, p_right, r_result);
}

void ZVArraysExecSymmetricDifference(ZVExecContext &x_context, ZVValueRef p_left, ZVValueRef p_right,
                                     ZVValueRef &r_result)
{
    SetOperationBody(x_context, SetOperation::kSymmetricDifference, false, p_left, p_right, r_result);
}
