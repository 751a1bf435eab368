/*
 * Finds, counts, copies and replaces chunks of a text (lines, items, words, tokens, bytes and so
 * on) for running scripts. The mark functions work on a ZVMarkedText, an owned value with start
 * and finish offsets: they resolve script numbers or ordinals to a zero-based first and count
 * within the current mark, then turn those into offsets that become the new mark. The eval forms
 * copy the marked range out, and the set forms pad a text that is too short and then edit a copy
 * of it. Line and item searches share one static walk memory. Marking returns nothing, so callers
 * must ask the context for an error before using the mark.
 */
#include "engine/script/marked_text.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/objects/engine_utilities.h"
#include "engine/script/chunk.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/script_point.h"
#include "foundation/data.h"
#include "foundation/locale.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_units.h"
#include "foundation/unicode.h"

// ---- Marked text.

uint32_t ZVMarkedTextLengthOfValue(ZVValueRef p_value)
{
    // The unit follows the value: code units for a string, bytes for data. Null and values of
    // other types count as 0, so Reset gives them an empty mark.
    if (p_value == nullptr)
        return 0;
    switch (ZVValueGetTypeCode(p_value))
    {
    case kZVValueTypeCodeString:
        return ZVStringGetLength(static_cast<ZVStringRef>(p_value));
    case kZVValueTypeCodeData:
        return ZVDataGetLength(static_cast<ZVDataRef>(p_value));
    default:
        return 0;
    }
}

// Takes over the caller's reference to p_text without retaining it, so a caller that goes on using
// its own reference passes ZVValueRetain(...) as StartMark does. The mark then covers the whole
// value and the count of inserted units starts again.
void ZVMarkedText::Reset(ZVValueRef p_text)
{
    // The old value goes before the new one is stored, so p_text must come with a reference of its
    // own even when it is the value already held.
    ZVValueRelease(text);
    text = p_text;
    start = 0;
    finish = ZVMarkedTextLengthOfValue(p_text);
    inserted = 0;
}

// Also takes over the reference, but leaves start, finish and inserted alone. A caller that
// changes the length of the text must move the offsets itself, as ZVExecPadMarkedText does.
void ZVMarkedText::ReplaceText(ZVValueRef p_text)
{
    ZVValueRelease(text);
    text = p_text;
}

static bool IsStringValue(ZVValueRef p_value)
{
    // The null test comes first so that the type code is asked only of a real value.
    return p_value != nullptr && ZVValueGetTypeCode(p_value) == kZVValueTypeCodeString;
}

static bool IsDataValue(ZVValueRef p_value)
{
    return p_value != nullptr && ZVValueGetTypeCode(p_value) == kZVValueTypeCodeData;
}

static uint32_t SaturatingAdd(uint32_t p_left, uint32_t p_right)
{
    // Unsigned addition wraps, and a wrapped sum is smaller than either operand: 0xFFFFFFF0 + 0x20
    // gives 0x10, which is answered as UINT32_MAX. Range ends computed this way can then be
    // clamped to the text length instead of landing before the start.
    uint32_t t_sum = p_left + p_right;
    return t_sum < p_left ? UINT32_MAX : t_sum;
}

static bool IsSpaceAt(ZVStringRef p_text, uint32_t p_index)
{
    // Looks at a single code unit. The index must lie within the text, so the loops that call this
    // test their bound first.
    return ZVUnicodeIsWhitespace(ZVStringGetCharAtIndex(p_text, p_index));
}

// Makes sure the marked text is a string, for the types that count code units.
static bool EnsureStringText(ZVExecContext &x_context, ZVMarkedText &x_mark)
{
    if (IsStringValue(x_mark.text))
        return true;
    ZVStringRef t_string = nullptr;
    // Null stands for the empty string. It is retained because ReplaceText below takes over a
    // reference.
    if (x_mark.text == nullptr)
        t_string = ZVValueRetain(kZVEmptyString);
    else if (!x_context.ConvertToString(x_mark.text, t_string))
        return false;
    // The offsets are carried over to the converted text unchanged.
    x_mark.ReplaceText(t_string);
    return true;
}

// ---- The delimited walk and its memory.
//
// A script that reads item 1, item 2, ... item n of one text would search the text from its start for every
// item, which makes walking a list quadratic. The walk remembers where it got to in the last text it
// skipped through: how many delimiters it passed from the range start and where that left it, and, past the
// chunk found there, the delimiter that ended it (where the next index starts). Only immutable strings are
// remembered (their text never changes); the reference held keeps the pointer from being reused by another
// string.

namespace
{
// One point of a walk: the delimiters passed from the range start, the offset behind the last one, and
// its length.
struct WalkPoint
{
    // In "a,bb,c" with a comma as delimiter, the point behind the second comma is skipped 2,
    // position 5, last_length 1.
    uint32_t skipped = 0;
    uint32_t position = 0;
    uint32_t last_length = 0;
};

// A delimiter searched for in one text. A one-character delimiter in native text that no case folding can
// change (a character below "A", or a search with case) is the byte itself, as the general search would
// compare it: it is found with memchr. Only unchanging strings: reading a changeable one's characters could
// first undo its sharing.
struct DelimiterSearch
{
    // Only borrows the text and the delimiter: no reference is taken here, so both must outlive
    // the search. Remember takes the references when a search is kept.
    void Prepare(ZVStringRef p_text, ZVStringRef p_delimiter, ZVStringOptions p_options)
    {
        text = p_text;
        delimiter = p_delimiter;
        options = p_options;
        // A null chars sends Find to the general search. It stays null unless all the tests below
        // pass.
        chars = nullptr;
        length = 0;
        byte = -1;
        if (ZVStringGetLength(p_delimiter) != 1 || ZVStringIsMutable(p_text) || ZVStringIsMutable(p_delimiter) ||
            !ZVStringIsNative(p_delimiter) || !ZVStringIsNative(p_text))
            return;
        uint32_t t_delimiter_length;
        const char_t *t_delimiter = ZVStringGetNativeCharPtrAndLength(p_delimiter, t_delimiter_length);
        unsigned char t_byte = static_cast<unsigned char>(t_delimiter[0]);
        // A comma (0x2C) takes the byte search under any options, while a caseless search for "x"
        // (0x78) has to match "X" as well and stays with the general search.
        if (t_byte >= 0x41 && (p_options & kZVStringOptionCaseless) != 0)
            return;
        chars = ZVStringGetNativeCharPtrAndLength(p_text, length);
        byte = t_byte;
    }

    // ZVStringFind of the delimiter in [p_at, p_end) of the text (p_end within the text).
    bool Find(uint32_t p_at, uint32_t p_end, ZVRange &r_found) const
    {
        // Both ways of searching give an offset counted from the start of the text, not from p_at,
        // and callers use it as such.
        if (chars == nullptr)
            return ZVStringFind(text, ZVRangeMake(p_at, p_end - p_at), delimiter, options, r_found);
        if (p_end > length)
            p_end = length;
        // Besides answering an empty range, this keeps p_end - p_at from wrapping to a huge length
        // in the memchr call.
        if (p_at >= p_end)
            return false;
        const void *t_found = std::memchr(chars + p_at, byte, p_end - p_at);
        if (t_found == nullptr)
            return false;
        r_found = ZVRangeMake(uint32_t(static_cast<const char_t *>(t_found) - chars), 1);
        return true;
    }

    ZVStringRef text = nullptr;
    ZVStringRef delimiter = nullptr;
    ZVStringOptions options = kZVStringOptionExact;
    const char_t *chars = nullptr;
    uint32_t length = 0;
    int byte = -1;
};

struct DelimitedMemory
{
    // Holds a reference to the text and the delimiter.
    DelimiterSearch search;
    // Skips are counted from the range start, so the points below mean something only for a walk
    // over this same range.
    uint32_t range_start = 0;
    uint32_t range_end = 0;
    // Where the last chunk found began, and behind the delimiter that ended it.
    WalkPoint start;
    WalkPoint ahead;
};
} // namespace

// There is a single entry, so remembering a walk over another text or range overwrites the
// previous one.
static DelimitedMemory s_memory;

// Gives up the references that keep the last text and delimiter alive. The fresh memory holds a
// null text, so it matches no search in a real string and the next walk begins at its range start.
void ZVExecChunkCacheReset()
{
    ZVValueRelease(s_memory.search.text);
    ZVValueRelease(s_memory.search.delimiter);
    s_memory = DelimitedMemory();
}

// The text is compared by pointer, which is enough because the memory holds a reference to an
// unchanging string. Options and both range ends must agree too: other options could match other
// places, and a shorter range could end before the remembered point.
static bool MemoryMatches(const DelimiterSearch &p_search, uint32_t p_start, uint32_t p_end)
{
    const DelimiterSearch &t_held = s_memory.search;
    if (t_held.text != p_search.text || t_held.options != p_search.options || s_memory.range_start != p_start ||
        s_memory.range_end != p_end)
        return false;
    // Another delimiter string with exactly the same contents splits the text at the same places,
    // so the points still hold for it.
    return t_held.delimiter == p_search.delimiter ||
           ZVStringIsEqualTo(t_held.delimiter, p_search.delimiter, kZVStringOptionExact);
}

// The search for the delimiter in the text: the remembered one when it is for the same unchanging text and
// the same delimiter string (what it found out about them still holds).
static void PrepareSearch(DelimiterSearch &r_search, ZVStringRef p_text, ZVStringRef p_delimiter,
                          ZVStringOptions p_options)
{
    const DelimiterSearch &t_held = s_memory.search;
    // The range is not compared, because what Prepare finds out depends only on the text, the
    // delimiter and the options.
    if (t_held.text == p_text && t_held.delimiter == p_delimiter && t_held.options == p_options)
        r_search = t_held;
    else
        r_search.Prepare(p_text, p_delimiter, p_options);
}

// Remembers where a chunk of the walk began (p_start_point) and, when its ending delimiter was found, the
// point behind it (p_ahead, else null).
static void Remember(const DelimiterSearch &p_search, uint32_t p_start, uint32_t p_end, const WalkPoint &p_start_point,
                     const WalkPoint *p_ahead)
{
    // A point at the range start with nothing found behind it would save no searching, so it does
    // not displace what is already remembered.
    if (ZVStringIsMutable(p_search.text) || (p_start_point.skipped == 0 && p_ahead == nullptr))
        return;
    DelimiterSearch &t_held = s_memory.search;
    // A reference changes hands only when the pointer does. For the same text the one already held
    // carries over, which keeps the plain struct assignment below balanced.
    if (t_held.text != p_search.text)
    {
        ZVValueRelease(t_held.text);
        ZVValueRetain(p_search.text);
    }
    if (t_held.delimiter != p_search.delimiter)
    {
        ZVValueRelease(t_held.delimiter);
        ZVValueRetain(p_search.delimiter);
    }
    t_held = p_search;
    s_memory.range_start = p_start;
    s_memory.range_end = p_end;
    s_memory.start = p_start_point;
    // Without an ending delimiter both points are the same, so a later walk can still resume from
    // where the chunk began.
    s_memory.ahead = p_ahead != nullptr ? *p_ahead : p_start_point;
}

// Passes p_skip delimiters from p_start within [p_start, p_end). x_position ends behind the last one passed;
// when the text runs out it is p_end and the answer is the number of skips still owed. r_last_length is the
// length of the last occurrence passed (0 when none). With p_remember the point reached is remembered.
static uint32_t SkipDelimiters(const DelimiterSearch &p_search, uint32_t p_start, uint32_t p_end, uint32_t p_skip,
                               uint32_t &r_position, uint32_t &r_last_length, bool p_remember = true)
{
    WalkPoint t_point;
    t_point.position = p_start;
    // Nothing to skip needs neither the memory nor a search. The length 0 tells the caller that no
    // delimiter precedes the position.
    if (p_skip == 0)
    {
        r_position = p_start;
        r_last_length = 0;
        return 0;
    }
    if (MemoryMatches(p_search, p_start, p_end))
    {
        // The point further on is tried first because it leaves less to search. After item 2 of
        // "a,bb,c" has been read for evaluation, start has skipped 1 and ahead 2: item 3 resumes
        // from ahead, and reading item 2 again resumes from start. When both lie beyond the wanted
        // skip, the walk begins at the range start.
        if (s_memory.ahead.skipped <= p_skip)
            t_point = s_memory.ahead;
        else if (s_memory.start.skipped <= p_skip)
            t_point = s_memory.start;
    }
    while (t_point.skipped < p_skip)
    {
        ZVRange t_found;
        // Skipping 3 commas in "a,b" passes one, finds no other from position 2 and answers 2 with
        // the position at the end, 3. In "a," a skip of 1 is complete although it ends at the end
        // of the text: nothing is owed and the second item is empty.
        if (t_point.position >= p_end || !p_search.Find(t_point.position, p_end, t_found))
        {
            r_position = p_end;
            r_last_length = t_point.last_length;
            return p_skip - t_point.skipped;
        }
        t_point.position = t_found.offset + t_found.length;
        t_point.last_length = t_found.length;
        t_point.skipped++;
    }
    // Reached only when every skip was made, so a walk that ran out of text leaves the memory as
    // it was.
    if (p_remember)
        Remember(p_search, p_start, p_end, t_point, nullptr);
    r_position = t_point.position;
    r_last_length = t_point.last_length;
    return 0;
}

static ZVStringRef DelimiterOf(ZVExecContext &x_context, ZVChunkType p_type)
{
    // Every type other than item gets the line delimiter, so this is meaningful only for lines and
    // items.
    return p_type == kZVChunkTypeItem ? x_context.GetItemDelimiter() : x_context.GetLineDelimiter();
}

// ---- Token iterator.

ZVTokenChunkIterator::ZVTokenChunkIterator(ZVStringRef p_string)
    : ZVTextChunkIterator(p_string, kZVTextChunkTypeToken), m_point(nullptr), m_base(nullptr), m_origin(0)
{
    // A failed allocation leaves m_point null, and Next then answers false at once. The position
    // taken before any token is read is the base from which token pointers become offsets.
    m_point = new (std::nothrow) ZVScriptPoint(p_string);
    if (m_point != nullptr)
        m_base = m_point->GetPosition();
}

ZVTokenChunkIterator::ZVTokenChunkIterator(ZVStringRef p_string, ZVRange p_range)
    : ZVTextChunkIterator(p_string, p_range, kZVTextChunkTypeToken), m_point(nullptr), m_base(nullptr),
      m_origin(p_range.offset)
{
    // Tokens are read from a copy of just the range, so no token can run past the range's end.
    // Offsets then count from the copy, and m_origin leads back to the full string.
    ZVStringRef t_copy = nullptr;
    if (!ZVStringCopySubstring(p_string, p_range, t_copy))
        return;
    m_point = new (std::nothrow) ZVScriptPoint(t_copy);
    ZVValueRelease(t_copy);
    if (m_point != nullptr)
        m_base = m_point->GetPosition();
}

ZVTokenChunkIterator::~ZVTokenChunkIterator()
{
    delete m_point;
}

bool ZVTokenChunkIterator::Next()
{
    // Once the end has been met the script point is not read again, so calling Next after the last
    // token keeps answering false.
    if (m_point == nullptr || m_exhausted)
        return false;
    ZVTokenType t_type;
    ZVParseStatus t_status;
    {
        // Suppression lasts for this one read only. Text that does not parse ends the iteration
        // below without leaving a parse error for the script.
        ZVErrorSuppression t_quiet;
        t_status = m_point->NextSkippingLineEnds(t_type);
    }
    if (t_status == kZVParseStatusError || t_status == kZVParseStatusEndOfScript)
    {
        m_exhausted = true;
        return false;
    }
    // With a range that starts at 10, a token 3 units into the copy is reported at 13, an offset
    // in the full string.
    m_offset = m_origin + uint32_t(m_point->GetTokenText() - m_base);
    m_length = m_point->GetTokenLength();
    return true;
}

// ---- Iterators.

ZVTextChunkIterator *ZVExecCreateChunkIterator(ZVExecContext &x_context, ZVStringRef p_string, ZVChunkType p_type)
{
    // Tokens are read by the script parser rather than split at delimiters, so they have an
    // iterator of their own. In both cases the caller owns the result and deletes it.
    if (p_type == kZVChunkTypeToken)
        return new ZVTokenChunkIterator(p_string);
    return ZVChunkCreateTextIterator(p_string, nullptr, ZVChunkTypeToTextChunk(p_type),
                                     x_context.GetLineDelimiter(), x_context.GetItemDelimiter(),
                                     x_context.GetStringComparisonOptions());
}

ZVTextChunkIterator *ZVExecCreateChunkIteratorInRange(ZVExecContext &x_context, ZVStringRef p_string,
                                                      uint32_t p_start, uint32_t p_length, ZVChunkType p_type)
{
    ZVRange t_range = ZVRangeMake(p_start, p_length);
    if (p_type == kZVChunkTypeToken)
        return new ZVTokenChunkIterator(p_string, t_range);
    return ZVChunkCreateTextIterator(p_string, &t_range, ZVChunkTypeToTextChunk(p_type),
                                     x_context.GetLineDelimiter(), x_context.GetItemDelimiter(),
                                     x_context.GetStringComparisonOptions());
}

bool ZVExecChunkIteratorNext(ZVExecContext &x_context, ZVTextChunkIterator *x_iterator)
{
    // Options and delimiters are taken from the context again at each step, so a change to them
    // between two steps applies to the next chunk.
    x_iterator->SetOptions(x_context.GetStringComparisonOptions());
    ZVTextChunkType t_type = x_iterator->GetType();
    if (t_type == kZVTextChunkTypeLine || t_type == kZVTextChunkTypeItem)
    {
        // The cast relies on line and item iterators being the delimited kind, so the type test
        // above must stay in step with what creates them.
        ZVDelimitedChunkIterator *t_delimited = static_cast<ZVDelimitedChunkIterator *>(x_iterator);
        ZVStringRef t_wanted =
            t_type == kZVTextChunkTypeLine ? x_context.GetLineDelimiter() : x_context.GetItemDelimiter();
        ZVStringRef t_current = t_delimited->GetDelimiter();
        // Comparing pointers first spares the string comparison in the usual case, and a different
        // string with equal contents does not count as a change.
        if (t_wanted != t_current && !ZVStringIsEqualTo(t_wanted, t_current, kZVStringOptionExact))
            t_delimited->SetDelimiter(t_wanted);
    }
    return x_iterator->Next();
}

// ---- Counting.

bool ZVExecCountChunksInRange(ZVExecContext &x_context, ZVChunkType p_type, ZVStringRef p_string,
                              uint32_t p_start, uint32_t p_length, uint32_t &r_count)
{
    // Set before the first return, so an empty range or a start beyond the text counts as 0 and
    // still succeeds.
    r_count = 0;
    uint32_t t_length = ZVStringGetLength(p_string);
    if (p_length == 0 || p_start > t_length)
        return true;
    ZVTextChunkType t_kind = ZVChunkTypeToTextChunk(p_type);
    // Bytes of a string have no iterator: they are counted as the code units they are read as.
    if (p_type == kZVChunkTypeByte || ZVChunkTypeForString(p_string, t_kind) == kZVTextChunkTypeCodeunit)
    {
        // p_start is at most t_length here, so the subtraction cannot wrap, and comparing with
        // what is left avoids adding p_start to p_length. In a text of 10 units, a start of 7 with
        // length UINT32_MAX counts 3.
        uint32_t t_left = t_length - p_start;
        r_count = p_length < t_left ? p_length : t_left;
        return true;
    }
    ZVTextChunkIterator *t_iterator = ZVExecCreateChunkIteratorInRange(x_context, p_string, p_start, p_length, p_type);
    if (t_iterator == nullptr)
    {
        // The failure is recorded in the context as well as answered, because
        // ZVExecChunkCountCallback drops the answer and reports 0.
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    r_count = t_iterator->CountChunks();
    delete t_iterator;
    return true;
}

bool ZVExecCountChunks(ZVExecContext &x_context, ZVChunkType p_type, ZVStringRef p_string, uint32_t &r_count)
{
    return ZVExecCountChunksInRange(x_context, p_type, p_string, 0, ZVStringGetLength(p_string), r_count);
}

int32_t ZVExecChunkCountCallback(void *p_context, const ZVRange *p_range)
{
    // p_context must be a ZVExecChunkCountContext, as set up in ZVExecResolveChunkRange. A null
    // range asks for a count over the whole string.
    ZVExecChunkCountContext *t_context = static_cast<ZVExecChunkCountContext *>(p_context);
    uint32_t t_count = 0;
    if (p_range != nullptr)
        ZVExecCountChunksInRange(*t_context->context, t_context->type, t_context->string, p_range->offset,
                                 p_range->length, t_count);
    else
        ZVExecCountChunks(*t_context->context, t_context->type, t_context->string, t_count);
    // The callback answers a signed number, so a larger count is held at INT32_MAX instead of
    // turning negative.
    return t_count > INT32_MAX ? INT32_MAX : int32_t(t_count);
}

// ---- Resolving numbers.

void ZVExecResolveChunkRange(ZVExecContext &x_context, ZVChunkType p_type, int32_t p_first, int32_t p_last,
                             ZVValueRef p_value, const ZVRange *p_range, uint32_t &r_first, uint32_t &r_count)
{
    // Turns the script's signed first and last into a zero-based first and a count, both relative
    // to p_range when there is one. Data is resolved in bytes whatever p_type says, code units by
    // their own resolver, and the other types with the counting callback.
    r_first = 0;
    r_count = 0;
    if (IsDataValue(p_value))
    {
        ZVChunkResolveByteRange(static_cast<ZVDataRef>(p_value), p_range, false, false, false, p_first, p_last,
                                r_first, r_count);
        return;
    }
    // A value that is neither data nor a string resolves as if it were empty, so callers convert
    // it beforehand.
    ZVStringRef t_string = IsStringValue(p_value) ? static_cast<ZVStringRef>(p_value) : kZVEmptyString;
    if (p_type == kZVChunkTypeCodeunit)
    {
        ZVChunkResolveCodeunitRange(t_string, p_range, false, false, false, p_first, p_last, r_first, r_count);
        return;
    }
    // Lives on the stack, so it serves the callback only for the length of the call below.
    ZVExecChunkCountContext t_context = {t_string, p_type, &x_context};
    ZVChunkResolveRange(false, false, false, p_first, p_last, ZVExecChunkCountCallback, &t_context, p_range,
                        r_first, r_count);
}

void ZVExecResolveChunkIndex(ZVExecContext &x_context, ZVChunkType p_type, int32_t p_index, ZVValueRef p_value,
                             const ZVRange *p_range, uint32_t &r_first, uint32_t &r_count)
{
    ZVExecResolveChunkRange(x_context, p_type, p_index, p_index, p_value, p_range, r_first, r_count);
}

bool ZVExecGetChunkExtentsByOrdinal(ZVExecContext &x_context, ZVChunkType p_type, uint32_t p_ordinal,
                                    ZVValueRef p_value, const ZVRange *p_range, uint32_t &r_first,
                                    uint32_t &r_count)
{
    r_first = 0;
    r_count = 0;
    // The numbered ordinals need no count: their distance from kZVChunkTypeFirst is the index. The
    // chunk need not exist; finding the range later shows how many delimiters are missing.
    if (p_ordinal >= kZVChunkTypeFirst && p_ordinal <= kZVChunkTypeTenth)
    {
        r_first = p_ordinal - kZVChunkTypeFirst;
        r_count = 1;
        return true;
    }
    if (p_ordinal != kZVChunkTypeLast && p_ordinal != kZVChunkTypeMiddle && p_ordinal != kZVChunkTypeAny)
    {
        fprintf(stderr, "ZVChunk: ERROR bad extents\n");
        x_context.Throw(kZVExecErrorBadChunkOrdinal);
        return false;
    }

    uint32_t t_count = 0;
    if (IsDataValue(p_value))
    {
        // A negative byte count is taken as no bytes, which ends below in an empty extent.
        int32_t t_bytes = ZVChunkCountBytes(p_value, p_range);
        t_count = t_bytes < 0 ? 0 : uint32_t(t_bytes);
    }
    else
    {
        ZVStringRef t_string = IsStringValue(p_value) ? static_cast<ZVStringRef>(p_value) : kZVEmptyString;
        if (p_range != nullptr)
            ZVExecCountChunksInRange(x_context, p_type, t_string, p_range->offset, p_range->length, t_count);
        else
            ZVExecCountChunks(x_context, p_type, t_string, t_count);
    }
    // With nothing to choose from, the answer is still true and the extent stays at first 0, count
    // 0.
    if (t_count == 0)
        return true;
    r_count = 1;
    // Of 4 chunks, last gives index 3 and middle gives 4 / 2 = 2, the third one. Of 5, middle also
    // gives 2, the exact centre.
    if (p_ordinal == kZVChunkTypeLast)
        r_first = t_count - 1;
    else if (p_ordinal == kZVChunkTypeMiddle)
        r_first = t_count / 2;
    else
        r_first = uint32_t(ZVU_random_below(t_count > INT32_MAX ? INT32_MAX : int32_t(t_count)));
    return true;
}

// ---- Finding a chunk range.

// Lines and items: the context's delimiter, searched under its options. Paragraphs: skips count line feeds
// only (a paragraph separator does not end a skipped paragraph), while a paragraph ends at the earlier of
// the next line feed and the next paragraph separator.
static void FindDelimitedRange(ZVExecContext &x_context, ZVStringRef p_text, uint32_t s, uint32_t E,
                               ZVChunkType p_type, uint32_t p_first, uint32_t p_count, uint32_t &r_start,
                               uint32_t &r_end, uint32_t &r_missing, uint32_t &r_last_length,
                               uint32_t &r_ending_length)
{
    ZVStringOptions t_options = x_context.GetStringComparisonOptions();
    uint32_t t_position = s;
    // Stays 0 unless a delimiter is found right behind the last wanted chunk, which tells the
    // caller whether there is one to include.
    r_ending_length = 0;
    if (p_type == kZVChunkTypeParagraph)
    {
        r_last_length = 0;
        for (uint32_t i = 0; i < p_first; i++)
        {
            uint32_t t_at;
            if (t_position >= E || !ZVStringFirstIndexOfCharInRange(p_text, '\n', ZVRangeMake(t_position, E - t_position),
                                                                    kZVStringOptionExact, t_at))
            {
                t_position = E;
                // Counts the line feeds still owed. r_missing is written only here on this branch,
                // so the caller must have zeroed it.
                r_missing = p_first - i;
                break;
            }
            t_position = t_at + 1;
            r_last_length = 1;
        }
        r_start = t_position;
        r_end = E;
        for (uint32_t i = 0; i < p_count; i++)
        {
            // A paragraph that would start at the end of the range is empty, for example after a
            // final line feed.
            if (t_position >= E)
            {
                r_end = E;
                break;
            }
            ZVRange t_rest = ZVRangeMake(t_position, E - t_position);
            uint32_t t_lf, t_ps;
            bool t_has_lf = ZVStringFirstIndexOfCharInRange(p_text, '\n', t_rest, kZVStringOptionExact, t_lf);
            bool t_has_ps = ZVStringFirstIndexOfCharInRange(p_text, 0x2029, t_rest, kZVStringOptionExact, t_ps);
            if (!t_has_lf && !t_has_ps)
            {
                r_end = E;
                break;
            }
            // Takes whichever break comes first, or the one that exists. That at least one does
            // was settled just above.
            uint32_t t_at = !t_has_lf ? t_ps : !t_has_ps ? t_lf : (t_lf < t_ps ? t_lf : t_ps);
            r_last_length = 1;
            // Only the break behind the last wanted paragraph ends the range. Earlier ones lie
            // inside it and are stepped over.
            if (i + 1 == p_count)
            {
                r_end = t_at;
                r_ending_length = 1;
                break;
            }
            t_position = t_at + 1;
        }
        return;
    }

    DelimiterSearch t_search;
    PrepareSearch(t_search, p_text, DelimiterOf(x_context, p_type), t_options);
    // Resumes from the walk memory when it can and remembers the point reached. A result above 0
    // means the text has too few delimiters, with the position then at E.
    r_missing = SkipDelimiters(t_search, s, E, p_first, t_position, r_last_length);
    r_start = t_position;
    r_end = E;
    for (uint32_t i = 0; i < p_count; i++)
    {
        ZVRange t_found;
        // When no further delimiter exists the chunk runs to E and r_ending_length stays 0.
        if (t_position >= E || !t_search.Find(t_position, E, t_found))
        {
            r_end = E;
            break;
        }
        r_last_length = t_found.length;
        if (i + 1 == p_count)
        {
            r_end = t_found.offset;
            r_ending_length = t_found.length;
            break;
        }
        t_position = t_found.offset + t_found.length;
    }
}

static void FindWordRange(ZVExecContext &x_context, ZVStringRef p_text, uint32_t s, uint32_t E, uint32_t p_first,
                          uint32_t p_count, bool p_include, bool p_inner, uint32_t &r_start, uint32_t &r_end)
{
    ZVStringRef t_line_delimiter = x_context.GetLineDelimiter();
    ZVStringOptions t_options = x_context.GetStringComparisonOptions();
    uint32_t t_position = s;
    // Leading space belongs to no word. Passing it first lets each ZVChunkSkipWord call below
    // begin on a word.
    while (t_position < E && IsSpaceAt(p_text, t_position))
        t_position++;
    for (uint32_t i = 0; i < p_first && t_position < E; i++)
        ZVChunkSkipWord(p_text, t_line_delimiter, t_options, true, t_position);
    // If the words ran out during skipping, start and end both stay at E, which makes an empty
    // range. Nothing is reported missing for words.
    uint32_t t_start = t_position < E ? t_position : E;
    // Space behind a word is skipped for all but the last wanted word, so the position stops right
    // behind that word and not at the next one.
    for (uint32_t i = 0; i < p_count && t_position < E; i++)
        ZVChunkSkipWord(p_text, t_line_delimiter, t_options, i + 1 != p_count, t_position);
    uint32_t t_end = t_position < E ? t_position : E;

    // In "a b c", deleting word 2 widens 2..3 to 2..4 and leaves "a c". Deleting word 3 finds no
    // space behind it, so 4..5 becomes 3..5 and leaves "a b".
    if (p_include && !p_inner)
    {
        // Deleting a word takes the space after it, or, for the last word, the space before it.
        while (t_end < E && IsSpaceAt(p_text, t_end))
            t_end++;
        if (t_end == E)
            while (t_start > s && IsSpaceAt(p_text, t_start - 1))
                t_start--;
    }
    else
        while (t_end > t_start && IsSpaceAt(p_text, t_end - 1))
            t_end--;
    r_start = t_start;
    r_end = t_end;
}

// The text of [s, E) as a string of its own (the text itself when that is all of it).
static bool CopyRangeText(ZVStringRef p_text, uint32_t s, uint32_t E, ZVStringRef &r_text)
{
    // Using the whole text costs a reference rather than a copy. Either way the caller owns the
    // result and must release it.
    if (s == 0 && E == ZVStringGetLength(p_text))
    {
        r_text = ZVValueRetain(p_text);
        return true;
    }
    return ZVStringCopySubstring(p_text, ZVRangeMake(s, E - s), r_text);
}

static void FindTokenRange(ZVStringRef p_text, uint32_t s, uint32_t E, uint32_t p_first, uint32_t p_count,
                           uint32_t &r_start, uint32_t &r_end)
{
    // If the copy cannot be made, the answer is an empty range at the end.
    r_start = r_end = E;
    ZVStringRef t_part = nullptr;
    if (!CopyRangeText(p_text, s, E, t_part))
        return;
    // Stays in force to the end of the function, covering all the reads made through the lambda.
    ZVErrorSuppression t_quiet;
    ZVScriptPoint t_point(t_part);
    const unichar_t *t_base = t_point.GetPosition();
    uint32_t t_part_length = E - s;
    // The current token; a read that fails leaves it at the end of the text, empty.
    uint32_t t_offset = t_part_length, t_length = 0;
    auto t_read = [&]() -> bool {
        ZVTokenType t_type;
        ZVParseStatus t_status = t_point.NextSkippingLineEnds(t_type);
        // A parse error counts as the end of the text: the current token becomes empty at the end,
        // so both the start and the end computed from it land on E.
        if (t_status == kZVParseStatusError || t_status == kZVParseStatusEndOfScript)
        {
            t_offset = t_part_length;
            t_length = 0;
            return false;
        }
        t_offset = uint32_t(t_point.GetTokenText() - t_base);
        t_length = t_point.GetTokenLength();
        return true;
    };
    // One token must be read before there is a current one, so reaching index p_first takes
    // p_first + 1 reads.
    bool t_ok = t_read();
    for (uint32_t i = 0; t_ok && i < p_first; i++)
        t_ok = t_read();
    r_start = s + t_offset;
    // Counts from 1 because the first wanted token is already current. If the tokens run out here,
    // the range extends to E.
    for (uint32_t i = 1; t_ok && i < p_count; i++)
        t_ok = t_read();
    r_end = s + t_offset + t_length;
    // Keeps the result a valid, possibly empty range whatever lengths the parser reports.
    if (r_end < r_start)
        r_end = r_start;
    ZVValueRelease(t_part);
}

void ZVExecFindChunkRange(ZVExecContext &x_context, ZVStringRef p_text, uint32_t p_range_start,
                          uint32_t p_range_length, ZVChunkType p_type, uint32_t p_first, uint32_t p_count,
                          uint32_t &r_start, uint32_t &r_end, bool p_include_delimiter, bool p_inner_chunk_follows,
                          bool p_map_units, uint32_t &r_missing)
{
    r_missing = 0;
    // A count of 0 gives the empty range at 0 for most types. Characters and words go on, so that
    // theirs is empty at the place p_first leads to.
    if (p_count == 0 && p_type != kZVChunkTypeCharacter && p_type != kZVChunkTypeWord)
    {
        r_start = r_end = 0;
        return;
    }
    uint32_t s = p_range_start;
    uint32_t t_length = ZVStringGetLength(p_text);
    // A length meant as "to the end" may overflow when added to the start. The saturated sum is
    // then cut down to the text length.
    uint32_t E = SaturatingAdd(s, p_range_length);
    if (E > t_length)
        E = t_length;
    // An empty text has none of the delimiters asked for, so all p_first are missing. For item 3
    // of an empty text that is 2, and padding makes ",," with the mark at 2.
    if (E == 0)
    {
        r_start = r_end = 0;
        r_missing = p_first;
        return;
    }
    // A start beyond the text becomes an empty range at its end, and E - s cannot wrap in the
    // searches below.
    if (s > E)
        s = E;

    switch (p_type)
    {
    case kZVChunkTypeLine:
    case kZVChunkTypeItem:
    case kZVChunkTypeParagraph:
    {
        uint32_t t_last_length = 0, t_ending_length = 0;
        FindDelimitedRange(x_context, p_text, s, E, p_type, p_first, p_count, r_start, r_end, r_missing,
                           t_last_length, t_ending_length);
        if (p_include_delimiter && !p_inner_chunk_follows)
        {
            if (r_end < E)
                r_end += t_ending_length;
            else if (r_start > s && r_missing == 0)
                // The last chunk takes the delimiter before it, so that deleting the last line leaves no
                // trailing delimiter behind.
                r_start -= t_last_length;
        }
        break;
    }
    case kZVChunkTypeWord:
        FindWordRange(x_context, p_text, s, E, p_first, p_count, p_include_delimiter, p_inner_chunk_follows, r_start,
                      r_end);
        return;
    case kZVChunkTypeSentence:
    case kZVChunkTypeTrueWord:
    {
        // Stands when the copy or the mapping fails: an empty range at the end of the searched
        // part.
        r_start = r_end = E;
        ZVStringRef t_part = nullptr;
        if (!CopyRangeText(p_text, s, E, t_part))
            break;
        ZVRange t_mapped;
        bool t_ok = p_type == kZVChunkTypeSentence
                        ? ZVStringMapSentenceIndices(t_part, kZVDefaultLocale, ZVRangeMake(p_first, p_count), t_mapped)
                        : ZVStringMapTrueWordIndices(t_part, kZVDefaultLocale, ZVRangeMake(p_first, p_count), t_mapped);
        ZVValueRelease(t_part);
        if (t_ok)
        {
            // The mapped range counts from the start of the part, so s leads back to the full
            // text.
            r_start = s + t_mapped.offset;
            r_end = r_start + t_mapped.length;
        }
        break;
    }
    case kZVChunkTypeToken:
        FindTokenRange(p_text, s, E, p_first, p_count, r_start, r_end);
        break;
    case kZVChunkTypeCharacter:
    case kZVChunkTypeCodepoint:
    {
        // Without unit mapping the outputs are left exactly as the caller set them, and the caller
        // keeps working in characters or codepoints.
        if (!p_map_units)
            return;
        r_start = r_end = E;
        ZVStringRef t_part = nullptr;
        if (!CopyRangeText(p_text, s, E, t_part))
            break;
        ZVRange t_mapped;
        uint32_t t_unit = p_type == kZVChunkTypeCharacter ? kZVStringUnitCharacter : kZVStringUnitCodepoint;
        bool t_ok = ZVStringMapIndices(t_part, t_unit, ZVRangeMake(p_first, p_count), t_mapped);
        ZVValueRelease(t_part);
        if (t_ok)
        {
            r_start = SaturatingAdd(s, t_mapped.offset);
            r_end = SaturatingAdd(r_start, t_mapped.length);
        }
        break;
    }
    default:
        // Code units and bytes.
        if (!p_map_units)
            return;
        // With s 10, first 3 and count 4 the range is 13..17. Saturation keeps huge counts from
        // wrapping round to a small offset, and the clamp below brings them back to E.
        r_start = SaturatingAdd(s, p_first);
        r_end = SaturatingAdd(r_start, p_count);
        break;
    }
    // Applies to each type that leaves the switch by break, so their ranges end within the
    // searched part even if an index was past it.
    if (r_start > E)
        r_start = E;
    if (r_end > E)
        r_end = E;
}

void ZVExecFindChunkRangeInText(ZVExecContext &x_context, ZVStringRef p_text, ZVChunkType p_type,
                                uint32_t p_first, uint32_t p_count, uint32_t &r_start, uint32_t &r_end,
                                bool p_include_delimiter, bool p_inner_chunk_follows, uint32_t &r_missing)
{
    ZVExecFindChunkRange(x_context, p_text, 0, ZVStringGetLength(p_text), p_type, p_first, p_count, r_start, r_end,
                         p_include_delimiter, p_inner_chunk_follows, true, r_missing);
}

// ---- Marking.

static ZVRange MarkedRange(const ZVMarkedText &p_mark)
{
    // A mark whose finish lies before its start is read as empty at the start, since the
    // subtraction below would otherwise wrap.
    uint32_t t_finish = p_mark.finish < p_mark.start ? p_mark.start : p_mark.finish;
    return ZVRangeMake(p_mark.start, t_finish - p_mark.start);
}

static void MarkResolved(ZVExecContext &x_context, ZVChunkType p_type, uint32_t p_first, uint32_t p_count, bool p_pad,
                         bool p_include, bool p_inner, ZVMarkedText &x_mark)
{
    ZVRange t_range = MarkedRange(x_mark);
    // Start from the current mark, so that an output left unset would keep it as it was.
    uint32_t t_start = x_mark.start, t_end = x_mark.finish, t_missing = 0;
    ZVExecFindChunkRange(x_context, static_cast<ZVStringRef>(x_mark.text), t_range.offset, t_range.length, p_type,
                         p_first, p_count, t_start, t_end, p_include, p_inner, true, t_missing);
    x_mark.start = t_start;
    x_mark.finish = t_end;
    // Padding comes after the new mark is stored, because the delimiters go in at its finish.
    if (p_pad)
        ZVExecPadMarkedText(x_context, p_type, t_missing, x_mark);
}

// Works inside the current mark, so repeated calls nest: in "a,b c", item 2 gives 2..5 and word 2
// of that gives 4..5, as offsets in the whole text. If conversion to a string fails, the mark is
// left as it was.
void ZVExecMarkChunkRange(ZVExecContext &x_context, ZVChunkType p_type, int32_t p_first, int32_t p_last, bool p_pad,
                          bool p_include_delimiter, bool p_inner_chunk_follows, ZVMarkedText &x_mark)
{
    if (!EnsureStringText(x_context, x_mark))
        return;
    ZVRange t_range = MarkedRange(x_mark);
    uint32_t t_first, t_count;
    ZVExecResolveChunkRange(x_context, p_type, p_first, p_last, x_mark.text, &t_range, t_first, t_count);
    MarkResolved(x_context, p_type, t_first, t_count, p_pad, p_include_delimiter, p_inner_chunk_follows, x_mark);
}

void ZVExecMarkChunkOrdinal(ZVExecContext &x_context, ZVChunkType p_type, uint32_t p_ordinal, bool p_pad,
                            bool p_include_delimiter, bool p_inner_chunk_follows, ZVMarkedText &x_mark)
{
    if (!EnsureStringText(x_context, x_mark))
        return;
    ZVRange t_range = MarkedRange(x_mark);
    uint32_t t_first, t_count;
    // An ordinal that is refused, or an error already in the context, leaves the offsets
    // unchanged.
    if (!ZVExecGetChunkExtentsByOrdinal(x_context, p_type, p_ordinal, x_mark.text, &t_range, t_first, t_count) ||
        x_context.HasError())
        return;
    MarkResolved(x_context, p_type, t_first, t_count, p_pad, p_include_delimiter, p_inner_chunk_follows, x_mark);
}

// Counterpart of EnsureStringText for types that count bytes. A null text is converted as the
// empty string, and the offsets are carried over unchanged.
static bool EnsureDataText(ZVExecContext &x_context, ZVMarkedText &x_mark)
{
    if (IsDataValue(x_mark.text))
        return true;
    ZVDataRef t_data = nullptr;
    if (!x_context.ConvertToData(x_mark.text != nullptr ? x_mark.text : kZVEmptyString, t_data))
        return false;
    x_mark.ReplaceText(t_data);
    return true;
}

void ZVExecMarkTextChunkByRange(ZVExecContext &x_context, ZVChunkType p_type, int32_t p_first, int32_t p_last,
                                bool p_pad, bool p_include_delimiter, bool p_inner_chunk_follows,
                                ZVMarkedText &x_mark)
{
    // Every type but bytes is found in a string. Bytes need data, and for them padding and
    // delimiters mean nothing, so those flags are not looked at.
    if (p_type != kZVChunkTypeByte)
    {
        ZVExecMarkChunkRange(x_context, p_type, p_first, p_last, p_pad, p_include_delimiter, p_inner_chunk_follows,
                             x_mark);
        return;
    }
    if (!EnsureDataText(x_context, x_mark))
        return;
    ZVRange t_range = MarkedRange(x_mark);
    uint32_t t_first = 0, t_count = 0;
    ZVChunkResolveByteRange(static_cast<ZVDataRef>(x_mark.text), &t_range, false, false, false, p_first, p_last,
                            t_first, t_count);
    // The extent counts from the mark's start, and the finish is built on the start just moved, so
    // the order matters: a mark at 10 with first 2 and count 3 becomes 12..15.
    x_mark.start = SaturatingAdd(x_mark.start, t_first);
    x_mark.finish = SaturatingAdd(x_mark.start, t_count);
}

void ZVExecMarkTextChunkByOrdinal(ZVExecContext &x_context, ZVChunkType p_type, uint32_t p_ordinal, bool p_pad,
                                  bool p_include_delimiter, bool p_inner_chunk_follows, ZVMarkedText &x_mark)
{
    if (p_type != kZVChunkTypeByte)
    {
        ZVExecMarkChunkOrdinal(x_context, p_type, p_ordinal, p_pad, p_include_delimiter, p_inner_chunk_follows,
                               x_mark);
        return;
    }
    if (!EnsureDataText(x_context, x_mark))
        return;
    ZVRange t_range = MarkedRange(x_mark);
    uint32_t t_first = 0, t_count = 0;
    // On a refused ordinal the offsets keep their old values; callers learn of it from the
    // context.
    if (!ZVExecGetChunkExtentsByOrdinal(x_context, p_type, p_ordinal, x_mark.text, &t_range, t_first, t_count))
        return;
    x_mark.start = SaturatingAdd(x_mark.start, t_first);
    x_mark.finish = SaturatingAdd(x_mark.start, t_count);
}

void ZVExecPadMarkedText(ZVExecContext &x_context, ZVChunkType p_type, uint32_t p_missing, ZVMarkedText &x_mark)
{
    // Only lines and items can be brought into being by adding delimiters. For other types a chunk
    // that does not exist stays an empty range.
    if (p_missing == 0 || (p_type != kZVChunkTypeLine && p_type != kZVChunkTypeItem))
        return;
    if (!EnsureStringText(x_context, x_mark))
        return;
    ZVStringRef t_delimiter = DelimiterOf(x_context, p_type);
    uint32_t t_delimiter_length = ZVStringGetLength(t_delimiter);
    ZVStringRef t_mutable = nullptr;
    // The text may be shared with its owner, so the delimiters go into a mutable copy and the mark
    // takes that over only once everything has succeeded.
    if (!ZVStringMutableCopy(static_cast<ZVStringRef>(x_mark.text), t_mutable) ||
        !ZVStringPad(t_mutable, x_mark.finish, p_missing, t_delimiter))
    {
        ZVValueRelease(t_mutable);
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVStringRef t_padded = nullptr;
    if (!ZVStringCopyAndRelease(t_mutable, t_padded))
    {
        // The mutable copy is given up by ZVStringCopyAndRelease only on success, so the failing
        // path has to release it.
        ZVValueRelease(t_mutable);
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    x_mark.ReplaceText(t_padded);
    // For item 4 of "a,b" the mark is 3..3 with 2 commas missing. The text becomes "a,b,,", the
    // mark moves behind them to 5..5 and inserted grows by 2, so a caller can tell how far the
    // text behind the mark has shifted.
    uint32_t t_added = p_missing * t_delimiter_length;
    x_mark.start += t_added;
    x_mark.finish += t_added;
    x_mark.inserted += t_added;
}

// Takes numbers counted from 1 that are already resolved. It finds start and end in one walk and
// remembers both, so a loop over item 1, 2, 3 resumes each time behind the last delimiter.
void ZVExecMarkDelimitedForEval(ZVExecContext &x_context, ZVChunkType p_type, uint32_t p_first, uint32_t p_last,
                                ZVMarkedText &x_mark)
{
    if (!EnsureStringText(x_context, x_mark))
        return;
    // Reversed bounds become a count of 0. p_first is above p_last here and so at least 1, which
    // means the subtraction cannot wrap.
    if (p_last < p_first)
        p_last = p_first - 1;
    if (p_first == 0)
        p_first = 1;
    // Done in 64 bits so that a p_last of UINT32_MAX plus 1 does not wrap. Chunks 2 to 4 give 3;
    // bounds 0 and 0 have become 1 and 0 and give none.
    uint64_t t_wanted = uint64_t(p_last) + 1 >= p_first ? uint64_t(p_last) + 1 - p_first : 0;
    uint32_t t_count = t_wanted > UINT32_MAX ? UINT32_MAX : uint32_t(t_wanted);
    if (t_count == 0)
    {
        x_mark.start = x_mark.finish = 0;
        return;
    }

    ZVStringRef t_text = static_cast<ZVStringRef>(x_mark.text);
    ZVStringRef t_delimiter = DelimiterOf(x_context, p_type);
    ZVStringOptions t_options = x_context.GetStringComparisonOptions();
    ZVRange t_range = MarkedRange(x_mark);
    uint32_t t_length = ZVStringGetLength(t_text);
    // These clamps keep s <= E <= length for the search. They also fix the range under which the
    // walk is remembered, so equal marks give equal keys.
    uint32_t s = t_range.offset < t_length ? t_range.offset : t_length;
    uint32_t E = SaturatingAdd(t_range.offset, t_range.length);
    if (E > t_length)
        E = t_length;
    if (s > E)
        s = E;

    DelimiterSearch t_search;
    PrepareSearch(t_search, t_text, t_delimiter, t_options);
    WalkPoint t_start;
    t_start.skipped = p_first - 1;
    // Remembering is switched off because the call further down stores this point together with
    // the one behind the chunk. Skips still owed mean the chunk does not exist, and it is marked
    // empty at the end.
    if (SkipDelimiters(t_search, s, E, t_start.skipped, t_start.position, t_start.last_length, false) != 0)
    {
        x_mark.start = x_mark.finish = E;
        return;
    }
    // The point behind the delimiter that ends the chunks, where the next index begins.
    WalkPoint t_ahead = t_start;
    uint32_t t_end = E;
    bool t_ended = true;
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVRange t_found;
        // The last chunk has no delimiter behind it, so it runs to E and there is no point ahead
        // to store.
        if (t_ahead.position >= E || !t_search.Find(t_ahead.position, E, t_found))
        {
            t_end = E;
            t_ended = false;
            break;
        }
        t_end = t_found.offset;
        t_ahead.position = t_found.offset + t_found.length;
        t_ahead.last_length = t_found.length;
        t_ahead.skipped++;
    }
    // For item 1 of "a,bb,c" this stores start at 0 and ahead at 2 with 1 skipped. Item 2 then
    // begins at 2 without a search and only has to look for the comma at 4.
    Remember(t_search, s, E, t_start, t_ended ? &t_ahead : nullptr);
    x_mark.start = t_start.position;
    x_mark.finish = t_end;
}

bool ZVExecCopyStringRange(ZVExecContext &x_context, ZVStringRef p_string, uint32_t p_start, uint32_t p_finish,
                           ZVStringRef &r_string)
{
    // Reversed offsets give an empty string at p_finish instead of a wrapped length.
    uint32_t t_start = p_start < p_finish ? p_start : p_finish;
    if (!ZVStringCopySubstring(p_string, ZVRangeMake(t_start, p_finish - t_start), r_string))
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    return true;
}

bool ZVExecCopyDataRange(ZVExecContext &x_context, ZVDataRef p_data, uint32_t p_start, uint32_t p_finish,
                         ZVDataRef &r_data)
{
    uint32_t t_length = ZVDataGetLength(p_data);
    uint32_t t_start = p_start < p_finish ? p_start : p_finish;
    uint32_t t_end = p_finish;
    // Both ends are brought within the data before copying: 3..9 of 5 bytes becomes 3..5, and a
    // start past the end gives an empty copy.
    if (t_end > t_length)
        t_end = t_length;
    if (t_start > t_end)
        t_start = t_end;
    if (!ZVDataCopyRange(p_data, t_start, t_end - t_start, r_data))
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    return true;
}

// ---- Whole-string forms.

static bool CopyMarked(ZVExecContext &x_context, const ZVMarkedText &p_mark, bool p_mutable, ZVValueRef &r_chunk)
{
    // A mark on data yields data, and p_mutable has no effect on it. In each successful case the
    // caller owns r_chunk.
    if (IsDataValue(p_mark.text))
    {
        ZVDataRef t_data = nullptr;
        if (!ZVExecCopyDataRange(x_context, static_cast<ZVDataRef>(p_mark.text), p_mark.start, p_mark.finish, t_data))
            return false;
        r_chunk = t_data;
        return true;
    }
    ZVStringRef t_string = nullptr;
    if (!ZVExecCopyStringRange(x_context, static_cast<ZVStringRef>(p_mark.text), p_mark.start, p_mark.finish,
                               t_string))
        return false;
    // Replaces the copy by a mutable one in the same variable. On failure the plain copy is still
    // held here and must be released.
    if (p_mutable && !ZVStringMutableCopyAndRelease(t_string, t_string))
    {
        ZVValueRelease(t_string);
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    r_chunk = t_string;
    return true;
}

static bool StartMark(ZVExecContext &x_context, ZVChunkType p_type, ZVValueRef p_value, ZVMarkedText &r_mark)
{
    if (IsDataValue(p_value) || IsStringValue(p_value))
    {
        // Data counts bytes whatever the type.
        r_mark.Reset(ZVValueRetain(p_value));
        return true;
    }
    // Anything that is neither data nor a string is converted to a string, with null as the empty
    // one. Reset takes over the new reference, so there is nothing to release here.
    ZVStringRef t_string = nullptr;
    if (!x_context.ConvertToString(p_value != nullptr ? p_value : kZVEmptyString, t_string))
        return false;
    (void)p_type;
    r_mark.Reset(t_string);
    return true;
}

bool ZVExecEvalTextChunkByRange(ZVExecContext &x_context, ZVChunkType p_type, ZVValueRef p_value, int32_t p_first,
                                int32_t p_last, bool p_mutable, ZVValueRef &r_chunk)
{
    ZVMarkedText t_mark;
    if (!StartMark(x_context, p_type, p_value, t_mark))
        return false;
    ZVChunkType t_type = IsDataValue(t_mark.text) ? kZVChunkTypeByte : p_type;
    // Reading does not pad, so an item beyond the last one comes back empty and the text is not
    // extended.
    ZVExecMarkTextChunkByRange(x_context, t_type, p_first, p_last, false, false, false, t_mark);
    if (x_context.HasError())
        return false;
    return CopyMarked(x_context, t_mark, p_mutable, r_chunk);
}

bool ZVExecEvalTextChunkByIndex(ZVExecContext &x_context, ZVChunkType p_type, ZVValueRef p_value, int32_t p_index,
                                bool p_mutable, ZVValueRef &r_chunk)
{
    return ZVExecEvalTextChunkByRange(x_context, p_type, p_value, p_index, p_index, p_mutable, r_chunk);
}

bool ZVExecEvalTextChunkByOrdinal(ZVExecContext &x_context, ZVChunkType p_type, ZVValueRef p_value,
                                  uint32_t p_ordinal, bool p_mutable, ZVValueRef &r_chunk)
{
    ZVMarkedText t_mark;
    if (!StartMark(x_context, p_type, p_value, t_mark))
        return false;
    // The same switch to bytes as for a range, made after StartMark because a converted value is
    // then a string and keeps its type.
    ZVChunkType t_type = IsDataValue(t_mark.text) ? kZVChunkTypeByte : p_type;
    ZVExecMarkTextChunkByOrdinal(x_context, t_type, p_ordinal, false, false, false, t_mark);
    if (x_context.HasError())
        return false;
    return CopyMarked(x_context, t_mark, p_mutable, r_chunk);
}

bool ZVExecEvalTextChunkWithOffsets(ZVExecContext &x_context, ZVChunkType p_type, ZVStringRef p_string,
                                    int32_t p_first, int32_t p_last, ZVStringRef &r_chunk, uint32_t &x_start,
                                    uint32_t &x_end)
{
    ZVMarkedText t_mark;
    t_mark.Reset(ZVValueRetain(p_string));
    // Calls the string form directly, even for bytes, so the marked text stays a string and the
    // cast below holds.
    ZVExecMarkChunkRange(x_context, p_type, p_first, p_last, false, false, false, t_mark);
    if (x_context.HasError())
        return false;
    if (!ZVExecCopyStringRange(x_context, static_cast<ZVStringRef>(t_mark.text), t_mark.start, t_mark.finish, r_chunk))
        return false;
    // The offsets are added to what the caller passed in, not stored over it. With both at 10, a
    // chunk at 2..5 gives 12 and 15, which suits a caller working through nested texts.
    x_start += t_mark.start;
    x_end += t_mark.finish;
    return true;
}

static bool PlaceText(ZVExecContext &x_context, ZVStringRef p_new_text, uint32_t p_preposition,
                      ZVMarkedText &x_mark, ZVStringRef &x_string)
{
    ZVStringRef t_mutable = nullptr;
    if (!ZVStringMutableCopy(static_cast<ZVStringRef>(x_mark.text), t_mutable))
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    uint32_t t_start = x_mark.start < x_mark.finish ? x_mark.start : x_mark.finish;
    // After inserts at the finish, before at the start, and otherwise the marked range is
    // replaced. With an empty mark, such as a padded one, all three put the text at the same
    // place.
    bool t_ok;
    if (p_preposition == kZVChunkPrepositionAfter)
        t_ok = ZVStringInsert(t_mutable, x_mark.finish, p_new_text);
    else if (p_preposition == kZVChunkPrepositionBefore)
        t_ok = ZVStringInsert(t_mutable, t_start, p_new_text);
    else
        t_ok = ZVStringReplace(t_mutable, ZVRangeMake(t_start, x_mark.finish - t_start), p_new_text);
    if (!t_ok)
    {
        ZVValueRelease(t_mutable);
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    // The caller's string is given up only after the edit has succeeded, so on every failing path
    // x_string is still what it was. On success it is the mutable copy.
    ZVValueRelease(x_string);
    x_string = t_mutable;
    return true;
}

bool ZVExecSetTextChunkByRange(ZVExecContext &x_context, ZVStringRef p_new_text, uint32_t p_preposition,
                               ZVChunkType p_type, int32_t p_first, int32_t p_last, ZVStringRef &x_string)
{
    // Any other preposition is reported on stderr and leaves x_string untouched, yet answers true,
    // so callers do not see it as a failure.
    if (p_preposition != kZVChunkPrepositionAfter && p_preposition != kZVChunkPrepositionBefore &&
        p_preposition != kZVChunkPrepositionInto)
    {
        fprintf(stderr, "ZVChunk: ERROR bad prep in gets\n");
        return true;
    }
    ZVMarkedText t_mark;
    // The mark holds a reference of its own, so PlaceText can release x_string while the mark
    // still uses the old text.
    t_mark.Reset(ZVValueRetain(x_string));
    // Writing does pad: putting "x" into item 4 of "a,b" first makes "a,b,," and then gives
    // "a,b,,x".
    ZVExecMarkChunkRange(x_context, p_type, p_first, p_last, true, false, false, t_mark);
    if (x_context.HasError())
        return false;
    return PlaceText(x_context, p_new_text, p_preposition, t_mark, x_string);
}

bool ZVExecSetTextChunkByOrdinal(ZVExecContext &x_context, ZVStringRef p_new_text, uint32_t p_preposition,
                                 ZVChunkType p_type, uint32_t p_ordinal, ZVStringRef &x_string)
{
    if (p_preposition != kZVChunkPrepositionAfter && p_preposition != kZVChunkPrepositionBefore &&
        p_preposition != kZVChunkPrepositionInto)
    {
        fprintf(stderr, "ZVChunk: ERROR bad prep in gets\n");
        return true;
    }
    ZVMarkedText t_mark;
    t_mark.Reset(ZVValueRetain(x_string));
    // Padding works for ordinals too, since a numbered one such as the third is resolved without
    // checking that it exists.
    ZVExecMarkChunkOrdinal(x_context, p_type, p_ordinal, true, false, false, t_mark);
    if (x_context.HasError())
        return false;
    return PlaceText(x_context, p_new_text, p_preposition, t_mark, x_string);
}

void ZVExecSkipWord(ZVExecContext &x_context, ZVStringRef p_string, bool p_skip_trailing_space, uint32_t &x_index)
{
    // Moves x_index forward in place, with the context supplying the line delimiter and the
    // comparison options that word skipping needs.
    ZVChunkSkipWord(p_string, x_context.GetLineDelimiter(), x_context.GetStringComparisonOptions(),
                    p_skip_trailing_space, x_index);
}
