// The capsule reader on hostile input. The first byte chooses how: the rest taken as a stored capsule
// as it is (streamed or whole-section), or taken as decompressed capsule bytes that the writer compresses
// and chains first (so that the section loop, not the inflater, meets the damage). The section callback
// reads, steps back and seeks as the data directs. The reader must never read out of bounds or loop, and
// every section it reports must be consistent with what it delivers.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/foundation.h"
#include "foundation/memory.h"
#include "installer/project_capsule.h"
#include "platform/system_file_handle.h"

namespace
{

struct Probe
{
    uint8_t pattern;
    uint64_t sections;
};

bool Section(void *p_context, const uint8_t *, uint32_t p_kind, uint32_t p_length, ZVSystemFileHandle *p_stream)
{
    Probe &t_probe = *static_cast<Probe *>(p_context);
    t_probe.sections += 1;
    if (p_kind == 0x7fffffffu && p_length == 0)
        return false;
    uint8_t t_buffer[512];
    uint64_t t_delivered = 0;
    for (uint32_t t_step = 0; t_step < 8; t_step++)
    {
        switch ((t_probe.pattern >> (t_step % 4 * 2)) & 3)
        {
            case 0:
            {
                size_t t_read = 0;
                if (p_stream->Read(t_buffer, 1 + t_step * 61 % sizeof(t_buffer), t_read))
                    t_delivered += t_read;
                else
                    // A failed read (damaged data) leaves the stream where the damage was found.
                    t_delivered = p_stream->Tell();
                break;
            }
            case 1:
                if (p_stream->Seek(-1, kZVSeekFromCurrent))
                    t_delivered -= 1;
                break;
            case 2:
                // Failed or not, the stream is where the skip stopped.
                p_stream->Seek(int64_t(p_stream->Tell() + t_step * 97), kZVSeekFromStart);
                t_delivered = p_stream->Tell();
                break;
            default:
                break;
        }
        // The position is what was delivered and skipped, and never past the section.
        if (p_stream->Tell() > p_length || p_stream->Tell() != t_delivered)
            abort();
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!ZVFoundationInitialize())
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_bytes, size_t p_size)
{
    if (p_size < 2 || p_size > (1u << 20))
        return 0;
    uint8_t t_mode = p_bytes[0];
    Probe t_probe = {p_bytes[1], 0};
    const uint8_t *t_input = p_bytes + 2;
    uint32_t t_length = uint32_t(p_size - 2);

    uint8_t *t_stored = nullptr;
    uint32_t t_stored_length = 0;
    if (t_mode & 1)
    {
        ZVCapsuleWriter *t_writer;
        if (!ZVCapsuleWriterCreate(1, t_writer))
            abort();
        if (!ZVCapsuleWriterAddRaw(t_writer, t_input, t_length) ||
            !ZVCapsuleWriterFinish(t_writer, t_stored, t_stored_length))
            abort();
        ZVCapsuleWriterDestroy(t_writer);
        t_input = t_stored;
        t_length = t_stored_length;
    }

    ZVCapsuleReader *t_reader;
    if (!ZVCapsuleReaderCreate(Section, &t_probe, t_reader))
        abort();
    bool t_streaming = (t_mode & 2) == 0;
    // Two chunks, split where the mode says, to cross a chunk boundary mid-pull.
    uint32_t t_split = t_length == 0 ? 0 : (uint32_t(t_mode) * 37) % t_length;
    if (!ZVCapsuleReaderFillFromMemory(t_reader, t_input, t_split, t_streaming) ||
        !ZVCapsuleReaderFillFromCopy(t_reader, t_input + t_split, t_length - t_split, t_streaming))
        abort();
    ZVCapsuleReaderProcess(t_reader);
    ZVCapsuleReaderDestroy(t_reader);
    ZVMemoryDeallocate(t_stored);
    return 0;
}
