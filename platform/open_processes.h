// The engine-wide table of processes the scripts opened and of running shell commands. A record stays
// until it is purged: its process known to have ended and its output stream gone or read to the end.
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVSystemFileHandle;

struct ZVOpenProcess
{
    ZVNameRef name;
    // The script's open mode: 0 append, 1 neither, 3 read, 4 write, 5 update.
    uint32_t mode;
    uint32_t encoding;
    // Read end of the child's output (and error) pipe.
    ZVSystemFileHandle *output;
    // Write end of the child's input pipe; for a shell command, the buffer collecting its output.
    ZVSystemFileHandle *input;
    // 0 once the process is known to have ended and its output has been read.
    int32_t pid;
    // The process was reaped: its exit code is kept, it can no longer be signalled.
    bool reaped;
    int32_t exit_code;
};

constexpr uint32_t kZVOpenProcessModeAppend = 0;
constexpr uint32_t kZVOpenProcessModeNeither = 1;
constexpr uint32_t kZVOpenProcessModeRead = 3;
constexpr uint32_t kZVOpenProcessModeWrite = 4;
constexpr uint32_t kZVOpenProcessModeUpdate = 5;

uint32_t ZVOpenProcessesGetCount();
ZVOpenProcess &ZVOpenProcessesGet(uint32_t p_index);
// A new record at the end (zeroed but for the name, retained, and the mode); false when memory runs out.
bool ZVOpenProcessesAppend(ZVNameRef p_name, uint32_t p_mode, uint32_t &r_index);
// The index of the first record with the pid; false when none has it.
bool ZVOpenProcessesFindByPid(int32_t p_pid, uint32_t &r_index);
// Drops every record whose process ended and whose output stream is gone or exhausted.
void ZVOpenProcessesPurgeFinished();
// Closes every stream and drops every record (shutdown, tests).
void ZVOpenProcessesClear();
