// Arrays: exact and caseless keys, table growth and shrinking, key paths, copy on write, and the value
// behaviour (equality, description) that other tables rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/array.h"
#include "foundation/array_private.h"
#include "foundation/array_slots.h"
#include "foundation/error.h"
#include "foundation/memory_private.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"
#include "foundation/string_private.h"

namespace
{
// A test owns what it makes through these holders.
class ArrayTest : public ::testing::Test
{
  protected:
    ~ArrayTest() override
    {
        for (ZVValueRef t_value : m_owned)
            ZVValueRelease(t_value);
    }

    ZVNameRef Name(const char *p_text)
    {
        ZVNameRef t_name = nullptr;
        EXPECT_TRUE(ZVNameCreateWithNativeChars(p_text, static_cast<uint32_t>(std::strlen(p_text)), t_name));
        m_owned.push_back(t_name);
        return t_name;
    }

    ZVNumberRef Number(int32_t p_value)
    {
        ZVNumberRef t_number = nullptr;
        EXPECT_TRUE(ZVNumberCreateWithInteger(p_value, t_number));
        m_owned.push_back(t_number);
        return t_number;
    }

    ZVStringRef String(const char *p_text)
    {
        ZVStringRef t_string = nullptr;
        EXPECT_TRUE(ZVStringCreateWithCString(p_text, t_string));
        m_owned.push_back(t_string);
        return t_string;
    }

    ZVArrayRef Mutable()
    {
        ZVArrayRef t_array = nullptr;
        EXPECT_TRUE(ZVArrayCreateMutable(t_array));
        m_owned.push_back(t_array);
        return t_array;
    }

    // Takes ownership of a value the test made itself.
    template <typename T> T Own(T p_value)
    {
        m_owned.push_back(p_value);
        return p_value;
    }

    int32_t FetchInteger(ZVArrayRef p_array, bool p_case_sensitive, const char *p_key)
    {
        ZVValueRef t_value;
        if (!ZVArrayFetchValue(p_array, p_case_sensitive, Name(p_key), t_value))
            return -1;
        return ZVNumberFetchAsInteger(static_cast<ZVNumberRef>(t_value));
    }

    // The key's name and the frame a text stored under it lies in (its length word, bytes and the text's
    // tag), as the array's builder of framed texts matches entries; r_head is the frame's bytes.
    ZVArrayFramedKey FramedKey(const std::string &p_key, std::string &r_head)
    {
        r_head = std::string(1, '\0') + char(p_key.size()) + p_key + 'T';
        ZVArrayFramedKey t_frame = {Name(p_key.c_str()), uint32_t(r_head.size()), {}, {}};
        memcpy(t_frame.words, r_head.data(), r_head.size());
        memset(t_frame.mask, 0xFF, r_head.size());
        return t_frame;
    }

    std::string Describe(ZVValueRef p_value)
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (!ZVValueCopyDescription(p_value, t_text.Out()))
            return "<failed>";
        return ZVStringGetCString(t_text);
    }

    std::vector<ZVValueRef> m_owned;
};

TEST_F(ArrayTest, CaselessStoreReplacesTheValueAndKeepsTheFirstKey)
{
    ZVArrayRef t_array = Mutable();
    ASSERT_TRUE(ZVArrayStoreValue(t_array, false, Name("Foo"), Number(1)));
    ASSERT_TRUE(ZVArrayStoreValue(t_array, false, Name("foo"), Number(2)));
    EXPECT_EQ(ZVArrayGetCount(t_array), 1u);

    uint32_t t_position = 0;
    ZVNameRef t_key;
    ZVValueRef t_value;
    ASSERT_TRUE(ZVArrayIterate(t_array, t_position, t_key, t_value));
    EXPECT_EQ(t_key, Name("Foo"));
    EXPECT_EQ(ZVNumberFetchAsInteger(static_cast<ZVNumberRef>(t_value)), 2);

    EXPECT_EQ(FetchInteger(t_array, false, "FOO"), 2);
    EXPECT_EQ(FetchInteger(t_array, true, "FOO"), -1);
    EXPECT_FALSE(ZVErrorIsPending());
}

TEST_F(ArrayTest, ExactStoreKeepsKeysThatDifferInCaseApart)
{
    ZVArrayRef t_array = Mutable();
    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, Name("Foo"), Number(1)));
    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, Name("foo"), Number(2)));
    EXPECT_EQ(ZVArrayGetCount(t_array), 2u);
    EXPECT_EQ(FetchInteger(t_array, true, "Foo"), 1);
    EXPECT_EQ(FetchInteger(t_array, true, "foo"), 2);

    // Removing one exactly leaves the other findable either way.
    ASSERT_TRUE(ZVArrayRemoveValue(t_array, true, Name("Foo")));
    EXPECT_EQ(ZVArrayGetCount(t_array), 1u);
    EXPECT_EQ(FetchInteger(t_array, false, "FOO"), 2);
}

TEST_F(ArrayTest, TableGrowsWhenFullAndShrinksTwoStepsBelowItsLoad)
{
    ZVArrayRef t_array = Mutable();
    EXPECT_EQ(ZVArrayGetCapacity(t_array), 0u);
    std::vector<ZVNameRef> t_keys;
    for (int i = 0; i < 20; i++)
        t_keys.push_back(Name(("key" + std::to_string(i)).c_str()));

    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(ZVArrayStoreValue(t_array, true, t_keys[i], Number(i)));
    EXPECT_EQ(ZVArrayGetCapacity(t_array), 3u);
    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, t_keys[3], Number(3)));
    EXPECT_EQ(ZVArrayGetCapacity(t_array), 7u);

    for (int i = 4; i < 20; i++)
        ASSERT_TRUE(ZVArrayStoreValue(t_array, true, t_keys[i], Number(i)));
    EXPECT_EQ(ZVArrayGetCapacity(t_array), 41u);

    // At capacity 41 the table shrinks once the count falls below the load limit two steps down (11).
    for (int i = 0; i < 9; i++)
        ASSERT_TRUE(ZVArrayRemoveValue(t_array, true, t_keys[i]));
    EXPECT_EQ(ZVArrayGetCount(t_array), 11u);
    EXPECT_EQ(ZVArrayGetCapacity(t_array), 41u);
    ASSERT_TRUE(ZVArrayRemoveValue(t_array, true, t_keys[9]));
    EXPECT_EQ(ZVArrayGetCapacity(t_array), 13u);

    for (int i = 10; i < 20; i++)
    {
        ZVValueRef t_value;
        ASSERT_TRUE(ZVArrayFetchValue(t_array, true, t_keys[i], t_value));
        EXPECT_EQ(ZVNumberFetchAsInteger(static_cast<ZVNumberRef>(t_value)), i);
    }
}

// A table grows once its entries reach the capacity before its own (about 0.62 of it), and from 1,468,927
// slots fills to four fifths: a million keys take 1,468,927 slots. Such a table, full to its limit, stays
// whole when the next cannot be had, and gives back each key and value once when it is released (the order of the release only just fits behind the
// pairs gathered in it).
TEST_F(ArrayTest, LargestTablesFillToFourFifthsBeforeTheyGrow)
{
    constexpr int32_t kCount = 1175141;
    ZVNumberRef t_shared = Number(7);
    ZVArrayRef t_array = nullptr;
    ASSERT_TRUE(ZVArrayCreateMutable(t_array));
    std::vector<std::pair<uint32_t, uint32_t>> t_fullest; // capacity, most entries held at it
    for (int32_t i = 1; i <= kCount; i++)
    {
        ASSERT_TRUE(ZVArrayStoreValueAtIndex(t_array, i, t_shared));
        uint32_t t_capacity = ZVArrayGetCapacity(t_array);
        if (t_fullest.empty() || t_fullest.back().first != t_capacity)
            t_fullest.emplace_back(t_capacity, 0);
        t_fullest.back().second = ZVArrayGetCount(t_array);
        if (i == 1000000)
            EXPECT_EQ(t_capacity, 1468927u);
    }
    // Every capacity was held until the count reached its limit.
    const std::vector<std::pair<uint32_t, uint32_t>> t_expected = {
        {3, 3},           {7, 6},           {13, 11},         {23, 19},         {41, 32},
        {71, 52},         {127, 85},        {191, 118},       {251, 155},       {383, 237},
        {631, 390},       {1087, 672},      {1723, 1065},     {2803, 1732},     {4523, 2795},
        {7351, 4543},     {11959, 7391},    {19447, 12019},   {31231, 19302},   {50683, 31324},
        {81919, 50629},   {132607, 81956},  {214519, 132580}, {346607, 214215}, {561109, 346784},
        {907759, 561026}, {1468927, 1175141},
    };
    EXPECT_EQ(t_fullest, t_expected);

    // With no memory for the next table (38 MB), the key past the limit is refused with the error pending,
    // and the table keeps every entry.
    ZVMemorySetFailureHook([](size_t p_size) { return p_size >= size_t(2376191) * sizeof(__ZVArrayEntry); });
    EXPECT_FALSE(ZVArrayStoreValueAtIndex(t_array, kCount + 1, t_shared));
    ZVMemorySetFailureHook(nullptr);
    EXPECT_TRUE(ZVErrorIsPending());
    ZVErrorReset();
    EXPECT_EQ(ZVArrayGetCapacity(t_array), 1468927u);
    EXPECT_EQ(ZVArrayGetCount(t_array), uint32_t(kCount));
    ZVValueRef t_value = nullptr;
    EXPECT_TRUE(ZVArrayFetchValueAtIndex(t_array, kCount, t_value));
    EXPECT_FALSE(ZVArrayFetchValueAtIndex(t_array, kCount + 1, t_value));

    ZVValueRelease(t_array);
    EXPECT_FALSE(ZVErrorIsPending());
    EXPECT_EQ(ZVValueGetRetainCount(t_shared), 1u);
    EXPECT_EQ(ZVNameLookupIndex(1), nullptr);
    EXPECT_EQ(ZVNameLookupIndex(kCount - 1), nullptr);
}

// In a full table of three, removing one key leaves a tombstone: the others must still be found past
// it, and a new key takes it without the table growing.
TEST_F(ArrayTest, RemovedSlotIsPassedOverAndReused)
{
    ZVArrayRef t_array = Mutable();
    const char *t_names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(ZVArrayStoreValue(t_array, true, Name(t_names[i]), Number(i)));
    ASSERT_TRUE(ZVArrayRemoveValue(t_array, true, Name("a")));
    EXPECT_EQ(FetchInteger(t_array, true, "b"), 1);
    EXPECT_EQ(FetchInteger(t_array, true, "c"), 2);
    EXPECT_EQ(FetchInteger(t_array, true, "a"), -1);

    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, Name("d"), Number(3)));
    EXPECT_EQ(ZVArrayGetCapacity(t_array), 3u);
    EXPECT_EQ(ZVArrayGetCount(t_array), 3u);
    EXPECT_EQ(FetchInteger(t_array, true, "d"), 3);

    // Removing what is not there changes nothing.
    ASSERT_TRUE(ZVArrayRemoveValue(t_array, true, Name("zz")));
    EXPECT_EQ(ZVArrayGetCount(t_array), 3u);
}

struct Visit
{
    std::vector<ZVNameRef> keys;
    size_t stop_after = SIZE_MAX;
};

bool RecordKey(void *p_context, ZVArrayRef, ZVNameRef p_key, ZVValueRef)
{
    Visit *t_visit = static_cast<Visit *>(p_context);
    t_visit->keys.push_back(p_key);
    return t_visit->keys.size() < t_visit->stop_after;
}

TEST_F(ArrayTest, IterationApplyAndDescriptionFollowTheSameSlotOrder)
{
    ZVArrayRef t_array = Mutable();
    const char *t_names[] = {"a", "b", "c", "d", "e", "f", "g"};
    for (int i = 0; i < 7; i++)
        ASSERT_TRUE(ZVArrayStoreValue(t_array, true, Name(t_names[i]), Number(i)));

    std::vector<ZVNameRef> t_iterated;
    std::string t_expected = "{";
    uint32_t t_position = 0;
    ZVNameRef t_key;
    ZVValueRef t_value;
    while (ZVArrayIterate(t_array, t_position, t_key, t_value))
    {
        if (!t_iterated.empty())
            t_expected += ", ";
        t_expected += ZVStringGetCString(ZVNameGetString(t_key)) + std::string(": ") + Describe(t_value);
        t_iterated.push_back(t_key);
    }
    t_expected += "}";
    EXPECT_EQ(t_iterated.size(), 7u);

    Visit t_visit;
    EXPECT_TRUE(ZVArrayApply(t_array, RecordKey, &t_visit));
    EXPECT_EQ(t_visit.keys, t_iterated);
    EXPECT_EQ(Describe(t_array), t_expected);

    Visit t_stopping;
    t_stopping.stop_after = 2;
    EXPECT_FALSE(ZVArrayApply(t_array, RecordKey, &t_stopping));
    EXPECT_EQ(t_stopping.keys.size(), 2u);
}

// Entries taken some at a time, and those of the slots read where they lie, are those ZVArrayIterate gives one
// at a time, in its order, for every size of batch and of array, removed slots passed over; only the last
// batch is short. A mutable copy still sharing its source's table gives its source's entries by slots too.
TEST_F(ArrayTest, IteratingSomeAtATimeOrBySlotsGivesTheEntriesOfIteratingOneAtATime)
{
    for (uint32_t t_size : {0u, 1u, 7u, 8u, 9u, 100u})
    {
        ZVArrayRef t_array = Mutable();
        for (uint32_t i = 0; i < t_size; i++)
            ASSERT_TRUE(ZVArrayStoreValue(t_array, true, Name(("k" + std::to_string(i)).c_str()), Number(int32_t(i))));
        for (uint32_t i = 0; i < t_size; i += 3)
            ASSERT_TRUE(ZVArrayRemoveValue(t_array, true, Name(("k" + std::to_string(i)).c_str())));
        std::vector<std::pair<ZVNameRef, ZVValueRef>> t_one;
        uint32_t t_position = 0;
        ZVNameRef t_key;
        ZVValueRef t_value;
        while (ZVArrayIterate(t_array, t_position, t_key, t_value))
            t_one.push_back({t_key, t_value});
        for (uint32_t t_batch : {1u, 3u, 8u})
        {
            std::vector<std::pair<ZVNameRef, ZVValueRef>> t_some;
            ZVNameRef t_keys[8];
            ZVValueRef t_values[8];
            t_position = 0;
            bool t_short = false;
            while (uint32_t t_got = ZVArrayIterateSome(t_array, t_position, t_keys, t_values, t_batch))
            {
                // A short batch is the last: writers stop at one without asking again.
                ASSERT_FALSE(t_short) << t_size << " entries, " << t_batch << " at a time";
                ASSERT_LE(t_got, t_batch);
                t_short = t_got < t_batch;
                for (uint32_t i = 0; i < t_got; i++)
                    t_some.push_back({t_keys[i], t_values[i]});
            }
            EXPECT_EQ(t_some, t_one) << t_size << " entries, " << t_batch << " at a time";
        }
        ZVArrayRef t_copy = nullptr;
        ASSERT_TRUE(ZVArrayMutableCopy(t_array, t_copy));
        Own(t_copy);
        for (ZVArrayRef t_each : {t_array, t_copy})
        {
            std::vector<std::pair<ZVNameRef, ZVValueRef>> t_slotted;
            uint32_t t_capacity = 0;
            const ZVArraySlot *t_slots = ZVArrayPeekSlots(t_each, t_capacity);
            EXPECT_EQ(t_slots == nullptr, t_capacity == 0);
            for (uint32_t i = 0; i < t_capacity; i++)
                if (ZVArraySlotIsLive(t_slots[i]))
                    t_slotted.push_back({ZVArraySlotKey(t_slots[i]), ZVArraySlotValue(t_slots[i])});
            EXPECT_EQ(t_slotted, t_one) << t_size << " entries" << (t_each == t_copy ? ", a sharing copy" : "");
        }
        EXPECT_TRUE(ZVArrayIsIndirect(t_copy)) << t_size << " entries";
    }
}

TEST_F(ArrayTest, DescriptionQuotesStringsAndEmptyArrayIsBraces)
{
    EXPECT_EQ(Describe(kZVEmptyArray), "{}");
    ZVArrayRef t_array = Mutable();
    EXPECT_EQ(Describe(t_array), "{}");
    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, Name("a"), String("x")));
    EXPECT_EQ(Describe(t_array), "{a: \"x\"}");
}

TEST_F(ArrayTest, IndexCallsUseIndexNamesAndNeverMakeThemToLookUp)
{
    ZVArrayRef t_array = Mutable();
    ZVNumberRef t_ten = Number(10);
    ASSERT_TRUE(ZVArrayStoreValueAtIndex(t_array, 1, t_ten));
    ASSERT_TRUE(ZVArrayStoreValueAtIndex(t_array, -3, Number(30)));
    EXPECT_EQ(FetchInteger(t_array, true, "1"), 10);
    EXPECT_EQ(FetchInteger(t_array, true, "-3"), 30);

    ZVValueRef t_value;
    ASSERT_TRUE(ZVArrayFetchValueAtIndex(t_array, 1, t_value));
    EXPECT_EQ(t_value, static_cast<ZVValueRef>(t_ten)) << "the fetch gives the stored value itself";

    // An index whose name does not exist is absent, and asking does not make the name.
    const int32_t t_unused = 918273645;
    ASSERT_EQ(ZVNameLookupIndex(t_unused), nullptr);
    EXPECT_FALSE(ZVArrayFetchValueAtIndex(t_array, t_unused, t_value));
    EXPECT_TRUE(ZVArrayRemoveValueAtIndex(t_array, t_unused));
    EXPECT_EQ(ZVNameLookupIndex(t_unused), nullptr);
    EXPECT_FALSE(ZVErrorIsPending());

    ASSERT_TRUE(ZVArrayRemoveValueAtIndex(t_array, 1));
    EXPECT_FALSE(ZVArrayFetchValueAtIndex(t_array, 1, t_value));
    EXPECT_EQ(ZVArrayGetCount(t_array), 1u);
}

TEST_F(ArrayTest, PathStoreMakesNestedArraysAndReplacesValuesThatAreNotArrays)
{
    ZVArrayRef t_array = Mutable();
    ZVNameRef t_path[] = {Name("x"), Name("y")};
    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, Name("x"), Number(5)));
    ASSERT_TRUE(ZVArrayStoreValueOnPath(t_array, true, t_path, 2, Number(7)));

    ZVValueRef t_nested;
    ASSERT_TRUE(ZVArrayFetchValue(t_array, true, Name("x"), t_nested));
    ASSERT_EQ(ZVValueGetTypeCode(t_nested), kZVValueTypeCodeArray);
    EXPECT_EQ(Describe(t_array), "{x: {y: 7}}");

    ZVValueRef t_value;
    ASSERT_TRUE(ZVArrayFetchValueOnPath(t_array, true, t_path, 2, t_value));
    EXPECT_EQ(ZVNumberFetchAsInteger(static_cast<ZVNumberRef>(t_value)), 7);

    // A deeper path through the number at x.y fails to fetch and, removed, changes nothing.
    ZVNameRef t_deeper[] = {Name("x"), Name("y"), Name("z")};
    EXPECT_FALSE(ZVArrayFetchValueOnPath(t_array, true, t_deeper, 3, t_value));
    EXPECT_TRUE(ZVArrayRemoveValueOnPath(t_array, true, t_deeper, 3));
    ZVNameRef t_absent[] = {Name("q"), Name("y")};
    EXPECT_TRUE(ZVArrayRemoveValueOnPath(t_array, true, t_absent, 2));
    EXPECT_EQ(Describe(t_array), "{x: {y: 7}}");
    EXPECT_FALSE(ZVErrorIsPending());

    // The span form walks the same path; caseless paths match caselessly at every level.
    ZVNameRef t_upper[] = {Name("X"), Name("Y")};
    EXPECT_FALSE(ZVArrayFetchValueOnPath(t_array, true, ZVSpan<const ZVNameRef>{t_upper, 2}, t_value));
    ASSERT_TRUE(ZVArrayFetchValueOnPath(t_array, false, ZVSpan<const ZVNameRef>{t_upper, 2}, t_value));
    ASSERT_TRUE(ZVArrayRemoveValueOnPath(t_array, false, ZVSpan<const ZVNameRef>{t_upper, 2}));
    EXPECT_EQ(Describe(t_array), "{x: {}}");
}

// Storing along a path into a nested array that is shared (immutable) must change only this array's
// copy of it.
TEST_F(ArrayTest, PathStoreThroughAnImmutableNestedArrayLeavesItUnchanged)
{
    ZVNameRef t_inner_keys[] = {Name("y")};
    ZVValueRef t_inner_values[] = {Number(1)};
    ZVArrayRef t_inner = nullptr;
    ASSERT_TRUE(ZVArrayCreate(true, t_inner_keys, t_inner_values, 1, t_inner));
    Own(t_inner);
    EXPECT_FALSE(ZVArrayIsMutable(t_inner));

    ZVArrayRef t_array = Mutable();
    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, Name("x"), t_inner));
    ZVNameRef t_path[] = {Name("x"), Name("z")};
    ASSERT_TRUE(ZVArrayStoreValueOnPath(t_array, true, t_path, 2, Number(2)));

    EXPECT_EQ(Describe(t_inner), "{y: 1}");
    ZVValueRef t_nested;
    ASSERT_TRUE(ZVArrayFetchValue(t_array, true, Name("x"), t_nested));
    EXPECT_NE(t_nested, static_cast<ZVValueRef>(t_inner));
    EXPECT_EQ(ZVArrayGetCount(static_cast<ZVArrayRef>(t_nested)), 2u);

    ZVNameRef t_remove_path[] = {Name("x"), Name("y")};
    ASSERT_TRUE(ZVArrayRemoveValueOnPath(t_array, true, t_remove_path, 2));
    EXPECT_EQ(Describe(t_inner), "{y: 1}");
}

TEST_F(ArrayTest, MutableCopySharesTheTableUntilItsFirstChange)
{
    ZVNameRef t_keys[] = {Name("a"), Name("b")};
    ZVValueRef t_values[] = {Number(1), Number(2)};
    ZVArrayRef t_source = nullptr;
    ASSERT_TRUE(ZVArrayCreate(true, t_keys, t_values, 2, t_source));
    Own(t_source);

    ZVArrayRef t_copy = nullptr;
    ASSERT_TRUE(ZVArrayMutableCopy(t_source, t_copy));
    Own(t_copy);
    EXPECT_TRUE(ZVArrayIsMutable(t_copy));
    EXPECT_TRUE(ZVArrayIsIndirect(t_copy));
    EXPECT_EQ(ZVArrayGetCount(t_copy), 2u);
    EXPECT_EQ(FetchInteger(t_copy, true, "b"), 2);
    EXPECT_TRUE(ZVValueIsEqualTo(t_copy, t_source));

    ASSERT_TRUE(ZVArrayStoreValue(t_copy, true, Name("a"), Number(9)));
    EXPECT_FALSE(ZVArrayIsIndirect(t_copy));
    EXPECT_EQ(FetchInteger(t_copy, true, "a"), 9);
    EXPECT_EQ(FetchInteger(t_source, true, "a"), 1);
    EXPECT_FALSE(ZVValueIsEqualTo(t_copy, t_source));
}

TEST_F(ArrayTest, CopyOfMutableArraySharesItsTableAndKeepsItsContentsWhenTheArrayChanges)
{
    ZVArrayRef t_array = Mutable();
    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, Name("a"), Number(1)));
    ZVNameRef t_path[] = {Name("n"), Name("m")};
    ASSERT_TRUE(ZVArrayStoreValueOnPath(t_array, true, t_path, 2, Number(2)));

    ZVArrayRef t_copy = nullptr;
    ASSERT_TRUE(ZVArrayCopy(t_array, t_copy));
    Own(t_copy);
    EXPECT_FALSE(ZVArrayIsMutable(t_copy));
    EXPECT_TRUE(ZVArrayIsIndirect(t_array));

    // The nested mutable array became immutable before it was shared.
    ZVValueRef t_nested;
    ASSERT_TRUE(ZVArrayFetchValue(t_copy, true, Name("n"), t_nested));
    EXPECT_FALSE(ZVArrayIsMutable(static_cast<ZVArrayRef>(t_nested)));

    ZVNameRef t_other_path[] = {Name("n"), Name("k")};
    ASSERT_TRUE(ZVArrayStoreValueOnPath(t_array, true, t_other_path, 2, Number(3)));
    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, Name("a"), Number(4)));
    EXPECT_EQ(FetchInteger(t_copy, true, "a"), 1);
    ASSERT_TRUE(ZVArrayFetchValue(t_copy, true, Name("n"), t_nested));
    EXPECT_EQ(ZVArrayGetCount(static_cast<ZVArrayRef>(t_nested)), 1u);

    // After the change the array has its own table again: its next copy is a new value, and copying it
    // again while it is unchanged gives that same value.
    ZVArrayRef t_second = nullptr, t_third = nullptr;
    ASSERT_TRUE(ZVArrayCopy(t_array, t_second));
    Own(t_second);
    ASSERT_TRUE(ZVArrayCopy(t_array, t_third));
    Own(t_third);
    EXPECT_EQ(t_second, t_third);
    EXPECT_NE(t_second, t_copy);
}

// Sharing skips the walk that makes values immutable while every value is known to be its own immutable
// copy; any other value stored, or a nested array changed on a path, brings the walk back.
TEST_F(ArrayTest, SharingMakesEveryValueImmutableWhateverWasStoredSinceTheLastSharing)
{
    auto t_mutable_string = [&](const char *p_text) {
        ZVStringRef t_string = nullptr;
        EXPECT_TRUE(ZVStringCreateMutable(0, t_string));
        EXPECT_TRUE(ZVStringAppendNativeChars(t_string, p_text, uint32_t(std::strlen(p_text))));
        m_owned.push_back(t_string);
        return t_string;
    };
    auto t_share = [&](ZVArrayRef p_array) {
        ZVArrayRef t_copy = nullptr;
        EXPECT_TRUE(ZVArrayCopy(p_array, t_copy));
        Own(t_copy);
        return t_copy;
    };
    auto t_held_mutable = [&](ZVArrayRef p_array, const char *p_key) {
        ZVValueRef t_value = nullptr;
        EXPECT_TRUE(ZVArrayFetchValue(p_array, true, Name(p_key), t_value));
        if (ZVValueGetTypeCode(t_value) == kZVValueTypeCodeString)
            return ZVStringIsMutable(ZVStringRef(t_value));
        return ZVValueGetTypeCode(t_value) == kZVValueTypeCodeArray && ZVArrayIsMutable(ZVArrayRef(t_value));
    };

    ZVArrayRef t_array = Mutable();
    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, Name("n"), Number(1)));
    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, Name("k"), Name("key")));
    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, Name("s"), t_mutable_string("first")));
    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, Name("m"), Number(2)));
    ZVArrayRef t_first = t_share(t_array);
    EXPECT_FALSE(t_held_mutable(t_first, "s"));

    // Changed after sharing (its own table again): a mutable text stored among numbers.
    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, Name("n"), Number(3)));
    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, Name("t"), t_mutable_string("second")));
    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, Name("n"), Number(4)));
    ZVArrayRef t_second = t_share(t_array);
    EXPECT_FALSE(t_held_mutable(t_second, "t"));
    EXPECT_EQ(FetchInteger(t_second, true, "n"), 4);

    // A nested array made, then changed through an immutable copy of itself, on paths.
    ZVNameRef t_path[] = {Name("a"), Name("b")};
    ASSERT_TRUE(ZVArrayStoreValueOnPath(t_array, true, t_path, 2, Number(5)));
    ZVArrayRef t_third = t_share(t_array);
    EXPECT_FALSE(t_held_mutable(t_third, "a"));
    ZVNameRef t_other_path[] = {Name("a"), Name("c")};
    ASSERT_TRUE(ZVArrayStoreValueOnPath(t_array, true, t_other_path, 2, Number(6)));
    ZVArrayRef t_fourth = t_share(t_array);
    EXPECT_FALSE(t_held_mutable(t_fourth, "a"));
    ZVValueRef t_nested = nullptr;
    ASSERT_TRUE(ZVArrayFetchValue(t_fourth, true, Name("a"), t_nested));
    EXPECT_EQ(ZVArrayGetCount(ZVArrayRef(t_nested)), 2u);

    // The releasing form that freezes the array itself, and a mutable copy of a frozen one.
    ZVArrayRef t_own = nullptr;
    ASSERT_TRUE(ZVArrayCreateMutable(t_own));
    ASSERT_TRUE(ZVArrayStoreValue(t_own, true, Name("s"), t_mutable_string("third")));
    ZVArrayRef t_frozen = nullptr;
    ASSERT_TRUE(ZVArrayCopyAndRelease(t_own, t_frozen));
    Own(t_frozen);
    EXPECT_FALSE(t_held_mutable(t_frozen, "s"));
    ZVArrayRef t_thawed = nullptr;
    ASSERT_TRUE(ZVArrayMutableCopy(t_frozen, t_thawed));
    Own(t_thawed);
    ASSERT_TRUE(ZVArrayStoreValue(t_thawed, true, Name("u"), t_mutable_string("fourth")));
    ZVArrayRef t_refrozen = t_share(t_thawed);
    EXPECT_FALSE(t_held_mutable(t_refrozen, "u"));
    EXPECT_FALSE(t_held_mutable(t_refrozen, "s"));
}

TEST_F(ArrayTest, ReleasingFormsReuseTheValueWhenTheCallerHoldsTheOnlyReference)
{
    ZVArrayRef t_array = nullptr;
    ASSERT_TRUE(ZVArrayCreateMutable(t_array));
    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, Name("a"), Number(1)));

    ZVArrayRef t_immutable = nullptr;
    ASSERT_TRUE(ZVArrayCopyAndRelease(t_array, t_immutable));
    EXPECT_EQ(t_immutable, t_array);
    EXPECT_FALSE(ZVArrayIsMutable(t_immutable));

    ZVArrayRef t_mutable = nullptr;
    ASSERT_TRUE(ZVArrayMutableCopyAndRelease(t_immutable, t_mutable));
    EXPECT_EQ(t_mutable, t_array);
    EXPECT_TRUE(ZVArrayIsMutable(t_mutable));

    // With a second holder the releasing form makes a copy and leaves the holder's value alone.
    ZVArrayRef t_holder = ZVValueRetain(t_mutable);
    Own(t_holder);
    ZVArrayRef t_frozen = nullptr;
    ASSERT_TRUE(ZVArrayCopyAndRelease(t_mutable, t_frozen));
    Own(t_frozen);
    EXPECT_NE(t_frozen, t_holder);
    EXPECT_TRUE(ZVArrayIsMutable(t_holder));
    ASSERT_TRUE(ZVArrayStoreValue(t_holder, true, Name("b"), Number(2)));
    EXPECT_EQ(ZVArrayGetCount(t_frozen), 1u);
}

TEST_F(ArrayTest, ChangingAnImmutableArrayFailsWithAnError)
{
    ZVNameRef t_keys[] = {Name("a")};
    ZVValueRef t_values[] = {Number(1)};
    ZVArrayRef t_array = nullptr;
    ASSERT_TRUE(ZVArrayCreate(true, t_keys, t_values, 1, t_array));
    Own(t_array);

    EXPECT_FALSE(ZVArrayStoreValue(t_array, true, Name("b"), Number(2)));
    EXPECT_TRUE(ZVErrorIsPending());
    ZVErrorReset();
    EXPECT_FALSE(ZVArrayRemoveValue(t_array, true, Name("a")));
    EXPECT_TRUE(ZVErrorIsPending());
    ZVErrorReset();
    EXPECT_FALSE(ZVArrayStoreValue(kZVEmptyArray, true, Name("b"), Number(2)));
    ZVErrorReset();
    EXPECT_EQ(ZVArrayGetCount(t_array), 1u);
    EXPECT_TRUE(ZVArrayIsEmpty(kZVEmptyArray));
}

// The store of one key and the store along a path of one key refuse alike, with the same error, and leave
// the array as it was; a store into an array that shares its table still changes only its own.
TEST_F(ArrayTest, OneKeyStoreFailsAndSucceedsAsThePathStoreOfOneKey)
{
    ZVNameRef t_key = Name("a");
    ZVArrayRef t_frozen = nullptr;
    ASSERT_TRUE(ZVArrayCreate(true, &t_key, std::vector<ZVValueRef>{Number(1)}.data(), 1, t_frozen));
    Own(t_frozen);
    ZVArrayRef t_array = nullptr;
    ASSERT_TRUE(ZVArrayMutableCopy(t_frozen, t_array));
    Own(t_array);

    struct Case
    {
        const char *label;
        ZVArrayRef array;
        ZVValueRef value;
    };
    for (const Case &t_case : {Case{"immutable", t_frozen, Number(2)}, Case{"null value", t_array, nullptr}})
    {
        SCOPED_TRACE(t_case.label);
        std::string t_messages[2];
        for (int t_form = 0; t_form < 2; t_form++)
        {
            bool t_stored = t_form == 0 ? ZVArrayStoreValue(t_case.array, true, t_key, t_case.value)
                                        : ZVArrayStoreValueOnPath(t_case.array, true, &t_key, 1, t_case.value);
            EXPECT_FALSE(t_stored);
            ZVErrorRef t_error = ZVErrorPeek();
            ASSERT_NE(t_error, nullptr);
            t_messages[t_form] = ZVStringGetCString(ZVErrorGetMessage(t_error));
            ZVErrorReset();
        }
        EXPECT_EQ(t_messages[0], t_messages[1]);
        EXPECT_FALSE(t_messages[0].empty());
        EXPECT_EQ(FetchInteger(t_case.array, true, "a"), 1);
    }
    EXPECT_TRUE(ZVArrayIsIndirect(t_array));

    // The first store gives the copy a table of its own: the shared one keeps its value.
    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, t_key, Number(3)));
    EXPECT_FALSE(ZVArrayIsIndirect(t_array));
    EXPECT_EQ(FetchInteger(t_array, true, "a"), 3);
    EXPECT_EQ(FetchInteger(t_frozen, true, "a"), 1);
    EXPECT_FALSE(ZVErrorIsPending());
}

TEST_F(ArrayTest, CreateStoresInOrderAndEmptyCreateIsTheSharedEmptyArray)
{
    ZVNameRef t_keys[] = {Name("k"), Name("K"), Name("j")};
    ZVValueRef t_values[] = {Number(1), Number(2), Number(3)};
    ZVArrayRef t_caseless = nullptr;
    ASSERT_TRUE(ZVArrayCreate(false, t_keys, t_values, 3, t_caseless));
    Own(t_caseless);
    EXPECT_EQ(ZVArrayGetCount(t_caseless), 2u);
    EXPECT_EQ(FetchInteger(t_caseless, true, "k"), 2);

    ZVArrayRef t_empty = nullptr;
    ASSERT_TRUE(ZVArrayCreate(true, nullptr, nullptr, 0, t_empty));
    Own(t_empty);
    EXPECT_EQ(t_empty, kZVEmptyArray);
}

// Filling an array in turn must leave the table a run of stores leaves, slot for slot: files written from
// the array list its keys in that order. The cases cross the scratch room for the tables grown through (52
// keys) and repeat keys, exactly and caselessly, including across a rebuild.
TEST_F(ArrayTest, FillingInTurnLeavesTheTableARunOfStoresLeaves)
{
    struct Case
    {
        const char *what;
        uint32_t keys;
        uint32_t repeat_every;
        bool case_sensitive;
    };
    const Case kCases[] = {
        {"no keys", 0, 0, true},           {"five keys", 5, 0, true},
        {"52 keys", 52, 0, true},          {"53 keys", 53, 0, true},
        {"300 keys", 300, 0, false},       {"repeats in another case", 40, 3, false},
        {"repeats kept apart", 40, 3, true}, {"repeats past the scratch room", 120, 7, false},
    };
    for (const Case &t_case : kCases)
    {
        std::vector<ZVNameRef> t_keys;
        std::vector<ZVValueRef> t_values;
        for (uint32_t i = 0; i < t_case.keys; i++)
        {
            // Every repeat_every-th key spells an earlier one in capitals.
            std::string t_key = "key " + std::to_string(i);
            if (t_case.repeat_every != 0 && i % t_case.repeat_every == t_case.repeat_every - 1)
                t_key = "KEY " + std::to_string(i / 2);
            t_keys.push_back(Name(t_key.c_str()));
            t_values.push_back(Number(int32_t(i)));
        }
        ZVArrayRef t_stored = Mutable();
        for (uint32_t i = 0; i < t_case.keys; i++)
            ASSERT_TRUE(ZVArrayStoreValue(t_stored, t_case.case_sensitive, t_keys[i], t_values[i]));
        ZVArrayRef t_filled = nullptr;
        ASSERT_TRUE(ZVArrayCreateMutableStoringInTurn(t_case.case_sensitive, t_keys.data(), t_values.data(),
                                                      t_case.keys, t_filled));
        Own(t_filled);
        EXPECT_TRUE(ZVArrayIsMutable(t_filled)) << t_case.what;
        EXPECT_EQ(ZVArrayGetCapacity(t_filled), ZVArrayGetCapacity(t_stored)) << t_case.what;
        EXPECT_EQ(ZVArrayGetCount(t_filled), ZVArrayGetCount(t_stored)) << t_case.what;
        uint32_t t_position = 0, t_other_position = 0;
        ZVNameRef t_key, t_other_key;
        ZVValueRef t_value, t_other_value;
        while (ZVArrayIterate(t_stored, t_position, t_key, t_value))
        {
            ASSERT_TRUE(ZVArrayIterate(t_filled, t_other_position, t_other_key, t_other_value)) << t_case.what;
            EXPECT_EQ(t_other_position, t_position) << t_case.what;
            EXPECT_EQ(t_other_key, t_key) << t_case.what;
            EXPECT_EQ(t_other_value, t_value) << t_case.what;
        }
        EXPECT_FALSE(ZVArrayIterate(t_filled, t_other_position, t_other_key, t_other_value)) << t_case.what;
        // The table is the array's own: it takes later stores and grows as any other.
        for (uint32_t i = 0; i < 60; i++)
            ASSERT_TRUE(ZVArrayStoreValue(t_filled, true, Name(("more " + std::to_string(i)).c_str()), Number(1)));
        EXPECT_EQ(ZVArrayGetCount(t_filled), ZVArrayGetCount(t_stored) + 60) << t_case.what;
        EXPECT_EQ(FetchInteger(t_filled, true, "more 59"), 1) << t_case.what;
    }
}

// A run of distinct exact keys is laid out without the stores (see s_lay_out_distinct): its table must still
// be the one the stores leave, slot for slot, across every wrap of a probe and every rebuild up to the most
// keys laid out (52), for keys that are repeated exactly too (which go back to the stores). Each set is drawn
// from a few hundred short names, so that slots collide in every table size; each set is laid out twice in a
// row, the second time as the layout kept from the first. The array made by taking the references holds
// them as the stores' array holds its own.
TEST_F(ArrayTest, LaidOutRunsLeaveTheTableOfTheStores)
{
    std::vector<ZVNameRef> t_pool;
    for (uint32_t i = 0; i < 400; i++)
        t_pool.push_back(Name(("k" + std::to_string(i * 7919 % 1000)).c_str()));
    uint32_t t_state = 12345;
    auto t_next = [&](uint32_t p_bound) {
        t_state = t_state * 1103515245u + 12345u;
        return (t_state >> 8) % p_bound;
    };
    uint32_t t_repeated_keys = 0;
    for (uint32_t t_set = 0; t_set < 3000; t_set++)
    {
        uint32_t t_count = t_set < 60 ? t_set : t_next(56);
        bool t_repeats = t_set % 5 == 4;
        std::vector<ZVNameRef> t_keys;
        std::vector<ZVValueRef> t_values;
        for (uint32_t i = 0; i < t_count; i++)
        {
            ZVNameRef t_key = t_pool[t_next(uint32_t(t_pool.size()))];
            bool t_seen = std::find(t_keys.begin(), t_keys.end(), t_key) != t_keys.end();
            if (t_seen && !t_repeats)
            {
                i--;
                continue;
            }
            t_repeated_keys += t_seen ? 1 : 0;
            t_keys.push_back(t_key);
            t_values.push_back(String(("v" + std::to_string(i)).c_str()));
        }
        std::string t_what = "set " + std::to_string(t_set) + " of " + std::to_string(t_count) + " keys";
        ZVArrayRef t_stored = Mutable();
        for (uint32_t i = 0; i < t_count; i++)
            ASSERT_TRUE(ZVArrayStoreValue(t_stored, true, t_keys[i], t_values[i]));
        ZVArrayRef t_filled = nullptr;
        ASSERT_TRUE(ZVArrayCreateMutableStoringInTurn(true, t_keys.data(), t_values.data(), t_count, t_filled));
        Own(t_filled);
        std::vector<uint32_t> t_held;
        for (uint32_t i = 0; i < t_count; i++)
        {
            t_held.push_back(ZVValueGetRetainCount(t_keys[i]));
            t_held.push_back(ZVValueGetRetainCount(t_values[i]));
        }
        for (uint32_t i = 0; i < t_count; i++)
        {
            ZVValueRetain(t_keys[i]);
            ZVValueRetain(t_values[i]);
        }
        ZVArrayRef t_taken = nullptr;
        ASSERT_TRUE(ZVArrayCreateMutableTakingInTurn(true, t_keys.data(), t_values.data(), t_count, t_taken));
        for (ZVArrayRef t_made : {t_filled, t_taken})
        {
            ASSERT_EQ(ZVArrayGetCapacity(t_made), ZVArrayGetCapacity(t_stored)) << t_what;
            ASSERT_EQ(ZVArrayGetCount(t_made), ZVArrayGetCount(t_stored)) << t_what;
            uint32_t t_position = 0, t_other_position = 0;
            ZVNameRef t_key, t_other_key;
            ZVValueRef t_value, t_other_value;
            while (ZVArrayIterate(t_stored, t_position, t_key, t_value))
            {
                ASSERT_TRUE(ZVArrayIterate(t_made, t_other_position, t_other_key, t_other_value)) << t_what;
                ASSERT_EQ(t_other_position, t_position) << t_what;
                ASSERT_EQ(t_other_key, t_key) << t_what;
                ASSERT_EQ(t_other_value, t_value) << t_what;
            }
            // Each entry is found by its key, so it holds the key's hash.
            for (ZVNameRef t_each : t_keys)
            {
                ZVValueRef t_found = nullptr, t_expected = nullptr;
                ASSERT_TRUE(ZVArrayFetchValue(t_stored, true, t_each, t_expected)) << t_what;
                ASSERT_TRUE(ZVArrayFetchValue(t_made, true, t_each, t_found)) << t_what;
                ASSERT_EQ(t_found, t_expected) << t_what;
            }
        }
        // The taken references are the array's: once it goes, each key and value is held as before.
        ZVValueRelease(t_taken);
        for (uint32_t i = 0; i < t_count; i++)
        {
            ASSERT_EQ(ZVValueGetRetainCount(t_keys[i]), t_held[2 * i]) << t_what << " key " << i;
            ASSERT_EQ(ZVValueGetRetainCount(t_values[i]), t_held[2 * i + 1]) << t_what << " value " << i;
        }
    }
    EXPECT_GT(t_repeated_keys, 100u);
}

// The keys of the layout kept from the run before, in the same order, are laid out again straight from it;
// what the values are is still told on the way: a text that can change is copied before an immutable copy
// of the array shares it, and a missing value fails the run as its store would, with an error whose own
// making borrows none of the run's scratch room (releasing it once freed a table that lay in that room).
TEST_F(ArrayTest, RunsOfTheLastLayoutsKeysStillLookAtTheirValues)
{
    std::vector<ZVNameRef> t_keys;
    std::vector<ZVValueRef> t_values;
    for (const char *t_key : {"prop0", "prop1", "prop2", "prop3", "prop4"})
    {
        t_keys.push_back(Name(t_key));
        t_values.push_back(String(t_key));
    }
    ZVArrayRef t_first = nullptr;
    ASSERT_TRUE(ZVArrayCreateMutableStoringInTurn(true, t_keys.data(), t_values.data(), 5, t_first));
    Own(t_first);

    ZVStringRef t_changing = nullptr;
    ASSERT_TRUE(ZVStringCreateMutableWithNativeChars("m", 1, t_changing));
    Own(t_changing);
    t_values[2] = t_changing;
    for (bool t_take : {false, true})
    {
        if (t_take)
            for (uint32_t i = 0; i < 5; i++)
            {
                ZVValueRetain(t_keys[i]);
                ZVValueRetain(t_values[i]);
            }
        ZVArrayRef t_made = nullptr;
        ASSERT_TRUE(t_take ? ZVArrayCreateMutableTakingInTurn(true, t_keys.data(), t_values.data(), 5, t_made)
                           : ZVArrayCreateMutableStoringInTurn(true, t_keys.data(), t_values.data(), 5, t_made));
        Own(t_made);
        ZVArrayRef t_copy = nullptr;
        ASSERT_TRUE(ZVArrayCopy(t_made, t_copy));
        Own(t_copy);
        ZVValueRef t_value = nullptr;
        ASSERT_TRUE(ZVArrayFetchValue(t_copy, true, t_keys[2], t_value));
        EXPECT_NE(t_value, t_changing);
        ASSERT_TRUE(ZVStringAppendNativeChars(t_changing, "!", 1));
        ASSERT_TRUE(ZVArrayFetchValue(t_copy, true, t_keys[2], t_value));
        EXPECT_STREQ(ZVStringGetCString(static_cast<ZVStringRef>(t_value)), t_take ? "m!" : "m");
        ASSERT_TRUE(ZVArrayFetchValue(t_made, true, t_keys[4], t_value));
        EXPECT_EQ(t_value, t_values[4]);
    }

    t_values[2] = nullptr;
    ZVArrayRef t_missing = nullptr;
    EXPECT_FALSE(ZVArrayCreateMutableStoringInTurn(true, t_keys.data(), t_values.data(), 5, t_missing));
    ZVErrorReset();
}

// Texts made into an array together must give the array that the stores give of the strings
// ZVStringCreateWithASCIIChars makes of them, slot for slot, each string's record as that maker leaves it
// (a short text inside it, zeroes past the text), whatever bytes follow a text in memory and however near
// a text lies to the end of what may be read. Each run is made before its keys are the layout kept last and
// again after; the strings made are edited, replaced and freed as any others. A text that is not ASCII
// makes nothing and holds no key.
TEST_F(ArrayTest, TextsMadeTogetherAreTheStoresOfTheirStrings)
{
    struct Case
    {
        const char *what;
        std::vector<uint32_t> lengths;
        // Whether the last text ends the memory that may be read.
        bool ends_the_memory;
        // The index of a text given a byte that is not ASCII, or -1.
        int not_ascii;
    };
    const Case kCases[] = {
        {"one to five bytes", {1, 2, 3, 4, 5}, false, -1},
        {"six to eleven bytes", {6, 7, 8, 9, 10, 11}, false, -1},
        {"twelve to seventeen bytes", {12, 13, 14, 15, 16, 17}, false, -1},
        {"eighteen to twenty-three bytes", {18, 19, 20, 21, 22, 23}, false, -1},
        {"texts past what a record keeps inside", {23, 24, 300, 2}, false, -1},
        {"texts that end the memory", {3, 16}, true, -1},
        {"a long last text that ends the memory", {23}, true, -1},
        {"a text that is not ASCII after a plain one", {5, 9, 4}, false, 1},
        {"a first text that is not ASCII", {5, 9}, false, 0},
        {"a long text that is not ASCII", {4, 40}, false, 1},
    };
    uint32_t t_run = 0;
    for (const Case &t_case : kCases)
    {
        // Each text in turn, followed in memory by bytes with their top bit set.
        std::string t_memory;
        std::vector<size_t> t_starts;
        for (size_t i = 0; i < t_case.lengths.size(); i++)
        {
            t_starts.push_back(t_memory.size());
            for (uint32_t j = 0; j < t_case.lengths[i]; j++)
                t_memory += char('a' + (i * 7 + j) % 26);
            if (int(i) == t_case.not_ascii)
                t_memory[t_memory.size() - 1] = char(0xE9);
            if (i + 1 < t_case.lengths.size() || !t_case.ends_the_memory)
                t_memory += std::string(24, char(0xC3));
        }
        std::vector<ZVArrayKeyedText> t_texts;
        std::vector<ZVNameRef> t_keys;
        std::vector<ZVValueRef> t_strings;
        for (size_t i = 0; i < t_case.lengths.size(); i++)
        {
            t_keys.push_back(Name(("key " + std::to_string(i) + " of run " + std::to_string(t_run)).c_str()));
            t_texts.push_back({t_keys[i], t_memory.data() + t_starts[i], t_case.lengths[i]});
            ZVStringRef t_string = nullptr;
            ASSERT_TRUE(ZVStringCreateWithASCIIChars(t_memory.data() + t_starts[i], t_case.lengths[i], t_string));
            if (t_string != nullptr)
                t_strings.push_back(Own(t_string));
        }
        t_run++;
        const char_t *t_end = t_memory.data() + t_memory.size();
        std::vector<uint32_t> t_held;
        for (ZVNameRef t_key : t_keys)
            t_held.push_back(ZVValueGetRetainCount(t_key));

        if (t_case.not_ascii >= 0)
        {
            // Both before and after its keys are the last layout (which an array of other values makes).
            for (int t_pass = 0; t_pass < 2; t_pass++)
            {
                if (t_pass == 1)
                {
                    std::vector<ZVValueRef> t_values(t_keys.size(), kZVTrue);
                    ZVArrayRef t_layout = nullptr;
                    ASSERT_TRUE(ZVArrayCreateMutableStoringInTurn(true, t_keys.data(), t_values.data(),
                                                                  uint32_t(t_keys.size()), t_layout));
                    Own(t_layout);
                    for (uint32_t &t_count : t_held)
                        t_count++;
                }
                ZVArrayRef t_made = kZVEmptyArray;
                ASSERT_TRUE(ZVArrayCreateMutableOfASCIITextsInTurn(t_texts.data(), uint32_t(t_texts.size()), t_end, t_made))
                    << t_case.what;
                EXPECT_EQ(t_made, nullptr) << t_case.what;
                for (size_t i = 0; i < t_keys.size(); i++)
                    EXPECT_EQ(ZVValueGetRetainCount(t_keys[i]), t_held[i]) << t_case.what << " key " << i;
                EXPECT_FALSE(ZVErrorIsPending()) << t_case.what;
            }
            continue;
        }

        ZVArrayRef t_before = nullptr;
        ASSERT_TRUE(ZVArrayCreateMutableOfASCIITextsInTurn(t_texts.data(), uint32_t(t_texts.size()), t_end, t_before));
        ZVArrayRef t_stored = nullptr;
        ASSERT_TRUE(ZVArrayCreateMutableStoringInTurn(true, t_keys.data(), t_strings.data(), uint32_t(t_keys.size()),
                                                      t_stored));
        Own(t_stored);
        ZVArrayRef t_after = nullptr;
        ASSERT_TRUE(ZVArrayCreateMutableOfASCIITextsInTurn(t_texts.data(), uint32_t(t_texts.size()), t_end, t_after));
        for (ZVArrayRef t_made : {t_before, t_after})
        {
            ASSERT_NE(t_made, nullptr) << t_case.what;
            EXPECT_TRUE(ZVArrayIsMutable(t_made)) << t_case.what;
            ASSERT_EQ(ZVArrayGetCapacity(t_made), ZVArrayGetCapacity(t_stored)) << t_case.what;
            ASSERT_EQ(ZVArrayGetCount(t_made), ZVArrayGetCount(t_stored)) << t_case.what;
            uint32_t t_position = 0, t_other_position = 0;
            ZVNameRef t_key, t_other_key;
            ZVValueRef t_value, t_other_value;
            while (ZVArrayIterate(t_stored, t_position, t_key, t_value))
            {
                ASSERT_TRUE(ZVArrayIterate(t_made, t_other_position, t_other_key, t_other_value)) << t_case.what;
                ASSERT_EQ(t_other_position, t_position) << t_case.what;
                ASSERT_EQ(t_other_key, t_key) << t_case.what;
                ZVStringRef t_string = static_cast<ZVStringRef>(t_value);
                ZVStringRef t_other = static_cast<ZVStringRef>(t_other_value);
                ASSERT_EQ(ZVValueGetTypeCode(t_other), kZVValueTypeCodeString) << t_case.what;
                EXPECT_EQ(ZVStringFlags(t_other), ZVStringFlags(t_string)) << t_case.what;
                EXPECT_EQ(ZVStringGetLength(t_other), ZVStringGetLength(t_string)) << t_case.what;
                EXPECT_EQ(ZVStringIsInline(t_other), ZVStringIsInline(t_string)) << t_case.what;
                if (ZVStringIsInline(t_string))
                    EXPECT_EQ(memcmp(t_other->inline_chars, t_string->inline_chars, sizeof(t_string->inline_chars)), 0)
                        << t_case.what << ", " << ZVStringGetLength(t_string) << " bytes";
                EXPECT_STREQ(ZVStringGetCString(t_other), ZVStringGetCString(t_string)) << t_case.what;
                // Each entry is found by its key, so it holds the key's hash.
                ZVValueRef t_found = nullptr;
                EXPECT_TRUE(ZVArrayFetchValue(t_made, true, t_key, t_found) && t_found == t_other_value) << t_case.what;
            }
        }
        // A string made is changed through a copy, replaced and removed, and the arrays go, as any others.
        ZVValueRef t_first = nullptr;
        ASSERT_TRUE(ZVArrayFetchValue(t_after, true, t_keys[0], t_first));
        ZVStringRef t_copy = nullptr;
        ASSERT_TRUE(ZVStringMutableCopy(static_cast<ZVStringRef>(t_first), t_copy));
        Own(t_copy);
        ASSERT_TRUE(ZVStringAppendNativeChars(t_copy, "!", 1));
        EXPECT_EQ(std::string(ZVStringGetCString(t_copy)),
                  std::string(t_memory.data() + t_starts[0], t_case.lengths[0]) + "!")
            << t_case.what;
        ASSERT_TRUE(ZVArrayStoreValue(t_after, true, t_keys[0], t_copy));
        if (t_keys.size() > 1)
            ASSERT_TRUE(ZVArrayRemoveValue(t_after, true, t_keys[1]));
        ZVValueRelease(t_before);
        ZVValueRelease(t_after);
        for (size_t i = 0; i < t_keys.size(); i++)
            EXPECT_EQ(ZVValueGetRetainCount(t_keys[i]), t_held[i] + 1) << t_case.what << " key " << i;
    }
    EXPECT_FALSE(ZVErrorIsPending());
}

// Entries lying in bytes as a key's length word, its bytes and a tag, then a text's length word and text:
// made as they are read when their keys are the last layout's, otherwise left whole for the general read.
TEST_F(ArrayTest, FramedTextsAreMadeAsTheyLieOrLeftUnread)
{
    struct Case
    {
        const char *what;
        std::vector<uint32_t> lengths;
        bool last_layout;
        // The entry whose tag is another, or whose text is not ASCII, or -1.
        int other_tag, not_ascii;
        // Whether the last entry's length word tells more bytes than there are.
        bool cut_short;
        bool made;
    };
    const Case kCases[] = {
        {"short texts of the last layout", {1, 5, 23, 8}, true, -1, -1, false, true},
        {"a text past what a record keeps inside", {3, 40, 2}, true, -1, -1, false, true},
        {"keys that are not the last layout", {1, 5}, false, -1, -1, false, false},
        {"another tag after the third key", {1, 5, 6, 7}, true, 2, -1, false, false},
        {"a text that is not ASCII", {4, 6, 9}, true, -1, 1, false, false},
        {"an empty text", {4, 0, 9}, true, -1, -1, false, false},
        {"a last text cut short", {4, 6}, true, -1, -1, true, false},
    };
    uint32_t t_run = 0;
    for (const Case &t_case : kCases)
    {
        std::vector<ZVNameRef> t_keys;
        std::vector<ZVArrayFramedKey> t_framed;
        std::string t_bytes;
        std::vector<ZVValueRef> t_strings;
        for (size_t i = 0; i < t_case.lengths.size(); i++)
        {
            std::string t_head;
            t_framed.push_back(FramedKey("k" + std::to_string(i) + "r" + std::to_string(t_run), t_head));
            t_keys.push_back(t_framed.back().key);
            if (int(i) == t_case.other_tag)
                t_head.back() = 'U';
            std::string t_text;
            for (uint32_t j = 0; j < t_case.lengths[i]; j++)
                t_text += char('a' + (i * 5 + j) % 26);
            if (int(i) == t_case.not_ascii)
                t_text[1] = char(0xE9);
            uint32_t t_told = t_case.lengths[i] + (t_case.cut_short && i + 1 == t_case.lengths.size() ? 100 : 0);
            t_bytes += t_head + char(t_told >> 8) + char(t_told & 0xFF) + t_text;
            ZVStringRef t_string = nullptr;
            ASSERT_TRUE(ZVStringCreateWithASCIIChars(t_text.data(), uint32_t(t_text.size()), t_string));
            t_strings.push_back(t_string != nullptr ? ZVValueRef(Own(t_string)) : ZVValueRef(kZVTrue));
        }
        t_run++;
        // What follows the entries, for the sixteen bytes and more that each entry's frame is read in.
        size_t t_entries = t_bytes.size();
        t_bytes += std::string(24, char(0xC3));
        std::vector<ZVValueRef> t_values(t_keys.size(), kZVTrue);
        ZVArrayRef t_stored = nullptr;
        ASSERT_TRUE(ZVArrayCreateMutableStoringInTurn(true, t_keys.data(),
                                                      t_case.last_layout ? t_strings.data() : t_values.data(),
                                                      uint32_t(t_keys.size()), t_stored));
        Own(t_stored);
        if (!t_case.last_layout)
        {
            ZVNameRef t_other = Name(("another key of run " + std::to_string(t_run)).c_str());
            ZVValueRef t_true = kZVTrue;
            ZVArrayRef t_layout = nullptr;
            ASSERT_TRUE(ZVArrayCreateMutableStoringInTurn(true, &t_other, &t_true, 1, t_layout));
            Own(t_layout);
        }
        std::vector<uint32_t> t_held;
        for (ZVNameRef t_key : t_keys)
            t_held.push_back(ZVValueGetRetainCount(t_key));

        const uint8_t *t_at = reinterpret_cast<const uint8_t *>(t_bytes.data());
        const uint8_t *t_end = t_at + t_bytes.size();
        ZVArrayRef t_made = kZVEmptyArray;
        const uint8_t *t_after = t_at;
        ASSERT_TRUE(ZVArrayCreateMutableOfFramedASCIITexts(t_framed.data(), uint32_t(t_framed.size()), t_run, t_after,
                                                           t_end, t_made))
            << t_case.what;
        EXPECT_FALSE(ZVErrorIsPending()) << t_case.what;
        if (!t_case.made)
        {
            EXPECT_EQ(t_made, nullptr) << t_case.what;
            EXPECT_EQ(t_after, t_at) << t_case.what;
            for (size_t i = 0; i < t_keys.size(); i++)
                EXPECT_EQ(ZVValueGetRetainCount(t_keys[i]), t_held[i]) << t_case.what << " key " << i;
            continue;
        }
        ASSERT_NE(t_made, nullptr) << t_case.what;
        Own(t_made);
        EXPECT_EQ(t_after, t_at + t_entries) << t_case.what;
        EXPECT_TRUE(ZVValueIsEqualTo(t_made, t_stored)) << t_case.what;
        uint32_t t_position = 0, t_other_position = 0;
        ZVNameRef t_key, t_other_key;
        ZVValueRef t_value, t_other_value;
        while (ZVArrayIterate(t_stored, t_position, t_key, t_value))
        {
            ASSERT_TRUE(ZVArrayIterate(t_made, t_other_position, t_other_key, t_other_value)) << t_case.what;
            EXPECT_EQ(t_other_position, t_position) << t_case.what;
            EXPECT_EQ(t_other_key, t_key) << t_case.what;
            EXPECT_EQ(ZVStringFlags(static_cast<ZVStringRef>(t_other_value)),
                      ZVStringFlags(static_cast<ZVStringRef>(t_value)))
                << t_case.what;
        }
        for (size_t i = 0; i < t_keys.size(); i++)
            EXPECT_EQ(ZVValueGetRetainCount(t_keys[i]), t_held[i] + 1) << t_case.what << " key " << i;

        // The keys found at this version are not looked at again, but the bytes still are, and a new layout
        // has them looked at.
        ZVArrayRef t_again = nullptr;
        t_after = t_at;
        ASSERT_TRUE(ZVArrayCreateMutableOfFramedASCIITexts(t_framed.data(), uint32_t(t_framed.size()), t_run, t_after,
                                                           t_end, t_again));
        ASSERT_NE(t_again, nullptr) << t_case.what;
        Own(t_again);
        EXPECT_TRUE(ZVValueIsEqualTo(t_again, t_stored)) << t_case.what;
        std::string t_other_bytes = t_bytes;
        t_other_bytes[2] = 'j';
        const uint8_t *t_other_at = reinterpret_cast<const uint8_t *>(t_other_bytes.data());
        t_after = t_other_at;
        ASSERT_TRUE(ZVArrayCreateMutableOfFramedASCIITexts(t_framed.data(), uint32_t(t_framed.size()), t_run, t_after,
                                                           t_other_at + t_other_bytes.size(), t_again));
        EXPECT_EQ(t_again, nullptr) << t_case.what;
        EXPECT_EQ(t_after, t_other_at) << t_case.what;
        // As many other keys, so that only their names tell the layouts apart.
        std::vector<ZVNameRef> t_others;
        for (size_t i = 0; i < t_keys.size(); i++)
            t_others.push_back(Name(("other " + std::to_string(i) + " after run " + std::to_string(t_run)).c_str()));
        ZVArrayRef t_layout = nullptr;
        ASSERT_TRUE(ZVArrayCreateMutableStoringInTurn(true, t_others.data(), t_values.data(), uint32_t(t_others.size()),
                                                      t_layout));
        Own(t_layout);
        t_after = t_at;
        ASSERT_TRUE(ZVArrayCreateMutableOfFramedASCIITexts(t_framed.data(), uint32_t(t_framed.size()), t_run, t_after,
                                                           t_end, t_again));
        EXPECT_EQ(t_again, nullptr) << t_case.what;
        EXPECT_EQ(t_after, t_at) << t_case.what;
    }
}

// Keys found to be the last layout's are not looked at again, but every byte of each entry's frame still
// is: in the first eight bytes, which hold the whole frame of a short key, and past them, where a longer
// key's frame goes on. A byte changed anywhere in a frame leaves the entries unread.
TEST_F(ArrayTest, FramedTextsOfKnownKeysAreToldByEveryByteOfTheirFrames)
{
    struct Case
    {
        const char *what;
        std::vector<std::string> keys;
        // The entry and the byte of its frame changed.
        size_t entry, byte;
    };
    const Case kCases[] = {
        {"short keys, a byte of a key", {"ab", "cd", "wxyz"}, 2, 4},
        {"short keys, the tag", {"ab", "cd", "wxyz"}, 1, 4},
        {"a long key among short ones, past its first word", {"ab", "a long key", "cd"}, 1, 10},
        {"a long key among short ones, its tag", {"ab", "a long key", "cd"}, 1, 12},
        {"long keys, past the first word", {"first long", "second long"}, 0, 9},
        {"long keys, in the first word", {"first long", "second long"}, 1, 3},
    };
    uint64_t t_version = 5000;
    for (const Case &t_case : kCases)
    {
        t_version++;
        std::vector<ZVNameRef> t_keys;
        std::vector<ZVArrayFramedKey> t_framed;
        std::vector<ZVValueRef> t_strings;
        std::vector<size_t> t_starts;
        std::string t_bytes;
        for (size_t i = 0; i < t_case.keys.size(); i++)
        {
            std::string t_head;
            t_framed.push_back(FramedKey(t_case.keys[i], t_head));
            t_keys.push_back(t_framed.back().key);
            std::string t_text = "text " + std::to_string(i);
            t_starts.push_back(t_bytes.size());
            t_bytes += t_head + char(0) + char(t_text.size()) + t_text;
            ZVStringRef t_string = nullptr;
            ASSERT_TRUE(ZVStringCreateWithCString(t_text.c_str(), t_string));
            t_strings.push_back(Own(t_string));
        }
        t_bytes += std::string(48, char(0xC3));
        ZVArrayRef t_stored = nullptr;
        ASSERT_TRUE(ZVArrayCreateMutableStoringInTurn(true, t_keys.data(), t_strings.data(), uint32_t(t_keys.size()),
                                                      t_stored));
        Own(t_stored);
        std::string t_changed = t_bytes;
        size_t t_byte = t_starts[t_case.entry] + t_case.byte;
        ASSERT_LT(t_case.byte, t_framed[t_case.entry].count_at) << t_case.what;
        t_changed[t_byte] = char(t_changed[t_byte] ^ 0x20);
        // Made twice, the keys then known, before the changed bytes are read.
        for (int t_pass = 0; t_pass < 3; t_pass++)
        {
            const std::string &t_read = t_pass < 2 ? t_bytes : t_changed;
            const uint8_t *t_at = reinterpret_cast<const uint8_t *>(t_read.data());
            const uint8_t *t_after = t_at;
            ZVArrayRef t_made = kZVEmptyArray;
            ASSERT_TRUE(ZVArrayCreateMutableOfFramedASCIITexts(t_framed.data(), uint32_t(t_framed.size()), t_version,
                                                               t_after, t_at + t_read.size(), t_made))
                << t_case.what;
            if (t_pass == 2)
            {
                EXPECT_EQ(t_made, nullptr) << t_case.what;
                EXPECT_EQ(t_after, t_at) << t_case.what;
                continue;
            }
            ASSERT_NE(t_made, nullptr) << t_case.what << " pass " << t_pass;
            Own(t_made);
            EXPECT_TRUE(ZVValueIsEqualTo(t_made, t_stored)) << t_case.what << " pass " << t_pass;
            EXPECT_EQ(t_after, t_at + t_read.size() - 48) << t_case.what << " pass " << t_pass;
        }
    }
    EXPECT_FALSE(ZVErrorIsPending());
}

// Entries whose bytes end a heap block of their own, so that a read past them is reported: a text is read
// whole only where 24 bytes from its start are there, and an entry only where the eighteen bytes of its
// frame are. Each array made is then an array like any other, edited, grown, copied and released. A byte
// that is not ASCII in any word of the second text leaves the entries unread.
TEST_F(ArrayTest, FramedTextsEndingTheBytesAreReadNoFurtherAndMakeOrdinaryArrays)
{
    struct Run
    {
        std::vector<uint32_t> lengths;
        size_t trailing;
        int not_ascii_at;
    };
    std::vector<Run> t_runs;
    for (const std::vector<uint32_t> &t_lengths :
         std::vector<std::vector<uint32_t>>{{23, 23, 23}, {1, 9, 23}, {24, 2, 40, 1, 8}})
        for (size_t t_trailing : {0, 1, 8, 17, 18, 23, 24, 41, 42})
            t_runs.push_back({t_lengths, t_trailing, -1});
    for (int t_at : {0, 7, 8, 15, 16, 22})
        t_runs.push_back({{23, 23, 23}, 42, t_at});
    uint64_t t_version = 100;
    for (const Run &t_run : t_runs)
    {
        const std::vector<uint32_t> &t_lengths = t_run.lengths;
        size_t t_trailing = t_run.trailing;
        std::string t_what = std::to_string(t_lengths.size()) + " texts ending in " + std::to_string(t_lengths.back()) +
                             ", " + std::to_string(t_trailing) + " bytes after, not ASCII at " +
                             std::to_string(t_run.not_ascii_at);
        t_version++;
        std::vector<ZVNameRef> t_keys;
        std::vector<ZVArrayFramedKey> t_framed;
        std::vector<ZVValueRef> t_strings;
        std::vector<std::string> t_texts;
        std::string t_bytes;
        size_t t_last_at = 0;
        for (size_t i = 0; i < t_lengths.size(); i++)
        {
            // Keys of four bytes: a frame of seven, the text's length word after it.
            std::string t_key = std::string(1, char('a' + i)) + std::to_string(t_version);
            ASSERT_EQ(t_key.size(), 4u);
            std::string t_head;
            t_framed.push_back(FramedKey(t_key, t_head));
            t_keys.push_back(t_framed.back().key);
            std::string t_text;
            for (uint32_t j = 0; j < t_lengths[i]; j++)
                t_text += char('a' + (i * 7 + j) % 26);
            if (i == 1 && t_run.not_ascii_at >= 0)
                t_text[size_t(t_run.not_ascii_at)] = char(0x80);
            t_last_at = t_bytes.size();
            t_bytes += t_head + char(t_lengths[i] >> 8) + char(t_lengths[i] & 0xFF) + t_text;
            t_texts.push_back(t_text);
            ZVStringRef t_string = nullptr;
            ASSERT_TRUE(ZVStringCreateWithCString(t_text.c_str(), t_string));
            t_strings.push_back(Own(t_string));
        }
        size_t t_entries = t_bytes.size();
        // Bytes no text or frame is: a read that takes them shows in the array made.
        t_bytes += std::string(t_trailing, char(0xC3));
        bool t_made_expected = t_bytes.size() - t_last_at >= kZVArrayFramedHeadBytes + 2 && t_run.not_ascii_at < 0;
        std::vector<uint8_t> t_block(t_bytes.begin(), t_bytes.end());
        ZVArrayRef t_stored = nullptr;
        ASSERT_TRUE(ZVArrayCreateMutableStoringInTurn(true, t_keys.data(), t_strings.data(), uint32_t(t_keys.size()),
                                                      t_stored));
        Own(t_stored);
        std::vector<uint32_t> t_held;
        for (ZVNameRef t_key : t_keys)
            t_held.push_back(ZVValueGetRetainCount(t_key));
        // Where strings come from blocks, records released just before are there for every text, and the
        // pool's count of them falls by one for each string made.
        std::vector<ZVStringRef> t_warm(t_keys.size(), nullptr);
        for (ZVStringRef &t_string : t_warm)
            ASSERT_TRUE(ZVStringCreateWithCString("released before", t_string));
        for (ZVStringRef t_string : t_warm)
            ZVValueRelease(t_string);
        uint32_t t_released_count = ZVValueGetPoolCount(kZVValueTypeCodeString);
        const uint8_t *t_at = t_block.data();
        ZVArrayRef t_made = kZVEmptyArray;
        const uint8_t *t_after = t_at;
        ASSERT_TRUE(ZVArrayCreateMutableOfFramedASCIITexts(t_framed.data(), uint32_t(t_framed.size()), t_version,
                                                           t_after, t_at + t_block.size(), t_made))
            << t_what;
        if (kZVValueBlocks)
            EXPECT_EQ(ZVValueGetPoolCount(kZVValueTypeCodeString),
                      t_released_count - (t_made != nullptr ? uint32_t(t_keys.size()) : 0))
                << t_what;
        if (!t_made_expected)
        {
            EXPECT_EQ(t_made, nullptr) << t_what;
            EXPECT_EQ(t_after, t_at) << t_what;
            for (size_t i = 0; i < t_keys.size(); i++)
                EXPECT_EQ(ZVValueGetRetainCount(t_keys[i]), t_held[i]) << t_what << " key " << i;
            continue;
        }
        ASSERT_NE(t_made, nullptr) << t_what;
        Own(t_made);
        EXPECT_EQ(t_after, t_at + t_entries) << t_what;
        EXPECT_TRUE(ZVArrayIsMutable(t_made)) << t_what;
        for (size_t i = 0; i < t_keys.size(); i++)
        {
            ZVValueRef t_value = nullptr;
            ASSERT_TRUE(ZVArrayFetchValue(t_made, true, t_keys[i], t_value)) << t_what << " key " << i;
            EXPECT_EQ(ZVStringGetCString(static_cast<ZVStringRef>(t_value)), t_texts[i]) << t_what << " key " << i;
        }
        // Copied, then grown past its table, its first key removed and a text replaced: the copy keeps the
        // texts it was made with.
        ZVArrayRef t_copy = nullptr;
        ASSERT_TRUE(ZVArrayCopy(t_made, t_copy));
        Own(t_copy);
        for (int32_t j = 0; j < 12; j++)
            ASSERT_TRUE(ZVArrayStoreValue(t_made, true, Name(("grown " + std::to_string(j)).c_str()), Number(j)))
                << t_what;
        ASSERT_TRUE(ZVArrayRemoveValue(t_made, true, t_keys[0]));
        ASSERT_TRUE(ZVArrayStoreValue(t_made, true, t_keys[1], Number(-1)));
        EXPECT_EQ(ZVArrayGetCount(t_made), uint32_t(t_keys.size() + 11)) << t_what;
        EXPECT_EQ(FetchInteger(t_made, true, "grown 11"), 11) << t_what;
        EXPECT_EQ(FetchInteger(t_made, true, ZVStringGetCString(ZVNameGetString(t_keys[1]))), -1) << t_what;
        EXPECT_TRUE(ZVValueIsEqualTo(t_copy, t_stored)) << t_what;
    }
}

TEST_F(ArrayTest, EqualityComparesKeysExactlyAndValuesAsValues)
{
    ZVArrayRef t_left = Mutable(), t_right = Mutable(), t_other_case = Mutable();
    ZVNumberRef t_two_real = nullptr;
    ASSERT_TRUE(ZVNumberCreateWithReal(2.0, t_two_real));
    Own(t_two_real);

    ASSERT_TRUE(ZVArrayStoreValue(t_left, true, Name("a"), Number(1)));
    ASSERT_TRUE(ZVArrayStoreValue(t_left, true, Name("b"), Number(2)));
    ASSERT_TRUE(ZVArrayStoreValue(t_right, true, Name("b"), t_two_real));
    ASSERT_TRUE(ZVArrayStoreValue(t_right, true, Name("a"), Number(1)));
    ASSERT_TRUE(ZVArrayStoreValue(t_other_case, true, Name("A"), Number(1)));
    ASSERT_TRUE(ZVArrayStoreValue(t_other_case, true, Name("b"), Number(2)));

    EXPECT_TRUE(ZVValueIsEqualTo(t_left, t_right));
    EXPECT_EQ(ZVValueHash(t_left), ZVValueHash(t_right));
    EXPECT_FALSE(ZVValueIsEqualTo(t_left, t_other_case));

    ASSERT_TRUE(ZVArrayStoreValue(t_right, true, Name("a"), Number(5)));
    EXPECT_FALSE(ZVValueIsEqualTo(t_left, t_right));
}

TEST_F(ArrayTest, ConvertsToProperListOnlyWhenKeysAreOneToCount)
{
    ZVArrayRef t_sequence = Mutable();
    for (int32_t i = 3; i >= 1; i--)
        ASSERT_TRUE(ZVArrayStoreValueAtIndex(t_sequence, i, Number(i * 10)));
    ZVProperListRef t_list = nullptr;
    ASSERT_TRUE(ZVArrayConvertToProperList(t_sequence, t_list));
    ASSERT_NE(t_list, nullptr);
    Own(t_list);
    ASSERT_EQ(ZVProperListGetLength(t_list), 3u);
    for (uint32_t i = 0; i < 3; i++)
        EXPECT_EQ(ZVNumberFetchAsInteger(static_cast<ZVNumberRef>(ZVProperListFetchElementAtIndex(t_list, i))),
                  static_cast<int32_t>(i + 1) * 10);

    ZVArrayRef t_gap = Mutable();
    ASSERT_TRUE(ZVArrayStoreValueAtIndex(t_gap, 1, Number(1)));
    ASSERT_TRUE(ZVArrayStoreValueAtIndex(t_gap, 3, Number(3)));
    ZVProperListRef t_none = kZVEmptyProperList;
    ASSERT_TRUE(ZVArrayConvertToProperList(t_gap, t_none));
    EXPECT_EQ(t_none, nullptr);

    // "01" is not the index name 1.
    ZVArrayRef t_padded = Mutable();
    ASSERT_TRUE(ZVArrayStoreValue(t_padded, true, Name("01"), Number(1)));
    ASSERT_TRUE(ZVArrayConvertToProperList(t_padded, t_none));
    EXPECT_EQ(t_none, nullptr);
}

// The uniquing table finds an interned array by the hash of its contents, so an interned array must never
// have its table taken over or become mutable in place; otherwise the table keeps a stale entry and a
// later intern of an equal array reads freed memory.
TEST_F(ArrayTest, InternedArrayKeepsItsContentsWhileItsMutableSourceChanges)
{
    ZVArrayRef t_array = nullptr;
    ASSERT_TRUE(ZVArrayCreateMutable(t_array));
    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, Name("a"), Number(1)));
    ZVValueRef t_unique = nullptr;
    ASSERT_TRUE(ZVValueInter(t_array, t_unique));
    ASSERT_TRUE(ZVValueIsUnique(t_unique));
    ZVValueRelease(t_unique);

    ASSERT_TRUE(ZVArrayStoreValue(t_array, true, Name("b"), Number(2)));
    ZVValueRelease(t_array);

    ZVArrayRef t_equal = Mutable();
    ASSERT_TRUE(ZVArrayStoreValue(t_equal, true, Name("a"), Number(1)));
    ZVValueRef t_again = nullptr;
    ASSERT_TRUE(ZVValueInter(t_equal, t_again));
    Own(t_again);
    EXPECT_EQ(Describe(t_again), "{a: 1}");
}

TEST_F(ArrayTest, InternedArrayWithOneHolderIsCopiedNotMadeMutable)
{
    ZVNameRef t_keys[] = {Name("a")};
    ZVValueRef t_values[] = {Number(1)};
    ZVArrayRef t_array = nullptr;
    ASSERT_TRUE(ZVArrayCreate(true, t_keys, t_values, 1, t_array));
    ZVValueRef t_unique = nullptr;
    ASSERT_TRUE(ZVValueInterAndRelease(t_array, t_unique));
    ASSERT_EQ(ZVValueGetRetainCount(t_unique), 1u);

    ZVArrayRef t_mutable = nullptr;
    ASSERT_TRUE(ZVArrayMutableCopyAndRelease(static_cast<ZVArrayRef>(t_unique), t_mutable));
    EXPECT_NE(static_cast<ZVValueRef>(t_mutable), t_unique);
    ASSERT_TRUE(ZVArrayStoreValue(t_mutable, true, Name("b"), Number(2)));
    ZVValueRelease(t_mutable);

    ZVArrayRef t_equal = Mutable();
    ASSERT_TRUE(ZVArrayStoreValue(t_equal, true, Name("a"), Number(1)));
    ZVValueRef t_again = nullptr;
    ASSERT_TRUE(ZVValueInter(t_equal, t_again));
    Own(t_again);
    EXPECT_EQ(Describe(t_again), "{a: 1}");
}
} // namespace

// The keys' hashes kept in the slots must carry every key through growth, shrinking and caseless probing;
// a table large enough to be released in address order must still release every key and value once,
// nested arrays included.
TEST_F(ArrayTest, LargeTableFindsEveryKeyThroughGrowthAndShrinkingAndReleasesEachEntryOnce)
{
    constexpr int kCount = 6000;
    ZVArrayRef t_array = nullptr;
    ASSERT_TRUE(ZVArrayCreateMutable(t_array));
    ZVNumberRef t_shared = Number(7);
    std::vector<ZVNameRef> t_keys;
    std::vector<ZVNameRef> t_upper;
    for (int i = 0; i < kCount; i++)
    {
        t_keys.push_back(Name(("Key" + std::to_string(i)).c_str()));
        t_upper.push_back(Name(("KEY" + std::to_string(i)).c_str()));
        ASSERT_TRUE(ZVArrayStoreValue(t_array, false, t_keys[i], i % 2 == 0 ? ZVValueRef(t_shared) : Number(i)));
    }
    ZVArrayRef t_nested = Mutable();
    ASSERT_TRUE(ZVArrayStoreValue(t_nested, true, t_keys[0], t_shared));
    ASSERT_TRUE(ZVArrayStoreValueAtIndex(t_array, 1, t_nested));

    // Caseless lookups through the other member of each class; exact ones through it miss.
    auto t_check = [&](int p_first) {
        for (int i = p_first; i < kCount; i++)
        {
            ZVValueRef t_value = nullptr;
            ASSERT_TRUE(ZVArrayFetchValue(t_array, false, t_upper[i], t_value)) << i;
            if (i % 2 == 0)
                EXPECT_EQ(t_value, ZVValueRef(t_shared)) << i;
            else
                EXPECT_EQ(ZVNumberFetchAsInteger(static_cast<ZVNumberRef>(t_value)), i) << i;
            EXPECT_FALSE(ZVArrayFetchValue(t_array, true, t_upper[i], t_value)) << i;
        }
    };
    t_check(0);
    EXPECT_EQ(ZVValueGetRetainCount(t_shared), 1u + kCount / 2 + 1);

    // Removing most keys shrinks the table several times over; putting them back grows it again.
    uint32_t t_full_capacity = ZVArrayGetCapacity(t_array);
    for (int i = 0; i < kCount - 100; i++)
        ASSERT_TRUE(ZVArrayRemoveValue(t_array, false, t_upper[i]));
    EXPECT_LT(ZVArrayGetCapacity(t_array), t_full_capacity / 8);
    t_check(kCount - 100);
    for (int i = 0; i < kCount - 100; i++)
        ASSERT_TRUE(ZVArrayStoreValue(t_array, false, t_keys[i], i % 2 == 0 ? ZVValueRef(t_shared) : Number(i)));
    t_check(0);
    EXPECT_EQ(ZVArrayGetCount(t_array), uint32_t(kCount + 1));

    uint32_t t_key_holds = ZVValueGetRetainCount(t_keys[kCount / 2]);
    uint32_t t_nested_holds = ZVValueGetRetainCount(t_nested);
    ZVValueRelease(t_array);
    EXPECT_EQ(ZVValueGetRetainCount(t_shared), 2u);
    EXPECT_EQ(ZVValueGetRetainCount(t_keys[kCount / 2]), t_key_holds - 1);
    EXPECT_EQ(ZVValueGetRetainCount(t_nested), t_nested_holds - 1);
}

// 200,000 entries make a table of several megabytes, which is made with large pages asked for; removing
// most of them in key order leaves it sparse (long runs of empty slots and tombstones) before it shrinks.
TEST_F(ArrayTest, LargeSparseTableIsIteratedInSlotOrderGivingEachEntryOnce)
{
    constexpr int32_t kCount = 200000;
    ZVArrayRef t_array = Mutable();
    for (int32_t i = 1; i <= kCount; i++)
    {
        ZVNumberRef t_number = nullptr;
        ASSERT_TRUE(ZVNumberCreateWithInteger(i * 3, t_number));
        ASSERT_TRUE(ZVArrayStoreValueAtIndex(t_array, i, t_number));
        ZVValueRelease(t_number);
    }
    ASSERT_GE(size_t(ZVArrayGetCapacity(t_array)) * sizeof(__ZVArrayEntry), size_t(4) << 20);

    // Iteration gives what Apply visits, in the same order, each key once with its own value.
    auto t_check = [&](int32_t p_first, int32_t p_step) {
        std::vector<ZVNameRef> t_iterated;
        std::vector<bool> t_seen(kCount + 1, false);
        uint32_t t_position = 0;
        ZVNameRef t_key;
        ZVValueRef t_value;
        while (ZVArrayIterate(t_array, t_position, t_key, t_value))
        {
            int32_t t_index = std::stoi(ZVStringGetCString(ZVNameGetString(t_key)));
            ASSERT_TRUE(t_index >= p_first && t_index <= kCount && (t_index - p_first) % p_step == 0) << t_index;
            ASSERT_FALSE(t_seen[t_index]) << t_index;
            t_seen[t_index] = true;
            ASSERT_EQ(ZVNumberFetchAsInteger(static_cast<ZVNumberRef>(t_value)), t_index * 3) << t_index;
            t_iterated.push_back(t_key);
        }
        EXPECT_EQ(t_iterated.size(), size_t((kCount - p_first) / p_step + 1));
        EXPECT_EQ(t_iterated.size(), size_t(ZVArrayGetCount(t_array)));
        Visit t_visit;
        EXPECT_TRUE(ZVArrayApply(t_array, RecordKey, &t_visit));
        EXPECT_EQ(t_visit.keys, t_iterated);
    };
    t_check(1, 1);

    // An immutable copy takes over the table; the first removal below gives the array a copy of its own.
    ZVArrayRef t_frozen = nullptr;
    ASSERT_TRUE(ZVArrayCopy(t_array, t_frozen));
    Own(t_frozen);

    // Half the keys removed: the large table keeps its capacity, every other entry a tombstone.
    uint32_t t_full_capacity = ZVArrayGetCapacity(t_array);
    for (int32_t i = 1; i <= kCount; i += 2)
        ASSERT_TRUE(ZVArrayRemoveValueAtIndex(t_array, i));
    EXPECT_EQ(ZVArrayGetCapacity(t_array), t_full_capacity);
    t_check(2, 2);
    // Down to one key in 16 the table has shrunk, and most of its slots are empty or removed again.
    for (int32_t i = 2; i <= kCount; i += 2)
    {
        if (i % 16 != 0)
        {
            ASSERT_TRUE(ZVArrayRemoveValueAtIndex(t_array, i));
        }
    }
    EXPECT_LT(ZVArrayGetCapacity(t_array), t_full_capacity);
    EXPECT_GT(ZVArrayGetCapacity(t_array), 3 * ZVArrayGetCount(t_array));
    t_check(16, 16);

    // The copy kept every entry, each value shared with no other holder than the copy.
    ASSERT_FALSE(ZVArrayIsIndirect(t_frozen));
    EXPECT_EQ(ZVArrayGetCount(t_frozen), uint32_t(kCount));
    for (int32_t i = 1; i <= kCount; i += 997)
    {
        ZVValueRef t_value = nullptr;
        ASSERT_TRUE(ZVArrayFetchValueAtIndex(t_frozen, i, t_value)) << i;
        EXPECT_EQ(ZVNumberFetchAsInteger(static_cast<ZVNumberRef>(t_value)), i * 3) << i;
        EXPECT_EQ(ZVValueGetRetainCount(t_value), i % 16 == 0 ? 2u : 1u) << i;
    }
    EXPECT_FALSE(ZVErrorIsPending());
}

// Where an entry sits is what scripts see (iteration and description follow the slots): each key's slot is
// its hash modulo the capacity, or the first free one after it. Without removals every slot from a key's
// home to where it sits is taken, which checks the home of every key, at capacities up to a large table.
// The slot's hash is kept beside its key and value: a value stored again under a key keeps it, so the
// rebuilds that the keys after it bring place that key where its hash says, and it keeps the new value.
TEST_F(ArrayTest, EveryKeySitsInTheRunOfTakenSlotsFromItsHashModuloTheCapacity)
{
    for (uint32_t t_count : {2u, 40u, 1000u, 70000u})
    {
        SCOPED_TRACE(t_count);
        ZVArrayRef t_array = Mutable();
        auto t_store = [&](uint32_t p_first, uint32_t p_end, ZVValueRef p_value) {
            for (uint32_t i = p_first; i < p_end; i++)
            {
                // Index keys and texts alternate: the index table and the chains give the names.
                std::string t_text = i % 2 == 0 ? std::to_string(i) : "key " + std::to_string(i);
                ZVNameRef t_key = nullptr;
                ASSERT_TRUE(ZVNameCreateWithNativeChars(t_text.data(), uint32_t(t_text.size()), t_key));
                ASSERT_TRUE(ZVArrayStoreValue(t_array, false, t_key, p_value));
                ZVValueRelease(t_key);
            }
        };
        uint32_t t_half = t_count / 2;
        t_store(0, t_half, kZVTrue);
        t_store(0, t_half, kZVFalse);
        uint32_t t_capacity_at_half = ZVArrayGetCapacity(t_array);
        t_store(t_half, t_count, kZVTrue);
        if (t_count >= 40)
            ASSERT_GT(ZVArrayGetCapacity(t_array), t_capacity_at_half);
        for (uint32_t i = 0; i < t_count; i++)
        {
            std::string t_text = i % 2 == 0 ? std::to_string(i) : "key " + std::to_string(i);
            ZVValueRef t_value = nullptr;
            ASSERT_TRUE(ZVArrayFetchValue(t_array, false, Name(t_text.c_str()), t_value)) << t_text;
            ASSERT_EQ(t_value, ZVValueRef(i < t_half ? kZVFalse : kZVTrue)) << t_text;
        }
        uint32_t t_capacity = ZVArrayGetCapacity(t_array);
        std::vector<bool> t_taken(t_capacity, false);
        std::vector<std::pair<uint32_t, uint32_t>> t_homes_and_slots;
        uint32_t t_position = 0;
        ZVNameRef t_key;
        ZVValueRef t_value;
        while (ZVArrayIterate(t_array, t_position, t_key, t_value))
        {
            t_taken[t_position - 1] = true;
            t_homes_and_slots.emplace_back(ZVValueHash(t_key) % t_capacity, t_position - 1);
        }
        ASSERT_EQ(t_homes_and_slots.size(), size_t(t_count));
        for (const auto &[t_home, t_slot] : t_homes_and_slots)
            for (uint32_t s = t_home; s != t_slot; s = s + 1 == t_capacity ? 0 : s + 1)
                ASSERT_TRUE(t_taken[s]) << "home " << t_home << ", slot " << t_slot;
    }
}

namespace
{
bool FailEveryAllocationOfArrays(size_t)
{
    return true;
}
} // namespace

// A large table is released in the order of its keys' memory, through lists it makes in its own table;
// without memory for the counts of that ordering it is sorted in place instead. Either way each key and
// value is released once and no error is left behind.
TEST_F(ArrayTest, LargeTableReleasesEachEntryOnceWithOrWithoutMemoryForItsReleaseOrder)
{
    for (bool t_fail : {false, true})
    {
        SCOPED_TRACE(t_fail);
        constexpr int kCount = 5000;
        ZVNumberRef t_shared = Number(11);
        std::vector<ZVNameRef> t_keys;
        ZVArrayRef t_array = nullptr;
        ASSERT_TRUE(ZVArrayCreateMutable(t_array));
        for (int i = 0; i < kCount; i++)
        {
            t_keys.push_back(Name(((t_fail ? "failing " : "key ") + std::to_string(i)).c_str()));
            ZVValueRef t_value = i % 3 == 0 ? ZVValueRef(t_shared) : ZVValueRef(Number(i));
            ASSERT_TRUE(ZVArrayStoreValue(t_array, false, t_keys.back(), t_value));
        }
        ASSERT_TRUE(ZVArrayStoreValueAtIndex(t_array, 3999977, t_shared));
        if (t_fail)
            ZVMemorySetFailureHook(FailEveryAllocationOfArrays);
        ZVValueRelease(t_array);
        ZVMemorySetFailureHook(nullptr);
        EXPECT_FALSE(ZVErrorIsPending());
        EXPECT_EQ(ZVValueGetRetainCount(t_shared), 1u);
        for (ZVNameRef t_key : t_keys)
            ASSERT_EQ(ZVValueGetRetainCount(t_key), 1u);
        EXPECT_EQ(ZVNameLookupIndex(3999977), nullptr);
    }
}

// The ordering of a large release works inside the table being released: the live entries are gathered at
// its front past empty slots and tombstones, wherever they lie. Tables full to their load limit, thinned out
// by removals (just above the count that orders the release, or far above it, with keys that are caseless
// partners of others and values that are arrays or shared), each give back every key and value once.
TEST_F(ArrayTest, LargeReleaseGivesBackEachEntryOnceWhateverTheTableHoldsAroundIt)
{
    struct Case
    {
        int filled;
        int removed;
    };
    for (const Case &t_case : {Case{4543, 0}, Case{7391, 3295}, Case{40000, 4000}, Case{40000, 35000}})
    {
        SCOPED_TRACE(std::to_string(t_case.filled) + " less " + std::to_string(t_case.removed));
        ZVNumberRef t_shared = Number(5);
        ZVArrayRef t_nested = Mutable();
        ZVArrayRef t_array = nullptr;
        ASSERT_TRUE(ZVArrayCreateMutable(t_array));
        // Every fourth key is the caseless partner of the key before it (a member of that key's class).
        std::vector<ZVNameRef> t_keys;
        for (int i = 0; i < t_case.filled; i++)
            t_keys.push_back(Name(((i % 4 == 3 ? "ITEM " : "item ") + std::to_string(i % 4 == 3 ? i - 1 : i)).c_str()));
        std::vector<uint32_t> t_key_holds;
        for (ZVNameRef t_key : t_keys)
            t_key_holds.push_back(ZVValueGetRetainCount(t_key));
        for (int i = 0; i < t_case.filled; i++)
        {
            ZVValueRef t_value = i % 5 == 0 ? ZVValueRef(t_shared) : i % 7 == 0 ? ZVValueRef(t_nested)
                                                                               : ZVValueRef(Number(i));
            ASSERT_TRUE(ZVArrayStoreValue(t_array, true, t_keys[i], t_value));
        }
        for (int i = 0; i < t_case.removed; i++)
            ASSERT_TRUE(ZVArrayRemoveValue(t_array, true, t_keys[size_t(i) * 7 % t_keys.size()]));
        const uint32_t t_left = ZVArrayGetCount(t_array);
        ASSERT_GE(t_left, 4096u);
        uint32_t t_shared_holds = ZVValueGetRetainCount(t_shared);
        uint32_t t_nested_holds = ZVValueGetRetainCount(t_nested);
        uint32_t t_shared_in_array = 0, t_nested_in_array = 0;
        for (ZVNameRef t_key : t_keys)
        {
            ZVValueRef t_value = nullptr;
            if (!ZVArrayFetchValue(t_array, true, t_key, t_value))
                continue;
            t_shared_in_array += t_value == ZVValueRef(t_shared);
            t_nested_in_array += t_value == ZVValueRef(t_nested);
        }
        ZVValueRelease(t_array);
        EXPECT_FALSE(ZVErrorIsPending());
        EXPECT_EQ(ZVValueGetRetainCount(t_shared), t_shared_holds - t_shared_in_array);
        EXPECT_EQ(ZVValueGetRetainCount(t_nested), t_nested_holds - t_nested_in_array);
        for (size_t i = 0; i < t_keys.size(); i++)
            ASSERT_EQ(ZVValueGetRetainCount(t_keys[i]), t_key_holds[i]) << i;
    }
}


// What a script sees of a table's layout is fixed by how it is rebuilt: the live entries are moved in the
// order of their old slots, each to the first empty slot from its hash modulo the new capacity; a new key
// takes the first slot on its probe path that holds no live entry. A model of those rules, rebuilt whenever
// the table's capacity changes, must give every key the slot it has in the table, through growth from a
// few entries to a table of several megabytes and shrinking back through tombstones to a few again.
TEST_F(ArrayTest, RebuildsPlaceEveryKeyWhereTheSlotRulesPutIt)
{
    struct Model
    {
        const ZVNameRef tombstone = reinterpret_cast<ZVNameRef>(uintptr_t(1));
        std::vector<ZVNameRef> slots;
        std::unordered_map<ZVNameRef, size_t> slot_of;

        void Place(ZVNameRef p_key, bool p_reuse_tombstones)
        {
            size_t t_slot = ZVValueHash(p_key) % slots.size();
            while (slots[t_slot] != nullptr && !(p_reuse_tombstones && slots[t_slot] == tombstone))
                t_slot = t_slot + 1 == slots.size() ? 0 : t_slot + 1;
            slots[t_slot] = p_key;
            slot_of[p_key] = t_slot;
        }
        void Rebuild(uint32_t p_capacity)
        {
            std::vector<ZVNameRef> t_old(p_capacity, nullptr);
            t_old.swap(slots);
            for (ZVNameRef t_key : t_old)
                if (t_key != nullptr && t_key != tombstone)
                    Place(t_key, false);
        }
    } t_model;

    ZVArrayRef t_array = Mutable();
    uint32_t t_rebuilds = 0;
    // A change of capacity is a rebuild: the model makes its own, and every slot of the two is compared.
    auto t_rebuilt = [&]() {
        uint32_t t_capacity = ZVArrayGetCapacity(t_array);
        if (t_capacity == t_model.slots.size())
            return false;
        t_rebuilds++;
        t_model.Rebuild(t_capacity);
        return true;
    };
    auto t_compare = [&]() {
        std::vector<ZVNameRef> t_live(t_model.slots.size(), nullptr);
        uint32_t t_position = 0;
        ZVNameRef t_key;
        ZVValueRef t_value;
        while (ZVArrayIterate(t_array, t_position, t_key, t_value))
            t_live[t_position - 1] = t_key;
        for (size_t i = 0; i < t_live.size(); i++)
            ASSERT_EQ(t_live[i], t_model.slots[i] == t_model.tombstone ? nullptr : t_model.slots[i])
                << "slot " << i << " of " << t_live.size() << ", rebuild " << t_rebuilds;
    };
    auto t_store = [&](ZVNameRef p_key) {
        ASSERT_TRUE(ZVArrayStoreValue(t_array, true, p_key, kZVTrue));
        bool t_checked = t_rebuilt();
        if (t_model.slot_of.count(p_key) == 0)
            t_model.Place(p_key, true);
        if (t_checked)
            t_compare();
    };
    auto t_remove = [&](ZVNameRef p_key) {
        ASSERT_TRUE(ZVArrayRemoveValue(t_array, true, p_key));
        auto t_found = t_model.slot_of.find(p_key);
        t_model.slots[t_found->second] = t_model.tombstone;
        t_model.slot_of.erase(t_found);
        if (t_rebuilt())
            t_compare();
    };

    // Index keys and keys of text alternate, so that the homes are not all of one hash.
    constexpr size_t kCount = 300000;
    std::vector<ZVNameRef> t_keys;
    for (size_t i = 1; i <= kCount; i++)
    {
        ZVNameRef t_key = nullptr;
        std::string t_text = i % 2 == 0 ? std::to_string(i) : "k" + std::to_string(i);
        ASSERT_TRUE(ZVNameCreateWithNativeChars(t_text.data(), uint32_t(t_text.size()), t_key));
        t_keys.push_back(Own(t_key));
    }

    // A few keys: fewer live entries than a rebuild keeps in view at once.
    for (size_t i = 0; i < 40; i++)
        t_store(t_keys[i]);
    for (size_t i = 0; i < 30; i++)
        t_remove(t_keys[i * 7 % 40]);
    for (size_t i = 40; i < 60; i++)
        t_store(t_keys[i]);
    ASSERT_EQ(ZVArrayGetCount(t_array), 30u);
    EXPECT_GE(t_rebuilds, 5u);

    // Growth to a fresh table of megabytes; every third key removed (no rebuild: tombstones); stored again
    // into the tombstones, and removed again; then most of the rest, the table shrinking step by step.
    for (size_t i = 60; i < kCount; i++)
        t_store(t_keys[i]);
    ASSERT_GE(size_t(ZVArrayGetCapacity(t_array)) * sizeof(__ZVArrayEntry), size_t(4) << 20);
    uint32_t t_grown = t_rebuilds;
    for (size_t i = 0; i < kCount; i += 3)
        if (t_model.slot_of.count(t_keys[i]) != 0)
            t_remove(t_keys[i]);
    for (size_t i = 0; i < kCount; i += 6)
        t_store(t_keys[i]);
    for (size_t i = 0; i < kCount; i += 6)
        t_remove(t_keys[i]);
    for (size_t i = kCount; i-- > 100;)
        if (t_model.slot_of.count(t_keys[i]) != 0)
            t_remove(t_keys[i]);
    EXPECT_GE(t_rebuilds, t_grown + 8);
    EXPECT_LT(ZVArrayGetCapacity(t_array), 300u);
    EXPECT_EQ(ZVArrayGetCount(t_array), uint32_t(t_model.slot_of.size()));
    t_compare();
}

// Arrays nested far deeper than the machine stack could recurse: comparing, hashing, describing and copying
// them walk the levels without a call per level.
TEST_F(ArrayTest, ArraysNestedAHundredThousandDeepCompareHashDescribeAndCopyWithoutRecursing)
{
    constexpr uint32_t kDepth = 100000;
    // Each level holds the one below at key 1 and, from p_extra_at down, a second element.
    auto t_nested = [&](const char *p_leaf, uint32_t p_extra_at) {
        ZVValueRef t_value = ZVValueRetain(String(p_leaf));
        for (uint32_t i = 0; i < kDepth; i++)
        {
            ZVArrayRef t_array = nullptr;
            EXPECT_TRUE(ZVArrayCreateMutable(t_array));
            EXPECT_TRUE(ZVArrayStoreValueAtIndex(t_array, 1, t_value));
            if (i < p_extra_at)
                EXPECT_TRUE(ZVArrayStoreValueAtIndex(t_array, 2, Number(int32_t(i))));
            ZVValueRelease(t_value);
            t_value = t_array;
        }
        return Own(static_cast<ZVArrayRef>(t_value));
    };
    ZVArrayRef t_left = t_nested("leaf", 3), t_right = t_nested("leaf", 3);
    EXPECT_TRUE(ZVValueIsEqualTo(t_left, t_right));
    EXPECT_EQ(ZVValueHash(t_left), ZVValueHash(t_right));
    // Unequal at the bottom only, by its leaf or by a count.
    EXPECT_FALSE(ZVValueIsEqualTo(t_left, t_nested("other", 3)));
    EXPECT_FALSE(ZVValueIsEqualTo(t_left, t_nested("leaf", 2)));

    // The description nests as the arrays do; the bottom level holds the leaf and its second element.
    ZVAutoRelease<ZVStringRef> t_text;
    ASSERT_TRUE(ZVValueCopyDescription(t_left, t_text.Out()));
    std::string t_described = ZVStringGetCString(t_text.Get());
    EXPECT_EQ(t_described.compare(0, 8, "{1: {1: "), 0);
    EXPECT_NE(t_described.find("{1: \"leaf\", 2: 0}, 2: 1}, 2: 2}}}"), std::string::npos);
    size_t t_opening = 0;
    for (char c : t_described)
        t_opening += c == '{' ? 1 : 0;
    EXPECT_EQ(t_opening, kDepth);

    // Copies share or take the contents, making every level immutable on the way.
    ZVArrayRef t_copy = nullptr;
    ASSERT_TRUE(ZVArrayCopy(t_left, t_copy));
    Own(t_copy);
    EXPECT_TRUE(ZVValueIsEqualTo(t_copy, t_right));
    ZVArrayRef t_mutable = nullptr;
    ASSERT_TRUE(ZVArrayMutableCopy(t_right, t_mutable));
    Own(t_mutable);
    EXPECT_TRUE(ZVValueIsEqualTo(t_mutable, t_left));
}
