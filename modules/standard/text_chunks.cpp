// The char and code-unit modules: one family over two kinds of chunk of a string, characters (grapheme
// clusters) and UTF-16 code units. Chunk numbers become code-unit ranges; every change is made on a copy
// that then replaces the target.
#include "foundation/error.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_units.h"
#include "foundation/text_chunk.h"
#include "modules/standard/standard.h"

namespace
{

// Selects the unit in which chunk numbers are counted; the text itself is handled as code units in
// both cases. Fetching and storing resolve chunk numbers to a code-unit range first and then copy
// or replace that range. Searching runs the other way as well: the range is turned into code
// units, the needle is found there, and its offset is turned back into a chunk position. The macro
// near the end wraps these shared helpers in one set of public functions for each kind.
enum Kind
{
    kChars,
    kUnits,
};

// Raises the error and then returns normally, so the resolving helpers must still report false to
// stop their callers.
void OutOfRange()
{
    ZVErrorThrowGeneric(ZVSTR("chunk index out of range"));
}

// Takes over the caller's reference to p_string. In Store the slot is also the source text, so it
// may be called only once the new string is finished, because the old one is released here.
void Deliver(ZVStringRef p_string, ZVStringRef &r_result)
{
    ZVValueRelease(r_result);
    r_result = p_string;
}

uint32_t Count(Kind p_kind, ZVStringRef p_string)
{
    // The two counts differ when a character takes several units: the letter e followed by the
    // combining accent U+0301 is one char but two code units. Counting chars has to find cluster
    // boundaries, while the unit count is just the length.
    return p_kind == kChars ? uint32_t(ZVChunkCountChars(p_string, nullptr)) : ZVStringGetLength(p_string);
}

// Chunks start..start+count as code units.
bool ToUnits(Kind p_kind, ZVStringRef p_string, uint32_t p_start, uint32_t p_count, ZVRange &r_units)
{
    // Code-unit positions are already what the string functions expect, so they pass through with
    // no bounds check. Callers must have resolved or clamped them beforehand.
    if (p_kind == kUnits)
    {
        r_units = {p_start, p_count};
        return true;
    }
    // In a string made of e, U+0301 and x, the char range {1, 1} becomes the unit range {2, 1},
    // since the first char fills two units.
    return ZVStringMapGraphemeIndices(p_string, {p_start, p_count}, r_units);
}

// The number of chunks before a code-unit offset.
uint32_t ChunksBefore(Kind p_kind, ZVStringRef p_string, uint32_t p_unit)
{
    // An offset in code units is itself the number of units before it.
    if (p_kind == kUnits)
        return p_unit;
    ZVRange t_chars = {0, 0};
    // The stretch from the start of the string up to the offset is mapped to chars, and its length
    // is the count wanted. With e, U+0301 and x, offset 2 gives 1.
    if (!ZVStringUnmapGraphemeIndices(p_string, {0, p_unit}, t_chars))
        return 0;
    return t_chars.length;
}

// Turns script chunk numbers into a code-unit range. The public functions pass 1 for the first
// chunk and -1 for the last, so the numbers are not plain offsets; the resolver turns them into a
// start and a count, which ToUnits then converts. A range the resolver rejects raises the error
// here, so callers only need to return on false.
bool ResolveRange(Kind p_kind, ZVStringRef p_string, int32_t p_first, int32_t p_last, ZVRange &r_units)
{
    uint32_t t_start = 0;
    uint32_t t_count = 0;
    bool t_ok = p_kind == kChars
                    ? ZVChunkResolveCharRange(p_string, nullptr, true, false, false, p_first, p_last, t_start, t_count)
                    : ZVChunkResolveCodeunitRange(p_string, nullptr, true, false, false, p_first, p_last, t_start,
                                                  t_count);
    if (!t_ok)
    {
        OutOfRange();
        return false;
    }
    return ToUnits(p_kind, p_string, t_start, t_count, r_units);
}

// Resolves a single chunk number, leaving the result in chunks, not code units. p_zero and
// p_past_end go straight to the resolver and let a caller accept the positions just outside the
// string: OffsetAfter asks for the first, OffsetBefore for the second. r_after_first is used only
// by OffsetAfter.
bool ResolveIndex(Kind p_kind, ZVStringRef p_string, int32_t p_index, bool p_zero, bool p_past_end, uint32_t &r_index,
                  bool &r_after_first)
{
    bool t_ok = p_kind == kChars ? ZVChunkResolveCharIndex(p_string, nullptr, true, p_zero, p_past_end, p_index,
                                                           r_index, r_after_first)
                                 : ZVChunkResolveCodeunitIndex(p_string, nullptr, true, p_zero, p_past_end, p_index,
                                                               r_index, r_after_first);
    if (!t_ok)
        OutOfRange();
    return t_ok;
}

void Fetch(Kind p_kind, ZVStringRef p_string, int32_t p_first, int32_t p_last, ZVStringRef &r_result)
{
    ZVRange t_units;
    ZVStringRef t_part = nullptr;
    // The order matters, as t_units has no value until ResolveRange succeeds. If either step
    // fails, r_result keeps what it held.
    if (ResolveRange(p_kind, p_string, p_first, p_last, t_units) && ZVStringCopySubstring(p_string, t_units, t_part))
        Deliver(t_part, r_result);
}

// Replaces a range of chunks with p_value, which may be longer, shorter or empty; the delete
// functions are this call with an empty string. Storing "X" into chunks 2 to 3 of "abcd" gives
// "aXd". The target changes only in the final Deliver, so a bad range or a failed edit leaves it
// as it was.
void Store(Kind p_kind, ZVStringRef p_value, int32_t p_first, int32_t p_last, ZVStringRef &x_target)
{
    ZVRange t_units;
    // The range is resolved against the target before copying; the copy has the same text, so the
    // same offsets hold in it.
    if (!ResolveRange(p_kind, x_target, p_first, p_last, t_units))
        return;
    ZVStringRef t_copy = nullptr;
    if (!ZVStringMutableCopy(x_target, t_copy))
        return;
    ZVStringRef t_result = nullptr;
    // A successful ZVStringCopyAndRelease consumes the changeable copy and yields the string to
    // deliver. The release below covers the case where either step failed and the copy is still
    // held here.
    if (ZVStringReplace(t_copy, t_units, p_value) && ZVStringCopyAndRelease(t_copy, t_result))
        return Deliver(t_result, x_target);
    ZVValueRelease(t_copy);
}

// The code-unit offset of the needle in the unit range, or false.
bool Find(ZVStringRef p_string, ZVStringRef p_needle, bool p_last, ZVRange p_units, uint32_t &r_unit)
{
    // An empty needle has no position, so the offset functions report 0 for it, whereas the
    // Contains functions answer true.
    if (ZVStringGetLength(p_needle) == 0)
        return false;
    return p_last ? ZVStringLastIndexOfStringInRange(p_string, p_needle, p_units, kZVStringOptionExact, r_unit)
                  : ZVStringFirstIndexOfStringInRange(p_string, p_needle, p_units, kZVStringOptionExact, r_unit);
}

// The 1-based chunk position of the needle within chunks start..start+count (count -1: the rest), counted
// in the whole string.
uint32_t OffsetInRange(Kind p_kind, bool p_last, ZVStringRef p_needle, ZVStringRef p_string, uint32_t p_start,
                       int32_t p_count)
{
    uint32_t t_total = Count(p_kind, p_string);
    // A start beyond the end is moved to the end, which leaves an empty range rather than an
    // error. With 5 chunks, a start of 9 becomes 5 and the count becomes 0.
    uint32_t t_start = p_start < t_total ? p_start : t_total;
    // The sign is tested first, so the cast sees only non-negative counts. Comparing with what is
    // left, instead of adding start and count, avoids overflow for large counts. With 5 chunks,
    // start 3 and count 10, the count is cut to 2.
    uint32_t t_count = p_count < 0 || uint32_t(p_count) > t_total - t_start ? t_total - t_start : uint32_t(p_count);
    ZVRange t_units;
    uint32_t t_unit = 0;
    // Zero means not found, which is free for that use because real positions start at 1.
    if (!ToUnits(p_kind, p_string, t_start, t_count, t_units) || !Find(p_string, p_needle, p_last, t_units, t_unit))
        return 0;
    // The needle's offset is counted from the start of the whole string, whatever p_start was. The
    // last "an" in "banana" begins at offset 3, so the result is 4; the first begins at 1 and
    // gives 2.
    return ChunksBefore(p_kind, p_string, t_unit) + 1;
}

// Searches the chunks that follow p_after, up to the end of the string. An index that cannot be
// resolved raises the error and leaves r_offset untouched, which differs from the 0 stored when
// the needle is not found.
void OffsetAfter(Kind p_kind, bool p_last, ZVStringRef p_needle, int32_t p_after, ZVStringRef p_string,
                 uint32_t &r_offset)
{
    uint32_t t_index = 0;
    bool t_after_first = false;
    if (!ResolveIndex(p_kind, p_string, p_after, true, false, t_index, t_after_first))
        return;
    // The flag tells an index of 0, where the search covers the whole string, from an index naming
    // a real chunk, where it begins one past that chunk. With p_after 2 the zero-based index is 1
    // and the search starts at 2.
    uint32_t t_start = t_after_first ? t_index + 1 : 0;
    uint32_t t_found = OffsetInRange(p_kind, p_last, p_needle, p_string, t_start, -1);
    // Code units count a found offset from the start of the searched range.
    r_offset = t_found != 0 && p_kind == kUnits ? t_found - t_start : t_found;
}

// By default the last occurrence before the index.
void OffsetBefore(Kind p_kind, bool p_first, ZVStringRef p_needle, int32_t p_before, ZVStringRef p_string,
                  uint32_t &r_offset)
{
    uint32_t t_index = 0;
    bool t_after_first = false;
    // One past the end is accepted here, so that a search before that position can cover the whole
    // string.
    if (!ResolveIndex(p_kind, p_string, p_before, false, true, t_index, t_after_first))
        return;
    // The zero-based index equals the number of chunks in front of it, so it serves as the count
    // from start 0. For "an" in "banana" before 4, the index is 3, the search covers "ban" and the
    // result is 2. p_first is inverted because OffsetInRange takes a flag for the last match.
    r_offset = OffsetInRange(p_kind, !p_first, p_needle, p_string, 0, int32_t(t_index));
}

// Delivers one chunk per call for a repeat loop, with x_position carrying the state between calls.
// That position is a code-unit offset for both kinds, not a chunk number, so a loop has to start
// it at 0 and keep passing the same text. False ends the loop, either at the end of the string or
// when the chunk could not be copied.
bool Step(Kind p_kind, uint32_t &x_position, ZVStringRef &r_chunk, ZVStringRef p_string)
{
    uint32_t t_length = ZVStringGetLength(p_string);
    if (x_position >= t_length)
        return false;
    uint32_t t_end = x_position + 1;
    // A char runs on to the next cluster boundary or the end of the string. For e, U+0301 and x
    // the position goes from 0 to 2 and then to 3, where the next call returns false.
    if (p_kind == kChars)
        while (t_end < t_length && !ZVStringIsGraphemeClusterBoundary(p_string, t_end))
            t_end++;
    ZVStringRef t_chunk = nullptr;
    if (!ZVStringCopySubstring(p_string, {x_position, t_end - x_position}, t_chunk))
        return false;
    // The position moves only once the chunk has been delivered, so a failed copy leaves both the
    // position and the previous chunk unchanged.
    Deliver(t_chunk, r_chunk);
    x_position = t_end;
    return true;
}

} // namespace

// Generates the public functions of one family by pasting Prefix and Chunk into their names and
// passing KIND to the helpers above. A single index is passed as a range with equal ends, 1 and -1
// stand for first and last, and deletion stores an empty string. The Contains, BeginsWith and
// EndsWith functions do not use KIND, so they answer alike in both families. The body is one
// continued line: a // comment inside it would swallow everything after it.
#define QV_TEXT_CHUNK_FAMILY(Prefix, Chunk, KIND)                                                                  \
    void ZV##Prefix##EvalNumberOf##Chunk##sIn(ZVStringRef p_string, uint32_t &r_count)                             \
    {                                                                                                              \
        r_count = Count(KIND, p_string);                                                                           \
    }                                                                                                              \
    void ZV##Prefix##Fetch##Chunk##RangeOf(int32_t p_first, int32_t p_last, ZVStringRef p_string,                  \
                                           ZVStringRef &r_result)                                                  \
    {                                                                                                              \
        Fetch(KIND, p_string, p_first, p_last, r_result);                                                          \
    }                                                                                                              \
    void ZV##Prefix##Store##Chunk##RangeOf(ZVStringRef p_value, int32_t p_first, int32_t p_last,                   \
                                           ZVStringRef &x_target)                                                  \
    {                                                                                                              \
        Store(KIND, p_value, p_first, p_last, x_target);                                                           \
    }                                                                                                              \
    void ZV##Prefix##Fetch##Chunk##Of(int32_t p_index, ZVStringRef p_string, ZVStringRef &r_result)                \
    {                                                                                                              \
        Fetch(KIND, p_string, p_index, p_index, r_result);                                                         \
    }                                                                                                              \
    void ZV##Prefix##Store##Chunk##Of(ZVStringRef p_value, int32_t p_index, ZVStringRef &x_target)                 \
    {                                                                                                              \
        Store(KIND, p_value, p_index, p_index, x_target);                                                          \
    }                                                                                                              \
    void ZV##Prefix##FetchFirst##Chunk##Of(ZVStringRef p_string, ZVStringRef &r_result)                            \
    {                                                                                                              \
        Fetch(KIND, p_string, 1, 1, r_result);                                                                     \
    }                                                                                                              \
    void ZV##Prefix##StoreFirst##Chunk##Of(ZVStringRef p_value, ZVStringRef &x_target)                             \
    {                                                                                                              \
        Store(KIND, p_value, 1, 1, x_target);                                                                      \
    }                                                                                                              \
    void ZV##Prefix##FetchLast##Chunk##Of(ZVStringRef p_string, ZVStringRef &r_result)                             \
    {                                                                                                              \
        Fetch(KIND, p_string, -1, -1, r_result);                                                                   \
    }                                                                                                              \
    void ZV##Prefix##StoreLast##Chunk##Of(ZVStringRef p_value, ZVStringRef &x_target)                              \
    {                                                                                                              \
        Store(KIND, p_value, -1, -1, x_target);                                                                    \
    }                                                                                                              \
    void ZV##Prefix##ExecDelete##Chunk##RangeOf(int32_t p_first, int32_t p_last, ZVStringRef &x_target)            \
    {                                                                                                              \
        Store(KIND, kZVEmptyString, p_first, p_last, x_target);                                                    \
    }                                                                                                              \
    void ZV##Prefix##ExecDelete##Chunk##Of(int32_t p_index, ZVStringRef &x_target)                                 \
    {                                                                                                              \
        Store(KIND, kZVEmptyString, p_index, p_index, x_target);                                                   \
    }                                                                                                              \
    void ZV##Prefix##ExecDeleteFirst##Chunk##Of(ZVStringRef &x_target)                                             \
    {                                                                                                              \
        Store(KIND, kZVEmptyString, 1, 1, x_target);                                                               \
    }                                                                                                              \
    void ZV##Prefix##ExecDeleteLast##Chunk##Of(ZVStringRef &x_target)                                              \
    {                                                                                                              \
        Store(KIND, kZVEmptyString, -1, -1, x_target);                                                             \
    }                                                                                                              \
    void ZV##Prefix##EvalOffsetOf##Chunk##sInRange(bool p_is_last, ZVStringRef p_needle, ZVStringRef p_string,     \
                                                   uint32_t p_start, int32_t p_count, uint32_t &r_offset)          \
    {                                                                                                              \
        r_offset = OffsetInRange(KIND, p_is_last, p_needle, p_string, p_start, p_count);                           \
    }                                                                                                              \
    void ZV##Prefix##EvalOffsetOf##Chunk##s(bool p_is_last, ZVStringRef p_needle, ZVStringRef p_string,            \
                                            uint32_t &r_offset)                                                    \
    {                                                                                                              \
        r_offset = OffsetInRange(KIND, p_is_last, p_needle, p_string, 0, -1);                                      \
    }                                                                                                              \
    void ZV##Prefix##EvalOffsetOf##Chunk##sAfter(bool p_is_last, ZVStringRef p_needle, int32_t p_after,            \
                                                 ZVStringRef p_string, uint32_t &r_offset)                         \
    {                                                                                                              \
        OffsetAfter(KIND, p_is_last, p_needle, p_after, p_string, r_offset);                                       \
    }                                                                                                              \
    void ZV##Prefix##EvalOffsetOf##Chunk##sBefore(bool p_is_first, ZVStringRef p_needle, int32_t p_before,         \
                                                  ZVStringRef p_string, uint32_t &r_offset)                        \
    {                                                                                                              \
        OffsetBefore(KIND, p_is_first, p_needle, p_before, p_string, r_offset);                                    \
    }                                                                                                              \
    void ZV##Prefix##EvalContains(ZVStringRef p_string, ZVStringRef p_needle, bool &r_result)                      \
    {                                                                                                              \
        r_result = ZVStringGetLength(p_needle) == 0 || ZVStringContains(p_string, p_needle, kZVStringOptionExact); \
    }                                                                                                              \
    void ZV##Prefix##EvalBeginsWith(ZVStringRef p_string, ZVStringRef p_needle, bool &r_result)                    \
    {                                                                                                              \
        r_result = ZVStringBeginsWith(p_string, p_needle, kZVStringOptionExact, nullptr);                          \
    }                                                                                                              \
    void ZV##Prefix##EvalEndsWith(ZVStringRef p_string, ZVStringRef p_needle, bool &r_result)                      \
    {                                                                                                              \
        r_result = ZVStringEndsWith(p_string, p_needle, kZVStringOptionExact, nullptr);                            \
    }                                                                                                              \
    bool ZV##Prefix##RepeatForEach##Chunk(uint32_t &x_position, ZVStringRef &r_chunk, ZVStringRef p_string)        \
    {                                                                                                              \
        return Step(KIND, x_position, r_chunk, p_string);                                                          \
    }

// The generated names appear nowhere in full, so a text search for them fails.
// ZVCharFetchLastCharOf, for example, comes from this line and calls Fetch with kChars, -1 and -1,
// while the next line makes ZVCodeunitFetchLastCodeunitOf with kUnits.
QV_TEXT_CHUNK_FAMILY(Char, Char, kChars)
QV_TEXT_CHUNK_FAMILY(Codeunit, Codeunit, kUnits)
#undef QV_TEXT_CHUNK_FAMILY

void ZVCharEvalIsAmongTheCharsOf(ZVStringRef p_needle, ZVStringRef p_string, bool &r_result)
{
    // The needle is measured in grapheme clusters, so a letter with a combining accent passes
    // although it has two code units. An empty needle or one of several chars raises the error,
    // and r_result is not set.
    if (Count(kChars, p_needle) != 1)
    {
        ZVErrorThrowGeneric(ZVSTR("needle must be a single char"));
        return;
    }
    r_result = ZVStringContains(p_string, p_needle, kZVStringOptionExact);
}

void ZVCharEvalNewlineCharacter(ZVStringRef &r_result)
{
    // The shared literal is retained because Deliver takes over a reference.
    Deliver(ZVValueRetain(ZVSTR("\n")), r_result);
}

void ZVStringExecReverseCharsOf(ZVStringRef &x_target)
{
    ZVStringRef t_reversed = nullptr;
    ZVStringRef t_result = nullptr;
    // The reversed text is built apart from the target, which is replaced only when both steps
    // have succeeded.
    if (ZVStringCopyReversed(x_target, t_reversed) && ZVStringCopyAndRelease(t_reversed, t_result))
        Deliver(t_result, x_target);
}

// Edits a copy, as Store does, so p_pattern or p_replacement may be the same string object as the
// target without changing during the search. The target is replaced only after the whole edit has
// succeeded.
void ZVStringExecReplace(ZVStringRef p_pattern, ZVStringRef p_replacement, ZVStringRef &x_target)
{
    ZVStringRef t_copy = nullptr;
    if (!ZVStringMutableCopy(x_target, t_copy))
        return;
    ZVStringRef t_result = nullptr;
    if (ZVStringFindAndReplace(t_copy, p_pattern, p_replacement, kZVStringOptionExact) &&
        ZVStringCopyAndRelease(t_copy, t_result))
        return Deliver(t_result, x_target);
    // Reached only on failure, when the changeable copy is still owned here.
    ZVValueRelease(t_copy);
}

void ZVStringEvalIsNotEqualTo(ZVStringRef p_left, ZVStringRef p_right, bool &r_result)
{
    r_result = !ZVStringIsEqualTo(p_left, p_right, kZVStringOptionExact);
}

void ZVStringEvalIsGreaterThan(ZVStringRef p_left, ZVStringRef p_right, bool &r_result)
{
    // Uses the same exact comparison as ZVStringEvalIsLessThan, with the sign reversed, so strings
    // that compare as 0 are neither less nor greater.
    r_result = ZVStringCompareTo(p_left, p_right, kZVStringOptionExact) > 0;
}
