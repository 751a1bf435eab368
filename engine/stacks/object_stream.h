// Stack-file input and output: the typed reads and writes of object records over a foundation stream (the
// file stream), the tagged object stream of an extended-data block, and the stack file's logical font table.
//
// Every integer is big-endian. Every operation answers a ZVIOStatus: 0 on success, 2 for bad data, a stream
// that ends early, or memory running out. A reader that fails leaves its result untouched (null for the
// value kinds); readers check every count against what the stream can still deliver before they allocate.
//
// Strings come in three forms:
//   new form     a variable-width length (7 bits a byte, most significant group first, bit 0x80 on every
//                byte but the last, at most 5 bytes) then that many UTF-8 bytes; names use it too
//   legacy       a length prefix of 1, 2 or 4 bytes counting the characters and their NUL, the native
//                (Windows-1252) characters, the NUL; the empty text is the length 0 alone
//   UTF-8 C form the legacy layout with UTF-8 bytes in place of native characters
#pragma once

#include <cstdint>

#include "engine/objects/engine_utilities.h"
#include "engine/objects/geometry.h"
#include "foundation/value.h"

// The format numbers of the file header; older files read as lower numbers.
constexpr uint32_t kZVStackFileVersion1301 = 1301;
constexpr uint32_t kZVStackFileVersion2400 = 2400;
constexpr uint32_t kZVStackFileVersion2700 = 2700;
constexpr uint32_t kZVStackFileVersion5500 = 5500;
constexpr uint32_t kZVStackFileVersion7000 = 7000;
constexpr uint32_t kZVStackFileVersion8000 = 8000;
constexpr uint32_t kZVStackFileVersion8100 = 8100;

// Nesting of typed values deeper than this fails the read, so that a hostile file cannot exhaust the stack.
constexpr uint32_t kZVIOValueMaxDepth = 64;

// ---- Integers and colours.

ZVIOStatus ZVIOWriteUInt32(ZVStreamRef p_stream, uint32_t p_value);
ZVIOStatus ZVIOWriteUInt16(ZVStreamRef p_stream, uint16_t p_value);
ZVIOStatus ZVIOWriteInt16(ZVStreamRef p_stream, int16_t p_value);
ZVIOStatus ZVIOWriteUInt8(ZVStreamRef p_stream, uint8_t p_value);
ZVIOStatus ZVIOWriteInt8(ZVStreamRef p_stream, int8_t p_value);
ZVIOStatus ZVIOReadUInt32(ZVStreamRef p_stream, uint32_t &r_value);
ZVIOStatus ZVIOReadUInt16(ZVStreamRef p_stream, uint16_t &r_value);
ZVIOStatus ZVIOReadInt16(ZVStreamRef p_stream, int16_t &r_value);
ZVIOStatus ZVIOReadUInt8(ZVStreamRef p_stream, uint8_t &r_value);
ZVIOStatus ZVIOReadInt8(ZVStreamRef p_stream, int8_t &r_value);
// Reads one byte and gives it back: the next read sees it again. Needs a markable or seekable stream.
ZVIOStatus ZVIOPeekUInt8(ZVStreamRef p_stream, uint8_t &r_value);

// Red, green and blue, 16 bits each.
ZVIOStatus ZVIOWriteColor(ZVStreamRef p_stream, const ZVColor &p_color);
ZVIOStatus ZVIOReadColor(ZVStreamRef p_stream, ZVColor &r_color);

// The variable-width length of the new string form.
ZVIOStatus ZVIOWriteCompactUInt32(ZVStreamRef p_stream, uint32_t p_value);
ZVIOStatus ZVIOReadCompactUInt32(ZVStreamRef p_stream, uint32_t &r_value);

// ---- Strings and names. Null writes as the empty text; readers give new references.

// New form.
ZVIOStatus ZVIOWriteString(ZVStreamRef p_stream, ZVStringRef p_string);
ZVIOStatus ZVIOReadString(ZVStreamRef p_stream, ZVStringRef &r_string);
ZVIOStatus ZVIOWriteName(ZVStreamRef p_stream, ZVNameRef p_name);
ZVIOStatus ZVIOReadName(ZVStreamRef p_stream, ZVNameRef &r_name);
// Legacy form with a prefix of p_prefix_size (1, 2 or 4) bytes. Characters that the native code page lacks
// are written as "?". A text too long for its prefix fails with nothing written.
ZVIOStatus ZVIOWriteStringLegacy(ZVStreamRef p_stream, ZVStringRef p_string, uint32_t p_prefix_size);
ZVIOStatus ZVIOReadStringLegacy(ZVStreamRef p_stream, uint32_t p_prefix_size, ZVStringRef &r_string);
ZVIOStatus ZVIOWriteNameLegacy(ZVStreamRef p_stream, ZVNameRef p_name, uint32_t p_prefix_size);
ZVIOStatus ZVIOReadNameLegacy(ZVStreamRef p_stream, uint32_t p_prefix_size, ZVNameRef &r_name);
// UTF-8 C form with a prefix of p_prefix_size bytes.
ZVIOStatus ZVIOWriteUTF8CString(ZVStreamRef p_stream, ZVStringRef p_string, uint32_t p_prefix_size);
ZVIOStatus ZVIOReadUTF8CString(ZVStreamRef p_stream, uint32_t p_prefix_size, ZVStringRef &r_string);
// Legacy form from native characters (null writes as the empty text).
ZVIOStatus ZVIOWriteCString(ZVStreamRef p_stream, const char *p_cstring, uint32_t p_prefix_size);
ZVIOStatus ZVIOWriteCStringFromChars(ZVStreamRef p_stream, const char_t *p_chars, uint32_t p_count,
                                     uint32_t p_prefix_size);
// The characters of a legacy text as a new NUL-terminated text (ZVCStringFree; null for the empty text).
ZVIOStatus ZVIOReadCString(ZVStreamRef p_stream, uint32_t p_prefix_size, char *&r_cstring);

// ---- Typed values.
//
// A kind byte, then the value:
//   0 null; 1 true; 2 false
//   3 integer   signed 32-bit
//   4 real      IEEE double
//   5 string    new form
//   6 name      new form (kept exactly)
//   7 data      unsigned 32-bit byte count, the bytes
//   8 array     unsigned 32-bit entry count, then per entry the key (new form) and a typed value; the
//               result is mutable and case-sensitive keys are kept apart
//   9 list      unsigned 32-bit element count, then the typed values (a proper list)
// Values of other kinds cannot be written (status 2, nothing written).
enum ZVIOValueKind : uint8_t
{
    kZVIOValueKindNull = 0,
    kZVIOValueKindTrue = 1,
    kZVIOValueKindFalse = 2,
    kZVIOValueKindInteger = 3,
    kZVIOValueKindReal = 4,
    kZVIOValueKindString = 5,
    kZVIOValueKindName = 6,
    kZVIOValueKindData = 7,
    kZVIOValueKindArray = 8,
    kZVIOValueKindList = 9,
};

ZVIOStatus ZVIOWriteValue(ZVStreamRef p_stream, ZVValueRef p_value);
ZVIOStatus ZVIOReadValue(ZVStreamRef p_stream, ZVValueRef &r_value);

// ---- The tagged object stream of extended data.
//
// A tag header is the tag and the length of what follows it, each an unsigned 32-bit value (8 bytes in
// all). Legacy strings here are the native characters and a NUL, without a prefix; new-form strings are an
// unsigned 32-bit byte count and UTF-8 bytes.

constexpr uint32_t kZVObjectStreamTagHeaderSize = 8;

class ZVObjectOutputStream
{
  public:
    // Writes to the stream, which the caller keeps alive.
    explicit ZVObjectOutputStream(ZVStreamRef p_stream) : m_stream(p_stream) {}
    ZVObjectOutputStream(const ZVObjectOutputStream &) = delete;
    ZVObjectOutputStream &operator=(const ZVObjectOutputStream &) = delete;

    ZVIOStatus WriteTag(uint32_t p_tag, uint32_t p_length);
    ZVIOStatus WriteUInt8(uint8_t p_value);
    ZVIOStatus WriteUInt16(uint16_t p_value);
    ZVIOStatus WriteUInt32(uint32_t p_value);
    ZVIOStatus WriteStringLegacy(ZVStringRef p_string);
    ZVIOStatus WriteString(ZVStringRef p_string);
    ZVIOStatus WriteBytes(const void *p_bytes, uint32_t p_count);

    // The bytes each string form takes, for the lengths written before a block.
    static uint32_t MeasureStringLegacy(ZVStringRef p_string);
    static uint32_t MeasureString(ZVStringRef p_string);

    // For encodings written by other layers (the tagged arrays).
    ZVStreamRef GetStream() const { return m_stream; }

  private:
    ZVStreamRef m_stream;
};

class ZVObjectInputStream
{
  public:
    // Reads at most p_limit bytes of the stream, which the caller keeps alive: a record cannot run past the
    // block it belongs to.
    ZVObjectInputStream(ZVStreamRef p_stream, uint32_t p_limit) : m_stream(p_stream), m_limit(p_limit) {}
    ZVObjectInputStream(const ZVObjectInputStream &) = delete;
    ZVObjectInputStream &operator=(const ZVObjectInputStream &) = delete;

    // The header: the tag, the length it gives, and the bytes the header took.
    ZVIOStatus ReadTag(uint32_t &r_tag, uint32_t &r_length, uint32_t &r_header_length);
    ZVIOStatus ReadUInt8(uint8_t &r_value);
    ZVIOStatus ReadUInt16(uint16_t &r_value);
    ZVIOStatus ReadUInt32(uint32_t &r_value);
    ZVIOStatus ReadStringLegacy(ZVStringRef &r_string);
    ZVIOStatus ReadString(ZVStringRef &r_string);
    ZVIOStatus ReadBytes(void *r_bytes, uint32_t p_count);

    // Remembers the position; Skip then moves to p_length bytes after it (failing when the reads went
    // further, or the block runs past the limit), passing over what this reader does not know.
    void Mark() { m_mark = m_consumed; }
    ZVIOStatus Skip(uint32_t p_length);

    uint32_t GetRemaining() const { return m_limit - m_consumed; }
    uint32_t GetConsumed() const { return m_consumed; }

    // For encodings read by other layers: Consume first claims the bytes they may read.
    ZVStreamRef GetStream() const { return m_stream; }
    ZVIOStatus Consume(uint32_t p_count);

  private:
    ZVStreamRef m_stream;
    uint32_t m_limit;
    uint32_t m_consumed = 0;
    uint32_t m_mark = 0;
};

// ---- The logical font table of the stack file being read or written.

struct ZVLogicalFontEntry
{
    ZVNameRef name;
    uint16_t size;
    uint16_t style;
    bool unicode;
};

// The entry of an index (borrowed name); an index out of range gives the default font: "Helvetica",
// style 85, size 14, not Unicode.
void ZVLogicalFontTableLookup(uint32_t p_index, ZVLogicalFontEntry &r_entry);
// Finds or adds the entry and gives its index; false when memory runs out.
bool ZVLogicalFontTableAdd(ZVNameRef p_name, uint16_t p_size, uint16_t p_style, bool p_unicode,
                           uint16_t &r_index);
uint32_t ZVLogicalFontTableGetCount();
// Empties the table (before a stack file is written or read).
void ZVLogicalFontTableClear();
