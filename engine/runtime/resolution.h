// Pixel scaling: the engine works in logical coordinates, and the screen draws its windows at a pixel scale
// of device pixels per logical pixel. Whether scaling is in use and the scale are engine-wide; the screen
// says whether its windows are scaled, at which scale, and whether it can switch scaling while it runs.
#pragma once

// Start-up, once the screen is open: scaling is in use when the screen scales its windows and the mode
// supports high resolutions; the scale is then the system's, else 1.
void ZVResolutionInitialize();

double ZVResolutionGetPixelScale();

bool ZVResolutionGetUsePixelScaling();
// Turns scaling on (at the system's scale) or off (scale 1). An unchanged value does nothing and answers
// true; false, nothing changed, when the screen cannot switch.
bool ZVResolutionSetUsePixelScaling(bool p_use);

// Whether the screen can turn scaling on and off while the program runs.
bool ZVPlatformCanSetPixelScaling();
// The scale the screen draws at with scaling in use (1 when it gives none).
double ZVPlatformGetSystemPixelScale();
