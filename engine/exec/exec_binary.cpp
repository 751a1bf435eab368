/*
 * Packs script values into bytes by a format string and unpacks them again, and converts data
 * between base64, compressed, URL, Mac Roman, ISO 8859-1 and UTF-16 forms. Both packing directions
 * pull items from the format through one reader and share the letter tables for width and byte
 * order, so a change to a letter must keep the two in step. Text in a named encoding goes through
 * the text encoding functions on a throwaway context, and the calling function then reports the
 * failure itself. Failures end in one helper that marks the script's context; results come back
 * through reference parameters. The Mac and ISO conversions use two 256-byte tables, each filled
 * on first use.
 */
#include "engine/exec/exec_binary.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/exec/exec_strings.h"
#include "engine/objects/engine_utilities.h"
#include "engine/script/exec_context.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/filter.h"
#include "foundation/name.h"
#include "foundation/native_codepage.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_units.h"
#include "platform/system_interface.h"

namespace
{

bool Fail(ZVExecContext &x_context, uint32_t p_error = 0, ZVValueRef p_hint = nullptr)
{
    // The pending foundation error is dropped first, so the script sees just the error set here.
    // With p_error 0 no error number is thrown and the context merely gets the error status.
    ZVErrorReset();
    if (p_error != 0)
        x_context.Throw(p_error, p_hint);
    else
        x_context.SetStatus(kZVExecStatusError);
    return false;
}

// One item of a format: letter, encoding, count (-1 for "*").
struct FormatItem
{
    unichar_t letter;
    uint32_t encoding;
    int64_t count;
};

// Reads the next item at x_index; false at the end. r_valid is false for an unknown encoding name.
bool NextItem(ZVStringRef p_format, uint32_t &x_index, FormatItem &r_item, bool &r_valid)
{
    // An item is a letter, then an optional encoding in braces, then an optional count.
    // "u{utf8}10" gives letter u, encoding utf8 and count 10, and leaves x_index at the next
    // letter. Blanks are not skipped, so a space in the format would be read as a letter.
    uint32_t t_length = ZVStringGetLength(p_format);
    r_valid = true;
    if (x_index >= t_length)
        return false;
    r_item.letter = ZVStringGetCharAtIndex(p_format, x_index++);
    // Without braces the encoding is native; both callers use it just for the letters u and U.
    r_item.encoding = kZVTextEncodingNative;
    if (x_index < t_length && ZVStringGetCharAtIndex(p_format, x_index) == '{')
    {
        uint32_t t_close;
        // With no closing brace the name runs to the end of the format: in "u{utf8" t_close
        // becomes 6, and the name is the 4 characters from index 2.
        if (!ZVStringFirstIndexOfChar(p_format, '}', x_index, ZVStringOptions(0), t_close))
            t_close = t_length;
        ZVAutoRelease<ZVStringRef> t_name;
        // A bad name still returns true at the end, with r_valid false, so the caller can tell an
        // invalid item from the end of the format and must test r_valid before using the item.
        if (!ZVStringCopySubstring(p_format, ZVRange{x_index + 1, t_close - x_index - 1}, t_name.Out()) ||
            !ZVStringsEncodingFromName(t_name.Get(), r_item.encoding))
            r_valid = false;
        x_index = t_close < t_length ? t_close + 1 : t_length;
    }
    if (x_index < t_length && ZVStringGetCharAtIndex(p_format, x_index) == '*')
    {
        // The star is passed on as -1 because its meaning depends on the letter: all of the text
        // or data for strings and digits, one value for numbers.
        r_item.count = -1;
        x_index++;
        return true;
    }
    // Remembering where the digits start separates "no count", which means 1, from an explicit 0,
    // which makes both callers skip the item.
    uint32_t t_start = x_index;
    int64_t t_count = 0;
    bool t_overflow = false;
    while (x_index < t_length && ZVStringGetCharAtIndex(p_format, x_index) >= '0' &&
           ZVStringGetCharAtIndex(p_format, x_index) <= '9')
    {
        t_count = t_count * 10 + (ZVStringGetCharAtIndex(p_format, x_index) - '0');
        if (t_count > 0x7FFFFFFF)
            t_overflow = true;
        x_index++;
    }
    // A count whose digits do not parse is 0.
    r_item.count = x_index == t_start ? 1 : t_overflow ? 0 : t_count;
    return true;
}

// Gives the bytes per value. The 0 for other letters doubles as the test for "not a numeric
// letter" in both directions, so a new numeric letter has to be added here first.
uint32_t NumericWidth(unichar_t p_letter)
{
    switch (p_letter)
    {
    case 'c':
    case 'C':
        return 1;
    case 's':
    case 'S':
    case 'm':
    case 'n':
        return 2;
    case 'i':
    case 'I':
    case 'M':
    case 'N':
    case 'f':
        return 4;
    case 'd':
        return 8;
    default:
        return 0;
    }
}

// Letters not listed here are little-endian for integers; f and d never get this far, as they are
// copied in the host's own byte order.
bool BigEndian(unichar_t p_letter)
{
    return p_letter == 'm' || p_letter == 'n' || p_letter == 'M' || p_letter == 'N';
}

void PutNumber(unichar_t p_letter, double p_value, std::basic_string<byte_t> &x_out)
{
    // Eight bytes hold the widest letter, d. The caller must pass a numeric letter, since the
    // width decides how much of the buffer is appended.
    byte_t t_bytes[8];
    uint32_t t_width = NumericWidth(p_letter);
    if (p_letter == 'f')
    {
        float t_float = float(p_value);
        memcpy(t_bytes, &t_float, 4);
    }
    else if (p_letter == 'd')
        memcpy(t_bytes, &p_value, 8);
    else
    {
        // Truncated to an integer; out-of-range values wrap as the 64-bit integer's low bits would.
        double t_truncated = trunc(p_value);
        // Casting a NaN or a too large double to int64_t is undefined in C++, so NaN becomes 0 and
        // huge values are clamped before the cast. Smaller values just lose their high bits below:
        // 300 stored with c is 0x12C and leaves the byte 0x2C.
        int64_t t_integer = !(t_truncated == t_truncated) ? 0
                            : t_truncated >= 9.2e18      ? INT64_MAX
                            : t_truncated <= -9.2e18     ? INT64_MIN
                                                         : int64_t(t_truncated);
        uint64_t t_bits = uint64_t(t_integer);
        for (uint32_t i = 0; i < t_width; i++)
        {
            // The shifts work on the value and not on its memory, so the result is the same on any
            // host. For 258 (0x0102), n writes 01 then 02, and s writes 02 then 01.
            uint32_t t_shift = BigEndian(p_letter) ? 8 * (t_width - 1 - i) : 8 * i;
            t_bytes[i] = byte_t(t_bits >> t_shift);
        }
    }
    x_out.append(t_bytes, t_width);
}

// The inverse of PutNumber. The caller must have checked that the letter's full width is available
// at p_bytes.
double GetNumber(unichar_t p_letter, const byte_t *p_bytes)
{
    uint32_t t_width = NumericWidth(p_letter);
    if (p_letter == 'f')
    {
        float t_float;
        memcpy(&t_float, p_bytes, 4);
        return t_float;
    }
    if (p_letter == 'd')
    {
        double t_double;
        memcpy(&t_double, p_bytes, 8);
        return t_double;
    }
    uint64_t t_bits = 0;
    for (uint32_t i = 0; i < t_width; i++)
    {
        uint32_t t_shift = BigEndian(p_letter) ? 8 * (t_width - 1 - i) : 8 * i;
        t_bits |= uint64_t(p_bytes[i]) << t_shift;
    }
    switch (p_letter)
    {
    case 'c':
        return int8_t(t_bits);
    case 's':
    case 'n':
        return int16_t(t_bits);
    case 'i':
    case 'N':
        return int32_t(t_bits);
    default:
        return double(t_bits);
    }
}

bool NativeBytes(ZVStringRef p_string, std::string &r_bytes)
{
    // The buffer gets one byte per string character, so positions in the bytes match positions in
    // the string.
    uint32_t t_length = ZVStringGetLength(p_string);
    r_bytes.resize(t_length);
    ZVStringGetNativeChars(p_string, ZVRange{0, t_length}, r_bytes.data());
    return true;
}

// The text encoding command's name for an encoding number; false for a number past the table.
bool EncodingName(uint32_t p_encoding, ZVStringRef &r_name)
{
    // The encoding number is the index here, so the order must match the numbering of the text
    // encoding constants. The range test stands before the lookup and keeps a larger number from
    // reading past the table.
    static const char *const kNames[] = {"ascii",   "native",  "macroman", "iso88591", "utf8", "utf16le",
                                         "utf16be", "utf32le", "utf32be",  "utf16",    "utf32"};
    return p_encoding < sizeof(kNames) / sizeof(kNames[0]) && ZVStringCreateWithCString(kNames[p_encoding], r_name);
}

bool EncodeText(ZVStringRef p_text, uint32_t p_encoding, ZVDataRef &r_data)
{
    // A private context catches whatever error the encoder raises, so the script's context stays
    // untouched and the caller can choose its own error.
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    ZVAutoRelease<ZVStringRef> t_name;
    if (!EncodingName(p_encoding, t_name.Out()))
        return false;
    ZVStringsEvalTextEncode(t_context, t_name.Get(), p_text, r_data);
    return !t_context.HasError();
}

bool DecodeText(ZVDataRef p_data, uint32_t p_encoding, ZVStringRef &r_text)
{
    // As in EncodeText, errors stay in this local context and reach the caller just as false.
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    ZVAutoRelease<ZVStringRef> t_name;
    if (!EncodingName(p_encoding, t_name.Out()))
        return false;
    ZVStringsEvalTextDecode(t_context, t_name.Get(), p_data, r_text);
    return !t_context.HasError();
}

const char kHexDigits[] = "0123456789abcdef";

// Returns -1 for a character that is no hexadecimal digit. The callers differ on it: binaryencode
// rejects the value, while URL decoding counts it as 0.
int HexValue(char p_char)
{
    if (p_char >= '0' && p_char <= '9')
        return p_char - '0';
    if (p_char >= 'a' && p_char <= 'f')
        return p_char - 'a' + 10;
    if (p_char >= 'A' && p_char <= 'F')
        return p_char - 'A' + 10;
    return -1;
}

} // namespace

// ---- binaryencode.

void ZVStringsEvalBinaryEncode(ZVExecContext &x_context, ZVStringRef p_format, ZVValueRef *p_values,
                               uint32_t p_count, ZVDataRef &r_data)
{
    // Everything is gathered here and r_data is created once at the end, so a format that fails
    // halfway yields no partial data.
    std::basic_string<byte_t> t_out;
    uint32_t t_index = 0, t_next = 0;
    FormatItem t_item;
    bool t_valid;
    while (NextItem(p_format, t_index, t_item, t_valid))
    {
        if (!t_valid)
        {
            Fail(x_context, kZVExecErrorBinaryEncodeValue);
            return;
        }
        // A zero count takes no value from the list: with "a0i" the first value goes to the i.
        if (t_item.count == 0 && t_item.letter != '@')
            continue;
        if (t_next >= p_count)
        {
            Fail(x_context, kZVExecErrorBinaryEncodeNoValue);
            return;
        }
        // Every item that gets here takes one value, even x, which writes only zero bytes. A
        // numeric item with a higher count takes the rest of its values in its own loop.
        ZVValueRef t_value = p_values[t_next++];
        unichar_t t_letter = t_item.letter;
        if (t_letter == 'a' || t_letter == 'A' || t_letter == 'b' || t_letter == 'B' || t_letter == 'h' ||
            t_letter == 'H' || t_letter == 'x')
        {
            ZVAutoRelease<ZVStringRef> t_string;
            if (!x_context.ConvertToString(t_value, t_string.Out()))
                return;
            std::string t_bytes;
            NativeBytes(t_string.Get(), t_bytes);
            int64_t t_count = t_item.count;
            if (t_letter == 'a' || t_letter == 'A')
            {
                if (t_count < 0)
                    t_count = int64_t(t_bytes.size());
                // Pads or cuts to the count. "abc" with a5 gives abc and two zero bytes, with A5
                // abc and two spaces, with a2 just ab.
                for (int64_t i = 0; i < t_count; i++)
                    t_out.push_back(size_t(i) < t_bytes.size() ? byte_t(t_bytes[size_t(i)])
                                                              : byte_t(t_letter == 'a' ? 0 : ' '));
            }
            else if (t_letter == 'x')
                t_out.append(size_t(t_count < 0 ? int64_t(t_bytes.size()) : t_count), byte_t(0));
            else if (t_letter == 'b' || t_letter == 'B')
            {
                if (t_count < 0)
                    t_count = int64_t(t_bytes.size());
                // Rounds up to whole bytes, so 9 digits take 2. The bytes start at zero, so digits
                // missing from a short string count as 0; digits beyond the count are neither used
                // nor checked.
                std::basic_string<byte_t> t_packed(size_t((t_count + 7) / 8), byte_t(0));
                for (int64_t i = 0; i < t_count && size_t(i) < t_bytes.size(); i++)
                {
                    char t_digit = t_bytes[size_t(i)];
                    if (t_digit != '0' && t_digit != '1')
                    {
                        Fail(x_context, kZVExecErrorBinaryEncodeValue, t_value);
                        return;
                    }
                    // With b the first digit is the lowest bit, with B the highest. "10110000"
                    // packs to 0x0D with b and to 0xB0 with B.
                    if (t_digit == '1')
                        t_packed[size_t(i / 8)] |= byte_t(t_letter == 'b' ? 1u << (i % 8) : 0x80u >> (i % 8));
                }
                t_out += t_packed;
            }
            else
            {
                if (t_count < 0)
                    t_count = int64_t(t_bytes.size());
                // Two digits per byte, rounded up: 3 digits take 2 bytes, and the unused half of
                // the last one stays 0.
                std::basic_string<byte_t> t_packed(size_t((t_count + 1) / 2), byte_t(0));
                for (int64_t i = 0; i < t_count && size_t(i) < t_bytes.size(); i++)
                {
                    int t_nibble = HexValue(t_bytes[size_t(i)]);
                    if (t_nibble < 0)
                    {
                        Fail(x_context, kZVExecErrorBinaryEncodeValue, t_value);
                        return;
                    }
                    // H puts the first digit of each pair in the high half, h in the low half.
                    // "1f" gives 0x1F with H and 0xF1 with h.
                    bool t_high = (t_letter == 'H') == (i % 2 == 0);
                    t_packed[size_t(i / 2)] |= byte_t(t_high ? t_nibble << 4 : t_nibble);
                }
                t_out += t_packed;
            }
            continue;
        }
        if (NumericWidth(t_letter) != 0)
        {
            int64_t t_count = t_item.count < 0 ? 1 : t_item.count;
            for (int64_t i = 0; i < t_count; i++)
            {
                // The first value was already taken when the item began, so i3 fetches two more
                // here. Running out of values partway through an item is the same error as having
                // none.
                if (i > 0)
                {
                    if (t_next >= p_count)
                    {
                        Fail(x_context, kZVExecErrorBinaryEncodeNoValue);
                        return;
                    }
                    t_value = p_values[t_next++];
                }
                double t_number;
                if (!x_context.ConvertToReal(t_value, t_number))
                {
                    // The status left by the failed conversion is cleared before the binaryencode
                    // error is raised, so the latter is what the script gets, with the offending
                    // value as its hint.
                    x_context.SetStatus(kZVExecStatusNormal);
                    Fail(x_context, kZVExecErrorBinaryEncodeValue, t_value);
                    return;
                }
                PutNumber(t_letter, t_number, t_out);
            }
            continue;
        }
        if (t_letter == 'u' || t_letter == 'U')
        {
            ZVAutoRelease<ZVStringRef> t_string;
            if (!x_context.ConvertToString(t_value, t_string.Out()))
                return;
            // With a star there is no limit to fill, so the text is encoded in one go without
            // padding.
            if (t_item.count < 0)
            {
                ZVAutoRelease<ZVDataRef> t_encoded;
                if (!EncodeText(t_string.Get(), t_item.encoding, t_encoded.Out()))
                {
                    Fail(x_context, kZVExecErrorBinaryEncodeValue, t_value);
                    return;
                }
                t_out.append(ZVDataGetBytePtr(t_encoded.Get()), ZVDataGetLength(t_encoded.Get()));
                continue;
            }
            // Character by character while the bytes fit, then padding up to the count.
            size_t t_limit = size_t(t_item.count);
            // The count is in bytes, not characters. With u{utf8}4 the text "aéé" writes 1 + 2
            // bytes; the second é would make 5, so it is left out whole and one zero byte fills
            // the gap.
            size_t t_written = 0;
            uint32_t t_length = ZVStringGetLength(t_string.Get());
            for (uint32_t i = 0; i < t_length;)
            {
                // Both halves of a surrogate pair are encoded together, since neither half is a
                // character by itself and a cut between them would spoil the text.
                uint32_t t_units = ZVStringIsValidSurrogatePair(t_string.Get(), i) ? 2 : 1;
                ZVAutoRelease<ZVStringRef> t_char;
                ZVAutoRelease<ZVDataRef> t_encoded;
                if (!ZVStringCopySubstring(t_string.Get(), ZVRange{i, t_units}, t_char.Out()) ||
                    !EncodeText(t_char.Get(), t_item.encoding, t_encoded.Out()))
                {
                    Fail(x_context, kZVExecErrorBinaryEncodeValue, t_value);
                    return;
                }
                size_t t_size = ZVDataGetLength(t_encoded.Get());
                if (t_written + t_size > t_limit)
                    break;
                t_out.append(ZVDataGetBytePtr(t_encoded.Get()), t_size);
                t_written += t_size;
                i += t_units;
            }
            if (t_letter == 'U')
            {
                // The padding space must be in the item's encoding, where it may be wider than one
                // byte. In UTF-16 a gap of 5 bytes takes two spaces and leaves one byte over.
                ZVAutoRelease<ZVDataRef> t_space;
                if (EncodeText(ZVSTR(" "), t_item.encoding, t_space.Out()))
                {
                    size_t t_size = ZVDataGetLength(t_space.Get());
                    // The test for a size above 0 keeps an empty encoding of the space from
                    // looping forever.
                    while (t_size > 0 && t_written + t_size <= t_limit)
                    {
                        t_out.append(ZVDataGetBytePtr(t_space.Get()), t_size);
                        t_written += t_size;
                    }
                }
            }
            // Brings the item to exactly its count. For u this is the whole gap; for U it is what
            // is too small for another space, or the whole gap when the space could not be
            // encoded.
            t_out.append(t_limit - t_written, byte_t(0));
            continue;
        }
        // No branch above took the letter, so it is unknown.
        Fail(x_context, kZVExecErrorBinaryEncodeValue);
        return;
    }
    if (!ZVDataCreateWithBytes(t_out.data(), uint32_t(t_out.size()), r_data))
        Fail(x_context);
}

// ---- binarydecode.

void ZVStringsEvalBinaryDecode(ZVExecContext &x_context, ZVStringRef p_format, ZVDataRef p_data,
                               ZVValueRef *r_results, uint32_t p_count, int32_t &r_done)
{
    if (p_data == nullptr)
    {
        Fail(x_context, kZVExecErrorBinaryDecodeData);
        return;
    }
    const byte_t *t_bytes = ZVDataGetBytePtr(p_data);
    size_t t_length = ZVDataGetLength(p_data);
    size_t t_position = 0;
    uint32_t t_slot = 0;
    int32_t t_done = 0;
    uint32_t t_index = 0;
    FormatItem t_item;
    bool t_valid;
    // Takes over the caller's reference without retaining it and releases what the slot held
    // before. The caller must have made sure that t_slot is below p_count.
    auto t_store = [&](ZVValueRef p_value) {
        ZVValueRelease(r_results[t_slot]);
        r_results[t_slot++] = p_value;
        t_done++;
    };
    // The data is tested before the format is read, so decoding ends quietly once the bytes run
    // out and later items are not even looked at. Empty data therefore succeeds with a count of 0.
    while (t_position < t_length && NextItem(p_format, t_index, t_item, t_valid))
    {
        if (!t_valid)
        {
            Fail(x_context, kZVExecErrorBinaryDecodeLetter);
            return;
        }
        if (t_item.count == 0 && t_item.letter != '@')
            continue;
        unichar_t t_letter = t_item.letter;
        size_t t_remaining = t_length - t_position;
        // Handled before the check for a free slot, so skipping works with no variable left. If
        // there is one, it is passed over with its value unchanged and still counted in t_done.
        if (t_letter == 'x')
        {
            // A skip longer than the remaining data stops at the end, so t_position never passes
            // t_length and the subtraction above cannot wrap.
            size_t t_skip = t_item.count < 0 ? t_remaining : std::min(t_remaining, size_t(t_item.count));
            t_position += t_skip;
            if (t_slot < p_count)
            {
                t_slot++;
                t_done++;
            }
            continue;
        }
        if (t_slot >= p_count)
        {
            Fail(x_context, kZVExecErrorBinaryDecodeNoVariable);
            return;
        }
        if (t_letter == 'a' || t_letter == 'A' || t_letter == 'u' || t_letter == 'U')
        {
            size_t t_count = t_item.count < 0 ? t_remaining : size_t(t_item.count);
            // When the data is too short the slot is passed over, keeps its value and is not
            // counted. The position does not move, so the next item reads the same bytes.
            if (t_count > t_remaining)
            {
                t_slot++;
                continue;
            }
            ZVStringRef t_text = nullptr;
            if (t_letter == 'a' || t_letter == 'A')
            {
                // A drops trailing zero bytes and spaces from the text, yet the position still
                // advances by the full count. A5 over "ab" and three spaces gives "ab" and
                // consumes 5 bytes.
                size_t t_end = t_count;
                if (t_letter == 'A')
                    while (t_end > 0 && (t_bytes[t_position + t_end - 1] == 0 || t_bytes[t_position + t_end - 1] == ' '))
                        t_end--;
                if (!ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(t_bytes + t_position),
                                                   uint32_t(t_end), t_text))
                {
                    Fail(x_context);
                    return;
                }
            }
            else
            {
                size_t t_end = t_count;
                if (t_letter == 'U')
                {
                    // The space is compared in its encoded form, a whole unit at a time from the
                    // end, because in a wider encoding a single space byte may belong to another
                    // character.
                    ZVAutoRelease<ZVDataRef> t_space;
                    if (EncodeText(ZVSTR(" "), t_item.encoding, t_space.Out()))
                    {
                        size_t t_size = ZVDataGetLength(t_space.Get());
                        while (t_size > 0 && t_end >= t_size &&
                               memcmp(t_bytes + t_position + t_end - t_size, ZVDataGetBytePtr(t_space.Get()), t_size) == 0)
                            t_end -= t_size;
                    }
                }
                ZVAutoRelease<ZVDataRef> t_piece;
                if (!ZVDataCreateWithBytes(t_bytes + t_position, uint32_t(t_end), t_piece.Out()) ||
                    !DecodeText(t_piece.Get(), t_item.encoding, t_text))
                {
                    Fail(x_context);
                    return;
                }
            }
            t_position += t_count;
            t_store(t_text);
            continue;
        }
        if (t_letter == 'b' || t_letter == 'B' || t_letter == 'h' || t_letter == 'H')
        {
            bool t_bits = t_letter == 'b' || t_letter == 'B';
            size_t t_per_byte = t_bits ? 8 : 2;
            size_t t_count = t_item.count < 0 ? t_remaining * t_per_byte : size_t(t_item.count);
            // Rounds up, as encoding does: b12 needs 2 bytes and h3 needs 2. Testing the bytes
            // first means the digit loop stays inside the data.
            size_t t_bytes_needed = (t_count + t_per_byte - 1) / t_per_byte;
            if (t_bytes_needed > t_remaining)
            {
                t_slot++;
                continue;
            }
            std::string t_digits;
            for (size_t i = 0; i < t_count; i++)
            {
                byte_t t_byte = t_bytes[t_position + i / t_per_byte];
                if (t_bits)
                {
                    // The mirror of the packing: the byte 0x0D gives "10110000" with b8 and
                    // "00001101" with B8.
                    uint32_t t_bit = t_letter == 'b' ? (t_byte >> (i % 8)) & 1 : (t_byte >> (7 - i % 8)) & 1;
                    t_digits.push_back(t_bit ? '1' : '0');
                }
                else
                {
                    // H reads the high half of each byte first, h the low half: 0x1F gives "1f" or
                    // "f1".
                    bool t_high = (t_letter == 'H') == (i % 2 == 0);
                    t_digits.push_back(kHexDigits[t_high ? t_byte >> 4 : t_byte & 15]);
                }
            }
            ZVStringRef t_text;
            if (!ZVStringCreateWithNativeChars(t_digits.data(), uint32_t(t_digits.size()), t_text))
            {
                Fail(x_context);
                return;
            }
            t_position += t_bytes_needed;
            t_store(t_text);
            continue;
        }
        uint32_t t_width = NumericWidth(t_letter);
        if (t_width == 0)
        {
            Fail(x_context, kZVExecErrorBinaryDecodeLetter);
            return;
        }
        int64_t t_count = t_item.count < 0 ? 1 : t_item.count;
        for (int64_t i = 0; i < t_count; i++)
        {
            // Too few bytes for another number end this item without touching a slot. The bytes
            // stay unread, so a narrower item that follows can still take them.
            if (t_length - t_position < t_width)
                break;
            // The slot for the first number was checked before the letter was examined; each
            // further number needs its own check because t_store does none.
            if (i > 0 && t_slot >= p_count)
            {
                Fail(x_context, kZVExecErrorBinaryDecodeData);
                return;
            }
            ZVNumberRef t_number;
            if (!ZVNumberCreateWithReal(GetNumber(t_letter, t_bytes + t_position), t_number))
            {
                Fail(x_context);
                return;
            }
            t_position += t_width;
            t_store(t_number);
        }
    }
    // Written only when the loop ends normally; each error return above leaves r_done as the
    // caller set it, though slots filled by then keep their new values.
    r_done = t_done;
}

// ---- Filters.

void ZVStringsEvalBase64Encode(ZVExecContext &x_context, ZVDataRef p_data, ZVStringRef &r_text)
{
    if (!ZVFiltersBase64Encode(p_data, r_text))
        Fail(x_context);
}

void ZVStringsEvalBase64Decode(ZVExecContext &x_context, ZVStringRef p_text, ZVDataRef &r_data)
{
    if (!ZVFiltersBase64Decode(p_text, r_data))
        Fail(x_context);
}

void ZVStringsEvalCompress(ZVExecContext &x_context, ZVDataRef p_data, ZVDataRef &r_data)
{
    if (!ZVFiltersCompress(p_data, r_data))
        Fail(x_context, kZVExecErrorCompress);
}

void ZVStringsEvalDecompress(ZVExecContext &x_context, ZVDataRef p_data, ZVDataRef &r_data)
{
    // Checked ahead of the decompression so that data of another kind gets its own error, distinct
    // from the one for compressed data that cannot be unpacked.
    if (!ZVFiltersIsCompressed(p_data))
    {
        Fail(x_context, kZVExecErrorNotCompressed);
        return;
    }
    if (!ZVFiltersDecompress(p_data, r_data))
        Fail(x_context, kZVExecErrorDecompress);
}

void ZVStringsEvalUrlEncode(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef &r_text)
{
    // Over the native bytes, so that every character above 127 is one "%XX" of its code-page byte.
    std::string t_bytes;
    NativeBytes(p_text, t_bytes);
    std::string t_out;
    static const char kUpperHex[] = "0123456789ABCDEF";
    for (char t_char : t_bytes)
    {
        // Plain char may be signed; as uint8_t the shift below gives 0 to 15 for bytes above 127
        // too, and so a valid index into the digits.
        uint8_t t_byte = uint8_t(t_char);
        // These bytes pass unchanged. A line feed is written as the pair %0D%0A, from which
        // ZVStringsEvalUrlDecode makes a single line feed again.
        if ((t_byte >= 'a' && t_byte <= 'z') || (t_byte >= 'A' && t_byte <= 'Z') || (t_byte >= '0' && t_byte <= '9') ||
            t_byte == '*' || t_byte == '-' || t_byte == '.' || t_byte == '_')
            t_out.push_back(char(t_byte));
        else if (t_byte == ' ')
            t_out.push_back('+');
        else if (t_byte == '\n')
            t_out += "%0D%0A";
        else
        {
            t_out.push_back('%');
            t_out.push_back(kUpperHex[t_byte >> 4]);
            t_out.push_back(kUpperHex[t_byte & 15]);
        }
    }
    if (!ZVStringCreateWithNativeChars(t_out.data(), uint32_t(t_out.size()), r_text))
        Fail(x_context);
}

void ZVStringsEvalUrlDecode(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef &r_text)
{
    std::string t_bytes;
    NativeBytes(p_text, t_bytes);
    std::string t_out;
    for (size_t i = 0; i < t_bytes.size(); i++)
    {
        char t_char = t_bytes[i];
        // A percent sign with fewer than two characters after it is not an escape and is copied as
        // it stands by the last branch.
        if (t_char == '+')
            t_out.push_back(' ');
        else if (t_char == '%' && i + 2 < t_bytes.size())
        {
            // A character that is not a hexadecimal digit counts as 0.
            int t_high = HexValue(t_bytes[i + 1]);
            int t_low = HexValue(t_bytes[i + 2]);
            char t_decoded = char(((t_high < 0 ? 0 : t_high) << 4) | (t_low < 0 ? 0 : t_low));
            // Two here and one from the loop step over the whole escape.
            i += 2;
            // Dropping the carriage return turns %0D%0A into one line feed. An escaped carriage
            // return on its own disappears as well.
            if (t_decoded != '\r')
                t_out.push_back(t_decoded);
        }
        else if (t_char == '\r')
        {
            // An unescaped carriage return becomes a line feed, and one directly followed by a
            // line feed is merged with it, so either line ending gives one line.
            t_out.push_back('\n');
            if (i + 1 < t_bytes.size() && t_bytes[i + 1] == '\n')
                i++;
        }
        else
            t_out.push_back(t_char);
    }
    if (!ZVStringCreateWithNativeChars(t_out.data(), uint32_t(t_out.size()), r_text))
        Fail(x_context);
}

// ---- Mac Roman and ISO 8859-1.

namespace
{

struct BytePair
{
    uint8_t from, to;
};

// The positions that have no common character, paired as the classic conversion pairs them.
const BytePair kIsoToMacPairs[] = {
    {14, 173},  {15, 176},  {16, 178},  {17, 179},  {18, 182},  {19, 183},  {20, 184},  {21, 185},  {22, 186},
    {23, 189},  {24, 195},  {25, 197},  {27, 198},  {28, 215},  {29, 218},  {30, 222},  {31, 223},  {128, 240},
    {129, 245}, {138, 1},   {141, 249}, {142, 250}, {143, 251}, {144, 253}, {154, 2},   {157, 254}, {158, 255},
    {164, 219}, {166, 3},   {173, 4},   {178, 5},   {179, 6},   {185, 7},   {188, 11},  {189, 12},  {190, 14},
    {208, 15},  {215, 16},  {221, 17},  {222, 18},  {240, 19},  {253, 20},  {254, 21},
};
// The exact reverse of the table above: 14 goes to 173 there and 173 back to 14 here. A pair
// changed in one has to be changed in the other, or a round trip no longer restores the byte.
const BytePair kMacToIsoPairs[] = {
    {1, 138},   {2, 154},   {3, 166},   {4, 173},   {5, 178},   {6, 179},   {7, 185},   {11, 188},  {12, 189},
    {14, 190},  {15, 208},  {16, 215},  {17, 221},  {18, 222},  {19, 240},  {20, 253},  {21, 254},  {173, 14},
    {176, 15},  {178, 16},  {179, 17},  {182, 18},  {183, 19},  {184, 20},  {185, 21},  {186, 22},  {189, 23},
    {195, 24},  {197, 25},  {198, 27},  {215, 28},  {218, 29},  {219, 164}, {222, 30},  {223, 31},  {240, 128},
    {245, 129}, {249, 141}, {250, 142}, {251, 143}, {253, 144}, {254, 157}, {255, 158},
};

// The character of a Mac Roman byte (bytes below 128 are ASCII).
unichar_t MacRomanChar(uint8_t p_byte)
{
    if (p_byte < 128)
        return p_byte;
    ZVAutoRelease<ZVDataRef> t_data;
    ZVAutoRelease<ZVStringRef> t_text;
    // A failed decode gives 0xFFFF, a Unicode noncharacter, so that it is not taken for a real
    // character when BuildTable compares.
    if (!ZVDataCreateWithBytes(&p_byte, 1, t_data.Out()) || !DecodeText(t_data.Get(), kZVTextEncodingMacRoman, t_text.Out()))
        return 0xFFFF;
    return ZVStringGetCharAtIndex(t_text.Get(), 0);
}

// Built once: the pairs first, then every byte whose character the other set has, the rest unchanged.
void BuildTable(bool p_to_mac, uint8_t r_table[256])
{
    // Marks the bytes fixed by a pair, so the search by character below does not overwrite them.
    bool t_set[256] = {};
    for (uint32_t i = 0; i < 256; i++)
        r_table[i] = uint8_t(i);
    for (const BytePair &t_pair : p_to_mac ? kIsoToMacPairs : kMacToIsoPairs)
    {
        r_table[t_pair.from] = t_pair.to;
        t_set[t_pair.from] = true;
    }
    // Bytes below 128 are ASCII in both sets and need no search; they differ from themselves only
    // where a pair says so.
    for (uint32_t i = 128; i < 256; i++)
    {
        if (t_set[i])
            continue;
        // Source and target swap roles with the direction: i is read in the source set and each j
        // in the target set, and equal characters link the two bytes. The ISO side is read through
        // the native code page.
        unichar_t t_char = p_to_mac ? ZVUnicodeMapFromNative(char_t(i)) : MacRomanChar(uint8_t(i));
        for (uint32_t j = 128; j < 256; j++)
        {
            unichar_t t_other = p_to_mac ? MacRomanChar(uint8_t(j)) : ZVUnicodeMapFromNative(char_t(j));
            if (t_other == t_char)
            {
                r_table[i] = uint8_t(j);
                break;
            }
        }
    }
}

void Translate(ZVExecContext &x_context, bool p_to_mac, ZVDataRef p_data, ZVDataRef &r_data)
{
    // Index 1 holds the table to Mac Roman, index 0 the one to ISO. They are kept for later calls
    // because building one compares up to 128 bytes with 128 others, decoding Mac Roman bytes on
    // the way.
    static uint8_t s_tables[2][256];
    static bool s_built[2] = {false, false};
    uint8_t *t_table = s_tables[p_to_mac ? 1 : 0];
    if (!s_built[p_to_mac ? 1 : 0])
    {
        BuildTable(p_to_mac, t_table);
        s_built[p_to_mac ? 1 : 0] = true;
    }
    uint32_t t_length = ZVDataGetLength(p_data);
    // Works on a copy, so p_data stays as it is. Each byte maps to one byte, so the length does
    // not change.
    std::vector<byte_t> t_out(ZVDataGetBytePtr(p_data), ZVDataGetBytePtr(p_data) + t_length);
    for (byte_t &t_byte : t_out)
        t_byte = t_table[t_byte];
    if (!ZVDataCreateWithBytes(t_out.data(), t_length, r_data))
        Fail(x_context);
}

} // namespace

void ZVStringsEvalIsoToMac(ZVExecContext &x_context, ZVDataRef p_data, ZVDataRef &r_data)
{
    Translate(x_context, true, p_data, r_data);
}

void ZVStringsEvalMacToIso(ZVExecContext &x_context, ZVDataRef p_data, ZVDataRef &r_data)
{
    Translate(x_context, false, p_data, r_data);
}

// ---- UTF-16.

// The languages that have a code page of their own go through the system's text conversion: direction 17
// is UTF-16 to the code page. A non-empty input that gives nothing is a failure (no converter on this
// host), never an empty text.
static bool s_system_convert(uint32_t p_language, bool p_to_code_page, ZVDataRef p_input, ZVDataRef &r_output)
{
    // The ANSI language and numbers from kZVLanguageUnicode up are refused here; the callers deal
    // with those sets by name before they come to this function.
    ZVSystemInterface *t_system = ZVSystemGetInterface();
    if (t_system == nullptr || p_language == kZVLanguageAnsi || p_language >= kZVLanguageUnicode)
        return false;
    uint32_t t_length = ZVDataGetLength(p_input);
    // Empty input is answered here because a result size of 0 is taken as a failure further down.
    if (t_length == 0)
        return ZVDataCreateWithBytes(nullptr, 0, r_output);
    uint32_t t_direction = p_to_code_page ? 17 : 0;
    const byte_t *t_input = ZVDataGetBytePtr(p_input);
    // The first call passes no buffer and just asks for the size. The second has to fill exactly
    // that many bytes, otherwise the conversion counts as failed.
    uint32_t t_needed = t_system->TextConvert(t_input, t_length, nullptr, 0, t_direction, p_language);
    if (t_needed == 0)
        return false;
    std::vector<byte_t> t_output(t_needed);
    if (t_system->TextConvert(t_input, t_length, t_output.data(), t_needed, t_direction, p_language) != t_needed)
        return false;
    return ZVDataCreateWithBytes(t_output.data(), t_needed, r_output);
}

void ZVStringsEvalUniEncode(ZVExecContext &x_context, ZVStringRef p_text, ZVDataRef &r_data)
{
    if (!ZVStringEncode(p_text, kZVStringEncodingUTF16, false, r_data))
        Fail(x_context);
}

void ZVStringsEvalUniDecode(ZVExecContext &x_context, ZVDataRef p_data, ZVStringRef &r_text)
{
    if (!ZVStringDecode(p_data, kZVStringEncodingUTF16, false, r_text))
        Fail(x_context);
}

// The language's set to UTF-16 data.
void ZVStringsEvalUniEncodeToEncoding(ZVExecContext &x_context, ZVDataRef p_data, ZVNameRef p_language,
                                        ZVDataRef &r_data)
{
    ZVStringRef t_language = ZVNameGetString(p_language);
    ZVAutoRelease<ZVStringRef> t_text;
    bool t_ok;
    // Names are compared without regard to case. The utf8, ansi and roman groups decode to text
    // and share the encoding step at the end; the other two branches set r_data themselves and
    // return.
    if (ZVStringIsEqualToCString(t_language, "utf8", kZVStringOptionCaseless))
        t_ok = ZVStringDecode(p_data, kZVStringEncodingUTF8, false, t_text.Out());
    else if (ZVStringIsEqualToCString(t_language, "unicode", kZVStringOptionCaseless) ||
             ZVStringIsEqualToCString(t_language, "w", kZVStringOptionCaseless))
    {
        // Already UTF-16, so the same data is handed back with a reference of its own for the
        // caller, without checking its contents.
        r_data = ZVValueRetain(p_data);
        return;
    }
    else if (ZVStringIsEqualToCString(t_language, "ansi", kZVStringOptionCaseless) ||
             ZVStringIsEqualToCString(t_language, "english", kZVStringOptionCaseless) ||
             ZVStringIsEqualToCString(t_language, "*", kZVStringOptionCaseless))
        t_ok = ZVStringDecode(p_data, kZVStringEncodingNative, false, t_text.Out());
    else if (ZVStringIsEqualToCString(t_language, "roman", kZVStringOptionCaseless))
        t_ok = DecodeText(p_data, kZVTextEncodingMacRoman, t_text.Out());
    else
    {
        if (!s_system_convert(ZVU_language_from_string(t_language), false, p_data, r_data))
            Fail(x_context);
        return;
    }
    // The test of t_ok comes first, so t_text is not encoded when the decoding failed.
    if (!t_ok || !ZVStringEncode(t_text.Get(), kZVStringEncodingUTF16, false, r_data))
        Fail(x_context);
}

void ZVStringsEvalUniDecodeFromEncoding(ZVExecContext &x_context, ZVDataRef p_data, ZVNameRef p_language,
                                      ZVDataRef &r_data)
{
    // UTF-16 data to the language's set: UTF-8 directly, the Western set through the native code page, the
    // Roman set through Mac Roman, the others through the system's text conversion.
    ZVStringRef t_language = ZVNameGetString(p_language);
    ZVAutoRelease<ZVStringRef> t_text;
    // Decoding comes before the language is looked at, so data that cannot be decoded as UTF-16
    // fails for every language, even "unicode", which then returns the input itself.
    if (!ZVStringDecode(p_data, kZVStringEncodingUTF16, false, t_text.Out()))
    {
        Fail(x_context);
        return;
    }
    if (ZVStringIsEqualToCString(t_language, "utf8", kZVStringOptionCaseless))
    {
        if (!ZVStringEncode(t_text.Get(), kZVStringEncodingUTF8, false, r_data))
            Fail(x_context);
        return;
    }
    if (ZVStringIsEqualToCString(t_language, "unicode", kZVStringOptionCaseless) ||
        ZVStringIsEqualToCString(t_language, "w", kZVStringOptionCaseless))
    {
        r_data = ZVValueRetain(p_data);
        return;
    }
    if (ZVStringIsEqualToCString(t_language, "ansi", kZVStringOptionCaseless) ||
        ZVStringIsEqualToCString(t_language, "english", kZVStringOptionCaseless) ||
        ZVStringIsEqualToCString(t_language, "*", kZVStringOptionCaseless))
    {
        if (!ZVStringEncode(t_text.Get(), kZVStringEncodingNative, false, r_data))
            Fail(x_context);
        return;
    }
    if (ZVStringIsEqualToCString(t_language, "roman", kZVStringOptionCaseless))
    {
        if (!EncodeText(t_text.Get(), kZVTextEncodingMacRoman, r_data))
            Fail(x_context);
        return;
    }
    // The system conversion reads UTF-16 bytes, so it gets the original data and not the decoded
    // text.
    if (!s_system_convert(ZVU_language_from_string(t_language), true, p_data, r_data))
        Fail(x_context);
}
