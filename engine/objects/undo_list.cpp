// The undo list.
#include "engine/objects/undo_list.h"

#include <new>

#include "engine/objects/object.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/stack_object_services.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/name.h"

ZVUndoList g_undo_list;

bool ZVUndoRecordCreate(uint32_t p_kind, int16_t p_first, int16_t p_second, ZVUndoRecord *&r_record)
{
    ZVUndoRecord *t_record;
    if (!ZVMemoryNew(t_record))
        return false;
    t_record->kind = p_kind;
    t_record->first = p_first;
    t_record->second = p_second;
    r_record = t_record;
    return true;
}

void ZVUndoRecordDestroy(ZVUndoRecord *p_record)
{
    if (p_record == nullptr)
        return;
    if (p_record->kind >= kZVUndoKindFirstWithNodes && p_record->kind <= kZVUndoKindLastWithNodes)
        while (p_record->nodes != nullptr)
        {
            ZVListNode *t_node = p_record->nodes;
            t_node->RemoveFrom(p_record->nodes);
            delete t_node;
        }
    ZVMemoryDelete(p_record);
}

class ZVUndoList::Step : public ZVListNode
{
  public:
    Step(ZVObject *p_object, ZVUndoRecord *p_record) : object(p_object), record(p_record) {}
    Step *NextStep() const { return static_cast<Step *>(Next()); }

    // The object is the step's to destroy only while the record says it is deleted: no list holds it then.
    // The object's FreeUndo comes first, while the record is intact.
    static void Release(ZVObject *p_object, ZVUndoRecord *p_record, bool p_destroy_deleted)
    {
        p_object->FreeUndo(p_record);
        bool t_owned = p_record->kind == kZVUndoKindDeleted;
        ZVUndoRecordDestroy(p_record);
        if (t_owned && p_destroy_deleted)
            delete p_object;
    }

    ZVObject *object;
    ZVUndoRecord *record;
};

ZVUndoList::~ZVUndoList()
{
    FreeAll();
}

bool ZVUndoList::SaveUndo(ZVObject *p_object, ZVUndoRecord *p_record)
{
    Step *t_step = new (std::nothrow) Step(p_object, p_record);
    if (t_step == nullptr)
    {
        ZVErrorThrowOutOfMemory();
        Step::Release(p_object, p_record, true);
        return false;
    }
    t_step->AppendTo(m_steps);

    ZVObject *t_stack = ZVEngineGetDefaultStack();
    if (t_stack != nullptr)
    {
        ZVObject *t_card = g_zv_stack_object_services->stack_get_current_card(t_stack);
        if (t_card != nullptr)
            t_card->Message(ZVNAME("undoChanged"));
    }
    return true;
}

void ZVUndoList::FreeAll()
{
    while (m_steps != nullptr)
    {
        Step *t_step = m_steps;
        t_step->RemoveFrom(m_steps);
        ZVObject *t_object = t_step->object;
        ZVUndoRecord *t_record = t_step->record;
        // Unlinked first: destroying a deleted object calls Remove for it, which must not meet its step.
        delete t_step;
        Step::Release(t_object, t_record, true);
    }
}

// The first step of the object in the list, unlinked; null when there is none.
static ZVUndoList::Step *s_take_step(ZVUndoList::Step *&x_steps, ZVObject *p_object)
{
    if (x_steps == nullptr)
        return nullptr;
    ZVUndoList::Step *t_step = x_steps;
    do
    {
        if (t_step->object == p_object)
        {
            t_step->RemoveFrom(x_steps);
            return t_step;
        }
        t_step = t_step->NextStep();
    } while (t_step != x_steps);
    return nullptr;
}

void ZVUndoList::Remove(ZVObject *p_object)
{
    Step *t_step = s_take_step(m_steps, p_object);
    if (t_step == nullptr)
        t_step = s_take_step(m_replayed, p_object);
    if (t_step == nullptr)
        return;
    ZVUndoRecord *t_record = t_step->record;
    delete t_step;
    Step::Release(p_object, t_record, false);
}

ZVObject *ZVUndoList::GetObject() const
{
    return m_steps != nullptr ? m_steps->object : nullptr;
}

ZVUndoRecord *ZVUndoList::GetRecord() const
{
    return m_steps != nullptr ? m_steps->record : nullptr;
}

uint32_t ZVUndoList::Count() const
{
    if (m_steps == nullptr)
        return 0;
    uint32_t t_count = 0;
    const ZVListNode *t_node = m_steps;
    do
    {
        t_count += 1;
        t_node = t_node->Next();
    } while (t_node != m_steps);
    return t_count;
}

bool ZVUndoList::Undo()
{
    if (m_steps == nullptr)
        return false;
    // Both halves stay where Remove looks while the objects replay their steps: a replay may destroy an
    // object, whose destructor then drops its step.
    m_replayed = nullptr;
    while (m_steps != nullptr)
    {
        Step *t_step = m_steps;
        t_step->RemoveFrom(m_steps);
        t_step->InsertAtFront(m_replayed);
        t_step->object->Undo(t_step->record);
    }
    m_steps = m_replayed;
    m_replayed = nullptr;
    return true;
}

void ZVUndoListRemove(ZVObject *p_object)
{
    g_undo_list.Remove(p_object);
}

void ZVUndoListClear()
{
    g_undo_list.FreeAll();
}
