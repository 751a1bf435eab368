#include "installer/elf_sections.h"

#include <elf.h>
#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/string.h"

// The capsule header: its own section, which the program's link puts alone in a loaded segment after every
// other (installer/capsule_segment.ld). The builder moves that segment to the end of its copy of the engine
// and makes it cover the header, the loaded section behind it and the rest of the file, which ends with a
// mark; as linked, the header says there is none. Written in assembly so that the compiler cannot take the
// linked size of 0 for the value read at run time.
asm(R"(
    .section .capsule,"a",@progbits
    .balign 16
    .globl zv_capsule_header
    .hidden zv_capsule_header
    .type zv_capsule_header, @object
    .size zv_capsule_header, 32
zv_capsule_header:
    .ascii "QVCAPSUL"
    .quad 0, 0, 0
    .previous
)");
extern "C" const uint8_t zv_capsule_header[32] __attribute__((visibility("hidden")));

namespace
{

// The header: its mark, the size of the loaded section that follows it and the number of bytes from the
// header to the end of the file (little-endian words), then a word of zeros. The file's last 8 bytes are the
// end mark: a file cut short anywhere after the header lacks it.
const char kCapsuleSection[] = ".capsule";
const uint8_t kCapsuleMark[8] = {'Q', 'V', 'C', 'A', 'P', 'S', 'U', 'L'};
const uint8_t kCapsuleEndMark[8] = {'Q', 'V', 'C', 'A', 'P', 'E', 'N', 'D'};
constexpr uint64_t kCapsuleHeaderSize = 32;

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

uint64_t ReadLittle64(const volatile uint8_t *p_bytes)
{
    uint64_t t_value = 0;
    for (int i = 7; i >= 0; i--)
        t_value = t_value << 8 | p_bytes[i];
    return t_value;
}

sigjmp_buf s_past_end;

void OnReadPastEnd(int)
{
    siglongjmp(s_past_end, 1);
}

// Reads the header and the file's end mark; false when a read raised SIGBUS (the page lies past the end of
// the file) or the header's sizes or the end mark are wrong.
bool ReadLoadedHeader(uint64_t &r_size)
{
    // The header's symbol covers only the header; what follows it is the builder's, reached past it.
    const volatile uint8_t *t_header = zv_capsule_header;
    asm("" : "+r"(t_header));
    r_size = 0;
    if (sigsetjmp(s_past_end, 0) != 0)
        return false;
    for (size_t i = 0; i < sizeof(kCapsuleMark); i++)
        if (t_header[i] != kCapsuleMark[i])
            return false;
    uint64_t t_size = ReadLittle64(t_header + 8);
    uint64_t t_mapped = ReadLittle64(t_header + 16);
    if (t_size == 0 && t_mapped == 0)
        return true;
    if (t_mapped < kCapsuleHeaderSize + sizeof(kCapsuleEndMark) ||
        t_size > t_mapped - kCapsuleHeaderSize - sizeof(kCapsuleEndMark))
        return false;
    // Bytes of a last page past the end of a file read as zeros; pages past it raise SIGBUS.
    const volatile uint8_t *t_end = t_header + t_mapped - sizeof(kCapsuleEndMark);
    for (size_t i = 0; i < sizeof(kCapsuleEndMark); i++)
        if (t_end[i] != kCapsuleEndMark[i])
            return false;
    r_size = t_size;
    return true;
}

// The image's capsule header, when it sits alone at the start of the last loaded segment (the one the
// builder may move to the end of the file): its section index and program header index.
bool FindCapsuleSegment(const uint8_t *p_file, size_t p_size, const ElfOutline &p_outline, uint64_t &r_section,
                        uint64_t &r_segment)
{
    const Elf64_Ehdr &h = p_outline.header;
    if (h.e_phentsize != sizeof(Elf64_Phdr) || h.e_phnum == 0 || h.e_phnum == PN_XNUM ||
        !RangeInside(h.e_phoff, uint64_t(h.e_phnum) * sizeof(Elf64_Phdr), p_size))
        return false;
    r_section = FindIndex(p_file, p_size, p_outline, kCapsuleSection);
    if (r_section == 0)
        return false;
    Elf64_Shdr t_header = ReadSectionHeader(p_file, p_outline, r_section);
    if ((t_header.sh_flags & SHF_ALLOC) == 0 || t_header.sh_size != kCapsuleHeaderSize)
        return false;
    uint64_t t_last = UINT64_MAX, t_last_address = 0;
    for (uint64_t i = 0; i < h.e_phnum; i++)
    {
        Elf64_Phdr t_segment;
        memcpy(&t_segment, p_file + h.e_phoff + i * sizeof(Elf64_Phdr), sizeof(t_segment));
        if (t_segment.p_type == PT_LOAD && (t_last == UINT64_MAX || t_segment.p_vaddr >= t_last_address))
        {
            t_last = i;
            t_last_address = t_segment.p_vaddr;
        }
    }
    if (t_last == UINT64_MAX)
        return false;
    Elf64_Phdr t_segment;
    memcpy(&t_segment, p_file + h.e_phoff + t_last * sizeof(Elf64_Phdr), sizeof(t_segment));
    // The segment starts with the header and holds nothing of the engine's after it: what the builder may
    // put there is its own.
    if (t_segment.p_vaddr != t_header.sh_addr || t_segment.p_offset != t_header.sh_offset ||
        t_segment.p_filesz != t_segment.p_memsz || t_segment.p_filesz < kCapsuleHeaderSize ||
        (t_segment.p_align > 1 && t_segment.p_vaddr % t_segment.p_align != t_segment.p_offset % t_segment.p_align))
        return false;
    r_segment = t_last;
    return true;
}

} // namespace

ZVElfLoadedStatus ZVElfFindLoadedSection(const uint8_t *&r_bytes, uint64_t &r_size)
{
    // A file cut short still starts: the kernel maps the segment whatever the file's length, and a read of
    // a page past its end raises SIGBUS, caught here while the header and the end mark are read.
    struct sigaction t_catch = {}, t_previous;
    t_catch.sa_handler = OnReadPastEnd;
    t_catch.sa_flags = SA_NODEFER;
    sigemptyset(&t_catch.sa_mask);
    if (sigaction(SIGBUS, &t_catch, &t_previous) != 0)
        return kZVElfLoadedDamaged;
    uint64_t t_size = 0;
    bool t_sound = ReadLoadedHeader(t_size);
    sigaction(SIGBUS, &t_previous, nullptr);
    if (!t_sound)
        return kZVElfLoadedDamaged;
    if (t_size == 0)
        return kZVElfLoadedNone;
    const uint8_t *t_header = zv_capsule_header;
    asm("" : "+r"(t_header));
    r_bytes = t_header + kCapsuleHeaderSize;
    r_size = t_size;
    return kZVElfLoadedFound;
}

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
    size_t t_loaded = p_count;
    for (size_t i = 0; i < p_count; i++)
        if (p_sections[i].loaded)
        {
            if (t_loaded != p_count)
                return ZVErrorThrowGeneric(ZVSTR("only one section can be loaded"));
            t_loaded = i;
        }
    uint64_t t_capsule_section = 0, t_capsule_segment = 0;
    Elf64_Phdr t_segment = {};
    if (t_loaded != p_count &&
        FindCapsuleSegment(p_file, p_size, t_outline, t_capsule_section, t_capsule_segment))
        memcpy(&t_segment, p_file + t_outline.header.e_phoff + t_capsule_segment * sizeof(Elf64_Phdr),
               sizeof(t_segment));
    else
        t_loaded = p_count;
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
    uint64_t t_header_offset = 0;
    for (size_t i = 0; i < p_count; i++)
    {
        t_cursor = t_align(t_cursor, 16);
        if (i == t_loaded)
        {
            // The header goes where the kernel can map it at the segment's address: at the same offset
            // within a page.
            uint64_t t_page = t_segment.p_align > 4096 ? t_segment.p_align : 4096;
            t_cursor += (t_segment.p_vaddr % t_page + t_page - t_cursor % t_page) % t_page;
            t_header_offset = t_cursor;
            t_cursor += kCapsuleHeaderSize;
        }
        t_data_offsets[i] = t_cursor;
        t_cursor += p_sections[i].size;
    }
    uint64_t t_table_offset = t_align(t_cursor, 8);
    uint64_t t_section_count = t_outline.section_count + t_added;
    uint64_t t_total = t_table_offset + t_section_count * sizeof(Elf64_Shdr);
    if (t_loaded != p_count)
        t_total += sizeof(kCapsuleEndMark);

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

    if (t_loaded != p_count)
    {
        uint64_t t_size = p_sections[t_loaded].size;
        uint64_t t_mapped = t_total - t_header_offset;
        memcpy(t_out + t_header_offset, kCapsuleMark, sizeof(kCapsuleMark));
        for (int i = 0; i < 8; i++)
        {
            t_out[t_header_offset + 8 + i] = uint8_t(t_size >> (8 * i));
            t_out[t_header_offset + 16 + i] = uint8_t(t_mapped >> (8 * i));
        }
        memcpy(t_out + t_total - sizeof(kCapsuleEndMark), kCapsuleEndMark, sizeof(kCapsuleEndMark));
        t_segment.p_offset = t_header_offset;
        t_segment.p_filesz = t_mapped;
        t_segment.p_memsz = t_segment.p_filesz;
        memcpy(t_out + t_outline.header.e_phoff + t_capsule_segment * sizeof(Elf64_Phdr), &t_segment,
               sizeof(t_segment));
        Elf64_Shdr t_capsule = t_header_at(t_capsule_section);
        t_capsule.sh_offset = t_header_offset;
        t_store_at(t_capsule_section, t_capsule);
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
