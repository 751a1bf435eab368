// The one process-wide payload: the open archive and, when it came from a file, that file's read-only
// mapping. The archive reads the mapped bytes in place, so the mapping lives exactly as long as the
// archive.
#include "installer/payload_archive.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "installer/elf_sections.h"

namespace
{

// The section's first word counts the bytes used, itself included; an archive needs more than 16 of them.
constexpr uint32_t kMinimumSectionWord = 16;

struct PayloadState
{
    ZVPayloadArchive *archive = nullptr;
    void *mapping = nullptr;
    size_t mapping_length = 0;
    uint32_t uses = 0;
};

PayloadState s_payload;

void Unmap()
{
    if (s_payload.mapping != nullptr)
        munmap(s_payload.mapping, s_payload.mapping_length);
    s_payload.mapping = nullptr;
    s_payload.mapping_length = 0;
}

} // namespace

bool ZVPayloadMapFile(const char *p_native_path, const uint8_t *&r_bytes, uint32_t &r_size)
{
    int t_fd = open(p_native_path, O_RDONLY | O_CLOEXEC);
    if (t_fd < 0)
        return false;
    struct stat t_stat;
    // An empty file cannot be mapped; a file beyond 32 bits cannot be an archive this reader reads.
    if (fstat(t_fd, &t_stat) != 0 || !S_ISREG(t_stat.st_mode) || t_stat.st_size <= 0 ||
        uint64_t(t_stat.st_size) > UINT32_MAX)
    {
        close(t_fd);
        return false;
    }
    void *t_mapping = mmap(nullptr, size_t(t_stat.st_size), PROT_READ, MAP_PRIVATE, t_fd, 0);
    // The mapping keeps the file's pages; the descriptor is not needed any more.
    close(t_fd);
    if (t_mapping == MAP_FAILED)
        return false;
    Unmap();
    s_payload.mapping = t_mapping;
    s_payload.mapping_length = size_t(t_stat.st_size);
    r_bytes = static_cast<const uint8_t *>(t_mapping);
    r_size = uint32_t(t_stat.st_size);
    return true;
}

bool ZVPayloadIsOpen()
{
    return s_payload.archive != nullptr;
}

ZVPayloadArchive *ZVPayloadGetArchive()
{
    return s_payload.archive;
}

ZVPayloadOpenStatus ZVPayloadOpen(const char *p_native_path)
{
    if (s_payload.archive != nullptr)
        return kZVPayloadOpenOk;

    const uint8_t *t_bytes;
    uint32_t t_size;
    if (p_native_path != nullptr)
    {
        if (!ZVPayloadMapFile(p_native_path, t_bytes, t_size))
            return kZVPayloadOpenFileFailed;
    }
    else
    {
        uint64_t t_section_size;
        const uint8_t *t_section = ZVElfFindProgramSection(".payload", t_section_size);
        if (t_section == nullptr || t_section_size < 4)
            return kZVPayloadOpenNoSection;
        uint32_t t_word = uint32_t(t_section[0]) | uint32_t(t_section[1]) << 8 | uint32_t(t_section[2]) << 16 |
                          uint32_t(t_section[3]) << 24;
        // The word may not claim more than the section holds.
        if (t_word <= kMinimumSectionWord || t_word > t_section_size)
            return kZVPayloadOpenNoSection;
        t_bytes = t_section + 4;
        t_size = t_word - 4;
    }

    if (!ZVPayloadZipOpen(t_bytes, t_size, s_payload.archive))
    {
        s_payload.archive = nullptr;
        Unmap();
        return kZVPayloadOpenBadArchive;
    }
    return kZVPayloadOpenOk;
}

bool ZVPayloadClose()
{
    if (s_payload.archive == nullptr)
        return true;
    if (s_payload.uses > 0)
        return false;
    ZVPayloadZipClose(s_payload.archive);
    s_payload.archive = nullptr;
    Unmap();
    return true;
}

void ZVPayloadBeginUse()
{
    s_payload.uses++;
}

void ZVPayloadEndUse()
{
    if (s_payload.uses > 0)
        s_payload.uses--;
}

bool ZVPayloadIsInUse()
{
    return s_payload.uses > 0;
}
