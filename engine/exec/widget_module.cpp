// The widget module's functions over the current widget, the event manager and the widget objects.
#include "engine/exec/widget_module.h"

#include "engine/controls/control.h"
#include "engine/exec/engine_module.h"
#include "engine/exec/widget_event_manager.h"
#include "engine/exec/widget_object.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/native_layer.h"
#include "engine/stacks/stack.h"
#include "engine/text/font_cache.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/stack_object_services.h"
#include "engine/runtime/event_queue.h"
#include "foundation/error.h"
#include "foundation/name.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "modules/canvas/canvas.h"

namespace
{

// The current widget, or null with NoCurrentWidgetError pending.
ZVValueRef Current()
{
    // Borrowed, not retained. It is set by the hooks that run around widget handlers, so outside
    // such a handler it is null.
    ZVValueRef t_widget = ZVWidgetGetCurrent();
    if (t_widget == nullptr)
        ZVWidgetThrowNoCurrentWidget();
    return t_widget;
}

// A widget value that code of the current widget may act on: unplaced or one of its children.
bool Reachable(ZVValueRef p_widget)
{
    // Without a current widget the check fails with that error already pending, so callers simply
    // return.
    ZVValueRef t_current = Current();
    if (t_current == nullptr)
        return false;
    // A root has no owner, so it passes. A child that is itself the current widget is owned by its
    // parent, which is not the current widget, and is refused.
    ZVValueRef t_owner = ZVWidgetGetOwner(p_widget);
    if (t_owner != nullptr && t_owner != t_current)
        return ZVWidgetThrowNoCurrentWidget();
    return true;
}

// Takes over the caller's reference to p_value. The old value is released last, because releasing
// a widget can run its OnDestroy handler, and by then r_result must already hold the new value.
void Give(ZVValueRef p_value, ZVValueRef &r_result)
{
    ZVValueRef t_old = r_result;
    r_result = p_value;
    ZVValueRelease(t_old);
}

// The rectangle is built in a local first, so a failed creation leaves r_rect as it was.
void GiveRect(const ZVGRectangle &p_rect, ZVValueRef &r_rect)
{
    ZVValueRef t_rect = nullptr;
    if (ZVCanvasRectangleCreateWithZVGRectangle(p_rect, t_rect))
        Give(t_rect, r_rect);
}

// Works as GiveRect does: r_point changes once the point exists, and Give then owns the swap.
void GivePoint(const ZVGPoint &p_point, ZVValueRef &r_point)
{
    ZVValueRef t_point = nullptr;
    if (ZVCanvasPointCreateWithZVGPoint(p_point, t_point))
        Give(t_point, r_point);
}

} // namespace

ZVTypeInfoRef ZVWidgetTypeInfoForModule()
{
    // The type is null before the first initialisation. Later calls return at once, so it can be
    // asked for here each time.
    ZVWidgetModuleInitialize();
    return kZVWidgetTypeInfo;
}

void ZVWidgetEvalThisWidget(ZVValueRef &r_widget)
{
    // The current widget is borrowed while Give takes over a reference, hence the retain.
    if (ZVValueRef t_widget = Current())
        Give(ZVValueRetain(t_widget), r_widget);
}

void ZVWidgetEvalTheTarget(ZVValueRef &r_widget)
{
    ZVValueRef t_target = ZVWidgetEventGetTarget();
    // A missing target is answered with the null value rather than a null pointer, so module code
    // receives a proper value.
    Give(ZVValueRetain(t_target != nullptr ? t_target : kZVNull), r_widget);
}

void ZVWidgetEvalMyChildren(ZVProperListRef &r_children)
{
    ZVValueRef t_widget = Current();
    if (t_widget == nullptr)
        return;
    ZVProperListRef t_children = ZVWidgetGetChildren(t_widget);
    ZVProperListRef t_copy = nullptr;
    // A widget that has had no child placed has no list at all and answers a new empty one.
    // Otherwise the list is copied, because the tree replaces its own list when children are
    // placed or removed.
    if (t_children != nullptr ? !ZVProperListCopy(t_children, t_copy) : !ZVProperListCreate(nullptr, 0, t_copy))
        return;
    ZVValueRelease(r_children);
    r_children = t_copy;
}

void ZVWidgetEvalANewWidget(ZVStringRef p_kind, ZVValueRef &r_widget)
{
    ZVValueRef t_widget = nullptr;
    // The new widget has no owner, no host and an empty frame. It shows nothing until code gives
    // it a frame and places it.
    if (ZVWidgetCreateChild(p_kind, t_widget))
        Give(t_widget, r_widget);
}

void ZVWidgetExecPlaceWidget(ZVValueRef p_widget)
{
    // Not at the bottom means the end of the child list, which is painted last and so lies over
    // its siblings.
    ZVWidgetExecPlaceWidgetAt(p_widget, false);
}

void ZVWidgetExecPlaceWidgetAt(ZVValueRef p_widget, bool p_at_bottom)
{
    // Two tests in turn: there must be a widget to place into, and the one to place must be free
    // or already a child here. For a child already placed, the call changes its position among its
    // siblings.
    if (ZVValueRef t_current = Current())
        if (Reachable(p_widget))
            ZVWidgetPlace(t_current, p_widget, nullptr, p_at_bottom);
}

void ZVWidgetExecPlaceWidgetRelative(ZVValueRef p_widget, bool p_below, ZVValueRef p_relative)
{
    // Reachable tests the widget to place, not p_relative: ZVWidgetPlace looks that one up among
    // the children of the current widget and throws when it is not there.
    if (ZVValueRef t_current = Current())
        if (Reachable(p_widget))
            ZVWidgetPlace(t_current, p_widget, p_relative, p_below);
}

void ZVWidgetExecUnplaceWidget(ZVValueRef p_widget)
{
    // An unplaced widget passes Reachable as well. For that one it is ZVWidgetUnplace that throws,
    // when it does not find it in the child list.
    if (ZVValueRef t_current = Current())
        if (Reachable(p_widget))
            ZVWidgetUnplace(t_current, p_widget);
}

void ZVWidgetExecRedrawAll()
{
    // The frame of the current widget is marked on the host control; painting comes later, so
    // several calls in one handler do no painting themselves.
    if (ZVValueRef t_widget = Current())
        ZVWidgetRedraw(t_widget);
}

void ZVWidgetExecScheduleTimerIn(double p_seconds)
{
    // A widget has one timer. Scheduling cancels the pending one first, so of two calls, 5 and
    // then 2 seconds, the second alone counts.
    if (ZVValueRef t_widget = Current())
        ZVWidgetScheduleTimer(t_widget, p_seconds);
}

void ZVWidgetExecCancelTimer()
{
    // This also drops a timer that came due during editing and was held back until browsing
    // resumes.
    if (ZVValueRef t_widget = Current())
        ZVWidgetCancelTimer(t_widget);
}

void ZVWidgetExecTriggerAll()
{
    if (ZVValueRef t_widget = Current())
        ZVWidgetTriggerAll(t_widget);
}

void ZVWidgetEvalInEditMode(bool &r_editing)
{
    // Here the engine's own tool decides, and a value other than browse counts as editing. The
    // timers ask for the tool of the host's stack instead.
    r_editing = g_engine.tool != kZVToolBrowse;
}

void ZVWidgetGetMyScriptObject(ZVValueRef &r_object)
{
    ZVValueRef t_widget = Current();
    if (t_widget == nullptr)
        return;
    // ZVWidgetGetHost climbs to the root, so without this test a child would be handed the root's
    // control as its own script object.
    if (!ZVWidgetIsRoot(t_widget))
    {
        ZVWidgetThrowNoCurrentWidget();
        return;
    }
    ZVValueRef t_object = nullptr;
    if (ZVEngineScriptObjectCreate(ZVWidgetGetHost(t_widget), 0, t_object))
        Give(t_object, r_object);
}

void ZVWidgetGetMyName(ZVStringRef &r_name)
{
    ZVValueRef t_widget = Current();
    if (t_widget == nullptr)
        return;
    ZVControl *t_host = ZVWidgetGetHost(t_widget);
    // Both a widget without a host and a control without a name answer the empty string, not an
    // error.
    ZVStringRef t_name = t_host != nullptr && t_host->GetName() != nullptr ? ZVNameGetString(t_host->GetName())
                                                                          : kZVEmptyString;
    // Give needs a ZVValueRef reference, which a ZVStringRef variable cannot bind to. The old name
    // therefore passes through this local, is released by Give, and the new one is written back.
    ZVValueRef t_result = r_name;
    Give(ZVValueRetain(t_name), t_result);
    r_name = static_cast<ZVStringRef>(t_result);
}

void ZVWidgetGetMyBounds(ZVValueRef &r_rect)
{
    if (ZVValueRef t_widget = Current())
    {
        ZVGRectangle t_frame = ZVWidgetGetFrame(t_widget);
        // The origin is dropped: a frame of {30, 40, 100, 50} gives bounds of {0, 0, 100, 50}, the
        // space in which the widget paints.
        GiveRect({0, 0, t_frame.width, t_frame.height}, r_rect);
    }
}

void ZVWidgetGetMyRectangle(ZVValueRef &r_rect)
{
    // For a root this is the rectangle of its control, for a child the frame it was given in its
    // owner's coordinates.
    if (ZVValueRef t_widget = Current())
        GiveRect(ZVWidgetGetFrame(t_widget), r_rect);
}

void ZVWidgetGetMyWidth(double &r_width)
{
    if (ZVValueRef t_widget = Current())
        r_width = ZVWidgetGetFrame(t_widget).width;
}

void ZVWidgetGetMyHeight(double &r_height)
{
    if (ZVValueRef t_widget = Current())
        r_height = ZVWidgetGetFrame(t_widget).height;
}

void ZVWidgetGetMyEnabled(bool &r_enabled)
{
    // The state is the widget's own: a child answers its own flag even when its owner is disabled.
    if (ZVValueRef t_widget = Current())
        r_enabled = !ZVWidgetGetDisabled(t_widget);
}

void ZVWidgetGetMyDisabled(bool &r_disabled)
{
    if (ZVValueRef t_widget = Current())
        r_disabled = ZVWidgetGetDisabled(t_widget);
}

// The host's effective colour of the index as a solid paint (patterns are not offered as paints yet: a
// control whose colour of that index comes from a pattern answers its colour).
void ZVWidgetGetMyPaint(uint32_t p_index, ZVValueRef &r_paint)
{
    ZVValueRef t_widget = Current();
    if (t_widget == nullptr)
        return;
    // Indexes 0 to 7 are accepted. The test comes before the host is asked, so a bad index fails
    // for a widget without a host too.
    if (p_index > 7)
    {
        ZVErrorThrowGeneric(ZVSTR("colour index out of range"));
        return;
    }
    ZVControl *t_host = ZVWidgetGetHost(t_widget);
    // Black is the answer when the widget has no host.
    float t_rgb[3] = {0, 0, 0};
    if (t_host != nullptr)
    {
        ZVColor t_color;
        ZVObjectGetEffectiveColor(t_host, p_index, t_color);
        // The channels hold 16 bits and the canvas takes fractions from 0 to 1: 65535 becomes 1.0
        // and 13107 becomes 0.2.
        t_rgb[0] = float(t_color.red) / 65535.0f;
        t_rgb[1] = float(t_color.green) / 65535.0f;
        t_rgb[2] = float(t_color.blue) / 65535.0f;
    }
    ZVValueRef t_color = nullptr;
    if (!ZVCanvasColorCreateRGBA(t_rgb[0], t_rgb[1], t_rgb[2], 1, t_color))
        return;
    ZVValueRef t_paint = nullptr;
    ZVCanvasSolidPaintMakeWithColor(t_color, t_paint);
    // Our reference to the colour ends here whether or not the paint was made, so the failing path
    // needs no release of its own.
    ZVValueRelease(t_color);
    if (t_paint != nullptr)
        Give(t_paint, r_paint);
}

void ZVWidgetGetMousePosition(bool, ZVValueRef &r_point)
{
    // The stored point is mapped when it is asked for, so the answer takes account of a widget
    // that has moved since the event.
    if (ZVValueRef t_widget = Current())
        GivePoint(ZVWidgetMapPointToWidget(t_widget, ZVWidgetEventGetMousePosition()), r_point);
}

void ZVWidgetGetClickPosition(bool, ZVValueRef &r_point)
{
    if (ZVValueRef t_widget = Current())
        GivePoint(ZVWidgetMapPointToWidget(t_widget, ZVWidgetEventGetClickPosition()), r_point);
}

// Engine-wide, the engine's own mouse state: the button of its last press and the presses of its series
// (1 for a single press, 2 for the second of a double click).
void ZVWidgetGetClickButton(bool p_engine_wide, int32_t &r_button)
{
    // The engine-wide answer needs a current widget as well, so both forms fail alike outside a
    // handler.
    if (Current() == nullptr)
        return;
    r_button = p_engine_wide ? int32_t(ZVEngineGetMouseState().click_button) : int32_t(ZVWidgetEventGetClickButton());
}

void ZVWidgetGetClickCount(bool p_engine_wide, int32_t &r_count)
{
    if (Current() == nullptr)
        return;
    // The engine counts from 0, hence the added 1: its 0 is a single press and its 1 the second
    // press of a double click, answered as 2. The event manager's count is passed on as it is.
    r_count = p_engine_wide ? int32_t(ZVEngineGetMouseState().click_count) + 1 : ZVWidgetEventGetClickCount();
}

void ZVWidgetGetPropertyOfWidget(ZVStringRef p_property, ZVValueRef p_widget, ZVValueRef &r_value)
{
    if (!Reachable(p_widget))
        return;
    ZVNameRef t_name = nullptr;
    ZVValueRef t_value = nullptr;
    // The property is asked for once the name exists. If a step fails, r_value keeps its old
    // value, and the name is released on each path.
    if (ZVNameCreate(p_property, t_name) && ZVWidgetGetProperty(p_widget, t_name, t_value))
        Give(t_value, r_value);
    ZVValueRelease(t_name);
}

void ZVWidgetSetPropertyOfWidget(ZVValueRef p_value, ZVStringRef p_property, ZVValueRef p_widget)
{
    if (!Reachable(p_widget))
        return;
    ZVNameRef t_name = nullptr;
    // The result of the set is not looked at here: the caller learns of a failure from the pending
    // error.
    if (ZVNameCreate(p_property, t_name))
        ZVWidgetSetProperty(p_widget, t_name, p_value);
    ZVValueRelease(t_name);
}

void ZVWidgetGetRectangleOfWidget(ZVValueRef p_widget, ZVValueRef &r_rect)
{
    if (Reachable(p_widget))
        GiveRect(ZVWidgetGetFrame(p_widget), r_rect);
}

void ZVWidgetSetRectangleOfWidget(ZVValueRef p_rect, ZVValueRef p_widget)
{
    if (!Reachable(p_widget))
        return;
    ZVGRectangle t_rect;
    ZVCanvasRectangleGetZVGRectangle(p_rect, t_rect);
    // ZVWidgetSetFrame ignores a root, whose rectangle belongs to its control, so this acts on
    // children and unplaced widgets.
    ZVWidgetSetFrame(p_widget, t_rect);
}

void ZVWidgetGetWidthOfWidget(ZVValueRef p_widget, double &r_width)
{
    if (Reachable(p_widget))
        r_width = ZVWidgetGetFrame(p_widget).width;
}

void ZVWidgetGetHeightOfWidget(ZVValueRef p_widget, double &r_height)
{
    if (Reachable(p_widget))
        r_height = ZVWidgetGetFrame(p_widget).height;
}

// Width and height change about the centre.
void ZVWidgetSetWidthOfWidget(float p_width, ZVValueRef p_widget)
{
    if (!Reachable(p_widget))
        return;
    ZVGRectangle t_frame = ZVWidgetGetFrame(p_widget);
    // Half the old width leads to the centre and half the new one back from it: x 10 and width 100
    // set to 60 give x 30, with the centre at 60 before and after.
    ZVWidgetSetFrame(p_widget, {t_frame.x + t_frame.width / 2 - p_width / 2, t_frame.y, p_width, t_frame.height});
}

void ZVWidgetSetHeightOfWidget(float p_height, ZVValueRef p_widget)
{
    if (!Reachable(p_widget))
        return;
    ZVGRectangle t_frame = ZVWidgetGetFrame(p_widget);
    // The same along y: y 20 and height 40 set to 100 give y -10, and the centre stays at 40.
    ZVWidgetSetFrame(p_widget, {t_frame.x, t_frame.y + t_frame.height / 2 - p_height / 2, t_frame.width, p_height});
}

void ZVWidgetGetLocationOfWidget(ZVValueRef p_widget, ZVValueRef &r_point)
{
    if (!Reachable(p_widget))
        return;
    ZVGRectangle t_frame = ZVWidgetGetFrame(p_widget);
    // The location is the centre of the frame, in the same coordinates as the frame itself.
    GivePoint({t_frame.x + t_frame.width / 2, t_frame.y + t_frame.height / 2}, r_point);
}

void ZVWidgetSetLocationOfWidget(ZVValueRef p_point, ZVValueRef p_widget)
{
    if (!Reachable(p_widget))
        return;
    ZVGPoint t_point;
    ZVCanvasPointToZVGPoint(p_point, t_point);
    ZVGRectangle t_frame = ZVWidgetGetFrame(p_widget);
    // The inverse of the getter: a 40 by 20 widget sent to (100, 50) gets the origin (80, 40) and
    // keeps its size.
    ZVWidgetSetFrame(p_widget, {t_point.x - t_frame.width / 2, t_point.y - t_frame.height / 2, t_frame.width,
                                t_frame.height});
}

void ZVWidgetGetEnabledOfWidget(ZVValueRef p_widget, bool &r_enabled)
{
    if (Reachable(p_widget))
        r_enabled = !ZVWidgetGetDisabled(p_widget);
}

void ZVWidgetGetDisabledOfWidget(ZVValueRef p_widget, bool &r_disabled)
{
    if (Reachable(p_widget))
        r_disabled = ZVWidgetGetDisabled(p_widget);
}

void ZVWidgetSetEnabledOfWidget(bool p_enabled, ZVValueRef p_widget)
{
    // Enabled has no storage of its own: it is the disabled flag turned round, so the two cannot
    // disagree.
    if (Reachable(p_widget))
        ZVWidgetSetDisabled(p_widget, !p_enabled);
}

void ZVWidgetSetDisabledOfWidget(bool p_disabled, ZVValueRef p_widget)
{
    if (Reachable(p_widget))
        ZVWidgetSetDisabled(p_widget, p_disabled);
}

void ZVWidgetGetAnnotationOfWidget(ZVStringRef p_name, ZVValueRef p_widget, ZVValueRef &r_value)
{
    ZVValueRef t_value = nullptr;
    // An annotation that was not set is found as the null value, so r_value is replaced in that
    // case too.
    if (Reachable(p_widget) && ZVWidgetGetAnnotation(p_widget, p_name, t_value))
        Give(t_value, r_value);
}

void ZVWidgetSetAnnotationOfWidget(ZVValueRef p_value, ZVStringRef p_name, ZVValueRef p_widget)
{
    if (Reachable(p_widget))
        ZVWidgetSetAnnotation(p_widget, p_name, p_value);
}

void ZVWidgetEvalIsPointWithinRect(ZVValueRef p_point, ZVValueRef p_rect, bool &r_within)
{
    ZVGPoint t_point;
    ZVGRectangle t_rect;
    ZVCanvasPointToZVGPoint(p_point, t_point);
    ZVCanvasRectangleGetZVGRectangle(p_rect, t_rect);
    // The left and top edges belong to the rectangle, the right and bottom ones do not: in {0, 0,
    // 10, 10} the point (0, 0) is within and (10, 5) is not. Two rectangles that touch thus do not
    // both claim a point on their shared edge.
    r_within = t_point.x >= t_rect.x && t_point.x < t_rect.x + t_rect.width && t_point.y >= t_rect.y &&
               t_point.y < t_rect.y + t_rect.height;
}

void ZVWidgetEvalIsPointNotWithinRect(ZVValueRef p_point, ZVValueRef p_rect, bool &r_outside)
{
    bool t_within = false;
    ZVWidgetEvalIsPointWithinRect(p_point, p_rect, t_within);
    // As the plain negation, this answers true for a point on the right or bottom edge.
    r_outside = !t_within;
}

// ---- Native layers: the host control's platform view.

namespace
{

// The host of a widget that code of the current widget may reach; null with the error pending.
ZVControl *HostOf(ZVValueRef p_widget)
{
    if (!Reachable(p_widget))
        return nullptr;
    // Reachable lets an unplaced widget through, but it has no root above it and so no host. The
    // native layer calls fail for it here.
    ZVControl *t_host = ZVWidgetGetHost(p_widget);
    if (t_host == nullptr)
        ZVWidgetThrowNoCurrentWidget();
    return t_host;
}

} // namespace

void ZVWidgetGetNativeLayerOfWidget(ZVValueRef p_widget, void *&r_view)
{
    // A host without a layer is no error and answers a null view.
    if (ZVControl *t_host = HostOf(p_widget))
        r_view = t_host->GetNativeLayer() != nullptr ? t_host->GetNativeLayer()->GetNativeView() : nullptr;
}

void ZVWidgetSetNativeLayerOfWidget(void *p_view, ZVValueRef p_widget)
{
    // The view is set on the host control, so the widgets of one tree share a single native layer.
    if (ZVControl *t_host = HostOf(p_widget))
        if (!t_host->SetNativeLayer(p_view))
            ZVErrorThrowOutOfMemory();
}

void ZVWidgetGetNativeLayerCanRenderToContext(ZVValueRef p_widget, bool &r_can)
{
    if (ZVControl *t_host = HostOf(p_widget))
        if (t_host->GetNativeLayer() != nullptr)
            r_can = t_host->GetNativeLayer()->GetCanRenderToContext();
}

void ZVWidgetSetNativeLayerCanRenderToContext(bool p_can, ZVValueRef p_widget)
{
    // Without a layer the setting is dropped without an error, so the layer has to be set before
    // this flag.
    if (ZVControl *t_host = HostOf(p_widget))
        if (t_host->GetNativeLayer() != nullptr)
            t_host->GetNativeLayer()->SetCanRenderToContext(p_can);
}

void ZVWidgetGetStackNativeViewOfWidget(ZVValueRef p_widget, void *&r_view)
{
    ZVControl *t_host = HostOf(p_widget);
    if (t_host == nullptr)
        return;
    ZVStack *t_stack = ZVStackFromObject(t_host->GetStack().Get());
    r_view = t_stack != nullptr ? t_stack->GetWindow() : nullptr;
}

// No screen of this host hands out a display handle of its own.
void ZVWidgetGetStackNativeDisplayOfWidget(ZVValueRef p_widget, void *&r_display)
{
    if (HostOf(p_widget) != nullptr)
        r_display = nullptr;
}

void ZVWidgetGetMyNativeLayer(void *&r_view)
{
    // The current widget goes through the same reach test as a widget passed in, so a root gets
    // through, while a child that is current is refused with NoCurrentWidgetError.
    if (ZVValueRef t_widget = Current())
        ZVWidgetGetNativeLayerOfWidget(t_widget, r_view);
}

void ZVWidgetSetMyNativeLayer(void *p_view)
{
    if (ZVValueRef t_widget = Current())
        ZVWidgetSetNativeLayerOfWidget(p_view, t_widget);
}

void ZVWidgetGetMyNativeLayerCanRenderToContext(bool &r_can)
{
    if (ZVValueRef t_widget = Current())
        ZVWidgetGetNativeLayerCanRenderToContext(t_widget, r_can);
}

void ZVWidgetSetMyNativeLayerCanRenderToContext(bool p_can)
{
    if (ZVValueRef t_widget = Current())
        ZVWidgetSetNativeLayerCanRenderToContext(p_can, t_widget);
}

void ZVWidgetGetMyStackNativeView(void *&r_view)
{
    if (ZVValueRef t_widget = Current())
        ZVWidgetGetStackNativeViewOfWidget(t_widget, r_view);
}

void ZVWidgetGetMyStackNativeDisplay(void *&r_display)
{
    if (ZVValueRef t_widget = Current())
        ZVWidgetGetStackNativeDisplayOfWidget(t_widget, r_display);
}

// ---- Trigger all of a given widget, the host's font and pixel scale, the mouse button state, touches.

void ZVWidgetExecTriggerAllInWidget(ZVValueRef p_widget)
{
    // This acts through the host control at the top of the widget's tree, so for an unplaced
    // widget nothing happens.
    ZVWidgetTriggerAll(p_widget);
}

// The font the host control draws its text in; a child widget has no host and so no font.
void ZVWidgetGetMyFont(ZVValueRef &r_font)
{
    ZVValueRef t_widget = Current();
    if (t_widget == nullptr)
        return;
    ZVControl *t_host = ZVWidgetIsRoot(t_widget) ? ZVWidgetGetHost(t_widget) : nullptr;
    ZVFont *t_font = t_host != nullptr ? t_host->GetFont() : nullptr;
    // With no font to describe, r_font is left as it was and no error is raised.
    if (t_font == nullptr)
        return;
    ZVNameRef t_name = ZVFontGetName(t_font);
    uint32_t t_style = ZVFontGetStyleFlags(t_font);
    ZVCanvasFontMakeWithSize(t_name != nullptr ? ZVNameGetString(t_name) : kZVEmptyString,
                             (t_style & kZVFontCreationBold) != 0, (t_style & kZVFontCreationItalic) != 0,
                             float(ZVFontGetSize(t_font)), r_font);
}

void ZVWidgetGetMyPixelScale(double &r_scale)
{
    ZVValueRef t_widget = Current();
    ZVControl *t_host = t_widget != nullptr ? ZVWidgetGetHost(t_widget) : nullptr;
    if (t_host == nullptr)
        return;
    ZVObjectHandle t_handle = t_host->GetStack();
    ZVStack *t_stack = t_handle.IsValid() ? ZVStackFromObject(t_handle.Get()) : nullptr;
    // A host whose stack cannot be reached counts as unscaled. Without a host r_scale is not
    // written at all.
    r_scale = t_stack != nullptr ? double(t_stack->GetView().scale_factor) : 1.0;
}

void ZVWidgetGetMouseButtonState()
{
    Current();
}

namespace
{

// The screens of this host hand the engine no touch events, so the event manager keeps no touches: the
// touch queries fail by name rather than answer for touches that could never arrive.
bool NoTouches(const char *p_what)
{
    ZVStringRef t_what = nullptr;
    if (!ZVStringCreateWithCString(p_what, t_what))
        return false;
    // The name of the query fills the placeholder, so the message begins: 'the touch id' is not
    // available.
    bool t_thrown = ZVErrorThrowGenericWithMessage(ZVSTR("'%{query}' is not available: this host delivers no touch events"),
                                                   "query", t_what, nullptr);
    ZVValueRelease(t_what);
    return t_thrown;
}

} // namespace

void ZVWidgetGetTouchId(ZVValueRef &)
{
    // The current widget is tested first: outside a handler the error is NoCurrentWidgetError, and
    // inside one it is the missing touch events.
    if (Current() != nullptr)
        NoTouches("the touch id");
}

void ZVWidgetGetTouchPosition(ZVValueRef &)
{
    if (Current() != nullptr)
        NoTouches("the touch position");
}

void ZVWidgetGetNumberOfTouches(int32_t &)
{
    if (Current() != nullptr)
        NoTouches("the number of touches");
}

void ZVWidgetGetPositionOfTouch(int32_t, ZVValueRef &)
{
    if (Current() != nullptr)
        NoTouches("the position of touch");
}

void ZVWidgetGetTouchIDs(ZVValueRef &)
{
    if (Current() != nullptr)
        NoTouches("the touch ids");
}
