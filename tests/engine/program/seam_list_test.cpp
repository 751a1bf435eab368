// The seams a program runs with: which services this build provides and which still answer as a missing
// one does. A subsystem that lands moves its seam from the second list to the first.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/objects/seam.h"
#include "engine/program/seam_list.h"

namespace
{

std::vector<std::string> Names(bool p_on_default)
{
    uint32_t t_count;
    const ZVSeamBase *const *t_seams = ZVSeamListGet(t_count);
    std::vector<std::string> t_names;
    for (uint32_t i = 0; i < t_count; i++)
        if (t_seams[i]->IsDefault() == p_on_default)
            t_names.push_back(t_seams[i]->GetName());
    std::sort(t_names.begin(), t_names.end());
    return t_names;
}

} // namespace

TEST(SeamListTest, EverySeamIsListedOnceUnderItsOwnName)
{
    uint32_t t_count;
    const ZVSeamBase *const *t_seams = ZVSeamListGet(t_count);
    std::set<std::string> t_names;
    std::set<const ZVSeamBase *> t_objects;
    for (uint32_t i = 0; i < t_count; i++)
    {
        ASSERT_NE(t_seams[i], nullptr);
        EXPECT_FALSE(std::string(t_seams[i]->GetName()).empty());
        EXPECT_TRUE(t_names.insert(t_seams[i]->GetName()).second) << t_seams[i]->GetName();
        EXPECT_TRUE(t_objects.insert(t_seams[i]).second);
    }
    EXPECT_EQ(t_count, 54u);
}

// The test program installed what the quorvane program installs (the engine's tables and the installer's
// mode) before the first test.
TEST(SeamListTest, TheProgramProvidesTheseServices)
{
    EXPECT_EQ(Names(false),
              (std::vector<std::string>{"canvas", "chunk", "cipher", "controls", "dispatch", "drag board", "drawing", "event targets",
                                        "execution state", "extensions", "focus", "font provider", "font table",
                                        "fonts", "formats", "images", "importer", "input", "layout",
                                        "library mapping",
                                        "menus", "mode", "navigation", "object clipboard", "operators", "paint",
                                        "patterns", "popups",
                                        "script tables", "security", "sockets", "sort", "stack objects", "stacks",
                                        "templates", "text clipboard", "tile cache", "url", "used stacks", "widgets",
                                        "windowed screen"}));
}

TEST(SeamListTest, TheseServicesStillRunTheirDefaults)
{
    EXPECT_EQ(Names(true),
              (std::vector<std::string>{"abort check", "clipboards", "engine clock", "externals", "listeners",
                                        "media", "message box", "object text", "output", "print dialogs", "printer", "subsystems",
                                        "theme"}));
}
