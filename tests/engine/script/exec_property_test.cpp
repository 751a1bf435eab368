/*
 * Drives property rows in both directions between script values and the fields of a native Target.
 * StoreText makes a string value and stores it, which converts it to the row's type and passes it
 * to the row's setter; FetchText runs the getter and converts the result to text. A refused store
 * shows as a false return, usually with a line in the global g_exec_errors, and leaves the target
 * as it was. That list outlives a test, so the fixture clears it before and after each one, and a
 * test clears it between two refusals it wants to tell apart. The last test calls the list
 * decoders directly, without a row.
 */
#include "engine/script/property_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "foundation/array.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"

namespace
{
// A null character pointer becomes "", because building a std::string from null is undefined.
std::string Text(ZVStringRef p_string)
{
    const char *t_chars = ZVStringGetCString(p_string);
    return t_chars != nullptr ? t_chars : "";
}

std::string ErrorText()
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!g_exec_errors.CopyAsString(t_text.Out()))
        return "<none>";
    return Text(t_text);
}

// The value holds its own reference to the string, so the creating reference is dropped here and
// the caller ends the value with ZVExecValueRelease.
ZVExecValue StringValue(const char *p_text)
{
    ZVStringRef t_string;
    EXPECT_TRUE(ZVStringCreateWithCString(p_text, t_string));
    ZVExecValue t_value = ZVExecValueMakeString(t_string);
    ZVValueRelease(t_string);
    return t_value;
}

// What the accessors below read and write: the target every row is given.
struct Target
{
    // The defaults 7, 9 and 5 are not zero, so a test can tell an untouched field from one that
    // was overwritten with zero.
    int32_t integer = 7;
    uint32_t unsigned_integer = 9;
    bool has_optional = true;
    int32_t optional = 5;
    bool mixed = false;
    uint32_t set = 0;
    int32_t enumeration = 0;
    ZVRectangle32 rectangle = {0, 0, 0, 0};
    ZVPoint32 point = {0, 0};
    std::vector<int32_t> integers;
    std::vector<std::string> strings;
    std::vector<ZVPoint> points;
    // Owned by the target: a test may create it, GetArray hands out extra references, and TearDown
    // releases this one.
    ZVArrayRef array = nullptr;
    int32_t custom = 0;
    // Counted by some setters only. SetSet, SetStrings, SetPoints and SetCustom leave it alone, so
    // tests of those rows must look at the stored value instead.
    int setter_calls = 0;
};

// The cast is unchecked, so each accessor relies on being handed the address of a Target, which
// the fixture does by passing &m_target.
Target &Of(void *p_target)
{
    return *static_cast<Target *>(p_target);
}

void GetInteger(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Of(p_target).integer;
}
void SetInteger(ZVExecContext &, void *p_target, int32_t p_value)
{
    Of(p_target).integer = p_value;
    Of(p_target).setter_calls++;
}
void GetMixedInteger(ZVExecContext &, void *p_target, bool &r_mixed, int32_t &r_value)
{
    r_mixed = Of(p_target).mixed;
    r_value = Of(p_target).integer;
}
void GetUnsigned(ZVExecContext &, void *p_target, uint32_t &r_value)
{
    r_value = Of(p_target).unsigned_integer;
}
void SetUnsigned(ZVExecContext &, void *p_target, uint32_t p_value)
{
    Of(p_target).unsigned_integer = p_value;
    Of(p_target).setter_calls++;
}
// The pointer arrives aimed at storage for the number. A present value is written through it; an
// absent one is reported by setting the pointer itself to null.
void GetOptional(ZVExecContext &, void *p_target, int32_t *&x_value)
{
    if (Of(p_target).has_optional)
        *x_value = Of(p_target).optional;
    else
        x_value = nullptr;
}
// Null means "no value". In that case the old number stays in the field and has_optional alone
// says that it no longer counts.
void SetOptional(ZVExecContext &, void *p_target, int32_t *p_value)
{
    Of(p_target).has_optional = p_value != nullptr;
    if (p_value != nullptr)
        Of(p_target).optional = *p_value;
    Of(p_target).setter_calls++;
}
void GetSet(ZVExecContext &, void *p_target, uint32_t &r_value)
{
    r_value = Of(p_target).set;
}
void SetSet(ZVExecContext &, void *p_target, uint32_t p_value)
{
    Of(p_target).set = p_value;
}
void GetEnum(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Of(p_target).enumeration;
}
void SetEnum(ZVExecContext &, void *p_target, int32_t p_value)
{
    Of(p_target).enumeration = p_value;
    Of(p_target).setter_calls++;
}
void GetRect32(ZVExecContext &, void *p_target, ZVRectangle32 &r_value)
{
    r_value = Of(p_target).rectangle;
}
void SetRect32(ZVExecContext &, void *p_target, ZVRectangle32 p_value)
{
    Of(p_target).rectangle = p_value;
    Of(p_target).setter_calls++;
}
void SetPoint32(ZVExecContext &, void *p_target, ZVPoint32 p_value)
{
    Of(p_target).point = p_value;
    Of(p_target).setter_calls++;
}
// The array passes to the caller, as nothing here keeps a pointer to it. One element more than
// needed is allocated so that an empty list does not ask for zero elements; r_count still gives
// the true size. ASSERT_TRUE returns from the function on failure, which works here because the
// accessor returns void.
void GetIntegers(ZVExecContext &, void *p_target, uint32_t &r_count, int32_t *&r_elements)
{
    const std::vector<int32_t> &t_source = Of(p_target).integers;
    r_count = uint32_t(t_source.size());
    ASSERT_TRUE(ZVMemoryNewArray(t_source.size() + 1, r_elements));
    std::copy(t_source.begin(), t_source.end(), r_elements);
}
// The elements are copied, so the target does not depend on how long the caller keeps its array.
void SetIntegers(ZVExecContext &, void *p_target, uint32_t p_count, int32_t *p_elements)
{
    Of(p_target).integers.assign(p_elements, p_elements + p_count);
    Of(p_target).setter_calls++;
}
// Stores copies of the characters rather than the references, so nothing has to be retained or
// released later.
void SetStrings(ZVExecContext &, void *p_target, uint32_t p_count, ZVStringRef *p_elements)
{
    Of(p_target).strings.clear();
    for (uint32_t i = 0; i < p_count; i++)
        Of(p_target).strings.push_back(Text(p_elements[i]));
}
void GetPoints(ZVExecContext &, void *p_target, uint32_t &r_count, ZVPoint *&r_elements)
{
    const std::vector<ZVPoint> &t_source = Of(p_target).points;
    r_count = uint32_t(t_source.size());
    ASSERT_TRUE(ZVMemoryNewArray(t_source.size() + 1, r_elements));
    std::copy(t_source.begin(), t_source.end(), r_elements);
}
void SetPoints(ZVExecContext &, void *p_target, uint32_t p_count, ZVPoint *p_elements)
{
    Of(p_target).points.assign(p_elements, p_elements + p_count);
}
// Retains before returning, so that the caller's release leaves the target's own reference in
// place.
void GetArray(ZVExecContext &, void *p_target, ZVArrayRef &r_value)
{
    r_value = Of(p_target).array != nullptr ? ZVValueRetain(Of(p_target).array) : nullptr;
}
// r_native is raw storage whose size comes from the sizeof(int32_t) in kBracketedType; the two
// must agree.
void GetCustom(ZVExecContext &, void *p_target, void *r_native)
{
    *static_cast<int32_t *>(r_native) = Of(p_target).custom;
}
void SetCustom(ZVExecContext &, void *p_target, void *p_native)
{
    Of(p_target).custom = *static_cast<int32_t *>(p_native);
}

// A custom type whose text is the number in brackets; each free is counted through a global.
int s_custom_frees = 0;
// Needs both brackets and at least one character between them, so "[]" is refused by its length of
// 2. For "[42]" the substring starts at 1 and is 4 - 2 = 2 long, which gives "42". A refusal is
// reported through the context's status, and r_native is then left unwritten.
void ParseBracketed(ZVExecContext &x_context, ZVStringRef p_text, void *r_native)
{
    std::string t_text = Text(p_text);
    if (t_text.size() < 3 || t_text.front() != '[' || t_text.back() != ']')
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    *static_cast<int32_t *>(r_native) = std::stoi(t_text.substr(1, t_text.size() - 2));
}
void FormatBracketed(ZVExecContext &, void *p_native, ZVStringRef &r_text)
{
    std::string t_text = "[" + std::to_string(*static_cast<int32_t *>(p_native)) + "]";
    ZVStringCreateWithCString(t_text.c_str(), r_text);
}
// An int32_t holds nothing to give back, so the count is the whole effect; the test uses it to see
// how often the engine frees a native value.
void FreeBracketed(ZVExecContext &, void *)
{
    s_custom_frees++;
}

const ZVExecCustomTypeInfo kBracketedType = {"test.bracketed", sizeof(int32_t), ParseBracketed, FormatBracketed,
                                             FreeBracketed};

// The number is a bit position, not a mask: "network" at 1 contributes 2, and "process" at 2
// contributes 4.
const ZVExecSetTypeElement kAccessElements[] = {{"disk", 0}, {"network", 1}, {"process", 2}};
const ZVExecSetTypeInfo kAccessSet = {"test.access", 3, kAccessElements};

// The flag marks a name that is written but not accepted as input. "center" and "middle" share the
// value 1, so formatting 1 has to choose between them, and the unflagged "center" is expected.
const ZVExecEnumTypeElement kAlignElements[] = {
    {"left", 0, false}, {"center", 1, false}, {"middle", 1, true}, {"right", 2, false}, {"justify", 3, true}};
// The count is given by hand and must follow the number of rows in the table, as with the 3 in
// kAccessSet.
const ZVExecEnumTypeInfo kAlignEnum = {"test.align", 5, kAlignElements};

// Fills in what the tests vary and fixes the rest. A null getter or setter makes a row that goes
// one way only, and p_type_info is needed for the set, enumeration and custom types, which are
// described by a table or by callbacks.
ZVPropertyInfo Row(ZVPropertyType p_type, ZVPropertyAccessor p_getter, ZVPropertyAccessor p_setter,
                   const void *p_type_info = nullptr)
{
    return ZVPropertyInfo{1, false, p_type, p_type_info, p_getter, p_setter, false, false, 0};
}

class ExecPropertyTest : public ::testing::Test
{
  protected:
    void SetUp() override { g_exec_errors.Clear(); }
    // In most tests m_target.array is still null here, so the release is also called with null.
    void TearDown() override
    {
        g_exec_errors.Clear();
        ZVValueRelease(m_target.array);
        ZVExecFinalizeGlobals();
    }

    // Each access starts from a normal status, as a statement does.
    std::string FetchText(const ZVPropertyInfo &p_row)
    {
        m_context.SetStatus(kZVExecStatusNormal);
        ZVExecValue t_value;
        EXPECT_TRUE(ZVExecFetchProperty(m_context, &p_row, &m_target, t_value));
        ZVStringRef t_string = nullptr;
        // The conversion consumes the reference held by t_value, so the string is all that is left
        // to release.
        EXPECT_TRUE(ZVExecTypeConvert(m_context, t_value.type, &t_value, kZVExecValueTypeStringRef, &t_string));
        std::string t_text = Text(t_string);
        ZVValueRelease(t_string);
        return t_text;
    }

    // Storing does not take over the value, so it is released whether or not the store succeeded.
    bool StoreText(const ZVPropertyInfo &p_row, const char *p_text)
    {
        m_context.SetStatus(kZVExecStatusNormal);
        ZVExecValue t_value = StringValue(p_text);
        bool t_stored = ZVExecStoreProperty(m_context, &p_row, &m_target, t_value);
        ZVExecValueRelease(t_value);
        return t_stored;
    }

    ZVExecContext m_context{nullptr, nullptr, nullptr};
    Target m_target;
};

// 40000 fits the int32_t that SetInteger takes but exceeds 32767, so the refusal has to come from
// the row's type and not from the accessor. The untouched 7 and the call count of 0 show that the
// setter was not reached.
TEST_F(ExecPropertyTest, SixteenBitIntegersOutOfRangeAreRefusedBeforeTheSetter)
{
    ZVPropertyInfo t_signed =
        Row(kZVPropertyTypeInt16, ZVPropertyAccessorOf(GetInteger), ZVPropertyAccessorOf(SetInteger));
    EXPECT_FALSE(StoreText(t_signed, "40000"));
    EXPECT_EQ(m_context.GetStatus(), kZVExecStatusError);
    EXPECT_EQ(ErrorText(), "453,0,0");
    EXPECT_EQ(m_target.integer, 7);
    EXPECT_EQ(m_target.setter_calls, 0);

    g_exec_errors.Clear();
    m_context.SetStatus(kZVExecStatusNormal);
    // The lowest sixteen-bit value belongs to the range, which an off-by-one check would miss.
    EXPECT_TRUE(StoreText(t_signed, "-32768"));
    EXPECT_EQ(m_target.integer, -32768);
    EXPECT_EQ(FetchText(t_signed), "-32768");

    ZVPropertyInfo t_unsigned =
        Row(kZVPropertyTypeUInt16, ZVPropertyAccessorOf(GetUnsigned), ZVPropertyAccessorOf(SetUnsigned));
    // One past the largest unsigned sixteen-bit value, 65535.
    EXPECT_FALSE(StoreText(t_unsigned, "65536"));
    EXPECT_EQ(ErrorText(), "453,0,0");
    EXPECT_EQ(m_target.unsigned_integer, 9u);

    // A text that is no number fails the conversion: no line, the caller adds its own.
    g_exec_errors.Clear();
    m_context.SetStatus(kZVExecStatusNormal);
    EXPECT_FALSE(StoreText(t_signed, "abc"));
    EXPECT_TRUE(g_exec_errors.IsEmpty());
    // The one call is the earlier store of -32768; neither "40000" nor "abc" added another.
    EXPECT_EQ(m_target.setter_calls, 1);
}

TEST_F(ExecPropertyTest, OptionalValuesPassNothingForEmptyAndReadEmptyWhenAbsent)
{
    ZVPropertyInfo t_row =
        Row(kZVPropertyTypeOptionalInt16, ZVPropertyAccessorOf(GetOptional), ZVPropertyAccessorOf(SetOptional));
    // Built as a general value reference rather than through StoreText, so the empty string
    // arrives without the string kind on its slot.
    ZVExecValue t_empty = ZVExecValueMakeValueRef(kZVEmptyString);
    ASSERT_TRUE(ZVExecStoreProperty(m_context, &t_row, &m_target, t_empty));
    ZVExecValueRelease(t_empty);
    EXPECT_FALSE(m_target.has_optional);
    EXPECT_EQ(m_target.setter_calls, 1);
    // SetOptional received null and cleared has_optional, so GetOptional now nulls its pointer and
    // the fetch turns that into empty text.
    EXPECT_EQ(FetchText(t_row), "");

    EXPECT_TRUE(StoreText(t_row, "12"));
    EXPECT_TRUE(m_target.has_optional);
    EXPECT_EQ(m_target.optional, 12);
    EXPECT_EQ(FetchText(t_row), "12");
    // The optional form keeps the range of its base type: 70000 is refused although any text or
    // none may be stored.
    EXPECT_FALSE(StoreText(t_row, "70000"));
    EXPECT_EQ(ErrorText(), "453,0,0");
}

TEST_F(ExecPropertyTest, MixedRangesReadAsMixed)
{
    ZVPropertyInfo t_row = Row(kZVPropertyTypeMixedInt16, ZVPropertyAccessorOf(GetMixedInteger),
                               ZVPropertyAccessorOf(SetInteger));
    EXPECT_EQ(FetchText(t_row), "7");
    m_target.mixed = true;
    // The getter still delivers 7 along with the flag; the flag wins and the number is ignored.
    EXPECT_EQ(FetchText(t_row), "mixed");
    // Storing uses the plain integer setter, so a range that is still flagged as mixed can be
    // given one value.
    EXPECT_TRUE(StoreText(t_row, "3"));
    EXPECT_EQ(m_target.integer, 3);
}

TEST_F(ExecPropertyTest, SetsMatchTagsExactlyAndFormatInRowOrder)
{
    ZVPropertyInfo t_row =
        Row(kZVPropertyTypeSet, ZVPropertyAccessorOf(GetSet), ZVPropertyAccessorOf(SetSet), &kAccessSet);
    struct Case
    {
        const char *text;
        uint32_t set;
    };
    // "disk,network" gives bits 0 and 1, so 1 + 2 = 3. A tag that is unknown or differs in case is
    // skipped without failing the store: "process,bogus,disk" gives 4 + 1 = 5.
    const Case t_cases[] = {{"disk,network", 3}, {"Disk", 0}, {"", 0}, {"process,bogus,disk", 5}};
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.text);
        // Starts with bits that no case expects, so a result of 0 proves that the setter ran.
        m_target.set = 0xFF;
        ASSERT_TRUE(StoreText(t_row, t_case.text));
        EXPECT_EQ(m_target.set, t_case.set);
    }
    m_target.set = 5;
    // The tags follow the order of kAccessElements, not the order in which a script wrote them.
    EXPECT_EQ(FetchText(t_row), "disk,process");
}

TEST_F(ExecPropertyTest, EnumerationsMatchCaselesslyAndSkipOutputOnlyRows)
{
    ZVPropertyInfo t_row =
        Row(kZVPropertyTypeEnum, ZVPropertyAccessorOf(GetEnum), ZVPropertyAccessorOf(SetEnum), &kAlignEnum);
    ASSERT_TRUE(StoreText(t_row, "CENTER"));
    EXPECT_EQ(m_target.enumeration, 1);
    // The text comes from the table, so the capitals that were stored are not kept.
    EXPECT_EQ(FetchText(t_row), "center");

    // "justify" is in the table but flagged as output only, so it is refused like an unknown name,
    // and the setter count stays at the 1 from "CENTER".
    EXPECT_FALSE(StoreText(t_row, "justify"));
    EXPECT_EQ(ErrorText(), "855,0,0");
    EXPECT_EQ(m_target.enumeration, 1);
    EXPECT_EQ(m_target.setter_calls, 1);

    // The output-only row still names its value when formatting.
    m_target.enumeration = 3;
    EXPECT_EQ(FetchText(t_row), "justify");
}

TEST_F(ExecPropertyTest, WideRectanglesAndPointsUseTheirTextForms)
{
    ZVPropertyInfo t_rect =
        Row(kZVPropertyTypeRectangle32, ZVPropertyAccessorOf(GetRect32), ZVPropertyAccessorOf(SetRect32));
    // The text holds edges while the struct holds sizes: width is 100010 - 100000 = 10 and height
    // is 22 - 2 = 20. The value 100000 would not fit a sixteen-bit rectangle.
    ASSERT_TRUE(StoreText(t_rect, "100000,2,100010,22"));
    EXPECT_EQ(m_target.rectangle.x, 100000);
    EXPECT_EQ(m_target.rectangle.y, 2);
    EXPECT_EQ(m_target.rectangle.width, 10);
    EXPECT_EQ(m_target.rectangle.height, 20);
    EXPECT_EQ(FetchText(t_rect), "100000,2,100010,22");
    EXPECT_FALSE(StoreText(t_rect, "1,2,3"));
    EXPECT_EQ(ErrorText(), "854,0,0");

    // Right and bottom do not overflow for a rectangle at the far edge.
    m_target.rectangle = {INT32_MAX, 0, INT32_MAX, 1};
    // The right edge is 2147483647 + 2147483647 = 4294967294, beyond int32_t, so the sum must be
    // formed in a wider type.
    EXPECT_EQ(FetchText(t_rect), "2147483647,0,4294967294,1");

    // Removes the rectangle's line, so that the text compared below is the point's alone.
    g_exec_errors.Clear();
    m_context.SetStatus(kZVExecStatusNormal);
    // This row has no getter, so the test reads the target's field directly.
    ZVPropertyInfo t_point = Row(kZVPropertyTypePoint32, nullptr, ZVPropertyAccessorOf(SetPoint32));
    ASSERT_TRUE(StoreText(t_point, "-5,6"));
    EXPECT_EQ(m_target.point.x, -5);
    EXPECT_EQ(m_target.point.y, 6);
    EXPECT_FALSE(StoreText(t_point, "x"));
    EXPECT_EQ(ErrorText(), "853,0,0");
}

TEST_F(ExecPropertyTest, IntegerListsRoundTripAndBadPiecesRefuseTheWholeList)
{
    ZVPropertyInfo t_lines =
        Row(kZVPropertyTypeLinesOfInteger, ZVPropertyAccessorOf(GetIntegers), ZVPropertyAccessorOf(SetIntegers));
    ZVPropertyInfo t_items =
        Row(kZVPropertyTypeItemsOfInteger, ZVPropertyAccessorOf(GetIntegers), ZVPropertyAccessorOf(SetIntegers));
    // Both rows share their accessors and differ in the delimiter, so a list stored with commas
    // can be read back with line breaks. The empty middle piece counts as 0.
    ASSERT_TRUE(StoreText(t_items, "1,,3"));
    EXPECT_EQ(m_target.integers, (std::vector<int32_t>{1, 0, 3}));
    EXPECT_EQ(FetchText(t_lines), "1\n0\n3");
    EXPECT_EQ(FetchText(t_items), "1,0,3");

    // Pieces are checked before the setter is called, so "x" does not leave the target with half a
    // list.
    EXPECT_FALSE(StoreText(t_items, "1,x,3"));
    EXPECT_EQ(ErrorText(), "453,0,0");
    EXPECT_EQ(m_target.integers, (std::vector<int32_t>{1, 0, 3}));

    m_target.integers.clear();
    // The getter reports a count of 0 with a non-null array, and the result is empty text, not
    // "0".
    EXPECT_EQ(FetchText(t_items), "");
}

TEST_F(ExecPropertyTest, PointListsWriteBreaksAsEmptyLines)
{
    ZVPropertyInfo t_row =
        Row(kZVPropertyTypeLinesOfPoint, ZVPropertyAccessorOf(GetPoints), ZVPropertyAccessorOf(SetPoints));
    // A point with both coordinates at kZVPointBreakCoordinate is a gap between groups of points,
    // not a position; it is written as an empty line.
    m_target.points = {{1, 2}, {kZVPointBreakCoordinate, kZVPointBreakCoordinate}, {3, 4}};
    EXPECT_EQ(FetchText(t_row), "1,2\n\n3,4");
    ASSERT_TRUE(StoreText(t_row, "5,6\n7,8"));
    ASSERT_EQ(m_target.points.size(), 2u);
    EXPECT_EQ(m_target.points[1].x, 7);
    EXPECT_EQ(m_target.points[1].y, 8);
}

TEST_F(ExecPropertyTest, StringListsKeepATrailingEmptyLine)
{
    ZVPropertyInfo t_row = Row(kZVPropertyTypeLinesOfString, nullptr, ZVPropertyAccessorOf(SetStrings));
    // Each line break separates two strings, so the last one opens a third, empty string.
    ASSERT_TRUE(StoreText(t_row, "a\nb\n"));
    EXPECT_EQ(m_target.strings, (std::vector<std::string>{"a", "b", ""}));
}

TEST_F(ExecPropertyTest, AnAbsentArrayReadsAsTheEmptyString)
{
    ZVPropertyInfo t_row = Row(kZVPropertyTypeArray, ZVPropertyAccessorOf(GetArray), nullptr);
    ZVExecValue t_value;
    // With no array in the target the getter returns null, and the fetch puts a string in the
    // slot; callers cannot assume the array kind from the row's type.
    ASSERT_TRUE(ZVExecFetchProperty(m_context, &t_row, &m_target, t_value));
    EXPECT_EQ(t_value.type, kZVExecValueTypeStringRef);
    EXPECT_TRUE(ZVStringIsEmpty(t_value.stringref_value));
    // The slot is used again below, so what it holds has to be released first.
    ZVExecValueRelease(t_value);

    ASSERT_TRUE(ZVArrayCreateMutable(m_target.array));
    ASSERT_TRUE(ZVExecFetchProperty(m_context, &t_row, &m_target, t_value));
    EXPECT_EQ(t_value.type, kZVExecValueTypeArrayRef);
    ZVExecValueRelease(t_value);

    // A read-only row refuses a store.
    EXPECT_FALSE(StoreText(t_row, "x"));
}

TEST_F(ExecPropertyTest, CustomValuesAreParsedFormattedAndFreedOnce)
{
    ZVPropertyInfo t_row =
        Row(kZVPropertyTypeCustom, ZVPropertyAccessorOf(GetCustom), ZVPropertyAccessorOf(SetCustom), &kBracketedType);
    // The counter is a global and keeps its value between tests.
    s_custom_frees = 0;
    ASSERT_TRUE(StoreText(t_row, "[42]"));
    EXPECT_EQ(m_target.custom, 42);
    // The parsed native value is freed once, after SetCustom has copied the number out of it.
    EXPECT_EQ(s_custom_frees, 1);
    EXPECT_EQ(FetchText(t_row), "[42]");
    // Fetching fills a second native value through the getter and frees it after formatting.
    EXPECT_EQ(s_custom_frees, 2);
    // A text the type cannot parse reaches no setter and frees nothing.
    EXPECT_FALSE(StoreText(t_row, "42"));
    EXPECT_EQ(m_target.custom, 42);
    EXPECT_EQ(s_custom_frees, 2);
}

TEST_F(ExecPropertyTest, ListDecodersTreatEmptyPiecesAndTrailingDelimitersByKind)
{
    ZVAutoRelease<ZVStringRef> t_text;
    ASSERT_TRUE(ZVStringCreateWithCString("a,b,", t_text.Out()));
    uint32_t t_count;
    ZVStringRef *t_strings;
    // Strings keep the piece after the last delimiter, so "a,b," has three.
    ASSERT_TRUE(ZVExecParseStringList(t_text, ',', t_count, t_strings));
    ASSERT_EQ(t_count, 3u);
    EXPECT_EQ(Text(t_strings[2]), "");
    // The elements are references themselves, so freeing needs the count. The real and point lists
    // below hold plain data, and deleting the array is enough.
    ZVExecStringListFree(t_strings, t_count);

    ZVAutoRelease<ZVStringRef> t_numbers;
    ASSERT_TRUE(ZVStringCreateWithCString("1.5,,2,", t_numbers.Out()));
    double *t_reals;
    // Numbers treat a trailing delimiter as the end of the list: "1.5,,2," gives three values, not
    // four, while the empty piece in the middle still counts as 0.
    ASSERT_TRUE(ZVExecParseRealList(t_numbers, ',', t_count, t_reals));
    ASSERT_EQ(t_count, 3u);
    EXPECT_EQ(t_reals[0], 1.5);
    EXPECT_EQ(t_reals[1], 0.0);
    EXPECT_EQ(t_reals[2], 2.0);
    ZVMemoryDeleteArray(t_reals);

    ZVAutoRelease<ZVStringRef> t_points;
    ASSERT_TRUE(ZVStringCreateWithCString("1,2;;3,4", t_points.Out()));
    ZVPoint *t_point_list;
    // The points are separated by a semicolon here, since the comma already separates x from y.
    // The empty piece becomes a break rather than the point 0,0.
    ASSERT_TRUE(ZVExecParsePointList(t_points, ';', t_count, t_point_list));
    ASSERT_EQ(t_count, 3u);
    EXPECT_EQ(t_point_list[1].x, kZVPointBreakCoordinate);
    EXPECT_EQ(t_point_list[2].y, 4);
    ZVMemoryDeleteArray(t_point_list);

    const double t_values[] = {1.5, -2.0};
    ZVAutoRelease<ZVStringRef> t_formatted;
    // Reals are written with six digits after the point, and the delimiter stands between elements
    // with none at the end.
    ASSERT_TRUE(ZVExecFormatRealList(t_values, 2, '\n', t_formatted.Out()));
    EXPECT_EQ(Text(t_formatted), "1.500000\n-2.000000");
}
} // namespace
