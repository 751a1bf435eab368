// The name tables of the string bodies: encoding names by their reduced form, and the character property
// names, which follow the order and names of ICU's property enumeration.
#include <gtest/gtest.h>

#include <unicode/uchar.h>

#include <string>

#include "engine/exec/exec_strings.h"
#include "foundation/string.h"

namespace
{

// Case, spaces, "-" and "_" make no difference, and the "é" of "utf-8é" is dropped too. Digits do
// count: "utf-0" stays unknown.
TEST(StringNamesTest, EncodingNamesMatchAfterReduction)
{
    struct Case
    {
        const char *name;
        int32_t encoding; // -1: unknown
    };
    const Case kCases[] = {
        {"UTF-8", kZVTextEncodingUtf8},        {"utf_8", kZVTextEncodingUtf8},
        {"u t f 8", kZVTextEncodingUtf8},      {"Utf8", kZVTextEncodingUtf8},
        {"utf-0", -1},                         {"ISO-8859-1", kZVTextEncodingIso8859_1},
        {"native", kZVTextEncodingNative},     {"CP-1252", kZVTextEncodingNative},
        {"Mac Roman", kZVTextEncodingMacRoman}, {"UTF-16LE", kZVTextEncodingUtf16LE},
        {"utf16", kZVTextEncodingUtf16},       {"UTF-32BE", kZVTextEncodingUtf32BE},
        {"ascii", kZVTextEncodingAscii},       {"utf-8é", kZVTextEncodingUtf8},
        {"latin1", -1},                        {"", -1},
    };
    for (const Case &t_case : kCases)
    {
        ZVAutoRelease<ZVStringRef> t_name;
        ASSERT_TRUE(ZVStringCreateWithCString(t_case.name, t_name.Out()));
        // A filler that is read only when the lookup succeeds; a failed lookup is turned into -1
        // below to match the table.
        uint32_t t_encoding = 99;
        bool t_found = ZVStringsEncodingFromName(t_name.Get(), t_encoding);
        EXPECT_EQ(t_found ? int32_t(t_encoding) : -1, t_case.encoding) << t_case.name;
    }
}

// Every binary and enumerated property name is ICU's long name with "_" read as " ", at ICU's number; 17
// is not offered.
TEST(StringNamesTest, PropertyNamesFollowTheUnicodeEnumeration)
{
    // The lookup runs only if the string could be created, so false can mean either step failed.
    auto t_lookup = [](const std::string &p_name, uint32_t &r_number) {
        ZVAutoRelease<ZVStringRef> t_name;
        return ZVStringCreateWithCString(p_name.c_str(), t_name.Out()) &&
               ZVStringsCodepointPropertyFromName(t_name.Get(), r_number);
    };
    // Covers 57 binary properties, 0 to 56, followed by 22 enumerated ones, 57 to 78.
    for (uint32_t t_number = 0; t_number <= 78; t_number++)
    {
        // ICU numbers the enumerated properties from UCHAR_INT_START, so they are shifted down to
        // follow the binary ones: 57 maps to UCHAR_INT_START itself and 78 to UCHAR_INT_START +
        // 21.
        UProperty t_property = t_number <= 56 ? UProperty(t_number) : UProperty(UCHAR_INT_START + t_number - 57);
        const char *t_icu = u_getPropertyName(t_property, U_LONG_PROPERTY_NAME);
        // ICU returns null for a property without such a name, and building a std::string from
        // null is undefined, so the test must stop before the lookup.
        ASSERT_NE(t_icu, nullptr) << t_number;
        // Lies outside the numbers in use, so a lookup that leaves it unset cannot pass the
        // comparison.
        uint32_t t_found = 999;
        bool t_known = t_lookup(t_icu, t_found);
        if (t_number == 17)
        {
            EXPECT_FALSE(t_known) << t_icu;
            continue;
        }
        EXPECT_TRUE(t_known) << t_icu;
        EXPECT_EQ(t_found, t_number) << t_icu;
    }
    // These numbers carry on after the loop's last, 78. The names mix spaces, underscores and
    // letter case on purpose, as the loop tries only ICU's own spelling.
    const struct
    {
        const char *name;
        uint32_t number;
    } kOthers[] = {{"general category mask", 79}, {"Numeric_Value", 80},        {"Bidi Mirroring Glyph", 81},
                   {"Simple Case Folding", 82},   {"Bidi Paired Bracket", 86}, {"Age", 87},
                   {"NAME", 91},                  {"Uppercase Mapping", 94}};
    for (const auto &t_other : kOthers)
    {
        uint32_t t_found = 999;
        EXPECT_TRUE(t_lookup(t_other.name, t_found)) << t_other.name;
        EXPECT_EQ(t_found, t_other.number) << t_other.name;
    }
}

} // namespace
