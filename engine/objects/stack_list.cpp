// The open stacks.
#include "engine/objects/stack_list.h"

#include <new>

#include "engine/objects/control_services.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/input_services.h"
#include "engine/objects/menu_services.h"
#include "engine/objects/object.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/redraw.h"
#include "engine/objects/stack_object_services.h"
#include "engine/runtime/screen.h"
#include "engine/script/error_list.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string_edit.h"

ZVStackList g_stack_list(true);

// A node of the ring that m_stacks heads. The entry after the last is the first again, so walks
// start at m_stacks and stop on returning to it, and null means an empty list. List order is front
// to back.
class ZVStackList::Entry : public ZVListNode
{
  public:
    explicit Entry(ZVObject *p_stack) : stack(p_stack) {}
    Entry *NextEntry() const { return static_cast<Entry *>(Next()); }
    Entry *PrevEntry() const { return static_cast<Entry *>(Prev()); }

    // A plain pointer that neither owns nor follows the object, so a stack has to leave the list
    // before it is destroyed.
    ZVObject *stack;
};

// Whether a window of mode a stays in front of one of mode b: higher modes float over lower ones, except
// that a sheet gives way to a modal dialog.
static bool s_stays_above(uint32_t p_mode_a, uint32_t p_mode_b)
{
    // These two cases are decided before the numbers are compared, so the sheet and modal pair
    // comes out the same whichever constant is larger.
    if (p_mode_a == kZVStackModeSheet && p_mode_b == kZVStackModeModal)
        return false;
    if (p_mode_a == kZVStackModeModal && p_mode_b == kZVStackModeSheet)
        return true;
    // Strictly greater, so equal modes do not hold each other back and a stack brought to the top
    // passes its peers.
    return p_mode_b < p_mode_a;
}

// Frees the entries and the two tables, but not the stacks or buttons they point to.
ZVStackList::~ZVStackList()
{
    while (m_stacks != nullptr)
    {
        Entry *t_entry = m_stacks;
        t_entry->RemoveFrom(m_stacks);
        delete t_entry;
    }
    ZVMemoryDeleteArray(m_accelerators);
    ZVMemoryDeleteArray(m_menu_owners);
}

// Compares pointers only and never looks into p_stack, which is why CloseAll can ask about a stack
// it has just closed. Null finds nothing.
ZVStackList::Entry *ZVStackList::FindEntry(ZVObject *p_stack) const
{
    if (m_stacks == nullptr || p_stack == nullptr)
        return nullptr;
    Entry *t_entry = m_stacks;
    do
    {
        if (t_entry->stack == p_stack)
            return t_entry;
        t_entry = t_entry->NextEntry();
    } while (t_entry != m_stacks);
    return nullptr;
}

bool ZVStackList::Contains(ZVObject *p_stack) const
{
    return FindEntry(p_stack) != nullptr;
}

uint32_t ZVStackList::Count() const
{
    if (m_stacks == nullptr)
        return 0;
    uint32_t t_count = 0;
    const Entry *t_entry = m_stacks;
    do
    {
        t_count += 1;
        t_entry = t_entry->NextEntry();
    } while (t_entry != m_stacks);
    return t_count;
}

// Counts from 0 at the front. An index past the end comes back round to the head and gives null:
// with two stacks, index 2 takes two steps, meets m_stacks and stops.
ZVObject *ZVStackList::GetAt(uint32_t p_index) const
{
    if (m_stacks == nullptr)
        return nullptr;
    const Entry *t_entry = m_stacks;
    for (uint32_t i = 0; i < p_index; i++)
    {
        t_entry = t_entry->NextEntry();
        if (t_entry == m_stacks)
            return nullptr;
    }
    return t_entry->stack;
}

// Puts the stack in the list if needed and then brings it to its place in front. When memory runs
// out it returns before the ordering, so the list and the top stack are unchanged.
bool ZVStackList::Add(ZVObject *p_stack)
{
    // A window that opens again keeps its one entry.
    if (FindEntry(p_stack) == nullptr)
    {
        Entry *t_entry = new (std::nothrow) Entry(p_stack);
        if (t_entry == nullptr)
            return ZVErrorThrowOutOfMemory();
        // The end is only a provisional place; BringToTop below moves the entry forward when
        // ordering is on.
        t_entry->AppendTo(m_stacks);
    }
    BringToTop(p_stack);
    return true;
}

// A stack that is not listed is no error: the top stack is still chosen again and the list still
// marked as changed.
void ZVStackList::Remove(ZVObject *p_stack)
{
    Entry *t_entry = FindEntry(p_stack);
    if (t_entry != nullptr)
    {
        t_entry->RemoveFrom(m_stacks);
        delete t_entry;
    }
    // Remembered before the new choice, to tell below whether the top stack has gone.
    ZVObject *t_top = m_top_stack.Get();
    // Null moves no entry; the call serves only to choose the top stack among those that remain.
    BringToTop(nullptr);
    // With no window open there is no top stack; the last one must not stay named after it closed.
    if (m_stacks == nullptr)
        m_top_stack.Release();
    // With the list empty, BringToTop returned before it could report anything, so the menu bar
    // learns here that no stack is on top.
    if (m_top_stack.Get() != t_top && m_top_stack.Get() == nullptr)
        g_zv_stack_object_services->stack_update_menu_bar(nullptr);
    m_changed = true;
}

void ZVStackList::DeleteAll()
{
    // The old value is put back at the end rather than false, so a caller that had already locked
    // messages keeps its lock.
    bool t_lock_messages = g_engine.lock_messages;
    g_engine.lock_messages = true;
    {
        ZVErrorSuppression t_quiet;
        while (m_stacks != nullptr)
        {
            ZVObject *t_stack = m_stacks->stack;
            // Leaving the list comes before Delete, so the loop advances even when Delete refuses
            // the stack.
            Remove(t_stack);
            if (t_stack->Delete())
            {
                t_stack->RemoveReferences();
                t_stack->ScheduleDelete(false);
            }
        }
    }
    g_engine.lock_messages = t_lock_messages;
}

// True for a stack owned by a button and for one the dispatcher calls transient. GetNames and
// GetNth both ask here, so they hide the same stacks.
bool ZVStackList::IsLeftOutOfNames(ZVObject *p_stack) const
{
    ZVObject *t_owner = p_stack->GetOwner();
    if (t_owner != nullptr && t_owner->GetType() == kZVChunkTypeButton)
        return true;
    return g_zv_stack_object_services->dispatcher_is_transient_stack(p_stack);
}

// Builds the short names, one per line and front to back, in a private string. A failure on the
// way returns false with r_names untouched.
bool ZVStackList::GetNames(ZVExecContext &, uint32_t, ZVStringRef &r_names)
{
    ZVAutoRelease<ZVStringRef> t_names;
    if (!ZVStringCreateMutable(0, t_names.Out()))
        return false;
    if (m_stacks != nullptr)
    {
        bool t_first = true;
        Entry *t_entry = m_stacks;
        do
        {
            if (!IsLeftOutOfNames(t_entry->stack))
            {
                ZVAutoRelease<ZVStringRef> t_name;
                if (!t_entry->stack->GetNames(kZVObjectNameFormShortName, t_name.Out()))
                    return false;
                if (!t_first && !ZVStringAppendChar(t_names.Get(), '\n'))
                    return false;
                if (!ZVStringAppend(t_names.Get(), t_name.Get()))
                    return false;
                // Cleared only once a name has been written, so skipped stacks leave no empty
                // line: "a", a left-out stack and "b" give "a", a line break and "b".
                t_first = false;
            }
            t_entry = t_entry->NextEntry();
        } while (t_entry != m_stacks);
    }
    return ZVStringCopyAndRelease(t_names.Take(), r_names);
}

// Numbers start at 1 and run over the whole list. A left-out stack keeps its position and answers
// null there, instead of the next stack taking its number.
ZVObject *ZVStackList::GetNth(uint32_t p_n) const
{
    if (p_n == 0)
        return nullptr;
    ZVObject *t_stack = GetAt(p_n - 1);
    if (t_stack == nullptr || IsLeftOutOfNames(t_stack))
        return nullptr;
    return t_stack;
}

// Needs a non-empty list, since the inner walk reads the head at once; BringToTop checks this
// first. The outer loop goes through the modes and the inner one from front to back, so a palette
// in front of documents D1 and D2 leaves D1 as the top stack.
void ZVStackList::ChooseTopStack()
{
    // Released first, so the top stack ends up empty when no stack has a mode in the range or all
    // that do are marked as never on top.
    m_top_stack.Release();
    // The lowest mode wins: typing goes to the frontmost document before any palette or dialog.
    for (uint32_t t_mode = kZVStackModeTopLevel; t_mode <= kZVStackModeLast; t_mode++)
    {
        Entry *t_entry = m_stacks;
        do
        {
            ZVObject *t_stack = t_entry->stack;
            if (g_zv_stack_object_services->stack_get_mode(t_stack) == t_mode &&
                !t_stack->GetState(kZVStackStateNeverTop))
            {
                m_top_stack.Set(t_stack);
                return;
            }
            t_entry = t_entry->NextEntry();
        } while (t_entry != m_stacks);
    }
}

// Moves the stack as far forward as the floating windows allow, then chooses the top stack again
// and reports a change to the menu bar. With null, or a stack that is not listed, only the second
// half happens. While ordering is off nothing happens at all.
void ZVStackList::BringToTop(ZVObject *p_stack)
{
    if (m_stacks == nullptr || !m_ordering)
        return;

    Entry *t_own = p_stack != nullptr ? FindEntry(p_stack) : nullptr;
    if (t_own != nullptr)
    {
        uint32_t t_mode = g_zv_stack_object_services->stack_get_mode(p_stack);
        // Sets the lowest mode that may hold the stack back: palettes count only while
        // raise_palettes is set, otherwise the count starts at modal.
        uint32_t t_floating = g_engine.raise_palettes ? kZVStackModePalette : kZVStackModeModal;
        Entry *t_last_above = nullptr;
        Entry *t_entry = m_stacks;
        do
        {
            if (t_entry != t_own)
            {
                uint32_t t_other = g_zv_stack_object_services->stack_get_mode(t_entry->stack);
                // Overwritten at every match, so it ends as the rearmost window that must stay in
                // front; placing the stack behind that one puts it behind all of them.
                if (t_other >= t_floating && s_stays_above(t_other, t_mode))
                    t_last_above = t_entry;
            }
            t_entry = t_entry->NextEntry();
        } while (t_entry != m_stacks);

        if (t_last_above != nullptr)
        {
            // t_own was skipped in the walk, so t_last_above is another entry and is still in the
            // ring after this removal.
            t_own->RemoveFrom(m_stacks);
            t_last_above->InsertAfter(t_own);
        }
        else
            t_own->MoveToFront(m_stacks);
    }
    ZVObject *t_top = m_top_stack.Get();
    ChooseTopStack();
    // The stack in front names the menu bar (on a screen without window focus it counts as focused).
    if (m_top_stack.Get() != t_top)
        g_zv_stack_object_services->stack_update_menu_bar(m_top_stack.Get());
}

// Moves the visible stacks above modeless mode to the front of the list and answers the window of
// the rearmost one raised, or null when none was. It does so only while raise_palettes is set and
// when p_stack itself is modeless or lower; null counts as top level.
void *ZVStackList::RaisePalettes(ZVObject *p_stack)
{
    if (m_stacks == nullptr || !g_engine.raise_palettes)
        return nullptr;
    uint32_t t_mode = p_stack != nullptr ? g_zv_stack_object_services->stack_get_mode(p_stack) : kZVStackModeTopLevel;
    if (t_mode > kZVStackModeModeless)
        return nullptr;

    Entry *t_head = m_stacks;
    Entry *t_remembered = nullptr;
    // Walking from the back while moving to the front keeps the order of the raised stacks. From
    // A, P1, B, P2 the first move gives P2, A, P1, B and the second P1, P2, A, B, and P2 is the
    // one remembered.
    Entry *t_entry = t_head->PrevEntry();
    while (t_entry != t_head)
    {
        // Read before the move, which changes the entry's neighbours.
        Entry *t_prev = t_entry->PrevEntry();
        if (t_entry->stack->IsVisible(true) &&
            g_zv_stack_object_services->stack_get_mode(t_entry->stack) > kZVStackModeModeless)
        {
            if (t_remembered == nullptr)
                t_remembered = t_entry;
            t_entry->MoveToFront(m_stacks);
        }
        t_entry = t_prev;
    }
    // The walk stops at the old head without treating it. Moving it last puts it back in front of
    // the stacks that were raised past it.
    if (g_zv_stack_object_services->stack_get_mode(t_head->stack) == kZVStackModePalette &&
        t_head->stack->IsVisible(true))
    {
        if (t_remembered == nullptr)
            t_remembered = t_head;
        t_head->MoveToFront(m_stacks);
    }
    return t_remembered != nullptr ? g_zv_stack_object_services->stack_get_window(t_remembered->stack) : nullptr;
}

ZVObject *ZVStackList::FindStackByWindow(void *p_window) const
{
    // A stack without a window also answers null, so without this check a null window would match
    // the first such stack.
    if (p_window == nullptr || m_stacks == nullptr)
        return nullptr;
    const Entry *t_entry = m_stacks;
    do
    {
        if (g_zv_stack_object_services->stack_get_window(t_entry->stack) == p_window)
            return t_entry->stack;
        t_entry = t_entry->NextEntry();
    } while (t_entry != m_stacks);
    return nullptr;
}

// Works out for each visible stack with a window whether something in front of it blocks it, and
// enables or disables the window to match. With p_ignore_window the stack of p_window blocks
// nothing, as if it were already gone. List order decides what is in front, so it must be up to
// date.
void ZVStackList::UpdateModalBlocking(void *p_window, bool p_ignore_window)
{
    if (m_stacks == nullptr)
        return;
    uint32_t t_count = Count();
    Entry *t_entry = m_stacks;
    do
    {
        ZVObject *t_stack = t_entry->stack;
        void *t_window = g_zv_stack_object_services->stack_get_window(t_stack);
        // A hidden stack or one without a window is passed over and keeps the blocked state it
        // had.
        if (t_stack->IsVisible(true) && t_window != nullptr)
        {
            bool t_blocked = false;
            // Only the entries before this one are looked at, so a modal dialog never blocks
            // itself or what lies in front of it.
            for (Entry *t_front = m_stacks; t_front != t_entry && !t_blocked; t_front = t_front->NextEntry())
            {
                ZVObject *t_other = t_front->stack;
                void *t_other_window = g_zv_stack_object_services->stack_get_window(t_other);
                if (!t_other->IsVisible(true) || t_other_window == nullptr)
                    continue;
                if (p_ignore_window && t_other_window == p_window)
                    continue;
                uint32_t t_mode = g_zv_stack_object_services->stack_get_mode(t_other);
                ZVObject *t_parent = FindStackByWindow(g_zv_stack_object_services->stack_get_parent_window(t_other));
                // A window whose parent is modal blocks like the modal itself. A stack without a
                // parent window gives a null t_parent and is judged by its own mode.
                if (t_mode == kZVStackModeModal ||
                    (t_parent != nullptr && g_zv_stack_object_services->stack_get_mode(t_parent) == kZVStackModeModal))
                    t_blocked = true;
                else if (t_mode == kZVStackModeSheet)
                {
                    // A sheet blocks the windows it hangs from, directly or through other windows. The
                    // walk is bounded by the number of stacks, so a cycle of parents cannot hold it.
                    void *t_up = g_zv_stack_object_services->stack_get_parent_window(t_other);
                    // Climbs one parent at a time. For a sheet on B, where B hangs from A, t_up is
                    // first B's window and then A's, so both are blocked. A parent that belongs to
                    // no listed stack ends the climb.
                    for (uint32_t i = 0; t_up != nullptr && i <= t_count && !t_blocked; i++)
                    {
                        if (t_up == t_window)
                            t_blocked = true;
                        else
                        {
                            ZVObject *t_up_stack = FindStackByWindow(t_up);
                            t_up = t_up_stack != nullptr
                                       ? g_zv_stack_object_services->stack_get_parent_window(t_up_stack)
                                       : nullptr;
                        }
                    }
                }
            }
            // Written for both answers, so a window is enabled again once its blocker has gone.
            t_stack->SetState(kZVStackStateBlocked, t_blocked);
            g_zv_stack_object_services->stack_enable_window(t_stack, !t_blocked);
        }
        t_entry = t_entry->NextEntry();
    } while (t_entry != m_stacks);
}

void ZVStackList::CloseAll()
{
    while (m_stacks != nullptr)
    {
        // The head is read afresh on each pass, because closing one stack may take others out of
        // the list.
        ZVObject *t_stack = m_stacks->stack;
        t_stack->Close();
        // A stack whose closing did not take it out of the list must still leave, or this never ends.
        if (FindEntry(t_stack) != nullptr)
            Remove(t_stack);
    }
}

void ZVStackList::RescheduleIdle()
{
    if (g_engine.screen == nullptr)
        return;
    // Count is asked again on every turn and GetAt follows at once, so the index is in range even
    // if earlier calls changed the list.
    for (uint32_t i = 0; i < Count(); i++)
    {
        ZVObject *t_stack = GetAt(i);
        ZVObject *t_card = g_zv_stack_object_services->stack_get_current_card(t_stack);
        // DelayMessage cancels what is pending of the name first.
        g_engine.screen->DelayMessage(t_stack, ZVNAME("idle"), g_engine.idle_rate);
        if (t_card != nullptr)
            g_engine.screen->DelayMessage(t_card, ZVNAME("idle"), g_engine.idle_rate);
    }
}

void ZVStackList::RefreshAll()
{
    for (uint32_t i = 0; i < Count(); i++)
    {
        ZVObject *t_stack = GetAt(i);
        ZVObjectRecomputeFonts(t_stack, nullptr, true);
        t_stack->Recompute();
        g_zv_stack_object_services->stack_dirty_all(t_stack);
    }
}

void ZVStackList::ReopenWindows()
{
    // By index: a stack being reopened may leave and join the list again.
    for (uint32_t i = 0; i < Count(); i++)
    {
        ZVObject *t_stack = GetAt(i);
        // Stacks without a window are left as they are; only an existing window is made again.
        if (g_zv_stack_object_services->stack_get_window(t_stack) != nullptr)
            g_zv_stack_object_services->stack_reopen(t_stack);
    }
}

void ZVStackList::AfterWindowUpdate(void *) {}

// ---- Accelerators.

template <typename T> static bool s_append(T *&x_array, uint16_t &x_count, const T &p_record)
{
    // The count is 16 bits wide: at 65535 one more record would wrap it to 0 and lose the whole
    // table, so a full table is reported as out of memory.
    if (x_count == UINT16_MAX)
        return ZVErrorThrowOutOfMemory();
    uint32_t t_count = x_count;
    if (!ZVMemoryResizeArray(t_count + 1, sizeof(T), reinterpret_cast<void *&>(x_array), t_count))
        return false;
    // Written only after the resize succeeded; on failure the count stays as it was.
    x_array[x_count] = p_record;
    x_count = uint16_t(t_count);
    return true;
}

// Closes the gap and keeps the order, which matters because searches take the first match.
// Removing index 1 of 4 moves 2 to 1 and 3 to 2 and leaves a count of 3. The index must be below
// the count, and the memory is not shrunk.
template <typename T> static void s_remove_at(T *x_array, uint16_t &x_count, uint16_t p_index)
{
    for (uint16_t i = p_index; i + 1 < x_count; i++)
        x_array[i] = x_array[i + 1];
    x_count -= 1;
}

bool ZVStackList::AddAccelerator(ZVObject *p_button, ZVObject *p_stack, uint32_t p_key, uint8_t p_modifiers)
{
    return s_append(m_accelerators, m_accelerator_count, ZVAccelerator{p_key, p_modifiers, p_button, p_stack});
}

// Changes the button's first record and leaves that record's stack alone. A button without a
// record gets a new one for the stack it is in now.
bool ZVStackList::SetAccelerator(ZVObject *p_button, uint32_t p_key, uint8_t p_modifiers)
{
    for (uint16_t i = 0; i < m_accelerator_count; i++)
        if (m_accelerators[i].button == p_button)
        {
            m_accelerators[i].key = p_key;
            m_accelerators[i].modifiers = p_modifiers;
            return true;
        }
    ZVObjectHandle t_stack = p_button->GetStack();
    return AddAccelerator(p_button, t_stack.Get(), p_key, p_modifiers);
}

// Removes every record of the button, or with a stack given only those for that stack.
void ZVStackList::RemoveAccelerators(ZVObject *p_button, ZVObject *p_stack)
{
    uint16_t i = 0;
    while (i < m_accelerator_count)
    {
        const ZVAccelerator &t_record = m_accelerators[i];
        // After a removal the next record has slid into index i, so i advances only when nothing
        // was removed.
        if (t_record.button == p_button && (p_stack == nullptr || t_record.stack == p_stack))
            s_remove_at(m_accelerators, m_accelerator_count, i);
        else
            i++;
    }
}

void ZVStackList::RemoveAccelerator(ZVObject *p_button, uint32_t p_key, uint8_t p_modifiers)
{
    uint16_t i = 0;
    while (i < m_accelerator_count)
    {
        const ZVAccelerator &t_record = m_accelerators[i];
        if (t_record.button == p_button && t_record.key == p_key && t_record.modifiers == p_modifiers)
            s_remove_at(m_accelerators, m_accelerator_count, i);
        else
            i++;
    }
}

// The outer walk follows the stacks, so when two open stacks use the same key the one nearer the
// front wins. Modifiers are not compared, and p_key is taken as given, without folding its case.
ZVObject *ZVStackList::FindAccelerator(uint32_t p_key) const
{
    if (m_stacks == nullptr)
        return nullptr;
    const Entry *t_entry = m_stacks;
    do
    {
        for (uint16_t i = 0; i < m_accelerator_count; i++)
            if (m_accelerators[i].key == p_key && m_accelerators[i].stack == t_entry->stack)
                return m_accelerators[i].button;
        t_entry = t_entry->NextEntry();
    } while (t_entry != m_stacks);
    return nullptr;
}

// The index must be below the accelerator count. The answer is true whatever the button does, and
// HandleAcceleratorKey passes it on as "key used".
bool ZVStackList::ActivateAccelerator(uint16_t p_index, uint32_t p_key, uint32_t p_modifiers, uint32_t p_mask)
{
    // A copy: the button's script may change the table while it runs.
    ZVAccelerator t_record = m_accelerators[p_index];
    g_zv_input_services->set_modifier_state(p_modifiers & p_mask);
    g_zv_control_services->button_activate(t_record.button, t_record, true, p_key);
    return true;
}

// Offers the key to the buttons of the menu bar first and then to the accelerators of the open
// stacks, in table order. True means the key has been used up.
bool ZVStackList::HandleAcceleratorKey(uint32_t p_key, uint32_t p_modifiers)
{
    uint32_t t_key = ZVU_fold_key_code(p_key);
    uint32_t t_char = t_key;
    // Codes up to 126 are their own character. Above that only codes with the 0x1000000 bit carry
    // one, in the low 21 bits; the rest become 0, which counts as no character.
    if (t_key > 126)
        t_char = (t_key & 0x1000000) != 0 ? (t_key & 0x1FFFFF) : 0;
    // Shift counts only for letters (and keys without a character): it is what makes the other
    // characters, so a shifted "+" must match an accelerator on "+".
    uint32_t t_mask = ((t_char >= 'a' && t_char <= 'z') || t_char == 0)
                          ? (kZVModifierShift | kZVModifierControl | kZVModifierOption)
                          : (kZVModifierControl | kZVModifierOption);
    // For "S" (83) the key folds to 115, a letter, so Shift is kept and must match the record. For
    // "+" (43) Shift is dropped, so a record on "+" that includes Shift is not found.
    uint8_t t_modifiers = uint8_t(p_modifiers & t_mask);

    auto t_matches_menu_bar = [&](ZVObject *p_menu_bar, uint16_t &r_index) {
        for (uint16_t i = 0; i < m_accelerator_count; i++)
        {
            const ZVAccelerator &t_record = m_accelerators[i];
            if (t_record.key == t_key && t_record.modifiers == t_modifiers && t_record.button != nullptr &&
                t_record.button->GetOwner() == p_menu_bar)
            {
                r_index = i;
                return true;
            }
        }
        return false;
    };

    ZVObject *t_menu_bar = g_zv_menu_services->get_menu_bar();
    uint16_t t_index;
    if (t_menu_bar != nullptr && t_matches_menu_bar(t_menu_bar, t_index))
    {
        // The mouseDown script may delete the menu bar, so it is reached through a handle
        // afterwards and checked for null.
        ZVObjectHandle t_menu_bar_handle(t_menu_bar);
        ZVRedrawLockScreen();
        // The scripts may rebuild the menus before one is chosen, so the table is searched again.
        t_menu_bar->MessageWithValue(ZVNAME("mouseDown"), kZVEmptyString);
        t_menu_bar = t_menu_bar_handle.Get();
        if (t_menu_bar != nullptr && t_matches_menu_bar(t_menu_bar, t_index))
            ActivateAccelerator(t_index, p_key, p_modifiers, t_mask);
        ZVRedrawUnlockScreen();
        // The key counts as used even when the accelerator was no longer there after mouseDown,
        // because the scripts have already run for it.
        return true;
    }

    for (uint16_t i = 0; i < m_accelerator_count; i++)
    {
        const ZVAccelerator &t_record = m_accelerators[i];
        // Records whose stack is not open are skipped, as are those without a stack, since
        // FindEntry answers null for both. Returning at once also means the loop never goes on
        // over a table the script has changed.
        if (t_record.key == t_key && t_record.modifiers == t_modifiers && FindEntry(t_record.stack) != nullptr)
            return ActivateAccelerator(i, p_key, p_modifiers, t_mask);
    }
    return false;
}

bool ZVStackList::AddMenuOwner(ZVObject *p_button, uint32_t p_value)
{
    return s_append(m_menu_owners, m_menu_owner_count, ZVMenuOwner{p_value, p_button});
}

// Takes out one record per call, the first for this button; AddMenuOwner does not look for
// duplicates.
void ZVStackList::RemoveMenuOwner(ZVObject *p_button)
{
    for (uint16_t i = 0; i < m_menu_owner_count; i++)
        if (m_menu_owners[i].button == p_button)
        {
            s_remove_at(m_menu_owners, m_menu_owner_count, i);
            return;
        }
}

// ---- Engine-wide access.

ZVObject *ZVEngineGetTopStack()
{
    return g_stack_list.GetTopStack();
}

uint32_t ZVStackListCountOpen()
{
    return g_stack_list.Count();
}

ZVObject *ZVStackListGetOpen(uint32_t p_index)
{
    return g_stack_list.GetAt(p_index);
}

bool ZVStackListHandleAccelerator(uint32_t p_key, uint32_t p_modifiers)
{
    return g_stack_list.HandleAcceleratorKey(p_key, p_modifiers);
}

void ZVStackListRemove(ZVObject *p_stack)
{
    g_stack_list.Remove(p_stack);
}

// ---- Keys.

uint32_t ZVU_fold_key_code(uint32_t p_key)
{
    // Folds only ASCII letters, given plainly or with the 0x1000000 bit; other codes come back
    // unchanged.
    if (p_key < 128 || (p_key & 0x1000000) != 0)
    {
        uint32_t t_char = p_key & 0x1FFFFF;
        if (t_char >= 'A' && t_char <= 'Z')
            return p_key + ('a' - 'A');
    }
    return p_key;
}
