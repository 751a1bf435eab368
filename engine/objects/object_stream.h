// Stack-file input and output: the primitive reads and writes of records over a foundation stream (the
// file or memory stream a stack file is read from or written to), and the tagged object streams of the
// blocks that newer files add (extended data, custom property sets, the stack's own extended record).
//
// Every integer of two or more bytes is big-endian; the one exception is the 8-byte real of the raw real
// helpers and the typed values, an IEEE double in little-endian byte order. Every operation answers a
// ZVIOStatus: 0 normal, 2 for bad data, a short read, a failed write or memory running out, 3 at the end of
// an object stream's block; it stops at the first failure and callers pass a non-zero status on unchanged.
// A reader that fails leaves its result untouched. Readers check every count against what the stream can
// still deliver before they allocate for it.
//
// Strings come in these forms:
//   new form     a variable-width length (one big-endian 16-bit word below 0x4000; else two words, the
//                first the low 15 bits with bit 15 set, the second the value >> 15), then that many UTF-8
//                bytes, no terminator; names use it too
//   legacy       a length prefix of 1, 2 or 4 bytes counting the characters and their NUL, the characters
//                (enciphered while a stack key is set), the NUL (never enciphered); the empty text is the
//                length 0 alone; native (Windows-1252) characters, or Mac characters translated on reading
//                while ZVStackFileCharsetFlag is set
//   UTF-8 C form the legacy layout with UTF-8 bytes in place of native characters
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/objects/engine_utilities.h"
#include "engine/objects/geometry.h"
#include "engine/objects/record_cipher.h"
#include "engine/objects/typed_value.h"
#include "foundation/array.h"
#include "foundation/name.h"
#include "foundation/stream_window.h"
#include "foundation/value.h"

// The end of an object stream's block (0 and 2 are in engine_utilities.h).
constexpr ZVIOStatus kZVObjectStreamEndOfBlock = 3;

// The format numbers of the file header; older files read as lower numbers.
constexpr uint32_t kZVStackFileVersion1001 = 1001;
constexpr uint32_t kZVStackFileVersion1300 = 1300;
constexpr uint32_t kZVStackFileVersion1301 = 1301;
constexpr uint32_t kZVStackFileVersion2300 = 2300;
constexpr uint32_t kZVStackFileVersion2400 = 2400;
constexpr uint32_t kZVStackFileVersion2700 = 2700;
constexpr uint32_t kZVStackFileVersion5500 = 5500;
constexpr uint32_t kZVStackFileVersion7000 = 7000;
constexpr uint32_t kZVStackFileVersion8000 = 8000;
constexpr uint32_t kZVStackFileVersion8100 = 8100;

// Set while a file written in the Mac character set is read: legacy strings read with translation map
// their bytes through ZVMacCharTable.
extern bool ZVStackFileCharsetFlag;
extern const uint8_t ZVMacCharTable[256];

// ---- Integers, reals and colours.

ZVIOStatus ZVIOWriteBytes(ZVStreamRef p_stream, const void *p_bytes, uint32_t p_item_size, uint32_t p_count);
ZVIOStatus ZVIOReadBytes(ZVStreamRef p_stream, void *r_bytes, uint32_t p_count);
// Records are made of these, so they are inline: from a file's bytes in memory, or into the file buffer the
// writer lends, they cost no call.
inline ZVIOStatus ZVIOWriteUInt32(ZVStreamRef p_stream, uint32_t p_value)
{
    return ZVStreamWriteIntegerInline(p_stream, p_value) ? kZVIOStatusNormal : kZVIOStatusError;
}
inline ZVIOStatus ZVIOWriteInt32(ZVStreamRef p_stream, int32_t p_value)
{
    return ZVStreamWriteIntegerInline(p_stream, p_value) ? kZVIOStatusNormal : kZVIOStatusError;
}
inline ZVIOStatus ZVIOWriteUInt16(ZVStreamRef p_stream, uint16_t p_value)
{
    return ZVStreamWriteIntegerInline(p_stream, p_value) ? kZVIOStatusNormal : kZVIOStatusError;
}
inline ZVIOStatus ZVIOWriteInt16(ZVStreamRef p_stream, int16_t p_value)
{
    return ZVStreamWriteIntegerInline(p_stream, p_value) ? kZVIOStatusNormal : kZVIOStatusError;
}
inline ZVIOStatus ZVIOWriteUInt8(ZVStreamRef p_stream, uint8_t p_value)
{
    return ZVStreamWriteIntegerInline(p_stream, p_value) ? kZVIOStatusNormal : kZVIOStatusError;
}
inline ZVIOStatus ZVIOWriteInt8(ZVStreamRef p_stream, int8_t p_value)
{
    return ZVStreamWriteIntegerInline(p_stream, p_value) ? kZVIOStatusNormal : kZVIOStatusError;
}
inline ZVIOStatus ZVIOReadUInt32(ZVStreamRef p_stream, uint32_t &r_value)
{
    return ZVStreamReadIntegerInline(p_stream, r_value) ? kZVIOStatusNormal : kZVIOStatusError;
}
inline ZVIOStatus ZVIOReadInt32(ZVStreamRef p_stream, int32_t &r_value)
{
    return ZVStreamReadIntegerInline(p_stream, r_value) ? kZVIOStatusNormal : kZVIOStatusError;
}
inline ZVIOStatus ZVIOReadUInt16(ZVStreamRef p_stream, uint16_t &r_value)
{
    return ZVStreamReadIntegerInline(p_stream, r_value) ? kZVIOStatusNormal : kZVIOStatusError;
}
inline ZVIOStatus ZVIOReadInt16(ZVStreamRef p_stream, int16_t &r_value)
{
    return ZVStreamReadIntegerInline(p_stream, r_value) ? kZVIOStatusNormal : kZVIOStatusError;
}
inline ZVIOStatus ZVIOReadUInt8(ZVStreamRef p_stream, uint8_t &r_value)
{
    return ZVStreamReadIntegerInline(p_stream, r_value) ? kZVIOStatusNormal : kZVIOStatusError;
}
inline ZVIOStatus ZVIOReadInt8(ZVStreamRef p_stream, int8_t &r_value)
{
    return ZVStreamReadIntegerInline(p_stream, r_value) ? kZVIOStatusNormal : kZVIOStatusError;
}
// Little-endian IEEE forms.
ZVIOStatus ZVIOWriteReal64(ZVStreamRef p_stream, double p_value);
ZVIOStatus ZVIOReadReal64(ZVStreamRef p_stream, double &r_value);
ZVIOStatus ZVIOWriteReal32(ZVStreamRef p_stream, float p_value);
ZVIOStatus ZVIOReadReal32(ZVStreamRef p_stream, float &r_value);
// Reads one byte and gives it back: the next read sees it again. Needs a seekable or markable stream.
ZVIOStatus ZVIOPeekUInt8Through(ZVStreamRef p_stream, uint8_t &r_value);
inline ZVIOStatus ZVIOPeekUInt8(ZVStreamRef p_stream, uint8_t &r_value)
{
    // A file's bytes in memory are looked at where they lie: records peek at every tag.
    if (const uint8_t *t_next = ZVStreamPeekReadBytes(p_stream, 1))
    {
        r_value = *t_next;
        return kZVIOStatusNormal;
    }
    return ZVIOPeekUInt8Through(p_stream, r_value);
}
// Moves the stream back by one byte (a tag that belongs to the next reader). Needs a seekable stream.
ZVIOStatus ZVIOUnreadByte(ZVStreamRef p_stream);

// Red, green and blue, 16 bits each.
ZVIOStatus ZVIOWriteColor(ZVStreamRef p_stream, const ZVColor &p_color);
ZVIOStatus ZVIOReadColor(ZVStreamRef p_stream, ZVColor &r_color);

// The variable-width length of the new string form: values 0 to 2^31 - 1.
ZVIOStatus ZVIOWriteVarLength(ZVStreamRef p_stream, uint32_t p_value);
inline ZVIOStatus ZVIOReadVarLength(ZVStreamRef p_stream, uint32_t &r_value)
{
    uint16_t t_first;
    if (!ZVStreamReadIntegerInline(p_stream, t_first))
        return kZVIOStatusError;
    if ((t_first & 0x8000) == 0)
    {
        r_value = t_first;
        return kZVIOStatusNormal;
    }
    uint16_t t_second;
    if (!ZVStreamReadIntegerInline(p_stream, t_second))
        return kZVIOStatusError;
    r_value = (uint32_t(t_second) << 15) | (t_first & 0x7fff);
    return kZVIOStatusNormal;
}

// One line of at most p_size - 1 bytes into the caller's buffer, NUL-terminated in place of its line feed;
// the stream is left just after the line feed (needs a seekable stream). A read shorter than p_size fails.
ZVIOStatus ZVIOReadLine(ZVStreamRef p_stream, char *r_buffer, uint32_t p_size);
// Every byte from the current position to the end.
ZVIOStatus ZVIOReadRemainingData(ZVStreamRef p_stream, ZVDataRef &r_data);
// A block of bytes after its 32-bit count, in a new buffer (null for 0 bytes) the caller frees with
// ZVMemoryDeallocate. A count beyond the bytes the stream still holds fails before anything is allocated.
ZVIOStatus ZVIOReadCountedBytes(ZVStreamRef p_stream, byte_t *&r_bytes, uint32_t &r_count);

// ---- Legacy counted strings.

// The core pair. p_prefix_size 1, 2 or 4 (any other reads a length of 0 and writes nothing). The reader's
// buffer comes from ZVMemoryAllocate, holds the characters and one byte more (the terminator slot, 0 when
// the stored text had none), null with a length of 0 for the empty text. The writer cuts a text longer than
// its prefix can count (254 characters with a 1-byte prefix and a terminator).
ZVIOStatus ZVIOReadCStringCore(ZVStreamRef p_stream, uint32_t p_prefix_size, bool p_terminated, bool p_translate,
                               char *&r_bytes, uint32_t &r_length);
ZVIOStatus ZVIOWriteCStringCore(ZVStreamRef p_stream, const char_t *p_chars, uint32_t p_length,
                                uint32_t p_prefix_size, bool p_terminate);

// Terminated wrappers.
ZVIOStatus ZVIOReadCStringTranslated(ZVStreamRef p_stream, uint32_t p_prefix_size, char *&r_bytes,
                                     uint32_t &r_length);
ZVIOStatus ZVIOReadCStringRaw(ZVStreamRef p_stream, uint32_t p_prefix_size, char *&r_bytes, uint32_t &r_length);
ZVIOStatus ZVIOSkipCString(ZVStreamRef p_stream, uint32_t p_prefix_size);
// The characters of a legacy text as a new NUL-terminated text (ZVCStringFree; null for the empty text),
// translated.
ZVIOStatus ZVIOReadCString(ZVStreamRef p_stream, uint32_t p_prefix_size, char *&r_cstring);
// From a NUL-terminated text (null writes the empty text).
ZVIOStatus ZVIOWriteCString(ZVStreamRef p_stream, const char *p_cstring, uint32_t p_prefix_size);
ZVIOStatus ZVIOWriteCStringFromChars(ZVStreamRef p_stream, const char_t *p_chars, uint32_t p_count,
                                     uint32_t p_prefix_size);

// String values. Null writes as the empty text; readers give new references. Characters that the native
// set lacks are written as "?".
ZVIOStatus ZVIOWriteStringLegacy(ZVStreamRef p_stream, ZVStringRef p_string, uint32_t p_prefix_size);
ZVIOStatus ZVIOReadStringLegacy(ZVStreamRef p_stream, uint32_t p_prefix_size, ZVStringRef &r_string);
ZVIOStatus ZVIOWriteNameLegacy(ZVStreamRef p_stream, ZVNameRef p_name, uint32_t p_prefix_size);
ZVIOStatus ZVIOReadNameLegacy(ZVStreamRef p_stream, uint32_t p_prefix_size, ZVNameRef &r_name);
// The unicode forms: UTF-16 big-endian code units in place of native characters, never translated.
ZVIOStatus ZVIOWriteStringLegacyUnicode(ZVStreamRef p_stream, ZVStringRef p_string, uint32_t p_prefix_size,
                                        bool p_unicode);
ZVIOStatus ZVIOReadStringLegacyUnicode(ZVStreamRef p_stream, uint32_t p_prefix_size, bool p_unicode,
                                       ZVStringRef &r_string);
// UTF-8 C form; the reader decodes up to the first NUL.
ZVIOStatus ZVIOWriteUTF8CString(ZVStreamRef p_stream, ZVStringRef p_string, uint32_t p_prefix_size);
ZVIOStatus ZVIOReadUTF8CString(ZVStreamRef p_stream, uint32_t p_prefix_size, ZVStringRef &r_string);

// ---- New-form strings, and the version-switched pair.

ZVIOStatus ZVIOWriteString(ZVStreamRef p_stream, ZVStringRef p_string);
// The path of ZVIOWriteString that most texts take, alone, for a caller that knows no key is set (it asks
// ZVRecordCipherHasKey once for a run of texts): a native ASCII text of at most 256 bytes that holds its own
// (not another string's), its length word and bytes put straight into the window the stream's owner lends,
// after p_tag when p_tagged (the typed values' tag before a text; the empty text is not taken then, as it
// has a tag of its own). False, with nothing written, for any other text or when the window lacks the room:
// the caller then writes it the general way, which gives the same bytes.
bool ZVIOWriteStringInWindow(ZVStreamRef p_stream, ZVStringRef p_string, bool p_tagged, uint8_t p_tag);
ZVIOStatus ZVIOReadString(ZVStreamRef p_stream, ZVStringRef &r_string);
ZVIOStatus ZVIOWriteName(ZVStreamRef p_stream, ZVNameRef p_name);
ZVIOStatus ZVIOReadName(ZVStreamRef p_stream, ZVNameRef &r_name);
// The name of an object that counts up from the one read before it ("card 18" after "card 17"), as
// ZVIOReadName would read it, taken from the read window with no call but the name table's: every card of a
// large stack has one. False, with nothing read, for any other name (and when memory runs out): the caller
// then reads it with ZVIOReadNameNotInTurn, which does not ask the table again.
inline bool ZVIOReadNameInTurn(ZVStreamRef p_stream, ZVNameRef &r_name);
ZVIOStatus ZVIOReadNameNotInTurn(ZVStreamRef p_stream, ZVNameRef &r_name);
// While a stack file is read, the names ZVIOReadName makes are kept, so that a name read again from the same
// bytes (the keys of custom properties, repeated on every card) is the kept one, found without the name
// table; so are the strings ZVIOReadInternedStringForm interns. The kept values are let go at the end; the
// calls nest.
void ZVIOBeginNameReuse();
void ZVIOEndNameReuse();
// The interned texts (links, image sources, metadata) a field's reader keeps by their bytes for its run
// records (ZVBlockRecordMemo). While names are kept, they pass from one field's reader to the next, so that
// the links every field repeats are not looked up again in each; they are let go with the kept names.
constexpr uint32_t kZVIOKeptTextMostBytes = 48;
constexpr uint32_t kZVIOKeptTextCount = 32;
struct ZVIOKeptText
{
    ZVStringRef value; // null while the slot is empty
    uint32_t length;
    uint8_t bytes[kZVIOKeptTextMostBytes];
};
// While names are kept and no other reader has them, the kept texts (kZVIOKeptTextCount slots), lent to the
// caller until it gives them back; else null.
ZVIOKeptText *ZVIOBorrowKeptTexts();
void ZVIOReturnKeptTexts();
// As ZVIOReadName, looking first at the name read last by this call at the same place (below
// kZVIOReusePlaces; the key's index in a short array), which the same bytes there name again: the objects of
// a stack often have the same properties in the same order, and telling them so costs no hash.
constexpr uint32_t kZVIOReusePlaces = 32;
ZVIOStatus ZVIOReadNameAtPlace(ZVStreamRef p_stream, uint32_t p_place, ZVNameRef &r_name);
// The entries of a short array from entry p_first on, each key read at its index as ZVIOReadNameAtPlace
// reads it and each value a text as a typed value's reader reads it after p_text_tag, for as long as the
// read window holds them whole and each key is the name kept at its place and each value a one-word length
// and ASCII bytes: most properties of most objects, which are made here with a bound check or two each and
// no call per part. r_read tells the entries read (their keys and texts are the caller's); the rest are
// left in the stream for the general reads. The caller has made sure that no key is set and that a text
// is not too deep. False when memory runs out, with r_read still telling the entries that were made whole.
bool ZVIOReadKeyedTextsAtPlaces(ZVStreamRef p_stream, uint8_t p_text_tag, uint32_t p_first, uint32_t p_count,
                                ZVNameRef *r_keys, ZVValueRef *r_values, uint32_t &r_read);
// All p_count entries of a short array read at once, when each is such as ZVIOReadKeyedTextsAtPlaces reads
// for kZVTypedValueTagString (a key kept at its place and an ASCII text whose bytes lie in the window): the
// mutable array ZVArrayCreateMutableTakingInTurn makes of them, keeping keys apart by case. True with r_array
// null and nothing read when any entry is not such; false when memory runs out. The caller has made sure
// that no key is set and that a text is not too deep.
inline bool ZVIOReadKeyedTextArrayAtPlaces(ZVStreamRef p_stream, uint32_t p_count, ZVArrayRef &r_array);
// The same for entries whose keys are not the last array's: their texts read first, then made.
bool ZVIOReadKeyedTextArrayAtPlacesReadingFirst(ZVStreamRef p_stream, uint32_t p_count, ZVArrayRef &r_array);
// What the reads at places keep while names are read again (reuse_depth above zero while a stack file is
// read, ZVIOBeginNameReuse: names are kept and may count up in turn): beside each place, its kept
// name followed by a text's tag, where all fit in sixteen bytes (else words that none match), and where the
// text's length word lies after them, so that an array of such entries is made as it is read; the version
// changes with any of them, so that keys once found to be an array's layout need not be looked at again.
// Kept by the reads of names; read by ZVIOReadKeyedTextArrayAtPlaces and ZVIOReadNameInTurn where they are
// called, so that the reader of the many objects' names and property sets reaches the builders without a
// call between.
struct ZVIOPlaceTexts
{
    uint32_t reuse_depth;
    uint64_t version;
    ZVArrayFramedKey keys[kZVIOReusePlaces];
};
extern ZVIOPlaceTexts g_zv_io_place_texts;

inline bool ZVIOReadNameInTurn(ZVStreamRef p_stream, ZVNameRef &r_name)
{
    ZVStreamWindows &t_window = ZVStreamWindowsOf(p_stream);
    const uint8_t *t_head = t_window.read;
    size_t t_held = size_t(t_window.read_end - t_head);
    // A name in turn has eight to sixteen bytes: its one-word length's high byte is zero.
    if (t_held < 2 + 16 || t_head[0] != 0 || g_zv_io_place_texts.reuse_depth == 0 || ZVRecordCipherHasKey())
        return false;
    uint32_t t_count = t_head[1];
    if (t_count - 8 > 8)
        return false;
    uint64_t t_first, t_last;
    memcpy(&t_first, t_head + 2, 8);
    memcpy(&t_last, t_head + 2 + t_count - 8, 8);
    if (((t_first | t_last) & 0x8080808080808080u) != 0)
        return false;
    if (!ZVNameCreateIfNextInTurn(reinterpret_cast<const char_t *>(t_head + 2), t_count, r_name) || r_name == nullptr)
        return false;
    t_window.read = t_head + 2 + t_count;
    return true;
}

inline bool ZVIOReadKeyedTextArrayAtPlaces(ZVStreamRef p_stream, uint32_t p_count, ZVArrayRef &r_array)
{
    r_array = nullptr;
    const ZVIOPlaceTexts &t_kept = g_zv_io_place_texts;
    if (t_kept.reuse_depth == 0 || p_count - 1 >= kZVIOReusePlaces)
        return true;
    // Made as it is read, where its keys are those of the last array made; else read first, then made.
    ZVStreamWindows &t_window = ZVStreamWindowsOf(p_stream);
    if (!ZVArrayCreateMutableOfFramedASCIITexts(t_kept.keys, p_count, t_kept.version, t_window.read,
                                                t_window.read_end, r_array))
        return false;
    return r_array != nullptr || ZVIOReadKeyedTextArrayAtPlacesReadingFirst(p_stream, p_count, r_array);
}
// A string of the form (as ZVIOReadStringForm) made unique (ZVValueInter): the interned value, as a new
// reference. Link targets and metadata are read so, the same few texts on many runs.
ZVIOStatus ZVIOReadInternedStringForm(ZVStreamRef p_stream, bool p_new_form, uint32_t p_prefix_size,
                                      ZVStringRef &r_string);
// The interned string that ZVIOReadInternedStringForm gives for the new form whose UTF-8 bytes, not
// enciphered, lie in memory (the caller has read their length and takes the bytes from the stream), as a new
// reference; false when memory runs out.
bool ZVIOInternStringBytes(const uint8_t *p_bytes, uint32_t p_count, ZVStringRef &r_string);
// The new form with p_new_form (file versions 7000 and later), else a native legacy string with the prefix.
ZVIOStatus ZVIOWriteStringForm(ZVStreamRef p_stream, ZVStringRef p_string, bool p_new_form, uint32_t p_prefix_size);
ZVIOStatus ZVIOReadStringForm(ZVStreamRef p_stream, bool p_new_form, uint32_t p_prefix_size, ZVStringRef &r_string);
ZVIOStatus ZVIOWriteNameForm(ZVStreamRef p_stream, ZVNameRef p_name, bool p_new_form, uint32_t p_prefix_size);
ZVIOStatus ZVIOReadNameForm(ZVStreamRef p_stream, bool p_new_form, uint32_t p_prefix_size, ZVNameRef &r_name);

// ---- Helpers of the legacy property-array encoding and binaryEncode.

// A native-character copy of a string held until the holder goes.
class ZVAutoNativeChars
{
  public:
    ZVAutoNativeChars() = default;
    ~ZVAutoNativeChars();
    ZVAutoNativeChars(const ZVAutoNativeChars &) = delete;
    ZVAutoNativeChars &operator=(const ZVAutoNativeChars &) = delete;
    bool Lock(ZVStringRef p_string, const char_t *&r_chars, uint32_t &r_length);

  private:
    char_t *m_chars = nullptr;
};

// A name is an index when it is "0" or does not begin with "0" and its whole text is a decimal integer.
bool ZVNameToArrayIndex(ZVNameRef p_name, int32_t &r_index);
// The bytes an element takes in the legacy property-array encoding.
uint32_t ZVLegacyArrayElementSize(ZVNameRef p_key, ZVValueRef p_value);

// ---- Object streams: a run of tagged records inside a block of known byte count.
//
// Tag header, one or two big-endian words: the short form (length << 8) | tag when the tag is below 256
// and the length at most 0x7fffff; else the long form 0x80000000 | (length & 0x7fffff) << 8 | (tag &
// 0xff), then (tag >> 8) | (length >> 23) << 24. The length counts the payload after the header.
//
// Strings inside: with the unicode flag an unsigned 32-bit byte count and UTF-8 bytes; without it the
// native characters and a 0 byte (a null or empty string is the 0 byte alone).
//
// While a stack key is set the security module hands out subclasses that decipher a block as a whole and
// encipher on flush (ZVStackSecurityCreateInputStream / ZVStackSecurityCreateOutputStream).

// The larger header form; a header takes 4 bytes (short form) or this many.
constexpr uint32_t kZVObjectStreamTagHeaderSize = 8;
constexpr uint32_t kZVObjectStreamBufferSize = 16384;

// The bytes the header of a record takes.
uint32_t ZVObjectStreamMeasureTag(uint32_t p_tag, uint32_t p_length);

class ZVObjectOutputStream
{
  public:
    // Writes to the stream, which the caller keeps alive. The plain stream hands every write on at once
    // (its owners may take the bytes from a memory stream before they destroy it); the enciphering subclass
    // buffers, and its owner calls Flush(true) after the last record.
    explicit ZVObjectOutputStream(ZVStreamRef p_stream);
    virtual ~ZVObjectOutputStream();
    ZVObjectOutputStream(const ZVObjectOutputStream &) = delete;
    ZVObjectOutputStream &operator=(const ZVObjectOutputStream &) = delete;

    ZVIOStatus Write(const void *p_bytes, uint32_t p_count);
    ZVIOStatus WriteBytes(const void *p_bytes, uint32_t p_count) { return Write(p_bytes, p_count); }
    ZVIOStatus WriteTag(uint32_t p_tag, uint32_t p_length);
    ZVIOStatus WriteUInt8(uint8_t p_value);
    ZVIOStatus WriteUInt16(uint16_t p_value);
    ZVIOStatus WriteUInt32(uint32_t p_value);
    ZVIOStatus WriteInt32(int32_t p_value) { return WriteUInt32(uint32_t(p_value)); }
    ZVIOStatus WriteReal32(float p_value);
    ZVIOStatus WriteReal64(double p_value);
    ZVIOStatus WriteColor(const ZVColor &p_color);
    // Native characters and a 0 byte (a NUL inside cuts the text there); with p_unicode the counted UTF-8
    // form.
    ZVIOStatus WriteStringLegacy(ZVStringRef p_string, bool p_unicode);
    ZVIOStatus WriteStringLegacy(ZVStringRef p_string) { return WriteStringLegacy(p_string, false); }
    ZVIOStatus WriteString(ZVStringRef p_string) { return WriteStringLegacy(p_string, true); }
    ZVIOStatus WriteName(ZVNameRef p_name, bool p_unicode);

    // Hands the buffered bytes to the stream; with p_final nothing may be kept back.
    virtual ZVIOStatus Flush(bool p_final);

    // The bytes each string form takes, for the lengths written before a block.
    static uint32_t MeasureStringLegacy(ZVStringRef p_string);
    static uint32_t MeasureString(ZVStringRef p_string);

    // A stream whose writes go through this one, in order with its own (for encodings written by other
    // layers, such as the tagged arrays). Owned by this object.
    ZVStreamRef GetStream();

  protected:
    ZVStreamRef m_stream;
    byte_t *m_buffer = nullptr;
    uint32_t m_used = 0;
    uint64_t m_written = 0;
    ZVStreamRef m_proxy = nullptr;
};

// The byte count ZVObjectOutputStream::WriteStringLegacy writes: the UTF-8 length + 4 with the flag, else
// the native character count + 1.
uint32_t ZVObjectOutputStreamMeasureString(ZVStringRef p_string, bool p_unicode);

class ZVObjectInputStream
{
  public:
    // Reads the next p_limit bytes of the stream (the block), which the caller keeps alive, and never more:
    // the stream stands at the end of the block once the block was consumed. p_terminate asks the
    // deciphering subclass for a 0 byte after the block.
    ZVObjectInputStream(ZVStreamRef p_stream, uint32_t p_limit, bool p_terminate = false);
    virtual ~ZVObjectInputStream();
    ZVObjectInputStream(const ZVObjectInputStream &) = delete;
    ZVObjectInputStream &operator=(const ZVObjectInputStream &) = delete;

    // Copies p_count bytes, or passes over them with a null destination. Past the block: status 3.
    ZVIOStatus Read(void *r_bytes, uint32_t p_count);
    ZVIOStatus ReadBytes(void *r_bytes, uint32_t p_count) { return Read(r_bytes, p_count); }
    // The header: the tag, the length it gives, and the bytes the header took (4 or 8).
    ZVIOStatus ReadTag(uint32_t &r_tag, uint32_t &r_length, uint32_t &r_header_length);
    // ReadTag for a header that opens a block of p_limit bytes: header and the length it gives must fit
    // in the block (status error otherwise), and the block's start is marked after the header.
    ZVIOStatus ReadBlockTag(uint32_t p_limit, uint32_t &r_tag, uint32_t &r_length, uint32_t &r_header_length);
    ZVIOStatus ReadUInt8(uint8_t &r_value);
    ZVIOStatus ReadInt8(int8_t &r_value);
    ZVIOStatus ReadUInt16(uint16_t &r_value);
    ZVIOStatus ReadInt16(int16_t &r_value);
    ZVIOStatus ReadUInt32(uint32_t &r_value);
    ZVIOStatus ReadInt32(int32_t &r_value);
    ZVIOStatus ReadReal64(double &r_value);
    ZVIOStatus ReadColor(ZVColor &r_color);
    // The string forms of the output stream; the native form collects bytes up to the next 0 across
    // refills and consumes the 0.
    ZVIOStatus ReadStringLegacy(ZVStringRef &r_string, bool p_unicode);
    ZVIOStatus ReadStringLegacy(ZVStringRef &r_string) { return ReadStringLegacy(r_string, false); }
    ZVIOStatus ReadString(ZVStringRef &r_string) { return ReadStringLegacy(r_string, true); }
    ZVIOStatus ReadName(ZVNameRef &r_name, bool p_unicode);
    // The native form, translated from the Mac set while ZVStackFileCharsetFlag is set.
    ZVIOStatus ReadStringTranslated(ZVStringRef &r_string);

    // Remembers the position as the start of a record's payload; Skip then moves to p_length bytes after
    // it (status 2 when the reads went further), passing over what this reader does not know.
    void Mark() { m_mark = GetConsumed(); }
    ZVIOStatus Skip(uint32_t p_length);

    uint32_t GetRemaining() const { return m_limit - GetConsumed(); }
    uint32_t GetConsumed() const { return m_base + m_position; }

    // A stream whose reads come through this one (for encodings read by other layers, such as the tagged
    // arrays); owned by this object. Bytes read through it count as consumed; Consume then only claims
    // what it did not already deliver.
    ZVStreamRef GetStream();
    ZVIOStatus Consume(uint32_t p_count);

  protected:
    // Refills the buffer from the block.
    virtual ZVIOStatus Fill();

    ZVStreamRef m_stream;
    uint32_t m_limit;
    bool m_terminate;
    byte_t *m_buffer = nullptr;
    // Offsets into the buffer; m_base is the block offset of the buffer's first byte.
    uint32_t m_position = 0;
    uint32_t m_fill = 0;
    uint32_t m_base = 0;
    uint32_t m_mark = 0;
    // Bytes of the block not yet taken from the stream.
    uint32_t m_remaining;
    uint32_t m_proxy_credit = 0;
    ZVStreamRef m_proxy = nullptr;

    friend struct ZVObjectInputStreamProxy;
};
