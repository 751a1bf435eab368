// The pickle: varints, the value and type-info forms against byte fixtures, round trips of a record that
// uses every field kind, and the refusals of truncated, oversized and malformed input.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/list.h"
#include "foundation/memory.h"
#include "foundation/memory_private.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/pickle.h"
#include "foundation/proper_list.h"
#include "foundation/set.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "foundation/typeinfo.h"
#include "tests/foundation/blind_stream.h"
#include "tests/foundation/made_values.h"
#include "tests/foundation/stream_fixtures.h"

namespace
{
// The blind stream over a fixture that outlives it.
class BlindInput
{
  public:
    // Takes the bytes by value and keeps them, because the stream's state holds a pointer into
    // them and not a copy.
    explicit BlindInput(Bytes p_bytes) : m_bytes(std::move(p_bytes))
    {
        // EXPECT and not ASSERT: a fatal assertion returns from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(ZVStreamCreate(&kBlind, sizeof(BlindState), m_stream));
        *static_cast<BlindState *>(ZVStreamGetExtraBytesPtr(m_stream)) = {m_bytes.data(), m_bytes.size(), 0};
    }
    // The stream goes first, in the body; m_bytes, which it points into, is destroyed only
    // afterwards.
    ~BlindInput() { ZVValueRelease(m_stream); }
    // Lets the fixture be passed directly wherever a stream reference is expected.
    operator ZVStreamRef() const { return m_stream; }

  private:
    // Must not be resized or replaced while the stream exists, since the stream's state keeps its
    // address and size.
    Bytes m_bytes;
    ZVStreamRef m_stream = nullptr;
};

// Owns a memory output stream for one test step. Tests make a new one for each write, so the bytes
// taken belong to that write alone.
class Output
{
  public:
    Output() { EXPECT_TRUE(ZVMemoryOutputStreamCreate(m_stream)); }
    ~Output() { ZVValueRelease(m_stream); }
    operator ZVStreamRef() const { return m_stream; }
    Bytes Take() { return Collect(m_stream); }

  private:
    ZVStreamRef m_stream = nullptr;
};

// Joins pieces in order, so that a fixture can mix literal tag bytes with the forms built by
// StringForm.
Bytes Concat(std::initializer_list<Bytes> p_parts)
{
    Bytes t_all;
    for (const Bytes &t_part : p_parts)
        t_all.insert(t_all.end(), t_part.begin(), t_part.end());
    return t_all;
}

// The counted form of a string or name: its length, then its UTF-8 bytes, so "word" is 4, 'w',
// 'o', 'r', 'd'. The length is written as a single byte, which matches the varint form only below
// 128 bytes; the count is of bytes, not of characters.
Bytes StringForm(const std::string &p_utf8)
{
    Bytes t_bytes = {uint8_t(p_utf8.size())};
    t_bytes.insert(t_bytes.end(), p_utf8.begin(), p_utf8.end());
    return t_bytes;
}

// Makes a string from a terminated UTF-16 literal. The caller owns the reference, and the tests
// either wrap it or hand it to a record that will release it.
ZVStringRef String(const char16_t *p_text)
{
    ZVStringRef t_string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithChars(p_text, uint32_t(std::char_traits<char16_t>::length(p_text)), t_string));
    return t_string;
}

// The bytes that writing one value produces. A failed write is reported here, and whatever was
// written up to then is still returned for the caller to compare.
Bytes Written(ZVValueRef p_value)
{
    Output t_output;
    EXPECT_TRUE(ZVPickleWriteValue(t_output, p_value));
    return t_output.Take();
}

// The error left pending, caught; empty when none was.
std::string CaughtMessage()
{
    // Read only after the catch below succeeds.
    ZVErrorRef t_error;
    if (!ZVErrorCatch(t_error))
        return "";
    // Copied before the release, as the characters belong to the error's message.
    std::string t_message = ZVStringGetCString(ZVErrorGetMessage(t_error));
    ZVValueRelease(t_error);
    return t_message.empty() ? "<error without message>" : t_message;
}

// ---- Varints

TEST(PickleTest, VarintsUseSevenBitGroupsLowestFirstInTheFewestBytes)
{
    // 300 is 2 * 128 + 44: the low group 44 goes first with the continuation bit, 0xAC, then 0x02.
    // The rows at 127 and 128 sit on either side of the step from one byte to two. Four groups
    // cover 28 bits, so the largest value leaves four bits for the fifth byte, 0x0F.
    const struct
    {
        uint32_t value;
        Bytes bytes;
    } kCases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x80, 0x01}},
        {300, {0xAC, 0x02}},
        {16384, {0x80, 0x80, 0x01}},
        {0x80000000u, {0x80, 0x80, 0x80, 0x80, 0x08}},
        {4294967295u, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
    };
    for (const auto &t_case : kCases)
    {
        Output t_output;
        ASSERT_TRUE(ZVPickleWriteVarint(t_output, t_case.value));
        EXPECT_EQ(t_output.Take(), t_case.bytes) << t_case.value;
        Input t_input(t_case.bytes);
        // A starting value that no row expects, so that a read which stores nothing can't pass.
        uint32_t t_value = 12345;
        ASSERT_TRUE(ZVPickleReadVarint(t_input, t_value));
        EXPECT_EQ(t_value, t_case.value);
        // The reader must stop at the last byte of the varint and not look further.
        EXPECT_EQ(t_input.Left(), 0u);
    }
}

// A fifth byte may carry only the top four bits and may not continue. That makes five bytes the
// limit even where the extra groups are zero, as in the padded row, whose value would be 0.
TEST(PickleTest, VarintsBeyondThirtyTwoBitsAndTruncatedVarintsAreRefusedWithAnError)
{
    const struct
    {
        const char *what;
        Bytes bytes;
    } kCases[] = {
        {"sixth byte", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
        {"fifth group above four bits", {0xFF, 0xFF, 0xFF, 0xFF, 0x1F}},
        {"fifth byte continues", {0x80, 0x80, 0x80, 0x80, 0x80, 0x00}},
        {"padded zero groups", {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}},
        {"ends inside", {0x80, 0x80}},
        {"empty", {}},
    };
    for (const auto &t_case : kCases)
    {
        Input t_input(t_case.bytes);
        // Must still be 7 after the refusal: the output is written only on success.
        uint32_t t_value = 7;
        EXPECT_FALSE(ZVPickleReadVarint(t_input, t_value)) << t_case.what;
        EXPECT_EQ(t_value, 7u) << t_case.what;
        // Catching the message also takes the error away, so the next row starts with none
        // pending.
        EXPECT_NE(CaughtMessage(), "") << t_case.what;
    }
}

// ---- Values

TEST(PickleTest, ValuesAreWrittenInTheirTaggedFormsAndReadBackEqual)
{
    ZVAutoRelease<ZVArrayRef> t_array;
    ASSERT_TRUE(ZVArrayCreateMutable(t_array.Out()));
    ZVAutoRelease<ZVNameRef> t_key(Name("k"));
    // The array gets a single entry, so the expected bytes do not depend on the order in which
    // entries are written.
    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, t_key, kZVOne));
    ZVAutoRelease<ZVProperListRef> t_list;
    ASSERT_TRUE(ZVProperListCreateMutable(t_list.Out()));
    ZVAutoRelease<ZVStringRef> t_a(String(u"a"));
    ASSERT_TRUE(ZVProperListPushElementOntoBack(t_list, kZVOne));
    ASSERT_TRUE(ZVProperListPushElementOntoBack(t_list, t_a));
    const byte_t t_two_bytes[] = {1, 2};
    ZVAutoRelease<ZVDataRef> t_data;
    ASSERT_TRUE(ZVDataCreateWithBytes(t_two_bytes, 2, t_data.Out()));

    // Integers 0, 1 and -1 have tags of their own. Others are a sign tag, 6 or 7, and the
    // magnitude as a varint, so INT32_MIN writes 2147483648, which a signed integer could not
    // hold. Reals are eight bytes, highest first: 2.5 is 0x4004000000000000. Strings count UTF-8
    // bytes, so the two-character string has length 3.
    const struct
    {
        const char *what;
        // Each row owns one reference, apart from null, true and false. That is why the data,
        // array and list rows are retained: their wrappers above release them as well.
        ZVValueRef value;
        Bytes bytes;
    } kCases[] = {
        {"null", kZVNull, {0x00}},
        {"true", kZVTrue, {0x01}},
        {"false", kZVFalse, {0x02}},
        {"integer 0", Integer(0), {0x03}},
        {"integer 1", Integer(1), {0x04}},
        {"integer -1", Integer(-1), {0x05}},
        {"integer 2", Integer(2), {0x06, 0x02}},
        {"integer 300", Integer(300), {0x06, 0xAC, 0x02}},
        {"integer -2", Integer(-2), {0x07, 0x02}},
        {"least integer", Integer(INT32_MIN), {0x07, 0x80, 0x80, 0x80, 0x80, 0x08}},
        {"greatest integer", Integer(INT32_MAX), {0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0x07}},
        {"real 2.5", Real(2.5), {0x0B, 0x40, 0x04, 0, 0, 0, 0, 0, 0}},
        {"real -1e300", Real(-1e300), {0x0B, 0xFE, 0x37, 0xE4, 0x3C, 0x88, 0x00, 0x75, 0x9C}},
        {"name", Name("n"), {0x0C, 0x01, 'n'}},
        {"string", String(u"h\u00e9"), {0x0D, 0x03, 'h', 0xC3, 0xA9}},
        {"data", ZVValueRetain(t_data.Get()), {0x0E, 0x02, 0x01, 0x02}},
        {"array", ZVValueRetain(t_array.Get()), {0x0F, 0x01, 0x01, 'k', 0x04}},
        {"proper list", ZVValueRetain(t_list.Get()), {0x10, 0x02, 0x04, 0x0D, 0x01, 'a'}},
    };
    for (const auto &t_case : kCases)
    {
        EXPECT_EQ(Written(t_case.value), t_case.bytes) << t_case.what;
        Input t_input(t_case.bytes);
        ZVAutoRelease<ZVValueRef> t_read;
        ASSERT_TRUE(ZVPickleReadValue(t_input, t_read.Out())) << t_case.what;
        // Reading is done from the fixture and not from the writer's output, so a mistake shared
        // by both directions would not cancel out.
        EXPECT_TRUE(ZVValueIsEqualTo(t_read, t_case.value)) << t_case.what;
        // Equality is backed by the type code, so that the value also comes back as the same kind
        // of object.
        EXPECT_EQ(ZVValueGetTypeCode(t_read), ZVValueGetTypeCode(t_case.value)) << t_case.what;
        EXPECT_EQ(t_input.Left(), 0u) << t_case.what;
        // The three constants were put in the table without a retain, so releasing them would give
        // away a reference that the table does not own.
        if (t_case.value != kZVNull && t_case.value != kZVTrue && t_case.value != kZVFalse)
            ZVValueRelease(t_case.value);
    }
}

// The short forms do not keep everything: -0.0 is written as zero, and -1.0 comes back as
// kZVMinusOne, which is an integer number.
TEST(PickleTest, RealsZeroOneAndMinusOneTakeOneByteAndReadAsTheSharedNumbers)
{
    const struct
    {
        double value;
        uint8_t tag;
        ZVNumberRef shared;
    } kCases[] = {{0.0, 0x08, kZVZero}, {-0.0, 0x08, kZVZero}, {1.0, 0x09, kZVOne}, {-1.0, 0x0A, kZVMinusOne}};
    for (const auto &t_case : kCases)
    {
        ZVAutoRelease<ZVNumberRef> t_real(Real(t_case.value));
        EXPECT_EQ(Written(t_real), Bytes({t_case.tag})) << t_case.value;
        Input t_input({t_case.tag});
        ZVAutoRelease<ZVValueRef> t_read;
        ASSERT_TRUE(ZVPickleReadValue(t_input, t_read.Out()));
        // Compared by identity, since the point is that no new number is made.
        EXPECT_EQ(t_read.Get(), t_case.shared) << t_case.value;
    }

    // A NaN is no special value: it keeps its bits.
    ZVAutoRelease<ZVNumberRef> t_nan(Real(__builtin_nan("")));
    Bytes t_bytes = Written(t_nan);
    // One tag byte and eight bytes of double. A NaN compares unequal to 0, 1 and -1, so it takes
    // this general form.
    ASSERT_EQ(t_bytes.size(), 9u);
    EXPECT_EQ(t_bytes[0], 0x0B);
}

TEST(PickleTest, ArrayKeysDifferingOnlyInCaseStayApartAndTheArrayReadsBackMutable)
{
    ZVAutoRelease<ZVArrayRef> t_array;
    ASSERT_TRUE(ZVArrayCreateMutable(t_array.Out()));
    ZVAutoRelease<ZVNameRef> t_lower(Name("a")), t_upper(Name("A"));
    ZVAutoRelease<ZVNumberRef> t_two(Integer(2));
    // The flag true is what keeps "a" and "A" apart, here and in the fetches below; the count of 2
    // confirms it before anything is written.
    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, t_lower, kZVOne));
    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, t_upper, t_two));
    ASSERT_EQ(ZVArrayGetCount(t_array), 2u);

    Input t_input(Written(t_array));
    ZVAutoRelease<ZVValueRef> t_read;
    ASSERT_TRUE(ZVPickleReadValue(t_input, t_read.Out()));
    // Borrowed from t_read, which goes on owning the array. The cast itself checks nothing, so the
    // type code is asserted before the array functions are used.
    ZVArrayRef t_back = static_cast<ZVArrayRef>(t_read.Get());
    ASSERT_EQ(ZVValueGetTypeCode(t_back), kZVValueTypeCodeArray);
    EXPECT_TRUE(ZVArrayIsMutable(t_back));
    EXPECT_EQ(ZVArrayGetCount(t_back), 2u);
    ZVValueRef t_value;
    ASSERT_TRUE(ZVArrayFetchValue(t_back, true, t_lower, t_value));
    // The integer 1 has its own tag and reads as the shared number, so identity holds here; 2 is
    // only compared for equality.
    EXPECT_EQ(t_value, kZVOne);
    ASSERT_TRUE(ZVArrayFetchValue(t_back, true, t_upper, t_value));
    EXPECT_TRUE(ZVValueIsEqualTo(t_value, t_two));
}

// A value that can't be written is reported by false alone, in contrast to reading, where a
// refusal leaves an error. Callers of the writer can't count on finding a message.
TEST(PickleTest, ValuesWithoutAStreamFormFailToWriteWithoutAnError)
{
    ZVAutoRelease<ZVSetRef> t_set;
    ASSERT_TRUE(ZVSetCreateSingleton(3, t_set.Out()));
    ZVAutoRelease<ZVListRef> t_list;
    ASSERT_TRUE(ZVListCreateMutable(',', t_list.Out()));
    ZVAutoRelease<ZVStreamRef> t_stream;
    ASSERT_TRUE(ZVMemoryOutputStreamCreate(t_stream.Out()));
    // An array holding a set fails as a whole.
    ZVAutoRelease<ZVArrayRef> t_array;
    ASSERT_TRUE(ZVArrayCreateMutable(t_array.Out()));
    ZVAutoRelease<ZVNameRef> t_key(Name("s"));
    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, t_key, t_set));

    // The stream's custom type, seen through its name, is written as the name; the custom type itself has
    // no form.
    ZVTypeInfoRef t_custom = ZVNamedTypeInfoGetBoundTypeInfo(kZVStreamTypeInfo);
    // The casts bring the differently typed references to one type, which the braced list needs.
    for (ZVValueRef t_value : {ZVValueRef(t_set.Get()), ZVValueRef(t_list.Get()), ZVValueRef(t_stream.Get()),
                               ZVValueRef(t_array.Get()), ZVValueRef(t_custom)})
    {
        // A new output for each value, so that nothing a failed write left behind can reach the
        // next one.
        Output t_output;
        EXPECT_FALSE(ZVPickleWriteValue(t_output, t_value));
        EXPECT_FALSE(ZVErrorIsPending());
    }
}

// ---- Type infos

TEST(PickleTest, TypeInfosRoundTripAndBuiltInTagsReadAsTheRegisteredTypes)
{
    ZVAutoRelease<ZVNameRef> t_alias_name(Name("com.example.Count"));
    ZVAutoRelease<ZVTypeInfoRef> t_alias, t_optional, t_handler;
    ASSERT_TRUE(ZVAliasTypeInfoCreate(t_alias_name, kZVNumberTypeInfo, t_alias.Out()));
    ASSERT_TRUE(ZVOptionalTypeInfoCreate(kZVStringTypeInfo, t_optional.Out()));
    // The two parameters differ in both mode and type, so swapped fields or swapped parameters
    // would show in the bytes checked below.
    const ZVHandlerTypeFieldInfo t_parameters[] = {{kZVNumberTypeInfo, kZVHandlerTypeFieldModeIn},
                                                   {t_optional.Get(), kZVHandlerTypeFieldModeInOut}};
    // Returning the alias puts a nested type at the end of the form, after the parameter list.
    ASSERT_TRUE(ZVHandlerTypeInfoCreate(t_parameters, 2, t_alias, t_handler.Out()));

    for (ZVTypeInfoRef t_type : {t_alias.Get(), t_optional.Get(), t_handler.Get(), kZVAnyTypeInfo,
                                 kZVProperListTypeInfo})
    {
        Output t_output;
        ASSERT_TRUE(ZVPickleWriteTypeInfo(t_output, t_type));
        Input t_input(t_output.Take());
        ZVAutoRelease<ZVTypeInfoRef> t_read;
        ASSERT_TRUE(ZVPickleReadTypeInfo(t_input, t_read.Out()));
        // Type infos are interned: equal means identical.
        EXPECT_EQ(t_read.Get(), t_type);
        EXPECT_EQ(t_input.Left(), 0u);
    }

    // A handler: tag, count, per parameter mode and type, then the return type.
    Output t_output;
    ASSERT_TRUE(ZVPickleWriteTypeInfo(t_output, t_handler));
    // A built-in type is written by name: tag 18 and the counted name, not its short tag 23.
    Bytes t_number_form = Concat({{18}, StringForm("quorvane.lang.number")});
    // 30 is the handler and 2 its parameter count. Mode 0 goes with the number, mode 2 with 19
    // (optional) around the named string. Then 17 starts the alias used as return type: its own
    // name, followed by the type it stands for.
    EXPECT_EQ(t_output.Take(),
              Concat({{30, 2, 0}, t_number_form, {2, 19, 18}, StringForm("quorvane.lang.string"), {17},
                      StringForm("com.example.Count"), t_number_form}));

    // The short tags matter for reading. The number type, for one, is written above as 18 and a
    // name, yet tag 23 must read as the same type info.
    const struct
    {
        uint8_t tag;
        ZVTypeInfoRef type;
    } kBuiltins[] = {{20, kZVAnyTypeInfo},     {21, kZVNullTypeInfo},   {22, kZVBooleanTypeInfo},
                     {23, kZVNumberTypeInfo},  {24, kZVNameTypeInfo},   {25, kZVStringTypeInfo},
                     {26, kZVDataTypeInfo},    {27, kZVArrayTypeInfo},  {28, kZVProperListTypeInfo}};
    for (const auto &t_case : kBuiltins)
    {
        Input t_input({t_case.tag});
        ZVAutoRelease<ZVValueRef> t_read;
        // Read as a value, not through the type-info reader: type infos share the tag space of the
        // values. The tag is cast to int because a uint8_t would print as a character.
        ASSERT_TRUE(ZVPickleReadValue(t_input, t_read.Out())) << int(t_case.tag);
        EXPECT_EQ(t_read.Get(), t_case.type) << int(t_case.tag);
    }
}

TEST(PickleTest, NamedTypesReadBackUnboundAndRecordAndErrorTypesAsNothing)
{
    // A name that nothing has bound is not an error when read; the named type simply comes back
    // unbound.
    Input t_named(Concat({{18}, StringForm("com.example.NotYetBound")}));
    ZVAutoRelease<ZVTypeInfoRef> t_type;
    ASSERT_TRUE(ZVPickleReadTypeInfo(t_named, t_type.Out()));
    ASSERT_TRUE(ZVTypeInfoIsNamed(t_type));
    EXPECT_FALSE(ZVNamedTypeInfoIsBound(t_type));

    ZVAutoRelease<ZVNameRef> t_field(Name("x")), t_domain(Name("com.example"));
    const ZVRecordTypeFieldInfo t_fields[] = {{t_field, kZVNumberTypeInfo}};
    ZVAutoRelease<ZVTypeInfoRef> t_record, t_error;
    ASSERT_TRUE(ZVRecordTypeInfoCreate(t_fields, 1, t_record.Out()));
    ZVAutoRelease<ZVStringRef> t_message(String(u"broken"));
    ASSERT_TRUE(ZVErrorTypeInfoCreate(t_domain, t_message, t_error.Out()));
    // Only the tag is written for a record or error type. The fields, domain and message are
    // dropped, so such a type can't be rebuilt.
    EXPECT_EQ(Written(t_record), Bytes({29}));
    EXPECT_EQ(Written(t_error), Bytes({31}));

    for (uint8_t t_tag : {29, 31})
    {
        // Only the tag is consumed.
        Input t_input({t_tag, 0x04});
        // Starts as a real value, so that the null seen below must have been stored by the read,
        // which reports success.
        ZVValueRef t_read = kZVTrue;
        ASSERT_TRUE(ZVPickleReadValue(t_input, t_read));
        EXPECT_EQ(t_read, nullptr);
        // The byte 0x04 after the tag would itself be a valid value, and it has to be left for the
        // next reader.
        EXPECT_EQ(t_input.Left(), 1u);
    }

    // Nothing is stored where an array entry or a list element would be.
    Input t_array(Bytes({15, 2, 1, 'a', 29, 1, 'b', 4}));
    ZVAutoRelease<ZVValueRef> t_value;
    // Two entries are announced: 'a' with a record type, which is dropped, and 'b' with tag 4, the
    // integer 1. The count is therefore 1.
    ASSERT_TRUE(ZVPickleReadValue(t_array, t_value.Out()));
    EXPECT_EQ(ZVArrayGetCount(static_cast<ZVArrayRef>(t_value.Get())), 1u);
    Input t_list(Bytes({16, 3, 31, 4, 29}));
    ASSERT_TRUE(ZVPickleReadValue(t_list, t_value.Out()));
    // Of the three announced elements the error type (31) and the record type (29) are dropped,
    // which leaves the integer 1.
    EXPECT_EQ(ZVProperListGetLength(static_cast<ZVProperListRef>(t_value.Get())), 1u);
}

// ---- A record with every field kind

struct Leaf
{
    uint32_t number;
    // Owned by the record: releasing the record array gives up the label of each leaf.
    ZVStringRef label;
};

// The element type for variant tag 1. Its tag is not a row of kWordFields, because the variant
// array itself reads and writes it.
struct Word
{
    uint32_t tag;
    ZVNameRef name;
};

// The element type for variant tag 7. It holds an array of its own, so releasing a variant also
// has to free a nested block.
struct Pair
{
    uint32_t tag;
    uint8_t flag;
    ZVValueRef value;
    uint32_t *numbers;
    uint32_t number_count;
};

// One member for each field kind. An array takes two members, the block and its count, which the
// rows below tie together by their offsets.
struct Everything
{
    uint8_t byte;
    uint32_t count;
    uint32_t kind;
    ZVValueRef value;
    ZVStringRef string;
    ZVNameRef name;
    ZVTypeInfoRef type;
    uint8_t *bytes;
    uint32_t byte_count;
    uint32_t *integers;
    uint32_t integer_count;
    ZVValueRef *values;
    uint32_t value_count;
    ZVNameRef *names;
    uint32_t name_count;
    ZVTypeInfoRef *types;
    uint32_t type_count;
    Leaf *leaves;
    uint32_t leaf_count;
    // A block of pointers: the elements differ in size, so each is a separate block that begins
    // with its tag.
    void **variants;
    uint32_t variant_count;
    // Its row has a kind that the pickle does not know. The tests set it to 0xDEAD before a write
    // and expect it to stay 0 after a read.
    uint32_t untouched;
};

// The order of the rows is the order in the stream. The row of kind None ends the table, which
// carries no length, so it must come last.
const ZVPickleField kLeafFields[] = {
    {kZVPickleFieldKindUInt32, "number", offsetof(Leaf, number), 0, {}},
    {kZVPickleFieldKindStringRef, "label", offsetof(Leaf, label), 0, {}},
    {kZVPickleFieldKindNone, nullptr, 0, 0, {}},
};
// The size is the distance between two elements of a record array, so it has to be that of the
// struct the offsets were taken from.
const ZVPickleDescriptor kLeaf = {sizeof(Leaf), kLeafFields};

const ZVPickleField kWordFields[] = {
    {kZVPickleFieldKindNameRef, "name", offsetof(Word, name), 0, {}},
    {kZVPickleFieldKindNone, nullptr, 0, 0, {}},
};
const ZVPickleDescriptor kWord = {sizeof(Word), kWordFields};

// An array row gives two offsets, first that of the block and then that of its count. The other
// kinds leave the second at 0.
const ZVPickleField kPairFields[] = {
    {kZVPickleFieldKindByte, "flag", offsetof(Pair, flag), 0, {}},
    {kZVPickleFieldKindValueRef, "value", offsetof(Pair, value), 0, {}},
    {kZVPickleFieldKindUInt32Array, "numbers", offsetof(Pair, numbers), offsetof(Pair, number_count), {}},
    {kZVPickleFieldKindNone, nullptr, 0, 0, {}},
};
const ZVPickleDescriptor kPair = {sizeof(Pair), kPairFields};

// Tag 9 has no descriptor, and tags from 0x7FFFFFFF on are never matched.
const ZVPickleVariant kVariantTable[] = {
    {1, &kWord}, {7, &kPair}, {9, nullptr}, {0x7FFFFFFF, &kWord}, {kZVPickleVariantTagEnd, nullptr}};
// The offset tells where the tag lies in an element whose type is not yet known.
const ZVPickleVariantDescriptor kVariants = {offsetof(Word, tag), kVariantTable};
// One offset serves all variants, so the build stops if the two structs ever disagree about where
// the tag is.
static_assert(offsetof(Word, tag) == offsetof(Pair, tag));

// EverythingBytes spells out these rows in this order by hand, so a row that is moved or added
// here needs the same change there.
const ZVPickleField kEverythingFields[] = {
    {kZVPickleFieldKindByte, "byte", offsetof(Everything, byte), 0, {}},
    {kZVPickleFieldKindUInt32, "count", offsetof(Everything, count), 0, {}},
    {kZVPickleFieldKindEnum, "kind", offsetof(Everything, kind), 0, {.enum_count = 4}},
    {kZVPickleFieldKindValueRef, "value", offsetof(Everything, value), 0, {}},
    {kZVPickleFieldKindStringRef, "string", offsetof(Everything, string), 0, {}},
    {kZVPickleFieldKindNameRef, "name", offsetof(Everything, name), 0, {}},
    {kZVPickleFieldKindTypeInfoRef, "type", offsetof(Everything, type), 0, {}},
    {kZVPickleFieldKindBytes, "bytes", offsetof(Everything, bytes), offsetof(Everything, byte_count), {}},
    {kZVPickleFieldKindUInt32Array, "integers", offsetof(Everything, integers), offsetof(Everything, integer_count),
     {}},
    {kZVPickleFieldKindValueRefArray, "values", offsetof(Everything, values), offsetof(Everything, value_count), {}},
    {kZVPickleFieldKindNameRefArray, "names", offsetof(Everything, names), offsetof(Everything, name_count), {}},
    {kZVPickleFieldKindTypeInfoRefArray, "types", offsetof(Everything, types), offsetof(Everything, type_count), {}},
    {kZVPickleFieldKindRecordArray, "leaves", offsetof(Everything, leaves), offsetof(Everything, leaf_count),
     {.record = &kLeaf}},
    {kZVPickleFieldKindVariantArray, "variants", offsetof(Everything, variants), offsetof(Everything, variant_count),
     {.variant = &kVariants}},
    // A kind past the last carries nothing.
    {ZVPickleFieldKind(99), "untouched", offsetof(Everything, untouched), 0, {}},
    {kZVPickleFieldKindNone, nullptr, 0, 0, {}},
};
const ZVPickleDescriptor kEverything = {sizeof(Everything), kEverythingFields};

// Released: every pointer null and every array count 0 (the plain scalars keep what was read).
bool IsReleased(const Everything &p_record)
{
    // A new array or reference member in Everything must be added here too, or the failure tests
    // would no longer notice that it was left set.
    return p_record.value == nullptr && p_record.string == nullptr && p_record.name == nullptr &&
           p_record.type == nullptr && p_record.bytes == nullptr && p_record.byte_count == 0 &&
           p_record.integers == nullptr && p_record.integer_count == 0 && p_record.values == nullptr &&
           p_record.value_count == 0 && p_record.names == nullptr && p_record.name_count == 0 &&
           p_record.types == nullptr && p_record.type_count == 0 && p_record.leaves == nullptr &&
           p_record.leaf_count == 0 && p_record.variants == nullptr && p_record.variant_count == 0;
}

// Copies the elements into a block from the library's allocator, which the pickle's release can
// free. References are copied without a retain, so ownership passes from the list to the block. An
// empty list still asks for a block, of zero elements.
template <typename T> T *Block(std::initializer_list<T> p_elements)
{
    T *t_block = nullptr;
    EXPECT_TRUE(ZVMemoryNewArray(p_elements.size(), t_block));
    size_t i = 0;
    for (const T &t_element : p_elements)
        t_block[i++] = t_element;
    return t_block;
}

// Owned the way a read record is, so that ZVPickleRelease frees it.
void FillEverything(Everything &r_record)
{
    // The plain values reach different lengths: one raw byte, a varint of two bytes for 300, and 3
    // as a single byte.
    r_record.byte = 0xC5;
    r_record.count = 300;
    r_record.kind = 3;
    r_record.value = Real(2.5);
    r_record.string = String(u"caf\u00e9 \u20ac");
    r_record.name = Name("handlerName");
    ZVOptionalTypeInfoCreate(kZVDataTypeInfo, r_record.type);
    r_record.bytes = Block<uint8_t>({0, 0xFF, 0x80});
    r_record.byte_count = 3;
    // Chosen around the varint steps: 0 and 127 take one byte, 128 takes two and the largest value
    // five.
    r_record.integers = Block<uint32_t>({0, 127, 128, 4294967295u});
    r_record.integer_count = 4;
    // The shared constant is retained because releasing the record gives up one reference for each
    // element, whoever made it.
    r_record.values = Block<ZVValueRef>({ZVValueRetain(kZVTrue), Integer(-70000), String(u"v")});
    r_record.value_count = 3;
    r_record.names = Block<ZVNameRef>({Name("first"), Name("Second")});
    r_record.name_count = 2;
    r_record.types = Block<ZVTypeInfoRef>({ZVValueRetain(kZVBooleanTypeInfo), ZVValueRetain(kZVArrayTypeInfo)});
    r_record.type_count = 2;
    // The second leaf is all zero and empty, so its form is just two zero bytes.
    r_record.leaves = Block<Leaf>({Leaf{5, String(u"five")}, Leaf{0, String(u"")}});
    r_record.leaf_count = 2;

    Word *t_word = nullptr;
    // Each variant is a block of its own, since the release frees the elements one by one before
    // the array that points to them.
    EXPECT_TRUE(ZVMemoryNew(t_word));
    t_word->tag = 1;
    t_word->name = Name("word");
    Pair *t_pair = nullptr;
    EXPECT_TRUE(ZVMemoryNew(t_pair));
    t_pair->tag = 7;
    t_pair->flag = 1;
    t_pair->value = ZVValueRetain(kZVNull);
    // A block even for no numbers, as in a record that was read.
    t_pair->numbers = Block<uint32_t>({});
    t_pair->number_count = 0;
    // The record owns both elements from here on; they are not freed separately.
    r_record.variants = Block<void *>({t_word, t_pair});
    r_record.variant_count = 2;
}

// Writes the record to a new stream and returns its bytes. The record is neither changed nor
// released.
Bytes WriteRecord(const ZVPickleDescriptor *p_descriptor, const void *p_record)
{
    Output t_output;
    EXPECT_TRUE(ZVPickleWrite(t_output, p_descriptor, p_record));
    return t_output.Take();
}

// The expected form of the record from FillEverything, written out by hand so that the writer is
// not tested against itself. It is built once and returned by reference. The variants must stay
// the last 11 bytes, because the unknown-tag test cuts them off by that number.
const Bytes &EverythingBytes()
{
    // The value -70000 shows a longer varint: 70000 is 4 * 16384 + 34 * 128 + 112, so the groups
    // 112, 34 and 4 become 0xF0, 0xA2 and 0x04 after the tag 7 for negative integers.
    static const Bytes kBytes = Concat({
        {0xC5, 0xAC, 0x02, 0x03},                        // byte, count 300, kind 3
        {0x0B, 0x40, 0x04, 0, 0, 0, 0, 0, 0},            // value 2.5
        {0x09, 'c', 'a', 'f', 0xC3, 0xA9, ' ', 0xE2, 0x82, 0xAC}, // string
        StringForm("handlerName"),                       // name
        {19, 18}, StringForm("quorvane.lang.data"),      // type: optional data
        {0x03, 0x00, 0xFF, 0x80},                        // bytes
        {0x04, 0x00, 0x7F, 0x80, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, // integers
        {0x03, 0x01, 0x07, 0xF0, 0xA2, 0x04, 0x0D, 0x01, 'v'},       // values: true, -70000, "v"
        {0x02}, StringForm("first"), StringForm("Second"), // names
        {0x02, 18}, StringForm("quorvane.lang.boolean"), {18}, StringForm("quorvane.lang.array"), // types
        {0x02, 0x05}, StringForm("five"), {0x00, 0x00},  // leaves
        {0x02, 0x01}, StringForm("word"),                // variant 1
        {0x07, 0x01, 0x00, 0x00},                        // variant 7: flag, null, no numbers
    });
    return kBytes;
}

TEST(PickleTest, ARecordWithEveryFieldKindIsWrittenInRowOrder)
{
    Everything t_record = {};
    FillEverything(t_record);
    // If the row of unknown kind were written after all, the bytes would grow and the comparison
    // fail.
    t_record.untouched = 0xDEAD;
    EXPECT_EQ(WriteRecord(&kEverything, &t_record), EverythingBytes());
    ZVPickleRelease(&kEverything, &t_record);
}

TEST(PickleTest, ARecordWithEveryFieldKindReadsBackAsItWasWritten)
{
    Input t_input(EverythingBytes());
    // Zeroed first, so a member the reader skips is known to be 0 and not a chance value.
    Everything t_record = {};
    ASSERT_TRUE(ZVPickleRead(t_input, &kEverything, &t_record));
    EXPECT_EQ(t_input.Left(), 0u);

    EXPECT_EQ(t_record.byte, 0xC5);
    EXPECT_EQ(t_record.count, 300u);
    EXPECT_EQ(t_record.kind, 3u);
    ZVAutoRelease<ZVNumberRef> t_real(Real(2.5));
    EXPECT_TRUE(ZVValueIsEqualTo(t_record.value, t_real));
    ZVAutoRelease<ZVStringRef> t_string(String(u"caf\u00e9 \u20ac"));
    EXPECT_TRUE(ZVValueIsEqualTo(t_record.string, t_string));
    ZVAutoRelease<ZVNameRef> t_name(Name("handlerName"));
    // Compared by identity: a name that is read must be the very object that making the same name
    // gives.
    EXPECT_EQ(t_record.name, t_name.Get());
    ZVAutoRelease<ZVTypeInfoRef> t_type;
    ASSERT_TRUE(ZVOptionalTypeInfoCreate(kZVDataTypeInfo, t_type.Out()));
    EXPECT_EQ(t_record.type, t_type.Get());
    // The counts are asserted before the elements are touched, so that a wrong count ends the test
    // and does not lead to a read past the block.
    ASSERT_EQ(t_record.byte_count, 3u);
    EXPECT_EQ(Bytes(t_record.bytes, t_record.bytes + 3), Bytes({0, 0xFF, 0x80}));
    ASSERT_EQ(t_record.integer_count, 4u);
    EXPECT_EQ(std::vector<uint32_t>(t_record.integers, t_record.integers + 4),
              std::vector<uint32_t>({0, 127, 128, 4294967295u}));
    ASSERT_EQ(t_record.value_count, 3u);
    EXPECT_EQ(t_record.values[0], kZVTrue);
    EXPECT_EQ(ZVNumberFetchAsInteger(static_cast<ZVNumberRef>(t_record.values[1])), -70000);
    EXPECT_EQ(std::string(ZVStringGetCString(static_cast<ZVStringRef>(t_record.values[2]))), "v");
    ASSERT_EQ(t_record.name_count, 2u);
    EXPECT_EQ(std::string(ZVStringGetCString(ZVNameGetString(t_record.names[1]))), "Second");
    ASSERT_EQ(t_record.type_count, 2u);
    EXPECT_EQ(t_record.types[0], kZVBooleanTypeInfo);
    EXPECT_EQ(t_record.types[1], kZVArrayTypeInfo);
    ASSERT_EQ(t_record.leaf_count, 2u);
    EXPECT_EQ(t_record.leaves[0].number, 5u);
    EXPECT_EQ(std::string(ZVStringGetCString(t_record.leaves[0].label)), "five");
    // An empty string reads as the shared empty string and not as null or a new object.
    EXPECT_EQ(t_record.leaves[1].label, kZVEmptyString);
    ASSERT_EQ(t_record.variant_count, 2u);
    const Word *t_word = static_cast<const Word *>(t_record.variants[0]);
    // The reader stores the tag itself, although no row of the element describes it. Writing the
    // record again depends on that.
    EXPECT_EQ(t_word->tag, 1u);
    EXPECT_EQ(std::string(ZVStringGetCString(ZVNameGetString(t_word->name))), "word");
    const Pair *t_pair = static_cast<const Pair *>(t_record.variants[1]);
    EXPECT_EQ(t_pair->tag, 7u);
    EXPECT_EQ(t_pair->flag, 1);
    EXPECT_EQ(t_pair->value, kZVNull);
    // A count of 0 still gives a block.
    EXPECT_NE(t_pair->numbers, nullptr);
    EXPECT_EQ(t_pair->number_count, 0u);
    EXPECT_EQ(t_record.untouched, 0u);

    // Writing what was read gives the same bytes.
    EXPECT_EQ(WriteRecord(&kEverything, &t_record), EverythingBytes());

    ZVPickleRelease(&kEverything, &t_record);
    EXPECT_TRUE(IsReleased(t_record));
    // A second release finds null pointers and zero counts and must do nothing. Code that releases
    // after a failed read relies on this.
    ZVPickleRelease(&kEverything, &t_record);
}

// One row of each array kind, alone in a record.
struct OneArray
{
    // Untyped, so that the same record can be described as an array of any element kind.
    void *block;
    uint32_t count;
};

// An end row alone makes a valid descriptor: both directions succeed without touching the stream
// or the record.
TEST(PickleTest, AnEmptyDescriptorReadsAndWritesNothing)
{
    const ZVPickleField t_none[] = {{kZVPickleFieldKindNone, nullptr, 0, 0, {}}};
    const ZVPickleDescriptor t_descriptor = {0, t_none};
    uint8_t t_record[4] = {};
    EXPECT_EQ(WriteRecord(&t_descriptor, t_record), Bytes());
    Input t_input({0x01});
    EXPECT_TRUE(ZVPickleRead(t_input, &t_descriptor, t_record));
    EXPECT_EQ(t_input.Left(), 1u);

    // Records that store nothing take no bytes, so their count alone is read.
    const ZVPickleField t_rows[] = {
        {kZVPickleFieldKindRecordArray, "empties", offsetof(OneArray, block), offsetof(OneArray, count),
         {.record = &t_descriptor}},
        {kZVPickleFieldKindNone, nullptr, 0, 0, {}},
    };
    const ZVPickleDescriptor t_outer = {sizeof(OneArray), t_rows};
    // Three records are announced with a single byte left. A check of the count against the bytes
    // left must allow this, since these records need none, and 0x7F has to remain unread.
    Input t_empties({0x03, 0x7F});
    OneArray t_array = {};
    ASSERT_TRUE(ZVPickleRead(t_empties, &t_outer, &t_array));
    EXPECT_EQ(t_array.count, 3u);
    // Elements of size 0 still get a block, so null goes on meaning that nothing was read.
    EXPECT_NE(t_array.block, nullptr);
    EXPECT_EQ(t_empties.Left(), 1u);
    EXPECT_EQ(WriteRecord(&t_outer, &t_array), Bytes({0x03}));
    ZVPickleRelease(&t_outer, &t_array);
}

// Every proper prefix of the record's bytes is refused with an error, and the record comes back released:
// no pointer or count left, nothing leaked (the sanitizer's leak check sees the rest).
TEST(PickleTest, EveryTruncationOfARecordFailsWithAnErrorAndLeavesItReleased)
{
    const Bytes &t_bytes = EverythingBytes();
    // Stops short of the full length, which would be a valid record. Length 0, the empty stream,
    // is included.
    for (size_t t_length = 0; t_length < t_bytes.size(); t_length++)
    {
        // Each cut is read through both kinds of stream: one that can tell how much is left, and a
        // blind one, where the shortage shows only when a read fails.
        for (bool t_blind : {false, true})
        {
            Bytes t_prefix(t_bytes.begin(), t_bytes.begin() + t_length);
            // New and zeroed for each attempt, so a pointer left over from one cut can't be taken
            // for the result of another.
            Everything t_record = {};
            bool t_read;
            if (t_blind)
            {
                BlindInput t_input(t_prefix);
                t_read = ZVPickleRead(t_input, &kEverything, &t_record);
            }
            else
            {
                Input t_input(t_prefix);
                t_read = ZVPickleRead(t_input, &kEverything, &t_record);
            }
            EXPECT_FALSE(t_read) << "cut to " << t_length;
            EXPECT_NE(CaughtMessage(), "") << "cut to " << t_length;
            EXPECT_TRUE(IsReleased(t_record)) << "cut to " << t_length;
        }
    }
}

// Written by the hook below. A test sets it to 0 before installing the hook, otherwise an earlier
// measurement would count.
size_t s_largest_request = 0;

// Serves as a failure hook but only watches: it keeps the largest size asked for and returns
// false, so no allocation is made to fail.
bool RecordLargestRequest(size_t p_size)
{
    if (p_size > s_largest_request)
        s_largest_request = p_size;
    return false;
}

TEST(PickleTest, CountsThatTheDataCannotHoldAreRefusedBeforeAnyLargeBlock)
{
    const ZVPickleFieldKind kKinds[] = {
        kZVPickleFieldKindBytes,           kZVPickleFieldKindUInt32Array, kZVPickleFieldKindValueRefArray,
        kZVPickleFieldKindNameRefArray,    kZVPickleFieldKindTypeInfoRefArray, kZVPickleFieldKindRecordArray,
        kZVPickleFieldKindVariantArray,
    };
    // A count of 2^32 - 1 or of a million, then a few good elements' worth of bytes.
    const Bytes kInputs[] = {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01},
                             {0xC0, 0x84, 0x3D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01}};
    // In the second input 0xC0, 0x84, 0x3D is 64 + 4 * 128 + 61 * 16384, one million. Both inputs
    // go on with seven bytes, so the count alone is what makes them impossible.
    for (const Bytes &t_input_bytes : kInputs)
    for (ZVPickleFieldKind t_kind : kKinds)
    {
        const ZVPickleField t_rows[] = {
            {t_kind, "array", offsetof(OneArray, block), offsetof(OneArray, count), {}},
            {kZVPickleFieldKindNone, nullptr, 0, 0, {}},
        };
        // A copy of the row, since the table is constant and two of the kinds still need their
        // element description filled in.
        ZVPickleField t_row = t_rows[0];
        // The auxiliary data has to match the kind: a record array is read through an element
        // descriptor, a variant array through a tag table.
        if (t_kind == kZVPickleFieldKindRecordArray)
            t_row.auxiliary.record = &kLeaf;
        if (t_kind == kZVPickleFieldKindVariantArray)
            t_row.auxiliary.variant = &kVariants;
        const ZVPickleField t_table[] = {t_row, t_rows[1]};
        const ZVPickleDescriptor t_descriptor = {sizeof(OneArray), t_table};

        for (bool t_blind : {false, true})
        {
            // Used for the first read and again for the measured one, which works because a
            // refused read leaves the record released.
            OneArray t_record = {};
            // A first read fills the one-time tables the refusal uses (its message literals), so that
            // what is measured below is the read itself.
            {
                Input t_warm(t_input_bytes);
                ZVPickleRead(t_warm, &t_descriptor, &t_record);
                // Drops the error of the first read, so that the message caught later can only
                // come from the measured one.
                ZVErrorReset();
            }
            s_largest_request = 0;
            ZVMemorySetFailureHook(RecordLargestRequest);
            bool t_read;
            if (t_blind)
            {
                BlindInput t_input(t_input_bytes);
                t_read = ZVPickleRead(t_input, &t_descriptor, &t_record);
            }
            else
            {
                Input t_input(t_input_bytes);
                t_read = ZVPickleRead(t_input, &t_descriptor, &t_record);
            }
            // Removed before the checks, so that catching the message does not add to the
            // measurement and later tests run without a hook.
            ZVMemorySetFailureHook(nullptr);
            EXPECT_FALSE(t_read) << t_kind << (t_blind ? " blind" : "");
            EXPECT_NE(CaughtMessage(), "") << t_kind;
            // Neither half of the pair may survive. A count without a block would mislead a later
            // release or write.
            EXPECT_EQ(t_record.block, nullptr) << t_kind;
            EXPECT_EQ(t_record.count, 0u) << t_kind;
            // A stream that tells what is left is refused at once; a blind one costs at most a first step.
            EXPECT_LE(s_largest_request, t_blind ? size_t(65536) : size_t(256)) << t_kind;
        }
    }
}

TEST(PickleTest, ACountWhoseBlockWouldPassThirtyTwoBitsIsRefused)
{
    // Large in memory but a single byte in the stream, so a short input can ask for a very large
    // block.
    struct Big
    {
        uint8_t payload[64];
    };
    const ZVPickleField t_big_fields[] = {
        {kZVPickleFieldKindByte, "first", 0, 0, {}},
        {kZVPickleFieldKindNone, nullptr, 0, 0, {}},
    };
    // The count 0x81, 0x80, 0x80, 0x20 is 1 + 32 * 2097152 = 67108865. Times 64 that is
    // 4294967360, which is 64 more than 2^32. In 32 bits the product would wrap to 64, a block for
    // one record with a count of 67 million.
    const ZVPickleDescriptor t_big = {sizeof(Big), t_big_fields};
    const ZVPickleField t_rows[] = {
        {kZVPickleFieldKindRecordArray, "bigs", offsetof(OneArray, block), offsetof(OneArray, count),
         {.record = &t_big}},
        {kZVPickleFieldKindNone, nullptr, 0, 0, {}},
    };
    const ZVPickleDescriptor t_descriptor = {sizeof(OneArray), t_rows};

    // 2^26 + 1 records of 64 bytes, with no way for the stream to say it holds fewer.
    BlindInput t_input({0x81, 0x80, 0x80, 0x20, 0x00});
    OneArray t_record = {};
    s_largest_request = 0;
    ZVMemorySetFailureHook(RecordLargestRequest);
    EXPECT_FALSE(ZVPickleRead(t_input, &t_descriptor, &t_record));
    ZVMemorySetFailureHook(nullptr);
    // The exact text matters: running out of data would also fail the read, and only this message
    // shows that the size check refused it.
    EXPECT_EQ(CaughtMessage(), "pickle array larger than 4 GiB");
    // Only the error itself was made.
    EXPECT_LT(s_largest_request, size_t(4096));
    EXPECT_EQ(t_record.block, nullptr);
}

TEST(PickleTest, AnUnknownVariantTagFailsAndTheRecordComesBackFullyReleased)
{
    // Three ways to be unknown: 2 is not in the table, 9 is there without a descriptor, and
    // 0x7FFFFFFF is there with one but lies in the range that is never matched.
    for (uint32_t t_tag : {2u, 9u, 0x7FFFFFFFu})
    {
        Output t_tag_form;
        ASSERT_TRUE(ZVPickleWriteVarint(t_tag_form, t_tag));
        // Everything up to the variants, then a good element and one of the unknown tag.
        const Bytes &t_all = EverythingBytes();
        // The 11 bytes cut off are the variant section: the count, tag 1 with the counted "word"
        // (6 bytes), and the 4 bytes of variant 7.
        Bytes t_head(t_all.begin(), t_all.end() - 11);
        // The string after the bad tag is what a Word would hold. If the tag were matched after
        // all the read would succeed, so the failure can't be put down to missing data.
        Bytes t_bytes = Concat({t_head, {0x02, 0x01}, StringForm("word"), t_tag_form.Take(), StringForm("x")});
        Input t_input(t_bytes);
        Everything t_record = {};
        EXPECT_FALSE(ZVPickleRead(t_input, &kEverything, &t_record)) << t_tag;
        EXPECT_EQ(CaughtMessage(), "unknown pickle variant tag") << t_tag;
        // The element before the bad one was already complete, so the release must reach it and
        // its name as well.
        EXPECT_TRUE(IsReleased(t_record)) << t_tag;
    }

    // The writer refuses a tag it cannot find the same way.
    Word *t_stray = nullptr;
    ASSERT_TRUE(ZVMemoryNew(t_stray));
    t_stray->tag = 2;
    Everything t_record = {};
    // Only the variants are filled in; the rest of the record stays null or zero.
    t_record.variants = Block<void *>({t_stray});
    t_record.variant_count = 1;
    Output t_output;
    EXPECT_FALSE(ZVPickleWrite(t_output, &kEverything, &t_record));
    // Release frees an element whose tag has no variant without looking inside it.
    ZVPickleRelease(&kEverything, &t_record);
    // The stray element was handed to the record above, so this release is also what frees it.
    EXPECT_EQ(t_record.variants, nullptr);
}

// Nested parts are held to stricter rules than a value by itself. A lone record type reads as
// nothing, but an alias or a handler parameter can't do without its type, so tag 29 is refused
// there.
TEST(PickleTest, MalformedValuesAndTypeInfosAreRefusedWithAnError)
{
    // Some counts decoded: the list's 0x80, 0x80, 0x04 is 65536 elements with one byte left, and
    // the handler's 0xFF, 0xFF, 0x03 is 65535 parameters. The data count fails as a varint, since
    // its fifth byte exceeds four bits. 32 is the first tag after the type-info tags, which end at
    // 31.
    const struct
    {
        const char *what;
        Bytes bytes;
    } kCases[] = {
        {"value tag above the type-info tags", {32}},
        {"largest value tag", {0xFF}},
        {"real ends after its tag", {11}},
        {"string ends after its tag", {13}},
        {"string shorter than its count", {13, 5, 'a', 'b'}},
        {"data count beyond 32 bits", {14, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"array entry without its value", {15, 1, 1, 'k'}},
        {"list claims more elements than bytes", {16, 0x80, 0x80, 0x04, 0x01}},
        {"alias of a record type", Concat({{17}, StringForm("a"), {29}})},
        {"optional of an unknown type tag", {19, 40}},
        {"handler with an unknown parameter mode", {30, 1, 4, 20, 20}},
        {"handler with a record-typed parameter", {30, 1, 0, 29, 20}},
        {"handler without its return type", {30, 1, 0, 20}},
        {"handler parameter count beyond the data", {30, 0xFF, 0xFF, 0x03, 0, 20}},
    };
    for (const auto &t_case : kCases)
    {
        Input t_input(t_case.bytes);
        ZVValueRef t_value = nullptr;
        EXPECT_FALSE(ZVPickleReadValue(t_input, t_value)) << t_case.what;
        // A container that was partly built when the failure came must not be handed out.
        EXPECT_EQ(t_value, nullptr) << t_case.what;
        EXPECT_NE(CaughtMessage(), "") << t_case.what;
    }
}

TEST(PickleTest, NestingIsFollowedToTheLimitAndRefusedBeyondIt)
{
    // Optional of optional ... of any; the optional of an optional is itself, so each level reads fine.
    for (uint32_t t_levels : {kZVPickleMaxDepth - 1, kZVPickleMaxDepth + 5, 100000u})
    {
        // Parentheses, not braces: this is t_levels copies of the byte 19, where braces would make
        // a list of two bytes.
        Bytes t_bytes(t_levels, 19);
        // The innermost type, any, counts as a level too, so kZVPickleMaxDepth - 1 optionals and
        // this one reach the limit exactly.
        t_bytes.push_back(20);
        Input t_input(t_bytes);
        ZVTypeInfoRef t_type = nullptr;
        bool t_read = ZVPickleReadTypeInfo(t_input, t_type);
        if (t_levels < kZVPickleMaxDepth)
        {
            EXPECT_TRUE(t_read) << t_levels;
            // Only the successful read gives a reference to release.
            ZVValueRelease(t_type);
        }
        else
        {
            EXPECT_FALSE(t_read) << t_levels;
            // The data is well formed, so depth is the sole reason to refuse it. Without a limit,
            // nested calls for 100000 levels could use up the stack.
            EXPECT_EQ(CaughtMessage(), "pickle data nested too deeply") << t_levels;
        }
    }

    // Lists of lists, far deeper than any module holds.
    Bytes t_lists;
    // Each pair of bytes is a list (16) with one element, the next list. The null pushed at the
    // end closes the chain properly.
    for (int i = 0; i < 100000; i++)
        t_lists.insert(t_lists.end(), {16, 1});
    t_lists.push_back(0);
    Input t_input(t_lists);
    ZVValueRef t_value = nullptr;
    // Values need the limit as much as type infos do, since lists and arrays nest by a path of
    // their own.
    EXPECT_FALSE(ZVPickleReadValue(t_input, t_value));
    EXPECT_EQ(CaughtMessage(), "pickle data nested too deeply");
}

TEST(PickleTest, AnAllocationFailureMidRecordLeavesOutOfMemoryPendingAndTheRecordReleased)
{
    // Let the first allocations through and fail a later one, for each point in turn.
    static int s_allowed;
    // Each round lets one more allocation through. The loop ends at the first read that succeeds,
    // and 1000 merely bounds it.
    for (int t_allowed = 0; t_allowed < 1000; t_allowed++)
    {
        // Built before the hook is set, so the fixture's own allocations neither fail nor count.
        Input t_input(EverythingBytes());
        Everything t_record = {};
        s_allowed = t_allowed;
        // With s_allowed at 2, two requests pass and the third fails, as do the later ones, since
        // the counter goes on below zero. The error therefore has to become pending while no
        // memory can be had. The lambda captures nothing, which lets it serve as a plain function;
        // that is why the counter is static.
        ZVMemorySetFailureHook([](size_t) { return s_allowed-- <= 0; });
        bool t_read = ZVPickleRead(t_input, &kEverything, &t_record);
        // Taken out at once, before the checks allocate anything for themselves.
        ZVMemorySetFailureHook(nullptr);
        if (t_read)
        {
            // Past the last allocation the read succeeds.
            EXPECT_GT(t_allowed, 10);
            ZVPickleRelease(&kEverything, &t_record);
            break;
        }
        ZVErrorRef t_error;
        ASSERT_TRUE(ZVErrorCatch(t_error)) << t_allowed;
        // Compared by identity with the shared type, so a refusal for another reason, such as
        // malformed data, would not pass for a lack of memory.
        EXPECT_EQ(ZVErrorGetTypeInfo(t_error), kZVOutOfMemoryErrorTypeInfo) << t_allowed;
        ZVValueRelease(t_error);
        EXPECT_TRUE(IsReleased(t_record)) << t_allowed;
    }
}
} // namespace
