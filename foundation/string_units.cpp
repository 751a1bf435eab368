// Codepoints, characters, true words and sentences of strings, and the mapping of ranges between them and
// code units.
#include "foundation/string_units.h"

#include "foundation/bidi.h"
#include "foundation/memory.h"
#include "foundation/string_private.h"
#include "foundation/unicode.h"

// The low ten bits of each half are joined; adding 64 to the high half's bits before the shift by
// ten supplies the 0x10000 that UTF-16 subtracts. D83D DE00 gives 0x3D + 0x40 = 0x7D, shifted to
// 0x1F400, then OR 0x200, which is U+1F600. The halves are not checked, so the caller passes a
// real pair.
codepoint_t ZVStringSurrogatesToCodepoint(unichar_t p_high, unichar_t p_low)
{
    return (((uint32_t(p_high) & 0x3FF) + 64) << 10) | (uint32_t(p_low) & 0x3FF);
}

// Returns how many units were written, so r_units must have room for two. Codepoints below 0x10000
// go out as they are, a lone surrogate value included.
uint32_t ZVStringCodepointToSurrogates(codepoint_t p_codepoint, unichar_t *r_units)
{
    if (p_codepoint < 0x10000)
    {
        r_units[0] = unichar_t(p_codepoint);
        return 1;
    }
    // 0xD7C0 is 0xD800 less the 0x40 that the offset of 0x10000 leaves after the shift, so no
    // separate subtraction is needed: U+1F600 gives 0x7D + 0xD7C0 = D83D, then DE00.
    r_units[0] = unichar_t((p_codepoint >> 10) + 0xD7C0);
    r_units[1] = unichar_t((p_codepoint & 0x3FF) | 0xDC00);
    return 2;
}

// ---- Facts.

static ZVStringRef ZVStringUnitsOf(ZVStringRef p_string)
{
    // An indirect string keeps a string reference in the place of its length and may have no
    // buffer, so length and chars must be read from the resolved record.
    return ZVStringResolved(p_string);
}

// Bit 2 describes the buffer of the very record it is read from, so an indirect string has to be
// resolved before it is asked here.
static bool ZVStringIsUnicodeStorage(ZVStringRef p_resolved)
{
    return ZVStringFlagIsSet(p_resolved, kZVStringFlagUnicode);
}

// Native, can be native, or (after the facts scan) the fact's bit.
static bool ZVStringHasFact(ZVStringRef p_string, uint32_t p_fact)
{
    ZVStringRef t_string = ZVStringResolved(p_string);
    // A UTF-16 string whose units all have native forms has the same facts as a native one, so
    // this bit alone settles the answer and spares the scan.
    if (!ZVStringIsUnicodeStorage(t_string) || ZVStringFlagIsSet(t_string, kZVStringFlagCanBeNative))
        return true;
    // Until the scan has run, a clear fact bit means unknown rather than false, so it must run
    // before the bit is trusted as a no.
    if (!ZVStringFlagIsSet(t_string, kZVStringFlagFactsComputed))
        ZVStringComputeFacts(t_string);
    // The scan may have set the can-be-native bit, so that one is asked again beside the requested
    // fact.
    return ZVStringFlagIsSet(t_string, kZVStringFlagCanBeNative) || ZVStringFlagIsSet(t_string, p_fact);
}

static bool ZVStringOneUnitPerCodepoint(ZVStringRef p_string)
{
    return ZVStringHasFact(p_string, kZVStringFlagBasic);
}

// When this holds, unit indices and character indices are the same numbers, which lets the
// functions below skip the walk over the text.
static bool ZVStringOneUnitPerCharacter(ZVStringRef p_string)
{
    return ZVStringHasFact(p_string, kZVStringFlagTrivial);
}

// Cuts a range down to the text. With length 10, offset 8 and length 5 become 8 and 2, and offset
// 12 becomes an empty range at 10. The length is compared with the room left instead of being
// added to the offset, so a huge length cannot wrap.
static ZVRange ZVStringClipRange(uint32_t p_length, ZVRange p_range)
{
    uint32_t t_start = p_range.offset < p_length ? p_range.offset : p_length;
    uint32_t t_room = p_length - t_start;
    return ZVRangeMake(t_start, p_range.length < t_room ? p_range.length : t_room);
}

// ---- Codepoints.

static codepoint_t ZVStringUnitAt(ZVStringRef p_resolved, uint32_t p_index)
{
    if (ZVStringIsUnicodeStorage(p_resolved))
        return p_resolved->chars[p_index];
    // The cast to byte_t keeps bytes from 0x80 up from being sign-extended before the mapping;
    // byte 0x80, for one, becomes U+20AC.
    return ZVUnicodeMapFromWindows1252(byte_t(p_resolved->native_chars[p_index]));
}

// The bound on p_index + 1 comes before the unit reads, so a high surrogate at the very end of the
// text counts as unpaired.
static bool ZVStringResolvedHasPairAt(ZVStringRef p_resolved, uint32_t p_index)
{
    return ZVStringIsUnicodeStorage(p_resolved) && p_index + 1 < p_resolved->length &&
           ZVUnicodeIsHighSurrogate(p_resolved->chars[p_index]) &&
           ZVUnicodeIsLowSurrogate(p_resolved->chars[p_index + 1]);
}

// True only at the high half of a pair; the index of its low half, the last unit and any index of
// a native string give false.
bool ZVStringIsValidSurrogatePair(ZVStringRef p_string, uint32_t p_index)
{
    return ZVStringResolvedHasPairAt(ZVStringUnitsOf(p_string), p_index);
}

// At or past the end it returns false and leaves both x_index and r_codepoint as they were, which
// lets callers use it as a loop condition. An unpaired surrogate comes back as its own value and
// takes one unit, so the walk moves on through malformed text.
bool ZVStringStepCodepointForward(ZVStringRef p_string, uint32_t &x_index, codepoint_t &r_codepoint)
{
    ZVStringRef t_string = ZVStringUnitsOf(p_string);
    if (x_index >= t_string->length)
        return false;
    if (ZVStringResolvedHasPairAt(t_string, x_index))
    {
        r_codepoint = ZVUnicodeCombineSurrogates(t_string->chars[x_index], t_string->chars[x_index + 1]);
        x_index += 2;
        return true;
    }
    r_codepoint = ZVStringUnitAt(t_string, x_index);
    x_index += 1;
    return true;
}

// x_index is the position after the codepoint wanted, and ends at its first unit. Index 0 and
// indices past the length fail with nothing changed; the length itself is valid and yields the
// last codepoint.
bool ZVStringStepCodepointBackward(ZVStringRef p_string, uint32_t &x_index, codepoint_t &r_codepoint)
{
    ZVStringRef t_string = ZVStringUnitsOf(p_string);
    if (x_index == 0 || x_index > t_string->length)
        return false;
    // The test for 2 keeps the subtraction from wrapping at index 1, where only a single unit can
    // precede.
    if (x_index >= 2 && ZVStringResolvedHasPairAt(t_string, x_index - 2))
    {
        r_codepoint = ZVUnicodeCombineSurrogates(t_string->chars[x_index - 2], t_string->chars[x_index - 1]);
        x_index -= 2;
        return true;
    }
    r_codepoint = ZVStringUnitAt(t_string, x_index - 1);
    x_index -= 1;
    return true;
}

// Decides which segments count as words in ZVStringSegmentIsWord, so a change here alters the word
// numbers of ZVStringUnmapTrueWordIndices.
bool ZVStringCodepointIsWordPart(codepoint_t p_codepoint)
{
    return ZVUnicodeIsAlphabetic(p_codepoint) || ZVUnicodeIsDecimalDigit(p_codepoint);
}

// ---- Characters.

bool ZVStringIsGraphemeClusterBoundary(ZVStringRef p_string, uint32_t p_index)
{
    ZVStringRef t_string = ZVStringUnitsOf(p_string);
    // Both ends of the text count as boundaries, and so does an index beyond it.
    if (p_index == 0 || p_index >= t_string->length || ZVStringOneUnitPerCharacter(p_string))
        return true;
    // An index between the two halves of a pair is inside one codepoint, so it is refused before
    // the break rule is asked.
    if (ZVStringResolvedHasPairAt(t_string, p_index - 1))
        return false;
    // The steps move the index they are given, so each direction gets its own copy. The decision
    // rests on the two codepoints that meet at p_index.
    uint32_t t_before_index = p_index, t_after_index = p_index;
    codepoint_t t_before = 0, t_after = 0;
    ZVStringStepCodepointBackward(p_string, t_before_index, t_before);
    ZVStringStepCodepointForward(p_string, t_after_index, t_after);
    return ZVUnicodeIsGraphemeBreak(t_before, t_after);
}

// Returns -1 when the character at p_index is the last one, so the end of the text is never
// returned as a boundary; callers turn -1 into the length. For e, U+0301, x, index 0 passes the
// mark without a break and gives 2, and index 2 gives -1.
int32_t ZVStringGetNextCharacterBoundary(ZVStringRef p_string, uint32_t p_index)
{
    uint32_t t_length = ZVStringGetLength(p_string);
    if (ZVStringOneUnitPerCharacter(p_string))
        return p_index + 1 < t_length ? int32_t(p_index + 1) : -1;
    uint32_t t_position = p_index;
    codepoint_t t_first;
    if (!ZVStringStepCodepointForward(p_string, t_position, t_first))
        return -1;
    for (;;)
    {
        // The second codepoint is read through a separate index, so that t_position still marks
        // the gap between the two when a break is found.
        uint32_t t_next = t_position;
        codepoint_t t_second;
        if (!ZVStringStepCodepointForward(p_string, t_next, t_second))
            return -1;
        if (ZVUnicodeIsGraphemeBreak(t_first, t_second))
            return t_position == t_length ? -1 : int32_t(t_position);
        t_first = t_second;
        t_position = t_next;
    }
}

// Unlike the forward search, this one returns the end it reaches: 0 is a real answer, and -1 means
// that nothing precedes p_index. For e, U+0301, x, index 3 gives 2; index 2 finds no break before
// the mark, reaches the start and gives 0.
int32_t ZVStringGetPreviousCharacterBoundary(ZVStringRef p_string, uint32_t p_index)
{
    if (ZVStringOneUnitPerCharacter(p_string))
        return p_index > 0 ? int32_t(p_index - 1) : -1;
    if (p_index == 0)
        return -1;
    uint32_t t_position = p_index;
    codepoint_t t_last;
    if (!ZVStringStepCodepointBackward(p_string, t_position, t_last))
        return -1;
    for (;;)
    {
        if (t_position == 0)
            return 0;
        uint32_t t_previous = t_position;
        codepoint_t t_before = 0;
        ZVStringStepCodepointBackward(p_string, t_previous, t_before);
        if (ZVUnicodeIsGraphemeBreak(t_before, t_last))
            return int32_t(t_position);
        t_last = t_before;
        t_position = t_previous;
    }
}

// ---- Index mapping: codepoints and characters.

bool ZVStringMapCodepointIndices(ZVStringRef p_string, ZVRange p_codepoint_range, ZVRange &r_unit_range)
{
    // Walks from the start of the text, adding the width of each codepoint either to the start or
    // to the count. In a, D83D, DE00, b, codepoints 1 and 2 give start 1 and count 2 + 1, so units
    // 1 to 3. It always succeeds, and a range beyond the text becomes empty at its end.
    uint32_t t_length = ZVStringGetLength(p_string);
    if (ZVStringOneUnitPerCodepoint(p_string))
    {
        r_unit_range = ZVStringClipRange(t_length, p_codepoint_range);
        return true;
    }
    // The end is summed in 64 bits, so a very large length meaning the rest of the text does not
    // wrap to a small one.
    uint64_t t_end = uint64_t(p_codepoint_range.offset) + p_codepoint_range.length;
    uint32_t t_start = 0, t_count = 0, t_position = 0;
    uint64_t k = 0;
    codepoint_t t_codepoint;
    while (k < t_end)
    {
        uint32_t t_before = t_position;
        if (!ZVStringStepCodepointForward(p_string, t_position, t_codepoint))
            break;
        if (k < p_codepoint_range.offset)
            t_start += t_position - t_before;
        else
            t_count += t_position - t_before;
        k += 1;
    }
    if (t_start >= t_length)
        r_unit_range = ZVRangeMake(t_length, 0);
    else
        r_unit_range = ZVRangeMake(t_start, t_start + t_count > t_length ? t_length - t_start : t_count);
    return true;
}

// Counts each codepoint by its first unit. In a, D83D, DE00, b, the unit range 1, 1 covers half
// the pair and still gives one codepoint, while 2, 1 starts on the low half and gives the empty
// range 2, 0.
bool ZVStringUnmapCodepointIndices(ZVStringRef p_string, ZVRange p_unit_range, ZVRange &r_codepoint_range)
{
    uint32_t t_length = ZVStringGetLength(p_string);
    if (ZVStringOneUnitPerCodepoint(p_string))
    {
        r_codepoint_range = ZVStringClipRange(t_length, p_unit_range);
        return true;
    }
    uint64_t t_end = uint64_t(p_unit_range.offset) + p_unit_range.length;
    // The walk refuses a range past the end and leaves the result unset, whereas the path above
    // clips it; callers have to check the return value.
    if (t_end > t_length)
        return false;
    uint32_t t_start = 0, t_count = 0, t_position = 0;
    codepoint_t t_codepoint;
    while (t_position < t_end)
    {
        if (t_position < p_unit_range.offset)
            t_start += 1;
        else
            t_count += 1;
        ZVStringStepCodepointForward(p_string, t_position, t_codepoint);
    }
    r_codepoint_range = ZVRangeMake(t_start, t_count);
    return true;
}

// Steps over whole characters from the start of the text, so the cost grows with the offset. For
// e, U+0301, x, character range 1, 1 first steps to unit 2, then takes -1 as the end, 3, and gives
// units 2, 1.
bool ZVStringMapGraphemeIndices(ZVStringRef p_string, ZVRange p_char_range, ZVRange &r_unit_range)
{
    uint32_t t_length = ZVStringGetLength(p_string);
    if (ZVStringOneUnitPerCharacter(p_string))
    {
        r_unit_range = ZVStringClipRange(t_length, p_char_range);
        return true;
    }
    uint32_t t_start = 0;
    for (uint32_t k = 0; k < p_char_range.offset; k++)
    {
        int32_t t_next = ZVStringGetNextCharacterBoundary(p_string, t_start);
        // The last character was passed before the offset was used up, so the range is empty at
        // the end, and that is a success.
        if (t_next < 0)
        {
            r_unit_range = ZVRangeMake(t_length, 0);
            return true;
        }
        t_start = uint32_t(t_next);
    }
    uint32_t t_end = t_start;
    // Stopping at the length keeps a huge count from looping on after the text is used up.
    for (uint32_t k = 0; k < p_char_range.length && t_end < t_length; k++)
    {
        int32_t t_next = ZVStringGetNextCharacterBoundary(p_string, t_end);
        t_end = t_next < 0 ? t_length : uint32_t(t_next);
    }
    r_unit_range = ZVRangeMake(t_start, t_end - t_start);
    return true;
}

// A character belongs to the side its first unit falls on. For e, U+0301, x, unit range 1, 2
// counts the accented letter before the range and only x in it, which gives 1, 1.
bool ZVStringUnmapGraphemeIndices(ZVStringRef p_string, ZVRange p_unit_range, ZVRange &r_char_range)
{
    uint32_t t_length = ZVStringGetLength(p_string);
    // Clipping first also means that the end computed below fits in 32 bits.
    ZVRange t_range = ZVStringClipRange(t_length, p_unit_range);
    if (ZVStringOneUnitPerCharacter(p_string))
    {
        r_char_range = t_range;
        return true;
    }
    uint32_t t_end = t_range.offset + t_range.length;
    uint32_t t_start_index = 0, t_count = 0;
    uint32_t t_position = 0;
    while (t_position < t_end)
    {
        if (t_position < t_range.offset)
            t_start_index += 1;
        else
            t_count += 1;
        int32_t t_next = ZVStringGetNextCharacterBoundary(p_string, t_position);
        if (t_next < 0)
            break;
        t_position = uint32_t(t_next);
    }
    r_char_range = ZVRangeMake(t_start_index, t_count);
    return true;
}

// ---- Index mapping: true words and sentences.

// A break iterator of the kind over the string's text, as UTF-16.
static bool ZVStringMakeIterator(ZVStringRef p_string, ZVLocaleRef p_locale, uint32_t p_kind,
                                 ZVBreakIteratorRef &r_iterator)
{
    if (p_locale == nullptr)
        p_locale = kZVDefaultLocale;
    ZVBreakIteratorRef t_iterator;
    // From here the iterator is owned by this function until it is handed to the caller, who must
    // destroy it. A failure to set the text destroys it here and leaves r_iterator alone.
    if (!ZVLocaleGetBreakIterator(p_locale, p_kind, t_iterator))
        return false;
    ZVStringRef t_string = ZVStringUnitsOf(p_string);
    bool t_success;
    if (ZVStringIsUnicodeStorage(t_string))
        t_success = ZVBreakIteratorSetText(t_iterator, t_string->chars, t_string->length);
    else
    {
        unichar_t *t_units;
        // Each native byte widens to exactly one unit, so the iterator's positions are unit
        // indices of the string itself. The extra unit keeps the size above zero for an empty
        // text.
        t_success = ZVMemoryAllocate((size_t(t_string->length) + 1) * sizeof(unichar_t), t_units);
        if (t_success)
        {
            for (uint32_t i = 0; i < t_string->length; i++)
                t_units[i] = unichar_t(ZVStringUnitAt(t_string, i));
            t_success = ZVBreakIteratorSetText(t_iterator, t_units, t_string->length);
            // The buffer goes as soon as the text has been set, so this order holds only while
            // ZVBreakIteratorSetText keeps no pointer to it.
            ZVMemoryDeallocate(t_units);
        }
    }
    if (!t_success)
    {
        ZVBreakIteratorDestroy(t_iterator);
        return false;
    }
    r_iterator = t_iterator;
    return true;
}

// The result runs from the start of the first word to the end of the last, with whatever lies
// between them. In "one, two three", words 0, 2 give units 0, 8, the comma and space included.
bool ZVStringMapTrueWordIndices(ZVStringRef p_string, ZVLocaleRef p_locale, ZVRange p_word_range,
                                ZVRange &r_unit_range)
{
    uint32_t t_length = ZVStringGetLength(p_string);
    ZVBreakIteratorRef t_iterator;
    if (!ZVStringMakeIterator(p_string, p_locale, kZVBreakIteratorWord, t_iterator))
        return false;
    ZVRange t_word = ZVRangeMake(0, 0);
    // Runs offset + 1 times, since offset 0 already needs the first word. The 64-bit counter lets
    // the loop end even when the offset is the largest 32-bit value.
    for (uint64_t k = 0; k <= p_word_range.offset; k++)
        if (!ZVBreakIteratorNextTrueWord(t_iterator, t_word, t_word))
        {
            ZVBreakIteratorDestroy(t_iterator);
            r_unit_range = ZVRangeMake(t_length, 0);
            return true;
        }
    uint32_t t_start = t_word.offset;
    // A count of 0 wraps to run on to the last word.
    for (uint32_t k = 1; k != p_word_range.length; k++)
        if (!ZVBreakIteratorNextTrueWord(t_iterator, t_word, t_word))
            break;
    ZVBreakIteratorDestroy(t_iterator);
    uint32_t t_end = t_word.offset + t_word.length;
    r_unit_range = t_end < t_start ? ZVRangeMake(t_end, 0) : ZVRangeMake(t_start, t_end - t_start);
    return true;
}

// Whether [p_start, p_end) of the string holds a word-part codepoint.
static bool ZVStringSegmentIsWord(ZVStringRef p_string, uint32_t p_start, uint32_t p_end)
{
    uint32_t t_position = p_start;
    codepoint_t t_codepoint;
    // p_end is tested before each step, so no codepoint that starts in the next segment is looked
    // at.
    while (t_position < p_end && ZVStringStepCodepointForward(p_string, t_position, t_codepoint))
        if (ZVStringCodepointIsWordPart(t_codepoint))
            return true;
    return false;
}

// Words are placed by where they end: at or before the offset they precede the range, up to its
// end they are in it, and past its end they are not counted. In "one two three", units 4 to 8 give
// 1, 1: "one" ends at 3, "two" at 7, and "three" at 13.
bool ZVStringUnmapTrueWordIndices(ZVStringRef p_string, ZVLocaleRef p_locale, ZVRange p_unit_range,
                                  ZVRange &r_word_range)
{
    uint32_t t_length = ZVStringGetLength(p_string);
    uint64_t t_end = uint64_t(p_unit_range.offset) + p_unit_range.length;
    if (t_end > t_length)
        return false;
    ZVBreakIteratorRef t_iterator;
    if (!ZVStringMakeIterator(p_string, p_locale, kZVBreakIteratorWord, t_iterator))
        return false;
    uint32_t t_start_index = 0, t_count = 0;
    int32_t t_from = 0;
    for (;;)
    {
        int32_t t_to = ZVBreakIteratorNext(t_iterator);
        if (t_to < 0 || uint64_t(t_to) > t_end)
            break;
        // The iterator also reports the stretches of spaces and punctuation between words; these
        // move t_from on but are not counted.
        if (ZVStringSegmentIsWord(p_string, uint32_t(t_from), uint32_t(t_to)))
        {
            if (uint32_t(t_to) <= p_unit_range.offset)
                t_start_index += 1;
            else
                t_count += 1;
        }
        t_from = t_to;
    }
    ZVBreakIteratorDestroy(t_iterator);
    r_word_range = ZVRangeMake(t_start_index, t_count);
    return true;
}

// Moves the iterator over offset boundaries to find the start, then on from there over length more
// to find the end. A length of 0 gives an empty range at the start of that sentence.
bool ZVStringMapSentenceIndices(ZVStringRef p_string, ZVLocaleRef p_locale, ZVRange p_sentence_range,
                                ZVRange &r_unit_range)
{
    uint32_t t_length = ZVStringGetLength(p_string);
    ZVBreakIteratorRef t_iterator;
    if (!ZVStringMakeIterator(p_string, p_locale, kZVBreakIteratorSentence, t_iterator))
        return false;
    int32_t t_first = 0;
    // The counts are capped because the iterator takes a signed number, and a larger one would
    // turn negative in the cast.
    if (p_sentence_range.offset > 0)
        t_first = ZVBreakIteratorNextN(t_iterator, int32_t(p_sentence_range.offset > INT32_MAX
                                                               ? INT32_MAX
                                                               : p_sentence_range.offset));
    if (t_first < 0)
    {
        ZVBreakIteratorDestroy(t_iterator);
        r_unit_range = ZVRangeMake(t_length, 0);
        return true;
    }
    int32_t t_second = t_first;
    if (p_sentence_range.length > 0)
    {
        t_second = ZVBreakIteratorNextN(
            t_iterator, int32_t(p_sentence_range.length > INT32_MAX ? INT32_MAX : p_sentence_range.length));
        // Running out of sentences while looking for the end means that the range reaches the end
        // of the text.
        if (t_second < 0)
            t_second = int32_t(t_length);
    }
    ZVBreakIteratorDestroy(t_iterator);
    r_unit_range = t_second < t_first ? ZVRangeMake(uint32_t(t_second), 0)
                                      : ZVRangeMake(uint32_t(t_first), uint32_t(t_second - t_first));
    return true;
}

// Each boundary stands for the sentence that begins there. With boundaries at 0, 5 and 9, unit
// range 5, 4 gives 1, 1, while 6, 2 starts inside the second sentence and gives 2, 0.
bool ZVStringUnmapSentenceIndices(ZVStringRef p_string, ZVLocaleRef p_locale, ZVRange p_unit_range,
                                  ZVRange &r_sentence_range)
{
    uint32_t t_length = ZVStringGetLength(p_string);
    uint64_t t_end = uint64_t(p_unit_range.offset) + p_unit_range.length;
    if (t_end > t_length)
        return false;
    ZVBreakIteratorRef t_iterator;
    if (!ZVStringMakeIterator(p_string, p_locale, kZVBreakIteratorSentence, t_iterator))
        return false;
    uint32_t t_start_index = 0, t_count = 0;
    for (uint32_t i = 0; i < t_end && i < t_length; i++)
        if (ZVBreakIteratorIsBoundary(t_iterator, int32_t(i)))
        {
            if (i < p_unit_range.offset)
                t_start_index += 1;
            else
                t_count += 1;
        }
    ZVBreakIteratorDestroy(t_iterator);
    r_sentence_range = ZVRangeMake(t_start_index, t_count);
    return true;
}

// Where units and the requested kind coincide, the range is handed back as given, without
// clipping, so a caller can get a range past the end. The functions used otherwise clip it to the
// text.
bool ZVStringMapIndices(ZVStringRef p_string, uint32_t p_kind, ZVRange p_range, ZVRange &r_unit_range)
{
    if (p_kind == kZVStringUnitCodeunit || (p_kind == kZVStringUnitCodepoint && ZVStringIsBasic(p_string)) ||
        (p_kind != kZVStringUnitCodepoint && ZVStringIsTrivial(p_string)))
    {
        r_unit_range = p_range;
        return true;
    }
    if (p_kind == kZVStringUnitCodepoint)
        return ZVStringMapCodepointIndices(p_string, p_range, r_unit_range);
    // Any kind other than code unit and codepoint is treated as characters.
    return ZVStringMapGraphemeIndices(p_string, p_range, r_unit_range);
}

// The reverse of ZVStringMapIndices, with the same shortcut. It can fail: the codepoint walk
// refuses a unit range that runs past the end.
bool ZVStringUnmapIndices(ZVStringRef p_string, uint32_t p_kind, ZVRange p_unit_range, ZVRange &r_range)
{
    if (p_kind == kZVStringUnitCodeunit || (p_kind == kZVStringUnitCodepoint && ZVStringIsBasic(p_string)) ||
        (p_kind != kZVStringUnitCodepoint && ZVStringIsTrivial(p_string)))
    {
        r_range = p_unit_range;
        return true;
    }
    if (p_kind == kZVStringUnitCodepoint)
        return ZVStringUnmapCodepointIndices(p_string, p_unit_range, r_range);
    return ZVStringUnmapGraphemeIndices(p_string, p_unit_range, r_range);
}

// ---- Normalised copies.

typedef bool (*ZVNormaliseFunction)(const unichar_t *, uint32_t, unichar_t *&, uint32_t &);

// Shared body of the four forms below. p_native_is_normal tells it to copy a native string
// directly, without running the normaliser or changing the storage of p_string.
static bool ZVStringNormalizedCopy(ZVStringRef p_string, ZVNormaliseFunction p_normalise, bool p_native_is_normal,
                                   ZVStringRef &r_copy)
{
    if (p_native_is_normal && ZVStringIsNative(p_string))
        return ZVStringCopy(p_string, r_copy);
    // The UTF-16 units (native storage turns UTF-16 in place, its text unchanged).
    const unichar_t *t_units = ZVStringGetCharPtr(p_string);
    if (t_units == nullptr)
        return false;
    unichar_t *t_normalised;
    uint32_t t_length;
    if (!p_normalise(t_units, ZVStringGetLength(p_string), t_normalised, t_length))
        return false;
    bool t_success = ZVStringCreateWithChars(t_normalised, t_length, r_copy);
    // The normaliser's buffer is released whether or not the string could be made from it.
    ZVMemoryDeallocate(t_normalised);
    return t_success;
}

// The accented letters of Windows-1252 are single composed codepoints, which is the form NFC asks
// for, so native text passes through as it is.
bool ZVStringNormalizedCopyNFC(ZVStringRef p_string, ZVStringRef &r_copy)
{
    return ZVStringNormalizedCopy(p_string, ZVUnicodeNormaliseNFC, true, r_copy);
}

// Native text still has to be normalised here: byte 0xE9 is one codepoint that decomposes to e and
// U+0301.
bool ZVStringNormalizedCopyNFD(ZVStringRef p_string, ZVStringRef &r_copy)
{
    return ZVStringNormalizedCopy(p_string, ZVUnicodeNormaliseNFD, false, r_copy);
}

bool ZVStringNormalizedCopyNFKC(ZVStringRef p_string, ZVStringRef &r_copy)
{
    return ZVStringNormalizedCopy(p_string, ZVUnicodeNormaliseNFKC, true, r_copy);
}

bool ZVStringNormalizedCopyNFKD(ZVStringRef p_string, ZVStringRef &r_copy)
{
    return ZVStringNormalizedCopy(p_string, ZVUnicodeNormaliseNFKD, false, r_copy);
}

bool ZVStringResolvesLeftToRight(ZVStringRef p_string)
{
    // Windows-1252 has no right-to-left letters, so text that fits it needs no search for its
    // first strong character.
    if (ZVStringIsNative(p_string) || ZVStringCanBeNative(p_string))
        return true;
    return !ZVBidiIsFirstStrongRightToLeft(p_string, 0);
}
