// The date module reads UTC for universal time and gives the local offset in force, daylight saving included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "modules/standard/standard.h"

namespace
{

// A zone one hour east of UTC all year round while "daylight saving" is in force, which it always is: it
// starts on 1 January at 0:00 standard time and ends on 31 December at 25:00 daylight time, which is the
// year's end in standard time (an end at 24:00 gave the year's last hour to standard time, and the check
// failed in that hour).
class AlwaysSummer
{
  public:
    AlwaysSummer()
    {
        const char *t_old = std::getenv("TZ");
        m_had = t_old != nullptr;
        if (m_had)
            m_old = t_old;
        setenv("TZ", "STD0DST,J1/0,J365/25", 1);
        tzset();
    }
    ~AlwaysSummer()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    bool m_had = false;
    std::string m_old;
};

int32_t Element(ZVProperListRef p_list, uint32_t p_index)
{
    return ZVNumberFetchAsInteger(static_cast<ZVNumberRef>(ZVProperListFetchElementAtIndex(p_list, p_index)));
}

} // namespace

TEST(DateModuleTest, LocalOffsetIncludesDaylightSavingAndUniversalIsUtc)
{
    AlwaysSummer t_zone;
    ZVProperListRef t_local = nullptr;
    ZVDateExecGetLocalDate(t_local);
    ASSERT_NE(t_local, nullptr);
    ASSERT_EQ(ZVProperListGetLength(t_local), 7u);
    // One hour east is 3600 seconds west negated.
    EXPECT_EQ(Element(t_local, 6), -3600);

    ZVProperListRef t_universal = nullptr;
    ZVDateExecGetUniversalDate(t_universal);
    ASSERT_NE(t_universal, nullptr);
    EXPECT_EQ(Element(t_universal, 6), 0);
    // Local hour is the UTC hour plus one (modulo the day).
    EXPECT_EQ(Element(t_local, 3), (Element(t_universal, 3) + 1) % 24);

    double t_seconds = 0;
    ZVDateExecGetUniversalTime(t_seconds);
    EXPECT_NEAR(t_seconds, double(std::time(nullptr)), 2.0);
    ZVValueRelease(t_local);
    ZVValueRelease(t_universal);
}
