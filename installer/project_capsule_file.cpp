// The capsule reader's file input: kept apart from the reader so that the reader itself needs nothing of
// the system layer beyond the file-handle interface.
#include "installer/project_capsule.h"

#include <cstdint>

#include "installer/project_capsule_private.h"
#include "platform/system_file_handle.h"
#include "engine/runtime/system_front_end.h"
#include "platform/system_interface.h"

bool ZVCapsuleReaderFillFromFile(ZVCapsuleReader *p_reader, ZVStringRef p_path, uint32_t p_offset, bool p_streaming)
{
    // Not mapped: the chunk reads the file 4096 bytes at a time through the handle.
    ZVSystemFileHandle *t_file = ZVSystemOpenFile(p_path, kZVSystemOpenRead, false, false, 0);
    if (t_file == nullptr)
        return false;
    uint64_t t_size = ZVSystemFileSize(t_file);
    if (t_size == p_offset)
    {
        if (p_streaming)
            ZVCapsuleReaderSetStreaming(p_reader, true);
        ZVSystemClose(t_file);
        return true;
    }
    // A file shorter than the offset, or too long for the reader's 32-bit counts, is no capsule.
    if (t_size < p_offset || t_size - p_offset > UINT32_MAX ||
        !ZVCapsuleReaderAppendFileChunk(p_reader, t_file, p_offset, uint32_t(t_size - p_offset), p_streaming))
    {
        ZVSystemClose(t_file);
        return false;
    }
    return true;
}
