// What objects below the stacks ask of stacks and cards that the stacks do not do yet: keyboard focus on
// the card, card-id renumbering, window transforms, closing on navigation and visual effects. Each default
// is what a stack without that behaviour does.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "engine/objects/seam.h"

class ZVObject;

struct ZVStackServices
{
    // The current card of the stack moves the keyboard focus on (or back); the stack and the card drop it.
    void (*focus_next_on_current_card)(ZVObject *p_stack, bool p_previous);
    void (*kill_focus)(ZVObject *p_stack);
    void (*card_key_unfocus)(ZVObject *p_card);
    // Every object of the stack replaces its references to the old card id.
    void (*change_card_id)(ZVObject *p_stack, uint32_t p_old_id, uint32_t p_new_id);
    // The stack's window transform of a rectangle (the bounding rectangle of its transformed corners); a
    // window that neither scales nor scrolls shows stack coordinates as they are.
    ZVRectangle (*stack_to_window_rect)(ZVObject *p_stack, const ZVRectangle &p_rect);
    // Whether the stack closes when another stack comes forward by recent-card navigation.
    bool (*closes_on_forward)(ZVObject *p_stack);
    // Plays the queued visual effects in the stack's window. Without stack windows the queue is taken and
    // dropped.
    void (*play_visual_effects)(ZVObject *p_stack);
};

extern ZVSeam<ZVStackServices> g_zv_stack_services;
