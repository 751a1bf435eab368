// Every test program runs inside a started foundation, as the engine does. A program over the engine runs
// in the installer build, as the quorvane program does: every layer's seams are installed first.
#include <gtest/gtest.h>

#include "foundation/foundation.h"
#ifdef QV_TEST_WITH_ENGINE
#include "engine/program/seam_list.h"
#include "installer/mode_hooks.h"
#endif

namespace
{
class FoundationEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override { ASSERT_TRUE(ZVFoundationInitialize()); }
    void TearDown() override { ZVFoundationFinalize(); }
};
} // namespace

int main(int argc, char **argv)
{
#ifdef QV_TEST_WITH_ENGINE
    ZVEngineInstallSeams();
    ZVInstallerInstallSeams();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new FoundationEnvironment);
    return RUN_ALL_TESTS();
}
