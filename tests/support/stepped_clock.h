// An engine clock that stands still until the test moves it, for tests of timers that go through the
// screen's queue of delayed messages. A handler that sends itself again reckons from the clock as the test
// left it, so the steps of a timer fall where its rate puts them, however fast or slow the test runs.
#pragma once

#include <cstdint>

#include "engine/objects/engine_globals.h"
#include "engine/objects/seam.h"
#include "engine/runtime/engine_clock.h"
#include "engine/runtime/screen.h"

class SteppedClock
{
  public:
    double Now() const { return s_now; }

    // Moves the clock p_ms milliseconds on, delivering on the way the engine's own delayed messages each at
    // the time it is due (and the steps a timer takes meanwhile), as a punctual main loop would.
    void Pass(uint32_t p_ms)
    {
        double t_end = s_now + p_ms / 1000.0;
        for (;;)
        {
            double t_next = t_end;
            if (g_engine.screen->HandlePendingMessages(s_now, t_next, false))
                continue;
            if (s_now >= t_end)
                break;
            s_now = t_next > s_now && t_next < t_end ? t_next : t_end;
        }
    }

  private:
    static double Read() { return s_now; }
    // The clock starts where the engine's own clock stands, so that times taken before stay behind it.
    static const ZVEngineClockServices &Start()
    {
        s_now = g_zv_engine_clock->now();
        return kStepped;
    }

    static constexpr ZVEngineClockServices kStepped = {Read};
    static inline double s_now = 0;

    ZVSeamScope<ZVEngineClockServices> m_scope{g_zv_engine_clock, Start()};
};
