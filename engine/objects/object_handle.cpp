/*
 * Keeps the reference counts of the shared cells and hands a cell back to its record pool with the
 * last reference; Clear cuts a cell off from its object, and Set points a slot at an object's
 * cell.
 */
#include "engine/objects/object_handle.h"

#include "engine/objects/handler_generation.h"
#include "engine/objects/object.h"
#include "engine/objects/object_handle_cells.h"
#include "foundation/memory.h"
#include "foundation/record_pool.h"

// A cell for every object made, ten thousand at a load of a stack of as many cards.
constinit ZVRecordPool g_zv_object_handle_cells = ZVRecordPoolMake(sizeof(ZVObjectHandle::Cell));

ZVObjectHandle::Cell *ZVObjectHandle::Create(ZVObject *p_object)
{
    return ZVObjectHandleCreateCell(p_object);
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
        ZVRecordPoolDelete(g_zv_object_handle_cells, p_cell);
}

void ZVObjectHandle::Clear(Cell *p_cell)
{
    if (p_cell == nullptr || p_cell->object == nullptr)
        return;
    // Must come before the release below, which frees the cell when no handle holds it.
    p_cell->object = nullptr;
    ZVHandlerGenerationBump();
    Release(p_cell);
}

void ZVObjectHandle::Set(ZVObject *p_object)
{
    Cell *t_cell = p_object != nullptr ? p_object->GetHandleCell() : nullptr;
    if (t_cell == m_cell)
        return;
    // A null cell passes through Retain unchanged, so emptying a slot needs no branch.
    Retain(t_cell);
    Release(m_cell);
    m_cell = t_cell;
}
