// The capsule reader's internal steps, shared by its sources and its tests.
#pragma once

#include <cstdint>

#include "installer/project_capsule.h"

// Decompressed bytes; r_produced is short only when the input ran out or the deflate stream ended.
bool ZVCapsuleReaderRead(ZVCapsuleReader *p_reader, uint8_t *p_buffer, uint32_t p_count, uint32_t &r_produced);
// The section buffer holds at least p_size bytes, or everything that was left.
bool ZVCapsuleReaderEnsure(ZVCapsuleReader *p_reader, uint32_t p_size);
// An owned file chunk covering p_length bytes from p_offset.
bool ZVCapsuleReaderAppendFileChunk(ZVCapsuleReader *p_reader, ZVSystemFileHandle *p_file, uint32_t p_offset,
                                    uint32_t p_length, bool p_streaming);
void ZVCapsuleReaderSetStreaming(ZVCapsuleReader *p_reader, bool p_streaming);
