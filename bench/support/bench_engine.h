// The engine's globals, object pools and screen for one script benchmark run: started when made, and
// ended when it goes (after the run's stacks, which must be gone first) so that the next run starts clean.
#pragma once

#include <benchmark/benchmark.h>

#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/runtime/screen.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/message_path.h"
#include "engine/script/recursion.h"

class BenchEngine
{
  public:
    // Skips the run when the pools cannot start.
    explicit BenchEngine(benchmark::State &p_state)
    {
        ZVEngineSetGlobalDefaults();
        if (!ZVDeletedObjectsInitialize())
        {
            p_state.SkipWithError("pools did not start");
            return;
        }
        g_engine.screen = new ZVScreen();
        ZVRecursionRecordStackBase();
        m_started = true;
    }
    BenchEngine(const BenchEngine &) = delete;
    BenchEngine &operator=(const BenchEngine &) = delete;
    ~BenchEngine()
    {
        if (!m_started)
            return;
        g_exec_errors.Clear();
        ZVMessagePathResetState();
        ZVEngineSetDefaultStack(nullptr);
        delete g_engine.screen;
        g_engine.screen = nullptr;
        ZVDeletedObjectsFinalize();
        ZVExecFinalizeGlobals();
    }

    bool IsStarted() const { return m_started; }

  private:
    bool m_started = false;
};
