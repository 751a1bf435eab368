#include "engine/program/subsystem_services.h"

namespace
{

void DoNothing() {}

// No sockets: none keeps the loop running.
bool NoSocketOpen()
{
    return false;
}

// No debugger tracing: no run is traced.
ZVObject *NoTraceTarget()
{
    return nullptr;
}

constexpr ZVSubsystemServices kDefaults = {
    DoNothing, DoNothing, DoNothing, DoNothing, DoNothing, NoSocketOpen, DoNothing, DoNothing, DoNothing, NoTraceTarget,
};

} // namespace

constinit ZVSeam<ZVSubsystemServices> g_zv_subsystem_services("subsystems", kDefaults);
