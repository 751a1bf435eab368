#include "engine/runtime/resolution.h"

#include "engine/objects/engine_globals.h"
#include "engine/runtime/mode_services.h"
#include "engine/runtime/screen.h"

namespace
{

bool s_use_pixel_scaling = false;
double s_pixel_scale = 1.0;

} // namespace

bool ZVPlatformCanSetPixelScaling()
{
    return g_engine.screen != nullptr && g_engine.screen->CanSetPixelScaling();
}

double ZVPlatformGetSystemPixelScale()
{
    double t_scale = g_engine.screen != nullptr ? g_engine.screen->GetSystemPixelScale() : 1.0;
    return t_scale > 0 ? t_scale : 1.0;
}

void ZVResolutionInitialize()
{
    // A screen that scales its windows in a mode that wants none is asked to stop; one that cannot goes on
    // scaling, and the state says so, since the windows are what scripts see.
    bool t_scaled = g_engine.screen != nullptr && g_engine.screen->ScalesPixels();
    if (t_scaled && !ZVModeSupportsHighDpi() && ZVPlatformCanSetPixelScaling() &&
        g_engine.screen->SetPixelScaling(false))
        t_scaled = false;
    s_use_pixel_scaling = t_scaled;
    s_pixel_scale = t_scaled ? ZVPlatformGetSystemPixelScale() : 1.0;
}

double ZVResolutionGetPixelScale()
{
    return s_pixel_scale;
}

bool ZVResolutionGetUsePixelScaling()
{
    return s_use_pixel_scaling;
}

bool ZVResolutionSetUsePixelScaling(bool p_use)
{
    if (p_use == s_use_pixel_scaling)
        return true;
    if (!ZVPlatformCanSetPixelScaling() || !g_engine.screen->SetPixelScaling(p_use))
        return false;
    s_use_pixel_scaling = p_use;
    s_pixel_scale = p_use ? ZVPlatformGetSystemPixelScale() : 1.0;
    return true;
}
