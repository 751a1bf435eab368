#include "engine/objects/deferred_actions.h"

#include "engine/objects/redraw.h"

uint32_t g_engine_pending_actions = 0;

void ZVEngineAddPendingActions(uint32_t p_bits)
{
    g_engine_pending_actions |= p_bits;
}

void ZVEngineClearPendingActions(uint32_t p_bits)
{
    g_engine_pending_actions &= ~p_bits;
}

uint32_t ZVEngineRunPendingActions(uint32_t p_mask)
{
    uint32_t t_due = ZVEngineGetPendingActions() & p_mask;
    // Deletions first: an update must not draw objects that are already gone.
    if ((t_due & kZVPendingActionDeletions) != 0)
    {
        ZVEngineClearPendingActions(kZVPendingActionDeletions);
        ZVDeletedObjectsDrain();
    }
    if ((t_due & kZVPendingActionScreenUpdate) != 0)
    {
        ZVEngineClearPendingActions(kZVPendingActionScreenUpdate);
        ZVRedrawUpdateScreen();
    }
    return ZVEngineGetPendingActions();
}
