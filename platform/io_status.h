// The status word of the engine's readers and writers, from the file handles up to the stack files: 0
// success, 2 bad data or no memory (the handles add 3, end of file).
#pragma once

#include <cstdint>

typedef uint32_t ZVIOStatus;
constexpr ZVIOStatus kZVIOStatusNormal = 0;
constexpr ZVIOStatus kZVIOStatusError = 2;
