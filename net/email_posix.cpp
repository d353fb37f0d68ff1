#include "net/email.h"

#include <ctime>

// The C library's zone offset already holds daylight saving time; it stands in Bias alone.
MAILCLOCK EMAIL::LocalClock()
{
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    MAILCLOCK clock;
    clock.Year = local.tm_year + 1900;
    clock.Month = local.tm_mon + 1;
    clock.Day = local.tm_mday;
    clock.Hour = local.tm_hour;
    clock.Minute = local.tm_min;
    clock.Second = local.tm_sec;
    clock.Weekday = local.tm_wday;
    clock.Zone = local.tm_isdst > 0 ? 2 : 1;
    clock.Bias = -local.tm_gmtoff / 60;
    clock.DaylightBias = 0;
    return clock;
}
