// The engine's test programs parse scripts, so they start with the exec layer's script tables installed, as the
// engine's start-up does. Linked into every test program that links the engine (the foundation's tests link neither).
#include <gtest/gtest.h>

#include "engine/commands/script_tables_seams.h"

namespace
{
class ScriptTablesEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override { ZVScriptTablesInstallSeams(); }
};

// Registered before main runs: RUN_ALL_TESTS sets every environment up before the first test.
::testing::Environment *const s_environment = ::testing::AddGlobalTestEnvironment(new ScriptTablesEnvironment);
} // namespace
