/*
 * Pins the generator's exact sequence, its repeatability from one seed and its range, all through
 * one shared seed that each test sets first.
 */
#include "Random.h"

#include <gtest/gtest.h>

namespace {

TEST(RandomTest, FirstValuesForAFixedSeed)
{
    // seed := seed * 134775813 + 1; Random(n) := (seed * n) >> 32
    Rng::SetSeed(0);
    EXPECT_EQ(Rng::Random(6), 0); // seed 1
    EXPECT_EQ(Rng::Seed(), 1u);
    EXPECT_EQ(Rng::Random(6), 0); // seed 134775814
    EXPECT_EQ(Rng::Seed(), 134775814u);
    // The seed is now 3698175007; times 5 and divided by 2^32 that is about 4.3, cut to 4.
    EXPECT_EQ(Rng::Random(5), 4);
    EXPECT_EQ(Rng::Seed(), 3698175007u);
    Rng::SetSeed(12345);
    const int first = Rng::Random(1000);
    Rng::SetSeed(12345);
    EXPECT_EQ(Rng::Random(1000), first);
}

TEST(RandomTest, StaysInRange)
{
    Rng::SetSeed(42);
    for (int i = 0; i < 10000; ++i) {
        const int v = Rng::Random(6);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 6);
    }
    EXPECT_EQ(Rng::Random(0), 0);
}

} // namespace
