#include "engine/objects/object_stream.h"
#include "engine/objects/typed_value.h"
#include "engine/stacks/stack_security.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/set.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "foundation/string_bytes.h"
#include "foundation/string_compare.h"
#include "tests/foundation/windowed_output.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// Collects what a writer puts out.
class Output
{
  public:
    Output() { EXPECT_TRUE(ZVMemoryOutputStreamCreate(m_stream)); }
    ~Output() { ZVValueRelease(m_stream); }
    ZVStreamRef Get() const { return m_stream; }
    Bytes Take()
    {
        void *t_buffer = nullptr;
        size_t t_length = 0;
        EXPECT_TRUE(ZVMemoryOutputStreamFinish(m_stream, t_buffer, t_length));
        Bytes t_bytes(static_cast<uint8_t *>(t_buffer), static_cast<uint8_t *>(t_buffer) + t_length);
        ZVMemoryDeallocate(t_buffer);
        return t_bytes;
    }

  private:
    ZVStreamRef m_stream = nullptr;
};

// Reads a fixture; the bytes live as long as the input.
class Input
{
  public:
    explicit Input(Bytes p_bytes) : m_bytes(std::move(p_bytes))
    {
        EXPECT_TRUE(ZVMemoryInputStreamCreate(m_bytes.data(), m_bytes.size(), m_stream));
    }
    ~Input() { ZVValueRelease(m_stream); }
    ZVStreamRef Get() const { return m_stream; }
    size_t Left() const
    {
        size_t t_count = 0;
        EXPECT_TRUE(ZVStreamGetAvailableForRead(m_stream, t_count));
        return t_count;
    }

  private:
    Bytes m_bytes;
    ZVStreamRef m_stream = nullptr;
};

std::string Text(ZVStringRef p_string)
{
    char *t_utf8 = nullptr;
    EXPECT_TRUE(ZVStringConvertToUTF8String(p_string, t_utf8));
    std::string t_text = t_utf8 != nullptr ? t_utf8 : "";
    ZVMemoryDeallocate(t_utf8);
    return t_text;
}

ZVStringRef MakeUTF8(const char *p_utf8)
{
    ZVStringRef t_string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(p_utf8), uint32_t(strlen(p_utf8)),
                                        kZVStringEncodingUTF8, false, t_string));
    return t_string;
}
} // namespace

TEST(ObjectStreamTest, IntegersAndColoursAreBigEndian)
{
    Output t_out;
    EXPECT_EQ(ZVIOWriteUInt32(t_out.Get(), 0x01020304), kZVIOStatusNormal);
    EXPECT_EQ(ZVIOWriteUInt16(t_out.Get(), 0xA0B0), kZVIOStatusNormal);
    EXPECT_EQ(ZVIOWriteInt16(t_out.Get(), -2), kZVIOStatusNormal);
    EXPECT_EQ(ZVIOWriteUInt8(t_out.Get(), 0x7f), kZVIOStatusNormal);
    EXPECT_EQ(ZVIOWriteInt8(t_out.Get(), -1), kZVIOStatusNormal);
    EXPECT_EQ(ZVIOWriteColor(t_out.Get(), ZVColor{0xffff, 0x0102, 0}), kZVIOStatusNormal);
    Bytes t_bytes = t_out.Take();
    EXPECT_EQ(t_bytes, (Bytes{1, 2, 3, 4, 0xA0, 0xB0, 0xff, 0xfe, 0x7f, 0xff, 0xff, 0xff, 1, 2, 0, 0}));

    Input t_in(t_bytes);
    uint32_t t_u32;
    uint16_t t_u16;
    int16_t t_i16;
    uint8_t t_u8;
    int8_t t_i8;
    ZVColor t_color;
    EXPECT_EQ(ZVIOReadUInt32(t_in.Get(), t_u32), kZVIOStatusNormal);
    EXPECT_EQ(ZVIOReadUInt16(t_in.Get(), t_u16), kZVIOStatusNormal);
    EXPECT_EQ(ZVIOReadInt16(t_in.Get(), t_i16), kZVIOStatusNormal);
    EXPECT_EQ(ZVIOReadUInt8(t_in.Get(), t_u8), kZVIOStatusNormal);
    EXPECT_EQ(ZVIOReadInt8(t_in.Get(), t_i8), kZVIOStatusNormal);
    EXPECT_EQ(ZVIOReadColor(t_in.Get(), t_color), kZVIOStatusNormal);
    EXPECT_EQ(t_u32, 0x01020304u);
    EXPECT_EQ(t_u16, 0xA0B0);
    EXPECT_EQ(t_i16, -2);
    EXPECT_EQ(t_u8, 0x7f);
    EXPECT_EQ(t_i8, -1);
    EXPECT_EQ(t_color.red, 0xffff);
    EXPECT_EQ(t_color.green, 0x0102);
    EXPECT_EQ(t_color.blue, 0);
    // Nothing is left: a further read is bad data.
    EXPECT_EQ(ZVIOReadUInt8(t_in.Get(), t_u8), kZVIOStatusError);
}


TEST(ObjectStreamTest, VariableLengthsTakeOneWordBelow0x4000AndTwoFromThere)
{
    struct Case
    {
        uint32_t value;
        Bytes bytes;
    };
    const Case kCases[] = {
        {0, {0x00, 0x00}},
        {16383, {0x3f, 0xff}},
        {16384, {0xc0, 0x00, 0x00, 0x00}},
        {32768, {0x80, 0x00, 0x00, 0x01}},
        {0x7fffffffu, {0xff, 0xff, 0xff, 0xff}},
    };
    for (const Case &t_case : kCases)
    {
        Output t_out;
        ASSERT_EQ(ZVIOWriteVarLength(t_out.Get(), t_case.value), kZVIOStatusNormal);
        EXPECT_EQ(t_out.Take(), t_case.bytes) << t_case.value;
        Input t_in(t_case.bytes);
        uint32_t t_value = 0;
        EXPECT_EQ(ZVIOReadVarLength(t_in.Get(), t_value), kZVIOStatusNormal);
        EXPECT_EQ(t_value, t_case.value);
    }
    // 2^31 has no two-word form: it would come back as another number.
    Output t_out;
    EXPECT_EQ(ZVIOWriteVarLength(t_out.Get(), 0x80000000u), kZVIOStatusError);
    // A stream ending inside the second word.
    Input t_in(Bytes{0x80, 0x01, 0x00});
    uint32_t t_value = 7;
    EXPECT_EQ(ZVIOReadVarLength(t_in.Get(), t_value), kZVIOStatusError);
    EXPECT_EQ(t_value, 7u);
}

TEST(ObjectStreamTest, NewFormStringsAreCountedUTF8)
{
    ZVStringRef t_text = MakeUTF8("h\xc3\xa9\xe2\x82\xac");
    Output t_out;
    ASSERT_EQ(ZVIOWriteString(t_out.Get(), t_text), kZVIOStatusNormal);
    ASSERT_EQ(ZVIOWriteName(t_out.Get(), ZVNAME("Key")), kZVIOStatusNormal);
    ASSERT_EQ(ZVIOWriteString(t_out.Get(), nullptr), kZVIOStatusNormal);
    Bytes t_bytes = t_out.Take();
    EXPECT_EQ(t_bytes, (Bytes{0, 6, 'h', 0xc3, 0xa9, 0xe2, 0x82, 0xac, 0, 3, 'K', 'e', 'y', 0, 0}));

    Input t_in(t_bytes);
    ZVStringRef t_read = nullptr;
    ZVNameRef t_name = nullptr;
    ZVStringRef t_empty = nullptr;
    ASSERT_EQ(ZVIOReadString(t_in.Get(), t_read), kZVIOStatusNormal);
    ASSERT_EQ(ZVIOReadName(t_in.Get(), t_name), kZVIOStatusNormal);
    ASSERT_EQ(ZVIOReadString(t_in.Get(), t_empty), kZVIOStatusNormal);
    EXPECT_TRUE(ZVStringIsEqualTo(t_read, t_text, kZVStringOptionExact));
    EXPECT_EQ(Text(ZVNameGetString(t_name)), "Key");
    EXPECT_TRUE(ZVStringIsEmpty(t_empty));
    ZVValueRelease(t_text);
    ZVValueRelease(t_read);
    ZVValueRelease(t_name);
    ZVValueRelease(t_empty);
}

// Texts are looked at a word at a time for a byte of 128 or more: one such byte anywhere, in texts of
// every length around the word sizes, must make the writer count UTF-8 and the reader decode it.
TEST(ObjectStreamTest, ANonASCIIByteAnywhereInAnyLengthOfTextIsWrittenAndReadAsUTF8)
{
    for (uint32_t t_length = 1; t_length <= 40; t_length++)
        for (uint32_t t_at = 0; t_at < t_length; t_at++)
        {
            std::string t_native(t_length, 'a');
            t_native[t_at] = char(0xe9);
            ZVAutoRelease<ZVStringRef> t_text;
            ASSERT_TRUE(ZVStringCreateWithNativeChars(t_native.data(), t_length, t_text.Out()));
            Output t_out;
            ASSERT_EQ(ZVIOWriteString(t_out.Get(), t_text.Get()), kZVIOStatusNormal);
            Bytes t_bytes = t_out.Take();
            ASSERT_EQ(t_bytes.size(), 2u + t_length + 1) << t_length << " at " << t_at;
            EXPECT_EQ(t_bytes[1], t_length + 1) << t_length << " at " << t_at;
            EXPECT_EQ(t_bytes[2 + t_at], 0xc3) << t_length << " at " << t_at;
            // The same bytes as they would come from a file, é standing for the native byte.
            Input t_in(t_bytes);
            ZVAutoRelease<ZVStringRef> t_read;
            ZVAutoRelease<ZVNameRef> t_name;
            ASSERT_EQ(ZVIOReadString(t_in.Get(), t_read.Out()), kZVIOStatusNormal);
            EXPECT_TRUE(ZVStringIsEqualTo(t_read.Get(), t_text.Get(), kZVStringOptionExact)) << t_length << " at " << t_at;
            Input t_again(t_bytes);
            ZVIOBeginNameReuse();
            ASSERT_EQ(ZVIOReadName(t_again.Get(), t_name.Out()), kZVIOStatusNormal);
            ZVIOEndNameReuse();
            EXPECT_TRUE(ZVStringIsEqualTo(ZVNameGetString(t_name.Get()), t_text.Get(), kZVStringOptionExact))
                << t_length << " at " << t_at;
        }
}

// While names are kept, a name read is the name of its own bytes, whatever was kept before it: the same
// bytes again, others of the same length differing only in the middle of a long text (the kept words at its
// ends being the same), the longest kept and one longer, a text past ASCII, an empty one, and one whose bytes
// the window ends within. The names kept go at the end.
TEST(ObjectStreamTest, ANameReadWhileNamesAreKeptIsTheNameOfItsOwnBytes)
{
    std::string t_long(40, 'k');
    std::string t_middle = t_long;
    t_middle[20] = 'j';
    const std::string kTexts[] = {"card 1", "card 2",  "card 1", t_long,         t_middle,          t_long,
                                  t_middle, std::string(48, 'q'), std::string(48, 'q'), std::string(49, 'q'),
                                  "caf\xc3\xa9", "caf\xc3\xa9", "",   "card 2",  "Card 2"};
    Output t_out;
    for (const std::string &t_text : kTexts)
    {
        ZVAutoRelease<ZVStringRef> t_string(MakeUTF8(t_text.c_str()));
        ASSERT_EQ(ZVIOWriteString(t_out.Get(), t_string.Get()), kZVIOStatusNormal);
    }
    Bytes t_bytes = t_out.Take();
    ZVNameRef t_card = ZVNAME("card 1");
    uint32_t t_card_held = ZVValueGetRetainCount(t_card);
    // Read from the whole block, then from a window that ends within the last text's bytes.
    for (size_t t_cut : {size_t(0), size_t(3)})
    {
        Input t_in(Bytes(t_bytes.begin(), t_bytes.end() - std::ptrdiff_t(t_cut)));
        ZVIOBeginNameReuse();
        for (size_t i = 0; i < std::size(kTexts); i++)
        {
            ZVAutoRelease<ZVNameRef> t_name;
            bool t_whole = t_cut == 0 || i + 1 < std::size(kTexts);
            ASSERT_EQ(ZVIOReadName(t_in.Get(), t_name.Out()), t_whole ? kZVIOStatusNormal : kZVIOStatusError)
                << kTexts[i];
            if (!t_whole)
                continue;
            ZVAutoRelease<ZVStringRef> t_text(MakeUTF8(kTexts[i].c_str()));
            ZVAutoRelease<ZVNameRef> t_expected;
            ASSERT_TRUE(ZVNameCreate(t_text.Get(), t_expected.Out()));
            EXPECT_EQ(t_name.Get(), t_expected.Get()) << i << ": " << kTexts[i];
        }
        EXPECT_GT(ZVValueGetRetainCount(t_card), t_card_held);
        ZVIOEndNameReuse();
        EXPECT_EQ(ZVValueGetRetainCount(t_card), t_card_held);
    }
}

// A name read at a place is the name of its own bytes, whatever was read there last: the same bytes again,
// others of the same length or differing only past the first sixteen, longer than any kept, empty, UTF-8,
// or at another place. Each read must give the very name of its text; the names kept go at the end.
TEST(ObjectStreamTest, ANameReadAtAPlaceIsTheNameOfItsOwnBytes)
{
    const std::string t_long(40, 'k');
    const std::string t_longer(60, 'k');
    struct Read
    {
        uint32_t place;
        std::string text;
    };
    const Read kReads[] = {
        {0, "alpha"},         {0, "alpha"},        {0, "alphb"},          {0, "alpha"},
        {1, "alpha"},         {1, "beta"},         {0, t_long},           {0, t_long},
        {0, t_long.substr(0, 39) + "j"},           {0, t_long + "x"},     {0, t_longer},
        {0, t_longer},        {2, ""},             {2, ""},               {3, "caf\xc3\xa9"},
        {3, "caf\xc3\xa9"}, {3, "cafe"},         {31, "last place"},    {31, "last place"},
    };
    Output t_out;
    for (const Read &t_read : kReads)
    {
        ZVAutoRelease<ZVStringRef> t_text(MakeUTF8(t_read.text.c_str()));
        ASSERT_EQ(ZVIOWriteString(t_out.Get(), t_text.Get()), kZVIOStatusNormal);
    }
    Input t_in(t_out.Take());
    ZVNameRef t_alpha = ZVNAME("alpha");
    uint32_t t_alpha_held = ZVValueGetRetainCount(t_alpha);
    ZVIOBeginNameReuse();
    for (const Read &t_read : kReads)
    {
        ZVAutoRelease<ZVNameRef> t_name;
        ASSERT_EQ(ZVIOReadNameAtPlace(t_in.Get(), t_read.place, t_name.Out()), kZVIOStatusNormal) << t_read.text;
        ZVAutoRelease<ZVStringRef> t_text(MakeUTF8(t_read.text.c_str()));
        ZVAutoRelease<ZVNameRef> t_expected;
        ASSERT_TRUE(ZVNameCreate(t_text.Get(), t_expected.Out()));
        EXPECT_EQ(t_name.Get(), t_expected.Get()) << t_read.place << ": " << t_read.text;
    }
    EXPECT_GT(ZVValueGetRetainCount(t_alpha), t_alpha_held);
    ZVIOEndNameReuse();
    EXPECT_EQ(ZVValueGetRetainCount(t_alpha), t_alpha_held);
    EXPECT_EQ(t_in.Left(), 0u);
}

// Short ASCII texts are written straight into a lent window; every other text, and any text that does not
// fit what is left of it, the general way. Both must give the bytes the general way gives alone, as a
// string, as a typed value and as the key and element of an array, with and without a key set.
TEST(ObjectStreamTest, TextsWrittenIntoTheWindowHaveTheBytesOfTheGeneralWay)
{
    struct Case
    {
        const char *what;
        std::string native;
        // UTF-8 text held as UTF-16, when not null (native is then unused).
        const char *utf16;
        // Whether the window takes it when it has room.
        bool taken;
        // Written as a mutable copy, whose text is the original's.
        bool copy = false;
    };
    std::vector<Case> t_cases = {
        {"empty", "", nullptr, true},
        {"one byte", "a", nullptr, true},
        {"three bytes", "abc", nullptr, true},
        {"four bytes", "abcd", nullptr, true},
        {"seven bytes", "abcdefg", nullptr, true},
        {"eight bytes", "abcdefgh", nullptr, true},
        {"fifteen bytes", "abcdefghijklmno", nullptr, true},
        {"sixteen bytes", "abcdefghijklmnop", nullptr, true},
        {"seventeen bytes", "abcdefghijklmnopq", nullptr, true},
        {"thirty-two bytes", std::string(32, 'x'), nullptr, true},
        {"thirty-three bytes", std::string(33, 'y'), nullptr, true},
        {"the longest taken", std::string(256, 'z'), nullptr, true},
        {"one byte too long", std::string(257, 'z'), nullptr, false},
        {"native non-ASCII at the end", "value \xe9", nullptr, false},
        {"native non-ASCII at the start", "\xe9t\xe9 long enough for words", nullptr, false},
        {"held as UTF-16", "", "snow \xe2\x98\x83", false},
        {"a mutable copy", "plain letters", nullptr, false, true},
    };
    // The text is copied and looked at a word at a time: one non-ASCII byte first, in the middle or last, in
    // texts of every length around the word sizes and at the longest taken.
    for (uint32_t t_length : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 24u, 31u, 32u, 33u, 40u, 255u, 256u})
        for (uint32_t t_at : {0u, t_length / 2, t_length - 1})
        {
            std::string t_native(t_length, 'a');
            t_native[t_at] = char(0xe9);
            t_cases.push_back({"non-ASCII byte in a longer text", t_native, nullptr, false});
        }
    ZVAutoRelease<ZVDataRef> t_key;
    ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>("k3yk3yk3"), 8, t_key.Out()));
    for (const Case &t_case : t_cases)
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (t_case.utf16 != nullptr)
            t_text.Reset(MakeUTF8(t_case.utf16));
        else
            ASSERT_TRUE(ZVStringCreateWithNativeChars(t_case.native.data(), uint32_t(t_case.native.size()), t_text.Out()));
        if (t_case.copy)
        {
            ZVStringRef t_copy = nullptr;
            ASSERT_TRUE(ZVStringMutableCopy(t_text.Get(), t_copy));
            t_text.Reset(t_copy);
        }
        ASSERT_EQ(ZVStringIsNative(t_text.Get()), t_case.utf16 == nullptr) << t_case.what;
        // The window's path alone takes what it should, and declines the rest with nothing written; a
        // tagged empty text is left to its own tag. First, as the general way may give a copy a text of its
        // own.
        WindowedOutput t_probe(2048), t_tagged(2048);
        bool t_probe_taken = ZVIOWriteStringInWindow(t_probe.Get(), t_text.Get(), false, 0);
        bool t_tagged_taken = ZVIOWriteStringInWindow(t_tagged.Get(), t_text.Get(), true, kZVTypedValueTagString);
        EXPECT_EQ(t_probe_taken, t_case.taken) << t_case.what;
        EXPECT_EQ(t_tagged_taken, t_case.taken && !t_case.native.empty()) << t_case.what;
        Bytes t_probe_bytes = t_probe.Take(), t_tagged_bytes = t_tagged.Take();
        ZVAutoRelease<ZVNameRef> t_name;
        ASSERT_TRUE(ZVNameCreate(t_text.Get(), t_name.Out()));
        ZVAutoRelease<ZVArrayRef> t_array;
        ASSERT_TRUE(ZVArrayCreateMutable(t_array.Out()));
        ASSERT_TRUE(ZVArrayStoreValue(t_array.Get(), true, t_name.Get(), t_text.Get()));
        auto t_write = [&](ZVStreamRef p_stream) {
            EXPECT_EQ(ZVIOWriteString(p_stream, t_text.Get()), kZVIOStatusNormal);
            EXPECT_EQ(ZVIOWriteName(p_stream, t_name.Get()), kZVIOStatusNormal);
            EXPECT_EQ(ZVIOWriteValue(p_stream, t_text.Get()), kZVIOStatusNormal);
            EXPECT_EQ(ZVIOWriteValue(p_stream, t_array.Get()), kZVIOStatusNormal);
        };
        for (bool t_keyed : {false, true})
        {
            std::optional<ZVStackSecurityKeyScope> t_scope;
            if (t_keyed)
                t_scope.emplace(t_key.Get());
            Output t_general;
            t_write(t_general.Get());
            Bytes t_expected = t_general.Take();
            // The string alone: its length word and bytes.
            Output t_string;
            EXPECT_EQ(ZVIOWriteString(t_string.Get(), t_text.Get()), kZVIOStatusNormal);
            Bytes t_alone = t_string.Take();
            // Windows of every size around the string's own (no window at all, one byte short, exactly its
            // size, and room to spare), so that its path meets the window's end.
            for (size_t t_window : {size_t(0), t_alone.size() - 1, t_alone.size(), t_alone.size() + 1, size_t(2048)})
            {
                WindowedOutput t_windowed(t_window);
                t_write(t_windowed.Get());
                EXPECT_EQ(t_windowed.Take(), t_expected)
                    << t_case.what << (t_keyed ? " under a key" : "") << ", window of " << t_window;
            }
            if (t_keyed)
                continue;
            EXPECT_EQ(t_probe_bytes, t_probe_taken ? t_alone : Bytes{}) << t_case.what;
            t_alone.insert(t_alone.begin(), uint8_t(kZVTypedValueTagString));
            EXPECT_EQ(t_tagged_bytes, t_tagged_taken ? t_alone : Bytes{}) << t_case.what;
        }
    }
}

// A property whose key is a short name is put into the window from one word where its text lies (the name's
// record, or its string's): for every length of such a key (and longer ones), held either way, with a
// non-ASCII byte or none, before texts of the lengths the copy treats apart, the bytes are those of writing
// with no window at all, whatever room the window has around the property (the word is stored whole, so
// it needs room beyond the property's end).
TEST(ObjectStreamTest, PropertiesWithShortKeysHaveTheBytesOfTheGeneralWay)
{
    std::vector<std::string> t_keys;
    for (uint32_t t_length = 1; t_length <= 13; t_length++)
    {
        t_keys.push_back(std::string(t_length, 'k'));
        std::string t_high(t_length, 'k');
        t_high[t_length - 1] = char(0xe9);
        t_keys.push_back(t_high);
    }
    t_keys.push_back(std::string("\xe9") + "tage");
    std::vector<std::string> t_texts = {"", "v", "value", std::string(16, 'v'), std::string(17, 'v'),
                                        std::string(256, 'v'), std::string(257, 'v'), "caf\xe9"};
    for (bool t_key_string : {false, true})
        for (const std::string &t_key_text : t_keys)
            for (const std::string &t_text_text : t_texts)
            {
                SCOPED_TRACE("key of " + std::to_string(t_key_text.size()) + (t_key_string ? " in a string" : "") +
                             ", text of " + std::to_string(t_text_text.size()));
                ZVAutoRelease<ZVNameRef> t_key;
                ASSERT_TRUE(ZVNameCreateWithNativeChars(t_key_text.data(), uint32_t(t_key_text.size()), t_key.Out()));
                // Asking for a name's string makes it hold its text there from then on.
                if (t_key_string)
                    ZVNameGetString(t_key.Get());
                uint64_t t_word = 0;
                uint32_t t_held = 0;
                bool t_holds = ZVNamePeekShortWord(t_key.Get(), t_word, t_held);
                // Held by the name, or by a string that keeps it inside its record.
                EXPECT_EQ(t_holds, t_key_text.size() <= 8);
                if (t_holds)
                {
                    ASSERT_EQ(t_held, t_key_text.size());
                    EXPECT_EQ(memcmp(&t_word, t_key_text.data(), t_held), 0);
                }
                ZVAutoRelease<ZVStringRef> t_text;
                ASSERT_TRUE(
                    ZVStringCreateWithNativeChars(t_text_text.data(), uint32_t(t_text_text.size()), t_text.Out()));
                ZVAutoRelease<ZVArrayRef> t_array;
                ASSERT_TRUE(ZVArrayCreateMutable(t_array.Out()));
                ASSERT_TRUE(ZVArrayStoreValue(t_array.Get(), true, t_key.Get(), t_text.Get()));
                WindowedOutput t_general(0);
                ASSERT_EQ(ZVIOWriteValue(t_general.Get(), t_array.Get()), kZVIOStatusNormal);
                Bytes t_expected = t_general.Take();
                // The array's head (tag and count) comes first, then the property, then room to spare: a
                // little, or the most a window here has, which is room for the longest key and text.
                for (size_t t_spare = 0; t_spare <= 13; t_spare++)
                {
                    size_t t_window = t_spare == 13 ? 2048 : t_expected.size() + t_spare;
                    if (t_window > 2048)
                        break;
                    WindowedOutput t_windowed(t_window);
                    ASSERT_EQ(ZVIOWriteValue(t_windowed.Get(), t_array.Get()), kZVIOStatusNormal);
                    EXPECT_EQ(t_windowed.Take(), t_expected) << "window of " << t_window;
                }
            }
}

// The entries of one array, some put at the writer's own cursor and some written the general way between
// them (keys long, short, held in a string or not ASCII; values texts of the lengths the copy treats apart,
// empty, not ASCII, numbers, arrays), give the bytes of writing with no window at all, whatever room the
// window has where each entry begins.
TEST(ObjectStreamTest, AnArrayOfEveryKindOfEntryHasTheBytesOfTheGeneralWayInAnyWindow)
{
    struct Entry
    {
        std::string key;
        // A text value, unless a number or an array is.
        std::string text;
        int32_t number = 0;
        enum Kind { kText, kNumber, kArray } kind = kText;
        bool key_in_string = false;
    };
    const std::vector<Entry> t_entries = {
        {"a", "short"},
        {"prop1", "value 17 of the card"},
        {"eightkey", std::string(16, 'v')},
        {"ninechars", std::string(17, 'v')},
        {"a key longer than a word", std::string(32, 'w')},
        {"held", "in a string", 0, Entry::kText, true},
        {"caf\xe9", "non-ASCII key"},
        {"text", "caf\xe9"},
        {"empty", ""},
        {"longest", std::string(256, 'x')},
        {"too long", std::string(257, 'y')},
        {"number", "", 42, Entry::kNumber},
        {"nested", "", 0, Entry::kArray},
        {std::string(256, 'k'), "a key of the longest"},
        {std::string(257, 'k'), "a key too long"},
        {"last", "z"},
    };
    ZVAutoRelease<ZVArrayRef> t_array;
    ASSERT_TRUE(ZVArrayCreateMutable(t_array.Out()));
    for (const Entry &t_entry : t_entries)
    {
        ZVAutoRelease<ZVNameRef> t_key;
        ASSERT_TRUE(ZVNameCreateWithNativeChars(t_entry.key.data(), uint32_t(t_entry.key.size()), t_key.Out()));
        if (t_entry.key_in_string)
            ZVNameGetString(t_key.Get());
        ZVAutoRelease<ZVValueRef> t_value;
        if (t_entry.kind == Entry::kNumber)
        {
            ZVNumberRef t_number = nullptr;
            ASSERT_TRUE(ZVNumberCreateWithInteger(t_entry.number, t_number));
            t_value.Reset(t_number);
        }
        else if (t_entry.kind == Entry::kArray)
        {
            ZVArrayRef t_inner = nullptr;
            ASSERT_TRUE(ZVArrayCreateMutable(t_inner));
            ASSERT_TRUE(ZVArrayStoreValue(t_inner, true, ZVNAME("inner"), ZVSTR("text")));
            t_value.Reset(t_inner);
        }
        else
        {
            ZVStringRef t_text = nullptr;
            ASSERT_TRUE(ZVStringCreateWithNativeChars(t_entry.text.data(), uint32_t(t_entry.text.size()), t_text));
            t_value.Reset(t_text);
        }
        ASSERT_TRUE(ZVArrayStoreValue(t_array.Get(), true, t_key.Get(), t_value.Get()));
    }
    WindowedOutput t_general(0);
    ASSERT_EQ(ZVIOWriteValue(t_general.Get(), t_array.Get()), kZVIOStatusNormal);
    Bytes t_expected = t_general.Take();
    // Windows from one byte to more than the whole array.
    ASSERT_LE(t_expected.size() + 16, size_t(2048));
    for (size_t t_window = 1; t_window <= t_expected.size() + 16; t_window++)
    {
        WindowedOutput t_windowed(t_window);
        ASSERT_EQ(ZVIOWriteValue(t_windowed.Get(), t_array.Get()), kZVIOStatusNormal);
        ASSERT_EQ(t_windowed.Take(), t_expected) << "window of " << t_window;
    }
}

// A save does not walk a value before writing it, so the depth bound is kept as each element is written:
// a text one level too deep is refused on the window's path as on the general one, and one level less
// gives the general way's bytes.
TEST(ObjectStreamTest, ATextTooDeepIsRefusedOnTheWindowPathAsOnTheGeneralOne)
{
    // Arrays nested p_levels deep around {a: "text"}: the text is at depth p_levels + 1.
    auto t_nest = [](uint32_t p_levels) {
        ZVArrayRef t_inner = nullptr;
        EXPECT_TRUE(ZVArrayCreateMutable(t_inner));
        EXPECT_TRUE(ZVArrayStoreValue(t_inner, true, ZVNAME("a"), ZVSTR("text")));
        for (uint32_t i = 0; i < p_levels; i++)
        {
            ZVArrayRef t_outer = nullptr;
            EXPECT_TRUE(ZVArrayCreateMutable(t_outer));
            EXPECT_TRUE(ZVArrayStoreValue(t_outer, true, ZVNAME("a"), t_inner));
            ZVValueRelease(t_inner);
            t_inner = t_outer;
        }
        return t_inner;
    };
    bool t_checked_before = ZVIOSetValuesCheckedAsWritten(true);
    for (uint32_t t_levels : {kZVIOValueMaxDepth - 1, kZVIOValueMaxDepth})
    {
        ZVAutoRelease<ZVArrayRef> t_value(t_nest(t_levels));
        bool t_fits = t_levels + 1 <= kZVIOValueMaxDepth;
        Output t_general;
        WindowedOutput t_windowed(2048);
        EXPECT_EQ(ZVIOWriteValue(t_general.Get(), t_value.Get()) == kZVIOStatusNormal, t_fits) << t_levels;
        EXPECT_EQ(ZVIOWriteValue(t_windowed.Get(), t_value.Get()) == kZVIOStatusNormal, t_fits) << t_levels;
        if (t_fits)
            EXPECT_EQ(t_windowed.Take(), t_general.Take());
    }
    ZVIOSetValuesCheckedAsWritten(t_checked_before);
}

TEST(ObjectStreamTest, StringReadersRefuseCountsBeyondTheData)
{
    // A truncated text, and a length far beyond the stream, which must fail before any allocation of it.
    const Bytes kCases[] = {Bytes{0, 5, 'a', 'b'}, Bytes{0xff, 0xff, 0x7f, 0xff, 'a'}};
    for (const Bytes &t_case : kCases)
    {
        Input t_in(t_case);
        ZVStringRef t_string = nullptr;
        EXPECT_EQ(ZVIOReadString(t_in.Get(), t_string), kZVIOStatusError);
        EXPECT_EQ(t_string, nullptr);
    }
    Input t_legacy(Bytes{0xff, 0xff, 0xff, 0xf0, 'a', 0});
    ZVStringRef t_string = nullptr;
    EXPECT_EQ(ZVIOReadStringLegacy(t_legacy.Get(), 4, t_string), kZVIOStatusError);
    EXPECT_FALSE(ZVErrorIsPending());
}

TEST(ObjectStreamTest, LegacyStringsCountTheirTerminator)
{
    Output t_out;
    ASSERT_EQ(ZVIOWriteStringLegacy(t_out.Get(), ZVSTR("abc"), 2), kZVIOStatusNormal);
    ASSERT_EQ(ZVIOWriteStringLegacy(t_out.Get(), kZVEmptyString, 2), kZVIOStatusNormal);
    ASSERT_EQ(ZVIOWriteCString(t_out.Get(), "xy", 1), kZVIOStatusNormal);
    ZVStringRef t_e_acute = MakeUTF8("\xc3\xa9");
    ASSERT_EQ(ZVIOWriteUTF8CString(t_out.Get(), t_e_acute, 4), kZVIOStatusNormal);
    ZVValueRelease(t_e_acute);
    Bytes t_bytes = t_out.Take();
    EXPECT_EQ(t_bytes, (Bytes{0, 4, 'a', 'b', 'c', 0, 0, 0, 3, 'x', 'y', 0, 0, 0, 0, 3, 0xc3, 0xa9, 0}));

    Input t_in(t_bytes);
    ZVStringRef t_abc = nullptr, t_empty = nullptr, t_utf8 = nullptr;
    char *t_xy = nullptr;
    ASSERT_EQ(ZVIOReadStringLegacy(t_in.Get(), 2, t_abc), kZVIOStatusNormal);
    ASSERT_EQ(ZVIOReadStringLegacy(t_in.Get(), 2, t_empty), kZVIOStatusNormal);
    ASSERT_EQ(ZVIOReadCString(t_in.Get(), 1, t_xy), kZVIOStatusNormal);
    ASSERT_EQ(ZVIOReadUTF8CString(t_in.Get(), 4, t_utf8), kZVIOStatusNormal);
    EXPECT_EQ(Text(t_abc), "abc");
    EXPECT_TRUE(ZVStringIsEmpty(t_empty));
    EXPECT_STREQ(t_xy, "xy");
    EXPECT_EQ(Text(t_utf8), "\xc3\xa9");
    EXPECT_EQ(t_in.Left(), 0u);
    ZVValueRelease(t_abc);
    ZVValueRelease(t_empty);
    ZVValueRelease(t_utf8);
    ZVMemoryDeallocate(t_xy);
}

TEST(ObjectStreamTest, LegacyStringsTakeTheirLastByteAsTerminatorAndCutOverlongTexts)
{
    // The stored terminator is read as it stands, whatever it is.
    Input t_in(Bytes{0, 3, 'a', 'b', 'c'});
    ZVStringRef t_string = nullptr;
    ASSERT_EQ(ZVIOReadStringLegacy(t_in.Get(), 2, t_string), kZVIOStatusNormal);
    EXPECT_EQ(Text(t_string), "ab");
    ZVValueRelease(t_string);

    // 300 characters with a one-byte prefix and a terminator keep their first 254.
    std::string t_long(300, 'x');
    Output t_out;
    ASSERT_EQ(ZVIOWriteCString(t_out.Get(), t_long.c_str(), 1), kZVIOStatusNormal);
    Bytes t_bytes = t_out.Take();
    EXPECT_EQ(t_bytes.size(), 256u);
    EXPECT_EQ(t_bytes[0], 255);
    Input t_back(t_bytes);
    ASSERT_EQ(ZVIOReadStringLegacy(t_back.Get(), 1, t_string), kZVIOStatusNormal);
    EXPECT_EQ(Text(t_string), std::string(254, 'x'));
    ZVValueRelease(t_string);
}

TEST(ObjectStreamTest, MacCharacterSetTranslatesOnlyWhenAsked)
{
    EXPECT_EQ(ZVMacCharTable[0x8e], 0xe9);
    EXPECT_EQ(ZVMacCharTable['A'], 'A');
    EXPECT_EQ(ZVMacCharTable[0xf0], 128);
    const Bytes kStored{0, 3, 'a', 0x8e, 0};
    ZVStackFileCharsetFlag = true;
    char *t_translated = nullptr, *t_raw = nullptr;
    uint32_t t_length = 0;
    Input t_in(kStored);
    ASSERT_EQ(ZVIOReadCStringTranslated(t_in.Get(), 2, t_translated, t_length), kZVIOStatusNormal);
    Input t_in_raw(kStored);
    ASSERT_EQ(ZVIOReadCStringRaw(t_in_raw.Get(), 2, t_raw, t_length), kZVIOStatusNormal);
    ZVStackFileCharsetFlag = false;
    EXPECT_EQ(uint8_t(t_translated[1]), 0xe9);
    EXPECT_EQ(uint8_t(t_raw[1]), 0x8e);
    EXPECT_EQ(t_length, 2u);
    ZVMemoryDeallocate(t_translated);
    ZVMemoryDeallocate(t_raw);
}

// Under a key the bytes of a short text are enciphered, and often fall in the ASCII range all the same: read
// back under the key each text and key name is the one written, never its enciphered bytes taken as text,
// and never a name kept from a read without the key.
TEST(ObjectStreamTest, ShortCipheredTextsAndKeysReadBackAsWritten)
{
    ZVAutoRelease<ZVDataRef> t_key;
    ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>("k3yk3yk3"), 8, t_key.Out()));
    std::vector<std::string> t_texts;
    // Every letter and digit leads some text, and the enciphered byte of a character is the same wherever it
    // stands, so that many enciphered texts are ASCII.
    for (uint32_t i = 0; i < 300; i++)
        t_texts.push_back(std::string(1, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[i % 62]) +
                          (i % 3 == 0 ? "" : std::to_string(i % 7)));
    auto t_write = [&](ZVStreamRef p_stream) {
        for (const std::string &t_text : t_texts)
        {
            ZVAutoRelease<ZVStringRef> t_string(MakeUTF8(t_text.c_str()));
            ASSERT_EQ(ZVIOWriteString(p_stream, t_string.Get()), kZVIOStatusNormal);
            ASSERT_EQ(ZVIOWriteString(p_stream, t_string.Get()), kZVIOStatusNormal);
        }
    };
    Output t_plain, t_ciphered;
    t_write(t_plain.Get());
    {
        ZVStackSecurityKeyScope t_scope(t_key.Get());
        t_write(t_ciphered.Get());
    }
    Input t_plain_in(t_plain.Take()), t_ciphered_in(t_ciphered.Take());
    ZVIOBeginNameReuse();
    // The plain reads keep names at every place; the enciphered ones must not take them.
    for (bool t_keyed : {false, true})
    {
        std::optional<ZVStackSecurityKeyScope> t_scope;
        if (t_keyed)
            t_scope.emplace(t_key.Get());
        ZVStreamRef t_stream = t_keyed ? t_ciphered_in.Get() : t_plain_in.Get();
        for (uint32_t i = 0; i < t_texts.size(); i++)
        {
            ZVAutoRelease<ZVStringRef> t_read;
            ZVAutoRelease<ZVNameRef> t_name;
            ASSERT_EQ(ZVIOReadString(t_stream, t_read.Out()), kZVIOStatusNormal);
            ASSERT_EQ(ZVIOReadNameAtPlace(t_stream, i % 4, t_name.Out()), kZVIOStatusNormal);
            EXPECT_EQ(Text(t_read.Get()), t_texts[i]) << (t_keyed ? "under the key" : "plain");
            EXPECT_EQ(Text(ZVNameGetString(t_name.Get())), t_texts[i]) << (t_keyed ? "under the key" : "plain");
        }
    }
    ZVIOEndNameReuse();
}

TEST(ObjectStreamTest, CipheredStringsRoundTripUnderTheKeyAndAreUnreadableWithout)
{
    ZVDataRef t_key = nullptr;
    ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>("k3yk3yk3"), 8, t_key));
    ZVStringRef t_text = MakeUTF8("secret h\xc3\xa9");
    Output t_out;
    {
        ZVStackSecurityKeyScope t_scope(t_key);
        ASSERT_EQ(ZVIOWriteString(t_out.Get(), t_text), kZVIOStatusNormal);
        ASSERT_EQ(ZVIOWriteStringLegacy(t_out.Get(), ZVSTR("legacy"), 2), kZVIOStatusNormal);
    }
    Bytes t_bytes = t_out.Take();
    // Lengths and terminators are plain; the characters are not.
    EXPECT_EQ(t_bytes[1], 10);
    EXPECT_EQ(t_bytes.back(), 0);
    EXPECT_EQ(std::string(t_bytes.begin() + 2, t_bytes.begin() + 8).find("secret"), std::string::npos);
    {
        ZVStackSecurityKeyScope t_scope(t_key);
        Input t_in(t_bytes);
        ZVStringRef t_read = nullptr, t_legacy = nullptr;
        ASSERT_EQ(ZVIOReadString(t_in.Get(), t_read), kZVIOStatusNormal);
        ASSERT_EQ(ZVIOReadStringLegacy(t_in.Get(), 2, t_legacy), kZVIOStatusNormal);
        EXPECT_TRUE(ZVStringIsEqualTo(t_read, t_text, kZVStringOptionExact));
        EXPECT_EQ(Text(t_legacy), "legacy");
        ZVValueRelease(t_read);
        ZVValueRelease(t_legacy);
    }
    EXPECT_FALSE(ZVStackSecurityHasKey());
    // The unterminated form deciphers one byte past the characters: its buffer has that byte (the address
    // sanitizer watches the slot).
    {
        ZVStackSecurityKeyScope t_scope(t_key);
        Input t_in(Bytes{0, 3, 'a', 'b', 'c'});
        char *t_bytes_read = nullptr;
        uint32_t t_length = 0;
        ASSERT_EQ(ZVIOReadCStringCore(t_in.Get(), 2, false, false, t_bytes_read, t_length), kZVIOStatusNormal);
        EXPECT_EQ(t_length, 3u);
        EXPECT_EQ(t_bytes_read[3], 0);
        ZVMemoryDeallocate(t_bytes_read);
    }
    ZVValueRelease(t_text);
    ZVValueRelease(t_key);
}

TEST(ObjectStreamTest, UnicodeLegacyStringsAreBigEndianUnitsAndLinesStopAtTheirFeed)
{
    ZVStringRef t_text = MakeUTF8("a\xe2\x82\xac");
    Output t_out;
    ASSERT_EQ(ZVIOWriteStringLegacyUnicode(t_out.Get(), t_text, 2, true), kZVIOStatusNormal);
    Bytes t_bytes = t_out.Take();
    EXPECT_EQ(t_bytes, (Bytes{0, 5, 0, 'a', 0x20, 0xac, 0}));
    Input t_in(t_bytes);
    ZVStringRef t_read = nullptr;
    ASSERT_EQ(ZVIOReadStringLegacyUnicode(t_in.Get(), 2, true, t_read), kZVIOStatusNormal);
    EXPECT_TRUE(ZVStringIsEqualTo(t_read, t_text, kZVStringOptionExact));
    ZVValueRelease(t_read);
    ZVValueRelease(t_text);

    Input t_lines(Bytes{'a', 'b', '\n', 'c', 'd', 'e', 'f', 'g', 'h'});
    char t_line[8];
    ASSERT_EQ(ZVIOReadLine(t_lines.Get(), t_line, sizeof(t_line)), kZVIOStatusNormal);
    EXPECT_STREQ(t_line, "ab");
    EXPECT_EQ(t_lines.Left(), 6u);
    EXPECT_EQ(ZVIOReadLine(t_lines.Get(), t_line, sizeof(t_line)), kZVIOStatusError);
}

TEST(ObjectStreamTest, PeekGivesTheByteBack)
{
    Input t_in(Bytes{24, 7});
    uint8_t t_byte = 0;
    ASSERT_EQ(ZVIOPeekUInt8(t_in.Get(), t_byte), kZVIOStatusNormal);
    EXPECT_EQ(t_byte, 24);
    ASSERT_EQ(ZVIOReadUInt8(t_in.Get(), t_byte), kZVIOStatusNormal);
    EXPECT_EQ(t_byte, 24);
    ASSERT_EQ(ZVIOReadUInt8(t_in.Get(), t_byte), kZVIOStatusNormal);
    EXPECT_EQ(t_byte, 7);
    EXPECT_EQ(ZVIOPeekUInt8(t_in.Get(), t_byte), kZVIOStatusError);
}

TEST(ObjectStreamTest, TypedValuesRoundTripWithTheirKinds)
{
    ZVArrayRef t_inner = nullptr;
    ASSERT_TRUE(ZVArrayCreateMutable(t_inner));
    ZVNumberRef t_seven = nullptr, t_half = nullptr;
    ASSERT_TRUE(ZVNumberCreateWithInteger(-7, t_seven));
    ASSERT_TRUE(ZVNumberCreateWithReal(0.5, t_half));
    ZVDataRef t_data = nullptr;
    const byte_t kBytes[] = {0, 1, 255};
    ASSERT_TRUE(ZVDataCreateWithBytes(kBytes, 3, t_data));
    ZVValueRef kListValues[] = {kZVTrue, kZVNull, kZVEmptyString, kZVEmptyName, kZVEmptyData, kZVEmptyArray,
                                kZVEmptyProperList};
    ZVProperListRef t_list = nullptr;
    ASSERT_TRUE(ZVProperListCreate(kListValues, 7, t_list));
    ZVStringRef t_euro = MakeUTF8("\xe2\x82\xac");
    ASSERT_TRUE(ZVArrayStoreValue(t_inner, true, ZVNAME("int"), t_seven));
    ASSERT_TRUE(ZVArrayStoreValue(t_inner, true, ZVNAME("Int"), t_half));
    ASSERT_TRUE(ZVArrayStoreValue(t_inner, true, ZVNAME("data"), t_data));
    ASSERT_TRUE(ZVArrayStoreValue(t_inner, true, ZVNAME("list"), t_list));
    ASSERT_TRUE(ZVArrayStoreValue(t_inner, true, ZVNAME("text"), t_euro));
    ASSERT_TRUE(ZVArrayStoreValue(t_inner, true, ZVNAME("name"), ZVNAME("Name")));
    ZVArrayRef t_outer = nullptr;
    ASSERT_TRUE(ZVArrayCreateMutable(t_outer));
    ASSERT_TRUE(ZVArrayStoreValue(t_outer, true, ZVNAME("inner"), t_inner));
    ASSERT_TRUE(ZVArrayStoreValue(t_outer, true, ZVNAME("no"), kZVFalse));

    Output t_out;
    ASSERT_EQ(ZVIOWriteValue(t_out.Get(), t_outer), kZVIOStatusNormal);
    Input t_in(t_out.Take());
    ZVValueRef t_read = nullptr;
    ASSERT_EQ(ZVIOReadValue(t_in.Get(), t_read), kZVIOStatusNormal);
    EXPECT_EQ(t_in.Left(), 0u);
    EXPECT_TRUE(ZVValueIsEqualTo(t_read, t_outer));

    // Keys differing in case stay apart, an integer stays an integer, and what is read cannot change.
    ZVValueRef t_read_inner = nullptr, t_number = nullptr;
    ASSERT_TRUE(ZVArrayFetchValue(static_cast<ZVArrayRef>(t_read), true, ZVNAME("inner"), t_read_inner));
    ASSERT_TRUE(ZVArrayFetchValue(static_cast<ZVArrayRef>(t_read_inner), true, ZVNAME("int"), t_number));
    EXPECT_TRUE(ZVNumberIsInteger(static_cast<ZVNumberRef>(t_number)));
    ASSERT_TRUE(ZVArrayFetchValue(static_cast<ZVArrayRef>(t_read_inner), true, ZVNAME("Int"), t_number));
    EXPECT_TRUE(ZVNumberIsReal(static_cast<ZVNumberRef>(t_number)));
    EXPECT_FALSE(ZVArrayIsMutable(static_cast<ZVArrayRef>(t_read)));

    for (ZVValueRef t_value : {ZVValueRef(t_read), ZVValueRef(t_outer), ZVValueRef(t_inner), ZVValueRef(t_seven),
                               ZVValueRef(t_half), ZVValueRef(t_data), ZVValueRef(t_list), ZVValueRef(t_euro)})
        ZVValueRelease(t_value);
}

// The bytes one value writes.
static Bytes ValueBytes(ZVValueRef p_value)
{
    Output t_out;
    EXPECT_EQ(ZVIOWriteValue(t_out.Get(), p_value), kZVIOStatusNormal);
    return t_out.Take();
}

static ZVArrayRef ArrayWithKeys(std::initializer_list<const char *> p_keys)
{
    ZVArrayRef t_array = nullptr;
    EXPECT_TRUE(ZVArrayCreateMutable(t_array));
    for (const char *t_key : p_keys)
    {
        ZVNameRef t_name = nullptr;
        EXPECT_TRUE(ZVNameCreateWithNativeChars(t_key, uint32_t(strlen(t_key)), t_name));
        EXPECT_TRUE(ZVArrayStoreValue(t_array, true, t_name, kZVTrue));
        ZVValueRelease(t_name);
    }
    return t_array;
}

// A short array's entries are read together where they lie while each key is the name kept at its place
// and each value a short ASCII text; any other entry is read the general way, and the quick reads go on
// after it. Whatever the mix, each array read is the one written, to its bytes, and one cut short anywhere
// is refused.
TEST(ObjectStreamTest, ArraysOfKeptKeysAndShortTextsReadBackAsWritten)
{
    struct Entry
    {
        const char *key;
        // A native text, or the integer when the text is null.
        std::string text;
        int32_t integer = 0;
        bool is_text = true;
    };
    const std::string t_long(300, 'l'), t_longer(5000, 'm');
    const std::vector<std::vector<Entry>> kArrays = {
        {{"alpha", "one"}, {"beta", "two"}, {"gamma", "three"}},
        {{"alpha", "uno"}, {"beta", "dos"}, {"gamma", "tres"}},
        {{"alpha", "caf\xe9"}, {"beta", "dos"}, {"gamma", "tr\xe8s"}},
        {{"alpha", "x"}, {"beta", "", 7, false}, {"gamma", "tres"}},
        // An integer whose first bytes would pass for a text's length word and two ASCII bytes.
        {{"alpha", "y"}, {"beta", "", 0x00024142, false}, {"gamma", "tres"}},
        {{"alpha", ""}, {"beta", t_long}, {"gamma", t_longer}},
        {{"alpha", "one"}, {"Beta", "two"}, {"gamma", "three"}},
        {{"a key longer than fourteen", "v"}, {"beta", "w"}},
        {{"alpha", "one"}},
        {{"alpha", "one"}, {"beta", "two"}, {"gamma", "three"}, {"delta", "four"}},
        {{"alpha", "value 17 of the card"}, {"beta", "seventeen bytes.."}, {"gamma", "a"}},
        // Keys whose bytes and a text's tag just fit the sixteen bytes told at once, and just do not.
        {{"thirteen char", "a"}, {"fourteen chars", "b"}},
        {{"thirteen char", "c"}, {"fourteen chars", "d"}},
    };
    std::vector<ZVArrayRef> t_written;
    Bytes t_bytes;
    std::vector<size_t> t_ends;
    for (const std::vector<Entry> &t_entries : kArrays)
    {
        ZVArrayRef t_array = nullptr;
        ASSERT_TRUE(ZVArrayCreateMutable(t_array));
        t_written.push_back(t_array);
        for (const Entry &t_entry : t_entries)
        {
            ZVAutoRelease<ZVNameRef> t_key;
            ASSERT_TRUE(ZVNameCreateWithNativeChars(t_entry.key, uint32_t(strlen(t_entry.key)), t_key.Out()));
            ZVAutoRelease<ZVStringRef> t_text;
            ZVAutoRelease<ZVNumberRef> t_number;
            if (t_entry.is_text)
                ASSERT_TRUE(ZVStringCreateWithNativeChars(t_entry.text.data(), uint32_t(t_entry.text.size()),
                                                          t_text.Out()));
            else
                ASSERT_TRUE(ZVNumberCreateWithInteger(t_entry.integer, t_number.Out()));
            ZVValueRef t_value = t_entry.is_text ? ZVValueRef(t_text.Get()) : ZVValueRef(t_number.Get());
            ASSERT_TRUE(ZVArrayStoreValue(t_array, true, t_key.Get(), t_value));
        }
        Bytes t_one = ValueBytes(t_array);
        t_bytes.insert(t_bytes.end(), t_one.begin(), t_one.end());
        t_ends.push_back(t_bytes.size());
    }

    ZVIOBeginNameReuse();
    {
        Input t_in(t_bytes);
        for (size_t i = 0; i < kArrays.size(); i++)
        {
            ZVAutoRelease<ZVValueRef> t_read;
            ASSERT_EQ(ZVIOReadValue(t_in.Get(), t_read.Out()), kZVIOStatusNormal) << "array " << i;
            EXPECT_EQ(ValueBytes(t_read.Get()), ValueBytes(t_written[i])) << "array " << i;
            EXPECT_TRUE(ZVValueIsEqualTo(t_read.Get(), t_written[i])) << "array " << i;
        }
        EXPECT_EQ(t_in.Left(), 0u);
    }
    // The second array cut at every byte, after the first has been read whole and its keys kept.
    for (size_t t_cut = t_ends[0]; t_cut < t_ends[1]; t_cut++)
    {
        Input t_in(Bytes(t_bytes.begin(), t_bytes.begin() + ptrdiff_t(t_cut)));
        ZVAutoRelease<ZVValueRef> t_first, t_second;
        ASSERT_EQ(ZVIOReadValue(t_in.Get(), t_first.Out()), kZVIOStatusNormal);
        EXPECT_EQ(ZVIOReadValue(t_in.Get(), t_second.Out()), kZVIOStatusError) << "cut at " << t_cut;
        ZVErrorReset();
    }
    ZVIOEndNameReuse();
    for (ZVArrayRef t_array : t_written)
        ZVValueRelease(t_array);
}

// Read for a caller that keeps it to change, a keyed array comes back mutable and equal to what was written,
// changing it changes nothing else, and its values cannot change; a sequence and any other value come back as
// the plain reader gives them.
TEST(ObjectStreamTest, AKeyedArrayReadToBeKeptIsMutableAndEveryOtherValueAsThePlainReaderGivesIt)
{
    ZVAutoRelease<ZVArrayRef> t_keyed(ArrayWithKeys({"a", "b", "c"}));
    ASSERT_TRUE(ZVArrayStoreValue(t_keyed.Get(), true, ZVNAME("text"), ZVSTR("words")));
    ZVAutoRelease<ZVArrayRef> t_sequence(ArrayWithKeys({"1", "2"}));
    ZVAutoRelease<ZVNumberRef> t_number;
    ASSERT_TRUE(ZVNumberCreateWithInteger(12, t_number.Out()));
    for (ZVValueRef t_value : {ZVValueRef(t_keyed.Get()), ZVValueRef(t_sequence.Get()), ZVValueRef(t_number.Get())})
    {
        Bytes t_bytes = ValueBytes(t_value);
        Input t_in(t_bytes), t_plain_in(t_bytes);
        ZVAutoRelease<ZVValueRef> t_read, t_plain;
        ASSERT_EQ(ZVIOReadValueKeepingArrayMutable(t_in.Get(), t_read.Out()), kZVIOStatusNormal);
        ASSERT_EQ(ZVIOReadValue(t_plain_in.Get(), t_plain.Out()), kZVIOStatusNormal);
        EXPECT_EQ(t_in.Left(), 0u);
        EXPECT_TRUE(ZVValueIsEqualTo(t_read.Get(), t_value));
        EXPECT_EQ(ValueBytes(t_read.Get()), ValueBytes(t_plain.Get()));
        bool t_is_keyed = t_value == ZVValueRef(t_keyed.Get());
        if (ZVValueGetTypeCode(t_read.Get()) == kZVValueTypeCodeArray)
            EXPECT_EQ(ZVArrayIsMutable(static_cast<ZVArrayRef>(t_read.Get())), t_is_keyed);
        if (!t_is_keyed)
            continue;
        ZVValueRef t_text = nullptr;
        ASSERT_TRUE(ZVArrayFetchValue(static_cast<ZVArrayRef>(t_read.Get()), true, ZVNAME("text"), t_text));
        EXPECT_FALSE(ZVStringIsMutable(static_cast<ZVStringRef>(t_text)));
        ASSERT_TRUE(ZVArrayStoreValue(static_cast<ZVArrayRef>(t_read.Get()), true, ZVNAME("d"), kZVFalse));
        EXPECT_EQ(ZVArrayGetCount(static_cast<ZVArrayRef>(t_read.Get())), 5u);
        EXPECT_EQ(ZVArrayGetCount(static_cast<ZVArrayRef>(t_plain.Get())), 4u);
    }
}

TEST(ObjectStreamTest, TypedValueBytes)
{
    ZVNumberRef t_real = nullptr, t_one = nullptr;
    ASSERT_TRUE(ZVNumberCreateWithReal(1.5, t_real));
    ASSERT_TRUE(ZVNumberCreateWithInteger(1, t_one));
    EXPECT_EQ(ValueBytes(t_real), (Bytes{4, 0, 0, 0, 0, 0, 0, 0xf8, 0x3f}));
    EXPECT_EQ(ValueBytes(t_one), (Bytes{3, 0, 0, 0, 1}));
    EXPECT_EQ(ValueBytes(kZVNull), Bytes{0});
    EXPECT_EQ(ValueBytes(kZVFalse), Bytes{1});
    EXPECT_EQ(ValueBytes(kZVTrue), Bytes{2});
    EXPECT_EQ(ValueBytes(ZVSTR("ab")), (Bytes{8, 0, 2, 'a', 'b'}));
    EXPECT_EQ(ValueBytes(kZVEmptyString), Bytes{7});

    // Keys exactly 1..N make a sequence, read back under the same keys; any other keys a keyed array.
    ZVArrayRef t_sequence = ArrayWithKeys({"1", "2", "3"});
    EXPECT_EQ(ValueBytes(t_sequence), (Bytes{12, 0, 0, 0, 3, 2, 2, 2}));
    Input t_in(ValueBytes(t_sequence));
    ZVValueRef t_read = nullptr;
    ASSERT_EQ(ZVIOReadValue(t_in.Get(), t_read), kZVIOStatusNormal);
    EXPECT_TRUE(ZVValueIsEqualTo(t_read, t_sequence));
    ZVArrayRef t_gap = ArrayWithKeys({"1", "3"});
    EXPECT_EQ(ValueBytes(t_gap)[0], 13);
    ZVArrayRef t_keyed = ArrayWithKeys({"a"});
    EXPECT_EQ(ValueBytes(t_keyed), (Bytes{13, 0, 0, 0, 1, 0, 1, 'a', 2}));
    for (ZVValueRef t_value : {ZVValueRef(t_real), ZVValueRef(t_one), ZVValueRef(t_sequence), ZVValueRef(t_read),
                               ZVValueRef(t_gap), ZVValueRef(t_keyed)})
        ZVValueRelease(t_value);
}

// Whether an array goes out as a sequence is settled by all its keys, whichever comes first: a word, the
// empty key or a key held as UTF-16 makes it a keyed array wherever it lies. The keyed form writes each key
// where it lies, in the name's record or its string, with a text value after it.
TEST(ObjectStreamTest, AnArrayIsASequenceWhenItsKeysAreOneToCountWhateverItsFirstKey)
{
    // The names made here, released at the end (those of ZVNAME are the table's).
    std::vector<ZVNameRef> t_made;
    auto t_name = [&](ZVStringRef p_text) {
        ZVNameRef t_made_name = nullptr;
        EXPECT_TRUE(ZVNameCreateAndRelease(p_text, t_made_name));
        t_made.push_back(t_made_name);
        return t_made_name;
    };
    ZVStringRef t_counted = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString("one", t_counted));
    ASSERT_TRUE(ZVStringSetNumericValue(t_counted, 1));
    struct Case
    {
        const char *what;
        std::vector<ZVNameRef> keys;
        bool sequence;
    };
    std::vector<Case> t_cases = {
        {"one to three", {ZVNAME("1"), ZVNAME("2"), ZVNAME("3")}, true},
        {"a word among indices", {ZVNAME("1"), ZVNAME("zz"), ZVNAME("2")}, false},
        {"words", {ZVNAME("prop0"), ZVNAME("prop1")}, false},
        {"the empty key", {kZVEmptyName, ZVNAME("1")}, false},
        {"a zero first", {ZVNAME("01")}, false},
        {"a UTF-16 word", {t_name(MakeUTF8("\xe6\x97\xa5")), ZVNAME("1")}, false},
        {"a word keeping a number", {t_name(ZVValueRetain(t_counted)), ZVNAME("3")}, false},
        {"indices held as text", {t_name(MakeUTF8("1")), t_name(MakeUTF8("2"))}, true},
    };
    for (const Case &t_case : t_cases)
        for (size_t t_first = 0; t_first < t_case.keys.size(); t_first++)
        {
            // Each key in turn stored first, which moves where the walk meets it in most tables.
            ZVAutoRelease<ZVArrayRef> t_array;
            ASSERT_TRUE(ZVArrayCreateMutable(t_array.Out()));
            for (size_t i = 0; i < t_case.keys.size(); i++)
                ASSERT_TRUE(ZVArrayStoreValue(t_array.Get(), true, t_case.keys[(t_first + i) % t_case.keys.size()],
                                              kZVTrue));
            Bytes t_bytes = ValueBytes(t_array.Get());
            ASSERT_FALSE(t_bytes.empty());
            EXPECT_EQ(t_bytes[0], t_case.sequence ? 12 : 13) << t_case.what << ", key " << t_first << " first";
        }
    ZVValueRelease(t_counted);

    // Keys held in their names' records and in strings, each before a text, a key with no text after it, and
    // a text too long for the window's path: the bytes of each, in the table's order.
    ZVNameRef t_held = nullptr, t_strung = nullptr;
    ASSERT_TRUE(ZVNameCreateWithNativeChars("k7q", 3, t_held));
    t_strung = t_name(MakeUTF8("a key whose text is a string"));
    ZVAutoRelease<ZVArrayRef> t_keyed;
    ASSERT_TRUE(ZVArrayCreateMutable(t_keyed.Out()));
    ASSERT_TRUE(ZVArrayStoreValue(t_keyed.Get(), true, t_held, ZVSTR("value")));
    ASSERT_TRUE(ZVArrayStoreValue(t_keyed.Get(), true, t_strung, kZVEmptyString));
    Bytes t_expected = {13, 0, 0, 0, 2};
    uint32_t t_position = 0;
    ZVNameRef t_key;
    ZVValueRef t_value;
    while (ZVArrayIterate(t_keyed.Get(), t_position, t_key, t_value))
    {
        std::string t_key_text = t_key == t_held ? "k7q" : "a key whose text is a string";
        t_expected.push_back(0);
        t_expected.push_back(uint8_t(t_key_text.size()));
        t_expected.insert(t_expected.end(), t_key_text.begin(), t_key_text.end());
        if (t_key == t_held)
            t_expected.insert(t_expected.end(), {8, 0, 5, 'v', 'a', 'l', 'u', 'e'});
        else
            t_expected.push_back(7);
    }
    for (size_t t_window : {size_t(0), size_t(12), size_t(2048)})
    {
        WindowedOutput t_windowed(t_window);
        ASSERT_EQ(ZVIOWriteValue(t_windowed.Get(), t_keyed.Get()), kZVIOStatusNormal);
        EXPECT_EQ(t_windowed.Take(), t_expected) << "window of " << t_window;
    }
    ZVValueRelease(t_held);
    for (ZVNameRef t_each : t_made)
        ZVValueRelease(t_each);
}

TEST(ObjectStreamTest, TypedValueReaderRefusesBadInput)
{
    Bytes t_deep;
    for (uint32_t i = 0; i <= kZVIOValueMaxDepth + 1; i++)
        t_deep.insert(t_deep.end(), {15, 0, 0, 0, 1});
    t_deep.push_back(0);
    const Bytes kCases[] = {
        Bytes{16},                                // unknown tag
        Bytes{3, 0, 0},                           // integer cut short
        Bytes{13, 0xff, 0xff, 0xff, 0xff},        // keyed count far beyond the data
        Bytes{12, 0x10, 0, 0, 0, 2},              // sequence count far beyond the data
        Bytes{15, 0x7f, 0xff, 0xff, 0xff, 0},     // list count far beyond the data
        Bytes{13, 0, 0, 0, 2, 0, 1, 'a', 0},      // second element missing
        Bytes{10, 0, 0, 1, 0, 1, 2},              // data longer than the stream
        Bytes{8, 0x80, 0x10, 0xff, 0xff, 'a'},    // string length beyond the stream
        t_deep,                                   // nesting beyond the bound
    };
    for (const Bytes &t_case : kCases)
    {
        Input t_in(t_case);
        ZVValueRef t_value = nullptr;
        EXPECT_EQ(ZVIOReadValue(t_in.Get(), t_value), kZVIOStatusError) << t_case.size();
        EXPECT_EQ(t_value, nullptr);
    }
    EXPECT_FALSE(ZVErrorIsPending());
}

TEST(ObjectStreamTest, ValuesWithoutAFormAreRefusedWithNothingWritten)
{
    // A set has no typed form; inside an array it spoils the whole array.
    ZVSetRef t_set = nullptr;
    ASSERT_TRUE(ZVSetCreateWithIndices(nullptr, 0, t_set));
    ZVArrayRef t_array = nullptr;
    ASSERT_TRUE(ZVArrayCreateMutable(t_array));
    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, ZVNAME("fine"), kZVTrue));
    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, ZVNAME("bad"), t_set));
    Output t_out;
    EXPECT_EQ(ZVIOWriteValue(t_out.Get(), t_set), kZVIOStatusError);
    EXPECT_EQ(ZVIOWriteValue(t_out.Get(), t_array), kZVIOStatusError);
    EXPECT_TRUE(t_out.Take().empty());
    ZVValueRelease(t_array);
    ZVValueRelease(t_set);
}

TEST(ObjectStreamTest, TagHeadersTakeTheShortFormUnlessTagOrLengthIsTooLarge)
{
    struct Case
    {
        uint32_t tag;
        uint32_t length;
        Bytes bytes;
    };
    const Case kCases[] = {
        {5, 300, {0x00, 0x01, 0x2c, 0x05}},
        {300, 10, {0x80, 0x00, 0x0a, 0x2c, 0x00, 0x00, 0x00, 0x01}},
        {1, 0x800000, {0x80, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00}},
        {0, 0, {0, 0, 0, 0}},
    };
    for (const Case &t_case : kCases)
    {
        Output t_out;
        {
            ZVObjectOutputStream t_stream(t_out.Get());
            ASSERT_EQ(t_stream.WriteTag(t_case.tag, t_case.length), kZVIOStatusNormal);
        }
        Bytes t_bytes = t_out.Take();
        EXPECT_EQ(t_bytes, t_case.bytes) << t_case.tag;
        EXPECT_EQ(ZVObjectStreamMeasureTag(t_case.tag, t_case.length), t_case.bytes.size());
        Input t_in(t_bytes);
        ZVObjectInputStream t_reader(t_in.Get(), uint32_t(t_bytes.size()));
        uint32_t t_tag = 0, t_length = 0, t_header = 0;
        ASSERT_EQ(t_reader.ReadTag(t_tag, t_length, t_header), kZVIOStatusNormal);
        EXPECT_EQ(t_tag, t_case.tag);
        EXPECT_EQ(t_length, t_case.length);
        EXPECT_EQ(t_header, t_case.bytes.size());
    }
}

TEST(ObjectStreamTest, ObjectStreamsWriteBothStringForms)
{
    Output t_out;
    {
        ZVObjectOutputStream t_stream(t_out.Get());
        ASSERT_EQ(t_stream.WriteStringLegacy(ZVSTR("ab")), kZVIOStatusNormal);
        ASSERT_EQ(t_stream.WriteString(ZVSTR("cd")), kZVIOStatusNormal);
        ASSERT_EQ(t_stream.WriteStringLegacy(kZVEmptyString, false), kZVIOStatusNormal);
        ASSERT_EQ(t_stream.WriteUInt16(0x0102), kZVIOStatusNormal);
        ASSERT_EQ(t_stream.WriteReal64(1.5), kZVIOStatusNormal);
    }
    EXPECT_EQ(ZVObjectOutputStreamMeasureString(ZVSTR("ab"), false), 3u);
    EXPECT_EQ(ZVObjectOutputStreamMeasureString(ZVSTR("cd"), true), 6u);
    EXPECT_EQ(ZVObjectOutputStreamMeasureString(kZVEmptyString, false), 1u);
    Bytes t_bytes = t_out.Take();
    EXPECT_EQ(t_bytes, (Bytes{'a', 'b', 0, 0, 0, 0, 2, 'c', 'd', 0, 1, 2, 0x3f, 0xf8, 0, 0, 0, 0, 0, 0}));

    Input t_in(t_bytes);
    ZVObjectInputStream t_reader(t_in.Get(), uint32_t(t_bytes.size()));
    ZVStringRef t_ab = nullptr, t_cd = nullptr, t_empty = nullptr;
    uint16_t t_u16;
    double t_real = 0;
    ASSERT_EQ(t_reader.ReadStringLegacy(t_ab), kZVIOStatusNormal);
    ASSERT_EQ(t_reader.ReadString(t_cd), kZVIOStatusNormal);
    ASSERT_EQ(t_reader.ReadStringLegacy(t_empty, false), kZVIOStatusNormal);
    ASSERT_EQ(t_reader.ReadUInt16(t_u16), kZVIOStatusNormal);
    ASSERT_EQ(t_reader.ReadReal64(t_real), kZVIOStatusNormal);
    EXPECT_EQ(Text(t_ab), "ab");
    EXPECT_EQ(Text(t_cd), "cd");
    EXPECT_TRUE(ZVStringIsEmpty(t_empty));
    EXPECT_EQ(t_u16, 0x0102);
    EXPECT_EQ(t_real, 1.5);
    EXPECT_EQ(t_reader.GetRemaining(), 0u);
    for (ZVStringRef t_string : {t_ab, t_cd, t_empty})
        ZVValueRelease(t_string);
}

TEST(ObjectStreamTest, ObjectInputStreamStaysInsideItsBlock)
{
    // The underlying stream has more, but the block ends after three bytes: reading on is the block's end.
    Input t_in(Bytes{'a', 'b', 'c', 0, 9, 9, 9, 9});
    {
        ZVObjectInputStream t_reader(t_in.Get(), 3);
        ZVStringRef t_string = nullptr;
        EXPECT_EQ(t_reader.ReadStringLegacy(t_string), kZVObjectStreamEndOfBlock);
        EXPECT_EQ(t_string, nullptr);
    }
    // The plain reader never took more than the block from the stream.
    EXPECT_EQ(t_in.Left(), 5u);

    Input t_in2(Bytes{1, 2, 3, 4, 5, 6});
    ZVObjectInputStream t_reader(t_in2.Get(), 5);
    uint8_t t_byte;
    t_reader.Mark();
    ASSERT_EQ(t_reader.ReadUInt8(t_byte), kZVIOStatusNormal);
    // Skip goes to the end of a four-byte record counted from the mark; skipping again does nothing.
    ASSERT_EQ(t_reader.Skip(4), kZVIOStatusNormal);
    ASSERT_EQ(t_reader.Skip(4), kZVIOStatusNormal);
    ASSERT_EQ(t_reader.ReadUInt8(t_byte), kZVIOStatusNormal);
    EXPECT_EQ(t_byte, 5);
    uint32_t t_word;
    EXPECT_EQ(t_reader.ReadUInt32(t_word), kZVObjectStreamEndOfBlock);
    // A record shorter than what was read already cannot be skipped to.
    t_reader.Mark();
    ASSERT_EQ(t_reader.Skip(0), kZVIOStatusNormal);
    EXPECT_EQ(t_reader.GetRemaining(), 0u);
}

TEST(ObjectStreamTest, SkipFailsOnceARecordWasReadPastItsEnd)
{
    Input t_in(Bytes{1, 2, 3});
    ZVObjectInputStream t_reader(t_in.Get(), 3);
    t_reader.Mark();
    uint16_t t_word;
    ASSERT_EQ(t_reader.ReadUInt16(t_word), kZVIOStatusNormal);
    EXPECT_EQ(t_reader.Skip(1), kZVIOStatusError);
}

TEST(ObjectStreamTest, ProxyStreamsKeepOtherEncodersInStepWithTheObjectStream)
{
    Output t_out;
    {
        ZVObjectOutputStream t_stream(t_out.Get());
        ASSERT_EQ(t_stream.WriteUInt8(1), kZVIOStatusNormal);
        ASSERT_EQ(ZVIOWriteValue(t_stream.GetStream(), ZVSTR("x")), kZVIOStatusNormal);
        ASSERT_EQ(t_stream.WriteUInt8(2), kZVIOStatusNormal);
    }
    Bytes t_bytes = t_out.Take();
    EXPECT_EQ(t_bytes, (Bytes{1, 8, 0, 1, 'x', 2}));
    Input t_in(t_bytes);
    ZVObjectInputStream t_reader(t_in.Get(), uint32_t(t_bytes.size()));
    uint8_t t_byte;
    ASSERT_EQ(t_reader.ReadUInt8(t_byte), kZVIOStatusNormal);
    ZVValueRef t_value = nullptr;
    ASSERT_EQ(ZVIOReadValue(t_reader.GetStream(), t_value), kZVIOStatusNormal);
    // What the proxy delivered is consumed already: claiming it again moves nothing.
    ASSERT_EQ(t_reader.Consume(4), kZVIOStatusNormal);
    ASSERT_EQ(t_reader.ReadUInt8(t_byte), kZVIOStatusNormal);
    EXPECT_EQ(t_byte, 2);
    ZVValueRelease(t_value);
}

TEST(ObjectStreamTest, CipheredBlocksRoundTripAcrossFlushesAndAreNotPlain)
{
    ZVDataRef t_key = nullptr;
    ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>("digest!!"), 8, t_key));
    // More than one buffer's worth, so that flushes keep back tails and continue the cipher.
    std::string t_text;
    for (uint32_t i = 0; i < 3000; i++)
        t_text += "block" + std::to_string(i) + ";";
    ZVStringRef t_string = nullptr;
    ASSERT_TRUE(ZVStringCreateWithCString(t_text.c_str(), t_string));
    Output t_out;
    {
        ZVStackSecurityKeyScope t_scope(t_key);
        ZVObjectOutputStream *t_stream = nullptr;
        ASSERT_TRUE(ZVStackSecurityCreateOutputStream(t_out.Get(), t_stream));
        for (uint32_t i = 0; i < 3; i++)
            ASSERT_EQ(t_stream->WriteString(t_string), kZVIOStatusNormal);
        ASSERT_EQ(t_stream->Flush(true), kZVIOStatusNormal);
        delete t_stream;
    }
    Bytes t_bytes = t_out.Take();
    EXPECT_EQ(t_bytes.size(), 3 * (4 + t_text.size()));
    EXPECT_EQ(std::string(t_bytes.begin(), t_bytes.end()).find("block1;"), std::string::npos);
    {
        ZVStackSecurityKeyScope t_scope(t_key);
        Input t_in(t_bytes);
        ZVObjectInputStream *t_reader = nullptr;
        ASSERT_TRUE(ZVStackSecurityCreateInputStream(t_in.Get(), uint32_t(t_bytes.size()), true, t_reader));
        for (uint32_t i = 0; i < 3; i++)
        {
            ZVStringRef t_read = nullptr;
            ASSERT_EQ(t_reader->ReadString(t_read), kZVIOStatusNormal);
            EXPECT_TRUE(ZVStringIsEqualTo(t_read, t_string, kZVStringOptionExact)) << i;
            ZVValueRelease(t_read);
        }
        EXPECT_EQ(t_reader->GetRemaining(), 0u);
        delete t_reader;
    }
    ZVValueRelease(t_string);
    ZVValueRelease(t_key);
}
