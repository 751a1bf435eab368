// The selected objects: what the pointer tool has selected, in selection order, and the operations on the
// whole selection (dragging with undo, deleting with undo, copying and cutting through the clipboard,
// duplicating, grouping).
//
// The list refers to its objects through handles only, so an object deleted while selected simply drops
// out: every operation purges the dead entries first. An entry selects its object when it is made and
// deselects it when it goes while the object still exists.
//
// One engine-wide instance; main thread only.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "engine/objects/object_handle.h"
#include "foundation/value.h"

class ZVObject;
class ZVExecContext;

// Execution errors of grouping.
constexpr uint32_t kZVExecErrorGroupSharedGroup = 723;
constexpr uint32_t kZVExecErrorGroupDifferentOwners = 782;

// The flags-word bit of a group that is shared between cards (a background).
constexpr uint32_t kZVGroupFlagShared = 0x40000000;

class ZVSelectedList
{
  public:
    ZVSelectedList() = default;
    ~ZVSelectedList();
    ZVSelectedList(const ZVSelectedList &) = delete;
    ZVSelectedList &operator=(const ZVSelectedList &) = delete;

    // Removes the entries whose object no longer exists.
    void Purge();
    // The entries whose object exists.
    uint32_t Count();
    // A retained handle of the first object (empty when there is none); the iteration starts there.
    ZVObjectHandle First();
    // The object after the one last handed out by First or Next; empty at the end.
    ZVObjectHandle Next();
    // The long ids of the selected objects, one per line.
    bool GetList(ZVStringRef &r_list);

    // Selecting a control keeps the selection when it holds controls of the same stack; anything else
    // starts a new selection. With notify "selectedObjectChanged" goes to the object. False when memory
    // runs out (nothing was added).
    bool Add(ZVObject *p_object, bool p_notify);
    void Remove(ZVObject *p_object, bool p_notify);
    // The object becomes the only selected one (the previous ones are not notified, it is).
    bool Replace(ZVObject *p_object);
    // Unless locked, deselects everything; with notify the last entry's object hears of it.
    void Clear(bool p_notify);
    void MoveToFront(ZVObject *p_object);
    // Reorders by the layer of each object on its card, ascending; equal layers keep their order.
    void SortByLayer();
    // False when nothing is selected or some object may not be deleted now.
    bool AllDeletable();
    bool Contains(ZVObject *p_object);

    // The pointer positions of a drag: a drag moves every movable object by the pointer's way from the
    // start; EndDrag records the whole move as one undoable action.
    void SetDragStart(int16_t p_x, int16_t p_y, bool p_duplicate);
    void DragTo(int16_t p_x, int16_t p_y);
    bool EndDrag();

    // Controls redraw themselves; for any other selected object its whole stack is redrawn.
    void RedrawAll();

    // Deletes the selection as one undoable action; false when some object may not be deleted.
    bool Delete();
    // The selection to the clipboard; cutting then deletes what could be copied. The result variable
    // tells of objects that could not be copied and of a clipboard that refused the data.
    bool Copy();
    bool Cut();
    // The same with execution error lines suppressed for the duration.
    bool CopyQuiet();
    bool CutQuiet();
    bool DeleteQuiet();
    // Replaces the selection by copies of its objects (in layer order); the answer is the copy of the
    // primary object, or null when it was not selected.
    ZVObject *Duplicate(ZVObject *p_primary);
    // Puts the selected controls into a new group placed in their common owner, which becomes the only
    // selected object (r_group; null with true when nothing could be grouped). False, with an execution
    // error at the context's position, when the owners differ or a shared group is selected.
    bool Group(ZVExecContext &x_context, ZVObject *&r_group);

    // While locked Clear does nothing (the paste of several objects selects them one by one).
    void SetLocked(bool p_locked) { m_locked = p_locked; }
    bool IsLocked() const { return m_locked; }
    bool GetDuplicateOnDrag() const { return m_duplicate_on_drag; }
    void GetDragPositions(int16_t &r_start_x, int16_t &r_start_y, int16_t &r_current_x, int16_t &r_current_y) const
    {
        r_start_x = m_start_x;
        r_start_y = m_start_y;
        r_current_x = m_current_x;
        r_current_y = m_current_y;
    }

    // The anchor of a range selection.
    void SetAnchor(ZVObject *p_object) { m_anchor.Set(p_object); }
    ZVObject *GetAnchor() const { return m_anchor.Get(); }

  private:
    class Entry;

    Entry *FindEntry(ZVObject *p_object);
    void DeleteEntry(Entry *p_entry, bool p_deselect);
    bool CopyOrCut(bool p_cut);

    ZVObjectHandle m_anchor;
    Entry *m_entries = nullptr;
    Entry *m_iterator = nullptr;
    int16_t m_start_x = 0;
    int16_t m_current_x = 0;
    int16_t m_start_y = 0;
    int16_t m_current_y = 0;
    bool m_locked = false;
    bool m_duplicate_on_drag = false;
};

extern ZVSelectedList g_selected_list;

// Result texts.
constexpr const char *kZVSelectionResultPasswordProtected = "can't cut object (stack is password protected)";
constexpr const char *kZVSelectionResultClipboardFailed = "can't write to clipboard";

// The forward calls made by other parts (the object destructor and close, the tool choice, the select
// property).
void ZVSelectedListRemove(ZVObject *p_object, bool p_notify);
void ZVSelectedListClear(bool p_notify);
void ZVSelectedListAdd(ZVObject *p_object, bool p_notify);
