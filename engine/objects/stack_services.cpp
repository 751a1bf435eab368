/*
 * Builds the "stacks" seam on fallbacks for stacks without focus, card renumbering or effects.
 * Most do nothing, but the rectangle transform returns its input and the effects call still
 * empties the queue.
 */
#include "engine/objects/stack_services.h"

#include "engine/objects/redraw.h"

static void DefaultFocusNextOnCurrentCard(ZVObject *, bool)
{
}

static void DefaultKillFocus(ZVObject *)
{
}

static void DefaultCardKeyUnfocus(ZVObject *)
{
}

static void DefaultChangeCardId(ZVObject *, uint32_t, uint32_t)
{
}

static ZVRectangle DefaultStackToWindowRect(ZVObject *, const ZVRectangle &p_rect)
{
    return p_rect;
}

static bool DefaultClosesOnForward(ZVObject *)
{
    return false;
}

static void DefaultPlayVisualEffects(ZVObject *)
{
    ZVRedrawTakeVisualEffects();
}

// Matched to the struct's entries by position, so both must change together.
static constexpr ZVStackServices kDefaults = {
    DefaultFocusNextOnCurrentCard,
    DefaultKillFocus,
    DefaultCardKeyUnfocus,
    DefaultChangeCardId,
    DefaultStackToWindowRect,
    DefaultClosesOnForward,
    DefaultPlayVisualEffects,
};

constinit ZVSeam<ZVStackServices> g_zv_stack_services("stacks", kDefaults);
