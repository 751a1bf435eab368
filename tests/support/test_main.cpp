// Every test program runs inside a started foundation, as the engine does; a program over the engine has
// its layers' services installed first.
#include <gtest/gtest.h>

#include "foundation/foundation.h"
#ifdef QV_TEST_WITH_ENGINE
#include "engine/exec/exec_seams.h"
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
    ::testing::InitGoogleTest(&argc, argv);
#ifdef QV_TEST_WITH_ENGINE
    ZVExecInstallSeams();
#endif
    ::testing::AddGlobalTestEnvironment(new FoundationEnvironment);
    return RUN_ALL_TESTS();
}
