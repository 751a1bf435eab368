// The engine's date language: the 47 names and formats, the "%" format items, the parser (strict or
// lenient), normalisation, conversion between the kinds of the convert command, and the date and time
// functions over the clock. Calendar arithmetic comes from date_time.h.
#pragma once

#include <cstdint>

#include "engine/exec/date_time.h"
#include "foundation/value.h"

class ZVExecContext;

// The parser's and formatter's record; the weekday (1 Sunday to 7) is computed when formatting.
struct ZVDateItems
{
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
    int32_t zone; // minutes east of universal time
};

// Format kinds of the convert command; +1000 English, +2000 the system locale's.
enum : uint32_t
{
    kZVDateKindAny = 0,
    kZVDateKindInternet = 4,
    kZVDateKindSeconds = 5,
    kZVDateKindDateItems = 6,
    kZVDateKindTime = 7,
    kZVDateKindShortTime = 8,
    kZVDateKindAbbrevTime = 9,
    kZVDateKindLongTime = 10,
    kZVDateKindDate = 11,
    kZVDateKindShortDate = 12,
    kZVDateKindAbbrevDate = 13,
    kZVDateKindLongDate = 14,
    kZVDateKindInternetDate = 15,
    kZVDateKindEnglish = 1000,
    kZVDateKindSystem = 2000,
};

// Modifiers of the date and time functions: 0 none, 1 short, 2 abbreviated, 3 long, 4 internet, each
// optionally +1000 (english) or +2000 (system).
enum : uint32_t
{
    kZVDateModifierNone = 0,
    kZVDateModifierShort = 1,
    kZVDateModifierAbbreviated = 2,
    kZVDateModifierLong = 3,
    kZVDateModifierInternet = 4,
};

// Parse flags: which fields were found.
enum : uint32_t
{
    kZVDateFoundYear = 1u << 0,
    kZVDateFoundMonth = 1u << 1,
    kZVDateFoundDay = 1u << 2,
    kZVDateFoundHour = 1u << 3,
    kZVDateFoundMinute = 1u << 4,
    kZVDateFoundSecond = 1u << 5,
};

// The English table (made on first use, freed by ZVDateTimeFinalize in date_time.h's shutdown order).
const ZVDateTimeFormats *ZVDateGetEnglishFormats();
// The table for a modifier or kind under the context's useSystemDate.
const ZVDateTimeFormats *ZVDateGetFormatsFor(ZVExecContext &x_context, uint32_t p_modifier);
void ZVDateEnglishFinalize();

// The weekday, 1 (Sunday) to 7, of a Gregorian date.
int32_t ZVDateWeekday(int32_t p_year, int32_t p_month, int32_t p_day);
bool ZVDateFormatItems(const ZVDateTimeFormats &p_formats, ZVStringRef p_format, const ZVDateItems &p_items,
                       ZVStringRef &r_text);
bool ZVDateParse(const ZVDateTimeFormats &p_formats, int32_t p_cutoff, bool p_lenient, ZVStringRef p_format,
                 ZVStringRef p_text, uint32_t &x_position, ZVDateItems &x_items, uint32_t &x_flags);
bool ZVDateParseTime(ZVExecContext &x_context, const ZVDateTimeFormats &p_formats, ZVStringRef p_text,
                     uint32_t &x_position, ZVDateItems &x_items, uint32_t &x_flags);
void ZVDateNormalize(ZVDateItems &x_items);
bool ZVDateIsValid(const ZVDateItems &p_items);
// Reads a value of the kind(s); the items come back in local time (seconds read as universal time are
// converted). False when the value is not a date.
bool ZVDateParseValue(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_from, uint32_t p_from_second,
                      ZVDateItems &r_items);
bool ZVDateFormatValue(ZVExecContext &x_context, const ZVDateItems &p_items, uint32_t p_to, uint32_t p_to_second,
                       ZVValueRef &r_value);
// Parse then format, the output as a string.
bool ZVDateConvert(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_from, uint32_t p_from_second,
                   uint32_t p_to, uint32_t p_to_second, ZVStringRef &r_text);
// Local items to seconds since the epoch and back.
bool ZVDateItemsToSeconds(const ZVDateItems &p_items, double &r_seconds);
bool ZVDateSecondsToItems(double p_seconds, ZVDateItems &r_items);

// ---- The date and time functions.

// twelveHourTime: engine-wide, true at start-up; the accessors of its global property row.
void ZVEngineGetTwelveHourTime(ZVExecContext &x_context, void *p_target, bool &r_flag);
void ZVEngineSetTwelveHourTime(ZVExecContext &x_context, void *p_target, bool p_flag);
void ZVDateTimeEvalMilliseconds(ZVExecContext &x_context, double &r_value);
void ZVDateTimeEvalSeconds(ZVExecContext &x_context, double &r_value);
void ZVDateTimeEvalTicks(ZVExecContext &x_context, double &r_value);
// The long forms: the fraction kept.
void ZVDateTimeEvalLongMilliseconds(ZVExecContext &x_context, double &r_value);
void ZVDateTimeEvalLongSeconds(ZVExecContext &x_context, double &r_value);
void ZVDateTimeEvalLongTicks(ZVExecContext &x_context, double &r_value);
void ZVDateTimeEvalDate(ZVExecContext &x_context, ZVStringRef &r_value);
void ZVDateTimeEvalTime(ZVExecContext &x_context, ZVStringRef &r_value);
void ZVDateTimeEvalDateFormat(ZVExecContext &x_context, ZVStringRef &r_value);
void ZVDateTimeEvalMonthNames(ZVExecContext &x_context, ZVStringRef &r_value);
void ZVDateTimeEvalWeekdayNames(ZVExecContext &x_context, ZVStringRef &r_value);
// The forms with a modifier word (the long date, the english time, ...).
void ZVDateTimeEvalDateWithModifier(ZVExecContext &x_context, uint32_t p_modifier, ZVStringRef &r_value);
void ZVDateTimeEvalTimeWithModifier(ZVExecContext &x_context, uint32_t p_modifier, ZVStringRef &r_value);
void ZVDateTimeEvalDateFormatWithModifier(ZVExecContext &x_context, uint32_t p_modifier, ZVStringRef &r_value);
void ZVDateTimeEvalMonthNamesWithModifier(ZVExecContext &x_context, uint32_t p_modifier, ZVStringRef &r_value);
void ZVDateTimeEvalWeekdayNamesWithModifier(ZVExecContext &x_context, uint32_t p_modifier, ZVStringRef &r_value);
void ZVDateTimeEvalIsADate(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result);
void ZVDateTimeEvalIsNotADate(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result);
// convert: on success the result is cleared and the output given; on failure the input comes back unchanged
// and the result is "invalid date".
void ZVDateTimeExecConvert(ZVExecContext &x_context, ZVValueRef p_input, uint32_t p_from, uint32_t p_from_second,
                           uint32_t p_to, uint32_t p_to_second, ZVValueRef &r_output);
