// The neutral bodies of the forward calls. Each is weak, so that its owner's definition replaces it.
#include "engine/objects/object_hooks.h"

#include "engine/objects/object.h"
#include "foundation/string.h"

__attribute__((weak)) void ZVParentScriptUseRelease(ZVParentScriptUse *) {}

__attribute__((weak)) bool ZVParentScriptUseClone(ZVParentScriptUse *, ZVObject *, ZVParentScriptUse *&r_use)
{
    r_use = nullptr;
    return true;
}

__attribute__((weak)) ZVObject *ZVParentScriptUseGetObject(ZVParentScriptUse *)
{
    return nullptr;
}

__attribute__((weak)) void ZVParentScriptFlushObject(ZVObject *) {}

__attribute__((weak)) bool ZVCustomPropertySetsCopy(ZVCustomPropertySet *, ZVCustomPropertySet *&r_copy)
{
    r_copy = nullptr;
    return true;
}

__attribute__((weak)) void ZVCustomPropertySetsFree(ZVCustomPropertySet *) {}

__attribute__((weak)) void ZVScriptHandlerListDestroy(ZVScriptHandlerList *) {}

__attribute__((weak)) bool ZVScriptHandlerListHasScriptLocals(ZVScriptHandlerList *)
{
    return false;
}

__attribute__((weak)) bool ZVScriptHandlerListParse(ZVObject *, ZVStringRef, ZVScriptHandlerList *&r_list)
{
    r_list = nullptr;
    return false;
}

__attribute__((weak)) bool ZVScriptHandlerListHasMessageHandler(ZVScriptHandlerList *, ZVNameRef)
{
    return false;
}

__attribute__((weak)) void ZVParseErrorsAddObjectLine(ZVObject *, ZVStringRef &r_text)
{
    r_text = ZVValueRetain(kZVEmptyString);
}

__attribute__((weak)) void ZVSelectedListRemove(ZVObject *, bool) {}
__attribute__((weak)) void ZVUndoListRemove(ZVObject *) {}
__attribute__((weak)) void ZVSocketsCloseForObject(ZVObject *) {}
__attribute__((weak)) void ZVDebugClearBreakpoints(ZVObject *) {}
__attribute__((weak)) void ZVU_script_rings_remove_object(ZVObject *) {}

__attribute__((weak)) uint32_t ZVStackNewObjectId(ZVObject *)
{
    return 0;
}

__attribute__((weak)) void ZVStackUncacheObjectId(ZVObject *, ZVObject *) {}

__attribute__((weak)) bool ZVStackGetShowInvisibles(ZVObject *)
{
    return false;
}

__attribute__((weak)) bool ZVStackGetHCAddressing(ZVObject *)
{
    return false;
}

__attribute__((weak)) ZVStringRef ZVStackGetFileName(ZVObject *)
{
    return nullptr;
}

__attribute__((weak)) bool ZVStackIsMainStack(ZVObject *)
{
    return true;
}

__attribute__((weak)) ZVObject *ZVEngineGetDefaultStack()
{
    return nullptr;
}

__attribute__((weak)) void ZVEngineForgetErrorObject(ZVObject *) {}
__attribute__((weak)) void ZVEngineForgetMouseObject(ZVObject *) {}

__attribute__((weak)) bool ZVEngineIsPopupOrGrabObject(ZVObject *)
{
    return false;
}

__attribute__((weak)) void ZVExecErrorsAddWithValue(uint32_t, uint32_t, uint32_t, ZVValueRef) {}
__attribute__((weak)) void ZVExecErrorsClear() {}

__attribute__((weak)) uint32_t ZVEngineGetModifierState()
{
    return 0;
}

__attribute__((weak)) void ZVStackFocusNextOnCurrentCard(ZVObject *, bool) {}

__attribute__((weak)) bool ZVStackListHandleAccelerator(uint32_t, uint32_t)
{
    return false;
}

__attribute__((weak)) bool ZVMenuGrabKeyDown(ZVObject *, ZVStringRef, uint32_t)
{
    return false;
}

__attribute__((weak)) bool ZVMenuGrabMouseEvent(ZVObject *, uint32_t, int32_t, int32_t, uint32_t)
{
    return false;
}

__attribute__((weak)) void ZVMenuGrabEnd(ZVObject *, bool, bool) {}
__attribute__((weak)) void ZVEngineSetDragSource(ZVObject *) {}

__attribute__((weak)) bool ZVParameterChainCreateWithValues(const ZVValueRef *, uint32_t, ZVParameter *&r_chain)
{
    r_chain = nullptr;
    return true;
}

__attribute__((weak)) void ZVParameterChainDelete(ZVParameter *) {}

__attribute__((weak)) bool ZVEngineGetPassedFlag()
{
    return false;
}

__attribute__((weak)) void ZVEngineClearPassedFlag() {}

__attribute__((weak)) bool ZVObjectHasPrivateHandler(ZVObject *, ZVNameRef)
{
    return false;
}

__attribute__((weak)) void ZVObjectListenersSignal() {}

__attribute__((weak)) void ZVScreenDelayMessage(ZVObject *, ZVNameRef, uint32_t, ZVParameter *) {}

// The message path defines these two members.
__attribute__((weak)) void ZVObject::SendErrorDialog() {}

__attribute__((weak)) bool ZVObject::ExecuteMessageScript(ZVStringRef, ZVParameter *)
{
    return false;
}

__attribute__((weak)) void ZVScreenCancelMessages(ZVObject *, ZVNameRef) {}

__attribute__((weak)) bool ZVObjectComputeFont(ZVObject *, ZVFont *&r_font)
{
    r_font = nullptr;
    return true;
}

__attribute__((weak)) void ZVFontRelease(ZVFont *) {}

__attribute__((weak)) ZVImagePattern *ZVImagePatternListAcquire(uint32_t, ZVObject *)
{
    return nullptr;
}

__attribute__((weak)) void ZVImagePatternListRelease(ZVImagePattern *) {}
__attribute__((weak)) void ZVNativeLayerDestroy(ZVNativeLayer *) {}
__attribute__((weak)) void ZVNativeLayerAttach(ZVNativeLayer *) {}
__attribute__((weak)) void ZVNativeLayerDetach(ZVNativeLayer *) {}
