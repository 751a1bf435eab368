// The text chunk engine of the script language: locating line, item, word, character (and the other) chunks
// inside a text under the running handler's delimiters and comparison options, counting them, walking them
// with iterators, and padding a text with delimiters when a value goes into a line or item past its end.
//
// Chunk numbers arrive 1-based with negative numbers counting from the end; they become 0-based chunk
// positions here and code-unit ranges (bytes for data) at the end. Nothing here fails on numbers out of
// range: they give empty or clipped ranges. A chunk past the end of the text is the empty range at its end.
#pragma once

#include <cstdint>

#include "engine/objects/chunk_type.h"
#include "foundation/string.h"
#include "foundation/text_chunk.h"
#include "foundation/value.h"

class ZVExecContext;
class ZVScriptPoint;

// Execution error of an ordinal that names no text chunk.
constexpr uint32_t kZVExecErrorBadChunkOrdinal = 810;

// Prepositions of the put forms.
constexpr uint32_t kZVChunkPrepositionAfter = 1;
constexpr uint32_t kZVChunkPrepositionBefore = 4;
constexpr uint32_t kZVChunkPrepositionInto = 7;

// The text a chunk expression narrows, part by part. The text is owned: a string, or data for byte chunks.
// Start and finish are code units of a string or bytes of data; finish is exclusive. Inserted counts the
// code units that padding put into the text.
struct ZVMarkedText
{
    ZVMarkedText() = default;
    ~ZVMarkedText() { ZVValueRelease(text); }
    ZVMarkedText(const ZVMarkedText &) = delete;
    ZVMarkedText &operator=(const ZVMarkedText &) = delete;

    // Takes over the reference; start 0, finish the whole length, inserted 0.
    void Reset(ZVValueRef p_text);
    // Takes over the reference and keeps the marks.
    void ReplaceText(ZVValueRef p_text);
    // Hands the reference on; the record then holds none.
    ZVValueRef Take()
    {
        ZVValueRef t_text = text;
        text = nullptr;
        return t_text;
    }

    ZVValueRef text = nullptr;
    uint32_t start = 0;
    uint32_t finish = 0;
    uint32_t inserted = 0;
};

// The length of a string or data value in its own units (0 for anything else).
uint32_t ZVMarkedTextLengthOfValue(ZVValueRef p_value);

// ---- Iterators.

// Token chunks: the script scanner over the walked text. Tokens of several lines are numbered on across
// the line ends; a lexical error ends the walk.
class ZVTokenChunkIterator : public ZVTextChunkIterator
{
  public:
    explicit ZVTokenChunkIterator(ZVStringRef p_string);
    // Walks a copy of [range): offsets are those of the copy plus the range's offset, so they still index
    // the original string.
    ZVTokenChunkIterator(ZVStringRef p_string, ZVRange p_range);
    ~ZVTokenChunkIterator() override;

    bool Next() override;

  private:
    ZVScriptPoint *m_point;
    const unichar_t *m_base;
    uint32_t m_origin;
};

// A new iterator of the chunk type over the string, with the context's line and item delimiters and its
// comparison options; owned by the caller (delete it). Null when memory runs out or the type has no text
// chunks.
ZVTextChunkIterator *ZVExecCreateChunkIterator(ZVExecContext &x_context, ZVStringRef p_string, ZVChunkType p_type);
ZVTextChunkIterator *ZVExecCreateChunkIteratorInRange(ZVExecContext &x_context, ZVStringRef p_string,
                                                      uint32_t p_start, uint32_t p_length, ZVChunkType p_type);
// Next, after taking on the context's current options and, for lines and items, its current delimiter: a
// loop that changes the delimiter splits the rest of the text by the new one.
bool ZVExecChunkIteratorNext(ZVExecContext &x_context, ZVTextChunkIterator *x_iterator);

// ---- Counting. Counts are 32-bit: texts of more than 65535 chunks count in full.

bool ZVExecCountChunks(ZVExecContext &x_context, ZVChunkType p_type, ZVStringRef p_string, uint32_t &r_count);
bool ZVExecCountChunksInRange(ZVExecContext &x_context, ZVChunkType p_type, ZVStringRef p_string,
                              uint32_t p_start, uint32_t p_length, uint32_t &r_count);

// The context of ZVExecChunkCountCallback.
struct ZVExecChunkCountContext
{
    ZVStringRef string;
    ZVChunkType type;
    ZVExecContext *context;
};
// A ZVChunkCountCallback over a ZVExecChunkCountContext: within the range when one is given.
int32_t ZVExecChunkCountCallback(void *p_context, const ZVRange *p_range);

// ---- Resolving chunk numbers: a 0-based first chunk and a count, relative to the range (or the whole
// value). The value is a string, or data for byte chunks. Never strict, so never refused.

void ZVExecResolveChunkRange(ZVExecContext &x_context, ZVChunkType p_type, int32_t p_first, int32_t p_last,
                             ZVValueRef p_value, const ZVRange *p_range, uint32_t &r_first, uint32_t &r_count);
void ZVExecResolveChunkIndex(ZVExecContext &x_context, ZVChunkType p_type, int32_t p_index, ZVValueRef p_value,
                             const ZVRange *p_range, uint32_t &r_first, uint32_t &r_count);
// First to tenth, last, middle and any. Any other ordinal is execution error 810 (false).
bool ZVExecGetChunkExtentsByOrdinal(ZVExecContext &x_context, ZVChunkType p_type, uint32_t p_ordinal,
                                    ZVValueRef p_value, const ZVRange *p_range, uint32_t &r_first,
                                    uint32_t &r_count);

// ---- Marking.

// The code-unit range [r_start, r_end) of chunks first .. first + count - 1 (0-based) of the type inside
// [p_range_start, p_range_start + p_range_length) of the text, and how many line, item or paragraph skips
// ran past the end (r_missing). With p_include_delimiter, and no inner chunk to follow, a line, item or
// paragraph takes the delimiter after it (the one before it when it is the last), and a word its white
// space. With p_map_units false, character, codepoint, code-unit and byte chunks leave the range as given.
void ZVExecFindChunkRange(ZVExecContext &x_context, ZVStringRef p_text, uint32_t p_range_start,
                          uint32_t p_range_length, ZVChunkType p_type, uint32_t p_first, uint32_t p_count,
                          uint32_t &r_start, uint32_t &r_end, bool p_include_delimiter, bool p_inner_chunk_follows,
                          bool p_map_units, uint32_t &r_missing);
// The whole text as the range.
void ZVExecFindChunkRangeInText(ZVExecContext &x_context, ZVStringRef p_text, ZVChunkType p_type,
                                uint32_t p_first, uint32_t p_count, uint32_t &r_start, uint32_t &r_end,
                                bool p_include_delimiter, bool p_inner_chunk_follows, uint32_t &r_missing);

// Narrow the marked text to chunks first..last (1-based, negative from the end) of its marked range, and
// pad it with delimiters when asked and the chunk lies past the end.
void ZVExecMarkChunkRange(ZVExecContext &x_context, ZVChunkType p_type, int32_t p_first, int32_t p_last, bool p_pad,
                          bool p_include_delimiter, bool p_inner_chunk_follows, ZVMarkedText &x_mark);
// The same by ordinal; a failed ordinal leaves the marked text as it was (and the context's status error).
void ZVExecMarkChunkOrdinal(ZVExecContext &x_context, ZVChunkType p_type, uint32_t p_ordinal, bool p_pad,
                            bool p_include_delimiter, bool p_inner_chunk_follows, ZVMarkedText &x_mark);

// The entry points of chunk expressions, for every text type (61 to 71). Byte chunks turn the text into data
// first and are not clipped to it.
void ZVExecMarkTextChunkByRange(ZVExecContext &x_context, ZVChunkType p_type, int32_t p_first, int32_t p_last,
                                bool p_pad, bool p_include_delimiter, bool p_inner_chunk_follows,
                                ZVMarkedText &x_mark);
void ZVExecMarkTextChunkByOrdinal(ZVExecContext &x_context, ZVChunkType p_type, uint32_t p_ordinal, bool p_pad,
                                  bool p_include_delimiter, bool p_inner_chunk_follows, ZVMarkedText &x_mark);

// Lines and items only: inserts the delimiter p_missing times at the finish of the marked range (the end of
// the text after a chunk past it); start, finish and inserted move on by what was inserted.
void ZVExecPadMarkedText(ZVExecContext &x_context, ZVChunkType p_type, uint32_t p_missing, ZVMarkedText &x_mark);

// The fast path of evaluation: lines and items 1-based first..last (both positive; last < first is empty)
// of the marked range. Walking the items of one text in order costs one delimiter search per item.
void ZVExecMarkDelimitedForEval(ZVExecContext &x_context, ZVChunkType p_type, uint32_t p_first, uint32_t p_last,
                                ZVMarkedText &x_mark);

// Copies [min(start, finish), finish) of the text, clipped to it; a failure sets the status to error.
bool ZVExecCopyStringRange(ZVExecContext &x_context, ZVStringRef p_string, uint32_t p_start, uint32_t p_finish,
                           ZVStringRef &r_string);
bool ZVExecCopyDataRange(ZVExecContext &x_context, ZVDataRef p_data, uint32_t p_start, uint32_t p_finish,
                         ZVDataRef &r_data);

// ---- Whole-string forms.

// Chunks first..last (or one index, or an ordinal) of a string, as a new string (mutable when asked); a
// data value counts bytes and gives data.
bool ZVExecEvalTextChunkByRange(ZVExecContext &x_context, ZVChunkType p_type, ZVValueRef p_value, int32_t p_first,
                                int32_t p_last, bool p_mutable, ZVValueRef &r_chunk);
bool ZVExecEvalTextChunkByIndex(ZVExecContext &x_context, ZVChunkType p_type, ZVValueRef p_value, int32_t p_index,
                                bool p_mutable, ZVValueRef &r_chunk);
bool ZVExecEvalTextChunkByOrdinal(ZVExecContext &x_context, ZVChunkType p_type, ZVValueRef p_value,
                                  uint32_t p_ordinal, bool p_mutable, ZVValueRef &r_chunk);
// The chunk as above, and its start and end added to x_start and x_end.
bool ZVExecEvalTextChunkWithOffsets(ZVExecContext &x_context, ZVChunkType p_type, ZVStringRef p_string,
                                    int32_t p_first, int32_t p_last, ZVStringRef &r_chunk, uint32_t &x_start,
                                    uint32_t &x_end);

// Places the new text after (1), before (4) or into (7) chunks first..last of the string, padding lines and
// items past the end with delimiters; x_string is replaced by the new text. Any other preposition changes
// nothing.
bool ZVExecSetTextChunkByRange(ZVExecContext &x_context, ZVStringRef p_new_text, uint32_t p_preposition,
                               ZVChunkType p_type, int32_t p_first, int32_t p_last, ZVStringRef &x_string);
bool ZVExecSetTextChunkByOrdinal(ZVExecContext &x_context, ZVStringRef p_new_text, uint32_t p_preposition,
                                 ZVChunkType p_type, uint32_t p_ordinal, ZVStringRef &x_string);

// ZVChunkSkipWord with the context's line delimiter and options.
void ZVExecSkipWord(ZVExecContext &x_context, ZVStringRef p_string, bool p_skip_trailing_space, uint32_t &x_index);

// Forgets the remembered position of the last delimited walk (the benchmark's cold runs, tests).
void ZVExecChunkCacheReset();
