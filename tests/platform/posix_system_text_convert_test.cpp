// Converting between UTF-16 and the code page of an engine character set through the system interface.
#include <gtest/gtest.h>

#include <string>

#include "platform/system_interface.h"

namespace
{

constexpr uint32_t kToCodePage = 17;
constexpr uint32_t kFromCodePage = 0;

// The bytes of a conversion, measured first and then made, as the engine calls it.
bool Convert(const void *p_input, uint32_t p_length, uint32_t p_direction, uint32_t p_charset, std::string &r_bytes)
{
    ZVSystemInterface *t_system = ZVSystemGetInterface();
    uint32_t t_needed = t_system->TextConvert(p_input, p_length, nullptr, 0, p_direction, p_charset);
    if (t_needed == 0)
        return false;
    r_bytes.assign(t_needed, '\0');
    return t_system->TextConvert(p_input, p_length, r_bytes.data(), t_needed, p_direction, p_charset) == t_needed;
}

std::string Units(std::u16string p_text)
{
    return std::string(reinterpret_cast<const char *>(p_text.data()), p_text.size() * 2);
}

TEST(PosixSystemTextConvertTest, EachCharacterSetUsesItsLanguagesCodePage)
{
    const struct
    {
        uint32_t charset;
        std::u16string text;
        std::string bytes;
    } kCases[] = {
        {2, u"\u65E5\u672C", "\x93\xFA\x96\x7B"}, // Japanese, Shift-JIS
        {3, u"\u4E2D", "\xA4\xA4"},                // traditional Chinese, Big5
        {13, u"\u4E2D", "\xD6\xD0"},               // simplified Chinese, GBK
        {4, u"\uD55C", "\xC7\xD1"},                // Korean
        {12, u"\u03B1", "\xE1"},                   // Greek
        {7, u"\u0416", "\xC6"},                    // Russian
        {14, u"\u0E01", "\xA1"},                   // Thai
        {15, u"\u01B0", "\xFD"},                   // Vietnamese
        {16, u"\u0105", "\xE0"},                   // Lithuanian
        {0, u"\u00E9\u20AC", "\xE9\x80"},          // Western
        {99, u"\u00E9", "\xE9"},                   // a set without a language: Western
    };
    for (const auto &t_case : kCases)
    {
        SCOPED_TRACE(t_case.charset);
        std::string t_units = Units(t_case.text), t_bytes, t_back;
        ASSERT_TRUE(Convert(t_units.data(), uint32_t(t_units.size()), kToCodePage, t_case.charset, t_bytes));
        EXPECT_EQ(t_bytes, t_case.bytes);
        ASSERT_TRUE(Convert(t_bytes.data(), uint32_t(t_bytes.size()), kFromCodePage, t_case.charset, t_back));
        EXPECT_EQ(t_back, t_units);
    }
}

TEST(PosixSystemTextConvertTest, WhatTheTargetCannotHoldBecomesAQuestionMark)
{
    std::string t_bytes;
    // A character Greek lacks, and one outside the basic plane (a surrogate pair gives one mark, not two).
    std::string t_units = Units(u"a\u65E5b\U0001F600c");
    ASSERT_TRUE(Convert(t_units.data(), uint32_t(t_units.size()), kToCodePage, 12, t_bytes));
    EXPECT_EQ(t_bytes, "a?b?c");
    // An invalid Shift-JIS byte and a lead byte cut off at the end.
    ASSERT_TRUE(Convert("A\xFF\x81", 3, kFromCodePage, 2, t_bytes));
    EXPECT_EQ(t_bytes, Units(u"A??"));
}

TEST(PosixSystemTextConvertTest, AnOutputTooSmallOrAnEmptyInputConvertsNothing)
{
    ZVSystemInterface *t_system = ZVSystemGetInterface();
    std::string t_units = Units(u"\u65E5\u672C");
    char t_output[3];
    EXPECT_EQ(t_system->TextConvert(t_units.data(), uint32_t(t_units.size()), nullptr, 0, kToCodePage, 2), 4u);
    EXPECT_EQ(t_system->TextConvert(t_units.data(), uint32_t(t_units.size()), t_output, 3, kToCodePage, 2), 0u);
    EXPECT_EQ(t_system->TextConvert("", 0, t_output, 3, kToCodePage, 2), 0u);
}

} // namespace
