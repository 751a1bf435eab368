#include "installer/payload_patch.h"

#include <cstring>

#include "foundation/memory.h"
#include "platform/system_file_handle.h"

// The writer goes straight to the handle's own operations so that the applier needs nothing of the
// system layer's state (the fuzz build links it over the foundation alone).

bool ZVPatchMemoryReader::GetSize(uint32_t &r_size)
{
    r_size = m_size;
    return true;
}

bool ZVPatchMemoryReader::Read(void *r_buffer, uint32_t p_count)
{
    if (m_size - m_position < p_count)
        return false;
    if (p_count != 0)
        std::memcpy(r_buffer, m_bytes + m_position, p_count);
    m_position += p_count;
    return true;
}

bool ZVPatchMemoryReader::ReadUInt32(uint32_t &r_value)
{
    uint8_t t_bytes[4];
    if (!Read(t_bytes, 4))
        return false;
    r_value = uint32_t(t_bytes[0]) << 24 | uint32_t(t_bytes[1]) << 16 | uint32_t(t_bytes[2]) << 8 | t_bytes[3];
    return true;
}

bool ZVPatchFileWriter::Rewind()
{
    return m_handle->Seek(0, kZVSeekFromStart);
}

bool ZVPatchFileWriter::Write(const void *p_bytes, uint32_t p_count)
{
    return p_count == 0 || m_handle->Write(p_bytes, p_count);
}

bool ZVPatchFileWriter::WriteInt32(int32_t p_value)
{
    uint32_t t_value = uint32_t(p_value);
    uint8_t t_bytes[4] = {uint8_t(t_value >> 24), uint8_t(t_value >> 16), uint8_t(t_value >> 8), uint8_t(t_value)};
    return Write(t_bytes, 4);
}

namespace
{

// Block lengths are below 2^31: larger ones cannot be the length of anything this applier builds.
constexpr uint32_t kMaximumLength = 0x80000000u;

struct PatchBuffers
{
    uint8_t *base = nullptr;
    uint8_t *output = nullptr;
    uint32_t *control = nullptr;
    uint8_t *diff = nullptr;
    uint8_t *extra = nullptr;

    ~PatchBuffers()
    {
        ZVMemoryDeallocate(base);
        ZVMemoryDelete(output);
        ZVMemoryDeallocate(control);
        ZVMemoryDeallocate(diff);
        ZVMemoryDeallocate(extra);
    }
};

} // namespace

bool ZVBinaryPatchApply(ZVPatchMemoryReader &x_patch, ZVPatchMemoryReader &x_base, ZVPatchFileWriter &x_writer)
{
    uint32_t t_control_length, t_diff_length, t_extra_length, t_new_length, t_base_length;
    if (!x_patch.ReadUInt32(t_control_length) || !x_patch.ReadUInt32(t_diff_length) ||
        !x_patch.ReadUInt32(t_extra_length) || !x_patch.ReadUInt32(t_new_length) || !x_base.GetSize(t_base_length))
        return false;
    if (t_control_length >= kMaximumLength || t_diff_length >= kMaximumLength || t_extra_length >= kMaximumLength ||
        t_new_length >= kMaximumLength)
        return false;

    // Checked before anything is allocated: the three blocks must be in the patch, and every new byte is
    // taken from the diff or the extra block, so a longer new file could never be completed.
    uint32_t t_patch_length;
    if (!x_patch.GetSize(t_patch_length) || t_patch_length < 16 ||
        uint64_t(t_control_length) + t_diff_length + t_extra_length > t_patch_length - 16 ||
        uint64_t(t_new_length) > uint64_t(t_diff_length) + t_extra_length)
        return false;

    uint32_t t_control_count = t_control_length / 4;
    PatchBuffers t_buffers;
    if (!ZVMemoryAllocate(t_base_length, t_buffers.base) || !ZVMemoryNew(t_new_length, t_buffers.output) ||
        !ZVMemoryAllocate(size_t(t_control_count) * 4, t_buffers.control) ||
        !ZVMemoryAllocate(t_diff_length, t_buffers.diff) || !ZVMemoryAllocate(t_extra_length, t_buffers.extra))
        return false;

    if (!x_base.Read(t_buffers.base, t_base_length))
        return false;
    for (uint32_t t_index = 0; t_index < t_control_count; t_index++)
        if (!x_patch.ReadUInt32(t_buffers.control[t_index]))
            return false;
    if (!x_patch.Read(t_buffers.diff, t_diff_length) || !x_patch.Read(t_buffers.extra, t_extra_length))
        return false;

    // Positions in 64 bits: z may move the base position anywhere, and the sums are compared before any
    // byte moves.
    int64_t t_new_position = 0, t_old_position = 0, t_diff_position = 0, t_extra_position = 0;
    uint32_t t_next_control = 0;
    while (t_new_position < t_new_length)
    {
        if (t_control_count - t_next_control < 3)
            return false;
        int64_t t_x = int32_t(t_buffers.control[t_next_control]);
        int64_t t_y = int32_t(t_buffers.control[t_next_control + 1]);
        int64_t t_z = int32_t(t_buffers.control[t_next_control + 2]);
        t_next_control += 3;

        if (t_x < 0 || t_new_position + t_x > t_new_length || t_diff_position + t_x > t_diff_length)
            return false;
        std::memcpy(t_buffers.output + t_new_position, t_buffers.diff + t_diff_position, size_t(t_x));
        // Only the part of [oldPos, oldPos + x) that lies inside the base adds to the diff bytes.
        int64_t t_from = t_old_position < 0 ? -t_old_position : 0;
        int64_t t_to = t_x;
        if (t_old_position + t_to > int64_t(t_base_length))
            t_to = int64_t(t_base_length) - t_old_position;
        for (int64_t t_index = t_from; t_index < t_to; t_index++)
            t_buffers.output[t_new_position + t_index] += t_buffers.base[t_old_position + t_index];
        t_new_position += t_x;
        t_old_position += t_x;
        t_diff_position += t_x;

        if (t_y < 0 || t_new_position + t_y > t_new_length || t_extra_position + t_y > t_extra_length)
            return false;
        std::memcpy(t_buffers.output + t_new_position, t_buffers.extra + t_extra_position, size_t(t_y));
        t_new_position += t_y;
        t_extra_position += t_y;
        t_old_position += t_z;
    }
    return x_writer.Write(t_buffers.output, t_new_length);
}
