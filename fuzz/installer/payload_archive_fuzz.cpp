// The payload ZIP reader on arbitrary bytes: opening either fails with a reader code or gives entries
// whose extraction either fails with a code or delivers contiguous chunks that add up to the entry's
// stated size, the same bytes as the whole-entry form gives.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/foundation.h"
#include "foundation/memory.h"
#include "installer/payload_archive.h"

namespace
{
// The codes each step may fail with; any other (or none) is the reader reporting a failure wrongly.
constexpr uint32_t kOpenErrors[] = {kZVPayloadZipErrorOutOfMemory,       kZVPayloadZipErrorNoData,
                                    kZVPayloadZipErrorNoEndRecord,       kZVPayloadZipErrorDirectoryTruncated,
                                    kZVPayloadZipErrorBadEntrySignature, kZVPayloadZipErrorEntryTruncated,
                                    kZVPayloadZipErrorBadOffsets,        kZVPayloadZipErrorZip64,
                                    kZVPayloadZipErrorBadName};
constexpr uint32_t kExtractErrors[] = {kZVPayloadZipErrorOutOfMemory,     kZVPayloadZipErrorBadLocalHeader,
                                       kZVPayloadZipErrorDataOutOfRange,  kZVPayloadZipErrorCrcMismatch,
                                       kZVPayloadZipErrorInflate,         kZVPayloadZipErrorUnsupportedMethod,
                                       kZVPayloadZipErrorNameMismatch};

template <size_t N> bool IsOneOf(uint32_t p_code, const uint32_t (&p_codes)[N])
{
    for (uint32_t t_code : p_codes)
        if (t_code == p_code)
            return true;
    return false;
}
struct Delivered
{
    std::string bytes;
    uint32_t next_offset = 0;
};

bool Check(void *p_context, const uint8_t *p_bytes, uint32_t p_count, uint32_t p_offset, uint32_t p_total)
{
    Delivered &t_delivered = *static_cast<Delivered *>(p_context);
    if (p_offset != t_delivered.next_offset || uint64_t(p_offset) + p_count > p_total)
        abort();
    t_delivered.bytes.append((const char *)p_bytes, p_count);
    t_delivered.next_offset += p_count;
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
    if (p_size > UINT32_MAX)
        return 0;
    ZVPayloadZipSetLastError(0);
    ZVPayloadArchive *t_archive = nullptr;
    if (!ZVPayloadZipOpen(p_bytes, uint32_t(p_size), t_archive))
    {
        if (!IsOneOf(ZVPayloadZipGetLastError(), kOpenErrors))
            abort();
        return 0;
    }
    for (uint32_t t_index = 0; t_index < t_archive->entry_count; t_index++)
    {
        const ZVPayloadEntry &t_entry = t_archive->entries[t_index];
        ZVPayloadZipSetLastError(0);
        Delivered t_delivered;
        bool t_extracted = ZVPayloadZipExtract(t_archive, t_entry.name, Check, &t_delivered);
        // Caselessly equal names find the first of them: only the first's size is known here.
        ZVPayloadEntryInfo t_info;
        if (!ZVPayloadZipFindEntry(t_archive, t_entry.name, t_info))
            abort();
        if (!t_extracted)
        {
            if (!IsOneOf(ZVPayloadZipGetLastError(), kExtractErrors))
                abort();
            continue;
        }
        if (t_delivered.bytes.size() != t_info.uncompressed_size)
            abort();
        // The whole-entry form allocates the stated size: keep it to sizes the input can back.
        if (t_info.uncompressed_size <= 1u << 20)
        {
            void *t_copy = nullptr;
            uint32_t t_copy_size = 0;
            if (!ZVPayloadZipExtractToMemory(t_archive, t_entry.name, t_copy, t_copy_size) ||
                t_copy_size != t_delivered.bytes.size() ||
                std::memcmp(t_copy, t_delivered.bytes.data(), t_copy_size) != 0)
                abort();
            ZVMemoryDeallocate(t_copy);
        }
    }
    ZVPayloadZipClose(t_archive);
    return 0;
}
