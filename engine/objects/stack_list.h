// The open stacks: every stack that has an open window, front to back. The list decides the stacking of
// document windows against palettes and modal dialogs, names the top stack (the one that receives typing
// and menu commands), marks the stacks that a modal window blocks, and keeps the keyboard accelerators of
// menu buttons.
//
// Stacks enter when their window opens and leave when it closes or the stack is destroyed, so the list
// holds plain pointers. One engine-wide instance; main thread only.
#pragma once

#include <cstdint>

#include "engine/objects/modifier_keys.h"
#include "engine/objects/list_node.h"
#include "engine/objects/object_handle.h"
#include "foundation/value.h"

class ZVObject;
class ZVExecContext;

// Window modes (the stack's effective mode): 0 no open window; 4 and above float over documents.
enum ZVStackMode : uint32_t
{
    kZVStackModeClosed = 0,
    kZVStackModeTopLevel = 1,
    kZVStackModeModeless = 3,
    kZVStackModePalette = 4,
    kZVStackModeModal = 5,
    kZVStackModeSheet = 6,
    kZVStackModeIconified = 12,
    kZVStackModeLast = 15,
};

// A stack with this state bit never becomes the top stack.
constexpr uint32_t kZVStackStateNeverTop = 0x1000000;
// The state bit of a stack whose window a modal window blocks. A state bit, not a flag: the flags word
// is stored in stack files, and its 0x100000 is windowManagerPlace there.
constexpr uint32_t kZVStackStateBlocked = 0x100000;


// A menu button's keyboard shortcut. The button removes its records before it goes.
struct ZVAccelerator
{
    // Folded to lower case.
    uint32_t key;
    uint8_t modifiers;
    ZVObject *button;
    ZVObject *stack;
};

// A button whose menu is open.
struct ZVMenuOwner
{
    uint32_t value;
    ZVObject *button;
};

class ZVStackList
{
  public:
    // Without ordering the list keeps the order of adding and names no top stack.
    explicit ZVStackList(bool p_ordering) : m_ordering(p_ordering) {}
    ~ZVStackList();
    ZVStackList(const ZVStackList &) = delete;
    ZVStackList &operator=(const ZVStackList &) = delete;

    // Appends the stack and brings it to the top. A stack already in the list is only brought to the top.
    // False when memory runs out.
    bool Add(ZVObject *p_stack);
    // Forgets the stack and names the top stack again; sets the changed flag.
    void Remove(ZVObject *p_stack);
    // At quit: with messages locked and error lines suppressed, every stack leaves the list and the ones
    // that accept deletion are deleted.
    void DeleteAll();
    bool IsEmpty() const { return m_stacks == nullptr; }
    bool Contains(ZVObject *p_stack) const;
    uint32_t Count() const;
    // In ring order (0 the frontmost); null beyond the end.
    ZVObject *GetAt(uint32_t p_index) const;

    // The short names of the stacks in ring order, one per line, leaving out menus (stacks owned by a
    // button) and the dispatcher's transient stacks.
    bool GetNames(ZVExecContext &x_context, uint32_t p_part, ZVStringRef &r_names);
    // The n-th stack from 1 in ring order; null past the end or when that stack is left out of the names.
    ZVObject *GetNth(uint32_t p_n) const;

    // Moves the stack to the front, behind the windows that must stay above it, and names the top stack
    // again (null: only the naming).
    void BringToTop(ZVObject *p_stack);
    // Brings the visible floating windows in front of the documents; the answer is the window a document
    // window must go behind, or null.
    void *RaisePalettes(ZVObject *p_stack);
    // Marks each visible stack that a window in front of it blocks and disables its window; with
    // p_ignore_window the stack of that window does not count as blocking.
    void UpdateModalBlocking(void *p_window, bool p_ignore_window);
    // At shut-down: closes every stack until the list is empty.
    void CloseAll();
    // Every stack and its current card get a new "idle" message after idleRate.
    void RescheduleIdle();
    // Every stack recomputes its fonts and layout and redraws.
    void RefreshAll();
    // Every stack with a window gets a new window (after a global change of window style).
    void ReopenWindows();
    void AfterWindowUpdate(void *p_window);

    ZVObject *GetTopStack() const { return m_top_stack.Get(); }
    bool GetChanged() const { return m_changed; }
    void SetChanged(bool p_changed) { m_changed = p_changed; }

    // ---- Accelerators. False when memory runs out.
    bool AddAccelerator(ZVObject *p_button, ZVObject *p_stack, uint32_t p_key, uint8_t p_modifiers);
    // Updates the button's record, or appends one with the button's stack.
    bool SetAccelerator(ZVObject *p_button, uint32_t p_key, uint8_t p_modifiers);
    // The button's records (only those of the stack when one is given).
    void RemoveAccelerators(ZVObject *p_button, ZVObject *p_stack);
    // The button's records of that key and those modifiers only.
    void RemoveAccelerator(ZVObject *p_button, uint32_t p_key, uint8_t p_modifiers);
    // The button of the key registered by the frontmost stack that registered the key; null when none.
    ZVObject *FindAccelerator(uint32_t p_key) const;
    // A key with the given modifier word: the menu bar's accelerators first, then those of the open
    // stacks. True when a menu button took the key.
    bool HandleAcceleratorKey(uint32_t p_key, uint32_t p_modifiers);
    uint16_t GetAcceleratorCount() const { return m_accelerator_count; }
    const ZVAccelerator &GetAccelerator(uint16_t p_index) const { return m_accelerators[p_index]; }

    // ---- Buttons whose menus are open.
    bool AddMenuOwner(ZVObject *p_button, uint32_t p_value);
    void RemoveMenuOwner(ZVObject *p_button);
    uint16_t GetMenuOwnerCount() const { return m_menu_owner_count; }
    const ZVMenuOwner &GetMenuOwner(uint16_t p_index) const { return m_menu_owners[p_index]; }

  private:
    class Entry;

    Entry *FindEntry(ZVObject *p_stack) const;
    ZVObject *FindStackByWindow(void *p_window) const;
    bool IsLeftOutOfNames(ZVObject *p_stack) const;
    void ChooseTopStack();
    bool ActivateAccelerator(uint16_t p_index, uint32_t p_key, uint32_t p_modifiers, uint32_t p_mask);

    Entry *m_stacks = nullptr;
    ZVAccelerator *m_accelerators = nullptr;
    uint16_t m_accelerator_count = 0;
    ZVMenuOwner *m_menu_owners = nullptr;
    uint16_t m_menu_owner_count = 0;
    bool m_changed = false;
    bool m_ordering;
    ZVObjectHandle m_top_stack;
};

extern ZVStackList g_stack_list;

// The stack that receives typing and menu commands, or null.
ZVObject *ZVEngineGetTopStack();

// The forward calls made by other parts (redraws, the tool choice, the object key handling).
uint32_t ZVStackListCountOpen();
// Index 0 is the frontmost stack.
ZVObject *ZVStackListGetOpen(uint32_t p_index);
bool ZVStackListHandleAccelerator(uint32_t p_key, uint32_t p_modifiers);
// The stack leaves the open stacks (a stack cut by the selection).
void ZVStackListRemove(ZVObject *p_stack);

// Lower-cases plain characters below 128 and tagged character codes; other codes pass.
uint32_t ZVU_fold_key_code(uint32_t p_key);
