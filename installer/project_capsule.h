// The project capsule: the compressed, word-chained stream of typed sections that an installer carries in
// its ".project" section (or in a file beside the program), its reader and its writer.
//
// Container in the program file (little-endian): a size word W counting itself and the stored capsule
// after it. W must be above 16 (unsigned); a negative W (as signed) means the stored capsule is the whole
// file named by the engine path followed by ".dat".
//
// Stored capsule: 32-bit words S0..Sn. The plain words are Pi = Si XOR S(i+1); Sn only ends the chain.
// The plain words are a raw deflate stream (no zlib or gzip header) zero-padded to a whole word.
//
// Decompressed capsule: sections, each padded to a multiple of 4 counted from its first header byte.
//   H1 (big-endian): bit 31 an extension word follows; bits 24-30 kind; bits 0-23 length.
//   H2 (big-endian, only with bit 31): bits 8-31 are kind bits 7-30; bits 0-7 are length bits 24-31.
//   data (length bytes), then 0-3 bytes of padding.
//
// The reader streams: a section reaches its callback as a stream decompressed on demand, so the capsule is
// never held whole; raw input is pulled 4096 bytes at a time and a running MD5 covers every decompressed
// byte. The digest handed to a callback covers exactly the bytes before that section's header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/value.h"

class ZVSystemFileHandle;

enum ZVCapsuleSectionKind : uint32_t
{
    kZVCapsuleSectionEnd = 0,
    kZVCapsuleSectionPrologue = 1,             // 8 bytes, ignored
    kZVCapsuleSectionChecksum = 2,             // 16 bytes: MD5 of every decompressed byte before its header
    kZVCapsuleSectionProjectStack = 3,         // a binary stack file
    kZVCapsuleSectionProjectScriptStack = 4,   // a script-only stack
    kZVCapsuleSectionAuxiliaryStack = 7,       // a binary stack file
    kZVCapsuleSectionAuxiliaryScriptStack = 8, // a script-only stack
    kZVCapsuleSectionStartupScript = 10,       // native text ended by a zero byte the length counts
    kZVCapsuleSectionBannerStack = 14,         // read and discarded by the installer
};

// The size word of a capsule held in the program must be above this (compared unsigned).
constexpr uint32_t kZVCapsuleMinimumSizeWord = 16;
// Whole-section mode refuses sections longer than this (the too-large flag).
constexpr uint32_t kZVCapsuleWholeSectionLimit = 0x100000;
constexpr uint32_t kZVCapsuleBufferSize = 4096;
constexpr uint32_t kZVCapsuleDigestSize = 16;

// Called once per section with the digest of every decompressed byte before its header. The stream is
// valid only during the call and is released by the reader; whatever the callback leaves unread is
// skipped. False stops the read as failed.
typedef bool (*ZVCapsuleSectionCallback)(void *p_context, const uint8_t *p_digest, uint32_t p_kind,
                                         uint32_t p_length, ZVSystemFileHandle *p_stream);

struct ZVCapsuleReader;

// ---- Reader

bool ZVCapsuleReaderCreate(ZVCapsuleSectionCallback p_callback, void *p_context, ZVCapsuleReader *&r_reader);
// Releases every chunk left (memory and file unless borrowed). Null is allowed.
void ZVCapsuleReaderDestroy(ZVCapsuleReader *p_reader);
// Input chunks are consumed in the order they were added. p_streaming chooses how sections reach the
// callback: streamed (true) or whole in memory, at most 1 MiB each (false).
// A borrowed chunk: the bytes must outlive the reader.
bool ZVCapsuleReaderFillFromMemory(ZVCapsuleReader *p_reader, const void *p_bytes, uint32_t p_length,
                                   bool p_streaming);
// An owned copy of the bytes.
bool ZVCapsuleReaderFillFromCopy(ZVCapsuleReader *p_reader, const void *p_bytes, uint32_t p_length,
                                 bool p_streaming);
// The file from p_offset to its end. False when it cannot be opened; a file exactly p_offset bytes long
// adds nothing. (project_capsule_file.cpp: it needs the system layer.)
bool ZVCapsuleReaderFillFromFile(ZVCapsuleReader *p_reader, ZVStringRef p_path, uint32_t p_offset,
                                 bool p_streaming);
// Runs the section loop; true when the input ended cleanly (in streaming mode nothing may be left over).
bool ZVCapsuleReaderProcess(ZVCapsuleReader *p_reader);
bool ZVCapsuleReaderIsSectionTooLarge(ZVCapsuleReader *p_reader);

// Turns stored words into plain ones in place: word i becomes word i XOR word i+1, for i < p_count - 1
// (the last word is left as it is: it is the next link).
void ZVCapsuleUnchainWords(uint8_t *x_words, size_t p_count);

// Reads a section header from p_bytes (p_available bytes there). Answers the header size (4 or 8), or 0
// when more bytes are needed.
uint32_t ZVCapsuleDecodeHeader(const uint8_t *p_bytes, size_t p_available, uint32_t &r_kind, uint32_t &r_length);
// Writes the shortest header for the kind (at most 31 bits) and length into p_bytes (room for 8); answers
// its size.
uint32_t ZVCapsuleEncodeHeader(uint32_t p_kind, uint32_t p_length, uint8_t *p_bytes);

// ---- Writer (the installer builder, and the tests' fixtures)

struct ZVCapsuleWriter;

// p_level is a zlib compression level (0-9, or -1 for the default).
bool ZVCapsuleWriterCreate(int p_level, ZVCapsuleWriter *&r_writer);
void ZVCapsuleWriterDestroy(ZVCapsuleWriter *p_writer);
// Appends a section (header, data, padding) to the decompressed capsule.
bool ZVCapsuleWriterAddSection(ZVCapsuleWriter *p_writer, uint32_t p_kind, const void *p_bytes, uint32_t p_length);
// Appends a section whose header is written in the long form (with the extension word) even when the short
// one would do; readers must accept both.
bool ZVCapsuleWriterAddSectionLongHeader(ZVCapsuleWriter *p_writer, uint32_t p_kind, const void *p_bytes,
                                         uint32_t p_length);
// Appends a checksum section: the MD5 of every decompressed byte so far.
bool ZVCapsuleWriterAddChecksum(ZVCapsuleWriter *p_writer);
// Appends raw decompressed bytes with no header (for building malformed capsules in tests).
bool ZVCapsuleWriterAddRaw(ZVCapsuleWriter *p_writer, const void *p_bytes, uint32_t p_length);
// Ends the deflate stream and chains the words: the stored capsule, which the caller frees with
// ZVMemoryDeallocate. The writer is spent afterwards.
bool ZVCapsuleWriterFinish(ZVCapsuleWriter *p_writer, uint8_t *&r_bytes, uint32_t &r_length);

// The ".project" section contents for a stored capsule: the size word then the capsule. Freed with
// ZVMemoryDeallocate.
bool ZVCapsuleMakeSection(const uint8_t *p_capsule, uint32_t p_length, uint8_t *&r_section, uint32_t &r_size);
// The ".project" section of a program whose capsule lives beside it in "<program>.dat": a negative size
// word and nothing else.
constexpr uint32_t kZVCapsuleSizeWordBeside = 0xFFFFFFFFu;
