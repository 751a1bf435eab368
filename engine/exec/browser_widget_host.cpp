// The browser widget's view in its stack's window.
#include "engine/exec/browser_widget_host.h"

#include "engine/controls/control.h"
#include "engine/controls/widget.h"
#include "engine/exec/exec_messaging.h"
#include "engine/exec/widget_object.h"
#include "engine/objects/object_visitor.h"
#include "engine/objects/engine_globals.h"
#include "engine/runtime/screen.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/stack.h"
#include "foundation/name.h"

// The caller passes only the view: its place comes from whichever widget is current at the time of
// the call. Each missing link from widget to host, stack and window gives false before the screen
// is asked for anything.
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
    // A hidden or closed widget still gets this far, with t_visible false, so the result is the
    // screen's own answer and says nothing about visibility.
    return g_engine.screen->PlaceNativeView(t_stack->GetWindow(), p_view, t_host->GetRect(),
                                            t_host->GetNativeLayerViewport(), t_visible);
}

// Unlike placing, removal needs no current widget, stack or window, only the view itself; with a
// null view or no screen it does nothing.
extern "C" void ZVBrowserWidgetRemoveView(void *p_view)
{
    if (p_view != nullptr && g_engine.screen != nullptr)
        g_engine.screen->RemoveNativeView(p_view);
}

namespace
{

// The first widget of the browser's kind a visit reaches; the visit stops there.
class BrowserFinder : public ZVObjectVisitor
{
  public:
    bool OnWidget(ZVObject *p_widget) override
    {
        ZVWidget *t_widget = ZVWidgetCast(p_widget);
        // True lets the visit go on past widgets of other kinds; the kind's name is matched
        // without regard to case.
        if (t_widget == nullptr || !ZVNameIsEqualToCaseless(t_widget->GetKind(), ZVNAME(kBrowserWidgetKind)))
            return true;
        found = p_widget;
        return false;
    }
    static constexpr const char *kBrowserWidgetKind = "com.quorvane.widget.browser";
    ZVObject *found = nullptr;
};

} // namespace

uint32_t ZVBrowserWidgetDoInBrowser(ZVExecContext &x_context, ZVStringRef p_script)
{
    ZVObject *t_stack = nullptr;
    if (x_context.GetObject() != nullptr)
    {
        ZVObjectHandle t_handle = x_context.GetObject()->GetStack();
        t_stack = t_handle.IsValid() ? t_handle.Get() : nullptr;
    }
    // Reached with null both when the context has no object and when the object's stack handle is
    // not valid.
    if (t_stack == nullptr)
        t_stack = ZVEngineGetDefaultStack();
    ZVObject *t_card = t_stack != nullptr ? ZVStackGetCurrentCard(t_stack) : nullptr;
    BrowserFinder t_finder;
    if (t_card != nullptr)
        t_card->Visit(kZVVisitStyleDepthFirst, 0, &t_finder);
    // A missing card skips the visit, so it ends in the same error as a card without a browser.
    if (t_finder.found == nullptr)
    {
        x_context.Throw(kZVExecErrorDoInBrowser);
        return 0;
    }
    ZVEngineExecDoInWidget(x_context, t_finder.found, p_script);
    // Failure of the script is read from the context's status after the call: error gives 0, any
    // other status 1.
    return x_context.GetStatus() == kZVExecStatusError ? 0 : 1;
}
