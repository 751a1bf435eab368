// What the objects ask of the stacks, cards and dispatcher above them: finding cards, controls and stacks,
// the stack's window, modes and pending updates, card layers and the object pickle of the clipboard. Each
// default is what an engine without stacks does: nothing is found, nothing is drawn, nothing is written.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "engine/objects/seam.h"
#include "foundation/name.h"
#include "foundation/value.h"

class ZVObject;
class ZVStackIdCache;
// Left incomplete here: callers can pass a pickle on by pointer but cannot look inside or create
// one themselves.
struct ZVObjectPickle;
typedef uint16_t ZVTextStyle;

// A table of plain function pointers. An implementation fills it by position, so adding, removing
// or moving an entry means changing kDefaults in the same place.
struct ZVStackObjectServices
{
    ZVObject *(*stack_get_current_card)(ZVObject *p_stack);
    ZVObject *(*stack_find_card_by_id)(ZVObject *p_stack, uint32_t p_id);
    ZVObject *(*stack_find_control_by_id)(ZVObject *p_stack, uint32_t p_type, uint32_t p_id, bool p_search_groups);
    ZVObject *(*stack_find_stack_by_name)(ZVObject *p_from, ZVNameRef p_name);
    uint32_t (*stack_new_object_id)(ZVObject *p_stack);
    // Answers the address of the stack's cache pointer, which lets the caller read or replace the
    // pointer in place. The answer itself can be null, as it is by default.
    ZVStackIdCache **(*stack_get_id_cache_slot)(ZVObject *p_stack);
    ZVStringRef (*stack_get_file_name)(ZVObject *p_stack);
    bool (*stack_is_main_stack)(ZVObject *p_stack);
    bool (*stack_get_hc_addressing)(ZVObject *p_stack);
    bool (*stack_get_show_invisibles)(ZVObject *p_stack);
    bool (*stack_is_editing_group)(ZVObject *p_stack);
    bool (*stack_is_unlocked)(ZVObject *p_stack);
    uint32_t (*stack_get_current_tool)(ZVObject *p_stack);
    // The default answer, 0, is the closed mode of ZVStackMode.
    uint32_t (*stack_get_mode)(ZVObject *p_stack);
    void (*stack_secure_script)(ZVObject *p_stack, ZVObject *p_object);
    void (*stack_unsecure_script)(ZVObject *p_stack, ZVObject *p_object);
    void (*stack_set_card)(ZVObject *p_stack, ZVObject *p_card, uint32_t p_flags);
    void (*stack_remove_control)(ZVObject *p_stack, ZVObject *p_control);
    void (*stack_reset_cursor)(ZVObject *p_stack, bool p_flag);
    void (*stack_update_menu_bar)(ZVObject *p_stack);
    // The window is an untyped pointer, which keeps window types out of this header. Null stands
    // for no window.
    void *(*stack_get_window)(ZVObject *p_stack);
    void *(*stack_get_parent_window)(ZVObject *p_stack);
    void (*stack_enable_window)(ZVObject *p_stack, bool p_enabled);
    void (*stack_open_in_mode)(ZVObject *p_stack, uint32_t p_mode);
    void (*stack_reopen)(ZVObject *p_stack);
    void (*stack_reopen_in_mode)(ZVObject *p_stack);
    void (*stack_dirty_rect)(ZVObject *p_stack, const ZVRectangle &p_rect);
    void (*stack_dirty_all)(ZVObject *p_stack);
    void (*stack_apply_pending_updates)(ZVObject *p_stack);
    bool (*stack_take_pending_reshape)(ZVObject *p_stack);
    void (*stack_update_rect_from_window)(ZVObject *p_stack);
    // The result comes back in two parts, the bool and r_count. The default answers false with a
    // count of 0.
    bool (*card_count_objects)(ZVObject *p_card, uint32_t p_type, uint32_t p_layer_kind, ZVObject *p_last,
                               uint32_t &r_count, bool p_recurse);
    uint32_t (*card_relayer)(ZVObject *p_card, ZVObject *p_control, uint32_t p_layer);
    void (*card_replace_control_id)(ZVObject *p_card, uint32_t p_old_id, uint32_t p_new_id);
    void (*card_remove_object_ref)(ZVObject *p_card, ZVObject *p_control);
    ZVObject *(*dispatcher_get_home_stack)();
    bool (*dispatcher_is_transient_stack)(ZVObject *p_stack);
    // r_color has a meaning only when the answer is true; the default leaves it unset.
    bool (*dispatcher_get_default_color)(uint32_t p_index, ZVColor &r_color);
    ZVTextStyle (*dispatcher_get_default_text_style)();
    // The three pickle calls form a sequence: create hands out the pickle, write takes it with an
    // object and its stack, and finish takes it and gives the data. Each can fail, so each answer
    // needs testing before the next call.
    bool (*object_pickle_create)(ZVObjectPickle *&r_pickle);
    bool (*object_pickle_write)(ZVObjectPickle *p_pickle, ZVObject *p_object, ZVObject *p_stack);
    bool (*object_pickle_finish)(ZVObjectPickle *p_pickle, ZVDataRef &r_data);
};

// Defined with the do-nothing defaults in the source file of the same name.
extern ZVSeam<ZVStackObjectServices> g_zv_stack_object_services;
