// Widget objects: the trees of module-language widgets that widget controls show. Every widget is a
// foundation custom value holding an instance of a widget module; the root of a tree is hosted by a widget
// control, the others are child widgets that module code makes and places. The engine reaches a widget's
// module only by calling its optional handlers by name ("OnCreate", "OnPaint", "OnMouseDown" ...).
#pragma once

#include <cstdint>

#include "foundation/value.h"
#include "graphics/context.h"
#include "graphics/geometry.h"

class ZVObject;
class ZVControl;

extern ZVTypeInfoRef kZVWidgetTypeInfo;
ZVTypeInfoRef ZVWidgetTypeInfo();

// The widget type and the two error types of the widget module (made once, kept to the end).
bool ZVWidgetModuleInitialize();
void ZVWidgetModuleFinalize();
bool ZVWidgetThrowNoCurrentWidget();
bool ZVWidgetThrowSizeFormat();

// Whether the value is a widget.
bool ZVWidgetIsWidget(ZVValueRef p_value);

// The widget whose module code is running (borrowed; null when none).
ZVValueRef ZVWidgetGetCurrent();

// Creation: a root for a control, or an unplaced child; "OnCreate" has run. False with the error pending.
bool ZVWidgetCreateRoot(ZVControl *p_control, ZVStringRef p_kind, ZVValueRef &r_widget);
bool ZVWidgetCreateChild(ZVStringRef p_kind, ZVValueRef &r_widget);

// The tree.
bool ZVWidgetIsRoot(ZVValueRef p_widget);
ZVControl *ZVWidgetGetHost(ZVValueRef p_widget);
ZVValueRef ZVWidgetGetOwner(ZVValueRef p_widget);
ZVGRectangle ZVWidgetGetFrame(ZVValueRef p_widget);
bool ZVWidgetGetDisabled(ZVValueRef p_widget);
bool ZVWidgetIsAncestorOf(ZVValueRef p_ancestor, ZVValueRef p_widget);
// The children, bottom first (borrowed; null when none were placed).
ZVProperListRef ZVWidgetGetChildren(ZVValueRef p_widget);
void ZVWidgetSetFrame(ZVValueRef p_child, const ZVGRectangle &p_frame);
void ZVWidgetSetDisabled(ZVValueRef p_child, bool p_disabled);
bool ZVWidgetPlace(ZVValueRef p_parent, ZVValueRef p_child, ZVValueRef p_relative, bool p_below);
bool ZVWidgetUnplace(ZVValueRef p_parent, ZVValueRef p_child);

// Handler calls. A plain call runs in a no-script-access region; a hosted call makes the host the engine's
// target and its stack the default stack. A failure of a hosted widget is reported on its host through
// "errorDialog" (false, nothing pending); one of an unhosted widget stays pending.
bool ZVWidgetPlainCall(ZVValueRef p_widget, const char *p_handler, ZVValueRef *p_arguments, uint32_t p_count,
                       ZVValueRef *r_result);
bool ZVWidgetHostedCall(ZVValueRef p_widget, ZVNameRef p_handler, ZVValueRef *p_arguments, uint32_t p_count,
                        ZVValueRef *r_result);
// A hosted call of a handler that may keep the event: r_continue is true when the module has no such
// handler or its handler answered true.
bool ZVWidgetContinueCall(ZVValueRef p_widget, ZVNameRef p_handler, ZVValueRef *p_arguments, uint32_t p_count,
                          bool &r_continue);
bool ZVWidgetHasHandler(ZVValueRef p_widget, ZVNameRef p_handler);
bool ZVWidgetCallHandlerWithList(ZVValueRef p_widget, ZVNameRef p_handler, ZVProperListRef p_arguments);

// Life cycle over the tree.
bool ZVWidgetOpen(ZVValueRef p_widget);
bool ZVWidgetClose(ZVValueRef p_widget);
// "OnStartEditing" (leaving the browse tool) or the late timers (coming back to it).
void ZVWidgetToolChanged(ZVValueRef p_widget, bool p_browse);
// A hosted call of a handler with no arguments to the widget and then its children, each before its own.
bool ZVWidgetSendToTree(ZVValueRef p_widget, const char *p_handler);
void ZVWidgetFireTimer(ZVValueRef p_widget);

// Painting into the library context in the owner's coordinates (the card for a root).
bool ZVWidgetPaint(ZVValueRef p_widget, ZVGContextRef p_context);
// The widget hit at the point (owner's coordinates), borrowed; null when outside.
ZVValueRef ZVWidgetHitTest(ZVValueRef p_widget, float p_x, float p_y);
void ZVWidgetRedraw(ZVValueRef p_widget);
bool ZVWidgetScheduleTimer(ZVValueRef p_widget, double p_seconds);
void ZVWidgetCancelTimer(ZVValueRef p_widget);
void ZVWidgetTriggerAll(ZVValueRef p_widget);
// A card point into the widget's coordinates and back.
ZVGPoint ZVWidgetMapPointToWidget(ZVValueRef p_widget, const ZVGPoint &p_point);
ZVGPoint ZVWidgetMapPointFromWidget(ZVValueRef p_widget, const ZVGPoint &p_point);
// Module properties and annotations.
bool ZVWidgetGetProperty(ZVValueRef p_widget, ZVNameRef p_property, ZVValueRef &r_value);
bool ZVWidgetSetProperty(ZVValueRef p_widget, ZVNameRef p_property, ZVValueRef p_value);
bool ZVWidgetGetAnnotation(ZVValueRef p_widget, ZVStringRef p_name, ZVValueRef &r_value);
bool ZVWidgetSetAnnotation(ZVValueRef p_widget, ZVStringRef p_name, ZVValueRef p_value);
// The instance's module (for property queries).
bool ZVWidgetGetInstance(ZVValueRef p_widget, void *&r_instance);

// Installs the widget layer behind the widget controls' seam and the module runtime's widget hooks.
void ZVWidgetInstallServices();
