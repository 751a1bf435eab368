/*
 * Checks date and time conversion in two strands. The first moves field records between local
 * time, universal time and seconds since 1970, under a time zone the fixture sets and later
 * restores. The second follows a locale's layout on its way to a format: the host's notation
 * becomes a locale pattern, the pattern becomes a string of % items, and these fill the slots of a
 * ZVDateTimeFormats, which the caller must clear. The user's own formats are kept between calls
 * until ZVDateTimeFinalize, so a changed environment needs that call before it shows.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "engine/exec/date_time.h"
#include "foundation/locale.h"
#include "foundation/memory.h"
#include "foundation/string.h"

namespace
{

// US Eastern time by its rule, so that no time-zone database is needed.
class DateTimeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const char *t_old = getenv("TZ");
        m_had_tz = t_old != nullptr;
        // Copied into a string, because the setenv below may invalidate the pointer getenv
        // returned.
        if (m_had_tz)
            m_old_tz = t_old;
        // Five hours behind UTC, and four from the second Sunday of March to the first Sunday of
        // November. The C library is sure to take up the new value only after tzset.
        setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
        tzset();
    }
    void TearDown() override
    {
        if (m_had_tz)
            setenv("TZ", m_old_tz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    bool m_had_tz = false;
    std::string m_old_tz;
};

// A null string reads as empty, so an unfilled slot fails its comparison instead of crashing the
// test.
std::string Text(ZVStringRef p_string)
{
    return p_string != nullptr ? ZVStringGetCString(p_string) : "";
}

void ExpectFields(const ZVDateTimeFields &p_fields, int y, int mo, int d, int h, int mi, int s, int off)
{
    EXPECT_EQ(p_fields.year, y);
    EXPECT_EQ(p_fields.month, mo);
    EXPECT_EQ(p_fields.day, d);
    EXPECT_EQ(p_fields.hour, h);
    EXPECT_EQ(p_fields.minute, mi);
    EXPECT_EQ(p_fields.second, s);
    EXPECT_EQ(p_fields.offset, off);
}

TEST_F(DateTimeTest, LocalTimesBecomeUniversalWithTheSeasonsOffset)
{
    ZVDateTimeFields t_winter = {2024, 1, 15, 12, 30, 0, 0};
    ASSERT_TRUE(ZVDateTimeLocalToUniversal(t_winter));
    ExpectFields(t_winter, 2024, 1, 15, 17, 30, 0, 0);

    // 23:00:05 plus four hours is 03:00:05 on the next day, so the carry into the date is checked
    // too.
    ZVDateTimeFields t_summer = {2024, 7, 4, 23, 0, 5, 0};
    ASSERT_TRUE(ZVDateTimeLocalToUniversal(t_summer));
    ExpectFields(t_summer, 2024, 7, 5, 3, 0, 5, 0);
}

TEST_F(DateTimeTest, UniversalTimesBecomeLocalWithTheirOffsetInMinutes)
{
    ZVDateTimeFields t_winter = {2024, 1, 15, 17, 30, 0, 0};
    ASSERT_TRUE(ZVDateTimeUniversalToLocal(t_winter));
    ExpectFields(t_winter, 2024, 1, 15, 12, 30, 0, -300);

    ZVDateTimeFields t_summer = {2024, 7, 5, 3, 0, 5, 0};
    ASSERT_TRUE(ZVDateTimeUniversalToLocal(t_summer));
    ExpectFields(t_summer, 2024, 7, 4, 23, 0, 5, -240);
}

TEST_F(DateTimeTest, SecondsAndUniversalFieldsConvertBothWays)
{
    ZVDateTimeFields t_fields;
    // Fractions round to the nearest second, with a half going up: 0.5 gives second 1 and 0.49
    // gives second 0.
    ASSERT_TRUE(ZVDateTimeSecondsToUniversal(0.5, t_fields));
    ExpectFields(t_fields, 1970, 1, 1, 0, 0, 1, 0);
    ASSERT_TRUE(ZVDateTimeSecondsToUniversal(0.49, t_fields));
    ExpectFields(t_fields, 1970, 1, 1, 0, 0, 0, 0);
    // Past the 32-bit end of time.
    ASSERT_TRUE(ZVDateTimeSecondsToUniversal(4102444800.0, t_fields));
    ExpectFields(t_fields, 2100, 1, 1, 0, 0, 0, 0);

    double t_seconds;
    ASSERT_TRUE(ZVDateTimeUniversalToSeconds(ZVDateTimeFields{2024, 2, 29, 12, 0, 0, 0}, t_seconds));
    EXPECT_EQ(t_seconds, 1709208000.0);
}

TEST_F(DateTimeTest, LocalTimeCarriesTheZonesCurrentOffset)
{
    ZVDateTimeFields t_now;
    ZVDateTimeGetLocalTime(t_now);
    EXPECT_TRUE(t_now.offset == -300 || t_now.offset == -240);
    EXPECT_GE(t_now.year, 2024);
}

struct PatternCase
{
    const char *pattern;
    bool time;
    const char *format;
};

// A single letter gives the item with #, a doubled one the plain item: M is %#m, MM is %m. Runs of
// no known length, yyy and hhh, vanish while the text around them stays. Quoted text loses its
// quotes, and the d in 'de' is not read as a day.
const PatternCase kPatternCases[] = {
    {"M/d/yyyy", false, "%#m/%#d/%Y"},
    {"dddd, MMMM d", false, "%A, %B %#d"},
    {"dd MMM yy", false, "%d %b %y"},
    {"yyy-MM", false, "-%m"},
    {"d 'de' MMMM", false, "%#d de %B"},
    {"h:mm:ss tt", true, "%#I:%M:%S %p"},
    {"HH:mm", true, "%H:%M"},
    {"hhh t", true, " %p"},
};

TEST_F(DateTimeTest, LocalePatternsBecomeFormatItems)
{
    for (const PatternCase &t_case : kPatternCases)
    {
        SCOPED_TRACE(t_case.pattern);
        ZVStringRef t_format;
        ASSERT_TRUE(t_case.time ? ZVDateTimeConvertTimePattern(t_case.pattern, t_format)
                                : ZVDateTimeConvertDatePattern(t_case.pattern, t_format));
        EXPECT_EQ(Text(t_format), t_case.format);
        ZVValueRelease(t_format);
    }
}

TEST_F(DateTimeTest, FormatsFillTheirSlotsFromNamesAndPatterns)
{
    // Seven full and seven short weekday names, then 24 for the months, full and short: 7 + 7 + 24
    // = 38. The month names aren't checked here, so one word serves for all.
    const char *t_names[38];
    const char *kDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    for (int i = 0; i < 7; i++)
        t_names[i] = t_names[7 + i] = kDays[i];
    for (int i = 0; i < 24; i++)
        t_names[14 + i] = "month";
    ZVDateTimeFormats t_formats;
    ASSERT_TRUE(ZVDateTimeFillFormats(t_names, "M/d/yyyy", "dddd, MMMM d, yyyy", "h:mm tt", "h:mm:ss tt", "AM",
                                      "PM", t_formats));
    EXPECT_EQ(Text(t_formats.slots[0]), "Sunday");
    EXPECT_EQ(Text(t_formats.slots[kZVDateTimeShortDate]), "^%#m/%#d/%Y");
    // No abbreviated pattern is passed in. This slot comes from the long one, with %A turned into
    // %a and %B into %b.
    EXPECT_EQ(Text(t_formats.slots[kZVDateTimeAbbrevDate]), "%a, %b %#d, %Y");
    EXPECT_EQ(Text(t_formats.slots[kZVDateTimeLongDate]), "%A, %B %#d, %Y");
    EXPECT_EQ(Text(t_formats.slots[kZVDateTimeShortTime]), "!%#I:%M %p");
    for (uint32_t i = kZVDateTimeLongTime; i <= kZVDateTimeLongTime24; i++)
        EXPECT_EQ(Text(t_formats.slots[i]), "!%#I:%M:%S %p");
    EXPECT_EQ(Text(t_formats.slots[kZVDateTimeAfternoon]), "PM");
    ZVDateTimeFormatsClear(t_formats);
}

} // namespace

// A lone y becomes yyyy but yy stays; EEEE becomes dddd, LLL becomes MMM, and k becomes H. The
// zone and era letters are dropped along with the space next to them. The bytes E2 80 AF are a
// narrow no-break space, which comes out as a plain one; that literal is split so that the a is
// not read as part of the hex escape.
TEST_F(DateTimeTest, HostLayoutsBecomeLocalePatterns)
{
    const struct
    {
        const char *host;
        const char *pattern;
    } kCases[] = {
        {"M/d/yy", "M/d/yy"},
        {"EEEE, MMMM d, y", "dddd, MMMM d, yyyy"},
        {"EEE d LLL y", "ddd d MMM yyyy"},
        {"h:mm:ss\xE2\x80\xAF" "a", "h:mm:ss tt"},
        {"HH:mm:ss zzzz", "HH:mm:ss"},
        {"d 'de' MMMM 'de' y", "d 'de' MMMM 'de' yyyy"},
        {"h 'o''clock' a", "h 'oclock' tt"},
        {"G y", "yyyy"},
        {"k:mm", "H:mm"},
    };
    for (const auto &t_case : kCases)
    {
        std::string t_pattern;
        ASSERT_TRUE(ZVDateTimePatternFromHost(t_case.host, t_pattern));
        EXPECT_EQ(t_pattern, t_case.pattern) << t_case.host;
    }
}

TEST_F(DateTimeTest, FormatsOfALocaleComeFromTheHostsLocaleData)
{
    ZVDateTimeFormats t_us;
    ASSERT_TRUE(ZVDateTimeFillFormatsForLocale("en_US", t_us));
    EXPECT_EQ(Text(t_us.slots[0]), "Sunday");
    EXPECT_EQ(Text(t_us.slots[kZVDateTimeAbbrevWeekdayNames + 6]), "Sat");
    EXPECT_EQ(Text(t_us.slots[kZVDateTimeMonthNames]), "January");
    EXPECT_EQ(Text(t_us.slots[kZVDateTimeAbbrevMonthNames + 11]), "Dec");
    EXPECT_EQ(Text(t_us.slots[kZVDateTimeShortDate]), "^%#m/%#d/%y");
    EXPECT_EQ(Text(t_us.slots[kZVDateTimeLongDate]), "%A, %B %#d, %Y");
    EXPECT_EQ(Text(t_us.slots[kZVDateTimeAbbrevDate]), "%a, %b %#d, %Y");
    EXPECT_EQ(Text(t_us.slots[kZVDateTimeShortTime]), "!%#I:%M %p");
    EXPECT_EQ(Text(t_us.slots[kZVDateTimeLongTime]), "!%#I:%M:%S %p");
    EXPECT_EQ(Text(t_us.slots[kZVDateTimeMorning]), "AM");
    ZVDateTimeFormatsClear(t_us);

    // Another locale's names and a day-first, 24-hour layout; the weekdays still start with Sunday.
    ZVDateTimeFormats t_de;
    ASSERT_TRUE(ZVDateTimeFillFormatsForLocale("de_DE", t_de));
    EXPECT_EQ(Text(t_de.slots[0]), "Sonntag");
    // Text gives the native one-byte form, where the umlaut is the single byte E4.
    EXPECT_EQ(Text(t_de.slots[kZVDateTimeMonthNames + 2]), "M\xE4rz");
    EXPECT_EQ(Text(t_de.slots[kZVDateTimeShortDate]), "^%d.%m.%y");
    EXPECT_EQ(Text(t_de.slots[kZVDateTimeLongDate]), "%A, %#d. %B %Y");
    EXPECT_EQ(Text(t_de.slots[kZVDateTimeLongTime]), "!%H:%M:%S");
    ZVDateTimeFormatsClear(t_de);
}

TEST_F(DateTimeTest, TheUsersLocaleIsReadFromTheEnvironment)
{
    // Listed from strongest to weakest: LC_ALL overrides LC_TIME, which overrides LANG.
    const char *kVariables[] = {"LC_ALL", "LC_TIME", "LANG"};
    std::string t_saved[3];
    bool t_had[3];
    for (int i = 0; i < 3; i++)
    {
        const char *t_value = getenv(kVariables[i]);
        t_had[i] = t_value != nullptr;
        t_saved[i] = t_had[i] ? t_value : "";
        unsetenv(kVariables[i]);
    }
    char t_name[64];
    ASSERT_TRUE(ZVDateTimeGetUserLocaleName(t_name, sizeof(t_name)));
    EXPECT_STREQ(t_name, "en_US");
    setenv("LANG", "fr_FR.UTF-8", 1);
    setenv("LC_TIME", "de_DE.UTF-8@euro", 1);
    ASSERT_TRUE(ZVDateTimeGetUserLocaleName(t_name, sizeof(t_name)));
    // LC_TIME wins over LANG, and both the encoding after the dot and the modifier after the @ are
    // cut off.
    EXPECT_STREQ(t_name, "de_DE");
    setenv("LC_ALL", "C.UTF-8", 1);
    ASSERT_TRUE(ZVDateTimeGetUserLocaleName(t_name, sizeof(t_name)));
    EXPECT_STREQ(t_name, "en_US");
    // "en_US" needs six bytes with its terminator, so a buffer of three is refused.
    EXPECT_FALSE(ZVDateTimeGetUserLocaleName(t_name, 3));

    // The kept user formats are those of the user's locale.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    const ZVDateTimeFormats *t_formats = ZVDateTimeGetLocaleFormats();
    ASSERT_NE(t_formats, nullptr);
    EXPECT_EQ(Text(t_formats->slots[0]), "Sonntag");
    EXPECT_EQ(Text(t_formats->slots[kZVDateTimeShortDate]), "^%d.%m.%y");
    // The same pointer shows that the formats were kept and not built again. Finalize then drops
    // them, so t_formats must be fetched anew afterwards.
    EXPECT_EQ(ZVDateTimeGetLocaleFormats(), t_formats);
    ZVDateTimeFinalize();

    // A setting too long to be a locale name leaves English formats, not an engine that cannot start.
    setenv("LC_ALL", std::string(100, 'x').c_str(), 1);
    t_formats = ZVDateTimeGetLocaleFormats();
    ASSERT_NE(t_formats, nullptr);
    EXPECT_EQ(Text(t_formats->slots[0]), "Sunday");
    ZVDateTimeFinalize();
    ZVLocaleRef t_locale = nullptr;
    EXPECT_TRUE(ZVDateTimeCreateSystemLocale(t_locale));
    if (t_locale != nullptr)
        ZVLocaleRelease(t_locale);
    for (int i = 0; i < 3; i++)
        if (t_had[i])
            setenv(kVariables[i], t_saved[i].c_str(), 1);
        else
            unsetenv(kVariables[i]);
}

// Counterpart of Text for characters beyond the one-byte set. The conversion allocates the buffer,
// so the text is copied out before it is freed.
std::string Utf8(ZVStringRef p_string)
{
    char *t_utf8 = nullptr;
    if (p_string == nullptr || !ZVStringConvertToUTF8String(p_string, t_utf8))
        return "";
    std::string t_text(t_utf8);
    ZVMemoryDeallocate(t_utf8);
    return t_text;
}

TEST_F(DateTimeTest, LayoutsWithTextOfAnyScriptKeepIt)
{
    // Literal text outside quotes, in a script of several bytes a character, is copied whole.
    ZVStringRef t_format = nullptr;
    // The à is C3 A0, and A0 alone is a no-break space in Latin-1, so going byte by byte could
    // damage it. The literal is split before d, which is also a hex digit.
    ASSERT_TRUE(ZVDateTimeConvertDatePattern("yyyy\xE5\xB9\xB4M\xE6\x9C\x88" "d\xE6\x97\xA5 \xC3\xA0", t_format));
    EXPECT_EQ(Utf8(t_format), "%Y\xE5\xB9\xB4%#m\xE6\x9C\x88%#d\xE6\x97\xA5 \xC3\xA0");
    ZVValueRelease(t_format);

    // The locale's own long layout: year, month and day each followed by their sign.
    ZVDateTimeFormats t_ja;
    ASSERT_TRUE(ZVDateTimeFillFormatsForLocale("ja_JP", t_ja));
    EXPECT_EQ(Utf8(t_ja.slots[kZVDateTimeLongDate]), "%Y\xE5\xB9\xB4%#m\xE6\x9C\x88%#d\xE6\x97\xA5%A");
    ZVDateTimeFormatsClear(t_ja);
}
