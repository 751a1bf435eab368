#include "engine/exec/date_time.h"

#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstring>
#include <ctime>
#include <new>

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

// Appends native text to the growing format.
static bool s_append(ZVStringRef x_format, const char *p_text)
{
    return ZVStringAppendNativeChars(x_format, p_text, uint32_t(strlen(p_text)));
}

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
            t_ok = ZVStringAppendNativeChars(t_format, t_char + 1, uint32_t(t_length));
            t_char += 1 + t_length + (t_end != nullptr ? 1 : 0);
            continue;
        }
        size_t t_run = 1;
        while (t_char[t_run] == t_char[0])
            t_run++;
        const ZVPatternLetter *t_letter = nullptr;
        for (size_t i = 0; i < p_letter_count; i++)
            if (p_letters[i].letter == *t_char)
                t_letter = &p_letters[i];
        if (t_letter != nullptr)
        {
            if (t_run <= 4 && t_letter->items[t_run] != nullptr)
                t_ok = s_append(t_format, t_letter->items[t_run]);
        }
        else if (p_time && *t_char == 't')
            t_ok = s_append(t_format, "%p");
        else
            t_ok = ZVStringAppendNativeChars(t_format, t_char, uint32_t(t_run));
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

bool ZVDateTimeFillFormats(const char *const p_names[38], const char *p_short_date, const char *p_long_date,
                           const char *p_short_time, const char *p_time, const char *p_am, const char *p_pm,
                           ZVDateTimeFormats &r_formats)
{
    r_formats = ZVDateTimeFormats{};
    bool t_ok = true;
    for (uint32_t i = 0; t_ok && i < 38; i++)
        t_ok = ZVStringCreateWithCString(p_names[i] != nullptr ? p_names[i] : "", r_formats.slots[i]);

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
    t_ok = t_ok && ZVStringCreateWithCString(p_am != nullptr ? p_am : "", r_formats.slots[kZVDateTimeMorning]) &&
           ZVStringCreateWithCString(p_pm != nullptr ? p_pm : "", r_formats.slots[kZVDateTimeAfternoon]);
    ZVValueRelease(t_short);
    ZVValueRelease(t_long);
    ZVValueRelease(t_short_time);
    ZVValueRelease(t_time);
    if (!t_ok)
        ZVDateTimeFormatsClear(r_formats);
    return t_ok;
}

const ZVDateTimeFormats *ZVDateTimeGetLocaleFormats()
{
    if (s_system_formats != nullptr)
        return s_system_formats;
    // Names come from the C library's time locale. Its date and time layouts use another notation; the
    // patterns of the user's conventional layout (month, day, year and a 12-hour clock) stand in for them.
    static const nl_item kDays[7] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
    static const nl_item kAbbrevDays[7] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7};
    static const nl_item kMonths[12] = {MON_1, MON_2, MON_3, MON_4, MON_5, MON_6,
                                        MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
    static const nl_item kAbbrevMonths[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4, ABMON_5, ABMON_6,
                                              ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
    const char *t_names[38];
    // DAY_1 is Sunday, so the names already start with Sunday.
    for (int i = 0; i < 7; i++)
    {
        t_names[i] = nl_langinfo(kDays[i]);
        t_names[7 + i] = nl_langinfo(kAbbrevDays[i]);
    }
    for (int i = 0; i < 12; i++)
    {
        t_names[14 + i] = nl_langinfo(kMonths[i]);
        t_names[26 + i] = nl_langinfo(kAbbrevMonths[i]);
    }
    const char *t_am = nl_langinfo(AM_STR);
    const char *t_pm = nl_langinfo(PM_STR);
    ZVDateTimeFormats *t_formats = new (std::nothrow) ZVDateTimeFormats{};
    if (t_formats == nullptr)
        return nullptr;
    if (!ZVDateTimeFillFormats(t_names, "M/d/yyyy", "dddd, MMMM d, yyyy", "h:mm tt", "h:mm:ss tt",
                               t_am[0] != '\0' ? t_am : "AM", t_pm[0] != '\0' ? t_pm : "PM", *t_formats))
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
    // The user's locale name as the C library has it ("de_DE.UTF-8" gives "de_DE"); "C" and "POSIX" are
    // the English of the United States.
    const char *t_name = setlocale(LC_TIME, nullptr);
    char t_base[64];
    if (t_name == nullptr || strcmp(t_name, "C") == 0 || strcmp(t_name, "POSIX") == 0)
        t_name = "en_US";
    size_t t_length = strcspn(t_name, ".@");
    if (t_length >= sizeof(t_base))
        t_length = sizeof(t_base) - 1;
    memcpy(t_base, t_name, t_length);
    t_base[t_length] = '\0';
    return ZVLocaleCreateWithName(t_base, r_locale);
}
