// What the browser widget asks of the engine for its view: the host toolkit's view of its browser shown in
// its stack's window at the widget's rectangle, moved and hidden with it, and taken out again. Exported
// under these names, so that the widget's module finds them in the program.
#pragma once

#include <cstdint>

#include "foundation/value.h"

extern "C" {
// Places the view for the current widget; false (nothing done) without a current widget, without a
// window (a stack with no user interface) or when the screen holds no views.
bool ZVBrowserWidgetPlaceView(void *p_view);
void ZVBrowserWidgetRemoveView(void *p_view);
}

class ZVExecContext;

// The do ... in browser form where the program has browsers: the text runs as JavaScript in the first
// browser widget (in layer order, groups included) of the current card of the running object's stack, or of
// the default stack when the object has none, and its value becomes the result. 1 when it ran; without
// such a widget execution error 702 and 0.
uint32_t ZVBrowserWidgetDoInBrowser(ZVExecContext &x_context, ZVStringRef p_script);
