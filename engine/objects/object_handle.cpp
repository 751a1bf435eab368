#include "engine/objects/object_handle.h"

#include "engine/objects/handler_generation.h"
#include "engine/objects/object.h"
#include "foundation/memory.h"
#include "foundation/record_pool.h"

// A cell for every object made, ten thousand at a load of a stack of as many cards.
static ZVRecordPool s_cells = ZVRecordPoolMake(sizeof(ZVObjectHandle::Cell));

ZVObjectHandle::Cell *ZVObjectHandle::Create(ZVObject *p_object)
{
    // Both fields are set here: the record need not be zeroed first.
    Cell *t_cell;
    if (!ZVRecordPoolTake(s_cells, t_cell))
        return nullptr;
    t_cell->count = 1;
    t_cell->object = p_object;
    return t_cell;
}

ZVObjectHandle::Cell *ZVObjectHandle::Retain(Cell *p_cell)
{
    if (p_cell != nullptr)
        p_cell->count += 1;
    return p_cell;
}

void ZVObjectHandle::Release(Cell *p_cell)
{
    if (p_cell == nullptr)
        return;
    p_cell->count -= 1;
    if (p_cell->count == 0)
        ZVRecordPoolDelete(s_cells, p_cell);
}

void ZVObjectHandle::Clear(Cell *p_cell)
{
    if (p_cell == nullptr || p_cell->object == nullptr)
        return;
    p_cell->object = nullptr;
    ZVHandlerGenerationBump();
    Release(p_cell);
}

void ZVObjectHandle::Set(ZVObject *p_object)
{
    Cell *t_cell = p_object != nullptr ? p_object->GetHandleCell() : nullptr;
    if (t_cell == m_cell)
        return;
    Retain(t_cell);
    Release(m_cell);
    m_cell = t_cell;
}
