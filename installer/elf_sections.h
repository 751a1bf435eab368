// Sections of a 64-bit little-endian ELF program file: the installer's capsule and payload are sections
// that are not loaded, so they are found through the file's section headers. The builder adds them to a
// copy of the engine. The capsule is also mapped with the program, after its header in a segment of its own
// (the engine's ".capsule" section, which its link puts after every other segment; the builder makes it run
// to the end of the file), so that a start finds it in memory without opening its own file.
#pragma once

#include <cstddef>
#include <cstdint>

// Where a section's bytes lie in the file.
struct ZVElfSectionRange
{
    uint64_t offset;
    uint64_t size;
};

// Finds the first section whose name begins with the first min(strlen(p_name), 8) bytes of p_name in the
// file image p_file (p_size bytes). False when the image is not such an ELF file, when any header or the
// section lies outside it, or when no section matches. Sections without file contents (SHT_NOBITS) never
// match.
bool ZVElfFindSection(const uint8_t *p_file, size_t p_size, const char *p_name, ZVElfSectionRange &r_range);

// Maps the running program's file read-only (once; it stays mapped for the process) and finds a section in
// it as ZVElfFindSection does. Null when the file cannot be mapped or the section is missing.
const uint8_t *ZVElfFindProgramSection(const char *p_name, uint64_t &r_size);

// What the running program's capsule header says.
enum ZVElfLoadedStatus
{
    // The loaded section's bytes.
    kZVElfLoadedFound,
    // The program was not given one (the builder could not, or wrote it beside the program).
    kZVElfLoadedNone,
    // Its pages lie past the end of the program's file: the file was cut short.
    kZVElfLoadedDamaged,
};

// The section the builder made loaded (ZVElfNewSection::loaded), in place in the program's own image: no
// file is opened. The segment runs to the end of the file, which ends with a mark read here, so that a file
// cut short anywhere after the header is found (the kernel's SIGBUS past its end, caught) instead of ending
// the process at the first read past its end.
ZVElfLoadedStatus ZVElfFindLoadedSection(const uint8_t *&r_bytes, uint64_t &r_size);

// ---- Writing (the installer builder)

struct ZVElfNewSection
{
    const char *name;
    const uint8_t *bytes;
    size_t size;
    // Also mapped at the program's start, after the image's capsule header (ZVElfFindLoadedSection); at most
    // one section may ask. An image whose ".capsule" section does not sit alone in its last loaded segment
    // gets the section only, which a start then finds through the file.
    bool loaded = false;
};

// Writes a copy of the ELF image p_file with the sections added (no flags: a loaded one lies within the
// capsule's segment, not in a section of its own that the loader knows) into a new heap
// block freed with ZVMemoryDeallocate. A section of the same name already there is pointed at the new
// bytes instead (the old bytes stay in the file, unreferenced). False, with an error pending, when the
// image is not a 64-bit little-endian ELF file or its headers lie outside it.
bool ZVElfAddSections(const uint8_t *p_file, size_t p_size, const ZVElfNewSection *p_sections, size_t p_count,
                      uint8_t *&r_output, size_t &r_output_size);
