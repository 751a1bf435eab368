// The choice of which freed large blocks to keep and when to give them back, over stand-in blocks (their
// sizes in MiB) and a clock of the test's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/memory_retention.h"

namespace
{
constexpr size_t kMiB = size_t(1) << 20;

std::vector<uintptr_t> s_given_back;

void RecordGiveBack(void *p_block)
{
    s_given_back.push_back(reinterpret_cast<uintptr_t>(p_block));
}

// Block n stands at address n.
void *Block(uintptr_t p_name)
{
    return reinterpret_cast<void *>(p_name);
}

class MemoryRetentionTest : public ::testing::Test
{
  protected:
    void SetUp() override { s_given_back.clear(); }

    ZVMemoryRetention m_retention{RecordGiveBack, 256 * kMiB};
};

TEST_F(MemoryRetentionTest, AKeptBlockGoesBackOnceItHasBeenKeptTheIdleTime)
{
    ASSERT_TRUE(m_retention.Keep(Block(1), 40 * kMiB, 0));
    ASSERT_TRUE(m_retention.Keep(Block(2), 50 * kMiB, 600));
    m_retention.GiveBackIdle(kZVMemoryRetainedIdleMilliseconds - 1);
    EXPECT_TRUE(s_given_back.empty());
    m_retention.GiveBackIdle(kZVMemoryRetainedIdleMilliseconds);
    EXPECT_EQ(s_given_back, std::vector<uintptr_t>{1});
    EXPECT_EQ(m_retention.GetBytes(), 50 * kMiB);

    // Keeping and taking give back what has idled first: block 2 is not there to be taken any more.
    size_t t_size = 0;
    EXPECT_EQ(m_retention.Take(10 * kMiB, 600 + kZVMemoryRetainedIdleMilliseconds, t_size), nullptr);
    EXPECT_EQ(s_given_back, (std::vector<uintptr_t>{1, 2}));
    EXPECT_EQ(m_retention.GetCount(), 0u);

    ASSERT_TRUE(m_retention.Keep(Block(3), 40 * kMiB, 5000));
    m_retention.GiveBackAll();
    EXPECT_EQ(s_given_back, (std::vector<uintptr_t>{1, 2, 3}));
    EXPECT_EQ(m_retention.GetBytes(), 0u);
}

TEST_F(MemoryRetentionTest, ANewBlockTakesTheSmallestThatHoldsItOrAllGoBack)
{
    ASSERT_TRUE(m_retention.Keep(Block(1), 100 * kMiB, 0));
    ASSERT_TRUE(m_retention.Keep(Block(2), 40 * kMiB, 0));
    ASSERT_TRUE(m_retention.Keep(Block(3), 60 * kMiB, 0));
    size_t t_size = 0;
    EXPECT_EQ(m_retention.Take(50 * kMiB, 10, t_size), Block(3));
    EXPECT_EQ(t_size, 60 * kMiB);
    EXPECT_EQ(m_retention.Take(40 * kMiB, 10, t_size), Block(2));
    EXPECT_EQ(t_size, 40 * kMiB);
    EXPECT_TRUE(s_given_back.empty());
    EXPECT_EQ(m_retention.GetBytes(), 100 * kMiB);

    // None holds 120 MiB: it is about to be mapped anew, and what is kept goes back before.
    EXPECT_EQ(m_retention.Take(120 * kMiB, 10, t_size), nullptr);
    EXPECT_EQ(s_given_back, std::vector<uintptr_t>{1});
    EXPECT_EQ(m_retention.GetBytes(), 0u);
}

TEST_F(MemoryRetentionTest, TheBlocksKeptAreFewAndBoundedInTotalTheOldestGoingFirst)
{
    for (uintptr_t i = 1; i <= kZVMemoryRetainedMostBlocks; i++)
        ASSERT_TRUE(m_retention.Keep(Block(i), 32 * kMiB, i));
    EXPECT_TRUE(s_given_back.empty());
    ASSERT_TRUE(m_retention.Keep(Block(10), 32 * kMiB, 10));
    EXPECT_EQ(s_given_back, std::vector<uintptr_t>{1});
    EXPECT_EQ(m_retention.GetCount(), kZVMemoryRetainedMostBlocks);

    // 4 x 32 MiB kept; 200 MiB more fits the bound of 256 only once all but one have gone.
    ASSERT_TRUE(m_retention.Keep(Block(11), 200 * kMiB, 11));
    EXPECT_EQ(s_given_back, (std::vector<uintptr_t>{1, 2, 3, 4}));
    EXPECT_EQ(m_retention.GetBytes(), 232 * kMiB);

    // A block above the bound is never kept, and what is kept stays.
    EXPECT_FALSE(m_retention.Keep(Block(12), 257 * kMiB, 12));
    EXPECT_EQ(m_retention.GetBytes(), 232 * kMiB);
    EXPECT_EQ(s_given_back.size(), 4u);
}
} // namespace
