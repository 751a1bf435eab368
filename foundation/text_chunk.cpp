// Chunk-number resolution and the text chunk iterators.
//
// Every iterator finds each chunk from where the previous one ended, so walking all the chunks of a text
// costs one pass over it, whatever the kind.
#include "foundation/text_chunk.h"

#include <algorithm>
#include <cstring>

#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/locale.h"
#include "foundation/memory.h"
#include "foundation/proper_list.h"
#include "foundation/string_compare.h"
#include "foundation/string_private.h"
#include "foundation/string_units.h"
#include "foundation/unicode.h"

// ---- Resolving chunk numbers.

namespace
{
// The chunk count, asked of the callback once and only when a rule needs it.
class LazyCount
{
  public:
    LazyCount(ZVChunkCountCallback p_callback, void *p_context, const ZVRange *p_range)
        : m_callback(p_callback), m_context(p_context), m_range(p_range)
    {
    }

    // The result is 64 bits wide so that callers can add negative chunk numbers and compare with
    // count + 1 without overflow. A negative answer from the callback is read as a count too large
    // to tell and becomes INT32_MAX.
    int64_t Get()
    {
        if (!m_known)
        {
            int32_t t_count = m_callback(m_context, m_range);
            m_count = t_count < 0 ? INT32_MAX : t_count;
            m_known = true;
        }
        return m_count;
    }

  private:
    ZVChunkCountCallback m_callback;
    void *m_context;
    // Borrowed like the context, and passed on untouched; the counting callbacks in this file read
    // a null range as the whole value.
    const ZVRange *m_range;
    bool m_known = false;
    int64_t m_count = 0;
};

// The count of units within a range clipped to a value of p_length units.
int32_t ClippedCount(uint32_t p_length, const ZVRange *p_range)
{
    uint64_t t_count = p_length;
    if (p_range != nullptr)
    {
        // For a value of 10 units, a range at 8 of length 5 gives 2, one at 12 gives 0, and one at
        // 2 of length 3 gives 3. The sum is taken in 64 bits because offset plus length can pass
        // the 32-bit limit.
        if (p_range->offset >= p_length)
            t_count = 0;
        else if (uint64_t(p_range->offset) + p_range->length > p_length)
            t_count = p_length - p_range->offset;
        else
            t_count = p_range->length;
    }
    return t_count > INT32_MAX ? INT32_MAX : int32_t(t_count);
}
} // namespace

int32_t ZVChunkCountBytes(void *p_context, const ZVRange *p_range)
{
    return ClippedCount(ZVDataGetLength(static_cast<ZVDataRef>(p_context)), p_range);
}

int32_t ZVChunkCountCodeunits(void *p_context, const ZVRange *p_range)
{
    return ClippedCount(ZVStringGetLength(static_cast<ZVStringRef>(p_context)), p_range);
}

int32_t ZVChunkCountChars(void *p_context, const ZVRange *p_range)
{
    ZVStringRef t_string = static_cast<ZVStringRef>(p_context);
    uint32_t t_length = ZVStringGetLength(t_string);
    ZVRange t_units = ZVRangeMake(0, t_length);
    // The range is clipped in code units first, since it arrives in units and only the result is
    // in characters. A string of 10 units with a range at 12 is mapped as the empty range at 10.
    if (p_range != nullptr)
        t_units = ZVRangeMake(std::min(p_range->offset, t_length), uint32_t(ClippedCount(t_length, p_range)));
    ZVRange t_chars;
    // A failed mapping cannot be told from an empty range by the caller, as both give 0.
    if (!ZVStringUnmapGraphemeIndices(t_string, t_units, t_chars))
        return 0;
    return t_chars.length > INT32_MAX ? INT32_MAX : int32_t(t_chars.length);
}

int32_t ZVChunkCountElements(void *p_context, const ZVRange *p_range)
{
    return ClippedCount(ZVProperListGetLength(static_cast<ZVProperListRef>(p_context)), p_range);
}

// Chunk numbers count from 1, or back from the end when negative, and come out as a zero-based
// start and a count. Of 5 chunks, 2 to -1 gives t_first 1 and t_last 5, so start 1 and count 4.
// When the function returns false, r_start and r_count are not written.
bool ZVChunkResolveRange(bool p_strict, bool p_allow_index_zero, bool p_allow_one_past_end, int32_t p_first,
                         int32_t p_last, ZVChunkCountCallback p_count, void *p_context, const ZVRange *p_range,
                         uint32_t &r_start, uint32_t &r_count)
{
    LazyCount t_count(p_count, p_context, p_range);
    // The two ends are shifted differently because t_first becomes a zero-based index while t_last
    // becomes an exclusive end: -1 of 5 chunks is 4 as a first chunk but 5 as a last one. Positive
    // numbers do not ask for the count.
    int64_t t_first = p_first < 0 ? p_first + t_count.Get() : int64_t(p_first) - 1;
    int64_t t_last = p_last < 0 ? p_last + 1 + t_count.Get() : int64_t(p_last);
    // A range that starts before the first chunk starts at 0 and keeps its end.
    int64_t t_n = t_first >= 0 ? t_last - t_first : t_last;
    // Without strict checking nothing is refused: 4 to 2 gives start 3 and count 0, and a start
    // beyond the last chunk passes through unclipped, so the caller must cope with a range that
    // lies past the end.
    if (p_strict)
    {
        if (t_first < -1 || (t_first == -1 && !p_allow_index_zero))
            return false;
        // A reversed range (last before first) is as empty as one of no chunks.
        if (t_n <= 0)
            return false;
        // t_end is exclusive, so for a range from the first chunk on, count + 1 means that it
        // takes in the one place after the last chunk. With 5 chunks, 3 to 6 gives t_end 6 and
        // passes only if p_allow_one_past_end is set.
        int64_t t_end = t_first + t_n;
        if (t_end > t_count.Get() + 1 || (t_end == t_count.Get() + 1 && !p_allow_one_past_end))
            return false;
    }
    r_start = uint32_t(std::clamp<int64_t>(t_first, 0, UINT32_MAX));
    r_count = uint32_t(std::clamp<int64_t>(t_n, 0, UINT32_MAX));
    return true;
}

// The single-chunk form of ZVChunkResolveRange, with the same numbering: of 5 chunks, 2 gives
// index 1 and -1 gives index 4. On failure neither output is written.
bool ZVChunkResolveIndex(bool p_strict, bool p_allow_index_zero, bool p_allow_one_past_end, int32_t p_index,
                         ZVChunkCountCallback p_count, void *p_context, const ZVRange *p_range, uint32_t &r_index,
                         bool &r_after_first)
{
    LazyCount t_count(p_count, p_context, p_range);
    int64_t t_index = p_index < 0 ? p_index + t_count.Get() : int64_t(p_index) - 1;
    if (p_strict)
    {
        if (t_index < -1 || (t_index == -1 && !p_allow_index_zero))
            return false;
        // t_index is zero-based, so being equal to the count already means one past the end: 6 of
        // 5 chunks gives 5.
        if (t_index > t_count.Get() || (t_index == t_count.Get() && !p_allow_one_past_end))
            return false;
    }
    r_index = uint32_t(std::clamp<int64_t>(t_index, 0, UINT32_MAX));
    // Clamping makes number 0 and number 1 both come out as index 0; this flag tells them apart,
    // being false for a position before the first chunk and true from the first chunk on.
    r_after_first = t_index >= 0;
    return true;
}

// Generates the Range and Index resolvers for one kind of chunk. The value itself travels as the
// callback's void pointer context, so Ref has to be the very type that Callback casts back to; the
// compiler cannot check that match.
#define ZV_CHUNK_FIXED_FORMS(Kind, Ref, Callback)                                                                \
    bool ZVChunkResolve##Kind##Range(Ref p_value, const ZVRange *p_range, bool p_strict, bool p_allow_index_zero, \
                                     bool p_allow_one_past_end, int32_t p_first, int32_t p_last,                 \
                                     uint32_t &r_start, uint32_t &r_count)                                       \
    {                                                                                                            \
        return ZVChunkResolveRange(p_strict, p_allow_index_zero, p_allow_one_past_end, p_first, p_last,          \
                                   Callback, p_value, p_range, r_start, r_count);                                \
    }                                                                                                            \
    bool ZVChunkResolve##Kind##Index(Ref p_value, const ZVRange *p_range, bool p_strict, bool p_allow_index_zero, \
                                     bool p_allow_one_past_end, int32_t p_index, uint32_t &r_index,              \
                                     bool &r_after_first)                                                        \
    {                                                                                                            \
        return ZVChunkResolveIndex(p_strict, p_allow_index_zero, p_allow_one_past_end, p_index, Callback,        \
                                   p_value, p_range, r_index, r_after_first);                                    \
    }

ZV_CHUNK_FIXED_FORMS(Byte, ZVDataRef, ZVChunkCountBytes)
ZV_CHUNK_FIXED_FORMS(Codeunit, ZVStringRef, ZVChunkCountCodeunits)
ZV_CHUNK_FIXED_FORMS(Char, ZVStringRef, ZVChunkCountChars)
ZV_CHUNK_FIXED_FORMS(Element, ZVProperListRef, ZVChunkCountElements)

#undef ZV_CHUNK_FIXED_FORMS

// ---- Chunk kinds.

ZVTextChunkType ZVChunkTypeForString(ZVStringRef p_string, ZVTextChunkType p_type)
{
    // Code units are the cheapest kind: their iterator advances by one and counts by subtraction.
    // The swap is sound just where one character, or in the second test one codepoint, is one unit
    // in this string. Other kinds pass through unchanged.
    if (p_type == kZVTextChunkTypeCharacter && ZVStringIsTrivial(p_string))
        return kZVTextChunkTypeCodeunit;
    if (p_type == kZVTextChunkTypeCodepoint && ZVStringIsBasic(p_string))
        return kZVTextChunkTypeCodeunit;
    return p_type;
}

ZVTextChunkType ZVChunkTypeForUnit(uint32_t p_unit)
{
    switch (p_unit)
    {
    case kZVStringUnitCodeunit:
        return kZVTextChunkTypeCodeunit;
    case kZVStringUnitCodepoint:
        return kZVTextChunkTypeCodepoint;
    // An unknown unit value falls back to characters.
    default:
        return kZVTextChunkTypeCharacter;
    }
}

// ---- Words.

namespace
{
// White_Space of each native byte, worked out once (most word scans run over native text).
const bool *NativeWhitespaceTable()
{
    // A function-local static is built on the first call, and the language makes that
    // initialisation safe when several threads arrive together.
    static const struct Table
    {
        bool entries[256];
        Table()
        {
            for (uint32_t i = 0; i < 256; i++)
                entries[i] = ZVUnicodeIsWhitespace(ZVUnicodeMapFromNative(char_t(i)));
        }
    } s_table;
    return s_table.entries;
}

// Reads the units of a string for the word scans without converting its storage.
class UnitReader
{
  public:
    // Exactly one of m_units and m_native is set up here, and the other methods take a null
    // m_units to mean native storage. The pointers are borrowed from the string's current storage,
    // so a reader must not outlive the string or a change of its storage form.
    explicit UnitReader(ZVStringRef p_string)
    {
        ZVStringRef t_string = ZVStringResolved(p_string);
        m_length = t_string->length;
        if (ZVStringFlagIsSet(t_string, kZVStringFlagUnicode))
            m_units = t_string->chars;
        else
        {
            m_native = reinterpret_cast<const byte_t *>(t_string->native_chars);
            m_native_space = NativeWhitespaceTable();
        }
    }

    uint32_t Length() const { return m_length; }

    unichar_t At(uint32_t p_index) const
    {
        if (m_units != nullptr)
            return m_units[p_index];
        byte_t t_byte = m_native[p_index];
        // Native bytes below 0x80 equal their Unicode values, which saves the mapping call for
        // plain ASCII text.
        return t_byte < 0x80 ? unichar_t(t_byte) : ZVUnicodeMapFromNative(char_t(t_byte));
    }

    // The first index in [p_from, p_end) whose unit is (is not) white space, or p_end. The storage test is
    // made once per run rather than once per unit.
    uint32_t SkipWhile(uint32_t p_from, uint32_t p_end, bool p_space) const
    {
        // A start at or past p_end comes back unchanged, so callers can chain two skips without a
        // check between them.
        uint32_t i = p_from;
        if (m_units == nullptr)
        {
            while (i < p_end && m_native_space[m_native[i]] == p_space)
                i++;
            return i;
        }
        while (i < p_end && IsSpace(i) == p_space)
            i++;
        return i;
    }

    bool IsSpace(uint32_t p_index) const
    {
        if (m_units == nullptr)
            return m_native_space[m_native[p_index]];
        unichar_t t_unit = m_units[p_index];
        // Below 0x80 the white space characters are the space and the controls 0x09 to 0x0D, so
        // ASCII is settled without the property lookup.
        if (t_unit < 0x80)
            return t_unit == ' ' || (t_unit >= 0x09 && t_unit <= 0x0D);
        return ZVUnicodeIsWhitespace(t_unit);
    }

  private:
    const unichar_t *m_units = nullptr;
    const byte_t *m_native = nullptr;
    const bool *m_native_space = nullptr;
    uint32_t m_length = 0;
};
} // namespace

namespace
{
// Moves x_index from the start of a word to its end. A word that opens with a quote runs through
// the closing quote, spaces included: in "a b" c, with the first quote at 0, the closing one is at
// 4 and the result is 5, or 6 with trailing space skipped. A quote in the middle of a word has no
// special meaning, since only the first unit is tested.
void SkipWord(const UnitReader &p_reader, ZVStringRef p_string, ZVStringRef p_line_delimiter,
              ZVStringOptions p_options, bool p_skip_trailing_space, uint32_t &x_index)
{
    uint32_t t_length = p_reader.Length();
    uint32_t t_index = x_index;
    if (t_index < t_length && p_reader.At(t_index) == '"')
    {
        // The string's length stands for "not found" here and for t_line below, which lets the
        // three-way comparison further down decide without separate flags.
        uint32_t t_quote = t_length;
        uint32_t t_found;
        if (ZVStringFirstIndexOfChar(p_string, '"', t_index + 1, kZVStringOptionExact, t_found))
            t_quote = t_found;
        // Only a line delimiter before the closing quote matters, so the search stops there: a text of many
        // quoted words is not rescanned to its end for each of them.
        uint32_t t_line = t_length, t_line_length = 0;
        ZVRange t_occurrence;
        // An empty line delimiter, or nothing between the quotes, leaves no search to make and
        // t_line at the length.
        if (!ZVStringIsEmpty(p_line_delimiter) && t_index + 1 < t_quote &&
            ZVStringFind(p_string, ZVRangeMake(t_index + 1, t_quote - (t_index + 1)), p_line_delimiter, p_options,
                         t_occurrence))
        {
            t_line = t_occurrence.offset;
            t_line_length = t_occurrence.length;
        }
        // A closing quote that comes first ends the word just past itself. A line delimiter that
        // comes first ends it just past the delimiter, so an unclosed quote cannot swallow the
        // lines after it. The two are equal when neither was found, and the word then runs to the
        // end of the string.
        if (t_line > t_quote)
            t_index = t_quote + 1;
        else if (t_line < t_quote)
            t_index = t_line + t_line_length;
        else
            t_index = t_length;
    }
    else
        t_index = p_reader.SkipWhile(t_index, t_length, false);
    if (p_skip_trailing_space)
        t_index = p_reader.SkipWhile(t_index, t_length, true);
    x_index = t_index;
}
} // namespace

void ZVChunkSkipWord(ZVStringRef p_string, ZVStringRef p_line_delimiter, ZVStringOptions p_options,
                     bool p_skip_trailing_space, uint32_t &x_index)
{
    // A reader is built for each call, so no pointer into the string's storage is kept between
    // calls.
    SkipWord(UnitReader(p_string), p_string, p_line_delimiter, p_options, p_skip_trailing_space, x_index);
}

// ---- Delimiter-aware searches.

namespace
{
ZVRange RangeBetween(uint32_t p_start, uint32_t p_end)
{
    // A reversed pair gives an empty range; plain subtraction would wrap to a huge length.
    return ZVRangeMake(p_start, p_end > p_start ? p_end - p_start : 0);
}

// The occurrence at [p_start, p_end) is preceded by the range's start or a delimiter.
bool DelimitedBefore(ZVStringRef p_string, ZVRange p_range, uint32_t p_start, ZVStringRef p_delimiter,
                     ZVStringOptions p_options)
{
    uint32_t t_length;
    // The suffix comparison is confined to the text from the range's start to p_start, so a
    // delimiter that lies partly before the range does not count.
    return p_start == p_range.offset ||
           ZVStringSharedSuffix(p_string, RangeBetween(p_range.offset, p_start), p_delimiter, p_options, t_length);
}

// ... and followed by the range's end or a delimiter.
bool DelimitedAfter(ZVStringRef p_string, ZVRange p_range, uint32_t p_end, ZVStringRef p_delimiter,
                    ZVStringOptions p_options)
{
    uint32_t t_range_end = p_range.offset + p_range.length;
    uint32_t t_length;
    // Confined in the same way: a delimiter cut off by the end of the range does not count as one.
    return p_end >= t_range_end ||
           ZVStringSharedPrefix(p_string, RangeBetween(p_end, t_range_end), p_delimiter, p_options, t_length);
}

ZVRange ClipToString(ZVStringRef p_string, ZVRange p_range)
{
    uint32_t t_length = ZVStringGetLength(p_string);
    uint32_t t_start = std::min(p_range.offset, t_length);
    // Summed in 64 bits, since a range may carry a length that reaches past the 32-bit limit. For
    // a string of 10 units, (8, 5) becomes (8, 2) and (12, 3) becomes (10, 0).
    uint64_t t_end = std::min<uint64_t>(uint64_t(p_range.offset) + p_range.length, t_length);
    return RangeBetween(t_start, uint32_t(std::max<uint64_t>(t_end, t_start)));
}
} // namespace

// Looks for the needle as text and then checks its surroundings, which avoids cutting the text
// into chunks. For b in a,bc,b the hit at 2 is refused because c follows it, and the hit at 5 is
// accepted between a comma and the end. The needle may itself contain the delimiter.
bool ZVChunkDelimitedContains(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_needle,
                              ZVStringRef p_delimiter, ZVStringOptions p_options)
{
    ZVRange t_range = ClipToString(p_string, p_range);
    uint32_t t_end = t_range.offset + t_range.length;
    uint32_t t_position = t_range.offset;
    ZVRange t_found;
    // A match of length 0 ends the search, because it would leave t_position where it was and loop
    // forever.
    while (t_position < t_end &&
           ZVStringFind(p_string, RangeBetween(t_position, t_end), p_needle, p_options, t_found) &&
           t_found.length != 0)
    {
        uint32_t t_found_end = t_found.offset + t_found.length;
        if (DelimitedBefore(p_string, t_range, t_found.offset, p_delimiter, p_options) &&
            DelimitedAfter(p_string, t_range, t_found_end, p_delimiter, p_options))
            return true;
        t_position = t_found_end;
    }
    return false;
}

// Like ZVChunkDelimitedContains, but reports where the hit starts, counted from the start of the
// string and not of the range. With p_whole false the first occurrence is taken whatever surrounds
// it. r_offset is written only on success.
bool ZVChunkDelimitedFind(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_needle, ZVStringRef p_delimiter,
                          bool p_whole, ZVStringOptions p_options, uint32_t &r_offset)
{
    ZVRange t_range = ClipToString(p_string, p_range);
    uint32_t t_end = t_range.offset + t_range.length;
    uint32_t t_position = t_range.offset;
    ZVRange t_found;
    while (t_position < t_end &&
           ZVStringFind(p_string, RangeBetween(t_position, t_end), p_needle, p_options, t_found) &&
           t_found.length != 0)
    {
        uint32_t t_found_end = t_found.offset + t_found.length;
        if (!p_whole)
        {
            r_offset = t_found.offset;
            return true;
        }
        bool t_before = DelimitedBefore(p_string, t_range, t_found.offset, p_delimiter, p_options);
        bool t_after = DelimitedAfter(p_string, t_range, t_found_end, p_delimiter, p_options);
        if (t_before && t_after)
        {
            r_offset = t_found.offset;
            return true;
        }
        t_position = t_before ? t_found_end + 1 : t_found_end;
    }
    return false;
}

// ---- Finding delimiters.

namespace
{
// Works out once per delimiter what FindDelimiterFrom needs for choosing a fast scan, so the
// conversion to a native byte is not repeated for each chunk. A delimiter of several units gets
// neither a unit nor a native byte and goes to the general search.
ZVChunkDelimiterShape ShapeOf(ZVStringRef p_delimiter)
{
    ZVChunkDelimiterShape t_shape;
    t_shape.empty = ZVStringIsEmpty(p_delimiter);
    if (!t_shape.empty && ZVStringGetLength(p_delimiter) == 1)
    {
        t_shape.unit = ZVStringGetCharAtIndex(p_delimiter, 0);
        char_t t_byte;
        if (ZVUnicodeMapToNative(unichar_t(t_shape.unit), t_byte))
        {
            t_shape.native_byte = byte_t(t_byte);
            t_shape.cased = ZVNativeIsCased(byte_t(t_byte));
        }
    }
    return t_shape;
}

// The first occurrence of the delimiter in [p_from, p_end). A one-unit delimiter below "A" has no case and
// does not normalise, so plain scans find it exactly where the general search would; so does a native byte
// without a case partner in native text. Lines and items almost always have such delimiters.
bool FindDelimiterFrom(ZVStringRef p_text, ZVStringRef p_delimiter, const ZVChunkDelimiterShape &p_shape,
                       ZVStringOptions p_options, uint32_t p_from, uint32_t p_end, ZVRange &r_found)
{
    if (p_from >= p_end || p_shape.empty)
        return false;
    if (p_shape.unit >= 0)
    {
        // Read afresh each time: an immutable text may change its storage form between two chunks.
        ZVStringRef t_text = ZVStringResolved(p_text);
        if (!ZVStringFlagIsSet(t_text, kZVStringFlagUnicode))
        {
            // A cased delimiter such as x must also match X under the caseless options, which a
            // byte scan cannot do, so it falls through to ZVStringFind.
            bool t_caseless = p_options == kZVStringOptionCaseless || p_options == kZVStringOptionCaselessNormalised;
            if (p_shape.native_byte >= 0 && (!t_caseless || !p_shape.cased))
            {
                const char_t *t_chars = t_text->native_chars;
                // memchr searches from p_from, but the hit is turned into an offset from the start
                // of the text, as ZVStringFind reports it.
                const void *t_hit = memchr(t_chars + p_from, p_shape.native_byte, p_end - p_from);
                if (t_hit == nullptr)
                    return false;
                r_found = ZVRangeMake(uint32_t(static_cast<const char_t *>(t_hit) - t_chars), 1);
                return true;
            }
        }
        else if (p_shape.unit < 0x41)
        {
            const unichar_t *t_units = t_text->chars;
            for (uint32_t i = p_from; i < p_end; i++)
                if (t_units[i] == p_shape.unit)
                {
                    r_found = ZVRangeMake(i, 1);
                    return true;
                }
            return false;
        }
    }
    // A match without length is treated as none. A delimited iterator that accepted one would get
    // an empty chunk and an empty delimiter, and would never move on.
    return ZVStringFind(p_text, ZVRangeMake(p_from, p_end - p_from), p_delimiter, p_options, r_found) &&
           r_found.length != 0;
}
} // namespace

// ---- The iterator base.

ZVTextChunkIterator::ZVTextChunkIterator(ZVStringRef p_string, ZVTextChunkType p_type)
    : m_text(ZVValueRetain(p_string)), m_offset(0), m_length(0), m_exhausted(ZVStringIsEmpty(p_string)),
      m_end(ZVStringGetLength(p_string)), m_options(kZVStringOptionCaselessNormalised), m_type(p_type)
{
}

ZVTextChunkIterator::ZVTextChunkIterator(ZVStringRef p_string, ZVRange p_range, ZVTextChunkType p_type)
    : m_text(ZVValueRetain(p_string)), m_offset(p_range.offset), m_length(0), m_exhausted(false), m_end(0),
      m_options(kZVStringOptionCaselessNormalised), m_type(p_type)
{
    uint32_t t_length = ZVStringGetLength(p_string);
    // The end is clipped to the string, so that no chunk reaches past its text.
    uint64_t t_end = uint64_t(p_range.offset) + p_range.length;
    m_end = uint32_t(std::min<uint64_t>(t_end, t_length));
    // With an offset past the string, m_end is smaller than m_offset. Marking the iterator
    // exhausted keeps the subclasses from computing m_end - m_offset in that state, where it would
    // wrap.
    m_exhausted = p_range.length == 0 || p_range.offset >= t_length;
}

ZVTextChunkIterator::~ZVTextChunkIterator()
{
    ZVValueRelease(m_text);
}

// Being noexcept, this lets a new expression yield null without running the constructor when
// memory runs out. ZVChunkCreateTextIterator relies on that and tests for null.
void *ZVTextChunkIterator::operator new(size_t p_size) noexcept
{
    void *t_block;
    if (!ZVMemoryAllocate(p_size, t_block))
        return nullptr;
    return t_block;
}

void ZVTextChunkIterator::operator delete(void *p_block) noexcept
{
    // Has to match the allocator used in operator new above.
    ZVMemoryDeallocate(p_block);
}

// Returns the number of the first matching chunk, counted from 1 after the p_skip skipped ones, or
// 0 for none. With the items a,b,c, needle c and skip 1, two calls of Next reach b as number 1,
// and c is then found as number 2; a limit of 1 would give 0.
uint32_t ZVTextChunkIterator::ChunkOffset(ZVStringRef p_needle, uint32_t p_skip, const uint32_t *p_limit,
                                          bool p_whole_matches)
{
    // One more step than p_skip is taken, as the iterator starts before its first chunk. The
    // 64-bit counter lets the loop end even when p_skip is UINT32_MAX.
    for (uint64_t i = 0; i <= p_skip; i++)
        if (!Next())
            return 0;
    for (uint32_t t_number = 1;; t_number++)
    {
        if (p_limit != nullptr && t_number > *p_limit)
            return 0;
        bool t_match = p_whole_matches ? ZVStringSubstringIsEqualTo(m_text, GetRange(), p_needle, m_options)
                                       : ZVStringSubstringContains(m_text, GetRange(), p_needle, m_options);
        if (t_match)
            return t_number;
        if (!Next())
            return 0;
    }
}

// Counts from the current position and uses the iterator up, so a count made after some calls of
// Next leaves those chunks out.
uint32_t ZVTextChunkIterator::CountChunks()
{
    uint32_t t_count = 0;
    while (Next())
        t_count++;
    return t_count;
}

bool ZVTextChunkIterator::IsAmong(ZVStringRef p_needle)
{
    // An empty needle is never found here; ZVDelimitedChunkIterator, whose chunks can be empty,
    // has its own rule.
    if (ZVStringIsEmpty(p_needle))
        return false;
    while (Next())
        if (ZVStringSubstringIsEqualTo(m_text, GetRange(), p_needle, m_options))
            return true;
    return false;
}

// ---- Delimited chunks.

ZVDelimitedChunkIterator::ZVDelimitedChunkIterator(ZVStringRef p_string, ZVStringRef p_delimiter,
                                                   ZVTextChunkType p_type)
    : ZVTextChunkIterator(p_string, p_type), m_delimiter_length(0), m_delimiter(ZVValueRetain(p_delimiter)),
      m_first_chunk(true)
{
    // m_shape describes m_delimiter and has to be worked out again whenever that changes, as
    // SetDelimiter does.
    m_shape = ShapeOf(m_delimiter);
}

ZVDelimitedChunkIterator::ZVDelimitedChunkIterator(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_delimiter,
                                                   ZVTextChunkType p_type)
    : ZVTextChunkIterator(p_string, p_range, p_type), m_delimiter_length(0),
      m_delimiter(ZVValueRetain(p_delimiter)), m_first_chunk(true)
{
    m_shape = ShapeOf(m_delimiter);
}

ZVDelimitedChunkIterator::~ZVDelimitedChunkIterator()
{
    ZVValueRelease(m_delimiter);
}

void ZVDelimitedChunkIterator::SetDelimiter(ZVStringRef p_delimiter)
{
    if (p_delimiter == m_delimiter)
        return;
    // Retained before the old one is released, so the new delimiter stays alive even if the old
    // value held the last other reference to it. m_delimiter_length is left alone: it belongs to
    // the delimiter that closed the current chunk, which Next still has to step over.
    ZVValueRetain(p_delimiter);
    ZVValueRelease(m_delimiter);
    m_delimiter = p_delimiter;
    m_shape = ShapeOf(m_delimiter);
}

// The next chunk starts after the current one and the delimiter that ended it. In a,,b the chunks
// are a, an empty one at offset 2, and b; in a,b, there are two, because the final comma marks the
// iterator exhausted. When Next returns false, the offset and length still describe the last
// chunk.
bool ZVDelimitedChunkIterator::Next()
{
    if (m_exhausted)
        return false;
    uint64_t t_start = uint64_t(m_offset) + m_length + (m_first_chunk ? 0 : m_delimiter_length);
    if (t_start >= m_end)
        return false;
    m_offset = uint32_t(t_start);
    m_first_chunk = false;
    ZVRange t_found;
    if (FindDelimiterFrom(m_text, m_delimiter, m_shape, m_options, m_offset, m_end, t_found))
    {
        m_length = t_found.offset - m_offset;
        // The length is kept as matched and not taken from the delimiter string, because a
        // caseless or normalising search may match text of a different length.
        m_delimiter_length = t_found.length;
        // A trailing delimiter closes the last chunk rather than opening an empty one.
        if (t_found.offset + t_found.length >= m_end)
            m_exhausted = true;
    }
    else
    {
        m_length = m_end - m_offset;
        m_exhausted = true;
    }
    return true;
}

// Finds the needle in one search and derives its chunk number from the delimiters before it, where
// the base version compares chunk by chunk. For ef in ab,cd,ef the hit is at 6 with two delimiters
// before it, giving 3. Unlike the base version, it leaves the iterator on the first chunk after
// the skipped ones.
uint32_t ZVDelimitedChunkIterator::ChunkOffset(ZVStringRef p_needle, uint32_t p_skip, const uint32_t *p_limit,
                                               bool p_whole_matches)
{
    // An empty needle cannot be located by a text search, so the chunks are compared one at a
    // time.
    if (ZVStringIsEmpty(p_needle))
        return ZVTextChunkIterator::ChunkOffset(p_needle, p_skip, p_limit, p_whole_matches);
    for (uint64_t i = 0; i <= p_skip; i++)
        if (!Next())
            return 0;
    uint32_t t_found;
    ZVRange t_rest = RangeBetween(m_offset, m_end);
    if (!ZVChunkDelimitedFind(m_text, t_rest, p_needle, m_delimiter, p_whole_matches, m_options, t_found))
        return 0;
    uint32_t t_number = 1 + ZVStringCount(m_text, RangeBetween(m_offset, t_found), m_delimiter, m_options);
    // The limit is applied after the search, as the chunk number is not known until the delimiters
    // have been counted.
    if (p_limit != nullptr && t_number > *p_limit)
        return 0;
    return t_number;
}

bool ZVDelimitedChunkIterator::IsAmong(ZVStringRef p_needle)
{
    // An empty needle matches an empty chunk: it is among the items of a,,b but not of a,b, since
    // the trailing comma opens no chunk.
    if (ZVStringIsEmpty(p_needle))
    {
        while (Next())
            if (m_length == 0)
                return true;
        return false;
    }
    if (m_exhausted)
        return false;
    // Searches from m_offset without advancing; on a fresh iterator that is the whole range.
    return ZVChunkDelimitedContains(m_text, RangeBetween(m_offset, m_end), p_needle, m_delimiter, m_options);
}

// ---- Words.

ZVWordChunkIterator::ZVWordChunkIterator(ZVStringRef p_string, ZVStringRef p_line_delimiter)
    : ZVTextChunkIterator(p_string, kZVTextChunkTypeWord), m_line_delimiter(ZVValueRetain(p_line_delimiter))
{
}

ZVWordChunkIterator::ZVWordChunkIterator(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_line_delimiter)
    : ZVTextChunkIterator(p_string, p_range, kZVTextChunkTypeWord),
      m_line_delimiter(ZVValueRetain(p_line_delimiter))
{
}

ZVWordChunkIterator::~ZVWordChunkIterator()
{
    ZVValueRelease(m_line_delimiter);
}

// Where the chunk after the one at p_offset/p_length starts; false when the iterator has run out. The sum
// is taken wide so that a chunk ending at the top of the range cannot wrap back to its start.
static bool NextChunkStart(bool p_exhausted, uint32_t p_offset, uint32_t p_length, uint32_t p_end,
                           uint32_t &r_start)
{
    if (p_exhausted)
        return false;
    uint64_t t_start = uint64_t(p_offset) + p_length;
    if (t_start >= p_end)
        return false;
    r_start = uint32_t(t_start);
    return true;
}

bool ZVWordChunkIterator::Next()
{
    uint32_t t_position;
    if (!NextChunkStart(m_exhausted, m_offset, m_length, m_end, t_position))
        return false;
    // Made anew for each word, because it points into the string's storage, and that may change
    // form between two calls.
    UnitReader t_reader(m_text);
    // A word does not include the white space around it, so the gap is skipped here, and trailing
    // space is left for the next call by the false passed to SkipWord. Text directly after a
    // closing quote needs no gap: in "a"b the second word is b.
    t_position = t_reader.SkipWhile(t_position, m_end, true);
    // Only trailing white space is left: no chunk, and the position still tells the last one.
    if (t_position >= m_end)
    {
        m_exhausted = true;
        return false;
    }
    m_offset = t_position;
    uint32_t t_word_end = t_position;
    SkipWord(t_reader, m_text, m_line_delimiter, m_options, false, t_word_end);
    if (t_word_end >= m_end)
        m_exhausted = true;
    m_length = t_word_end - m_offset;
    return true;
}

// ---- Sentences and true words.

ZVBoundaryChunkIterator::ZVBoundaryChunkIterator(ZVStringRef p_string, ZVTextChunkType p_type)
    : ZVTextChunkIterator(p_string, p_type), m_pairs(nullptr), m_pair_count(0), m_pair_capacity(0), m_next_pair(0)
{
}

ZVBoundaryChunkIterator::ZVBoundaryChunkIterator(ZVStringRef p_string, ZVRange p_range, ZVTextChunkType p_type)
    : ZVTextChunkIterator(p_string, p_range, p_type), m_pairs(nullptr), m_pair_count(0), m_pair_capacity(0), m_next_pair(0)
{
}

ZVBoundaryChunkIterator::~ZVBoundaryChunkIterator()
{
    ZVMemoryDeleteArray(m_pairs);
}

// Appends one chunk, with offsets counted from the start of the whole string.
bool ZVBoundaryChunkIterator::AddPair(uint32_t p_offset, uint32_t p_length)
{
    // Grown geometrically rather than by one, so that a text of many words is not copied once per word.
    if (m_pair_count == m_pair_capacity)
    {
        uint32_t t_capacity = m_pair_capacity;
        if (!ZVMemoryResizeArray(m_pair_capacity == 0 ? 16 : m_pair_capacity * 2, m_pairs, t_capacity))
            return false;
        // Taken over only after the resize has succeeded, so a failure leaves the old capacity
        // beside the old array.
        m_pair_capacity = t_capacity;
    }
    m_pairs[m_pair_count].offset = p_offset;
    m_pairs[m_pair_count].length = p_length;
    m_pair_count++;
    return true;
}

// Finds all the chunks in advance and stores them as pairs, which Next then hands out. It has to
// run before the first Next: without pairs, Next reports no chunks at all. A false result means
// that the list may be incomplete and the iterator is not to be used.
bool ZVBoundaryChunkIterator::Initialize()
{
    if (m_exhausted)
        return true;
    uint32_t t_start = m_offset;
    uint32_t t_length = m_end - t_start;
    unichar_t *t_chars;
    // The size is given in bytes, two for each UTF-16 unit.
    if (!ZVMemoryAllocate(size_t(t_length) * 2, t_chars))
        return false;
    ZVStringGetChars(m_text, ZVRangeMake(t_start, t_length), t_chars);

    ZVBreakIteratorRef t_iterator;
    uint32_t t_kind = m_type == kZVTextChunkTypeSentence ? kZVBreakIteratorSentence : kZVBreakIteratorWord;
    if (!ZVLocaleGetBreakIterator(kZVDefaultLocale, t_kind, t_iterator))
    {
        ZVMemoryDeallocate(t_chars);
        return false;
    }
    bool t_ok = ZVBreakIteratorSetText(t_iterator, t_chars, t_length);
    ZVMemoryDeallocate(t_chars);
    if (t_ok && m_type == kZVTextChunkTypeSentence)
    {
        // Every segment is a sentence, one of spaces only included.
        int32_t t_previous = 0;
        // A negative boundary ends the walk. Boundaries at 6 and 12 give the segments (0, 6) and
        // (6, 6); a boundary that does not advance would give an empty one and is passed over.
        for (int32_t t_boundary; t_ok && (t_boundary = ZVBreakIteratorNext(t_iterator)) >= 0;)
        {
            if (t_boundary <= t_previous)
                continue;
            // The break iterator saw a copy that begins at t_start, so its positions are moved
            // back into the string: with t_start 10, the segment (6, 6) is stored as (16, 6).
            t_ok = AddPair(t_start + uint32_t(t_previous), uint32_t(t_boundary - t_previous));
            t_previous = t_boundary;
        }
    }
    else if (t_ok)
    {
        ZVRange t_word = ZVRangeMake(0, 0);
        // The same variable is passed as the previous word and as the result, so each call carries
        // on after the word just found.
        while (t_ok && ZVBreakIteratorNextTrueWord(t_iterator, t_word, t_word))
            t_ok = AddPair(t_start + t_word.offset, t_word.length);
    }
    ZVBreakIteratorDestroy(t_iterator);
    // Text without a single true word, such as punctuation alone, ends here with an exhausted
    // iterator, which is not an error.
    if (m_pair_count == 0)
        m_exhausted = true;
    return t_ok;
}

bool ZVBoundaryChunkIterator::Next()
{
    if (m_next_pair >= m_pair_count)
        return false;
    m_offset = m_pairs[m_next_pair].offset;
    m_length = m_pairs[m_next_pair].length;
    m_next_pair++;
    // Set along with the last chunk and not one call later, as the other iterators do when a chunk
    // reaches the end.
    m_exhausted = m_next_pair == m_pair_count;
    return true;
}

// ---- Characters, codepoints and code units.

ZVCharacterChunkIterator::ZVCharacterChunkIterator(ZVStringRef p_string)
    : ZVTextChunkIterator(p_string, kZVTextChunkTypeCharacter)
{
}

ZVCharacterChunkIterator::ZVCharacterChunkIterator(ZVStringRef p_string, ZVRange p_range)
    : ZVTextChunkIterator(p_string, p_range, kZVTextChunkTypeCharacter)
{
}

bool ZVCharacterChunkIterator::Next()
{
    // m_offset is passed both by value and as the result. It is written only when there is a next
    // chunk, so after the last one it still tells where that chunk was.
    if (!NextChunkStart(m_exhausted, m_offset, m_length, m_end, m_offset))
        return false;
    int32_t t_next = ZVStringGetNextCharacterBoundary(m_text, m_offset);
    // A character that crosses the end of the range is cut there: from offset 2 with m_end 3 and
    // the next boundary at 4, the chunk has length 1. A negative boundary likewise takes the rest
    // of the range.
    if (t_next < 0 || uint32_t(t_next) >= m_end)
    {
        m_length = m_end - m_offset;
        m_exhausted = true;
    }
    else
        m_length = uint32_t(t_next) - m_offset;
    return true;
}

bool ZVCharacterChunkIterator::IsAmong(ZVStringRef p_needle)
{
    return ZVTextChunkIterator::IsAmong(p_needle);
}

ZVCodepointChunkIterator::ZVCodepointChunkIterator(ZVStringRef p_string)
    : ZVTextChunkIterator(p_string, kZVTextChunkTypeCodepoint)
{
}

ZVCodepointChunkIterator::ZVCodepointChunkIterator(ZVStringRef p_string, ZVRange p_range)
    : ZVTextChunkIterator(p_string, p_range, kZVTextChunkTypeCodepoint)
{
}

bool ZVCodepointChunkIterator::Next()
{
    if (!NextChunkStart(m_exhausted, m_offset, m_length, m_end, m_offset))
        return false;
    // Both halves of a surrogate pair must lie before m_end. A half without its partner, or one
    // whose partner falls outside the range, is a chunk of one unit.
    m_length = m_offset + 1 < m_end && ZVStringIsValidSurrogatePair(m_text, m_offset) ? 2 : 1;
    if (m_offset + m_length >= m_end)
        m_exhausted = true;
    return true;
}

bool ZVCodepointChunkIterator::IsAmong(ZVStringRef p_needle)
{
    return ZVTextChunkIterator::IsAmong(p_needle);
}

ZVCodeunitChunkIterator::ZVCodeunitChunkIterator(ZVStringRef p_string)
    : ZVTextChunkIterator(p_string, kZVTextChunkTypeCodeunit)
{
}

ZVCodeunitChunkIterator::ZVCodeunitChunkIterator(ZVStringRef p_string, ZVRange p_range)
    : ZVTextChunkIterator(p_string, p_range, kZVTextChunkTypeCodeunit)
{
}

bool ZVCodeunitChunkIterator::Next()
{
    if (!NextChunkStart(m_exhausted, m_offset, m_length, m_end, m_offset))
        return false;
    m_length = 1;
    if (m_offset + 1 >= m_end)
        m_exhausted = true;
    return true;
}

uint32_t ZVCodeunitChunkIterator::ChunkOffset(ZVStringRef p_needle, uint32_t p_skip, const uint32_t *p_limit,
                                              bool p_whole_matches)
{
    // Besides refusing an empty needle, this keeps the subtraction below from wrapping when the
    // skip reaches m_end or goes past it.
    if (ZVStringIsEmpty(p_needle) || p_skip >= m_end)
        return 0;
    // The limit shortens the searched stretch directly, because each chunk is one unit: with 10
    // units, skip 4 and limit 3, units 4 to 6 are searched.
    uint32_t t_length = p_limit != nullptr ? std::min(*p_limit, m_end - p_skip) : m_end - p_skip;
    ZVRange t_found;
    if (!ZVStringFind(m_text, ZVRangeMake(p_skip, t_length), p_needle, m_options, t_found))
        return 0;
    // A chunk is a single unit here, so a longer match can never be a whole chunk.
    if (p_whole_matches && t_found.length != 1)
        return 0;
    return t_found.offset + 1;
}

// The remaining chunks are the remaining units, so no walk is needed: at offset 3 with length 1
// and m_end 10, the count is 6. The iterator is then moved to the end, so that Next finds nothing
// more, just as after a real walk.
uint32_t ZVCodeunitChunkIterator::CountChunks()
{
    if (m_exhausted)
        return 0;
    uint64_t t_next = uint64_t(m_offset) + m_length;
    uint32_t t_count = t_next < m_end ? m_end - uint32_t(t_next) : 0;
    m_offset = m_end;
    m_length = 0;
    m_exhausted = true;
    return t_count;
}

bool ZVCodeunitChunkIterator::IsAmong(ZVStringRef p_needle)
{
    if (ZVStringIsEmpty(p_needle))
        return false;
    ZVRange t_found;
    return ZVStringFind(m_text, ZVRangeMake(0, m_end), p_needle, m_options, t_found);
}

// ---- The factory.

ZVTextChunkIterator *ZVChunkCreateTextIterator(ZVStringRef p_string, const ZVRange *p_range,
                                               ZVTextChunkType p_type, ZVStringRef p_line_delimiter,
                                               ZVStringRef p_item_delimiter, ZVStringOptions p_options)
{
    // The kind may change here, so the switch works on t_type: a character request over a string
    // that passes the test gets the code unit iterator, and its methods with it.
    ZVTextChunkType t_type = ZVChunkTypeForString(p_string, p_type);
    ZVStringRef t_line = p_line_delimiter != nullptr ? p_line_delimiter : kZVLineEndString;
    ZVStringRef t_item = p_item_delimiter != nullptr ? p_item_delimiter : kZVCommaString;
    ZVRange t_range = ZVRangeMake(0, 0);
    bool t_ranged = p_range != nullptr;
    if (t_ranged)
    {
        t_range = *p_range;
        // A length of UINT32_MAX means up to the end of the string. With an offset beyond the
        // string it becomes 0, which gives an iterator without chunks.
        if (t_range.length == UINT32_MAX)
        {
            uint32_t t_length = ZVStringGetLength(p_string);
            t_range.length = t_range.offset < t_length ? t_length - t_range.offset : 0;
        }
    }

    ZVTextChunkIterator *t_iterator = nullptr;
    switch (t_type)
    {
    case kZVTextChunkTypeLine:
    case kZVTextChunkTypeParagraph:
    case kZVTextChunkTypeItem:
    {
        // Lines and items use the caller's delimiters or the defaults above, but a paragraph is
        // split at kZVLineEndString whatever line delimiter was given.
        ZVStringRef t_delimiter =
            t_type == kZVTextChunkTypeLine ? t_line : t_type == kZVTextChunkTypeItem ? t_item : kZVLineEndString;
        t_iterator = t_ranged ? new ZVDelimitedChunkIterator(p_string, t_range, t_delimiter, t_type)
                              : new ZVDelimitedChunkIterator(p_string, t_delimiter, t_type);
        break;
    }
    case kZVTextChunkTypeWord:
        // Words need the line delimiter to know where a quoted word without a closing quote stops.
        t_iterator = t_ranged ? new ZVWordChunkIterator(p_string, t_range, t_line)
                              : new ZVWordChunkIterator(p_string, t_line);
        break;
    case kZVTextChunkTypeSentence:
    case kZVTextChunkTypeTrueWord:
    {
        ZVBoundaryChunkIterator *t_boundary =
            t_ranged ? new ZVBoundaryChunkIterator(p_string, t_range, t_type)
                     : new ZVBoundaryChunkIterator(p_string, t_type);
        // The constructor cannot report failure, so the fallible work sits in Initialize. When
        // that fails, the iterator is deleted here, which also frees the pairs gathered so far and
        // releases the string.
        if (t_boundary != nullptr && !t_boundary->Initialize())
        {
            delete t_boundary;
            return nullptr;
        }
        t_iterator = t_boundary;
        break;
    }
    case kZVTextChunkTypeCharacter:
        t_iterator = t_ranged ? new ZVCharacterChunkIterator(p_string, t_range)
                              : new ZVCharacterChunkIterator(p_string);
        break;
    case kZVTextChunkTypeCodepoint:
        t_iterator = t_ranged ? new ZVCodepointChunkIterator(p_string, t_range)
                              : new ZVCodepointChunkIterator(p_string);
        break;
    case kZVTextChunkTypeCodeunit:
        t_iterator = t_ranged ? new ZVCodeunitChunkIterator(p_string, t_range)
                              : new ZVCodeunitChunkIterator(p_string);
        break;
    default:
        return nullptr;
    }
    // A null result covers an unsupported kind, a failed allocation and a failed Initialize alike.
    // Otherwise the caller owns the iterator and has to delete it.
    if (t_iterator == nullptr)
        return nullptr;
    // Replaces the caseless, normalising default set by the constructors. It can wait until now
    // because no search with m_options has been made yet; the boundary iterator's Initialize does
    // not read them.
    t_iterator->SetOptions(p_options);
    return t_iterator;
}
