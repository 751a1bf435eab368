// The undo list: the steps of the last undoable editing action, one per object, each with a record that
// the object itself knows how to replay (its Undo operation). Undoing replays every step and reverses the
// list, so that undoing again replays the steps in the opposite order: the objects flip their records
// (deleted becomes restored and back), which makes the second undo a redo.
//
// One engine-wide instance; main thread only.
#pragma once

#include <cstdint>

#include "engine/objects/geometry.h"
#include "engine/objects/list_node.h"

class ZVObject;

enum ZVUndoKind : uint32_t
{
    // first, second: the offset by which the object was moved.
    kZVUndoKindMoved = 0,
    // rect: the rectangle to restore.
    kZVUndoKindRectChanged = 1,
    // The object was deleted and can be brought back; first: its layer. The step owns the object.
    kZVUndoKindDeleted = 2,
    // The object was brought back and can be deleted again.
    kZVUndoKindRestored = 3,
    // Kinds 4 to 7 keep a list of nodes (the controls' and fields' own records), owned by the record.
    kZVUndoKindFirstWithNodes = 4,
    kZVUndoKindLastWithNodes = 7,
};

// Made by the code that records the step (ZVUndoRecordCreate); owned by the undo list once saved.
struct ZVUndoRecord
{
    uint32_t kind;
    int16_t first;
    int16_t second;
    ZVRectangle rect;
    // Kinds 4-7: head of a ring of nodes, each deleted with the record.
    ZVListNode *nodes;
    // Kinds 4-7: where the change is in the text, how long the text put there is, and the card it was on.
    int32_t index;
    int32_t length;
    uint32_t part;
    // Kind 7 (text moved within a field): where the moved text was taken from.
    int32_t old_index;
};

// A zeroed record of the kind; false when memory runs out.
bool ZVUndoRecordCreate(uint32_t p_kind, int16_t p_first, int16_t p_second, ZVUndoRecord *&r_record);
// Frees the record and, for kinds 4-7, its nodes. Null is allowed.
void ZVUndoRecordDestroy(ZVUndoRecord *p_record);

class ZVUndoList
{
  public:
    ZVUndoList() = default;
    ~ZVUndoList();
    ZVUndoList(const ZVUndoList &) = delete;
    ZVUndoList &operator=(const ZVUndoList &) = delete;

    // Appends a step for the object; the list owns the record from now on, whatever the answer. Sends
    // "undoChanged" to the current card of the default stack when there is one. False when memory runs
    // out: the record is then released as a step would be (a deleted object with it).
    bool SaveUndo(ZVObject *p_object, ZVUndoRecord *p_record);
    // Deletes every step.
    void FreeAll();
    // Deletes the first step of the object, if any, without destroying the object: the caller is the one
    // destroying it (the object destructor).
    void Remove(ZVObject *p_object);
    // Of the first step; null when there is none.
    ZVObject *GetObject() const;
    ZVUndoRecord *GetRecord() const;
    // Replays every step from the first and reverses the list; false when there are no steps.
    bool Undo();
    bool IsEmpty() const { return m_steps == nullptr; }
    uint32_t Count() const;

    // A step: the object and its record. Only the list makes them.
    class Step;

  private:
    Step *m_steps = nullptr;
    // While Undo runs: the steps already replayed, newest first.
    Step *m_replayed = nullptr;
};

extern ZVUndoList g_undo_list;

// The forward calls made by other parts (the object destructor, the tool choice).
void ZVUndoListRemove(ZVObject *p_object);
void ZVUndoListClear();
