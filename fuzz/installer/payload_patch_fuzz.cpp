// The patch applier on arbitrary bytes: the first two bytes give the base file's length, the base
// follows, the rest is the patch. It must either refuse, writing nothing, or write exactly the new length
// the patch states, in one piece.
#include <cstdint>
#include <cstdlib>

#include "foundation/foundation.h"
#include "installer/payload_patch.h"
#include "platform/system_file_handle.h"

namespace
{
// Counts what is written; nothing else is asked of a handle by the applier.
class CountingHandle : public ZVSystemFileHandle
{
  public:
    void Close() override {}
    bool IsExhausted() override { return false; }
    bool Read(void *, size_t, size_t &) override { return false; }
    bool Write(const void *, size_t p_length) override
    {
        writes++;
        written += p_length;
        return true;
    }
    bool Seek(int64_t, int) override { return true; }
    bool Truncate() override { return false; }
    bool Sync() override { return true; }
    bool Flush() override { return true; }
    bool PutBack(char) override { return false; }
    uint64_t Tell() override { return written; }
    void *GetFilePointer() override { return nullptr; }
    uint64_t GetFileSize() override { return written; }
    bool TakeBuffer(void *&, size_t &) override { return false; }

    uint32_t writes = 0;
    uint64_t written = 0;
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!ZVFoundationInitialize())
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_bytes, size_t p_size)
{
    if (p_size < 2 || p_size > UINT32_MAX)
        return 0;
    size_t t_base_size = size_t(p_bytes[0]) << 8 | p_bytes[1];
    if (t_base_size > p_size - 2)
        t_base_size = p_size - 2;
    const uint8_t *t_base_bytes = p_bytes + 2;
    const uint8_t *t_patch_bytes = t_base_bytes + t_base_size;
    uint32_t t_patch_size = uint32_t(p_size - 2 - t_base_size);

    // The stated new length, to check the write against.
    uint32_t t_new_length = 0;
    if (t_patch_size >= 16)
        t_new_length = uint32_t(t_patch_bytes[12]) << 24 | uint32_t(t_patch_bytes[13]) << 16 |
                       uint32_t(t_patch_bytes[14]) << 8 | t_patch_bytes[15];

    ZVPatchMemoryReader t_patch(t_patch_bytes, t_patch_size);
    ZVPatchMemoryReader t_base(t_base_bytes, uint32_t(t_base_size));
    CountingHandle t_handle;
    ZVPatchFileWriter t_writer(&t_handle);
    bool t_applied = ZVBinaryPatchApply(t_patch, t_base, t_writer);
    if (t_applied ? t_handle.written != t_new_length || t_handle.writes > 1 : t_handle.writes != 0)
        abort();
    return 0;
}
