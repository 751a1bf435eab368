/*
 * Checks the binary formats of the engine's object streams by writing values into memory,
 * comparing the exact bytes, and reading them back. A test writes through an Output, takes the
 * finished bytes, compares them with a hand-written list and feeds them, or a damaged fixture, to
 * an Input. Strings and streams are reference counted, so the tests release what they create or
 * read. Refusal cases expect an error status, and several also check that the result variable is
 * untouched or that nothing was written. The last test covers the logical font table, which is
 * global and is therefore cleared before and after use.
 */
#include "engine/stacks/object_stream.h"

#include <gtest/gtest.h>

#include <cstring>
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
#include "foundation/string_compare.h"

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
    // Finishes the stream and hands its contents over as a vector. Call it once, after the last
    // write. The finished buffer belongs to the caller, so it is copied first and then freed here.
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
    // The stream is opened on m_bytes and not on the parameter, which has been moved from by then.
    // Keeping the vector as a member keeps the memory behind the stream valid until the destructor
    // has released the stream.
    explicit Input(Bytes p_bytes) : m_bytes(std::move(p_bytes))
    {
        EXPECT_TRUE(ZVMemoryInputStreamCreate(m_bytes.data(), m_bytes.size(), m_stream));
    }
    ~Input() { ZVValueRelease(m_stream); }
    ZVStreamRef Get() const { return m_stream; }
    // Number of unread bytes, used to show that a reader consumed exactly what the writer
    // produced.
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

// Converts to a std::string so that gtest can compare and print it. The UTF-8 buffer is freed
// here, and a null buffer becomes an empty text instead of being passed to std::string, which does
// not accept null.
std::string Text(ZVStringRef p_string)
{
    char *t_utf8 = nullptr;
    EXPECT_TRUE(ZVStringConvertToUTF8String(p_string, t_utf8));
    std::string t_text = t_utf8 != nullptr ? t_utf8 : "";
    ZVMemoryDeallocate(t_utf8);
    return t_text;
}

// Builds a string from NUL-terminated UTF-8. The length comes from strlen, so a text with an
// embedded NUL would be cut there. The caller owns the result and must release it.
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
    // The signed values are two's complement: -2 in 16 bits is ff fe and -1 in 8 bits is ff. The
    // colour is three 16-bit parts in the order red, green, blue, so the whole run is 4 + 2 + 2 +
    // 1 + 1 + 6 = 16 bytes.
    EXPECT_EQ(t_bytes, (Bytes{1, 2, 3, 4, 0xA0, 0xB0, 0xff, 0xfe, 0x7f, 0xff, 0xff, 0xff, 1, 2, 0, 0}));

    Input t_in(t_bytes);
    uint32_t t_u32;
    uint16_t t_u16;
    int16_t t_i16;
    uint8_t t_u8;
    int8_t t_i8;
    ZVColor t_color;
    // The stream carries no type marks, so the reads must follow the order and widths of the
    // writes.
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

// A byte with its high bit set says that another follows; the low seven bits carry the value. 300
// is 2 * 128 + 44, so it becomes 0x80 | 2 = 0x82 and then 44 = 0x2c. The largest value needs five
// bytes: four bits in the first and seven in each of the other four.
TEST(ObjectStreamTest, CompactLengthsUseSevenBitsPerByteMostSignificantFirst)
{
    struct Case
    {
        uint32_t value;
        Bytes bytes;
    };
    const Case kCases[] = {
        {0, {0x00}},
        {127, {0x7f}},
        {128, {0x81, 0x00}},
        {300, {0x82, 0x2c}},
        {0xffffffffu, {0x8f, 0xff, 0xff, 0xff, 0x7f}},
    };
    for (const Case &t_case : kCases)
    {
        Output t_out;
        ASSERT_EQ(ZVIOWriteCompactUInt32(t_out.Get(), t_case.value), kZVIOStatusNormal);
        EXPECT_EQ(t_out.Take(), t_case.bytes) << t_case.value;
        Input t_in(t_case.bytes);
        uint32_t t_value = 0;
        EXPECT_EQ(ZVIOReadCompactUInt32(t_in.Get(), t_value), kZVIOStatusNormal);
        EXPECT_EQ(t_value, t_case.value);
    }
    // More than 32 bits, more than five bytes, or a stream ending inside are refused.
    for (const Bytes &t_bad : {Bytes{0x90, 0x80, 0x80, 0x80, 0x00}, Bytes{0x80, 0x80, 0x80, 0x80, 0x80, 0x01},
                               Bytes{0x81}})
    {
        Input t_in(t_bad);
        // Starts at a value no case encodes, so the check below shows that a failed read leaves
        // the caller's variable alone.
        uint32_t t_value = 7;
        EXPECT_EQ(ZVIOReadCompactUInt32(t_in.Get(), t_value), kZVIOStatusError);
        EXPECT_EQ(t_value, 7u);
    }
}

// The new form is a compact count followed by that many UTF-8 bytes, with no terminator. The count
// is in bytes and not characters: the three characters here take 1 + 2 + 3 = 6 bytes. Names use
// the same layout as strings.
TEST(ObjectStreamTest, NewFormStringsAreCountedUTF8)
{
    ZVStringRef t_text = MakeUTF8("h\xc3\xa9\xe2\x82\xac");
    Output t_out;
    ASSERT_EQ(ZVIOWriteString(t_out.Get(), t_text), kZVIOStatusNormal);
    ASSERT_EQ(ZVIOWriteName(t_out.Get(), ZVNAME("Key")), kZVIOStatusNormal);
    // A null string is accepted and written as a count of zero, so on reading it can't be told
    // from an empty one.
    ASSERT_EQ(ZVIOWriteString(t_out.Get(), nullptr), kZVIOStatusNormal);
    Bytes t_bytes = t_out.Take();
    EXPECT_EQ(t_bytes, (Bytes{6, 'h', 0xc3, 0xa9, 0xe2, 0x82, 0xac, 3, 'K', 'e', 'y', 0}));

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

TEST(ObjectStreamTest, StringReadersRefuseCountsBeyondTheData)
{
    // A truncated text, and a length far beyond the stream, which must fail before any allocation of it.
    const Bytes kCases[] = {Bytes{5, 'a', 'b'}, Bytes{0x8f, 0xff, 0xff, 0xff, 0x70, 'a'}};
    // The second count decodes to 0xfffffff0, almost 4 GB, with a single byte behind it. The
    // result must stay null, so a caller has nothing to release after a failure.
    for (const Bytes &t_case : kCases)
    {
        Input t_in(t_case);
        ZVStringRef t_string = nullptr;
        EXPECT_EQ(ZVIOReadString(t_in.Get(), t_string), kZVIOStatusError);
        EXPECT_EQ(t_string, nullptr);
    }
    // The same count of 0xfffffff0 in the legacy form, here as a plain four-byte number.
    Input t_legacy(Bytes{0xff, 0xff, 0xff, 0xf0, 'a', 0});
    ZVStringRef t_string = nullptr;
    EXPECT_EQ(ZVIOReadStringLegacy(t_legacy.Get(), 4, t_string), kZVIOStatusError);
    // Refusal is reported through the status alone. An error left pending here would outlive the
    // read that caused it.
    EXPECT_FALSE(ZVErrorIsPending());
}

// The legacy form has a big-endian count whose width in bytes is the last argument of the writers,
// then the text and a NUL that the count includes. The width is not stored, so a reader must be
// given the one used for writing.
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
    // "abc" gives 3 + 1 = 4 in two bytes. The empty string is a bare count of zero with no NUL
    // after it, which keeps it apart from a count of 1. The accented letter is two UTF-8 bytes, so
    // its count is 3.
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
    ZVValueRelease(t_abc);
    ZVValueRelease(t_empty);
    ZVValueRelease(t_utf8);
    // The C string is a plain memory block and not a counted value, so it is deallocated where the
    // others are released.
    ZVMemoryDeallocate(t_xy);
}

TEST(ObjectStreamTest, LegacyStringsRefuseAMissingTerminatorAndAnOverlongText)
{
    Input t_in(Bytes{0, 3, 'a', 'b', 'c'});
    ZVStringRef t_string = nullptr;
    // The count of 3 ends at 'c', where the NUL has to stand. The reader must check that last byte
    // instead of dropping it unseen.
    EXPECT_EQ(ZVIOReadStringLegacy(t_in.Get(), 2, t_string), kZVIOStatusError);

    // 255 characters and their NUL do not fit a one-byte count: nothing at all is written.
    std::string t_long(255, 'x');
    Output t_out;
    EXPECT_EQ(ZVIOWriteCString(t_out.Get(), t_long.c_str(), 1), kZVIOStatusError);
    EXPECT_TRUE(t_out.Take().empty());
}

// Peeking returns the next byte without using it up: 24 is seen by the peek and again by the read,
// and only then comes 7. At the end of the data a peek fails just as a read does.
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

// Nests one array in another so that the writer and reader must recurse, and covers integer, real,
// data, list, string, name, boolean and null values in one pass.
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
    ZVValueRef kListValues[] = {kZVTrue, kZVNull};
    ZVProperListRef t_list = nullptr;
    ASSERT_TRUE(ZVProperListCreate(kListValues, 2, t_list));
    ZVStringRef t_euro = MakeUTF8("\xe2\x82\xac");
    // The true argument makes the key lookup case-sensitive. Without it "int" and "Int" would name
    // the same entry and the second store would replace the first.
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
    // Checked apart from equality: a reader that stopped early or late would damage whatever
    // follows the value in a real stream.
    EXPECT_EQ(t_in.Left(), 0u);
    EXPECT_TRUE(ZVValueIsEqualTo(t_read, t_outer));

    // Keys differing in case stay apart, and an integer stays an integer.
    ZVValueRef t_read_inner = nullptr, t_number = nullptr;
    // Fetched values are borrowed from the array and are not released below. They are valid only
    // while t_read is alive.
    ASSERT_TRUE(ZVArrayFetchValue(static_cast<ZVArrayRef>(t_read), true, ZVNAME("inner"), t_read_inner));
    ASSERT_TRUE(ZVArrayFetchValue(static_cast<ZVArrayRef>(t_read_inner), true, ZVNAME("int"), t_number));
    EXPECT_TRUE(ZVNumberIsInteger(static_cast<ZVNumberRef>(t_number)));
    ASSERT_TRUE(ZVArrayFetchValue(static_cast<ZVArrayRef>(t_read_inner), true, ZVNAME("Int"), t_number));
    EXPECT_TRUE(ZVNumberIsReal(static_cast<ZVNumberRef>(t_number)));
    EXPECT_TRUE(ZVArrayIsMutable(static_cast<ZVArrayRef>(t_read)));

    // Storing a value in an array does not take over the caller's reference, so the created values
    // are released here as well as the arrays that hold them. The constants such as kZVTrue are
    // not ours to release.
    for (ZVValueRef t_value : {ZVValueRef(t_read), ZVValueRef(t_outer), ZVValueRef(t_inner), ZVValueRef(t_seven),
                               ZVValueRef(t_half), ZVValueRef(t_data), ZVValueRef(t_list), ZVValueRef(t_euro)})
        ZVValueRelease(t_value);
}

TEST(ObjectStreamTest, TypedValueBytesOfASmallArray)
{
    ZVArrayRef t_array = nullptr;
    ASSERT_TRUE(ZVArrayCreateMutable(t_array));
    ZVNumberRef t_one = nullptr;
    ASSERT_TRUE(ZVNumberCreateWithInteger(1, t_one));
    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, ZVNAME("a"), t_one));
    Output t_out;
    ASSERT_EQ(ZVIOWriteValue(t_out.Get(), t_array), kZVIOStatusNormal);
    // Kind 8 is an array, followed by a four-byte entry count of 1. The key is a new-form string,
    // count 1 and 'a', with no kind byte of its own. The value is kind 3, an integer, in four
    // bytes. These numbers are part of the stored format, so changing one breaks existing data.
    EXPECT_EQ(t_out.Take(), (Bytes{8, 0, 0, 0, 1, 1, 'a', 3, 0, 0, 0, 1}));
    ZVValueRelease(t_array);
    ZVValueRelease(t_one);
}

// Each fixture is wrong in one way, and in each case the reader must return an error with the
// result still null, including where part of a container has already been read.
TEST(ObjectStreamTest, TypedValueReaderRefusesBadInput)
{
    Bytes t_deep;
    // Each round adds a container of kind 9 with a count of 1, whose single element is the next
    // round's container. Starting from 0 and including the upper limit, the loop makes
    // kZVIOValueMaxDepth + 2 levels.
    for (uint32_t i = 0; i <= kZVIOValueMaxDepth + 1; i++)
        t_deep.insert(t_deep.end(), {9, 0, 0, 0, 1});
    // Closes the nesting with a complete innermost value, so the input is well formed and depth is
    // the only reason left to refuse it.
    t_deep.push_back(0);
    const Bytes kCases[] = {
        Bytes{42},                         // unknown kind
        Bytes{3, 0, 0},                    // integer cut short
        Bytes{8, 0xff, 0xff, 0xff, 0xff},  // array count far beyond the data
        Bytes{8, 0, 0, 0, 2, 1, 'a', 0},   // second entry missing
        Bytes{7, 0, 0, 1, 0, 1, 2},        // data longer than the stream
        t_deep,                            // nesting beyond the bound
    };
    for (const Bytes &t_case : kCases)
    {
        Input t_in(t_case);
        ZVValueRef t_value = nullptr;
        // The size of the case is printed on failure to tell which fixture it was.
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
    EXPECT_EQ(ZVIOWriteValue(t_out.Get(), t_array), kZVIOStatusError);
    // The "fine" entry could have been written, yet not even the array's kind byte may reach the
    // stream. A caller can therefore treat the error as if the write had not begun.
    EXPECT_TRUE(t_out.Take().empty());
    ZVValueRelease(t_array);
    ZVValueRelease(t_set);
}

// Object streams use string layouts of their own, different from the ZVIO functions above: the
// legacy form is the text and a NUL without a count, the new form a four-byte count and the text
// without a NUL.
TEST(ObjectStreamTest, ObjectStreamsWriteTagsAndBothStringForms)
{
    Output t_out;
    ZVObjectOutputStream t_stream(t_out.Get());
    // The tag and the length are four bytes each. The length is stored as given and not compared
    // with what follows: 0x345 comes back unchanged although only 11 more bytes are written.
    ASSERT_EQ(t_stream.WriteTag(0x12, 0x345), kZVIOStatusNormal);
    ASSERT_EQ(t_stream.WriteStringLegacy(ZVSTR("ab")), kZVIOStatusNormal);
    ASSERT_EQ(t_stream.WriteString(ZVSTR("cd")), kZVIOStatusNormal);
    ASSERT_EQ(t_stream.WriteUInt16(0x0102), kZVIOStatusNormal);
    // The measures must agree with what the writers put out, since they give sizes ahead of
    // writing: 2 characters + 1 NUL = 3, and 4 count bytes + 2 characters = 6.
    EXPECT_EQ(ZVObjectOutputStream::MeasureStringLegacy(ZVSTR("ab")), 3u);
    EXPECT_EQ(ZVObjectOutputStream::MeasureString(ZVSTR("cd")), 6u);
    Bytes t_bytes = t_out.Take();
    EXPECT_EQ(t_bytes, (Bytes{0, 0, 0, 0x12, 0, 0, 3, 0x45, 'a', 'b', 0, 0, 0, 0, 2, 'c', 'd', 1, 2}));

    Input t_in(t_bytes);
    ZVObjectInputStream t_reader(t_in.Get(), uint32_t(t_bytes.size()));
    uint32_t t_tag, t_length, t_header;
    ZVStringRef t_ab = nullptr, t_cd = nullptr;
    uint16_t t_u16;
    ASSERT_EQ(t_reader.ReadTag(t_tag, t_length, t_header), kZVIOStatusNormal);
    EXPECT_EQ(t_tag, 0x12u);
    EXPECT_EQ(t_length, 0x345u);
    EXPECT_EQ(t_header, kZVObjectStreamTagHeaderSize);
    ASSERT_EQ(t_reader.ReadStringLegacy(t_ab), kZVIOStatusNormal);
    ASSERT_EQ(t_reader.ReadString(t_cd), kZVIOStatusNormal);
    ASSERT_EQ(t_reader.ReadUInt16(t_u16), kZVIOStatusNormal);
    EXPECT_EQ(Text(t_ab), "ab");
    EXPECT_EQ(Text(t_cd), "cd");
    EXPECT_EQ(t_u16, 0x0102);
    // The limit given to the reader was the full 19 bytes, so the eight header bytes count against
    // it too: 8 + 3 + 6 + 2 = 19.
    EXPECT_EQ(t_reader.GetRemaining(), 0u);
    ZVValueRelease(t_ab);
    ZVValueRelease(t_cd);
}

TEST(ObjectStreamTest, ObjectInputStreamStaysInsideItsLimit)
{
    // The underlying stream has more, but the block ends after three bytes.
    Input t_in(Bytes{'a', 'b', 'c', 0, 9, 9, 9, 9});
    {
        ZVObjectInputStream t_reader(t_in.Get(), 3);
        ZVStringRef t_string = nullptr;
        // The NUL that would end the text is the fourth byte, outside the limit of 3. Reading on
        // to it would take a byte that belongs to the next block.
        EXPECT_EQ(t_reader.ReadStringLegacy(t_string), kZVIOStatusError);
        EXPECT_EQ(t_string, nullptr);
    }
    Input t_in2(Bytes{1, 2, 3, 4, 5, 6});
    ZVObjectInputStream t_reader(t_in2.Get(), 5);
    uint8_t t_byte;
    t_reader.Mark();
    ASSERT_EQ(t_reader.ReadUInt8(t_byte), kZVIOStatusNormal);
    // Skip goes to the end of a four-byte block counted from the mark.
    ASSERT_EQ(t_reader.Skip(4), kZVIOStatusNormal);
    ASSERT_EQ(t_reader.ReadUInt8(t_byte), kZVIOStatusNormal);
    EXPECT_EQ(t_byte, 5);
    uint32_t t_word;
    // Five of five bytes are used, so the reader has nothing left to give, although the stream
    // below still holds the 6.
    EXPECT_EQ(t_reader.ReadUInt32(t_word), kZVIOStatusError);
    // A block shorter than what was read already cannot be skipped to.
    t_reader.Mark();
    EXPECT_EQ(t_reader.Skip(1), kZVIOStatusError);
}

// An entry is identified by name, size, style and the unicode flag, with the name compared without
// regard to case. Adding the same font again gives the old index, so "courier" returns 0, while a
// different flag alone makes a new entry.
TEST(ObjectStreamTest, FontTableFindsEntriesAgainAndDefaultsOutOfRange)
{
    // The table is shared by the whole process. Without clearing it, entries left by other code
    // would shift the indices expected below.
    ZVLogicalFontTableClear();
    uint16_t t_first = 99, t_second = 99, t_again = 99;
    ASSERT_TRUE(ZVLogicalFontTableAdd(ZVNAME("Courier"), 12, 0x55, false, t_first));
    ASSERT_TRUE(ZVLogicalFontTableAdd(ZVNAME("Courier"), 12, 0x55, true, t_second));
    ASSERT_TRUE(ZVLogicalFontTableAdd(ZVNAME("courier"), 12, 0x55, false, t_again));
    EXPECT_EQ(t_first, 0);
    EXPECT_EQ(t_second, 1);
    EXPECT_EQ(t_again, 0);
    ZVLogicalFontEntry t_entry;
    ZVLogicalFontTableLookup(1, t_entry);
    EXPECT_TRUE(t_entry.unicode);
    EXPECT_EQ(t_entry.size, 12);
    // Only 0 and 1 exist, so index 2 gets the default font instead of a failure. The default style
    // 85 equals the 0x55 used above, so it is the name and size that show the entry is not one of
    // the two added.
    ZVLogicalFontTableLookup(2, t_entry);
    EXPECT_EQ(Text(ZVNameGetString(t_entry.name)), "Helvetica");
    EXPECT_EQ(t_entry.style, 85);
    EXPECT_EQ(t_entry.size, 14);
    ZVLogicalFontTableClear();
    EXPECT_EQ(ZVLogicalFontTableGetCount(), 0u);
}
