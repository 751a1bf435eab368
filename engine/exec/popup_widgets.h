// Popup widgets: one widget control of a kind shown in a transient window at a point, held open by a
// nested wait until the widget closes it with a result or a press outside it closes it with none; and a
// menu built from text popped up for a widget the same way. The script command and the widget module's
// popup functions both come here.
#pragma once

#include "engine/objects/geometry.h"
#include "foundation/value.h"

// Opens the popup at the point (stack coordinates of the window it opens over) with the initial
// properties (null: none) and waits for it. False when it could not be opened (an error may be pending);
// else true with the result (null when the popup closed without one).
bool ZVPopupWidgetRun(ZVStringRef p_kind, ZVPoint p_location, ZVArrayRef p_properties, ZVValueRef &r_result);
// The open popup's stack, or null.
class ZVPopupWidgetStack *ZVPopupWidgetGetActive();

// The widget module's popup functions (their failures are thrown).
void ZVWidgetExecPopupAtLocationWithProperties(ZVStringRef p_kind, ZVValueRef p_location, ZVArrayRef p_properties,
                                               ZVValueRef &r_result);
void ZVWidgetExecPopupAtLocation(ZVStringRef p_kind, ZVValueRef p_location, ZVValueRef &r_result);
void ZVWidgetEvalIsPopup(bool &r_popup);
void ZVWidgetExecClosePopupWithResult(ZVValueRef p_result);
void ZVWidgetExecClosePopup();
void ZVWidgetExecPopupMenuAtLocation(ZVStringRef p_menu, ZVValueRef p_location, ZVValueRef &r_picked);
