// The card's property table: what a card adds to the object's properties, and the object properties it
// takes away (rows without accessors) or makes read-only (geometry: a card is as large as its stack).
#include "engine/objects/object_properties.h"
#include "engine/objects/property_id.h"
#include "engine/objects/property_table.h"
#include "engine/objects/selection_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/property_ref.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"

namespace
{
// The cast is unchecked: p_target must point to a ZVObjectPropertyTarget whose object is a card.
// That holds as long as these accessors are reached only through the card's own table.
ZVCard *Self(void *p_target)
{
    return static_cast<ZVCard *>(static_cast<ZVObjectPropertyTarget *>(p_target)->object);
}

// ---- Number and layer: the position in the card list, every card counted.

void GetNumber(ZVExecContext &, void *p_target, uint32_t &r_number)
{
    ZVCard *t_card = Self(p_target);
    ZVStack *t_stack = ZVStackFromObject(t_card->GetStackObject());
    // Zero is the answer for a card without a stack, for a stack without cards, and for a card the
    // walk below does not find; a card that is found never gets 0.
    r_number = 0;
    if (t_stack == nullptr || t_stack->GetCards() == nullptr)
        return;
    uint32_t t_number = 0;
    ZVCard *t_each = t_stack->GetCards();
    // The cards form a ring, so the walk ends when it is back at the head. The body runs before
    // the test, which is why an empty list has to be turned away first. Counting comes before
    // comparing, so numbers start at 1: for the third card the loop counts 1, 2, 3 and returns 3.
    do
    {
        t_number += 1;
        if (t_each == t_card)
        {
            r_number = t_number;
            return;
        }
        t_each = static_cast<ZVCard *>(t_each->Next());
    } while (t_each != t_stack->GetCards());
}

// Serves both the number and the layer rows, as GetNumber does, so setting either one moves the
// card in the stack's list. The value goes on unchecked, 0 and numbers past the last card
// included; SetCardNumber has to deal with them.
void SetNumber(ZVExecContext &, void *p_target, uint32_t p_number)
{
    ZVCard *t_card = Self(p_target);
    ZVStack *t_stack = ZVStackFromObject(t_card->GetStackObject());
    // Without a stack or a valid owner handle the request is dropped silently: the status is left
    // alone and the script sees no error.
    if (t_stack != nullptr && t_card->GetOwnerHandle().IsValid())
        t_stack->SetCardNumber(t_card, p_number);
}

// ---- Flags.

template <uint32_t kMask> void GetFlagAccessor(ZVExecContext &, void *p_target, bool &r_flag)
{
    r_flag = Self(p_target)->GetFlag(kMask);
}

// The mask is a template argument because a table row holds a plain function with no room for
// extra data; each flag in the table gets its own instance. Writing goes through ChangeFlag and
// touches only the bits of kMask.
template <uint32_t kMask> void SetFlagAccessor(ZVExecContext &, void *p_target, bool p_flag)
{
    Self(p_target)->ChangeFlag(kMask, p_flag);
}

void GetShowPict(ZVExecContext &, void *, bool &r_flag)
{
    r_flag = true;
}

// The value is accepted and dropped, so a script may set the property without being refused for
// want of a setter, and GetShowPict still answers true afterwards.
void SetShowPict(ZVExecContext &, void *, bool) {}

// ---- Geometry, read-only.

template <uint32_t kId, bool kEffective> void GetGeometryInteger(ZVExecContext &, void *p_target, int32_t &r_value)
{
    ZVObjectGetGeometryInteger(Self(p_target), kId, kEffective, r_value);
}

// For the unsigned rows, width and height. The shared geometry call yields a signed value, so it
// is read into a local first and negatives become 0; a plain cast would turn -5 into 4294967291.
template <uint32_t kId, bool kEffective>
void GetGeometryUnsigned(ZVExecContext &, void *p_target, uint32_t &r_value)
{
    int32_t t_value = 0;
    ZVObjectGetGeometryInteger(Self(p_target), kId, kEffective, t_value);
    r_value = t_value < 0 ? 0 : uint32_t(t_value);
}

template <uint32_t kId, bool kEffective> void GetGeometryPoint(ZVExecContext &, void *p_target, ZVPoint &r_point)
{
    ZVObjectGetGeometryPoint(Self(p_target), kId, kEffective, r_point);
}

template <bool kEffective> void GetRectangleAccessor(ZVExecContext &, void *p_target, ZVRectangle &r_rect)
{
    r_rect = Self(p_target)->GetRectangle(kEffective);
}

// ---- The content rectangle.

void GetFormattedLeft(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetContentRect().x;
}

void GetFormattedTop(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetContentRect().y;
}

void GetFormattedWidth(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetContentRect().width;
}

void GetFormattedHeight(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetContentRect().height;
}

void GetFormattedRect(ZVExecContext &, void *p_target, ZVRectangle &r_rect)
{
    r_rect = Self(p_target)->GetContentRect();
}

// ---- Lists of the objects placed on the card.

enum ListKind
{
    kListBackgrounds,
    kListSharedGroups,
    kListGroups,
    kListControls,
    kListChildControls,
};

// Decides for one object placed directly on the card. A group counts as a background unless its
// NotBackground flag is set, while a shared group needs its flag set. The two control kinds accept
// everything here; they differ only in GetList, which goes down into groups for kListControls.
bool IsListed(ZVObject *p_control, ListKind p_kind)
{
    bool t_group = p_control->GetType() == kZVChunkTypeGroup;
    switch (p_kind)
    {
    case kListBackgrounds:
        return t_group && !p_control->GetFlag(kZVGroupFlagNotBackground);
    case kListSharedGroups:
        return t_group && p_control->GetFlag(kZVGroupFlagShared);
    case kListGroups:
        return t_group;
    case kListControls:
    case kListChildControls:
        return true;
    }
    return false;
}

// One line for the object: its id, or its short name.
bool AppendLine(ZVStringRef x_list, ZVObject *p_object, bool p_ids)
{
    // The separator goes in front of every line but the first, so the finished list has no
    // trailing newline. False means that an append failed and the list may be incomplete.
    if (!ZVStringIsEmpty(x_list) && !ZVStringAppendNativeChar(x_list, '\n'))
        return false;
    if (p_ids)
        return ZVStringAppendFormat(x_list, "%d", int32_t(p_object->GetId()));
    ZVAutoRelease<ZVStringRef> t_name;
    return p_object->GetNames(kZVObjectNameFormShortName, t_name.Out()) && ZVStringAppend(x_list, t_name.Get());
}

// Every descendant of a group, depth first.
bool AppendDescendants(ZVStringRef x_list, ZVObject *p_group, bool p_ids)
{
    ZVObject *t_first = ZVGroupGetControls(p_group);
    // An empty group is a success with nothing to add; the loop below needs a first child to start
    // from and to stop at.
    if (t_first == nullptr)
        return true;
    ZVObject *t_child = t_first;
    do
    {
        // A nested group's own line comes before those of its children, and its whole subtree is
        // written before the next sibling. The first failure ends the walk at every level.
        if (!AppendLine(x_list, t_child, p_ids))
            return false;
        if (t_child->GetType() == kZVChunkTypeGroup && !AppendDescendants(x_list, t_child, p_ids))
            return false;
        t_child = static_cast<ZVObject *>(t_child->Next());
    } while (t_child != t_first);
    return true;
}

// One body for all list rows, with kind and form fixed at compile time. Take a card holding button
// 5 and group 7, which contains field 8: the control ids are 5, 7, 8, the child control ids 5, 7,
// and the group ids 7. A group nested inside another group shows up only in the kListControls
// lists.
template <ListKind kKind, bool kIds> void GetList(ZVExecContext &x_context, void *p_target, ZVStringRef &r_list)
{
    ZVCard *t_card = Self(p_target);
    r_list = nullptr;
    ZVAutoRelease<ZVStringRef> t_list;
    if (!ZVStringCreateMutable(0, t_list.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // A closed card's references are validated before the walk and their cache is cleared after
    // it. The open state is read once, so that both steps are done or neither is.
    bool t_closed = !t_card->IsOpen();
    if (t_closed)
        t_card->ValidateObjectRefs();
    bool t_ok = true;
    if (ZVControlRef *t_head = t_card->GetObjectRefs())
    {
        ZVControlRef *t_entry = t_head;
        do
        {
            ZVObject *t_control = t_entry->GetControl();
            // A reference may have no control; it is passed over without a line and without
            // failing the list.
            if (t_control != nullptr && IsListed(t_control, kKind))
            {
                t_ok = AppendLine(t_list.Get(), t_control, kIds);
                if (t_ok && kKind == kListControls && t_control->GetType() == kZVChunkTypeGroup)
                    t_ok = AppendDescendants(t_list.Get(), t_control, kIds);
            }
            t_entry = t_entry->NextRef();
        } while (t_ok && t_entry != t_head);
    }
    // Must come before the failure check, or a failed append would return with the closed card's
    // reference cache still filled.
    if (t_closed)
        t_card->ClearObjectRefCache();
    if (!t_ok)
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // The result is handed over only when complete; on each error path r_list stays null and the
    // status is set.
    r_list = t_list.Take();
}

void GetDefaultButton(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    ZVCard *t_card = Self(p_target);
    // The current default button wins, and the initial one is the fallback. Having neither is a
    // normal result, not an error; the status changes only when a string cannot be produced.
    ZVObject *t_button = t_card->GetDefaultButton();
    if (t_button == nullptr)
        t_button = t_card->GetInitialDefaultButton();
    r_text = nullptr;
    if (t_button == nullptr)
    {
        if (!ZVStringCreateWithCString("", r_text))
            x_context.SetStatus(kZVExecStatusError);
        return;
    }
    if (!t_button->GetNames(kZVObjectNameFormLongId, r_text))
        x_context.SetStatus(kZVExecStatusError);
}

constexpr ZVPropertyChunkKind kObject = kZVPropertyChunkKindObject;

// The getter is wrapped here but the setter is passed in ready wrapped, because a row without a
// setter passes nullptr in its place.
#define ZV_CARD_ROW(id, type, getter, setter) \
    {id, false, type, nullptr, ZVPropertyAccessorOf(getter), setter, false, false, kObject}
// With neither getter nor setter the row still occupies the id. Deleting such a line would not
// take the property away but leave the parent table's row for it in force.
#define ZV_CARD_ABSENT(id) {id, false, kZVPropertyTypeAny, nullptr, nullptr, nullptr, false, false, kObject}
// Expands to two rows, plain then effective, which keeps the order the table needs. The getter is
// given as a bare template name and instantiated with the id and the effective flag. The
// rectangle's accessor takes only the flag, so its two rows are written out by hand.
#define ZV_CARD_GEOMETRY(id, type, getter)                                                                 \
    {id, false, type, nullptr, ZVPropertyAccessorOf(getter<id, false>), nullptr, true, false, kObject},     \
    {                                                                                                      \
        id, true, type, nullptr, ZVPropertyAccessorOf(getter<id, true>), nullptr, true, false, kObject     \
    }
// The parentheses around the GetList instance are needed: the preprocessor would otherwise split
// the argument at the comma between kind and ids.
#define ZV_CARD_LIST(id, kind, ids) \
    ZV_CARD_ROW(id, kZVPropertyTypeString, (GetList<kind, ids>), nullptr)

// Sorted by id; a property with an effective form has its plain row first.
const ZVPropertyInfo kZVCardPropertyRows[] = {
    ZV_CARD_ROW(kZVPropertyIdNumber, kZVPropertyTypeUInt32, GetNumber, ZVPropertyAccessorOf(SetNumber)),
    ZV_CARD_GEOMETRY(kZVPropertyIdBottom, kZVPropertyTypeInt16, GetGeometryInteger),
    ZV_CARD_GEOMETRY(kZVPropertyIdBottomLeft, kZVPropertyTypePoint, GetGeometryPoint),
    ZV_CARD_GEOMETRY(kZVPropertyIdBottomRight, kZVPropertyTypePoint, GetGeometryPoint),
    ZV_CARD_GEOMETRY(kZVPropertyIdHeight, kZVPropertyTypeUInt16, GetGeometryUnsigned),
    ZV_CARD_GEOMETRY(kZVPropertyIdLeft, kZVPropertyTypeInt16, GetGeometryInteger),
    ZV_CARD_ABSENT(kZVPropertyIdLockLocation),
    ZV_CARD_ABSENT(kZVPropertyIdDisabled),
    ZV_CARD_ABSENT(kZVPropertyIdEnabled),
    {kZVPropertyIdRectangle, false, kZVPropertyTypeRectangle, nullptr,
     ZVPropertyAccessorOf(GetRectangleAccessor<false>), nullptr, true, false, kObject},
    {kZVPropertyIdRectangle, true, kZVPropertyTypeRectangle, nullptr, ZVPropertyAccessorOf(GetRectangleAccessor<true>),
     nullptr, true, false, kObject},
    ZV_CARD_GEOMETRY(kZVPropertyIdRight, kZVPropertyTypeInt16, GetGeometryInteger),
    ZV_CARD_ABSENT(kZVPropertyIdShadow),
    ZV_CARD_GEOMETRY(kZVPropertyIdTop, kZVPropertyTypeInt16, GetGeometryInteger),
    ZV_CARD_GEOMETRY(kZVPropertyIdTopLeft, kZVPropertyTypePoint, GetGeometryPoint),
    ZV_CARD_GEOMETRY(kZVPropertyIdTopRight, kZVPropertyTypePoint, GetGeometryPoint),
    ZV_CARD_ABSENT(kZVPropertyIdInvisible),
    ZV_CARD_ABSENT(kZVPropertyIdVisible),
    ZV_CARD_GEOMETRY(kZVPropertyIdWidth, kZVPropertyTypeUInt16, GetGeometryUnsigned),
    ZV_CARD_ROW(kZVPropertyIdCantDelete, kZVPropertyTypeBool, GetFlagAccessor<kZVCardFlagCantDelete>,
                ZVPropertyAccessorOf(SetFlagAccessor<kZVCardFlagCantDelete>)),
    ZV_CARD_LIST(kZVPropertyIdBackgroundIds, kListBackgrounds, true),
    ZV_CARD_LIST(kZVPropertyIdBackgroundNames, kListBackgrounds, false),
    ZV_CARD_ABSENT(kZVPropertyIdToolTip),
    ZV_CARD_ABSENT(kZVPropertyIdUnicodeToolTip),
    ZV_CARD_ROW(kZVPropertyIdShowPict, kZVPropertyTypeBool, GetShowPict, ZVPropertyAccessorOf(SetShowPict)),
    ZV_CARD_ROW(kZVPropertyIdMarked, kZVPropertyTypeBool, GetFlagAccessor<kZVCardFlagMarked>,
                ZVPropertyAccessorOf(SetFlagAccessor<kZVCardFlagMarked>)),
    ZV_CARD_ROW(kZVPropertyIdDefaultButton, kZVPropertyTypeString, GetDefaultButton, nullptr),
    ZV_CARD_LIST(kZVPropertyIdGroupIds, kListGroups, true),
    ZV_CARD_LIST(kZVPropertyIdGroupNames, kListGroups, false),
    ZV_CARD_LIST(kZVPropertyIdSharedGroupIds, kListSharedGroups, true),
    ZV_CARD_LIST(kZVPropertyIdSharedGroupNames, kListSharedGroups, false),
    ZV_CARD_ROW(kZVPropertyIdLayer, kZVPropertyTypeUInt32, GetNumber, ZVPropertyAccessorOf(SetNumber)),
    ZV_CARD_ABSENT(kZVPropertyIdTraversalOn),
    ZV_CARD_ROW(kZVPropertyIdDontSearch, kZVPropertyTypeBool, GetFlagAccessor<kZVCardFlagDontSearch>,
                ZVPropertyAccessorOf(SetFlagAccessor<kZVCardFlagDontSearch>)),
    ZV_CARD_ROW(kZVPropertyIdFormattedLeft, kZVPropertyTypeInt16, GetFormattedLeft, nullptr),
    ZV_CARD_ROW(kZVPropertyIdFormattedTop, kZVPropertyTypeInt16, GetFormattedTop, nullptr),
    ZV_CARD_ROW(kZVPropertyIdFormattedWidth, kZVPropertyTypeInt16, GetFormattedWidth, nullptr),
    ZV_CARD_ROW(kZVPropertyIdFormattedHeight, kZVPropertyTypeInt16, GetFormattedHeight, nullptr),
    ZV_CARD_ROW(kZVPropertyIdFormattedRect, kZVPropertyTypeRectangle, GetFormattedRect, nullptr),
    ZV_CARD_LIST(kZVPropertyIdControlIds, kListControls, true),
    ZV_CARD_LIST(kZVPropertyIdControlNames, kListControls, false),
    ZV_CARD_LIST(kZVPropertyIdChildControlIds, kListChildControls, true),
    ZV_CARD_LIST(kZVPropertyIdChildControlNames, kListChildControls, false),
};
} // namespace

// A const object at namespace scope is private to its source file by default; extern lets other
// files link to the table. The row count follows from the array's size, so a new row needs only
// its right place in the id order.
extern const ZVPropertyTable kZVCardPropertyTable = {
    &kZVObjectPropertyTable, uint32_t(sizeof(kZVCardPropertyRows) / sizeof(kZVCardPropertyRows[0])),
    kZVCardPropertyRows};
