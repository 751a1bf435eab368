/*
 * Switches button hilites within a group for one card, either from a property setter or as the
 * radio effect of a chosen button. The three setters differ just in the test they hand to a shared
 * walk, which gives every button child an explicit on or off, so the old choice is cleared in the
 * same pass. The radio function instead leaves the chosen button alone and turns off its radio
 * siblings. Both paths write through the button's per-card hilite call, which also redraws.
 */
#include "engine/controls/group_hilited_button.h"

#include "engine/controls/button.h"
#include "engine/controls/group.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/property_table.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

namespace
{

// Each button child in ring order, numbered from 1, with whether it is the one to hilite.
template <typename F> void SetEach(void *p_target, F &&p_is_chosen)
{
    // The target's object must be a group, as the cast relies on it, and its part carries the card
    // id.
    ZVObjectPropertyTarget *t_target = static_cast<ZVObjectPropertyTarget *>(p_target);
    ZVGroup *t_group = static_cast<ZVGroup *>(t_target->object);
    ZVControl *t_head = t_group->GetControlsHead();
    if (t_head == nullptr)
        return;
    uint32_t t_number = 0;
    ZVControl *t_child = t_head;
    do
    {
        // The next child is fetched before the hilite call, so the walk does not depend on the
        // current child afterwards.
        ZVControl *t_next = static_cast<ZVControl *>(t_child->Next());
        if (t_child->GetType() == kZVChunkTypeButton)
        {
            // Other kinds of control do not use up a number: in field, button, field, button the
            // buttons are 1 and 2.
            t_number += 1;
            static_cast<ZVButton *>(t_child)->SetCardHiliteAndRedraw(t_target->part,
                                                                      p_is_chosen(t_child, t_number) ? 1 : 0);
        }
        t_child = t_next;
    } while (t_child != t_head);
}

} // namespace

void ZVGroupSetHilitedButton(ZVExecContext &, void *p_target, int32_t p_number)
{
    // The sign is tested before the cast, because -1 would turn into a huge unsigned number. Zero
    // matches nothing, as numbering starts at 1.
    SetEach(p_target, [&](ZVControl *, uint32_t p_index) { return p_number > 0 && p_index == uint32_t(p_number); });
}

void ZVGroupSetHilitedButtonId(ZVExecContext &, void *p_target, int32_t p_id)
{
    SetEach(p_target, [&](ZVControl *p_button, uint32_t) { return p_id > 0 && p_button->GetId() == uint32_t(p_id); });
}

void ZVGroupSetHilitedButtonName(ZVExecContext &, void *p_target, ZVStringRef p_name)
{
    // The comparison ignores case and does not stop at the first match, so buttons that share the
    // name are all hilited.
    SetEach(p_target, [&](ZVControl *p_button, uint32_t) {
        return p_name != nullptr && !ZVStringIsEmpty(p_name) && p_button->GetName() != nullptr &&
               ZVStringIsEqualTo(ZVNameGetString(p_button->GetName()), p_name, kZVStringOptionCaseless);
    });
}

void ZVGroupApplyRadioBehavior(ZVObject *p_owner, uint32_t p_card_id, ZVObject *p_button)
{
    if (p_owner == nullptr || p_owner->GetType() != kZVChunkTypeGroup || p_button == nullptr ||
        p_button->GetType() != kZVChunkTypeButton)
        return;
    ZVGroup *t_group = static_cast<ZVGroup *>(p_owner);
    ZVButton *t_chosen = static_cast<ZVButton *>(p_button);
    if (!t_group->GetFlag(kZVGroupFlagRadioBehavior) || t_chosen->GetStoredStyle() != kZVButtonStyleRadio)
        return;
    // A button not hilited yet counts while it is being pressed and the pointer is over it: the release
    // that hilites it then finds the others already off, whatever its mouseUp handler does.
    if (!t_chosen->GetCardHilite(p_card_id))
    {
        ZVPoint t_mouse = t_group->GetLastMouse();
        const ZVRectangle &t_rect = t_chosen->GetRect();
        // The left and top edges count as inside, the right and bottom ones as outside: x = 10
        // with width 20 covers 10 to 29.
        if (!t_chosen->GetState(kZVControlStatePressed) || t_mouse.x < t_rect.x || t_mouse.y < t_rect.y ||
            t_mouse.x >= t_rect.x + t_rect.width || t_mouse.y >= t_rect.y + t_rect.height)
            return;
    }
    ZVControl *t_head = t_group->GetControlsHead();
    ZVControl *t_child = t_head;
    if (t_child == nullptr)
        return;
    do
    {
        ZVControl *t_next = static_cast<ZVControl *>(t_child->Next());
        // The chosen button is skipped, so its own hilite stays for the caller to settle.
        if (t_child != p_button && t_child->GetType() == kZVChunkTypeButton &&
            static_cast<ZVButton *>(t_child)->GetStoredStyle() == kZVButtonStyleRadio)
            static_cast<ZVButton *>(t_child)->SetCardHiliteAndRedraw(p_card_id, 0);
        t_child = t_next;
    } while (t_child != t_head);
}
