// String values: storage forms, creation from every encoding and conversion back, copies that share
// buffers, the growth rule, cached facts, hashing, and the rule that an immutable string's text never
// changes.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/hash.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_bytes.h"
#include "foundation/string_edit.h"
#include "foundation/string_private.h"
#include "foundation/unicode.h"
#include "foundation/value_private.h"

namespace
{
// Owns a string for the length of a test.
struct Str
{
    // Stays null until a test fills it, either through the constructor or by passing `.ref` as the
    // output argument of a creator, so a string made in the middle of a test is still released by
    // the destructor.
    ZVStringRef ref = nullptr;
    Str() = default;
    // Takes over the caller's reference without retaining it. The wrapped string must not be
    // released again by the test, and a test that gives this reference away to an "AndRelease"
    // call has to retain it first, as SharedReferenceGetsACopyInstead does.
    explicit Str(ZVStringRef p_ref) : ref(p_ref) {}
    // Runs on every way out of the test body, including the early return of a failed ASSERT, so a
    // failing test does not leak the string as well.
    ~Str() { ZVValueRelease(ref); }
    // Two owners of one reference would release it twice, so copying is ruled out.
    Str(const Str &) = delete;
    Str &operator=(const Str &) = delete;
    // Lends the reference without retaining it. A braced list that mixes Str with plain references
    // still needs the explicit ZVStringRef(...) casts, since the element type of the list is
    // deduced before any conversion.
    operator ZVStringRef() const { return ref; }
    ZVStringRef operator->() const { return ref; }
};

// Returns a reference that the caller must release. The text ends at its first zero byte, so text
// with an embedded zero needs another maker. The check is EXPECT because a gtest ASSERT returns
// without a value and cannot stand in a function that returns one.
ZVStringRef Native(const char *p_text)
{
    ZVStringRef t_string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithCString(p_text, t_string));
    return t_string;
}

ZVStringRef Chars(const std::u16string &p_units)
{
    ZVStringRef t_string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithChars(p_units.data(), uint32_t(p_units.size()), t_string));
    return t_string;
}

// Keeps UTF-16 storage even for text that the code page could hold, which lets a test compare the
// two forms of one text, or watch such a string being narrowed.
ZVStringRef Unicode(const std::u16string &p_units)
{
    ZVStringRef t_string = nullptr;
    EXPECT_TRUE(ZVStringCreateUnicodeWithChars(p_units.data(), uint32_t(p_units.size()), t_string));
    return t_string;
}

// The text is appended to an empty mutable string rather than copied from an immutable one, so the
// result owns a growth buffer with room to spare. The tests that look at capacity, front or
// native_chars directly depend on that.
ZVStringRef Mutable(const char *p_text)
{
    ZVStringRef t_string = nullptr;
    EXPECT_TRUE(ZVStringCreateMutable(0, t_string));
    EXPECT_TRUE(ZVStringAppendNativeChars(t_string, p_text, uint32_t(strlen(p_text))));
    return t_string;
}

// The text as UTF-16 units, whatever the storage.
std::u16string UnitsOf(ZVStringRef p_string)
{
    // The target is sized before the copy, since ZVStringGetChars gets no buffer size of its own.
    // The range covers the whole string, so nothing is clipped.
    std::u16string t_units(ZVStringGetLength(p_string), u'\0');
    ZVStringGetChars(p_string, ZVRangeMake(0, uint32_t(t_units.size())), t_units.data());
    return t_units;
}

// The explicit count keeps zero bytes in the result. The UTF-16BE bytes 00 41 00 42, read as a C
// string, would come out empty.
std::string BytesOf(const byte_t *p_bytes, uint32_t p_count)
{
    return std::string(reinterpret_cast<const char *>(p_bytes), p_count);
}

bool IsInterned(ZVStringRef p_string)
{
    return (p_string->flags & kZVValueFlagInterned) != 0;
}
} // namespace

// ---- Storage forms

TEST(StringStorageTest, TextFromUnitsIsNativeWheneverItFitsTheCodePage)
{
    // `bytes` is the expected native text and is read only when `native` is true; for the other
    // rows a null native pointer is expected instead.
    struct Case
    {
        const char *name;
        std::u16string units;
        bool native;
        std::string bytes;
    };
    // The third row matters because the code page gives byte 0x81 no other character, so U+0081
    // must map to it and back. The last row shows that the maker does not compose: e plus the
    // combining acute keeps its two units, though the composed letter has a native byte.
    const Case t_cases[] = {
        {"cafe with acute", u"caf\u00E9", true, "caf\xE9"},
        {"euro sign is byte 0x80", u"\u20AC", true, "\x80"},
        {"C1 control 0x81 stands for itself", u"\u0081", true, "\x81"},
        {"Japanese", u"\u65E5\u672C", false, ""},
        {"combining acute has no native form", u"e\u0301", false, ""},
    };
    for (const Case &t_case : t_cases)
    {
        Str t_string(Chars(t_case.units));
        EXPECT_EQ(ZVStringIsNative(t_string), t_case.native) << t_case.name;
        EXPECT_EQ(ZVStringGetLength(t_string), t_case.units.size()) << t_case.name;
        EXPECT_EQ(UnitsOf(t_string), t_case.units) << t_case.name;
        // ZVStringGetNativeCharPtr only reports native storage and answers null for UTF-16 text.
        // It does not make a lossy native form as ZVStringGetCString does, so asking here leaves
        // the string as it was.
        if (t_case.native)
            EXPECT_EQ(std::string(ZVStringGetNativeCharPtr(t_string)), t_case.bytes) << t_case.name;
        else
            EXPECT_EQ(ZVStringGetNativeCharPtr(t_string), nullptr) << t_case.name;
    }
}

TEST(StringStorageTest, EmptyImmutableTextIsTheSharedEmptyString)
{
    // Each creator is reached by a different kind of nothing, and all must answer the one shared
    // instance, so that an empty immutable result can be recognised by its address.
    ZVStringRef t_results[6] = {};
    ASSERT_TRUE(ZVStringCreateWithCString("", t_results[0]));
    ASSERT_TRUE(ZVStringCreateWithCString(nullptr, t_results[1]));
    ASSERT_TRUE(ZVStringCreateWithChars(u"x", 0, t_results[2]));
    // One byte is half a UTF-16 unit. The incomplete unit is dropped, which leaves no text at all.
    ASSERT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>("ab"), 1, kZVStringEncodingUTF16LE,
                                        false, t_results[3]));
    Str t_source(Native("abc"));
    // The range starts at 5 in a string of 3, so clipping leaves it empty instead of making the
    // call fail.
    ASSERT_TRUE(ZVStringCopySubstring(t_source, ZVRangeMake(5, 2), t_results[4]));
    // The first byte of a Pascal string is its length, so a zero byte is the whole of an empty
    // one.
    ASSERT_TRUE(ZVStringCreateWithPascalString(reinterpret_cast<const unsigned char *>("\0"), t_results[5]));
    for (ZVStringRef t_result : t_results)
    {
        // Although the instance is shared, each call handed out a reference of its own, which has
        // to be released.
        EXPECT_EQ(t_result, kZVEmptyString);
        ZVValueRelease(t_result);
    }
    ZVStringRef t_other = nullptr;
    // A length byte of 3 with text behind it is refused. The refusal is told by the result alone
    // and leaves no pending error, so a caller has to look at the return value.
    EXPECT_FALSE(ZVStringCreateWithPascalString(reinterpret_cast<const unsigned char *>("\3abc"), t_other));
    EXPECT_FALSE(ZVErrorIsPending());
}

TEST(StringStorageTest, SharedStringsHoldTheirTexts)
{
    struct Case
    {
        ZVStringRef string;
        std::u16string text;
    };
    // The last expected text is built by count, because the literal u"\0" would convert to an
    // empty string and the one-unit NUL string would then be compared with nothing.
    const Case t_cases[] = {{kZVEmptyString, u""},   {kZVTrueString, u"true"},    {kZVFalseString, u"false"},
                            {kZVMixedString, u"mixed"}, {kZVCommaString, u","},   {kZVLineEndString, u"\n"},
                            {kZVTabString, u"\t"},   {kZVNulString, std::u16string(1, u'\0')}};
    for (const Case &t_case : t_cases)
    {
        ASSERT_NE(t_case.string, nullptr);
        EXPECT_EQ(UnitsOf(t_case.string), t_case.text);
        EXPECT_FALSE(ZVStringIsMutable(t_case.string));
    }
}

TEST(StringStorageTest, NativeToUnicodeInPlaceKeepsTheText)
{
    Str t_string(Native("a\x80\xE9"));
    // Asking for a unit pointer widens the record itself: the string stops being native, though
    // its text stays the same. Byte 0x80 becomes U+20AC through the code page, while 0xE9 keeps
    // its value.
    const unichar_t *t_units = ZVStringGetCharPtr(t_string);
    ASSERT_NE(t_units, nullptr);
    EXPECT_FALSE(ZVStringIsNative(t_string));
    EXPECT_EQ(std::u16string(t_units, 3), u"a\u20AC\u00E9");
    // The string has three units, so index 3 is the terminator that the widened buffer must also
    // carry.
    EXPECT_EQ(t_units[3], 0);
    // Text that came from native storage is known to fit it.
    EXPECT_TRUE(ZVStringCanBeNative(t_string));
    EXPECT_TRUE(ZVStringIsTrivial(t_string));
}

// A null reference counts as empty, but it has no C string: the answer is null there and a pointer
// to "" for the empty string. Code that prints the result has to tell the two apart.
TEST(StringStorageTest, AccessorsOfNullAndEmptyStrings)
{
    EXPECT_TRUE(ZVStringIsEmpty(nullptr));
    EXPECT_EQ(ZVStringGetCString(nullptr), nullptr);
    EXPECT_TRUE(ZVStringIsEmpty(kZVEmptyString));
    EXPECT_STREQ(ZVStringGetCString(kZVEmptyString), "");
}

// The inline reader of string_bytes.h sees the text of every string that holds its own native text, kept
// inside the record or in a block of its own, mutable or not, and nothing of any other.
TEST(StringStorageTest, PeekedNativeCharsAreTheTextOfStringsThatHoldTheirOwn)
{
    Str t_inline(Native("short"));
    Str t_block(Native("a text too long to be kept inside its own record"));
    ZVStringRef t_mutable = nullptr, t_indirect = nullptr;
    ASSERT_TRUE(ZVStringCreateMutable(0, t_mutable));
    ASSERT_TRUE(ZVStringAppendNativeChars(t_mutable, "grown", 5));
    // The mutable copy reads its text through t_block and holds none itself, which puts it among
    // the strings the peek must refuse.
    ASSERT_TRUE(ZVStringMutableCopy(t_block, t_indirect));
    Str t_owned_mutable(t_mutable), t_copy(t_indirect);
    for (ZVStringRef t_string : {ZVStringRef(t_inline), ZVStringRef(t_block), ZVStringRef(t_owned_mutable),
                                 kZVEmptyString})
    {
        // 99 is a marker. The loop over readable strings expects it to be overwritten, and the
        // loop over refused ones expects it to be still there.
        uint32_t t_length = 99;
        const char_t *t_chars = ZVStringPeekNativeChars(t_string, t_length);
        // The streamed label is evaluated only when the check fails, so ZVStringGetCString does
        // not touch the string's storage before the peek has been judged.
        ASSERT_NE(t_chars, nullptr) << ZVStringGetCString(t_string);
        EXPECT_EQ(std::string(t_chars, t_length), ZVStringGetCString(t_string));
        EXPECT_EQ(t_chars[t_length], 0);
    }
    Str t_unicode(Chars(u"\u65E5"));
    // All three answer null, for different reasons: the first string's text belongs to another
    // record, the second is UTF-16, and the third is no string. A caller of the peek therefore
    // needs the full accessor as a fallback, since null does not mean that there is no text.
    for (ZVStringRef t_string : {ZVStringRef(t_copy), ZVStringRef(t_unicode), ZVStringRef(nullptr)})
    {
        uint32_t t_length = 99;
        EXPECT_EQ(ZVStringPeekNativeChars(t_string, t_length), nullptr);
        // A refusal must leave the caller's length alone, so code that peeks first can keep a
        // value there.
        EXPECT_EQ(t_length, 99u);
    }
}

// The inline emptiness test of string_bytes.h says what ZVStringIsEmpty says of every kind of string: held
// inside the record or in a block, UTF-16, mutable, and a mutable copy whose text is another's.
TEST(StringStorageTest, PeekedEmptinessIsThatOfTheString)
{
    ZVStringRef t_grown = nullptr, t_emptied = nullptr, t_copy = nullptr, t_empty_copy = nullptr;
    ASSERT_TRUE(ZVStringCreateMutable(0, t_grown));
    ASSERT_TRUE(ZVStringAppendNativeChars(t_grown, "grown", 5));
    // Nothing is appended to this one, so it is a mutable string with a growth buffer and no text.
    // t_empty_copy, by contrast, is made from the shared empty string.
    ASSERT_TRUE(ZVStringCreateMutable(0, t_emptied));
    Str t_block(Native("a text too long to be kept inside its own record"));
    ASSERT_TRUE(ZVStringMutableCopy(t_block, t_copy));
    ASSERT_TRUE(ZVStringMutableCopy(kZVEmptyString, t_empty_copy));
    Str t_owned_grown(t_grown), t_owned_emptied(t_emptied), t_owned_copy(t_copy), t_owned_empty_copy(t_empty_copy);
    Str t_inline(Native("short")), t_unicode(Chars(u"\u65E5"));
    for (ZVStringRef t_string :
         {ZVStringRef(nullptr), kZVEmptyString, ZVStringRef(t_inline), ZVStringRef(t_block), ZVStringRef(t_unicode),
          ZVStringRef(t_owned_grown), ZVStringRef(t_owned_emptied), ZVStringRef(t_owned_copy),
          ZVStringRef(t_owned_empty_copy)})
        EXPECT_EQ(ZVStringPeekIsEmpty(t_string), ZVStringIsEmpty(t_string))
            << (t_string != nullptr ? ZVStringGetCString(t_string) : "null");
}

TEST(StringStorageTest, CharacterAccessMapsBetweenForms)
{
    // The unit and code point accessors translate the byte through the code page, and the native
    // accessor returns it raw.
    Str t_native(Native("\x80x"));
    EXPECT_EQ(ZVStringGetCharAtIndex(t_native, 0), 0x20AC);
    EXPECT_EQ(ZVStringGetCodepointAtIndex(t_native, 0), 0x20ACu);
    EXPECT_EQ(ZVStringGetNativeCharAtIndex(t_native, 0), '\x80');

    // The units are D83D DE00 65E5 00E9. Index 0 reads the whole pair as U+1F600, but index 1
    // lands inside it and yields the low surrogate alone: indices count units, not characters.
    Str t_unicode(Chars(u"\U0001F600\u65E5\u00E9"));
    EXPECT_EQ(ZVStringGetCodepointAtIndex(t_unicode, 0), 0x1F600u);
    EXPECT_EQ(ZVStringGetCodepointAtIndex(t_unicode, 1), 0xDE00u);
    // U+65E5 has no native byte and reads as '?', while U+00E9 at index 3 becomes 0xE9. The string
    // itself stays UTF-16.
    EXPECT_EQ(ZVStringGetNativeCharAtIndex(t_unicode, 2), '?');
    EXPECT_EQ(ZVStringGetNativeCharAtIndex(t_unicode, 3), '\xE9');

    // Ranges are clipped to the string.
    unichar_t t_units[8];
    // Ten units are asked for from index 2 of four, so two are copied and the count says so. Only
    // that many entries of the buffer may be read afterwards.
    EXPECT_EQ(ZVStringGetChars(t_unicode, ZVRangeMake(2, 10), t_units), 2u);
    EXPECT_EQ(std::u16string(t_units, 2), u"\u65E5\u00E9");
    char_t t_chars[8];
    // The two units are the low surrogate DE00 and U+65E5. Each is replaced on its own, so the
    // count stays one byte per unit.
    EXPECT_EQ(ZVStringGetNativeChars(t_unicode, ZVRangeMake(1, 2), t_chars), 2u);
    EXPECT_EQ(std::string(t_chars, 2), "??");
    // A range that starts exactly at the end is valid and empty.
    EXPECT_EQ(ZVStringGetChars(t_unicode, ZVRangeMake(4, 1), t_units), 0u);
}

TEST(StringStorageTest, IsIntegerAcceptsOnlyCanonicalDecimalIntegers)
{
    struct Case
    {
        std::u16string text;
        bool integer;
    };
    // Canonical means that no other spelling of the number is taken: no leading zeros, no plus
    // sign, no fraction. "-0" is accepted all the same. The Arabic-Indic digit one is refused, so
    // only ASCII digits count.
    const Case t_cases[] = {{u"0", true},   {u"-0", true},  {u"12", true},   {u"-907", true}, {u"012", false},
                            {u"-", false},  {u"", false},   {u"1.0", false}, {u"+1", false},  {u"007", false},
                            {u"1a", false}, {u"--1", false}, {u"\u0661", false}};
    for (const Case &t_case : t_cases)
    {
        // Every text is asked twice, once in UTF-16 storage and once in the form the maker picks,
        // since the two forms are read through different buffers.
        Str t_string(Unicode(t_case.text));
        EXPECT_EQ(ZVStringIsInteger(t_string), t_case.integer);
        Str t_native(Chars(t_case.text));
        EXPECT_EQ(ZVStringIsInteger(t_native), t_case.integer);
    }
}

// ---- Short immutable native text kept inside the record

namespace
{
// Native text of the given length: letters, then digits, so that a wrong byte anywhere shows.
std::string TextOfLength(uint32_t p_length)
{
    // Length 23, for instance, gives the letters a to t and then "012". The text is plain ASCII
    // without a zero byte, so it can go through Native and can be widened byte by byte.
    std::string t_text;
    for (uint32_t i = 0; i < p_length; i++)
        t_text += char(i < 20 ? 'a' + i : '0' + i % 10);
    return t_text;
}

// Whether the string reads as the text, its terminator in place, through every accessor.
void ExpectNativeText(ZVStringRef p_string, const std::string &p_text, const std::string &p_label)
{
    // A failed ASSERT here returns from this helper only; the test that called it goes on.
    ASSERT_NE(p_string, nullptr) << p_label;
    EXPECT_EQ(ZVStringGetLength(p_string), p_text.size()) << p_label;
    ASSERT_TRUE(ZVStringIsNative(p_string)) << p_label;
    // An indirect string has no characters of its own. ZVStringResolved leads to the record that
    // holds them, which lets the next checks read the fields directly for every kind of string.
    ZVStringRef t_resolved = ZVStringResolved(p_string);
    EXPECT_EQ(std::string(t_resolved->native_chars, t_resolved->length), p_text) << p_label;
    EXPECT_EQ(t_resolved->native_chars[t_resolved->length], 0) << p_label;
    // Widening by iterator turns each char into a unit by value, which is right for ASCII only:
    // byte 0x80 would not become U+20AC. Callers therefore pass ASCII texts to this helper.
    EXPECT_EQ(std::u16string(UnitsOf(p_string)), std::u16string(p_text.begin(), p_text.end())) << p_label;
}
} // namespace

TEST(StringInlineTest, EveryMakerKeepsTextUpToTheLimitInsideTheRecordAndLongerTextOutside)
{
    // The makers are plain function pointers, which works because none of the lambdas captures
    // anything.
    struct Maker
    {
        const char *name;
        bool (*make)(const std::string &p_text, ZVStringRef &r_string);
    };
    const Maker t_makers[] = {
        {"native chars",
         [](const std::string &p_text, ZVStringRef &r_string) {
             return ZVStringCreateWithNativeChars(p_text.data(), uint32_t(p_text.size()), r_string);
         }},
        {"native units",
         [](const std::string &p_text, ZVStringRef &r_string) {
             std::u16string t_units(p_text.begin(), p_text.end());
             return ZVStringCreateWithChars(t_units.data(), uint32_t(t_units.size()), r_string);
         }},
        {"ASCII chars",
         [](const std::string &p_text, ZVStringRef &r_string) {
             // The ASCII maker reports a refused text as success with a null string, so its result
             // alone does not prove that a string was made.
             return ZVStringCreateWithASCIIChars(p_text.data(), uint32_t(p_text.size()), r_string) && r_string != nullptr;
         }},
        {"native chars taken over",
         [](const std::string &p_text, ZVStringRef &r_string) {
             // The block is exactly as long as the text, with no room for a terminator; the maker
             // has to provide that itself. Once handed over, the block is no longer the test's to
             // free.
             char_t *t_chars = nullptr;
             if (!ZVMemoryAllocate(p_text.size(), t_chars))
                 return false;
             memcpy(t_chars, p_text.data(), p_text.size());
             return ZVStringCreateWithNativeCharsAndRelease(t_chars, uint32_t(p_text.size()), r_string);
         }},
        {"join of two halves",
         [](const std::string &p_text, ZVStringRef &r_string) {
             // Length 2 splits into 1 and 1, and an odd length leaves the longer part second, so
             // neither half is empty and the join cannot just answer one of its inputs.
             size_t t_half = p_text.size() / 2;
             Str t_first(Native(p_text.substr(0, t_half).c_str()));
             Str t_second(Native(p_text.substr(t_half).c_str()));
             return ZVStringCreateWithStrings(t_first, t_second, r_string);
         }},
        {"substring",
         [](const std::string &p_text, ZVStringRef &r_string) {
             // The brackets make the wanted text a true part of the source. A range over the whole
             // of an immutable string is answered with the source itself, and then no new record
             // would be made.
             Str t_whole(Native(("<" + p_text + ">").c_str()));
             return ZVStringCopySubstring(t_whole, ZVRangeMake(1, uint32_t(p_text.size())), r_string);
         }},
        {"native copy of UTF-16 text that fits",
         [](const std::string &p_text, ZVStringRef &r_string) {
             Str t_wide(Unicode(std::u16string(p_text.begin(), p_text.end())));
             return ZVStringNativeCopy(t_wide, r_string);
         }},
    };
    // The middle two lengths sit on either side of the limit: text of kZVStringInlineMaxLength
    // must be inside the record and text one byte longer outside. The shortest is 2, because a
    // one-character substring is answered with a string shared by all holders.
    for (const Maker &t_maker : t_makers)
        for (uint32_t t_length : {2u, kZVStringInlineMaxLength, kZVStringInlineMaxLength + 1, 200u})
        {
            std::string t_label = std::string(t_maker.name) + " of " + std::to_string(t_length);
            std::string t_text = TextOfLength(t_length);
            Str t_string;
            ASSERT_TRUE(t_maker.make(t_text, t_string.ref)) << t_label;
            ExpectNativeText(t_string, t_text, t_label);
            EXPECT_EQ(ZVStringIsInline(t_string), t_length <= kZVStringInlineMaxLength) << t_label;
            EXPECT_FALSE(ZVStringIsMutable(t_string)) << t_label;
        }
}

// The ASCII maker looks at each byte as it copies it, by words that overlap for a text a record keeps
// inside: a byte above ASCII at either end or in the middle of every size of move refuses the text, and a
// text it takes is the native maker's record, flag for flag.
TEST(StringInlineTest, ASCIICharsAreTheNativeStringAndAnyOtherByteRefusesThem)
{
    // The lengths surround the sizes of 2, 4, 8 and 16 byte moves, where copying by words changes
    // its pattern and a byte could be left unchecked.
    for (uint32_t t_length : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 22u, 23u, 24u, 40u})
    {
        std::string t_text = TextOfLength(t_length);
        std::string t_label = "length " + std::to_string(t_length);
        Str t_ascii, t_native;
        ASSERT_TRUE(ZVStringCreateWithASCIIChars(t_text.data(), t_length, t_ascii.ref)) << t_label;
        ASSERT_NE(t_ascii.ref, nullptr) << t_label;
        ASSERT_TRUE(ZVStringCreateWithNativeChars(t_text.data(), t_length, t_native.ref)) << t_label;
        // Equal flags show that the ASCII maker is a shortcut to the same record and not a kind of
        // its own.
        EXPECT_EQ(t_ascii.ref->flags, t_native.ref->flags) << t_label;
        ExpectNativeText(t_ascii, t_text, t_label);
        // For length 1 all three positions are 0, which is harmless repetition.
        for (uint32_t t_at : {0u, t_length / 2, t_length - 1})
        {
            std::string t_other = t_text;
            t_other[t_at] = char(0xE9);
            // Starts out non-null, so the null expected below must have been written by the maker.
            // A byte above ASCII is an answer, not a failure: the call returns true and hands over
            // no string.
            ZVStringRef t_refused = kZVEmptyString;
            EXPECT_TRUE(ZVStringCreateWithASCIIChars(t_other.data(), t_length, t_refused)) << t_label;
            EXPECT_EQ(t_refused, nullptr) << t_label << " at " << t_at;
        }
    }
    Str t_empty;
    // Text of no length has no byte to refuse, so it yields the shared empty string and not the
    // null that means refusal.
    ASSERT_TRUE(ZVStringCreateWithASCIIChars("", 0, t_empty.ref));
    EXPECT_EQ(t_empty.ref, kZVEmptyString);
}

TEST(StringInlineTest, TextLeavesTheRecordBeforeTheStringChangesInPlace)
{
    const std::string t_text = TextOfLength(kZVStringInlineMaxLength);

    // The sole reference made mutable in place, with a number cached: the text moves to a block with room,
    // the number goes, and appending, copying back and making it mutable again keep the text.
    ZVStringRef t_string = Native(t_text.c_str());
    ASSERT_TRUE(ZVStringIsInline(t_string));
    // The cache takes the number it is given without checking it against the text, which here is
    // no number at all.
    ASSERT_TRUE(ZVStringSetNumericValue(t_string, 5.0));
    ZVStringRef t_mutable = nullptr;
    // Consumes the reference in t_string. As that was the only one, the same record comes back
    // changed, and from here on only t_mutable may be released.
    ASSERT_TRUE(ZVStringMutableCopyAndRelease(t_string, t_mutable));
    EXPECT_EQ(t_mutable, t_string);
    EXPECT_FALSE(ZVStringIsInline(t_mutable));
    EXPECT_TRUE(ZVStringIsMutable(t_mutable));
    // One byte beyond the text is the terminator, so anything greater is real room to grow.
    EXPECT_GT(t_mutable->capacity, t_text.size() + 1);
    // The fields of a block-held string must be set afresh when the text leaves the record. Text
    // bytes left behind would read as a start offset here, or as a pointer in native_form.
    EXPECT_EQ(t_mutable->front, 0u);
    EXPECT_EQ(t_mutable->native_form, nullptr);
    double t_number = 0;
    EXPECT_FALSE(ZVStringGetNumericValue(t_mutable, t_number));
    ExpectNativeText(t_mutable, t_text, "made mutable");
    ASSERT_TRUE(ZVStringAppendNativeChars(t_mutable, "!", 1));
    ExpectNativeText(t_mutable, t_text + "!", "appended to");
    ZVStringRef t_frozen = nullptr;
    // Gives up t_mutable's reference as well; what remains to be released is t_frozen.
    ASSERT_TRUE(ZVStringCopyAndRelease(t_mutable, t_frozen));
    ExpectNativeText(t_frozen, t_text + "!", "frozen again");
    ZVValueRelease(t_frozen);

    // Widened to UTF-16 in place, from text that fills every field it lay in: they hold no stray native
    // form afterwards, and the native text comes back whole.
    const std::string t_full = t_text.substr(1) + "\xE9";
    Str t_widened(Native(t_full.c_str()));
    ASSERT_TRUE(ZVStringIsInline(t_widened));
    const unichar_t *t_units = ZVStringGetCharPtr(t_widened);
    ASSERT_NE(t_units, nullptr);
    // The last byte is left out and added by hand as U+00E9, since a char above 0x7F may be
    // negative and would widen to the wrong unit.
    std::u16string t_wide(t_full.begin(), t_full.end() - 1);
    t_wide += u'\u00E9';
    // Reads one unit more than the text has, so that the terminator is compared too.
    EXPECT_EQ(std::u16string(t_units, t_full.size() + 1), t_wide + u'\0');
    EXPECT_FALSE(ZVStringIsInline(t_widened));
    EXPECT_EQ(t_widened->native_form, nullptr);
    EXPECT_EQ(t_widened->native_form_length, 0u);
    EXPECT_EQ(t_widened->capacity, 0u);
    EXPECT_EQ(t_widened->front, 0u);
    EXPECT_STREQ(ZVStringGetCString(t_widened), t_full.c_str());
}

TEST(StringInlineTest, MutableCopiesOfTextInsideARecordCopyItAndLeaveItWhole)
{
    const std::string t_text = TextOfLength(12);
    struct Case
    {
        const char *name;
        bool source_kept;  // another reference to the source outlives the mutable copy's change
        bool change;       // the copy is changed before it goes
    };
    // The three rows cover who lets go first. The case of a released source with an unchanged copy
    // has no row of its own.
    const Case t_cases[] = {
        {"shared source, copy changed", true, true},
        {"shared source, copy released unchanged", true, false},
        {"source released first, copy changed", false, true},
    };
    for (const Case &t_case : t_cases)
    {
        ZVStringRef t_source = Native(t_text.c_str());
        ASSERT_TRUE(ZVStringIsInline(t_source)) << t_case.name;
        ASSERT_TRUE(ZVStringSetNumericValue(t_source, 1.0));
        ZVStringRef t_copy = nullptr;
        ASSERT_TRUE(ZVStringMutableCopy(t_source, t_copy)) << t_case.name;
        // The mutable copy starts as a record that only points at the source, even when the
        // source's text lies inside its record. No text is copied until a change asks for it.
        ASSERT_TRUE(ZVStringFlagIsSet(t_copy, kZVStringFlagIndirect)) << t_case.name;
        ExpectNativeText(t_copy, t_text, t_case.name);
        if (!t_case.source_kept)
        {
            // The copy holds its own reference to the source, so the record, and the text inside
            // it, lives on after the test lets go.
            ZVValueRelease(t_source);
            t_source = nullptr;
        }
        if (t_case.change)
        {
            // The first change gives the copy its own buffer, and the check after it confirms that
            // the link to the source is gone. Taking the source's storage over is no option here,
            // because the text is part of the source's record.
            ASSERT_TRUE(ZVStringAppendNativeChars(t_copy, "xyz", 3)) << t_case.name;
            EXPECT_FALSE(ZVStringFlagIsSet(t_copy, kZVStringFlagIndirect)) << t_case.name;
            ExpectNativeText(t_copy, t_text + "xyz", t_case.name);
        }
        ZVValueRelease(t_copy);
        if (t_source != nullptr)
        {
            // The copy has dropped its reference, whether at its change or at its end, and only
            // the test's own is left.
            EXPECT_EQ(ZVValueGetRetainCount(t_source), 1u) << t_case.name;
            EXPECT_TRUE(ZVStringIsInline(t_source)) << t_case.name;
            ExpectNativeText(t_source, t_text, t_case.name);
            double t_number = 0;
            // The cached number is still there, which shows that the source was only read and
            // never rewritten while it lent its text.
            EXPECT_TRUE(ZVStringGetNumericValue(t_source, t_number)) << t_case.name;
            EXPECT_EQ(t_number, 1.0) << t_case.name;
            ZVValueRelease(t_source);
        }
    }
}

TEST(StringInlineTest, TextInsideARecordComparesHashesAndInternsLikeTextOutside)
{
    const std::string t_text = TextOfLength(kZVStringInlineMaxLength);
    Str t_inside(Native(t_text.c_str()));
    // The same text in a block of its own: a mutable string frozen in place keeps its buffer.
    ZVStringRef t_outside = Mutable(t_text.c_str());
    // Input and output are the same variable, so the call has to use the old reference before it
    // writes the new one. It is the sole reference, so the record stays where it is and merely
    // becomes immutable.
    ASSERT_TRUE(ZVStringCopyAndRelease(t_outside, t_outside));
    Str t_outside_owner(t_outside);
    ASSERT_TRUE(ZVStringIsInline(t_inside));
    ASSERT_FALSE(ZVStringIsInline(t_outside));
    EXPECT_TRUE(ZVValueIsEqualTo(t_inside, t_outside));
    // The four values run through all combinations of ignoring case and normalising. Equal texts
    // must hash alike under each, wherever their bytes lie.
    for (uint32_t t_option = 0; t_option < 4; t_option++)
        EXPECT_EQ(ZVStringHash(t_inside, ZVStringOptions(t_option)),
                  ZVStringHash(t_outside, ZVStringOptions(t_option)))
            << t_option;

    // An immutable copy is the record itself; an interned one is found again by its text, and its sole
    // reference still gets a separate mutable copy.
    ZVStringRef t_copy = nullptr;
    // A copy of an immutable string is one more reference to the same record, and the release
    // below balances it.
    ASSERT_TRUE(ZVStringCopy(t_inside, t_copy));
    EXPECT_EQ(t_copy, t_inside.ref);
    ZVValueRelease(t_copy);
    ZVValueRef t_unique = nullptr;
    // Interning consumes the reference that Native made and answers the one instance of that text.
    ASSERT_TRUE(ZVValueInterAndRelease(Native("inside-interned"), t_unique));
    ASSERT_TRUE(ZVStringIsInline(static_cast<ZVStringRef>(t_unique)));
    ZVValueRef t_again = nullptr;
    ASSERT_TRUE(ZVValueInterAndRelease(Native("inside-interned"), t_again));
    EXPECT_EQ(t_again, t_unique);
    // Leaves t_unique as the only reference. Without this the next step would copy simply because
    // the string is shared, and the interned case would not be tested.
    ZVValueRelease(t_again);
    ZVStringRef t_mutable = nullptr;
    // Spends the test's last reference to the interned string, which is why t_unique is only
    // compared by address afterwards and never released.
    ASSERT_TRUE(ZVStringMutableCopyAndRelease(static_cast<ZVStringRef>(t_unique), t_mutable));
    EXPECT_NE(static_cast<ZVValueRef>(t_mutable), t_unique);
    ASSERT_TRUE(ZVStringAppendNativeChar(t_mutable, '!'));
    ExpectNativeText(t_mutable, "inside-interned!", "interned");
    ZVValueRelease(t_mutable);
}

// ---- Creation from bytes and conversion back

TEST(StringBytesTest, DecodingEachEncoding)
{
    struct Case
    {
        const char *name;
        std::string bytes;
        ZVStringEncoding encoding;
        std::u16string text;
    };
    // Texts with zero bytes are built with a count, or they would end at the first zero. "\xFF"
    // and "B" are separate literals because a hex escape would swallow the B as a further digit.
    // The host-order rows put the low byte first and so hold on a little-endian host. Incomplete
    // tails vanish: five UTF-16 bytes give two units and six UTF-32 bytes give one value. The
    // bytes 00 F6 01 00 are U+1F600 and must come out as a surrogate pair.
    const Case t_cases[] = {
        {"UTF-16BE", std::string("\0A\0B", 4), kZVStringEncodingUTF16BE, u"AB"},
        {"UTF-16LE, odd last byte ignored", std::string("A\0B\0C", 5), kZVStringEncodingUTF16LE, u"AB"},
        {"UTF-16 host order", std::string("\xAC\x20", 2), kZVStringEncodingUTF16, u"\u20AC"},
        {"UTF-8 skips an invalid byte", "A\xFF" "B", kZVStringEncodingUTF8, u"AB"},
        {"UTF-8 four bytes give a pair", "\xF0\x9F\x98\x80", kZVStringEncodingUTF8, u"\U0001F600"},
        {"UTF-32LE above 0xFFFF", std::string("\x00\xF6\x01\x00", 4), kZVStringEncodingUTF32LE, u"\U0001F600"},
        {"UTF-32BE", std::string("\x00\x00\x00\x41\x00\x00\x65\xE5", 8), kZVStringEncodingUTF32BE, u"A\u65E5"},
        {"UTF-32 partial last value dropped", std::string("A\0\0\0B\0", 6), kZVStringEncodingUTF32, u"A"},
        {"native bytes", "\x80\xE9", kZVStringEncodingNative, u"\u20AC\u00E9"},
        {"ASCII bytes are not checked", "\xE9", kZVStringEncodingASCII, u"\u00E9"},
    };
    for (const Case &t_case : t_cases)
    {
        ZVStringRef t_string = nullptr;
        ASSERT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(t_case.bytes.data()),
                                            uint32_t(t_case.bytes.size()), t_case.encoding, false, t_string))
            << t_case.name;
        EXPECT_EQ(UnitsOf(t_string), t_case.text) << t_case.name;
        ZVValueRelease(t_string);
    }
}

TEST(StringBytesTest, UnsupportedEncodingsFailWithoutError)
{
    Str t_string(Native("x"));
    // Numbers that stand for no supported encoding are refused in both directions with a plain
    // false and no pending error, so a caller that only checks for errors would miss the refusal.
    for (uint32_t t_encoding : {2u, 3u, 11u, 255u})
    {
        ZVStringRef t_result = nullptr;
        EXPECT_FALSE(ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>("x"), 1,
                                             ZVStringEncoding(t_encoding), false, t_result));
        byte_t *t_bytes = nullptr;
        uint32_t t_count = 0;
        EXPECT_FALSE(ZVStringConvertToBytes(t_string, ZVStringEncoding(t_encoding), false, t_bytes, t_count));
        EXPECT_FALSE(ZVErrorIsPending());
    }
}

TEST(StringBytesTest, EncodingEachEncoding)
{
    struct Case
    {
        const char *name;
        std::u16string text;
        ZVStringEncoding encoding;
        std::string bytes;
    };
    const Case t_cases[] = {
        {"UTF-16BE", u"AB", kZVStringEncodingUTF16BE, std::string("\0A\0B", 4)},
        {"UTF-16LE", u"A\u20AC", kZVStringEncodingUTF16LE, std::string("A\0\xAC\x20", 4)},
        {"ASCII replaces e-acute", u"\u00E9", kZVStringEncodingASCII, "?"},
        {"ASCII replaces a unit without native form", u"\u65E5a", kZVStringEncodingASCII, "?a"},
        {"native", u"\u20AC\u00E9", kZVStringEncodingNative, "\x80\xE9"},
        {"native replaces per unit", u"\U0001F600", kZVStringEncodingNative, "??"},
        {"UTF-8", u"\u00E9\U0001F600", kZVStringEncodingUTF8, "\xC3\xA9\xF0\x9F\x98\x80"},
        {"UTF-32LE of native text", u"\u20AC", kZVStringEncodingUTF32LE, std::string("\xAC\x20\0\0", 4)},
        {"UTF-32BE of a pair", u"\U0001F600", kZVStringEncodingUTF32BE, std::string("\0\x01\xF6\0", 4)},
        {"UTF-32 host order", u"A", kZVStringEncodingUTF32, std::string("A\0\0\0", 4)},
    };
    for (const Case &t_case : t_cases)
    {
        Str t_string(Chars(t_case.text));
        byte_t *t_bytes = nullptr;
        uint32_t t_count = 0;
        ASSERT_TRUE(ZVStringConvertToBytes(t_string, t_case.encoding, false, t_bytes, t_count)) << t_case.name;
        // The comparison goes by count, since UTF-16 and UTF-32 output is full of zero bytes.
        EXPECT_EQ(BytesOf(t_bytes, t_count), t_case.bytes) << t_case.name;
        // The converted block belongs to the caller and goes back through ZVMemoryDeallocate.
        ZVMemoryDeallocate(t_bytes);
    }
}

TEST(StringBytesTest, EveryEncodingRoundTripsTextItCanHold)
{
    Str t_unicode(Chars(u"a\u00E9\u20AC\u65E5\U0001F600"));
    // Byte 0x81 checks that a control character without a glyph in the code page survives each
    // encoding as U+0081.
    Str t_native(Native("a\xE9\x80\x81"));
    for (ZVStringEncoding t_encoding :
         {kZVStringEncodingUTF8, kZVStringEncodingUTF16LE, kZVStringEncodingUTF16BE, kZVStringEncodingUTF16,
          kZVStringEncodingUTF32LE, kZVStringEncodingUTF32BE, kZVStringEncodingUTF32, kZVStringEncodingNative})
    {
        for (ZVStringRef t_source : {t_unicode.ref, t_native.ref})
        {
            // The native encoding has no bytes for U+65E5 or U+1F600, so this one pairing could
            // not come back whole.
            if (t_encoding == kZVStringEncodingNative && t_source == t_unicode.ref)
                continue;
            ZVDataRef t_data = nullptr;
            ASSERT_TRUE(ZVStringEncode(t_source, t_encoding, false, t_data)) << t_encoding;
            ZVStringRef t_back = nullptr;
            // Decoding releases the data object too, so only the string is left for the loop to
            // free.
            ASSERT_TRUE(ZVStringDecodeAndRelease(t_data, t_encoding, false, t_back)) << t_encoding;
            EXPECT_EQ(UnitsOf(t_back), UnitsOf(t_source)) << t_encoding;
            ZVValueRelease(t_back);
        }
    }
}

TEST(StringBytesTest, UTF32ConversionFailsOnlyOnAHighSurrogateFollowedByOtherText)
{
    codepoint_t *t_codepoints = nullptr;
    uint32_t t_count = 0;
    Str t_broken(Chars(std::u16string(1, char16_t(0xD800)) + u"A"));
    EXPECT_FALSE(ZVStringConvertToUTF32(t_broken, t_codepoints, t_count));
    EXPECT_FALSE(ZVErrorIsPending());

    Str t_trailing(Chars(u"A" + std::u16string(1, char16_t(0xD800))));
    // At the end of the text a high surrogate has nothing after it that could contradict it, so it
    // passes through as a value of its own. The conversion can thus produce values that are not
    // valid code points.
    ASSERT_TRUE(ZVStringConvertToUTF32(t_trailing, t_codepoints, t_count));
    ASSERT_EQ(t_count, 2u);
    EXPECT_EQ(t_codepoints[1], 0xD800u);
    ZVMemoryDeallocate(t_codepoints);

    Str t_lone_low(Chars(std::u16string(1, char16_t(0xDC00)) + u"A"));
    ASSERT_TRUE(ZVStringConvertToUTF32(t_lone_low, t_codepoints, t_count));
    EXPECT_EQ(t_count, 2u);
    EXPECT_EQ(t_codepoints[0], 0xDC00u);
    // The count is 2, so this is the terminator: it follows the values but is not counted.
    EXPECT_EQ(t_codepoints[2], 0u);
    ZVMemoryDeallocate(t_codepoints);
}

TEST(StringBytesTest, TakingOverBuffers)
{
    char_t *t_chars = nullptr;
    // Three bytes for three letters: the taken-over block needs no terminator from the caller, and
    // the string still reads as a C string afterwards.
    ASSERT_TRUE(ZVMemoryAllocate(3, t_chars));
    memcpy(t_chars, "abc", 3);
    ZVStringRef t_string = nullptr;
    ASSERT_TRUE(ZVStringCreateWithNativeCharsAndRelease(t_chars, 3, t_string));
    EXPECT_STREQ(ZVStringGetCString(t_string), "abc");
    ZVValueRelease(t_string);

    unichar_t *t_units = nullptr;
    ASSERT_TRUE(ZVMemoryAllocate(2 * sizeof(unichar_t), t_units));
    // U+65E5 is beyond the code page, so these units cannot be narrowed and have to be kept as
    // UTF-16.
    t_units[0] = 0x65E5;
    t_units[1] = 'x';
    ASSERT_TRUE(ZVStringCreateWithCharsAndRelease(t_units, 2, t_string));
    EXPECT_EQ(UnitsOf(t_string), u"\u65E5x");
    ZVValueRelease(t_string);

    byte_t *t_bytes = nullptr;
    ASSERT_TRUE(ZVMemoryAllocate(4, t_bytes));
    memcpy(t_bytes, "\0A\0B", 4);
    // The bytes need decoding, so they cannot serve as the text as they stand, yet the call still
    // takes charge of the block. The test does not free it.
    ASSERT_TRUE(ZVStringCreateWithBytesAndRelease(t_bytes, 4, kZVStringEncodingUTF16BE, false, t_string));
    EXPECT_EQ(UnitsOf(t_string), u"AB");
    ZVValueRelease(t_string);

    // strdup allocates with malloc, so this maker takes a block from the C library, whereas the
    // three above take theirs from ZVMemoryAllocate. The two kinds must not be mixed up.
    char *t_cstring = strdup("malloc'd");
    ASSERT_TRUE(ZVStringCreateWithCStringAndRelease(t_cstring, t_string));
    EXPECT_STREQ(ZVStringGetCString(t_string), "malloc'd");
    ZVValueRelease(t_string);
}

TEST(StringBytesTest, LengthPrefixedStringsRoundTrip)
{
    Str t_source(Chars(u"x\u65E5\U0001F600"));
    unichar_t *t_bstr = nullptr;
    ASSERT_TRUE(ZVStringConvertToBSTR(t_source, t_bstr));
    uint32_t t_prefix;
    // The prefix lies in the four bytes before the pointer and counts bytes, not units: x, U+65E5
    // and a surrogate pair make four units, hence 8. memcpy reads it without assuming that the
    // address may be used as an integer pointer.
    memcpy(&t_prefix, reinterpret_cast<char *>(t_bstr) - 4, 4);
    EXPECT_EQ(t_prefix, 8u);
    EXPECT_EQ(t_bstr[4], 0);
    ZVStringRef t_back = nullptr;
    ASSERT_TRUE(ZVStringCreateWithBSTR(t_bstr, t_back));
    EXPECT_TRUE(ZVStringIsEqualExact(t_back, t_source));
    ZVValueRelease(t_back);
    // The pointer given out stands behind the prefix and is not the start of a block, so it has to
    // go back through the matching function and not through ZVMemoryDeallocate.
    ZVStringFreeBSTR(t_bstr);
}

// Native text goes out as UTF-8 whether every byte is below 0x80 (copied as it is) or some byte needs the
// code page; the count excludes the terminator.
TEST(StringBytesTest, NativeTextToUTF8WithAndWithoutHighBytes)
{
    struct Case
    {
        const char *what;
        std::string native;
        std::string utf8;
    };
    // 0x7F is the highest byte that is the same in both encodings. From 0x80 on a byte grows: 0xE9
    // becomes C3 A9, so three native bytes with two such letters make five.
    const Case kCases[] = {
        {"empty", "", ""},
        {"all below 0x80", "word\r\n\x7F end", "word\r\n\x7F end"},
        {"a high byte last", "caf\xE9", "caf\xC3\xA9"},
        {"a high byte first", "\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},
    };
    for (const Case &t_case : kCases)
    {
        ZVStringRef t_string = nullptr;
        ASSERT_TRUE(ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(t_case.native.data()),
                                                  uint32_t(t_case.native.size()), t_string));
        char *t_bytes = nullptr;
        uint32_t t_count = 0;
        ASSERT_TRUE(ZVStringConvertToUTF8(t_string, t_bytes, t_count)) << t_case.what;
        EXPECT_EQ(std::string(t_bytes, t_count), t_case.utf8) << t_case.what;
        // Holds for the empty text as well, where the count is 0 and the terminator is the only
        // byte in the buffer.
        EXPECT_EQ(t_bytes[t_count], 0) << t_case.what;
        ZVMemoryDeallocate(t_bytes);
        ZVValueRelease(t_string);
    }
}

TEST(StringBytesTest, ConversionsOutCarryTerminators)
{
    Str t_string(Chars(u"\u00E9\U0001F600"));
    char *t_utf8 = nullptr;
    ASSERT_TRUE(ZVStringConvertToUTF8String(t_string, t_utf8));
    EXPECT_STREQ(t_utf8, "\xC3\xA9\xF0\x9F\x98\x80");
    ZVMemoryDeallocate(t_utf8);

    unichar_t *t_wide = nullptr;
    ASSERT_TRUE(ZVStringConvertToWString(t_string, t_wide));
    EXPECT_EQ(std::u16string(t_wide), u"\u00E9\U0001F600");
    ZVMemoryDeallocate(t_wide);

    char *t_cstring = nullptr;
    // One '?' stands for each surrogate, so the two characters become three bytes.
    ASSERT_TRUE(ZVStringConvertToCString(t_string, t_cstring));
    EXPECT_STREQ(t_cstring, "\xE9??");
    ZVMemoryDeallocate(t_cstring);

    // The normalising form composes first, so a decomposed e-acute reaches its native byte.
    Str t_decomposed(Chars(u"e\u0301"));
    ASSERT_TRUE(ZVStringNormalizeAndConvertToCString(t_decomposed, t_cstring));
    EXPECT_STREQ(t_cstring, "\xE9");
    ZVMemoryDeallocate(t_cstring);
    // The same text without composing: the letter keeps its own byte and the combining mark, which
    // has none, turns into '?'. The order of the two calls also shows that normalising did not
    // change the string itself.
    ASSERT_TRUE(ZVStringConvertToCString(t_decomposed, t_cstring));
    EXPECT_STREQ(t_cstring, "e?");
    ZVMemoryDeallocate(t_cstring);
}

TEST(StringBytesTest, SystemStringsFollowTheConsoleCharacterSet)
{
    // Four units but three characters. Both expected results have one sign for the accented e, so
    // the conversion composes it before it encodes.
    Str t_string(Chars(u"ae\u0301\u65E5"));
    // The name that setlocale returns may be overwritten by a later call, so it is copied before
    // the loop changes the locale.
    const char *t_saved = setlocale(LC_CTYPE, nullptr);
    std::string t_restore = t_saved != nullptr ? t_saved : "C";

    struct Case
    {
        const char *locale;
        const char *expected;
    };
    const Case t_cases[] = {
        {"C", "a??"},
        {"C.UTF-8", "a\xC3\xA9\xE6\x97\xA5"},
    };
    for (const Case &t_case : t_cases)
    {
        // Null means that the system does not have this locale; the row is skipped, as that says
        // nothing about the conversion.
        if (setlocale(LC_CTYPE, t_case.locale) == nullptr)
            continue;
        char *t_bytes = nullptr;
        uint32_t t_count = 0;
        ASSERT_TRUE(ZVStringConvertToSysString(t_string, t_bytes, t_count)) << t_case.locale;
        EXPECT_EQ(std::string(t_bytes, t_count), t_case.expected) << t_case.locale;
        EXPECT_EQ(t_bytes[t_count], 0);
        ZVMemoryDeallocate(t_bytes);
    }
    // The locale belongs to the whole process, so tests that run later would otherwise inherit the
    // last row's setting.
    setlocale(LC_CTYPE, t_restore.c_str());
}

TEST(StringBytesTest, DataBytesWidenToUnicodeUnits)
{
    ZVDataRef t_data = nullptr;
    ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>("\x80\xE9"), 2, t_data));
    ZVStringRef t_string = nullptr;
    ASSERT_TRUE(ZVStringCreateUnicodeWithDataBytes(t_data, t_string));
    // Latin-1 reading: 0x80 is the C1 control, not the euro sign.
    EXPECT_EQ(UnitsOf(t_string), u"\u0080\u00E9");
    EXPECT_FALSE(ZVStringIsNative(t_string));
    ZVValueRelease(t_string);
    ZVValueRelease(t_data);
}

// ---- Copies and shared buffers

TEST(StringCopyTest, MutableCopyOfImmutableSharesUntilTheFirstChange)
{
    Str t_source(Native("abc"));
    ZVStringRef t_copy = nullptr;
    ASSERT_TRUE(ZVStringMutableCopy(t_source, t_copy));
    EXPECT_TRUE(ZVStringFlagIsSet(t_copy, kZVStringFlagIndirect));
    // The copy refers to the source and keeps it alive with a reference of its own; length and
    // text are read through that link.
    EXPECT_EQ(t_copy->string, t_source.ref);
    EXPECT_EQ(ZVStringGetLength(t_copy), 3u);

    ASSERT_TRUE(ZVStringAppendNativeChars(t_copy, "d", 1));
    EXPECT_FALSE(ZVStringFlagIsSet(t_copy, kZVStringFlagIndirect));
    EXPECT_STREQ(ZVStringGetCString(t_copy), "abcd");
    EXPECT_STREQ(ZVStringGetCString(t_source), "abc");
    // The change cut the link, and with it went the copy's reference to the source.
    EXPECT_EQ(ZVValueGetRetainCount(t_source), 1u);
    ZVValueRelease(t_copy);
}

TEST(StringCopyTest, CopyOfMutableKeepsOldTextAndTheMutableKeepsItsCapacity)
{
    Str t_mutable(Mutable("hello"));
    uint32_t t_capacity = t_mutable->capacity;
    ASSERT_GT(t_capacity, 6u);

    ZVStringRef t_copy = nullptr;
    ASSERT_TRUE(ZVStringCopy(t_mutable, t_copy));
    EXPECT_FALSE(ZVStringIsMutable(t_copy));
    // Nothing was copied: the immutable copy holds the mutable string's buffer.
    EXPECT_TRUE(ZVStringFlagIsSet(t_mutable, kZVStringFlagIndirect));
    EXPECT_EQ(t_mutable->string, t_copy);
    ZVStringRef t_second = nullptr;
    // While the mutable string is unchanged, a further copy needs no new record: it is the same
    // immutable string with one more reference.
    ASSERT_TRUE(ZVStringCopy(t_mutable, t_second));
    EXPECT_EQ(t_second, t_copy);
    ZVValueRelease(t_second);

    ASSERT_TRUE(ZVStringAppendNativeChars(t_mutable, " world", 6));
    EXPECT_STREQ(ZVStringGetCString(t_mutable), "hello world");
    // On the change the mutable string takes its roomy buffer back and the immutable copy is left
    // with a buffer of its own. A string that is copied often between appends thus does not have
    // to grow again each time.
    EXPECT_EQ(t_mutable->capacity, t_capacity);
    EXPECT_STREQ(ZVStringGetCString(t_copy), "hello");
    // The copy ends with an exact buffer.
    EXPECT_EQ(t_copy->capacity, 0u);
    ZVValueRelease(t_copy);
}

TEST(StringCopyTest, SoleReferenceChangesKindInPlace)
{
    ZVStringRef t_string = Mutable("abc");
    ZVStringRef t_result = nullptr;
    // Nobody else can see this record, so it may change kind where it stands. The reference in
    // t_string is consumed, and only the answered one counts from here on.
    ASSERT_TRUE(ZVStringCopyAndRelease(t_string, t_result));
    EXPECT_EQ(t_result, t_string);
    EXPECT_FALSE(ZVStringIsMutable(t_result));
    // A capacity of 0 marks a buffer that fits its text exactly, as immutable strings have it.
    EXPECT_EQ(t_result->capacity, 0u);

    ASSERT_TRUE(ZVStringSetNumericValue(t_result, 7.0));
    ZVStringRef t_mutable = nullptr;
    ASSERT_TRUE(ZVStringMutableCopyAndRelease(t_result, t_mutable));
    EXPECT_EQ(t_mutable, t_string);
    EXPECT_TRUE(ZVStringIsMutable(t_mutable));
    double t_value;
    // The number described text that was fixed. Once the text may change the cached value could go
    // stale, so it is dropped before any change happens.
    EXPECT_FALSE(ZVStringGetNumericValue(t_mutable, t_value));
    ASSERT_TRUE(ZVStringAppendNativeChars(t_mutable, "d", 1));
    EXPECT_STREQ(ZVStringGetCString(t_mutable), "abcd");
    ZVValueRelease(t_mutable);
}

// Made mutable in one step, a text is the string that a copy made mutable gives (the same storage, room and
// flags), and it grows, shrinks, is taken over by an immutable copy and freed as that one is.
TEST(StringCopyTest, MutableTextMadeInOneStepIsTheMutableCopyOfTheText)
{
    for (std::string t_text : {std::string(), std::string("short"), std::string(23, 's'), std::string(24, 'l'),
                               std::string(300, 'x')})
    {
        ZVStringRef t_made = nullptr, t_immutable = nullptr, t_copied = nullptr;
        ASSERT_TRUE(ZVStringCreateMutableWithNativeChars(t_text.data(), uint32_t(t_text.size()), t_made));
        ASSERT_TRUE(ZVStringCreateWithNativeChars(t_text.data(), uint32_t(t_text.size()), t_immutable));
        ASSERT_TRUE(ZVStringMutableCopyAndRelease(t_immutable, t_copied));
        EXPECT_TRUE(ZVStringIsMutable(t_made)) << t_text.size();
        EXPECT_EQ(t_made->flags, t_copied->flags) << t_text.size();
        EXPECT_EQ(ZVStringIsInline(t_made), ZVStringIsInline(t_copied)) << t_text.size();
        // An indirect string reads another record's buffer, so capacity and front are compared
        // only where the text is the string's own.
        if ((t_made->flags & kZVStringFlagIndirect) == 0)
        {
            EXPECT_EQ(t_made->capacity, t_copied->capacity) << t_text.size();
            EXPECT_EQ(t_made->front, 0u) << t_text.size();
        }
        EXPECT_STREQ(ZVStringGetCString(t_made), t_text.c_str());
        // Growing past the buffer, then deleting from the front, then an immutable copy taking the text.
        std::string t_expected = t_text + std::string(100, 'g');
        // For "short" this gives 105 bytes. Removing the first 50 takes the word and 45 of the
        // added letters, which leaves 55.
        ASSERT_TRUE(ZVStringAppendNativeChars(t_made, std::string(100, 'g').c_str(), 100));
        EXPECT_STREQ(ZVStringGetCString(t_made), t_expected.c_str());
        ASSERT_TRUE(ZVStringRemove(t_made, ZVRange{0, 50}));
        EXPECT_STREQ(ZVStringGetCString(t_made), t_expected.substr(50).c_str());
        ZVStringRef t_taken = nullptr;
        ASSERT_TRUE(ZVStringCopyAndRelease(t_made, t_taken));
        EXPECT_STREQ(ZVStringGetCString(t_taken), t_expected.substr(50).c_str());
        ZVValueRelease(t_taken);
        ZVValueRelease(t_copied);
    }
}

TEST(StringCopyTest, SharedReferenceGetsACopyInstead)
{
    Str t_source(Native("abc"));
    // The count is now 2: one reference stays with t_source, and the other is the one that the
    // next call uses up.
    ZVValueRetain(t_source.ref);
    ZVStringRef t_mutable = nullptr;
    ASSERT_TRUE(ZVStringMutableCopyAndRelease(t_source, t_mutable));
    EXPECT_NE(t_mutable, t_source.ref);
    EXPECT_FALSE(ZVStringIsMutable(t_source));
    // The caller's reference went, the copy's own came: the copy reads the source's text.
    EXPECT_EQ(t_mutable->string, t_source.ref);
    EXPECT_EQ(ZVValueGetRetainCount(t_source), 2u);
    ZVValueRelease(t_mutable);
    EXPECT_EQ(ZVValueGetRetainCount(t_source), 1u);
}

TEST(StringCopyTest, SubstringsClipAndChooseTheirStorage)
{
    Str t_native(Native("abcd"));
    ZVStringRef t_copy = nullptr;
    // The length is clipped to the text. As the range then covers an immutable string whole, the
    // source itself is answered with one more reference.
    ASSERT_TRUE(ZVStringCopySubstring(t_native, ZVRangeMake(0, UINT32_MAX), t_copy));
    EXPECT_EQ(t_copy, t_native.ref);
    ZVValueRelease(t_copy);
    ASSERT_TRUE(ZVStringCopySubstring(t_native, ZVRangeMake(1, 2), t_copy));
    EXPECT_STREQ(ZVStringGetCString(t_copy), "bc");
    ZVValueRelease(t_copy);
    // Start plus length does not fit 32 bits here. Clipping has to be worked out from what remains
    // after the start, or the sum would wrap to 1 and the range would look empty.
    ASSERT_TRUE(ZVStringCopySubstring(t_native, ZVRangeMake(2, UINT32_MAX), t_copy));
    EXPECT_STREQ(ZVStringGetCString(t_copy), "cd");
    ZVValueRelease(t_copy);

    // The part of UTF-16 text that fits the code page is stored native.
    Str t_unicode(Chars(u"\u65E5ab"));
    ASSERT_TRUE(ZVStringCopySubstring(t_unicode, ZVRangeMake(1, 5), t_copy));
    EXPECT_TRUE(ZVStringIsNative(t_copy));
    EXPECT_STREQ(ZVStringGetCString(t_copy), "ab");
    ZVValueRelease(t_copy);

    // A mutable substring keeps the source's storage form.
    ASSERT_TRUE(ZVStringMutableCopySubstring(t_unicode, ZVRangeMake(1, 2), t_copy));
    EXPECT_TRUE(ZVStringIsMutable(t_copy));
    EXPECT_FALSE(ZVStringIsNative(t_copy));
    EXPECT_EQ(UnitsOf(t_copy), u"ab");
    ZVValueRelease(t_copy);
}

TEST(StringCopyTest, NativeAndUnicodeCopiesConvertStorage)
{
    Str t_unicode(Chars(u"e\u0301x\u65E5"));
    ZVStringRef t_native = nullptr;
    ASSERT_TRUE(ZVStringNativeCopy(t_unicode, t_native));
    EXPECT_TRUE(ZVStringIsNative(t_native));
    // The copy composes before it narrows, so e and its accent share one byte and three characters
    // remain from four units.
    EXPECT_STREQ(ZVStringGetCString(t_native), "\xE9x?");
    EXPECT_FALSE(ZVStringIsNative(t_unicode));

    ZVStringRef t_wide = nullptr;
    ASSERT_TRUE(ZVStringUnicodeCopy(t_native, t_wide));
    EXPECT_FALSE(ZVStringIsNative(t_wide));
    // The '?' comes back as a question mark. What narrowing replaced is lost, and widening cannot
    // restore it.
    EXPECT_EQ(UnitsOf(t_wide), u"\u00E9x?");
    EXPECT_TRUE(ZVStringIsNative(t_native));
    ZVValueRelease(t_wide);
    ZVValueRelease(t_native);
}

TEST(StringCopyTest, OneCharacterSubstringsOfNativeTextShareOneStringPerCharacter)
{
    Str t_first(Native("abcab\xE9"));
    Str t_second(Mutable("xxbx\xE9"));
    struct Case
    {
        ZVStringRef source;
        uint32_t index;
        const char *text;
    };
    // The rows cross two sources, one immutable and one mutable, and also a byte above 0x7F, so
    // sharing depends on the character alone and not on where it was taken from.
    const Case t_cases[] = {{t_first, 1, "b"}, {t_first, 4, "b"}, {t_second, 2, "b"}, {t_first, 0, "a"},
                            {t_first, 5, "\xE9"}, {t_second, 4, "\xE9"}};
    // All copies are kept until the end. If one were released early, its address might be used
    // again and the comparisons would prove nothing.
    std::vector<ZVStringRef> t_copies;
    for (const Case &t_case : t_cases)
    {
        ZVStringRef t_copy = nullptr;
        ASSERT_TRUE(ZVStringCopySubstring(t_case.source, ZVRangeMake(t_case.index, 1), t_copy));
        EXPECT_STREQ(ZVStringGetCString(t_copy), t_case.text);
        EXPECT_FALSE(ZVStringIsMutable(t_copy));
        t_copies.push_back(t_copy);
    }
    EXPECT_EQ(t_copies[0], t_copies[1]);
    EXPECT_EQ(t_copies[0], t_copies[2]);
    EXPECT_NE(t_copies[0], t_copies[3]);
    EXPECT_EQ(t_copies[4], t_copies[5]);
    // A holder's mutable copy is its own: the shared string never changes.
    ZVStringRef t_mutable = nullptr;
    // Uses up the reference in t_copies[0], which is why the releasing loop at the end starts at
    // index 1.
    ASSERT_TRUE(ZVStringMutableCopyAndRelease(t_copies[0], t_mutable));
    ASSERT_TRUE(ZVStringAppendNativeChar(t_mutable, 'z'));
    EXPECT_STREQ(ZVStringGetCString(t_copies[1]), "b");
    ZVValueRelease(t_mutable);
    for (size_t i = 1; i < t_copies.size(); i++)
        ZVValueRelease(t_copies[i]);
}

TEST(StringCopyTest, DestroyingAnIndirectStringTrimsTheSharedBuffer)
{
    ZVStringRef t_mutable = Mutable("abc");
    ZVStringRef t_copy = nullptr;
    ASSERT_TRUE(ZVStringCopy(t_mutable, t_copy));
    // While the mutable string may still take the buffer back, the copy holds it at full size.
    EXPECT_GT(t_copy->capacity, 4u);
    // With the mutable string gone nobody will need the spare room, so its end is the moment when
    // the shared buffer is cut to fit.
    ZVValueRelease(t_mutable);
    EXPECT_EQ(t_copy->capacity, 0u);
    EXPECT_STREQ(ZVStringGetCString(t_copy), "abc");
    ZVValueRelease(t_copy);
}

// ---- Growth rule

TEST(StringGrowthTest, BufferSizesFollowTheGrowthRule)
{
    struct Case
    {
        uint32_t length;
        bool unicode;
        size_t size;
    };
    // Lengths are in units and sizes in bytes. The rows up to 0x800000 bytes agree with length
    // plus 65, times the unit size, rounded up to a power of two: 63 gives 128, while 64 needs 129
    // and gives 256, and 64 UTF-16 units need 258 and give 512. Beyond that size the steps are
    // much smaller than a doubling: 0x7FFFC0 gives 0x900000 and 0x800000 gives 0xA00000.
    const Case t_cases[] = {
        {0, false, 128},          {63, false, 128},          {64, false, 256},        {127, false, 256},
        {128, false, 256},        {0, true, 256},            {64, true, 512},         {1000, false, 2048},
        {0x3FFFFF, false, 0x800000}, {0x7FFFBF, false, 0x800000}, {0x7FFFC0, false, 0x900000},
        {0x800000, false, 0xA00000},
        {0x400000, true, 0xA00000},
    };
    for (const Case &t_case : t_cases)
        EXPECT_EQ(ZVStringGrowthSize(t_case.length, t_case.unicode), t_case.size)
            << t_case.length << (t_case.unicode ? " units" : " bytes");
}

TEST(StringGrowthTest, InitialBufferHolds127BytesAndThe128thDoublesIt)
{
    Str t_string;
    ASSERT_TRUE(ZVStringCreateMutable(0, t_string.ref));
    EXPECT_EQ(t_string->capacity, 128u);
    // 127 letters and the terminator fill the 128 bytes to the last one, so the buffer must not
    // have moved yet.
    for (int i = 0; i < 127; i++)
        ASSERT_TRUE(ZVStringAppendNativeChar(t_string, 'x'));
    EXPECT_EQ(t_string->capacity, 128u);
    ASSERT_TRUE(ZVStringAppendNativeChar(t_string, 'x'));
    EXPECT_EQ(t_string->capacity, 256u);
    EXPECT_EQ(ZVStringGetLength(t_string), 128u);
}

TEST(StringGrowthTest, GapsMoveTheTailAndRemovalShrinksAHalfEmptyBuffer)
{
    Str t_string(Mutable("abcdef"));
    // Opening a gap moves "cdef" and its terminator up by three and updates the length, but it
    // leaves the gap's bytes for the caller to fill.
    ASSERT_TRUE(ZVStringOpenGap(t_string, 2, 3));
    memcpy(t_string->native_chars + 2, "XYZ", 3);
    EXPECT_STREQ(t_string->native_chars, "abXYZcdef");

    ASSERT_TRUE(ZVStringOpenGap(t_string, 0, 600));
    memset(t_string->native_chars, '-', 600);
    // 606 or 609 bytes alone would fit in 1024 either way; it is the length of 609 after both gaps
    // that the growth rule turns into this size.
    EXPECT_EQ(t_string->capacity, 1024u);
    // Nine letters are left in 1024 bytes, so the buffer goes back to 128, the size the growth
    // rule gives for that length.
    ZVStringCloseGap(t_string, 0, 600);
    EXPECT_STREQ(t_string->native_chars, "abXYZcdef");
    EXPECT_EQ(t_string->capacity, 128u);
}

TEST(StringGrowthTest, GapBeyondTheLengthLimitFailsAsOutOfMemoryAndChangesNothing)
{
    Str t_string(Mutable("abc"));
    // The length would pass the limit by three. The sum has to be checked before anything moves,
    // or the text would already be damaged when the call fails.
    EXPECT_FALSE(ZVStringOpenGap(t_string, 1, kZVStringMaxLength));
    EXPECT_TRUE(ZVErrorIsPending());
    // The pending error outlives the failed call, and other tests expect none, so it is cleared
    // here.
    ZVErrorReset();
    EXPECT_STREQ(ZVStringGetCString(t_string), "abc");
}

TEST(StringGrowthTest, RemovingNearTheFrontMovesTheStartNotTheText)
{
    std::string t_text;
    for (int i = 0; i < 3000; i++)
        t_text += char('a' + i % 26);
    Str t_string(Mutable(t_text.c_str()));
    // The address of the last letter is the witness: if the tail were moved or the block replaced,
    // the letter would lie elsewhere.
    const char_t *t_tail = t_string->native_chars + 2999;

    // Each removal moves at most the head before it, never the long tail.
    for (int i = 0; i < 1000; i++)
    {
        // The position cycles through 0, 1 and 2, so at most two letters stand before the removed
        // one. Those move up by one and the start of the text follows them.
        ZVStringCloseGap(t_string, i % 3, 1);
        t_text.erase(size_t(i % 3), 1);
        ASSERT_EQ(t_string->native_chars + t_string->length - 1, t_tail) << "after removal " << i;
    }
    EXPECT_EQ(std::string(ZVStringGetCString(t_string)), t_text);
    // `front` counts the room given up before the text, one for each removal.
    EXPECT_EQ(t_string->front, 1000u);

    // A gap near the front reuses the room there, the head moving down into it.
    ASSERT_TRUE(ZVStringOpenGap(t_string, 1, 2));
    memcpy(t_string->native_chars + 1, "XY", 2);
    t_text.insert(1, "XY");
    // The gap of two comes out of the room in front: the single letter before it moves down by
    // two, and 1000 becomes 998.
    EXPECT_EQ(t_string->front, 998u);
    EXPECT_EQ(t_string->native_chars + t_string->length - 1, t_tail);
    EXPECT_EQ(std::string(ZVStringGetCString(t_string)), t_text);
}

TEST(StringGrowthTest, TextAfterFrontRemovalsSurvivesEveryChangeOfBuffer)
{
    // Each step hands the buffer on, grows, shrinks or converts it while the text starts inside its block;
    // the sanitizer build checks that every block is freed from its start.
    struct Step
    {
        // Each step changes the string and makes the same change to x_expected by other means. A
        // failed ASSERT inside a step leaves only that lambda, so the comparison after it still
        // runs.
        const char *name;
        void (*run)(ZVStringRef x_string, std::u16string &x_expected);
    };
    const Step t_steps[] = {
        {"append past the capacity",
         [](ZVStringRef x_string, std::u16string &x_expected) {
             std::string t_more(400, 'z');
             ASSERT_TRUE(ZVStringAppendNativeChars(x_string, t_more.c_str(), uint32_t(t_more.size())));
             x_expected += std::u16string(400, u'z');
         }},
        {"immutable copy, then a change takes the buffer back",
         [](ZVStringRef x_string, std::u16string &x_expected) {
             ZVStringRef t_copy = nullptr;
             // The buffer passes to the copy while its text starts inside the block, so the start
             // offset has to travel with it, and again when the change takes the buffer back.
             ASSERT_TRUE(ZVStringCopy(x_string, t_copy));
             ASSERT_TRUE(ZVStringAppendNativeChar(x_string, '!'));
             EXPECT_EQ(UnitsOf(t_copy), x_expected) << "the copy keeps the old text";
             ZVValueRelease(t_copy);
             x_expected += u'!';
         }},
        {"immutable copy outlives the changed string",
         [](ZVStringRef x_string, std::u16string &x_expected) {
             ZVStringRef t_copy = nullptr;
             ASSERT_TRUE(ZVStringCopy(x_string, t_copy));
             ZVStringRef t_other = nullptr;
             // A second holder of the shared text comes and goes before the change. Its release
             // must not trim or free what the other two still read.
             ASSERT_TRUE(ZVStringMutableCopy(x_string, t_other));
             ZVValueRelease(t_other);
             ASSERT_TRUE(ZVStringRemove(x_string, ZVRangeMake(0, 1)));
             EXPECT_EQ(UnitsOf(t_copy), x_expected);
             ZVValueRelease(t_copy);
             x_expected.erase(0, 1);
         }},
        {"a unit beyond the code page converts the storage",
         [](ZVStringRef x_string, std::u16string &x_expected) {
             // The unit has no native byte, so the whole text moves to UTF-16 storage. The 50
             // removals then advance the start in units of two bytes.
             ASSERT_TRUE(ZVStringAppendChar(x_string, u'\u65E5'));
             x_expected += u'\u65E5';
             for (int i = 0; i < 50; i++)
                 ASSERT_TRUE(ZVStringRemove(x_string, ZVRangeMake(0, 1)));
             x_expected.erase(0, 50);
         }},
        {"case change adopts a new buffer",
         [](ZVStringRef x_string, std::u16string &x_expected) {
             ASSERT_TRUE(ZVStringUppercase(x_string, nullptr));
             // Only a to z occur in the text, so subtracting 32 is a full uppercase mapping here.
             for (char16_t &t_unit : x_expected)
                 if (t_unit >= u'a' && t_unit <= u'z')
                     t_unit = char16_t(t_unit - 32);
         }},
        {"removals empty most of the block, which shrinks",
         [](ZVStringRef x_string, std::u16string &x_expected) {
             // Leaves five units of 500, far less than half of the block, so that shrinking has to
             // set in during the run of single removals.
             uint32_t t_count = ZVStringGetLength(x_string) - 5;
             for (uint32_t i = 0; i < t_count; i++)
                 ASSERT_TRUE(ZVStringRemove(x_string, ZVRangeMake(0, 1)));
             x_expected.erase(0, t_count);
             // Front and capacity together span the whole block. It was 1024 bytes for 700
             // letters, so a smaller sum proves that the block was replaced.
             EXPECT_LT(x_string->front + x_string->capacity, 1024u);
         }},
    };
    for (const Step &t_step : t_steps)
    {
        std::u16string t_expected;
        for (int i = 0; i < 700; i++)
            t_expected += char16_t('a' + i % 26);
        std::string t_native(t_expected.begin(), t_expected.end());
        ZVStringRef t_string = Mutable(t_native.c_str());
        for (int i = 0; i < 200; i++)
            ASSERT_TRUE(ZVStringRemove(t_string, ZVRangeMake(0, 1)));
        t_expected.erase(0, 200);
        // Guards the purpose of the test: with the text at the start of its block, no step would
        // exercise the offset.
        ASSERT_GT(t_string->front, 0u) << t_step.name;
        t_step.run(t_string, t_expected);
        EXPECT_EQ(UnitsOf(t_string), t_expected) << t_step.name;
        // The sole reference becomes immutable in place, its buffer trimmed.
        ZVStringRef t_result = nullptr;
        // Freezing trims a block whose text may still start past its beginning, so the text has to
        // end up where the trimmed buffer is read from.
        ASSERT_TRUE(ZVStringCopyAndRelease(t_string, t_result));
        EXPECT_EQ(UnitsOf(t_result), t_expected) << t_step.name << ", made immutable";
        ZVValueRelease(t_result);
    }
}

// ---- Facts

TEST(StringFactsTest, ScanFindsWhatEachTextIs)
{
    struct Case
    {
        const char *name;
        std::u16string text;
        bool basic;
        bool trivial;
        bool can_be_native;
    };
    // Basic fails only on the row with a surrogate pair. Trivial also fails where a combining mark
    // joins the letter before it, since there one character takes two units. The third fact is
    // about the code page alone, so Japanese text can be trivial and still not fit.
    const Case t_cases[] = {
        {"plain text in UTF-16 storage", u"abc\u00E9", true, true, true},
        {"surrogate pair", u"a\U0001F600", false, false, false},
        {"combining sequence is basic but not trivial", u"e\u0301", true, false, false},
        {"text beyond the code page, one unit per character", u"\u65E5\u672C", true, true, false},
        {"combining mark after text beyond the code page", u"\u65E5e\u0301", true, false, false},
    };
    for (const Case &t_case : t_cases)
    {
        Str t_string(Unicode(t_case.text));
        // This question reads a stored fact and does not scan, so false can also mean "not known
        // yet". ZVStringIsBasic, asked next, runs the scan, and the same question has its real
        // answer afterwards. The order of these checks matters.
        EXPECT_FALSE(ZVStringCanBeNative(t_string)) << t_case.name << ": no scan before the question";
        EXPECT_EQ(ZVStringIsBasic(t_string), t_case.basic) << t_case.name;
        EXPECT_EQ(ZVStringIsTrivial(t_string), t_case.trivial) << t_case.name;
        EXPECT_EQ(ZVStringCanBeNative(t_string), t_case.can_be_native) << t_case.name;
        EXPECT_TRUE(ZVStringFlagIsSet(t_string, kZVStringFlagFactsComputed)) << t_case.name;
    }
    // Native storage answers all three at once: each byte is one character and fits by definition.
    Str t_native(Native("abc"));
    EXPECT_TRUE(ZVStringIsBasic(t_native) && ZVStringIsTrivial(t_native) && ZVStringCanBeNative(t_native));
}

TEST(StringFactsTest, CopiesOfTextKnownToFitKeepAllThreeFacts)
{
    Str t_string(Native("abc"));
    // Widens the string in place, which gives UTF-16 text whose facts are known from its native
    // past and not from a scan.
    ASSERT_NE(ZVStringGetCharPtr(t_string), nullptr);
    ASSERT_FALSE(ZVStringIsNative(t_string));

    ZVStringRef t_part = nullptr;
    ASSERT_TRUE(ZVStringMutableCopySubstring(t_string, ZVRangeMake(1, 2), t_part));
    ZVStringRef t_mutable = nullptr;
    ASSERT_TRUE(ZVStringMutableCopy(t_string, t_mutable));
    // Makes the copy take its own text without changing it. Otherwise the questions below would be
    // answered by the source through the link.
    ASSERT_TRUE(ZVStringResolveIndirect(t_mutable));
    for (ZVStringRef t_copy : {t_part, t_mutable})
    {
        EXPECT_FALSE(ZVStringIsNative(t_copy));
        EXPECT_TRUE(ZVStringCanBeNative(t_copy));
        EXPECT_TRUE(ZVStringIsBasic(t_copy));
        EXPECT_TRUE(ZVStringIsTrivial(t_copy));
        ZVValueRelease(t_copy);
    }
}

TEST(StringFactsTest, NumericCacheOnlyForImmutableStringsAndReadThroughIndirection)
{
    Str t_mutable(Mutable("12"));
    // A mutable string's text could change under a cached number, so the setter declines with
    // false. This is no error, and callers can go on without the cache.
    EXPECT_FALSE(ZVStringSetNumericValue(t_mutable, 12.0));
    EXPECT_FALSE(ZVErrorIsPending());

    Str t_string(Native("12"));
    double t_value = 0;
    EXPECT_FALSE(ZVStringGetNumericValue(t_string, t_value));
    ASSERT_TRUE(ZVStringSetNumericValue(t_string, 12.0));
    ASSERT_TRUE(ZVStringGetNumericValue(t_string, t_value));
    EXPECT_EQ(t_value, 12.0);

    ZVStringRef t_indirect = nullptr;
    ASSERT_TRUE(ZVStringMutableCopy(t_string, t_indirect));
    t_value = 0;
    ASSERT_TRUE(ZVStringGetNumericValue(t_indirect, t_value));
    EXPECT_EQ(t_value, 12.0);
    // The text is now "123" in the copy's own buffer. The 12 belongs to the source's text and must
    // not be seen through the copy any more.
    ASSERT_TRUE(ZVStringAppendNativeChar(t_indirect, '3'));
    EXPECT_FALSE(ZVStringGetNumericValue(t_indirect, t_value));
    ZVValueRelease(t_indirect);
}

// ---- Narrowing to native: immutable text never changes

TEST(StringNativizeTest, MutableStringsNarrowPerCharacter)
{
    struct Case
    {
        std::u16string text;
        const char *native;
    };
    // Replacement here goes by character, so a surrogate pair gives one '?' where
    // ZVStringConvertToBytes gives two. The carriage return and line feed both stay, although text
    // rules treat them as one character.
    const Case t_cases[] = {
        {u"e\u0301", "\xE9"},
        {u"\u65E5", "?"},
        {u"a\U0001F600b", "a?b"},
        {u"\u20ACx", "\x80x"},
        {u"\r\n", "\r\n"},
    };
    for (const Case &t_case : t_cases)
    {
        Str t_string;
        ASSERT_TRUE(ZVStringCreateMutable(0, t_string.ref));
        ASSERT_TRUE(ZVStringAppendChars(t_string, t_case.text.data(), uint32_t(t_case.text.size())));
        ASSERT_TRUE(ZVStringNativize(t_string));
        EXPECT_TRUE(ZVStringIsNative(t_string));
        EXPECT_STREQ(ZVStringGetNativeCharPtr(t_string), t_case.native);
        // Narrowing may shorten the text, as e plus its accent goes from 2 to 1, so the length has
        // to be set anew together with the buffer.
        EXPECT_EQ(ZVStringGetLength(t_string), strlen(t_case.native));
    }
}

TEST(StringNativizeTest, ImmutableTextAndHashSurviveTheLossyNativeForm)
{
    const std::u16string t_text = u"e\u0301\u65E5";
    Str t_string(Chars(t_text));
    uint32_t t_hashes[4];
    // The hashes are taken before any native form exists, so the loop at the end can tell whether
    // one of them was worked out from "\xE9?" instead of the real text.
    for (uint32_t t_option = 0; t_option < 4; t_option++)
        t_hashes[t_option] = ZVStringHash(t_string, ZVStringOptions(t_option));

    EXPECT_STREQ(ZVStringGetCString(t_string), "\xE9?");
    uint32_t t_length = 0;
    EXPECT_STREQ(ZVStringGetNativeCharPtrAndLength(t_string, t_length), "\xE9?");
    // The native form has its own length: two bytes for three units. The string's length must not
    // be used with this pointer.
    EXPECT_EQ(t_length, 2u);
    // Succeeds without doing what it does to a mutable string: the text would lose characters, so
    // the UTF-16 storage stays.
    ASSERT_TRUE(ZVStringNativize(t_string));

    EXPECT_FALSE(ZVStringIsNative(t_string));
    EXPECT_EQ(UnitsOf(t_string), t_text);
    for (uint32_t t_option = 0; t_option < 4; t_option++)
        EXPECT_EQ(ZVStringHash(t_string, ZVStringOptions(t_option)), t_hashes[t_option]) << t_option;
}

TEST(StringNativizeTest, InternedUnicodeStringKeepsItsTextAndHashAfterGetCString)
{
    ZVValueRef t_unique = nullptr;
    ASSERT_TRUE(ZVValueInterAndRelease(Chars(u"\u65E5\u672Cx"), t_unique));
    ZVStringRef t_interned = static_cast<ZVStringRef>(t_unique);
    uint32_t t_hash = ZVValueHash(t_interned);

    EXPECT_STREQ(ZVStringGetCString(t_interned), "??x");
    EXPECT_EQ(UnitsOf(t_interned), u"\u65E5\u672Cx");
    // The intern table finds a string by its hash, so a changed value would make the instance
    // impossible to find again.
    EXPECT_EQ(ZVValueHash(t_interned), t_hash);

    // Still the one instance of its text, and not confused with the text its native form spells.
    ZVValueRef t_again = nullptr;
    ASSERT_TRUE(ZVValueInterAndRelease(Chars(u"\u65E5\u672Cx"), t_again));
    EXPECT_EQ(t_again, t_unique);
    ZVValueRef t_other = nullptr;
    ASSERT_TRUE(ZVValueInterAndRelease(Native("??x"), t_other));
    EXPECT_NE(t_other, t_unique);
    ZVValueRelease(t_other);
    ZVValueRelease(t_again);
    ZVValueRelease(t_unique);
}

TEST(StringNativizeTest, ImmutableTextThatFitsIsNarrowedInPlace)
{
    Str t_string(Unicode(u"caf\u00E9"));
    uint32_t t_hash = ZVStringHash(t_string, kZVStringOptionExact);
    // Here the native form holds everything, so the record itself is switched to native storage.
    // Text and exact hash stay the same; pointers to the old units are another matter, so callers
    // should fetch them anew.
    EXPECT_STREQ(ZVStringGetCString(t_string), "caf\xE9");
    EXPECT_TRUE(ZVStringIsNative(t_string));
    EXPECT_EQ(ZVStringHash(t_string, kZVStringOptionExact), t_hash);
}

// ---- Interned literals, value operations, hashing

TEST(StringValueTest, LiteralsAreInternedOnce)
{
    // The reference is not released in this test: a literal's string is borrowed from the table
    // behind ZVSTR.
    ZVStringRef t_first = ZVSTR("literal text");
    ASSERT_NE(t_first, nullptr);
    EXPECT_EQ(ZVSTR("literal text"), t_first);
    EXPECT_TRUE(ZVStringIsNative(t_first));
    EXPECT_TRUE(IsInterned(t_first));

    // Equal text at another address is the same instance.
    char t_buffer[] = "literal text";
    EXPECT_EQ(ZVSTR(t_buffer), t_first);
    // The same address with new text is not mistaken for the old literal.
    memcpy(t_buffer, "other", 6);
    ZVStringRef t_other = ZVSTR(t_buffer);
    EXPECT_STREQ(ZVStringGetCString(t_other), "other");
    EXPECT_STREQ(ZVStringGetCString(t_first), "literal text");
}

TEST(StringValueTest, EqualityAndHashIgnoreStorageForm)
{
    // The same three characters as bytes and as units. A byte-wise comparison would see 0x80
    // against 0x20AC and call them different.
    Str t_native(Native("a\x80z"));
    Str t_unicode(Unicode(u"a\u20ACz"));
    EXPECT_TRUE(ZVValueIsEqualTo(t_native, t_unicode));
    EXPECT_EQ(ZVValueHash(t_native), ZVValueHash(t_unicode));
    for (uint32_t t_option = 0; t_option < 4; t_option++)
        EXPECT_EQ(ZVStringHash(t_native, ZVStringOptions(t_option)),
                  ZVStringHash(t_unicode, ZVStringOptions(t_option)))
            << t_option;

    Str t_different(Native("a\x80y"));
    EXPECT_FALSE(ZVValueIsEqualTo(t_native, t_different));
    // A true prefix of t_native, so the length has to be part of the comparison.
    Str t_shorter(Native("a\x80"));
    EXPECT_FALSE(ZVValueIsEqualTo(t_native, t_shorter));
}

TEST(StringValueTest, ExactHashIsFnvOverUnicodeUnits)
{
    Str t_abc(Native("abc"));
    Str t_wide(Unicode(u"abc"));
    // The expected value is written out because comparing the two forms with each other would
    // still pass if both changed together.
    EXPECT_EQ(ZVStringHash(t_abc, kZVStringOptionExact), 0xAE1E997Du);
    EXPECT_EQ(ZVStringHash(t_wide, kZVStringOptionExact), 0xAE1E997Du);
    // A byte of 0x80-0x9F hashes as its code page unit, not as its own value.
    Str t_euro(Native("\x80"));
    const unichar_t t_unit = 0x20AC;
    EXPECT_EQ(ZVStringHash(t_euro, kZVStringOptionExact), ZVHashChars(&t_unit, 1));
}

TEST(StringValueTest, CaselessHashesAgreeForTextsEqualUnderTheOption)
{
    struct Case
    {
        const char *name;
        std::u16string left;
        std::u16string right;
        ZVStringOptions option;
    };
    // The micro sign is the awkward row: U+00B5 is native, but it folds to the Greek mu U+03BC,
    // which the code page lacks. A fold that stays within native bytes would hash the two
    // differently. In the row above it U+0178 and U+00FF are one letter, far apart in value but
    // both native.
    const Case t_cases[] = {
        {"ASCII letters", u"ABC", u"abc", kZVStringOptionCaseless},
        {"Latin-1 letters", u"\u00C9T\u00C9", u"\u00E9t\u00E9", kZVStringOptionCaselessNormalised},
        {"code page pair", u"\u0160\u0178", u"\u0161\u00FF", kZVStringOptionCaseless},
        {"micro sign folds outside the code page", u"\u00B5", u"\u03BC", kZVStringOptionCaseless},
        {"decomposed text normalises to native", u"e\u0301", u"\u00E9", kZVStringOptionNormalised},
    };
    for (const Case &t_case : t_cases)
    {
        Str t_left(Chars(t_case.left));
        Str t_right(Chars(t_case.right));
        EXPECT_EQ(ZVStringHash(t_left, t_case.option), ZVStringHash(t_right, t_case.option)) << t_case.name;
        // The left text once more in UTF-16 storage, so that the native and the wide hashing paths
        // are held to the same result.
        Str t_left_wide(Unicode(t_case.left));
        EXPECT_EQ(ZVStringHash(t_left_wide, t_case.option), ZVStringHash(t_right, t_case.option)) << t_case.name;
    }
    Str t_upper(Native("ABC"));
    Str t_lower(Native("abc"));
    EXPECT_NE(ZVStringHash(t_upper, kZVStringOptionExact), ZVStringHash(t_lower, kZVStringOptionExact));
}

TEST(StringValueTest, DescriptionQuotesTheText)
{
    Str t_string(Chars(u"a\u65E5"));
    ZVStringRef t_description = nullptr;
    ASSERT_TRUE(ZVValueCopyDescription(t_string, t_description));
    EXPECT_EQ(UnitsOf(t_description), u"\"a\u65E5\"");
    ZVValueRelease(t_description);
}

TEST(StringValueTest, ValueCopyOfMutableStringIsImmutable)
{
    Str t_mutable(Mutable("abc"));
    ZVValueRef t_copy = nullptr;
    // The general copy knows nothing of strings, yet it must give the immutable kind, since a
    // copied value is expected to stay as it is.
    ASSERT_TRUE(ZVValueCopy(t_mutable, t_copy));
    EXPECT_FALSE(ZVStringIsMutable(static_cast<ZVStringRef>(t_copy)));
    EXPECT_TRUE(ZVValueIsEqualTo(t_copy, t_mutable));
    ZVValueRelease(t_copy);
}

// ---- Interned strings are never changed through their count

TEST(StringInternTest, SoleReferenceToAnInternedStringStillGetsAMutableCopy)
{
    ZVValueRef t_unique = nullptr;
    ASSERT_TRUE(ZVValueInterAndRelease(Native("interned-sole"), t_unique));
    // Makes sure that the interned string really has one reference; only then would the change in
    // place be tempting.
    ASSERT_EQ(ZVValueGetRetainCount(t_unique), 1u);
    ZVStringRef t_mutable = nullptr;
    // The table finds this record by its text, so changing it in place would leave an entry under
    // the wrong text. The call must go by the interned flag as well as by the count.
    ASSERT_TRUE(ZVStringMutableCopyAndRelease(static_cast<ZVStringRef>(t_unique), t_mutable));
    EXPECT_NE(static_cast<ZVValueRef>(t_mutable), t_unique);
    EXPECT_FALSE(IsInterned(t_mutable));
    ASSERT_TRUE(ZVStringAppendNativeChar(t_mutable, '!'));
    ZVValueRelease(t_mutable);

    // The table no longer holds the released instance: interning the text again makes a fresh one.
    ZVValueRef t_again = nullptr;
    ASSERT_TRUE(ZVValueInterAndRelease(Native("interned-sole"), t_again));
    EXPECT_STREQ(ZVStringGetCString(static_cast<ZVStringRef>(t_again)), "interned-sole");
    ZVValueRelease(t_again);
}

namespace
{
// A lender of one block at a time, which counts what comes back.
struct Lender
{
    // The give-back function is a bare function pointer that gets only the block, so what it
    // records has to be static. That limits the lender to one block at a time.
    static inline void *s_given_back = nullptr;
    static inline uint32_t s_returns = 0;
    // Receives the address of the text, as handed out by Lend, and not the start of `bytes`.
    static void GiveBack(void *p_block)
    {
        s_given_back = p_block;
        s_returns += 1;
    }

    // The block, after the 8 bytes that name the function, with room for the text and its terminator only.
    alignas(8) char bytes[8 + 64];
    // Starts a new loan: the record of returns is cleared, so the counts of one case do not leak
    // into the next. The lender must outlive every string that still holds the block.
    char_t *Lend(const std::string &p_text)
    {
        s_given_back = nullptr;
        s_returns = 0;
        ZVStringGiveBackFunction t_give_back = GiveBack;
        // The function's address goes right before the text, where a string over the block can
        // find it without a field of its own. memcpy writes it without treating the char array as
        // a pointer.
        memcpy(bytes, &t_give_back, sizeof(t_give_back));
        // Filling with '#' leaves no zero after the text, so a terminator found there later must
        // have been written by the string.
        memset(bytes + 8, '#', sizeof(bytes) - 8);
        memcpy(bytes + 8, p_text.data(), p_text.size());
        return reinterpret_cast<char_t *>(bytes + 8);
    }
};
} // namespace

// A string over a lent block never frees nor resizes it: the block is given back exactly once, when the text
// leaves it or the last string holding it goes, whichever string record holds it by then.
TEST(StringLentTest, TheLentBlockGoesBackOnceWhenTheTextLeavesItOrItsLastHolderGoes)
{
    const std::string kText = "a text of the file";
    // The work is a std::function because the lambdas capture kText, which a plain function
    // pointer could not do.
    struct Case
    {
        const char *what;
        // Works on the string (which it may release, answering null), and answers the strings left to release
        // and the text that the first of them holds then; whether the block was already given back.
        std::function<std::vector<ZVStringRef>(ZVStringRef, std::string &)> work;
        bool given_back_by_work;
    };
    const Case kCases[] = {
        {"released as it is",
         [&](ZVStringRef s, std::string &r_text) {
             r_text = kText;
             return std::vector<ZVStringRef>{s};
         },
         false},
        {"appended to past its room",
         [&](ZVStringRef s, std::string &r_text) {
             // A single letter is enough: the lent block has room for the text and its terminator
             // alone, so the text moves to a block of the string's own and the loan ends at once.
             EXPECT_TRUE(ZVStringAppendNativeChars(s, "!", 1));
             r_text = kText + "!";
             return std::vector<ZVStringRef>{s};
         },
         true},
        {"shortened at both ends",
         [&](ZVStringRef s, std::string &r_text) {
             // "a text of the file" loses "a " and " file", and then gets an "A" in front. The
             // insertion fits in the room that the removals left, so the text reads "Atext of the"
             // and still lies in the lent block.
             EXPECT_TRUE(ZVStringRemove(s, ZVRangeMake(0, 2)));
             EXPECT_TRUE(ZVStringRemove(s, ZVRangeMake(ZVStringGetLength(s) - 5, 5)));
             EXPECT_TRUE(ZVStringInsertNativeChars(s, 0, "A", 1));
             r_text = "A" + kText.substr(2, kText.size() - 7);
             return std::vector<ZVStringRef>{s};
         },
         false},
        {"copied, the copy kept after the string",
         [&](ZVStringRef s, std::string &r_text) {
             ZVStringRef t_copy = nullptr;
             EXPECT_TRUE(ZVStringCopy(s, t_copy));
             // The string that took the loan goes first. The copy holds the same block, so nothing
             // may come back yet.
             ZVValueRelease(s);
             EXPECT_EQ(Lender::s_returns, 0u);
             r_text = kText;
             return std::vector<ZVStringRef>{t_copy};
         },
         false},
        {"copied, then changed while the copy lives",
         [&](ZVStringRef s, std::string &r_text) {
             ZVStringRef t_copy = nullptr;
             EXPECT_TRUE(ZVStringCopy(s, t_copy));
             // The change has to leave the copy's text alone, so the string moves to a new block
             // while the copy keeps the lent one. The copy is answered first because its text is
             // the one compared.
             EXPECT_TRUE(ZVStringAppendNativeChars(s, "?", 1));
             EXPECT_EQ(std::string(ZVStringGetCString(s)), kText + "?");
             r_text = kText;
             return std::vector<ZVStringRef>{t_copy, s};
         },
         false},
        {"copied, the copy let go, then changed",
         [&](ZVStringRef s, std::string &r_text) {
             ZVStringRef t_copy = nullptr;
             EXPECT_TRUE(ZVStringCopy(s, t_copy));
             ZVValueRelease(t_copy);
             // The string is the only holder again and can shorten the text within the lent block,
             // so the loan goes on.
             EXPECT_TRUE(ZVStringRemove(s, ZVRangeMake(0, 1)));
             r_text = kText.substr(1);
             return std::vector<ZVStringRef>{s};
         },
         false},
        {"frozen in place",
         [&](ZVStringRef s, std::string &r_text) {
             ZVStringRef t_frozen = nullptr;
             // Freezing trims an ordinary buffer, but a lent block cannot be resized, so the
             // immutable string keeps it as it is.
             EXPECT_TRUE(ZVStringCopyAndRelease(s, t_frozen));
             EXPECT_FALSE(ZVStringIsMutable(t_frozen));
             r_text = kText;
             return std::vector<ZVStringRef>{t_frozen};
         },
         false},
        {"widened to UTF-16",
         [&](ZVStringRef s, std::string &r_text) {
             // A unit beyond the code page forces UTF-16 storage, which the native block cannot
             // hold, so it is returned during the insertion.
             EXPECT_TRUE(ZVStringInsertChar(s, 0, u'\u0416'));
             EXPECT_EQ(UnitsOf(s), u"\u0416" + std::u16string(kText.begin(), kText.end()));
             // An empty answer tells the loop to skip its native check, since this text is no
             // longer native; the line above has compared it instead.
             r_text.clear();
             return std::vector<ZVStringRef>{s};
         },
         true},
    };
    for (const Case &t_case : kCases)
    {
        Lender t_lender;
        char_t *t_block = t_lender.Lend(kText);
        ZVStringRef t_string = nullptr;
        ASSERT_TRUE(ZVStringCreateMutableWithLentNativeChars(t_block, uint32_t(kText.size()), t_string));
        // The byte after the text was '#', so the maker has written the terminator into the lent
        // block. The lender must leave room for it.
        EXPECT_EQ(t_block[kText.size()], 0) << t_case.what;
        ExpectNativeText(t_string, kText, t_case.what);
        // The same address proves that the text was not copied on creation.
        EXPECT_EQ(ZVStringGetNativeCharPtr(t_string), t_block) << t_case.what;

        std::string t_text;
        std::vector<ZVStringRef> t_left = t_case.work(t_string, t_text);
        // Read before the remaining strings are released, which separates a return caused by the
        // work from one caused by the last release.
        EXPECT_EQ(Lender::s_returns, t_case.given_back_by_work ? 1u : 0u) << t_case.what;
        if (!t_text.empty())
            ExpectNativeText(t_left.front(), t_text, t_case.what);
        for (ZVStringRef t_each : t_left)
            ZVValueRelease(t_each);
        // Whatever the work did, the total is one. Zero would mean that the block was lost, and
        // two that a second record also believed it held the loan.
        EXPECT_EQ(Lender::s_returns, 1u) << t_case.what;
        EXPECT_EQ(Lender::s_given_back, t_block) << t_case.what;
    }
}
