// The focus service: which control of the focused stack's current card the mouse is on, which only the
// cards of the classes layer know. Without them no control is focused.
#pragma once

#include "engine/objects/seam.h"

class ZVObject;

struct ZVFocusServices
{
    // The control under the mouse on the current card of the focused stack, else the engine's mouse control
    // when it lies on that card; null otherwise.
    ZVObject *(*get_active_focused_object)();
};

extern ZVSeam<ZVFocusServices> g_zv_focus_services;
