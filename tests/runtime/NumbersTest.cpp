// Number classes: lenient parsing with its overflow checks, integer text in
// every radix, the decimal text of doubles, and bit patterns.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "JavaStrings.h"
#include "java/lang/Double.h"
#include "java/lang/Float.h"
#include "java/lang/Integer.h"
#include "java/lang/Long.h"
#include "java/lang/NumberFormatException.h"

namespace {

using java::lang::Double;
using java::lang::Float;
using java::lang::Integer;
using java::lang::Long;
using java::lang::NumberFormatException;
using java::lang::Object;
using java::lang::String;
using vx::test::jstr;
using vx::test::text;

// Parsing keeps the digits read so far and stops at the first character that is not a digit of the
// radix, so "12x" gives 12, "1-2" gives 1 and "102" in radix 2 reads "10", which is 2. A leading
// minus is the one accepted prefix: "+5" and " 5" stop before a digit and give 0. Radixes 37 and 1
// fall back to decimal.
TEST(Numbers, ParseIntIsLenient) {
    struct Case {
        const char* text;
        int radix;
        int32_t expected;
    } cases[] = {
        {"12", 10, 12},
        {"-12", 10, -12},
        {"ff", 16, 255},
        {"FF", 16, 255},
        {"z", 36, 35},
        {"12", 37, 12},
        {"12", 1, 12},
        {"12x", 10, 12},
        {"12 ", 10, 12},
        {"1-2", 10, 1},
        {"", 10, 0},
        {"-", 10, 0},
        {"+5", 10, 0},
        {" 5", 10, 0},
        {"-2147483648", 10, -2147483647 - 1},
        {"2147483647", 10, 2147483647},
        {"102", 2, 2},
        {"\xe9", 16, 0},
        {"007", 8, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Integer::parseInt(jstr(c.text), c.radix), c.expected)
            << c.text << " radix " << c.radix;
    }
    EXPECT_EQ(Integer::parseInt(jstr("345")), 345);
}

TEST(Numbers, ParseErrorsThrow) {
    // The first two texts lie one past each int limit. 18446744073709551617 is 2^64 + 1, which
    // would wrap to a harmless-looking 1 in a 64-bit sum, so overflow has to be caught while
    // digits are added and not from the final value.
    const char* intErrors[] = {
        "2147483648",           "-2147483649",         "\\12",
        "18446744073709551617", "9223372036854775808", "99999999999999999999999",
    };
    for (const char* t : intErrors) {
        EXPECT_THROW(Integer::parseInt(jstr(t)), NumberFormatException) << t;
    }
    // A null string is reported with the same exception as bad text.
    EXPECT_THROW(Integer::parseInt(JavaPtr<String>()), NumberFormatException);
    EXPECT_THROW(Long::parseLong(JavaPtr<String>(), 10), NumberFormatException);
    // With no digit before it a backslash is an error, unlike other stray characters, which give
    // 0.
    EXPECT_THROW(Long::parseLong(jstr("\\"), 10), NumberFormatException);
    EXPECT_THROW(Long::parseLong(jstr("18446744073709551617"), 10), NumberFormatException);
    EXPECT_THROW(Long::parseLong(jstr("9223372036854775808"), 10), NumberFormatException);
    EXPECT_THROW(Long::parseLong(jstr("-9223372036854775809"), 10), NumberFormatException);
    // This is 16^16, or 2^64, whose low 64 bits are all zero.
    EXPECT_THROW(Long::parseLong(jstr("10000000000000000"), 16), NumberFormatException);
    EXPECT_NO_THROW(Long::parseLong(jstr("5\\"), 10));  // a backslash ends the digits
}

// The negative limit has magnitude 2^63, one more than the positive limit, so the bound depends on
// the sign that was read.
TEST(Numbers, ParseLongReachesBothLimits) {
    EXPECT_EQ(Long::parseLong(jstr("-9223372036854775808"), 10),
              std::numeric_limits<int64_t>::min());
    EXPECT_EQ(Long::parseLong(jstr("9223372036854775807"), 10),
              std::numeric_limits<int64_t>::max());
    EXPECT_EQ(Long::parseLong(jstr("2147483648"), 10), 2147483648LL);
    EXPECT_EQ(Long::parseLong(jstr("-8000000000000000"), 16), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(Long::parseLong(jstr("7fffffffffffffff"), 16), std::numeric_limits<int64_t>::max());
}

// Negative values are written as a minus and the magnitude, not as two's complement: -255 in radix
// 2 is "-11111111". The smallest long needs care because its magnitude does not fit an int64_t; in
// radix 2 it is a minus, a 1 and 63 zeros.
TEST(Numbers, LongToString) {
    struct Case {
        int64_t value;
        int radix;
        const char* expected;
    } cases[] = {
        {255, 16, "ff"},
        {-255, 2, "-11111111"},
        {0, 10, "0"},
        {10, 1, "10"},
        {35, 36, "z"},
        {std::numeric_limits<int64_t>::min(), 10, "-9223372036854775808"},
        {std::numeric_limits<int64_t>::max(), 10, "9223372036854775807"},
        {std::numeric_limits<int64_t>::min(), 2,
         "-1000000000000000000000000000000000000000000000000000000000000000"},
    };
    for (const Case& c : cases) {
        JavaPtr<String> s = Long::toString(c.value, c.radix);
        EXPECT_EQ(text(s), c.expected);
        EXPECT_FALSE(s->isLiteral);
    }
    EXPECT_EQ(text(Long::toString(-5)), "-5");
}

TEST(Numbers, BoxedLong) {
    JavaPtr<Long> a = jnew<Long>((int64_t{1} << 32) + 5);
    JavaPtr<Long> b = jnew<Long>((int64_t{1} << 32) + 5);
    // The hash is the low 32 bits. Folding in the high half by xor would give 5 ^ 1 = 4 instead.
    EXPECT_EQ(a->hashCode(), 5);
    EXPECT_TRUE(a->equals(b));
    // A plain 5 has the same low half, so this fails if equality looks at fewer than 64 bits.
    EXPECT_FALSE(a->equals(jnew<Long>(static_cast<int64_t>(5))));
    EXPECT_FALSE(a->equals(JavaPtr<Object>()));
    // The string spells the same number but is of another class, so it is not equal.
    EXPECT_FALSE(a->equals(jstr("4294967301")));
    EXPECT_EQ(text(a->toString()), "4294967301");
}

// Small remainders are dropped: 0.1f is about 1.5e-9 above 0.1 and prints as "0.1", while 3.14f is
// about 1e-7 off and shows it. The sign of -0.0 is lost, and a whole number keeps ".0".
TEST(Numbers, DoubleToString) {
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {1.0, "1.0"},
        {0.5, "0.5"},
        {-0.5, "-0.5"},
        {0.1, "0.1"},
        {3.14, "3.14"},
        {-2.75, "-2.75"},
        {1e-8, "0.0"},
        {-0.0, "0.0"},
        {2.0 / 3.0, "0.66666666666666660"},
        {static_cast<double>(0.1f), "0.1"},
        {static_cast<double>(3.14f), "3.14000010490417480"},
        {2147483647.0, "2147483647.0"},
        {-2147483648.0, "-2147483648.0"},
        {3e9, "3000000000.0"},
        {-3e9, "-3000000000.0"},
        {-3000000000.5, "-3000000000.5"},
        {1e20, "100000000000000000000.0"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(Double::toString(c.value)), c.expected) << c.expected;
    }
    std::string largest = text(Double::toString(std::numeric_limits<double>::max()));
    EXPECT_EQ(largest.size(), 311u);  // 309 digits, the point and one 0
    EXPECT_EQ(largest.substr(0, 6), "179769");
}

TEST(Numbers, BitPatternsRoundTrip) {
    EXPECT_EQ(Double::doubleToLongBits(1.0), 0x3ff0000000000000LL);
    EXPECT_EQ(Double::longBitsToDouble(0x3ff0000000000000LL), 1.0);
    // The exponent bits are all ones and the top fraction bit is clear, a signalling NaN. Its bits
    // must come back unchanged, not replaced by one standard NaN. Comparing integers is needed
    // because a NaN is unequal to itself.
    const int64_t payloadNaN = 0x7ff4000000000abcLL;
    EXPECT_EQ(Double::doubleToLongBits(Double::longBitsToDouble(payloadNaN)), payloadNaN);
    EXPECT_EQ(Float::floatToIntBits(1.0f), 0x3f800000);
    EXPECT_EQ(Float::intBitsToFloat(0x3f800000), 1.0f);
    const int32_t floatNaN = 0x7fa00123;
    EXPECT_EQ(Float::floatToIntBits(Float::intBitsToFloat(floatNaN)), floatNaN);
}

}  // namespace
