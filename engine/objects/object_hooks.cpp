// The forward calls of the object base class: the adapter over the execution error list, and the neutral
// bodies of the calls into parts not built yet. Each neutral body is weak, so that its owner's definition
// replaces it.
#include "engine/objects/object_hooks.h"

#include "engine/objects/object.h"
#include "engine/script/error_list.h"
#include "foundation/string.h"

// Error numbers of the list are 16-bit; larger ones do not occur.
void ZVExecErrorsAddWithValue(uint32_t p_error, uint32_t p_line, uint32_t p_column, ZVValueRef p_hint)
{
    g_exec_errors.AddWithValue(uint16_t(p_error), p_line, p_column, p_hint);
}

// ---- Sockets.

__attribute__((weak)) void ZVSocketsCloseForObject(ZVObject *) {}

// ---- Stacks.

// ---- Engine state.

__attribute__((weak)) void ZVEngineForgetMouseObject(ZVObject *) {}

// ---- Keyboard and focus.

__attribute__((weak)) uint32_t ZVEngineGetModifierState()
{
    return 0;
}

__attribute__((weak)) void ZVStackFocusNextOnCurrentCard(ZVObject *, bool) {}

__attribute__((weak)) bool ZVButtonCascadeMouseDown(ZVObject *, int32_t, int32_t, uint32_t)
{
    return false;
}

__attribute__((weak)) bool ZVButtonCascadeMouseUp(ZVObject *, uint32_t)
{
    return false;
}

__attribute__((weak)) ZVObject *ZVButtonGetCascadeParent(ZVObject *)
{
    return nullptr;
}

__attribute__((weak)) void ZVEngineSetDragSource(ZVObject *) {}

// ---- Property listeners.

__attribute__((weak)) void ZVObjectListenersSignal() {}

// ---- Fonts, patterns, native layers.

__attribute__((weak)) void ZVFontRelease(ZVFont *) {}

__attribute__((weak)) ZVImagePattern *ZVImagePatternListAcquire(uint32_t, ZVObject *)
{
    return nullptr;
}

__attribute__((weak)) void ZVImagePatternListRelease(ZVImagePattern *) {}
__attribute__((weak)) void ZVNativeLayerDestroy(ZVNativeLayer *) {}
__attribute__((weak)) void ZVNativeLayerAttach(ZVNativeLayer *) {}
__attribute__((weak)) void ZVNativeLayerDetach(ZVNativeLayer *) {}
