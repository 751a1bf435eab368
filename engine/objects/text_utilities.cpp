// Small helpers over native texts, counted strings, growable buffers, integer range sets and sorted pairs.
#include <cstring>

#include "engine/objects/engine_utilities.h"
#include "engine/objects/legacy_helpers.h"
#include "foundation/memory.h"
#include "foundation/native_codepage.h"

// Keeps the caller's pointer rather than a copy, so the text must outlive this object. A null
// pointer gives length 0, and the terminator is not counted.
void ZVCountedString::Set(const char *p_cstring)
{
    chars = p_cstring;
    length = p_cstring != nullptr ? uint32_t(strlen(p_cstring)) : 0;
}

// The native lower-case table: a character whose simple case fold is itself native folds to it; the
// others (the micro sign folds outside the code page) stay.
static char_t s_lower[256];
// Set only after the whole table is filled, so later calls skip the 256 folds.
static bool s_lower_made = false;

static const char_t *s_lower_table()
{
    if (!s_lower_made)
    {
        for (int i = 0; i < 256; i++)
        {
            char_t t_char = char_t(i);
            char_t t_lower;
            if (ZVUnicodeMapToNative(ZVUnicodeFoldNative(t_char), t_lower))
                s_lower[i] = t_lower;
            else
                s_lower[i] = t_char;
        }
        s_lower_made = true;
    }
    return s_lower;
}

// The cast to uint8_t keeps a character of 128 or more from becoming a negative index where char_t
// is signed.
char_t ZVU_lower_char(char_t p_char)
{
    return s_lower_table()[uint8_t(p_char)];
}

// Writes exactly p_string.length characters and no terminator, so r_buffer needs that much room.
// Folding in place works, since a character is read before its own position is written.
void ZVU_lower_counted(char_t *r_buffer, const ZVCountedString &p_string)
{
    const char_t *t_table = s_lower_table();
    for (uint32_t i = 0; i < p_string.length; i++)
        r_buffer[i] = t_table[uint8_t(p_string.chars[i])];
}

static char *s_strtok_position = nullptr;

// Pass the text first, then null to go on from s_strtok_position; there is one such position, so
// two texts can't be split in turns. Delimiters are overwritten with terminators in the caller's
// text. Unlike the standard strtok, adjacent delimiters give an empty token: "a,,b" split at
// commas yields "a", "", "b", then null.
char *ZVU_strtok(char *p_text, const char *p_delimiters)
{
    char *t_start = p_text != nullptr ? p_text : s_strtok_position;
    if (t_start == nullptr)
        return nullptr;
    // Reached by an empty text, or when the last delimiter ended the text: "a," yields "a" and
    // then null, with no empty token at the end.
    if (*t_start == '\0')
    {
        s_strtok_position = nullptr;
        return nullptr;
    }
    char *t_delimiter = strpbrk(t_start, p_delimiters);
    if (t_delimiter != nullptr)
    {
        *t_delimiter = '\0';
        s_strtok_position = t_delimiter + 1;
    }
    else
        s_strtok_position = nullptr;
    return t_start;
}

bool ZVU_counted_string_offset(const ZVCountedString &p_needle, const ZVCountedString &p_haystack,
                               bool p_case_sensitive, uint32_t &r_offset)
{
    // Besides refusing empty operands, this keeps the unsigned subtraction below from wrapping
    // when the needle is the longer one.
    if (p_needle.length == 0 || p_haystack.length == 0 || p_needle.length > p_haystack.length)
        return false;
    // The last start at which the needle still fits, itself included: a needle of 2 in a haystack
    // of 5 is tried at 0 to 3. r_offset is written only on a match.
    uint32_t t_last = p_haystack.length - p_needle.length;
    for (uint32_t i = 0; i <= t_last; i++)
    {
        bool t_match = p_case_sensitive
                           ? memcmp(p_haystack.chars + i, p_needle.chars, p_needle.length) == 0
                           : ZVU_strncasecmp(p_haystack.chars + i, p_needle.chars, p_needle.length) == 0;
        if (t_match)
        {
            r_offset = i;
            return true;
        }
    }
    return false;
}

// Treats a null x_string or p_addition as empty text. p_first alone decides the separator:
// appending "b" to "a" gives "a,b", but a null string with p_first false gives ",b". x_string is
// replaced only once the reallocation has succeeded.
static bool s_append_with_separator(char *&x_string, const char *p_addition, bool p_first, char p_separator)
{
    size_t t_old = x_string != nullptr ? strlen(x_string) : 0;
    size_t t_add = p_addition != nullptr ? strlen(p_addition) : 0;
    size_t t_separator = p_first ? 0 : 1;
    char *t_string;
    if (!ZVMemoryReallocate(x_string, t_old + t_separator + t_add + 1, t_string))
        return false;
    if (t_separator != 0)
        t_string[t_old] = p_separator;
    if (t_add != 0)
        memcpy(t_string + t_old + t_separator, p_addition, t_add);
    t_string[t_old + t_separator + t_add] = '\0';
    x_string = t_string;
    return true;
}

bool ZVU_append_item(char *&x_string, const char *p_addition, bool p_first)
{
    return s_append_with_separator(x_string, p_addition, p_first, ',');
}

bool ZVU_append_line(char *&x_string, const char *p_addition, bool p_first)
{
    return s_append_with_separator(x_string, p_addition, p_first, '\n');
}

// Lengths are in bytes while the scan counts units of 1 or 2 bytes; an odd last byte of a wide
// text is dropped by the division. An empty text succeeds with a null array and count 0.
bool ZVU_split_lines(const ZVCountedString &p_text, bool p_wide, ZVCountedString *&r_lines, uint32_t &r_count)
{
    uint32_t t_unit = p_wide ? 2 : 1;
    uint32_t t_units = p_text.length / t_unit;
    auto t_is_line_feed = [&](uint32_t i) {
        if (!p_wide)
            return p_text.chars[i] == '\n';
        unichar_t t_char;
        // Copied out because a wide character in the byte text need not lie at an aligned address.
        memcpy(&t_char, p_text.chars + size_t(i) * 2, 2);
        return t_char == u'\n';
    };

    uint32_t t_count = 0;
    for (uint32_t i = 0; i < t_units; i++)
        if (t_is_line_feed(i))
            t_count++;
    // A line feed ends a line rather than starting one: "a\nb" has two lines, "a\n" only one. The
    // array has exactly this many places, so the filling loop below must follow the same rule.
    if (t_units != 0 && !t_is_line_feed(t_units - 1))
        t_count++;

    ZVCountedString *t_lines = nullptr;
    if (t_count != 0 && !ZVMemoryNewArray(t_count, t_lines))
        return false;
    uint32_t t_line = 0, t_start = 0;
    for (uint32_t i = 0; i < t_units; i++)
        if (t_is_line_feed(i))
        {
            t_lines[t_line++].Set(p_text.chars + size_t(t_start) * t_unit, (i - t_start) * t_unit);
            t_start = i + 1;
        }
    if (t_start < t_units)
        t_lines[t_line++].Set(p_text.chars + size_t(t_start) * t_unit, (t_units - t_start) * t_unit);
    r_lines = t_lines;
    r_count = t_count;
    return true;
}

// Resizes through local copies, so the caller's pointer changes only on success. The new count is
// not handed back; the caller keeps its own.
bool ZVU_realloc_array(void *&x_array, uint32_t p_old_count, uint32_t p_new_count, size_t p_element_size)
{
    uint32_t t_count = p_old_count;
    void *t_array = x_array;
    if (!ZVMemoryResizeArray(p_new_count, p_element_size, t_array, t_count))
        return false;
    x_array = t_array;
    return true;
}

// Rounds up to whole steps of 4096 below 65536 and of 65536 from there on: 5000 gives 8192, 70000
// gives 131072. The sum is 64-bit so that lengths near the top are capped instead of wrapping.
uint32_t ZVU_buffer_capacity(uint32_t p_length)
{
    uint64_t t_step = p_length < 65536 ? 4096 : 65536;
    uint64_t t_capacity = (uint64_t(p_length) + t_step - 1) / t_step * t_step;
    return t_capacity > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(t_capacity);
}

// No capacity is stored: it is worked out again from the length, so a buffer passed in must have
// been allocated with ZVU_buffer_capacity of its length. Growing from 4000 to 4090 bytes stays
// within 4096 and does not reallocate.
ZVIOStatus ZVU_buffer_append(byte_t *&x_buffer, uint32_t &x_length, const void *p_bytes, uint32_t p_count,
                             uint32_t p_size)
{
    uint64_t t_added = uint64_t(p_count) * p_size;
    uint64_t t_new_length = x_length + t_added;
    if (t_new_length > 0xFFFFFFFFu)
        return kZVIOStatusError;
    uint32_t t_capacity = ZVU_buffer_capacity(uint32_t(t_new_length));
    if (x_buffer == nullptr || ZVU_buffer_capacity(x_length) < t_capacity)
    {
        byte_t *t_buffer;
        if (!ZVMemoryReallocate(x_buffer, t_capacity, t_buffer))
            return kZVIOStatusError;
        x_buffer = t_buffer;
    }
    if (t_added != 0)
        memcpy(x_buffer + x_length, p_bytes, size_t(t_added));
    x_length = uint32_t(t_new_length);
    return kZVIOStatusNormal;
}

// Keeps the ranges sorted, disjoint and merged where they touch. Adding 4-6 to {1-3, 7-9} takes in
// both neighbours and leaves {1-9}; adding 20-22 instead makes a third range.
bool ZVU_range_set_add(ZVRange32 *&x_ranges, uint32_t &x_count, int32_t p_start, int32_t p_end)
{
    if (p_start > p_end)
    {
        int32_t t_swap = p_start;
        p_start = p_end;
        p_end = t_swap;
    }
    // 64-bit neighbours: a range touches when its start is at most end + 1 and its end at least start - 1,
    // which at the ends of the 32-bit range must not overflow.
    int64_t t_low = int64_t(p_start) - 1, t_high = int64_t(p_end) + 1;

    uint32_t t_first = 0;
    while (t_first < x_count && x_ranges[t_first].end < t_low)
        t_first++;
    uint32_t t_last = t_first;
    int32_t t_start = p_start, t_end = p_end;
    while (t_last < x_count && x_ranges[t_last].start <= t_high)
    {
        if (x_ranges[t_last].start < t_start)
            t_start = x_ranges[t_last].start;
        if (x_ranges[t_last].end > t_end)
            t_end = x_ranges[t_last].end;
        t_last++;
    }

    // The ranges from t_first up to but not including t_last give way to one. When none touch, the
    // two are equal and the count grows by one.
    uint32_t t_new_count = x_count - (t_last - t_first) + 1;
    ZVRange32 *t_ranges;
    // Built in a new block, so a failed allocation leaves the old set whole.
    if (!ZVMemoryAllocate(size_t(t_new_count) * sizeof(ZVRange32), t_ranges))
        return false;
    if (t_first != 0)
        memcpy(t_ranges, x_ranges, size_t(t_first) * sizeof(ZVRange32));
    t_ranges[t_first] = ZVRange32{t_start, t_end};
    if (t_last < x_count)
        memcpy(t_ranges + t_first + 1, x_ranges + t_last, size_t(x_count - t_last) * sizeof(ZVRange32));
    ZVMemoryDeallocate(x_ranges);
    x_ranges = t_ranges;
    x_count = t_new_count;
    return true;
}

// The binary search relies on the order and disjointness that ZVU_range_set_add keeps; both ends
// of a range belong to it.
bool ZVU_range_set_contains(const ZVRange32 *p_ranges, uint32_t p_count, int32_t p_value)
{
    uint32_t t_low = 0, t_high = p_count;
    while (t_low < t_high)
    {
        uint32_t t_mid = t_low + (t_high - t_low) / 2;
        if (p_value < p_ranges[t_mid].start)
            t_high = t_mid;
        else if (p_value > p_ranges[t_mid].end)
            t_low = t_mid + 1;
        else
            return true;
    }
    return false;
}

// An index past the end appends. The array retains the name, so whoever drops a pair must release
// it.
bool ZVU_pair_array_insert(ZVNameValuePair *&x_pairs, uint32_t &x_count, uint32_t p_index, ZVNameRef p_name,
                           uint32_t p_value)
{
    if (p_index > x_count)
        p_index = x_count;
    // The resize updates this copy, leaving x_count at the old count, which the move below needs:
    // inserting at 1 among 3 pairs moves 2.
    uint32_t t_count = x_count;
    if (!ZVMemoryResizeArray(t_count + 1, x_pairs, t_count))
        return false;
    memmove(x_pairs + p_index + 1, x_pairs + p_index, size_t(x_count - p_index) * sizeof(ZVNameValuePair));
    x_pairs[p_index].name = ZVValueRetain(p_name);
    x_pairs[p_index].value = p_value;
    x_count = t_count;
    return true;
}
