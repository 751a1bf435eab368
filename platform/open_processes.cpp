/*
 * Keeps the records in one growing array, in the order they were appended, with no lock. A record
 * owns a reference to its name and its two streams, which s_release gives up. An index or
 * reference holds only until the table changes: appending may move the array, and purging closes
 * the gaps.
 */
#include "platform/open_processes.h"

#include "foundation/memory.h"
#include "foundation/name.h"
#include "platform/system_file_handle.h"

static ZVOpenProcess *s_processes = nullptr;
static uint32_t s_count = 0;
static uint32_t s_capacity = 0;

uint32_t ZVOpenProcessesGetCount()
{
    return s_count;
}

ZVOpenProcess &ZVOpenProcessesGet(uint32_t p_index)
{
    return s_processes[p_index];
}

bool ZVOpenProcessesAppend(ZVNameRef p_name, uint32_t p_mode, uint32_t &r_index)
{
    if (s_count == UINT16_MAX)
        return false;
    if (s_count == s_capacity)
    {
        // The resize gets a copy, so a failure leaves s_capacity as it was. Capacity goes 0, 4, 8,
        // 16.
        uint32_t t_capacity = s_capacity;
        if (!ZVMemoryResizeArray(s_capacity == 0 ? 4 : s_capacity * 2, s_processes, t_capacity))
            return false;
        s_capacity = t_capacity;
    }
    ZVOpenProcess &t_record = s_processes[s_count];
    // A purge leaves old contents in the slots past the count, so the slot is cleared before use.
    t_record = ZVOpenProcess{};
    t_record.name = ZVValueRetain(p_name);
    t_record.mode = p_mode;
    r_index = s_count++;
    return true;
}

bool ZVOpenProcessesFindByPid(int32_t p_pid, uint32_t &r_index)
{
    for (uint32_t i = 0; i < s_count; i++)
        if (s_processes[i].pid == p_pid)
        {
            r_index = i;
            return true;
        }
    return false;
}

static void s_release(ZVOpenProcess &x_record)
{
    if (x_record.output != nullptr)
        x_record.output->Close();
    if (x_record.input != nullptr)
        x_record.input->Close();
    ZVValueRelease(x_record.name);
    x_record = ZVOpenProcess{};
}

void ZVOpenProcessesPurgeFinished()
{
    uint32_t t_kept = 0;
    for (uint32_t i = 0; i < s_count; i++)
    {
        ZVOpenProcess &t_record = s_processes[i];
        // An ended process is kept while its output still has something to read.
        bool t_finished = t_record.pid == 0 && (t_record.output == nullptr || t_record.output->IsExhausted());
        if (t_finished)
            s_release(t_record);
        else
            s_processes[t_kept++] = t_record;
    }
    s_count = t_kept;
}

void ZVOpenProcessesClear()
{
    for (uint32_t i = 0; i < s_count; i++)
        s_release(s_processes[i]);
    ZVMemoryDeleteArray(s_processes);
    s_processes = nullptr;
    s_count = s_capacity = 0;
}
