// Every test program runs inside a started foundation, as the engine does. A program over the engine
// installs the seams of the layers it links, as the program's start-up does: the whole engine's (and the
// installer's mode, since the quorvane program is the installer build) for a test over all of it, only the
// classes' and the exec layer's tables for tests that stop below. QV_TEST_LAYER says which: 0 foundation or
// host, 1 the engine core, 2 the classes, 3 commands and exec, 4 the whole program.
#include <gtest/gtest.h>

#include "foundation/foundation.h"
#if QV_TEST_LAYER >= 4
#include "engine/program/seam_list.h"
#include "installer/mode_hooks.h"
#elif QV_TEST_LAYER >= 2
#include "engine/stacks/object_class_seams.h"
#if QV_TEST_LAYER == 3
#include "engine/commands/script_tables_seams.h"
#include "engine/exec/exec_seams.h"
#endif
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
#if QV_TEST_LAYER >= 4
    ZVEngineInstallSeams();
    ZVInstallerInstallSeams();
#elif QV_TEST_LAYER >= 2
    ZVObjectClassesInstallSeams();
#if QV_TEST_LAYER == 3
    ZVScriptTablesInstallSeams();
    ZVExecInstallSeams();
#endif
#endif
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new FoundationEnvironment);
    return RUN_ALL_TESTS();
}
