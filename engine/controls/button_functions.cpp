// The free functions of buttons: the selectedButton function (the first hilited button of a radio family on
// a card, its background, or in a group, named by its number as a script would write it on the current
// card) and the activation of a button by its accelerator key.
#include "engine/controls/button.h"
#include "engine/controls/group.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/stack_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/functions/function_bodies.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "foundation/string_format.h"

namespace
{
// The object is neither a card nor a group.
constexpr uint32_t kErrorSelectedButtonObject = 527;

// The first hilited button of the family among the group's children, at any depth.
ZVButton *FindInGroup(ZVGroup *p_group, uint32_t p_family, uint32_t p_card_id)
{
    ZVControl *t_head = p_group->GetControlsHead();
    if (t_head == nullptr)
        return nullptr;
    ZVControl *t_child = t_head;
    do
    {
        if (ZVButton *t_button = ZVButtonCast(t_child))
        {
            if (t_button->GetFamily() == p_family && t_button->GetCardHilite(p_card_id))
                return t_button;
        }
        else if (ZVGroup *t_group = ZVGroupCast(t_child))
        {
            if (ZVButton *t_found = FindInGroup(t_group, p_family, p_card_id))
                return t_found;
        }
        t_child = static_cast<ZVControl *>(t_child->Next());
    } while (t_child != t_head);
    return nullptr;
}
} // namespace

void ZVInterfaceEvalSelectedButton(ZVExecContext &x_context, bool p_background, int32_t p_family,
                                   ZVStringRef &r_result)
{
    ZVStack *t_stack = ZVStackFromObject(ZVEngineGetDefaultStack());
    ZVCard *t_card = t_stack != nullptr ? t_stack->GetCurrentCard() : nullptr;
    bool t_made = t_card != nullptr ? t_card->GetSelectedButtonName(uint32_t(p_family), p_background, r_result)
                                    : ZVStringCopy(kZVEmptyString, r_result);
    if (!t_made)
        x_context.SetStatus(kZVExecStatusError);
}

void ZVInterfaceEvalSelectedButtonOf(ZVExecContext &x_context, bool p_background, int32_t p_family,
                                     ZVObject *p_object, uint32_t p_part, ZVStringRef &r_result)
{
    if (ZVCard *t_card = ZVCardCast(p_object))
    {
        if (!t_card->GetSelectedButtonName(uint32_t(p_family), p_background, r_result))
            x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVGroup *t_group = ZVGroupCast(p_object);
    if (t_group == nullptr)
    {
        x_context.Throw(kErrorSelectedButtonObject);
        return;
    }
    ZVStack *t_stack = ZVStackFromObject(t_group->GetStack().Get());
    ZVCard *t_current = t_stack != nullptr ? t_stack->GetCurrentCard() : nullptr;
    ZVButton *t_found = FindInGroup(t_group, uint32_t(p_family), p_part);
    bool t_made;
    if (t_found == nullptr || t_current == nullptr)
        t_made = ZVStringCopy(kZVEmptyString, r_result);
    else
    {
        uint32_t t_layer = p_background ? kZVCardLayerBackground : kZVCardLayerCard;
        uint32_t t_number = 0;
        t_current->CountObjects(kZVChunkTypeButton, t_layer, t_found, t_number, false);
        t_made = ZVStringFormat(r_result, p_background ? "bkgnd button %d" : "card button %d", t_number);
    }
    if (!t_made)
        x_context.SetStatus(kZVExecStatusError);
}

// ---- Accelerators.

void ZVButtonActivate(ZVObject *p_button, const ZVAccelerator &, bool, uint32_t p_key)
{
    // The stacks' accelerator tables may hold any control; only buttons are activated by a key.
    if (ZVButton *t_button = ZVButtonCast(p_button))
        t_button->Activate(p_key);
}
