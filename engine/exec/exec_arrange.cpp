#include "engine/exec/exec_arrange.h"

#include <new>
#include <vector>

#include "engine/controls/group.h"
#include "engine/exec/exec_creation.h"
#include "engine/controls/control.h"
#include "engine/media/audio_clip.h"
#include "engine/media/video_clip.h"
#include "engine/objects/chunk_type.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/objects/property_id.h"
#include "engine/objects/property_table.h"
#include "engine/objects/redraw.h"
#include "engine/objects/selection_list.h"
#include "engine/objects/stack_list.h"
#include "engine/runtime/screen.h"
#include "engine/script/exec_context.h"
#include "engine/script/statement.h"
#include "engine/stacks/card.h"
#include "engine/stacks/field_roles.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_private.h"
#include "engine/text/field.h"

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

// Whether the destination is the control or lies inside it: a group cannot hold a copy of itself made
// while it is its own owner.
bool HoldsDestination(ZVObject *p_object, ZVObject *p_destination)
{
    if (!ZVChunkTypeIsControl(p_object->GetType()))
        return false;
    for (ZVObject *t_owner = p_destination; t_owner != nullptr; t_owner = t_owner->GetOwner())
        if (t_owner == p_object)
            return true;
    return false;
}

// The controls a copy into a container makes: every kind but menus and magnifiers.
bool IsCopyableControl(uint32_t p_type)
{
    return ZVChunkTypeIsControl(p_type) && p_type != kZVChunkTypeMenu && p_type != kZVChunkTypeMagnifier;
}

// A clip copied goes as a copy, a clip cut leaves its stack; either way it joins the destination's clips.
ZVObject *MoveClip(ZVObject *p_clip, ZVStack *p_destination, bool p_cut)
{
    ZVStack *t_source = ZVStackFromObject(p_clip->GetOwner());
    if (p_clip->GetType() == kZVChunkTypeAudioClip)
    {
        ZVAudioClip *t_clip = static_cast<ZVAudioClip *>(p_clip);
        if (p_cut && t_source != nullptr)
            t_source->RemoveAudioClip(t_clip);
        ZVAudioClip *t_moved = p_cut ? t_clip : new (std::nothrow) ZVAudioClip(*t_clip);
        if (t_moved != nullptr)
        {
            if (p_cut && t_source != p_destination)
                ZVStackSetObjectId(t_moved, p_destination->NewObjectId());
            p_destination->AppendAudioClip(t_moved);
        }
        return t_moved;
    }
    ZVVideoClip *t_clip = static_cast<ZVVideoClip *>(p_clip);
    if (p_cut && t_source != nullptr)
        t_source->RemoveVideoClip(t_clip);
    ZVVideoClip *t_moved = p_cut ? t_clip : new (std::nothrow) ZVVideoClip(*t_clip);
    if (t_moved != nullptr)
    {
        if (p_cut && t_source != p_destination)
            ZVStackSetObjectId(t_moved, p_destination->NewObjectId());
        p_destination->AppendVideoClip(t_moved);
    }
    return t_moved;
}

// The copy of a control made in the destination (a stack means its current card), at its top layer: the
// control's class makes it in the control's owner, so the destination stands in as that owner meanwhile.
ZVObject *CopyControlInto(ZVControl *p_control, ZVObject *p_destination)
{
    ZVObject *t_owner = p_destination;
    if (ZVStack *t_stack = ZVStackFromObject(p_destination))
        t_owner = t_stack->GetCurrentCard();
    if (t_owner == nullptr)
        return nullptr;
    ZVObjectHandle t_old_owner = p_control->GetOwnerHandle();
    ZVRedrawLockScreen();
    p_control->SetOwner(t_owner);
    ZVControl *t_copy = p_control->Clone(true, 0, false);
    p_control->SetOwner(t_old_owner.Get());
    ZVRedrawUnlockScreen();
    return t_copy;
}

void CopyOrCutToContainer(ZVExecContext &x_context, ZVObject *const *p_objects, uint32_t p_count,
                          ZVObject *p_destination, bool p_cut)
{
    for (uint32_t i = 0; i < p_count; i++)
        if (!MayGoInto(p_objects[i], p_destination) || HoldsDestination(p_objects[i], p_destination))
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
        if (t_type == kZVChunkTypeAudioClip || t_type == kZVChunkTypeVideoClip)
        {
            ZVStack *t_stack = ZVStackFromObject(p_destination);
            ZVObject *t_moved = t_stack != nullptr ? MoveClip(t_object, t_stack, p_cut) : nullptr;
            if (t_moved == nullptr)
            {
                x_context.SetStatus(kZVExecStatusError);
                return;
            }
            t_last = t_moved;
            continue;
        }
        if (IsCopyableControl(t_type))
        {
            // Cutting a control into a container does nothing.
            if (p_cut)
                continue;
            ZVControl *t_control = ZVControlCast(t_object);
            ZVObject *t_copy = t_control != nullptr ? CopyControlInto(t_control, p_destination) : nullptr;
            if (t_copy == nullptr)
            {
                x_context.SetStatus(kZVExecStatusError);
                return;
            }
            t_last = t_copy;
            continue;
        }
        // Stacks, backgrounds, menus and magnifiers.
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

// The group's controls go back to its stack's current card, on top in their layer order (and into the
// stack's control list where the group lay), and become the selection; the group itself is deleted without messages (it never
// held anything but them). A group that is not on the current card (nested, or on another card) is not
// ungrouped: the statement ends in error.
void ZVInterfaceExecUngroupGroup(ZVExecContext &x_context, ZVObject *p_group)
{
    ZVGroup *t_group = ZVGroupCast(p_group);
    ZVStack *t_stack = t_group != nullptr ? ZVStackFromObject(t_group->GetStack().Get()) : nullptr;
    ZVCard *t_card = t_stack != nullptr ? t_stack->GetCurrentCard() : nullptr;
    if (t_card == nullptr || !t_card->HasObjectRef(t_group))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    g_selected_list.Clear(false);
    t_card->RemoveObjectRef(t_group, true);
    // A shared background leaves the other cards as well: it is about to be gone.
    if (ZVCard *t_cards = t_stack->GetCardList())
    {
        ZVCard *t_other = t_cards;
        do
        {
            if (t_other->HasObjectRef(t_group))
                t_other->RemoveObjectRef(t_group, true);
            t_other = static_cast<ZVCard *>(t_other->Next());
        } while (t_other != t_cards);
    }

    std::vector<ZVControl *> t_children;
    while (ZVControl *t_child = t_group->GetControlsHead())
    {
        t_group->RemoveChild(t_child, true);
        t_children.push_back(t_child);
    }
    for (ZVControl *t_child : t_children)
    {
        // Unlinked from the group's ring it is a list of its own, spliced in before the group.
        t_group->InsertBefore(t_child);
        t_card->AddObjectRef(t_child);
        g_selected_list.Add(t_child, false);
    }
    t_stack->RemoveControl(t_group);
    t_group->RemoveReferences();
    t_group->ScheduleDelete(false);
    t_stack->DirtyAll();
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
    // The field holding the text selection loses it, and its card the keyboard focus.
    ZVField *t_field = ZVFieldCast(ZVFieldRolesGetSelectedField());
    if (t_field == nullptr)
        return;
    ZVObjectHandle t_handle = t_field->GetHandle();
    t_field->Unselect(true, false);
    if (!t_handle.IsValid())
        return;
    ZVObject *t_owner = t_field->GetOwner();
    while (t_owner != nullptr && t_owner->GetType() != kZVChunkTypeCard)
        t_owner = t_owner->GetOwner();
    if (ZVCard *t_card = ZVCardCast(t_owner))
        t_card->UnfocusKeyboard();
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

namespace
{

double DurationInSeconds(double p_duration, uint32_t p_unit)
{
    if (p_unit == kZVDelayUnitMilliseconds)
        return p_duration / 1000.0;
    if (p_unit == kZVDelayUnitSeconds)
        return p_duration;
    return p_duration / 60.0;
}

// The screen moves the object along the path; unless told not to, the command waits out the move
// (dispatching events), after which the object is at the path's end.
void MoveAlongPath(ZVExecContext &x_context, ZVObject *p_object, const std::vector<ZVPoint> &p_path,
                   double p_duration, uint32_t p_unit, bool p_waiting, bool p_messages)
{
    if (p_path.size() < 2)
        return;
    if (g_engine.screen == nullptr)
    {
        LandOn(x_context, p_object, p_path.back());
        return;
    }
    double t_seconds = DurationInSeconds(p_duration > 0 ? p_duration : 0, p_unit);
    ZVObjectHandle t_object = p_object->GetHandle();
    if (!g_engine.screen->StartMove(p_object, p_path.data(), uint32_t(p_path.size()), t_seconds, !p_messages))
        return;
    if (!p_waiting)
        return;
    bool t_aborted = g_engine.screen->Wait(t_seconds, true, false);
    if (t_object.IsValid() && g_engine.screen->IsMoving(t_object.Get()))
    {
        // The whole duration has passed: one more step finishes the move as the run loop would, with its
        // message; a move held by lockMoves is ended at its end point without one.
        double t_next = ZVSystemGetTime() + 1;
        if (!t_aborted)
            g_engine.screen->HandleMoves(ZVSystemGetTime(), t_next);
        if (t_object.IsValid())
            g_engine.screen->StopMove(t_object.Get(), true);
    }
    if (t_aborted)
        x_context.Throw(kZVExecErrorMoveInterrupted);
}

} // namespace

void ZVInterfaceExecMoveObjectAlong(ZVExecContext &x_context, ZVObject *p_object, const ZVPoint *p_points,
                                    uint32_t p_count, bool p_relative, double p_duration, uint32_t p_unit,
                                    bool p_waiting, bool p_messages)
{
    if (p_count == 0)
        return;
    std::vector<ZVPoint> t_path;
    ZVPoint t_start = ObjectLocation(p_object);
    if (p_relative)
    {
        // Each offset goes on from where the one before it ended, starting at the object's location.
        t_path.push_back(t_start);
        ZVPoint t_at = t_start;
        for (uint32_t i = 0; i < p_count; i++)
        {
            t_at = ZVPoint{int16_t(t_at.x + p_points[i].x), int16_t(t_at.y + p_points[i].y)};
            t_path.push_back(t_at);
        }
    }
    else
    {
        if (p_count == 1)
            t_path.push_back(t_start);
        t_path.insert(t_path.end(), p_points, p_points + p_count);
    }
    MoveAlongPath(x_context, p_object, t_path, p_duration, p_unit, p_waiting, p_messages);
}

void ZVInterfaceExecMoveObjectBetween(ZVExecContext &x_context, ZVObject *p_object, ZVPoint p_from, ZVPoint p_to,
                                      double p_duration, uint32_t p_unit, bool p_waiting, bool p_messages)
{
    MoveAlongPath(x_context, p_object, std::vector<ZVPoint>{p_from, p_to}, p_duration, p_unit, p_waiting,
                  p_messages);
}
