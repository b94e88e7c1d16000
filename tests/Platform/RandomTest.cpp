/*
 * Pins the random numbers to the first five values that seed 1 must give, and their range to 0 up
 * to kRandMax over 100000 draws.
 */
#include "Platform/Random.h"

#include <gtest/gtest.h>

TEST(Random, MatchesTheCRuntimeSequence) {
    Platform::SRand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int e : expected)
        EXPECT_EQ(Platform::Rand(), e);
}

TEST(Random, StaysInFifteenBits) {
    Platform::SRand(12345);
    for (int i = 0; i < 100000; ++i) {
        int r = Platform::Rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, Platform::kRandMax);
    }
}
