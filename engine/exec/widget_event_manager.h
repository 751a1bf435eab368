// The widget event manager: one for the engine. It turns the pointer and wheel events of widget controls
// into handler calls on the right widget of the right tree: it keeps the widget under the pointer (enter,
// leave and move go to it and every owner), the widget pressed (it keeps the pointer until the last button
// goes up: mouse up and click go to it wherever the pointer is), the click count and the target that
// handlers read. Events other than enter, leave and move bubble from the widget to its owners until one
// keeps the event.
#pragma once

#include <cstdint>

#include "foundation/value.h"
#include "graphics/geometry.h"

class ZVObject;

bool ZVWidgetEventMouseMove(ZVObject *p_control, int32_t p_x, int32_t p_y);
bool ZVWidgetEventMouseDown(ZVObject *p_control, uint32_t p_button);
bool ZVWidgetEventMouseUp(ZVObject *p_control, uint32_t p_button, bool p_released_outside);
void ZVWidgetEventMouseRelease(ZVObject *p_control);
// The wheel key codes (65308-65311) become "OnMouseScroll"; always false, so the control goes on with the
// key.
bool ZVWidgetEventKeyDown(ZVObject *p_control, uint32_t p_key);
// The control closes: its press and focus end.
void ZVWidgetEventControlClosed(ZVObject *p_control);
void ZVWidgetEventChildPlaced(ZVValueRef p_child);
void ZVWidgetEventChildRemoved(ZVValueRef p_child);
// A widget deleted or unbound with its control: nothing of it stays tracked.
void ZVWidgetEventForgetControl(ZVObject *p_control);

// What the widget module reads.
ZVGPoint ZVWidgetEventGetMousePosition();
ZVGPoint ZVWidgetEventGetClickPosition();
uint32_t ZVWidgetEventGetClickButton();
int32_t ZVWidgetEventGetClickCount();
ZVValueRef ZVWidgetEventGetTarget();
// Saves and replaces the target; the engine module's post to a parent widget uses it.
ZVValueRef ZVWidgetEventSetTarget(ZVValueRef p_target);
