// The native code page and the UTF-8 transcoders, checked against independent references (the host's
// iconv tables and ICU's case folding) rather than against copies of our own tables.
#include <gtest/gtest.h>

#include <iconv.h>
#include <unicode/uchar.h>

#include <string>
#include <vector>

#include "foundation/native_codepage.h"

namespace
{
// The unit that the host's Windows-1252 table gives a byte, or -1 when the host leaves it undefined.
int32_t HostWindows1252Unit(uint8_t p_byte)
{
    iconv_t t_converter = iconv_open("UTF-16LE", "CP1252");
    // A host without the table gives -2, apart from the -1 of an undefined byte; otherwise its
    // absence would read as 256 undefined bytes.
    if (t_converter == iconv_t(-1))
        return -2;
    char t_in[1] = {char(p_byte)};
    char t_out[4];
    char *t_in_ptr = t_in;
    char *t_out_ptr = t_out;
    size_t t_in_left = 1, t_out_left = sizeof(t_out);
    // iconv moves t_out_ptr past what it writes, so its distance from t_out is the output size.
    // Naming UTF-16LE rather than plain UTF-16 keeps a byte order mark out of the count.
    size_t t_result = iconv(t_converter, &t_in_ptr, &t_in_left, &t_out_ptr, &t_out_left);
    iconv_close(t_converter);
    if (t_result == size_t(-1) || t_out_ptr - t_out != 2)
        return -1;
    // The low byte comes first: 0x80 yields AC 20, joined as 0x20AC. Without the uint8_t casts a
    // signed char would sign-extend and spoil the upper bits.
    return int32_t(uint8_t(t_out[0]) | (uint8_t(t_out[1]) << 8));
}

// Converts in two passes: a call with no buffer returns the unit count, then a second call fills a
// string of that size and must report the same count. The check is EXPECT because ASSERT cannot be
// used in a function that returns a value.
std::u16string Utf8ToUtf16(const std::string &p_bytes)
{
    uint32_t t_count = ZVUnicodeConvertUTF8ToUTF16(p_bytes.data(), uint32_t(p_bytes.size()), nullptr, 0);
    std::u16string t_units(t_count, u'\0');
    uint32_t t_written =
        ZVUnicodeConvertUTF8ToUTF16(p_bytes.data(), uint32_t(p_bytes.size()), t_units.data(), t_count);
    EXPECT_EQ(t_written, t_count);
    return t_units;
}

std::string Utf16ToUtf8(const std::u16string &p_units)
{
    uint32_t t_count = ZVUnicodeConvertUTF16ToUTF8(p_units.data(), uint32_t(p_units.size()), nullptr, 0);
    std::string t_bytes(t_count, '\0');
    uint32_t t_written =
        ZVUnicodeConvertUTF16ToUTF8(p_units.data(), uint32_t(p_units.size()), t_bytes.data(), t_count);
    EXPECT_EQ(t_written, t_count);
    return t_bytes;
}
} // namespace

TEST(NativeCodePageTest, EveryByteMapsAsTheHostTableOrToItsC1Control)
{
    for (uint32_t b = 0; b < 256; b++)
    {
        int32_t t_host = HostWindows1252Unit(uint8_t(b));
        ASSERT_NE(t_host, -2) << "the host has no CP1252 table";
        unichar_t t_unit = ZVUnicodeMapFromNative(char_t(b));
        if (t_host == -1)
        {
            // The five bytes the code page leaves undefined stand for the C1 controls.
            EXPECT_TRUE(b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) << b;
            EXPECT_EQ(t_unit, b);
        }
        else
            EXPECT_EQ(t_unit, t_host) << "byte " << b;
    }
}

TEST(NativeCodePageTest, MappingBackIsTheExactInverse)
{
    std::vector<int32_t> t_byte_of_unit(0x10000, -1);
    for (uint32_t b = 0; b < 256; b++)
        t_byte_of_unit[ZVUnicodeMapFromNative(char_t(b))] = int32_t(b);
    // Trying every 16-bit unit also checks that those without a byte are refused. ASSERT stops at
    // the first mismatch instead of reporting thousands.
    for (uint32_t u = 0; u < 0x10000; u++)
    {
        char_t t_byte = 0;
        bool t_native = ZVUnicodeMapToNative(unichar_t(u), t_byte);
        ASSERT_EQ(t_native, t_byte_of_unit[u] >= 0) << "unit " << u;
        if (t_native)
        {
            ASSERT_EQ(uint8_t(t_byte), t_byte_of_unit[u]) << "unit " << u;
        }
    }
}

TEST(NativeCodePageTest, RunMappingReplacesUnitsWithoutNativeFormAndSaysSo)
{
    const unichar_t t_units[] = {u'a', 0x20AC, 0x65E5, 0x00E9};
    char_t t_chars[4];
    // True means that something was replaced: 0x65E5 has no native byte and becomes '#'. The first
    // two units alone need no replacement, so the call on them returns false.
    EXPECT_TRUE(ZVUnicodeMapToNativeChars(t_units, 4, '#', t_chars));
    EXPECT_EQ(std::string(t_chars, 4), std::string("a\x80#\xE9"));
    EXPECT_FALSE(ZVUnicodeMapToNativeChars(t_units, 2, '#', t_chars));
    EXPECT_FALSE(ZVUnicodeCharsAreNative(t_units, 4));
    EXPECT_TRUE(ZVUnicodeCharsAreNative(t_units, 2));
}

TEST(NativeCodePageTest, NativeFoldAgreesWithSimpleCaseFolding)
{
    for (uint32_t b = 0; b < 256; b++)
    {
        UChar32 t_codepoint = ZVUnicodeMapFromNative(char_t(b));
        // The fold gives a unit, not a byte, so it may leave the code page: 0xB5, the micro sign,
        // folds to U+03BC.
        EXPECT_EQ(ZVUnicodeFoldNative(char_t(b)), unichar_t(u_foldCase(t_codepoint, U_FOLD_CASE_DEFAULT)))
            << "byte " << b;
    }
}

TEST(UTF8Test, DecodingSkipsMalformedBytesAndKeepsWellFormedSequences)
{
    struct Case
    {
        const char *name;
        std::string bytes;
        std::u16string units;
    };
    // Literals are split where the next letter would be read as a further hex digit, as in \xFF
    // before B. The zero unit and 0xD800 are built by constructor, since a literal would end at
    // the zero and an escape cannot name a surrogate.
    const Case t_cases[] = {
        {"invalid byte skipped", "A\xFF" "B", u"AB"},
        {"four-byte sequence is a pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"two- and three-byte sequences", "\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
        {"stray continuation byte skipped", "a\x80" "b", u"ab"},
        {"truncated sequence at the end skipped", "a\xE2\x82", u"a"},
        {"lead byte without its continuation skipped", "\xC3" "A", u"A"},
        {"overlong form not rejected", "\xC0\x80", std::u16string(1, u'\0')},
        {"surrogate value not rejected", "\xED\xA0\x80", std::u16string(1, char16_t(0xD800))},
        {"lead F8 is invalid", "\xF8\x88\x80\x80\x80", u""},
    };
    for (const Case &t_case : t_cases)
        EXPECT_EQ(Utf8ToUtf16(t_case.bytes), t_case.units) << t_case.name;
}

TEST(UTF8Test, EncodingRoundTripsEveryCodepointAndWritesLoneSurrogatesByValue)
{
    std::u16string t_text;
    // Every code point below 0x800 is tried, which covers the one- and two-byte forms; above that
    // a step of 97 samples the longer forms.
    for (char32_t c = 1; c < 0x110000; c += (c < 0x800 ? 1 : 97))
    {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        if (c > 0xFFFF)
        {
            // For U+1F600, 0xF600 shifted right by 10 is 0x3D, giving 0xD83D. The low half needs
            // no subtraction, as 0x10000 has its low ten bits clear: 0x200 gives 0xDE00.
            t_text += char16_t(0xD800 + ((c - 0x10000) >> 10));
            t_text += char16_t(0xDC00 + (c & 0x3FF));
        }
        else
            t_text += char16_t(c);
    }
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(t_text)), t_text);

    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"A"), "\xED\xA0\x80" "A");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xED\xB0\x80");
    EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(UTF8Test, OutputLimitStopsBeforeTheFirstSequenceThatDoesNotFit)
{
    const std::u16string t_text = u"a\u00E9\U0001F600";
    char t_bytes[8] = {};
    uint32_t t_consumed = 0;
    // 1 + 2 bytes fit in 5; the 4-byte sequence does not.
    EXPECT_EQ(ZVUnicodeConvertUTF16ToUTF8(t_text.data(), uint32_t(t_text.size()), t_bytes, 5, &t_consumed), 3u);
    // The return value counts bytes written, but this counts UTF-16 units read: "a" and U+00E9 are
    // one unit each.
    EXPECT_EQ(t_consumed, 2u);
    EXPECT_EQ(std::string(t_bytes, 3), "a\xC3\xA9");

    unichar_t t_units[4] = {};
    const char *t_utf8 = "a\xF0\x9F\x98\x80";
    // The pair needs two units: with room for two only "a" is written.
    EXPECT_EQ(ZVUnicodeConvertUTF8ToUTF16(t_utf8, 5, t_units, 2), 1u);
    EXPECT_EQ(ZVUnicodeConvertUTF8ToUTF16(t_utf8, 5, t_units, 3), 3u);
    EXPECT_EQ(t_units[1], 0xD83D);
    EXPECT_EQ(t_units[2], 0xDE00);
}
