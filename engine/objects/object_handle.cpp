#include "engine/objects/object_handle.h"

#include "engine/objects/handler_generation.h"
#include "engine/objects/object.h"
#include "foundation/memory.h"

ZVObjectHandle::Cell *ZVObjectHandle::Create(ZVObject *p_object)
{
    Cell *t_cell;
    if (!ZVMemoryNew(t_cell))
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
        ZVMemoryDelete(p_cell);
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
