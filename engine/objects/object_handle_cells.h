// The records of the objects' handle cells: taken as each object is made and given back as its last handle
// goes. Apart from object_handle.h, which much of the engine includes beside the script's own record pools.
#pragma once

#include "engine/objects/object_handle.h"
#include "foundation/record_pool.h"

extern ZVRecordPool g_zv_object_handle_cells;

// ZVObjectHandle::Create made where it is called: every object's constructor makes a cell, ten thousand at
// a load of a stack of as many cards, and the call cost as much as the taking.
inline ZVObjectHandle::Cell *ZVObjectHandleCreateCell(ZVObject *p_object)
{
    // Both fields are set here: the record need not be zeroed first.
    ZVObjectHandle::Cell *t_cell;
    if (!ZVRecordPoolTake(g_zv_object_handle_cells, t_cell))
        return nullptr;
    t_cell->count = 1;
    t_cell->object = p_object;
    return t_cell;
}
