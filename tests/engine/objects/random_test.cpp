/*
 * Tests the engine's random numbers for repeatable sequences, equality with the host's drand48 and
 * integer range. The generator is global state, so the tests seed it before they draw.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/objects/engine_utilities.h"

namespace
{
// Recording the seed value and seeding from it are two calls, needed in this order.
std::vector<double> Sequence(int32_t p_seed, int p_count)
{
    ZVU_random_set_seed_value(p_seed);
    ZVU_random_seed();
    std::vector<double> t_values;
    for (int i = 0; i < p_count; i++)
        t_values.push_back(ZVU_random_real());
    return t_values;
}

TEST(RandomTest, ASeedGivesTheSameSequenceEveryTime)
{
    EXPECT_EQ(Sequence(12345, 20), Sequence(12345, 20));
    EXPECT_NE(Sequence(12345, 20), Sequence(12346, 20));
}

TEST(RandomTest, MatchesTheDrand48MethodBitForBit)
{
    // The host's drand48 runs the same 48-bit generator; seeding it with srand48 sets the same state.
    for (int32_t t_seed : {0, 1, 12345, -1, INT32_MIN})
    {
        srand48(t_seed);
        std::vector<double> t_host;
        for (int i = 0; i < 50; i++)
            t_host.push_back(drand48());
        EXPECT_EQ(Sequence(t_seed, 50), t_host) << t_seed;
    }
}

TEST(RandomTest, BelowStaysInRange)
{
    // The fixed seed makes the 2000 draws the same on each run, so the checks for 0 and 9 can't
    // fail by chance.
    ZVU_random_set_seed_value(7);
    ZVU_random_seed();
    bool t_seen_zero = false, t_seen_top = false;
    for (int i = 0; i < 2000; i++)
    {
        int32_t t_value = ZVU_random_below(10);
        ASSERT_GE(t_value, 0);
        ASSERT_LT(t_value, 10);
        t_seen_zero |= t_value == 0;
        t_seen_top |= t_value == 9;
    }
    EXPECT_TRUE(t_seen_zero);
    EXPECT_TRUE(t_seen_top);
}

TEST(RandomTest, InitRecordsTheSeedItUses)
{
    ZVU_random_init();
    // Sequence restarts the generator from the recorded seed, so its first number must repeat
    // t_first.
    int32_t t_seed = ZVU_random_get_seed_value();
    double t_first = ZVU_random_real();
    EXPECT_EQ(Sequence(t_seed, 1)[0], t_first);
}
} // namespace
