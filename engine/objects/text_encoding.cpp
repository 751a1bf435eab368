// The language and character-set tables, and conversion of text between a language's encoding and UTF-16.
#include <cerrno>
#include <cstring>

#include <iconv.h>

#include "engine/objects/engine_utilities.h"
#include "engine/objects/legacy_helpers.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/native_codepage.h"
#include "foundation/string_compare.h"

// One name for a language number; a number may have several names and so several rows.
struct ZVLanguageRow
{
    const char *name;
    uint32_t language;
};

// Searched in order: the first row of a name or a number wins, so "ansi" names language 0 and "unicode"
// language 17. Not sorted, for that reason.
static const ZVLanguageRow s_languages[] = {
    {"ansi", 0},         {"arabic", 5},     {"bulgarian", 9},   {"chinese", 3},  {"english", 0},
    {"greek", 12},       {"hebrew", 6},     {"japanese", 2},    {"korean", 4},   {"lithuanian", 16},
    {"polish", 11},      {"roman", 1},      {"russian", 7},     {"simpleChinese", 13},
    {"thai", 14},        {"turkish", 8},    {"ukrainian", 10},  {"unicode", 17}, {"utf8", 18},
    {"vietnamese", 15},  {"w", 17},         {"*", 0},
};
// Adding or dropping a row stops the build until this count is changed too.
static_assert(sizeof(s_languages) / sizeof(s_languages[0]) == 22);

// Pairs a language number with a charset; either side may repeat in other rows.
struct ZVCharsetRow
{
    uint32_t language;
    uint32_t charset;
};

// Windows GDI character-set codes, searched in this order.
static const ZVCharsetRow s_charsets[] = {
    {0, 0},   {0, 1},   {2, 128}, {3, 136}, {5, 178}, {5, 179}, {5, 180},
    {6, 177}, {6, 181}, {12, 161}, {4, 129}, {14, 222}, {7, 204}, {13, 134},
};
static_assert(sizeof(s_charsets) / sizeof(s_charsets[0]) == 14);

// Guesses a language from one UTF-16 unit by its Unicode block. The ranges do not overlap, so the
// order of the tests does not affect the answer. A character outside the 16-bit range arrives as
// two surrogates, and each of them falls through to the last line.
uint32_t ZVU_char_language(unichar_t p_unit)
{
    uint32_t c = p_unit;
    if (c <= 255)
        return 0;
    if (c >= 256 && c <= 591)
        return 12;
    if (c >= 0x0600 && c <= 0x06FF)
        return 5;
    // The whole Cyrillic block answers 7, "russian", so Bulgarian and Ukrainian letters are not
    // told apart from Russian ones.
    if (c >= 0x0400 && c <= 0x04FF)
        return 7;
    if (c >= 0x0370 && c <= 0x03FF)
        return 12;
    if (c >= 0x0590 && c <= 0x05FF)
        return 6;
    if (c >= 0x0E00 && c <= 0x0E7F)
        return 14;
    if (c >= 0x1F00 && c <= 0x1FFF)
        return 12;
    if (c >= 0xAC00 && c <= 0xD7A3)
        return 4;
    // Whatever no range claims answers 2, "japanese": kana, but also Chinese ideographs such as
    // U+4E00 and punctuation such as U+2014.
    return 2;
}

// Null and unknown names answer 0, the same as "ansi", "english" and "*", so a caller cannot tell
// a failed lookup from those. Case is ignored: "UTF8" gives 18.
uint32_t ZVU_language_from_string(ZVStringRef p_string)
{
    if (p_string == nullptr)
        return 0;
    for (const ZVLanguageRow &t_row : s_languages)
        if (ZVStringIsEqualToCString(p_string, t_row.name, kZVStringOptionCaseless))
            return t_row.language;
    return 0;
}

uint32_t ZVU_language_from_name(ZVNameRef p_name)
{
    return p_name != nullptr ? ZVU_language_from_string(ZVNameGetString(p_name)) : 0;
}

// Not an exact inverse of the name lookup, because the first row of a number wins: "english" gives
// 0, which comes back as "ansi", and "w" gives 17, which comes back as "unicode". A number without
// a row gives the empty name.
ZVNameRef ZVU_language_to_name(uint32_t p_language)
{
    for (const ZVLanguageRow &t_row : s_languages)
        if (t_row.language == p_language)
            return ZVNAME(t_row.name);
    return kZVEmptyName;
}

// Several charsets fold into one language: 178, 179 and 180 all give 5. A charset without a row
// gives 0.
uint32_t ZVU_language_from_windows_charset(uint32_t p_charset)
{
    for (const ZVCharsetRow &t_row : s_charsets)
        if (t_row.charset == p_charset)
            return t_row.language;
    return 0;
}

// Answers the first charset listed for the language, so 179 goes to language 5 and comes back as
// 178. A language without a row, such as 11, gives 0.
uint32_t ZVU_language_to_windows_charset(uint32_t p_language)
{
    for (const ZVCharsetRow &t_row : s_charsets)
        if (t_row.language == p_language)
            return t_row.charset;
    return 0;
}

// The host's code page for a language; null for the three handled here directly (native, UTF-16, UTF-8).
static const char *s_code_page(uint32_t p_language)
{
    switch (p_language)
    {
        case kZVLanguageRoman: return "MACINTOSH";
        case kZVLanguageJapanese: return "CP932";
        case kZVLanguageChinese: return "CP950";
        case kZVLanguageKorean: return "CP949";
        case kZVLanguageArabic: return "CP1256";
        case kZVLanguageHebrew: return "CP1255";
        // The three Cyrillic languages share one code page, so their bytes convert alike.
        case kZVLanguageRussian:
        case kZVLanguageBulgarian:
        case kZVLanguageUkrainian: return "CP1251";
        case kZVLanguageTurkish: return "CP1254";
        case kZVLanguagePolish: return "CP1250";
        case kZVLanguageGreek: return "CP1253";
        case kZVLanguageSimpleChinese: return "CP936";
        case kZVLanguageThai: return "CP874";
        case kZVLanguageVietnamese: return "CP1258";
        case kZVLanguageLithuanian: return "CP1257";
        // Unknown numbers land here too. Both callers deal with UTF-8 and UTF-16 before they ask
        // for a page, so they treat null as native text.
        default: return nullptr;
    }
}

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// The byte order is spelled out because the plain name "UTF-16" can make iconv write a byte order
// mark in front of the text.
static const char *const s_host_utf16 = "UTF-16LE";
#else
static const char *const s_host_utf16 = "UTF-16BE";
#endif

// Converts with the host's converter; an input sequence it cannot take becomes one "?" in the output and
// the converter goes on after one input unit.
static bool s_iconv(const char *p_to, const char *p_from, uint32_t p_input_unit, const void *p_question,
                    uint32_t p_question_size, const byte_t *p_bytes, uint32_t p_count, byte_t *&r_bytes,
                    uint32_t &r_count)
{
    iconv_t t_converter = iconv_open(p_to, p_from);
    if (t_converter == iconv_t(-1))
        return ZVErrorThrowGeneric(ZVSTR("no converter for the language's code page"));

    // A first guess that the loop can double: 10 input bytes get 56. The extra 16 leaves room even
    // for very short input.
    size_t t_capacity = size_t(p_count) * 4 + 16;
    byte_t *t_output;
    if (!ZVMemoryAllocate(t_capacity, t_output))
    {
        iconv_close(t_converter);
        return false;
    }
    char *t_in = const_cast<char *>(reinterpret_cast<const char *>(p_bytes));
    size_t t_in_left = p_count;
    size_t t_used = 0;
    bool t_ok = true;
    // iconv moves t_in and t_in_left past what it has converted, so each round resumes where the
    // last one stopped. Empty input skips the loop and gives a count of 0.
    while (t_ok && t_in_left != 0)
    {
        // Worked out afresh each round, since growing the buffer may have moved it.
        char *t_out = reinterpret_cast<char *>(t_output + t_used);
        size_t t_out_left = t_capacity - t_used;
        size_t t_result = iconv(t_converter, &t_in, &t_in_left, &t_out, &t_out_left);
        // Taken before the result is tested: a call that fails has still written the output for
        // the good input in front of the failure.
        t_used = size_t(reinterpret_cast<byte_t *>(t_out) - t_output);
        if (t_result != size_t(-1))
            break;
        // Grows when the output is full, and also when a bad sequence leaves too little room for
        // the question mark. In the second case the retry stops at the same sequence, now with
        // room to replace it.
        if (errno == E2BIG || t_capacity - t_used < p_question_size)
        {
            byte_t *t_grown;
            // If this fails, t_output is still the old block, which the exit below frees.
            if (!ZVMemoryReallocate(t_output, t_capacity * 2, t_grown))
                t_ok = false;
            else
            {
                t_output = t_grown;
                t_capacity *= 2;
            }
            continue;
        }
        // An invalid or cut-off sequence.
        memcpy(t_output + t_used, p_question, p_question_size);
        t_used += p_question_size;
        size_t t_skip = t_in_left < p_input_unit ? t_in_left : p_input_unit;
        t_in += t_skip;
        t_in_left -= t_skip;
        iconv(t_converter, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(t_converter);
    if (!t_ok)
    {
        ZVMemoryDeallocate(t_output);
        return false;
    }
    // The caller now owns the buffer, which is not trimmed; only the first r_count bytes are
    // meaningful.
    r_bytes = t_output;
    r_count = uint32_t(t_used);
    return true;
}

// Runs p_convert(out, size), which answers the size it needs when given no room: once to size the buffer,
// once to fill it.
template <typename F> static bool s_convert_sized(F p_convert, byte_t *&r_bytes, uint32_t &r_count)
{
    // Both calls must see the same input, since the buffer is sized by the first and filled by the
    // second. The outputs are set only on success.
    uint32_t t_size = p_convert(nullptr, 0);
    byte_t *t_out;
    if (!ZVMemoryAllocate(t_size, t_out))
        return false;
    r_count = p_convert(t_out, t_size);
    r_bytes = t_out;
    return true;
}

// UTF-16 either way is a copy, less an odd last byte.
static bool s_copy_units(const byte_t *p_bytes, uint32_t p_count, byte_t *&r_bytes, uint32_t &r_count)
{
    // Clearing the lowest bit rounds down to whole units: 7 bytes become 6.
    uint32_t t_count = p_count & ~1u;
    if (!ZVMemoryAllocateCopy(p_bytes, t_count, r_bytes))
        return false;
    r_count = t_count;
    return true;
}

// Counts are in bytes on both sides, also for UTF-16. On success the caller owns r_bytes and
// releases it with ZVMemoryDeallocate; on failure there is nothing to release.
bool ZVU_chars_to_unicode(const byte_t *p_bytes, uint32_t p_count, uint32_t p_language, byte_t *&r_bytes,
                          uint32_t &r_count)
{
    if (p_language == kZVLanguageUTF8)
        return s_convert_sized(
            [&](byte_t *p_out, uint32_t p_size) {
                return ZVU_utf8_decode(p_bytes, p_count, reinterpret_cast<unichar_t *>(p_out), p_size);
            },
            r_bytes, r_count);
    if (p_language == kZVLanguageUnicode)
        return s_copy_units(p_bytes, p_count, r_bytes, r_count);
    const char *t_page = s_code_page(p_language);
    if (t_page == nullptr)
    {
        unichar_t *t_units;
        if (!ZVMemoryAllocate(size_t(p_count) * 2, t_units))
            return false;
        ZVUnicodeMapFromNativeChars(reinterpret_cast<const char_t *>(p_bytes), p_count, t_units);
        r_bytes = reinterpret_cast<byte_t *>(t_units);
        // One UTF-16 unit per native character, counted in bytes: 5 characters give 10.
        r_count = p_count * 2;
        return true;
    }
    // The replacement is a UTF-16 unit in host order, matching the output encoding, hence its size
    // of 2. The input unit is 1, so a bad multi-byte sequence is retried from its second byte.
    static const unichar_t s_question = u'?';
    return s_iconv(s_host_utf16, t_page, 1, &s_question, 2, p_bytes, p_count, r_bytes, r_count);
}

// The mirror of ZVU_chars_to_unicode, with the same ownership rule. The input is read as UTF-16
// units in host byte order.
bool ZVU_chars_from_unicode(const byte_t *p_bytes, uint32_t p_count, uint32_t p_language, byte_t *&r_bytes,
                            uint32_t &r_count)
{
    const unichar_t *t_units = reinterpret_cast<const unichar_t *>(p_bytes);
    if (p_language == kZVLanguageUTF8)
        return s_convert_sized(
            [&](byte_t *p_out, uint32_t p_size) { return ZVU_utf8_encode(t_units, p_count, p_out, p_size); }, r_bytes,
            r_count);
    if (p_language == kZVLanguageUnicode)
        return s_copy_units(p_bytes, p_count, r_bytes, r_count);
    const char *t_page = s_code_page(p_language);
    if (t_page == nullptr)
    {
        // Halving drops an odd last byte: 7 bytes give 3 units and so 3 native characters.
        uint32_t t_unit_count = p_count / 2;
        char_t *t_chars;
        if (!ZVMemoryAllocate(t_unit_count, t_chars))
            return false;
        ZVUnicodeMapToNativeChars(t_units, t_unit_count, '?', t_chars);
        r_bytes = reinterpret_cast<byte_t *>(t_chars);
        r_count = t_unit_count;
        return true;
    }
    // One "?" byte for a character the code page lacks; the input unit is a UTF-16 unit.
    return s_iconv(t_page, s_host_utf16, 2, "?", 1, p_bytes, p_count & ~1u, r_bytes, r_count);
}

// Wraps either direction for data values. The raw buffer belongs to this function until a data
// value takes it over, so each exit after the conversion either frees it or hands it on.
static bool s_data_convert(ZVDataRef p_data, uint32_t p_language, bool p_to_unicode, ZVDataRef &r_data)
{
    byte_t *t_bytes;
    uint32_t t_count;
    const byte_t *t_input = ZVDataGetBytePtr(p_data);
    uint32_t t_length = ZVDataGetLength(p_data);
    bool t_ok = p_to_unicode ? ZVU_chars_to_unicode(t_input, t_length, p_language, t_bytes, t_count)
                             : ZVU_chars_from_unicode(t_input, t_length, p_language, t_bytes, t_count);
    if (!t_ok)
        return false;
    // An empty result shares the constant empty data. The retain gives the caller a reference of
    // its own, just as a newly created value would.
    if (t_count == 0)
    {
        ZVMemoryDeallocate(t_bytes);
        r_data = ZVValueRetain(kZVEmptyData);
        return true;
    }
    // On success the data value takes the buffer without copying it. On failure the buffer is
    // still owned here and has to be freed.
    if (!ZVDataCreateWithBytesAndRelease(t_bytes, t_count, r_data))
    {
        ZVMemoryDeallocate(t_bytes);
        return false;
    }
    return true;
}

bool ZVU_data_to_unicode(ZVDataRef p_data, uint32_t p_language, ZVDataRef &r_data)
{
    return s_data_convert(p_data, p_language, true, r_data);
}

bool ZVU_data_from_unicode(ZVDataRef p_data, uint32_t p_language, ZVDataRef &r_data)
{
    return s_data_convert(p_data, p_language, false, r_data);
}
