// The date module: the current date broken down as local time or as UTC, and the UTC seconds since 1970.
#include <chrono>
#include <ctime>

#include "foundation/error.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "modules/standard/standard.h"

namespace
{

void Deliver(const std::tm &p_time, int32_t p_offset, ZVProperListRef &r_date)
{
    int32_t t_parts[7] = {p_time.tm_year + 1900, p_time.tm_mon + 1, p_time.tm_mday, p_time.tm_hour,
                          p_time.tm_min,         p_time.tm_sec,     p_offset};
    ZVValueRef t_values[7] = {};
    bool t_ok = true;
    for (int i = 0; i < 7 && t_ok; i++)
    {
        ZVNumberRef t_number = nullptr;
        t_ok = ZVNumberCreateWithInteger(t_parts[i], t_number);
        t_values[i] = t_number;
    }
    ZVProperListRef t_list = nullptr;
    if (t_ok && ZVProperListCreate(t_values, 7, t_list))
    {
        ZVValueRelease(r_date);
        r_date = t_list;
    }
    for (ZVValueRef t_value : t_values)
        ZVValueRelease(t_value);
}

} // namespace

// The offset is the one in force at this moment, daylight saving included: seconds west of UTC.
void ZVDateExecGetLocalDate(ZVProperListRef &r_date)
{
    std::time_t t_now = std::time(nullptr);
    std::tm *t_local = std::localtime(&t_now);
    if (t_now == std::time_t(-1) || t_local == nullptr)
    {
        ZVErrorThrowGeneric(ZVSTR("unable to read the clock"));
        return;
    }
    std::tm t_local_copy = *t_local;
    std::tm t_utc = *std::gmtime(&t_now);
    // The UTC wall time read as local time lies as far from now as the zone's current offset.
    t_utc.tm_isdst = t_local_copy.tm_isdst;
    std::time_t t_as_local = std::mktime(&t_utc);
    Deliver(t_local_copy, int32_t(t_as_local - t_now), r_date);
}

void ZVDateExecGetUniversalDate(ZVProperListRef &r_date)
{
    std::time_t t_now = std::time(nullptr);
    std::tm *t_utc = std::gmtime(&t_now);
    if (t_now == std::time_t(-1) || t_utc == nullptr)
    {
        ZVErrorThrowGeneric(ZVSTR("unable to read the clock"));
        return;
    }
    Deliver(*t_utc, 0, r_date);
}

// The system clock counts UTC seconds since 1970, whatever the local zone.
void ZVDateExecGetUniversalTime(double &r_seconds)
{
    auto t_since = std::chrono::system_clock::now().time_since_epoch();
    r_seconds = std::chrono::duration<double>(t_since).count();
}
