// The payload archive: a small ZIP reader over bytes held in memory (the ".payload" section of the program
// file, or a read-only mapping of a ZIP file), and the one process-wide open payload.
//
// The reader understands the classic layout only: end of central directory record, central directory file
// headers and local file headers, methods 0 (stored) and 8 (deflated). No multi-disk archives, encryption
// or data descriptors; sizes and offsets are 32-bit and entry counts 16-bit. A ZIP64 archive is refused
// outright: reading its classic fields alone would lose entries silently. Names flagged as UTF-8 (general
// purpose bit 11) are decoded as UTF-8, others as native text. Every failure records a code
// (ZVPayloadZipError) that a success leaves unchanged.
#pragma once

#include <cstdint>

#include "foundation/value.h"

// Last-error codes of the ZIP reader.
enum ZVPayloadZipError : uint32_t
{
    kZVPayloadZipErrorNone = 0,
    kZVPayloadZipErrorOutOfMemory = 1,
    kZVPayloadZipErrorNoData = 2,
    kZVPayloadZipErrorNoEndRecord = 3,
    kZVPayloadZipErrorDirectoryTruncated = 4,
    kZVPayloadZipErrorBadEntrySignature = 5,
    kZVPayloadZipErrorEntryTruncated = 6,
    kZVPayloadZipErrorBadOffsets = 7,
    kZVPayloadZipErrorNotFound = 8,
    kZVPayloadZipErrorBadLocalHeader = 9,
    kZVPayloadZipErrorDataOutOfRange = 10,
    kZVPayloadZipErrorCrcMismatch = 11,
    kZVPayloadZipErrorInflate = 12,
    // An entry stored with a method other than stored or deflated: nothing can be delivered, so the
    // extraction fails rather than report an empty success.
    kZVPayloadZipErrorUnsupportedMethod = 13,
    // An entry whose name would lead a file out of the folder it is extracted into.
    kZVPayloadZipErrorUnsafeName = 14,
    // A ZIP64 archive (its end record locator, or an entry whose size or offset says "see the ZIP64
    // field"): the classic fields do not describe it.
    kZVPayloadZipErrorZip64 = 15,
    // The local header names another file than the central directory does: the entry is corrupt.
    kZVPayloadZipErrorNameMismatch = 16,
    // A name flagged as UTF-8 whose bytes are not UTF-8.
    kZVPayloadZipErrorBadName = 17,
};

// General purpose flag bit 11: the entry's name (and comment) are UTF-8.
constexpr uint16_t kZVPayloadFlagUTF8 = 1u << 11;

constexpr uint16_t kZVPayloadMethodStored = 0;
constexpr uint16_t kZVPayloadMethodDeflated = 8;

// The size of the output chunks of a deflated entry.
constexpr uint32_t kZVPayloadChunkSize = 65536;

struct ZVPayloadEntry
{
    ZVStringRef name; // from the central directory's name bytes: UTF-8 when flagged so, else native
    uint32_t name_hash; // caseless hash of name, for the index
    uint32_t name_position; // the name bytes in the central directory, checked against the local header
    uint16_t name_length;
    uint16_t method;
    uint32_t crc;
    uint32_t compressed_size;
    uint32_t uncompressed_size;
    uint32_t local_header_offset;
};

struct ZVPayloadEntryInfo
{
    uint32_t crc;
    uint32_t compressed_size;
    uint32_t uncompressed_size;
    uint32_t reserved; // always 0
};

struct ZVPayloadArchive
{
    const uint8_t *data; // borrowed: the section or the file view
    uint32_t size;
    uint32_t entry_count;
    ZVPayloadEntry *entries; // room for the end record's total entry count
    // Open-addressed table of entry index + 1 (0 empty) by caseless name hash, so that finding a name
    // does not walk the directory. Its capacity (index_mask + 1) is a power of two above twice the count.
    uint32_t *index;
    uint32_t index_mask;
};

// Receives one chunk of an entry's uncompressed bytes at p_offset of p_total; false stops the extraction,
// which then fails.
typedef bool (*ZVPayloadChunkCallback)(void *p_context, const uint8_t *p_bytes, uint32_t p_count,
                                       uint32_t p_offset, uint32_t p_total);
typedef bool (*ZVPayloadNameCallback)(void *p_context, ZVStringRef p_name);

// Reads the central directory of the archive in place; the bytes must outlive the archive.
bool ZVPayloadZipOpen(const uint8_t *p_bytes, uint32_t p_size, ZVPayloadArchive *&r_archive);
void ZVPayloadZipClose(ZVPayloadArchive *p_archive);
bool ZVPayloadZipForEachName(ZVPayloadArchive *p_archive, ZVPayloadNameCallback p_callback, void *p_context);
// The first entry, in directory order, whose name equals p_name exactly; else the first that equals it
// caselessly. Names differing only in case are distinct files.
bool ZVPayloadZipFindEntry(ZVPayloadArchive *p_archive, ZVStringRef p_name, ZVPayloadEntryInfo &r_info);
bool ZVPayloadZipExtract(ZVPayloadArchive *p_archive, ZVStringRef p_name, ZVPayloadChunkCallback p_callback,
                         void *p_context);
// The whole entry in one block that the caller frees with ZVMemoryDeallocate.
bool ZVPayloadZipExtractToMemory(ZVPayloadArchive *p_archive, ZVStringRef p_name, void *&r_bytes,
                                 uint32_t &r_size);
// Copies little-endian fields by pattern: 'I'/'i' a 32-bit word at the next 4-aligned offset of the
// record, 'S'/'s' a 16-bit word at the next 2-aligned offset; other characters consume nothing.
void ZVPayloadZipUnpack(const uint8_t *p_bytes, const char *p_pattern, void *r_record);
// False for names that cannot stand as a path inside a target folder: empty, absolute (a leading slash or
// backslash, a drive letter), holding a ".." segment (either slash separates) or a NUL character.
bool ZVPayloadZipIsSafeEntryName(ZVStringRef p_name);
uint32_t ZVPayloadZipGetLastError();
void ZVPayloadZipSetLastError(uint32_t p_code);

// ---- The process-wide payload (one archive at a time)

// Maps a whole file (a host path) read-only; the mapping goes into the payload state. False, with nothing left behind,
// when it cannot be opened or mapped (or is empty, or does not fit 32 bits).
bool ZVPayloadMapFile(const char *p_native_path, const uint8_t *&r_bytes, uint32_t &r_size);

// The outcome of opening the payload.
enum ZVPayloadOpenStatus : uint32_t
{
    kZVPayloadOpenOk = 0,          // opened now, or was already open
    kZVPayloadOpenFileFailed = 1,  // the file could not be opened or mapped
    kZVPayloadOpenNoSection = 2,   // no ".payload" section, or its size word is 16 or less or too large
    kZVPayloadOpenBadArchive = 3,  // the central directory could not be read
};

bool ZVPayloadIsOpen();
ZVPayloadArchive *ZVPayloadGetArchive();
// Opens from a file when p_native_path is not null, else from the ".payload" section. Does nothing when a
// payload is already open.
ZVPayloadOpenStatus ZVPayloadOpen(const char *p_native_path);
// Closes the archive and releases the mapping; nothing happens when none is open. False, closing nothing,
// while an extraction reads the archive (a progress handler must not unmap the bytes being inflated).
bool ZVPayloadClose();

// Extractions in progress. While one runs, the archive's bytes are in use and closing is refused.
void ZVPayloadBeginUse();
void ZVPayloadEndUse();
bool ZVPayloadIsInUse();
