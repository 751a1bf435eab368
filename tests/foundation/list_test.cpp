// String lists: element texts, delimiters, emptiness, copies and equality by joined text.
#include <gtest/gtest.h>

#include <string>

#include "foundation/error.h"
#include "foundation/list.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"

namespace
{
// Gives "<failed>" rather than an empty string on failure, so an error can't pass for a list with
// empty text.
std::string Text(ZVListRef p_list)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVListCopyAsString(p_list, t_text.Out()))
        return "<failed>";
    return ZVStringGetCString(t_text);
}

// Goes through the general description, which puts quotes around the text, where Text gives it
// bare.
std::string Describe(ZVValueRef p_value)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVValueCopyDescription(p_value, t_text.Out()))
        return "<failed>";
    return ZVStringGetCString(t_text);
}

// The caller owns the returned reference, and the tests hand it straight to a ZVAutoRelease.
ZVStringRef String(const char *p_text)
{
    ZVStringRef t_string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithCString(p_text, t_string));
    return t_string;
}

TEST(ListTest, ElementsOfEveryKindJoinWithTheDelimiter)
{
    ZVAutoRelease<ZVListRef> t_list;
    ASSERT_TRUE(ZVListCreateMutable(',', t_list.Out()));
    ZVAutoRelease<ZVStringRef> t_a(String("a"));
    ZVAutoRelease<ZVNumberRef> t_five;
    ASSERT_TRUE(ZVNumberCreateWithInteger(5, t_five.Out()));
    ASSERT_TRUE(ZVListAppend(t_list, t_a));
    ASSERT_TRUE(ZVListAppend(t_list, t_five));
    ASSERT_TRUE(ZVListAppend(t_list, kZVTrue));
    EXPECT_EQ(Text(t_list), "a,5,true");

    ASSERT_TRUE(ZVListAppend(t_list, ZVNAME("Key")));
    ASSERT_TRUE(ZVListAppend(t_list, kZVFalse));
    ASSERT_TRUE(ZVListAppend(t_list, kZVNull));
    // The length decides, not the terminator: 2 of the 3 characters are taken.
    ASSERT_TRUE(ZVListAppendNativeChars(t_list, "xyz", 2));
    ZVAutoRelease<ZVStringRef> t_source(String("abcdef"));
    // Offset 2 and length 3 pick "cde" out of "abcdef".
    ASSERT_TRUE(ZVListAppendSubstring(t_list, t_source, ZVRangeMake(2, 3)));
    // A variadic call can't convert the holder to a reference, so the raw pointer is passed with
    // Get.
    ASSERT_TRUE(ZVListAppendFormat(t_list, "%d-%@", 7, t_a.Get()));
    EXPECT_EQ(Text(t_list), "a,5,true,Key,false,<null>,xy,cde,7-a");
}

TEST(ListTest, AnotherListContributesItsJoinedTextAndAListMayAppendItself)
{
    ZVAutoRelease<ZVStringRef> t_separator(String(" | "));
    ZVAutoRelease<ZVListRef> t_inner, t_outer;
    ASSERT_TRUE(ZVListCreateMutable(' ', t_inner.Out()));
    ASSERT_TRUE(ZVListCreateMutable(t_separator, t_outer.Out()));
    ASSERT_TRUE(ZVListAppendNativeChars(t_inner, "a", 1));
    ASSERT_TRUE(ZVListAppendNativeChars(t_inner, "b", 1));
    ASSERT_TRUE(ZVListAppend(t_outer, t_inner));
    // An empty list still counts as an element with empty text, which explains the trailing
    // delimiter.
    ASSERT_TRUE(ZVListAppend(t_outer, kZVEmptyList));
    EXPECT_EQ(Text(t_outer), "a b | ");

    // The list's text has to be read before the list changes: "a b" is added once, after a space,
    // giving "a b a b".
    ASSERT_TRUE(ZVListAppend(t_inner, t_inner));
    EXPECT_EQ(Text(t_inner), "a b a b");
}

TEST(ListTest, EmptinessMeansNothingAppendedNotEmptyText)
{
    ZVAutoRelease<ZVListRef> t_list;
    ASSERT_TRUE(ZVListCreateMutable('\t', t_list.Out()));
    EXPECT_TRUE(ZVListIsEmpty(t_list));
    ZVAutoRelease<ZVStringRef> t_text;
    ASSERT_TRUE(ZVListCopyAsString(t_list, t_text.Out()));
    // Compares pointers: a list with no elements gives the shared empty string itself.
    EXPECT_EQ(t_text.Get(), kZVEmptyString);

    ASSERT_TRUE(ZVListAppend(t_list, kZVEmptyString));
    EXPECT_FALSE(ZVListIsEmpty(t_list));
    EXPECT_EQ(Text(t_list), "");
    // Two empty elements have one delimiter between them, so the text becomes a single tab.
    ASSERT_TRUE(ZVListAppend(t_list, kZVEmptyString));
    EXPECT_EQ(Text(t_list), "\t");

    EXPECT_TRUE(ZVListIsEmpty(kZVEmptyList));
    EXPECT_FALSE(ZVListIsMutable(kZVEmptyList));
}

TEST(ListTest, ListsWithTheSameJoinedTextAreEqualWhateverTheirDelimiters)
{
    ZVAutoRelease<ZVListRef> t_comma, t_line;
    ASSERT_TRUE(ZVListCreateMutable(',', t_comma.Out()));
    ASSERT_TRUE(ZVListCreateMutable('\n', t_line.Out()));
    ASSERT_TRUE(ZVListAppendNativeChars(t_comma, "x", 1));
    ASSERT_TRUE(ZVListAppendNativeChars(t_line, "x", 1));
    // One element needs no delimiter, so both lists read "x" although one uses a comma and the
    // other a newline.
    EXPECT_TRUE(ZVValueIsEqualTo(t_comma, t_line));
    EXPECT_EQ(ZVValueHash(t_comma), ZVValueHash(t_line));
    EXPECT_EQ(Describe(t_comma), "\"x\"");

    // Nothing appended reads as the empty string.
    ZVAutoRelease<ZVListRef> t_blank;
    ASSERT_TRUE(ZVListCreateMutable(',', t_blank.Out()));
    ASSERT_TRUE(ZVListAppend(t_blank, kZVEmptyString));
    // t_blank has an element and kZVEmptyList has none. ZVListIsEmpty tells them apart, but
    // equality and hash see only the text.
    EXPECT_TRUE(ZVValueIsEqualTo(t_blank, kZVEmptyList));
    EXPECT_EQ(ZVValueHash(t_blank), ZVValueHash(kZVEmptyList));

    ASSERT_TRUE(ZVListAppendNativeChars(t_line, "y", 1));
    EXPECT_FALSE(ZVValueIsEqualTo(t_comma, t_line));
}

// A copy is immutable and separate from its source, while the releasing forms consume the
// reference they are given.
TEST(ListTest, CopiesKeepTheTextOfTheirMoment)
{
    ZVAutoRelease<ZVListRef> t_list;
    ASSERT_TRUE(ZVListCreateMutable(',', t_list.Out()));
    ASSERT_TRUE(ZVListAppendNativeChars(t_list, "a", 1));
    ZVAutoRelease<ZVListRef> t_copy;
    ASSERT_TRUE(ZVListCopy(t_list, t_copy.Out()));
    EXPECT_FALSE(ZVListIsMutable(t_copy));
    ASSERT_TRUE(ZVListAppendNativeChars(t_list, "b", 1));
    EXPECT_EQ(Text(t_copy), "a");
    EXPECT_EQ(Text(t_list), "a,b");

    // An immutable list takes no more elements: it may be shared.
    EXPECT_FALSE(ZVListAppendNativeChars(t_copy, "c", 1));
    EXPECT_FALSE(ZVListAppend(kZVEmptyList, kZVTrue));
    // The refusals above return false without raising an error, so callers must check the result
    // itself.
    EXPECT_FALSE(ZVErrorIsPending());
    EXPECT_EQ(Text(t_copy), "a");

    ZVListRef t_frozen = nullptr;
    // Take gives up the holder's reference, which would otherwise be released a second time at the
    // end of the test.
    ZVListRef t_only = t_list.Take();
    ASSERT_TRUE(ZVListCopyAndRelease(t_only, t_frozen));
    // Nobody else holds this list, so it's frozen in place and the same object comes back instead
    // of a copy.
    EXPECT_EQ(t_frozen, t_only);
    EXPECT_FALSE(ZVListIsMutable(t_frozen));
    ZVStringRef t_text = nullptr;
    // Consumes t_frozen, so after this only t_text is left to release.
    ASSERT_TRUE(ZVListCopyAsStringAndRelease(t_frozen, t_text));
    EXPECT_STREQ(ZVStringGetCString(t_text), "a,b");
    ZVValueRelease(t_text);
}
} // namespace
