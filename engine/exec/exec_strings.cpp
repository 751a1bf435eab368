/*
 * Implements the text operations of the script engine: encodings, case, character codes, code
 * point properties, format, merge, concatenation, text tests, offsets, replace and splitting. The
 * evaluators write their value through a reference parameter and report failure on the execution
 * context, so a caller checks that context before it uses the result. Operations that change text
 * edit a mutable copy held by ZVAutoRelease and copy the finished text out last, which leaves the
 * inputs untouched. Searches by character go through FindOnBoundaries, so a match cannot split a
 * grapheme cluster. ZVStringsEvalMerge alone runs script code, in a short-lived context filled by
 * CopySettings.
 */
#include "engine/exec/exec_strings.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/marked_text.h"
#include "engine/script/variable.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/locale.h"
#include "foundation/name.h"
#include "foundation/native_codepage.h"
#include "foundation/number.h"
#include "foundation/error.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "foundation/string_units.h"
#include "foundation/text_chunk.h"
#include "foundation/type_conversion.h"
#include "foundation/unicode.h"

namespace
{

// Error number 0 means that there is no specific error to report: the context only gets the error
// status. Any other number is thrown as that error. The context merely records the failure, so the
// calling evaluator still has to return by itself.
bool Fail(ZVExecContext &x_context, uint32_t p_error = 0)
{
    if (p_error != 0)
        x_context.Throw(p_error);
    else
        x_context.SetStatus(kZVExecStatusError);
    return false;
}

// ---- Mac Roman, for the encoding names; bytes 128-255 (the classic table, 0xDB the currency sign).
const unichar_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x00A4, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Widens one byte to one code unit, so the text has as many units as the data has bytes. Bytes
// below 128 keep their value in both encodings handled here; from 128 on, Mac Roman goes through
// the table, while ISO 8859-1 keeps the value because its 256 codes are the first 256 of Unicode.
bool DecodeSingleByte(uint32_t p_encoding, ZVDataRef p_data, ZVStringRef &r_text)
{
    uint32_t t_length = ZVDataGetLength(p_data);
    const byte_t *t_bytes = ZVDataGetBytePtr(p_data);
    std::vector<unichar_t> t_units(t_length);
    for (uint32_t i = 0; i < t_length; i++)
    {
        byte_t t_byte = t_bytes[i];
        if (p_encoding == kZVTextEncodingMacRoman && t_byte >= 128)
            t_units[i] = kMacRomanHigh[t_byte - 128];
        else
            t_units[i] = t_byte;
    }
    return ZVStringCreateWithChars(t_units.data(), t_length, r_text);
}

// False (no error pending) when a character has no byte in the set.
bool EncodeSingleByte(uint32_t p_encoding, ZVStringRef p_text, ZVDataRef &r_data, bool &r_unencodable)
{
    // Cleared first so that the caller can tell a character without a byte (flag set) from a
    // failure to create the data (flag still false); both return false.
    r_unencodable = false;
    uint32_t t_length = ZVStringGetLength(p_text);
    std::vector<byte_t> t_bytes(t_length);
    for (uint32_t i = 0; i < t_length; i++)
    {
        unichar_t t_unit = ZVStringGetCharAtIndex(p_text, i);
        // The value -1 stands for "no byte found". ASCII has no branch of its own below and so
        // accepts only units under 128. The test is per code unit: a surrogate half matches no
        // branch, so text with a character beyond U+FFFF is refused as a whole.
        int32_t t_byte = -1;
        if (t_unit < 128)
            t_byte = t_unit;
        else if (p_encoding == kZVTextEncodingIso8859_1 && t_unit < 256)
            t_byte = t_unit;
        else if (p_encoding == kZVTextEncodingMacRoman)
            for (uint32_t j = 0; j < 128; j++)
                if (kMacRomanHigh[j] == t_unit)
                    t_byte = int32_t(128 + j);
        if (t_byte < 0)
        {
            r_unencodable = true;
            return false;
        }
        t_bytes[i] = byte_t(t_byte);
    }
    return ZVDataCreateWithBytes(t_bytes.data(), t_length, r_data);
}

// ---- Code points.

bool SingleCodepoint(ZVStringRef p_string, codepoint_t &r_codepoint)
{
    // Accepts one code unit or one valid surrogate pair and nothing else. A base letter followed
    // by a combining accent is also two units long, but it is two code points and gives false. The
    // empty string gives false too, so callers that allow it must test for it first.
    uint32_t t_length = ZVStringGetLength(p_string);
    if (t_length == 1)
    {
        r_codepoint = ZVStringGetCharAtIndex(p_string, 0);
        return true;
    }
    if (t_length == 2 && ZVStringIsValidSurrogatePair(p_string, 0))
    {
        r_codepoint = ZVStringGetCodepointAtIndex(p_string, 0);
        return true;
    }
    return false;
}

// The name is held in the row, not pointed to: the table is read-only data that the loader does not
// relocate at each start.
struct PropertyName
{
    // The number is what ZVStringsCodepointPropertyFromName hands out, not the row's position: the
    // rows skip 17, so from there on position and number differ.
    uint8_t number;
    // Room for 31 characters and the closing NUL. "Trail Canonical Combining Class" has exactly
    // 31, so a longer name needs a larger array here.
    char name[32];
};

// In the order of the foundation's property numbers (those of ICU's enumeration); 17 is not offered.
const PropertyName kPropertyNames[] = {
    {0, "Alphabetic"},
    {1, "ASCII Hex Digit"},
    {2, "Bidi Control"},
    {3, "Bidi Mirrored"},
    {4, "Dash"},
    {5, "Default Ignorable Code Point"},
    {6, "Deprecated"},
    {7, "Diacritic"},
    {8, "Extender"},
    {9, "Full Composition Exclusion"},
    {10, "Grapheme Base"},
    {11, "Grapheme Extend"},
    {12, "Grapheme Link"},
    {13, "Hex Digit"},
    {14, "Hyphen"},
    {15, "ID Continue"},
    {16, "ID Start"},
    {18, "IDS Binary Operator"},
    {19, "IDS Trinary Operator"},
    {20, "Join Control"},
    {21, "Logical Order Exception"},
    {22, "Lowercase"},
    {23, "Math"},
    {24, "Noncharacter Code Point"},
    {25, "Quotation Mark"},
    {26, "Radical"},
    {27, "Soft Dotted"},
    {28, "Terminal Punctuation"},
    {29, "Unified Ideograph"},
    {30, "Uppercase"},
    {31, "White Space"},
    {32, "XID Continue"},
    {33, "XID Start"},
    {34, "Case Sensitive"},
    {35, "Sentence Terminal"},
    {36, "Variation Selector"},
    {37, "NFD Inert"},
    {38, "NFKD Inert"},
    {39, "NFC Inert"},
    {40, "NFKC Inert"},
    {41, "Segment Starter"},
    {42, "Pattern Syntax"},
    {43, "Pattern White Space"},
    {44, "alnum"},
    {45, "blank"},
    {46, "graph"},
    {47, "print"},
    {48, "xdigit"},
    {49, "Cased"},
    {50, "Case Ignorable"},
    {51, "Changes When Lowercased"},
    {52, "Changes When Uppercased"},
    {53, "Changes When Titlecased"},
    {54, "Changes When Casefolded"},
    {55, "Changes When Casemapped"},
    {56, "Changes When NFKC Casefolded"},
    {57, "Bidi Class"},
    {58, "Block"},
    {59, "Canonical Combining Class"},
    {60, "Decomposition Type"},
    {61, "East Asian Width"},
    {62, "General Category"},
    {63, "Joining Group"},
    {64, "Joining Type"},
    {65, "Line Break"},
    {66, "Numeric Type"},
    {67, "Script"},
    {68, "Hangul Syllable Type"},
    {69, "NFD Quick Check"},
    {70, "NFKD Quick Check"},
    {71, "NFC Quick Check"},
    {72, "NFKC Quick Check"},
    {73, "Lead Canonical Combining Class"},
    {74, "Trail Canonical Combining Class"},
    {75, "Grapheme Cluster Break"},
    {76, "Sentence Break"},
    {77, "Word Break"},
    {78, "Bidi Paired Bracket Type"},
    {79, "GENERAL CATEGORY MASK"},
    {80, "Numeric Value"},
    {81, "Bidi Mirroring Glyph"},
    {82, "Simple Case Folding"},
    {83, "Simple Lowercase Mapping"},
    {84, "Simple Titlecase Mapping"},
    {85, "Simple Uppercase Mapping"},
    {86, "Bidi Paired Bracket"},
    {87, "Age"},
    {88, "Case Folding"},
    {89, "ISO Comment"},
    {90, "Lowercase Mapping"},
    {91, "Name"},
    {92, "Titlecase Mapping"},
    {93, "Unicode 1 Name"},
    {94, "Uppercase Mapping"},
};

// The first occurrence at or after p_start whose both ends fall on grapheme boundaries.
bool FindOnBoundaries(ZVStringRef p_text, ZVStringRef p_part, uint32_t p_start, ZVStringOptions p_options,
                      ZVRange &r_found)
{
    uint32_t t_length = ZVStringGetLength(p_text);
    // A start beyond the end skips the loop and gives false, which also keeps the unsigned
    // t_length - p_start below from wrapping.
    while (p_start <= t_length)
    {
        if (!ZVStringFind(p_text, ZVRange{p_start, t_length - p_start}, p_part, p_options, r_found))
            return false;
        if (ZVStringIsGraphemeClusterBoundary(p_text, r_found.offset) &&
            ZVStringIsGraphemeClusterBoundary(p_text, r_found.offset + r_found.length))
            return true;
        // The match began or ended inside a cluster, as when "e" is found in "e" plus a combining
        // accent. The search resumes one unit after the start of that match, not after its end, so
        // that an overlapping occurrence is still considered.
        p_start = r_found.offset + 1;
    }
    return false;
}

// ---- format.

bool AppendNative(std::u16string &x_out, const char *p_text)
{
    // Each native byte is mapped to one Unicode unit, and the text must end with a NUL.
    // ZVStringsEvalFormat uses this to bring the output of snprintf into its UTF-16 buffer.
    for (const char *t_char = p_text; *t_char != '\0'; t_char++)
        x_out.push_back(ZVUnicodeMapFromNative(*t_char));
    return true;
}

// Converts a value for format. A failed conversion sets the status back to normal and returns
// false, so that the caller can throw the format error with the offending value as its hint
// instead of leaving the conversion's own status behind.
bool ValueAsInteger(ZVExecContext &x_context, ZVValueRef p_value, int64_t &r_integer)
{
    double t_real;
    if (!x_context.ConvertToReal(p_value, t_real))
    {
        x_context.SetStatus(kZVExecStatusNormal);
        return false;
    }
    // Rounded half away from zero, as every number-to-integer conversion is; out-of-range reals are
    // clamped rather than converted with undefined behaviour.
    double t_rounded = std::round(t_real);
    // A NaN is the one value unequal to itself and becomes 0. The limits of 9.2e18 lie a little
    // below 2^63 (about 9.223e18), so the cast in the last branch always fits. Examples: 2.5 gives
    // 3, -2.5 gives -3, and 1e30 gives INT64_MAX.
    r_integer = !(t_rounded == t_rounded) ? 0
                : t_rounded >= 9.2e18     ? INT64_MAX
                : t_rounded <= -9.2e18    ? INT64_MIN
                                          : int64_t(t_rounded);
    return true;
}

// Counts characters as the user sees them: "e" followed by a combining accent is one. If the
// mapping fails, the number of code units is returned instead, so there is no error for callers to
// handle.
uint32_t GraphemeCount(ZVStringRef p_string)
{
    ZVRange t_chars;
    if (!ZVStringUnmapGraphemeIndices(p_string, ZVRange{0, ZVStringGetLength(p_string)}, t_chars))
        return ZVStringGetLength(p_string);
    return t_chars.length;
}

} // namespace

// ---- Encoding names.

bool ZVStringsEncodingFromName(ZVStringRef p_name, uint32_t &r_encoding)
{
    // The name is reduced to lower-case letters and digits before it is looked up, so spelling
    // variants meet in one row: "UTF-8" becomes "utf8" and "ISO-8859-1" becomes "iso88591".
    std::string t_reduced;
    bool t_after_digit = false;
    for (uint32_t i = 0; i < ZVStringGetLength(p_name); i++)
    {
        unichar_t t_char = ZVStringGetCharAtIndex(p_name, i);
        if (t_char >= 'A' && t_char <= 'Z')
            t_char = unichar_t(t_char - 'A' + 'a');
        // A zero is kept only when it follows a digit that was kept, so leading zeros of a number
        // vanish: "utf-08" becomes "utf8", while the zero of "1024" would stay. Letters and
        // separators both end the number; separators are dropped themselves.
        if (t_char >= 'a' && t_char <= 'z')
        {
            t_reduced.push_back(char(t_char));
            t_after_digit = false;
        }
        else if (t_char >= '1' && t_char <= '9')
        {
            t_reduced.push_back(char(t_char));
            t_after_digit = true;
        }
        else if (t_char == '0' && t_after_digit)
            t_reduced.push_back('0');
        else
            t_after_digit = false;
    }
    // These names must be written in the reduced form (lower case, no separators, no leading
    // zeros), because the comparison below is exact. Several names may lead to one encoding, as
    // "native" and "cp1252" do.
    static const struct
    {
        const char *name;
        uint32_t encoding;
    } kNames[] = {
        {"ascii", kZVTextEncodingAscii},       {"native", kZVTextEncodingNative},     {"cp1252", kZVTextEncodingNative},
        {"macroman", kZVTextEncodingMacRoman}, {"iso88591", kZVTextEncodingIso8859_1}, {"utf8", kZVTextEncodingUtf8},
        {"utf16le", kZVTextEncodingUtf16LE},   {"utf16be", kZVTextEncodingUtf16BE},   {"utf32le", kZVTextEncodingUtf32LE},
        {"utf32be", kZVTextEncodingUtf32BE},   {"utf16", kZVTextEncodingUtf16},       {"utf32", kZVTextEncodingUtf32},
    };
    for (const auto &t_row : kNames)
        if (t_reduced == t_row.name)
        {
            r_encoding = t_row.encoding;
            return true;
        }
    return false;
}

// ---- Case, characters and codes.

static void ChangeCase(ZVExecContext &x_context, ZVStringRef p_string, bool p_upper, ZVStringRef &r_result)
{
    // The steps are chained with ||, so the first one to fail ends the chain and leads to Fail.
    // The case functions work in place, which is why they get a mutable copy; r_result is written
    // only by the last step.
    ZVAutoRelease<ZVStringRef> t_copy;
    if (!ZVStringMutableCopy(p_string, t_copy.Out()) ||
        !(p_upper ? ZVStringUppercase(t_copy.Get(), kZVDefaultLocale) : ZVStringLowercase(t_copy.Get(), kZVDefaultLocale)) ||
        !ZVStringCopy(t_copy.Get(), r_result))
        Fail(x_context);
}

void ZVStringsEvalToLower(ZVExecContext &x_context, ZVStringRef p_string, ZVStringRef &r_result)
{
    ChangeCase(x_context, p_string, false, r_result);
}

void ZVStringsEvalToUpper(ZVExecContext &x_context, ZVStringRef p_string, ZVStringRef &r_result)
{
    ChangeCase(x_context, p_string, true, r_result);
}

// The type of the result depends on the context's Unicode setting: data of two bytes when it is
// on, a string of one native character when it is off. ZVStringsEvalCharToNum reads both forms
// back under the same setting.
void ZVStringsEvalNumToChar(ZVExecContext &x_context, uint32_t p_code, ZVValueRef &r_result)
{
    if (x_context.GetUseUnicode())
    {
        // Only the low 16 bits are kept, so 65601 (0x10041) gives the unit 0x0041. The two bytes
        // are stored in the machine's own byte order, which the reverse conversion relies on when
        // it copies them into a uint16_t.
        uint16_t t_unit = uint16_t(p_code);
        ZVDataRef t_data;
        if (!ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>(&t_unit), 2, t_data))
        {
            Fail(x_context);
            return;
        }
        r_result = t_data;
        return;
    }
    char_t t_char = char_t(p_code & 0xFF);
    ZVStringRef t_string;
    if (!ZVStringCreateWithNativeChars(&t_char, 1, t_string))
    {
        Fail(x_context);
        return;
    }
    r_result = t_string;
}

void ZVStringsEvalNumToNativeChar(ZVExecContext &x_context, uint32_t p_code, ZVStringRef &r_result)
{
    // A code above 255 becomes a question mark here, whereas ZVStringsEvalNumToChar without
    // Unicode keeps the low byte: 321 gives "?" here and character 65 there.
    char_t t_char = p_code > 255 ? '?' : char_t(p_code);
    if (!ZVStringCreateWithNativeChars(&t_char, 1, r_result))
        Fail(x_context);
}

// Makes a string of one code point, which takes one or two code units. Codes past the end of
// Unicode (0x110000 and up) become U+FFFD, the replacement character, rather than an error.
void ZVStringsEvalNumToCodepoint(ZVExecContext &x_context, uint32_t p_code, ZVStringRef &r_result)
{
    codepoint_t t_code = p_code >= 0x110000 ? 0xFFFD : p_code;
    unichar_t t_units[2];
    uint32_t t_count = 1;
    if (t_code > 0xFFFF)
    {
        // A code above 0xFFFF is stored as a surrogate pair: 0x10000 is subtracted, the upper ten
        // bits go into the first unit and the lower ten into the second. For 0x1F600 the rest is
        // 0xF600, which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        t_units[0] = unichar_t(0xD800 + ((t_code - 0x10000) >> 10));
        t_units[1] = unichar_t(0xDC00 + ((t_code - 0x10000) & 0x3FF));
        t_count = 2;
    }
    else
        t_units[0] = unichar_t(t_code);
    if (!ZVStringCreateWithChars(t_units, t_count, r_result))
        Fail(x_context);
}

void ZVStringsEvalNumToByte(ZVExecContext &x_context, int32_t p_code, ZVDataRef &r_result)
{
    // Going through uint32_t makes the masking well defined for negative codes: -1 gives byte 255,
    // and 256 gives 0.
    byte_t t_byte = byte_t(uint32_t(p_code) & 0xFF);
    if (!ZVDataCreateWithBytes(&t_byte, 1, r_result))
        Fail(x_context);
}

// The value is taken as data, so the code comes from its leading bytes and whatever follows is
// ignored. Empty data yields the empty string and not a number, which is why the result is a
// general value.
void ZVStringsEvalCharToNum(ZVExecContext &x_context, ZVValueRef p_value, ZVValueRef &r_result)
{
    ZVAutoRelease<ZVDataRef> t_data;
    if (!x_context.ConvertToData(p_value, t_data.Out()))
        return;
    uint32_t t_length = ZVDataGetLength(t_data.Get());
    if (t_length == 0)
    {
        r_result = ZVValueRetain(kZVEmptyString);
        return;
    }
    const byte_t *t_bytes = ZVDataGetBytePtr(t_data.Get());
    uint32_t t_code;
    if (x_context.GetUseUnicode())
    {
        uint16_t t_unit;
        // With Unicode on, a code needs two bytes. A single byte yields 4294967295, which no
        // 16-bit unit can equal. The memcpy below avoids reading a uint16_t from an address that
        // may not be aligned for it.
        if (t_length < 2)
            t_code = 4294967295u;
        else
        {
            memcpy(&t_unit, t_bytes, 2);
            t_code = t_unit;
        }
    }
    else
        t_code = t_bytes[0];
    ZVNumberRef t_number;
    if (!ZVNumberCreateWithUnsignedInteger(t_code, t_number))
    {
        Fail(x_context);
        return;
    }
    r_result = t_number;
}

// Stricter than ZVStringsEvalCharToNum: a string of more than one code unit fails instead of
// having its first character taken. The empty string gives 0.
void ZVStringsEvalNativeCharToNum(ZVExecContext &x_context, ZVStringRef p_string, uint32_t &r_result)
{
    uint32_t t_length = ZVStringGetLength(p_string);
    if (t_length == 0)
    {
        r_result = 0;
        return;
    }
    if (t_length > 1)
    {
        Fail(x_context);
        return;
    }
    char_t t_byte;
    ZVStringGetNativeChars(p_string, ZVRange{0, 1}, &t_byte);
    // The cast to uint8_t keeps native characters from 128 up positive where char is a signed
    // type.
    r_result = uint8_t(t_byte);
}

// Accepts one code point, which may be a surrogate pair. The empty string is handled before
// SingleCodepoint, which would refuse it, and gives 0.
void ZVStringsEvalCodepointToNum(ZVExecContext &x_context, ZVStringRef p_string, uint32_t &r_result)
{
    if (ZVStringIsEmpty(p_string))
    {
        r_result = 0;
        return;
    }
    codepoint_t t_code;
    if (!SingleCodepoint(p_string, t_code))
    {
        Fail(x_context);
        return;
    }
    r_result = t_code;
}

// Has the same rules as ZVStringsEvalNativeCharToNum, but a string that is too long throws an
// error number of its own.
void ZVStringsEvalByteToNum(ZVExecContext &x_context, ZVStringRef p_string, int32_t &r_result)
{
    uint32_t t_length = ZVStringGetLength(p_string);
    if (t_length == 0)
    {
        r_result = 0;
        return;
    }
    if (t_length > 1)
    {
        Fail(x_context, kZVExecErrorByteToNum);
        return;
    }
    char_t t_byte;
    ZVStringGetNativeChars(p_string, ZVRange{0, 1}, &t_byte);
    r_result = uint8_t(t_byte);
}

// The length is in grapheme clusters, not in code units, so it agrees with the positions that
// ZVStringsEvalOffset returns.
void ZVStringsEvalLength(ZVExecContext &, ZVStringRef p_string, int32_t &r_result)
{
    r_result = int32_t(GraphemeCount(p_string));
}

// Only the success of the conversion matters; the number itself is dropped. Text that is no number
// is a plain false and leaves the context alone.
void ZVStringsEvalIsNumber(ZVExecContext &, ZVStringRef p_string, bool &r_result)
{
    double t_number;
    r_result = ZVTypeConvertStringToReal(p_string, t_number, false);
}

void ZVStringsEvalBidiDirection(ZVExecContext &x_context, ZVStringRef, ZVStringRef &r_result);

// ---- Encodings, normal forms, properties.

void ZVStringsEvalTextDecode(ZVExecContext &x_context, ZVStringRef p_encoding, ZVDataRef p_data,
                             ZVStringRef &r_result)
{
    uint32_t t_encoding;
    if (!ZVStringsEncodingFromName(p_encoding, t_encoding))
    {
        Fail(x_context, kZVExecErrorTextDecodeEncoding);
        return;
    }
    // Mac Roman and ISO 8859-1 are decoded by the code above; the other encodings go to the
    // foundation. ASCII differs by direction: it is decoded by the foundation but encoded by
    // EncodeSingleByte.
    bool t_ok = t_encoding == kZVTextEncodingMacRoman || t_encoding == kZVTextEncodingIso8859_1
                    ? DecodeSingleByte(t_encoding, p_data, r_result)
                    : ZVStringDecode(p_data, ZVStringEncoding(t_encoding), false, r_result);
    if (!t_ok)
    {
        // The foundation's pending error is dropped before the command's own error is thrown, so
        // the script sees one error that names the failed operation.
        ZVErrorReset();
        Fail(x_context, kZVExecErrorTextDecodeData);
    }
}

void ZVStringsEvalTextEncode(ZVExecContext &x_context, ZVStringRef p_encoding, ZVStringRef p_text,
                             ZVDataRef &r_result)
{
    uint32_t t_encoding;
    if (!ZVStringsEncodingFromName(p_encoding, t_encoding))
    {
        Fail(x_context, kZVExecErrorTextEncodeEncoding);
        return;
    }
    bool t_ok;
    // These three encodings take one byte per code unit. Text that does not fit fails as a whole
    // and no substitute character is put in: U+0100 in ISO 8859-1 is above 255, finds no byte and
    // ends in the text error below.
    if (t_encoding == kZVTextEncodingMacRoman || t_encoding == kZVTextEncodingIso8859_1 ||
        t_encoding == kZVTextEncodingAscii)
    {
        bool t_unencodable;
        t_ok = EncodeSingleByte(t_encoding, p_text, r_result, t_unencodable);
    }
    else
        t_ok = ZVStringEncode(p_text, ZVStringEncoding(t_encoding), false, r_result);
    if (!t_ok)
    {
        ZVErrorReset();
        Fail(x_context, kZVExecErrorTextEncodeText);
    }
}

// The name of the form is compared without regard to case. An unknown name throws its own error,
// while a failed normalization only sets the error status.
void ZVStringsEvalNormalizeText(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_form,
                                ZVStringRef &r_result)
{
    bool t_ok;
    if (ZVStringIsEqualToCString(p_form, "NFC", kZVStringOptionCaseless))
        t_ok = ZVStringNormalizedCopyNFC(p_text, r_result);
    else if (ZVStringIsEqualToCString(p_form, "NFD", kZVStringOptionCaseless))
        t_ok = ZVStringNormalizedCopyNFD(p_text, r_result);
    else if (ZVStringIsEqualToCString(p_form, "NFKC", kZVStringOptionCaseless))
        t_ok = ZVStringNormalizedCopyNFKC(p_text, r_result);
    else if (ZVStringIsEqualToCString(p_form, "NFKD", kZVStringOptionCaseless))
        t_ok = ZVStringNormalizedCopyNFKD(p_text, r_result);
    else
    {
        Fail(x_context, kZVExecErrorNormalForm);
        return;
    }
    if (!t_ok)
        Fail(x_context);
}

// Underscores count as spaces and case is ignored, so "white_space" finds "White Space" and gives
// 31. The replacement needs a mutable copy; if that copy fails, the caller gets the same false as
// for an unknown name.
bool ZVStringsCodepointPropertyFromName(ZVStringRef p_name, uint32_t &r_property)
{
    ZVAutoRelease<ZVStringRef> t_name;
    if (!ZVStringMutableCopy(p_name, t_name.Out()) ||
        !ZVStringFindAndReplaceChar(t_name.Get(), '_', ' ', ZVStringOptions(0)))
        return false;
    for (const PropertyName &t_row : kPropertyNames)
        if (ZVStringIsEqualToCString(t_name.Get(), t_row.name, kZVStringOptionCaseless))
        {
            r_property = t_row.number;
            return true;
        }
    return false;
}

// The kind of property decides the type of the result: a boolean, the name or number of an
// enumerated value, a real, a character or a string. The branches test ranges of property numbers,
// so they depend on the order of the numbers and must be kept in this sequence.
void ZVStringsEvalCodepointProperty(ZVExecContext &x_context, ZVStringRef p_char, ZVStringRef p_property,
                                    ZVValueRef &r_result)
{
    codepoint_t t_code;
    if (!SingleCodepoint(p_char, t_code))
    {
        Fail(x_context, kZVExecErrorCodepointChar);
        return;
    }
    uint32_t t_property;
    if (!ZVStringsCodepointPropertyFromName(p_property, t_property))
    {
        Fail(x_context, kZVExecErrorCodepointPropertyName);
        return;
    }
    ZVUnicodeProperty t_id = ZVUnicodeProperty(t_property);
    if (t_property <= kZVUnicodePropertyLastBinary)
    {
        r_result = ZVValueRetain(ZVUnicodeGetBinaryProperty(t_code, t_id) ? kZVTrue : kZVFalse);
        return;
    }
    bool t_ok = false;
    if (t_property < kZVUnicodePropertyNumericValue)
    {
        int32_t t_value = ZVUnicodeGetIntegerProperty(t_code, t_id);
        const char *t_value_name = ZVUnicodeGetPropertyValueName(t_id, t_value);
        // An enumerated value is returned by name where it has one, otherwise as its integer.
        if (t_value_name != nullptr)
        {
            ZVStringRef t_string;
            t_ok = ZVStringCreateWithCString(t_value_name, t_string);
            r_result = t_string;
        }
        else
        {
            ZVNumberRef t_number;
            t_ok = ZVNumberCreateWithInteger(t_value, t_number);
            r_result = t_number;
        }
    }
    else if (t_property == kZVUnicodePropertyNumericValue)
    {
        ZVNumberRef t_number;
        t_ok = ZVNumberCreateWithReal(ZVUnicodeGetDoubleProperty(t_code, t_id), t_number);
        r_result = t_number;
    }
    else if (t_property <= kZVUnicodePropertyBidiPairedBracket)
    {
        unichar_t t_units[2];
        codepoint_t t_mapped = codepoint_t(ZVUnicodeGetCodepointProperty(t_code, t_id));
        uint32_t t_count = 1;
        // The mapped character can lie beyond U+FFFF and is then written as a surrogate pair, by
        // the same arithmetic as in ZVStringsEvalNumToCodepoint.
        if (t_mapped > 0xFFFF)
        {
            t_units[0] = unichar_t(0xD800 + ((t_mapped - 0x10000) >> 10));
            t_units[1] = unichar_t(0xDC00 + ((t_mapped - 0x10000) & 0x3FF));
            t_count = 2;
        }
        else
            t_units[0] = unichar_t(t_mapped);
        ZVStringRef t_string;
        t_ok = ZVStringCreateWithChars(t_units, t_count, t_string);
        r_result = t_string;
    }
    else
    {
        const unichar_t *t_chars = ZVUnicodeGetStringProperty(t_code, t_id);
        uint32_t t_length = 0;
        // The property text ends with a zero unit, so its length has to be counted. A null pointer
        // is treated as an empty text: the loop stops at once and a length of 0 is passed on.
        while (t_chars != nullptr && t_chars[t_length] != 0)
            t_length++;
        ZVStringRef t_string;
        t_ok = ZVStringCreateWithChars(t_chars != nullptr ? t_chars : u"", t_length, t_string);
        r_result = t_string;
    }
    if (!t_ok)
    {
        // The branches above store into r_result before t_ok is tested, so after a failed creation
        // it holds no usable reference and must be cleared.
        r_result = nullptr;
        Fail(x_context);
    }
}

// ---- format.

void ZVStringsEvalFormat(ZVExecContext &x_context, ZVStringRef p_format, ZVValueRef *p_values, uint32_t p_count,
                         ZVStringRef &r_result)
{
    // The pattern is walked once, by index i. Each unit is either copied, turned from a backslash
    // escape into a character, or opens a "%" conversion, which takes its values from p_values in
    // order. Values left over at the end are ignored; a missing one throws the format error.
    std::u16string t_out;
    uint32_t t_length = ZVStringGetLength(p_format);
    // The pattern's units read once; the walk looks ahead by index.
    std::u16string t_pattern(t_length, u'\0');
    ZVStringGetChars(p_format, ZVRange{0, t_length}, t_pattern.data());
    t_out.reserve(t_length + 16);
    // Index of the next value to be used. A "*" advances it as well, so "%*.*f" takes the width,
    // the precision and then the number, in that order.
    uint32_t t_next = 0;
    // Reading past the end gives 0, which matches no escape, flag, digit or conversion letter.
    // This lets the code below look ahead without testing the length each time.
    auto t_char = [&](uint32_t i) -> unichar_t { return i < t_length ? t_pattern[i] : 0; };
    auto t_fail = [&](ZVValueRef p_hint) {
        x_context.Throw(kZVExecErrorFormat, p_hint);
    };
    uint32_t i = 0;
    while (i < t_length)
    {
        unichar_t c = t_char(i);
        if (c == '\\')
        {
            unichar_t t_escape = t_char(i + 1);
            // Both the backslash and its letter are passed here, so the hexadecimal and octal
            // cases start at the first unit not yet read. A lone backslash at the end reads 0 as
            // its letter and takes the path of unknown escapes.
            i += 2;
            switch (t_escape)
            {
            case '"':
            case '\'':
            case '?':
            case '\\':
                t_out.push_back(t_escape);
                break;
            case 'a':
                t_out.push_back(7);
                break;
            case 'b':
                t_out.push_back(8);
                break;
            case 'f':
                t_out.push_back(12);
                break;
            case 'n':
                t_out.push_back(10);
                break;
            case 'r':
                t_out.push_back(13);
                break;
            case 't':
                t_out.push_back(9);
                break;
            case 'v':
                t_out.push_back(11);
                break;
            case 'x':
            {
                uint32_t t_value = 0, t_digits = 0;
                // At most two hexadecimal digits are taken: "\x4F" gives 4 * 16 + 15 = 79. Setting
                // bit 0x20 turns A-F into a-f, so one subtraction serves both cases.
                while (t_digits < 2 && isxdigit(t_char(i)))
                {
                    unichar_t d = t_char(i++);
                    t_value = t_value * 16 + (d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
                    t_digits++;
                }
                t_out.push_back(ZVUnicodeMapFromNative(char_t(t_value)));
                break;
            }
            default:
                if (t_escape >= '0' && t_escape <= '7')
                {
                    // Up to three octal digits, the first already in t_escape: "\101" gives 1 * 64
                    // + 0 * 8 + 1 = 65. Three digits can reach 511, so only the low byte is kept.
                    uint32_t t_value = t_escape - '0', t_digits = 1;
                    while (t_digits < 3 && t_char(i) >= '0' && t_char(i) <= '7')
                    {
                        t_value = t_value * 8 + (t_char(i++) - '0');
                        t_digits++;
                    }
                    t_out.push_back(ZVUnicodeMapFromNative(char_t(t_value & 0xFF)));
                }
                else
                    // An unknown escape leaves a NUL character in its place.
                    t_out.push_back(0);
                break;
            }
            continue;
        }
        if (c != '%')
        {
            t_out.push_back(c);
            i++;
            continue;
        }
        if (t_char(i + 1) == '%')
        {
            t_out.push_back('%');
            i += 2;
            continue;
        }

        // A conversion: flags, width, precision, size, letter.
        std::string t_spec = "%";
        i++;
        bool t_minus = false, t_zero_before_width = false;
        // The test against 0 is needed because strchr also finds the closing NUL of its list. A
        // leading "0" is taken as a flag here, so in "%010d" the loop eats the first zero and the
        // width that follows is 10.
        while (i < t_length && strchr(" #+-0", char(t_char(i))) != nullptr && t_char(i) != 0)
        {
            if (t_char(i) == '-')
                t_minus = true;
            t_zero_before_width = t_char(i) == '0';
            t_spec.push_back(char(t_char(i++)));
        }
        // A value of -1 means "not given". For width and precision alike the tests for >= 0 below
        // depend on it.
        int64_t t_width = -1, t_precision = -1;
        // Reads digits or takes a value for "*". With neither present r_value keeps what the
        // caller put there: the width stays -1, and the precision after a bare "." stays 0. False
        // means that the error has already been thrown and the evaluator must return.
        auto t_number_or_star = [&](int64_t &r_value) -> bool {
            if (t_char(i) == '*')
            {
                i++;
                if (t_next >= p_count)
                {
                    t_fail(nullptr);
                    return false;
                }
                if (!ValueAsInteger(x_context, p_values[t_next], r_value))
                {
                    t_fail(p_values[t_next]);
                    return false;
                }
                t_next++;
                return true;
            }
            if (t_char(i) >= '0' && t_char(i) <= '9')
            {
                r_value = 0;
                // Capping at 100000 after each digit keeps a long run of digits from overflowing
                // while still reading to its end.
                while (t_char(i) >= '0' && t_char(i) <= '9')
                    r_value = std::min<int64_t>(r_value * 10 + (t_char(i++) - '0'), 100000);
            }
            return true;
        };
        // Must be read before the call below, which moves i past the star. Written digits cannot
        // be negative, since a "-" has already been taken as a flag.
        bool t_width_from_star = t_char(i) == '*';
        if (!t_number_or_star(t_width))
            return;
        // A negative width from "*" asks for left justification, as in C.
        if (t_width_from_star && t_width < 0)
        {
            // A width of -8 becomes the flag "-" and the width 8. The flag goes into t_spec before
            // the digits do, as snprintf expects it. INT64_MIN has no positive counterpart, so it
            // is replaced by INT64_MAX and limited further down.
            t_minus = true;
            t_spec.push_back('-');
            t_width = t_width == INT64_MIN ? INT64_MAX : -t_width;
        }
        if (t_char(i) == '.')
        {
            i++;
            t_precision = 0;
            // A negative precision from "*" counts as not given, as in C, because it fails the >=
            // 0 tests below.
            if (!t_number_or_star(t_precision))
                return;
        }
        bool t_short = false;
        if (t_char(i) == 'h')
        {
            // The "h" narrows integers to 16 bits. An "l" is only skipped: the integers are passed
            // to snprintf as long long in any case, and real numbers as double.
            t_short = true;
            i++;
        }
        else if (t_char(i) == 'l')
            i++;
        unichar_t t_letter = t_char(i++);
        // Digits were limited while being read, but a value from "*" was not. These limits bound
        // the padding and the size of the number buffer.
        if (t_width > 100000)
            t_width = 100000;
        if (t_precision > 100000)
            t_precision = 100000;

        if (t_letter == 's')
        {
            if (t_next >= p_count)
            {
                t_fail(nullptr);
                return;
            }
            ZVAutoRelease<ZVStringRef> t_string;
            if (!x_context.ConvertToString(p_values[t_next], t_string.Out()))
            {
                // The status is reset first, so that the format error with the value as its hint
                // is what remains on the context.
                x_context.SetStatus(kZVExecStatusNormal);
                t_fail(p_values[t_next]);
                return;
            }
            t_next++;
            uint32_t t_string_length = ZVStringGetLength(t_string.Get());
            std::u16string t_chars(t_string_length, u'\0');
            ZVStringGetChars(t_string.Get(), ZVRange{0, t_string_length}, t_chars.data());
            if (t_width >= 0)
            {
                // Padding counts characters, not code units.
                int64_t t_shown = GraphemeCount(t_string.Get());
                // With a width of 5 and the text "ab" the padding is 3: "%5s" gives three spaces
                // and "ab", "%-5s" gives "ab" and three spaces, and "%05s" gives "000ab".
                int64_t t_pad = t_width > t_shown ? t_width - t_shown : 0;
                // Left justification wins over zero padding, as in C.
                if (t_pad == 0)
                    t_out += t_chars;
                else if (t_minus)
                {
                    t_out += t_chars;
                    t_out.append(size_t(t_pad), u' ');
                }
                else if (t_zero_before_width)
                {
                    t_out.append(size_t(t_pad), u'0');
                    t_out += t_chars;
                }
                else
                {
                    t_out.append(size_t(t_pad), u' ');
                    t_out += t_chars;
                }
            }
            else
            {
                // A precision limits the characters shown.
                if (t_precision >= 0)
                {
                    ZVRange t_units;
                    // The precision is turned from characters into code units, so the cut falls
                    // between characters and a surrogate pair or combining sequence stays whole.
                    // The comparison with the size makes sure that resize only ever shortens the
                    // text.
                    if (ZVStringMapGraphemeIndices(t_string.Get(), ZVRange{0, uint32_t(t_precision)}, t_units) &&
                        t_units.offset + t_units.length < t_chars.size())
                        t_chars.resize(t_units.offset + t_units.length);
                }
                t_out += t_chars;
            }
            continue;
        }

        bool t_integral = t_letter == 'd' || t_letter == 'i' || t_letter == 'o' || t_letter == 'u' ||
                          t_letter == 'x' || t_letter == 'X' || t_letter == 'c';
        bool t_real = t_letter == 'e' || t_letter == 'E' || t_letter == 'f' || t_letter == 'g' || t_letter == 'G';
        // An unknown letter, or a pattern that ends within a conversion, throws without a hint
        // because no value is to blame.
        if (!t_integral && !t_real)
        {
            t_fail(nullptr);
            return;
        }
        if (t_next >= p_count)
        {
            t_fail(nullptr);
            return;
        }
        // From here t_spec is rebuilt into a complete C conversion with the numbers in place of
        // the stars. "%*.2f" with 8 and 3.14159 becomes "%8.2f" and gives four spaces and "3.14";
        // with -8 it becomes "%-8.2f" and the spaces follow.
        if (t_width >= 0)
            t_spec += std::to_string(t_width);
        if (t_precision >= 0)
        {
            t_spec.push_back('.');
            t_spec += std::to_string(t_precision);
        }
        // Numbers need at most about 330 characters besides width and precision; most fit the stack buffer.
        char t_small[512];
        std::vector<char> t_large;
        // The largest double written by "%f" has 309 digits before the point, so 400 covers it
        // along with sign, point and exponent. Without width or precision the need is 400 and the
        // stack buffer serves; "%.200f" needs 600 and takes the vector.
        size_t t_needed = size_t(std::max<int64_t>(t_width, 0) + std::max<int64_t>(t_precision, 0) + 400);
        if (t_needed > sizeof(t_small))
            t_large.resize(t_needed);
        char *t_buffer_data = t_large.empty() ? t_small : t_large.data();
        size_t t_buffer_size = t_large.empty() ? sizeof(t_small) : t_large.size();
        if (t_integral)
        {
            int64_t t_value;
            if (!ValueAsInteger(x_context, p_values[t_next], t_value))
            {
                t_fail(p_values[t_next]);
                return;
            }
            t_next++;
            if (t_letter == 'c')
            {
                t_spec += "c";
                // Only the low byte of the number is used, as a native character: 321 gives
                // character 65. AppendNative maps it to Unicode afterwards.
                snprintf(t_buffer_data, t_buffer_size, t_spec.c_str(), int(uint8_t(t_value)));
            }
            else
            {
                char t_conversion = t_letter == 'i' ? 'd' : char(t_letter);
                // The size "ll" must match the long long arguments below. The "h" or "l" of the
                // pattern was not copied to t_spec, so the two cannot clash.
                t_spec += "ll";
                t_spec.push_back(t_conversion);
                // The 32-bit (or 16-bit with "h") value of the C conversion.
                if (t_conversion == 'd')
                    snprintf(t_buffer_data, t_buffer_size, t_spec.c_str(),
                             (long long)(t_short ? int16_t(t_value) : int32_t(t_value)));
                else
                    snprintf(t_buffer_data, t_buffer_size, t_spec.c_str(),
                             (unsigned long long)(t_short ? uint16_t(t_value) : uint32_t(t_value)));
            }
        }
        else
        {
            double t_value;
            if (!x_context.ConvertToReal(p_values[t_next], t_value))
            {
                x_context.SetStatus(kZVExecStatusNormal);
                t_fail(p_values[t_next]);
                return;
            }
            t_next++;
            t_spec.push_back(char(t_letter));
            snprintf(t_buffer_data, t_buffer_size, t_spec.c_str(), t_value);
        }
        AppendNative(t_out, t_buffer_data);
    }
    if (!ZVStringCreateWithChars(t_out.data(), uint32_t(t_out.size()), r_result))
        Fail(x_context);
}

// ---- merge.

// The caller's delimiters and options in a fresh context, through the setters so that each context owns
// its own references.
static void CopySettings(ZVExecContext &p_from, ZVExecContext &x_to)
{
    // A setting that a merged stretch should see must be copied here, since the new context does
    // not look back at its caller. The copy goes one way: what a stretch changes in its own
    // context is not carried back.
    x_to.SetPart(p_from.GetPart());
    x_to.SetParentScript(p_from.GetParentScript());
    x_to.SetItemDelimiter(p_from.GetItemDelimiter());
    x_to.SetColumnDelimiter(p_from.GetColumnDelimiter());
    x_to.SetLineDelimiter(p_from.GetLineDelimiter());
    x_to.SetRowDelimiter(p_from.GetRowDelimiter());
    x_to.SetNumberFormat(p_from.GetNumberFormatWidth(), p_from.GetNumberFormatTrailing(),
                         p_from.GetNumberFormatForced());
    x_to.SetCutOff(p_from.GetCutOff());
    x_to.SetLineAndColumn(p_from.GetLine(), p_from.GetColumn());
    x_to.SetStringComparisonOptions(uint32_t(p_from.GetStringComparisonOptions()));
    x_to.SetConvertOctals(p_from.GetConvertOctals());
    x_to.SetWholeMatches(p_from.GetWholeMatches());
    x_to.SetUseSystemDate(p_from.GetUseSystemDate());
    x_to.SetUseUnicode(p_from.GetUseUnicode());
}

// Replaces "<?script?>" by the result of the script and "[[expression]]" by its value, from left
// to right in one mutable copy. In "a[[1+1]]b" the opener is at 1 and the closer at 6, so the body
// is the 3 units from 3 on, 7 units are replaced, and "a2b" remains.
void ZVStringsEvalMerge(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef &r_result)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringMutableCopy(p_text, t_text.Out()))
    {
        Fail(x_context);
        return;
    }
    uint32_t t_position = 0;
    // The length is read again on each round because replacements change it. An opener needs two
    // units, so the loop stops before the last one.
    while (t_position + 1 < ZVStringGetLength(t_text.Get()))
    {
        uint32_t t_length = ZVStringGetLength(t_text.Get());
        unichar_t c0 = ZVStringGetCharAtIndex(t_text.Get(), t_position);
        unichar_t c1 = ZVStringGetCharAtIndex(t_text.Get(), t_position + 1);
        bool t_script = c0 == '<' && c1 == '?';
        bool t_expression = c0 == '[' && c1 == '[';
        if (!t_script && !t_expression)
        {
            t_position++;
            continue;
        }
        // The end of the stretch: "?>", or the "]]" that closes the brackets, nested pairs counted.
        uint32_t t_end = 0;
        bool t_found = false;
        // The search starts behind the opener, so the "?" of "<?" cannot also serve as the start
        // of "?>".
        if (t_script)
            t_found = ZVStringFirstIndexOf(t_text.Get(), ZVSTR("?>"), t_position + 2, ZVStringOptions(0), t_end);
        else
        {
            int32_t t_depth = 0;
            for (uint32_t i = t_position + 2; i + 1 < t_length; i++)
            {
                unichar_t c = ZVStringGetCharAtIndex(t_text.Get(), i);
                if (c == '[')
                    t_depth++;
                else if (c == ']')
                {
                    // In "[[a[1]]]" the bracket after the 1 closes the inner pair and brings the
                    // depth back to 0; only the two that follow end the stretch, which leaves
                    // "a[1]" as the body. A single "]" at depth 0 is part of the body.
                    if (t_depth == 0 && ZVStringGetCharAtIndex(t_text.Get(), i + 1) == ']')
                    {
                        t_end = i;
                        t_found = true;
                        break;
                    }
                    if (t_depth > 0)
                        t_depth--;
                }
            }
        }
        // An opener that is never closed is ordinary text. The walk moves on by one unit only, so
        // a complete stretch further along is still found.
        if (!t_found)
        {
            t_position++;
            continue;
        }
        ZVAutoRelease<ZVStringRef> t_body;
        if (!ZVStringCopySubstring(t_text.Get(), ZVRange{t_position + 2, t_end - t_position - 2}, t_body.Out()))
        {
            Fail(x_context);
            return;
        }
        ZVAutoRelease<ZVValueRef> t_value;
        bool t_ok = true;
        // An empty body is not run; its stretch is replaced by the empty string, so "[[]]"
        // disappears.
        if (!ZVStringIsEmpty(t_body.Get()))
        {
            // The context belongs to this one stretch: an error in it is read from t_context and
            // leaves the status of x_context alone, and a delimiter set in it ends with it.
            // t_quiet lives just as long as the block.
            ZVExecContext t_context(x_context.GetObject(), x_context.GetHandlerList(), x_context.GetHandler());
            CopySettings(x_context, t_context);
            t_context.SetStatus(kZVExecStatusNormal);
            ZVErrorSuppression t_quiet;
            if (t_script)
            {
                ZVExecContext::DoScript(t_context, t_body.Get(), x_context.GetLine(), x_context.GetColumn());
                t_ok = !t_context.HasError();
                if (t_ok)
                {
                    // A script stretch has no value of its own, so its result is read from the
                    // result variable, with the empty string if there is none. The value is
                    // retained before ClearResult, so t_value holds its own reference from then
                    // on.
                    ZVVariable *t_result = ZVExecGetResultVariable();
                    t_value.Reset(ZVValueRetain(t_result != nullptr && t_result->GetValueRef() != nullptr
                                                    ? t_result->GetValueRef()
                                                    : ZVValueRef(kZVEmptyString)));
                    t_context.ClearResult();
                }
            }
            else
                t_ok = ZVExecContext::EvalTextAsExpression(t_context, t_body.Get(), t_value.Out()) &&
                       !t_context.HasError();
        }
        else
            t_value.Reset(ZVValueRetain(kZVEmptyString));
        if (!t_ok)
        {
            // A stretch that does not run stays as it is.
            t_position = t_end + 2;
            continue;
        }
        // The conversion uses the caller's context, not that of the stretch. A value that cannot
        // be converted therefore ends the whole merge, unlike a stretch that fails to run.
        ZVAutoRelease<ZVStringRef> t_replacement;
        if (!x_context.ConvertToString(t_value.Get(), t_replacement.Out()))
            return;
        if (!ZVStringReplace(t_text.Get(), ZVRange{t_position, t_end + 2 - t_position}, t_replacement.Get()))
        {
            Fail(x_context);
            return;
        }
        // The walk goes on behind the inserted text, so a value that itself contains "[[" or "<?"
        // is not evaluated in turn.
        t_position += ZVStringGetLength(t_replacement.Get());
    }
    if (!ZVStringCopy(t_text.Get(), r_result))
        Fail(x_context);
}

// ---- Concatenation.

static void Join(ZVExecContext &x_context, ZVStringRef p_left, ZVStringRef p_right, const char *p_between,
                 ZVStringRef &r_result)
{
    // p_between is native text ended by a NUL; for the empty string the append is left out. A
    // failure at any step is thrown as the out-of-memory error.
    ZVAutoRelease<ZVStringRef> t_joined;
    if (!ZVStringMutableCopy(p_left, t_joined.Out()) ||
        (*p_between != '\0' && !ZVStringAppendNativeChars(t_joined.Get(), p_between, uint32_t(strlen(p_between)))) ||
        !ZVStringAppend(t_joined.Get(), p_right) || !ZVStringCopy(t_joined.Get(), r_result))
    {
        Fail(x_context, kZVExecErrorOutOfMemory);
        return;
    }
}

void ZVStringsEvalConcatenate(ZVExecContext &x_context, ZVStringRef p_left, ZVStringRef p_right,
                              ZVStringRef &r_result)
{
    Join(x_context, p_left, p_right, "", r_result);
}

void ZVStringsEvalConcatenateWithSpace(ZVExecContext &x_context, ZVStringRef p_left, ZVStringRef p_right,
                                       ZVStringRef &r_result)
{
    Join(x_context, p_left, p_right, " ", r_result);
}

void ZVStringsEvalConcatenateWithComma(ZVExecContext &x_context, ZVStringRef p_left, ZVStringRef p_right,
                                       ZVStringRef &r_result)
{
    Join(x_context, p_left, p_right, ",", r_result);
}

// Joins the bytes as they are, without a passage through text, so no encoding can alter them.
void ZVStringsEvalConcatenateBytes(ZVExecContext &x_context, ZVDataRef p_left, ZVDataRef p_right,
                                   ZVDataRef &r_result)
{
    ZVAutoRelease<ZVDataRef> t_joined;
    if (!ZVDataMutableCopy(p_left, t_joined.Out()) || !ZVDataAppend(t_joined.Get(), p_right) ||
        !ZVDataCopy(t_joined.Get(), r_result))
        Fail(x_context, kZVExecErrorOutOfMemory);
}

// ---- Text tests.

void ZVStringsEvalContains(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_part, bool &r_result)
{
    ZVRange t_found;
    // An empty part is contained in nothing, so its test comes first and gives false.
    // ZVStringsEvalDoesNotContain negates this and is therefore true for an empty part.
    r_result = !ZVStringIsEmpty(p_part) &&
               FindOnBoundaries(p_text, p_part, 0, x_context.GetStringComparisonOptions(), t_found);
}

void ZVStringsEvalDoesNotContain(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_part, bool &r_result)
{
    ZVStringsEvalContains(x_context, p_text, p_part, r_result);
    r_result = !r_result;
}

void ZVStringsEvalBeginsWith(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_part, bool &r_result)
{
    uint32_t t_matched = 0;
    // The boundary is tested after the units matched in p_text, not at the length of p_part. A
    // text of "e" plus a combining accent does not begin with a plain "e", because the match would
    // end inside the character.
    r_result = ZVStringBeginsWith(p_text, p_part, x_context.GetStringComparisonOptions(), &t_matched) &&
               ZVStringIsGraphemeClusterBoundary(p_text, t_matched);
}

void ZVStringsEvalEndsWith(ZVExecContext &x_context, ZVStringRef p_text, ZVStringRef p_part, bool &r_result)
{
    uint32_t t_matched = 0;
    uint32_t t_length = ZVStringGetLength(p_text);
    // The match must start on a character boundary; its end is the end of the text. The test
    // t_matched <= t_length keeps the unsigned subtraction from wrapping.
    r_result = ZVStringEndsWith(p_text, p_part, x_context.GetStringComparisonOptions(), &t_matched) &&
               t_matched <= t_length && ZVStringIsGraphemeClusterBoundary(p_text, t_length - t_matched);
}

// Walks the chunks of the given type and stops at the first that equals the part under the
// context's comparison options. The iterator comes from ZVExecCreateChunkIterator and has to be
// deleted here on the way out.
void ZVStringsEvalIsAmongChunks(ZVExecContext &x_context, ZVChunkType p_type, ZVStringRef p_part,
                                ZVStringRef p_text, bool &r_result)
{
    ZVTextChunkIterator *t_iterator = ZVExecCreateChunkIterator(x_context, p_text, p_type);
    if (t_iterator == nullptr)
    {
        ZVErrorReset();
        Fail(x_context);
        return;
    }
    // A whole chunk must equal the part: the iterator's own search would also accept a run of several
    // chunks with their delimiters.
    ZVStringOptions t_options = x_context.GetStringComparisonOptions();
    r_result = false;
    while (!r_result && t_iterator->Next())
        r_result = ZVStringSubstringIsEqualTo(p_text, t_iterator->GetRange(), p_part, t_options);
    delete t_iterator;
}

void ZVStringsEvalIsAmongTheLinesOf(ZVExecContext &x_context, ZVStringRef p_part, ZVStringRef p_text,
                                    bool &r_result)
{
    ZVStringsEvalIsAmongChunks(x_context, kZVChunkTypeLine, p_part, p_text, r_result);
}

void ZVStringsEvalIsNotAmongTheLinesOf(ZVExecContext &x_context, ZVStringRef p_part, ZVStringRef p_text,
                                       bool &r_result)
{
    ZVStringsEvalIsAmongTheLinesOf(x_context, p_part, p_text, r_result);
    r_result = !r_result;
}

void ZVStringsEvalIsAmongTheItemsOf(ZVExecContext &x_context, ZVStringRef p_part, ZVStringRef p_text,
                                    bool &r_result)
{
    ZVStringsEvalIsAmongChunks(x_context, kZVChunkTypeItem, p_part, p_text, r_result);
}

void ZVStringsEvalIsAmongTheBytesOf(ZVExecContext &, ZVDataRef p_part, ZVDataRef p_data, bool &r_result)
{
    // Empty data is among no bytes, in line with ZVStringsEvalContains for text.
    r_result = !ZVDataIsEmpty(p_part) && ZVDataContains(p_data, p_part);
}

void ZVStringsEvalIsNotAmongTheBytesOf(ZVExecContext &x_context, ZVDataRef p_part, ZVDataRef p_data,
                                       bool &r_result)
{
    ZVStringsEvalIsAmongTheBytesOf(x_context, p_part, p_data, r_result);
    r_result = !r_result;
}

// True only for text that is not empty and has all its code units below 128. Arrays are turned
// away before the conversion, and a value that cannot be converted is a plain false with the
// status set back to normal, so this test raises no conversion error.
void ZVStringsEvalIsAscii(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result)
{
    r_result = false;
    if (ZVValueGetTypeCode(p_value) == kZVValueTypeCodeArray)
        return;
    ZVAutoRelease<ZVStringRef> t_text;
    if (!x_context.ConvertToString(p_value, t_text.Out()))
    {
        x_context.SetStatus(kZVExecStatusNormal);
        return;
    }
    uint32_t t_length = ZVStringGetLength(t_text.Get());
    if (t_length == 0)
        return;
    for (uint32_t i = 0; i < t_length; i++)
        if (ZVStringGetCharAtIndex(t_text.Get(), i) >= 128)
            return;
    r_result = true;
}

void ZVStringsEvalIsNotAscii(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result)
{
    ZVStringsEvalIsAscii(x_context, p_value, r_result);
    r_result = !r_result;
}

// ---- Offsets.

void ZVStringsEvalOffset(ZVExecContext &x_context, ZVStringRef p_part, ZVStringRef p_text, uint32_t p_skip,
                         uint32_t &r_result)
{
    // The result is a character position counted from the skipped part, with 0 for "not found", an
    // empty part or a failed mapping. For "c" in "abcabc" with 3 skipped, the search starts at
    // unit 3, the match is at 5, and 5 + 1 - 3 gives 3.
    r_result = 0;
    if (ZVStringIsEmpty(p_part))
        return;
    ZVRange t_skipped;
    if (!ZVStringMapGraphemeIndices(p_text, ZVRange{0, p_skip}, t_skipped))
        return;
    uint32_t t_start = t_skipped.offset + t_skipped.length;
    ZVRange t_found;
    if (!FindOnBoundaries(p_text, p_part, t_start, x_context.GetStringComparisonOptions(), t_found))
        return;
    ZVRange t_before;
    // The search works in code units, so the units before the match are turned back into a number
    // of characters. FindOnBoundaries has made sure that the match starts on a boundary, so that
    // number is exact.
    if (!ZVStringUnmapGraphemeIndices(p_text, ZVRange{0, t_found.offset}, t_before))
        return;
    r_result = t_before.length + 1 - p_skip;
}

// Chooses the way to count by chunk type: characters go to ZVStringsEvalOffset, code units and
// code points are searched directly, and the other types use a chunk iterator. A result of 0 means
// not found.
void ZVStringsEvalChunkOffset(ZVExecContext &x_context, ZVChunkType p_type, ZVStringRef p_part, ZVStringRef p_text,
                              uint32_t p_skip, uint32_t &r_result)
{
    r_result = 0;
    if (p_type == kZVChunkTypeCharacter)
    {
        ZVStringsEvalOffset(x_context, p_part, p_text, p_skip, r_result);
        return;
    }
    if (ZVStringIsEmpty(p_part))
        return;
    ZVStringOptions t_options = x_context.GetStringComparisonOptions();
    if (p_type == kZVChunkTypeCodeunit || p_type == kZVChunkTypeCodepoint)
    {
        // Code units and code points are counted directly: the found index after the skipped ones.
        uint32_t t_start = p_skip;
        // The skip is given in code points but the search takes units. For "b" in U+1F600 followed
        // by "ab" with 1 skipped, the start is unit 2 and the match unit 3; that is 2 code points
        // in, so the result is 2 + 1 - 1 = 2.
        if (p_type == kZVChunkTypeCodepoint)
        {
            ZVRange t_units;
            if (!ZVStringMapCodepointIndices(p_text, ZVRange{0, p_skip}, t_units))
                return;
            t_start = t_units.offset + t_units.length;
        }
        uint32_t t_found;
        // The start is tested first, since a skip larger than the text would put the search beyond
        // its end.
        if (t_start > ZVStringGetLength(p_text) ||
            !ZVStringFirstIndexOf(p_text, p_part, t_start, t_options, t_found))
            return;
        if (p_type == kZVChunkTypeCodepoint)
        {
            ZVRange t_before;
            if (!ZVStringUnmapCodepointIndices(p_text, ZVRange{0, t_found}, t_before))
                return;
            t_found = t_before.length;
        }
        r_result = t_found + 1 - p_skip;
        return;
    }
    ZVTextChunkIterator *t_iterator = ZVExecCreateChunkIterator(x_context, p_text, p_type);
    if (t_iterator == nullptr)
    {
        ZVErrorReset();
        Fail(x_context);
        return;
    }
    // The iterator does the search and the counting itself; the context's whole-matches setting is
    // handed on to it.
    r_result = t_iterator->ChunkOffset(p_part, p_skip, nullptr, x_context.GetWholeMatches());
    delete t_iterator;
}

void ZVStringsEvalLineOffset(ZVExecContext &x_context, ZVStringRef p_part, ZVStringRef p_text, uint32_t p_skip,
                             uint32_t &r_result)
{
    ZVStringsEvalChunkOffset(x_context, kZVChunkTypeLine, p_part, p_text, p_skip, r_result);
}

void ZVStringsEvalItemOffset(ZVExecContext &x_context, ZVStringRef p_part, ZVStringRef p_text, uint32_t p_skip,
                             uint32_t &r_result)
{
    ZVStringsEvalChunkOffset(x_context, kZVChunkTypeItem, p_part, p_text, p_skip, r_result);
}

void ZVStringsEvalWordOffset(ZVExecContext &x_context, ZVStringRef p_part, ZVStringRef p_text, uint32_t p_skip,
                             uint32_t &r_result)
{
    ZVStringsEvalChunkOffset(x_context, kZVChunkTypeWord, p_part, p_text, p_skip, r_result);
}

void ZVStringsEvalByteOffset(ZVExecContext &, ZVDataRef p_part, ZVDataRef p_data, uint32_t p_skip,
                             uint32_t &r_result)
{
    r_result = 0;
    uint32_t t_length = ZVDataGetLength(p_data);
    uint32_t t_part_length = ZVDataGetLength(p_part);
    // The order matters: once p_skip is known to be below t_length, the subtraction cannot wrap. A
    // part longer than what remains is dismissed without a search.
    if (t_part_length == 0 || p_skip >= t_length || t_part_length > t_length - p_skip)
        return;
    const byte_t *t_bytes = ZVDataGetBytePtr(p_data);
    const byte_t *t_part = ZVDataGetBytePtr(p_part);
    for (uint32_t i = p_skip; i + t_part_length <= t_length; i++)
        if (memcmp(t_bytes + i, t_part, t_part_length) == 0)
        {
            // The position is counted from the skipped bytes and starts at 1: with 1 byte skipped,
            // a match at index 3 gives 3. Without a match the 0 set at the top remains.
            r_result = i - p_skip + 1;
            return;
        }
}

// ---- bididirection.

void ZVStringsEvalBidiDirection(ZVExecContext &x_context, ZVStringRef p_string, ZVStringRef &r_result)
{
    if (!ZVStringCreateWithCString(ZVStringResolvesLeftToRight(p_string) ? "ltr" : "rtl", r_result))
        Fail(x_context);
}

// ---- replace.

void ZVStringsExecReplace(ZVExecContext &x_context, ZVStringRef p_pattern, ZVStringRef p_replacement,
                          ZVStringRef p_target, ZVStringRef &r_result)
{
    // An empty pattern skips the replacement, so the result is then an unchanged copy of the
    // target. The search follows the context's comparison options.
    ZVAutoRelease<ZVStringRef> t_copy;
    if (!ZVStringMutableCopy(p_target, t_copy.Out()) ||
        (!ZVStringIsEmpty(p_pattern) &&
         !ZVStringFindAndReplace(t_copy.Get(), p_pattern, p_replacement, x_context.GetStringComparisonOptions())) ||
        !ZVStringCopy(t_copy.Get(), r_result))
        Fail(x_context);
}

// ---- Splitting helpers.

bool ZVStringsSplitByString(ZVStringRef p_text, ZVStringRef p_delimiter, ZVArrayRef &r_pieces)
{
    // The pieces are stored under the indices 1, 2, 3 and so on, with the delimiters left out.
    // "a,b" gives two pieces and "a," gives "a" and an empty one; an empty text gives a single
    // empty piece.
    ZVAutoRelease<ZVArrayRef> t_array;
    if (!ZVArrayCreateMutable(t_array.Out()))
        return false;
    uint32_t t_length = ZVStringGetLength(p_text);
    uint32_t t_delimiter_length = ZVStringGetLength(p_delimiter);
    uint32_t t_start = 0;
    int32_t t_index = 0;
    for (;;)
    {
        uint32_t t_end;
        // Delimiters are matched exactly, without the comparison options of a context. An empty
        // delimiter never splits, so the whole text becomes the one piece.
        if (t_delimiter_length == 0 || !ZVStringFirstIndexOf(p_text, p_delimiter, t_start, ZVStringOptions(0), t_end))
            t_end = t_length;
        ZVAutoRelease<ZVStringRef> t_piece;
        if (!ZVStringCopySubstring(p_text, ZVRange{t_start, t_end - t_start}, t_piece.Out()) ||
            !ZVArrayStoreValueAtIndex(t_array.Get(), ++t_index, t_piece.Get()))
            return false;
        // A delimiter that was found starts before the end of the text, so t_end reaches t_length
        // only when none is left. The piece just stored was then the last.
        if (t_end >= t_length)
            break;
        t_start = t_end + t_delimiter_length;
    }
    // Ownership of the array passes to the caller only here. On an earlier return t_array releases
    // it and r_pieces is left untouched.
    r_pieces = t_array.Take();
    return true;
}

// Wraps the single code unit in a string and leaves the work to ZVStringsSplitByString, so both
// split by the same rules. A delimiter beyond U+FFFF does not fit one unit and needs the string
// form.
bool ZVStringsSplitByChar(ZVStringRef p_text, unichar_t p_delimiter, ZVArrayRef &r_pieces)
{
    ZVAutoRelease<ZVStringRef> t_delimiter;
    if (!ZVStringCreateWithChars(&p_delimiter, 1, t_delimiter.Out()))
        return false;
    return ZVStringsSplitByString(p_text, t_delimiter.Get(), r_pieces);
}
