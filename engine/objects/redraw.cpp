/*
 * Decides when the screen may be redrawn and how a control takes part in the tile cache. A lock
 * count, a dirty flag and a suppression flag, all file-wide, form one condition; unlocking,
 * marking dirty and allowing updates again each end in the same check, which requests an update
 * through the pending actions. The update tests the condition again, walks the open stacks and
 * clears the dirty flag. Queued visual effects wait beside this state for the last unlock. The
 * layer functions share none of it: they derive a mode from facts the caller gathers and cache it
 * in the control's layer fields.
 */
#include "engine/objects/redraw.h"

#include "engine/objects/deferred_actions.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/objects/stack_object_services.h"
#include "engine/objects/stack_services.h"

static uint16_t s_lock_count = 0;
static bool s_dirty = false;
// A flag and not a count: one ZVRedrawAllowUpdates undoes however many ZVRedrawSuppressUpdates
// calls came before it.
static bool s_suppressed = false;
// Effects in the order queued; a plain vector, as a queue rarely holds more than a few.
static std::vector<ZVVisualEffectSpec> s_visual_effects;

// The one rule every change of the lock, the flags or the dirty state ends with.
static void RequestUpdateIfDue()
{
    // The dirty flag stays set after the request; ZVRedrawUpdateScreen clears it once the stacks
    // have been brought up to date.
    if (s_lock_count == 0 && s_dirty && !s_suppressed)
        ZVEngineAddPendingActions(kZVPendingActionScreenUpdate);
}

bool ZVRedrawIsScreenLocked()
{
    return s_lock_count != 0;
}

uint16_t ZVRedrawGetScreenLockCount()
{
    return s_lock_count;
}

void ZVRedrawLockScreen()
{
    if (s_lock_count != UINT16_MAX)
        s_lock_count += 1;
}

uint16_t ZVRedrawUnlockScreen()
{
    // An unlock without a matching lock must stop here, as the unsigned count would otherwise wrap
    // from 0 to 65535 and keep the screen locked.
    if (s_lock_count == 0)
        return 0;
    s_lock_count -= 1;
    if (s_lock_count == 0)
        RequestUpdateIfDue();
    return s_lock_count;
}

uint16_t ZVRedrawUnlockScreenWithEffects()
{
    if (s_lock_count == 0)
        return 0;
    // The count drops before the effects play, so they run with the screen already unlocked. An
    // inner unlock, say from 2 to 1, leaves the queue for the outer one.
    s_lock_count -= 1;
    if (s_lock_count == 0 && !s_visual_effects.empty())
    {
        ZVObject *t_stack = ZVEngineGetDefaultStack();
        if (t_stack != nullptr)
            g_zv_stack_services->play_visual_effects(t_stack);
        // Effects that no stack can show would otherwise play at some unrelated later unlock.
        s_visual_effects.clear();
    }
    // Playing the effects may run scripts that lock the screen again.
    if (s_lock_count == 0)
        RequestUpdateIfDue();
    return s_lock_count;
}

void ZVRedrawResetScreenLock()
{
    // Drops every lock, whoever took it. An unlock still owed by an earlier locker then finds 0
    // and does nothing, unless the screen has been locked anew.
    s_lock_count = 0;
    RequestUpdateIfDue();
}

void ZVRedrawSaveScreenLock(uint16_t &r_count)
{
    r_count = s_lock_count;
}

void ZVRedrawRestoreScreenLock(uint16_t p_count)
{
    // Sets the count outright, so locks a run left over or released too often do not matter: saved
    // at 1 and left at 3, it returns to 1. Queued visual effects are not played on this path.
    s_lock_count = p_count;
    if (s_lock_count == 0)
        RequestUpdateIfDue();
}

bool ZVRedrawIsScreenDirty()
{
    return s_dirty;
}

void ZVRedrawMarkScreenDirty()
{
    s_dirty = true;
    RequestUpdateIfDue();
}

void ZVRedrawDirtyAllStacks()
{
    uint32_t t_count = ZVStackListCountOpen();
    for (uint32_t i = 0; i < t_count; i++)
        g_zv_stack_object_services->stack_dirty_all(ZVStackListGetOpen(i));
}

bool ZVRedrawIsUpdateAllowed()
{
    return !s_suppressed;
}

void ZVRedrawSuppressUpdates()
{
    s_suppressed = true;
}

void ZVRedrawAllowUpdates()
{
    s_suppressed = false;
    RequestUpdateIfDue();
}

void ZVRedrawUpdateScreen()
{
    // The condition is tested again because the screen may have been locked or suppressed since
    // the update was requested.
    if (s_lock_count != 0 || !s_dirty || s_suppressed)
        return;
    // From the last opened, so that a stack drawn over another reaches its window last. The count is read
    // each turn: a reopened stack may leave or join the list.
    for (uint32_t i = ZVStackListCountOpen(); i > 0; i--)
    {
        // If the list shrinks from 4 stacks to 2 while i is 4, the turn with i at 3 is skipped and
        // the walk resumes at 2, which reads index 1.
        if (i > ZVStackListCountOpen())
            continue;
        ZVObject *t_stack = ZVStackListGetOpen(i - 1);
        if (g_zv_stack_object_services->stack_take_pending_reshape(t_stack))
        {
            g_zv_stack_object_services->stack_update_rect_from_window(t_stack);
            g_zv_stack_object_services->stack_reopen_in_mode(t_stack);
            // Running the action may lead back into this function, which returns at once on a
            // clean screen. A nested pass earlier in the same walk may have cleared the flag, so
            // it is set again here.
            s_dirty = true;
            ZVEngineAddPendingActions(kZVPendingActionScreenUpdate);
            ZVEngineRunPendingActions(kZVPendingActionScreenUpdate);
        }
        else
            g_zv_stack_object_services->stack_apply_pending_updates(t_stack);
    }
    s_dirty = false;
}

void ZVRedrawUpdateScreenIfNeeded()
{
    if ((ZVEngineGetPendingActions() & kZVPendingActionScreenUpdate) != 0)
        ZVEngineRunPendingActions(kZVPendingActionScreenUpdate);
}

void ZVRedrawQueueVisualEffect(const ZVVisualEffectSpec &p_effect)
{
    s_visual_effects.push_back(p_effect);
}

void ZVRedrawQueueVisualEffect()
{
    s_visual_effects.push_back(ZVVisualEffectSpec{});
}

uint32_t ZVRedrawCountVisualEffects()
{
    return uint32_t(s_visual_effects.size());
}

uint32_t ZVRedrawTakeVisualEffects()
{
    uint32_t t_count = uint32_t(s_visual_effects.size());
    s_visual_effects.clear();
    return t_count;
}

void ZVRedrawTakeVisualEffectQueue(std::vector<ZVVisualEffectSpec> &r_effects)
{
    // Cleared before the swap, or the caller's old entries would land in the queue. The swap moves
    // the effects without copying their sound names.
    r_effects.clear();
    r_effects.swap(s_visual_effects);
}

void ZVRedrawInvalidateStackRect(ZVObject *p_object, const ZVRectangle &p_rect)
{
    ZVObjectHandle t_stack = p_object->GetStack();
    if (t_stack.IsValid())
        g_zv_stack_object_services->stack_dirty_rect(t_stack.Get(), p_rect);
}

// ---- Layer modes.

void ZVControlLayerReset(ZVControlLayer &x_layer)
{
    // Keeps the requested mode in bits 0-2 and zeroes the effective one: 0x1A, requested 2 and
    // effective 3, becomes 0x02.
    x_layer.word &= 7;
    x_layer.flags &= uint8_t(~kZVLayerFlagsComputed);
    x_layer.state |= kZVLayerStateDirty;
    x_layer.id = 0;
}

// Flag bits of the classes, as the opaque test reads them.
constexpr uint32_t kGroupOpaqueBlockers = 0x20 | 0x40000 | 0x400000 | 0x800000;
constexpr uint32_t kGroupBackPatternBits = 0x30000000;
constexpr uint32_t kGroupEffectsOpaqueBlockers = 0xc40020;
constexpr uint32_t kFieldOpaqueBlockers = 0x20 | 0x80 | 0x400000 | 0x800000;
constexpr uint32_t kFieldEffectsOpaqueBlockers = 0xc000a0;
constexpr uint32_t kButtonOpaqueRequired = 0x20000;
constexpr uint32_t kButtonOpaqueBlockers = 0xa00400a0;
constexpr uint32_t kButtonStyleMenu = 11;
constexpr uint32_t kImageCompressionPict = 0x400000;

// Whether nothing below the control shows through it, so that the tile cache need not composite what lies
// underneath.
static bool IsOpaque(const ZVLayerFacts &p_facts)
{
    uint32_t t_flags = p_facts.flags;
    switch (p_facts.type)
    {
    case kZVChunkTypeGroup:
        if ((t_flags & (kZVObjectFlagShowBorder | kGroupOpaqueBlockers)) != 0)
            return false;
        // A group that paints its background counts as opaque only with a back colour of its own
        // and none of the pattern bits set.
        if ((t_flags & kZVObjectFlagOpaque) != 0)
            return p_facts.has_back_color && (t_flags & kGroupBackPatternBits) == 0;
        return true;
    case kZVChunkTypeField:
        return (t_flags & kFieldOpaqueBlockers) == 0 && p_facts.focus_border_hidden;
    case kZVChunkTypeButton:
        return p_facts.button_style != kButtonStyleMenu && (t_flags & kButtonOpaqueRequired) != 0 &&
               (t_flags & kButtonOpaqueBlockers) == 0 && p_facts.focus_border_hidden;
    case kZVChunkTypeImage:
        return p_facts.image_compression != kImageCompressionPict &&
               (t_flags & kZVObjectFlagShowBorder) == 0 && p_facts.focus_border_hidden;
    // Other types are taken as see-through, which costs compositing but cannot hide what lies
    // below.
    default:
        return false;
    }
}

static bool IsEffectsOpaque(const ZVLayerFacts &p_facts)
{
    // Both must agree: the effects have to leave opacity intact, and the object has to have its
    // opaque flag set.
    if (!p_facts.effects_allow_opaque || (p_facts.flags & kZVObjectFlagOpaque) == 0)
        return false;
    switch (p_facts.type)
    {
    case kZVChunkTypeGroup:
        return (p_facts.flags & kGroupEffectsOpaqueBlockers) == 0;
    case kZVChunkTypeField:
        return (p_facts.flags & kFieldEffectsOpaqueBlockers) == 0 && p_facts.focus_border_hidden;
    default:
        return false;
    }
}

ZVLayerMode ZVControlLayerComputeMode(const ZVLayerFacts &p_facts, ZVControlLayer &x_layer, bool p_store)
{
    // A clean layer answers from the stored word and the facts are not looked at, so whoever
    // changes one of the facts must set the dirty bit for it to count.
    if ((x_layer.state & kZVLayerStateDirty) == 0)
        return ZVLayerMode(ZVControlLayerGetEffectiveMode(x_layer));
    // This clearing happens even when p_store is false, so a call that merely asks can still
    // change a layer without an id.
    if (x_layer.id == 0)
    {
        x_layer.word &= 7;
        x_layer.flags &= uint8_t(~kZVLayerFlagsComputed);
    }

    bool t_opaque = false;
    bool t_effects_opaque = false;
    // At most one of the two results can be true. A group with effects therefore has t_opaque
    // false, and a request for scrolling gives it dynamic, a request for container static.
    if (!p_facts.has_effects)
        t_opaque = IsOpaque(p_facts);
    else
        t_effects_opaque = IsEffectsOpaque(p_facts);

    bool t_sprite = false;
    bool t_opaque_sprite = false;
    bool t_is_group = p_facts.type == kZVChunkTypeGroup;
    // Plain copy and its blended equivalent are the inks the scenery compositor draws itself.
    bool t_scenery_ink = p_facts.ink == 3 || p_facts.ink == 29;
    ZVLayerMode t_mode;
    switch (ZVControlLayerGetRequestedMode(x_layer))
    {
    case kZVLayerModeStatic:
    case kZVLayerModeDynamic:
        // A static request is honoured for the two scenery inks; with another ink the control
        // becomes a dynamic sprite, just as if dynamic had been asked for.
        if (ZVControlLayerGetRequestedMode(x_layer) == kZVLayerModeStatic && t_scenery_ink)
            t_mode = kZVLayerModeStatic;
        else
        {
            t_mode = kZVLayerModeDynamic;
            t_sprite = true;
            t_opaque_sprite =
                t_opaque && (p_facts.type == kZVChunkTypeImage || p_facts.type == kZVChunkTypeButton);
        }
        break;
    case kZVLayerModeScrolling:
        t_mode = t_is_group && t_opaque ? kZVLayerModeScrolling : kZVLayerModeDynamic;
        t_sprite = true;
        break;
    case kZVLayerModeContainer:
        t_mode = t_is_group && t_opaque && !t_effects_opaque ? kZVLayerModeContainer : kZVLayerModeStatic;
        break;
    // The three-bit field can also hold 4 to 7. Such a request leaves the stored mode as it is,
    // and the layer stays dirty.
    default:
        return ZVLayerMode(ZVControlLayerGetEffectiveMode(x_layer));
    }

    // Without p_store the layer stays dirty, and the next call computes the mode again.
    if (p_store)
    {
        // Requested mode 2 that came out as dynamic, 1, is stored as 0x0A: 2 in the low bits and 1
        // shifted up by three.
        x_layer.word = uint8_t((x_layer.word & 7) | (t_mode << 3));
        uint8_t t_flags = x_layer.flags & uint8_t(~kZVLayerFlagsComputed);
        if (t_opaque)
            t_flags |= kZVLayerFlagOpaque;
        if (t_sprite)
            t_flags |= kZVLayerFlagSprite;
        if (t_opaque_sprite)
            t_flags |= kZVLayerFlagOpaqueSprite;
        if (t_effects_opaque)
            t_flags |= kZVLayerFlagEffectsOpaque;
        x_layer.flags = t_flags;
        x_layer.state &= uint8_t(~kZVLayerStateDirty);
    }
    return t_mode;
}
