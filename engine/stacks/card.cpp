// The card object: its entries, lookups, the open and close messages of its groups, the message-path step,
// copies, deletion and the stack-file record.
#include "engine/stacks/card.h"

#include <algorithm>
#include <vector>

#include "engine/controls/control.h"
#include "engine/objects/custom_properties.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/input_services.h"
#include "engine/objects/windowed_screen_services.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/object_record.h"
#include "engine/objects/redraw.h"
#include "engine/objects/selection_list.h"
#include "engine/objects/undo_list.h"
#include "engine/script/error_list.h"
#include "engine/script/message_path.h"
#include "engine/stacks/name_constants.h"
#include "engine/objects/object_stream.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_file.h"
#include "foundation/record_pool.h"
#include "foundation/string_compare.h"
#include "foundation/string_format.h"
#include "engine/runtime/event_queue.h"

namespace
{
// The controls of the entries, taken before a walk that sends messages: a handler may add, remove or
// delete entries, so the walk goes over handles and skips what has gone.
std::vector<ZVObjectHandle> SnapshotControls(ZVControlRef *p_head)
{
    std::vector<ZVObjectHandle> t_controls;
    if (p_head == nullptr)
        return t_controls;
    // The entries form a ring: NextRef of the last one is the head again. So the walks here test
    // for an empty list first and compare with the head after the step, because comparing before
    // the first step would end the walk at once.
    ZVControlRef *t_entry = p_head;
    do
    {
        // An entry whose control has gone still puts its handle in, so index i of the result
        // belongs to the i-th entry. Clone relies on this when it walks the snapshot and the
        // entries of the copy side by side.
        t_controls.push_back(t_entry->GetControlHandle());
        t_entry = t_entry->NextRef();
    } while (t_entry != p_head);
    return t_controls;
}

// Null counts as no group, so callers may pass what a handle or GetOwner returned without testing
// it first. Loops that climb or descend through groups use this as their end condition.
bool IsGroup(const ZVObject *p_object)
{
    return p_object != nullptr && p_object->GetType() == kZVChunkTypeGroup;
}

// The flag is a negative one: a group is a background while the flag is clear. A null object or
// another kind of control is no background either, which lets the message loops skip a deleted
// control and a non-background with one test.
bool IsBackgroundGroup(const ZVObject *p_object)
{
    return IsGroup(p_object) && !p_object->GetFlag(kZVGroupFlagNotBackground);
}

// Follows a focus down through groups, each asked for its child by the step, to the innermost object.
ZVObject *DescendGroups(ZVObject *p_object, ZVObject *(*p_child)(ZVObject *))
{
    // A null start falls straight through and comes back as null. A group that names no child is
    // itself the answer, so the result is the deepest object the chain of focus reaches, not
    // necessarily a leaf control.
    while (IsGroup(p_object))
    {
        ZVObject *t_child = p_child(p_object);
        if (t_child == nullptr)
            break;
        p_object = t_child;
    }
    return p_object;
}

bool TypeMatches(const ZVObject *p_object, uint32_t p_type)
{
    // The control type is a wildcard for whatever has a type value above the card's, groups
    // included, so this depends on the order of the type constants. Other types must match
    // exactly. The object must not be null.
    if (p_type == kZVChunkTypeControl)
        return p_object->GetType() > kZVChunkTypeCard;
    return p_object->GetType() == p_type;
}

bool IsError(ZVExecStatus p_status)
{
    return p_status == kZVExecStatusError;
}

// The focus roles of an entry removed by RemoveObjectRef without forgetting, so that SetControlLayer can
// give them to the entry that replaces it.
struct ZVRemovedFocus
{
    // A handle rather than a pointer, as the control may be deleted between its removal and the
    // layer change that would use this record.
    ZVObjectHandle control;
    bool key_focused;
    bool old_focused;
    bool mouse_focused;
};
// One slot serves the whole engine: the next removal that keeps its focus overwrites it.
// SetControlLayer uses the record when the handle names the control it is placing, then releases
// the handle so the roles are given back once.
ZVRemovedFocus s_removed_focus;

// Copies and pasted controls take new ids of their stack without the id property's checks and messages.
struct ZVObjectIdAccess : ZVObject
{
    // Naming the member through the derived struct gets past its access level, yet the pointer to
    // member applies to a plain ZVObject. No object of this struct is made; it exists for the
    // access alone.
    static void Set(ZVObject *p_object, uint32_t p_id) { p_object->*(&ZVObjectIdAccess::m_id) = p_id; }
};

void SetObjectId(ZVObject *p_object, uint32_t p_id)
{
    ZVObjectIdAccess::Set(p_object, p_id);
}

// The controls inside a group that joins a stack under a new id take new ids of that stack as well: ids
// are unique in a stack, and the controls the group was copied from keep theirs.
void RenumberGroupChildren(ZVObject *p_group, ZVStack *p_stack)
{
    // The group's own id is left as it is: callers set that before or besides this call. The
    // recursion reaches groups within groups, and for a child that is no group it returns here at
    // once.
    if (!IsGroup(p_group))
        return;
    ZVObject *t_head = ZVGroupGetControls(p_group);
    if (t_head == nullptr)
        return;
    ZVObject *t_child = t_head;
    do
    {
        SetObjectId(t_child, p_stack->NewObjectId());
        RenumberGroupChildren(t_child, p_stack);
        t_child = static_cast<ZVObject *>(t_child->Next());
    } while (t_child != t_head);
}

} // namespace

ZVCard *ZVCardCast(ZVObject *p_object)
{
    return p_object != nullptr && p_object->GetType() == kZVChunkTypeCard ? static_cast<ZVCard *>(p_object)
                                                                          : nullptr;
}

// ---- Life.

static ZVRecordPool s_card_records = ZVRecordPoolMake(sizeof(ZVCard));

void *ZVCard::operator new(size_t p_size, const std::nothrow_t &) noexcept
{
    // The pool's records have exactly the size of ZVCard, so a derived class of another size goes
    // to the general allocator. operator delete makes the same test on the size; the two must stay
    // alike, or a block would be returned to the wrong place.
    if (p_size != sizeof(ZVCard))
        return ::operator new(p_size, std::nothrow);
    void *t_block;
    return ZVRecordPoolTake(s_card_records, t_block) ? t_block : nullptr;
}

void *ZVCard::operator new(size_t p_size)
{
    // Goes through the form above, so both kinds of new draw on the same pool, and turns its null
    // into the exception that a plain new expression promises.
    void *t_block = operator new(p_size, std::nothrow);
    if (t_block == nullptr)
        throw std::bad_alloc();
    return t_block;
}

void ZVCard::operator delete(void *p_block, size_t p_size) noexcept
{
    if (p_size != sizeof(ZVCard))
        ::operator delete(p_block);
    else
        ZVRecordPoolDelete(s_card_records, p_block);
}

ZVCard::ZVCard()
{
    // ResizeAndRedraw reads this flag: a card with a border is redrawn whole when its size
    // changes, one without it only in the strips that were added.
    SetFlag(kZVObjectFlagShowBorder, false);
}

ZVCard::ZVCard(ZVObjectNamedByRecord p_tag) : ZVObject(p_tag)
{
    SetFlag(kZVObjectFlagShowBorder, false);
}

ZVCard::ZVCard(const ZVCard &p_source) : ZVObject(p_source)
{
    // Just the ids of the entries are copied, in the same order, with the new card as their card.
    // No control is cloned here and the carried controls stay with the source. Clone decides
    // afterwards which entries get copies of the controls and which go on naming the same shared
    // group.
    if (p_source.m_objects == nullptr)
        return;
    ZVControlRef *t_entry = p_source.m_objects;
    do
    {
        ZVControlRef *t_copy = new ZVControlRef();
        t_copy->SetId(t_entry->GetId());
        t_copy->SetCard(this);
        t_copy->AppendTo(m_objects);
        t_entry = t_entry->NextRef();
    } while (t_entry != p_source.m_objects);
}

ZVCard::~ZVCard()
{
    // Opens are counted, so one Close may not be enough. The loop runs before the entries go
    // because Close reaches the controls through them, and each open the card gave its controls
    // has to be taken back.
    while (IsOpen())
        Close();
    while (m_objects != nullptr)
    {
        // Deletes the entries, not the controls they point at: those belong to the stack or to
        // another part. Delete, not the destructor, is what disposes of a card's controls.
        ZVControlRef *t_entry = m_objects;
        t_entry->RemoveFrom(m_objects);
        delete t_entry;
    }
    // These point at entries that have just been deleted, so they must not outlive the loop above.
    m_key_focused = m_old_focused = m_mouse_focused = nullptr;
    // Controls read with the card that no stack took.
    for (ZVObject *t_control : m_carried)
        delete t_control;
    m_carried.clear();
}

ZVObject *ZVCard::GetStackObject() const
{
    // An owner of another kind counts as no stack. Methods that use StackOf test its result, since
    // a card can exist before it joins a stack or after it has left one.
    ZVObject *t_owner = GetOwner();
    return t_owner != nullptr && t_owner->GetType() == kZVChunkTypeStack ? t_owner : nullptr;
}

static ZVStack *StackOf(const ZVCard *p_card)
{
    return ZVStackFromObject(p_card->GetStackObject());
}

// ---- Visiting.

bool ZVCard::Visit(ZVVisitStyle p_style, uint32_t p_part, ZVObjectVisitor *p_visitor)
{
    // Part 0 stands for no restriction; another value selects the card of that id. A card that
    // does not match answers true, because false would end the visitor's whole walk instead of
    // passing over this card.
    if (p_part != 0 && p_part != GetId())
        return true;
    return ZVObject::Visit(p_style, p_part, p_visitor);
}

bool ZVCard::VisitChildren(ZVVisitStyle p_style, uint32_t p_part, ZVObjectVisitor *p_visitor)
{
    // The pattern for working on a closed card: resolve the entries first, work, then drop what
    // they cached. An open card keeps its entries resolved from Open to the last Close, so it
    // skips both steps.
    bool t_closed = !IsOpen();
    if (t_closed)
        ValidateObjectRefs();
    bool t_go_on = true;
    if (m_objects != nullptr)
    {
        ZVControlRef *t_entry = m_objects;
        do
        {
            // Read before the visit, so that the visitor may remove the entry it is looking at.
            // The loop condition tests m_objects again because the visitor may also have emptied
            // the list.
            ZVControlRef *t_next = t_entry->NextRef();
            t_go_on = t_entry->Visit(p_style, p_part, p_visitor);
            t_entry = t_next;
        } while (t_go_on && m_objects != nullptr && t_entry != m_objects);
    }
    if (t_closed)
        ClearObjectRefCache();
    return t_go_on;
}

// ---- Entries.

ZVControlRef *ZVCard::NewEntry(ZVObject *p_control)
{
    // The entry is not linked yet. The caller puts it in its place in the ring, and from then on
    // the card deletes it.
    ZVControlRef *t_entry = new ZVControlRef();
    t_entry->SetCard(this);
    t_entry->SetControl(p_control);
    return t_entry;
}

void ZVCard::ValidateObjectRefs()
{
    if (m_objects == nullptr)
        return;
    // Without a stack nothing can be resolved: the entries stay as they are, ids only. Nor may entries be
    // dropped while the stack keeps records this build cannot make: their controls are in those bytes, and
    // the next save must write the entries back with them.
    ZVStack *t_stack = StackOf(this);
    if (t_stack == nullptr || t_stack->HasKeptRecords())
    {
        ClearObjectRefCache();
        return;
    }
    // The entries are gathered first because the second loop deletes some of them: removing the
    // head would move the very mark that the ring walk stops at.
    std::vector<ZVControlRef *> t_entries;
    ZVControlRef *t_entry = m_objects;
    do
    {
        t_entries.push_back(t_entry);
        t_entry = t_entry->NextRef();
    } while (t_entry != m_objects);
    for (ZVControlRef *t_each : t_entries)
    {
        // Clearing the cache makes GetControl look the control up afresh, so an entry survives
        // only when its id can be resolved now, not because it remembers an earlier answer.
        t_each->ClearCache();
        if (t_each->GetControl() != nullptr)
            continue;
        // Must come before the delete, or a focus pointer would go on naming a freed entry.
        ClearFocusEntry(t_each);
        t_each->RemoveFrom(m_objects);
        delete t_each;
    }
}

void ZVCard::ClearObjectRefCache()
{
    if (m_objects == nullptr)
        return;
    ZVControlRef *t_entry = m_objects;
    do
    {
        t_entry->ClearCache();
        t_entry = t_entry->NextRef();
    } while (t_entry != m_objects);
    // Carried controls are in no stack to be found by id again: the entries keep them.
    PointAtCarried();
}

void ZVCard::PointAtCarried()
{
    // ClearObjectRefCache calls this on every non-empty list; it has work to do only between
    // LoadControls, which fills m_carried, and Paste, which hands the controls to a stack.
    if (m_carried.empty() || m_objects == nullptr)
        return;
    // A working copy from which matched controls are struck off, so that repeated ids pair up in
    // order. With two entries of id 1005 and two carried controls of id 1005, the first entry
    // takes the first control and the second entry the other one. m_carried itself keeps them, as
    // it owns them.
    std::vector<ZVObject *> t_left = m_carried;
    ZVControlRef *t_entry = m_objects;
    do
    {
        for (size_t i = 0; i < t_left.size(); i++)
            if (t_left[i]->GetId() == t_entry->GetId())
            {
                t_entry->SetControl(t_left[i]);
                t_left.erase(t_left.begin() + long(i));
                break;
            }
        t_entry = t_entry->NextRef();
    } while (t_entry != m_objects);
}

void ZVCard::RefreshObjectRefs()
{
    if (m_objects == nullptr)
        return;
    ZVControlRef *t_entry = m_objects;
    do
    {
        t_entry->ClearCache();
        // Called for its effect, with the result unused: asking for the handle makes the entry
        // resolve its control again after the cache was cleared. Unlike ValidateObjectRefs, this
        // removes no entry.
        t_entry->GetControlHandle();
        t_entry = t_entry->NextRef();
    } while (t_entry != m_objects);
}

ZVControlRef *ZVCard::FindObjectRef(ZVObject *p_control)
{
    if (m_objects == nullptr || p_control == nullptr)
        return nullptr;
    // Only top-level entries are compared, so a control inside a group gives null. Callers that
    // start from such a control climb its owners to the one directly on the card first, as
    // SetControlLayer and Find do.
    ZVControlRef *t_entry = m_objects;
    do
    {
        // Ids first: a closed card's entries hold no handle.
        if (t_entry->GetId() == p_control->GetId() && t_entry->GetControl() == p_control)
            return t_entry;
        t_entry = t_entry->NextRef();
    } while (t_entry != m_objects);
    return nullptr;
}

bool ZVCard::HasControlId(uint32_t p_id) const
{
    return PlacesControlId(p_id);
}

bool ZVCard::PlacesControlId(uint32_t p_id) const
{
    // Compares ids without resolving a control, so it also works on a closed card or one without a
    // stack. The background messages ask it of the other card of a card change, which need not be
    // open.
    if (m_objects == nullptr)
        return false;
    const ZVControlRef *t_entry = m_objects;
    do
    {
        if (t_entry->GetId() == p_id)
            return true;
        t_entry = t_entry->NextRef();
    } while (t_entry != m_objects);
    return false;
}

void ZVCard::ChangeControlId(uint32_t p_old_id, uint32_t p_new_id)
{
    if (m_objects == nullptr)
        return;
    ZVControlRef *t_entry = m_objects;
    do
    {
        // Stops at the first entry with the old id; a further entry with that id would keep it.
        if (t_entry->GetId() == p_old_id)
        {
            // The entry is resolved again under the new id the next time it is asked for.
            t_entry->SetId(p_new_id);
            return;
        }
        t_entry = t_entry->NextRef();
    } while (t_entry != m_objects);
}

void ZVCard::ClearFocusEntry(ZVControlRef *p_entry)
{
    // Callers run this before they delete an entry, since the focus roles are plain pointers to
    // entries. One entry may hold several roles at once, so each is tested on its own.
    if (m_key_focused == p_entry)
        m_key_focused = nullptr;
    if (m_old_focused == p_entry)
        m_old_focused = nullptr;
    if (m_mouse_focused == p_entry)
    {
        m_mouse_focused = nullptr;
        // The record of pressed buttons belongs to the control under the mouse and is dropped
        // together with that role.
        m_mouse_pressed = 0;
    }
}

void ZVCard::ForgetFocusRef(ZVObject *p_control)
{
    ZVControlRef *t_entry = FindObjectRef(p_control);
    if (t_entry != nullptr)
        ClearFocusEntry(t_entry);
}

void ZVCard::ReplaceFocusRefs(ZVControlRef *p_old, ZVControlRef *p_new)
{
    // Moves the roles from one entry to another without ending them, so the pressed state of the
    // mouse is kept here, unlike in ClearFocusEntry.
    if (m_key_focused == p_old)
        m_key_focused = p_new;
    if (m_old_focused == p_old)
        m_old_focused = p_new;
    if (m_mouse_focused == p_old)
        m_mouse_focused = p_new;
}

void ZVCard::ForgetDefaultButton(ZVObject *p_button)
{
    // Open copies the default button into the initial one, so both handles can name the same
    // button and both have to be checked.
    if (m_default_button.Get() == p_button)
        m_default_button.Release();
    if (m_initial_default_button.Get() == p_button)
        m_initial_default_button.Release();
}

// ---- List editing.

void ZVCard::AddControl(ZVObject *p_control)
{
    AddControl(p_control, nullptr);
}

void ZVCard::AddControl(ZVObject *p_control, ZVObject *p_target)
{
    ZVControlRef *t_entry = NewEntry(p_control);
    // The owner and the stack's list are set before the target is looked up and the layer hooks
    // run, so the control is a full member of the stack by the time anything asks for it.
    p_control->SetOwner(this);
    if (ZVStack *t_stack = StackOf(this))
        t_stack->AppendControl(p_control);
    ZVControlRef *t_target = p_target != nullptr ? FindObjectRef(p_target) : nullptr;
    // The new control goes right below the target. No target, or one with no entry on this card,
    // puts it on top, at the end of the ring. A target at the head needs the call that is given
    // m_objects, because the head itself has to change; InsertBefore is not given it.
    if (t_target == nullptr)
        t_entry->AppendTo(m_objects);
    else if (t_target == m_objects)
        t_entry->InsertAtFront(m_objects);
    else
        t_target->InsertBefore(t_entry);
    EnteredLayerOrder(p_control);
    p_control->LayerChanged();
}

ZVControlRef *ZVCard::AddObjectRef(ZVObject *p_control)
{
    // Unlike AddControl, this leaves the stack's list of controls alone and opens the control when
    // the card is open, to match the opens that Close will take back.
    p_control->SetOwner(this);
    ZVControlRef *t_entry = NewEntry(p_control);
    t_entry->AppendTo(m_objects);
    if (IsOpen())
        p_control->Open();
    EnteredLayerOrder(p_control);
    return t_entry;
}

void ZVCard::RemoveControl(ZVObject *p_control)
{
    ZVControlRef *t_entry = FindObjectRef(p_control);
    if (t_entry != nullptr)
    {
        // Taken while the entry is still linked, because the control's neighbours can be told only
        // from its place in the ring. LayerRemoved gets them once the entry has gone, so the order
        // of these steps matters.
        LayerLeave t_leave = LeavingLayerOrder(p_control);
        ClearFocusEntry(t_entry);
        t_entry->RemoveFrom(m_objects);
        delete t_entry;
        LayerRemoved(t_leave.control, t_leave.previous, t_leave.next);
    }
    // Done even when the card had no entry for the control, so the stack's list lets go of it in
    // either case.
    if (ZVStack *t_stack = StackOf(this))
        t_stack->RemoveControl(p_control);
}

bool ZVCard::RemoveObjectRef(ZVObject *p_control, bool p_forget)
{
    ZVControlRef *t_entry = FindObjectRef(p_control);
    if (t_entry == nullptr)
        return false;
    if (!p_forget)
    {
        // Recorded before ClearFocusEntry wipes the roles. SetControlLayer reads them when it puts
        // this control back, so a removal followed by a new placement does not lose the focus.
        s_removed_focus.control.Set(p_control);
        s_removed_focus.key_focused = m_key_focused == t_entry;
        s_removed_focus.old_focused = m_old_focused == t_entry;
        s_removed_focus.mouse_focused = m_mouse_focused == t_entry;
    }
    LayerLeave t_leave = LeavingLayerOrder(p_control);
    ClearFocusEntry(t_entry);
    t_entry->RemoveFrom(m_objects);
    delete t_entry;
    LayerRemoved(t_leave.control, t_leave.previous, t_leave.next);
    if (IsOpen())
    {
        // The open card had opened the control, so one open is taken back here. The control then
        // belongs to the stack rather than to a card that no longer shows it. On a closed card
        // neither its open count nor its owner is touched.
        p_control->Close();
        p_control->SetOwner(GetStackObject());
    }
    return true;
}

void ZVCard::RelayerControl(ZVObject *p_control, ZVObject *p_target)
{
    if (p_control == p_target)
        return;
    ZVControlRef *t_entry = FindObjectRef(p_control);
    if (t_entry == nullptr)
        return;
    ZVControlRef *t_target = p_target != nullptr ? FindObjectRef(p_target) : nullptr;
    // The entry right above, or null when the control is on top already. It is compared with the
    // target to find moves that change nothing: with entries A, B, C, putting B below C finds C as
    // the next entry and returns, and so does putting C on top, where both are null.
    ZVControlRef *t_next = t_entry->NextRef() != m_objects ? t_entry->NextRef() : nullptr;
    if (t_target == t_next)
        return;
    LayerLeave t_leave = LeavingLayerOrder(p_control);
    t_entry->RemoveFrom(m_objects);
    LayerRemoved(t_leave.control, t_leave.previous, t_leave.next);
    if (t_target == nullptr)
        t_entry->AppendTo(m_objects);
    else if (t_target == m_objects)
        t_entry->InsertAtFront(m_objects);
    else
        t_target->InsertBefore(t_entry);
    EnteredLayerOrder(p_control);
    p_control->LayerChanged();
}

bool ZVCard::SetControlLayer(ZVObject *p_control, uint32_t p_layer)
{
    // Controls inside groups move only with relayerGroupedControls, which needs the groups' child lists.
    if (!IsOpen() || p_control->GetOwner() != this)
        return false;
    ZVControlRef *t_old = FindObjectRef(p_control);
    if (t_old == nullptr)
        return false;

    ZVRedrawLockScreen();
    // One more open keeps the control open while it is out of the card.
    p_control->Open();
    // The roles are noted now because the entry is deleted below and a new one takes its place;
    // they are handed to that one once it is linked.
    bool t_key = m_key_focused == t_old, t_prev = m_old_focused == t_old, t_mouse = m_mouse_focused == t_old;
    LayerLeave t_leave = LeavingLayerOrder(p_control);
    t_old->RemoveFrom(m_objects);
    LayerRemoved(t_leave.control, t_leave.previous, t_leave.next);
    ClearFocusEntry(t_old);
    delete t_old;
    ZVStack *t_stack = StackOf(this);
    if (t_stack != nullptr)
        t_stack->RemoveControl(p_control);
    ZVRedrawUnlockScreen();

    // The object now at layer - 1 (depth first over every control) and its top-level entry.
    ZVObject *t_below = p_layer > 1 ? GetControlAtLayer(p_layer - 1) : nullptr;
    ZVControlRef *t_anchor = nullptr;
    if (t_below != nullptr)
    {
        ZVObject *t_top = t_below;
        // Climbs from the object below to the one directly on this card, so a layer inside a group
        // puts the control above the whole group. With A at 1, group G at 2, its children x and y
        // at 3 and 4 and B at 5, moving A to 3 first takes A out, finds x at 2, climbs to G and
        // places A between G and B.
        while (t_top->GetOwner() != nullptr && t_top->GetOwner() != this)
            t_top = t_top->GetOwner();
        t_anchor = FindObjectRef(t_top);
    }

    ZVControlRef *t_entry = NewEntry(p_control);
    // Layer 1 or less is the bottom. Without an anchor the number lies above the top control, so
    // the control goes to the end.
    if (p_layer <= 1)
        t_entry->InsertAtFront(m_objects);
    else if (t_anchor == nullptr)
        t_entry->AppendTo(m_objects);
    else
    {
        // Right above the entry that holds the object below.
        ZVControlRef *t_after = t_anchor->NextRef();
        // The ring wraps, so reaching the head means the anchor is the top entry and the new one
        // belongs at the end, not in front of the first.
        if (t_after == m_objects)
            t_entry->AppendTo(m_objects);
        else
            t_after->InsertBefore(t_entry);
    }
    p_control->SetOwner(this);
    if (t_stack != nullptr)
        t_stack->AppendControl(p_control);
    if (t_key)
        m_key_focused = t_entry;
    if (t_prev)
        m_old_focused = t_entry;
    if (t_mouse)
        m_mouse_focused = t_entry;
    // Roles can also come from an earlier RemoveObjectRef that was told not to forget them. They
    // are added to those noted above, and the record is released so that a later layer change does
    // not apply it again.
    if (s_removed_focus.control.Get() == p_control)
    {
        if (s_removed_focus.key_focused)
            m_key_focused = t_entry;
        if (s_removed_focus.old_focused)
            m_old_focused = t_entry;
        if (s_removed_focus.mouse_focused)
            m_mouse_focused = t_entry;
        s_removed_focus.control.Release();
    }
    EnteredLayerOrder(p_control);
    // Takes back the extra open made before the removal, now that the control has its entry, its
    // owner and its place in the stack again.
    p_control->Close();
    p_control->LayerChanged();
    return true;
}

// ---- Lookup.

uint32_t ZVCard::ResolveLayer(uint32_t p_type, uint32_t p_layer, bool p_addressing) const
{
    // A layer changes only when none was named, the caller asks for addressing and the stack uses
    // HC addressing. Controls and menus are left out of it.
    if (p_type == kZVChunkTypeControl || p_type == kZVChunkTypeMenu || p_layer != kZVCardLayerAny || !p_addressing)
        return p_layer;
    ZVStack *t_stack = StackOf(this);
    if (t_stack == nullptr || !t_stack->GetHCAddressing())
        return p_layer;
    // Under HC addressing an unqualified field is looked for among the backgrounds, and another
    // type, such as a button, among the card's own controls.
    return p_type == kZVChunkTypeField ? kZVCardLayerBackground : kZVCardLayerCard;
}

bool ZVCard::EntryPassesLayer(ZVObject *p_control, uint32_t p_type, uint32_t p_layer)
{
    if (p_layer == kZVCardLayerAny)
        return true;
    bool t_group = IsGroup(p_control);
    // A group asked for as a group is let through whatever its own flag says. The layer is tested
    // on top-level entries alone; children come in or stay out with the group that holds them.
    if (t_group && p_type == kZVChunkTypeGroup)
        return true;
    bool t_bit = p_control->GetFlag(kZVGroupFlagNotBackground);
    // For the background layer a group with the flag clear gives true != false and passes, while
    // one with it set gives true != true and stays out. A control that is no group and has the bit
    // clear stays out as well.
    if (p_layer == kZVCardLayerBackground)
        return t_group != t_bit;
    // The card layer takes everything except background groups.
    return !(t_group && !t_bit);
}

// The object and, inside a group, its children depth first; p_visit answers false to stop.
template <typename F> static bool WalkObjectAndChildren(ZVObject *p_object, F &p_visit)
{
    // The object comes before its children, and this order defines layers and numbers: a group has
    // the number just below its first child's. False travels up through the recursion and ends the
    // walk at every depth.
    if (!p_visit(p_object))
        return false;
    if (!IsGroup(p_object))
        return true;
    ZVObject *t_first = ZVGroupGetControls(p_object);
    if (t_first == nullptr)
        return true;
    ZVObject *t_child = t_first;
    do
    {
        ZVObject *t_next = static_cast<ZVObject *>(t_child->Next());
        if (!WalkObjectAndChildren(t_child, p_visit))
            return false;
        t_child = t_next;
    } while (t_child != t_first);
    return true;
}

// The shared walk behind counting, numbering, naming and finding. An entry that resolves to no
// control is passed over and uses up no number. The next entry is read after the visit, so the
// visitor must leave the card's list as it is; it answers false to stop, which is also the result.
template <typename F> bool ZVCard::WalkNumbered(uint32_t p_type, uint32_t p_layer, F &&p_visit)
{
    bool t_closed = !IsOpen();
    if (t_closed)
        ValidateObjectRefs();
    bool t_go_on = true;
    if (m_objects != nullptr)
    {
        ZVControlRef *t_entry = m_objects;
        do
        {
            ZVObject *t_control = t_entry->GetControl();
            if (t_control != nullptr && EntryPassesLayer(t_control, p_type, p_layer))
                t_go_on = WalkObjectAndChildren(t_control, p_visit);
            t_entry = t_entry->NextRef();
        } while (t_go_on && t_entry != m_objects);
    }
    if (t_closed)
        ClearObjectRefCache();
    return t_go_on;
}

bool ZVCard::CountObjects(uint32_t p_type, uint32_t p_layer, ZVObject *p_stop, uint32_t &r_count, bool p_addressing)
{
    uint32_t t_layer = ResolveLayer(p_type, p_layer, p_addressing);
    uint32_t t_count = 0;
    bool t_reached = false;
    WalkNumbered(p_type, t_layer, [&](ZVObject *p_object) {
        // Counted before the stop is tested, so the object asked about is included and the count
        // is its own number. With buttons A, B and C and B as the stop, the count is 2 and the
        // result true. A null stop counts everything and gives false.
        if (TypeMatches(p_object, p_type))
            t_count += 1;
        if (p_object == p_stop)
        {
            t_reached = true;
            return false;
        }
        return true;
    });
    r_count = t_count;
    return t_reached;
}

ZVObject *ZVCard::GetObjectByNumber(uint32_t p_number, uint32_t p_type, uint32_t p_layer)
{
    if (p_number == 0 || p_type <= kZVChunkTypeCard)
        return nullptr;
    uint32_t t_layer = ResolveLayer(p_type, p_layer, true);
    // Numbers start at 1 and the countdown at 0: for number 3 it begins at 2, two matching objects
    // lower it, and the third is the answer. Number 0 was refused above, as subtracting from it
    // would wrap round.
    uint32_t t_countdown = p_number - 1;
    ZVObject *t_found = nullptr;
    WalkNumbered(p_type, t_layer, [&](ZVObject *p_object) {
        if (!TypeMatches(p_object, p_type))
            return true;
        if (t_countdown == 0)
        {
            t_found = p_object;
            return false;
        }
        t_countdown -= 1;
        return true;
    });
    // A control still owned by the stack now belongs to the card it was reached through, so a
    // caller that climbs its owners comes to this card.
    if (t_found != nullptr && t_found->GetOwner() != nullptr && t_found->GetOwner()->GetType() == kZVChunkTypeStack)
        t_found->SetOwner(this);
    return t_found;
}

ZVObject *ZVCard::GetObjectByOrdinal(uint32_t p_ordinal, uint32_t p_type, uint32_t p_layer)
{
    if (p_type <= kZVChunkTypeCard)
        return nullptr;
    uint32_t t_index;
    // Relies on the constants from first to tenth being consecutive: the third gives index 2,
    // which becomes number 3 at the end.
    if (p_ordinal >= kZVChunkTypeFirst && p_ordinal <= kZVChunkTypeTenth)
        t_index = p_ordinal - kZVChunkTypeFirst;
    else if (p_ordinal == kZVChunkTypeLast || p_ordinal == kZVChunkTypeMiddle || p_ordinal == kZVChunkTypeAny)
    {
        uint32_t t_count = 0;
        CountObjects(p_type, p_layer, nullptr, t_count, true);
        if (t_count == 0)
            return nullptr;
        // The index counts from 0, so the middle leans upwards: of 5 objects it is index 2, number
        // 3, and of 4 it is again index 2, number 3. An empty card has returned null before this,
        // which keeps the last from becoming 0 - 1.
        if (p_ordinal == kZVChunkTypeLast)
            t_index = t_count - 1;
        else if (p_ordinal == kZVChunkTypeMiddle)
            t_index = t_count / 2;
        else
            t_index = uint32_t(ZVU_random_below(int32_t(t_count)));
    }
    else
        return nullptr;
    return GetObjectByNumber(t_index + 1, p_type, p_layer);
}

ZVObject *ZVCard::GetObjectById(uint32_t p_type, uint32_t p_id, uint32_t p_layer)
{
    if (p_type <= kZVChunkTypeCard)
        return nullptr;
    ZVStack *t_stack = StackOf(this);
    uint32_t t_layer = ResolveLayer(p_type, p_layer, true);

    // The id cache answers for an object that lies on this card, in the layer, of the type.
    if (t_stack != nullptr)
    {
        ZVObject *t_cached = t_stack->FindObjectInIdCache(p_id);
        if (t_cached != nullptr && TypeMatches(t_cached, p_type))
        {
            ZVObject *t_top = t_cached;
            // Climbs to the control that lies directly on a card or stack. A cached object counts
            // only if that climb ends at this card, because the cache belongs to the whole stack
            // and may know the id from another card.
            while (t_top->GetOwner() != nullptr && t_top->GetOwner() != this &&
                   t_top->GetOwner()->GetType() >= kZVChunkTypeGroup)
                t_top = t_top->GetOwner();
            if (t_top->GetOwner() == this && EntryPassesLayer(t_top, p_type, t_layer))
                return t_cached;
        }
    }

    ZVObject *t_found = nullptr;
    bool t_closed = !IsOpen();
    if (t_closed)
        ValidateObjectRefs();
    if (m_objects != nullptr)
    {
        ZVControlRef *t_entry = m_objects;
        do
        {
            ZVObject *t_control = t_entry->GetControl();
            if (t_control != nullptr && EntryPassesLayer(t_control, p_type, t_layer))
            {
                // Here the id is compared with top-level entries, and only for images are groups
                // searched too. A nested control of another type is answered through the id cache
                // above.
                if (t_control->GetId() == p_id && TypeMatches(t_control, p_type))
                    t_found = t_control;
                else if (IsGroup(t_control) && p_type == kZVChunkTypeImage)
                {
                    // Images inside groups are found by id too (patterns and icons name them).
                    auto t_match = [&](ZVObject *p_object) {
                        if (p_object->GetId() == p_id && TypeMatches(p_object, p_type))
                        {
                            t_found = p_object;
                            return false;
                        }
                        return true;
                    };
                    WalkObjectAndChildren(t_control, t_match);
                }
            }
            t_entry = t_entry->NextRef();
        } while (t_found == nullptr && t_entry != m_objects);
    }
    if (t_closed)
        ClearObjectRefCache();

    if (t_found != nullptr)
    {
        // The owner is set before the object is cached, since the quick path above accepts a
        // cached object only when its owners lead to this card.
        if (t_found->GetOwner() != nullptr && t_found->GetOwner()->GetType() == kZVChunkTypeStack)
            t_found->SetOwner(this);
        if (t_stack != nullptr)
            t_stack->CacheObjectId(t_found);
        return t_found;
    }
    if (t_stack != nullptr && t_stack->IsEditingGroup())
    {
        // The stand-in card of the edited group finds the controls of the card it stands in for.
        ZVCard *t_current = t_stack->GetSavedCurrentCard();
        // The saved card must be another card with the same id. Without the test against this card
        // the call could go on calling itself.
        if (t_current != nullptr && t_current != this && t_current->GetId() == GetId())
            return t_current->GetObjectById(p_type, p_id, p_layer);
    }
    return nullptr;
}

ZVObject *ZVCard::GetObjectByName(ZVStringRef p_name, uint32_t p_type, uint32_t p_layer)
{
    if (p_type <= kZVChunkTypeCard || p_name == nullptr)
        return nullptr;
    uint16_t t_number;
    // A name that reads as a number is a number: the name "3" asks for the third object of the
    // type, even if another one is really called 3, and "0" finds nothing.
    if (ZVU_string_to_uint16(p_name, t_number))
        return t_number == 0 ? nullptr : GetObjectByNumber(t_number, p_type, p_layer);
    uint32_t t_layer = ResolveLayer(p_type, p_layer, true);
    ZVObject *t_found = nullptr;
    WalkNumbered(p_type, t_layer, [&](ZVObject *p_object) {
        if (TypeMatches(p_object, p_type) && ZVU_match_object_name(p_name, p_object->GetType(), p_object->GetName()))
        {
            t_found = p_object;
            return false;
        }
        return true;
    });
    if (t_found != nullptr && t_found->GetOwner() != nullptr && t_found->GetOwner()->GetType() == kZVChunkTypeStack)
        t_found->SetOwner(this);
    return t_found;
}

ZVObject *ZVCard::GetObjectByChunk(uint32_t p_designator, ZVStringRef p_text, uint32_t p_type, uint32_t p_layer)
{
    if (p_type <= kZVChunkTypeCard)
        return nullptr;
    switch (p_designator)
    {
    case kZVChunkTypeFirst:
    case kZVChunkTypeSecond:
    case kZVChunkTypeThird:
    case kZVChunkTypeFourth:
    case kZVChunkTypeFifth:
    case kZVChunkTypeSixth:
    case kZVChunkTypeSeventh:
    case kZVChunkTypeEighth:
    case kZVChunkTypeNinth:
    case kZVChunkTypeTenth:
    case kZVChunkTypeLast:
    case kZVChunkTypeMiddle:
    case kZVChunkTypeAny:
        return GetObjectByOrdinal(p_designator, p_type, p_layer);
    // The text is read as an id and must be a whole number. It is converted to unsigned, so -1
    // would look for 4294967295. Missing text finds nothing.
    case 27: {
        int32_t t_id;
        if (p_text == nullptr || !ZVU_string_to_int32(p_text, t_id))
            return nullptr;
        return GetObjectById(p_type, uint32_t(t_id), p_layer);
    }
    case 28:
        return GetObjectByName(p_text, p_type, p_layer);
    default:
        return nullptr;
    }
}

ZVObject *ZVCard::GetControlAtLayer(uint32_t p_layer)
{
    if (p_layer == 0 || p_layer > 65535)
        return nullptr;
    // Layers count every control, groups and their children alike. With A, a group G holding x and
    // y, and then B, layer 3 is x and layer 5 is B. A number past the top gives null, which
    // SetControlLayer takes as a place on top.
    uint32_t t_countdown = p_layer - 1;
    ZVObject *t_found = nullptr;
    WalkNumbered(kZVChunkTypeControl, kZVCardLayerAny, [&](ZVObject *p_object) {
        if (t_countdown == 0)
        {
            t_found = p_object;
            return false;
        }
        t_countdown -= 1;
        return true;
    });
    return t_found;
}

ZVObject *ZVCard::HitTestObjects(int32_t p_x, int32_t p_y)
{
    if (m_objects == nullptr)
        return this;
    bool t_closed = !IsOpen();
    if (t_closed)
        ValidateObjectRefs();
    ZVObject *t_hit = this;
    if (m_objects != nullptr)
    {
        // Starts at the top control, the one before the head in the ring, and goes down, so that
        // of overlapping controls the uppermost is hit. The walk ends after the head has been
        // tested.
        ZVControlRef *t_entry = m_objects->Prev() != nullptr ? static_cast<ZVControlRef *>(m_objects->Prev()) : m_objects;
        for (;;)
        {
            ZVObject *t_control = t_entry->GetControl();
            ZVObjectShape t_shape;
            if (t_control != nullptr && t_control->IsVisible(false) && t_control->GetShape(t_shape))
            {
                // A rectangular shape is tested by its own rectangle, another kind by the
                // control's. A hit on a group gives the group, not the child under the point; no
                // hit at all gives the card.
                bool t_inside = t_shape.kind != kZVObjectShapeKindNone &&
                                ZVU_point_in_rect(t_shape.kind == kZVObjectShapeKindRectangle ? t_shape.rectangle
                                                                                              : t_control->GetRect(),
                                                  p_x, p_y);
                // Each shape that GetShape delivered is released, and before the break, so the
                // control that is hit gives its shape back too.
                t_control->ReleaseShape(t_shape);
                if (t_inside)
                {
                    t_hit = t_control;
                    break;
                }
            }
            if (t_entry == m_objects)
                break;
            t_entry = static_cast<ZVControlRef *>(t_entry->Prev());
        }
    }
    if (t_closed)
        ClearObjectRefCache();
    return t_hit;
}

ZVObject *ZVCard::GetKeyboardFocusedObject()
{
    ZVObject *t_focused = m_key_focused != nullptr ? m_key_focused->GetControl() : nullptr;
    return DescendGroups(t_focused, ZVGroupGetFocusedChild);
}

ZVObject *ZVCard::GetMouseFocusedObject()
{
    ZVObject *t_focused = m_mouse_focused != nullptr ? m_mouse_focused->GetControl() : nullptr;
    return DescendGroups(t_focused, ZVGroupGetMouseChild);
}

bool ZVCard::MatchesFilter(uint32_t p_background_id, bool p_marked_only)
{
    if (p_marked_only && !IsMarked())
        return false;
    // Id 0 means that no background is asked for. The test by id needs no resolved entries, so
    // filtering a long run of closed cards opens or resolves none of them.
    if (p_background_id == 0)
        return true;
    return PlacesControlId(p_background_id);
}

bool ZVCard::MatchesName(uint32_t p_type, ZVNameRef p_name) const
{
    return p_type == kZVChunkTypeCard && p_name != nullptr &&
           ZVU_match_object_name(ZVNameGetString(p_name), kZVChunkTypeCard, GetName());
}

bool ZVCard::MatchesId(uint32_t p_type, uint32_t p_id, bool p_alternate) const
{
    if (p_type != kZVChunkTypeCard)
        return false;
    // An alternate id of 0 means the card has none; without that test a search for id 0 would
    // match each card that lacks one.
    return GetId() == p_id || (p_alternate && GetAltId() != 0 && GetAltId() == p_id);
}

// ---- Open and close.

void ZVCard::Open()
{
    // Entries without a control are dropped before the first open, and the others stay resolved
    // until the last Close clears them.
    ValidateObjectRefs();
    ZVObject::Open();
    for (const ZVObjectHandle &t_handle : SnapshotControls(m_objects))
    {
        ZVObject *t_control = t_handle.Get();
        if (t_control == nullptr)
            continue;
        // A shared group may belong to the stack or to another card up to now. It must be owned by
        // this card before it opens, as its fonts and its message path follow its owner.
        t_control->SetOwner(this);
        t_control->Open();
        // A shared group open on several cards takes its fonts from the card it is shown on.
        if (IsGroup(t_control) && t_control->GetFlag(kZVGroupFlagShared) && t_control->GetOpenCount() > 1 &&
            ZVObjectRecomputeFonts(t_control, GetFont(), false))
            t_control->Recompute();
    }
    // The button that is the default at opening is remembered apart, so that the default can
    // change while the card is open and the first one is still known.
    m_initial_default_button.Set(m_default_button.Get());
    m_mouse_pressed = 0;
    m_key_focused = m_old_focused = m_mouse_focused = nullptr;
}

void ZVCard::Close()
{
    if (!IsOpen())
        return;
    ZVStack *t_stack = StackOf(this);
    // Done while the card and its controls are still open, so the control that loses the focus can
    // still act on it. Depends on the order of the window modes: those after the sheet are left
    // out.
    if (t_stack != nullptr && t_stack->GetMode() <= kZVWindowModeSheet)
        KeyUnfocus();
    ZVObject::Close();
    for (const ZVObjectHandle &t_handle : SnapshotControls(m_objects))
        if (ZVObject *t_control = t_handle.Get())
            t_control->Close();
    // The card may have been opened more than once. Its entries stay resolved until the last of
    // those opens is taken back.
    if (!IsOpen())
        ClearObjectRefCache();
    m_default_button.Release();
    m_initial_default_button.Release();
    g_zv_windowed_screen_services->tooltip_card_closed(this);
}

// ---- Forwarded operations.

void ZVCard::InstallAccelerators(ZVStack *p_stack)
{
    for (const ZVObjectHandle &t_handle : SnapshotControls(m_objects))
        if (ZVControl *t_control = ZVControlCast(t_handle.Get()))
            t_control->InstallAccelerator(p_stack);
}

void ZVCard::RemoveAccelerators(ZVStack *p_stack)
{
    for (const ZVObjectHandle &t_handle : SnapshotControls(m_objects))
        if (ZVControl *t_control = ZVControlCast(t_handle.Get()))
            t_control->RemoveAccelerator(p_stack);
}

void ZVCard::Recompute()
{
    for (const ZVObjectHandle &t_handle : SnapshotControls(m_objects))
        if (ZVObject *t_control = t_handle.Get())
            t_control->Recompute();
}

void ZVCard::ToolChanged(uint32_t p_tool)
{
    for (const ZVObjectHandle &t_handle : SnapshotControls(m_objects))
        if (ZVObject *t_control = t_handle.Get())
            t_control->ToolChanged(p_tool);
}

void ZVCard::GeometryRefresh()
{
    for (const ZVObjectHandle &t_handle : SnapshotControls(m_objects))
        if (ZVObject *t_control = t_handle.Get())
            t_control->GeometryRefresh();
}

void ZVCard::OnAttach()
{
    for (const ZVObjectHandle &t_handle : SnapshotControls(m_objects))
        if (ZVObject *t_control = t_handle.Get())
            t_control->OnAttach();
}

void ZVCard::OnDetach()
{
    for (const ZVObjectHandle &t_handle : SnapshotControls(m_objects))
        if (ZVObject *t_control = t_handle.Get())
            t_control->OnDetach();
}

void ZVCard::GeometryChanged()
{
    ZVObject::GeometryChanged();
    for (const ZVObjectHandle &t_handle : SnapshotControls(m_objects))
        if (ZVObject *t_control = t_handle.Get())
            t_control->ViewportGeometryChanged(GetRect());
}

bool ZVCard::GetShape(ZVObjectShape &r_shape)
{
    r_shape.kind = kZVObjectShapeKindUnbounded;
    r_shape.rectangle = GetRect();
    // The card reports itself as unbounded, with its own rectangle for reference. Nothing is
    // acquired for the shape, which is why ReleaseShape has nothing to do.
    r_shape.origin = ZVPoint{GetRect().x, GetRect().y};
    return true;
}

void ZVCard::ReleaseShape(ZVObjectShape &) {}

// ---- Card-change support.

bool ZVCard::OpenBackgrounds(bool p_pre, ZVCard *p_previous)
{
    // A handler may delete the card itself. After each message the next round checks this handle
    // before it touches a member, and false tells the caller to stop the card change.
    ZVObjectHandle t_self = GetHandle();
    for (const ZVObjectHandle &t_handle : SnapshotControls(m_objects))
    {
        ZVObject *t_group = t_handle.Get();
        if (!t_self.IsValid())
            return false;
        // A background that the previous card also shows stays open across the change and gets no
        // message. On a move from a card with backgrounds 10 and 11 to one with 11 and 12, only 12
        // is opened here, and CloseBackgrounds closes only 10.
        if (!IsBackgroundGroup(t_group) || (p_previous != nullptr && p_previous->PlacesControlId(t_group->GetId())))
            continue;
        if (IsError(MessageWithNumber(p_pre ? kZVNamePreOpenBackground : kZVNameOpenBackground, t_group->GetId())))
            return false;
        // The message to the card may have deleted the group, so its handle is checked again
        // before the group and then its nested groups get theirs.
        if (!t_handle.IsValid())
            continue;
        if (IsError(t_group->ConditionalMessage(p_pre ? kZVHandlerFlagPreOpenControl : kZVHandlerFlagOpenControl,
                                                p_pre ? kZVNamePreOpenControl : kZVNameOpenControl)))
            return false;
        if (t_handle.IsValid() && !ZVGroupSendOpenToNested(t_group, p_pre))
            return false;
    }
    return true;
}

bool ZVCard::CloseBackgrounds(ZVCard *p_next)
{
    ZVObjectHandle t_self = GetHandle();
    for (const ZVObjectHandle &t_handle : SnapshotControls(m_objects))
    {
        ZVObject *t_group = t_handle.Get();
        if (!t_self.IsValid())
            return false;
        if (!IsBackgroundGroup(t_group) || (p_next != nullptr && p_next->PlacesControlId(t_group->GetId())))
            continue;
        // Kept in advance, because the handlers of the nested groups or of the group may delete
        // it, and the card is still told which background closed. The order mirrors the opening:
        // innermost groups first, then the group, then the message to the card.
        uint32_t t_id = t_group->GetId();
        if (!ZVGroupSendCloseToNested(t_group))
            return false;
        if (t_handle.IsValid() && IsError(t_group->ConditionalMessage(kZVHandlerFlagCloseControl, kZVNameCloseControl)))
            return false;
        if (IsError(MessageWithNumber(kZVNameCloseBackground, t_id)))
            return false;
    }
    return true;
}

bool ZVCard::OpenControls(bool p_pre)
{
    for (const ZVObjectHandle &t_handle : SnapshotControls(m_objects))
    {
        ZVObject *t_group = t_handle.Get();
        // Background groups have their own messages in OpenBackgrounds, so these two methods
        // between them reach each top-level group once. A deleted control gives a null group and
        // is skipped as well.
        if (!IsGroup(t_group) || IsBackgroundGroup(t_group))
            continue;
        if (IsError(t_group->ConditionalMessage(p_pre ? kZVHandlerFlagPreOpenControl : kZVHandlerFlagOpenControl,
                                                p_pre ? kZVNamePreOpenControl : kZVNameOpenControl)))
            return false;
        if (t_handle.IsValid() && !ZVGroupSendOpenToNested(t_group, p_pre))
            return false;
    }
    return true;
}

bool ZVCard::CloseControls()
{
    std::vector<ZVObjectHandle> t_controls = SnapshotControls(m_objects);
    // From the top control down, the reverse of the order in OpenControls, so that what opened
    // last closes first.
    for (auto t_it = t_controls.rbegin(); t_it != t_controls.rend(); ++t_it)
    {
        ZVObject *t_group = t_it->Get();
        if (!IsGroup(t_group) || IsBackgroundGroup(t_group))
            continue;
        if (!ZVGroupSendCloseToNested(t_group))
            return false;
        if (t_it->IsValid() && IsError(t_group->ConditionalMessage(kZVHandlerFlagCloseControl, kZVNameCloseControl)))
            return false;
    }
    return true;
}

bool ZVCard::SendToBackgrounds(ZVNameRef p_message, ZVCard *p_other)
{
    for (const ZVObjectHandle &t_handle : SnapshotControls(m_objects))
    {
        ZVObject *t_group = t_handle.Get();
        if (!IsBackgroundGroup(t_group) || (p_other != nullptr && p_other->PlacesControlId(t_group->GetId())))
            continue;
        // The message goes to the card with the id of the group as its number, not to the group
        // itself.
        if (IsError(MessageWithNumber(p_message, t_group->GetId())))
            return false;
    }
    return true;
}

// ---- Message path.

ZVExecStatus ZVCard::Handle(uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters, ZVObject *p_pass_from)
{
    bool t_closed = !IsOpen();
    if (t_closed)
        ValidateObjectRefs();
    ZVExecStatus t_status = ZVObjectHandleSelf(this, p_kind, p_name, p_parameters);
    // A null sender means the caller wants just this object's own answer. The loop below uses the
    // same convention: it passes null to each background, so a group does not send the message on
    // to its owner by itself.
    if (p_pass_from != nullptr)
    {
        if (t_status == kZVExecStatusPass || t_status == kZVExecStatusNotHandled)
        {
            // Background groups from the top-most down; each handles the message alone.
            bool t_passed = false;
            std::vector<ZVObjectHandle> t_controls = SnapshotControls(m_objects);
            for (auto t_it = t_controls.rbegin(); t_it != t_controls.rend(); ++t_it)
            {
                ZVObject *t_group = t_it->Get();
                // A group that passed the message up to the card has had its turn and must not get
                // it a second time.
                if (!IsBackgroundGroup(t_group) || t_group == p_pass_from)
                    continue;
                t_status = t_group->Handle(p_kind, p_name, p_parameters, nullptr);
                if (t_status == kZVExecStatusPass)
                    t_passed = true;
                else if (t_status != kZVExecStatusNotHandled)
                    break;
            }
            // A pass from one background outlasts a lower one that has no handler: if the upper
            // group passes and the next does not handle the message, the result is still a pass.
            if (t_passed && (t_status == kZVExecStatusPass || t_status == kZVExecStatusNotHandled))
                t_status = kZVExecStatusPass;
        }
        ZVObject *t_owner = GetOwner();
        if (t_owner != nullptr && (t_status == kZVExecStatusPass || t_status == kZVExecStatusNotHandled))
        {
            ZVExecStatus t_stack_status = t_owner->Handle(p_kind, p_name, p_parameters, this);
            // A message that was passed on this card and found no handler in the stack stays
            // passed, since something did handle it on the way. In the other cases the stack's
            // answer is the result.
            if (!(t_status == kZVExecStatusPass && t_stack_status == kZVExecStatusNotHandled))
                t_status = t_stack_status;
        }
    }
    // The handlers may have opened the card in the meantime. Its entries must then stay resolved,
    // so the state is asked again instead of relying on t_closed alone.
    if (t_closed && !IsOpen())
        ClearObjectRefCache();
    // An object deeper in the path may have recorded itself already. It is kept, so the error
    // names the place nearest to its origin.
    if (t_status == kZVExecStatusError && g_exec_errors.GetErrorObject() == nullptr)
        g_exec_errors.SetErrorObject(this);
    return t_status;
}

// ---- Deletion.

bool ZVCard::IsDeletable()
{
    return IsDeletableChecking(false);
}

bool ZVCard::IsDeletableChecking(bool p_check_cant_delete)
{
    ZVStack *t_stack = StackOf(this);
    // A card cannot go without an owner, while it is busy, or while its stack is editing a group.
    // The flag against deletion counts only when the caller asks, as Delete does and IsDeletable
    // does not.
    bool t_ok = GetOwnerHandle().IsValid() && GetBusyCount() == 0 &&
                !(p_check_cant_delete && GetFlag(kZVCardFlagCantDelete)) &&
                !(t_stack != nullptr && t_stack->IsEditingGroup());
    if (!t_ok)
    {
        ZVAutoRelease<ZVStringRef> t_name;
        if (GetNames(kZVObjectNameFormLongName, t_name.Out()))
            g_exec_errors.AddWithValue(kZVExecErrorObjectNotDeletable, 0, 0, t_name.Get());
        else
            g_exec_errors.Add(kZVExecErrorObjectNotDeletable, 0, 0);
        return false;
    }
    bool t_closed = !IsOpen();
    if (t_closed)
        ValidateObjectRefs();
    bool t_all = true;
    if (m_objects != nullptr)
    {
        ZVControlRef *t_entry = m_objects;
        do
        {
            ZVObject *t_control = t_entry->GetControl();
            // Shared groups are not asked, because Delete leaves them to the stack and does not
            // delete them with the card.
            if (t_control != nullptr && !(IsGroup(t_control) && t_control->GetFlag(kZVGroupFlagShared)) &&
                !t_control->IsDeletable())
                t_all = false;
            t_entry = t_entry->NextRef();
        } while (t_all && t_entry != m_objects);
    }
    if (t_closed)
        ClearObjectRefCache();
    return t_all;
}

bool ZVCard::Delete()
{
    if (!IsDeletableChecking(true))
        return false;
    ZVObjectHandle t_self = GetHandle();
    ValidateObjectRefs();
    g_selected_list.Remove(this, false);
    CloseControls();
    if (t_self.IsValid())
        Message(kZVNameCloseCard);
    if (t_self.IsValid())
        Message(kZVNameDeleteCard);
    // A handler of the messages above has already deleted the card, so the aim is reached and no
    // member may be touched any more.
    if (!t_self.IsValid())
        return true;
    g_undo_list.FreeAll();

    // Read before RemoveCard, because the loop below still needs the stack after the card has left
    // it.
    ZVStack *t_stack = StackOf(this);
    bool t_enabled = GetMessagesEnabled();
    // The close and delete messages have been sent, so taking the card out of the stack must not
    // send more. The earlier setting comes back right after.
    SetMessagesEnabled(false);
    if (t_stack != nullptr)
        t_stack->RemoveCard(this);
    SetMessagesEnabled(t_enabled);

    // Shared groups go back to the stack; every other control goes with the card.
    while (m_objects != nullptr)
    {
        ZVControlRef *t_entry = m_objects;
        // Resolved before the entry is unlinked and deleted, since the entry is the card's only
        // way to its control. The loop takes the head each time until the ring is empty.
        ZVObject *t_control = t_entry->GetControl();
        t_entry->RemoveFrom(m_objects);
        ClearFocusEntry(t_entry);
        delete t_entry;
        if (t_control == nullptr)
            continue;
        if (IsGroup(t_control) && t_control->GetFlag(kZVGroupFlagShared))
        {
            ZVObject *t_owner = t_control->GetOwner();
            // A shared group that is open on another card keeps that card as its owner. Otherwise
            // it goes back to the stack, so that it does not point at a card about to disappear.
            bool t_shown_elsewhere = t_control->IsOpen() && t_owner != nullptr && t_owner != this &&
                                     t_owner->GetType() == kZVChunkTypeCard;
            if (!t_shown_elsewhere && t_stack != nullptr)
                t_control->SetOwner(t_stack);
            continue;
        }
        t_control->RemoveReferences();
        // The control leaves the stack's list at once, but its memory goes later, through
        // ScheduleDelete.
        if (t_stack != nullptr)
            t_stack->RemoveControl(t_control);
        t_control->ScheduleDelete(false);
    }
    RemoveReferences();
    return true;
}

// ---- Copies.

ZVCard *ZVCard::Clone(bool p_attach, bool p_copy_controls, ZVObject *p_target_stack)
{
    ZVStack *t_target = ZVStackFromObject(p_target_stack != nullptr ? p_target_stack : ZVEngineGetDefaultStack());
    ZVStack *t_source_stack = StackOf(this);
    // Shared groups depend on this: inside one stack the copy shows the same group, while another
    // stack needs a group of its own.
    bool t_across = t_source_stack != t_target;
    bool t_closed = !IsOpen();
    if (t_closed)
        ValidateObjectRefs();

    // The copy begins with an entry of the same id for each entry of the source. The branches
    // below replace, keep or drop those entries.
    ZVCard *t_card = new ZVCard(*this);
    t_card->SetOwner(t_target);

    if (!p_copy_controls)
    {
        if (p_attach && t_target != nullptr)
        {
            // A new card of the stack shows the backgrounds of the card it follows.
            while (t_card->m_objects != nullptr)
            {
                ZVControlRef *t_entry = t_card->m_objects;
                t_entry->RemoveFrom(t_card->m_objects);
                delete t_entry;
            }
            ZVCard *t_current = t_target->GetCurrentCard();
            if (t_current != nullptr)
                for (const ZVObjectHandle &t_handle : SnapshotControls(t_current->m_objects))
                {
                    ZVObject *t_group = t_handle.Get();
                    if (!IsBackgroundGroup(t_group))
                        continue;
                    ZVControlRef *t_entry = new ZVControlRef();
                    t_entry->SetId(t_group->GetId());
                    t_entry->SetCard(t_card);
                    t_entry->AppendTo(t_card->m_objects);
                }
            t_card->m_id = t_target->NewObjectId();
            t_target->AppendCard(t_card);
        }
    }
    else
    {
        // Entries of the copy point at copies of the controls, except shared groups that stay in the stack.
        std::vector<ZVObjectHandle> t_controls = SnapshotControls(m_objects);
        // The copy's entries stand in the same order as the snapshot of the source, so this entry
        // belongs to control i. The next one is read at the start of each round because the
        // current one may be deleted in it.
        ZVControlRef *t_entry = t_card->m_objects;
        for (size_t i = 0; i < t_controls.size(); i++)
        {
            ZVControlRef *t_next = t_entry->NextRef();
            ZVObject *t_control = t_controls[i].Get();
            bool t_shared = IsGroup(t_control) && t_control->GetFlag(kZVGroupFlagShared);
            if (t_control != nullptr && t_shared && !t_across)
            {
                // The entry keeps the id it was copied with, so one shared group now lies on both
                // cards.
                t_entry = t_next;
                continue;
            }
            ZVObject *t_clone = t_control != nullptr ? ZVControlClone(t_control) : nullptr;
            if (t_clone == nullptr)
            {
                // Nothing to point at: the copy does without the control.
                t_entry->RemoveFrom(t_card->m_objects);
                delete t_entry;
                t_entry = t_next;
                continue;
            }
            if (t_shared)
            {
                if (t_target != nullptr)
                {
                    // The copied group remains shared, so it belongs to the target stack and not
                    // to the new card.
                    t_clone->SetOwner(t_target);
                    SetObjectId(t_clone, t_target->NewObjectId());
                    RenumberGroupChildren(t_clone, t_target);
                    t_target->AppendControl(t_clone);
                }
            }
            else
            {
                if (t_across || p_attach)
                    t_clone->SetOwner(t_card);
                if (p_attach && t_target != nullptr)
                {
                    SetObjectId(t_clone, t_target->NewObjectId());
                    RenumberGroupChildren(t_clone, t_target);
                    t_target->AppendControl(t_clone);
                }
            }
            // Follows the change of id, because an entry finds its control by id once its cache
            // has been cleared.
            t_entry->SetControl(t_clone);
            t_entry = t_next;
        }
        if (p_attach && t_target != nullptr)
        {
            t_card->m_id = t_target->NewObjectId();
            t_target->AppendCard(t_card);
        }
        if (!t_card->IsOpen())
            t_card->ClearObjectRefCache();
    }
    if (t_closed)
        ClearObjectRefCache();
    return t_card;
}

void ZVCard::Paste()
{
    ZVStack *t_stack = ZVStackFromObject(ZVEngineGetDefaultStack());
    // Returns with the card unchanged, so the carried controls are still its own and are deleted
    // with it.
    if (t_stack == nullptr || t_stack->GetCantModify())
        return;
    m_id = t_stack->NewObjectId();
    SetOwner(t_stack);
    // The controls that came with the card join the stack under new ids, the controls inside groups too.
    // An entry whose control did not come along goes: its id would name whatever has it in this stack.
    std::vector<ZVObject *> t_carried;
    // Takes the controls out of the card's keeping before the stack gets them. Were they left in
    // m_carried, the destructor would delete controls that the stack also holds.
    t_carried.swap(m_carried);
    std::vector<ZVControlRef *> t_entries;
    if (m_objects != nullptr)
    {
        ZVControlRef *t_entry = m_objects;
        do
        {
            t_entries.push_back(t_entry);
            t_entry = t_entry->NextRef();
        } while (t_entry != m_objects);
    }
    for (ZVControlRef *t_entry : t_entries)
    {
        ZVObject *t_control = nullptr;
        // Matched by the id from the record, so this must happen before the control gets its new
        // id below. A matched control is taken out of the list, so entries with equal ids get
        // different controls.
        for (size_t i = 0; i < t_carried.size(); i++)
            if (t_carried[i]->GetId() == t_entry->GetId())
            {
                t_control = t_carried[i];
                t_carried.erase(t_carried.begin() + long(i));
                break;
            }
        if (t_control == nullptr)
        {
            ClearFocusEntry(t_entry);
            t_entry->RemoveFrom(m_objects);
            delete t_entry;
            continue;
        }
        t_control->SetOwner(this);
        SetObjectId(t_control, t_stack->NewObjectId());
        RenumberGroupChildren(t_control, t_stack);
        t_stack->AppendControl(t_control);
        t_entry->SetControl(t_control);
    }
    // What is left had no entry to show it and joined no stack, so it is deleted here.
    for (ZVObject *t_control : t_carried)
        delete t_control;
    t_stack->AppendCard(this);
}

// ---- Geometry.

ZVRectangle ZVCard::GetContentRect()
{
    ZVRectangle t_rect{};
    bool t_any = false;
    bool t_closed = !IsOpen();
    if (t_closed)
        ValidateObjectRefs();
    if (m_objects != nullptr)
    {
        ZVControlRef *t_entry = m_objects;
        do
        {
            ZVObject *t_control = t_entry->GetControl();
            if (t_control != nullptr && t_control->IsVisible(true))
            {
                // The first visible control sets the rectangle and later ones widen it. Starting
                // the union from the empty rectangle would pull the corner at 0, 0 into the
                // result.
                t_rect = t_any ? ZVU_union_rect(t_rect, t_control->GetRect()) : t_control->GetRect();
                t_any = true;
            }
            t_entry = t_entry->NextRef();
        } while (t_entry != m_objects);
    }
    if (t_closed)
        ClearObjectRefCache();
    if (!t_any)
        t_rect = ZVRectangle{int16_t(GetRect().width / 2), int16_t(GetRect().height / 2), 0, 0};
    return t_rect;
}

void ZVCard::SetSize(uint16_t p_width, uint16_t p_height)
{
    // A card starts at 0, 0 of its stack, so only the size can vary.
    m_rect = ZVRectangle{0, 0, p_width, p_height};
    GeometryChanged();
}

void ZVCard::ResizeAndRedraw(uint16_t p_width, uint16_t p_height)
{
    ZVRectangle t_old = GetRect();
    SetSize(p_width, p_height);
    ZVStack *t_stack = StackOf(this);
    if (t_stack == nullptr)
        return;
    // A border follows the edges of the card, so a new size moves it and the whole card needs
    // drawing.
    if (GetFlag(kZVObjectFlagShowBorder))
    {
        t_stack->DirtyRect(GetRect());
        return;
    }
    // Only what was added is redrawn. From 400 by 300 to 500 by 350 the strip on the right is 100
    // wide and 350 high from x 400, and the one below 500 wide and 50 high from y 300. A smaller
    // card marks nothing. The tests also keep the unsigned differences from wrapping.
    if (p_width > t_old.width)
        t_stack->DirtyRect(ZVRectangle{int16_t(t_old.width), 0, uint16_t(p_width - t_old.width), p_height});
    if (p_height > t_old.height)
        t_stack->DirtyRect(ZVRectangle{0, int16_t(t_old.height), p_width, uint16_t(p_height - t_old.height)});
}

// ---- Records.

ZVIOStatus ZVCard::Save(ZVStreamRef p_stream, uint32_t, bool p_force_extended, uint32_t p_version)
{
    ZVIOStatus t_status = ZVIOWriteUInt8(p_stream, kZVCardRecordTag);
    if (t_status != kZVIOStatusNormal)
        return t_status;
    // Old formats know only opaque cards; the card itself stays as it is.
    uint32_t t_flags = m_flags;
    if (p_version < kZVStackFileVersion2700)
        m_flags |= kZVObjectFlagOpaque;
    t_status = ZVObjectSave(this, p_stream, false, p_force_extended, p_version);
    // Put back before the status is looked at, so a failed write leaves the card's flags as they
    // were too.
    m_flags = t_flags;
    if (t_status != kZVIOStatusNormal)
        return t_status;
    t_status = ZVObjectSavePropertySetRecords(this, p_stream, p_version);
    if (t_status != kZVIOStatusNormal || m_objects == nullptr)
        return t_status;
    const ZVControlRef *t_entry = m_objects;
    do
    {
        // Writes the entry, not its control. The controls' own records are written by
        // SaveControls, and Load reads back just what is written here, its first tag having been
        // read by the caller.
        t_status = t_entry->Save(p_stream);
        t_entry = t_entry->NextRef();
    } while (t_status == kZVIOStatusNormal && t_entry != m_objects);
    return t_status;
}

ZVIOStatus ZVCard::Load(ZVStreamRef p_stream, uint32_t p_version)
{
    ZVIOStatus t_status = ZVObjectLoad(this, p_stream, p_version);
    if (t_status != kZVIOStatusNormal)
        return t_status;
    if (p_version < kZVStackFileVersion2700)
    {
        // The counterpart of Save, which marks cards of these versions as opaque whatever they
        // were.
        m_flags |= kZVObjectFlagOpaque;
        m_ink = kZVObjectDefaultInk;
    }
    m_rect.y = 0;
    t_status = ZVObjectLoadPropertySetRecords(this, p_stream, p_version);
    if (t_status != kZVIOStatusNormal)
        return t_status;
    for (;;)
    {
        uint8_t t_tag;
        // The end of the data ends the card too; the stack reader reports what it misses.
        if (ZVIOPeekUInt8(p_stream, t_tag) != kZVIOStatusNormal || t_tag != kZVControlRefTag)
            return kZVIOStatusNormal;
        // The tag was only peeked at above, so that a byte which starts something else is left in
        // the stream for the caller. It is consumed here, once it is known to begin an entry.
        ZVIOReadUInt8(p_stream, t_tag);
        ZVControlRef *t_entry = new ZVControlRef();
        t_status = t_entry->Load(p_stream);
        if (t_status != kZVIOStatusNormal)
        {
            // The entry is not linked yet, so nothing else would delete it. Those read before it
            // stay with the card.
            delete t_entry;
            return t_status;
        }
        t_entry->SetCard(this);
        t_entry->AppendTo(m_objects);
    }
}

ZVIOStatus ZVCard::SaveControls(ZVStreamRef p_stream, uint32_t p_part, uint32_t p_version)
{
    if (m_objects == nullptr)
        return kZVIOStatusNormal;
    bool t_closed = !IsOpen();
    if (t_closed)
        ValidateObjectRefs();
    ZVIOStatus t_status = kZVIOStatusNormal;
    ZVControlRef *t_entry = m_objects;
    do
    {
        ZVObject *t_control = t_entry->GetControl();
        if (t_control != nullptr)
            t_status = ZVControlSaveRecord(t_control, p_stream, p_part, p_version);
        t_entry = t_entry->NextRef();
    } while (t_status == kZVIOStatusNormal && t_entry != m_objects);
    if (t_closed)
        ClearObjectRefCache();
    return t_status;
}

ZVIOStatus ZVCard::LoadControls(ZVStreamRef p_stream, uint32_t p_version)
{
    for (;;)
    {
        uint8_t t_tag;
        // The end of the data (or the end byte) ends the controls; the caller reads what follows.
        if (ZVIOPeekUInt8(p_stream, t_tag) != kZVIOStatusNormal || t_tag == kZVStackFileTagEnd)
            return kZVIOStatusNormal;
        if (!ZVStackFileIsControlTag(t_tag))
            return kZVIOStatusError;
        ZVIOReadUInt8(p_stream, t_tag);
        ZVObject *t_control = nullptr;
        ZVIOStatus t_status = ZVControlLoadRecord(this, p_stream, p_version, t_tag, t_control);
        if (t_status != kZVIOStatusNormal)
            return t_status;
        // A kind this build cannot make: the rest of its record cannot be told from what follows.
        if (t_control == nullptr)
            return kZVIOStatusError;
        // Each control goes to the first entry of its id that has none yet.
        ZVControlRef *t_place = nullptr;
        if (m_objects != nullptr)
        {
            ZVControlRef *t_entry = m_objects;
            do
            {
                // An entry whose control is among the carried ones is taken. Of two entries with
                // the same id the second record therefore fills the second entry, in the order of
                // the file.
                if (t_entry->GetId() == t_control->GetId() &&
                    std::find(m_carried.begin(), m_carried.end(), t_entry->GetControl()) == m_carried.end())
                {
                    t_place = t_entry;
                    break;
                }
                t_entry = t_entry->NextRef();
            } while (t_entry != m_objects);
        }
        if (t_place == nullptr)
        {
            // No entry shows this control, so the record does not fit the card. The control has no
            // owner to delete it yet and is deleted before the error is returned.
            delete t_control;
            return kZVIOStatusError;
        }
        // From here on the card owns the control: Paste hands it to a stack, or the destructor
        // deletes it.
        m_carried.push_back(t_control);
        t_place->SetControl(t_control);
    }
}

// ---- Find and buttons.

bool ZVCard::Find(ZVExecContext &x_context, uint32_t p_mode, ZVStringRef p_word, bool p_first, ZVObject **r_field)
{
    if (r_field != nullptr)
        *r_field = nullptr;
    if (GetFlag(kZVCardFlagDontSearch))
        return false;
    // A marked search continues a previous find on this card from the found field: the fields before it
    // were searched already, and the found field itself goes on after its found text.
    ZVObject *t_resume = p_first ? ZVFindGetFoundField() : nullptr;
    if (t_resume != nullptr)
    {
        // The found field may lie inside groups, so its outermost group is the one to look for
        // among the entries. If the field is on another card, the search here starts from the
        // first field.
        ZVObject *t_top = t_resume;
        while (IsGroup(t_top->GetOwner()))
            t_top = t_top->GetOwner();
        if (!HasObjectRef(t_top))
            t_resume = nullptr;
    }
    // Fields in field-number order; groups with dontSearch keep theirs out.
    bool t_found = false;
    WalkNumbered(kZVChunkTypeField, kZVCardLayerAny, [&](ZVObject *p_object) {
        if (p_object->GetType() != kZVChunkTypeField)
            return true;
        if (t_resume != nullptr)
        {
            // Fields before the one found last are passed over. Once it is reached, the mark is
            // cleared and that field and those after it are searched.
            if (p_object != t_resume)
                return true;
            t_resume = nullptr;
        }
        // One group with the flag anywhere above the field is enough to keep it out, so the whole
        // chain of groups is climbed.
        for (ZVObject *t_owner = p_object->GetOwner(); IsGroup(t_owner); t_owner = t_owner->GetOwner())
            if (t_owner->GetFlag(kZVGroupFlagDontSearchFields))
                return true;
        if (ZVFieldFind(p_object, x_context, GetId(), p_mode, p_word, p_first))
        {
            t_found = true;
            if (r_field != nullptr)
                *r_field = p_object;
            return false;
        }
        return true;
    });
    return t_found;
}

bool ZVCard::GetSelectedButtonName(uint32_t p_family, bool p_background, ZVStringRef &r_text)
{
    uint32_t t_layer = p_background ? kZVCardLayerBackground : kZVCardLayerCard;
    ZVObject *t_hilited = nullptr;
    WalkNumbered(kZVChunkTypeButton, t_layer, [&](ZVObject *p_object) {
        if (p_object->GetType() == kZVChunkTypeButton && ZVButtonGetFamily(p_object) == p_family &&
            ZVButtonGetCardHilite(p_object, this))
        {
            t_hilited = p_object;
            return false;
        }
        return true;
    });
    // No hilited button in the family is an ordinary result: the text is empty and the call
    // succeeds.
    if (t_hilited == nullptr)
        return ZVStringCreateWithCString("", r_text);
    // The number is the button's position on the stack's current card, as scripts would name it there.
    ZVStack *t_stack = StackOf(this);
    ZVCard *t_current = t_stack != nullptr && t_stack->GetCurrentCard() != nullptr ? t_stack->GetCurrentCard() : this;
    uint32_t t_number = 0;
    // Counts up to and including the hilited button, so the count is its number: if it is the
    // second button of the card layer, the text is "card button 2".
    t_current->CountObjects(kZVChunkTypeButton, t_layer, t_hilited, t_number, false);
    return ZVStringFormat(r_text, p_background ? "bkgnd button %d" : "card button %d", t_number);
}

ZVObject *ZVGetActiveFocusedObject()
{
    ZVStack *t_stack = ZVStackFromObject(g_zv_input_services->get_focused_stack());
    ZVCard *t_card = t_stack != nullptr ? t_stack->GetCurrentCard() : nullptr;
    if (t_card == nullptr)
        return nullptr;
    // The card's own mouse focus comes first. It is the innermost object, since the lookup goes
    // down through the groups.
    if (ZVObject *t_object = t_card->GetMouseFocusedObject())
        return t_object;
    // The engine's mouse control counts only when it lies on that same card.
    ZVObject *t_mouse = ZVStackGetMouseControl(t_stack);
    // Climbs the owners until the card is met. A null mouse control skips the loop and gives null,
    // and so does one that belongs to another card.
    for (ZVObject *t_owner = t_mouse; t_owner != nullptr; t_owner = t_owner->GetOwner())
        if (t_owner == t_card)
            return t_mouse;
    return nullptr;
}

// ---- The card's operations for parts that know it as ZVObject.

bool ZVCardCountObjects(ZVObject *p_card, uint32_t p_type, uint32_t p_layer_kind, ZVObject *p_last,
                        uint32_t &r_count, bool p_recurse)
{
    ZVCard *t_card = ZVCardCast(p_card);
    r_count = 0;
    // The last argument becomes the addressing flag of CountObjects. It decides how an unnamed
    // layer is resolved; the children of groups are walked with either value. For an object that
    // is no card the count is 0 and the result false.
    return t_card != nullptr && t_card->CountObjects(p_type, p_layer_kind, p_last, r_count, p_recurse);
}

uint32_t ZVCardRelayer(ZVObject *p_card, ZVObject *p_control, uint32_t p_layer)
{
    ZVCard *t_card = ZVCardCast(p_card);
    // Gives 0 when the object is no card, and also when SetControlLayer refuses because the card
    // is closed or does not own the control directly.
    return t_card != nullptr && t_card->SetControlLayer(p_control, p_layer) ? 1 : 0;
}

void ZVCardReplaceControlId(ZVObject *p_card, uint32_t p_old_id, uint32_t p_new_id)
{
    if (ZVCard *t_card = ZVCardCast(p_card))
        t_card->ChangeControlId(p_old_id, p_new_id);
}

void ZVCardRemoveObjectRef(ZVObject *p_card, ZVObject *p_control)
{
    // Drops the focus roles for good: with true, nothing is recorded for a later SetControlLayer.
    if (ZVCard *t_card = ZVCardCast(p_card))
        t_card->RemoveObjectRef(p_control, true);
}
