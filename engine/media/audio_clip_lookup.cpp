// Scripts reach the audio and video clips of a stack ("audioClip 2", "videoClip id 1005", "audioClip
// \"Ding\"") through this lookup.
#include "engine/media/audio_clip_lookup.h"

#include "engine/objects/engine_globals.h"
#include "engine/script/chunk.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/stack.h"
#include "foundation/string_format.h"

namespace
{
// Execution error of a clip reference that finds nothing.
constexpr uint32_t kZVExecErrorNoClip = 89;
} // namespace

bool ZVInterfaceEvalClipByChunk(ZVExecContext &x_context, ZVObject *p_stack, const ZVChunkObjectQuery &p_query,
                                ZVObject *&r_clip)
{
    // Cleared first, because the test at the end reads a null r_clip as the sign of every failure:
    // no stack, an id that could not be formatted, or no matching clip.
    r_clip = nullptr;
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    // When p_stack yields no stack, the default stack is searched instead.
    if (t_stack == nullptr)
        t_stack = ZVStackFromObject(ZVEngineGetDefaultStack());
    if (t_stack != nullptr)
    {
        if (p_query.kind == kZVChunkPartById)
        {
            // GetAVClip takes its search term as text, so id 1005 is looked up as "1005"; the
            // string is released when t_id leaves the scope.
            ZVAutoRelease<ZVStringRef> t_id;
            if (ZVStringFormat(t_id.Out(), "%u", p_query.id))
                r_clip = t_stack->GetAVClip(kZVChunkTermId, t_id.Get(), p_query.noun);
        }
        else if (p_query.kind == kZVChunkPartByExpression)
            r_clip = t_stack->GetAVClip(kZVChunkTermExpression,
                                        p_query.name != nullptr ? ZVNameGetString(p_query.name) : kZVEmptyString,
                                        p_query.noun);
        else
            r_clip = t_stack->GetAVClip(p_query.kind, nullptr, p_query.noun);
    }
    if (r_clip == nullptr)
    {
        // The error is already in the context when false is returned, so a caller need not raise
        // its own.
        x_context.Throw(kZVExecErrorNoClip);
        return false;
    }
    return true;
}
