// Runs the calling thread, and the programs it starts, on one processor of the machine while it lives: the
// same one for every side of every comparison that uses it in this run. This machine's processors are
// virtual, and for seconds at a time one of them may run at about half speed (the host's other work on its
// core): a side on such a processor and its peer on another compared the processors, not the programs
// (Lua's real additions took 0.30 s on one and 0.17 s on another the same minute; the module's took 19 ms
// or 35 ms by the processor its run happened to be on). On one processor a slow spell that lasts meets
// both sides. Only for single-threaded sides: a thread started meanwhile keeps the mask.
#pragma once

#include <sched.h>

class BenchOneProcessor
{
  public:
    BenchOneProcessor()
    {
        m_pinned = sched_getaffinity(0, sizeof(m_previous), &m_previous) == 0;
        if (!m_pinned)
            return;
        cpu_set_t t_one;
        CPU_ZERO(&t_one);
        CPU_SET(Chosen(), &t_one);
        m_pinned = sched_setaffinity(0, sizeof(t_one), &t_one) == 0;
    }
    ~BenchOneProcessor()
    {
        if (m_pinned)
            sched_setaffinity(0, sizeof(m_previous), &m_previous);
    }
    BenchOneProcessor(const BenchOneProcessor &) = delete;
    BenchOneProcessor &operator=(const BenchOneProcessor &) = delete;

  private:
    // The processor the first pin found the thread on.
    static int Chosen()
    {
        static const int s_chosen = [] {
            int t_current = sched_getcpu();
            return t_current >= 0 && t_current < CPU_SETSIZE ? t_current : 0;
        }();
        return s_chosen;
    }
    cpu_set_t m_previous;
    bool m_pinned;
};
