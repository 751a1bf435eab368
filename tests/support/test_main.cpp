// Every test program runs inside a started foundation, as the engine does.
#include <gtest/gtest.h>

#include "foundation/foundation.h"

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
    ::testing::AddGlobalTestEnvironment(new FoundationEnvironment);
    return RUN_ALL_TESTS();
}
