// Property listeners (objects that hear of other objects' changes). Without the listener service no object
// has listeners, so there is nothing to signal or notify.
#pragma once

#include <cstdint>

#include "engine/objects/seam.h"

class ZVObject;

struct ZVListenerServices
{
    // Some object's listeners have changes to hear of.
    void (*signal)();
    // Every object of the stack tells its listeners of the event.
    void (*stack_notify)(ZVObject *p_stack, uint32_t p_event);
};

extern ZVSeam<ZVListenerServices> g_zv_listener_services;
