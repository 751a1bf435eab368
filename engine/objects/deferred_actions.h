// The pending-actions word: work that a change asks for and the main loop performs later, when no script
// frame can still be using what the work touches. The main loop step and every wait run the actions they
// want performed; nothing else drains the deletion pools or draws.
#pragma once

#include <cstdint>

#include "engine/objects/deleted_object_pool.h"

// A screen update is pending: some stack has dirty areas and the screen is neither locked nor held back.
constexpr uint32_t kZVPendingActionScreenUpdate = 1;
// kZVPendingActionDeletions (4): deleted objects wait in the current pool.
constexpr uint32_t kZVPendingActionsAll = kZVPendingActionScreenUpdate | kZVPendingActionDeletions;

// Sets bits of the word.
void ZVEngineAddPendingActions(uint32_t p_bits);
// Read inline: the statement runner asks after every statement.
extern uint32_t g_engine_pending_actions;
inline uint32_t ZVEngineGetPendingActions()
{
    return g_engine_pending_actions;
}
// Clears bits of the word without performing them.
void ZVEngineClearPendingActions(uint32_t p_bits);

// Performs the actions whose bits are set in both the mask and the word, deletions first: the current
// pool is drained, then the screen is updated. Each bit is cleared before its action runs, so an action
// that asks for itself again is kept for the next run. Returns the word as it is afterwards.
uint32_t ZVEngineRunPendingActions(uint32_t p_mask);
