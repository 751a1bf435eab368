// Locales and their break iterators. A locale is reference-counted (not a foundation value) and creates
// each kind of break iterator once; every wrapper of one locale and kind shares that ICU iterator.
#pragma once

#include "foundation/unicode.h"

// The foundation's "en_US" locale, alive between the foundation's initialise and finalise.
extern ZVLocaleRef kZVDefaultLocale;

// Break iterator kinds.
enum ZVBreakIteratorKind : uint32_t
{
    kZVBreakIteratorCharacter = 0,
    kZVBreakIteratorWord = 1,
    kZVBreakIteratorLine = 2,
    kZVBreakIteratorSentence = 3,
    kZVBreakIteratorTitle = 4,
};

typedef struct __ZVBreakIterator *ZVBreakIteratorRef;

// The name goes to ICU as it stands; an unknown name still gives a locale (ICU's fallback), so this fails
// only for lack of memory.
bool ZVLocaleCreateWithName(const char *p_name, ZVLocaleRef &r_locale);
// From a Windows locale identifier, converted by ICU; false when ICU knows no name for it.
bool ZVLocaleCreateWithLCID(uint32_t p_lcid, ZVLocaleRef &r_locale);
ZVLocaleRef ZVLocaleRetain(ZVLocaleRef p_locale);
void ZVLocaleRelease(ZVLocaleRef p_locale);

// The name in ICU's form ("en_US"), lent; null, with an error pending, when only the shared ICU can say it
// and it cannot be opened.
const char *ZVLocaleGetICUName(ZVLocaleRef p_locale);
// The locale's name ("en_US"), language ("en"), country ("US") and script codes, cached in the locale
// and lent to the caller; null only when memory ran out making them.
ZVStringRef ZVLocaleGetName(ZVLocaleRef p_locale);
ZVStringRef ZVLocaleGetLanguage(ZVLocaleRef p_locale);
ZVStringRef ZVLocaleGetCountry(ZVLocaleRef p_locale);
ZVStringRef ZVLocaleGetScript(ZVLocaleRef p_locale);
// The name for display in the default locale's language ("English (United States)"), a new string.
bool ZVLocaleCopyDisplayName(ZVLocaleRef p_locale, ZVStringRef &r_name);

// A new wrapper over the locale's shared iterator of the kind (made on first use); the wrapper keeps the
// locale alive. A kind above 4 gives a wrapper with no iterator, whose calls answer -1 and false. False
// when ICU cannot make the iterator.
bool ZVLocaleGetBreakIterator(ZVLocaleRef p_locale, uint32_t p_kind, ZVBreakIteratorRef &r_iterator);
void ZVBreakIteratorDestroy(ZVBreakIteratorRef p_iterator);
// Copies the text into the wrapper and points the shared iterator at it, at its start.
bool ZVBreakIteratorSetText(ZVBreakIteratorRef p_iterator, const unichar_t *p_chars, uint32_t p_length);
// Boundary positions in code units; -1 when there is none.
int32_t ZVBreakIteratorNext(ZVBreakIteratorRef p_iterator);
int32_t ZVBreakIteratorNextN(ZVBreakIteratorRef p_iterator, int32_t p_count);
bool ZVBreakIteratorIsBoundary(ZVBreakIteratorRef p_iterator, int32_t p_offset);
int32_t ZVBreakIteratorPreceding(ZVBreakIteratorRef p_iterator, int32_t p_offset);
int32_t ZVBreakIteratorFollowing(ZVBreakIteratorRef p_iterator, int32_t p_offset);
// The first true word (a word-iterator segment holding an Alphabetic or decimal-digit codepoint) that
// starts at or after the end of p_previous ({0, 0} for the first); false when there is none left.
bool ZVBreakIteratorNextTrueWord(ZVBreakIteratorRef p_iterator, ZVRange p_previous, ZVRange &r_word);
// The text the wrapper holds.
const unichar_t *ZVBreakIteratorGetChars(ZVBreakIteratorRef p_iterator);
uint32_t ZVBreakIteratorGetLength(ZVBreakIteratorRef p_iterator);
