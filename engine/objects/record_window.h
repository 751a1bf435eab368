// Short ASCII texts put straight into the write window a stream's owner lends (foundation/stream_window.h),
// in the new form's bytes: a one-word length, then the text, after a typed value's tag when there is one.
// Shared by the writers of names, texts and property arrays, which between them put most of a stack file's
// bytes there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/stream_window.h"
#include "foundation/string_bytes.h"
#include "foundation/value.h"

// The longest text the window path takes: its length is one word, and it is a text of the kind records are
// full of (names, short values).
constexpr uint32_t kZVIOWindowStringBytes = 256;
static_assert(kZVIOWindowStringBytes < 0x4000, "the one-word length form");

inline bool ZVRecordCopyASCII(uint8_t *r_out, const char_t *p_bytes, uint32_t p_count)
{
    return ZVTextCopyHighBits(r_out, p_bytes, p_count) == 0;
}

// Puts a native text of count bytes at the window's cursor, after the tag when tagged, and moves the cursor
// past it; false, with the cursor where it was, when the text is longer than the path takes, is not ASCII or
// the window lacks the room. The caller has ruled out a key. The bytes are copied into the window before
// they are known to be ASCII: what lies past the cursor is not written until the cursor moves over it,
// which only a text that is ASCII does.
// The same bytes at r_out, which has room for them (count below 16 K): the end of what was put, or null,
// with nothing past r_out taken as written, when the text is not ASCII.
inline uint8_t *ZVRecordPutText(uint8_t *r_out, const char_t *p_chars, uint32_t p_count, bool p_tagged, uint8_t p_tag)
{
    uint32_t t_head = p_tagged ? 3 : 2;
    if (!ZVRecordCopyASCII(r_out + t_head, p_chars, p_count))
        return nullptr;
    r_out[0] = p_tag;
    r_out[t_head - 2] = uint8_t(p_count >> 8);
    r_out[t_head - 1] = uint8_t(p_count);
    return r_out + t_head + p_count;
}

inline bool ZVRecordPutTextInWindow(ZVStreamRef p_stream, const char_t *p_chars, uint32_t p_count, bool p_tagged,
                                    uint8_t p_tag)
{
    if (p_count > kZVIOWindowStringBytes)
        return false;
    ZVStreamWindows &t_window = ZVStreamWindowsOf(p_stream);
    if (size_t(p_count) + (p_tagged ? 3 : 2) > size_t(t_window.write_end - t_window.write))
        return false;
    uint8_t *t_end = ZVRecordPutText(t_window.write, p_chars, p_count, p_tagged, p_tag);
    if (t_end == nullptr)
        return false;
    t_window.write = t_end;
    return true;
}

// The most bytes ZVRecordPutProperty writes, past its cursor: the longest key and text the path takes with
// their heads (a short key's word lies within the key's room).
constexpr size_t kZVRecordPropertyMostBytes = 2 + kZVIOWindowStringBytes + 3 + kZVIOWindowStringBytes;

// A value's native bytes and their count when it is a text holding its own, of one byte up to the most a
// window's string takes; false for anything else. The record is read as ZVValuePeekStringNativeChars reads
// it; a text of its own with one byte or more has its bytes somewhere, so no test of their address is needed.
inline bool ZVRecordPeekPropertyText(ZVValueRef p_value, const char_t *&r_text, uint32_t &r_count)
{
    const uint8_t *t_record = reinterpret_cast<const uint8_t *>(p_value);
    uint32_t t_flags = ZVStringPeekFlags(t_record);
    constexpr uint32_t kTypeBits = ~uint32_t(0) << kZVValueTypeCodeBitsShift;
    if ((t_flags & (kTypeBits | kZVStringNotOwnNativeFlags)) != uint32_t(kZVValueTypeCodeString) << kZVValueTypeCodeBitsShift)
        return false;
    memcpy(&r_count, t_record + kZVStringLengthOffset, sizeof r_count);
    if (r_count - 1 >= kZVIOWindowStringBytes)
        return false;
    memcpy(&r_text, t_record + kZVStringCharsOffset, sizeof r_text);
    return true;
}

// A property's key and its value when that is a text, one after the other at the cursor (the key untagged,
// the text after the tag), and the cursor past them; null when the value is no text holding its own native
// bytes, either is not ASCII or is longer than the path takes, or the text is empty (it has a tag of its
// own). The caller has made sure of kZVRecordPropertyMostBytes of room and ruled out a key; bytes past the
// cursor may be written either way, and count only once the caller moves its cursor over them. A short key
// (as most keys are) is taken as one word where its text lies (ZVNamePeekShortWord) and stored whole, the
// value's bytes then overwriting what lies past its text.
inline uint8_t *ZVRecordPutProperty(uint8_t *p_out, ZVNameRef p_key, ZVValueRef p_value, uint8_t p_tag)
{
    const char_t *t_text;
    uint32_t t_text_count;
    if (!ZVRecordPeekPropertyText(p_value, t_text, t_text_count))
        return nullptr;
    uint64_t t_key_word;
    uint32_t t_key_count;
    // The top bits of the key's bytes, then the text's too: 0 while both are ASCII.
    uint64_t t_high;
    if (ZVNamePeekShortWord(p_key, t_key_word, t_key_count) && t_key_count - 1 < kZVNameShortWordBytes)
    {
        memcpy(p_out + 2, &t_key_word, sizeof t_key_word);
        // Only the text's bytes of the word are looked at: its first bytes in memory, the low ones on a
        // little-endian machine, which a shift by the unused bits moves to the top.
        uint32_t t_unused_bits = 8 * (kZVNameShortWordBytes - t_key_count);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        uint64_t t_text_bits = t_key_word >> t_unused_bits;
#else
        uint64_t t_text_bits = t_key_word << t_unused_bits;
#endif
        t_high = t_text_bits & 0x8080808080808080u;
    }
    else
    {
        const char_t *t_key = ZVNamePeekNativeChars(p_key, t_key_count);
        if (t_key == nullptr || t_key_count > kZVIOWindowStringBytes)
            return nullptr;
        t_high = ZVTextCopyHighBits(p_out + 2, t_key, t_key_count);
    }
    uint8_t *t_value = p_out + 2 + t_key_count;
    // Both are copied before either is judged, so that neither waits on the other's answer.
    t_high |= ZVTextCopyHighBits(t_value + 3, t_text, t_text_count);
    if (t_high != 0)
        return nullptr;
    p_out[0] = uint8_t(t_key_count >> 8);
    p_out[1] = uint8_t(t_key_count);
    t_value[0] = p_tag;
    t_value[1] = uint8_t(t_text_count >> 8);
    t_value[2] = uint8_t(t_text_count);
    return t_value + 3 + t_text_count;
}

// A property's value alone, put at the cursor as ZVRecordPutProperty puts it after the key: the tag, the
// text's length word and the text, and the cursor past them; null, with only bytes past the cursor
// written, whenever that would be. The caller has made sure of kZVRecordPropertyMostBytes of room.
inline uint8_t *ZVRecordPutPropertyText(uint8_t *p_out, ZVValueRef p_value, uint8_t p_tag)
{
    const char_t *t_text;
    uint32_t t_text_count;
    if (!ZVRecordPeekPropertyText(p_value, t_text, t_text_count))
        return nullptr;
    if (ZVTextCopyHighBits(p_out + 3, t_text, t_text_count) != 0)
        return nullptr;
    p_out[0] = p_tag;
    p_out[1] = uint8_t(t_text_count >> 8);
    p_out[2] = uint8_t(t_text_count);
    return p_out + 3 + t_text_count;
}

// Big-endian fields put at a cursor, which each gives back moved past the field: the caller keeps it in a
// variable of its own, which stores through bytes cannot be taken to change.
inline uint8_t *ZVRecordPutUInt8(uint8_t *p_out, uint8_t p_value)
{
    p_out[0] = p_value;
    return p_out + 1;
}
inline uint8_t *ZVRecordPutUInt16(uint8_t *p_out, uint16_t p_value)
{
    p_out[0] = uint8_t(p_value >> 8);
    p_out[1] = uint8_t(p_value);
    return p_out + 2;
}
inline uint8_t *ZVRecordPutUInt32(uint8_t *p_out, uint32_t p_value)
{
    p_out[0] = uint8_t(p_value >> 24);
    p_out[1] = uint8_t(p_value >> 16);
    p_out[2] = uint8_t(p_value >> 8);
    p_out[3] = uint8_t(p_value);
    return p_out + 4;
}
// A colour as records hold it: red, green and blue, 16 bits each.
template <typename Color> inline uint8_t *ZVRecordPutColor(uint8_t *p_out, const Color &p_color)
{
    p_out = ZVRecordPutUInt16(p_out, p_color.red);
    p_out = ZVRecordPutUInt16(p_out, p_color.green);
    return ZVRecordPutUInt16(p_out, p_color.blue);
}

// Room for a record's fixed fields, at most N bytes of them: in the window when it has room for N, else a
// buffer of its own that Finish writes the general way. Either way the stream gets the bytes one write of
// each would give, with one check of the room for all of them.
template <size_t N> class ZVRecordFields
{
  public:
    explicit ZVRecordFields(ZVStreamRef p_stream) : m_stream(p_stream)
    {
        ZVStreamWindows &t_window = ZVStreamWindowsOf(p_stream);
        m_direct = t_window.write != nullptr && size_t(t_window.write_end - t_window.write) >= N;
        m_start = m_direct ? t_window.write : m_local;
    }
    ZVRecordFields(const ZVRecordFields &) = delete;
    ZVRecordFields &operator=(const ZVRecordFields &) = delete;

    // Where the first field goes.
    uint8_t *Start() const { return m_start; }
    // Hands the bytes up to the cursor to the stream; false when the general write fails.
    bool Finish(uint8_t *p_end)
    {
        if (m_direct)
        {
            ZVStreamWindowsOf(m_stream).write = p_end;
            return true;
        }
        return p_end == m_start || ZVStreamWrite(m_stream, m_start, size_t(p_end - m_start));
    }

  private:
    ZVStreamRef m_stream;
    bool m_direct;
    uint8_t *m_start;
    uint8_t m_local[N];
};
