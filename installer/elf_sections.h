// Sections of a 64-bit little-endian ELF program file: the installer's capsule and payload are sections
// that are not loaded, so they are found through the file's section headers. The builder adds them to a
// copy of the engine.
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

// ---- Writing (the installer builder)

struct ZVElfNewSection
{
    const char *name;
    const uint8_t *bytes;
    size_t size;
};

// Writes a copy of the ELF image p_file with the sections added (not loaded, no flags) into a new heap
// block freed with ZVMemoryDeallocate. A section of the same name already there is pointed at the new
// bytes instead (the old bytes stay in the file, unreferenced). False, with an error pending, when the
// image is not a 64-bit little-endian ELF file or its headers lie outside it.
bool ZVElfAddSections(const uint8_t *p_file, size_t p_size, const ZVElfNewSection *p_sections, size_t p_count,
                      uint8_t *&r_output, size_t &r_output_size);
