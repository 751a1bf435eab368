// Widget values, their trees, the three ways of calling their handlers, painting, hit testing, placement,
// redraws, timers and coordinates; and the widget layer installed behind the widget controls' seam.
#include "engine/exec/widget_object.h"

#include <cmath>
#include <new>

#include "engine/controls/control.h"
#include "engine/controls/widget.h"
#include "engine/exec/engine_module.h"
#include "engine/exec/extension_loader.h"
#include "engine/exec/widget_event_manager.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object_handle.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/property_table.h"
#include "engine/objects/stack_object_services.h"
#include "engine/objects/widget_services.h"
#include "engine/runtime/screen.h"
#include "engine/script/exec_context.h"
#include "engine/script/parameter.h"
#include "foundation/array.h"
#include "foundation/custom_value.h"
#include "foundation/error.h"
#include "foundation/hash.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/typeinfo.h"
#include "modules/canvas/canvas.h"
#include "modules/script.h"

// Null until ZVWidgetModuleInitialize has run. It is created last there, so its being set also
// marks the module as initialised.
ZVTypeInfoRef kZVWidgetTypeInfo = nullptr;

namespace
{

// A message for the timer is pending at the screen, and timer_id names it.
constexpr uint8_t kFlagTimerScheduled = 1u << 0;
// The timer came due while the host's tool was not browse, so an OnTimer call is still owed.
// ZVWidgetToolChanged makes up for it when browsing resumes; cancelling or scheduling anew clears
// the flag.
constexpr uint8_t kFlagTimerLate = 1u << 1;

// The contents of a widget value. is_root decides which fields count: a root takes its frame and
// disabled state live from the host control, while a child uses frame, child_disabled and owner.
struct Payload
{
    // Set by MakeWidget when the widget is created and not changed afterwards.
    bool is_root;
    uint8_t flags;
    // The child's own flag; that of its owner is not mixed in.
    bool child_disabled;
    // Owned by the widget. It is null until CreateInstance has succeeded in making one, which is
    // why the calls test for it.
    ZVScriptInstanceRef instance;
    // Null until the first child is placed. The order is the painting order, with the first child
    // at the back. The list holds the tree's references to the children and is replaced as a whole
    // by Rebuild.
    ZVProperListRef children;
    // Created by the first ZVWidgetSetAnnotation, so null means that nothing was set.
    ZVArrayRef annotations;
    ZVObjectHandle host;  // the root's control
    ZVGRectangle frame;   // a child's, in its owner's coordinates
    // The owner's list already holds the child, so a retained pointer back would make a cycle that
    // is not freed. The price is that Destroy has to clear this pointer in the children.
    ZVValueRef owner;     // a child's owner, not retained
    uint32_t timer_id;    // the pending "internal" message of the timer
};

// The widget whose handler is running, borrowed, or null. The hooks BeforeRun and AfterRun are
// what writes it, and nested handlers stack up through their token.
ZVValueRef s_current = nullptr;
ZVTypeInfoRef s_no_current_error = nullptr;
ZVTypeInfoRef s_size_error = nullptr;

// The payload lies inside the custom value itself. The type is not checked here, so p_widget must
// be known to be a widget and not null.
Payload &Of(ZVValueRef p_widget)
{
    return *static_cast<Payload *>(ZVCustomValueGetContentsPtr(static_cast<ZVCustomValueRef>(p_widget)));
}

bool HostIsOpen(ZVValueRef p_widget)
{
    ZVControl *t_host = ZVWidgetGetHost(p_widget);
    return t_host != nullptr && t_host->IsOpen();
}

uint32_t HostTool(ZVControl *p_host)
{
    ZVObjectHandle t_stack = p_host->GetStack();
    // A host that is on no valid stack counts as being browsed, so its timers are not held back.
    return t_stack.IsValid() ? g_zv_stack_object_services->stack_get_current_tool(t_stack.Get()) : kZVToolBrowse;
}

// Runs when the last reference goes. The timer and the children are let go first, then OnDestroy
// runs while the instance still works, and the instance is released after that.
void Destroy(ZVValueRef p_value)
{
    Payload &t_widget = Of(p_value);
    if ((t_widget.flags & kFlagTimerScheduled) != 0)
        ZVWidgetCancelTimer(p_value);
    if (t_widget.children != nullptr)
    {
        // A child that is held elsewhere outlives its owner. Its owner pointer is not retained, so
        // it is cleared here; otherwise a later climb to the root would read freed memory.
        for (uint32_t i = 0; i < ZVProperListGetLength(t_widget.children); i++)
            Of(ZVProperListFetchElementAtIndex(t_widget.children, i)).owner = nullptr;
        ZVValueRelease(t_widget.children);
        // Cleared at once because OnDestroy still runs on this payload and must not reach the
        // released list.
        t_widget.children = nullptr;
    }
    if (t_widget.instance != nullptr)
    {
        // "OnDestroy" runs with the widget current but without script access; its errors are dropped.
        ZVValueRef t_result = nullptr;
        ZVEngineBeginNoScriptAccess();
        if (!ZVScriptCallHandlerOfInstanceIfFound(t_widget.instance, ZVNAME("OnDestroy"), nullptr, 0, t_result))
            ZVErrorReset();
        ZVEngineEndNoScriptAccess();
        ZVValueRelease(t_result);
        // The instance may have other holders. With the host pointer cleared first, the run hooks
        // see null instead of a dead widget if it is called again.
        ZVScriptSetInstanceHostPtr(t_widget.instance, nullptr);
        ZVScriptReleaseInstance(t_widget.instance);
    }
    ZVValueRelease(t_widget.annotations);
    // The payload was built by placement new, so its destructor, and with it that of the host
    // handle, has to be called by hand.
    t_widget.~Payload();
}

bool Equal(ZVValueRef p_value, ZVValueRef p_other)
{
    // A widget is equal to itself alone; two widgets of the same kind in the same state differ.
    return p_value == p_other;
}

uint32_t Hash(ZVValueRef p_value)
{
    // Hashes the bytes of the pointer, not the widget's contents, which agrees with Equal and
    // stays the same while the widget changes.
    return ZVHashBytes(&p_value, sizeof(p_value));
}

bool Describe(ZVValueRef, ZVStringRef &r_description)
{
    r_description = ZVValueRetain(ZVSTR("<widget>"));
    return true;
}

bool CopyWidget(ZVValueRef p_value, bool p_release, ZVValueRef &r_copy)
{
    // A copy is the same widget with its reference handled: with p_release the caller's reference
    // passes on, otherwise a new one is added. No second widget is made.
    r_copy = p_release ? p_value : ZVValueRetain(p_value);
    return true;
}

const ZVCustomTypeCallbacks kWidgetCallbacks = {0, Destroy, CopyWidget, Equal, Hash, Describe, nullptr, nullptr};

// The module runtime's hooks around every handler of a widget instance: the widget becomes current, and its
// host control is kept busy (not deletable) while the handler runs.
void *BeforeRun(ZVScriptInstanceRef, void *p_host)
{
    ZVValueRef t_widget = static_cast<ZVValueRef>(p_host);
    ZVValueRef t_previous = s_current;
    s_current = t_widget;
    if (t_widget != nullptr)
        if (ZVControl *t_control = ZVWidgetGetHost(t_widget))
            t_control->RaiseBusyCount();
    // The previous widget travels as the token to AfterRun, so nested calls unwind in order: when
    // a handler of A places B and B's OnOpen runs, A is current again afterwards.
    return t_previous;
}

void AfterRun(ZVScriptInstanceRef, void *p_host, void *p_token)
{
    ZVValueRef t_widget = static_cast<ZVValueRef>(p_host);
    // Gives back the busy count that BeforeRun took on the host.
    if (t_widget != nullptr)
        if (ZVControl *t_control = ZVWidgetGetHost(t_widget))
            t_control->LowerBusyCount();
    s_current = static_cast<ZVValueRef>(p_token);
}

// The pending error goes into an execution context on the host and out as an "errorDialog".
void ReportOnHost(ZVControl *p_host)
{
    ZVExecContext t_context(p_host, nullptr, nullptr);
    ZVExtensionCatchError(t_context);
    p_host->SendErrorDialog();
}

bool MakeWidget(bool p_root, ZVValueRef &r_widget)
{
    ZVCustomValueRef t_value = nullptr;
    if (!ZVValueCreateCustom(kZVWidgetTypeInfo, sizeof(Payload), t_value))
        return false;
    // The parentheses after Payload matter: they zero the plain fields, so the pointers start as
    // null, the flags as 0 and a child's frame as empty. The contents must be built before
    // anything can release the value, since Destroy relies on them.
    Payload *t_payload = new (ZVCustomValueGetContentsPtr(t_value)) Payload();
    t_payload->is_root = p_root;
    r_widget = t_value;
    return true;
}

// Finds the module, checks that it is a widget, makes its instance and runs OnCreate. On failure
// the error is left pending and the caller releases the widget, which cleans up whatever was
// reached.
bool CreateInstance(ZVValueRef p_widget, ZVStringRef p_kind)
{
    ZVNameRef t_name = nullptr;
    if (!ZVNameCreate(p_kind, t_name))
        return false;
    ZVScriptModuleRef t_module = nullptr;
    bool t_found = ZVExtensionEnsureStarted() && ZVScriptLookupModule(t_name, t_module);
    ZVValueRelease(t_name);
    if (!t_found)
    {
        // A failed lookup may have left an error of its own. It is cleared so that the one
        // reported names the module that was asked for.
        ZVErrorReset();
        return ZVErrorThrowGenericWithMessage(ZVSTR("unknown module '%{module}'"), "module", p_kind, nullptr);
    }
    if (!ZVScriptIsModuleAWidget(t_module))
        return ZVErrorThrowGenericWithMessage(ZVSTR("module '%{module}' is not a widget"), "module", p_kind, nullptr);
    ZVScriptInstanceRef t_instance = nullptr;
    if (!ZVScriptEnsureModuleIsUsable(t_module) || !ZVScriptCreateInstanceOfModule(t_module, t_instance))
        return false;
    // Stored before OnCreate runs. If that handler fails, releasing the widget then frees the
    // instance through Destroy.
    Of(p_widget).instance = t_instance;
    // The hooks receive this pointer, and without it OnCreate would run with no current widget.
    ZVScriptSetInstanceHostPtr(t_instance, p_widget);
    ZVValueRef t_result = nullptr;
    ZVEngineBeginNoScriptAccess();
    bool t_created = ZVScriptCallHandlerOfInstanceIfFound(t_instance, ZVNAME("OnCreate"), nullptr, 0, t_result);
    ZVEngineEndNoScriptAccess();
    ZVValueRelease(t_result);
    return t_created;
}

// The index of the value in the list, or -1.
int32_t IndexIn(ZVProperListRef p_list, ZVValueRef p_value)
{
    // Compares by identity, and a missing list counts as empty.
    if (p_list == nullptr)
        return -1;
    for (uint32_t i = 0; i < ZVProperListGetLength(p_list); i++)
        if (ZVProperListFetchElementAtIndex(p_list, i) == p_value)
            return int32_t(i);
    return -1;
}

// A new list of the old one with the value inserted at the index, or removed from it (index < 0).
bool Rebuild(ZVProperListRef &x_list, uint32_t p_index, ZVValueRef p_insert, int32_t p_remove)
{
    // Builds a second list and swaps it in at the end, so a failure leaves x_list untouched. A
    // walk that has retained the old list also goes on over unchanged elements while handlers
    // alter the tree.
    uint32_t t_count = x_list != nullptr ? ZVProperListGetLength(x_list) : 0;
    ZVProperListRef t_new = nullptr;
    if (!ZVProperListCreateMutable(t_new))
        return false;
    // Runs one step past the last element so that an insertion at the end takes place: C inserted
    // at index 2 into A, B is pushed in the step i = 2, where nothing is left to copy.
    for (uint32_t i = 0; i <= t_count; i++)
    {
        if (p_insert != nullptr && i == p_index && !ZVProperListPushElementOntoBack(t_new, p_insert))
        {
            ZVValueRelease(t_new);
            return false;
        }
        if (i < t_count && int32_t(i) != p_remove &&
            !ZVProperListPushElementOntoBack(t_new, ZVProperListFetchElementAtIndex(x_list, i)))
        {
            ZVValueRelease(t_new);
            return false;
        }
    }
    ZVValueRelease(x_list);
    x_list = t_new;
    return true;
}

bool Throw(const char *p_message)
{
    return ZVErrorThrowGeneric(ZVSTR(p_message));
}

} // namespace

ZVTypeInfoRef ZVWidgetTypeInfo()
{
    return kZVWidgetTypeInfo;
}

bool ZVWidgetModuleInitialize()
{
    // The widget type is created last of the three, so when it is there the two error types are
    // there too.
    if (kZVWidgetTypeInfo != nullptr)
        return true;
    return ZVNamedErrorTypeInfoCreate(ZVNAME("com.quorvane.widget.NoCurrentWidgetError"), ZVNAME("widget"),
                                      ZVSTR("No current widget."), s_no_current_error) &&
           ZVNamedErrorTypeInfoCreate(ZVNAME("com.quorvane.widget.WidgetSizeFormatError"), ZVNAME("widget"),
                                      ZVSTR("Size must be a list of two numbers"), s_size_error) &&
           ZVNamedCustomTypeInfoCreate(ZVNAME("com.quorvane.widget.Widget"), kZVNullTypeInfo, &kWidgetCallbacks,
                                       kZVWidgetTypeInfo);
}

// The types stay for the process: widget values may outlive a restart of the runtime in a test.
void ZVWidgetModuleFinalize() {}

bool ZVWidgetThrowNoCurrentWidget()
{
    // Needs the error type made by ZVWidgetModuleInitialize. Callers return this result directly
    // as their own failure.
    return ZVErrorCreateAndThrow(s_no_current_error, nullptr);
}

bool ZVWidgetThrowSizeFormat()
{
    return ZVErrorCreateAndThrow(s_size_error, nullptr);
}

bool ZVWidgetIsWidget(ZVValueRef p_value)
{
    // False for null, and for every value before the module is initialised. This is the test to
    // make before passing an unknown value to the other functions, which read the payload without
    // checking.
    return p_value != nullptr && kZVWidgetTypeInfo != nullptr &&
           ZVValueGetTypeCode(p_value) == kZVValueTypeCodeCustom && ZVValueGetTypeInfo(p_value) == kZVWidgetTypeInfo;
}

ZVValueRef ZVWidgetGetCurrent()
{
    return s_current;
}

bool ZVWidgetCreateRoot(ZVControl *p_control, ZVStringRef p_kind, ZVValueRef &r_widget)
{
    if (!ZVWidgetModuleInitialize())
        return false;
    ZVValueRef t_widget = nullptr;
    if (!MakeWidget(true, t_widget))
        return false;
    // The host is set before the instance is made, so that OnCreate can already reach it and the
    // control is kept busy while that handler runs.
    Of(t_widget).host = ZVObjectHandle(p_control);
    if (!CreateInstance(t_widget, p_kind))
    {
        ZVValueRelease(t_widget);
        return false;
    }
    r_widget = t_widget;
    return true;
}

// Like a root but without a control: OnCreate of a child runs while it has no host, no owner and
// an empty frame. The caller owns the result.
bool ZVWidgetCreateChild(ZVStringRef p_kind, ZVValueRef &r_widget)
{
    if (!ZVWidgetModuleInitialize())
        return false;
    ZVValueRef t_widget = nullptr;
    if (!MakeWidget(false, t_widget))
        return false;
    if (!CreateInstance(t_widget, p_kind))
    {
        ZVValueRelease(t_widget);
        return false;
    }
    r_widget = t_widget;
    return true;
}

bool ZVWidgetIsRoot(ZVValueRef p_widget)
{
    return Of(p_widget).is_root;
}

ZVControl *ZVWidgetGetHost(ZVValueRef p_widget)
{
    // Up to the root; an unplaced child has none.
    while (p_widget != nullptr && !Of(p_widget).is_root)
        p_widget = Of(p_widget).owner;
    if (p_widget == nullptr)
        return nullptr;
    // The control is held by a handle, not by a reference, so the answer can be null for a root as
    // well and has to be tested.
    return static_cast<ZVControl *>(Of(p_widget).host.Get());
}

ZVValueRef ZVWidgetGetOwner(ZVValueRef p_widget)
{
    // The null for a root is what ends the loops that climb the tree by this function.
    return Of(p_widget).is_root ? nullptr : Of(p_widget).owner;
}

// A child's frame is in its owner's coordinates, a root's in those its control is placed in.
// Adding the frames on the way up therefore leads from a widget to the surroundings of the
// control.
ZVGRectangle ZVWidgetGetFrame(ZVValueRef p_widget)
{
    Payload &t_widget = Of(p_widget);
    if (!t_widget.is_root)
        return t_widget.frame;
    // Read from the control on each call, so a root has no copy that could go stale. Without a
    // control the frame is empty.
    ZVObject *t_host = t_widget.host.Get();
    if (t_host == nullptr)
        return {0, 0, 0, 0};
    ZVRectangle t_rect = t_host->GetRect();
    return {float(t_rect.x), float(t_rect.y), float(t_rect.width), float(t_rect.height)};
}

bool ZVWidgetGetDisabled(ZVValueRef p_widget)
{
    Payload &t_widget = Of(p_widget);
    if (!t_widget.is_root)
        return t_widget.child_disabled;
    ZVObject *t_host = t_widget.host.Get();
    // A root that has lost its control counts as enabled.
    return t_host != nullptr && t_host->GetFlag(kZVObjectFlagDisabled);
}

bool ZVWidgetIsAncestorOf(ZVValueRef p_ancestor, ZVValueRef p_widget)
{
    // The climb starts at p_widget itself, so a widget counts as its own ancestor.
    for (ZVValueRef t_widget = p_widget; t_widget != nullptr; t_widget = ZVWidgetGetOwner(t_widget))
        if (t_widget == p_ancestor)
            return true;
    return false;
}

ZVProperListRef ZVWidgetGetChildren(ZVValueRef p_widget)
{
    // Borrowed, and null when no child was ever placed. Rebuild releases this list when the tree
    // changes, so code that calls handlers while walking it has to retain it first.
    return Of(p_widget).children;
}

void ZVWidgetSetFrame(ZVValueRef p_child, const ZVGRectangle &p_frame)
{
    Payload &t_widget = Of(p_child);
    if (t_widget.is_root)
        return;
    // An unchanged frame stops here, which spares the redraws. It also ends a chain of
    // OnGeometryChanged handlers that set the same frame again.
    if (t_widget.frame.x == p_frame.x && t_widget.frame.y == p_frame.y && t_widget.frame.width == p_frame.width &&
        t_widget.frame.height == p_frame.height)
        return;
    // Redrawn on both sides of the change: first the old area, which the widget may leave, then
    // the new one. A move from x 0 to x 50 would otherwise leave the old picture standing.
    ZVWidgetRedraw(p_child);
    t_widget.frame = p_frame;
    ZVWidgetRedraw(p_child);
    ZVWidgetHostedCall(p_child, ZVNAME("OnGeometryChanged"), nullptr, 0, nullptr);
}

void ZVWidgetSetDisabled(ZVValueRef p_child, bool p_disabled)
{
    Payload &t_widget = Of(p_child);
    if (t_widget.is_root || t_widget.child_disabled == p_disabled)
        return;
    t_widget.child_disabled = p_disabled;
    // The children under this widget are told as well, since the change of a parent may alter how
    // they look.
    ZVWidgetSendToTree(p_child, "OnParentPropertyChanged");
}

// ---- Calls.

bool ZVWidgetPlainCall(ZVValueRef p_widget, const char *p_handler, ZVValueRef *p_arguments, uint32_t p_count,
                       ZVValueRef *r_result)
{
    // The simple way in, used for OnPaint and OnLoad: script access is shut off, and the target
    // and default stack stay as they are. An error is reported on the host or, without one,
    // dropped, so none is left pending by a failed handler.
    Payload &t_widget = Of(p_widget);
    if (t_widget.instance == nullptr)
        return false;
    ZVValueRef t_result = nullptr;
    ZVEngineBeginNoScriptAccess();
    bool t_ok =
        ZVScriptCallHandlerOfInstanceIfFound(t_widget.instance, ZVNAME(p_handler), p_arguments, p_count, t_result);
    ZVEngineEndNoScriptAccess();
    if (!t_ok)
    {
        if (ZVControl *t_host = ZVWidgetGetHost(p_widget))
            ReportOnHost(t_host);
        else
            ZVErrorReset();
        return false;
    }
    // On success the caller owns *r_result. On failure it is not written.
    if (r_result != nullptr)
        *r_result = t_result;
    else
        ZVValueRelease(t_result);
    return true;
}

bool ZVWidgetHostedCall(ZVValueRef p_widget, ZVNameRef p_handler, ZVValueRef *p_arguments, uint32_t p_count,
                        ZVValueRef *r_result)
{
    // The full way in: with a host, the handler runs with that control as target and its stack as
    // default stack, and both are put back afterwards. Without a host it runs with script access
    // shut off.
    Payload &t_widget = Of(p_widget);
    if (t_widget.instance == nullptr)
        return false;
    // The widget may go while its handler runs (module code may drop the last reference): hold it.
    ZVValueRetain(p_widget);
    ZVControl *t_host = ZVWidgetGetHost(p_widget);
    // Handles rather than pointers, because the handler may delete the host, the old target or the
    // old default stack before they are needed again.
    ZVObjectHandle t_host_handle(t_host);
    ZVObjectHandle t_default(ZVEngineGetDefaultStack());
    ZVObjectHandle t_target(ZVEngineGetTargetObject()), t_target_part(ZVEngineGetTargetPart());
    ZVObjectHandle t_host_stack;
    if (t_host != nullptr)
    {
        ZVEngineSetTarget(t_host, t_host);
        t_host_stack = t_host->GetStack();
        if (t_host_stack.IsValid())
            ZVEngineSetDefaultStack(t_host_stack.Get());
    }
    else
        ZVEngineBeginNoScriptAccess();
    ZVValueRef t_result = nullptr;
    bool t_ok = ZVScriptCallHandlerOfInstanceIfFound(t_widget.instance, p_handler, p_arguments, p_count, t_result);
    if (t_host != nullptr)
    {
        ZVEngineSetTarget(t_target.Get(), t_target_part.Get());
        // The old default stack comes back if it still exists and the default is still the one set
        // above. If the handler chose another stack itself, that choice stands.
        if (t_default.IsValid() && ZVEngineGetDefaultStack() == t_host_stack.Get())
            ZVEngineSetDefaultStack(t_default.Get());
    }
    else
        ZVEngineEndNoScriptAccess();
    // Three cases: a host that is still there gets the report, one that went has the error
    // dropped, and a widget that had none from the start leaves the error pending for its caller.
    if (!t_ok)
    {
        // A host that went while the handler ran has nobody to tell: the error is dropped.
        if (t_host_handle.IsValid())
            ReportOnHost(static_cast<ZVControl *>(t_host_handle.Get()));
        else if (t_host != nullptr)
            ZVErrorReset();
    }
    else if (r_result != nullptr)
        *r_result = t_result;
    else
        ZVValueRelease(t_result);
    if (!t_ok)
        ZVValueRelease(t_result);
    // This may be the last reference, so neither p_widget nor t_widget may be used after it.
    ZVValueRelease(p_widget);
    return t_ok;
}

bool ZVWidgetHasHandler(ZVValueRef p_widget, ZVNameRef p_handler)
{
    Payload &t_widget = Of(p_widget);
    if (t_widget.instance == nullptr)
        return false;
    ZVTypeInfoRef t_signature = nullptr;
    bool t_has =
        ZVScriptQueryHandlerSignatureOfModule(ZVScriptGetModuleOfInstance(t_widget.instance), p_handler, t_signature);
    // The signature is the module's own: borrowed.
    if (!t_has)
        ZVErrorReset();
    return t_has;
}

bool ZVWidgetContinueCall(ZVValueRef p_widget, ZVNameRef p_handler, ZVValueRef *p_arguments, uint32_t p_count,
                          bool &r_continue)
{
    // True from the start, so a widget without the handler lets the event go on to its owner.
    r_continue = true;
    if (!ZVWidgetHasHandler(p_widget, p_handler))
        return true;
    ZVValueRef t_result = nullptr;
    if (!ZVWidgetHostedCall(p_widget, p_handler, p_arguments, p_count, &t_result))
        return false;
    // Only the value true continues. A handler that returns nothing or some other value has kept
    // the event.
    r_continue = t_result == kZVTrue;
    ZVValueRelease(t_result);
    return true;
}

bool ZVWidgetCallHandlerWithList(ZVValueRef p_widget, ZVNameRef p_handler, ZVProperListRef p_arguments)
{
    uint32_t t_count = p_arguments != nullptr ? ZVProperListGetLength(p_arguments) : 0;
    ZVValueRef *t_values = nullptr;
    if (t_count > 0 && !ZVMemoryNewArray(t_count, t_values))
        return false;
    // The values are retained one by one, since the handler might change or release the list they
    // came from. The array is writable, so whatever stands in it after the call is what gets
    // released.
    for (uint32_t i = 0; i < t_count; i++)
        t_values[i] = ZVValueRetain(ZVProperListFetchElementAtIndex(p_arguments, i));
    bool t_ok = ZVWidgetHostedCall(p_widget, p_handler, t_values, t_count, nullptr);
    for (uint32_t i = 0; i < t_count; i++)
        ZVValueRelease(t_values[i]);
    ZVMemoryDeleteArray(t_values);
    return t_ok;
}

// ---- Life cycle.

bool ZVWidgetSendToTree(ZVValueRef p_widget, const char *p_handler)
{
    // The widget goes first and its children after it. The list is read after the handler has run,
    // so children it placed are included.
    bool t_ok = ZVWidgetHostedCall(p_widget, ZVNAME(p_handler), nullptr, 0, nullptr);
    ZVProperListRef t_children = Of(p_widget).children;
    if (t_children != nullptr)
    {
        ZVValueRetain(t_children);
        // The call stands before t_ok in the condition, so a failure in one child does not keep
        // its siblings from being told.
        for (uint32_t i = 0; i < ZVProperListGetLength(t_children); i++)
            t_ok = ZVWidgetSendToTree(ZVProperListFetchElementAtIndex(t_children, i), p_handler) && t_ok;
        ZVValueRelease(t_children);
    }
    return t_ok;
}

bool ZVWidgetOpen(ZVValueRef p_widget)
{
    // OnOpen goes down the tree and OnAttach comes back up. For P with the child C the order is P
    // OnOpen, C OnOpen, C OnAttach, P OnAttach, so a widget is attached when its children already
    // are.
    bool t_ok = ZVWidgetHostedCall(p_widget, ZVNAME("OnOpen"), nullptr, 0, nullptr);
    ZVProperListRef t_children = Of(p_widget).children;
    if (t_children != nullptr)
    {
        ZVValueRetain(t_children);
        for (uint32_t i = 0; i < ZVProperListGetLength(t_children); i++)
            t_ok = ZVWidgetOpen(ZVProperListFetchElementAtIndex(t_children, i)) && t_ok;
        ZVValueRelease(t_children);
    }
    // A failure below leaves out OnAttach here, and through the returned false in the owners too.
    return t_ok && ZVWidgetHostedCall(p_widget, ZVNAME("OnAttach"), nullptr, 0, nullptr);
}

bool ZVWidgetClose(ZVValueRef p_widget)
{
    // The mirror of ZVWidgetOpen: for P with the children C and D the order is P OnDetach, then D,
    // then C, then P OnClose.
    if (!ZVWidgetHostedCall(p_widget, ZVNAME("OnDetach"), nullptr, 0, nullptr))
        return false;
    bool t_ok = true;
    ZVProperListRef t_children = Of(p_widget).children;
    if (t_children != nullptr)
    {
        ZVValueRetain(t_children);
        for (uint32_t i = ZVProperListGetLength(t_children); i > 0; i--)
            t_ok = ZVWidgetClose(ZVProperListFetchElementAtIndex(t_children, i - 1)) && t_ok;
        ZVValueRelease(t_children);
    }
    t_ok = ZVWidgetHostedCall(p_widget, ZVNAME("OnClose"), nullptr, 0, nullptr) && t_ok;
    // Cancelled after OnClose, so a timer which that handler schedules does not survive the close
    // either.
    ZVWidgetCancelTimer(p_widget);
    return t_ok;
}

void ZVWidgetToolChanged(ZVValueRef p_widget, bool p_browse)
{
    // Leaving browse is told to the whole tree at once. Going back to browse sends no handler of
    // its own here and is used to release the timers held back during editing.
    if (!p_browse)
    {
        ZVWidgetSendToTree(p_widget, "OnStartEditing");
        return;
    }
    Payload &t_widget = Of(p_widget);
    if ((t_widget.flags & kFlagTimerLate) != 0)
    {
        // The timer came while editing: it fires now.
        t_widget.flags &= uint8_t(~kFlagTimerLate);
        // Goes through the queue with no delay rather than calling OnTimer directly. Scheduling
        // again also sets the flags and timer_id anew.
        ZVWidgetScheduleTimer(p_widget, 0);
    }
    if (t_widget.children != nullptr)
        for (uint32_t i = 0; i < ZVProperListGetLength(t_widget.children); i++)
            ZVWidgetToolChanged(ZVProperListFetchElementAtIndex(t_widget.children, i), true);
}

void ZVWidgetFireTimer(ZVValueRef p_widget)
{
    Payload &t_widget = Of(p_widget);
    // The message has been used up, so its flag and id are cleared first. If this were done after
    // OnTimer, it would wipe out a timer that the handler has just scheduled.
    t_widget.flags &= uint8_t(~kFlagTimerScheduled);
    t_widget.timer_id = 0;
    ZVControl *t_host = ZVWidgetGetHost(p_widget);
    if (t_host == nullptr)
        return;
    // OnTimer is not run while the host is being edited. The flag remembers one call, however long
    // the editing lasts.
    if (HostTool(t_host) == kZVToolBrowse)
        ZVWidgetHostedCall(p_widget, ZVNAME("OnTimer"), nullptr, 0, nullptr);
    else
        t_widget.flags |= kFlagTimerLate;
}

// ---- Painting, hit testing, placing, redrawing.

bool ZVWidgetPaint(ZVValueRef p_widget, ZVGContextRef p_context)
{
    // Makes the context the current canvas and keeps the previous one, which is put back at the
    // end. That lets the recursion into the children nest.
    ZVValueRef t_previous = ZVCanvasCreateAndMakeCurrent(p_context);
    ZVGRectangle t_frame = ZVWidgetGetFrame(p_widget);
    ZVGContextSave(p_context);
    // The clip is set before the translation because the frame is in the owner's coordinates.
    // After it, (0, 0) is the widget's own corner. The children are painted inside the same save,
    // so they are clipped to their owners too.
    ZVGContextClipToRect(p_context, t_frame);
    ZVGContextTranslate(p_context, t_frame.x, t_frame.y);
    // The canvas is current: the paint handler reaches it as this canvas. Saves and layers the handler
    // leaves open are closed after it, so that nothing of its state reaches the next widget.
    ZVValueRef t_canvas = nullptr;
    ZVCanvasThisCanvas(t_canvas);
    bool t_ok = t_canvas != nullptr;
    if (t_ok)
    {
        uint32_t t_depth = ZVCanvasGetStateDepth(t_canvas);
        t_ok = ZVWidgetPlainCall(p_widget, "OnPaint", nullptr, 0, nullptr);
        ZVCanvasUnwindTo(t_canvas, t_depth);
        ZVValueRelease(t_canvas);
    }
    else
        ZVErrorReset();
    // Children come after their owner and in list order, so later ones cover earlier ones. A
    // failing OnPaint does not keep them from being painted.
    ZVProperListRef t_children = Of(p_widget).children;
    if (t_children != nullptr)
    {
        ZVValueRetain(t_children);
        for (uint32_t i = 0; i < ZVProperListGetLength(t_children); i++)
            t_ok = ZVWidgetPaint(ZVProperListFetchElementAtIndex(t_children, i), p_context) && t_ok;
        ZVValueRelease(t_children);
    }
    ZVGContextRestore(p_context);
    ZVCanvasRestoreCurrent(t_previous);
    return t_ok;
}

ZVValueRef ZVWidgetHitTest(ZVValueRef p_widget, float p_x, float p_y)
{
    // Finds the deepest, topmost widget at a point given in the owner's coordinates. A root at
    // (100, 50) hit at (115, 65) asks its children about (15, 15), which a 50 by 20 child at (10,
    // 10) contains. The answer is borrowed.
    ZVGRectangle t_frame = ZVWidgetGetFrame(p_widget);
    // Written as a negated test so that NaN coordinates miss. A child that reaches beyond its
    // owner is not found there, which matches the clipping when painting.
    if (!(p_x >= t_frame.x && p_x < t_frame.x + t_frame.width && p_y >= t_frame.y && p_y < t_frame.y + t_frame.height))
        return nullptr;
    ZVProperListRef t_children = Of(p_widget).children;
    if (t_children != nullptr)
        for (uint32_t i = ZVProperListGetLength(t_children); i > 0; i--)
            if (ZVValueRef t_hit = ZVWidgetHitTest(ZVProperListFetchElementAtIndex(t_children, i - 1),
                                                   p_x - t_frame.x, p_y - t_frame.y))
                return t_hit;
    return p_widget;
}

void ZVWidgetRedraw(ZVValueRef p_widget)
{
    ZVGRectangle t_rect = ZVWidgetGetFrame(p_widget);
    ZVValueRef t_widget = p_widget;
    while (!Of(t_widget).is_root)
    {
        ZVValueRef t_owner = Of(t_widget).owner;
        // An unplaced widget is not on show, so there is nothing to redraw.
        if (t_owner == nullptr)
            return;
        ZVGRectangle t_owner_frame = ZVWidgetGetFrame(t_owner);
        // The owner's origin is added at each level until the rectangle is in the coordinates of
        // the host control's own rectangle.
        t_rect.x += t_owner_frame.x;
        t_rect.y += t_owner_frame.y;
        t_widget = t_owner;
    }
    ZVControl *t_host = static_cast<ZVControl *>(Of(t_widget).host.Get());
    if (t_host == nullptr)
        return;
    // Rounded outwards so that partly covered pixels are included: x 102.5 with width 10 runs from
    // 102 to 113, a width of 11.
    double t_left = std::floor(t_rect.x), t_top = std::floor(t_rect.y);
    double t_right = std::ceil(double(t_rect.x) + t_rect.width), t_bottom = std::ceil(double(t_rect.y) + t_rect.height);
    auto t_clamp = [](double p_value, double p_low, double p_high) {
        // Converting a float to an integer type that cannot hold it is undefined, so values are
        // limited to the target's range first. NaN is the one value unequal to itself and becomes
        // the lower limit.
        return p_value != p_value ? p_low : p_value < p_low ? p_low : p_value > p_high ? p_high : p_value;
    };
    ZVRectangle t_dirty;
    t_dirty.x = int16_t(t_clamp(t_left, -32768, 32767));
    t_dirty.y = int16_t(t_clamp(t_top, -32768, 32767));
    t_dirty.width = uint16_t(t_clamp(t_right - t_left, 0, 65535));
    t_dirty.height = uint16_t(t_clamp(t_bottom - t_top, 0, 65535));
    t_host->RedrawRect(t_dirty);
}

bool ZVWidgetPlace(ZVValueRef p_parent, ZVValueRef p_child, ZVValueRef p_relative, bool p_below)
{
    Payload &t_parent = Of(p_parent);
    Payload &t_child = Of(p_child);
    // A root cannot be a child, and a widget cannot go into itself or into one of its own
    // descendants. That would close a circle in which climbing to the root does not end.
    if (t_child.is_root || p_child == p_parent || ZVWidgetIsAncestorOf(p_child, p_parent))
        return Throw("Widget is already placed inside another widget");
    uint32_t t_count = t_parent.children != nullptr ? ZVProperListGetLength(t_parent.children) : 0;
    uint32_t t_index;
    if (p_relative != nullptr)
    {
        int32_t t_relative = IndexIn(t_parent.children, p_relative);
        if (t_relative < 0)
            return Throw("Relative widget is not a child of this widget");
        // The list runs from back to front. Below takes the relative widget's own index and pushes
        // it up by one; above takes the index after it.
        t_index = uint32_t(t_relative) + (p_below ? 0 : 1);
    }
    else
        t_index = p_below ? 0 : t_count;
    int32_t t_old = -1;
    if (t_child.owner != nullptr)
    {
        if (t_child.owner != p_parent)
            return Throw("Widget is already placed inside another widget");
        if (p_child == p_relative)
            return true;
        t_old = IndexIn(t_parent.children, p_child);
        // The index was counted with the child still in the list, and taking it out shifts what
        // lies behind it. In A, B, C with A placed above C, the index 3 becomes 2, and B, C, A
        // results.
        if (t_old >= 0 && uint32_t(t_old) < t_index)
            t_index--;
    }
    // Removing and inserting make one new list: the child stays referenced throughout.
    if (t_old >= 0 && !Rebuild(t_parent.children, 0, nullptr, t_old))
        return false;
    if (!Rebuild(t_parent.children, t_index, p_child, -1))
        return false;
    t_child.owner = p_parent;
    // A child that merely changed its place among its siblings is open already and is not opened
    // again. It is opened after its owner is set, since its handlers need the way up to the host.
    if (t_old < 0 && HostIsOpen(p_parent))
        ZVWidgetOpen(p_child);
    ZVWidgetEventChildPlaced(p_child);
    ZVWidgetRedraw(p_child);
    return true;
}

bool ZVWidgetUnplace(ZVValueRef p_parent, ZVValueRef p_child)
{
    Payload &t_parent = Of(p_parent);
    int32_t t_index = IndexIn(t_parent.children, p_child);
    // Closed while still in the tree, so that OnDetach and OnClose can reach the host.
    if (t_index >= 0 && HostIsOpen(p_parent))
        ZVWidgetClose(p_child);
    // Looked up again because the handlers of the close may have moved or removed children. This
    // second lookup is also the one that rejects a widget that is no child here.
    t_index = IndexIn(t_parent.children, p_child);
    if (t_index < 0)
        return Throw("Widget is not a child of this widget");
    // The list may hold the last reference, and the child is still needed after the list has been
    // replaced.
    ZVValueRetain(p_child);
    ZVWidgetEventChildRemoved(p_child);
    // Has to come before the owner is cleared, because the redraw climbs through the owners to
    // find the host.
    ZVWidgetRedraw(p_child);
    bool t_ok = Rebuild(t_parent.children, 0, nullptr, t_index);
    if (t_ok)
        Of(p_child).owner = nullptr;
    ZVValueRelease(p_child);
    return t_ok;
}

bool ZVWidgetScheduleTimer(ZVValueRef p_widget, double p_seconds)
{
    ZVControl *t_host = ZVWidgetGetHost(p_widget);
    // Nothing is scheduled for a widget that is unplaced, closed or without a screen, and this
    // counts as success.
    if (t_host == nullptr || !t_host->IsOpen() || g_engine.screen == nullptr)
        return true;
    ZVWidgetCancelTimer(p_widget);
    // The widget itself is the message's one parameter. That is how ServiceTimer finds out whose
    // timer it is, since the message goes to the host control.
    ZVValueRef t_values[1] = {p_widget};
    ZVParameter *t_chain = nullptr;
    if (!ZVParameterChainCreateWithValues(t_values, 1, t_chain))
        return false;
    // Zero, negative and NaN delays become 0.
    double t_delay = p_seconds > 0 && p_seconds == p_seconds ? p_seconds : 0;
    uint32_t t_id = 0;
    if (!g_engine.screen->AddPendingMessage(t_host, ZVNAME("internal"), ZVSystemGetTime() + t_delay, t_chain, t_id))
    {
        // The screen has not taken the parameter chain in this case, so it is deleted here.
        ZVParameterChainDelete(t_chain);
        return false;
    }
    Payload &t_widget = Of(p_widget);
    t_widget.timer_id = t_id;
    // A newly scheduled timer replaces one that was held back by editing, so the two flags are not
    // set together.
    t_widget.flags = uint8_t((t_widget.flags | kFlagTimerScheduled) & ~kFlagTimerLate);
    return true;
}

void ZVWidgetCancelTimer(ZVValueRef p_widget)
{
    Payload &t_widget = Of(p_widget);
    if ((t_widget.flags & kFlagTimerScheduled) != 0 && g_engine.screen != nullptr && t_widget.timer_id != 0)
        g_engine.screen->CancelMessageById(t_widget.timer_id);
    // The state is cleared even when there is no screen to ask, so calling this twice or without a
    // timer does no harm.
    t_widget.timer_id = 0;
    t_widget.flags &= uint8_t(~(kFlagTimerScheduled | kFlagTimerLate));
}

void ZVWidgetTriggerAll(ZVValueRef p_widget)
{
    // The change is signalled by the host control, for a child as for a root. An unplaced widget
    // has no host and does nothing.
    if (ZVControl *t_host = ZVWidgetGetHost(p_widget))
        t_host->SignalPropertyChanged(0);
}

ZVGPoint ZVWidgetMapPointToWidget(ZVValueRef p_widget, const ZVGPoint &p_point)
{
    ZVGPoint t_point = p_point;
    // Subtracts the frames of the widget and its owners, up to and including the root. The point
    // (115, 65) in a child at (10, 10) of a root at (100, 50) becomes (5, 5).
    for (ZVValueRef t_widget = p_widget; t_widget != nullptr; t_widget = ZVWidgetGetOwner(t_widget))
    {
        ZVGRectangle t_frame = ZVWidgetGetFrame(t_widget);
        t_point.x -= t_frame.x;
        t_point.y -= t_frame.y;
    }
    return t_point;
}

ZVGPoint ZVWidgetMapPointFromWidget(ZVValueRef p_widget, const ZVGPoint &p_point)
{
    ZVGPoint t_point = p_point;
    // Undoes ZVWidgetMapPointToWidget with the same climb: (5, 5) in that child leads back to
    // (115, 65).
    for (ZVValueRef t_widget = p_widget; t_widget != nullptr; t_widget = ZVWidgetGetOwner(t_widget))
    {
        ZVGRectangle t_frame = ZVWidgetGetFrame(t_widget);
        t_point.x += t_frame.x;
        t_point.y += t_frame.y;
    }
    return t_point;
}

bool ZVWidgetGetProperty(ZVValueRef p_widget, ZVNameRef p_property, ZVValueRef &r_value)
{
    if (Of(p_widget).instance == nullptr)
        return Throw("widget has no module instance");
    return ZVScriptGetPropertyOfInstance(Of(p_widget).instance, p_property, r_value);
}

bool ZVWidgetSetProperty(ZVValueRef p_widget, ZVNameRef p_property, ZVValueRef p_value)
{
    if (Of(p_widget).instance == nullptr)
        return Throw("widget has no module instance");
    return ZVScriptSetPropertyOfInstance(Of(p_widget).instance, p_property, p_value);
}

bool ZVWidgetGetAnnotation(ZVValueRef p_widget, ZVStringRef p_name, ZVValueRef &r_value)
{
    Payload &t_widget = Of(p_widget);
    ZVNameRef t_key = nullptr;
    ZVValueRef t_value = nullptr;
    if (t_widget.annotations != nullptr && ZVNameCreate(p_name, t_key))
    {
        if (!ZVArrayFetchValue(t_widget.annotations, false, t_key, t_value))
            t_value = nullptr;
        ZVValueRelease(t_key);
    }
    // The fetched value is borrowed from the array, so it is retained for the caller. A missing
    // annotation or array is answered with the null value.
    r_value = ZVValueRetain(t_value != nullptr ? t_value : kZVNull);
    return true;
}

bool ZVWidgetSetAnnotation(ZVValueRef p_widget, ZVStringRef p_name, ZVValueRef p_value)
{
    Payload &t_widget = Of(p_widget);
    // The array is made on the first use, so widgets without annotations carry none.
    if (t_widget.annotations == nullptr && !ZVArrayCreateMutable(t_widget.annotations))
        return false;
    ZVNameRef t_key = nullptr;
    if (!ZVNameCreate(p_name, t_key))
        return false;
    bool t_ok = ZVArrayStoreValue(t_widget.annotations, false, t_key, p_value != nullptr ? p_value : kZVNull);
    ZVValueRelease(t_key);
    return t_ok;
}

bool ZVWidgetGetInstance(ZVValueRef p_widget, void *&r_instance)
{
    // Borrowed: the instance belongs to the widget and goes with it.
    r_instance = Of(p_widget).instance;
    return r_instance != nullptr;
}

// ---- The services behind the widget controls' seam.

namespace
{

ZVValueRef RootOf(ZVObject *p_control)
{
    ZVWidget *t_widget = ZVWidgetCast(p_control);
    // Null when the object is no widget control or has no widget value yet. The services below
    // take that as nothing to do.
    return t_widget != nullptr ? t_widget->GetWidgetValue() : nullptr;
}

bool ServiceBind(ZVObject *p_control, ZVStringRef p_kind, ZVValueRef p_state, ZVValueRef &r_root)
{
    ZVControl *t_control = static_cast<ZVControl *>(p_control);
    ZVValueRef t_root = nullptr;
    // Makes the root and then hands it the saved state through OnLoad. The control gets all or
    // nothing: if either step fails, the root is released, the error dropped and r_root left
    // alone.
    if (!ZVWidgetCreateRoot(t_control, p_kind, t_root))
    {
        ZVErrorReset();
        return false;
    }
    // OnLoad is left out when there is no state, so a new widget is set up by OnCreate alone.
    if (p_state != nullptr && p_state != kZVNull)
    {
        ZVValueRef t_arguments[1] = {p_state};
        if (!ZVWidgetPlainCall(t_root, "OnLoad", t_arguments, 1, nullptr))
        {
            ZVErrorReset();
            ZVValueRelease(t_root);
            return false;
        }
    }
    r_root = t_root;
    return true;
}

bool ServiceSaveState(ZVValueRef p_root, ZVValueRef &r_state)
{
    r_state = nullptr;
    Payload &t_widget = Of(p_root);
    if (t_widget.instance == nullptr)
        return false;
    // "OnSave" gives the state through its one out argument.
    ZVValueRef t_arguments[1] = {nullptr};
    ZVValueRef t_result = nullptr;
    ZVEngineBeginNoScriptAccess();
    // Called directly rather than through ZVWidgetPlainCall so that the value OnSave writes into
    // t_arguments can be handled here on failure as well.
    bool t_ok = ZVScriptCallHandlerOfInstanceIfFound(t_widget.instance, ZVNAME("OnSave"), t_arguments, 1, t_result);
    ZVEngineEndNoScriptAccess();
    ZVValueRelease(t_result);
    if (!t_ok)
    {
        ZVValueRelease(t_arguments[0]);
        if (ZVControl *t_host = ZVWidgetGetHost(p_root))
            ReportOnHost(t_host);
        else
            ZVErrorReset();
        return false;
    }
    // The null value means there is nothing to save and is passed on as a null pointer.
    // ServiceBind treats both alike when the state is loaded again.
    if (t_arguments[0] == kZVNull)
    {
        ZVValueRelease(t_arguments[0]);
        t_arguments[0] = nullptr;
    }
    // The reference written by the handler passes to the caller.
    r_state = t_arguments[0];
    return true;
}

bool ServicePaint(ZVValueRef p_root, ZVGContextRef p_context)
{
    return ZVWidgetPaint(p_root, p_context);
}

void ServiceNotice(ZVObject *p_control, ZVWidgetNotice p_notice, bool p_flag)
{
    ZVValueRef t_root = RootOf(p_control);
    if (t_root == nullptr)
        return;
    // A handler may cause the control to drop its widget, so the root is held for the whole
    // notice.
    ZVValueRetain(t_root);
    switch (p_notice)
    {
    case kZVWidgetNoticeOpen:
        ZVWidgetOpen(t_root);
        // For this notice p_flag says that the control opens in browse mode. Otherwise
        // OnStartEditing follows the opening, as it does when the tool changes later.
        if (!p_flag)
            ZVWidgetSendToTree(t_root, "OnStartEditing");
        break;
    case kZVWidgetNoticeClose:
        // The event manager lets go of its press and focus first, before the handlers of the close
        // run.
        ZVWidgetEventControlClosed(p_control);
        ZVWidgetClose(t_root);
        break;
    case kZVWidgetNoticeGeometry:
        ZVWidgetHostedCall(t_root, ZVNAME("OnGeometryChanged"), nullptr, 0, nullptr);
        break;
    case kZVWidgetNoticeLayer:
        ZVWidgetHostedCall(t_root, ZVNAME("OnLayerChanged"), nullptr, 0, nullptr);
        break;
    case kZVWidgetNoticeRecompute:
        ZVWidgetSendToTree(t_root, "OnParentPropertyChanged");
        break;
    case kZVWidgetNoticeVisibility: {
        ZVValueRef t_arguments[1] = {p_flag ? kZVTrue : kZVFalse};
        ZVWidgetHostedCall(t_root, ZVNAME("OnVisibilityChanged"), t_arguments, 1, nullptr);
        break;
    }
    case kZVWidgetNoticeTool:
        ZVWidgetToolChanged(t_root, p_flag);
        break;
    }
    ZVValueRelease(t_root);
}

void ServiceTimer(ZVObject *, ZVParameter *p_parameters)
{
    if (p_parameters == nullptr)
        return;
    ZVValueRef t_value = p_parameters->GetValueRef();
    // The parameter comes from a queued message, so its type is checked before the payload is
    // read.
    if (ZVWidgetIsWidget(t_value))
    {
        // Held because the OnTimer handler may remove the widget from its tree.
        ZVValueRetain(t_value);
        ZVWidgetFireTimer(t_value);
        ZVValueRelease(t_value);
    }
}

bool ServiceHitTest(ZVObject *p_control, int32_t p_x, int32_t p_y)
{
    ZVValueRef t_root = RootOf(p_control);
    // Child widgets count within their owners, so the outcome is whether the point lies in the
    // root's frame.
    return t_root != nullptr && ZVWidgetHitTest(t_root, float(p_x), float(p_y)) != nullptr;
}

// The module's property of that name (no index, the default set).
bool HasModuleProperty(ZVValueRef p_root, ZVNameRef p_key, ZVTypeInfoRef &r_getter, ZVTypeInfoRef &r_setter)
{
    Payload &t_widget = Of(p_root);
    // Both are set before the first return, so callers find null types when the answer is false.
    r_getter = r_setter = nullptr;
    if (t_widget.instance == nullptr)
        return false;
    if (!ZVScriptQueryPropertyOfModule(ZVScriptGetModuleOfInstance(t_widget.instance), p_key, r_getter, r_setter))
    {
        ZVErrorReset();
        return false;
    }
    return true;
}

ZVWidgetPropertyAnswer ServiceGetProperty(ZVObject *p_control, ZVExecContext &x_context, ZVNameRef p_key,
                                          ZVExecValue &r_value)
{
    ZVValueRef t_root = RootOf(p_control);
    ZVTypeInfoRef t_getter = nullptr, t_setter = nullptr;
    // Not mine tells the caller that the module has no property of this name, which is different
    // from a failure and leaves no error behind.
    if (t_root == nullptr || !HasModuleProperty(t_root, p_key, t_getter, t_setter))
        return kZVWidgetPropertyNotMine;
    ZVValueRef t_value = nullptr;
    ZVValueRetain(t_root);
    // The value the module answers is converted in place to one scripts can use. Both steps share
    // one failure path, which moves the error into the script's context.
    bool t_ok = ZVWidgetGetProperty(t_root, p_key, t_value) && ZVExtensionConvertToScriptValue(x_context, t_value);
    ZVValueRelease(t_root);
    if (!t_ok)
    {
        ZVValueRelease(t_value);
        ZVExtensionCatchError(x_context);
        return kZVWidgetPropertyFailed;
    }
    r_value = ZVExecValueMakeNone();
    // The reference to the value passes to r_value, so it is not released here.
    r_value.valueref_value = t_value;
    r_value.type = kZVExecValueTypeValueRef;
    return kZVWidgetPropertyDone;
}

ZVWidgetPropertyAnswer ServiceSetProperty(ZVObject *p_control, ZVExecContext &x_context, ZVNameRef p_key,
                                          const ZVExecValue &p_value)
{
    ZVValueRef t_root = RootOf(p_control);
    ZVTypeInfoRef t_getter = nullptr, t_setter = nullptr;
    if (t_root == nullptr || !HasModuleProperty(t_root, p_key, t_getter, t_setter))
        return kZVWidgetPropertyNotMine;
    // The property's types are the module's own: borrowed.
    ZVValueRef t_value = nullptr;
    // Works on a copy, because the conversion below may replace the value and p_value is the
    // caller's.
    if (!ZVExecValueConvertCopy(x_context, p_value, kZVExecValueTypeValueRef, &t_value))
        return kZVWidgetPropertyFailed;
    // A property without a setter type skips the conversion.
    if (t_setter != nullptr && !ZVExtensionConvertFromScriptValue(x_context, t_setter, t_value))
    {
        // A value that does not fit is the script error of the type it should have been.
        ZVValueRelease(t_value);
        ZVExtensionCatchError(x_context);
        static const struct
        {
            ZVTypeInfoRef *type;
            uint32_t error;
        } kErrors[] = {{&kZVBooleanTypeInfo, 452}, {&kZVNumberTypeInfo, 453},     {&kZVStringTypeInfo, 849},
                       {&kZVArrayTypeInfo, 857},   {&kZVProperListTypeInfo, 857}, {&kZVDataTypeInfo, 910}};
        ZVResolvedTypeInfo t_resolved, t_builtin;
        if (ZVTypeInfoResolve(t_setter, t_resolved))
        {
            // Both sides are resolved before they are compared. A setter of the Boolean type, for
            // example, throws 452, and arrays and lists share 857. For a type that is not in the
            // table no extra error is thrown.
            for (const auto &t_row : kErrors)
                if (ZVTypeInfoResolve(*t_row.type, t_builtin) && t_builtin.type == t_resolved.type)
                {
                    x_context.Throw(t_row.error);
                    break;
                }
        }
        ZVErrorReset();
        return kZVWidgetPropertyFailed;
    }
    bool t_ok = true;
    // The setter is module code and may drop the widget, so the root is held until it returns.
    ZVValueRetain(t_root);
    t_ok = t_ok && ZVWidgetSetProperty(t_root, p_key, t_value);
    ZVValueRelease(t_root);
    ZVValueRelease(t_value);
    if (!t_ok)
    {
        ZVExtensionCatchError(x_context);
        return kZVWidgetPropertyFailed;
    }
    return kZVWidgetPropertyDone;
}

// The entries are matched by position to the members of ZVWidgetServices, so their order must
// follow that declaration. The mouse and key entries go straight to the event manager.
constexpr ZVWidgetServices kServices = {
    ServiceBind,          ServiceSaveState,      ServicePaint,         ServiceNotice,
    ZVWidgetEventMouseMove, ZVWidgetEventMouseDown, ZVWidgetEventMouseUp, ZVWidgetEventMouseRelease,
    ZVWidgetEventKeyDown, ServiceTimer,          ServiceHitTest,       ServiceGetProperty,
    ServiceSetProperty,
};

} // namespace

void ZVWidgetInstallServices()
{
    // Without these hooks no widget would become current, and the module functions that need one
    // would fail with NoCurrentWidgetError.
    ZVScriptSetWidgetCallbacks(BeforeRun, AfterRun);
    g_zv_widget_services.Install(kServices);
}
