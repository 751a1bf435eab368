// Numbered tasks run at once on the caller's thread and a few threads of the host's, for a walk over
// memory that one processor would wait on: the caller takes tasks too, from the start, so a helper that
// is slow to be scheduled only means it takes fewer, and a run is never slower than the caller alone by
// more than the hand-over. The helpers are started by the first run and kept for the next.
#pragma once

#include <cstdint>

// Calls p_task(p_context, i) once for every i below p_count, in any order and several at once, and returns
// when every call has returned. A run asked for while another is going (from a task, or from another
// thread) makes its calls on its caller's thread alone, in order. The tasks must not fail: each records
// its own result where the caller will look.
void ZVParallelTasksRun(uint32_t p_count, void (*p_task)(void *p_context, uint32_t p_index), void *p_context);
// A run whose caller goes on with other work meanwhile: the calls are made by the helpers, in the order of
// their indices, and the caller asks for the ones it needs as it comes to them. False when there was no run
// to begin (no helper, one call, or a run already going): then every call has been made, on the caller's
// thread, before it returns. Once true, the caller must end the run with ZVParallelTasksEnd, and makes no
// other run before.
bool ZVParallelTasksBegin(uint32_t p_count, void (*p_task)(void *p_context, uint32_t p_index), void *p_context);
// Whether the begun run's call for p_index has returned; asked by its caller only, it never waits.
bool ZVParallelTasksDone(uint32_t p_index);
// Returns once the begun run's call for p_index has returned; a call no helper has claimed yet is made
// here, with the unclaimed calls before it.
void ZVParallelTasksAwait(uint32_t p_index);
// Makes the begun run's calls left and returns once every call has returned.
void ZVParallelTasksEnd();
// How many helpers a run may have besides its caller: none on a machine of one processor.
uint32_t ZVParallelTasksHelperCount();
// Ends the helpers (a run going is waited for first). A later run starts them again.
void ZVParallelTasksFinalize();

// A walk's helpers each wait on memory of their own, so more of them shorten it almost in proportion: a big
// styled save's walks took 40% less with seven than with three, on fifteen processors. A machine with
// fewer has one helper fewer than its processors.
constexpr uint32_t kZVParallelTasksHelpersMaximum = 7;
