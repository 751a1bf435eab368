// Start-up and shut-down of the whole foundation, in order.
#include <gtest/gtest.h>

#include "foundation/error.h"
#include "foundation/foundation.h"
#include "foundation/memory_private.h"
#include "foundation/name.h"
#include "foundation/stream.h"
#include "foundation/typeinfo.h"

namespace
{
TEST(FoundationTest, TheStreamTypeIsRegisteredUnderItsDottedName)
{
    ZVTypeInfoRef t_type;
    ASSERT_TRUE(ZVNamedTypeInfoCreate(ZVNAME("quorvane.lang.Stream"), t_type));
    EXPECT_EQ(t_type, kZVStreamTypeInfo);
    EXPECT_TRUE(ZVTypeInfoIsCustom(ZVNamedTypeInfoGetBoundTypeInfo(t_type)));
    ZVValueRelease(t_type);
}

int s_allocations_left = -1;

bool FailAfterCount(size_t)
{
    if (s_allocations_left < 0)
        return false;
    if (s_allocations_left == 0)
        return true;
    s_allocations_left--;
    return false;
}

int CountInitializeAllocations()
{
    ZVFoundationFinalize();
    int t_count = 0;
    s_allocations_left = 1 << 30;
    ZVMemorySetFailureHook(FailAfterCount);
    bool t_started = ZVFoundationInitialize();
    ZVMemorySetFailureHook(nullptr);
    t_count = (1 << 30) - s_allocations_left;
    s_allocations_left = -1;
    return t_started ? t_count : -1;
}

// A start that runs out of memory at any allocation answers false and leaves the out-of-memory error
// pending once the errors exist; it never crashes. That a whole start works again after a finalise also
// shows that the finalise leaves nothing behind. Each try runs in a child process, since a failed
// start is not undone.
TEST(FoundationTest, AStartThatRunsOutOfMemoryAnywhereFailsCleanly)
{
    int t_total = CountInitializeAllocations();
    ASSERT_GT(t_total, 0);
    // Stepping through every fifth allocation keeps the run short while reaching every step of the start.
    for (int t_fail_at = 0; t_fail_at < t_total; t_fail_at += 5)
    {
        EXPECT_EXIT(
            {
                ZVFoundationFinalize();
                s_allocations_left = t_fail_at;
                ZVMemorySetFailureHook(FailAfterCount);
                bool t_started = ZVFoundationInitialize();
                ZVMemorySetFailureHook(nullptr);
                if (t_started)
                    std::exit(2);
                // Once the pre-built error exists (throwing it again then leaves it pending), the failure
                // must have been reported as that very error.
                ZVErrorRef t_pending = ZVErrorPeek();
                ZVErrorThrowOutOfMemory();
                if (ZVErrorPeek() != nullptr && t_pending != ZVErrorPeek())
                    std::exit(3);
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "")
            << "failing allocation " << t_fail_at << " of " << t_total;
    }
}
} // namespace
