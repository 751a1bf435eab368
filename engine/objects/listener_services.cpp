/*
 * Constructs the listener seam with two empty functions, so a default signal or notification has
 * no effect.
 */
#include "engine/objects/listener_services.h"

static void DefaultSignal()
{
}

static void DefaultStackNotify(ZVObject *, uint32_t)
{
}

static constexpr ZVListenerServices kDefaults = {
    DefaultSignal,
    DefaultStackNotify,
};

constinit ZVSeam<ZVListenerServices> g_zv_listener_services("listeners", kDefaults);
