// Sections added to a copy of a program file are found again by name; damaged images find nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/memory.h"
#include "installer/elf_sections.h"

namespace
{

using Bytes = std::vector<uint8_t>;

const Bytes &ThisProgram()
{
    static const Bytes s_program = [] {
        std::ifstream t_file("/proc/self/exe", std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(t_file)), std::istreambuf_iterator<char>());
    }();
    return s_program;
}

Bytes AddSections(const Bytes &p_image, const std::vector<ZVElfNewSection> &p_sections)
{
    uint8_t *t_output = nullptr;
    size_t t_size = 0;
    EXPECT_TRUE(
        ZVElfAddSections(p_image.data(), p_image.size(), p_sections.data(), p_sections.size(), t_output, t_size));
    Bytes t_image(t_output, t_output + t_size);
    ZVMemoryDeallocate(t_output);
    return t_image;
}

std::string SectionText(const Bytes &p_image, const char *p_name)
{
    ZVElfSectionRange t_range;
    if (!ZVElfFindSection(p_image.data(), p_image.size(), p_name, t_range))
        return "<none>";
    return std::string(reinterpret_cast<const char *>(p_image.data() + t_range.offset), t_range.size);
}

} // namespace

TEST(ElfSectionsTest, AddedSectionsAreFoundByTheirFirstEightBytesOfName)
{
    const char kProject[] = "project bytes";
    const char kPayload[] = "payload";
    Bytes t_image = AddSections(ThisProgram(), {{".project", reinterpret_cast<const uint8_t *>(kProject), 13},
                                                {".payload", reinterpret_cast<const uint8_t *>(kPayload), 7}});
    EXPECT_EQ(SectionText(t_image, ".project"), "project bytes");
    EXPECT_EQ(SectionText(t_image, ".payload"), "payload");
    // Only eight bytes of the name count, and a shorter name matches as a prefix.
    EXPECT_EQ(SectionText(t_image, ".projectXYZ"), "project bytes");
    EXPECT_EQ(SectionText(t_image, ".pay"), "payload");
    EXPECT_EQ(SectionText(t_image, ".absent"), "<none>");
    // The program's own sections are all still there.
    EXPECT_NE(SectionText(t_image, ".text"), "<none>");
    EXPECT_EQ(SectionText(t_image, ".text"), SectionText(ThisProgram(), ".text"));

    // Adding again points the existing section at the new bytes.
    const char kNewer[] = "newer";
    Bytes t_again = AddSections(t_image, {{".project", reinterpret_cast<const uint8_t *>(kNewer), 5}});
    EXPECT_EQ(SectionText(t_again, ".project"), "newer");
    EXPECT_EQ(SectionText(t_again, ".payload"), "payload");
}

TEST(ElfSectionsTest, ADamagedImageFindsNothingAndCannotBeExtended)
{
    const char kData[] = "x";
    Bytes t_image = AddSections(ThisProgram(), {{".project", reinterpret_cast<const uint8_t *>(kData), 1}});
    struct Case
    {
        const char *what;
        Bytes image;
    };
    Bytes t_cut_table(t_image.begin(), t_image.end() - 10);
    Bytes t_not_elf(t_image);
    t_not_elf[1] = 'X';
    Bytes t_32_bit(t_image);
    t_32_bit[4] = 1;
    const Case kCases[] = {
        {"the section table cut short", t_cut_table},
        {"no ELF magic", t_not_elf},
        {"a 32-bit class", t_32_bit},
        {"a header only", Bytes(t_image.begin(), t_image.begin() + 64)},
        {"nothing", Bytes()},
    };
    for (const Case &t_case : kCases)
    {
        SCOPED_TRACE(t_case.what);
        EXPECT_EQ(SectionText(t_case.image, ".project"), "<none>");
        uint8_t *t_output = nullptr;
        size_t t_size = 0;
        ZVElfNewSection t_section = {".project", reinterpret_cast<const uint8_t *>(kData), 1};
        EXPECT_FALSE(ZVElfAddSections(t_case.image.data(), t_case.image.size(), &t_section, 1, t_output, t_size));
    }
}
