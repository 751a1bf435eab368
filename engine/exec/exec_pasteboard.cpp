// The clipboards and the drag board. The system clipboard's typed data and the drag board are not in this
// build: the forms that read them fail with a line naming the form and what it needs. Objects that scripts
// copy or cut go to the engine's own store in their private form (object pickles), which paste reads back
// onto the default stack's current card.
#include "engine/controls/control.h"
#include "engine/exec/exec_arrange.h"
#include "engine/exec/exec_containers.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/selection_list.h"
#include "engine/stacks/card.h"
#include "engine/stacks/object_pickle.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "foundation/data.h"
#include "foundation/name.h"
#include "engine/script/exec_context.h"
#include "engine/script/functions/function.h"
#include "engine/script/functions/function_bodies.h"
#include "foundation/value.h"

#include <vector>

namespace
{

// The engine's own clipboard store: the private object form of what was copied last; null when empty.
ZVDataRef s_private_objects = nullptr;

void StoreObjects(ZVDataRef p_data)
{
    ZVDataRef t_old = s_private_objects;
    s_private_objects = p_data;
    ZVValueRelease(t_old);
}

// Every object into one pickle; false (the store unchanged) when one cannot be written.
bool CopyToStore(ZVObject *const *p_objects, uint32_t p_count)
{
    ZVObjectPickle *t_pickle = nullptr;
    if (!ZVObjectPickleCreate(t_pickle) || t_pickle == nullptr)
        return false;
    bool t_ok = true;
    for (uint32_t i = 0; i < p_count && t_ok; i++)
    {
        ZVObject *t_owner = p_objects[i]->GetOwner();
        t_ok = ZVObjectPickleWrite(t_pickle, p_objects[i], t_owner != nullptr && t_owner->GetType() == kZVChunkTypeCard
                                                               ? t_owner
                                                               : nullptr);
    }
    ZVAutoRelease<ZVDataRef> t_data;
    if (!ZVObjectPickleFinish(t_pickle, t_data.Out()) || !t_ok)
        return false;
    StoreObjects(t_data.Take());
    return true;
}

} // namespace

void ZVPasteboardEvalClipboard(ZVExecContext &, ZVNameRef &r_kind)
{
    // What the store holds: objects, or nothing (the empty name).
    r_kind = ZVValueRetain(s_private_objects != nullptr ? ZVNAME("objects") : kZVEmptyName);
}

void ZVPasteboardEvalDragDestination(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the dragDestination", "the drag board");
}

void ZVPasteboardEvalDragSource(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the dragSource", "the drag board");
}

void ZVPasteboardEvalDropChunk(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the dropChunk", "the drag board");
}

void ZVPasteboardEvalDragboardKeys(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the keys of the dragData", "the drag board");
}

void ZVPasteboardEvalClipboardKeys(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the keys of the clipboardData", "the clipboards");
}

void ZVPasteboardEvalRawClipboardKeys(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the keys of the rawClipboardData", "the clipboards");
}

void ZVPasteboardEvalRawDragboardKeys(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the keys of the rawDragData", "the drag board");
}

void ZVPasteboardEvalFullClipboardKeys(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the keys of the fullClipboardData", "the clipboards");
}

void ZVPasteboardEvalFullDragboardKeys(ZVExecContext &x_context, ZVStringRef &)
{
    ZVFunctionNeedsSubsystem(x_context, "the keys of the fullDragData", "the drag board");
}

void ZVPasteboardEvalIsAmongDragboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is among the keys of the dragData", "the drag board");
}

void ZVPasteboardEvalIsNotAmongDragboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is not among the keys of the dragData", "the drag board");
}

void ZVPasteboardEvalIsAmongClipboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is among the keys of the clipboardData", "the clipboards");
}

void ZVPasteboardEvalIsNotAmongClipboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is not among the keys of the clipboardData", "the clipboards");
}

void ZVPasteboardEvalIsAmongRawClipboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is among the keys of the rawClipboardData", "the clipboards");
}

void ZVPasteboardEvalIsNotAmongRawClipboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is not among the keys of the rawClipboardData", "the clipboards");
}

void ZVPasteboardEvalIsAmongRawDragboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is among the keys of the rawDragData", "the drag board");
}

void ZVPasteboardEvalIsNotAmongRawDragboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is not among the keys of the rawDragData", "the drag board");
}

void ZVPasteboardEvalIsAmongFullClipboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is among the keys of the fullClipboardData", "the clipboards");
}

void ZVPasteboardEvalIsNotAmongFullClipboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is not among the keys of the fullClipboardData", "the clipboards");
}

void ZVPasteboardEvalIsAmongFullDragboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is among the keys of the fullDragData", "the drag board");
}

void ZVPasteboardEvalIsNotAmongFullDragboardKeys(ZVExecContext &x_context, ZVNameRef, bool &)
{
    ZVFunctionNeedsSubsystem(x_context, "is not among the keys of the fullDragData", "the drag board");
}

// ---- copy, cut and paste.

// Without targets copy and cut take the selected objects; selected text needs the fields' selections.
static bool SelectedObjects(std::vector<ZVObject *> &r_objects)
{
    for (ZVObjectHandle t_handle = g_selected_list.First(); t_handle.IsValid(); t_handle = g_selected_list.Next())
    {
        if (!r_objects.empty() && r_objects.front() == t_handle.Get())
            break;
        r_objects.push_back(t_handle.Get());
    }
    return !r_objects.empty();
}

void ZVPasteboardExecCopy(ZVExecContext &x_context)
{
    std::vector<ZVObject *> t_objects;
    if (!SelectedObjects(t_objects))
    {
        x_context.SetResultNativeString("not supported");
        return;
    }
    ZVPasteboardExecCopyObjects(x_context, t_objects.data(), uint32_t(t_objects.size()));
}

void ZVPasteboardExecCut(ZVExecContext &x_context)
{
    std::vector<ZVObject *> t_objects;
    if (!SelectedObjects(t_objects))
    {
        x_context.SetResultNativeString("not supported");
        return;
    }
    ZVPasteboardExecCutObjects(x_context, t_objects.data(), uint32_t(t_objects.size()));
}

void ZVPasteboardExecCopyObjects(ZVExecContext &x_context, ZVObject *const *p_objects, uint32_t p_count)
{
    if (!CopyToStore(p_objects, p_count))
        x_context.SetStatus(kZVExecStatusError);
}

void ZVPasteboardExecCutObjects(ZVExecContext &x_context, ZVObject *const *p_objects, uint32_t p_count)
{
    // The objects go only once their copy is safe in the store.
    if (!CopyToStore(p_objects, p_count))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVInterfaceExecDeleteObjects(x_context, p_objects, p_count);
}

void ZVPasteboardExecPaste(ZVExecContext &x_context)
{
    ZVStack *t_stack = ZVStackFromObject(ZVEngineGetDefaultStack());
    ZVCard *t_card = t_stack != nullptr ? t_stack->GetCurrentCard() : nullptr;
    if (s_private_objects == nullptr || t_card == nullptr)
    {
        x_context.SetItToEmpty();
        return;
    }
    ZVObjectPickleResult t_result;
    if (!ZVObjectPickleRead(s_private_objects, t_card, t_result))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // Controls are placed on the current card with new ids; what cannot be placed is deleted.
    ZVObject *t_last = nullptr;
    for (uint32_t i = 0; i < t_result.count; i++)
    {
        ZVObject *t_object = t_result.objects[i];
        ZVControl *t_control =
            ZVChunkTypeIsControl(t_object->GetType()) ? static_cast<ZVControl *>(t_object) : nullptr;
        if (t_control == nullptr)
        {
            delete t_object;
            continue;
        }
        t_control->SetOwner(t_card);
        // A copy whose id the stack already uses takes a new one on attaching: two objects must never share
        // an id.
        if (ZVStackFindObjectById(t_stack, t_control->GetType(), t_control->GetId()) != nullptr)
            t_control->SetId(0);
        t_control->Attach(1, false);
        t_last = t_control;
    }
    ZVObjectPickleResultFree(t_result);
    if (t_last == nullptr)
    {
        x_context.SetItToEmpty();
        return;
    }
    ZVAutoRelease<ZVStringRef> t_id;
    if (t_last->GetNames(kZVObjectNameFormLongId, t_id.Out()))
        x_context.SetIt(t_id.Get());
}
