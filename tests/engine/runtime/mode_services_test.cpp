// The mode seam: the test program, like the program, runs as the installer build; a plain engine keeps
// the default table, which answers as an engine without a mode of its own.
#include <gtest/gtest.h>

#include <string>

#include "engine/objects/engine_globals.h"
#include "engine/runtime/command_line.h"
#include "engine/runtime/mode_services.h"
#include "foundation/string.h"
#include "installer/mode_hooks.h"

namespace
{

TEST(ModeServicesTest, TheInstallerModeIsInstalledAtStart)
{
    EXPECT_FALSE(g_zv_mode_services.IsDefault());
    EXPECT_EQ(ZVModeGetCode(), kZVModeCodeInstaller);
    ZVEngineSetNoUserInterface(true);
    EXPECT_EQ(std::string(ZVModeGetEnvironment()), "installer command line");
    ZVEngineSetNoUserInterface(false);
    EXPECT_EQ(std::string(ZVModeGetEnvironment()), "installer");
}

TEST(ModeServicesTest, APlainEngineAnswersWithoutAModeOfItsOwn)
{
    ZVSeamScope<ZVModeServices> t_plain(g_zv_mode_services, g_zv_mode_services.GetDefaults());
    EXPECT_TRUE(g_zv_mode_services.IsDefault());
    EXPECT_EQ(ZVModeGetCode(), kZVModeCodeEngine);
    ZVEngineSetNoUserInterface(true);
    EXPECT_EQ(std::string(ZVModeGetEnvironment()), "command line");
    ZVEngineSetNoUserInterface(false);
    EXPECT_EQ(std::string(ZVModeGetEnvironment()), "standalone application");
    // No stack is kept from saving and there is no start-up report of the mode's.
    EXPECT_EQ(ZVModeCheckSaveTarget(nullptr, kZVEmptyString), kZVIOStatusNormal);
    ZVStringRef t_title = nullptr, t_message = nullptr;
    EXPECT_FALSE(ZVModeGetStartupErrorText(t_title, t_message));
    EXPECT_EQ(t_title, nullptr);
    EXPECT_EQ(ZVModeCreateStatement(1), nullptr);
    EXPECT_TRUE(ZVModeParsesScriptOnSet(1));
    EXPECT_FALSE(ZVModeParsesScriptOnSet(0));
}

} // namespace
