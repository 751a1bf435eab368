/*
 * Supplies the fallback behind each entry of ZVStackObjectServices and defines the seam that
 * carries them, labelled "stack objects". Lookups answer null, questions answer false or 0, and
 * actions return without doing anything. No default looks at the stack, card or object it is
 * given, so null arguments make no difference here. Only two defaults write to an output argument
 * before they answer. The functions reach callers through kDefaults, which ties each one to its
 * entry by position alone.
 */
#include "engine/objects/stack_object_services.h"

static ZVObject *DefaultStackGetCurrentCard(ZVObject *)
{
    return nullptr;
}

static ZVObject *DefaultStackFindCardById(ZVObject *, uint32_t)
{
    return nullptr;
}

static ZVObject *DefaultStackFindControlById(ZVObject *, uint32_t, uint32_t, bool)
{
    return nullptr;
}

static ZVObject *DefaultStackFindStackByName(ZVObject *, ZVNameRef)
{
    return nullptr;
}

// Each call answers the same 0, so two objects that ask in turn do not get distinct ids.
static uint32_t DefaultStackNewObjectId(ZVObject *)
{
    return 0;
}

// Null here means that there is no slot at all, which differs from a slot holding a null cache. A
// caller has to test the outer pointer before it dereferences it.
static ZVStackIdCache **DefaultStackGetIdCacheSlot(ZVObject *)
{
    return nullptr;
}

static ZVStringRef DefaultStackGetFileName(ZVObject *)
{
    return nullptr;
}

static bool DefaultStackIsMainStack(ZVObject *)
{
    return false;
}

static bool DefaultStackGetHCAddressing(ZVObject *)
{
    return false;
}

static bool DefaultStackGetShowInvisibles(ZVObject *)
{
    return false;
}

static bool DefaultStackIsEditingGroup(ZVObject *)
{
    return false;
}

static bool DefaultStackIsUnlocked(ZVObject *)
{
    return false;
}

static uint32_t DefaultStackGetCurrentTool(ZVObject *)
{
    return 0;
}

// 0 equals kZVStackModeClosed, which agrees with the null window that DefaultStackGetWindow
// answers.
static uint32_t DefaultStackGetMode(ZVObject *)
{
    return 0;
}

static void DefaultStackSecureScript(ZVObject *, ZVObject *)
{
}

static void DefaultStackUnsecureScript(ZVObject *, ZVObject *)
{
}

static void DefaultStackSetCard(ZVObject *, ZVObject *, uint32_t)
{
}

static void DefaultStackRemoveControl(ZVObject *, ZVObject *)
{
}

static void DefaultStackResetCursor(ZVObject *, bool)
{
}

static void DefaultStackUpdateMenuBar(ZVObject *)
{
}

static void *DefaultStackGetWindow(ZVObject *)
{
    return nullptr;
}

static void *DefaultStackGetParentWindow(ZVObject *)
{
    return nullptr;
}

static void DefaultStackEnableWindow(ZVObject *, bool)
{
}

static void DefaultStackOpenInMode(ZVObject *, uint32_t)
{
}

static void DefaultStackReopen(ZVObject *)
{
}

static void DefaultStackReopenInMode(ZVObject *)
{
}

static void DefaultStackDirtyRect(ZVObject *, const ZVRectangle &)
{
}

static void DefaultStackDirtyAll(ZVObject *)
{
}

static void DefaultStackApplyPendingUpdates(ZVObject *)
{
}

static bool DefaultStackTakePendingReshape(ZVObject *)
{
    return false;
}

static void DefaultStackUpdateRectFromWindow(ZVObject *)
{
}

// The count is cleared although the answer is false, so a caller that adds it up without testing
// the result adds 0, not an uninitialised value.
static bool DefaultCardCountObjects(ZVObject *, uint32_t, uint32_t, ZVObject *, uint32_t &r_count, bool)
{
    r_count = 0;
    return false;
}

static uint32_t DefaultCardRelayer(ZVObject *, ZVObject *, uint32_t)
{
    return 0;
}

static void DefaultCardReplaceControlId(ZVObject *, uint32_t, uint32_t)
{
}

static void DefaultCardRemoveObjectRef(ZVObject *, ZVObject *)
{
}

static ZVObject *DefaultDispatcherGetHomeStack()
{
    return nullptr;
}

static bool DefaultDispatcherIsTransientStack(ZVObject *)
{
    return false;
}

// The colour is left untouched, so a caller may read it only after a true answer.
static bool DefaultDispatcherGetDefaultColor(uint32_t, ZVColor &)
{
    return false;
}

static ZVTextStyle DefaultDispatcherGetDefaultTextStyle()
{
    return 0;
}

// The pointer is nulled as well as refused, so the caller never holds an indeterminate pickle.
static bool DefaultObjectPickleCreate(ZVObjectPickle *&r_pickle)
{
    r_pickle = nullptr;
    return false;
}

static bool DefaultObjectPickleWrite(ZVObjectPickle *, ZVObject *, ZVObject *)
{
    return false;
}

// Writes nothing to the data reference; after false it still holds what the caller put there.
static bool DefaultObjectPickleFinish(ZVObjectPickle *, ZVDataRef &)
{
    return false;
}

// The order must follow the struct's declaration. Neighbours with the same signature, such as the
// main-stack and HC-addressing questions, could be swapped without a compile error, and entries
// left off the end would become null pointers.
static constexpr ZVStackObjectServices kDefaults = {
    DefaultStackGetCurrentCard,
    DefaultStackFindCardById,
    DefaultStackFindControlById,
    DefaultStackFindStackByName,
    DefaultStackNewObjectId,
    DefaultStackGetIdCacheSlot,
    DefaultStackGetFileName,
    DefaultStackIsMainStack,
    DefaultStackGetHCAddressing,
    DefaultStackGetShowInvisibles,
    DefaultStackIsEditingGroup,
    DefaultStackIsUnlocked,
    DefaultStackGetCurrentTool,
    DefaultStackGetMode,
    DefaultStackSecureScript,
    DefaultStackUnsecureScript,
    DefaultStackSetCard,
    DefaultStackRemoveControl,
    DefaultStackResetCursor,
    DefaultStackUpdateMenuBar,
    DefaultStackGetWindow,
    DefaultStackGetParentWindow,
    DefaultStackEnableWindow,
    DefaultStackOpenInMode,
    DefaultStackReopen,
    DefaultStackReopenInMode,
    DefaultStackDirtyRect,
    DefaultStackDirtyAll,
    DefaultStackApplyPendingUpdates,
    DefaultStackTakePendingReshape,
    DefaultStackUpdateRectFromWindow,
    DefaultCardCountObjects,
    DefaultCardRelayer,
    DefaultCardReplaceControlId,
    DefaultCardRemoveObjectRef,
    DefaultDispatcherGetHomeStack,
    DefaultDispatcherIsTransientStack,
    DefaultDispatcherGetDefaultColor,
    DefaultDispatcherGetDefaultTextStyle,
    DefaultObjectPickleCreate,
    DefaultObjectPickleWrite,
    DefaultObjectPickleFinish,
};

// constinit makes the compiler refuse any start-up code for the seam, so static constructors in
// other source files can already use it.
constinit ZVSeam<ZVStackObjectServices> g_zv_stack_object_services("stack objects", kDefaults);
