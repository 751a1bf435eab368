// Test hooks of the allocator. Foundation-internal.
#pragma once

#include <cstddef>
#include <cstdint>

// While set, every allocation asks the hook first; when it answers true the allocation fails as if the
// heap were exhausted. Null removes the hook.
void ZVMemorySetFailureHook(bool (*p_should_fail)(size_t p_size));

// Whether the hook, if set, makes an allocation of this many bytes fail: for memory the foundation takes
// from elsewhere than the allocator.
bool ZVMemoryShouldFail(size_t p_size);

// The bytes of the freed large blocks kept for the next large block (0 where none are ever kept).
size_t ZVMemoryGetRetainedBytes();

// How much of its heap's free top the C library keeps until the program sleeps (0 where the foundation does
// not set it).
size_t ZVMemoryGetHeapKeptTopBytes();

// Sets the C library's allocator up for the foundation: the thresholds of its heap (see memory.cpp).
bool ZVMemoryInitialize();

// ZVMemoryBeforeSleep at the time given (in milliseconds of the allocator's clock), for a sleep that long.
void ZVMemoryBeforeSleepAt(uint64_t p_now, uint64_t p_sleep_milliseconds);
