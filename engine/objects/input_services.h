// The engine's input state: the keyboard's modifiers, the keyboard focus, the mouse stack and control and
// the drag source, kept by the windowed event handling. Without it no key is held, no stack or field has
// the focus, the mouse is over no stack, and nothing is forgotten or refreshed.
#pragma once

#include <cstdint>

#include "engine/objects/seam.h"

class ZVObject;

struct ZVInputServices
{
    // The modifier word: bit 0 shift, bit 1 control (command), bit 2 option (alt); and its change.
    uint32_t (*get_modifier_state)();
    void (*set_modifier_state)(uint32_t p_modifiers);
    // The stack that has the keyboard focus, the stack under the mouse, the field that holds the text
    // focus; null when none.
    ZVObject *(*get_focused_stack)();
    ZVObject *(*get_mouse_stack)();
    ZVObject *(*get_focused_field)();
    // The object stops being the current mouse control and the current drag object.
    void (*forget_mouse_object)(ZVObject *p_object);
    // Makes the object the drag source.
    void (*set_drag_source)(ZVObject *p_object);
    // The mouse state is evaluated again after the object's geometry or visibility changed.
    void (*refresh_mouse_state)(ZVObject *p_object);
};

extern ZVSeam<ZVInputServices> g_zv_input_services;
