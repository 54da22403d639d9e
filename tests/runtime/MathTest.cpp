// System, Runtime, Math and Character: the clock and its seam, array copies,
// the fixed memory figures, the trigonometric steps and their ends, and the
// Latin-1 character rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "JArray.h"
#include "java/lang/ArrayIndexOutOfBoundsException.h"
#include "java/lang/Character.h"
#include "java/lang/Math.h"
#include "java/lang/NullPointerException.h"
#include "java/lang/Runtime.h"
#include "java/lang/String.h"
#include "java/lang/System.h"

namespace {

using java::lang::Character;
using java::lang::Math;
using java::lang::Runtime;
using java::lang::System;

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The time that fakeClock reports. It outlives a single test, so each test using it sets it before
// the first reading.
int64_t fakeNow = 0;
int64_t fakeClock() {
    return fakeNow;
}

class ClockTest : public testing::Test {
  protected:
    // The hook is static state of System; clearing it here also covers tests that fail half-way
    // and keeps the fake time out of later ones.
    void TearDown() override { System::setClockHook(nullptr); }
};

TEST_F(ClockTest, FirstReadingDropsItsMillisecondsAndLaterOnesFollowTheSource) {
    fakeNow = 1'700'000'123'456;
    System::setClockHook(fakeClock);
    EXPECT_EQ(System::currentTimeMillis(), 1'700'000'123'000);
    fakeNow += 50;
    // The first reading fixed a base of 456 ms, which is taken off each later one: 506 - 456 gives
    // 050, and below 200'999 - 456 gives 200'543.
    EXPECT_EQ(System::currentTimeMillis(), 1'700'000'123'050);
    fakeNow = 1'700'000'200'999;  // the base stays that of the first reading
    EXPECT_EQ(System::currentTimeMillis(), 1'700'000'200'543);
}

TEST_F(ClockTest, BaseOfMinusOneIsKept) {
    fakeNow = 1'700'000'000'001;  // 1 ms past a second: the base is -1
    System::setClockHook(fakeClock);
    EXPECT_EQ(System::currentTimeMillis(), 1'700'000'000'000);
    // A base of -1 must not be mistaken for one not yet set. If it were, this reading would fix a
    // new base and return a whole second instead of 502 - 1 = 501.
    fakeNow = 1'700'000'000'502;
    EXPECT_EQ(System::currentTimeMillis(), 1'700'000'000'501);
}

TEST_F(ClockTest, WallClockIsMillisecondsSince1970AndNeverGoesBack) {
    System::setClockHook(nullptr);
    int64_t first = System::currentTimeMillis();
    int64_t second = System::currentTimeMillis();
    EXPECT_EQ(first % 1000, 0);
    EXPECT_GE(second, first);
    EXPECT_GT(first, 1'600'000'000'000);  // after 2020
    // Dropping the milliseconds can only move the reading back, by up to 999 ms, so it is never
    // ahead of the wall clock.
    EXPECT_LE(first, System::wallClockMillis());
}

JavaPtr<JArray<int>> ints(std::initializer_list<int> values) {
    JavaPtr<JArray<int>> a(new JArray<int>(static_cast<int>(values.size())));
    int i = 0;
    for (int v : values) {
        (*a)[i++] = v;
    }
    return a;
}

// Copies the elements out so that whole arrays can be compared at once.
std::vector<int> contents(const JavaPtr<JArray<int>>& a) {
    return std::vector<int>(a->data, a->data + a->length);
}

TEST(System, ArraycopyOverlapsWithoutSmearing) {
    JavaPtr<JArray<int>> up = ints({1, 2, 3, 4, 5});
    // The target starts inside the source. Copying from the front would overwrite 2 before it is
    // read and spread the 1 over the array.
    System::arraycopy(up, 0, up, 1, 4);
    EXPECT_EQ(contents(up), (std::vector<int>{1, 1, 2, 3, 4}));
    JavaPtr<JArray<int>> down = ints({1, 2, 3, 4, 5});
    // The opposite overlap: here copying from the back would spread the 5. The last element is
    // outside the target and keeps its value.
    System::arraycopy(down, 1, down, 0, 4);
    EXPECT_EQ(contents(down), (std::vector<int>{2, 3, 4, 5, 5}));
    JavaPtr<JArray<int>> other = ints({0, 0, 0});
    System::arraycopy(down, 2, other, 1, 2);
    EXPECT_EQ(contents(other), (std::vector<int>{0, 4, 5}));
}

TEST(System, ArraycopyOfReferencesCountsEachElement) {
    using Ref = JavaPtr<java::lang::String>;
    JavaPtr<JArray<Ref>> refs(new JArray<Ref>(4));
    Ref a(new java::lang::String("a"));
    Ref b(new java::lang::String("b"));
    (*refs)[0] = a;
    (*refs)[1] = b;
    System::arraycopy(refs, 0, refs, 1, 3);  // a a b null
    EXPECT_EQ((*refs)[1].get(), a.get());
    EXPECT_EQ((*refs)[2].get(), b.get());
    EXPECT_EQ((*refs)[3], nullptr);
    // The variable a and elements 0 and 1 hold it. The copy has to count the new reference and
    // give up the one it overwrites.
    EXPECT_EQ(a->getRefCount(), 3);
    System::arraycopy(refs, 2, refs, 0, 2);  // b null b null
    EXPECT_EQ((*refs)[0].get(), b.get());
    EXPECT_EQ((*refs)[1], nullptr);
    // Both elements that held a were overwritten, one with b and one with null, which leaves just
    // the variable. b is now held by its variable and by elements 0 and 2.
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(b->getRefCount(), 3);
}

TEST(System, ArraycopyRejectsBadRangesAndCopiesNothing) {
    JavaPtr<JArray<int>> a = ints({1, 2, 3});
    JavaPtr<JArray<int>> b = ints({7, 8, 9});
    struct Case {
        int srcPos;
        int dstPos;
        int length;
    } cases[] = {{-1, 0, 1}, {0, -1, 1}, {0, 0, -1},        {2, 0, 2},
                 {0, 2, 2},  {0, 0, 4},  {1, 1, 0x7fffffff}};
    // The rows cover each negative argument, then a range past the source, past the target and
    // past both. In the last row 1 + 0x7fffffff overflows to a negative int, so a plain comparison
    // of the sum with the length would let it through.
    for (const Case& c : cases) {
        EXPECT_THROW(System::arraycopy(a, c.srcPos, b, c.dstPos, c.length),
                     java::lang::ArrayIndexOutOfBoundsException)
            << c.srcPos << " " << c.dstPos << " " << c.length;
    }
    EXPECT_EQ(contents(b), (std::vector<int>{7, 8, 9}));
    // A null source is refused even when there is nothing to copy.
    EXPECT_THROW(System::arraycopy(JavaPtr<JArray<int>>(), 0, b, 0, 0),
                 java::lang::NullPointerException);
    // A position equal to the length is valid as long as the length copied is 0.
    EXPECT_NO_THROW(System::arraycopy(a, 3, b, 3, 0));
}

TEST(Runtime, MemoryFiguresAreConstants) {
    // These 4 MiB exceed the reported total of 2 MiB, which shows that the figures do not follow
    // real use.
    JavaPtr<JArray<int>> big(new JArray<int>(1 << 20));
    JavaPtr<Runtime> rt = Runtime::getRuntime();
    EXPECT_EQ(rt->freeMemory(), 1048576);
    EXPECT_EQ(rt->totalMemory(), 2097152);
    EXPECT_NE(Runtime::getRuntime().get(), rt.get());  // no single instance
    rt->gc();
    System::gc();
    EXPECT_EQ(big->length, 1 << 20);
}

TEST(Math, IntegerHelpers) {
    EXPECT_EQ(Math::abs(-5), 5);
    // The smallest int has no positive counterpart, so, as in Java, it comes back unchanged and
    // still negative.
    EXPECT_EQ(Math::abs(std::numeric_limits<int32_t>::min()), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Math::abs(std::numeric_limits<int64_t>::min()), std::numeric_limits<int64_t>::min());
    // The value needs more than 32 bits, so it fails if the call is narrowed to the int version.
    EXPECT_EQ(Math::abs(static_cast<int64_t>(-1) << 40), int64_t{1} << 40);
    EXPECT_EQ(Math::max(-3, 2), 2);
    EXPECT_EQ(Math::min(-3, 2), -3);
    EXPECT_EQ(Math::PI, 3.141592653589793);
    EXPECT_EQ(Math::toRadians(180), 3.141592653589793);
    EXPECT_EQ(Math::toRadians(90), 3.141592653589793 * 90 / 180);
}

// The polynomial of the sine, in the order of evaluation that arc drawing
// depends on.
double sinePolynomial(double x) {
    // With y as x squared, the nested steps give x - x^3/6 + x^5/120 - x^7/5040. The tests compare
    // with exact equality, so even a regrouping that is equal on paper may change the last bits
    // and fail.
    double y = x * x;
    double t = y + (y / -42) * y;
    t = y + (t / -20) * y;
    t = t / -6;
    return x + t * x;
}

TEST(Math, SineAndCosineFollowTheirSteps) {
    EXPECT_EQ(Math::sin(0), 0);
    EXPECT_EQ(Math::cos(0), 1);
    EXPECT_EQ(Math::sin(Math::PI / 2), 1);  // through cos(0)
    EXPECT_EQ(Math::sin(0.5), sinePolynomial(0.5));
    // 7 is more than half a turn, so one full turn is added or taken off before the polynomial is
    // used.
    EXPECT_EQ(Math::sin(7.0), Math::sin(7.0 + -6.283185307179586));
    // Beyond a quarter turn the sine uses sin(pi - x) = sin(x), which brings 2.5 down to about
    // 0.64, where the polynomial is accurate.
    EXPECT_EQ(Math::sin(2.5), sinePolynomial(3.141592653589793 - 2.5));
    // The cosine is shifted by half a turn with its sign reversed: -3 becomes about 0.14.
    EXPECT_EQ(Math::cos(-3.0), -Math::cos(-3.0 + 3.141592653589793));
    // The polynomials stop at the seventh and sixth powers: within 4e-6.
    for (double x = -10; x <= 10; x += 0.37) {
        EXPECT_NEAR(Math::sin(x), std::sin(x), 4e-6) << x;
        EXPECT_NEAR(Math::cos(x), std::cos(x), 4e-6) << x;
    }
    // Past 65536 the argument is first reduced with fmod, then stepped as usual.
    EXPECT_NEAR(Math::sin(100000.0), std::sin(100000.0), 4e-6);
    EXPECT_NEAR(Math::cos(-1e9), std::cos(-1e9), 4e-6);
}

TEST(Math, EveryArgumentEnds) {
    struct Case {
        double x;
        bool sinNaN;
    } angles[] = {{INF, true},     {-INF, true},    {NaN, true},
                  {1e300, false},  {-1e300, false}, {std::numeric_limits<double>::max(), false},
                  {65536.5, false}};
    // Taking single turns off 1e300 would never end, because a double of that size does not change
    // when 6.28 is subtracted. The flag sinNaN holds for the cosine as well.
    for (const auto& c : angles) {
        double s = Math::sin(c.x);
        double co = Math::cos(c.x);
        EXPECT_EQ(std::isnan(s), c.sinNaN) << c.x;
        EXPECT_EQ(std::isnan(co), c.sinNaN) << c.x;
        if (!c.sinNaN) {
            // The slight excess over 1 leaves room for the error of the polynomials.
            EXPECT_LE(std::fabs(s), 1.0001) << c.x;
            EXPECT_LE(std::fabs(co), 1.0001) << c.x;
        }
    }
}

TEST(Math, SquareRoot) {
    struct Case {
        double x;
        double expected;
    } cases[] = {{4, 2}, {2, std::sqrt(2.0)}, {1e-300, 1e-150}, {1e300, 1e150}};
    for (const Case& c : cases) {
        // The tolerance is scaled by the expected value, since the results range from 1e-150 to
        // 1e150.
        EXPECT_NEAR(Math::sqrt(c.x), c.expected, c.expected * 1e-15) << c.x;
    }
    EXPECT_TRUE(std::isnan(Math::sqrt(-1)));
    EXPECT_TRUE(std::isnan(Math::sqrt(NaN)));
    EXPECT_TRUE(std::isnan(Math::sqrt(-INF)));
    EXPECT_EQ(Math::sqrt(INF), INF);
    // The root of negative zero is negative zero. It compares equal to 0.0, so only the sign bit
    // can show the difference.
    EXPECT_TRUE(std::signbit(Math::sqrt(-0.0)));
    EXPECT_EQ(Math::sqrt(0.0), 0.0);
    double tiniest = std::numeric_limits<double>::denorm_min();
    // The root is about 2.2e-162, so even this tiny tolerance is well below the result and an
    // answer of 0 would fail.
    EXPECT_NEAR(Math::sqrt(tiniest), std::sqrt(tiniest), 1e-170);
    double largest = std::numeric_limits<double>::max();
    EXPECT_NEAR(Math::sqrt(largest), std::sqrt(largest), 1e140);
}

TEST(Character, Latin1Rules) {
    struct Case {
        unsigned short c;
        unsigned short upper;
        unsigned short lower;
    } cases[] = {
        {'a', 'A', 'a'},       {'z', 'Z', 'z'},       {'A', 'A', 'a'},    {'@', '@', '@'},
        {0xE0, 0xC0, 0xE0},    {0xFE, 0xDE, 0xFE},    {0xDF, 0xDF, 0xDF}, {0xF7, 0xF7, 0xF7},
        {0xFF, 0xFF, 0xFF},    {0xC0, 0xC0, 0xE0},    {0xD7, 0xD7, 0xD7}, {0xDE, 0xDE, 0xFE},
        {0x100, 0x100, 0x100}, {0x3B1, 0x3B1, 0x3B1},
    };
    // Cased letters lie 0x20 apart, as 0xE0 and 0xC0 do. 0xD7 and 0xF7 are the multiplication and
    // division signs among the letters and must not be shifted, and the capital of 0xFF lies
    // outside Latin-1, so it stays. From 0x100 on, characters pass unchanged.
    for (const Case& c : cases) {
        EXPECT_EQ(Character::toUpperCase(c.c), c.upper) << std::hex << c.c;
        EXPECT_EQ(Character::toLowerCase(c.c), c.lower) << std::hex << c.c;
    }
    EXPECT_TRUE(Character::isDigit('0'));
    EXPECT_TRUE(Character::isDigit('9'));
    // The characters just before 0 and just after 9 check both ends of the range.
    EXPECT_FALSE(Character::isDigit('/'));
    EXPECT_FALSE(Character::isDigit(':'));
    EXPECT_FALSE(Character::isDigit(0x0660));  // other scripts' digits are not digits here
}

}  // namespace
