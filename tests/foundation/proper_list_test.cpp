// Proper lists: copy-on-write sharing, edits (also from the list itself), the room kept for growth, searches,
// sorts, conversions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/proper_list_private.h"
#include "foundation/string.h"

namespace
{
// The returned reference belongs to the caller, who drops it with ZVValueRelease or holds it in a
// ZVAutoRelease. A failed creation is recorded by EXPECT, but the function still returns, then
// with null.
ZVValueRef Number(int32_t p_value)
{
    ZVNumberRef t_number = nullptr;
    EXPECT_TRUE(ZVNumberCreateWithInteger(p_value, t_number));
    return t_number;
}

// A list of integers, immutable or mutable.
ZVProperListRef Numbers(std::vector<int32_t> p_values, bool p_mutable = false)
{
    ZVProperListRef t_list = nullptr;
    EXPECT_TRUE(ZVProperListCreateMutable(t_list));
    for (int32_t t_value : p_values)
    {
        ZVValueRef t_number = Number(t_value);
        EXPECT_TRUE(ZVProperListPushElementOntoBack(t_list, t_number));
        // The list holds its own reference after the push, so the one made by Number is dropped
        // here; otherwise every element would leak.
        ZVValueRelease(t_number);
    }
    if (!p_mutable)
    {
        // The same variable is input and output: the mutable reference is given up and the
        // immutable list takes its place, so the caller still has exactly one reference to
        // release.
        EXPECT_TRUE(ZVProperListCopyAndRelease(t_list, t_list));
    }
    return t_list;
}

// Reads the elements through the public iterator, so it works the same whether the list owns its
// elements or shares them. Elements are borrowed and not released. The cast is unchecked, so every
// element must be a number.
std::vector<int32_t> Integers(ZVProperListRef p_list)
{
    std::vector<int32_t> t_values;
    // The iterator keeps its place in this variable, which has to start at 0 and must not be
    // changed between calls.
    uint32_t t_position = 0;
    ZVValueRef t_element;
    while (ZVProperListIterate(p_list, t_position, t_element))
        t_values.push_back(ZVNumberFetchAsInteger(static_cast<ZVNumberRef>(t_element)));
    return t_values;
}

// Turns a failed description into a marker text, so the comparison in the test fails visibly. The
// std::string is built before t_text releases the characters it is copied from.
std::string Describe(ZVValueRef p_value)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVValueCopyDescription(p_value, t_text.Out()))
        return "<failed>";
    return ZVStringGetCString(t_text);
}

typedef std::vector<int32_t> Ints;

TEST(ProperListTest, MutableCopySharesTheElementsUntilItChanges)
{
    ZVAutoRelease<ZVProperListRef> t_source(Numbers({1, 2}));
    ZVAutoRelease<ZVProperListRef> t_copy;
    ASSERT_TRUE(ZVProperListMutableCopy(t_source, t_copy.Out()));
    // The target field points at the source itself, which shows that no elements were copied yet.
    EXPECT_EQ(t_copy.Get()->target, t_source.Get());
    ZVAutoRelease<ZVValueRef> t_three(Number(3));
    ASSERT_TRUE(ZVProperListPushElementOntoBack(t_copy, t_three));
    EXPECT_EQ(Integers(t_copy), Ints({1, 2, 3}));
    // The push had to separate the copy from its source first; had it written through the target,
    // the source would also show the 3.
    EXPECT_EQ(Integers(t_source), Ints({1, 2}));
}

// An immutable copy must not change through a mutable value nested in it, so copying the list also
// has to settle its elements. The test pushes a mutable data value, copies the list, then edits
// both the data and the list.
TEST(ProperListTest, SharingAMutableListFreezesItsElements)
{
    ZVAutoRelease<ZVProperListRef> t_list;
    ASSERT_TRUE(ZVProperListCreateMutable(t_list.Out()));
    ZVAutoRelease<ZVDataRef> t_data;
    ASSERT_TRUE(ZVDataCreateMutable(0, t_data.Out()));
    ASSERT_TRUE(ZVDataAppendByte(t_data, 1));
    ASSERT_TRUE(ZVProperListPushElementOntoBack(t_list, t_data));

    ZVAutoRelease<ZVProperListRef> t_copy;
    ASSERT_TRUE(ZVProperListCopy(t_list, t_copy.Out()));
    // Fetching the head only borrows the element; it stays valid because t_copy lives to the end
    // of the test.
    ZVDataRef t_element = static_cast<ZVDataRef>(ZVProperListFetchHead(t_copy));
    EXPECT_FALSE(ZVDataIsMutable(t_element));
    // The data value the caller still holds changes alone.
    ASSERT_TRUE(ZVDataAppendByte(t_data, 2));
    // The caller's data now has two bytes while the element in the copy keeps the one it had when
    // the list was copied.
    EXPECT_EQ(ZVDataGetLength(t_element), 1u);

    // Changing the mutable list after the copy leaves the copy as it was.
    ASSERT_TRUE(ZVProperListRemoveElement(t_list, 0));
    EXPECT_EQ(ZVProperListGetLength(t_copy), 1u);
    EXPECT_TRUE(ZVProperListIsEmpty(t_list));
}

// With a single holder, freezing and thawing can reuse the same list. All three names therefore
// stand for one reference, which moves from t_list to t_frozen to t_thawed and is released once at
// the end.
TEST(ProperListTest, CopyAndReleaseOfTheOnlyReferenceFreezesInPlace)
{
    ZVProperListRef t_list = Numbers({1}, true);
    ZVProperListRef t_frozen = nullptr;
    ASSERT_TRUE(ZVProperListCopyAndRelease(t_list, t_frozen));
    // Equal pointers show that the list was changed in place and not duplicated.
    EXPECT_EQ(t_frozen, t_list);
    EXPECT_FALSE(ZVProperListIsMutable(t_frozen));
    ZVAutoRelease<ZVValueRef> t_two(Number(2));
    EXPECT_FALSE(ZVProperListPushElementOntoBack(t_frozen, t_two));
    EXPECT_FALSE(ZVProperListReverse(t_frozen));
    // Editing an immutable list is refused by the return value alone; no error is left pending for
    // the caller to clear.
    EXPECT_FALSE(ZVErrorIsPending());

    ZVProperListRef t_thawed = nullptr;
    ASSERT_TRUE(ZVProperListMutableCopyAndRelease(t_frozen, t_thawed));
    EXPECT_EQ(t_thawed, t_list);
    ASSERT_TRUE(ZVProperListPushElementOntoBack(t_thawed, t_two));
    EXPECT_EQ(Integers(t_thawed), Ints({1, 2}));
    ZVValueRelease(t_thawed);
}

TEST(ProperListTest, InsertionsAndRemovalsKeepOrder)
{
    ZVAutoRelease<ZVProperListRef> t_list(Numbers({2, 4}, true));
    ZVAutoRelease<ZVValueRef> t_one(Number(1)), t_three(Number(3)), t_five(Number(5));
    ASSERT_TRUE(ZVProperListPushElementOntoFront(t_list, t_one));
    // An insertion index names the element the new one goes before: in [1, 2, 4], index 2 puts the
    // 3 ahead of the 4.
    ASSERT_TRUE(ZVProperListInsertElement(t_list, t_three, 2));
    ASSERT_TRUE(ZVProperListPushElementOntoBack(t_list, t_five));
    EXPECT_EQ(Integers(t_list), Ints({1, 2, 3, 4, 5}));
    ZVValueRef t_pair[] = {t_five.Get(), t_one.Get()};
    // Inserting 5, 1 at index 1 gives [1, 5, 1, 2, 3, 4, 5]; pushing the same pair onto the front
    // then puts 5, 1 before that, in the order of the array and not reversed.
    ASSERT_TRUE(ZVProperListInsertElements(t_list, t_pair, 2, 1));
    ASSERT_TRUE(ZVProperListPushElementsOntoFront(t_list, t_pair, 2));
    EXPECT_EQ(Integers(t_list), Ints({5, 1, 1, 5, 1, 2, 3, 4, 5}));

    // The first four elements are 5, 1, 1, 5, so their removal brings back 1 to 5.
    ASSERT_TRUE(ZVProperListRemoveElements(t_list, 0, 4));
    EXPECT_EQ(Integers(t_list), Ints({1, 2, 3, 4, 5}));
    ZVValueRef t_value = nullptr;
    ASSERT_TRUE(ZVProperListPopFront(t_list, t_value));
    EXPECT_EQ(ZVNumberFetchAsInteger(static_cast<ZVNumberRef>(t_value)), 1);
    // A popped element is handed over with its reference, unlike a fetched one, so it has to be
    // released here.
    ZVValueRelease(t_value);
    ASSERT_TRUE(ZVProperListPopBack(t_list, t_value));
    EXPECT_EQ(ZVNumberFetchAsInteger(static_cast<ZVNumberRef>(t_value)), 5);
    ZVValueRelease(t_value);
    ASSERT_TRUE(ZVProperListReverse(t_list));
    EXPECT_EQ(Integers(t_list), Ints({4, 3, 2}));
    EXPECT_EQ(ZVNumberFetchAsInteger(static_cast<ZVNumberRef>(ZVProperListFetchHead(t_list))), 4);
    EXPECT_EQ(ZVNumberFetchAsInteger(static_cast<ZVNumberRef>(ZVProperListFetchTail(t_list))), 2);
    // The list has three elements, so 3 is the first index past the end. The largest index is
    // tried as well, since adding one to it would wrap to 0. Both give kZVNull, not a null
    // pointer.
    EXPECT_EQ(ZVProperListFetchElementAtIndex(t_list, 3), kZVNull);
    EXPECT_EQ(ZVProperListFetchElementAtIndex(t_list, 0xFFFFFFFF), kZVNull);
}

// The source of an insertion may be the very array being resized or shifted. Each case here goes
// wrong if the elements or their count are read after the list has begun to change.
TEST(ProperListTest, AListMayBeInsertedIntoItselfAndFedFromItsOwnSlots)
{
    ZVAutoRelease<ZVProperListRef> t_list(Numbers({1, 2}, true));
    ASSERT_TRUE(ZVProperListAppendList(t_list, t_list));
    EXPECT_EQ(Integers(t_list), Ints({1, 2, 1, 2}));
    // At index 1, [1, 2, 1, 2] opens after its first element and takes in a whole copy of its
    // former self: 1, then 1, 2, 1, 2, then 2, 1, 2.
    ASSERT_TRUE(ZVProperListInsertList(t_list, t_list, 1));
    EXPECT_EQ(Integers(t_list), Ints({1, 1, 2, 1, 2, 2, 1, 2}));

    // The values come from the array that the insertion resizes.
    ZVAutoRelease<ZVProperListRef> t_own(Numbers({7, 8, 9}, true));
    // The pointer leads into the list's own storage, so it would dangle if growing moved the array
    // before the three values were taken.
    ASSERT_TRUE(ZVProperListPushElementsOntoBack(t_own, t_own.Get()->elements, 3));
    EXPECT_EQ(Integers(t_own), Ints({7, 8, 9, 7, 8, 9}));
}

TEST(ProperListTest, ElementSearchesCountFromTheRangeStart)
{
    ZVAutoRelease<ZVProperListRef> t_list(Numbers({1, 2, 3, 2}));
    ZVAutoRelease<ZVValueRef> t_two(Number(2)), t_nine(Number(9));
    // No search in this test can answer 99, so an offset left unwritten would show.
    uint32_t t_offset = 99;
    // Starting at index 2, the match is at index 3 and is reported as 3 - 2 = 1. A caller must add
    // the start to get an index into the list.
    ASSERT_TRUE(ZVProperListFirstIndexOfElement(t_list, t_two, 2, t_offset));
    EXPECT_EQ(t_offset, 1u);
    ASSERT_TRUE(ZVProperListFirstIndexOfElementInRange(t_list, t_two, 0, 2, t_offset));
    EXPECT_EQ(t_offset, 1u);
    // The oversized count is cut to the end of the list. The last 2 is at index 3, so counted from
    // the start 1 its offset is 2.
    ASSERT_TRUE(ZVProperListLastIndexOfElementInRange(t_list, t_two, 1, 0xFFFFFFFF, t_offset));
    EXPECT_EQ(t_offset, 2u);
    // A count of 1 from index 2 covers only the 3, so the 2 right after it must not be found.
    EXPECT_FALSE(ZVProperListLastIndexOfElementInRange(t_list, t_two, 2, 1, t_offset));
    EXPECT_FALSE(ZVProperListFirstIndexOfElement(t_list, t_nine, 0, t_offset));
    // A start equal to the length leaves an empty range, which is simply not found.
    EXPECT_FALSE(ZVProperListFirstIndexOfElement(t_list, t_two, 4, t_offset));
}

TEST(ProperListTest, SublistSearchesFindRunsWhollyInsideTheRange)
{
    ZVAutoRelease<ZVProperListRef> t_list(Numbers({1, 2, 3, 2, 3}));
    ZVAutoRelease<ZVProperListRef> t_run(Numbers({2, 3}));
    // Offsets are relative to start. Where a found flag is false, the offset beside it is a filler
    // and is not checked.
    struct Case
    {
        uint32_t start, count;
        bool first_found;
        uint32_t first;
        bool last_found;
        uint32_t last;
    };
    // The run 2, 3 stands at indexes 1 and 3. Starting at 2 only the later one remains, at 3 - 2 =
    // 1. A count of 4 ends at index 3 and cuts the later run in half, so the last match is the
    // first one. A count of 2 cuts the earlier run the same way, and from index 4 a single element
    // is left, too few for a run.
    const Case kCases[] = {
        {0, 0xFFFFFFFF, true, 1, true, 3},
        {2, 3, true, 1, true, 1},
        {0, 4, true, 1, true, 1},
        {0, 2, false, 0, false, 0},
        {4, 5, false, 0, false, 0},
    };
    for (const Case &t_case : kCases)
    {
        uint32_t t_offset = 99;
        EXPECT_EQ(ZVProperListFirstOffsetOfListInRange(t_list, t_run, t_case.start, t_case.count, t_offset),
                  t_case.first_found)
            << t_case.start << "+" << t_case.count;
        if (t_case.first_found)
        {
            EXPECT_EQ(t_offset, t_case.first);
        }
        EXPECT_EQ(ZVProperListLastOffsetOfListInRange(t_list, t_run, t_case.start, t_case.count, t_offset),
                  t_case.last_found)
            << t_case.start << "+" << t_case.count;
        if (t_case.last_found)
        {
            EXPECT_EQ(t_offset, t_case.last);
        }
    }
    uint32_t t_offset = 99;
    ASSERT_TRUE(ZVProperListFirstOffsetOfList(t_list, t_run, 2, t_offset));
    EXPECT_EQ(t_offset, 1u);
    // Searching for an empty list finds nothing, although the prefix check below says that a list
    // begins with it; the two answers differ and callers may meet both.
    EXPECT_FALSE(ZVProperListFirstOffsetOfList(t_list, kZVEmptyProperList, 0, t_offset));

    EXPECT_TRUE(ZVProperListBeginsWithList(t_list, kZVEmptyProperList));
    EXPECT_TRUE(ZVProperListEndsWithList(t_list, t_run));
    EXPECT_FALSE(ZVProperListBeginsWithList(t_list, t_run));
    // The list asked about is shorter than the ending it is tested for, so the answer must be
    // false without reading before its first element.
    EXPECT_FALSE(ZVProperListEndsWithList(t_run, t_list));
}

// Pairs [number, text] compared by their numbers.
int CompareByNumber(void *, ZVValueRef p_left, ZVValueRef p_right)
{
    // Both arguments must be lists headed by a number, as the casts check nothing. The heads are
    // borrowed, so nothing is released.
    ZVNumberRef t_left = static_cast<ZVNumberRef>(ZVProperListFetchHead(static_cast<ZVProperListRef>(p_left)));
    ZVNumberRef t_right = static_cast<ZVNumberRef>(ZVProperListFetchHead(static_cast<ZVProperListRef>(p_right)));
    return ZVNumberCompareTo(t_left, t_right);
}

// Joins the text at the end of each pair, so that one string comparison checks the whole order.
std::string Tags(ZVProperListRef p_list)
{
    std::string t_tags;
    for (uint32_t i = 0; i < ZVProperListGetLength(p_list); i++)
    {
        ZVProperListRef t_pair = static_cast<ZVProperListRef>(ZVProperListFetchElementAtIndex(p_list, i));
        t_tags += ZVStringGetCString(static_cast<ZVStringRef>(ZVProperListFetchTail(t_pair)));
    }
    return t_tags;
}

TEST(ProperListTest, StableSortKeepsEqualElementsInOrderBothWays)
{
    const struct
    {
        int32_t key;
        const char *tag;
    } kPairs[] = {{1, "a"}, {0, "b"}, {1, "c"}, {2, "d"}, {1, "e"}};
    ZVAutoRelease<ZVProperListRef> t_list;
    ASSERT_TRUE(ZVProperListCreateMutable(t_list.Out()));
    for (const auto &t_pair : kPairs)
    {
        ZVAutoRelease<ZVValueRef> t_key(Number(t_pair.key));
        ZVAutoRelease<ZVStringRef> t_tag;
        ASSERT_TRUE(ZVStringCreateWithCString(t_pair.tag, t_tag.Out()));
        // The array only borrows the two parts. The new list keeps its own references, and those
        // held here end with each pass of the loop.
        ZVValueRef t_parts[] = {t_key.Get(), t_tag.Get()};
        ZVAutoRelease<ZVProperListRef> t_element;
        ASSERT_TRUE(ZVProperListCreate(t_parts, 2, t_element.Out()));
        ASSERT_TRUE(ZVProperListPushElementOntoBack(t_list, t_element));
    }
    // False asks for ascending order: b with key 0, then a, c, e with key 1 in their original
    // order, then d with key 2.
    ASSERT_TRUE(ZVProperListStableSort(t_list, false, CompareByNumber, nullptr));
    EXPECT_EQ(Tags(t_list), "baced");
    // From that order: the three 1s stay a, c, e.
    ASSERT_TRUE(ZVProperListStableSort(t_list, true, CompareByNumber, nullptr));
    // Descending order is not the ascending result turned round: reversing "baced" would give
    // "decab", with the equal keys backwards.
    EXPECT_EQ(Tags(t_list), "daceb");
}

// The arguments are addresses of slots, as with qsort, so each is dereferenced once to reach the
// number. CompareByNumber, used by the stable sort, is given the values themselves.
int CompareSlots(const void *p_left, const void *p_right)
{
    return ZVNumberCompareTo(*static_cast<ZVNumberRef const *>(p_left), *static_cast<ZVNumberRef const *>(p_right));
}

TEST(ProperListTest, SortOrdersByTheSlotComparison)
{
    ZVAutoRelease<ZVProperListRef> t_list(Numbers({5, -1, 3, 3, 0}, true));
    ASSERT_TRUE(ZVProperListSort(t_list, false, CompareSlots));
    EXPECT_EQ(Integers(t_list), Ints({-1, 0, 3, 3, 5}));
}

TEST(ProperListTest, TypeQueriesLookAtEveryElement)
{
    ZVAutoRelease<ZVProperListRef> t_numbers(Numbers({1, 2}));
    // Starts as a code that none of the lists here would give, so the first check proves that the
    // query wrote its answer.
    ZVValueTypeCode t_code = kZVValueTypeCodeRecord;
    ASSERT_TRUE(ZVProperListIsHomogeneous(kZVEmptyProperList, t_code));
    // An empty list counts as homogeneous but has no element to take a type from, so the code is
    // that of null.
    EXPECT_EQ(t_code, kZVValueTypeCodeNull);
    ASSERT_TRUE(ZVProperListIsHomogeneous(t_numbers, t_code));
    EXPECT_EQ(t_code, kZVValueTypeCodeNumber);
    EXPECT_TRUE(ZVProperListIsListOfType(t_numbers, kZVValueTypeCodeNumber));
    // With no element to contradict it, an empty list passes as a list of any type asked for.
    EXPECT_TRUE(ZVProperListIsListOfType(kZVEmptyProperList, kZVValueTypeCodeString));

    ZVAutoRelease<ZVProperListRef> t_mixed(Numbers({1}, true));
    ASSERT_TRUE(ZVProperListPushElementOntoBack(t_mixed, kZVEmptyString));
    EXPECT_FALSE(ZVProperListIsHomogeneous(t_mixed, t_code));
    EXPECT_FALSE(ZVProperListIsListOfType(t_mixed, kZVValueTypeCodeNumber));
    // A mixed list is an ordinary false answer, not a failure, so nothing may be pending.
    EXPECT_FALSE(ZVErrorIsPending());
}

TEST(ProperListTest, ValueOperationsDescribeCompareAndHash)
{
    ZVAutoRelease<ZVProperListRef> t_list(Numbers({1}, true));
    ZVAutoRelease<ZVStringRef> t_x;
    ASSERT_TRUE(ZVStringCreateWithCString("x", t_x.Out()));
    ASSERT_TRUE(ZVProperListPushElementOntoBack(t_list, t_x));
    EXPECT_EQ(Describe(t_list), "[1, \"x\"]");
    EXPECT_EQ(Describe(kZVEmptyProperList), "[]");

    ZVAutoRelease<ZVProperListRef> t_copy;
    // Builds a second list from the first one's slots. The two are separate lists with the same
    // elements, so equality has to come from the contents and not from the pointer.
    ASSERT_TRUE(ZVProperListCreate(t_list.Get()->elements, 2, t_copy.Out()));
    EXPECT_TRUE(ZVValueIsEqualTo(t_list, t_copy));
    // Equal values must hash alike, or a lookup by hash could miss an equal list.
    EXPECT_EQ(ZVValueHash(t_list), ZVValueHash(t_copy));
    ZVAutoRelease<ZVProperListRef> t_other(Numbers({1, 2}));
    EXPECT_FALSE(ZVValueIsEqualTo(t_list, t_other));
}

TEST(ProperListTest, ConvertingToAnArrayAndBackGivesAnEqualList)
{
    ZVAutoRelease<ZVProperListRef> t_list(Numbers({10, 20, 30}));
    ZVAutoRelease<ZVArrayRef> t_array;
    ASSERT_TRUE(ZVProperListConvertToArray(t_list, t_array.Out()));
    EXPECT_EQ(ZVArrayGetCount(t_array), 3u);
    ZVValueRef t_first = nullptr;
    // Array indexes start at 1 where list indexes start at 0, so the list's first element is found
    // under 1.
    ASSERT_TRUE(ZVArrayFetchValueAtIndex(t_array, 1, t_first));
    EXPECT_EQ(ZVNumberFetchAsInteger(static_cast<ZVNumberRef>(t_first)), 10);
    ZVAutoRelease<ZVProperListRef> t_back;
    ASSERT_TRUE(ZVArrayConvertToProperList(t_array, t_back.Out()));
    // The conversion's true result is not enough: the list itself must be there before it is
    // compared.
    ASSERT_NE(t_back.Get(), nullptr);
    EXPECT_TRUE(ZVProperListIsEqualTo(t_back, t_list));
}

TEST(ProperListTest, SublistsAreClampedToTheList)
{
    ZVAutoRelease<ZVProperListRef> t_list(Numbers({1, 2, 3}));
    ZVAutoRelease<ZVProperListRef> t_tail, t_none, t_whole;
    // Start plus count would wrap to 0 in 32 bits here, so the count has to be cut against what
    // remains after the start: two elements.
    ASSERT_TRUE(ZVProperListCopySublist(t_list, 1, 0xFFFFFFFF, t_tail.Out()));
    EXPECT_EQ(Integers(t_tail), Ints({2, 3}));
    // A start past the end succeeds with an empty list; it is not an error.
    ASSERT_TRUE(ZVProperListCopySublist(t_list, 7, 2, t_none.Out()));
    EXPECT_TRUE(ZVProperListIsEmpty(t_none));
    ASSERT_TRUE(ZVProperListCopySublist(t_list, 0, 3, t_whole.Out()));
    EXPECT_TRUE(ZVProperListIsEqualTo(t_whole, t_list));
}

// A map callback: it puts a newly created reference into r_value and leaves it to the map to
// release or keep. The context argument is not used.
bool Double(void *, ZVValueRef p_element, ZVValueRef &r_value)
{
    r_value = Number(2 * ZVNumberFetchAsInteger(static_cast<ZVNumberRef>(p_element)));
    return true;
}

// Fails on the third element, after two results have been made.
bool DoubleTwice(void *p_calls, ZVValueRef p_element, ZVValueRef &r_value)
{
    // The counter goes up before the test, so the failing call is counted too, but it leaves
    // r_value unset.
    if (++*static_cast<int *>(p_calls) == 3)
        return false;
    return Double(nullptr, p_element, r_value);
}

// Counts only the elements it accepts; returning false is what ends the walk.
bool CountBelowThree(void *p_count, ZVValueRef p_element)
{
    if (ZVNumberFetchAsInteger(static_cast<ZVNumberRef>(p_element)) >= 3)
        return false;
    ++*static_cast<int *>(p_count);
    return true;
}

TEST(ProperListTest, MapAndApplyStopAtTheFirstFailure)
{
    ZVAutoRelease<ZVProperListRef> t_list(Numbers({1, 2, 3, 4}));
    ZVAutoRelease<ZVProperListRef> t_doubled;
    ASSERT_TRUE(ZVProperListMap(t_list, Double, t_doubled.Out(), nullptr));
    EXPECT_EQ(Integers(t_doubled), Ints({2, 4, 6, 8}));
    EXPECT_FALSE(ZVProperListIsMutable(t_doubled));

    // The two results made before the failure are released (the leak checker would see them otherwise).
    int t_calls = 0;
    ZVProperListRef t_untouched = nullptr;
    EXPECT_FALSE(ZVProperListMap(t_list, DoubleTwice, t_untouched, &t_calls));
    // The result is written only on success, so a caller's variable keeps its earlier value after
    // a failure.
    EXPECT_EQ(t_untouched, nullptr);
    // Three calls for four elements: the fourth is never visited once the third has failed.
    EXPECT_EQ(t_calls, 3);

    int t_count = 0;
    EXPECT_FALSE(ZVProperListApply(t_list, CountBelowThree, &t_count));
    // The elements 1 and 2 are counted, and the 3 stops the walk before the counter is reached.
    EXPECT_EQ(t_count, 2);
}

// ---- The spare room kept past a list's elements.

void Push(ZVProperListRef p_list, int32_t p_value)
{
    ZVAutoRelease<ZVValueRef> t_number(Number(p_value));
    // An ASSERT in a helper returns from the helper only, so after a failed push the test itself
    // still runs on.
    ASSERT_TRUE(ZVProperListPushElementOntoBack(p_list, t_number));
}

// A mutable list of 1..5 with room left over, so that the next push fills a slot the copies could see.
ZVProperListRef Roomy()
{
    ZVProperListRef t_list = Numbers({1, 2, 3, 4, 5}, true);
    // Without spare room the next push would have to move to a new array, and the tests of shared
    // slots would pass without testing anything.
    EXPECT_GT(t_list->capacity, t_list->length);
    return t_list;
}

// Each way of taking an immutable copy of a list with room: pushes onto the list afterwards, the copy let go
// or kept, never reach the copy.
TEST(ProperListTest, PushesAfterACopyNeverReachTheCopy)
{
    struct Case
    {
        const char *what;
        // The lambdas below capture nothing, so they convert to this plain function pointer just
        // as ZVProperListCopy does.
        bool (*copy)(ZVProperListRef, ZVProperListRef &);
    };
    const Case t_cases[] = {
        {"copy", ZVProperListCopy},
        {"whole sublist", [](ZVProperListRef p_list, ZVProperListRef &r_copy) {
             return ZVProperListCopySublist(p_list, 0, UINT32_MAX, r_copy);
         }},
        {"copy of a mutable copy", [](ZVProperListRef p_list, ZVProperListRef &r_copy) {
             ZVAutoRelease<ZVProperListRef> t_mutable;
             // The mutable copy in the middle is released on return, so the result must hold on to
             // the elements by itself.
             return ZVProperListMutableCopy(p_list, t_mutable.Out()) && ZVProperListCopy(t_mutable, r_copy);
         }},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.what);
        ZVAutoRelease<ZVProperListRef> t_list(Roomy());
        ZVAutoRelease<ZVProperListRef> t_first, t_second;
        ASSERT_TRUE(t_case.copy(t_list, t_first.Out()));
        Push(t_list, 6);
        // The second copy is taken after a push, when the list has already had to part from the
        // first copy once; the next two pushes must do so again.
        ASSERT_TRUE(t_case.copy(t_list, t_second.Out()));
        Push(t_list, 7);
        Push(t_list, 8);
        EXPECT_EQ(Integers(t_first), Ints({1, 2, 3, 4, 5}));
        EXPECT_EQ(Integers(t_second), Ints({1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(Integers(t_list), Ints({1, 2, 3, 4, 5, 6, 7, 8}));
        // An immutable copy kept by others holds no spare room.
        EXPECT_EQ(t_first.Get()->capacity, t_first.Get()->length);
        EXPECT_EQ(t_second.Get()->capacity, t_second.Get()->length);
    }
}

TEST(ProperListTest, TwoMutableCopiesOfOneListGrowApart)
{
    ZVAutoRelease<ZVProperListRef> t_list(Roomy());
    ZVAutoRelease<ZVProperListRef> t_frozen;
    ASSERT_TRUE(ZVProperListCopy(t_list, t_frozen.Out()));
    ZVAutoRelease<ZVProperListRef> t_other;
    ASSERT_TRUE(ZVProperListMutableCopy(t_list, t_other.Out()));
    Push(t_list, 6);
    // Both lists have five elements, so both would use the slot at index 5 for their next push. If
    // they still shared the array, the 7 would replace the 6.
    Push(t_other, 7);
    Push(t_other, 8);
    EXPECT_EQ(Integers(t_list), Ints({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Integers(t_other), Ints({1, 2, 3, 4, 5, 7, 8}));
    EXPECT_EQ(Integers(t_frozen), Ints({1, 2, 3, 4, 5}));
}

TEST(ProperListTest, AListMadeImmutableKeepsNoRoomAndGrowsAgainWhenThawed)
{
    ZVProperListRef t_list = Roomy();
    ASSERT_TRUE(ZVProperListCopyAndRelease(t_list, t_list));
    // Freezing drops the spare room: the capacity is now exactly the five elements.
    EXPECT_EQ(t_list->capacity, 5u);
    ZVAutoRelease<ZVValueRef> t_six(Number(6));
    EXPECT_FALSE(ZVProperListPushElementOntoBack(t_list, t_six));
    EXPECT_EQ(Integers(t_list), Ints({1, 2, 3, 4, 5}));

    // Held twice, it stays as it is while a mutable copy grows.
    ZVAutoRelease<ZVProperListRef> t_kept;
    ASSERT_TRUE(ZVProperListCopy(t_list, t_kept.Out()));
    ZVProperListRef t_thawed = nullptr;
    // The second holder rules out thawing in place. The reference in t_list is still given up, so
    // only t_thawed is released below.
    ASSERT_TRUE(ZVProperListMutableCopyAndRelease(t_list, t_thawed));
    Push(t_thawed, 6);
    EXPECT_EQ(Integers(t_kept), Ints({1, 2, 3, 4, 5}));
    EXPECT_EQ(Integers(t_thawed), Ints({1, 2, 3, 4, 5, 6}));
    ZVValueRelease(t_thawed);
}

// Letting go of a mutable list whose copy is still held trims the copy: nothing will take its room back.
TEST(ProperListTest, TheLastMutableHolderLeavingTrimsTheSharedElements)
{
    ZVProperListRef t_list = Roomy();
    ZVAutoRelease<ZVProperListRef> t_copy;
    ASSERT_TRUE(ZVProperListCopy(t_list, t_copy.Out()));
    // While the mutable list is alive the copy still has the spare room, which the release below
    // then takes away.
    EXPECT_GT(t_copy.Get()->capacity, t_copy.Get()->length);
    ZVValueRelease(t_list);
    EXPECT_EQ(t_copy.Get()->capacity, 5u);
    EXPECT_EQ(Integers(t_copy), Ints({1, 2, 3, 4, 5}));
}

TEST(ProperListTest, ElementsTakenFromAListWithRoomStayWithTheTaker)
{
    ZVAutoRelease<ZVProperListRef> t_source(Roomy());
    ZVAutoRelease<ZVProperListRef> t_taker(Numbers({0}, true));
    ASSERT_TRUE(ZVProperListAppendList(t_taker, t_source));
    // Each list now pushes past the five elements they have in common; the 6 and the 9 must each
    // appear in one list only.
    Push(t_source, 6);
    Push(t_taker, 9);
    EXPECT_EQ(Integers(t_taker), Ints({0, 1, 2, 3, 4, 5, 9}));
    EXPECT_EQ(Integers(t_source), Ints({1, 2, 3, 4, 5, 6}));

    // Taken from its own slots into the room at its front, the array not moving under the copy.
    ZVAutoRelease<ZVProperListRef> t_own(Numbers({7, 8, 9, 10, 11}, true));
    ASSERT_TRUE(ZVProperListRemoveElement(t_own, 4));
    // Four elements are left and two are added, so a capacity of 6 means the array need not move.
    // The check is fatal because a smaller array would lead to a different case.
    ASSERT_GE(t_own.Get()->capacity, 6u);
    // The 8 and 9 come from slots 1 and 2, which shift right by two as the front opens. Read after
    // that, slot 2 would hold 7 instead of 9.
    ASSERT_TRUE(ZVProperListInsertElements(t_own, t_own.Get()->elements + 1, 2, 0));
    EXPECT_EQ(Integers(t_own), Ints({8, 9, 7, 8, 9, 10}));
}

TEST(ProperListTest, RemovalsGiveRoomBackAndPushesRefillIt)
{
    ZVAutoRelease<ZVProperListRef> t_list;
    ASSERT_TRUE(ZVProperListCreateMutable(t_list.Out()));
    Ints t_expected;
    for (int32_t i = 0; i < 10000; i++)
    {
        Push(t_list, i);
        t_expected.push_back(i);
    }
    // Removed down to a few, the room stays a small multiple of the length.
    ASSERT_TRUE(ZVProperListRemoveElements(t_list, 10, 9985));
    // The list call takes a start and a count, erase takes a half-open range: 10 and 9985 become
    // 10 to 9995. Left are 0 to 9 and 9995 to 9999, fifteen elements, so the room may be at most
    // 60.
    t_expected.erase(t_expected.begin() + 10, t_expected.begin() + 9995);
    EXPECT_EQ(Integers(t_list), t_expected);
    EXPECT_LE(t_list.Get()->capacity, 4 * t_list.Get()->length);
    for (int32_t i = 0; i < 20; i++)
    {
        Push(t_list, -i);
        t_expected.push_back(-i);
    }
    EXPECT_EQ(Integers(t_list), t_expected);

    // Popped one at a time to empty, the room follows the length down.
    ZVValueRef t_value = nullptr;
    while (ZVProperListPopFront(t_list, t_value))
    {
        ZVValueRelease(t_value);
        // The added 3 lets very short lists keep a few slots; at length 0 the limit is 3 and not
        // 0.
        EXPECT_LE(t_list.Get()->capacity, 4 * t_list.Get()->length + 3);
    }
    // The emptied list frees its array entirely, so elements may be null on a valid list and the
    // length must be checked before it is read.
    EXPECT_EQ(t_list.Get()->elements, nullptr);

    // Grown large again and cleared at once, it holds no array; then it grows as before.
    for (int32_t i = 0; i < 10000; i++)
        Push(t_list, i);
    // The count is cut to the length, so the largest value means everything from the start on.
    ASSERT_TRUE(ZVProperListRemoveElements(t_list, 0, UINT32_MAX));
    EXPECT_EQ(t_list.Get()->capacity, 0u);
    EXPECT_EQ(t_list.Get()->elements, nullptr);
    // With no array left, this push has to allocate a first one again.
    Push(t_list, 42);
    EXPECT_EQ(Integers(t_list), Ints({42}));
}
} // namespace
