// core::math::FM: the game's fixed-point number format and the arithmetic the
// math classes share. Numbers are 32-bit ints with 10 fraction bits (ONE =
// 1024 is 1.0); angles run 1024 to a full turn and wrap. Everything is integer
// arithmetic and bit-exact on every compiler: replays re-simulate with it.
// Sine and cosine read a quarter-wave table (resource 215 of core::RM, at
// least 257 entries in ONE units), taken by the static set-up when the
// resources are loaded already, else on first use. The random generator is Park-Miller.
// Statics are unguarded: the game loop thread (or start-up) uses them.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"

namespace core::math {

class FM {
  public:
    static constexpr int32_t FIX = 10;
    static constexpr int32_t ONE = 1024;
    static constexpr int32_t TWO = 2048;
    static constexpr int32_t HALF = 512;
    static constexpr int32_t QUART = 256;
    static constexpr int32_t DOUBLE = 1048576;  // ONE x ONE
    static constexpr int32_t FRACTIONMASK = 1023;
    static constexpr int32_t ONE_THIRD = 341;
    static constexpr int32_t CEIL = 1023;
    // Left shift that turns the integer root of a fixed-point value back into
    // fixed point.
    static constexpr int32_t HALF_PRECISION = 5;
    static constexpr int32_t TWO_PI = 1024;
    static constexpr int32_t PI = 512;
    static constexpr int32_t PI_HALF = 256;
    static constexpr int32_t PI_QUART = 128;

    // Resource id of the quarter-wave sine table and its least entry count.
    static constexpr int32_t SINE_TABLE_RESOURCE = 215;
    static constexpr int32_t SINE_TABLE_ENTRIES = PI_HALF + 1;
    // The modulus of the random generator, 2^31 - 1.
    static constexpr int64_t RANDOM_MODULUS = 0x7FFFFFFF;

    FM() = delete;

    // Static set-up; run first of the game classes. Takes the sine table
    // from core::RM when it is resident (and no table is installed).
    static void FM_globalStaticCreate();

    // Sine and cosine of an angle (1024 a turn), in ONE units. Without a
    // table, the first call loads it through core::RM::getShorts(215);
    // java::io::IOException when that gives none (or too short a one), and the
    // next call tries again.
    static int32_t sin(int32_t angle);
    static int32_t cos(int32_t angle);
    // Installs a quarter-wave table in place of the resource (tests); a
    // table that is null or too short is refused with java::io::IOException.
    static void installSineTable(const JavaPtr<JArray<short>>& table);
    // Forgets the table, so that the next sin loads it again.
    static void clearSineTable();

    // Square roots by the bit-by-bit method, rounded to the nearest integer
    // root: sqrt and sqrt64 of fixed-point values (5 significant fraction
    // bits), sqrt64_16 of 16.16 values (8 significant fraction bits). Negative
    // input gives 0.
    static int32_t sqrt(int32_t v);
    static int64_t sqrt64(int64_t v);
    static int64_t sqrt64_16(int64_t v);

    // Park-Miller minimal standard generator (Carta's method).
    static int64_t rand31pmc_next(int64_t s);
    // The seed is reduced modulo 2^31 - 1 into 1 .. 2^31 - 2 (0 becomes 1).
    static void setRandomSeed(int64_t s);
    static int32_t getRandom();
    // getRandom() remainder n (sign of the dividend); n = 0 returns the drawn
    // value unreduced.
    static int32_t getRandom(int32_t n);
    // A value from a up to but excluding b; b <= a gives a.
    static int32_t getRandom(int32_t a, int32_t b);
    // The generator's state (tests and diagnostics).
    static int64_t getRandomState();

    static int32_t clamp(int32_t v, int32_t min, int32_t max);
    // |a - b| <= eps with the wrapping 32-bit difference and Java's abs
    // (a difference of INT_MIN stays negative and so counts as close).
    static bool isAlmost(int32_t a, int32_t b, int32_t eps);

    static int32_t countOnes(int32_t v);
    static int32_t makeOnes(int32_t n);
    static int32_t getFirstOne(int32_t v);

    static int32_t getMinute(int32_t ms);
    static int32_t getSecond(int32_t ms);
    static int32_t getHundrets(int32_t ms);
    static int32_t getNumDigits(int32_t v);

  private:
    static const JArray<short>& sineTable();
};

}  // namespace core::math
