// The evaluation depth check of a context: it remembers the band of stack it found safe, so it must still
// fail where the full check fails, on the thread's stack and on a fiber's, whichever stack it saw first.
// Test links: the whole engine (the error list and the context).

#include <gtest/gtest.h>

#include "engine/objects/exec_status.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/recursion.h"
#include "platform/fiber.h"

namespace
{
constexpr int kGiveUp = 1000000;

// Recurses with a frame of some hundred bytes until the check answers true; the depth it was reached at.
template <typename Check>
[[gnu::noinline]] int DepthUntil(Check &p_check, int p_depth)
{
    volatile char t_frame[400];
    t_frame[0] = char(p_depth);
    if (p_check() || p_depth >= kGiveUp)
        return p_depth;
    int t_depth = DepthUntil(p_check, p_depth + 1);
    return t_depth + (t_frame[0] == 0 ? 0 : 0);
}

int ContextDepth(ZVExecContext &x_context)
{
    auto t_check = [&]() { return x_context.ThrowIfStackExhausted(); };
    int t_depth = DepthUntil(t_check, 0);
    EXPECT_EQ(x_context.GetStatus(), kZVExecStatusError);
    g_exec_errors.Clear();
    x_context.SetStatus(kZVExecStatusNormal);
    return t_depth;
}

int FullCheckDepth()
{
    auto t_check = []() { return ZVStackIsNearlyExhausted(); };
    return DepthUntil(t_check, 0);
}

// Each run compares the context's depth with the full check's on the stack it runs on.
void ExpectBothChecksAgree(ZVExecContext &x_context)
{
    int t_full = FullCheckDepth();
    ASSERT_LT(t_full, kGiveUp);
    int t_context = ContextDepth(x_context);
    EXPECT_LE(t_context, t_full);
    EXPECT_GE(t_context, t_full - 1);
}

struct FiberRun
{
    ZVExecContext *context;
    bool done = false;
};

void FiberBody(void *p_run)
{
    auto *t_run = static_cast<FiberRun *>(p_run);
    // Shallow on the fiber: safe, whatever band the context had from the thread.
    EXPECT_FALSE(t_run->context->ThrowIfStackExhausted());
    ExpectBothChecksAgree(*t_run->context);
    t_run->done = true;
}
} // namespace

TEST(StackCheckTest, AContextFailsWhereTheFullCheckFailsOnEveryStackItRunsOn)
{
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    EXPECT_FALSE(t_context.ThrowIfStackExhausted());
    ExpectBothChecksAgree(t_context);
    // Again with the band already remembered.
    ExpectBothChecksAgree(t_context);

    ZVFiberConvertThread();
    for (size_t t_reserve : {size_t(256) * 1024, size_t(1024) * 1024})
    {
        SCOPED_TRACE(t_reserve);
        FiberRun t_run{&t_context};
        ZVFiber *t_fiber = ZVFiberCreate(0, t_reserve, FiberBody, &t_run);
        ASSERT_NE(t_fiber, nullptr);
        ZVFiberSwitchTo(t_fiber);
        EXPECT_TRUE(t_run.done);
        ZVFiberDelete(t_fiber);
        // Back on the thread, with the band of the fiber last seen.
        EXPECT_FALSE(t_context.ThrowIfStackExhausted());
        ExpectBothChecksAgree(t_context);
    }
}
