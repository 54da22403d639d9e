// Fixed-point numbers: sine table lookups, square roots, the random
// generator, bit and time functions.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>

#include "MathStatics.h"
#include "core/math/FM.h"
#include "java/io/IOException.h"

namespace {

using core::math::FM;

// Fixed-point values use 1024 for one, and a full turn has 1024 steps.
class FMTest : public ::testing::Test {
  protected:
    void SetUp() override { vx::test::setUpMathStatics(); }
};

TEST_F(FMTest, SineFollowsTheQuarterWaveOverEveryAngle) {
    JavaPtr<JArray<short>> table = vx::test::ruleSineTable();
    // The symmetries tie every angle to the first quarter, so comparing only 0 to 256 with the
    // table covers the whole circle.
    for (int a = 0; a < 1024; ++a) {
        SCOPED_TRACE(a);
        EXPECT_EQ(FM::sin(a), -FM::sin(-a));
        EXPECT_EQ(FM::sin(a), FM::sin(512 - a));
        EXPECT_EQ(FM::sin(a + 512), -FM::sin(a));
        EXPECT_EQ(FM::sin(a + 1024), FM::sin(a));
        EXPECT_EQ(FM::sin(a - 3 * 1024), FM::sin(a));
        EXPECT_EQ(FM::cos(a), FM::sin(a + 256));
        if (a <= 256) {
            EXPECT_EQ(FM::sin(a), (*table)[a]);
        }
    }
    EXPECT_EQ(FM::sin(0), 0);
    EXPECT_EQ(FM::sin(256), 1024);
    EXPECT_EQ(FM::sin(768), -1024);
    EXPECT_EQ(FM::sin(-256), -1024);
    EXPECT_EQ(FM::cos(0), 1024);
    // INT_MIN is a multiple of 1024, so its sine is 0; it also has no positive counterpart, which
    // rules out simply negating the angle.
    EXPECT_EQ(FM::sin(INT_MIN), 0);
}

TEST_F(FMTest, MissingOrShortSineTableIsAnIOExceptionAndLoadsAgainLater) {
    FM::clearSineTable();
    EXPECT_THROW(FM::sin(10), java::io::IOException);
    EXPECT_THROW(FM::installSineTable(nullptr), java::io::IOException);
    // One entry short: the quarter wave includes both ends, 0 and 256, and so needs 257.
    EXPECT_THROW(FM::installSineTable(JavaPtr<JArray<short>>(new JArray<short>(256))),
                 java::io::IOException);
    // Proves that the failed attempts left nothing behind that would block a proper table.
    FM::installSineTable(vx::test::ruleSineTable());
    EXPECT_EQ(FM::sin(256), 1024);
}

TEST_F(FMTest, SqrtIsTheRoundedRootTimes32ForEveryValueBelow2To24) {
    for (int32_t v = 0; v < (1 << 24); ++v) {
        // The floating-point root is only a first guess; the two loops correct it to the exact
        // integer floor, so the expected value doesn't depend on rounding.
        int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
        while (r * r > v) {
            --r;
        }
        while ((r + 1) * (r + 1) <= v) {
            ++r;
        }
        // For 992, r is 31 and the rest 31, so it stays 31 and gives 992; for 993 the rest is 32
        // and the root rounds up to 32, which gives 1024.
        int64_t rounded = v - r * r > r ? r + 1 : r;  // (r + 1/2)^2 = r^2 + r + 1/4
        if (FM::sqrt(v) != rounded * 32) {
            FAIL() << "sqrt(" << v << ") = " << FM::sqrt(v) << ", expected " << rounded * 32;
        }
    }
}

TEST_F(FMTest, SquareRootEdgesAndWideForms) {
    struct Case {
        int64_t v;
        int32_t sqrt;
    };
    for (Case c : {Case{1024, 1024},
                   {1000, 1024},
                   {992, 992},
                   {4096, 2048},
                   {-5, 0},
                   {0, 0},
                   {INT_MAX, 46341 * 32},
                   {INT_MIN, 0}}) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(FM::sqrt(static_cast<int32_t>(c.v)), c.sqrt);
        EXPECT_EQ(FM::sqrt64(c.v), c.sqrt);
    }
    // The root of 2^40 is 2^20, times 32 gives 2^25. The next result no longer fits 32 bits, hence
    // the 64-bit product.
    EXPECT_EQ(FM::sqrt64(int64_t{1} << 40), int64_t{1} << 25);
    EXPECT_EQ(FM::sqrt64(INT64_MAX), int64_t{3037000500} << 5);
    EXPECT_EQ(FM::sqrt64(-1), 0);
    EXPECT_EQ(FM::sqrt64_16(65536), 65536);
    // This form scales the rounded root by 256. The root of 65281 is just above 255.5, so it
    // rounds to 256 and gives 65536.
    EXPECT_EQ(FM::sqrt64_16(65281), 65536);
    EXPECT_EQ(FM::sqrt64_16(4 * 65536), 2 * 65536);
    EXPECT_EQ(FM::sqrt64_16(int64_t{1} << 32), int64_t{1} << 24);
    EXPECT_EQ(FM::sqrt64_16(0), 0);
}

TEST_F(FMTest, ParkMillerGoldenValues) {
    EXPECT_EQ(FM::rand31pmc_next(6077), 6077 * 16807);
    FM::setRandomSeed(1);
    int32_t value = 0;
    for (int i = 0; i < 10000; ++i) {
        value = FM::getRandom();
    }
    EXPECT_EQ(value, 1043618065);  // the minimal standard generator's check value
    // State 0 would reproduce itself forever, so seed 0 becomes 1.
    FM::setRandomSeed(0);
    EXPECT_EQ(FM::getRandomState(), 1);
    // An empty or reversed range returns its lower bound.
    EXPECT_EQ(FM::getRandom(5, 5), 5);
    EXPECT_EQ(FM::getRandom(5, 3), 5);
    EXPECT_EQ(FM::getRandom(INT_MAX, INT_MAX), INT_MAX);
}

TEST_F(FMTest, SeedsAreReducedSoTheGeneratorNeverStallsOrLeavesItsRange) {
    const int64_t p = FM::RANDOM_MODULUS;
    // Unreduced successors agree for seeds below 2^45 that are no multiple of
    // p, such as a time in milliseconds.
    for (int64_t seed :
         {int64_t{1}, int64_t{1234567}, int64_t{1700000000123}, p + 5, (int64_t{1} << 45) - 1}) {
        SCOPED_TRACE(seed);
        FM::setRandomSeed(seed);
        int64_t raw = seed;
        // raw runs on from the full seed without reducing it first, and must still meet the
        // generator at every step.
        for (int i = 0; i < 100; ++i) {
            raw = FM::rand31pmc_next(raw);
            ASSERT_EQ(FM::getRandom(), raw);
        }
    }
    // Multiples of the modulus would reduce to the stuck state 0; the others are too large or
    // negative. All must give values from 1 to p - 1 that keep changing.
    for (int64_t seed : {p, 3 * p, int64_t{1} << 50, INT64_MAX, int64_t{-12345}, INT64_MIN}) {
        SCOPED_TRACE(seed);
        FM::setRandomSeed(seed);
        int32_t first = FM::getRandom();
        bool changes = false;
        for (int i = 0; i < 1000; ++i) {
            int32_t v = FM::getRandom();
            ASSERT_GE(v, 1);
            ASSERT_LE(v, p - 1);
            changes = changes || v != first;
        }
        EXPECT_TRUE(changes);
    }
    FM::setRandomSeed(int64_t{1} << 50);
    int32_t reduced = FM::getRandom();
    FM::setRandomSeed((int64_t{1} << 50) % p);
    EXPECT_EQ(FM::getRandom(), reduced);
}

TEST_F(FMTest, RandomRangesAndZeroDivisor) {
    FM::setRandomSeed(42);
    for (int i = 0; i < 1000; ++i) {
        int32_t r = FM::getRandom(-3, 4);
        ASSERT_GE(r, -3);
        ASSERT_LT(r, 4);
        ASSERT_LT(FM::getRandom(7), 7);
    }
    FM::setRandomSeed(42);
    int32_t drawn = FM::getRandom();
    FM::setRandomSeed(42);
    EXPECT_EQ(FM::getRandom(0), drawn);  // no division by zero: the value itself
    // Any value leaves remainder 0 when divided by -1.
    EXPECT_EQ(FM::getRandom(-1), 0);
}

TEST_F(FMTest, BitFunctions) {
    struct Case {
        int32_t v, ones;
    };
    for (Case c : {Case{-1, 32}, {INT_MIN, 1}, {0, 0}, {0x7FFFFFFF, 31}, {0x12345678, 13}}) {
        EXPECT_EQ(FM::countOnes(c.v), c.ones) << c.v;
    }
    EXPECT_EQ(FM::makeOnes(0), 0);
    EXPECT_EQ(FM::makeOnes(-4), 0);
    EXPECT_EQ(FM::makeOnes(3), 7);
    EXPECT_EQ(FM::makeOnes(31), INT_MAX);
    // Shifting a 32-bit value by 32 or more is undefined in C++, so these widths need a case of
    // their own that yields all ones.
    EXPECT_EQ(FM::makeOnes(32), -1);
    EXPECT_EQ(FM::makeOnes(40), -1);
    EXPECT_EQ(FM::getFirstOne(12), 2);
    EXPECT_EQ(FM::getFirstOne(INT_MIN), 31);
    EXPECT_EQ(FM::getFirstOne(0), -1);
}

TEST_F(FMTest, TimeDigitsClampAndClose) {
    // 125990 ms is 2 minutes, 5 seconds and 990 ms, which makes 99 hundredths.
    int32_t ms = 2 * 60000 + 5990;
    EXPECT_EQ(FM::getMinute(ms), 2);
    EXPECT_EQ(FM::getSecond(ms), 5);
    EXPECT_EQ(FM::getHundrets(ms), 99);
    EXPECT_EQ(FM::getNumDigits(0), 0);
    EXPECT_EQ(FM::getNumDigits(-5), 0);
    EXPECT_EQ(FM::getNumDigits(10), 2);
    EXPECT_EQ(FM::getNumDigits(INT_MAX), 10);
    // With the bounds crossed, the lower one wins.
    EXPECT_EQ(FM::clamp(5, 7, 3), 7);
    EXPECT_EQ(FM::clamp(9, 0, 3), 3);
    EXPECT_EQ(FM::clamp(2, 0, 3), 2);
    // The tolerance is inclusive: a difference of 3 passes, 4 doesn't.
    EXPECT_TRUE(FM::isAlmost(10, 7, 3));
    EXPECT_FALSE(FM::isAlmost(10, 6, 3));
    EXPECT_TRUE(FM::isAlmost(-5, 5, 10));
    // The wrapping difference INT_MIN stays negative under Java's abs.
    EXPECT_TRUE(FM::isAlmost(INT_MIN, 0, 0));
    EXPECT_TRUE(FM::isAlmost(INT_MAX, -1, 5));  // wraps to INT_MIN as well
    EXPECT_FALSE(FM::isAlmost(INT_MAX, INT_MAX - 6, 5));
}

}  // namespace
