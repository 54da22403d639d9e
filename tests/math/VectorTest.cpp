// Vectors: unit lengths, product widths, blends, the 2D rotation forms.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "MathStatics.h"
#include "core/Point.h"
#include "core/Point3D.h"
#include "core/math/FM.h"

namespace {

using core::Point;
using core::Point3D;
using core::math::FM;

JavaPtr<Point3D> p3(int32_t x, int32_t y, int32_t z) {
    return jnew<Point3D>(x, y, z);
}
JavaPtr<Point> p2(int32_t x, int32_t y) {
    return jnew<Point>(x, y);
}
// Lets a test spell out array contents in place; the array is exactly as long as the list, so
// offsets passed to the blends have to stay within it.
JavaPtr<JArray<int32_t>> ints(std::initializer_list<int32_t> values) {
    JavaPtr<JArray<int32_t>> a(new JArray<int32_t>(static_cast<int32_t>(values.size())));
    int32_t i = 0;
    for (int32_t v : values) {
        (*a)[i++] = v;
    }
    return a;
}

class VectorTest : public ::testing::Test {
  protected:
    void SetUp() override { vx::test::setUpMathStatics(); }
};

TEST_F(VectorTest, Point3DUnitTable) {
    struct Case {
        int32_t x, y, z, ux, uy, uz;
    };
    // The expected values pin the rounding of the fixed-point root rather than exact results: 3000
    // / 5000 of 1024 is 614.4 but 615 is expected, and a length of 100 comes out as 1032. The zero
    // vector stays zero.
    for (Case c : {Case{3000, 4000, 0, 615, 820, 0},
                   {0, 0, 0, 0, 0, 0},
                   {1, 0, 0, 1024, 0, 0},
                   {-1, 0, 0, -1024, 0, 0},
                   {100, 0, 0, 1032, 0, 0},
                   {65536, 0, 0, 1023, 0, 0},
                   {0, 0, INT_MAX, 0, 0, 1024}}) {
        JavaPtr<Point3D> v = p3(c.x, c.y, c.z);
        v->unit();
        EXPECT_TRUE(v->isEqual(p3(c.ux, c.uy, c.uz)))
            << c.x << "," << c.y << "," << c.z << " -> " << v->x << "," << v->y << "," << v->z;
    }
}

TEST_F(VectorTest, PointUnitKeepsSmallInputsAndShiftsOnlyOverflowingOnes) {
    struct Case {
        int32_t x, y, ux, uy;
    };
    // (1, 1) gives 728 because the root of two cut to 5 fraction bits is 1.40625, and 1024 /
    // 1.40625 is 728; the larger diagonals reach the closer 724. INT_MIN has no positive
    // counterpart in 32 bits, yet its sign must survive.
    for (Case c : {Case{1, 1, 728, 728},
                   {0, 0, 0, 0},
                   {300000, 400000, 614, 819},
                   {1048576, 1048576, 724, 724},
                   {-1048576, 1048576, -724, 724},
                   {INT_MAX, 0, 1023, 0},
                   {INT_MIN, INT_MIN, -724, -724}}) {
        JavaPtr<Point> v = p2(c.x, c.y);
        v->unit();
        EXPECT_EQ(v->x, c.ux) << c.x << "," << c.y;
        EXPECT_EQ(v->y, c.uy) << c.x << "," << c.y;
    }
}

TEST_F(VectorTest, ScaleBlendAndDivide) {
    JavaPtr<Point3D> v = p3(-3, 7, 100000);
    v->scale(FM::ONE);
    EXPECT_TRUE(v->isEqual(p3(-3, 7, 100000)));
    // The shift rounds down: -3 * 512 >> 10 is -2, and 7 * 512 >> 10 is 3.
    v->scale(FM::HALF);
    EXPECT_TRUE(v->isEqual(p3(-2, 3, 50000)));
    // A wide product: 2^21 x 2^12 does not wrap before the shift.
    JavaPtr<Point3D> big = p3(1 << 21, 0, 0);
    big->scale(1 << 12);
    // 2^33 shifted right by 10 is 2^23.
    EXPECT_EQ(big->x, 1 << 23);
    // A narrow product wraps first.
    JavaPtr<Point3D> narrow = p3(0, 0, 0);
    // The low 32 bits of 2^33 are zero, so nothing is left to shift. Callers of addScaled must
    // keep each product within 32 bits.
    narrow->addScaled(p3(1 << 21, 0, 0), 1 << 12);
    EXPECT_EQ(narrow->x, 0);

    JavaPtr<Point3D> a = p3(10, -20, 30);
    JavaPtr<Point3D> b = p3(-1000, 500, INT_MAX);
    JavaPtr<Point3D> r = p3(0, 0, 0);
    r->setBlend(a, b, 0);
    EXPECT_TRUE(r->isEqual(a));
    r->setBlend(a, b, FM::ONE);
    EXPECT_TRUE(r->isEqual(b));
    r->setBlend(a, b, FM::HALF);
    // x is 10 - 1010 / 2 = -495 and y is -20 + 520 / 2 = 240. The z difference times 512 exceeds
    // 32 bits, so the blend needs a wide product.
    EXPECT_TRUE(r->isEqual(p3(-495, 240, 30 + (static_cast<int32_t>(INT_MAX - 30) >> 1))));

    JavaPtr<Point3D> d = p3(2048, -3072, 5);
    // Each component is multiplied by 1024 before the division: 5 * 1024 / 2048 is 2.5, cut to 2.
    d->div(2048);
    EXPECT_TRUE(d->isEqual(p3(1024, -1536, 2)));
    d->div(0);  // no division by zero: the vector stays
    EXPECT_TRUE(d->isEqual(p3(1024, -1536, 2)));
    JavaPtr<Point> d2 = p2(INT_MIN, 7);
    d2->div(-1);
    EXPECT_EQ(d2->x, 0);  // (INT_MIN << 10) / -1 truncated to 32 bits
    d2->div(0);
    // y still holds the result of div(-1), which shows that the zero divisor changed nothing.
    EXPECT_EQ(d2->y, -7 << 10);
}

TEST_F(VectorTest, ArrayBlendsAndStores) {
    JavaPtr<JArray<int32_t>> a = ints({0, 100, 200, 300});
    JavaPtr<JArray<int32_t>> b = ints({9, 9, 1100, 1200, 1300});
    Point3D::blend(a, 1, b, 2, 0);
    EXPECT_EQ((*a)[1], 100);
    // Blends a[1..3] in place toward b[2..4]: 100 + 1000 / 4 = 350 and 300 + 1000 / 4 = 550.
    Point3D::blend(a, 1, b, 2, FM::QUART);
    EXPECT_EQ((*a)[1], 350);
    EXPECT_EQ((*a)[3], 550);
    Point3D::blend(a, 1, p3(7, 8, 9), FM::ONE);
    EXPECT_EQ((*a)[1], 7);
    EXPECT_EQ((*a)[3], 9);
    JavaPtr<Point3D> v = p3(0, 0, 0);
    // a[1..3] is now 7, 8, 9. Halfway to 1100 is 7 + (1093 >> 1) = 553, and the other two follow
    // in the same way.
    v->setBlend(a, 1, b, 2, FM::HALF);
    EXPECT_TRUE(v->isEqual(p3(553, 604, 654)));
    EXPECT_EQ(v->store(a, 0), 3);
    EXPECT_EQ((*a)[2], 654);
}

TEST_F(VectorTest, CrossDotDistancesAndComparisons) {
    JavaPtr<Point3D> v = p3(FM::ONE, 0, 0);
    v->cross(v, Point3D::Y());  // operands may be the result
    EXPECT_TRUE(v->isEqual(Point3D::Z()));
    // 9 x 2^30 formed in 64 bits, then truncated to its low 32 bits.
    EXPECT_EQ(p3(3 << 20, 0, 0)->dot(p3(3 << 20, 0, 0)), 1 << 30);
    // The sum of squares is 2^41, and after the shift by 10 it is 2^31, one more than an int32_t
    // holds; hence the 64-bit result.
    EXPECT_EQ(p3(1 << 20, 1 << 20, 0)->sqrLength(), int64_t{1} << 31);
    EXPECT_EQ(Point3D::distSquared(p3(0, 0, 0), p3(2048, 0, 0)), 4096);
    // A 3-4-5 triangle in units of 1024, so the distance is 5 * 1024.
    EXPECT_EQ(p3(0, 0, 0)->dist(p3(0, 3072, 4096)), 5120);
    EXPECT_FALSE(p3(0, 0, 0)->isEqual(nullptr));
    EXPECT_FALSE(p3(6, 0, 0)->checkDistance(5));
    // Each component is held against the limit, inclusively: the length of (5, -5, 5) is above 8,
    // yet it passes.
    EXPECT_TRUE(p3(5, -5, 5)->checkDistance(5));
    // The tolerance matches the scaled squared distance, not the distance: 100 * 100 >> 10 is 9,
    // under 10, while 120 * 120 >> 10 is 14.
    EXPECT_TRUE(p3(0, 0, 0)->isAlmost(p3(100, 0, 0), 10));
    EXPECT_FALSE(p3(0, 0, 0)->isAlmost(p3(120, 0, 0), 10));
    JavaPtr<Point3D> onPlane = p3(300, 400, 500);
    onPlane->projectToPlane(Point3D::Z());
    EXPECT_TRUE(onPlane->isEqual(p3(300, 400, 0)));
    JavaPtr<Point3D> normal = p3(0, 0, 0);
    // Despite the name, the test relies on a fixed perpendicular for these axes: -Z for Y, and Z
    // for X.
    Point3D::Y()->getRandomNormal(normal);
    EXPECT_TRUE(normal->isEqual(Point3D::NEGZ()));
    Point3D::X()->getRandomNormal(normal);
    EXPECT_TRUE(normal->isEqual(Point3D::Z()));
}

TEST_F(VectorTest, SetAndCapLength) {
    JavaPtr<Point3D> v = p3(3072, 4096, 0);
    // The length is 5120 and the cap 10240, so the vector must stay exactly as it is, without a
    // rounding pass.
    v->capLength(10 * FM::ONE);
    EXPECT_TRUE(v->isEqual(p3(3072, 4096, 0)));
    v->setLength(FM::TWO * 5);
    EXPECT_TRUE(v->isEqual(p3(6144, 8192, 0)));
    v->capLength(FM::ONE * 5);
    EXPECT_TRUE(v->isEqual(p3(3072, 4096, 0)));
    JavaPtr<Point3D> zero = p3(0, 0, 0);
    // A zero vector has no direction to stretch, so it stays zero.
    zero->setLength(FM::ONE);
    EXPECT_TRUE(zero->isEqual(Point3D::ZERO()));
    JavaPtr<Point> flat = p2(0, 0);
    flat->setLength(FM::ONE);
    EXPECT_EQ(flat->x, 0);
}

TEST_F(VectorTest, PointAsRotation) {
    JavaPtr<Point> r = p2(0, 0);
    r->setRotation(FM::PI_HALF);  // a quarter turn: (cos, sin) = (0, ONE)
    JavaPtr<Point> p = p2(FM::ONE, 2 * FM::ONE);
    // x becomes x * cos - y * sin = -2 * ONE, and y becomes x * sin + y * cos = ONE.
    r->transform(p);
    EXPECT_EQ(p->x, -2 * FM::ONE);
    EXPECT_EQ(p->y, FM::ONE);
    r->invTransform(p);
    EXPECT_EQ(p->x, FM::ONE);
    EXPECT_EQ(p->y, 2 * FM::ONE);
    JavaPtr<JArray<int32_t>> a = ints({0, 5, 7, 0});
    // Rotates the pair at a[1], a[2] in place, (5, 7) to (-7, 5), and then adds the offset (100,
    // 200).
    r->transform(a, 1, 100, 200);
    EXPECT_EQ((*a)[1], -7 + 100);
    EXPECT_EQ((*a)[2], 5 + 200);
    // Takes the pair as arguments and writes the back-turned (7, -5) to a[2] and a[3], replacing
    // the 205 stored above.
    r->invTransform(5, 7, a, 2);
    EXPECT_EQ((*a)[2], 7);
    EXPECT_EQ((*a)[3], -5);
    JavaPtr<Point> total = p2(0, 0);
    total->setRotation(FM::PI_HALF);
    total->append(r);  // two quarter turns
    EXPECT_EQ(total->x, -FM::ONE);
    EXPECT_EQ(total->y, 0);
    JavaPtr<Point> axis = p2(9, 9);
    // Index 1 picks a perpendicular: (-ONE, 0) turned back by a quarter is (0, ONE). Starting from
    // (9, 9) shows that both coordinates are written.
    total->getAxis(1, axis);
    EXPECT_EQ(axis->x, 0);
    EXPECT_EQ(axis->y, FM::ONE);
    total->getAxis(2, axis);
    EXPECT_EQ(axis->x, 0);
}

}  // namespace
