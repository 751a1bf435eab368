// What the objects ask of the controls above them: redrawing a control at a new rectangle, copying it,
// grouping, field selections, image data, button menus and players. Each default is what an engine without
// controls does: nothing is copied, grouped or drawn.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "engine/objects/seam.h"
#include "foundation/value.h"

class ZVObject;
struct ZVAccelerator;

struct ZVControlServices
{
    void (*object_set_rect_and_redraw)(ZVObject *p_object, const ZVRectangle &p_rect, bool p_size_changed);
    void (*object_notify_owning_group)(ZVObject *p_object);
    ZVObject *(*control_copy)(ZVObject *p_control);
    bool (*control_has_bitmap_effects)(ZVObject *p_control);
    void (*button_activate)(ZVObject *p_button, const ZVAccelerator &p_record, bool p_from_keyboard, uint32_t p_key);
    void (*graphic_color_will_change)(ZVObject *p_object, uint32_t p_index);
    bool (*widget_delete_keeping_state)(ZVObject *p_widget, bool p_undoable);
    void (*field_unselect)(ZVObject *p_field, bool p_stop_composition, bool p_keep_focus);
    bool (*image_get_encoded_data)(ZVObject *p_image, ZVDataRef &r_data);
    void (*group_remove_control)(ZVObject *p_group, ZVObject *p_control, bool p_keep);
    ZVObject *(*group_take_spare)();
    ZVObject *(*group_clone_template)();
    void (*group_reparent)(ZVObject *p_group, ZVObject *p_controls, ZVObject *p_owner);
    void (*player_sync_native_visibility)();
};

extern ZVSeam<ZVControlServices> g_zv_control_services;
