#include "engine/program/subsystem_services.h"

namespace
{

void DoNothing() {}

// No debugger tracing: no run is traced.
ZVObject *NoTraceTarget()
{
    return nullptr;
}

constexpr ZVSubsystemServices kDefaults = {
    DoNothing, DoNothing, DoNothing, DoNothing, DoNothing, DoNothing, DoNothing, NoTraceTarget,
};

} // namespace

constinit ZVSeam<ZVSubsystemServices> g_zv_subsystem_services("subsystems", kDefaults);
