// The engine's shared free functions: the number, point and rectangle parsers behind every text form of
// them, the real-number formatter and the numberFormat pattern, the random generator, 16-bit geometry, the
// language and character-set tables, and small helpers over native texts, buffers and range sets.
//
// The parsers read native (Windows-1252) characters through a cursor and report failure through their
// result only: they never leave an error pending. The allocating helpers fail as the foundation does (the
// out-of-memory error pending, false returned).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/objects/geometry.h"
#include "foundation/value.h"
#include "platform/io_status.h"

// ---- Shared small types.

// The status word of the readers and writers (ZVIOStatus) is the host layer's: platform/io_status.h.

// A run of native characters not owned by the holder. Set from a NUL-terminated text, a null text gives
// length 0.
struct ZVCountedString
{
    const char_t *chars;
    uint32_t length;

    void Set(const char_t *p_chars, uint32_t p_length)
    {
        chars = p_chars;
        length = p_length;
    }
    void Set(const char *p_cstring);
};

// Where a parser is in a text: the characters left and how many. Parsers advance it past what they read,
// so that one text can be read number after number.
struct ZVCharCursor
{
    const char_t *chars;
    uint32_t length;
};

inline ZVCharCursor ZVCharCursorMake(const char_t *p_chars, uint32_t p_length)
{
    return ZVCharCursor{p_chars, p_length};
}

// ---- Integer and real parsing.

// Space, tab, line feed, vertical tab, form feed, carriage return.
bool ZVU_is_space(char_t p_char);
void ZVU_skip_spaces(ZVCharCursor &x_cursor);

// One integer: optional sign, "0x" hexadecimal, octal with a leading 0 when asked, a fraction rounded by
// its first digit with p_round or else only zeros after the point; it stops after white space (taking one
// delimiter that follows it) or after the delimiter, and skips the white space after. The cursor moves past
// what was read, also when the text is no integer. Decimal and octal values beyond 2147483647 fail;
// hexadecimal ones wrap in 32 bits.
bool ZVU_parse_integer(ZVCharCursor &x_cursor, char_t p_delimiter, bool p_round, bool p_octal,
                       int32_t &r_value);
// An integer when the text starts with one, else at most 383 characters of the C library's real syntax;
// then spaces and one delimiter.
bool ZVU_parse_real(ZVCharCursor &x_cursor, char_t p_delimiter, bool p_octal, double &r_value);
// The whole text must be one real, spaces around it allowed.
bool ZVU_parse_real_string(ZVStringRef p_string, bool p_octal, double &r_value);
bool ZVU_parse_real_chars(const char_t *p_chars, uint32_t p_count, bool p_octal, double &r_value);

// Whole texts (spaces around allowed). The 16-bit forms keep the low 16 bits and round a fraction by its
// first digit; the 32-bit forms allow no fraction but zeros.
bool ZVU_string_to_int16(ZVStringRef p_string, int16_t &r_value);
bool ZVU_string_to_uint16(ZVStringRef p_string, uint16_t &r_value);
bool ZVU_cursor_to_int16(ZVCharCursor &x_cursor, int16_t &r_value);
bool ZVU_cursor_to_uint16(ZVCharCursor &x_cursor, uint16_t &r_value);
bool ZVU_string_to_int32(ZVStringRef p_string, int32_t &r_value);
bool ZVU_string_to_int32(const char *p_cstring, int32_t &r_value);
bool ZVU_cursor_to_int32(ZVCharCursor &x_cursor, int32_t &r_value);
bool ZVU_counted_string_to_int32(const ZVCountedString &p_string, int32_t &r_value);
// The integer at the start of a text; what follows a space after it is not looked at.
bool ZVU_string_leading_int32(ZVStringRef p_string, int32_t &r_value);

// "x,y" (white space may stand for the comma), fractions rounded, nothing after the second number.
bool ZVU_string_to_point(ZVStringRef p_string, int16_t &r_x, int16_t &r_y);
bool ZVU_cursor_to_point(ZVCharCursor &x_cursor, int16_t &r_x, int16_t &r_y);
// Two integers at the start of the text; what follows them is ignored.
bool ZVU_string_to_point_prefix(ZVStringRef p_string, ZVPoint &r_point);
// Two integers that more text follows; fails when nothing is left after them.
bool ZVU_cursor_to_two_int32(ZVCharCursor &x_cursor, int32_t &r_a, int32_t &r_b);
bool ZVU_string_to_point32(ZVStringRef p_string, int32_t &r_x, int32_t &r_y);
// "left,top,right,bottom".
bool ZVU_string_to_rect_coords(ZVStringRef p_string, int16_t &r_left, int16_t &r_top, int16_t &r_right,
                               int16_t &r_bottom);
bool ZVU_string_to_rect_coords32(ZVStringRef p_string, int32_t &r_left, int32_t &r_top, int32_t &r_right,
                                 int32_t &r_bottom);
bool ZVU_cursor_to_rect_coords(ZVCharCursor &x_cursor, int16_t &r_left, int16_t &r_top, int16_t &r_right,
                               int16_t &r_bottom);
// Exactly "true" or "false", caselessly.
bool ZVU_string_to_boolean(ZVStringRef p_string, bool &r_flag);

// One point per line. x_points (from the ZVMemory calls, or null) is reused for the result and x_count
// becomes the number of points. A line that is no point becomes a break point, and an empty line adds
// one; either makes the result false, with the points still handed back.
bool ZVU_parse_points(ZVStringRef p_string, ZVPoint *&x_points, uint32_t &x_count);

// An IEEE 754 80-bit extended number stored big-endian (the sample rate of AIFF files).
double ZVU_read_extended(const byte_t p_bytes[10]);

// ---- Script tokens.

// Whether the whole text is one token of the script language (an identifier, a number, a quoted literal,
// an operator...): the scanner reads its first token, with parse errors suppressed, and that token must
// start at the first character and reach the end. Environment names become "$" globals only when true.
bool ZVU_is_single_token(ZVStringRef p_string);

// ---- Formatting.

// The text of a formatted real. Usual widths stay in the inline block; a wide numberFormat or a huge value
// moves the text to the heap, so that no format overflows its buffer.
class ZVRealText
{
  public:
    ZVRealText() = default;
    ~ZVRealText();
    ZVRealText(const ZVRealText &) = delete;
    ZVRealText &operator=(const ZVRealText &) = delete;

    const char *GetChars() const { return m_chars; }
    uint32_t GetLength() const { return m_length; }

  private:
    friend bool ZVU_format_real_chars(ZVRealText &x_text, double p_value, uint16_t p_width,
                                      uint16_t p_trailing, uint16_t p_forced);
    char m_inline[384];
    char *m_chars = m_inline;
    uint32_t m_length = 0;
};

// The numberFormat applied to a real: printed "%0*.*f" (width, trailing digits), surplus trailing zeros
// removed down to the forced digits, and a minus sign dropped from a zero. False only when memory runs out.
bool ZVU_format_real_chars(ZVRealText &x_text, double p_value, uint16_t p_width, uint16_t p_trailing,
                           uint16_t p_forced);
// The text ZVU_format_real_chars gives a whole number when it is the number's digits alone (a format
// forcing no fractional digits and padding nothing, a magnitude below 2^53), written at r_chars with no
// terminator; its length, or 0 (nothing written) for any other number or format or when it needs more than
// p_room bytes.
uint32_t ZVU_format_whole_chars(double p_value, uint16_t p_width, uint16_t p_trailing, uint16_t p_forced,
                                char *r_chars, uint32_t p_room);
// The string of a formatted real, carrying p_value as its number.
bool ZVU_real_text_to_string(const ZVRealText &p_text, double p_value, ZVStringRef &r_string);
// Removes zeros at the end while more than p_forced digits follow the point (the point too when none is
// left); nothing when p_trailing is 0 or there is no point. Returns the new length.
uint32_t ZVU_trim_real_zeros(char *x_chars, uint32_t p_length, uint16_t p_trailing, uint16_t p_forced);
// A string of the formatted real that caches the real as its numeric value.
bool ZVU_format_real(double p_value, uint16_t p_width, uint16_t p_trailing, uint16_t p_forced,
                     ZVStringRef &r_string);

// The numberFormat text and its three numbers. The defaults 8, 6, 0 are "0.######".
bool ZVU_format_number_format(uint16_t p_width, uint16_t p_trailing, uint16_t p_forced,
                              ZVStringRef &r_pattern);
void ZVU_parse_number_format(ZVStringRef p_pattern, uint16_t &r_width, uint16_t &r_trailing,
                             uint16_t &r_forced);
void ZVU_parse_number_format_chars(const char_t *p_chars, uint32_t p_count, uint16_t &r_width,
                                   uint16_t &r_trailing, uint16_t &r_forced);
// "red,green,blue" in 8-bit channels (the high byte of each 16-bit channel).
bool ZVU_format_color(const ZVColor &p_color, ZVStringRef &r_string);

// ---- Random numbers: the 48-bit linear congruential method of drand48, seeded from randomSeed.

// Seeds from the system's secure random source, or from the time and process when that fails.
void ZVU_random_init();
// Sets the state from randomSeed.
void ZVU_random_seed();
// randomSeed, the engine's global; setting it does not reseed (the property setter calls ZVU_random_seed).
int32_t ZVU_random_get_seed_value();
void ZVU_random_set_seed_value(int32_t p_seed);
// In [0, 1).
double ZVU_random_real();
// In [0, n).
int32_t ZVU_random_below(int32_t p_n);

// ---- Geometry.

// The engine's grid setting and grid size ("grid", "gridsize"), read by ZVU_snap_to_grid. On and 4 at
// start-up; the global-property setters change them.
void ZVU_set_grid(bool p_on, uint16_t p_size);
bool ZVU_get_grid(uint16_t &r_size);

ZVRectangle ZVU_set_rect(int16_t p_x, int16_t p_y, uint16_t p_width, uint16_t p_height);
ZVRectangle ZVU_set_rect32(int32_t p_x, int32_t p_y, int32_t p_width, int32_t p_height);
bool ZVU_point_in_rect(const ZVRectangle &p_rect, int32_t p_x, int32_t p_y);
bool ZVU_rect_in_rect(const ZVRectangle &p_inner, const ZVRectangle &p_outer);
bool ZVU_rects_touch(const ZVRectangle &p_a, const ZVRectangle &p_b);
ZVRectangle ZVU_rect_from_points(int16_t p_x1, int16_t p_y1, int16_t p_x2, int16_t p_y2);
ZVRectangle ZVU_center_rect(const ZVRectangle &p_outer, uint16_t p_width, uint16_t p_height);
ZVRectangle ZVU_clamp_rect(const ZVRectangle &p_rect, int32_t p_bx, int32_t p_by, int32_t p_bwidth,
                           int32_t p_bheight);
ZVRectangle ZVU_clip_rect(const ZVRectangle &p_rect, int32_t p_bx, int32_t p_by, int32_t p_bwidth,
                          int32_t p_bheight);
ZVRectangle ZVU_intersect_rect(const ZVRectangle &p_a, const ZVRectangle &p_b);
ZVRectangle ZVU_union_rect(const ZVRectangle &p_a, const ZVRectangle &p_b);
ZVRectangle ZVU_subtract_rect(const ZVRectangle &p_rect, const ZVRectangle &p_cover);
ZVRectangle ZVU_reduce_rect(const ZVRectangle &p_rect, int32_t p_n);
ZVRectangle ZVU_scale_rect_by(const ZVRectangle &p_rect, int32_t p_n);
ZVRectangle ZVU_offset_rect(const ZVRectangle &p_rect, int32_t p_dx, int32_t p_dy);
void ZVU_offset_points(ZVPoint *x_points, uint32_t p_count, int32_t p_dx, int32_t p_dy);
void ZVU_snap_to_grid(int16_t &x_coordinate);
int64_t ZVU_segment_distance_squared(int32_t p_x1, int32_t p_y1, int32_t p_x2, int32_t p_y2, int32_t p_px,
                                     int32_t p_py);
bool ZVU_point_near_polyline(const ZVPoint *p_points, uint32_t p_count, int32_t p_px, int32_t p_py,
                             uint32_t p_line_size);
bool ZVU_point_in_polygon(const ZVPoint *p_points, uint32_t p_count, int32_t p_px, int32_t p_py);

// Flag of ZVU_make_oval_points: angles outside the arc become the centre point (a pie wedge).
constexpr uint32_t kZVOvalFlagWedge = 0x40;
// The outline of a rounded rectangle (an oval when the radius reaches half the larger side), one point per
// whole degree counterclockwise from three o'clock, limited to the arc when the arc angle is not 0. The
// points come from the ZVMemory calls.
bool ZVU_make_oval_points(const ZVRectangle &p_rect, uint32_t p_radius, uint32_t p_start_angle,
                          uint32_t p_arc_angle, uint32_t p_flags, ZVPoint *&r_points, uint32_t &r_count);
// The quarter-circle table behind the ovals: 91 points for 0 to 90 degrees.
const ZVPoint *ZVU_quarter_circle_table();

void ZVU_mask_shift_and_width(uint32_t p_mask, uint32_t &r_shift, uint32_t &r_width);
double ZVU_wrap_real(double p_x, double p_n);
double ZVU_color_component_to_real(uint16_t p_component);
uint16_t ZVU_real_to_color_component(double p_real);

// ---- Languages and text encodings.

// The language numbers of the language table.
enum ZVLanguage : uint32_t
{
    kZVLanguageAnsi = 0,
    kZVLanguageRoman = 1,
    kZVLanguageJapanese = 2,
    kZVLanguageChinese = 3,
    kZVLanguageKorean = 4,
    kZVLanguageArabic = 5,
    kZVLanguageHebrew = 6,
    kZVLanguageRussian = 7,
    kZVLanguageTurkish = 8,
    kZVLanguageBulgarian = 9,
    kZVLanguageUkrainian = 10,
    kZVLanguagePolish = 11,
    kZVLanguageGreek = 12,
    kZVLanguageSimpleChinese = 13,
    kZVLanguageThai = 14,
    kZVLanguageVietnamese = 15,
    kZVLanguageLithuanian = 16,
    kZVLanguageUnicode = 17,
    kZVLanguageUTF8 = 18,
};

uint32_t ZVU_char_language(unichar_t p_unit);
uint32_t ZVU_language_from_name(ZVNameRef p_name);
uint32_t ZVU_language_from_string(ZVStringRef p_string);
// Borrowed; the empty name for a number no row has.
ZVNameRef ZVU_language_to_name(uint32_t p_language);
uint32_t ZVU_language_from_windows_charset(uint32_t p_charset);
uint32_t ZVU_language_to_windows_charset(uint32_t p_language);

// Text of a language to UTF-16 (host order) and back. Language 18 is UTF-8 through the engine's own coder,
// 17 is UTF-16 itself, the others the code page of the language; characters a code page lacks become "?".
// The buffers come from the ZVMemory calls; counts are in bytes.
bool ZVU_data_to_unicode(ZVDataRef p_data, uint32_t p_language, ZVDataRef &r_data);
bool ZVU_data_from_unicode(ZVDataRef p_data, uint32_t p_language, ZVDataRef &r_data);
bool ZVU_chars_to_unicode(const byte_t *p_bytes, uint32_t p_count, uint32_t p_language, byte_t *&r_bytes,
                          uint32_t &r_count);
bool ZVU_chars_from_unicode(const byte_t *p_bytes, uint32_t p_count, uint32_t p_language, byte_t *&r_bytes,
                            uint32_t &r_count);

// ---- Small helpers.

// One saved position for all calls: a text starts a scan, null continues it. Each delimiter character
// ends a token (so two in a row give an empty token); null when nothing is left.
char *ZVU_strtok(char *p_text, const char *p_delimiters);
// Writes the lower-case form of the counted string into the buffer (which holds at least its length).
void ZVU_lower_counted(char_t *r_buffer, const ZVCountedString &p_string);
// The native lower-case form of one character.
char_t ZVU_lower_char(char_t p_char);
bool ZVU_counted_string_offset(const ZVCountedString &p_needle, const ZVCountedString &p_haystack,
                               bool p_case_sensitive, uint32_t &r_offset);
// Reallocate the NUL-terminated text (from the ZVMemory calls, or null) to append "," (or a line feed)
// unless p_first, then the addition (nothing for a null addition).
bool ZVU_append_item(char *&x_string, const char *p_addition, bool p_first);
bool ZVU_append_line(char *&x_string, const char *p_addition, bool p_first);
// Cuts a counted text at line feeds into counted strings pointing into it; with p_wide the text is UTF-16
// (lengths still in bytes). A line feed at the very end adds no empty line.
bool ZVU_split_lines(const ZVCountedString &p_text, bool p_wide, ZVCountedString *&r_lines,
                     uint32_t &r_count);
// Resizes to the new count, zero-filling what it adds.
bool ZVU_realloc_array(void *&x_array, uint32_t p_old_count, uint32_t p_new_count, size_t p_element_size);
// Appends count elements of the size to a buffer whose capacity follows its length (multiples of 4096
// below 64 KiB, of 64 KiB above).
ZVIOStatus ZVU_buffer_append(byte_t *&x_buffer, uint32_t &x_length, const void *p_bytes, uint32_t p_count,
                             uint32_t p_size);
uint32_t ZVU_buffer_capacity(uint32_t p_length);

// Sorted, disjoint ranges {start, end} (inclusive) with at least one value between neighbours.
struct ZVRange32
{
    int32_t start;
    int32_t end;
};
bool ZVU_range_set_add(ZVRange32 *&x_ranges, uint32_t &x_count, int32_t p_start, int32_t p_end);
bool ZVU_range_set_contains(const ZVRange32 *p_ranges, uint32_t p_count, int32_t p_value);

// Pairs kept sorted by name (the externals' handler names).
struct ZVNameValuePair
{
    ZVNameRef name;
    uint32_t value;
};
// Inserts at the index, moving the later pairs up; the pair retains the name. On failure the array is
// unchanged.
bool ZVU_pair_array_insert(ZVNameValuePair *&x_pairs, uint32_t &x_count, uint32_t p_index, ZVNameRef p_name,
                           uint32_t p_value);
