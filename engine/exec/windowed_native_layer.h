// The native layer of a program with a window system: the view is placed in its control's stack window
// through the screen, at the control's rectangle, and shown, hidden, moved and taken out with the control.
// A screen that holds no views (the console's) leaves it unplaced, so the layer then shows nothing, as the
// headless one does.
#pragma once

class ZVObject;
class ZVNativeLayer;

// Null when memory runs out.
ZVNativeLayer *ZVWindowedNativeLayerCreate(ZVObject *p_owner, void *p_view);
