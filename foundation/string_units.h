// Strings seen as codepoints, characters (grapheme clusters), true words and sentences rather than code
// units: stepping, boundaries, the mapping of ranges between unit kinds, normalised copies and the reading
// direction. Every call takes the shortcut the string's cached facts allow (native or trivial: one unit per
// character; basic: one unit per codepoint) before it walks the text.
#pragma once

#include "foundation/locale.h"
#include "foundation/string.h"
#include "foundation/value.h"

// Unit kinds of ZVStringMapIndices and ZVStringUnmapIndices; any other value means characters.
enum ZVStringUnitKind : uint32_t
{
    kZVStringUnitCodeunit = 0,
    kZVStringUnitCodepoint = 1,
    kZVStringUnitCharacter = 2,
};

// The inputs are not checked.
codepoint_t ZVStringSurrogatesToCodepoint(unichar_t p_high, unichar_t p_low);
// Writes one or two units and returns how many.
uint32_t ZVStringCodepointToSurrogates(codepoint_t p_codepoint, unichar_t *r_units);
// True when the string is UTF-16 and units index and index + 1 are a high and a low surrogate.
bool ZVStringIsValidSurrogatePair(ZVStringRef p_string, uint32_t p_index);
bool ZVStringIsGraphemeClusterBoundary(ZVStringRef p_string, uint32_t p_index);
// Alphabetic or a decimal digit: what makes a segment a true word.
bool ZVStringCodepointIsWordPart(codepoint_t p_codepoint);

// Mapped ranges are {offset, length} in code units; unmapped ranges {first unit of the kind, count}.
// The map calls clip to the string; the unmap calls of codepoints, true words and sentences answer false
// (no error) when the unit range ends beyond the string.
bool ZVStringMapCodepointIndices(ZVStringRef p_string, ZVRange p_codepoint_range, ZVRange &r_unit_range);
bool ZVStringUnmapCodepointIndices(ZVStringRef p_string, ZVRange p_unit_range, ZVRange &r_codepoint_range);
bool ZVStringMapGraphemeIndices(ZVStringRef p_string, ZVRange p_char_range, ZVRange &r_unit_range);
bool ZVStringUnmapGraphemeIndices(ZVStringRef p_string, ZVRange p_unit_range, ZVRange &r_char_range);
// The break-iterator forms fail when the locale cannot make its iterator. A true-word count of 0 runs to
// the last word of the text: callers pass at least 1.
bool ZVStringMapTrueWordIndices(ZVStringRef p_string, ZVLocaleRef p_locale, ZVRange p_word_range,
                                ZVRange &r_unit_range);
bool ZVStringUnmapTrueWordIndices(ZVStringRef p_string, ZVLocaleRef p_locale, ZVRange p_unit_range,
                                  ZVRange &r_word_range);
bool ZVStringMapSentenceIndices(ZVStringRef p_string, ZVLocaleRef p_locale, ZVRange p_sentence_range,
                                ZVRange &r_unit_range);
bool ZVStringUnmapSentenceIndices(ZVStringRef p_string, ZVLocaleRef p_locale, ZVRange p_unit_range,
                                  ZVRange &r_sentence_range);
// Code units, characters of a trivial string and codepoints of a basic string give the range unchanged.
bool ZVStringMapIndices(ZVStringRef p_string, uint32_t p_kind, ZVRange p_range, ZVRange &r_unit_range);
bool ZVStringUnmapIndices(ZVStringRef p_string, uint32_t p_kind, ZVRange p_unit_range, ZVRange &r_range);

// Immutable normalised copies, native whenever the result fits the code page.
bool ZVStringNormalizedCopyNFC(ZVStringRef p_string, ZVStringRef &r_copy);
bool ZVStringNormalizedCopyNFD(ZVStringRef p_string, ZVStringRef &r_copy);
bool ZVStringNormalizedCopyNFKC(ZVStringRef p_string, ZVStringRef &r_copy);
bool ZVStringNormalizedCopyNFKD(ZVStringRef p_string, ZVStringRef &r_copy);

// True unless the first strong character of the text is right-to-left.
bool ZVStringResolvesLeftToRight(ZVStringRef p_string);

// Internal, shared with the character chunks and fields.
// Where the character after the one starting at the index begins; -1 when that is the end of the string.
int32_t ZVStringGetNextCharacterBoundary(ZVStringRef p_string, uint32_t p_index);
// Where the character before the index begins; -1 when the index is 0.
int32_t ZVStringGetPreviousCharacterBoundary(ZVStringRef p_string, uint32_t p_index);
// One codepoint forward from x_index (advancing it by 1 or 2), or back (moving it back); false at the end
// (at 0).
bool ZVStringStepCodepointForward(ZVStringRef p_string, uint32_t &x_index, codepoint_t &r_codepoint);
bool ZVStringStepCodepointBackward(ZVStringRef p_string, uint32_t &x_index, codepoint_t &r_codepoint);
