#include "engine/objects/popup_services.h"

namespace
{

void DefaultSetActivePopup(ZVObject *) {}
void DefaultClearActivePopup() {}

ZVObject *DefaultGetActivePopup()
{
    return nullptr;
}

constexpr ZVPopupServices kDefaults = {DefaultSetActivePopup, DefaultClearActivePopup, DefaultGetActivePopup};

} // namespace

constinit ZVSeam<ZVPopupServices> g_zv_popup_services("popups", kDefaults);
