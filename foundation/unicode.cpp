// The Unicode layer over ICU: properties, normalisation, case mapping and folding, comparison and search
// through codepoint filters, wildcard matching, collation, the grapheme rule and the 8-bit code pages.
#include "foundation/unicode.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "foundation/codepoint_filter.h"
#include "foundation/error.h"
#include "foundation/icu_shared_private.h"
#include "foundation/locale.h"
#include "foundation/memory.h"
#include "foundation/unicode_private.h"
#include "foundation/wildcard.h"

// ICU keeps each normaliser once made; NFC is built into the library, the others load data on first use.
static const UNormalizer2 *ZVUnicodeNormaliser(const UNormalizer2 *(*p_get)(UErrorCode *))
{
    // ICU functions do nothing when handed a status that already reports failure, so the status
    // must start as U_ZERO_ERROR.
    UErrorCode t_status = U_ZERO_ERROR;
    const UNormalizer2 *t_normaliser = p_get(&t_status);
    // Null tells the caller that the normaliser's data could not be loaded. The normalising and
    // checking functions turn that into false, and the codepoint search goes on without
    // normalising the sought codepoint.
    return U_SUCCESS(t_status) ? t_normaliser : nullptr;
}

// ICU's own case mappers, called as its u_strToLower and u_strToUpper call them. Those two share an object
// file with ICU's default locale, which would link its locale machinery into the programs (that machinery
// comes from the shared ICU instead); the mappers need only the locale's name for its case rules. These
// are ICU's internal entry points (ustr_imp.h), declared here as that header declares them.
U_NAMESPACE_BEGIN
class BreakIterator;
class Edits;
U_NAMESPACE_END
typedef int32_t U_CALLCONV ZVIcuStringCaseMapper(int32_t p_case_locale, uint32_t p_options,
                                                 icu::BreakIterator *p_iterator, char16_t *p_buffer,
                                                 int32_t p_capacity, const char16_t *p_source,
                                                 int32_t p_source_length, icu::Edits *p_edits,
                                                 UErrorCode &x_status);
// The same function type describes both mappers, so either can be handed to
// ustrcase_mapWithOverlap as its p_mapper. BreakIterator and Edits appear only as pointers, which
// is why forward declarations are enough.
U_CFUNC ZVIcuStringCaseMapper ustrcase_internalToLower;
U_CFUNC ZVIcuStringCaseMapper ustrcase_internalToUpper;
U_CFUNC int32_t ustrcase_mapWithOverlap(int32_t p_case_locale, uint32_t p_options, icu::BreakIterator *p_iterator,
                                        char16_t *p_buffer, int32_t p_capacity, const char16_t *p_source,
                                        int32_t p_source_length, ZVIcuStringCaseMapper *p_mapper,
                                        UErrorCode &x_status);
// Turns a locale name into the small integer that the mappers take as p_case_locale, which picks
// out the few languages with case rules of their own, such as Turkish with its dotted and dotless
// i.
U_CAPI int32_t U_EXPORT2 ucase_getCaseLocale(const char *p_locale);

// The case rules of a locale name, as ICU's string case mapping picks them (an empty name is the root's).
static constexpr int32_t kZVIcuRootCaseLocale = 1;

// The mapper is a template argument rather than a parameter, so each instantiation is an ordinary
// function of the ZVUnicodeCaseMapping shape. It can then be passed to ZVUnicodeMapCase in the
// same way as the shared ICU's title mapping.
template <ZVIcuStringCaseMapper *Mapper>
static int32_t ZVUnicodeIcuMapCase(unichar_t *p_buffer, int32_t p_capacity, const unichar_t *p_chars,
                                   int32_t p_length, const char *p_locale, UErrorCode *x_status)
{
    // The name must not be null, since its first character is read here. An empty name skips the
    // lookup and takes the root rules.
    int32_t t_case_locale = *p_locale == '\0' ? kZVIcuRootCaseLocale : ucase_getCaseLocale(p_locale);
    // No options, no break iterator and no edit record are needed for lower and upper case. The
    // result is the full length the mapping needs, even when that exceeds p_capacity, which
    // ZVUnicodeFillBuffer relies on to size its second try.
    return ustrcase_mapWithOverlap(t_case_locale, 0, nullptr, p_buffer, p_capacity, p_chars, p_length, Mapper,
                                   *x_status);
}

// The string-property answer; reused by every call, as callers are told.
static constexpr int32_t kZVStringPropertyCapacity = 256;
// Each call to ZVUnicodeGetStringProperty overwrites this one buffer, and all threads share it. A
// value that must outlive the next call has to be copied first, as ZVUnicodeGetPropertyOfChars
// does.
static unichar_t s_string_property[kZVStringPropertyCapacity];

bool ZVUnicodeInitialize()
{
    // ICU needs no start: its data comes from the system's shared data library, linked to the project's
    // libraries and tests, opened on first use by the shipped programs that hold ICU itself
    // (foundation/static/icu_shared_data.cpp).
    return true;
}

// Initialisation acquires nothing here, so there is nothing to release.
void ZVUnicodeFinalize()
{
}

icu::UnicodeString ZVUnicodeToICUString(const unichar_t *p_chars, uint32_t p_length)
{
    // This constructor copies the characters, so the result does not depend on p_chars afterwards.
    // ICU lengths are signed, so p_length must not exceed INT32_MAX; the same holds for the other
    // lengths cast to int32_t in these functions.
    return icu::UnicodeString(p_chars, int32_t(p_length));
}

// Hands the caller a new zero-terminated buffer to free with ZVMemoryDeallocate. An empty string
// still gets a buffer, holding just the terminator, and the outputs are left untouched when
// allocation fails.
bool ZVUnicodeFromICUString(const icu::UnicodeString &p_string, unichar_t *&r_chars, uint32_t &r_length)
{
    int32_t t_length = p_string.length();
    unichar_t *t_chars;
    if (!ZVMemoryAllocate((size_t(t_length) + 1) * sizeof(unichar_t), t_chars))
        return false;
    // An empty or bogus ICU string may have no buffer to read from, so the copy is skipped for it.
    if (t_length > 0)
        std::memcpy(t_chars, p_string.getBuffer(), size_t(t_length) * sizeof(unichar_t));
    t_chars[t_length] = 0;
    r_chars = t_chars;
    r_length = uint32_t(t_length);
    return true;
}

// Runs an ICU call that fills a caller's buffer, first with a guessed capacity and again with the length
// ICU asks for when that was too small. The result carries a zero terminator that its length leaves out.
template <typename Fill>
static bool ZVUnicodeFillBuffer(uint32_t p_guess, Fill p_fill, unichar_t *&r_chars, uint32_t &r_length)
{
    // One unit beyond the guess is kept back for the terminator, and ICU is told only about the
    // rest. The terminator written at the end therefore has room even when the text fills the
    // whole capacity.
    uint32_t t_capacity = p_guess + 1;
    unichar_t *t_chars;
    if (!ZVMemoryAllocate(size_t(t_capacity) * sizeof(unichar_t), t_chars))
        return false;
    UErrorCode t_status = U_ZERO_ERROR;
    int32_t t_length = p_fill(t_chars, int32_t(t_capacity - 1), t_status);
    // On overflow ICU returns the length it needs. Upper-casing five U+00DF letters starts with a
    // guess of 5 + 4 = 9 units; ICU overflows and reports 10, so the second buffer has 11 units,
    // of which 10 are offered, and the result "SSSSSSSSSS" fits exactly.
    if (t_status == U_BUFFER_OVERFLOW_ERROR && t_length >= 0)
    {
        ZVMemoryDeallocate(t_chars);
        t_capacity = uint32_t(t_length) + 1;
        if (!ZVMemoryAllocate(size_t(t_capacity) * sizeof(unichar_t), t_chars))
            return false;
        // The overflow status has to be cleared, because ICU would return at once if it were
        // passed in again.
        t_status = U_ZERO_ERROR;
        t_length = p_fill(t_chars, int32_t(t_capacity - 1), t_status);
    }
    // A result that exactly fills the offered capacity comes with ICU's not-terminated warning,
    // which is not a failure. The length test keeps the terminator inside the buffer whatever the
    // fill function returned.
    if (U_FAILURE(t_status) || t_length < 0 || uint32_t(t_length) >= t_capacity)
    {
        ZVMemoryDeallocate(t_chars);
        return false;
    }
    t_chars[t_length] = 0;
    // The outputs are assigned only on success, and the caller then owns the buffer.
    r_chars = t_chars;
    r_length = uint32_t(t_length);
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Properties.

bool ZVUnicodeGetBinaryProperty(codepoint_t p_codepoint, ZVUnicodeProperty p_property)
{
    // The property enumeration is ordered with the binary properties first, so one comparison
    // tells the kinds apart. The value also indexes kZVUnicodePropertyMap, so the enumeration and
    // the map have to change together.
    if (p_property > kZVUnicodePropertyLastBinary)
        return false;
    return u_hasBinaryProperty(UChar32(p_codepoint), UProperty(kZVUnicodePropertyMap[p_property]));
}

int32_t ZVUnicodeGetIntegerProperty(codepoint_t p_codepoint, ZVUnicodeProperty p_property)
{
    // The mask is one bit at the position of the general category. For "A", whose category
    // U_UPPERCASE_LETTER is 1, the answer is 1 << 1 = 2.
    if (p_property == kZVUnicodePropertyGeneralCategoryMask)
        return int32_t(U_GET_GC_MASK(UChar32(p_codepoint)));
    // Properties after the mask have numeric, codepoint or string values. They give 0 here, which
    // cannot be told apart from a real value of 0.
    if (p_property > kZVUnicodePropertyGeneralCategoryMask)
        return 0;
    return u_getIntPropertyValue(UChar32(p_codepoint), UProperty(kZVUnicodePropertyMap[p_property]));
}

// NaN means that there is no number, either because the property is a different one or because the
// codepoint has no numeric value. Zero is left free for real zeros, so callers must test with
// isnan rather than compare. U+00BD gives 0.5.
double ZVUnicodeGetDoubleProperty(codepoint_t p_codepoint, ZVUnicodeProperty p_property)
{
    if (p_property != kZVUnicodePropertyNumericValue)
        return std::numeric_limits<double>::quiet_NaN();
    double t_value = u_getNumericValue(UChar32(p_codepoint));
    // ICU marks a missing value with an ordinary negative number, which would pass for a result if
    // it were returned as it is.
    if (t_value == U_NO_NUMERIC_VALUE)
        return std::numeric_limits<double>::quiet_NaN();
    return t_value;
}

// These are the one-to-one mappings. ICU returns the codepoint itself when it has no mapping, so
// -1 means that the property is not of this kind. U+00DF has no single uppercase codepoint and
// comes back unchanged, while its full mapping "SS" comes from the string property.
int32_t ZVUnicodeGetCodepointProperty(codepoint_t p_codepoint, ZVUnicodeProperty p_property)
{
    UChar32 t_codepoint = UChar32(p_codepoint);
    switch (p_property)
    {
    case kZVUnicodePropertyBidiMirroringGlyph:
        return u_charMirror(t_codepoint);
    case kZVUnicodePropertySimpleCaseFolding:
        return u_foldCase(t_codepoint, U_FOLD_CASE_DEFAULT);
    case kZVUnicodePropertySimpleLowercase:
        return u_tolower(t_codepoint);
    case kZVUnicodePropertySimpleTitlecase:
        return u_totitle(t_codepoint);
    case kZVUnicodePropertySimpleUppercase:
        return u_toupper(t_codepoint);
    case kZVUnicodePropertyBidiPairedBracket:
        return u_getBidiPairedBracket(t_codepoint);
    default:
        return -1;
    }
}

// Fills the shared buffer with a string property; false when the property gives none.
static bool ZVUnicodeFillStringProperty(codepoint_t p_codepoint, ZVUnicodeProperty p_property,
                                        unichar_t *r_buffer, int32_t p_capacity)
{
    UChar t_source[2];
    int32_t t_source_length = 0;
    UBool t_error = false;
    // The checked append sets t_error for a value that is no codepoint, such as 0x110000. The
    // source is then emptied, so the case mappings give an empty string instead of reading unset
    // units.
    U16_APPEND(t_source, t_source_length, 2, UChar32(p_codepoint), t_error);
    if (t_error)
        t_source_length = 0;

    UErrorCode t_status = U_ZERO_ERROR;
    int32_t t_length = 0;
    switch (p_property)
    {
    case kZVUnicodePropertyCaseFolding:
        // The case mappings are offered one unit less than the buffer holds, which leaves space
        // for the terminator. The empty locale name in the two cases below selects the root rules,
        // so the answers do not vary with the user's locale.
        t_length = u_strFoldCase(r_buffer, p_capacity - 1, t_source, t_source_length, U_FOLD_CASE_DEFAULT,
                                 &t_status);
        break;
    case kZVUnicodePropertyLowercaseMapping:
        t_length = ZVUnicodeIcuMapCase<ustrcase_internalToLower>(r_buffer, p_capacity - 1, t_source,
                                                                 t_source_length, "", &t_status);
        break;
    case kZVUnicodePropertyUppercaseMapping:
        t_length = ZVUnicodeIcuMapCase<ustrcase_internalToUpper>(r_buffer, p_capacity - 1, t_source,
                                                                 t_source_length, "", &t_status);
        break;
    case kZVUnicodePropertyName:
    case kZVUnicodePropertyUnicode1Name: {
        // ICU writes names as char, so they go through a local buffer and are widened unit by
        // unit. A name longer than the target would be cut to fit, and a failed lookup gives an
        // empty name.
        char t_name[kZVStringPropertyCapacity];
        UCharNameChoice t_choice =
            p_property == kZVUnicodePropertyName ? U_UNICODE_CHAR_NAME : U_UNICODE_10_CHAR_NAME;
        int32_t t_name_length =
            u_charName(UChar32(p_codepoint), t_choice, t_name, int32_t(sizeof(t_name)) - 1, &t_status);
        if (U_FAILURE(t_status))
            t_name_length = 0;
        if (t_name_length > p_capacity - 1)
            t_name_length = p_capacity - 1;
        // Character names are invariant ASCII.
        for (int32_t i = 0; i < t_name_length; i++)
            r_buffer[i] = unichar_t(static_cast<unsigned char>(t_name[i]));
        r_buffer[t_name_length] = 0;
        return true;
    }
    default:
        return false;
    }
    // An overflow counts as a failure too. ICU's length may then be larger than the buffer, so it
    // is reset to 0 before it is used as the index of the terminator.
    if (U_FAILURE(t_status))
        t_length = 0;
    r_buffer[t_length] = 0;
    return true;
}

// Null means that the property is not a string property. A string property with no value for this
// codepoint, or one whose lookup failed, gives an empty string instead.
const unichar_t *ZVUnicodeGetStringProperty(codepoint_t p_codepoint, ZVUnicodeProperty p_property)
{
    if (!ZVUnicodeFillStringProperty(p_codepoint, p_property, s_string_property, kZVStringPropertyCapacity))
        return nullptr;
    return s_string_property;
}

const char *ZVUnicodeGetPropertyValueName(ZVUnicodeProperty p_property, int32_t p_value)
{
    if (p_property > kZVUnicodePropertyGeneralCategoryMask)
        return nullptr;
    // Returns ICU's long name, such as "Uppercase_Letter" for general category 1, and null when
    // ICU has no name for the value. The string belongs to ICU and must not be freed.
    return u_getPropertyValueName(UProperty(kZVUnicodePropertyMap[p_property]), p_value, U_LONG_PROPERTY_NAME);
}

// The integer a property gives for the element kinds that take integers: binary properties give 0 or 1.
static int64_t ZVUnicodeGetPropertyAsInteger(codepoint_t p_codepoint, ZVUnicodeProperty p_property)
{
    // The tests walk up the order of the enumeration: binary, then integer up to the mask, then
    // the codepoint properties. A property added outside its group would be sent to the wrong
    // getter. What is left has no integer form and gives -1, which the unsigned and int32 elements
    // reject.
    if (p_property <= kZVUnicodePropertyLastBinary)
        return ZVUnicodeGetBinaryProperty(p_codepoint, p_property) ? 1 : 0;
    // Going through uint32_t keeps the widening to 64 bits from extending a sign, so a category
    // mask can never look like the -1 that means no integer.
    if (p_property <= kZVUnicodePropertyGeneralCategoryMask)
        return uint32_t(ZVUnicodeGetIntegerProperty(p_codepoint, p_property));
    if (p_property >= kZVUnicodePropertyBidiMirroringGlyph && p_property <= kZVUnicodePropertyBidiPairedBracket)
        return ZVUnicodeGetCodepointProperty(p_codepoint, p_property);
    return -1;
}

// Stores one element of the kind for the codepoint at index r_values[p_index]; false when the value does not
// fit the kind.
static bool ZVUnicodeStorePropertyElement(codepoint_t p_codepoint, ZVUnicodeProperty p_property,
                                          ZVUnicodePropertyElementKind p_kind, void *r_values, uint32_t p_index)
{
    switch (p_kind)
    {
    case kZVUnicodeElementBool:
        // The -1 for a property without an integer form becomes false here, and the call still
        // succeeds, unlike the integer kinds below.
        static_cast<bool *>(r_values)[p_index] = ZVUnicodeGetPropertyAsInteger(p_codepoint, p_property) > 0;
        return true;
    case kZVUnicodeElementUInt8: {
        int64_t t_value = ZVUnicodeGetPropertyAsInteger(p_codepoint, p_property);
        // Values are refused rather than truncated. The category mask of "A" is 2 and fits a byte,
        // but that of a decimal digit, category 9, is 1 << 9 = 512, which fails here and needs the
        // 16-bit kind.
        if (t_value < 0 || t_value > 0xFF)
            return false;
        static_cast<uint8_t *>(r_values)[p_index] = uint8_t(t_value);
        return true;
    }
    case kZVUnicodeElementUInt16: {
        int64_t t_value = ZVUnicodeGetPropertyAsInteger(p_codepoint, p_property);
        if (t_value < 0 || t_value > 0xFFFF)
            return false;
        static_cast<uint16_t *>(r_values)[p_index] = uint16_t(t_value);
        return true;
    }
    case kZVUnicodeElementInt32: {
        int64_t t_value = ZVUnicodeGetPropertyAsInteger(p_codepoint, p_property);
        if (t_value < 0 || t_value > INT32_MAX)
            return false;
        static_cast<int32_t *>(r_values)[p_index] = int32_t(t_value);
        return true;
    }
    case kZVUnicodeElementFloat:
        // A property other than the numeric value stores NaN and counts as success, so the caller
        // sees the mismatch in the element and not in the return value.
        static_cast<float *>(r_values)[p_index] = float(ZVUnicodeGetDoubleProperty(p_codepoint, p_property));
        return true;
    case kZVUnicodeElementDouble:
        static_cast<double *>(r_values)[p_index] = ZVUnicodeGetDoubleProperty(p_codepoint, p_property);
        return true;
    case kZVUnicodeElementCodepoint:
        // The codepoint kind stores -1 for a property that is not a codepoint mapping, and that
        // too counts as success.
        static_cast<int32_t *>(r_values)[p_index] = ZVUnicodeGetCodepointProperty(p_codepoint, p_property);
        return true;
    default:
        return false;
    }
}

// Writes one element per UTF-16 unit, so r_values must have room for p_length elements of the
// given kind. Both units of a surrogate pair receive the value of the whole codepoint, which keeps
// the array index equal to the text index. With string elements the caller owns each non-null
// copy.
bool ZVUnicodeGetPropertyOfChars(const unichar_t *p_chars, uint32_t p_length, ZVUnicodeProperty p_property,
                                 ZVUnicodePropertyElementKind p_kind, void *r_values)
{
    if (p_kind > kZVUnicodeElementString)
        return false;
    uint32_t i = 0;
    while (i < p_length)
    {
        codepoint_t t_codepoint = p_chars[i];
        uint32_t t_units = 1;
        // An unpaired surrogate, including a high one at the very end of the text, is looked up by
        // its own value and takes one element.
        if (ZVUnicodeIsHighSurrogate(t_codepoint) && i + 1 < p_length && ZVUnicodeIsLowSurrogate(p_chars[i + 1]))
        {
            t_codepoint = ZVUnicodeCombineSurrogates(p_chars[i], p_chars[i + 1]);
            t_units = 2;
        }
        for (uint32_t j = 0; j < t_units; j++)
        {
            if (p_kind == kZVUnicodeElementString)
            {
                // Each element owns its own copy: one shared buffer would leave every element pointing at the
                // last character's value.
                const unichar_t *t_value = ZVUnicodeGetStringProperty(t_codepoint, p_property);
                // The copy stays null when the property is not a string property, so every element
                // is written either way.
                unichar_t *t_copy = nullptr;
                if (t_value != nullptr)
                {
                    size_t t_size = (std::char_traits<unichar_t>::length(t_value) + 1) * sizeof(unichar_t);
                    if (!ZVMemoryAllocateCopy(t_value, t_size, t_copy))
                    {
                        // Elements 0 to i + j - 1 are already filled, including the first half of
                        // a pair when j is 1. They are freed here, so after a failure the caller
                        // must not use or free the contents of the array.
                        for (uint32_t k = 0; k < i + j; k++)
                            ZVMemoryDeallocate(static_cast<unichar_t **>(r_values)[k]);
                        return false;
                    }
                }
                static_cast<unichar_t **>(r_values)[i + j] = t_copy;
            }
            else if (!ZVUnicodeStorePropertyElement(t_codepoint, p_property, p_kind, r_values, i + j))
                return false;
        }
        i += t_units;
    }
    return true;
}

bool ZVUnicodeIsAlphabetic(codepoint_t p_codepoint)
{
    return u_hasBinaryProperty(UChar32(p_codepoint), UCHAR_ALPHABETIC);
}

bool ZVUnicodeIsLowercase(codepoint_t p_codepoint)
{
    return u_hasBinaryProperty(UChar32(p_codepoint), UCHAR_LOWERCASE);
}

bool ZVUnicodeIsUppercase(codepoint_t p_codepoint)
{
    return u_hasBinaryProperty(UChar32(p_codepoint), UCHAR_UPPERCASE);
}

bool ZVUnicodeIsWhitespace(codepoint_t p_codepoint)
{
    return u_hasBinaryProperty(UChar32(p_codepoint), UCHAR_WHITE_SPACE);
}

// Underscore is not an identifier start in Unicode but does continue one, so a syntax that allows
// a leading underscore has to test for it separately.
bool ZVUnicodeIsIdentifierStart(codepoint_t p_codepoint)
{
    return u_hasBinaryProperty(UChar32(p_codepoint), UCHAR_ID_START);
}

bool ZVUnicodeIsIdentifierContinue(codepoint_t p_codepoint)
{
    return u_hasBinaryProperty(UChar32(p_codepoint), UCHAR_ID_CONTINUE);
}

// ICU's POSIX hex class also takes fullwidth letters and the decimal digits of other scripts. A
// true answer therefore does not mean that the character is one of the ASCII digits or letters.
bool ZVUnicodeIsHexDigit(codepoint_t p_codepoint)
{
    return u_hasBinaryProperty(UChar32(p_codepoint), UCHAR_POSIX_XDIGIT);
}

bool ZVUnicodeIsAlphanumeric(codepoint_t p_codepoint)
{
    return u_hasBinaryProperty(UChar32(p_codepoint), UCHAR_POSIX_ALNUM);
}

// Blank covers the tab and the space separators but not line breaks, which ZVUnicodeIsWhitespace
// does accept.
bool ZVUnicodeIsBlank(codepoint_t p_codepoint)
{
    return u_hasBinaryProperty(UChar32(p_codepoint), UCHAR_POSIX_BLANK);
}

bool ZVUnicodeIsGraphic(codepoint_t p_codepoint)
{
    return u_hasBinaryProperty(UChar32(p_codepoint), UCHAR_POSIX_GRAPH);
}

// Differs from ZVUnicodeIsGraphic in taking the space separators: U+0020 is printable but not
// graphic. Controls such as tab are neither.
bool ZVUnicodeIsPrint(codepoint_t p_codepoint)
{
    return u_hasBinaryProperty(UChar32(p_codepoint), UCHAR_POSIX_PRINT);
}

// Tests the punctuation categories alone. Symbols have categories of their own, so "+" and "$" are
// not punctuation here, although C's ispunct accepts them.
bool ZVUnicodeIsPunctuation(codepoint_t p_codepoint)
{
    return ZVUnicodeCategoryTest(p_codepoint, U_GC_P_MASK);
}

// True for the decimal digits of every script, for example U+0660, so subtracting "0" from an
// accepted codepoint does not in general give its value.
bool ZVUnicodeIsDecimalDigit(codepoint_t p_codepoint)
{
    return u_charType(UChar32(p_codepoint)) == U_DECIMAL_DIGIT_NUMBER;
}

bool ZVUnicodeIsControl(codepoint_t p_codepoint)
{
    return u_charType(UChar32(p_codepoint)) == U_CONTROL_CHAR;
}

// The mask has one bit per general category, in the layout of ICU's U_GC_..._MASK constants, and
// the answer is true when the codepoint's category is among the bits set. A mask of 0 matches
// nothing.
bool ZVUnicodeCategoryTest(codepoint_t p_codepoint, uint32_t p_category_mask)
{
    return (U_GET_GC_MASK(UChar32(p_codepoint)) & p_category_mask) != 0;
}

// ---------------------------------------------------------------------------------------------------------
// Normalisation and case.

static bool ZVUnicodeNormalise(const UNormalizer2 *p_normalizer, const unichar_t *p_chars, uint32_t p_length,
                               unichar_t *&r_chars, uint32_t &r_length)
{
    if (p_normalizer == nullptr)
        return false;
    return ZVUnicodeFillBuffer(
        p_length + p_length / 2 + 4,
        [&](unichar_t *p_buffer, int32_t p_capacity, UErrorCode &x_status) {
            return unorm2_normalize(p_normalizer, p_chars, int32_t(p_length), p_buffer, p_capacity, &x_status);
        },
        r_chars, r_length);
}

bool ZVUnicodeNormaliseNFC(const unichar_t *p_chars, uint32_t p_length, unichar_t *&r_chars, uint32_t &r_length)
{
    return ZVUnicodeNormalise(ZVUnicodeNormaliser(unorm2_getNFCInstance), p_chars, p_length, r_chars, r_length);
}

bool ZVUnicodeNormaliseNFD(const unichar_t *p_chars, uint32_t p_length, unichar_t *&r_chars, uint32_t &r_length)
{
    return ZVUnicodeNormalise(ZVUnicodeNormaliser(unorm2_getNFDInstance), p_chars, p_length, r_chars, r_length);
}

bool ZVUnicodeNormaliseNFKC(const unichar_t *p_chars, uint32_t p_length, unichar_t *&r_chars, uint32_t &r_length)
{
    return ZVUnicodeNormalise(ZVUnicodeNormaliser(unorm2_getNFKCInstance), p_chars, p_length, r_chars, r_length);
}

bool ZVUnicodeNormaliseNFKD(const unichar_t *p_chars, uint32_t p_length, unichar_t *&r_chars, uint32_t &r_length)
{
    return ZVUnicodeNormalise(ZVUnicodeNormaliser(unorm2_getNFKDInstance), p_chars, p_length, r_chars, r_length);
}

// False means either that the text is not normalised or that ICU could not tell. A caller that
// normalises on false stays correct in both cases.
static bool ZVUnicodeIsNormalised(const UNormalizer2 *p_normalizer, const unichar_t *p_chars, uint32_t p_length)
{
    if (p_normalizer == nullptr)
        return false;
    UErrorCode t_status = U_ZERO_ERROR;
    UBool t_result = unorm2_isNormalized(p_normalizer, p_chars, int32_t(p_length), &t_status);
    return U_SUCCESS(t_status) && t_result;
}

bool ZVUnicodeIsNormalisedNFC(const unichar_t *p_chars, uint32_t p_length)
{
    return ZVUnicodeIsNormalised(ZVUnicodeNormaliser(unorm2_getNFCInstance), p_chars, p_length);
}

bool ZVUnicodeIsNormalisedNFD(const unichar_t *p_chars, uint32_t p_length)
{
    return ZVUnicodeIsNormalised(ZVUnicodeNormaliser(unorm2_getNFDInstance), p_chars, p_length);
}

bool ZVUnicodeIsNormalisedNFKC(const unichar_t *p_chars, uint32_t p_length)
{
    return ZVUnicodeIsNormalised(ZVUnicodeNormaliser(unorm2_getNFKCInstance), p_chars, p_length);
}

bool ZVUnicodeIsNormalisedNFKD(const unichar_t *p_chars, uint32_t p_length)
{
    return ZVUnicodeIsNormalised(ZVUnicodeNormaliser(unorm2_getNFKDInstance), p_chars, p_length);
}

// The ICU name of the locale, the default one for none; null, with an error pending, when the name needs
// the shared ICU and it cannot be opened.
static const char *ZVUnicodeLocaleName(ZVLocaleRef p_locale)
{
    // An empty name, used when there is no default locale either, means the root locale to ICU.
    // Null is kept for failure, so callers must test for null and not for emptiness.
    if (p_locale == nullptr)
        p_locale = kZVDefaultLocale;
    if (p_locale == nullptr)
        return "";
    return ZVLocaleGetICUName(p_locale);
}

// The shape of the ICU calls that map case under a locale's rules.
typedef int32_t (*ZVUnicodeCaseMapping)(unichar_t *p_buffer, int32_t p_capacity, const unichar_t *p_chars,
                                        int32_t p_length, const char *p_locale, UErrorCode *x_status);

static bool ZVUnicodeMapCase(ZVUnicodeCaseMapping p_mapping, ZVLocaleRef p_locale, const unichar_t *p_chars,
                             uint32_t p_length, unichar_t *&r_chars, uint32_t &r_length)
{
    const char *t_locale = ZVUnicodeLocaleName(p_locale);
    if (t_locale == nullptr)
        return false;
    return ZVUnicodeFillBuffer(
        p_length + 4,
        [&](unichar_t *p_buffer, int32_t p_capacity, UErrorCode &x_status) {
            return p_mapping(p_buffer, p_capacity, p_chars, int32_t(p_length), t_locale, &x_status);
        },
        r_chars, r_length);
}

bool ZVUnicodeLowercase(ZVLocaleRef p_locale, const unichar_t *p_chars, uint32_t p_length, unichar_t *&r_chars,
                        uint32_t &r_length)
{
    return ZVUnicodeMapCase(ZVUnicodeIcuMapCase<ustrcase_internalToLower>, p_locale, p_chars, p_length, r_chars,
                            r_length);
}

bool ZVUnicodeUppercase(ZVLocaleRef p_locale, const unichar_t *p_chars, uint32_t p_length, unichar_t *&r_chars,
                        uint32_t &r_length)
{
    return ZVUnicodeMapCase(ZVUnicodeIcuMapCase<ustrcase_internalToUpper>, p_locale, p_chars, p_length, r_chars,
                            r_length);
}

bool ZVUnicodeTitlecase(ZVLocaleRef p_locale, const unichar_t *p_chars, uint32_t p_length, unichar_t *&r_chars,
                        uint32_t &r_length)
{
    // Without a break iterator of its own, ICU finds the words with the locale's word breaks, which the
    // shared ICU reads.
    const ZVIcuLocaleFunctions *t_icu = ZVIcuGetLocaleFunctions();
    // Checked before any mapping, because the lambda below calls through the function table
    // without testing it.
    if (t_icu == nullptr)
        return false;
    // A lambda that captures nothing converts to the plain function pointer that ZVUnicodeMapCase
    // takes. It cannot carry t_icu with it, so it asks for the table again.
    ZVUnicodeCaseMapping t_title = [](unichar_t *p_buffer, int32_t p_capacity, const unichar_t *p_source,
                                      int32_t p_source_length, const char *p_locale_name, UErrorCode *x_status) {
        return ZVIcuGetLocaleFunctions()->to_title(p_buffer, p_capacity, p_source, p_source_length, nullptr,
                                                   p_locale_name, x_status);
    };
    return ZVUnicodeMapCase(t_title, p_locale, p_chars, p_length, r_chars, r_length);
}

// Folds by simple lowercase, one codepoint to one codepoint and without a locale. It is not
// Unicode case folding: U+00DF stays as it is here, where the full folding gives "ss".
bool ZVUnicodeFold(const unichar_t *p_chars, uint32_t p_length, unichar_t *&r_chars, uint32_t &r_length)
{
    // Simple mappings keep a codepoint in its plane, so the units stay as many as they were.
    unichar_t *t_chars;
    if (!ZVMemoryAllocate((size_t(p_length) + 1) * sizeof(unichar_t), t_chars))
        return false;
    uint32_t t_length = 0;
    uint32_t i = 0;
    while (i < p_length)
    {
        UChar32 t_codepoint;
        // Reads a whole codepoint and moves i past it. An unpaired surrogate comes back as its own
        // value and is written out again as one unit.
        U16_NEXT(p_chars, i, p_length, t_codepoint);
        UChar32 t_lower = u_tolower(t_codepoint);
        // The output buffer has exactly as many units as the input plus the terminator, so a
        // mapping that changed the number of units would break that count. Such a codepoint is
        // kept unmapped.
        if (U16_LENGTH(t_lower) != U16_LENGTH(t_codepoint))
            t_lower = t_codepoint;
        U16_APPEND_UNSAFE(t_chars, t_length, t_lower);
    }
    t_chars[t_length] = 0;
    r_chars = t_chars;
    r_length = t_length;
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Comparison and search.

static const void *ZVUnicodeTextAt(const void *p_text, bool p_native, uint32_t p_offset)
{
    if (p_native)
        return static_cast<const char_t *>(p_text) + p_offset;
    return static_cast<const unichar_t *>(p_text) + p_offset;
}

static bool ZVUnicodeIsCaseless(ZVStringOptions p_options)
{
    // The options are distinct values and not bit flags, so the two caseless ones are compared by
    // equality.
    return p_options == kZVStringOptionCaseless || p_options == kZVStringOptionCaselessNormalised;
}

// Compares filtered codepoints, so a native and a UTF-16 text can be compared directly and case or
// normalisation differences vanish as p_options asks. Only the sign of the result has a meaning:
// "a" against "b" gives 97 - 98 = -1.
int32_t ZVUnicodeCompare(const void *p_left, uint32_t p_left_length, bool p_left_native, const void *p_right,
                         uint32_t p_right_length, bool p_right_native, ZVStringOptions p_options)
{
    ZVCodepointFilterChain t_left(p_left, p_left_length, p_left_native, p_options);
    ZVCodepointFilterChain t_right(p_right, p_right_length, p_right_native, p_options);
    while (t_left->HasData() && t_right->HasData())
    {
        codepoint_t t_a = t_left->GetCodepoint(), t_b = t_right->GetCodepoint();
        // The order is by codepoint and not by UTF-16 unit, so U+FFFD comes before U+10000
        // although the latter begins with the smaller unit 0xD800. Codepoints are far below
        // INT32_MAX, so the subtraction cannot overflow.
        if (t_a != t_b)
            return int32_t(t_a) - int32_t(t_b);
        t_left->Advance();
        t_right->Advance();
    }
    // One text is a prefix of the other here, and the longer one sorts after it: "ab" against "a"
    // gives 1.
    if (t_left->HasData())
        return 1;
    if (t_right->HasData())
        return -1;
    return 0;
}

// Walks both texts in step while their filtered codepoints agree, from the front or, with
// p_reverse, from the back. True means that the right text was used up, so an empty right text
// gives true.
static bool ZVUnicodeSharedRun(const void *p_left, uint32_t p_left_length, bool p_left_native, const void *p_right,
                               uint32_t p_right_length, bool p_right_native, ZVStringOptions p_options,
                               bool p_reverse, uint32_t &r_left_match, uint32_t &r_right_match)
{
    ZVCodepointFilterChain t_left(p_left, p_left_length, p_left_native, p_options, p_reverse);
    ZVCodepointFilterChain t_right(p_right, p_right_length, p_right_native, p_options, p_reverse);
    while (t_left->HasData() && t_right->HasData() && t_left->GetCodepoint() == t_right->GetCodepoint())
    {
        t_left->Advance();
        t_right->Advance();
    }
    // The two lengths are in units of their own texts and can differ. With normalisation on,
    // U+00E9 on the left and "e" with U+0301 on the right match with lengths 1 and 2. They are set
    // on failure too, to the part that did agree.
    r_left_match = t_left->GetPosition();
    r_right_match = t_right->GetPosition();
    return !t_right->HasData();
}

bool ZVUnicodeSharedPrefix(const void *p_left, uint32_t p_left_length, bool p_left_native, const void *p_right,
                           uint32_t p_right_length, bool p_right_native, ZVStringOptions p_options,
                           uint32_t &r_left_match, uint32_t &r_right_match)
{
    return ZVUnicodeSharedRun(p_left, p_left_length, p_left_native, p_right, p_right_length, p_right_native,
                              p_options, false, r_left_match, r_right_match);
}

bool ZVUnicodeSharedSuffix(const void *p_left, uint32_t p_left_length, bool p_left_native, const void *p_right,
                           uint32_t p_right_length, bool p_right_native, ZVStringOptions p_options,
                           uint32_t &r_left_match, uint32_t &r_right_match)
{
    return ZVUnicodeSharedRun(p_left, p_left_length, p_left_native, p_right, p_right_length, p_right_native,
                              p_options, true, r_left_match, r_right_match);
}

// r_text_match is how many units of the text the needle covered, which a caller should use instead
// of the needle's length when it skips the match. The needle's own count is dropped, and an empty
// needle matches with 0.
bool ZVUnicodeBeginsWith(const void *p_text, uint32_t p_text_length, bool p_text_native, const void *p_needle,
                         uint32_t p_needle_length, bool p_needle_native, ZVStringOptions p_options,
                         uint32_t &r_text_match)
{
    uint32_t t_needle_match;
    return ZVUnicodeSharedPrefix(p_text, p_text_length, p_text_native, p_needle, p_needle_length, p_needle_native,
                                 p_options, r_text_match, t_needle_match);
}

bool ZVUnicodeEndsWith(const void *p_text, uint32_t p_text_length, bool p_text_native, const void *p_needle,
                       uint32_t p_needle_length, bool p_needle_native, ZVStringOptions p_options,
                       uint32_t &r_text_match)
{
    uint32_t t_needle_match;
    return ZVUnicodeSharedSuffix(p_text, p_text_length, p_text_native, p_needle, p_needle_length, p_needle_native,
                                 p_options, r_text_match, t_needle_match);
}

// The codepoint walk behind the one-codepoint searches; the codepoint is folded for the caseless options.
static bool ZVUnicodeIndexOfCodepoint(const void *p_text, uint32_t p_text_length, bool p_text_native,
                                      codepoint_t p_codepoint, ZVStringOptions p_options, bool p_reverse,
                                      uint32_t &r_offset)
{
    // The text's chain folds its codepoints under the caseless options, so an unfolded "K" would
    // never equal the "k" that the chain yields.
    if (ZVUnicodeIsCaseless(p_options))
        p_codepoint = codepoint_t(u_foldCase(UChar32(p_codepoint), U_FOLD_CASE_DEFAULT));
    // The sought codepoint goes through the same filters as the text: a singleton such as U+212A KELVIN
    // SIGN is "K" once normalised, and only "K" can be found.
    const UNormalizer2 *t_nfc =
        p_options == kZVStringOptionNormalised || p_options == kZVStringOptionCaselessNormalised
            ? ZVUnicodeNormaliser(unorm2_getNFCInstance)
            : nullptr;
    // An inert codepoint is unchanged by normalisation, so the call is skipped for it. If NFC
    // could not be obtained, the codepoint is searched for as it stands.
    if (t_nfc != nullptr && !unorm2_isInert(t_nfc, UChar32(p_codepoint)))
    {
        UChar t_units[2], t_normalised[8];
        int32_t t_length = 0;
        U16_APPEND_UNSAFE(t_units, t_length, UChar32(p_codepoint));
        UErrorCode t_status = U_ZERO_ERROR;
        int32_t t_normalised_length = unorm2_normalize(t_nfc, t_units, t_length, t_normalised, 8, &t_status);
        if (U_SUCCESS(t_status) && t_normalised_length > 0)
        {
            UChar32 t_result;
            int32_t i = 0;
            U16_NEXT(t_normalised, i, t_normalised_length, t_result);
            // A codepoint that normalises to several stays as it is: no single codepoint of the text
            // can equal it then.
            if (i == t_normalised_length)
                p_codepoint = codepoint_t(t_result);
        }
    }
    ZVCodepointFilterChain t_text(p_text, p_text_length, p_text_native, p_options, p_reverse);
    while (t_text->HasData())
    {
        if (t_text->GetCodepoint() == p_codepoint)
        {
            // Going forward, the position is the number of units before the current codepoint,
            // which is its offset.
            if (!p_reverse)
                r_offset = t_text->GetPosition();
            else
            {
                // Going backward, positions count from the end of the text. Marking takes in the
                // current codepoint as well, so taking the marked length from the whole length
                // gives the offset where the codepoint begins and not where it ends.
                t_text->MarkText();
                r_offset = p_text_length - t_text->GetMarkedLength();
            }
            return true;
        }
        t_text->Advance();
    }
    return false;
}

// Picks out needles that can go to the quicker one-codepoint search. A unit is taken as the
// codepoint itself only when it is ASCII in native text, or below the surrogates in UTF-16.
// Anything higher goes through the general search, where the filter chain does the decoding.
static bool ZVUnicodeIsSingleUnitNeedle(const void *p_needle, uint32_t p_needle_length, bool p_needle_native,
                                        codepoint_t &r_codepoint)
{
    if (p_needle_length != 1)
        return false;
    uint32_t t_unit = p_needle_native ? static_cast<const byte_t *>(p_needle)[0]
                                      : static_cast<const unichar_t *>(p_needle)[0];
    if (t_unit >= (p_needle_native ? 0x80u : 0xD800u))
        return false;
    r_codepoint = t_unit;
    return true;
}

// Finds places where the needle's first filtered codepoint occurs and tries the whole needle from
// there. An empty needle is never found, although ZVUnicodeBeginsWith accepts one.
bool ZVUnicodeFirstIndexOf(const void *p_text, uint32_t p_text_length, bool p_text_native, const void *p_needle,
                           uint32_t p_needle_length, bool p_needle_native, ZVStringOptions p_options,
                           uint32_t &r_offset)
{
    if (p_text_length == 0 || p_needle_length == 0)
        return false;
    codepoint_t t_codepoint;
    if (ZVUnicodeIsSingleUnitNeedle(p_needle, p_needle_length, p_needle_native, t_codepoint))
        return ZVUnicodeIndexOfCodepoint(p_text, p_text_length, p_text_native, t_codepoint, p_options, false,
                                         r_offset);

    codepoint_t t_first;
    {
        ZVCodepointFilterChain t_needle(p_needle, p_needle_length, p_needle_native, p_options);
        // The needle was found not to be empty above, so its chain has a first codepoint to read.
        t_first = t_needle->GetCodepoint();
    }
    ZVCodepointFilterChain t_text(p_text, p_text_length, p_text_native, p_options);
    while (t_text->HasData())
    {
        if (t_text->GetCodepoint() == t_first)
        {
            uint32_t t_offset = t_text->GetPosition();
            uint32_t t_text_match, t_needle_match;
            // A new chain starts at the candidate, so the outer walk keeps its place when the
            // match fails. Looking for "ab" in "aab", offset 0 has the right first letter but then
            // meets "a" instead of "b"; the walk moves on and offset 1 matches.
            if (ZVUnicodeSharedPrefix(ZVUnicodeTextAt(p_text, p_text_native, t_offset), p_text_length - t_offset,
                                      p_text_native, p_needle, p_needle_length, p_needle_native, p_options,
                                      t_text_match, t_needle_match))
            {
                r_offset = t_offset;
                return true;
            }
        }
        t_text->Advance();
    }
    return false;
}

// The mirror image of ZVUnicodeFirstIndexOf: the walk goes backward, looks for the needle's last
// codepoint and checks the rest as a suffix.
bool ZVUnicodeLastIndexOf(const void *p_text, uint32_t p_text_length, bool p_text_native, const void *p_needle,
                          uint32_t p_needle_length, bool p_needle_native, ZVStringOptions p_options,
                          uint32_t &r_offset)
{
    if (p_text_length == 0 || p_needle_length == 0)
        return false;
    codepoint_t t_codepoint;
    if (ZVUnicodeIsSingleUnitNeedle(p_needle, p_needle_length, p_needle_native, t_codepoint))
        return ZVUnicodeIndexOfCodepoint(p_text, p_text_length, p_text_native, t_codepoint, p_options, true,
                                         r_offset);

    codepoint_t t_last;
    {
        ZVCodepointFilterChain t_needle(p_needle, p_needle_length, p_needle_native, p_options, true);
        t_last = t_needle->GetCodepoint();
    }
    ZVCodepointFilterChain t_text(p_text, p_text_length, p_text_native, p_options, true);
    while (t_text->HasData())
    {
        if (t_text->GetCodepoint() == t_last)
        {
            // The candidate occurrence ends where the current codepoint ends.
            uint32_t t_end = p_text_length - t_text->GetPosition();
            uint32_t t_text_match, t_needle_match;
            if (ZVUnicodeSharedSuffix(p_text, t_end, p_text_native, p_needle, p_needle_length, p_needle_native,
                                      p_options, t_text_match, t_needle_match))
            {
                // The match may cover a different number of units than the needle has, so its
                // start is worked out from the units of text matched. For "ab" in "abcab", the
                // final "b" gives an end of 5 and a match of 2, so the offset is 3.
                r_offset = t_end - t_text_match;
                return true;
            }
        }
        t_text->Advance();
    }
    return false;
}

bool ZVUnicodeContains(const void *p_text, uint32_t p_text_length, bool p_text_native, const void *p_needle,
                       uint32_t p_needle_length, bool p_needle_native, ZVStringOptions p_options)
{
    uint32_t t_offset;
    return ZVUnicodeFirstIndexOf(p_text, p_text_length, p_text_native, p_needle, p_needle_length, p_needle_native,
                                 p_options, t_offset);
}

// Takes UTF-16 text only, hence the fixed false for native, and a full codepoint, so characters
// outside the basic plane can be sought without building a needle.
bool ZVUnicodeFirstIndexOfChar(const unichar_t *p_text, uint32_t p_text_length, codepoint_t p_codepoint,
                               ZVStringOptions p_options, uint32_t &r_offset)
{
    return ZVUnicodeIndexOfCodepoint(p_text, p_text_length, false, p_codepoint, p_options, false, r_offset);
}

bool ZVUnicodeLastIndexOfChar(const unichar_t *p_text, uint32_t p_text_length, codepoint_t p_codepoint,
                              ZVStringOptions p_options, uint32_t &r_offset)
{
    return ZVUnicodeIndexOfCodepoint(p_text, p_text_length, false, p_codepoint, p_options, true, r_offset);
}

// Unlike ZVUnicodeFirstIndexOf, this also reports how many units of the text matched, which can
// differ from the needle's length under normalisation. It tries the needle with a fresh chain at
// every unit offset, so it costs more on long texts.
bool ZVUnicodeFind(const void *p_text, uint32_t p_text_length, bool p_text_native, const void *p_needle,
                   uint32_t p_needle_length, bool p_needle_native, ZVStringOptions p_options, uint32_t &r_offset,
                   uint32_t &r_length)
{
    if (p_needle_length == 0)
        return false;
    for (uint32_t i = 0; i < p_text_length; i++)
    {
        uint32_t t_text_match, t_needle_match;
        if (ZVUnicodeSharedPrefix(ZVUnicodeTextAt(p_text, p_text_native, i), p_text_length - i, p_text_native,
                                  p_needle, p_needle_length, p_needle_native, p_options, t_text_match,
                                  t_needle_match))
        {
            r_offset = i;
            r_length = t_text_match;
            return true;
        }
    }
    return false;
}

// Feeds a 16-bit unit into a 32-bit FNV-1a hash, low byte first and then high byte. The unit must
// not exceed 0xFFFF, since the second step mixes in all that is left above the low byte.
static inline uint32_t ZVUnicodeHashUnit(uint32_t p_hash, uint32_t p_unit)
{
    p_hash = (p_hash ^ (p_unit & 0xFF)) * 16777619u;
    return (p_hash ^ (p_unit >> 8)) * 16777619u;
}

// Hashes the filtered codepoints, so texts that ZVUnicodeCompare finds equal under the same
// options hash alike, whether native or UTF-16. Hashes made with different options must not be
// mixed in one table. Empty text gives the starting value.
uint32_t ZVUnicodeHashText(const void *p_text, uint32_t p_length, bool p_native, ZVStringOptions p_options)
{
    uint32_t t_hash = 0x811C9DC5u;
    ZVCodepointFilterChain t_text(p_text, p_length, p_native, p_options);
    while (t_text->HasData())
    {
        codepoint_t t_codepoint = t_text->GetCodepoint();
        // Codepoints beyond 16 bits are split back into their surrogates, because
        // ZVUnicodeHashUnit takes one unit at a time. The result is then the same as hashing the
        // filtered text as UTF-16.
        if (t_codepoint > 0xFFFF)
        {
            t_hash = ZVUnicodeHashUnit(t_hash, U16_LEAD(t_codepoint));
            t_hash = ZVUnicodeHashUnit(t_hash, U16_TRAIL(t_codepoint));
        }
        else
            t_hash = ZVUnicodeHashUnit(t_hash, t_codepoint);
        t_text->Advance();
    }
    return t_hash;
}

uint32_t ZVUnicodeHash(const unichar_t *p_chars, uint32_t p_length, ZVStringOptions p_options)
{
    return ZVUnicodeHashText(p_chars, p_length, false, p_options);
}

// ---- Wildcards.

namespace
{
// The filtered codepoints of a text, on the stack while short.
class ZVCodepointRun
{
  public:
    // m_heap is set only for texts too long for the local array, and m_codepoints is never freed
    // itself, as it may point into the object.
    ~ZVCodepointRun() { ZVMemoryDeallocate(m_heap); }

    bool Fill(const void *p_text, uint32_t p_length, bool p_native, ZVStringOptions p_options)
    {
        // Filtering never yields more codepoints than the source has units, except where NFC lengthens a
        // run; three times the units bounds that.
        size_t t_bound = size_t(p_length) * (p_native ? 1 : 3);
        m_codepoints = m_local;
        if (t_bound > kLocalSize)
        {
            if (!ZVMemoryAllocate(t_bound * sizeof(codepoint_t), m_heap))
                return false;
            m_codepoints = m_heap;
        }
        ZVCodepointFilterChain t_chain(p_text, p_length, p_native, p_options);
        m_count = 0;
        // The count is checked as well as the chain, so no write can pass the end of the chosen
        // buffer.
        while (t_chain->HasData() && m_count < t_bound)
        {
            m_codepoints[m_count++] = t_chain->GetCodepoint();
            t_chain->Advance();
        }
        return true;
    }

    // The pointer may lead into the object's own array, so it is valid only while the run exists.
    const codepoint_t *Get() const { return m_codepoints; }
    size_t Count() const { return m_count; }

  private:
    static constexpr size_t kLocalSize = 256;
    codepoint_t m_local[kLocalSize];
    codepoint_t *m_heap = nullptr;
    codepoint_t *m_codepoints = m_local;
    size_t m_count = 0;
};
} // namespace

// Lays both texts out as arrays of codepoints for the matcher, with the same filters applied to
// text and pattern. False also covers a failed allocation, so it does not strictly prove a
// mismatch.
bool ZVUnicodeWildcardMatch(const void *p_text, uint32_t p_text_length, bool p_text_native, const void *p_pattern,
                            uint32_t p_pattern_length, bool p_pattern_native, ZVStringOptions p_options)
{
    ZVCodepointRun t_text, t_pattern;
    if (!t_text.Fill(p_text, p_text_length, p_text_native, p_options) ||
        !t_pattern.Fill(p_pattern, p_pattern_length, p_pattern_native, p_options))
        return false;
    return ZVWildcardMatchCodepoints(t_text.Get(), t_text.Count(), t_pattern.Get(), t_pattern.Count());
}

// ---------------------------------------------------------------------------------------------------------
// Collation.

uint32_t ZVUnicodeCollateOptionsToFlags(ZVStringOptions p_options)
{
    switch (p_options)
    {
    case kZVStringOptionExact:
        return 15;
    case kZVStringOptionNormalised:
        return 15 | kZVCollatorNormalise;
    case kZVStringOptionCaseless:
        return 2;
    case kZVStringOptionCaselessNormalised:
        return 2 | kZVCollatorNormalise;
    default:
        return 15;
    }
}

// On success the caller owns the collator and must pass it to ZVUnicodeDestroyCollator. On failure
// r_collator is left unset.
bool ZVUnicodeCreateCollator(ZVLocaleRef p_locale, uint32_t p_flags, ZVUnicodeCollatorRef &r_collator)
{
    const ZVIcuCollatorFunctions *t_icu = ZVIcuGetCollatorFunctions();
    // The locale name is asked for only when the shared ICU has opened. A null name then covers
    // both failures with one test.
    const char *t_name = t_icu != nullptr ? ZVUnicodeLocaleName(p_locale) : nullptr;
    if (t_name == nullptr)
        return false;
    UErrorCode t_status = U_ZERO_ERROR;
    UCollator *t_collator = t_icu->open(t_name, &t_status);
    // A locale whose collator cannot be opened falls back to the root order, with the status
    // cleared first so that the second call runs at all.
    if (U_FAILURE(t_status))
    {
        t_status = U_ZERO_ERROR;
        t_collator = t_icu->open("", &t_status);
        if (U_FAILURE(t_status))
            return false;
    }

    UCollationStrength t_strength;
    switch (p_flags & kZVCollatorStrengthMask)
    {
    case 1:
        t_strength = UCOL_PRIMARY;
        break;
    case 2:
        t_strength = UCOL_SECONDARY;
        break;
    case 3:
        t_strength = UCOL_TERTIARY;
        break;
    case 4:
        t_strength = UCOL_QUATERNARY;
        break;
    case 15:
        t_strength = UCOL_IDENTICAL;
        break;
    default:
        // A strength outside the listed ones, including 0, leaves the choice to the locale's own
        // rules.
        t_strength = UCOL_DEFAULT_STRENGTH;
        break;
    }
    t_icu->set_strength(t_collator, t_strength);
    // The attribute calls share one status. ICU skips a call whose status has already failed, so
    // the single check after them catches a failure in any of them.
    if ((p_flags & kZVCollatorNormalise) != 0)
        t_icu->set_attribute(t_collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &t_status);
    if ((p_flags & kZVCollatorNumeric) != 0)
        t_icu->set_attribute(t_collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &t_status);
    if ((p_flags & kZVCollatorShifted) != 0)
        t_icu->set_attribute(t_collator, UCOL_ALTERNATE_HANDLING, UCOL_SHIFTED, &t_status);
    if (U_FAILURE(t_status))
    {
        // The collator is already open at this point, so it has to be closed before giving up.
        t_icu->close(t_collator);
        return false;
    }
    r_collator = reinterpret_cast<ZVUnicodeCollatorRef>(t_collator);
    return true;
}

bool ZVUnicodeCreateProcessCollator(bool p_caseless, ZVUnicodeCollatorRef &r_collator)
{
    const ZVIcuCollatorFunctions *t_icu = ZVIcuGetCollatorFunctions();
    if (t_icu == nullptr)
        return false;
    // No name is ICU's own default locale, which it works out from the process's environment.
    UErrorCode t_status = U_ZERO_ERROR;
    UCollator *t_collator = t_icu->open(nullptr, &t_status);
    if (U_FAILURE(t_status) || t_collator == nullptr)
        return false;
    // Secondary strength drops case differences, and tertiary keeps them. No other attribute is
    // changed, so the rest follows the process's locale.
    t_icu->set_strength(t_collator, p_caseless ? UCOL_SECONDARY : UCOL_TERTIARY);
    r_collator = reinterpret_cast<ZVUnicodeCollatorRef>(t_collator);
    return true;
}

void ZVUnicodeDestroyCollator(ZVUnicodeCollatorRef p_collator)
{
    // A collator was only made through the shared ICU, which is then open.
    if (p_collator != nullptr)
        ZVIcuGetCollatorFunctions()->close(reinterpret_cast<UCollator *>(p_collator));
}

// Reports the order as -1, 0 or 1 in r_result, while the return value says only whether a
// comparison took place. A null collator gives false and leaves r_result alone.
bool ZVUnicodeCollateWith(ZVUnicodeCollatorRef p_collator, const unichar_t *p_left, uint32_t p_left_length,
                          const unichar_t *p_right, uint32_t p_right_length, int32_t &r_result)
{
    if (p_collator == nullptr)
        return false;
    UCollationResult t_result = ZVIcuGetCollatorFunctions()->strcoll(
        reinterpret_cast<UCollator *>(p_collator), p_left, int32_t(p_left_length), p_right, int32_t(p_right_length));
    r_result = t_result == UCOL_LESS ? -1 : (t_result == UCOL_GREATER ? 1 : 0);
    return true;
}

// Opens and closes a collator for this one comparison. Sorting many strings is cheaper with one
// collator from ZVUnicodeCreateCollator and repeated calls to ZVUnicodeCollateWith.
bool ZVUnicodeCollate(ZVLocaleRef p_locale, uint32_t p_flags, const unichar_t *p_left, uint32_t p_left_length,
                      const unichar_t *p_right, uint32_t p_right_length, int32_t &r_result)
{
    ZVUnicodeCollatorRef t_collator;
    if (!ZVUnicodeCreateCollator(p_locale, p_flags, t_collator))
        return false;
    bool t_success = ZVUnicodeCollateWith(t_collator, p_left, p_left_length, p_right, p_right_length, r_result);
    ZVUnicodeDestroyCollator(t_collator);
    return t_success;
}

// Makes a byte string whose plain byte order is the collator's order, so many comparisons can be
// done without ICU. Keys compare meaningfully only when they come from collators with the same
// settings. The collator must be a live one, and the caller frees the key.
bool ZVUnicodeCollatorCreateSortKey(ZVUnicodeCollatorRef p_collator, const unichar_t *p_chars, uint32_t p_length,
                                    byte_t *&r_key, uint32_t &r_key_length)
{
    const ZVIcuCollatorFunctions *t_icu = ZVIcuGetCollatorFunctions();
    UCollator *t_collator = reinterpret_cast<UCollator *>(p_collator);
    // With no buffer, ICU only reports the size, and that count includes the key's closing zero
    // byte. The second call then fills a buffer of exactly that size.
    int32_t t_length = t_icu->get_sort_key(t_collator, p_chars, int32_t(p_length), nullptr, 0);
    byte_t *t_key = nullptr;
    if (t_length <= 0 || !ZVMemoryAllocate(size_t(t_length), t_key))
        return false;
    t_icu->get_sort_key(t_collator, p_chars, int32_t(p_length), t_key, t_length);
    r_key = t_key;
    r_key_length = uint32_t(t_length);
    return true;
}

bool ZVUnicodeCreateSortKey(ZVLocaleRef p_locale, uint32_t p_flags, const unichar_t *p_chars, uint32_t p_length,
                            byte_t *&r_key, uint32_t &r_key_length)
{
    ZVUnicodeCollatorRef t_collator;
    if (!ZVUnicodeCreateCollator(p_locale, p_flags, t_collator))
        return false;
    bool t_success = ZVUnicodeCollatorCreateSortKey(t_collator, p_chars, p_length, r_key, r_key_length);
    ZVUnicodeDestroyCollator(t_collator);
    return t_success;
}

// ---------------------------------------------------------------------------------------------------------
// Characters and code pages.

static bool ZVUnicodeIsHangulBreakType(int32_t p_type)
{
    return p_type == U_GCB_L || p_type == U_GCB_V || p_type == U_GCB_T || p_type == U_GCB_LV || p_type == U_GCB_LVT;
}

// Decides from two neighbouring codepoints alone whether a user-visible character ends between
// them. The order of the tests matters: an earlier rule wins over the later ones, and whatever no
// rule joins is a break.
bool ZVUnicodeIsGraphemeBreak(codepoint_t p_before, codepoint_t p_after)
{
    int32_t t_before = u_getIntPropertyValue(UChar32(p_before), UCHAR_GRAPHEME_CLUSTER_BREAK);
    int32_t t_after = u_getIntPropertyValue(UChar32(p_after), UCHAR_GRAPHEME_CLUSTER_BREAK);

    // Controls come first so that they stay separate even from a mark that follows them: U+0301
    // after a line feed does not attach to it.
    if (t_before == U_GCB_CONTROL || t_before == U_GCB_CR || t_before == U_GCB_LF || t_after == U_GCB_CONTROL ||
        t_after == U_GCB_CR || t_after == U_GCB_LF)
        return true;

    if (ZVUnicodeIsHangulBreakType(t_before) && ZVUnicodeIsHangulBreakType(t_after))
    {
        // Leading consonants join with everything Hangul except a trailing consonant: U+1100
        // before the vowel U+1161 does not break, but U+1100 before U+11A8 does.
        if (t_before == U_GCB_L)
            return t_after == U_GCB_T;
        // After a vowel, or a syllable ending in one, a further vowel or a trailing consonant
        // still belongs to the syllable, so U+AC00 and U+11A8 stay together.
        if (t_before == U_GCB_LV || t_before == U_GCB_V)
            return !(t_after == U_GCB_V || t_after == U_GCB_T);
        // What remains has already reached its trailing consonants, so only another one can
        // continue it.
        return t_after != U_GCB_T;
    }

    if (t_before == U_GCB_REGIONAL_INDICATOR && t_after == U_GCB_REGIONAL_INDICATOR)
        return false;
    // The zero-width joiner has had a break class of its own since Unicode 9 and extends like Extend.
    if (t_after == U_GCB_EXTEND || t_after == U_GCB_ZWJ || t_after == U_GCB_SPACING_MARK)
        return false;
    // A prepended sign, such as U+0600, belongs to the character after it. Controls, which would
    // not take it, were dealt with above.
    if (t_before == U_GCB_PREPEND)
        return false;
    return true;
}

codepoint_t ZVUnicodeMapFromWindows1252(byte_t p_byte)
{
    // Only bytes 0x80 to 0x9F differ from Latin-1 and need the table; the others are their own
    // codepoints.
    if (p_byte >= 0x80 && p_byte < 0xA0)
        return kZVWindows1252High[p_byte - 0x80];
    return p_byte;
}

// Binary search of a {byte << 24 | codepoint} table sorted by codepoint.
static bool ZVUnicodeSearchReverse(const uint32_t *p_table, size_t p_count, codepoint_t p_codepoint, byte_t &r_byte)
{
    size_t t_low = 0, t_high = p_count;
    while (t_low < t_high)
    {
        size_t t_mid = (t_low + t_high) / 2;
        // The low 24 bits hold the codepoint and the top 8 the byte, so byte 0x80 for U+20AC is
        // stored as 0x800020AC. The byte has to be masked off before comparing, since the table is
        // sorted by codepoint and not by the whole value.
        codepoint_t t_key = p_table[t_mid] & 0xFFFFFF;
        if (t_key == p_codepoint)
        {
            r_byte = byte_t(p_table[t_mid] >> 24);
            return true;
        }
        if (t_key < p_codepoint)
            t_low = t_mid + 1;
        else
            t_high = t_mid;
    }
    return false;
}

bool ZVUnicodeMapToWindows1252(codepoint_t p_codepoint, byte_t &r_byte)
{
    // Codepoints from 0x80 to 0x9F are left out here, because the bytes of the same value mostly
    // stand for other characters.
    if (p_codepoint < 0x80 || (p_codepoint >= 0xA0 && p_codepoint <= 0xFF))
    {
        r_byte = byte_t(p_codepoint);
        return true;
    }
    // The five undefined bytes stand for their C1 controls, so those controls map back to them.
    if (p_codepoint == 0x81 || p_codepoint == 0x8D || p_codepoint == 0x8F || p_codepoint == 0x90 ||
        p_codepoint == 0x9D)
    {
        r_byte = byte_t(p_codepoint);
        return true;
    }
    // The count 27 is the 32 bytes from 0x80 to 0x9F less the five undefined ones handled above.
    return ZVUnicodeSearchReverse(kZVWindows1252Reverse, 27, p_codepoint, r_byte);
}

static bool ZVUnicodeSearchComposition(const ZVUnicodeComposition *p_table, size_t p_count, codepoint_t p_base,
                                       codepoint_t p_mark, byte_t &r_byte)
{
    // The key gives 16 bits to each part. Without this test a wider base would lose its top bits
    // in the shift, and 0x10065 would be found as "e", 0x65.
    if (p_base > 0xFFFF || p_mark > 0xFFFF)
        return false;
    // The rows are sorted by base and then by mark, which is the same as sorting by this combined
    // number. "e" with U+0301 becomes 0x00650301.
    uint32_t t_key = (p_base << 16) | p_mark;
    size_t t_low = 0, t_high = p_count;
    while (t_low < t_high)
    {
        size_t t_mid = (t_low + t_high) / 2;
        uint32_t t_row = (uint32_t(p_table[t_mid].base) << 16) | p_table[t_mid].mark;
        if (t_row == t_key)
        {
            r_byte = p_table[t_mid].byte;
            return true;
        }
        if (t_row < t_key)
            t_low = t_mid + 1;
        else
            t_high = t_mid;
    }
    return false;
}

// Finds the byte for a base letter and a combining mark held as two codepoints, for which no
// single byte exists separately. False means that the code page has no such composed letter, and
// r_byte is then unchanged.
bool ZVUnicodeComposeToWindows1252(codepoint_t p_base, codepoint_t p_mark, byte_t &r_byte)
{
    return ZVUnicodeSearchComposition(kZVWindows1252Compositions, 58, p_base, p_mark, r_byte);
}

codepoint_t ZVUnicodeMapFromMacRoman(byte_t p_byte)
{
    // The whole upper half differs from Latin-1 in Mac Roman, so all 128 high bytes go through the
    // table, and the reverse direction searches 128 entries.
    if (p_byte >= 0x80)
        return kZVMacRomanHigh[p_byte - 0x80];
    return p_byte;
}

bool ZVUnicodeMapToMacRoman(codepoint_t p_codepoint, byte_t &r_byte)
{
    if (p_codepoint < 0x80)
    {
        r_byte = byte_t(p_codepoint);
        return true;
    }
    return ZVUnicodeSearchReverse(kZVMacRomanReverse, 128, p_codepoint, r_byte);
}

bool ZVUnicodeComposeToMacRoman(codepoint_t p_base, codepoint_t p_mark, byte_t &r_byte)
{
    return ZVUnicodeSearchComposition(kZVMacRomanCompositions, 53, p_base, p_mark, r_byte);
}

bool ZVUnicodeMapToISO885915(codepoint_t p_codepoint, byte_t &r_byte)
{
    // Only bytes 0xA4 to 0xBE need the table, which makes 27 entries; everything else is the same
    // as Latin-1.
    if (p_codepoint < 0xA4 || (p_codepoint >= 0xBF && p_codepoint <= 0xFF))
    {
        r_byte = byte_t(p_codepoint);
        return true;
    }
    // The table is in byte order, so the index gives the byte. The euro sign is byte 0xA4 in this
    // code page, which is index 0. The table is short enough to be searched from end to end.
    for (uint32_t i = 0; i < 27; i++)
        if (kZVISO885915Middle[i] == p_codepoint)
        {
            r_byte = byte_t(0xA4 + i);
            return true;
        }
    return false;
}

bool ZVUnicodeComposeToISO885915(codepoint_t p_base, codepoint_t p_mark, byte_t &r_byte)
{
    return ZVUnicodeSearchComposition(kZVISO885915Compositions, 5, p_base, p_mark, r_byte);
}

bool ZVUnicodeIsCombiningMark(codepoint_t p_codepoint)
{
    // Most text asked about is below the first mark.
    if (p_codepoint < uint32_t(kZVCombiningMarkRows[0].start))
        return false;
    // The last row that starts at or before the codepoint.
    size_t t_low = 0, t_high = 84;
    while (t_low < t_high)
    {
        // The search looks for the first row that starts after the codepoint, so on leaving the
        // loop t_low is the number of rows that start at or before it, and the row wanted is the
        // one just before t_low.
        size_t t_mid = (t_low + t_high) / 2;
        if (kZVCombiningMarkRows[t_mid].start <= p_codepoint)
            t_low = t_mid + 1;
        else
            t_high = t_mid;
    }
    if (t_low == 0)
        return false;
    const ZVUnicodeRunRow &t_row = kZVCombiningMarkRows[t_low - 1];
    // A row covers its start and the count - 1 codepoints after it. A row starting at 0x300 with a
    // count of 0x70 would cover up to 0x36F, and 0x370 would fall in the gap behind it.
    return p_codepoint < uint32_t(t_row.start) + t_row.count;
}

// These rows hold both ends of a range, the last one included, so the search differs from the one
// for marks: it finds the first row that ends at or after the codepoint. The rows must be sorted
// and must not overlap.
bool ZVUnicodeIsComplexScript(codepoint_t p_codepoint)
{
    size_t t_low = 0, t_high = kZVComplexScriptRowCount;
    while (t_low < t_high)
    {
        size_t t_mid = (t_low + t_high) / 2;
        if (kZVComplexScriptRows[t_mid].last < p_codepoint)
            t_low = t_mid + 1;
        else
            t_high = t_mid;
    }
    // The index is tested first, because a codepoint beyond the last row leaves t_low one past the
    // end of the table. A codepoint in a gap finds the next row, whose first codepoint is still
    // above it.
    return t_low < kZVComplexScriptRowCount && kZVComplexScriptRows[t_low].first <= p_codepoint;
}

// Uses the same search over start and count rows as ZVUnicodeIsCombiningMark. Class 0 is the
// answer for codepoints before the first row and in the gaps between rows, so the table does not
// need to list them.
uint32_t ZVUnicodeGetTextClass(codepoint_t p_codepoint)
{
    size_t t_low = 0, t_high = kZVTextClassRowCount;
    while (t_low < t_high)
    {
        size_t t_mid = (t_low + t_high) / 2;
        if (kZVTextClassRows[t_mid].start <= p_codepoint)
            t_low = t_mid + 1;
        else
            t_high = t_mid;
    }
    if (t_low == 0)
        return 0;
    const ZVUnicodeClassRow &t_row = kZVTextClassRows[t_low - 1];
    return p_codepoint < uint32_t(t_row.start) + t_row.count ? t_row.text_class : 0;
}
