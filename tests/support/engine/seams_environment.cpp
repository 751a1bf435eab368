// Every engine test program runs with the seams installed that the program's start-up installs, so that a
// test sees the real classes behind the core unless it puts a fake in through a seam itself.
#include <gtest/gtest.h>

#include "engine/stacks/object_class_seams.h"

namespace
{

class SeamsEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override { ZVObjectClassesInstallSeams(); }
};

::testing::Environment *const s_seams_environment = ::testing::AddGlobalTestEnvironment(new SeamsEnvironment);

} // namespace
