// The foundation's Unicode layer: character properties under the engine's own property numbers,
// normalisation, case mapping and folding, comparison and search under the comparison options, collation,
// the grapheme rule and the 8-bit code pages. Texts come in as UTF-16 or native (Windows-1252) runs with
// their lengths; buffers handed back are allocated with ZVMemoryAllocate and owned by the caller.
#pragma once

#include "foundation/string.h"
#include "foundation/value.h"

typedef struct __ZVLocale *ZVLocaleRef;

// ---------------------------------------------------------------------------------------------------------
// Properties. The engine's numbers: 0-56 binary, 57-78 integer, 79 general category mask, 80 numeric value,
// 81-86 codepoint-valued, 87-94 string-valued.

typedef uint32_t ZVUnicodeProperty;
constexpr ZVUnicodeProperty kZVUnicodePropertyAlphabetic = 0;
constexpr ZVUnicodeProperty kZVUnicodePropertyIDContinue = 15;
constexpr ZVUnicodeProperty kZVUnicodePropertyIDStart = 16;
constexpr ZVUnicodeProperty kZVUnicodePropertyLowercase = 22;
constexpr ZVUnicodeProperty kZVUnicodePropertyUppercase = 30;
constexpr ZVUnicodeProperty kZVUnicodePropertyWhiteSpace = 31;
constexpr ZVUnicodeProperty kZVUnicodePropertyPosixAlnum = 44;
constexpr ZVUnicodeProperty kZVUnicodePropertyPosixBlank = 45;
constexpr ZVUnicodeProperty kZVUnicodePropertyPosixGraph = 46;
constexpr ZVUnicodeProperty kZVUnicodePropertyPosixPrint = 47;
constexpr ZVUnicodeProperty kZVUnicodePropertyPosixXDigit = 48;
constexpr ZVUnicodeProperty kZVUnicodePropertyLastBinary = 56;
constexpr ZVUnicodeProperty kZVUnicodePropertyBidiClass = 57;
constexpr ZVUnicodeProperty kZVUnicodePropertyGeneralCategory = 62;
constexpr ZVUnicodeProperty kZVUnicodePropertyGraphemeClusterBreak = 75;
constexpr ZVUnicodeProperty kZVUnicodePropertyGeneralCategoryMask = 79;
constexpr ZVUnicodeProperty kZVUnicodePropertyNumericValue = 80;
constexpr ZVUnicodeProperty kZVUnicodePropertyBidiMirroringGlyph = 81;
constexpr ZVUnicodeProperty kZVUnicodePropertySimpleCaseFolding = 82;
constexpr ZVUnicodeProperty kZVUnicodePropertySimpleLowercase = 83;
constexpr ZVUnicodeProperty kZVUnicodePropertySimpleTitlecase = 84;
constexpr ZVUnicodeProperty kZVUnicodePropertySimpleUppercase = 85;
constexpr ZVUnicodeProperty kZVUnicodePropertyBidiPairedBracket = 86;
constexpr ZVUnicodeProperty kZVUnicodePropertyAge = 87;
constexpr ZVUnicodeProperty kZVUnicodePropertyCaseFolding = 88;
constexpr ZVUnicodeProperty kZVUnicodePropertyISOComment = 89;
constexpr ZVUnicodeProperty kZVUnicodePropertyLowercaseMapping = 90;
constexpr ZVUnicodeProperty kZVUnicodePropertyName = 91;
constexpr ZVUnicodeProperty kZVUnicodePropertyTitlecaseMapping = 92;
constexpr ZVUnicodeProperty kZVUnicodePropertyUnicode1Name = 93;
constexpr ZVUnicodeProperty kZVUnicodePropertyUppercaseMapping = 94;
constexpr uint32_t kZVUnicodePropertyCount = 95;

bool ZVUnicodeGetBinaryProperty(codepoint_t p_codepoint, ZVUnicodeProperty p_property);
int32_t ZVUnicodeGetIntegerProperty(codepoint_t p_codepoint, ZVUnicodeProperty p_property);
// Property 80; NaN for any other property or a character without a numeric value.
double ZVUnicodeGetDoubleProperty(codepoint_t p_codepoint, ZVUnicodeProperty p_property);
// Properties 81-86; -1 for any other.
int32_t ZVUnicodeGetCodepointProperty(codepoint_t p_codepoint, ZVUnicodeProperty p_property);
// Properties 88, 90, 91, 93, 94: a zero-terminated buffer that stays valid until the next call; null for
// any other property.
const unichar_t *ZVUnicodeGetStringProperty(codepoint_t p_codepoint, ZVUnicodeProperty p_property);
// The long name of a value of a binary or integer property (0-79), as ICU names it; null when
// the property or value has no name.
const char *ZVUnicodeGetPropertyValueName(ZVUnicodeProperty p_property, int32_t p_value);

// Element kinds of ZVUnicodeGetPropertyOfChars.
enum ZVUnicodePropertyElementKind : uint32_t
{
    kZVUnicodeElementBool = 0,      // bool (one byte)
    kZVUnicodeElementUInt8 = 1,     // uint8_t
    kZVUnicodeElementUInt16 = 2,    // uint16_t
    kZVUnicodeElementInt32 = 3,     // int32_t, non-negative
    kZVUnicodeElementFloat = 4,     // float
    kZVUnicodeElementDouble = 5,    // double
    kZVUnicodeElementCodepoint = 6, // int32_t as ZVUnicodeGetCodepointProperty
    kZVUnicodeElementString = 7,    // const unichar_t *, each pointing into one shared buffer
};

// One value per code unit into r_values (an array of p_length elements of the kind); both units of a
// surrogate pair get the pair's value. False when an integer value does not fit the element kind. String
// elements point into the layer's string-property buffer and so are valid only until the next call.
bool ZVUnicodeGetPropertyOfChars(const unichar_t *p_chars, uint32_t p_length, ZVUnicodeProperty p_property,
                                 ZVUnicodePropertyElementKind p_kind, void *r_values);

bool ZVUnicodeIsAlphabetic(codepoint_t p_codepoint);
bool ZVUnicodeIsLowercase(codepoint_t p_codepoint);
bool ZVUnicodeIsUppercase(codepoint_t p_codepoint);
bool ZVUnicodeIsWhitespace(codepoint_t p_codepoint);
bool ZVUnicodeIsIdentifierStart(codepoint_t p_codepoint);
bool ZVUnicodeIsIdentifierContinue(codepoint_t p_codepoint);
bool ZVUnicodeIsHexDigit(codepoint_t p_codepoint);
bool ZVUnicodeIsAlphanumeric(codepoint_t p_codepoint);
bool ZVUnicodeIsBlank(codepoint_t p_codepoint);
bool ZVUnicodeIsGraphic(codepoint_t p_codepoint);
bool ZVUnicodeIsPrint(codepoint_t p_codepoint);
bool ZVUnicodeIsPunctuation(codepoint_t p_codepoint);
bool ZVUnicodeIsDecimalDigit(codepoint_t p_codepoint);
bool ZVUnicodeIsControl(codepoint_t p_codepoint);
// True when the codepoint's general category is in the mask (bit n for ICU's category number n).
bool ZVUnicodeCategoryTest(codepoint_t p_codepoint, uint32_t p_category_mask);

// ---------------------------------------------------------------------------------------------------------
// Normalisation and case. Each result is a new buffer (ZVMemoryAllocate) with a terminating zero unit that
// the length does not count; false on an ICU error (no buffer then) or no memory (error pending).

bool ZVUnicodeNormaliseNFC(const unichar_t *p_chars, uint32_t p_length, unichar_t *&r_chars, uint32_t &r_length);
bool ZVUnicodeNormaliseNFD(const unichar_t *p_chars, uint32_t p_length, unichar_t *&r_chars, uint32_t &r_length);
bool ZVUnicodeNormaliseNFKC(const unichar_t *p_chars, uint32_t p_length, unichar_t *&r_chars, uint32_t &r_length);
bool ZVUnicodeNormaliseNFKD(const unichar_t *p_chars, uint32_t p_length, unichar_t *&r_chars, uint32_t &r_length);
bool ZVUnicodeIsNormalisedNFC(const unichar_t *p_chars, uint32_t p_length);
bool ZVUnicodeIsNormalisedNFD(const unichar_t *p_chars, uint32_t p_length);
bool ZVUnicodeIsNormalisedNFKC(const unichar_t *p_chars, uint32_t p_length);
bool ZVUnicodeIsNormalisedNFKD(const unichar_t *p_chars, uint32_t p_length);

// Full, locale-sensitive mappings; a null locale means kZVDefaultLocale.
bool ZVUnicodeLowercase(ZVLocaleRef p_locale, const unichar_t *p_chars, uint32_t p_length, unichar_t *&r_chars,
                        uint32_t &r_length);
bool ZVUnicodeUppercase(ZVLocaleRef p_locale, const unichar_t *p_chars, uint32_t p_length, unichar_t *&r_chars,
                        uint32_t &r_length);
bool ZVUnicodeTitlecase(ZVLocaleRef p_locale, const unichar_t *p_chars, uint32_t p_length, unichar_t *&r_chars,
                        uint32_t &r_length);
// Each codepoint replaced by its simple lower-case mapping; the length never changes.
bool ZVUnicodeFold(const unichar_t *p_chars, uint32_t p_length, unichar_t *&r_chars, uint32_t &r_length);

// ---------------------------------------------------------------------------------------------------------
// Comparison and search through codepoint filters. Each text is a pointer to native bytes (p_*_native) or
// UTF-16 units and a length in those units. Offsets and lengths returned are in the text's own units.

// The difference of the first differing (filtered) codepoints, left minus right; else 1 when only the left
// has codepoints left, -1 when only the right does, 0 when both end together.
int32_t ZVUnicodeCompare(const void *p_left, uint32_t p_left_length, bool p_left_native, const void *p_right,
                         uint32_t p_right_length, bool p_right_native, ZVStringOptions p_options);

// The lengths of the longest matching start (end) of each text; true when the whole of the right text was
// matched.
bool ZVUnicodeSharedPrefix(const void *p_left, uint32_t p_left_length, bool p_left_native, const void *p_right,
                           uint32_t p_right_length, bool p_right_native, ZVStringOptions p_options,
                           uint32_t &r_left_match, uint32_t &r_right_match);
bool ZVUnicodeSharedSuffix(const void *p_left, uint32_t p_left_length, bool p_left_native, const void *p_right,
                           uint32_t p_right_length, bool p_right_native, ZVStringOptions p_options,
                           uint32_t &r_left_match, uint32_t &r_right_match);

// True when the text begins (ends) with the whole needle; r_text_match is the matched length in the text.
bool ZVUnicodeBeginsWith(const void *p_text, uint32_t p_text_length, bool p_text_native, const void *p_needle,
                         uint32_t p_needle_length, bool p_needle_native, ZVStringOptions p_options,
                         uint32_t &r_text_match);
bool ZVUnicodeEndsWith(const void *p_text, uint32_t p_text_length, bool p_text_native, const void *p_needle,
                       uint32_t p_needle_length, bool p_needle_native, ZVStringOptions p_options,
                       uint32_t &r_text_match);

// An empty text or needle finds nothing.
bool ZVUnicodeFirstIndexOf(const void *p_text, uint32_t p_text_length, bool p_text_native, const void *p_needle,
                           uint32_t p_needle_length, bool p_needle_native, ZVStringOptions p_options,
                           uint32_t &r_offset);
bool ZVUnicodeLastIndexOf(const void *p_text, uint32_t p_text_length, bool p_text_native, const void *p_needle,
                          uint32_t p_needle_length, bool p_needle_native, ZVStringOptions p_options,
                          uint32_t &r_offset);
bool ZVUnicodeContains(const void *p_text, uint32_t p_text_length, bool p_text_native, const void *p_needle,
                       uint32_t p_needle_length, bool p_needle_native, ZVStringOptions p_options);
bool ZVUnicodeFirstIndexOfChar(const unichar_t *p_text, uint32_t p_text_length, codepoint_t p_codepoint,
                               ZVStringOptions p_options, uint32_t &r_offset);
bool ZVUnicodeLastIndexOfChar(const unichar_t *p_text, uint32_t p_text_length, codepoint_t p_codepoint,
                              ZVStringOptions p_options, uint32_t &r_offset);
// The first code-unit offset at which the whole needle matches, and the length of text it matched.
bool ZVUnicodeFind(const void *p_text, uint32_t p_text_length, bool p_text_native, const void *p_needle,
                   uint32_t p_needle_length, bool p_needle_native, ZVStringOptions p_options, uint32_t &r_offset,
                   uint32_t &r_length);

// FNV-1a over the filtered codepoints as UTF-16 units, low byte first: texts equal under the option hash
// alike, and native text hashes like its UTF-16 form.
uint32_t ZVUnicodeHash(const unichar_t *p_chars, uint32_t p_length, ZVStringOptions p_options);
uint32_t ZVUnicodeHashText(const void *p_text, uint32_t p_length, bool p_native, ZVStringOptions p_options);

// "*" any run, "?" one codepoint, "[...]" a set ("!" first negates, "a-b" a range); both texts filtered
// under the options. Runs in time bounded by text length times pattern length.
bool ZVUnicodeWildcardMatch(const void *p_text, uint32_t p_text_length, bool p_text_native, const void *p_pattern,
                            uint32_t p_pattern_length, bool p_pattern_native, ZVStringOptions p_options);

// ---------------------------------------------------------------------------------------------------------
// Collation. Flags: bits 0-3 strength (1 primary, 2 secondary, 3 tertiary, 4 quaternary, 15 identical),
// bit 4 normalisation, bit 5 numeric collation, bit 6 alternate handling "shifted".

constexpr uint32_t kZVCollatorStrengthMask = 0x0F;
constexpr uint32_t kZVCollatorNormalise = 1u << 4;
constexpr uint32_t kZVCollatorNumeric = 1u << 5;
constexpr uint32_t kZVCollatorShifted = 1u << 6;

typedef struct __ZVUnicodeCollator *ZVUnicodeCollatorRef;

uint32_t ZVUnicodeCollateOptionsToFlags(ZVStringOptions p_options);
// The locale's collator (ICU's root collator when the locale has none); a null locale means the default.
bool ZVUnicodeCreateCollator(ZVLocaleRef p_locale, uint32_t p_flags, ZVUnicodeCollatorRef &r_collator);
// The collator of ICU's own default locale (worked out from the process's environment), at the secondary
// strength when caseless and the tertiary otherwise; false when ICU has none.
bool ZVUnicodeCreateProcessCollator(bool p_caseless, ZVUnicodeCollatorRef &r_collator);
void ZVUnicodeDestroyCollator(ZVUnicodeCollatorRef p_collator);
// r_result is -1, 0 or 1.
bool ZVUnicodeCollate(ZVLocaleRef p_locale, uint32_t p_flags, const unichar_t *p_left, uint32_t p_left_length,
                      const unichar_t *p_right, uint32_t p_right_length, int32_t &r_result);
bool ZVUnicodeCollateWith(ZVUnicodeCollatorRef p_collator, const unichar_t *p_left, uint32_t p_left_length,
                          const unichar_t *p_right, uint32_t p_right_length, int32_t &r_result);
// A new byte buffer (ZVMemoryAllocate) holding the sort key; keys compare with memcmp as the texts collate.
bool ZVUnicodeCreateSortKey(ZVLocaleRef p_locale, uint32_t p_flags, const unichar_t *p_chars, uint32_t p_length,
                            byte_t *&r_key, uint32_t &r_key_length);
// The same from a collator already made; the key's length counts the zero byte that ends it.
bool ZVUnicodeCollatorCreateSortKey(ZVUnicodeCollatorRef p_collator, const unichar_t *p_chars, uint32_t p_length,
                                    byte_t *&r_key, uint32_t &r_key_length);

// ---------------------------------------------------------------------------------------------------------
// Characters and code pages.

// Whether a character (grapheme cluster) boundary lies between the two codepoints.
bool ZVUnicodeIsGraphemeBreak(codepoint_t p_before, codepoint_t p_after);

// Byte to codepoint; every byte has one (the five undefined Windows-1252 bytes are the C1 controls).
codepoint_t ZVUnicodeMapFromWindows1252(byte_t p_byte);
// Codepoint to byte; false when the codepoint has no form in the code page.
bool ZVUnicodeMapToWindows1252(codepoint_t p_codepoint, byte_t &r_byte);
// A base letter and one combining mark to the one byte that holds both; false when none does.
bool ZVUnicodeComposeToWindows1252(codepoint_t p_base, codepoint_t p_mark, byte_t &r_byte);
codepoint_t ZVUnicodeMapFromMacRoman(byte_t p_byte);
bool ZVUnicodeMapToMacRoman(codepoint_t p_codepoint, byte_t &r_byte);
bool ZVUnicodeComposeToMacRoman(codepoint_t p_base, codepoint_t p_mark, byte_t &r_byte);
bool ZVUnicodeMapToISO885915(codepoint_t p_codepoint, byte_t &r_byte);
bool ZVUnicodeComposeToISO885915(codepoint_t p_base, codepoint_t p_mark, byte_t &r_byte);

bool ZVUnicodeIsCombiningMark(codepoint_t p_codepoint);
bool ZVUnicodeIsComplexScript(codepoint_t p_codepoint);
// 0 outside the classed ranges, else the range's class (1-3).
uint32_t ZVUnicodeGetTextClass(codepoint_t p_codepoint);

// Surrogate helpers shared by the layer and the string calls.
inline bool ZVUnicodeIsHighSurrogate(uint32_t p_unit)
{
    return p_unit >= 0xD800 && p_unit <= 0xDBFF;
}
inline bool ZVUnicodeIsLowSurrogate(uint32_t p_unit)
{
    return p_unit >= 0xDC00 && p_unit <= 0xDFFF;
}
inline codepoint_t ZVUnicodeCombineSurrogates(uint32_t p_high, uint32_t p_low)
{
    return 0x10000 + ((p_high - 0xD800) << 10) + (p_low - 0xDC00);
}
