/*
 * Keeps the stacks in one growable array of handles that all the functions here share. Adding and
 * removing both find a stack by linear search and close the gap it leaves, so the others keep
 * their order.
 */
#include "engine/script/used_stacks.h"

#include <new>

#include "engine/objects/object_handle.h"

namespace
{

ZVObjectHandle *s_used_stacks = nullptr;
uint32_t s_used_count = 0;
uint32_t s_used_capacity = 0;

int32_t UsedStackIndex(ZVObject *p_stack)
{
    for (uint32_t i = 0; i < s_used_count; i++)
        if (s_used_stacks[i].Get() == p_stack)
            return int32_t(i);
    return -1;
}

void RemoveUsedStackAt(uint32_t p_index)
{
    for (uint32_t i = p_index; i + 1 < s_used_count; i++)
        s_used_stacks[i].Set(s_used_stacks[i + 1].Get());
    // With A, B, C and index 0 the loop leaves B, C, C, so the spare last handle is released.
    s_used_stacks[--s_used_count].Release();
}

} // namespace

uint32_t ZVEngineGetUsedStackCount()
{
    // Slots of deleted stacks count too, so a loop up to this count can meet null.
    return s_used_count;
}

ZVObject *ZVEngineGetUsedStack(uint32_t p_index)
{
    return p_index < s_used_count ? s_used_stacks[p_index].Get() : nullptr;
}

bool ZVEngineAddUsedStack(ZVObject *p_stack)
{
    int32_t t_index = UsedStackIndex(p_stack);
    if (t_index >= 0)
        RemoveUsedStackAt(uint32_t(t_index));
    // Tested after the removal: restarting a stack when 8 of 8 slots are taken leaves 7, and
    // nothing grows.
    if (s_used_count == s_used_capacity)
    {
        uint32_t t_capacity = s_used_capacity == 0 ? 8 : s_used_capacity * 2;
        ZVObjectHandle *t_array = new (std::nothrow) ZVObjectHandle[t_capacity];
        if (t_array == nullptr)
            return false;
        for (uint32_t i = 0; i < s_used_count; i++)
            t_array[i].Set(s_used_stacks[i].Get());
        delete[] s_used_stacks;
        s_used_stacks = t_array;
        s_used_capacity = t_capacity;
    }
    s_used_stacks[s_used_count++].Set(p_stack);
    return true;
}

bool ZVEngineRemoveUsedStack(ZVObject *p_stack)
{
    int32_t t_index = UsedStackIndex(p_stack);
    if (t_index < 0)
        return false;
    RemoveUsedStackAt(uint32_t(t_index));
    return true;
}
