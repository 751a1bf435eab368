// Date and time services of the script's date functions: the local time, conversions between local fields,
// universal fields and seconds, and the user's locale names and formats in the engine's date-format items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/value.h"

#include "foundation/unicode.h"

struct ZVDateTimeFields
{
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
    // Minutes east of universal time; 0 for universal fields.
    int32_t offset;
};

constexpr uint32_t kZVDateTimeFormatSlotCount = 47;
constexpr uint32_t kZVDateTimeWeekdayNames = 0;
constexpr uint32_t kZVDateTimeAbbrevWeekdayNames = 7;
constexpr uint32_t kZVDateTimeMonthNames = 14;
constexpr uint32_t kZVDateTimeAbbrevMonthNames = 26;
constexpr uint32_t kZVDateTimeShortDate = 38;
constexpr uint32_t kZVDateTimeAbbrevDate = 39;
constexpr uint32_t kZVDateTimeLongDate = 40;
constexpr uint32_t kZVDateTimeShortTime = 41;
constexpr uint32_t kZVDateTimeLongTime = 42;
constexpr uint32_t kZVDateTimeShortTime24 = 43;
constexpr uint32_t kZVDateTimeLongTime24 = 44;
constexpr uint32_t kZVDateTimeMorning = 45;
constexpr uint32_t kZVDateTimeAfternoon = 46;

// Every slot starts empty (null counts as empty).
struct ZVDateTimeFormats
{
    ZVStringRef slots[kZVDateTimeFormatSlotCount];
};

void ZVDateTimeGetLocalTime(ZVDateTimeFields &r_fields);
bool ZVDateTimeLocalToUniversal(ZVDateTimeFields &x_fields);
bool ZVDateTimeUniversalToLocal(ZVDateTimeFields &x_fields);
bool ZVDateTimeUniversalToSeconds(const ZVDateTimeFields &p_fields, double &r_seconds);
bool ZVDateTimeSecondsToUniversal(double p_seconds, ZVDateTimeFields &r_fields);

// The user's formats, filled on first use from the host's locale data for the user's locale and kept while
// the engine runs; null when they could not be made.
const ZVDateTimeFormats *ZVDateTimeGetLocaleFormats();
// Fills the formats from the host's locale data of a locale ("de_DE").
bool ZVDateTimeFillFormatsForLocale(const char *p_locale, ZVDateTimeFormats &r_formats);
// The user's locale name from the environment ("en_US" when none is set); false when it does not fit.
bool ZVDateTimeGetUserLocaleName(char *r_name, size_t p_capacity);
// Fills the formats from given names and patterns (UTF-8; day-month-year letters: d, M, y, h, H, m, s, t
// and quoted text); the names are 7 weekdays from Sunday, 7 abbreviated, 12 months, 12 abbreviated.
bool ZVDateTimeFillFormats(const char *const p_names[38], const char *p_short_date, const char *p_long_date,
                           const char *p_short_time, const char *p_time, const char *p_am, const char *p_pm,
                           ZVDateTimeFormats &r_formats);
void ZVDateTimeFormatsClear(ZVDateTimeFormats &x_formats);
// Releases the kept user formats (engine shutdown, tests).
void ZVDateTimeFinalize();
// Locale date and time patterns in the engine's format items.
bool ZVDateTimeConvertDatePattern(const char *p_pattern, ZVStringRef &r_format);
bool ZVDateTimeConvertTimePattern(const char *p_pattern, ZVStringRef &r_format);
// A layout of the host's locale data (Unicode locale-data letters, UTF-8) in the day-month-year letters.
bool ZVDateTimePatternFromHost(const char *p_host, std::string &r_pattern);

// The foundation locale of the user's locale (ZVDateTimeGetUserLocaleName).
bool ZVDateTimeCreateSystemLocale(ZVLocaleRef &r_locale);
