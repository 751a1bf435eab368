// The neutral bodies of the forward calls of script_hooks.h and factories.h. Each is weak, so that its
// owner's definition replaces it.
#include "engine/script/script_hooks.h"

#include <new>

#include "engine/script/factories.h"
#include "engine/script/generic_node.h"
#include "engine/script/variable.h"
#include "foundation/name.h"

__attribute__((weak)) ZVExpression *ZVNewChunk(bool p_destination)
{
    return new (std::nothrow) ZVGenericChunk(p_destination);
}

__attribute__((weak)) ZVExpression *ZVChunkGetNext(ZVExpression *p_chunk)
{
    return static_cast<ZVGenericChunk *>(p_chunk)->GetNext();
}

__attribute__((weak)) void ZVChunkSetNext(ZVExpression *p_chunk, ZVExpression *p_next)
{
    static_cast<ZVGenericChunk *>(p_chunk)->SetNext(static_cast<ZVGenericChunk *>(p_next));
}

__attribute__((weak)) ZVExpression *ZVNewProperty()
{
    return new (std::nothrow) ZVGenericProperty();
}

__attribute__((weak)) bool ZVDebugIsTracingOrBreakpointSet()
{
    return false;
}

__attribute__((weak)) void ZVDebugTrace(ZVExecContext &, uint16_t, uint16_t) {}

__attribute__((weak)) bool ZVEngineIsAborting()
{
    return false;
}

__attribute__((weak)) void ZVEngineSetPassedFlag(bool) {}

__attribute__((weak)) ZVVariable *ZVEngineGetEachVariable()
{
    static ZVVariable *s_each = nullptr;
    if (s_each == nullptr)
        ZVVariableCreate(ZVNAME("each"), s_each);
    return s_each;
}

__attribute__((weak)) ZVVariable *ZVParentScriptUseGetVariable(ZVParentScriptUse *, uint32_t)
{
    return nullptr;
}

__attribute__((weak)) void ZVParentScriptRemapVariablesOfObject(ZVObject *, const int32_t *, uint32_t,
                                                                 const ZVValueRef *, uint32_t)
{
}

__attribute__((weak)) void ZVParentScriptClearVariablesOfObject(ZVObject *) {}

__attribute__((weak)) ZVStatement *ZVModeCreateStatement(int16_t)
{
    return nullptr;
}

__attribute__((weak)) ZVExpression *ZVModeCreateFunction(uint32_t)
{
    return nullptr;
}
