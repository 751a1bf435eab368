#include "engine/exec/exec_arrange.h"

#include "engine/exec/exec_creation.h"
#include "engine/objects/chunk_type.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/objects/property_id.h"
#include "engine/objects/property_table.h"
#include "engine/objects/selection_list.h"
#include "engine/objects/stack_list.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_private.h"

namespace
{

void SetItToLongId(ZVExecContext &x_context, ZVObject *p_object)
{
    ZVAutoRelease<ZVStringRef> t_id;
    if (p_object->GetNames(kZVObjectNameFormLongId, t_id.Out()))
        x_context.SetIt(t_id.Get());
}

// Objects of the types below a card's marked-card type go only into a stack; controls go into a stack, a
// card or a group.
bool MayGoInto(ZVObject *p_object, ZVObject *p_destination)
{
    uint32_t t_type = p_destination->GetType();
    if (p_object->GetType() < kZVChunkTypeMarkedCard)
        return t_type == kZVChunkTypeStack;
    return t_type == kZVChunkTypeStack || t_type == kZVChunkTypeCard || t_type == kZVChunkTypeGroup;
}

void CopyOrCutToContainer(ZVExecContext &x_context, ZVObject *const *p_objects, uint32_t p_count,
                          ZVObject *p_destination, bool p_cut)
{
    for (uint32_t i = 0; i < p_count; i++)
        if (!MayGoInto(p_objects[i], p_destination))
        {
            x_context.Throw(kZVExecErrorCopyContainer);
            return;
        }
    ZVObject *t_last = nullptr;
    for (uint32_t i = 0; i < p_count; i++)
    {
        ZVObject *t_object = p_objects[i];
        ZVObjectHandle t_source = t_object->GetStack();
        ZVStack *t_source_stack = ZVStackFromObject(t_source.Get());
        if (t_source_stack != nullptr && t_source_stack->IsPasswordProtected() && !t_source_stack->IsUnlocked())
        {
            x_context.SetResultNativeString("can't cut object (stack is password protected)");
            continue;
        }
        uint32_t t_type = t_object->GetType();
        if (t_type == kZVChunkTypeCard)
        {
            // Cutting a card into another stack does nothing; a copy is a clone in the destination.
            if (p_cut)
                continue;
            ZVStack *t_stack = ZVStackFromObject(p_destination);
            ZVCard *t_card = ZVCardCast(t_object);
            if (t_stack == nullptr || t_card == nullptr)
                continue;
            ZVObjectHandle t_default(ZVEngineGetDefaultStack());
            ZVEngineSetDefaultStack(t_stack);
            if (t_stack->IsEditingGroup())
                ZVStackStopEditingGroup(t_stack);
            ZVCard *t_copy = t_card->Clone(true, true, t_stack);
            if (t_default.IsValid())
                ZVEngineSetDefaultStack(t_default.Get());
            if (t_copy != nullptr)
                t_last = t_copy;
            continue;
        }
        if (ZVChunkTypeIsControl(t_type))
        {
            // The copy of a control is its class's operation; none is made without one.
            if (p_cut)
                continue;
            x_context.Throw(kZVExecErrorCopyType);
            return;
        }
        x_context.Throw(kZVExecErrorCopyType);
        return;
    }
    if (t_last != nullptr)
        SetItToLongId(x_context, t_last);
}

} // namespace

void ZVInterfaceExecCopyObjectsToContainer(ZVExecContext &x_context, ZVObject *const *p_objects, uint32_t p_count,
                                           ZVObject *p_destination)
{
    CopyOrCutToContainer(x_context, p_objects, p_count, p_destination, false);
}

void ZVInterfaceExecCutObjectsToContainer(ZVExecContext &x_context, ZVObject *const *p_objects, uint32_t p_count,
                                          ZVObject *p_destination)
{
    CopyOrCutToContainer(x_context, p_objects, p_count, p_destination, true);
}

// ---- Groups.

void ZVInterfaceExecGroupObjects(ZVExecContext &x_context, ZVObject *const *p_objects, uint32_t p_count)
{
    ZVObject *t_card = nullptr;
    for (uint32_t i = 0; i < p_count; i++)
    {
        ZVObject *t_owner = p_objects[i]->GetOwner();
        if (t_owner == nullptr || t_owner->GetType() != kZVChunkTypeCard)
        {
            x_context.Throw(kZVExecErrorGroupNotOnCard);
            return;
        }
        if (t_card != nullptr && t_owner != t_card)
        {
            x_context.Throw(kZVExecErrorGroupOtherCard);
            return;
        }
        t_card = t_owner;
    }
    // The objects become the selection and are grouped as a selection is: the group comes from the spare
    // groups or the template, the controls keep their layer order, and the new group is what stays selected.
    g_selected_list.Clear(false);
    for (uint32_t i = 0; i < p_count; i++)
        if (!g_selected_list.Contains(p_objects[i]) && !g_selected_list.Add(p_objects[i], false))
        {
            g_selected_list.Clear(false);
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
    ZVObject *t_group = nullptr;
    if (!g_selected_list.Group(x_context, t_group) || t_group == nullptr)
    {
        if (!x_context.HasError())
            x_context.SetStatus(kZVExecStatusError);
        return;
    }
    g_selected_list.Clear(false);
    SetItToLongId(x_context, t_group);
}

void ZVInterfaceExecGroupSelection(ZVExecContext &x_context)
{
    ZVObject *t_group = nullptr;
    if (!g_selected_list.Group(x_context, t_group))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    if (t_group != nullptr)
        SetItToLongId(x_context, t_group);
    else
        x_context.SetItToEmpty();
}

void ZVInterfaceExecUngroupGroup(ZVExecContext &x_context, ZVObject *)
{
    // Only the group class can hand its children back to the card.
    x_context.SetStatus(kZVExecStatusError);
}

void ZVInterfaceExecUngroupSelection(ZVExecContext &x_context)
{
    if (ZVEngineGetTopStack() == nullptr)
        return;
    ZVObjectHandle t_handle = g_selected_list.First();
    ZVObject *t_first = t_handle.Get();
    if (t_first == nullptr || t_first->GetType() != kZVChunkTypeGroup)
    {
        x_context.Throw(kZVExecErrorUngroupNotGroup);
        return;
    }
    ZVInterfaceExecUngroupGroup(x_context, t_first);
}

void ZVInterfaceExecPlace(ZVExecContext &x_context, ZVObject *p_group, ZVObject *p_card)
{
    ZVCard *t_card = ZVCardCast(p_card);
    if (t_card == nullptr)
    {
        x_context.Throw(kZVExecErrorPlaceNotCard);
        return;
    }
    ZVObjectHandle t_group_stack = p_group->GetStack();
    if (t_group_stack.Get() != t_card->GetStackObject() || t_card->HasObjectRef(p_group))
    {
        x_context.Throw(kZVExecErrorPlaceTwice);
        return;
    }
    p_group->SetFlag(kZVGroupFlagShared, true);
    t_card->AddObjectRef(p_group);
}

// ---- Selection.

void ZVInterfaceExecSelectEmpty(ZVExecContext &)
{
    ZVSelectedListClear(true);
}

void ZVInterfaceExecSelectObjects(ZVExecContext &x_context, ZVObject *const *p_objects, uint32_t p_count)
{
    for (uint32_t i = 0; i < p_count; i++)
        if (!p_objects[i]->IsOpen() && p_objects[i]->GetId() != 0)
        {
            x_context.Throw(kZVExecErrorSelectNotOpen);
            return;
        }
    ZVSelectedListClear(false);
    for (uint32_t i = 0; i < p_count; i++)
        ZVSelectedListAdd(p_objects[i], i + 1 == p_count);
}

// ---- Move.

namespace
{

ZVPoint ObjectLocation(ZVObject *p_object)
{
    const ZVRectangle &t_rect = p_object->GetRect();
    return ZVPoint{int16_t(t_rect.x + t_rect.width / 2), int16_t(t_rect.y + t_rect.height / 2)};
}

void LandOn(ZVExecContext &x_context, ZVObject *p_object, ZVPoint p_point)
{
    ZVObjectSetPointProp(p_object, x_context, 0, kZVPropertyIdLocation, false, &p_point);
}

} // namespace

void ZVInterfaceExecMoveObjectAlong(ZVExecContext &x_context, ZVObject *p_object, const ZVPoint *p_points,
                                    uint32_t p_count, bool p_relative, double, uint32_t, bool, bool)
{
    if (p_count == 0)
        return;
    ZVPoint t_start = ObjectLocation(p_object);
    ZVPoint t_end = p_points[p_count - 1];
    if (p_relative)
    {
        // The offsets add up from the object's location.
        t_end = t_start;
        for (uint32_t i = 0; i < p_count; i++)
        {
            t_end.x = int16_t(t_end.x + p_points[i].x);
            t_end.y = int16_t(t_end.y + p_points[i].y);
        }
    }
    // The screen has no animation: the object ends where the path ends, as a finished move leaves it.
    LandOn(x_context, p_object, t_end);
}

void ZVInterfaceExecMoveObjectBetween(ZVExecContext &x_context, ZVObject *p_object, ZVPoint, ZVPoint p_to, double,
                                      uint32_t, bool, bool)
{
    LandOn(x_context, p_object, p_to);
}
