// Test links: the whole engine (what it checks runs through seams the upper layers install).

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/objects/legacy_helpers.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

namespace
{
// A byte string from a literal that may hold NULs.
template <size_t N> std::string B(const char (&p_bytes)[N])
{
    // N counts the NUL that ends the literal, so it is left off, and passing the length keeps the
    // NULs inside. The fixtures below split their literals where a hex digit follows an escape:
    // "\x02a" would be read as one long escape, not as byte 2 and the letter a.
    return std::string(p_bytes, N - 1);
}

// A mutable array of the pairs; the values are retained by the array, not taken.
ZVArrayRef MakeArray(std::initializer_list<std::pair<const char *, ZVValueRef>> p_pairs)
{
    // The caller owns the array that comes back; the tests hand it to a ZVAutoRelease. A failed
    // store is reported but does not stop the helper, as ASSERT cannot be used in a function that
    // returns a value.
    ZVArrayRef t_array = nullptr;
    EXPECT_TRUE(ZVArrayCreateMutable(t_array));
    for (const auto &t_pair : p_pairs)
        EXPECT_TRUE(ZVArrayStoreValue(t_array, true, ZVNAME(t_pair.first), t_pair.second));
    return t_array;
}

// What a writer puts on a memory stream, and its status.
template <typename F> std::string Written(F p_write, ZVIOStatus &r_status)
{
    // The status goes back through r_status and the bytes are returned whatever it says, so a test
    // can also check what a failed writer left behind. The buffer from the finish call belongs to
    // this function, is copied before it is freed, and is freed apart from the stream.
    ZVStreamRef t_stream;
    EXPECT_TRUE(ZVMemoryOutputStreamCreate(t_stream));
    r_status = p_write(t_stream);
    void *t_buffer = nullptr;
    size_t t_length = 0;
    EXPECT_TRUE(ZVMemoryOutputStreamFinish(t_stream, t_buffer, t_length));
    std::string t_bytes(static_cast<char *>(t_buffer), t_length);
    ZVMemoryDeallocate(t_buffer);
    ZVValueRelease(t_stream);
    return t_bytes;
}

// Runs one of the readers over the bytes and returns its status without checking it, so that good
// and damaged fixtures can take the same path. The array must be mutable and is supplied by the
// caller, who looks at its contents afterwards.
template <typename F> ZVIOStatus ReadInto(const std::string &p_bytes, ZVArrayRef p_array, F p_read)
{
    ZVStreamRef t_stream;
    EXPECT_TRUE(ZVMemoryInputStreamCreate(p_bytes.data(), p_bytes.size(), t_stream));
    ZVIOStatus t_status = p_read(p_array, t_stream);
    ZVValueRelease(t_stream);
    return t_status;
}

// The type check only reports a mismatch and the cast goes ahead regardless, so this is meant for
// values that should be strings. Copying by length keeps any NUL in the text.
std::string Text(ZVValueRef p_value)
{
    EXPECT_EQ(ZVValueGetTypeCode(p_value), kZVValueTypeCodeString);
    uint32_t t_length = 0;
    const char *t_chars = ZVStringGetNativeCharPtrAndLength(static_cast<ZVStringRef>(p_value), t_length);
    return std::string(t_chars, t_length);
}

// The result is not retained for the caller: it is the array's own value, to be used while the
// array still holds it. A missing key is reported with its name.
ZVValueRef Fetch(ZVArrayRef p_array, const char *p_key)
{
    ZVValueRef t_value = nullptr;
    EXPECT_TRUE(ZVArrayFetchValue(p_array, true, ZVNAME(p_key), t_value)) << p_key;
    return t_value;
}

// ---- Sequences.

ZVArrayRef KeyedArray(std::initializer_list<const char *> p_keys)
{
    // Only the keys matter to the sequence checks, so every element holds the same value.
    ZVArrayRef t_array = nullptr;
    EXPECT_TRUE(ZVArrayCreateMutable(t_array));
    for (const char *t_key : p_keys)
        EXPECT_TRUE(ZVArrayStoreValue(t_array, true, ZVNAME(t_key), kZVTrue));
    return t_array;
}

TEST(ArraySequenceTest, KeysMustRunFromOneWithoutGaps)
{
    // The last column is the stricter run of index names, which walks and writes by index rely on: each of
    // its keys must be found by fetching its index.
    const struct
    {
        std::initializer_list<const char *> keys;
        bool sequence;
        bool contiguous;
        // The first index is compared only where contiguous is true; the 0 in the other rows is a
        // filler.
        int32_t first;
        bool index_run;
    } t_cases[] = {
        {{"1", "2", "3"}, true, true, 1, true},
        {{"0", "1", "2"}, false, true, 0, true},
        {{"1", "3"}, false, false, 0, false},
        {{"01", "2"}, false, false, 0, false},
        {{"5", "6", "7"}, false, true, 5, true},
        {{"-1", "0", "1"}, false, true, -1, true},
        {{"1", "x"}, false, false, 0, false},
        // Keys are read as strtol reads them: space and a sign may lead. They are no index names.
        {{" 1", "+2", "\t3"}, true, true, 1, false},
        {{"+1", "2"}, true, true, 1, false},
        {{"1", "2 "}, false, false, 0, false},
        {{"-0", "1"}, false, true, 0, false},
        {{"x1"}, false, false, 0, false},
        {{"1.5"}, false, false, 0, false},
        {{"99999999999"}, false, false, 0, false},
        {{"2147483647"}, false, true, 2147483647, true},
        {{"-2147483648"}, false, true, INT32_MIN, true},
        {{"2147483648"}, false, false, 0, false},
        {{}, false, false, 0, false},
    };
    for (const auto &t_case : t_cases)
    {
        // An empty list has no first key to read, so it gets a fixed label.
        const char *t_label = t_case.keys.size() != 0 ? *t_case.keys.begin() : "(none)";
        ZVAutoRelease<ZVArrayRef> t_array(KeyedArray(t_case.keys));
        // A sequence is a contiguous run that starts at 1: "0", "1", "2" is contiguous with first
        // 0 but no sequence. An empty array is neither.
        EXPECT_EQ(ZVArrayIsSequence(t_array), t_case.sequence) << t_label;
        int32_t t_first = 0;
        EXPECT_EQ(ZVArrayIsContiguous(t_array, t_first), t_case.contiguous) << t_label;
        if (t_case.contiguous)
        {
            EXPECT_EQ(t_first, t_case.first) << t_label;
        }
        int32_t t_index_first = 0;
        // The keys "-0" and "1" show the difference from the check above: they read as 0 and 1 and
        // so are contiguous, but fetching index 0 looks for the name "0", which is not there.
        EXPECT_EQ(ZVArrayIsIndexRun(t_array, t_index_first), t_case.index_run) << t_label;
        EXPECT_EQ(ZVArrayIsIndexSequence(t_array), t_case.index_run && t_case.first == 1) << t_label;
        if (t_case.index_run)
            for (uint32_t i = 0; i < t_case.keys.size(); i++)
            {
                ZVValueRef t_value = nullptr;
                // The sum is made in 64 bits because adding the unsigned i directly to a negative
                // first index would wrap: -1 would become 4294967295 before the cast.
                EXPECT_TRUE(ZVArrayFetchValueAtIndex(t_array, int32_t(int64_t(t_index_first) + i), t_value))
                    << t_label << " at " << i;
            }
    }
}

TEST(ArraySequenceTest, JoinAndNestedArrays)
{
    ZVAutoRelease<ZVArrayRef> t_inner(MakeArray({{"x", ZVSTR("1")}}));
    ZVAutoRelease<ZVArrayRef> t_flat(MakeArray({{"a", ZVSTR("one")}, {"b", ZVSTR("two")}}));
    ZVAutoRelease<ZVArrayRef> t_nested(MakeArray({{"a", ZVSTR("one")}, {"b", t_inner.Get()}}));
    EXPECT_FALSE(ZVArrayHasNestedArray(t_flat));
    EXPECT_TRUE(ZVArrayHasNestedArray(t_nested));

    ZVStringRef t_joined;
    // ASSERT is needed here, since t_joined has no value if the call fails. On success the string
    // belongs to the test and is released at the end.
    ASSERT_TRUE(ZVArrayJoin(t_flat, ';', t_joined));
    std::string t_text = Text(t_joined);
    // The order in which elements are visited is not fixed, so both results are accepted.
    EXPECT_TRUE(t_text == "one;two" || t_text == "two;one") << t_text;
    ZVValueRelease(t_joined);
}

// ---- The flat legacy form.

TEST(LegacyArrayTest, HandMadeFixturesRoundTripByteForByte)
{
    // The bit 0x40000000 in the count word selects value lengths of four bytes instead of two. It
    // is needed here because 70000 (0x11170) does not fit in 16 bits.
    std::string t_long = B("\x40\x00\x00\x01" "\x02k\x00" "\x00\x01\x11\x70") + std::string(70000, 'z');
    // The layout is a four-byte count, then for each element a length byte that includes the key's
    // NUL, the key, a two-byte value length and the value, with the high byte first. The cases
    // cover no elements, an empty key (length 1), an empty value and bytes above 0x7F. None has
    // more than one element, so the order of elements cannot change the output.
    const std::string t_fixtures[] = {
        B("\x00\x00\x00\x00"),
        B("\x00\x00\x00\x01" "\x02" "a\x00" "\x00\x01" "x"),
        B("\x00\x00\x00\x01" "\x01\x00" "\x00\x01" "v"),
        B("\x00\x00\x00\x01" "\x02" "k\x00" "\x00\x00"),
        B("\x00\x00\x00\x01" "\x02" "\xE9\x00" "\x00\x02" "\x80\xFF"),
        t_long,
    };
    for (const std::string &t_fixture : t_fixtures)
    {
        ZVAutoRelease<ZVArrayRef> t_array;
        ASSERT_TRUE(ZVArrayCreateMutable(t_array.Out()));
        ASSERT_EQ(ReadInto(t_fixture, t_array, ZVArrayReadLegacy), kZVIOStatusNormal) << t_fixture.size();
        ZVIOStatus t_status;
        std::string t_bytes = Written([&](ZVStreamRef s) { return ZVArrayWriteLegacy(t_array, s); }, t_status);
        EXPECT_EQ(t_status, kZVIOStatusNormal);
        EXPECT_EQ(t_bytes, t_fixture) << t_fixture.size();
    }
}

TEST(LegacyArrayTest, ValuesAreStoredAsTextAndReadBackAsStrings)
{
    ZVAutoRelease<ZVNumberRef> t_one;
    ASSERT_TRUE(ZVNumberCreateWithInteger(1, t_one.Out()));
    ZVAutoRelease<ZVArrayRef> t_array(MakeArray({{"a", t_one.Get()}, {"b", kZVTrue}}));
    ZVIOStatus t_status;
    std::string t_bytes = Written([&](ZVStreamRef s) { return ZVArrayWriteLegacy(t_array, s); }, t_status);
    ASSERT_EQ(t_status, kZVIOStatusNormal);
    // After the four-byte count, each element takes 3 bytes for the key with its length and NUL, 2
    // for the value length, and then the text: 1 byte for "1" and 4 for "true". That makes 4 + 6 +
    // 9 = 19.
    EXPECT_EQ(t_bytes.size(), 4u + (3 + 2 + 1) + (3 + 2 + 4));

    ZVAutoRelease<ZVArrayRef> t_back;
    ASSERT_TRUE(ZVArrayCreateMutable(t_back.Out()));
    ASSERT_EQ(ReadInto(t_bytes, t_back, ZVArrayReadLegacy), kZVIOStatusNormal);
    // The form has no room for types, so the number and the boolean both come back as strings.
    EXPECT_EQ(ZVArrayGetCount(t_back), 2u);
    EXPECT_EQ(Text(Fetch(t_back, "a")), "1");
    EXPECT_EQ(Text(Fetch(t_back, "b")), "true");
}

TEST(LegacyArrayTest, NestedArraysAreLeftOut)
{
    ZVAutoRelease<ZVArrayRef> t_inner(MakeArray({{"b", ZVSTR("c")}}));
    ZVAutoRelease<ZVArrayRef> t_array(MakeArray({{"a", t_inner.Get()}, {"x", ZVSTR("y")}}));
    ZVIOStatus t_status;
    std::string t_bytes = Written([&](ZVStreamRef s) { return ZVArrayWriteLegacy(t_array, s); }, t_status);
    EXPECT_EQ(t_status, kZVIOStatusNormal);
    // The count is 1 and not 2: it must cover only the elements that follow, because the reader
    // uses it to know how many to expect.
    EXPECT_EQ(t_bytes, B("\x00\x00\x00\x01" "\x02x\x00" "\x00\x01y"));
}

TEST(LegacyArrayTest, UnwritableArraysWriteNothing)
{
    // A key's length byte counts its NUL, so 255 characters cannot be written.
    std::string t_key(255, 'k');
    ZVAutoRelease<ZVArrayRef> t_long_key;
    ASSERT_TRUE(ZVArrayCreateMutable(t_long_key.Out()));
    ZVAutoRelease<ZVNameRef> t_name;
    // The length is passed along with the characters. With its NUL this key would need a length of
    // 256, one more than the byte can hold.
    ASSERT_TRUE(ZVNameCreateWithNativeChars(t_key.data(), uint32_t(t_key.size()), t_name.Out()));
    ASSERT_TRUE(ZVArrayStoreValue(t_long_key, true, t_name, ZVSTR("v")));

    ZVAutoRelease<ZVProperListRef> t_list;
    ASSERT_TRUE(ZVProperListCreateMutable(t_list.Out()));
    // The list cannot be written as text, but the element beside it can. The output must still be
    // empty, so the writer has to find the bad value before it sends its first byte.
    ZVAutoRelease<ZVArrayRef> t_odd(MakeArray({{"a", ZVSTR("fine")}, {"b", t_list.Get()}}));

    for (ZVArrayRef t_array : {t_long_key.Get(), t_odd.Get()})
    {
        ZVIOStatus t_status;
        std::string t_bytes = Written([&](ZVStreamRef s) { return ZVArrayWriteLegacy(t_array, s); }, t_status);
        EXPECT_EQ(t_status, kZVIOStatusError);
        EXPECT_EQ(t_bytes, "");
    }
}

TEST(LegacyArrayTest, BadDataFailsWithoutReadingPastIt)
{
    // In order: a count cut short, a value length of 5 with 2 bytes left, a count of 2 with one
    // element, a four-byte length far beyond the data, and a key length of 9 with 2 bytes left.
    // Each must end in an error status, with no length believed beyond the end of the stream.
    const std::string t_bad[] = {
        B("\x00\x00"),
        B("\x00\x00\x00\x01" "\x02" "a\x00" "\x00\x05" "xy"),
        B("\x00\x00\x00\x02" "\x02" "a\x00" "\x00\x01" "x"),
        B("\x40\x00\x00\x01" "\x02" "a\x00" "\xFF\xFF\xFF\xFF" "x"),
        B("\x00\x00\x00\x01" "\x09" "a\x00"),
    };
    for (const std::string &t_fixture : t_bad)
    {
        ZVAutoRelease<ZVArrayRef> t_array;
        ASSERT_TRUE(ZVArrayCreateMutable(t_array.Out()));
        EXPECT_EQ(ReadInto(t_fixture, t_array, ZVArrayReadLegacy), kZVIOStatusError) << t_fixture.size();
        // Clears the error this case may have left pending, so that the next one starts without
        // it.
        ZVErrorReset();
    }
}

TEST(LegacyArrayTest, ReaderRestoresTheStackKeyFlag)
{
    for (bool t_before : {false, true})
    {
        ZVIOSetStackKeyFlag(t_before);
        ZVAutoRelease<ZVArrayRef> t_array;
        ASSERT_TRUE(ZVArrayCreateMutable(t_array.Out()));
        // Both headers hold no elements and differ only in the top bit of the count word. Each is
        // paired with the opposite flag setting, so a reader that left the flag as the header has
        // it would fail one of the two rounds.
        std::string t_fixture = t_before ? B("\x00\x00\x00\x00") : B("\x80\x00\x00\x00");
        EXPECT_EQ(ReadInto(t_fixture, t_array, ZVArrayReadLegacy), kZVIOStatusNormal);
        EXPECT_EQ(ZVIOGetStackKeyFlag(), t_before);
    }
    // The flag outlives the test, so it is left off for the ones that follow.
    ZVIOSetStackKeyFlag(false);
}

// ---- The tagged form.

TEST(TaggedArrayTest, HandMadeFixturesRoundTripByteForByte)
{
    // The layout is a count, then for each element a type byte, a four-byte size, the key with its
    // NUL and the value; a zero byte ends the array. The size counts itself, the key and the
    // value, but not the type byte. For a string the value is a length and its bytes, so {k: ""}
    // has 4 + 2 + 4 = 10 (0x0A). A number is an eight-byte double, here 1.5. A nested array is a
    // whole array with its own count and end: 4 + 2 + 17 = 23 (0x17).
    const std::string t_fixtures[] = {
        B("\x00\x00\x00\x00" "\x00"),
        // {k: ""}: the empty array is written this way too.
        B("\x00\x00\x00\x01" "\x02" "\x00\x00\x00\x0A" "k\x00" "\x00\x00\x00\x00" "\x00"),
        B("\x00\x00\x00\x01" "\x03" "\x00\x00\x00\x0E" "n\x00" "\x3F\xF8\x00\x00\x00\x00\x00\x00" "\x00"),
        B("\x00\x00\x00\x01" "\x02" "\x00\x00\x00\x0A" "\x00" "\x00\x00\x00\x01" "v" "\x00"),
        B("\x00\x00\x00\x01" "\x05" "\x00\x00\x00\x17" "a\x00"
          "\x00\x00\x00\x01" "\x02" "\x00\x00\x00\x0B" "b\x00" "\x00\x00\x00\x01" "c" "\x00"
          "\x00"),
        B("\x00\x00\x00\x01" "\x02" "\x00\x00\x00\x0D" "\xE9\x00" "\x00\x00\x00\x03" "\xE9t\x80" "\x00"),
    };
    for (const std::string &t_fixture : t_fixtures)
    {
        ZVAutoRelease<ZVArrayRef> t_array;
        ASSERT_TRUE(ZVArrayCreateMutable(t_array.Out()));
        ASSERT_EQ(ReadInto(t_fixture, t_array, ZVArrayReadTagged), kZVIOStatusNormal) << t_fixture.size();
        ZVIOStatus t_status;
        std::string t_bytes =
            Written([&](ZVStreamRef s) { return ZVArrayWriteTagged(t_array, false, s); }, t_status);
        EXPECT_EQ(t_status, kZVIOStatusNormal);
        EXPECT_EQ(t_bytes, t_fixture) << t_fixture.size();
        // The measured size covers the whole output, including the count and the final zero byte.
        EXPECT_EQ(ZVArrayMeasureTagged(t_array, false), t_fixture.size());
    }
}

TEST(TaggedArrayTest, EmptyArrayElementMeasuresSixteenBytes)
{
    ZVAutoRelease<ZVArrayRef> t_array(MakeArray({{"k", kZVEmptyArray}}));
    // The empty array is stored as an empty string: 4 for the count, 1 for the type, 10 for the
    // sized part and 1 for the end.
    EXPECT_EQ(ZVArrayMeasureTagged(t_array, false), 16u);
    ZVIOStatus t_status;
    std::string t_bytes = Written([&](ZVStreamRef s) { return ZVArrayWriteTagged(t_array, false, s); }, t_status);
    EXPECT_EQ(t_bytes.size(), 16u);
}

TEST(TaggedArrayTest, EveryKindOfValueMeasuresWhatIsWritten)
{
    ZVAutoRelease<ZVNumberRef> t_two;
    ASSERT_TRUE(ZVNumberCreateWithInteger(2, t_two.Out()));
    ZVAutoRelease<ZVDataRef> t_data;
    ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>("\x01\x02\x03"), 3, t_data.Out()));
    ZVAutoRelease<ZVArrayRef> t_inner(MakeArray({{"x", kZVTrue}, {"y", t_two.Get()}}));
    ZVAutoRelease<ZVArrayRef> t_array(MakeArray({{"t", kZVTrue},
                                                 {"f", kZVFalse},
                                                 {"d", t_data.Get()},
                                                 {"nm", ZVNAME("Name")},
                                                 {"n", t_two.Get()},
                                                 {"e", kZVNull},
                                                 {"arr", t_inner.Get()}}));
    ZVIOStatus t_status;
    std::string t_bytes = Written([&](ZVStreamRef s) { return ZVArrayWriteTagged(t_array, false, s); }, t_status);
    ASSERT_EQ(t_status, kZVIOStatusNormal);
    EXPECT_EQ(ZVArrayMeasureTagged(t_array, false), t_bytes.size());
    // The 5 is the count and the end byte, and each 1 is a type byte. A string takes 10 bytes plus
    // its text with a one-letter key, a number 4 + 2 + 8 = 14, and null just its size and key, 6.
    // The longer keys "nm" and "arr" add 1 and 2 bytes. The nested array adds its own 5 bytes and
    // two elements of 15. The total is 132.
    EXPECT_EQ(t_bytes.size(), 5u + (1 + 14) + (1 + 15) + (1 + 10 + 3) + (2 + 10 + 4) + (1 + 14) + (1 + 6) +
                                  (3 + 11 + (1 + 14) + (1 + 14)));

    ZVAutoRelease<ZVArrayRef> t_back;
    ASSERT_TRUE(ZVArrayCreateMutable(t_back.Out()));
    ASSERT_EQ(ReadInto(t_bytes, t_back, ZVArrayReadTagged), kZVIOStatusNormal);
    // Only numbers and nested arrays keep their kind. Booleans, data and names come back as
    // strings, and null comes back as an empty string.
    EXPECT_EQ(Text(Fetch(t_back, "t")), "true");
    EXPECT_EQ(Text(Fetch(t_back, "f")), "false");
    EXPECT_EQ(Text(Fetch(t_back, "d")), "\x01\x02\x03");
    EXPECT_EQ(Text(Fetch(t_back, "nm")), "Name");
    EXPECT_EQ(Text(Fetch(t_back, "e")), "");
    ZVValueRef t_number = Fetch(t_back, "n");
    // This must stop the test on a mismatch, because the value is cast to a number on the next
    // line.
    ASSERT_EQ(ZVValueGetTypeCode(t_number), kZVValueTypeCodeNumber);
    EXPECT_EQ(ZVNumberFetchAsReal(static_cast<ZVNumberRef>(t_number)), 2.0);
    ZVValueRef t_nested = Fetch(t_back, "arr");
    ASSERT_TRUE(ZVValueIsArray(t_nested));
    EXPECT_EQ(Text(Fetch(static_cast<ZVArrayRef>(t_nested), "x")), "true");
    // Keys are stored case-sensitively.
    ZVValueRef t_missing;
    EXPECT_FALSE(ZVArrayFetchValue(t_back, true, ZVNAME("T"), t_missing));
}

TEST(TaggedArrayTest, ArraysOnlyLeavesOutPlainElements)
{
    ZVAutoRelease<ZVArrayRef> t_inner(MakeArray({{"c", ZVSTR("d")}}));
    ZVAutoRelease<ZVArrayRef> t_array(MakeArray({{"a", ZVSTR("x")}, {"b", t_inner.Get()}}));
    ZVIOStatus t_status;
    std::string t_bytes = Written([&](ZVStreamRef s) { return ZVArrayWriteTagged(t_array, true, s); }, t_status);
    ASSERT_EQ(t_status, kZVIOStatusNormal);
    // The count is of all elements; only b follows.
    EXPECT_EQ(t_bytes, B("\x00\x00\x00\x02" "\x05" "\x00\x00\x00\x17" "b\x00"
                         "\x00\x00\x00\x01" "\x02" "\x00\x00\x00\x0B" "c\x00" "\x00\x00\x00\x01" "d" "\x00"
                         "\x00"));
    // The measure must be taken with the same arrays-only setting as the write; with false it
    // would also count the element a.
    EXPECT_EQ(ZVArrayMeasureTagged(t_array, true), t_bytes.size());

    ZVAutoRelease<ZVArrayRef> t_plain(MakeArray({{"a", ZVSTR("x")}}));
    // Without a nested array the answer is 0, not the 5 bytes that a bare count and end byte would
    // take.
    EXPECT_EQ(ZVArrayMeasureTagged(t_plain, true), 0u);
}

TEST(TaggedArrayTest, ReaderTakesOlderTypesAndIgnoresCountAndSize)
{
    // The count and the first size are far too large and the second size is 0, yet the read
    // succeeds: the type of each element and the zero byte at the end are what guide it. Type 1
    // has no value after the key and reads as an empty string. Type 4 is followed by a double,
    // here 2.0, and reads as a number.
    std::string t_bytes = B("\xFF\xFF\xFF\xFF"
                            "\x01" "\x12\x34\x56\x78" "e\x00"
                            "\x04" "\x00\x00\x00\x00" "n\x00" "\x40\x00\x00\x00\x00\x00\x00\x00"
                            "\x00");
    ZVAutoRelease<ZVArrayRef> t_array;
    ASSERT_TRUE(ZVArrayCreateMutable(t_array.Out()));
    ASSERT_EQ(ReadInto(t_bytes, t_array, ZVArrayReadTagged), kZVIOStatusNormal);
    EXPECT_EQ(Text(Fetch(t_array, "e")), "");
    EXPECT_EQ(ZVNumberFetchAsReal(static_cast<ZVNumberRef>(Fetch(t_array, "n"))), 2.0);
}

TEST(TaggedArrayTest, BadDataFails)
{
    // In order: an unknown type, a string shorter than its length, a number cut after 2 of its 8
    // bytes, a key with no NUL before the data ends, a missing end byte, and a count cut short.
    // The fifth case is the {k: ""} fixture without its last zero, so running out of data does not
    // pass for the end of an array.
    const std::string t_bad[] = {
        B("\x00\x00\x00\x01" "\x07" "\x00\x00\x00\x06" "k\x00" "\x00"),
        B("\x00\x00\x00\x01" "\x02" "\x00\x00\x00\x0A" "k\x00" "\x00\x00\x00\x09" "ab"),
        B("\x00\x00\x00\x01" "\x03" "\x00\x00\x00\x0E" "n\x00" "\x3F\xF8"),
        B("\x00\x00\x00\x01" "\x02" "\x00\x00\x00\x0A" "key-without-end"),
        B("\x00\x00\x00\x01" "\x02" "\x00\x00\x00\x0A" "k\x00" "\x00\x00\x00\x00"),
        B("\x00\x00"),
    };
    for (const std::string &t_fixture : t_bad)
    {
        ZVAutoRelease<ZVArrayRef> t_array;
        ASSERT_TRUE(ZVArrayCreateMutable(t_array.Out()));
        EXPECT_EQ(ReadInto(t_fixture, t_array, ZVArrayReadTagged), kZVIOStatusError) << t_fixture.size();
        ZVErrorReset();
    }
}

// Arrays nested p_depth levels below the top one, each under the key "k".
std::string Nest(uint32_t p_depth)
{
    // Each level opens with 11 bytes: a count of 1, type 5, a size of 0, which the reader ignores,
    // and the key. The innermost array is empty and takes 5 bytes, and then every outer level
    // needs its own end byte. A depth of 1 gives 11 + 5 + 1 = 17 bytes.
    std::string t_bytes;
    for (uint32_t i = 0; i < p_depth; i++)
        t_bytes += B("\x00\x00\x00\x01" "\x05" "\x00\x00\x00\x00" "k\x00");
    t_bytes += B("\x00\x00\x00\x00" "\x00");
    t_bytes += std::string(p_depth, '\0');
    return t_bytes;
}

TEST(TaggedArrayTest, NestingIsCappedWithAClearError)
{
    ZVAutoRelease<ZVArrayRef> t_ok;
    ASSERT_TRUE(ZVArrayCreateMutable(t_ok.Out()));
    // The limit itself is still allowed, and the first depth in the loop below is the limit plus
    // one, so the two pin down the exact boundary.
    EXPECT_EQ(ReadInto(Nest(kZVArrayTaggedMaxDepth), t_ok, ZVArrayReadTagged), kZVIOStatusNormal);
    EXPECT_FALSE(ZVErrorIsPending());

    // One level more, and a nest deep enough to exhaust the machine stack without the cap.
    for (uint32_t t_depth : {kZVArrayTaggedMaxDepth + 1, 1000000u})
    {
        ZVAutoRelease<ZVArrayRef> t_array;
        ASSERT_TRUE(ZVArrayCreateMutable(t_array.Out()));
        EXPECT_EQ(ReadInto(Nest(t_depth), t_array, ZVArrayReadTagged), kZVIOStatusError);
        ASSERT_TRUE(ZVErrorIsPending());
        ZVErrorRef t_error;
        // Catching the error hands it to the test, which releases it after looking at the message.
        // Only the word "nested" is looked for, so the rest of the wording may change.
        ASSERT_TRUE(ZVErrorCatch(t_error));
        EXPECT_TRUE(ZVStringContains(ZVErrorGetMessage(t_error), ZVSTR("nested"), kZVStringOptionExact));
        ZVValueRelease(t_error);
    }
}

TEST(TaggedArrayTest, UnwritableValuesAndKeysFail)
{
    ZVAutoRelease<ZVProperListRef> t_list;
    ASSERT_TRUE(ZVProperListCreateMutable(t_list.Out()));
    ZVAutoRelease<ZVArrayRef> t_odd(MakeArray({{"b", t_list.Get()}}));
    ZVIOStatus t_status;
    // Only the status counts here. Unlike the legacy test above, this one makes no claim about
    // bytes written before the failure.
    Written([&](ZVStreamRef s) { return ZVArrayWriteTagged(t_odd, false, s); }, t_status);
    EXPECT_EQ(t_status, kZVIOStatusError);

    // A NUL inside a key would end it early for the reader.
    ZVAutoRelease<ZVNameRef> t_key;
    // The explicit length of 3 is what keeps the NUL and the b in the name. Written out, the key
    // would end after the a, and the reader would take the b as the first byte of the value's
    // length.
    ASSERT_TRUE(ZVNameCreateWithNativeChars("a\0b", 3, t_key.Out()));
    ZVAutoRelease<ZVArrayRef> t_nul;
    ASSERT_TRUE(ZVArrayCreateMutable(t_nul.Out()));
    ASSERT_TRUE(ZVArrayStoreValue(t_nul, true, t_key, ZVSTR("v")));
    Written([&](ZVStreamRef s) { return ZVArrayWriteTagged(t_nul, false, s); }, t_status);
    EXPECT_EQ(t_status, kZVIOStatusError);
}
} // namespace
