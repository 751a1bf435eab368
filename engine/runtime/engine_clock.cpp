#include "engine/runtime/engine_clock.h"

#include <ctime>

#include "platform/system_interface.h"

// The system interface's clock, steady against changes of the wall clock; without an interface, the wall clock.
static double DefaultNow()
{
    if (ZVSystemInterface *t_system = ZVSystemGetInterface())
        return t_system->GetCurrentTime();
    timespec t_now;
    clock_gettime(CLOCK_REALTIME, &t_now);
    return double(t_now.tv_sec) + double(t_now.tv_nsec) / 1e9;
}

static constexpr ZVEngineClockServices kDefaults = {DefaultNow};
constinit ZVSeam<ZVEngineClockServices> g_zv_engine_clock("engine clock", kDefaults);
