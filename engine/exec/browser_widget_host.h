// What the browser widget asks of the engine for its view: the host toolkit's view of its browser shown in
// its stack's window at the widget's rectangle, moved and hidden with it, and taken out again. Exported
// under these names, so that the widget's module finds them in the program.
#pragma once

extern "C" {
// Places the view for the current widget; false (nothing done) without a current widget, without a
// window (a stack with no user interface) or when the screen holds no views.
bool ZVBrowserWidgetPlaceView(void *p_view);
void ZVBrowserWidgetRemoveView(void *p_view);
}
