// Java integer semantics: masked shift counts, unsigned right shift and
// division at the edges, against the results the Java language defines.
#include <gtest/gtest.h>

#include <climits>

#include "JavaInt.h"

namespace {

// -fwrapv makes signed overflow wrap as in Java.
int32_t wrapAdd(int32_t a, int32_t b) {
    return a + b;
}

TEST(JavaInt, TableAgainstJavasResults) {
    struct Case {
        const char* java;
        int64_t got;
        int64_t expected;
    };
    const Case cases[] = {
        {"1 << 32", jv::shl(1, 32), 1},
        {"1 << 33", jv::shl(1, 33), 2},
        {"1 << -1", jv::shl(1, -1), INT_MIN},
        {"-8 >> 33", jv::shr(-8, 33), -4},
        {"-1 >>> 28", jv::ushr(-1, 28), 15},
        {"-1 >>> 32", jv::ushr(-1, 32), -1},
        {"INT_MIN >>> 31", jv::ushr(INT_MIN, 31), 1},
        {"1L << 64", jv::shl(int64_t{1}, 64), 1},
        {"1L << 63", jv::shl(int64_t{1}, 63), LLONG_MIN},
        {"-1L >>> 60", jv::ushr(int64_t{-1}, 60), 15},
        {"-16L >> 66", jv::shr(int64_t{-16}, 66), -4},
        {"INT_MIN / -1", jv::div(INT_MIN, -1), INT_MIN},
        {"INT_MIN % -1", jv::rem(INT_MIN, -1), 0},
        {"-7 / 2", jv::div(-7, 2), -3},
        {"-7 % 2", jv::rem(-7, 2), -1},
        {"7 % -2", jv::rem(7, -2), 1},
        {"LONG_MIN / -1", jv::div(LLONG_MIN, int64_t{-1}), LLONG_MIN},
        {"LONG_MIN % -1", jv::rem(LLONG_MIN, int64_t{-1}), 0},
        {"INT_MAX + 1 (wraps)", wrapAdd(INT_MAX, 1), INT_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.java;
    }
}

}  // namespace
