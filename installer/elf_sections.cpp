#include "installer/elf_sections.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/string.h"

namespace
{

// The parsed outline of an image: every count and offset checked against the image's size.
struct ElfOutline
{
    Elf64_Ehdr header;
    uint64_t section_count;
    uint64_t string_index;
    Elf64_Shdr strings;
};

bool RangeInside(uint64_t p_offset, uint64_t p_size, uint64_t p_total)
{
    return p_offset <= p_total && p_size <= p_total - p_offset;
}

Elf64_Shdr ReadSectionHeader(const uint8_t *p_file, const ElfOutline &p_outline, uint64_t p_index)
{
    Elf64_Shdr t_section;
    memcpy(&t_section, p_file + p_outline.header.e_shoff + p_index * sizeof(Elf64_Shdr), sizeof(t_section));
    return t_section;
}

bool ReadOutline(const uint8_t *p_file, size_t p_size, ElfOutline &r_outline)
{
    if (p_file == nullptr || p_size < sizeof(Elf64_Ehdr))
        return false;
    memcpy(&r_outline.header, p_file, sizeof(Elf64_Ehdr));
    const Elf64_Ehdr &h = r_outline.header;
    if (memcmp(h.e_ident, ELFMAG, SELFMAG) != 0 || h.e_ident[EI_CLASS] != ELFCLASS64 ||
        h.e_ident[EI_DATA] != ELFDATA2LSB || h.e_shentsize != sizeof(Elf64_Shdr) || h.e_shoff == 0)
        return false;
    // The first header must be there to read the extended counts from.
    if (!RangeInside(h.e_shoff, sizeof(Elf64_Shdr), p_size))
        return false;
    Elf64_Shdr t_first;
    memcpy(&t_first, p_file + h.e_shoff, sizeof(t_first));
    r_outline.section_count = h.e_shnum != 0 ? h.e_shnum : t_first.sh_size;
    r_outline.string_index = h.e_shstrndx != SHN_XINDEX ? h.e_shstrndx : t_first.sh_link;
    if (r_outline.section_count == 0 || r_outline.section_count > (p_size - h.e_shoff) / sizeof(Elf64_Shdr) ||
        r_outline.string_index >= r_outline.section_count)
        return false;
    r_outline.strings = ReadSectionHeader(p_file, r_outline, r_outline.string_index);
    return r_outline.strings.sh_type != SHT_NOBITS &&
           RangeInside(r_outline.strings.sh_offset, r_outline.strings.sh_size, p_size);
}

// The section's name matches when its first min(strlen(p_name), 8) bytes are those of p_name.
bool NameMatches(const uint8_t *p_file, const ElfOutline &p_outline, uint32_t p_name_offset, const char *p_name)
{
    size_t t_want = strlen(p_name);
    if (t_want > 8)
        t_want = 8;
    if (p_name_offset >= p_outline.strings.sh_size)
        return false;
    const char *t_name = reinterpret_cast<const char *>(p_file + p_outline.strings.sh_offset + p_name_offset);
    uint64_t t_room = p_outline.strings.sh_size - p_name_offset;
    if (t_want > t_room)
        return false;
    return strncmp(t_name, p_name, t_want) == 0;
}

// The index of the first matching section with file contents, or 0.
uint64_t FindIndex(const uint8_t *p_file, size_t p_size, const ElfOutline &p_outline, const char *p_name)
{
    for (uint64_t i = 1; i < p_outline.section_count; i++)
    {
        Elf64_Shdr t_section = ReadSectionHeader(p_file, p_outline, i);
        if (t_section.sh_type == SHT_NOBITS || t_section.sh_type == SHT_NULL)
            continue;
        if (NameMatches(p_file, p_outline, t_section.sh_name, p_name))
            return RangeInside(t_section.sh_offset, t_section.sh_size, p_size) ? i : 0;
    }
    return 0;
}

struct ProgramImage
{
    const uint8_t *bytes;
    size_t size;
    bool tried;
};

ProgramImage s_program = {nullptr, 0, false};

} // namespace

bool ZVElfFindSection(const uint8_t *p_file, size_t p_size, const char *p_name, ZVElfSectionRange &r_range)
{
    ElfOutline t_outline;
    if (p_name == nullptr || !ReadOutline(p_file, p_size, t_outline))
        return false;
    uint64_t t_index = FindIndex(p_file, p_size, t_outline, p_name);
    if (t_index == 0)
        return false;
    Elf64_Shdr t_section = ReadSectionHeader(p_file, t_outline, t_index);
    r_range.offset = t_section.sh_offset;
    r_range.size = t_section.sh_size;
    return true;
}

const uint8_t *ZVElfFindProgramSection(const char *p_name, uint64_t &r_size)
{
    // The sections are not loaded with the program: the file is mapped once, read-only, and stays mapped
    // for the process (the capsule and payload are read in place from it).
    if (!s_program.tried)
    {
        s_program.tried = true;
        int t_fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
        struct stat t_stat;
        if (t_fd >= 0 && fstat(t_fd, &t_stat) == 0 && t_stat.st_size > 0)
        {
            void *t_map = mmap(nullptr, size_t(t_stat.st_size), PROT_READ, MAP_PRIVATE, t_fd, 0);
            if (t_map != MAP_FAILED)
            {
                s_program.bytes = static_cast<const uint8_t *>(t_map);
                s_program.size = size_t(t_stat.st_size);
            }
        }
        if (t_fd >= 0)
            close(t_fd);
    }
    ZVElfSectionRange t_range;
    if (s_program.bytes == nullptr || !ZVElfFindSection(s_program.bytes, s_program.size, p_name, t_range))
        return nullptr;
    r_size = t_range.size;
    return s_program.bytes + t_range.offset;
}

bool ZVElfAddSections(const uint8_t *p_file, size_t p_size, const ZVElfNewSection *p_sections, size_t p_count,
                      uint8_t *&r_output, size_t &r_output_size)
{
    ElfOutline t_outline;
    if (!ReadOutline(p_file, p_size, t_outline))
        return ZVErrorThrowGeneric(ZVSTR("not a 64-bit little-endian ELF program"));

    // Which sections already exist (their headers are pointed at the new bytes) and which are new.
    uint64_t t_existing[16];
    if (p_count > 16)
        return ZVErrorThrowGeneric(ZVSTR("too many sections"));
    size_t t_new_names = 0;
    size_t t_added = 0;
    for (size_t i = 0; i < p_count; i++)
    {
        t_existing[i] = FindIndex(p_file, p_size, t_outline, p_sections[i].name);
        if (t_existing[i] == 0)
        {
            t_new_names += strlen(p_sections[i].name) + 1;
            t_added += 1;
        }
    }

    auto t_align = [](uint64_t p_value, uint64_t p_to) { return (p_value + p_to - 1) / p_to * p_to; };
    uint64_t t_strings_offset = t_align(p_size, 8);
    uint64_t t_strings_size = t_outline.strings.sh_size + t_new_names;
    uint64_t t_cursor = t_strings_offset + t_strings_size;
    uint64_t t_data_offsets[16];
    for (size_t i = 0; i < p_count; i++)
    {
        t_cursor = t_align(t_cursor, 16);
        t_data_offsets[i] = t_cursor;
        t_cursor += p_sections[i].size;
    }
    uint64_t t_table_offset = t_align(t_cursor, 8);
    uint64_t t_section_count = t_outline.section_count + t_added;
    uint64_t t_total = t_table_offset + t_section_count * sizeof(Elf64_Shdr);

    uint8_t *t_out;
    if (!ZVMemoryNew(size_t(t_total), t_out))
        return false;
    memcpy(t_out, p_file, p_size);
    memcpy(t_out + t_strings_offset, p_file + t_outline.strings.sh_offset, t_outline.strings.sh_size);
    memcpy(t_out + t_table_offset, p_file + t_outline.header.e_shoff, t_outline.section_count * sizeof(Elf64_Shdr));

    auto t_header_at = [&](uint64_t p_index) {
        Elf64_Shdr t_section;
        memcpy(&t_section, t_out + t_table_offset + p_index * sizeof(Elf64_Shdr), sizeof(t_section));
        return t_section;
    };
    auto t_store_at = [&](uint64_t p_index, const Elf64_Shdr &p_section) {
        memcpy(t_out + t_table_offset + p_index * sizeof(Elf64_Shdr), &p_section, sizeof(p_section));
    };

    uint64_t t_name_cursor = t_outline.strings.sh_size;
    uint64_t t_next_index = t_outline.section_count;
    for (size_t i = 0; i < p_count; i++)
    {
        memcpy(t_out + t_data_offsets[i], p_sections[i].bytes, p_sections[i].size);
        Elf64_Shdr t_section;
        uint64_t t_index;
        if (t_existing[i] != 0)
        {
            t_index = t_existing[i];
            t_section = t_header_at(t_index);
        }
        else
        {
            t_index = t_next_index++;
            memset(&t_section, 0, sizeof(t_section));
            size_t t_length = strlen(p_sections[i].name) + 1;
            memcpy(t_out + t_strings_offset + t_name_cursor, p_sections[i].name, t_length);
            t_section.sh_name = uint32_t(t_name_cursor);
            t_name_cursor += t_length;
            t_section.sh_addralign = 16;
        }
        t_section.sh_type = SHT_PROGBITS;
        t_section.sh_flags = 0;
        t_section.sh_addr = 0;
        t_section.sh_offset = t_data_offsets[i];
        t_section.sh_size = p_sections[i].size;
        t_store_at(t_index, t_section);
    }

    Elf64_Shdr t_strings = t_header_at(t_outline.string_index);
    t_strings.sh_offset = t_strings_offset;
    t_strings.sh_size = t_strings_size;
    t_store_at(t_outline.string_index, t_strings);

    Elf64_Ehdr t_header = t_outline.header;
    t_header.e_shoff = t_table_offset;
    if (t_section_count < SHN_LORESERVE)
        t_header.e_shnum = uint16_t(t_section_count);
    else
    {
        t_header.e_shnum = 0;
        Elf64_Shdr t_first = t_header_at(0);
        t_first.sh_size = t_section_count;
        t_store_at(0, t_first);
    }
    memcpy(t_out, &t_header, sizeof(t_header));

    r_output = t_out;
    r_output_size = size_t(t_total);
    return true;
}
