// How find matches its text: normal 1, whole 2, word 3, characters 4, string 5.
#pragma once

#include <cstdint>

enum ZVFindMode : uint32_t
{
    kZVFindModeNormal = 1,
    kZVFindModeWhole = 2,
    kZVFindModeWord = 3,
    kZVFindModeCharacters = 4,
    kZVFindModeString = 5,
};
