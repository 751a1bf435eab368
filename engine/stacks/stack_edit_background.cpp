// Edit-background mode: while a group is edited its controls are the stack's control list and lie on a
// temporary card that stands in for the current card; the stack's own lists wait aside until editing stops,
// when whatever the temporary card then holds (new controls included) becomes the group's children.

#include <vector>

#include "engine/objects/engine_globals.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/selection_list.h"
#include "engine/stacks/card.h"
#include "engine/stacks/object_templates.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_private.h"
#include "engine/controls/group.h"
#include "foundation/string.h"

// The temporary card's script: a script edited there is dropped with the card.
static const char kZVEditBackgroundCardScript[] = "This is not the card script, and all changes to this script\n"
                                                  "will be discarded when you stop editing this background.";

void ZVStackStartEditingGroup(ZVStack *p_stack, ZVObject *p_group)
{
    ZVStackEditState::Start(p_stack, p_group);
}

void ZVStackStopEditingGroup(ZVStack *p_stack)
{
    ZVStackEditState::Stop(p_stack);
}

void ZVStackEditState::Start(ZVStack *p_stack, ZVObject *p_group)
{
    ZVGroup *t_group = ZVGroupCast(p_group);
    if (t_group == nullptr || !p_stack->IsOpen() || p_stack->m_current_card == nullptr)
        return;
    ZVObjectHandle t_group_handle(t_group);
    ZVObjectHandle t_stack_handle(p_stack);
    if (p_stack->m_edited_group != nullptr)
        Stop(p_stack);
    else
    {
        g_selected_list.Clear(false);
        if (p_stack->GetState(kZVObjectStateKeyFocused))
            p_stack->m_current_card->KeyUnfocus();
    }
    // Stopping may have run handlers that closed the stack or deleted the group.
    if (!t_stack_handle.IsValid() || !p_stack->IsOpen() || p_stack->m_current_card == nullptr || !t_group_handle.IsValid())
        return;

    ZVCard *t_card = ZVTemplateCopyCard(p_stack);
    if (t_card == nullptr)
        return;
    ZVCard *t_current = p_stack->m_current_card;
    t_current->Close();
    ZVScreenCancelMessages(t_current, nullptr);

    p_stack->m_edited_group = t_group;
    p_stack->m_saved_controls = p_stack->m_controls;
    p_stack->m_saved_current_card = t_current;
    p_stack->m_saved_cards = p_stack->m_cards;
    p_stack->UncacheObjectId(t_current);
    p_stack->m_controls = t_group->GetControlsHead();
    t_group->SetControls(nullptr);

    // The stand-in has the current card's id, so that "this card" and ids found through it still name it.
    t_card->SetOwner(p_stack);
    ZVStackSetObjectId(t_card, t_current->GetId());
    ZVAutoRelease<ZVStringRef> t_script;
    if (ZVStringCreateWithCString(kZVEditBackgroundCardScript, t_script.Out()))
        t_card->SetScriptText(t_script.Get());
    p_stack->m_cards = nullptr;
    t_card->AppendTo(p_stack->m_cards);
    p_stack->m_current_card = t_card;
    p_stack->m_edit_card = t_card;
    if (ZVObject *t_head = p_stack->m_controls)
    {
        ZVObject *t_each = t_head;
        do
        {
            t_card->AddObjectRef(t_each);
            t_each = static_cast<ZVObject *>(t_each->Next());
        } while (t_each != t_head);
    }
    t_card->Open();
    t_card->SetSize(p_stack->m_rect.width, p_stack->m_rect.height);
    p_stack->DirtyAll();
    p_stack->MarkTitleStale();
}

void ZVStackEditState::Stop(ZVStack *p_stack)
{
    if (p_stack->m_edited_group == nullptr)
        return;
    g_selected_list.Clear(false);
    ZVCard *t_card = p_stack->m_edit_card;
    ZVGroup *t_group = ZVGroupCast(p_stack->m_edited_group);
    if (t_card != nullptr)
        t_card->Close();

    // The temporary card's entries, bottom to top, are the group's children from now on; a control that
    // was deleted meanwhile has left both the card and the list.
    std::vector<ZVObject *> t_children;
    if (t_card != nullptr)
        if (ZVControlRef *t_head = t_card->GetObjectRefs())
        {
            ZVControlRef *t_entry = t_head;
            do
            {
                if (ZVObject *t_control = t_entry->GetControl())
                    t_children.push_back(t_control);
                t_entry = t_entry->NextRef();
            } while (t_entry != t_head);
        }
    ZVObject *t_ring = nullptr;
    for (ZVObject *t_control : t_children)
    {
        t_control->RemoveFrom(p_stack->m_controls);
        t_control->AppendTo(t_ring);
    }
    // Anything left in the list was on no card of the group: it stays with the stack rather than be lost.
    std::vector<ZVObject *> t_strays;
    while (ZVObject *t_stray = p_stack->m_controls)
    {
        t_stray->RemoveFrom(p_stack->m_controls);
        t_strays.push_back(t_stray);
    }

    p_stack->m_controls = p_stack->m_saved_controls;
    p_stack->m_cards = p_stack->m_saved_cards;
    p_stack->m_current_card = p_stack->m_saved_current_card;
    p_stack->m_saved_controls = nullptr;
    p_stack->m_saved_cards = nullptr;
    p_stack->m_saved_current_card = nullptr;
    p_stack->m_edited_group = nullptr;
    p_stack->m_edit_card = nullptr;
    for (ZVObject *t_stray : t_strays)
    {
        t_stray->SetOwner(p_stack);
        t_stray->AppendTo(p_stack->m_controls);
    }
    if (t_group != nullptr)
    {
        t_group->SetControls(static_cast<ZVControl *>(t_ring));
        t_group->ComputeRect(false);
    }
    if (t_card != nullptr)
        p_stack->UncacheObjectId(t_card);

    ZVCard *t_current = p_stack->m_current_card;
    if (t_current != nullptr && p_stack->IsOpen())
    {
        t_current->Open();
        t_current->SetSize(p_stack->m_rect.width, p_stack->m_rect.height);
    }
    p_stack->DirtyAll();
    if (t_card != nullptr)
    {
        t_card->RemoveReferences();
        t_card->ScheduleDelete(false);
    }
    // Taking the focus sends messages, whose handlers may delete the stack or the group.
    ZVObjectHandle t_stack_handle(p_stack);
    ZVObjectHandle t_group_handle(t_group);
    if (t_current != nullptr && p_stack->GetState(kZVObjectStateKeyFocused))
        t_current->KeyFocus();
    if (!t_stack_handle.IsValid())
        return;
    p_stack->MarkTitleStale();
    if (t_group != nullptr && t_group_handle.IsValid() && p_stack->IsOpen() && p_stack->GetMode() == kZVWindowModeTopLevel &&
        g_engine.tool == kZVToolPointer && t_group->IsSelectable(true))
        g_selected_list.Add(t_group, false);
}
