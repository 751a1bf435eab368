// The indices a set holds, in the order iteration gives them, for comparing a set against a list of numbers.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/set.h"

inline std::vector<uint32_t> Members(ZVSetRef p_set)
{
    std::vector<uint32_t> t_members;
    uint32_t t_position = 0, t_index;
    while (ZVSetIterate(p_set, t_position, t_index))
        t_members.push_back(t_index);
    return t_members;
}
