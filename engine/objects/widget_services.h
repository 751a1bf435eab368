// What widget controls ask of the widget layer: binding a control to its module, saving its state, painting
// the widget tree, the events the event manager turns into handler calls, and the module's properties as
// custom properties of the control. Without the layer no widget binds: a widget control then keeps its
// saved state and draws its placeholder.
#pragma once

#include <cstdint>

#include "engine/objects/seam.h"
#include "foundation/value.h"
#include "graphics/context.h"

class ZVObject;
class ZVExecContext;
class ZVParameter;
struct ZVExecValue;

// The life-cycle and change notices a control passes on.
enum ZVWidgetNotice : uint32_t
{
    kZVWidgetNoticeOpen,
    kZVWidgetNoticeClose,
    kZVWidgetNoticeGeometry,
    kZVWidgetNoticeLayer,
    kZVWidgetNoticeRecompute,
    kZVWidgetNoticeVisibility, // the flag: visible
    kZVWidgetNoticeTool,       // the flag: the browse tool is the current one
};

// The answer of a custom property routed to the widget.
enum ZVWidgetPropertyAnswer : uint32_t
{
    kZVWidgetPropertyNotMine, // the control's own custom property handling applies
    kZVWidgetPropertyDone,
    kZVWidgetPropertyFailed, // the error is in the context
};

struct ZVWidgetServices
{
    // A root widget for the control of the module named by the kind, given the state through "OnLoad"; false
    // (nothing pending) when the module cannot be found or fails.
    bool (*bind)(ZVObject *p_control, ZVStringRef p_kind, ZVValueRef p_state, ZVValueRef &r_root);
    // The widget's "OnSave" state (null for none, or when the handler fails).
    bool (*save_state)(ZVValueRef p_root, ZVValueRef &r_state);
    // Paints the tree into the library context (card coordinates).
    bool (*paint)(ZVValueRef p_root, ZVGContextRef p_context);
    void (*notice)(ZVObject *p_control, ZVWidgetNotice p_notice, bool p_flag);
    bool (*mouse_move)(ZVObject *p_control, int32_t p_x, int32_t p_y);
    bool (*mouse_down)(ZVObject *p_control, uint32_t p_button);
    bool (*mouse_up)(ZVObject *p_control, uint32_t p_button, bool p_released_outside);
    void (*mouse_release)(ZVObject *p_control);
    bool (*key_down)(ZVObject *p_control, uint32_t p_key);
    // The widget timer's message ("internal" with the widget as its parameter).
    void (*timer)(ZVObject *p_control, ZVParameter *p_parameters);
    // Whether a widget of the tree lies under the point.
    bool (*hit_test)(ZVObject *p_control, int32_t p_x, int32_t p_y);
    ZVWidgetPropertyAnswer (*get_property)(ZVObject *p_control, ZVExecContext &x_context, ZVNameRef p_key,
                                           ZVExecValue &r_value);
    ZVWidgetPropertyAnswer (*set_property)(ZVObject *p_control, ZVExecContext &x_context, ZVNameRef p_key,
                                           const ZVExecValue &p_value);
};

extern ZVSeam<ZVWidgetServices> g_zv_widget_services;
