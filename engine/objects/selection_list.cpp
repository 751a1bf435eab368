// The selected objects.
#include "engine/objects/selection_list.h"

#include <cstring>
#include <new>

#include "engine/objects/control_services.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/input_services.h"
#include "engine/objects/local_clipboard.h"
#include "engine/objects/object.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/object_properties_private.h"
#include "engine/objects/redraw.h"
#include "engine/objects/stack_list.h"
#include "engine/objects/stack_object_services.h"
#include "engine/objects/undo_list.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/variable.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string_edit.h"

// The instance that the forward calls at the end work on. As a static object it is destroyed at
// program exit, and its destructor then deselects what is still listed.
ZVSelectedList g_selected_list;

// The control's mouse-focus and press bits, which a duplicated drag hands from the object to its copy.
constexpr uint32_t kDragPressStates = 0x80 | kZVObjectStateGrabPress;

// A node of the circular ring headed by m_entries. Its lifetime is the object's time in the
// selection: construction selects the object, destruction deselects it. The handle allows the
// object to die first, so a walk must either call Purge beforehand or check each handle it reads.
class ZVSelectedList::Entry : public ZVListNode
{
  public:
    // The object is used at once, so p_object must not be null.
    explicit Entry(ZVObject *p_object) : handle(p_object) { p_object->Select(); }
    ~Entry() override
    {
        // Null when the object has died, or when the handle was released on purpose to skip the
        // deselect.
        ZVObject *t_object = handle.Get();
        if (t_object != nullptr)
            t_object->Deselect();
    }
    Entry *NextEntry() const { return static_cast<Entry *>(Next()); }

    ZVObjectHandle handle;
    // The object's layer, as the last SortByLayer found it.
    uint32_t layer = 0;
};

// Saturates instead of wrapping: 40000 becomes 32767, where a plain conversion would typically
// give -25536. Coordinates are computed in 32 bits and pass through here before they are stored.
static int16_t s_clamp16(int32_t p_value)
{
    if (p_value < INT16_MIN)
        return INT16_MIN;
    if (p_value > INT16_MAX)
        return INT16_MAX;
    return int16_t(p_value);
}

// The object's layer on the card it is seen on (its stack's current card); 0 when there is none.
static uint32_t s_layer_of(ZVObject *p_object)
{
    ZVObjectHandle t_stack = p_object->GetStack();
    if (!t_stack.IsValid())
        return 0;
    ZVObject *t_card = g_zv_stack_object_services->stack_get_current_card(t_stack.Get());
    if (t_card == nullptr)
        return 0;
    uint32_t t_count = 0;
    // An object the card cannot count also gets 0, and so sorts to the bottom together with
    // objects that have no card.
    if (!g_zv_stack_object_services->card_count_objects(t_card, kZVChunkTypeControl, 0, p_object, t_count, true))
        return 0;
    return t_count;
}

// Null is accepted, so callers can pass whatever a handle yields, even after its object has died.
static void s_send(ZVObject *p_object, const char *p_message)
{
    if (p_object != nullptr)
        p_object->Message(ZVNAME(p_message));
}

// Setting the result is a side effect that may quietly not happen: without a result variable, or
// when the string cannot be made, the caller is not told.
static void s_set_result(const char *p_text)
{
    ZVVariable *t_result = ZVExecGetResultVariable();
    if (t_result == nullptr)
        return;
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateWithCString(p_text, t_text.Out()))
        return;
    t_result->SetValue(t_text.Get());
    ZVExecSetReturnMode(kZVExecReturnModePlain);
}

ZVSelectedList::~ZVSelectedList()
{
    // Empties the ring directly and not through Clear, which would leave a locked list untouched.
    while (m_entries != nullptr)
        DeleteEntry(m_entries, true);
}

ZVSelectedList::Entry *ZVSelectedList::FindEntry(ZVObject *p_object)
{
    // The walk below tests for the end after each step, so an empty ring has to be turned away
    // before it starts.
    if (m_entries == nullptr || p_object == nullptr)
        return nullptr;
    Entry *t_entry = m_entries;
    do
    {
        if (t_entry->handle == p_object)
            return t_entry;
        t_entry = t_entry->NextEntry();
    } while (t_entry != m_entries);
    return nullptr;
}

// Takes an entry out of the ring and frees it. Callers may pass m_entries itself: the pointer
// arrives by value, so it still names the entry after RemoveFrom has moved the head on. With
// p_deselect false the object keeps its selected state.
void ZVSelectedList::DeleteEntry(Entry *p_entry, bool p_deselect)
{
    // An iteration whose entry goes ends there.
    if (p_entry == m_iterator)
        m_iterator = nullptr;
    // Unlinked before it is freed, because the destructor calls Deselect on the object, and by
    // then the ring must no longer hold the entry.
    p_entry->RemoveFrom(m_entries);
    // With the handle released, the destructor finds no object and leaves it alone.
    if (!p_deselect)
        p_entry->handle.Release();
    delete p_entry;
}

void ZVSelectedList::Purge()
{
    if (m_entries == nullptr)
        return;
    // One pass over the entries as they are now; the head moves on as dead ones at the front go.
    Entry *t_entry = m_entries;
    // The end is fixed beforehand, as the head cannot mark it: when the first entry is dead and
    // removed, the walk would never meet that entry again.
    Entry *t_last = static_cast<Entry *>(m_entries->Prev());
    for (;;)
    {
        // The successor and the end test are both read before the entry may be freed. In a ring of
        // one, the successor is the entry itself, and t_done stops the loop from using it.
        Entry *t_next = t_entry->NextEntry();
        bool t_done = t_entry == t_last;
        if (!t_entry->handle.IsValid())
            DeleteEntry(t_entry, false);
        if (t_done || m_entries == nullptr)
            break;
        t_entry = t_next;
    }
}

// Counts live objects without removing the dead entries, so the result can be smaller than the
// number of nodes in the ring.
uint32_t ZVSelectedList::Count()
{
    if (m_entries == nullptr)
        return 0;
    uint32_t t_count = 0;
    Entry *t_entry = m_entries;
    do
    {
        if (t_entry->handle.IsValid())
            t_count += 1;
        t_entry = t_entry->NextEntry();
    } while (t_entry != m_entries);
    return t_count;
}

ZVObjectHandle ZVSelectedList::First()
{
    // After the purge the head, if there is one, refers to a live object, so its handle can be
    // returned unchecked.
    Purge();
    // The list has a single iteration position: calling First again, even from within a loop over
    // the selection, restarts the iteration for both.
    m_iterator = m_entries;
    if (m_entries == nullptr)
        return ZVObjectHandle();
    return m_entries->handle;
}

ZVObjectHandle ZVSelectedList::Next()
{
    // Moves on past entries that died since First. Reaching the present head ends the iteration
    // and sets the position to null, so further calls keep returning an empty handle. Removing the
    // entry at the current position ends it in the same way.
    while (m_iterator != nullptr)
    {
        m_iterator = m_iterator->NextEntry();
        if (m_iterator == m_entries)
            m_iterator = nullptr;
        else if (m_iterator->handle.IsValid())
            return m_iterator->handle;
    }
    return ZVObjectHandle();
}

bool ZVSelectedList::GetList(ZVStringRef &r_list)
{
    ZVAutoRelease<ZVStringRef> t_list;
    if (!ZVStringCreateMutable(0, t_list.Out()))
        return false;
    if (m_entries != nullptr)
    {
        // Tracks the first name written and not the first entry, because the head itself may be
        // dead. A live, a dead and a live entry thus give two lines with one newline between them.
        bool t_first = true;
        Entry *t_entry = m_entries;
        do
        {
            ZVObject *t_object = t_entry->handle.Get();
            if (t_object != nullptr)
            {
                ZVAutoRelease<ZVStringRef> t_id;
                if (!t_object->GetNames(kZVObjectNameFormLongId, t_id.Out()))
                    return false;
                if (!t_first && !ZVStringAppendChar(t_list.Get(), '\n'))
                    return false;
                if (!ZVStringAppend(t_list.Get(), t_id.Get()))
                    return false;
                t_first = false;
            }
            t_entry = t_entry->NextEntry();
        } while (t_entry != m_entries);
    }
    // The caller's reference is set on this last step; the failures above return without touching
    // r_list.
    return ZVStringCopyAndRelease(t_list.Take(), r_list);
}

bool ZVSelectedList::Contains(ZVObject *p_object)
{
    return FindEntry(p_object) != nullptr;
}

bool ZVSelectedList::Add(ZVObject *p_object, bool p_notify)
{
    // Needed before the head is examined below: its object is used without a null check.
    Purge();
    if (m_entries != nullptr)
    {
        ZVObject *t_first = m_entries->handle.Get();
        // The head stands for the whole selection here. If it is not a control, or belongs to
        // another stack than the new object, the old selection gives way without a message.
        if (!ZVChunkTypeIsControl(t_first->GetType()) || !(t_first->GetStack() == p_object->GetStack()))
            Clear(false);
    }

    // An object is selected once: a second entry would move it twice in a drag and deselect it twice.
    if (FindEntry(p_object) == nullptr)
    {
        // Text selected in the focused field is given up, so that a text selection and an object
        // selection do not stand side by side.
        ZVObject *t_field = g_zv_input_services->get_focused_field();
        if (t_field != nullptr)
            g_zv_control_services->field_unselect(t_field, false, true);

        Entry *t_entry = new (std::nothrow) Entry(p_object);
        if (t_entry == nullptr)
            return ZVErrorThrowOutOfMemory();
        t_entry->AppendTo(m_entries);
    }

    // The message goes out even when the object was already selected and no entry was added.
    if (p_notify)
        s_send(p_object, "selectedObjectChanged");
    return true;
}

void ZVSelectedList::Remove(ZVObject *p_object, bool p_notify)
{
    Purge();
    Entry *t_entry = FindEntry(p_object);
    if (t_entry == nullptr)
        return;
    if (t_entry == m_iterator)
        m_iterator = nullptr;
    // The object leaves the ring before the message is sent, but is deselected after it, when the
    // entry is freed.
    t_entry->RemoveFrom(m_entries);
    if (p_notify)
        s_send(p_object, "selectedObjectChanged");
    delete t_entry;
}

bool ZVSelectedList::Replace(ZVObject *p_object)
{
    Clear(false);
    return Add(p_object, true);
}

void ZVSelectedList::Clear(bool p_notify)
{
    // While m_locked is set the selection stays whole, and Replace then adds to it instead of
    // replacing it, unless Add finds the object there already.
    if (m_locked || m_entries == nullptr)
        return;
    // Copied as a handle before the entries are freed: the message goes to the last entry's
    // object, which may no longer exist by then.
    ZVObjectHandle t_last = static_cast<Entry *>(m_entries->Prev())->handle;
    while (m_entries != nullptr)
        DeleteEntry(m_entries, true);
    if (p_notify)
        s_send(t_last.Get(), "selectedObjectChanged");
}

void ZVSelectedList::MoveToFront(ZVObject *p_object)
{
    Purge();
    Entry *t_entry = FindEntry(p_object);
    if (t_entry != nullptr)
        t_entry->MoveToFront(m_entries);
}

void ZVSelectedList::SortByLayer()
{
    Purge();
    if (m_entries == nullptr)
        return;
    Entry *t_entry = m_entries;
    do
    {
        // Layers are looked up once, before any entry moves, so the sort compares fixed numbers.
        // Delete later reads the same numbers for its undo records.
        t_entry->layer = s_layer_of(t_entry->handle.Get());
        t_entry = t_entry->NextEntry();
    } while (t_entry != m_entries);

    // Insertion into a new ring after the last entry of the same or a lower layer: stable, and it needs no
    // memory, so the sort cannot fail.
    Entry *t_sorted = nullptr;
    while (m_entries != nullptr)
    {
        Entry *t_next = m_entries;
        t_next->RemoveFrom(m_entries);
        // A new lowest layer goes to the front. Otherwise the head is not above the new entry,
        // which guarantees that the backward search below stops at the head at the latest.
        if (t_sorted == nullptr || t_sorted->layer > t_next->layer)
        {
            t_next->InsertAtFront(t_sorted);
            continue;
        }
        // Searching from the end puts equal layers after those already there. Layers 3, 1, 2 grow
        // as 3, then 1 3, then 2 steps back over 3 and goes in after 1, giving 1 2 3.
        Entry *t_after = static_cast<Entry *>(t_sorted->Prev());
        while (t_after->layer > t_next->layer)
            t_after = static_cast<Entry *>(t_after->Prev());
        t_after->InsertAfter(t_next);
    }
    // The nodes were relinked and not recreated, so no object was deselected and m_iterator still
    // points at a valid entry.
    m_entries = t_sorted;
}

bool ZVSelectedList::AllDeletable()
{
    Purge();
    // An empty selection answers false, which lets Delete use the head without a check of its own.
    if (m_entries == nullptr)
        return false;
    Entry *t_entry = m_entries;
    do
    {
        if (!t_entry->handle.Get()->IsDeletable())
            return false;
        t_entry = t_entry->NextEntry();
    } while (t_entry != m_entries);
    return true;
}

void ZVSelectedList::SetDragStart(int16_t p_x, int16_t p_y, bool p_duplicate)
{
    Purge();
    if (m_entries == nullptr)
        return;
    // Start and current position begin equal, which EndDrag reads as a drag that went nowhere.
    m_start_x = m_current_x = p_x;
    m_start_y = m_current_y = p_y;
    m_duplicate_on_drag = p_duplicate;
}

void ZVSelectedList::DragTo(int16_t p_x, int16_t p_y)
{
    Purge();
    if (m_entries == nullptr)
        return;

    int32_t t_x = p_x;
    int32_t t_y = p_y;
    bool t_first = true;
    Entry *t_entry = m_entries;
    // With start 100, current 110, an object now at 60 and the pointer at 125, the new left is 60
    // - 10 + 25 = 75. If the grid moves that to 80, t_x becomes 130, and a second object now at
    // 210 goes to 210 - 10 + 30 = 230. Both have then moved 30 from where they began.
    do
    {
        Entry *t_next = t_entry->NextEntry();
        ZVObject *t_object = t_entry->handle.Get();
        if (t_object != nullptr)
        {
            ZVRectangle t_rect = t_object->GetRect();
            // The object keeps its offset from the pointer: the way already gone is taken back, the whole
            // way from the start is gone again.
            int32_t t_left = t_rect.x - (m_current_x - m_start_x) + (t_x - m_start_x);
            int32_t t_top = t_rect.y - (m_current_y - m_start_y) + (t_y - m_start_y);
            if (t_first)
            {
                // The first object lands on the grid; the pointer, and so every other object, follows it.
                int16_t t_snapped_left = s_clamp16(t_left);
                int16_t t_snapped_top = s_clamp16(t_top);
                ZVU_snap_to_grid(t_snapped_left);
                ZVU_snap_to_grid(t_snapped_top);
                t_x += t_snapped_left - t_left;
                t_y += t_snapped_top - t_top;
                t_left = t_snapped_left;
                t_top = t_snapped_top;
                t_first = false;

                // Copies are made at the first step that really moves the first object on the
                // grid, so a click or a tiny movement does not duplicate anything.
                if (m_duplicate_on_drag && (t_left != t_rect.x || t_top != t_rect.y))
                {
                    // Cleared before the call below, so the repeated drag takes the ordinary path
                    // and the recursion goes one level deep. If copying the object failed, that
                    // repeated drag moves the original instead.
                    m_duplicate_on_drag = false;
                    ZVObject *t_copy = Duplicate(t_object);
                    if (t_copy != nullptr)
                    {
                        // The copy is unlocked so that the drag can move it even when its original
                        // is locked in place. The press state moves over with it, as the pointer
                        // now holds the copy.
                        t_copy->SetFlag(kZVObjectFlagLockLocation, false);
                        t_copy->MouseLeave();
                        t_object->SetState(kDragPressStates, false);
                        t_copy->SetState(kDragPressStates, true);
                    }
                    // The copies stand where the originals stood; the drag begins again with them.
                    DragTo(p_x, p_y);
                    return;
                }
            }
            if (!t_object->GetFlag(kZVObjectFlagLockLocation))
            {
                ZVRectangle t_new = t_rect;
                t_new.x = s_clamp16(t_left);
                t_new.y = s_clamp16(t_top);
                g_zv_control_services->object_set_rect_and_redraw(t_object, t_new, false);
                g_zv_control_services->object_notify_owning_group(t_object);
            }
        }
        // The successor was read before the object was moved, and an emptied list ends the loop,
        // since moving may change the selection.
        t_entry = t_next;
    } while (m_entries != nullptr && t_entry != m_entries);

    // Stores the pointer as corrected by the grid, not as passed in. The next step takes back
    // exactly this distance, so the rounding does not add up over a long drag.
    m_current_x = s_clamp16(t_x);
    m_current_y = s_clamp16(t_y);
}

bool ZVSelectedList::EndDrag()
{
    Purge();
    // The current position includes the grid correction: a pointer moved from 100 to 101 that the
    // grid pulled back to 100 counts as no move, and no undo step is recorded.
    if (m_entries == nullptr || (m_current_x == m_start_x && m_current_y == m_start_y))
        return false;
    // Earlier undo steps go first, so the records saved below, one for each live object, form the
    // whole undo list.
    g_undo_list.FreeAll();
    int16_t t_dx = s_clamp16(int32_t(m_current_x) - m_start_x);
    int16_t t_dy = s_clamp16(int32_t(m_current_y) - m_start_y);
    Entry *t_entry = m_entries;
    do
    {
        ZVObject *t_object = t_entry->handle.Get();
        ZVUndoRecord *t_record;
        if (t_object != nullptr && ZVUndoRecordCreate(kZVUndoKindMoved, t_dx, t_dy, t_record))
            g_undo_list.SaveUndo(t_object, t_record);
        t_entry = t_entry->NextEntry();
    } while (m_entries != nullptr && t_entry != m_entries);
    return true;
}

void ZVSelectedList::RedrawAll()
{
    if (m_entries == nullptr)
        return;
    // No purge here: entries whose object has died are simply passed over.
    Entry *t_entry = m_entries;
    do
    {
        ZVObject *t_object = t_entry->handle.Get();
        if (t_object != nullptr)
        {
            if (t_object->GetType() >= kZVChunkTypeMarkedCard)
            {
                // The selection handles stand out of the rectangle by up to their size.
                ZVObjectRedrawGrown(t_object, g_engine.selection_handle_size);
            }
            else
            {
                ZVObjectHandle t_stack = t_object->GetStack();
                if (t_stack.IsValid())
                    g_zv_stack_object_services->stack_dirty_all(t_stack.Get());
            }
        }
        t_entry = t_entry->NextEntry();
    } while (t_entry != m_entries);
}

bool ZVSelectedList::Delete()
{
    // All or nothing at the start: a single object that may not be deleted stops the deletion
    // before anything has changed.
    if (!AllDeletable())
        return false;
    g_undo_list.FreeAll();
    // Taken while an entry still exists, because the closing message goes to the stack once the
    // objects are gone.
    ZVObjectHandle t_stack = m_entries->handle.Get()->GetStack();
    // Bottom first, each with its layer before any of them went: undo restores them in this order, and
    // each then lands where it was.
    SortByLayer();
    while (m_entries != nullptr)
    {
        // Off the list first: the object's close, on the way out of its card, deselects it through the list.
        Entry *t_entry = m_entries;
        t_entry->RemoveFrom(m_entries);
        if (t_entry == m_iterator)
            m_iterator = nullptr;
        ZVObject *t_object = t_entry->handle.Get();
        bool t_deleted = false;
        if (t_object != nullptr && ZVChunkTypeIsControl(t_object->GetType()))
        {
            // The layer found by SortByLayer, not the present one: deleting lower objects has
            // already shifted those above.
            int16_t t_layer = s_clamp16(int32_t(t_entry->layer));
            if (t_object->GetType() == kZVChunkTypeWidget)
                t_deleted = g_zv_control_services->widget_delete_keeping_state(t_object, true);
            else
                t_deleted = t_object->Delete();
            if (t_deleted)
            {
                // Let go without a deselect: the object, deleted, is the undo step's now.
                t_entry->handle.Release();
                delete t_entry;
                ZVUndoRecord *t_record;
                if (ZVUndoRecordCreate(kZVUndoKindDeleted, t_layer, 0, t_record))
                    g_undo_list.SaveUndo(t_object, t_record);
            }
        }
        // Reached with a live entry when the object is gone, is no control or refused deletion.
        // Freeing the entry deselects the object, so the selection ends up empty in each case.
        if (!t_deleted)
            delete t_entry;
    }
    s_send(t_stack.Get(), "selectedObjectChanged");
    return true;
}

// Writes the whole selection to the clipboard first and removes objects only afterwards, so a cut
// that fails on the way leaves them in place. False means nothing reached the clipboard; a failed
// clipboard write returns true and reports through the result instead.
bool ZVSelectedList::CopyOrCut(bool p_cut)
{
    Purge();
    if (m_entries == nullptr)
        return false;

    ZVObjectPickle *t_pickle;
    if (!g_zv_stack_object_services->object_pickle_create(t_pickle))
        return false;
    bool t_added = false;
    uint32_t t_count = 0;
    Entry *t_entry = m_entries;
    do
    {
        ZVObject *t_object = t_entry->handle.Get();
        if (t_object != nullptr)
        {
            // Objects in protected stacks are counted too, so a lone image counts as single only
            // if nothing else was selected.
            t_count += 1;
            ZVObjectHandle t_stack = t_object->GetStack();
            if (g_zv_stack_object_services->stack_is_unlocked(t_stack.Get()))
            {
                if (g_zv_stack_object_services->object_pickle_write(t_pickle, t_object, t_stack.Get()))
                    t_added = true;
            }
            else
                s_set_result(kZVSelectionResultPasswordProtected);
        }
        t_entry = t_entry->NextEntry();
    } while (t_entry != m_entries);

    ZVAutoRelease<ZVDataRef> t_data;
    // The pickle is finished before t_added is looked at, so one that was begun is also ended when
    // no object could be written.
    if (!g_zv_stack_object_services->object_pickle_finish(t_pickle, t_data.Out()) || !t_added)
        return false;
    if (!g_local_clipboard.Lock(false))
        return false;
    g_local_clipboard.Clear();
    bool t_written = g_local_clipboard.AddObjects(t_data.Get());
    ZVObject *t_only = m_entries->handle.Get();
    // A lone image is also offered as encoded image data next to the object form. The head is that
    // image, since the purge left no dead entry at the front.
    if (t_written && t_count == 1 && t_only->GetType() == kZVChunkTypeImage)
    {
        ZVAutoRelease<ZVDataRef> t_image;
        if (g_zv_control_services->image_get_encoded_data(t_only, t_image.Out()))
            t_written = g_local_clipboard.AddImage(t_image.Get());
    }
    g_local_clipboard.Unlock();

    if (!t_written)
    {
        s_set_result(kZVSelectionResultClipboardFailed);
        return true;
    }
    if (!p_cut)
        return true;

    ZVObjectHandle t_stack = m_entries->handle.Get()->GetStack();
    while (m_entries != nullptr)
    {
        // The handle is copied because DeleteEntry frees the entry that holds it, and checked
        // again because deselecting comes in between.
        ZVObjectHandle t_handle = m_entries->handle;
        DeleteEntry(m_entries, true);
        ZVObject *t_object = t_handle.Get();
        if (t_object == nullptr)
            continue;
        ZVObjectHandle t_object_stack = t_object->GetStack();
        // Objects of protected stacks were not written to the clipboard, so they are deselected
        // but not deleted.
        if (!g_zv_stack_object_services->stack_is_unlocked(t_object_stack.Get()) || !t_object->Delete())
            continue;
        if (t_object->GetType() == kZVChunkTypeStack)
            ZVStackListRemove(t_object);
        // Deleted as a script deletes: detached at once, destroyed when its pool is drained.
        t_object->RemoveReferences();
        t_object->ScheduleDelete(false);
    }
    s_send(t_stack.Get(), "selectedObjectChanged");
    return true;
}

bool ZVSelectedList::Copy()
{
    return CopyOrCut(false);
}

bool ZVSelectedList::Cut()
{
    return CopyOrCut(true);
}

bool ZVSelectedList::CopyQuiet()
{
    // The guard has to be a named local: it stays in force until Copy has returned, where an
    // unnamed temporary would end on this line.
    ZVErrorSuppression t_quiet;
    return Copy();
}

bool ZVSelectedList::CutQuiet()
{
    ZVErrorSuppression t_quiet;
    return Cut();
}

bool ZVSelectedList::DeleteQuiet()
{
    ZVErrorSuppression t_quiet;
    return Delete();
}

// Copies the selected objects and makes the copies the new selection. Returns the copy of
// p_primary, or null when that object was not copied, even if others were.
ZVObject *ZVSelectedList::Duplicate(ZVObject *p_primary)
{
    // Bottom first, so that the copies are made in the order in which their originals lie on top
    // of each other.
    SortByLayer();
    uint32_t t_count = Count();
    if (t_count == 0)
        return nullptr;
    ZVObjectHandle *t_objects = new (std::nothrow) ZVObjectHandle[t_count];
    if (t_objects == nullptr)
    {
        ZVErrorThrowOutOfMemory();
        return nullptr;
    }
    // The selection is saved in an array because Clear and Add rebuild the ring inside the work
    // below. Handles are kept, as an object may vanish before its turn comes.
    uint32_t t_taken = 0;
    Entry *t_entry = m_entries;
    do
    {
        if (t_entry->handle.IsValid())
            t_objects[t_taken++] = t_entry->handle;
        t_entry = t_entry->NextEntry();
    } while (t_entry != m_entries && t_taken < t_count);
    Clear(false);

    ZVObjectHandle t_primary_copy;
    for (uint32_t i = 0; i < t_taken; i++)
    {
        ZVObject *t_object = t_objects[i].Get();
        if (t_object == nullptr)
            continue;
        ZVObject *t_copy = g_zv_control_services->control_copy(t_object);
        if (t_copy == nullptr)
        {
            // What cannot be copied stays selected itself, so that the selection never silently empties.
            Add(t_object, false);
            continue;
        }
        t_copy->Select();
        t_object->Deselect();
        Add(t_copy, false);
        if (t_object == p_primary)
            t_primary_copy.Set(t_copy);
    }
    delete[] t_objects;

    s_send(t_primary_copy.Get(), "selectedObjectChanged");
    return t_primary_copy.Get();
}

// Gathers the selected controls into a new group under their common owner. True with a null
// r_group means there was nothing to group; false means an error, found before any control was
// moved.
bool ZVSelectedList::Group(ZVExecContext &x_context, ZVObject *&r_group)
{
    x_context.ClearResult();
    r_group = nullptr;
    Purge();
    if (m_entries == nullptr || !ZVChunkTypeIsControl(m_entries->handle.Get()->GetType()))
        return true;

    ZVObject *t_owner = m_entries->handle.Get()->GetOwner();
    // A control without an owner is an engine template, which lies on no card and stays the engine's.
    if (t_owner == nullptr)
        return true;
    Entry *t_entry = m_entries;
    // Checks every control before the first change, so a refusal leaves both the card and the
    // selection as they were.
    do
    {
        ZVObject *t_object = t_entry->handle.Get();
        if (t_object->GetOwner() != t_owner)
        {
            x_context.Throw(kZVExecErrorGroupDifferentOwners);
            return false;
        }
        // The type is tested first because flag bits have a meaning of their own in each class.
        if (t_object->GetType() == kZVChunkTypeGroup && t_object->GetFlag(kZVGroupFlagShared))
        {
            x_context.Throw(kZVExecErrorGroupSharedGroup);
            return false;
        }
        t_entry = t_entry->NextEntry();
    } while (t_entry != m_entries);

    // The group is found first: once the controls have left their owner nothing may fail.
    ZVObject *t_group = g_zv_control_services->group_take_spare();
    if (t_group == nullptr)
        t_group = g_zv_control_services->group_clone_template();
    if (t_group == nullptr)
        return false;

    // Sorted before the controls are appended one by one to t_controls, so they keep their
    // stacking order inside the group.
    SortByLayer();
    ZVObject *t_controls = nullptr;
    while (m_entries != nullptr)
    {
        ZVObjectHandle t_handle = m_entries->handle;
        DeleteEntry(m_entries, true);
        ZVObject *t_object = t_handle.Get();
        if (t_object == nullptr)
            continue;
        // A control on a card is known in two places, the card's references and the stack's
        // controls, and has to leave both. A control in a group is handed back by that group
        // alone.
        if (t_owner != nullptr && t_owner->GetType() == kZVChunkTypeCard)
        {
            g_zv_stack_object_services->card_remove_object_ref(t_owner, t_object);
            ZVObjectHandle t_stack = t_owner->GetStack();
            if (t_stack.IsValid())
                g_zv_stack_object_services->stack_remove_control(t_stack.Get(), t_object);
        }
        else if (t_owner != nullptr && t_owner->GetType() == kZVChunkTypeGroup)
            g_zv_control_services->group_remove_control(t_owner, t_object, true);
        // Cut out on its own: were it still linked, its former siblings would come along into the group.
        ZVListNode *t_none = nullptr;
        t_object->RemoveFrom(t_none);
        t_object->AppendTo(t_controls);
    }
    // The whole chain is handed over at once, and the group takes the place of the controls under
    // their old owner.
    g_zv_control_services->group_reparent(t_group, t_controls, t_owner);
    // The ring is empty by now, so this selects the group as the sole object and sends it the
    // change message.
    Replace(t_group);
    r_group = t_group;
    return true;
}

// ---- Forward calls.

void ZVSelectedListRemove(ZVObject *p_object, bool p_notify)
{
    g_selected_list.Remove(p_object, p_notify);
}

void ZVSelectedListClear(bool p_notify)
{
    g_selected_list.Clear(p_notify);
}

void ZVSelectedListAdd(ZVObject *p_object, bool p_notify)
{
    // The return value is dropped, so callers that need to know whether the object was added must
    // use the list itself.
    g_selected_list.Add(p_object, p_notify);
}
