#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/engine_utilities.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"

namespace
{
TEST(LanguageTableTest, NamesLookUpCaselesslyAndNumbersFindTheirFirstName)
{
    const struct
    {
        const char *name;
        uint32_t language;
    } t_cases[] = {
        {"ansi", 0},   {"English", 0},  {"arabic", 5},      {"bulgarian", 9}, {"chinese", 3},  {"greek", 12},
        {"hebrew", 6}, {"JAPANESE", 2}, {"korean", 4},      {"lithuanian", 16}, {"polish", 11}, {"roman", 1},
        {"russian", 7}, {"simplechinese", 13}, {"thai", 14}, {"turkish", 8},  {"ukrainian", 10}, {"unicode", 17},
        {"utf8", 18},  {"vietnamese", 15}, {"w", 17},       {"*", 0},         {"klingon", 0},
    };
    for (const auto &t_case : t_cases)
        EXPECT_EQ(ZVU_language_from_name(ZVNAME(t_case.name)), t_case.language) << t_case.name;

    EXPECT_EQ(ZVU_language_to_name(0), ZVNAME("ansi"));
    EXPECT_EQ(ZVU_language_to_name(17), ZVNAME("unicode"));
    EXPECT_EQ(ZVU_language_to_name(13), ZVNAME("simpleChinese"));
    EXPECT_EQ(ZVU_language_to_name(99), kZVEmptyName);
    // Every number a row names comes back to a name that reads as it.
    for (uint32_t t_language = 0; t_language <= 18; t_language++)
        EXPECT_EQ(ZVU_language_from_name(ZVU_language_to_name(t_language)), t_language);
}

TEST(LanguageTableTest, WindowsCharacterSetsSearchInOrder)
{
    EXPECT_EQ(ZVU_language_from_windows_charset(0), 0u);
    EXPECT_EQ(ZVU_language_from_windows_charset(1), 0u);
    EXPECT_EQ(ZVU_language_from_windows_charset(128), 2u);
    EXPECT_EQ(ZVU_language_from_windows_charset(180), 5u);
    EXPECT_EQ(ZVU_language_from_windows_charset(134), 13u);
    EXPECT_EQ(ZVU_language_from_windows_charset(999), 0u);
    EXPECT_EQ(ZVU_language_to_windows_charset(5), 178u);
    EXPECT_EQ(ZVU_language_to_windows_charset(6), 177u);
    EXPECT_EQ(ZVU_language_to_windows_charset(7), 204u);
    EXPECT_EQ(ZVU_language_to_windows_charset(18), 0u);
}

TEST(LanguageTableTest, CharacterLanguagesTestRangesInOrder)
{
    const struct
    {
        unichar_t unit;
        uint32_t language;
    } t_cases[] = {
        {u'A', 0},    {0xFF, 0},    {0x100, 12},  {0x24F, 12}, {0x250, 2},   {0x0627, 5}, {0x0416, 7},
        {0x03A9, 12}, {0x05D0, 6},  {0x0E01, 14}, {0x1F00, 12}, {0xAC00, 4}, {0xD7A3, 4}, {0x4E2D, 2},
    };
    for (const auto &t_case : t_cases)
        EXPECT_EQ(ZVU_char_language(t_case.unit), t_case.language) << std::hex << unsigned(t_case.unit);
}

std::vector<unichar_t> ToUnicode(const std::string &p_bytes, uint32_t p_language)
{
    byte_t *t_out = nullptr;
    uint32_t t_count = 0;
    EXPECT_TRUE(ZVU_chars_to_unicode(reinterpret_cast<const byte_t *>(p_bytes.data()), uint32_t(p_bytes.size()),
                                     p_language, t_out, t_count));
    std::vector<unichar_t> t_units(t_count / 2);
    if (t_count != 0)
        memcpy(t_units.data(), t_out, t_count);
    ZVMemoryDeallocate(t_out);
    return t_units;
}

std::string FromUnicode(const std::vector<unichar_t> &p_units, uint32_t p_language)
{
    byte_t *t_out = nullptr;
    uint32_t t_count = 0;
    EXPECT_TRUE(ZVU_chars_from_unicode(reinterpret_cast<const byte_t *>(p_units.data()),
                                       uint32_t(p_units.size() * 2), p_language, t_out, t_count));
    std::string t_bytes(reinterpret_cast<char *>(t_out), t_count);
    ZVMemoryDeallocate(t_out);
    return t_bytes;
}

TEST(TextConversionTest, LanguagesConvertThroughTheirCodePages)
{
    const struct
    {
        uint32_t language;
        std::string bytes;
        std::vector<unichar_t> units;
    } t_cases[] = {
        {kZVLanguageAnsi, "a\x80\xE9", {u'a', 0x20AC, 0xE9}},
        {kZVLanguageRussian, "\xCF\xF0\xE8", {0x041F, 0x0440, 0x0438}},
        {kZVLanguageJapanese, "\x93\xFA\x96\x7B", {0x65E5, 0x672C}},
        {kZVLanguageGreek, "\xD9", {0x03A9}},
        {kZVLanguageUTF8, "\xC3\xA9\xF0\x9F\x98\x80", {0xE9, 0xD83D, 0xDE00}},
        {kZVLanguageUnicode, std::string("A\0B\0", 4), {u'A', u'B'}},
    };
    for (const auto &t_case : t_cases)
    {
        EXPECT_EQ(ToUnicode(t_case.bytes, t_case.language), t_case.units) << t_case.language;
        EXPECT_EQ(FromUnicode(t_case.units, t_case.language), t_case.bytes) << t_case.language;
    }
}

TEST(TextConversionTest, CharactersACodePageLacksBecomeQuestionMarks)
{
    EXPECT_EQ(FromUnicode({0x041F, 0xE9, u'x'}, kZVLanguageRussian), "\xCF?x");
    EXPECT_EQ(FromUnicode({0x041F}, kZVLanguageAnsi), "?");
    // A byte with no meaning in the code page reads as one question mark.
    EXPECT_EQ(ToUnicode("a\x98" "b", kZVLanguageRussian), (std::vector<unichar_t>{u'a', u'?', u'b'}));
}

TEST(TextConversionTest, DataFormsWrapTheBufferForms)
{
    ZVDataRef t_data;
    ASSERT_TRUE(ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>("\xCF\xF0"), 2, t_data));
    ZVDataRef t_unicode;
    ASSERT_TRUE(ZVU_data_to_unicode(t_data, kZVLanguageRussian, t_unicode));
    ASSERT_EQ(ZVDataGetLength(t_unicode), 4u);
    ZVDataRef t_back;
    ASSERT_TRUE(ZVU_data_from_unicode(t_unicode, kZVLanguageRussian, t_back));
    EXPECT_TRUE(ZVDataIsEqualTo(t_back, t_data));
    ZVValueRelease(t_data);
    ZVValueRelease(t_unicode);
    ZVValueRelease(t_back);
}
} // namespace
