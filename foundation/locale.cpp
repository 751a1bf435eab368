// Locales by their ICU names, with their cached parts and the five break iterators each creates once. ICU's
// locale services come from the system's shared ICU on first need (foundation/icu_shared_private.h): a
// locale that is only made and named, as at start-up, never opens it.
#include "foundation/locale.h"

#include <cstring>
#include <new>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "foundation/icu_shared_private.h"
#include "foundation/locale_private.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/unicode_private.h"

static constexpr uint32_t kZVBreakIteratorKindCount = 5;

struct __ZVLocale
{
    int32_t references = 1;
    // The name as given, and ICU's form of it once asked for.
    char *given_name = nullptr;
    char *icu_name = nullptr;
    ZVStringRef name = nullptr;
    ZVStringRef language = nullptr;
    ZVStringRef country = nullptr;
    ZVStringRef script = nullptr;
    UBreakIterator *iterators[kZVBreakIteratorKindCount] = {};
    // The wrapper whose text each shared iterator currently walks; the iterator reads that wrapper's buffer.
    ZVBreakIteratorRef text_owners[kZVBreakIteratorKindCount] = {};
};

struct __ZVBreakIterator
{
    ZVLocaleRef locale;
    uint32_t kind;
    UBreakIterator *iterator;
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

static char *ZVLocaleCopyCString(const char *p_chars, size_t p_length)
{
    char *t_copy;
    if (!ZVMemoryAllocate(p_length + 1, t_copy))
        return nullptr;
    memcpy(t_copy, p_chars, p_length);
    t_copy[p_length] = '\0';
    return t_copy;
}

bool ZVLocaleCreateWithName(const char *p_name, ZVLocaleRef &r_locale)
{
    char *t_name = ZVLocaleCopyCString(p_name, strlen(p_name));
    void *t_block;
    if (t_name == nullptr || !ZVMemoryNew(sizeof(__ZVLocale), t_block))
    {
        ZVMemoryDeallocate(t_name);
        return false;
    }
    r_locale = new (t_block) __ZVLocale;
    r_locale->given_name = t_name;
    return true;
}

bool ZVLocaleCreateWithLCID(uint32_t p_lcid, ZVLocaleRef &r_locale)
{
    const ZVIcuLocaleFunctions *t_icu = ZVIcuGetLocaleFunctions();
    if (t_icu == nullptr)
        return false;
    UErrorCode t_status = U_ZERO_ERROR;
    int32_t t_length = t_icu->get_locale_for_lcid(p_lcid, nullptr, 0, &t_status);
    if (U_FAILURE(t_status) && t_status != U_BUFFER_OVERFLOW_ERROR)
        return false;
    if (t_length <= 0)
        return false;

    char *t_name;
    if (!ZVMemoryAllocate(size_t(t_length) + 1, t_name))
        return false;
    t_status = U_ZERO_ERROR;
    t_icu->get_locale_for_lcid(p_lcid, t_name, t_length + 1, &t_status);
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
    // Every wrapper holds a reference, so no wrapper outlives its iterator; an iterator was only made through
    // the shared ICU, which is then open.
    for (uint32_t i = 0; i < kZVBreakIteratorKindCount; i++)
        if (p_locale->iterators[i] != nullptr)
            ZVIcuGetLocaleFunctions()->break_close(p_locale->iterators[i]);
    ZVMemoryDeallocate(p_locale->given_name);
    ZVMemoryDeallocate(p_locale->icu_name);
    p_locale->~__ZVLocale();
    ZVMemoryDelete(p_locale);
}

// Whether ICU would give the name back as it stands: two lowercase letters, alone or with an underscore and
// two capitals ("en", "en_US"). Such a name's parts are read from it without ICU.
static bool ZVLocaleNameIsPlain(const char *p_name)
{
    auto t_lower = [](char c) { return c >= 'a' && c <= 'z'; };
    auto t_upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    if (!t_lower(p_name[0]) || !t_lower(p_name[1]))
        return false;
    if (p_name[2] == '\0')
        return true;
    return p_name[2] == '_' && t_upper(p_name[3]) && t_upper(p_name[4]) && p_name[5] == '\0';
}

// Fills the buffer through one of ICU's name functions, growing it when the answer is longer.
template <typename Read> static char *ZVLocaleReadName(Read p_read)
{
    char t_buffer[ULOC_FULLNAME_CAPACITY];
    UErrorCode t_status = U_ZERO_ERROR;
    int32_t t_length = p_read(t_buffer, int32_t(sizeof(t_buffer)), t_status);
    if (t_status == U_BUFFER_OVERFLOW_ERROR || t_status == U_STRING_NOT_TERMINATED_WARNING)
    {
        char *t_long;
        if (t_length < 0 || !ZVMemoryAllocate(size_t(t_length) + 1, t_long))
            return nullptr;
        t_status = U_ZERO_ERROR;
        p_read(t_long, t_length + 1, t_status);
        if (U_FAILURE(t_status))
        {
            ZVMemoryDeallocate(t_long);
            return nullptr;
        }
        return t_long;
    }
    if (U_FAILURE(t_status) || t_length < 0)
        return nullptr;
    return ZVLocaleCopyCString(t_buffer, size_t(t_length));
}

const char *ZVLocaleGetICUName(ZVLocaleRef p_locale)
{
    if (p_locale->icu_name != nullptr)
        return p_locale->icu_name;
    if (ZVLocaleNameIsPlain(p_locale->given_name))
        return p_locale->given_name;
    const ZVIcuLocaleFunctions *t_icu = ZVIcuGetLocaleFunctions();
    if (t_icu == nullptr)
        return nullptr;
    p_locale->icu_name = ZVLocaleReadName([&](char *p_buffer, int32_t p_capacity, UErrorCode &x_status) {
        return t_icu->get_name(p_locale->given_name, p_buffer, p_capacity, &x_status);
    });
    return p_locale->icu_name;
}

static ZVStringRef ZVLocaleCacheString(ZVStringRef &x_slot, const char *p_value)
{
    if (x_slot == nullptr && (p_value == nullptr || !ZVStringCreateWithCString(p_value, x_slot)))
        x_slot = nullptr;
    return x_slot;
}

// One part of the name through ICU's reader of it, or from a plain name's own letters.
static ZVStringRef ZVLocaleCachePart(ZVLocaleRef p_locale, ZVStringRef &x_slot, size_t p_plain_offset,
                                     size_t p_plain_length,
                                     decltype(&uloc_getLanguage) ZVIcuLocaleFunctions::*p_reader)
{
    if (x_slot != nullptr)
        return x_slot;
    const char *t_name = ZVLocaleGetICUName(p_locale);
    if (t_name == nullptr)
        return nullptr;
    char *t_part;
    if (ZVLocaleNameIsPlain(t_name))
        t_part = ZVLocaleCopyCString(t_name + p_plain_offset, strlen(t_name) > p_plain_offset ? p_plain_length : 0);
    else
    {
        const ZVIcuLocaleFunctions *t_icu = ZVIcuGetLocaleFunctions();
        if (t_icu == nullptr)
            return nullptr;
        t_part = ZVLocaleReadName([&](char *p_buffer, int32_t p_capacity, UErrorCode &x_status) {
            return (t_icu->*p_reader)(t_name, p_buffer, p_capacity, &x_status);
        });
    }
    ZVLocaleCacheString(x_slot, t_part);
    ZVMemoryDeallocate(t_part);
    return x_slot;
}

ZVStringRef ZVLocaleGetName(ZVLocaleRef p_locale)
{
    return ZVLocaleCacheString(p_locale->name, ZVLocaleGetICUName(p_locale));
}

ZVStringRef ZVLocaleGetLanguage(ZVLocaleRef p_locale)
{
    return ZVLocaleCachePart(p_locale, p_locale->language, 0, 2, &ZVIcuLocaleFunctions::get_language);
}

ZVStringRef ZVLocaleGetCountry(ZVLocaleRef p_locale)
{
    return ZVLocaleCachePart(p_locale, p_locale->country, 3, 2, &ZVIcuLocaleFunctions::get_country);
}

ZVStringRef ZVLocaleGetScript(ZVLocaleRef p_locale)
{
    return ZVLocaleCachePart(p_locale, p_locale->script, 0, 0, &ZVIcuLocaleFunctions::get_script);
}

bool ZVLocaleCopyDisplayName(ZVLocaleRef p_locale, ZVStringRef &r_name)
{
    const ZVIcuLocaleFunctions *t_icu = ZVIcuGetLocaleFunctions();
    const char *t_name = t_icu != nullptr ? ZVLocaleGetICUName(p_locale) : nullptr;
    const char *t_in = kZVDefaultLocale != nullptr ? ZVLocaleGetICUName(kZVDefaultLocale) : t_name;
    if (t_name == nullptr || t_in == nullptr)
        return false;
    // ICU gives an empty name for a failure, as its locale's display name does.
    UChar t_buffer[256];
    UErrorCode t_status = U_ZERO_ERROR;
    int32_t t_length = t_icu->get_display_name(t_name, t_in, t_buffer, 256, &t_status);
    if (t_status == U_BUFFER_OVERFLOW_ERROR)
    {
        unichar_t *t_long;
        if (!ZVMemoryAllocate((size_t(t_length) + 1) * sizeof(unichar_t), t_long))
            return false;
        t_status = U_ZERO_ERROR;
        t_length = t_icu->get_display_name(t_name, t_in, t_long, t_length + 1, &t_status);
        bool t_success = ZVStringCreateWithChars(t_long, U_SUCCESS(t_status) ? uint32_t(t_length) : 0, r_name);
        ZVMemoryDeallocate(t_long);
        return t_success;
    }
    return ZVStringCreateWithChars(t_buffer, U_SUCCESS(t_status) ? uint32_t(t_length) : 0, r_name);
}

// ---- Break iterators.

static const UBreakIteratorType kZVBreakIteratorTypes[kZVBreakIteratorKindCount] = {
    UBRK_CHARACTER, UBRK_WORD, UBRK_LINE, UBRK_SENTENCE, UBRK_TITLE};

bool ZVLocaleGetBreakIterator(ZVLocaleRef p_locale, uint32_t p_kind, ZVBreakIteratorRef &r_iterator)
{
    UBreakIterator *t_shared = nullptr;
    if (p_kind < kZVBreakIteratorKindCount)
    {
        if (p_locale->iterators[p_kind] == nullptr)
        {
            const ZVIcuLocaleFunctions *t_icu = ZVIcuGetLocaleFunctions();
            if (t_icu == nullptr)
                return false;
            // ICU makes its locale from the name as given, as it would for a locale of its own.
            UErrorCode t_status = U_ZERO_ERROR;
            UBreakIterator *t_created =
                t_icu->break_open(kZVBreakIteratorTypes[p_kind], p_locale->given_name, nullptr, 0, &t_status);
            if (U_FAILURE(t_status) || t_created == nullptr)
            {
                if (t_created != nullptr)
                    t_icu->break_close(t_created);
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
    ZVIcuGetLocaleFunctions()->break_set_text(p_iterator->iterator, s_empty, 0, &t_status);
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

    // The iterator keeps a shallow clone of ICU's text over this wrapper's buffer, which it reads in place.
    UErrorCode t_status = U_ZERO_ERROR;
    ZVIcuGetLocaleFunctions()->break_set_text(p_iterator->iterator, t_text, int32_t(p_length), &t_status);
    if (U_FAILURE(t_status))
        return false;
    p_iterator->locale->text_owners[p_iterator->kind] = p_iterator;
    return true;
}

// The shared iterator, when it is walking this wrapper's text.
static UBreakIterator *ZVBreakIteratorGetActive(ZVBreakIteratorRef p_iterator)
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
    UBreakIterator *t_iterator = ZVBreakIteratorGetActive(p_iterator);
    if (t_iterator == nullptr)
        return -1;
    int32_t t_boundary = p_move(*ZVIcuGetLocaleFunctions(), t_iterator);
    return t_boundary == UBRK_DONE ? -1 : t_boundary;
}

int32_t ZVBreakIteratorNext(ZVBreakIteratorRef p_iterator)
{
    return ZVBreakIteratorMove(p_iterator, [](const ZVIcuLocaleFunctions &p_icu, UBreakIterator *p_break) {
        return p_icu.break_next(p_break);
    });
}

int32_t ZVBreakIteratorNextN(ZVBreakIteratorRef p_iterator, int32_t p_count)
{
    // ICU's iterators move by a count themselves (a sentence iterator that skips abbreviations its own way),
    // which its C interface leaves out. What ubrk_open made is ICU's BreakIterator (its C functions cast it
    // so), and the move is a virtual call into the shared ICU.
    return ZVBreakIteratorMove(p_iterator, [&](const ZVIcuLocaleFunctions &, UBreakIterator *p_break) {
        return reinterpret_cast<icu::BreakIterator *>(p_break)->next(p_count);
    });
}

bool ZVBreakIteratorIsBoundary(ZVBreakIteratorRef p_iterator, int32_t p_offset)
{
    UBreakIterator *t_iterator = ZVBreakIteratorGetActive(p_iterator);
    if (t_iterator == nullptr || p_offset < 0 || uint32_t(p_offset) > p_iterator->length)
        return false;
    return ZVIcuGetLocaleFunctions()->break_is_boundary(t_iterator, p_offset);
}

int32_t ZVBreakIteratorPreceding(ZVBreakIteratorRef p_iterator, int32_t p_offset)
{
    return ZVBreakIteratorMove(p_iterator, [&](const ZVIcuLocaleFunctions &p_icu, UBreakIterator *p_break) {
        return p_icu.break_preceding(p_break, p_offset);
    });
}

int32_t ZVBreakIteratorFollowing(ZVBreakIteratorRef p_iterator, int32_t p_offset)
{
    return ZVBreakIteratorMove(p_iterator, [&](const ZVIcuLocaleFunctions &p_icu, UBreakIterator *p_break) {
        return p_icu.break_following(p_break, p_offset);
    });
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
    UBreakIterator *t_iterator = ZVBreakIteratorGetActive(p_iterator);
    if (t_iterator == nullptr)
        return false;
    const ZVIcuLocaleFunctions &t_icu = *ZVIcuGetLocaleFunctions();
    uint64_t t_start64 = uint64_t(p_previous.offset) + p_previous.length;
    if (t_start64 >= p_iterator->length)
        return false;
    int32_t t_start = int32_t(t_start64);
    for (;;)
    {
        int32_t t_end = t_icu.break_following(t_iterator, t_start);
        if (t_end == UBRK_DONE || t_end <= t_start)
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
