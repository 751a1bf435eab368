// Open menus: the menu bar and the cascading menus of menu buttons (menu mode 10). Buttons know that they
// are cascades, but opening a cascade's menu is not built: no cascade menu is open, so no press goes to
// one and no menu has a cascade parent; there is no menu bar.
#pragma once

#include <cstdint>

#include "engine/objects/seam.h"

class ZVObject;

struct ZVMenuServices
{
    // A press or release inside the menu of a cascade button above the open menu goes to that menu (false
    // when no such menu holds the point, given in the coordinates of the open menu's stack).
    bool (*cascade_mouse_down)(ZVObject *p_menu_stack, int32_t p_x, int32_t p_y, uint32_t p_button);
    bool (*cascade_mouse_up)(ZVObject *p_menu_stack, uint32_t p_button);
    // The button that opened a menu as a cascade, or null.
    ZVObject *(*get_cascade_parent)(ZVObject *p_menu_stack);
    // The menu bar group in use (the current one, else the default one) and the stack that shows it, or null.
    ZVObject *(*get_menu_bar)();
    ZVObject *(*get_menu_bar_stack)();
};

extern ZVSeam<ZVMenuServices> g_zv_menu_services;
