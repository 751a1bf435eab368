// The group property table: behaviour flags, the label, scrolling, the formatted and bounding rectangles,
// background and shared behaviour, and the lists of cards and children.
#include "engine/controls/group.h"
#include "engine/controls/group_hilited_button.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/property_id.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "foundation/data.h"
#include "foundation/list.h"
#include "foundation/memory.h"
#include "foundation/string.h"

namespace
{
// The accessors below get an untyped target, which must be a ZVObjectPropertyTarget whose object
// is a group; nothing here checks the type.
ZVGroup *Self(void *p_target)
{
    return static_cast<ZVGroup *>(static_cast<ZVObjectPropertyTarget *>(p_target)->object);
}

// The part of the target is read as a card id. CardOf takes 0 to mean the stack's current card.
uint32_t CardIdOf(void *p_target)
{
    return static_cast<ZVObjectPropertyTarget *>(p_target)->part;
}

// Execution statuses after which a scroll property does not shift the content home.
bool StopsShift(ZVExecStatus p_status)
{
    return p_status == kZVExecStatusError || p_status == kZVExecStatusNotHandled ||
           p_status == kZVExecStatusNotFound;
}

// ---- Flags.

template <uint32_t kMask> void GetFlag(ZVExecContext &, void *p_target, bool &r_flag)
{
    r_flag = Self(p_target)->GetFlag(kMask);
}

// Changes the flag and redraws an open group when it changed.
template <uint32_t kMask> void SetFlagRedraw(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVGroup *t_group = Self(p_target);
    if (t_group->ChangeFlag(kMask, p_flag))
        t_group->Redraw();
}

// Reads as true whatever the group's state, and the setter below accepts a value and drops it, so
// scripts can use the property without effect.
void GetShowPict(ZVExecContext &, void *, bool &r_flag)
{
    r_flag = true;
}

void SetShowPict(ZVExecContext &, void *, bool) {}

void SetShowName(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVGroup *t_group = Self(p_target);
    // An unchanged flag ends the call here, which spares the layer marking and the geometry work.
    if (!t_group->ChangeFlag(kZVGroupFlagShowName, p_flag))
        return;
    t_group->MarkLayerChanged();
    // The label takes the top of the content, where the children's views no longer show.
    if (!t_group->ComputeRect(false))
        t_group->ViewportGeometryChanged(t_group->GetNativeLayerViewport());
}

template <uint32_t kMask, bool kHorizontal> void SetUnbounded(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVGroup *t_group = Self(p_target);
    if (!t_group->ChangeFlag(kMask, p_flag))
        return;
    // Turning it off brings an offset beyond the content back within it.
    if (t_group->IsOpen() && !p_flag)
    {
        if (kHorizontal)
            t_group->HScroll(0, true);
        else
            t_group->VScroll(0, true);
    }
    t_group->Redraw();
}

void GetSelectGrouped(ZVExecContext &, void *p_target, bool &r_flag)
{
    // The stored flag has the opposite sense to the property, so both getter and setter negate it.
    // A group without the flag reads as true.
    r_flag = !Self(p_target)->GetFlag(kZVGroupFlagNoSelectGrouped);
}

void SetSelectGrouped(ZVExecContext &, void *p_target, bool p_flag)
{
    Self(p_target)->SetFlag(kZVGroupFlagNoSelectGrouped, !p_flag);
}

template <uint8_t kMask> void GetGroupFlag(ZVExecContext &, void *p_target, bool &r_flag)
{
    // These bits live in the group's own flag byte, apart from the object flags that
    // GetFlag<kMask> reads.
    r_flag = (Self(p_target)->GetGroupFlags() & kMask) != 0;
}

void SetLockUpdates(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVGroup *t_group = Self(p_target);
    // The flag is stored before the rectangle is recomputed, so ComputeRect runs on an unlocked
    // group. Locking needs no recomputation.
    t_group->SetGroupFlag(kZVGroupLockUpdates, p_flag);
    if (!p_flag)
        t_group->ComputeRect(true);
}

void SetClipsToRect(ZVExecContext &, void *p_target, bool p_flag)
{
    ZVGroup *t_group = Self(p_target);
    t_group->SetGroupFlag(kZVGroupClipsToRect, p_flag);
    t_group->ComputeRect(true);
}

// ---- Hilited buttons (the buttons' hilite on the card the group is seen on).

ZVObject *CardOf(ZVGroup *p_group, uint32_t p_card_id)
{
    // Returns null when the group has no stack or when no card of the stack has the id, so callers
    // must be ready to pass a null card on.
    ZVStack *t_stack = ZVStackFromObject(p_group->GetStack().Get());
    if (t_stack == nullptr)
        return nullptr;
    if (p_card_id == 0)
        return t_stack->GetCurrentCard();
    ZVCard *t_card = t_stack->GetCards();
    if (t_card != nullptr)
        do
        {
            // The cards form a ring, and the walk ends when it is back at the first one.
            if (t_card->GetId() == p_card_id)
                return t_card;
            t_card = static_cast<ZVCard *>(t_card->Next());
        } while (t_card != t_stack->GetCards());
    return nullptr;
}

// The first hilited button child and its number among the button children; none while the mouse child is
// being pressed.
ZVControl *FindHilited(ZVGroup *p_group, uint32_t p_card_id, uint32_t &r_number)
{
    // Set before any return, because the callers pass an uninitialised number and read it even
    // when nothing is found.
    r_number = 0;
    ZVControl *t_head = p_group->GetControlsHead();
    if (t_head == nullptr)
        return nullptr;
    ZVObject *t_card = CardOf(p_group, p_card_id);
    uint32_t t_number = 0;
    ZVControl *t_child = t_head;
    do
    {
        if (t_child->GetType() == kZVChunkTypeButton)
        {
            t_number += 1;
            // The pressed child is passed over but still counted. If button 2 is being pressed and
            // button 3 is hilited, the result is button 3 with number 3; if no other button is
            // hilited, the result is null with number 0.
            bool t_pressed = t_child == p_group->GetMouseChild() && p_group->GetState(kZVControlStatePressed);
            if (!t_pressed && ZVButtonGetCardHilite(t_child, t_card))
            {
                r_number = t_number;
                return t_child;
            }
        }
        t_child = static_cast<ZVControl *>(t_child->Next());
    } while (t_child != t_head);
    return nullptr;
}

void GetHilitedButton(ZVExecContext &, void *p_target, int32_t &r_number)
{
    uint32_t t_number;
    // The returned button is not needed, as the number is already 0 when none is hilited.
    FindHilited(Self(p_target), CardIdOf(p_target), t_number);
    r_number = int32_t(t_number);
}

void GetHilitedButtonId(ZVExecContext &, void *p_target, int32_t &r_id)
{
    uint32_t t_number;
    ZVControl *t_button = FindHilited(Self(p_target), CardIdOf(p_target), t_number);
    // Zero stands for no hilited button, which matches the setter, where 0 turns them all off.
    r_id = t_button != nullptr ? int32_t(t_button->GetId()) : 0;
}

void GetHilitedButtonName(ZVExecContext &x_context, void *p_target, ZVStringRef &r_name)
{
    uint32_t t_number;
    ZVControl *t_button = FindHilited(Self(p_target), CardIdOf(p_target), t_number);
    if (t_button == nullptr)
    {
        // The empty string is retained so that the caller gets a reference of its own here too.
        r_name = ZVValueRetain(kZVEmptyString);
        return;
    }
    if (!t_button->GetNames(kZVObjectNameFormShortName, r_name))
        x_context.SetStatus(kZVExecStatusError);
}

// ---- Label.

void GetLabel(ZVExecContext &, void *p_target, ZVStringRef &r_label)
{
    // A null label reads as the empty string, and the result is retained for the caller.
    ZVStringRef t_label = Self(p_target)->GetLabel();
    r_label = ZVValueRetain(t_label != nullptr ? t_label : kZVEmptyString);
}

void SetLabel(ZVExecContext &, void *p_target, ZVStringRef p_label)
{
    ZVGroup *t_group = Self(p_target);
    t_group->SetLabel(p_label);
    // The flag is set even when the new label is empty, so it records that a label was assigned,
    // not that there is text to show.
    t_group->SetFlag(kZVGroupFlagLabel, true);
    t_group->Redraw();
}

void GetUnicodeLabel(ZVExecContext &x_context, void *p_target, ZVDataRef &r_data)
{
    ZVStringRef t_label = Self(p_target)->GetLabel();
    // A null label is encoded as the empty string, so the caller gets data rather than an error
    // for a group without one.
    if (!ZVStringEncode(t_label != nullptr ? t_label : kZVEmptyString, kZVStringEncodingUTF16, false, r_data))
        x_context.SetStatus(kZVExecStatusError);
}

void SetUnicodeLabel(ZVExecContext &x_context, void *p_target, ZVDataRef p_data)
{
    ZVStringRef t_label;
    // The text is decoded before the group is touched, so data that cannot be decoded leaves the
    // old label in place.
    if (!ZVStringDecode(p_data, kZVStringEncodingUTF16, false, t_label))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // The label-present flag decides whether the label is saved, so this sets it as the label does.
    SetLabel(x_context, p_target, t_label);
    // The decoded string belongs to this function, so its reference is dropped once SetLabel has
    // finished with it.
    ZVValueRelease(t_label);
}

// ---- Scrolling.

void GetHScroll(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetHScroll();
}

void GetVScroll(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetVScroll();
}

void SetHScroll(ZVExecContext &x_context, void *p_target, int32_t p_value)
{
    ZVGroup *t_group = Self(p_target);
    // The call takes the present offset along with the wanted one and reports through the context,
    // which is why the status is read back before the content is shifted.
    t_group->SetHScrollBy(x_context, t_group->GetHScroll(), p_value);
    if (!StopsShift(x_context.GetStatus()))
        t_group->ShiftContentHome();
}

void SetVScroll(ZVExecContext &x_context, void *p_target, int32_t p_value)
{
    ZVGroup *t_group = Self(p_target);
    // The same sequence as for the horizontal offset: scroll first, then shift the content home
    // unless the status says that the scroll did not go through.
    t_group->SetVScrollBy(x_context, t_group->GetVScroll(), p_value);
    if (!StopsShift(x_context.GetStatus()))
        t_group->ShiftContentHome();
}

template <bool kVertical> void SetScrollbar(ZVExecContext &, void *p_target, bool p_flag)
{
    // The template argument names the axis: false is the horizontal bar, true the vertical one.
    // The getters in the table read the matching control flags directly.
    Self(p_target)->SetHasScrollbar(kVertical, p_flag);
}

void GetScrollbarWidth(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetScrollbarWidth();
}

void SetScrollbarWidth(ZVExecContext &, void *p_target, int32_t p_value)
{
    ZVGroup *t_group = Self(p_target);
    // Setting the present width again costs neither a layout nor a redraw. Otherwise the bars are
    // laid out before the redraw, so that it shows them at their new size.
    if (t_group->GetScrollbarWidth() == p_value)
        return;
    t_group->SetScrollbarWidth(uint16_t(p_value));
    t_group->LayoutScrollbars();
    t_group->Redraw();
}

// ---- Rectangles.

void GetFormattedLeft(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetFormattedRect().x;
}

void GetFormattedTop(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetFormattedRect().y;
}

void GetFormattedWidth(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetFormattedRect().width;
}

void GetFormattedHeight(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetFormattedRect().height;
}

void GetFormattedRect(ZVExecContext &, void *p_target, ZVRectangle &r_rect)
{
    r_rect = Self(p_target)->GetFormattedRect();
}

// On entry x_rect points at storage supplied by the caller. The pointer is set to null to say that
// the property has no value, and otherwise the rectangle is written through it.
void GetBoundingRect(ZVExecContext &, void *p_target, ZVRectangle *&x_rect)
{
    ZVGroup *t_group = Self(p_target);
    if (!t_group->GetFlag(kZVGroupFlagBoundingRect))
    {
        x_rect = nullptr;
        return;
    }
    *x_rect = t_group->GetFormattedRect();
}

void SetBoundingRect(ZVExecContext &, void *p_target, ZVRectangle *p_rect)
{
    ZVGroup *t_group = Self(p_target);
    // Null is the counterpart of the getter's missing value: it drops the fixed rectangle and lets
    // ComputeRect work out the extent again.
    if (p_rect == nullptr)
    {
        t_group->SetFlag(kZVGroupFlagBoundingRect, false);
        t_group->ComputeRect(false);
        return;
    }
    // This is a reference, not a copy, so the comparison has to come before SetFormattedRect.
    const ZVRectangle &t_old = t_group->GetFormattedRect();
    // The old flag is part of the test and must be read before it is set below. A group without a
    // bounding rectangle takes the full path even when the numbers happen to agree, while one that
    // already has the same rectangle returns early.
    bool t_same = t_group->GetFlag(kZVGroupFlagBoundingRect) && t_old.x == p_rect->x && t_old.y == p_rect->y &&
                  t_old.width == p_rect->width && t_old.height == p_rect->height;
    t_group->SetFlag(kZVGroupFlagBoundingRect, true);
    if (t_same)
        return;
    t_group->SetFormattedRect(*p_rect);
    // The scrollbars are reset after the formatted rectangle has its new value and before the
    // redraw.
    t_group->ResetScrollbars(false);
    t_group->Redraw();
}

void GetBackSize(ZVExecContext &, void *p_target, ZVPoint &r_size)
{
    const ZVRectangle &t_rect = Self(p_target)->GetRect();
    // The size travels as a point, with the width in x and the height in y.
    r_size = ZVPoint{int16_t(t_rect.width), int16_t(t_rect.height)};
}

void SetBackSize(ZVExecContext &, void *p_target, ZVPoint p_size)
{
    ZVGroup *t_group = Self(p_target);
    // The old rectangle is copied because SetRectangle replaces it. Just the size changes: a group
    // at (10, 20) of 200 by 100 set to 150 by 80 stays at (10, 20).
    ZVRectangle t_old = t_group->GetRect();
    ZVRectangle t_rect = t_old;
    t_rect.width = uint16_t(p_size.x);
    t_rect.height = uint16_t(p_size.y);
    // The old area is invalidated before the change, since a shrinking group would otherwise leave
    // its former edges on screen. The redraw at the end deals with the new area.
    ZVRedrawInvalidateStackRect(t_group, t_old);
    t_group->SetRectangle(t_rect);
    t_group->MarkLayerChanged();
    t_group->Redraw();
}

// ---- Background and shared behaviour.

bool IsEditingGroup(ZVGroup *p_group)
{
    // A group whose stack handle is not valid counts as not being edited.
    ZVObjectHandle t_stack = p_group->GetStack();
    return t_stack.IsValid() && ZVStackIsEditingGroup(t_stack.Get());
}

// The number of the stack's cards that place the group, counting up to two.
uint32_t CountPlacingCards(ZVGroup *p_group)
{
    ZVStack *t_stack = ZVStackFromObject(p_group->GetStack().Get());
    if (t_stack == nullptr || t_stack->GetCards() == nullptr)
        return 0;
    uint32_t t_count = 0;
    ZVCard *t_card = t_stack->GetCards();
    do
    {
        // Placement is decided by the card holding the group's id, not by the group's owner.
        if (t_card->HasControlId(p_group->GetId()))
            t_count += 1;
        t_card = static_cast<ZVCard *>(t_card->Next());
    } while (t_card != t_stack->GetCards() && t_count < 2);
    return t_count;
}

void GetBackgroundBehavior(ZVExecContext &, void *p_target, bool &r_flag)
{
    r_flag = Self(p_target)->IsBackground();
}

void SetBackgroundBehavior(ZVExecContext &x_context, void *p_target, bool p_flag)
{
    ZVGroup *t_group = Self(p_target);
    // The old state is taken before the flag changes, so that a refusal can restore it.
    bool t_was = t_group->IsBackground();
    t_group->SetFlag(kZVGroupFlagNotABackground, !p_flag);
    // Turning the behaviour off is never refused and leaves the shared flag as it was.
    if (!p_flag)
        return;
    if (t_group->IsNested() || IsEditingGroup(t_group))
    {
        // The stored flag is the negative of the property, so the old value goes back negated: a
        // group that was not a background gets the flag set again.
        t_group->SetFlag(kZVGroupFlagNotABackground, !t_was);
        x_context.Throw(kZVExecErrorGroupCantBeBackground);
        return;
    }
    // A background is also shared, so turning the one on turns the other on.
    t_group->SetFlag(kZVGroupFlagSharedBehavior, true);
}

void GetSharedBehavior(ZVExecContext &, void *p_target, bool &r_flag)
{
    ZVGroup *t_group = Self(p_target);
    ZVObject *t_owner = t_group->GetOwner();
    // The stored flag alone is not enough. A group owned by another group reads as false even with
    // the flag set; an owner that is a card or a stack, or no owner at all, lets it through.
    r_flag = t_group->GetFlag(kZVGroupFlagSharedBehavior) &&
             (t_owner == nullptr || t_owner->GetType() == kZVChunkTypeCard ||
              t_owner->GetType() == kZVChunkTypeStack);
}

void SetSharedBehavior(ZVExecContext &x_context, void *p_target, bool p_flag)
{
    ZVGroup *t_group = Self(p_target);
    bool t_was = t_group->GetFlag(kZVGroupFlagSharedBehavior);
    t_group->SetFlag(kZVGroupFlagSharedBehavior, p_flag);
    if (p_flag)
    {
        // A nested group, or one being edited, cannot become shared. The former flag is restored
        // before the error is thrown.
        if (t_group->IsNested() || IsEditingGroup(t_group))
        {
            t_group->SetFlag(kZVGroupFlagSharedBehavior, t_was);
            x_context.Throw(kZVExecErrorGroupCantBeBackground);
        }
        return;
    }
    // Sharing can be turned off just when exactly one card places the group. With no placing card,
    // or with two or more, the flag is set to true and an error is thrown.
    if (CountPlacingCards(t_group) != 1)
    {
        t_group->SetFlag(kZVGroupFlagSharedBehavior, true);
        x_context.Throw(kZVExecErrorGroupSharedOnSeveralCards);
    }
}

// ---- Lists.

// The cards of the stack that place the group, as names or ids.
template <bool kIds> bool CollectCards(ZVGroup *p_group, uint32_t &r_count, ZVStringRef *r_names, int32_t *r_ids)
{
    // Serves as both the counting and the filling pass: with null arrays it counts, and with an
    // array it also stores. The array must have room for the number found by the counting pass.
    r_count = 0;
    ZVStack *t_stack = ZVStackFromObject(p_group->GetStack().Get());
    if (t_stack == nullptr || t_stack->GetCards() == nullptr)
        return true;
    ZVCard *t_card = t_stack->GetCards();
    do
    {
        if (t_card->HasControlId(p_group->GetId()))
        {
            if (kIds && r_ids != nullptr)
                r_ids[r_count] = int32_t(t_card->GetId());
            // A failed name ends the walk at once, with r_count equal to the number of names
            // already stored.
            if (!kIds && r_names != nullptr && !t_card->GetNames(kZVObjectNameFormShortName, r_names[r_count]))
                return false;
            r_count += 1;
        }
        t_card = static_cast<ZVCard *>(t_card->Next());
    } while (t_card != t_stack->GetCards());
    return true;
}

void GetCardNames(ZVExecContext &x_context, void *p_target, uint32_t &r_count, ZVStringRef *&r_names)
{
    ZVGroup *t_group = Self(p_target);
    uint32_t t_count;
    r_names = nullptr;
    r_count = 0;
    // The counting pass fetches no names, so it cannot fail and its result is ignored.
    CollectCards<false>(t_group, t_count, nullptr, nullptr);
    if (t_count == 0)
        return;
    // The order matters: the filling pass runs only if the allocation succeeded. It sets r_count
    // itself, which stays 0 if the memory could not be had.
    if (!ZVMemoryNewArray(t_count, r_names) || !CollectCards<false>(t_group, r_count, r_names, nullptr))
        x_context.SetStatus(kZVExecStatusError);
}

void GetCardIds(ZVExecContext &x_context, void *p_target, uint32_t &r_count, int32_t *&r_ids)
{
    ZVGroup *t_group = Self(p_target);
    uint32_t t_count;
    r_ids = nullptr;
    r_count = 0;
    CollectCards<true>(t_group, t_count, nullptr, nullptr);
    // When no card places the group, the result is a null array with a count of 0, and no error.
    if (t_count == 0)
        return;
    if (!ZVMemoryNewArray(t_count, r_ids))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // Storing ids cannot fail, so unlike the names this pass needs no check.
    CollectCards<true>(t_group, r_count, nullptr, r_ids);
}

// Appends in ring order and depth first, so a nested group's own entry comes right before those of
// its children. With children 1, 2 and 4, where 2 is a group holding 3, recursion gives 1, 2, 3, 4
// and the flat form gives 1, 2, 4.
bool AppendChildren(ZVListRef p_list, ZVGroup *p_group, bool p_ids, bool p_recurse)
{
    ZVControl *t_head = p_group->GetControlsHead();
    // An empty group adds nothing and counts as success, so an empty nested group does not end the
    // listing.
    if (t_head == nullptr)
        return true;
    ZVControl *t_child = t_head;
    do
    {
        bool t_ok;
        if (p_ids)
            t_ok = ZVListAppendFormat(p_list, "%u", t_child->GetId());
        else
        {
            // The name is scoped to this block, so its reference is released before the walk moves
            // on.
            ZVAutoRelease<ZVStringRef> t_name;
            t_ok = t_child->GetNames(kZVObjectNameFormShortName, t_name.Out()) && ZVListAppend(p_list, t_name.Get());
        }
        // A failure stops the walk and is passed up through all levels of recursion. Entries
        // already appended remain in the list.
        if (!t_ok)
            return false;
        if (p_recurse)
            if (ZVGroup *t_group = ZVGroupCast(t_child))
                if (!AppendChildren(p_list, t_group, p_ids, true))
                    return false;
        t_child = static_cast<ZVControl *>(t_child->Next());
    } while (t_child != t_head);
    return true;
}

template <bool kIds, bool kRecurse> void GetChildList(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    ZVAutoRelease<ZVListRef> t_list;
    r_text = nullptr;
    // The steps run left to right and stop at the first failure: create the list, fill it, copy it
    // out as lines. The list itself is released on leaving, whatever the outcome.
    if (!ZVListCreateMutable('\n', t_list.Out()) || !AppendChildren(t_list.Get(), Self(p_target), kIds, kRecurse) ||
        !ZVListCopyAsString(t_list.Get(), r_text))
        x_context.SetStatus(kZVExecStatusError);
}

constexpr ZVPropertyChunkKind kObject = kZVPropertyChunkKindObject;

// The getter is wrapped here, while the setter arrives already wrapped so that a read-only row can
// pass nullptr. A getter with two template arguments needs parentheses around it in the table, or
// the preprocessor would split it at the comma.
#define ZV_GROUP_ROW(id, type, getter, setter) \
    {id, false, type, nullptr, ZVPropertyAccessorOf(getter), setter, false, false, kObject}
// Suits a flag whose change needs no more than a redraw; the same mask feeds both getter and
// setter. Flags with further effects have rows with setters of their own.
#define ZV_GROUP_FLAG(id, mask) \
    ZV_GROUP_ROW(id, kZVPropertyTypeBool, GetFlag<mask>, ZVPropertyAccessorOf(SetFlagRedraw<mask>))

// Sorted by id.
const ZVPropertyInfo kZVGroupPropertyRows[] = {
    ZV_GROUP_ROW(kZVPropertyIdLockUpdates, kZVPropertyTypeBool, GetGroupFlag<kZVGroupLockUpdates>,
                 ZVPropertyAccessorOf(SetLockUpdates)),
    ZV_GROUP_ROW(kZVPropertyIdSelectGroupedControls, kZVPropertyTypeBool, GetSelectGrouped,
                 ZVPropertyAccessorOf(SetSelectGrouped)),
    ZV_GROUP_FLAG(kZVPropertyIdCantDelete, kZVGroupFlagCantDelete),
    ZV_GROUP_ROW(kZVPropertyIdCardIds, kZVPropertyTypeLinesOfInteger, GetCardIds, nullptr),
    ZV_GROUP_ROW(kZVPropertyIdCardNames, kZVPropertyTypeLinesOfString, GetCardNames, nullptr),
    ZV_GROUP_FLAG(kZVPropertyIdTabGroupBehavior, kZVGroupFlagTabGroup),
    ZV_GROUP_FLAG(kZVPropertyIdRadioBehavior, kZVGroupFlagRadioBehavior),
    ZV_GROUP_ROW(kZVPropertyIdHilitedButton, kZVPropertyTypeInt16, GetHilitedButton, ZVPropertyAccessorOf(ZVGroupSetHilitedButton)),
    ZV_GROUP_ROW(kZVPropertyIdHilitedButtonId, kZVPropertyTypeInt16, GetHilitedButtonId, ZVPropertyAccessorOf(ZVGroupSetHilitedButtonId)),
    ZV_GROUP_ROW(kZVPropertyIdHilitedButtonName, kZVPropertyTypeString, GetHilitedButtonName,
                 ZVPropertyAccessorOf(ZVGroupSetHilitedButtonName)),
    ZV_GROUP_ROW(kZVPropertyIdShowPict, kZVPropertyTypeBool, GetShowPict, ZVPropertyAccessorOf(SetShowPict)),
    ZV_GROUP_ROW(kZVPropertyIdBackSize, kZVPropertyTypePoint, GetBackSize, ZVPropertyAccessorOf(SetBackSize)),
    ZV_GROUP_ROW(kZVPropertyIdBackgroundBehavior, kZVPropertyTypeBool, GetBackgroundBehavior,
                 ZVPropertyAccessorOf(SetBackgroundBehavior)),
    ZV_GROUP_ROW(kZVPropertyIdBoundingRect, kZVPropertyTypeOptionalRectangle, GetBoundingRect,
                 ZVPropertyAccessorOf(SetBoundingRect)),
    ZV_GROUP_ROW(kZVPropertyIdUnicodeLabel, kZVPropertyTypeBinaryString, GetUnicodeLabel,
                 ZVPropertyAccessorOf(SetUnicodeLabel)),
    ZV_GROUP_ROW(kZVPropertyIdUnboundedVScroll, kZVPropertyTypeBool, GetFlag<kZVGroupFlagUnboundedVScroll>,
                 ZVPropertyAccessorOf(SetUnbounded<kZVGroupFlagUnboundedVScroll, false>)),
    ZV_GROUP_ROW(kZVPropertyIdUnboundedHScroll, kZVPropertyTypeBool, GetFlag<kZVGroupFlagUnboundedHScroll>,
                 ZVPropertyAccessorOf(SetUnbounded<kZVGroupFlagUnboundedHScroll, true>)),
    ZV_GROUP_ROW(kZVPropertyIdSharedBehavior, kZVPropertyTypeBool, GetSharedBehavior,
                 ZVPropertyAccessorOf(SetSharedBehavior)),
    ZV_GROUP_ROW(kZVPropertyIdShowName, kZVPropertyTypeBool, GetFlag<kZVGroupFlagShowName>,
                 ZVPropertyAccessorOf(SetShowName)),
    ZV_GROUP_ROW(kZVPropertyIdLabel, kZVPropertyTypeString, GetLabel, ZVPropertyAccessorOf(SetLabel)),
    ZV_GROUP_FLAG(kZVPropertyIdDontSearch, kZVGroupFlagDontSearch),
    ZV_GROUP_ROW(kZVPropertyIdFormattedLeft, kZVPropertyTypeInt16, GetFormattedLeft, nullptr),
    ZV_GROUP_ROW(kZVPropertyIdFormattedTop, kZVPropertyTypeInt16, GetFormattedTop, nullptr),
    ZV_GROUP_ROW(kZVPropertyIdFormattedWidth, kZVPropertyTypeInt16, GetFormattedWidth, nullptr),
    ZV_GROUP_ROW(kZVPropertyIdFormattedHeight, kZVPropertyTypeInt16, GetFormattedHeight, nullptr),
    ZV_GROUP_ROW(kZVPropertyIdFormattedRect, kZVPropertyTypeRectangle, GetFormattedRect, nullptr),
    ZV_GROUP_ROW(kZVPropertyIdHScroll, kZVPropertyTypeInt32, GetHScroll, ZVPropertyAccessorOf(SetHScroll)),
    ZV_GROUP_ROW(kZVPropertyIdVScroll, kZVPropertyTypeInt32, GetVScroll, ZVPropertyAccessorOf(SetVScroll)),
    ZV_GROUP_ROW(kZVPropertyIdHScrollbar, kZVPropertyTypeBool, GetFlag<kZVControlFlagHScrollbar>,
                 ZVPropertyAccessorOf(SetScrollbar<false>)),
    ZV_GROUP_ROW(kZVPropertyIdVScrollbar, kZVPropertyTypeBool, GetFlag<kZVControlFlagVScrollbar>,
                 ZVPropertyAccessorOf(SetScrollbar<true>)),
    ZV_GROUP_ROW(kZVPropertyIdScrollbarWidth, kZVPropertyTypeInt16, GetScrollbarWidth,
                 ZVPropertyAccessorOf(SetScrollbarWidth)),
    ZV_GROUP_ROW(kZVPropertyIdControlIds, kZVPropertyTypeString, (GetChildList<true, true>), nullptr),
    ZV_GROUP_ROW(kZVPropertyIdControlNames, kZVPropertyTypeString, (GetChildList<false, true>), nullptr),
    ZV_GROUP_ROW(kZVPropertyIdChildControlIds, kZVPropertyTypeString, (GetChildList<true, false>), nullptr),
    ZV_GROUP_ROW(kZVPropertyIdChildControlNames, kZVPropertyTypeString, (GetChildList<false, false>), nullptr),
    ZV_GROUP_ROW(kZVPropertyIdClipsToRect, kZVPropertyTypeBool, GetGroupFlag<kZVGroupClipsToRect>,
                 ZVPropertyAccessorOf(SetClipsToRect)),
};
} // namespace

// The explicit extern gives the table external linkage, which a const at namespace scope lacks by
// default. The row count is computed from the array, so a new row is counted by itself but must be
// placed in id order.
extern const ZVPropertyTable kZVGroupPropertyTable = {
    &kZVControlPropertyTable, uint32_t(sizeof(kZVGroupPropertyRows) / sizeof(kZVGroupPropertyRows[0])),
    kZVGroupPropertyRows};

