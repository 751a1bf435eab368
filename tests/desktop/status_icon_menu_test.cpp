// The status icon's menu text, the paths its picks send, and the tooltip's limit.
#include "desktop/status_icon_menu.h"

#include <gtest/gtest.h>

namespace
{

TEST(StatusIconMenuTest, ItemsTheirDepthsAndStatesComeFromTheText)
{
    std::vector<ZVDStatusIconMenuItem> t_items =
        ZVDesktopParseStatusIconMenu("File\n\tOpen|open-tag\n\tSave\n-\n(Quit\n((Literal");
    ASSERT_EQ(t_items.size(), 6u);
    EXPECT_EQ(t_items[1].depth, 1u);
    EXPECT_EQ(t_items[1].parent, 0);
    EXPECT_EQ(t_items[1].label, "Open");
    EXPECT_EQ(t_items[1].tag, "open-tag");
    EXPECT_EQ(t_items[3].parent, -1);
    EXPECT_TRUE(t_items[3].separator);
    // A disabled label keeps its "("; "((" is a label that starts with one.
    EXPECT_TRUE(t_items[4].disabled);
    EXPECT_EQ(t_items[4].label, "(Quit");
    EXPECT_FALSE(t_items[5].disabled);
    EXPECT_EQ(t_items[5].id, 6u);
}

TEST(StatusIconMenuTest, APickSaysTheItemsPathWithTagsInPlaceOfLabels)
{
    std::vector<ZVDStatusIconMenuItem> t_items =
        ZVDesktopParseStatusIconMenu("File|f\n\tSave\n\t\tAs PDF\nHelp\n\t\t\tToo deep");
    EXPECT_EQ(ZVDesktopStatusIconMenuPath(t_items, 1), "f|Save");
    EXPECT_EQ(ZVDesktopStatusIconMenuPath(t_items, 2), "f|Save|As PDF");
    EXPECT_EQ(ZVDesktopStatusIconMenuPath(t_items, 3), "Help");
    // Tabs past one more than the item before count as one more.
    EXPECT_EQ(ZVDesktopStatusIconMenuPath(t_items, 4), "Help|Too deep");
}

TEST(StatusIconMenuTest, TheTooltipKeepsItsFirst127CodeUnits)
{
    EXPECT_EQ(ZVDesktopStatusIconTooltip(std::string(200, 'a')), std::string(127, 'a'));
    // A character of two code units that would cross the limit is left out whole; so is no byte of one.
    std::string t_text = std::string(126, 'a') + "\xF0\x9F\x98\x80";
    EXPECT_EQ(ZVDesktopStatusIconTooltip(t_text), std::string(126, 'a'));
    EXPECT_EQ(ZVDesktopStatusIconTooltip(std::string(120, 'a') + "\xC3\xA9"), std::string(120, 'a') + "\xC3\xA9");
}

} // namespace
