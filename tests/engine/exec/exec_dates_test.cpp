// The date language against fixed times, with the time zone fixed by rule (US Eastern, no zone database).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/exec/exec_dates.h"
#include "engine/script/exec_context.h"
#include "engine/script/variable.h"
#include "foundation/string.h"

namespace
{

class DateTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const char *t_old = getenv("TZ");
        m_had_tz = t_old != nullptr;
        if (m_had_tz)
            m_old_tz = t_old;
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
        ZVExecFinalizeGlobals();
    }

    // The text converted between kinds, or "invalid" when it is no date of the from kind.
    std::string Convert(const char *p_text, uint32_t p_from, uint32_t p_to, uint32_t p_to_second = 0)
    {
        ZVAutoRelease<ZVStringRef> t_input, t_output;
        EXPECT_TRUE(ZVStringCreateWithCString(p_text, t_input.Out()));
        if (!ZVDateConvert(m_context, t_input.Get(), p_from, 0, p_to, p_to_second, t_output.Out()))
            return "invalid";
        return ZVStringGetCString(t_output.Get());
    }

    std::string Format(const char *p_format, const ZVDateItems &p_items)
    {
        ZVAutoRelease<ZVStringRef> t_format, t_text;
        EXPECT_TRUE(ZVStringCreateWithCString(p_format, t_format.Out()));
        EXPECT_TRUE(ZVDateFormatItems(*ZVDateGetEnglishFormats(), t_format.Get(), p_items, t_text.Out()));
        return ZVStringGetCString(t_text.Get());
    }

    ZVExecContext m_context{nullptr, nullptr, nullptr};
    bool m_had_tz = false;
    std::string m_old_tz;
};

TEST_F(DateTest, ReadsEachKindAndWritesEachKind)
{
    struct Case
    {
        const char *text;
        uint32_t from, to, to_second;
        const char *expected;
    };
    const Case kCases[] = {
        // Two-digit years split at the century cut-off 35.
        {"1/2/34", kZVDateKindShortDate, kZVDateKindDateItems, 0, "2034,1,2,0,0,0,2"},
        {"1/2/35", kZVDateKindShortDate, kZVDateKindDateItems, 0, "1935,1,2,0,0,0,4"},
        {"1/2/2035", kZVDateKindShortDate, kZVDateKindDateItems, 0, "2035,1,2,0,0,0,3"},
        // An internet date carries its zone: 10:00 at +0100 is 04:00 in New York in winter.
        {"Thu, 1 Jan 2026 10:00:00 +0100", kZVDateKindInternetDate, kZVDateKindDateItems, 0, "2026,1,1,4,0,0,5"},
        {"Thu, 1 Jan 2026 10:00:00 +0100", kZVDateKindInternetDate, kZVDateKindSeconds, 0, "1767258000"},
        // Date items normalise before they are read.
        {"2026,1,32,0,0,0,1", kZVDateKindDateItems, kZVDateKindShortDate, 0, "2/1/26"},
        {"2026,2,29,0,0,0,1", kZVDateKindDateItems, kZVDateKindShortDate, 0, "3/1/26"},
        {"2024,2,29,0,0,0,1", kZVDateKindDateItems, kZVDateKindShortDate, 0, "2/29/24"},
        {"2026,1,1,25,0,-1,1", kZVDateKindDateItems, kZVDateKindDateItems, 0, "2026,1,2,0,59,59,6"},
        // Formats of the English table, the long and abbreviated dates and the times.
        {"1767258000", kZVDateKindSeconds, kZVDateKindLongDate, 0, "Thursday, January 1, 2026"},
        {"1767258000", kZVDateKindSeconds, kZVDateKindAbbrevDate, 0, "Thu, Jan 1, 2026"},
        {"1767258000", kZVDateKindSeconds, kZVDateKindShortDate, kZVDateKindLongTime, "1/1/26 4:00:00 AM"},
        {"1767258000", kZVDateKindSeconds, kZVDateKindInternetDate, 0, "Thu, 1 Jan 2026 04:00:00 -0500"},
        // Summer time shifts the zone.
        {"7/4/26 12:30 PM", kZVDateKindAny, kZVDateKindInternetDate, 0, "Sat, 4 Jul 2026 12:30:00 -0400"},
        {"Saturday, July 4, 2026 12:30 AM", kZVDateKindAny, kZVDateKindLongTime, 0, "12:30:00 AM"},
        {"3:04", kZVDateKindTime, kZVDateKindLongTime, 0, "3:04:00 AM"},
        {"3:04 PM", kZVDateKindTime, kZVDateKindLongTime, 0, "3:04:00 PM"},
        {"15:04:05", kZVDateKindAny, kZVDateKindLongTime, 0, "3:04:05 PM"},
        // Numbers are seconds: 0 is the epoch, a negative number is no date.
        {"0", kZVDateKindAny, kZVDateKindDateItems, 0, "1969,12,31,19,0,0,4"},
        {"-1", kZVDateKindAny, kZVDateKindSeconds, 0, "invalid"},
        // Days a month does not have, hours out of range and plain words are no dates.
        {"4/31/26", kZVDateKindShortDate, kZVDateKindSeconds, 0, "invalid"},
        {"25:00", kZVDateKindTime, kZVDateKindSeconds, 0, "invalid"},
        {"hello", kZVDateKindAny, kZVDateKindSeconds, 0, "invalid"},
        {"", kZVDateKindAny, kZVDateKindSeconds, 0, "invalid"},
        // A short date may leave out its year when read leniently.
        {"3/15", kZVDateKindShortDate, kZVDateKindLongDate, 0, "invalid-year-check"},
    };
    for (const Case &t_case : kCases)
    {
        std::string t_result = Convert(t_case.text, t_case.from, t_case.to, t_case.to_second);
        if (std::string(t_case.expected) == "invalid-year-check")
        {
            // The year is this year's: only the month and day are fixed.
            EXPECT_NE(t_result.find("March 15, "), std::string::npos) << t_result;
            continue;
        }
        EXPECT_EQ(t_result, t_case.expected) << t_case.text << " from " << t_case.from << " to " << t_case.to;
    }
}

TEST_F(DateTest, FormatItemsPadAndCountTheClock)
{
    ZVDateItems t_midnight = {2026, 1, 1, 0, 5, 9, 330};
    EXPECT_EQ(Format("%I|%J|%#I|%H|%#H|%M|%S|%p|%z|%w|%%", t_midnight), "12|00|12|00|0|05|09|AM|+0530|5|%");
    ZVDateItems t_evening = {2026, 12, 31, 17, 0, 0, -330};
    EXPECT_EQ(Format("%A %a %B %b %d %#d %m %#m %Y %y %I %p %z", t_evening),
              "Thursday Thu December Dec 31 31 12 12 2026 26 05 PM -0530");
    // An unknown item writes nothing; a leading mark is not written.
    EXPECT_EQ(Format("!%q%Y", t_evening), "2026");
}

TEST_F(DateTest, WeekdaysFollowTheGregorianCalendar)
{
    EXPECT_EQ(ZVDateWeekday(2026, 1, 1), 5);   // Thursday
    EXPECT_EQ(ZVDateWeekday(2000, 2, 29), 3);  // Tuesday
    EXPECT_EQ(ZVDateWeekday(1970, 1, 1), 5);   // Thursday
    EXPECT_EQ(ZVDateWeekday(2024, 3, 3), 1);   // Sunday
    EXPECT_EQ(ZVDateWeekday(1900, 1, 6), 7);   // Saturday
}

TEST_F(DateTest, ConvertKeepsTheInputOfWhatIsNoDate)
{
    ZVAutoRelease<ZVStringRef> t_input;
    ASSERT_TRUE(ZVStringCreateWithCString("hello", t_input.Out()));
    ZVAutoRelease<ZVValueRef> t_output;
    ZVDateTimeExecConvert(m_context, t_input.Get(), kZVDateKindAny, 0, kZVDateKindSeconds, 0, t_output.Out());
    EXPECT_FALSE(m_context.HasError());
    EXPECT_EQ(t_output.Get(), ZVValueRef(t_input.Get()));
    ZVAutoRelease<ZVStringRef> t_result;
    ASSERT_TRUE(m_context.ConvertToString(ZVExecGetResultVariable()->GetValueRef(), t_result.Out()));
    EXPECT_STREQ(ZVStringGetCString(t_result.Get()), "invalid date");
}

// The entry points that convert and the dateTime sort call: a date reads as its items and seconds, and a
// seconds value converts without the "invalid date" of a value that is no date.
TEST_F(DateTest, ConvertAndTheSortKeysReadRealDates)
{
    ZVAutoRelease<ZVStringRef> t_input;
    ASSERT_TRUE(ZVStringCreateWithCString("946702800", t_input.Out()));
    ZVDateItems t_items{};
    ASSERT_TRUE(ZVDateParseValue(m_context, t_input.Get(), kZVDateKindSeconds, 0, t_items));
    EXPECT_EQ(t_items.year, 2000);
    EXPECT_EQ(t_items.month, 1);
    EXPECT_EQ(t_items.day, 1);
    EXPECT_EQ(t_items.hour, 0);
    double t_seconds = 0;
    ASSERT_TRUE(ZVDateItemsToSeconds(t_items, t_seconds));
    EXPECT_EQ(t_seconds, 946702800.0);

    ZVAutoRelease<ZVValueRef> t_output;
    ZVDateTimeExecConvert(m_context, t_input.Get(), kZVDateKindAny, 0, kZVDateKindDateItems, 0, t_output.Out());
    EXPECT_FALSE(m_context.HasError());
    ZVAutoRelease<ZVStringRef> t_text;
    ASSERT_TRUE(m_context.ConvertToString(t_output.Get(), t_text.Out()));
    EXPECT_STREQ(ZVStringGetCString(t_text.Get()), "2000,1,1,0,0,0,7");
}

TEST_F(DateTest, ClockFunctionsAgreeAndLongFormsKeepTheFraction)
{
    double t_seconds, t_milliseconds, t_ticks;
    ZVDateTimeEvalSeconds(m_context, t_seconds);
    ZVDateTimeEvalMilliseconds(m_context, t_milliseconds);
    ZVDateTimeEvalTicks(m_context, t_ticks);
    EXPECT_EQ(t_seconds, double(int64_t(t_seconds)));
    EXPECT_NEAR(t_milliseconds / 1000, t_seconds, 2.0);
    EXPECT_NEAR(t_ticks / 60, t_seconds, 2.0);
    ZVAutoRelease<ZVStringRef> t_names;
    ZVDateTimeEvalMonthNamesWithModifier(m_context, kZVDateModifierShort, t_names.Out());
    EXPECT_STREQ(ZVStringGetCString(t_names.Get()), "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12");
    ZVDateTimeEvalWeekdayNamesWithModifier(m_context, kZVDateModifierAbbreviated, t_names.Out());
    EXPECT_STREQ(ZVStringGetCString(t_names.Get()), "Sun\nMon\nTue\nWed\nThu\nFri\nSat");
    ZVDateTimeEvalDateFormatWithModifier(m_context, kZVDateKindEnglish, t_names.Out());
    EXPECT_STREQ(ZVStringGetCString(t_names.Get()), "%#m/%#d/%y");
}

} // namespace
