// The windowed screen of the host and what lives only in windows (the tooltip stack). The stack classes
// supply the tooltip stack (the plain screen treats its window as open); a window layer supplies the
// screen, which also says how it scales its windows. Without one the engine runs on its plain screen: no
// platform screen is made and nothing is scaled.
#pragma once

#include "engine/objects/seam.h"

class ZVObject;
class ZVScreen;

struct ZVWindowedScreenServices
{
    // The host's windowed screen, or null when the host has none.
    ZVScreen *(*create_platform_screen)();
    // The stack that shows tooltips, or null.
    ZVObject *(*create_tooltip_stack)();
    // The tooltip stack learns that a card closed.
    void (*tooltip_card_closed)(ZVObject *p_card);
};

extern ZVSeam<ZVWindowedScreenServices> g_zv_windowed_screen_services;
