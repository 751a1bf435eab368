// A call asked for on the thread's own stack runs there, from the main fiber or from a fiber nested in
// another, and the asking fiber goes on where it asked, with what the call left. A finished fiber runs a
// new body on its own stack.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/fiber.h"

namespace
{

struct Probe
{
    // Whether the call's own frame lay on a fiber's stack, and how often it ran.
    bool on_fiber = true;
    int calls = 0;
};

void Measure(void *p_probe)
{
    Probe *t_probe = static_cast<Probe *>(p_probe);
    int t_marker = 0;
    uintptr_t t_low, t_high;
    t_probe->on_fiber = ZVFiberFindStack(&t_marker, t_low, t_high);
    t_probe->calls++;
}

struct AskerRun
{
    Probe first, second;
    // Whether the fiber itself was on its stack before and after asking.
    bool before = false, after = false;
    ZVFiber *inner = nullptr;
};

bool OnFiber()
{
    int t_marker = 0;
    uintptr_t t_low, t_high;
    return ZVFiberFindStack(&t_marker, t_low, t_high);
}

void Asker(void *p_run)
{
    AskerRun *t_run = static_cast<AskerRun *>(p_run);
    t_run->before = OnFiber();
    ZVFiberCallOnThreadStack(Measure, &t_run->first);
    ZVFiberCallOnThreadStack(Measure, &t_run->second);
    t_run->after = OnFiber();
}

void Outer(void *p_run)
{
    AskerRun *t_run = static_cast<AskerRun *>(p_run);
    // A fiber started from a fiber: the main fiber is still the one that waits.
    ZVFiberSwitchTo(t_run->inner);
}

TEST(FiberThreadStackTest, ACallAskedForFromAFiberRunsOnTheThreadsStackAndTheFiberGoesOn)
{
    ASSERT_NE(ZVFiberConvertThread(), nullptr);
    Probe t_direct;
    ZVFiberCallOnThreadStack(Measure, &t_direct);
    EXPECT_EQ(t_direct.calls, 1);
    EXPECT_FALSE(t_direct.on_fiber);

    for (bool t_nested : {false, true})
    {
        SCOPED_TRACE(t_nested ? "nested" : "from the main fiber");
        AskerRun t_run;
        ZVFiber *t_asker = ZVFiberCreate(0, 256 * 1024, Asker, &t_run);
        ASSERT_NE(t_asker, nullptr);
        ZVFiber *t_outer = nullptr;
        if (t_nested)
        {
            t_run.inner = t_asker;
            t_outer = ZVFiberCreate(0, 256 * 1024, Outer, &t_run);
            ASSERT_NE(t_outer, nullptr);
            ZVFiberSwitchTo(t_outer);
        }
        else
            ZVFiberSwitchTo(t_asker);
        EXPECT_TRUE(t_run.before);
        EXPECT_TRUE(t_run.after);
        EXPECT_EQ(t_run.first.calls, 1);
        EXPECT_EQ(t_run.second.calls, 1);
        EXPECT_FALSE(t_run.first.on_fiber);
        EXPECT_FALSE(t_run.second.on_fiber);
        EXPECT_EQ(ZVFiberGetCurrent(), ZVFiberConvertThread());
        ZVFiberDelete(t_asker);
        if (t_outer != nullptr)
            ZVFiberDelete(t_outer);
    }
}

// What a body saw of the stack it ran on.
struct StackRun
{
    uintptr_t low = 0, high = 0;
    int runs = 0;
    int sum = 0;
};

void SmallFrame(void *p_run)
{
    StackRun *t_run = static_cast<StackRun *>(p_run);
    volatile char t_bytes[64];
    for (int i = 0; i < 64; i++)
        t_bytes[i] = char(i);
    ZVFiberFindStack(const_cast<char *>(&t_bytes[0]), t_run->low, t_run->high);
    t_run->sum = t_bytes[63];
    t_run->runs++;
}

// A frame of another shape over the first body's: what the first left marked must not stand in its way.
void LargeFrame(void *p_run)
{
    StackRun *t_run = static_cast<StackRun *>(p_run);
    volatile int t_words[2048];
    for (int i = 0; i < 2048; i++)
        t_words[i] = i;
    ZVFiberFindStack(const_cast<int *>(&t_words[0]), t_run->low, t_run->high);
    t_run->sum = t_words[2047];
    t_run->runs++;
}

TEST(FiberRestartTest, OnlyAFinishedFiberRunsANewBodyAndOnTheSameStack)
{
    ASSERT_NE(ZVFiberConvertThread(), nullptr);
    StackRun t_first, t_second;
    ZVFiber *t_fiber = ZVFiberCreate(0, 256 * 1024, SmallFrame, &t_first);
    ASSERT_NE(t_fiber, nullptr);
    EXPECT_FALSE(ZVFiberRestart(t_fiber, LargeFrame, &t_second)) << "a fiber that never ran";
    EXPECT_FALSE(ZVFiberRestart(ZVFiberConvertThread(), LargeFrame, &t_second)) << "the main fiber";
    ZVFiberSwitchTo(t_fiber);
    EXPECT_EQ(t_first.runs, 1);
    EXPECT_EQ(t_first.sum, 63);

    ASSERT_TRUE(ZVFiberRestart(t_fiber, LargeFrame, &t_second));
    ZVFiberSwitchTo(t_fiber);
    EXPECT_EQ(t_first.runs, 1);
    EXPECT_EQ(t_second.runs, 1);
    EXPECT_EQ(t_second.sum, 2047);
    EXPECT_EQ(t_second.low, t_first.low);
    EXPECT_EQ(t_second.high, t_first.high);
    EXPECT_EQ(ZVFiberGetReserve(t_fiber), 256u * 1024u);
    EXPECT_EQ(ZVFiberGetCurrent(), ZVFiberConvertThread());

    // And again, back to the first shape.
    ASSERT_TRUE(ZVFiberRestart(t_fiber, SmallFrame, &t_first));
    ZVFiberSwitchTo(t_fiber);
    EXPECT_EQ(t_first.runs, 2);
    ZVFiberDelete(t_fiber);
}

} // namespace
