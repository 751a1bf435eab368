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

// Recurses with a frame of some hundred bytes until the check answers true; the stack pointer where it did.
// The two checks run in frames of different sizes, so they are compared by where they fail, not by depth.
template <typename Check>
[[gnu::noinline]] uintptr_t PositionWhere(Check &p_check, int p_depth)
{
    volatile char t_frame[400];
    t_frame[0] = char(p_depth);
    if (p_check() || p_depth >= kGiveUp)
        return p_depth >= kGiveUp ? 0 : ZVExecCurrentStackPointer();
    uintptr_t t_position = PositionWhere(p_check, p_depth + 1);
    return t_position + (t_frame[0] == 0 ? 0 : 0);
}

uintptr_t ContextPosition(ZVExecContext &x_context)
{
    auto t_check = [&]() { return x_context.ThrowIfStackExhausted(); };
    uintptr_t t_position = PositionWhere(t_check, 0);
    EXPECT_EQ(x_context.GetStatus(), kZVExecStatusError);
    g_exec_errors.Clear();
    x_context.SetStatus(kZVExecStatusNormal);
    return t_position;
}

uintptr_t FullCheckPosition()
{
    auto t_check = []() { return ZVStackIsNearlyExhausted(); };
    return PositionWhere(t_check, 0);
}

// On the stack it runs on, the context fails within a frame or two of where the full check fails (the
// margin kept below is at least 16 KB, so a wrong band would be far off or never fail).
void ExpectBothChecksAgree(ZVExecContext &x_context)
{
    uintptr_t t_full = FullCheckPosition();
    ASSERT_NE(t_full, 0u);
    uintptr_t t_context = ContextPosition(x_context);
    ASSERT_NE(t_context, 0u);
    uintptr_t t_apart = t_full > t_context ? t_full - t_context : t_context - t_full;
    EXPECT_LT(t_apart, uintptr_t(2048));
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
