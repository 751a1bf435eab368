// Text chunks: resolving 1-based chunk numbers (negative ones counting from the end) into 0-based
// positions, and iterators that walk the chunks of one kind through a string.
//
// Positions and lengths count UTF-16 code units of the string unless stated otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/string.h"
#include "foundation/value.h"

enum ZVTextChunkType : uint32_t
{
    kZVTextChunkTypeLine = 0,
    kZVTextChunkTypeParagraph = 1,
    kZVTextChunkTypeSentence = 2,
    kZVTextChunkTypeItem = 3,
    kZVTextChunkTypeTrueWord = 4,
    kZVTextChunkTypeWord = 5,
    kZVTextChunkTypeToken = 6,
    kZVTextChunkTypeCharacter = 7,
    kZVTextChunkTypeCodepoint = 8,
    kZVTextChunkTypeCodeunit = 9,
    kZVTextChunkTypeByte = 10,
};

// ---- Resolving chunk numbers.

// The number of chunks of the value given as context, within the range (clipped to the value) or over the
// whole value when the range is null. A negative result is read as 2147483647.
typedef int32_t (*ZVChunkCountCallback)(void *p_context, const ZVRange *p_range);

// Contexts: a ZVDataRef, a ZVStringRef, a ZVStringRef, a ZVProperListRef.
int32_t ZVChunkCountBytes(void *p_context, const ZVRange *p_range);
int32_t ZVChunkCountCodeunits(void *p_context, const ZVRange *p_range);
int32_t ZVChunkCountChars(void *p_context, const ZVRange *p_range);
int32_t ZVChunkCountElements(void *p_context, const ZVRange *p_range);

// Chunks first to last (1-based, inclusive; negative counts from the end) become a 0-based start and a
// count. The count is asked for at most once, and only when needed. Outside strict mode nothing is clipped
// (callers clip to the text); strict mode rejects numbers outside the value (false, outputs untouched),
// accepting index 0 and the position one past the end only when allowed.
bool ZVChunkResolveRange(bool p_strict, bool p_allow_index_zero, bool p_allow_one_past_end, int32_t p_first,
                         int32_t p_last, ZVChunkCountCallback p_count, void *p_context, const ZVRange *p_range,
                         uint32_t &r_start, uint32_t &r_count);
// One chunk number becomes a 0-based index; r_after_first is false for index 0, which lies before the first
// chunk.
bool ZVChunkResolveIndex(bool p_strict, bool p_allow_index_zero, bool p_allow_one_past_end, int32_t p_index,
                         ZVChunkCountCallback p_count, void *p_context, const ZVRange *p_range, uint32_t &r_index,
                         bool &r_after_first);

// The same with the count callback fixed by the kind of value.
bool ZVChunkResolveByteRange(ZVDataRef p_data, const ZVRange *p_range, bool p_strict, bool p_allow_index_zero,
                             bool p_allow_one_past_end, int32_t p_first, int32_t p_last, uint32_t &r_start,
                             uint32_t &r_count);
bool ZVChunkResolveByteIndex(ZVDataRef p_data, const ZVRange *p_range, bool p_strict, bool p_allow_index_zero,
                             bool p_allow_one_past_end, int32_t p_index, uint32_t &r_index, bool &r_after_first);
bool ZVChunkResolveCodeunitRange(ZVStringRef p_string, const ZVRange *p_range, bool p_strict,
                                 bool p_allow_index_zero, bool p_allow_one_past_end, int32_t p_first,
                                 int32_t p_last, uint32_t &r_start, uint32_t &r_count);
bool ZVChunkResolveCodeunitIndex(ZVStringRef p_string, const ZVRange *p_range, bool p_strict,
                                 bool p_allow_index_zero, bool p_allow_one_past_end, int32_t p_index,
                                 uint32_t &r_index, bool &r_after_first);
bool ZVChunkResolveCharRange(ZVStringRef p_string, const ZVRange *p_range, bool p_strict, bool p_allow_index_zero,
                             bool p_allow_one_past_end, int32_t p_first, int32_t p_last, uint32_t &r_start,
                             uint32_t &r_count);
bool ZVChunkResolveCharIndex(ZVStringRef p_string, const ZVRange *p_range, bool p_strict, bool p_allow_index_zero,
                             bool p_allow_one_past_end, int32_t p_index, uint32_t &r_index, bool &r_after_first);
bool ZVChunkResolveElementRange(ZVProperListRef p_list, const ZVRange *p_range, bool p_strict,
                                bool p_allow_index_zero, bool p_allow_one_past_end, int32_t p_first,
                                int32_t p_last, uint32_t &r_start, uint32_t &r_count);
bool ZVChunkResolveElementIndex(ZVProperListRef p_list, const ZVRange *p_range, bool p_strict,
                                bool p_allow_index_zero, bool p_allow_one_past_end, int32_t p_index,
                                uint32_t &r_index, bool &r_after_first);

// ---- Chunk kinds.

// Character becomes codeunit for a trivial string, codepoint becomes codeunit for a basic one, so that
// callers can take the cheap path; other kinds are returned unchanged.
ZVTextChunkType ZVChunkTypeForString(ZVStringRef p_string, ZVTextChunkType p_type);
// The unit kinds of the index-mapping calls: 0 code unit, 1 codepoint, anything else character.
ZVTextChunkType ZVChunkTypeForUnit(uint32_t p_unit);

// Moves x_index over one word: a quoted word runs to its closing quote, or through the next line delimiter
// when that comes first, or to the end; any other word runs to the next White_Space unit. Then, when
// asked, over the white space that follows.
void ZVChunkSkipWord(ZVStringRef p_string, ZVStringRef p_line_delimiter, ZVStringOptions p_options,
                     bool p_skip_trailing_space, uint32_t &x_index);

// The delimiter-aware searches over [range) of the string: whether the needle occurs bounded by the
// delimiter or the ends of the text on both sides; and the first occurrence (bounded so when p_whole is
// set) as a code-unit offset.
bool ZVChunkDelimitedContains(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_needle,
                              ZVStringRef p_delimiter, ZVStringOptions p_options);
bool ZVChunkDelimitedFind(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_needle, ZVStringRef p_delimiter,
                          bool p_whole, ZVStringOptions p_options, uint32_t &r_offset);

// ---- Iterators.
//
// An iterator starts before its first chunk, moves forward only and cannot be rewound; CountChunks, IsAmong
// and ChunkOffset consume it. It holds its own references to the string and delimiters.

class ZVTextChunkIterator
{
  public:
    ZVTextChunkIterator(ZVStringRef p_string, ZVTextChunkType p_type);
    ZVTextChunkIterator(ZVStringRef p_string, ZVRange p_range, ZVTextChunkType p_type);
    virtual ~ZVTextChunkIterator();

    ZVTextChunkIterator(const ZVTextChunkIterator &) = delete;
    ZVTextChunkIterator &operator=(const ZVTextChunkIterator &) = delete;

    // Iterators live in the foundation's allocator: `new` gives null (the out-of-memory error pending)
    // when memory runs out, and the object is not constructed.
    static void *operator new(size_t p_size) noexcept;
    static void operator delete(void *p_block) noexcept;

    // Moves to the next chunk; false when there is none (the position then still describes the last
    // chunk produced).
    virtual bool Next() = 0;
    // The number (from 1, counted after the p_skip chunks passed over) of the first chunk that holds the
    // needle, or equals it when p_whole_matches; 0 when none does, or none within *p_limit chunks.
    virtual uint32_t ChunkOffset(ZVStringRef p_needle, uint32_t p_skip, const uint32_t *p_limit,
                                 bool p_whole_matches);
    // The number of chunks still ahead.
    virtual uint32_t CountChunks();
    // Whether one of the chunks equals the needle.
    virtual bool IsAmong(ZVStringRef p_needle);

    uint32_t GetOffset() const { return m_offset; }
    uint32_t GetLength() const { return m_length; }
    ZVRange GetRange() const { return ZVRangeMake(m_offset, m_length); }
    bool IsExhausted() const { return m_exhausted; }
    ZVTextChunkType GetType() const { return m_type; }
    ZVStringRef GetString() const { return m_text; }
    ZVStringOptions GetOptions() const { return m_options; }
    void SetOptions(ZVStringOptions p_options) { m_options = p_options; }

  protected:
    ZVStringRef m_text;
    uint32_t m_offset;
    uint32_t m_length;
    bool m_exhausted;
    uint32_t m_end;
    ZVStringOptions m_options;
    ZVTextChunkType m_type;
};

// What a plain scan needs to know of a delimiter, worked out once per delimiter rather than per chunk.
struct ZVChunkDelimiterShape
{
    bool empty = true;
    int32_t unit = -1;         // the one unit of a one-unit delimiter
    int32_t native_byte = -1;  // its native byte, when it has one
    bool cased = false;        // that byte has a case partner
};

// Lines, items and paragraphs: chunks between occurrences of a delimiter of one or more units.
class ZVDelimitedChunkIterator : public ZVTextChunkIterator
{
  public:
    ZVDelimitedChunkIterator(ZVStringRef p_string, ZVStringRef p_delimiter, ZVTextChunkType p_type);
    ZVDelimitedChunkIterator(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_delimiter,
                             ZVTextChunkType p_type);
    ~ZVDelimitedChunkIterator() override;

    // Takes effect from the next chunk on (a loop over lines or items follows changes of the running
    // handler's delimiters this way).
    void SetDelimiter(ZVStringRef p_delimiter);
    ZVStringRef GetDelimiter() const { return m_delimiter; }

    bool Next() override;
    uint32_t ChunkOffset(ZVStringRef p_needle, uint32_t p_skip, const uint32_t *p_limit,
                         bool p_whole_matches) override;
    bool IsAmong(ZVStringRef p_needle) override;

  private:
    // Occurrences can differ in length from the delimiter under normalising options.
    uint32_t m_delimiter_length;
    ZVStringRef m_delimiter;
    bool m_first_chunk;
    ZVChunkDelimiterShape m_shape;
};

// Words: runs of non-space units, a quoted run counting as one word.
class ZVWordChunkIterator : public ZVTextChunkIterator
{
  public:
    ZVWordChunkIterator(ZVStringRef p_string, ZVStringRef p_line_delimiter);
    ZVWordChunkIterator(ZVStringRef p_string, ZVRange p_range, ZVStringRef p_line_delimiter);
    ~ZVWordChunkIterator() override;

    bool Next() override;

  private:
    // Ends an unterminated quoted word.
    ZVStringRef m_line_delimiter;
};

// Sentences and true words, all found at once by the default locale's break iterator.
class ZVBoundaryChunkIterator : public ZVTextChunkIterator
{
  public:
    ZVBoundaryChunkIterator(ZVStringRef p_string, ZVTextChunkType p_type);
    ZVBoundaryChunkIterator(ZVStringRef p_string, ZVRange p_range, ZVTextChunkType p_type);
    ~ZVBoundaryChunkIterator() override;

    // Finds the chunks; the iterator is usable only after it succeeded. False when memory runs out or the
    // break iterator cannot be made.
    bool Initialize();

    bool Next() override;

  private:
    struct Pair
    {
        uint32_t offset;
        uint32_t length;
    };
    bool AddPair(uint32_t p_offset, uint32_t p_length);

    Pair *m_pairs;
    uint32_t m_pair_count;
    uint32_t m_pair_capacity;
    uint32_t m_next_pair;
};

// Characters (grapheme clusters).
class ZVCharacterChunkIterator : public ZVTextChunkIterator
{
  public:
    ZVCharacterChunkIterator(ZVStringRef p_string);
    ZVCharacterChunkIterator(ZVStringRef p_string, ZVRange p_range);

    bool Next() override;
    bool IsAmong(ZVStringRef p_needle) override;
};

// Codepoints: a valid surrogate pair is one chunk.
class ZVCodepointChunkIterator : public ZVTextChunkIterator
{
  public:
    ZVCodepointChunkIterator(ZVStringRef p_string);
    ZVCodepointChunkIterator(ZVStringRef p_string, ZVRange p_range);

    bool Next() override;
    bool IsAmong(ZVStringRef p_needle) override;
};

// Code units.
class ZVCodeunitChunkIterator : public ZVTextChunkIterator
{
  public:
    ZVCodeunitChunkIterator(ZVStringRef p_string);
    ZVCodeunitChunkIterator(ZVStringRef p_string, ZVRange p_range);

    bool Next() override;
    // Counts code-unit offsets from the start of the text, not from p_skip; p_skip is where the search
    // begins and *p_limit how many units it covers.
    uint32_t ChunkOffset(ZVStringRef p_needle, uint32_t p_skip, const uint32_t *p_limit,
                         bool p_whole_matches) override;
    uint32_t CountChunks() override;
    bool IsAmong(ZVStringRef p_needle) override;
};

// A new iterator of the kind over the string (or the range of it, a length of 0xFFFFFFFF reaching the
// end), owned by the caller (delete it); null for the token kind, kinds above 9 and lack of memory.
ZVTextChunkIterator *ZVChunkCreateTextIterator(ZVStringRef p_string, const ZVRange *p_range,
                                               ZVTextChunkType p_type, ZVStringRef p_line_delimiter,
                                               ZVStringRef p_item_delimiter, ZVStringOptions p_options);
