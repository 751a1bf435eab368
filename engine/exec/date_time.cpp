#include "engine/exec/date_time.h"

#include <unicode/udat.h>
#include <unicode/ustring.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "foundation/icu_shared.h"
#include "foundation/locale.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"

static ZVDateTimeFormats *s_system_formats = nullptr;

static void s_fields_from_tm(const tm &p_tm, int32_t p_offset, ZVDateTimeFields &r_fields)
{
    r_fields.year = p_tm.tm_year + 1900;
    r_fields.month = p_tm.tm_mon + 1;
    r_fields.day = p_tm.tm_mday;
    r_fields.hour = p_tm.tm_hour;
    r_fields.minute = p_tm.tm_min;
    r_fields.second = p_tm.tm_sec;
    r_fields.offset = p_offset;
}

static tm s_tm_from_fields(const ZVDateTimeFields &p_fields)
{
    tm t_tm = {};
    t_tm.tm_year = p_fields.year - 1900;
    t_tm.tm_mon = p_fields.month - 1;
    t_tm.tm_mday = p_fields.day;
    t_tm.tm_hour = p_fields.hour;
    t_tm.tm_min = p_fields.minute;
    t_tm.tm_sec = p_fields.second;
    return t_tm;
}

// The zone's offset east of universal time, daylight saving included, at one moment.
static int32_t s_offset_minutes(const tm &p_local)
{
    return int32_t(p_local.tm_gmtoff / 60);
}

void ZVDateTimeGetLocalTime(ZVDateTimeFields &r_fields)
{
    tzset();
    time_t t_now = time(nullptr);
    tm t_local;
    localtime_r(&t_now, &t_local);
    s_fields_from_tm(t_local, s_offset_minutes(t_local), r_fields);
}

bool ZVDateTimeLocalToUniversal(ZVDateTimeFields &x_fields)
{
    tzset();
    tm t_tm = s_tm_from_fields(x_fields);
    // The system decides whether daylight saving is in force at that local time.
    t_tm.tm_isdst = -1;
    errno = 0;
    time_t t_seconds = mktime(&t_tm);
    if (t_seconds == time_t(-1) && errno != 0)
        return false;
    tm t_universal;
    if (gmtime_r(&t_seconds, &t_universal) == nullptr)
        return false;
    s_fields_from_tm(t_universal, 0, x_fields);
    return true;
}

bool ZVDateTimeUniversalToLocal(ZVDateTimeFields &x_fields)
{
    tzset();
    tm t_tm = s_tm_from_fields(x_fields);
    time_t t_seconds = timegm(&t_tm);
    tm t_local;
    if (localtime_r(&t_seconds, &t_local) == nullptr)
        return false;
    s_fields_from_tm(t_local, s_offset_minutes(t_local), x_fields);
    return true;
}

bool ZVDateTimeUniversalToSeconds(const ZVDateTimeFields &p_fields, double &r_seconds)
{
    tm t_tm = s_tm_from_fields(p_fields);
    r_seconds = double(timegm(&t_tm));
    return true;
}

bool ZVDateTimeSecondsToUniversal(double p_seconds, ZVDateTimeFields &r_fields)
{
    // Rounded to the nearest second (floor, so that times before the epoch round the same way); values no
    // 64-bit count can hold are clamped.
    double t_rounded = floor(p_seconds + 0.5);
    int64_t t_whole = !(t_rounded == t_rounded) ? 0
                      : t_rounded >= 9.2e18     ? INT64_MAX
                      : t_rounded <= -9.2e18    ? INT64_MIN
                                                : int64_t(t_rounded);
    time_t t_seconds = time_t(t_whole);
    tm t_universal;
    if (gmtime_r(&t_seconds, &t_universal) == nullptr)
    {
        r_fields = ZVDateTimeFields{1970, 1, 1, 0, 0, 0, 0};
        return true;
    }
    s_fields_from_tm(t_universal, 0, r_fields);
    return true;
}

// ---- Patterns.

// One pattern letter's run: the item for each length (index 1 to 4), null for a length that is dropped.
struct ZVPatternLetter
{
    char letter;
    const char *items[5];
};

static const ZVPatternLetter kZVDateLetters[] = {
    {'d', {nullptr, "%#d", "%d", "%a", "%A"}},
    {'M', {nullptr, "%#m", "%m", "%b", "%B"}},
    {'y', {nullptr, "%#y", "%y", nullptr, "%Y"}},
};

static const ZVPatternLetter kZVTimeLetters[] = {
    {'h', {nullptr, "%#I", "%I", nullptr, nullptr}},
    {'H', {nullptr, "%#H", "%H", nullptr, nullptr}},
    {'m', {nullptr, "%#M", "%M", nullptr, nullptr}},
    {'s', {nullptr, "%#S", "%S", nullptr, nullptr}},
};

static bool s_append_ascii(ZVStringRef x_format, const char *p_text)
{
    return ZVStringAppendNativeChars(x_format, p_text, uint32_t(strlen(p_text)));
}

// Patterns are UTF-8: a locale's literal text may be any script.
static bool s_append_utf8(ZVStringRef x_format, const char *p_text, size_t p_length)
{
    if (p_length == 0)
        return true;
    ZVStringRef t_text;
    if (!ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(p_text), uint32_t(p_length),
                                 kZVStringEncodingUTF8, false, t_text))
        return false;
    bool t_ok = ZVStringAppend(x_format, t_text);
    ZVValueRelease(t_text);
    return t_ok;
}

static bool s_convert_pattern(const char *p_pattern, const ZVPatternLetter *p_letters, size_t p_letter_count,
                              bool p_time, ZVStringRef &r_format)
{
    ZVStringRef t_format;
    if (!ZVStringCreateMutable(0, t_format))
        return false;
    bool t_ok = true;
    const char *t_char = p_pattern != nullptr ? p_pattern : "";
    while (t_ok && *t_char != '\0')
    {
        if (*t_char == '\'')
        {
            // Quoted text is copied without its quotes.
            const char *t_end = strchr(t_char + 1, '\'');
            size_t t_length = t_end != nullptr ? size_t(t_end - t_char - 1) : strlen(t_char + 1);
            t_ok = s_append_utf8(t_format, t_char + 1, t_length);
            t_char += 1 + t_length + (t_end != nullptr ? 1 : 0);
            continue;
        }
        size_t t_run = 1;
        // A character of several bytes is text, taken whole with any that follow it; a run of one byte
        // would split it into bytes that are no text at all.
        if ((unsigned char)t_char[0] >= 0x80)
            while ((unsigned char)t_char[t_run] >= 0x80)
                t_run++;
        else
            while (t_char[t_run] == t_char[0])
                t_run++;
        const ZVPatternLetter *t_letter = nullptr;
        for (size_t i = 0; i < p_letter_count; i++)
            if (p_letters[i].letter == *t_char)
                t_letter = &p_letters[i];
        if (t_letter != nullptr)
        {
            if (t_run <= 4 && t_letter->items[t_run] != nullptr)
                t_ok = s_append_ascii(t_format, t_letter->items[t_run]);
        }
        else if (p_time && *t_char == 't')
            t_ok = s_append_ascii(t_format, "%p");
        else
            t_ok = s_append_utf8(t_format, t_char, t_run);
        t_char += t_run;
    }
    t_ok = t_ok && ZVStringCopy(t_format, r_format);
    ZVValueRelease(t_format);
    return t_ok;
}

bool ZVDateTimeConvertDatePattern(const char *p_pattern, ZVStringRef &r_format)
{
    return s_convert_pattern(p_pattern, kZVDateLetters, sizeof(kZVDateLetters) / sizeof(kZVDateLetters[0]), false,
                             r_format);
}

bool ZVDateTimeConvertTimePattern(const char *p_pattern, ZVStringRef &r_format)
{
    return s_convert_pattern(p_pattern, kZVTimeLetters, sizeof(kZVTimeLetters) / sizeof(kZVTimeLetters[0]), true,
                             r_format);
}

// The host's locale data writes its layouts in the letters of the Unicode locale data (E weekday, y the
// whole year, a the day period, ...): they become the day-month-year letters above. Fields the engine has
// no item for (era, zone, quarter, ...) are dropped; no-break spaces become plain ones, so that the
// formats stay plain text and dates typed with an ordinary space parse.
bool ZVDateTimePatternFromHost(const char *p_host, std::string &r_pattern)
{
    r_pattern.clear();
    const char *t_char = p_host != nullptr ? p_host : "";
    while (*t_char != '\0')
    {
        char c = *t_char;
        if (c == '\'')
        {
            // '' is an apostrophe; 'text' is literal text, in which '' is an apostrophe too. The engine's
            // quoting has no apostrophe, so they are left out.
            std::string t_literal;
            t_char++;
            if (*t_char == '\'')
            {
                t_char++;
                continue;
            }
            while (*t_char != '\0')
            {
                if (*t_char == '\'')
                {
                    if (t_char[1] == '\'')
                    {
                        t_char += 2;
                        continue;
                    }
                    t_char++;
                    break;
                }
                t_literal.push_back(*t_char++);
            }
            if (!t_literal.empty())
                r_pattern.append("'").append(t_literal).append("'");
            continue;
        }
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        {
            size_t t_run = 1;
            while (t_char[t_run] == c)
                t_run++;
            t_char += t_run;
            switch (c)
            {
                case 'E':
                    r_pattern.append(t_run >= 4 ? "dddd" : "ddd");
                    break;
                case 'c':
                case 'e':
                    // One or two of these are the weekday's number.
                    if (t_run >= 3)
                        r_pattern.append(t_run >= 4 ? "dddd" : "ddd");
                    break;
                case 'd':
                    r_pattern.append(t_run >= 2 ? "dd" : "d");
                    break;
                case 'M':
                case 'L':
                    r_pattern.append(t_run >= 4 ? 4 : t_run, 'M');
                    break;
                case 'y':
                    r_pattern.append(t_run == 2 ? "yy" : "yyyy");
                    break;
                case 'h':
                case 'K':
                    r_pattern.append(t_run >= 2 ? "hh" : "h");
                    break;
                case 'H':
                case 'k':
                    r_pattern.append(t_run >= 2 ? "HH" : "H");
                    break;
                case 'm':
                case 's':
                    r_pattern.append(t_run >= 2 ? 2 : 1, c);
                    break;
                case 'a':
                case 'b':
                case 'B':
                    r_pattern.append("tt");
                    break;
                default:
                    break;
            }
            continue;
        }
        // U+00A0 and U+202F (no-break spaces) in UTF-8.
        if ((unsigned char)c == 0xC2 && (unsigned char)t_char[1] == 0xA0)
        {
            r_pattern.push_back(' ');
            t_char += 2;
            continue;
        }
        if ((unsigned char)c == 0xE2 && (unsigned char)t_char[1] == 0x80 && (unsigned char)t_char[2] == 0xAF)
        {
            r_pattern.push_back(' ');
            t_char += 3;
            continue;
        }
        r_pattern.push_back(c);
        t_char++;
    }
    // A dropped field may leave its separator at an end.
    size_t t_first = r_pattern.find_first_not_of(" ,");
    size_t t_last = r_pattern.find_last_not_of(" ,");
    r_pattern = t_first == std::string::npos ? std::string() : r_pattern.substr(t_first, t_last - t_first + 1);
    return true;
}

// ---- Formats.

void ZVDateTimeFormatsClear(ZVDateTimeFormats &x_formats)
{
    for (ZVStringRef &t_slot : x_formats.slots)
    {
        ZVValueRelease(t_slot);
        t_slot = nullptr;
    }
}

static bool s_prefixed(const char *p_prefix, ZVStringRef p_format, ZVStringRef &r_slot)
{
    ZVStringRef t_prefix;
    if (!ZVStringCreateWithCString(p_prefix, t_prefix))
        return false;
    bool t_ok = ZVStringCreateWithStrings(t_prefix, p_format, r_slot);
    ZVValueRelease(t_prefix);
    return t_ok;
}

static bool s_utf8_string(const char *p_text, ZVStringRef &r_string)
{
    const char *t_text = p_text != nullptr ? p_text : "";
    return ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(t_text), uint32_t(strlen(t_text)),
                                   kZVStringEncodingUTF8, false, r_string);
}

bool ZVDateTimeFillFormats(const char *const p_names[38], const char *p_short_date, const char *p_long_date,
                           const char *p_short_time, const char *p_time, const char *p_am, const char *p_pm,
                           ZVDateTimeFormats &r_formats)
{
    r_formats = ZVDateTimeFormats{};
    bool t_ok = true;
    for (uint32_t i = 0; t_ok && i < 38; i++)
        t_ok = s_utf8_string(p_names[i], r_formats.slots[i]);

    ZVStringRef t_short = nullptr, t_long = nullptr, t_short_time = nullptr, t_time = nullptr;
    t_ok = t_ok && ZVDateTimeConvertDatePattern(p_short_date, t_short) &&
           ZVDateTimeConvertDatePattern(p_long_date, t_long) &&
           ZVDateTimeConvertTimePattern(p_short_time, t_short_time) && ZVDateTimeConvertTimePattern(p_time, t_time);
    t_ok = t_ok && s_prefixed("^", t_short, r_formats.slots[kZVDateTimeShortDate]);
    // The abbreviated date is the long one with abbreviated weekday and month names.
    if (t_ok && ZVStringMutableCopy(t_long, r_formats.slots[kZVDateTimeAbbrevDate]))
        t_ok = ZVStringFindAndReplaceChar(r_formats.slots[kZVDateTimeAbbrevDate], 'A', 'a', kZVStringOptionExact) &&
               ZVStringFindAndReplaceChar(r_formats.slots[kZVDateTimeAbbrevDate], 'B', 'b', kZVStringOptionExact);
    else
        t_ok = false;
    t_ok = t_ok && ZVStringCopy(t_long, r_formats.slots[kZVDateTimeLongDate]);
    t_ok = t_ok && s_prefixed("!", t_short_time, r_formats.slots[kZVDateTimeShortTime]);
    for (uint32_t i = kZVDateTimeLongTime; t_ok && i <= kZVDateTimeLongTime24; i++)
        t_ok = s_prefixed("!", t_time, r_formats.slots[i]);
    t_ok = t_ok && s_utf8_string(p_am, r_formats.slots[kZVDateTimeMorning]) &&
           s_utf8_string(p_pm, r_formats.slots[kZVDateTimeAfternoon]);
    ZVValueRelease(t_short);
    ZVValueRelease(t_long);
    ZVValueRelease(t_short_time);
    ZVValueRelease(t_time);
    if (!t_ok)
        ZVDateTimeFormatsClear(r_formats);
    return t_ok;
}

namespace
{

// ICU's date formats, from the system's shared ICU, opened when a script first needs the locale's dates.
// Linked into the program, the formats brought every calendar, number format and unit of ICU's with them,
// whose tables of pointers (a sixth of the program's) the loader relocated at every start; the shared
// library reads the same data and so gives the same layouts and names.
struct ZVHostDateFunctions
{
    decltype(&udat_open) open;
    decltype(&udat_close) close;
    decltype(&udat_toPattern) to_pattern;
    decltype(&udat_getSymbols) get_symbols;
};

bool LoadHostDateFunctions(ZVHostDateFunctions &r_functions)
{
    // It stays loaded for the rest of the run.
    void *t_library = dlopen(ZV_ICU_SHARED_LIBRARY("icui18n"), RTLD_NOW | RTLD_LOCAL);
    return t_library != nullptr && ZV_ICU_SHARED_LOAD(t_library, r_functions.open, udat_open) &&
           ZV_ICU_SHARED_LOAD(t_library, r_functions.close, udat_close) &&
           ZV_ICU_SHARED_LOAD(t_library, r_functions.to_pattern, udat_toPattern) &&
           ZV_ICU_SHARED_LOAD(t_library, r_functions.get_symbols, udat_getSymbols);
}

// Null when the library or one of its functions is missing: the formats then cannot be read.
const ZVHostDateFunctions *HostDateFunctions()
{
    static ZVHostDateFunctions s_functions;
    static const bool s_loaded = LoadHostDateFunctions(s_functions);
    return s_loaded ? &s_functions : nullptr;
}

// One date format of the host's locale data, open for its symbols and layout.
class ZVHostDateFormat
{
  public:
    ZVHostDateFormat(const ZVHostDateFunctions &p_functions, UDateFormatStyle p_time, UDateFormatStyle p_date,
                     const char *p_locale)
        : m_functions(p_functions)
    {
        UErrorCode t_status = U_ZERO_ERROR;
        // A fixed zone: only layouts and names are read, and no zone data need load.
        static const UChar kUTC[] = {'U', 'T', 'C', 0};
        m_format = m_functions.open(p_time, p_date, p_locale, kUTC, 3, nullptr, 0, &t_status);
        if (U_FAILURE(t_status))
            m_format = nullptr;
    }
    ~ZVHostDateFormat()
    {
        if (m_format != nullptr)
            m_functions.close(m_format);
    }
    ZVHostDateFormat(const ZVHostDateFormat &) = delete;
    ZVHostDateFormat &operator=(const ZVHostDateFormat &) = delete;

    bool IsValid() const { return m_format != nullptr; }

    bool Pattern(std::string &r_pattern) const
    {
        UChar t_buffer[256];
        UErrorCode t_status = U_ZERO_ERROR;
        int32_t t_length = m_functions.to_pattern(m_format, false, t_buffer, 256, &t_status);
        std::string t_host;
        return ToUTF8(t_buffer, t_length, t_status, t_host) && ZVDateTimePatternFromHost(t_host.c_str(), r_pattern);
    }

    bool Symbol(UDateFormatSymbolType p_type, int32_t p_index, std::string &r_name) const
    {
        UChar t_buffer[128];
        UErrorCode t_status = U_ZERO_ERROR;
        int32_t t_length = m_functions.get_symbols(m_format, p_type, p_index, t_buffer, 128, &t_status);
        return ToUTF8(t_buffer, t_length, t_status, r_name);
    }

  private:
    static bool ToUTF8(const UChar *p_chars, int32_t p_length, UErrorCode p_status, std::string &r_text)
    {
        r_text.clear();
        if (U_FAILURE(p_status) || p_status == U_STRING_NOT_TERMINATED_WARNING || p_length < 0)
            return false;
        char t_utf8[1024];
        int32_t t_size = 0;
        UErrorCode t_status = U_ZERO_ERROR;
        u_strToUTF8(t_utf8, sizeof(t_utf8), &t_size, p_chars, p_length, &t_status);
        if (U_FAILURE(t_status) || t_size >= int32_t(sizeof(t_utf8)))
            return false;
        r_text.assign(t_utf8, size_t(t_size));
        return true;
    }

    const ZVHostDateFunctions &m_functions;
    UDateFormat *m_format = nullptr;
};

} // namespace

bool ZVDateTimeFillFormatsForLocale(const char *p_locale, ZVDateTimeFormats &r_formats)
{
    r_formats = ZVDateTimeFormats{};
    // The short and long date layouts, the short time and the time with seconds, as the locale has them; a
    // layout or name that cannot be read stays empty.
    const ZVHostDateFunctions *t_functions = HostDateFunctions();
    if (t_functions == nullptr)
        return false;
    ZVHostDateFormat t_short_date(*t_functions, UDAT_NONE, UDAT_SHORT, p_locale);
    ZVHostDateFormat t_long_date(*t_functions, UDAT_NONE, UDAT_FULL, p_locale);
    ZVHostDateFormat t_short_time(*t_functions, UDAT_SHORT, UDAT_NONE, p_locale);
    ZVHostDateFormat t_time(*t_functions, UDAT_MEDIUM, UDAT_NONE, p_locale);
    if (!t_short_date.IsValid() || !t_long_date.IsValid() || !t_short_time.IsValid() || !t_time.IsValid())
        return false;

    std::string t_names[38];
    // The locale's weekdays are numbered from Sunday (1), whatever its first day of the week.
    for (int32_t i = 0; i < 7; i++)
    {
        t_short_date.Symbol(UDAT_WEEKDAYS, i + 1, t_names[i]);
        t_short_date.Symbol(UDAT_SHORT_WEEKDAYS, i + 1, t_names[7 + i]);
    }
    for (int32_t i = 0; i < 12; i++)
    {
        t_short_date.Symbol(UDAT_MONTHS, i, t_names[14 + i]);
        t_short_date.Symbol(UDAT_SHORT_MONTHS, i, t_names[26 + i]);
    }
    std::string t_am, t_pm;
    t_short_date.Symbol(UDAT_AM_PMS, 0, t_am);
    t_short_date.Symbol(UDAT_AM_PMS, 1, t_pm);

    std::string t_short_pattern, t_long_pattern, t_short_time_pattern, t_time_pattern;
    t_short_date.Pattern(t_short_pattern);
    t_long_date.Pattern(t_long_pattern);
    t_short_time.Pattern(t_short_time_pattern);
    t_time.Pattern(t_time_pattern);

    const char *t_name_texts[38];
    for (int i = 0; i < 38; i++)
        t_name_texts[i] = t_names[i].c_str();
    return ZVDateTimeFillFormats(t_name_texts, t_short_pattern.c_str(), t_long_pattern.c_str(),
                                 t_short_time_pattern.c_str(), t_time_pattern.c_str(), t_am.c_str(), t_pm.c_str(),
                                 r_formats);
}

bool ZVDateTimeGetUserLocaleName(char *r_name, size_t p_capacity)
{
    // The user's time conventions, as the C library would pick them: LC_ALL, then LC_TIME, then LANG.
    // "de_DE.UTF-8@euro" gives "de_DE"; none, "C" and "POSIX" are the English of the United States.
    const char *t_name = nullptr;
    for (const char *t_variable : {"LC_ALL", "LC_TIME", "LANG"})
    {
        const char *t_value = getenv(t_variable);
        if (t_value != nullptr && *t_value != '\0')
        {
            t_name = t_value;
            break;
        }
    }
    size_t t_length = t_name != nullptr ? strcspn(t_name, ".@") : 0;
    if (t_length == 0 || (t_length == 1 && t_name[0] == 'C') || strncmp(t_name, "POSIX", t_length) == 0)
    {
        t_name = "en_US";
        t_length = 5;
    }
    if (p_capacity == 0 || t_length >= p_capacity)
        return false;
    memcpy(r_name, t_name, t_length);
    r_name[t_length] = '\0';
    return true;
}

const ZVDateTimeFormats *ZVDateTimeGetLocaleFormats()
{
    if (s_system_formats != nullptr)
        return s_system_formats;
    char t_locale[64];
    ZVDateTimeFormats *t_formats = new (std::nothrow) ZVDateTimeFormats{};
    if (t_formats == nullptr)
        return nullptr;
    // A setting too long to be a locale name is none: the engine still starts, in English.
    if (!ZVDateTimeGetUserLocaleName(t_locale, sizeof(t_locale)))
        strcpy(t_locale, "en_US");
    if (!ZVDateTimeFillFormatsForLocale(t_locale, *t_formats))
    {
        delete t_formats;
        return nullptr;
    }
    s_system_formats = t_formats;
    return s_system_formats;
}

void ZVDateTimeFinalize()
{
    if (s_system_formats == nullptr)
        return;
    ZVDateTimeFormatsClear(*s_system_formats);
    delete s_system_formats;
    s_system_formats = nullptr;
}

bool ZVDateTimeCreateSystemLocale(ZVLocaleRef &r_locale)
{
    char t_name[64];
    if (!ZVDateTimeGetUserLocaleName(t_name, sizeof(t_name)))
        strcpy(t_name, "en_US");
    return ZVLocaleCreateWithName(t_name, r_locale);
}
