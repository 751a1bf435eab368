// The integer, real, point and rectangle parsers behind every text form of numbers in the engine, and the
// single-token test over the script scanner.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/objects/engine_utilities.h"
#include "engine/script/error_list.h"
#include "engine/script/script_point.h"
#include "foundation/memory.h"
#include "foundation/string.h"

// Reads numbers by moving a cursor, a character pointer with the length left, over native text.
// ZVU_parse_integer does the core work: the integer, point and rectangle readers call it with
// their own delimiter and rounding choice, while the real readers try it first and fall back to
// the C library. Functions that take a string build the cursor with s_cursor, and those that need
// the whole text also check that no characters are left. Results narrowed to 16 bits keep the low
// bits instead of failing on large values. Separate helpers decode ten-byte floating point values
// and test whether a string is one script token.
bool ZVU_is_space(char_t p_char)
{
    return p_char == ' ' || p_char == '\t' || p_char == '\n' || p_char == '\v' || p_char == '\f' ||
           p_char == '\r';
}

void ZVU_skip_spaces(ZVCharCursor &x_cursor)
{
    while (x_cursor.length != 0 && ZVU_is_space(*x_cursor.chars))
    {
        x_cursor.chars++;
        x_cursor.length--;
    }
}

// Has no length check of its own, so each caller first makes sure that a character is left.
static inline void s_advance(ZVCharCursor &x_cursor)
{
    x_cursor.chars++;
    x_cursor.length--;
}

static inline bool s_is_digit(char_t p_char)
{
    return p_char >= '0' && p_char <= '9';
}

// Reads one number and eats the delimiter after it along with surrounding white space: with ','
// the text "12, 34" gives 12 and leaves the cursor at "34". On failure r_value is untouched, but
// the cursor stays wherever reading stopped, so a caller that wants to retry must work on a copy.
// Success does not mean that the text is used up; whole-text callers test the length themselves.
bool ZVU_parse_integer(ZVCharCursor &x_cursor, char_t p_delimiter, bool p_round, bool p_octal,
                       int32_t &r_value)
{
    if (x_cursor.length == 0)
        return false;
    ZVU_skip_spaces(x_cursor);
    if (x_cursor.length == 0)
        return false;

    bool t_negative = false;
    if (*x_cursor.chars == '-' || *x_cursor.chars == '+')
    {
        t_negative = *x_cursor.chars == '-';
        s_advance(x_cursor);
        if (x_cursor.length == 0)
            return false;
    }
    // Kept for the decimal point test below, which has to tell a lone "." from ".5" or "5." after
    // the cursor has moved on.
    uint32_t t_left_after_sign = x_cursor.length;

    uint32_t t_base = 10;
    // Needs a character after the prefix, so a bare "0x" is taken as the digit 0 and then refused
    // at the "x".
    if (x_cursor.length > 2 && x_cursor.chars[0] == '0' && (x_cursor.chars[1] == 'x' || x_cursor.chars[1] == 'X'))
    {
        t_base = 16;
        x_cursor.chars += 2;
        x_cursor.length -= 2;
    }
    else if (p_octal && *x_cursor.chars == '0')
    {
        // The leading zero is eaten here, so "0" alone skips the loop and gives 0, while "017"
        // gives 1 * 8 + 7 = 15.
        t_base = 8;
        s_advance(x_cursor);
    }

    // Unsigned throughout: hexadecimal values wrap in 32 bits (stored scripts rely on 0xFFFFFFFF being
    // -1), which signed arithmetic could not do without undefined behaviour.
    uint32_t t_value = 0;
    while (x_cursor.length != 0)
    {
        char_t t_char = *x_cursor.chars;
        if (s_is_digit(t_char))
        {
            uint32_t t_digit = uint32_t(t_char - '0');
            if (t_base == 16)
                t_value = t_value * 16u + t_digit;
            else
            {
                // Digits 8 and 9 pass in base 8, as they always have.
                uint64_t t_next = uint64_t(t_value) * t_base + t_digit;
                // The 64-bit product cannot wrap, because t_value never exceeds 2147483647 before
                // the step. The limit applies to the magnitude, before the sign: "-2147483648" is
                // refused here, and ZVU_parse_real then reads it through strtod.
                if (t_next > 2147483647u)
                    return false;
                t_value = uint32_t(t_next);
            }
            s_advance(x_cursor);
        }
        else if (t_base == 16 && ((t_char >= 'a' && t_char <= 'f') || (t_char >= 'A' && t_char <= 'F')))
        {
            // Setting bit 0x20 folds upper case to lower, so both "F" and "f" give 15.
            uint32_t t_digit = uint32_t((t_char | 0x20) - 'a' + 10);
            t_value = t_value * 16u + t_digit;
            s_advance(x_cursor);
        }
        else if (ZVU_is_space(t_char))
        {
            // White space ends the number and may stand in for the delimiter: with ',' both "12
            // 34" and "12 ,34" leave the cursor at "34".
            ZVU_skip_spaces(x_cursor);
            if (x_cursor.length != 0 && *x_cursor.chars == p_delimiter)
                s_advance(x_cursor);
            break;
        }
        else if (t_char == p_delimiter)
        {
            s_advance(x_cursor);
            break;
        }
        else if (t_char == '.')
        {
            // Refuses a point with no digit on either side. ".5" has two characters after the
            // sign, so it passes with an integer part of 0.
            if (t_left_after_sign < 2)
                return false;
            s_advance(x_cursor);
            if (p_round)
            {
                // Only the first fraction digit decides. The sign is applied at the end, so halves
                // round away from zero: "-2.5" goes from 2 to 3 and comes out as -3.
                if (x_cursor.length != 0 && *x_cursor.chars > '4')
                {
                    // Rounding up may carry a decimal value past the 32-bit range.
                    if (t_base != 16 && t_value == 2147483647u)
                        return false;
                    t_value++;
                }
                while (x_cursor.length != 0 && s_is_digit(*x_cursor.chars))
                    s_advance(x_cursor);
            }
            else
            {
                // Without rounding, only a zero fraction counts as an integer: "5.00" gives 5,
                // while "5.5" stops at the second 5 and fails the test below. That failure is what
                // sends real numbers on to strtod.
                while (x_cursor.length != 0 && *x_cursor.chars == '0')
                    s_advance(x_cursor);
            }
            if (x_cursor.length != 0)
            {
                if (*x_cursor.chars != p_delimiter && !ZVU_is_space(*x_cursor.chars))
                    return false;
                s_advance(x_cursor);
            }
            break;
        }
        else
            return false;
    }

    ZVU_skip_spaces(x_cursor);
    // Unsigned negation wraps without undefined behaviour, so "-0xFFFFFFFF" comes out as 1.
    if (t_negative)
        t_value = 0u - t_value;
    r_value = int32_t(t_value);
    return true;
}

static inline bool s_is_hex_digit(char_t p_char)
{
    return s_is_digit(p_char) || (p_char >= 'a' && p_char <= 'f') || (p_char >= 'A' && p_char <= 'F');
}

// The C library's real syntax over at most 383 characters of the cursor, which it then moves past.
static bool s_strtod(ZVCharCursor &x_cursor, double &r_value)
{
    ZVU_skip_spaces(x_cursor);
    if (x_cursor.length >= 2)
    {
        char_t t_second = x_cursor.chars[1];
        // strtod would take "0x" alone as 0 and a second sign as part of an exponent-less number.
        if ((t_second == 'x' || t_second == 'X') && (x_cursor.length < 3 || !s_is_hex_digit(x_cursor.chars[2])))
            return false;
        if (t_second == '+' || t_second == '-')
            return false;
    }
    // The cursor is counted text with no promised terminator, and strtod needs one, so the
    // characters are copied and closed with a zero. Anything beyond 383 characters stays in the
    // cursor for the caller to judge.
    char t_buffer[384];
    uint32_t t_count = x_cursor.length < 383 ? x_cursor.length : 383;
    memcpy(t_buffer, x_cursor.chars, t_count);
    t_buffer[t_count] = '\0';
    char *t_end = nullptr;
    double t_value = strtod(t_buffer, &t_end);
    // Only a conversion that used no characters is a failure. A value too large for a double comes
    // back as infinity, and strtod also accepts "inf" and "nan".
    if (t_end == t_buffer)
        return false;
    uint32_t t_used = uint32_t(t_end - t_buffer);
    x_cursor.chars += t_used;
    x_cursor.length -= t_used;
    r_value = t_value;
    return true;
}

// The integer attempt comes first because it carries the engine's own rules: "0xFFFFFFFF" must
// give -1, where strtod would give 4294967295, and octal exists only there. Both attempts run on a
// copy, so a false return leaves x_cursor and r_value as they were.
bool ZVU_parse_real(ZVCharCursor &x_cursor, char_t p_delimiter, bool p_octal, double &r_value)
{
    ZVCharCursor t_cursor = x_cursor;
    int32_t t_integer;
    if (ZVU_parse_integer(t_cursor, p_delimiter, false, p_octal, t_integer))
    {
        x_cursor = t_cursor;
        r_value = t_integer;
        return true;
    }
    // Starts again from the beginning, since the failed integer attempt may have moved the copy
    // part way, as with "1.5".
    t_cursor = x_cursor;
    double t_value;
    if (!s_strtod(t_cursor, t_value))
        return false;
    ZVU_skip_spaces(t_cursor);
    if (t_cursor.length != 0 && *t_cursor.chars == p_delimiter)
        s_advance(t_cursor);
    x_cursor = t_cursor;
    r_value = t_value;
    return true;
}

// Unlike ZVU_parse_real, accepts only text that is used up completely. "12 3" passes as an integer
// with "3" left over, is tried again as a real, and is refused for the same leftover.
bool ZVU_parse_real_chars(const char_t *p_chars, uint32_t p_count, bool p_octal, double &r_value)
{
    ZVCharCursor t_cursor = ZVCharCursorMake(p_chars, p_count);
    int32_t t_integer;
    if (ZVU_parse_integer(t_cursor, '\0', false, p_octal, t_integer) && t_cursor.length == 0)
    {
        r_value = t_integer;
        return true;
    }
    t_cursor = ZVCharCursorMake(p_chars, p_count);
    double t_value;
    if (!s_strtod(t_cursor, t_value))
        return false;
    ZVU_skip_spaces(t_cursor);
    if (t_cursor.length != 0)
        return false;
    r_value = t_value;
    return true;
}

// The native characters of a string for the parsers; "?" stands for what the code page lacks, which no
// parser accepts.
static ZVCharCursor s_cursor(ZVStringRef p_string)
{
    uint32_t t_length = 0;
    const char_t *t_chars = p_string != nullptr ? ZVStringGetNativeCharPtrAndLength(p_string, t_length) : nullptr;
    // A null string or null characters become an empty cursor, which the integer parser refuses
    // and ZVU_parse_points takes as a text without points.
    if (t_chars == nullptr)
        t_length = 0;
    return ZVCharCursorMake(t_chars, t_length);
}

bool ZVU_parse_real_string(ZVStringRef p_string, bool p_octal, double &r_value)
{
    ZVCharCursor t_cursor = s_cursor(p_string);
    return ZVU_parse_real_chars(t_cursor.chars, t_cursor.length, p_octal, r_value);
}

// One whole-text integer: rounded or not, nothing but spaces after it.
static bool s_whole_integer(ZVCharCursor p_cursor, bool p_round, int32_t &r_value)
{
    int32_t t_value;
    if (!ZVU_parse_integer(p_cursor, '\0', p_round, false, t_value) || p_cursor.length != 0)
        return false;
    r_value = t_value;
    return true;
}

bool ZVU_cursor_to_int16(ZVCharCursor &x_cursor, int16_t &r_value)
{
    int32_t t_value;
    if (!ZVU_parse_integer(x_cursor, '\0', true, false, t_value) || x_cursor.length != 0)
        return false;
    // Keeps the low 16 bits without a range check: "70000" succeeds and gives 70000 - 65536 =
    // 4464, and "40000" gives -25536.
    r_value = int16_t(uint16_t(uint32_t(t_value)));
    return true;
}

bool ZVU_cursor_to_uint16(ZVCharCursor &x_cursor, uint16_t &r_value)
{
    int32_t t_value;
    if (!ZVU_parse_integer(x_cursor, '\0', true, false, t_value) || x_cursor.length != 0)
        return false;
    // Negative input wraps as well, so "-1" gives 65535.
    r_value = uint16_t(uint32_t(t_value));
    return true;
}

bool ZVU_string_to_int16(ZVStringRef p_string, int16_t &r_value)
{
    ZVCharCursor t_cursor = s_cursor(p_string);
    return ZVU_cursor_to_int16(t_cursor, r_value);
}

bool ZVU_string_to_uint16(ZVStringRef p_string, uint16_t &r_value)
{
    ZVCharCursor t_cursor = s_cursor(p_string);
    return ZVU_cursor_to_uint16(t_cursor, r_value);
}

// Does not round, unlike the 16-bit readers: "3.0" is accepted and "3.5" refused. The caller's
// cursor moves even on failure.
bool ZVU_cursor_to_int32(ZVCharCursor &x_cursor, int32_t &r_value)
{
    int32_t t_value;
    if (!ZVU_parse_integer(x_cursor, '\0', false, false, t_value) || x_cursor.length != 0)
        return false;
    r_value = t_value;
    return true;
}

bool ZVU_string_to_int32(ZVStringRef p_string, int32_t &r_value)
{
    return s_whole_integer(s_cursor(p_string), false, r_value);
}

bool ZVU_string_to_int32(const char *p_cstring, int32_t &r_value)
{
    if (p_cstring == nullptr)
        return false;
    return s_whole_integer(ZVCharCursorMake(p_cstring, uint32_t(strlen(p_cstring))), false, r_value);
}

bool ZVU_counted_string_to_int32(const ZVCountedString &p_string, int32_t &r_value)
{
    return s_whole_integer(ZVCharCursorMake(p_string.chars, p_string.length), false, r_value);
}

// Ignores whatever follows the number, provided white space separates it: "12 apples" gives 12,
// but "12apples" fails at the "a".
bool ZVU_string_leading_int32(ZVStringRef p_string, int32_t &r_value)
{
    ZVCharCursor t_cursor = s_cursor(p_string);
    return ZVU_parse_integer(t_cursor, '\0', false, false, r_value);
}

// Reads count integers separated by commas (white space may stand for a comma), rounding fractions; the
// last one must end the text when p_whole.
static bool s_read_integers(ZVCharCursor &x_cursor, uint32_t p_count, bool p_whole, int32_t *r_values)
{
    for (uint32_t i = 0; i < p_count; i++)
    {
        bool t_last = i + 1 == p_count;
        // In whole mode the last number gets '\0' as its delimiter, so a trailing comma as in
        // "1,2," is refused instead of eaten. Values are stored as they are read, so a failure can
        // leave the array partly filled; callers pass a local array and copy it out only on
        // success.
        if (!ZVU_parse_integer(x_cursor, t_last && p_whole ? '\0' : ',', true, false, r_values[i]))
            return false;
    }
    return !p_whole || x_cursor.length == 0;
}

// Fractions round and white space may replace the comma: "10.5, 20" gives 11 and 20. The outputs
// change only on success, though the cursor may have moved.
bool ZVU_cursor_to_point(ZVCharCursor &x_cursor, int16_t &r_x, int16_t &r_y)
{
    int32_t t_values[2];
    if (!s_read_integers(x_cursor, 2, true, t_values))
        return false;
    r_x = int16_t(uint16_t(uint32_t(t_values[0])));
    r_y = int16_t(uint16_t(uint32_t(t_values[1])));
    return true;
}

bool ZVU_string_to_point(ZVStringRef p_string, int16_t &r_x, int16_t &r_y)
{
    ZVCharCursor t_cursor = s_cursor(p_string);
    return ZVU_cursor_to_point(t_cursor, r_x, r_y);
}

// Reads the first two numbers and ignores the rest, so "1,2,3" gives the point 1, 2.
bool ZVU_string_to_point_prefix(ZVStringRef p_string, ZVPoint &r_point)
{
    ZVCharCursor t_cursor = s_cursor(p_string);
    int32_t t_values[2];
    if (!s_read_integers(t_cursor, 2, false, t_values))
        return false;
    r_point.x = int16_t(uint16_t(uint32_t(t_values[0])));
    r_point.y = int16_t(uint16_t(uint32_t(t_values[1])));
    return true;
}

bool ZVU_cursor_to_two_int32(ZVCharCursor &x_cursor, int32_t &r_a, int32_t &r_b)
{
    ZVCharCursor t_cursor = x_cursor;
    int32_t t_values[2];
    // Something must follow the pair: "1,2" alone is refused, while "1,2,3" gives 1 and 2 and
    // leaves the cursor at "3". The copy keeps the caller's cursor in place on failure.
    if (!s_read_integers(t_cursor, 2, false, t_values) || t_cursor.length == 0)
        return false;
    x_cursor = t_cursor;
    r_a = t_values[0];
    r_b = t_values[1];
    return true;
}

bool ZVU_string_to_point32(ZVStringRef p_string, int32_t &r_x, int32_t &r_y)
{
    ZVCharCursor t_cursor = s_cursor(p_string);
    int32_t t_values[2];
    if (!s_read_integers(t_cursor, 2, true, t_values))
        return false;
    r_x = t_values[0];
    r_y = t_values[1];
    return true;
}

// The four numbers are stored in the order left, top, right, bottom, with no swapping when right
// is less than left.
bool ZVU_cursor_to_rect_coords(ZVCharCursor &x_cursor, int16_t &r_left, int16_t &r_top, int16_t &r_right,
                               int16_t &r_bottom)
{
    int32_t t_values[4];
    if (!s_read_integers(x_cursor, 4, true, t_values))
        return false;
    r_left = int16_t(uint16_t(uint32_t(t_values[0])));
    r_top = int16_t(uint16_t(uint32_t(t_values[1])));
    r_right = int16_t(uint16_t(uint32_t(t_values[2])));
    r_bottom = int16_t(uint16_t(uint32_t(t_values[3])));
    return true;
}

bool ZVU_string_to_rect_coords(ZVStringRef p_string, int16_t &r_left, int16_t &r_top, int16_t &r_right,
                               int16_t &r_bottom)
{
    ZVCharCursor t_cursor = s_cursor(p_string);
    return ZVU_cursor_to_rect_coords(t_cursor, r_left, r_top, r_right, r_bottom);
}

bool ZVU_string_to_rect_coords32(ZVStringRef p_string, int32_t &r_left, int32_t &r_top, int32_t &r_right,
                                 int32_t &r_bottom)
{
    ZVCharCursor t_cursor = s_cursor(p_string);
    int32_t t_values[4];
    if (!s_read_integers(t_cursor, 4, true, t_values))
        return false;
    r_left = t_values[0];
    r_top = t_values[1];
    r_right = t_values[2];
    r_bottom = t_values[3];
    return true;
}

// Accepts exactly "true" or "false" in any mix of case, with no surrounding spaces. Otherwise it
// returns false and leaves r_flag alone, so the return value must be told apart from the flag.
bool ZVU_string_to_boolean(ZVStringRef p_string, bool &r_flag)
{
    ZVCharCursor t_cursor = s_cursor(p_string);
    auto t_is = [&](const char *p_word, uint32_t p_length) {
        if (t_cursor.length != p_length)
            return false;
        for (uint32_t i = 0; i < p_length; i++)
            if ((t_cursor.chars[i] | 0x20) != p_word[i])
                return false;
        return true;
    };
    if (t_is("true", 4))
    {
        r_flag = true;
        return true;
    }
    if (t_is("false", 5))
    {
        r_flag = false;
        return true;
    }
    return false;
}

// Takes over the caller's block, if there is one, with x_count as its capacity, and hands back a
// block that may have moved and that the caller owns. Pairs that do not parse and empty lines
// become break points: "1,2\n\n3,4" gives 1,2, a break, then 3,4. A false return can therefore
// mean breaks or lack of memory, and the array must be released in either case.
bool ZVU_parse_points(ZVStringRef p_string, ZVPoint *&x_points, uint32_t &x_count)
{
    ZVCharCursor t_cursor = s_cursor(p_string);
    const char_t *t_text = t_cursor.chars;
    ZVPoint *t_points = x_points;
    uint32_t t_capacity = x_points != nullptr ? x_count : 0;
    uint32_t t_count = 0;
    bool t_all_valid = true;

    auto t_append = [&](int16_t p_x, int16_t p_y) -> bool {
        if (t_count == t_capacity)
        {
            // Capacity goes to at least 8 and then doubles, which keeps reallocations few on long
            // lists.
            uint32_t t_new_capacity = t_capacity < 8 ? 8 : t_capacity * 2;
            if (!ZVMemoryReallocate(t_points, size_t(t_new_capacity) * sizeof(ZVPoint), t_points))
                return false;
            t_capacity = t_new_capacity;
        }
        t_points[t_count++] = ZVPoint{p_x, p_y};
        return true;
    };

    while (t_cursor.length != 0)
    {
        const char_t *t_start = t_cursor.chars;
        int32_t t_x = 0, t_y = 0;
        // Both parses run before either result is looked at. With "1,2,3" the second round reads
        // 3, finds no partner, and ends in a break point.
        bool t_x_ok = ZVU_parse_integer(t_cursor, ',', true, false, t_x);
        bool t_y_ok = ZVU_parse_integer(t_cursor, ',', true, false, t_y);

        // On to the next number.
        while (t_cursor.length != 0 && !s_is_digit(*t_cursor.chars) && *t_cursor.chars != '+' &&
               *t_cursor.chars != '-')
            s_advance(t_cursor);
        // A text that no parse consumed must still be left behind, or the loop would never end.
        if (t_cursor.chars == t_start)
            s_advance(t_cursor);
        // The parser itself skips the white space after a number, so an empty line shows as two line
        // feeds just before the place reached, whoever consumed them.
        bool t_empty_line = t_cursor.chars - t_text >= 2 && t_cursor.chars[-1] == '\n' && t_cursor.chars[-2] == '\n';

        bool t_ok;
        if (t_x_ok && t_y_ok)
            t_ok = t_append(int16_t(uint16_t(uint32_t(t_x))), int16_t(uint16_t(uint32_t(t_y))));
        else
        {
            t_all_valid = false;
            t_ok = t_append(kZVPointBreakCoordinate, kZVPointBreakCoordinate);
        }
        // The break for an empty line goes in after the pair just read. If that pair was itself
        // bad, two breaks stand in a row.
        if (t_ok && t_empty_line)
        {
            t_all_valid = false;
            t_ok = t_append(kZVPointBreakCoordinate, kZVPointBreakCoordinate);
        }
        if (!t_ok)
        {
            // Hands back the points gathered so far, since the caller's old pointer may no longer
            // be valid after an earlier growth.
            x_points = t_points;
            x_count = t_count;
            return false;
        }
    }

    // An empty text frees even a block the caller passed in, and returns true with a null array
    // and a count of 0.
    if (t_count == 0)
    {
        ZVMemoryDeallocate(t_points);
        t_points = nullptr;
    }
    else if (t_count != t_capacity)
    {
        // Shrinking cannot lose the points; on failure the larger block serves as well.
        ZVMemoryReallocate(t_points, size_t(t_count) * sizeof(ZVPoint), t_points);
    }
    x_points = t_points;
    x_count = t_count;
    return t_all_valid;
}

// Decodes a big-endian 80-bit value: one sign bit, 15 exponent bits, then a 64-bit mantissa. Bytes
// 40 00 C0 followed by zeros have exponent 16384 and mantissa 1.5 * 2^63, and scaling by 2^(16384
// - 16383 - 63) gives 3. Converting the mantissa to double rounds it to 53 bits.
double ZVU_read_extended(const byte_t p_bytes[10])
{
    uint32_t t_exponent = (uint32_t(p_bytes[0] & 0x7F) << 8) | p_bytes[1];
    bool t_negative = (p_bytes[0] & 0x80) != 0;
    uint64_t t_mantissa = 0;
    for (int i = 2; i < 10; i++)
        t_mantissa = (t_mantissa << 8) | p_bytes[i];

    double t_value;
    // Zero and the top exponent are handled apart from the scaling. For the latter, the shift
    // drops the explicit integer bit, so that only the fraction decides between infinity and
    // not-a-number.
    if (t_exponent == 0 && t_mantissa == 0)
        t_value = 0.0;
    else if (t_exponent == 0x7FFF)
        t_value = (t_mantissa << 1) == 0 ? __builtin_inf() : __builtin_nan("");
    else
        // The integer bit is explicit in this format, so the mantissa is taken as a whole number.
        t_value = ldexp(double(t_mantissa), int(t_exponent) - 16383 - 63);
    // The sign is applied last, so negative zero and negative infinity keep theirs.
    return t_negative ? -t_value : t_value;
}

// A native word of ASCII letters, digits and underscores that starts with a letter or an underscore: the
// scanner reads it as one identifier (each of its characters continues one, and none starts a comment or a
// tag). Most environment names are such words; the scan, with its text converted, was most of their
// import at start-up.
static bool IsPlainWord(ZVStringRef p_string)
{
    uint32_t t_length = 0;
    const char_t *t_chars = ZVStringIsNative(p_string) ? ZVStringGetNativeCharPtrAndLength(p_string, t_length) : nullptr;
    // A leading digit is left to the scanner, because such text need not be an identifier.
    if (t_chars == nullptr || t_length == 0 || (t_chars[0] >= '0' && t_chars[0] <= '9'))
        return false;
    for (uint32_t i = 0; i < t_length; i++)
    {
        char_t t_char = t_chars[i];
        if (!((t_char >= 'a' && t_char <= 'z') || (t_char >= 'A' && t_char <= 'Z') ||
              (t_char >= '0' && t_char <= '9') || t_char == '_'))
            return false;
    }
    return true;
}

bool ZVU_is_single_token(ZVStringRef p_string)
{
    // A shortcut for yes only: a word that fails it, such as a quoted literal or an operator,
    // still gets the full scan.
    if (IsPlainWord(p_string))
        return true;
    // An unterminated literal is a scan error; it must not reach the parse error list of whatever script
    // runs next.
    ZVErrorSuppression t_quiet;
    ZVScriptPoint t_point(p_string);
    const unichar_t *t_start = t_point.GetPosition();
    ZVTokenType t_type;
    if (t_point.Next(t_type) != kZVParseStatusNormal)
        return false;
    // The token must begin at the first character and end at the last, so text before or after it,
    // white space included, makes the answer false.
    return t_point.GetTokenStart() == t_start && t_point.GetPosition() == t_point.GetEnd();
}
