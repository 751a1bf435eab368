/*
 * Deletes script variables, array elements and text chunks of variables, reporting a false return
 * or a pending error as the context's error status.
 */
#include "engine/exec/exec_containers.h"

#include "engine/exec/exec_dates.h"
#include "engine/script/chunk.h"
#include "engine/script/container.h"
#include "engine/script/exec_context.h"
#include "engine/script/var_ref.h"

void ZVEngineExecDeleteVariable(ZVExecContext &x_context, ZVVarRef *p_variable)
{
    ZVContainer t_container;
    if (!p_variable->EvalContainer(x_context, t_container) || x_context.HasError())
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // An element leaves its array; a whole variable is left empty (its name stays declared).
    bool t_done = t_container.GetKeyCount() > 0 ? t_container.Remove(x_context) : t_container.Clear();
    if (!t_done)
        x_context.SetStatus(kZVExecStatusError);
}

void ZVEngineExecDeleteVariableChunks(ZVExecContext &x_context, ZVChunk *const *p_chunks, uint32_t p_count)
{
    // Chunks go in the order given and the first failure ends the loop: if the second of three
    // fails, the first stays deleted and the third is not tried.
    for (uint32_t i = 0; i < p_count; i++)
        if (!p_chunks[i]->Delete(x_context) || x_context.HasError())
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
}
