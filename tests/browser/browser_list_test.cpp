// Browser lists and dictionaries: typed elements that never convert, caseless keys kept as first spelt,
// nested containers held by reference, and growth through the library's memory hooks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "browser/browser_dictionary.h"
#include "browser/browser_list.h"
#include "engine/objects/legacy_helpers.h"

namespace
{

// Copies the text and frees the library's string, so the pointer passed in must not be used again.
// Null reads as "(null)", which keeps a missing string from passing for an empty one.
std::string TakeText(char *p_text)
{
    std::string t_text = p_text != nullptr ? p_text : "(null)";
    ZVCStringFree(p_text);
    return t_text;
}

TEST(BrowserListTest, ElementsOfACreatedListAreNoneAndIndexesPastTheEndFailEveryCall)
{
    ZVBrowserListRef t_list;
    ASSERT_TRUE(ZVBrowserListCreate(t_list, 3));
    uint32_t t_count = 0;
    ASSERT_TRUE(ZVBrowserListGetSize(t_list, t_count));
    EXPECT_EQ(t_count, 3u);
    // Starts as another type, so the check below proves that the getter wrote None.
    ZVBrowserValueType t_type = kZVBrowserValueTypeList;
    ASSERT_TRUE(ZVBrowserListGetType(t_list, 2, t_type));
    EXPECT_EQ(t_type, kZVBrowserValueTypeNone);
    bool t_boolean;
    EXPECT_FALSE(ZVBrowserListGetBoolean(t_list, 0, t_boolean));
    // Three elements have the indexes 0 to 2, and 3 is the first one past the end. The setters do
    // not grow the list to reach it.
    EXPECT_FALSE(ZVBrowserListGetType(t_list, 3, t_type));
    EXPECT_FALSE(ZVBrowserListSetInteger(t_list, 3, 1));
    EXPECT_FALSE(ZVBrowserListSetUTF8String(t_list, 3, "x"));
    int32_t t_integer;
    EXPECT_FALSE(ZVBrowserListGetInteger(t_list, 3, t_integer));
    EXPECT_FALSE(ZVBrowserListGetSize(nullptr, t_count));
    EXPECT_FALSE(ZVBrowserListAppendBoolean(nullptr, true));
    ZVBrowserListRelease(t_list);
}

TEST(BrowserListTest, EachTypeReadsBackOnlyAsItself)
{
    ZVBrowserListRef t_list;
    ASSERT_TRUE(ZVBrowserListCreate(t_list, 0));
    ASSERT_TRUE(ZVBrowserListAppendBoolean(t_list, true));
    ASSERT_TRUE(ZVBrowserListAppendInteger(t_list, -7));
    ASSERT_TRUE(ZVBrowserListAppendDouble(t_list, 2.5));
    ASSERT_TRUE(ZVBrowserListAppendUTF8String(t_list, "héllo"));
    uint32_t t_count = 0;
    ZVBrowserListGetSize(t_list, t_count);
    EXPECT_EQ(t_count, 4u);
    bool t_boolean = false;
    int32_t t_integer = 0;
    double t_double = 0;
    char *t_string = nullptr;
    EXPECT_TRUE(ZVBrowserListGetBoolean(t_list, 0, t_boolean) && t_boolean);
    EXPECT_TRUE(ZVBrowserListGetInteger(t_list, 1, t_integer) && t_integer == -7);
    EXPECT_TRUE(ZVBrowserListGetDouble(t_list, 2, t_double) && t_double == 2.5);
    ASSERT_TRUE(ZVBrowserListGetUTF8String(t_list, 3, t_string));
    EXPECT_EQ(TakeText(t_string), "héllo");
    // Typed getters never convert.
    EXPECT_FALSE(ZVBrowserListGetInteger(t_list, 0, t_integer));
    EXPECT_FALSE(ZVBrowserListGetDouble(t_list, 1, t_double));
    EXPECT_FALSE(ZVBrowserListGetInteger(t_list, 2, t_integer));
    EXPECT_FALSE(ZVBrowserListGetUTF8String(t_list, 1, t_string));
    // Replacing a string frees it (the sanitizer build sees a leak otherwise) and changes the type.
    ASSERT_TRUE(ZVBrowserListSetInteger(t_list, 3, 9));
    ZVBrowserValueType t_type;
    ZVBrowserListGetType(t_list, 3, t_type);
    EXPECT_EQ(t_type, kZVBrowserValueTypeInteger);
    ZVBrowserListRelease(t_list);
}

TEST(BrowserListTest, AStoredListOutlivesTheCallersReferenceUntilTheOuterGoes)
{
    ZVBrowserListRef t_outer, t_inner;
    ZVBrowserDictionaryRef t_dictionary;
    ASSERT_TRUE(ZVBrowserListCreate(t_outer, 1));
    ASSERT_TRUE(ZVBrowserListCreate(t_inner, 0));
    ASSERT_TRUE(ZVBrowserDictionaryCreate(t_dictionary, 0));
    ASSERT_TRUE(ZVBrowserListAppendUTF8String(t_inner, "deep"));
    ASSERT_TRUE(ZVBrowserListSetList(t_outer, 0, t_inner));
    ASSERT_TRUE(ZVBrowserListAppendDictionary(t_outer, t_dictionary));
    // Storing adds the outer's reference to the caller's, hence the count of 2. Once the caller
    // releases its own, the outer alone keeps the inner list and the dictionary alive.
    EXPECT_EQ(t_inner->GetReferenceCount(), 2);
    ZVBrowserListRelease(t_inner);
    ZVBrowserDictionaryRelease(t_dictionary);
    ZVBrowserListRef t_held = nullptr;
    ASSERT_TRUE(ZVBrowserListGetList(t_outer, 0, t_held));
    // The getter gives back the stored list itself, not a copy, and the test releases neither
    // t_held nor t_found: both go with the outer list.
    EXPECT_EQ(t_held, t_inner);
    char *t_text = nullptr;
    ASSERT_TRUE(ZVBrowserListGetUTF8String(t_held, 0, t_text));
    EXPECT_EQ(TakeText(t_text), "deep");
    ZVBrowserDictionaryRef t_found = nullptr;
    EXPECT_TRUE(ZVBrowserListGetDictionary(t_outer, 1, t_found));
    EXPECT_FALSE(ZVBrowserListGetDictionary(t_outer, 0, t_found));
    EXPECT_FALSE(ZVBrowserListSetList(t_outer, 0, nullptr));
    ZVBrowserListRelease(t_outer);
}

TEST(BrowserDictionaryTest, KeysMatchCaselesslyAndKeepTheirFirstSpellingAndOrder)
{
    ZVBrowserDictionaryRef t_dictionary;
    // The number given here is not a count of keys: two are added below and the count is 2,
    // whereas a list created with size 1 already holds one element.
    ASSERT_TRUE(ZVBrowserDictionaryCreate(t_dictionary, 1));
    ASSERT_TRUE(ZVBrowserDictionarySetInteger(t_dictionary, "Name", 1));
    ASSERT_TRUE(ZVBrowserDictionarySetUTF8String(t_dictionary, "other", "x"));
    // Matches "Name", so the value at index 0 is replaced, its type turning from integer to
    // string, and no third key appears.
    ASSERT_TRUE(ZVBrowserDictionarySetUTF8String(t_dictionary, "name", "second"));
    uint32_t t_count = 0;
    ZVBrowserDictionaryGetKeyCount(t_dictionary, t_count);
    EXPECT_EQ(t_count, 2u);
    char *t_key = nullptr;
    ASSERT_TRUE(ZVBrowserDictionaryGetKey(t_dictionary, 0, t_key));
    EXPECT_EQ(TakeText(t_key), "Name");
    ASSERT_TRUE(ZVBrowserDictionaryGetKey(t_dictionary, 1, t_key));
    EXPECT_EQ(TakeText(t_key), "other");
    EXPECT_FALSE(ZVBrowserDictionaryGetKey(t_dictionary, 2, t_key));
    char *t_value = nullptr;
    ASSERT_TRUE(ZVBrowserDictionaryGetUTF8String(t_dictionary, "NAME", t_value));
    EXPECT_EQ(TakeText(t_value), "second");
    int32_t t_integer;
    EXPECT_FALSE(ZVBrowserDictionaryGetInteger(t_dictionary, "name", t_integer));
    ZVBrowserValueType t_type;
    EXPECT_FALSE(ZVBrowserDictionaryGetType(t_dictionary, "missing", t_type));
    char **t_keys = nullptr;
    ASSERT_TRUE(ZVBrowserDictionaryGetKeys(t_dictionary, t_keys, t_count));
    // The array is the dictionary's own, so unlike the strings from GetKey it is not freed here.
    EXPECT_EQ(t_keys, t_dictionary->keys);
    EXPECT_STREQ(t_keys[1], "other");
    ZVBrowserDictionaryRelease(t_dictionary);
}

// Growth goes through the hooks: a refusing reallocator leaves a list and a dictionary as they were.
int s_reallocations = 0;
bool s_refuse = false;

bool CountingReallocate(void *p_pointer, size_t p_size, void *&r_pointer)
{
    s_reallocations += 1;
    if (s_refuse)
        return false;
    // r_pointer is written only once realloc has succeeded. When it fails, or the request is
    // refused, the old block is still valid and the caller's pointer to it must not be lost.
    void *t_grown = realloc(p_pointer, p_size);
    if (t_grown == nullptr)
        return false;
    r_pointer = t_grown;
    return true;
}

TEST(BrowserListTest, GrowthGoesThroughTheMemoryHookOneElementAtATimeAndAFailureChangesNothing)
{
    // The hook serves lists and dictionaries alike, and stays in place until null is set further
    // down.
    ZVBrowserLibrarySetReallocator(CountingReallocate);
    s_reallocations = 0;
    s_refuse = false;
    ZVBrowserListRef t_list;
    ZVBrowserDictionaryRef t_dictionary;
    ASSERT_TRUE(ZVBrowserListCreate(t_list, 0));
    ASSERT_TRUE(ZVBrowserDictionaryCreate(t_dictionary, 0));
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(ZVBrowserListAppendInteger(t_list, i));
    // Three appends, three calls: room grows by exactly one element at a time, and creating the
    // two containers at size 0 asked for nothing.
    EXPECT_EQ(s_reallocations, 3);
    ASSERT_TRUE(ZVBrowserDictionarySetBoolean(t_dictionary, "a", true));
    s_refuse = true;
    EXPECT_FALSE(ZVBrowserListAppendUTF8String(t_list, "refused"));
    // A new key needs a new slot, so it is refused just as the append was.
    EXPECT_FALSE(ZVBrowserDictionarySetBoolean(t_dictionary, "b", true));
    // A key that exists needs no growth.
    EXPECT_TRUE(ZVBrowserDictionarySetBoolean(t_dictionary, "A", false));
    // Back to the library's own before the checks, so later tests do not meet the refusing hook.
    ZVBrowserLibrarySetReallocator(nullptr);
    // The refused string and key left no trace: there are still three integers, the last being 2,
    // and one key.
    uint32_t t_count = 0;
    ZVBrowserListGetSize(t_list, t_count);
    EXPECT_EQ(t_count, 3u);
    ZVBrowserDictionaryGetKeyCount(t_dictionary, t_count);
    EXPECT_EQ(t_count, 1u);
    int32_t t_last = -1;
    EXPECT_TRUE(ZVBrowserListGetInteger(t_list, 2, t_last) && t_last == 2);
    ZVBrowserListRelease(t_list);
    ZVBrowserDictionaryRelease(t_dictionary);
}

} // namespace
