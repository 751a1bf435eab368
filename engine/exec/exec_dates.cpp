#include "engine/exec/exec_dates.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/script/exec_context.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/error.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "foundation/type_conversion.h"

namespace
{

const char *const kEnglishNames[38] = {
    "Sunday",   "Monday",   "Tuesday", "Wednesday", "Thursday", "Friday",  "Saturday",
    "Sun",      "Mon",      "Tue",     "Wed",       "Thu",      "Fri",     "Sat",
    "January",  "February", "March",  "April",     "May",      "June",    "July",
    "August",   "September", "October", "November", "December", "Jan",    "Feb",
    "Mar",      "Apr",      "May",     "Jun",       "Jul",      "Aug",     "Sep",
    "Oct",      "Nov",      "Dec",
};
const char *const kEnglishFormats[9] = {
    "^%#m/%#d/%y", "%a, %b %#d, %#Y", "%A, %B %#d, %#Y", "!%#I:%M %p", "!%#I:%M:%S %p", "!%H:%M", "!%H:%M:%S",
    "AM",          "PM",
};
const char *const kInternetFormat = "!%a, %#d %b %Y %H:%M:%S %z";
const char *const kDateItemsFormat = "!%#Y,%#m,%#d,%#H,%#M,%#S,%#w";

ZVDateTimeFormats *s_english = nullptr;
bool s_twelve_hour_time = true;

constexpr int32_t kCenturyCutOff = 35;

ZVStringRef Slot(const ZVDateTimeFormats &p_formats, uint32_t p_index)
{
    return p_formats.slots[p_index] != nullptr ? p_formats.slots[p_index] : kZVEmptyString;
}

bool IsLeap(int32_t p_year)
{
    return (p_year % 4 == 0 && p_year % 100 != 0) || p_year % 400 == 0;
}

int32_t DaysInMonth(int32_t p_year, int32_t p_month)
{
    static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return p_month == 2 && IsLeap(p_year) ? 29 : kDays[p_month - 1];
}

// Floor division, so that negative fields borrow from the next larger one.
int32_t FloorDiv(int32_t p_value, int32_t p_divisor, int32_t &r_remainder)
{
    int32_t t_quotient = p_value / p_divisor;
    r_remainder = p_value % p_divisor;
    if (r_remainder < 0)
    {
        r_remainder += p_divisor;
        t_quotient--;
    }
    return t_quotient;
}

bool Append(std::u16string &x_out, ZVStringRef p_string)
{
    uint32_t t_length = ZVStringGetLength(p_string);
    for (uint32_t i = 0; i < t_length; i++)
        x_out.push_back(ZVStringGetCharAtIndex(p_string, i));
    return true;
}

void AppendAscii(std::u16string &x_out, const char *p_text)
{
    for (; *p_text != '\0'; p_text++)
        x_out.push_back(char16_t(uint8_t(*p_text)));
}

// ---- The parser's reading over a string.

struct Reader
{
    ZVStringRef text;
    uint32_t length;
    uint32_t position;

    unichar_t At(uint32_t p_index) const { return p_index < length ? ZVStringGetCharAtIndex(text, p_index) : 0; }
    bool IsSpace(unichar_t c) const { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    void SkipSpaces()
    {
        while (position < length && IsSpace(At(position)))
            position++;
    }
    // An optional sign and at least one digit; r_digits counts the digits.
    bool Number(int32_t &r_value, uint32_t &r_digits)
    {
        uint32_t t_start = position;
        bool t_negative = false;
        if (At(position) == '+' || At(position) == '-')
        {
            t_negative = At(position) == '-';
            position++;
        }
        int64_t t_value = 0;
        r_digits = 0;
        while (At(position) >= '0' && At(position) <= '9')
        {
            if (t_value < 100000000)
                t_value = t_value * 10 + (At(position) - '0');
            position++;
            r_digits++;
        }
        if (r_digits == 0)
        {
            position = t_start;
            return false;
        }
        r_value = int32_t(t_negative ? -t_value : t_value);
        return true;
    }
    // A name of the table matched caselessly at the position.
    bool Name(const ZVDateTimeFormats &p_formats, uint32_t p_first, uint32_t p_count, int32_t &r_index)
    {
        for (uint32_t i = 0; i < p_count; i++)
        {
            ZVStringRef t_name = Slot(p_formats, p_first + i);
            uint32_t t_name_length = ZVStringGetLength(t_name);
            if (t_name_length == 0 || position + t_name_length > length)
                continue;
            if (ZVStringSubstringIsEqualTo(text, ZVRange{position, t_name_length}, t_name, kZVStringOptionCaseless))
            {
                position += t_name_length;
                r_index = int32_t(i);
                return true;
            }
        }
        return false;
    }
    bool Matches(ZVStringRef p_word)
    {
        uint32_t t_word_length = ZVStringGetLength(p_word);
        if (t_word_length == 0 || position + t_word_length > length ||
            !ZVStringSubstringIsEqualTo(text, ZVRange{position, t_word_length}, p_word, kZVStringOptionCaseless))
            return false;
        position += t_word_length;
        return true;
    }
};

// The number of "%" items after the format position.
uint32_t ItemsAfter(ZVStringRef p_format, uint32_t p_index)
{
    uint32_t t_count = 0;
    uint32_t t_length = ZVStringGetLength(p_format);
    for (uint32_t i = p_index; i < t_length; i++)
        if (ZVStringGetCharAtIndex(p_format, i) == '%')
        {
            if (i + 1 < t_length && ZVStringGetCharAtIndex(p_format, i + 1) == '%')
            {
                i++;
                continue;
            }
            t_count++;
        }
    return t_count;
}

// The next "%" item of the format at or after the position.
uint32_t NextItem(ZVStringRef p_format, uint32_t p_index)
{
    uint32_t t_length = ZVStringGetLength(p_format);
    while (p_index < t_length && ZVStringGetCharAtIndex(p_format, p_index) != '%')
        p_index++;
    return p_index;
}

double NowSeconds()
{
    timespec t_now;
    clock_gettime(CLOCK_REALTIME, &t_now);
    return double(t_now.tv_sec) + double(t_now.tv_nsec) / 1e9;
}

ZVDateItems ItemsFromFields(const ZVDateTimeFields &p_fields)
{
    return ZVDateItems{p_fields.year, p_fields.month, p_fields.day, p_fields.hour, p_fields.minute, p_fields.second,
                       p_fields.offset};
}

ZVDateTimeFields FieldsFromItems(const ZVDateItems &p_items)
{
    return ZVDateTimeFields{p_items.year, p_items.month, p_items.day, p_items.hour, p_items.minute, p_items.second,
                            p_items.zone};
}

bool UniversalItemsToSeconds(const ZVDateItems &p_items, double &r_seconds)
{
    return ZVDateTimeUniversalToSeconds(FieldsFromItems(p_items), r_seconds);
}

// The format index of a time kind: the 12-hour forms while twelveHourTime is on.
uint32_t TimeFormatIndex(bool p_long)
{
    if (p_long)
        return s_twelve_hour_time ? kZVDateTimeLongTime : kZVDateTimeLongTime24;
    return s_twelve_hour_time ? kZVDateTimeShortTime : kZVDateTimeShortTime24;
}

// Formats the items with one kind; false for kinds that have no format.
bool FormatKind(ZVExecContext &x_context, const ZVDateItems &p_items, uint32_t p_kind, ZVStringRef &r_text)
{
    const ZVDateTimeFormats *t_formats = ZVDateGetFormatsFor(x_context, p_kind);
    uint32_t t_kind = p_kind % 1000;
    if (t_formats == nullptr)
        return false;
    switch (t_kind)
    {
    case kZVDateKindInternet:
    case kZVDateKindInternetDate:
        return ZVDateFormatItems(*ZVDateGetEnglishFormats(), ZVSTR(kInternetFormat), p_items, r_text);
    case kZVDateKindDateItems:
        return ZVDateFormatItems(*t_formats, ZVSTR(kDateItemsFormat), p_items, r_text);
    case kZVDateKindTime:
    case kZVDateKindShortTime:
    case kZVDateKindAbbrevTime:
        return ZVDateFormatItems(*t_formats, Slot(*t_formats, TimeFormatIndex(false)), p_items, r_text);
    case kZVDateKindLongTime:
        return ZVDateFormatItems(*t_formats, Slot(*t_formats, TimeFormatIndex(true)), p_items, r_text);
    case kZVDateKindDate:
    case kZVDateKindShortDate:
        return ZVDateFormatItems(*t_formats, Slot(*t_formats, kZVDateTimeShortDate), p_items, r_text);
    case kZVDateKindAbbrevDate:
        return ZVDateFormatItems(*t_formats, Slot(*t_formats, kZVDateTimeAbbrevDate), p_items, r_text);
    case kZVDateKindLongDate:
        return ZVDateFormatItems(*t_formats, Slot(*t_formats, kZVDateTimeLongDate), p_items, r_text);
    default:
        return false;
    }
}

bool IsTimeKind(uint32_t p_kind)
{
    uint32_t t_kind = p_kind % 1000;
    return t_kind >= kZVDateKindTime && t_kind <= kZVDateKindLongTime;
}

// The whole text with one date kind (lenient unless its format is strict) or a time kind.
bool ParseKind(ZVExecContext &x_context, ZVStringRef p_text, uint32_t p_kind, uint32_t &x_position,
               ZVDateItems &x_items, uint32_t &x_flags)
{
    const ZVDateTimeFormats *t_formats = ZVDateGetFormatsFor(x_context, p_kind);
    if (t_formats == nullptr)
        return false;
    if (IsTimeKind(p_kind))
        return ZVDateParseTime(x_context, *t_formats, p_text, x_position, x_items, x_flags);
    uint32_t t_index;
    switch (p_kind % 1000)
    {
    case kZVDateKindDate:
    case kZVDateKindShortDate:
        t_index = kZVDateTimeShortDate;
        break;
    case kZVDateKindAbbrevDate:
        t_index = kZVDateTimeAbbrevDate;
        break;
    case kZVDateKindLongDate:
        t_index = kZVDateTimeLongDate;
        break;
    default:
        return false;
    }
    return ZVDateParse(*t_formats, kCenturyCutOff, true, Slot(*t_formats, t_index), p_text, x_position, x_items,
                       x_flags);
}

// Fills what the text left out from today, checks the items and converts local items to seconds.
bool CompleteLocal(ZVDateItems &x_items, uint32_t p_flags, double &r_seconds)
{
    uint32_t t_date = kZVDateFoundYear | kZVDateFoundMonth | kZVDateFoundDay;
    if ((p_flags & t_date) != t_date)
    {
        ZVDateTimeFields t_today;
        ZVDateTimeGetLocalTime(t_today);
        if ((p_flags & kZVDateFoundYear) == 0)
            x_items.year = t_today.year;
        if ((p_flags & kZVDateFoundMonth) == 0)
            x_items.month = t_today.month;
        if ((p_flags & kZVDateFoundDay) == 0)
            x_items.day = t_today.day;
    }
    if ((p_flags & kZVDateFoundHour) == 0)
        x_items.hour = x_items.minute = x_items.second = x_items.zone = 0;
    if ((p_flags & kZVDateFoundSecond) == 0)
        x_items.second = 0;
    if (!ZVDateIsValid(x_items))
        return false;
    return ZVDateItemsToSeconds(x_items, r_seconds);
}

// Reads a value to seconds since the epoch.
bool ParseToSeconds(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_from, uint32_t p_from_second,
                    double &r_seconds)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (p_value == nullptr || !x_context.ConvertToString(p_value, t_text.Out()))
    {
        x_context.SetStatus(kZVExecStatusNormal);
        return false;
    }
    if (ZVStringIsEmpty(t_text.Get()))
        return false;
    uint32_t t_length = ZVStringGetLength(t_text.Get());
    uint32_t t_from = p_from % 1000;

    auto t_date_items = [&](double &r_out) -> bool {
        uint32_t t_position = 0, t_flags = 0;
        ZVDateItems t_items = {};
        if (!ZVDateParse(*ZVDateGetEnglishFormats(), kCenturyCutOff, false, ZVSTR(kDateItemsFormat), t_text.Get(),
                         t_position, t_items, t_flags) ||
            t_position != t_length)
            return false;
        ZVDateNormalize(t_items);
        return ZVDateItemsToSeconds(t_items, r_out);
    };
    auto t_internet = [&](double &r_out) -> bool {
        uint32_t t_position = 0, t_flags = 0;
        ZVDateItems t_items = {};
        if (!ZVDateParse(*ZVDateGetEnglishFormats(), kCenturyCutOff, false, ZVSTR(kInternetFormat), t_text.Get(),
                         t_position, t_items, t_flags))
            return false;
        Reader t_rest{t_text.Get(), t_length, t_position};
        t_rest.SkipSpaces();
        if (t_rest.position != t_length || !ZVDateIsValid(t_items))
            return false;
        t_items.minute -= t_items.zone;
        t_items.zone = 0;
        ZVDateNormalize(t_items);
        return UniversalItemsToSeconds(t_items, r_out);
    };

    if (t_from == kZVDateKindSeconds)
        return x_context.ConvertToReal(t_text.Get(), r_seconds) || (x_context.SetStatus(kZVExecStatusNormal), false);
    if (t_from == kZVDateKindDateItems)
        return t_date_items(r_seconds);
    if (t_from == kZVDateKindInternet || t_from == kZVDateKindInternetDate)
        return t_internet(r_seconds);

    ZVDateItems t_items = {};
    uint32_t t_flags = 0;
    uint32_t t_position = 0;
    if (t_from == kZVDateKindAny)
    {
        double t_number;
        if (ZVTypeConvertStringToReal(t_text.Get(), t_number, false))
        {
            if (t_number < 0 || t_number > 32535244799.0)
                return false;
            r_seconds = t_number;
            return true;
        }
        if (t_date_items(r_seconds) || t_internet(r_seconds))
            return true;
        // Free form: date and time parts in any order, at most one of each, until the text is used up.
        const ZVDateTimeFormats *t_formats = ZVDateGetFormatsFor(x_context, p_from);
        if (t_formats == nullptr)
            return false;
        bool t_have_date = false, t_have_time = false;
        Reader t_reader{t_text.Get(), t_length, 0};
        for (;;)
        {
            t_reader.SkipSpaces();
            if (t_reader.position >= t_length)
                break;
            bool t_read = false;
            if (!t_have_date)
            {
                static const uint32_t kDates[3] = {kZVDateTimeLongDate, kZVDateTimeAbbrevDate, kZVDateTimeShortDate};
                for (uint32_t t_index : kDates)
                {
                    uint32_t t_try = t_reader.position;
                    uint32_t t_try_flags = 0;
                    ZVDateItems t_try_items = t_items;
                    if (ZVDateParse(*t_formats, kCenturyCutOff, true, Slot(*t_formats, t_index), t_text.Get(), t_try,
                                    t_try_items, t_try_flags) &&
                        t_try > t_reader.position &&
                        (t_try_flags & (kZVDateFoundYear | kZVDateFoundMonth | kZVDateFoundDay)) != 0)
                    {
                        t_items = t_try_items;
                        t_flags |= t_try_flags;
                        t_reader.position = t_try;
                        t_have_date = t_read = true;
                        break;
                    }
                }
            }
            if (!t_read && !t_have_time)
            {
                uint32_t t_try = t_reader.position;
                uint32_t t_try_flags = 0;
                ZVDateItems t_try_items = t_items;
                if (ZVDateParseTime(x_context, *t_formats, t_text.Get(), t_try, t_try_items, t_try_flags) &&
                    t_try > t_reader.position)
                {
                    t_items = t_try_items;
                    t_flags |= t_try_flags;
                    t_reader.position = t_try;
                    t_have_time = t_read = true;
                }
            }
            if (!t_read)
                return false;
        }
        return (t_have_date || t_have_time) && CompleteLocal(t_items, t_flags, r_seconds);
    }

    if (!ParseKind(x_context, t_text.Get(), p_from, t_position, t_items, t_flags))
        return false;
    if (p_from_second != 0)
    {
        Reader t_reader{t_text.Get(), t_length, t_position};
        t_reader.SkipSpaces();
        t_position = t_reader.position;
        if (!ParseKind(x_context, t_text.Get(), p_from_second, t_position, t_items, t_flags))
            return false;
    }
    Reader t_reader{t_text.Get(), t_length, t_position};
    t_reader.SkipSpaces();
    if (t_reader.position != t_length)
        return false;
    return CompleteLocal(t_items, t_flags, r_seconds);
}

bool MakeName(const char *p_text, ZVStringRef &r_string)
{
    return ZVStringCreateWithCString(p_text, r_string);
}

// Lines of the names from a slot range, or the numbers 1 to count.
void NameLines(ZVExecContext &x_context, uint32_t p_modifier, uint32_t p_full, uint32_t p_abbreviated,
               uint32_t p_count, ZVStringRef &r_value)
{
    uint32_t t_modifier = p_modifier % 1000;
    std::u16string t_out;
    const ZVDateTimeFormats *t_formats =
        t_modifier == kZVDateModifierShort ? ZVDateGetEnglishFormats() : ZVDateGetFormatsFor(x_context, p_modifier);
    for (uint32_t i = 0; i < p_count; i++)
    {
        if (i > 0)
            t_out.push_back('\n');
        if (t_modifier == kZVDateModifierShort)
            AppendAscii(t_out, std::to_string(i + 1).c_str());
        else
            Append(t_out, Slot(*t_formats, (t_modifier == kZVDateModifierAbbreviated ? p_abbreviated : p_full) + i));
    }
    if (!ZVStringCreateWithChars(t_out.data(), uint32_t(t_out.size()), r_value))
        x_context.SetStatus(kZVExecStatusError);
}

} // namespace

// ---- Tables.

const ZVDateTimeFormats *ZVDateGetEnglishFormats()
{
    if (s_english != nullptr)
        return s_english;
    ZVDateTimeFormats *t_formats = new ZVDateTimeFormats();
    for (uint32_t i = 0; i < 38; i++)
        MakeName(kEnglishNames[i], t_formats->slots[i]);
    for (uint32_t i = 0; i < 9; i++)
        MakeName(kEnglishFormats[i], t_formats->slots[38 + i]);
    s_english = t_formats;
    return s_english;
}

void ZVDateEnglishFinalize()
{
    if (s_english == nullptr)
        return;
    ZVDateTimeFormatsClear(*s_english);
    delete s_english;
    s_english = nullptr;
}

const ZVDateTimeFormats *ZVDateGetFormatsFor(ZVExecContext &x_context, uint32_t p_modifier)
{
    bool t_system;
    if (p_modifier >= 2000)
        t_system = true;
    else if (p_modifier >= 1000)
        t_system = false;
    else
        t_system = x_context.GetUseSystemDate();
    if (t_system)
        if (const ZVDateTimeFormats *t_formats = ZVDateTimeGetLocaleFormats())
            return t_formats;
    return ZVDateGetEnglishFormats();
}

// ---- Formatting.

int32_t ZVDateWeekday(int32_t p_year, int32_t p_month, int32_t p_day)
{
    // January and February count as months 13 and 14 of the year before.
    if (p_month < 3)
    {
        p_month += 12;
        p_year -= 1;
    }
    int32_t t_century_rest;
    int32_t t_century = FloorDiv(p_year, 100, t_century_rest);
    int32_t t_zeller = p_day + (13 * (p_month + 1)) / 5 + t_century_rest + t_century_rest / 4 +
                       (t_century >= 0 ? t_century / 4 : -((-t_century + 3) / 4)) + 5 * t_century;
    int32_t t_rest;
    FloorDiv(t_zeller, 7, t_rest);
    // 0 is Saturday in this count.
    return (t_rest + 6) % 7 + 1;
}

bool ZVDateFormatItems(const ZVDateTimeFormats &p_formats, ZVStringRef p_format, const ZVDateItems &p_items,
                       ZVStringRef &r_text)
{
    std::u16string t_out;
    uint32_t t_length = ZVStringGetLength(p_format);
    uint32_t i = 0;
    if (t_length > 0 && (ZVStringGetCharAtIndex(p_format, 0) == '!' || ZVStringGetCharAtIndex(p_format, 0) == '^'))
        i = 1;
    int32_t t_weekday = ZVDateWeekday(p_items.year, p_items.month, p_items.day);
    auto t_number = [&](int64_t p_value, bool p_pad, int p_width) {
        char t_buffer[32];
        if (p_pad)
            snprintf(t_buffer, sizeof(t_buffer), "%0*lld", p_width, (long long)p_value);
        else
            snprintf(t_buffer, sizeof(t_buffer), "%lld", (long long)p_value);
        AppendAscii(t_out, t_buffer);
    };
    for (; i < t_length; i++)
    {
        unichar_t c = ZVStringGetCharAtIndex(p_format, i);
        if (c != '%' || i + 1 >= t_length)
        {
            t_out.push_back(c);
            continue;
        }
        i++;
        bool t_pad = true;
        if (ZVStringGetCharAtIndex(p_format, i) == '#' && i + 1 < t_length)
        {
            t_pad = false;
            i++;
        }
        unichar_t t_item = ZVStringGetCharAtIndex(p_format, i);
        switch (t_item)
        {
        case '%':
            t_out.push_back('%');
            break;
        case 'A':
            Append(t_out, Slot(p_formats, kZVDateTimeWeekdayNames + t_weekday - 1));
            break;
        case 'a':
            Append(t_out, Slot(p_formats, kZVDateTimeAbbrevWeekdayNames + t_weekday - 1));
            break;
        case 'B':
        case 'b':
            if (p_items.month >= 1 && p_items.month <= 12)
                Append(t_out, Slot(p_formats, (t_item == 'B' ? kZVDateTimeMonthNames : kZVDateTimeAbbrevMonthNames) +
                                                  p_items.month - 1));
            break;
        case 'd':
            t_number(p_items.day, t_pad, 2);
            break;
        case 'm':
            t_number(p_items.month, t_pad, 2);
            break;
        case 'Y':
            t_number(p_items.year, t_pad, 4);
            break;
        case 'y':
        {
            int32_t t_rest;
            FloorDiv(p_items.year, 100, t_rest);
            t_number(t_rest, t_pad, 2);
            break;
        }
        case 'H':
            t_number(p_items.hour, t_pad, 2);
            break;
        case 'I':
            t_number(p_items.hour % 12 == 0 ? 12 : p_items.hour % 12, t_pad, 2);
            break;
        case 'J':
            t_number(p_items.hour % 12, t_pad, 2);
            break;
        case 'M':
            t_number(p_items.minute, t_pad, 2);
            break;
        case 'S':
            t_number(p_items.second, t_pad, 2);
            break;
        case 'p':
            Append(t_out, Slot(p_formats, p_items.hour >= 12 ? kZVDateTimeAfternoon : kZVDateTimeMorning));
            break;
        case 'w':
            t_number(t_weekday, false, 0);
            break;
        case 'z':
        {
            int32_t t_magnitude = p_items.zone < 0 ? -p_items.zone : p_items.zone;
            int32_t t_value = (t_magnitude / 60) * 100 + t_magnitude % 60;
            char t_buffer[16];
            snprintf(t_buffer, sizeof(t_buffer), "%+05d", p_items.zone < 0 ? -t_value : t_value);
            AppendAscii(t_out, t_buffer);
            break;
        }
        default:
            // An unknown item writes nothing.
            break;
        }
    }
    return ZVStringCreateWithChars(t_out.data(), uint32_t(t_out.size()), r_text);
}

// ---- Parsing.

bool ZVDateParse(const ZVDateTimeFormats &p_formats, int32_t p_cutoff, bool p_lenient, ZVStringRef p_format,
                 ZVStringRef p_text, uint32_t &x_position, ZVDateItems &x_items, uint32_t &x_flags)
{
    uint32_t t_format_length = ZVStringGetLength(p_format);
    uint32_t i = 0;
    bool t_strict = !p_lenient;
    bool t_tail_only = false;
    if (t_format_length > 0 && ZVStringGetCharAtIndex(p_format, 0) == '!')
    {
        t_strict = true;
        i = 1;
    }
    else if (t_format_length > 0 && ZVStringGetCharAtIndex(p_format, 0) == '^')
    {
        t_tail_only = p_lenient;
        i = 1;
    }

    Reader t_reader{p_text, ZVStringGetLength(p_text), x_position};
    ZVDateItems t_items = x_items;
    t_items.zone = 0;
    uint32_t t_flags = 0;
    bool t_afternoon = false;

    // What a miss does: fail (strict), skip to the next item (lenient), or for "^" formats skip a missing
    // value and accept a mismatching literal only before the last item.
    enum Miss
    {
        kFail,
        kSkipItem,
        kStop
    };
    auto t_miss = [&](bool p_literal) -> Miss {
        if (t_strict)
            return kFail;
        if (t_tail_only)
        {
            if (!p_literal)
                return kSkipItem;
            return ItemsAfter(p_format, i) <= 1 ? kStop : kFail;
        }
        return kSkipItem;
    };

    while (i < t_format_length)
    {
        unichar_t c = ZVStringGetCharAtIndex(p_format, i);
        if (c == '%' && i + 1 < t_format_length && ZVStringGetCharAtIndex(p_format, i + 1) != '%')
        {
            uint32_t t_item_start = i;
            i++;
            if (ZVStringGetCharAtIndex(p_format, i) == '#' && i + 1 < t_format_length)
                i++;
            unichar_t t_item = ZVStringGetCharAtIndex(p_format, i++);
            t_reader.SkipSpaces();
            bool t_ok = true;
            int32_t t_value = 0;
            uint32_t t_digits = 0;
            switch (t_item)
            {
            case 'd':
                if ((t_ok = t_reader.Number(t_value, t_digits)))
                {
                    t_items.day = t_value;
                    t_flags |= kZVDateFoundDay;
                }
                break;
            case 'm':
                if ((t_ok = t_reader.Number(t_value, t_digits)))
                {
                    t_items.month = t_value;
                    t_flags |= kZVDateFoundMonth;
                }
                break;
            case 'Y':
            case 'y':
                if ((t_ok = t_reader.Number(t_value, t_digits)))
                {
                    if (t_value >= 0 && t_value < 100 && t_digits <= 2)
                        t_value += t_value < p_cutoff ? 2000 : 1900;
                    t_items.year = t_value;
                    t_flags |= kZVDateFoundYear;
                }
                break;
            case 'H':
            case 'J':
            case 'I':
                if ((t_ok = t_reader.Number(t_value, t_digits)))
                {
                    if (t_item == 'I' && t_value == 12)
                        t_value = 0;
                    t_items.hour = t_value;
                    t_flags |= kZVDateFoundHour;
                }
                break;
            case 'M':
                if ((t_ok = t_reader.Number(t_value, t_digits)))
                {
                    t_items.minute = t_value;
                    t_flags |= kZVDateFoundMinute;
                }
                break;
            case 'S':
                if ((t_ok = t_reader.Number(t_value, t_digits)))
                {
                    t_items.second = t_value;
                    t_flags |= kZVDateFoundSecond;
                }
                break;
            case 'w':
                t_ok = t_reader.Number(t_value, t_digits);
                break;
            case 'z':
                if ((t_ok = t_reader.Number(t_value, t_digits)))
                    t_items.zone = t_value - t_value / 100 * 40;
                break;
            case 'A':
            case 'a':
            {
                int32_t t_index;
                uint32_t t_first = t_item == 'A' ? kZVDateTimeWeekdayNames : kZVDateTimeAbbrevWeekdayNames;
                uint32_t t_second = t_item == 'A' ? kZVDateTimeAbbrevWeekdayNames : kZVDateTimeWeekdayNames;
                t_ok = t_reader.Name(p_formats, t_first, 7, t_index) || t_reader.Name(p_formats, t_second, 7, t_index);
                break;
            }
            case 'B':
            case 'b':
            {
                int32_t t_index;
                uint32_t t_first = t_item == 'B' ? kZVDateTimeMonthNames : kZVDateTimeAbbrevMonthNames;
                uint32_t t_second = t_item == 'B' ? kZVDateTimeAbbrevMonthNames : kZVDateTimeMonthNames;
                if ((t_ok = t_reader.Name(p_formats, t_first, 12, t_index) ||
                            t_reader.Name(p_formats, t_second, 12, t_index)))
                {
                    t_items.month = t_index + 1;
                    t_flags |= kZVDateFoundMonth;
                }
                break;
            }
            case 'p':
                if (t_reader.Matches(Slot(p_formats, kZVDateTimeAfternoon)))
                    t_afternoon = true;
                else
                    t_ok = ZVStringIsEmpty(Slot(p_formats, kZVDateTimeMorning)) ||
                           t_reader.Matches(Slot(p_formats, kZVDateTimeMorning));
                break;
            default:
                break;
            }
            if (!t_ok)
            {
                Miss t_what = t_miss(false);
                if (t_what == kFail)
                    return false;
                (void)t_item_start;
            }
            continue;
        }
        if (c == '%')
            i++; // "%%" stands for a literal "%"
        if (t_reader.IsSpace(c))
        {
            t_reader.SkipSpaces();
            while (i < t_format_length && t_reader.IsSpace(ZVStringGetCharAtIndex(p_format, i)))
                i++;
            continue;
        }
        if (t_reader.At(t_reader.position) == c && t_reader.position < t_reader.length)
        {
            t_reader.position++;
            i++;
            continue;
        }
        Miss t_what = t_miss(true);
        if (t_what == kFail)
            return false;
        if (t_what == kStop)
            break;
        i = NextItem(p_format, i + 1);
        t_reader.SkipSpaces();
    }

    // The fields found must make sense together.
    bool t_year = (t_flags & kZVDateFoundYear) != 0, t_month = (t_flags & kZVDateFoundMonth) != 0;
    bool t_day = (t_flags & kZVDateFoundDay) != 0, t_hour = (t_flags & kZVDateFoundHour) != 0;
    bool t_minute = (t_flags & kZVDateFoundMinute) != 0, t_second = (t_flags & kZVDateFoundSecond) != 0;
    if ((t_year && !t_month) || t_month != t_day || t_hour != t_minute || (t_second && !t_minute))
        return false;
    if (t_afternoon)
        t_items.hour += 12;
    x_items = t_items;
    x_position = t_reader.position;
    x_flags |= t_flags;
    return true;
}

bool ZVDateParseTime(ZVExecContext &x_context, const ZVDateTimeFormats &p_formats, ZVStringRef p_text,
                     uint32_t &x_position, ZVDateItems &x_items, uint32_t &x_flags)
{
    const ZVDateTimeFormats *t_english = ZVDateGetEnglishFormats();
    if (&p_formats != t_english && ZVDateParseTime(x_context, *t_english, p_text, x_position, x_items, x_flags))
        return true;
    static const uint32_t kTimes[4] = {kZVDateTimeLongTime, kZVDateTimeShortTime, kZVDateTimeLongTime24,
                                       kZVDateTimeShortTime24};
    for (uint32_t t_index : kTimes)
    {
        uint32_t t_position = x_position;
        if (ZVDateParse(p_formats, kCenturyCutOff, false, Slot(p_formats, t_index), p_text, t_position, x_items,
                        x_flags))
        {
            x_position = t_position;
            return true;
        }
    }
    return false;
}

void ZVDateNormalize(ZVDateItems &x_items)
{
    int32_t t_rest;
    x_items.minute += FloorDiv(x_items.second, 60, t_rest);
    x_items.second = t_rest;
    x_items.hour += FloorDiv(x_items.minute, 60, t_rest);
    x_items.minute = t_rest;
    x_items.day += FloorDiv(x_items.hour, 24, t_rest);
    x_items.hour = t_rest;
    x_items.year += FloorDiv(x_items.month - 1, 12, t_rest);
    x_items.month = t_rest + 1;
    // Days across month lengths, a month at a time in either direction.
    while (x_items.day < 1)
    {
        if (--x_items.month < 1)
        {
            x_items.month = 12;
            x_items.year--;
        }
        x_items.day += DaysInMonth(x_items.year, x_items.month);
    }
    while (x_items.day > DaysInMonth(x_items.year, x_items.month))
    {
        x_items.day -= DaysInMonth(x_items.year, x_items.month);
        if (++x_items.month > 12)
        {
            x_items.month = 1;
            x_items.year++;
        }
    }
}

bool ZVDateIsValid(const ZVDateItems &p_items)
{
    return p_items.month >= 1 && p_items.month <= 12 && p_items.day >= 1 &&
           p_items.day <= DaysInMonth(p_items.year, p_items.month) && p_items.hour >= 0 && p_items.hour <= 23 &&
           p_items.minute >= 0 && p_items.minute <= 59 && p_items.second >= 0 && p_items.second <= 59;
}

bool ZVDateItemsToSeconds(const ZVDateItems &p_items, double &r_seconds)
{
    ZVDateTimeFields t_fields = FieldsFromItems(p_items);
    return ZVDateTimeLocalToUniversal(t_fields) && ZVDateTimeUniversalToSeconds(t_fields, r_seconds);
}

bool ZVDateSecondsToItems(double p_seconds, ZVDateItems &r_items)
{
    ZVDateTimeFields t_fields;
    if (!ZVDateTimeSecondsToUniversal(p_seconds, t_fields) || !ZVDateTimeUniversalToLocal(t_fields))
        return false;
    r_items = ItemsFromFields(t_fields);
    return true;
}

bool ZVDateParseValue(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_from, uint32_t p_from_second,
                      ZVDateItems &r_items)
{
    double t_seconds;
    return ParseToSeconds(x_context, p_value, p_from, p_from_second, t_seconds) &&
           ZVDateSecondsToItems(t_seconds, r_items);
}

bool ZVDateFormatValue(ZVExecContext &x_context, const ZVDateItems &p_items, uint32_t p_to, uint32_t p_to_second,
                       ZVValueRef &r_value)
{
    if (p_to % 1000 == kZVDateKindSeconds)
    {
        double t_seconds;
        ZVNumberRef t_number;
        if (!ZVDateItemsToSeconds(p_items, t_seconds) || !ZVNumberCreateWithReal(t_seconds, t_number))
            return false;
        r_value = t_number;
        return true;
    }
    ZVAutoRelease<ZVStringRef> t_first;
    if (!FormatKind(x_context, p_items, p_to, t_first.Out()))
        return false;
    uint32_t t_to = p_to % 1000;
    if (p_to_second != 0 && t_to != kZVDateKindInternet && t_to != kZVDateKindInternetDate &&
        p_to_second % 1000 != kZVDateKindDateItems)
    {
        ZVAutoRelease<ZVStringRef> t_second;
        ZVStringRef t_joined;
        if (!FormatKind(x_context, p_items, p_to_second, t_second.Out()) ||
            !ZVStringFormat(t_joined, "%@ %@", t_first.Get(), t_second.Get()))
            return false;
        r_value = t_joined;
        return true;
    }
    r_value = t_first.Take();
    return true;
}

bool ZVDateConvert(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_from, uint32_t p_from_second,
                   uint32_t p_to, uint32_t p_to_second, ZVStringRef &r_text)
{
    double t_seconds;
    if (!ParseToSeconds(x_context, p_value, p_from, p_from_second, t_seconds))
        return false;
    ZVAutoRelease<ZVValueRef> t_output;
    if (p_to % 1000 == kZVDateKindSeconds)
    {
        // Date items hold whole seconds: a fraction is rounded away (half up, as the date items round) as every
        // other conversion loses it. Rounded here rather than through the calendar, so that a count of
        // seconds past what the calendar holds keeps its value instead of collapsing to the epoch.
        t_seconds = floor(t_seconds + 0.5);
        ZVNumberRef t_number;
        if (!ZVNumberCreateWithReal(t_seconds, t_number))
            return false;
        t_output.Reset(t_number);
    }
    else
    {
        ZVDateItems t_items;
        if (!ZVDateSecondsToItems(t_seconds, t_items) ||
            !ZVDateFormatValue(x_context, t_items, p_to, p_to_second, t_output.Out()))
            return false;
    }
    return x_context.ConvertToString(t_output.Get(), r_text);
}

// ---- The functions.

void ZVEngineGetTwelveHourTime(ZVExecContext &, void *, bool &r_flag)
{
    r_flag = s_twelve_hour_time;
}

void ZVEngineSetTwelveHourTime(ZVExecContext &, void *, bool p_flag)
{
    s_twelve_hour_time = p_flag;
}

void ZVDateTimeEvalMilliseconds(ZVExecContext &, double &r_value)
{
    r_value = floor(NowSeconds() * 1000);
}

void ZVDateTimeEvalSeconds(ZVExecContext &, double &r_value)
{
    r_value = floor(NowSeconds());
}

void ZVDateTimeEvalTicks(ZVExecContext &, double &r_value)
{
    r_value = floor(NowSeconds() * 60);
}

void ZVDateTimeEvalLongMilliseconds(ZVExecContext &, double &r_value)
{
    r_value = NowSeconds() * 1000;
}

void ZVDateTimeEvalLongSeconds(ZVExecContext &, double &r_value)
{
    r_value = NowSeconds();
}

void ZVDateTimeEvalLongTicks(ZVExecContext &, double &r_value)
{
    r_value = NowSeconds() * 60;
}

void ZVDateTimeEvalDateWithModifier(ZVExecContext &x_context, uint32_t p_modifier, ZVStringRef &r_value)
{
    ZVDateTimeFields t_now;
    ZVDateTimeGetLocalTime(t_now);
    ZVDateItems t_items = ItemsFromFields(t_now);
    uint32_t t_modifier = p_modifier % 1000;
    uint32_t t_kind = t_modifier == kZVDateModifierAbbreviated ? kZVDateKindAbbrevDate
                      : t_modifier == kZVDateModifierLong      ? kZVDateKindLongDate
                      : t_modifier == kZVDateModifierInternet  ? kZVDateKindInternetDate
                                                               : kZVDateKindShortDate;
    if (!FormatKind(x_context, t_items, t_kind + (p_modifier - t_modifier), r_value))
        x_context.SetStatus(kZVExecStatusError);
}

void ZVDateTimeEvalTimeWithModifier(ZVExecContext &x_context, uint32_t p_modifier, ZVStringRef &r_value)
{
    ZVDateTimeFields t_now;
    ZVDateTimeGetLocalTime(t_now);
    ZVDateItems t_items = ItemsFromFields(t_now);
    uint32_t t_modifier = p_modifier % 1000;
    uint32_t t_kind = t_modifier == kZVDateModifierLong       ? kZVDateKindLongTime
                      : t_modifier == kZVDateModifierInternet ? kZVDateKindInternetDate
                                                              : kZVDateKindShortTime;
    if (!FormatKind(x_context, t_items, t_kind + (p_modifier - t_modifier), r_value))
        x_context.SetStatus(kZVExecStatusError);
}

void ZVDateTimeEvalDateFormatWithModifier(ZVExecContext &x_context, uint32_t p_modifier, ZVStringRef &r_value)
{
    // Unlike the date, the plain form reads the system's formats.
    const ZVDateTimeFormats *t_formats =
        p_modifier >= 1000 && p_modifier < 2000 ? ZVDateGetEnglishFormats() : ZVDateGetFormatsFor(x_context, 2000);
    uint32_t t_modifier = p_modifier % 1000;
    uint32_t t_index = t_modifier == kZVDateModifierAbbreviated ? kZVDateTimeAbbrevDate
                       : t_modifier == kZVDateModifierLong      ? kZVDateTimeLongDate
                                                                : kZVDateTimeShortDate;
    ZVStringRef t_format = Slot(*t_formats, t_index);
    uint32_t t_skip = 0;
    if (ZVStringGetLength(t_format) > 0 &&
        (ZVStringGetCharAtIndex(t_format, 0) == '!' || ZVStringGetCharAtIndex(t_format, 0) == '^'))
        t_skip = 1;
    if (!ZVStringCopySubstring(t_format, ZVRange{t_skip, ZVStringGetLength(t_format) - t_skip}, r_value))
        x_context.SetStatus(kZVExecStatusError);
}

void ZVDateTimeEvalMonthNamesWithModifier(ZVExecContext &x_context, uint32_t p_modifier, ZVStringRef &r_value)
{
    NameLines(x_context, p_modifier, kZVDateTimeMonthNames, kZVDateTimeAbbrevMonthNames, 12, r_value);
}

void ZVDateTimeEvalWeekdayNamesWithModifier(ZVExecContext &x_context, uint32_t p_modifier, ZVStringRef &r_value)
{
    NameLines(x_context, p_modifier, kZVDateTimeWeekdayNames, kZVDateTimeAbbrevWeekdayNames, 7, r_value);
}

void ZVDateTimeEvalDate(ZVExecContext &x_context, ZVStringRef &r_value)
{
    ZVDateTimeEvalDateWithModifier(x_context, kZVDateModifierNone, r_value);
}

void ZVDateTimeEvalTime(ZVExecContext &x_context, ZVStringRef &r_value)
{
    ZVDateTimeEvalTimeWithModifier(x_context, kZVDateModifierNone, r_value);
}

void ZVDateTimeEvalDateFormat(ZVExecContext &x_context, ZVStringRef &r_value)
{
    ZVDateTimeEvalDateFormatWithModifier(x_context, kZVDateModifierNone, r_value);
}

void ZVDateTimeEvalMonthNames(ZVExecContext &x_context, ZVStringRef &r_value)
{
    ZVDateTimeEvalMonthNamesWithModifier(x_context, kZVDateModifierNone, r_value);
}

void ZVDateTimeEvalWeekdayNames(ZVExecContext &x_context, ZVStringRef &r_value)
{
    ZVDateTimeEvalWeekdayNamesWithModifier(x_context, kZVDateModifierNone, r_value);
}

void ZVDateTimeEvalIsADate(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result)
{
    double t_seconds;
    r_result = ParseToSeconds(x_context, p_value, kZVDateKindAny, 0, t_seconds);
}

void ZVDateTimeEvalIsNotADate(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result)
{
    ZVDateTimeEvalIsADate(x_context, p_value, r_result);
    r_result = !r_result;
}

void ZVDateTimeExecConvert(ZVExecContext &x_context, ZVValueRef p_input, uint32_t p_from, uint32_t p_from_second,
                           uint32_t p_to, uint32_t p_to_second, ZVValueRef &r_output)
{
    ZVStringRef t_text = nullptr;
    if (ZVDateConvert(x_context, p_input, p_from, p_from_second, p_to, p_to_second, t_text))
    {
        x_context.ClearResult();
        r_output = t_text;
        return;
    }
    x_context.SetStatus(kZVExecStatusNormal);
    x_context.SetResultNativeString("invalid date");
    r_output = ZVValueRetain(p_input != nullptr ? p_input : ZVValueRef(kZVEmptyString));
}
