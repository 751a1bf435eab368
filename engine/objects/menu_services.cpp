/*
 * Popup defaults that keep no state: setting or clearing does nothing, and asking for the active
 * popup answers null.
 */
#include "engine/objects/menu_services.h"

namespace
{

void DefaultSetActivePopup(ZVObject *) {}
void DefaultClearActivePopup() {}

ZVObject *DefaultGetActivePopup()
{
    return nullptr;
}

constexpr ZVMenuServices kDefaults = {DefaultSetActivePopup, DefaultClearActivePopup, DefaultGetActivePopup};

} // namespace

constinit ZVSeam<ZVMenuServices> g_zv_menu_services("menus", kDefaults);
