// The widget module (com.quorvane.widget): what a widget module's code asks of the widget it implements and
// of the widgets it holds. The functions work on the current widget (NoCurrentWidgetError without one) or
// on a widget value, which must be unplaced or a child of the current widget; failures are thrown.
#pragma once

#include <cstdint>

#include "foundation/value.h"

// Makes the module's types when they are not there yet, so callers need no set-up call before it.
ZVTypeInfoRef ZVWidgetTypeInfoForModule();

// The parameter must come in as null or as a reference the caller owns, because the old value is
// released when the new one is stored. On failure it is left alone.
void ZVWidgetEvalThisWidget(ZVValueRef &r_widget);
// Works without a current widget. With no target the answer is the null value.
void ZVWidgetEvalTheTarget(ZVValueRef &r_widget);
// The caller owns the list. Later changes to the tree do not show in it.
void ZVWidgetEvalMyChildren(ZVProperListRef &r_children);
// The widget comes back unplaced, and the caller holds the reference to it.
void ZVWidgetEvalANewWidget(ZVStringRef p_kind, ZVValueRef &r_widget);
void ZVWidgetExecPlaceWidget(ZVValueRef p_widget);
// At the bottom means behind the other children: painted first and hit last.
void ZVWidgetExecPlaceWidgetAt(ZVValueRef p_widget, bool p_at_bottom);
// Below puts the widget directly behind p_relative, otherwise directly in front of it. p_relative
// must be a child of the current widget.
void ZVWidgetExecPlaceWidgetRelative(ZVValueRef p_widget, bool p_below, ZVValueRef p_relative);
void ZVWidgetExecUnplaceWidget(ZVValueRef p_widget);
void ZVWidgetExecRedrawAll();
// Zero, negative and NaN seconds all mean as soon as possible.
void ZVWidgetExecScheduleTimerIn(double p_seconds);
void ZVWidgetExecCancelTimer();
void ZVWidgetExecTriggerAll();
// Works without a current widget.
void ZVWidgetEvalInEditMode(bool &r_editing);
// For a root widget alone: a child widget fails with NoCurrentWidgetError.
void ZVWidgetGetMyScriptObject(ZVValueRef &r_object);
void ZVWidgetGetMyName(ZVStringRef &r_name);
void ZVWidgetGetMyBounds(ZVValueRef &r_rect);
void ZVWidgetGetMyRectangle(ZVValueRef &r_rect);
void ZVWidgetGetMyWidth(double &r_width);
void ZVWidgetGetMyHeight(double &r_height);
void ZVWidgetGetMyEnabled(bool &r_enabled);
void ZVWidgetGetMyDisabled(bool &r_disabled);
// p_index runs from 0 to 7; a larger one is an error.
void ZVWidgetGetMyPaint(uint32_t p_index, ZVValueRef &r_paint);
// The point is in the current widget's own coordinates, with its top left corner at (0, 0).
void ZVWidgetGetMousePosition(bool p_engine_wide, ZVValueRef &r_point);
void ZVWidgetGetClickPosition(bool p_engine_wide, ZVValueRef &r_point);
void ZVWidgetGetClickButton(bool p_engine_wide, int32_t &r_button);
void ZVWidgetGetClickCount(bool p_engine_wide, int32_t &r_count);
void ZVWidgetGetPropertyOfWidget(ZVStringRef p_property, ZVValueRef p_widget, ZVValueRef &r_value);
void ZVWidgetSetPropertyOfWidget(ZVValueRef p_value, ZVStringRef p_property, ZVValueRef p_widget);
void ZVWidgetGetRectangleOfWidget(ZVValueRef p_widget, ZVValueRef &r_rect);
void ZVWidgetSetRectangleOfWidget(ZVValueRef p_rect, ZVValueRef p_widget);
void ZVWidgetGetWidthOfWidget(ZVValueRef p_widget, double &r_width);
void ZVWidgetGetHeightOfWidget(ZVValueRef p_widget, double &r_height);
void ZVWidgetSetWidthOfWidget(float p_width, ZVValueRef p_widget);
void ZVWidgetSetHeightOfWidget(float p_height, ZVValueRef p_widget);
// The location is the centre of the widget, not its corner.
void ZVWidgetGetLocationOfWidget(ZVValueRef p_widget, ZVValueRef &r_point);
void ZVWidgetSetLocationOfWidget(ZVValueRef p_point, ZVValueRef p_widget);
void ZVWidgetGetEnabledOfWidget(ZVValueRef p_widget, bool &r_enabled);
void ZVWidgetGetDisabledOfWidget(ZVValueRef p_widget, bool &r_disabled);
void ZVWidgetSetEnabledOfWidget(bool p_enabled, ZVValueRef p_widget);
void ZVWidgetSetDisabledOfWidget(bool p_disabled, ZVValueRef p_widget);
void ZVWidgetGetAnnotationOfWidget(ZVStringRef p_name, ZVValueRef p_widget, ZVValueRef &r_value);
void ZVWidgetSetAnnotationOfWidget(ZVValueRef p_value, ZVStringRef p_name, ZVValueRef p_widget);
// The right and bottom edges count as outside.
void ZVWidgetEvalIsPointWithinRect(ZVValueRef p_point, ZVValueRef p_rect, bool &r_within);
void ZVWidgetEvalIsPointNotWithinRect(ZVValueRef p_point, ZVValueRef p_rect, bool &r_outside);
// Null when the host control has no native layer.
void ZVWidgetGetNativeLayerOfWidget(ZVValueRef p_widget, void *&r_view);
void ZVWidgetSetNativeLayerOfWidget(void *p_view, ZVValueRef p_widget);
// r_can is written when there is a native layer and otherwise keeps the caller's value.
void ZVWidgetGetNativeLayerCanRenderToContext(ZVValueRef p_widget, bool &r_can);
void ZVWidgetSetNativeLayerCanRenderToContext(bool p_can, ZVValueRef p_widget);
void ZVWidgetGetStackNativeViewOfWidget(ZVValueRef p_widget, void *&r_view);
void ZVWidgetGetStackNativeDisplayOfWidget(ZVValueRef p_widget, void *&r_display);
void ZVWidgetGetMyNativeLayer(void *&r_view);
void ZVWidgetSetMyNativeLayer(void *p_view);
void ZVWidgetGetMyNativeLayerCanRenderToContext(bool &r_can);
void ZVWidgetSetMyNativeLayerCanRenderToContext(bool p_can);
void ZVWidgetGetMyStackNativeView(void *&r_view);
void ZVWidgetGetMyStackNativeDisplay(void *&r_display);

void ZVWidgetExecTriggerAllInWidget(ZVValueRef p_widget);
// Nothing for a child widget, which has no font of its own.
void ZVWidgetGetMyFont(ZVValueRef &r_font);
// Answers 1.0 when the host's stack cannot be reached, and leaves r_scale alone without a host.
void ZVWidgetGetMyPixelScale(double &r_scale);
void ZVWidgetGetMouseButtonState();
// This host delivers no touch events: each fails naming the query.
void ZVWidgetGetTouchId(ZVValueRef &r_id);
void ZVWidgetGetTouchPosition(ZVValueRef &r_point);
void ZVWidgetGetNumberOfTouches(int32_t &r_count);
void ZVWidgetGetPositionOfTouch(int32_t p_id, ZVValueRef &r_point);
void ZVWidgetGetTouchIDs(ZVValueRef &r_ids);
