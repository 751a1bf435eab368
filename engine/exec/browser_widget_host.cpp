// The browser widget's view in its stack's window.
#include "engine/exec/browser_widget_host.h"

#include "engine/controls/control.h"
#include "engine/exec/widget_object.h"
#include "engine/objects/engine_globals.h"
#include "engine/runtime/screen.h"
#include "engine/stacks/stack.h"

extern "C" bool ZVBrowserWidgetPlaceView(void *p_view)
{
    ZVValueRef t_widget = ZVWidgetGetCurrent();
    ZVControl *t_host = t_widget != nullptr ? ZVWidgetGetHost(t_widget) : nullptr;
    if (p_view == nullptr || t_host == nullptr || g_engine.screen == nullptr)
        return false;
    ZVObjectHandle t_handle = t_host->GetStack();
    ZVStack *t_stack = t_handle.IsValid() ? ZVStackFromObject(t_handle.Get()) : nullptr;
    if (t_stack == nullptr || t_stack->GetWindow() == nullptr)
        return false;
    // A closed control shows nothing, whatever its flag says.
    bool t_visible = t_host->IsOpen() && t_host->IsVisible(true);
    return g_engine.screen->PlaceNativeView(t_stack->GetWindow(), p_view, t_host->GetRect(), t_visible);
}

extern "C" void ZVBrowserWidgetRemoveView(void *p_view)
{
    if (p_view != nullptr && g_engine.screen != nullptr)
        g_engine.screen->RemoveNativeView(p_view);
}
