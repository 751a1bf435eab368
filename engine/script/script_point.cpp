// The scanner: character classes, spaces and comments, tokens, keyword and constant lookup.
#include "engine/script/script_point.h"

#include <cmath>
#include <cstring>

#include "engine/script/error_list.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/native_codepage.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/unicode.h"

// A "/*" comment never closed; a line break inside a quoted literal.
constexpr uint16_t kZVParseErrorUnterminatedComment = 267;
constexpr uint16_t kZVParseErrorUnterminatedLiteral = 268;

// ---- Character classes.

// Code points 0-255. An entry of 0 sends the code point on to the table of higher code points (none of
// them is there, so they stay class 0: the C1 controls and a few symbols).
static const uint8_t s_low_classes[256] = {
    // 0x00-0x1F: the zero unit ends the script, tab is a space, LF and CR break lines; the other controls
    // are identifier characters.
    2, 15, 15, 15, 15, 15, 15, 15, 15, 4, 3, 15, 15, 3, 15, 15, //
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, //
    // space ! " # $ % & ' ( ) * + , - . /
    4, 6, 17, 5, 15, 6, 6, 15, 9, 10, 6, 6, 13, 7, 8, 6, //
    // 0-9 : ; < = > ?
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 6, 14, 6, 6, 6, 21, //
    // @ A-O
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, //
    // P-Z [ \ ] ^ _
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 11, 16, 12, 6, 15, //
    // ` a-o
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, //
    // p-z { | } ~ DEL
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 18, 6, 19, 6, 15, //
    // 0x80-0x9F: the C1 controls have no class.
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
    // 0xA0 no-break space ... 0xA8 and 0xAC continue lines.
    4, 15, 15, 15, 0, 15, 0, 15, 16, 15, 15, 15, 16, 0, 15, 15, //
    15, 15, 0, 0, 15, 15, 15, 15, 15, 0, 15, 15, 0, 0, 0, 15, //
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, //
    0, 15, 15, 15, 15, 15, 15, 0, 15, 15, 15, 15, 15, 0, 0, 15, //
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, //
    0, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 0, 0, 15, //
};

// The code point field has 16 bits, so the table can describe nothing above 0xFFFF. A character
// outside that range finds no row and gets class None, which leaves the decision to the Unicode
// identifier tests.
struct ZVHighClass
{
    uint16_t codepoint;
    uint8_t char_class;
};

// Sorted by code point. Mostly the characters of the native code page's upper half, which the text may
// hold as their Unicode values, and the not-equal and comparison signs.
static const ZVHighClass s_high_classes[48] = {
    {0x0131, 15}, {0x0152, 15}, {0x0153, 15}, {0x0178, 15}, {0x0192, 15}, {0x02C6, 15}, {0x02C7, 15},
    {0x02D8, 15}, {0x02D9, 15}, {0x02DA, 15}, {0x02DB, 15}, {0x02DC, 15}, {0x02DD, 15}, {0x03A9, 15},
    {0x03C0, 15}, {0x2013, 15}, {0x2014, 15}, {0x2018, 15}, {0x2019, 15}, {0x201A, 15}, {0x201C, 15},
    {0x201D, 15}, {0x201E, 15}, {0x2020, 15}, {0x2021, 15}, {0x2022, 15}, {0x2026, 15}, {0x2030, 15},
    {0x2039, 15}, {0x203A, 15}, {0x2044, 15}, {0x20AC, 15}, {0x2122, 15}, {0x2202, 15}, {0x2206, 15},
    {0x220F, 15}, {0x2211, 15}, {0x221A, 15}, {0x221E, 15}, {0x222B, 15}, {0x2248, 15}, {0x2260, 6},
    {0x2264, 6},  {0x2265, 6},  {0x25CA, 15}, {0xF8FF, 15}, {0xFB01, 15}, {0xFB02, 15},
};

// Classifies a code point, first by direct index and then by binary search in the 48 higher rows,
// which must therefore stay sorted. For 0x2260 the search probes rows 24, 36, 42, 39 and 41 and
// answers 6, the class that "<" has in the low table. A row added there also means changing the 48
// here.
ZVTokenType ZVScriptPoint::CharClass(codepoint_t p_codepoint)
{
    if (p_codepoint < 256 && s_low_classes[p_codepoint] != 0)
        return ZVTokenType(s_low_classes[p_codepoint]);
    uint32_t t_low = 0;
    uint32_t t_high = 48;
    while (t_low < t_high)
    {
        uint32_t t_middle = (t_low + t_high) / 2;
        if (s_high_classes[t_middle].codepoint == p_codepoint)
            return ZVTokenType(s_high_classes[t_middle].char_class);
        if (s_high_classes[t_middle].codepoint < p_codepoint)
            t_low = t_middle + 1;
        else
            t_high = t_middle;
    }
    return kZVTokenTypeNone;
}

// A digit cannot start an identifier but can continue one, which is the difference between this
// test and the next. "?" counts as an identifier character in both. The Unicode properties are
// asked only for code points that the two tables leave without a class.
static bool s_starts_identifier(codepoint_t p_char, ZVTokenType p_class)
{
    return p_class == kZVTokenTypeIdentifier || p_class == kZVTokenTypeQuestion ||
           (p_class == kZVTokenTypeNone && ZVUnicodeIsIdentifierStart(p_char));
}

static bool s_continues_identifier(codepoint_t p_char, ZVTokenType p_class)
{
    return p_class == kZVTokenTypeIdentifier || p_class == kZVTokenTypeNumber || p_class == kZVTokenTypeQuestion ||
           (p_class == kZVTokenTypeNone && ZVUnicodeIsIdentifierContinue(p_char));
}

// Reads one code point at x_index, which must be below p_count, and moves x_index past it. The
// pair 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10 | 0x200) = 0x1F600 and moves by 2. A surrogate
// without its partner is returned as it is and moves by 1, so the scan still makes progress on
// malformed text.
codepoint_t ZVUTF16DecodeCodepoint(const unichar_t *p_units, uint32_t p_count, uint32_t &x_index)
{
    unichar_t t_unit = p_units[x_index];
    if (t_unit >= 0xD800 && t_unit <= 0xDBFF && x_index + 1 < p_count)
    {
        unichar_t t_low = p_units[x_index + 1];
        if (t_low >= 0xDC00 && t_low <= 0xDFFF)
        {
            x_index += 2;
            return 0x10000 + ((codepoint_t(t_unit - 0xD800) << 10) | codepoint_t(t_low - 0xDC00));
        }
    }
    x_index += 1;
    return t_unit;
}

// ---- Built-in constants, sorted by name.

const ZVConstantEntry kZVConstants[kZVConstantCount] = {
    {"arrow", kZVConstantTypeInteger, 0, 29, ""},
    {"backslash", kZVConstantTypeString, 0, 0, "\\"},
    {"busy", kZVConstantTypeInteger, 0, 6, ""},
    {"clock", kZVConstantTypeInteger, 0, 14, ""},
    {"colon", kZVConstantTypeString, 0, 0, ":"},
    {"comma", kZVConstantTypeString, 0, 0, ","},
    {"cr", kZVConstantTypeString, 0, 0, "\n"},
    {"crlf", kZVConstantTypeString, 0, 0, "\r\n"},
    {"cross", kZVConstantTypeInteger, 0, 7, ""},
    {"done", kZVConstantTypeString, 0, 0, "done"},
    {"down", kZVConstantTypeString, 0, 0, "down"},
    {"eight", kZVConstantTypeInteger, 0, 8, ""},
    {"empty", kZVConstantTypeEmpty, 0, 0, ""},
    {"end", kZVConstantTypeString, 0, 0, "\x04"},
    {"endoffile", kZVConstantTypeString, 0, 0, "\x04"},
    {"eof", kZVConstantTypeString, 0, 0, "\x04"},
    {"false", kZVConstantTypeFalse, 0, 0, ""},
    {"five", kZVConstantTypeInteger, 0, 5, ""},
    {"formfeed", kZVConstantTypeString, 0, 0, "\f"},
    {"four", kZVConstantTypeInteger, 0, 4, ""},
    {"hand", kZVConstantTypeInteger, 0, 28, ""},
    {"help", kZVConstantTypeInteger, 0, 15, ""},
    {"ibeam", kZVConstantTypeInteger, 0, 9, ""},
    {"infinity", kZVConstantTypeInfinity, 0, 0, ""},
    {"left", kZVConstantTypeString, 0, 0, "left"},
    {"lf", kZVConstantTypeString, 0, 0, "\n"},
    {"linefeed", kZVConstantTypeString, 0, 0, "\n"},
    {"nine", kZVConstantTypeInteger, 0, 9, ""},
    {"none", kZVConstantTypeInteger, 0, 0, ""},
    {"null", kZVConstantTypeNul, 0, 0, ""},
    {"one", kZVConstantTypeInteger, 0, 1, ""},
    {"pi", kZVConstantTypeReal, 3.141592653589793, 0, ""},
    {"plus", kZVConstantTypeInteger, 0, 13, ""},
    {"quote", kZVConstantTypeString, 0, 0, "\""},
    {"return", kZVConstantTypeString, 0, 0, "\n"},
    {"right", kZVConstantTypeString, 0, 0, "right"},
    {"scrollbarfactor", kZVConstantTypeInteger, 0, 65535, ""},
    {"seven", kZVConstantTypeInteger, 0, 7, ""},
    {"six", kZVConstantTypeInteger, 0, 6, ""},
    {"slash", kZVConstantTypeString, 0, 0, "/"},
    {"space", kZVConstantTypeString, 0, 0, " "},
    {"tab", kZVConstantTypeString, 0, 0, "\t"},
    {"ten", kZVConstantTypeInteger, 0, 10, ""},
    {"three", kZVConstantTypeInteger, 0, 3, ""},
    {"true", kZVConstantTypeTrue, 0, 0, ""},
    {"two", kZVConstantTypeInteger, 0, 2, ""},
    {"up", kZVConstantTypeString, 0, 0, "up"},
    {"watch", kZVConstantTypeInteger, 0, 14, ""},
    {"zero", kZVConstantTypeInteger, 0, 0, ""},
};

// ---- Scopes.

static const ZVScriptPointScope *s_scope = nullptr;

// Keeps the pointer, not a copy, so the table must outlive its use. The table's functions are how
// the scanner reaches handlers, handler lists and literal nodes. Until it is set, FindVariable
// answers an error and LookupConstant answers no match.
void ZVScriptPointSetScope(const ZVScriptPointScope *p_scope)
{
    s_scope = p_scope;
}

// ---- Construction.

// The text of a point that has no script: one zero unit.
static const unichar_t s_empty_text[1] = {0};

// Takes over the caller's reference to p_data: Start stores it without retaining it, and the
// destructor or the next Start releases it. A caller that wants to keep its own reference must
// retain first, as ZVScriptPointFromData does.
ZVScriptPoint::ZVScriptPoint(ZVObject *p_object, ZVScriptHandlerList *p_list, ZVScriptHandler *p_handler,
                             ZVDataRef p_data, uint32_t p_line)
    : m_object(p_object), m_handler_list(p_list), m_handler(p_handler)
{
    Start(p_data, p_line);
}

ZVScriptPoint::ZVScriptPoint(ZVStringRef p_string)
{
    StartWithString(p_string, 0);
}

ZVScriptPoint ZVScriptPoint::ZVScriptPointFromData(ZVObject *p_object, ZVScriptHandlerList *p_list,
                                                   ZVDataRef p_data)
{
    return ZVScriptPoint(p_object, p_list, nullptr, p_data != nullptr ? ZVValueRetain(p_data) : nullptr, 1);
}

// The point is first built over no data, which sets the object and list, and is then started again
// over the string. Start does not touch the object, list or handler, so they survive the second
// start.
ZVScriptPoint ZVScriptPoint::ZVScriptPointFromString(ZVObject *p_object, ZVScriptHandlerList *p_list,
                                                     ZVStringRef p_string)
{
    ZVScriptPoint t_point(p_object, p_list, nullptr, nullptr, 1);
    t_point.StartWithString(p_string, 1);
    return t_point;
}

// Run-time text has its lines counted from 0. When the registered scope has no context_scope
// function, the object, list and handler stay as the string constructor left them.
ZVScriptPoint ZVScriptPoint::ZVScriptPointForContext(ZVExecContext &p_context, ZVStringRef p_string)
{
    ZVScriptPoint t_point(p_string);
    if (s_scope != nullptr && s_scope->context_scope != nullptr)
        s_scope->context_scope(p_context, t_point.m_object, t_point.m_handler_list, t_point.m_handler);
    return t_point;
}

ZVScriptPoint ZVScriptPoint::ZVScriptPointEmptyForContext(ZVExecContext &p_context)
{
    return ZVScriptPointForContext(p_context, kZVEmptyString);
}

// The position and token pointers are copied as they are. They stay valid because the copy holds
// its own reference to the same script data, or because they point at the static empty text. The
// cached token name is left out, and GetToken makes it again from the copied token text and
// length.
ZVScriptPoint::ZVScriptPoint(const ZVScriptPoint &p_other)
    : m_script(p_other.m_script != nullptr ? ZVValueRetain(p_other.m_script) : nullptr),
      m_length(p_other.m_length), m_object(p_other.m_object), m_handler_list(p_other.m_handler_list),
      m_handler(p_other.m_handler), m_position(p_other.m_position), m_token_start(p_other.m_token_start),
      m_previous_token_start(p_other.m_previous_token_start), m_end(p_other.m_end),
      m_token_text(p_other.m_token_text), m_token_length(p_other.m_token_length), m_line(p_other.m_line),
      m_column(p_other.m_column), m_last_type(p_other.m_last_type), m_char(p_other.m_char),
      m_width(p_other.m_width), m_tagged(p_other.m_tagged), m_in_tag_text(p_other.m_in_tag_text),
      m_backslash_escapes(p_other.m_backslash_escapes), m_tag_line(p_other.m_tag_line),
      m_tag_column(p_other.m_tag_column)
{
}

ZVScriptPoint::~ZVScriptPoint()
{
    ZVValueRelease(m_token_name);
    ZVValueRelease(m_script);
}

// Takes over the scanning state but not the script, its length, the object, the list, the handler
// or the backslash setting. The copied pointers lead into p_other's text, so both points must be
// over the same script data. This is how a parser can try something on a copy and then adopt the
// place it reached.
void ZVScriptPoint::Assign(const ZVScriptPoint &p_other)
{
    if (this == &p_other)
        return;
    m_position = p_other.m_position;
    m_token_start = p_other.m_token_start;
    m_previous_token_start = p_other.m_previous_token_start;
    m_end = p_other.m_end;
    m_token_text = p_other.m_token_text;
    m_token_length = p_other.m_token_length;
    m_line = p_other.m_line;
    m_column = p_other.m_column;
    m_last_type = p_other.m_last_type;
    m_char = p_other.m_char;
    m_width = p_other.m_width;
    m_tagged = p_other.m_tagged;
    m_in_tag_text = p_other.m_in_tag_text;
    m_tag_line = p_other.m_tag_line;
    m_tag_column = p_other.m_tag_column;
    // The new name is retained before the old one is released, since both points may hold the same
    // name and the release could otherwise drop its last reference.
    ZVNameRef t_name = p_other.m_token_name != nullptr ? ZVValueRetain(p_other.m_token_name) : nullptr;
    ZVValueRelease(m_token_name);
    m_token_name = t_name;
}

// Builds UTF-16 data with a closing zero unit from the string. A null or empty string, or a failed
// allocation, leads to Start with null data, so the point then scans as an empty script and no
// error is reported from here.
void ZVScriptPoint::StartWithString(ZVStringRef p_string, uint32_t p_line)
{
    uint32_t t_count = p_string != nullptr ? ZVStringGetLength(p_string) : 0;
    ZVDataRef t_data = nullptr;
    void *t_block;
    // The bound keeps the byte count within 32 bits: the largest accepted length, 0x7FFFFFFE,
    // gives (0x7FFFFFFE + 1) * 2 = 0xFFFFFFFE bytes.
    if (t_count != 0 && t_count < 0x7FFFFFFF && ZVMemoryAllocate((size_t(t_count) + 1) * 2, t_block))
    {
        unichar_t *t_units = static_cast<unichar_t *>(t_block);
        ZVStringGetChars(p_string, ZVRangeMake(0, t_count), t_units);
        t_units[t_count] = 0;
        // The block belongs to the data only when the creation succeeds. On failure it is still
        // ours and has to be freed here.
        if (!ZVDataCreateWithBytesAndRelease(static_cast<byte_t *>(t_block), (t_count + 1) * 2, t_data))
        {
            ZVMemoryDeallocate(t_block);
            t_data = nullptr;
        }
    }
    Start(t_data, p_line);
}

// Puts the point at the beginning of p_data, whose reference it takes over, and drops the script
// held before. Null data, or data of fewer than two bytes, gives an empty script. The tag settings
// are left alone.
void ZVScriptPoint::Start(ZVDataRef p_data, uint32_t p_line)
{
    ZVValueRelease(m_script);
    m_script = p_data;
    const unichar_t *t_text = s_empty_text;
    m_length = 0;
    if (p_data != nullptr)
    {
        uint32_t t_bytes = ZVDataGetLength(p_data);
        const byte_t *t_ptr = ZVDataGetBytePtr(p_data);
        // Data can be scanned in place when it holds a whole number of units, starts at an even
        // address and ends with a zero unit. The tests run in this order so that the last unit is
        // read only once the size and the alignment are known to allow it.
        bool t_usable = t_bytes >= 2 && t_bytes % 2 == 0 && (reinterpret_cast<uintptr_t>(t_ptr) & 1) == 0 &&
                        reinterpret_cast<const unichar_t *>(t_ptr)[t_bytes / 2 - 1] == 0;
        if (!t_usable && t_bytes >= 2)
        {
            // The scanner relies on the zero unit to stop every loop, so data without one (or whose units
            // cannot be read in place) is copied and given one; a trailing odd byte is dropped.
            uint32_t t_units = t_bytes / 2;
            void *t_block;
            ZVDataRef t_copy = nullptr;
            if (ZVMemoryAllocate((size_t(t_units) + 1) * 2, t_block))
            {
                byte_t *t_copy_bytes = static_cast<byte_t *>(t_block);
                for (uint32_t i = 0; i < t_units * 2; i++)
                    t_copy_bytes[i] = t_ptr[i];
                t_copy_bytes[t_units * 2] = 0;
                t_copy_bytes[t_units * 2 + 1] = 0;
                if (!ZVDataCreateWithBytesAndRelease(t_copy_bytes, (t_units + 1) * 2, t_copy))
                {
                    ZVMemoryDeallocate(t_block);
                    t_copy = nullptr;
                }
            }
            // The original is released only now, because the loop above was still reading from it.
            // If the copy failed, m_script becomes null and t_usable stays false, so t_ptr is not
            // used again and the empty text stands in.
            ZVValueRelease(m_script);
            m_script = t_copy;
            if (t_copy != nullptr)
            {
                t_ptr = ZVDataGetBytePtr(t_copy);
                t_bytes = ZVDataGetLength(t_copy);
                t_usable = true;
            }
        }
        if (t_usable)
        {
            t_text = reinterpret_cast<const unichar_t *>(t_ptr);
            // The length leaves out the closing zero unit: 8 bytes holding "abc" and the zero give
            // 3. m_end therefore points at the zero unit, which is why reading m_position[1] is
            // allowed whenever the current unit is not the end.
            m_length = t_bytes / 2 - 1;
        }
    }
    m_position = t_text;
    m_token_start = t_text;
    m_previous_token_start = t_text;
    m_token_text = t_text;
    m_end = t_text + m_length;
    m_token_length = 0;
    ZVValueRelease(m_token_name);
    m_token_name = nullptr;
    // Points over an object's script count from line 1, column 1; points over run-time text from 0, 0.
    m_line = p_line;
    m_column = p_line != 0 ? 1 : 0;
    m_last_type = kZVTokenTypeNone;
    Decode();
}

// ---- Characters.

void ZVScriptPoint::Decode()
{
    // At the end the current character is 0, whose class is the end of the script, and the width
    // is 0, so the scanning loops stop there. A zero unit in the middle of the text has the same
    // class and also ends the scan.
    if (m_position >= m_end)
    {
        m_position = m_end;
        m_char = 0;
        m_width = 0;
        return;
    }
    uint32_t t_index = 0;
    m_char = ZVUTF16DecodeCodepoint(m_position, uint32_t(m_end - m_position), t_index);
    m_width = t_index;
}

// Counts code points, not units: a surrogate pair is one step of two units. Neither the line nor
// the column is changed, so the caller has to account for what it passed.
void ZVScriptPoint::Advance(uint32_t p_count)
{
    for (uint32_t i = 0; i < p_count && m_position < m_end; i++)
    {
        m_position += m_width;
        Decode();
    }
}

// Looks p_count code points ahead without moving, where 0 is the current character. The first
// decoding moves t_index past the current character, and each round of the loop then reads one
// more. Looking beyond the end gives 0.
codepoint_t ZVScriptPoint::PeekChar(uint32_t p_count) const
{
    const unichar_t *t_at = m_position;
    uint32_t t_index = 0;
    uint32_t t_available = uint32_t(m_end - t_at);
    codepoint_t t_char = t_available != 0 ? ZVUTF16DecodeCodepoint(t_at, t_available, t_index) : 0;
    for (uint32_t i = 0; i < p_count; i++)
    {
        if (t_index >= t_available)
            return 0;
        t_char = ZVUTF16DecodeCodepoint(t_at, t_available, t_index);
    }
    return t_char;
}

codepoint_t ZVScriptPoint::PeekNextChar() const
{
    return PeekChar(1);
}

// Places outside the text are clamped to its start or end. The start is worked out as m_end -
// m_length, since it is not stored. Line and column are left as they were, so callers that jump
// have to set them.
void ZVScriptPoint::SetPosition(const unichar_t *p_position)
{
    const unichar_t *t_start = m_end - m_length;
    if (p_position < t_start)
        p_position = t_start;
    if (p_position > m_end)
        p_position = m_end;
    m_position = p_position;
    Decode();
}

void ZVScriptPoint::NewLine()
{
    // CR LF counts as one line break. Taking the two separately would raise the line number twice.
    if (m_char == '\r' && PeekNextChar() == '\n')
        Advance(2);
    else
        Advance(1);
    m_line++;
    m_column = 1;
}

void ZVScriptPoint::ClearToken()
{
    m_token_length = 0;
    ZVValueRelease(m_token_name);
    m_token_name = nullptr;
}

// Counts back from the current column by the units read since m_previous_token_start: at column 12
// with 5 units read the answer is 7. When the distance is not smaller than the column, as it can
// be after a line break in between, the answer is 1.
uint32_t ZVScriptPoint::GetTokenColumn() const
{
    uintptr_t t_read = uintptr_t(m_position - m_previous_token_start);
    return t_read < m_column ? uint32_t(m_column - t_read) : 1;
}

// ---- Server-script tags.

void ZVScriptPoint::SetTagged(bool p_tagged)
{
    // A tagged script begins outside its tags, so the first Next reads plain text up to the first
    // open tag. Call this before scanning starts, as it does not look at the current position.
    m_tagged = p_tagged;
    m_in_tag_text = p_tagged;
}

// Tells whether the point stands on "?>" inside the tags. "?" is also an identifier character, so
// code that reads identifiers has to ask this before taking one.
bool ZVScriptPoint::AtCloseTag() const
{
    // The zero unit at the end guarantees that the unit after a non-zero one can be read.
    return m_tagged && !m_in_tag_text && m_char == '?' && m_position[1] == '>';
}

// Answers the length in units of an open tag at p_at, or 0 for none. Case is ignored: "<?SOV"
// followed by a space gives 5. A further unit is read only after a non-zero one has matched, so
// the closing zero unit stops the comparison in time.
uint32_t ZVScriptPoint::MatchOpenTag(const unichar_t *p_at)
{
    if (p_at[0] != '<' || p_at[1] != '?')
        return 0;
    static const char *const s_words[] = {"quorvane", "sov", "qv"};
    for (const char *t_word : s_words)
    {
        uint32_t i = 0;
        while (t_word[i] != 0 && p_at[2 + i] < 128 && (p_at[2 + i] | 0x20) == t_word[i])
            i++;
        if (t_word[i] != 0)
            continue;
        // The word must stand alone: "<?sovx" is text.
        codepoint_t t_next = p_at[2 + i];
        // "?" would continue an identifier, but it is accepted after the word so that a tag closed
        // right away, as in "<?sov?>", is still recognised.
        ZVTokenType t_class = CharClass(t_next);
        if (t_class == kZVTokenTypeQuestion || !s_continues_identifier(t_next, t_class))
            return 2 + i;
    }
    return 0;
}

ZVParseStatus ZVScriptPoint::ScanTagText(ZVTokenType &r_type)
{
    // Gathers the text up to the next open tag, or to the end, into one token. The tag is consumed
    // along with it and the point switches to script mode, so the following Next reads the first
    // token inside the tag.
    for (;;)
    {
        if (CharClass(m_char) == kZVTokenTypeEndOfScript)
        {
            m_token_text = m_position;
            r_type = kZVTokenTypeEndOfScript;
            return kZVParseStatusEndOfScript;
        }
        if (m_position != m_token_start)
        {
            m_previous_token_start = m_token_start;
            m_token_start = m_position;
        }
        // Text can run over several lines, so its starting line and column cannot be worked out
        // again from its end. Backup restores them from here.
        m_tag_line = m_line;
        m_tag_column = m_column;
        m_token_text = m_position;
        uint32_t t_tag = 0;
        while (CharClass(m_char) != kZVTokenTypeEndOfScript && (t_tag = MatchOpenTag(m_position)) == 0)
        {
            if (m_char == '\n' || m_char == '\r')
                NewLine();
            else
            {
                m_column += m_width;
                Advance(1);
            }
        }
        // Measured before the point moves over the tag, so that the tag is not part of the text.
        m_token_length = uint32_t(m_position - m_token_text);
        if (t_tag != 0)
        {
            m_column += t_tag;
            SetPosition(m_position + t_tag);
            m_in_tag_text = false;
        }
        if (m_token_length != 0)
        {
            r_type = kZVTokenTypeTagText;
            m_last_type = kZVTokenTypeTagText;
            return kZVParseStatusNormal;
        }
        // No text and no tag means the scan stopped at the end, so the next round returns. With a
        // tag the mode is already script, which means that the call to Next below cannot come back
        // into this function.
        if (t_tag == 0)
            continue; // at the end: answered above
        // An open tag right away: the script goes on after it.
        return Next(r_type);
    }
}

// ---- Scanning.

ZVParseStatus ZVScriptPoint::SkipSpace()
{
    // Each round deals with one space, one continuation or one block comment and then looks again.
    // The loop leaves at a character that starts a token, or at the end of the statement or
    // script, which is left unread for the caller.
    for (;;)
    {
        ZVTokenType t_class = CharClass(m_char);
        switch (t_class)
        {
        case kZVTokenTypeEndOfScript:
            return kZVParseStatusEndOfScript;
        case kZVTokenTypeLineBreak:
        case kZVTokenTypeSemicolon:
            return kZVParseStatusEndOfLine;
        case kZVTokenTypeSpace:
            m_column += m_width;
            Advance(1);
            continue;
        case kZVTokenTypeContinuation:
            // The rest of the line is ignored and the next line joins the statement.
            while (m_char != '\n' && m_char != '\r')
            {
                // The column is not kept up while the rest of the line is dropped, because NewLine
                // sets it to 1 anyway.
                if (CharClass(m_char) == kZVTokenTypeEndOfScript)
                    return kZVParseStatusEndOfScript;
                Advance(1);
            }
            NewLine();
            continue;
        default:
            break;
        }

        bool t_line_comment = t_class == kZVTokenTypeComment || (m_char == '-' && m_position[1] == '-') ||
                              (m_char == '/' && m_position[1] == '/');
        if (t_line_comment)
        {
            // The line break stays for the caller, which sees the end of the statement. In a server script
            // a close tag ends the comment as well.
            for (;;)
            {
                ZVTokenType t_here = CharClass(m_char);
                if (t_here == kZVTokenTypeEndOfScript)
                    return kZVParseStatusEndOfScript;
                if (t_here == kZVTokenTypeLineBreak || AtCloseTag())
                    return kZVParseStatusEndOfLine;
                m_column += m_width;
                Advance(1);
            }
        }

        if (m_char == '/' && m_position[1] == '*')
        {
            // The start is remembered because a comment that is not closed is reported where it
            // opens, not at the end of the script where the search gave up.
            const unichar_t *t_start = m_position;
            uint32_t t_line = m_line;
            uint32_t t_column = m_column;
            m_column += 2;
            Advance(2);
            for (;;)
            {
                if (CharClass(m_char) == kZVTokenTypeEndOfScript)
                {
                    SetPosition(t_start);
                    m_line = t_line;
                    m_column = t_column;
                    return kZVParseStatusError;
                }
                if (m_char == '*' && m_position[1] == '/')
                {
                    m_column += 2;
                    Advance(2);
                    break;
                }
                if (m_char == '\n' || m_char == '\r')
                    NewLine();
                else
                {
                    m_column += m_width;
                    Advance(1);
                }
            }
            continue;
        }

        // A close tag ends the statement as a line break does. It stays unread here, and
        // SkipToNextLine consumes it and switches back to text.
        if (AtCloseTag())
            return kZVParseStatusEndOfLine;
        return kZVParseStatusNormal;
    }
}

ZVParseStatus ZVScriptPoint::Next(ZVTokenType &r_type)
{
    // The cached name belongs to the token before. Left in place, GetToken would go on answering
    // it for the new token.
    ClearToken();
    if (m_in_tag_text)
        return ScanTagText(r_type);

    ZVParseStatus t_status = SkipSpace();
    // No token was read: the length stays 0, r_type is the class of the character that stopped the
    // scan, and the token starts keep their values. A Backup from here therefore returns to the
    // last real token.
    if (t_status != kZVParseStatusNormal)
    {
        if (t_status == kZVParseStatusError)
            g_parse_errors.AddAtPoint(kZVParseErrorUnterminatedComment, *this);
        m_token_text = m_position;
        r_type = CharClass(m_char);
        return t_status;
    }

    ZVTokenType t_class = CharClass(m_char);
    ZVTokenType t_type = s_starts_identifier(m_char, t_class) ? kZVTokenTypeIdentifier : t_class;

    // The starts shift only when the point has moved. Reading a token again after Backup begins
    // exactly at m_token_start, and shifting then would make both starts equal and lose the token
    // before.
    if (m_position != m_token_start)
    {
        m_previous_token_start = m_token_start;
        m_token_start = m_position;
    }
    // The opening quote is stepped over before the token text is set, so the text of a literal
    // excludes it, while m_token_start still points at the quote for Backup.
    if (t_type == kZVTokenTypeQuote)
        Advance(1);
    m_token_text = m_position;

    switch (t_type)
    {
    case kZVTokenTypeOperator:
        // A run of operator characters is one token, so "<=" is read whole. "-" has a class of its
        // own in the table and ends the run: "*-1" gives "*", then "-", then "1".
        while (CharClass(m_char) == kZVTokenTypeOperator)
            Advance(1);
        break;

    case kZVTokenTypeNumber:
        // Any run of digits, points, hexadecimal letters, "x" and exponents: whether it is a number is the
        // expression parser's decision.
        for (;;)
        {
            codepoint_t t_char = m_char;
            if (t_char > 127)
                break;
            // Lower case is used for the comparisons here only; the token text keeps its letters
            // as written. The point shares the digits' class, so "3.14" is covered by the first
            // test. An "e" takes a sign after it, which makes "1e+5" one token of four characters.
            if (t_char >= 'A' && t_char <= 'Z')
                t_char += 'a' - 'A';
            if (CharClass(t_char) == kZVTokenTypeNumber)
                Advance(1);
            else if (t_char == 'e')
            {
                Advance(1);
                if (m_char == '+' || m_char == '-')
                    Advance(1);
            }
            else if (t_char == 'x' || (t_char >= 'a' && t_char <= 'f'))
                Advance(1);
            else
                break;
        }
        break;

    case kZVTokenTypeIdentifier:
        // "$#" is a token of its own. "#" does not continue an identifier, so the general loop
        // would stop after the "$".
        if (m_char == '$' && m_position[1] == '#')
        {
            Advance(2);
            break;
        }
        Advance(1);
        // The close tag is tested as well because "?" continues an identifier. Without the test,
        // "x?>" in a server script would give the name "x?" and the tag would be missed.
        while (s_continues_identifier(m_char, CharClass(m_char)) && !AtCloseTag())
            Advance(1);
        break;

    case kZVTokenTypeQuote:
        for (;;)
        {
            ZVTokenType t_here = CharClass(m_char);
            if (t_here == kZVTokenTypeQuote)
                break;
            if (t_here == kZVTokenTypeLineBreak || t_here == kZVTokenTypeEndOfScript)
            {
                // The literal so far is the hint; the point stays at the break for the caller.
                m_token_length = uint32_t(m_position - m_token_text);
                // The column is moved over the opening quote and the text read so far before the
                // error is added, so that it agrees with the point's position at the break.
                m_column += uint32_t(m_position - m_token_start);
                g_parse_errors.AddAtPoint(kZVParseErrorUnterminatedLiteral, *this);
                r_type = t_type;
                m_last_type = t_type;
                return kZVParseStatusError;
            }
            // With escapes on, this step passes the backslash and the one below passes the
            // character after it, so an escaped quote does not end the literal. The token text
            // keeps the backslash; nothing is translated here.
            if (m_backslash_escapes && m_char == '\\')
            {
                // The escaped character is taken with the backslash unless it would be the line break or the
                // end, which still end the literal as an error.
                ZVTokenType t_next = CharClass(PeekNextChar());
                if (t_next != kZVTokenTypeLineBreak && t_next != kZVTokenTypeEndOfScript)
                    Advance(1);
            }
            Advance(1);
        }
        // The length is taken before the closing quote is passed. That is why the common
        // computation after the switch leaves quoted literals out.
        m_token_length = uint32_t(m_position - m_token_text);
        Advance(1);
        break;

    default:
        Advance(1);
        break;
    }

    if (t_type != kZVTokenTypeQuote)
        m_token_length = uint32_t(m_position - m_token_text);
    // SkipSpace has already brought the column to the token's start, so only the token's own units
    // are added. For a literal this includes the quotes: "ab" in quotes adds 4 although its token
    // length is 2.
    m_column += uint32_t(m_position - m_token_start);
    m_last_type = t_type;
    r_type = t_type;
    return kZVParseStatusNormal;
}

// Reads the next token across statement ends, including semicolons and close tags. After a close
// tag the token can be a piece of tag text, which the caller must be ready for.
ZVParseStatus ZVScriptPoint::NextSkippingLineEnds(ZVTokenType &r_type)
{
    ZVParseStatus t_status = Next(r_type);
    while (t_status == kZVParseStatusEndOfLine)
    {
        if (SkipToNextLine() == kZVParseStatusEndOfScript)
        {
            r_type = kZVTokenTypeEndOfScript;
            return kZVParseStatusEndOfScript;
        }
        t_status = Next(r_type);
    }
    return t_status;
}

// Goes back to the start of the last token, or, when already there, to the token before it. Only
// two starts are remembered, so two steps are the limit. The token is cleared as well, so Next
// must be called before the token is looked at again.
ZVParseStatus ZVScriptPoint::Backup()
{
    const unichar_t *t_target;
    if (m_position != m_token_start)
        t_target = m_token_start;
    else
    {
        // A second step lands on the token before; the token start moves with it, so that a third Backup
        // stays where it is rather than moving forward again.
        t_target = m_previous_token_start;
        m_token_start = m_previous_token_start;
    }
    if (m_last_type == kZVTokenTypeTagText && t_target == m_token_text)
    {
        // Tag text may span lines and ends at an open tag: reading it again must start outside the tags
        // and on its first line.
        m_in_tag_text = true;
        m_line = m_tag_line;
        m_column = m_tag_column;
    }
    else
    {
        // Counts the column back by the units between the two places: column 9 after a token of 4
        // units becomes 5. A target farther back than the column, which lies on an earlier line,
        // gives 0.
        uintptr_t t_back = uintptr_t(m_position - t_target);
        m_column = t_back < m_column ? uint32_t(m_column - t_back) : 0;
    }
    SetPosition(t_target);
    ClearToken();
    return kZVParseStatusNormal;
}

// Consumes the next token if its row in p_table has the given class and id, where id 0 accepts any
// id of the class. On a mismatch the point is backed up, so the caller can try something else with
// the same token. When Next itself does not answer normal, its status is passed on without a
// backup.
ZVParseStatus ZVScriptPoint::Skip(uint32_t p_table, ZVTokenClass p_class, uint32_t p_id)
{
    ZVTokenType t_type;
    ZVParseStatus t_status = Next(t_type);
    if (t_status != kZVParseStatusNormal)
        return t_status;
    // Only these kinds of token are looked up. Numbers, quoted literals and tag text go straight
    // to the backup.
    if (t_type == kZVTokenTypeOperator || t_type == kZVTokenTypeMinus || t_type == kZVTokenTypeLeftParen ||
        t_type == kZVTokenTypeRightParen || t_type == kZVTokenTypeIdentifier)
    {
        const ZVTokenEntry *t_row;
        if (Lookup(p_table, t_row) == kZVParseStatusNormal && t_row->token_class == p_class &&
            (p_id == 0 || t_row->id == p_id))
            return kZVParseStatusNormal;
    }
    Backup();
    return kZVParseStatusNoMatch;
}

ZVParseStatus ZVScriptPoint::SkipToNextLine()
{
    // Outside the tags there is no statement to skip: the text itself is the next token, and the
    // answer only says whether anything is left.
    if (m_in_tag_text)
        return m_position >= m_end ? kZVParseStatusEndOfScript : kZVParseStatusNormal;
    // A semicolon inside quotes does not end a statement: skipping over put "a;b"; beep stops
    // after the second one. A line break ends the skip even inside quotes, so an unclosed literal
    // costs one line at most.
    bool t_in_quotes = false;
    for (;;)
    {
        ZVTokenType t_class = CharClass(m_char);
        if (t_class == kZVTokenTypeEndOfScript)
            return kZVParseStatusEndOfScript;
        if (t_class == kZVTokenTypeLineBreak)
        {
            NewLine();
            m_token_start = m_position;
            return kZVParseStatusNormal;
        }
        if (!t_in_quotes && (t_class == kZVTokenTypeSemicolon || AtCloseTag()))
        {
            // Without a semicolon the condition above can only have been met by the close tag,
            // which is two units long and returns the point to text mode.
            bool t_close = t_class != kZVTokenTypeSemicolon;
            uint32_t t_units = t_close ? 2 : 1;
            m_column += t_units;
            Advance(t_units);
            // The next statement starts here, so that its column is measured from here.
            m_token_start = m_position;
            if (t_close)
                m_in_tag_text = true;
            return kZVParseStatusNormal;
        }
        if (t_class == kZVTokenTypeQuote)
            t_in_quotes = !t_in_quotes;
        m_column += m_width;
        Advance(1);
    }
}

// ---- Lookup.

bool ZVScriptPoint::ConvertToken(char *r_chars, uint32_t p_size, uint32_t &r_count) const
{
    // A quoted literal is never a keyword; neither is a token with a character the code page lacks, or
    // one longer than any keyword.
    if (m_last_type == kZVTokenTypeQuote || m_last_type == kZVTokenTypeTagText || m_token_length == 0 ||
        m_token_length >= p_size)
        return false;
    // The characters get no terminator, so callers must pass r_count along with them. With the
    // 64-byte buffers used below, a token of 63 units still fits and one of 64 is refused.
    for (uint32_t i = 0; i < m_token_length; i++)
    {
        char_t t_byte;
        if (!ZVUnicodeMapToNative(m_token_text[i], t_byte))
            return false;
        r_chars[i] = t_byte;
    }
    r_count = m_token_length;
    return true;
}

// Works on the current token, so it must come before a Backup or the next Next. r_row is set only
// when the answer is normal.
ZVParseStatus ZVScriptPoint::Lookup(uint32_t p_table, const ZVTokenEntry *&r_row)
{
    char t_chars[64];
    uint32_t t_count;
    if (!ConvertToken(t_chars, sizeof(t_chars), t_count))
        return kZVParseStatusNoMatch;
    const ZVTokenEntry *t_row = ZVTokenTableFind(p_table, t_chars, t_count);
    if (t_row == nullptr)
        return kZVParseStatusNoMatch;
    r_row = t_row;
    return kZVParseStatusNormal;
}

bool ZVScriptPoint::FindConstant(uint32_t &r_index)
{
    char t_chars[64];
    uint32_t t_count;
    if (!ConvertToken(t_chars, sizeof(t_chars), t_count))
        return false;
    // Binary search over kZVConstants, which must stay sorted in the order of
    // ZVTokenCompareKeyword or some names will not be found. With the 49 rows above, "pi" is
    // compared with row 24 "left", row 37 "seven" and then row 31, where it matches.
    uint32_t t_low = 0;
    uint32_t t_high = kZVConstantCount;
    while (t_low < t_high)
    {
        uint32_t t_middle = (t_low + t_high) / 2;
        int t_order = ZVTokenCompareKeyword(t_chars, t_count, kZVConstants[t_middle].name);
        if (t_order == 0)
        {
            r_index = t_middle;
            return true;
        }
        if (t_order < 0)
            t_high = t_middle;
        else
            t_low = t_middle + 1;
    }
    return false;
}

// Makes the value of row p_index. On success the caller owns r_value and must release it; an index
// beyond the table or a failed creation answers false.
bool ZVScriptPoint::CopyConstantValue(uint32_t p_index, ZVValueRef &r_value)
{
    if (p_index >= kZVConstantCount)
        return false;
    const ZVConstantEntry &t_row = kZVConstants[p_index];
    ZVValueRef t_value = nullptr;
    bool t_ok = false;
    switch (t_row.type)
    {
    case kZVConstantTypeReal:
    case kZVConstantTypeInfinity:
    {
        ZVNumberRef t_number;
        // The row for infinity holds 0 as its real value, so the value has to be chosen by type
        // and not read from the table.
        t_ok = ZVNumberCreateWithReal(t_row.type == kZVConstantTypeReal ? t_row.real_value : INFINITY, t_number);
        t_value = t_number;
        break;
    }
    case kZVConstantTypeInteger:
    {
        ZVNumberRef t_number;
        t_ok = ZVNumberCreateWithInteger(t_row.integer_value, t_number);
        t_value = t_number;
        break;
    }
    case kZVConstantTypeString:
    case kZVConstantTypeNul:
    {
        static const char_t s_nul = 0;
        ZVNameRef t_name;
        // The null constant is one zero character. It needs its own branch because strlen would
        // count a string holding only that character as empty.
        t_ok = t_row.type == kZVConstantTypeNul
                   ? ZVNameCreateWithNativeChars(&s_nul, 1, t_name)
                   : ZVNameCreateWithNativeChars(t_row.string_value, uint32_t(strlen(t_row.string_value)), t_name);
        t_value = t_name;
        break;
    }
    case kZVConstantTypeEmpty:
        t_value = ZVValueRetain(kZVEmptyString);
        t_ok = true;
        break;
    case kZVConstantTypeTrue:
        t_value = ZVValueRetain(kZVTrue);
        t_ok = true;
        break;
    case kZVConstantTypeFalse:
        t_value = ZVValueRetain(kZVFalse);
        t_ok = true;
        break;
    }
    if (!t_ok)
        return false;
    return ZVValueInterAndRelease(t_value, r_value);
}

ZVParseStatus ZVScriptPoint::LookupConstant(ZVExpression *&r_node)
{
    if (m_last_type == kZVTokenTypeQuote || m_last_type == kZVTokenTypeTagText)
        return kZVParseStatusNoMatch;
    // The handler is asked before the built-in table, so a constant declared in a script hides a
    // built-in one of the same name.
    if (m_handler != nullptr && s_scope != nullptr && s_scope->handler_find_constant != nullptr &&
        s_scope->handler_find_constant(m_handler, GetToken(), r_node))
        return kZVParseStatusNormal;
    uint32_t t_index;
    if (!FindConstant(t_index))
        return kZVParseStatusNoMatch;
    // Without the literal node class there is nothing to hand out: the word is then no constant here.
    if (s_scope == nullptr || s_scope->new_literal == nullptr)
        return kZVParseStatusNoMatch;
    ZVValueRef t_value;
    if (!CopyConstantValue(t_index, t_value))
        return kZVParseStatusError;
    // Our reference to the value is released right after the node is made, so new_literal has to
    // retain the value if the node keeps it.
    ZVExpression *t_node = s_scope->new_literal(t_value);
    ZVValueRelease(t_value);
    if (t_node == nullptr)
        return kZVParseStatusError;
    r_node = t_node;
    return kZVParseStatusNormal;
}

// Tells whether the token, taken as plain text, already equals the constant it names. "done" is
// such a word, since its value is "done"; "comma" is not, since its value is ",". Number
// constants, empty and null answer false.
bool ZVScriptPoint::TokenIsSelfConstant()
{
    uint32_t t_index;
    if (!FindConstant(t_index))
        return false;
    const ZVConstantEntry &t_row = kZVConstants[t_index];
    const char *t_text;
    switch (t_row.type)
    {
    case kZVConstantTypeString:
        t_text = t_row.string_value;
        break;
    case kZVConstantTypeTrue:
    case kZVConstantTypeFalse:
    case kZVConstantTypeInfinity:
        t_text = t_row.name;
        break;
    default:
        return false;
    }
    // The comparison is exact, so a token whose letter case differs from the table's text does not
    // match. The final test makes sure that the constant's text ends where the token does, so a
    // mere prefix is refused.
    uint32_t i = 0;
    for (; i < m_token_length; i++)
        if (t_text[i] == 0 || unichar_t(uint8_t(t_text[i])) != m_token_text[i])
            return false;
    return t_text[i] == 0;
}

// ---- The token as a value.

ZVNameRef ZVScriptPoint::GetToken()
{
    // The name is made on the first request and kept by the point. Callers get it without a
    // reference of their own: it lasts until the token is cleared by Next, Backup or a restart, so
    // whoever needs it longer must retain it.
    if (m_token_name == nullptr)
    {
        if (m_token_length == 0)
            return kZVEmptyName;
        if (!ZVNameCreateWithChars(m_token_text, m_token_length, m_token_name))
        {
            // The member is set back to null so that the next call tries again. The caller gets
            // the empty name and cannot tell this failure from an empty token.
            m_token_name = nullptr;
            return kZVEmptyName;
        }
    }
    return m_token_name;
}

ZVStringRef ZVScriptPoint::GetTokenString()
{
    return ZVNameGetString(GetToken());
}

// Compares without regard to case. Unlike Lookup it does not look at the token's type, so the
// contents of a quoted literal can match too.
bool ZVScriptPoint::TokenIs(const char *p_text)
{
    return ZVStringIsEqualToCString(GetTokenString(), p_text, kZVStringOptionCaselessNormalised);
}

// ---- Names while parsing.

ZVParseStatus ZVScriptPoint::FindVariable(ZVNameRef p_name, ZVVarRef *&r_node)
{
    if (s_scope == nullptr)
        return kZVParseStatusError;
    // With a handler the search goes through it alone, and its answer is final. The list is asked
    // directly only while the point is outside any handler.
    if (m_handler != nullptr)
        return s_scope->handler_find_variable != nullptr ? s_scope->handler_find_variable(m_handler, p_name, r_node)
                                                         : kZVParseStatusError;
    if (m_handler_list != nullptr && s_scope->list_find_script_variable != nullptr)
        return s_scope->list_find_script_variable(m_handler_list, p_name, false, r_node);
    return kZVParseStatusError;
}

ZVParseStatus ZVScriptPoint::FindOrCreateVariable(ZVNameRef p_name, ZVValueRef p_initial, ZVVarRef *&r_node)
{
    // An existing variable is answered as it is and p_initial is then ignored. A new one is
    // created in the same place that FindVariable searches first: the handler if there is one,
    // otherwise the list.
    if (FindVariable(p_name, r_node) == kZVParseStatusNormal)
        return kZVParseStatusNormal;
    if (s_scope == nullptr)
        return kZVParseStatusError;
    if (m_handler != nullptr)
        return s_scope->handler_add_local != nullptr ? s_scope->handler_add_local(m_handler, p_name, p_initial, r_node)
                                                     : kZVParseStatusError;
    if (m_handler_list != nullptr && s_scope->list_add_script_local != nullptr)
        return s_scope->list_add_script_local(m_handler_list, p_name, p_initial, r_node, true);
    return kZVParseStatusError;
}

// Passing no initial value makes a new handler local start out holding its own name, which lets an
// unquoted word stand for its own text.
ZVParseStatus ZVScriptPoint::FindOrCreateLiteralVariable(ZVNameRef p_name, ZVVarRef *&r_node)
{
    return FindOrCreateVariable(p_name, nullptr, r_node);
}
