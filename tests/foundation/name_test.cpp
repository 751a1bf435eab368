// Names: one pointer per exact text, one key per caseless class, and a table that keeps finding them as it
// grows and shrinks.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "foundation/error.h"
#include "foundation/foundation.h"
#include "foundation/hash.h"
#include "foundation/memory_private.h"
#include "foundation/name.h"
#include "foundation/name_private.h"
#include "foundation/native_codepage.h"
#include "foundation/string.h"
#include "foundation/string_bytes.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/value.h"
#include "foundation/value_private.h"

namespace
{
ZVStringRef MakeString(const char *p_text)
{
    ZVStringRef t_string = nullptr;
    EXPECT_TRUE(ZVStringCreateWithCString(p_text, t_string));
    return t_string;
}

ZVNameRef MakeName(const char *p_text)
{
    ZVNameRef t_name = nullptr;
    EXPECT_TRUE(ZVNameCreateAndRelease(MakeString(p_text), t_name));
    return t_name;
}

ZVNameRef MakeUnicodeName(std::u16string p_text)
{
    ZVNameRef t_name = nullptr;
    EXPECT_TRUE(ZVNameCreateWithChars(p_text.data(), uint32_t(p_text.size()), t_name));
    return t_name;
}

// The name's text, as native bytes.
std::string TextOf(ZVNameRef p_name)
{
    ZVStringRef t_string = ZVNameGetString(p_name);
    std::string t_text(ZVStringGetLength(t_string), '\0');
    ZVStringGetNativeChars(t_string, ZVRangeMake(0, uint32_t(t_text.size())), t_text.data());
    return t_text;
}

ZVNameRef LookupCaseless(const char *p_text)
{
    ZVStringRef t_string = MakeString(p_text);
    ZVNameRef t_name = ZVNameLookupCaseless(t_string);
    ZVValueRelease(t_string);
    return t_name;
}
} // namespace

TEST(NameTest, CaselessEqualNamesAreDistinctButShareTheFirstAsKey)
{
    ZVNameRef t_first = MakeName("Foo");
    ZVNameRef t_second = MakeName("foo");
    ZVNameRef t_third = MakeName("FOO");

    EXPECT_NE(t_first, t_second);
    EXPECT_NE(t_second, t_third);
    EXPECT_NE(t_first, t_third);
    for (ZVNameRef t_name : {t_first, t_second, t_third})
    {
        EXPECT_EQ(ZVNameGetCaselessSearchKey(t_name), t_first);
        EXPECT_TRUE(ZVNameIsEqualToCaseless(t_name, t_first));
        EXPECT_TRUE(ZVNameIsEqualTo(t_name, t_third, kZVStringOptionCaselessNormalised));
        EXPECT_TRUE(ZVNameIsEqualTo(t_name, t_second, kZVStringOptionCaseless));
    }
    EXPECT_FALSE(ZVNameIsEqualTo(t_first, t_second, kZVStringOptionExact));
    EXPECT_FALSE(ZVNameIsEqualTo(t_first, t_third, kZVStringOptionNormalised));
    EXPECT_TRUE(ZVNameIsEqualTo(t_first, t_first, kZVStringOptionExact));
    EXPECT_EQ(TextOf(t_third), "FOO");

    // The exact text again is the same pointer, whichever member of the class it is.
    ZVNameRef t_again = MakeName("foo");
    EXPECT_EQ(t_again, t_second);
    EXPECT_EQ(ZVValueGetRetainCount(t_second), 2u);

    for (ZVNameRef t_name : {t_again, t_third, t_second, t_first})
        ZVValueRelease(t_name);
}

// Every length a name's exact comparison reads in its own way (bytes, two short words, two long words, a
// whole comparison), with the one letter told apart by its case at each place: only that comparison keeps
// the two names of one class apart, from their bytes or from their strings.
TEST(NameTest, TextsDifferingInTheCaseOfOneLetterAnywhereAreTwoNames)
{
    const std::string kLetters = "abcdefghijklmnopqrstu";
    for (uint32_t t_length = 1; t_length <= kLetters.size(); t_length++)
        for (uint32_t t_place = 0; t_place < t_length; t_place++)
        {
            std::string t_lower = kLetters.substr(0, t_length);
            std::string t_upper = t_lower;
            t_upper[t_place] = char(t_upper[t_place] - 'a' + 'A');
            SCOPED_TRACE(t_upper);
            ZVNameRef t_first = nullptr, t_second = nullptr;
            ASSERT_TRUE(ZVNameCreateWithNativeChars(t_lower.data(), t_length, t_first));
            ZVNameRef t_from_string = MakeName(t_upper.c_str());
            ASSERT_TRUE(ZVNameCreateWithNativeCharsInTurn(t_upper.data(), t_length, t_second));
            EXPECT_NE(t_first, t_second);
            EXPECT_EQ(t_from_string, t_second);
            EXPECT_EQ(ZVNameGetCaselessSearchKey(t_second), t_first);
            EXPECT_EQ(TextOf(t_second), t_upper);
            ZVNameRef t_again = MakeName(t_lower.c_str());
            EXPECT_EQ(t_again, t_first);
            for (ZVNameRef t_name : {t_again, t_from_string, t_second, t_first})
                ZVValueRelease(t_name);
        }
}

TEST(NameTest, CaselessLookupFindsTheHeadUntilTheClassIsGone)
{
    ZVNameRef t_head = MakeName("Quux");
    ZVNameRef t_member = MakeName("quux");
    ZVNameRef t_other = MakeName("QUUX");

    EXPECT_EQ(LookupCaseless("qUuX"), t_head);
    EXPECT_EQ(LookupCaseless("QUUX"), t_head);
    EXPECT_EQ(LookupCaseless("quu"), nullptr);
    EXPECT_EQ(LookupCaseless("quuxx"), nullptr);

    ZVValueRelease(t_other);
    ZVValueRelease(t_member);
    ZVValueRelease(t_head);
    EXPECT_EQ(LookupCaseless("quux"), nullptr);
}

TEST(NameTest, HeadReleasedFirstLivesWhileItsMembersDo)
{
    ZVNameRef t_head = MakeName("Widget");
    ZVNameRef t_member = MakeName("WIDGET");
    ZVValueRelease(t_head);

    // The member's reference keeps the head, which still answers for the class.
    EXPECT_EQ(ZVNameGetCaselessSearchKey(t_member), t_head);
    EXPECT_EQ(LookupCaseless("widget"), t_head);
    EXPECT_EQ(TextOf(t_head), "Widget");
    ZVNameRef t_head_again = MakeName("Widget");
    EXPECT_EQ(t_head_again, t_head);
    ZVValueRelease(t_head_again);

    ZVValueRelease(t_member);
    EXPECT_EQ(LookupCaseless("widget"), nullptr);
}

TEST(NameTest, EmptyTextGivesTheSharedEmptyName)
{
    ZVNameRef t_name = MakeName("");
    EXPECT_EQ(t_name, kZVEmptyName);
    EXPECT_TRUE(ZVNameIsEmpty(t_name));
    ZVValueRelease(t_name);

    ZVNameRef t_from_null = nullptr;
    ASSERT_TRUE(ZVNameCreate(nullptr, t_from_null));
    EXPECT_EQ(t_from_null, kZVEmptyName);
    ZVValueRelease(t_from_null);

    ASSERT_TRUE(ZVNameCreateWithNativeChars("x", 0, t_name));
    EXPECT_EQ(t_name, kZVEmptyName);
    ZVValueRelease(t_name);

    EXPECT_EQ(LookupCaseless(""), kZVEmptyName);
    EXPECT_FALSE(ZVNameIsEmpty(kZVTrueName));
}

TEST(NameTest, SharedNamesAreFoundFromTheirTexts)
{
    ZVNameRef t_true = MakeName("true");
    ZVNameRef t_false = MakeName("false");
    EXPECT_EQ(t_true, kZVTrueName);
    EXPECT_EQ(t_false, kZVFalseName);
    EXPECT_EQ(LookupCaseless("TRUE"), kZVTrueName);
    ZVValueRelease(t_true);
    ZVValueRelease(t_false);
}

TEST(NameTest, IndexNamesAreTheNamesOfTheirDecimalTexts)
{
    struct Case
    {
        int32_t index;
        const char *text;
    };
    const Case t_cases[] = {
        {0, "0"},           {9, "9"},           {10, "10"},           {99, "99"},
        {100, "100"},       {12345, "12345"},   {-7, "-7"},           {10000, "10000"},
        {99999999, "99999999"}, {100000000, "100000000"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.text);
        EXPECT_EQ(ZVNameLookupIndex(t_case.index), nullptr);
        // The hash of the index's name is known before the name is made, and is the made name's hash.
        uint32_t t_hash_unmade = ZVNameIndexHash(t_case.index);

        ZVNameRef t_by_index = nullptr;
        ASSERT_TRUE(ZVNameCreateWithIndex(t_case.index, t_by_index));
        EXPECT_EQ(TextOf(t_by_index), t_case.text);
        EXPECT_EQ(ZVValueHash(t_by_index), t_hash_unmade);
        EXPECT_EQ(ZVNameIndexHash(t_case.index), t_hash_unmade);
        ZVNameRef t_by_text = MakeName(t_case.text);
        EXPECT_EQ(t_by_text, t_by_index);
        EXPECT_EQ(ZVNameLookupIndex(t_case.index), t_by_index);

        // Made from the text first, the index finds it too.
        ZVValueRelease(t_by_index);
        ZVValueRelease(t_by_text);
        EXPECT_EQ(ZVNameLookupIndex(t_case.index), nullptr);
        t_by_text = MakeName(t_case.text);
        ASSERT_TRUE(ZVNameCreateWithIndex(t_case.index, t_by_index));
        EXPECT_EQ(t_by_index, t_by_text);
        ZVValueRelease(t_by_index);
        ZVValueRelease(t_by_text);
    }
}

TEST(NameTest, IndexHashIsTheHashOfTheDecimalTextWhateverTheOrderOfAsking)
{
    // The hash of an index is that of its text, whether it is asked for in a run, a few ahead of a run (as a
    // search fetching ahead asks), or out of any order; and so is the hash of the name made from the index.
    auto t_text_hash = [](int64_t p_index) {
        char t_text[16];
        int t_length = snprintf(t_text, sizeof(t_text), "%lld", static_cast<long long>(p_index));
        ZVNameRef t_name = MakeName(t_text);
        uint32_t t_hash = ZVValueHash(t_name);
        ZVValueRelease(t_name);
        EXPECT_EQ(t_hash, ZVHashNativeChars(t_text, size_t(t_length))) << t_text;
        return t_hash;
    };
    std::vector<ZVNameRef> t_names;
    auto t_check_made = [&](int32_t p_index) {
        SCOPED_TRACE(p_index);
        uint32_t t_expected = t_text_hash(p_index);
        ASSERT_EQ(ZVNameIndexHash(p_index), t_expected);
        ZVNameRef t_name = nullptr;
        ASSERT_TRUE(ZVNameCreateWithIndex(p_index, t_name));
        ASSERT_EQ(ZVValueHash(t_name), t_expected);
        ASSERT_EQ(ZVNameIndexHash(p_index), t_expected);
        t_names.push_back(t_name);
    };
    for (int32_t i = 0; i < 2100; i++)
    {
        ASSERT_EQ(ZVNameIndexHash(i + 7), t_text_hash(i + 7)) << i + 7;
        t_check_made(i);
    }
    for (int32_t i = 99995; i > 99980; i -= 3)
        t_check_made(i);
    for (int64_t t_index : {int64_t(kZVNameIndexTableLimit) - 1, int64_t(kZVNameIndexTableLimit), int64_t(999999999),
                            int64_t(1000000000), int64_t(INT_MAX), int64_t(-1), int64_t(-10), int64_t(INT_MIN)})
        t_check_made(int32_t(t_index));
    for (ZVNameRef t_name : t_names)
        ZVValueRelease(t_name);
}

TEST(NameTest, IndexTableListsLiveIndexNamesOnlyAsLongAsTheyLive)
{
    // Enough names to grow the table several times, released in an order unlike that of their making.
    const int32_t t_count = 5000;
    std::vector<ZVNameRef> t_names(t_count, nullptr);
    for (int32_t i = t_count - 1; i >= 0; i--)
        ASSERT_TRUE(ZVNameCreateWithIndex(i, t_names[i]));
    for (int32_t i = 0; i < t_count; i += 7)
    {
        ASSERT_EQ(ZVNameIndexTableGet(i), t_names[i]) << i;
        ASSERT_EQ(TextOf(t_names[i]), std::to_string(i));
    }
    for (int32_t i = 0; i < t_count; i += 2)
    {
        ZVValueRelease(t_names[i]);
        t_names[i] = nullptr;
    }
    for (int32_t i = 0; i < t_count; i++)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(ZVNameIndexTableGet(i), t_names[i]);
        ASSERT_EQ(ZVNameLookupIndex(i), t_names[i]);
    }
    // Made from its text, in either storage, an index name is listed and found by its index.
    const uint32_t t_classes = ZVNameTableGetClassCount();
    ZVNameRef t_by_text = MakeName("42");
    EXPECT_EQ(ZVNameIndexTableGet(42), t_by_text);
    EXPECT_EQ(ZVNameTableGetClassCount(), t_classes) << "a listed name is in no chain";
    ZVNameRef t_by_index = nullptr;
    ASSERT_TRUE(ZVNameCreateWithIndex(42, t_by_index));
    EXPECT_EQ(t_by_index, t_by_text);
    ZVNameRef t_by_units = nullptr;
    ASSERT_TRUE(ZVNameCreateWithChars(u"42", 2, t_by_units));
    EXPECT_EQ(t_by_units, t_by_text);
    ZVStringRef t_wide = nullptr;
    ASSERT_TRUE(ZVStringCreateUnicodeWithChars(u"42", 2, t_wide));
    EXPECT_EQ(ZVNameLookupCaseless(t_wide), t_by_text);
    ZVValueRelease(t_wide);
    ZVValueRelease(t_by_units);
    ZVValueRelease(t_by_index);
    ZVValueRelease(t_by_text);
    EXPECT_EQ(ZVNameIndexTableGet(42), nullptr);
    // Texts that are not canonical indices are names of their own, in the chains.
    for (const char *t_other : {"042", "4 2", "-0", "+42"})
    {
        ZVNameRef t_name = MakeName(t_other);
        EXPECT_EQ(TextOf(t_name), t_other);
        EXPECT_EQ(ZVNameTableGetClassCount(), t_classes + 1) << t_other;
        ZVValueRelease(t_name);
    }
    // Past the table's limit, and below 0, names are found through their texts alone.
    for (int32_t t_index : {int32_t(kZVNameIndexTableLimit), -3})
    {
        ZVNameRef t_name = nullptr;
        ASSERT_TRUE(ZVNameCreateWithIndex(t_index, t_name));
        EXPECT_EQ(ZVNameIndexTableGet(t_index), nullptr);
        EXPECT_EQ(ZVNameLookupIndex(t_index), t_name);
        ZVValueRelease(t_name);
    }
    for (ZVNameRef t_name : t_names)
        ZVValueRelease(t_name);
}

TEST(NameTest, IndexTableKeepsItsNamesWhenOneLargeIndexMakesItGrowAfresh)
{
    // A large index makes the table megabytes at once; it is then made afresh and the names already listed
    // are copied into it, twice over here. (The table never shrinks: the test after this one needs it to
    // stay below 3,000,000 entries.)
    std::vector<std::pair<int32_t, ZVNameRef>> t_names;
    for (int32_t t_index : {7, 5000, 1000003, 1500000})
    {
        ZVNameRef t_name = nullptr;
        ASSERT_TRUE(ZVNameCreateWithIndex(t_index, t_name));
        t_names.emplace_back(t_index, t_name);
        for (const auto &[t_listed_index, t_listed] : t_names)
        {
            SCOPED_TRACE(t_listed_index);
            ASSERT_EQ(ZVNameIndexTableGet(t_listed_index), t_listed);
        }
    }
    EXPECT_EQ(ZVNameIndexTableGet(1000002), nullptr);
    EXPECT_EQ(ZVNameIndexTableGet(1499999), nullptr);
    for (const auto &[t_index, t_name] : t_names)
    {
        ZVNameRef t_by_text = MakeName(std::to_string(t_index).c_str());
        EXPECT_EQ(t_by_text, t_name) << t_index;
        ZVValueRelease(t_by_text);
        ZVValueRelease(t_name);
        EXPECT_EQ(ZVNameIndexTableGet(t_index), nullptr) << t_index;
    }
}

namespace
{
bool FailLargeAllocations(size_t p_size)
{
    return p_size >= 1024 * 1024;
}

// Refuses the index table's growth and every small block (a value record, the few bytes of a short text),
// and nothing else.
bool FailLargeAllocationsAndSmallBlocks(size_t p_size)
{
    return p_size >= 1024 * 1024 || p_size <= 64;
}
} // namespace

// The index table never shrinks, and a test in this process may have made it hold every index (the last
// one's name is among the names of decimal texts). So the tests of a name it cannot hold run in a child
// whose foundation is started afresh, with a table that holds none of the indices they use: the child's
// exit code tells whether every check in it held.
template <typename Check> void RunWithAFreshNameTable(Check p_check)
{
    EXPECT_EXIT(
        {
            ZVFoundationFinalize();
            if (!ZVFoundationInitialize())
                _exit(2);
            p_check();
            // The checks that failed go to the error output, which the parent shows; the exit handlers are
            // passed by, and with them the names of the process before the fresh start, left as they are.
            const ::testing::TestResult *t_result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
            for (int i = 0; i < t_result->total_part_count(); i++)
            {
                const ::testing::TestPartResult &t_part = t_result->GetTestPartResult(i);
                std::fprintf(stderr, "%s:%d: %s\n", t_part.file_name(), t_part.line_number(), t_part.message());
            }
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(NameTest, IndexNameTheTableCannotHoldNeedsItsTextAtOnce)
{
    // Into the chains a name goes with its text: when that cannot be made either, no name is made. The text
    // of an index lies inside its string record, so only the record can be refused: a build that checks
    // memory takes each record from the allocator once the few kept for reuse are gone; elsewhere records
    // come from blocks kept for the process, and the name is made without a small block.
    RunWithAFreshNameTable([] {
        const int32_t t_index = 2999999;
        const uint32_t t_classes = ZVNameTableGetClassCount();
#if defined(__SANITIZE_ADDRESS__)
        std::vector<ZVStringRef> t_held;
        while (ZVValueGetPoolCount(kZVValueTypeCodeString) != 0)
        {
            ZVStringRef t_string = nullptr;
            ASSERT_TRUE(ZVStringCreateWithCString("held", t_string));
            t_held.push_back(t_string);
        }
#endif
        ZVMemorySetFailureHook(FailLargeAllocationsAndSmallBlocks);
        ZVNameRef t_name = nullptr;
        bool t_made = ZVNameCreateWithIndex(t_index, t_name);
        ZVMemorySetFailureHook(nullptr);
#if defined(__SANITIZE_ADDRESS__)
        for (ZVStringRef t_string : t_held)
            ZVValueRelease(t_string);
        EXPECT_FALSE(t_made);
        EXPECT_TRUE(ZVErrorIsPending());
        ZVErrorReset();
        EXPECT_EQ(ZVNameLookupIndex(t_index), nullptr);
#else
        ASSERT_TRUE(t_made);
        EXPECT_EQ(ZVNameLookupIndex(t_index), t_name);
        EXPECT_STREQ(ZVStringGetCString(ZVNameGetString(t_name)), "2999999");
        ZVValueRelease(t_name);
#endif
        EXPECT_EQ(ZVNameTableGetClassCount(), t_classes);
        EXPECT_EQ(ZVNameIndexTableGet(t_index), nullptr);
    });
}

TEST(NameTest, IndexNameTheTableCannotHoldIsFoundInTheChains)
{
    RunWithAFreshNameTable([] {
        const int32_t t_index = 3000000;
        const uint32_t t_classes = ZVNameTableGetClassCount();
        ZVMemorySetFailureHook(FailLargeAllocations);
        ZVNameRef t_name = nullptr;
        bool t_made = ZVNameCreateWithIndex(t_index, t_name);
        ZVMemorySetFailureHook(nullptr);
        ASSERT_TRUE(t_made);
        EXPECT_FALSE(ZVErrorIsPending());
        EXPECT_EQ(ZVNameIndexTableGet(t_index), nullptr);
        EXPECT_EQ(ZVNameTableGetClassCount(), t_classes + 1);

        // Every way of asking finds the chained name, not a second one.
        ZVNameRef t_again = nullptr;
        ASSERT_TRUE(ZVNameCreateWithIndex(t_index, t_again));
        EXPECT_EQ(t_again, t_name);
        ZVNameRef t_by_text = MakeName("3000000");
        EXPECT_EQ(t_by_text, t_name);
        EXPECT_EQ(ZVNameLookupIndex(t_index), t_name);
        EXPECT_EQ(ZVNameIndexTableGet(t_index), nullptr);
        ZVValueRelease(t_by_text);
        ZVValueRelease(t_again);
        ZVValueRelease(t_name);
        EXPECT_EQ(ZVNameTableGetClassCount(), t_classes);
        EXPECT_EQ(ZVNameLookupIndex(t_index), nullptr);

        // With memory, the name made next is listed.
        ASSERT_TRUE(ZVNameCreateWithIndex(t_index, t_name));
        EXPECT_EQ(ZVNameIndexTableGet(t_index), t_name);
        ZVValueRelease(t_name);
    });
}

TEST(NameTest, ListedIndexNameMakesItsTextWhenFirstAskedAndKeepsIt)
{
    ZVNameRef t_name = nullptr;
    ASSERT_TRUE(ZVNameCreateWithIndex(90210, t_name));
    const __ZVName *t_record = t_name;
    EXPECT_EQ(t_record->string, nullptr);

    // Finding it by its index or its native text, comparing it and hashing it need no text.
    ZVNameRef t_by_text = MakeName("90210");
    ZVNameRef t_by_units = MakeUnicodeName(u"90210");
    EXPECT_EQ(t_by_text, t_name);
    EXPECT_EQ(t_by_units, t_name);
    EXPECT_EQ(ZVNameLookupIndex(90210), t_name);
    EXPECT_TRUE(ZVNameIsEqualTo(t_name, t_by_text, kZVStringOptionCaselessNormalised));
    EXPECT_EQ(ZVValueHash(t_name), ZVNameIndexHash(90210));
    EXPECT_EQ(t_record->string, nullptr);

    // A UTF-16 text of the digits compares the class's texts, which makes this one.
    ZVStringRef t_wide = nullptr;
    ASSERT_TRUE(ZVStringCreateUnicodeWithChars(u"90210", 5, t_wide));
    ZVNameRef t_by_wide = nullptr;
    ASSERT_TRUE(ZVNameCreate(t_wide, t_by_wide));
    EXPECT_EQ(t_by_wide, t_name);
    ASSERT_NE(t_record->string, nullptr);
    ZVStringRef t_text = ZVNameGetString(t_name);
    EXPECT_EQ(t_text, t_record->string) << "made once, then kept";
    EXPECT_EQ(TextOf(t_name), "90210");

    // Other comparisons and the description read the text; the text outlives the name.
    ZVNameRef t_other = nullptr;
    ASSERT_TRUE(ZVNameCreateWithIndex(90211, t_other));
    EXPECT_FALSE(ZVNameIsEqualTo(t_name, t_other, kZVStringOptionCaseless));
    EXPECT_TRUE(ZVNameIsEqualTo(t_name, t_by_text, kZVStringOptionCaseless));
    ZVStringRef t_description = nullptr;
    ASSERT_TRUE(ZVValueCopyDescription(t_other, t_description));
    EXPECT_TRUE(ZVStringIsEqualTo(t_description, ZVNameGetString(t_other), kZVStringOptionExact));
    EXPECT_EQ(TextOf(t_other), "90211");
    ZVStringRef t_kept = ZVValueRetain(t_text);
    for (ZVNameRef t_ref : {t_by_wide, t_by_units, t_by_text, t_name, t_other})
        ZVValueRelease(t_ref);
    EXPECT_EQ(ZVNameLookupIndex(90210), nullptr);
    ZVStringRef t_expected = MakeString("90210");
    EXPECT_TRUE(ZVStringIsEqualTo(t_kept, t_expected, kZVStringOptionExact));
    for (ZVStringRef t_ref : {t_expected, t_kept, t_description, t_wide})
        ZVValueRelease(t_ref);
}

TEST(NameTest, EveryCreateCallFindsTheSameName)
{
    ZVNameRef t_name = MakeName("Caf\xE9");
    ZVNameRef t_other = nullptr;

    ASSERT_TRUE(ZVNameCreateWithNativeChars("Caf\xE9!", 4, t_other));
    EXPECT_EQ(t_other, t_name);
    ZVValueRelease(t_other);

    ASSERT_TRUE(ZVNameCreateWithChars(u"Caf\u00E9", 4, t_other));
    EXPECT_EQ(t_other, t_name);
    ZVValueRelease(t_other);

    // UTF-16 storage of the same text is still the same name.
    ZVStringRef t_unicode = nullptr;
    ASSERT_TRUE(ZVStringCreateUnicodeWithChars(u"Caf\u00E9", 4, t_unicode));
    ASSERT_TRUE(ZVNameCreateAndRelease(t_unicode, t_other));
    EXPECT_EQ(t_other, t_name);
    ZVValueRelease(t_other);

    // Accented letters have native case partners.
    ZVNameRef t_upper = nullptr;
    ASSERT_TRUE(ZVNameCreateWithNativeChars("CAF\xC9", 4, t_upper));
    EXPECT_NE(t_upper, t_name);
    EXPECT_EQ(ZVNameGetCaselessSearchKey(t_upper), t_name);
    ZVValueRelease(t_upper);

    ZVValueRelease(t_name);
}

// Names made in turn, as a stack file's objects are named, are the names of their texts, whether the text
// counts up from the one before or not, names an index, is empty, or is a caseless partner of one made.
TEST(NameTest, NamesMadeInTurnAreTheNamesOfTheirTexts)
{
    const char *const kTexts[] = {"card 7", "card 8", "card 9",  "card 10", "card 11", "CARD 9",
                                  "card 12", "17",    "",        "row9",    "row10",   "card 13"};
    std::vector<ZVNameRef> t_made, t_first;
    // The first pass makes the names; the second finds them.
    for (int t_pass = 0; t_pass < 2; t_pass++)
    {
        t_made.clear();
        for (const char *t_text : kTexts)
        {
            ZVNameRef t_name = nullptr;
            ASSERT_TRUE(ZVNameCreateWithNativeCharsInTurn(t_text, uint32_t(strlen(t_text)), t_name)) << t_text;
            t_made.push_back(t_name);
        }
        for (size_t i = 0; i < t_made.size(); i++)
        {
            ZVNameRef t_expected = nullptr;
            ASSERT_TRUE(ZVNameCreateWithNativeChars(kTexts[i], uint32_t(strlen(kTexts[i])), t_expected));
            EXPECT_EQ(t_made[i], t_expected) << kTexts[i];
            EXPECT_TRUE(ZVStringIsEqualToCString(ZVNameGetString(t_made[i]), kTexts[i], kZVStringOptionExact))
                << kTexts[i];
            ZVValueRelease(t_expected);
        }
        EXPECT_EQ(ZVNameGetCaselessSearchKey(t_made[5]), t_made[2]);
        if (t_pass == 1)
            for (size_t i = 0; i < t_made.size(); i++)
                EXPECT_EQ(t_made[i], t_first[i]) << kTexts[i];
        if (t_pass == 0)
            t_first = t_made;
        else
            for (ZVNameRef t_name : t_made)
                ZVValueRelease(t_name);
    }
    for (ZVNameRef t_name : t_first)
        ZVValueRelease(t_name);
}

// A text of eight to sixteen bytes that counts the one made in turn before it up by one is known by its
// bytes, its hash reckoned from the run's: each text here must still be the name of its own text under its
// string's caseless hash, whether it counts up in its last digit, passes a nine that the run came to in
// turn (into a longer text too), looks as if it did either (another byte differs too, or the case, or a
// count is skipped), is too long to be told so, or its case partner was made first; and the maker that
// takes only such texts must make exactly those.
TEST(NameTest, TextsThatCountUpFromTheOneBeforeAreTheNamesOfTheirTexts)
{
    struct Step
    {
        const char *text;
        bool counts_up;
    };
    const Step kSteps[] = {
        {"page 1234", false},        {"page 1235", true},          {"page 1236", true},
        {"pagE 1237", false},        {"page 1238", false},         {"pags 1239", false},
        {"page 1239", false},        {"page 1240", true},          {"page 1241", true},
        {"page 1247", false},        {"page 1248", true},          {"page 1249", true},
        {"page 1250", true},         {"page 1251", true},          {"page 1258", false},
        {"page 1259", true},         {"Page 1260", false},         {"page 1268", false},
        {"page 1269", true},         {"page 1271", false},         {"page 9998", false},
        {"page 9999", true},         {"page 10000", true},         {"page 10001", true},
        {"page 124", false},         {"page 125", true},           {"pq 99999999998", false},
        {"pq 99999999999", true},    {"pq 100000000000", true},    {"pq 100000000001", true},
        {"a 34567890123456", false}, {"a 34567890123457", true},
        {"b 34567890123458", false}, {"a 345678901234567", false}, {"a 345678901234568", false},
        {"Row 7", false},
        {"Row 8", false},            {"key 100", false},           {"key 101", false},
    };
    // A case partner made first: the text counting up must join its class.
    ZVNameRef t_partner = MakeName("PAGE 1236");
    for (bool t_only_next : {false, true})
        for (const Step &t_step : kSteps)
        {
            SCOPED_TRACE(t_step.text);
            uint32_t t_length = uint32_t(strlen(t_step.text));
            ZVNameRef t_name = nullptr;
            if (t_only_next)
            {
                ASSERT_TRUE(ZVNameCreateIfNextInTurn(t_step.text, t_length, t_name));
                EXPECT_EQ(t_name != nullptr, t_step.counts_up);
                // The run goes on from a text the caller made as it would.
                if (t_name == nullptr)
                    ASSERT_TRUE(ZVNameCreateWithNativeCharsInTurn(t_step.text, t_length, t_name));
            }
            else
                ASSERT_TRUE(ZVNameCreateWithNativeCharsInTurn(t_step.text, t_length, t_name));
            EXPECT_EQ(TextOf(t_name), t_step.text);
            EXPECT_EQ(ZVValueHash(t_name), ZVStringHash(ZVNameGetString(t_name), kZVStringOptionCaselessNormalised));
            ZVNameRef t_again = nullptr;
            ASSERT_TRUE(ZVNameCreateWithNativeChars(t_step.text, t_length, t_again));
            EXPECT_EQ(t_again, t_name);
            ZVValueRelease(t_again);
            ZVValueRelease(t_name);
        }
    ZVNameRef t_counted = nullptr;
    ASSERT_TRUE(ZVNameCreateWithNativeChars("page 1236", 9, t_counted));
    EXPECT_EQ(ZVNameGetCaselessSearchKey(t_counted), t_partner);
    ZVValueRelease(t_counted);
    ZVValueRelease(t_partner);
}

// Texts of one length and one caseless hash lie in one chain under one hash, so only their bytes tell them
// apart: pairs that differ only in the bytes the first word of a comparison covers, or only in those of the
// last, must stay two names, found again each as itself, made in turn or not.
TEST(NameTest, TextsOfOneHashAndLengthStayApartWhereverTheyDiffer)
{
    const std::pair<const char *, const char *> kPairs[] = {
        {"nnnnnnnn4ie5q", "nnnnnnnnx4t6b"},       {"8d8y6mmmmmmmm", "s6e92mmmmmmmm"},
        {"nnnnnnnnu7wz1fi2", "nnnnnnnnr0mc9lyk"}, {"tf7rr07kmmmmmmmm", "0tevsx1lmmmmmmmm"},
    };
    for (const auto &[t_first_text, t_second_text] : kPairs)
    {
        SCOPED_TRACE(t_first_text);
        uint32_t t_length = uint32_t(strlen(t_first_text));
        ZVNameRef t_first = nullptr, t_second = nullptr;
        ASSERT_TRUE(ZVNameCreateWithNativeChars(t_first_text, t_length, t_first));
        ASSERT_TRUE(ZVNameCreateWithNativeCharsInTurn(t_second_text, t_length, t_second));
        ASSERT_EQ(ZVValueHash(t_first), ZVValueHash(t_second));
        EXPECT_NE(t_first, t_second);
        EXPECT_EQ(TextOf(t_second), t_second_text);
        EXPECT_NE(ZVNameGetCaselessSearchKey(t_first), ZVNameGetCaselessSearchKey(t_second));
        for (bool t_in_turn : {false, true})
            for (ZVNameRef t_name : {t_first, t_second})
            {
                const char *t_text = t_name == t_first ? t_first_text : t_second_text;
                ZVNameRef t_again = nullptr;
                ASSERT_TRUE(t_in_turn ? ZVNameCreateWithNativeCharsInTurn(t_text, t_length, t_again)
                                      : ZVNameCreateWithNativeChars(t_text, t_length, t_again));
                EXPECT_EQ(t_again, t_name) << t_text;
                ZVValueRelease(t_again);
            }
        ZVValueRelease(t_second);
        ZVValueRelease(t_first);
    }
}

TEST(NameTest, NativeTextsMakeOneNameAndJoinTheirClassWhateverMadeThemFirst)
{
    // Each pair: made from a native string first, then the same text and a case partner by every call.
    struct Case
    {
        const char *text;
        const char *partner;
    };
    const Case t_cases[] = {{"stra\xDF" "e", "STRA\xDF" "E"}, {"k1", "K1"}, {"\xE6gir", "\xC6GIR"}, {"x", "X"}};
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.text);
        ZVNameRef t_name = MakeName(t_case.text);
        ZVNameRef t_again = MakeName(t_case.text);
        EXPECT_EQ(t_again, t_name);
        ZVNameRef t_by_chars = nullptr;
        ASSERT_TRUE(ZVNameCreateWithNativeChars(t_case.text, uint32_t(strlen(t_case.text)), t_by_chars));
        EXPECT_EQ(t_by_chars, t_name);
        ZVNameRef t_partner = MakeName(t_case.partner);
        EXPECT_NE(t_partner, t_name);
        EXPECT_EQ(ZVNameGetCaselessSearchKey(t_partner), t_name);
        ZVNameRef t_partner_again = MakeName(t_case.partner);
        EXPECT_EQ(t_partner_again, t_partner);
        for (ZVNameRef t_ref : {t_partner_again, t_partner, t_by_chars, t_again, t_name})
            ZVValueRelease(t_ref);
    }
}

TEST(NameTest, TextOutsideTheCodePageMakesCaselessClassesToo)
{
    ZVNameRef t_lower = MakeUnicodeName(u"\u03C3\u03BF\u03C6\u03AF\u03B1");
    ZVNameRef t_upper = MakeUnicodeName(u"\u03A3\u039F\u03A6\u038A\u0391");
    ZVNameRef t_again = MakeUnicodeName(u"\u03C3\u03BF\u03C6\u03AF\u03B1");
    EXPECT_NE(t_lower, t_upper);
    EXPECT_EQ(t_again, t_lower);
    EXPECT_EQ(ZVNameGetCaselessSearchKey(t_upper), t_lower);
    EXPECT_FALSE(ZVStringIsNative(ZVNameGetString(t_upper)));
    for (ZVNameRef t_name : {t_again, t_upper, t_lower})
        ZVValueRelease(t_name);
}

TEST(NameTest, DecomposedTextJoinsTheClassOfItsComposedForm)
{
    ZVNameRef t_composed = MakeName("r\xE9sum\xE9");
    ZVNameRef t_decomposed = MakeUnicodeName(u"re\u0301sume\u0301");
    EXPECT_NE(t_decomposed, t_composed);
    EXPECT_EQ(ZVNameGetCaselessSearchKey(t_decomposed), t_composed);
    EXPECT_TRUE(ZVNameIsEqualTo(t_composed, t_decomposed, kZVStringOptionNormalised));
    EXPECT_FALSE(ZVNameIsEqualTo(t_composed, t_decomposed, kZVStringOptionCaseless));
    EXPECT_FALSE(ZVNameIsEqualTo(t_composed, t_decomposed, kZVStringOptionExact));
    ZVValueRelease(t_decomposed);
    ZVValueRelease(t_composed);
}

TEST(NameTest, NameKeepsItsTextWhenTheMutableSourceChanges)
{
    ZVStringRef t_mutable = nullptr;
    ASSERT_TRUE(ZVStringCreateMutable(0, t_mutable));
    ASSERT_TRUE(ZVStringAppendNativeChars(t_mutable, "handler", 7));
    ZVNameRef t_name = nullptr;
    ASSERT_TRUE(ZVNameCreate(t_mutable, t_name));
    ASSERT_TRUE(ZVStringAppendNativeChars(t_mutable, "Name", 4));

    EXPECT_FALSE(ZVStringIsMutable(ZVNameGetString(t_name)));
    EXPECT_EQ(TextOf(t_name), "handler");
    EXPECT_EQ(ZVStringGetLength(t_mutable), 11u);
    ZVValueRelease(t_mutable);
    ZVValueRelease(t_name);
}

TEST(NameTest, ValueCallsUseTheCaselessHashAndTheText)
{
    ZVNameRef t_name = MakeName("MixedCase");
    ZVNameRef t_lower = MakeName("mixedcase");
    EXPECT_EQ(ZVValueHash(t_name), ZVStringHash(ZVNameGetString(t_name), kZVStringOptionCaselessNormalised));
    EXPECT_EQ(ZVValueHash(t_name), ZVValueHash(t_lower));
    EXPECT_TRUE(ZVValueIsUnique(t_name));
    EXPECT_FALSE(ZVValueIsEqualTo(t_name, t_lower));

    ZVStringRef t_description = nullptr;
    ASSERT_TRUE(ZVValueCopyDescription(t_name, t_description));
    ZVStringRef t_expected = MakeString("MixedCase");
    EXPECT_TRUE(ZVValueIsEqualTo(t_description, t_expected));
    ZVValueRelease(t_expected);
    ZVValueRelease(t_description);
    ZVValueRelease(t_lower);
    ZVValueRelease(t_name);
}

// A name made from native text is filed by the bytes' hash: for every byte it must be the string's own
// caseless hash, so that the same text made through UTF-16 units finds the same name and its case partner
// the same class.
TEST(NameTest, EveryNativeByteFilesItsNameUnderTheStringsCaselessHash)
{
    for (uint32_t t_byte = 1; t_byte < 256; t_byte++)
    {
        SCOPED_TRACE(t_byte);
        const char t_text[] = {'q', char(t_byte), 'Z', 0};
        ZVNameRef t_name = MakeName(t_text);
        EXPECT_EQ(ZVValueHash(t_name), ZVStringHash(ZVNameGetString(t_name), kZVStringOptionCaselessNormalised));
        std::u16string t_units;
        for (const char *t_at = t_text; *t_at != 0; t_at++)
            t_units += ZVUnicodeMapFromNative(*t_at);
        ZVNameRef t_from_units = MakeUnicodeName(t_units);
        EXPECT_EQ(t_from_units, t_name);
        ZVValueRelease(t_from_units);
        ZVValueRelease(t_name);
    }
}

// A name made from a short native text holds the text in its record: every way of making or finding it meets
// the same name and class, and its string, made when first asked for, is the text and is kept.
TEST(NameTest, ShortNativeTextIsHeldByTheNameUntilItsStringIsAskedFor)
{
    struct Case
    {
        const char *text;
        const char *partner;
        bool inline_text;
    };
    const Case t_cases[] = {{"k", "K", true},           {"Ab", "aB", true},          {"k62500", "K62500", true},
                            {"caf\xE9", "CAF\xC9", true}, {"eightchr", "EIGHTCHR", true}, {"ninechars", "NINECHARS", true},
                            {"card 123456", "CARD 123456", true}, {"thirteen char", "THIRTEEN CHAR", false},
                            {"-12", "-12", true},       {"007", "007", true},         {"12345678", "12345678", true},
                            {"4321", "4321", false}};
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.text);
        uint32_t t_length = uint32_t(strlen(t_case.text));
        ZVNameRef t_name = nullptr;
        ASSERT_TRUE(ZVNameCreateWithNativeChars(t_case.text, t_length, t_name));
        const __ZVName *t_record = t_name;
        bool t_held = (t_record->flags & kZVNameFlagInlineText) != 0;
        EXPECT_EQ(t_held, t_case.inline_text);

        // Found again from the bytes, a native string, UTF-16 units and UTF-16 storage, without a string.
        ZVNameRef t_by_chars = nullptr;
        ASSERT_TRUE(ZVNameCreateWithNativeChars(t_case.text, t_length, t_by_chars));
        ZVNameRef t_by_string = MakeName(t_case.text);
        std::u16string t_units;
        for (uint32_t i = 0; i < t_length; i++)
            t_units += ZVUnicodeMapFromNative(t_case.text[i]);
        ZVNameRef t_by_units = MakeUnicodeName(t_units);
        for (ZVNameRef t_found : {t_by_chars, t_by_string, t_by_units})
            EXPECT_EQ(t_found, t_name);
        EXPECT_EQ((t_record->flags & kZVNameFlagInlineText) != 0, t_held);

        // The case partner joins the class (or is the name when the text has no case).
        ZVNameRef t_partner = nullptr;
        ASSERT_TRUE(ZVNameCreateWithNativeChars(t_case.partner, t_length, t_partner));
        EXPECT_EQ(ZVNameGetCaselessSearchKey(t_partner), ZVNameGetCaselessSearchKey(t_name));
        EXPECT_EQ(t_partner == t_name, strcmp(t_case.text, t_case.partner) == 0);
        EXPECT_TRUE(ZVNameIsEqualTo(t_partner, t_name, kZVStringOptionCaselessNormalised));
        EXPECT_EQ(LookupCaseless(t_case.partner), ZVNameGetCaselessSearchKey(t_name));

        // The string: the text, under the string's own caseless hash, made once and then kept.
        ZVStringRef t_text = ZVNameGetString(t_name);
        EXPECT_EQ(TextOf(t_name), t_case.text);
        EXPECT_TRUE(ZVStringIsNative(t_text));
        EXPECT_FALSE(ZVStringIsMutable(t_text));
        EXPECT_EQ(ZVValueHash(t_name), ZVStringHash(t_text, kZVStringOptionCaselessNormalised));
        EXPECT_EQ((t_record->flags & kZVNameFlagInlineText) != 0, false);
        EXPECT_EQ(ZVNameGetString(t_name), t_text);
        ZVNameRef t_after = MakeName(t_case.text);
        EXPECT_EQ(t_after, t_name);
        for (ZVNameRef t_ref : {t_after, t_partner, t_by_units, t_by_string, t_by_chars, t_name})
            ZVValueRelease(t_ref);
    }
}

// The inline reader of string_bytes.h sees the text of a name where it lies: in the record of a name holding
// it, before and after its string is made, or in the string of one that has a native string; nothing for a
// name held as UTF-16 or a listed index name whose text is not made yet. Only a string's kept number is seen.
TEST(NameTest, PeekedNativeCharsAreTheTextOfANameWhereverItLies)
{
    // Made from its bytes or from a string, a name of one to twelve bytes holds them itself.
    for (bool t_from_string : {false, true})
    for (const char *t_text : {"", "k", "eightchr", "ninechars", "card 123456", "thirteen char",
                               "a text too long to be kept inside a string"})
    {
        SCOPED_TRACE(std::string(t_text) + (t_from_string ? " from a string" : " from its bytes"));
        uint32_t t_length = uint32_t(strlen(t_text));
        ZVNameRef t_name = nullptr;
        if (t_from_string)
            t_name = MakeName(t_text);
        else
            ASSERT_TRUE(ZVNameCreateWithNativeChars(t_text, t_length, t_name));
        const __ZVName *t_record = t_name;
        bool t_held = (t_record->flags & kZVNameFlagInlineText) != 0;
        EXPECT_EQ(t_held, t_length - 1 < kZVNameInlineTextMaxLength);
        for (int t_pass = 0; t_pass < 2; t_pass++)
        {
            uint32_t t_peeked = 99;
            const char_t *t_chars = ZVNamePeekNativeChars(t_name, t_peeked);
            ASSERT_NE(t_chars, nullptr);
            EXPECT_EQ(std::string(t_chars, t_peeked), t_text);
            // Held in the record until the string is asked for, then the string's.
            const char_t *t_inline = ZVNameInlineChars(t_record);
            EXPECT_EQ(t_chars == t_inline, t_held && t_pass == 0 && t_length != 0);
            EXPECT_FALSE(ZVNamePeekHasCachedNumber(t_name));
            ZVNameGetString(t_name);
        }
        ZVValueRelease(t_name);
    }

    ZVNameRef t_unicode = MakeUnicodeName(u"日本");
    ZVNameRef t_index = nullptr;
    ASSERT_TRUE(ZVNameCreateWithIndex(4321, t_index));
    for (ZVNameRef t_name : {t_unicode, t_index})
    {
        uint32_t t_peeked = 99;
        EXPECT_EQ(ZVNamePeekNativeChars(t_name, t_peeked), nullptr);
        EXPECT_EQ(t_peeked, 99u);
    }
    EXPECT_EQ(TextOf(t_index), "4321");
    uint32_t t_peeked = 0;
    const char_t *t_chars = ZVNamePeekNativeChars(t_index, t_peeked);
    ASSERT_NE(t_chars, nullptr);
    EXPECT_EQ(std::string(t_chars, t_peeked), "4321");

    ZVStringRef t_counted = MakeString("seven");
    ASSERT_TRUE(ZVStringSetNumericValue(t_counted, 7));
    ZVNameRef t_numbered = nullptr;
    ASSERT_TRUE(ZVNameCreateAndRelease(t_counted, t_numbered));
    EXPECT_TRUE(ZVNamePeekHasCachedNumber(t_numbered));
    for (ZVNameRef t_ref : {t_numbered, t_index, t_unicode})
        ZVValueRelease(t_ref);

    // Any value: only a string holding its own native text gives its bytes.
    ZVStringRef t_string = MakeString("plain");
    uint32_t t_value_length = 0;
    const char_t *t_value_chars = ZVValuePeekStringNativeChars(t_string, t_value_length);
    ASSERT_NE(t_value_chars, nullptr);
    EXPECT_EQ(std::string(t_value_chars, t_value_length), "plain");
    ZVNameRef t_plain = MakeName("plain");
    EXPECT_EQ(ZVValuePeekStringNativeChars(t_plain, t_value_length), nullptr);
    EXPECT_EQ(ZVValuePeekStringNativeChars(kZVTrue, t_value_length), nullptr);
    ZVValueRelease(t_plain);
    ZVValueRelease(t_string);
}

// A UTF-16 text that is caselessly the text of a head holding its text, or exactly that of a member holding
// its own, finds them without making their strings.
TEST(NameTest, UnicodeTextFindsNamesHoldingTheirTextWithoutMakingTheirStrings)
{
    ZVNameRef t_head = nullptr;
    ASSERT_TRUE(ZVNameCreateWithNativeChars("r\xE9sum\xE9", 6, t_head));
    const __ZVName *t_head_record = t_head;
    ASSERT_NE(t_head_record->flags & kZVNameFlagInlineText, 0u);
    ZVNameRef t_decomposed = MakeUnicodeName(u"re\u0301sume\u0301");
    EXPECT_NE(t_decomposed, t_head);
    EXPECT_EQ(ZVNameGetCaselessSearchKey(t_decomposed), t_head);
    ZVStringRef t_wide = nullptr;
    ASSERT_TRUE(ZVStringCreateUnicodeWithChars(u"R\u00C9SUM\u00C9", 6, t_wide));
    EXPECT_EQ(ZVNameLookupCaseless(t_wide), t_head);
    EXPECT_NE(t_head_record->flags & kZVNameFlagInlineText, 0u);
    EXPECT_TRUE(ZVNameIsEqualTo(t_head, t_decomposed, kZVStringOptionNormalised));
    EXPECT_FALSE(ZVNameIsEqualTo(t_head, t_decomposed, kZVStringOptionExact));
    EXPECT_EQ(TextOf(t_head), "r\xE9sum\xE9");

    // A member made from bytes holds its text too, and the same text in UTF-16 storage finds it.
    ZVNameRef t_string_head = MakeName("gr\xFCn");
    ZVNameRef t_member = nullptr;
    ASSERT_TRUE(ZVNameCreateWithNativeChars("GR\xDCN", 4, t_member));
    const __ZVName *t_member_record = t_member;
    ASSERT_NE(t_member_record->flags & kZVNameFlagInlineText, 0u);
    EXPECT_EQ(ZVNameGetCaselessSearchKey(t_member), t_string_head);
    ZVStringRef t_wide_member = nullptr;
    ASSERT_TRUE(ZVStringCreateUnicodeWithChars(u"GR\u00DCN", 4, t_wide_member));
    ZVNameRef t_by_wide = nullptr;
    ASSERT_TRUE(ZVNameCreate(t_wide_member, t_by_wide));
    EXPECT_EQ(t_by_wide, t_member);
    EXPECT_NE(t_member_record->flags & kZVNameFlagInlineText, 0u);
    EXPECT_EQ(TextOf(t_member), "GR\xDCN");
    for (ZVNameRef t_ref : {t_by_wide, t_member, t_string_head, t_decomposed, t_head})
        ZVValueRelease(t_ref);
    ZVValueRelease(t_wide_member);
    ZVValueRelease(t_wide);
}

TEST(NameTest, LiteralNamesAreOneNameThatCallsNeverOwn)
{
    ZVNameRef t_first = ZVNAME("literalName");
    ASSERT_NE(t_first, nullptr);
    uint32_t t_count = ZVValueGetRetainCount(t_first);
    for (int i = 0; i < 100; i++)
        EXPECT_EQ(ZVNAME("literalName"), t_first);
    EXPECT_EQ(ZVValueGetRetainCount(t_first), t_count);

    ZVNameRef t_made = MakeName("literalName");
    EXPECT_EQ(t_made, t_first);
    ZVValueRelease(t_made);
    EXPECT_NE(ZVNAME("LITERALNAME"), t_first);
    EXPECT_EQ(ZVNameGetCaselessSearchKey(ZVNAME("LITERALNAME")), t_first);

    // A name that existed before its literal was used is kept alive by the literal.
    ZVNameRef t_existing = MakeName("madeBeforeItsLiteral");
    EXPECT_EQ(ZVNAME("madeBeforeItsLiteral"), t_existing);
    ZVValueRelease(t_existing);
    EXPECT_EQ(LookupCaseless("madeBeforeItsLiteral"), t_existing);
    EXPECT_EQ(ZVNAME(""), kZVEmptyName);
}

TEST(NameTest, TableDoublesWhenClassesReachBucketsAndHalvesWhenSparse)
{
    const uint32_t t_buckets = ZVNameTableGetBucketCount();
    ASSERT_EQ(t_buckets, 1024u);
    const uint32_t t_classes = ZVNameTableGetClassCount();

    // Members of an existing class do not count.
    ZVNameRef t_member = MakeName("TRUE");
    EXPECT_EQ(ZVNameTableGetClassCount(), t_classes);

    std::vector<ZVNameRef> t_names;
    for (uint32_t i = t_classes; i < t_buckets; i++)
        t_names.push_back(MakeName(("class" + std::to_string(i)).c_str()));
    EXPECT_EQ(ZVNameTableGetClassCount(), t_buckets);
    EXPECT_EQ(ZVNameTableGetBucketCount(), t_buckets);

    t_names.push_back(MakeName("oneClassTooMany"));
    EXPECT_EQ(ZVNameTableGetBucketCount(), t_buckets * 2);
    EXPECT_EQ(ZVNameTableGetClassCount(), t_buckets + 1);

    // Members made now stay with their moved heads.
    ZVNameRef t_class_member = MakeName("CLASS1000");
    EXPECT_EQ(ZVNameGetCaselessSearchKey(t_class_member), LookupCaseless("class1000"));

    // Every name is still found after the move.
    for (ZVNameRef t_name : t_names)
    {
        ZVNameRef t_again = nullptr;
        ASSERT_TRUE(ZVNameCreate(ZVNameGetString(t_name), t_again));
        EXPECT_EQ(t_again, t_name);
        ZVValueRelease(t_again);
    }

    // Releasing down to a load below 5/16 halves the table, never below 1024; the survivors stay findable.
    std::vector<ZVNameRef> t_kept(t_names.begin(), t_names.begin() + 300);
    for (size_t i = 300; i < t_names.size(); i++)
        ZVValueRelease(t_names[i]);
    EXPECT_EQ(ZVNameTableGetBucketCount(), t_buckets);
    for (ZVNameRef t_name : t_kept)
    {
        ZVNameRef t_again = nullptr;
        ASSERT_TRUE(ZVNameCreate(ZVNameGetString(t_name), t_again));
        EXPECT_EQ(t_again, t_name);
        ZVValueRelease(t_again);
    }
    EXPECT_EQ(ZVNameGetCaselessSearchKey(t_class_member), LookupCaseless("class1000"));
    ZVValueRelease(t_class_member);
    for (ZVNameRef t_name : t_kept)
        ZVValueRelease(t_name);
    EXPECT_EQ(ZVNameTableGetBucketCount(), t_buckets);
    EXPECT_EQ(ZVNameTableGetClassCount(), t_classes);
    ZVValueRelease(t_member);
    EXPECT_FALSE(ZVErrorIsPending());
}

TEST(NameTest, DeferredShrinkingHalvesAsOftenAsTheNamesLeftCallForWhenTheLastDeferralEnds)
{
    const uint32_t t_buckets = ZVNameTableGetBucketCount();
    ASSERT_EQ(t_buckets, 1024u);
    const uint32_t t_classes = ZVNameTableGetClassCount();
    // Classes with members, so that runs of a class move together through several halvings at once.
    std::vector<ZVNameRef> t_names, t_members;
    for (uint32_t i = 0; i < 5000; i++)
        t_names.push_back(MakeName(("deferred" + std::to_string(i)).c_str()));
    for (uint32_t i = 0; i < 5000; i += 97)
        t_members.push_back(MakeName(("DEFERRED" + std::to_string(i)).c_str()));
    const uint32_t t_grown = ZVNameTableGetBucketCount();
    ASSERT_EQ(t_grown, 8192u);

    // Nested deferrals: nothing halves until the outer one ends. 1,500 classes left call for 4,096
    // buckets (the last count whose load is at least 5/16), two halvings in one walk.
    ZVNameTableDeferShrinking();
    ZVNameTableDeferShrinking();
    for (uint32_t i = 1500; i < t_names.size(); i++)
        if (i % 97 != 0)
            ZVValueRelease(t_names[i]);
    const uint32_t t_left = ZVNameTableGetClassCount() - t_classes;
    EXPECT_EQ(ZVNameTableGetBucketCount(), t_grown);
    ZVNameTableResumeShrinking();
    EXPECT_EQ(ZVNameTableGetBucketCount(), t_grown);
    ZVNameTableResumeShrinking();
    uint32_t t_expected = t_grown;
    while (t_expected > 1024 && (uint64_t(t_left) + t_classes) * 16 / t_expected < 5)
        t_expected /= 2;
    EXPECT_EQ(t_expected, 4096u);
    EXPECT_EQ(ZVNameTableGetBucketCount(), t_expected);

    // Every name left, head or member, is found where it now lies, and its class is intact.
    for (uint32_t i = 0; i < t_names.size(); i++)
        if (i < 1500 || i % 97 == 0)
        {
            SCOPED_TRACE(i);
            std::string t_text = "deferred" + std::to_string(i);
            ZVNameRef t_again = MakeName(t_text.c_str());
            EXPECT_EQ(t_again, t_names[i]);
            ZVValueRelease(t_again);
            EXPECT_EQ(LookupCaseless(("DeFeRrEd" + std::to_string(i)).c_str()), t_names[i]);
        }
    for (uint32_t i = 0; i < t_members.size(); i++)
    {
        ZVNameRef t_again = MakeName(("DEFERRED" + std::to_string(i * 97)).c_str());
        EXPECT_EQ(t_again, t_members[i]);
        EXPECT_EQ(ZVNameGetCaselessSearchKey(t_again), t_names[i * 97]);
        ZVValueRelease(t_again);
    }

    // Without a deferral the table halves as names go, down to its minimum.
    for (ZVNameRef t_member : t_members)
        ZVValueRelease(t_member);
    for (uint32_t i = 0; i < t_names.size(); i++)
        if (i < 1500 || i % 97 == 0)
            ZVValueRelease(t_names[i]);
    EXPECT_EQ(ZVNameTableGetBucketCount(), t_buckets);
    EXPECT_EQ(ZVNameTableGetClassCount(), t_classes);
}

namespace
{
bool FailEveryAllocation(size_t)
{
    return true;
}

// The size of the bucket array of 2048 buckets.
bool FailDoubledBucketArray(size_t p_size)
{
    return p_size == 2048 * sizeof(void *);
}
} // namespace

TEST(NameTest, ExistingNamesAreFoundWithoutAllocating)
{
    ZVNameRef t_name = MakeName("lookupTarget");
    ZVNameRef t_index = nullptr;
    ASSERT_TRUE(ZVNameCreateWithIndex(4711, t_index));
    ZVNameRef t_literal = ZVNAME("literalTarget");
    ZVStringRef t_text = MakeString("LOOKUPTARGET");
    // A short name holds its text and makes its string when first asked: asked here, before the lookups.
    ZVStringRef t_name_text = ZVNameGetString(t_name);

    ZVMemorySetFailureHook(FailEveryAllocation);
    ZVNameRef t_found[5] = {};
    bool t_results[5] = {
        ZVNameCreateWithNativeChars("lookupTarget", 12, t_found[0]),
        ZVNameCreateWithChars(u"lookupTarget", 12, t_found[1]),
        ZVNameCreateWithIndex(4711, t_found[2]),
        ZVNameCreate(t_name_text, t_found[3]),
        // A listed index name needs only its record, which a block may still have, and so does a name
        // whose text its string record holds (an index past the table's limit, a short text): a longer
        // text needs a block of its own.
        ZVNameCreateWithNativeChars("notYetMadeWithALongerText", 25, t_found[4]),
    };
    ZVNameRef t_literal_again = ZVNAME("literalTarget");
    ZVNameRef t_caseless = ZVNameLookupCaseless(t_text);
    ZVMemorySetFailureHook(nullptr);

    EXPECT_TRUE(t_results[0] && t_results[1] && t_results[2] && t_results[3]);
    EXPECT_EQ(t_found[0], t_name);
    EXPECT_EQ(t_found[1], t_name);
    EXPECT_EQ(t_found[2], t_index);
    EXPECT_EQ(t_found[3], t_name);
    EXPECT_EQ(t_literal_again, t_literal);
    EXPECT_EQ(t_caseless, t_name);
    // A name that does not exist yet cannot be made without memory.
    EXPECT_FALSE(t_results[4]);
    EXPECT_TRUE(ZVErrorIsPending());
    ZVErrorReset();

    for (ZVNameRef t_ref : t_found)
        ZVValueRelease(t_ref);
    ZVValueRelease(t_text);
    ZVValueRelease(t_index);
    ZVValueRelease(t_name);
}

TEST(NameTest, OutOfMemoryLeavesTheTableAsItWas)
{
    // Texts too long for a string record to hold, so that each new name needs a block besides its records
    // (which a block may still have).
    const uint32_t t_classes = ZVNameTableGetClassCount();
    ZVNameRef t_head = MakeName("SprocketWithALongerName!");

    ZVMemorySetFailureHook(FailEveryAllocation);
    ZVNameRef t_new = nullptr, t_member = nullptr;
    bool t_new_made = ZVNameCreateWithNativeChars("neverMadeWithALongerName", 24, t_new);
    bool t_member_made = ZVNameCreateWithChars(u"SPROCKETWITHALONGERNAME!", 24, t_member);
    ZVMemorySetFailureHook(nullptr);

    EXPECT_FALSE(t_new_made);
    EXPECT_FALSE(t_member_made);
    EXPECT_TRUE(ZVErrorIsPending());
    ZVErrorReset();
    EXPECT_EQ(ZVNameTableGetClassCount(), t_classes + 1);
    EXPECT_EQ(LookupCaseless("neverMadeWithALongerName"), nullptr);

    // The class is intact: the member made now links after its head.
    ZVNameRef t_later = MakeName("SPROCKETWITHALONGERNAME!");
    EXPECT_EQ(ZVNameGetCaselessSearchKey(t_later), t_head);
    ZVValueRelease(t_later);
    ZVValueRelease(t_head);
}

TEST(NameTest, CreatingWithAFetchAheadMakesTheSameNameAndGivesItsHashOnce)
{
    // The fetch is told the hash the name is filed and searched under (a new name, an existing one, a case
    // partner, index texts listed or not, UTF-16 and the empty text), before or after the search; what is
    // made is what ZVNameCreate makes.
    struct Fetches
    {
        uint32_t count = 0;
        uint32_t hash = 0;
    };
    auto t_record = [](const void *p_context, uint32_t p_hash) {
        Fetches *t_fetches = static_cast<Fetches *>(const_cast<void *>(p_context));
        t_fetches->count++;
        t_fetches->hash = p_hash;
    };
    ZVNameRef t_existing = MakeName("fetchAheadOld");
    const char *t_texts[] = {"fetchAheadNew", "fetchAheadOld", "FETCHAHEADOLD", "42", "007", "4294967296", ""};
    std::vector<ZVStringRef> t_strings;
    for (const char *t_text : t_texts)
        t_strings.push_back(MakeString(t_text));
    ZVStringRef t_unicode = nullptr;
    ASSERT_TRUE(ZVStringCreateUnicodeWithChars(u"fetch\u20ACahead", 11, t_unicode));
    t_strings.push_back(t_unicode);
    for (ZVStringRef t_string : t_strings)
    {
        SCOPED_TRACE(testing::Message() << "text of " << ZVStringGetLength(t_string) << " chars");
        Fetches t_fetches;
        ZVNameRef t_name = nullptr;
        ASSERT_TRUE(ZVNameCreateFetchingAhead(t_string, t_record, &t_fetches, t_name));
        ZVNameRef t_plain = nullptr;
        ASSERT_TRUE(ZVNameCreate(t_string, t_plain));
        EXPECT_EQ(t_name, t_plain);
        EXPECT_EQ(t_fetches.count, 1u);
        EXPECT_EQ(t_fetches.hash, static_cast<const __ZVName *>(t_name)->hash);
        ZVValueRelease(t_plain);
        ZVValueRelease(t_name);
    }

    // The same from the bytes of native text, a new name made first this way.
    const char *t_native_texts[] = {"fetchAheadBytes", "fetchAheadOld", "FETCHAHEADOLD", "42", "007", "4294967296", ""};
    for (const char *t_text : t_native_texts)
    {
        SCOPED_TRACE(t_text);
        Fetches t_fetches;
        ZVNameRef t_name = nullptr;
        ASSERT_TRUE(ZVNameCreateWithNativeCharsFetchingAhead(t_text, uint32_t(strlen(t_text)), t_record, &t_fetches,
                                                             t_name));
        ZVStringRef t_string = MakeString(t_text);
        ZVNameRef t_plain = nullptr;
        ASSERT_TRUE(ZVNameCreate(t_string, t_plain));
        EXPECT_EQ(t_name, t_plain);
        EXPECT_TRUE(ZVStringIsEqualTo(ZVNameGetString(t_name), t_string, kZVStringOptionExact));
        EXPECT_EQ(t_fetches.count, 1u);
        EXPECT_EQ(t_fetches.hash, static_cast<const __ZVName *>(t_name)->hash);
        ZVValueRelease(t_string);
        ZVValueRelease(t_plain);
        ZVValueRelease(t_name);
    }

    for (ZVStringRef t_string : t_strings)
        ZVValueRelease(t_string);
    ZVValueRelease(t_existing);
}

TEST(NameTest, TextsMadeInTurnFetchTheHashOfATextAheadBeforeTheirOwn)
{
    // Texts whose last digit goes up by one after the same leading text are told, before their own hash,
    // the hash of the text four counts on (a name's hash is caseless, so the case of the leading text does
    // not matter), through either maker. Anything else is told its own hash alone: the first of a run, a
    // count that skips, a count that changes the leading text otherwise, and a text of digits alone (an
    // index's, whose hash is reckoned apart).
    struct Fetches
    {
        std::vector<uint32_t> hashes;
    };
    auto t_record = [](const void *p_context, uint32_t p_hash) {
        static_cast<Fetches *>(const_cast<void *>(p_context))->hashes.push_back(p_hash);
    };
    auto t_hash_of = [](const std::string &p_text) {
        ZVNameRef t_name = MakeName(p_text.c_str());
        uint32_t t_hash = static_cast<const __ZVName *>(t_name)->hash;
        ZVValueRelease(t_name);
        return t_hash;
    };
    struct Case
    {
        std::vector<std::string> texts;
        std::vector<std::string> ahead; // the text ahead each is told, or empty for none
    };
    const std::string t_long(30, 'p');
    const Case t_cases[] = {
        {{"runkey8", "runkey9", "runkey10", "RUNKEY11", "RUNKEY12"}, {"", "runkey13", "runkey14", "runkey15", "runkey16"}},
        {{"n98", "n99", "n100", "n101"}, {"", "n103", "n104", "n105"}},
        {{"gap1", "gap2", "gap4", "gap5"}, {"", "gap6", "", "gap9"}},
        {{"zero1", "zero02", "zero3"}, {"", "", ""}},
        {{"987654", "987655", "987656"}, {"", "", ""}},
        {{t_long + "6", t_long + "7"}, {"", t_long + "11"}},
        {{"caf\xE9" "1", "caf\xE9" "2"}, {"", "caf\xC9" "6"}},
    };
    for (const Case &t_case : t_cases)
        for (int t_maker = 0; t_maker < 2; t_maker++)
        {
            SCOPED_TRACE(testing::Message() << t_case.texts[0] << (t_maker == 0 ? " from bytes" : " from strings"));
            std::vector<ZVNameRef> t_names;
            for (size_t i = 0; i < t_case.texts.size(); i++)
            {
                const std::string &t_text = t_case.texts[i];
                Fetches t_fetches;
                ZVNameRef t_name = nullptr;
                if (t_maker == 0)
                {
                    ASSERT_TRUE(ZVNameCreateWithNativeCharsFetchingAhead(t_text.data(), uint32_t(t_text.size()),
                                                                         t_record, &t_fetches, t_name));
                }
                else
                {
                    ZVStringRef t_string = MakeString(t_text.c_str());
                    ASSERT_TRUE(ZVNameCreateFetchingAhead(t_string, t_record, &t_fetches, t_name));
                    ZVValueRelease(t_string);
                }
                t_names.push_back(t_name);
                std::vector<uint32_t> t_expected;
                if (!t_case.ahead[i].empty())
                    t_expected.push_back(t_hash_of(t_case.ahead[i]));
                t_expected.push_back(static_cast<const __ZVName *>(t_name)->hash);
                EXPECT_EQ(t_fetches.hashes, t_expected) << t_text;
            }
            for (ZVNameRef t_name : t_names)
                ZVValueRelease(t_name);
        }
}

TEST(NameTest, FailedDoublingStillAddsTheNameAndIsRetried)
{
    const uint32_t t_buckets = ZVNameTableGetBucketCount();
    ASSERT_EQ(t_buckets, 1024u);
    std::vector<ZVNameRef> t_names;
    for (uint32_t i = ZVNameTableGetClassCount(); i < t_buckets; i++)
        t_names.push_back(MakeName(("filler" + std::to_string(i)).c_str()));

    ZVMemorySetFailureHook(FailDoubledBucketArray);
    ZVNameRef t_extra = nullptr;
    bool t_made = ZVNameCreateWithNativeChars("pastTheLimit", 12, t_extra);
    ZVMemorySetFailureHook(nullptr);
    ASSERT_TRUE(t_made);
    EXPECT_TRUE(ZVErrorIsPending());
    ZVErrorReset();
    EXPECT_EQ(ZVNameTableGetBucketCount(), t_buckets);
    EXPECT_EQ(LookupCaseless("PASTTHELIMIT"), t_extra);
    t_names.push_back(t_extra);

    t_names.push_back(MakeName("nextClassGrows"));
    EXPECT_EQ(ZVNameTableGetBucketCount(), t_buckets * 2);
    for (ZVNameRef t_name : t_names)
        EXPECT_EQ(ZVNameLookupCaseless(ZVNameGetString(t_name)), t_name);
    for (ZVNameRef t_name : t_names)
        ZVValueRelease(t_name);
    EXPECT_EQ(ZVNameTableGetBucketCount(), t_buckets);
}

namespace
{
// The size of the bucket array of 2^20 buckets, past the size from which the array is made afresh.
bool FailDoubledLargeBucketArray(size_t p_size)
{
    return p_size == (size_t(1) << 20) * sizeof(void *);
}
} // namespace

// From 2^19 buckets (4 MB) the array grows by making a new one and copying the buckets over.
TEST(NameTest, LargeTableKeepsEveryNameThroughCopiedGrowthAndARefusedOne)
{
    const uint32_t t_buckets = ZVNameTableGetBucketCount();
    ASSERT_EQ(t_buckets, 1024u);
    const uint32_t t_classes = ZVNameTableGetClassCount();
    constexpr uint32_t kTarget = (1u << 19) + 1000;

    std::vector<ZVNameRef> t_names;
    std::vector<ZVNameRef> t_members;
    char t_text[32];
    auto t_make = [&](uint32_t i) {
        int t_length = snprintf(t_text, sizeof t_text, "key%u", i);
        ZVNameRef t_name = nullptr;
        ASSERT_TRUE(ZVNameCreateWithNativeChars(t_text, uint32_t(t_length), t_name));
        t_names.push_back(t_name);
    };
    while (t_classes + t_names.size() < (1u << 19))
    {
        t_make(uint32_t(t_names.size()));
        // A member in every thousandth class, which must stay with its head through each move.
        if (t_names.size() % 1000 == 1)
            t_members.push_back(MakeName(("KEY" + std::to_string(t_names.size() - 1)).c_str()));
    }
    EXPECT_EQ(ZVNameTableGetBucketCount(), 1u << 19);

    // The next doubling cannot get its array: the name is still added and the next new class retries.
    ZVMemorySetFailureHook(FailDoubledLargeBucketArray);
    t_make(uint32_t(t_names.size()));
    ZVMemorySetFailureHook(nullptr);
    EXPECT_TRUE(ZVErrorIsPending());
    ZVErrorReset();
    EXPECT_EQ(ZVNameTableGetBucketCount(), 1u << 19);
    while (t_classes + t_names.size() < kTarget)
        t_make(uint32_t(t_names.size()));
    EXPECT_EQ(ZVNameTableGetBucketCount(), 1u << 20);
    EXPECT_EQ(ZVNameTableGetClassCount(), t_classes + t_names.size());

    // Every name is found by its text; every seventh also caselessly, through a member made and let go.
    for (uint32_t i = 0; i < t_names.size(); i++)
    {
        int t_length = snprintf(t_text, sizeof t_text, "key%u", i);
        ZVNameRef t_exact = nullptr;
        ASSERT_TRUE(ZVNameCreateWithNativeChars(t_text, uint32_t(t_length), t_exact));
        ASSERT_EQ(t_exact, t_names[i]) << i;
        ZVValueRelease(t_exact);
        if (i % 7 != 0)
            continue;
        t_length = snprintf(t_text, sizeof t_text, "KEY%u", i);
        ZVNameRef t_caseless = nullptr;
        ASSERT_TRUE(ZVNameCreateWithNativeChars(t_text, uint32_t(t_length), t_caseless));
        ASSERT_EQ(ZVNameGetCaselessSearchKey(t_caseless), t_names[i]) << i;
        ZVValueRelease(t_caseless);
    }
    for (size_t i = 0; i < t_members.size(); i++)
        EXPECT_EQ(ZVNameGetCaselessSearchKey(t_members[i]), t_names[i * 1000]) << i;

    for (ZVNameRef t_member : t_members)
        ZVValueRelease(t_member);
    for (ZVNameRef t_name : t_names)
        ZVValueRelease(t_name);
    EXPECT_EQ(ZVNameTableGetBucketCount(), t_buckets);
    EXPECT_EQ(ZVNameTableGetClassCount(), t_classes);
    EXPECT_FALSE(ZVErrorIsPending());
}

TEST(NameTest, ChurnThroughGrowthAndShrinkingFindsEveryLiveNameAndNoGoneOne)
{
    // Names come and go at random while the table doubles and halves, many chains holding several classes
    // and some classes a member: after every round each live text gives its own name again, whichever way
    // it is asked for, and a text with no live name in its class finds nothing.
    ASSERT_EQ(ZVNameTableGetBucketCount(), 1024u);
    const uint32_t t_classes = ZVNameTableGetClassCount();
    constexpr uint32_t kHeads = 6000;
    std::vector<std::string> t_texts;
    for (uint32_t i = 0; i < kHeads; i++)
        t_texts.push_back("churn" + std::to_string(i));
    for (uint32_t i = 0; i < kHeads; i += 7)
        t_texts.push_back("CHURN" + std::to_string(i));
    std::vector<ZVNameRef> t_live(t_texts.size(), nullptr);
    auto t_partner = [&](size_t p_at) -> size_t {
        if (p_at >= kHeads)
            return (p_at - kHeads) * 7;
        return p_at % 7 == 0 ? kHeads + p_at / 7 : SIZE_MAX;
    };
    auto t_ignore = [](const void *, uint32_t) {};

    uint32_t t_seed = 12345;
    auto t_next = [&t_seed]() {
        t_seed = t_seed * 1103515245u + 12345u;
        return t_seed >> 8;
    };
    // Rounds that fill, thin out (one of them with halving deferred, as a large array's release does), refill
    // and empty; each change is a create or a release chosen with the round's odds.
    const uint32_t t_create_odds[] = {90, 100, 20, 5, 70, 60, 0};
    for (uint32_t t_round = 0; t_round < std::size(t_create_odds); t_round++)
    {
        SCOPED_TRACE(testing::Message() << "round " << t_round);
        bool t_deferred = t_round == 3;
        if (t_deferred)
            ZVNameTableDeferShrinking();
        for (size_t i = 0; i < t_texts.size(); i++)
        {
            bool t_create = t_next() % 100 < t_create_odds[t_round];
            const std::string &t_text = t_texts[i];
            if (t_create && t_live[i] == nullptr)
            {
                ZVNameRef t_name = nullptr;
                switch (t_next() % 3)
                {
                case 0:
                    t_name = MakeName(t_text.c_str());
                    break;
                case 1:
                    ASSERT_TRUE(ZVNameCreateWithNativeChars(t_text.data(), uint32_t(t_text.size()), t_name));
                    break;
                default:
                    ASSERT_TRUE(ZVNameCreateWithNativeCharsFetchingAhead(t_text.data(), uint32_t(t_text.size()),
                                                                        t_ignore, nullptr, t_name));
                    break;
                }
                ASSERT_NE(t_name, nullptr);
                // A head released before its member lives on and is found again.
                size_t t_other = t_partner(i);
                if (t_other == SIZE_MAX || t_live[t_other] == nullptr)
                {
                    ASSERT_EQ(ZVValueGetRetainCount(t_name), 1u) << t_text << " was found, not made";
                }
                t_live[i] = t_name;
            }
            else if (!t_create && t_live[i] != nullptr)
            {
                ZVValueRelease(t_live[i]);
                t_live[i] = nullptr;
            }
        }
        if (t_deferred)
            ZVNameTableResumeShrinking();

        uint32_t t_live_heads = 0;
        for (size_t i = 0; i < t_texts.size(); i++)
        {
            const std::string &t_text = t_texts[i];
            size_t t_other = t_partner(i);
            bool t_class_lives = t_live[i] != nullptr || (t_other != SIZE_MAX && t_live[t_other] != nullptr);
            if (i < kHeads && t_class_lives)
                t_live_heads++;
            if (t_live[i] == nullptr)
            {
                if (!t_class_lives)
                {
                    EXPECT_EQ(LookupCaseless(t_text.c_str()), nullptr) << t_text;
                }
                continue;
            }
            ZVNameRef t_again = nullptr;
            ASSERT_TRUE(ZVNameCreateWithNativeChars(t_text.data(), uint32_t(t_text.size()), t_again));
            EXPECT_EQ(t_again, t_live[i]) << t_text;
            ZVValueRelease(t_again);
            ZVNameRef t_key = LookupCaseless(t_text.c_str());
            EXPECT_TRUE(t_key != nullptr && ZVNameIsEqualToCaseless(t_key, t_live[i])) << t_text;
        }
        // Heads released before their members live on with them: the table counts classes.
        EXPECT_EQ(ZVNameTableGetClassCount(), t_classes + t_live_heads);
        uint32_t t_buckets = ZVNameTableGetBucketCount();
        EXPECT_TRUE(t_buckets == 1024u || (uint64_t(ZVNameTableGetClassCount()) * 16) / t_buckets >= 5) << t_buckets;
    }
    EXPECT_EQ(ZVNameTableGetBucketCount(), 1024u);
    EXPECT_EQ(ZVNameTableGetClassCount(), t_classes);
    EXPECT_FALSE(ZVErrorIsPending());
}
