/*
 * Stands in when no window layer is installed: the screen and the tooltip stack are null, and the
 * news of a closed card is dropped.
 */
#include "engine/objects/windowed_screen_services.h"

static ZVScreen *DefaultCreatePlatformScreen()
{
    return nullptr;
}

static ZVObject *DefaultCreateTooltipStack()
{
    return nullptr;
}

static void DefaultTooltipCardClosed(ZVObject *)
{
}

static constexpr ZVWindowedScreenServices kDefaults = {
    DefaultCreatePlatformScreen,
    DefaultCreateTooltipStack,
    DefaultTooltipCardClosed,
};

constinit ZVSeam<ZVWindowedScreenServices> g_zv_windowed_screen_services("windowed screen", kDefaults);
