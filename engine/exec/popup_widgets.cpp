// Popup widgets and the widget module's popup menus. The popup is a transient stack holding one widget
// control; the nested wait below runs the engine's events until the stack closes, so a popup opened from a
// handler returns its result to that handler.
#include "engine/exec/popup_widgets.h"

#include <algorithm>
#include <new>

#include "engine/controls/button.h"
#include "engine/controls/control_kinds.h"
#include "engine/controls/widget.h"
#include "engine/exec/engine_module.h"
#include "engine/exec/exec_show_hide.h"
#include "engine/exec/widget_object.h"
#include "engine/objects/deferred_actions.h"
#include "engine/objects/engine_globals.h"
#include "engine/runtime/main_loop.h"
#include "engine/runtime/screen.h"
#include "engine/script/debugger.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/popup_widget_stack.h"
#include "foundation/array.h"
#include "foundation/error.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "modules/canvas/canvas.h"

namespace
{

// The engine-wide active popup; nested popups save and restore it.
ZVObjectHandle s_active;

// The engine's events until the condition fails, the engine quits or the wait is aborted.
template <typename Condition> void NestedWait(Condition p_open)
{
    // With no screen the loop body never runs and the caller goes straight on to its teardown. The
    // condition is asked again before each pass, since the handlers run by a pass may close or
    // destroy the popup.
    while (g_engine.screen != nullptr && p_open() && !ZVEngineGetQuit())
    {
        ZVU_reset_execution_state(false);
        // Deferred actions run before the blocking wait, so work queued by a handler does not sit
        // until the outer loop gets control back.
        if (ZVEngineGetPendingActions() != 0)
            ZVEngineRunPendingActions(kZVPendingActionsAll);
        g_engine.screen->HandlePendingSignals();
        // A true answer ends the wait even while the condition still holds, so callers must be
        // ready to close a popup that is still open.
        if (g_engine.screen->Wait(10.0, true, true))
            break;
    }
}

int16_t Clamp(float p_value)
{
    // Converting a float outside the int16_t range is undefined, so the value is limited first:
    // 40000.0 gives 32767. The cast then drops the fraction, 12.9 giving 12.
    return int16_t(std::clamp(p_value, -32768.0f, 32767.0f));
}

// The point from the current widget's coordinates to its card's.
ZVPoint ToCard(ZVValueRef p_widget, ZVValueRef p_point)
{
    ZVGPoint t_point;
    ZVCanvasPointToZVGPoint(p_point, t_point);
    ZVGPoint t_card = ZVWidgetMapPointFromWidget(p_widget, t_point);
    return ZVPoint{Clamp(t_card.x), Clamp(t_card.y)};
}

// A number of a size list, as the popup's unsigned size.
bool SizeElement(ZVValueRef p_value, uint16_t &r_size)
{
    // Null is tested before the type is asked for, so an element that was not found is refused the
    // same way as one that is not a number.
    if (p_value == nullptr || ZVValueGetTypeCode(p_value) != kZVValueTypeCodeNumber)
        return false;
    double t_number = ZVNumberFetchAsReal(static_cast<ZVNumberRef>(p_value));
    // Limited before the cast, which cannot take a negative: -5 gives 0, 120.7 gives 120 and 40000
    // gives 32767. The cap stays within a signed 16-bit coordinate although the size is unsigned.
    r_size = uint16_t(std::clamp(t_number, 0.0, 32767.0));
    return true;
}

// Makes the widget, gives it its initial properties, sizes it and opens the stack's window.
bool Open(ZVPopupWidgetStack *p_stack, ZVStringRef p_kind, ZVPoint p_location, ZVArrayRef p_properties)
{
    // A stack that already has a widget keeps it, and p_kind then plays no part; otherwise one is
    // made, owned, attached and bound before the stack is told of it. A false return leaves the
    // stack for the caller to dispose of.
    ZVWidget *t_widget = p_stack->GetWidget();
    if (t_widget == nullptr)
    {
        t_widget = ZVWidgetCast(ZVWidgetCreate());
        if (t_widget == nullptr)
            return ZVErrorThrowOutOfMemory();
        t_widget->SetOwner(p_stack->GetCards());
        t_widget->Attach(1, false);
        t_widget->Bind(p_kind, nullptr);
        // From here GetWidget answers this widget, which is what the is-popup and close functions
        // compare their caller with. It must therefore happen before the properties are set, since
        // setting them may run the widget's own code.
        p_stack->SetWidget(t_widget);
    }
    ZVExecContext t_context(ZVEngineGetDefaultStack(), nullptr, nullptr);
    if (p_properties != nullptr)
    {
        uint32_t t_position = 0;
        ZVNameRef t_key = nullptr;
        ZVValueRef t_value = nullptr;
        // The first property that fails stops the opening before a window exists; the properties
        // already set go away with the widget.
        while (ZVArrayIterate(p_properties, t_position, t_key, t_value))
            if (!ZVEngineSetPropertyOfObject(t_context, ZVNameGetString(t_key), t_widget, 0, t_value))
                return false;
    }
    // Asked only after the initial properties are in place, so the answer can depend on them.
    ZVValueRef t_size = nullptr;
    if (!ZVEngineGetPropertyOfObject(t_context, ZVSTR("preferredSize"), t_widget, 0, t_size))
        return false;
    // Releases the size value on each return below. The two elements taken from it are used only
    // while this owner is alive.
    ZVAutoRelease<ZVValueRef> t_size_owner(t_size);
    // The widget's present size stands when it states no preference, that is when the answer is
    // null, the null value or an empty string.
    uint16_t t_width = t_widget->GetRect().width, t_height = t_widget->GetRect().height;
    bool t_empty = t_size == nullptr || t_size == kZVNull ||
                   (ZVValueGetTypeCode(t_size) == kZVValueTypeCodeString &&
                    ZVStringIsEmpty(static_cast<ZVStringRef>(t_size)));
    if (!t_empty)
    {
        // Two numbers, as a list or as the sequence array a list becomes on its way through the engine.
        ZVValueRef t_first = nullptr, t_second = nullptr;
        // The list counts its elements from 0, the array its keys from 1. A list of 200 and 80
        // gives width 200 and height 80. Three elements, another type, or a two-element array
        // without keys 1 and 2 leave both values null, and the size check below then throws.
        ZVValueTypeCode t_code = ZVValueGetTypeCode(t_size);
        if (t_code == kZVValueTypeCodeProperList && ZVProperListGetLength(static_cast<ZVProperListRef>(t_size)) == 2)
        {
            t_first = ZVProperListFetchElementAtIndex(static_cast<ZVProperListRef>(t_size), 0);
            t_second = ZVProperListFetchElementAtIndex(static_cast<ZVProperListRef>(t_size), 1);
        }
        else if (t_code == kZVValueTypeCodeArray && ZVArrayGetCount(static_cast<ZVArrayRef>(t_size)) == 2 &&
                 (!ZVArrayFetchValueAtIndex(static_cast<ZVArrayRef>(t_size), 1, t_first) ||
                  !ZVArrayFetchValueAtIndex(static_cast<ZVArrayRef>(t_size), 2, t_second)))
            t_first = t_second = nullptr;
        if (!SizeElement(t_first, t_width) || !SizeElement(t_second, t_height))
            return ZVWidgetThrowSizeFormat();
    }
    if (g_dispatcher != nullptr)
        g_dispatcher->SetActivePopup(p_stack);
    // The widget fills the stack from its own origin while the window carries the position: 120 by
    // 80 at (300, 200) gives the widget 0, 0, 120, 80 and the window 300, 200, 120, 80.
    t_widget->SetRect(ZVRectangle{0, 0, t_width, t_height});
    ZVRectangle t_window = {p_location.x, p_location.y, t_width, t_height};
    // Only an answer of 1 counts as opened; any other value makes the caller dispose of the stack.
    return p_stack->OpenInMode(t_window, kZVWindowModePopup, nullptr, kZVWindowPositionExactRect, 0) == 1;
}

// The popup's stack goes without a word to anyone: errors are not reported and it is destroyed later.
void Dispose(ZVPopupWidgetStack *p_stack)
{
    // The earlier state is put back rather than cleared, because a caller further out may hold the
    // lock already.
    bool t_lock = g_engine.lock_error_dialogs;
    g_engine.lock_error_dialogs = true;
    // Without a dispatcher the stack was never put on its transient list, so it can be deleted
    // directly.
    if (g_dispatcher != nullptr)
        g_dispatcher->DestroyStack(p_stack, false);
    else
        delete p_stack;
    g_engine.lock_error_dialogs = t_lock;
}

} // namespace

ZVPopupWidgetStack *ZVPopupWidgetGetActive()
{
    // The cast holds because ZVPopupWidgetRun is the only writer of s_active, and it stores either
    // a new popup stack or the one that was there before.
    return static_cast<ZVPopupWidgetStack *>(ZVStackFromObject(s_active.Get()));
}

// Blocks until the popup closes. On entry r_result must be null or hold a reference of its own,
// because it is released when the new one goes in; on failure it is left untouched.
bool ZVPopupWidgetRun(ZVStringRef p_kind, ZVPoint p_location, ZVArrayRef p_properties, ZVValueRef &r_result)
{
    ZVPopupWidgetStack *t_stack = new (std::nothrow) ZVPopupWidgetStack();
    if (t_stack == nullptr)
        return ZVErrorThrowOutOfMemory();
    // Kept as a handle, not a pointer, because the outer popup may be destroyed while this one
    // runs.
    ZVObjectHandle t_saved(s_active.Get());
    // Set before opening, so code the widget runs while taking its properties already finds itself
    // in the active popup.
    s_active.Set(t_stack);
    t_stack->SetOwner(g_dispatcher);
    if (g_dispatcher != nullptr)
        g_dispatcher->AppendTransientStack(t_stack);
    ZVObjectHandle t_handle(t_stack);
    if (!Open(t_stack, p_kind, p_location, p_properties))
    {
        // Opening may run handlers that destroy the stack, so the raw pointer is touched only
        // while the handle is valid.
        if (t_handle.IsValid())
        {
            t_stack->Close();
            Dispose(t_stack);
        }
        s_active.Set(t_saved.Get());
        return false;
    }
    // Validity is tested first; asking a destroyed stack whether it is open would read freed
    // memory.
    NestedWait([&] { return t_handle.IsValid() && t_stack->IsOpen(); });
    ZVValueRef t_result = nullptr;
    if (t_handle.IsValid())
    {
        // Retained before the stack is disposed of, since the stack may hold the last reference.
        // Close is still called because the wait can also end by quitting or aborting, with the
        // window open.
        t_result = ZVValueRetain(t_stack->GetResult());
        t_stack->Close();
        Dispose(t_stack);
    }
    s_active.Set(t_saved.Get());
    ZVValueRelease(r_result);
    // A popup that closed without a result, or was destroyed, yields the null value, retained so
    // the caller has one reference to release in either case.
    r_result = t_result != nullptr ? t_result : ZVValueRetain(kZVNull);
    return true;
}

// ---- The widget module's functions.

void ZVWidgetExecPopupAtLocationWithProperties(ZVStringRef p_kind, ZVValueRef p_location, ZVArrayRef p_properties,
                                               ZVValueRef &r_result)
{
    ZVValueRef t_current = ZVWidgetGetCurrent();
    if (t_current == nullptr)
    {
        ZVWidgetThrowNoCurrentWidget();
        return;
    }
    ZVControl *t_host = ZVWidgetGetHost(t_current);
    ZVStack *t_stack = t_host != nullptr ? ZVStackFromObject(t_host->GetStack().Get()) : nullptr;
    // A widget whose stack is closed or hidden gets no popup: r_result stays as it was and no
    // error is thrown.
    if (t_stack == nullptr || !t_stack->IsOpen() || !t_stack->GetFlag(kZVObjectFlagVisible))
        return;
    ZVValueRef t_result = nullptr;
    if (!ZVPopupWidgetRun(p_kind, ToCard(t_current, p_location), p_properties, t_result))
        return;
    // The reference obtained by the run moves into r_result, so it is not retained again.
    ZVValueRelease(r_result);
    r_result = t_result;
}

void ZVWidgetExecPopupAtLocation(ZVStringRef p_kind, ZVValueRef p_location, ZVValueRef &r_result)
{
    ZVWidgetExecPopupAtLocationWithProperties(p_kind, p_location, nullptr, r_result);
}

void ZVWidgetEvalIsPopup(bool &r_popup)
{
    ZVValueRef t_current = ZVWidgetGetCurrent();
    ZVPopupWidgetStack *t_popup = ZVPopupWidgetGetActive();
    // Only the innermost popup counts: an outer popup's widget gets false while another is open
    // above it. The test for a null widget keeps a null host from matching a popup that has no
    // widget yet.
    r_popup = t_current != nullptr && t_popup != nullptr && t_popup->GetWidget() != nullptr &&
              t_popup->GetWidget() == ZVWidgetGetHost(t_current);
}

void ZVWidgetExecClosePopupWithResult(ZVValueRef p_result)
{
    ZVValueRef t_current = ZVWidgetGetCurrent();
    if (t_current == nullptr)
    {
        ZVWidgetThrowNoCurrentWidget();
        return;
    }
    ZVPopupWidgetStack *t_popup = ZVPopupWidgetGetActive();
    // A widget that is not the active popup's is ignored without an error, so an outer popup
    // cannot close the one above it.
    if (t_popup == nullptr || t_popup->GetWidget() == nullptr || t_popup->GetWidget() != ZVWidgetGetHost(t_current))
        return;
    // The result goes in before the close, because closing is what lets the nested wait end and
    // the result be read.
    t_popup->SetResult(p_result);
    t_popup->Close();
}

void ZVWidgetExecClosePopup()
{
    ZVWidgetExecClosePopupWithResult(kZVNull);
}

namespace
{

// Keeps the last item picked from the popped-up menu.
class KeptPick : public ZVButtonMenuPickHandler
{
  public:
    ~KeptPick() override { ZVValueRelease(m_picked); }
    bool OnMenuPick(ZVObject *, ZVStringRef p_picked, ZVStringRef) override
    {
        // The new text is retained before the old one is released, so picking the same string
        // twice cannot free it in between. A null pick is kept as the empty string, which leaves a
        // null Picked() to mean that nothing was picked.
        ZVValueRef t_old = m_picked;
        m_picked = ZVValueRetain(p_picked != nullptr ? p_picked : kZVEmptyString);
        ZVValueRelease(t_old);
        return true;
    }
    ZVStringRef Picked() const { return static_cast<ZVStringRef>(m_picked); }

  private:
    ZVValueRef m_picked = nullptr;
};

} // namespace

void ZVWidgetExecPopupMenuAtLocation(ZVStringRef p_menu, ZVValueRef p_location, ZVValueRef &r_picked)
{
    ZVValueRef t_current = ZVWidgetGetCurrent();
    if (t_current == nullptr)
    {
        ZVWidgetThrowNoCurrentWidget();
        return;
    }
    ZVButton *t_button = ZVButtonCast(ZVButtonCreate());
    if (t_button == nullptr)
    {
        ZVErrorThrowOutOfMemory();
        return;
    }
    ZVControl *t_host = ZVWidgetGetHost(t_current);
    // Lives in this function's frame, so the button must let go of it before the function returns.
    KeptPick t_pick;
    ZVObject *t_home = t_host != nullptr ? t_host->GetStack().Get() : nullptr;
    ZVObject *t_card = t_home != nullptr ? t_home->GetStackCurrentCard() : nullptr;
    if (t_card == nullptr)
    {
        // The button has no owner or card yet, so a plain delete is enough here; once attached it
        // goes through Delete and ScheduleDelete instead.
        delete t_button;
        ZVWidgetThrowNoCurrentWidget();
        return;
    }
    // The menu is a hidden button's, on the widget's card for as long as it is open.
    t_button->SetOwner(t_card);
    t_button->Attach(1, true);
    t_button->Open();
    t_button->SetMenuPickHandler(&t_pick);
    t_button->SetStyle(kZVButtonStyleMenu);
    t_button->SetMenuMode(kZVButtonMenuModePopup);
    t_button->SetMenuText(p_menu);
    ZVPoint t_at{0, 0};
    // Without a location the menu is popped up with a null point, which is kept distinct from a
    // point of (0, 0).
    bool t_has_point = p_location != nullptr && p_location != kZVNull;
    if (t_has_point)
        t_at = ToCard(t_current, p_location);
    ZVExecContext t_context(ZVEngineGetDefaultStack(), nullptr, nullptr);
    ZVObjectHandle t_handle(t_button);
    ZVInterfaceExecPopupButton(t_context, t_button, t_has_point ? &t_at : nullptr);
    NestedWait([&] { return t_handle.IsValid() && t_button->IsMenuOpen(); });
    // Handlers run during the wait may have destroyed the button; then there is nothing left to
    // detach or close.
    if (t_handle.IsValid())
    {
        t_button->SetMenuPickHandler(nullptr);
        bool t_lock = g_engine.lock_error_dialogs;
        g_engine.lock_error_dialogs = true;
        // The button is closed until it reports itself closed, because a single Close may not undo
        // every Open it received.
        while (t_button->IsOpen())
            t_button->Close();
        if (t_button->Delete())
        {
            t_button->RemoveReferences();
            t_button->ScheduleDelete(false);
        }
        g_engine.lock_error_dialogs = t_lock;
    }
    // A pick wins over an error status. With neither, the menu was dismissed, and r_picked keeps
    // the value it came in with.
    if (t_pick.Picked() != nullptr)
    {
        ZVValueRelease(r_picked);
        r_picked = ZVValueRetain(t_pick.Picked());
    }
    else if (t_context.GetStatus() == kZVExecStatusError)
        ZVErrorThrowGeneric(ZVSTR("the menu could not be popped up"));
}
