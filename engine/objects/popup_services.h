// The popup service: the dispatcher of the classes layer records which menu stack is open as a popup, so
// that the events of its window go to it. Without a dispatcher nothing is recorded and no popup is open.
#pragma once

#include "engine/objects/seam.h"

class ZVObject;

struct ZVPopupServices
{
    // Records the menu stack as the open popup (null: none).
    void (*set_active_popup)(ZVObject *p_menu_stack);
    void (*clear_active_popup)();
    // The open popup, or null.
    ZVObject *(*get_active_popup)();
};

extern ZVSeam<ZVPopupServices> g_zv_popup_services;
