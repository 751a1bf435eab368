// The stacks that scripts put in use ("start using"), kept by the exec layer; without it none is in use.
#pragma once

#include <cstdint>

#include "engine/objects/seam.h"

class ZVObject;

struct ZVUsedStackServices
{
    uint32_t (*used_stack_count)();
    ZVObject *(*used_stack)(uint32_t p_index);
};

extern ZVSeam<ZVUsedStackServices> g_zv_used_stack_services;
