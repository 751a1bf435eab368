// Locales over ICU locales, with their cached names and the five break iterators each creates once.
#include "foundation/locale.h"

#include <new>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>

#include "foundation/locale_private.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/unicode_private.h"

static constexpr uint32_t kZVBreakIteratorKindCount = 5;

struct __ZVLocale
{
    // The ICU locale is made straight from the name: a default-made one would first work out the process's
    // own locale (its environment, ICU's table of locales), which start-up never needs.
    explicit __ZVLocale(const char *p_name) : locale(p_name)
    {
    }

    int32_t references = 1;
    icu::Locale locale;
    ZVStringRef name = nullptr;
    ZVStringRef language = nullptr;
    ZVStringRef country = nullptr;
    ZVStringRef script = nullptr;
    icu::BreakIterator *iterators[kZVBreakIteratorKindCount] = {};
    // The wrapper whose text each shared iterator currently walks; the iterator reads that wrapper's buffer.
    ZVBreakIteratorRef text_owners[kZVBreakIteratorKindCount] = {};
};

struct __ZVBreakIterator
{
    ZVLocaleRef locale;
    uint32_t kind;
    icu::BreakIterator *iterator;
    unichar_t *text;
    uint32_t length;
};

ZVLocaleRef kZVDefaultLocale = nullptr;

bool ZVLocaleInitialize()
{
    return ZVLocaleCreateWithName("en_US", kZVDefaultLocale);
}

void ZVLocaleFinalize()
{
    ZVLocaleRelease(kZVDefaultLocale);
    kZVDefaultLocale = nullptr;
}

bool ZVLocaleCreateWithName(const char *p_name, ZVLocaleRef &r_locale)
{
    void *t_block;
    if (!ZVMemoryNew(sizeof(__ZVLocale), t_block))
        return false;
    r_locale = new (t_block) __ZVLocale(p_name);
    return true;
}

bool ZVLocaleCreateWithLCID(uint32_t p_lcid, ZVLocaleRef &r_locale)
{
    UErrorCode t_status = U_ZERO_ERROR;
    int32_t t_length = uloc_getLocaleForLCID(p_lcid, nullptr, 0, &t_status);
    if (U_FAILURE(t_status) && t_status != U_BUFFER_OVERFLOW_ERROR)
        return false;
    if (t_length <= 0)
        return false;

    char *t_name;
    if (!ZVMemoryAllocate(size_t(t_length) + 1, t_name))
        return false;
    t_status = U_ZERO_ERROR;
    uloc_getLocaleForLCID(p_lcid, t_name, t_length + 1, &t_status);
    bool t_success = U_SUCCESS(t_status) && ZVLocaleCreateWithName(t_name, r_locale);
    ZVMemoryDeallocate(t_name);
    return t_success;
}

ZVLocaleRef ZVLocaleRetain(ZVLocaleRef p_locale)
{
    if (p_locale != nullptr)
        p_locale->references += 1;
    return p_locale;
}

void ZVLocaleRelease(ZVLocaleRef p_locale)
{
    if (p_locale == nullptr || --p_locale->references > 0)
        return;
    ZVValueRelease(p_locale->name);
    ZVValueRelease(p_locale->language);
    ZVValueRelease(p_locale->country);
    ZVValueRelease(p_locale->script);
    // Every wrapper holds a reference, so no wrapper outlives its iterator.
    for (uint32_t i = 0; i < kZVBreakIteratorKindCount; i++)
        delete p_locale->iterators[i];
    p_locale->~__ZVLocale();
    ZVMemoryDelete(p_locale);
}

const icu::Locale &ZVLocaleGetICULocale(ZVLocaleRef p_locale)
{
    return p_locale->locale;
}

static ZVStringRef ZVLocaleCacheString(ZVStringRef &x_slot, const char *p_value)
{
    if (x_slot == nullptr && !ZVStringCreateWithCString(p_value, x_slot))
        x_slot = nullptr;
    return x_slot;
}

ZVStringRef ZVLocaleGetName(ZVLocaleRef p_locale)
{
    return ZVLocaleCacheString(p_locale->name, p_locale->locale.getName());
}

ZVStringRef ZVLocaleGetLanguage(ZVLocaleRef p_locale)
{
    return ZVLocaleCacheString(p_locale->language, p_locale->locale.getLanguage());
}

ZVStringRef ZVLocaleGetCountry(ZVLocaleRef p_locale)
{
    return ZVLocaleCacheString(p_locale->country, p_locale->locale.getCountry());
}

ZVStringRef ZVLocaleGetScript(ZVLocaleRef p_locale)
{
    return ZVLocaleCacheString(p_locale->script, p_locale->locale.getScript());
}

bool ZVLocaleCopyDisplayName(ZVLocaleRef p_locale, ZVStringRef &r_name)
{
    icu::UnicodeString t_display;
    const icu::Locale &t_in = kZVDefaultLocale != nullptr ? kZVDefaultLocale->locale : p_locale->locale;
    p_locale->locale.getDisplayName(t_in, t_display);
    return ZVStringCreateWithChars(t_display.getBuffer(), uint32_t(t_display.length()), r_name);
}

// ---- Break iterators.

static icu::BreakIterator *ZVLocaleCreateICUIterator(const icu::Locale &p_locale, uint32_t p_kind,
                                                     UErrorCode &x_status)
{
    switch (p_kind)
    {
    case kZVBreakIteratorCharacter:
        return icu::BreakIterator::createCharacterInstance(p_locale, x_status);
    case kZVBreakIteratorWord:
        return icu::BreakIterator::createWordInstance(p_locale, x_status);
    case kZVBreakIteratorLine:
        return icu::BreakIterator::createLineInstance(p_locale, x_status);
    case kZVBreakIteratorSentence:
        return icu::BreakIterator::createSentenceInstance(p_locale, x_status);
    default:
        return icu::BreakIterator::createTitleInstance(p_locale, x_status);
    }
}

bool ZVLocaleGetBreakIterator(ZVLocaleRef p_locale, uint32_t p_kind, ZVBreakIteratorRef &r_iterator)
{
    icu::BreakIterator *t_shared = nullptr;
    if (p_kind < kZVBreakIteratorKindCount)
    {
        if (p_locale->iterators[p_kind] == nullptr)
        {
            UErrorCode t_status = U_ZERO_ERROR;
            icu::BreakIterator *t_created = ZVLocaleCreateICUIterator(p_locale->locale, p_kind, t_status);
            if (U_FAILURE(t_status) || t_created == nullptr)
            {
                delete t_created;
                return false;
            }
            p_locale->iterators[p_kind] = t_created;
        }
        t_shared = p_locale->iterators[p_kind];
    }

    void *t_block;
    if (!ZVMemoryNew(sizeof(__ZVBreakIterator), t_block))
        return false;
    __ZVBreakIterator *t_iterator = static_cast<__ZVBreakIterator *>(t_block);
    t_iterator->locale = ZVLocaleRetain(p_locale);
    t_iterator->kind = p_kind;
    t_iterator->iterator = t_shared;
    r_iterator = t_iterator;
    return true;
}

// Points the shared iterator at an empty text, so that it never reads a buffer that is about to go.
static void ZVBreakIteratorDetachText(ZVBreakIteratorRef p_iterator)
{
    if (p_iterator->locale == nullptr || p_iterator->iterator == nullptr)
        return;
    if (p_iterator->locale->text_owners[p_iterator->kind] != p_iterator)
        return;
    static const UChar s_empty[1] = {0};
    UErrorCode t_status = U_ZERO_ERROR;
    UText *t_text = utext_openUChars(nullptr, s_empty, 0, &t_status);
    if (U_SUCCESS(t_status))
        p_iterator->iterator->setText(t_text, t_status);
    utext_close(t_text);
    p_iterator->locale->text_owners[p_iterator->kind] = nullptr;
}

void ZVBreakIteratorDestroy(ZVBreakIteratorRef p_iterator)
{
    if (p_iterator == nullptr)
        return;
    ZVBreakIteratorDetachText(p_iterator);
    ZVMemoryDeallocate(p_iterator->text);
    ZVLocaleRelease(p_iterator->locale);
    ZVMemoryDelete(p_iterator);
}

bool ZVBreakIteratorSetText(ZVBreakIteratorRef p_iterator, const unichar_t *p_chars, uint32_t p_length)
{
    unichar_t *t_text;
    if (!ZVMemoryAllocate((size_t(p_length) + 1) * sizeof(unichar_t), t_text))
        return false;
    for (uint32_t i = 0; i < p_length; i++)
        t_text[i] = p_chars[i];
    t_text[p_length] = 0;

    ZVBreakIteratorDetachText(p_iterator);
    ZVMemoryDeallocate(p_iterator->text);
    p_iterator->text = t_text;
    p_iterator->length = p_length;
    if (p_iterator->iterator == nullptr || p_iterator->locale == nullptr)
        return true;

    // The iterator keeps a shallow clone of the UText, which reads this wrapper's buffer in place.
    UErrorCode t_status = U_ZERO_ERROR;
    UText *t_utext = utext_openUChars(nullptr, t_text, int64_t(p_length), &t_status);
    if (U_SUCCESS(t_status))
        p_iterator->iterator->setText(t_utext, t_status);
    utext_close(t_utext);
    if (U_FAILURE(t_status))
        return false;
    p_iterator->locale->text_owners[p_iterator->kind] = p_iterator;
    return true;
}

// The shared iterator, when it is walking this wrapper's text.
static icu::BreakIterator *ZVBreakIteratorGetActive(ZVBreakIteratorRef p_iterator)
{
    if (p_iterator == nullptr || p_iterator->iterator == nullptr || p_iterator->locale == nullptr)
        return nullptr;
    if (p_iterator->locale->text_owners[p_iterator->kind] != p_iterator)
        return nullptr;
    return p_iterator->iterator;
}

// Moves the shared iterator when it is walking this wrapper's text; -1 when it is not, or when there is no
// boundary to move to.
template <typename Move> static int32_t ZVBreakIteratorMove(ZVBreakIteratorRef p_iterator, Move p_move)
{
    icu::BreakIterator *t_iterator = ZVBreakIteratorGetActive(p_iterator);
    if (t_iterator == nullptr)
        return -1;
    int32_t t_boundary = p_move(*t_iterator);
    return t_boundary == icu::BreakIterator::DONE ? -1 : t_boundary;
}

int32_t ZVBreakIteratorNext(ZVBreakIteratorRef p_iterator)
{
    return ZVBreakIteratorMove(p_iterator, [](icu::BreakIterator &x_iterator) { return x_iterator.next(); });
}

int32_t ZVBreakIteratorNextN(ZVBreakIteratorRef p_iterator, int32_t p_count)
{
    return ZVBreakIteratorMove(p_iterator, [&](icu::BreakIterator &x_iterator) { return x_iterator.next(p_count); });
}

bool ZVBreakIteratorIsBoundary(ZVBreakIteratorRef p_iterator, int32_t p_offset)
{
    icu::BreakIterator *t_iterator = ZVBreakIteratorGetActive(p_iterator);
    if (t_iterator == nullptr || p_offset < 0 || uint32_t(p_offset) > p_iterator->length)
        return false;
    return t_iterator->isBoundary(p_offset);
}

int32_t ZVBreakIteratorPreceding(ZVBreakIteratorRef p_iterator, int32_t p_offset)
{
    return ZVBreakIteratorMove(p_iterator,
                               [&](icu::BreakIterator &x_iterator) { return x_iterator.preceding(p_offset); });
}

int32_t ZVBreakIteratorFollowing(ZVBreakIteratorRef p_iterator, int32_t p_offset)
{
    return ZVBreakIteratorMove(p_iterator,
                               [&](icu::BreakIterator &x_iterator) { return x_iterator.following(p_offset); });
}

// Whether [p_start, p_end) of the text holds an Alphabetic or decimal-digit codepoint.
static bool ZVBreakIteratorSegmentIsWord(ZVBreakIteratorRef p_iterator, uint32_t p_start, uint32_t p_end)
{
    uint32_t i = p_start;
    while (i < p_end)
    {
        UChar32 t_codepoint;
        U16_NEXT(p_iterator->text, i, p_end, t_codepoint);
        if (ZVUnicodeIsAlphabetic(codepoint_t(t_codepoint)) || ZVUnicodeIsDecimalDigit(codepoint_t(t_codepoint)))
            return true;
    }
    return false;
}

bool ZVBreakIteratorNextTrueWord(ZVBreakIteratorRef p_iterator, ZVRange p_previous, ZVRange &r_word)
{
    icu::BreakIterator *t_iterator = ZVBreakIteratorGetActive(p_iterator);
    if (t_iterator == nullptr)
        return false;
    uint64_t t_start64 = uint64_t(p_previous.offset) + p_previous.length;
    if (t_start64 >= p_iterator->length)
        return false;
    int32_t t_start = int32_t(t_start64);
    for (;;)
    {
        int32_t t_end = t_iterator->following(t_start);
        if (t_end == icu::BreakIterator::DONE || t_end <= t_start)
            return false;
        if (ZVBreakIteratorSegmentIsWord(p_iterator, uint32_t(t_start), uint32_t(t_end)))
        {
            r_word = ZVRangeMake(uint32_t(t_start), uint32_t(t_end - t_start));
            return true;
        }
        t_start = t_end;
    }
}

const unichar_t *ZVBreakIteratorGetChars(ZVBreakIteratorRef p_iterator)
{
    return p_iterator->text;
}

uint32_t ZVBreakIteratorGetLength(ZVBreakIteratorRef p_iterator)
{
    return p_iterator->length;
}
